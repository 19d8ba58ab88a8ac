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
pidfile="$work/soak-pid-$tag.txt"
peakfile="$work/soak-peak-$tag.txt"
summary="$work/soak-summary-$tag.txt"
"$gen" "$seed" "$ticks" "$script"
rm -f "$pidfile" "$summary" "$peakfile"

set +e
# the simulator writes its process id first, so that awk can read its memory from /proc; GNU time
# (where installed) gives the peak of the whole run
timer=()
[ -x /usr/bin/time ] && timer=(/usr/bin/time -f "%M" -o "$peakfile")
"${timer[@]}" sh -c 'echo $$ >"$0" && exec "$@"' "$pidfile" \
  "$sim" --seed "$seed" --ticks "$ticks" --input "$script" --trace - 2>"$errors" |
awk -v ticks="$ticks" -v pidfile="$pidfile" -v summary="$summary" '
  # the trace runs ahead of awk by the pipe buffer: near the end the simulator may be gone
  function memory(   line, cmd, rss, hwm) {
    if (!pid) { getline pid < pidfile; close(pidfile) }
    cmd = "cat /proc/" pid "/status 2>/dev/null"
    while ((cmd | getline line) > 0) {
      if (line ~ /^VmRSS:/) { split(line, a); rss = a[2] }
      if (line ~ /^VmHWM:/) { split(line, a); hwm = a[2] }
    }
    close(cmd)
    return rss ? sprintf("VmRSS %d kB, VmHWM %d kB", rss, hwm) : "(the simulator has ended)"
  }
  BEGIN { every = int(ticks / 10); if (every < 1) every = 1 }
  $1 == "T" {
    n++; c = $NF + 0; sum += c
    if (c > max) { max = c; at = $2 }
    if ($2 % every == 0) { printf "tick %d: %s, sprites %d\n", $2, memory(), c; fflush() }
  }
  END {
    printf "ticks traced %d of %d; SpriteCount max %d (tick %d), mean %.1f\n", n, ticks, max, at, n ? sum / n : 0
    print max > summary
    exit (n != ticks)
  }'
status=("${PIPESTATUS[@]}")
simStatus=${status[0]} awkStatus=${status[1]}
set -e

fail=0
if [ "$simStatus" -ne 0 ]; then echo "simulator exit code $simStatus"; fail=1; fi
if [ "$awkStatus" -ne 0 ]; then echo "the trace does not hold one T line per tick"; fail=1; fi
if grep -Eq 'ERROR: (Address|Leak)Sanitizer|runtime error:|SUMMARY: .*Sanitizer' "$errors"; then
  echo "sanitizer report:"; head -40 "$errors"; fail=1
elif [ -s "$errors" ]; then
  echo "simulator stderr:"; head -20 "$errors"
fi
max=$(cat "$summary" 2>/dev/null || true)
if [ -z "$max" ]; then echo "no sprite count read"; max=0; fail=1; fi
[ -s "$peakfile" ] && echo "peak RSS of the whole run: $(tail -1 "$peakfile") kB"
if [ "$max" -gt "$bound" ]; then echo "SpriteCount $max is above the bound $bound"; fail=1; fi
[ "$fail" -eq 0 ] && echo "soak passed: $ticks ticks, seed $seed"
exit $fail
