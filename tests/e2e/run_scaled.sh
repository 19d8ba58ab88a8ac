#!/bin/bash
# The whole program on a 1280 x 720 screen under a window manager (openbox): the 800 x 600
# picture is scaled to 960 x 720 with its 4:3 kept and black bars at the sides, the HUD shows
# in it, and the window manager's close request (Alt+F4) quits with exit code 0.
# usage: run_scaled.sh GAME WORKDIR
set -u
GAME=$1
WORK=$2
rm -rf "$WORK"; mkdir -p "$WORK"
source "$(dirname "$0")/xvfb_session.sh"  # the game closed with Alt+F4 is kept in WORK/data
skip_without_wm

start_xvfb 1280x720x24
start_wm

SDL_AUDIODRIVER=dummy "$GAME" >"$WORK/game.out" 2>"$WORK/game.err" &
GAME_PID=$!

# the fraction of a region's pixels that match an ImageMagick test, e.g. "b>0.8 && r<0.2 && g<0.2"
share() { convert "$WORK/shot.png" -crop "$1" +repage -fx "$2" -format '%[fx:mean]' info:; }

ok=
for _ in $(seq 480); do  # 2 minutes: a sanitizer build on a busy machine starts slowly
  sleep 0.25
  kill -0 "$GAME_PID" 2>/dev/null || fail "the game ended early; stderr: $(tail -5 "$WORK/game.err")"
  import -window root "$WORK/shot.png" 2>/dev/null || continue
  left_bar=$(share 150x720+0+0 "r+g+b>0")
  right_bar=$(share 150x720+1130+0 "r+g+b>0")
  picture=$(share 900x600+190+60 "r+g+b>0")
  hud_blue=$(share 700x30+160+0 "b>0.8 && r<0.2 && g<0.2")
  if awk -v l="$left_bar" -v r="$right_bar" -v p="$picture" -v h="$hud_blue" \
       'BEGIN { exit !(l == 0 && r == 0 && p > 0.5 && h > 0.005) }'; then ok=1; break; fi
done
[ -n "$ok" ] || fail "no letterboxed picture with its HUD (bars $left_bar/$right_bar, picture $picture, HUD $hud_blue; see $WORK/shot.png)"
echo "ok: 4:3 picture between black bars, HUD blue share $hud_blue"

xdotool key alt+F4
for _ in $(seq 1200); do kill -0 "$GAME_PID" 2>/dev/null || break; sleep 0.05; done
kill -0 "$GAME_PID" 2>/dev/null && fail "still running a minute after Alt+F4"
wait "$GAME_PID"; rc=$?
GAME_PID=
[ "$rc" -eq 0 ] || fail "exit code $rc after Alt+F4"
echo "ok: Alt+F4 quit with 0"
echo "2 passed, 0 failed"
