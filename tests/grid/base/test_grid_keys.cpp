// Keys that move the current cell and the selection, as a user presses them.
#include "grid_fixture.h"

namespace gridtest {
namespace {

// A grid of 10 columns and 30 rows with Tab enabled. The first row and column are fixed, so the
// current cell ranges over columns 1 to 9 and rows 1 to 29.
class GridKeys : public GridTest {
 protected:
  void SetUp() override {
    GridTest::SetUp();
    NewGrid(400, 300, [](TTestGrid* g) {
      g->SetColCount(10);
      g->SetRowCount(30);
      g->SetOptions(g->Options() + goTabs);
    });
    grid->ComputeLayoutInfo(info);
  }
  void Start(int c, int r) { grid->SetCurrentCell(c, r, true, true, true); }
  TGridDrawInfoEh info;
};

TEST_F(GridKeys, MovementKeysFollowTheTable) {
  // A page is the distance from the top row to the last row shown in full, one less than the
  // number of full rows, so a page down keeps one row of context.
  int page = info.Vert.LastFullVisibleCell - grid->TopRow();
  ASSERT_GE(page, 2);
  // The order matters: Ctrl+PageDown expects the last full row of the initial layout, so it runs
  // before the cases that scroll the view. Tab wraps to the next row's first cell, and from the
  // last cell to (1, 1).
  struct Case {
    int modifier, vk;
    TGridCoord from, to;
  } cases[] = {
      {0, VK_UP, {3, 5}, {3, 4}},
      {0, VK_DOWN, {3, 5}, {3, 6}},
      {0, VK_LEFT, {3, 5}, {2, 5}},
      {0, VK_RIGHT, {3, 5}, {4, 5}},
      {0, VK_HOME, {3, 5}, {1, 5}},
      {0, VK_END, {3, 5}, {9, 5}},
      {0, VK_RIGHT, {9, 5}, {9, 5}},
      {0, VK_UP, {3, 1}, {3, 1}},
      {VK_CONTROL, VK_NEXT, {3, 2}, {3, info.Vert.LastFullVisibleCell}},
      {0, VK_NEXT, {3, 5}, {3, 5 + page}},
      {0, VK_PRIOR, {3, 5}, {3, 1}},
      {VK_CONTROL, VK_HOME, {3, 5}, {1, 1}},
      {VK_CONTROL, VK_END, {3, 5}, {9, 29}},
      {0, VK_TAB, {3, 5}, {4, 5}},
      {0, VK_TAB, {9, 5}, {1, 6}},
      {0, VK_TAB, {9, 29}, {1, 1}},
      {VK_SHIFT, VK_TAB, {1, 5}, {9, 4}},
  };
  for (const Case& c : cases) {
    Start(c.from.X, c.from.Y);
    if (c.modifier) KeyWith(c.modifier, c.vk);
    else Key(c.vk);
    EXPECT_EQ(grid->Current(), c.to) << "key " << c.vk << " from " << c.from.X << "," << c.from.Y;
    // None of these keys extends the selection, so the anchor must move along with the current
    // cell.
    EXPECT_EQ(grid->Anchor(), grid->Current());
  }
}

TEST_F(GridKeys, TheViewFollowsTheCurrentCellAndTheScrollBarStaysInStep) {
  KeyWith(VK_CONTROL, VK_END);
  TGridCoord maxTopLeft = grid->CalcMaxTopLeft(TGridCoord(9, 29));
  EXPECT_EQ(grid->TopLeft(), maxTopLeft);
  // The bar runs from 0 to 127 however many rows there are, so the furthest top-left cell sits at
  // 127 and (1, 1) at 0.
  EXPECT_EQ(BarInfo(SB_VERT).nPos, 127);
  EXPECT_EQ(BarInfo(SB_HORZ).nPos, 127);
  TRect r = grid->CellRect(9, 29);
  EXPECT_FALSE(IsRectEmpty(r));
  KeyWith(VK_CONTROL, VK_HOME);
  EXPECT_EQ(grid->TopLeft(), TGridCoord(1, 1));
  EXPECT_EQ(BarInfo(SB_VERT).nPos, 0);
  // Ctrl+Down scrolls the view and leaves the current cell.
  KeyWith(VK_CONTROL, VK_DOWN);
  EXPECT_EQ(grid->TopRow(), 2);
  EXPECT_EQ(grid->Current(), TGridCoord(1, 1));
  // One row of maxTopLeft.Y - 1 possible steps has been scrolled. If the furthest top row were 20,
  // this would be 127 / 19, which MulDiv rounds to 7.
  EXPECT_EQ(BarInfo(SB_VERT).nPos, MulDiv(1, 127, maxTopLeft.Y - 1));
}

TEST_F(GridKeys, TheCurrentCellStaysOutOfTheTrailingBands) {
  grid->SetContraColCount(1);
  grid->SetContraRowCount(2);
  KeyWith(VK_CONTROL, VK_END);
  // The bands add column 10 and rows 30 and 31 after the ordinary cells, but Ctrl+End and the
  // arrows stop at the last ordinary one.
  EXPECT_EQ(grid->Current(), TGridCoord(9, 29));
  Key(VK_RIGHT);
  Key(VK_DOWN);
  EXPECT_EQ(grid->Current(), TGridCoord(9, 29));
  TGridDrawInfoEh now;
  grid->ComputeLayoutInfo(now);
  TRect r = grid->BoxRect(TGridRect(9, 29, 9, 29), true);
  EXPECT_LE(r.Right, now.Horz.ContraStart) << "shown in full before the right band";
  EXPECT_LE(r.Bottom, now.Vert.ContraStart) << "and above the bottom band";
  EXPECT_EQ(now.Horz.LastFullVisibleCell, 9);
  EXPECT_EQ(now.Vert.LastFullVisibleCell, 29);
  KeyWith(VK_CONTROL, VK_HOME);
  EXPECT_EQ(grid->TopLeft(), TGridCoord(1, 1));
}

TEST_F(GridKeys, ShiftTabStepsBackOverColumnsWithoutATabStop) {
  grid->SetTabStops(2, false);
  grid->SetTabStops(3, false);
  Start(4, 5);
  KeyWith(VK_SHIFT, VK_TAB);
  EXPECT_EQ(grid->Current(), TGridCoord(1, 5));
  Key(VK_TAB);
  EXPECT_EQ(grid->Current(), TGridCoord(4, 5));
}

TEST_F(GridKeys, ShiftArrowExtendsTheSelectionAndRepaintsOnlyWhatChanged) {
  Start(2, 5);
  KeyWith(VK_SHIFT, VK_RIGHT);
  KeyWith(VK_SHIFT, VK_RIGHT);
  EXPECT_EQ(grid->Anchor(), TGridCoord(2, 5));
  EXPECT_EQ(grid->Current(), TGridCoord(4, 5));
  // Painting and then validating empties the update region, so what it holds later comes from the
  // one key under test.
  Paint();
  InjectKey(VK_SHIFT, true);
  Pump();
  ValidateRect(grid->Handle(), nullptr);
  // The message goes straight to the grid, without pumping, because a paint at this point would
  // clear the region before it is read.
  grid->Perform(WM_KEYDOWN, VK_DOWN, 0);
  InjectKey(VK_SHIFT, false);
  EXPECT_EQ(grid->SelectionGridRect(), TGridRect(2, 5, 4, 6));
  HRGN rgn = CreateRectRgn(0, 0, 0, 0);
  GetUpdateRgn(grid->Handle(), rgn, FALSE);
  auto dirty = [&](int c, int r) {
    TPoint p = Centre(c, r);
    return PtInRegion(rgn, p.X, p.Y) != 0;
  };
  EXPECT_TRUE(dirty(2, 6));
  EXPECT_TRUE(dirty(3, 6));
  EXPECT_TRUE(dirty(4, 6));
  // The selection grows from row 5 to row 6. Cell (4, 5) changes because it stops being current,
  // while (2, 5) and (3, 5) stay selected and need no repaint.
  EXPECT_TRUE(dirty(4, 5)) << "the old current cell";
  EXPECT_FALSE(dirty(2, 5));
  EXPECT_FALSE(dirty(3, 5));
  EXPECT_FALSE(dirty(5, 6));
  DeleteObject(rgn);
  // Shift was released above, so this plain Down collapses the selection to the single cell below
  // (4, 6).
  Key(VK_DOWN);
  EXPECT_EQ(grid->SelectionGridRect(), TGridRect(4, 7, 4, 7));
}

TEST_F(GridKeys, RowSelectScrollsSidewaysAndGoesToTheFirstAndLastRow) {
  grid->SetOptions(grid->Options() + goRowSelect);
  EXPECT_EQ(grid->Anchor().X, 9);
  int step = grid->HorzScrollStep();
  // Sideways scrolling goes in pixels, a twentieth of the page and at least 1: a page of 380 gives
  // steps of 19. The bar position below is in the same pixels.
  EXPECT_EQ(step, std::max(1, grid->HorzPageExtent() / 20));
  Key(VK_RIGHT);
  EXPECT_EQ(grid->LeftColOffset(), step);
  EXPECT_EQ(grid->Col(), 1);
  EXPECT_EQ(grid->HorzPosition(), step);
  EXPECT_EQ(BarInfo(SB_HORZ).nPos, step);
  Key(VK_LEFT);
  EXPECT_EQ(grid->LeftColOffset(), 0);
  Key(VK_END);
  EXPECT_EQ(grid->Row(), 29);
  Key(VK_HOME);
  EXPECT_EQ(grid->Row(), 1);
}

TEST_F(GridKeys, PageDownWithOneVisibleRowStillMoves) {
  grid->SetDefaultRowHeight(200);
  grid->SetCurrentCell(1, 1, true, true, true);
  // With rows this tall the page distance leaves nothing to move by, so the key has to fall back
  // to a single row.
  Key(VK_NEXT);
  EXPECT_EQ(grid->Row(), 2);
}

TEST_F(GridKeys, ARefusedKeyOnlyFiresTheEvent) {
  int seen = 0;
  grid->OnKeyDown = [&](TObject*, Word& k, TShiftState) {
    if (k == VK_DOWN) ++seen;
  };
  grid->refusedKey = VK_DOWN;
  Start(3, 5);
  Key(VK_DOWN);
  EXPECT_EQ(seen, 1);
  EXPECT_EQ(grid->Current(), TGridCoord(3, 5));
}

}  // namespace
}  // namespace gridtest
