// Popup windows beside an owner rectangle near each edge of a monitor, kept on it; their
// frames and children; the owner caption they keep active; the screen, menu and cursor
// functions.
#include "cx/base/cxControls.h"
#include "cxcontrols_fixture.h"
#include "platform/win/display.h"

#include <gtest/gtest.h>

namespace {

using cxtest::TLibraryTest;

// Two monitors side by side, each with a 40-pixel task bar at the bottom.
constexpr TRect kLeftScreen(0, 0, 1280, 1024), kLeftWork(0, 0, 1280, 984);
// The right monitor begins at x 1280, where the left one ends, and its work area stops at y 1040
// instead of 984, so a popup fitted to the wrong monitor gives other numbers.
constexpr TRect kRightScreen(1280, 0, 3200, 1080), kRightWork(1280, 0, 3200, 1040);

class CxPopup : public TLibraryTest {
 protected:
  // The base class goes first, because the owner control needs its form. The popup is created
  // without an owner, so TearDown has to free it, while the control belongs to the form. The
  // popup's size of 200 by 150 is built into the expected positions below.
  void SetUp() override {
    TLibraryTest::SetUp();
    SetMonitors({{kLeftScreen, kLeftWork}, {kRightScreen, kRightWork}});
    popup = new TcxPopupWindow;
    popup->SetBounds(0, 0, 200, 150);
    owner = new TcxControl(form);
    owner->SetParent(form);
    owner->SetBounds(0, 0, 100, 20);
  }
  void TearDown() override {
    FreeAndNil(popup);
    TLibraryTest::TearDown();
  }
  // The popup's place for an owner rectangle given in screen coordinates.
  TPoint PlaceBeside(const TRect& AScreenRect, TcxPopupHorzAlignment h = phaLeft, TcxPopupVertAlignment v = pvaBottom,
                     TcxPopupOpenDirection d = podVertical) {
    // With an owner control set, the rectangle would be read in that control's client coordinates;
    // clearing it makes it a screen rectangle.
    popup->SetOwnerControl(nullptr);
    popup->SetOwnerRect(AScreenRect);
    popup->SetAlignHorz(h);
    popup->SetAlignVert(v);
    popup->SetOpenDirection(d);
    TPoint p;
    popup->CalculatePosition(p);
    return p;
  }
  TcxPopupWindow* popup = nullptr;
  TcxControl* owner = nullptr;
};

TEST_F(CxPopup, BesideAnOwnerNearEachEdgeThePopupStaysOnTheMonitor) {
  struct Case {
    const char* Where;
    TRect Owner;
    TcxPopupHorzAlignment H;
    TcxPopupVertAlignment V;
    TcxPopupOpenDirection D;
    TPoint Expected;
  };
  // The positions follow from the 200 by 150 popup. Below y 920 it would end at 1070, past 984, so
  // it goes above, to 900 - 150 = 750. From x 1200 it would end at 1400, so it starts at 1280 -
  // 200 = 1080. Opening right from 1250 it would end at 1450, so it opens left from 1150 - 200 =
  // 950. Along the opening direction the popup changes sides; across it, it slides.
  const Case cases[] = {
      {"middle: below, left edges together", TRect(500, 400, 600, 420), phaLeft, pvaBottom, podVertical, {500, 420}},
      {"bottom with more room above: flips above",
       TRect(500, 900, 600, 920),
       phaLeft,
       pvaBottom,
       podVertical,
       {500, 750}},
      {"top, opening above: flips below", TRect(500, 10, 600, 30), phaLeft, pvaTop, podVertical, {500, 30}},
      {"right edge: shifted left to end at it",
       TRect(1200, 400, 1270, 420),
       phaLeft,
       pvaBottom,
       podVertical,
       {1080, 420}},
      {"left edge, right-aligned: shifted right to start at it",
       TRect(-50, 400, 60, 420),
       phaRight,
       pvaBottom,
       podVertical,
       {0, 420}},
      {"right edge, opening right: flips left",
       TRect(1150, 400, 1250, 420),
       phaRight,
       pvaTop,
       podHorizontal,
       {950, 400}},
      {"left edge, opening left: flips right", TRect(10, 400, 60, 420), phaLeft, pvaTop, podHorizontal, {60, 400}},
      {"opening sideways near the bottom: kept above the task bar",
       TRect(500, 950, 600, 970),
       phaRight,
       pvaTop,
       podHorizontal,
       {600, 984 - 150}},
      {"second monitor, its right edge", TRect(3150, 500, 3190, 520), phaLeft, pvaBottom, podVertical, {3000, 520}},
      {"second monitor, its bottom", TRect(2000, 1010, 2100, 1030), phaLeft, pvaBottom, podVertical, {2000, 860}},
  };
  for (const Case& c : cases) {
    const TPoint p = PlaceBeside(c.Owner, c.H, c.V, c.D);
    EXPECT_EQ(p, c.Expected) << c.Where;
    // The owner's left edge tells the monitor, since the two meet at 1280. Only the sideways fit
    // is checked here; the heights rest on Expected.
    const TRect monitor = c.Owner.Left >= 1280 ? kRightWork : kLeftWork;
    EXPECT_TRUE(p.X >= monitor.Left && p.X + 200 <= monitor.Right) << c.Where;
  }
}

// The popup, 150 high, fits on neither side here, so the side with more room wins: 50 against 984
// - 920 = 64 leaves it below, 84 against 64 puts it above, at -66. Either way it keeps touching
// the owner, because sliding it onto the monitor would cover the owner.
TEST_F(CxPopup, WithLessRoomAboveAPopupOpeningBelowRunsOffTheBottom) {
  // 50 pixels above, 64 below: it stays below, not clamped up.
  EXPECT_EQ(PlaceBeside(TRect(500, 50, 600, 920)), TPoint(500, 920));
  // 84 above: it goes above.
  EXPECT_EQ(PlaceBeside(TRect(500, 84, 600, 920)), TPoint(500, 84 - 150));
}

TEST_F(CxPopup, ACentredPopupIsCentredUnderItsOwnerAndClampedSideways) {
  // The owner's middle is 550, less half of 200 gives 450. Next, 30 - 100 = -70 is moved to 0. In
  // the last case the popup opens left from 500 to 300 and is centred in height: 410 - 75 = 335.
  EXPECT_EQ(PlaceBeside(TRect(500, 400, 600, 420), phaCenter), TPoint(450, 420));
  EXPECT_EQ(PlaceBeside(TRect(10, 400, 50, 420), phaCenter), TPoint(0, 420));
  EXPECT_EQ(PlaceBeside(TRect(500, 400, 600, 420), phaLeft, pvaCenter, podHorizontal), TPoint(300, 335));
}

TEST_F(CxPopup, TheOwnerRectangleIsInItsControlsClientCoordinates) {
  popup->SetOwnerControl(owner);
  popup->SetOwnerRect(owner->ClientRect());
  // The font changes after the owner control was set and before the popup is shown, so a font
  // taken over only in SetOwnerControl would be out of date.
  owner->Font()->SetHeight(-17);
  popup->ShowPopup();
  const TPoint corner = owner->ClientToScreen(TPoint(0, 20));
  EXPECT_EQ(popup->Left(), corner.X);
  EXPECT_EQ(popup->Top(), corner.Y);
  EXPECT_EQ(popup->Font()->Height(), -17) << "the owner's font";
  EXPECT_TRUE(popup->Visible());
  popup->ClosePopup();
  EXPECT_FALSE(popup->Visible());
}

TEST_F(CxPopup, TheFrameAndItsSpacingSurroundTheChildren) {
  auto* child = new TcxControl(popup);
  child->SetParent(popup);
  child->SetBounds(0, 0, 120, 60);
  popup->SetPopupBorderStyle(3);
  popup->SetFrameSpacing(2);
  EXPECT_EQ(popup->GetFrameWidth(0), 2);
  // Both sides together: a frame of 2 and a spacing of 2 make 4 a side. The child therefore moves
  // to 4, 4 and the popup grows to 120 + 8 by 60 + 8.
  EXPECT_EQ(popup->GetHorzFrameSpace(), 8);
  popup->FitToControls();
  EXPECT_EQ(child->BoundsRect(), TRect(4, 4, 124, 64));
  EXPECT_EQ(popup->Width(), 128);
  EXPECT_EQ(popup->Height(), 68);
  // Another frame moves the child back first.
  popup->SetPopupBorderStyle(1);
  // The child has to return to 0 before the next fit, or the offsets of the two frames would add
  // up. With style 1 it then lands at 1 + 2 = 3, and the width is 120 + 6.
  EXPECT_EQ(child->Left(), 0);
  popup->FitToControls();
  EXPECT_EQ(child->Left(), 3);
  EXPECT_EQ(popup->Width(), 126);
}

TEST_F(CxPopup, TheFramesAreDrawn) {
  popup->SetBounds(300, 300, 60, 40);
  popup->SetAdjustable(false);
  popup->SetPopupBorderStyle(1);
  popup->SetPopupFrameColor(clRed);
  popup->Show();
  testsupport::TScreenShot shot = ShotWhen([](const testsupport::TScreenShot& s) { return s.At(300, 320) == clRed; });
  EXPECT_EQ(shot.At(300, 320), clRed);
  EXPECT_EQ(shot.At(359, 320), clRed);
  EXPECT_EQ(shot.At(330, 339), clRed);
  // The second column is no longer red, so the frame of style 1 is one pixel wide.
  EXPECT_NE(shot.At(301, 320), clRed);
  popup->SetPopupBorderStyle(3);
  popup->Invalidate();
  // This edge was red in the last shot, so the old frame cannot satisfy the condition.
  shot = ShotWhen([](const testsupport::TScreenShot& s) { return s.At(359, 320) == ColorToRGB(cl3DDkShadow); });
  EXPECT_EQ(shot.At(300, 320), ColorToRGB(cl3DLight));
  EXPECT_EQ(shot.At(359, 320), ColorToRGB(cl3DDkShadow));
  EXPECT_EQ(shot.At(301, 320), ColorToRGB(clBtnHighlight));
  EXPECT_EQ(shot.At(358, 320), ColorToRGB(clBtnShadow));
}

TEST_F(CxPopup, DeactivatingTheApplicationClosesThePopupAndReleasesTheOwnersCaption) {
  std::vector<WPARAM> ncActivate;
  // Notes each caption message before passing it on, so the form still handles it. The handler may
  // have been empty before, and then WndProc is called directly.
  form->WindowProc = [&, old = form->WindowProc](TMessage& m) {
    if (m.Msg == WM_NCACTIVATE) ncActivate.push_back(m.WParam);
    old ? old(m) : form->WndProc(m);
  };
  popup->SetOwnerControl(owner);
  popup->SetOwnerRect(owner->ClientRect());
  popup->ShowPopup();
  // Activating another window makes Windows send the form WM_NCACTIVATE with 0. The last value
  // seen must still be 1, which draws the caption as active.
  SetActiveWindow(popup->Handle());
  Pump();
  EXPECT_EQ(popup->PrevActiveWindow(), form->Handle());
  ASSERT_FALSE(ncActivate.empty());
  EXPECT_EQ(ncActivate.back(), 1u) << "the owner form keeps its active caption";
  InjectAppDeactivated();
  Pump();
  EXPECT_FALSE(popup->Visible());
  EXPECT_EQ(ncActivate.back(), 0u);
}

TEST_F(CxPopup, ScreenFunctionsFindTheMonitorAndFitRectangles) {
  EXPECT_EQ(GetDesktopWorkArea(TPoint(100, 100)), kLeftWork);
  EXPECT_EQ(GetDesktopWorkArea(TPoint(2000, 100)), kRightWork);
  EXPECT_EQ(GetDesktopWorkArea(TPoint(5000, 100)), kRightWork) << "the nearest";
  // The rectangle keeps its size of 200 by 150 and only moves: 1280 - 200 = 1080 and 984 - 150 =
  // 834.
  TRect r(1200, 950, 1400, 1100);
  FitRectToWorkArea(r, TPoint(1200, 950));
  EXPECT_EQ(r, TRect(1080, 834, 1280, 984));
  TRect huge(-100, -100, 2000, 2000);
  FitRectToWorkArea(huge, TPoint(0, 0));
  EXPECT_EQ(huge.TopLeft(), TPoint(0, 0)) << "too large: the top-left corner wins";
  TPoint p(5, 5);
  MapWindowPoint(owner->Handle(), nullptr, p);
  EXPECT_EQ(p, owner->ClientToScreen(TPoint(5, 5)));
}

TEST_F(CxPopup, NestedHourglassesShowOneAndTheLastHideRestores) {
  Screen->SetCursor(crHandPoint);
  ShowHourglassCursor();
  // The second call finds the hourglass already showing. What the last hide brings back must be
  // the cursor from before the first call.
  ShowHourglassCursor();
  EXPECT_EQ(Screen->Cursor(), crHourGlass);
  HideHourglassCursor();
  EXPECT_EQ(Screen->Cursor(), crHourGlass);
  HideHourglassCursor();
  EXPECT_EQ(Screen->Cursor(), crHandPoint);
  HideHourglassCursor();  // one too many: nothing
  EXPECT_EQ(Screen->Cursor(), crHandPoint);
  // Screen outlives the test, so the hand cursor would stay for the tests that follow.
  Screen->SetCursor(crDefault);
}

TEST_F(CxPopup, APopupMenuIsMeasuredAndShownOnlyWhenItPopsUpByItself) {
  auto* menu = NewPopupMenu(
      form, "menu", paLeft, true,
      {NewItem("One", 0, false, true, nullptr, 0, "one"), NewItem("Two", 0, false, true, nullptr, 0, "two"),
       NewItem("Hidden", 0, false, true, nullptr, 0, "hidden")});
  menu->Items()->Items(2)->SetVisible(false);
  TcxScreenCanvas canvas;
  canvas.SetFont(Screen->MenuFont());
  const int line = canvas.GetTextHeight("Qg") + 4;
  EXPECT_EQ(GetPopupMenuHeight(menu), 2 * line + 4);
  menu->SetOwnerDraw(true);
  // Only the first item has a handler; the second keeps the normal line height, and the hidden one
  // adds nothing.
  menu->Items()->Items(0)->OnMeasureItem = [](TObject*, TCanvas*, int&, int& Height) { Height = 40; };
  EXPECT_EQ(GetPopupMenuHeight(menu), 40 + line + 4);

  EXPECT_FALSE(ShowPopupMenuAt(owner, nullptr, 0, 0));
  menu->SetAutoPopup(false);
  EXPECT_FALSE(ShowPopupMenuAt(owner, menu, 10, 10));
  menu->SetAutoPopup(true);
  // An open menu runs its own message loop and holds up the caller, so the Escape that closes it
  // is arranged beforehand. The result is true although no item is chosen.
  Script({[] { Key(VK_ESCAPE); }});
  EXPECT_TRUE(ShowPopupMenuAt(owner, menu, 10, 10));
  EXPECT_EQ(menu->PopupComponent(), owner);
  TWMKey key;
  key.Msg = WM_KEYDOWN;
  EXPECT_FALSE(PopupMenuHandlesShortCut(nullptr, key));
  EXPECT_FALSE(PopupMenuHandlesShortCut(owner, key)) << "not a menu";
}

}  // namespace
