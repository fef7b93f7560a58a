// The memo driven by keys and the clipboard: new lines, Ctrl+A, pasted line breaks, a
// maximum length that cuts a paste, how painted text wraps, and rows on the screen.
#include "cx/editors/text/cxContainer.h"
#include "cx/editors/text/cxMemo.h"
#include "platform/core/owned.h"
#include "platform/core/sysutils.h"
#include "platform/vcl/clipbrd.h"
#include "tests/cx/editors/text/editunits.h"

namespace {

// Drives a live memo on a form with typed keys, pastes and scroll calls, then reads back its text,
// its scroll position or the pixels on the screen. Keys go to the window that has the focus, so a
// test focuses the memo before it types. Effects arrive through the message queue, which is why
// steps are followed by a pump before anything is checked.
class CxMemo : public TEditFormTest {
 protected:
  // The form is owner as well as parent, so a test need not free the memo unless it wants it gone
  // early.
  TcxMemo* NewMemo() {
    TcxMemo* m = new TcxMemo(form);
    m->SetParent(form);
    m->SetBounds(10, 10, 200, 100);
    Pump();
    return m;
  }
  void Focus(TcxMemo* m) {
    m->SetFocus();
    Pump();
  }
};

TEST_F(CxMemo, EnterStartsANewLineAndTheTextKeepsIt) {
  TcxMemo* m = NewMemo();
  Focus(m);
  Type(u8"one");
  Key(VK_RETURN);
  Type(u8"two");
  Pump();
  EXPECT_EQ(m->Text(), "one\r\ntwo");
  EXPECT_EQ(m->Lines()->Count(), 2);
  // Outside the memo only the first line shows.
  AnsiString shown;
  m->ActiveProperties()->GetDisplayText(Variant(m->Text()), shown);
  EXPECT_EQ(shown, "one");
}

TEST_F(CxMemo, CtrlASelectsTheWholeTextAndOnAnEmptyMemoGoesOn) {
  TcxMemo* m = NewMemo();
  std::vector<Word> hooked;
  // The hook records each key and leaves it unchanged, so what the memo then does with the key is
  // its ordinary behaviour.
  m->OnKeyHook = [&](TObject*, Word& Key, TShiftState) { hooked.push_back(Key); };
  Focus(m);
  KeyWith(VK_CONTROL, 'A');
  Pump();
  EXPECT_EQ(hooked, (std::vector<Word>{VK_CONTROL, 'A'}));  // unused by the memo, both go on
  Type(u8"abc");
  Key(VK_RETURN);
  Type(u8"de");
  KeyWith(VK_CONTROL, 'A');
  Pump();
  EXPECT_EQ(m->SelStart(), 0);
  // The text is "abc", a two-character break and "de", so 7 characters are selected: the break
  // counts as two.
  EXPECT_EQ(m->SelLength(), static_cast<int>(m->Text().size()));
}

TEST_F(CxMemo, PastedLineBreaksAndAMaximumLength) {
  struct Case {
    const char* before;
    // 0 sets no limit: the first case ends with 6 characters.
    int maxLength;
    const char* pasted;
    const char* after;
  };
  const Case cases[] = {
      {"", 0, "a\n\rb", "a\r\n\r\nb"},  // a line feed before a return is two line breaks
      {"abc", 5, "xyz", "abcxy"},       // only what fits
      {"abcde", 5, "xyz", "abcde"},
  };
  for (const Case& c : cases) {
    TcxMemo* m = NewMemo();
    m->Properties()->SetMaxLength(c.maxLength);
    Focus(m);
    Type(reinterpret_cast<const char8_t*>(c.before));
    Pump();
    // The caret stands behind the typed text, so the paste is appended. With "abc" and a limit of
    // 5, two places are left and "xy" goes in; with "abcde" none is left and the text stays as it
    // was.
    Clipboard()->SetAsText(c.pasted);
    KeyWith(VK_CONTROL, 'V');
    Pump();
    EXPECT_EQ(m->Text(), c.after) << c.pasted;
    // Each case builds its memo at the same place on the form, so the old one goes before the next
    // is made.
    FreeAndNil(m);
  }
}

TEST_F(CxMemo, InPlaceEnterOrCtrlEnterStartsANewLineAsWantReturnsSays) {
  struct Case {
    bool wantReturns, ctrl;
    const char* text;
  };
  // A native memo breaks the line at Ctrl+Enter as well.
  const Case cases[] = {{true, false, "a\r\nb"}, {true, true, "a\r\nb"}, {false, true, "a\r\nb"}, {false, false, "ab"}};
  for (const Case& c : cases) {
    TOwned<TcxInplaceEditList> list(new TcxInplaceEditList);
    TOwned<TcxMemoProperties> column(new TcxMemoProperties(nullptr));
    column->SetWantReturns(c.wantReturns);
    // The list hands out the editor that belongs to the settings it is given; memo settings make
    // the cast to a memo valid.
    auto* m = static_cast<TcxMemo*>(list->GetEdit(column.get()));
    m->SetParent(form);
    m->SetBounds(20, 20, 150, 80);
    m->SetVisible(true);
    m->SetFocus();
    Pump();
    Type(u8"a");
    if (c.ctrl) KeyWith(VK_CONTROL, VK_RETURN);
    else Key(VK_RETURN);
    Type(u8"b");
    Pump();
    EXPECT_EQ(m->Text(), c.text) << c.wantReturns << c.ctrl;
    // Takes the editor off the form while both exist, before the list goes out of scope at the end
    // of the round.
    m->SetParent(nullptr);
  }
}

TEST_F(CxMemo, PaintedTextWrapsOnlyWithoutAHorizontalScrollBar) {
  TcxMemo* m = NewMemo();
  struct Case {
    TScrollStyle bars;
    bool wordWrap, wraps;
  };
  // The third case is the telling one: word wrap is on, yet the horizontal bar of ssBoth wins and
  // the text does not wrap.
  const Case cases[] = {{ssNone, true, true}, {ssVertical, true, true}, {ssBoth, true, false}, {ssNone, false, false}};
  for (const Case& c : cases) {
    m->Properties()->SetScrollBars(c.bars);
    m->Properties()->SetWordWrap(c.wordWrap);
    TOwned<TcxCustomEditViewData> data(m->CreateViewData());
    auto* memoData = dynamic_cast<TcxCustomMemoViewData*>(data.get());
    ASSERT_NE(memoData, nullptr);
    const uint32_t flags = memoData->GetDrawTextFlags();
    EXPECT_EQ((flags & cxtlWordBreak) != 0, c.wraps) << c.bars;
    EXPECT_EQ((flags & 0x20000) != 0, c.wraps) << c.bars;
    EXPECT_NE(flags & cxtlWholeRows, 0u);
    EXPECT_EQ(flags & cxtlSingleLine, 0u);
  }
}

TEST_F(CxMemo, ManyLinesShowTheLibrarysVerticalScrollBarThatScrollsTheText) {
  TcxMemo* m = NewMemo();
  m->Properties()->SetScrollBars(ssVertical);
  AnsiString text;
  // Forty lines are far more than a memo 100 pixels high can show, so there is something to
  // scroll.
  for (int i = 0; i < 40; ++i) text += "line " + IntToStr(i) + "\n";
  m->Lines()->SetText(text);
  Pump();
  ASSERT_NE(m->VScrollBar(), nullptr);
  EXPECT_TRUE(m->VScrollBar()->Visible());
  auto* memo = m->InnerMemo();
  const int before = GetScrollPos(memo->Handle(), SB_VERT);
  int pos = 0;
  // One line down through the library's bar has to move the native scroll position by one too; the
  // new position also comes back in pos.
  m->Scroll(sbVertical, scLineDown, pos);
  EXPECT_EQ(GetScrollPos(memo->Handle(), SB_VERT), before + 1);
  EXPECT_EQ(pos, before + 1);
}

TEST_F(CxMemo, TwoLinesShowOnTwoRows) {
  TcxMemo* m = NewMemo();
  m->Lines()->SetText("MMMM\nMMMM\n");
  Pump();
  const TRect r = testsupport::ScreenRect(m);
  // Counts bands of ink by going down the pixel rows and adding one at each change from blank to
  // ink: blank, ink, ink, blank, ink gives 2. It needs letters without a vertical gap, as M is;
  // the dot of an i would count as a band of its own.
  auto rowsWithInk = [&](const testsupport::TScreenShot& s) {
    int rows = 0;
    bool inRow = false;
    // Two pixels are left out at each edge so that the memo's border is not taken for ink.
    for (int y = r.Top + 2; y < r.Bottom - 2; ++y) {
      const bool ink = s.DarkCount(TRect(r.Left + 2, y, r.Left + 80, y + 1)) > 0;
      if (ink && !inRow) ++rows;
      inRow = ink;
    }
    return rows;
  };
  auto shot = ShotWhen([&](const testsupport::TScreenShot& s) { return rowsWithInk(s) == 2; });
  EXPECT_EQ(rowsWithInk(shot), 2);
}

// Before, the native bars were painted under the editor's own and the corner between
// them kept whatever the frame painting left there.
TEST_F(CxMemo, WithBothScrollBarsTheFrameLeavesTheBarsToTheEditorAndFillsTheCorner) {
  const int faceIndex = COLOR_BTNFACE;
  const COLORREF green = RGB(0x20, 0xC0, 0x40);
  SetSysColors(1, &faceIndex, &green);
  TcxMemo* m = NewMemo();
  m->Properties()->SetScrollBars(ssBoth);
  m->Properties()->SetWordWrap(false);
  AnsiString text;
  for (int i = 0; i < 30; ++i) text += "a long line that runs past the right edge of the memo " + IntToStr(i) + "\r\n";
  m->SetText(text);
  Pump();
  const HWND inner = m->InnerMemo()->Handle();
  const TRect corner = GetScrollBarsCorner(inner);
  ASSERT_FALSE(IsRectEmpty(corner));
  RECT window{};
  GetWindowRect(inner, &window);
  // The corner is relative to the window, the shot to the screen. A corner from 180 to 196 in a
  // window at 300 has its middle at 300 + 188 = 488.
  const TPoint middle(window.Left + (corner.Left + corner.Right) / 2, window.Top + (corner.Top + corner.Bottom) / 2);
  const TColor face = RGB(0x20, 0xC0, 0x40);
  RedrawWindow(inner, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
  auto shot = ShotWhen([&](const testsupport::TScreenShot& s) { return s.At(middle.X, middle.Y) == face; });
  EXPECT_EQ(shot.At(middle.X, middle.Y), face);
  // Right and Bottom lie just outside the rectangle, so its last pixel is one less in each
  // direction.
  EXPECT_EQ(shot.At(window.Left + corner.Right - 1, window.Top + corner.Bottom - 1), face);
  // Under the editor's own bars the native ones are not painted: a frame painting
  // leaves the key colour there.
  for (HWND c = GetWindow(GetParent(inner), GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
    if (c != inner) ShowWindow(c, SW_HIDE);
  Pump();
  const COLORREF key = RGB(0xF0, 0x10, 0xE0);
  // A window DC covers the frame as well as the client area, so the fill reaches the bars and the
  // corner.
  HDC dc = GetWindowDC(inner);
  RECT all{0, 0, window.Right - window.Left, window.Bottom - window.Top};
  HBRUSH brush = CreateSolidBrush(key);
  FillRect(dc, &all, brush);
  DeleteObject(brush);
  ReleaseDC(inner, dc);
  SendMessage(inner, WM_NCPAINT, 1, 0);
  // Halfway down the vertical bar: the corner's middle column, at half the height above the
  // corner.
  const TPoint bar(window.Left + corner.Left + corner.Width() / 2, window.Top + corner.Top / 2);
  // The corner turning from the key colour to the face colour shows that the frame has been
  // painted; only then does an untouched bar pixel prove anything.
  shot = ShotWhen([&](const testsupport::TScreenShot& s) { return s.At(middle.X, middle.Y) == face; });
  EXPECT_EQ(shot.At(middle.X, middle.Y), face);
  EXPECT_EQ(shot.At(bar.X, bar.Y), key);
  // The window keeps its scroll bar styles once the frame is painted.
  EXPECT_EQ(GetWindowLongA(inner, GWL_STYLE) & (WS_HSCROLL | WS_VSCROLL), WS_HSCROLL | WS_VSCROLL);
}

}  // namespace
