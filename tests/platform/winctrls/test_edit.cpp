// The edit control: typing code page 936 text, limits, selection, clipboard, undo, lines.
#include "ctl_fixture.h"

using namespace ctltest;

namespace {

// Types, pastes, clicks and composes into edit controls and compares the stored text, the
// selection, the notifications and, where looks matter, the pixels. The text is held in code page
// 936, so positions, lengths and limits count bytes, two for a Chinese character. NewEdit makes
// boxes with control id 7 and gives the newest one the focus, and injected keys go where the focus
// is, so with two boxes the order of creation decides which one is typed into. Pixel tests set a
// second box beside the first that plainly shows the expected look.
class EditTest : public CtlTest {
 protected:
  // The focus is set before the log is cleared, so EN_SETFOCUS is not among the codes a test
  // reads.
  HWND NewEdit(DWORD style = ES_AUTOHSCROLL, const char* text = "", RECT r = Bounds(10, 10, 200, 24)) {
    HWND e = Create("Edit", text, style, r, 7, WS_EX_CLIENTEDGE);
    SetFocus(e);
    Pump();
    Log().commands.clear();
    return e;
  }
};

TEST_F(EditTest, TypedLatinAndChineseAreStoredAsCodePage936) {
  HWND e = NewEdit();
  Type(u"ab中文");
  EXPECT_EQ(Text(e), "ab中文");
  // Two Latin letters of one byte and two Chinese characters of two make 6, where the typed string
  // has only four units.
  EXPECT_EQ(Text(e).size(), 6u);
  EXPECT_EQ(Sel(e), std::make_pair(6, 6));
  // every character is one change, announced as EN_UPDATE then EN_CHANGE
  std::vector<int> expected;
  for (int i = 0; i < 4; ++i) expected.insert(expected.end(), {EN_UPDATE, EN_CHANGE});
  EXPECT_EQ(Codes(7), expected);
  EXPECT_TRUE(SendMessageA(e, EM_GETMODIFY, 0, 0));
}

TEST_F(EditTest, LimitCountsBytesAndRefusesAWholeCharacter) {
  struct TCase {
    const char* name;
    const char* start;
    std::u16string typed;
    const char* expected;
    // How many EN_MAXTEXT are expected, one for each refused character.
    int maxText;
  } cases[] = {
      {"fifth byte refused", "abcd", u"e", "abcd", 1},
      {"double-byte character past the limit refused whole", "abc", u"中", "abc", 1},
      {"a following single byte still fits", "abc", u"中d", "abcd", 1},
      {"double-byte character that fits", "ab", u"中", "ab中", 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    HWND e = NewEdit();
    // Four bytes. After "abc" a Chinese character would make 5, so it is refused, while the "d"
    // after it makes exactly 4 and goes in.
    SendMessageA(e, EM_LIMITTEXT, 4, 0);
    SetWindowTextA(e, c.start);
    // Selecting everything, dropping the selection and pressing End leaves the caret behind the
    // start text with nothing selected, so typing appends instead of replacing.
    SendMessageA(e, EM_SETSEL, 0, -1);
    SendMessageA(e, EM_SETSEL, static_cast<WPARAM>(-1), 0);
    Key(VK_END);
    Log().commands.clear();
    Type(c.typed);
    EXPECT_EQ(Text(e), c.expected);
    EXPECT_EQ(CountCode(7, EN_MAXTEXT), c.maxText);
    EXPECT_EQ(SendMessageA(e, EM_GETLIMITTEXT, 0, 0), 4);
    DestroyWindow(e);
  }
}

TEST_F(EditTest, PasteIsCutAtTheLimitOnACharacterBoundary) {
  HWND e = NewEdit();
  SendMessageA(e, EM_LIMITTEXT, 5, 0);
  SetClipboardText("中文字");
  SendMessageA(e, WM_PASTE, 0, 0);
  // The three characters take 6 bytes and the limit is 5. Cutting at 5 would leave half of the
  // last one, so 4 bytes stay.
  EXPECT_EQ(Text(e), "中文");
  EXPECT_EQ(CountCode(7, EN_MAXTEXT), 1);
  // A paste is one change however many characters it brings, unlike typing.
  EXPECT_EQ(CountCode(7, EN_CHANGE), 1);
}

TEST_F(EditTest, PasteIntoASingleLineStopsAtTheFirstLineBreak) {
  SetClipboardText("one\r\ntwo");
  HWND single = NewEdit();
  KeyWith(VK_CONTROL, 'V');
  EXPECT_EQ(Text(single), "one");
  // The new box takes the focus, so the second paste goes to it. The two boxes also try both key
  // combinations, Ctrl+V and Shift+Insert.
  HWND multi = NewEdit(ES_MULTILINE | ES_AUTOVSCROLL, "", Bounds(10, 50, 200, 80));
  KeyWith(VK_SHIFT, VK_INSERT);
  EXPECT_EQ(Text(multi), "one\r\ntwo");
  EXPECT_EQ(SendMessageA(multi, EM_GETLINECOUNT, 0, 0), 2);
}

TEST_F(EditTest, ShiftArrowsSelectWholeCharactersAndTypingReplaces) {
  HWND e = NewEdit(ES_AUTOHSCROLL, "ab中文");
  Key(VK_HOME);
  // Shift is held down across the three arrows, so they extend one selection from the start: 1, 2,
  // then 4 bytes.
  InjectKey(VK_SHIFT, true);
  Key(VK_RIGHT);
  Key(VK_RIGHT);
  Key(VK_RIGHT);
  InjectKey(VK_SHIFT, false);
  Pump();
  EXPECT_EQ(Sel(e), std::make_pair(0, 4));  // the third step takes both bytes of 中
  Type(u"X");
  EXPECT_EQ(Text(e), "X文");
  // After the replacement the caret stands behind X at 1, and one step takes both bytes of the
  // character, to 3.
  KeyWith(VK_SHIFT, VK_RIGHT);
  EXPECT_EQ(Sel(e), std::make_pair(1, 3));
  Key(VK_BACK);
  EXPECT_EQ(Text(e), "X");
}

TEST_F(EditTest, CutCopyPasteAndUndo) {
  HWND e = NewEdit(ES_AUTOHSCROLL, "abcdef");
  // Bytes 1 to 3 are "bc", so the cut leaves "adef".
  SendMessageA(e, EM_SETSEL, 1, 3);
  KeyWith(VK_CONTROL, 'X');
  EXPECT_EQ(Text(e), "adef");
  EXPECT_EQ(ClipboardText(), "bc");
  Key(VK_END);
  KeyWith(VK_CONTROL, 'V');
  EXPECT_EQ(Text(e), "adefbc");
  KeyWith(VK_CONTROL, 'C');  // nothing selected: the clipboard keeps its text
  EXPECT_EQ(ClipboardText(), "bc");
  ASSERT_TRUE(SendMessageA(e, EM_CANUNDO, 0, 0));
  // Takes back the paste alone: the cut before it stays done.
  KeyWith(VK_CONTROL, 'Z');
  EXPECT_EQ(Text(e), "adef");
  SendMessageA(e, EM_UNDO, 0, 0);  // undoing the undo puts the paste back
  EXPECT_EQ(Text(e), "adefbc");
  SendMessageA(e, EM_EMPTYUNDOBUFFER, 0, 0);
  EXPECT_FALSE(SendMessageA(e, EM_CANUNDO, 0, 0));
}

// Three typed letters go with one undo, back to the text the box was created with.
TEST_F(EditTest, TypingIsUndoneAsOneStep) {
  HWND e = NewEdit(ES_AUTOHSCROLL, "x");
  Key(VK_END);
  Type(u"abc");
  SendMessageA(e, WM_UNDO, 0, 0);
  EXPECT_EQ(Text(e), "x");
}

TEST_F(EditTest, SetTextNotifiesAndClearsModifyAndUndo) {
  HWND e = NewEdit();
  Type(u"q");
  Log().commands.clear();
  SetWindowTextA(e, "新文本");
  EXPECT_EQ(Codes(7), (std::vector<int>{EN_UPDATE, EN_CHANGE}));
  // Text set by the program is a fresh start: although it is announced like an edit, it is neither
  // marked as modified nor open to undo.
  EXPECT_FALSE(SendMessageA(e, EM_GETMODIFY, 0, 0));
  EXPECT_FALSE(SendMessageA(e, EM_CANUNDO, 0, 0));
  EXPECT_EQ(SendMessageA(e, WM_GETTEXTLENGTH, 0, 0), 6);
  // Room for three bytes and the closing null. The first character takes two, and the second would
  // need a fourth byte, so the answer is 2.
  char small[4];
  EXPECT_EQ(SendMessageA(e, WM_GETTEXT, sizeof small, reinterpret_cast<LPARAM>(small)), 2);
  EXPECT_STREQ(small, "新");  // a character that does not fit whole is left out
}

TEST_F(EditTest, SetSelFollowsTheMessageRules) {
  // The bytes are a at 0, b at 1, the Chinese character at 2 and 3, c at 4, with the end at 5.
  HWND e = NewEdit(ES_AUTOHSCROLL, "ab中c");
  struct TCase {
    int start, end;
    std::pair<int, int> sel;
  } cases[] = {
      {0, -1, {0, 5}},  // all
      {4, 1, {1, 4}},   // reversed
      {3, 3, {2, 2}},   // inside 中: its start
      {1, 99, {1, 5}},  // clamped
  };
  for (const TCase& c : cases) {
    SendMessageA(e, EM_SETSEL, static_cast<WPARAM>(c.start), c.end);
    EXPECT_EQ(Sel(e), c.sel) << c.start << "," << c.end;
  }
  SendMessageA(e, EM_SETSEL, 1, 4);
  SendMessageA(e, EM_SETSEL, static_cast<WPARAM>(-1), 0);  // deselects, caret stays
  EXPECT_EQ(Sel(e), std::make_pair(4, 4));
  // Given in reverse, the selection is still bytes 1 to 4, the b and the Chinese character, and Z
  // takes their place.
  SendMessageA(e, EM_SETSEL, 4, 1);
  SendMessageA(e, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>("Z"));
  EXPECT_EQ(Text(e), "aZc");
}

TEST_F(EditTest, MouseDragSelectsAndDoubleClickSelectsAWord) {
  HWND e = NewEdit(ES_AUTOHSCROLL, "one two three");
  // The position comes packed as two signed 16-bit values, so each half is cast to short to keep a
  // negative one. Four pixels down puts the point inside the line rather than on its upper edge.
  auto at = [&](int pos) {
    LRESULT r = SendMessageA(e, EM_POSFROMCHAR, static_cast<WPARAM>(pos), 0);
    return POINT{static_cast<short>(LOWORD(r)), static_cast<short>(HIWORD(r)) + 4};
  };
  // Positions 4 and 7 enclose "two", so the drag must select exactly that word.
  POINT a = at(4), b = at(7);
  MoveTo(e, a.X, a.Y);
  Press(true);
  EXPECT_EQ(GetCapture(), e);
  MoveTo(e, b.X, b.Y);
  Press(false);
  EXPECT_EQ(Sel(e), std::make_pair(4, 7));
  EXPECT_EQ(GetCapture(), nullptr);
  POINT w = at(9);
  // Lets the double-click time run out, so the end of the drag cannot join the next clicks.
  AdvanceClock(1000);
  ClickAt(e, w.X + 1, w.Y);
  ClickAt(e, w.X + 1, w.Y);
  // Position 9 is inside "three", which runs from 8 to the end of the text at 13.
  EXPECT_EQ(Sel(e), std::make_pair(8, 13));
  LRESULT hit = SendMessageA(e, EM_CHARFROMPOS, 0, MAKELPARAM(b.X, b.Y));
  EXPECT_EQ(LOWORD(hit), 7);
}

TEST_F(EditTest, MultiLineWrapsWordsAndNeverSplitsACharacter) {
  // The box is narrow, so the 48 bytes of Chinese text have to wrap several times before the one
  // hard line break.
  HWND e = NewEdit(ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL, "", Bounds(10, 10, 90, 50));
  std::string text;
  for (int i = 0; i < 12; ++i) text += "中文";
  text += "\r\nhello world again";
  SetWindowTextA(e, text.c_str());
  int lines = static_cast<int>(SendMessageA(e, EM_GETLINECOUNT, 0, 0));
  ASSERT_GT(lines, 3);
  // Sums the line lengths to show that wrapping neither loses nor repeats a byte.
  size_t covered = 0;
  // The index of the line that begins with "hello", -1 until it is met. Lines before it hold
  // two-byte characters only, so an odd length there would mean a character was split.
  int hard = -1;
  for (int i = 0; i < lines; ++i) {
    int start = static_cast<int>(SendMessageA(e, EM_LINEINDEX, static_cast<WPARAM>(i), 0));
    // EM_LINELENGTH takes a character position, not a line number, so the line's start is passed.
    int len = static_cast<int>(SendMessageA(e, EM_LINELENGTH, static_cast<WPARAM>(start), 0));
    EXPECT_EQ(SendMessageA(e, EM_LINEFROMCHAR, static_cast<WPARAM>(start), 0), i);
    std::string line = text.substr(static_cast<size_t>(start), static_cast<size_t>(len));
    if (line.rfind("hello", 0) == 0) hard = i;
    if (hard < 0) {
      EXPECT_EQ(len % 2, 0) << "line " << i;
    }
    // EM_GETLINE reads the size of the buffer from its first word and adds no closing null, so the
    // string below is built from the returned length.
    char buf[64] = {};
    *reinterpret_cast<WORD*>(buf) = sizeof buf;
    EXPECT_EQ(SendMessageA(e, EM_GETLINE, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buf)), len);
    EXPECT_EQ(std::string(buf, static_cast<size_t>(len)), line);
    // Only the two bytes of the hard break belong to no line, so the sum ends 2 short of the text;
    // blanks at a soft break count in the line before it.
    covered += static_cast<size_t>(len);
  }
  ASSERT_GT(hard, 0);
  // the last lines break after the blanks of the Latin text
  EXPECT_EQ(covered + 2, text.size());
  // The lines are numbered from 0, so the count itself is one past the last, and the answer is -1.
  EXPECT_EQ(SendMessageA(e, EM_LINEINDEX, static_cast<WPARAM>(lines), 0), -1);
  SendMessageA(e, EM_SETSEL, text.size(), text.size());
  SendMessageA(e, EM_SCROLLCARET, 0, 0);
  int first = static_cast<int>(SendMessageA(e, EM_GETFIRSTVISIBLELINE, 0, 0));
  EXPECT_GT(first, 0);
  // the bar the edit was created with shows once the text is longer than the box
  EXPECT_TRUE(GetWindowLongPtrA(e, GWL_STYLE) & WS_VSCROLL);
  // The bar's position counts lines, the same unit as the first visible line.
  EXPECT_EQ(GetScrollPos(e, SB_VERT), first);
}

TEST_F(EditTest, PasswordEditShowsItsCharacterAndKeepsTheTextOffTheClipboard) {
  HWND pw = NewEdit(ES_AUTOHSCROLL | ES_PASSWORD, "abc", Bounds(10, 10, 120, 24));
  // Ordinary text of the same size and length as the masked one, so equal pixels prove that the
  // password character is what gets drawn.
  HWND plain = NewEdit(ES_AUTOHSCROLL, "***", Bounds(10, 50, 120, 24));
  // Neither box may have the focus, or a caret in one of them would make the pixels differ.
  SetFocus(host);
  Paint();
  EXPECT_EQ(Text(pw), "abc");
  EXPECT_EQ(SendMessageA(pw, EM_GETPASSWORDCHAR, 0, 0), '*');
  EXPECT_EQ(ClientPixels(pw), ClientPixels(plain));
  SendMessageA(pw, EM_SETPASSWORDCHAR, '#', 0);
  SetWindowTextA(plain, "###");
  Paint();
  EXPECT_EQ(ClientPixels(pw), ClientPixels(plain));
  SetClipboardText("kept");
  SendMessageA(pw, EM_SETSEL, 0, -1);
  SendMessageA(pw, WM_COPY, 0, 0);
  // A cut must do neither half of its work here: nothing reaches the clipboard and the text stays.
  SendMessageA(pw, WM_CUT, 0, 0);
  EXPECT_EQ(ClipboardText(), "kept");
  EXPECT_EQ(Text(pw), "abc");
}

TEST_F(EditTest, DisabledEditDrawsItsTextGreyWithStaticColours) {
  HWND on = NewEdit(ES_AUTOHSCROLL, "MMMM");
  HWND off = NewEdit(ES_AUTOHSCROLL, "MMMM", Bounds(10, 50, 200, 24));
  EnableWindow(off, FALSE);
  SetFocus(host);
  Log().ctlColors.clear();
  Paint();
  // A disabled edit asks its parent for colours as a static control does, so that message has to
  // be among those logged.
  EXPECT_NE(std::find(Log().ctlColors.begin(), Log().ctlColors.end(), WM_CTLCOLORSTATIC), Log().ctlColors.end());
  // The darkest pixel stands for the text colour, since pixels at the edge of a letter may be
  // blended with the lighter background.
  auto darkest = [&](HWND h) {
    COLORREF best = RGB(255, 255, 255);
    for (COLORREF c : ClientPixels(h))
      if (Luma(c) < Luma(best)) best = c;
    return best;
  };
  EXPECT_EQ(darkest(on), GetSysColor(COLOR_WINDOWTEXT));
  EXPECT_EQ(darkest(off), GetSysColor(COLOR_GRAYTEXT));
}

TEST_F(EditTest, ReadOnlyAndNumberRefuseTyping) {
  HWND ro = NewEdit(ES_AUTOHSCROLL | ES_READONLY, "fixed");
  Type(u"x");
  Key(VK_BACK);
  EXPECT_EQ(Text(ro), "fixed");
  HWND num = NewEdit(ES_AUTOHSCROLL | ES_NUMBER);
  // The letter is dropped and the digits round it are kept, so one refusal does not end the input.
  Type(u"1a2");
  EXPECT_EQ(Text(num), "12");
  HWND upper = NewEdit(ES_AUTOHSCROLL | ES_UPPERCASE);
  // Only the Latin letters are raised; both bytes of the Chinese character must come through
  // unchanged.
  Type(u"ab中");
  EXPECT_EQ(Text(upper), "AB中");
}

TEST_F(EditTest, CueBannerShowsOnlyWhileEmpty) {
  HWND e = NewEdit();
  HWND blank = NewEdit(ES_AUTOHSCROLL, "", Bounds(10, 50, 200, 24));
  // The banner is UTF-16 even in a message sent by the A function. FALSE means it is hidden while
  // the box has the focus, so the focus goes to the host before painting.
  EXPECT_TRUE(SendMessageA(e, EM_SETCUEBANNER, FALSE, reinterpret_cast<LPARAM>(u"搜索")));
  SetFocus(host);
  Paint();
  EXPECT_NE(ClientPixels(e), ClientPixels(blank));
  // With the same text in both boxes the pixels must agree, so no trace of the banner is left once
  // there is text.
  SetWindowTextA(e, "x");
  SetWindowTextA(blank, "x");
  Paint();
  EXPECT_EQ(ClientPixels(e), ClientPixels(blank));
  char16_t buf[16];
  // Here wParam is the buffer and lParam its size in characters.
  EXPECT_TRUE(SendMessageA(e, EM_GETCUEBANNER, reinterpret_cast<WPARAM>(buf), 16));
  EXPECT_EQ(std::u16string(buf), u"搜索");
}

TEST_F(EditTest, ALongLineScrollsToKeepTheCaretInView) {
  HWND e = NewEdit(ES_AUTOHSCROLL, "", Bounds(10, 10, 60, 24));
  Type(u"abcdefghijklmnopqrstuvwxyz0123456789");
  RECT rc;
  SendMessageA(e, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&rc));
  POINT caret;
  GetCaretPos(&caret);
  EXPECT_GE(caret.X, rc.Left);
  EXPECT_LE(caret.X, rc.Right);
  EXPECT_GT(SendMessageA(e, EM_GETFIRSTVISIBLELINE, 0, 0), 0);  // the first character in view
  // Character 0 has been scrolled out to the left, so its position can be negative and needs the
  // cast to a signed value.
  EXPECT_LT(static_cast<short>(LOWORD(SendMessageA(e, EM_POSFROMCHAR, 0, 0))), rc.Left);
  Key(VK_HOME);
  EXPECT_EQ(SendMessageA(e, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
  // without ES_AUTOHSCROLL the box takes only what it can show
  HWND fixed = NewEdit(0, "", Bounds(10, 50, 60, 24));
  Type(u"abcdefghijklmnopqrstuvwxyz0123456789");
  size_t kept = Text(fixed).size();
  EXPECT_LT(kept, 36u);
  // NewEdit cleared the log, so only this box is counted: if 7 of the 36 characters were kept,
  // there must be 29 refusals.
  EXPECT_EQ(CountCode(7, EN_MAXTEXT), static_cast<int>(36 - kept));  // one for each refusal
}

TEST_F(EditTest, MarginsAndTheFormattingRectanglePlaceTheText) {
  HWND e = NewEdit(ES_AUTOHSCROLL, "text", Bounds(10, 10, 120, 24));
  // The left margin goes in the low word and the right one in the high word, and the flags say
  // that both are given.
  SendMessageA(e, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELPARAM(6, 9));
  EXPECT_EQ(SendMessageA(e, EM_GETMARGINS, 0, 0), MAKELRESULT(6, 9));
  RECT client, fmt;
  GetClientRect(e, &client);
  SendMessageA(e, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&fmt));
  EXPECT_EQ(fmt.Left, 6);
  EXPECT_EQ(fmt.Right, client.Right - 9);
  EXPECT_EQ(LOWORD(SendMessageA(e, EM_POSFROMCHAR, 0, 0)), 6);
  RECT mine(20, 2, 100, 18);
  // A rectangle set by the program replaces the one the margins gave, so the text now starts at 20
  // instead of 6.
  SendMessageA(e, EM_SETRECTNP, 0, reinterpret_cast<LPARAM>(&mine));
  SendMessageA(e, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&fmt));
  EXPECT_EQ(fmt.Left, 20);
  EXPECT_EQ(fmt.Top, 2);
  EXPECT_EQ(LOWORD(SendMessageA(e, EM_POSFROMCHAR, 0, 0)), 20);
  LRESULT hit = SendMessageA(e, EM_CHARFROMPOS, 0, MAKELPARAM(0, 5));
  EXPECT_EQ(LOWORD(hit), 0);
  EXPECT_EQ(HIWORD(hit), 0);
}

// The input method's composition is drawn where the committed text will stand, underlined,
// with the caret at its cursor; the text itself changes only when it is committed.
TEST_F(EditTest, CompositionIsDrawnInPlaceUnderlinedAndCommittedWhole) {
  struct TCase {
    const char* name;
    DWORD style;
    const char* text;
    int selStart, selEnd;
    std::u16string comp;
    int cursor;                       // in the composition, UTF-16 units
    // What a box holding the finished text would show; the reference box is created with it.
    const char* shown;                // the text as it looks meanwhile
    // The selection is replaced for show: in "abcd" with 1 to 3 selected, the five letters of
    // "zhang" cover 1 to 6, and cursor 3 is at 1 + 3 = 4. Units become bytes: behind one Chinese
    // character at 2 the caret is at 4, although the cursor is 1.
    int compStart, compEnd, caretAt;  // bytes of shown
  } cases[] = {
      {"at the caret", ES_AUTOHSCROLL, "ab", 2, 2, u"中文", 2, "ab中文", 2, 6, 6},
      {"in place of the selection", ES_AUTOHSCROLL, "abcd", 1, 3, u"zhang", 3, "azhangd", 1, 6, 4},
      {"right-aligned", ES_AUTOHSCROLL | ES_RIGHT, "12", 2, 2, u"张s", 1, "12张s", 2, 5, 4},
      {"second line", ES_MULTILINE, "x\r\ny", 4, 4, u"中", 1, "x\r\ny中", 4, 6, 6},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The reference is created first, so the box under test gets the focus and with it the
    // composition.
    HWND ref = NewEdit(c.style, c.shown, Bounds(10, 50, 200, 40));
    HWND e = NewEdit(c.style, c.text, Bounds(10, 10, 200, 40));
    SendMessageA(e, EM_SETSEL, static_cast<WPARAM>(c.selStart), c.selEnd);
    Log().commands.clear();
    InjectComposition(c.comp, c.cursor);
    Paint();
    EXPECT_EQ(Text(e), c.text);
    EXPECT_EQ(Sel(e), std::make_pair(c.selStart, c.selEnd));
    EXPECT_TRUE(Codes(7).empty()) << "no change announced";
    // Measures in the reference box, because the box under test still holds the old text and
    // cannot place bytes of the composition. Both have the same size, so client coordinates carry
    // over.
    auto at = [&](int i) {
      LRESULT p = SendMessageA(ref, EM_POSFROMCHAR, static_cast<WPARAM>(i), 0);
      return POINT{LOWORD(p), HIWORD(p)};
    };
    POINT caret;
    GetCaretPos(&caret);
    EXPECT_EQ(caret, at(c.caretAt));
    // The same pixels as the text shown, but for the underline under the composition.
    HideCaret(e);
    RECT rc;
    GetClientRect(e, &rc);
    // The rows in which the two boxes differ, each entered once however many pixels differ in it.
    std::vector<int> rows;
    for (int y = 0; y < rc.Bottom; ++y)
      for (int x = 0; x < rc.Right; ++x)
        if (Pixel(e, x, y) != Pixel(ref, x, y)) {
          rows.push_back(y);
          break;
        }
    // Exactly one row may differ: the underline is one pixel thick, and no letter is drawn
    // anywhere else than in the reference.
    ASSERT_EQ(rows.size(), 1u);
    const int x0 = at(c.compStart).X, x1 = at(c.compEnd).X;
    for (int x = 0; x < rc.Right; ++x) {
      SCOPED_TRACE(x);
      // The underline runs from the first composed byte up to, but not including, the point where
      // the following text begins.
      if (x >= x0 && x < x1) EXPECT_EQ(Pixel(e, x, rows[0]), GetSysColor(COLOR_WINDOWTEXT));
      else EXPECT_EQ(Pixel(e, x, rows[0]), Pixel(ref, x, rows[0]));
    }
    // Balances the HideCaret above, since hiding is counted and the caret would otherwise stay
    // hidden.
    ShowCaret(e);
    // Ends the composition without committing, so the selection it was drawn over must still be
    // there.
    InjectCompositionEnd();
    Paint();
    EXPECT_EQ(Sel(e), std::make_pair(c.selStart, c.selEnd)) << "nothing of it is left";
    InjectComposition(c.comp, c.cursor);
    // Now the text is committed, and only this step replaces the selection in the stored text.
    InjectText(c.comp);
    Pump();
    EXPECT_EQ(Text(e), c.shown) << "committed in place of the selection";
    DestroyWindow(e);
    DestroyWindow(ref);
  }
}

TEST_F(EditTest, EscapeAndBackspaceDuringACompositionChangeOnlyTheComposition) {
  HWND e = NewEdit(ES_AUTOHSCROLL, "ab");
  Key(VK_END);
  InjectComposition(u"zhang", 5);
  InjectKey(VK_BACK, true);
  // While composing, Backspace belongs to the input method: the composition gets shorter, and the
  // box must not delete its own "b" for the same key press.
  InjectComposition(u"zhan", 4);
  InjectKey(VK_BACK, false);
  Pump();
  EXPECT_EQ(Text(e), "ab");
  InjectKey(VK_ESCAPE, true);
  // The composition ends between the press and the release of Escape, so the release reaches a box
  // that is no longer composing and must change nothing either.
  InjectCompositionEnd();
  InjectKey(VK_ESCAPE, false);
  Pump();
  EXPECT_EQ(Text(e), "ab");
  EXPECT_TRUE(Codes(7).empty());
  Key(VK_BACK);
  EXPECT_EQ(Text(e), "a") << "after the composition the keys are the box's again";
}
// Around the fit boundary both bars take room the other counts on: n lines under a first
// one of ten letters, in windows a few pixels either side of what the text takes with and
// without the other bar. Each bar shows exactly when its side does not fit in the
// formatting rectangle left, and never both where the text fits once both go, as the box
// is made at the size (cold) and sized to it (warm).
TEST_F(EditTest, EachBarShowsExactlyWhenItsSideDoesNotFit) {
  const DWORD style = ES_MULTILINE | ES_AUTOHSCROLL | ES_AUTOVSCROLL | WS_VSCROLL | WS_HSCROLL;
  // What each bar takes from the other direction: the vertical one from the width, the horizontal
  // one from the height.
  const int sw = GetSystemMetrics(SM_CXVSCROLL), sh = GetSystemMetrics(SM_CYHSCROLL);
  std::string text = "abcdefghij";
  // The text gains a line after each round, so it has exactly n lines in round n.
  for (int n = 1; n <= 5; ++n, text += "\r\nx") {
    // What the text takes, measured by the box itself where nothing hides it.
    HWND probe = Create("Edit", (text + "\r\nx").c_str(), ES_MULTILINE, Bounds(10, 10, 400, 400), 8);
    // The probe has one line more than the text, so position 12, behind ten letters and the line
    // break, starts a second line even when n is 1. Positions 0 and 10 give the width of the ten
    // letters, 0 and 12 the height of a line.
    const LRESULT p0 = SendMessageA(probe, EM_POSFROMCHAR, 0, 0), p1 = SendMessageA(probe, EM_POSFROMCHAR, 10, 0),
                  p2 = SendMessageA(probe, EM_POSFROMCHAR, 12, 0);
    RECT r0;
    GetClientRect(probe, &r0);
    RECT f0;
    SendMessageA(probe, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&f0));
    DestroyWindow(probe);
    const int tw = static_cast<short>(LOWORD(p1)) - static_cast<short>(LOWORD(p0));
    const int lh = static_cast<short>(HIWORD(p2)) - static_cast<short>(HIWORD(p0));
    const int mw = r0.Width() - f0.Width(), mh = r0.Height() - f0.Height();  // margins
    ASSERT_GT(tw, 0);
    ASSERT_GT(lh, 0);
    // Reads from the window style which bars are shown and compares that with what the remaining
    // formatting rectangle can hold.
    auto check = [&](HWND e, int w, int h, const char* how) {
      SCOPED_TRACE(std::to_string(n) + " lines, " + std::to_string(w) + " x " + std::to_string(h) + ", " + how);
      const LONG_PTR st = GetWindowLongA(e, GWL_STYLE);
      const bool v = (st & WS_VSCROLL) != 0, hz = (st & WS_HSCROLL) != 0;
      RECT f;
      SendMessageA(e, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&f));
      EXPECT_EQ(f.Width(), w - mw - (v ? sw : 0));
      EXPECT_EQ(f.Height(), h - mh - (hz ? sh : 0));
      EXPECT_EQ(v, n > std::max(1, f.Height() / lh));
      // Text exactly as wide as the rectangle already counts as too wide.
      EXPECT_EQ(hz, tw >= f.Width());
      // Gives back the room both bars take and asks whether the text would then fit. If so, each
      // bar would be there only because of the other.
      EXPECT_FALSE(v && hz && n <= std::max(1, (f.Height() + sh) / lh) && tw < f.Width() + sw)
          << "both bars where the text fits once both go";
    };
    std::vector<std::pair<int, int>> sizes;
    // The widths run from just below what the text takes alone to just above what it takes beside
    // the vertical bar; the heights do the same with the horizontal bar, so both thresholds are
    // crossed.
    for (int w = tw + mw - 2; w <= tw + mw + sw + 2; ++w)
      for (const int h : {n * lh + mh - 1, n * lh + mh, n * lh + mh + sh - 1, n * lh + mh + sh, n * lh + mh + sh + 1})
        if (h - mh > sh) sizes.emplace_back(w, h);  // room for the horizontal bar and more
    // This one window goes through all the sizes in turn, so it meets each of them with the bars
    // left from the size before, while the cold box is new every time.
    HWND warm = Create("Edit", text.c_str(), style, Bounds(10, 10, sizes[0].first, sizes[0].second), 9);
    for (const auto& [w, h] : sizes) {
      HWND cold = Create("Edit", text.c_str(), style, Bounds(10, 10, w, h), 7);
      Pump();
      check(cold, w, h, "cold");
      DestroyWindow(cold);
      SetWindowPos(warm, nullptr, 0, 0, w, h, SWP_NOMOVE | SWP_NOZORDER);
      Pump();
      check(warm, w, h, "warm");
    }
    DestroyWindow(warm);
    // Stops after the first number of lines that fails, since the larger ones would mostly repeat
    // the same messages.
    if (HasFailure()) return;
  }
}

}  // namespace
