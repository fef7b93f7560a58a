// The custom table view: item lists, loading order, notices, drawing predicates, stored
// layout and the clipboard; the contact book of 100,000 contacts from SQLite.
#include "tests/cx/gridviews/tableview_fixture.h"

#include "cx/gridviews/filter/cxFilterControlDialog.h"
#include "platform/vcl/clipbrd.h"

#include <gtest/gtest.h>

using namespace tabletest;

namespace {

using TableView = TTableViewTest;

// n records in a grid whose records area has room for p of them, a pixel short of it and
// a pixel over: the vertical bar shows exactly when not every record fits whole, as a grid
// is made at that height (cold) and sized to it from the one before (warm).
TEST_F(TableView, TheVerticalBarShowsExactlyWhenTheRecordsDoNotFit) {
  // A view of n records in a grid of that height, on a form of its own.
  auto hosted = [&](int n, int height) {
    // Dropping the form of the call before means each cold grid is made and laid out for the first
    // time at its own height.
    FreeAndNil(form);
    view = NewView();
    view->Add("姓名");
    TcxCustomDataController* data = view->DataController();
    data->SetRecordCount(n);
    for (int i = 0; i < n; ++i) data->SetValue(i, 0, Variant("r" + IntToStr(i)));
    Host(view, 300, height);
    // The result belongs to the view just made, so a caller must replace any info pointer it kept
    // from an earlier call.
    return view->GetTableController()->GetViewInfo();
  };
  TcxCustomGridTableViewInfo* info = hosted(1, 300);
  const int rh = info->RecordsViewInfo()->GetRecordHeight(0);
  TRect area;
  info->GetRecordsAreaBounds(area);
  // Taken once from a grid 300 pixels high and then added to each wanted area height. This holds
  // only while that surround stays the same at every height, which check() confirms before it
  // looks at the bar.
  const int around = grid->Height() - area.Height();  // what the grid takes beside its records
  ASSERT_GT(rh, 0);
  for (int n = 0; n <= 8; ++n) {
    std::vector<std::pair<int, int>> rooms;  // records that fit whole, and the area's height
    // With p = 3 the area is 3 * rh - 1, 3 * rh or 3 * rh + 1 pixels high, and 2, 3 and 3 records
    // fit whole. For p = 1 a pixel short, std::max keeps the count at 1 instead of 0: a single
    // record shows no bar even when it is cut.
    for (int p = 1; p <= n + 2; ++p)
      for (const int d : {-1, 0, 1}) rooms.emplace_back(d < 0 ? std::max(1, p - 1) : p, p * rh + d);
    // Captures info by reference, so it follows the view that hosted() made last.
    auto check = [&](int fit, int height, const char* how) {
      SCOPED_TRACE(std::to_string(n) + " records, an area of " + std::to_string(height) + " pixels, " + how);
      info->GetRecordsAreaBounds(area);
      // A failed ASSERT leaves only this lambda, not the test; the HasFailure() check after both
      // loops is what stops the run.
      ASSERT_EQ(area.Height(), height);
      // With n = 3, room for three gives no bar; a pixel less makes fit 2, and 3 > 2 shows it.
      EXPECT_EQ(view->GetSite()->IsVScrollBarVisible(), n > fit);
    };
    for (const auto& [fit, height] : rooms) {
      // For n = 8 this leaves out the cold grids with room for 3 to 7 records, each of which would
      // need a new form. The warm loop still goes through all of them.
      if (fit > 2 && fit < n) continue;  // cold at the small sizes and around n
      info = hosted(n, height + around);
      check(fit, height, "cold");
    }
    for (const auto& [fit, height] : rooms) {
      // The last cold grid was the tallest, (n + 2) * rh + 1, so the first warm step shrinks to
      // the smallest area and the rest grow a few pixels at a time. The bar must therefore both
      // appear and go away on a live grid.
      grid->SetHeight(height + around);
      Pump();
      check(fit, height, "warm");
    }
    // Stops at the first n that fails, as larger counts would mostly repeat the same messages.
    if (HasFailure()) return;
  }
}

TEST_F(TableView, ItemsKeepTheirIdsWhenOthersLeave) {
  TTestItem* a = view->Add("A");
  TTestItem* b = view->Add("B");
  TTestItem* c = view->Add("C");
  b->Free();
  EXPECT_EQ(a->Index(), 0);
  // C moves up from index 2 to 1 but keeps ID 2: the index is a place in the list, the ID stays
  // with the item.
  EXPECT_EQ(c->Index(), 1);
  EXPECT_EQ(a->ID(), 0);
  EXPECT_EQ(c->ID(), 2);
  // The ID 1 that B left is not used again; the new item takes the next number after the highest
  // given.
  EXPECT_EQ(view->Add("D")->ID(), 3);
  // The last ID given comes back when its item leaves.
  view->GetItem(2)->Free();
  // D was at index 2 with ID 3, so the next ID falls from 4 back to 3. The gap at 1 stays, since C
  // with the higher ID 2 is still there.
  EXPECT_EQ(view->NextItemID(), 3);
  EXPECT_EQ(view->FindItemByID(2), c);
  EXPECT_EQ(view->FindItemByID(1), nullptr);
}

TEST_F(TableView, ChangeItemIndexClampsAndRenumbersTheData) {
  TTestItem* a = view->Add("A");
  view->Add("B");
  view->Add("C");
  view->DataController()->SetRecordCount(1);
  view->DataController()->SetValue(0, 0, Variant("first"));
  // An index past the end is cut to the last place, here 2 for three items.
  a->SetIndex(99);
  EXPECT_EQ(a->Index(), 2);
  EXPECT_EQ(view->GetVisibleItem(2), a);
  EXPECT_EQ(a->VisibleIndex(), 2);
  // The value was written to column 0 and is read from column 2: the data controller's columns
  // must be renumbered together with the items, or A would show the data of another item.
  EXPECT_EQ(view->DataController()->GetDisplayText(0, 2), "first");
}

TEST_F(TableView, GroupPositionsApplyInOrderAfterLoading) {
  name = view->Add("Name");
  city = view->Add("City");
  age = view->Add("Age");
  view->BeginItemsLoading();
  // Age asks for level 1 before anything holds level 0. While items load, the positions are only
  // noted, so the order of these calls must not matter.
  age->SetGroupIndex(1);
  city->SetGroupIndex(0);
  // Still ungrouped: the noted position is applied by EndItemsLoading, not by the setter.
  EXPECT_EQ(city->GroupIndex(), -1);
  view->EndItemsLoading();
  EXPECT_EQ(city->GroupIndex(), 0);
  EXPECT_EQ(age->GroupIndex(), 1);
}

TEST_F(TableView, HiddenFocusedItemPassesTheFocusAndAShownOneTakesIt) {
  name = view->Add("Name");
  city = view->Add("City");
  TcxCustomGridTableController* c = view->GetTableController();
  // Nobody set the focus; the first item added has it.
  EXPECT_EQ(c->FocusedItem(), name);
  name->SetVisible(false);
  EXPECT_EQ(c->FocusedItem(), city);
  EXPECT_EQ(view->GetVisibleItemCount(), 1);
  city->SetVisible(false);
  // With no visible item left the focused item is null, so code that reads it has to allow for
  // that.
  EXPECT_EQ(c->FocusedItem(), nullptr);
  name->SetVisible(true);
  EXPECT_EQ(c->FocusedItem(), name);
}

TEST_F(TableView, AnEmptySelectionNoticeStillFiresSelectionChanged) {
  name = view->Add("Name");
  int fired = 0;
  struct Handler : TObject {
    int* fired;
    void Changed(TcxCustomGridTableView*) { ++*fired; }
  } handler;
  handler.fired = &fired;
  view->SetOnSelectionChanged(TcxGridCustomTableViewEvent(&handler, &Handler::Changed));
  // The info is passed as constructed, with no change entered in it; the view must not take that
  // as a reason to keep the event back.
  TcxSelectionChangedInfo info;
  view->SelectionChanged(&info);
  EXPECT_EQ(fired, 1);
}

TEST_F(TableView, InvertSelectLeavesTheFocusedCellUnselected) {
  name = view->Add("Name");
  city = view->Add("City");
  view->DataController()->SetRecordCount(2);
  view->DataController()->ChangeFocusedRowIndex(0);
  TcxCustomGridRecord* row = view->GetTableViewData()->GetRecord(0);
  view->GetTableController()->SetFocusedItem(name);
  // Not the grid's focused view: the focused cell is just another cell of the row.
  EXPECT_TRUE(view->CanDrawCellSelected(row, city, nullptr, false));
  EXPECT_TRUE(view->CanDrawCellSelected(row, name, nullptr, false));
  // With inverted selection off, the same cell of the same focused row is no longer drawn
  // selected, so the result above came from that option.
  view->TableOptionsSelection()->SetInvertSelect(false);
  EXPECT_FALSE(view->CanDrawCellSelected(row, city, nullptr, false));
}

TEST_F(TableView, DataNoticesRebuildTheRecords) {
  name = view->Add("Name");
  view->DataController()->SetRecordCount(4);
  EXPECT_EQ(view->GetTableViewData()->GetRecordCount(), 4);
  // Shrinking is checked as well as growing, and the count is read straight after the change with
  // no refresh asked for in between.
  view->DataController()->SetRecordCount(2);
  EXPECT_EQ(view->GetTableViewData()->GetRecordCount(), 2);
}

TEST_F(TableView, FilterStorageKeepsRecentFiltersInOrderAndTheActiveFlag) {
  name = view->Add("Name");
  view->DataController()->SetRecordCount(5);
  for (int i = 0; i < 5; ++i) view->DataController()->SetValue(i, 0, Variant("n" + IntToStr(i)));
  view->SetStoringName("Contacts");
  view->SetStoredParts(gspFilter);
  TcxDataFilterCriteria* f = view->DataController()->Filter();
  for (int i = 1; i <= 3; ++i) {
    // Without the Clear each round would add a condition to the last one, and the recent list
    // would hold growing filters instead of three single ones.
    f->Clear();
    f->AddItemTo(nullptr, name, foEqual, Variant("n" + IntToStr(i)), "n" + IntToStr(i));
    f->SetActive(true);
    view->Filtering()->AddFilterToMRU(nullptr);
  }
  // Switched off but not cleared, so the stored flag and the stored criteria say different things
  // and each must come back by itself.
  f->SetActive(false);
  const std::vector<TStoredValue> stored = StoreLayout(view);
  std::vector<AnsiString> names;
  // The layout also holds values of other objects; only those stored under the view's own name are
  // compared.
  for (const TStoredValue& v : stored)
    if (v.Object == "Contacts") names.push_back(v.Name);
  // The recent filters are written from the highest number down to 0. A list that takes each new
  // filter at its front, as the recent list does, then ends up with item 0 first again.
  EXPECT_EQ(names,
            (std::vector<AnsiString>{"FilterActive", "Filter", "FilterMRUItem2", "FilterMRUItem1", "FilterMRUItem0"}));
  for (const TStoredValue& v : stored)
    if (v.Name == "Filter") {
      EXPECT_EQ(VarToStr(v.Value).substr(0, 4), "Hex:");
    }

  TTestTableView* fresh = NewView();
  fresh->SetStoringName("Contacts");
  fresh->SetStoredParts(gspFilter);
  // The item has to be there before the restore, because the stored filters are conditions on it.
  fresh->Add("Name");
  fresh->DataController()->SetRecordCount(5);
  RestoreLayout(fresh, stored);
  TcxGridFilterMRUItems* mru = fresh->Filtering()->MRUItems();
  ASSERT_EQ(mru->Count(), 3);
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(mru->GetItem(i)->GetCaption(), view->Filtering()->MRUItems()->GetItem(i)->GetCaption());
  EXPECT_FALSE(fresh->DataController()->Filter()->Active());
  // Not active, yet not empty: the criteria came back without being applied.
  EXPECT_FALSE(fresh->DataController()->Filter()->IsEmpty());
}

TEST_F(TableView, DamagedFilterStorageIsAnError) {
  name = view->Add("Name");
  view->SetStoredParts(gspFilter);
  struct Case {
    const char* name;
    const char* value;
  };
  // In turn: a word that is no boolean, a value without the "Hex:" mark, digits that are not
  // hexadecimal, good hexadecimal that does not hold a filter, and a recent filter whose name has
  // no number.
  const Case cases[] = {{"FilterActive", "perhaps"},
                        {"Filter", "not hex"},
                        {"Filter", "Hex:ZZ"},
                        {"Filter", "Hex:0102030405"},
                        {"FilterMRUItemX", "Hex:00"}};
  for (const Case& c : cases)
    EXPECT_ANY_THROW(view->SetPropertyValue(c.name, Variant(c.value))) << c.name << " " << c.value;
  // The failed recent filter must not leave a half-made entry behind.
  EXPECT_EQ(view->Filtering()->MRUItems()->Count(), 0);
  Variant v;
  // Reading is as strict as writing: Q is no number, and 4 lies beyond the empty list.
  EXPECT_ANY_THROW(view->GetPropertyValue("FilterMRUItemQ", v));
  EXPECT_ANY_THROW(view->GetPropertyValue("FilterMRUItem4", v));
}

TEST_F(TableView, StoredChildrenAreTheItemsAndUnknownClassesMakeNothing) {
  view->Add("A");
  view->Add("B");
  TOwned<TStringList> children(new TStringList);
  view->GetChildrenNames(children.get());
  EXPECT_EQ(children->Count(), 2);
  EXPECT_EQ(view->CreateChild("x", "TSomethingElse"), nullptr);
  // The class name decides what is made and the first argument becomes its name; the count of 3
  // below shows that the new item also joined the view.
  TObject* made = view->CreateChild("ViewC", "TTestItem");
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(static_cast<TTestItem*>(made)->Name(), "ViewC");
  EXPECT_EQ(view->GetItemCount(), 3);
}

TEST_F(TableView, CopyWithoutVisibleItemsIsEmptyLines) {
  name = view->Add("Name");
  view->DataController()->SetRecordCount(2);
  name->SetVisible(false);
  // One empty caption line and an empty line for each of the two records make three line ends;
  // without captions two remain.
  EXPECT_EQ(view->GetCopyText(true), "\r\n\r\n\r\n");
  view->TableOptionsBehavior()->SetCopyCaptionsToClipboard(false);
  EXPECT_EQ(view->GetCopyText(true), "\r\n\r\n");
}

// ---------------------------------------------------------------------------------
// The contact book

// Before, a view on a level not shown kept the rows of its last layout while its records
// were made anew after a change of its data; freeing it asked for those records through the
// data controller it had already freed, and the program crashed.
TEST_F(TableView, AViewOnALevelNotShownGoesSafelyAfterItsDataChanged) {
  // Four changes times three ends give twelve rounds, each with a view and a form of its own.
  enum TChange { changeValue, addRows, removeAllRows, keepOneRow };
  enum TEnd { freeTheForm, freeTheView, showItAgain };
  for (TChange change : {changeValue, addRows, removeAllRows, keepOneRow})
    for (TEnd end : {freeTheForm, freeTheView, showItAgain}) {
      SCOPED_TRACE(testing::Message() << "change " << change << ", end " << end);
      view = NewView();
      view->Add("v", TcxStringValueType::Class());
      TcxCustomDataController* data = view->DataController();
      data->SetRecordCount(3);
      for (int r = 0; r < 3; ++r) data->SetValue(r, 0, Variant("v" + IntToStr(r)));
      // The view is laid out with its three rows while its level is the active one. Only then is
      // the other level shown, so the view is hidden with a layout that the change below makes out
      // of date.
      Host(view);
      TTestTableView* other = AddLevelView();
      TcxGridLevel* shown = grid->ActiveLevel();
      grid->SetActiveLevel(other->Level());
      Pump();
      switch (change) {
        case changeValue: data->SetValue(1, 0, Variant("changed")); break;
        case addRows: data->SetRecordCount(40); break;
        case removeAllRows: data->SetRecordCount(0); break;
        case keepOneRow: data->SetRecordCount(1); break;
      }
      Pump();
      // Here the view goes while its grid and form live on; the form is freed afterwards without
      // it.
      if (end == freeTheView) view->Free();
      if (end == showItAgain) {
        grid->SetActiveLevel(shown);
        Pump();
        // Compared with the data's own row count, so one check serves all four changes: 3, 40, 0
        // and 1 rows.
        EXPECT_EQ(view->GetTableViewData()->GetRecordCount(), data->GetRowCount());
      }
      // For freeTheForm this is the step under test; for the other two ends it clears the way for
      // the next round.
      FreeAndNil(form);
    }
}

// Loads the contacts into the view before each test. The base set-up runs first, so that the view
// is there to be filled; the tests below use name, city and age without adding them.
class ContactBook : public TTableViewTest {
 protected:
  void SetUp() override {
    TTableViewTest::SetUp();
    LoadContacts(view);
  }
};

TEST_F(ContactBook, AHundredThousandContactsSortAndGroup) {
  ASSERT_EQ(view->DataController()->GetRecordCount(), kContacts);
  name->SetSortOrder(soDescending);
  // Text order: "联系人99999" before "联系人99998" ... and "联系人10000" after "联系人100000".
  EXPECT_EQ(Column(view, name, 2), (std::vector<AnsiString>{"联系人99999", "联系人99998"}));
  city->SetGroupIndex(0);
  // One row for each of the five cities: records under a collapsed group are not counted.
  ASSERT_EQ(view->GetTableViewData()->GetRecordCount(), 5);  // collapsed groups
  std::vector<AnsiString> groups = Column(view, city, 5);
  // Sorting a copy gives the expected order without listing the cities here.
  std::vector<AnsiString> sorted = groups;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(groups, sorted);
  TcxCustomGridRecord* group = view->GetTableViewData()->GetRecord(0);
  EXPECT_TRUE(Is<TGroupRecord>(group));
  // Every group row shows its city in any column.
  EXPECT_EQ(group->GetDisplayText(name->Index()), groups[0]);
}

TEST_F(ContactBook, BestFitTakesTheWidestMeasuredText) {
  TcxCanvas* canvas = view->Painter()->GetCanvas();
  TcxViewParameters p;
  // The text is measured in the font the column draws its cells with; in another font the width
  // would say nothing about the fit.
  name->Styles()->GetContentParams(nullptr, p);
  canvas->SetFont(p.Font);
  const int widest = canvas->GetTextWidth("联系人100000");
  view->ApplyBestFit(name);
  // The column needs a little room beside the text, but 20 pixels or more would mean that
  // something other than the widest name was measured.
  EXPECT_GE(name->Width(), widest + 2);
  EXPECT_LT(name->Width(), widest + 20);
  // The maximum wins over the measured text, so long values in this column may be cut.
  age->SetBestFitMaxWidth(30);
  view->ApplyBestFit(age);
  EXPECT_LE(age->Width(), 30);
}

TEST_F(ContactBook, AStoredLayoutComesBackInAFreshView) {
  view->SetStoringName("Book");
  // The order becomes age, name, city, while the fresh view below adds name, city, age. Index 0
  // for its age item can therefore only come from the restore.
  age->SetIndex(0);
  city->SetVisible(false);
  name->SetSortOrder(soDescending);
  // Sorted after name, so age is the second sort key; the sort indexes 0 and 1 checked at the end
  // keep that order.
  age->SetSortOrder(soAscending);
  name->SetPropertyValue("AlignmentHorz", Variant(static_cast<Byte>(taCenter)));
  const std::vector<TStoredValue> stored = StoreLayout(view);

  TTestTableView* fresh = NewView();
  fresh->SetStoringName("Book");
  TTestItem* n = fresh->Add("姓名");
  TTestItem* c = fresh->Add("城市");
  TTestItem* a = fresh->Add("年龄", TcxIntegerValueType::Class());
  RestoreLayout(fresh, stored);
  EXPECT_EQ(a->Index(), 0);
  EXPECT_FALSE(c->Visible());
  EXPECT_EQ(n->SortOrder(), soDescending);
  EXPECT_EQ(n->SortIndex(), 0);
  EXPECT_EQ(a->SortIndex(), 1);
  // An ASSERT, as the next line reads through this pointer.
  ASSERT_NE(n->Properties(), nullptr);
  EXPECT_EQ(n->Properties()->Alignment()->Horz(), taCenter);
}

// A view whose item moves fail, as a data controller that raises would make them.
class TFailingMoveView : public TTestTableView {
  BRI_CLASS(TFailingMoveView, TTestTableView)
 public:
  explicit TFailingMoveView(TComponent* AOwner) : TTestTableView(AOwner) {}

 protected:
  // Throws for any move, so a restore gets as far as placing its items and breaks off there.
  void ChangeItemIndex(TcxCustomGridTableItem*, int) override { throw Exception("no move"); }
};

// A restore that fails while it puts the items in place ends the loading and frees the
// pending group and sort lists (the sanitizer build sees them leak or freed twice).
TEST_F(ContactBook, ARestoreThatFailsEndsTheLoading) {
  view->SetStoringName("Book");
  // Gives the restore an item to move. With the items already in their stored places it might
  // never reach the failing method.
  age->SetIndex(0);
  name->SetSortOrder(soDescending);
  city->SetGroupIndex(0);
  const std::vector<TStoredValue> stored = StoreLayout(view);

  // The owner frees the view, so there is no delete here even though the restore throws.
  auto* failing = new TFailingMoveView(owner);
  failing->SetStoringName("Book");
  TTestItem* n = failing->Add("姓名");
  TTestItem* c = failing->Add("城市");
  failing->Add("年龄", TcxIntegerValueType::Class());
  EXPECT_THROW(RestoreLayout(failing, stored), Exception);
  // Out of loading, a grouping or sort index set now takes effect at once.
  c->SetGroupIndex(0);
  // During loading this would still read -1, as in GroupPositionsApplyInOrderAfterLoading; a 0
  // shows that the loading really ended.
  EXPECT_EQ(c->GroupIndex(), 0);
  n->SetSortIndex(1);
  EXPECT_EQ(n->SortIndex(), 1);
}

TEST_F(ContactBook, RowsGoToTheClipboardAsTabsAndLines) {
  age->SetVisible(false);
  view->TableOptionsSelection()->SetMultiSelect(true);
  // Starts from nothing selected, so a row selected earlier cannot slip into the copied text.
  view->DataController()->ClearSelection();
  view->DataController()->ChangeRowSelection(0, true);
  view->DataController()->ChangeRowSelection(2, true);
  // False copies the selected rows only: rows 0 and 2 appear and row 1 between them does not.
  // GetCopyText(true) below takes all rows.
  view->CopyToClipboard(false);
  EXPECT_EQ(Clipboard()->AsText(), "姓名\t城市\r\n联系人1\t上海\r\n联系人3\t深圳\r\n");
  // A grouped view copies each group row as its one group text.
  city->SetGroupIndex(0);
  const AnsiString header = "姓名\t城市\r\n";
  const AnsiString all = view->GetCopyText(true);
  // The search starts behind the caption line, so it finds the end of the first group's line; the
  // 2 keeps that line's own "\r\n" in the compared part.
  EXPECT_EQ(all.substr(0, all.find("\r\n", header.size()) + 2), header + Column(view, city, 1)[0] + "\r\n");
}

TEST_F(ContactBook, RecentFiltersAreRememberedInTheirOrder) {
  TcxDataFilterCriteria* f = view->DataController()->Filter();
  for (const char* c : {"北京", "上海", "广州"}) {
    f->Clear();
    f->AddItemTo(nullptr, city, foEqual, Variant(c), c);
    f->SetActive(true);
    view->Filtering()->AddFilterToMRU(nullptr);
  }
  // Only the last filter is in force, and the contacts are spread evenly over five cities: 100,000
  // / 5 = 20,000 rows.
  EXPECT_EQ(view->DataController()->GetRowCount(), kContacts / 5);
  TcxGridFilterMRUItems* mru = view->Filtering()->MRUItems();
  ASSERT_EQ(mru->Count(), 3);
  EXPECT_NE(mru->GetItem(0)->GetCaption().find("广州"), AnsiString::npos);
  EXPECT_NE(mru->GetItem(2)->GetCaption().find("北京"), AnsiString::npos);
  EXPECT_EQ(mru->GetVisibleItemCount(), 2);
  // Applying a remembered filter also moves it to the front: the third entry, 北京, becomes entry 0,
  // and the rows are filtered by it.
  view->Filtering()->ApplyMRUItem(mru->GetItem(2));
  EXPECT_NE(mru->GetItem(0)->GetCaption().find("北京"), AnsiString::npos);
  EXPECT_EQ(Column(view, city, 1)[0], "北京");
}

TEST_F(ContactBook, TheBuilderOpenedFromTheViewFiltersItsRows) {
  Host(view);
  auto* link = Supports<IcxFilterControl>(view);
  ASSERT_NE(link, nullptr) << "the builder's link component must be the view";
  // Leaves name and city for the builder, while the view itself keeps its three items.
  age->Options()->SetFiltering(false);
  ASSERT_EQ(link->GetItemCount(), 2) << "only the filterable items are offered";
  ASSERT_EQ(view->GetItemCount(), 3);
  bool shown = false;
  view->SetOnFilterBuilderDialogShowing([&](TObject*) { shown = true; });
  // The script is set before the action, because the builder opens inside DoAction and is closed
  // by the script's last click. The checks after that call see the finished filter.
  Script({[&] {
    auto* dlg = dynamic_cast<TfmFilterControlDialog*>(Screen->ActiveForm());
    ASSERT_NE(dlg, nullptr) << "the navigator's Filter button opens the builder";
    TcxCustomFilterControl* c = dlg->FilterControl();
    // The condition is built as a user would do it: item first, then operator, then value. List
    // entries are looked up by their text, so their order in the lists does not matter.
    c->AddCondition(nullptr);
    c->ActivatePart(fhtItem, false);
    c->ListCloseUp(c->ListItems()->IndexOf("城市"));
    c->ActivatePart(fhtOperator, false);
    c->ListCloseUp(c->ListItems()->IndexOf("等于"));
    c->EnterFocusedValue(Variant("上海"), "上海");
    Click(CentreOf(dlg->btOk));
  }});
  view->DoAction(TcxCustomGridTableView::nbFilter);
  EXPECT_TRUE(shown);
  EXPECT_TRUE(view->DataController()->Filter()->Active());
  EXPECT_EQ(view->DataController()->GetRowCount(), kContacts / 5);
  EXPECT_EQ(Column(view, city, 1)[0], "上海");
  EXPECT_EQ(view->Filtering()->MRUItems()->Count(), 1) << "the applied filter is remembered";
}

// Buttons drawn nowhere, enabled with the grid: enough to ask the view's data link.
class TBareNavigatorOwner : public IcxNavigatorOwner {
 public:
  void NavigatorChanged(int) override {}
  TRect GetNavigatorBounds() override { return TRect(); }
  TcxCustomNavigatorButtons* GetNavigatorButtons() override { return Buttons; }
  TCanvas* GetNavigatorCanvas() override { return nullptr; }
  TWinControl* GetNavigatorControl() override { return Control; }
  bool GetNavigatorFocused() override { return false; }
  TcxLookAndFeel* GetNavigatorLookAndFeel() override { return nullptr; }
  TComponent* GetNavigatorOwner() override { return nullptr; }
  bool GetNavigatorShowHint() override { return false; }
  bool GetNavigatorTabStop() override { return false; }
  void RefreshNavigatorButtons() override {}
  void RefreshNavigator() override {}
  // Both pointers start null and are filled in by the test, as the buttons cannot be made before
  // their owner exists.
  TcxNavigatorControlButtons* Buttons = nullptr;
  TWinControl* Control = nullptr;
};

TEST_F(ContactBook, NavigatorButtonsMoveTheViewByRecordsAndPages) {
  Host(view);
  TBareNavigatorOwner owner;
  // Declared after the owner, so the buttons are destroyed first, while the owner they were given
  // is still alive.
  TOwned<TcxNavigatorControlButtons> buttons(new TcxNavigatorControlButtons(&owner));
  owner.Buttons = buttons.get();
  owner.Control = grid;
  // The view supplies the data link, so enabling and clicking the buttons acts on its records.
  buttons->OnGetDataLink = TcxNavigatorGetDataLinkEvent(view, &TcxCustomGridTableView::GetNavigatorDataLink);
  TcxCustomGridTableController* controller = view->GetTableController();
  view->DataController()->ChangeFocusedRowIndex(0);
  const int page = controller->GetViewInfo()->GetVisibleRecordCount();
  // With a page of two rows the second step would land on page - 1 = 1, where the first step
  // already stands, and the check for movement would fail.
  ASSERT_GT(page, 2);
  EXPECT_FALSE(buttons->IsButtonEnabled(NBDI_PRIOR)) << "at the first row";
  EXPECT_TRUE(buttons->IsButtonEnabled(NBDI_NEXT));
  // The last row in sight, where a page move lands going down.
  auto bottom = [&] { return controller->TopRecordIndex() + controller->GetViewInfo()->GetVisibleRecordCount() - 1; };
  auto top = [&] { return controller->TopRecordIndex(); };
  struct Step {
    int Button;
    // A function rather than a number: it is called after the click, when the view has scrolled
    // and the top and bottom rows are the new ones.
    std::function<int()> Row;
  };
  const Step steps[] = {
      {NBDI_NEXT, [] { return 1; }},
      {NBDI_NEXTPAGE, [&] { return page - 1; }},  // first to the bottom of the page
      {NBDI_NEXTPAGE, bottom},                    // then a page on
      {NBDI_PRIOR, [&] { return bottom() - 1; }},
      {NBDI_PRIORPAGE, top},
      {NBDI_PRIORPAGE, top},
      {NBDI_LAST, [] { return kContacts - 1; }},
      {NBDI_FIRST, [] { return 0; }},
  };
  int before = 0;
  for (const Step& s : steps) {
    buttons->Buttons(s.Button)->Click();
    const int now = view->DataController()->GetFocusedRowIndex();
    EXPECT_EQ(now, s.Row()) << "button " << s.Button;
    // Where the expected row is read from the view itself, a click that did nothing could still
    // match it; this check rules that out.
    EXPECT_NE(now, before) << "button " << s.Button << " moved nothing";
    before = now;
  }
  buttons->Buttons(NBDI_LAST)->Click();
  EXPECT_FALSE(buttons->IsButtonEnabled(NBDI_NEXT)) << "at the last row";
  EXPECT_TRUE(buttons->IsButtonEnabled(NBDI_PRIOR));
  EXPECT_EQ(view->GetNotifier(), view->GetNavigatorDataLink(0)->GetNotifier());
}

}  // namespace

namespace {

TEST_F(TableView, SummaryObjectsAreStoredChildrenWhenSummariesAreStored) {
  view->Add("A");
  // The class name is a proper one, but summaries are not among the stored parts yet, so nothing
  // is made.
  EXPECT_EQ(view->CreateChild("FooterSummaryItem0", "TcxDataSummaryItem"), nullptr);
  view->SetStoredParts(gspSummary);
  struct Case {
    const char* name;
    bool made;
  };
  // The order counts: SummaryGroup0_Item0 fails while there is no group 0 and succeeds once the
  // case before it has made the group. Group 5 never exists, so its item fails too.
  const Case cases[] = {
      {"SummaryGroup", false},        {"SummaryGroupX", false},      {"SummaryGroup0_Item0", false},
      {"SummaryGroup0", true},        {"SummaryGroup0_Item0", true}, {"SummaryGroup0_Link0", true},
      {"SummaryGroup5_Item0", false}, {"FooterSummaryItem0", true},  {"DefaultGroupSummaryItem0", true}};
  // The class name is left empty, so the kind of object is taken from the name alone.
  for (const Case& c : cases) EXPECT_EQ(view->CreateChild(c.name, "") != nullptr, c.made) << c.name;
  TOwned<TStringList> children(new TStringList);
  view->GetChildrenNames(children.get());
  // The item A and the five objects made above.
  EXPECT_EQ(children->Count(), 1 + 5);
  // A group is listed right before its item, so making children in the order of this list finds
  // the group already there.
  EXPECT_EQ(children->Strings(3), "SummaryGroup0");
  EXPECT_EQ(children->Strings(4), "SummaryGroup0_Item0");
}

TEST_F(TableView, NavigatorEditWithoutAFocusedItemOnlyEdits) {
  TTestItem* a = view->Add("A");
  view->DataController()->SetRecordCount(2);
  view->DataController()->ChangeFocusedRowIndex(0);
  Host(view);
  // Cleared after hosting and just before the action, so that the edit starts with a focused row
  // but no focused item.
  view->GetTableController()->SetFocusedItem(nullptr);
  view->DoAction(TcxCustomGridTableView::nbEdit);
  EXPECT_TRUE(view->DataController()->IsEditing());
  EXPECT_FALSE(a->IsEditing());
  // Ends the first edit, so the second one starts afresh with A focused.
  view->DoAction(TcxCustomGridTableView::nbCancel);
  view->GetTableController()->SetFocusedItem(a);
  view->DoAction(TcxCustomGridTableView::nbEdit);
  EXPECT_TRUE(a->IsEditing());
  // Moving on is allowed while A is being edited; the last of two rows is row 1.
  view->DoAction(TcxCustomGridTableView::nbLast);
  EXPECT_EQ(view->DataController()->GetFocusedRowIndex(), 1);
}

}  // namespace

namespace {

TEST_F(TableView, ALayoutViewEditsTheItemsItWasMadeFrom) {
  TTestItem* a = view->Add("A");
  TTestItem* b = view->Add("B");
  a->SetTag(7);
  TTestTableView* layout = NewView();
  // The copy gets its items here; PrepareLayoutView then works on a view that already holds a
  // counterpart for each item.
  layout->Assign(view);
  ASSERT_EQ(layout->GetItemCount(), 2);
  view->PrepareLayoutView(layout);
  EXPECT_TRUE(layout->TableOptionsView()->Navigator());
  // Both pointers are taken before B moves to the front, after which the indexes would name the
  // other item.
  TcxCustomGridTableItem* layoutA = layout->GetItem(0);
  TcxCustomGridTableItem* layoutB = layout->GetItem(1);
  layoutA->SetCaption("Renamed");
  layoutB->SetIndex(0);
  layoutB->SetVisible(false);
  view->AssignLayout(layout);
  EXPECT_EQ(a->Caption(), "Renamed");
  // The tests hold on to the old pointers a and b: the layout has to change the existing items,
  // not put new ones in their place, and the tag set before must survive.
  EXPECT_EQ(a->Tag(), 7);
  EXPECT_EQ(b->Index(), 0);
  EXPECT_FALSE(b->Visible());
}

}  // namespace

namespace {

TEST_F(TableView, DragTextStartsAsTheCellsTextAndCopiesTakeTheHandlers) {
  TTestItem* a = view->Add("A");
  view->DataController()->SetRecordCount(1);
  view->DataController()->SetValue(0, 0, Variant("甲"));
  TcxCustomGridRecord* row = view->GetTableViewData()->GetRecord(0);
  EXPECT_EQ(view->DoGetDragDropText(row, a), "甲");
  // Without a record there is no cell to read, and the text is empty.
  EXPECT_EQ(view->DoGetDragDropText(nullptr, a), "");
  struct Handler : TObject {
    void Text(TcxCustomGridTableView*, TcxCustomGridRecord*, TcxCustomGridTableItem*, AnsiString& AText) {
      AText += "!";
    }
  } handler;
  view->SetOnGetDragDropText(TcxGridGetDragDropTextEvent(&handler, &Handler::Text));
  // The handler finds the cell's text already in AText and adds to it; had it started empty, the
  // result would be "!" alone.
  EXPECT_EQ(view->DoGetDragDropText(row, a), "甲!");
  TTestTableView* copy = NewView();
  copy->Assign(view);
  EXPECT_EQ(copy->OnGetDragDropText(), view->OnGetDragDropText());
  EXPECT_EQ(copy->GetItem(0)->ID(), a->ID());
  // The IDs are copied as they are, so the next ID must come along too, or an item added to the
  // copy could get one already in use.
  EXPECT_EQ(copy->NextItemID(), view->NextItemID());
}

TEST_F(TableView, RenamingTheViewRenamesItsItems) {
  // The view needs a name before its items get theirs, so that there is an old prefix to replace.
  view->SetName("Book");
  TTestItem* a = view->Add("A");
  a->SetName("BookName");
  TTestItem* b = view->Add("B");
  b->SetName("Other");
  view->SetName("People");
  // The old view name at the front is exchanged and the rest kept: "Book" + "Name" becomes
  // "People" + "Name". "Other" does not begin with it and stays.
  EXPECT_EQ(a->Name(), "PeopleName");
  EXPECT_EQ(b->Name(), "Other");
}

}  // namespace
