#!/usr/bin/env bash
# Simulation against the run it stands for: a plain-style job of 100,000
# records that are all skipped by mode (update-only lines in the default force
# mode), walked by the host runner and simulated by ostmerrow-simulate (text
# report to /dev/null). Prints the median of five rounds of each and their
# ratio; the simulation should cost at most what the runner's walk costs.
set -euo pipefail
build=${1:-build/host}
runner="$(cd "$build" && pwd)/ostmerrow"
simulator="$(cd "$build" && pwd)/ostmerrow-simulate"
source "$(dirname "$0")/timing.inc"
work=$(mktemp -d "${TMPDIR:-/tmp}/ostmerrow-simulate.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/fw"
records=100000

make_job() {
  {
    printf '[Runtime]\r\nFWPATH=%s\r\n[Commands]\r\n' "$work/fw"
    # yes ends on SIGPIPE once head has its lines.
    yes $'0 000 update echo never runs in force mode\r' | head -n "$records" || true
    printf '[Manager]\r\n'
  } >"$work/gf.arg"
  rm -f "$work/Ostmerrow.log"
}

run_runner() { "$runner" "$work" "$work/gf.arg" >/dev/null; }
run_simulator() { "$simulator" -- "$work" "$work/gf.arg" >/dev/null; }

runner_times=()
simulator_times=()
for _ in 1 2 3 4 5; do
  make_job
  runner_times+=("$(milliseconds run_runner)")
  make_job
  simulator_times+=("$(milliseconds run_simulator)")
done
runner_ms=$(printf '%s\n' "${runner_times[@]}" | median)
simulator_ms=$(printf '%s\n' "${simulator_times[@]}" | median)
printf 'runner walk, %d records skipped by mode: %s ms (median of 5)\n' "$records" "$runner_ms"
printf 'simulation of the same job: %s ms (median of 5)\n' "$simulator_ms"
printf 'simulation/walk: %.2f (goal: at most 1)\n' "$(echo "$simulator_ms / $runner_ms" | bc -l)"
