// List boxes and combo boxes: items with and without a window, type-ahead, selection by
// keys and wheel, and the events each of them fires.
#include "stdctrls_fixture.h"

#include "platform/win/clock.h"
#include "tests/support/gui/combolists.h"

namespace stdtest {
namespace {

// List and combo boxes are checked in two states: as plain objects that hold items, order and
// selection before any window exists, and as live windows driven by typed characters, arrows,
// wheel and mouse. Several property changes make a new window, and the tests then compare items,
// objects and selection with what was there before. Event handlers append to vectors or raise
// counters, so a missing event and a doubled one both show. The combo tests share a fixture whose
// Make must run before the form or the box is used.
TEST_F(StdTest, ListBoxItemsLiveWithoutAWindowAndSurviveANewOne) {
  TForm* f = NewForm();
  auto* lb = new TListBox(f);
  lb->SetSorted(true);
  lb->Items()->Add("pear");
  // Added second but sorted to the front; the checks on Objects(0) below show that the object
  // travels with its string.
  lb->Items()->AddObject("apple", f);
  lb->Items()->Add("fig");
  // Index 1 is "fig" in the sorted order.
  lb->SetItemIndex(1);
  EXPECT_EQ(lb->Items()->ToVector(), (std::vector<AnsiString>{"apple", "fig", "pear"}));
  lb->SetParent(f);
  lb->SetBounds(10, 10, 120, 100);
  ShowActive(f);
  EXPECT_EQ(lb->Count(), 3);
  EXPECT_EQ(lb->ItemIndex(), 1);
  EXPECT_EQ(lb->Items()->Objects(0), f);
  lb->Items()->Add("banana");
  EXPECT_EQ(lb->Items()->Strings(1), "banana") << "sorted by the window";
  lb->SetMultiSelect(true);  // a new window
  EXPECT_EQ(lb->Items()->ToVector(), (std::vector<AnsiString>{"apple", "banana", "fig", "pear"}));
  EXPECT_EQ(lb->Items()->Objects(0), f);
  // "fig" stood at 1 and was pushed to 2 by "banana", so the selection follows the item and not
  // the number.
  EXPECT_TRUE(lb->Selected(2)) << "the chosen item stays chosen";
  lb->SetSelected(3, true);
  EXPECT_EQ(lb->SelCount(), 2);
  lb->SetExtendedSelect(false);  // a new window again: the selection stays
  EXPECT_EQ(lb->SelCount(), 2);
  // The selection is "fig" and "pear", items 2 and 3; both go in one call, which leaves the first
  // two.
  lb->DeleteSelected();
  EXPECT_EQ(lb->Items()->ToVector(), (std::vector<AnsiString>{"apple", "banana"}));
  // Only two items are left, so index 5 is out of range and must throw, not answer false.
  EXPECT_THROW(lb->Selected(5), EListError);
  lb->Clear();
  EXPECT_EQ(lb->Count(), 0);
}

TEST_F(StdTest, ListBoxTypeAheadSearchesWhatWasTypedWithinHalfASecond) {
  TForm* f = NewForm();
  auto* lb = Add<TListBox>(f, 10, 10, 150, 120);
  for (const char* s : {"apple", "banana", "blueberry", "cherry", "张三", "张四"}) lb->Items()->Add(s);
  std::vector<int> clicks;
  lb->OnClick = [&](TObject*) { clicks.push_back(lb->ItemIndex()); };
  ShowActive(f);
  lb->SetFocus();
  Type(u8"b");
  Pump();
  EXPECT_EQ(lb->ItemIndex(), 1);
  // Still within the half second, so "l" is added to "b" and the search is for "bl", which skips
  // "banana" and finds "blueberry".
  AdvanceClock(200);
  Type(u8"l");
  Pump();
  EXPECT_EQ(lb->ItemIndex(), 2) << "\"bl\"";
  // Longer than the half second. If "c" were still added to "bl", nothing would match and the
  // index would stay at 2.
  AdvanceClock(600);
  Type(u8"c");
  Pump();
  EXPECT_EQ(lb->ItemIndex(), 3) << "a pause starts a new search";
  AdvanceClock(600);
  Type(u8"z");
  Pump();
  EXPECT_EQ(lb->ItemIndex(), 3) << "nothing begins with z";
  AdvanceClock(600);
  // Two characters in one go: the first finds item 4, the second narrows the search to item 5.
  // That is why both 4 and 5 are among the clicks, while "z" left none.
  Type(u8"张四");
  Pump();
  EXPECT_EQ(lb->ItemIndex(), 5);
  EXPECT_EQ(clicks, (std::vector<int>{1, 2, 3, 4, 5})) << "one OnClick per found item";
  // By the arrow keys the window moves the selection and reports it once.
  clicks.clear();
  Key(VK_UP);
  Pump();
  EXPECT_EQ(clicks, std::vector<int>{4});
}

TEST_F(StdTest, ListBoxItemRectsAndItemAtPos) {
  TForm* f = NewForm();
  auto* lb = Add<TListBox>(f, 10, 10, 150, 120);
  for (int i = 0; i < 20; ++i) lb->Items()->Add(IntToStr(i));
  ShowActive(f);
  int h = lb->ItemHeight();
  ASSERT_GT(h, 0);
  TRect r = lb->ItemRect(2);
  // The list is not scrolled yet, so item 2 begins two item heights below the top.
  EXPECT_EQ(r.Top, 2 * h);
  EXPECT_EQ(lb->ItemAtPos(TPoint(5, r.Top + 1), true), 2);
  lb->SetTopIndex(5);
  EXPECT_EQ(lb->TopIndex(), 5);
  // Positions are relative to the visible part: after scrolling, the first row is item 5.
  EXPECT_EQ(lb->ItemAtPos(TPoint(5, 1), true), 5);
  EXPECT_EQ(lb->ItemAtPos(TPoint(-5, 1), true), -1);
  // A click selects the item under the mouse.
  int clicks = 0;
  lb->OnClick = [&](TObject*) { ++clicks; };
  // Taken after the scroll, so the rectangle is where item 7 is now, two rows below the top.
  TRect item = lb->ItemRect(7);
  Click(lb->ClientToScreen(TPoint(10, item.Top + h / 2)));
  Pump();
  EXPECT_EQ(lb->ItemIndex(), 7);
  EXPECT_EQ(clicks, 1);
}

TEST_F(StdTest, OwnerDrawnAndVirtualListBoxes) {
  TForm* f = NewForm();
  auto* lb = Add<TListBox>(f, 10, 10, 150, 120);
  lb->SetStyle(lbVirtual);
  lb->SetItemHeight(20);
  // A virtual list keeps no strings; the text of a row is asked for here whenever it is needed.
  lb->OnData = [](TWinControl*, int i, AnsiString& s) { s = "row " + IntToStr(i); };
  // The inverse of OnData: skips the four characters of "row " and reads the number, so "row 7"
  // gives 7. A string too short to hold a number gives -1, not found.
  lb->OnDataFind = [](TWinControl*, AnsiString s) { return s.size() > 4 ? atoi(s.c_str() + 4) : -1; };
  lb->SetCount(1000);
  ShowActive(f);
  EXPECT_EQ(lb->Count(), 1000);
  EXPECT_EQ(lb->Items()->Strings(42), "row 42");
  EXPECT_EQ(lb->Items()->IndexOf("row 7"), 7);
  EXPECT_EQ(lb->ItemRect(1).Top, 20);
  // The owner draws the visible rows only.
  auto* od = Add<TListBox>(f, 200, 10, 150, 60);
  od->SetStyle(lbOwnerDrawFixed);
  od->SetItemHeight(20);
  for (int i = 0; i < 10; ++i) od->Items()->Add(IntToStr(i));
  std::vector<int> drawn;
  od->OnDrawItem = [&](TWinControl*, int i, TRect, TOwnerDrawState) { drawn.push_back(i); };
  od->Repaint();
  Pump();
  EXPECT_FALSE(drawn.empty());
  // A height of 60 with rows of 20 shows at most rows 0 to 2; the bound of 4 leaves one row to
  // spare.
  for (int i : drawn) EXPECT_LT(i, 4) << "row " << i << " lies outside the window";
}

TEST_F(StdTest, VariableItemHeightsAskTheRightControl) {
  // Controls made first must not take the measuring of the list's items.
  TForm* f = NewForm();
  Add<TButton>(f, 200, 10, 75, 25);
  auto* other = Add<TListBox>(f, 200, 50, 100, 100);
  other->SetStyle(lbOwnerDrawVariable);
  int otherAsked = 0;
  other->OnMeasureItem = [&](TWinControl*, int, int& h) {
    ++otherAsked;
    h = 30;
  };
  auto* lb = Add<TListBox>(f, 10, 10, 150, 200);
  lb->SetStyle(lbOwnerDrawVariable);
  // Each item gets its own height, 10, 12, 14, 16 and 18, so an answer given for the wrong index
  // would show in ItemRect.
  lb->OnMeasureItem = [](TWinControl*, int i, int& h) { h = 10 + 2 * i; };
  ShowActive(f);
  // The count so far is the baseline: only questions that reach the other list while lb gets its
  // items would raise it.
  int asked = otherAsked;
  for (int i = 0; i < 5; ++i) lb->Items()->Add(IntToStr(i));
  for (int i = 0; i < 5; ++i) EXPECT_EQ(lb->ItemRect(i).Height(), 10 + 2 * i) << i;
  EXPECT_EQ(otherAsked, asked);
  // An owner-drawn combo box asks its own OnMeasureItem and draws through OnDrawItem.
  auto* cb = Add<TComboBox>(f, 10, 220, 150, 21);
  cb->SetStyle(csOwnerDrawFixed);
  cb->SetItemHeight(24);
  cb->Items()->Add("x");
  cb->SetItemIndex(0);
  int drawn = 0;
  cb->OnDrawItem = [&](TWinControl*, int i, TRect, TOwnerDrawState st) {
    // Counts only the drawing of the closed box's own field, marked by odComboBoxEdit, for the
    // chosen item 0.
    if (i == 0 && st.Contains(odComboBoxEdit)) ++drawn;
  };
  cb->Repaint();
  Pump();
  EXPECT_GT(drawn, 0);
  EXPECT_EQ(cb->ItemHeight(), 24);
}

// Before: the open list's items reached no control, so the combo box drew only its edit
// part through OnDrawItem and the list showed nothing of the owner's drawing.
TEST_F(StdTest, AnOwnerDrawnComboBoxDrawsItsOpenListThroughOnDrawItem) {
  for (TComboBoxStyle style : {csOwnerDrawFixed, csOwnerDrawVariable}) {
    SCOPED_TRACE(style);
    TForm* f = NewForm();
    auto* cb = Add<TComboBox>(f, 10, 10, 150, 21);
    cb->SetStyle(style);
    ShowActive(f);
    const testsupport::TOpenListDrawing d = testsupport::DrawOpenList(cb);
    // A set, so an item painted more than once does not matter, only that each was painted.
    EXPECT_EQ(d.Drawn, (std::set<int>{0, 1, 2}));
    EXPECT_EQ(d.Shown, 3) << "the list shows what OnDrawItem painted";
    // The fixed style has one height for all items; only the variable style is expected to ask for
    // each, once and in order.
    if (style == csOwnerDrawVariable) {
      EXPECT_EQ(d.Measured, (std::vector<int>{0, 1, 2}));
    }
    f->Free();
  }
}

class ComboTest : public StdTest {
 protected:
  TForm* form = nullptr;
  TComboBox* cb = nullptr;
  std::vector<AnsiString> changes;
  int selects = 0;
  // Builds a new form on each call and does not clear changes, so a test that loops over styles
  // must clear the vector and free the form itself. The items are red 0, green 1, blue 2 and black
  // 3; the index numbers in the tests rest on this order. No item is chosen yet.
  void Make(TComboBoxStyle style) {
    form = NewForm();
    cb = Add<TComboBox>(form, 10, 10, 150, 21);
    cb->SetStyle(style);
    for (const char* s : {"red", "green", "blue", "black"}) cb->Items()->Add(s);
    // Records the text as it stands inside the event, which also checks that the box is up to date
    // before OnChange fires.
    cb->OnChange = [this](TObject*) { changes.push_back(cb->Text()); };
    ShowActive(form);
    cb->SetFocus();
    Pump();
  }
};

TEST_F(ComboTest, SelectionByKeysAndWheelFiresOnChangeOnceEach) {
  for (TComboBoxStyle style : {csDropDownList, csDropDown}) {
    SCOPED_TRACE(style);
    changes.clear();
    Make(style);
    cb->SetItemIndex(0);
    EXPECT_TRUE(changes.empty()) << "ItemIndex set in code is no change";
    Key(VK_DOWN);
    Pump();
    EXPECT_EQ(changes, std::vector<AnsiString>{"green"});
    // The pointer is put on the box before the wheel turns; the focus is there already from Make.
    InjectMouseMove(CentreOf(cb).X, CentreOf(cb).Y);
    // One notch is 120: negative goes to the next item, positive back to the previous one.
    InjectMouseWheel(-120);
    Pump();
    EXPECT_EQ(changes, (std::vector<AnsiString>{"green", "blue"}));
    InjectMouseWheel(120);
    Pump();
    EXPECT_EQ(changes, (std::vector<AnsiString>{"green", "blue", "green"}));
    EXPECT_EQ(cb->ItemIndex(), 1);
    form->Free();
  }
}

TEST_F(ComboTest, TypingInADropDownListSelectsTheItemThatBeginsSo) {
  Make(csDropDownList);
  Type(u8"b");
  Pump();
  // "blue" comes before "black" in the list, so a lone "b" finds item 2.
  EXPECT_EQ(cb->ItemIndex(), 2);
  AdvanceClock(100);
  Type(u8"la");
  Pump();
  EXPECT_EQ(cb->ItemIndex(), 3) << "\"bla\"";
  // Three characters but two changes: "bl" still means "blue", and only the "a" moves the choice
  // to "black".
  EXPECT_EQ(changes, (std::vector<AnsiString>{"blue", "black"}));
  // OnSelect takes the place of OnChange for a choice from the list.
  cb->OnSelect = [this](TObject*) { ++selects; };
  Key(VK_UP);
  Pump();
  EXPECT_EQ(selects, 1);
  // Unchanged from before: with OnSelect assigned, the arrow key no longer calls OnChange.
  EXPECT_EQ(changes.size(), 2u);
}

TEST_F(ComboTest, TypingInADropDownCompletesFromTheItemsAndFiresOnChangePerCharacter) {
  Make(csDropDown);
  cb->SetText("");
  changes.clear();
  Type(u8"g");
  Pump();
  EXPECT_EQ(cb->Text(), "green");
  EXPECT_EQ(cb->ItemIndex(), 1);
  // "green" has five characters; the caret stands after the one typed and the other four are
  // selected, so the next key replaces them.
  EXPECT_EQ(cb->SelStart(), 1);
  EXPECT_EQ(cb->SelLength(), 4) << "the completion is selected";
  Type(u8"r");
  Pump();
  EXPECT_EQ(cb->Text(), "green");
  Key(VK_BACK);  // takes the completion back
  Pump();
  EXPECT_EQ(cb->Text(), "gr");
  EXPECT_EQ(cb->ItemIndex(), -1);
  // Typing "r" left no entry, because the text was "green" before and after it; only Backspace
  // brought the next change.
  EXPECT_EQ(changes, (std::vector<AnsiString>{"green", "gr"}));
  cb->SetText("");
  changes.clear();
  Type(u8"ye");
  Pump();
  EXPECT_EQ(changes, (std::vector<AnsiString>{"y", "ye"})) << "no item begins so: typed as it is";
  EXPECT_EQ(cb->Text(), "ye");
  EXPECT_EQ(cb->ItemIndex(), -1);
  cb->SetMaxLength(3);
  Type(u8"llow");
  Pump();
  // "ye" already fills two of the three places, so one character of "llow" fits and the rest is
  // refused.
  EXPECT_EQ(cb->Text(), "yel");
}

TEST_F(ComboTest, DropDownAndCloseUpAndEnterClosesTheListNotTheForm) {
  Make(csDropDownList);
  auto* ok = Add<TButton>(form, 10, 100, 75, 25);
  ok->SetDefault(true);
  int clicks = 0, drops = 0, closes = 0;
  ok->OnClick = [&](TObject*) { ++clicks; };
  cb->OnDropDown = [&](TObject*) { ++drops; };
  cb->OnCloseUp = [&](TObject*) { ++closes; };
  cb->SetFocus();
  KeyWith(VK_MENU, VK_DOWN);
  Pump();
  EXPECT_TRUE(cb->DroppedDown());
  EXPECT_EQ(drops, 1);
  // With nothing chosen before, Down goes to item 0; Enter then closes the list and keeps that
  // item.
  Key(VK_DOWN);
  Key(VK_RETURN);
  Pump();
  EXPECT_FALSE(cb->DroppedDown());
  EXPECT_EQ(closes, 1);
  EXPECT_EQ(clicks, 0) << "Enter closed the list";
  EXPECT_EQ(cb->ItemIndex(), 0);
  // The same key again, now with the list closed, gets through to the default button.
  Key(VK_RETURN);
  Pump();
  EXPECT_EQ(clicks, 1);
}

// The mouse: a click on the box (its face or its button) opens the list, which stays open
// after the button goes up; a click on an item takes it.
TEST_F(ComboTest, ClickOpensTheListAndAClickOnAnItemTakesIt) {
  for (TComboBoxStyle style : {csDropDownList, csDropDown}) {
    SCOPED_TRACE(style);
    changes.clear();
    Make(style);
    // Six pixels in from the right edge, at half height, which is the button part of the box.
    Click(cb->ClientToScreen(TPoint(cb->Width() - 6, cb->Height() / 2)));
    Pump();
    ASSERT_TRUE(cb->DroppedDown());
    COMBOBOXINFO info{};
    // GetComboBoxInfo fails unless the size is filled in before the call.
    info.cbSize = sizeof info;
    ASSERT_TRUE(GetComboBoxInfo(cb->Handle(), &info));
    RECT list;
    GetWindowRect(info.hwndList, &list);
    const int h = static_cast<int>(SendMessageA(info.hwndList, LB_GETITEMHEIGHT, 0, 0));
    // The middle of item 2: one pixel for the border, two whole items and half of the third. With
    // a height of 16 that is 1 + 32 + 8 = 41 below the top of the list. The point is in screen
    // coordinates, as GetWindowRect gives them.
    Click(TPoint(list.Left + 10, list.Top + 1 + 2 * h + h / 2));
    Pump();
    EXPECT_FALSE(cb->DroppedDown());
    EXPECT_EQ(cb->ItemIndex(), 2);
    EXPECT_EQ(changes, std::vector<AnsiString>{"blue"});
    form->Free();
  }
}

TEST_F(StdTest, ComboItemsAndTextWithoutAWindow) {
  TForm* f = NewForm();
  auto* cb = new TComboBox(f);
  cb->SetStyle(csDropDownList);
  cb->Items()->Add("one");
  cb->Items()->Add("two");
  cb->SetItemIndex(1);
  // No window exists yet, so the text has to come from the stored items and index.
  EXPECT_EQ(cb->Text(), "two");
  cb->SetParent(f);
  ShowActive(f);
  EXPECT_EQ(cb->ItemIndex(), 1);
  EXPECT_EQ(cb->Text(), "two");
  cb->SetSorted(true);  // a new window
  // "one" and "two" are in sorted order already, so the index must stay the same across the new
  // window.
  EXPECT_EQ(cb->ItemIndex(), 1);
  EXPECT_EQ(cb->Items()->Count(), 2);
  cb->Clear();
  EXPECT_EQ(cb->Items()->Count(), 0);
  EXPECT_EQ(cb->ItemIndex(), -1);
}

}  // namespace
}  // namespace stdtest
