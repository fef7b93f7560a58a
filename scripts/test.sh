#!/usr/bin/env bash
# Installs what is missing, builds everything (tests included, whatever build/ was
# configured with before) and runs every test; fails when no test ran. Then builds it all
# again with AddressSanitizer and UndefinedBehaviorSanitizer (build-sanitize/, or
# $SANITIZE_BUILD_DIR) and runs every test there too, with each fuzz target for a few
# seconds. SANITIZE=0 leaves the sanitizer build out.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/deps.sh"
jobs=$(nproc)
build="${BUILD_DIR:-$root/build}"
sbuild="${SANITIZE_BUILD_DIR:-$root/build-sanitize}"

t0=$(date +%s)
"$root/scripts/build.sh" -DBRISQUELL_TESTS=ON
t1=$(date +%s)
ctest --test-dir "$build" --output-on-failure --no-tests=error -j "$jobs"
t2=$(date +%s)
echo "build: $((t1 - t0)) s, tests: $((t2 - t1)) s"

if [ "${SANITIZE:-1}" != 0 ]; then
  BUILD_DIR="$sbuild" "$root/scripts/build.sh" -DBRISQUELL_TESTS=ON -DBRISQUELL_SANITIZE=ON -DBRISQUELL_BENCH=OFF
  t3=$(date +%s)
  ctest --test-dir "$sbuild" --output-on-failure --no-tests=error -j "$jobs"
  t4=$(date +%s)
  # The fuzzers' figures: executions, corpus, edges and findings per target.
  grep -h '^fuzz ' "$sbuild"/Testing/Temporary/LastTest.log || true
  echo "build: $((t1 - t0)) s, tests: $((t2 - t1)) s," \
       "sanitizer build: $((t3 - t2)) s, sanitizer tests: $((t4 - t3)) s"
fi
