// The grid model: counts, extent lists, the draw information, hit tests, cell
// rectangles, count changes, line moves and streaming of widths.
#include "grid_fixture.h"

#include "platform/core/formres.h"

namespace gridtest {
namespace {

TEST(ExtentLists, InsertAndDeleteShiftTheEntriesAfterThem) {
  TIntegerArray list;
  ResizeExtentList(list, 4, 10);
  EXPECT_EQ(list, (TIntegerArray{4, 10, 10, 10, 10}));
  list = {4, 1, 2, 3, 4};
  ModifyExtentList(list, 1, 2, 9);  // two lines inserted before line 1
  EXPECT_EQ(list, (TIntegerArray{6, 1, 9, 9, 2, 3, 4}));
  ModifyExtentList(list, 1, -2, 9);  // and deleted again
  EXPECT_EQ(list, (TIntegerArray{4, 1, 2, 3, 4}));
  ResizeExtentList(list, 2, 0);  // shrinking keeps the first lines
  EXPECT_EQ(list, (TIntegerArray{2, 1, 2}));
  // Resizing to 0 drops the count element too, so a list without lines is empty and not {0}.
  ResizeExtentList(list, 0, 0);
  EXPECT_TRUE(list.empty());
  list = {4, 1, 2, 3, 4};
  // Here the positions are list elements and not line numbers: the 1 at element 1 moves to element
  // 3, and the two between shift down.
  MoveExtentEntry(list, 1, 3);
  EXPECT_EQ(list, (TIntegerArray{4, 2, 3, 1, 4}));
  EXPECT_TRUE(SameExtentLists({}, {}));
  EXPECT_FALSE(SameExtentLists({}, {1, 5}));
  EXPECT_FALSE(SameExtentLists({2, 5, 6}, {2, 5, 7}));
}

TEST(ExtentLists, ViolationsRaiseWithTheirTexts) {
  struct Case {
    TIntegerArray list;
    int index, amount;
    const char* text;
  } cases[] = {
      {{2, 1, 1}, 3, 1, "Grid index out of range"},
      {{2, 1, 1}, -1, 1, "Grid index out of range"},
      {{2, 1, 1}, 0, -3, "Too many rows or columns deleted"},
      {{2, 1, 1}, 2, MaxExtentListCount, "Grid too large for operation"},
  };
  // For two lines, index 2 is still valid and means the end, so the last case fails on size and
  // not on index. Each failure must leave the list as it was, hence the copy.
  for (Case& c : cases) {
    TIntegerArray before = c.list;
    try {
      ModifyExtentList(c.list, c.index, c.amount, 0);
      ADD_FAILURE() << c.text;
    } catch (const EInvalidGridOperationEh& e) {
      EXPECT_EQ(e.Message(), c.text);
    }
    EXPECT_EQ(c.list, before);
  }
}

class GridModel : public GridTest {};

TEST_F(GridModel, ANewGridHasTheDefaults) {
  TTestGrid* g = new TTestGrid(nullptr);
  EXPECT_EQ(g->Width(), 320);
  EXPECT_EQ(g->Height(), 120);
  EXPECT_EQ(g->ColCount(), 5);
  EXPECT_EQ(g->RowCount(), 5);
  EXPECT_EQ(g->FixedCols(), 1);
  EXPECT_EQ(g->FixedRows(), 1);
  EXPECT_EQ(g->Current(), TGridCoord(1, 1));
  EXPECT_EQ(g->TopLeft(), TGridCoord(1, 1));
  EXPECT_EQ(g->Anchor(), TGridCoord(1, 1));
  EXPECT_EQ(g->Options(), (TGridOptionsEh{goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRangeSelect}));
  EXPECT_EQ(g->GridLineColor(), clBlack);
  // The line colour depends on the look: black in the classic one, mid grey once flat is set.
  g->SetFlat(true);
  EXPECT_EQ(g->GridLineColor(), TColor(0x808080));
  g->Free();
}

TEST_F(GridModel, CountsAndTheirErrors) {
  TTestGrid* g = new TTestGrid(nullptr);
  g->SetFixedCols(3);
  g->SetColCount(2);  // below FixedCols + 1: FixedCols goes first
  EXPECT_EQ(g->FixedCols(), 1);
  EXPECT_EQ(g->ColCount(), 2);
  // A count of 0 is raised to 1, and because the fixed count must stay below the column count, no
  // fixed column is left.
  g->SetColCount(0);
  EXPECT_EQ(g->ColCount(), 1);
  EXPECT_EQ(g->FixedCols(), 0);
  g->SetColCount(5);
  TGridCoord cur = g->Current();
  // Runs one call and compares the error text. A call that returns normally is recorded as a
  // failure.
  auto raises = [](const std::function<void()>& f, const char* text) {
    try {
      f();
      ADD_FAILURE() << "no error: " << text;
    } catch (const EInvalidGridOperationEh& e) {
      EXPECT_EQ(e.Message(), text);
    }
  };
  raises([&] { g->SetFixedCols(-1); }, "Grid index out of range");
  raises([&] { g->SetFixedCols(5); }, "Fixed column count must be less than column count");
  raises([&] { g->SetFixedRows(5); }, "Fixed row count must be less than row count");
  raises([&] { g->SetContraColCount(-1); }, "FContraColCount can not be negative.");
  raises([&] { g->SetContraRowCount(-2); }, "FContraRowCount can not be negative.");
  raises([&] { g->SetColWidths(-1, 10); }, "Grid index out of range");
  raises([&] { g->SetColWidths(5, 10); }, "Grid index out of range");
  raises([&] { g->SetRowHeights(5, 10); }, "Grid index out of range");
  raises([&] { g->SetTabStops(5, false); }, "Grid index out of range");
  raises([&] { g->SetCol(5); }, "Grid index out of range");
  // After all the refused calls the current cell and the contra count must still be what they
  // were, so errors leave no partial change.
  EXPECT_EQ(g->Current(), cur);
  EXPECT_EQ(g->ContraColCount(), 0);
  g->Free();
}

TEST_F(GridModel, AFailedContraCountChangeRestoresAndReports) {
  TTestGrid* g = new TTestGrid(nullptr);
  g->SetColWidths(2, 30);  // a width list makes the contra columns resize it
  try {
    g->SetContraColCount(MaxExtentListCount);
    ADD_FAILURE() << "accepted";
  } catch (const EInvalidGridOperationEh& e) {
    EXPECT_EQ(e.Message(), "Grid too large for operation");
  }
  EXPECT_EQ(g->ContraColCount(), 0);
  // Five columns plus the count element make 6, so the list is back to its length from before the
  // refused change.
  EXPECT_EQ(g->ColWidthsList().size(), 6u);
  EXPECT_EQ(g->ColWidths(2), 30);
  g->Free();
}

TEST_F(GridModel, ExtentsAnswerTheirDefaultsUntilSet) {
  TTestGrid* g = new TTestGrid(nullptr);
  g->SetContraColCount(2);
  EXPECT_TRUE(g->ColWidthsList().empty());
  EXPECT_EQ(g->ColWidths(6), 64);
  g->SetColWidths(3, 20);
  // Setting one width creates the whole list: 5 ordinary and 2 contra columns make 7 lines, with
  // the default 64 everywhere else.
  EXPECT_EQ(g->ColWidthsList(), (TIntegerArray{7, 64, 64, 64, 20, 64, 64, 64}));
  g->SetRowHeights(1, 40);
  g->SetDefaultRowHeight(24);  // unchanged default still drops every height
  EXPECT_TRUE(g->RowHeightsList().empty());
  EXPECT_EQ(g->RowHeights(1), 24);
  EXPECT_TRUE(g->TabStops(2));
  g->SetTabStops(2, false);
  EXPECT_FALSE(g->TabStops(2));
  EXPECT_TRUE(g->TabStops(1));
  g->Free();
}

TEST_F(GridModel, LinesAddedBeforeTheContraBandKeepEveryWidth) {
  TTestGrid* g = new TTestGrid(nullptr);
  g->SetContraColCount(1);
  // The widths run from 10 to 15, and the 15 belongs to the contra column at index 5, so it is
  // easy to follow below.
  for (int i = 0; i < g->FullColCount(); ++i) g->SetColWidths(i, 10 + i);
  // The two new columns go in before the contra column with the default 64. Shrinking to 4 then
  // removes the 14 and both 64s, and the 15 stays last.
  g->SetColCount(7);
  EXPECT_EQ(g->ColWidthsList(), (TIntegerArray{8, 10, 11, 12, 13, 14, 64, 64, 15}));
  g->SetColCount(4);
  EXPECT_EQ(g->ColWidthsList(), (TIntegerArray{5, 10, 11, 12, 13, 15}));
  g->Free();
}

TEST_F(GridModel, DrawInformationOfTheDefaultGrid) {
  // Without border and scroll bars the client area is exactly 320 x 120, so the positions below
  // can be worked out by hand.
  NewGrid(320, 120, [](TTestGrid* g) {
    g->SetBorderStyle(bsNone);
    g->SetScrollBars(ssNone);
  });
  TGridDrawInfoEh info;
  grid->ComputeLayoutInfo(info);
  EXPECT_EQ(info.Horz.EffectiveLineWidth, 1);
  EXPECT_EQ(info.Horz.FixedBoundary, 65);
  EXPECT_EQ(info.Vert.FixedBoundary, 25);
  EXPECT_EQ(info.Horz.GridBoundary, 320);
  // A column takes 64 + 1 pixels, so they end at 65, 130, 195, 260 and 325. Rows take 25, and row
  // 4 would end at 125, past the 120 available.
  EXPECT_EQ(info.Horz.LastFullVisibleCell, 3);  // column 4 ends at 325
  EXPECT_EQ(info.Horz.FullVisBoundary, 260);
  EXPECT_EQ(info.Vert.LastFullVisibleCell, 3);
  EXPECT_EQ(info.Horz.ContraStart, 320);
  EXPECT_EQ(grid->VisibleColumnCount(), 3);
  // A point on the line after a cell belongs to that cell.
  EXPECT_EQ(grid->CellAtClientPoint(64, 24), TGridCoord(0, 0));
  EXPECT_EQ(grid->CellAtClientPoint(65, 25), TGridCoord(1, 1));
  // The rectangle leaves out the grid line: the cell fills x 65 to 128, and x = 129 is the line,
  // though a hit test there still finds this cell.
  EXPECT_EQ(grid->CellRect(1, 1), TRect(65, 25, 129, 49));
  // The partly visible last column still gets a rectangle, cut at the area end.
  EXPECT_EQ(grid->CellRect(4, 1), TRect(260, 25, 320, 49));
  grid->SetLeftCol(2);
  EXPECT_TRUE(IsRectEmpty(grid->CellRect(1, 1)));
  EXPECT_EQ(grid->CellAtClientPoint(70, 30), TGridCoord(2, 1));
  // An out-of-boundary area on the left holds no cell.
  grid->OutBoundaryData()->SetLeftIndent(10);
  EXPECT_EQ(grid->CellAtClientPoint(5, 30), TGridCoord(-1, -1));
  EXPECT_EQ(grid->CellAtClientPoint(10, 30), TGridCoord(0, 1));
}

TEST_F(GridModel, FrozenColumnsAreTheLastFixedOnes) {
  NewGrid(400, 200, [](TTestGrid* g) {
    g->SetColCount(8);
    g->SetFixedCols(3);
    g->SetFrozenColCount(2);
    g->SetOptions(g->Options() + goColSizing);
  });
  TGridDrawInfoEh info;
  grid->ComputeLayoutInfo(info);
  // Three fixed columns of 65 pixels end at 195. Only the first is purely fixed, so the frozen
  // part begins at 65.
  EXPECT_EQ(info.Horz.FixedBoundary, 195);
  EXPECT_EQ(info.Horz.FrozenBoundary, 65);
  // Arrow keys reach the frozen columns, Home stops at the first scrollable one.
  grid->SetCurrentCell(3, 1, true, true, true);
  Key(VK_LEFT);
  Key(VK_LEFT);
  Key(VK_LEFT);
  // Three presses from column 3 pass 2 and 1, and the third stops there because column 0 is purely
  // fixed.
  EXPECT_EQ(grid->Col(), 1);
  Key(VK_HOME);
  EXPECT_EQ(grid->Col(), 3);
  // Frozen columns can be sized, the purely fixed one cannot.
  EXPECT_TRUE(grid->IsOverSizingLine(129, 10));
  EXPECT_FALSE(grid->IsOverSizingLine(64, 10));
}

TEST_F(GridModel, ContraBandsSitAtTheFarEdges) {
  NewGrid(400, 200, [](TTestGrid* g) {
    g->SetBorderStyle(bsNone);
    g->SetScrollBars(ssNone);
    g->SetColCount(20);
    g->SetRowCount(20);
    g->SetContraColCount(1);
    g->SetContraRowCount(1);
  });
  TGridDrawInfoEh info;
  grid->ComputeLayoutInfo(info);
  // The contra column and its line take 65 pixels, and one more pixel separates the band from the
  // scrolling cells. The band starts at 334 and its cell at 335.
  EXPECT_EQ(info.Horz.ContraStart, 400 - 65 - 1);
  EXPECT_EQ(info.Vert.ContraStart, 200 - 25 - 1);
  EXPECT_EQ(grid->CellRect(20, 20), TRect(335, 175, 399, 199));
  EXPECT_EQ(grid->CellAtClientPoint(350, 180), TGridCoord(20, 20));
  grid->SetLeftCol(5);
  EXPECT_EQ(grid->CellRect(20, 3), TRect(335, 75, 399, 99)) << "contra columns never scroll";
}

TEST_F(GridModel, MovingAColumnTakesItsWidthTabStopAndTheCurrentCell) {
  NewGrid(500, 200, [](TTestGrid* g) { g->SetColCount(6); });
  grid->SetColWidths(2, 30);
  grid->SetTabStops(2, false);
  grid->SetCurrentCell(2, 1, true, true, true);
  // Columns 3 and 4 move down to 2 and 3, and everything belonging to column 2 arrives at 4 with
  // it, the current cell included.
  grid->MoveColumn(2, 4);
  EXPECT_EQ(grid->ColWidths(4), 30);
  EXPECT_EQ(grid->ColWidths(2), 64);
  EXPECT_FALSE(grid->TabStops(4));
  EXPECT_TRUE(grid->TabStops(2));
  EXPECT_EQ(grid->Col(), 4);
  grid->SetCurrentCell(3, 1, true, true, true);
  grid->MoveColumn(1, 3);  // the current column shifts towards the source
  EXPECT_EQ(grid->Col(), 2);
  grid->SetRowHeights(3, 50);
  grid->SetCurrentCell(1, 3, true, true, true);
  grid->DeleteRow(3);
  EXPECT_EQ(grid->RowCount(), 4);
  // The current row steps back to 2 even though a row 3 still exists. The 50 goes with the deleted
  // row, so the remaining heights are all the default.
  EXPECT_EQ(grid->Row(), 2);
  EXPECT_EQ(grid->RowHeightsList(), (TIntegerArray{4, 24, 24, 24, 24}));
}

TEST_F(GridModel, WidthsAreStreamedForOrdinaryColumnsOnlyWhenTheyDiffer) {
  TTestGrid* g = new TTestGrid(nullptr);
  TTestGrid* ancestor = new TTestGrid(nullptr);
  g->SetContraColCount(1);
  // Collects what the grid would stream, using a writer without a stream. The ancestor passed in
  // is what the stored lists are compared against, and null means there is none.
  auto write = [&](TPersistent* anc) {
    TWriter w(nullptr);
    w.SetAncestor(anc);
    g->DefineProperties(&w);
    return w.TakeDefined();
  };
  EXPECT_TRUE(write(nullptr).empty()) << "no lists, nothing stored";
  g->SetColWidths(1, 33);
  g->SetColWidths(5, 77);
  auto props = write(nullptr);
  ASSERT_EQ(props.size(), 1u);
  EXPECT_EQ(props[0].Name, "ColWidths");
  // The list in memory has 6 lines, but only the 5 ordinary columns are written. The 77 at index 5
  // is the contra column's.
  ASSERT_EQ(props[0].Value.List.size(), 5u) << "the contra column is not streamed";
  EXPECT_EQ(props[0].Value.List[1].Int, 33);
  ancestor->SetContraColCount(1);
  ancestor->SetColWidths(1, 33);
  ancestor->SetColWidths(5, 77);
  EXPECT_TRUE(write(ancestor).empty()) << "same as the ancestor";
  // One differing width is enough for the property to be written again.
  ancestor->SetColWidths(1, 34);
  EXPECT_EQ(write(ancestor).size(), 1u);
  // This switch overrides the comparison: nothing is written even though a width list exists and
  // there is no ancestor.
  g->SetSaveCellExtents(false);
  EXPECT_TRUE(write(nullptr).empty());
  ancestor->Free();
  g->Free();
}

}  // namespace
}  // namespace gridtest
