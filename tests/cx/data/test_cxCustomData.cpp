#include "cx/data/cxCustomData.h"

#include "tests/cx/data/controller.h"
#include "tests/support/errors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <functional>
#include <memory>
#include <random>

using cxtest::Hooks;
using cxtest::TController;
using testsupport::ErrorOf;

namespace {

using Strings = std::vector<std::string>;

struct ControllerDeleter {
  void operator()(TController* c) const { c->Free(); }
};
using ControllerPtr = std::unique_ptr<TController, ControllerDeleter>;

// A phone book: name (Chinese text), city (Chinese text), department, age.
struct TBook {
  ControllerPtr c{TController::New()};
  int name = c->AddColumn("name", TcxStringValueType::Class());
  int city = c->AddColumn("city", TcxStringValueType::Class());
  int dept = c->AddColumn("dept", TcxIntegerValueType::Class());
  int age = c->AddColumn("age", TcxIntegerValueType::Class());
  TBook() {
    c->Load({
        {Variant("张三"), Variant("北京"), Variant(2), Variant(30)},  // 0
        {Variant("李四"), Variant("上海"), Variant(1), Variant(25)},  // 1
        {Variant("王五"), Variant("北京"), Variant(1), Variant(30)},  // 2
        {Variant("赵六"), Variant("上海"), Variant(2), Variant(41)},  // 3
        {Variant("陈七"), Variant("北京"), Variant(2), Variant(25)},  // 4
        {Variant("刘八"), Variant("广州"), Variant(1), Variant(33)},  // 5
    });
    c->TakeLog();
  }
};

}  // namespace

TEST(DataController, RecordsItemsAndValues) {
  TBook b;
  TController* c = b.c.get();
  EXPECT_EQ(c->GetRecordCount(), 6);
  EXPECT_EQ(c->GetItemCount(), 4);
  EXPECT_EQ(c->GetRowCount(), 6);
  EXPECT_EQ(VarToStr(c->GetValue(3, b.name)), "赵六");
  EXPECT_EQ(c->GetValue(3, b.age).AsInteger(), 41);
  EXPECT_EQ(c->GetDisplayText(5, b.dept), "1");
  EXPECT_EQ(c->GetItemValueTypeClass(b.city), TcxStringValueType::Class());
  EXPECT_EQ(c->Rows(b.name), (Strings{"张三", "李四", "王五", "赵六", "陈七", "刘八"}));

  EXPECT_EQ(ErrorOf([&] { c->GetValue(6, 0); }), "RecordIndex out of range");
  EXPECT_EQ(ErrorOf([&] { c->GetValue(-1, 0); }), "RecordIndex out of range");
  EXPECT_EQ(ErrorOf([&] { c->GetValue(0, 4); }), "ItemIndex out of range");
  EXPECT_EQ(ErrorOf([&] { c->GetRowInfo(6); }), "RowIndex out of range");
  EXPECT_EQ(ErrorOf([&] { c->AddItem(c->items[0]); }), "Item already exists");
  EXPECT_EQ(ErrorOf([&] { c->InsertRecord(7); }), "RecordIndex out of range");

  // Changing the value type keeps the item, with fresh (Null) values.
  c->ChangeValueTypeClass(b.dept, TcxFloatValueType::Class());
  EXPECT_TRUE(c->GetValue(0, b.dept).IsNull());
  c->SetValue(0, b.dept, Variant(2.5));
  EXPECT_EQ(c->GetValue(0, b.dept).AsDouble(), 2.5);

  // Keys: none, one, several.
  std::vector<TcxCustomDataField*> keys;
  EXPECT_TRUE(Hooks::GetKeyValues(c, 1, keys).IsNull());
  keys.push_back(c->Fields()->Items(b.name));
  EXPECT_EQ(VarToStr(Hooks::GetKeyValues(c, 1, keys)), "李四");
  keys.push_back(c->Fields()->Items(b.age));
  Variant k = Hooks::GetKeyValues(c, 1, keys);
  EXPECT_EQ(VarArrayLowBound(k, 1), 0);
  EXPECT_EQ(VarArrayHighBound(k, 1), 1);
  EXPECT_EQ(k[1].AsInteger(), 25);

  c->RemoveItem(c->items[b.dept]);
  EXPECT_EQ(c->GetItemCount(), 3);
  EXPECT_EQ(c->Fields()->Items(2)->Item(), c->items[b.age]);
}

TEST(DataController, DataChangesMergeIntoOneNoticePerUpdate) {
  TBook b;
  TController* c = b.c.get();
  struct Case {
    int record1, item1, record2, item2;
    std::string notice;
  };
  const Case cases[] = {
      {1, 0, 2, 0, "Data 4 0 2"},   // different records: everything
      {1, 0, 1, 0, "Data 0 0 1"},   // the same value twice
      {1, 0, 1, 3, "Data 1 -1 1"},  // one record, two items
  };
  for (const Case& k : cases) {
    c->BeginUpdate();
    c->SetValue(k.record1, k.item1, Variant("x"));
    c->SetValue(k.record2, k.item2, Variant(k.item2 == 3 ? Variant(1) : Variant("y")));
    EXPECT_TRUE(c->TakeLog().empty());
    c->EndUpdate();
    Strings log = c->TakeLog();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log[0], k.notice);
  }
  // One value outside an update: its notice, the record event, the data event.
  c->SetValue(4, b.age, Variant(26));
  EXPECT_EQ(c->TakeLog(), (Strings{"Data 0 3 4", "OnRecordChanged 4 3", "OnDataChanged"}));

  c->SetRecordCount(-5);
  EXPECT_EQ(c->GetRecordCount(), 0);
  EXPECT_EQ(c->TakeLog().front(), "Data 3 -1 -1");
  c->SetRecordCount(-5);
  EXPECT_TRUE(c->TakeLog().empty());
  c->SetRecordCount(2);
  EXPECT_EQ(c->TakeLog().front(), "Data 2 -1 -1");
}

// The locks went below zero on an unmatched end, so the next bracket was open: its
// notices went out at once, and an unmatched EndFullUpdate restored a save never made.
TEST(DataController, AnUnmatchedEndLeavesTheNextBracketHolding) {
  TBook b;
  TController* c = b.c.get();
  c->EndUpdate();
  c->BeginUpdate();
  c->SetValue(1, b.age, Variant(26));
  EXPECT_TRUE(c->TakeLog().empty()) << "the update holds its notices";
  c->EndUpdate();
  EXPECT_EQ(c->TakeLog().front(), "Data 0 3 1");

  c->EndFullUpdate();
  EXPECT_TRUE(c->TakeLog().empty());
  c->BeginFullUpdate();
  c->SetValue(2, b.age, Variant(27));
  EXPECT_TRUE(c->TakeLog().empty());
  c->EndFullUpdate();
  EXPECT_FALSE(c->TakeLog().empty());

  TcxCustomDataProvider* p = c->Provider();
  struct Lock {
    const char* name;
    std::function<void()> begin, end;
    std::function<bool()> locked;
  };
  const Lock locks[] = {
      {"client", [&] { c->LockForClient(); }, [&] { c->UnlockForClient(); }, [&] { return c->IsClientLocked(); }},
      {"locating", [&] { p->BeginLocating(); }, [&] { p->EndLocating(); }, [&] { return p->IsLocating(); }},
      {"frozen", [&] { p->Freeze(); }, [&] { p->Unfreeze(); }, [&] { return p->IsFrozen(); }},
  };
  for (const Lock& l : locks) {
    l.end();
    EXPECT_FALSE(l.locked()) << l.name;
    l.begin();
    EXPECT_TRUE(l.locked()) << l.name;
    l.end();
    EXPECT_FALSE(l.locked()) << l.name;
  }
}

// Chinese text sorts in the order of its code page 936 bytes, which is pinyin order for
// the common characters (陈 chen, 李 li, 刘 liu, 王 wang, 张 zhang, 赵 zhao).
TEST(DataController, SortsBySeveralFieldsChineseTextIncluded) {
  TBook b;
  TController* c = b.c.get();
  c->ChangeSorting(b.name, soAscending);
  EXPECT_EQ(c->Rows(b.name), (Strings{"陈七", "李四", "刘八", "王五", "张三", "赵六"}));
  Strings log = c->TakeLog();
  EXPECT_NE(std::find(log.begin(), log.end(), "OnSortingChanged"), log.end());

  // Age descending first, then the city, then the name: equal keys keep their order.
  c->BeginUpdate();
  c->ClearSorting(false);
  c->ChangeSorting(b.age, soDescending);
  c->ChangeSorting(b.city, soAscending);
  c->EndUpdate();
  EXPECT_EQ(c->GetItemSortIndex(b.age), 0);
  EXPECT_EQ(c->GetItemSortIndex(b.city), 1);
  EXPECT_EQ(c->GetItemSortOrder(b.age), soDescending);
  // 北京 (bei) before 上海 (shang); 张三 and 王五 share age 30 and 北京: storage order.
  EXPECT_EQ(c->Rows(b.name), (Strings{"赵六", "刘八", "张三", "王五", "陈七", "李四"}));
  c->ChangeSortIndex(b.city, 0);
  EXPECT_EQ(c->Rows(b.name), (Strings{"张三", "王五", "陈七", "刘八", "赵六", "李四"}));

  // Descending reverses the keys, not the tie-break of storage order.
  c->ClearSorting(false);
  c->ChangeSorting(b.city, soDescending);
  EXPECT_EQ(c->Rows(b.name), (Strings{"李四", "赵六", "刘八", "张三", "王五", "陈七"}));
}

TEST(DataController, StringOrderFollowsTheOptions) {
  ControllerPtr c{TController::New()};
  int s = c->AddColumn("s", TcxStringValueType::Class());
  c->Load({{Variant("b")}, {Variant("B")}, {Variant("a")}, {Variant("A")}, {Variant("张")}, {Variant("阿")}});
  c->ChangeSorting(s, soAscending);
  // Stored values: bytes, capitals first, Chinese after Latin.
  EXPECT_EQ(c->Rows(s), (Strings{"A", "B", "a", "b", "阿", "张"}));
  c->SetOptions(c->GetOptions() + dcoCaseInsensitive);  // upper-cased, then bytes
  EXPECT_EQ(c->Rows(s), (Strings{"a", "A", "b", "B", "阿", "张"}));
  c->SetOptions(c->GetOptions() - dcoCaseInsensitive + dcoAnsiSort);  // the locale's order
  EXPECT_EQ(c->Rows(s), (Strings{"a", "A", "b", "B", "阿", "张"}));
  c->SetOptions(c->GetOptions() + dcoCaseInsensitive);  // without case: storage order decides
  EXPECT_EQ(c->Rows(s), (Strings{"a", "A", "b", "B", "阿", "张"}));
  // OnCompare decides for every item.
  c->OnCompare = [](TcxCustomDataController*, int, int, int, const Variant& v1, const Variant& v2, int& r) {
    r = -CompareVariants(v1, v2);
  };
  c->Refresh();
  EXPECT_EQ(c->Rows(s).front(), "张");
}

TEST(DataController, GroupsByTwoLevels) {
  TBook b;
  TController* c = b.c.get();
  c->Groups()->ChangeGroupIndex(b.city, 0);
  c->Groups()->ChangeGroupIndex(b.dept, 1);
  EXPECT_EQ(c->Groups()->GetGroupingItemCount(), 2);
  EXPECT_EQ(c->Groups()->GetItemGroupIndex(b.dept), 1);
  Strings log = c->TakeLog();
  EXPECT_NE(std::find(log.begin(), log.end(), "OnGroupingChanged"), log.end());
  // All collapsed: one row per city, in pinyin order (北京 bei, 广州 guang, 上海 shang).
  EXPECT_EQ(c->Rows(b.name), (Strings{"[0:北京]", "[0:广州]", "[0:上海]"}));
  EXPECT_EQ(c->Groups()->GetChildCount(-1), 3);
  int beijing = c->Groups()->GetChildGroupIndex(-1, 0);
  EXPECT_EQ(c->Groups()->GetChildCount(beijing), 2);
  int dept1 = c->Groups()->GetChildGroupIndex(beijing, 0);
  EXPECT_EQ(c->Groups()->GetLevel(dept1), 1);
  EXPECT_EQ(c->Groups()->GetChildCount(dept1), 1);
  EXPECT_EQ(c->Groups()->GetChildRecordIndex(dept1, 0), 2);  // 王五
  EXPECT_EQ(c->Groups()->GetChildRecordIndex(dept1, 1), -1);

  // Making a record visible expands its groups.
  int row = c->GetRowIndexByRecordIndex(4, true);  // 陈七: 北京, dept 2
  EXPECT_EQ(c->Rows(b.name), (Strings{"[0:北京+]", "[1:1]", "[1:2+]", "张三", "陈七", "[0:广州]", "[0:上海]"}));
  EXPECT_EQ(row, 4);
  TcxRowInfo info = c->GetRowInfo(4);
  EXPECT_EQ(info.Level, 2);
  EXPECT_EQ(info.RecordIndex, 4);
  EXPECT_FALSE(info.Expanded);
  info = c->GetRowInfo(0);
  EXPECT_EQ(info.Level, 0);
  EXPECT_TRUE(info.Expanded);
  EXPECT_EQ(info.RecordIndex, 2);                        // the group's first record
  EXPECT_EQ(c->GetRowIndexByRecordIndex(1, false), -1);  // inside a collapsed group

  std::vector<int> records;
  c->Groups()->GetRecordIndexes(0, records);
  EXPECT_EQ(records, (std::vector<int>{2, 0, 4}));
  EXPECT_EQ(c->DataControllerInfo()->GetNearestRowIndex(3), 4);
  EXPECT_EQ(c->DataControllerInfo()->GetNearestRowIndex(5), 6);

  c->SetOptions(c->GetOptions() + dcoGroupsAlwaysExpanded);
  EXPECT_EQ(c->GetRowCount(), 6 + 3 + 5);
  c->Groups()->ChangeGroupIndex(b.dept, -1);  // ungroup the second level
  EXPECT_EQ(c->Groups()->GetGroupingItemCount(), 1);
  EXPECT_EQ(c->GetRowCount(), 6 + 3);
}

TEST(DataController, ExpansionSelectionAndFocusSurviveAChange) {
  TBook b;
  TController* c = b.c.get();
  c->SetMultiSelect(true);
  c->Groups()->ChangeGroupIndex(b.city, 0);
  c->Groups()->ChangeGroupIndex(b.dept, 1);
  c->ChangeFocusedRecordIndex(3);  // 赵六: 上海, dept 2 — its groups open
  EXPECT_EQ(c->Rows(b.name), (Strings{"[0:北京]", "[0:广州]", "[0:上海+]", "[1:1]", "[1:2+]", "赵六"}));
  EXPECT_EQ(c->GetFocusedRowIndex(), 5);
  c->ClearSelection();
  c->ChangeRowSelection(1, true);  // the 广州 group row
  c->TakeLog();

  // A new value moves 李四 (上海 1) to 北京: the groups are rebuilt, the same groups stay
  // open, the same group row stays selected, the focus stays on 赵六. 李四 was the first
  // record of the open 上海 group: before, that group was saved under his new value and
  // 北京 opened in its place.
  c->SetValue(1, b.city, Variant("北京"));
  EXPECT_EQ(c->Rows(b.name), (Strings{"[0:北京]", "[0:广州]", "[0:上海+]", "[1:2+]", "赵六"}));
  EXPECT_EQ(c->GetFocusedRecordIndex(), 3);
  EXPECT_EQ(c->GetFocusedRowIndex(), 4);
  EXPECT_EQ(c->GetSelectedCount(), 1);
  EXPECT_EQ(c->GetSelectedRowIndex(0), 1);
  EXPECT_TRUE(c->IsRowSelected(1));
  Strings log = c->TakeLog();
  EXPECT_EQ(log.front(), "Data 0 1 1");
  // The old row is past the end of the new rows, so it is reported as none.
  EXPECT_NE(std::find(log.begin(), log.end(), "FocusedRow -1->4"), log.end());

  // Without saving, regrouping shows every group collapsed.
  c->SetOptions(c->GetOptions() - dcoSaveExpanding);
  c->ChangeFocusedRowIndex(-1);
  c->SetValue(1, b.city, Variant("上海"));
  EXPECT_EQ(c->Rows(b.name), (Strings{"[0:北京]", "[0:广州]", "[0:上海]"}));
}

TEST(DataController, FocusAndSelectionNotices) {
  TBook b;
  TController* c = b.c.get();
  c->ChangeFocusedRowIndex(3);
  c->TakeLog();
  c->ChangeFocusedRowIndex(5);
  EXPECT_EQ(c->TakeLog(), (Strings{"FocusedRow 3->5", "FocusedRecord 3->5", "Selection 3 5"}));

  // Several changes in one update: one batch, the focus against the focus before them.
  c->BeginUpdate();
  c->ChangeFocusedRowIndex(1);
  c->ChangeFocusedRowIndex(2);
  c->SetValue(0, b.age, Variant(1));
  EXPECT_TRUE(c->TakeLog().empty());
  c->EndUpdate();
  EXPECT_EQ(c->TakeLog(), (Strings{"Data 0 3 0", "OnRecordChanged 0 3", "OnDataChanged", "FocusedRow 5->2",
                                   "FocusedRecord 5->2", "Selection 5 2"}));

  // Multi-select: from three selected rows to one reports no rows.
  c->SetMultiSelect(true);
  c->ChangeRowSelection(0, true);
  c->ChangeRowSelection(4, true);
  EXPECT_EQ(c->GetSelectedCount(), 3);
  c->TakeLog();
  c->BeginUpdate();
  c->ChangeRowSelection(0, false);
  c->ChangeRowSelection(4, false);
  c->EndUpdate();
  EXPECT_EQ(c->TakeLog(), (Strings{"Selection"}));
  EXPECT_EQ(c->GetSelectedCount(), 1);
}

TEST(DataController, EditPostAndCancel) {
  TBook b;
  TController* c = b.c.get();
  c->ChangeSorting(b.age, soAscending);  // 李四25 陈七25 张三30 王五30 刘八33 赵六41
  c->ChangeFocusedRecordIndex(0);        // 张三, row 2
  c->TakeLog();

  EXPECT_TRUE(c->SetEditValue(b.age, Variant(50), evsValue));
  EXPECT_TRUE(c->IsEditing());
  EXPECT_EQ(c->GetEditState(), dceEdit | dceChanging | dceModified);
  EXPECT_EQ(c->GetEditValue(b.age, evsValue).AsInteger(), 50);
  // While edited the record keeps its place, right before its next row.
  EXPECT_EQ(c->Rows(b.name), (Strings{"李四", "陈七", "张三", "王五", "刘八", "赵六"}));
  Strings log = c->TakeLog();
  EXPECT_EQ(log.front(), "UpdateRecord 0");
  // Posted, it takes its sorted place at once (before, it kept its place until the next
  // change, as the edit ended only after the recalculation).
  c->PostEditing();
  EXPECT_FALSE(c->IsEditing());
  EXPECT_EQ(c->GetEditState(), 0);
  EXPECT_EQ(c->Rows(b.name), (Strings{"李四", "陈七", "王五", "刘八", "赵六", "张三"}));
  EXPECT_EQ(c->GetFocusedRowIndex(), 5);  // the focus followed the record
  log = c->TakeLog();
  ASSERT_GE(log.size(), 4u);
  EXPECT_EQ(log[0], "BeforePost");
  EXPECT_EQ(log[1], "Data 1 -1 0");
  EXPECT_EQ(log.back(), "AfterPost");

  // Cancel puts every value back from the copy taken when the edit began.
  c->SetEditValue(b.name, Variant("改名"), evsValue);
  c->SetEditValue(b.age, Variant(1), evsValue);
  EXPECT_EQ(VarToStr(c->GetValue(0, b.name)), "改名");
  c->TakeLog();
  c->Cancel();
  EXPECT_EQ(VarToStr(c->GetValue(0, b.name)), "张三");
  EXPECT_EQ(c->GetValue(0, b.age).AsInteger(), 50);
  EXPECT_FALSE(c->IsEditing());
  log = c->TakeLog();
  EXPECT_EQ(log.front(), "BeforeCancel");
  EXPECT_EQ(log.back(), "AfterCancel");

  // Text mode: an empty text is Null.
  c->SetEditValue(b.name, Variant(""), evsText);
  EXPECT_TRUE(c->GetEditValue(b.name, evsValue).IsNull());
  c->Cancel();
  // The edited record in the last row stays last whatever its value.
  c->SetEditValue(b.age, Variant(0), evsValue);
  EXPECT_EQ(c->Rows(b.name).back(), "张三");
  c->PostEditing();
  EXPECT_EQ(c->Rows(b.name).front(), "张三");

  // Immediate posting.
  c->SetOptions(c->GetOptions() + dcoImmediatePost);
  c->SetEditValue(b.age, Variant(99), evsValue);
  EXPECT_FALSE(c->IsEditing());
  EXPECT_EQ(c->Rows(b.name).back(), "张三");
}

TEST(DataController, InsertAppendAndTheUntouchedInsert) {
  TBook b;
  TController* c = b.c.get();
  c->ChangeFocusedRowIndex(2);
  c->TakeLog();
  c->Insert();
  EXPECT_EQ(c->GetRecordCount(), 7);
  EXPECT_EQ(c->GetEditState() & dceInsert, dceInsert);
  EXPECT_EQ(c->GetFocusedRecordIndex(), 2);  // the new record before the focused one
  Strings log = c->TakeLog();
  EXPECT_EQ(log.front(), "BeforeInsert");
  EXPECT_NE(std::find(log.begin(), log.end(), "NewRecord 2"), log.end());
  EXPECT_EQ(log.back(), "AfterInsert");
  // Posting an insert nobody changed cancels it: no record, no AfterPost.
  c->PostEditing();
  EXPECT_EQ(c->GetRecordCount(), 6);
  log = c->TakeLog();
  EXPECT_EQ(std::find(log.begin(), log.end(), "AfterPost"), log.end());
  EXPECT_NE(std::find(log.begin(), log.end(), "AfterCancel"), log.end());

  c->Append();
  c->SetEditValue(b.name, Variant("新人"), evsValue);
  c->PostEditing();
  EXPECT_EQ(c->GetRecordCount(), 7);
  EXPECT_EQ(VarToStr(c->GetValue(6, b.name)), "新人");
  EXPECT_EQ(c->Rows(b.name).back(), "新人");

  // In a grouped view the new record takes the grouping values of the focused one.
  c->Groups()->ChangeGroupIndex(b.city, 0);
  c->ChangeFocusedRecordIndex(5);  // 刘八, 广州
  c->Insert();
  EXPECT_EQ(VarToStr(c->GetValue(5, b.city)), "广州");
  c->Cancel();
  EXPECT_EQ(c->GetRecordCount(), 7);
}

TEST(DataController, TheNewItemRowPostsIntoARealRecord) {
  TBook b;
  TController* c = b.c.get();
  c->SetNewItemRowShown(true);
  c->SetNewItemRowFocused(true);
  EXPECT_TRUE(c->IsNewItemRowEditing());
  EXPECT_EQ(c->GetFocusedRowIndex(), -1);
  EXPECT_TRUE(c->GetEditValue(b.name, evsValue).IsNull());
  c->SetEditValue(b.name, Variant("行"), evsValue);
  int record = Hooks::NewItemRecordIndex(c);
  EXPECT_LT(record, 0);
  EXPECT_EQ(VarToStr(c->GetValue(record, b.name)), "行");
  EXPECT_EQ(c->GetRecordCount(), 6);
  c->PostEditing();
  EXPECT_EQ(c->GetRecordCount(), 7);
  EXPECT_EQ(VarToStr(c->GetValue(6, b.name)), "行");
  EXPECT_EQ(Hooks::NewItemRecordIndex(c), 0);  // a fresh one next time
  EXPECT_EQ(c->Provider()->InsertedRecordIndex(), -1);
}

TEST(DataController, DeletingRecordsAndGroups) {
  TBook b;
  TController* c = b.c.get();
  c->ChangeFocusedRowIndex(2);  // 王五
  c->TakeLog();
  c->DeleteFocused();
  EXPECT_EQ(c->GetRecordCount(), 5);
  EXPECT_EQ(c->Rows(b.name), (Strings{"张三", "李四", "赵六", "陈七", "刘八"}));
  EXPECT_EQ(VarToStr(c->GetValue(c->GetFocusedRecordIndex(), b.name)), "赵六");  // the next row
  Strings log = c->TakeLog();
  EXPECT_EQ(log.front(), "BeforeDelete 2");
  EXPECT_EQ(log.back(), "AfterDelete");

  // A group row deletes every record under it.
  c->Groups()->ChangeGroupIndex(b.city, 0);
  c->ChangeFocusedRowIndex(0);  // 北京: 张三, 陈七
  c->DeleteFocused();
  EXPECT_EQ(c->GetRecordCount(), 3);
  // The focus goes to the next group's record, which opens its group (上海 opened for the
  // focused 赵六 when the grouping began).
  EXPECT_EQ(c->Rows(b.name), (Strings{"[0:广州+]", "刘八", "[0:上海+]", "李四", "赵六"}));

  // Several selected rows.
  c->Groups()->ChangeGroupIndex(b.city, -1);
  c->SetMultiSelect(true);
  c->ChangeRowSelection(0, true);
  c->ChangeRowSelection(2, true);
  c->DeleteSelection();
  EXPECT_EQ(c->GetRecordCount(), 1);
  EXPECT_EQ(c->GetSelectedCount(), 0);
}

TEST(DataController, OnFilterRecordFiltersAndTheEditedRecordStays) {
  TBook b;
  TController* c = b.c.get();
  c->ChangeFocusedRecordIndex(3);
  c->SetOnFilterRecord(
      [&](TcxCustomDataController* dc, int r, bool& accept) { accept = dc->GetValue(r, b.age).AsInteger() >= 30; });
  EXPECT_EQ(c->Rows(b.name), (Strings{"张三", "王五", "赵六", "刘八"}));
  EXPECT_EQ(c->GetFilteredRecordCount(), 4);
  // A record being edited stays visible though the filter no longer takes it.
  c->ChangeFocusedRecordIndex(0);
  c->SetEditValue(b.age, Variant(1), evsValue);
  EXPECT_EQ(c->Rows(b.name), (Strings{"张三", "王五", "赵六", "刘八"}));
  c->PostEditing();  // the filter hides it once the edit is posted
  EXPECT_EQ(c->Rows(b.name), (Strings{"王五", "赵六", "刘八"}));
  // A filter change that takes the focused record away focuses row 0.
  c->ChangeFocusedRecordIndex(3);
  c->SetOnFilterRecord(
      [&](TcxCustomDataController* dc, int r, bool& accept) { accept = dc->GetValue(r, b.age).AsInteger() < 40; });
  EXPECT_EQ(c->GetFocusedRowIndex(), 0);
}

// Before: the flag of a filter change outlived it. Left by a filter that hid nothing, by a
// post with nothing to post or by a sort, it made the next change that hid the focused
// record (a value written from outside) focus row 0 as if the filter had changed.
TEST(DataController, OnlyTheFilterChangeFocusesRowZeroForTheRecordItHides) {
  struct TCase {
    const char* Name;
    const char* Hidden;  // the city the filter hides: 深圳 nobody's, 广州 刘八's
    std::function<void(TBook&)> Then;
  };
  const TCase cases[] = {{"a filter that hid nothing", "深圳", [](TBook&) {}},
                         {"a post with nothing to post", "广州", [](TBook& b) { b.c->PostEditing(); }},
                         {"a sort", "广州", [](TBook& b) { b.c->ChangeSorting(b.age, soDescending); }},
                         {"an edit posted", "广州", [](TBook& b) {
                            b.c->SetEditValue(b.dept, Variant(3), evsValue);
                            b.c->PostEditing();
                          }}};
  for (const TCase& k : cases) {
    SCOPED_TRACE(k.Name);
    TBook b;
    TController* c = b.c.get();
    TObject* city = c->items[static_cast<size_t>(b.city)];
    c->Filter()->AddItemTo(nullptr, city, foNotEqual, Variant(k.Hidden), k.Hidden);
    c->Filter()->SetActive(true);
    c->ChangeFocusedRecordIndex(3);
    k.Then(b);
    ASSERT_EQ(c->GetFocusedRecordIndex(), 3);
    const int rows = c->GetRowCount();
    c->SetValue(3, b.city, Variant(k.Hidden));
    EXPECT_EQ(c->GetRowCount(), rows - 1);
    EXPECT_EQ(c->GetFocusedRowIndex(), -1) << "no row shows the focused record";
    // A change of the filter that hides the focused record focuses row 0.
    c->ChangeFocusedRecordIndex(1);
    c->Filter()->AddItemTo(nullptr, city, foNotEqual, Variant("上海"), "上海");
    EXPECT_EQ(c->GetRowCount(), rows - 2);
    EXPECT_EQ(c->GetFocusedRowIndex(), 0);
  }
}

namespace {

// Rows of a data source in memory, reached by handles (1-based row numbers).
class TRowsSource : public TcxProviderDataSource {
  BRI_CLASS(TRowsSource, TcxProviderDataSource)
 public:
  std::vector<std::vector<Variant>> rows;
  std::vector<int> deleted;
  static TcxDataRecordHandle H(size_t i) { return reinterpret_cast<TcxDataRecordHandle>(i + 1); }
  static size_t I(TcxDataRecordHandle h) { return reinterpret_cast<size_t>(h) - 1; }
  void LoadRecordHandles() override {
    for (size_t i = 0; i < rows.size(); ++i) AddRecordHandle(H(i));
  }
  Variant GetValue(TcxDataRecordHandle h, TcxDataItemHandle item) override {
    return rows.at(I(h)).at(reinterpret_cast<size_t>(item));
  }
  void SetValue(TcxDataRecordHandle h, TcxDataItemHandle item, const Variant& v) override {
    rows.at(I(h)).at(reinterpret_cast<size_t>(item)) = v;
  }
  TcxDataRecordHandle AppendRecord() override {
    rows.push_back({Null(), Null()});
    return H(rows.size() - 1);
  }
  void DeleteRecord(TcxDataRecordHandle h) override { deleted.push_back(static_cast<int>(I(h))); }
};

}  // namespace

TEST(DataController, ProviderModeReadsAndWritesItsSource) {
  ControllerPtr c{TController::New()};
  int name = c->AddColumn("name", TcxStringValueType::Class());
  int age = c->AddColumn("age", TcxIntegerValueType::Class());
  TRowsSource* source = new TRowsSource();
  source->rows = {{Variant("王"), Variant(3)}, {Variant("李"), Variant(1)}, {Variant("张"), Variant(2)}};
  c->Provider()->SetCustomDataSource(source);
  EXPECT_TRUE(Hooks::IsProviderMode(c));
  EXPECT_NE(Hooks::RecordHandleField(c), nullptr);
  EXPECT_EQ(c->GetRecordCount(), 3);
  EXPECT_EQ(VarToStr(c->GetValue(2, name)), "张");
  c->ChangeSorting(age, soAscending);
  EXPECT_EQ(c->Rows(name), (Strings{"李", "张", "王"}));
  c->SetValue(1, age, Variant(9));
  EXPECT_EQ(source->rows[1][1].AsInteger(), 9);
  EXPECT_EQ(c->Rows(name), (Strings{"张", "王", "李"}));
  // Editing in provider mode: the copy comes from the source, cancel writes it back.
  c->ChangeFocusedRecordIndex(0);
  c->SetEditValue(name, Variant("改"), evsValue);
  EXPECT_EQ(VarToStr(source->rows[0][0]), "改");
  c->Cancel();
  EXPECT_EQ(VarToStr(source->rows[0][0]), "王");
  int appended = c->AppendRecord();
  EXPECT_EQ(appended, 3);
  EXPECT_EQ(source->rows.size(), 4u);
  c->DeleteRecord(3);
  EXPECT_EQ(source->deleted, (std::vector<int>{3}));
  EXPECT_EQ(c->GetRecordCount(), 3);
  source->Free();  // leaves the controller
  EXPECT_FALSE(Hooks::IsProviderMode(c));
  EXPECT_EQ(Hooks::RecordHandleField(c), nullptr);
}

// Every change leaves the rows in the order a plain stable sort of the same keys gives,
// however far the record moved: the quick re-sort of one changed record, the full sort
// and the sort while a record is edited agree. Texts share long first bytes, some values
// are Null, and a float key sorts between the others.
TEST(DataController, ReSortingAfterChangesMatchesAStableSort) {
  ControllerPtr c{TController::New()};
  int group = c->AddColumn("group", TcxStringValueType::Class());
  int f = c->AddColumn("f", TcxFloatValueType::Class());
  int n = c->AddColumn("n", TcxIntegerValueType::Class());
  std::mt19937 rng(11);
  const char* names[] = {"甲", "乙", "中华人民共和国北京", "中华人民共和国上海", "中华人民共和国", ""};
  auto randomName = [&]() -> Variant {
    int i = static_cast<int>(rng() % 7);
    return i == 6 ? Null() : Variant(names[i]);
  };
  std::vector<std::vector<Variant>> rows;
  for (int i = 0; i < 300; ++i)
    rows.push_back({randomName(), Variant(static_cast<double>(rng() % 5) / 2), Variant(static_cast<int>(rng() % 50))});
  c->Load(rows);
  c->BeginUpdate();
  c->ChangeSorting(group, soAscending);
  c->ChangeSorting(f, soDescending);
  c->ChangeSorting(n, soDescending);
  c->EndUpdate();
  auto expected = [&] {
    std::vector<int> idx(static_cast<size_t>(c->GetRecordCount()));
    for (size_t i = 0; i < idx.size(); ++i) idx[i] = static_cast<int>(i);
    std::stable_sort(idx.begin(), idx.end(), [&](int a, int b) {
      Variant ga = c->GetValue(a, group), gb = c->GetValue(b, group);
      if (ga.IsNull() != gb.IsNull()) return ga.IsNull();
      if (!ga.IsNull() && VarToStr(ga) != VarToStr(gb)) return VarToStr(ga) < VarToStr(gb);
      double fa = c->GetValue(a, f).AsDouble(), fb = c->GetValue(b, f).AsDouble();
      if (fa != fb) return fa > fb;
      return c->GetValue(a, n).AsInteger() > c->GetValue(b, n).AsInteger();
    });
    return idx;
  };
  auto actual = [&] {
    std::vector<int> r;
    for (int row = 0; row < c->GetRowCount(); ++row) r.push_back(c->GetRowInfo(row).RecordIndex);
    return r;
  };
  EXPECT_EQ(actual(), expected());
  for (int step = 0; step < 60; ++step) {
    int record = static_cast<int>(rng() % 300);
    switch (step % 5) {
      case 0: c->SetValue(record, group, randomName()); break;
      case 1: c->SetValue(record, n, Variant(static_cast<int>(rng() % 50))); break;
      case 2: c->SetValue(record, f, Variant(static_cast<double>(rng() % 5) / 2)); break;
      case 3: {  // an edit: posted, it takes its place
        c->ChangeFocusedRecordIndex(record);
        c->SetEditValue(n, Variant(static_cast<int>(rng() % 50)), evsValue);
        c->SetEditValue(group, randomName(), evsValue);
        if (step % 2) c->PostEditing();
        else c->Cancel();
        break;
      }
      default: {  // many at once
        c->BeginUpdate();
        for (int k = 0; k < 60; ++k)
          c->SetValue(static_cast<int>(rng() % 300), n, Variant(static_cast<int>(rng() % 50)));
        c->EndUpdate();
      }
    }
    ASSERT_EQ(actual(), expected()) << step;
  }
  // Grouped by the texts, the groups follow the same order.
  c->Groups()->ChangeGroupIndex(group, 0);
  c->SetValue(7, group, Variant("中华人民共和国上海"));
  int groups = c->Groups()->GetChildCount(-1);
  std::vector<int> sorted = expected();
  int distinct = 0;
  for (size_t i = 0; i < sorted.size(); ++i)
    if (i == 0 || CompareVariants(c->GetValue(sorted[i], group), c->GetValue(sorted[i - 1], group)) != 0) ++distinct;
  EXPECT_EQ(groups, distinct);
}

namespace {

// An entry of a sort whose rows are held against a plain stable sort.
struct TSortEntry {
  int item;
  TcxDataSortOrder order;
};

// The sort made of these entries alone, in one change.
void SortBy(TController* c, const std::vector<TSortEntry>& ASort) {
  c->BeginUpdate();
  c->ClearSorting(false);
  for (const TSortEntry& e : ASort) c->ChangeSorting(e.item, e.order);
  c->EndUpdate();
}

// The records as a plain stable sort orders them: ACompare(a, b, item) answers the
// ascending order of two records' values of an item.
template <class Compare>
std::vector<int> StableSortedRecords(int ACount, const std::vector<TSortEntry>& ASort, const Compare& ACompare) {
  std::vector<int> order(static_cast<size_t>(ACount));
  for (int i = 0; i < ACount; ++i) order[static_cast<size_t>(i)] = i;
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    for (const TSortEntry& e : ASort)
      if (int r = ACompare(a, b, e.item)) return e.order == soDescending ? r > 0 : r < 0;
    return false;
  });
  return order;
}

std::vector<int> ShownRecords(TController* c) {
  std::vector<int> order;
  for (int row = 0; row < c->GetRowCount(); ++row) order.push_back(c->GetRowInfo(row).RecordIndex);
  return order;
}

}  // namespace

// Keys at the edges of how a sort may hold them: texts sharing their first 8 and 15
// bytes, of lengths 8, 9, 15, 16 and 17, empty and Null, Latin, digits and Chinese; the
// smallest and largest integers of 32 and 64 bits; booleans; and so many ties that the
// storage order decides most of the order. Every combination of entries and directions
// gives the rows a plain stable sort of the same values gives.
TEST(DataController, SortKeysAtTheirEdgesMatchAStableSort) {
  ControllerPtr c{TController::New()};
  const int t1 = c->AddColumn("t1", TcxStringValueType::Class());
  const int t2 = c->AddColumn("t2", TcxStringValueType::Class());
  const int i32 = c->AddColumn("i", TcxIntegerValueType::Class());
  const int i64 = c->AddColumn("big", TcxLargeIntValueType::Class());
  const int flag = c->AddColumn("flag", TcxBooleanValueType::Class());
  const std::vector<Variant> texts = {Null(),
                                      Variant(""),
                                      Variant("a"),
                                      Variant("A"),
                                      Variant("ab"),
                                      Variant("abcdefgh"),
                                      Variant("abcdefghi"),
                                      Variant("abcdefghijklmno"),
                                      Variant("abcdefghijklmnop"),
                                      Variant("abcdefghijklmnoq"),
                                      Variant("abcdefghijklmnopq"),
                                      Variant("张"),
                                      Variant("张三"),
                                      Variant("张三丰"),
                                      Variant("中华人民共和国"),
                                      Variant("中华人民共和国北京"),
                                      Variant("中华人民共和国上海"),
                                      Variant("2024"),
                                      Variant("z")};
  const std::vector<Variant> ints = {Null(), Variant(INT_MIN), Variant(-1), Variant(0), Variant(1), Variant(INT_MAX)};
  const std::vector<Variant> bigs = {Null(),
                                     Variant(static_cast<long long>(INT64_MIN)),
                                     Variant(-1LL),
                                     Variant(0LL),
                                     Variant(1LL << 40),
                                     Variant(static_cast<long long>(INT64_MAX))};
  const std::vector<Variant> flags = {Null(), Variant(false), Variant(true)};
  std::mt19937 rng(7);
  auto pick = [&](const std::vector<Variant>& pool) { return pool[rng() % pool.size()]; };
  std::vector<std::vector<Variant>> rows;
  for (int r = 0; r < 500; ++r) rows.push_back({pick(texts), pick(texts), pick(ints), pick(bigs), pick(flags)});
  c->Load(rows);

  // Null first, then texts by their bytes and numbers by value.
  auto compare = [&](int a, int b, int item) {
    const Variant &x = rows[static_cast<size_t>(a)][static_cast<size_t>(item)],
                  &y = rows[static_cast<size_t>(b)][static_cast<size_t>(item)];
    if (x.IsNull() || y.IsNull()) return int(y.IsNull()) - int(x.IsNull());
    if (item == t1 || item == t2) return VarToStr(x).compare(VarToStr(y)) < 0 ? -1 : VarToStr(x) == VarToStr(y) ? 0 : 1;
    int64_t u = item == flag ? x.AsBoolean() : x.AsInt64(), v = item == flag ? y.AsBoolean() : y.AsInt64();
    return u < v ? -1 : u > v ? 1 : 0;
  };
  const std::vector<std::vector<TSortEntry>> sorts = {
      {{t1, soAscending}},
      {{t1, soDescending}},
      {{t1, soAscending}, {i32, soDescending}},
      {{i64, soAscending}, {t1, soDescending}},
      {{flag, soDescending}, {i32, soAscending}, {t2, soAscending}},
      {{t1, soAscending}, {t2, soDescending}, {i32, soAscending}},  // more than the packed keys hold
      {{t2, soDescending}, {flag, soAscending}, {i64, soDescending}, {t1, soAscending}},
  };
  for (size_t s = 0; s < sorts.size(); ++s) {
    SortBy(c.get(), sorts[s]);
    ASSERT_EQ(ShownRecords(c.get()), StableSortedRecords(static_cast<int>(rows.size()), sorts[s], compare))
        << "sort " << s;
  }
}

// A sort turned the other way starts from the order the last one left, and so does every
// later sort, whether every direction turned, only some, or a record changed between:
// each gives the rows a plain stable sort of the same values gives. Chinese names with
// many ties and Nulls, numbers with ties, a key of distinct values (every run of ties one
// record long) and texts longer than the packed keys hold.
TEST(DataController, SortsTurnedTheOtherWayMatchAStableSort) {
  ControllerPtr c{TController::New()};
  const int name = c->AddColumn("name", TcxStringValueType::Class());
  const int age = c->AddColumn("age", TcxIntegerValueType::Class());
  const int id = c->AddColumn("id", TcxIntegerValueType::Class());
  const int note = c->AddColumn("note", TcxStringValueType::Class());
  const char* names[] = {"张伟", "王芳", "李娜", "张伟明", "陈静", "", "刘洋"};
  const char* notes[] = {"北京市海淀区中关村大街一号", "北京市海淀区中关村大街二号", "上海", "北京市海淀区"};
  std::mt19937 rng(23);
  std::vector<std::vector<Variant>> rows;
  const int count = 400;
  for (int r = 0; r < count; ++r) {
    const int n = static_cast<int>(rng() % 8);
    const int a = static_cast<int>(rng() % 7);
    rows.push_back({n == 7 ? Null() : Variant(names[n]), a == 6 ? Null() : Variant(20 + a), Variant((r * 37) % count),
                    Variant(notes[rng() % 4])});
  }
  c->Load(rows);

  auto compare = [&](int a, int b, int item) {
    const Variant x = c->GetValue(a, item), y = c->GetValue(b, item);
    if (x.IsNull() || y.IsNull()) return int(y.IsNull()) - int(x.IsNull());
    if (item == name || item == note) {
      const int r = VarToStr(x).compare(VarToStr(y));
      return r < 0 ? -1 : r > 0 ? 1 : 0;
    }
    return x.AsInteger() < y.AsInteger() ? -1 : x.AsInteger() > y.AsInteger() ? 1 : 0;
  };
  struct TStep {
    std::vector<TSortEntry> sort;
    bool changeOne;  // a record changes first, so the sort starts from an order almost right
  };
  const TSortEntry nameUp{name, soAscending}, nameDown{name, soDescending}, ageUp{age, soAscending},
      ageDown{age, soDescending}, idUp{id, soAscending}, idDown{id, soDescending}, noteUp{note, soAscending},
      noteDown{note, soDescending};
  const std::vector<TStep> steps = {
      {{nameUp}, false},
      {{nameDown}, false},
      {{nameUp}, false},
      {{nameUp, ageDown}, false},
      {{nameDown, ageUp}, false},    // every direction turned
      {{nameDown, ageDown}, false},  // one turned
      {{nameUp, ageUp}, false},
      {{nameDown, ageDown}, true},
      {{nameUp, ageUp}, true},
      {{idDown}, false},
      {{idUp}, false},
      {{idDown}, true},
      {{noteUp, idDown}, false},
      {{noteDown, idUp}, false},
      {{ageDown, noteUp}, false},
      {{ageUp, noteDown}, false},
  };
  for (size_t s = 0; s < steps.size(); ++s) {
    if (steps[s].changeOne) c->SetValue(static_cast<int>(rng() % count), name, Variant(names[rng() % 7]));
    SortBy(c.get(), steps[s].sort);
    ASSERT_EQ(ShownRecords(c.get()), StableSortedRecords(count, steps[s].sort, compare)) << "step " << s;
  }
  // A header click turns the one entry there is, without clearing it first.
  c->ClearSorting(false);
  for (TcxDataSortOrder order : {soAscending, soDescending, soAscending, soDescending}) {
    c->ChangeSorting(name, order);
    ASSERT_EQ(ShownRecords(c.get()), StableSortedRecords(count, {{name, order}}, compare)) << order;
  }
}

TEST(DataFields, ReferencesItemsAndInternalFields) {
  ControllerPtr c{TController::New()};
  int a = c->AddColumn("a", TcxStringValueType::Class());
  int b2 = c->AddColumn("b", TcxStringValueType::Class());
  int d = c->AddColumn("d", TcxStringValueType::Class());
  TcxCustomDataField* fa = c->Fields()->Items(a);
  TcxCustomDataField* fb = c->Fields()->Items(b2);
  TcxCustomDataField* fd = c->Fields()->Items(d);
  TcxCustomDataField* internal = Hooks::CreateInternalField(c);
  internal->SetValueTypeClass(TcxIntegerValueType::Class());
  c->AddItem(new cxtest::TItem("late"));  // items come before internal fields
  c->items.push_back(static_cast<cxtest::TItem*>(c->Fields()->Items(3)->Item()));
  EXPECT_EQ(c->Fields()->Count(), 5);
  EXPECT_EQ(c->Fields()->ItemCount(), 4);
  EXPECT_EQ(c->Fields()->Items(4), internal);
  EXPECT_EQ(c->GetItemCount(), 4);

  // b and d share a's storage; a chain back to a field itself is ignored.
  fb->SetReferenceField(fa);
  fd->SetReferenceField(fb);
  EXPECT_EQ(fd->ReferenceField(), fa);
  EXPECT_EQ(fd->GetValueDef(), fa->GetValueDef());
  fa->SetReferenceField(fd);
  EXPECT_EQ(fa->ReferenceField(), nullptr);
  c->SetRecordCount(1);
  c->SetValue(0, a, Variant("共享"));
  EXPECT_EQ(VarToStr(c->GetValue(0, d)), "共享");
  // Removing a: b owns the storage now, d shares b's.
  c->RemoveItem(c->items[a]);
  EXPECT_EQ(fb->ReferenceField(), nullptr);
  EXPECT_EQ(fd->ReferenceField(), fb);
  EXPECT_EQ(VarToStr(c->GetValue(0, 0)), "共享");
  EXPECT_EQ(fb->GetValueTypeClass(), TcxStringValueType::Class());
}

TEST(DetailObjects, InfoSlotsAndTheActiveRelation) {
  TcxDetailObject* o = new TcxDetailObject();
  o->SetInfoCount(0);
  EXPECT_EQ(o->ActiveRelationIndex, -1);
  o->ActiveRelationIndex = 5;
  o->SetInfoCount(3);
  EXPECT_EQ(o->ActiveRelationIndex, 2);
  EXPECT_TRUE(o->IsEmpty());
  o->StoreLinkObject(1, new cxtest::TItem("link"));
  EXPECT_FALSE(o->IsEmpty());
  EXPECT_NE(o->LinkObjectAt(1), nullptr);
  EXPECT_EQ(o->LinkObjectAt(7), nullptr);
  o->GetInfoObject(1)->HasChanges = true;
  EXPECT_TRUE(o->ClearChangedMarks());
  EXPECT_FALSE(o->ClearChangedMarks());
  o->SetInfoCount(1);  // never shrinks
  EXPECT_EQ(o->InfoCount(), 3);
  o->FreeInfoObject(1);
  EXPECT_TRUE(o->IsEmpty());
  o->Free();
}

namespace {

// A master whose records each get a detail controller of their own through a link object.
class TLink : public TObject {
  BRI_CLASS(TLink, TObject)
 public:
  ~TLink() override { FreeObject(detail); }
  TController* detail = nullptr;
};

class TMaster : public TController {
  BRI_CLASS(TMaster, TController)
 public:
  using TController::TController;
  TObject* GetDetailLinkObject(TcxCustomDataRelation* ARelation, int ARecordIndex) override {
    TLink* link = new TLink();
    link->detail = Create<TController>(nullptr);
    link->detail->ChangeMasterRelation(ARelation, ARecordIndex);
    return link;
  }
  TcxCustomDataController* GetDetailDataController(TObject* ALinkObject) override {
    auto* l = dynamic_cast<TLink*>(ALinkObject);
    return l ? l->detail : nullptr;
  }
};

}  // namespace

TEST(MasterDetail, RelationsDetailObjectsAndShiftedMasterRecords) {
  TMaster* master = TController::Create<TMaster>(nullptr);
  master->AddColumn("name", TcxStringValueType::Class());
  master->Load({{Variant("a")}, {Variant("b")}, {Variant("c")}});
  cxtest::TItem* level = new cxtest::TItem("orders");
  TcxCustomDataRelation* relation = master->GetRelations()->Add(level);
  EXPECT_EQ(master->GetRelations()->Count(), 1);
  EXPECT_EQ(relation->GetDataController(), master);
  ASSERT_NE(master->GetRelations()->DetailObjectField(), nullptr);
  EXPECT_TRUE(master->GetRelations()->DetailObjectField()->IsInternal());
  EXPECT_TRUE(master->GetRelations()->NoDetailControllers());
  EXPECT_EQ(master->GetRelations()->GetDetailObject(0), nullptr);  // no template yet

  // A controller that forbids the pattern role cannot take it under a master.
  TController* forbidden = TController::Create<TController>(nullptr);
  forbidden->SetNoPattern(true);
  forbidden->ChangeMasterRelation(relation, 0);
  EXPECT_EQ(ErrorOf([&] { forbidden->SetIsPattern(true); }), "!");
  forbidden->ChangeMasterRelation(nullptr, -1);
  forbidden->Free();

  TController* pattern = TController::Create<TController>(nullptr);
  pattern->SetMasterRelation(relation, false);
  EXPECT_EQ(relation->DetailDataController(), pattern);
  EXPECT_TRUE(pattern->IsDetailTemplate());
  EXPECT_EQ(pattern->GetMasterDataController(), master);
  EXPECT_FALSE(master->GetRelations()->NoDetailControllers());

  TcxCustomDataController* d1 = master->GetDetailDataControllerOf(1, 0);
  TcxCustomDataController* d2 = master->GetDetailDataControllerOf(2, 0);
  ASSERT_NE(d1, nullptr);
  EXPECT_EQ(d1->GetMasterRecordIndex(), 1);
  EXPECT_EQ(Hooks::GetDetailRole(d1), drDetail);
  EXPECT_EQ(d1->GetPatternDataController(), pattern);
  EXPECT_EQ(master->GetDetailDataControllerOf(1, 0), d1);  // kept
  EXPECT_TRUE(master->GetRelations()->HasLinkObjects(1, 0));
  EXPECT_TRUE(master->GetRelations()->HasLinkObjects(1, -1));
  EXPECT_FALSE(master->GetRelations()->HasLinkObjects(0, -1));
  EXPECT_EQ(ErrorOf([&] { master->GetRelations()->HasLinkObjects(3, 0); }), "RecordIndex out of range");

  // Records before a detail's master move it along.
  master->InsertRecord(0);
  EXPECT_EQ(d1->GetMasterRecordIndex(), 2);
  EXPECT_EQ(d2->GetMasterRecordIndex(), 3);
  master->DeleteRecord(1);  // "a"
  EXPECT_EQ(d1->GetMasterRecordIndex(), 1);
  master->DeleteRecord(1);  // "b" and its detail go
  EXPECT_EQ(d2->GetMasterRecordIndex(), 1);
  EXPECT_TRUE(master->GetRelations()->ClearDetailObject(1, -1));
  EXPECT_FALSE(master->GetRelations()->HasLinkObjects(1, -1));

  // The last relation going frees the detail-object field.
  relation->Free();
  EXPECT_EQ(master->GetRelations()->Count(), 0);
  EXPECT_EQ(master->GetRelations()->DetailObjectField(), nullptr);
  EXPECT_EQ(pattern->GetMasterRelation(), nullptr);
  EXPECT_FALSE(pattern->IsDetail());
  pattern->Free();
  master->Free();
  level->Free();
}

TEST(SortingLists, ChangesAndGroupIndexes) {
  TcxSortingFieldList* s = new TcxSortingFieldList();
  TcxGroupingFieldList* g = new TcxGroupingFieldList();
  int changes = 0;
  s->OnChanged = [&](TObject*) { ++changes; };
  auto* f1 = reinterpret_cast<TcxCustomDataField*>(0x10);
  auto* f2 = reinterpret_cast<TcxCustomDataField*>(0x20);
  auto* f3 = reinterpret_cast<TcxCustomDataField*>(0x30);
  s->ChangeSorting(f1, soAscending);
  s->ChangeSorting(f2, soDescending);
  s->ChangeSorting(f1, soDescending);
  s->ChangeSorting(f2, soNone);
  EXPECT_EQ(s->Count(), 1);
  EXPECT_EQ(s->GetSortOrder(f1), soDescending);
  EXPECT_EQ(changes, 4);
  s->SetSortOrder(0, soDescending);  // unchanged: no notice
  EXPECT_EQ(changes, 4);
  s->ChangeGroupIndex(f2, 9);  // absent: inserted at the end, ascending
  s->ChangeGroupIndex(f3, 0);
  EXPECT_EQ(s->Item(0).Field, f3);
  s->ChangeGroupIndex(f3, 9);  // present: moved to the last place
  EXPECT_EQ(s->Item(2).Field, f3);
  s->ChangeGroupIndex(f1, -1);
  EXPECT_EQ(s->Find(f1), -1);
  g->ChangeSorting(f1, soNone);  // a grouping field is always sorted
  EXPECT_EQ(g->GetSortOrder(f1), soAscending);
  g->AppendMissing(s);
  EXPECT_EQ(g->Count(), 3);
  s->ChangeSorting(f2, soDescending);
  g->SyncSortOrders(s);
  EXPECT_EQ(g->GetSortOrder(f2), soDescending);
  EXPECT_EQ(g->GetSortOrder(f1), soAscending);
  s->Free();
  g->Free();
}

TEST(DataGroups, RowsOfTwoLevels) {
  TcxDataGroups* g = new TcxDataGroups();
  g->AddField(nullptr);
  g->AddField(nullptr);
  // Two top groups with two and one leaf groups over positions 0..5.
  auto add = [&](int level, int begin, int end) {
    TcxDataGroupInfo& i = g->AddGroup();
    i.Level = level;
    i.BeginRecordListIndex = begin;
    i.EndRecordListIndex = end;
  };
  add(0, 1, 2);
  add(1, 0, 1);
  add(1, 2, 3);
  add(0, 4, 4);
  add(1, 4, 5);
  g->IndexPositions(6);
  g->RebuildRowIndexes();
  EXPECT_EQ(g->RowCount(), 2);
  g->Item(0).Expanded = true;
  g->RebuildRowIndexes();
  EXPECT_EQ(g->RowCount(), 4);  // a top row adds one row per child group
  g->Item(2).Expanded = true;
  g->RebuildRowIndexes();
  EXPECT_EQ(g->RowCount(), 6);  // a leaf row adds one row per record
  TcxRowInfo info;
  int position;
  g->GetRowInfo(4, info, position);
  EXPECT_EQ(info.Level, 2);
  EXPECT_EQ(position, 3);
  g->GetRowInfo(5, info, position);
  EXPECT_EQ(info.Level, 0);
  EXPECT_EQ(position, 4);
  EXPECT_EQ(g->GroupIndexByRowIndex(4), 2);
  EXPECT_EQ(g->LeafGroupByPosition(5, 0), 3);
  EXPECT_EQ(g->ChildGroupIndex(0, 2), -1);
  EXPECT_EQ(g->ChildRecordListIndex(2, 1), 3);
  EXPECT_FALSE(g->ExpandParents(2, true));
  EXPECT_TRUE(g->ExpandParents(4, false));
  EXPECT_EQ(g->RowCount(), 7);
  g->SummaryItemIndex = 0;
  g->SortBySummary();  // nothing with two levels
  EXPECT_EQ(g->Item(0).Level, 0);
  g->Free();
}

TEST(DataSelection, EntriesStaySortedAndTheAnchorGoesWithItsRow) {
  TcxDataSelection* s = new TcxDataSelection(nullptr);
  int changes = 0;
  s->OnChanged = [&](TObject*) { ++changes; };
  s->Add(-1, 5, 0, 50);
  int at;
  EXPECT_FALSE(s->FindByRowIndex(3, at));
  s->Add(at, 3, 0, 30);
  s->Add(-1, 7, -1, 2);
  EXPECT_EQ(s->GetItem(0).RowIndex, 3);
  EXPECT_EQ(s->FindDataRow(50), 1);
  EXPECT_EQ(s->FindGroupRow(2), 2);
  s->AnchorRowIndex = 5;
  s->Delete(1);
  EXPECT_EQ(s->AnchorRowIndex, -1);
  s->DropMissingRecords({30});
  EXPECT_EQ(s->GetCount(), 2);
  s->ResizeEntries(4);
  EXPECT_EQ(s->GetItem(3).RowIndex, 3);
  s->ClearAll();
  EXPECT_EQ(s->GetCount(), 0);
  EXPECT_GT(changes, 3);
  s->Free();

  TcxDataExpandingInfos* e = new TcxDataExpandingInfos();
  auto* f = reinterpret_cast<TcxCustomDataField*>(0x10);
  e->AddField(f);
  EXPECT_EQ(ErrorOf([&] { e->AddField(f); }), "Item already exists");
  e->Free();
}

// One update that changes data, sorting, grouping, focus and selection: one batch, in the
// order data, focus, selection, grouping, sorting; the listeners hear of the data.
TEST(DataController, NoticesOfOneUpdateComeInTheirOrder) {
  TBook b;
  TController* c = b.c.get();
  c->ChangeFocusedRowIndex(1);
  c->TakeLog();
  int listened = 0;
  TObject* listener = c->items[0];
  TNotifyEvent onData = [&](TObject* Sender) {
    EXPECT_EQ(Sender, c);
    ++listened;
  };
  c->AddDataChangedListener(listener, onData);
  c->BeginUpdate();
  c->SetValue(2, b.age, Variant(99));
  c->ChangeSorting(b.age, soAscending);
  c->Groups()->ChangeGroupIndex(b.dept, 0);
  c->ChangeFocusedRowIndex(0);
  c->EndUpdate();
  // The focus moved to row 0 before the regrouping; the focused record stays focused, on
  // its row in the groups. Tracking of the single selection follows the re-sort.
  EXPECT_EQ(c->TakeLog(), (Strings{"Data 0 3 2", "OnRecordChanged 2 3", "OnDataChanged", "FocusedRow 1->3",
                                   "FocusedRecord 1->0", "Selection 3", "OnGroupingChanged", "OnSortingChanged"}));
  EXPECT_EQ(listened, 1);
  c->RemoveDataChangedListener(listener, onData);
  c->SetValue(2, b.age, Variant(98));
  EXPECT_EQ(listened, 1);
  c->TakeLog();

  // A full update brackets several in one.
  c->BeginFullUpdate();
  c->BeginFullUpdate();
  c->SetValue(0, b.age, Variant(1));
  c->EndFullUpdate();
  EXPECT_TRUE(c->TakeLog().empty());
  c->EndFullUpdate();
  EXPECT_FALSE(c->TakeLog().empty());
}

TEST(DataController, AssignCopiesOptionsAndTheViewEventsOnly) {
  TBook b;
  ControllerPtr other{TController::New()};
  other->SetOptions(other->GetOptions() + dcoAnsiSort);
  other->OnBeforePost = nullptr;
  b.c->OnCompare = nullptr;
  other->OnCompare = [](TcxCustomDataController*, int, int, int, const Variant&, const Variant&, int& r) { r = 0; };
  b.c->Assign(other.get());
  EXPECT_TRUE(b.c->GetOptions().Contains(dcoAnsiSort));
  EXPECT_TRUE(static_cast<bool>(b.c->OnCompare));
  EXPECT_TRUE(static_cast<bool>(b.c->OnBeforePost));  // the edit events stay
  EXPECT_EQ(b.c->OnDataChanged, other->OnDataChanged);
  EXPECT_EQ(ErrorOf<EConvertError>([&] { b.c->Assign(b.c->Filter()); }),
            "Cannot assign a TcxDataFilterCriteria to a TController");
}

// Before: with a filter on and no row focused, the update an Append opens focused row 0,
// which posted the untouched new record and so cancelled it: "RecordIndex out of range"
// (or a list index error with a footer summary), and no record was begun.
TEST(DataController, AppendAfterTheFocusedRecordWasDeletedBeginsAFocusedRecord) {
  TBook b;
  TController* c = b.c.get();
  c->Filter()->AddItemTo(nullptr, c->items[static_cast<size_t>(b.city)], foEqual, Variant("北京"), "北京");
  c->Filter()->SetActive(true);
  c->ChangeFocusedRowIndex(1);
  c->DeleteRecord(c->GetFocusedRecordIndex());
  ASSERT_EQ(c->GetFocusedRowIndex(), -1);
  c->ChangeSorting(b.name, soAscending);
  EXPECT_EQ(ErrorOf([&] { c->Append(); }), "<no error>");
  ASSERT_EQ(c->GetEditState() & dceInsert, dceInsert);
  EXPECT_EQ(c->GetFocusedRecordIndex(), c->GetRecordCount() - 1);
}

// Insert and Append begin a focused record, end as the caller ends them, whatever the
// controller's records, filter, summary and focus were.
TEST(DataController, InsertAndAppendBeginAFocusedRecordInEveryState) {
  struct TWay {
    const char* Name;
    std::function<void(TController*, int)> Do;
  };
  const TWay losses[] = {
      {"focus kept", [](TController*, int) {}},
      {"focused record deleted",
       [](TController* c, int) {
         if (c->GetFocusedRecordIndex() >= 0) c->DeleteRecord(c->GetFocusedRecordIndex());
       }},
      {"no row focused", [](TController* c, int) { c->ChangeFocusedRowIndex(-1); }},
      {"focused record deleted, then sorted",
       [](TController* c, int AName) {
         if (c->GetFocusedRecordIndex() >= 0) c->DeleteRecord(c->GetFocusedRecordIndex());
         c->ChangeSorting(AName, soAscending);
       }},
      {"focused record deleted, then sorted the other way",
       [](TController* c, int AName) {
         if (c->GetFocusedRecordIndex() >= 0) c->DeleteRecord(c->GetFocusedRecordIndex());
         c->ChangeSorting(AName, soDescending);
       }},
  };
  for (int records : {0, 1, 2, 3, 6})
    for (bool filtered : {false, true})
      for (bool summary : {false, true})
        for (const TWay& loss : losses)
          for (bool append : {false, true})
            for (bool post : {false, true}) {
              SCOPED_TRACE(std::to_string(records) + " records" + (filtered ? ", filtered" : "") +
                           (summary ? ", footer summary" : "") + ", " + loss.Name + (append ? ", Append" : ", Insert") +
                           (post ? ", posted" : ", cancelled"));
              TBook b;
              TController* c = b.c.get();
              while (c->GetRecordCount() > records) c->DeleteRecord(c->GetRecordCount() - 1);
              if (filtered) {
                c->Filter()->AddItemTo(nullptr, c->items[static_cast<size_t>(b.city)], foEqual, Variant("北京"),
                                       "北京");
                c->Filter()->SetActive(true);
              }
              if (summary) {
                TcxDataSummaryItem* count = c->Summary()->FooterSummaryItems()->Add();
                count->SetItemLink(c->items[static_cast<size_t>(b.age)]);
                count->SetKind(skCount);
              }
              c->ChangeFocusedRowIndex(c->GetRowCount() > 1 ? 1 : 0);
              loss.Do(c, b.name);
              const int before = c->GetRecordCount();
              EXPECT_EQ(ErrorOf([&] { append ? c->Append() : c->Insert(); }), "<no error>");
              ASSERT_EQ(c->GetEditState() & dceInsert, dceInsert);
              ASSERT_EQ(c->GetRecordCount(), before + 1);
              const int editing = c->GetEditingRecordIndex();
              EXPECT_EQ(c->GetFocusedRecordIndex(), editing);
              if (append) {
                EXPECT_EQ(editing, before) << "an appended record comes last";
              }
              EXPECT_EQ(ErrorOf([&] {
                          if (!post) {
                            c->Cancel();
                            return;
                          }
                          c->SetEditValue(b.name, Variant("新人"), evsValue);
                          c->SetEditValue(b.city, Variant("北京"), evsValue);
                          c->PostEditing();
                        }),
                        "<no error>");
              EXPECT_EQ(c->GetEditState() & (dceInsert | dceEdit), 0);
              ASSERT_EQ(c->GetRecordCount(), before + (post ? 1 : 0));
              if (post) {
                EXPECT_EQ(VarToStr(c->GetValue(editing, b.name)), "新人");
                EXPECT_EQ(VarToStr(c->GetValue(c->GetFocusedRecordIndex(), b.name)), "新人");
              }
              if (summary) {
                EXPECT_EQ(c->Summary()->FooterSummaryValue(0).AsInteger(), c->GetRowCount())
                    << "the count follows the rows";
              }
            }
}
