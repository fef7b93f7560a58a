// The editors' drawing routines that stand apart from a view info: arrow sizes, spin
// arrows, polylines, bands, glyphs, flag conversions and colour choices.
#include "cx/editors/text/cxEditPaintUtils.h"
#include "cx/editors/text/cxEditTextUtils.h"
#include "cx/editors/text/cxEditUtils.h"

#include "cx/base/dxOffice11.h"
#include "platform/core/owned.h"
#include "tests/cx/editors/text/editunits.h"

namespace {

// Draws into an off-screen bitmap of 40 by 40 pixels and reads the pixels back, so that a routine
// is judged by the picture it leaves. SetUp wraps the bitmap's canvas in a TcxCanvas and paints it
// white; a test draws through canvas_ and then compares single pixels with At or whole areas with
// Picture. What is drawn stays until Fill covers it, so a test that draws several pictures in the
// same place calls Fill between them. The size, flag and colour tests use only return values.
class EditUtils : public TEditUnitsTest {
 protected:
  void SetUp() override {
    TEditUnitsTest::SetUp();
    bmp_.reset(new TBitmap);
    // With 32 bits a pixel keeps all eight bits of each channel, so a colour reads back exactly as
    // it was drawn.
    bmp_->SetPixelFormat(pf32bit);
    bmp_->SetSize(40, 40);
    canvas_.reset(new TcxCanvas(bmp_->Canvas()));
    Fill(clWhite);
  }
  void TearDown() override {
    // canvas_ was built on the canvas that belongs to bmp_, so it has to go first.
    canvas_.reset();
    bmp_.reset();
    TEditUnitsTest::TearDown();
  }
  void Fill(TColor C) {
    bmp_->Canvas()->Brush()->SetColor(C);
    bmp_->Canvas()->FillRect(TRect(0, 0, 40, 40));
  }
  TColor At(int X, int Y) { return bmp_->Canvas()->Pixels(X, Y); }
  // The rows of R as text: '#' for AColor, '.' for anything else.
  std::vector<std::string> Picture(const TRect& R, TColor AColor) {
    std::vector<std::string> rows;
    // Right and Bottom are exclusive: TRect(0, 0, 9, 8) gives eight strings of nine characters.
    for (int y = R.Top; y < R.Bottom; ++y) {
      std::string row;
      // Pixels hold plain RGB values, so a system colour must be resolved before it can match one.
      for (int x = R.Left; x < R.Right; ++x) row += At(x, y) == ColorToRGB(AColor) ? '#' : '.';
      rows.push_back(row);
    }
    return rows;
  }
  TOwned<TBitmap> bmp_;
  TOwned<TcxCanvas> canvas_;
};

TEST_F(EditUtils, ArrowSizes) {
  const struct {
    TSize Size;
    TcxArrowDirection Direction;
    TSize Result;
  } cases[] = {{{16, 10}, adDown, {5, 3}},
               {{16, 10}, adLeft, {3, 5}},
               {{17, 17}, adUp, {9, 5}},
               {{12, 20}, adRight, {3, 5}},
               {{3, 3}, adDown, {1, 1}}};
  // In each case the base is twice the depth less one (5 and 3, 9 and 5, 1 and 1), which lets the
  // rows shrink by two pixels down to a tip of one. The sideways directions swap cx and cy.
  for (const auto& c : cases) {
    const TSize s = CalcArrowSize(c.Size, c.Direction);
    EXPECT_EQ(s.cx, c.Result.cx) << c.Size.cx << "x" << c.Size.cy;
    EXPECT_EQ(s.cy, c.Result.cy) << c.Size.cx << "x" << c.Size.cy;
  }
}

TEST_F(EditUtils, SpinArrowsAreStacksOfBands) {
  // Two arrows of three rows need six of the eight rows, so one row stays free above and below;
  // the tip is in column 4, the middle of nine.
  DrawEditArrows(canvas_.get(), 3, TRect(0, 0, 9, 8), clBlack, false, 2, adUp);
  EXPECT_EQ(Picture(TRect(0, 0, 9, 8), clBlack),
            (std::vector<std::string>{".........", "....#....", "...###...", "..#####..", "....#....", "...###...",
                                      "..#####..", "........."}));
  Fill(clWhite);
  // One arrow of three rows centred in five would start at row 1 and span columns 2 to 6. Pressed,
  // it starts at row 2 and spans columns 3 to 7.
  DrawEditArrows(canvas_.get(), 3, TRect(0, 0, 9, 5), clBlack, true, 1, adDown);
  EXPECT_EQ(Picture(TRect(0, 0, 9, 5), clBlack),
            (std::vector<std::string>{".........", ".........", "...#####.", "....###..", ".....#..."}))
      << "pressed: one right and one down";
  Fill(clWhite);
  // Sideways arrows stack from left to right: each is two columns deep and three rows high, so two
  // of them fill the 4 by 3 rectangle.
  DrawEditArrows(canvas_.get(), 2, TRect(0, 0, 4, 3), clBlack, false, 2, adRight);
  EXPECT_EQ(Picture(TRect(0, 0, 4, 3), clBlack), (std::vector<std::string>{"#.#.", "####", "#.#."}));
}

TEST_F(EditUtils, PolylinesAndBands) {
  const TPoint pts[] = {{1, 1}, {5, 1}, {5, 3}};
  // The 2 is one less than the number of points; both legs, to (5, 1) and on to (5, 3), are drawn.
  DrawPixelPolyline(canvas_.get(), pts, 2, true, clRed);
  EXPECT_EQ(Picture(TRect(0, 0, 7, 5), clRed),
            (std::vector<std::string>{".......", ".#####.", ".....#.", ".....#.", "......."}));
  Fill(clWhite);
  // A GDI line stops before its end point, so (5, 3) shows only if it is set separately. The
  // picture must equal the one above.
  DrawPixelPolyline(canvas_.get(), pts, 2, false, clRed);
  EXPECT_EQ(Picture(TRect(0, 0, 7, 5), clRed),
            (std::vector<std::string>{".......", ".#####.", ".....#.", ".....#.", "......."}))
      << "the pen's line, its end pixel set";
  Fill(clWhite);
  // The margins differ on purpose: one pixel at the left, top and bottom, but two at the right, so
  // a band measured from the wrong side would show.
  FillRectExceptInner(canvas_.get(), TRect(0, 0, 5, 4), TRect(1, 1, 3, 3), GetCachedSolidBrush(clBlue));
  EXPECT_EQ(Picture(TRect(0, 0, 6, 5), clBlue),
            (std::vector<std::string>{"#####.", "#..##.", "#..##.", "#####.", "......"}));
  Fill(clWhite);
  FillRectExceptInner(canvas_.get(), TRect(0, 0, 3, 2), TRect(1, 1, 1, 1), GetCachedSolidBrush(clBlue));
  EXPECT_EQ(Picture(TRect(0, 0, 4, 3), clBlue), (std::vector<std::string>{"###.", "###.", "...."}))
      << "no inner rectangle: all of it";
  Fill(clWhite);
  // An inner rectangle equal to the outer one leaves four bands of no width, so nothing is
  // painted.
  FillRectExceptInner(canvas_.get(), TRect(0, 0, 3, 2), TRect(0, 0, 3, 2), GetCachedSolidBrush(clBlue));
  EXPECT_EQ(Picture(TRect(0, 0, 4, 3), clBlue), (std::vector<std::string>{"....", "....", "...."}));
}

TEST_F(EditUtils, GlyphsLoseTheirTransparentColourAndLookDisabled) {
  TOwned<TBitmap> glyph(new TBitmap);
  glyph->SetSize(4, 4);
  glyph->Canvas()->Brush()->SetColor(clFuchsia);
  glyph->Canvas()->FillRect(TRect(0, 0, 4, 4));
  glyph->Canvas()->Brush()->SetColor(clBlack);
  // The black square covers pixels 1 and 2 in both directions, leaving a fuchsia rim of one pixel.
  // A glyph drawn at (10, 10) therefore shows its rim at (10, 10) and its body at (11, 11).
  glyph->Canvas()->FillRect(TRect(1, 1, 3, 3));
  glyph->SetTransparentColor(clFuchsia);
  DrawGlyphWithState(canvas_.get(), 10, 10, nullptr, clYellow, true, glyph.get());
  EXPECT_EQ(At(10, 10), ColorToRGB(clYellow)) << "the transparent colour shows the background";
  EXPECT_EQ(At(11, 11), ColorToRGB(clBlack));
  DrawGlyphWithState(canvas_.get(), 20, 20, nullptr, clNone, true, glyph.get());
  EXPECT_EQ(At(20, 20), ColorToRGB(clWhite)) << "clNone leaves the background";
  EXPECT_EQ(At(21, 21), ColorToRGB(clBlack));
  DrawGlyphWithState(canvas_.get(), 30, 30, nullptr, clYellow, false, glyph.get());
  EXPECT_EQ(At(30, 30), ColorToRGB(clYellow));
  EXPECT_NE(At(31, 31), ColorToRGB(clBlack)) << "the disabled look";
  EXPECT_TRUE(IsBitmapUsable(glyph.get()));
  TOwned<TBitmap> empty(new TBitmap);
  EXPECT_FALSE(IsBitmapUsable(empty.get()));
  EXPECT_FALSE(IsBitmapUsable(nullptr));
}

TEST_F(EditUtils, TextFlagConversions) {
  const std::pair<TcxTextFlags, uint32_t> cases[] = {
      {tfAlignRight, cxtlAlignRight},
      {tfAlignHCenter, cxtlAlignCenter},
      {tfAlignVCenter, cxtlAlignVCenter},
      {tfAlignBottom, cxtlAlignBottom},
      {tfSingleLine, cxtlSingleLine},
      {tfAlignLeft | tfAlignTop, 0},
      {tfAlignHCenter | tfAlignBottom | tfSingleLine, cxtlAlignCenter | cxtlAlignBottom | cxtlSingleLine}};
  for (const auto& [canvas, layout] : cases) {
    EXPECT_EQ(TextAlignmentToDrawFlags(canvas), layout) << canvas;
    // Left and top have no bit of their own in the layout flags, since together they convert to 0.
    // They cannot come back, so they are masked out of the expected value.
    EXPECT_EQ(DrawFlagsToTextAlignment(layout), canvas & ~(tfAlignLeft | tfAlignTop)) << canvas;
  }
}

TEST_F(EditUtils, ColourChoices) {
  // Before, a fixed blue stood for the hot-light colour on every system the check did
  // not know; the system's own colour is read now.
  const int index = COLOR_HOTLIGHT;
  const COLORREF green = RGB(0, 160, 0);
  // The green is far from any usual blue, so a match shows that the value was read from the system
  // at the time of the call.
  SetSysColors(1, &index, &green);
  EXPECT_EQ(GetHotLightColor(), static_cast<TColor>(green));
  EXPECT_EQ(GetSelectionBackgroundColor(false), clHighlight);
  EXPECT_EQ(GetSelectionBackgroundColor(true), Office11HighlightBorderColor);
  EXPECT_EQ(GetFlatButtonFaceColor(true, false),
            TcxUltraFlatLookAndFeelPainter::Class()->GetButtonFaceColor(cxbsPressed));
  EXPECT_EQ(GetFlatButtonFaceColor(false, true), TcxOffice11LookAndFeelPainter::Class()->GetButtonFaceColor(cxbsHot));
  EXPECT_EQ(GetEditButtonPainterClass(false, lfFlat), TcxFlatLookAndFeelPainter::Class());
  EXPECT_EQ(GetEditButtonPainterClass(true, lfOffice11), TcxOffice11LookAndFeelPainter::Class())
      << "themes are off: the kind's painter";
}

}  // namespace
