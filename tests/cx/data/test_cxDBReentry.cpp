// A data-set controller while the handlers of its data set and data source call back into
// the data set or the controller as it reloads, locates and moves: every step ends with
// the controller showing each record of the data set once, its focus on the data set's
// current record, or with the data set's own refusal.
#include "platform/core/owned.h"
#include "tests/cx/data/dbfixture.h"
#include "tests/support/data/handlers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace cxtest;
using testsupport::HandlerActions;
using testsupport::HandlerEvents;
using testsupport::THandlerAction;

struct Handlers : ::testing::Test {
  testsupport::THookedData data;
  Own<TDBController> c{TDBController::New()};

  void SetUp() override {
    for (const char* name : {"id", "name", "label"}) c->AddColumn(name);
    c->SetKeyFieldNames("id");
    c->SetDataSource(data.Source);
  }

  // The controller's own handler actions beside the data set's: a status bar's reading of
  // the focused record, and focusing a row.
  std::vector<THandlerAction> Actions() {
    std::vector<THandlerAction> r = HandlerActions();
    r.push_back({"reads the focused record", [this](TDataSet*) {
                   const int record = c->GetFocusedRecordIndex();
                   if (record >= 0) (void)c->GetValue(record, c->Item("label"));
                 }});
    r.push_back({"focuses the first row", [this](TDataSet*) { c->ChangeFocusedRowIndex(0); }});
    r.push_back({"focuses the last row", [this](TDataSet*) { c->ChangeFocusedRowIndex(c->GetRowCount() - 1); }});
    return r;
  }

  // Each record of the data set once, the focus on its current record.
  void ExpectInStep() {
    TDataSet* ds = data.DataSet;
    if (!ds->Active()) {
      EXPECT_EQ(c->GetRowCount(), 0);
      return;
    }
    ASSERT_EQ(ds->State(), dsBrowse);
    std::multiset<int> shown, held;
    for (const Variant& v : c->Column("id")) shown.insert(v.AsInteger());
    for (int id : data.Ids()) held.insert(id);
    const int current = ds->IsEmpty() ? -1 : ds->FieldByName("id")->AsInteger();
    EXPECT_EQ(shown, held);
    EXPECT_EQ(c->GetRecordCount(), ds->RecordCount());
    if (current < 0) return;
    const int record = c->GetFocusedRecordIndex();
    ASSERT_GE(record, 0);
    ASSERT_LT(record, c->GetRecordCount());
    EXPECT_EQ(c->GetValue(record, c->Item("id")).AsInteger(), current);
  }
};

struct TStep {
  const char* Name;
  std::function<void()> Do;
};

// Before: a handler that read the focused record from AfterScroll met "RecordIndex out of
// range" as the controller reloaded after Refresh or Last; one that focused a row made it
// show a record twice ("List index out of bounds"), and one that focused the first row on
// every scroll recursed until the stack ended.
TEST_F(Handlers, EveryStepEndsInStepWhateverAHandlerDoes) {
  TDataSet* ds = data.DataSet;
  const TStep steps[] = {
      {"the data set refreshed", [ds] { ds->Refresh(); }},
      {"the data set's Last", [ds] { ds->Last(); }},
      {"the data set's Next", [ds] { ds->Next(); }},
      {"the data set located", [ds] { ds->Locate("id", Variant(3), {}); }},
      {"the data set edited and posted",
       [ds] {
         ds->Edit();
         ds->FieldByName("name")->SetAsString("新");
         ds->Post();
       }},
      {"the data set appended to",
       [ds] {
         ds->Append();
         ds->FieldByName("id")->SetAsInteger(9);
         ds->Post();
       }},
      {"the data set's Delete", [ds] { ds->Delete(); }},
      {"a row focused", [this] { c->ChangeFocusedRowIndex(2); }},
      {"the last row focused", [this] { c->GotoLast(); }},
      {"a value edited and posted",
       [this] {
         c->SetEditValue(c->Item("name"), Variant("改"), evsValue);
         c->PostEditing();
       }},
      {"the focused record deleted", [this] { c->DeleteFocused(); }},
  };
  for (const TStep& step : steps)
    for (const char* event : HandlerEvents())
      for (const THandlerAction& action : Actions()) {
        SCOPED_TRACE(std::string(step.Name) + ", " + event + " " + action.Name);
        data.Reset();
        c->ChangeFocusedRowIndex(1);
        data.Hook(event, action);
        try {
          step.Do();
        } catch (const EAbort&) {
        } catch (const Exception& e) {
          EXPECT_TRUE(data.Explains(e.Message())) << e.Message();
        }
        data.Disarm();
        if (ds->Active()) ds->Cancel();
        ExpectInStep();
        if (HasFatalFailure()) return;
      }
}

// Before: the handler focused the first row again inside the controller's own locate of
// it, and so on until the stack ended.
TEST_F(Handlers, AHandlerThatFocusesTheFirstRowOnEveryScrollEnds) {
  int calls = 0;
  data.DataSet->AfterScroll = [&](TDataSet*) {
    ++calls;
    c->ChangeFocusedRowIndex(0);
  };
  for (int row : {3, 2, 0, 1}) {
    SCOPED_TRACE(row);
    calls = 0;
    c->ChangeFocusedRowIndex(row);
    EXPECT_LE(calls, 3);
    EXPECT_EQ(c->GetFocusedRowIndex(), 0);
    ExpectInStep();
  }
  data.DataSet->Last();
  EXPECT_EQ(c->GetFocusedRowIndex(), 0);
  ExpectInStep();
  data.DataSet->AfterScroll = nullptr;
}

// Before, a caller that held a provider locate (a lookup editor holds one in grid mode while
// its list is open) had every row it focused wait for the locate's end, which then took the
// data set back from where the caller's own moves had put it. A handler's row, asked inside
// the controller's own locate, still waits for the caller.
TEST_F(Handlers, ACallerHoldingALocateFocusesAtOnce) {
  TDataSet* ds = data.DataSet;
  const auto id = [ds] { return ds->FieldByName("id")->AsInteger(); };
  for (bool gridMode : {false, true})
    for (bool handler : {false, true}) {
      SCOPED_TRACE(std::string(gridMode ? "grid mode" : "loaded") +
                   (handler ? ", a handler focuses the last row" : ""));
      data.Reset();
      c->DataModeController()->SetGridMode(gridMode);
      ASSERT_EQ(c->IsGridMode(), gridMode);
      c->ChangeFocusedRowIndex(0);
      c->BeginProviderLocate();
      {
        auto end = Finally([this] { c->EndProviderLocate(); });
        c->ChangeFocusedRowIndex(2);
        EXPECT_EQ(id(), 3);
        c->GotoNext();
        EXPECT_EQ(id(), 4);
        EXPECT_TRUE(c->LocateByKey(Variant(2)));
        EXPECT_EQ(id(), 2);
        if (handler) {
          data.Hook("OnDataChange",
                    {"focuses the last row", [this](TDataSet*) { c->ChangeFocusedRowIndex(c->GetRowCount() - 1); }});
          c->ChangeFocusedRowIndex(0);
          EXPECT_EQ(id(), 1) << "the handler's row waits";
        }
      }
      data.Disarm();
      EXPECT_EQ(id(), handler ? 4 : 2);
      ExpectInStep();
    }
  c->DataModeController()->SetGridMode(false);
}

}  // namespace
