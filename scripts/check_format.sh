#!/usr/bin/env bash
# Fails, naming the files, when a C++ source of the tree is not laid out as .clang-format
# says (Debian's clang-format, which scripts/deps.sh installs); with --fix, lays them out.
# Without a formatter that runs, it fails too: a check that cannot look passes nothing.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
if ! command -v clang-format >/dev/null 2>&1; then
  echo "check_format.sh: clang-format is not installed (scripts/deps.sh installs it)" >&2
  exit 1
fi
list() {
  if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files -z -- '*.cpp' '*.h'
  else
    find . \( -name 'build*' -o -name .git \) -prune -o \( -name '*.cpp' -o -name '*.h' \) -print0
  fi
}
if [ "${1:-}" = --fix ]; then
  list | xargs -0 -r -P "$(nproc)" -n 40 clang-format -i
  exit 0
fi
status=0
out=$(list | xargs -0 -r -P "$(nproc)" -n 40 clang-format --dry-run --Werror 2>&1) || status=$?
bad=$(printf '%s\n' "$out" | { grep -oE '^[^:]+\.(cpp|h):[0-9]+:[0-9]+: error: code should be clang-formatted' || true; } |
      cut -d: -f1 | sort -u)
if [ -n "$bad" ]; then
  echo "Not laid out as .clang-format says (scripts/check_format.sh --fix lays them out):" >&2
  echo "$bad" >&2
  exit 1
fi
# clang-format failed without naming a misformatted file: an unreadable .clang-format, a
# formatter that does not start.
if [ "$status" != 0 ]; then
  echo "check_format.sh: clang-format failed:" >&2
  printf '%s\n' "$out" | head -20 >&2
  exit 1
fi
