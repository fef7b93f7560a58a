// The filter value popup: its entries, and what choosing one does to the view's filter.
#include "tableview_fixture.h"

#include "cx/gridviews/cxGridPopups.h"

#include <gtest/gtest.h>

namespace {

using tabletest::TTableViewTest;
using tabletest::TTestItem;

// The filter button of a column header, as concrete views have one.
class TFilterButton : public TObject, public IcxGridFilterPopupOwner {
  BRI_CLASS(TFilterButton, TObject)
 public:
  explicit TFilterButton(TcxCustomGridTableItem* AItem) : item_(AItem) {}
  bool ClosePopupWhenSetNil() override { return true; }
  void GetOwnerBounds(TRect& R) override { R = TRect(10, 10, 150, 30); }
  void PopupClosed() override { ++Closed; }
  TcxCustomGridTableItem* GetItem() override { return item_; }
  int Closed = 0;

 private:
  TcxCustomGridTableItem* item_;
};

class FilterPopup : public TTableViewTest {
 protected:
  void SetUp() override {
    TTableViewTest::SetUp();
    LoadContacts(view);
    // One contact (a Beijing one) without a city.
    view->DataController()->SetValue(4, 1, Null());
    Host(view, 400, 300);
    button = new TFilterButton(city);
    popup = new TcxGridFilterPopup(view);
    popup->SetOwner(button);
    popup->TakeOwnerFont();
  }
  void TearDown() override {
    FreeAndNil(popup);
    FreeAndNil(button);
    TTableViewTest::TearDown();
  }
  int IndexOf(const AnsiString& AText) { return popup->DisplayTexts()->IndexOf(AText); }
  // Chooses an entry as a click on it does: the popup closes, then the entry applies.
  void Choose(const AnsiString& AText) {
    const int index = IndexOf(AText);
    ASSERT_GE(index, 0) << AText;
    popup->ListBox()->ItemSelected(index);
    popup->TakeOwnerFont();
  }
  TcxDataFilterCriteria* Filter() { return view->DataController()->Filter(); }
  int MRUCount() { return view->Filtering()->MRUItems()->Count(); }
  TFilterButton* button = nullptr;
  TcxGridFilterPopup* popup = nullptr;
};

TEST_F(FilterPopup, OffersTheSpecialEntriesAndTheDistinctValues) {
  for (const char* text : {"(全部显示)", "(定制过滤...)", "(为空)", "(不为空)", "北京", "上海", "广州", "深圳", "杭州"})
    EXPECT_GE(IndexOf(text), 0) << text;
  EXPECT_EQ(popup->DisplayTexts()->Count(), popup->ValueList()->GetCount());
  EXPECT_EQ(popup->GetFocusedValueIndex(), -1) << "no condition yet";
}

TEST_F(FilterPopup, ChoosingAValueFiltersTheViewAndTheBoxSaysSo) {
  Choose("上海");
  EXPECT_EQ(view->DataController()->GetRowCount(), tabletest::kContacts / 5);
  EXPECT_TRUE(Filter()->Active());
  EXPECT_EQ(popup->GetFocusedValueIndex(), IndexOf("上海")) << "the list opens on the current value";
  EXPECT_EQ(MRUCount(), 1);
  TcxGridFilterViewInfo* box = view->GetTableController()->GetViewInfo()->FilterViewInfo();
  view->GetTableController()->GetViewInfo()->MainCalculateInSite();
  ASSERT_TRUE(box->GetVisible());
  EXPECT_NE(box->Text().find("上海"), AnsiString::npos) << box->Text();
  EXPECT_GE(IndexOf("上海"), 0);
  EXPECT_EQ(popup->ValueList()->GetItem(0)->Kind, fviMRU) << "the value heads the list as recently used";
  Choose("(不为空)");
  EXPECT_EQ(view->DataController()->GetRowCount(), tabletest::kContacts - 1);
  Choose("(为空)");
  EXPECT_EQ(view->DataController()->GetRowCount(), 1);
  Choose("(全部显示)");
  EXPECT_TRUE(Filter()->IsEmpty());
  EXPECT_EQ(view->DataController()->GetRowCount(), tabletest::kContacts);
}

// Before, the separator line closed the list, switched a switched-off filter back on and
// added it to the recently used filters.
TEST_F(FilterPopup, TheSeparatorLineChangesNothing) {
  Choose("北京");
  Filter()->SetActive(false);
  const int separator = popup->ValueList()->SeparatorIndex();
  ASSERT_GE(separator, 0);
  const int mru = MRUCount();
  bool openAtSeparator = false, openAfterSeparator = false;
  // The popup runs its own loop while open: the clicks come as its idle steps.
  Script({[&] {
            openAtSeparator = popup->Visible();
            popup->ListBox()->ItemSelected(separator);
          },
          [&] {
            openAfterSeparator = popup->Visible();
            EXPECT_EQ(button->Closed, 0);
            EXPECT_FALSE(Filter()->Active());
            EXPECT_EQ(MRUCount(), mru);
            // A real entry closes the list and tells the owner.
            popup->ListBox()->ItemSelected(IndexOf("广州"));
          }});
  popup->Popup();
  Pump();
  EXPECT_TRUE(openAtSeparator);
  EXPECT_TRUE(openAfterSeparator) << "the list stays open";
  EXPECT_FALSE(popup->Visible());
  EXPECT_EQ(button->Closed, 1);
  EXPECT_TRUE(Filter()->Active());
  EXPECT_EQ(view->DataController()->GetRowCount(), tabletest::kContacts / 5);
  Filter()->SetActive(false);
  popup->TakeOwnerFont();
  popup->ApplyFilterValue(popup->ValueList()->SeparatorIndex());
  EXPECT_FALSE(Filter()->Active()) << "nor does applying it directly";
}

TEST_F(FilterPopup, TheCustomEntryRunsTheDialogAndLeavesTheRecentFilters) {
  int shown = 0;
  struct THandler : TObject {
    int* Count = nullptr;
    void Show(TcxCustomGridTableView*, TcxCustomGridTableItem*, bool& ADone) {
      ++*Count;
      ADone = true;
    }
  } handler;
  handler.Count = &shown;
  view->SetOnItemFilterDialogShow(TcxGridItemFilterDialogShowEvent(&handler, &THandler::Show));
  Choose("(定制过滤...)");
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(MRUCount(), 0);
  EXPECT_FALSE(Filter()->Active());
}

TEST_F(FilterPopup, NothingOrALostOwnerSelectsNothing) {
  popup->ListBox()->ItemSelected(-1);
  EXPECT_TRUE(Filter()->IsEmpty());
  popup->SetOwner(nullptr);
  popup->ApplyFilterValue(IndexOf("北京"));
  EXPECT_TRUE(Filter()->IsEmpty()) << "without an owner there is no item to filter";
  popup->ApplyFilterValue(10000);
  EXPECT_TRUE(Filter()->IsEmpty());
}

}  // namespace

namespace {

class ItemsPopup : public TTableViewTest {
 protected:
  void SetUp() override {
    TTableViewTest::SetUp();
    LoadContacts(view);
    Host(view, 400, 300);
    popup = new TcxCustomGridItemsCustomizationPopup(view);
  }
  void TearDown() override {
    FreeAndNil(popup);
    TTableViewTest::TearDown();
  }
  std::vector<std::pair<AnsiString, bool>> Entries() {
    std::vector<std::pair<AnsiString, bool>> out;
    TcxCheckListBoxItems* items = popup->CheckListBox()->Items();
    for (int i = 0; i < items->Count(); ++i) out.emplace_back(items->Items(i)->Text(), items->Items(i)->Checked());
    return out;
  }
  TcxCustomGridItemsCustomizationPopup* popup = nullptr;
};

TEST_F(ItemsPopup, TicksTheVisibleItemsAndUntickingOneHidesIt) {
  age->SetVisible(false);
  popup->TakeOwnerFont();
  using E = std::vector<std::pair<AnsiString, bool>>;
  EXPECT_EQ(Entries(), (E{{"姓名", true}, {"城市", true}, {"年龄", false}}));
  popup->ItemStateChanged(1, false);
  EXPECT_FALSE(city->Visible());
  popup->ItemStateChanged(2, true);
  EXPECT_TRUE(age->Visible());
  popup->ItemStateChanged(3, true);  // past the entries: nothing
  popup->TakeOwnerFont();
  EXPECT_EQ(Entries(), (E{{"姓名", true}, {"城市", false}, {"年龄", true}})) << "filled afresh at each opening";
  view->OptionsCustomize()->SetItemsPopupMaxRowCount(2);
  EXPECT_EQ(popup->GetMaxVisibleItemCount(), 2);
}

}  // namespace
