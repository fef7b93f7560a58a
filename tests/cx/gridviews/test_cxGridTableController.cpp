// The table controller driven over the contact book as a user drives it, and its rules
// for walking records and items, paging and deleting.
#include "cx/base/cxControls.h"
#include "cx/editors/text/cxTextEdit.h"
#include "tests/cx/gridviews/tableview_fixture.h"
#include "tests/support/gui/screen.h"

#include <gtest/gtest.h>

#include <set>

using namespace tabletest;

namespace {

// The view of 100,000 contacts in a grid on an active form, the name cell focused.
class ContactBookController : public TTableViewTest {
 protected:
  // The contacts, the search option and the focus on row 0 are in place before the view is hosted,
  // so a test can still change options or the editor class between this set-up and Open.
  void SetUp() override {
    TTableViewTest::SetUp();
    LoadContacts(view);
    view->TableOptionsBehavior()->SetIncSearch(true);
    view->DataController()->ChangeFocusedRowIndex(0);
  }
  // Until this runs controller is null, so Shown and the direct controller calls need Open first.
  // Hosting comes before the cell focus, and the keys sent by the tests then act on the name cell
  // of row 0.
  void Open() {
    Host(view);
    controller = view->GetTableController();
    controller->SetFocusedItem(name);
  }
  // The index counts from 0 while the contact names count from 1, so 联系人1 is row 0 and 联系人50 is
  // row 49.
  int Focused() { return view->DataController()->GetFocusedRowIndex(); }
  // The page size comes from the live layout, so the paging tests derive their numbers from it
  // instead of fixing a count of rows.
  int Shown() { return controller->GetViewInfo()->GetVisibleRecordCount(); }
  // A set makes the comparison independent of the order in which the data controller lists its
  // selected rows.
  std::set<int> Selected() {
    std::set<int> out;
    for (int i = 0; i < view->DataController()->GetSelectedCount(); ++i)
      out.insert(view->DataController()->GetSelectedRowIndex(i));
    return out;
  }

  TcxCustomGridTableController* controller = nullptr;
};

TEST_F(ContactBookController, TypingSearchesTheFocusedColumnIncrementally) {
  Open();
  // Rows 0 to 3 hold 联系人1 to 联系人4, so the first name that starts with the typed text is in row 4.
  Type(u8"联系人5");
  Pump();
  EXPECT_EQ(Focused(), 4);
  EXPECT_EQ(controller->GetIncSearchingText(), "联系人5");
  // The character extends the running search text to 联系人50, whose first match is row 49.
  Type(u8"0");
  Pump();
  EXPECT_EQ(Focused(), 49);
  // Shortening the text does not search again from the top: row 49 still starts with 联系人5, so the
  // focus stays there and does not return to row 4.
  Key(VK_BACK);
  Pump();
  EXPECT_EQ(controller->GetIncSearchingText(), "联系人5");
  EXPECT_EQ(Focused(), 49);
  // Backspace after a double-byte character used to leave its lead byte behind.
  Key(VK_BACK);
  Pump();
  EXPECT_EQ(controller->GetIncSearchingText(), "联系人");
  // No contact starts with the longer text: the text, the focus and the editor stay.
  Type(u8"x");
  Pump();
  EXPECT_EQ(controller->GetIncSearchingText(), "联系人");
  EXPECT_EQ(Focused(), 49);
  EXPECT_FALSE(name->IsEditing());
  // Esc ends the search itself, where Backspace merely shortened its text.
  Key(VK_ESCAPE);
  Pump();
  EXPECT_FALSE(controller->GetIsIncSearching());
}

TEST_F(ContactBookController, PageDownAndCtrlEndReachTheEnd) {
  Open();
  const int page = Shown();
  // On a page of one record the first Page Down would have nowhere to go within the page, and the
  // index arithmetic below would prove nothing.
  ASSERT_GT(page, 2);
  Key(VK_NEXT);
  Pump();
  // The first Page Down moves the focus within the page and does not scroll. With a page of 10 the
  // focus goes from 0 to 9 and the top record stays 0.
  EXPECT_EQ(Focused(), page - 1);
  EXPECT_EQ(controller->TopRecordIndex(), 0);
  // From the last shown record a page scrolls and the new last record takes the focus.
  Key(VK_NEXT);
  Pump();
  // With a page of 10 the top goes from 0 to 10 and the focus from 9 to 19, so consecutive pages
  // do not share a record.
  EXPECT_EQ(controller->TopRecordIndex(), page);
  EXPECT_EQ(Focused(), 2 * page - 1);
  // Page Up mirrors this: from the last shown record it goes to the first shown one, and the next
  // press scrolls back a whole page.
  Key(VK_PRIOR);
  Pump();
  EXPECT_EQ(Focused(), page);
  Key(VK_PRIOR);
  Pump();
  EXPECT_EQ(controller->TopRecordIndex(), 0);
  EXPECT_EQ(Focused(), 0);
  KeyWith(VK_CONTROL, VK_END);
  Pump();
  EXPECT_EQ(Focused(), kContacts - 1);
  // The last page is kept full, so the top record stops a page short of the count: with 100,000
  // contacts and a page of 10 it is 99,990, not 99,999.
  EXPECT_EQ(controller->TopRecordIndex(), kContacts - page);
  EXPECT_TRUE(controller->IsFinish());
  // The scroll bar stands at its end with the last page.
  TcxControlScrollBar* bar = view->GetSite()->VScrollBar();
  EXPECT_EQ(bar->Position(), kContacts - page);
  // Max is the last record covered by the thumb and not the greatest position. With a page of 10
  // the position 99,990 plus 10 less 1 gives 99,999.
  EXPECT_EQ(bar->Position() + bar->PageSize() - 1, bar->Max());
  KeyWith(VK_CONTROL, VK_HOME);
  Pump();
  EXPECT_EQ(Focused(), 0);
  EXPECT_EQ(controller->TopRecordIndex(), 0);
  EXPECT_TRUE(controller->IsStart());
  EXPECT_EQ(bar->Position(), 0);
}

TEST_F(ContactBookController, TheTopRecordStaysWithinTheRecordsAndTheScrollBarFollowsIt) {
  Open();
  const int page = Shown();
  // An index past the end is pulled back to the start of the last full page, and a negative one to
  // 0; neither raises an error.
  controller->SetTopRecordIndex(kContacts * 2);
  EXPECT_EQ(controller->TopRecordIndex(), kContacts - page);
  controller->SetTopRecordIndex(-5);
  EXPECT_EQ(controller->TopRecordIndex(), 0);
  // The bar counts records one for one, so its position and the top record index are the same
  // number, and its range is the full record count rather than the page.
  controller->SetScrollBarPos(300);
  EXPECT_EQ(controller->TopRecordIndex(), 300);
  EXPECT_EQ(controller->GetScrollBarPos(), 300);
  EXPECT_EQ(controller->GetScrollBarRecordCount(), kContacts);
  // Dragging the thumb and a page click on the bar move the records with it.
  int position = 5000;
  // The position is passed in and out. For a thumb drag it brings the wanted top record; for page
  // and line steps the controller writes the new position back, which the next call then starts
  // from.
  controller->Scroll(sbVertical, scTrack, position);
  EXPECT_EQ(controller->TopRecordIndex(), 5000);
  controller->Scroll(sbVertical, scPageDown, position);
  EXPECT_EQ(position, 5000 + page);
  EXPECT_EQ(controller->TopRecordIndex(), position);
  // One line is one record: with a page of 10 the position goes from 5010 to 5009.
  controller->Scroll(sbVertical, scLineUp, position);
  EXPECT_EQ(position, 5000 + page - 1);
  // Going back to 300 puts record 1000 below the page, so that the focus change has to scroll
  // downwards.
  controller->SetScrollBarPos(300);
  // Focusing a record below the page brings it to the bottom of the page.
  controller->ChangeFocusedRecordIndex(1000);
  Pump();
  // The scroll is the smallest that shows the record. With a page of 10 the top becomes 991 and
  // the page shows 991 to 1000.
  EXPECT_EQ(controller->TopRecordIndex(), 1000 - page + 1);
}

TEST_F(ContactBookController, ACellIsEditedInPlaceAndPosted) {
  name->SetPropertiesClass(TcxTextEditProperties::StaticClass());
  Open();
  // Enter opens the editor here, and the second Enter below closes it and hands its text to the
  // data controller.
  Key(VK_RETURN);
  Pump();
  ASSERT_TRUE(name->IsEditing());
  TcxCustomEdit* edit = controller->EditingController()->Edit();
  ASSERT_NE(edit, nullptr);
  EXPECT_TRUE(edit->Focused());
  EXPECT_EQ(VarToStr(edit->EditValue()), "联系人1");
  // The editor holds 联系人1 at this point, and the value expected below is the typed text alone:
  // typing replaces the old value and is not appended to it.
  Type(u8"张三");
  Key(VK_RETURN);
  Pump();
  EXPECT_FALSE(name->IsEditing());
  EXPECT_EQ(VarToStr(view->DataController()->GetValue(0, name->Index())), "张三");
  // Closing the editor leaves the record itself in edit state. Moving to another record ends that
  // state and keeps the value, so the last two checks belong together.
  Key(VK_DOWN);
  Pump();
  EXPECT_EQ(Focused(), 1);
  EXPECT_FALSE(view->DataController()->IsEditing());
  EXPECT_EQ(VarToStr(view->DataController()->GetValue(0, name->Index())), "张三");
}

// A character typed on a cell opened the editor on the old value and was dropped: "xy"
// typed on a cell left "y".
TEST_F(ContactBookController, TypingOnACellReplacesItsValueFromTheFirstCharacter) {
  name->SetPropertiesClass(TcxTextEditProperties::StaticClass());
  // With incremental search on, typed characters would go to the search and no editor would open,
  // as the first test shows.
  view->TableOptionsBehavior()->SetIncSearch(false);
  Open();
  // The value is read from the data controller and not from the editor, so it shows what was
  // really posted.
  auto posted = [&](int ARow) { return VarToStr(view->DataController()->GetValue(ARow, name->Index())); };
  Type(u8"xy");
  Pump();
  // The editor has to be open already while the text is being typed, since no Enter was sent
  // before it.
  ASSERT_TRUE(name->IsEditing());
  Key(VK_RETURN);
  Pump();
  EXPECT_EQ(posted(0), "xy");
  // A double-byte character reaches the editor whole.
  Key(VK_DOWN);
  Type(u8"张三");
  Key(VK_RETURN);
  Pump();
  EXPECT_EQ(posted(1), "张三");
  // Backspace opens the editor too, and takes the whole value.
  Key(VK_DOWN);
  // A single Backspace is enough to empty the cell: it opens the editor and acts on the whole
  // value, not on its last character.
  Key(VK_BACK);
  Key(VK_RETURN);
  Pump();
  EXPECT_EQ(posted(2), "");
}

TEST_F(ContactBookController, EscDiscardsTheTypingFirstAndTheRecordEditThen) {
  name->SetPropertiesClass(TcxTextEditProperties::StaticClass());
  Open();
  Key(VK_RETURN);
  Type(u8"张三");
  Key(VK_RETURN);
  Pump();
  // Editing has two levels. Enter closed the cell editor and stored 张三, yet the record is still
  // being edited and can be taken back as a whole.
  ASSERT_TRUE(view->DataController()->IsEditing());
  Key(VK_RETURN);
  Type(u8"王五");
  Key(VK_ESCAPE);
  Pump();
  // The first Esc drops just the open editor with its 王五. The record stays in edit state with the
  // 张三 stored before.
  EXPECT_FALSE(name->IsEditing());
  EXPECT_TRUE(view->DataController()->IsEditing());
  EXPECT_EQ(VarToStr(view->DataController()->GetValue(0, name->Index())), "张三");
  // With no editor open, Esc cancels the record edit, which brings back the value from before both
  // edits.
  Key(VK_ESCAPE);
  Pump();
  EXPECT_FALSE(view->DataController()->IsEditing());
  EXPECT_EQ(VarToStr(view->DataController()->GetValue(0, name->Index())), "联系人1");
}

TEST_F(ContactBookController, ShiftAndCtrlSelect) {
  view->TableOptionsSelection()->SetMultiSelect(true);
  Open();
  // The selection runs from the anchor, row 0, to the focus, so two steps down give rows 0 to 2.
  KeyWith(VK_SHIFT, VK_DOWN);
  KeyWith(VK_SHIFT, VK_DOWN);
  Pump();
  EXPECT_EQ(Focused(), 2);
  EXPECT_EQ(Selected(), (std::set<int>{0, 1, 2}));
  // Ctrl moves the focus alone: row 3 is focused but not selected, which leaves the following
  // toggle something to add.
  KeyWith(VK_CONTROL, VK_DOWN);
  Pump();
  EXPECT_EQ(Focused(), 3);
  EXPECT_EQ(Selected(), (std::set<int>{0, 1, 2}));
  // Ctrl+Space toggles the focused record; its space is not typed into the search.
  KeyWith(VK_CONTROL, VK_SPACE);
  Pump();
  EXPECT_EQ(Selected(), (std::set<int>{0, 1, 2, 3}));
  EXPECT_FALSE(controller->GetIsIncSearching());
  // A plain arrow drops the whole selection and selects the record it arrives at.
  Key(VK_DOWN);
  Pump();
  EXPECT_EQ(Selected(), (std::set<int>{4}));
  KeyWith(VK_CONTROL, 'A');
  Pump();
  EXPECT_EQ(view->DataController()->GetSelectedCount(), kContacts);
}

// ---------------------------------------------------------------------------------

TEST(TableControllerWalk, FindNextIndexCyclesAndStops) {
  // The first five fields are the input and the last three the expected result. A focused index of
  // -1 means that there is no starting record.
  struct Case {
    int focused, count;
    bool forward, cycle;
    std::set<int> accepted;
    bool found;
    int index;
    bool cycleChanged;
  };
  const std::set<int> all{0, 1, 2, 3, 4};
  // The walk starts beside the focused index and ends when it is back there. From 2 of 5,
  // accepting just 1, it tries 3, 4, 0 and 1 and reports a wrap; accepting just 2 it fails, as the
  // start itself does not count. From -1 a forward walk begins at 0 and a cycling backward walk at
  // 4, neither counted as a wrap unless the whole round finds nothing.
  for (const Case& c : {
           Case{-1, 0, true, true, all, false, -1, false},
           Case{-1, 5, true, false, all, true, 0, false},
           Case{-1, 5, false, false, all, false, -1, false},
           Case{-1, 5, false, true, all, true, 4, false},
           Case{4, 5, true, false, all, false, -1, false},
           Case{4, 5, true, true, all, true, 0, true},
           Case{0, 5, false, true, all, true, 4, true},
           Case{2, 5, true, true, {1}, true, 1, true},
           Case{2, 5, true, true, {2}, false, -1, true},
           Case{-1, 5, false, true, {}, false, -1, true},
           Case{-1, 5, true, true, {}, false, -1, true},
           Case{1, 5, true, false, {3}, true, 3, false},
       }) {
    // The start value -2 matches no expected index, so a success that leaves the index unwritten
    // is caught.
    int index = -2;
    bool cycleChanged = false;
    const bool found = TcxCustomGridTableController::FindNextIndex(
        c.focused, c.count, c.forward, c.cycle, [&c](int i) { return c.accepted.count(i) > 0; }, index, cycleChanged);
    SCOPED_TRACE(testing::Message() << "focused " << c.focused << " forward " << c.forward << " cycle " << c.cycle);
    EXPECT_EQ(found, c.found);
    // The index is compared on success alone; the -1 in the failing rows of the table is not
    // checked.
    if (found) {
      EXPECT_EQ(index, c.index);
    }
    EXPECT_EQ(cycleChanged, c.cycleChanged);
  }
}

// The view is not hosted here: there is no window and no message loop, and the controller's
// methods are called directly. The rules are thus tested apart from painting and keyboard focus.
class TableControllerRules : public TTableViewTest {
 protected:
  void SetUp() override {
    TTableViewTest::SetUp();
    name = view->Add("Name");
    city = view->Add("City");
    // The items are walked in the order they are added, which makes name the first cell of a
    // record and age the last. The Tab cases depend on this.
    age = view->Add("Age", TcxIntegerValueType::Class());
    view->DataController()->SetRecordCount(5);
    view->DataController()->ChangeFocusedRowIndex(0);
    controller = view->GetTableController();
  }
  // The key goes straight to the controller, so its effect is complete on return and no Pump is
  // needed.
  void Press(Word AKey, TShiftState AShift = {}) { controller->DoKeyDown(AKey, AShift); }
  TcxCustomGridTableController* controller = nullptr;
};

TEST_F(TableControllerRules, TabLeavesTheLastCellOnlyWithGoToNextRecordFromLastCell) {
  // This makes Tab a cell movement; the option switched in the loop decides just what happens at
  // the edge of a record.
  view->TableOptionsBehavior()->SetFocusCellOnTab(true);
  struct Case {
    bool fromLastCell;
    int startRow;
    TcxCustomGridTableItem* startItem;
    TShiftState shift;
    int row;
    TcxCustomGridTableItem* item;
  };
  // With the option on, Tab on age in row 0 goes to name in row 1, and Shift+Tab goes the same way
  // back. With it off the focus stays at the edge, while a step inside the record, from name to
  // city, still works.
  for (const Case& c : {
           Case{false, 0, age, {}, 0, age},
           Case{true, 0, age, {}, 1, name},
           Case{false, 1, name, TShiftState{ssShift}, 1, name},
           Case{true, 1, name, TShiftState{ssShift}, 0, age},
           Case{false, 0, name, {}, 0, city},
       }) {
    view->TableOptionsBehavior()->SetGoToNextRecordFromLastCell(c.fromLastCell);
    // Row and item are both set anew, so a case does not depend on where the previous one left the
    // focus.
    controller->ChangeFocusedRecordIndex(c.startRow);
    controller->SetFocusedItem(c.startItem);
    Press(VK_TAB, c.shift);
    SCOPED_TRACE(testing::Message() << "from last cell " << c.fromLastCell << " start " << c.startRow);
    EXPECT_EQ(controller->GetFocusedRecordIndex(), c.row);
    EXPECT_EQ(controller->FocusedItem(), c.item);
  }
}

TEST_F(TableControllerRules, DeletingAsksForOneOrSeveralRecords) {
  view->TableOptionsSelection()->SetMultiSelect(true);
  // The field text is the question expected, answer is what the replaced message box returns, and
  // rowsLeft counts from five records.
  struct Case {
    std::set<int> selected;
    int focused;
    const char* text;
    int answer;
    int rowsLeft;
  };
  // The singular question needs the focused record to be the sole selected one, or no selection at
  // all, when the focused record is deleted. Row 2 selected with the focus on row 1 gets the
  // plural question although one record is selected. Cancel leaves the five records as they were.
  for (const Case& c : {
           Case{{1}, 1, "删除记录?", IDOK, 4},
           Case{{2}, 1, "删除全部选定记录?", IDCANCEL, 5},
           Case{{1, 2}, 1, "删除全部选定记录?", IDOK, 3},
           Case{{}, 1, "删除记录?", IDOK, 4},
       }) {
    // Earlier cases have deleted records, so the count is restored first. The selection is cleared
    // and built after the focus is set, so that it holds exactly the rows of the case.
    view->DataController()->SetRecordCount(5);
    controller->ChangeFocusedRecordIndex(c.focused);
    view->DataController()->ClearSelection();
    for (int row : c.selected) view->DataController()->ChangeRowSelection(row, true);
    AnsiString asked, caption;
    UINT flags = 0;
    // The handler stands in for the modal box, which would otherwise wait for a user. It holds
    // references to the locals of this round.
    SetMessageBoxHandler([&](const AnsiString& AText, const AnsiString& ACaption, UINT AFlags) {
      asked = AText;
      caption = ACaption;
      flags = AFlags;
      return c.answer;
    });
    Press(VK_DELETE);
    // It has to be removed before those locals go out of scope, or a later message box would write
    // through dead references.
    SetMessageBoxHandler(nullptr);
    SCOPED_TRACE(c.text);
    EXPECT_EQ(asked, c.text);
    EXPECT_EQ(caption, "提示");
    EXPECT_EQ(flags, static_cast<UINT>(MB_OKCANCEL | MB_ICONQUESTION));
    EXPECT_EQ(view->DataController()->GetRowCount(), c.rowsLeft);
  }
}

TEST_F(TableControllerRules, MovingPastTheLastRecordAppendsWhenAppendingIsOn) {
  // Row 4 is the last of the five records, so the next step has no record to go to.
  controller->ChangeFocusedRecordIndex(4);
  controller->GoToNext(false);
  EXPECT_FALSE(view->DataController()->IsEditing());
  view->TableOptionsData()->SetAppending(true);
  controller->GoToNext(false);
  // The edit state is a set of flags, so the insert flag is tested by itself and other flags may
  // be set beside it.
  EXPECT_TRUE(view->DataController()->GetEditState() & dceInsert);
}

TEST_F(TableControllerRules, CustomizationStaysOffForADetailTemplate) {
  // The levels are built by hand: the master view sits on the top level and the tested view on a
  // level below it. That nesting is what turns the tested view into a detail template.
  form = NewForm();
  grid = new TcxGrid(form);
  grid->SetParent(form);
  auto* top = new TcxGridLevel(form);
  grid->Levels()->AddLevel(top);
  TTestTableView* master = NewView();
  master->Add("Master");
  top->SetGridView(master);
  auto* child = new TcxGridLevel(form);
  top->AddLevel(child);
  child->SetGridView(view);
  ASSERT_TRUE(view->DataController()->IsDetailTemplate());
  // The request is ignored without an error. The same call on the master succeeds below, so the
  // refusal comes from the role as a template and not from the way the views were built.
  controller->SetCustomization(true);
  EXPECT_FALSE(controller->Customization());
  master->GetTableController()->SetCustomization(true);
  EXPECT_TRUE(master->GetTableController()->Customization());
  master->GetTableController()->SetCustomization(false);
}

TEST_F(TableControllerRules, ARefusedItemLeavesTheFocus) {
  // A focus on city is needed first: with no item focused, a refused change could not be told from
  // one that cleared the focus.
  controller->SetFocusedItem(city);
  name->Options()->SetFocusing(false);
  controller->SetFocusedItem(name);
  EXPECT_EQ(controller->FocusedItem(), city);
}

}  // namespace

namespace {

class TableControllerScreens : public TTableViewTest {};

// With no records the background names the fact in the middle of the records area.
TEST_F(TableControllerScreens, NoRecordsShowTheirTextCentredInTheRecordsArea) {
  // TColor stores blue, green and red from the high byte down, so this is a light tone with red
  // F0, green F0 and blue E0. Against it the black text is the dark part of the picture.
  constexpr TColor kBackground = 0x00E0F0F0;
  auto* style = new TcxStyle(owner);
  style->SetColor(kBackground);
  style->SetTextColor(clBlack);
  view->Styles()->SetBackground(style);
  view->Add("Name");
  Host(view, 360, 200);
  auto* info = view->GetTableController()->GetViewInfo();
  TRect area;
  info->GetRecordsAreaBounds(area);
  // The records area is in client coordinates of the site while the picture is measured in screen
  // coordinates, so the corner is converted and the size added to it.
  const TPoint tl = view->GetSite()->ClientToScreen(TPoint(area.Left, area.Top));
  const TRect screen(tl.X, tl.Y, tl.X + area.Width(), tl.Y + area.Height());
  // The returned test keeps a reference to the picture and must not outlive it.
  auto ink = [](const testsupport::TScreenShot& s) { return [&s](int x, int y) { return s.Dark(x, y); }; };
  // The condition asks for some ink in the area, so the measurements below are not taken from a
  // window whose text is not painted yet.
  testsupport::TScreenShot shot =
      testsupport::ShotWhen([&](const testsupport::TScreenShot& s) { return !IsRectEmpty(s.InkBox(screen, ink(s))); });
  const TRect box = shot.InkBox(screen, ink(shot));
  // The centres are compared with a play of 3 pixels, because halving whole pixels rounds and the
  // ink of the glyphs need not fill their text box evenly.
  EXPECT_NEAR((box.Left + box.Right) / 2, (screen.Left + screen.Right) / 2, 3);
  EXPECT_NEAR((box.Top + box.Bottom) / 2, (screen.Top + screen.Bottom) / 2, 3);
  EXPECT_GT(box.Width(), 60) << "the whole text, not a stray pixel";
  // A point two pixels inside the corner lies clear of the centred text and shows the plain
  // background of the style.
  EXPECT_EQ(shot.At(screen.Left + 2, screen.Top + 2), ColorToRGB(kBackground));
}

}  // namespace

// ---------------------------------------------------------------------------------
// Record selection

namespace {

// Mouse presses and releases are played by calling the controller's selection rules with hand-made
// hit tests, so no window or real mouse is involved.
class TableSelection : public TableControllerRules {
 protected:
  void SetUp() override {
    TableControllerRules::SetUp();
    view->DataController()->SetRecordCount(10);
    view->TableOptionsSelection()->SetMultiSelect(true);
  }
  // The anchor is the fixed end of a later Shift range. It is set after the rows, so the value
  // given by the case is the one in force.
  void Select(const std::set<int>& ARows, int AAnchor) {
    TcxCustomDataController* data = view->DataController();
    data->ClearSelection();
    for (int row : ARows) data->ChangeRowSelection(row, true);
    data->SetSelectionAnchor(AAnchor);
  }
  std::set<int> Selected() {
    std::set<int> out;
    for (int i = 0; i < view->DataController()->GetSelectedCount(); ++i)
      out.insert(view->DataController()->GetSelectedRowIndex(i));
    return out;
  }
  // A press focuses its record first, as the pressed cell does.
  void PressOn(int ARow, TShiftState AShift) {
    controller->ChangeFocusedRecordIndex(ARow);
    TcxGridRecordHitTest hit;
    hit.SetGridRecord(view->GetTableViewData()->GetRecord(ARow));
    // The controller is first asked whether the multiple selection rules apply to this hit and
    // shift state, and the selection step runs just when they do.
    if (controller->CanProcessMultiSelectAtHitTest(&hit, AShift)) controller->DoMouseDownSelection(&hit, AShift);
  }
  void ReleaseOn(int ARow, TShiftState AShift) {
    TcxGridRecordHitTest hit;
    hit.SetGridRecord(view->GetTableViewData()->GetRecord(ARow));
    if (controller->CanProcessMultiSelectAtHitTest(&hit, AShift)) controller->DoMouseUpSelection(&hit, AShift);
    // This runs whether or not the release was handled, so a postponed press cannot carry over
    // into the next case.
    controller->ClearPostponedSelection();
  }
};

TEST_F(TableSelection, APressOnASelectedRecordWaitsForTheRelease) {
  const TShiftState ctrl{ssCtrl}, shift{ssShift}, shiftCtrl{ssShift, ssCtrl}, ctrlDouble{ssCtrl, ssDouble};
  struct Case {
    const char* what;
    std::set<int> selected;
    int anchor;
    TShiftState shift;
    int pressed, released;
    std::set<int> afterPress, afterRelease;
  };
  // A press on a selected record may begin a drag, so the change waits: with 2, 5 and 7 selected,
  // a plain press on 5 keeps the three, a release on 5 leaves 5 alone, and a release on 6 changes
  // nothing. A Ctrl double click toggles at the press, and the release must not toggle back. For
  // Shift the range runs from anchor 2 to 5; it replaces row 8 or, with Ctrl, is added to it.
  for (const Case& c : {
           Case{"plain click on a selected record", {2, 5, 7}, 2, {}, 5, 5, {2, 5, 7}, {5}},
           Case{"plain press, release elsewhere", {2, 5, 7}, 2, {}, 5, 6, {2, 5, 7}, {2, 5, 7}},
           Case{"plain click on an unselected record", {2, 7}, 2, {}, 5, 5, {5}, {5}},
           Case{"Ctrl click on a selected record", {2, 5, 7}, 2, ctrl, 5, 5, {2, 5, 7}, {2, 7}},
           Case{"Ctrl double click toggles at the press", {2, 5, 7}, 2, ctrlDouble, 5, 5, {2, 7}, {2, 7}},
           Case{"Ctrl click adds", {2}, 2, ctrl, 5, 5, {2, 5}, {2, 5}},
           Case{"Shift click replaces with the range", {8}, 2, shift, 5, 5, {2, 3, 4, 5}, {2, 3, 4, 5}},
           Case{"Shift+Ctrl click adds the range", {8}, 2, shiftCtrl, 5, 5, {2, 3, 4, 5, 8}, {2, 3, 4, 5, 8}},
       }) {
    SCOPED_TRACE(c.what);
    Select(c.selected, c.anchor);
    PressOn(c.pressed, c.shift);
    EXPECT_EQ(Selected(), c.afterPress);
    ReleaseOn(c.released, c.shift);
    EXPECT_EQ(Selected(), c.afterRelease);
  }
}

TEST_F(TableSelection, LeavingTheViewUnselectsOnlyALoneFocusedRecord) {
  // The focus is on row 3 in both pairs. Selected alone, that row is just the trace of the focus
  // and is cleared; together with row 4 it is a real multiple selection and is kept.
  for (const auto& [selected, left] :
       {std::pair{std::set<int>{3}, std::set<int>{}}, std::pair{std::set<int>{3, 4}, std::set<int>{3, 4}}}) {
    controller->ChangeFocusedRecordIndex(3);
    Select(selected, 3);
    controller->CheckFocusedRecordSelectionWhenExit(controller->GetFocusedRecord());
    EXPECT_EQ(Selected(), left);
  }
}

TEST_F(TableSelection, WithoutMultiSelectTheRulesLeaveTheSelectionAlone) {
  // The set-up of this fixture turns multiple selection on, so it is turned off here. Both
  // questions, for the mouse and for a key, must then answer no even with Shift held.
  view->TableOptionsSelection()->SetMultiSelect(false);
  TcxGridRecordHitTest hit;
  controller->ChangeFocusedRecordIndex(4);
  hit.SetGridRecord(view->GetTableViewData()->GetRecord(4));
  EXPECT_FALSE(controller->CanProcessMultiSelectAtHitTest(&hit, TShiftState{ssShift}));
  EXPECT_FALSE(controller->CanProcessMultiSelectOnKey(VK_NEXT, TShiftState{ssShift}, true));
}

TEST_F(ContactBookController, ShiftPageDownSelectsTheRangeAndCtrlPageDownKeepsIt) {
  view->TableOptionsSelection()->SetMultiSelect(true);
  Open();
  const int page = Shown();
  // The range goes from the anchor, row 0, to the last shown record, which makes exactly one page
  // of rows.
  KeyWith(VK_SHIFT, VK_NEXT);
  Pump();
  EXPECT_EQ(Selected().size(), static_cast<size_t>(page));
  KeyWith(VK_CONTROL, VK_NEXT);
  Pump();
  EXPECT_EQ(Focused(), 2 * page - 1);
  EXPECT_EQ(Selected().size(), static_cast<size_t>(page));
  // The anchor moved with Ctrl: Shift now selects from there.
  KeyWith(VK_SHIFT, VK_UP);
  Pump();
  EXPECT_EQ(Selected(), (std::set<int>{2 * page - 2, 2 * page - 1}));
}

TEST_F(ContactBookController, DraggingBelowTheRecordsKeepsSelectingEveryFiftyMilliseconds) {
  view->TableOptionsSelection()->SetMultiSelect(true);
  view->TableOptionsBehavior()->SetMouseDragSelection(true);
  Open();
  const int page = Shown();
  TRect area;
  controller->GetViewInfo()->GetRecordsAreaBounds(area);
  // The press that starts a drag holds the mouse; the hand then leaves below the records.
  view->GetSite()->SetMouseCapture(true);
  controller->BeginMouseSelection(nullptr);
  // The point is 10 pixels below the records area. Leaving the area while selecting is what starts
  // the scroll timer checked next.
  MoveTo(view->GetSite()->ClientToScreen(TPoint(area.Left + 5, area.Bottom + 10)));
  ASSERT_NE(controller->SelectionScrollTimer(), nullptr);
  EXPECT_EQ(controller->SelectionScrollDirection(), 4);
  // One period of the timer moves the focus down by one record, to the first one below the page.
  Wait(50);
  EXPECT_EQ(Focused(), page);
  Wait(50);
  EXPECT_EQ(Focused(), page + 1);
  // After two periods the page has scrolled by two. With a page of 10 the focus is on 11 and the
  // page shows 2 to 11.
  EXPECT_EQ(controller->TopRecordIndex(), 2);
  std::set<int> expected;
  // The range still starts at row 0, although that row has scrolled out of view.
  for (int i = 0; i <= page + 1; ++i) expected.insert(i);
  EXPECT_EQ(Selected(), expected);
  // The release must stop the timer as well as the selection, or the records would go on scrolling
  // with no button held.
  controller->MouseUp(mbLeft, {}, area.Left + 5, area.Bottom + 10);
  view->GetSite()->SetMouseCapture(false);
  EXPECT_EQ(controller->SelectionScrollTimer(), nullptr);
  EXPECT_FALSE(controller->IsMouseSelecting());
}

}  // namespace

// ---------------------------------------------------------------------------------
// The in-place editor

namespace {

// The text editor class is assigned before a test calls Open, so the name cell has an in-place
// editor from the start.
class ContactBookEditor : public ContactBookController {
 protected:
  void SetUp() override {
    ContactBookController::SetUp();
    name->SetPropertiesClass(TcxTextEditProperties::StaticClass());
  }
  // The editor is asked for anew at each call. Open must have run, because controller is null
  // before it.
  TcxCustomEdit* Edit() { return controller->EditingController()->Edit(); }
};

TEST_F(ContactBookEditor, AnAlwaysShownEditorStaysAndReloadsOnAnotherRecord) {
  view->TableOptionsBehavior()->SetAlwaysShowEditor(true);
  Open();
  Key(VK_RETURN);
  Pump();
  ASSERT_TRUE(name->IsEditing());
  TcxCustomEdit* edit = Edit();
  ASSERT_NE(edit, nullptr);
  Key(VK_DOWN);
  Pump();
  EXPECT_EQ(Focused(), 1);
  // The editor object is the same one as on the first record. It is not destroyed and made again
  // but loaded with the value of row 1, 联系人2.
  EXPECT_EQ(Edit(), edit);
  EXPECT_EQ(VarToStr(edit->EditValue()), "联系人2");
}

TEST_F(ContactBookEditor, ADelayedStartOpensTheEditorOneDoubleClickTimeLater) {
  Open();
  controller->EditingController()->StartEditShowingTimer(name);
  // The wait stops one millisecond short of the interval, and the next wait adds the missing one,
  // so both sides of the limit are checked.
  Wait(static_cast<DWORD>(GetDblClickInterval()) - 1);
  EXPECT_FALSE(name->IsEditing());
  Wait(1);
  EXPECT_TRUE(name->IsEditing());
  // The timer serves for a single start and is gone once it has fired.
  EXPECT_EQ(controller->EditingController()->EditShowingTimer(), nullptr);
  // A stopped start opens nothing.
  name->SetEditing(false);
  controller->EditingController()->StartEditShowingTimer(name);
  controller->EditingController()->StopEditShowingTimer();
  Wait(static_cast<DWORD>(GetDblClickInterval()));
  EXPECT_FALSE(name->IsEditing());
}

TEST_F(ContactBookEditor, TheEditorLeavesWithItsCellAndComesBackAtTheNextPaint) {
  Open();
  Key(VK_RETURN);
  Pump();
  ASSERT_NE(Edit(), nullptr);
  const int left = Edit()->Left();
  // 30000 is where a hidden editor is parked. The check makes sure that the editor starts at a
  // real place, so the move below means something.
  ASSERT_LT(left, 30000);
  // Row 0 scrolls out of the page. The editor keeps existing and is moved out of sight at once,
  // with no Pump in between.
  controller->SetTopRecordIndex(5);
  EXPECT_EQ(Edit()->Left(), 30000);
  controller->SetTopRecordIndex(0);
  // Coming back takes a paint, because the editor is placed together with its cell; setting the
  // top record alone does not bring it back.
  Pump();
  EXPECT_EQ(Edit()->Left(), left);
}

}  // namespace

// ---------------------------------------------------------------------------------
// Parts of the table view info

namespace {

// A strip of fixed height for the stacking test. Alignment 0 puts it at the top and 1 at the
// bottom, and it has no borders, so its bounds are exactly the height given.
class TStripPart : public TcxCustomGridPartViewInfo {
  BRI_CLASS(TStripPart, TcxCustomGridPartViewInfo)
 public:
  // Passing the view info to the base class is enough to register the part there; the test does
  // not add it anywhere else.
  TStripPart(TcxCustomGridTableViewInfo* AInfo, int AAlignment, int AHeight)
      : TcxCustomGridPartViewInfo(AInfo), alignment_(AAlignment), height_(AHeight) {}
  int GetAlignment() override { return alignment_; }
  // The part is stretched over the whole width of the view info, so the 50 from CalculateWidth
  // does not show in its bounds.
  bool IsAutoWidth() override { return true; }
  const TClassInfo* GetHitTestClass() override { return TcxGridViewNoneHitTest::StaticClass(); }
  TColor GetBorderColor(TcxBorder) override { return clNone; }
  int GetBorderWidth(TcxBorder) override { return 0; }

 protected:
  int CalculateHeight() override { return height_; }
  int CalculateWidth() override { return 50; }

 private:
  int alignment_, height_;
};

TEST_F(TableControllerScreens, PartsStackFromTheTopAndFromTheBottomInTheirOrder) {
  view->Add("Name");
  Host(view, 300, 200);
  auto* info = view->GetTableController()->GetViewInfo();
  struct Strip {
    int alignment, height;
  };
  // Top and bottom strips alternate, so the result shows that each side is stacked by itself in
  // the order of creation.
  const std::vector<Strip> strips{{0, 20}, {1, 15}, {0, 10}, {1, 5}};
  std::vector<TStripPart*> parts;
  for (const Strip& s : strips) parts.push_back(new TStripPart(info, s.alignment, s.height));
  // Hosting came before the parts existed, so the layout has to be calculated again before their
  // bounds mean anything.
  info->MainCalculateInSite();
  const TRect all = info->Bounds();
  // A later top part lies below the earlier ones, a later bottom part above them.
  const std::vector<std::pair<int, int>> expected{{all.Top, all.Top + 20},
                                                  {all.Bottom - 15, all.Bottom},
                                                  {all.Top + 20, all.Top + 30},
                                                  {all.Bottom - 20, all.Bottom - 15}};
  for (size_t i = 0; i < parts.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(parts[i]->Bounds().Top, expected[i].first);
    EXPECT_EQ(parts[i]->Bounds().Bottom, expected[i].second);
    EXPECT_EQ(parts[i]->Bounds().Left, all.Left);
    EXPECT_EQ(parts[i]->Bounds().Right, all.Right);
  }
  TRect records;
  info->GetRecordsAreaBounds(records);
  // The records get what the strips leave: 20 and 10 are taken at the top, 15 and 5 at the bottom.
  EXPECT_EQ(records.Top, all.Top + 30);
  EXPECT_EQ(records.Bottom, all.Bottom - 20);
  // The test made the parts and frees them itself. A freed part takes itself off the list of the
  // view info, as the count below shows.
  for (TStripPart* part : parts) part->Free();
  ASSERT_EQ(info->GetPartCount(), 1) << "the freed parts left; the filter box stays";
  EXPECT_TRUE(info->GetParts(0) == info->FilterViewInfo());
}

}  // namespace
