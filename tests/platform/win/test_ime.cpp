// The input method's composition: its messages, the keys it takes, its end when the focus
// moves, its own window for windows that do not draw it, and where its candidates go.
#include "fixture.h"

using namespace wintest;
using V = std::vector<std::string>;

namespace {

// Injects composition steps, committed text and key presses into a headless backend, then compares
// the logged messages, the Imm calls' answers and the backend's own record. The shared setup makes
// a frame with two sibling children and focuses the first, so a test can move a running
// composition from one to the other. Watching starts after the setup's focus changes have been
// pumped, which keeps them out of the exact logs. A test marks a child as drawing the composition
// itself; otherwise the composition gets a separate window, which is looked up through
// ImmGetDefaultIMEWnd.
class WinImeTest : public WinTest {
 protected:
  void SetUp() override {
    WinTest::SetUp();
    f = Top("F", Bounds(100, 100, 400, 300));
    a = Child("A", f, Bounds(10, 10, 200, 24));
    b = Child("B", f, Bounds(10, 50, 200, 24));
    SetFocus(a);
    Pump();
    Watch({WM_IME_STARTCOMPOSITION, WM_IME_COMPOSITION, WM_IME_ENDCOMPOSITION, WM_CHAR, WM_KEYDOWN, WM_KEYUP,
           WM_SETFOCUS, WM_KILLFOCUS});
  }
  // A window that draws the composition itself answers the messages.
  void DrawsItself(HWND h) {
    // Returning true tells the fixture the message was answered, so the separate composition
    // window is not needed. Other messages return false and take their normal way.
    On(h, [](HWND, UINT m, WPARAM, LPARAM, LRESULT&) {
      return m == WM_IME_STARTCOMPOSITION || m == WM_IME_COMPOSITION || m == WM_IME_ENDCOMPOSITION;
    });
  }
  static RECT ScreenRectOf(HWND h) {
    RECT r;
    GetWindowRect(h, &r);
    return r;
  }
  // The rectangle comes by value, so shifting it leaves the caller's copy alone. The client origin
  // (0, 0) is mapped to the screen and its position added to all four sides.
  static RECT ClientOnScreen(HWND h, RECT r) {
    POINT p{0, 0};
    ClientToScreen(h, &p);
    OffsetRect(r, p.X, p.Y);
    return r;
  }
  HWND f = nullptr, a = nullptr, b = nullptr;
};

TEST_F(WinImeTest, CompositionReachesTheFocusWindowAndCommittedTextFollowsItsEnd) {
  DrawsItself(a);
  InjectComposition(u"zh", 2);
  InjectComposition(u"zhang", 5);
  // Committed text needs no separate end event: it closes the running composition itself, and the
  // end message comes before the characters.
  InjectText(u"张");
  Pump();
  const AnsiString zhang = "张";
  // The one character arrives as two WM_CHAR messages, one for each code page 936 byte. The cast
  // to BYTE matters where char is signed, as a byte above 127 would otherwise print as a negative
  // number.
  EXPECT_EQ(Log(), (V{"A WM_IME_STARTCOMPOSITION", "A WM_IME_COMPOSITION zh 2", "A WM_IME_COMPOSITION zhang 5",
                      "A WM_IME_ENDCOMPOSITION", "A WM_CHAR " + std::to_string(static_cast<BYTE>(zhang[0])),
                      "A WM_CHAR " + std::to_string(static_cast<BYTE>(zhang[1]))}));
  HIMC imc = ImmGetContext(a);
  EXPECT_EQ(ImmGetCompositionStringA(imc, GCS_COMPSTR, nullptr, 0), IMM_ERROR_NODATA) << "nothing after the end";
}

TEST_F(WinImeTest, CompositionStringAndCursorReadInBothForms) {
  DrawsItself(a);
  // The cursor is given in UTF-16 units: 1 stands after the Chinese character and before the s.
  InjectComposition(u"张s", 1);
  Pump();
  HIMC imc = ImmGetContext(a);
  ASSERT_TRUE(imc);
  char text[8] = {};
  // Two bytes for the Chinese character and one for the s make 3. The zeroed buffer supplies the
  // terminator for the comparison below.
  EXPECT_EQ(ImmGetCompositionStringA(imc, GCS_COMPSTR, text, sizeof text), 3);
  EXPECT_EQ(std::string(text), std::string("张s"));
  EXPECT_EQ(ImmGetCompositionStringA(imc, GCS_CURSORPOS, nullptr, 0), 2) << "bytes of code page 936";
  char16_t wide[8] = {};
  // The wide form also returns its length in bytes, 2 units of 2 bytes each, but its cursor counts
  // characters, hence 1 here against 2 in the ANSI form.
  EXPECT_EQ(ImmGetCompositionStringW(imc, GCS_COMPSTR, wide, sizeof wide), 4);
  EXPECT_EQ(std::u16string(wide), u"张s");
  EXPECT_EQ(ImmGetCompositionStringW(imc, GCS_CURSORPOS, nullptr, 0), 1);
  EXPECT_EQ(ImmGetCompositionStringA(ImmGetContext(b), GCS_COMPSTR, nullptr, 0), IMM_ERROR_NODATA)
      << "only the composing window's context has it";
}

// Escape would close a dialog and Backspace delete text: during a composition they are the
// input method's.
TEST_F(WinImeTest, KeysPressedDuringACompositionGoToTheInputMethod) {
  DrawsItself(a);
  InjectComposition(u"zhang", 5);
  Pump();
  Log().clear();
  for (int vk : {VK_ESCAPE, VK_BACK, VK_RETURN, static_cast<int>('A')}) {
    SCOPED_TRACE(vk);
    Key(vk);
    Pump();
    // The press arrives as VK_PROCESSKEY and no WM_CHAR follows, so a handler looking for Escape
    // or Return in WM_KEYDOWN does not see it. The release still carries the real key.
    EXPECT_EQ(Log(), (V{"A WM_KEYDOWN " + std::to_string(VK_PROCESSKEY), "A WM_KEYUP " + std::to_string(vk)}));
    Log().clear();
  }
  // The end is queued ahead of the key, so by the time Escape is taken the composition is over and
  // it is an ordinary key again, with its character 27.
  InjectCompositionEnd();
  Key(VK_ESCAPE);
  Pump();
  EXPECT_EQ(Log(), (V{"A WM_IME_ENDCOMPOSITION", "A WM_KEYDOWN " + std::to_string(VK_ESCAPE),
                      "A WM_CHAR " + std::to_string(VK_ESCAPE), "A WM_KEYUP " + std::to_string(VK_ESCAPE)}));
}

// Before, the composition went on in whatever window had the focus next, and Space put the
// first window's text into it.
TEST_F(WinImeTest, AFocusChangeEndsTheCompositionBeforeTheNewWindowGetsKeys) {
  DrawsItself(a);
  DrawsItself(b);
  InjectComposition(u"zhang", 5);
  Pump();
  const int cancels = HeadlessBackend().CompositionCancelCount();
  Log().clear();
  // Nothing is pumped before the log is read: the end message must be sent from within SetFocus,
  // and ahead of WM_KILLFOCUS.
  SetFocus(b);
  EXPECT_EQ(Log(), (V{"A WM_IME_ENDCOMPOSITION", "A WM_KILLFOCUS B", "B WM_SETFOCUS A"}));
  EXPECT_EQ(HeadlessBackend().CompositionCancelCount(), cancels + 1) << "the input method drops it";
  Log().clear();
  // The composition has already ended for A, so this late answer must neither send a second end
  // nor disturb the one that starts in B.
  InjectCompositionEnd();  // the input method's answer to the cancel
  InjectComposition(u"l", 1);
  Pump();
  EXPECT_EQ(Log(), (V{"B WM_IME_STARTCOMPOSITION", "B WM_IME_COMPOSITION l 1"})) << "a new composition";
  Log().clear();
  // Again there is no pump. Just the first entry is compared, as focus messages may follow it.
  InjectAppDeactivated();
  EXPECT_EQ(Log().front(), "B WM_IME_ENDCOMPOSITION") << "the application losing the keyboard ends it too";
}

// The grid shows its editor when a composition starts, and the composition goes on there.
TEST_F(WinImeTest, AWindowThatHandsOnTheFocusAsACompositionStartsHandsOnTheComposition) {
  DrawsItself(b);
  // The handler moves the focus in the middle of the start message and returns false, so A has not
  // claimed to draw the composition.
  On(a, [&](HWND, UINT m, WPARAM, LPARAM, LRESULT&) {
    if (m == WM_IME_STARTCOMPOSITION) SetFocus(b);
    return false;
  });
  const int cancels = HeadlessBackend().CompositionCancelCount();
  InjectComposition(u"z", 1);
  InjectComposition(u"zh", 2);
  Pump();
  // B gets a start of its own and then the text z that was under way when the focus moved. A gets
  // no end message, and the cancel count stays the same, so the input method keeps composing.
  EXPECT_EQ(Log(), (V{"A WM_IME_STARTCOMPOSITION", "A WM_KILLFOCUS B", "B WM_SETFOCUS A", "B WM_IME_STARTCOMPOSITION",
                      "B WM_IME_COMPOSITION z 1", "B WM_IME_COMPOSITION zh 2"}));
  EXPECT_EQ(HeadlessBackend().CompositionCancelCount(), cancels);
  EXPECT_FALSE(ImmGetDefaultIMEWnd(a)) << "no composition window is left behind";
}

TEST_F(WinImeTest, ACompositionTheWindowDoesNotDrawIsShownInAWindowOfItsOwnAtTheCaret) {
  ASSERT_TRUE(CreateCaret(a, nullptr, 1, 16));
  SetCaretPos(40, 4);
  // A does not answer the messages here, so the composition window has to appear, with its corner
  // at the caret's client position (40, 4).
  InjectComposition(u"zhang", 3);
  Pump();
  HWND ime = ImmGetDefaultIMEWnd(a);
  ASSERT_TRUE(ime);
  ASSERT_TRUE(IsWindowVisible(ime));
  RECT r = ScreenRectOf(ime);
  POINT caret{40, 4};
  ClientToScreen(a, &caret);
  EXPECT_EQ(r.TopLeft(), caret);
  EXPECT_NE(GetActiveWindow(), ime) << "it never takes the keyboard";
  EXPECT_EQ(HeadlessBackend().CompositionPlace(), r) << "the candidates go beside it";
  // Dark text on the window colour, a full underline under it.
  const TSurface* screen = HeadlessBackend().ComposeScreen();  // the virtual screen starts at (0, 0)
  RECT c;
  GetClientRect(ime, &c);
  c = ClientOnScreen(ime, c);
  int dark = 0, underline = -1;
  for (int y = c.Top; y < c.Bottom; ++y) {
    int row = 0;
    // The mask drops the top byte of the pixel, leaving the colour; a pixel counts as dark when it
    // is pure black.
    for (int x = c.Left; x < c.Right; ++x) row += (screen->Row(y)[x] & 0xFFFFFF) == 0;
    dark += row;
    // A row that is black across all but at most 6 pixels of the width is taken for the underline,
    // since glyph strokes leave more gaps. The lowest such row wins.
    if (row >= c.Width() - 6) underline = y;
  }
  EXPECT_GT(dark, 40) << "the text is drawn";
  EXPECT_GT(underline, c.Top + 8) << "and underlined below it";
  InjectCompositionEnd();
  Pump();
  EXPECT_FALSE(ImmGetDefaultIMEWnd(a));
  EXPECT_FALSE(IsWindow(ime));
}

TEST_F(WinImeTest, TheCompositionWindowStandsWhereTheWindowAskedOrAtItsCorner) {
  InjectComposition(u"zhang", 5);
  Pump();
  RECT client;
  GetClientRect(a, &client);
  EXPECT_EQ(ScreenRectOf(ImmGetDefaultIMEWnd(a)).TopLeft(), ClientOnScreen(a, client).TopLeft()) << "no caret";
  // The point is in client coordinates and replaces the corner while the composition is already
  // showing.
  COMPOSITIONFORM form;
  form.dwStyle = CFS_POINT;
  form.ptCurrentPos = POINT{60, 2};
  ASSERT_TRUE(ImmSetCompositionWindow(ImmGetContext(a), &form));
  POINT p{60, 2};
  ClientToScreen(a, &p);
  EXPECT_EQ(ScreenRectOf(ImmGetDefaultIMEWnd(a)).TopLeft(), p) << "moved at once";
}

// Before, the candidates stayed at the caret of the window typed in last when the focus
// moved to a window without a caret.
TEST_F(WinImeTest, CandidatesGoToTheFocusWindowsCaretOrItsPlaceNeverToAnEarlierCaret) {
  // No composition runs in this test: the backend's place has to follow the caret and focus in
  // advance. The order checked is the focus window's caret, then the area it asked for, then its
  // whole client area.
  THeadlessBackend& backend = HeadlessBackend();
  ASSERT_TRUE(CreateCaret(a, nullptr, 1, 16));
  SetCaretPos(30, 4);
  ShowCaret(a);
  EXPECT_EQ(backend.CompositionWindow(), a);
  EXPECT_EQ(backend.CompositionPlace(), ClientOnScreen(a, Bounds(30, 4, 1, 16)));
  COMPOSITIONFORM start;
  start.dwStyle = CFS_POINT;
  start.ptCurrentPos = POINT{2, 2};
  ASSERT_TRUE(ImmSetCompositionWindow(ImmGetContext(a), &start));
  EXPECT_EQ(backend.CompositionPlace(), ClientOnScreen(a, Bounds(30, 4, 1, 16)))
      << "the caret leads where there is one";
  SetFocus(b);  // b has no caret
  RECT client;
  GetClientRect(b, &client);
  EXPECT_EQ(backend.CompositionWindow(), b);
  EXPECT_EQ(backend.CompositionPlace(), ClientOnScreen(b, client));
  CANDIDATEFORM cand;
  cand.dwStyle = CFS_EXCLUDE;
  cand.rcArea = Bounds(100, 2, 40, 20);  // a cell of its own
  ASSERT_TRUE(ImmSetCandidateWindow(ImmGetContext(b), &cand));
  EXPECT_EQ(backend.CompositionPlace(), ClientOnScreen(b, cand.rcArea));
  // The focus is still in B, so a caret made for A must not count.
  ASSERT_TRUE(CreateCaret(a, nullptr, 1, 16));  // a caret elsewhere does not move them
  SetCaretPos(5, 5);
  EXPECT_EQ(backend.CompositionPlace(), ClientOnScreen(b, cand.rcArea));
}

TEST_F(WinImeTest, AWindowWithoutAContextGetsNoComposition) {
  // The call returns the context it removes. It is kept so that it can be given back at the end.
  HIMC own = ImmAssociateContext(a, nullptr);
  EXPECT_TRUE(own);
  InjectComposition(u"zh", 2);
  InjectText(u"张");
  Pump();
  ASSERT_EQ(Log().size(), 2u) << "only the committed text";
  // The first 10 characters are the window and message name, so the byte's value is left out of
  // the comparison.
  EXPECT_EQ(Log()[0].substr(0, 10), "A WM_CHAR ");
  EXPECT_EQ(ImmAssociateContext(a, own), nullptr);
  EXPECT_EQ(ImmGetContext(a), own);
}

TEST_F(WinImeTest, TheComposingWindowDestroyedTakesTheCompositionWithIt) {
  DrawsItself(a);
  InjectComposition(u"zh", 2);
  Pump();
  const int cancels = HeadlessBackend().CompositionCancelCount();
  // The cancel is counted straight after DestroyWindow, without a pump, and no end event is
  // injected. B must then see a fresh start, not a continuation of the old text.
  DestroyWindow(a);
  EXPECT_EQ(HeadlessBackend().CompositionCancelCount(), cancels + 1);
  SetFocus(b);
  Log().clear();
  InjectComposition(u"zha", 3);
  Pump();
  EXPECT_EQ(Log(), (V{"B WM_IME_STARTCOMPOSITION", "B WM_IME_COMPOSITION zha 3"}));
}

}  // namespace
