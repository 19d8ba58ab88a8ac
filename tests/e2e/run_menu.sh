#!/bin/bash
# The menu under the pause in the real program, driven by real key presses on a 1024 x 768 screen
# with no window manager, the sound through SDL's disk driver: P opens it and the mix falls silent;
# the music goes to 50 and the effects to 0, each step heard at once, and the mix after going on
# shows it (the music alone, 6 dB down; the shots fired after it silent); fire is bound to F (G
# refused, said on screen) and F fires; full screen and back through the screen item; the game,
# recorded meanwhile, verifies with talverines-sim. Then on a 1700 x 1300 screen the sharp scaling
# shows the picture at twice its size, every pixel a 2 x 2 square inside black borders, and the
# kept scaling fills the height again. A kept run is watched from the hall of fame in the game's
# own window, after the question that ends the game played (kept in the hall), and a corpus game
# with --replay, both at x4 to their end, every digest checked. Every screen of the menu is kept
# as a screenshot in WORKDIR. Each run is started again and finds every choice kept.
# usage: run_menu.sh GAME SIM WORKDIR
set -u
GAME=$1
SIM=$2
WORK=$3
mkdir -p "$WORK"
rm -f "$WORK"/*.png "$WORK"/*.rec "$WORK"/*.raw
source "$(dirname "$0")/xvfb_session.sh"
BLUE="b>0.8 && r<0.2 && g<0.2"

key() { xdotool key --delay 80 "$@"; sleep 0.3; }
geometry() { xwininfo -id "$(game_window)" 2>/dev/null | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}'; }
wait_geometry() {  # $1: the window's size to wait for, $2: what for
  for _ in $(seq 80); do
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
wait_hud() {  # $1: a name
  for _ in $(seq 120); do  # 30 s: a sanitizer build on a busy machine starts slowly
    sleep 0.25
    alive
    shot "$1"
    above "$(in_window "$1" 800x24+0+0 "$BLUE")" 0.01 && return 0
  done
  fail "$1: the heads-up display never came (see $WORK/$1.png)"
}
menu_blue() { in_window "$1" "$2" "$BLUE"; }
watch_line() { in_window "$1" 500x44+14+26 "r>0.7 && g>0.7 && b>0.75"; }  # the pale line of a watched game
watched_to_end() {  # $1: the run's name, $2: the screenshot's; the blue end word in the middle within a minute
  for _ in $(seq 240); do
    alive "$1"
    shot "$2"
    above "$(in_window "$2" 300x60+250+270 "$BLUE")" 0.02 && return 0
    sleep 0.25
  done
  return 1
}
bytes() { stat -c %s "$WORK/mix.raw"; }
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
sleep 3
before_end=$(bytes)
before_peak=$(peak_db $((before_end - 44100 * 4 * 2)) "$before_end")

key p
shot menu-top
above "$(in_window menu-top 200x60+300+270 "$BLUE")" 0.02 || fail "no blue ПАУЗА in the middle (see $WORK/menu-top.png)"
above "$(menu_blue menu-top 400x200+200+335)" 0.01 || fail "no menu under ПАУЗА (see $WORK/menu-top.png)"
echo "ok: P paused with the menu under ПАУЗА"

paused_start=$(bytes)
sleep 0.5
paused_peak=$(peak_db "$paused_start" "$(bytes)")
key Down; key Left Left Left Left Left   # the music to 50
music_end=$(bytes)
music_peak=$(peak_db "$paused_start" "$music_end")
key Down; key Left Left Left Left Left Left Left Left Left Left   # the effects to 0
effects_peak=$(peak_db "$music_end" "$(bytes)")
echo "mix peak in the pause: $paused_peak dBFS held, $music_peak dBFS setting the music, $effects_peak dBFS the effects"
above -60 "$paused_peak" || fail "the pause does not hold the sound (peak $paused_peak dBFS)"
above "$music_peak" -40 && above "$effects_peak" -40 || fail "a volume changed in the pause is not heard at once"
echo "ok: the pause holds the sound, and each volume changed in it is heard at once"
shot menu-volumes
key Down Return                         # the controls
shot menu-controls
key Down Down Down Down Return          # fire
shot menu-binding
key g
shot menu-refused
above "$(menu_blue menu-refused 600x40+100+250)" 0.005 || fail "no word that G cannot be bound (see $WORK/menu-refused.png)"
key f
shot menu-bound
same_picture menu-controls menu-bound && fail "binding fire to F changed nothing on the controls screen"
echo "ok: G refused with a word on screen, fire bound to F"

key BackSpace Down Return               # the screen
shot menu-screen
key Return
wait_geometry 1024x768 "the screen item to full screen"
shot menu-full-screen
key Return
wait_geometry 800x600 "the screen item back to the window"
echo "ok: full screen and back through the menu"
key BackSpace Up Up Up Up
shot menu-continue-chosen
key Return
sleep 1
after_start=$(bytes)
xdotool keydown f; sleep 2; xdotool keyup f
sleep 0.5
after_end=$(bytes)
after_peak=$(peak_db $((after_start + 44100 * 4 / 2)) "$after_end")
echo "mix peak: $before_peak dBFS before, $after_peak dBFS after (music 50, effects 0, F held)"
above "$before_peak" -20 || fail "the mix before the menu peaks at $before_peak dBFS: no sound to compare"
above "$after_peak" -40 || fail "the music at 50 is not heard (peak $after_peak dBFS)"
# half the music is 6 dB down; a shot at full volume over it would bring the peak back up
above "$before_peak" "$(awk -v p="$after_peak" 'BEGIN { print p + 4 }')" ||
  fail "the mix after the menu peaks at $after_peak dBFS, $before_peak before: the music is not at half or the shots not silent"
echo "ok: the mix shows the music at 50 and the effects at 0"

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
find_window again
wait_hud again-start

again_start=$(bytes)
xdotool keydown f; sleep 2; xdotool keyup f
sleep 0.5
again_peak=$(peak_db "$again_start" "$(bytes)")
xdotool key Escape
wait "$GAME_PID"; rc=$?
GAME_PID=
[ "$rc" -eq 0 ] || fail "restarted: exit code $rc"
grep -Eq "InputButton5( |\$)" "$WORK/again.rec" || fail "restarted: F fires nothing"
above "$again_peak" -40 && above "$before_peak" "$(awk -v p="$again_peak" 'BEGIN { print p + 4 }')" || fail "restarted: the mix peaks at $again_peak dBFS, not the music at 50 alone"
echo "ok: restarted: F for fire, the music at 50 and the effects at 0 kept (peak $again_peak dBFS)"

# a kept run in the hall of fame, checked again and watched from the menu in the game's own window
# once the player says the game being played may end: one game played and closed with Escape,
# admitted a moment later
SDL_AUDIODRIVER=dummy "$GAME" --window --seed 4244 >"$WORK/kept.out" 2>"$WORK/kept.err" &
GAME_PID=$!
find_window kept
wait_hud kept-start
xdotool keydown space; sleep 11; xdotool keyup space  # a game without a frag counts only after ten seconds
xdotool key Escape
wait "$GAME_PID"; GAME_PID=
scores="$XDG_DATA_HOME/talverines/scores.txt"
for _ in $(seq 240); do [ -f "$scores" ] && [ "$(wc -l <"$scores")" -ge 2 ] && break; sleep 0.25; done
[ -f "$scores" ] && [ "$(wc -l <"$scores")" -ge 2 ] || fail "the game played was never admitted to the hall of fame"
SDL_AUDIODRIVER=dummy "$GAME" --window --seed 4245 >"$WORK/hall.out" 2>"$WORK/hall.err" &
GAME_PID=$!
find_window hall
wait_hud hall-start
xdotool keydown space; sleep 11; xdotool keyup space  # a game worth entering, which the watch will end
key p Down Down Down Down Down Down Return
sleep 3  # its run checked again meanwhile
shot menu-hall
above "$(menu_blue menu-hall 500x30+150+160)" 0.01 || fail "no row in the hall of fame (see $WORK/menu-hall.png)"
key Return  # a game is being played: watching asks first, going back offered first
shot menu-confirm
above "$(menu_blue menu-confirm 500x30+150+150)" 0.01 || fail "no question before the game is ended (see $WORK/menu-confirm.png)"
first_wid=$WID
key Up Return
seen=
for _ in $(seq 120); do
  alive hall
  shot watch-kept-start
  above "$(watch_line watch-kept-start)" 0.02 && { seen=1; break; }
  sleep 0.25
done
[ -n "$seen" ] || fail "the run chosen is not shown in the window (see $WORK/watch-kept-start.png)"
windows=$(xdotool search --name '^TALVERINES DM$' 2>/dev/null | wc -l)
[ "$windows" -eq 1 ] && [ "$(game_window)" = "$first_wid" ] || fail "the run is watched in $windows windows, not in the game's own"
key Right Right
shot watch-kept-x4
watched_to_end hall watch-kept || fail "the kept run watched never came to the end of its game (see $WORK/watch-kept.png)"
! grep -q "its own way\|part at tick" "$WORK/hall.err" || fail "the kept run watched diverged: $(tail -2 "$WORK/hall.err")"
for _ in $(seq 240); do [ "$(wc -l <"$scores")" -ge 3 ] && break; sleep 0.25; done
[ "$(wc -l <"$scores")" -ge 3 ] || fail "the game the watch ended was lost: never admitted to the hall of fame"
key BackSpace
sleep 1
alive hall
shot hall-after
above "$(in_window hall-after 200x60+300+40 "$BLUE")" 0.02 || fail "Backspace did not go back to the hall of fame (see $WORK/hall-after.png)"
above "$(menu_blue hall-after 500x30+150+160)" 0.01 || fail "no row in the hall of fame after the watch (see $WORK/hall-after.png)"
key BackSpace BackSpace  # to the top screen, and from there on to play
sleep 1
shot played-after-1; sleep 0.5; shot played-after-2
! same_picture played-after-1 played-after-2 || fail "the game after the watch does not play (see $WORK/played-after-1.png)"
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
find_window watch
started=$(date +%s)
key Right Right
sleep 1
shot watch-x4
above "$(watch_line watch-x4)" 0.02 || fail "no line of the watched game (see $WORK/watch-x4.png)"
watched_to_end watch watch-end; ended=$?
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
SDL_AUDIODRIVER=dummy "$GAME" --fullscreen --no-save >"$WORK/sharp.out" 2>"$WORK/sharp.err" &
GAME_PID=$!
find_window sharp
sleep 2
key p Down Down Down Down Return Down Down Right
shot sharp
key Left
shot kept-aspect
# rows 20..39 are border in the sharp picture only (the kept aspect fills the height: 1700 x 1275)
border_sharp=$(share sharp 1700x20+0+20 "r+g+b>0")
border_kept=$(share kept-aspect 1700x20+0+20 "r+g+b>0")
above 0.0001 "$border_sharp" || fail "sharp scaling: the border is not black (lit share $border_sharp, see $WORK/sharp.png)"
above "$border_kept" 0.05 || fail "the kept aspect does not fill the height again (see $WORK/kept-aspect.png)"
# every pixel of the picture a 2 x 2 square: sampling every second pixel and doubling gives it back
convert "$WORK/sharp.png" -crop 600x400+450+450 +repage "$WORK/sharp-crop.png"
convert "$WORK/sharp-crop.png" -sample 50% -sample 200% "$WORK/sharp-doubled.png"
same_picture sharp-crop sharp-doubled || fail "sharp scaling: the pixels are not 2 x 2 squares (see $WORK/sharp.png)"
convert "$WORK/kept-aspect.png" -crop 600x400+450+450 +repage "$WORK/kept-crop.png"
convert "$WORK/kept-crop.png" -sample 50% -sample 200% "$WORK/kept-doubled.png"
same_picture kept-crop kept-doubled && fail "the kept aspect's pixels are 2 x 2 squares too: nothing was switched"
echo "ok: sharp scaling shows whole 2 x 2 pixels in black borders; the kept aspect fills the height"
key Right BackSpace BackSpace  # sharp again, and back to the game: kept as the pause ends
sleep 0.5
grep -qx "sharp_scaling = true" "$XDG_CONFIG_HOME/talverines/settings.ini" || fail "the sharp scaling is not kept"
xdotool key Escape
wait "$GAME_PID"; rc=$?
GAME_PID=
[ "$rc" -eq 0 ] || fail "exit code $rc after Escape on the large screen"
SDL_AUDIODRIVER=dummy "$GAME" --fullscreen --no-save >"$WORK/sharp.out" 2>"$WORK/sharp.err" &
GAME_PID=$!
find_window sharp
sleep 2
key p
shot sharp-again
above 0.0001 "$(share sharp-again 1700x20+0+20 "r+g+b>0")" || fail "restarted: the sharp scaling is not in force (see $WORK/sharp-again.png)"
echo "ok: restarted: the sharp scaling is in force at once"
xdotool key Escape
wait "$GAME_PID"; GAME_PID=
echo "all checks passed"
