// The grid data controller, item bindings and the records of the visible rows.
#include "tests/cx/gridviews/tableview_fixture.h"

#include <gtest/gtest.h>

using namespace tabletest;

// The items the view gives its controller are its hooks; the controller names this class
// its friend.
class TcxCustomDataControllerTestAccess {
 public:
  static int GetItemID(TcxCustomDataController* c, TObject* AItem) { return c->GetItemID(AItem); }
  static TObject* GetItem(TcxCustomDataController* c, int AIndex) { return c->GetItem(AIndex); }
};

namespace {

using Hooks = TcxCustomDataControllerTestAccess;

class TableData : public TTableViewTest {
 protected:
  // The items are made on the first call and reused later, so a second call replaces the records
  // and may also shorten them. Values go by item index, 0 for name and 1 for city; a test that
  // adds items itself has to keep that order and set both members.
  void Fill(std::initializer_list<std::pair<const char*, const char*>> ARows) {
    if (!name) {
      name = view->Add("Name");
      city = view->Add("City");
    }
    TcxCustomDataController* data = view->DataController();
    // The update bracket joins the new count and the cell values into one change for the view.
    data->BeginUpdate();
    data->SetRecordCount(static_cast<int>(ARows.size()));
    int r = 0;
    for (auto [n, c] : ARows) {
      data->SetValue(r, 0, Variant(n));
      // The row number advances with the second value, so both values of a pair land in the same
      // record.
      data->SetValue(r++, 1, Variant(c));
    }
    data->EndUpdate();
  }
  TcxGridDataController* Data() { return view->GetDataController(); }
};

TEST_F(TableData, StoredDataIsACountAndTheControllersStreamAndComesBackAfterLoaded) {
  TOwned<TMemoryStream> empty(new TMemoryStream);
  name = view->Add("Name");
  city = view->Add("City");
  Fill({{"甲", "北京"}, {"乙", "上海"}});
  TOwned<TMemoryStream> stored(new TMemoryStream);
  Data()->SaveStoredData(stored.get());
  int32_t count = 0;
  stored->SetPosition(0);
  // The stream starts with a 4-byte length that does not count itself: a stream of 104 bytes would
  // hold the number 100.
  stored->ReadBuffer(&count, 4);
  EXPECT_EQ(count, stored->Size() - 4);

  TTestTableView* copy = NewView();
  // The copy gets the same items in the same order first, since the stored values have to find
  // their items when they are read back.
  copy->Add("Name");
  copy->Add("City");
  stored->SetPosition(0);
  // Loading just keeps the bytes as pending data. The records appear when the deferred
  // notifications are flushed, which also clears the pending state.
  copy->GetDataController()->LoadStoredData(stored.get());
  EXPECT_TRUE(copy->GetDataController()->HasPendingData());
  copy->GetDataController()->FlushDeferredNotifications();
  EXPECT_FALSE(copy->GetDataController()->HasPendingData());
  ASSERT_EQ(copy->DataController()->GetRecordCount(), 2);
  EXPECT_EQ(copy->DataController()->GetDisplayText(1, 1), "上海");
}

TEST_F(TableData, DamagedStoredDataIsAnErrorAndKeepsTheRecords) {
  Fill({{"甲", "北京"}});
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  const Case cases[] = {
      {"count beyond the stream (was: a huge allocation)", {0xFF, 0xFF, 0xFF, 0x7F, 1, 2}},
      {"negative count", {0xFE, 0xFF, 0xFF, 0xFF}},
      {"short count", {1, 0}},
  };
  for (const Case& c : cases) {
    TOwned<TMemoryStream> s(new TMemoryStream);
    s->WriteBuffer(c.bytes.data(), static_cast<int>(c.bytes.size()));
    s->SetPosition(0);
    // The length is checked while loading, before the existing records are touched, so the one
    // record survives each failed attempt.
    EXPECT_ANY_THROW(Data()->LoadStoredData(s.get())) << c.what;
    EXPECT_EQ(Data()->GetRecordCount(), 1) << c.what;
  }
  // A count that fits but bytes that are no controller stream: the flush fails, the
  // pending bytes go all the same.
  TOwned<TMemoryStream> s(new TMemoryStream);
  const int32_t n = 3;
  s->WriteBuffer(&n, 4);
  s->WriteBuffer("abc", 3);
  s->SetPosition(0);
  // The length agrees with the three bytes that follow, so this call must succeed; the contents
  // are not examined until the flush.
  Data()->LoadStoredData(s.get());
  EXPECT_ANY_THROW(Data()->FlushDeferredNotifications());
  EXPECT_FALSE(Data()->HasPendingData());
}

TEST_F(TableData, AssignDataCopiesTheRecords) {
  Fill({{"甲", "北京"}, {"乙", "上海"}, {"丙", "广州"}});
  // The target view needs items of its own before the call; the records are then read through the
  // same item indexes as in the source.
  TTestTableView* copy = NewView();
  copy->Add("Name");
  copy->Add("City");
  copy->GetDataController()->AssignData(Data());
  ASSERT_EQ(copy->DataController()->GetRecordCount(), 3);
  EXPECT_EQ(copy->DataController()->GetDisplayText(2, 0), "丙");
}

TEST_F(TableData, ItemIdsAndBindingDefaults) {
  name = view->Add("Name");
  EXPECT_EQ(Hooks::GetItemID(Data(), name), name->ID());
  // An object that is not an item of the view gets -1 and no error.
  EXPECT_EQ(Hooks::GetItemID(Data(), view), -1);
  EXPECT_EQ(Hooks::GetItem(Data(), 0), name);
  // A new item is a string item that stores no value type.
  EXPECT_EQ(name->DataBinding()->ValueType(), "String");
  EXPECT_FALSE(name->DataBinding()->StoresValueType());
  name->DataBinding()->SetValueType("Integer");
  EXPECT_EQ(name->DataBinding()->ValueType(), "Integer");
  EXPECT_TRUE(name->DataBinding()->StoresValueType());
  // An unknown type name is accepted without an error and leaves the item with no value type, not
  // with the previous Integer.
  name->DataBinding()->SetValueType("NoSuchType");
  EXPECT_EQ(name->DataBinding()->ValueType(), "");
}

TEST_F(TableData, FilteredItemsLoseAllTheirConditionsOnlyWhenSwitchedOff) {
  Fill({{"甲", "北京"}, {"乙", "上海"}});
  // Turning the flag on creates no condition, so the filter stays empty. The flag reflects whether
  // conditions exist for the item.
  name->DataBinding()->SetFiltered(true);
  EXPECT_TRUE(Data()->Filter()->IsEmpty());
  name->DataBinding()->AddToFilter(nullptr, foEqual, Variant("甲"), "", false);
  name->DataBinding()->AddToFilter(nullptr, foEqual, Variant("乙"), "", false);
  city->DataBinding()->AddToFilter(nullptr, foEqual, Variant("北京"), "", false);
  EXPECT_TRUE(name->DataBinding()->GetFiltered());
  name->DataBinding()->SetFiltered(true);
  EXPECT_TRUE(name->DataBinding()->GetFiltered());
  // Both conditions of name go at once, while the one on city stays.
  name->DataBinding()->SetFiltered(false);
  EXPECT_FALSE(name->DataBinding()->GetFiltered());
  EXPECT_TRUE(city->DataBinding()->GetFiltered());
}

TEST_F(TableData, AddToFilterGivesTheValueAsTextAndCanReplace) {
  Fill({{"甲", "北京"}});
  // No display text is passed, so the filter makes one from the value: the number 12 becomes the
  // text 12.
  TcxFilterCriteriaItem* first = name->DataBinding()->AddToFilter(nullptr, foEqual, Variant(12), "", false);
  EXPECT_EQ(first->DisplayValue(), "12");
  // The last argument asks for replacement, so the condition on 12 is dropped and a single one
  // remains.
  name->DataBinding()->AddToFilter(nullptr, foEqual, Variant("甲"), "甲", true);
  EXPECT_EQ(Data()->Filter()->Root()->GetCount(), 1);
}

TEST_F(TableData, RecentValuesAreNewestFirstOnceEachWithTheirFirstText) {
  name = view->Add("Name");
  TcxGridFilterMRUValueItems* mru = name->DataBinding()->FilterMRUValueItems();
  EXPECT_EQ(mru->MaxCount(), 5);
  mru->AddValue(Variant(1), "one");
  mru->AddValue(Variant(2), "two");
  // Adding a known value moves it to the front but keeps its first text. The list goes from 1 to
  // 2, 1 and then to 1, 2, with the text one and not uno.
  mru->AddValue(Variant(1), "uno");
  ASSERT_EQ(mru->Count(), 2);
  EXPECT_EQ(mru->GetItem(0)->DisplayText, "one");
  EXPECT_EQ(static_cast<int>(mru->GetItem(1)->Value.AsInteger()), 2);
  // A change of value type clears them.
  name->DataBinding()->SetValueTypeClass(TcxIntegerValueType::Class());
  EXPECT_EQ(mru->Count(), 0);
}

TEST_F(TableData, FilterValuesStartWithRecentValuesAndASeparator) {
  Fill({{"甲", "北京"}, {"乙", "上海"}});
  name->DataBinding()->FilterMRUValueItems()->AddValue(Variant("乙"), "乙");
  TOwned<TcxDataFilterValueList> list(Data()->Filter()->CreateValueList());
  TOwned<TStringList> strings(new TStringList);
  // One call fills the strings and the value list side by side, so an index means the same entry
  // in both.
  name->DataBinding()->FillFilterValues(strings.get(), list.get());
  // The least is four: one recent value, the separator and the two different names in the records.
  ASSERT_GE(strings->Count(), 4);
  EXPECT_EQ(strings->Strings(0), "乙");
  EXPECT_EQ(list->GetItem(0)->Kind, fviMRU);
  EXPECT_EQ(list->GetItem(1)->Kind, fviSeparator);
  // Each string carries its entry of the value list: kind, value and display text.
  ASSERT_EQ(strings->Count(), list->GetCount());
  for (int i = 0; i < strings->Count(); ++i) {
    auto* entry = dynamic_cast<TcxFilterValueItem*>(strings->Objects(i));
    ASSERT_NE(entry, nullptr) << i;
    // The attached object is the list's own entry and not a copy of it.
    EXPECT_EQ(entry, list->GetItem(i)) << i;
  }
  EXPECT_EQ(static_cast<TcxFilterValueItem*>(strings->Objects(0))->Kind, fviMRU);
  EXPECT_EQ(VarToStr(static_cast<TcxFilterValueItem*>(strings->Objects(0))->Value), "乙");
  // Without the item's option the recent values stay out.
  name->Options()->SetFilteringMRUItemsList(false);
  // A fresh value list is used, so the recent value from the first filling cannot be found in it.
  TOwned<TcxDataFilterValueList> plain(Data()->Filter()->CreateValueList());
  name->DataBinding()->FillFilterValues(strings.get(), plain.get());
  EXPECT_NE(plain->GetItem(0)->Kind, fviMRU);
}

TEST_F(TableData, DisplayTextGoesThroughPropertiesAndTheDataTextEvent) {
  Fill({{"甲", "北京"}});
  age = view->Add("Age", TcxIntegerValueType::Class());
  // Age was added third, which gives it index 2. The stored 30 is shown as #30, so the text does
  // not come straight from the value.
  Data()->SetValue(0, 2, Variant(30));
  EXPECT_EQ(Data()->GetDisplayText(0, 2), "#30");
  struct Handler : TObject {
    // The handler gets the finished text by reference and extends it: 甲 in record 0 becomes 甲/0.
    void Text(TcxCustomGridTableItem*, int ARecord, AnsiString& AText) { AText += "/" + IntToStr(ARecord); }
  } handler;
  name->SetOnGetDataText(TcxGridGetDataTextEvent(&handler, &Handler::Text));
  EXPECT_EQ(Data()->GetDisplayText(0, 0), "甲/0");
  EXPECT_TRUE(name->IsSortedByDisplayText(false));
}

// ---------------------------------------------------------------------------------
// Records

TEST_F(TableData, RecordsAreMadeOnceAndOnlyForRowsThatExist) {
  Fill({{"甲", "北京"}, {"乙", "上海"}});
  TcxCustomGridTableViewData* records = view->GetTableViewData();
  ASSERT_EQ(records->GetRecordCount(), 2);
  EXPECT_EQ(records->GetRecordByIndex(-1), nullptr);
  EXPECT_EQ(records->GetRecordByIndex(2), nullptr);
  // The record is made at the first request, and later requests by row or by record index return
  // the same object. An index outside the rows gives null from the two lookup methods.
  TcxCustomGridRecord* r = records->GetRecord(1);
  EXPECT_EQ(records->GetRecord(1), r);
  EXPECT_EQ(records->GetRecordByRecordIndex(1), r);
  EXPECT_EQ(records->GetRecordByRecordIndex(5), nullptr);
  EXPECT_TRUE(r->GetIsLast());
  EXPECT_FALSE(r->GetIsFirst());
}

TEST_F(TableData, GroupRowsShowTheirGroupingItemsText) {
  Fill({{"甲", "北京"}, {"乙", "上海"}, {"丙", "北京"}});
  city->SetGroupIndex(0);
  TcxCustomGridTableViewData* records = view->GetTableViewData();
  // Two different cities give two group rows, whether or not the groups are expanded to show their
  // data rows.
  ASSERT_GE(records->GetRecordCount(), 2);
  TcxCustomGridRecord* group = records->GetRecord(0);
  EXPECT_TRUE(Is<TGroupRecord>(group));
  // The text is asked for the name item, yet a group row answers with the value it is grouped by.
  EXPECT_EQ(group->GetDisplayText(name->Index()), "北京");
  EXPECT_EQ(group->Level, 0);
}

TEST_F(TableData, NumpadPlusExpandsAndSwallowsTheFollowingCharacter) {
  Fill({{"甲", "北京"}, {"乙", "上海"}});
  city->SetGroupIndex(0);
  // The counter is static and keeps its value between tests, so it is set back here.
  TGroupRecord::Expands = 0;
  TcxCustomGridRecord* group = view->GetTableViewData()->GetRecord(0);
  const bool wasExpanded = group->GetExpanded();
  // 107 is the plus key of the numeric pad and 109 its minus key. The one that changes the present
  // state of the group is chosen.
  Word key = wasExpanded ? 109 : 107;
  group->KeyDown(key, {});
  // A key set to 0 tells the caller that it has been used up.
  EXPECT_EQ(key, 0);
  char c = '+';
  // Windows sends a character after the key. The flag left by KeyDown makes this call ignore that
  // character, and the call then clears the flag so that the next character counts again.
  group->DoKeyPress(c);
  EXPECT_EQ(c, '+');  // dropped, not handled as typing
  EXPECT_FALSE(group->KeyDownHandled);
  // A data row cannot expand: the key passes on.
  city->SetGroupIndex(-1);
  // Ungrouping rebuilds the rows, so the record is fetched again and the group pointer is not used
  // any more.
  TcxCustomGridRecord* row = view->GetTableViewData()->GetRecord(0);
  key = 107;
  row->KeyDown(key, {});
  EXPECT_EQ(key, 107);
}

TEST_F(TableData, EnterStartsEditingWithShiftButNotWithCtrl) {
  Fill({{"甲", "北京"}});
  view->DataController()->ChangeFocusedRowIndex(0);
  Host(view);
  view->GetTableController()->SetFocusedItem(name);
  TcxCustomGridRecord* row = view->GetTableViewData()->GetRecord(0);
  struct Case {
    TShiftState shift;
    bool edits;
  };
  for (const Case& c : {Case{TShiftState{ssCtrl}, false}, Case{TShiftState{ssShift}, true}, Case{{}, true}}) {
    // The previous case may have left the editor open, so it is closed first.
    name->SetEditing(false);
    Word key = 13;
    row->KeyDown(key, c.shift);
    EXPECT_EQ(name->IsEditing(), c.edits);
    // Enter is used up exactly when it starts editing; with Ctrl it stays 13 and passes on.
    EXPECT_EQ(key == 0, c.edits);
  }
}

TEST_F(TableData, ARecordHitTestNeverAnswersAFreedRecord) {
  Fill({{"甲", "北京"}, {"乙", "上海"}});
  TcxGridRecordHitTest hit;
  // The hit test refers to row 1, which the shorter filling below removes. It has to answer null
  // then and not a pointer to the freed record.
  hit.SetGridRecord(view->GetTableViewData()->GetRecord(1));
  Fill({{"甲", "北京"}});
  view->RecordCountChanged();
  EXPECT_EQ(hit.GetGridRecord(), nullptr);
  hit.SetGridRecord(nullptr);
  EXPECT_EQ(hit.GetGridRecord(), nullptr);
}

TEST_F(TableData, NewItemRecordIsVisibleWithoutAViewInfo) {
  // The local class does no more than switch the new item record on; the rest comes from the test
  // view data.
  struct TNewRowData : TTestViewData {
    using TTestViewData::TTestViewData;
    bool HasNewItemRecord() override { return true; }
  };
  TNewRowData data(view);
  // This data object is separate from the view's own, so it has to build its records itself before
  // the new item record exists.
  data.RebuildRecords(0);
  ASSERT_NE(data.NewItemRecord(), nullptr);
  // The index -1 keeps the record apart from the ordinary rows, which count from 0.
  EXPECT_EQ(data.NewItemRecord()->Index, -1);
  EXPECT_EQ(data.NewItemRecord()->Level, 0);
  EXPECT_TRUE(data.NewItemRecord()->GetVisible());
}

}  // namespace
