#!/bin/bash
# A full disk never stops play, in the real program: with the data folder on a tmpfs filled to its
# last byte, a game is played (fire held, then left to the enemies) while its run cannot be kept.
# No error box comes up (the game's window stays the only one of its name), the game goes on, Escape
# ends it with exit 0, and standard error holds exactly one line, naming the run that was not kept
# and saying that nothing of it was, with no empty run file left behind.
# Mounting needs root: skipped (77) without it.
# usage: run_full_disk.sh GAME WORKDIR
set -u
GAME=$1
WORK=$2
mkdir -p "$WORK"
umount "$WORK/data" 2>/dev/null  # left mounted by a run that was killed
source "$(dirname "$0")/xvfb_session.sh"
[ "$(id -u)" -eq 0 ] || { echo "not root: no file system can be mounted to fill; skipped"; exit 77; }
mkdir -p "$XDG_DATA_HOME"
mount -t tmpfs -o size=256k tmpfs "$XDG_DATA_HOME" || { echo "tmpfs cannot be mounted here; skipped"; exit 77; }
trap 'cleanup; umount "$XDG_DATA_HOME" 2>/dev/null' EXIT
mkdir -p "$XDG_DATA_HOME/talverines/runs"
dd if=/dev/zero of="$XDG_DATA_HOME/filler" bs=4k 2>/dev/null
[ "$(df --output=avail -k "$XDG_DATA_HOME" | tail -1 | tr -d ' ')" -eq 0 ] || fail "the file system is not full"

start_xvfb 800x600x24
SDL_AUDIODRIVER=dummy "$GAME" --window --seed 7 >"$WORK/game.out" 2>"$WORK/game.err" &
GAME_PID=$!
find_window
one_window() {
  alive
  windows=$(xdotool search --name '^TALVERINES DM$' 2>/dev/null | wc -l)
  [ "$windows" -eq 1 ] || fail "$windows windows named TALVERINES DM: an error box came up"
}
said() { grep -v '^ALSA' "$WORK/game.err"; }
# the run's first write (its first half second of ticks) meets the full disk: said once, then play
# goes on for a while with no box
xdotool keydown space
for _ in $(seq 1200); do one_window; [ -n "$(said)" ] && break; sleep 0.25; done  # 5 minutes
xdotool keyup space
[ -n "$(said)" ] || fail "nothing said on standard error: the full disk went unnoticed"
for _ in $(seq 8); do sleep 1; one_window; done
said=$(said)
echo "ok: the game plays on with its run not kept, no box; it said: $said"
xdotool key Escape
for _ in $(seq 1200); do kill -0 "$GAME_PID" 2>/dev/null || break; sleep 0.05; done
kill -0 "$GAME_PID" 2>/dev/null && fail "still running a minute after Escape"
wait "$GAME_PID"; rc=$?
GAME_PID=
[ "$rc" -eq 0 ] || fail "exit code $rc after Escape, not 0"
lines=$(grep -v '^ALSA' "$WORK/game.err" | grep -c .)
[ "$lines" -eq 1 ] || fail "$lines lines on standard error, not one: $(cat "$WORK/game.err")"
grep -q 'runs/.*No space left on device' "$WORK/game.err" || fail "the line does not name the run and the full disk: $(cat "$WORK/game.err")"
# nothing reached the disk: no empty run file is left, and the line says so
grep -q 'nothing of the recording could be kept, and no file is left' "$WORK/game.err" ||
  fail "the line does not say what was kept: $(cat "$WORK/game.err")"
left=$(find "$XDG_DATA_HOME/talverines/runs" -name '*.rec' -size 0 | wc -l)
[ "$left" -eq 0 ] || fail "$left empty run files left in the full data folder"
echo "ok: Escape ended the game with exit 0 and one line on standard error"
