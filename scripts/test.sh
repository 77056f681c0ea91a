#!/usr/bin/env bash
# Installs what the builds need, builds every preset and runs every suite:
# host and host-asan natively, windows (and windows-x86 where this machine can
# run 32-bit programs) under Wine, and a short run of every fuzz target. Ends
# non-zero when anything failed.
set -uo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

install_missing() {
  # clang and its runtime libraries (libFuzzer among them) build the fuzz preset.
  local wanted=(cmake ninja-build g++ googletest g++-mingw-w64-x86-64-posix
                g++-mingw-w64-i686-posix wine wine64 clang libclang-rt-dev)
  local missing=()
  for package in "${wanted[@]}"; do
    dpkg -s "$package" >/dev/null 2>&1 || missing+=("$package")
  done
  # 32-bit Wine runs the windows-x86 suite; it needs the i386 architecture.
  if ! dpkg -s wine32:i386 >/dev/null 2>&1; then
    missing+=(wine32:i386)
  fi
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" != 0 ] || ! command -v apt-get >/dev/null; then
    echo "test.sh: missing packages (${missing[*]}) and no way to install them" >&2
    return 1
  fi
  echo "test.sh: installing ${missing[*]}"
  dpkg --print-foreign-architectures | grep -qx i386 || dpkg --add-architecture i386
  apt-get update -qq || return 1
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null || {
    # Without 32-bit Wine the rest still builds and runs.
    local without32=("${missing[@]/wine32:i386/}")
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq ${without32[@]} >/dev/null || return 1
  }
}

failures=()

build_preset() {
  local preset=$1
  echo "== build $preset"
  cmake --preset "$preset" >/dev/null && cmake --build --preset "$preset" || failures+=("build $preset")
}

run_native_suite() {
  local preset=$1
  echo "== test $preset"
  ctest --preset "$preset" || failures+=("test $preset")
}

# Windows suites share one warm Wine server per prefix and end it afterwards.
run_wine_suite() {
  local preset=$1 arch=$2
  local prefix="$root/build/$preset/wineprefix"
  echo "== test $preset (Wine)"
  # The first program run makes the prefix and lets its first boot finish.
  "$root/scripts/wine-run.sh" "$arch" "$root/build/$preset/probe.exe" exit 0 >/dev/null 2>&1
  WINEPREFIX="$prefix" wineserver -p </dev/null >/dev/null 2>&1
  ctest --preset "$preset" || failures+=("test $preset")
  WINEPREFIX="$prefix" wineserver -k || true
}

can_run_32bit_wine() {
  [ -x /usr/lib/wine/wine ] && /usr/lib/wine/wine --version >/dev/null 2>&1
}

install_missing || failures+=("install")
scripts/check-layers.sh || failures+=("layers")

for preset in host host-asan windows windows-x86 fuzz; do build_preset "$preset"; done
run_native_suite host
run_native_suite host-asan
run_wine_suite windows x86_64
if can_run_32bit_wine; then
  run_wine_suite windows-x86 i686
else
  echo "== test windows-x86: not run, this machine cannot execute 32-bit programs (built only)"
fi

echo "== fuzz smoke"
"$root/scripts/fuzz.sh" 8 || failures+=("fuzz")

if [ ${#failures[@]} -ne 0 ]; then
  echo "FAILED: ${failures[*]}"
  exit 1
fi
echo "all suites passed"
