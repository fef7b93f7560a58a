// The framed list box: incremental search, groups, horizontal extent and item hints.
#include "framed_fixture.h"

#include "platform/core/stringlist.h"

namespace framedtest {
namespace {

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
  EXPECT_EQ(matches, 2);
  int beeps = GetMessageBeepCount();
  Type(u8"z");
  Pump();
  EXPECT_EQ(l->ItemIndex(), 2);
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
  EXPECT_TRUE(!l->ItemHintWindow() || !IsWindowVisible(l->ItemHintWindow()->Handle()));
  MoveMouse(l->ClientToScreen(TPoint(10, r1.Top + 2)));
  ASSERT_NE(l->ItemHintWindow(), nullptr);
  EXPECT_TRUE(l->ItemHintWindow()->HandleAllocated() && IsWindowVisible(l->ItemHintWindow()->Handle()));
  TPoint item = l->ClientToScreen(TPoint(r1.Left, r1.Top));
  EXPECT_EQ(l->ItemHintWindow()->Left(), item.X - 1);
  MoveMouse(TPoint(f->Left() + 300, f->Top() + 250));
  EXPECT_FALSE(l->ItemHintWindow()->HandleAllocated());
}

}  // namespace
}  // namespace framedtest
