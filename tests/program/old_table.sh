#!/bin/sh
# A table of the older format (no seals) whose runs are kept: one start seals each line whose run
# replays to its figures, says so once on standard error, and the three games count again; a line
# whose run is gone stays in the file, marked. A second start seals nothing again.
# usage: old_table.sh GAME CORPUS-FOLDER WORKDIR
GAME=$1 CORPUS=$2 WORK=$3
fail() { echo "FAIL: $*"; exit 1; }
rm -rf "$WORK"; mkdir -p "$WORK/data/talverines/runs"
export XDG_DATA_HOME="$WORK/data" XDG_CONFIG_HOME="$WORK/config"
data="$WORK/data/talverines"
cp "$CORPUS/elsewhere.rec" "$data/runs/2026-12-10_10-00-00.rec"
cp "$CORPUS/marathon.rec" "$data/runs/2026-12-11_10-00-00.rec"
cp "$CORPUS/switches.rec" "$data/runs/2026-12-12_10-00-00.rec"
# a game whose ship went (the first of elsewhere.rec), one between two others (the second of
# marathon.rec), one going on when its run was closed (the last of switches.rec); as the older
# version wrote them, in local time
cat >"$data/scores.txt" <<TABLE
talverines-scores 1
51 6937 2026-12-10T10:02:00 1.0.0 6937 2026-12-10_10-00-00.rec Ann
3 2549 2026-12-11T10:03:00 1.0.0 9304 2026-12-11_10-00-00.rec Bob
2 900 2026-12-09T10:00:00 1.0.0 900 2026-12-09_10-00-00.rec Gone
1 137 2026-12-12T10:01:00 1.0.0 2931 2026-12-12_10-00-00.rec Cid
TABLE
"$GAME" --scores >"$WORK/out" 2>"$WORK/err"; rc=$?
cat "$WORK/out" "$WORK/err"
[ $rc -eq 0 ] || fail "--scores exit code $rc"
for name in Ann Bob Cid; do
  grep -q " $name .* verified\$" "$WORK/out" || fail "$name's game does not count after the start"
done
grep -q ' Gone .* NOT VERIFIED: its run file is missing$' "$WORK/out" || fail "the line whose run is gone is not marked"
[ "$(grep -c 'written before entries were sealed' "$WORK/err")" -eq 1 ] || fail "the player is not told once"
head -1 "$data/scores.txt" | grep -qx 'talverines-scores 2' || fail "the table was not rewritten"
[ "$(grep -c ' 0000000000000000 ' "$data/scores.txt")" -eq 1 ] || fail "not three lines sealed: $(cat "$data/scores.txt")"
grep -q ' Gone$' "$data/scores.txt" || fail "the line whose run is gone left the file"
cp "$data/scores.txt" "$WORK/sealed"
"$GAME" --scores >"$WORK/out" 2>"$WORK/err"
[ "$(grep -c ' verified$' "$WORK/out")" -eq 3 ] || fail "after a second start: $(cat "$WORK/out")"
cmp -s "$data/scores.txt" "$WORK/sealed" || fail "a second start changed the table"
echo "old table: three games sealed once and counted, the missing run marked"
