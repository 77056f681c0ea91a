#!/usr/bin/env bash
# Builds the shipped programs of both Windows presets and makes one ZIP for
# each in build/packages/: ostmerrow-<version>-win64.zip and -win32.zip, each
# holding bin/ (Ostmerrow.exe and the tools), doc/ (the administrators' README
# and docs/) and examples/ (the Windows example job and run-example.cmd).
# Then checks each ZIP: every file is there, every program carries the version
# resource of the project version, the programs unpacked from it run under
# Wine and print that version, and examples/run-example.cmd runs the example
# job with exit code 0 and a journal in which every record has run. The 32-bit
# programs run only where this machine executes 32-bit programs; elsewhere
# their ZIP's contents alone are checked.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
packages=$root/build/packages
mkdir -p "$packages"
failures=()

fail() {
  echo "package.sh: $*" >&2
  failures+=("$*")
}

# The version text the build configured from the project version.
version_of() {
  sed -n 's/^#define OSTMERROW_VERSION_TEXT "\(.*\)"$/\1/p' "$root/build/$1/generated/ostmerrow_version.h"
}

can_run_32bit_wine() {
  [ -x /usr/lib/wine/wine ] && /usr/lib/wine/wine --version >/dev/null 2>&1
}

# check_resource EXE VERSION: the version resource names this file and version.
check_resource() {
  local strings
  strings=$(strings -el "$1")
  grep -qx "$(basename "$1")" <<<"$strings" || fail "$1: its version resource does not name it"
  grep -qx "$2" <<<"$strings" || fail "$1: its version resource does not carry $2"
}

# run_check ARCH EXE OPTION VERSION: the program prints the version under Wine.
run_check() {
  local printed
  printed=$(OSTMERROW_WINEPREFIX="$packages/wineprefix-$1" "$root/scripts/wine-run.sh" "$1" "$2" "$3" \
    2>/dev/null | tr -d '\r') || true
  if [ "$printed" = "$4" ]; then
    echo "  $(basename "$2") $3: $printed"
  else
    fail "$2 $3 printed '$printed', not '$4'"
  fi
}

# run_example ARCH TOP: run-example.cmd of the unpacked ZIP at TOP runs the
# example job on a copy, ends with 0, leaves a journal in which every record
# has run, and leaves the shipped job as it was.
run_example() {
  local arch=$1 top=$2
  local copy=$top-example-run
  local output code=0
  rm -rf "$copy"
  output=$(OSTMERROW_WINEPREFIX="$packages/wineprefix-$arch" "$root/scripts/wine-run.sh" "$arch" \
    "$top/examples/run-example.cmd" "Z:${copy//\//\\}" 2>/dev/null | tr -d '\r') || code=$?
  local name
  name=$(basename "$top")
  if [ "$code" != 0 ]; then
    fail "$name: run-example.cmd ended with $code"
    printf '%s\n' "$output" | sed 's/^/    /' >&2
    return
  fi
  local journal=$copy/gf.arg shipped=$root/examples/windows/job/gf.arg
  local records run
  records=$(grep -c '^0 ' "$shipped")
  run=$(grep -c '^1 ' "$journal" 2>/dev/null) || true
  if [ ! -f "$journal" ] || grep -q '^0 ' "$journal" || [ "${run:-0}" != "$records" ]; then
    fail "$name: the example's journal does not show its $records records run"
  fi
  grep -q 'message=staged and unscrambled by Ostmerrow' <<<"$output" ||
    fail "$name: the example did not show the unscrambled settings.ini"
  tail -n 1 "$copy/Ostmerrow.log" 2>/dev/null | tr -d '\r' | grep -qx 'Ostmerrow returns error 0x0' ||
    fail "$name: the example's log does not end with exit code 0x0"
  diff -r "$root/examples/windows/job" "$top/examples/job" >/dev/null ||
    fail "$name: running the example changed the shipped job"
  echo "  examples/run-example.cmd: exit 0, $records records run"
  rm -rf "$copy"
}

# package PRESET SYSTEM ARCH
package() {
  local preset=$1 system=$2 arch=$3
  echo "== $preset"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" --target ostmerrow_programs >/dev/null
  local version name zip
  version=$(version_of "$preset")
  name=ostmerrow-$version-$system
  zip=$packages/$name.zip
  rm -f "$zip"
  (cd "$root/build/$preset" && cpack --config CPackConfig.cmake -B "$packages" >/dev/null)
  rm -rf "$packages/_CPack_Packages"
  [ -f "$zip" ] || { fail "no $zip"; return; }
  echo "  $zip"

  local unpacked=$packages/unpacked/$name
  rm -rf "$unpacked"
  mkdir -p "$unpacked"
  (cd "$unpacked" && cmake -E tar xf "$zip")
  local top=$unpacked/$name
  local programs=(Ostmerrow.exe ostmerrow-scramble.exe ostmerrow-check.exe ostmerrow-simulate.exe)
  for file in "${programs[@]/#/bin/}"; do
    [ -f "$top/$file" ] || fail "$name.zip lacks $file"
  done
  cmp -s README-admin.md "$top/doc/README.md" || fail "$name.zip lacks doc/README.md or holds another one"
  for doc in docs/*.md; do
    cmp -s "$doc" "$top/doc/$doc" || fail "$name.zip lacks $doc or holds another one"
  done
  diff -r examples/windows "$top/examples" >/dev/null || fail "$name.zip lacks examples/ or holds other files there"
  for program in "${programs[@]}"; do
    [ -f "$top/bin/$program" ] && check_resource "$top/bin/$program" "$version"
  done

  if [ "$arch" = i686 ] && ! can_run_32bit_wine; then
    echo "  not run: this machine cannot execute 32-bit programs (contents and resources checked)"
    return
  fi
  run_check "$arch" "$top/bin/Ostmerrow.exe" -version "$version"
  for program in "${programs[@]:1}"; do run_check "$arch" "$top/bin/$program" --version "$version"; done
  run_example "$arch" "$top"
}

package windows win64 x86_64
package windows-x86 win32 i686
rm -rf "$packages/unpacked"

if [ ${#failures[@]} -ne 0 ]; then
  echo "FAILED: ${#failures[@]} check(s)"
  exit 1
fi
echo "packages made and checked in $packages"
