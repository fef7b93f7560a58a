#!/usr/bin/env bash
# Runs the suites whose outcome hangs on the machine's time (the X suites, those of signals
# and of processes ended at a moment, those of threads, waits and one core) ROUNDS times in
# each of three ways a machine is busy: four copies of them at once, two cores both busy
# with another loop, one core busy with another loop; the cores are the first one or two
# of those the script may run on (all of the machine's, or those taskset gives it). A
# test that held on the developer's quiet machine failed on a fresh one, under two busy
# cores and beside its own copies. Prints for each test how many of its runs passed in
# each way, names every failure with its way, round and output, and fails on any.
# Builds as the test command does first (build/, or $BUILD_DIR); keeps every run's log and
# results in build/contention/.
# Usage: bash scripts/contention.sh [ROUNDS [REGEX]]   (20 rounds by default; REGEX: only
# the chosen tests whose names it matches, as a failure is looked at again)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
rounds="${1:-20}"
if ! [[ "$rounds" =~ ^[1-9][0-9]*$ ]]; then
  echo "usage: $0 [ROUNDS [REGEX]]" >&2
  exit 2
fi
build="${BUILD_DIR:-$root/build}"
copies=4
began=$(date +%s)

"$root/scripts/build.sh" -DBRISQUELL_TESTS=ON -DBRISQUELL_WERROR=ON
out="$build/contention"
rm -rf "$out"
mkdir -p "$out"

# Besides every test labelled x11 (brisquell_xvfb_test), these by name.
suites=(
  # The session's end as signals bring it; runs killed at their moments and what a
  # killed process leaves (named objects and their reaper, file locks, a second run).
  'SessionEnd\.'
  'Kernel\.'
  'DurableTest\.'
  'FileStreamTest\.AFileLock'
  'AppTest\.ASecondRun'
  # Work on threads beside the caller, waits for another process or thread, one core.
  'SideBySide\.'
  'ReadAhead\.'
  'LargeBlocks\.'
  'Shell\.'
  'UclSynch\.'
  'WinSystemTest\.'
  'CanvasHeldText\.'
  'WinPaintTest\.'
  'CxNavigator'
  'AppTest\.TheFirstSearchTakes'
  'TableCopy\.[A-Za-z]*(Whenever|Beside|ReadAhead|OnOneCore|ReadApart|KeyWhile|Idle)'
)
# Listed once before any copies run side by side: the listing also writes each program's
# list of tests, which two ctest runs at once wrote over each other and read half made.
names=$({
  ctest --test-dir "$build" -N -L '^x11$'
  ctest --test-dir "$build" -N -R "^($(IFS='|' && echo "${suites[*]}"))"
} | sed -n 's/^ *Test *#[0-9]*: //p' | sort -u | grep -E -- "${2:-.}" || true)
if [ -z "$names" ]; then
  echo "no test chosen: is $build built with the tests?" >&2
  exit 1
fi
selection="^($(sed 's/[][\.*^$+?()|]/\\&/g' <<<"$names" | paste -sd '|'))\$"
echo "$(wc -l <<<"$names") tests, $rounds rounds"

# The busy ways keep to the cores the script was given. Pinned to cores 0 and 1 whatever
# it was given, two runs side by side on other cores met there, and under a cpuset that
# holds neither, taskset failed each run of those ways.
mapfile -t cores < <(python3 -c 'import os; print("\n".join(map(str, sorted(os.sched_getaffinity(0)))))')
one="${cores[0]}"
two=("${cores[@]:0:2}")

loops=()
busy() {
  taskset -c "$1" bash -c 'while :; do :; done' &
  loops+=($!)
}
unbusy() {
  for pid in ${loops[@]+"${loops[@]}"}; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  loops=()
}
trap unbusy EXIT

# One ctest run of the chosen tests as TAG, on the cores CPUS (all where empty), JOBS at
# a time. Its failures are counted from its results below.
run() {
  local tag="$1" cpus="$2" jobs="$3"
  local pin=()
  [ -n "$cpus" ] && pin=(taskset -c "$cpus")
  # Screenshots in a folder of the run's own: copies at once share the build folder.
  BRISQUELL_ARTIFACTS="$out/artifacts/$tag" ${pin[@]+"${pin[@]}"} ctest --test-dir "$build" -R "$selection" \
    -j "$jobs" --output-on-failure \
    --output-junit "$out/$tag.xml" >"$out/$tag.log" 2>&1 || true
  echo "  $tag: $(grep -E '^[0-9]+% tests passed' "$out/$tag.log" || echo "no result (see $out/$tag.log)")"
}

for round in $(seq "$rounds"); do
  echo "round $round of $rounds"
  for copy in $(seq "$copies"); do
    run "copies.$round.$copy" "" 2 &
  done
  wait
  for core in "${two[@]}"; do busy "$core"; done
  run "two-cores.$round" "$(IFS=, && echo "${two[*]}")" 2
  unbusy
  busy "$one"
  run "one-core.$round" "$one" 1
  unbusy
done

status=0
python3 - "$out" "$rounds" "$copies" <<'PY' || status=$?
import glob, os, sys
import xml.etree.ElementTree as ET

out, rounds, copies = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
ways = [("copies", rounds * copies), ("two-cores", rounds), ("one-core", rounds)]
counts = {}  # name -> way -> [passed, skipped, runs]
failures = []
os.makedirs(os.path.join(out, "failures"), exist_ok=True)
for way, expected in ways:
    tags = sorted(os.path.basename(p)[:-4] for p in glob.glob(os.path.join(out, way + ".*.log")))
    for tag in tags:
        path = os.path.join(out, tag + ".xml")
        if not os.path.exists(path):
            failures.append((tag, "(the whole run)", "no results: " + os.path.join(out, tag + ".log")))
            continue
        for case in ET.parse(path).getroot().iter("testcase"):
            name = case.get("name")
            c = counts.setdefault(name, {}).setdefault(way, [0, 0, 0])
            c[2] += 1
            skipped = case.find("skipped")
            if case.find("failure") is None and case.get("status") != "fail" and (
                    case.get("status") == "run" or
                    (skipped is not None and skipped.get("message") == "SKIP_REGULAR_EXPRESSION_MATCHED")):
                c[0 if case.get("status") == "run" else 1] += 1
                continue
            text = case.findtext("system-out") or ""
            file = os.path.join(out, "failures", tag + "." + name.replace("/", "_") + ".txt")
            with open(file, "w") as f:
                f.write(text)
            failure = case.find("failure")
            why = (failure.get("message") if failure is not None else "") or (
                skipped.get("message") if skipped is not None else "") or case.get("status") or "failed"
            failures.append((tag, name, "%s; output: %s" % (why, file)))

width = max([len(n) for n in counts] + [4])
print("\n%-*s  %s" % (width, "test", "  ".join("%12s" % w for w, _ in ways)))
for name in sorted(counts):
    cells = []
    for way, expected in ways:
        passed, skipped, runs = counts[name].get(way, [0, 0, 0])
        if runs != expected:
            failures.append((way, name, "ran %d times of %d" % (runs, expected)))
        cells.append("%12s" % ("%d/%d%s" % (passed + skipped, expected, " skip" if skipped else "")))
    print("%-*s  %s" % (width, name, "  ".join(cells)))
if failures:
    print("\n%d failures:" % len(failures))
    for tag, name, why in failures:
        print("  %s in %s: %s" % (name, tag, why))
    sys.exit(1)
print("\nevery run of every test passed")
PY
echo "contention: $(($(date +%s) - began)) s"
exit $status
