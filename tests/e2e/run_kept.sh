#!/bin/bash
# What the game keeps, in the real program on a 1024 x 768 screen without a window manager:
# started with no option it covers the screen; F11 makes it a window, and after Escape the next
# start opens as a window again (settings.ini says so); a window resized to 640 x 480 opens at that
# size after a restart. Then, with a hall of fame already holding the corpus game's two entries
# (admitted by the game's own check) and two lines no game made (one typed in with more frags than
# any, one a real entry with its name changed), a game is left to the enemies until the ship is
# gone: its run re-verifies and enters the table in third place, which the screen shows in the
# middle with the new entry in green, the two false lines nowhere. Enter starts a
# second game, also left until the ship is gone, which enters the table too. After Escape and a new
# start the table holds the four entries in their order, all verified by --scores; the new run
# changed by one byte is marked as not verified, in both games it holds.
set -u
GAME=$1
RUN=$2
WORK=$3
rm -rf "$WORK"; mkdir -p "$WORK"
source "$(dirname "$0")/xvfb_session.sh"
export SDL_AUDIODRIVER=dummy
data="$WORK/data/talverines"

start_xvfb 1024x768x24
geometry() {
  local wid=$(xdotool search --name '^TALVERINES DM$' 2>/dev/null | head -1)
  [ -n "$wid" ] && xwininfo -id "$wid" 2>/dev/null | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}'
}
wait_geometry() {
  for _ in $(seq 160); do  # 40 s: a sanitizer build on a busy machine starts slowly
    alive
    [ "$(geometry)" = "$1" ] && return 0
    sleep 0.25
  done
  fail "the window is $(geometry), not $1"
}
# drawn NAME: waits until the game's picture shows the HUD's blue status line in the window's top
# band: the game's loop runs, and its window has the keys (a key sent before is lost on a busy machine)
hud_in_window() {
  local w h x y
  read -r w h x y < <(xwininfo -id "$(game_window)" 2>/dev/null | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4} /Width:/ {w=$2} /Height:/ {h=$2} END {print w, h, x, y}')
  [ -n "$h" ] && above "$(share "$1" "${w}x$((h * 4 / 100))+$x+$y" "b>0.8 && r<0.2 && g<0.2")" 0.01
}
drawn() { until_shot "$1" hud_in_window "$1" || fail "$1: the HUD never came (see $WORK/$1.png)"; }
quit() {
  xdotool key Escape
  wait "$GAME_PID"; local rc=$?
  GAME_PID=
  [ "$rc" -eq 0 ] || fail "exit code $rc after Escape; stderr: $(grep -v ALSA "$WORK/game.err" | tail -5)"
}

"$GAME" --no-save >"$WORK/game.out" 2>"$WORK/game.err" &
GAME_PID=$!
wait_geometry 1024x768
drawn full-screen
xdotool key F11; wait_geometry 800x600
quit
grep -qx 'fullscreen = false' "$WORK/config/talverines/settings.ini" ||
  fail "the window is not remembered: $(cat "$WORK/config/talverines/settings.ini" 2>&1)"
"$GAME" --no-save >"$WORK/game.out" 2>"$WORK/game.err" &
GAME_PID=$!
wait_geometry 800x600
drawn window; wait_geometry 800x600
echo "ok: switched to a window with F11, the next start is a window again"
# without a window manager the window takes the size it is given, as a player's dragging gives it
xdotool windowsize "$(xdotool search --name '^TALVERINES DM$' | head -1)" 640 480
wait_geometry 640x480
quit
grep -qx 'width = 640' "$WORK/config/talverines/settings.ini" && grep -qx 'height = 480' "$WORK/config/talverines/settings.ini" ||
  fail "the window's size is not remembered: $(cat "$WORK/config/talverines/settings.ini" 2>&1)"
"$GAME" --no-save >"$WORK/game.out" 2>"$WORK/game.err" &
GAME_PID=$!
wait_geometry 640x480
drawn resized; wait_geometry 640x480
# back to the size the table's screenshot below is measured at
xdotool windowsize "$(xdotool search --name '^TALVERINES DM$' | head -1)" 800 600
wait_geometry 800x600
quit
echo "ok: a window resized to 640 x 480 opens at that size after a restart"

# the corpus game's two entries, admitted by the check a game runs; then a line typed in and a
# real entry with its name changed, which must never take a place
mkdir -p "$data/runs"
cp "$RUN" "$data/runs/2026-12-17_10-25-01.rec"
"$GAME" --verify-run "$data/runs/2026-12-17_10-25-01.rec" 0 2698 8 2698 2026-12-17T10:29:48Z corpus-first >/dev/null 2>&1 ||
  fail "the corpus game's first entry was not admitted"
"$GAME" --verify-run "$data/runs/2026-12-17_10-25-01.rec" 0 2931 1 137 2026-12-17T10:30:19Z corpus-second >/dev/null 2>&1 ||
  fail "the corpus game's second entry was not admitted"
[ "$(grep -c . "$data/scores.txt")" -eq 3 ] || fail "the corpus entries are not in the table: $(cat "$data/scores.txt")"
echo "9999 99999 2026-12-17T10:00:00Z 1.0.0 99999 100 0123456789abcdef 2026-12-17_10-25-01.rec forged" >>"$data/scores.txt"
sed -n 2p "$data/scores.txt" | sed 's/ corpus-first$/ renamed/' >>"$data/scores.txt"
new_game() { grep '^0 2885 ' "$data/scores.txt"; }

"$GAME" --seed 7 >"$WORK/game.out" 2>"$WORK/game.err" &
GAME_PID=$!
wait_geometry 800x600
# no key is pressed: the enemies take the ship (2885 ticks with seed 7); the table grows once its
# run has re-verified. Ten minutes: a sanitizer build on a busy machine runs a few ticks a second.
for _ in $(seq 1200); do
  alive
  new_game >/dev/null && break
  sleep 0.5
done
new_game >/dev/null || fail "no entry for the game played: $(cat "$data/scores.txt")"
sed -n 4p "$data/scores.txt" | grep -q '^0 2885 ' || fail "the third entry is not the game played: $(cat "$data/scores.txt")"
grep -q ' forged$' "$data/scores.txt" && grep -q ' renamed$' "$data/scores.txt" ||
  fail "the lines that do not count were dropped: $(cat "$data/scores.txt")"
# the window is 800 x 600 at (112, 84); the table's three rows start 270 px down it, 30 px each:
# the first two in the HUD's blue, the new entry's (the third) in its green
table_shown() {
  blue=$(share table 440x60+292+354 "b>0.8 && r<0.2 && g<0.2")
  green=$(share table 440x30+292+414 "g>0.4 && r<0.2 && b<0.2")
  awk -v g="$green" -v b="$blue" 'BEGIN { exit !(g > 0.01 && b > 0.01) }'
}
until_shot table table_shown || fail "no table with a green new entry on screen (blue $blue, green $green; see $WORK/table.png)"
echo "table: blue in the first two rows $blue, green in the third $green"
echo "ok: the ship gone, the game entered the table in third place and the screen shows it, the false lines nowhere"

# a second game, started with Enter, left to the enemies as well
first=$(sed -n 4p "$data/scores.txt")
xdotool key Return
counted() { grep -v -e ' forged$' -e ' renamed$' "$data/scores.txt"; }
for _ in $(seq 1200); do
  alive
  [ "$(counted | grep -c .)" -ge 5 ] && break
  sleep 0.5
done
[ "$(counted | grep -c .)" -ge 5 ] || fail "no entry for the second game: $(cat "$data/scores.txt")"
second=$(counted | grep -vxF "$first" | sed -n '4p')
read -r frags ticks _ _ end _ _ run _ <<<"$second"
[ "$frags" = 0 ] && [ "$run" = "$(echo "$first" | cut -d' ' -f8)" ] && [ "$end" -gt 2885 ] && [ "$ticks" -le $((end - 2885)) ] ||
  fail "the second entry is not the second game of the same run: $second"
quit
echo "ok: Enter started a second game, which entered the table when its ship was gone ($ticks ticks)"

"$GAME" --no-save >"$WORK/game.out" 2>"$WORK/game.err" &
GAME_PID=$!
wait_geometry 800x600
drawn last-start
quit
grep -v ALSA "$WORK/game.err" | grep -q . && fail "the second start complained: $(cat "$WORK/game.err")"
"$GAME" --scores >"$WORK/scores.out" 2>&1 || fail "--scores failed"
cat "$WORK/scores.out"
[ "$(grep -c ' verified$' "$WORK/scores.out")" -eq 4 ] || fail "not four verified entries after a restart"
[ "$(grep -c 'NOT VERIFIED: the entry is not sealed to its run' "$WORK/scores.out")" -eq 2 ] ||
  fail "the typed-in and the renamed line are not marked as not sealed to their run"
# best first: more frags, then more ticks; the two games of no frag by their ticks
order=$(grep ' verified$' "$WORK/scores.out" | sed -n 's/^ *\([0-9]*\)\. \(.*\) \+\([0-9]*\) frags .*/\3/p' | tr '\n' ' ')
[ "$order" = "8 1 0 0 " ] || fail "the frags are not in order: $order"
expected=$(printf '%s\n' "$first" "$second" | sort -k2,2nr | cut -d' ' -f2 | tr '\n' ' ')
[ "$(counted | sed -n '4,5p' | cut -d' ' -f2 | tr '\n' ' ')" = "$expected" ] ||
  fail "the two games are not ranked by their ticks: $(cat "$data/scores.txt")"
grep ' 0 frags ' "$WORK/scores.out" | grep -c '  verified$' | grep -qx 2 || fail "the two games are not verified"
run=$(counted | sed -n 4p | cut -d' ' -f8)
# the first digest's last hex digit changed: a tick both games played, whatever the digests came out as
cp "$data/runs/$run" "$WORK/run-as-kept.rec"
awk '!done && /^digest / { last = substr($0, length($0)); $0 = substr($0, 1, length($0) - 1) (last == "0" ? "1" : "0"); done = 1 } { print }' \
  "$WORK/run-as-kept.rec" >"$data/runs/$run"
[ "$(cmp -l "$WORK/run-as-kept.rec" "$data/runs/$run" | wc -l)" -eq 1 ] || fail "not one byte was changed"
"$GAME" --scores >"$WORK/scores.out" 2>&1 || fail "--scores failed"
[ "$(grep ' 0 frags ' "$WORK/scores.out" | grep -c 'NOT VERIFIED')" -eq 2 ] ||
  fail "a run changed by one byte still verifies: $(cat "$WORK/scores.out")"
[ "$(grep -c ' verified$' "$WORK/scores.out")" -eq 2 ] || fail "the corpus entries no longer verify: $(cat "$WORK/scores.out")"
echo "ok: after a restart the four entries in their order, verified; a run changed by one byte is refused"
