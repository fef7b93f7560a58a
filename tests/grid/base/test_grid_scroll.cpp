// Scrolling by wheel, scroll bar and window size, by cells and by pixels.
#include "grid_fixture.h"

namespace gridtest {
namespace {

class GridScroll : public GridTest {
 protected:
  void Bar(UINT msg, int code, int pos = 0) { grid->Perform(msg, MAKEWPARAM(code, pos), 0); }
  int MaxTop() { return grid->CalcMaxTopLeft(TGridCoord(grid->ColCount() - 1, grid->RowCount() - 1)).Y; }
};

TEST_F(GridScroll, TheWheelMovesTheCurrentRowAndTheBarFollows) {
  NewGrid(400, 300, [](TTestGrid* g) { g->SetRowCount(50); });
  InjectMouseWheel(-WHEEL_DELTA);
  Pump();
  EXPECT_EQ(grid->Row(), 2);
  TGridDrawInfoEh info;
  grid->ComputeLayoutInfo(info);
  for (int i = 0; i < 20; ++i) InjectMouseWheel(-WHEEL_DELTA);
  Pump();
  EXPECT_EQ(grid->Row(), 22);
  grid->ComputeLayoutInfo(info);
  EXPECT_EQ(info.Vert.LastFullVisibleCell, 22) << "the current row is kept in view";
  EXPECT_EQ(BarInfo(SB_VERT).nPos, MulDiv(grid->TopRow() - 1, 127, MaxTop() - 1));
  InjectMouseWheel(WHEEL_DELTA);
  Pump();
  EXPECT_EQ(grid->Row(), 21);
  grid->SetRow(49);
  InjectMouseWheel(-WHEEL_DELTA);
  Pump();
  EXPECT_EQ(grid->Row(), 49) << "nothing below the last row";
  EXPECT_EQ(BarInfo(SB_VERT).nPos, 127);
}

TEST_F(GridScroll, ScrollBarCodesMoveTheViewAndLeaveTheCurrentCell) {
  NewGrid(400, 300, [](TTestGrid* g) { g->SetRowCount(50); });
  TGridDrawInfoEh info;
  grid->ComputeLayoutInfo(info);
  int page = info.Vert.LastFullVisibleCell - grid->TopRow();
  int maxTop = MaxTop();
  Bar(WM_VSCROLL, SB_LINEDOWN);
  EXPECT_EQ(grid->TopRow(), 2);
  Bar(WM_VSCROLL, SB_PAGEDOWN);
  EXPECT_EQ(grid->TopRow(), 2 + page);
  Bar(WM_VSCROLL, SB_BOTTOM);
  EXPECT_EQ(grid->TopRow(), maxTop);
  EXPECT_EQ(BarInfo(SB_VERT).nPos, 127);
  Bar(WM_VSCROLL, SB_LINEDOWN);
  EXPECT_EQ(grid->TopRow(), maxTop);
  Bar(WM_VSCROLL, SB_TOP);
  EXPECT_EQ(grid->TopRow(), 1);
  EXPECT_EQ(grid->Current(), TGridCoord(1, 1));
  // The thumb moves the view only when released, unless thumb tracking is on.
  Bar(WM_HSCROLL, SB_THUMBTRACK, 127);
  EXPECT_EQ(grid->LeftCol(), 1);
  grid->SetColCount(30);
  int maxLeft = grid->CalcMaxTopLeft(TGridCoord(29, 49)).X;
  Bar(WM_HSCROLL, SB_THUMBPOSITION, 64);
  EXPECT_EQ(grid->LeftCol(), MulDiv(64, maxLeft - 1, 127) + 1);
  grid->SetOptions(grid->Options() + goThumbTracking);
  Bar(WM_HSCROLL, SB_THUMBTRACK, 127);
  EXPECT_EQ(grid->LeftCol(), maxLeft);
  EXPECT_EQ(BarInfo(SB_HORZ).nPos, 127);
}

TEST_F(GridScroll, DraggingTheThumbScrollsOnRelease) {
  NewGrid(400, 300, [](TTestGrid* g) { g->SetRowCount(100); });
  RECT wr;
  GetWindowRect(grid->Handle(), &wr);
  int x = wr.Right - 2 - GetSystemMetrics(SM_CXVSCROLL) / 2;
  int thumbY = wr.Top + 2 + GetSystemMetrics(SM_CYVSCROLL) + 3;
  InjectMouseMove(x, thumbY);
  InjectMouseButton(VK_LBUTTON, true);
  InjectMouseMove(x, thumbY + 60);
  InjectMouseMove(x, thumbY + 120);
  InjectMouseButton(VK_LBUTTON, false);
  Pump();
  EXPECT_GT(grid->TopRow(), 1);
  EXPECT_EQ(BarInfo(SB_VERT).nPos, MulDiv(grid->TopRow() - 1, 127, MaxTop() - 1));
  EXPECT_EQ(grid->Row(), 1);
}

TEST_F(GridScroll, AGridThatShowsEverythingHasAnEmptyRange) {
  NewGrid(800, 300, [](TTestGrid* g) {
    g->SetColCount(10);
    g->SetFixedCols(3);
    g->SetDefaultColWidth(50);
  });
  SCROLLINFO si = BarInfo(SB_HORZ);
  EXPECT_EQ(si.nMax, 0);
  Bar(WM_HSCROLL, SB_LINEDOWN);
  EXPECT_EQ(grid->LeftCol(), 3);
}

TEST_F(GridScroll, LineScrollingStepsOverEmptyColumnsAndShrinkingPullsTheViewBack) {
  NewGrid(300, 200, [](TTestGrid* g) { g->SetColCount(12); });
  grid->SetColWidths(2, 0);
  grid->SetColWidths(3, 0);
  Bar(WM_HSCROLL, SB_LINEDOWN);
  EXPECT_EQ(grid->LeftCol(), 4);
  Bar(WM_HSCROLL, SB_BOTTOM);
  int maxLeft = grid->LeftCol();
  grid->SetBounds(0, 0, 600, 200);
  Pump();
  int newMax = grid->CalcMaxTopLeft(TGridCoord(11, 4)).X;
  EXPECT_LT(newMax, maxLeft);
  EXPECT_EQ(grid->LeftCol(), newMax) << "no empty space after the last column";
}

TEST_F(GridScroll, RowSelectScrollsSidewaysByPixels) {
  NewGrid(400, 300, [](TTestGrid* g) {
    g->SetColCount(12);
    g->SetOptions(g->Options() + goRowSelect);
  });
  SCROLLINFO si = BarInfo(SB_HORZ);
  EXPECT_EQ(si.nMax, grid->HorzExtent() - 1);
  EXPECT_EQ(si.nMax, 11 * 65 - 1);
  EXPECT_EQ(static_cast<int>(si.nPage), grid->HorzPageExtent());
  int step = std::max(1, grid->HorzPageExtent() / 20);
  Bar(WM_HSCROLL, SB_LINEDOWN);
  EXPECT_EQ(grid->LeftColOffset(), step);
  EXPECT_EQ(BarInfo(SB_HORZ).nPos, step);
  Bar(WM_HSCROLL, SB_THUMBPOSITION, 100);
  EXPECT_EQ(grid->LeftCol(), 2);
  EXPECT_EQ(grid->LeftColOffset(), 35);
  EXPECT_EQ(grid->HorzPosition(), 100);
  Bar(WM_HSCROLL, SB_BOTTOM);
  EXPECT_EQ(grid->HorzPosition(), grid->HorzExtent() - grid->HorzPageExtent());
  TGridDrawInfoEh info;
  grid->ComputeLayoutInfo(info);
  EXPECT_EQ(info.Horz.GridBoundary, info.Horz.ScrollAreaEnd) << "the last column ends at the edge";
  Bar(WM_HSCROLL, SB_TOP);
  EXPECT_EQ(grid->HorzPosition(), 0);
  EXPECT_EQ(grid->LeftCol(), 1);
}

TEST_F(GridScroll, ASingleWideColumnScrollsByPixels) {
  NewGrid(300, 200, [](TTestGrid* g) {
    g->SetColCount(1);
    g->SetColWidths(0, 1000);
  });
  SCROLLINFO si = BarInfo(SB_HORZ);
  EXPECT_EQ(si.nMax, 1000);
  Bar(WM_HSCROLL, SB_PAGEDOWN);
  EXPECT_EQ(grid->LeftColOffset(), grid->HorzPageExtent());
  Bar(WM_HSCROLL, SB_BOTTOM);
  TRect r = grid->BoxRect(TGridRect(0, 1, 0, 1), true);
  EXPECT_EQ(r.Right, grid->ClientWidth()) << "the right end of the column can be reached";
}

// The bars are worked out in several writes and drawn once at the end: after each
// change they show what a full repaint of the frame shows.
TEST_F(GridScroll, TheBarsShowTheirLastStateAfterEachChange) {
  NewGrid(400, 300, [](TTestGrid* g) {
    g->SetColCount(12);
    g->SetRowCount(40);
    g->SetOptions(g->Options() + goRowSelect);
  });
  // The grid's window, frame and bars included, as it lies on the form's surface.
  auto shot = [&] {
    const TSurface* surface = GetWindowSurface(form->Handle());
    RECT g, f;
    GetWindowRect(grid->Handle(), &g);
    GetWindowRect(form->Handle(), &f);
    std::vector<uint32_t> px;
    for (int y = g.Top; y < g.Bottom; ++y)
      for (int x = g.Left; x < g.Right; ++x) px.push_back(surface->Row(y - f.Top)[x - f.Left]);
    return px;
  };
  const std::function<void()> changes[] = {
      [&] { grid->SetColWidths(3, 400); },   [&] { grid->SetColCount(4); },     [&] { grid->SetColCount(30); },
      [&] { grid->SetRowCount(3); },         [&] { grid->SetRowCount(200); },   [&] { Bar(WM_HSCROLL, SB_BOTTOM); },
      [&] { Bar(WM_VSCROLL, SB_PAGEDOWN); }, [&] { grid->SetColWidths(1, 5); },
  };
  for (size_t i = 0; i < std::size(changes); ++i) {
    SCOPED_TRACE(i);
    changes[i]();
    Paint();
    const std::vector<uint32_t> after = shot();
    RedrawWindow(grid->Handle(), nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    EXPECT_TRUE(after == shot());
  }
}

// Around the fit boundary each bar takes room the other counts on. n rows under a fixed
// one and three columns, the window a pixel short of, exactly at and a pixel over what
// they take, with and without the other bar's room: each bar shows exactly when its side
// does not fit in what the other leaves, by cells and by pixels (row select), as the grid
// is shown at that size (cold) and sized to it from the one before (warm).
TEST_F(GridScroll, EachBarShowsExactlyWhenItsSideDoesNotFit) {
  const int sw = GetSystemMetrics(SM_CXVSCROLL), sh = GetSystemMetrics(SM_CYHSCROLL);
  for (const bool pixels : {false, true}) {
    for (int n = 1; n <= 6; ++n) {
      auto setup = [&](TTestGrid* g) {
        g->SetBorderStyle(bsNone);
        g->SetColCount(3);
        g->SetRowCount(n + 1);
        if (pixels) g->SetOptions(g->Options() + goRowSelect);
      };
      NewGrid(300, 300, setup);
      const int lw = grid->GridLineWidth();
      // What the cells take: each with its line after it.
      const int cw = 3 * (grid->DefaultColWidth() + lw), ch = (n + 1) * (grid->DefaultRowHeight() + lw);
      form->Free();
      form = nullptr;
      std::vector<std::pair<int, int>> sizes;
      for (const int dw : {-1, 0, 1, sw - 1, sw, sw + 1})
        for (const int dh : {-1, 0, 1, sh - 1, sh, sh + 1}) sizes.emplace_back(cw + dw, ch + dh);
      auto check = [&](int w, int h, const char* how) {
        SCOPED_TRACE(std::string(pixels ? "pixels" : "cells") + ", " + std::to_string(n) + " rows, " +
                     std::to_string(w - cw) + " and " + std::to_string(h - ch) + " over the cells, " + how);
        // A single row under the fixed one has no other to scroll to by cells.
        bool v = false, hz = false;
        for (int i = 0; i < 3; ++i) {
          v = n > 1 && ch > h - (hz ? sh : 0);
          hz = cw > w - (v ? sw : 0);
        }
        const LONG_PTR style = GetWindowLongA(grid->Handle(), GWL_STYLE);
        EXPECT_EQ((style & WS_VSCROLL) != 0 &&
                      ScrollRangeNeedsBar(BarInfo(SB_VERT).nMin, BarInfo(SB_VERT).nMax, BarInfo(SB_VERT).nPage),
                  v);
        EXPECT_EQ((style & WS_HSCROLL) != 0 &&
                      ScrollRangeNeedsBar(BarInfo(SB_HORZ).nMin, BarInfo(SB_HORZ).nMax, BarInfo(SB_HORZ).nPage),
                  hz);
      };
      for (const auto& [w, h] : sizes) {
        NewGrid(w, h, setup);
        check(w, h, "cold");
        form->Free();
        form = nullptr;
      }
      NewGrid(sizes[0].first, sizes[0].second, setup);
      for (const auto& [w, h] : sizes) {
        grid->SetBounds(0, 0, w, h);
        Pump();
        check(w, h, "warm");
      }
      form->Free();
      form = nullptr;
      if (HasFailure()) return;
    }
  }
}

}  // namespace
}  // namespace gridtest
