#!/usr/bin/env bash
# Renders the MOD test suite and the real modules of tests/oracle/reference/modules.txt with a
# given libopenmpt (built from its source, installed under PREFIX) and keeps each rendering as
# a fingerprint under tests/oracle/reference/ (suite/ and real/), which the oracle tests hold
# our replayer to. The suite is played whole, each side apart; the real modules each channel
# alone, 30 seconds.
# usage: scripts/make-reference-fingerprints.sh PREFIX [BUILD_DIR]
set -euo pipefail
if [ $# -lt 1 ] || [ ! -f "$1/lib/pkgconfig/libopenmpt.pc" ]; then
  echo "usage: $0 PREFIX [BUILD_DIR]   (PREFIX/lib/pkgconfig/libopenmpt.pc must exist)" >&2
  exit 64
fi
root=$(cd "$(dirname "$0")/.." && pwd)
prefix=$(cd "$1" && pwd)
build=${2:-$root/build-fingerprints}
suite=$root/../shared/mods/openmpt-tests
out=$root/tests/oracle/reference
# The library's .pc file names the prefix it was built for (/usr/local unless told): a copy
# that names where it is installed.
mkdir -p "$build/pkgconfig"
sed "s|^prefix=.*|prefix=$prefix|" "$prefix/lib/pkgconfig/libopenmpt.pc" >"$build/pkgconfig/libopenmpt.pc"
PKG_CONFIG_PATH=$build/pkgconfig cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DXMAS93_BENCH=OFF >/dev/null
cmake --build "$build" -j 6 --target xmas93_make_fingerprints >/dev/null
tool=$build/xmas93_make_fingerprints
mkdir -p "$out/suite" "$out/real"
for module in "$suite"/*.mod; do
  name=$(basename "$module" .mod)
  echo "suite $name" >&2
  "$tool" --sides "$module" "$out/suite/$name.txt"
done
grep -v '^#' "$out/modules.txt" | while read -r package path floor; do
  [ -n "$package" ] || continue
  if [ ! -f "$path" ]; then
    echo "skipped $path: Debian's $package is not installed" >&2
    continue
  fi
  name=$package--$(basename "$path" | sed 's/\.[^.]*$//')
  echo "real $name" >&2
  "$tool" --channels --seconds 30 "$path" "$out/real/$name.txt"
done
