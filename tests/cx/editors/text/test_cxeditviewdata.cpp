// The editor's layout and painting: buttons laid out, widened, clipped, hidden by their
// transparency, their frames in the simple style, the ellipsis dots, and the native
// look of a disabled editor; the view data for a grid cell without an editor.
#include "cx/editors/text/cxEdit.h"
#include "cx/editors/text/cxEditUtils.h"
#include "platform/core/owned.h"
#include "platform/vcl/stdctrls.h"
#include "tests/cx/editors/text/editunits.h"

namespace {

using testsupport::ScreenRect;
using testsupport::TScreenShot;

// Lays out editors on a form and checks the view info that results, then for some of them the
// pixels on the screen. NewEdit and AddButton build the editor, the test sets its style, and
// Layout brings the view info up to date; after a further change Layout has to run again before
// the result is read. The painting tests turn button bounds into screen coordinates and look at a
// screen shot. The last test needs no editor: it makes the view data and view info itself and
// paints into a bitmap.
class EditView : public TEditFormTest {
 protected:
  TcxCustomEdit* NewEdit(int w = 160, int h = 24) {
    auto* e = new TcxCustomEdit(form);
    // Automatic sizing is off before the bounds are set, so the height asked for is the height
    // laid out; the exact rectangles further down depend on it.
    e->SetAutoSize(false);
    e->SetParent(form);
    e->SetBounds(20, 20, w, h);
    return e;
  }
  TcxEditButton* AddButton(TcxCustomEdit* e, TcxEditButtonKind AKind, int AWidth = 0) {
    TcxEditButton* b = e->Properties()->Buttons()->Add();
    b->SetKind(AKind);
    b->SetWidth(AWidth);
    return b;
  }
  TcxCustomEditViewInfo* Layout(TcxCustomEdit* e) {
    // The mouse state is taken from the present cursor position and pending messages run before
    // the view info is handed out, so the caller does not read a layout from before its last
    // change.
    e->UpdateMouseStateAtCursor();
    Pump();
    return e->EditViewInfo();
  }
};

TEST_F(EditView, OneDownButtonIsComboBoxStyle) {
  TcxCustomEdit* e = NewEdit();
  AddButton(e, bkDown);
  TcxCustomEditViewInfo* vi = Layout(e);
  ASSERT_EQ(vi->ButtonCount(), 1);
  EXPECT_TRUE(vi->ButtonViewInfos[0]->ComboBoxStyle);
  EXPECT_TRUE(vi->ButtonViewInfos[0]->Rightmost);
  AddButton(e, bkEllipsis);
  vi = Layout(e);
  ASSERT_EQ(vi->ButtonCount(), 2);
  // The first button loses the combo box look as soon as it has a neighbour, though nothing on the
  // button itself was changed.
  EXPECT_FALSE(vi->ButtonViewInfos[0]->ComboBoxStyle);
  // Right-aligned buttons stand from the right edge inwards, in collection order.
  EXPECT_LT(vi->ButtonViewInfos[0]->Bounds.Right, vi->ButtonViewInfos[1]->Bounds.Right);
  EXPECT_TRUE(vi->ButtonViewInfos[0]->Leftmost) << "the one next to the text";
  EXPECT_LE(vi->ClientRect.Right, vi->ButtonViewInfos[0]->Bounds.Left) << "the text keeps out of the buttons";
}

TEST_F(EditView, HideInactiveButtonsShowOnlyWhileFocused) {
  TcxCustomEdit* e = NewEdit();
  AddButton(e, bkEllipsis);
  static_cast<TcxCustomEditStyle*>(e->GetStyle())->SetButtonTransparency(ebtHideInactive);
  // A hidden button gets no view info at all, so the count drops to 0 and an index into
  // ButtonViewInfos would be out of range.
  EXPECT_EQ(Layout(e)->ButtonCount(), 0);
  e->SetFocus();
  EXPECT_EQ(Layout(e)->ButtonCount(), 1);
}

TEST_F(EditView, NarrowButtonsWidenToTheirFrameAndOverflowingOnesAreClipped) {
  TcxCustomEdit* wide = NewEdit(160);
  static_cast<TcxCustomEditStyle*>(wide->GetStyle())->SetButtonStyle(bts3D);
  AddButton(wide, bkGlyph, 1);
  TcxCustomEditViewInfo* vi = Layout(wide);
  ASSERT_EQ(vi->ButtonCount(), 1);
  EXPECT_EQ(vi->ButtonViewInfos[0]->Bounds.Width(), 4) << "the 3D frame is 4 wide";

  TcxCustomEdit* e = NewEdit(60);
  static_cast<TcxCustomEditStyle*>(e->GetStyle())->SetButtonStyle(bts3D);
  AddButton(e, bkGlyph, 1);
  AddButton(e, bkEllipsis, 30);
  AddButton(e, bkEllipsis, 30);
  // The room is 60 less 2 on each side, 56 pixels, while the buttons want 4 + 30 + 30 = 64. Room
  // is given out from the right: the last button takes 28 to 58, the middle one reaches from 28
  // back to -2, and the first would lie wholly outside.
  vi = Layout(e);
  ASSERT_EQ(vi->ButtonCount(), 3);
  // Inside the transparent border of 2: from 2 to 58.
  EXPECT_EQ(vi->ButtonViewInfos[2]->VisibleBounds, TRect(28, 2, 58, 22));
  // Bounds keeps the full width of 30 even where it leaves the editor; only VisibleBounds is cut,
  // here to 26.
  EXPECT_EQ(vi->ButtonViewInfos[1]->Bounds, TRect(-2, 2, 28, 22));
  EXPECT_EQ(vi->ButtonViewInfos[1]->VisibleBounds, TRect(2, 2, 28, 22)) << "the part inside the editor";
  EXPECT_TRUE(IsRectEmpty(vi->ButtonViewInfos[0]->VisibleBounds)) << "no room left";
}

TEST_F(EditView, ASimpleButtonShowsTheFlatFrameWhileHotOrPressed) {
  TcxCustomEdit* e = NewEdit();
  e->GetStyle()->SetColor(clWhite);
  auto* style = static_cast<TcxCustomEditStyle*>(e->GetStyle());
  style->SetButtonStyle(btsSimple);
  style->SetBorderStyle(ebsNone);
  style->SetTransparentBorder(false);
  style->SetHotTrack(false);  // a hot-tracked borderless editor shows a flat border when hot
  AddButton(e, bkEllipsis, 20);
  TcxCustomEditViewInfo* vi = Layout(e);
  ASSERT_EQ(vi->ButtonCount(), 1);
  // A copy, because the same positions are used again after the mouse has moved and the view info
  // may have changed.
  const TRect b = vi->ButtonViewInfos[0]->Bounds;
  const TRect screen = ScreenRect(e);
  // Normal: a frame in the editor's colour.
  TScreenShot normal = ShotWhen(
      [&](const TScreenShot& s) { return s.At(screen.Left + b.Right - 1, screen.Top + 5) == ColorToRGB(clWhite); });
  // Right is exclusive, so the button's last column is at Right - 1. The pixel is tested again
  // here because it is the returned shot that counts, whether or not it met the condition.
  EXPECT_EQ(normal.At(screen.Left + b.Right - 1, screen.Top + 5), ColorToRGB(clWhite));
  // Hot: the flat style's shadow edge on the right.
  MoveTo(e->ClientToScreen(TPoint{(b.Left + b.Right) / 2, 10}));
  // The state is asserted before the picture is taken, so a hover that did not register is not
  // mistaken for a painting error.
  ASSERT_EQ(vi->ButtonViewInfos[0]->State, ebsSelected);
  TScreenShot hot = ShotWhen(
      [&](const TScreenShot& s) { return s.At(screen.Left + b.Right - 1, screen.Top + 5) == ColorToRGB(clBtnShadow); });
  EXPECT_EQ(hot.At(screen.Left + b.Right - 1, screen.Top + 5), ColorToRGB(clBtnShadow));
  // The light edge lies one pixel in from the left, at Left + 1, while the shadow sits in the
  // outermost column on the right.
  EXPECT_EQ(hot.At(screen.Left + b.Left + 1, screen.Top + 5), ColorToRGB(clBtnHighlight));
}

TEST_F(EditView, EllipsisDotsAreTwoPixelsOnWideButtons) {
  // The two widths stand on either side of the limit: 12 is the narrowest content with large dots,
  // 11 the widest with small ones.
  for (const int width : {12, 11}) {
    TcxCustomEdit* e = NewEdit();
    auto* style = static_cast<TcxCustomEditStyle*>(e->GetStyle());
    style->SetButtonStyle(btsFlat);
    AddButton(e, bkEllipsis, width + 3);  // the flat frame takes 3
    TcxCustomEditViewInfo* vi = Layout(e);
    const TRect b = vi->ButtonViewInfos[0]->Bounds;
    const TRect screen = ScreenRect(e);
    // The content: one pixel of face on the left, then the edge.
    const TRect content(b.Left + 2, b.Top + 1, b.Right - 1, b.Bottom - 1);
    // Any dark pixel ends the wait; the exact number is left to the check below.
    TScreenShot shot = ShotWhen([&](const TScreenShot& s) {
      return s.DarkCount(TRect(screen.Left + content.Left, screen.Top + content.Top, screen.Left + content.Right,
                               screen.Top + content.Bottom)) > 0;
    });
    const int dark = shot.DarkCount(TRect(screen.Left + content.Left, screen.Top + content.Top,
                                          screen.Left + content.Right, screen.Top + content.Bottom));
    // Three dots of 2 by 2 pixels make 12 dark pixels, three of 1 by 1 make 3.
    EXPECT_EQ(dark, width > 11 ? 12 : 3) << "three dots of " << (width > 11 ? 2 : 1) << " pixels";
    // The next round puts its editor at the same place on the form, so this one must be gone
    // before the next shot.
    e->Free();
  }
}

TEST_F(EditView, ANativeDisabledEditorTakesItsBackgroundFromTheTheme) {
  SetThemesEnabled(true);
  TcxCustomEdit* e = NewEdit();
  e->GetStyle()->LookAndFeel()->SetNativeStyle(true);
  // Yellow is unlike the theme's grey, so the colour found tells which of the two sources was
  // used.
  e->GetStyle()->SetColor(clYellow);
  e->SetEnabled(false);
  TcxCustomEditViewInfo* vi = Layout(e);
  EXPECT_TRUE(vi->NativeStyle);
  EXPECT_EQ(vi->BackgroundColor, static_cast<TColor>(RGB(235, 235, 228)));
  e->SetEnabled(true);
  vi = Layout(e);
  // The native style is still set; being enabled again is enough to bring the style's own colour
  // back.
  EXPECT_EQ(vi->BackgroundColor, clYellow);
}

TEST_F(EditView, ACellIsLaidOutWithoutAnEditor) {
  // The locals are destroyed in reverse order, so the view data goes before the styles it was
  // created with, and the styles before the properties.
  TOwned<TcxCustomEditProperties> props(new TcxCustomEditProperties(nullptr));
  props->Buttons()->Add()->SetKind(bkDown);
  TOwned<TcxContainerStyles> styles(
      new TcxContainerStyles(nullptr, props->GetStyleClass(), props->GetStyleExClass(), true));
  auto* style = static_cast<TcxCustomEditStyle*>(styles->GetNormalStyle());
  style->SetColor(clInfoBk);
  style->LookAndFeel()->SetKind(lfStandard);
  TOwned<TcxCustomEditViewData> data(props->CreateViewData(style, true));
  data->ContentMargins = TRect(1, 1, 1, 1);
  TOwned<TcxCustomEditViewInfo> vi(As<TcxCustomEditViewInfo>(props->GetViewInfoClass()->NewInstance(nullptr)));
  TOwned<TBitmap> bmp(new TBitmap);
  bmp->SetSize(100, 20);
  TOwned<TcxCanvas> canvas(new TcxCanvas(bmp->Canvas()));
  // The mouse position (-1, -1) lies outside the cell, so no button is laid out as hot. Calculate
  // fills vi, which Paint then draws from.
  data->Calculate(canvas.get(), TRect(0, 0, 100, 20), TPoint{-1, -1}, 0, TShiftState(), vi.get(), false);
  EXPECT_EQ(vi->EditBorderStyle, ebsNone) << "cells draw no border";
  // With no border, only the content margin of 1 is left at this side.
  EXPECT_EQ(vi->ClientRect.Left, 1);
  ASSERT_EQ(vi->ButtonCount(), 1);
  EXPECT_EQ(vi->ButtonViewInfos[0]->Style, bts3D) << "the standard look's in-place button";
  EXPECT_EQ(vi->BackgroundColor, clInfoBk);
  vi->Paint(canvas.get());
  EXPECT_EQ(bmp->Canvas()->Pixels(10, 10), ColorToRGB(clInfoBk));
  // The base view has no content of its own: the size is the button's frame.
  TSize size{100, 0};
  props->GetEditSize(canvas.get(), style, true, Null(), size);
  // The 100 passed in is replaced, not used as a minimum.
  EXPECT_EQ(size.cx, vi->ButtonViewInfos[0]->Bounds.Width());
  EXPECT_EQ(size.cy, 0);
}

}  // namespace
