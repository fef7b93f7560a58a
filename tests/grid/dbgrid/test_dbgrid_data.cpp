// The grid following its data set: the current row and the vertical bar as records
// scroll, Esc and the write-back of the data link, the cell events the application
// draws through, and records moved by the data-set adapter.
#include "tests/support/grid/dbgrid_fixture.h"

#include "grid/services/datasetfeatures.h"
#include "tests/support/grid/grid_access.h"

#include <algorithm>
#include <vector>

namespace dbgridtest {
namespace {

class GridData : public DBGridTest {
 protected:
  // A data set of n records named r1..rn, in that order.
  void OpenNames(int n) {
    data = new TClientDataSet(nullptr);
    data->FieldDefs()->Add("name", ftString, 10);
    data->CreateDataSet();
    for (int i = 1; i <= n; ++i) {
      data->Append();
      data->FieldByName("name")->SetAsString("r" + IntToStr(i));
      data->Post();
    }
    data->First();
    memSource = new TDataSource(nullptr);
    memSource->SetDataSet(data);
  }
  std::vector<AnsiString> Names() {
    std::vector<AnsiString> out;
    const AnsiString here = data->Bookmark();
    for (data->First(); !data->Eof(); data->Next()) out.push_back(data->FieldByName("name")->AsString());
    data->GotoBookmark(here);
    return out;
  }
  void TearDown() override {
    if (form) form->Free();
    form = nullptr;
    FreeObject(memSource);
    FreeObject(data);
    DBGridTest::TearDown();
  }
  SCROLLINFO VertBar() {
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_ALL;
    GetScrollInfo(grid->Handle(), SB_VERT, &si);
    return si;
  }

  TClientDataSet* data = nullptr;
  TDataSource* memSource = nullptr;
};

TEST_F(GridData, TheCurrentRowAndTheVerticalBarFollowTheDataSet) {
  OpenNames(3);
  NewGrid();
  grid->SetDataSource(memSource);
  // The data set numbers its records, so the bar shows the record position: min 1,
  // page the visible rows, max the record count + page - 1.
  EXPECT_EQ(grid->Row(), 1);
  EXPECT_EQ(VertBar().nMin, 1);
  EXPECT_EQ(VertBar().nPos, 1);
  EXPECT_EQ(static_cast<int>(VertBar().nPage), grid->GetVisibleDataRowCount());
  EXPECT_EQ(VertBar().nMax, 3 + grid->GetVisibleDataRowCount() - 1);
  data->Next();
  EXPECT_EQ(grid->Row(), 2);
  EXPECT_EQ(VertBar().nPos, 2);
  data->Last();
  EXPECT_EQ(grid->Row(), 3);
  EXPECT_EQ(VertBar().nPos, 3);
  // An empty data set shows one empty data row.
  data->EmptyDataSet();
  EXPECT_EQ(grid->RowCount(), 2);
}

TEST_F(GridData, EscRestoresAModifiedEditorOrCancelsTheRecord) {
  OpenNames(2);
  NewGrid();
  grid->SetDataSource(memSource);
  TGridDataLinkEh* link = grid->DataLink();
  data->Edit();
  data->FieldByName("name")->SetAsString("changed");
  link->CancelChanges();
  EXPECT_EQ(data->State(), dsBrowse);
  EXPECT_EQ(data->FieldByName("name")->AsString(), "r1");

  data->Edit();
  link->SetEditorModified();
  link->CancelChanges();
  EXPECT_EQ(data->State(), dsEdit);
  EXPECT_FALSE(link->EditorModified());

  // Posting writes the editor's text back once.
  grid->EditText = "typed";
  link->SetEditorModified();
  data->Post();
  EXPECT_EQ(data->FieldByName("name")->AsString(), "typed");
  EXPECT_FALSE(link->EditorModified());
}

TEST_F(GridData, EveryPaintedDataCellGoesThroughTheDrawEvent) {
  OpenNames(3);
  NewGrid();
  grid->SetDataSource(memSource);
  struct Drawn {
    int dataCol;
    AnsiString text;
  };
  std::vector<Drawn> drawn;
  grid->OnDrawColumnCell = [&](TObject*, const TRect&, int DataCol, TColumnEh* Column, TGridDrawState) {
    drawn.push_back({DataCol, Column->Field()->AsString()});
  };
  InvalidateRect(grid->Handle(), nullptr, TRUE);
  UpdateWindow(grid->Handle());
  ASSERT_EQ(drawn.size(), 3u);
  EXPECT_EQ(drawn[0].text, "r1");
  EXPECT_EQ(drawn[2].text, "r3");
  // The painter reads each row's record and gives the current one back.
  EXPECT_EQ(data->FieldByName("name")->AsString(), "r1");
}

TEST_F(GridData, AskingTheLinkToFocusAFieldMakesItsColumnCurrent) {
  OpenNames(1);
  NewGrid();
  grid->SetDataSource(memSource);
  grid->Columns()->Clear();
  grid->Columns()->Add()->SetFieldName("name");
  grid->Columns()->Add()->SetFieldName("name");
  grid->SetCurrentColumnIndex(0);
  ASSERT_EQ(grid->GetCurrentColumnIndex(), 0);
  data->FieldByName("name")->FocusControl();
  // The last column bound to the field wins.
  EXPECT_EQ(grid->GetCurrentColumnIndex(), 1);
}

// ---------------------------------------------------------------------------------
// Record moving through the base adapter

class MovingRecords : public GridData {
 protected:
  void SetUp() override {
    GridData::SetUp();
    RegisterDatasetFeatures(TDatasetFeaturesEh::StaticClass(), TClientDataSet::StaticClass());
    OpenNames(5);
    NewGrid();
    grid->SetDataSource(memSource);
  }
  TBMListEh* Marks(std::initializer_list<int> recNos) {
    auto* list = new TBMListEh;
    for (int r : recNos) {
      data->SetRecNo(r);
      list->AppendBookmark(data->Bookmark());
    }
    return list;
  }
};

TEST_F(MovingRecords, RecordsMovedBeyondTheEndKeepTheirOrder) {
  TBMListEh* list = Marks({2, 3});
  EXPECT_TRUE(TDBGridEhTestAccess::MoveRecords(grid, list, 0, 0, true));
  EXPECT_EQ(Names(), (std::vector<AnsiString>{"r1", "r2", "r3", "r4", "r5"}));
  EXPECT_TRUE(TDBGridEhTestAccess::MoveRecords(grid, list, 4, 0, false));
  EXPECT_EQ(Names(), (std::vector<AnsiString>{"r1", "r4", "r5", "r2", "r3"}));
  list->Free();
}

TEST_F(MovingRecords, ARecordMovedForwardLandsAtTheTarget) {
  TBMListEh* list = Marks({1});
  EXPECT_TRUE(TDBGridEhTestAccess::MoveRecords(grid, list, 2, 0, false));
  EXPECT_EQ(Names(), (std::vector<AnsiString>{"r2", "r3", "r1", "r4", "r5"}));
  list->Free();
}

TEST_F(MovingRecords, AFailedMoveLosesNoRecord) {
  TBMListEh* list = Marks({2, 4});
  int posts = 0;
  data->BeforePost = [&](TDataSet* d) {
    if (d->State() == dsInsert && d->FieldByName("name")->AsString() == "r2" && posts++ == 0)
      throw EDatabaseError("refused");
  };
  EXPECT_THROW(TDBGridEhTestAccess::MoveRecords(grid, list, 0, 0, false), EDatabaseError);
  data->BeforePost = nullptr;
  std::vector<AnsiString> names = Names();
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<AnsiString>{"r1", "r2", "r3", "r4", "r5"}));
  EXPECT_FALSE(data->ControlsDisabled());
  list->Free();
}

}  // namespace
}  // namespace dbgridtest
