#!/usr/bin/env bash
# Fails, naming the files, when a C++ source of the tree is not laid out as .clang-format
# says (Debian's clang-format, which scripts/deps.sh installs); with --fix, lays them out.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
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
bad=$(list | { xargs -0 -r -P "$(nproc)" -n 40 clang-format --dry-run --Werror 2>&1 || true; } |
      { grep -oE '^[^:]+\.(cpp|h):' || true; } | tr -d : | sort -u)
if [ -n "$bad" ]; then
  echo "Not laid out as .clang-format says (scripts/check_format.sh --fix lays them out):" >&2
  echo "$bad" >&2
  exit 1
fi
