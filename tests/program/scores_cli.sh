#!/bin/sh
# talverines --scores on a table whose runs come from the corpus, each entry admitted by the game's
# own check: a run as recorded verifies; the same run changed by one byte, a missing run, frags
# edited in the table, a copied line and a renamed one are each marked as not verified, and a
# control byte in a name is shown escaped; a check still running is mentioned; a table that is not
# one is moved aside. Exit 0 every time.
# Each entry is a game of its own (a copy of one run would be one game, admitted once): the last
# game of each of four corpus runs.
# usage: scores_cli.sh GAME CORPUS-FOLDER WORKDIR
GAME=$1 CORPUS=$2 WORK=$3
fail() { echo "FAIL: $*"; exit 1; }
rm -rf "$WORK"; mkdir -p "$WORK/data/talverines/runs"
export XDG_DATA_HOME="$WORK/data" XDG_CONFIG_HOME="$WORK/config"
data="$WORK/data/talverines"
second=0
for n in Good:good:switches Changed:bytechanged:elsewhere Edited:edited:marathon Missing:missing:focus; do
  name=${n%%:*} rest=${n#*:}; file=${rest%%:*} run="$CORPUS/${rest#*:}.rec"
  ticks=$(awk '$1 == "end" {print $2}' "$run")
  # the game's own figures, as the verifier finds them when told wrong ones
  "$GAME" --verify-run "$run" 0 "$ticks" 0 0 >/dev/null 2>"$WORK/figures"
  set -- $(sed -n 's/.*the game ends with \([0-9]*\) frags after \([0-9]*\) ticks.*/\1 \2/p' "$WORK/figures")
  [ -n "$1" ] || fail "no figures from --verify-run: $(cat "$WORK/figures")"
  [ "$name" = Good ] && [ "$1" -le 0 ] && fail "the game ends with frags, the verifier says $1"
  cp "$run" "$data/runs/$file.rec"
  "$GAME" --verify-run "$data/runs/$file.rec" 0 "$ticks" "$1" "$2" "2026-12-17T10:00:0${second}Z" "$name" \
    >/dev/null 2>"$WORK/admit" || fail "$name was not admitted: $(cat "$WORK/admit")"
  second=$((second + 1))
done
edited=$(grep ' Edited$' "$data/scores.txt" | cut -d' ' -f1)
rm "$data/runs/missing.rec"
# one byte of an input line changed: a key held one tick longer or shorter, or the line unreadable
line=$(grep -n '^[0-9]' "$data/runs/bytechanged.rec" | sed -n 5p | cut -d: -f1)
sed -i "${line}s/^\([0-9]*\) \([0-9]*\)1 /\1 \20 /; ${line}s/^\([0-9]*\) \([0-9]*\)\([02-9]\) /\1 \21 /" "$data/runs/bytechanged.rec"
cmp -s "$CORPUS/elsewhere.rec" "$data/runs/bytechanged.rec" && fail "the byte was not changed"
sed -i "s/^$edited \(.* Edited\)\$/$((edited + 50)) \1/" "$data/scores.txt"
grep -q "^$((edited + 50)) .* Edited\$" "$data/scores.txt" || fail "the frags were not edited: $(cat "$data/scores.txt")"
grep ' Good$' "$data/scores.txt" >"$WORK/good"
cat "$WORK/good" >>"$data/scores.txt"
sed "s/ Good\$/ Mallory$(printf '\033')]0;owned$(printf '\007')/" "$WORK/good" >>"$data/scores.txt"
"$GAME" --scores >"$WORK/out" 2>"$WORK/err"; rc=$?
cat "$WORK/out"
[ $rc -eq 0 ] || fail "--scores exit code $rc"
grep -q ' Good .* verified$' "$WORK/out" || fail "the run as recorded does not verify"
grep -q ' Changed .* NOT VERIFIED' "$WORK/out" || fail "a run changed by one byte is not refused"
grep -q ' Edited .* NOT VERIFIED' "$WORK/out" || fail "frags edited in the table are not refused"
[ "$(grep -c ' Good .* verified$' "$WORK/out")" -eq 1 ] || fail "a copied line verifies too"
grep -q ' Good .* NOT VERIFIED: a copy of a game above$' "$WORK/out" || fail "a copied line is not named as such"
grep -q ' Mallory\\x1b\]0;owned\\x07 .* NOT VERIFIED: the entry is not sealed to its run' "$WORK/out" ||
  fail "a renamed line is not refused, or its name not escaped"
grep -q "$(printf '\033')" "$WORK/out" && fail "a control byte from the table reached the terminal"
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
