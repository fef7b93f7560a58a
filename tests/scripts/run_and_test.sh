#!/usr/bin/env bash
# The newcomer's path through the entry scripts, on a small project of the same shape
# (a program, mkdb, one test): `run.sh` then `test.sh` on a fresh clone. The run builds
# an optimised program without debug information in a folder of its own; the test
# command builds and runs the tests whatever ran before, and fails when no test ran.
# With a PLANTED failure after the folder (plain, sanitizer, build-plain, build-sanitizer:
# a half's test or its build fails): the test command's other half runs all the same, the
# command says what each half gave and fails.
set -uo pipefail
scripts="$1"
planted="${2:-}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

clone="$work/clone"
mkdir -p "$clone/scripts" "$clone/stubs"
cp "$scripts"/*.sh "$scripts"/*.py "$clone/scripts/"
# Every package counts as installed: nothing is installed by this test.
printf '#!/bin/sh\nprintf "install ok installed"\n' > "$clone/stubs/dpkg-query"
chmod +x "$clone/stubs/dpkg-query"
export PATH="$clone/stubs:$PATH"
unset BUILD_DIR APP_DIR

# No compiler: the program and mkdb are small shell scripts the build writes.
cat > "$clone/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.25)
project(Shape LANGUAGES NONE)
option(BRISQUELL_TESTS "Build the tests" ON)
option(BRISQUELL_BENCH "Build the benchmarks" ON)
set(program ${CMAKE_BINARY_DIR}/app/callmere)
set(mkdb ${CMAKE_BINARY_DIR}/tools/mkdb/mkdb)
file(WRITE ${CMAKE_BINARY_DIR}/callmere.in "#!/bin/sh\nexit 0\n")
file(WRITE ${CMAKE_BINARY_DIR}/mkdb.in "#!/bin/sh\n: > \"$1\"\n")
add_custom_command(OUTPUT ${program} ${mkdb}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/app ${CMAKE_BINARY_DIR}/tools/mkdb
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_BINARY_DIR}/callmere.in ${program}
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_BINARY_DIR}/mkdb.in ${mkdb}
  COMMAND chmod +x ${program} ${mkdb})
add_custom_target(programs ALL DEPENDS ${program} ${mkdb})
option(BRISQUELL_SANITIZE "The sanitizer half's build" OFF)
if(BRISQUELL_SANITIZE)
  set(half sanitizer)
else()
  set(half plain)
endif()
# SHAPE_FAIL names the half whose test fails, or build-HALF the half whose build fails.
if("$ENV{SHAPE_FAIL}" STREQUAL "build-${half}")
  message(FATAL_ERROR "planted: the ${half} build fails")
endif()
if(BRISQUELL_TESTS AND NOT DEFINED ENV{SHAPE_WITHOUT_TESTS})
  enable_testing()
  add_test(NAME shape_test COMMAND sh -c "[ \"\${SHAPE_FAIL:-}\" != ${half} ] && exec \"\$0\"" ${program})
endif()
CMAKE

cd "$clone"
if [ -n "$planted" ]; then
  # A plain failure once ended the command before the sanitizer half began.
  passed="passed (100% tests passed" failed="FAILED (0% tests passed, 1 tests failed out of 1)"
  unbuilt="FAILED before its tests ran"
  case "$planted" in
    plain) expected=("plain half: $failed" "sanitizer half: $passed") ;;
    sanitizer) expected=("plain half: $passed" "sanitizer half: $failed") ;;
    build-plain) expected=("plain half: $unbuilt" "sanitizer half: $passed") ;;
    build-sanitizer) expected=("plain half: $passed" "sanitizer half: $unbuilt") ;;
    *) fail "no such planted failure: $planted" ;;
  esac
  if SHAPE_FAIL="$planted" bash scripts/test.sh > "$work/test.log" 2>&1; then
    cat "$work/test.log"
    fail "test.sh succeeded with $planted failing"
  fi
  for line in "${expected[@]}"; do
    grep -qF "$line" "$work/test.log" || { cat "$work/test.log"; fail "$planted failing: no '$line'"; }
  done
  echo "ok"
  exit 0
fi

bash scripts/run.sh > "$work/run.log" 2>&1 || { cat "$work/run.log"; fail "run.sh failed"; }
[ -x run/callmere ] && [ -e run/Callmere.mdb ] || fail "run.sh prepared no program directory"
grep -q '^CMAKE_BUILD_TYPE:[A-Z]*=Release$' build-run/CMakeCache.txt || fail "the program is not built optimised without debug information"
[ ! -e build ] || fail "run.sh configured the tests' build folder"

bash scripts/test.sh > "$work/test.log" 2>&1 || { cat "$work/test.log"; fail "test.sh failed"; }
grep -q 'tests passed, 0 tests failed out of 1' "$work/test.log" || { cat "$work/test.log"; fail "test.sh ran no test"; }

# A build folder configured without tests (as the earlier run.sh left it): tests again.
rm -rf build
cmake -S . -B build -G Ninja -DBRISQUELL_TESTS=OFF > /dev/null || fail "configure"
bash scripts/test.sh > "$work/test.log" 2>&1 || { cat "$work/test.log"; fail "test.sh failed after a build without tests"; }
grep -q 'out of 1' "$work/test.log" || { cat "$work/test.log"; fail "test.sh ran no test after a build without tests"; }

# No test at all: the test command says so and fails.
rm -rf build
if SHAPE_WITHOUT_TESTS=1 bash scripts/test.sh > "$work/test.log" 2>&1; then
  cat "$work/test.log"
  fail "test.sh succeeded without running a test"
fi
echo "ok"
