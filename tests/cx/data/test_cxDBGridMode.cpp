// A data-set controller in grid mode over 100,000 contacts: the window of records follows
// the data set's cursor while the controller scrolls, edits, posts, cancels, inserts and
// deletes, and the selection and the bookmark are kept as the data set's bookmarks.
#include "tests/cx/data/dbfixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

using namespace cxtest;

// Every test starts with the window on the first 100 records and the cursor on id 1. The members
// are destroyed in reverse order, so the controller goes before the book whose query and data
// source it was attached to; keep book declared first.
struct GridMode : ::testing::Test {
  TContactBook book;
  TADOQuery* query = nullptr;
  Own<TDBController> c{TDBController::New()};

  void SetUp() override {
    query = book.Query("select id, name, grp, city, age, note from contacts order by id");
    // Grid mode, the columns and the key field are set before the data source is attached, so the
    // first load already fills a window and not the whole table.
    c->DataModeController()->SetGridMode(true);
    for (const char* name : {"id", "name", "grp", "city", "age", "note"}) c->AddColumn(name);
    c->SetKeyFieldNames("id");
    c->SetDataSource(book.SourceOf(query));
  }
  // The focus is read through the controller and the cursor through the query, so comparing the
  // two ids shows whether they still stand on the same record.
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

  // Starting on id 1, 150 steps end on id 151. That is past the first 100 rows, so the window has
  // to slide while its length stays 100.
  for (int i = 0; i < 150; ++i) c->GotoNext();
  EXPECT_EQ(DataSetId(), 151);
  EXPECT_EQ(FocusedId(), 151);
  EXPECT_EQ(c->GetDataSetRecNo(), 151);
  EXPECT_EQ(c->GetRecordCount(), 100);

  // A page down: the window moves on by its own length, the focus on its last row.
  c->Scroll(100);
  EXPECT_EQ(FocusedId(), DataSetId());
  EXPECT_EQ(c->GetFocusedRowIndex(), c->GetRowCount() - 1);
  // The window ends on bottom, so its top row is bottom - 99. One row further up brings in bottom
  // - 100 as row 0, with the focus on it.
  const int bottom = FocusedId();
  c->Scroll(-1);
  EXPECT_EQ(c->GetFocusedRowIndex(), 0);
  EXPECT_EQ(FocusedId(), bottom - 100);
  EXPECT_EQ(FocusedId(), DataSetId());

  // The ids have no gaps here, so a move by records is the same difference in ids: bottom - 100 -
  // 40 is bottom - 140.
  c->MoveBy(-40);
  EXPECT_EQ(FocusedId(), bottom - 140);
  c->GotoLast();
  EXPECT_TRUE(c->IsEOF());
  EXPECT_EQ(FocusedId(), kContacts);
  EXPECT_EQ(c->GetFocusedRowIndex(), 99);
  // The last window holds ids 99901 to 100000, so row 0 must carry the name numbered kContacts -
  // 99.
  EXPECT_EQ(VarToStr(c->GetValue(c->GetRowInfo(0).RecordIndex, c->Item("name"))), "联系人" + IntToStr(kContacts - 99));
  c->GotoFirst();
  EXPECT_EQ(FocusedId(), 1);

  // Focusing a row moves the cursor there.
  EXPECT_TRUE(c->ChangeFocusedRowIndex(37));
  // Row indexes count from 0 within the window. It is back at the start of the data set, so row 37
  // is id 38.
  EXPECT_EQ(DataSetId(), 38);
  EXPECT_EQ(FocusedId(), 38);
}

TEST_F(GridMode, EditsPostAndCancelThroughTheDataSet) {
  c->MoveBy(500);
  ASSERT_EQ(FocusedId(), 501);
  const AnsiString before = VarToStr(c->Focused("name"));
  // No call to Edit comes first: setting a value puts the data set into dsEdit by itself. Until
  // the post or the cancel, both the edit value and the focused row show the pending text.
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

  // Two fields are changed in one edit, one given as text and one as a value. A single post writes
  // both, and the text "77" reads back as the integer 77.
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
  // There is no PostEditing here: leaving the record must write the city to id 501 before the
  // focus reaches 502.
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
  // The edit state is a set of flags, so only the insert bit is tested and others may be set
  // beside it.
  EXPECT_EQ(c->GetEditState() & dceInsert, dceInsert);
  ASSERT_TRUE(c->SetEditValue(c->Item("name"), Variant("新来的"), evsValue));
  ASSERT_TRUE(c->SetEditValue(c->Item("grp"), Variant(3), evsValue));
  c->PostEditing();
  EXPECT_EQ(query->State(), dsBrowse);
  EXPECT_EQ(query->RecordCount(), kContacts + 1);
  EXPECT_EQ(VarToStr(c->Focused("name")), "新来的");
  // The test sets no id, so the key is read back from the focused row after the post. The delete
  // below needs it to find this record again.
  const int id = FocusedId();
  EXPECT_GT(id, kContacts);

  // An append nobody fills is cancelled with the data set's insert.
  c->Append();
  c->Cancel();
  EXPECT_EQ(query->State(), dsBrowse);
  // The extra record is the one posted above; the cancelled append must add nothing.
  EXPECT_EQ(query->RecordCount(), kContacts + 1);

  // The cancelled append may have left the focus elsewhere, so the new record is located first.
  // Otherwise DeleteFocused could remove one of the original contacts.
  ASSERT_TRUE(c->LocateByKey(Variant(id)));
  EXPECT_EQ(FocusedId(), id);
  c->DeleteFocused();
  EXPECT_EQ(query->RecordCount(), kContacts);
  EXPECT_NE(FocusedId(), id);
  EXPECT_EQ(FocusedId(), DataSetId());
  EXPECT_EQ(book.Query("select count(*) as n from contacts")->FieldByName("n")->AsInteger(), kContacts);
}

TEST_F(GridMode, LocatesByKeyOutsideTheWindow) {
  // FindRecordIndexByKey looks only among the loaded rows, here ids 1 to 100, and returns -1 for
  // 50000. LocateByKey moves the data set, and afterwards the same lookup succeeds.
  EXPECT_EQ(c->FindRecordIndexByKey(Variant(50000)), -1);
  ASSERT_TRUE(c->LocateByKey(Variant(50000)));
  EXPECT_EQ(FocusedId(), 50000);
  EXPECT_EQ(DataSetId(), 50000);
  EXPECT_GE(c->FindRecordIndexByKey(Variant(50000)), 0);
  // A key that no record has returns false and leaves the focus where it was.
  EXPECT_FALSE(c->LocateByKey(Variant(kContacts + 5)));
  EXPECT_EQ(FocusedId(), 50000);
}

TEST_F(GridMode, BufferCountIsNeverNegative) {
  // A negative count is stored as 0, and 0 gives the default window of 100 rows. A positive count
  // takes effect at once, without opening the data set again.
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
  // Moving the focus may itself select a row, so the selection is emptied before exactly rows 2
  // and 5 are added.
  c->ClearSelection();
  c->ChangeRowSelection(2, true);
  c->ChangeRowSelection(5, true);
  EXPECT_EQ(c->GetSelectedCount(), 2);
  EXPECT_EQ(c->GetSelectedRowIndex(1), 5);
  // Scrolled away, the rows stay selected by their records.
  c->MoveBy(300);
  EXPECT_EQ(c->GetSelectedCount(), 2);
  // The focus went from id 3 to id 303, and a window of 100 rows around it cannot reach back to id
  // 3. The record still counts as selected but has no row, hence -1.
  EXPECT_EQ(c->GetSelectedRowIndex(0), -1);
  c->GotoFirst();
  EXPECT_TRUE(c->IsRowSelected(5));
  EXPECT_FALSE(c->IsRowSelected(4));

  c->SetSelectionAnchor(3);
  EXPECT_TRUE(c->HasSelectionAnchor());
  // Both ends are included, so anchor 3 to row 7 gives five rows. With false the range replaces
  // the earlier selection, which is why row 2 is no longer selected.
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
  // Row 4 is id 5, and 700 records on from id 1 is id 701. The two selected records never share a
  // window, so the walk has to move the data set to reach both.
  c->ChangeRowSelection(c->GetFocusedRowIndex(), true);
  std::vector<int> ids;
  // The callback is a lambda without captures that gets its context through a void pointer, so the
  // fixture and the result vector travel in this struct.
  struct TVisit {
    GridMode* self;
    std::vector<int>* ids;
  } visit{this, &ids};
  c->ForEachRow(
      true,
      [](void* AData, int ARowIndex, const TcxRowInfo& AInfo) {
        auto* v = static_cast<TVisit*>(AData);
        // The walk focuses each row before the call, so the index passed in must be the focused
        // one, and column 0 then reads that record's id.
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
  // Only 100 rows are loaded, so a count of kContacts means the selection was gathered from the
  // data set and not from the window.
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
  // The pending edit has to be posted before the walk moves the cursor off id 4, and the focus
  // must be back on id 4 afterwards.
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
  // The log is emptied after the move, so a "Bookmark" entry can only come from SaveBookmark.
  // Saving the same record a second time must log nothing.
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
  // The search matches the beginning of the name. After 4321 the next number that starts with
  // those digits is 43210, far outside the window.
  ASSERT_TRUE(c->Search()->LocateNext(true));
  EXPECT_EQ(FocusedId(), 43210);
  EXPECT_FALSE(c->Search()->Locate(c->Item("name"), "没有这个人"));
  EXPECT_EQ(FocusedId(), 43210);
}

TEST_F(GridMode, SwitchingOffLoadsEveryRecord) {
  // From id 1 this reaches the last record. Both switches must keep the focus on it, although the
  // number of loaded rows goes from 100 to kContacts and back.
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

// Opening in grid mode on a fresh connection reads the rows the window shows and no
// more; whatever reaches past them later (the end, the count, a key, a filter or sort of
// the data set, a row another connection adds meanwhile) sees the whole result as it was
// opened.
TEST(GridModeOpening, WhatReachesPastTheRowsReadSeesTheWholeResult) {
  // The ids of the grid-mode window ending on Last, the rows of the result stepping by Step.
  auto windowTo = [](int Last, int Step, const std::vector<int>& Skipped = {}) {
    std::vector<int> ids;
    // The loop ends on the number of ids collected, so skipped ones do not shorten the window.
    // Stepping by 50 from 100000 without 99700, it runs down to 95000. Inserting at the front
    // keeps the ids ascending.
    for (int id = Last; ids.size() < 100; id -= Step)
      if (std::find(Skipped.begin(), Skipped.end(), id) == Skipped.end()) ids.insert(ids.begin(), id);
    return ids;
  };
  std::vector<int> descending;
  for (int id = kContacts; id > kContacts - 100; --id) descending.push_back(id);
  // Group 50 holds every 50th contact but those without a group (every 997th).
  const std::vector<int> groupless = {49850, 99700};
  // Each case acts once on a freshly opened controller, then gives the data set's record count,
  // the focused id and the ids in the window expected afterwards.
  const struct {
    const char* what;
    std::function<void(TContactBook&, TADOQuery*, TDBController*)> act;
    int count, focused;
    std::vector<int> window;
  } cases[] = {
      {"scrolled to the end", [](TContactBook&, TADOQuery*, TDBController* c) { c->GotoLast(); }, kContacts, kContacts,
       windowTo(kContacts, 1)},
      {"the count asked, then a page down",
       [](TContactBook&, TADOQuery*, TDBController* c) {
         EXPECT_EQ(c->GetDataSetRecordCount(), kContacts);
         c->Scroll(100);
       },
       kContacts, 200, windowTo(200, 1)},
      {"a key far past the rows read",
       [](TContactBook&, TADOQuery*, TDBController* c) { EXPECT_TRUE(c->LocateByKey(Variant(kContacts - 5))); },
       kContacts, kContacts - 5, windowTo(kContacts, 1)},
      {"a row another connection adds",
       [](TContactBook&, TADOQuery*, TDBController* c) {
         TContactBook other;
         // The row is added after the query was opened and removed only after GotoLast, so it is
         // in the table while the rest is read. It must still not show up, and later cases find
         // the table unchanged.
         other.connection->Execute("insert into contacts (id, name) values (" + IntToStr(kContacts + 1) + ", 'x')");
         c->GotoLast();
         other.connection->Execute("delete from contacts where id > " + IntToStr(kContacts));
       },
       kContacts, kContacts, windowTo(kContacts, 1)},
      {"a filter of the data set",
       [](TContactBook&, TADOQuery* q, TDBController* c) {
         // 100000 / 50 is 2000 contacts. The ids 49850 and 99700 are multiples of 997 as well and
         // have no group, which leaves 1998.
         q->SetFilter("grp = 50");
         q->SetFiltered(true);
         c->GotoLast();
       },
       kContacts / 50 - 2, kContacts, windowTo(kContacts, 50, groupless)},
      {"a sort of the data set",
       [](TContactBook&, TADOQuery* q, TDBController* c) {
         q->SetSort("id DESC");
         c->GotoFirst();
       },
       kContacts, kContacts, descending},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    // Every case gets its own book, query and controller, because rows already read by one case
    // would hide what the next one has to fetch.
    TContactBook book;
    TADOQuery* query = book.Query("select id, name, grp, city from contacts order by id");
    Own<TDBController> c(TDBController::New());
    c->DataModeController()->SetGridMode(true);
    for (const char* name : {"id", "name", "grp", "city"}) c->AddColumn(name);
    c->SetKeyFieldNames("id");
    c->SetDataSource(book.SourceOf(query));
    // The opening took the way that reads as asked.
    ASSERT_TRUE(query->Reading());
    ASSERT_EQ(Ints(c->Column("id")), windowTo(100, 1));
    k.act(book, query, c.get());
    // The count is asked only after the action, since asking for it reaches past the rows read so
    // far.
    EXPECT_EQ(query->RecordCount(), k.count);
    EXPECT_EQ(c->Focused("id").AsInteger(), k.focused);
    EXPECT_EQ(Ints(c->Column("id")), k.window);
  }
}
