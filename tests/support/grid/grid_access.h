// The grid's own state and steps that tests assert or drive where no public operation
// reaches them; the grid lets this one class in.
#pragma once

#include "grid/dbgrid/dbgrideh.h"

#include <utility>

// Defines a static forwarder with the same name as the grid member it calls. decltype(auto) passes
// the member's return type through unchanged, so a method that returns a reference gives the test
// that reference and not a copy. The arguments are perfectly forwarded, and an empty pack leaves
// the member's own default arguments in effect. Because each argument's type is deduced, a braced
// list such as {1, 2} can't be passed; name the type instead, as in TPoint(1, 2). Grid's type
// doesn't depend on A, so the member's name is looked up where the macro is expanded.
#define BRI_GRID_TEST_ACCESS(Name)                                 \
  template <class... A>                                            \
  static decltype(auto) Name(TCustomDBGridEh* Grid, A&&... Args) { \
    return Grid->Name(std::forward<A>(Args)...);                   \
  }

// Holds no state: each entry runs on the grid passed as its first argument, and a pointer to a
// derived grid converts implicitly. Access is checked inside this struct's functions, so a test
// writes TDBGridEhTestAccess::TitleRowHeight(Grid) and needs no access of its own. Renaming or
// removing a listed member in the grid means changing its entry here.
struct TDBGridEhTestAccess {
  BRI_GRID_TEST_ACCESS(AcquireFocus)
  BRI_GRID_TEST_ACCESS(BufferedPaint)
  BRI_GRID_TEST_ACCESS(BuildIndicatorTitleMenu)
  BRI_GRID_TEST_ACCESS(CalcMaxTopLeftCell)
  BRI_GRID_TEST_ACCESS(CalcTitleLineHeight)
  BRI_GRID_TEST_ACCESS(CellParams)
  BRI_GRID_TEST_ACCESS(ColumnHasFilterCell)
  BRI_GRID_TEST_ACCESS(CurrentGroupNode)
  BRI_GRID_TEST_ACCESS(DataCellSelected)
  BRI_GRID_TEST_ACCESS(DefaultApplySorting)
  BRI_GRID_TEST_ACCESS(DefaultMoveRecords)
  BRI_GRID_TEST_ACCESS(DefaultRowHeightEh)
  BRI_GRID_TEST_ACCESS(DragLineX)
  BRI_GRID_TEST_ACCESS(DragSourceRow)
  BRI_GRID_TEST_ACCESS(DragTargetLevel)
  BRI_GRID_TEST_ACCESS(DragTargetRow)
  BRI_GRID_TEST_ACCESS(EditButtonHeight)
  BRI_GRID_TEST_ACCESS(EditButtonWidth)
  BRI_GRID_TEST_ACCESS(FieldValueChanged)
  BRI_GRID_TEST_ACCESS(FilterColumn)
  BRI_GRID_TEST_ACCESS(FilterEditorActive)
  BRI_GRID_TEST_ACCESS(FilterListColumn)
  BRI_GRID_TEST_ACCESS(FilterListShown)
  BRI_GRID_TEST_ACCESS(FilterPopupList)
  BRI_GRID_TEST_ACCESS(FilterRowCount)
  BRI_GRID_TEST_ACCESS(GetDataAreaRect)
  BRI_GRID_TEST_ACCESS(GetDataRowCount)
  BRI_GRID_TEST_ACCESS(GetDataRowHeight)
  BRI_GRID_TEST_ACCESS(GotoGroupNode)
  BRI_GRID_TEST_ACCESS(GroupIndent)
  BRI_GRID_TEST_ACCESS(GroupPanelHeight)
  BRI_GRID_TEST_ACCESS(GroupingStructureChanged)
  BRI_GRID_TEST_ACCESS(HideFilterEditor)
  BRI_GRID_TEST_ACCESS(IncSearchActive)
  BRI_GRID_TEST_ACCESS(IncSearchText)
  BRI_GRID_TEST_ACCESS(IsActiveRow)
  BRI_GRID_TEST_ACCESS(InplaceFilterEditor)
  BRI_GRID_TEST_ACCESS(InsertRecord)
  BRI_GRID_TEST_ACCESS(LayoutCount)
  BRI_GRID_TEST_ACCESS(LayoutLock)
  BRI_GRID_TEST_ACCESS(MemTableShowsTree)
  BRI_GRID_TEST_ACCESS(MouseState)
  BRI_GRID_TEST_ACCESS(MouseTracking)
  BRI_GRID_TEST_ACCESS(MoveRecords)
  BRI_GRID_TEST_ACCESS(MultiSortPending)
  BRI_GRID_TEST_ACCESS(NeedsBufferedPaint)
  BRI_GRID_TEST_ACCESS(PointInTitleFilterButton)
  BRI_GRID_TEST_ACCESS(PressedFilterButtonRect)
  BRI_GRID_TEST_ACCESS(PressedTitleCol)
  BRI_GRID_TEST_ACCESS(RecNoOfDataRow)
  BRI_GRID_TEST_ACCESS(RestoreActiveRecord)
  BRI_GRID_TEST_ACCESS(RowDetailData)
  BRI_GRID_TEST_ACCESS(RowPanelColumnRect)
  BRI_GRID_TEST_ACCESS(RowPanelHeight)
  BRI_GRID_TEST_ACCESS(RowPanelWidth)
  BRI_GRID_TEST_ACCESS(ScrollTimerActive)
  BRI_GRID_TEST_ACCESS(ScrollTimerPeriod)
  BRI_GRID_TEST_ACCESS(SelectRecordForRow)
  BRI_GRID_TEST_ACCESS(SetTopRowClamped)
  BRI_GRID_TEST_ACCESS(ShowFilterEditor)
  BRI_GRID_TEST_ACCESS(ShowTitleFilterList)
  BRI_GRID_TEST_ACCESS(TitleButtonDown)
  BRI_GRID_TEST_ACCESS(TitleFilterButtonHitTest)
  BRI_GRID_TEST_ACCESS(TitleRoot)
  BRI_GRID_TEST_ACCESS(TitleRowHeight)
  BRI_GRID_TEST_ACCESS(TitleTextMargin)
  BRI_GRID_TEST_ACCESS(WriteBackEditText)
};
