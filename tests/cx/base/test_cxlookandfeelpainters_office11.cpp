// The Office 2003 painter: the ultra-flat look in the scheme's colours, shaded headers,
// bitmap expand buttons.
#include "cx/base/cxLookAndFeels.h"
#include "cx/base/dxOffice11.h"
#include "tests/cx/base/painter_board.h"

namespace {

using namespace painters;

// The painter is used through its class, not an instance, so the tests share no painter object.
// What changes its answers is the global Office11 colours, the system colours and the theme state.
const auto kOffice = TcxOffice11LookAndFeelPainter::Class();

// The colours start with the program's units, in the board's system colours.
class Office11 : public PaintedStarted {
 protected:
  // The base set-up must come before Start(false). The tests paint on boards and read the scheme's
  // colours straight away, so both have to be ready when a test body begins.
  void SetUp() override {
    PaintedStarted::SetUp();
    Start(false);
  }
  // The trailing underscore matters: a member called Start would hide the Start that SetUp calls
  // with an argument. The three helpers ask the painter on each call instead of caching, so they
  // give the colours of the scheme in force at that moment.
  static TColor Start_() { return kOffice->GetHeaderGradientStartColor(); }
  static TColor End() { return kOffice->GetHeaderGradientEndColor(); }
  static TColor Bottom() { return kOffice->GetHeaderBottomEdgeColor(); }
};

TEST_F(Office11, TheLooksColoursComeFromTheScheme) {
  // Both colours of a row are worked out while the array is initialised, so the whole table
  // describes one state of the scheme. A new row needs no other change.
  const struct {
    const char* name;
    TColor answer, expected;
  } cases[] = {
      {"DefaultColor09", kOffice->DefaultColor09(), Office11ShadowFaceColor},
      {"DefaultColor27", kOffice->DefaultColor27(), Office11ShadowFaceColor},
      {"DefaultColor31", kOffice->DefaultColor31(), Office11ShadowFaceColor},
      {"DefaultFilterBoxColor", kOffice->DefaultFilterBoxColor(), Office11FilterBoxColor},
      {"DefaultFilterBoxTextColor", kOffice->DefaultFilterBoxTextColor(), Office11FilterBoxTextColor},
      {"DefaultColor22", kOffice->DefaultColor22(), Office11FaceColor},
      {"DefaultColor23", kOffice->DefaultColor23(), clBtnText},
      {"DefaultColor25", kOffice->DefaultColor25(), Office11Color25},
      {"DefaultColor28", kOffice->DefaultColor28(), Office11LightGradientColor},
      {"DefaultColor29", kOffice->DefaultColor29(), Office11FaceColor},
      {"DefaultColor37", kOffice->DefaultColor37(), Office11FaceColor},
      {"DefaultColor38", kOffice->DefaultColor38(), Office11Color38},
      {"DefaultColor39", kOffice->DefaultColor39(), clWindowText},
      {"DefaultColor42", kOffice->DefaultColor42(), Office11Color42},
      {"DefaultColor43", kOffice->DefaultColor43(), Office11Color43},
      {"DefaultTabColor", kOffice->DefaultTabColor(), Office11TabColor},
      {"DefaultTabsBackgroundColor", kOffice->DefaultTabsBackgroundColor(), Office11TabColor},
      {"DefaultMarkColor", kOffice->DefaultMarkColor(), clNavy},
      {"GetHotEdgeColor", kOffice->GetHotEdgeColor(), Office11HighlightBorderColor},
      {"GetButtonEdgeColor normal", kOffice->GetButtonEdgeColor(cxbsNormal), Office11HeaderBottomEdgeColor},
      {"GetButtonEdgeColor hot", kOffice->GetButtonEdgeColor(cxbsHot), Office11HighlightBorderColor},
      {"GetTabEdgeColor", kOffice->GetTabEdgeColor(), Office11HeaderBottomEdgeColor},
      {"GetTabEdgeDarkColor", kOffice->GetTabEdgeDarkColor(), clBtnText},
      {"GetFooterSeparatorColor", kOffice->GetFooterSeparatorColor(), Office11HeaderBottomEdgeColor},
      {"GetHeaderLeftEdgeColor", kOffice->GetHeaderLeftEdgeColor(), Office11HeaderLeftEdgeColor},
      {"GetHeaderGradientEndColor", End(), Office11DarkGradientColor},
      {"GetHeaderGradientStartColor", Start_(), BlendColors(Office11LightGradientColor, Office11DarkGradientColor, 50)},
      {"GetButtonFaceColor default", kOffice->GetButtonFaceColor(cxbsDefault), Office11FaceColor},
      {"GetButtonFaceColor hot", kOffice->GetButtonFaceColor(cxbsHot), Office11HotColor},
      {"GetButtonFaceColor pressed", kOffice->GetButtonFaceColor(cxbsPressed), Office11PressedColor},
      {"GetButtonFaceColor disabled", kOffice->GetButtonFaceColor(cxbsDisabled), clBtnFace},
      {"GetButtonGlyphColor normal", kOffice->GetButtonGlyphColor(cxbsNormal), Office11TextColor},
      {"GetButtonGlyphColor pressed", kOffice->GetButtonGlyphColor(cxbsPressed), clHighlightText},
      {"GetButtonGlyphColor disabled", kOffice->GetButtonGlyphColor(cxbsDisabled), Office11GrayTextColor},
      {"GetCheckBoxFaceColor normal", kOffice->GetCheckBoxFaceColor(cxbsNormal), clWindow},
      {"GetCheckBoxFaceColor hot", kOffice->GetCheckBoxFaceColor(cxbsHot), Office11HotColor},
      {"GetCheckBoxFaceColor disabled", kOffice->GetCheckBoxFaceColor(cxbsDisabled), clBtnFace},
  };
  // Both sides go through ColorToRGB because system colours such as clBtnText are symbolic values,
  // and a symbol and its resolved RGB value would differ as raw numbers. EXPECT lets the loop go
  // on after a mismatch, and the name tells which row failed.
  for (const auto& c : cases) EXPECT_EQ(ColorToRGB(c.answer), ColorToRGB(c.expected)) << c.name;
}

// Without Luna the pressed glyph is clHighlightText; under Luna it turns into the scheme's text
// colour. Both are compared as raw TColor values, which is stricter than the resolved comparison
// in the table above.
TEST_F(Office11, ThePressedGlyphFollowsTheLunaScheme) {
  SetCurrentThemeName(u"C:\\WINDOWS\\Resources\\Themes\\Luna\\luna.msstyles", u"NormalColor", u"NormalSize");
  SetThemesEnabled(true);
  // The refresh comes after the theme's name and the switch are set, since it derives the scheme
  // from them. The same holds for the second refresh below, which returns the colours to the
  // unthemed scheme.
  RefreshOffice11Colors();
  // An assertion, because the glyph check means nothing unless the Luna scheme has really been
  // recognised.
  ASSERT_TRUE(IsOffice11LunaScheme());
  EXPECT_EQ(kOffice->GetButtonGlyphColor(cxbsPressed), Office11TextColor);
  SetThemesEnabled(false);
  SetCurrentThemeName(nullptr, nullptr, nullptr);
  RefreshOffice11Colors();
  EXPECT_EQ(kOffice->GetButtonGlyphColor(cxbsPressed), clHighlightText);
}

TEST_F(Office11, ButtonsInEachState) {
  // Each pair holds two equal colours, so a ring has no light and dark sides: that is what makes
  // the look flat.
  const std::pair<TColor, TColor> frame{clWindowFrame, clWindowFrame}, text{clBtnText, clBtnText},
      highlight{Office11HighlightBorderColor, Office11HighlightBorderColor},
      gray{Office11GrayTextColor, Office11GrayTextColor};
  const struct {
    TcxButtonState state;
    // Rings run from the outside inwards, followed by the colour that fills the rest. The default
    // button has two, so its face begins at pixel 2; the other states have one, and their face
    // begins at pixel 1.
    Rings rings;
  } cases[] = {
      {cxbsDefault, {{frame, frame}, Office11FaceColor}},
      {cxbsNormal, {{text}, Office11FaceColor}},
      {cxbsHot, {{highlight}, Office11HotColor}},
      {cxbsPressed, {{highlight}, Office11PressedColor}},
      {cxbsDisabled, {{gray}, clBtnFace}},
  };
  for (const auto& c : cases) {
    // The names are indexed by the state's own value, so kStateNames has to keep the order of the
    // TcxButtonState enumeration.
    SCOPED_TRACE(kStateNames[c.state]);
    Board b(16, 16);
    // The empty caption keeps text out of the face, which is expected in one colour. With
    // clDefault for both colours the painter falls back on its own colours for the state.
    kOffice->PaintButton(b.get(), TRect(0, 0, 16, 16), "", c.state, true, clDefault, clDefault);
    ExpectRings(b, TRect(0, 0, 16, 16), c.rings);
  }
  Board border(16, 16), panel(16, 16);
  kOffice->PaintControlBorder(border.get(), TRect(0, 0, 16, 16));
  kOffice->PaintPanelBorder(panel.get(), TRect(0, 0, 16, 16));
  // The fill expected here is kBack: both border routines draw a single ring and leave the inside
  // of the board untouched.
  ExpectRings(border, TRect(0, 0, 16, 16), {{{Office11BorderColor, Office11BorderColor}}, kBack});
  ExpectRings(panel, TRect(0, 0, 16, 16), {{{Office11Color42, Office11Color42}}, kBack});
}

TEST_F(Office11, HeadersAreShadedAtTheirBottomAndEdgedByTheSchemesColours) {
  // The rectangle excludes its right and bottom, so the last column is 39 and the last row 19. One
  // ring of edges leaves rows 1 to 18 for the content, and its four shaded rows are 15 to 18.
  const TRect r(0, 0, 40, 20);
  Board b(40, 20);
  // The caption is empty, so no glyph can cover a probed pixel. Red is passed as the background
  // only to be looked for afterwards.
  kOffice->PaintHeader(b.get(), r, r, {}, cxBordersAll, cxbsNormal, taLeftJustify, vaTop, false, false, "", nullptr,
                       clBlack, clRed, nullptr, false);
  const TColor start = Start_(), end = End(), bottom = Bottom(), left = kOffice->GetHeaderLeftEdgeColor();
  // The right edge is softened at its ends: (39, 0) lies midway between the top and the edge
  // colour, (39, 18) midway between the shading's end and the edge colour. Between them the edge
  // is plain, as at (39, 10).
  ExpectPixels(b, {
                      {20, 0, start},    // the top row
                      {20, 19, bottom},  // the bottom row
                      {0, 1, start},
                      {0, 10, left},
                      {0, 18, end},  // the left edge, rounded off
                      {39, 0, BlendColors(start, bottom, 50)},
                      {39, 10, bottom},
                      {39, 18, BlendColors(end, bottom, 50)},
                      {20, 1, start},
                      {20, 15, start},  // the plain part of the content
                      {20, 18, end},    // the last of the four shaded rows
                  });
  EXPECT_FALSE(b.Any(r, [](TColor c) { return c == clRed; })) << "the background colour is not used";
}

// With neighbours on both sides the vertical edges fade into the content at either end, so
// adjoining headers run together. At x = 39, row 18 is now the pure end colour, where a header
// standing alone has a half blend.
TEST_F(Office11, HeadersBesideOthersMeetThemWithShadedPixels) {
  const TRect r(0, 0, 40, 20);
  Board b(40, 20);
  kOffice->PaintHeader(b.get(), r, r, TcxNeighbors{bLeft, bRight}, cxBordersAll, cxbsNormal, taLeftJustify, vaTop,
                       false, false, "", nullptr, clBlack, clRed, nullptr, false);
  const TColor start = Start_(), end = End(), bottom = Bottom(), left = kOffice->GetHeaderLeftEdgeColor();
  // Row 17 is the step between the edge colour and the end colour in row 18, and it is the same on
  // both sides.
  const TColor quarter = BlendColors(start, end, 25);
  ExpectPixels(b, {{0, 1, start},
                   {0, 2, start},
                   {0, 10, left},
                   {0, 17, quarter},
                   {0, 18, end},
                   {39, 1, start},
                   {39, 2, start},
                   {39, 10, bottom},
                   {39, 17, quarter},
                   {39, 18, end}});
  // The mask has one bit for each side, and 15 = 1 + 2 + 4 + 8 means all four. Neighbours change
  // the shading of the edges, not which edges are drawn.
  EXPECT_EQ(kOffice->GetHeaderEdges(TcxNeighbors{bLeft, bTop}).Mask(), 15u) << "every side, whatever adjoins";
}

TEST_F(Office11, AHotHeaderIsLightAndUnderlinedAFooterCellPlain) {
  const TRect r(0, 0, 40, 20);
  Board b(42, 22);
  kOffice->PaintHeader(b.get(), r, r, {}, cxBordersAll, cxbsHot, taLeftJustify, vaTop, false, false, "", nullptr,
                       clBlack, clRed, nullptr, false);
  // The content (1, 1, 39, 19) is light throughout; the underline band runs from one pixel
  // left of it to its right edge, from two rows above its bottom to one row below.
  ExpectPixels(b, {{20, 5, Office11LightGradientColor},
                   {20, 16, Office11LightGradientColor},
                   {0, 17, Office11HotColor},
                   {38, 19, Office11HotColor},
                   {20, 18, Office11HotColor},
                   {39, 10, Bottom()},
                   {20, 0, Start_()}});

  Board f(30, 16);
  kOffice->PaintFooterCell(f.get(), TRect(0, 0, 30, 16), taLeftJustify, vaTop, false, "", nullptr, clBlack, clRed,
                           nullptr);
  // A footer cell is one ring in the bottom edge colour around the plain start colour, with the
  // same colour on all sides.
  ExpectRings(f, TRect(0, 0, 30, 16), {{{Bottom(), Bottom()}}, Start_()});
  // Row 14 is the last inside the ring of a 16 pixel high cell, the place where a header would
  // show its end colour.
  EXPECT_TRUE(f.Is(15, 14, Start_())) << "no shading at the bottom of a footer cell";
}

TEST_F(Office11, AHeaderDropsItsBackgroundCallbackButTheBackgroundRoutineHonoursIt) {
  int calls = 0;
  // The callback counts its calls and returns true, claiming to have painted the background while
  // drawing nothing. A background that stays kBack therefore proves that the painter took its word
  // and did not fill.
  const TcxDrawBackgroundEvent callback = [&](TcxCanvas*, const TRect&) { return ++calls > 0; };
  const TRect r(0, 0, 40, 20);
  Board b(40, 20);
  kOffice->PaintHeader(b.get(), r, r, {}, cxBordersAll, cxbsNormal, taLeftJustify, vaTop, false, false, "", nullptr,
                       clBlack, clRed, callback, false);
  EXPECT_EQ(calls, 0);
  Board c(40, 20);
  kOffice->PaintBackgroundAndText(c.get(), r, r, cxbsNormal, taLeftJustify, vaTop, false, false, "", nullptr, clBlack,
                                  clRed, callback, false);
  // The counter is shared by both paintings. As the header left it at 0, this 1 belongs to
  // PaintBackgroundAndText alone.
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(c.Is(20, 10, kBack)) << "the callback painted the background";
}

TEST_F(Office11, ExpandBoxesAreTheSchemesBitmapsWithCornersBlendedIntoTheBackground) {
  // The bitmap is dereferenced below, so a null pointer has to end the test here.
  ASSERT_NE(Office11ExpandButtonPlusBitmap, nullptr);
  Board plus(16, 16), minus(16, 16);
  kOffice->PaintExpandBox(plus.get(), TRect(2, 2, 13, 13), clRed, false);
  // The flag differs from the call above, and so does the glyph: false gave the plus, true gives
  // the minus. Two different routines are used to show that both draw the scheme's bitmaps.
  kOffice->PaintFramedBox(minus.get(), TRect(2, 2, 13, 13), true, clRed, clRed);
  for (const Board* b : {&plus, &minus}) {
    // The box starts at (2, 2), so board pixel (12, 12) is bitmap pixel (10, 10). Both boards can
    // be held against the plus bitmap because the two bitmaps agree in these corners. The equality
    // also shows that the blended corners are stored in the bitmap itself.
    EXPECT_EQ(b->At(2, 2), Office11ExpandButtonPlusBitmap->Canvas()->Pixels(0, 0));
    EXPECT_EQ(b->At(12, 12), Office11ExpandButtonPlusBitmap->Canvas()->Pixels(10, 10));
    EXPECT_TRUE(b->Is(1, 1, kBack) && b->Is(13, 13, kBack)) << "nothing beyond the 11 x 11 bitmap";
    EXPECT_FALSE(b->Any(TRect(0, 0, 16, 16), [](TColor c) { return c == clRed; })) << "the fill colour is not used";
  }
  // The corner pixels take a quarter of their colour from the background.
  const TColor topLeft = plus.At(2, 2), corner = plus.At(12, 2);
  // The neighbour (3, 2) belongs to the unblended frame, so a difference shows that the corner was
  // softened.
  EXPECT_NE(topLeft, plus.At(3, 2));
  EXPECT_EQ(plus.At(2, 12), corner);
  EXPECT_EQ(plus.At(12, 12), corner);
  // The plus has its upright, the minus not.
  EXPECT_NE(plus.At(7, 5), minus.At(7, 5));
  // The glyph is centred on (7, 7), as 2 + 5 = 7. The pixel (5, 7) lies on the horizontal stroke,
  // which both signs have, while (7, 5) lies on the upright.
  EXPECT_EQ(plus.At(5, 7), minus.At(5, 7));
  EXPECT_EQ(kOffice->GetExpandBoxSize(), 11);
  EXPECT_EQ(kOffice->GetSmallExpandBoxSize(), 11);
}

TEST_F(Office11, ScrollBarsAreStandardWithoutThemesAndThemedWithThem) {
  const TRect r(0, 0, 16, 16);
  for (const bool themes : {false, true}) {
    SCOPED_TRACE(themes ? "themes on" : "themes off");
    SetThemesEnabled(themes);
    // This confirms that the switch took effect, since the model below is chosen by it and a wrong
    // model would make the comparison pointless.
    ASSERT_EQ(ThemedDrawingAvailable(tokScrollBar), themes);
    // The first branch is converted explicitly to give the conditional expression one common type.
    const auto model = themes ? TcxCustomLookAndFeelPainterClass(TcxWinXPLookAndFeelPainter::Class()) : kStd;
    for (const TcxScrollBarPart part : {sbpLineUp, sbpThumbnail, sbpPageDown}) {
      Board office(16, 16), expected(16, 16);
      kOffice->PaintScrollBarPart(office.get(), false, r, part, cxbsNormal);
      model->PaintScrollBarPart(expected.get(), false, r, part, cxbsNormal);
      // All 256 pixels are compared. ASSERT ends the whole test at the first difference, instead
      // of reporting hundreds of them for one misplaced part.
      for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) ASSERT_EQ(office.At(x, y), expected.At(x, y)) << x << "," << y;
    }
  }
}

TEST_F(Office11, TheColoursFollowASystemColourChangeAtOnce) {
  const COLORREF face = RGB(200, 180, 160);
  const int index = COLOR_BTNFACE;
  // SetSysColors takes arrays, so a count of 1 with the addresses of two single variables changes
  // just the button face.
  SetSysColors(1, &index, &face);
  // SendMessage returns only when the window has handled the message, so the colours can be read
  // on the next line without pumping a queue.
  SendMessage(PaletteListener()->Handle(), WM_SYSCOLORCHANGE, 0, 0);
  // The cast is enough because COLORREF and an RGB TColor share one layout, with red in the lowest
  // byte.
  EXPECT_EQ(kOffice->DefaultColor29(), static_cast<TColor>(face));
  Board b(16, 16);
  kOffice->PaintButton(b.get(), TRect(0, 0, 16, 16), "", cxbsNormal, true, clDefault, clDefault);
  // The pixel (8, 8) lies well inside the single ring of a normal button, so it shows the face as
  // painted and not merely as reported.
  EXPECT_TRUE(b.Is(8, 8, static_cast<TColor>(face)));
}

TEST_F(Office11, SortMarksAndFilterButtonsInTheSchemesColours) {
  Board mark(16, 16);
  // The two probes are the ends of the base: columns 5 to 11 make the width of 7, and row 11 is
  // the lowest.
  kOffice->PaintSortMark(mark.get(), TRect(0, 0, 16, 16), true);
  // 7 x 8 ascending: the right edge and the base light, the left edge dark.
  ExpectPixels(mark, {{11, 11, kOffice->GetHeaderLeftEdgeColor()}, {5, 11, Bottom()}});
  Board drop(16, 14);
  kOffice->PaintFilterDropDownButton(drop.get(), TRect(0, 0, 16, 14), cxbsHot, false);
  // The probes go from the outside in: the frame on the left edge, the first pixel of the hot face
  // inside it, and the glyph near the centre.
  ExpectPixels(drop, {{0, 7, Office11HighlightBorderColor}, {1, 1, Office11HotColor}, {7, 8, Office11TextColor}});
}

}  // namespace
