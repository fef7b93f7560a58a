// A table view on a data set under the steps of the caller's own code: it holds the
// controls, edits, inserts, appends and walks the records, and lets the controls go again.
// The data set stays as the caller left it, nothing is written that the caller did not
// post, and once the caller's edit has ended the view shows the records as they are.
#include "tests/cx/gridviews/dbtableview_fixture.h"
#include "tests/support/data/database.h"
#include "tests/support/tempdir.h"

#include "platform/data/adodb.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace tabletest {
namespace {

class CallerSteps : public TDBTableViewTest {
 protected:
  static std::vector<std::string> Sorted(std::vector<std::string> AList) {
    std::sort(AList.begin(), AList.end());
    return AList;
  }
  static std::vector<std::string> Made(int ACount) {
    std::vector<std::string> out;
    for (int i = 1; i <= ACount; ++i) out.push_back(std::to_string(i) + ":" + std::string("人") + std::to_string(i));
    return out;
  }
};

// Before: EnableControls posted the value though the caller never called Post; the view's
// reload after the held Refresh walked the records, and the walk's check posted the edit.
TEST_F(CallerSteps, AnEditOpenedWhileTheControlsAreHeldStaysTheCallers) {
  Open(4);
  TDataSet* ds = DataSet();
  ds->DisableControls();
  ds->Refresh();
  ds->Edit();
  ds->FieldByName("name")->SetAsString("改");
  ds->EnableControls();
  Pump();
  EXPECT_EQ(ds->State(), dsEdit) << "nothing posted";
  EXPECT_EQ(FocusedText(1), AnsiString("改")) << "the view shows the open edit";
  ds->Cancel();
  EXPECT_EQ(Stored(), Made(4));
  ExpectInStep();
  EXPECT_EQ(FocusedText(1), AnsiString("人1"));
}

// Before: the view showed 5 records for 4: the cancel left the store as the view had read
// it, so the view took the change for a move of the cursor and kept the append's row.
TEST_F(CallerSteps, AnAppendEndedByAWalkWhileHeldLeavesNoRow) {
  Open(4);
  TDataSet* ds = DataSet();
  ds->Append();
  Pump();
  ds->DisableControls();
  for (ds->First(); !ds->Eof(); ds->Next()) {}
  ds->EnableControls();
  EXPECT_EQ(ShownIds(), (std::vector<int>{1, 2, 3, 4}));
  ExpectInStep();
}

// Before: in grid mode a caller's Append focused no record (row -1), and the next Up or
// Down went to the first record, wherever the new one stood.
TEST_F(CallerSteps, ACallersNewRecordIsFocusedAndKeysGoOnFromIt) {
  struct TKey {
    const char* name;
    int vk;
    bool ctrl;
    bool valueSet;
    // The id the cursor stands on after the key, from the records there were.
    int (*landing)(int ARecords);
  };
  const TKey keys[] = {
      // An untouched new record at the end is given up by Up, which stays on the last.
      {"Up", VK_UP, false, false, [](int n) { return n; }},
      // A changed one is posted by the key, which goes on to the record above it.
      {"Up after a value", VK_UP, false, true, [](int n) { return n; }},
      {"Ctrl+Home after a value", VK_HOME, true, true, [](int) { return 1; }},
  };
  for (bool gridMode : {false, true})
    for (int records : {1, 2, 3})
      for (int from = 1; from <= records; ++from)
        for (const TKey& key : keys) {
          SCOPED_TRACE(std::to_string(records) + " records, from " + std::to_string(from) +
                       (gridMode ? ", grid mode, " : ", ") + key.name);
          TearDown();
          SetUp();
          Open(records);
          dbView->Data()->DataModeController()->SetGridMode(gridMode);
          TDataSet* ds = DataSet();
          ds->SetRecNo(from);
          Pump();
          ds->Append();
          Pump();
          const int row = dbView->Data()->GetFocusedRowIndex();
          EXPECT_EQ(row, records) << "the new record's row, at the end, is focused";
          EXPECT_EQ(FocusedId(), 0) << "the new record shows no id";
          if (key.valueSet) ds->FieldByName("name")->SetAsString("新");
          if (key.ctrl) KeyWith(VK_CONTROL, key.vk);
          else Key(key.vk);
          Pump();
          EXPECT_EQ(ds->State(), dsBrowse);
          EXPECT_EQ(ds->RecordCount(), records + (key.valueSet ? 1 : 0));
          EXPECT_EQ(ds->FieldByName("id")->AsInteger(), key.landing(records));
          ExpectInStep();
          EXPECT_TRUE(errors.empty()) << (errors.empty() ? AnsiString() : errors.front());
        }
}

// Before: in grid mode a key on a view of a closed data set raised "Cannot perform this
// operation on a closed dataset"; loaded, the key did nothing.
TEST_F(CallerSteps, AKeyOnAViewOfAClosedDataSetDoesNothing) {
  for (bool gridMode : {false, true})
    for (int records : {0, 1, 3})
      for (int vk : {VK_DOWN, VK_UP, VK_HOME, VK_END, VK_NEXT, VK_PRIOR, VK_INSERT, VK_ESCAPE, VK_RETURN}) {
        SCOPED_TRACE(std::to_string(records) + " records" + (gridMode ? ", grid mode" : "") + ", key " +
                     std::to_string(vk));
        TearDown();
        SetUp();
        Open(records);
        dbView->Data()->DataModeController()->SetGridMode(gridMode);
        DataSet()->Close();
        Pump();
        Key(vk);
        KeyWith(VK_CONTROL, vk);
        Pump();
        EXPECT_TRUE(errors.empty()) << (errors.empty() ? AnsiString() : errors.front());
        EXPECT_FALSE(DataSet()->Active());
        ExpectInStep();
        DataSet()->Open();
        ExpectInStep();
      }
}

// Every way a caller's edit is opened, held, walked over and ended, on data sets from
// empty to a page and one more, loaded and in grid mode, with the controls held once or
// twice. A small model gives the records the data set must hold at the end.
TEST_F(CallerSteps, TheCallersEditIsEndedOnlyByTheCaller) {
  enum TKind { kNone, kEdit, kInsert, kAppend };
  enum THeld { kNothing, kRefresh, kWalk, kLast };
  enum TEnd { kPostHeld, kCancelHeld, kPostAfter, kCancelAfter };
  const char* const kinds[] = {"nothing opened", "Edit", "Insert", "Append"};
  const char* const helds[] = {"nothing else", "Refresh", "a walk", "Last"};
  const char* const ends[] = {"posted while held", "cancelled while held", "posted after", "cancelled after"};

  Open(30, 400, 120);
  const int page = dbView->GetTableController()->GetViewInfo()->GetVisibleRecordCount();
  ASSERT_GT(page, 3);
  for (int records : {0, 1, 2, 3, page, page + 1})
    for (bool gridMode : {false, true}) {
      TearDown();
      SetUp();
      Open(records, 400, 120);
      dbView->Data()->DataModeController()->SetGridMode(gridMode);
      TDataSet* ds = DataSet();
      for (int kind = kNone; kind <= kAppend; ++kind)
        for (bool openedHeld : {false, true})
          for (int held = kNothing; held <= kLast; ++held)
            for (int end = kPostHeld; end <= kCancelAfter; ++end)
              for (bool valueSet : {false, true})
                for (int holds : {1, 2}) {
                  if (kind == kEdit && records == 0) continue;
                  if (kind == kNone && (end != kPostHeld || valueSet || openedHeld)) continue;
                  SCOPED_TRACE(std::to_string(records) + " records" + (gridMode ? ", grid mode" : "") + ", " +
                               kinds[kind] + (openedHeld ? " while held" : " before the hold") + ", " + helds[held] +
                               ", " + ends[end] + (valueSet ? ", a value set" : "") + ", held " +
                               std::to_string(holds) + " times");
                  // The records made again in one go: the view reads them once.
                  ds->DisableControls();
                  data->Reset();
                  ds->EnableControls();
                  Pump();
                  errors.clear();
                  std::vector<std::string> model = Made(records);
                  int cursor = records > 0 ? 1 : 0;  // the id the cursor stands on
                  bool open = false;
                  auto openEdit = [&] {
                    if (kind == kNone) return;
                    if (kind == kEdit) ds->Edit();
                    else if (kind == kInsert) ds->Insert();
                    else ds->Append();
                    if (valueSet) ds->FieldByName("name")->SetAsString("新");
                    open = true;
                  };
                  // The caller's edit ends: posted, or cancelled; by the caller's Post or
                  // Cancel, or (ACalled false) by the data set's own check before a move.
                  auto endEdit = [&](bool APost, bool ACalled) {
                    if (!open) return;
                    open = false;
                    if (ACalled && APost) ds->Post();
                    else if (ACalled) ds->Cancel();
                    if (!APost) return;
                    const std::string name = valueSet ? "新" : "";
                    if (kind == kEdit) {
                      if (valueSet) model[static_cast<size_t>(cursor - 1)] = std::to_string(cursor) + ":" + name;
                    } else {
                      model.push_back(":" + name);
                    }
                  };
                  if (!openedHeld) openEdit();
                  for (int i = 0; i < holds; ++i) ds->DisableControls();
                  // Refresh and a move end an open edit by the data set's own check: posted
                  // when a value was set, else cancelled.
                  if (held == kRefresh) {
                    endEdit(valueSet, false);
                    ds->Refresh();
                  } else if (held == kWalk || held == kLast) {
                    endEdit(valueSet, false);
                    if (held == kWalk)
                      for (ds->First(); !ds->Eof(); ds->Next()) {}
                    else ds->Last();
                    cursor = records;
                  }
                  if (openedHeld) openEdit();
                  if (end == kPostHeld || end == kCancelHeld) endEdit(end == kPostHeld, true);
                  const TDataSetState left = ds->State();
                  for (int i = 0; i < holds; ++i) {
                    ds->EnableControls();
                    Pump();
                    EXPECT_EQ(ds->State(), left) << "the data set as the caller left it";
                  }
                  if (open && valueSet) {
                    EXPECT_EQ(FocusedText(1), AnsiString("新")) << "the view shows the open edit";
                  }
                  if (end == kPostAfter || end == kCancelAfter) endEdit(end == kPostAfter, true);
                  ASSERT_EQ(ds->State(), dsBrowse);
                  EXPECT_EQ(Sorted(Stored()), Sorted(model));
                  ExpectInStep();
                  EXPECT_TRUE(errors.empty()) << (errors.empty() ? AnsiString() : errors.front());
                  if (HasFatalFailure()) return;
                }
    }
}

// A view in grid mode over a data set the caller closes and opens again, before it
// inserts, appends, edits or deletes: the contacts of an in-memory data set or of a
// database table, the controls held over the steps or not.
class GridModeReopen : public TTableViewTest {
 protected:
  static constexpr int kPage = 4;  // the controller's window

  void TearDown() override {
    Close();
    TTableViewTest::TearDown();
  }
  void Close() {
    // The grid frees its view with it.
    FreeAndNil(form);
    dbView = nullptr;
    FreeAndNil(source);
    FreeAndNil(dataSet);
    FreeAndNil(connection);
    dir.reset();
  }
  // ARecords contacts, in a database table or in memory, and the view over them.
  void Open(bool AOnTable, int ARecords) {
    Close();
    static const char* const names[] = {"张伟", "王芳", "李娜", "刘洋", "陈静", "杨磊"};
    if (AOnTable) {
      dir = std::make_unique<testsupport::TTempDir>();
      AnsiString schema = "create table contacts (id integer, name varchar(20));";
      for (int i = 0; i < ARecords; ++i)
        schema += "insert into contacts values (" + IntToStr(i + 1) + ", '" + names[i] + "');";
      const testsupport::TOpenedQuery q =
          testsupport::OpenScratchQuery(dir->File("book.db"), schema, "select id, name from contacts");
      connection = q.Connection;
      dataSet = q.Query;
      source = q.Source;
    } else {
      auto* cds = new TClientDataSet(nullptr);
      cds->FieldDefs()->Add("id", ftInteger, 0);
      cds->FieldDefs()->Add("name", ftString, 20);
      cds->CreateDataSet();
      for (int i = 0; i < ARecords; ++i) cds->AppendRecord({Variant(i + 1), Variant(names[i])});
      cds->First();
      dataSet = cds;
      source = new TDataSource(nullptr);
      source->SetDataSet(cds);
    }
    auto* v = new TDBTableView(owner);
    for (const char* field : {"id", "name"}) v->Data()->ChangeFieldName(v->Add(field)->Index(), field);
    v->Data()->DataModeController()->SetGridModeBufferCount(kPage);
    v->Data()->DataModeController()->SetGridMode(true);
    v->Data()->SetDataSource(source);
    dbView = v;
    Host(v);
  }
  // "id:name" of the data set's current record (its open edit's values).
  std::string Current() const {
    return std::string(dataSet->FieldByName("id")->DisplayText()) + ":" + dataSet->FieldByName("name")->DisplayText();
  }
  // What the data set holds, by a walk that tells the view nothing; the cursor comes back.
  std::vector<std::string> Walk() {
    std::vector<std::string> out;
    const TBookmarkStr at = dataSet->IsEmpty() ? TBookmarkStr() : dataSet->Bookmark();
    dataSet->DisableControls();
    for (dataSet->First(); !dataSet->Eof(); dataSet->Next()) out.push_back(Current());
    if (!at.empty()) dataSet->GotoBookmark(at);
    dataSet->EnableControls();
    return out;
  }
  // The view shows as many consecutive records of AExpected as its window holds, with
  // its focus on the one at ACurrent.
  void ExpectShows(const std::vector<std::string>& AExpected, int ACurrent, const char* AWhen) {
    Pump();
    SCOPED_TRACE(AWhen);
    TcxCustomGridTableViewData* data = dbView->GetTableViewData();
    std::vector<std::string> rows;
    for (int i = 0; i < data->GetRecordCount(); ++i)
      rows.push_back(std::string(data->GetRecord(i)->GetDisplayText(0)) + ":" + data->GetRecord(i)->GetDisplayText(1));
    TcxCustomGridRecord* focused = dbView->GetTableController()->GetFocusedRecord();
    const int count = std::min<int>(kPage, static_cast<int>(AExpected.size()));
    ASSERT_EQ(static_cast<int>(rows.size()), count);
    if (count == 0) return;
    ASSERT_NE(focused, nullptr);
    const int top = ACurrent - focused->Index;
    ASSERT_TRUE(top >= 0 && top + count <= static_cast<int>(AExpected.size())) << "focused row " << focused->Index;
    EXPECT_EQ(rows, std::vector<std::string>(AExpected.begin() + top, AExpected.begin() + top + count));
  }
  // After the caller's post or cancel: what a walk finds, the focus on the cursor.
  void ExpectShowsTheDataSet(const char* AWhen) {
    const std::vector<std::string> walked = Walk();
    ExpectShows(walked, dataSet->IsEmpty() ? 0 : dataSet->RecNo() - 1, AWhen);
  }

  std::unique_ptr<testsupport::TTempDir> dir;
  TADOConnection* connection = nullptr;
  TDataSet* dataSet = nullptr;
  TDataSource* source = nullptr;
  TDBTableView* dbView = nullptr;
};

// Before: with the controls held over Close and Open, the view bound no fields of the
// data set opened again: a new record came in beside blank rows (ids "- - -" for "- 1 2"),
// and the values then set on it never showed.
TEST_F(GridModeReopen, TheViewShowsWhatTheDataSetHolds) {
  enum TOp { kInsert, kAppend, kEdit, kDelete };
  const char* const ops[] = {"Insert", "Append", "Edit", "Delete"};
  for (bool onTable : {false, true})
    for (int records : {0, 1, 2, 3, kPage, kPage + 1})
      for (bool held : {false, true})
        for (bool reopen : {false, true})
          for (TOp op : {kInsert, kAppend, kEdit, kDelete}) {
            SCOPED_TRACE(std::string(onTable ? "a table" : "in memory") + ", " + std::to_string(records) +
                         " records, " + (held ? "held, " : "") + (reopen ? "Close, Open, " : "") + ops[op]);
            Open(onTable, records);
            if (held) dataSet->DisableControls();
            if (reopen) {
              dataSet->Close();
              dataSet->Open();
            }
            // The records before the step, the cursor on the first.
            std::vector<std::string> expected = Walk();
            dataSet->First();
            int current = 0;
            if (op == kDelete && expected.empty()) continue;
            switch (op) {
              case kInsert: dataSet->Insert(); break;
              case kAppend: dataSet->Append(); break;
              case kEdit: dataSet->Edit(); break;
              case kDelete: dataSet->Delete(); break;
            }
            if (held) dataSet->EnableControls();
            if (op == kDelete) {
              ExpectShowsTheDataSet("deleted");
              continue;
            }
            // An edit of an empty data set opens a new record.
            if (dataSet->State() == dsInsert) {
              current = op == kInsert ? 0 : static_cast<int>(expected.size());
              expected.insert(expected.begin() + current, Current());
            }
            ExpectShows(expected, current, "opened");
            dataSet->FieldByName("id")->SetAsInteger(60);
            dataSet->FieldByName("name")->SetAsString("新同事");
            expected[static_cast<size_t>(current)] = "60:新同事";
            ExpectShows(expected, current, "values set");
            dataSet->Post();
            ExpectShowsTheDataSet("posted");
            if (HasFatalFailure()) return;
          }
}

}  // namespace
}  // namespace tabletest
