#!/usr/bin/env bash
# The layering rules of the include check, one planted violation a case, each on a small
# tree with the real layers' folders: platform/core under platform/win and
# platform/shell, and a grid group of two libraries on them. The clean tree passes; the
# planted one fails and names exactly the planted fault.
#   upward-link  a library links one above it, with the include that needs it (the
#                include alone passed once the link list had the edge)
#   cycle        two libraries link each other (CMake accepts it without a word)
#   angle        a header of a library not linked, included in angle brackets (the check
#                saw quoted includes only)
#   unplaced     a new platform library that the layer order does not place
set -uo pipefail
root="$1" case="$2"
check="$root/scripts/check_includes.py"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL ($case): $*"; cat "$work/log" 2>/dev/null; exit 1; }

t="$work/tree"
mkdir -p "$t/platform/core" "$t/platform/win" "$t/platform/shell" "$t/grid/base" "$t/grid/dbgrid"
echo 'brisquell_library(platform_core)' > "$t/platform/core/CMakeLists.txt"
echo 'brisquell_library(platform_win DEPS platform_core)' > "$t/platform/win/CMakeLists.txt"
echo 'brisquell_library(platform_shell DEPS platform_core)' > "$t/platform/shell/CMakeLists.txt"
echo 'brisquell_library(grid_base DEPS platform_shell)' > "$t/grid/base/CMakeLists.txt"
echo 'brisquell_library(grid_dbgrid DEPS grid_base platform_win)' > "$t/grid/dbgrid/CMakeLists.txt"
for lib in platform/core/core platform/win/win platform/shell/shell grid/base/base grid/dbgrid/dbgrid; do
  echo '#pragma once' > "$t/$lib.h"
  echo "#include \"$lib.h\"" > "$t/$lib.cpp"
done
printf '#include <vector>\n#include <platform/core/core.h>\n' >> "$t/platform/shell/shell.cpp"
printf '#include "grid/base/base.h"\n#include "platform/shell/shell.h"\n' >> "$t/grid/dbgrid/dbgrid.cpp"
python3 "$check" "$t" > "$work/log" || fail "the clean tree fails"

case "$case" in
  upward-link)
    echo 'brisquell_library(platform_win DEPS platform_core platform_shell)' > "$t/platform/win/CMakeLists.txt"
    echo '#include "platform/shell/shell.h"' >> "$t/platform/win/win.cpp"
    expected='platform/win/CMakeLists.txt: platform_win links platform_shell of platform/shell/, which is not below it' ;;
  cycle)
    # grid_base may link grid_dbgrid as far as the layers go (one group); the cycle is
    # what is wrong.
    echo 'brisquell_library(grid_base DEPS platform_shell grid_dbgrid)' > "$t/grid/base/CMakeLists.txt"
    expected='link cycle grid_base -> grid_dbgrid -> grid_base' ;;
  angle)
    echo '#include <grid/base/base.h>' >> "$t/platform/win/win.cpp"
    expected='platform/win/win.cpp:2: includes grid/base/base.h of grid/base/, which platform_win does not link' ;;
  unplaced)
    mkdir -p "$t/platform/newlib"
    echo 'brisquell_library(platform_newlib DEPS platform_core)' > "$t/platform/newlib/CMakeLists.txt"
    expected='platform/newlib/CMakeLists.txt: platform_newlib is in no layer of the order' ;;
  *) fail "no such case" ;;
esac
python3 "$check" "$t" > "$work/log" && fail "the planted fault passes"
grep -qF "$expected" "$work/log" || fail "not named: $expected"
[ "$(grep -vc '^include check:' "$work/log")" = 1 ] || fail "more than the planted fault"
echo "layer check ($case): fails on the planted fault and names it"
