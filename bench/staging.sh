#!/usr/bin/env bash
# Staging benchmark of the host program, plain style, and of the scrambler
# that prepares the marked files staging reads.
#
# Speed: a 1 GiB unmarked file and a 1 GiB marked file, each staged by a run
# of the program (copied into the execution directory, and deleted again at
# the end of the successful run) and, in the same round, copied with cp and
# deleted with rm. Each round times both, in alternating order; the figure is
# the median of the rounds' ratios. Targets: unmarked <= 1.25, marked <= 1.5.
# The scrambler scrambling the 1 GiB file (type 1 and 2) and unscrambling the
# marked one, its output deleted again, is timed the same way against staging
# the marked file. Target: <= 1.25, the speed of staging.
#
# Memory: the peak resident size of a run staging a 16 MiB and a 1 GiB file,
# for either kind, and of the scrambler scrambling either. Target: the two
# sizes within 1 MiB of each other.
#
#   bash bench/staging.sh BUILD_DIR        (scripts/bench.sh passes build/host)
#   STAGING_BENCH_ROUNDS=N                 rounds per file (default 7)
set -euo pipefail

build=$(cd "${1:?usage: staging.sh BUILD_DIR}" && pwd)
program=$build/ostmerrow
scrambler=$build/ostmerrow-scramble
rounds=${STAGING_BENCH_ROUNDS:-7}
for built in "$program" "$scrambler"; do
  [ -x "$built" ] || { echo "no program at $built" >&2; exit 1; }
done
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

# scramble_and_remove OPTION... IN OUT: one run of the scrambler, which must
# succeed; its output is deleted again, as staging deletes its copy.
scramble_and_remove() {
  "$scrambler" "$@"
  rm "${@: -1}"
}

source "$(dirname "$0")/timing.inc"

# compare LABEL TARGET OURS THEIRS: OURS and THEIRS are "NAME COMMAND ARGS..."
# (split at blanks); the first run of OURS warms the page cache with the source.
compare() {
  local -a ours=($3) theirs=($4)
  local a b ratios="" aTimes="" bTimes=""
  "${ours[@]:1}" >/dev/null
  for ((round = 0; round < rounds; round++)); do
    if ((round % 2 == 0)); then
      a=$(milliseconds "${ours[@]:1}")
      b=$(milliseconds "${theirs[@]:1}")
    else
      b=$(milliseconds "${theirs[@]:1}")
      a=$(milliseconds "${ours[@]:1}")
    fi
    aTimes+="$a"$'\n'
    bTimes+="$b"$'\n'
    ratios+=$(awk -v a="$a" -v b="$b" 'BEGIN { printf "%.3f", a / (b > 0 ? b : 1) }')$'\n'
  done
  printf '%-22s %s %5s ms, %s %5s ms (medians of %d rounds), ratio %s (target <= %s)\n' \
    "$1" "${ours[0]}" "$(printf '%s' "$aTimes" | median)" "${theirs[0]}" "$(printf '%s' "$bTimes" | median)" \
    "$rounds" "$(printf '%s' "$ratios" | median)" "$2"
}

peak_kib() { /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -n 1; }

# memory LABEL SMALL_COMMAND LARGE_COMMAND (each split at blanks)
memory() {
  local small large
  small=$(peak_kib $2)
  large=$(peak_kib $3)
  printf '%-22s peak resident 16 MiB file %s KiB, 1 GiB file %s KiB, difference %s KiB (target <= 1024)\n' \
    "$1" "$small" "$large" "$((large > small ? large - small : small - large))"
}

make_update fw-large 1024 plain
make_update fw-large-marked 0 plain
cp "$work/fw-large/update.bin" "$work/fw-large-marked/update.bin"
printf '#VRIM_LIC#' >>"$work/fw-large-marked/update.bin"
# The scrambler's source is made as the marked file is, by cp: how a file was
# written decides how its cached pages are laid out, and so how fast it is read.
cp "$work/fw-large/update.bin" "$work/scramble-source.bin"
make_update fw-small 16 plain
make_update fw-small-marked 16 marked
for kind in large large-marked small small-marked; do make_job "job-$kind" "$work/fw-$kind"; done

staged() { echo "$program $work/$1 $work/$1/gf.arg"; }

compare "1 GiB unmarked:" 1.25 "ostmerrow stage job-large" "cp copy_and_remove $work/fw-large/update.bin $work/job-large/cp.bin"
compare "1 GiB marked:" 1.5 "ostmerrow stage job-large-marked" \
  "cp copy_and_remove $work/fw-large-marked/update.bin $work/job-large-marked/cp.bin"
for type in 1 2; do
  compare "1 GiB scramble, type $type:" 1.25 \
    "scramble scramble_and_remove --type $type $work/scramble-source.bin $work/scrambled.bin" \
    "staging stage job-large-marked"
done
compare "1 GiB unscramble:" 1.25 \
  "unscramble scramble_and_remove --unscramble $work/fw-large-marked/update.bin $work/unscrambled.bin" \
  "staging stage job-large-marked"
memory "staging unmarked:" "$(staged job-small)" "$(staged job-large)"
memory "staging marked:" "$(staged job-small-marked)" "$(staged job-large-marked)"
memory "scramble:" "$scrambler --type 2 $work/fw-small/update.bin $work/scrambled.bin" \
  "$scrambler --type 2 $work/fw-large/update.bin $work/scrambled.bin"
