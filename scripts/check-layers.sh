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
[ $status -eq 0 ] && echo "check-layers: every include points down"
exit $status
