// The grid's keys while the handlers of its data set and data source call back into the
// data set: each key ends with the grid in step with the data set, or with the data
// set's own refusal, whatever a handler did.
#include "tests/support/data/handlers.h"
#include "tests/support/grid/dbgrid_fixture.h"

#include "platform/core/owned.h"

#include <functional>
#include <string>
#include <vector>

namespace dbgridtest {
namespace {

using testsupport::HandlerActions;
using testsupport::HandlerEvents;
using testsupport::THandlerAction;

// The refusals a handler may meet; any other error is a fault of the grid.
bool IsRefusal(const AnsiString& AMessage) {
  return AMessage == "Cannot perform this operation while calculating fields" ||
         AMessage == "Cannot perform this operation while filtering records";
}

struct GridHandlers : DBGridTest {
  testsupport::THookedData data;
  std::vector<AnsiString> errors;

  void SetUp() override {
    DBGridTest::SetUp();
    NewGrid(400, 300);
    grid->SetOptions(grid->Options() + dgEditing - dgConfirmDelete);
    grid->SetDataSource(data.Source);
    grid->SetFocus();
    Pump();
    Application->OnException = [this](TObject*, Exception* e) { errors.push_back(e->Message()); };
  }
  void TearDown() override {
    Application->OnException = nullptr;
    if (form) form->Free();
    form = nullptr;
    DBGridTest::TearDown();
  }

  // The grid shows what the data set holds, its current row on the current record, and
  // paints.
  void ExpectInStep() {
    TDataSet* ds = data.DataSet;
    TGridDataLinkEh* link = grid->DataLink();
    ASSERT_EQ(link->Active(), ds->Active());
    if (ds->Active()) {
      const int records = ds->RecordCount() + (ds->State() == dsInsert ? 1 : 0);
      EXPECT_EQ(link->RecordCount(), records);
      if (records > 0) {
        EXPECT_GE(link->ActiveRecord(), 0);
        EXPECT_LT(link->ActiveRecord(), records);
        EXPECT_EQ(grid->Row(), grid->GetTopDataOffset() + link->ActiveRecord());
      }
    }
    PaintNow();
  }
};

struct TKeyCase {
  const char* Name;
  std::function<void(TDataSet*)> Prepare;
  std::function<void()> Press;
};

// Before: a handler that closed the data set from AfterScroll or AfterPost during Down
// made the grid append to it: "Cannot perform this operation on a closed dataset."
TEST_F(GridHandlers, EveryKeyEndsInStepWhateverAHandlerDoes) {
  const TKeyCase keys[] = {
      {"Down", [](TDataSet* d) { d->SetRecNo(2); }, [] { Press(VK_DOWN); }},
      {"Down on the last record", [](TDataSet* d) { d->Last(); }, [] { Press(VK_DOWN); }},
      {"Down from a changed new record",
       [](TDataSet* d) {
         d->Append();
         d->FieldByName("id")->SetAsInteger(9);
       },
       [] { Press(VK_DOWN); }},
      {"Up", [](TDataSet* d) { d->SetRecNo(3); }, [] { Press(VK_UP); }},
      {"Ctrl+End", [](TDataSet*) {}, [] { PressWith(VK_CONTROL, VK_END); }},
      {"Page Down", [](TDataSet*) {}, [] { Press(VK_NEXT); }},
      {"Esc from an edit",
       [](TDataSet* d) {
         d->Edit();
         d->FieldByName("name")->SetAsString("改");
       },
       [] { Press(VK_ESCAPE); }},
      {"Ctrl+Delete", [](TDataSet* d) { d->SetRecNo(2); }, [] { PressWith(VK_CONTROL, VK_DELETE); }},
      {"Insert", [](TDataSet* d) { d->SetRecNo(2); }, [] { Press(VK_INSERT); }},
      {"Tab at the last column", [this](TDataSet*) { grid->SetCurrentColumnIndex(grid->Columns()->Count() - 1); },
       [] { Press(VK_TAB); }},
  };
  for (const TKeyCase& k : keys)
    for (const char* event : HandlerEvents())
      for (const THandlerAction& action : HandlerActions()) {
        SCOPED_TRACE(std::string(k.Name) + ", " + event + " " + action.Name);
        data.Reset();
        grid->SetCurrentColumnIndex(0);
        Pump();
        k.Prepare(data.DataSet);
        data.Hook(event, action);
        errors.clear();
        k.Press();
        // Only the refusals: a key makes a step of one operation at a time.
        for (const AnsiString& e : errors) EXPECT_TRUE(IsRefusal(e)) << e;
        ExpectInStep();
        if (HasFatalFailure()) return;
      }
}

}  // namespace
}  // namespace dbgridtest
