// Cursors, monitors, system parameters and the back end's clipboard hook.
#include "fixture.h"

#include "platform/core/encoding.h"

#include <cstring>
#include <functional>
#include <thread>
#include <utility>
#include <vector>

using namespace wintest;

// Checks state that belongs to the whole system and not to one window: the current cursor, the
// monitor layout, metrics, the clipboard and a display start that finishes late. The tests change
// that state through Win32 calls or test hooks, then read it back through the calls a program
// would use, or through the headless back end, which reports the cursor and counts clipboard
// changes. Injected mouse moves are pumped before the cursor is read. Later steps build on the
// state left by earlier ones, so the order inside a test matters.
class WinSystemTest : public WinTest {};

TEST_F(WinSystemTest, SetCursorFollowsTheClassCursorTheParentAndTheBorders) {
  HWND f = Top("F", Bounds(0, 0, 300, 300));  // sizing frame of 4
  HWND c = Child("C", f, Bounds(10, 10, 100, 100));
  SetClassLongPtrA(c, GCLP_HCURSOR, reinterpret_cast<LONG_PTR>(LoadCursorA(nullptr, IDC_IBEAM)));
  // Loading a standard cursor twice must give the same handle, because the checks below compare
  // cursors by handle.
  EXPECT_EQ(LoadCursorA(nullptr, IDC_IBEAM), LoadCursorA(nullptr, IDC_IBEAM));
  HCURSOR ibeam = LoadCursorA(nullptr, IDC_IBEAM);
  // In F's client coordinates; C starts at (10, 10), so this is the point (10, 10) inside C.
  POINT inC{20, 20};
  ClientToScreen(f, &inC);
  InjectMouseMove(inC.X, inC.Y);
  Pump();
  EXPECT_EQ(GetCursor(), ibeam);
  EXPECT_EQ(HeadlessBackend().CurrentCursor(), ibeam);
  InjectMouseMove(1, 150);  // the left border
  Pump();
  EXPECT_EQ(GetCursor(), LoadCursorA(nullptr, IDC_SIZEWE));
  // a parent that answers WM_SETCURSOR decides for its children
  HCURSOR hand = LoadCursorA(nullptr, IDC_HAND);
  // WM_SETCURSOR reaches the parent before the child's class cursor is applied. Answering TRUE
  // ends the matter there, so the point that gave the I-beam earlier now gives the hand.
  On(f, [hand](HWND, UINT m, WPARAM, LPARAM, LRESULT& r) {
    if (m != WM_SETCURSOR) return false;
    SetCursor(hand);
    r = TRUE;
    return true;
  });
  InjectMouseMove(inC.X, inC.Y);
  Pump();
  EXPECT_EQ(GetCursor(), hand);
  // 1 is not the number of a standard cursor, so the load yields null and no fallback cursor.
  EXPECT_EQ(LoadCursorA(nullptr, MAKEINTRESOURCEA(1)), nullptr);
}

TEST_F(WinSystemTest, CursorFromPlanesAndNamedCursors) {
  // 16 x 2: left half black (AND 0, XOR 0), right half transparent (AND 1, XOR 0)
  const unsigned char andPlane[] = {0x00, 0xFF, 0x00, 0xFF};
  // One bit per pixel: 16 pixels take 2 bytes a row, so two rows make 4 bytes in each plane.
  const unsigned char xorPlane[] = {0x00, 0x00, 0x00, 0x00};
  HCURSOR c = CreateCursor(nullptr, 3, 1, 16, 2, andPlane, xorPlane);
  ASSERT_NE(c, nullptr);
  TCursorShape shape;
  ASSERT_TRUE(GetCursorShape(c, shape));
  // A cursor built from planes has 0 here, while a standard one carries its system number, as the
  // last check of this test shows.
  EXPECT_EQ(shape.standard, 0);
  EXPECT_EQ(shape.xHotSpot, 3);
  // The top byte of a pixel is its alpha. Pixel 0 is in the black half and comes out opaque; pixel
  // 15, the last of the first row, is in the transparent half and has alpha 0.
  EXPECT_EQ(shape.pixels[0], 0xFF000000u);
  EXPECT_EQ(shape.pixels[15] >> 24, 0u);
  RegisterCursorResource("DOWNCUREH", c);
  HINSTANCE module = reinterpret_cast<HINSTANCE>(0x400000);
  // Registered names are matched without regard to case.
  EXPECT_EQ(LoadCursorA(module, "downcureh"), c);
  // Destroying the cursor also ends its registration, so the name no longer finds a dead handle.
  EXPECT_TRUE(DestroyCursor(c));
  EXPECT_EQ(LoadCursorA(module, "DOWNCUREH"), nullptr);
  ASSERT_TRUE(GetCursorShape(LoadCursorA(nullptr, IDC_SIZENWSE), shape));
  EXPECT_EQ(shape.standard, 32642);
}

TEST_F(WinSystemTest, MonitorsAndWorkAreas) {
  SetMonitors({TMonitorConfig{RECT(0, 0, 1280, 1024), RECT(0, 0, 1280, 984)},
               TMonitorConfig{RECT(1280, 0, 2560, 800), RECT(1280, 0, 2560, 800)}});
  EXPECT_EQ(GetSystemMetrics(SM_CMONITORS), 2);
  // The virtual screen spans both monitors, 1280 + 1280, while SM_CXSCREEN covers the primary
  // alone.
  EXPECT_EQ(GetSystemMetrics(SM_CXVIRTUALSCREEN), 2560);
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1280);
  // 80 of its 300 columns lie on the first monitor and 220 on the second.
  RECT r(1200, 100, 1500, 200);  // mostly on the second
  HMONITOR m = MonitorFromRect(&r, MONITOR_DEFAULTTONEAREST);
  MONITORINFO mi{};
  mi.cbSize = sizeof mi;
  ASSERT_TRUE(GetMonitorInfoA(m, &mi));
  EXPECT_EQ(mi.rcWork, RECT(1280, 0, 2560, 800));
  EXPECT_EQ(mi.dwFlags, 0u);
  EXPECT_EQ(MonitorFromPoint(POINT(5000, 5000), MONITOR_DEFAULTTONULL), nullptr);
  HMONITOR near = MonitorFromPoint(POINT(5000, 100), MONITOR_DEFAULTTONEAREST);
  ASSERT_TRUE(GetMonitorInfoA(near, &mi));
  EXPECT_EQ(mi.rcMonitor.Left, 1280);
  // Replaces the two-monitor layout with one screen; its work area is 40 pixels shorter than the
  // screen, 600 - 40 = 560.
  SetScreenSize(800, 600);
  RECT work;
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
  EXPECT_EQ(work, RECT(0, 0, 800, 560));
}

TEST_F(WinSystemTest, NonClientMetricsUseTheNinePointSongFont) {
  NONCLIENTMETRICSA ncm{};
  ncm.cbSize = sizeof ncm;
  ASSERT_TRUE(SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof ncm, &ncm, 0));
  // Negative means character height, without internal leading: 9 points at 96 dots per inch is 9 *
  // 96 / 72 = 12 pixels.
  EXPECT_EQ(ncm.lfMessageFont.lfHeight, -12);
  EXPECT_EQ(AnsiToWide(ncm.lfMessageFont.lfFaceName), u"宋体");
  EXPECT_EQ(ncm.lfCaptionFont.lfWeight, FW_BOLD);
  EXPECT_EQ(ncm.iScrollWidth, 16);
  ncm.cbSize = NONCLIENTMETRICSA_V1_SIZE;  // the older, shorter structure
  EXPECT_TRUE(SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, ncm.cbSize, &ncm, 0));
  // Too small for either known layout of the structure, so the call fails.
  ncm.cbSize = 12;
  EXPECT_FALSE(SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, ncm.cbSize, &ncm, 0));
  UINT lines = 0;
  ASSERT_TRUE(SystemParametersInfoA(SPI_GETWHEELSCROLLLINES, 0, &lines, 0));
  EXPECT_EQ(lines, 3u);
}

// The setting changes a top-level window heard.
struct TSeen {
  // Only wParam is kept, which names the parameter that changed. The list is static because a
  // window procedure has no object to hold it, so a test must clear it before use.
  static LRESULT Proc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_SETTINGCHANGE) Changes.push_back(w);
    return DefWindowProcA(h, m, w, l);
  }
  static inline std::vector<WPARAM> Changes;
};

TEST_F(WinSystemTest, ANewScrollBarThicknessIsTheSystemsAndTopLevelWindowsHearOfIt) {
  TSeen::Changes.clear();
  WNDCLASSA wc{};
  wc.lpfnWndProc = &TSeen::Proc;
  wc.lpszClassName = "SettingsListener";
  RegisterClassA(&wc);
  CreateWindowExA(0, "SettingsListener", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  NONCLIENTMETRICSA ncm{};
  ncm.cbSize = sizeof ncm;
  ASSERT_TRUE(SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof ncm, &ncm, 0));
  // Width and height differ so that the checks can tell which metric follows which field: the
  // vertical thumb's height follows the width, 20.
  ncm.iScrollWidth = 20;
  ncm.iScrollHeight = 18;
  ASSERT_TRUE(SystemParametersInfoA(SPI_SETNONCLIENTMETRICS, sizeof ncm, &ncm, 0));
  EXPECT_EQ(GetSystemMetrics(SM_CXVSCROLL), 20);
  EXPECT_EQ(GetSystemMetrics(SM_CYHSCROLL), 18);
  EXPECT_EQ(GetSystemMetrics(SM_CYVTHUMB), 20);
  EXPECT_TRUE(TSeen::Changes.empty()) << "told only when asked";
  ncm.iScrollWidth = 0;
  // The refused call asks for the broadcast too, yet the list checked below holds a single entry,
  // so a failed change is not announced.
  EXPECT_FALSE(SystemParametersInfoA(SPI_SETNONCLIENTMETRICS, sizeof ncm, &ncm, SPIF_SENDCHANGE));
  EXPECT_EQ(GetSystemMetrics(SM_CXVSCROLL), 20) << "a thickness of 0 is refused";
  ncm.iScrollWidth = 17;
  ASSERT_TRUE(SystemParametersInfoA(SPI_SETNONCLIENTMETRICS, sizeof ncm, &ncm, SPIF_SENDCHANGE));
  EXPECT_EQ(TSeen::Changes, std::vector<WPARAM>{SPI_SETNONCLIENTMETRICS});
  ResetWindowManager();
  EXPECT_EQ(GetSystemMetrics(SM_CXVSCROLL), 16);
}

TEST_F(WinSystemTest, ClipboardKeepsTheBackEndInStep) {
  HWND w = Top("W", Bounds(0, 0, 10, 10), WS_POPUP);
  int before = HeadlessBackend().ClipboardChangeCount();
  OpenClipboard(w);
  CloseClipboard();
  EXPECT_EQ(HeadlessBackend().ClipboardChangeCount(), before);  // nothing changed
  OpenClipboard(w);
  EmptyClipboard();
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 2);
  // Two bytes: the letter and the terminating zero that CF_TEXT requires.
  std::memcpy(GlobalLock(h), "x", 2);
  GlobalUnlock(h);
  // From here the clipboard owns the memory, so the test does not free it.
  SetClipboardData(CF_TEXT, h);
  CloseClipboard();
  // Emptying and setting within one open and close count as a single change.
  EXPECT_EQ(HeadlessBackend().ClipboardChangeCount(), before + 1);
  // the desktop's text comes in as ours, in code page 936 too
  HostClipboardChanged(u"桌面文字");
  // The text came from outside the program, so W, which became owner by emptying the clipboard, no
  // longer is.
  EXPECT_EQ(GetClipboardOwner(), nullptr);
  OpenClipboard(nullptr);
  HANDLE t = GetClipboardData(CF_TEXT);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(AnsiToWide(static_cast<const char*>(GlobalLock(t))), u"桌面文字");
  GlobalUnlock(t);
  CloseClipboard();
  // Text received from the desktop is not sent back to it, otherwise the two sides could keep
  // echoing each other's changes.
  EXPECT_EQ(HeadlessBackend().ClipboardChangeCount(), before + 1);
}

// A back end whose start goes on apart: its figures and the clipboard it brings wait for
// it, on the thread that started it only; what does not depend on it does not wait.
TEST_F(WinSystemTest, APendingStartIsFinishedWhereTheDesktopIsFirstNeeded) {
  SetScreenSize(800, 600);
  int finished = 0, confirmed = 0;
  // Registers two callbacks: the first finishes the start, the second confirms it. Finishing
  // changes the screen from 800 x 600 to 1280 x 1024, so a caller that read the figures too early
  // would see 800.
  auto pend = [&] {
    SetDisplayStartPending(
        [&] {
          ++finished;
          SetScreenSize(1280, 1024);
        },
        [&] { ++confirmed; });
  };
  pend();
  EXPECT_EQ(GetSystemMetrics(SM_CYCAPTION), 19);
  // The wait on another thread returns without running the finish callback; joining first means
  // the count is read after that thread has ended.
  std::thread([] {
    AwaitDisplayStart();
    EXPECT_EQ(GetSystemMetrics(SM_CYCAPTION), 19);
  }).join();
  // Confirming a pending start runs only the second callback and leaves the start pending.
  ConfirmDisplayStart();
  EXPECT_EQ(finished, 0) << "nothing needed the desktop yet";
  EXPECT_EQ(confirmed, 1);
  // Asking for the width runs the finish callback before the answer is given; the height below
  // then needs no second run.
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1280) << "the figures come from the finished start";
  EXPECT_EQ(finished, 1);
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 1024);
  ConfirmDisplayStart();
  EXPECT_EQ(finished, 1);
  EXPECT_EQ(confirmed, 1) << "a finished start is not confirmed again";
  // Each of these finishes a start still pending.
  const std::vector<std::pair<const char*, std::function<void()>>> needs = {
      {"work area",
       [] {
         RECT work;
         SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
       }},
      {"monitor", [] { MonitorFromPoint(POINT(5, 5), MONITOR_DEFAULTTOPRIMARY); }},
      {"clipboard", [] { IsClipboardFormatAvailable(CF_TEXT); }},
      {"another back end", [] { SetDisplayBackend(nullptr); }},
  };
  // The count enters each round at 1, must reach 2 through the one call under test, and is set
  // back to 1 for the next.
  for (const auto& [what, need] : needs) {
    pend();
    need();
    EXPECT_EQ(finished, 2) << what;
    finished = 1;
  }
  EXPECT_EQ(confirmed, 1);
  // The last case left no back end chosen by name and the finish callback left a larger screen, so
  // both are put back.
  UseDisplayBackend("headless");
  SetScreenSize(800, 600);
}
