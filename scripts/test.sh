#!/usr/bin/env bash
# Installs what is missing, checks in a second that every file includes only what its
# library links (scripts/check_includes.py), in a few more that no two classes of the
# libraries share a name, that destructors run BeforeDestruction first and that no loop
# tells a list's entries without the walk idiom (scripts/check_classes.py), and that
# every source is laid out as .clang-format says (scripts/check_format.sh), builds
# everything (tests included, whatever build/ was configured with before; warnings are
# errors in both builds) and runs every test; fails when no test ran. Then builds it all again with AddressSanitizer,
# UndefinedBehaviorSanitizer and LeakSanitizer (build-sanitize/, or $SANITIZE_BUILD_DIR)
# and runs every test program there too, with each fuzz target for a few seconds and the
# targets whose code changed since the main branch for three minutes between them
# (scripts/fuzz_changed.sh): a memory fault in a library no test program of the contact
# book reaches is still a fault a developer using it meets. SANITIZE_TESTS names the test programs to run there instead,
# for a developer in a hurry; SANITIZE=0 leaves the sanitizer build out.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/deps.sh"
python3 "$root/scripts/check_includes.py" "$root"
python3 "$root/scripts/check_classes.py" "$root"
"$root/scripts/check_format.sh"
jobs=$(nproc)
build="${BUILD_DIR:-$root/build}"
sbuild="${SANITIZE_BUILD_DIR:-$root/build-sanitize}"

t0=$(date +%s)
"$root/scripts/build.sh" -DBRISQUELL_TESTS=ON -DBRISQUELL_WERROR=ON
t1=$(date +%s)
ctest --test-dir "$build" --output-on-failure --no-tests=error -j "$jobs"
t2=$(date +%s)
echo "build: $((t1 - t0)) s, tests: $((t2 - t1)) s"

if [ "${SANITIZE:-1}" != 0 ]; then
  sargs=(-DBRISQUELL_TESTS=ON -DBRISQUELL_SANITIZE=ON -DBRISQUELL_BENCH=OFF -DBRISQUELL_WERROR=ON)
  programs="${SANITIZE_TESTS:-all}"
  targets="" labels=()
  if [ "$programs" != all ]; then
    # Only the programs this tree has; with none of them, all are built and run.
    cmake -S "$root" -B "$sbuild" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${sargs[@]}" >/dev/null
    known=$(ninja -C "$sbuild" -t targets all | cut -d: -f1)
    chosen=()
    for p in $programs; do grep -qx "$p" <<<"$known" && chosen+=("$p"); done
    if [ ${#chosen[@]} -gt 0 ]; then
      grep -qx brisquell_fuzz <<<"$known" && chosen+=(brisquell_fuzz)
      targets="${chosen[*]}"
      labels=(-L "^($(echo "${chosen[*]} fuzz" | tr ' ' '|'))\$")
    fi
  fi
  BUILD_TARGETS="$targets" BUILD_DIR="$sbuild" "$root/scripts/build.sh" "${sargs[@]}"
  t3=$(date +%s)
  ctest --test-dir "$sbuild" --output-on-failure --no-tests=error -j "$jobs" "${labels[@]}"
  t4=$(date +%s)
  # The fuzzers' figures: executions, corpus, edges and findings per target.
  grep -h '^fuzz ' "$sbuild"/Testing/Temporary/LastTest.log || true
  echo "build: $((t1 - t0)) s, tests: $((t2 - t1)) s," \
       "sanitizer build: $((t3 - t2)) s, sanitizer tests: $((t4 - t3)) s"
fi
