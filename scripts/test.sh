#!/usr/bin/env bash
# Installs what is missing, builds everything (tests included, whatever build/ was
# configured with before) and runs every test; fails when no test ran.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/deps.sh"
start=$(date +%s)
"$root/scripts/build.sh" -DBRISQUELL_TESTS=ON
built=$(date +%s)
build="${BUILD_DIR:-$root/build}"
jobs=$(nproc)
ctest --test-dir "$build" --output-on-failure --no-tests=error -j "$jobs"
echo "build: $((built - start)) s, tests: $(( $(date +%s) - built )) s"
