#!/bin/bash
# The whole program on bare X screens (no window manager) whose size is not 800 x 600: the game
# covers the display itself, so the 800 x 600 picture is scaled whole into it with its 4:3 kept
# (black bars where the screen's shape differs) and the HUD's top line shows; Escape quits with 0.
# usage: run_bare_screen.sh GAME WORKDIR
set -u
GAME=$1
WORK=$2
mkdir -p "$WORK"
source "$(dirname "$0")/xvfb_session.sh"

passed=0
for screen in 1280x720 640x480; do
  W=${screen%x*} H=${screen#*x}
  start_xvfb "${screen}x24" "$WORK/xvfb-$screen.log"

  SDL_AUDIODRIVER=dummy "$GAME" >"$WORK/game-$screen.out" 2>"$WORK/game-$screen.err" &
  GAME_PID=$!

  # where the letterboxed picture must lie: 800 x 600 scaled by the smaller of the two ratios
  read -r PW PH PX PY < <(awk -v w="$W" -v h="$H" 'BEGIN {
    s = (w / 800 < h / 600) ? w / 800 : h / 600; pw = int(800 * s); ph = int(600 * s)
    print pw, ph, int((w - pw) / 2), int((h - ph) / 2) }')
  shot=$WORK/shot-$screen.png
  # the share of a region's pixels that are not black, and that are HUD blue
  lit() { convert "$shot" -crop "$1" +repage -separate -evaluate-sequence max -threshold 0 -format '%[fx:mean]' info:; }
  blue() { convert "$shot" -crop "$1" +repage -fx "b>0.8 && r<0.2 && g<0.2" -format '%[fx:mean]' info:; }
  ok=
  for _ in $(seq 480); do  # 2 minutes: a sanitizer build on a busy machine starts slowly
    sleep 0.25
    kill -0 "$GAME_PID" 2>/dev/null || fail "$screen: the game ended early; stderr: $(tail -5 "$WORK/game-$screen.err")"
    import -window root "$shot" 2>/dev/null || continue
    bars=0
    if [ "$PX" -gt 0 ]; then
      bars=$(awk -v a="$(lit "${PX}x${H}+0+0")" -v b="$(lit "${PX}x${H}+$((PX + PW))+0")" \
               'BEGIN { print a + b }')
    fi
    picture=$(lit "$((PW * 8 / 10))x$((PH * 8 / 10))+$((PX + PW / 10))+$((PY + PH / 10))")
    # the HUD's top line: blue text in the picture's top 5 %
    hud_blue=$(blue "${PW}x$((PH / 20))+${PX}+${PY}")
    if awk -v b="$bars" -v p="$picture" -v h="$hud_blue" 'BEGIN { exit !(b == 0 && p > 0.5 && h > 0.005) }'; then
      ok=1; break
    fi
  done
  [ -n "$ok" ] || fail "$screen: no whole letterboxed picture with its HUD (bars $bars, picture $picture, HUD $hud_blue; see $shot)"
  geometry=$(xwininfo -name "TALVERINES DM" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
                                                   /Width:/ {w=$NF} /Height:/ {h=$NF} END {print w "x" h "+" x "+" y}')
  [ "$geometry" = "${W}x${H}+0+0" ] || fail "$screen: the window is $geometry, not the whole display"
  echo "ok: $screen without a window manager: window ${geometry}, picture ${PW}x${PH} at $PX,$PY, HUD blue share $hud_blue"
  passed=$((passed + 1))

  xdotool key Escape
  for _ in $(seq 1200); do kill -0 "$GAME_PID" 2>/dev/null || break; sleep 0.05; done
  kill -0 "$GAME_PID" 2>/dev/null && fail "$screen: still running a minute after Escape"
  wait "$GAME_PID"; rc=$?
  GAME_PID=
  [ "$rc" -eq 0 ] || fail "$screen: exit code $rc after Escape"
  stop_xvfb
done
echo "$passed passed, 0 failed"
