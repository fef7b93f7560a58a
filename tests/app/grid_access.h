// The grid's own state and steps that the tests of this program assert or drive where no
// public operation reaches them; the grid lets this one class in.
#pragma once

#include "grid/dbgrid/dbgrideh.h"

#include <utility>

#define BRI_GRID_TEST_ACCESS(Name)                                   \
  template <class... A>                                             \
  static decltype(auto) Name(TCustomDBGridEh* Grid, A&&... Args) { \
    return Grid->Name(std::forward<A>(Args)...);                    \
  }

struct TDBGridEhTestAccess {
  BRI_GRID_TEST_ACCESS(DefaultApplySorting)
  BRI_GRID_TEST_ACCESS(PressedTitleCol)
  BRI_GRID_TEST_ACCESS(TitleButtonDown)
};
