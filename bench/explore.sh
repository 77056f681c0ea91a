#!/usr/bin/env bash
# The explorer (ostmerrow-simulate --explore, text report to /dev/null) on
# each job of examples/installers/ and on generated jobs of 1,000 and 2,000
# records with a flag line every ten records (restart later on 3010, now on
# 1641, abort otherwise). Prints the distinct states, the paths, the time and
# the peak memory of each. Goals: the cost grows with the states, not the
# paths (2,000 records cost at most 2.2 times 1,000), and the 1,000-record job
# takes at most 10 s and 256 MiB. Times are the median of three rounds; the
# ratio is taken of the processor time (user and system), which a machine
# shared with other work disturbs less than the wall time.
set -euo pipefail
build=${1:-build/host}
simulator="$(cd "$build" && pwd)/ostmerrow-simulate"
examples="$(cd "$(dirname "$0")/../examples/installers" && pwd)"
source "$(dirname "$0")/timing.inc"
work=$(mktemp -d "${TMPDIR:-/tmp}/ostmerrow-explore.XXXXXX")
trap 'rm -rf "$work"' EXIT
gnu_time=/usr/bin/time
[ -x "$gnu_time" ] || gnu_time=""

# explore DIR: one round on the job in DIR; prints "STATES PATHS WALL_S CPU_S PEAK_KB".
explore() {
  local dir=$1 summary figures
  if [ -n "$gnu_time" ]; then
    figures=$("$gnu_time" -f '%e %U %S %M' "$simulator" --explore --program "$dir/Ostmerrow.exe" -- "$dir" \
      "$dir/gf.arg" 2>&1 >"$work/report.txt")
  else
    local ms
    ms=$(milliseconds "$simulator" --explore --program "$dir/Ostmerrow.exe" -- "$dir" "$dir/gf.arg" >"$work/report.txt")
    figures="$(echo "$ms / 1000" | bc -l) 0 0 0"
  fi
  # "== 17178 states, 19479 ends, 3207367207428981129984 paths"
  summary=$(tail -n 1 "$work/report.txt")
  read -r wall user system peak <<<"$figures"
  printf '%s %s %s %s %s\n' "$(awk '{print $2}' <<<"$summary")" "$(awk '{print $6}' <<<"$summary")" "$wall" \
    "$(echo "$user + $system" | bc -l)" "$peak"
}

# measure NAME DIR ROUNDS: prints the medians of the rounds; sets $cpu.
measure() {
  local name=$1 dir=$2 rounds=$3 states paths peak walls=() cpus=()
  for ((i = 0; i < rounds; i++)); do
    read -r states paths wall round_cpu peak <<<"$(explore "$dir")"
    walls+=("$wall")
    cpus+=("$round_cpu")
  done
  cpu=$(printf '%s\n' "${cpus[@]}" | median)
  printf '%-28s %8s states %28s paths %7.2f s (processor %6.2f s) peak %6d KiB\n' "$name" "$states" "$paths" \
    "$(printf '%s\n' "${walls[@]}" | median)" "$cpu" "$peak"
}

for job in "$examples"/*/; do
  name=$(basename "$job")
  mkdir -p "$work/$name/update"
  cp "$job/gf.arg" "$work/$name/"
  for installer in payload.msi needs-restart.msi fails.msi "Setup Tool 1.0.exe"; do
    : >"$work/$name/update/$installer"
  done
  measure "$name" "$work/$name" 1
done

generate() {
  local records=$1 dir="$work/generated-$1"
  mkdir -p "$dir/fw"
  : >"$dir/fw/update.txt"
  {
    printf '[Runtime]\r\nFWPATH=fw\r\n[Commands]\r\n'
    for ((i = 0; i < records; i++)); do
      if ((i % 10 == 0)); then
        printf '0 000 flag delayed_eq 3010 reboot_eq 1641 abort_ne 0 omit_ret_codes 3010,1641\r\n'
      else
        printf '0 000 setup%d.exe /S\r\n' "$i"
      fi
    done
    printf '[Manager]\r\n'
  } >"$dir/gf.arg"
}

generate 1000
generate 2000
measure "1,000 records" "$work/generated-1000" 3
thousand=$cpu
measure "2,000 records" "$work/generated-2000" 3
printf '2,000/1,000 records: %.2f (goal: at most 2.2); 1,000 records: goal at most 10 s and 256 MiB\n' \
  "$(echo "$cpu / $thousand" | bc -l)"
