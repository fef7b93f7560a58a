#!/usr/bin/env bash
# The include check of the test command: the tree passes; a copy of it with planted wrong
# includes fails and names each one; a small tree of the same shape shows each rule
# (own folder, linked libraries through what they link publicly, no cx/ below it); the
# copy with the shell linking the framework above it again fails too.
set -uo pipefail
root="$1"
check="$root/scripts/check_includes.py"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

python3 "$check" "$root" > "$work/tree.log" || { cat "$work/tree.log"; fail "the tree does not pass"; }

# A copy of the tree's sources with two wrong includes: the window layer reaching up into
# the framework, and the grid reaching the second control library.
copy="$work/copy"
mkdir -p "$copy"
(cd "$root" && find . \( -name 'build*' -o -name '.git' \) -prune -o \
   \( -name CMakeLists.txt -o -name '*.cmake' -o -name '*.h' -o -name '*.cpp' \) -print |
   tar -cf - -T -) | tar -xf - -C "$copy" || fail "copying the tree"
mkdir -p "$copy/cx/base"
echo '#pragma once' > "$copy/cx/base/cxclasses.h"
echo '#include "platform/vcl/controls.h"' >> "$copy/platform/win/focus.cpp"
echo '#include "cx/base/cxclasses.h"' >> "$copy/grid/base/gridseh.h"
# The shell once linked the framework above it and used none of it.
sed -i 's/^brisquell_library(platform_shell DEPS /&platform_vcl /' "$copy/platform/shell/CMakeLists.txt"
python3 "$check" "$copy" > "$work/copy.log" && fail "planted includes pass"
grep -q '^platform/win/focus.cpp:[0-9]*: includes platform/vcl/controls.h of platform/vcl/, which platform_win does not link' "$work/copy.log" ||
  { cat "$work/copy.log"; fail "the window layer's include of the framework is not named"; }
grep -q '^grid/base/gridseh.h:[0-9]*: includes cx/base/cxclasses.h: nothing under' "$work/copy.log" ||
  { cat "$work/copy.log"; fail "the grid's include of cx/ is not named"; }
grep -q '^platform/shell/CMakeLists.txt: platform_shell links platform_vcl of platform/vcl/, which is not below it' "$work/copy.log" ||
  { cat "$work/copy.log"; fail "the shell's link to the framework above it is not named"; }
[ "$(grep -c ': includes ' "$work/copy.log")" = 2 ] || { cat "$work/copy.log"; fail "more than the planted includes"; }

# A small tree: low <- mid (links low publicly, hidden privately) <- top.
t="$work/shape"
mkdir -p "$t/low" "$t/hidden" "$t/mid" "$t/top" "$t/platform/core" "$t/cx/c" "$t/loose"
cat > "$t/CMakeLists.txt" <<'EOF'
add_subdirectory(low)
EOF
echo 'brisquell_library(low)' > "$t/low/CMakeLists.txt"
echo 'brisquell_library(hidden)' > "$t/hidden/CMakeLists.txt"
echo 'brisquell_library(mid DEPS low PRIVATE_DEPS hidden)' > "$t/mid/CMakeLists.txt"
echo 'brisquell_library(top DEPS mid)  # a comment (with parentheses)' > "$t/top/CMakeLists.txt"
echo 'brisquell_library(c DEPS low)' > "$t/cx/c/CMakeLists.txt"
echo 'brisquell_library(p DEPS low)' > "$t/platform/core/CMakeLists.txt"
for f in low/low.h hidden/hidden.h mid/mid.h cx/c/c.h platform/core/p.h loose/loose.h; do
  echo '#pragma once' > "$t/$f"
done
printf '#include "mid.h"\n#include "hidden/hidden.h"\n#include "low/low.h"\n#include <vector>\n#include "generated.h"\n' > "$t/mid/mid.cpp"
printf '#include "top/top.h"\n#include "mid/mid.h"\n#include "low/low.h"\n' > "$t/top/top.cpp"
echo '#pragma once' > "$t/top/top.h"
python3 "$check" "$t" > "$work/shape.log" || { cat "$work/shape.log"; fail "a tree within its links fails"; }

printf '#include "hidden/hidden.h"\n' >> "$t/top/top.cpp"
printf '#include "loose/loose.h"\n' >> "$t/top/top.h"
printf '#include "cx/c/c.h"\n' > "$t/platform/core/p.cpp"
echo 'brisquell_library(p DEPS low c)' > "$t/platform/core/CMakeLists.txt"
python3 "$check" "$t" > "$work/shape.log" && fail "a tree across its links passes"
for expected in \
  'top/top.cpp:4: includes hidden/hidden.h of hidden/, which top does not link' \
  'top/top.h:2: includes loose/loose.h, which belongs to no library' \
  'platform/core/p.cpp:1: includes cx/c/c.h: nothing under' \
  'platform/core/CMakeLists.txt: p links c of cx/'; do
  grep -qF "$expected" "$work/shape.log" || { cat "$work/shape.log"; fail "not named: $expected"; }
done
echo "include check: passes on the tree, fails on each planted include"
