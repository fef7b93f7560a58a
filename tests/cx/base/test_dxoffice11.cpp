// The Office 2003 colours: the Luna scheme's table when that style is active, blends of the
// system colours otherwise; the gradient's bands; the expand-button bitmaps that live
// while the colours are referenced.
#include "cx/base/dxOffice11.h"
#include "cx/base/dxThemeManager.h"
#include "platform/core/owned.h"
#include "platform/core/sysutils.h"
#include "platform/core/units.h"
#include "tests/support/gui/headless.h"

#include <gtest/gtest.h>

#include <map>

namespace {

class Office11Colors : public testsupport::THeadlessTest {
 protected:
  void SetUp() override {
    THeadlessTest::SetUp();
    StartRegisteredUnits();
  }
  // Themes, the theme name and the system colours outlast a test, so all three are put back, or
  // the next test would start from this one's colours.
  void TearDown() override {
    SetThemesEnabled(false);
    SetCurrentThemeName(nullptr, nullptr, nullptr);
    ResetSysColors();
    FinishRegisteredUnits();
    THeadlessTest::TearDown();
  }
  // Sets the theme name and switches themes on before computing, because the computation reads
  // both. Tests pass another file to show that the scheme name alone is not enough.
  static void Luna(const char16_t* colorScheme,
                   const char16_t* file = u"C:\\WINDOWS\\Resources\\Themes\\Luna\\luna.msstyles") {
    SetCurrentThemeName(file, colorScheme, u"NormalSize");
    SetThemesEnabled(true);
    ComputeOffice11Colors();
  }
};

TEST_F(Office11Colors, WithThemesOffTheColoursComeFromTheSystemColours) {
  // Nothing has switched themes on here, so scheme 0 and the system colours apply.
  ComputeOffice11Colors();
  EXPECT_EQ(GetOffice11Scheme(), 0);
  EXPECT_FALSE(IsOffice11LunaScheme());
  EXPECT_EQ(Office11FaceColor, ColorToRGB(clBtnFace));
  EXPECT_EQ(Office11HighlightBorderColor, ColorToRGB(clHighlight));
  EXPECT_EQ(Office11HeaderLeftEdgeColor, clWhite);
  EXPECT_EQ(Office11FilterBoxTextColor, ColorToRGB(clBtnHighlight));
  // The face colour counts 20 percent and the window colour the remaining 80.
  EXPECT_EQ(Office11TabColor, BlendColors(clBtnFace, clWindow, 20));
  EXPECT_EQ(Office11HotColor, Office11NearestColor(BlendSystemColorsDirect(-2, 30, 72)));
  EXPECT_EQ(Office11PressedColor, Office11NearestColor(BlendSystemColorsDirect(14, 44, 40)));
  // Unlike the hot and pressed colours above, this one is the plain blend, without the step
  // through Office11NearestColor.
  EXPECT_EQ(Office11Color38, BlendSystemColorsDirect(41, 11, 48));
}

TEST_F(Office11Colors, TheLunaSchemeIsChosenByItsNameInAnyCase) {
  struct Case {
    const char16_t* Scheme;
    int Number;
    TColor Face, Border, HighlightBorder;
  };
  // The spellings vary in case on purpose. The last row has the Luna file but an unknown scheme
  // name, and must fall back to scheme 0 and the system colours.
  const Case cases[] = {
      {u"NormalColor", 1, RGB(158, 190, 245), RGB(0, 45, 150), RGB(0, 0, 128)},
      {u"homestead", 2, RGB(217, 217, 167), RGB(117, 141, 94), RGB(63, 93, 56)},
      {u"METALLIC", 3, RGB(215, 215, 229), RGB(124, 124, 148), RGB(75, 75, 111)},
      {u"Royale", 0, ColorToRGB(clBtnFace), ColorToRGB(clBtnShadow), ColorToRGB(clHighlight)},
  };
  for (const Case& c : cases) {
    // Each pass starts from the previous one's colours. Royale comes right after METALLIC, so a
    // table left in place would show up in its row.
    Luna(c.Scheme);
    EXPECT_EQ(GetOffice11Scheme(), c.Number);
    EXPECT_EQ(IsOffice11LunaScheme(), c.Number != 0);
    EXPECT_EQ(Office11FaceColor, c.Face);
    EXPECT_EQ(Office11BorderColor, c.Border);
    EXPECT_EQ(Office11HighlightBorderColor, c.HighlightBorder);
  }
  Luna(u"Metallic");
  EXPECT_EQ(Office11FilterBoxTextColor, clWhite);
  EXPECT_EQ(Office11ShadowFaceColor, BlendColors(RGB(118, 116, 146), RGB(147, 145, 176), 50));
  EXPECT_EQ(Office11HotColor, RGB(255, 244, 204));
  EXPECT_EQ(Office11Color43, RGB(243, 243, 247));
}

TEST_F(Office11Colors, AnotherThemeFileGivesTheBlendedColours) {
  // The scheme name is one of Luna's but the file is not, so the file decides and the blends are
  // used.
  Luna(u"Metallic", u"C:\\Themes\\Royale\\royale.msstyles");
  EXPECT_EQ(GetOffice11Scheme(), 0);
  EXPECT_EQ(Office11FaceColor, ColorToRGB(clBtnFace));
  // Themes are still on from the call above, and the detection is asked directly, without
  // computing the colours again. The file matches without any folder in front of it.
  SetCurrentThemeName(u"luna.msstyles", u"Metallic", u"NormalSize");
  EXPECT_EQ(DetectLunaColorScheme(), 3) << "a bare file name";
}

TEST_F(Office11Colors, BlendingTakesThePercentOfTheFirstColour) {
  // 25 percent of 255 is 63.75, which must be rounded to 64 and not cut to 63.
  EXPECT_EQ(BlendColors(clWhite, clBlack, 25), RGB(64, 64, 64));
  EXPECT_EQ(BlendColors(clWhite, clBlack, 100), clWhite);
  EXPECT_EQ(BlendColors(RGB(200, 100, 0), RGB(0, 100, 200), 50), RGB(100, 100, 100));
}

// The colour of each pixel of one row (or column) of a gradient drawn into a bitmap.
std::vector<TColor> Gradient(int extent, bool horizontal, TColor from, TColor to) {
  TOwned<TBitmap> b(new TBitmap);
  // The bitmap is three pixels across the gradient, and the middle row or column is read, away
  // from the edges.
  b->SetWidth(horizontal ? extent : 3);
  b->SetHeight(horizontal ? 3 : extent);
  Office11GradientFill(b->Canvas()->Handle(), TRect(0, 0, b->Width(), b->Height()), from, horizontal, to);
  std::vector<TColor> out;
  for (int i = 0; i < extent; ++i) out.push_back(b->Canvas()->Pixels(horizontal ? i : 1, horizontal ? 1 : i));
  return out;
}

TEST_F(Office11Colors, AGradientHasAtMost256BandsThatCoverTheRectangle) {
  // Black to white: band i has grey i over 256 bands.
  std::map<int, int> widths;
  // 600 pixels over 256 bands is about 2.34 each, so bands are 2 or 3 wide: 88 of 3 and 168 of 2
  // make 600. Red alone identifies a grey.
  for (TColor c : Gradient(600, true, clBlack, clWhite)) ++widths[GetRValue(c)];
  ASSERT_EQ(widths.size(), 256u);
  int total = 0;
  for (auto [grey, width] : widths) {
    EXPECT_TRUE(width == 2 || width == 3) << grey;
    total += width;
  }
  EXPECT_EQ(total, 600);

  const std::vector<TColor> ten = Gradient(10, false, clBlack, clWhite);
  // Ten pixels give ten bands, from exactly black to exactly white. Pixel 1 is 255/9, rounded to
  // 28, and pixel 2 is 510/9, rounded to 57.
  for (int i = 0; i < 10; ++i) EXPECT_EQ(GetRValue(ten[i]), MulDiv(i, 255, 9)) << i;
}

TEST_F(Office11Colors, AOnePixelGradientTakesTheFirstColour) {
  // Before, the band's colour divided by zero bands and came out one below the first
  // colour, wrapping black round to white.
  EXPECT_EQ(Gradient(1, true, clBlack, clWhite)[0], clBlack);
  EXPECT_EQ(Gradient(1, false, RGB(10, 20, 30), clWhite)[0], RGB(10, 20, 30));
  EXPECT_EQ(Gradient(5, true, clRed, clRed)[4], clRed) << "equal colours fill solid";
}

TEST_F(Office11Colors, TheExpandButtonBitmapsLiveWhileTheColoursAreReferenced) {
  // References may already be held when the test starts, so the end is compared with this count,
  // and the bitmaps must be gone only if it was zero.
  const int before = Office11RefCount();
  AddOffice11Ref();
  AddOffice11Ref();
  ASSERT_NE(Office11ExpandButtonPlusBitmap, nullptr);
  ASSERT_NE(Office11ExpandButtonMinusBitmap, nullptr);
  EXPECT_EQ(Office11ExpandButtonPlusBitmap->Width(), 11);
  EXPECT_EQ(Office11ExpandButtonMinusBitmap->Height(), 11);
  // A colour change is picked up on refresh.
  const int face = COLOR_BTNFACE;
  const COLORREF green = RGB(0, 128, 0);
  // Changes a system colour for the whole process; TearDown puts it back.
  SetSysColors(1, &face, &green);
  RefreshOffice11Colors();
  EXPECT_EQ(Office11FaceColor, static_cast<TColor>(green));
  // Two references are still held, so a refresh must leave a bitmap in place.
  EXPECT_NE(Office11ExpandButtonPlusBitmap, nullptr);
  ReleaseOffice11Ref();
  ReleaseOffice11Ref();
  EXPECT_EQ(Office11RefCount(), before);
  if (before == 0) {
    EXPECT_EQ(Office11ExpandButtonPlusBitmap, nullptr);
  }
}

}  // namespace
