#!/bin/sh
# talverines --scores on a table whose runs come from the corpus: a run as recorded verifies; the
# same run changed by one byte, a missing run and frags edited in the table are each marked as not
# verified; a check still running is mentioned; a table that is not one is moved aside. Exit 0
# every time.
# usage: scores_cli.sh GAME RUN.rec WORKDIR
GAME=$1 RUN=$2 WORK=$3
fail() { echo "FAIL: $*"; exit 1; }
rm -rf "$WORK"; mkdir -p "$WORK/data/talverines/runs"
export XDG_DATA_HOME="$WORK/data" XDG_CONFIG_HOME="$WORK/config"
data="$WORK/data/talverines"
ticks=$(awk '$1 == "end" {print $2}' "$RUN")
# the run's own figures, as the verifier finds them when told wrong ones
"$GAME" --verify-run "$RUN" 0 "$ticks" 0 0 2>"$WORK/figures"
set -- $(sed -n 's/.*the game ends with \([0-9]*\) frags after \([0-9]*\) ticks.*/\1 \2/p' "$WORK/figures")
frags=$1 played=$2
[ -n "$frags" ] || fail "no figures from --verify-run: $(cat "$WORK/figures")"
[ "$frags" -gt 0 ] || fail "the corpus game ends with frags, the verifier says $frags"
for n in good bytechanged edited missing; do cp "$RUN" "$data/runs/$n.rec"; done
rm "$data/runs/missing.rec"
# one byte of an input line changed: a key held one tick longer or shorter, or the line unreadable
line=$(grep -n '^[0-9]' "$data/runs/bytechanged.rec" | sed -n 5p | cut -d: -f1)
sed -i "${line}s/^\([0-9]*\) \([0-9]*\)1 /\1 \20 /; ${line}s/^\([0-9]*\) \([0-9]*\)\([02-9]\) /\1 \21 /" "$data/runs/bytechanged.rec"
cmp -s "$RUN" "$data/runs/bytechanged.rec" && fail "the byte was not changed"
{
  echo "talverines-scores 1"
  echo "$frags $played 2026-12-17T10:00:00 1.0.0 $ticks good.rec Good"
  echo "$frags $played 2026-12-17T10:00:01 1.0.0 $ticks bytechanged.rec Changed"
  echo "$((frags + 50)) $played 2026-12-17T10:00:02 1.0.0 $ticks edited.rec Edited"
  echo "$frags $played 2026-12-17T10:00:03 1.0.0 $ticks missing.rec Missing"
} >"$data/scores.txt"
"$GAME" --scores >"$WORK/out" 2>"$WORK/err"; rc=$?
cat "$WORK/out"
[ $rc -eq 0 ] || fail "--scores exit code $rc"
grep -q ' Good .* verified$' "$WORK/out" || fail "the run as recorded does not verify"
grep -q ' Changed .* NOT VERIFIED' "$WORK/out" || fail "a run changed by one byte is not refused"
grep -q ' Edited .* NOT VERIFIED' "$WORK/out" || fail "frags edited in the table are not refused"
grep -q ' Missing .* NOT VERIFIED: its run file is missing$' "$WORK/out" || fail "a missing run is not named"
# a game just played still being checked (its check holds checks.lock shared) is said to be coming
exec 9>"$data/checks.lock"
flock -s 9
"$GAME" --scores >"$WORK/out" 2>"$WORK/err" || fail "--scores failed while a check runs"
exec 9>&-
grep -q '^A game just played is still being checked' "$WORK/out" || fail "a running check is not mentioned: $(cat "$WORK/out")"
"$GAME" --scores >"$WORK/out" 2>"$WORK/err"
grep -q 'still being checked' "$WORK/out" && fail "a check is said to run when none does"
echo "not a table" >"$data/scores.txt"
"$GAME" --scores >"$WORK/out" 2>"$WORK/err"; rc=$?
[ $rc -eq 0 ] || fail "--scores exit code $rc on a bad table"
grep -q "scores.txt:1: not a hall of fame.*moved aside to .*scores.txt.bad" "$WORK/err" || fail "bad table: $(cat "$WORK/err")"
[ -f "$data/scores.txt.bad" ] || fail "the bad table was not moved aside"
echo "scores: verified, refused and moved aside as they should be"
