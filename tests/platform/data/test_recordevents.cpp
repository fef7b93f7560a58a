// Handlers of a record's calculation and of its filter that call back into their data
// set: whatever would move it, edit it, refresh, filter or close it is refused with the
// data set's own error, and the data set goes on whole.
#include "platform/data/db.h"
#include "tests/support/data/handlers.h"
#include "tests/support/errors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

using testsupport::ErrorOf;

// Four people, id 1..4, with a calculated label "<name>#<id>".
struct Calculated : ::testing::Test {
  TClientDataSet* ds = new TClientDataSet(nullptr);
  // What the handler does on its first call, and the message it was refused with.
  std::function<void(TDataSet*)> act;
  AnsiString refused = "<not called>";

  void SetUp() override {
    ds->FieldDefs()->Add("id", ftInteger);
    ds->FieldDefs()->Add("name", ftString, 10);
    for (int i = 0; i < ds->FieldDefs()->Count(); ++i) ds->FieldDefs()->Items(i)->CreateField(ds)->SetDataSet(ds);
    auto* label = new TStringField(ds);
    label->SetFieldName("label");
    label->SetFieldKind(fkCalculated);
    label->SetDataSet(ds);
    ds->OnCalcFields = [this](TDataSet* d) {
      d->FieldByName("label")->SetAsString(d->FieldByName("name")->AsString() + "#" + d->FieldByName("id")->AsString());
      if (!act) return;
      auto once = std::move(act);
      act = nullptr;
      refused = ErrorOf<EDatabaseError>([&] { once(d); });
    };
    ds->CreateDataSet();
    for (int i = 1; i <= 4; ++i) ds->AppendRecord({Variant(i), Variant("人" + IntToStr(i))});
    ds->First();
  }
  void TearDown() override { ds->Free(); }

  // Every record in order, each with the label of its own values.
  std::vector<std::string> Walk() {
    std::vector<std::string> r;
    for (ds->First(); !ds->Eof(); ds->Next()) r.push_back(ds->FieldByName("label")->AsString());
    return r;
  }
};

const std::vector<std::string> kLabels{"人1#1", "人2#2", "人3#3", "人4#4"};

struct TAction {
  const char* Name;
  std::function<void(TDataSet*)> Do;
};

// Everything that would change the window, the record or the order under the record
// being calculated or filtered.
const std::vector<TAction>& Actions() {
  static const std::vector<TAction> actions{
      {"Edit", [](TDataSet* d) { d->Edit(); }},
      {"Append", [](TDataSet* d) { d->Append(); }},
      {"Insert", [](TDataSet* d) { d->Insert(); }},
      {"Post", [](TDataSet* d) { d->Post(); }},
      {"Cancel", [](TDataSet* d) { d->Cancel(); }},
      {"Delete", [](TDataSet* d) { d->Delete(); }},
      {"Refresh", [](TDataSet* d) { d->Refresh(); }},
      {"SetFiltered", [](TDataSet* d) { d->SetFiltered(!d->Filtered()); }},
      {"SetRecNo", [](TDataSet* d) { d->SetRecNo(3); }},
      {"Close", [](TDataSet* d) { d->Close(); }},
      {"First", [](TDataSet* d) { d->First(); }},
      {"Last", [](TDataSet* d) { d->Last(); }},
      {"Next", [](TDataSet* d) { d->Next(); }},
      {"Prior", [](TDataSet* d) { d->Prior(); }},
      {"Locate", [](TDataSet* d) { d->Locate("id", Variant(2), {}); }},
      {"Resync", [](TDataSet* d) { d->Resync({}); }},
  };
  return actions;
}

// Before: Edit and Append from OnCalcFields crashed, Refresh, SetFiltered and SetRecNo
// calculated without end, and Close left the data set closed but saying it was open.
TEST_F(Calculated, EveryCallBackFromTheCalculationIsRefusedAndTheDataSetStaysWhole) {
  struct TTrigger {
    const char* Name;
    std::function<void(TDataSet*)> Do;
    int RecNo;  // where the trigger leaves the cursor
  };
  const TTrigger triggers[] = {
      {"Next", [](TDataSet* d) { d->Next(); }, 2},
      {"Last", [](TDataSet* d) { d->Last(); }, 4},
      {"Refresh", [](TDataSet* d) { d->Refresh(); }, 1},
      {"Locate", [](TDataSet* d) { d->Locate("id", Variant(3), {}); }, 3},
      {"a field edited", [](TDataSet* d) { d->FieldByName("name")->SetAsString("人1"); }, 1},
  };
  for (const TTrigger& t : triggers)
    for (const TAction& a : Actions()) {
      SCOPED_TRACE(std::string(t.Name) + " calculating, the handler's " + a.Name);
      ds->First();
      if (std::string(t.Name) == "a field edited") ds->Edit();
      act = a.Do;
      refused = "<not called>";
      t.Do(ds);
      EXPECT_EQ(refused, "Cannot perform this operation while calculating fields");
      ASSERT_TRUE(ds->Active());
      EXPECT_EQ(ds->State(), std::string(t.Name) == "a field edited" ? dsEdit : dsBrowse);
      EXPECT_EQ(ds->RecNo(), t.RecNo);
      EXPECT_EQ(ds->FieldByName("label")->AsString(), kLabels[static_cast<size_t>(t.RecNo - 1)]);
      ds->Cancel();
      EXPECT_EQ(ds->RecordCount(), 4);
      EXPECT_EQ(Walk(), kLabels);
    }
}

// A refusal the handler lets go ends what caused the calculation, and the data set is
// still whole: every record there, each with its own label.
TEST_F(Calculated, ARefusalLetGoEndsTheCallerAndLeavesTheDataSetWhole) {
  ds->OnCalcFields = [this](TDataSet* d) {
    d->FieldByName("label")->SetAsString(d->FieldByName("name")->AsString() + "#" + d->FieldByName("id")->AsString());
    if (act) act(d);
  };
  const std::pair<const char*, std::function<void()>> triggers[] = {
      {"First", [this] { ds->First(); }},
      {"Last", [this] { ds->Last(); }},
      {"Prior", [this] { ds->Prior(); }},
      {"Refresh", [this] { ds->Refresh(); }},
  };
  for (const auto& [name, trigger] : triggers)
    for (const char* action : {"Edit", "Append", "Close", "Refresh"}) {
      SCOPED_TRACE(std::string(name) + " calculating, the handler's " + action);
      ds->Last();
      for (const TAction& a : Actions())
        if (std::string(a.Name) == action) act = a.Do;
      EXPECT_EQ(ErrorOf<EDatabaseError>(trigger), "Cannot perform this operation while calculating fields");
      act = nullptr;
      ASSERT_TRUE(ds->Active());
      EXPECT_EQ(ds->State(), dsBrowse);
      EXPECT_EQ(ds->RecordCount(), 4);
      EXPECT_EQ(Walk(), kLabels);
    }
}

// The filter's handler is refused the same way, and the filter it was asked for holds.
TEST_F(Calculated, EveryCallBackFromTheFilterIsRefused) {
  for (const TAction& a : Actions()) {
    SCOPED_TRACE(a.Name);
    AnsiString message = "<not called>";
    bool acted = false;
    ds->SetOnFilterRecord([&](TDataSet* d, bool& accept) {
      accept = d->FieldByName("id")->AsInteger() % 2 == 0;
      if (acted) return;
      acted = true;
      message = ErrorOf<EDatabaseError>([&] { a.Do(d); });
    });
    ds->SetFiltered(true);
    EXPECT_EQ(message, "Cannot perform this operation while filtering records");
    ASSERT_TRUE(ds->Active());
    EXPECT_TRUE(ds->Filtered());
    EXPECT_EQ(ds->RecordCount(), 2);
    EXPECT_EQ(Walk(), (std::vector<std::string>{"人2#2", "人4#4"}));
    ds->SetFiltered(false);
    ds->SetOnFilterRecord(nullptr);
    EXPECT_EQ(Walk(), kLabels);
  }
}

}  // namespace

// ---------------------------------------------------------------------------------
// The data set's own operations while its handlers call back into it

using testsupport::HandlerActions;
using testsupport::HandlerEvents;
using testsupport::THandlerAction;

// Before: a BeforeInsert that closed the data set left it inserting yet closed, a
// BeforeCancel that closed it made Cancel read freed records, and a BeforeDelete that
// moved it deleted another record than the one asked for.
TEST(DataSetHandlers, EveryOperationLeavesTheDataSetWhole) {
  testsupport::THookedData data;
  TDataSet* ds = data.DataSet;
  const std::pair<const char*, std::function<void()>> operations[] = {
      {"Next", [ds] { ds->Next(); }},
      {"Prior", [ds] { ds->Prior(); }},
      {"First", [ds] { ds->First(); }},
      {"Last", [ds] { ds->Last(); }},
      {"RecNo", [ds] { ds->SetRecNo(3); }},
      {"Locate", [ds] { ds->Locate("id", Variant(4), {}); }},
      {"Refresh", [ds] { ds->Refresh(); }},
      {"Edit and Post",
       [ds] {
         ds->Edit();
         ds->FieldByName("name")->SetAsString("新");
         ds->Post();
       }},
      {"Edit and Cancel",
       [ds] {
         ds->Edit();
         ds->FieldByName("name")->SetAsString("新");
         ds->Cancel();
       }},
      {"Append and Post",
       [ds] {
         ds->Append();
         ds->FieldByName("id")->SetAsInteger(9);
         ds->Post();
       }},
      {"Insert and Cancel",
       [ds] {
         ds->Insert();
         ds->Cancel();
       }},
      {"Delete", [ds] { ds->Delete(); }},
  };
  for (const auto& [name, operation] : operations)
    for (const char* event : HandlerEvents())
      for (const THandlerAction& action : HandlerActions()) {
        SCOPED_TRACE(std::string(name) + ", " + event + " " + action.Name);
        data.Reset();
        ds->SetRecNo(2);
        const int idAsked = ds->FieldByName("id")->AsInteger();
        const int before = ds->RecordCount();
        data.Hook(event, action);
        bool deleted = false;
        try {
          operation();
          deleted = std::string(name) == "Delete";
        } catch (const EAbort&) {
        } catch (const EDatabaseError& e) {
          EXPECT_TRUE(data.Explains(e.Message())) << e.Message();
        }
        data.Disarm();
        if (!ds->Active()) {
          EXPECT_EQ(ds->State(), dsInactive);
          continue;
        }
        ds->Cancel();
        EXPECT_EQ(ds->State(), dsBrowse);
        // Every record once, the count as the data set says, and a deleted record the
        // one that was asked for.
        const std::vector<int> ids = data.Ids();
        EXPECT_EQ(static_cast<int>(ids.size()), ds->RecordCount());
        if (deleted && !ds->Filtered() && static_cast<int>(ids.size()) == before - 1) {
          EXPECT_EQ(std::count(ids.begin(), ids.end(), idAsked), 0);
        }
      }
}
