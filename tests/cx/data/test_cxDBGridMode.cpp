// A data-set controller in grid mode over 100,000 contacts: the window of records follows
// the data set's cursor while the controller scrolls, edits, posts, cancels, inserts and
// deletes, and the selection and the bookmark are kept as the data set's bookmarks.
#include "tests/cx/data/dbfixture.h"

#include <gtest/gtest.h>

namespace {

using namespace cxtest;

struct GridMode : ::testing::Test {
  TContactBook book;
  TADOQuery* query = nullptr;
  Own<TDBController> c{TDBController::New()};

  void SetUp() override {
    query = book.Query("select id, name, grp, city, age, note from contacts order by id");
    c->DataModeController()->SetGridMode(true);
    for (const char* name : {"id", "name", "grp", "city", "age", "note"}) c->AddColumn(name);
    c->SetKeyFieldNames("id");
    c->SetDataSource(book.SourceOf(query));
  }
  int FocusedId() { return c->Focused("id").AsInteger(); }
  int DataSetId() { return query->FieldByName("id")->AsInteger(); }
};

TEST_F(GridMode, KeepsOnlyAWindowAndScrollsWithTheDataSet) {
  ASSERT_TRUE(c->IsGridMode());
  EXPECT_EQ(query->RecordCount(), kContacts);
  EXPECT_EQ(c->GetRecordCount(), 100);
  EXPECT_EQ(c->GetDataSetRecordCount(), kContacts);
  EXPECT_EQ(FocusedId(), 1);
  EXPECT_TRUE(c->IsBOF());

  for (int i = 0; i < 150; ++i) c->GotoNext();
  EXPECT_EQ(DataSetId(), 151);
  EXPECT_EQ(FocusedId(), 151);
  EXPECT_EQ(c->GetDataSetRecNo(), 151);
  EXPECT_EQ(c->GetRecordCount(), 100);

  // A page down: the window moves on by its own length, the focus on its last row.
  c->Scroll(100);
  EXPECT_EQ(FocusedId(), DataSetId());
  EXPECT_EQ(c->GetFocusedRowIndex(), c->GetRowCount() - 1);
  const int bottom = FocusedId();
  c->Scroll(-1);
  EXPECT_EQ(c->GetFocusedRowIndex(), 0);
  EXPECT_EQ(FocusedId(), bottom - 100);
  EXPECT_EQ(FocusedId(), DataSetId());

  c->MoveBy(-40);
  EXPECT_EQ(FocusedId(), bottom - 140);
  c->GotoLast();
  EXPECT_TRUE(c->IsEOF());
  EXPECT_EQ(FocusedId(), kContacts);
  EXPECT_EQ(c->GetFocusedRowIndex(), 99);
  EXPECT_EQ(VarToStr(c->GetValue(c->GetRowInfo(0).RecordIndex, c->Item("name"))), "联系人" + IntToStr(kContacts - 99));
  c->GotoFirst();
  EXPECT_EQ(FocusedId(), 1);

  // Focusing a row moves the cursor there.
  EXPECT_TRUE(c->ChangeFocusedRowIndex(37));
  EXPECT_EQ(DataSetId(), 38);
  EXPECT_EQ(FocusedId(), 38);
}

TEST_F(GridMode, EditsPostAndCancelThroughTheDataSet) {
  c->MoveBy(500);
  ASSERT_EQ(FocusedId(), 501);
  const AnsiString before = VarToStr(c->Focused("name"));
  ASSERT_TRUE(c->SetEditValue(c->Item("name"), Variant("改过的名字"), evsValue));
  EXPECT_EQ(query->State(), dsEdit);
  EXPECT_TRUE(c->IsEditing());
  EXPECT_EQ(VarToStr(c->GetEditValue(c->Item("name"), evsValue)), "改过的名字");
  EXPECT_EQ(VarToStr(c->Focused("name")), "改过的名字");
  c->Cancel();
  EXPECT_EQ(query->State(), dsBrowse);
  EXPECT_FALSE(c->IsEditing());
  EXPECT_EQ(VarToStr(c->Focused("name")), before);
  EXPECT_EQ(FocusedId(), 501);

  ASSERT_TRUE(c->SetEditValue(c->Item("age"), Variant("77"), evsText));
  ASSERT_TRUE(c->SetEditValue(c->Item("name"), Variant("王五"), evsValue));
  c->PostEditing();
  EXPECT_EQ(query->State(), dsBrowse);
  EXPECT_EQ(FocusedId(), 501);
  EXPECT_EQ(VarToStr(c->Focused("name")), "王五");
  EXPECT_EQ(c->Focused("age").AsInteger(), 77);

  // The table has it: another query reads it back.
  TADOQuery* check = book.Query("select name, age from contacts where id = 501");
  EXPECT_EQ(check->FieldByName("name")->AsString(), "王五");
  EXPECT_EQ(check->FieldByName("age")->AsInteger(), 77);

  // Moving on posts a pending edit, as the data set does.
  ASSERT_TRUE(c->SetEditValue(c->Item("city"), Variant("成都"), evsValue));
  c->GotoNext();
  EXPECT_EQ(query->State(), dsBrowse);
  EXPECT_EQ(FocusedId(), 502);
  TADOQuery* city = book.Query("select city from contacts where id = 501");
  EXPECT_EQ(city->FieldByName("city")->AsString(), "成都");
}

TEST_F(GridMode, AppendsAndDeletesRecords) {
  c->MoveBy(10);
  c->Append();
  EXPECT_EQ(query->State(), dsInsert);
  EXPECT_TRUE(c->IsEditing());
  EXPECT_EQ(c->GetEditState() & 1, 1);
  ASSERT_TRUE(c->SetEditValue(c->Item("name"), Variant("新来的"), evsValue));
  ASSERT_TRUE(c->SetEditValue(c->Item("grp"), Variant(3), evsValue));
  c->PostEditing();
  EXPECT_EQ(query->State(), dsBrowse);
  EXPECT_EQ(query->RecordCount(), kContacts + 1);
  EXPECT_EQ(VarToStr(c->Focused("name")), "新来的");
  const int id = FocusedId();
  EXPECT_GT(id, kContacts);

  // An append nobody fills is cancelled with the data set's insert.
  c->Append();
  c->Cancel();
  EXPECT_EQ(query->State(), dsBrowse);
  EXPECT_EQ(query->RecordCount(), kContacts + 1);

  ASSERT_TRUE(c->LocateByKey(Variant(id)));
  EXPECT_EQ(FocusedId(), id);
  c->DeleteFocused();
  EXPECT_EQ(query->RecordCount(), kContacts);
  EXPECT_NE(FocusedId(), id);
  EXPECT_EQ(FocusedId(), DataSetId());
  EXPECT_EQ(book.Query("select count(*) as n from contacts")->FieldByName("n")->AsInteger(), kContacts);
}

TEST_F(GridMode, LocatesByKeyOutsideTheWindow) {
  EXPECT_EQ(c->FindRecordIndexByKey(Variant(50000)), -1);
  ASSERT_TRUE(c->LocateByKey(Variant(50000)));
  EXPECT_EQ(FocusedId(), 50000);
  EXPECT_EQ(DataSetId(), 50000);
  EXPECT_GE(c->FindRecordIndexByKey(Variant(50000)), 0);
  EXPECT_FALSE(c->LocateByKey(Variant(kContacts + 5)));
  EXPECT_EQ(FocusedId(), 50000);
}

TEST_F(GridMode, BufferCountIsNeverNegative) {
  c->DataModeController()->SetGridModeBufferCount(-5);
  EXPECT_EQ(c->DataModeController()->GridModeBufferCount(), 0);
  EXPECT_EQ(c->GetRecordCount(), 100);
  c->DataModeController()->SetGridModeBufferCount(30);
  EXPECT_EQ(c->GetRecordCount(), 30);
  c->GotoLast();
  EXPECT_EQ(FocusedId(), kContacts);
  EXPECT_EQ(c->GetFocusedRowIndex(), 29);
}

TEST_F(GridMode, SelectionIsKeptAsBookmarks) {
  c->SetMultiSelect(true);
  EXPECT_THROW(Own<TDBController>(TDBController::New())->GetSelectedBookmark(0), EcxInvalidDataControllerOperation);
  c->ChangeFocusedRowIndex(2);
  c->ClearSelection();
  c->ChangeRowSelection(2, true);
  c->ChangeRowSelection(5, true);
  EXPECT_EQ(c->GetSelectedCount(), 2);
  EXPECT_EQ(c->GetSelectedRowIndex(1), 5);
  // Scrolled away, the rows stay selected by their records.
  c->MoveBy(300);
  EXPECT_EQ(c->GetSelectedCount(), 2);
  EXPECT_EQ(c->GetSelectedRowIndex(0), -1);
  c->GotoFirst();
  EXPECT_TRUE(c->IsRowSelected(5));
  EXPECT_FALSE(c->IsRowSelected(4));

  c->SetSelectionAnchor(3);
  EXPECT_TRUE(c->HasSelectionAnchor());
  c->SelectFromAnchor(7, false);
  EXPECT_EQ(c->GetSelectedCount(), 5);
  for (int row = 3; row <= 7; ++row) EXPECT_TRUE(c->IsRowSelected(row)) << row;
  EXPECT_FALSE(c->IsRowSelected(2));
  EXPECT_EQ(c->GetSelectedBookmark(0), c->DBProvider()->GetBookmarkOfRow(3));
}

TEST_F(GridMode, EachSelectedRowIsVisitedOnItsRecord) {
  c->SetMultiSelect(true);
  c->ClearSelection();
  c->ChangeRowSelection(4, true);
  c->MoveBy(700);
  c->ChangeRowSelection(c->GetFocusedRowIndex(), true);
  std::vector<int> ids;
  struct TVisit {
    GridMode* self;
    std::vector<int>* ids;
  } visit{this, &ids};
  c->ForEachRow(
      true,
      [](void* AData, int ARowIndex, const TcxRowInfo& AInfo) {
        auto* v = static_cast<TVisit*>(AData);
        EXPECT_EQ(ARowIndex, v->self->c->GetFocusedRowIndex());
        v->ids->push_back(v->self->c->GetValue(AInfo.RecordIndex, 0).AsInteger());
      },
      &visit);
  EXPECT_EQ(ids, (std::vector<int>{5, 701}));
  EXPECT_EQ(VarToStr(c->GetRecordIndexValue(c->GetFocusedRecordIndex())), query->Bookmark());
}

TEST_F(GridMode, SelectAllReadsEveryBookmark) {
  c->SetMultiSelect(true);
  c->SelectAll();
  EXPECT_EQ(c->GetSelectedCount(), kContacts);
  EXPECT_EQ(FocusedId(), DataSetId());
  // Deleting a bookmark the data set forgot drops it from the selection.
  c->ClearSelection();
  EXPECT_EQ(c->GetSelectedCount(), 0);
}

TEST_F(GridMode, AWalkOverTheDataSetKeepsAPendingEdit) {
  c->SetMultiSelect(true);
  c->MoveBy(3);
  ASSERT_TRUE(c->SetEditValue(c->Item("city"), Variant("拉萨"), evsValue));
  // Before, selecting every record dropped the value typed.
  c->SelectAll();
  EXPECT_EQ(query->State(), dsBrowse);
  EXPECT_EQ(book.Query("select city from contacts where id = 4")->FieldByName("city")->AsString(), "拉萨");
  EXPECT_EQ(c->GetSelectedCount(), kContacts);
  EXPECT_EQ(FocusedId(), 4);
}

TEST(GridModeEmpty, SelectAllOnAnEmptyDataSetSelectsNothing) {
  TContactBook book;
  TADOQuery* query = book.Query("select id, name from contacts where id < 0");
  Own<TDBController> c(TDBController::New());
  c->DataModeController()->SetGridMode(true);
  c->AddColumn("id");
  c->SetDataSource(book.SourceOf(query));
  c->SetMultiSelect(true);
  c->SelectAll();
  EXPECT_EQ(c->GetSelectedCount(), 0);
  EXPECT_EQ(c->GetRecordCount(), 0);
}

TEST_F(GridMode, TheBookmarkFollowsTheDataSet) {
  c->Watch();
  c->MoveBy(20);
  c->log.clear();
  c->SaveBookmark();
  // Before, a bookmark stored in grid mode was never told to the view.
  EXPECT_NE(std::find(c->log.begin(), c->log.end(), "Bookmark"), c->log.end());
  c->log.clear();
  c->SaveBookmark();
  EXPECT_EQ(std::find(c->log.begin(), c->log.end(), "Bookmark"), c->log.end());
  EXPECT_TRUE(c->IsBookmarkAvailable());
  EXPECT_TRUE(c->IsBookmarkRow(c->GetFocusedRowIndex()));
  c->MoveBy(5000);
  EXPECT_FALSE(c->IsBookmarkRow(c->GetFocusedRowIndex()));
  c->GotoBookmark();
  EXPECT_EQ(FocusedId(), 21);
  EXPECT_EQ(DataSetId(), 21);
  c->ClearBookmark();
  EXPECT_FALSE(c->IsBookmarkAvailable());
}

TEST_F(GridMode, IncrementalSearchWalksTheDataSet) {
  ASSERT_TRUE(c->Search()->Locate(c->Item("name"), "联系人4321"));
  EXPECT_EQ(FocusedId(), 4321);
  EXPECT_EQ(DataSetId(), 4321);
  ASSERT_TRUE(c->Search()->LocateNext(true));
  EXPECT_EQ(FocusedId(), 43210);
  EXPECT_FALSE(c->Search()->Locate(c->Item("name"), "没有这个人"));
  EXPECT_EQ(FocusedId(), 43210);
}

TEST_F(GridMode, SwitchingOffLoadsEveryRecord) {
  c->MoveBy(99999);
  c->DataModeController()->SetGridMode(false);
  EXPECT_FALSE(c->IsGridMode());
  EXPECT_EQ(c->GetRecordCount(), kContacts);
  EXPECT_EQ(FocusedId(), kContacts);
  c->DataModeController()->SetGridMode(true);
  EXPECT_EQ(c->GetRecordCount(), 100);
  EXPECT_EQ(FocusedId(), kContacts);
}

}  // namespace
