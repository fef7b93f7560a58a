// A table view whose data controller is bound to an in-memory data set, hosted on a shown
// form: the view of records the caller's code also moves, edits and holds. What it shows
// is read back as the ids of its records, beside the data set's own.
#pragma once

#include "tests/cx/gridviews/tableview_fixture.h"
#include "tests/support/data/handlers.h"

#include "cx/data/cxDBData.h"
#include "cx/gridviews/filter/cxFilterControl.h"
#include "platform/data/db.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tabletest {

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

// The conditions of ACriteria given the view as the filter builder's dialog gives them: the
// builder's rows made from them (none for empty criteria) and applied.
inline void ApplyByFilterBuilder(TcxCustomGridTableView* AView, TWinControl* AParent, TcxFilterCriteria* ACriteria) {
  auto* builder = new TcxFilterControl(AParent);
  builder->SetParent(AParent);
  builder->SetLinkComponent(AView);
  builder->Criteria()->Assign(ACriteria);
  builder->LoadRows();
  builder->OnApplyFilter = [AView](TObject*) { AView->Filtering()->ApplyFilterFromBuilder(); };
  builder->ApplyFilter();
  builder->Free();
}

// The view's columns id, name and label (item 0, 1, 2) over a data set of ACount
// records (testsupport::THookedData: id 1..n, name "人<id>"), keyed by id.
class TDBTableViewTest : public TTableViewTest {
 protected:
  void TearDown() override {
    Application->OnException = nullptr;
    FreeAndNil(form);
    FreeAndNil(owner);
    delete data;
    data = nullptr;
    TTableViewTest::TearDown();
  }

  // A view of AClass (a TDBTableView or one derived) over ACount records, hosted at the
  // size given; errors the message loop meets are kept in errors.
  template <class TView = TDBTableView>
  TView* Open(int ACount, int AWidth = 400, int AHeight = 300) {
    data = new testsupport::THookedData(ACount);
    auto* v = new TView(owner);
    dbView = v;
    for (const char* field : {"id", "name", "label"}) {
      TTestItem* item = dbView->Add(field);
      dbView->Data()->ChangeFieldName(item->Index(), field);
    }
    dbView->Data()->SetKeyFieldNames("id");
    dbView->Data()->SetDataSource(data->Source);
    Host(dbView, AWidth, AHeight);
    Application->OnException = [this](TObject*, Exception* e) { errors.push_back(e->Message()); };
    return v;
  }

  TDataSet* DataSet() const { return data->DataSet; }
  // The ids the view's records show, in the view's order; 0 for a record without one, as
  // the id field reads it.
  std::vector<int> ShownIds() {
    std::vector<int> ids;
    TcxCustomGridTableViewData* viewData = dbView->GetTableViewData();
    for (int i = 0; i < viewData->GetRecordCount(); ++i)
      ids.push_back(StrToIntDef(viewData->GetRecord(i)->GetDisplayText(0), 0));
    return ids;
  }
  // "id:name" of each record the data set holds, read by a walk with the controls held, as
  // a caller's code reads them; the cursor comes back. Only in browse state.
  std::vector<std::string> Stored() {
    std::vector<std::string> out;
    TDataSet* ds = DataSet();
    if (!ds->Active()) return out;
    const TBookmarkStr at = ds->IsEmpty() ? TBookmarkStr() : ds->Bookmark();
    ds->DisableControls();
    for (ds->First(); !ds->Eof(); ds->Next())
      out.push_back(std::string(ds->FieldByName("id")->AsString()) + ":" + ds->FieldByName("name")->AsString());
    if (!at.empty()) ds->GotoBookmark(at);
    ds->EnableControls();
    return out;
  }
  // The text the view shows for an item of its focused record.
  AnsiString FocusedText(int AItem) {
    TcxCustomGridRecord* focused = dbView->GetTableController()->GetFocusedRecord();
    return focused ? focused->GetDisplayText(AItem) : AnsiString("<none>");
  }
  // The id of the view's focused record (0 for a record without one), -1 without a
  // focused record.
  int FocusedId() {
    TcxCustomGridRecord* focused = dbView->GetTableController()->GetFocusedRecord();
    return focused ? StrToIntDef(focused->GetDisplayText(0), 0) : -1;
  }
  // The view shows the data set's records in its order, each once, its focus on the
  // current record.
  void ExpectInStep() {
    Pump();
    TDataSet* ds = DataSet();
    if (!ds->Active()) {
      EXPECT_EQ(dbView->GetTableViewData()->GetRecordCount(), 0);
      return;
    }
    EXPECT_EQ(ShownIds(), data->Ids());
    if (!ds->IsEmpty() && ds->State() != dsInsert) {
      EXPECT_EQ(FocusedId(), ds->FieldByName("id")->AsInteger());
    }
  }

  testsupport::THookedData* data = nullptr;
  TDBTableView* dbView = nullptr;
  std::vector<AnsiString> errors;
};

}  // namespace tabletest
