#!/usr/bin/env bash
# Walk throughput: a plain-style job of N records that are all skipped by mode
# (update-only lines in the default force mode), for N = 100,000 and 1,000,000.
# Prints records per second for each and the ratio of the two run times; the
# walk is linear when 1,000,000 records take at most about 10 times as long.
set -euo pipefail
build=${1:-build/host}
program="$(cd "$build" && pwd)/ostmerrow"
work=$(mktemp -d "${TMPDIR:-/tmp}/ostmerrow-walk.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/fw"

make_job() {
  local count=$1
  {
    printf '[Runtime]\r\nFWPATH=%s\r\n[Commands]\r\n' "$work/fw"
    yes $'0 000 update echo never runs in force mode\r' | head -n "$count"
    printf '[Manager]\r\n'
  } >"$work/gf.arg"
  rm -f "$work/Ostmerrow.log"
}

seconds_for() {
  local count=$1 best=""
  for _ in 1 2 3; do
    make_job "$count"
    local start end
    start=$(date +%s.%N)
    "$program" "$work" "$work/gf.arg" >/dev/null
    end=$(date +%s.%N)
    local took
    took=$(echo "$end - $start" | bc -l)
    if [ -z "$best" ] || [ "$(echo "$took < $best" | bc -l)" = 1 ]; then best=$took; fi
  done
  echo "$best"
}

small=$(seconds_for 100000)
large=$(seconds_for 1000000)
printf 'walk 100000 records: %.3f s, %.0f records/s\n' "$small" "$(echo "100000 / $small" | bc -l)"
printf 'walk 1000000 records: %.3f s, %.0f records/s\n' "$large" "$(echo "1000000 / $large" | bc -l)"
printf 'time ratio 1000000/100000: %.2f (linear: at most 11)\n' "$(echo "$large / $small" | bc -l)"
