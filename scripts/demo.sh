#!/usr/bin/env bash
# Runs the demo job of examples/demo with the host build, in a fresh directory,
# and shows the journal (the argument file) and the run log afterwards.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
program="$root/build/host/ostmerrow"
checker="$root/build/host/ostmerrow-check"
if [ ! -x "$program" ] || [ ! -x "$checker" ]; then
  echo "Building the host program and checker..."
  (cd "$root" && cmake --preset host >/dev/null &&
    cmake --build --preset host --target Ostmerrow ostmerrow_check >/dev/null)
fi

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
