#!/usr/bin/env bash
# Runs the seeded random sequences of a caller's steps for longer than the test command
# does, in the sanitizer build: on the data set alone (dataset), on the data-aware grid
# bound to it (dbgrid), on the table view bound to it (view), on that view's controller in
# grid mode (gridmode), on two views of one source (twoviews), on a view with a filter and a
# sort of its own (viewfilter), on a lookup combo box whose list it is (lookup) and on the
# details of a master's records that share it (masterdetail), or all of them side by side,
# each for the given seconds.
# Every seed runs in a process of its own; one that goes wrong is cut down to its
# shortest sequence, printed with its seed as a test to paste into the host's test file,
# and written to sequences/findings/. SEED names the first seed (the clock by default),
# STEPS the steps of a sequence, JOBS the build's jobs. Each host ends with how often it
# compared each thing under test.
#   bash scripts/sequences.sh [dataset|dbgrid|view|gridmode|twoviews|viewfilter|lookup|masterdetail|all] [SECONDS]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
sbuild="${SANITIZE_BUILD_DIR:-$root/build-sanitize}"
host="${1:-all}"
seconds="${2:-600}"
findings="$root/sequences/findings"

declare -A program=([dataset]=tests/platform/data/test_platform_data [dbgrid]=tests/grid/dbgrid/test_grid_dbgrid
                    [view]=tests/cx/gridviews/test_cx_gridviews [gridmode]=tests/cx/gridviews/test_cx_gridviews
                    [twoviews]=tests/cx/gridviews/test_cx_gridviews
                    [viewfilter]=tests/cx/gridviews/test_cx_gridviews
                    [lookup]=tests/cx/editors/popup/test_cx_editors_popup
                    [masterdetail]=tests/cx/data/test_cx_data)
declare -A test=([dataset]=DataSetSequences.DISABLED_LongRun [dbgrid]=DBGridSequences.DISABLED_LongRun
                 [view]=ViewSequences.DISABLED_LongRun [gridmode]=GridModeSequences.DISABLED_LongRun
                 [twoviews]=TwoViewsSequences.DISABLED_LongRun [viewfilter]=ViewFilterSequences.DISABLED_LongRun
                 [lookup]=LookupSequences.DISABLED_LongRun [masterdetail]=MasterDetailSequences.DISABLED_LongRun)
hosts=("$host")
if [ "$host" = all ]; then hosts=(dataset dbgrid view gridmode twoviews viewfilter lookup masterdetail); fi
for h in "${hosts[@]}"; do
  if [ -z "${program[$h]:-}" ]; then
    echo "no host $h: dataset, dbgrid, view, gridmode, twoviews, viewfilter, lookup, masterdetail or all" >&2
    exit 2
  fi
done

"$root/scripts/deps.sh"
cmake -S "$root" -B "$sbuild" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBRISQUELL_TESTS=ON \
  -DBRISQUELL_SANITIZE=ON -DBRISQUELL_BENCH=OFF >/dev/null
targets=()
for h in "${hosts[@]}"; do targets+=("$(basename "${program[$h]}")"); done
mapfile -t targets < <(printf '%s\n' "${targets[@]}" | sort -u)
ninja -C "$sbuild" -j "${JOBS:-$(nproc)}" "${targets[@]}"

mkdir -p "$findings"
logs="$(mktemp -d)"
trap 'rm -rf "$logs"' EXIT
pids=()
for h in "${hosts[@]}"; do
  (
    cd "$sbuild/$(dirname "${program[$h]}")"
    BRISQUELL_SEQUENCES_SECONDS="$seconds" BRISQUELL_SEQUENCES_FINDINGS="$findings" \
      BRISQUELL_SEQUENCES_SEED="${SEED:-$(date +%s)}" BRISQUELL_SEQUENCES_STEPS="${STEPS:-}" \
      "$sbuild/${program[$h]}" --gtest_also_run_disabled_tests --gtest_filter="${test[$h]}" --gtest_brief=1
  ) >"$logs/$h.log" 2>&1 &
  pids+=($!)
done
status=0
for i in "${!hosts[@]}"; do
  wait "${pids[$i]}" || status=1
  cat "$logs/${hosts[$i]}.log"
done
# A seed that went wrong fails the run as well as a program that did.
if grep -qh "went wrong$" "$logs"/*.log; then status=1; fi
exit $status
