// Every indexed accessor of the data layer called with -1, its count and one past: the
// list index error, the controller's own record, item and row errors, or the answer its
// contract gives outside the list.
#include "cx/data/cxCustomDataFilter.h"
#include "cx/data/cxCustomDataKeys.h"
#include "cx/data/cxDataStorage.h"
#include "cx/data/cxFilter.h"
#include "tests/cx/data/dbfixture.h"
#include "tests/cx/data/fixtures.h"
#include "tests/support/indexes.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using cxtest::Owned;
using cxtest::TController;
using testsupport::CheckOutsideIndexes;
using testsupport::RaisedAt;
using testsupport::TIndexedAccessor;

// The controller's error for a record, item or row outside its lists.
std::function<void(int)> ControllerError(const char* AText, std::function<void(int)> ACall) {
  // The returned function copies AText and ACall, so it can outlive this call, but the lambdas
  // passed in hold references to the test's locals and must run before the test ends. Comparing
  // the text as well as the exception class tells a record error from an item or row error, which
  // share one class. EXPECT_EQ does not stop the test, so one mismatch leaves the remaining rows
  // to be checked.
  return [=](int i) { EXPECT_EQ(RaisedAt<EcxInvalidDataControllerOperation>(ACall, i), AText); };
}
// The three texts are spelled out here, so a change of wording in the library has to be repeated
// in them. The record text is also the one test_cxLike.cpp expects for cxSDataRecordIndexError.
const char* const kRecord = "RecordIndex out of range";
const char* const kItem = "ItemIndex out of range";
const char* const kRow = "RowIndex out of range";

// Several lists raised std::out_of_range, which a caller catching the framework's errors
// missed, and the groups', the sorting entries' and the storage's were read from outside.
TEST(CxIndexes, EveryAccessorRefusesAnIndexOutsideItsList) {
  // Declared first and so destroyed last: further down, expanding is given one of this
  // controller's fields and values is created by its filter, and both go before the controller
  // does.
  Owned<TController> c(TController::New());
  // The returned item index is kept for ChangeSorting below. With the city column added next there
  // are two items, so the item indexes tried are -1, 2 and 3.
  const int name = c->AddColumn("name", TcxStringValueType::Class());
  c->AddColumn("city", TcxStringValueType::Class());
  // Four records make the outside record indexes -1, 4 and 5. The cities hold three different
  // values, 北京 twice, 上海 and 广州 once each, and grouping by city therefore gives the three
  // top-level groups that the GetChildCount row expects for -1. A row added here with a new city
  // would change that 3.
  c->Load({{Variant("张三"), Variant("北京")},
           {Variant("李四"), Variant("上海")},
           {Variant("王五"), Variant("北京")},
           {Variant("赵六"), Variant("广州")}});
  // One footer item gives the footer rows a list that is not empty: index 0 is valid, while -1, 1
  // and 2 are outside.
  TcxDataSummaryItem* footer = c->Summary()->FooterSummaryItems()->Add();
  footer->SetItemLink(c->items[0]);
  // A count needs no numbers, so the text column can carry this summary.
  footer->SetKind(skCount);
  // The arguments are the item index and then the grouping level: item 1, the city, becomes level
  // 0. This fills the groups that the group, group field and group summary rows work on.
  c->Groups()->ChangeGroupIndex(1, 0);
  // Puts an entry in the sorting list, so that its GetItem, Move, Delete and SetSortOrder rows
  // have something to be outside of.
  c->ChangeSorting(name, soAscending);
  c->SetMultiSelect(true);
  // Selecting goes by row index, and which record or group stands at a row depends on grouping and
  // sorting, so it follows both. The selection rows then have an entry to work beside.
  c->ChangeRowSelection(0, true);

  // This pointer and the ones taken from it and from the controller are borrowed: nothing here
  // frees them, and they are used while c is alive.
  TcxCustomDataControllerInfo* info = c->DataControllerInfo();
  // Groups are reached in two ways with different contracts. Through c->Groups() a group outside
  // the list gets an answer, such as level -1, while Item and IsLeaf on this list must raise the
  // list index error.
  TcxDataGroups* groups = info->Groups();
  TcxSortingFieldList* sorting = info->SortingFieldList();
  TcxDataSelection* selection = info->Selection();
  // The storage lies below the controller's own checks, so the same bad record index ends
  // differently: c->GetValue(4, 0) raises the controller's record error, storage->GetRecordValue
  // with record 4 the list index error.
  TcxDataStorage* storage = c->DataStorage();
  TcxDataSummary* summary = c->Summary();

  // Filled by hand with one field and one entry, because Field and Entry index two separate lists,
  // each with its own count.
  Owned<TcxDataExpandingInfos> expanding(new TcxDataExpandingInfos);
  expanding->AddField(c->Fields()->Items(0));
  expanding->AddEntry(0, Variant("北京"), 1);
  Owned<TcxSelectionChangedInfo> changed(new TcxSelectionChangedInfo);
  // The 3 is a stored row number, not a position. The list has one entry, so GetRowIndex must
  // refuse 1 and 2 although a larger number is stored in it.
  changed->AddRowIndex(3);
  Owned<TcxDetailObject> detail(new TcxDetailObject);
  // One slot, with nothing put in it. The rows below ask for slots outside that count and expect
  // nil instead of an error.
  detail->SetInfoCount(1);
  Owned<TcxLookupList> lookup(new TcxLookupList);
  lookup->Insert(0, Variant(1), "one");
  // Stays empty, so its count is 0 and the indexes tried are -1, 0 and 1: even the first position
  // must be refused.
  Owned<TcxDataFilterList> filters(new TcxDataFilterList);
  // The filter hands over a new list that the caller has to free, hence Owned. The Root() list
  // below is a plain pointer and is not freed here.
  Owned<TcxFilterValueList> values(c->Filter()->CreateValueList());
  values->AddValue(fviAll, Null(), "all");
  TcxFilterCriteriaItemList* root = c->Filter()->Root();
  root->AddItem(c->items[0], foEqual, Variant("张三"), "张三");

  // Empty as well, so Items and Delete are both tried at 0 on a list without entries.
  Owned<TcxSelectedKeys> keys(new TcxSelectedKeys);
  // A data-set controller without a data set: its fields and selection are there.
  cxtest::Own<cxtest::TDBController> db(cxtest::TDBController::New());
  // One column naming two fields, separated by a semicolon. The field row below takes its limit
  // from FieldCount() and not from the number of columns.
  db->AddColumn("name;city");
  auto* dbField = dynamic_cast<TcxDBDataField*>(db->Fields()->Items(0));
  // A failed cast gives null, and the rows below dereference the pointer, so the test has to stop
  // here rather than go on as it would after an EXPECT.
  ASSERT_TRUE(dbField);
  auto* dbSelection = dynamic_cast<TcxDBDataSelection*>(db->DataControllerInfo()->Selection());
  ASSERT_TRUE(dbSelection);
  auto dbItems = [&] { return db->GetItemCount(); };

  // The limits are functions, not numbers, so a row's count comes from the live object when it is
  // asked for and not from the moment the table is built.
  auto records = [&] { return c->GetRecordCount(); };
  auto items = [&] { return c->GetItemCount(); };
  // Kept apart from the record count, because with grouping on the number of rows need not be the
  // four records.
  auto rows = [&] { return c->GetRowCount(); };
  auto groupItems = [&] { return groups->ItemCount(); };

  // Each row has a name, a count and a call that must raise the list index error. Where that call
  // is nullptr, the function after it does the checking itself, for a controller error or for an
  // answer such as nil or -1. Where an accessor takes a second index, it is mostly a valid 0, so
  // that the index under test is the one at fault.
  CheckOutsideIndexes({
      // The controller's record, item and row arguments raise its own errors.
      {"GetValue record", records, nullptr, ControllerError(kRecord, [&](int i) { c->GetValue(i, 0); })},
      {"GetValue item", items, nullptr, ControllerError(kItem, [&](int i) { c->GetValue(0, i); })},
      {"GetDisplayText record", records, nullptr, ControllerError(kRecord, [&](int i) { c->GetDisplayText(i, 0); })},
      {"GetDisplayText item", items, nullptr, ControllerError(kItem, [&](int i) { c->GetDisplayText(0, i); })},
      {"SetValue record", records, nullptr, ControllerError(kRecord, [&](int i) { c->SetValue(i, 0, Variant("x")); })},
      {"SetValue item", items, nullptr, ControllerError(kItem, [&](int i) { c->SetValue(0, i, Variant("x")); })},
      {"SetDisplayText record", records, nullptr,
       ControllerError(kRecord, [&](int i) { c->SetDisplayText(i, 0, "x"); })},
      {"SetDisplayText item", items, nullptr, ControllerError(kItem, [&](int i) { c->SetDisplayText(0, i, "x"); })},
      {"GetRecordId", records, nullptr, ControllerError(kRecord, [&](int i) { c->GetRecordId(i); })},
      {"DeleteRecord", records, nullptr, ControllerError(kRecord, [&](int i) { c->DeleteRecord(i); })},
      // A record may be inserted at the count: after the last.
      {"InsertRecord", records, nullptr,
       [&](int i) {
         // With four records, -1 and 5 must raise, and 4 is skipped because inserting there is
         // legal and would add a record, moving the limit for the rows that follow.
         if (i != c->GetRecordCount()) ControllerError(kRecord, [&](int r) { c->InsertRecord(r); })(i);
       }},
      {"GetRowIndexByRecordIndex", records, nullptr,
       ControllerError(kRecord, [&](int i) { c->GetRowIndexByRecordIndex(i, false); })},
      {"GetItemTextStored", items, nullptr, ControllerError(kItem, [&](int i) { c->GetItemTextStored(i); })},
      {"GetItemValueTypeClass", items, nullptr, ControllerError(kItem, [&](int i) { c->GetItemValueTypeClass(i); })},
      {"ChangeSorting", items, nullptr, ControllerError(kItem, [&](int i) { c->ChangeSorting(i, soDescending); })},
      {"ChangeSortIndex", items, nullptr, ControllerError(kItem, [&](int i) { c->ChangeSortIndex(i, 0); })},
      {"GetItemSortOrder", items, nullptr, ControllerError(kItem, [&](int i) { c->GetItemSortOrder(i); })},
      {"GetItemSortIndex", items, nullptr, ControllerError(kItem, [&](int i) { c->GetItemSortIndex(i); })},
      {"StartItemEditing", items, nullptr, ControllerError(kItem, [&](int i) { c->StartItemEditing(i); })},
      {"GetEditValue", items, nullptr, ControllerError(kItem, [&](int i) { c->GetEditValue(i, evsValue); })},
      {"SetIncrementalFilter", items, nullptr, ControllerError(kItem, [&](int i) { c->SetIncrementalFilter(i, ""); })},
      {"GetRowInfo", rows, nullptr, ControllerError(kRow, [&](int i) { c->GetRowInfo(i); })},
      {"GetNearestRowIndex", rows, nullptr, ControllerError(kRow, [&](int i) { c->GetNearestRowIndex(i); })},
      {"ChangeRowSelection", rows, nullptr, ControllerError(kRow, [&](int i) { c->ChangeRowSelection(i, true); })},
      // The filtered list's position outside it is no record (the summaries ask past it).
      {"GetFilteredRecordIndex", [&] { return c->GetFilteredRecordCount(); }, nullptr,
       [&](int i) { EXPECT_EQ(c->GetFilteredRecordIndex(i), -1); }},
      {"GetSelectedRowIndex", [&] { return c->GetSelectedCount(); }, [&](int i) { c->GetSelectedRowIndex(i); }},
      // An item outside the controller's items, or a level outside the grouping.
      {"groups ChangeGroupIndex", items, nullptr,
       ControllerError(kItem, [&](int i) { c->Groups()->ChangeGroupIndex(i, 0); })},
      {"groups GetItemGroupIndex", items, nullptr,
       ControllerError(kItem, [&](int i) { c->Groups()->GetItemGroupIndex(i); })},
      {"groups GetGroupingItemIndex", [&] { return c->Groups()->GetGroupingItemCount(); },
       [&](int i) { c->Groups()->GetGroupingItemIndex(i); }},
      // A group outside the groups has no children and no level.
      // -1 stands for the top level: its children are the level-0 groups.
      {"groups GetChildCount", groupItems, nullptr,
       [&](int i) { EXPECT_EQ(c->Groups()->GetChildCount(i), i == -1 ? 3 : 0); }},
      {"groups GetChildGroupIndex", groupItems, nullptr,
       [&](int i) { EXPECT_EQ(c->Groups()->GetChildGroupIndex(i, 0), i == -1 ? 0 : -1); }},
      {"groups GetChildRecordIndex", groupItems, nullptr,
       [&](int i) { EXPECT_EQ(c->Groups()->GetChildRecordIndex(i, 0), -1); }},
      {"groups GetLevel", groupItems, nullptr, [&](int i) { EXPECT_EQ(c->Groups()->GetLevel(i), -1); }},
      {"data groups Item", groupItems, [&](int i) { groups->Item(i); }},
      {"data groups Field", [&] { return groups->FieldCount(); }, [&](int i) { groups->Field(i); }},
      {"data groups IsLeaf", groupItems, [&](int i) { groups->IsLeaf(i); }},
      {"sorting GetItem", [&] { return sorting->Count(); }, [&](int i) { sorting->GetItem(i); }},
      {"sorting Item", [&] { return sorting->Count(); }, [&](int i) { sorting->Item(i); }},
      {"sorting SetSortOrder", [&] { return sorting->Count(); },
       [&](int i) { sorting->SetSortOrder(i, soDescending); }},
      {"sorting Move", [&] { return sorting->Count(); }, [&](int i) { sorting->Move(i, 0); }},
      {"sorting Delete", [&] { return sorting->Count(); }, [&](int i) { sorting->Delete(i); }},
      {"selection GetItem", [&] { return selection->GetCount(); }, [&](int i) { selection->GetItem(i); }},
      {"selection ItemRef", [&] { return selection->GetCount(); }, [&](int i) { selection->ItemRef(i); }},
      {"selection Delete", [&] { return selection->GetCount(); }, [&](int i) { selection->Delete(i); }},
      {"expanding infos Field", [&] { return expanding->FieldCount(); }, [&](int i) { expanding->Field(i); }},
      {"expanding infos Entry", [&] { return expanding->EntryCount(); }, [&](int i) { expanding->Entry(i); }},
      {"selection change GetRowIndex", [&] { return changed->GetCount(); }, [&](int i) { changed->GetRowIndex(i); }},
      {"fields Items", [&] { return c->Fields()->Count(); }, [&](int i) { c->Fields()->Items(i); }},
      {"relations Items", [&] { return c->GetRelations()->Count(); }, [&](int i) { c->GetRelations()->Items(i); }},
      // A detail's slots answer nil where a relation has none.
      {"detail GetInfoObject", [&] { return detail->InfoCount(); }, nullptr,
       [&](int i) { EXPECT_EQ(detail->GetInfoObject(i), nullptr); }},
      {"detail LinkObjectAt", [&] { return detail->InfoCount(); }, nullptr,
       [&](int i) { EXPECT_EQ(detail->LinkObjectAt(i), nullptr); }},
      {"summary FooterSummaryValue", [&] { return summary->FooterSummaryItems()->Count(); },
       [&](int i) { summary->FooterSummaryValue(i); }},
      {"summary FooterSummaryText", [&] { return summary->FooterSummaryItems()->Count(); },
       [&](int i) { summary->FooterSummaryText(i); }},
      {"summary GroupSummaryValues", groupItems, [&](int i) { summary->GroupSummaryValues(i); }},
      {"summary GroupSummaryText", groupItems, [&](int i) { summary->GroupSummaryText(i); }},
      {"summary footer items GetItem", [&] { return summary->FooterSummaryItems()->Count(); },
       [&](int i) { summary->FooterSummaryItems()->GetItem(i); }},
      {"summary footer items FindItem", items, nullptr,
       ControllerError(kItem, [&](int i) { summary->FooterSummaryItems()->FindItem(i, spFooter); })},
      // No grouping level there: no items for it.
      {"summary GetGroupSummaryItems", [&] { return info->GroupingFieldList()->Count(); }, nullptr,
       [&](int i) { EXPECT_EQ(summary->GetGroupSummaryItems(i), nullptr); }},
      {"storage GetRecordValue", [&] { return storage->RecordCount(); },
       [&](int i) { storage->GetRecordValue(i, c->Fields()->Items(0)->GetValueDef()); }},
      {"storage RecordIDOf", [&] { return storage->RecordCount(); }, [&](int i) { storage->RecordIDOf(i); }},
      {"storage RecordBuffer", [&] { return storage->RecordCount(); }, [&](int i) { storage->RecordBuffer(i); }},
      {"value definitions Items", [&] { return storage->ValueDefs()->Count(); },
       [&](int i) { storage->ValueDefs()->Items(i); }},
      {"value types Items", [&] { return GetValueTypeClassList()->Count(); },
       [&](int i) { GetValueTypeClassList()->Items(i); }},
      {"lookup list Items", [&] { return lookup->Count(); }, [&](int i) { lookup->Items(i); }},
      {"filter list Items", [&] { return filters->Count(); }, [&](int i) { filters->Items(i); }},
      {"filter values GetItem", [&] { return values->GetCount(); }, [&](int i) { values->GetItem(i); }},
      {"filter values CompareItem", [&] { return values->GetCount(); },
       [&](int i) { values->CompareItem(i, Variant(1), "1"); }},
      {"keys Items", [&] { return keys->Count(); }, [&](int i) { keys->Items(i); }},
      {"keys Delete", [&] { return keys->Count(); }, [&](int i) { keys->Delete(i); }},
      {"data-set controller GetItemField", dbItems, nullptr,
       ControllerError(kItem, [&](int i) { db->GetItemField(i); })},
      {"data-set controller GetItemFieldName", dbItems, nullptr,
       ControllerError(kItem, [&](int i) { db->GetItemFieldName(i); })},
      {"data-set controller ChangeFieldName", dbItems, nullptr,
       ControllerError(kItem, [&](int i) { db->ChangeFieldName(i, "age"); })},
      {"data-set field Fields", [&] { return dbField->FieldCount(); }, [&](int i) { dbField->Fields(i); }},
      {"data-set selection Bookmark",
       [&] { return dbSelection->BookmarkCount(); },
       [&](int i) { dbSelection->Bookmark(i); },
       {},
       true},
      // A condition's list answers nil outside its nodes.
      {"filter criteria GetItem", [&] { return root->GetCount(); }, nullptr,
       [&](int i) { EXPECT_EQ(root->GetItem(i), nullptr); }},
  });
}

}  // namespace
