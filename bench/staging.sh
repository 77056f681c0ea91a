#!/usr/bin/env bash
# Staging benchmark of the host program, plain style.
#
# Speed: a 1 GiB unmarked file and a 1 GiB marked file, each staged by a run
# of the program (copied into the execution directory, and deleted again at
# the end of the successful run) and, in the same round, copied with cp and
# deleted with rm. Each round times both, in alternating order; the figure is
# the median of the rounds' ratios. Targets: unmarked <= 1.25, marked <= 1.5.
#
# Memory: the peak resident size of a run staging a 16 MiB and a 1 GiB file,
# for either kind. Target: the two sizes within 1 MiB of each other.
#
#   bash bench/staging.sh BUILD_DIR        (scripts/bench.sh passes build/host)
#   STAGING_BENCH_ROUNDS=N                 rounds per file (default 7)
set -euo pipefail

build=$(cd "${1:?usage: staging.sh BUILD_DIR}" && pwd)
program=$build/ostmerrow
rounds=${STAGING_BENCH_ROUNDS:-7}
[ -x "$program" ] || { echo "no program at $program" >&2; exit 1; }
if [ ! -x /usr/bin/time ]; then
  apt-get install -y -qq time >/dev/null || { echo "GNU time is needed (package time)" >&2; exit 1; }
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/ostmerrow-bench-staging.XXXXXX")
trap 'rm -rf "$work"' EXIT

# make_update NAME SIZE_MIB MARKED: a directory $work/NAME holding update.bin.
make_update() {
  mkdir -p "$work/$1"
  head -c "$(($2 * 1024 * 1024))" /dev/urandom >"$work/$1/update.bin"
  if [ "$3" = marked ]; then printf '#VRIM_LIC#' >>"$work/$1/update.bin"; fi
}

# make_job NAME FWDIR: a job directory whose argument file stages FWDIR and has
# no commands.
make_job() {
  mkdir -p "$work/$1"
  printf '[Runtime]\r\nFWPATH=%s\r\n[Commands]\r\n[Manager]\r\n' "$2" >"$work/$1/gf.arg"
}

# stage JOB: one run of the program; it must end with 0 and leave no copy.
stage() {
  "$program" "$work/$1" "$work/$1/gf.arg" >/dev/null
  [ ! -e "$work/$1/update.bin" ] || { echo "the run left its staged copy behind" >&2; exit 1; }
}

copy_and_remove() {
  cp "$1" "$2"
  rm "$2"
}

# milliseconds COMMAND...: wall time of the command after the page cache's
# dirty pages have gone to disk, so that no round pays for the previous one.
milliseconds() {
  sync
  local start end
  start=$(date +%s%N)
  "$@"
  end=$(date +%s%N)
  echo $(((end - start) / 1000000))
}

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# compare LABEL FWDIR JOB TARGET
compare() {
  local ours cp ratios="" ourTimes="" cpTimes=""
  stage "$3"  # warm the page cache with the source
  for ((round = 0; round < rounds; round++)); do
    if ((round % 2 == 0)); then
      ours=$(milliseconds stage "$3")
      cp=$(milliseconds copy_and_remove "$work/$2/update.bin" "$work/$3/cp.bin")
    else
      cp=$(milliseconds copy_and_remove "$work/$2/update.bin" "$work/$3/cp.bin")
      ours=$(milliseconds stage "$3")
    fi
    ourTimes+="$ours"$'\n'
    cpTimes+="$cp"$'\n'
    ratios+=$(awk -v a="$ours" -v b="$cp" 'BEGIN { printf "%.3f", a / (b > 0 ? b : 1) }')$'\n'
  done
  printf '%-22s ostmerrow %5s ms, cp %5s ms (medians of %d rounds), ratio %s (target <= %s)\n' \
    "$1" "$(printf '%s' "$ourTimes" | median)" "$(printf '%s' "$cpTimes" | median)" "$rounds" \
    "$(printf '%s' "$ratios" | median)" "$4"
}

peak_kib() { /usr/bin/time -f %M "$program" "$work/$1" "$work/$1/gf.arg" 2>&1 >/dev/null | tail -n 1; }

# memory LABEL SMALL_JOB LARGE_JOB
memory() {
  local small large
  small=$(peak_kib "$2")
  large=$(peak_kib "$3")
  printf '%-22s peak resident 16 MiB file %s KiB, 1 GiB file %s KiB, difference %s KiB (target <= 1024)\n' \
    "$1" "$small" "$large" "$((large > small ? large - small : small - large))"
}

make_update fw-large 1024 plain
make_update fw-large-marked 0 plain
cp "$work/fw-large/update.bin" "$work/fw-large-marked/update.bin"
printf '#VRIM_LIC#' >>"$work/fw-large-marked/update.bin"
make_update fw-small 16 plain
make_update fw-small-marked 16 marked
for kind in large large-marked small small-marked; do make_job "job-$kind" "$work/fw-$kind"; done

compare "1 GiB unmarked:" fw-large job-large 1.25
compare "1 GiB marked:" fw-large-marked job-large-marked 1.5
memory "unmarked:" job-small job-large
memory "marked:" job-small-marked job-large-marked
