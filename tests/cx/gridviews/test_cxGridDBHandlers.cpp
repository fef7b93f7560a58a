// A table view on a data set while the handlers of the data set and its source call back
// into the data set or the view's data controller: each key and each change of the data
// set ends with the view showing each record once, its focus on the data set's current
// record, or with the data set's own refusal.
#include "tests/cx/gridviews/tableview_fixture.h"
#include "tests/support/data/handlers.h"

#include "cx/data/cxDBData.h"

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

// A table view's data controller bound to a data set.
class TDBViewController : public TcxDBDataController,
                          public IcxGridDataControllerOwner,
                          public IcxGridDataControllerServices {
  BRI_CLASS(TDBViewController, TcxDBDataController)
 public:
  explicit TDBViewController(TcxCustomGridView* AView) : TcxDBDataController(AView) {}
  TcxCustomGridTableView* View() const { return dynamic_cast<TcxCustomGridTableView*>(Owner()); }

  void GetFakeComponentLinks(TList*) override {}
  TcxCustomGridView* GetGridView() override { return View(); }
  void DoNothing() override {}
  bool DoScrollRecords(bool) override { return false; }
  bool DoScrollPage(bool) override { return false; }
  TClass GetItemDataBindingClass() override { return TcxGridItemDataBinding::StaticClass(); }
  TClass GetItemDefaultValuesProviderClass() override { return TcxGridDefaultValuesProvider::StaticClass(); }
  bool IsAtFirstRow() override { return GetFocusedRowIndex() <= 0; }
  bool IsAtLastRow() override { return GetFocusedRowIndex() < 0 || GetFocusedRowIndex() >= GetRowCount() - 1; }
  int GetScrollBarPos() override { return -1; }
  int GetScrollBarRecordCount() override { return -1; }
  bool SetScrollBarPos(int) override { return false; }

 protected:
  TObject* GetItem(int AIndex) override {
    TcxCustomGridTableView* v = View();
    return v && AIndex >= 0 && AIndex < v->GetItemCount() ? v->GetItem(AIndex) : nullptr;
  }
  int GetItemID(TObject* AItem) override {
    auto* item = dynamic_cast<TcxCustomGridTableItem*>(AItem);
    return item ? item->ID() : -1;
  }
};

class TDBTableView : public TTestTableView {
  BRI_CLASS(TDBTableView, TTestTableView)
 public:
  explicit TDBTableView(TComponent* AOwner) : TTestTableView(AOwner) {}
  TDBViewController* Data() { return As<TDBViewController>(DataController()); }

 protected:
  TcxCustomDataControllerClass GetDataControllerClass() override {
    return cxClassRef<TcxCustomDataControllerClass, TDBViewController>;
  }
};

struct GridViewHandlers : TTableViewTest {
  testsupport::THookedData* data = nullptr;
  TDBTableView* dbView = nullptr;
  std::vector<AnsiString> errors;

  void SetUp() override {
    TTableViewTest::SetUp();
    data = new testsupport::THookedData();
    dbView = new TDBTableView(owner);
    for (const char* field : {"id", "name", "label"}) {
      TTestItem* item = dbView->Add(field);
      dbView->Data()->ChangeFieldName(item->Index(), field);
    }
    dbView->Data()->SetKeyFieldNames("id");
    dbView->Data()->SetDataSource(data->Source);
    Host(dbView);
    Application->OnException = [this](TObject*, Exception* e) { errors.push_back(e->Message()); };
  }
  void TearDown() override {
    Application->OnException = nullptr;
    FreeAndNil(form);
    FreeAndNil(owner);
    delete data;
    TTableViewTest::TearDown();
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
  void ExpectInStep() {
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
        ExpectInStep();
        if (HasFatalFailure()) return;
      }
}

}  // namespace
}  // namespace tabletest
