#!/usr/bin/env bash
# Fuzzes the parsers of untrusted bytes in the sanitizer build: one target (or all, or
# those whose code changed since the main branch, in turn) for the given seconds each,
# keeping what it learns in fuzz/corpus/TARGET and what it finds in fuzz/findings.
# `scripts/fuzz.sh -list` names the targets.
#   bash scripts/fuzz.sh [TARGET|all|changed] [SECONDS]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
sbuild="${SANITIZE_BUILD_DIR:-$root/build-sanitize}"
target="${1:-all}"
seconds="${2:-600}"
"$root/scripts/deps.sh"
BUILD_DIR="$sbuild" "$root/scripts/build.sh" -DBRISQUELL_SANITIZE=ON -DBRISQUELL_BENCH=OFF >/dev/null
fuzz="$sbuild/tools/fuzz/brisquell_fuzz"
export ASAN_OPTIONS="${ASAN_OPTIONS:-max_allocation_size_mb=1024}"
if [ "$target" = -list ]; then exec "$fuzz" -list; fi
targets=("$target")
if [ "$target" = all ]; then mapfile -t targets < <("$fuzz" -list); fi
if [ "$target" = changed ]; then mapfile -t targets < <(bash "$root/scripts/fuzz_changed.sh" "$fuzz" -list); fi
status=0
for t in "${targets[@]}"; do
  mkdir -p "$root/fuzz/corpus/$t"
  "$fuzz" "$t" -seconds "$seconds" -corpus "$root/fuzz/corpus/$t" -findings "$root/fuzz/findings" || status=1
done
exit $status
