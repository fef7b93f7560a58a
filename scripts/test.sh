#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/deps.sh"
start=$(date +%s)
"$root/scripts/build.sh"
built=$(date +%s)
build="${BUILD_DIR:-$root/build}"
jobs=$(nproc)
ctest --test-dir "$build" --output-on-failure -j "$jobs"
echo "build: $((built - start)) s, tests: $(( $(date +%s) - built )) s"
