// The contact book on a real X server, used as its users use it: the pointer and the keys
// come from the X server (XTEST), through the desktop back end into the window manager.
// CTest runs these with and without a window manager.
#include "xvfb_fixture.h"

namespace apptest {
namespace {

class DesktopXvfb : public XvfbTest {
 protected:
  void SetUp() override {
    XvfbTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    if (std::getenv("BRISQUELL_WM")) {
      ASSERT_TRUE(XWindowManagerRunning(10000)) << "the window manager did not come up";
    } else {
      ASSERT_FALSE(XWindowManagerRunning()) << "a window manager runs where none should";
    }
  }
  // The X window of the main window (the one with our caption).
  static unsigned long MainXWindow() { return XWindowOf(SdlBackend().SdlWindow(frm_main->Handle())); }
};

TEST_F(DesktopXvfb, GroupBoxOpensWithAClickAndTakesTheClickedItem) {
  MakeDatabase();
  ASSERT_TRUE(Start());
  WaitShown();
  TRzComboBox* cb = frm_main->cb_group;
  ASSERT_EQ(cb->Items()->Count(), 4);
  ClickAt(CentreOnScreen(cb));
  ASSERT_TRUE(PumpUntil([&] { return cb->DroppedDown(); }, 1000)) << "a click opens the list";
  COMBOBOXINFO info{};
  info.cbSize = sizeof info;
  ASSERT_TRUE(GetComboBoxInfo(cb->Handle(), &info));
  ASSERT_TRUE(IsWindowVisible(info.hwndList));
  RECT list;
  GetWindowRect(info.hwndList, &list);
  // The second row: the first group after "全部" (rows of 21 pixels under a 1-pixel border).
  const AnsiString second = cb->Items()->Strings(1);
  ClickAt(TPoint(list.Left + 20, list.Top + 1 + 21 + 10));
  ASSERT_TRUE(PumpUntil([&] { return !cb->DroppedDown(); }, 1000)) << "a click on an item closes the list";
  EXPECT_EQ(cb->ItemIndex(), 1);
  EXPECT_EQ(cb->Text(), second);
  EXPECT_EQ(Names().size(), 1u) << "the result shows the chosen group";

  // The box keeps the keyboard and the wheel: a wheel notch down and an arrow key up.
  EXPECT_EQ(XFocusWindow(), MainXWindow()) << "the list gave the keyboard back";
  ASSERT_TRUE(XPointerTo(CentreOnScreen(cb).X, CentreOnScreen(cb).Y));
  XButton(5, true);
  XButton(5, false);
  EXPECT_TRUE(PumpUntil([&] { return cb->ItemIndex() == 2; }, 1000)) << "the wheel moves to the next group";
  PressKey("Up");
  EXPECT_TRUE(PumpUntil([&] { return cb->ItemIndex() == 1; }, 1000));
  EXPECT_EQ(cb->Text(), second);
}

TEST_F(DesktopXvfb, KeysStillReachTheSearchBoxAfterAHint) {
  MakeDatabase();
  ASSERT_TRUE(Start());
  WaitShown();
  TRzEdit* edt = frm_main->edt;
  ASSERT_EQ(GetFocus(), edt->Handle());
  const unsigned long typing = XFocusWindow();
  ASSERT_EQ(typing, MainXWindow());
  // The pointer rests on the search box until its hint shows, then leaves the window.
  ASSERT_TRUE(XPointerTo(CentreOnScreen(edt).X, CentreOnScreen(edt).Y));
  THintWindow* hint = nullptr;
  ASSERT_TRUE(PumpUntil([&] {
    hint = Application->HintWindow();
    return hint && hint->HandleAllocated() && IsWindowVisible(hint->Handle());
  }));
  Settle();
  EXPECT_EQ(XFocusWindow(), typing) << "the hint took the keyboard";
  XPointerTo(1200, 1000);
  Application->CancelHint();
  Settle();
  EXPECT_EQ(XFocusWindow(), typing) << "the keyboard went nowhere with the hint";
  for (const char* k : {"1", "3", "8"}) PressKey(k);
  EXPECT_TRUE(PumpUntil([&] { return edt->Text() == "138"; }, 1000)) << "typed: " << edt->Text();
  EXPECT_EQ(Names(), std::vector<AnsiString>{"张三"});
}

// The window opens where the settings file says and, left alone, is saved there again:
// the next start finds it at the same place.
TEST_F(DesktopXvfb, WindowLeftInPlaceStaysInPlace) {
  MakeDatabase();
  WriteIni("[Book]\nLeft=100\nTop=120\nWidth=600\nHeight=450\n");
  for (int run = 0; run < 2; ++run) {
    if (run) RestartOnDesktop();
    ASSERT_TRUE(Start());
    WaitShown();
    Settle(500);
    EXPECT_EQ(frm_main->BoundsRect(), TRect(100, 120, 700, 570)) << "run " << run;
    // The desktop shows the client area where the window manager places ours.
    int x = 0, y = 0;
    SDL_GetWindowPosition(SdlBackend().SdlWindow(frm_main->Handle()), &x, &y);
    EXPECT_EQ(TPoint(x, y), frm_main->ClientToScreen(TPoint(0, 0))) << "run " << run;
    frm_main->Close();
    TIniFile ini(IniFile());
    EXPECT_EQ(ini.ReadInteger("Book", "Left", 0), 100) << "run " << run;
    EXPECT_EQ(ini.ReadInteger("Book", "Top", 0), 120) << "run " << run;
  }
}

}  // namespace
}  // namespace apptest
