#!/usr/bin/env bash
# Builds the shipped programs of both Windows presets and makes one ZIP for
# each in build/packages/: ostmerrow-<version>-win64.zip and -win32.zip, each
# holding bin/ (Ostmerrow.exe and the tools) and doc/ (README.md and docs/).
# Then checks each ZIP: every file is there, every program carries the version
# resource of the project version, and the programs unpacked from it run under
# Wine and print that version. The 32-bit programs run only where this machine
# executes 32-bit programs; elsewhere their ZIP's contents alone are checked.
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
  for file in "${programs[@]/#/bin/}" doc/README.md; do
    [ -f "$top/$file" ] || fail "$name.zip lacks $file"
  done
  for doc in docs/*.md; do
    cmp -s "$doc" "$top/doc/$doc" || fail "$name.zip lacks $doc or holds another one"
  done
  for program in "${programs[@]}"; do
    [ -f "$top/bin/$program" ] && check_resource "$top/bin/$program" "$version"
  done

  if [ "$arch" = i686 ] && ! can_run_32bit_wine; then
    echo "  not run: this machine cannot execute 32-bit programs (contents and resources checked)"
    return
  fi
  run_check "$arch" "$top/bin/Ostmerrow.exe" -version "$version"
  for program in "${programs[@]:1}"; do run_check "$arch" "$top/bin/$program" --version "$version"; done
}

package windows win64 x86_64
package windows-x86 win32 i686
rm -rf "$packages/unpacked"

if [ ${#failures[@]} -ne 0 ]; then
  echo "FAILED: ${#failures[@]} check(s)"
  exit 1
fi
echo "packages made and checked in $packages"
