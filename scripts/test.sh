#!/usr/bin/env bash
# Installs what is missing, then runs two halves, each whatever the other gave, and fails
# when either failed, saying at the end what each gave (its tests' count and the failed
# ones, or that it stopped before its tests).
# The plain half checks in a second that every file includes only what its library links
# (scripts/check_includes.py), in a few more that no two classes of the libraries share a
# name, that destructors run BeforeDestruction first and that no loop tells a list's
# entries without the walk idiom (scripts/check_classes.py), and that every source is laid
# out as .clang-format says (scripts/check_format.sh), builds everything (tests included,
# whatever build/ was configured with before; warnings are errors in both builds) and runs
# every test; it fails when no test ran.
# The sanitizer half builds it all again with AddressSanitizer, UndefinedBehaviorSanitizer
# and LeakSanitizer (build-sanitize/, or $SANITIZE_BUILD_DIR) and runs every test program
# there too, with each fuzz target for a few seconds and the targets whose code changed
# since the main branch for three minutes between them (scripts/fuzz_changed.sh): a memory
# fault in a library no test program of the contact book reaches is still a fault a
# developer using it meets. SANITIZE_TESTS names the test programs to run there instead,
# for a developer in a hurry; SANITIZE=0 leaves the sanitizer half out.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/deps.sh"
jobs=$(nproc)
build="${BUILD_DIR:-$root/build}"
sbuild="${SANITIZE_BUILD_DIR:-$root/build-sanitize}"

# Each half runs whatever the other gave: a plain failure once hid every fault only the
# sanitizers see. Each half's ctest output is kept beside its build for the summary.
plain_half() {
  python3 "$root/scripts/check_includes.py" "$root"
  python3 "$root/scripts/check_classes.py" "$root"
  "$root/scripts/check_format.sh"
  local t0 t1 t2
  t0=$(date +%s)
  "$root/scripts/build.sh" -DBRISQUELL_TESTS=ON -DBRISQUELL_WERROR=ON
  t1=$(date +%s)
  local status=0
  ctest --test-dir "$build" --output-on-failure --no-tests=error -j "$jobs" | tee "$build/test-command.log" ||
    status=$?
  t2=$(date +%s)
  echo "build: $((t1 - t0)) s, tests: $((t2 - t1)) s"
  return $status
}

sanitizer_half() {
  local sargs=(-DBRISQUELL_TESTS=ON -DBRISQUELL_SANITIZE=ON -DBRISQUELL_BENCH=OFF -DBRISQUELL_WERROR=ON)
  local programs="${SANITIZE_TESTS:-all}"
  local targets="" labels=()
  if [ "$programs" != all ]; then
    # Only the programs this tree has; with none of them, all are built and run.
    cmake -S "$root" -B "$sbuild" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${sargs[@]}" >/dev/null
    local known chosen=()
    known=$(ninja -C "$sbuild" -t targets all | cut -d: -f1)
    for p in $programs; do grep -qx "$p" <<<"$known" && chosen+=("$p"); done
    if [ ${#chosen[@]} -gt 0 ]; then
      grep -qx brisquell_fuzz <<<"$known" && chosen+=(brisquell_fuzz)
      targets="${chosen[*]}"
      labels=(-L "^($(echo "${chosen[*]} fuzz" | tr ' ' '|'))\$")
    fi
  fi
  local t0 t1 t2
  t0=$(date +%s)
  BUILD_TARGETS="$targets" BUILD_DIR="$sbuild" "$root/scripts/build.sh" "${sargs[@]}"
  t1=$(date +%s)
  local status=0
  ctest --test-dir "$sbuild" --output-on-failure --no-tests=error -j "$jobs" "${labels[@]}" |
    tee "$sbuild/test-command.log" || status=$?
  t2=$(date +%s)
  # The fuzzers' figures: executions, corpus, edges and findings per target.
  grep -h '^fuzz ' "$sbuild"/Testing/Temporary/LastTest.log || true
  echo "sanitizer build: $((t1 - t0)) s, sanitizer tests: $((t2 - t1)) s"
  return $status
}

# What a half gave: its tests' count and the failed ones, or the step that stopped it.
report() {
  local name="$1" status="$2" log="$3"
  local summary=""
  [ -f "$log" ] && summary=$(grep -E '^[0-9]+% tests passed' "$log" | tail -n 1)
  if [ "$status" -eq 0 ]; then
    echo "$name: passed${summary:+ ($summary)}"
    return
  fi
  if [ -n "$summary" ]; then
    echo "$name: FAILED ($summary)"
    sed -n '/^The following tests FAILED:/,/^[^[:space:]]/p' "$log" | grep -E '^[[:space:]]' || true
  else
    echo "$name: FAILED before its tests ran (status $status; its output is above)"
  fi
}

# A log of an earlier run must not stand for this one's.
rm -f "$build/test-command.log" "$sbuild/test-command.log"
set +e
(
  set -e
  plain_half
)
plain=$?
sanitized=0
if [ "${SANITIZE:-1}" != 0 ]; then
  (
    set -e
    sanitizer_half
  )
  sanitized=$?
fi
set -e

echo
report "plain half" "$plain" "$build/test-command.log"
if [ "${SANITIZE:-1}" != 0 ]; then
  report "sanitizer half" "$sanitized" "$sbuild/test-command.log"
else
  echo "sanitizer half: left out (SANITIZE=0)"
fi
[ "$plain" -eq 0 ] && [ "$sanitized" -eq 0 ]
