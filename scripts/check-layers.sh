#!/usr/bin/env bash
# Checks that every include under src/ points down the layers (README, Layout):
# a folder includes only from itself and from the folders it may use.
set -uo pipefail
cd "$(dirname "$0")/../src"

allowed_for() {
  case $1 in
    check|scramble|simulate) echo "$1 tools job argfile rules sysactions staging run platform" ;;
    tools)      echo "tools run platform" ;;
    job)        echo "job argfile rules sysactions staging run platform" ;;
    argfile)    echo "argfile rules sysactions run platform" ;;
    rules)      echo "rules sysactions run platform" ;;
    sysactions) echo "sysactions run platform" ;;
    staging)    echo "staging run platform" ;;
    run)        echo "run platform" ;;
    platform)   echo "platform" ;;
    *)          echo "" ;;
  esac
}

status=0
for folder in */; do
  folder=${folder%/}
  # fake/ is the tests' recording stand-in for platform/, beside it in tests/.
  allowed=" $(allowed_for "$folder") fake "
  while IFS= read -r line; do
    file=${line%%:*}
    target=$(sed -n 's/.*#include "\([a-z_]*\)\/.*/\1/p' <<<"$line")
    [ -z "$target" ] && continue
    if [[ "$allowed" != *" $target "* ]]; then
      echo "check-layers: $file includes from $target/, above $folder/" >&2
      status=1
    fi
  done < <(grep -rn '#include "[a-z_]*/' "$folder")
done
# Each implementation of the platform layer keeps its own files: a real layer's
# (posix/, win32/) are included only by that layer, and the simulated
# machine's only by itself and by the simulator, which sets it up. The
# simulated machine asks the real layers for every platform fact
# (real_machine.h), so it decides none of its own: no #if in it.
while IFS= read -r line; do
  file=${line%%:*}
  file=${file#./}
  layer=$(sed -n 's/.*#include "platform\/\([a-z0-9_]*\)\/.*/\1/p' <<<"$line")
  case $file in
    platform/$layer/*) continue ;;
    simulate/*) [ "$layer" = simulated ] && continue ;;
  esac
  echo "check-layers: $file includes from platform/$layer/, which only that layer may" >&2
  status=1
done < <(grep -rn '#include "platform/[a-z0-9_]*/' .)
if grep -rn '^[[:space:]]*#[[:space:]]*if' platform/simulated >&2; then
  echo "check-layers: the simulated machine decides a platform fact itself (#if above)" >&2
  status=1
fi
# Nor does it keep files of one build only: it is the same on every build.
if find platform/simulated -name '*_posix.*' -o -name '*_win32.*' | grep . >&2; then
  echo "check-layers: the simulated machine keeps files of one build (above)" >&2
  status=1
fi
[ $status -eq 0 ] && echo "check-layers: every include points down"
exit $status
