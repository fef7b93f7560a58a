// Mouse and keyboard input: double clicks, typed text as code page 936 bytes, key
// translation and state, hit testing.
#include "fixture.h"

#include "platform/core/encoding.h"

using namespace wintest;
using V = std::vector<std::string>;

// Queues mouse, key and text events and pumps them, then checks which messages reach which window
// and what the key state reads at that moment. Handlers that record a message return false, so
// normal processing goes on. Time comes from a clock the tests advance by hand, which makes double
// click limits exact to the millisecond. Several tests pump once before injecting, to clear what
// creating and focusing the window left in the queue. The last test needs no window and checks the
// string calls on double-byte text.
class WinInputTest : public WinTest {};

TEST_F(WinInputTest, DoubleClickNeedsTheClassStyleTheTimeAndTheDistance) {
  // The cases sit on the limits: 500 ms and 2 pixels still pair, 501 ms or 3 pixels do not. A
  // double click uses up its pair, so the third click is plain again; when the second click came
  // too late or too far away, it counts as a first one and the third pairs with it.
  struct TCase {
    const char* name;
    bool dblClass;
    DWORD pause;
    int dx, dy;
    UINT second, third;  // the third click comes 10 ms after the second, on the same spot
  } cases[] = {
      {"within time and distance", true, 500, 2, -2, WM_LBUTTONDBLCLK, WM_LBUTTONDOWN},
      {"too late", true, 501, 0, 0, WM_LBUTTONDOWN, WM_LBUTTONDBLCLK},
      {"too far", true, 100, 3, 0, WM_LBUTTONDOWN, WM_LBUTTONDBLCLK},
      {"class without CS_DBLCLKS", false, 100, 0, 0, WM_LBUTTONDOWN, WM_LBUTTONDOWN},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    HWND w = Top("W", Bounds(0, 0, 200, 200), WS_POPUP | WS_VISIBLE, 0, nullptr, c.dblClass ? kDblClass : kClass);
    std::vector<UINT> downs;
    On(w, [&](HWND, UINT m, WPARAM, LPARAM, LRESULT&) {
      if (m == WM_LBUTTONDOWN || m == WM_LBUTTONDBLCLK) downs.push_back(m);
      return false;
    });
    // A full second exceeds the double click time, so the first click cannot pair with the last
    // one of the case before.
    AdvanceClock(1000);
    Click(50, 50);
    Pump();
    AdvanceClock(c.pause);
    Click(50 + c.dx, 50 + c.dy);
    // The second and third clicks are pumped together, so each must keep the time it was injected.
    // Measured at the pump, the first case would see 510 ms and miss its double click.
    AdvanceClock(10);
    Click(50 + c.dx, 50 + c.dy);
    Pump();
    ASSERT_EQ(downs.size(), 3u);
    EXPECT_EQ(downs[0], WM_LBUTTONDOWN);
    EXPECT_EQ(downs[1], c.second);
    EXPECT_EQ(downs[2], c.third);
    DestroyWindow(w);
  }
}

TEST_F(WinInputTest, TypedChineseArrivesAsLeadAndTrailBytes) {
  HWND w = Top("W", Bounds(0, 0, 200, 200), WS_POPUP | WS_VISIBLE);
  SetFocus(w);
  std::vector<unsigned char> bytes;
  On(w, [&](HWND, UINT m, WPARAM c, LPARAM, LRESULT&) {
    if (m == WM_CHAR) bytes.push_back(static_cast<unsigned char>(c));
    return false;
  });
  // The last character lies outside the 16-bit range and takes two UTF-16 units, yet a single
  // question mark is expected for it. That makes 2 + 1 + 2 + 1 = 6 bytes.
  InjectText(u"中a文\U00020000");
  Pump();
  AnsiString gbk = WideToAnsi(u"中a文");
  std::vector<unsigned char> expected(gbk.begin(), gbk.end());
  expected.push_back('?');  // no code page 936 form
  EXPECT_EQ(bytes, expected);
  EXPECT_EQ(bytes[0], 0xD6);
  EXPECT_EQ(bytes[1], 0xD0);
}

TEST_F(WinInputTest, TrailBytePeekedAndRemovedAsControlsDo) {
  HWND w = Top("W", Bounds(0, 0, 200, 200), WS_POPUP | WS_VISIBLE);
  SetFocus(w);
  Pump();
  InjectText(u"文");
  MSG m;
  ASSERT_TRUE(PeekMessageA(&m, w, WM_CHAR, WM_CHAR, PM_REMOVE));
  ASSERT_TRUE(IsDBCSLeadByte(static_cast<unsigned char>(m.wParam)));
  MSG trail;
  // Looking at the trail byte without removing it must leave it in place for the next call, which
  // takes it. Once both bytes are gone the queue must be empty.
  ASSERT_TRUE(PeekMessageA(&trail, w, WM_CHAR, WM_CHAR, PM_NOREMOVE));
  ASSERT_TRUE(PeekMessageA(&trail, w, WM_CHAR, WM_CHAR, PM_REMOVE));
  AnsiString s{static_cast<char>(m.wParam), static_cast<char>(trail.wParam)};
  EXPECT_EQ(AnsiToWide(s), u"文");
  EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(WinInputTest, KeysTranslateByTheUsLayoutWithShiftCapsControlAndAlt) {
  HWND w = Top("W", Bounds(0, 0, 200, 200), WS_POPUP | WS_VISIBLE);
  SetFocus(w);
  Pump();
  Watch({WM_CHAR, WM_SYSCHAR, WM_SYSKEYDOWN});
  // Traced in order: a is 97, Shift+A 65, Shift+1 the exclamation mark 33, B under Caps Lock 66,
  // Ctrl+C 3 and Ctrl+Enter 10. With Alt held, the presses become WM_SYSKEYDOWN for 18 (Alt) and
  // 70 (F), and the character is a small f, 102, as Caps Lock is off again.
  Key('A');
  InjectKey(VK_SHIFT, true);
  Key('A');
  Key('1');
  InjectKey(VK_SHIFT, false);
  Key(VK_CAPITAL);
  Key('B');
  Key(VK_CAPITAL);
  InjectKey(VK_CONTROL, true);
  Key('C');
  Key(VK_RETURN);
  InjectKey(VK_CONTROL, false);
  InjectKey(VK_MENU, true);
  Key('F');
  InjectKey(VK_MENU, false);
  Pump();
  EXPECT_EQ(Log(), (V{"W WM_CHAR 97", "W WM_CHAR 65", "W WM_CHAR 33", "W WM_CHAR 66", "W WM_CHAR 3", "W WM_CHAR 10",
                      "W WM_SYSKEYDOWN 18", "W WM_SYSKEYDOWN 70", "W WM_SYSCHAR 102"}));
  // The low bit is the toggle, back to 0 after two presses of Caps Lock. The high bit means held
  // down, so a SHORT that is not negative is a key that is up.
  EXPECT_EQ(GetKeyState(VK_CAPITAL) & 1, 0);
  EXPECT_GE(GetKeyState(VK_SHIFT), 0);
}

TEST_F(WinInputTest, KeyMessageBitsAndKeyState) {
  HWND w = Top("W", Bounds(0, 0, 200, 200), WS_POPUP | WS_VISIBLE);
  SetFocus(w);
  Pump();
  std::vector<std::pair<UINT, LPARAM>> keys;
  SHORT stateDuring = 0;
  On(w, [&](HWND, UINT m, WPARAM, LPARAM l, LRESULT&) {
    if (m == WM_KEYDOWN || m == WM_KEYUP) {
      keys.emplace_back(m, l);
      // The state is read inside the handler, while the press is being processed; after the pump
      // the release would already have cleared it.
      if (m == WM_KEYDOWN) stateDuring = GetKeyState(VK_LEFT);
    }
    return false;
  });
  InjectKey(VK_LEFT, true);
  InjectKey(VK_LEFT, true);  // auto-repeat
  InjectKey(VK_LEFT, false);
  Pump();
  ASSERT_EQ(keys.size(), 3u);
  // The release sets bit 31, so a 64-bit LPARAM could carry sign bits above it. Cutting to 32 bits
  // makes the comparison independent of that.
  auto bits = [](LPARAM l) { return static_cast<uint32_t>(l); };
  EXPECT_EQ(bits(keys[0].second), 0x014B0001u);  // repeat 1, scan 0x4B, extended
  // Bit 30 says the key was down before, which adds 0x40000000 to the first value. The release
  // below has bits 30 and 31 set, adding 0xC0000000.
  EXPECT_EQ(bits(keys[1].second), 0x414B0001u);  // was down already
  EXPECT_EQ(bits(keys[2].second), 0xC14B0001u);  // released
  EXPECT_LT(stateDuring, 0);
  EXPECT_GE(GetKeyState(VK_LEFT), 0);
  EXPECT_EQ(GetAsyncKeyState(VK_LEFT), 0);
}

TEST_F(WinInputTest, AFilteredPeekLeavesTheKeyStateOfTheMessagesTaken) {
  HWND w = Top("W", Bounds(0, 0, 200, 200), WS_POPUP | WS_VISIBLE);
  SetFocus(w);
  Pump();
  SHORT controlAtReturn = 0, leftAtReturn = 0;
  On(w, [&](HWND, UINT m, WPARAM k, LPARAM, LRESULT&) {
    if (m == WM_KEYDOWN && k == VK_RETURN) {
      controlAtReturn = GetKeyState(VK_CONTROL);
      leftAtReturn = GetKeyState(VK_LBUTTON);
    }
    return false;
  });
  // Ctrl and the left button are pressed before Enter and released after it, so at Enter both must
  // read as down although their releases are already queued.
  InjectMouseMove(50, 50);
  InjectMouseButton(VK_LBUTTON, true);
  InjectKey(VK_CONTROL, true);
  Key(VK_RETURN);
  InjectKey(VK_CONTROL, false);
  InjectMouseButton(VK_LBUTTON, false);
  // Finding no match turns every queued event into its message; before, that also moved
  // the key state to the end of the queue, so Enter was read without its Ctrl.
  MSG m;
  EXPECT_FALSE(PeekMessageA(&m, nullptr, WM_SYSKEYDOWN, WM_SYSKEYDOWN, PM_NOREMOVE));
  Pump();
  EXPECT_LT(controlAtReturn, 0);
  EXPECT_LT(leftAtReturn, 0);
  EXPECT_GE(GetKeyState(VK_CONTROL), 0);
  EXPECT_GE(GetKeyState(VK_LBUTTON), 0);
}

TEST_F(WinInputTest, WheelGoesToTheFocusWindowAndClimbsToItsParent) {
  HWND f = Top("F", Bounds(0, 0, 300, 300));
  HWND c = Child("C", f, Bounds(10, 10, 100, 100));
  SetFocus(c);
  Watch({WM_MOUSEWHEEL});
  // The pointer is moved outside both windows, which shows that the wheel follows the focus. C
  // leaves the message unhandled, so it goes on to its parent.
  InjectMouseMove(500, 500);
  InjectMouseWheel(-120);
  Pump();
  EXPECT_EQ(Log(), (V{"C WM_MOUSEWHEEL", "F WM_MOUSEWHEEL"}));
}

TEST_F(WinInputTest, HitTestTransparentWindowsPassTheMouseThrough) {
  HWND f = Top("F", Bounds(0, 0, 300, 300), WS_POPUP | WS_VISIBLE);
  HWND under = Child("Under", f, Bounds(0, 0, 100, 100));
  HWND over = Child("Over", f, Bounds(0, 0, 100, 100));
  // Of two siblings the one made first lies on top, so Over has to be raised to cover Under.
  SetWindowPos(over, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  On(over, [](HWND, UINT m, WPARAM, LPARAM, LRESULT& r) {
    if (m != WM_NCHITTEST) return false;
    r = HTTRANSPARENT;
    return true;
  });
  // The frame is a borderless popup at (0, 0), so the same point serves as screen and as client
  // coordinates in the calls below.
  POINT p{50, 50};
  EXPECT_EQ(WindowFromPoint(p), under);
  Watch({WM_LBUTTONDOWN});
  Click(50, 50);
  Pump();
  EXPECT_EQ(Log(), (V{"Under WM_LBUTTONDOWN 50,50"}));
  // This call goes by position alone and does not ask for a hit test, so the transparent window is
  // still found.
  EXPECT_EQ(ChildWindowFromPoint(f, p), over);
  // With Under disabled and Over transparent, neither child takes the point and it falls to the
  // frame.
  EnableWindow(under, FALSE);
  EXPECT_EQ(WindowFromPoint(p), f);
}

TEST_F(WinInputTest, MouseLeaveIsPostedOnceTheMouseLeavesATrackedWindow) {
  HWND w = Top("W", Bounds(0, 0, 100, 100), WS_POPUP | WS_VISIBLE);
  InjectMouseMove(50, 50);
  Pump();
  TRACKMOUSEEVENT tme{sizeof tme, TME_LEAVE, w, 0};
  ASSERT_TRUE(TrackMouseEvent(&tme));
  Watch({WM_MOUSELEAVE});
  InjectMouseMove(60, 60);
  Pump();
  EXPECT_TRUE(Log().empty());
  InjectMouseMove(500, 500);
  Pump();
  EXPECT_EQ(Log(), (V{"W WM_MOUSELEAVE"}));
  // Tracking ends with the leave it reported. Entering and leaving again without a new
  // TrackMouseEvent must add nothing to the log.
  InjectMouseMove(50, 50);
  InjectMouseMove(600, 600);
  Pump();
  EXPECT_EQ(Log().size(), 1u);
}

TEST_F(WinInputTest, ClickOnADisabledWindowBeepsAndDeliversNothing) {
  HWND w = Top("W", Bounds(0, 0, 100, 100), WS_POPUP | WS_VISIBLE | WS_DISABLED);
  Watch({WM_LBUTTONDOWN});
  Click(50, 50);
  Pump();
  EXPECT_TRUE(Log().empty());
  // A click is a press and a release, but it beeps once.
  EXPECT_EQ(GetMessageBeepCount(), 1);
  EXPECT_TRUE(IsWindow(w));
}

TEST_F(WinInputTest, CharNextAndCharPrevStepOverDoubleByteCharacters) {
  AnsiString s = WideToAnsi(u"a中b文");  // a, 2 bytes, b, 2 bytes
  const char* p = s.c_str();
  std::vector<ptrdiff_t> forward;
  // The offsets jump from 1 to 3 over the two bytes of the Chinese character. Stepping back from
  // the end, 6, gives 4, and from the very start it stays put.
  for (const char* q = p; *q; q = CharNextA(q)) forward.push_back(q - p);
  EXPECT_EQ(forward, (std::vector<ptrdiff_t>{0, 1, 3, 4}));
  EXPECT_EQ(CharPrevA(p, p + 6) - p, 4);
  EXPECT_EQ(CharPrevA(p, p + 3) - p, 1);
  EXPECT_EQ(CharPrevA(p, p), p);
  AnsiString mixed = WideToAnsi(u"ab中Z");
  // The text is changed in place: the small letters are raised, while the double-byte character
  // and the Z stay as they are.
  CharUpperA(mixed.data());
  EXPECT_EQ(AnsiToWide(mixed), u"AB中Z");
  char name[32];
  // The call expects the scan code where a key message's lParam has it, from bit 16 up, hence the
  // shift.
  EXPECT_GT(GetKeyNameTextA(static_cast<LONG>(MapVirtualKeyA(VK_ESCAPE, MAPVK_VK_TO_VSC) << 16), name, 32), 0);
  EXPECT_STREQ(name, "Esc");
}
