#!/usr/bin/env bash
# Runs a Windows test program under Wine, in a prefix of the build tree's own so
# that tests never touch a user's prefix. The prefix is made on first use.
#   wine-run.sh ARCH PROGRAM [ARGS...]     ARCH: x86_64 or i686
set -euo pipefail
arch=$1
shift
program=$1
build_dir=$(cd "$(dirname "$program")" && pwd)
export WINEPREFIX="${OSTMERROW_WINEPREFIX:-$build_dir/wineprefix}"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
if [ "$arch" = x86_64 ]; then
  export WINELOADER=/usr/lib/wine/wine64
else
  export WINELOADER=/usr/lib/wine/wine
fi
# A new prefix's first boot is left to finish before anything runs in it:
# services registered while it still settles can go missing.
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  "$WINELOADER" wineboot -i >/dev/null 2>&1 || true
  wineserver -w || true
fi
# Wine writes its traces (WINEDEBUG) to the Unix standard error of the process,
# and every Wine process started from it inherits that stream, whatever handles
# it was given. The stream goes to wine-stderr-<program>.log beside the program,
# so that a test can read what the programs it starts trace, and is shown when
# the program has ended.
trace="$build_dir/wine-stderr-$(basename "$program").log"
status=0
"$WINELOADER" "$@" 2>"$trace" || status=$?
cat "$trace" >&2
exit "$status"
