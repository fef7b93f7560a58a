// Windows: creation and destruction order, positions and their messages, z-order, show
// states, frames, longs, text.
#include "fixture.h"

#include "platform/core/encoding.h"

using namespace wintest;
using V = std::vector<std::string>;

// Drives the window manager through its Win32-style calls and checks both what it leaves behind
// and what it tells a window on the way. The tests make windows with Top and Child, or with
// CreateWindowExA where the creation itself is under test, then compare rectangles, styles,
// z-order and handles. Where message order matters, Watch picks the messages, Log() collects them
// as "name message" lines, and On puts a handler on one window that may alter a request. Watch has
// to come before the call under test, and a log that is checked in stages is cleared between them.
class WinWindowTest : public WinTest {};

TEST_F(WinWindowTest, CreatingAVisibleWindowSendsTheMessagesInOrder) {
  // Watched before the window exists, since everything up to the focus change is sent while
  // CreateWindowExA is still running.
  Watch({WM_GETMINMAXINFO, WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE, WM_SHOWWINDOW, WM_WINDOWPOSCHANGING,
         WM_WINDOWPOSCHANGED, WM_ACTIVATEAPP, WM_NCACTIVATE, WM_ACTIVATE, WM_SETFOCUS});
  // Gives the null handle a printable name: the expected "WM_ACTIVATE WA_ACTIVE 0" and
  // "WM_SETFOCUS 0" say that no other window lost the activation or the focus.
  World().names[nullptr] = "0";
  HWND w = CreateWindowExA(0, kClass, "W", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 300, 200, nullptr, nullptr,
                           nullptr, nullptr);
  ASSERT_NE(w, nullptr);
  // Cuts off the window's part of each line, as the handle is not known to the test until creation
  // returns. A line without a space stays whole: npos + 1 wraps round to 0.
  for (auto& line : Log()) line = line.substr(line.find(' ') + 1);
  // WM_WINDOWPOSCHANGED is last because activation and focus happen between the announcement of
  // the showing and its report.
  EXPECT_EQ(Log(), (V{"WM_GETMINMAXINFO", "WM_NCCREATE", "WM_NCCALCSIZE", "WM_CREATE", "WM_SIZE", "WM_MOVE",
                      "WM_SHOWWINDOW 1", "WM_WINDOWPOSCHANGING", "WM_WINDOWPOSCHANGING", "WM_ACTIVATEAPP 1",
                      "WM_NCACTIVATE 1", "WM_ACTIVATE WA_ACTIVE 0", "WM_SETFOCUS 0", "WM_WINDOWPOSCHANGED"}));
  RECT c;
  GetClientRect(w, &c);
  // a sizing frame of 4 and a caption of 19
  EXPECT_EQ(c, RECT(0, 0, 300 - 8, 200 - 8 - 19));
  // The client's corner in screen terms: 10 + 4 across, and 10 + 4 + 19 down.
  POINT o{0, 0};
  ClientToScreen(w, &o);
  EXPECT_EQ(o, POINT(14, 33));
}

TEST_F(WinWindowTest, CreationRefusedByTheWindowLeavesNoWindow) {
  HWND parent = Top("P", Bounds(0, 0, 100, 100), WS_POPUP);
  // WM_CREATE answering -1 from every window of a class made for it
  WNDCLASSA wc{};
  // Passes everything but WM_CREATE on, so creation gets past WM_NCCREATE and is refused only at
  // the later step, when the window is already known to its parent.
  wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    return m == WM_CREATE ? -1 : DefWindowProcA(h, m, w, l);
  };
  wc.lpszClassName = "Refuses";
  ASSERT_NE(RegisterClassA(&wc), 0);
  EXPECT_EQ(CreateWindowExA(0, "Refuses", "", WS_CHILD, 0, 0, 10, 10, parent, nullptr, nullptr, nullptr), nullptr);
  // A refused child must also be out of its parent's list, not merely missing from the return
  // value.
  EXPECT_EQ(GetWindow(parent, GW_CHILD), nullptr);
  EXPECT_EQ(CreateWindowExA(0, "NoSuchClass", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_CLASS_DOES_NOT_EXIST);
  // The class is good here; a WS_CHILD window fails for want of a parent.
  EXPECT_EQ(CreateWindowExA(0, kClass, "", WS_CHILD, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr), nullptr);
}

// Before: atoms were counted on without end, and the 16385th registration in a process,
// classes given back or not, failed: "Error creating window class" in a long test program.
TEST_F(WinWindowTest, AClassGivenBackLeavesItsAtomForTheNext) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = DefWindowProcA;
  wc.lpszClassName = "Kept";
  // Stays registered through the whole loop, so that reuse of atoms can be seen to pass over one
  // still in use.
  const ATOM kept = RegisterClassA(&wc);
  ASSERT_NE(kept, 0);
  wc.lpszClassName = "Again";
  // Class atoms run from 0xC000 to 0xFFFF, which is 0x4000 values. Three rounds more than that
  // cannot succeed unless atoms given back are handed out again. The ASSERTs stop at the first bad
  // round instead of reporting thousands.
  for (int i = 0; i < 0x4000 + 3; ++i) {
    const ATOM atom = RegisterClassA(&wc);
    ASSERT_GE(atom, 0xC000) << "registration " << i;
    ASSERT_NE(atom, kept) << "registration " << i;
    ASSERT_TRUE(UnregisterClassA("Again", nullptr)) << "registration " << i;
  }
  EXPECT_TRUE(UnregisterClassA("Kept", nullptr));
}

// Destruction makes two passes over the tree: WM_DESTROY goes down from the parent while the
// children still exist, WM_NCDESTROY comes back up, so that a parent's is the last. A window owned
// by the one destroyed goes through both before its owner hears anything.
TEST_F(WinWindowTest, DestroyParentFirstThenChildrenAndNcDestroyChildrenFirst) {
  HWND p = Top("P", Bounds(0, 0, 300, 300), WS_POPUP | WS_VISIBLE);
  HWND c1 = Child("C1", p, Bounds(0, 0, 50, 50));
  Child("G", c1, Bounds(0, 0, 10, 10));
  Child("C2", p, Bounds(60, 0, 50, 50));
  HWND owned = Top("Owned", Bounds(50, 50, 50, 50), WS_POPUP | WS_VISIBLE, 0, p);
  bool childAliveInParentDestroy = false;
  // Asks during the parent's own WM_DESTROY, the last point at which a parent can count on
  // reaching its children.
  On(p, [&](HWND, UINT m, WPARAM, LPARAM, LRESULT&) {
    if (m == WM_DESTROY) childAliveInParentDestroy = IsWindow(c1) != FALSE;
    return false;
  });
  Watch({WM_DESTROY, WM_NCDESTROY});
  EXPECT_TRUE(DestroyWindow(p));
  // Children go in z-order, which for children is the order they were made in.
  EXPECT_EQ(Log(), (V{"Owned WM_DESTROY", "Owned WM_NCDESTROY", "P WM_DESTROY", "C1 WM_DESTROY", "G WM_DESTROY",
                      "C2 WM_DESTROY", "G WM_NCDESTROY", "C1 WM_NCDESTROY", "C2 WM_NCDESTROY", "P WM_NCDESTROY"}));
  EXPECT_TRUE(childAliveInParentDestroy);
  EXPECT_FALSE(IsWindow(p));
  EXPECT_FALSE(IsWindow(c1));
  EXPECT_FALSE(IsWindow(owned));
  // A handle already destroyed is refused, not destroyed twice.
  EXPECT_FALSE(DestroyWindow(p));
}

TEST_F(WinWindowTest, WindowPosChangingMayAlterThePositionAndOnlyRealChangesAreReported) {
  HWND w = Top("W", Bounds(0, 0, 200, 100), WS_POPUP | WS_VISIBLE);
  On(w, [](HWND, UINT m, WPARAM, LPARAM l, LRESULT&) {
    if (m == WM_WINDOWPOSCHANGING) {
      auto* wp = reinterpret_cast<WINDOWPOS*>(l);
      // cx means something only when the call sets a size, hence the test of SWP_NOSIZE. The
      // request for 10 below becomes 50, and the manager has to use the altered value.
      if (!(wp->flags & SWP_NOSIZE) && wp->cx < 50) wp->cx = 50;  // a minimum width
    }
    return false;
  });
  Watch({WM_WINDOWPOSCHANGED, WM_SIZE, WM_MOVE});
  // Goes from 200 to 50 wide at the same place, so WM_SIZE follows and WM_MOVE does not; the move
  // to 5,5 below is the opposite case.
  SetWindowPos(w, nullptr, 0, 0, 10, 100, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
  RECT r;
  GetWindowRect(w, &r);
  EXPECT_EQ(r, Bounds(0, 0, 50, 100));
  EXPECT_EQ(Log(), (V{"W WM_WINDOWPOSCHANGED", "W WM_SIZE"}));
  Log().clear();
  MoveWindow(w, 5, 5, 50, 100, TRUE);
  EXPECT_EQ(Log(), (V{"W WM_WINDOWPOSCHANGED", "W WM_MOVE"}));
  Log().clear();
  // The same rectangle again: with neither place nor size changed, not even WM_WINDOWPOSCHANGED
  // may come.
  MoveWindow(w, 5, 5, 50, 100, TRUE);
  EXPECT_TRUE(Log().empty());
}

TEST_F(WinWindowTest, TopmostWindowsStayAboveAndOwnedWindowsAboveTheirOwner) {
  HWND a = Top("A", Bounds(0, 0, 100, 100), WS_POPUP | WS_VISIBLE);
  HWND t = Top("T", Bounds(0, 0, 100, 100), WS_POPUP | WS_VISIBLE, WS_EX_TOPMOST);
  HWND b = Top("B", Bounds(0, 0, 100, 100), WS_POPUP | WS_VISIBLE);
  HWND owned = Top("O", Bounds(0, 0, 50, 50), WS_POPUP | WS_VISIBLE, 0, a);
  EXPECT_EQ(GetWindow(owned, GW_OWNER), a);
  // Names of the top-level windows from front to back, following GW_HWNDNEXT from the topmost one.
  auto order = [] {
    std::vector<std::string> v;
    for (HWND h = GetTopWindow(nullptr); h; h = GetWindow(h, GW_HWNDNEXT)) v.push_back(NameOf(h));
    return v;
  };
  // T was made before B but keeps to the topmost band above it. O is made last and goes to the
  // front of the ordinary windows; its owner A stays behind B.
  EXPECT_EQ(order(), (V{"T", "O", "B", "A"}));
  // Raising A over B must carry O along, since an owned window may not fall behind its owner.
  SetWindowPos(a, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_EQ(order(), (V{"T", "O", "A", "B"}));
  // HWND_TOPMOST both sets the style and puts B at the head of the band, in front of T.
  SetWindowPos(b, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  EXPECT_EQ(order(), (V{"B", "T", "O", "A"}));
  EXPECT_TRUE(GetWindowLongA(b, GWL_EXSTYLE) & WS_EX_TOPMOST);
  // T leaves the band for the head of the ordinary windows, which is the place it already had. The
  // order is therefore unchanged and only the style bit shows the difference.
  SetWindowPos(t, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  EXPECT_EQ(order(), (V{"B", "T", "O", "A"}));
  EXPECT_FALSE(GetWindowLongA(t, GWL_EXSTYLE) & WS_EX_TOPMOST);
  SetWindowPos(t, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  EXPECT_EQ(order(), (V{"B", "O", "A", "T"}));
  // A dialog owned by a topmost window is topmost itself, above its owner.
  HWND d = Top("D", Bounds(0, 0, 50, 50), WS_POPUP | WS_VISIBLE, 0, b);
  EXPECT_TRUE(GetWindowLongA(d, GWL_EXSTYLE) & WS_EX_TOPMOST);
  EXPECT_EQ(order(), (V{"D", "B", "O", "A", "T"}));
}

TEST_F(WinWindowTest, MaximizeFillsTheWorkAreaAndRestoreReturns) {
  HWND w = Top("W", Bounds(100, 100, 400, 300));
  Watch({WM_SIZE});
  ShowWindow(w, SW_MAXIMIZE);
  EXPECT_TRUE(IsZoomed(w));
  RECT work;
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
  EXPECT_EQ(work, RECT(0, 0, 1920, 1040));
  RECT r;
  GetWindowRect(w, &r);
  // the frame hangs off the work area; caption and client fill it
  EXPECT_EQ(r, RECT(-4, -4, 1924, 1044));
  // The window starts at -4, so the frame of 4 brings the client to 0 across and the caption of 19
  // puts it at 19 down. The height left is 1048 - 8 - 19 = 1021, which ends at 1040.
  POINT o{0, 0};
  ClientToScreen(w, &o);
  RECT c;
  GetClientRect(w, &c);
  EXPECT_EQ(o, POINT(0, 19));
  EXPECT_EQ(c.Width(), 1920);
  EXPECT_EQ(o.Y + c.Height(), 1040);
  EXPECT_EQ(Log(), (V{"W WM_SIZE"}));
  WINDOWPLACEMENT wp{};
  // GetWindowPlacement expects the caller to fill in the structure's length first.
  wp.length = sizeof wp;
  GetWindowPlacement(w, &wp);
  EXPECT_EQ(wp.showCmd, static_cast<UINT>(SW_SHOWMAXIMIZED));
  // The normal rectangle is kept while the window is maximized; SW_RESTORE below goes back to it.
  EXPECT_EQ(wp.rcNormalPosition, Bounds(100, 100, 400, 300));
  ShowWindow(w, SW_RESTORE);
  GetWindowRect(w, &r);
  EXPECT_EQ(r, Bounds(100, 100, 400, 300));
  EXPECT_FALSE(IsZoomed(w));
}

TEST_F(WinWindowTest, AdjustWindowRectExMatchesTheClientTheFrameLeaves) {
  // Each expected rectangle is a 200 by 150 client with its frame put round it. For
  // WS_OVERLAPPEDWINDOW the frame is 4 and the caption 19, giving -4, -(4 + 19) = -23, 204 and
  // 154. A border of 1 and a client edge of 2 add up to 3, and the tool window has 3 and a lower
  // caption of 15.
  struct TCase {
    DWORD style, ex;
    RECT expected;
  } cases[] = {
      {WS_OVERLAPPEDWINDOW, 0, RECT(-4, -23, 204, 154)},
      {WS_POPUP | WS_BORDER, 0, RECT(-1, -1, 201, 151)},
      {WS_CHILD, WS_EX_CLIENTEDGE, RECT(-2, -2, 202, 152)},
      {WS_POPUP | WS_BORDER, WS_EX_CLIENTEDGE, RECT(-3, -3, 203, 153)},
      {WS_POPUP | WS_CAPTION | WS_SYSMENU, WS_EX_TOOLWINDOW, RECT(-3, -18, 203, 153)},
      {WS_POPUP | WS_DLGFRAME, 0, RECT(-3, -3, 203, 153)},
  };
  HWND parent = Top("P", Bounds(0, 0, 500, 500), WS_POPUP);
  for (const TCase& c : cases) {
    RECT r(0, 0, 200, 150);
    AdjustWindowRectEx(&r, c.style, FALSE, c.ex);
    EXPECT_EQ(r, c.expected) << std::hex << c.style << " " << c.ex;
    // a window of that size has exactly that client
    HWND w = CreateWindowExA(c.ex, kClass, "", c.style, 0, 0, r.Width(), r.Height(),
                             (c.style & WS_CHILD) ? parent : nullptr, nullptr, nullptr, nullptr);
    // Checks the opposite direction, so the calculation and the frame the manager really takes off
    // cannot drift apart.
    RECT cr;
    GetClientRect(w, &cr);
    EXPECT_EQ(cr, RECT(0, 0, 200, 150));
    DestroyWindow(w);
  }
}

TEST_F(WinWindowTest, StyleChangesAreAnnouncedAndMayBeAltered) {
  HWND w = Top("W", Bounds(0, 0, 100, 100), WS_POPUP);
  On(w, [](HWND, UINT m, WPARAM which, LPARAM l, LRESULT&) {
    // The same message announces both style words, with the index in WPARAM. GWL_STYLE is
    // negative, so it is cast to compare; without this test the bit would be cleared from the
    // extended style too.
    if (m == WM_STYLECHANGING && which == static_cast<WPARAM>(GWL_STYLE))
      reinterpret_cast<STYLESTRUCT*>(l)->styleNew &= ~WS_BORDER;  // refuses a border
    return false;
  });
  Watch({WM_STYLECHANGING, WM_STYLECHANGED});
  SetWindowLongA(w, GWL_STYLE, WS_POPUP | WS_BORDER | WS_CLIPCHILDREN);
  EXPECT_EQ(Log(), (V{"W WM_STYLECHANGING", "W WM_STYLECHANGED"}));
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(w, GWL_STYLE)), WS_POPUP | WS_CLIPCHILDREN);
  // Topmost is a place in the z-order as well as a bit, so it changes through SetWindowPos;
  // WS_EX_LAYERED in the same call is taken.
  SetWindowLongA(w, GWL_EXSTYLE, WS_EX_TOPMOST | WS_EX_LAYERED);
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(w, GWL_EXSTYLE)), WS_EX_LAYERED);  // not this way
  // An index outside the window's extra bytes answers 0, which could also be a stored value; the
  // error code tells them apart.
  EXPECT_EQ(GetWindowLongPtrA(w, 1000), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_INDEX);
}

TEST_F(WinWindowTest, TextIsCodePage936AndNeverCutInsideACharacter) {
  HWND w = Top("W", Bounds(0, 0, 100, 100), WS_POPUP);
  AnsiString text = WideToAnsi(u"通讯录ab");
  SetWindowTextA(w, text.c_str());
  // Lengths count bytes, not characters: three characters of two bytes and two of one make 8.
  EXPECT_EQ(GetWindowTextLengthA(w), 8);
  char buf[16];
  EXPECT_EQ(GetWindowTextA(w, buf, sizeof buf), 8);
  EXPECT_EQ(AnsiString(buf), text);
  // room for 4 bytes: two characters, not two and a half
  EXPECT_EQ(GetWindowTextA(w, buf, 6), 4);
  EXPECT_EQ(AnsiToWide(buf), u"通讯");
  EXPECT_EQ(FindWindowA(kClass, text.c_str()), w);
}

TEST_F(WinWindowTest, SetParentMovesAWindowBetweenTopLevelAndChild) {
  HWND f = Top("F", Bounds(100, 100, 300, 300), WS_POPUP | WS_VISIBLE);
  HWND c = Child("C", f, Bounds(10, 10, 50, 50));
  EXPECT_EQ(GetParent(c), f);
  // SetParent leaves the style bits alone, so the change from child to popup is made separately.
  SetParent(c, nullptr);
  SetWindowLongA(c, GWL_STYLE, WS_POPUP | WS_VISIBLE);
  EXPECT_EQ(GetAncestor(c, GA_PARENT), GetDesktopWindow());
  // Only a top-level window has a surface of its own; the child it was, and becomes again below,
  // has none.
  EXPECT_NE(GetWindowSurface(c), nullptr);
  RECT r;
  GetWindowRect(c, &r);
  // The numbers of the position stay and their meaning changes: 10,10 in the parent, which was
  // 110,110 on screen, is now 10,10 on screen.
  EXPECT_EQ(r, Bounds(10, 10, 50, 50));
  SetParent(c, f);
  EXPECT_EQ(GetWindowSurface(c), nullptr);
  // The style is still WS_POPUP, so either answer will do: IsChild, or F as the parent.
  EXPECT_TRUE(IsChild(f, c) || GetAncestor(c, GA_PARENT) == f);
}

TEST_F(WinWindowTest, CaptionDragMovesBorderDragSizesAndTheCloseButtonCloses) {
  HWND w = Top("W", Bounds(100, 100, 300, 200));
  Watch({WM_CLOSE, WM_DESTROY});
  InjectMouseMove(200, 110);  // the caption
  InjectMouseButton(VK_LBUTTON, true);
  {
    // Pump does not return while the button holds the window in its drag, so the moves and the
    // release are supplied as steps to be run meanwhile.
    TScript script({[] { InjectMouseMove(230, 150); }, [] { InjectMouseMove(250, 160); },
                    [] { InjectMouseButton(VK_LBUTTON, false); }});
    Pump();
    EXPECT_TRUE(script.Done());
  }
  RECT r;
  GetWindowRect(w, &r);
  // The pointer went from 200,110 to 250,160, so the window moves by 50 both ways and keeps its
  // size.
  EXPECT_EQ(r, Bounds(150, 150, 300, 200));
  InjectMouseMove(150 + 299, 250);  // the right border
  InjectMouseButton(VK_LBUTTON, true);
  {
    // Moves 40 right and 50 down, but a side border takes only the horizontal part: 300 becomes
    // 340 and the height stays 200.
    TScript script({[] { InjectMouseMove(150 + 299 + 40, 300); }, [] { InjectMouseButton(VK_LBUTTON, false); }});
    Pump();
  }
  GetWindowRect(w, &r);
  EXPECT_EQ(r, Bounds(150, 150, 340, 200));
  EXPECT_EQ(GetCapture(), nullptr);
  // the close button sits at the caption's right end
  Click(150 + 340 - 14, 150 + 13);
  Pump();
  EXPECT_EQ(Log(), (V{"W " + std::to_string(WM_CLOSE), "W WM_DESTROY"}));
  EXPECT_FALSE(IsWindow(w));
}
