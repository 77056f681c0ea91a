#!/usr/bin/env bash
# Builds the shipped programs of the host build (the list is CMake's, target
# ostmerrow_programs), then runs the demo job of examples/demo in a fresh
# directory and shows the journal (the argument file) and the run log afterwards.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
program="$root/build/host/ostmerrow"
checker="$root/build/host/ostmerrow-check"

echo "== configuring the host build (build/host)"
(cd "$root" && cmake --preset host >/dev/null)
echo "== building the shipped programs into build/host (target ostmerrow_programs)"
(cd "$root" && cmake --build --preset host --target ostmerrow_programs -j2 | sed 's/^/   /')
echo "== built: $(cd "$root/build/host" && ls ostmerrow ostmerrow-* 2>/dev/null | tr '\n' ' ')"
echo
echo "== preparing the demo job"
job=$(mktemp -d "${TMPDIR:-/tmp}/ostmerrow-demo.XXXXXX")
cp -R "$root/examples/demo/files" "$job/files"
sed "s|@FILES@|$job/files|" "$root/examples/demo/gf.arg.in" | sed 's/$/\r/' >"$job/gf.arg"
mkdir -p "$job/run"
mv "$job/gf.arg" "$job/run/gf.arg"

echo "== argument file before the run ($job/run/gf.arg)"
tr -d '\r' <"$job/run/gf.arg"
echo
echo "== the checker's plan: ostmerrow-check --plan $job/run/gf.arg"
"$checker" --plan "$job/run/gf.arg" || true
echo
echo "== running: ostmerrow $job/run $job/run/gf.arg"
set +e
"$program" "$job/run" "$job/run/gf.arg"
code=$?
set -e
echo "== exit code: $code"
echo
echo "== argument file after the run (the journal)"
tr -d '\r' <"$job/run/gf.arg"
echo
echo "== Ostmerrow.log"
cat "$job/run/Ostmerrow.log"
echo
echo "The job directory stays for a look: $job"
