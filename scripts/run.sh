#!/usr/bin/env bash
# Installs what is missing, builds the contact book (optimised, without debug information,
# in its own build folder build-run/, so that the tests' build/ keeps its configuration),
# prepares its program directory (run/ with a starter database unless one is there) and
# starts it.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/deps.sh"
build="${BUILD_DIR:-$root/build-run}"
# -O2: GCC 12 warns falsely about the standard strings at -O3.
BUILD_DIR="$build" "$root/scripts/build.sh" -DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG" \
  -DBRISQUELL_TESTS=OFF -DBRISQUELL_BENCH=OFF
appdir="${APP_DIR:-$root/run}"
mkdir -p "$appdir"
cp "$build/app/callmere" "$appdir/callmere"
# mkdb refuses to overwrite a database, so an existing one (with the user's contacts) stays;
# an enciphered book (kvt.dat) gets no plain starter beside it, which would be opened instead
if [ ! -e "$appdir/Callmere.mdb" ] && [ ! -e "$appdir/kvt.dat" ]; then
  "$build/tools/mkdb/mkdb" "$appdir/Callmere.mdb"
fi
# The help text the F1 key opens; a copy the user changed stays.
help="$root/app/help/说明.txt"
if [ -e "$help" ] && [ ! -e "$appdir/说明.txt" ]; then cp "$help" "$appdir/说明.txt"; fi
exec "$appdir/callmere" "$@"
