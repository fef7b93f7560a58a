// Scroll bars: information and its clamping, bars appearing and going, and the messages of
// a line click, a page click and a thumb drag (driven through the tracking loop).
#include "fixture.h"

using namespace wintest;
using V = std::vector<std::string>;

class WinScrollTest : public WinTest {
 protected:
  // A 200 x 200 popup with a vertical bar: range 0..99, page 10. The bar is at x 184..200;
  // its shaft runs from y 16 to 184 and the 17-pixel thumb starts at 16.
  HWND Scrolled() {
    HWND w = Top("W", Bounds(0, 0, 200, 200), WS_POPUP | WS_VISIBLE | WS_VSCROLL);
    SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 99, 10, 0, 0};
    SetScrollInfo(w, SB_VERT, &si, TRUE);
    Pump();
    Watch({WM_VSCROLL, WM_HSCROLL});
    return w;
  }
};

TEST_F(WinScrollTest, PositionIsClampedToMaxLessPageLessOne) {
  HWND w = Top("W", Bounds(0, 0, 200, 200), WS_POPUP | WS_VSCROLL);
  struct {
    int min, max;
    UINT page;
    int pos, expected;
  } cases[] = {
      {0, 100, 10, 95, 91}, {0, 100, 0, 150, 100}, {10, 20, 0, 5, 10}, {0, 100, 200, 50, 0}, {0, 100, 1, 100, 100}};
  for (auto& c : cases) {
    SCROLLINFO si{sizeof si, SIF_ALL, c.min, c.max, c.page, c.pos, 0};
    EXPECT_EQ(SetScrollInfo(w, SB_VERT, &si, FALSE), c.expected);
    SCROLLINFO got{sizeof got, SIF_ALL, 0, 0, 0, 0, 0};
    ASSERT_TRUE(GetScrollInfo(w, SB_VERT, &got));
    EXPECT_EQ(got.nPos, c.expected);
    EXPECT_EQ(got.nTrackPos, c.expected);
    EXPECT_LE(got.nPage, static_cast<UINT>(c.max - c.min + 1));
  }
  EXPECT_EQ(SetScrollPos(w, SB_VERT, 7, FALSE), 100);
  EXPECT_EQ(GetScrollPos(w, SB_VERT), 7);
}

TEST_F(WinScrollTest, BarAppearsWhenNeededAndGoesUnlessDisableNoScroll) {
  HWND w = Top("W", Bounds(0, 0, 200, 200), WS_POPUP | WS_VISIBLE);
  SCROLLINFO no{sizeof no, SIF_ALL, 0, 0, 0, 0, 0};
  EXPECT_FALSE(GetScrollInfo(w, SB_VERT, &no));
  Watch({WM_SIZE});
  SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE, 0, 99, 50, 0, 0};
  SetScrollInfo(w, SB_VERT, &si, TRUE);
  EXPECT_TRUE(GetWindowLongA(w, GWL_STYLE) & WS_VSCROLL);
  RECT c;
  GetClientRect(w, &c);
  EXPECT_EQ(c.Width(), 184);
  EXPECT_EQ(Log(), (V{"W WM_SIZE"}));
  si.nPage = 100;
  SetScrollInfo(w, SB_VERT, &si, TRUE);
  EXPECT_FALSE(GetWindowLongA(w, GWL_STYLE) & WS_VSCROLL);
  GetClientRect(w, &c);
  EXPECT_EQ(c.Width(), 200);
  si.fMask |= SIF_DISABLENOSCROLL;
  SetScrollInfo(w, SB_VERT, &si, TRUE);
  EXPECT_TRUE(GetWindowLongA(w, GWL_STYLE) & WS_VSCROLL);
  SCROLLBARINFO sbi{};
  sbi.cbSize = sizeof sbi;
  ASSERT_TRUE(GetScrollBarInfo(w, OBJID_VSCROLL, &sbi));
  EXPECT_TRUE(sbi.rgstate[0] & STATE_SYSTEM_UNAVAILABLE);
  EXPECT_EQ(sbi.rcScrollBar, RECT(184, 0, 200, 200));
  si.nPage = 10;
  SetScrollInfo(w, SB_VERT, &si, TRUE);
  GetScrollBarInfo(w, OBJID_VSCROLL, &sbi);
  EXPECT_FALSE(sbi.rgstate[0] & STATE_SYSTEM_UNAVAILABLE);
  EXPECT_EQ(sbi.xyThumbTop, 16);
  EXPECT_EQ(sbi.xyThumbBottom, 33);
}

// A window that decides its bar by a rule of its own beside the window manager's, as the
// data-aware grid hid its bar at page = max - min where the window manager showed it:
// each flip sized the window, its WM_SIZE flipped the bar back, and so on until the stack
// ran out. A show that the size changes it causes would undo settles: the bar stays,
// enabled exactly when it has something to scroll, and goes again once neither wants it.
TEST_F(WinScrollTest, ABarThatItsOwnSizeChangeWouldFlipBackSettles) {
  for (const int bias : {-1, 0, 1}) {              // the window's bar is needed at page <= range + bias
    for (const UINT page : {9u, 10u, 11u, 12u}) {  // range 0..10
      SCOPED_TRACE("page " + std::to_string(page) + ", bias " + std::to_string(bias));
      HWND w = Top("W", Bounds(0, 0, 200, 200), WS_POPUP | WS_VISIBLE);
      int sizes = 0, depth = 0;
      SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 10, page, 0, 0};
      // Shown or hidden first, then the information set; the stack's end kept out of reach.
      auto apply = [&] {
        if (++depth > 50) return;
        ShowScrollBar(w, SB_VERT, static_cast<int>(si.nPage) <= si.nMax - si.nMin + bias);
        SetScrollInfo(w, SB_VERT, &si, TRUE);
        --depth;
      };
      On(w, [&](HWND, UINT m, WPARAM, LPARAM, LRESULT&) {
        if (m == WM_SIZE) {
          ++sizes;
          apply();
        }
        return false;
      });
      apply();
      const bool scrolls = page <= 10, wanted = static_cast<int>(page) <= 10 + bias;
      EXPECT_LE(sizes, 6) << "sized again and again";
      EXPECT_EQ((GetWindowLongA(w, GWL_STYLE) & WS_VSCROLL) != 0, scrolls || wanted);
      SCROLLBARINFO sbi{};
      sbi.cbSize = sizeof sbi;
      GetScrollBarInfo(w, OBJID_VSCROLL, &sbi);
      if (scrolls || wanted) {
        EXPECT_EQ(!(sbi.rgstate[0] & STATE_SYSTEM_UNAVAILABLE), scrolls);
      }
      RECT c;
      GetClientRect(w, &c);
      EXPECT_EQ(c.Width(), scrolls || wanted ? 184 : 200);
      // Not held afterwards: a page that neither wants a bar for hides it.
      si.nPage = 20;
      apply();
      EXPECT_FALSE(GetWindowLongA(w, GWL_STYLE) & WS_VSCROLL);
      DestroyWindow(w);
    }
  }
  // A bar shown on what its window knew before and hidden again by the size change, once
  // the window knows better (a list box's width grown back), goes.
  HWND w = Top("W", Bounds(0, 0, 200, 200), WS_POPUP | WS_VISIBLE);
  SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE, 0, 10, 5, 0, 0};
  On(w, [&](HWND h, UINT m, WPARAM, LPARAM, LRESULT&) {
    if (m == WM_SIZE && si.nPage != 20) {
      si.nPage = 20;
      SetScrollInfo(h, SB_VERT, &si, TRUE);
    }
    return false;
  });
  SetScrollInfo(w, SB_VERT, &si, TRUE);
  EXPECT_FALSE(GetWindowLongA(w, GWL_STYLE) & WS_VSCROLL);
  RECT c;
  GetClientRect(w, &c);
  EXPECT_EQ(c.Width(), 200);
}

// A bar set as it stands is not drawn again; a bar that changes is.
TEST_F(WinScrollTest, ABarIsDrawnAgainOnlyWhenItChanges) {
  HWND w = Scrolled();
  const TSurface* surface = GetWindowSurface(w);
  ASSERT_NE(surface, nullptr);
  auto mark = [&] {
    HDC dc = GetWindowDC(w);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    RECT r(186, 100, 198, 110);
    FillRect(dc, &r, red);
    DeleteObject(red);
    ReleaseDC(w, dc);
    return surface->Row(105)[190];
  };
  // Drawn by the frame's paint, then by a redraw that is known to draw it whole.
  SCROLLINFO same{sizeof same, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 99, 10, 0, 0};
  SetScrollInfo(w, SB_VERT, &same, TRUE);
  const uint32_t marked = mark();
  SetScrollInfo(w, SB_VERT, &same, TRUE);
  EXPECT_EQ(surface->Row(105)[190], marked);
  SCROLLINFO moved{sizeof moved, SIF_POS, 0, 0, 0, 50, 0};
  SetScrollInfo(w, SB_VERT, &moved, TRUE);
  EXPECT_NE(surface->Row(105)[190], marked);
  mark();
  SetScrollInfo(w, SB_VERT, &same, FALSE);
  SetScrollInfo(w, SB_VERT, &same, TRUE);
  EXPECT_NE(surface->Row(105)[190], marked) << "a bar changed without drawing is drawn when asked";
  // Changed without drawing, then drawn by the frame's paint: what shows is not known.
  SetScrollInfo(w, SB_VERT, &moved, FALSE);
  RedrawWindow(w, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
  mark();
  SetScrollInfo(w, SB_VERT, &moved, TRUE);
  EXPECT_NE(surface->Row(105)[190], marked);
}

TEST_F(WinScrollTest, LineClickAutoRepeatsOnTheClock) {
  Scrolled();
  InjectMouseMove(192, 190);
  InjectMouseButton(VK_LBUTTON, true);
  TScript script({[] { AdvanceClock(349); }, [] { AdvanceClock(1); }, [] { AdvanceClock(49); }, [] { AdvanceClock(1); },
                  [] { InjectMouseButton(VK_LBUTTON, false); }});
  Pump();
  EXPECT_TRUE(script.Done());
  EXPECT_EQ(Log(), (V{"W WM_VSCROLL SB_LINEDOWN", "W WM_VSCROLL SB_LINEDOWN", "W WM_VSCROLL SB_LINEDOWN",
                      "W WM_VSCROLL SB_ENDSCROLL"}));
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(WinScrollTest, PageClicksOnEitherSideOfTheThumb) {
  HWND w = Scrolled();
  Click(192, 100);
  Pump();
  SetScrollPos(w, SB_VERT, 90, TRUE);  // thumb at the bottom now
  Click(192, 50);
  Pump();
  EXPECT_EQ(Log(), (V{"W WM_VSCROLL SB_PAGEDOWN", "W WM_VSCROLL SB_ENDSCROLL", "W WM_VSCROLL SB_PAGEUP",
                      "W WM_VSCROLL SB_ENDSCROLL"}));
}

TEST_F(WinScrollTest, ThumbDragTracksThenSetsThePosition) {
  HWND w = Scrolled();
  int trackSeen = -1;
  On(w, [&](HWND h, UINT m, WPARAM wp, LPARAM, LRESULT&) {
    if (m == WM_VSCROLL && LOWORD(wp) == SB_THUMBTRACK && trackSeen < 0) {
      SCROLLINFO si{sizeof si, SIF_TRACKPOS | SIF_POS, 0, 0, 0, 0, 0};
      GetScrollInfo(h, SB_VERT, &si);
      trackSeen = si.nTrackPos;
      EXPECT_EQ(si.nPos, 0);
    }
    return false;
  });
  InjectMouseMove(192, 20);
  InjectMouseButton(VK_LBUTTON, true);
  TScript script({[] { InjectMouseMove(192, 62); }, [] { InjectMouseMove(193, 62); }, [] { InjectMouseMove(150, 300); },
                  [] { InjectMouseButton(VK_LBUTTON, false); }});
  Pump();
  // 42 of the 151 pixels the thumb can travel: 25 of 90
  EXPECT_EQ(Log(), (V{"W WM_VSCROLL SB_THUMBTRACK 25", "W WM_VSCROLL SB_THUMBTRACK 90",
                      "W WM_VSCROLL SB_THUMBPOSITION 90", "W WM_VSCROLL SB_ENDSCROLL"}));
  EXPECT_EQ(trackSeen, 25);
  EXPECT_EQ(GetScrollPos(w, SB_VERT), 0);  // the window sets the position itself
}

TEST_F(WinScrollTest, ScrollBarControlNotifiesItsParentWithItsHandle) {
  HWND f = Top("F", Bounds(0, 0, 300, 300), WS_POPUP | WS_VISIBLE);
  HWND sb = CreateWindowExA(0, "SCROLLBAR", "", WS_CHILD | WS_VISIBLE | SBS_HORZ, 10, 10, 200, 16, f, nullptr, nullptr,
                            nullptr);
  ASSERT_NE(sb, nullptr);
  World().names[sb] = "SB";
  SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE, 0, 50, 5, 0, 0};
  SetScrollInfo(sb, SB_CTL, &si, TRUE);
  EXPECT_EQ(SendMessageA(sb, SBM_SETPOS, 60, TRUE), 0);
  EXPECT_EQ(GetScrollPos(sb, SB_CTL), 46);
  Pump();
  Watch({WM_HSCROLL});
  Click(10 + 200 - 8, 18);  // the right arrow
  Pump();
  EXPECT_EQ(Log(), (V{"F WM_HSCROLL SB_LINEDOWN SB", "F WM_HSCROLL SB_ENDSCROLL SB"}));
  int lo = -1, hi = -1;
  GetScrollRange(sb, SB_CTL, &lo, &hi);
  EXPECT_EQ(lo, 0);
  EXPECT_EQ(hi, 50);
}
