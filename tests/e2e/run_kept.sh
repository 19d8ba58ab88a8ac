#!/bin/bash
# What the game keeps, in the real program on a 1024 x 768 screen without a window manager:
# started with no option it covers the screen; F11 makes it a window, and after Escape the next
# start opens as a window again (settings.ini says so); a window resized to 640 x 480 opens at that
# size after a restart. Then, with a hall of fame already holding the corpus game's two entries, a
# game is left to the enemies until the ship is gone: its run re-verifies and enters the table in
# third place, which the screen shows in the middle with the new entry in green. Enter starts a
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
quit() {
  xdotool key Escape
  wait "$GAME_PID"; local rc=$?
  GAME_PID=
  [ "$rc" -eq 0 ] || fail "exit code $rc after Escape; stderr: $(grep -v ALSA "$WORK/game.err" | tail -5)"
}

"$GAME" --no-save >"$WORK/game.out" 2>"$WORK/game.err" &
GAME_PID=$!
wait_geometry 1024x768
sleep 1
xdotool key F11; wait_geometry 800x600
quit
grep -qx 'fullscreen = false' "$WORK/config/talverines/settings.ini" ||
  fail "the window is not remembered: $(cat "$WORK/config/talverines/settings.ini" 2>&1)"
"$GAME" --no-save >"$WORK/game.out" 2>"$WORK/game.err" &
GAME_PID=$!
wait_geometry 800x600
sleep 2; wait_geometry 800x600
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
sleep 2; wait_geometry 640x480
# back to the size the table's screenshot below is measured at
xdotool windowsize "$(xdotool search --name '^TALVERINES DM$' | head -1)" 800 600
wait_geometry 800x600
quit
echo "ok: a window resized to 640 x 480 opens at that size after a restart"

# the corpus game's two entries, as the game that played it admitted them
mkdir -p "$data/runs"
cp "$RUN" "$data/runs/2026-12-17_10-25-01.rec"
printf '%s\n' "talverines-scores 1" \
  "8 2698 2026-12-17T10:29:48 1.0.0 2698 2026-12-17_10-25-01.rec corpus-first" \
  "1 137 2026-12-17T10:30:19 1.0.0 2931 2026-12-17_10-25-01.rec corpus-second" >"$data/scores.txt"

"$GAME" --seed 7 >"$WORK/game.out" 2>"$WORK/game.err" &
GAME_PID=$!
wait_geometry 800x600
# no key is pressed: the enemies take the ship (2885 ticks with seed 7); the table grows once its
# run has re-verified. Ten minutes: a sanitizer build on a busy machine runs a few ticks a second.
for _ in $(seq 1200); do
  alive
  [ "$(grep -c . "$data/scores.txt")" -ge 4 ] && break
  sleep 0.5
done
[ "$(grep -c . "$data/scores.txt")" -ge 4 ] || fail "no third entry: $(cat "$data/scores.txt")"
sed -n 4p "$data/scores.txt" | grep -q '^0 2885 ' || fail "the third entry is not the game played: $(cat "$data/scores.txt")"
sleep 2
import -window root "$WORK/table.png" 2>/dev/null || fail "no screenshot"
# the window is 800 x 600 at (112, 84); the table's three rows start 270 px down it, 30 px each:
# the first two in the HUD's blue, the new entry's (the third) in its green
blue=$(convert "$WORK/table.png" -crop 440x60+292+354 +repage -fx "b>0.8 && r<0.2 && g<0.2" -format '%[fx:mean]' info:)
green=$(convert "$WORK/table.png" -crop 440x30+292+414 +repage -fx "g>0.4 && r<0.2 && b<0.2" -format '%[fx:mean]' info:)
echo "table: blue in the first two rows $blue, green in the third $green"
awk -v g="$green" -v b="$blue" 'BEGIN { exit !(g > 0.01 && b > 0.01) }' ||
  fail "no table with a green new entry on screen (see $WORK/table.png)"
echo "ok: the ship gone, the game entered the table in third place and the screen shows it"

# a second game, started with Enter, left to the enemies as well
first=$(sed -n 4p "$data/scores.txt")
xdotool key Return
for _ in $(seq 1200); do
  alive
  [ "$(grep -c . "$data/scores.txt")" -ge 5 ] && break
  sleep 0.5
done
[ "$(grep -c . "$data/scores.txt")" -ge 5 ] || fail "no entry for the second game: $(cat "$data/scores.txt")"
second=$(grep -vxF "$first" "$data/scores.txt" | sed -n '4p')
read -r frags ticks _ _ end run _ <<<"$second"
[ "$frags" = 0 ] && [ "$run" = "$(echo "$first" | cut -d' ' -f6)" ] && [ "$end" -gt 2885 ] && [ "$ticks" -le $((end - 2885)) ] ||
  fail "the second entry is not the second game of the same run: $second"
quit
echo "ok: Enter started a second game, which entered the table when its ship was gone ($ticks ticks)"

"$GAME" --no-save >"$WORK/game.out" 2>"$WORK/game.err" &
GAME_PID=$!
wait_geometry 800x600
sleep 1
quit
grep -v ALSA "$WORK/game.err" | grep -q . && fail "the second start complained: $(cat "$WORK/game.err")"
"$GAME" --scores >"$WORK/scores.out" 2>&1 || fail "--scores failed"
cat "$WORK/scores.out"
[ "$(grep -c ' verified$' "$WORK/scores.out")" -eq 4 ] || fail "not four verified entries after a restart"
# best first: more frags, then more ticks; the two games of no frag by their ticks
order=$(sed -n 's/^ *\([0-9]*\)\. \(.*\) \+\([0-9]*\) frags .*/\3/p' "$WORK/scores.out" | tr '\n' ' ')
[ "$order" = "8 1 0 0 " ] || fail "the frags are not in order: $order"
expected=$(printf '%s\n' "$first" "$second" | sort -k2,2nr | cut -d' ' -f2 | tr '\n' ' ')
[ "$(sed -n '4,5p' "$data/scores.txt" | cut -d' ' -f2 | tr '\n' ' ')" = "$expected" ] ||
  fail "the two games are not ranked by their ticks: $(cat "$data/scores.txt")"
sed -n '4,5p' "$WORK/scores.out" | grep -c '  verified$' | grep -qx 2 || fail "the two games are not verified"
run=$(sed -n 4p "$data/scores.txt" | cut -d' ' -f6)
# the first digest's last hex digit changed: a tick both games played, whatever the digests came out as
cp "$data/runs/$run" "$WORK/run-as-kept.rec"
awk '!done && /^digest / { last = substr($0, length($0)); $0 = substr($0, 1, length($0) - 1) (last == "0" ? "1" : "0"); done = 1 } { print }' \
  "$WORK/run-as-kept.rec" >"$data/runs/$run"
[ "$(cmp -l "$WORK/run-as-kept.rec" "$data/runs/$run" | wc -l)" -eq 1 ] || fail "not one byte was changed"
"$GAME" --scores >"$WORK/scores.out" 2>&1 || fail "--scores failed"
grep -q '^ 3\. .*NOT VERIFIED' "$WORK/scores.out" && grep -q '^ 4\. .*NOT VERIFIED' "$WORK/scores.out" ||
  fail "a run changed by one byte still verifies: $(cat "$WORK/scores.out")"
[ "$(grep -c ' verified$' "$WORK/scores.out")" -eq 2 ] || fail "the corpus entries no longer verify: $(cat "$WORK/scores.out")"
echo "ok: after a restart the four entries in their order, verified; a run changed by one byte is refused"
