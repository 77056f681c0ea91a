#!/usr/bin/env bash
# Command start cost of the host program, plain style: a job of N commands
# (default 1000) that each do nothing ("true" through /bin/sh -c), run by the
# program, against bench/spawn_loop.cpp, which maps a copy of the same
# argument file and, N times, flushes it with msync and starts the same
# interpreter the same way (posix_spawn /bin/sh -c). Each round times both, in
# alternating order; the figures are the medians of the rounds. Target: the
# job takes at most 1.05 times as long as the loop.
#
#   bash bench/commands.sh BUILD_DIR       (scripts/bench.sh passes build/host)
#   COMMANDS_BENCH_COUNT=N                 commands per job (default 1000)
#   COMMANDS_BENCH_ROUNDS=N                rounds (default 9)
set -euo pipefail

build=$(cd "${1:?usage: commands.sh BUILD_DIR}" && pwd)
program=$build/ostmerrow
count=${COMMANDS_BENCH_COUNT:-1000}
rounds=${COMMANDS_BENCH_ROUNDS:-9}
[ -x "$program" ] || { echo "no program at $program" >&2; exit 1; }
here=$(cd "$(dirname "$0")" && pwd)

work=$(mktemp -d "${TMPDIR:-/tmp}/ostmerrow-bench-commands.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/fw"
"${CXX:-c++}" -std=c++17 -O2 -Wall -Wextra -Werror -o "$work/spawn_loop" "$here/spawn_loop.cpp"

make_job() {
  {
    printf '[Runtime]\r\nFWPATH=%s\r\n[Commands]\r\n' "$work/fw"
    for ((i = 0; i < count; i++)); do printf '0 000 true\r\n'; done
    printf '[Manager]\r\n'
  } >"$work/gf.arg"
  cp "$work/gf.arg" "$work/loop.map"
  rm -f "$work/Ostmerrow.log"
}

# The job must have run every command and succeeded.
run_job() {
  "$program" "$work" "$work/gf.arg" >/dev/null
  local ran
  ran=$(grep -c $'^1 000 true\r$' "$work/gf.arg")
  [ "$ran" -eq "$count" ] || { echo "the job ran $ran of $count commands" >&2; exit 1; }
}

run_loop() { "$work/spawn_loop" "$count" "$work/loop.map" true; }

source "$here/timing.inc"

make_job
run_job  # warm the caches
jobTimes="" loopTimes="" ratios=""
for ((round = 0; round < rounds; round++)); do
  make_job
  if ((round % 2 == 0)); then
    job=$(milliseconds run_job)
    loop=$(milliseconds run_loop)
  else
    loop=$(milliseconds run_loop)
    job=$(milliseconds run_job)
  fi
  jobTimes+="$job"$'\n'
  loopTimes+="$loop"$'\n'
  ratios+=$(awk -v a="$job" -v b="$loop" 'BEGIN { printf "%.3f", a / (b > 0 ? b : 1) }')$'\n'
done
printf '%d commands: ostmerrow job %s ms, spawn loop %s ms (medians of %d rounds), ratio %s (target <= 1.05)\n' \
  "$count" "$(printf '%s' "$jobTimes" | median)" "$(printf '%s' "$loopTimes" | median)" "$rounds" \
  "$(printf '%s' "$ratios" | median)"
