#!/bin/sh
# cli_refuses.sh PROGRAM MESSAGE [ARG...]: the program, given ARGs with no display at all, must
# exit with 2, print nothing on standard output, and on standard error at most two lines: the
# first "talverines: ..." containing MESSAGE. Reaching SDL would end with 1 instead.
program=$1 message=$2
shift 2
out=$(mktemp) err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT
env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$program" "$@" >"$out" 2>"$err"
code=$?
cat "$err"
fail() { echo "FAIL: $*"; exit 1; }
[ "$code" -eq 2 ] || fail "exit code $code, not 2"
[ ! -s "$out" ] || fail "something on standard output"
[ "$(wc -l <"$err")" -le 2 ] || fail "more than two lines on standard error"
head -n 1 "$err" | grep -q "^talverines: " || fail "the message does not begin with the program's name"
head -n 1 "$err" | grep -qF -- "$message" || fail "the message does not say: $message"
echo "refused as it should be"
