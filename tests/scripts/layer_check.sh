#!/usr/bin/env bash
# The layering rules of the include check, one planted violation a case, each on a small
# tree with the real layers' folders: platform/core under platform/win and
# platform/shell, and a grid group of two libraries on them. The clean tree passes; the
# planted one fails and names exactly the planted faults.
#   upward-link  a library links one above it, with the include that needs it (the
#                include alone passed once the link list had the edge)
#   cycle        two libraries link each other (CMake accepts it without a word)
#   angle        a header of a library not linked, included in angle brackets (the check
#                saw quoted includes only)
#   unplaced     a new platform library that the layer order does not place
#   variable-link  a link named through a variable set before it (the check saw only
#                the literal names: this upward link passed)
#   module-list  the contact book's library linking the cx list of the cmake module,
#                which only its program may take, as units (lists were unseen)
#   units-code   the program linking a cx library for its code, not its units
#   parent-variable  a link named through a variable of the parent folder
#   unresolved   links through a variable never set, one set only after the link, one
#                set in a function, and a generator expression: refused, not skipped
set -uo pipefail
root="$1" case="$2"
check="$root/scripts/check_includes.py"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL ($case): $*"; cat "$work/log" 2>/dev/null; exit 1; }

t="$work/tree"
mkdir -p "$t/cmake" "$t/platform/core" "$t/platform/win" "$t/platform/shell" "$t/platform/vcl" "$t/grid/base" \
  "$t/grid/dbgrid" "$t/cx/base" "$t/app"
# The lists of the cmake module, as the top CMakeLists.txt includes it; a function's
# variables stay its own.
cat > "$t/CMakeLists.txt" <<'EOF'
include(cmake/Brisquell.cmake)
add_subdirectory(platform/core)
EOF
cat > "$t/cmake/Brisquell.cmake" <<'EOF'
function(brisquell_link_units target)
  set(BRISQUELL_CX_LIBRARIES)
  set(_late platform_core)
  target_link_libraries(${target} PRIVATE ${ARGN})
endfunction()
set(BRISQUELL_CX_LIBRARIES cx_base)
EOF
echo 'brisquell_library(platform_core)' > "$t/platform/core/CMakeLists.txt"
echo 'brisquell_library(platform_win DEPS platform_core)' > "$t/platform/win/CMakeLists.txt"
echo 'brisquell_library(platform_shell DEPS platform_core)' > "$t/platform/shell/CMakeLists.txt"
echo 'brisquell_library(platform_vcl)' > "$t/platform/vcl/CMakeLists.txt"
echo 'brisquell_library(grid_base DEPS platform_shell)' > "$t/grid/base/CMakeLists.txt"
echo 'brisquell_library(grid_dbgrid DEPS grid_base platform_win)' > "$t/grid/dbgrid/CMakeLists.txt"
echo 'brisquell_library(cx_base DEPS platform_shell)' > "$t/cx/base/CMakeLists.txt"
cat > "$t/app/CMakeLists.txt" <<'EOF'
set(_own_libraries grid_dbgrid)
brisquell_library(app DEPS ${_own_libraries} EXCLUDE main.cpp)
add_executable(callmere main.cpp)
target_link_libraries(callmere PRIVATE app)
brisquell_link_units(callmere ${BRISQUELL_CX_LIBRARIES})
EOF
printf '#include "app/app.h"\n' > "$t/app/main.cpp"
for lib in platform/core/core platform/win/win platform/shell/shell platform/vcl/vcl grid/base/base \
  grid/dbgrid/dbgrid cx/base/base app/app; do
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
    expected='grid/base/CMakeLists.txt: link cycle grid_base -> grid_dbgrid -> grid_base' ;;
  angle)
    echo '#include <grid/base/base.h>' >> "$t/platform/win/win.cpp"
    expected='platform/win/win.cpp:2: includes grid/base/base.h of grid/base/, which platform_win does not link' ;;
  unplaced)
    mkdir -p "$t/platform/newlib"
    echo 'brisquell_library(platform_newlib DEPS platform_core)' > "$t/platform/newlib/CMakeLists.txt"
    expected='platform/newlib/CMakeLists.txt: platform_newlib is in no layer of the order in scripts/check_includes.py' ;;
  variable-link)
    printf 'set(X platform_vcl)\ntarget_link_libraries(platform_core PUBLIC ${X})\n' >> "$t/platform/core/CMakeLists.txt"
    expected='platform/core/CMakeLists.txt: platform_core links platform_vcl of platform/vcl/, which is not below it' ;;
  module-list)
    sed -i 's/DEPS ${_own_libraries}/& ${BRISQUELL_CX_LIBRARIES}/' "$t/app/CMakeLists.txt"
    # The program then reaches it through the library, for its code.
    expected='app/CMakeLists.txt: app links cx_base of cx/
app/CMakeLists.txt: callmere links cx_base of cx/' ;;
  units-code)
    echo 'target_link_libraries(callmere PRIVATE cx_base)' >> "$t/app/CMakeLists.txt"
    expected='app/CMakeLists.txt: callmere links cx_base of cx/' ;;
  parent-variable)
    printf 'set(_shared platform_vcl)\nadd_subdirectory(base)\n' > "$t/grid/CMakeLists.txt"
    echo 'brisquell_library(platform_shell DEPS platform_core ${_shared})' > "$t/platform/shell/CMakeLists.txt"
    echo 'target_link_libraries(grid_base PRIVATE ${_shared})' >> "$t/grid/base/CMakeLists.txt"
    # The parent's variable reaches grid/base, not platform/shell.
    expected='platform/shell/CMakeLists.txt: brisquell_library of platform_shell names ${_shared}, which the check cannot resolve' ;;
  unresolved)
    printf 'target_link_libraries(grid_dbgrid PRIVATE ${NOWHERE} ${_late} $<$<BOOL:ON>:platform_vcl>)\nset(_late platform_core)\n' \
      >> "$t/grid/dbgrid/CMakeLists.txt"
    expected='grid/dbgrid/CMakeLists.txt: target_link_libraries of grid_dbgrid names ${NOWHERE}, which the check cannot resolve
grid/dbgrid/CMakeLists.txt: target_link_libraries of grid_dbgrid names ${_late}, which the check cannot resolve
grid/dbgrid/CMakeLists.txt: target_link_libraries of grid_dbgrid names $<$<BOOL:ON>:platform_vcl>, which the check cannot resolve' ;;
  *) fail "no such case" ;;
esac
python3 "$check" "$t" > "$work/log" && fail "the planted fault passes"
while IFS= read -r line; do
  grep -qxF "$line" "$work/log" || fail "not named: $line"
done <<< "$expected"
[ "$(grep -vc '^include check:' "$work/log")" = "$(wc -l <<< "$expected")" ] || fail "more than the planted faults"
echo "layer check ($case): fails on the planted fault and names it"
