// Table view settings, content styles, and the filtering settings with recent filters.
#include "tests/cx/gridviews/tableview_fixture.h"

#include <gtest/gtest.h>

using namespace tabletest;

namespace {

class TableOptions : public TTableViewTest {
 protected:
  void SetUp() override {
    TTableViewTest::SetUp();
    name = view->Add("Name");
    TcxCustomDataController* data = view->DataController();
    data->SetRecordCount(30);
    // The texts n0 to n29 are all different, so a filter for one of them leaves exactly one row.
    for (int i = 0; i < 30; ++i) data->SetValue(i, 0, Variant("n" + IntToStr(i)));
  }
  // A filter of one condition: name = n<i>.
  void Filter(int i) {
    TcxDataFilterCriteria* f = view->DataController()->Filter();
    f->Clear();
    // A negative i adds no condition and leaves the criteria empty though active, which the empty
    // filter test uses.
    if (i >= 0) f->AddItemTo(nullptr, name, foEqual, Variant("n" + IntToStr(i)), "n" + IntToStr(i));
    f->SetActive(true);
  }
  // Sets the filter and then records it. The order matters, because the recent list takes the
  // filter that is in force at that moment.
  void Apply(int i) {
    Filter(i);
    view->Filtering()->AddFilterToMRU(nullptr);
  }
  TcxGridFilterMRUItems* Mru() { return view->Filtering()->MRUItems(); }
  std::vector<AnsiString> Captions(bool AVisibleOnly) {
    std::vector<AnsiString> out;
    // The visible list leaves out the filter in force, so its count and indexes can differ from
    // those of the full list; each count must go with its own getter.
    const int n = AVisibleOnly ? Mru()->GetVisibleItemCount() : Mru()->Count();
    for (int i = 0; i < n; ++i)
      out.push_back((AVisibleOnly ? Mru()->GetVisibleItem(i) : Mru()->GetItem(i))->GetCaption());
    return out;
  }
};

TEST_F(TableOptions, DefaultsAndClampedNumbers) {
  TcxCustomGridTableFiltering* f = view->Filtering();
  EXPECT_EQ(f->ItemValueMRUMaxCount(), 5);
  EXPECT_EQ(f->FilterMRUItemCount(), 10);
  // One more is kept than is offered, 10 + 1 = 11, because the filter in force takes a place in
  // the list but is not offered.
  EXPECT_EQ(Mru()->MaxCount(), 11);
  EXPECT_EQ(f->ValuePopupMaxRowCount(), 15);
  EXPECT_EQ(f->FilterBoxVisible(), 1);
  f->SetFilterMRUItemCount(-4);
  EXPECT_EQ(f->FilterMRUItemCount(), 0);
  // Zero switches the list off altogether, so the extra place is not added and the maximum is 0,
  // not 1.
  EXPECT_EQ(Mru()->MaxCount(), 0);
  view->TableOptionsBehavior()->SetBestFitMaxRecordCount(-1);
  EXPECT_EQ(view->TableOptionsBehavior()->BestFitMaxRecordCount(), 0);
  EXPECT_EQ(view->TableOptionsView()->NavigatorOffset(), 50);
}

TEST_F(TableOptions, SameFilterTwiceIsOneEntryNotOfferedWhileInForce) {
  Apply(1);
  Apply(2);
  // Repeating the first filter moves its entry to the front instead of adding a third, so the list
  // reads n1, n2.
  Apply(1);
  EXPECT_EQ(Mru()->Count(), 2);
  EXPECT_EQ(Mru()->GetItem(0)->GetCaption(), view->DataController()->Filter()->GetFilterCaption());
  // The filter for n1 is in force and left out, so the one offered entry is n2, which is item 1 of
  // the full list.
  ASSERT_EQ(Mru()->GetVisibleItemCount(), 1);
  EXPECT_NE(Mru()->GetVisibleItem(0), Mru()->GetItem(0));
}

TEST_F(TableOptions, ElevenFiltersAreKeptTenOfferedTheTwelfthDropsTheOldest) {
  // The filters for n0 to n10 fill all 11 places. The last is in force, which leaves 10 to offer.
  for (int i = 0; i < 11; ++i) Apply(i);
  EXPECT_EQ(Mru()->Count(), 11);
  EXPECT_EQ(Mru()->GetVisibleItemCount(), 10);
  // New entries go to the front, so index 10 holds the oldest, n0, and the filter for n11 pushes
  // it out.
  const AnsiString oldest = Mru()->GetItem(10)->GetCaption();
  Apply(11);
  EXPECT_EQ(Mru()->Count(), 11);
  for (const AnsiString& c : Captions(false)) EXPECT_NE(c, oldest);
}

TEST_F(TableOptions, AnEmptyFilterAddsNothingAndOffersEverything) {
  Apply(1);
  Apply(2);
  Filter(-1);
  view->Filtering()->AddFilterToMRU(nullptr);
  EXPECT_EQ(Mru()->Count(), 2);
  // No entry matches a filter in force now, so both are offered, where one would be held back
  // otherwise.
  EXPECT_EQ(Mru()->GetVisibleItemCount(), 2);
}

TEST_F(TableOptions, RecentFilterAppliedMovesToTheFront) {
  Apply(1);
  Apply(2);
  Apply(3);
  // The list reads n3, n2, n1 at this point, so item 2 is the filter for n1. Applying it must both
  // filter the data and reorder the list.
  view->Filtering()->ApplyMRUItem(Mru()->GetItem(2));
  EXPECT_EQ(Mru()->GetItem(0)->GetCaption(), view->DataController()->Filter()->GetFilterCaption());
  EXPECT_EQ(view->DataController()->GetRowCount(), 1);
  EXPECT_EQ(view->GetTableViewData()->GetRecord(0)->GetDisplayText(0), "n1");
}

TEST_F(TableOptions, ItemValueCountReachesEveryItemAndZeroIsNoLimit) {
  city = view->Add("City");
  // Set on the view after both items exist, so the value has to be passed on to their own lists.
  view->Filtering()->SetItemValueMRUMaxCount(0);
  TcxGridFilterMRUValueItems* values = city->DataBinding()->FilterMRUValueItems();
  EXPECT_EQ(values->MaxCount(), 0);
  // Nine values are more than the default of 5, so keeping all of them shows that 0 means no
  // limit.
  for (int i = 0; i < 9; ++i) values->AddValue(Variant(i), IntToStr(i));
  EXPECT_EQ(values->Count(), 9);
  view->Filtering()->SetItemValueMRUMaxCount(3);
  EXPECT_EQ(name->DataBinding()->FilterMRUValueItems()->MaxCount(), 3);
}

TEST_F(TableOptions, FilteringAssignCopiesTheTenSettings) {
  TTestTableView* other = NewView();
  // The values differ from what the receiving view starts with, such as 3 against the default of
  // 10, so a setting that was not copied would show.
  other->Filtering()->SetFilterBoxPosition(0);
  other->Filtering()->SetFilterMRUItemCount(3);
  other->Filtering()->SetShowCustomizeButton(false);
  view->Filtering()->Assign(other->Filtering());
  EXPECT_EQ(view->Filtering()->FilterBoxPosition(), 0);
  EXPECT_EQ(view->Filtering()->FilterMRUItemCount(), 3);
  EXPECT_FALSE(view->Filtering()->ShowCustomizeButton());
}

TEST_F(TableOptions, RunFilterCustomizationAsksTheItemEventFirst) {
  struct Handler : TObject {
    std::vector<std::string> log;
    bool itemDone = false;
    void Item(TcxCustomGridTableView*, TcxCustomGridTableItem*, bool& ADone) {
      log.push_back("item");
      // This answer decides whether the builder event is asked as well.
      ADone = itemDone;
    }
    void Builder(TcxCustomGridTableView*, bool& ADone) {
      log.push_back("builder");
      ADone = true;
    }
  } handler;
  view->SetOnItemFilterDialogShow(TcxGridItemFilterDialogShowEvent(&handler, &Handler::Item));
  view->SetOnFilterBuilderDialogShow(TcxGridFilterBuilderDialogShowEvent(&handler, &Handler::Builder));
  // The item event is asked even without an item. It answers not done, so the builder event
  // follows; the second run is answered by the item event, and the builder is left out.
  view->Filtering()->RunFilterCustomization(nullptr);
  handler.itemDone = true;
  view->Filtering()->RunFilterCustomization(name);
  EXPECT_EQ(handler.log, (std::vector<std::string>{"item", "builder", "item"}));
}

TEST_F(TableOptions, ContentEvenAndOddStylesPickRowsByParity) {
  TOwned<TcxStyle> odd(new TcxStyle(nullptr));
  odd->SetColor(clYellow);
  view->TableStyles()->SetContentOdd(odd.get());
  const TColor plain = TcxStandardLookAndFeelPainter::Class()->DefaultContentColor();
  for (int row = 0; row < 6; ++row) {
    TcxViewParameters p;
    // The item is null, so just the view's own styles are consulted. Rows 1, 3 and 5 come out
    // yellow and the even ones keep the painter's default.
    view->TableStyles()->GetContentParams(view->GetTableViewData()->GetRecord(row), nullptr, p);
    EXPECT_EQ(p.Color, row % 2 ? clYellow : plain) << row;
  }
}

TEST_F(TableOptions, SelectedCellsOfAnUnfocusedViewUseTheInactiveColours) {
  // With cell selection off the selection covers whole records, so the name cell of a selected
  // record must be coloured as selected.
  view->TableOptionsSelection()->SetCellSelect(false);
  view->TableOptionsSelection()->SetMultiSelect(true);
  TcxCustomGridRecord* row = view->GetTableViewData()->GetRecord(2);
  row->SetSelected(true);
  ASSERT_TRUE(row->GetSelected());
  TcxViewParameters p;
  view->TableStyles()->GetDataCellParams(row, name, nullptr, false, p);
  EXPECT_EQ(p.Color, TcxStandardLookAndFeelPainter::Class()->DefaultInactiveColor());
  EXPECT_NE(p.Font, nullptr);
  // With HideSelection nothing is drawn selected while the view lacks the focus.
  view->TableOptionsSelection()->SetHideSelection(true);
  view->TableStyles()->GetDataCellParams(row, name, nullptr, false, p);
  EXPECT_EQ(p.Color, TcxStandardLookAndFeelPainter::Class()->DefaultContentColor());
}

TEST_F(TableOptions, MultiSelectIsTheDataControllersMode) {
  view->TableOptionsSelection()->SetMultiSelect(true);
  EXPECT_TRUE(view->DataController()->GetMultiSelect());
  // The value counts as stored while it differs from the default, so it is true with multi-select
  // on and false once it is off again.
  EXPECT_TRUE(view->TableOptionsSelection()->IsMultiSelectStored());
  view->TableOptionsSelection()->SetMultiSelect(false);
  EXPECT_FALSE(view->TableOptionsSelection()->IsMultiSelectStored());
  // One setting under two names, never written under the first.
  view->TableOptionsSelection()->SetHideFocusRect(false);
  // The value was written under one name and is read under the other.
  EXPECT_FALSE(view->TableOptionsSelection()->HideFocusRectOnExit());
}

TEST_F(TableOptions, FocusCellOnTabAddsTheTabKeyOnce) {
  TcxGridSite* site = view->GetSite();
  view->TableOptionsBehavior()->SetFocusCellOnTab(true);
  view->TableOptionsBehavior()->SetFocusCellOnTab(true);
  EXPECT_TRUE(site->Keys().Contains(wkTab));
  // One switch-off must undo two switch-ons: a key added twice would still be there after a single
  // removal.
  view->TableOptionsBehavior()->SetFocusCellOnTab(false);
  EXPECT_FALSE(site->Keys().Contains(wkTab));
}

}  // namespace
