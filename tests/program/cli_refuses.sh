#!/bin/sh
# cli_refuses.sh PROGRAM MESSAGE [ARG...]: the program, given ARGs with no display at all, must
# exit with 2, print nothing on standard output, and on standard error at most two lines: the
# first "talverines: ..." containing MESSAGE. Reaching SDL would end with 1 instead.
#
# The ARGs are run in a fresh folder holding an earlier recording (old.rec) and a FIFO with no
# reader (fifo.rec): after a refusal both are as they were and nothing else is there. In ARGs,
# @DIR@ is that folder, @ESC@ a terminal's escape byte, @CSI@ U+009B (a terminal's CSI in UTF-8),
# @LONG@ 100000 letters; standard error must show them escaped and cut. In MESSAGE, @BS@ is a
# backslash.
program=$1 message=$(printf '%s\n' "$2" | sed 's|@BS@|\\|g')
shift 2
dir=$(mktemp -d) out=$(mktemp) err=$(mktemp)
trap 'rm -rf "$dir" "$out" "$err"' EXIT
printf 'an earlier recording\n' >"$dir/old.rec"
mkfifo "$dir/fifo.rec"
esc=$(printf '\033') csi=$(printf '\302\233') long=$(head -c 100000 /dev/zero | tr '\0' a)
for arg; do
    shift
    arg=$(printf '%s\n' "$arg" | sed "s|@DIR@|$dir|g; s|@ESC@|$esc|g; s|@CSI@|$csi|g")
    case $arg in *@LONG@*) arg=$(printf '%s' "$arg" | sed "s|@LONG@|$long|") ;; esac
    set -- "$@" "$arg"
done
# a FIFO opened for writing would wait for a reader: the timeout ends such a hang
env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER timeout 60 "$program" "$@" >"$out" 2>"$err"
code=$?
LC_ALL=C tr -c '\n -~' '?' <"$err" | cut -c1-300
fail() { echo "FAIL: $*"; exit 1; }
[ "$code" -eq 2 ] || fail "exit code $code, not 2"
[ ! -s "$out" ] || fail "something on standard output"
[ "$(wc -l <"$err")" -le 2 ] || fail "more than two lines on standard error"
head -n 1 "$err" | grep -q "^talverines: " || fail "the message does not begin with the program's name"
head -n 1 "$err" | grep -qF -- "$message" || fail "the message does not say: $message"
[ "$(cat "$dir/old.rec")" = "an earlier recording" ] || fail "the earlier recording was changed"
[ -p "$dir/fifo.rec" ] || fail "the FIFO was replaced"
[ "$(ls -A "$dir" | wc -l)" -eq 2 ] || fail "files were left in the folder: $(ls -A "$dir")"
LC_ALL=C grep -q "$(printf '[\001-\011\013-\037\177]')" "$err" && fail "control bytes on standard error"
LC_ALL=C grep -q "$(printf '\302[\200-\237]')" "$err" && fail "a C1 control on standard error"
[ "$(LC_ALL=C awk '{ if (length($0) > m) m = length($0) } END { print m + 0 }' "$err")" -le 400 ] ||
    fail "a line longer than 400 bytes on standard error"
echo "refused as it should be"
