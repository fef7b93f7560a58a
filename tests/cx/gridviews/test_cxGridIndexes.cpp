// Every indexed accessor of the grid and its table views called with -1, its count and
// one past: the list index error, the data controller's own errors, or the answer the
// contract gives outside the list.
#include "tableview_fixture.h"

#include "cx/gridviews/cxGridPopups.h"
#include "tests/support/indexes.h"

#include <gtest/gtest.h>

namespace {

using tabletest::TTableViewTest;
using testsupport::CheckOutsideIndexes;
using testsupport::RaisedAt;

// Adds nothing to the base fixture; the single test fills the view itself so that most of the
// lists it probes have entries.
class GridIndexes : public TTableViewTest {};

// A record slot past the records raised std::out_of_range, which a caller catching the
// framework's errors missed.
TEST_F(GridIndexes, EveryAccessorRefusesAnIndexOutsideItsList) {
  // Two columns and three records give the item accessors the indexes -1, 2 and 3 to refuse, and
  // the row accessors -1, 3 and 4.
  view->Add("姓名");
  view->Add("城市");
  TcxCustomDataController* data = view->DataController();
  data->SetRecordCount(3);
  for (int r = 0; r < 3; ++r) data->SetValue(r, 0, Variant("联系人" + IntToStr(r)));
  // No name equals "x", so the condition is real but hides nothing: the rows stay as many as the
  // records, and row 0 exists for the record accessors below.
  view->DataController()->Filter()->Root()->AddItem(view->GetItem(0), foNotEqual, Variant("x"), "x");
  view->DataController()->Filter()->SetActive(true);
  // Has to come before the row is selected further down, so that the selection is made in
  // multi-select mode.
  view->TableOptionsSelection()->SetMultiSelect(true);
  Host(view);
  // Puts a record into the selection, so GetSelectedRecords is tried just past a filled list and
  // not only on an empty one.
  data->ChangeRowSelection(1, true);
  // These are fetched after hosting and the selection, and are used by reference in the table
  // below, so nothing in the table may rebuild the view or its records.
  TcxCustomGridTableViewData* viewData = view->GetTableViewData();
  TcxCustomGridTableController* controller = view->GetTableController();
  TcxCustomGridRecordsViewInfo* records = controller->GetViewInfo()->RecordsViewInfo();
  // A valid record, so that in the calls on it only the item index can be at fault.
  TcxCustomGridRecord* record = viewData->GetRecord(0);
  TcxGridFilterMRUItems* recentFilters = view->Filtering()->MRUItems();
  TcxGridLevel* levels = grid->Levels();
  TcxCustomGridBackgroundBitmaps* bitmaps = view->BackgroundBitmaps();
  // Wraps a call for the accessors that answer with the data controller's own exception class. The
  // returned function captures by value and so holds its own copy of ACall, which is needed
  // because the argument is a temporary gone by the time the check runs.
  auto itemError = [](const std::function<void(int)>& ACall) {
    // RaisedAt hands back the message of the expected exception, so both its class and its wording
    // are checked.
    return [=](int i) { EXPECT_EQ(RaisedAt<EcxInvalidDataControllerOperation>(ACall, i), "ItemIndex out of range"); };
  };
  // Counts are passed as functions, so each is taken when its entry is checked.
  auto items = [&] { return view->GetItemCount(); };
  auto rows = [&] { return viewData->GetRecordCount(); };

  // Each entry has a name, a count and a call that must raise the list index error. Where the
  // contract is different, that call is nullptr and a fourth function makes its own check for the
  // index it gets: an item error, a null result or an emptied text. A new indexed accessor belongs
  // here, in whichever form fits it.
  CheckOutsideIndexes({
      {"grid Views", [&] { return grid->ViewCount(); }, [&](int i) { grid->Views(i); }},
      {"levels Items", [&] { return levels->Count(); }, [&](int i) { levels->Items(i); }},
      {"levels VisibleItems", [&] { return levels->VisibleCount(); }, [&](int i) { levels->VisibleItems(i); }},
      {"view GetClone", [&] { return view->GetCloneCount(); }, [&](int i) { view->GetClone(i); }},
      {"view GetItem", items, [&](int i) { view->GetItem(i); }},
      {"view GetVisibleItem", [&] { return view->GetVisibleItemCount(); }, [&](int i) { view->GetVisibleItem(i); }},
      {"view GetFilterableItem", [&] { return view->GetFilterableItemCount(); },
       [&](int i) { view->GetFilterableItem(i); }},
      {"view filter link GetItemCaption", [&] { return view->GetFilterableItemCount(); },
       [&](int i) {
         // The caption comes back through a reference, so the call needs a variable even though
         // the result is not looked at.
         AnsiString caption;
         view->GetItemCaption(i, caption);
       }},
      {"view filter link GetItemLink", [&] { return view->GetFilterableItemCount(); },
       [&](int i) { view->GetItemLink(i); }},
      {"view filter link GetItemProperties", [&] { return view->GetFilterableItemCount(); },
       [&](int i) { view->GetItemProperties(i); }},
      {"view filter link GetItemValueType", [&] { return view->GetFilterableItemCount(); },
       [&](int i) { view->GetItemValueType(i); }},
      // An item the view does not have has no display text of its own.
      {"view GetValueDisplayText", items, nullptr,
       [&](int i) {
         // Starts with some text so that the empty result shows the accessor cleared it; a
         // variable empty from the start would pass untouched. Record 0 is valid, which leaves the
         // item index as the only one outside.
         AnsiString text = "kept";
         EXPECT_FALSE(view->GetValueDisplayText(0, i, text));
         EXPECT_EQ(text, "");
       }},
      {"view data GetRecord", rows, [&](int i) { viewData->GetRecord(i); }},
      // Outside the rows there is no record and none was made.
      {"view data GetRecordByIndex", rows, nullptr, [&](int i) { EXPECT_EQ(viewData->GetRecordByIndex(i), nullptr); }},
      {"view data GetRecordSlot", rows, nullptr, [&](int i) { EXPECT_EQ(viewData->GetRecordSlot(i), nullptr); }},
      {"view data GetRecordByRecordIndex", [&] { return data->GetRecordCount(); }, nullptr,
       [&](int i) { EXPECT_EQ(viewData->GetRecordByRecordIndex(i), nullptr); }},
      {"record GetValue", items, nullptr, itemError([&](int i) { record->GetValue(i); })},
      {"record GetDisplayText", items, nullptr, itemError([&](int i) { record->GetDisplayText(i); })},
      {"record SetValue", items, nullptr, itemError([&](int i) { record->SetValue(i, Variant("y")); })},
      {"record SetDisplayText", items, nullptr, itemError([&](int i) { record->SetDisplayText(i, "y"); })},
      {"controller GetSelectedRecords", [&] { return controller->GetSelectedRecordCount(); },
       [&](int i) { controller->GetSelectedRecords(i); }},
      {"records view info GetCell", [&] { return records->GetCellCount(); }, [&](int i) { records->GetCell(i); }},
      {"recent filters GetItem", [&] { return recentFilters->Count(); }, [&](int i) { recentFilters->GetItem(i); }},
      {"recent filters GetVisibleItem", [&] { return recentFilters->GetVisibleItemCount(); },
       [&](int i) { recentFilters->GetVisibleItem(i); }},
      {"recent filter values GetItem", [&] { return view->GetItem(0)->DataBinding()->FilterMRUValueItems()->Count(); },
       [&](int i) { view->GetItem(0)->DataBinding()->FilterMRUValueItems()->GetItem(i); }},
      {"hit tests Items", [&] { return GridHitTests()->Count(); }, [&](int i) { GridHitTests()->Items(i); }},
      // A background bitmap is kept by its kind: no own bitmap answers the style's, if any.
      {"background bitmaps GetBitmap", [&] { return 0; }, nullptr,
       [&](int i) { EXPECT_EQ(bitmaps->GetBitmap(i), nullptr); }},
  });
}

}  // namespace
