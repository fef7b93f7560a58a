#!/usr/bin/env bash
# Installs what is missing, builds the contact book, prepares its program directory
# (run/ with a starter database unless one is there) and starts it.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/deps.sh"
BUILD_DIR="${BUILD_DIR:-$root/build}" "$root/scripts/build.sh" -DBRISQUELL_TESTS=OFF -DBRISQUELL_BENCH=OFF
build="${BUILD_DIR:-$root/build}"
appdir="${APP_DIR:-$root/run}"
mkdir -p "$appdir"
cp "$build/app/callmere" "$appdir/callmere"
# mkdb refuses to overwrite a database, so an existing one (with the user's contacts) stays;
# an enciphered book (kvt.dat) gets no plain starter beside it, which would be opened instead
if [ ! -e "$appdir/Callmere.mdb" ] && [ ! -e "$appdir/kvt.dat" ]; then
  "$build/tools/mkdb/mkdb" "$appdir/Callmere.mdb"
fi
exec "$appdir/callmere" "$@"
