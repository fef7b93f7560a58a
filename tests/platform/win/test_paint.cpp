// Painting: update regions, WM_PAINT and WM_ERASEBKGND, clipping of children and siblings
// checked on pixels, scrolling, the caret, and the composed screen.
#include "fixture.h"
#include "tests/support/binary_dir.h"

#include <chrono>

using namespace wintest;
using V = std::vector<std::string>;

namespace {

COLORREF Pixel(HWND w, int x, int y) { return WindowPixel(w, x, y); }

// The window paints its whole client in one colour.
THandler Painter(COLORREF color, std::vector<RECT>* painted = nullptr) {
  return [color, painted](HWND h, UINT m, WPARAM, LPARAM, LRESULT&) {
    if (m != WM_PAINT) return false;
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    if (painted) painted->push_back(ps.rcPaint);
    RECT rc;
    GetClientRect(h, &rc);
    HBRUSH br = CreateSolidBrush(color);
    FillRect(dc, &rc, br);
    DeleteObject(br);
    EndPaint(h, &ps);
    return true;
  };
}

constexpr COLORREF kRed = RGB(255, 0, 0), kBlue = RGB(0, 0, 255), kGreen = RGB(0, 255, 0);

}  // namespace

class WinPaintTest : public WinTest {};

TEST_F(WinPaintTest, TwoInvalidationsMakeOnePaintOfTheirUnion) {
  HWND w = Top("W", Bounds(0, 0, 200, 200), WS_POPUP | WS_VISIBLE);
  Pump();
  std::vector<RECT> painted;
  On(w, Painter(kRed, &painted));
  RECT a(10, 10, 50, 50), b(100, 100, 120, 130);
  InvalidateRect(w, &a, FALSE);
  InvalidateRect(w, &b, FALSE);
  HRGN upd = CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(GetUpdateRgn(w, upd, FALSE), COMPLEXREGION);
  EXPECT_EQ(GetRegionRects(upd), (std::vector<RECT>{a, b}));
  Watch({WM_PAINT, WM_ERASEBKGND});
  Pump();
  EXPECT_EQ(Log(), (V{"W WM_PAINT"}));  // no erase was asked for
  ASSERT_EQ(painted.size(), 1u);
  EXPECT_EQ(painted[0], RECT(10, 10, 120, 130));
  RECT r;
  EXPECT_FALSE(GetUpdateRect(w, &r, FALSE));
  // only the update region was painted
  EXPECT_EQ(Pixel(w, 20, 20), kRed);
  EXPECT_NE(Pixel(w, 70, 70), kRed);
  DeleteObject(upd);
}

TEST_F(WinPaintTest, EraseComesFromBeginPaintAndParentsPaintBeforeChildren) {
  HWND p = Top("P", Bounds(0, 0, 200, 200), WS_POPUP | WS_VISIBLE);
  Child("C", p, Bounds(10, 10, 50, 50));
  Pump();
  Watch({WM_PAINT, WM_ERASEBKGND, WM_NCPAINT});
  InvalidateRect(p, nullptr, TRUE);  // P does not clip its children: C is invalid too
  Pump();
  EXPECT_EQ(Log(), (V{"P WM_PAINT", "P WM_ERASEBKGND", "C WM_PAINT", "C WM_ERASEBKGND"}));
  // the class brush erased P
  EXPECT_EQ(Pixel(p, 150, 150), GetSysColor(COLOR_WINDOW));
}

TEST_F(WinPaintTest, ClipChildrenKeepsTheParentsPaintOffItsChildren) {
  for (bool clip : {true, false}) {
    SCOPED_TRACE(clip ? "WS_CLIPCHILDREN" : "no clipping");
    HWND p = Top("P", Bounds(0, 0, 200, 200), WS_POPUP | WS_VISIBLE | (clip ? WS_CLIPCHILDREN : 0));
    HWND c = Child("C", p, Bounds(50, 50, 40, 40));
    On(p, Painter(kRed));
    On(c, Painter(kBlue));
    Pump();
    EXPECT_EQ(Pixel(p, 60, 60), kBlue);
    // the parent alone repaints
    RedrawWindow(p, nullptr, nullptr, RDW_INVALIDATE | RDW_NOCHILDREN | RDW_UPDATENOW);
    EXPECT_EQ(Pixel(p, 60, 60), clip ? kBlue : kRed);
    EXPECT_EQ(Pixel(p, 10, 10), kRed);
    DestroyWindow(p);
  }
}

TEST_F(WinPaintTest, ClipSiblingsKeepsALowerSiblingOffAHigherOne) {
  HWND p = Top("P", Bounds(0, 0, 200, 200), WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN);
  // A child made first is above the ones made after it.
  HWND high = Child("High", p, Bounds(50, 50, 100, 100), WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS);
  HWND low = Child("Low", p, Bounds(0, 0, 100, 100), WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS);
  On(low, Painter(kGreen));
  On(high, Painter(kBlue));
  Pump();
  RedrawWindow(low, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  EXPECT_EQ(Pixel(p, 60, 60), kBlue);
  EXPECT_EQ(Pixel(p, 10, 10), kGreen);
}

TEST_F(WinPaintTest, ScrollWindowMovesThePixelsAndInvalidatesWhatItUncovers) {
  HWND w = Top("W", Bounds(0, 0, 100, 100), WS_POPUP | WS_VISIBLE);
  Pump();
  HDC dc = GetDC(w);
  for (int y = 0; y < 100; ++y) {
    RECT row(0, y, 100, y + 1);
    HBRUSH br = CreateSolidBrush(RGB(y, 0, 0));
    FillRect(dc, &row, br);
    DeleteObject(br);
  }
  ReleaseDC(w, dc);
  HRGN uncovered = CreateRectRgn(0, 0, 0, 0);
  RECT upd;
  EXPECT_EQ(ScrollWindowEx(w, 0, -10, nullptr, nullptr, uncovered, &upd, SW_INVALIDATE), SIMPLEREGION);
  EXPECT_EQ(upd, RECT(0, 90, 100, 100));
  EXPECT_EQ(Pixel(w, 5, 0), RGB(10, 0, 0));
  EXPECT_EQ(Pixel(w, 5, 89), RGB(99, 0, 0));
  RECT r;
  EXPECT_TRUE(GetUpdateRect(w, &r, FALSE));
  EXPECT_EQ(r, RECT(0, 90, 100, 100));
  DeleteObject(uncovered);
}

TEST_F(WinPaintTest, CaretInvertsAndBlinksOnTheClockAndHidesForPaint) {
  HWND w = Top("W", Bounds(0, 0, 100, 100), WS_POPUP | WS_VISIBLE);
  On(w, Painter(RGB(255, 255, 255)));
  Pump();
  ASSERT_TRUE(CreateCaret(w, nullptr, 2, 10));
  SetCaretPos(5, 5);
  EXPECT_EQ(Pixel(w, 5, 5), RGB(255, 255, 255));  // hidden until shown
  ShowCaret(w);
  EXPECT_EQ(Pixel(w, 5, 5), RGB(0, 0, 0));
  EXPECT_EQ(Pixel(w, 7, 5), RGB(255, 255, 255));
  AdvanceClock(GetCaretBlinkTime());
  Pump();
  EXPECT_EQ(Pixel(w, 5, 5), RGB(255, 255, 255));
  AdvanceClock(GetCaretBlinkTime());
  Pump();
  EXPECT_EQ(Pixel(w, 5, 5), RGB(0, 0, 0));
  // a repaint under the caret leaves it drawn once, not inverted twice
  InvalidateRect(w, nullptr, FALSE);
  Pump();
  EXPECT_EQ(Pixel(w, 5, 5), RGB(0, 0, 0));
  DestroyCaret();
  EXPECT_EQ(Pixel(w, 5, 5), RGB(255, 255, 255));
}

TEST_F(WinPaintTest, ScreenComposesLayeredAlphaAndColourKey) {
  HWND back = Top("Back", Bounds(0, 0, 100, 100), WS_POPUP | WS_VISIBLE);
  On(back, Painter(RGB(255, 255, 255)));
  HWND front = Top("Front", Bounds(0, 0, 100, 100), WS_POPUP | WS_VISIBLE, WS_EX_LAYERED);
  On(front, [](HWND h, UINT m, WPARAM, LPARAM, LRESULT&) {
    if (m != WM_PAINT) return false;
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    RECT left(0, 0, 50, 100), right(50, 0, 100, 100);
    HBRUSH black = CreateSolidBrush(RGB(0, 0, 0)), key = CreateSolidBrush(RGB(255, 0, 255));
    FillRect(dc, &left, black);
    FillRect(dc, &right, key);
    DeleteObject(black);
    DeleteObject(key);
    EndPaint(h, &ps);
    return true;
  });
  SetLayeredWindowAttributes(front, RGB(255, 0, 255), 128, LWA_ALPHA | LWA_COLORKEY);
  Pump();
  THeadlessBackend& screen = HeadlessBackend();
  uint32_t blended = screen.ScreenPixel(10, 10) & 0xFFFFFF;
  EXPECT_NEAR(static_cast<int>(blended & 0xFF), 127, 1);
  EXPECT_EQ(screen.ScreenPixel(70, 10) & 0xFFFFFF, 0xFFFFFFu);  // the key shows what is behind
  HRGN round = CreateEllipticRgn(0, 0, 100, 100);
  SetWindowRgn(front, round, TRUE);
  Pump();
  EXPECT_EQ(screen.ScreenPixel(1, 1) & 0xFFFFFF, 0xFFFFFFu);  // outside the region
}

TEST_F(WinPaintTest, ClassicFrameCaptionAndClientEdgeAreDrawnInTheNonClientArea) {
  HWND w = Top("W", Bounds(0, 0, 300, 200));
  HWND c = Child("C", w, Bounds(10, 10, 100, 80), WS_CHILD | WS_VISIBLE | WS_VSCROLL, WS_EX_CLIENTEDGE);
  Pump();
  auto px = [](HWND h, int x, int y) { return WindowPixel(h, x, y, true); };
  EXPECT_EQ(px(w, 0, 0), GetSysColor(COLOR_3DLIGHT));
  EXPECT_EQ(px(w, 299, 199), GetSysColor(COLOR_3DDKSHADOW));
  EXPECT_EQ(px(w, 4, 10), GetSysColor(COLOR_ACTIVECAPTION));
  EXPECT_EQ(px(c, 0, 0), GetSysColor(COLOR_3DSHADOW));
  EXPECT_EQ(px(c, 1, 1), GetSysColor(COLOR_3DDKSHADOW));
  // the bar's up arrow is a button face inside the edge
  EXPECT_EQ(px(c, 100 - 2 - 16 + 2, 4), GetSysColor(COLOR_3DFACE));
  Top("Other", Bounds(400, 0, 100, 100));
  EXPECT_EQ(px(w, 4, 10), GetSysColor(COLOR_INACTIVECAPTION));
  std::string png = TestArtifactPath("tests/platform/win", "win_frame.png");
  EXPECT_TRUE(HeadlessBackend().SaveWindowPng(w, png));
  EXPECT_TRUE(HeadlessBackend().SaveScreenPng(TestArtifactPath("tests/platform/win", "win_screen.png")));
}

// The rows of a window above its client area: the border and the caption.
std::vector<COLORREF> TitleBand(HWND w) {
  POINT client{0, 0};
  ClientToScreen(w, &client);
  RECT r;
  GetWindowRect(w, &r);
  std::vector<COLORREF> pixels;
  for (int y = 0; y < client.Y - r.Top; ++y)
    for (int x = 0; x < r.Width(); ++x) pixels.push_back(WindowPixel(w, x, y, true));
  return pixels;
}

// Before, every caption change drew the whole frame at once: work naming its progress
// there row by row spent most of its time on frames nobody saw. Now many changes between
// two paints draw the frame once, with the last text, as soon as the window paints.
TEST_F(WinPaintTest, CaptionChangesAreDrawnOnceWithTheNextPaint) {
  for (const DWORD style : {DWORD(WS_OVERLAPPEDWINDOW | WS_VISIBLE), DWORD(WS_POPUP | WS_CAPTION | WS_VISIBLE)}) {
    SCOPED_TRACE(::testing::Message() << "style " << std::hex << style);
    HWND w = Top("W", Bounds(0, 0, 300, 200), style);
    Pump();
    auto titleBand = [w] { return TitleBand(w); };
    SetWindowTextA(w, "Second");
    Pump();
    const std::vector<COLORREF> second = titleBand();
    SetWindowTextA(w, "First");
    Pump();
    const std::vector<COLORREF> first = titleBand();
    ASSERT_NE(first, second);
    Log().clear();
    Watch({WM_NCPAINT});
    for (int i = 0; i < 100; ++i) SetWindowTextA(w, ("Row " + std::to_string(i)).c_str());
    SetWindowTextA(w, "Second");
    EXPECT_TRUE(titleBand() == first) << "the frame was drawn at a change";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (titleBand() != second && std::chrono::steady_clock::now() < deadline) Pump();
    EXPECT_TRUE(titleBand() == second) << "the last caption is not shown";
    EXPECT_EQ(Log(), (V{"W WM_NCPAINT"}));
    // A hidden window's caption is drawn when it shows.
    ShowWindow(w, SW_HIDE);
    SetWindowTextA(w, "First");
    ShowWindow(w, SW_SHOW);
    Pump();
    EXPECT_TRUE(titleBand() == first);
    World().watch.clear();
    DestroyWindow(w);
  }
}

// Work busy in one message (naming each row in the caption) runs no message loop, so its
// caption was drawn only when it ended: the screen showed no progress at all. Once no loop
// has looked at the queue for a frame, a caption change is drawn and presented at once, at
// most once a frame of the clock, without a paint message to any window.
TEST_F(WinPaintTest, ACaptionChangedWhileNoLoopRunsIsShownAtMostOnceAFrame) {
  HWND w = Top("W", Bounds(0, 0, 300, 200));
  SetWindowTextA(w, "Second");
  Pump();
  const std::vector<COLORREF> second = TitleBand(w);
  SetWindowTextA(w, "First");
  Pump();
  const std::vector<COLORREF> first = TitleBand(w);
  ASSERT_NE(first, second);
  Watch({WM_NCPAINT, WM_PAINT, WM_ERASEBKGND});
  struct TStep {
    DWORD After;       // milliseconds of the clock since the step before
    const char* Text;  // the caption set then
    bool Shown;        // drawn and presented at once
  };
  // The loop looked at the queue last at 0.
  const TStep steps[] = {
      {15, "Second", false},  // the loop looked less than a frame ago
      {1, "Second", true},    // a frame since
      {16, "First", false},   // a frame after the frame shown, not more
      {0, "Second", false},   // changes within one frame
      {1, "First", true},     // the first change of the next one
      {40, "Second", true},
  };
  int presents = HeadlessBackend().PresentCount(), frames = HeadlessBackend().BusyFrameCount();
  std::vector<COLORREF> shown = first;
  for (const TStep& step : steps) {
    SCOPED_TRACE(step.Text);
    AdvanceClock(step.After);
    SetWindowTextA(w, step.Text);
    if (step.Shown) shown = std::string(step.Text) == "First" ? first : second;
    EXPECT_TRUE(TitleBand(w) == shown);
    EXPECT_EQ(HeadlessBackend().PresentCount() - presents, step.Shown ? 1 : 0);
    EXPECT_EQ(HeadlessBackend().BusyFrameCount() - frames, step.Shown ? 1 : 0);
    presents = HeadlessBackend().PresentCount();
    frames = HeadlessBackend().BusyFrameCount();
  }
  EXPECT_EQ(Log(), V{}) << "a busy frame ran the program's paint";
  // A loop looking at the queue paints as before: the caption waits for its paint.
  AdvanceClock(100);
  Pump();
  Log().clear();
  SetWindowTextA(w, "First");
  EXPECT_TRUE(TitleBand(w) == second);
  Pump();
  EXPECT_TRUE(TitleBand(w) == first);
  EXPECT_EQ(Log(), (V{"W WM_NCPAINT"}));
  // A hidden window's caption waits for its showing; a locked one for its unlocking.
  for (const bool hidden : {true, false}) {
    SCOPED_TRACE(hidden ? "hidden" : "locked");
    Log().clear();
    if (hidden) ShowWindow(w, SW_HIDE);
    else LockWindowUpdate(w);
    AdvanceClock(100);
    SetWindowTextA(w, "Second");
    EXPECT_TRUE(TitleBand(w) == first);
    if (hidden) ShowWindow(w, SW_SHOW);
    else LockWindowUpdate(nullptr);
    Pump();
    EXPECT_TRUE(TitleBand(w) == second);
    SetWindowTextA(w, "First");
    Pump();
  }
  World().watch.clear();
}

TEST_F(WinPaintTest, PrintDrawsFrameAndBackgroundIntoAnyDC) {
  HWND w = Top("W", Bounds(0, 0, 60, 40), WS_POPUP | WS_BORDER);  // hidden, not painted
  HDC screen = GetDC(nullptr);
  HDC mem = CreateCompatibleDC(screen);
  HBITMAP bmp = CreateCompatibleBitmap(screen, 60, 40);
  HGDIOBJ old = SelectObject(mem, bmp);
  RECT all(0, 0, 60, 40);
  HBRUSH green = CreateSolidBrush(kGreen);
  FillRect(mem, &all, green);
  EXPECT_TRUE(PrintWindow(w, mem, 0));
  EXPECT_EQ(GetPixel(mem, 0, 0), GetSysColor(COLOR_WINDOWFRAME));  // WS_BORDER
  EXPECT_EQ(GetPixel(mem, 1, 1), GetSysColor(COLOR_WINDOW));       // the class brush
  FillRect(mem, &all, green);
  SendMessageA(w, WM_PRINT, reinterpret_cast<WPARAM>(mem), PRF_CHECKVISIBLE | PRF_ERASEBKGND);
  EXPECT_EQ(GetPixel(mem, 1, 1), kGreen);  // not visible: nothing printed
  SelectObject(mem, old);
  DeleteObject(bmp);
  DeleteObject(green);
  DeleteDC(mem);
  ReleaseDC(nullptr, screen);
}

TEST_F(WinPaintTest, LockedWindowDrawsNothingUntilUnlockedThenRepaints) {
  HWND w = Top("W", Bounds(0, 0, 100, 100), WS_POPUP | WS_VISIBLE);
  On(w, Painter(kBlue));
  Pump();
  ASSERT_TRUE(LockWindowUpdate(w));
  EXPECT_FALSE(LockWindowUpdate(Top("Other", Bounds(200, 0, 10, 10), WS_POPUP)));
  HDC dc = GetDC(w);
  RECT rc(0, 0, 100, 100);
  HBRUSH red = CreateSolidBrush(kRed);
  FillRect(dc, &rc, red);
  ReleaseDC(w, dc);
  dc = GetDCEx(w, nullptr, DCX_LOCKWINDOWUPDATE);
  RECT corner(0, 0, 5, 5);
  FillRect(dc, &corner, red);
  ReleaseDC(w, dc);
  DeleteObject(red);
  EXPECT_EQ(Pixel(w, 50, 50), kBlue);
  EXPECT_EQ(Pixel(w, 1, 1), kRed);
  InvalidateRect(w, nullptr, TRUE);
  Pump();  // no paint while locked
  EXPECT_EQ(Pixel(w, 1, 1), kRed);
  LockWindowUpdate(nullptr);
  Pump();
  EXPECT_EQ(Pixel(w, 1, 1), kBlue);
}
