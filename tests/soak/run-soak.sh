#!/usr/bin/env bash
# One soak run: writes a seeded random input script, runs the simulator over it with the trace
# streamed through a pipe into awk (never stored), and fails on a non-zero exit, any sanitizer
# report, a tick missing from the trace, or a SpriteCount above the bound. Every tenth of the run
# it prints the simulator's resident memory (VmRSS) and its peak so far (VmHWM) from /proc.
# usage: run-soak.sh SIM SOAK_INPUT SEED TICKS MAX_SPRITES WORKDIR
set -euo pipefail
if [ $# -ne 6 ]; then echo "usage: $0 SIM SOAK_INPUT SEED TICKS MAX_SPRITES WORKDIR" >&2; exit 2; fi
sim=$1 gen=$2 seed=$3 ticks=$4 bound=$5 work=$6
mkdir -p "$work"
tag="$seed-$ticks"
script="$work/soak-input-$tag.txt"
errors="$work/soak-stderr-$tag.txt"
fifo="$work/soak-trace-$tag.fifo"
summary="$work/soak-summary-$tag.txt"
"$gen" "$seed" "$ticks" "$script"
rm -f "$fifo" && mkfifo "$fifo"
trap 'rm -f "$fifo"' EXIT

"$sim" --seed "$seed" --ticks "$ticks" --input "$script" --trace "$fifo" 2>"$errors" &
simPid=$!
set +e
awk -v ticks="$ticks" -v pid="$simPid" -v summary="$summary" '
  function memory(   line, f, rss, hwm) {
    f = "/proc/" pid "/status"
    while ((getline line < f) > 0) {
      if (line ~ /^VmRSS:/) { split(line, a); rss = a[2] }
      if (line ~ /^VmHWM:/) { split(line, a); hwm = a[2] }
    }
    close(f)
    return sprintf("VmRSS %d kB, VmHWM %d kB", rss, hwm)
  }
  BEGIN { every = int(ticks / 10); if (every < 1) every = 1 }
  $1 == "T" {
    n++; c = $NF + 0; sum += c
    if (c > max) { max = c; at = $2 }
    # the last tick is read after the simulator may have gone: sample just before it
    if ($2 % every == 0 || $2 == ticks - 1) { printf "tick %d: %s, sprites %d\n", $2, memory(), c; fflush() }
  }
  END {
    printf "ticks traced %d of %d; SpriteCount max %d (tick %d), mean %.1f\n", n, ticks, max, at, n ? sum / n : 0
    print max > summary
    exit (n != ticks)
  }' <"$fifo"
awkStatus=$?
wait "$simPid"
simStatus=$?
set -e

fail=0
if [ "$simStatus" -ne 0 ]; then echo "simulator exit code $simStatus"; fail=1; fi
if [ "$awkStatus" -ne 0 ]; then echo "the trace does not hold one T line per tick"; fail=1; fi
if grep -Eq 'ERROR: (Address|Leak)Sanitizer|runtime error:|SUMMARY: .*Sanitizer' "$errors"; then
  echo "sanitizer report:"; head -40 "$errors"; fail=1
elif [ -s "$errors" ]; then
  echo "simulator stderr:"; head -20 "$errors"
fi
max=$(cat "$summary" 2>/dev/null || echo 0)
if [ "$max" -gt "$bound" ]; then echo "SpriteCount $max is above the bound $bound"; fail=1; fi
[ "$fail" -eq 0 ] && echo "soak passed: $ticks ticks, seed $seed"
exit $fail
