// A table view on a data set under the steps of the caller's own code: it holds the
// controls, edits, appends and walks the records, and lets the controls go again.
#include "tests/cx/gridviews/dbtableview_fixture.h"

#include <gtest/gtest.h>

namespace tabletest {
namespace {

class CallerSteps : public TDBTableViewTest {};

TEST_F(CallerSteps, ReproEditHeldAcrossRefresh) {
  Open(4);
  TDataSet* ds = DataSet();
  ds->DisableControls();
  ds->Refresh();
  ds->Edit();
  ds->FieldByName("name")->SetAsString("改");
  ds->EnableControls();
  Pump();
  EXPECT_EQ(ds->State(), dsEdit);
  ds->Cancel();
  EXPECT_EQ(ds->FieldByName("name")->AsString(), AnsiString("人1"));
  ExpectInStep();
}

TEST_F(CallerSteps, ReproPhantomAppend) {
  Open(4);
  TDataSet* ds = DataSet();
  ds->Append();
  Pump();
  ds->DisableControls();
  for (ds->First(); !ds->Eof(); ds->Next()) {
  }
  ds->EnableControls();
  Pump();
  EXPECT_EQ(ShownIds(), (std::vector<int>{1, 2, 3, 4}));
  ExpectInStep();
}

}  // namespace
}  // namespace tabletest
