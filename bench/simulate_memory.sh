#!/usr/bin/env bash
# The simulator's peak memory against the size of the argument file it
# simulates, with the text and the JSON report (to /dev/null), for plain-style
# jobs of 16 MiB and 128 MiB of two kinds:
#   done:    all but the last record done already, so the run's log is small
#            and the argument file is what the simulation holds;
#   running: every record pending and run under -d behind a "flag Delayed"
#            line, so the run log (about four times the file) and the console
#            (about three and a half times) outgrow the file.
# Prints each peak resident size, and what it holds beyond the program itself
# (the peak of a simulation of a missing argument file), twice the file (the
# file as the simulated disk holds it, and as the run found it) and the
# console text (held until the run's log has ended; its size is read from the
# text report). The run log goes into the report as it is written.
# Target: at most 1024 KiB beyond, for every size, kind and form.
#
#   bash bench/simulate_memory.sh BUILD_DIR    (scripts/bench.sh passes build/host)
set -euo pipefail

build=$(cd "${1:?usage: simulate_memory.sh BUILD_DIR}" && pwd)
simulator=$build/ostmerrow-simulate
[ -x "$simulator" ] || { echo "no program at $simulator" >&2; exit 1; }
if [ ! -x /usr/bin/time ]; then
  apt-get install -y -qq time >/dev/null || { echo "GNU time is needed (package time)" >&2; exit 1; }
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/ostmerrow-simulate-memory.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/fw"

peak_kib() { /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -n 1; }

# console_kib: the size of the console blocks of a text report on standard input.
console_kib() { LC_ALL=C awk '/^-- console$/ { on = 1; next } /^-- journal$/ { on = 0 } on { n += length($0) + 1 } END { print int(n / 1024) }'; }

# make_job MIB KIND: gf.arg of about MIB MiB of records of that kind.
make_job() {
  {
    printf '[Runtime]\r\nFWPATH=%s\r\n[Commands]\r\n' "$work/fw"
    # yes ends on SIGPIPE once head has its bytes.
    if [ "$2" = done ]; then
      yes $'1 000 setup.exe /s /q done in an earlier run\r' | head -c "$(($1 * 1048576))" || true
      printf '\r\n0 000 last.exe\r\n[Manager]\r\n'
    else
      printf '0 000 flag Delayed\r\n'
      yes $'0 000 a\r' | head -c "$(($1 * 1048576))" || true
      printf '\r\n[Manager]\r\n'
    fi
  } >"$work/gf.arg"
}

base=$(peak_kib "$simulator" --format=json -- "$work" "$work/missing.arg")
for kind in done running; do
  for mib in 16 128; do
    make_job "$mib" "$kind"
    size_kib=$(($(stat -c %s "$work/gf.arg") / 1024))
    console=$(/usr/bin/time -o "$work/peak" -f %M "$simulator" --format=text -- "$work" "$work/gf.arg" -d | console_kib)
    for format in text json; do
      if [ $format = text ]; then peak=$(tail -n 1 "$work/peak")
      else peak=$(peak_kib "$simulator" --format=$format -- "$work" "$work/gf.arg" -d); fi
      printf 'simulation of a %3d MiB argument file, %-7s records, %-4s report: peak %7s KiB, console %6s KiB, %5s KiB beyond the program, twice the file and the console (target <= 1024)\n' \
        "$mib" "$kind" "$format" "$peak" "$console" "$((peak - base - 2 * size_kib - console))"
    done
  done
done
