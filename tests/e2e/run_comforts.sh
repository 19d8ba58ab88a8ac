#!/bin/bash
# The player's comforts in the real program on a 1024 x 768 screen: without a window manager,
# --window stays 800 x 600 and F11 covers the screen and comes back; then under a window manager
# (openbox): --window opens an 800 x 600 window with a title bar and the HUD in it; Alt+Enter goes
# full screen and back, F11 too, the HUD on screen each time; P pauses (two screenshots a second
# apart are identical, "ПАУЗА" in blue in the middle) and resumes; a game recorded with --record
# while keys are pressed, closed with Escape, is verified tick by tick by talverines-sim --replay,
# and played back in the window with --replay to its end without diverging.
# usage: run_comforts.sh GAME SIM WORKDIR
set -u
GAME=$1
SIM=$2
WORK=$3
mkdir -p "$WORK"
rm -f "$WORK"/*.png "$WORK/game.rec"
source "$(dirname "$0")/xvfb_session.sh"
skip_without_wm

start_xvfb 1024x768x24

# first with no window manager: --window stays 800 x 600, F11 covers the screen and comes back
SDL_AUDIODRIVER=dummy "$GAME" --window >"$WORK/bare.out" 2>"$WORK/bare.err" &
GAME_PID=$!
bare_geometry() {
  local wid=$(xdotool search --name '^TALVERINES DM$' 2>/dev/null | head -1)
  [ -n "$wid" ] && xwininfo -id "$wid" 2>/dev/null | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}'
}
wait_bare() {  # $1: the geometry to wait for
  for _ in $(seq 480); do  # 2 minutes: a sanitizer build on a busy machine starts slowly
    kill -0 "$GAME_PID" 2>/dev/null || fail "the game ended early; stderr: $(tail -5 "$WORK/bare.err")"
    [ "$(bare_geometry)" = "$1" ] && return 0
    sleep 0.25
  done
  fail "without a window manager: the window is $(bare_geometry), not $1"
}
wait_bare 800x600
sleep 1; wait_bare 800x600  # and stays so once the display is set up
xdotool key F11; wait_bare 1024x768
xdotool key F11; wait_bare 800x600
xdotool key Escape
wait "$GAME_PID"; rc=$?
GAME_PID=
[ "$rc" -eq 0 ] || fail "exit code $rc after Escape without a window manager"
echo "ok: without a window manager the window stays 800x600, and F11 covers the screen and comes back"

start_wm

SDL_AUDIODRIVER=dummy "$GAME" --window --seed 12345 --record "$WORK/game.rec" >"$WORK/game.out" 2>"$WORK/game.err" &
GAME_PID=$!

find_window

geometry() { xwininfo -id "$WID" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}'; }
# the window's picture in screen coordinates, as ImageMagick's crop geometry
region() { xwininfo -id "$WID" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4} /Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h "+" x "+" y}'; }
# the HUD's blue status line: the top 4 % of the picture, scaled like it
hud_blue() {
  local g=$(region) w h x y
  IFS='x+' read -r w h x y <<<"$g"
  share "$1" "${w}x$((h * 4 / 100))+$x+$y" "b>0.8 && r<0.2 && g<0.2"
}
wait_for() {  # $1: expected geometry, $2: name of the screenshot; waits for the HUD too
  local ok=
  for _ in $(seq 480); do  # 2 minutes: a sanitizer build on a busy machine starts slowly
    sleep 0.25
    alive
    WID=$(game_window)  # a window SDL made again has an id of its own
    [ -n "$WID" ] && [ "$(geometry)" = "$1" ] || continue
    shot "$2"
    awk -v h="$(hud_blue "$2")" 'BEGIN { exit !(h > 0.01) }' && { ok=1; break; }
  done
  [ -n "$ok" ] || fail "$2: no $1 picture with its HUD (now $(geometry), HUD share $(hud_blue "$2"); see $WORK/$2.png)"
  echo "ok: $2 is $1 with the HUD on screen (blue share $(hud_blue "$2"))"
}

wait_for 800x600 window
extents=$(xprop -id "$WID" _NET_FRAME_EXTENTS | sed 's/.*= //')
top=$(echo "$extents" | cut -d, -f3 | tr -d ' ')
[ -n "$top" ] && [ "$top" -gt 0 ] || fail "the window has no title bar (frame extents: $extents)"
echo "ok: the window has a title bar ($top px)"

# keys are levels sampled once a tick: each is held for a whole flush of the recording (30 ticks)
# after the one it was pressed in, however few ticks a second the machine runs
hold() {  # KEY...: held down for 30 ticks or more
  local from
  from=$(ticks_in "$WORK/game.rec")
  xdotool keydown "$@"
  wait_ticks "$WORK/game.rec" $((from + 60))
  xdotool keyup "$@"
}
xdotool keydown space; hold Left; xdotool keyup space
for k in g o d; do hold $k; done
hold m F9

xdotool key alt+Return
wait_for 1024x768 fullscreen
xdotool key alt+Return
wait_for 800x600 window-again
xdotool key F11
wait_for 1024x768 fullscreen-f11
xdotool key F11
wait_for 800x600 window-after-f11

crop=$(region)
IFS='x+' read -r w h x y <<<"$crop"
paused_word() {
  middle=$(share "$1" "$((w / 4))x$((h / 10))+$((x + w * 3 / 8))+$((y + h * 45 / 100))" "b>0.8 && r<0.2 && g<0.2")
  awk -v m="$middle" 'BEGIN { exit !(m > 0.02) }'
}
xdotool key p
until_shot paused-1 paused_word paused-1 || fail "no blue ПАУЗА in the middle (share $middle; see $WORK/paused-1.png)"
sleep 1; shot paused-2  # a second of the pause: nothing moves
same_picture paused-1 paused-2 "$crop" || fail "the picture changed while paused (see $WORK/paused-1.png, paused-2.png)"
echo "ok: paused: two screenshots a second apart are identical, blue text in the middle (share $middle)"
xdotool key p
until_moving running || fail "the picture stands still after P resumed (see $WORK/running-1.png)"
echo "ok: P resumed the game"

hold space
xdotool key Escape
start=$(date +%s%N)
for _ in $(seq 1200); do kill -0 "$GAME_PID" 2>/dev/null || break; sleep 0.05; done
kill -0 "$GAME_PID" 2>/dev/null && fail "still running a minute after Escape"
echo "quit $(( ($(date +%s%N) - start) / 1000000 )) ms after Escape"
wait "$GAME_PID"; rc=$?
GAME_PID=
[ "$rc" -eq 0 ] || fail "exit code $rc after Escape; stderr: $(grep -v '^ALSA' "$WORK/game.err" | tail -5)"
tail -1 "$WORK/game.rec" | grep -q '^end [0-9]*$' || fail "the recording was not closed (last line: $(tail -1 "$WORK/game.rec"))"
grep -q 'InputButton5' "$WORK/game.rec" || fail "the held fire key is not in the recording"
grep -q 'InputUp' "$WORK/game.rec" || fail "the hidden G key is not in the recording"
echo "ok: Escape quit with 0 and closed the recording ($(tail -1 "$WORK/game.rec"))"

verdict=$("$SIM" --replay "$WORK/game.rec" 2>&1); rc=$?
echo "$verdict"
[ "$rc" -eq 0 ] || fail "talverines-sim --replay exit code $rc"
echo "$verdict" | grep -q "^replay verified: [0-9]* ticks$" || fail "no verdict from the simulator"

# the same recording played back in the window: to its last tick, then the picture holds
SDL_AUDIODRIVER=dummy "$GAME" --window --replay "$WORK/game.rec" >"$WORK/replay.out" 2>"$WORK/replay.err" &
GAME_PID=$!
ERR=replay
find_window
over=
for _ in $(seq 1200); do  # ten minutes: a sanitizer build on a busy machine plays few ticks a second
  sleep 0.5
  alive
  shot replay-1
  crop=$(region)
  IFS='x+' read -r w h x y <<<"$crop"
  middle=$(share replay-1 "$((w / 2))x$((h / 10))+$((x + w / 4))+$((y + h * 45 / 100))" "b>0.8 && r<0.2 && g<0.2")
  if awk -v m="$middle" 'BEGIN { exit !(m > 0.02) }'; then
    sleep 1; shot replay-2
    same_picture replay-1 replay-2 "$crop" && { over=1; break; }
  fi
done
[ -n "$over" ] || fail "the replay did not come to its end and hold (see $WORK/replay-1.png)"
xdotool key Escape
wait "$GAME_PID"; rc=$?
GAME_PID=
[ "$rc" -eq 0 ] || fail "the replay's exit code $rc"
grep -q "went its own way" "$WORK/replay.err" && fail "the window's replay diverged: $(cat "$WORK/replay.err")"
echo "ok: the recording played back in the window to its end, without diverging"
echo "all checks passed"
