// The mouse: clicks, range selection, sizing and moving of columns and rows, the drag
// indicator and the auto-scroll timer on the hand-driven clock.
#include "grid_fixture.h"

namespace gridtest {
namespace {

// Drives a 20 by 40 grid with injected mouse input and checks its state between the steps of each
// gesture. Sizing and moving are switched on for columns and rows alike, so the place of the press
// picks the gesture: a data cell starts a selection, a border in the fixed bands a resize, a title
// or fixed-column cell a move. GridState names the gesture under way and must be back at gsNormal
// once it is released, cancelled or broken off by an exception. Auto-scrolling advances only
// through Tick, which lets the tests check intervals to the millisecond.
class GridMouse : public GridTest {
 protected:
  void SetUp() override {
    GridTest::SetUp();
    NewGrid(400, 300, [](TTestGrid* g) {
      g->SetColCount(20);
      g->SetRowCount(40);
      g->SetOptions(g->Options() + goColSizing + goColMoving + goRowSizing + goRowMoving);
    });
  }
};

TEST_F(GridMouse, ClickingACellMakesItCurrentAndShiftClickExtends) {
  ClickCell(3, 4);
  EXPECT_EQ(grid->Current(), TGridCoord(3, 4));
  EXPECT_EQ(grid->GridState(), gsNormal);
  InjectKey(VK_SHIFT, true);
  ClickCell(4, 6);
  InjectKey(VK_SHIFT, false);
  // The shift-click moves only the anchor; the current cell stays at (3, 4), so the selection
  // spans both corners.
  EXPECT_EQ(grid->Anchor(), TGridCoord(4, 6));
  EXPECT_EQ(grid->SelectionGridRect(), TGridRect(3, 4, 4, 6));
  // Dragging over cells moves the anchor.
  TPoint a = Centre(2, 2), b = Centre(4, 3);
  Press(a.X, a.Y);
  MoveTo(b.X, b.Y);
  Release(b.X, b.Y);
  EXPECT_EQ(grid->Current(), TGridCoord(2, 2));
  EXPECT_EQ(grid->SelectionGridRect(), TGridRect(2, 2, 4, 3));
  // A fixed cell is not a current cell.
  ClickCell(0, 5);
  EXPECT_EQ(grid->Current(), TGridCoord(2, 2));
}

TEST_F(GridMouse, CellClicksNameTheButtonAndThePointInTheCell) {
  std::vector<std::tuple<TGridCoord, TMouseButton, int, int>> clicks;
  grid->OnCellMouseClick = [&](TCustomGridEh*, TGridCoord c, TMouseButton b, TShiftState, int x, int y) {
    clicks.emplace_back(c, b, x, y);
  };
  TRect r = grid->CellRect(2, 3);
  Click(r.Left + 5, r.Top + 7, VK_RBUTTON);
  ASSERT_EQ(clicks.size(), 1u);
  // The handler gets the point relative to the cell's top left corner, not to the client area.
  EXPECT_EQ(clicks[0], std::make_tuple(TGridCoord(2, 3), mbRight, 5, 7));
  // A left click on a data cell selects, which is no cell click; on a title it is.
  grid->SetOptions(grid->Options() - goColMoving);
  ClickCell(2, 3);
  EXPECT_EQ(clicks.size(), 1u);
  // Row 0 holds the titles. goColMoving was taken out above because with it a press here starts a
  // column move.
  ClickCell(2, 0);
  ASSERT_EQ(clicks.size(), 2u);
  EXPECT_EQ(std::get<1>(clicks[1]), mbLeft);
  // Down and up on different cells make no click.
  Press(Centre(2, 5).X, Centre(2, 5).Y, VK_RBUTTON);
  Release(Centre(3, 5).X, Centre(3, 5).Y, VK_RBUTTON);
  EXPECT_EQ(clicks.size(), 2u);
}

TEST_F(GridMouse, DraggingAColumnBorderResizesTheColumn) {
  int line = grid->CellRect(1, 0).Right;  // the line after column 1
  ASSERT_EQ(line, 129);
  // The grab zone around the line at 129 runs from 126 to at least 133; 125 is already outside.
  EXPECT_TRUE(grid->IsOverSizingLine(line - 3, 5));
  EXPECT_TRUE(grid->IsOverSizingLine(line + 4, 5));
  EXPECT_FALSE(grid->IsOverSizingLine(line - 4, 5));
  EXPECT_FALSE(grid->IsOverSizingLine(line, 40)) << "only in the title row";
  MoveTo(line - 2, 5);
  EXPECT_EQ(GetCursor(), Screen->Cursors(crHSplit));
  Press(line - 2, 5);
  EXPECT_EQ(grid->GridState(), gsColSizing);
  MoveTo(line + 20, 5);
  Release(line + 28, 5);
  EXPECT_EQ(grid->GridState(), gsNormal);
  // The width changes by the distance dragged, and the release point counts, not the last move:
  // 127 to 157 is 30 pixels, so 64 becomes 94.
  EXPECT_EQ(grid->ColWidths(1), 64 + 30);
  // A width of a pixel or less is not taken.
  Press(line + 30, 5);
  Release(66, 5);
  // The border now lies at 159, so letting go at 66 asks for 94 - 93 = 1 pixel and the old width
  // stays.
  EXPECT_EQ(grid->ColWidths(1), 94);
  // Rows are sized in the fixed column.
  int rowLine = grid->CellRect(0, 2).Bottom;
  Press(10, rowLine);
  EXPECT_EQ(grid->GridState(), gsRowSizing);
  Release(10, rowLine + 10);
  EXPECT_EQ(grid->RowHeights(2), 34);
}

TEST_F(GridMouse, DraggingATitleMovesTheColumnWithTheIndicator) {
  // The odd width marks the column: after a drop, the index that reports 50 is where it went.
  grid->SetColWidths(2, 50);
  TGridMoveLineEh* line = SharedGridMoveLine();
  TPoint p = Centre(2, 0);
  Press(p.X, p.Y);
  EXPECT_EQ(grid->GridState(), gsColMoving);
  EXPECT_TRUE(line->IsShown());
  // Entering column 3 puts the indicator at its near edge; a drop there moves nothing.
  TRect r3 = grid->CellRect(3, 0);
  MoveTo(r3.Left + 5, 5);
  EXPECT_EQ(grid->MovePos(), 3);
  EXPECT_FALSE(grid->MoveDropAfter());
  // The indicator is placed in screen coordinates, 3 pixels left of the grid line it marks. The
  // line before column 3 is at r3.Left - 1, the one after it at r3.Right.
  TPoint edge = grid->ClientToScreen(TPoint(r3.Left - 1 - 3, 0));
  EXPECT_EQ(line->Left(), edge.X);
  MoveTo(r3.Left + 10, 5);
  EXPECT_TRUE(grid->MoveDropAfter()) << "from the next move on, the far edge";
  EXPECT_EQ(line->Left(), grid->ClientToScreen(TPoint(r3.Right - 3, 0)).X);
  TPoint p5 = Centre(5, 0);
  MoveTo(p5.X, 5);
  Release(p5.X, 5);
  EXPECT_FALSE(line->IsShown());
  EXPECT_EQ(grid->GridState(), gsNormal);
  EXPECT_EQ(grid->ColWidths(5), 50);
  // The column that was number 3 has closed the gap, so index 2 reports the default width again.
  EXPECT_EQ(grid->ColWidths(2), 64);
  // Back to the left: the indicator at the near edge of column 2 drops there.
  p = Centre(5, 0);
  Press(p.X, p.Y);
  TPoint p2 = Centre(2, 0);
  MoveTo(p2.X, 5);
  EXPECT_FALSE(grid->MoveDropAfter());
  Release(p2.X, 5);
  EXPECT_EQ(grid->ColWidths(2), 50);
}

TEST_F(GridMouse, AColumnDraggedPastTheEdgeScrollsOnTheTimerFasterFartherOut) {
  TPoint p = Centre(3, 0);
  Press(p.X, p.Y);
  int beyond = grid->ClientWidth() + 5;
  MoveTo(beyond, 5);
  TGridDrawInfoEh info;
  grid->ComputeLayoutInfo(info);
  EXPECT_EQ(grid->MovePos(), info.Horz.LastFullVisibleCell);
  EXPECT_EQ(grid->LeftCol(), 1);
  // The first step comes after the plain interval; the distance past the edge stretches only the
  // wait for the next one.
  Tick(GridAutoScrollInterval);
  EXPECT_EQ(grid->LeftCol(), 2);
  // 5 pixels beyond the edge: 60 + 1.5 x min(room to the desktop edge, 200) ms.
  int e = grid->ClientToScreen(TPoint(grid->ClientWidth(), 0)).X;
  int c = std::min(Screen->DesktopWidth() - e, 200);
  UINT interval = GridAutoScrollInterval + static_cast<UINT>(1.5 * c);
  // One millisecond short of the interval must not scroll, and the next one must. With 200 pixels
  // or more of room the wait is 60 + 300 = 360 ms.
  Tick(interval - 1);
  EXPECT_EQ(grid->LeftCol(), 2);
  Tick(1);
  EXPECT_EQ(grid->LeftCol(), 3);
  InjectMouseButton(VK_LBUTTON, false);
  Pump();
  // Even the longest wait, 360 ms, would run out twice in this time if the timer were still alive.
  Tick(1000);
  EXPECT_EQ(grid->LeftCol(), 3) << "the timer stops with the button";
  EXPECT_EQ(grid->ColWidths(3), 64);
}

TEST_F(GridMouse, SelectingBelowTheLastRowScrollsOnTheTimer) {
  TPoint p = Centre(2, 2);
  Press(p.X, p.Y);
  MoveTo(p.X, grid->ClientHeight() + 3);
  TGridDrawInfoEh info;
  grid->ComputeLayoutInfo(info);
  int before = grid->Anchor().Y;
  Tick(GridAutoScrollInterval);
  EXPECT_EQ(grid->Anchor().Y, before + 1);
  // With the tick above this makes 20, each taking the anchor one row further down.
  for (int i = 0; i < 19; ++i) Tick(GridAutoScrollInterval);
  EXPECT_EQ(grid->Anchor().Y, before + 20);
  EXPECT_GT(grid->TopRow(), 1) << "the anchor is kept in view";
  TGridDrawInfoEh now;
  grid->ComputeLayoutInfo(now);
  // The view scrolls just far enough to make the anchor's row the last one wholly visible.
  EXPECT_EQ(now.Vert.LastFullVisibleCell, grid->Anchor().Y);
  EXPECT_EQ(grid->Current(), TGridCoord(2, 2));
  InjectMouseButton(VK_LBUTTON, false);
  Pump();
  int anchor = grid->Anchor().Y;
  Tick(500);
  EXPECT_EQ(grid->Anchor().Y, anchor);
}

TEST_F(GridMouse, DraggingAFixedRowCellMovesTheRow) {
  // As with the columns, an odd size marks the row, so that its new index can be found after the
  // drop.
  grid->SetRowHeights(2, 30);
  TPoint p = Centre(0, 2);
  Press(p.X, p.Y);
  EXPECT_EQ(grid->GridState(), gsRowMoving);
  MoveTo(p.X, Centre(0, 3).Y);
  MoveTo(p.X, Centre(0, 4).Y);
  EXPECT_EQ(grid->MovePos(), 4);
  Release(p.X, Centre(0, 4).Y);
  EXPECT_EQ(grid->RowHeights(4), 30);
  EXPECT_EQ(grid->RowHeights(2), 24);
}

TEST_F(GridMouse, CancelModeEndsAMoveWithoutApplyingIt) {
  TPoint p = Centre(2, 0);
  Press(p.X, p.Y);
  MoveTo(Centre(4, 0).X, 5);
  grid->Perform(WM_CANCELMODE, 0, 0);
  EXPECT_EQ(grid->GridState(), gsNormal);
  EXPECT_FALSE(SharedGridMoveLine()->IsShown());
  // The button is still down after the cancel; letting it go over another title must find no move
  // to finish.
  Release(Centre(4, 0).X, 5);
  EXPECT_EQ(grid->ColWidths(4), 64);
  EXPECT_EQ(grid->LeftCol(), 1);
}

TEST_F(GridMouse, CancellingARowMoveErasesItsLine) {
  Paint();
  // Taken after a full paint, so that a later difference can come only from the move line, which
  // is drawn over the grid's own pixels.
  std::vector<TColor> before = TGridShot(grid).Client();
  TPoint p = Centre(0, 3);
  Press(p.X, p.Y);
  ASSERT_EQ(grid->GridState(), gsRowMoving);
  EXPECT_NE(TGridShot(grid).Client(), before) << "the move line is drawn";
  grid->Perform(WM_CANCELMODE, 0, 0);
  EXPECT_EQ(grid->GridState(), gsNormal);
  EXPECT_EQ(TGridShot(grid).Client(), before) << "and erased again";
  InjectMouseButton(VK_LBUTTON, false);
  Pump();
}

TEST_F(GridMouse, AFailingMouseDownHandlerEndsTheMoveItStarted) {
  grid->OnMouseDown = [](TObject*, TMouseButton, TShiftState, int, int) { throw Exception("handler failed"); };
  TPoint p = Centre(2, 0);
  // Perform calls the window procedure directly, so the handler's exception reaches this line
  // instead of passing through the message loop.
  EXPECT_THROW(grid->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.X, p.Y)), Exception);
  EXPECT_EQ(grid->GridState(), gsNormal);
  EXPECT_FALSE(SharedGridMoveLine()->IsShown());
  // No button-up follows this press, so the mouse capture is given back by hand.
  ReleaseCapture();
}

TEST_F(GridMouse, HotTrackingFollowsTheMouse) {
  grid->hotTrack = true;
  TRect r = grid->CellRect(3, 3);
  MoveTo(r.Left + 4, r.Top + 6);
  EXPECT_EQ(grid->HotCell(), TGridCoord(3, 3));
  EXPECT_EQ(grid->HotCellOffset(), TPoint(4, 6));
  Paint();
  // lastStates is filled while cells are drawn, hence the Paint before it.
  EXPECT_TRUE((grid->lastStates[{3, 3}].Contains(gdHotTrack)));
  MoveTo(10, 10);
  // The point (10, 10) lies in the fixed corner cell, which does not become hot; (-1, -1) stands
  // for no hot cell.
  EXPECT_EQ(grid->HotCell(), TGridCoord(-1, -1));
}

}  // namespace
}  // namespace gridtest
