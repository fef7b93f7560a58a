// The drop-down editors' popup window: its borders, the corner its grip takes, sizing
// by the grip within the work area and the minimum size, and the close button.
#include "cx/base/dxThemeManager.h"
#include "cx/editors/text/cxEditPopup.h"
#include "platform/core/owned.h"
#include "tests/cx/editors/text/editunits.h"

namespace {

// An editor that answers what the popup asks of its owner.
class TPopupOwnerEdit : public TcxTextEdit, public IcxEditPopupWindowOwner {
  BRI_CLASS(TPopupOwnerEdit, TcxTextEdit)
 public:
  explicit TPopupOwnerEdit(TComponent* AOwner) : TcxTextEdit(AOwner) {}
  // The content size reported to the popup.
  TSize Content{120, 80};
  int SizedByUser = 0;
  // One entry for each CloseUp call, holding its AAccept argument, so a test sees both how often
  // and in what way the popup was closed.
  std::vector<bool> ClosedUp;
  // Null until Open has created the popup, hence the check in CloseUp.
  TcxCustomEditPopupWindow* Popup = nullptr;

  void CalculatePopupSize(TSize& ASize) override { ASize = Content; }
  void SetPopupClientBounds(const TRect&) override {}
  TRect GetPopupOwnerBounds() override { return BoundsRect(); }
  bool IsPopupSizeable() override { return true; }
  IcxTextEditLookupData* GetPopupLookupData() override { return nullptr; }
  void PopupSizedByUser() override { ++SizedByUser; }
  // Closing is left to the owner: the request is recorded first, and the popup goes away only
  // through ClosePopup here.
  void CloseUp(bool AAccept) override {
    ClosedUp.push_back(AAccept);
    if (Popup) Popup->ClosePopup();
  }
  TcxLookAndFeelKind GetPopupLookAndFeelKind() override { return lfStandard; }
};

class CxEditPopup : public TEditFormTest {
 protected:
  void TearDown() override {
    // The popup goes before the base frees the form and the owning editor with it. A test that
    // does not call Open leaves the pointer null.
    FreeAndNil(popup);
    TEditFormTest::TearDown();
  }
  // An editor at (x, y) of the form and its sizeable popup with a system panel.
  void Open(int AFormTop, bool AClose = true, bool ANative = false) {
    form->SetBounds(100, AFormTop, 400, 300);
    edit = new TPopupOwnerEdit(form);
    edit->SetParent(form);
    edit->SetBounds(20, 20, 150, 21);
    Pump();
    popup = new TcxCustomEditPopupWindow(edit);
    edit->Popup = popup;
    popup->SetCaptureFocus(false);
    popup->SetSizeable(true);
    popup->SetSysPanelStyle(true);
    popup->SetCloseButton(AClose);
    popup->SetBorderStyle(epbsSingle);
    popup->SetNativeStyle(ANative);
    popup->Popup(nullptr);
    popup->Relayout();
    Pump();
  }
  // The middle of a rectangle given in the popup's client coordinates, as a screen point for the
  // mouse.
  TPoint ScreenOf(const TRect& R) {
    return popup->ClientToScreen(TPoint((R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2));
  }

  TPopupOwnerEdit* edit = nullptr;
  TcxCustomEditPopupWindow* popup = nullptr;
};

TEST_F(CxEditPopup, BordersClientEdgeShadowAndPanelMakeTheMargins) {
  struct Case {
    TcxEditPopupBorderStyle style;
    bool clientEdge, native, shadow, panel;
    int corner;
    TRect extent;
  };
  const int panel = std::max(GetSystemMetrics(SM_CYHSCROLL), GetSystemMetrics(SM_CYSIZE));
  // The parts add up. The single border is 1 and its client edge adds 2, the flat border is 2 and
  // its client edge adds 1. With the native style the border is 1, and the shadow adds 3 on the
  // right and the bottom only, which gives 4 there. Corner 3 puts the panel at the bottom, corner
  // 0 at the top.
  const Case cases[] = {
      {epbsDefault, false, false, false, false, 3, TRect(0, 0, 0, 0)},
      {epbsSingle, true, false, false, false, 3, TRect(3, 3, 3, 3)},
      {epbsFrame3D, true, false, false, false, 3, TRect(6, 6, 6, 6)},
      {epbsFlat, true, false, false, false, 3, TRect(3, 3, 3, 3)},  // 2 + 1
      {epbsFlat, false, true, true, false, 3, TRect(1, 1, 4, 4)},
      {epbsSingle, false, false, false, true, 3, TRect(1, 1, 1, 1 + panel + 1)},
      {epbsFlat, false, false, false, true, 0, TRect(2, 2 + panel, 2, 2)},
  };
  TOwned<TcxCustomEditPopupWindowViewInfo> vi(new TcxCustomEditPopupWindowViewInfo);
  for (const Case& c : cases) {
    // One view info serves all cases, so each field is set every time and nothing carries over
    // from the case before.
    vi->BorderStyle = c.style;
    vi->ClientEdge = c.clientEdge;
    vi->NativeStyle = c.native;
    vi->Shadow = c.shadow;
    vi->SysPanelStyle = c.panel;
    vi->SizeGripCorner = c.corner;
    TRect extent;
    vi->GetBorderExtent(extent);
    EXPECT_EQ(extent, c.extent) << c.style << " " << c.clientEdge << " " << c.native;
  }
}

TEST_F(CxEditPopup, APopupAboveItsEditorHasItsGripOnTopAndNeverGrowsOverTheEditor) {
  const int screen = GetSystemMetrics(SM_CYSCREEN);
  // The form starts 80 pixels above the bottom of the screen and the editor lies 20 below that, so
  // the popup does not fit underneath.
  Open(screen - 80);
  TcxCustomEditPopupWindowViewInfo* vi = popup->GetViewInfo();
  ASSERT_LT(popup->Top(), edit->ClientToScreen(TPoint(0, 0)).Y);
  EXPECT_FALSE(vi->IsBottomCorner());
  EXPECT_LT(vi->SizeGripRect.Top, vi->ClientRect.Top);
  const TRect before = popup->BoundsRect();
  const TPoint grip = ScreenOf(vi->SizeGripSizingRect);
  // The first drag pulls the top grip down, towards the editor. The bottom edge must not give way.
  Drag(grip, TPoint(grip.X + 40, grip.Y + 30));
  Pump();
  EXPECT_EQ(popup->BoundsRect().Bottom, before.Bottom);  // the edge at the editor stays
  // The grip has moved, so its rectangle is read again, but the target is measured from the first
  // grip position. The two drags together move it up by 50, which is exactly what the height
  // gains.
  Drag(ScreenOf(popup->GetViewInfo()->SizeGripSizingRect), TPoint(grip.X + 40, grip.Y - 50));
  Pump();
  EXPECT_EQ(popup->BoundsRect().Bottom, before.Bottom);
  EXPECT_EQ(popup->Height(), before.Height() + 50);
  EXPECT_GT(edit->SizedByUser, 0);
}

TEST_F(CxEditPopup, SizingStopsAtTheWorkAreaAndAtTheMinimumSize) {
  Open(100);
  TcxCustomEditPopupWindowViewInfo* vi = popup->GetViewInfo();
  EXPECT_EQ(vi->SizeGripCorner, 3);
  const TRect work = GetDesktopWorkArea(popup->ClientToScreen(TPoint(0, 0)));
  // The target lies 200 pixels beyond the corner of the work area, so only the limit can make the
  // edges match it.
  Drag(ScreenOf(vi->SizeGripSizingRect), TPoint(work.Right + 200, work.Bottom + 200));
  Pump();
  EXPECT_EQ(popup->BoundsRect().Right, work.Right);
  EXPECT_EQ(popup->BoundsRect().Bottom, work.Bottom);
  // Dragging the grip to the popup's own top left corner asks for almost no size at all, so the
  // result is the minimum size.
  Drag(ScreenOf(popup->GetViewInfo()->SizeGripSizingRect), popup->ClientToScreen(TPoint(0, 0)));
  Pump();
  const TSize minimum = popup->GetMinSize();
  EXPECT_EQ(popup->Width(), minimum.cx);
  EXPECT_EQ(popup->Height(), minimum.cy);
}

TEST_F(CxEditPopup, APressOnTheCloseButtonClosesOnlyWhenReleasedOnIt) {
  Open(100);
  TcxCustomEditPopupWindowViewInfo* vi = popup->GetViewInfo();
  ASSERT_FALSE(IsRectEmpty(vi->CloseButtonRect));
  const TPoint close = ScreenOf(vi->CloseButtonRect);
  // Pressed on the button but released 60 to the left and 40 above it: the popup stays open and
  // the button returns to its normal state.
  Drag(close, TPoint(close.X - 60, close.Y - 40));
  Pump();
  EXPECT_TRUE(popup->IsOpen());
  EXPECT_TRUE(edit->ClosedUp.empty());
  EXPECT_EQ(vi->CloseButtonState, cxpcbNormal);
  Click(close);
  Pump();
  EXPECT_FALSE(popup->IsOpen());
  // Exactly one entry, so a click asks the owner to close once, not once for the press and again
  // for the release.
  EXPECT_EQ(edit->ClosedUp, std::vector<bool>{false});  // closed without accepting
}

TEST_F(CxEditPopup, ThePopupIsDrawnWithItsFrameAndPanel) {
  Open(100);
  const TRect r = testsupport::ScreenRect(popup);
  // Only the three colour bytes are kept, as the screen shot is compared by colour value.
  const TColor face = GetSysColor(COLOR_BTNFACE) & 0xFFFFFF;
  const TColor frame = GetSysColor(COLOR_BTNTEXT) & 0xFFFFFF;
  auto shot = ShotWhen([&](const testsupport::TScreenShot& s) {
    return s.At(r.Left, r.Top + 5) == frame && s.At(r.Left + 10, r.Top + 10) == face;
  });
  EXPECT_EQ(shot.At(r.Left, r.Top + 5), frame);
  // The right edge of a rectangle is exclusive, so the last column of the frame is at Right - 1.
  EXPECT_EQ(shot.At(r.Right - 1, r.Bottom - 5), frame);
  EXPECT_EQ(shot.At(r.Left + 10, r.Top + 10), face);
  // The grip sits in the bottom-right corner, drawn with dark lines.
  const TRect grip = popup->GetViewInfo()->SizeGripRect;
  const TPoint g = popup->ClientToScreen(grip.TopLeft());
  EXPECT_GT(shot.DarkCount(TRect(g.X, g.Y, g.X + grip.Width(), g.Y + grip.Height()), 0xA0), 0);
}

// The picture a theme part gives on a button-face ground, pixel by pixel.
std::vector<COLORREF> ThemedPartPicture(TdxThemedObjectKind AKind, int APart, int AState, int W, int H) {
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  // Made from the screen's context, because a new memory context starts with a monochrome bitmap
  // and would give a monochrome copy.
  HBITMAP bitmap = CreateCompatibleBitmap(screen, W, H);
  ReleaseDC(nullptr, screen);
  HGDIOBJ old = SelectObject(memory, bitmap);
  RECT r{0, 0, W, H};
  FillRect(memory, &r, GetSysColorBrush(COLOR_BTNFACE));
  ThemeDrawBackground(GetThemeHandle(AKind), memory, APart, AState, &r);
  std::vector<COLORREF> pixels;
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) pixels.push_back(GetPixel(memory, x, y) & 0xFFFFFF);
  // A bitmap cannot be deleted while it is selected into a context, so the old one is put back
  // first.
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  return pixels;
}

// Before, a themed popup drew its close button and grip the classic way.
TEST_F(CxEditPopup, WithThemesTheCloseButtonAndGripAreTheThemesParts) {
  // Switched on before Open, so that the popup is laid out with the theme's part sizes from the
  // start.
  SetThemesEnabled(true);
  ASSERT_TRUE(ThemedDrawingAvailable(tokExplorerBar) && ThemedDrawingAvailable(tokRebar));
  Open(100, true, true);
  TcxCustomEditPopupWindowViewInfo* vi = popup->GetViewInfo();
  ASSERT_TRUE(vi->CloseButtonThemed);
  SIZE closeSize{}, gripperSize{};
  ThemeGetPartSizeDefault(GetThemeHandle(tokExplorerBar), nullptr, EBP_HEADERCLOSE, 1, TS_TRUE, &closeSize);
  ThemeGetPartSizeDefault(GetThemeHandle(tokRebar), nullptr, RP_GRIPPER, 0, TS_TRUE, &gripperSize);
  const TRect close = vi->CloseButtonRect, grip = vi->SizeGripRect;
  EXPECT_EQ(close.Width(), closeSize.cx);
  EXPECT_EQ(close.Height(), closeSize.cy);
  EXPECT_GE(vi->SysPanelHeight, std::max<int>(closeSize.cy, gripperSize.cy));
  EXPECT_GE(vi->SizeGripSizingRect.Width(), std::max<int>(gripperSize.cx, gripperSize.cy) + 2);
  // Centred in the panel at the bottom.
  const int panelTop = vi->SizingRegionBounds.Bottom - vi->SysPanelHeight;
  // With a panel of 20 and a button of 14, the button would start 3 below the top of the panel.
  EXPECT_EQ(close.Top - panelTop, (vi->SysPanelHeight - closeSize.cy) / 2);

  struct Piece {
    const char* name;
    TRect rect;
    std::vector<COLORREF> picture;
  };
  const Piece pieces[] = {
      {"close button", close, ThemedPartPicture(tokExplorerBar, EBP_HEADERCLOSE, 1, close.Width(), close.Height())},
      {"grip", grip, ThemedPartPicture(tokRebar, RP_GRIPPER, 0, grip.Width(), grip.Height())},
  };
  // Compares every pixel of the piece at its place on the screen and stops at the first that
  // differs.
  auto matches = [&](const testsupport::TScreenShot& s, const Piece& p) {
    const TPoint o = popup->ClientToScreen(p.rect.TopLeft());
    for (int y = 0; y < p.rect.Height(); ++y)
      for (int x = 0; x < p.rect.Width(); ++x)
        if (static_cast<COLORREF>(s.At(o.X + x, o.Y + y)) != p.picture[y * p.rect.Width() + x]) return false;
    return true;
  };
  auto shot =
      ShotWhen([&](const testsupport::TScreenShot& s) { return matches(s, pieces[0]) && matches(s, pieces[1]); });
  // Checked again one by one, so that a failure names the piece.
  for (const Piece& p : pieces) EXPECT_TRUE(matches(shot, p)) << p.name;

  // Hovering turns the themed button hot.
  const TPoint centre = ScreenOf(close);
  MoveTo(centre);
  EXPECT_EQ(vi->CloseButtonThemeState, cxpcbHot);
  // State 2 is the hot picture, where state 1 was the normal one. The rectangle is unchanged, so
  // the same size serves for both.
  const Piece hot{"hot close button", close,
                  ThemedPartPicture(tokExplorerBar, EBP_HEADERCLOSE, 2, close.Width(), close.Height())};
  shot = ShotWhen([&](const testsupport::TScreenShot& s) { return matches(s, hot); });
  EXPECT_TRUE(matches(shot, hot));
}

}  // namespace
