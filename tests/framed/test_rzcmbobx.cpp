// The framed combo box: wheel and key selection, drop-down width, values, not-in-list and
// the flat button, through messages.
#include "framed_fixture.h"

#include "platform/core/stringlist.h"
#include "platform/core/sysutils.h"
#include "tests/support/gui/combolists.h"
#include "tests/support/gui/popupendings.h"

namespace framedtest {
namespace {

// Exercises the framed combo box through wheel, key, clipboard and focus changes and checks the
// item, text, search string, list width and events that result. GroupBox makes a list-only box
// with its first item selected, EditStyleBox one with an edit part and nothing selected. TComboLog
// counts changes and clicks, and Shown pairs the text with its selected tail, which is the
// completed part. Input goes to the focused box and is handled by Pump, so a test shows the form,
// sets the focus, injects, pumps and then checks.
struct TComboLog {
  int changes = 0, clicks = 0;
  void Attach(TRzComboBox* c) {
    c->OnChange = [this](TObject*) { ++changes; };
    c->OnClick = [this](TObject*) { ++clicks; };
  }
};

// Items go in before the index is set, since index 0 needs an item to select. A log attached after
// this call does not count that first selection.
TRzComboBox* GroupBox(TForm* f, std::initializer_list<const char*> items) {
  auto* c = new TRzComboBox(f);
  c->SetParent(f);
  c->SetBounds(10, 10, 160, 29);
  c->SetStyle(csDropDownList);
  for (const char* s : items) c->Items()->Add(s);
  c->SetItemIndex(0);
  return c;
}

// Before: the list named its own window in the structures, so the form found no control
// for them: an owner-drawn box drew nothing in its open list and OnDeleteItem never fired.
TEST_F(FramedTest, ComboDrawsItsOpenListAndHearsOfEachItemDeleted) {
  for (TComboBoxStyle style : {csDropDown, csSimple, csDropDownList, csOwnerDrawFixed, csOwnerDrawVariable}) {
    SCOPED_TRACE(style);
    TForm* f = NewForm();
    auto* c = new TRzComboBox(f);
    c->SetParent(f);
    // A simple box shows its list permanently below the edit, so it gets the height for both.
    c->SetBounds(10, 10, 160, style == csSimple ? 120 : 29);
    c->SetStyle(style);
    ShowActive(f);
    if (style == csOwnerDrawFixed || style == csOwnerDrawVariable) {
      const testsupport::TOpenListDrawing d = testsupport::DrawOpenList(c);
      EXPECT_EQ(d.Drawn, (std::set<int>{0, 1, 2}));
      EXPECT_EQ(d.Shown, 3) << "the list shows what OnDrawItem painted";
    }
    int data[4] = {};
    // Cleared before OnDeleteItem is set, so items left from the drawing check do not enter the
    // record.
    c->Items()->Clear();
    // The address of data[i] is merely a distinct non-null tag for item i; nothing here reads
    // through it as an object.
    for (int i = 0; i < 4; ++i) c->Items()->AddObject(IntToStr(i), reinterpret_cast<TObject*>(&data[i]));
    c->Items()->Add("no data");
    std::vector<void*> deleted;
    c->OnDeleteItem = [&](TObject* Sender, void* Item) {
      EXPECT_EQ(Sender, c);
      deleted.push_back(Item);
    };
    // Item 1 goes first, by itself, so the later Clear must report 0, 2 and 3 in list order and
    // must not repeat 1.
    c->Items()->Delete(1);
    EXPECT_EQ(deleted, std::vector<void*>{&data[1]});
    c->Items()->Clear();
    EXPECT_EQ(deleted, (std::vector<void*>{&data[1], &data[0], &data[2], &data[3]}))
        << "each item with data once; none for the item without";
    // The handler refers to a local of this pass, so it is taken off before the form and its box
    // are freed.
    c->OnDeleteItem = nullptr;
    f->Free();
  }
}

TEST_F(FramedTest, ComboEndsWithItsListOpen) {
  std::vector<testsupport::TPopupCase> cases;
  for (TComboBoxStyle style : {csDropDown, csDropDownList, csOwnerDrawFixed}) {
    // Indexed by the value of the style, so the simple style keeps its place in the array although
    // the loop leaves it out. Without that entry the later names would shift by one.
    static const char* const names[] = {"drop-down", "simple", "drop-down list", "owner-drawn"};
    // A case is a name, a function that builds the box and one that opens its list and reports
    // whether it is open. The style is captured by value because the sweep runs after the loop
    // variable is gone.
    cases.push_back({names[style],
                     [style](TComponent* Owner, TWinControl* Parent) {
                       auto* c = new TRzComboBox(Owner);
                       c->SetParent(Parent);
                       c->SetBounds(10, 10, 160, 29);
                       c->SetStyle(style);
                       for (const char* s : {"all", "family", "work"}) c->Items()->Add(s);
                       return c;
                     },
                     [](TWinControl* c) {
                       auto* cb = As<TRzComboBox>(c);
                       cb->SetDroppedDown(true);
                       Application->ProcessMessages();
                       return cb->DroppedDown();
                     }});
  }
  testsupport::SweepPopupEndings(cases);
}

TEST_F(FramedTest, ComboWheelSelectsNextAndPreviousAndStopsAtTheEnds) {
  TForm* f = NewForm();
  auto* c = GroupBox(f, {"all", "family", "work"});
  TComboLog log;
  log.Attach(c);
  ShowActive(f);
  c->SetFocus();
  // Both the focus and the pointer are on the box, so the wheel reaches it whichever of the two
  // decides.
  MoveMouse(CentreOf(c));
  // The changes field is a running total, not the count for one step: it stays at 2 when the third
  // notch finds the list at its end.
  struct Step {
    int delta, index, changes;
  };
  // Down twice, down at the end (nothing), up three times (the last at the top does nothing).
  for (Step s :
       {Step{-120, 1, 1}, Step{-120, 2, 2}, Step{-120, 2, 2}, Step{120, 1, 3}, Step{120, 0, 4}, Step{120, 0, 4}}) {
    InjectMouseWheel(s.delta);
    Pump();
    EXPECT_EQ(c->ItemIndex(), s.index) << "delta " << s.delta;
    EXPECT_EQ(log.changes, s.changes);
    // A wheel selection raises OnClick along with OnChange, so both counters share one expected
    // number.
    EXPECT_EQ(log.clicks, s.changes);
  }
  c->SetReadOnly(true);
  // The box stands at item 0 here, so a notch down would move it to 1 if read-only were ignored.
  InjectMouseWheel(-120);
  Pump();
  EXPECT_EQ(c->ItemIndex(), 0) << "a read-only box keeps its item";
  EXPECT_EQ(log.changes, 4);
}

// Before, Escape closed the open list on the item the arrows had chosen in it.
TEST_F(FramedTest, ComboEscapeOnTheOpenListPutsBackTheItemFromBefore) {
  TForm* f = NewForm();
  auto* c = GroupBox(f, {"all", "family", "work"});
  TComboLog log;
  log.Attach(c);
  ShowActive(f);
  c->SetFocus();
  Pump();
  // Alt+Down opens the list without moving; the two plain Downs then take the item from 0 to 2.
  KeyWith(VK_MENU, VK_DOWN);
  Key(VK_DOWN);
  Key(VK_DOWN);
  Pump();
  ASSERT_TRUE(c->DroppedDown());
  EXPECT_EQ(c->ItemIndex(), 2);
  Key(VK_ESCAPE);
  Pump();
  EXPECT_FALSE(c->DroppedDown());
  EXPECT_EQ(c->ItemIndex(), 0);
  EXPECT_EQ(c->Text(), "all");
  // Two arrow steps and the return to item 0 make three.
  EXPECT_EQ(log.changes, 3) << "the way back is a change too";
}

TEST_F(FramedTest, ComboListStyleSearchesTypedPrefixWithResetAfterAPause) {
  TForm* f = NewForm();
  auto* c = GroupBox(f, {"Apple", "Banana", "Blueberry", "Cherry"});
  TComboLog log;
  log.Attach(c);
  int matches = 0;
  c->OnMatch = [&](TObject*) { ++matches; };
  ShowActive(f);
  c->SetFocus();
  Type(u8"bl");
  Pump();
  EXPECT_EQ(c->ItemIndex(), 2) << "both letters, without regard to case";
  EXPECT_EQ(c->SearchString(), "bl");
  // The b alone selects Banana and the l narrows the search to Blueberry, hence two changes.
  EXPECT_EQ(log.changes, 2);
  // The beep counter is not reset for this test, so it is compared with its value from just before
  // the key.
  int beeps = GetMessageBeepCount();
  Type(u8"x");
  Pump();
  EXPECT_EQ(c->ItemIndex(), 2) << "a letter that continues no item keeps the selection";
  EXPECT_EQ(GetMessageBeepCount(), beeps + 1);
  // The manual clock is moved past the search pause. Without the reset the c would be added to
  // "bl" and match nothing.
  AdvanceClock(1600);
  Pump();
  EXPECT_EQ(c->SearchString(), "");
  Type(u8"c");
  Pump();
  EXPECT_EQ(c->ItemIndex(), 3) << "a new search after the pause";
  Key(VK_BACK);
  Pump();
  EXPECT_EQ(c->ItemIndex(), 0) << "Backspace that empties the search selects the first item";
  // The arrow keys move the selection and report the change.
  int before = log.changes;
  Key(VK_DOWN);
  Pump();
  EXPECT_EQ(c->ItemIndex(), 1);
  EXPECT_GT(log.changes, before);
  EXPECT_EQ(c->Text(), "Banana");
}

TEST_F(FramedTest, ComboDropDownWidthFitsTheWidestItem) {
  TForm* f = NewForm();
  auto* c = GroupBox(f, {"a", "b"});
  ShowActive(f);
  c->SetDroppedDown(true);
  Pump();
  EXPECT_EQ(c->ListWidth(), c->Width()) << "narrow items: as wide as the control";
  c->SetDroppedDown(false);
  // The list is closed for a change and opened again before ListWidth is read, so the figure
  // belongs to the new settings.
  AnsiString wide = "a rather long group name that is wider than the box";
  c->Items()->Add(wide);
  // The canvas must hold the box's font before measuring, or w would not match the width the list
  // works out.
  c->Canvas()->SetFont(c->Font());
  int w = c->Canvas()->TextWidth(wide);
  c->SetDroppedDown(true);
  Pump();
  EXPECT_EQ(c->ListWidth(), w + 8);
  c->SetDroppedDown(false);
  // The list now has three items and shows two rows, so a scroll bar is needed and its width is
  // added.
  c->SetDropDownCount(2);
  c->SetDroppedDown(true);
  Pump();
  EXPECT_EQ(c->ListWidth(), w + 8 + GetSystemMetrics(SM_CXVSCROLL)) << "more items than rows: room for the bar";
  c->SetDroppedDown(false);
  // A width set explicitly wins even though 77 is less than both the box and the widest text.
  c->SetDropDownWidth(77);
  c->SetDroppedDown(true);
  Pump();
  EXPECT_EQ(c->ListWidth(), 77);
  c->SetDroppedDown(false);
}

TEST_F(FramedTest, ComboValuesMapItemsAndLeavingWithUnknownTextIsReported) {
  TForm* f = NewForm();
  auto* c = Add<TRzComboBox>(f, 10, 10, 160, 24);
  c->Items()->Add("first");
  c->Items()->Add("second");
  // Values run beside Items by index: "first" has the value "1", and "second" has an empty line.
  c->Values()->Add("1");
  c->Values()->Add("");
  auto* other = Add<TEdit>(f, 10, 60, 100, 21);
  int notInList = 0;
  c->OnNotInList = [&](TObject*) { ++notInList; };
  ShowActive(f);
  c->SetItemIndex(0);
  EXPECT_EQ(c->Value(), "1");
  c->SetItemIndex(1);
  EXPECT_EQ(c->Value(), "second") << "an empty value line gives the item text";
  c->SetValue("1");
  EXPECT_EQ(c->ItemIndex(), 0);
  // A value that belongs to no item clears the selection instead of keeping the previous one.
  c->SetValue("nothing maps here");
  EXPECT_EQ(c->ItemIndex(), -1);

  c->SetFocus();
  // The check is made when the focus leaves, so the box has to get the focus first and then lose
  // it to the other edit.
  c->SetText("");
  other->SetFocus();
  Pump();
  EXPECT_EQ(notInList, 0) << "an empty text is not reported";
  c->SetFocus();
  // Puts the text in as it stands, so completion cannot turn it into an item before the box is
  // left.
  c->SetTextWithoutAutoComplete("third");
  other->SetFocus();
  Pump();
  EXPECT_EQ(notInList, 1);
}

TEST_F(FramedTest, ComboFlatButtonShowsOnlyAnArrowUntilHot) {
  TForm* f = NewForm();
  auto* c = GroupBox(f, {"all", "family"});
  c->SetFlatButtons(true);
  auto* other = Add<TEdit>(f, 10, 100, 100, 21);
  ShowActive(f);
  other->SetFocus();
  // The box covers roughly 10 to 170 across, so this point is well off it. With the focus on the
  // other edit as well, the box is truly idle.
  MoveMouse(TPoint(f->Left() + 300, f->Top() + 250));
  int sw = GetSystemMetrics(SM_CXVSCROLL);
  // The button is one scroll bar wide and lies 2 pixels inside the window. With a bar of 17 and a
  // box of 160 it runs from 141 to 158.
  TRect btn(c->Width() - sw - 2, 2, c->Width() - 2, c->Height() - 2);
  EXPECT_EQ(WindowPixel(c, btn.Left, btn.Top), ColorToRGB(c->Color())) << "idle: the control's colour";
  MoveMouse(CentreOf(c));
  EXPECT_EQ(WindowPixel(c, btn.Left, btn.Top), ColorToRGB(clBtnHighlight)) << "hot: a raised flat button";
  // Right and Bottom are exclusive, so the last pixel of the button is one less in both
  // directions.
  EXPECT_EQ(WindowPixel(c, btn.Right - 1, btn.Bottom - 1), ColorToRGB(clBtnShadow));
}

// The style is left at its default, which has an edit part, and no index is set, so these tests
// start with an empty text.
TRzComboBox* EditStyleBox(TForm* f, std::initializer_list<const char*> items) {
  auto* c = new TRzComboBox(f);
  c->SetParent(f);
  c->SetBounds(10, 10, 160, 24);
  for (const char* s : items) c->Items()->Add(s);
  return c;
}

// What the edit part shows: its text and the selected tail.
std::pair<AnsiString, AnsiString> Shown(TRzComboBox* c) { return {c->Text(), c->SelText()}; }

TEST_F(FramedTest, ComboEditCompletesTypedTextAndBackspaceCompletesAgain) {
  TForm* f = NewForm();
  auto* c = EditStyleBox(f, {"Apple", "Banana", "Blueberry"});
  int matches = 0;
  c->OnMatch = [&](TObject*) { ++matches; };
  ShowActive(f);
  c->SetFocus();
  Type(u8"bl");
  Pump();
  // The b first gives Banana with "anana" selected; the l replaces that tail, and "bl" completes
  // to Blueberry.
  EXPECT_EQ(Shown(c), std::make_pair(AnsiString("Blueberry"), AnsiString("ueberry")));
  EXPECT_EQ(c->ItemIndex(), 2);
  EXPECT_EQ(c->SearchString(), "bl");
  // A plain edit would just delete the selected tail and leave "bl". Here Backspace also takes the
  // last typed letter and searches again with "b", which finds Banana first.
  Key(VK_BACK);
  Pump();
  EXPECT_EQ(Shown(c), std::make_pair(AnsiString("Banana"), AnsiString("anana"))) << "completed from the shorter text";
  EXPECT_EQ(c->ItemIndex(), 1);
  EXPECT_EQ(c->SearchString(), "b");
  Key(VK_BACK);
  Pump();
  EXPECT_EQ(c->Text(), "") << "an emptied box completes nothing";
  EXPECT_EQ(c->ItemIndex(), -1);
  EXPECT_GE(matches, 2);
  // With AllowEdit a text that continues no item is kept as typed; Backspace edits it.
  Type(u8"bx");
  Pump();
  EXPECT_EQ(Shown(c), std::make_pair(AnsiString("bx"), AnsiString("")));
  // Taking off the x leaves "b", which continues an item again, so completion resumes.
  Key(VK_BACK);
  Pump();
  EXPECT_EQ(Shown(c), std::make_pair(AnsiString("Banana"), AnsiString("anana")));
}

TEST_F(FramedTest, ComboEditWithoutAllowEditRefusesTextThatContinuesNoItem) {
  TForm* f = NewForm();
  auto* c = EditStyleBox(f, {"Apple", "Banana"});
  c->SetAllowEdit(false);
  ShowActive(f);
  c->SetFocus();
  int beeps = GetMessageBeepCount();
  // The b is accepted and completed; the q is refused with one beep, and the text and its selected
  // tail stay as they were.
  Type(u8"bq");
  Pump();
  EXPECT_EQ(Shown(c), std::make_pair(AnsiString("Banana"), AnsiString("anana")));
  EXPECT_EQ(GetMessageBeepCount(), beeps + 1) << "q continues no item";
  // Delete only takes the whole text.
  Key(VK_END);
  Key(VK_LEFT);
  // End and Left put the caret before the last letter with nothing selected, so a Delete that
  // worked would leave "Banan".
  Key(VK_DELETE);
  Pump();
  EXPECT_EQ(c->Text(), "Banana");
  c->SelectAll();
  Key(VK_DELETE);
  Pump();
  EXPECT_EQ(c->Text(), "");
  EXPECT_EQ(c->SearchString(), "");
}

TEST_F(FramedTest, ComboEditCompletesChineseItemsOnWholeCharacters) {
  TForm* f = NewForm();
  // The first item is the beginning of the second, so an exact match and a longer candidate
  // compete in the steps below.
  auto* c = EditStyleBox(f, {"张三", "张三丰", "李四"});
  ShowActive(f);
  c->SetFocus();
  Type(u8"李");
  Pump();
  EXPECT_EQ(Shown(c), std::make_pair(AnsiString("李四"), AnsiString("四")));
  EXPECT_EQ(c->SearchString(), "李") << "both bytes went in together";
  Key(VK_BACK);
  Pump();
  EXPECT_EQ(c->Text(), "") << "Backspace takes the whole character";
  Type(u8"张三");
  Pump();
  // The typed text equals the first item in full, so no tail is left to select.
  EXPECT_EQ(Shown(c), std::make_pair(AnsiString("张三"), AnsiString("")));
  Type(u8"丰");
  Pump();
  EXPECT_EQ(c->ItemIndex(), 1);
  // Removing the last character leaves a text that both of the first two items begin with; the
  // earlier, exact one is selected.
  Key(VK_BACK);
  Pump();
  EXPECT_EQ(c->SearchString(), "张三");
  EXPECT_EQ(c->ItemIndex(), 0);
}

TEST_F(FramedTest, ComboEditCompletesPastedText) {
  TForm* f = NewForm();
  auto* c = EditStyleBox(f, {"Apple", "Banana"});
  ShowActive(f);
  c->SetFocus();
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  // Four bytes hold "ban" and its terminating null, which CF_TEXT requires.
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 4);
  memcpy(GlobalLock(h), "ban", 4);
  GlobalUnlock(h);
  // On success the clipboard owns the memory block, so the test does not free it; it had to be
  // unlocked before being handed over.
  SetClipboardData(CF_TEXT, h);
  CloseClipboard();
  KeyWith(VK_CONTROL, 'V');
  Pump();
  EXPECT_EQ(Shown(c), std::make_pair(AnsiString("Banana"), AnsiString("ana")));
  EXPECT_EQ(c->ItemIndex(), 1);
  c->SetAllowEdit(false);
  c->SetText("");
  // The clipboard still holds "ban", so a paste let through here would show up as Banana.
  KeyWith(VK_SHIFT, VK_INSERT);
  Pump();
  EXPECT_EQ(c->Text(), "") << "no paste without AllowEdit";
}

TEST_F(FramedTest, ComboEditKeepSearchCaseShowsTheLettersAsTyped) {
  TForm* f = NewForm();
  auto* c = EditStyleBox(f, {"BANANA"});
  c->SetKeepSearchCase(true);
  ShowActive(f);
  c->SetFocus();
  Type(u8"ba");
  Pump();
  // The two typed letters keep their lower case and just the completed tail comes from the item.
  // Without this setting the item's own spelling replaces them, as "bl" became "Blueberry" above.
  EXPECT_EQ(Shown(c), std::make_pair(AnsiString("baNANA"), AnsiString("NANA")));
}

}  // namespace
}  // namespace framedtest
