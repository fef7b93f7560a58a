// The memo driven by keys and the clipboard: new lines, Ctrl+A, pasted line breaks, a
// maximum length that cuts a paste, how painted text wraps, and rows on the screen.
#include "cx/editors/text/cxMemo.h"
#include "platform/core/owned.h"
#include "platform/core/sysutils.h"
#include "platform/vcl/clipbrd.h"
#include "tests/cx/editors/text/editunits.h"

namespace {

class CxMemo : public TEditFormTest {
 protected:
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
  EXPECT_EQ(m->SelLength(), static_cast<int>(m->Text().size()));
}

TEST_F(CxMemo, PastedLineBreaksAndAMaximumLength) {
  struct Case {
    const char* before;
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
    Clipboard()->SetAsText(c.pasted);
    KeyWith(VK_CONTROL, 'V');
    Pump();
    EXPECT_EQ(m->Text(), c.after) << c.pasted;
    FreeAndNil(m);
  }
}

TEST_F(CxMemo, InPlaceEnterOrCtrlEnterStartsANewLineAsWantReturnsSays) {
  struct Case {
    bool wantReturns, ctrl;
    const char* text;
  };
  // A native memo breaks the line at Ctrl+Enter as well.
  const Case cases[] = {
      {true, false, "a\r\nb"}, {true, true, "a\r\nb"}, {false, true, "a\r\nb"}, {false, false, "ab"}};
  for (const Case& c : cases) {
    TOwned<TcxInplaceEditList> list(new TcxInplaceEditList);
    TOwned<TcxMemoProperties> column(new TcxMemoProperties(nullptr));
    column->SetWantReturns(c.wantReturns);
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
    m->SetParent(nullptr);
  }
}

TEST_F(CxMemo, PaintedTextWrapsOnlyWithoutAHorizontalScrollBar) {
  TcxMemo* m = NewMemo();
  struct Case {
    TScrollStyle bars;
    bool wordWrap, wraps;
  };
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

TEST_F(CxMemo, TwoLinesShowOnTwoRows) {
  TcxMemo* m = NewMemo();
  m->Lines()->SetText("MMMM\nMMMM\n");
  Pump();
  const TRect r = testsupport::ScreenRect(m);
  auto rowsWithInk = [&](const testsupport::TScreenShot& s) {
    int rows = 0;
    bool inRow = false;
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

}  // namespace
