#!/bin/bash
# A game played with a pad alone, in the real program under Xvfb: talverines-pad plugs a virtual
# pad in when the script says so (and, being a test build, shields the ship while it is steered and
# takes its last respawn when the test wants it gone; see tests/e2e/pad_probe.cpp). The pad, plugged in after start-up, works at once: the D-pad
# and the left stick steer the ship (seen where the ship is on screenshots), a push inside the
# stick's dead zone does not, the south button and the right trigger fire; Start pauses and goes
# on; once the ship is gone Back starts a new game; pulling the pad out pauses with a line saying
# so, plugging it in again leaves the game paused until Start. Then a game recorded with the pad
# alone: the stick never sets a hidden state, and the recording verifies with talverines-sim --replay.
# usage: run_pad.sh GAME_WITH_PAD SIM WORKDIR
set -u
GAME=$1
SIM=$2
WORK=$3
mkdir -p "$WORK"
rm -f "$WORK"/*.png "$WORK/pad.rec" "$WORK/pad-menu.rec" "$WORK/pad.script"
source "$(dirname "$0")/xvfb_session.sh"
start_xvfb 800x600x24

: >"$WORK/pad.script"
pad() { echo "$*" >>"$WORK/pad.script"; }
pad shield  # from the first tick: a slow start must not cost the ship a life (and make it blink) before the test
TALV_PAD_SCRIPT="$WORK/pad.script" SDL_AUDIODRIVER=dummy "$GAME" --seed 12345 >"$WORK/game.out" 2>"$WORK/game.err" &
GAME_PID=$!

BLUE="b>0.8 && r<0.2 && g<0.2"
# the rendered ship's blue-grey, lit and in shade: bluer than the sky's violet clouds, greener
# than the purple dart, never the plasma shots' full blue nor the stars' white
SHIP="r>0.12 && r<0.62 && g>r-0.03 && b-r>0.04 && b<0.8"
# which third of the ship's band (rows 440..559) holds most of the ship's blue-grey: left, middle, right
ship_at() {
  # one pass over the band, averaged down to its three thirds
  convert "$WORK/$1.png" -crop 800x120+0+440 +repage -fx "$SHIP" -scale '3x1!' \
    -format '%[fx:p{0,0}] %[fx:p{1,0}] %[fx:p{2,0}]' info: | awk '{ l = $1; m = $2; r = $3
    if (l > m && l > r && l > 0.005) print "left"; else if (r > m && r > l && r > 0.005) print "right";
    else if (m > 0.005) print "middle"; else print "nowhere" }'
}
expect_ship() {  # $1: the third, $2: a name for the screenshot
  shot "$2"
  [ "$(ship_at "$2")" = "$1" ] || fail "$2: the ship is $(ship_at "$2"), not $1 (see $WORK/$2.png)"
  echo "ok: $2: the ship is $1"
}
steer_until() {  # $1: the third, $2: a name; a loaded machine runs fewer ticks a second, so wait for it
  for _ in $(seq 400); do  # 2 minutes
    sleep 0.3
    alive
    shot "$2"
    [ "$(ship_at "$2")" = "$1" ] && { echo "ok: $2: the ship went $1"; return 0; }
  done
  fail "$2: the ship is $(ship_at "$2"), not $1 (see $WORK/$2.png)"
}
# the ship's share of the 60 pixels along the left edge of its band: it sits there after going left
at_left_edge() { share "$1" 60x120+0+440 "$SHIP"; }
blue_middle() { above "$(share "$1" 200x60+300+270 "$BLUE")" 0.02; }
paused_with_blue_middle() {  # $1: a name; blue text in the middle, then two screenshots a second apart identical
  until_shot "$1-1" blue_middle "$1-1" || fail "$1: no blue ПАУЗА in the middle (see $WORK/$1-1.png)"
  sleep 1; shot "$1-2"  # a second of the pause: nothing moves
  same_picture "$1-1" "$1-2" || fail "$1: the picture moved while paused (see $WORK/$1-1.png, $1-2.png)"
}
# the line under ПАУЗА saying the pad is gone
pad_gone_line() { share "$1" 400x8+200+282 "$BLUE"; }  # its upper part: the menu begins under it
running() {  # $1: a name
  until_moving "$1" || fail "$1: the picture stands still (see $WORK/$1-1.png)"
}
# hold_ticks REC: waits while what the pad holds is played for a whole flush of the recording REC
# (30 ticks) after the one it began in: a level sampled once a tick, however few ticks a second run
hold_ticks() { local from; from=$(ticks_in "$1"); wait_ticks "$1" $((from + 60)); }

drawn=
for _ in $(seq 120); do  # 30 s: a sanitizer build on a busy machine starts slowly
  sleep 0.25
  alive
  shot start
  above "$(share start 800x24+0+0 "$BLUE")" 0.01 && { drawn=1; break; }
done
[ -n "$drawn" ] || fail "the heads-up display never came (see $WORK/start.png)"
expect_ship middle start

# plugged in after start-up: works at once
pad attach
sleep 0.5
pad button dpleft 1; steer_until left dpad-left
edge_reached() { edge=$(at_left_edge "$1"); above "$edge" 0.05; }
until_shot at-edge edge_reached at-edge ||
  fail "the ship is not at the left edge after going left (share $edge; see $WORK/at-edge.png)"
pad button dpleft 0
pad axis leftx 6000; sleep 2; pad axis leftx 0; sleep 0.3  # inside the dead zone
shot dead-zone
edge=$(at_left_edge dead-zone)
above "$edge" 0.05 || fail "a push inside the dead zone moved the ship (share $edge; see $WORK/dead-zone.png)"
echo "ok: a push inside the stick's dead zone left the ship where it was"
pad axis leftx 32767; steer_until right stick-right; pad axis leftx 0
pad axis lefty -32768; sleep 0.3; pad axis lefty 32767; sleep 0.3; pad axis leftx -32768; sleep 0.3  # the hidden sequence's way on a raw stick
pad axis leftx 0; pad axis lefty 0
pad button a 1; sleep 1; pad button a 0
pad axis righttrigger 32767; sleep 1; pad axis righttrigger -32768  # a trigger rests at its raw low end

pad button start 1; pad button start 0
sleep 0.5
paused_with_blue_middle paused
echo "ok: Start paused the game"
pad button start 1; pad button start 0
sleep 0.5
running resumed
echo "ok: Start went on"

# the new-game line, centred large near the top once the ship is gone
pad lose
gone=
for _ in $(seq 100); do
  sleep 0.5
  alive
  shot waiting
  above "$(share waiting 400x30+200+95 "$BLUE")" 0.02 && { gone=1; break; }
done
[ -n "$gone" ] || fail "the ship was never gone (see $WORK/waiting.png)"
echo "ok: the ship is gone, the new-game line is on screen"
pad button back 1; pad button back 0
line_gone() { ! above "$(share "$1" 400x30+200+95 "$BLUE")" 0.02; }
until_shot new-game line_gone new-game || fail "Back started no new game (see $WORK/new-game.png)"
pad shield
steer_until middle new-game
echo "ok: Back started a new game"

pad detach
sleep 0.5
paused_with_blue_middle pulled
line=$(pad_gone_line pulled-1)
above "$line" 0.01 || fail "no line under ПАУЗА saying the pad is gone (share $line; see $WORK/pulled-1.png)"
echo "ok: pulling the pad out paused the game and said so"
pad attach
sleep 0.5
paused_with_blue_middle plugged-again
line=$(pad_gone_line plugged-again-1)
above "$line" 0.01 && fail "the pad is back, yet the line says it is gone (see $WORK/plugged-again-1.png)"
echo "ok: plugging it in again left the game paused"
pad button start 1; pad button start 0
sleep 0.5
running after-plugging
pad button dpright 1; steer_until right dpad-right; pad button dpright 0
echo "ok: Start went on and the pad steers again"

quit() {  # $1: what the game was doing
  xdotool key Escape
  for _ in $(seq 1200); do kill -0 "$GAME_PID" 2>/dev/null || break; sleep 0.05; done
  kill -0 "$GAME_PID" 2>/dev/null && fail "$1: still running a minute after Escape"
  wait "$GAME_PID"; rc=$?
  GAME_PID=
  [ "$rc" -eq 0 ] || fail "$1: exit code $rc after Escape; stderr: $(grep -v '^ALSA' "$WORK/game.err" | tail -5)"
}
quit "the pad-only game"
echo "ok: Escape quit with 0"

# Recorded, with nothing but the pad and no help from the probe: steering both ways, the stick
# swept up, down and left (a raw stick's hidden sequence), fire by button and trigger, a pause.
: >"$WORK/pad.script"
TALV_PAD_SCRIPT="$WORK/pad.script" SDL_AUDIODRIVER=dummy "$GAME" --seed 777 --record "$WORK/pad.rec" \
  >"$WORK/game.out" 2>"$WORK/game.err" &
GAME_PID=$!
drawn=
for _ in $(seq 120); do
  sleep 0.25
  alive
  shot recorded
  above "$(share recorded 800x24+0+0 "$BLUE")" 0.01 && { drawn=1; break; }
done
[ -n "$drawn" ] || fail "the recorded game's heads-up display never came"
pad attach
rec="$WORK/pad.rec"
pad button dpleft 1; hold_ticks "$rec"; pad button dpleft 0
pad axis leftx 32767; hold_ticks "$rec"; pad axis leftx 0
pad axis lefty -32768; hold_ticks "$rec"; pad axis lefty 32767; hold_ticks "$rec"; pad axis lefty 0
pad axis leftx -32768; hold_ticks "$rec"; pad axis leftx 0
pad button a 1; hold_ticks "$rec"; pad button a 0
pad axis righttrigger 32767; hold_ticks "$rec"; pad axis righttrigger -32768
pad button start 1; pad button start 0
paused_with_blue_middle recorded-paused
pad button start 1; pad button start 0
running recorded-resumed
quit "the recorded game"
tail -1 "$WORK/pad.rec" | grep -q '^end [0-9]*$' || fail "the recording was not closed"
for state in InputButton1 InputButton2 InputButton3 InputButton4 InputButton5; do
  grep -Eq "$state( |\$)" "$WORK/pad.rec" || fail "$state is not in the recording ($WORK/pad.rec)"
done
grep -Eq 'Input(Up|Down|Left|Right)( |$)' "$WORK/pad.rec" && fail "the pad set a hidden state: $(grep -Em1 'Input(Up|Down|Left|Right)( |$)' "$WORK/pad.rec")"
echo "ok: the recording holds the pad's four moves and its fire, and no hidden state"

verdict=$("$SIM" --replay "$WORK/pad.rec" 2>&1); rc=$?
echo "$verdict"
[ "$rc" -eq 0 ] || fail "talverines-sim --replay exit code $rc"
echo "$verdict" | grep -q "^replay verified: [0-9]* ticks$" || fail "no verdict from the simulator"

# The menu under the pause through the pad alone: Start pauses, the stick and the D-pad move, the
# south button chooses, the east one goes back; fire is bound to Y by pressing it, and Y fires.
: >"$WORK/pad.script"
TALV_PAD_SCRIPT="$WORK/pad.script" SDL_AUDIODRIVER=dummy "$GAME" --seed 778 --record "$WORK/pad-menu.rec" \
  >"$WORK/game.out" 2>"$WORK/game.err" &
GAME_PID=$!
drawn=
for _ in $(seq 120); do
  sleep 0.25
  alive
  shot menu-start
  above "$(share menu-start 800x24+0+0 "$BLUE")" 0.01 && { drawn=1; break; }
done
[ -n "$drawn" ] || fail "the pad menu game's heads-up display never came"
pad attach
sleep 0.5
press() { pad button "$1" 1; pad button "$1" 0; sleep 0.3; }
press start
until_shot pad-menu-top blue_middle pad-menu-top || fail "Start did not pause (see $WORK/pad-menu-top.png)"
for _ in 1 2 3; do pad axis lefty 32767; sleep 0.2; pad axis lefty 0; sleep 0.2; done  # to "controls"
press a
until_changed pad-menu-controls pad-menu-top || fail "the south button did not open the controls (see $WORK/pad-menu-controls.png)"
for _ in 1 2 3 4; do press dpdown; done  # fire
press a
until_changed pad-menu-binding pad-menu-controls || fail "the south button did not ask for fire's button (see $WORK/pad-menu-binding.png)"
press y
until_changed pad-menu-bound pad-menu-binding || fail "Y was not taken (see $WORK/pad-menu-bound.png)"
same_picture pad-menu-controls pad-menu-bound && fail "binding fire to Y changed nothing on screen (see $WORK/pad-menu-bound.png)"
press b
press b  # back from the top: go on
running pad-menu-resumed
pad button y 1; hold_ticks "$WORK/pad-menu.rec"; pad button y 0
quit "the game with the pad's menu"
grep -Eq "InputButton5( |\$)" "$WORK/pad-menu.rec" || fail "Y fired nothing: no InputButton5 in $WORK/pad-menu.rec"
verdict=$("$SIM" --replay "$WORK/pad-menu.rec" 2>&1); rc=$?
[ "$rc" -eq 0 ] || fail "the game recorded with the pad's menu does not verify: $verdict"
echo "ok: through the pad: paused, moved with the stick and the D-pad, fire bound to Y, Y fired; $verdict"
echo "all checks passed"
