#!/usr/bin/env bash
# Runs every benchmark in bench/ against the host build and prints its figures.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset host >/dev/null
cmake --build --preset host >/dev/null
for bench in bench/*.sh; do
  echo "== $bench"
  bash "$bench" build/host
done
