// The container: its border in each style and state, hot tracking, the shadow with its
// window region and hit area, the inner control kept in the client rectangle, and the
// control's colour and font kept apart from the style's.
#include "cx/base/dxOffice11.h"
#include "cx/editors/text/cxContainer.h"
#include "cx/editors/text/cxListBox.h"
#include "platform/core/owned.h"
#include "platform/vcl/stdctrls.h"
#include "tests/cx/editors/text/editunits.h"
#include "tests/support/gui/tabwalk.h"

namespace {

using testsupport::ScreenRect;
using testsupport::TScreenShot;

class Container : public TEditFormTest {
 protected:
  // White inside and no transparent border, so that a border pixel can be told from its
  // surroundings. The form owns the container.
  TcxContainer* NewContainer(int x = 20, int y = 20, int w = 120, int h = 30) {
    auto* c = new TcxContainer(form);
    c->SetParent(form);
    c->SetBounds(x, y, w, h);
    c->GetStyle()->SetTransparentBorder(false);
    c->GetStyle()->SetColor(clWhite);
    Pump();
    return c;
  }
  // The colour of the container's pixel (X, Y) in its own coordinates, once it shows C.
  static TColor PixelOnceIs(TcxContainer* c, int X, int Y, TColor C) {
    // The wait ends when the pixel has the colour, but what is returned is read from the picture
    // itself, so a failed check reports the colour really found. ColorToRGB turns system colours
    // into the values a picture holds.
    const TRect r = ScreenRect(c);
    TScreenShot shot = ShotWhen([&](const TScreenShot& s) { return s.At(r.Left + X, r.Top + Y) == ColorToRGB(C); });
    return shot.At(r.Left + X, r.Top + Y);
  }
};

TEST_F(Container, SingleBorderThickensWhenFocusedWithHotTracking) {
  TcxContainer* c = NewContainer();
  c->GetStyle()->SetBorderStyle(cbsSingle);
  c->GetStyle()->SetBorderColor(clRed);
  EXPECT_EQ(PixelOnceIs(c, 0, 10, clRed), ColorToRGB(clRed));
  EXPECT_EQ(PixelOnceIs(c, 1, 10, clWhite), ColorToRGB(clWhite)) << "one pixel";
  c->SetFocus();
  EXPECT_EQ(c->GetViewInfo()->CurrentState, (TcxContainerState{cstFocused}));
  // Hot tracking is on by default here, and with it focus turns the single border into the thick
  // one. That is why column 1 turns red.
  EXPECT_EQ(c->GetViewInfo()->BorderStyle, cbsThick);
  EXPECT_EQ(PixelOnceIs(c, 1, 10, clRed), ColorToRGB(clRed)) << "two pixels while focused";
  c->GetStyle()->SetHotTrack(false);
  EXPECT_EQ(PixelOnceIs(c, 1, 10, clWhite), ColorToRGB(clWhite)) << "hot tracking off: the single border";
  // A disabled container keeps the master's border.
  c->GetStyle()->SetHotTrack(true);
  c->SetEnabled(false);
  Pump();
  EXPECT_EQ(c->GetViewInfo()->BorderStyle, cbsSingle);
  // Disabling also replaces the white of the style with the button face colour.
  EXPECT_EQ(c->GetViewInfo()->BackgroundColor, clBtnFace);
}

TEST_F(Container, UltraFlatAndOffice2003BordersLightUpWhenFocusedOrHot) {
  TcxContainer* c = NewContainer();
  // A second container to take the focus away from the first.
  TcxContainer* other = NewContainer(20, 80);
  c->GetStyle()->SetBorderStyle(cbsUltraFlat);
  EXPECT_EQ(PixelOnceIs(c, 0, 10, clBtnShadow), ColorToRGB(clBtnShadow));
  EXPECT_EQ(c->GetViewInfo()->BorderStyle, cbsSingle) << "drawn as a single border";
  c->SetFocus();
  EXPECT_EQ(PixelOnceIs(c, 0, 10, clHighlight), ColorToRGB(clHighlight));
  other->SetFocus();
  EXPECT_EQ(PixelOnceIs(c, 0, 10, clBtnShadow), ColorToRGB(clBtnShadow));
  MoveTo(CentreOf(c));
  EXPECT_TRUE(c->GetViewInfo()->CurrentState.Contains(cstHot));
  EXPECT_EQ(PixelOnceIs(c, 0, 10, clHighlight), ColorToRGB(clHighlight)) << "hot";
  c->GetStyle()->SetBorderStyle(cbsOffice11);
  EXPECT_EQ(PixelOnceIs(c, 0, 10, Office11HighlightBorderColor), ColorToRGB(Office11HighlightBorderColor));
  // The form starts at 100, 100 on the screen, so this point is outside the form as well as the
  // container.
  MoveTo(TPoint{5, 5});
  Wait(20);  // the mouse tracking's timer notices the mouse left
  EXPECT_FALSE(c->GetViewInfo()->CurrentState.Contains(cstHot)) << "the mouse left";
  EXPECT_EQ(PixelOnceIs(c, 0, 10, clBtnShadow), ColorToRGB(clBtnShadow));
}

TEST_F(Container, ClassicBorderStyles) {
  TcxContainer* c = NewContainer();
  // Without hot tracking, focus and mouse have no say in the border, and the colours below depend
  // on the style alone.
  c->GetStyle()->SetHotTrack(false);
  c->GetStyle()->SetBorderStyle(cbsFlat);
  EXPECT_EQ(PixelOnceIs(c, 0, 10, clBtnShadow), ColorToRGB(clBtnShadow)) << "sunken edge outside";
  // The container is 120 wide, so 119 is its last column.
  EXPECT_EQ(PixelOnceIs(c, 119, 10, clBtnHighlight), ColorToRGB(clBtnHighlight));
  EXPECT_EQ(PixelOnceIs(c, 1, 10, clBtnFace), ColorToRGB(clBtnFace)) << "a face frame inside";
  c->GetStyle()->SetBorderStyle(cbs3D);
  // The 3D border is two pixels wide: columns 1 and 118 are its inner lines, and column 2 is
  // already the content.
  EXPECT_EQ(PixelOnceIs(c, 1, 10, cl3DDkShadow), ColorToRGB(cl3DDkShadow));
  EXPECT_EQ(PixelOnceIs(c, 118, 10, cl3DLight), ColorToRGB(cl3DLight));
  EXPECT_EQ(PixelOnceIs(c, 2, 10, clWhite), ColorToRGB(clWhite));
  c->GetStyle()->SetEdges({bLeft, bRight});
  Pump();
  TRect extent;
  c->GetBorderExtent(extent);
  // The extent holds a width for each side and not a rectangle's corners: two on the left and
  // right, none at the top and bottom.
  EXPECT_EQ(extent, TRect(2, 0, 2, 0)) << "borders only on the edges";
}

TEST_F(Container, TheShadowIsOutOfTheHotAreaAndInTheWindowRegion) {
  TcxContainer* c = NewContainer();
  c->GetStyle()->SetBorderStyle(cbsSingle);
  c->GetStyle()->SetShadow(true);
  Pump();
  TRect content;
  c->GetContentBounds(content);
  // The shadow takes three pixels at the right and bottom, so 120 by 30 leaves 117 by 27.
  EXPECT_EQ(content, TRect(0, 0, 117, 27));
  TRect extent;
  c->GetBorderExtent(extent);
  // One pixel of border on each side, and at the right and bottom the shadow's three on top of it.
  EXPECT_EQ(extent, TRect(1, 1, 4, 4));
  // GetWindowRgn copies into a region that must already exist. The copy belongs to the test, which
  // deletes it below.
  HRGN region = CreateRectRgn(0, 0, 0, 0);
  ASSERT_NE(GetWindowRgn(c->Handle(), region), ERROR);
  EXPECT_TRUE(PtInRegion(region, 118, 28)) << "the shifted copy";
  // The shadow is the shape moved three pixels right and down, so beside the top three rows there
  // is nothing, and the window region leaves that corner out.
  EXPECT_FALSE(PtInRegion(region, 118, 1)) << "beside the shadow's start";
  DeleteObject(region);
  EXPECT_EQ(PixelOnceIs(c, 118, 20, clBtnShadow), ColorToRGB(clBtnShadow));
  MoveTo(c->ClientToScreen(TPoint{118, 15}));
  EXPECT_FALSE(c->GetViewInfo()->CurrentState.Contains(cstHot)) << "the shadow band is not hot";
}

TEST_F(Container, FontsAndColoursOfTheControlAndTheStyleStayApart) {
  TcxContainer* c = NewContainer();
  TcxCustomContainerStyle* style = c->GetStyle();
  TOwned<TFont> big(new TFont);
  big->SetSize(16);
  c->SetFont(big.get());
  EXPECT_EQ(style->Font()->Size(), 16);
  // Setting the control's font shows through the style but does not mark it as assigned there.
  // Setting it on the style does both: it marks the value and passes the font to the control.
  EXPECT_FALSE(style->AssignedValues().Contains(csvFont)) << "the control's own font is what is stored";
  TOwned<TFont> small(new TFont);
  small->SetSize(8);
  style->SetFont(small.get());
  EXPECT_TRUE(style->AssignedValues().Contains(csvFont));
  EXPECT_EQ(c->Font()->Size(), 8);
  c->SetColor(clYellow);
  EXPECT_EQ(style->Color(), clYellow);
  style->SetColor(clAqua);
  Pump();
  EXPECT_EQ(c->Color(), clAqua);
  // A colour set through the style also ends the following of the parent's colour, which would
  // otherwise replace it.
  EXPECT_FALSE(c->ParentColor());
}

TEST_F(Container, TheInnerControlKeepsToTheClientRectangle) {
  TcxContainer* c = NewContainer();
  c->GetStyle()->SetBorderStyle(cbsThick);
  auto* edit = new TEdit(c);
  edit->SetParent(c);
  c->SetInnerControl(edit);
  c->UpdateStateAtCursor();
  Pump();
  // The thick border takes two pixels on each side of 120 by 30.
  EXPECT_EQ(edit->BoundsRect(), TRect(2, 2, 118, 28));
  EXPECT_EQ(edit->Color(), clWhite) << "the style's colour";
  c->SetFocus();
  Pump();
  EXPECT_TRUE(edit->Focused()) << "the container passes the focus on";
  // The container counts as focused while its inner control has the focus, so both report it.
  EXPECT_TRUE(c->Focused());
  c->SetBounds(20, 20, 160, 40);
  Pump();
  EXPECT_EQ(edit->BoundsRect(), TRect(2, 2, 158, 38));
}

// Before, Shift+Tab from an inner control found its container before it in the tab order;
// the container, counting as focused, kept the focus where it was.
TEST_F(Container, TabAndShiftTabPassEachContainerOnce) {
  auto* before = Add<TEdit>(form, 20, 150, 100, 20);
  TcxContainer* plain = NewContainer();
  auto* inner = new TEdit(plain);
  inner->SetParent(plain);
  plain->SetInnerControl(inner);
  auto* list = new TcxListBox(form);
  list->SetParent(form);
  list->SetBounds(20, 60, 120, 60);
  list->Items()->Add("a");
  auto* after = Add<TEdit>(form, 20, 180, 100, 20);
  Pump();
  before->SetFocus();
  Pump();
  // The stops expected are the inner controls and not the containers around them. The list comes
  // after the plain container because it was added to the form later.
  testsupport::WalkTabStops({{before}, {inner}, {list->InnerControl()}, {after}});
}

TEST(ContainerRoutines, Tables) {
  // Indexed by the ordinal of the border style, so a style added or moved in the enumeration
  // changes this table and the loop's bound.
  const int widths[] = {0, 1, 2, 2, 2, 1, 1};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(GetContainerBorderWidth(static_cast<TcxContainerBorderStyle>(i)), widths[i]);
  EXPECT_EQ(GetLookAndFeelFrameWidth(lfFlat), 2);
  EXPECT_EQ(GetLookAndFeelFrameWidth(lfOffice11), 1);
  EXPECT_EQ(MouseButtonToStateCode(mbMiddle), 3);
  TRect r(0, 0, 10, 10);
  // Sides that have an edge stay put and the others move in by the width: top 0 becomes 2 and
  // right 10 becomes 8, while left and bottom remain.
  InsetRectOutsideEdges(r, 2, {bLeft, bBottom});
  EXPECT_EQ(r, TRect(0, 2, 8, 10));
  // Each side then moves in by its own margin, starting from the rectangle the call before left.
  DeflateRectByMargins(r, TRect(1, 1, 1, 1));
  EXPECT_EQ(r, TRect(1, 3, 7, 9));
  // The last argument asks for case to be respected.
  EXPECT_TRUE(StringsEqual("abc", "ABC", false));
  EXPECT_FALSE(StringsEqual("abc", "ABC", true));
  // With the shadow the shape reaches 13 instead of 10, so 12, 12 is inside. Each region is held
  // by a TOwned, since the caller frees it.
  TOwned<TcxRegion> region(GetContainerShapeRegion(TRect(0, 0, 10, 10), false, nullptr, true));
  EXPECT_TRUE(PtInRegion(region->Handle(), 12, 12));
  const TRect hole(2, 2, 4, 4);
  TOwned<TcxRegion> holed(GetContainerShapeRegion(TRect(0, 0, 10, 10), false, &hole, false));
  EXPECT_FALSE(PtInRegion(holed->Handle(), 3, 3));
  // With the second argument true there is no region at all, so callers must be ready for null.
  EXPECT_EQ(GetContainerShapeRegion(TRect(0, 0, 10, 10), true, nullptr, false), nullptr);
}

}  // namespace
