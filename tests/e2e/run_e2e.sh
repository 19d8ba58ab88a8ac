#!/bin/bash
# The whole program under a private Xvfb screen of 800 x 600: the HUD is drawn where it belongs,
# Escape and Shift+Escape quit with exit code 0 (how soon is printed; a minute at most is allowed, as
# a busy machine or the sanitizers may take their time), and with no display at all
# the program says so and exits with 1. Quitting waits for no check of the game it ends: that
# game (played past the ten seconds an idle start needs to be entered) enters the hall of fame after
# the program has gone.
# usage: run_e2e.sh GAME SCREEN_PROBE WORKDIR
set -u
GAME=$1
PROBE=$2
WORK=$3
rm -rf "$WORK"; mkdir -p "$WORK"
table="$WORK/data/talverines/scores.txt"
source "$(dirname "$0")/xvfb_session.sh"
start_xvfb 800x600x24
echo "Xvfb on $DISPLAY"

entries() { local n=$(grep -c '^[0-9]' "$table" 2>/dev/null); echo "${n:-0}"; }

run_and_quit() {  # $1: the keys that quit, $2: a name for the files
  local before=$(entries)
  "$GAME" >"$WORK/$2.out" 2>"$WORK/$2.err" &
  GAME_PID=$!
  local shown=
  for _ in $(seq 1200); do  # 2 minutes: a sanitizer build on a busy machine starts slowly
    if xwininfo -root -tree 2>/dev/null | grep -q '"TALVERINES DM"'; then shown=1; break; fi
    kill -0 "$GAME_PID" 2>/dev/null || break
    sleep 0.1
  done
  [ -n "$shown" ] || fail "$2: no window appeared; stderr: $(tail -5 "$WORK/$2.err")"
  local drawn=
  for _ in $(seq 480); do
    sleep 0.25
    import -window root "$WORK/$2.png" 2>/dev/null && convert "$WORK/$2.png" "$WORK/$2.ppm" 2>/dev/null || continue
    if "$PROBE" "$WORK/$2.ppm"; then drawn=1; break; fi
  done
  [ -n "$drawn" ] || fail "$2: the heads-up display is not on screen (see $WORK/$2.png)"
  # a game with no frag is entered once it has lasted ten seconds (600 ticks): the run's lag lines
  # say how far it has got
  local run=
  for _ in $(seq 6000); do  # 10 minutes: a sanitizer build on a busy machine runs few ticks a second
    run=$(ls -t "$WORK"/data/talverines/runs/*.rec 2>/dev/null | head -1)
    [ -n "$run" ] && awk '$1 == "lag" && $3 >= 660 { found = 1 } END { exit !found }' "$run" && break
    kill -0 "$GAME_PID" 2>/dev/null || fail "$2: the game ended early"
    sleep 0.1
  done
  awk '$1 == "lag" && $3 >= 660 { found = 1 } END { exit !found }' "$run" 2>/dev/null || fail "$2: the game never reached 660 ticks"
  xdotool key "$1"
  local start=$(date +%s%N) rc=
  for _ in $(seq 1200); do
    if ! kill -0 "$GAME_PID" 2>/dev/null; then break; fi
    sleep 0.05
  done
  local ms=$(( ($(date +%s%N) - start) / 1000000 ))
  if kill -0 "$GAME_PID" 2>/dev/null; then fail "$2: still running ${ms} ms after $1"; fi
  wait "$GAME_PID"; rc=$?
  GAME_PID=
  [ "$rc" -eq 0 ] || fail "$2: exit code $rc after $1; stderr: $(grep -v '^ALSA' "$WORK/$2.err" | tail -5)"
  echo "ok: $2 quit with 0 in ${ms} ms"
  # the game closed midway is checked by a process of its own, which admits it after the exit
  for _ in $(seq 3000); do [ "$(entries)" -gt "$before" ] && break; sleep 0.1; done  # 5 minutes
  [ "$(entries)" -gt "$before" ] || fail "$2: the game did not enter the hall of fame after the exit: $(cat "$table" 2>&1)"
  echo "ok: $2's game entered the hall of fame $(( ($(date +%s%N) - start) / 1000000 )) ms after the quit key"
}

run_and_quit Escape escape
run_and_quit shift+Escape shift-escape

# no display to show a window on: say so and exit 1 instead of running invisibly
env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER timeout 10 "$GAME" >"$WORK/nodisplay.out" 2>"$WORK/nodisplay.err"
rc=$?
[ "$rc" -eq 1 ] || fail "no display: exit code $rc, expected 1"
grep -q '^DirectDraw cannot be initialized\. ' "$WORK/nodisplay.err" || fail "no display: message missing; stderr: $(cat "$WORK/nodisplay.err")"
echo "ok: no display exits with 1: $(grep '^DirectDraw' "$WORK/nodisplay.err")"
echo "5 passed, 0 failed"
