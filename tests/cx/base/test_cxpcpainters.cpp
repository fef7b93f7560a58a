// The tab painters on the screen: each style's tabs, frames, separators, bands, navigator
// glyphs and page, the themed tabs, turned captions and images; the painter factory.
#include "cxpc_fixture.h"
#include "platform/vcl/imglist.h"
#include "tests/support/errors.h"

#include <gtest/gtest.h>

namespace {

using cxtest::TTabsTest;
using testsupport::TScreenShot;

// System colours that differ from each other, so each pixel says which role drew it.
constexpr COLORREF kFace = RGB(192, 192, 190), kShadow = RGB(128, 128, 126), kHighlight = RGB(250, 250, 248),
                   kDkShadow = RGB(40, 40, 38), kLight = RGB(224, 224, 222), kText = RGB(10, 0, 0),
                   kSelection = RGB(10, 36, 106), kHotLight = RGB(0, 102, 204);

// The fixture gives the system colours distinct values, and its tests then compare single pixels
// of screen shots with them. A test builds a styled control, takes rectangles from its layout,
// waits for a shot in which one telling pixel has its colour, and reads the remaining pixels from
// that same shot. After a change of state, such as a hot or disabled tab, a new shot is needed,
// since the old one keeps the earlier picture.
class TabPainters : public TTabsTest {
 protected:
  // The colours are set before the base set-up, so that whatever it creates already finds them;
  // the form can be coloured only afterwards.
  void SetUp() override {
    static const std::pair<int, COLORREF> kPalette[] = {{COLOR_BTNFACE, kFace},           {COLOR_BTNSHADOW, kShadow},
                                                        {COLOR_BTNHIGHLIGHT, kHighlight}, {COLOR_3DDKSHADOW, kDkShadow},
                                                        {COLOR_3DLIGHT, kLight},          {COLOR_BTNTEXT, kText},
                                                        {COLOR_HIGHLIGHT, kSelection},    {COLOR_HOTLIGHT, kHotLight}};
    // SetSysColors takes a count and two parallel arrays, so each pair is passed as arrays of one
    // element.
    for (const auto& [index, colour] : kPalette) SetSysColors(1, &index, &colour);
    TTabsTest::SetUp();
    form->SetColor(clBtnFace);
  }
  TcxCustomTabControl* Styled(TcxPCStyleID AStyle, const std::vector<const char*>& ACaptions, int W = 300) {
    auto* c = NewTabs(ACaptions, W, 120);
    c->SetStyle(AStyle);
    // The middle tab of three is selected, so the active tab has an inactive neighbour on both
    // sides.
    c->SetTabIndex(1);
    Pump();
    return c;
  }
  // The screen once the control's tab AVisibleIndex shows the colour at a point of its
  // client area.
  static TScreenShot ShotOf(TcxCustomTabControl* c, TPoint AClient, COLORREF AColour) {
    TPoint p = c->ClientToScreen(AClient);
    // Painting may lag behind the calls that cause it, so the shot is repeated until the pixel has
    // the colour. Callers pick a pixel that proves the state they want to examine.
    return ShotWhen([&](const TScreenShot& s) { return s.At(p.X, p.Y) == static_cast<TColor>(AColour); });
  }
  // Shots are addressed in screen coordinates and layout rectangles in client ones, so every point
  // is converted here.
  static TColor At(const TScreenShot& s, TcxCustomTabControl* c, int X, int Y) {
    TPoint p = c->ClientToScreen(TPoint(X, Y));
    return s.At(p.X, p.Y);
  }
  // FullRect includes the growth of an active tab, which NormalRect leaves out; pixels at a tab's
  // edges have to be looked up from the full one.
  static TRect Full(TcxCustomTabControl* c, int i) { return c->VisibleTabs(i)->FullRect(); }
};

TEST_F(TabPainters, ClassicTabsAreBevelledAndTheActiveOneJoinsThePage) {
  auto* c = Styled(1, {"One", "Two", "Three"});
  TRect r0 = Full(c, 0), r1 = Full(c, 1);
  TRect page;
  c->Painter()->GetPageFrameRect(page);
  // 5 pixels down is clear of the cut corner, so the left edge is met in its plain colour.
  TScreenShot s = ShotOf(c, TPoint(r0.Left, r0.Top + 5), kHighlight);
  EXPECT_EQ(At(s, c, r0.Left, r0.Top + 5), kHighlight) << "lit outer left edge";
  EXPECT_EQ(At(s, c, r0.Left + 1, r0.Top + 5), kLight) << "lit inner left edge";
  EXPECT_EQ(At(s, c, (r0.Left + r0.Right) / 2, r0.Top), kHighlight) << "lit top edge";
  // The right edge is read from the last tab, because the active tab covers that of the first.
  TRect r2 = Full(c, 2);
  EXPECT_EQ(At(s, c, r2.Right - 1, r2.Top + 5), kDkShadow) << "shaded outer right edge";
  EXPECT_EQ(At(s, c, r2.Right - 2, r2.Top + 5), kShadow);
  EXPECT_EQ(At(s, c, r0.Left, r0.Top), ColorToRGB(c->Color())) << "corner cut";
  EXPECT_EQ(At(s, c, r0.Left + 1, r0.Top + 1), kHighlight);
  // Classic tabs have no gap, so the 2 pixels by which the active tab grows to the left lie over
  // its neighbour.
  EXPECT_EQ(r1.Left, r0.Right - 2);
  // This column is also the last but one of tab 0, where its shaded edge would show if the active
  // tab were not painted over it.
  EXPECT_EQ(At(s, c, r1.Left, r0.Top + 5), kHighlight) << "the active tab overlaps its neighbours";
  // The active tab stands 2 pixels higher and wider.
  EXPECT_EQ(r1.Top, r0.Top - 2);
  EXPECT_EQ(At(s, c, (r1.Left + r1.Right) / 2, r1.Top), kHighlight);
  EXPECT_EQ(At(s, c, (r0.Left + r0.Right) / 2, r1.Top), kFace) << "nothing above an inactive tab";
  // The page frame runs under the inactive tabs and is bridged under the active one.
  EXPECT_EQ(At(s, c, (r0.Left + r0.Right) / 2, page.Top - 2), kHighlight);
  // Both lines of the 2-pixel frame, at page.Top - 2 and page.Top - 1, must have the face colour
  // here, or a line would separate the active tab from its page.
  EXPECT_EQ(At(s, c, (r1.Left + r1.Right) / 2, page.Top - 2), kFace);
  EXPECT_EQ(At(s, c, (r1.Left + r1.Right) / 2, page.Top - 1), kFace);
  // The page rectangle lies inside the frame. Right is exclusive, so page.Right is the frame's
  // inner column and page.Right + 1 its outer one, while on the left the outer column is page.Left
  // - 2.
  EXPECT_EQ(At(s, c, page.Right + 1, (page.Top + page.Bottom) / 2), kDkShadow);
  EXPECT_EQ(At(s, c, page.Right, (page.Top + page.Bottom) / 2), kShadow);
  EXPECT_EQ(At(s, c, page.Left - 2, (page.Top + page.Bottom) / 2), kHighlight);
}

TEST_F(TabPainters, PushButtonTabsAreRaisedAndTheSelectedOneSunken) {
  auto* c = Styled(2, {"One", "Two", "Three"});
  TRect r0 = Full(c, 0), r1 = Full(c, 1);
  // Waiting for the dark left edge of the selected button makes sure that the selection, and not
  // just the control, has been painted.
  TScreenShot s = ShotOf(c, TPoint(r1.Left, r1.Top + 3), kDkShadow);
  EXPECT_EQ(At(s, c, r1.Left, r1.Top + 3), kDkShadow) << "sunken";
  EXPECT_EQ(At(s, c, r1.Right - 1, r1.Top + 3), kHighlight);
  // Two pixels in from the corner is past the bevel, so this is the face of the button.
  EXPECT_EQ(At(s, c, r1.Left + 2, r1.Top + 2), kHighlight) << "the selected face is the highlight";
  EXPECT_EQ(At(s, c, r0.Left, r0.Top + 3), kHighlight) << "raised";
  EXPECT_EQ(At(s, c, r0.Right - 1, r0.Top + 3), kDkShadow);
  EXPECT_EQ(At(s, c, r0.Left + 2, r0.Top + 2), kFace);
  EXPECT_EQ(r1.Left - r0.Right, 3) << "3 pixels between buttons";
}

TEST_F(TabPainters, FlatButtonsHaveSeparatorsAndOnlyTheSelectedOneAFrame) {
  auto* c = Styled(3, {"One", "Two", "Three"});
  TRect r0 = Full(c, 0), r1 = Full(c, 1), r2 = Full(c, 2);
  // The separator stands in the middle of the gap: 4 free pixels, its dark and light lines at
  // offsets 4 and 5, then 4 more, 10 in all.
  ASSERT_EQ(r2.Left - r1.Right, 10);
  int mid = (r1.Top + r1.Bottom) / 2;
  TScreenShot s = ShotOf(c, TPoint(r1.Right + 4, mid), kShadow);
  EXPECT_EQ(At(s, c, r1.Right + 4, mid), kShadow) << "the separator's dark line";
  EXPECT_EQ(At(s, c, r1.Right + 5, mid), kHighlight) << "and its light line";
  EXPECT_EQ(At(s, c, r1.Right + 4, r1.Top), kFace) << "one pixel left at the end";
  EXPECT_EQ(At(s, c, r1.Left, r1.Top + 3), kShadow) << "the selected button sunken like a pressed arrow";
  EXPECT_EQ(At(s, c, r1.Left + 1, r1.Top + 3), kDkShadow);
  EXPECT_EQ(At(s, c, r0.Left, r0.Top + 3), kFace) << "no frame on the others";
  // A hot button gets a thin raised frame.
  c->SetHotTrack(true);
  MoveTo(TabPoint(c, 2));
  // The mouse move leads to a repaint, so a second shot is taken once the frame of the hot button
  // appears.
  s = ShotOf(c, TPoint(r2.Left, r2.Top + 3), kHighlight);
  EXPECT_EQ(At(s, c, r2.Left, r2.Top + 3), kHighlight);
  EXPECT_EQ(At(s, c, r2.Right - 1, r2.Top + 3), kShadow);
}

TEST_F(TabPainters, FlatTabsSitOnLightBandsAndTheActiveOneIsOutlined) {
  auto* c = Styled(5, {"One", "Two", "Three", "Four"});
  const TColor light = cxPCLightBtnFaceColor();
  // 20 is added to each channel of the test's face colour: 192, 192, 190 becomes 212, 212, 210.
  EXPECT_EQ(light, static_cast<TColor>(RGB(212, 212, 210))) << "the button face 20 lighter";
  TRect r1 = Full(c, 1), r2 = Full(c, 2), r3 = Full(c, 3);
  // The line under the band is found from the normal rectangle: its Bottom is exclusive and so
  // names the first row below the tab.
  TRect n2 = c->VisibleTabs(2)->NormalRect();
  TScreenShot s = ShotOf(c, TPoint(r2.Left + 2, r2.Top + 2), light);
  EXPECT_EQ(At(s, c, r2.Left + 2, r2.Top + 2), light) << "an inactive tab in the light face";
  EXPECT_EQ(At(s, c, r1.Left + 2, r1.Top + 2), kFace) << "the active tab in the face";
  // The outline is pure white, which the palette's highlight of 250, 250, 248 can be told from.
  EXPECT_EQ(At(s, c, r1.Left, (r1.Top + r1.Bottom) / 2), clWhite) << "outlined white at the left";
  EXPECT_EQ(At(s, c, r1.Right - 1, (r1.Top + r1.Bottom) / 2), kText) << "and dark at the right";
  EXPECT_EQ(At(s, c, (r1.Left + r1.Right) / 2, r1.Bottom - 1), kFace) << "joined to the page";
  EXPECT_EQ(At(s, c, r2.Right, (r2.Top + r2.Bottom) / 2), kShadow) << "a separator between inactive tabs";
  // The gap between two inactive tabs is one pixel, the very one that holds the separator read
  // above.
  EXPECT_EQ(r3.Left - r2.Right, 1);
  EXPECT_EQ(At(s, c, (n2.Left + n2.Right) / 2, n2.Bottom), clWhite) << "the band's line on the page side";
  EXPECT_EQ(At(s, c, r3.Right + 20, n2.Top), light) << "the band past the tabs";
}

TEST_F(TabPainters, ThemedTabsDrawWithTheStyle) {
  // Themes are switched on before the control exists, and no style is set, so the painter asserted
  // below is the one the native look chooses by default.
  SetThemesEnabled(true);
  auto* c = NewTabs({"One", "Two", "Three"}, 300, 120);
  c->LookAndFeel()->SetNativeStyle(true);
  c->SetTabIndex(1);
  Pump();
  ASSERT_EQ(c->Painter()->ClassType(), TcxPCTabsPainter::StaticClass()) << "the native style's default";
  ASSERT_TRUE(c->Painter()->IsNativePainting());
  TRect page;
  c->Painter()->GetPageFrameRect(page);
  const COLORREF pane = RGB(252, 252, 254), border = RGB(145, 155, 156);
  TPoint inside((page.Left + page.Right) / 2, (page.Top + page.Bottom) / 2);
  TScreenShot s = ShotOf(c, inside, pane);
  EXPECT_EQ(At(s, c, inside.X, inside.Y), static_cast<TColor>(pane)) << "the pane fills the page";
  TRect r0 = Full(c, 0);
  // Where the border runs is up to the theme, so the whole tab is searched for one pixel of its
  // colour instead of testing a fixed place.
  bool framed = false;
  for (int x = r0.Left; x < r0.Right; ++x)
    for (int y = r0.Top; y < r0.Bottom; ++y)
      if (At(s, c, x, y) == static_cast<TColor>(border)) framed = true;
  EXPECT_TRUE(framed) << "the tab item's border";
  EXPECT_NE(At(s, c, (r0.Left + r0.Right) / 2, r0.Top + 3), static_cast<TColor>(kFace)) << "not the classic face";
}

TEST_F(TabPainters, NavigatorGlyphsAreEmbossedWhenDisabledAndHotUnderTheMouse) {
  auto* c = Styled(1, {"One", "Two", "Three", "Four", "Five", "Six", "Seven", "Eight"}, 200);
  // Eight tabs do not fit into 200 pixels, hence the navigator buttons. With the first tab
  // selected there is nothing to go back to, which disables the back button.
  c->SetTabIndex(0);
  c->SetHotTrack(true);
  // Collects the 9 by 9 pixels around a button's centre, 81 colours, so a test need not know the
  // exact shape of the arrow. ButtonPoint already gives screen coordinates.
  auto glyphColours = [&](const TScreenShot& s, TcxPCNavigatorButton b) {
    TPoint centre = ButtonPoint(c, b);
    std::vector<TColor> seen;
    for (int y = centre.Y - 4; y <= centre.Y + 4; ++y)
      for (int x = centre.X - 4; x <= centre.X + 4; ++x) seen.push_back(s.At(x, y));
    return seen;
  };
  auto has = [](const std::vector<TColor>& v, COLORREF colour) {
    return std::find(v.begin(), v.end(), static_cast<TColor>(colour)) != v.end();
  };
  TScreenShot s = ShotWhen([&](const TScreenShot& shot) { return has(glyphColours(shot, nbTopLeft), kShadow); });
  auto back = glyphColours(s, nbTopLeft);
  EXPECT_TRUE(has(back, kShadow) && has(back, kHighlight)) << "the disabled back arrow is embossed";
  EXPECT_FALSE(has(back, kText));
  EXPECT_TRUE(has(glyphColours(s, nbBottomRight), kText));
  MoveTo(ButtonPoint(c, nbBottomRight));
  // The state is checked before the picture, so a failure tells whether the mouse tracking or the
  // drawing went wrong.
  EXPECT_EQ(c->NavigatorButtonState(nbBottomRight), nbsHot);
  s = ShotWhen([&](const TScreenShot& shot) { return has(glyphColours(shot, nbBottomRight), kHotLight); });
  EXPECT_TRUE(has(glyphColours(s, nbBottomRight), kHotLight)) << "a hot glyph in the hot-light colour";
}

TEST_F(TabPainters, CaptionsOfLeftTabsReadUpwardsAndLongOnesEndInAnEllipsis) {
  auto* c = NewTabs({"Wide caption", "Two"}, 200, 200);
  c->SetStyle(1);
  c->SetTabPosition(tpLeft);
  Pump();
  TRect r = c->VisibleTabs(0)->VisibleRect();
  // The rectangle is drawn in by 3 pixels a side, past the 2-pixel bevel, whose dark shadow would
  // otherwise count as ink and spoil the box of the caption.
  TRect screen(c->ClientToScreen(TPoint(r.Left + 3, r.Top + 3)), c->ClientToScreen(TPoint(r.Right - 3, r.Bottom - 3)));
  // Ink is anything darker than 0x60, or 96: the text passes, while the face and the button shadow
  // of about 128 do not. The inner function refers to the shot, so the shot must outlive it.
  auto ink = [](const TScreenShot& s) { return [&s](int x, int y) { return s.Luma(x, y) < 0x60; }; };
  TScreenShot s = ShotWhen([&](const TScreenShot& shot) { return !IsRectEmpty(shot.InkBox(screen, ink(shot))); });
  TRect box = s.InkBox(screen, ink(s));
  // Text read from left to right would give a box wider than high; turned, it must be more than
  // twice as high as wide.
  EXPECT_GT(box.Height(), 2 * box.Width()) << "the caption stands upright";
  // Cut to fit, a caption keeps as many characters as fit with the ellipsis; too narrow
  // for one character and the ellipsis, it keeps what fits without.
  auto* painter = dynamic_cast<TcxPCStandardPainter*>(c->Painter());
  int width = 0;
  TcxCanvas* canvas = c->GetActiveCanvas();
  const int dots = canvas->GetTextWidth("W...");
  // The room is one pixel short of "W..." plus an "i", so the second letter has to go.
  EXPECT_EQ(painter->CutCaption("Wide caption", dots + canvas->GetTextWidth("i") - 1, width), "W...");
  EXPECT_EQ(painter->CutCaption("Wide caption", 1000, width), "Wide caption");
  // The room is measured without the ampersand, which takes no width, so "Wi..." fits exactly.
  EXPECT_EQ(painter->CutCaption("W&ide caption", canvas->GetTextWidth("Wi..."), width), "W&i...")
      << "the accelerator goes with its character";
  // One pixel less than "W..." needs, so the ellipsis is dropped; width returns the extent of what
  // is left, which must still fit.
  AnsiString bare = painter->CutCaption("Wide", dots - 1, width);
  EXPECT_EQ(bare.find("..."), AnsiString::npos) << bare;
  EXPECT_LE(width, dots - 1);
}

// ---------------------------------------------------------------------------------
// Images

class TabImages : public TabPainters {
 protected:
  // The list belongs to the form, so a test may leave it alone or free it early. Pure red is not
  // in the palette, which lets RedCount find the images by colour.
  TImageList* RedSquares(int ACount) {
    auto* images = new TImageList(form);
    images->SetSize(16, 16);
    for (int i = 0; i < ACount; ++i) {
      TBitmap bitmap;
      bitmap.SetSize(16, 16);
      bitmap.Canvas()->Brush()->SetColor(clRed);
      bitmap.Canvas()->FillRect(TRect(0, 0, 16, 16));
      images->AddMasked(&bitmap, clNone);
    }
    return images;
  }
  static int RedCount(const TScreenShot& s, const TRect& AScreen) {
    int n = 0;
    // The comparison adds 1 for each red pixel and 0 for any other.
    for (TColor c : s.Pixels(AScreen)) n += c == clRed;
    return n;
  }
  static TRect ScreenOf(TcxCustomTabControl* c, const TRect& R) {
    return TRect(c->ClientToScreen(R.TopLeft()), c->ClientToScreen(R.BottomRight()));
  }
};

TEST_F(TabImages, TurnedImagesFollowTheTabsEnabledState) {
  // The turned-image cache was kept by colour alone: a tab disabled after its image was
  // drawn went on showing it enabled.
  auto* c = NewTabs({"One", "Two"}, 200, 200);
  c->SetStyle(1);
  c->SetTabPosition(tpLeft);
  c->SetImages(RedSquares(2));
  Pump();
  // Images are turned only for rotated text; without this the test would pass without touching the
  // turned copies.
  ASSERT_EQ(c->ImageList()->Rotation(), 1);
  TRect tab = ScreenOf(c, c->VisibleTabs(1)->VisibleRect());
  // A whole image has 16 by 16, or 256, red pixels, so more than 100 shows it is there without
  // demanding each one.
  TScreenShot s = ShotWhen([&](const TScreenShot& shot) { return RedCount(shot, tab) > 100; });
  EXPECT_GT(RedCount(s, tab), 100);
  c->Tabs()->Tabs(1)->SetEnabled(false);
  s = ShotWhen([&](const TScreenShot& shot) { return RedCount(shot, tab) == 0; });
  EXPECT_EQ(RedCount(s, tab), 0) << "the disabled look";
  // Enabling the tab again shows that the disabled picture has not taken the place of the enabled
  // one for good.
  c->Tabs()->Tabs(1)->SetEnabled(true);
  s = ShotWhen([&](const TScreenShot& shot) { return RedCount(shot, tab) > 100; });
  EXPECT_GT(RedCount(s, tab), 100);
}

TEST_F(TabImages, ImagesWidenTheTabsAndGoWithTheirList) {
  auto* c = NewTabs({"One", "Two"}, 300, 120);
  c->SetStyle(1);
  int plain = c->VisibleTabs(0)->NormalWidth();
  TImageList* images = RedSquares(1);
  c->SetImages(images);
  const int text = c->GetActiveCanvas()->GetTextWidth("One");
  // The text adds to the image, but the sum is never below 42: a text of 20 gives 16 + 6 + 20 + 12
  // = 54, while one of 5 would give 39 and be raised to 42.
  EXPECT_EQ(c->VisibleTabs(0)->NormalWidth(), std::max(16 + 6 + text + 12, 42));
  EXPECT_EQ(c->Tabs()->Tabs(0)->ImageIndex(), 0);
  EXPECT_EQ(c->Tabs()->Tabs(1)->ImageIndex(), -1) << "the list has no image 1";
  // The list is freed while the control still uses it; the control must drop its reference and lay
  // the tabs out again by itself.
  images->Free();
  EXPECT_EQ(c->Images(), nullptr);
  EXPECT_EQ(c->VisibleTabs(0)->NormalWidth(), plain) << "laid out again without images";
  EXPECT_GE(plain, 42) << "the least width of classic tabs";
  EXPECT_EQ(testsupport::ErrorOf([&] { c->ImageList()->Draw(c->Canvas()->Canvas(), 0, 0, 0, true, clRed); }),
            "TcxPCImageList.Draw: BaseImages is not assigned");
  c->SetImages(RedSquares(2));
  // Valid indexes of two images are 0 and 1, so 2 is the first one past the end.
  EXPECT_EQ(testsupport::ErrorOf([&] { c->ImageList()->Draw(c->Canvas()->Canvas(), 0, 0, 2, true, clRed); }),
            "TcxPCImageList.Draw: Index (2) must be between 0 and 1");
}

// ---------------------------------------------------------------------------------
// The factory

TEST_F(TabPainters, TheFactoryKeepsTheFourStylesInOrderAndGoesWithTheLast) {
  // Checked first, because the loops below rely on exactly four classes. The pointer is valid only
  // until the last class is unregistered further down.
  TcxPCPaintersFactory* factory = GetPCPaintersFactory();
  ASSERT_NE(factory, nullptr);
  ASSERT_EQ(factory->Count(), 4);
  const struct {
    TcxPCPainterClass painter;
    TcxPCStyleID id;
    const char* name;
    bool multiSelect, onRelease, mirrors;
  } cases[] = {
      {TcxPCTabsPainter::Class(), 1, "Tabs", false, false, true},
      {TcxPCButtonsPainter::Class(), 2, "Buttons", true, true, false},
      {TcxPCFlatButtonsPainter::Class(), 3, "FlatButtons", true, true, false},
      {TcxPCFlatPainter::Class(), 5, "Flat", false, false, true},
  };
  for (int i = 0; i < 4; ++i) {
    const auto& t = cases[i];
    EXPECT_EQ(factory->Items(i), t.painter);
    EXPECT_EQ(factory->GetPainterClass(t.id), t.painter);
    EXPECT_EQ(t.painter->GetStyleName(), t.name);
    EXPECT_EQ(t.painter->SupportsMultiSelect(), t.multiSelect) << t.name;
    EXPECT_EQ(t.painter->SelectsOnRelease(), t.onRelease) << t.name;
    EXPECT_EQ(t.painter->MirrorsContentOffsets(), t.mirrors) << t.name;
    EXPECT_TRUE(t.painter->MovesSelectedRow());
  }
  // The identifiers run 1, 2, 3, 5, so 4 lies within their range and still has no painter.
  EXPECT_EQ(factory->GetPainterClass(4), nullptr);
  EXPECT_EQ(testsupport::ErrorOf([&] { factory->GetPainterInstance(nullptr, nullptr); }),
            "TcxPCPaintersFactory.GetPainterInstance: PCPainterClass is nil");
  // The kind alone decides in these cases: standard gives style 1 and the other three give 5, even
  // with the native style on, while the default is 1 for all four.
  TcxLookAndFeel lookAndFeel(nullptr);
  const struct {
    TcxLookAndFeelKind kind;
    bool native;
    TcxPCStyleID byLookAndFeel, byDefault;
  } looks[] = {{lfStandard, false, 1, 1}, {lfFlat, false, 5, 1}, {lfUltraFlat, true, 5, 1}, {lfOffice11, false, 5, 1}};
  for (const auto& l : looks) {
    lookAndFeel.SetKind(l.kind);
    lookAndFeel.SetNativeStyle(l.native);
    EXPECT_EQ(factory->GetStyleIDByLookAndFeel(&lookAndFeel), l.byLookAndFeel) << l.kind;
    EXPECT_EQ(factory->GetDefaultStyleID(&lookAndFeel), l.byDefault) << l.kind;
  }
  // The last class unregistered frees the factory; a registration makes a new one.
  for (int i = 0; i < 4; ++i) UnregisterPCPainterClass(cases[i].painter);
  // The factory is asked for anew from here on, since the pointer taken at the start now refers to
  // a freed object.
  EXPECT_EQ(GetPCPaintersFactory(), nullptr);
  RegisterPCPainterClass(TcxPCFlatPainter::Class());
  // The second registration of the same class must change nothing, so a single unregistration is
  // enough to empty the factory again.
  RegisterPCPainterClass(TcxPCFlatPainter::Class());
  ASSERT_NE(GetPCPaintersFactory(), nullptr);
  EXPECT_EQ(GetPCPaintersFactory()->Count(), 1) << "registered once";
  UnregisterPCPainterClass(TcxPCFlatPainter::Class());
  // The four classes go back in their first order, as tests that run later in the same process
  // need them.
  for (int i = 0; i < 4; ++i) RegisterPCPainterClass(cases[i].painter);
}

}  // namespace
