#!/bin/bash
# The window on screens smaller than it, and recordings that end the hard way, in the real program:
#  1. on bare 640 x 480 and portrait 600 x 800 screens, --window, and the window again after F11
#     twice, lies wholly on the screen at 4:3 with the HUD's first line showing, and the keys' line
#     for new players (green, under the HUD's first line) shows in the first seconds;
#  2. under a window manager on 640 x 480 and 800 x 600 screens the window and its frame fit, with
#     the HUD's top and bottom lines showing; minimising the window pauses the game, which stays paused
#     (ПАУЗА, the picture still) until P; the game, recorded, is then killed with SIGKILL;
#  3. another recording's X server is killed under it;
#  4. each file is verified up to its last digest by talverines-sim --replay ("verified N ticks of
#     a recording cut short", exit 0) and played in the window with --replay to that point, which
#     says the same after Escape; with one digest altered, the window holds the frame with the
#     blue РАСХОЖДЕНИЕ and the game exits 1 after Escape;
#  5. SIGHUP ends a recording game as SIGTERM does: the file is whole.
# usage: run_small_screens_and_cut_recordings.sh GAME SIM WORKDIR
set -u
GAME=$1
SIM=$2
WORK=$3
mkdir -p "$WORK"
rm -f "$WORK"/*.png "$WORK"/*.rec "$WORK"/.*.rec.*
source "$(dirname "$0")/xvfb_session.sh"
skip_without_wm

# a screenshot taken while the screen changes may fail: the caller looks again
try_shot() { import -window root "$WORK/$1.png" 2>/dev/null; }
# the HUD's colours, as share's tests
BLUE="b>0.8 && r<0.2 && g<0.2"
GREEN="g>0.3 && r<0.2 && b<0.2"
# waits (fire held) until the recording has a digest on disk, so a kill leaves something to verify
play_until_digest() {  # $1: the run's name
  xdotool keydown space
  for _ in $(seq 6000); do  # 10 minutes: a sanitizer build on a busy machine runs few ticks a second
    grep -q '^digest ' "$WORK/$1.rec" 2>/dev/null && break
    alive "$1"
    sleep 0.1
  done
  xdotool keyup space
  grep -q '^digest ' "$WORK/$1.rec" 2>/dev/null || fail "$1: no digest in the recording after 10 minutes"
}
# the window's inside in screen coordinates: W H X Y
box() { xwininfo -id "$WID" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4} /Width:/ {w=$2} /Height:/ {h=$2} END {print w, h, x, y}'; }
quit_game() {  # $1: the exit code Escape must give
  xdotool key Escape
  for _ in $(seq 1200); do kill -0 "$GAME_PID" 2>/dev/null || break; sleep 0.05; done
  kill -0 "$GAME_PID" 2>/dev/null && fail "still running a minute after Escape"
  wait "$GAME_PID"; local rc=$?
  GAME_PID=
  [ "$rc" -eq "$1" ] || fail "exit code $rc after Escape, not $1"
}

# 1. bare small screens
for screen in 640x480 600x800; do
  SW=${screen%x*} SH=${screen#*x}
  start_xvfb "${screen}x24" "$WORK/xvfb-$screen.log"
  SDL_AUDIODRIVER=dummy "$GAME" --window >"$WORK/$screen.out" 2>"$WORK/$screen.err" &
  GAME_PID=$!
  find_window "$screen"
  for step in window window-after-f11; do
    ok=
    for _ in $(seq 480); do  # 2 minutes
      sleep 0.25
      alive "$screen"
      read -r w h x y < <(box)
      # wholly on the screen, at 4:3 within a pixel
      [ "$x" -ge 0 ] && [ "$y" -ge 0 ] && [ $((x + w)) -le "$SW" ] && [ $((y + h)) -le "$SH" ] || continue
      [ $((w * 3 - h * 4)) -le 4 ] && [ $((h * 4 - w * 3)) -le 4 ] || continue
      try_shot "$screen-$step" || continue
      hud=$(share "$screen-$step" "${w}x$((h * 4 / 100))+$x+$y" "$BLUE")
      above "$hud" 0.01 || continue
      if [ "$step" = window ]; then  # the keys' line: green, just under the HUD's first line
        hint=$(share "$screen-$step" "$((w / 2))x$((h * 4 / 100))+$x+$((y + h * 4 / 100))" "$GREEN")
        above "$hint" 0.01 || continue
      fi
      ok=1; break
    done
    [ -n "$ok" ] || fail "$screen $step: window ${w}x${h}+${x}+${y} is not wholly on the screen at 4:3 with its HUD (see $WORK/$screen-$step.png)"
    echo "ok: $screen $step: window ${w}x${h} at $x,$y, HUD blue share $hud${hint:+, the keys line green share $hint}"
    hint=
    if [ "$step" = window ]; then
      xdotool key F11; sleep 1; xdotool key F11
    fi
  done
  quit_game 0
  stop_xvfb
done

# framed_fit NAME SW SH: the window and the window manager's frame lie wholly on an SW x SH screen,
# with the HUD's top line and the weapon line at the bottom showing
framed_fit() {
  local ok= hud= weapon=
  for _ in $(seq 480); do  # 2 minutes
    sleep 0.25
    alive "$1"
    read -r w h x y < <(box)
    extents=$(xprop -id "$WID" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= //p')
    IFS=', ' read -r left right top bottom <<<"$extents"
    [ -n "${bottom:-}" ] && [ "$top" -gt 0 ] || continue
    [ $((x - left)) -ge 0 ] && [ $((y - top)) -ge 0 ] && [ $((x + w + right)) -le "$2" ] && [ $((y + h + bottom)) -le "$3" ] || continue
    try_shot "$1-window" || continue
    hud=$(share "$1-window" "${w}x$((h * 4 / 100))+$x+$y" "$BLUE")
    weapon=$(share "$1-window" "$((w / 3))x$((h * 5 / 100))+$x+$((y + h * 95 / 100))" "$BLUE")
    above "$hud" 0.01 && above "$weapon" 0.01 && { ok=1; break; }
  done
  [ -n "$ok" ] || fail "$2x$3 under a window manager: window ${w}x${h}+${x}+${y}, frame $extents: not wholly on the screen with the HUD's lines (see $WORK/$1-window.png)"
  echo "ok: $2x$3 under a window manager: window ${w}x${h} at $x,$y with its frame ($extents) on the screen, HUD top $hud, bottom $weapon"
}

# 2. a window manager on 640 x 480, then on 800 x 600: the frame fits; minimised, the game pauses;
# then SIGKILL
start_xvfb 640x480x24 "$WORK/xvfb-wm-640.log"
start_wm
SDL_AUDIODRIVER=dummy "$GAME" --window >"$WORK/wm-640.out" 2>"$WORK/wm-640.err" &
GAME_PID=$!
find_window wm-640
framed_fit wm-640 640 480
quit_game 0
kill "$WM_PID"; wait "$WM_PID" 2>/dev/null; WM_PID=
stop_xvfb

start_xvfb 800x600x24 "$WORK/xvfb-wm.log"
start_wm
SDL_AUDIODRIVER=dummy "$GAME" --window --seed 4242 --record "$WORK/killed.rec" >"$WORK/killed.out" 2>"$WORK/killed.err" &
GAME_PID=$!
find_window killed
framed_fit killed 800 600

ERR=killed
xdotool keydown space; wait_ticks "$WORK/killed.rec" 60; xdotool keyup space
xdotool windowminimize "$WID"
# minimised, the game pauses, so its recording stops growing: two looks three seconds apart agree
# (playing, even a slow machine flushes another 30 ticks meanwhile)
for _ in $(seq 160); do
  size=$(stat -c %s "$WORK/killed.rec"); sleep 3
  alive; [ "$(stat -c %s "$WORK/killed.rec")" = "$size" ] && break
done
xdotool windowactivate "$WID" 2>/dev/null || xdotool windowmap "$WID"
# where the window is once it is back on screen: looked up afresh for each screenshot
paused_word() {
  read -r w h x y < <(box)
  middle=$(share "$1" "$((w / 4))x$((h / 10))+$((x + w * 3 / 8))+$((y + h * 45 / 100))" "$BLUE")
  above "$middle" 0.02
}
until_shot focus-1 paused_word focus-1 || fail "no blue ПАУЗА after the window was minimised (share $middle; see $WORK/focus-1.png)"
crop="${w}x${h}+${x}+${y}"
sleep 1; shot focus-2  # a second after: nothing moves
[ "$(convert "$WORK/focus-1.png" -crop "$crop" +repage rgb:- | md5sum)" = "$(convert "$WORK/focus-2.png" -crop "$crop" +repage rgb:- | md5sum)" ] ||
  fail "the picture moves on after the window was minimised and restored (see $WORK/focus-1.png, focus-2.png)"
echo "ok: minimised, the game paused and stays paused once restored (ПАУЗА share $middle)"
xdotool key p
play_until_digest killed
kill -KILL "$GAME_PID"; wait "$GAME_PID" 2>/dev/null
GAME_PID=
echo "ok: the recording game was killed with SIGKILL"

# 3. the X server goes away under a recording game
SDL_AUDIODRIVER=dummy "$GAME" --window --seed 777 --record "$WORK/x-gone.rec" >"$WORK/x-gone.out" 2>"$WORK/x-gone.err" &
GAME_PID=$!
find_window x-gone
play_until_digest x-gone
kill "$WM_PID"; WM_PID=
stop_xvfb
for _ in $(seq 1200); do kill -0 "$GAME_PID" 2>/dev/null || break; sleep 0.1; done
kill -0 "$GAME_PID" 2>/dev/null && fail "the game still runs 2 minutes after its X server went away"
wait "$GAME_PID"; echo "ok: the X server went away and the game ended (exit $?)"
GAME_PID=

# 4. each file verified to its last digest, and played in the window to that point
start_xvfb 1024x768x24 "$WORK/xvfb-replay.log"
for name in killed x-gone; do
  file=$WORK/$name.rec
  [ -f "$file" ] || fail "$name: no recording at $file ($(ls -A "$WORK" | tr '\n' ' '))"
  ls -A "$WORK" | grep -q "^\.$name\.rec\." && fail "$name: a new file was left beside the recording"
  verdict=$("$SIM" --replay "$file" 2>&1); rc=$?
  [ "$rc" -eq 0 ] || fail "$name: talverines-sim --replay exit code $rc: $verdict"
  echo "$verdict" | grep -qx "verified [1-9][0-9]* ticks of a recording cut short" || fail "$name: the simulator says: $verdict"
  ticks=$(echo "$verdict" | cut -d' ' -f2)
  echo "ok: $name: talverines-sim --replay: $verdict"

  SDL_AUDIODRIVER=dummy "$GAME" --window --replay "$file" >"$WORK/$name-replay.out" 2>"$WORK/$name-replay.err" &
  GAME_PID=$!
  find_window "$name-replay"
  over=
  for _ in $(seq 1200); do  # ten minutes: a sanitizer build on a busy machine plays few ticks a second
    sleep 0.5
    alive "$name-replay"
    try_shot replay-1 || continue
    read -r w h x y < <(box)
    middle=$(share replay-1 "$((w / 2))x$((h / 10))+$((x + w / 4))+$((y + h * 45 / 100))" "$BLUE")
    above "$middle" 0.02 && { over=1; break; }
  done
  [ -n "$over" ] || fail "$name: the replay did not come to its end (see $WORK/replay-1.png)"
  quit_game 0
  grep -qx "verified $ticks ticks of a recording cut short" "$WORK/$name-replay.out" ||
    fail "$name: the window's replay says: $(cat "$WORK/$name-replay.out" "$WORK/$name-replay.err")"
  echo "ok: $name: played in the window to tick $ticks: $(cat "$WORK/$name-replay.out")"
done

# a digest altered: the window holds the frame and says so; exit 1 after Escape
awk '$1 == "digest" && $2 == 60 { $3 = (substr($3, 1, 1) == "0" ? "1" : "0") substr($3, 2) } { print }' \
  "$WORK/killed.rec" >"$WORK/diverged.rec"
cmp -s "$WORK/killed.rec" "$WORK/diverged.rec" && fail "the digest of tick 60 was not altered"
SDL_AUDIODRIVER=dummy "$GAME" --window --replay "$WORK/diverged.rec" >"$WORK/diverged.out" 2>"$WORK/diverged.err" &
GAME_PID=$!
find_window diverged
held=
for _ in $(seq 480); do  # 4 minutes
  sleep 0.5
  alive diverged
  try_shot diverged-1 || continue
  read -r w h x y < <(box)
  middle=$(share diverged-1 "$((w / 2))x$((h / 10))+$((x + w / 4))+$((y + h * 45 / 100))" "$BLUE")
  if above "$middle" 0.02; then
    sleep 1; shot diverged-2
    crop="${w}x${h}+${x}+${y}"
    [ "$(convert "$WORK/diverged-1.png" -crop "$crop" +repage rgb:- | md5sum)" = "$(convert "$WORK/diverged-2.png" -crop "$crop" +repage rgb:- | md5sum)" ] && { held=1; break; }
  fi
done
[ -n "$held" ] || fail "a diverged replay shows nothing in the window (see $WORK/diverged-1.png)"
quit_game 1
grep -q "went its own way at tick 60" "$WORK/diverged.err" || fail "the diverged replay says: $(cat "$WORK/diverged.err")"
echo "ok: a diverged replay holds its frame with blue text in the middle (share $middle) and exits 1"

# 5. SIGHUP: the terminal closed
SDL_AUDIODRIVER=dummy "$GAME" --window --seed 99 --record "$WORK/hangup.rec" >"$WORK/hangup.out" 2>"$WORK/hangup.err" &
GAME_PID=$!
find_window hangup
ERR=hangup
wait_ticks "$WORK/hangup.rec" 60
kill -HUP "$GAME_PID"
for _ in $(seq 1200); do kill -0 "$GAME_PID" 2>/dev/null || break; sleep 0.05; done
kill -0 "$GAME_PID" 2>/dev/null && fail "still running a minute after SIGHUP"
wait "$GAME_PID"; rc=$?
GAME_PID=
[ "$rc" -eq 0 ] || fail "exit code $rc after SIGHUP"
verdict=$("$SIM" --replay "$WORK/hangup.rec" 2>&1) || fail "after SIGHUP: $verdict"
echo "$verdict" | grep -q "^replay verified: " || fail "after SIGHUP the recording is not whole: $verdict"
echo "ok: SIGHUP ended the game with 0 and a whole recording: $verdict"
echo "all checks passed"
