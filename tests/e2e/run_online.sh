#!/bin/bash
# The shared hall of fame from the real game: with [online] server naming a talverines-server on
# loopback, a game is played in the window and closed; at the next start its row in the menu's
# hall of fame is sent with →, the server replays it and its table holds the game with the figures
# the local table has; the row then shows the server's verdict, and the player key the server gave
# the name is kept in its own file, readable by the player alone.
set -u
GAME=$1
SERVER=$2
WORK=$3
rm -rf "$WORK"; mkdir -p "$WORK"
source "$(dirname "$0")/xvfb_session.sh"
BLUE="b>0.8 && r<0.2 && g<0.2"
export SDL_AUDIODRIVER=dummy
key() { xdotool key --delay 80 "$@"; sleep 0.3; }
in_window() {
  local w h x y wx wy
  IFS='x+' read -r w h x y <<<"$2"
  read -r wx wy < <(xwininfo -id "$WID" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4} END {print x, y}')
  share "$1" "${w}x${h}+$((x + wx))+$((y + wy))" "$3"
}
wait_hud() {
  for _ in $(seq 120); do
    sleep 0.25
    alive
    shot "$1"
    above "$(in_window "$1" 800x24+0+0 "$BLUE")" 0.01 && return 0
  done
  fail "$1: the heads-up display never came (see $WORK/$1.png)"
}

"$SERVER" --data "$WORK/server" --port 0 >"$WORK/server.out" 2>&1 &
SERVER_PID=$!
trap 'kill $SERVER_PID 2>/dev/null; wait $SERVER_PID 2>/dev/null; cleanup' EXIT
for _ in $(seq 200); do grep -q 'listening on' "$WORK/server.out" && break; sleep 0.1; done
address=$(sed -n 's|.*listening on \(http://127\.0\.0\.1:[0-9]*\)/.*|\1|p' "$WORK/server.out")
[ -n "$address" ] || fail "the server did not start: $(cat "$WORK/server.out")"

start_xvfb 1024x768x24
mkdir -p "$XDG_CONFIG_HOME/talverines"
printf '[player]\nname = Игрок сети\n[online]\nserver = %s\n' "$address" >"$XDG_CONFIG_HOME/talverines/settings.ini"

# one game worth entering, closed with Escape: its run whole, admitted to the local table
"$GAME" --window --seed 4244 >"$WORK/played.out" 2>"$WORK/played.err" &
GAME_PID=$!
find_window played
wait_hud played-start
xdotool keydown space; sleep 11; xdotool keyup space
xdotool key Escape
wait "$GAME_PID"; GAME_PID=
scores="$XDG_DATA_HOME/talverines/scores.txt"
for _ in $(seq 240); do [ -f "$scores" ] && [ "$(wc -l <"$scores")" -ge 2 ] && break; sleep 0.25; done
[ -f "$scores" ] && [ "$(wc -l <"$scores")" -ge 2 ] || fail "the game played was never admitted to the hall of fame"
read -r frags ticks _ <<<"$(sed -n 2p "$scores")"
curl -s "$address/table" | grep -q '"entries":\[\]' || fail "the server holds runs nobody sent: $(curl -s "$address/table")"

"$GAME" --window --seed 4245 >"$WORK/send.out" 2>"$WORK/send.err" &
GAME_PID=$!
find_window send
wait_hud send-start
key p Down Down Down Down Down Down Return
sleep 3  # the row checked again meanwhile
shot before-send
before=$(in_window before-send 800x30+0+160 "$BLUE")
above "$before" 0.005 || fail "no row in the hall of fame (see $WORK/before-send.png)"
key Right
for _ in $(seq 600); do  # five minutes: the server replays the run in a process of its own
  alive send
  curl -s "$address/table" | grep -q '"player":"Игрок сети"' && break
  sleep 0.5
done
table=$(curl -s "$address/table")
echo "server's table: $table"
echo "$table" | grep -q "\"frags\":$frags,[^}]*\"player\":\"Игрок сети\",[^}]*\"ticks\":$ticks[,}]" ||
  fail "the server's table has not the game with $frags frags and $ticks ticks: $table"
# the row shows the verdict once the game has asked for it: "· сервер: принята, фраги F, m:ss"
# makes the line near 1.8 times as long as before (while the server checks it, near 1.5 times)
verdict=$(awk -v b="$before" 'BEGIN { print b * 1.7 }')
for _ in $(seq 120); do
  alive send
  shot after-send
  above "$(in_window after-send 800x30+0+160 "$BLUE")" "$verdict" && break
  sleep 0.25
done
above "$(in_window after-send 800x30+0+160 "$BLUE")" "$verdict" ||
  fail "the row does not show the server's verdict (see $WORK/after-send.png)"
keys="$XDG_DATA_HOME/talverines/player-keys"
[ "$(stat -c %a "$keys" 2>/dev/null)" = 600 ] || fail "the player key is not kept for the player alone: $(ls -l "$keys" 2>&1)"
grep -q "^$address	Игрок сети	[0-9a-f]\{32,\}\$" "$keys" || fail "the player key is not kept for the name"
key=$(cut -f3 "$keys")
grep -qF "$key" "$WORK"/*.out "$WORK"/*.err && fail "the player key was printed"

# "Игра дня" from the top screen: a new run, kept like any other, on the seed the server names for today
runs="$XDG_DATA_HOME/talverines/runs"
kept_before=$(ls "$runs" | wc -l)
key BackSpace Down Return  # back on "Зал славы", the day's game below it
seed=$(curl -s "$address/day" | sed -n 's/.*"seed":\([0-9]*\).*/\1/p')
[ -n "$seed" ] || fail "the server does not say the day's seed"
for _ in $(seq 120); do
  alive send
  [ "$(ls "$runs" | wc -l)" -gt "$kept_before" ] && break
  sleep 0.25
done
daily=$(ls -t "$runs" | head -1)
[ "$(ls "$runs" | wc -l)" -gt "$kept_before" ] || fail "no new run for the day's game"
grep -qx "seed $seed" "$runs/$daily" || fail "the day's game is not on the day's seed $seed: $(sed -n 3p "$runs/$daily")"
find_window send
wait_hud daily
xdotool key Escape
wait "$GAME_PID"; rc=$?; GAME_PID=
[ "$rc" -eq 0 ] || fail "exit code $rc after Escape: $(tail -3 "$WORK/send.err")"
echo "ok: Игра дня started a run of its own on the day's seed $seed"
echo "ok: a game played in the window, sent from the menu's hall of fame, is in the server's table with its $frags frags and $ticks ticks; the row shows the verdict; the key is kept 0600"
