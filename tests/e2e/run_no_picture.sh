#!/bin/bash
# The whole program on an X screen where no renderer can be made (8 bits per pixel, no window
# manager): the error box comes up over the game's window (its transient parent); Return or Escape
# closes it, the window is black afterwards and the game runs on until Escape; SIGTERM and SIGINT
# end it at once, box and all, with exit code 0.
# usage: run_no_picture.sh GAME WORKDIR
set -u
GAME=$1
WORK=$2
mkdir -p "$WORK"
source "$(dirname "$0")/xvfb_session.sh"

start_xvfb 800x600x8

game_windows() { xwininfo -root -tree 2>/dev/null | grep '"TALVERINES DM"'; }
wait_for_windows() {  # $1: how many of the game's windows (the game's own and the box)
  for _ in $(seq 2400); do  # 2 minutes: a sanitizer build on a busy machine starts slowly
    [ "$(game_windows | wc -l)" -eq "$1" ] && return 0
    sleep 0.05
  done
  return 1
}
# ended: the game ends within a minute (a busy machine or the sanitizers may take their time)
ended() {
  for _ in $(seq 1200); do kill -0 "$GAME_PID" 2>/dev/null || return 0; sleep 0.05; done
  return 1
}
# a job started in the background by a script ignores SIGINT; the game is to hear it as from a terminal
start_game() {  # $1: a name for the files
  SDL_AUDIODRIVER=dummy env --default-signal=INT "$GAME" >"$WORK/$1.out" 2>"$WORK/$1.err" &
  GAME_PID=$!
  wait_for_windows 2 || fail "$1: no error box over the game's window; stderr: $(tail -3 "$WORK/$1.err")"
}
finish() {  # $1: name; waits for the exit code
  wait "$GAME_PID"; local rc=$?
  GAME_PID=
  [ "$rc" -eq 0 ] || fail "$1: exit code $rc"
}

passed=0
start_game box-parent
game=$(game_windows | awk '/\("talverines"/ {print $1}')
box=$(game_windows | awk -v g="$game" '$1 != g {print $1}')
parent=$(xprop -id "$box" WM_TRANSIENT_FOR | awk '{print $NF}')
[ -n "$game" ] && [ "$((parent))" -eq "$((game))" ] || fail "the box's transient parent is '$parent', not the game's window $game"
echo "ok: the box ($box) belongs to the game's window ($game)"
passed=$((passed + 1))
kill -TERM "$GAME_PID"; ended || fail "box-parent: still running a minute after SIGTERM"; finish box-parent

for dismiss in Return Escape; do
  start_game "$dismiss"
  xdotool key "$dismiss"
  wait_for_windows 1 || fail "$dismiss did not close the box"
  kill -0 "$GAME_PID" 2>/dev/null || fail "$dismiss: the game ended with the box"
  black() { lit=$(convert "$WORK/$1.png" -fx "r+g+b>0" -format '%[fx:mean]' info:); awk -v l="$lit" 'BEGIN { exit !(l == 0) }'; }
  until_shot "$dismiss" black "$dismiss" || fail "$dismiss: the window is not black after the box (lit share $lit, see $WORK/$dismiss.png)"
  xdotool key Escape
  ended || fail "$dismiss: still running a minute after Escape without a picture"
  finish "$dismiss"
  echo "ok: $dismiss closed the box, the window went black, Escape then quit with 0"
  passed=$((passed + 1))
done

for signal in TERM INT; do
  start_game "sig$signal"
  start=$(date +%s%N)
  kill -"$signal" "$GAME_PID"
  ended || fail "SIG$signal: still running a minute after it, with the box up"
  ms=$(( ($(date +%s%N) - start) / 1000000 ))
  finish "sig$signal"
  wait_for_windows 0 || fail "SIG$signal: the box outlived the game"
  echo "ok: SIG$signal with the box up ended the game and its box in $ms ms"
  passed=$((passed + 1))
done
echo "$passed passed, 0 failed"
