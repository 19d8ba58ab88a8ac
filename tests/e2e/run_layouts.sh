#!/bin/bash
# The default keys under keyboard layouts other than QWERTY, in the real program under Xvfb with
# the X server's layout switched by setxkbmap and keys typed by xdotool by what they type: on
# French AZERTY, German QWERTZ and US Dvorak, the key that types p pauses and resumes (a blue ПАУЗА
# on a screenshot), Space fires, the arrows steer, and the key that types m is the fourth hidden
# key (AZERTY and Dvorak put m and p elsewhere than QWERTY does); each recording says so.
# usage: run_layouts.sh GAME WORKDIR
set -u
GAME=$1
WORK=$2
mkdir -p "$WORK"
rm -f "$WORK"/*.png "$WORK"/*.rec
source "$(dirname "$0")/xvfb_session.sh"
command -v setxkbmap >/dev/null || { echo "setxkbmap is not installed: skipped"; exit 77; }
start_xvfb 800x600x24

BLUE="b>0.8 && r<0.2 && g<0.2"

for layout in "fr" "de" "us dvorak"; do
  name=${layout// /-}
  set -- $layout
  setxkbmap "$1" ${2:+-variant "$2"} || fail "$layout: setxkbmap refused"
  [ "$(setxkbmap -query | awk '/^layout/ {print $2}')" = "$1" ] || fail "$layout: the layout did not change"
  SDL_AUDIODRIVER=dummy "$GAME" --seed 5 --record "$WORK/$name.rec" >"$WORK/$name.out" 2>"$WORK/$name.err" &
  GAME_PID=$!
  drawn=
  ERR=$name
  for _ in $(seq 480); do  # 2 minutes: a sanitizer build on a busy machine starts slowly
    sleep 0.25
    kill -0 "$GAME_PID" 2>/dev/null || fail "$layout: the game ended early; stderr: $(tail -5 "$WORK/$name.err")"
    shot "$name-start"
    above "$(share "$name-start" 800x24+0+0 "$BLUE")" 0.01 && { drawn=1; break; }
  done
  [ -n "$drawn" ] || fail "$layout: the heads-up display never came"

  # keys are levels sampled once a tick: each held for a whole flush of the recording (30 ticks)
  for key in space Left m; do
    from=$(ticks_in "$WORK/$name.rec")
    xdotool keydown $key
    wait_ticks "$WORK/$name.rec" $((from + 60))
    xdotool keyup $key
  done
  xdotool key p
  paused_word() { middle=$(share "$1" 200x60+300+270 "$BLUE"); above "$middle" 0.02; }
  until_shot "$name-paused-1" paused_word "$name-paused-1" || fail "$layout: no blue ПАУЗА in the middle (share $middle)"
  sleep 1; shot "$name-paused-2"  # a second of the pause: nothing moves
  same_picture "$name-paused-1" "$name-paused-2" || fail "$layout: p did not pause (see $WORK/$name-paused-1.png)"
  xdotool key p
  until_moving "$name-running" || fail "$layout: p did not resume"
  xdotool key Escape
  wait "$GAME_PID"; rc=$?
  GAME_PID=
  [ "$rc" -eq 0 ] || fail "$layout: exit code $rc after Escape"
  for state in InputButton5 InputButton3 InputRight; do
    grep -Eq "$state( |\$)" "$WORK/$name.rec" || fail "$layout: $state is not in the recording ($WORK/$name.rec)"
  done
  echo "ok: $layout: p paused and resumed, Space fired, Left steered, m was the fourth hidden key"
done
echo "all checks passed"
