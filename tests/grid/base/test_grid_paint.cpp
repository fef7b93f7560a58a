// Pixels: grid lines, fixed cells and the focus rectangle where the geometry says,
// before and after scrolling; a scrolled picture equals a full repaint.
#include "grid_fixture.h"

namespace gridtest {
namespace {

constexpr TColor kGrey = 0x808080, kSilver = 0xC0C0C0;

class GridPaint : public GridTest {
 protected:
  // A borderless grid without bars: client coordinates are the grid's own.
  void Make(std::function<void(TTestGrid*)> more = nullptr) {
    NewGrid(400, 240, [&](TTestGrid* g) {
      g->SetBorderStyle(bsNone);
      g->SetScrollBars(ssNone);
      g->SetColCount(12);
      g->SetRowCount(30);
      if (more) more(g);
    });
    Paint();
  }
  void ExpectScrolledEqualsRepainted(const char* what) {
    Paint();
    std::vector<TColor> scrolled = TGridShot(grid).Client();
    RepaintAll();
    std::vector<TColor> fresh = TGridShot(grid).Client();
    ASSERT_EQ(scrolled.size(), fresh.size());
    size_t diff = 0, first = 0;
    for (size_t i = 0; i < fresh.size(); ++i)
      if (scrolled[i] != fresh[i] && diff++ == 0) first = i;
    int w = grid->ClientWidth();
    EXPECT_EQ(diff, 0u) << what << ": first differing pixel at " << first % w << "," << first / w;
  }
};

TEST_F(GridPaint, LinesFixedCellsAndFocusAreWhereTheGeometrySays) {
  Make();
  TGridShot shot(grid);
  TColor face = ColorToRGB(clBtnFace), window = ColorToRGB(clWindow);
  // Fixed bands: dark lines after each cell, raised edges, the face colour inside.
  EXPECT_EQ(shot.At(64, 12), kGrey);
  EXPECT_EQ(shot.At(30, 24), kGrey);
  EXPECT_EQ(shot.At(100, 24), kGrey);
  EXPECT_EQ(shot.At(30, 12), face);
  EXPECT_EQ(shot.At(30, 0), ColorToRGB(clBtnHighlight));
  EXPECT_EQ(shot.At(30, 23), ColorToRGB(clBtnShadow));
  // Data band: light lines, each cell drawn in its own rectangle.
  EXPECT_EQ(shot.At(129, 60), kSilver);
  EXPECT_EQ(shot.At(160, 49), kSilver);
  for (auto [c, r] : {std::pair{2, 2}, std::pair{4, 7}, std::pair{5, 3}}) {
    TRect cr = grid->CellRect(c, r);
    EXPECT_EQ(shot.At((cr.Left + cr.Right) / 2, (cr.Top + cr.Bottom) / 2), TTestGrid::CellColor(c, r));
    EXPECT_EQ(shot.At(cr.Left, cr.Top), window) << "the default fill around the cell";
  }
  // The focused current cell carries a dotted focus rectangle on its edge.
  TRect cur = grid->CellRect(1, 1);
  int dark = 0;
  for (int x = cur.Left; x < cur.Right; ++x)
    if (shot.At(x, cur.Top) != window) ++dark;
  EXPECT_GT(dark, cur.Width() / 3);
  EXPECT_LT(dark, cur.Width());
}

TEST_F(GridPaint, EmptySpaceShowsTheGridColour) {
  Make([](TTestGrid* g) {
    g->SetColCount(3);
    g->SetRowCount(4);
  });
  TGridShot shot(grid);
  EXPECT_EQ(shot.At(300, 12), ColorToRGB(clWindow));
  EXPECT_EQ(shot.At(30, 200), ColorToRGB(clWindow));
  EXPECT_EQ(shot.At(194, 12), kGrey) << "the last title's line";
}

TEST_F(GridPaint, LineOptionsAndColours) {
  Make([](TTestGrid* g) {
    g->SetOptions(g->Options() - goFixedVertLine);
    g->SetCtl3D(false);  // no raised edges over the lines
  });
  TGridShot shot(grid);
  EXPECT_EQ(shot.At(64, 12), ColorToRGB(clBtnFace)) << "an off fixed line is drawn in the fixed colour";
  EXPECT_EQ(shot.At(65, 12), ColorToRGB(clBtnFace));
  EXPECT_EQ(grid->CellRect(1, 0).Left, 65) << "and still takes its pixel";
  EXPECT_EQ(shot.At(129, 60), kSilver);
  grid->SetColor(kSilver);
  RepaintAll();
  EXPECT_EQ(TGridShot(grid).At(129, 60), kGrey) << "silver lines on a silver grid turn grey";
  grid->SetColor(clWindow);
  grid->SetOptions(TGridOptionsEh{});
  RepaintAll();
  TGridShot bare(grid);
  EXPECT_EQ(grid->CellRect(2, 1), TRect(128, 24, 192, 48)) << "without lines cells touch";
  for (int x = 64; x < 400; ++x) ASSERT_NE(bare.At(x, 60), kSilver) << x;
}

TEST_F(GridPaint, ScrollingByRowsAndColumnsMatchesAFullRepaint) {
  Make();
  grid->SetTopRow(2);
  TGridShot shot(grid);
  TRect r = grid->CellRect(3, 2);
  EXPECT_EQ(r.Top, 25) << "row 2 now sits under the titles";
  EXPECT_EQ(shot.At((r.Left + r.Right) / 2, r.Top + 5), TTestGrid::CellColor(3, 2));
  EXPECT_EQ(shot.At(129, 10), kGrey) << "titles stay";
  ExpectScrolledEqualsRepainted("one row down");
  grid->SetCurrentCell(4, 3, true, true, true);
  grid->SetLeftCol(3);
  ExpectScrolledEqualsRepainted("two columns right");
  grid->MoveTopLeft(2, 4);
  ExpectScrolledEqualsRepainted("both at once");
  grid->MoveTopLeft(1, 1);
  ExpectScrolledEqualsRepainted("back home");
  // Growing the window pulls the view back once.
  grid->SetScrollBars(ssBoth);
  grid->MoveTopLeft(grid->CalcMaxTopLeft(TGridCoord(11, 29)).X, 20);
  Paint();
  form->SetBounds(form->Left(), form->Top(), form->Width() + 150, form->Height() + 100);
  grid->SetBounds(0, 0, 550, 340);
  EXPECT_EQ(grid->LeftCol(), grid->CalcMaxTopLeft(TGridCoord(11, 29)).X);
  ExpectScrolledEqualsRepainted("after growing");
}

TEST_F(GridPaint, PixelScrollingClipsThePartlyHiddenColumnAtTheFixedBand) {
  Make([](TTestGrid* g) { g->SetOptions(g->Options() + goRowSelect); });
  grid->ScrollByPixels(30, 0);
  EXPECT_EQ(grid->LeftColOffset(), 30);
  TGridShot shot(grid);
  EXPECT_EQ(shot.At(64, 12), kGrey) << "the fixed column is untouched";
  EXPECT_EQ(shot.At(64, 60), kGrey);
  EXPECT_EQ(shot.At(65 + 64 - 30, 60), kSilver) << "line after the shifted column 1";
  ExpectScrolledEqualsRepainted("30 pixels");
  grid->ScrollByPixels(100, 0);
  ExpectScrolledEqualsRepainted("130 pixels");
}

TEST_F(GridPaint, ContraBandsStayWhileTheDataScrolls) {
  Make([](TTestGrid* g) {
    g->SetContraColCount(1);
    g->SetContraRowCount(1);
  });
  TGridDrawInfoEh info;
  grid->ComputeLayoutInfo(info);
  TGridShot shot(grid);
  EXPECT_EQ(shot.At(info.Horz.ContraStart, 100), kGrey) << "the boundary of the right band";
  EXPECT_EQ(shot.At(100, info.Vert.ContraStart), kGrey) << "the boundary of the bottom band";
  TRect corner = grid->CellRect(12, 30);
  EXPECT_EQ(shot.At((corner.Left + corner.Right) / 2, (corner.Top + corner.Bottom) / 2), TTestGrid::CellColor(12, 30));
  grid->MoveTopLeft(3, 5);
  ExpectScrolledEqualsRepainted("with contra bands");
  TGridShot after(grid);
  EXPECT_EQ(after.At((corner.Left + corner.Right) / 2, (corner.Top + corner.Bottom) / 2), TTestGrid::CellColor(12, 30));
}

// A grid that paints nothing but lines through the grid's cache of them: all at once
// (joined where they meet on one line), or each flushed alone.
class TLinesGrid : public TTestGrid {
  BRI_CLASS(TLinesGrid, TTestGrid)
 public:
  explicit TLinesGrid(TComponent* AOwner) : TTestGrid(AOwner) {}
  struct TLine {
    TColor Color;
    int X1, Y1, X2, Y2;
  };
  std::vector<TLine> lines;
  bool apart = false;

 protected:
  void Paint() override {
    Canvas()->Brush()->SetColor(clWhite);
    Canvas()->FillRect(ClientRect());
    TGridLinesCacheEh* cache = new TGridLinesCacheEh();
    for (const TLine& l : lines) {
      cache->AddLine(l.Color, l.X1, l.Y1, l.X2, l.Y2);
      if (apart) {
        cache->Flush(this, Canvas());
        cache->Clear();
      }
    }
    cache->Flush(this, Canvas());
    cache->Free();
  }
};

// Lines joined on their way to the canvas give the pixels of each drawn alone: added a
// column at a time as a band adds them, in order, in no order (overlapping, repeated,
// touching), and with a slanted one among them.
TEST_F(GridPaint, JoinedLinesGiveThePixelsOfEachDrawnAlone) {
  form = new TForm(Application);
  form->SetBounds(50, 40, 300, 240);
  auto* lines = new TLinesGrid(form);
  grid = lines;
  grid->SetParent(form);
  grid->SetBounds(0, 0, 260, 180);
  grid->SetBorderStyle(bsNone);
  grid->SetScrollBars(ssNone);
  form->Show();
  Pump();
  using TLine = TLinesGrid::TLine;
  const TColor a = clSilver, b = clNavy;
  // A band's lines: for each column, each row's right and bottom edges.
  std::vector<TLine> band;
  for (int x = 10, col = 0; col < 6; ++col, x += 31)
    for (int y = 5, row = 0; row < 9; ++row, y += 17) {
      band.push_back({a, x + 30, y, x + 30, y + 17});
      band.push_back({a, x, y + 16, x + 31, y + 16});
      // another colour's, meeting none of the first's (whose batch is drawn first)
      if (row % 3 == 1) band.push_back({b, x + 2, y + 8, x + 20, y + 8});
    }
  std::vector<TLine> sorted = band;
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const TLine& l, const TLine& r) { return std::tie(l.X1, l.Y1) < std::tie(r.X1, r.Y1); });
  // Far apart and out of order: overlapping, the same twice, touching end to start,
  // reversed within a line, and far beyond the grid.
  const std::vector<TLine> loose = {
      {a, 40, 150, 90, 150},  {a, 20, 150, 60, 150},  {a, 90, 150, 120, 150},  {a, 200, 20, 200, 60},
      {a, 200, 10, 200, 30},  {a, 20, 150, 60, 150},  {b, 5, 170, 250, 170},   {a, 200, 60, 200, 90},
      {a, 252, 2, 252, 9000}, {a, -50, 160, 30, 160}, {b, 100, 175, 140, 175}, {b, 10, 175, 60, 175},
  };
  std::vector<TLine> slanted = band;
  slanted.insert(slanted.begin() + 7, {a, 20, 20, 120, 70});
  for (const auto& [name, set] : {std::pair{"a band's order", band}, std::pair{"in order", sorted},
                                  std::pair{"in no order", loose}, std::pair{"with a slanted one", slanted}}) {
    SCOPED_TRACE(name);
    lines->lines = set;
    lines->apart = true;
    RepaintAll();
    const std::vector<TColor> alone = TGridShot(grid).Client();
    lines->apart = false;
    RepaintAll();
    const std::vector<TColor> joined = TGridShot(grid).Client();
    ASSERT_EQ(joined.size(), alone.size());
    EXPECT_LT(std::count(joined.begin(), joined.end(), ColorToRGB(clWhite)), static_cast<ptrdiff_t>(joined.size()));
    size_t differ = 0;
    for (size_t i = 0; i < joined.size(); ++i) differ += joined[i] != alone[i];
    EXPECT_EQ(differ, 0u);
  }
}

}  // namespace
}  // namespace gridtest
