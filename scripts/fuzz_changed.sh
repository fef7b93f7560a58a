#!/usr/bin/env bash
# Fuzzes longer the targets whose code changed: the test command runs every target a few
# seconds, too short to find what a few minutes find, and a change gets those minutes
# where it can break something. A target's code is what `brisquell_fuzz -code` names for
# it; the change is what git shows against the merge base with main (or with the
# revision in BRISQUELL_FUZZ_BASE), work not yet committed and new files included. On main
# itself, as CI runs it, the change is the last day of main's own commits before HEAD, so
# what just landed gets the minutes. The SECONDS are for all of the chosen targets
# together; where git or the base is missing, all targets share them.
#   bash scripts/fuzz_changed.sh FUZZER SECONDS [FINDINGS]   runs the chosen targets
#   bash scripts/fuzz_changed.sh FUZZER -list                names them
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
fuzz="$1"
seconds="$2"
findings="${3:-$root/fuzz/findings}"

base=""
if git -C "$root" rev-parse --git-dir >/dev/null 2>&1; then
  for ref in ${BRISQUELL_FUZZ_BASE:-} main origin/main; do
    if base=$(git -C "$root" merge-base HEAD "$ref" 2>/dev/null); then break; fi
    base=""
  done
  if [ -n "$base" ] && [ "$base" = "$(git -C "$root" rev-parse HEAD)" ]; then
    day_before=$(( $(git -C "$root" log -1 --format=%ct HEAD) - 86400 ))
    base=$(git -C "$root" rev-list --first-parent -1 --before="$day_before" HEAD || true)
  fi
fi

chosen=()
if [ -z "$base" ]; then
  mapfile -t chosen < <("$fuzz" -list)
  why="no base to compare with: all targets"
else
  changed=$({
    git -C "$root" diff --name-only "$base"
    git -C "$root" ls-files --others --exclude-standard
  })
  while read -r name code; do
    for prefix in $code; do
      if grep -q "^$prefix" <<<"$changed"; then
        chosen+=("$name")
        break
      fi
    done
  done < <("$fuzz" -code)
  why="changed since $(git -C "$root" rev-parse --short "$base")"
fi

if [ "$seconds" = -list ]; then
  printf '%s\n' ${chosen[@]+"${chosen[@]}"}
  exit 0
fi
if [ ${#chosen[@]} -eq 0 ]; then
  echo "fuzz_changed: no target's code $why"
  exit 0
fi
# Each its share, at least as long as the test command's own short run.
each=$((seconds / ${#chosen[@]}))
if [ "$each" -lt 4 ]; then each=4; fi
echo "fuzz_changed: ${chosen[*]} ($why), $each s each"
# In one process: each start under the sanitizers costs a second or more.
list=$(IFS=,; echo "${chosen[*]}")
exec "$fuzz" "$list" -seconds "$each" -findings "$findings"
