// Cells: their calculation, borders, text flags and text bounds, the mouse states, custom
// drawing and the test whether a text is cut off.
#include "gridview_fixture.h"

#include <gtest/gtest.h>

namespace {

using gridtest::TGridTest;

// A cell whose answers a test sets.
class TProbeCell : public TcxCustomGridViewCellViewInfo {
  BRI_CLASS(TProbeCell, TcxCustomGridViewCellViewInfo)
 public:
  explicit TProbeCell(TcxCustomGridViewInfo* AViewInfo) : TcxCustomGridViewCellViewInfo(AViewInfo) {}
  AnsiString Caption = "Text";
  TAlignment Horz = taLeftJustify;
  TcxAlignmentVert Vert = vaTop;
  // Empty by default, so a plain probe has no borders and its content fills its bounds; the text
  // tests count on that.
  TcxBorders Sides;
  // Indexed by side: left 1, top 2, right 3, bottom 4. All four differ, so a mixed-up side changes
  // an expected rectangle. A width counts only when its side is also in Sides.
  int BorderWidths[4] = {1, 2, 3, 4};
  bool MultiLineText = false, Ellipsis = false, Check = false, HotTrack = true, Capture = false;
  TColor Color = clWindow;
  int Clicks = 0;
  // Left empty, the cell paints in its own way. CustomDraw calls this without a check of its own,
  // so HasCustomDraw has to be asked first: calling an empty std::function throws.
  std::function<bool(TcxCanvas*)> OnCustomDraw;

  TClass GetHitTestClass() override { return gridtest::TRowHitTest::StaticClass(); }
  bool GetHotTrack() override { return HotTrack; }
  bool GetIsCheck() override { return Check; }
  AnsiString GetText() override { return Caption; }
  TAlignment GetAlignmentHorz() override { return Horz; }
  TcxAlignmentVert GetAlignmentVert() override { return Vert; }
  bool GetMultiLine() override { return MultiLineText; }
  bool GetShowEndEllipsis() override { return Ellipsis; }
  TcxBorders GetBorders() override { return Sides; }
  TColor GetBorderColor(TcxBorder) override { return clBlack; }
  int GetBorderWidth(TcxBorder ASide) override { return BorderWidths[ASide]; }
  int CalculateHeight() override { return 20; }
  int CalculateWidth() override { return 60; }
  void GetViewParams(TcxGridCellViewParams& AParams) override {
    AParams.Color = Color;
    AParams.TextColor = clWindowText;
    AParams.Font = GetGridView()->GetControl()->Font();
  }
  bool HasCustomDraw() override { return static_cast<bool>(OnCustomDraw); }
  bool CustomDraw(TcxCanvas* ACanvas) override { return OnCustomDraw(ACanvas); }

 protected:
  bool CaptureMouseOnPress() override { return Capture; }
  void Click() override { ++Clicks; }
};

class CxGridCells : public TGridTest {
 protected:
  // The cell is built on the master's view info, so the grid is shown first. The test owns the
  // cell and frees it in TearDown while the grid it refers to still stands.
  void SetUp() override {
    TGridTest::SetUp();
    Show();
    cell = new TProbeCell(master->ViewInfo());
  }
  void TearDown() override {
    FreeObject(cell);
    TGridTest::TearDown();
  }
  // Makes a row hit test for the point directly, without asking the view what lies there, then
  // ties it to the master's view info; a cell refuses a press whose hit test belongs to another
  // view.
  TcxCustomGridHitTest* HitAt(TPoint p) {
    TcxCustomGridHitTest* h = GetGridHitTest(gridtest::TRowHitTest::StaticClass(), p);
    master->ViewInfo()->InitHitTest(h);
    return h;
  }
  TProbeCell* cell = nullptr;
};

TEST_F(CxGridCells, BoundsFromARectangleNeverGetANegativeWidth) {
  // The right edge, 20, lies left of the left edge, 50, so it is raised to 50 and the width
  // becomes 0.
  cell->CalculateByRect(TRect(50, 10, 20, 30));
  EXPECT_EQ(cell->Bounds(), TRect(50, 10, 50, 30));
  EXPECT_TRUE(cell->Calculated());
  // 5 + 60 and 6 + 20 give the far corner, from CalculateWidth and CalculateHeight.
  cell->Calculate(5, 6);
  EXPECT_EQ(cell->Bounds(), TRect(5, 6, 65, 26)) << "the cell's own width and height";
}

TEST_F(CxGridCells, ContentAndBorderBands) {
  cell->Sides = {bLeft, bTop, bRight, bBottom};
  cell->CalculateByRect(TRect(10, 10, 110, 50));
  // Each side moves in by its own border: 10 + 1, 10 + 2, 110 - 3, 50 - 4.
  EXPECT_EQ(cell->GetContentBounds(), TRect(11, 12, 107, 46));
  TRect r;
  // The side bands take the full height, 10 to 50, corners included; the top and bottom bands fit
  // between them, 11 to 107, so no two bands overlap.
  cell->GetBorderBounds(bLeft, r);
  EXPECT_EQ(r, TRect(10, 10, 11, 50)) << "over the corners";
  cell->GetBorderBounds(bTop, r);
  EXPECT_EQ(r, TRect(11, 10, 107, 12));
  cell->GetBorderBounds(bRight, r);
  EXPECT_EQ(r, TRect(107, 10, 110, 50));
  cell->GetBorderBounds(bBottom, r);
  EXPECT_EQ(r, TRect(11, 46, 107, 50));
  // The text area is the content less two pixels on each side.
  cell->GetTextAreaBounds(r);
  EXPECT_EQ(r, TRect(13, 14, 105, 44));
  // Without a bottom border the left band stops at the content.
  cell->Sides = {bLeft, bTop};
  // The borders changed after a calculation, so what was worked out from the old ones is dropped
  // before the new one.
  cell->ResetCalculatedValues();
  cell->CalculateByRect(TRect(10, 10, 110, 50));
  cell->GetBorderBounds(bLeft, r);
  EXPECT_EQ(r, TRect(10, 10, 11, 50));
  // Moving shifts the finished rectangles without a new calculation: the content, now 11,12 to
  // 110,50, goes along by the same 5 and 1.
  cell->Offset(5, 1);
  EXPECT_EQ(cell->Bounds(), TRect(15, 11, 115, 51));
  EXPECT_EQ(cell->GetContentBounds(), TRect(16, 13, 115, 51));
}

TEST_F(CxGridCells, TextFlagsOfAlignmentsLinesAndEllipsis) {
  // Multi-line text trades tfSingleLine for tfWordBreak, and the ellipsis adds its flag to the
  // others. GetTextFlags must answer the same for either argument in all four cases.
  struct Case {
    TAlignment Horz;
    TcxAlignmentVert Vert;
    bool MultiLine, Ellipsis;
    TcxTextFlags Flags;
  } cases[] = {{taLeftJustify, vaTop, false, false, tfAlignLeft | tfAlignTop | tfSingleLine},
               {taRightJustify, vaBottom, false, false, tfAlignRight | tfAlignBottom | tfSingleLine},
               {taCenter, vaCenter, true, false, tfAlignHCenter | tfAlignVCenter | tfWordBreak},
               {taLeftJustify, vaCenter, false, true, tfAlignLeft | tfAlignVCenter | tfSingleLine | tfShowEndEllipsis}};
  for (const Case& c : cases) {
    cell->Horz = c.Horz;
    cell->Vert = c.Vert;
    cell->MultiLineText = c.MultiLine;
    cell->Ellipsis = c.Ellipsis;
    cell->ResetCalculatedValues();
    cell->CalculateByRect(TRect(0, 0, 100, 40));
    EXPECT_EQ(cell->GetTextFlags(true), c.Flags) << c.Horz << " " << c.Vert;
    EXPECT_EQ(cell->GetTextFlags(false), c.Flags);
  }
}

TEST_F(CxGridCells, TextBoundsFollowTheAlignment) {
  cell->CalculateByRect(TRect(0, 0, 100, 40));
  // Measured rather than written as constants, because the size of the text depends on the font.
  const int w = cell->GetTextWidth(), h = cell->GetTextHeight();
  ASSERT_GT(w, 0);
  // Without borders the text area runs from 2,2 to 98,38, and the text is set against its edges.
  // Centring divides in whole numbers: a width of 21 would start at (100 - 21) / 2 = 39 and end at
  // 60.
  struct Case {
    TAlignment Horz;
    TcxAlignmentVert Vert;
    TRect Expected;
  } cases[] = {{taLeftJustify, vaTop, TRect(2, 2, 2 + w, 2 + h)},
               {taRightJustify, vaBottom, TRect(98 - w, 38 - h, 98, 38)},
               {taCenter, vaCenter, TRect((100 - w) / 2, (40 - h) / 2, (100 - w) / 2 + w, (40 - h) / 2 + h)}};
  for (const Case& c : cases) {
    cell->Horz = c.Horz;
    cell->Vert = c.Vert;
    cell->ResetCalculatedValues();
    cell->CalculateByRect(TRect(0, 0, 100, 40));
    EXPECT_EQ(cell->GetTextBounds(), c.Expected) << c.Horz;
  }
  EXPECT_EQ(cell->GetTextCellWidth(), w + 4);
  EXPECT_EQ(cell->GetTextCellHeight(), h + 4);
  EXPECT_EQ(cell->GetLineHeight(master->ViewInfo(), false), master->ViewInfo()->GetFontHeight(grid->Font()) + 4);
}

TEST_F(CxGridCells, AHintShowsOnlyForTextThatIsCutOff) {
  // The text is measured here before the cell has a rectangle, so the params, which carry the
  // font, must be filled in first.
  cell->CalculateParamsIfNeeded();
  const int w = cell->GetTextWidth();
  // A text area of exactly the text's width: two pixels on each side.
  cell->ResetCalculatedValues();
  cell->CalculateByRect(TRect(0, 0, w + 4, 30));
  AnsiString text;
  TRect textRect;
  // Starts as true, so the false expected below proves that the call wrote it.
  bool multiLine = true;
  EXPECT_FALSE(cell->NeedShowHint(TPoint(5, 5), text, textRect, multiLine));
  cell->ResetCalculatedValues();
  // One pixel narrower leaves w - 1 for the text, from 2 to w + 1, and that is enough to call for
  // the hint.
  cell->CalculateByRect(TRect(0, 0, w + 3, 30));
  EXPECT_TRUE(cell->NeedShowHint(TPoint(5, 5), text, textRect, multiLine));
  EXPECT_EQ(text, "Text");
  EXPECT_FALSE(multiLine);
  EXPECT_EQ(textRect, TRect(2, 2, w + 1, 28));
  // The point is inside the cell but in the two-pixel margin around the text area.
  EXPECT_FALSE(cell->NeedShowHint(TPoint(0, 0), text, textRect, multiLine)) << "outside the hint area";
  // Too low a cell cuts the text off too.
  cell->ResetCalculatedValues();
  // Wide enough for the text this time, but only four pixels, 2 to 6, are left for its height.
  cell->CalculateByRect(TRect(0, 0, w + 40, 8));
  EXPECT_TRUE(cell->NeedShowHint(TPoint(3, 3), text, textRect, multiLine));
  cell->Caption = "";
  cell->ResetCalculatedValues();
  cell->CalculateByRect(TRect(0, 0, 2, 8));
  EXPECT_FALSE(cell->NeedShowHint(TPoint(3, 3), text, textRect, multiLine)) << "no text, no hint";
}

TEST_F(CxGridCells, PressMoveAndReleaseOfAButtonLikeCell) {
  // With capture the cell keeps hearing of the mouse after the pointer has left it, which the
  // moves outside below depend on.
  cell->Capture = true;
  cell->CalculateByRect(TRect(0, 100, 60, 120));
  TcxCustomGridHitTest* over = HitAt(TPoint(10, 110));
  EXPECT_TRUE(cell->MouseMove(over, {}));
  EXPECT_EQ(cell->State(), gcsHot);
  EXPECT_TRUE(cell->MouseDown(over, mbLeft, {ssLeft}));
  EXPECT_EQ(cell->State(), gcsPressed);
  EXPECT_TRUE(cell->HasMouseCapture());
  TcxCustomGridHitTest* outside = master->ViewInfo()->GetHitTest(TPoint(200, 240));
  cell->MouseMove(outside, {ssLeft});
  EXPECT_EQ(cell->State(), gcsHot) << "held outside: hot";
  cell->MouseMove(HitAt(TPoint(10, 110)), {ssLeft});
  EXPECT_EQ(cell->State(), gcsPressed) << "back over it: pressed again";
  // The pointer leaves again before the release, since a click counts only when the button comes
  // up over the cell.
  cell->MouseMove(master->ViewInfo()->GetHitTest(TPoint(200, 240)), {ssLeft});
  EXPECT_FALSE(cell->MouseUp(outside, mbLeft, {}));
  EXPECT_EQ(cell->Clicks, 0) << "released outside: no click";
  cell->MouseDown(HitAt(TPoint(10, 110)), mbLeft, {ssLeft});
  EXPECT_TRUE(cell->MouseUp(HitAt(TPoint(10, 110)), mbLeft, {}));
  EXPECT_EQ(cell->Clicks, 1);
  EXPECT_EQ(cell->State(), gcsNormal);
  EXPECT_FALSE(cell->MouseDown(HitAt(TPoint(10, 110)), mbRight, {ssRight})) << "only the left button";
  // The hit test of another view is not this cell's.
  Expand(0);
  // Class and point are those of the accepted presses; only the view info differs, so the refusal
  // comes from the view.
  TcxCustomGridHitTest* detailHit = GetGridHitTest(gridtest::TRowHitTest::StaticClass(), TPoint(10, 110));
  DetailOf(0)->ViewInfo()->InitHitTest(detailHit);
  EXPECT_FALSE(cell->MouseDown(detailHit, mbLeft, {ssLeft}));
}

TEST_F(CxGridCells, ACheckCellTogglesOnPressesAndNeverClicks) {
  cell->Check = true;
  cell->CalculateByRect(TRect(0, 100, 60, 120));
  TcxCustomGridHitTest* over = HitAt(TPoint(10, 110));
  cell->MouseMove(over, {});
  ASSERT_EQ(cell->State(), gcsHot);
  // Each press flips the state, hot to pressed and then pressed to hot, while releases and moves
  // leave it alone. Clicks therefore stays at 0.
  cell->MouseDown(over, mbLeft, {ssLeft});
  EXPECT_EQ(cell->State(), gcsPressed);
  EXPECT_FALSE(cell->MouseUp(over, mbLeft, {}));
  EXPECT_EQ(cell->State(), gcsPressed) << "the release leaves it pressed";
  EXPECT_FALSE(cell->MouseMove(over, {})) << "pressed: moves do nothing";
  cell->MouseDown(over, mbLeft, {ssLeft});
  EXPECT_EQ(cell->State(), gcsHot);
  EXPECT_EQ(cell->Clicks, 0);
  cell->HotTrack = false;
  EXPECT_FALSE(cell->MouseDown(over, mbLeft, {ssLeft})) << "a cell without hot tracking ignores the mouse";
}

TEST_F(CxGridCells, LeavingAHotCellMakesItNormalOnTheTrackingClock) {
  cell->CalculateByRect(TRect(0, 100, 60, 120));
  // The pointer itself is moved as well, because tracking goes by where it stands and not by the
  // hit test handed to the cell.
  MoveTo(ScreenOf(master, 10, 110));
  cell->MouseMove(HitAt(TPoint(10, 110)), {});
  ASSERT_EQ(cell->State(), gcsHot);
  EXPECT_TRUE(IsMouseTracking(cell));
  // x = 100 is past the cell's right edge at 60. The test sends the cell no further MouseMove, so
  // the change to normal has to come from tracking, which then lets go of the cell.
  MoveTo(ScreenOf(master, 100, 110));
  Wait(20);
  EXPECT_EQ(cell->State(), gcsNormal);
  EXPECT_FALSE(IsMouseTracking(cell));
}

TEST_F(CxGridCells, ACustomDrawThatOnlyChangesTheBrushColoursTheBackground) {
  auto* bitmap = new TBitmap;
  bitmap->SetSize(80, 30);
  TcxCanvas canvas(bitmap->Canvas());
  // No text, so nothing is drawn over the pixel that is read back.
  cell->Caption = "";
  cell->CalculateByRect(TRect(0, 0, 80, 30));
  // Returning false lets the cell go on painting, and it fills its background with the brush
  // colour the handler left.
  cell->OnCustomDraw = [](TcxCanvas* c) {
    EXPECT_EQ(c->Brush()->Color(), clWindow) << "the params are on the canvas";
    c->Brush()->SetColor(clRed);
    return false;
  };
  cell->Paint(&canvas);
  EXPECT_EQ(ColorToRGB(bitmap->Canvas()->Pixels(40, 15)), ColorToRGB(clRed));
  EXPECT_EQ(cell->Params().Color, clWindow) << "the cell's params are restored after painting";
  // Returning true ends the painting, so the handler has to fill the cell itself.
  cell->OnCustomDraw = [](TcxCanvas* c) {
    c->Brush()->SetColor(clLime);
    c->Canvas()->FillRect(TRect(0, 0, 80, 30));
    return true;
  };
  cell->Paint(&canvas);
  EXPECT_EQ(ColorToRGB(bitmap->Canvas()->Pixels(40, 15)), ColorToRGB(clLime)) << "the handler drew it all";
  bitmap->Free();
}

TEST_F(CxGridCells, BordersAndFocusFramesArePainted) {
  auto* bitmap = new TBitmap;
  bitmap->SetSize(80, 30);
  TcxCanvas canvas(bitmap->Canvas());
  cell->Caption = "";
  cell->Sides = {bLeft, bBottom};
  cell->BorderWidths[bLeft] = 2;
  cell->BorderWidths[bBottom] = 3;
  cell->Color = clYellow;
  // The content becomes 2,0 to 80,27. The left band covers x 0 and 1 down to the bottom, so pixel
  // 1,29 belongs to it, while the bottom band covers y 27 to 29.
  cell->CalculateByRect(TRect(0, 0, 80, 30));
  cell->Paint(&canvas);
  EXPECT_EQ(ColorToRGB(bitmap->Canvas()->Pixels(1, 5)), ColorToRGB(clBlack)) << "left band";
  EXPECT_EQ(ColorToRGB(bitmap->Canvas()->Pixels(1, 29)), ColorToRGB(clBlack)) << "reaching below the content";
  EXPECT_EQ(ColorToRGB(bitmap->Canvas()->Pixels(40, 28)), ColorToRGB(clBlack)) << "bottom band";
  EXPECT_EQ(ColorToRGB(bitmap->Canvas()->Pixels(40, 10)), ColorToRGB(clYellow));
  bitmap->Free();
}

TEST_F(CxGridCells, ACellGoneWhileHotLeavesNoTrackingBehind) {
  cell->CalculateByRect(TRect(0, 100, 60, 120));
  MoveTo(ScreenOf(master, 10, 110));
  // The cell is to be both tracked and holding the mouse capture when it goes; its destruction
  // must clear both, or the site and the tracking list would keep pointers to a freed object.
  cell->Capture = true;
  cell->MouseMove(HitAt(TPoint(10, 110)), {});
  cell->MouseDown(HitAt(TPoint(10, 110)), mbLeft, {ssLeft});
  ASSERT_EQ(master->GetSite()->MouseCaptureObject(), static_cast<TObject*>(cell));
  cell->Free();
  // Cleared so that TearDown does not free the cell a second time.
  cell = nullptr;
  EXPECT_EQ(master->GetSite()->MouseCaptureObject(), nullptr);
  EXPECT_EQ(MouseTrackingCount(), 0);
}

}  // namespace
