// The painters' shared resources: indicator images, auto-hide glyphs, page patterns and the
// generated radio buttons, made at start-up or on first use and freed at exit.
#include "cx/base/cxLookAndFeelPaintersLooks.h"
#include "cx/base/cxLookAndFeels.h"
#include "cx/base/dxOffice11.h"
#include "platform/vcl/imglist.h"
#include "tests/cx/base/painter_board.h"

namespace {

using namespace painters;

class Resources : public PaintedStarted {};

TEST_F(Resources, TheUnitStartsAfterTheLookAndFeelsAndEndsWithItsResources) {
  const std::vector<std::string> names = RegisteredUnitNames();
  // Position of a unit in the registration list; a name that is not registered gives the list's
  // size, one past the last real position.
  auto at = [&](const char* n) { return std::find(names.begin(), names.end(), n) - names.begin(); };
  EXPECT_LT(at("cxLookAndFeels"), at("cxLookAndFeelPainters"));
  EXPECT_LT(at("cxLookAndFeelPainters"), at("cxStyles"));
  Start();
  ASSERT_NE(cxIndicatorImages(), nullptr);
  EXPECT_EQ(cxIndicatorImages()->Count(), 5);
  EXPECT_EQ(cxIndicatorImages()->Width(), 9) << "the size of the first image";
  EXPECT_EQ(cxIndicatorImages()->Height(), 11);
  for (int i = 0; i < 2; ++i) {
    ASSERT_NE(cxAutoHideGlyph(i), nullptr);
    EXPECT_EQ(cxAutoHideGlyph(i)->Width(), 16);
    EXPECT_TRUE(cxAutoHideGlyph(i)->Transparent());
  }
  // The valid glyph indices are 0 and 1; one past them has to answer null.
  EXPECT_EQ(cxAutoHideGlyph(2), nullptr);
  EXPECT_EQ(PaletteListener() != nullptr, true);
  // Finishing must clear the pointers as well as free the objects behind them, so the getters are
  // asked again here and no pointer fetched before this call is used after it.
  FinishRegisteredUnits();
  EXPECT_EQ(cxIndicatorImages(), nullptr);
  EXPECT_EQ(cxAutoHideGlyph(0), nullptr);
  StartRegisteredUnits();  // the fixture ends what it started
}

TEST_F(Resources, IndicatorCellsShowTheImageOfTheirKindCentred) {
  Start();
  // The 9 x 11 images lie at (5, 4) of a 20 x 20 cell; one pixel of each kind's picture,
  // and one that is not in it.
  const struct {
    // Bit 0x80 does not choose a picture: the row 0x80 | ikArrow expects the same two pixels as
    // ikArrow alone.
    TcxIndicatorKind kind;
    // Cell coordinates, not image ones: the arrow's ink at (7, 6) is pixel (2, 2) of an image
    // placed at (5, 4). The arrow's clear pixel is the edit picture's ink, and (7, 6), the arrow's
    // ink, is the clear pixel of edit, insert, multi-dot and none, so an arrow shown in their
    // place fails.
    TPoint ink, clear;
  } cases[] = {
      {ikArrow, {7, 6}, {9, 6}},     {ikEdit, {9, 6}, {7, 6}},        {ikInsert, {6, 7}, {7, 6}},
      {ikMultiDot, {11, 9}, {7, 6}}, {ikMultiArrow, {5, 6}, {12, 7}}, {0x80 | ikArrow, {7, 6}, {9, 6}},
      {ikNone, {0, 0}, {7, 6}},
  };
  for (const auto* p : {kStd, kUltra}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << p->ClassName() << " kind " << int(c.kind));
      Board b(20, 20);
      p->PaintIndicatorCell(b.get(), TRect(0, 0, 20, 20), c.kind, clRed, nullptr);
      // With ikNone no image is drawn, so its ink entry only fills the row and the clear pixel
      // alone is checked.
      if (c.kind != ikNone) {
        EXPECT_TRUE(b.Is(c.ink.X, c.ink.Y, clBlack));
      }
      EXPECT_TRUE(b.Is(c.clear.X, c.clear.Y, clRed)) << "white is transparent";
    }
  }
  // The header around it: all sides in the standard look, none at the top in the
  // ultra-flat one, where the cell above draws that line.
  Board s(20, 20), u(20, 20), plain(20, 20);
  kStd->PaintIndicatorCell(s.get(), TRect(0, 0, 20, 20), ikArrow, clRed, nullptr);
  kUltra->PaintIndicatorCell(u.get(), TRect(0, 0, 20, 20), ikArrow, clRed, nullptr);
  // The plain variant draws its lines one pixel further in: the top line is at y = 1 and the right
  // one at x = 18, while the outermost pixels (10, 0) and (19, 10) keep the background colour.
  kUltra->PaintIndicatorCellPlain(plain.get(), TRect(0, 0, 20, 20), ikArrow, clRed, nullptr);
  ExpectPixels(s, {{10, 0, clBtnHighlight}, {0, 10, clBtnHighlight}, {19, 10, clBtnShadow}});
  ExpectPixels(u, {{10, 0, clRed}, {0, 10, clBtnText}, {19, 10, clBtnText}, {10, 19, clBtnText}});
  ExpectPixels(plain, {{10, 0, clRed}, {10, 1, clBtnText}, {18, 10, clBtnText}, {19, 10, clRed}});
}

TEST_F(Resources, BitmapButtonsShowTheAutoHideGlyphsCentred) {
  Start();
  // The face inside the standard frame is 16 x 16 at (2, 2), the glyph's size.
  Board on(20, 20), off(20, 20), pressed(20, 20);
  // The frame is 2 wide, which leaves 20 - 2 * 2 = 16 pixels for the face, so a glyph pixel (x, y)
  // shows at (x + 2, y + 2). Board pixel (9, 4) is glyph pixel (7, 2): empty in glyph 0 and black
  // in glyph 1, which tells the two apart.
  kStd->PaintBitmapButton(on.get(), TRect(0, 0, 20, 20), cxbsNormal, 0, clRed);
  kStd->PaintBitmapButton(off.get(), TRect(0, 0, 20, 20), cxbsNormal, 1, clRed);
  // Pressing moves the glyph one pixel right and down: its pixel (0, 8), black at (2, 10) in the
  // normal state, is expected at (3, 11), and (2, 10) shows the face.
  kStd->PaintBitmapButton(pressed.get(), TRect(0, 0, 20, 20), cxbsPressed, 0, clRed);
  ExpectPixels(on,
               {{0, 10, clBtnHighlight}, {2, 2, clBtnFace}, {2, 10, clBlack}, {10, 10, clBlack}, {9, 4, clBtnFace}});
  ExpectPixels(off, {{9, 4, clBlack}, {2, 10, clBtnFace}});
  ExpectPixels(pressed, {{3, 11, clBlack}, {2, 10, clBtnFace}});
}

// ---------------------------------------------------------------------------------
// Radio buttons

class RadioButtons : public PaintedStarted {
 protected:
  void SetUp() override {
    PaintedStarted::SetUp();
    // The images can be asked for only once the units run, and each test of this group needs them,
    // so the start belongs to the set-up, after the base class has done its own.
    Start();
  }
  // The colour each pattern value is drawn in.
  using Colours = std::array<TColor, 7>;
  // Compares a whole drawn button with the image list's own pattern, which serves as the map from
  // pixel to colour. The button's top left corner is at (x0, y0). The first wrong pixel ends this
  // helper, but not the test that called it, so a table of cases runs on to its end.
  static void ExpectImage(const Board& b, int x0, int y0, const Colours& colours, TColor outside) {
    TcxRadioButtonImageList* images = RadioButtonImages();
    const TSize size = images->ButtonSize();
    for (int y = 0; y < size.cy; ++y)
      for (int x = 0; x < size.cx; ++x) {
        // The value is the index into colours, except 0, which lies outside the circle and takes
        // the outside colour; that is why the tables can hold a plain 0 in their first place. The
        // middle pixel (6, 6), for instance, has value 6 and so takes the last colour, the dot's.
        const int v = images->Pattern(x, y);
        ASSERT_TRUE(b.Is(x0 + x, y0 + y, v == 0 ? outside : colours[v]))
            << x << "," << y << " value " << v << ": " << std::hex << b.At(x0 + x, y0 + y);
      }
  }
};

TEST_F(RadioButtons, ThePatternIsACircleSplitByTheDiagonalWithARingABodyAndADot) {
  TcxRadioButtonImageList* images = RadioButtonImages();
  const TSize size = images->ButtonSize();
  // The probes below rest on this size: with 13 x 13 the half is 6, so they touch the circle's
  // edge at (0, 6), (6, 0), (12, 6) and (6, 12). Another size ends the test here.
  ASSERT_EQ(size, (TSize{13, 13})) << "the system's radio button";
  EXPECT_EQ(images->ImageList()->Count(), 128);
  const int w = size.cx, h = size.cy;
  EXPECT_EQ(images->Pattern(0, 0), 0);
  EXPECT_EQ(images->Pattern(w - 1, h - 1), 0);
  EXPECT_EQ(images->Pattern(0, h / 2), 1) << "upper-left half of the circle";
  EXPECT_EQ(images->Pattern(w / 2, 0), 1);
  EXPECT_EQ(images->Pattern(w - 1, h / 2), 2) << "lower-right half";
  EXPECT_EQ(images->Pattern(w / 2, h - 1), 2);
  EXPECT_EQ(images->Pattern(1, h / 2), 3) << "the inner ring just inside";
  EXPECT_EQ(images->Pattern(w - 2, h / 2), 4);
  EXPECT_EQ(images->Pattern(w / 2, h / 2), 6) << "the dot in the middle";
  const TRect dot = images->DotBounds();
  EXPECT_FALSE(IsRectEmpty(dot));
  int body = 0, dots = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int v = images->Pattern(x, y);
      body += v == 5;
      dots += v == 6;
      // Column x is held against column 12 - x, for example 0 against 12. Only inside and outside
      // are compared, since the values themselves differ between the halves: 1 on the left edge, 2
      // on the right.
      EXPECT_EQ(images->Pattern(w - 1 - x, y) == 0, v == 0) << "the outline is symmetric";
    }
  EXPECT_GT(body, 0);
  EXPECT_GT(dots, 0);
}

TEST_F(RadioButtons, EachKindAndStateInItsColours) {
  const TColor light = GetLightBackgroundColor(), selection = GetLightSelectionColor();
  const auto kXP = TcxCustomLookAndFeelPainterClass(TcxWinXPLookAndFeelPainter::Class());
  const auto kOffice = TcxCustomLookAndFeelPainterClass(TcxOffice11LookAndFeelPainter::Class());
  const struct {
    TcxCustomLookAndFeelPainterClass painter;
    TcxButtonState state;
    // A focused ultra-flat button gets the highlight ring even in the normal state, but disabled
    // outweighs focused: that row keeps the shadow colour.
    bool checked, focused;
    // An unchecked button has the dot in the body's colour, so the dot's pixels are there but
    // cannot be seen; a checked one differs from it only in this last entry.
    Colours colours;  // outside, outer light and dark, inner light and dark, body, dot
  } cases[] = {
      // clang-format off
      {kFlat, cxbsNormal, false, false,
       {0, clBtnShadow, clBtnHighlight, cl3DLight, cl3DLight, clWindow, clWindow}},
      {kStd, cxbsNormal, true, false,
       {0, clBtnShadow, clBtnHighlight, cl3DDkShadow, cl3DLight, clWindow, clBtnText}},
      {kStd, cxbsPressed, true, false,
       {0, clBtnShadow, clBtnHighlight, cl3DDkShadow, cl3DLight, clBtnFace, clBtnText}},
      {kStd, cxbsDisabled, true, false,
       {0, clBtnShadow, clBtnHighlight, cl3DDkShadow, cl3DLight, clBtnFace, clBtnShadow}},
      // A default button is drawn as a normal one.
      {kStd, cxbsDefault, false, false,
       {0, clBtnShadow, clBtnHighlight, cl3DDkShadow, cl3DLight, clWindow, clWindow}},
      // The themed look without themes takes the standard images.
      {kXP, cxbsNormal, true, false,
       {0, clBtnShadow, clBtnHighlight, cl3DDkShadow, cl3DLight, clWindow, clBtnText}},
      {kUltra, cxbsNormal, false, false,
       {0, clBtnShadow, clBtnShadow, clWindow, clWindow, clWindow, clWindow}},
      {kUltra, cxbsNormal, true, true,
       {0, clHighlight, clHighlight, clWindow, clWindow, clWindow, clBtnText}},
      {kUltra, cxbsHot, false, false,
       {0, clHighlight, clHighlight, light, light, light, light}},
      {kUltra, cxbsPressed, true, false,
       {0, clHighlight, clHighlight, selection, selection, selection, clBtnText}},
      {kUltra, cxbsDisabled, true, true,
       {0, clBtnShadow, clBtnShadow, clBtnFace, clBtnFace, clBtnFace, clBtnShadow}},
      {kOffice, cxbsNormal, true, false,
       {0, clBtnText, clBtnText, clWindow, clWindow, clWindow, clBtnText}},
      {kOffice, cxbsHot, false, false,
       {0, Office11HighlightBorderColor, Office11HighlightBorderColor, Office11HotColor, Office11HotColor,
        Office11HotColor, Office11HotColor}},
      {kOffice, cxbsDisabled, true, false,
       {0, Office11GrayTextColor, Office11GrayTextColor, clBtnFace, clBtnFace, clBtnFace, Office11GrayTextColor}},
      // clang-format on
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.painter->ClassName() << " " << kStateNames[c.state]
                                    << (c.checked ? " checked" : "") << (c.focused ? " focused" : ""));
    // The button goes to (2, 1), unequal on purpose for the check: swapped coordinates would shift
    // the picture. It covers columns 2 to 14 and rows 1 to 13 of the board.
    Board b(16, 16);
    // With clDefault no background is filled in, so the pixels outside the circle must still show
    // the board's own colour.
    c.painter->PaintRadioButton(b.get(), 2, 1, c.state, c.checked, c.focused, clDefault, false);
    ExpectImage(b, 2, 1, c.colours, kBack);
  }
}

TEST_F(RadioButtons, DesigningMarksTheUltraFlatRingAndABackgroundFillsTheCorners) {
  Board b(16, 16);
  // The button is neither hot nor focused, so the highlight ring can come only from the last
  // argument; without it the ring of this state is clBtnShadow.
  kUltra->PaintRadioButton(b.get(), 0, 0, cxbsNormal, false, false, clRed, true);
  ExpectImage(b, 0, 0, {0, clHighlight, clHighlight, clWindow, clWindow, clWindow, clWindow}, clRed);
}

TEST_F(RadioButtons, AfterASystemColourChangeTheImagesTakeTheNewColours) {
  Board before(16, 16);
  // This first drawing makes the images in the old colours. Without it the next one could build
  // them afresh from the new window colour and would say nothing about keeping them.
  kStd->PaintRadioButton(before.get(), 0, 0, cxbsNormal, false, false, clDefault, false);
  const COLORREF window = RGB(255, 250, 200);
  const int index = COLOR_WINDOW;
  SetSysColors(1, &index, &window);
  Board cached(16, 16);
  kStd->PaintRadioButton(cached.get(), 0, 0, cxbsNormal, false, false, clDefault, false);
  EXPECT_TRUE(cached.Is(6, 3, RGB(255, 255, 255))) << "the images are kept until the colours are said to change";
  // The message to the palette listener is what drops the kept images; the next drawing makes them
  // anew.
  SendMessage(PaletteListener()->Handle(), WM_SYSCOLORCHANGE, 0, 0);
  Board after(16, 16);
  kStd->PaintRadioButton(after.get(), 0, 0, cxbsNormal, false, false, clDefault, false);
  // Confirms that (6, 3) belongs to the body, the part drawn in the window colour, so that the
  // pixel checked before and after is the right one.
  EXPECT_EQ(RadioButtonImages()->Pattern(6, 3), 5);
  EXPECT_TRUE(after.Is(6, 3, static_cast<TColor>(window)));
  // The rebuilt list has the same length as the first: the new images replace the old ones and are
  // not added behind them.
  EXPECT_EQ(RadioButtonImages()->ImageList()->Count(), 128);
}

}  // namespace
