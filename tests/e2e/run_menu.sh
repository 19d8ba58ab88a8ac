#!/bin/bash
# The menu under the pause in the real program, driven by real key presses on a 1024 x 768 screen
# with no window manager, the sound through SDL's disk driver: P opens it and the mix falls silent;
# the music goes to 50 and the effects to 0, each step heard at once, and the mix after going on
# shows it (sample for sample the music's own samples at half their level, the shots fired then
# silent); fire is bound to F (G
# refused, said on screen) and F fires; full screen and back through the screen item; the game,
# recorded meanwhile, verifies with talverines-sim. Then on a 1700 x 1300 screen the sharp scaling
# shows the picture at twice its size, every pixel a 2 x 2 square inside black borders, and the
# kept scaling fills the height again. A kept run is watched from the hall of fame in the game's
# own window, after the question that ends the game played (kept in the hall), and a corpus game
# with --replay, both at x4 to their end, every digest checked. Every screen of the menu is kept
# as a screenshot in WORKDIR. Each run is started again and finds every choice kept. Every step
# waits for what it checks (a screen drawn, a tick in a recording, sound in the mix), never for a
# time, so a busy machine or the sanitizers only make it slower.
# usage: run_menu.sh GAME SIM WORKDIR
set -u
GAME=$1
SIM=$2
WORK=$3
mkdir -p "$WORK"
rm -f "$WORK"/*.png "$WORK"/*.rec "$WORK"/*.raw
source "$(dirname "$0")/xvfb_session.sh"
BLUE="b>0.8 && r<0.2 && g<0.2"

key() { xdotool key --delay 80 "$@"; }
MUSIC="$(dirname "$0")/../../assets/sounds/1.wav"
geometry() { xwininfo -id "$(game_window)" 2>/dev/null | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}'; }
wait_geometry() {  # $1: the window's size to wait for, $2: what for
  for _ in $(seq 240); do  # a minute
    alive
    [ "$(geometry)" = "$1" ] && return 0
    sleep 0.25
  done
  fail "$2: the window is $(geometry), not $1"
}
# in_window NAME WxH+X+Y TEST: share of a region given in the window's own pixels (no window
# manager: the 800 x 600 window sits in the middle of the screen)
in_window() {
  local w h x y wx wy
  IFS='x+' read -r w h x y <<<"$2"
  read -r wx wy < <(xwininfo -id "$WID" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4} END {print x, y}')
  share "$1" "${w}x${h}+$((x + wx))+$((y + wy))" "$3"
}
menu_blue() { in_window "$1" "$2" "$BLUE"; }
blue_over() { above "$(menu_blue "$1" "$2")" "$3"; }  # NAME CROP SHARE
wait_hud() {  # $1: a name
  until_shot "$1" blue_over "$1" 800x24+0+0 0.01 || fail "$1: the heads-up display never came (see $WORK/$1.png)"
}
watch_line() { in_window "$1" 500x44+14+26 "r>0.7 && g>0.7 && b>0.75"; }  # the pale line of a watched game
watch_line_over() { above "$(watch_line "$1")" 0.02; }
paused_word() { blue_over "$1" 200x60+300+270 0.02 && blue_over "$1" 400x200+200+335 0.01; }  # ПАУЗА, the menu under it
hall_shown() { blue_over "$1" 200x60+300+40 0.02 && blue_over "$1" 500x30+150+160 0.01; }  # its title, a row
border() { share "$1" 1700x20+0+20 "r+g+b>0"; }  # rows 20..39: border in the sharp picture only
sharp_shown() { above 0.0001 "$(border "$1")"; }
kept_shown() { above "$(border "$1")" 0.05; }
watched_to_end() {  # $1: the screenshot's name; the blue end word in the middle, within eight minutes
  for _ in $(seq 4); do until_shot "$1" blue_over "$1" 300x60+250+270 0.02 && return 0; done
  return 1
}
bytes() { stat -c %s "$WORK/mix.raw"; }
# wait_bytes N: waits until the disk driver has written N bytes of the mix (at real-time pace)
wait_bytes() {
  for _ in $(seq 2400); do [ "$(bytes)" -ge "$1" ] && return 0; alive; sleep 0.05; done
  fail "the mix stopped growing at $(bytes) bytes"
}
# until_heard START: waits until the mix since the byte offset START peaks over -40 dBFS
until_heard() {
  for _ in $(seq 480); do above "$(peak_db "$1" "$(bytes)")" -40 && return 0; alive; sleep 0.25; done
  return 1
}
# until_quiet: waits until a tenth of a second of the mix stays under -60 dBFS
until_quiet() {
  local from
  for _ in $(seq 480); do
    from=$(bytes)
    wait_bytes $((from + 44100 * 4 / 10))
    above -60 "$(peak_db "$from" "$(bytes)")" && return 0
  done
  fail "the mix never fell silent"
}
# music_alone PERCENT START END: whether the mix between two byte offsets is the music's own
# samples at PERCENT of their level as SDL's mixer scales them (volume / 128, rounded toward zero),
# from wherever in the looped piece the game is: nothing else sounds. Says how far off if not.
music_alone() {
  python3 - "$MUSIC" "$1" "$WORK/mix.raw" "$2" "$3" <<'EOF'
import array, sys, wave
music_path, percent, path = sys.argv[1], int(sys.argv[2]), sys.argv[3]
start, end = int(sys.argv[4]) // 4 * 4, int(sys.argv[5]) // 4 * 4
volume = percent * 128 // 100
with wave.open(music_path) as w:
    if (w.getnchannels(), w.getsampwidth(), w.getframerate()) != (2, 2, 44100):
        sys.exit('the music is not 16-bit stereo at 44.1 kHz, as the mix is: %s' % music_path)
    music = array.array('h', w.readframes(w.getnframes()))
piece = array.array('h', (int(s * volume / 128) for s in music)).tobytes()
looped = piece * (2 + (end - start) // len(piece))  # the music loops
with open(path, 'rb') as f:
    f.seek(start)
    mix = f.read(end - start)
if len(mix) < 4096:
    sys.exit('only %d bytes of the mix to compare' % len(mix))
if not any(mix):
    sys.exit('the mix is silent')
heard = array.array('h', mix)
closest = None
at = looped.find(mix[:1024])
while 0 <= at < len(piece):
    if at % 4 == 0:
        off = max(abs(a - b) for a, b in zip(array.array('h', looped[at:at + len(mix)]), heard))
        if off == 0:
            print('the music at %d %% alone, %.1f s of it from %.1f s into the piece' % (percent, len(mix) / 4 / 44100, at / 4 / 44100))
            sys.exit(0)
        closest = off if closest is None else min(closest, off)
    at = looped.find(mix[:1024], at + 1)
if closest is None:
    sys.exit('the mix is nowhere the music at %d %%' % percent)
sys.exit('the mix starts as the music at %d %%, then parts from it by up to %d of 32768: something else sounds' % (percent, closest))
EOF
}
# the peak of the mix between two byte offsets, in dBFS (raw s16le stereo at 44.1 kHz)
peak_db() {
  python3 - "$WORK/mix.raw" "$1" "$2" <<'EOF'
import array, math, sys
path, start, end = sys.argv[1], int(sys.argv[2]) // 4 * 4, int(sys.argv[3]) // 4 * 4
with open(path, 'rb') as f:
    f.seek(start)
    samples = array.array('h', f.read(max(0, end - start)))
peak = max((abs(s) for s in samples), default=0)
print('%.1f' % (20 * math.log10(peak / 32768) if peak else -200))
EOF
}

start_xvfb 1024x768x24
SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$WORK/mix.raw" "$GAME" --window --seed 4242 --record "$WORK/menu.rec" \
  >"$WORK/game.out" 2>"$WORK/game.err" &
GAME_PID=$!
find_window
wait_hud start
wait_ticks "$WORK/menu.rec" 180
before_end=$(bytes)
echo "mix peak before the menu: $(peak_db $((before_end - 44100 * 4 * 2)) "$before_end") dBFS"

key p
until_shot menu-top paused_word menu-top || fail "no blue ПАУЗА in the middle with the menu under it (see $WORK/menu-top.png)"
echo "ok: P paused with the menu under ПАУЗА"

# what the mixer had in hand as the picture changed goes by first
wait_bytes $(( $(bytes) + 44100 * 4 / 5 ))
paused_start=$(bytes)
wait_bytes $((paused_start + 44100 * 4 / 2))
paused_peak=$(peak_db "$paused_start" "$(bytes)")
echo "mix peak in the pause: $paused_peak dBFS"
above -60 "$paused_peak" || fail "the pause does not hold the sound (peak $paused_peak dBFS)"
music_start=$(bytes)
key Down Left Left Left Left Left       # the music to 50
until_heard "$music_start" || fail "the music set in the pause is not heard"
until_quiet
effects_start=$(bytes)
key Down Left Left Left Left Left Left Left Left Left Left   # the effects to 0
until_heard "$effects_start" || fail "the effects set in the pause are not heard"
echo "ok: the pause holds the sound, and each volume changed in it is heard at once"
shot menu-volumes
key Down Return                         # the controls
until_changed menu-controls menu-volumes || fail "Enter did not open the controls (see $WORK/menu-controls.png)"
key Down Down Down Down Return          # fire
until_changed menu-binding menu-controls || fail "Enter did not ask for fire's key (see $WORK/menu-binding.png)"
key g
until_shot menu-refused blue_over menu-refused 600x40+100+250 0.005 ||
  fail "no word that G cannot be bound (see $WORK/menu-refused.png)"
key f
until_changed menu-bound menu-refused || fail "F was not taken (see $WORK/menu-bound.png)"
same_picture menu-controls menu-bound && fail "binding fire to F changed nothing on the controls screen"
echo "ok: G refused with a word on screen, fire bound to F"

key BackSpace Down Return               # the screen
until_changed menu-screen menu-bound || fail "Enter did not open the screen's choices (see $WORK/menu-screen.png)"
key Return
wait_geometry 1024x768 "the screen item to full screen"
shot menu-full-screen
key Return
wait_geometry 800x600 "the screen item back to the window"
echo "ok: full screen and back through the menu"
key BackSpace Up Up Up Up
shot menu-continue-chosen
held=$(ticks_in "$WORK/menu.rec")
key Return
# a whole flush after the one the pause held back: the game plays again, its sound faded back in
wait_ticks "$WORK/menu.rec" $((held + 60))
after_start=$(bytes)
held=$(ticks_in "$WORK/menu.rec")
xdotool keydown f
wait_ticks "$WORK/menu.rec" $((held + 120))
xdotool keyup f
after_end=$(bytes)
verdict=$(music_alone 50 "$after_start" "$after_end") || fail "after the menu, with F held: $verdict"
echo "ok: the mix after the menu with F held is $verdict: the music at 50, the effects at 0"

xdotool key Escape
wait "$GAME_PID"; rc=$?
GAME_PID=
[ "$rc" -eq 0 ] || fail "exit code $rc after Escape; stderr: $(tail -5 "$WORK/game.err")"
grep -Eq "InputButton5( |\$)" "$WORK/menu.rec" || fail "F fired nothing: no InputButton5 in $WORK/menu.rec"
verdict=$("$SIM" --replay "$WORK/menu.rec" 2>&1); rc=$?
echo "$verdict"
[ "$rc" -eq 0 ] && echo "$verdict" | grep -q "^replay verified: [0-9]* ticks$" || fail "the recording made with the menu does not verify"
echo "ok: F fired, and the game recorded while the menu was used verifies"

# restarted: every choice kept in settings.ini and in force at once
settings="$XDG_CONFIG_HOME/talverines/settings.ini"
for line in "music = 50" "effects = 0" "fire = F"; do
  grep -qx "$line" "$settings" || fail "settings.ini lacks '$line': $(cat "$settings")"
done
rm -f "$WORK/mix.raw"
SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$WORK/mix.raw" "$GAME" --window --seed 4243 --record "$WORK/again.rec" \
  >"$WORK/again.out" 2>"$WORK/again.err" &
GAME_PID=$!
ERR=again
find_window
wait_hud again-start
wait_ticks "$WORK/again.rec" 60  # the music faded in
again_start=$(bytes)
held=$(ticks_in "$WORK/again.rec")
xdotool keydown f
wait_ticks "$WORK/again.rec" $((held + 120))
xdotool keyup f
again_end=$(bytes)
xdotool key Escape
wait "$GAME_PID"; rc=$?
GAME_PID=
[ "$rc" -eq 0 ] || fail "restarted: exit code $rc"
grep -Eq "InputButton5( |\$)" "$WORK/again.rec" || fail "restarted: F fires nothing"
verdict=$(music_alone 50 "$again_start" "$again_end") || fail "restarted, with F held: $verdict"
echo "ok: restarted: F for fire, the music at 50 and the effects at 0 kept: $verdict"

# a kept run in the hall of fame, checked again and watched from the menu in the game's own window
# once the player says the game being played may end: one game played and closed with Escape,
# admitted a moment later
touch "$WORK/kept.since"
SDL_AUDIODRIVER=dummy "$GAME" --window --seed 4244 >"$WORK/kept.out" 2>"$WORK/kept.err" &
GAME_PID=$!
ERR=kept
find_window
wait_hud kept-start
xdotool keydown space
wait_kept_ticks "$WORK/kept.since" 660  # a game without a frag counts only after ten seconds
xdotool keyup space
xdotool key Escape
wait "$GAME_PID"; GAME_PID=
scores="$XDG_DATA_HOME/talverines/scores.txt"
for _ in $(seq 1200); do [ -f "$scores" ] && [ "$(wc -l <"$scores")" -ge 2 ] && break; sleep 0.25; done  # 5 minutes
[ -f "$scores" ] && [ "$(wc -l <"$scores")" -ge 2 ] || fail "the game played was never admitted to the hall of fame"
touch "$WORK/hall.since"
SDL_AUDIODRIVER=dummy "$GAME" --window --seed 4245 >"$WORK/hall.out" 2>"$WORK/hall.err" &
GAME_PID=$!
ERR=hall
find_window
wait_hud hall-start
xdotool keydown space
wait_kept_ticks "$WORK/hall.since" 660  # a game worth entering, which the watch will end
xdotool keyup space
key p Down Down Down Down Down Down Return
# its run checked again meanwhile
until_shot menu-hall blue_over menu-hall 500x30+150+160 0.01 || fail "no row in the hall of fame (see $WORK/menu-hall.png)"
key Return  # a game is being played: watching asks first, going back offered first
until_shot menu-confirm blue_over menu-confirm 500x30+150+150 0.01 ||
  fail "no question before the game is ended (see $WORK/menu-confirm.png)"
first_wid=$WID
key Up Return
until_shot watch-kept-start watch_line_over watch-kept-start ||
  fail "the run chosen is not shown in the window (see $WORK/watch-kept-start.png)"
windows=$(xdotool search --name '^TALVERINES DM$' 2>/dev/null | wc -l)
[ "$windows" -eq 1 ] && [ "$(game_window)" = "$first_wid" ] || fail "the run is watched in $windows windows, not in the game's own"
key Right Right
shot watch-kept-x4
watched_to_end watch-kept || fail "the kept run watched never came to the end of its game (see $WORK/watch-kept.png)"
! grep -q "its own way\|part at tick" "$WORK/hall.err" || fail "the kept run watched diverged: $(tail -2 "$WORK/hall.err")"
for _ in $(seq 1200); do [ "$(wc -l <"$scores")" -ge 3 ] && break; sleep 0.25; done
[ "$(wc -l <"$scores")" -ge 3 ] || fail "the game the watch ended was lost: never admitted to the hall of fame"
key BackSpace
until_shot hall-after hall_shown hall-after ||
  fail "Backspace did not go back to the hall of fame with its rows (see $WORK/hall-after.png)"
key BackSpace BackSpace  # to the top screen, and from there on to play
until_moving played-after || fail "the game after the watch does not play (see $WORK/played-after-1.png)"
echo "ok: the hall of fame's row checked, its run watched to the end of its game at x4 in the game's own window after a question, then back to the table and a new game"
key Escape
wait "$GAME_PID"; rc=$?
GAME_PID=
[ "$rc" -eq 0 ] || fail "the game that watched: exit code $rc"

# watching a recorded game at x4 to its end, every digest checked as it plays
corpus="$(dirname "$0")/../corpus/focus.rec"
ticks=$(awk '$1 == "end" {print $2}' "$corpus")
SDL_AUDIODRIVER=dummy "$GAME" --window --replay "$corpus" >"$WORK/watch.out" 2>"$WORK/watch.err" &
GAME_PID=$!
ERR=watch
find_window
started=$(date +%s)
key Right Right
until_shot watch-x4 watch_line_over watch-x4 || fail "no line of the watched game (see $WORK/watch-x4.png)"
watched_to_end watch-end; ended=$?
took=$(( $(date +%s) - started ))
[ "$ended" -eq 0 ] || fail "the watched game never came to its end (see $WORK/watch-end.png)"
echo "watched $ticks ticks in ${took} s (four ticks a frame: headless tests count them; the time is this machine's)"
xdotool key Escape
wait "$GAME_PID"; rc=$?
GAME_PID=
[ "$rc" -eq 0 ] || fail "the game watched at x4 did not verify (exit $rc): $(tail -3 "$WORK/watch.err")"
echo "ok: a recorded game watched at x4 to its end in ${took} s, every digest checked"
stop_xvfb

# sharp scaling: on 1700 x 1300 the picture is 1600 x 1200 (twice 800 x 600), 50 px of black around
start_xvfb 1700x1300x24
SDL_AUDIODRIVER=dummy "$GAME" --fullscreen --no-save --record "$WORK/sharp.rec" >"$WORK/sharp.out" 2>"$WORK/sharp.err" &
GAME_PID=$!
ERR=sharp
find_window
wait_ticks "$WORK/sharp.rec" 30
key p Down Down Down Down Return Down Down Right
# rows 20..39 are border in the sharp picture only (the kept aspect fills the height: 1700 x 1275)
until_shot sharp sharp_shown sharp || fail "sharp scaling: the border is not black (lit share $(border sharp), see $WORK/sharp.png)"
key Left
until_shot kept-aspect kept_shown kept-aspect || fail "the kept aspect does not fill the height again (see $WORK/kept-aspect.png)"
# every pixel of the picture a 2 x 2 square: sampling every second pixel and doubling gives it back
convert "$WORK/sharp.png" -crop 600x400+450+450 +repage "$WORK/sharp-crop.png"
convert "$WORK/sharp-crop.png" -sample 50% -sample 200% "$WORK/sharp-doubled.png"
same_picture sharp-crop sharp-doubled || fail "sharp scaling: the pixels are not 2 x 2 squares (see $WORK/sharp.png)"
convert "$WORK/kept-aspect.png" -crop 600x400+450+450 +repage "$WORK/kept-crop.png"
convert "$WORK/kept-crop.png" -sample 50% -sample 200% "$WORK/kept-doubled.png"
same_picture kept-crop kept-doubled && fail "the kept aspect's pixels are 2 x 2 squares too: nothing was switched"
echo "ok: sharp scaling shows whole 2 x 2 pixels in black borders; the kept aspect fills the height"
key Right BackSpace BackSpace  # sharp again, and back to the game: kept as the pause ends
for _ in $(seq 480); do grep -qx "sharp_scaling = true" "$XDG_CONFIG_HOME/talverines/settings.ini" && break; alive; sleep 0.25; done
grep -qx "sharp_scaling = true" "$XDG_CONFIG_HOME/talverines/settings.ini" || fail "the sharp scaling is not kept"
xdotool key Escape
wait "$GAME_PID"; rc=$?
GAME_PID=
[ "$rc" -eq 0 ] || fail "exit code $rc after Escape on the large screen"
SDL_AUDIODRIVER=dummy "$GAME" --fullscreen --no-save --record "$WORK/sharp-again.rec" >"$WORK/sharp.out" 2>"$WORK/sharp.err" &
GAME_PID=$!
find_window
wait_ticks "$WORK/sharp-again.rec" 30
key p
until_shot sharp-again sharp_shown sharp-again || fail "restarted: the sharp scaling is not in force (see $WORK/sharp-again.png)"
echo "ok: restarted: the sharp scaling is in force at once"
xdotool key Escape
wait "$GAME_PID"; GAME_PID=
echo "all checks passed"
