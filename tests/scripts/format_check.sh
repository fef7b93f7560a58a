#!/usr/bin/env bash
# The format check of the test command, on a small tree of its own: a laid-out source
# passes, a misformatted one fails and is named, --fix lays it out; without clang-format
# on PATH, or with a .clang-format it cannot read, the check fails and says why (it once
# passed a misformatted file when clang-format was not installed).
set -uo pipefail
root="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; cat "$work/log" 2>/dev/null; exit 1; }
command -v clang-format >/dev/null || fail "clang-format is not installed (scripts/deps.sh)"

t="$work/tree"
mkdir -p "$t/scripts" "$t/lib"
cp "$root/scripts/check_format.sh" "$t/scripts/"
cp "$root/.clang-format" "$t/"
printf 'int F() { return 1; }\n' > "$t/lib/good.cpp"
printf '#pragma once\nint G();\n' > "$t/lib/good.h"
check() { bash "$t/scripts/check_format.sh" "$@" > "$work/log" 2>&1; }

check || fail "a laid-out tree fails"
printf 'int  H( ){return 2;}\n' > "$t/lib/bad.cpp"
check && fail "a misformatted file passes"
grep -qx './lib/bad.cpp' "$work/log" || fail "the misformatted file is not named"
grep -q 'good' "$work/log" && fail "a laid-out file is named"

# The tools the check uses, but not clang-format: it must not pass the misformatted file
# unseen.
bin="$work/bin"
mkdir -p "$bin"
for tool in bash env dirname git find xargs nproc grep cut sort head tr; do
  ln -s "$(command -v "$tool")" "$bin/$tool" || fail "no $tool"
done
for mode in check fix; do
  args=(); [ "$mode" = fix ] && args=(--fix)
  PATH="$bin" check "${args[@]}" && fail "without clang-format ($mode) passes"
  grep -q 'clang-format is not installed' "$work/log" || fail "without clang-format ($mode): not named"
done
cmp -s <(printf 'int  H( ){return 2;}\n') "$t/lib/bad.cpp" || fail "the file changed without a formatter"

# A .clang-format the formatter cannot read.
cp "$t/.clang-format" "$work/clang-format.good"
printf 'NoSuchKey: 1\n' >> "$t/.clang-format"
rm "$t/lib/bad.cpp"
check && fail "an unreadable .clang-format passes"
grep -q 'clang-format failed' "$work/log" || fail "the unreadable .clang-format is not reported"
cp "$work/clang-format.good" "$t/.clang-format"

printf 'int  H( ){return 2;}\n' > "$t/lib/bad.cpp"
check --fix || fail "--fix fails"
check || fail "the tree fails after --fix"
echo "format check: passes a laid-out tree, fails a misformatted one and one without clang-format"
