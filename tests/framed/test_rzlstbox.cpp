// The framed list box: incremental search, groups, horizontal extent and item hints.
#include "framed_fixture.h"

#include "platform/core/stringlist.h"
#include "tests/support/rooms.h"

namespace framedtest {
namespace {

// Tests a list box that is searched by typing, groups its items by a prefix, and takes its scroll
// range and hints from the width of the item text. Key presses, mouse moves and clock steps go in,
// and the item index, the search string and painted pixels are read back. The search string builds
// up over key presses, so a check depends on the keys before it. The last test works out from the
// sizes alone which scroll bars a box needs and compares that with the window's style.
TEST_F(FramedTest, ListBoxFindsAnItemByTypedPrefix) {
  TForm* f = NewForm();
  auto* l = Add<TRzListBox>(f, 10, 10, 150, 120);
  for (const char* s : {"Apple", "Banana", "Blueberry", "Cherry"}) l->Items()->Add(s);
  int matches = 0;
  l->OnMatch = [&](TObject*) { ++matches; };
  ShowActive(f);
  l->SetFocus();
  Type(u8"bl");
  Pump();
  EXPECT_EQ(l->ItemIndex(), 2) << "both letters, without regard to case";
  // There is one match for each letter: "b" finds Banana at 1, then "bl" moves on to Blueberry at
  // 2.
  EXPECT_EQ(matches, 2);
  int beeps = GetMessageBeepCount();
  Type(u8"z");
  Pump();
  EXPECT_EQ(l->ItemIndex(), 2);
  // A letter that leads to no item beeps and leaves the selection where it was.
  EXPECT_EQ(GetMessageBeepCount(), beeps + 1);
  AdvanceClock(1600);
  Pump();
  Type(u8"c");
  Pump();
  EXPECT_EQ(l->ItemIndex(), 3) << "the search restarts after 1.5 s";
  Key(VK_BACK);
  Pump();
  EXPECT_EQ(l->ItemIndex(), 0) << "Backspace that empties the search selects the first item";
  Key(VK_ESCAPE);
  Pump();
  EXPECT_EQ(l->ItemIndex(), -1);
  // Control characters other than Backspace, Enter and Escape do nothing.
  l->SetItemIndex(1);
  l->Perform(WM_CHAR, 1, 0);
  EXPECT_EQ(l->ItemIndex(), 1);
  EXPECT_EQ(l->SearchString(), "");
}

TEST_F(FramedTest, ListBoxBackspaceRemovesAWholeDoubleByteCharacter) {
  TForm* f = NewForm();
  auto* l = Add<TRzListBox>(f, 10, 10, 150, 120);
  l->Items()->Add("张三");
  l->Items()->Add("张四");
  ShowActive(f);
  l->SetFocus();
  Type(u8"张四");
  Pump();
  EXPECT_EQ(l->ItemIndex(), 1);
  Key(VK_BACK);
  Pump();
  EXPECT_EQ(l->SearchString(), "张") << "no half character is left behind";
  // Backspace also searches again: both items begin with the character that is left, and the first
  // of them is taken.
  EXPECT_EQ(l->ItemIndex(), 0);
}

TEST_F(FramedTest, ListBoxSpaceInAPlainMultiSelectBoxDoesNotSearch) {
  TForm* f = NewForm();
  auto* l = Add<TRzListBox>(f, 10, 10, 150, 120);
  l->Items()->Add(" space first");
  l->Items()->Add("other");
  l->SetMultiSelect(true);
  l->SetExtendedSelect(false);
  ShowActive(f);
  l->SetFocus();
  // In a multiple-selection box without extended selection the space bar toggles an item, so it is
  // not taken as a search character.
  l->Perform(WM_CHAR, ' ', 0);
  EXPECT_EQ(l->SearchString(), "");
  l->SetExtendedSelect(true);
  l->Perform(WM_CHAR, ' ', 0);
  EXPECT_EQ(l->SearchString(), " ");
  l->SelectAll();
  EXPECT_EQ(l->SelCount(), 2);
}

TEST_F(FramedTest, ListBoxGroupsByPrefix) {
  TForm* f = NewForm();
  auto* l = Add<TRzListBox>(f, 10, 10, 150, 120);
  for (const char* s : {"loose", "//Family", "mother", "//Work", "boss", "clerk"}) l->Items()->Add(s);
  struct Case {
    int index, header, ordinal;
  };
  // The ordinal numbers the headers from 0 and is -1 for other items: "clerk" at 5 belongs to the
  // header at 3 but has no ordinal. Item 0 stands before the first header and index -1 is no item,
  // so both answer -1 twice.
  for (Case c : {Case{0, -1, -1}, Case{1, 1, 0}, Case{2, 1, -1}, Case{3, 3, 1}, Case{5, 3, -1}, Case{-1, -1, -1}}) {
    EXPECT_EQ(l->FindGroupHeader(c.index), c.header) << c.index;
    EXPECT_EQ(l->GroupOrdinal(c.index), c.ordinal) << c.index;
  }
  EXPECT_FALSE(l->IsInGroup(0));
  EXPECT_TRUE(l->IsInGroup(4));
  EXPECT_EQ(l->GetItemText(3), "Work");
  EXPECT_EQ(l->GetItemText(4), "boss");
  l->SetGroupPrefix("");
  EXPECT_TRUE(l->IsGroupItem(0)) << "an empty prefix makes every item a header";
  l->SetGroupPrefix("//");
  l->SetShowGroups(true);
  EXPECT_EQ(l->Style(), lbOwnerDrawFixed);
  // A gradient would leave no single band colour for the pixel check below.
  l->SetUseGradients(false);
  l->SetGroupColor(clYellow);
  l->SetOwnerDrawIndent(12);
  ShowActive(f);
  // The header is drawn without the prefix in its band colour and with no indent.
  TRect header = l->ItemRect(1);
  TPoint p = l->ClientToScreen(TPoint(header.Left + 1, header.Top + 1));
  EXPECT_EQ(TShot().At(p.X, p.Y), clYellow);
  TRect item = l->ItemRect(2);
  TPoint q = l->ClientToScreen(TPoint(item.Left + 1, item.Top + 1));
  EXPECT_EQ(TShot().At(q.X, q.Y), ColorToRGB(l->Color())) << "the indent strip of an item";
}

TEST_F(FramedTest, ListBoxHorizontalExtentFollowsTheWidestItem) {
  TForm* f = NewForm();
  auto* l = Add<TRzListBox>(f, 10, 10, 120, 100);
  l->SetHorzScrollBar(true);
  ShowActive(f);
  EXPECT_EQ(l->HorzExtent(), l->ClientWidth());
  AnsiString wide = "an item that is a good deal wider than the box";
  l->Items()->Add(wide);
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, l->Font()->Handle());
  SIZE sz;
  // The expected extent is the width of the text with one more "x", plus 1 pixel.
  AnsiString measured = wide + "x";
  GetTextExtentPoint32A(dc, measured.c_str(), static_cast<int>(measured.size()), &sz);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  EXPECT_EQ(l->HorzExtent(), sz.cx + 1);
  l->Items()->Delete(0);
  EXPECT_EQ(l->HorzExtent(), l->ClientWidth());
}

TEST_F(FramedTest, ListBoxShowsAHintForAnItemTooWideAndHidesItOnLeave) {
  TForm* f = NewForm();
  auto* l = Add<TRzListBox>(f, 10, 10, 80, 100);
  l->Items()->Add("short");
  l->Items()->Add("a much longer item than the box");
  ShowActive(f);
  TRect r0 = l->ItemRect(0), r1 = l->ItemRect(1);
  MoveMouse(l->ClientToScreen(TPoint(10, r0.Top + 2)));
  // The hint window may not have been created yet, so its absence counts as hidden.
  EXPECT_TRUE(!l->ItemHintWindow() || !IsWindowVisible(l->ItemHintWindow()->Handle()));
  MoveMouse(l->ClientToScreen(TPoint(10, r1.Top + 2)));
  ASSERT_NE(l->ItemHintWindow(), nullptr);
  EXPECT_TRUE(l->ItemHintWindow()->HandleAllocated() && IsWindowVisible(l->ItemHintWindow()->Handle()));
  TPoint item = l->ClientToScreen(TPoint(r1.Left, r1.Top));
  EXPECT_EQ(l->ItemHintWindow()->Left(), item.X - 1);
  MoveMouse(TPoint(f->Left() + 300, f->Top() + 250));
  // Leaving the box takes away the window handle while the hint object stays, so the pointer can
  // still be used here.
  EXPECT_FALSE(l->ItemHintWindow()->HandleAllocated());
}

// The horizontal extent follows the client width, so a vertical bar that comes makes
// the extent that was written for the wider client stale for a moment: the horizontal bar
// it brings must go again once the extent follows. n items in room for p rows, the widest
// item a pixel below, at and above the width left with and without the vertical bar:
// each bar shows exactly when its side does not fit, as the box is shown (cold) and as it
// is sized over the rows (warm).
TEST_F(FramedTest, ListBoxBarsShowExactlyWhenTheirSideDoesNotFit) {
  // A row is 4 pixels higher than the horizontal bar, so the bar costs exactly one whole row: (p *
  // ih - sh) / ih is p - 1 for p of 1 or more.
  const int sw = GetSystemMetrics(SM_CXVSCROLL), sh = GetSystemMetrics(SM_CYHSCROLL), ih = sh + 4;
  const AnsiString text = "an item of some width";
  HDC dc = GetDC(nullptr);
  TForm* f = NewForm(100, 100, 600, 500);
  auto* probe = Add<TRzListBox>(f, 10, 10, 100, 100);
  HGDIOBJ old = SelectObject(dc, probe->Font()->Handle());
  SIZE sz{};
  const AnsiString measured = text + "x";
  GetTextExtentPoint32A(dc, measured.c_str(), static_cast<int>(measured.size()), &sz);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  ShowActive(f);
  // The probe is empty and shows no bars, so these differences are the frame alone.
  const int frameW = probe->Width() - probe->ClientWidth(), frameH = probe->Height() - probe->ClientHeight();
  probe->Free();
  const int widest = sz.cx + 1;  // the extent the box asks for its widest item
  for (int n = 0; n <= 8; ++n) {
    for (const int w : {widest + sw - 1, widest + sw, widest + sw + 1, widest - 1, widest, widest + 1}) {
      // The three lambdas share this pointer, so make has to run before sizeTo or check.
      TRzListBox* l = nullptr;
      auto sizeTo = [&](int p) {
        l->SetBounds(10, 10, w + frameW, p * ih + frameH);
        Pump();
      };
      auto make = [&](int p) {
        if (l) l->Free();
        l = Add<TRzListBox>(f, 10, 10, w + frameW, p * ih + frameH);
        l->SetHorzScrollBar(true);
        SendMessageA(l->Handle(), LB_SETITEMHEIGHT, 0, ih);
        for (int i = 0; i < n; ++i) l->Items()->Add(text);
        Pump();
      };
      auto check = [&](int p, const char* how) {
        SCOPED_TRACE(std::to_string(n) + " items, room for " + std::to_string(p) + " rows, client width " +
                     std::to_string(w) + " for an item of " + std::to_string(widest) + ", " + how);
        bool v = false, h = false;
        // Each bar takes room from the other side, so the pair is worked out from no bars until it
        // settles. With 3 items, room for 3 rows and w = widest - 1, the first pass sets only h,
        // the second finds 3 > 2 and sets v too, and the third changes nothing.
        for (int i = 0; i < 3; ++i) {
          // Room for less than one whole row still counts as one, so a single item never calls for
          // a vertical bar.
          v = n > std::max(1, (p * ih - (h ? sh : 0)) / ih);
          h = n > 0 && widest > w - (v ? sw : 0);
        }
        const LONG_PTR style = GetWindowLongA(l->Handle(), GWL_STYLE);
        EXPECT_EQ((style & WS_VSCROLL) != 0, v);
        EXPECT_EQ((style & WS_HSCROLL) != 0, h);
        EXPECT_EQ(l->ClientWidth(), w - (v ? sw : 0));
        EXPECT_EQ(l->HorzExtent(), std::max(l->ClientWidth(), n > 0 ? widest : 0));
      };
      testsupport::WalkRoomsAround(n, make, sizeTo, check);
      l->Free();
      if (HasFailure()) return;
    }
  }
}

}  // namespace
}  // namespace framedtest
