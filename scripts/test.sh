#!/usr/bin/env bash
# Installs what the builds need, builds every preset and runs every suite:
# host and host-asan natively, windows (and windows-x86 where this machine can
# run 32-bit programs) under Wine, and a short run of every fuzz target. Ends
# non-zero when anything failed.
set -uo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

# Waits up to ten minutes for another package installation to let go of the
# package manager's lock instead of failing at once.
apt_get() {
  DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 "$@"
}

install_missing() {
  # clang and its runtime libraries (libFuzzer among them) build the fuzz preset;
  # wixl and makensis make the real installers the Windows suites run.
  local wanted=(cmake ninja-build g++ googletest g++-mingw-w64-x86-64-posix
                g++-mingw-w64-i686-posix wine wine64 clang libclang-rt-dev wixl nsis)
  local missing=()
  for package in "${wanted[@]}"; do
    dpkg -s "$package" >/dev/null 2>&1 || missing+=("$package")
  done
  # 32-bit Wine runs the windows-x86 suite; it needs the i386 architecture.
  local add_i386=
  if ! dpkg -s wine32:i386 >/dev/null 2>&1; then
    missing+=(wine32:i386)
    dpkg --print-foreign-architectures 2>/dev/null | grep -qx i386 || add_i386=yes
  fi
  [ ${#missing[@]} -eq 0 ] && return 0
  if ! command -v apt-get >/dev/null; then
    echo "test.sh: missing packages (${missing[*]}) and no apt-get to install them" >&2
    return 1
  fi
  if [ "$(id -u)" != 0 ]; then
    echo "test.sh: missing packages: ${missing[*]}" >&2
    echo "test.sh: install them as root, then run this script again:" >&2
    local command=""
    [ -n "$add_i386" ] && command="sudo dpkg --add-architecture i386 && "
    command+="sudo apt-get update && sudo apt-get install -y ${missing[*]}"
    echo "  $command" >&2
    return 1
  fi
  echo "test.sh: installing ${missing[*]}"
  [ -n "$add_i386" ] && dpkg --add-architecture i386
  apt_get update -qq || return 1
  apt_get install -y -qq "${missing[@]}" >/dev/null || {
    # Without 32-bit Wine the rest still builds and runs.
    local without32=("${missing[@]/wine32:i386/}")
    apt_get install -y -qq ${without32[@]} >/dev/null || return 1
  }
}

failures=()

# The presets whose build failed: their suites count as failed, not as run.
unbuilt=()

build_preset() {
  local preset=$1
  echo "== build $preset"
  if ! { cmake --preset "$preset" >/dev/null && cmake --build --preset "$preset"; }; then
    failures+=("build $preset")
    unbuilt+=("$preset")
  fi
}

# True when the preset built; otherwise its suite is reported and counted as failed.
suite_can_run() {
  local preset=$1
  local name
  for name in "${unbuilt[@]}"; do
    if [ "$name" = "$preset" ]; then
      echo "== test $preset: FAILED, its build failed (above)"
      failures+=("test $preset (not built)")
      return 1
    fi
  done
}

run_native_suite() {
  local preset=$1
  suite_can_run "$preset" || return 0
  echo "== test $preset"
  ctest --preset "$preset" || failures+=("test $preset")
}

# Windows suites share one warm Wine server per prefix and end it afterwards.
run_wine_suite() {
  local preset=$1 arch=$2
  local prefix="$root/build/$preset/wineprefix"
  suite_can_run "$preset" || return 0
  echo "== test $preset (Wine)"
  # The first program run makes the prefix and lets its first boot finish.
  "$root/scripts/wine-run.sh" "$arch" "$root/build/$preset/probe.exe" exit 0 >/dev/null 2>&1
  WINEPREFIX="$prefix" wineserver -p </dev/null >/dev/null 2>&1
  # Wine now and then fails to start a process at all (the C runtime's
  # system() answers -1); a suite that fails is run once more, so only a
  # failure that repeats counts.
  ctest --preset "$preset" --repeat until-pass:2 || failures+=("test $preset")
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
elif suite_can_run windows-x86; then
  echo "== test windows-x86: not run, this machine cannot execute 32-bit programs (built only)"
fi

if suite_can_run fuzz; then
  echo "== fuzz smoke"
  "$root/scripts/fuzz.sh" 8 || failures+=("fuzz")
fi

if [ ${#failures[@]} -ne 0 ]; then
  echo "FAILED: ${failures[*]}"
  exit 1
fi
echo "all suites passed"
