// The SDL back end on a real X server (run under Xvfb by CTest with BRISQUELL_SDL_SMOKE
// set): windows reach the screen where they belong, the pointer and the desktop's close
// come back as messages, and the clipboard goes both ways.
#include "platform/core/encoding.h"
#include "platform/host/host.h"
#include "platform/host/sdl.h"
#include "platform/host/sdl_x11.h"
#include "platform/win/input.h"
#include "platform/win/sessionend.h"
#include "platform/win/winuser.h"
#include "tests/support/build_kind.h"
#include "tools/demo/demo_window.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

// last: Xlib's macros (None, Bool ...) would break the headers above
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

WNDPROC g_demoProc = nullptr;
std::vector<std::string> g_log;

LRESULT Spy(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_CLOSE) g_log.push_back("close");
  if (m == WM_MOUSEMOVE)
    g_log.push_back("move " + std::to_string(GET_X_LPARAM(l)) + "," + std::to_string(GET_Y_LPARAM(l)));
  return CallWindowProcA(g_demoProc, h, m, w, l);
}

void FillWith(HDC dc, const RECT& r, COLORREF c) {
  HBRUSH b = CreateSolidBrush(c);
  FillRect(dc, &r, b);
  DeleteObject(b);
}

LRESULT PopupProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_PAINT) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    RECT r;
    GetClientRect(h, &r);
    FillWith(dc, r, RGB(0, 0, 250));
    EndPaint(h, &ps);
    return 0;
  }
  return DefWindowProcA(h, m, w, l);
}

// Blue with a band of rows (20..40) in g_bandColor, again every g_bandEvery rows.
COLORREF g_bandColor = RGB(0, 0, 250);
int g_bandEvery = 1 << 20;
LRESULT BandProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m != WM_PAINT) return DefWindowProcA(h, m, w, l);
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(h, &ps);
  RECT r;
  GetClientRect(h, &r);
  FillWith(dc, r, RGB(0, 0, 250));
  for (int y = 20; y < r.Bottom; y += g_bandEvery) FillWith(dc, RECT{0, y, r.Right, y + 20}, g_bandColor);
  EndPaint(h, &ps);
  return 0;
}

// Runs the message loop until done() or a few seconds passed.
bool PumpUntil(const std::function<bool()>& done, int ms = 4000) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(testsupport::Patience(ms));
  MSG msg;
  while (std::chrono::steady_clock::now() < end) {
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
    if (done()) return true;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
  }
  return done();
}

// A window class painted all blue, registered under the name once.
const char* BluePopupClass(const char* name) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = PopupProc;
  wc.lpszClassName = name;
  RegisterClassA(&wc);
  return name;
}

bool Logged(const std::string& what) {
  for (const std::string& s : g_log)
    if (s == what) return true;
  return false;
}

class SdlSmoke : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("BRISQUELL_SDL_SMOKE")) GTEST_SKIP() << "runs under Xvfb (BRISQUELL_SDL_SMOKE)";
    ResetWindowManager();
    UseManualClock(false);
    ASSERT_TRUE(UseDisplayBackend("sdl")) << DisplayBackendError();
    x_ = XOpenDisplay(nullptr);
    ASSERT_NE(x_, nullptr);
    g_log.clear();
  }
  void TearDown() override {
    ResetWindowManager();
    UseDisplayBackend("headless");
    if (x_) XCloseDisplay(x_);
  }

  // The pixel the X server shows at a screen point, as 0xRRGGBB.
  unsigned long ScreenPixel(POINT p) {
    XImage* img = XGetImage(x_, DefaultRootWindow(x_), p.X, p.Y, 1, 1, AllPlanes, ZPixmap);
    if (!img) return 0xFFFFFFFF;
    unsigned long px = XGetPixel(img, 0, 0) & 0xFFFFFF;
    XDestroyImage(img);
    return px;
  }
  POINT OnScreen(HWND h, int x, int y) {
    POINT p{x, y};
    ClientToScreen(h, &p);
    return p;
  }
  // The program has taken every event the server had for it: a round trip on SDL's own
  // connection (our XSync does not wait for it) brings them into its queue, and the
  // messages are pumped until a round trip brings none.
  bool Settle(HWND h) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(SdlBackend().SdlWindow(h), &info)) return false;
    Display* sdl = info.info.x11.display;
    XSync(x_, False);
    return PumpUntil([&] {
      XSync(sdl, False);
      return XEventsQueued(sdl, QueuedAlready) == 0;
    });
  }
  static bool Shown(HWND h) {
    SDL_Window* w = SdlBackend().SdlWindow(h);
    return w && (SDL_GetWindowFlags(w) & SDL_WINDOW_SHOWN) && SdlBackend().PresentCount(h) > 0;
  }

  Display* x_ = nullptr;
};

TEST_F(SdlSmoke, ShowsTheWindowTakesThePointerAndClosesFromTheDesktop) {
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1280);  // the X screen's size
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 1024);
  HWND h = CreateDemoWindow(100, 120, false);
  ASSERT_NE(h, nullptr);
  g_demoProc = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(Spy)));
  ASSERT_TRUE(PumpUntil([&] { return Shown(h); }));
  XSync(x_, False);
  EXPECT_STREQ(SDL_GetWindowTitle(SdlBackend().SdlWindow(h)), reinterpret_cast<const char*>(u8"GDI 演示"));

  // the red block at its place; no window manager draws a frame here, so ours shows around
  // the client area
  POINT red = OnScreen(h, kDemoRedBlock.Left + 10, kDemoRedBlock.Top + 10);
  EXPECT_EQ(red.X, 130);
  // The picture goes to the X server over SDL's own connection, which our XSync does not
  // wait for: read at once, the screen was sometimes still black on a loaded machine.
  EXPECT_TRUE(PumpUntil([&] { return ScreenPixel(red) == 0xC80000ul; })) << std::hex << ScreenPixel(red);
  EXPECT_EQ(ScreenPixel(OnScreen(h, 0, 0)), 0xFFFFFFul);
  EXPECT_EQ(ScreenPixel(OnScreen(h, kDemoRedBlock.Right, kDemoRedBlock.Top + 10)), 0xFFFFFFul);
  RECT wr;
  GetWindowRect(h, &wr);
  const POINT caption{wr.Left + 8, (wr.Top + OnScreen(h, 0, 0).Y) / 2};
  EXPECT_EQ(ScreenPixel(caption), GetWindowSurface(h)->Row(caption.Y - wr.Top)[caption.X - wr.Left] & 0xFFFFFFu);
  EXPECT_NE(ScreenPixel(caption), 0xFFFFFFul);

  // the pointer moved by the X server arrives in client coordinates
  XWarpPointer(x_, None, DefaultRootWindow(x_), 0, 0, 0, 0, red.X, red.Y);
  XFlush(x_);
  EXPECT_TRUE(PumpUntil([] { return Logged("move 30,30"); }));

  // the desktop's close button: WM_DELETE_WINDOW to the X window
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  ASSERT_TRUE(SDL_GetWindowWMInfo(SdlBackend().SdlWindow(h), &info));
  XEvent ev{};
  ev.xclient.type = ClientMessage;
  ev.xclient.window = info.info.x11.window;
  ev.xclient.message_type = XInternAtom(x_, "WM_PROTOCOLS", False);
  ev.xclient.format = 32;
  ev.xclient.data.l[0] = static_cast<long>(XInternAtom(x_, "WM_DELETE_WINDOW", False));
  ev.xclient.data.l[1] = CurrentTime;
  XSendEvent(x_, info.info.x11.window, False, NoEventMask, &ev);
  XFlush(x_);
  EXPECT_TRUE(PumpUntil([&] { return !IsWindow(h); }));
  EXPECT_TRUE(Logged("close"));
  EXPECT_EQ(SdlBackend().SdlWindow(h), nullptr);
}

TEST_F(SdlSmoke, DesktopMovesAndSizesBecomeWindowPositions) {
  HWND h = CreateDemoWindow(100, 120, false);
  g_demoProc = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(Spy)));
  ASSERT_TRUE(PumpUntil([&] { return Shown(h); }));
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  ASSERT_TRUE(SDL_GetWindowWMInfo(SdlBackend().SdlWindow(h), &info));
  XMoveResizeWindow(x_, info.info.x11.window, 200, 220, 500, 300);
  XFlush(x_);
  // The desktop window shows our frame (no window manager draws one): the window takes
  // its place and size.
  auto placed = [&] {
    RECT r;
    GetWindowRect(h, &r);
    return r == RECT(200, 220, 700, 520);
  };
  ASSERT_TRUE(PumpUntil(placed));
  // settled: no echo moves it back, and the new part is painted and shown (a fixed wait
  // stood for the settling before)
  ASSERT_TRUE(Settle(h));
  EXPECT_TRUE(placed());
  const POINT grown = OnScreen(h, 450, 250), block = OnScreen(h, 30, 30);
  EXPECT_TRUE(PumpUntil([&] {
    XSync(x_, False);
    return ScreenPixel(grown) == 0xFFFFFFul && ScreenPixel(block) == 0xC80000ul;
  }));
  EXPECT_EQ(ScreenPixel(grown), 0xFFFFFFul);
  EXPECT_EQ(ScreenPixel(block), 0xC80000ul);
}

TEST_F(SdlSmoke, DesktopStateChangesBecomeSystemCommands) {
  HWND h = CreateDemoWindow(100, 120, false);
  g_demoProc = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(Spy)));
  ASSERT_TRUE(PumpUntil([&] { return Shown(h); }));
  Uint32 id = SDL_GetWindowID(SdlBackend().SdlWindow(h));
  auto desktop = [&](Uint8 event) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = event;
    e.window.windowID = id;
    SDL_PushEvent(&e);
  };
  desktop(SDL_WINDOWEVENT_MAXIMIZED);
  EXPECT_TRUE(PumpUntil([&] { return IsZoomed(h) != FALSE; }));
  desktop(SDL_WINDOWEVENT_RESTORED);
  EXPECT_TRUE(PumpUntil([&] { return !IsZoomed(h); }));
  desktop(SDL_WINDOWEVENT_MINIMIZED);
  EXPECT_TRUE(PumpUntil([&] { return IsIconic(h) != FALSE; }));
  desktop(SDL_WINDOWEVENT_RESTORED);
  EXPECT_TRUE(PumpUntil([&] { return !IsIconic(h); }));
  // the session ending asks the main window to close
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  EXPECT_TRUE(PumpUntil([&] { return !IsWindow(h); }));
  EXPECT_TRUE(Logged("close"));
}

TEST_F(SdlSmoke, DesktopFocusActivatesAndDeactivates) {
  HWND a = CreateDemoWindow(100, 120, false);
  HWND b = CreateDemoWindow(600, 120, false);
  ASSERT_TRUE(PumpUntil([&] { return Shown(a) && Shown(b); }));
  EXPECT_EQ(GetActiveWindow(), b);
  // A focus the desktop tells within 300 ms of our raise is taken for an older one than
  // the raise (see TSdlBackend's activation): a wait of that time is the condition.
  PumpUntil([] { return false; }, 350);
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  ASSERT_TRUE(SDL_GetWindowWMInfo(SdlBackend().SdlWindow(a), &info));
  XSetInputFocus(x_, info.info.x11.window, RevertToNone, CurrentTime);
  XFlush(x_);
  EXPECT_TRUE(PumpUntil([&] { return GetActiveWindow() == a; }));
  // focus to no window of ours: the program is deactivated
  XSetInputFocus(x_, PointerRoot, RevertToNone, CurrentTime);
  XWarpPointer(x_, None, DefaultRootWindow(x_), 0, 0, 0, 0, 1200, 1000);
  XFlush(x_);
  EXPECT_TRUE(PumpUntil([&] { return GetActiveWindow() == nullptr; }));
}

TEST_F(SdlSmoke, CursorsBecomeDesktopCursors) {
  HWND h = CreateDemoWindow(100, 120, false);
  ASSERT_TRUE(PumpUntil([&] { return Shown(h); }));
  SetCursor(LoadCursorA(nullptr, IDC_IBEAM));
  SDL_Cursor* ibeam = SDL_GetCursor();
  SetCursor(LoadCursorA(nullptr, IDC_SIZEWE));
  SDL_Cursor* size = SDL_GetCursor();
  EXPECT_NE(ibeam, size);
  SetCursor(LoadCursorA(nullptr, IDC_IBEAM));
  EXPECT_EQ(SDL_GetCursor(), ibeam);
  // a cursor made from planes: AND 0 and XOR 1 is white
  std::vector<unsigned char> andPlane(32 * 4, 0x00), xorPlane(32 * 4, 0xFF);
  HCURSOR made = CreateCursor(nullptr, 3, 3, 32, 32, andPlane.data(), xorPlane.data());
  SetCursor(made);
  EXPECT_NE(SDL_GetCursor(), ibeam);
  EXPECT_NE(SDL_GetCursor(), size);
  ShowCursor(FALSE);
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
  ShowCursor(TRUE);
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
  SetCursor(LoadCursorA(nullptr, IDC_ARROW));
  DestroyCursor(made);
}

TEST_F(SdlSmoke, PopupsSitAtTheirPlaceAndTheirRegionCutsThem) {
  HWND main = CreateDemoWindow(100, 120, false);
  // over the demo window's red block (screen 120..220, 140..200)
  HWND pop = CreateWindowExA(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, BluePopupClass("SmokePopup"), "",
                             WS_POPUP, 100, 130, 80, 60, main, nullptr, nullptr, nullptr);
  // the region leaves out the popup's left half
  SetWindowRgn(pop, CreateRectRgn(40, 0, 80, 60), FALSE);
  ShowWindow(pop, SW_SHOWNOACTIVATE);
  // Shown is not yet painted: read once, a busy machine's screen was still black.
  const POINT inside{160, 150}, cut{130, 150};
  EXPECT_TRUE(PumpUntil([&] {
    XSync(x_, False);
    return Shown(main) && Shown(pop) && ScreenPixel(inside) == 0x0000FAul && ScreenPixel(cut) == 0xC80000ul;
  }));
  EXPECT_EQ(ScreenPixel(inside), 0x0000FAul);
  EXPECT_EQ(ScreenPixel(cut), 0xC80000ul);  // the red block through the cut
}

// Only rows that changed are handed to the display; pixels the display lost come back.
TEST_F(SdlSmoke, ChangedRowsReachTheScreenAndLostPixelsComeBack) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = BandProc;
  wc.lpszClassName = "SmokeBand";
  RegisterClassA(&wc);
  g_bandColor = RGB(0, 0, 250);
  HWND h = CreateWindowExA(WS_EX_TOOLWINDOW, "SmokeBand", "", WS_POPUP | WS_VISIBLE, 300, 300, 120, 80, nullptr,
                           nullptr, nullptr, nullptr);
  const POINT band{310, 330}, below{310, 360};
  ASSERT_TRUE(PumpUntil([&] { return Shown(h) && ScreenPixel(band) == 0x0000FAul; }));

  g_bandColor = RGB(0, 200, 0);
  InvalidateRect(h, nullptr, TRUE);
  EXPECT_TRUE(PumpUntil([&] { return ScreenPixel(band) == 0x00C800ul; }));
  EXPECT_EQ(ScreenPixel(below), 0x0000FAul);

  // The same picture painted again: nothing new goes to the display.
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
  const int presents = SdlBackend().PresentCount(h);
  InvalidateRect(h, nullptr, TRUE);
  UpdateWindow(h);
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
  EXPECT_EQ(SdlBackend().PresentCount(h), presents);

  // Another client paints over the window and the server asks for it again: every row
  // comes back, the unchanged ones too (they were skipped as "on the screen" before).
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  ASSERT_TRUE(SDL_GetWindowWMInfo(SdlBackend().SdlWindow(h), &info));
  GC gc = XCreateGC(x_, info.info.x11.window, 0, nullptr);
  XSetForeground(x_, gc, 0xFFFF00);
  XFillRectangle(x_, info.info.x11.window, gc, 0, 0, 120, 80);
  XFreeGC(x_, gc);
  XSync(x_, False);
  EXPECT_EQ(ScreenPixel(below), 0xFFFF00ul);
  XClearArea(x_, info.info.x11.window, 0, 0, 0, 0, True);
  XFlush(x_);
  EXPECT_TRUE(PumpUntil([&] { return ScreenPixel(below) == 0x0000FAul && ScreenPixel(band) == 0x00C800ul; }));
}

// Check run on a new pop-up of the class (painted by Proc, g_bandColor blue first) at
// Bounds, once presenting through memory shared with the server and once through SDL's
// window surface.
static void OnBothPresentPaths(const char* ClassName, WNDPROC Proc, RECT Bounds,
                               const std::function<void(HWND)>& Check) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = Proc;
  wc.lpszClassName = ClassName;
  RegisterClassA(&wc);
  for (const bool shared : {true, false}) {
    SCOPED_TRACE(shared ? "shared" : "plain");
    SdlBackend().UseSharedImages(shared);
    g_bandColor = RGB(0, 0, 250);
    HWND h = CreateWindowExA(WS_EX_TOOLWINDOW, ClassName, "", WS_POPUP | WS_VISIBLE, Bounds.Left, Bounds.Top,
                             Bounds.Width(), Bounds.Height(), nullptr, nullptr, nullptr, nullptr);
    Check(h);
    EXPECT_EQ(SdlBackend().PresentsShared(h), shared);
    DestroyWindow(h);
  }
  SdlBackend().UseSharedImages(true);
}

// The same pixels reach the screen through memory shared with the server and through
// SDL's window surface, band changes and a resize (a new image) included.
TEST_F(SdlSmoke, SharedAndPlainPresentsShowTheSamePixels) {
  OnBothPresentPaths("SmokeBandShared", BandProc, RECT(400, 300, 520, 380), [&](HWND h) {
    const POINT band{410, 330}, below{410, 360}, grown{500, 420};
    ASSERT_TRUE(PumpUntil([&] { return Shown(h) && ScreenPixel(band) == 0x0000FAul; }));
    g_bandColor = RGB(0, 200, 0);
    InvalidateRect(h, nullptr, TRUE);
    EXPECT_TRUE(PumpUntil([&] { return ScreenPixel(band) == 0x00C800ul; }));
    EXPECT_EQ(ScreenPixel(below), 0x0000FAul);
    // Back to blue: the rows handed over before are handed over again.
    g_bandColor = RGB(0, 0, 250);
    InvalidateRect(h, nullptr, TRUE);
    EXPECT_TRUE(PumpUntil([&] { return ScreenPixel(band) == 0x0000FAul; }));
    g_bandColor = RGB(200, 0, 0);
    SetWindowPos(h, nullptr, 0, 0, 200, 160, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_TRUE(PumpUntil([&] { return ScreenPixel(grown) == 0x0000FAul && ScreenPixel(band) == 0xC80000ul; }));
  });
}

// A window of over a million pixels goes to the display in bands copied side by side:
// every stripe, in each band and across their edges, shows its new colour and nothing
// else changes.
TEST_F(SdlSmoke, ALargeWindowReachesTheScreenWholeInBands) {
  g_bandEvery = 100;
  OnBothPresentPaths("SmokeStripes", BandProc, RECT(0, 0, 1200, 1000), [&](HWND h) {
    ASSERT_TRUE(PumpUntil([&] { return Shown(h) && ScreenPixel(POINT{600, 970}) == 0x0000FAul; }));
    g_bandColor = RGB(0, 200, 0);
    InvalidateRect(h, nullptr, TRUE);
    auto stripesGreen = [&] {
      for (int y = 25; y < 1000; y += 100)
        if (ScreenPixel(POINT{1190, y}) != 0x00C800ul) return false;
      return true;
    };
    EXPECT_TRUE(PumpUntil(stripesGreen));
    for (int y = 70; y < 1000; y += 100) EXPECT_EQ(ScreenPixel(POINT{10, y}), 0x0000FAul) << y;
  });
  g_bandEvery = 1 << 20;
}

TEST_F(SdlSmoke, ClipboardFollowsTheDesktopBothWays) {
  HWND h = CreateDemoWindow(100, 120, false);
  ASSERT_TRUE(PumpUntil([&] { return Shown(h); }));
  // ours -> the desktop, with the desktop's line ends
  WideString ours = u"甲\r\nB";
  ASSERT_TRUE(OpenClipboard(h));
  EmptyClipboard();
  HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, (ours.size() + 1) * sizeof(char16_t));
  std::copy(ours.c_str(), ours.c_str() + ours.size() + 1, static_cast<char16_t*>(GlobalLock(mem)));
  GlobalUnlock(mem);
  SetClipboardData(CF_UNICODETEXT, mem);
  CloseClipboard();
  char* text = SDL_GetClipboardText();
  EXPECT_EQ(std::string(text), std::string(reinterpret_cast<const char*>(u8"甲\nB")));
  SDL_free(text);

  // the desktop -> ours, in code page 936 with CR LF
  SDL_SetClipboardText(reinterpret_cast<const char*>(u8"乙\n2"));
  SDL_Event e{};
  e.type = SDL_CLIPBOARDUPDATE;
  SDL_PushEvent(&e);
  std::string got;
  PumpUntil([&] {
    if (!OpenClipboard(nullptr)) return false;
    HANDLE d = GetClipboardData(CF_TEXT);
    got = d ? static_cast<const char*>(GlobalLock(d)) : "";
    if (d) GlobalUnlock(d);
    CloseClipboard();
    return got == "乙\r\n2";
  });
  EXPECT_EQ(got, "乙\r\n2");
}

}  // namespace
namespace {

// Xlib's own handler ended the program (status 1, no message) on any X error; one of a
// request that failed because its window had just gone ended the contact book in about
// one session in five. Errors are recorded and the program goes on.
TEST_F(SdlSmoke, AnXErrorIsRecordedAndTheProgramGoesOn) {
  HWND h = CreateDemoWindow(100, 120, false);
  ASSERT_TRUE(PumpUntil([&] { return Shown(h); }));
  const TX11Connection ours = X11ConnectionOf(SdlBackend().SdlWindow(h));
  ASSERT_NE(ours.Display, nullptr);
  auto* d = static_cast<Display*>(ours.Display);
  const int before = X11ErrorCount();
  XUnmapWindow(d, 0x7FFFFFF0);  // no such window
  XSync(d, False);
  EXPECT_EQ(X11ErrorCount(), before + 1);
  EXPECT_NE(LastX11Error().find("BadWindow"), std::string::npos) << LastX11Error();
  EXPECT_TRUE(PumpUntil([&] { return Shown(h); })) << "the program goes on";
}

// Waking the message loop from another thread went through the desktop: an X event sent
// on a second connection to one of our windows, which failed when that window was a
// dialog just closed. The wake goes through the process alone: no X error, however the
// wakes and the dialogs meet, and a wait with no end still wakes.
TEST_F(SdlSmoke, WakesFromAnotherThreadLeaveTheDesktopOutOfIt) {
  HWND main = CreateDemoWindow(100, 120, false);
  const char* dialogClass = BluePopupClass("SmokeDialog");
  ASSERT_TRUE(PumpUntil([&] { return Shown(main); }));
  const int errors = X11ErrorCount();
  // The poster wakes the loop each time the loop looks at a dialog: the wakes fall between
  // the dialogs' showing and going, and the queue never floods.
  std::atomic<bool> stop = false, wanted = false;
  std::atomic<int> posted = 0;
  std::thread poster([&] {
    while (!stop) {
      if (!wanted.exchange(false)) {
        std::this_thread::yield();
        continue;
      }
      PostMessageA(main, WM_NULL, 0, 0);
      ++posted;
    }
  });
  for (int i = 0; i < 100; ++i) {
    HWND d = CreateWindowExA(0, dialogClass, "dialog", WS_POPUP | WS_CAPTION | WS_SYSMENU, 200, 200, 200, 100, main,
                             nullptr, nullptr, nullptr);
    ShowWindow(d, SW_SHOW);
    PumpUntil(
        [&] {
          wanted = true;
          return Shown(d);
        },
        2000);
    DestroyWindow(d);
  }
  stop = true;
  poster.join();
  XSync(x_, False);
  // What the dialogs left on the desktop's side has arrived once a message posted after
  // them has come round the loop.
  MSG msg;
  auto comesRound = [&](UINT marker) {
    const auto t0 = std::chrono::steady_clock::now();
    bool got = false;
    while (!got && std::chrono::steady_clock::now() - t0 < std::chrono::seconds(5)) {
      WaitMessage();
      while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        got = got || msg.message == marker;
        DispatchMessageA(&msg);
      }
    }
    return got;
  };
  PostMessageA(main, WM_USER + 6, 0, 0);
  EXPECT_TRUE(comesRound(WM_USER + 6));
  EXPECT_EQ(X11ErrorCount(), errors) << LastX11Error();
  EXPECT_GT(posted.load(), 0);

  // A wait without end ends when another thread posts; the post comes once the loop is
  // about to wait, before or after it has begun to.
  std::atomic<bool> waiting = false;
  std::thread late([&] {
    while (!waiting) std::this_thread::yield();
    PostMessageA(main, WM_USER + 7, 0, 0);
  });
  waiting = true;
  EXPECT_TRUE(comesRound(WM_USER + 7));
  late.join();
}

// The desktop's start as the program makes it, beside the framework's (CTest runs these
// alone under Xvfb with BRISQUELL_SDL_APART set: the back end starts once a process).
TEST(SdlApart, TheStartGoesOnUntilTheDesktopIsNeeded) {
  if (!std::getenv("BRISQUELL_SDL_APART")) GTEST_SKIP() << "runs alone under Xvfb (BRISQUELL_SDL_APART)";
  ResetWindowManager();
  UseManualClock(false);
  ASSERT_TRUE(UseDisplayBackend("sdl", [](const std::string&) {}));
  EXPECT_TRUE(SdlBackend().Starting());
  HWND h = CreateWindowExA(0, BluePopupClass("SdlApartBlue"), "", WS_POPUP, 10, 10, 100, 80, nullptr, nullptr, nullptr,
                           nullptr);
  ASSERT_TRUE(h);
  EXPECT_TRUE(SdlBackend().Starting()) << "a window not shown needs no desktop";
  ConfirmDisplayStart();
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1280) << "the desktop's own figures";
  EXPECT_FALSE(SdlBackend().Starting());
  EXPECT_TRUE(SdlBackend().Started());
  ShowWindow(h, SW_SHOW);
  UpdateWindow(h);
  EXPECT_TRUE(PumpUntil([&] {
    SDL_Window* w = SdlBackend().SdlWindow(h);
    return w && (SDL_GetWindowFlags(w) & SDL_WINDOW_SHOWN) && SdlBackend().PresentCount(h) > 0;
  }));
  DestroyWindow(h);
}

// Before it changed anything the program ended with status 2, saying why, as it does when
// no display is named; a start apart ends so where the program confirms the display.
TEST(SdlApart, ADisplayThatDoesNotAnswerEndsTheProgram) {
  if (!std::getenv("BRISQUELL_SDL_APART")) GTEST_SKIP() << "runs alone under Xvfb (BRISQUELL_SDL_APART)";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        setenv("DISPLAY", ":59999", 1);
        if (!UseDisplayBackend("sdl", [](const std::string& why) { std::fprintf(stderr, "told: %s\n", why.c_str()); }))
          std::_Exit(3);
        ConfirmDisplayStart();
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(2), "told: No display is available: ");
}

// The process of the X server a connection leads to (-1: not known).
pid_t ServerOf(int Fd) {
  ucred peer{};
  socklen_t size = sizeof peer;
  return Fd >= 0 && getsockopt(Fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.pid > 0 ? peer.pid : -1;
}

// The display gone while the program draws: a write that met the closed connection raised
// SIGPIPE, which killed the program before Xlib's error handler could end the session (the
// contact book stayed deciphered on disk; one display-gone end in about a hundred of the
// contact book's). A server that goes between the library's look at the socket and its
// write is made here: the server stopped, the connection shut for writing, a paint.
TEST(SdlApart, ADisplayGoneWhileTheProgramDrawsEndsTheSessionNotTheProgram) {
  if (!std::getenv("BRISQUELL_SDL_APART")) GTEST_SKIP() << "runs alone under Xvfb (BRISQUELL_SDL_APART)";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  Display* look = XOpenDisplay(nullptr);
  ASSERT_NE(look, nullptr);
  const pid_t server = ServerOf(ConnectionNumber(look));
  XCloseDisplay(look);
  ASSERT_GT(server, 0);
  EXPECT_EXIT(
      {
        ResetWindowManager();
        UseManualClock(false);
        if (!UseDisplayBackend("sdl", [](const std::string&) {})) std::_Exit(3);
        ConfirmDisplayStart();
        HWND h = CreateWindowExA(0, BluePopupClass("SdlApartGone"), "", WS_POPUP, 10, 10, 600, 400, nullptr, nullptr,
                                 nullptr, nullptr);
        SetWindowLongPtrA(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(BandProc));
        ShowWindow(h, SW_SHOW);
        UpdateWindow(h);
        if (!PumpUntil([&] { return SdlBackend().PresentCount(h) > 0; })) std::_Exit(4);
        const int fd = X11ConnectionOf(SdlBackend().SdlWindow(h)).Fd;
        if (ServerOf(fd) != server || kill(server, SIGSTOP) != 0) std::_Exit(5);
        shutdown(fd, SHUT_WR);
        for (COLORREF c : {RGB(250, 0, 0), RGB(0, 250, 0), RGB(250, 250, 0)}) {
          g_bandColor = c;
          InvalidateRect(h, nullptr, FALSE);
          UpdateWindow(h);
          PumpUntil([] { return SessionEndRequested(); }, 50);
        }
        kill(server, SIGCONT);
        if (!PumpUntil([] { return SessionEndRequested(); })) std::_Exit(6);
        std::fprintf(stderr, "the session ended\n");
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(0), "the session ended");
  // The program killed while the server was stopped: the other tests need it.
  kill(server, SIGCONT);
}

// The steps of a child that starts the desktop apart with a window shown on it; its X
// connection, -1 where it did not come.
int StartApartWithAWindow(HWND* Shown) {
  ResetWindowManager();
  UseManualClock(false);
  if (!UseDisplayBackend("sdl", [](const std::string&) {})) return -1;
  ConfirmDisplayStart();
  HWND h = CreateWindowExA(0, BluePopupClass("SdlApartLost"), "", WS_POPUP, 10, 10, 200, 100, nullptr, nullptr, nullptr,
                           nullptr);
  ShowWindow(h, SW_SHOW);
  UpdateWindow(h);
  if (!PumpUntil([&] { return SdlBackend().PresentCount(h) > 0; })) return -1;
  *Shown = h;
  return X11ConnectionOf(SdlBackend().SdlWindow(h)).Fd;
}

// A window shown on a connection already lost, before the program looked at it again:
// SDL went on with the lost server's empty replies and crashed (where it did not, it
// waited for ever for the server to say the window was mapped), and the book was never
// closed. Now the show is left out and the session ends.
TEST(SdlApart, AWindowShownOnALostConnectionEndsTheSessionNotInAWait) {
  if (!std::getenv("BRISQUELL_SDL_APART")) GTEST_SKIP() << "runs alone under Xvfb (BRISQUELL_SDL_APART)";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        alarm(30);  // a wait that does not end ends the child
        HWND first = nullptr;
        const int fd = StartApartWithAWindow(&first);
        if (fd < 0) std::_Exit(3);
        HWND second = CreateWindowExA(0, BluePopupClass("SdlApartLost"), "", WS_POPUP, 40, 40, 200, 100, nullptr,
                                      nullptr, nullptr, nullptr);
        shutdown(fd, SHUT_RDWR);
        ShowWindow(second, SW_SHOW);
        if (!PumpUntil([] { return SessionEndRequested(); })) std::_Exit(4);
        std::fprintf(stderr, "the session ended\n");
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(0), "the session ended");
}

// A call into SDL in which the connection is lost is left at once: SDL handled the events
// it had read with the lost server's empty replies and crashed (a null modifier map, one
// display-gone end of the contact book in about twenty-five). The connection's lock Xlib
// held for its handlers is given back: another thread's call on it returns.
bool g_wentOn = false;
int LeaveWhereLost() {
  alarm(30);
  HWND shown = nullptr;
  const int fd = StartApartWithAWindow(&shown);
  if (fd < 0) return 3;
  auto* display = static_cast<Display*>(X11ConnectionOf(SdlBackend().SdlWindow(shown)).Display);
  auto lost = [display, fd] {
    shutdown(fd, SHUT_RDWR);
    XSync(display, False);
    g_wentOn = true;
  };
  if (RunSdlPump(lost) || g_wentOn) return 4;
  auto never = [] { g_wentOn = true; };
  if (RunSdlPump(never) || g_wentOn) return 5;
  std::thread other([display] { XFlush(display); });
  other.join();
  std::fprintf(stderr, "left where lost\n");
  return 0;
}
TEST(SdlApart, ACallIntoSdlIsLeftWhereItsConnectionIsLost) {
  if (!std::getenv("BRISQUELL_SDL_APART")) GTEST_SKIP() << "runs alone under Xvfb (BRISQUELL_SDL_APART)";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::_Exit(LeaveWhereLost()), ::testing::ExitedWithCode(0), "left where lost");
}

}  // namespace
