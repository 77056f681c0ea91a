#!/usr/bin/env bash
# Builds the fuzz preset (clang, libFuzzer, ASan+UBSan) and runs the fuzz
# targets one after another (every target, or those named), for SECONDS each
# (default 60; 0 for no time limit) and at most RUNS executions each when
# given. Prints per target the executions done and whether it crashed; ends
# non-zero when one did.
#
#   scripts/fuzz.sh [SECONDS] [RUNS] [TARGET...]    targets: the names in fuzz/ without _fuzz.cpp
#
# Seeds come from fuzz/corpus/<target>/; what the fuzzer adds goes to
# build/fuzz/corpus/<target>/, crashing inputs to build/fuzz/artifacts/.
set -uo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
seconds=${1:-60}
runs=${2:--1}
shift $(($# < 2 ? $# : 2))
names=("$@")
if [ ${#names[@]} -eq 0 ]; then
    for source in fuzz/*_fuzz.cpp; do names+=("$(basename "$source" _fuzz.cpp)"); done
fi

cmake --preset fuzz >/dev/null && cmake --build --preset fuzz >/dev/null || {
    echo "fuzz.sh: the fuzz preset does not build" >&2
    exit 1
}

# The copier's target works on real files: a memory file system keeps it fast.
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi

build="$root/build/fuzz"
mkdir -p "$build/artifacts"
crashed=()
for name in "${names[@]}"; do
    target=${name}_fuzz
    if [ ! -x "$build/$target" ]; then
        echo "$name: no such fuzz target"
        crashed+=("$name")
        continue
    fi
    mkdir -p "$build/corpus/$name"
    log="$build/artifacts/$name.log"
    # Longer inputs reach no further code, and each byte costs time in every
    # pass over the text; flag texts and omit lists are read once per code.
    case $name in
        flag_rules) max_len=192 ;;
        omit_list) max_len=256 ;;
        *) max_len=512 ;;
    esac
    "$build/$target" -max_total_time="$seconds" -runs="$runs" -max_len="$max_len" -print_final_stats=1 \
        -artifact_prefix="$build/artifacts/$name-" \
        "$build/corpus/$name" "$root/fuzz/corpus/$name" >"$log" 2>&1
    status=$?
    executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
    if [ $status -eq 0 ]; then
        echo "$name: ${executions:-0} executions, no crash"
    else
        echo "$name: ${executions:-?} executions, CRASHED (exit $status, see $log)"
        grep -E "broken promise|ERROR|SUMMARY|Test unit written" "$log" | head -n 5 | sed 's/^/    /'
        crashed+=("$name")
    fi
done

if [ ${#crashed[@]} -ne 0 ]; then
    echo "fuzz.sh: failed: ${crashed[*]}"
    exit 1
fi
