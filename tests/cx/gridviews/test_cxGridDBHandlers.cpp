// A table view on a data set while the handlers of the data set and its source call back
// into the data set or the view's data controller: each key and each change of the data
// set ends with the view showing each record once, its focus on the data set's current
// record, or with the data set's own refusal.
#include "tests/cx/gridviews/dbtableview_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace tabletest {
namespace {

using testsupport::HandlerActions;
using testsupport::HandlerEvents;
using testsupport::THandlerAction;

struct GridViewHandlers : TDBTableViewTest {
  void SetUp() override {
    TDBTableViewTest::SetUp();
    Open(4);
  }

  std::vector<THandlerAction> Actions() {
    std::vector<THandlerAction> r = HandlerActions();
    r.push_back({"reads the focused record", [this](TDataSet*) {
                   TcxCustomGridTableController* c = dbView->GetTableController();
                   if (TcxCustomGridRecord* record = c->GetFocusedRecord()) (void)record->GetDisplayText(0);
                 }});
    r.push_back({"focuses the first row", [this](TDataSet*) { dbView->Data()->ChangeFocusedRowIndex(0); }});
    return r;
  }

  // The view shows each record of the data set once, its focus on the current record,
  // and paints.
  void ExpectInStepAndPainted() {
    TDataSet* ds = data->DataSet;
    TcxCustomGridTableViewData* viewData = dbView->GetTableViewData();
    TDBViewController* c = dbView->Data();
    Pump();
    if (!ds->Active()) {
      EXPECT_EQ(viewData->GetRecordCount(), 0);
      return;
    }
    ASSERT_EQ(ds->State(), dsBrowse);
    EXPECT_EQ(viewData->GetRecordCount(), ds->RecordCount());
    std::multiset<AnsiString> shown, held;
    for (int i = 0; i < viewData->GetRecordCount(); ++i) shown.insert(viewData->GetRecord(i)->GetDisplayText(0));
    for (int id : data->Ids()) held.insert(IntToStr(id));
    const AnsiString current = ds->IsEmpty() ? AnsiString() : ds->FieldByName("id")->AsString();
    EXPECT_EQ(shown, held);
    if (!current.empty()) {
      TcxCustomGridRecord* focused = dbView->GetTableController()->GetFocusedRecord();
      ASSERT_NE(focused, nullptr);
      EXPECT_EQ(focused->RecordIndex, c->GetFocusedRecordIndex());
      EXPECT_EQ(focused->GetDisplayText(0), current);
    }
    InvalidateRect(grid->Handle(), nullptr, TRUE);
    UpdateWindow(grid->Handle());
  }
};

struct TStep {
  const char* Name;
  std::function<void()> Do;
};

// Before: a status bar's handler reading the focused record during the data controller's
// reload met "RecordIndex out of range", and one focusing a row made the view show a
// record twice.
TEST_F(GridViewHandlers, EveryKeyAndChangeEndsInStepWhateverAHandlerDoes) {
  TDataSet* ds = data->DataSet;
  const TStep steps[] = {
      {"Down", [] { Key(VK_DOWN); }},
      {"Up", [] { Key(VK_UP); }},
      {"Ctrl+End", [] { KeyWith(VK_CONTROL, VK_END); }},
      {"Ctrl+Home", [] { KeyWith(VK_CONTROL, VK_HOME); }},
      {"the data set refreshed", [ds] { ds->Refresh(); }},
      {"the data set's Last", [ds] { ds->Last(); }},
      {"the data set appended to",
       [ds] {
         ds->Append();
         ds->FieldByName("id")->SetAsInteger(9);
         ds->Post();
       }},
      {"the data set's Delete", [ds] { ds->Delete(); }},
  };
  for (const TStep& step : steps)
    for (const char* event : HandlerEvents())
      for (const THandlerAction& action : Actions()) {
        SCOPED_TRACE(std::string(step.Name) + ", " + event + " " + action.Name);
        data->Reset();
        dbView->Data()->ChangeFocusedRowIndex(1);
        Pump();
        data->Hook(event, action);
        errors.clear();
        try {
          step.Do();
          Pump();
        } catch (const EAbort&) {
        } catch (const Exception& e) {
          errors.push_back(e.Message());
        }
        data->Disarm();
        for (const AnsiString& e : errors) EXPECT_TRUE(data->Explains(e)) << e;
        if (ds->Active()) ds->Cancel();
        ExpectInStepAndPainted();
        if (HasFatalFailure()) return;
      }
}

}  // namespace
}  // namespace tabletest
