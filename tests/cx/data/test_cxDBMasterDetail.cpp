// A master-detail pair on the contact book: the groups are the master, and each group's
// detail controller shows that group's contacts, either from one shared data set ordered
// by group or from a query opened again with the group's key (SQL mode).
#include "tests/cx/data/masterdetail.h"
#include "tests/support/data/database.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace cxtest;

// A query that takes its parameters from a published "Params", as the detail adapter asks.
class TParamQuery : public TADOQuery {
  BRI_CLASS(TParamQuery, TADOQuery)
 public:
  explicit TParamQuery(TComponent* AOwner) : TADOQuery(AOwner), params_(new TParams()) {}
  ~TParamQuery() override { params_->Free(); }
  TParams* Params() const { return params_; }
  static void Publish(TPublisher<TParamQuery>& p) { p.Object("Params", &TParamQuery::Params); }
  int opened = 0;

 protected:
  void InternalOpen() override {
    for (int i = 0; i < params_->Count(); ++i)
      Parameters()->ParamByName(params_->Items(i)->Name())->SetValue(params_->Items(i)->Value());
    ++opened;
    TADOQuery::InternalOpen();
  }

 private:
  TParams* params_;
};

struct DBMasterDetail : ::testing::Test {
  TContactBook book;
  Own<TMasterController> master{TcxCustomDataController::Create<TMasterController>(nullptr)};
  Own<TDBController> pattern{TDBController::New()};
  TItem level{"contacts"};
  TDataSet* details = nullptr;
  std::map<int, int> sizes;  // contacts by group

  void SetUp() override {
    TADOQuery* counts = book.Query("select grp, count(*) as n from contacts group by grp");
    for (counts->First(); !counts->Eof(); counts->Next())
      sizes[counts->FieldByName("grp")->AsInteger()] = counts->FieldByName("n")->AsInteger();
    master->AddColumn("gid");
    master->AddColumn("gname");
    master->SetKeyFieldNames("gid");
    master->SetDataSource(book.SourceOf(book.Query("select gid, gname from groups order by gid")));
    master->pattern = pattern.get();
  }
  void MakePattern(TDataSet* ADetails) {
    details = ADetails;
    for (const char* name : {"id", "name", "grp"}) pattern->AddColumn(name);
    pattern->SetKeyFieldNames("id");
    pattern->SetDetailKeyFieldNames("grp");
    pattern->SetMasterKeyFieldNames("gid");
    pattern->SetDataSource(book.SourceOf(ADetails));
    TcxCustomDataRelation* relation = master->GetRelations()->Add(&level);
    pattern->SetMasterRelation(relation, true);
  }
  TDBController* DetailOf(int AGroup) {
    int record = master->FindRecordIndexByKey(Variant(AGroup));
    return static_cast<TDBController*>(master->GetDetailDataControllerOf(record, 0));
  }
};

TEST_F(DBMasterDetail, EachMasterRecordShowsItsOwnContacts) {
  MakePattern(book.Query("select id, name, grp from contacts order by grp, id"));
  EXPECT_TRUE(pattern->IsDetailTemplate());
  EXPECT_EQ(pattern->GetRecordCount(), 0);
  auto* relation = static_cast<TcxDBDataRelation*>(master->GetRelations()->Items(0));
  ASSERT_TRUE(relation->HasMasterLink());
  for (int group : {1, 7, 50}) {
    TDBController* d = DetailOf(group);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->MasterDetailKeyValues().AsInteger(), group);
    EXPECT_EQ(d->GetRecordCount(), sizes[group]) << group;
    for (int grp : Ints(d->Column("grp"))) ASSERT_EQ(grp, group);
    EXPECT_TRUE(d->Provider()->IsSyncMode());
  }
  // Moving the master's focus, each detail stays with its record.
  master->ChangeFocusedRowIndex(6);
  EXPECT_EQ(master->Focused("gid").AsInteger(), 7);
  EXPECT_EQ(Ints(DetailOf(7)->Column("grp")).front(), 7);
  EXPECT_EQ(DetailOf(1)->GetRecordCount(), sizes[1]);
  EXPECT_EQ(master->made, 3);

  // A group without contacts has no children; one with contacts has.
  auto* p = static_cast<TcxDBDataProvider*>(master->Provider());
  EXPECT_TRUE(p->GetDetailHasChildren(master->FindRecordIndexByKey(Variant(5)), 0));
  EXPECT_FALSE(p->GetDetailHasChildren(master->FindRecordIndexByKey(Variant(51)), 0));
  EXPECT_EQ(DetailOf(51)->GetRecordCount(), 0);
}

TEST_F(DBMasterDetail, ARecordInsertedInADetailTakesTheMastersKey) {
  MakePattern(book.Query("select id, name, grp from contacts order by grp, id"));
  TDBController* d = DetailOf(9);
  ASSERT_EQ(d->GetRecordCount(), sizes[9]);
  d->Append();
  ASSERT_EQ(details->State(), dsInsert);
  EXPECT_EQ(details->FieldByName("grp")->AsInteger(), 9);
  ASSERT_TRUE(d->SetEditValue(d->Item("name"), Variant("九组新人"), evsValue));
  d->PostEditing();
  EXPECT_EQ(details->State(), dsBrowse);
  EXPECT_EQ(book.Query("select count(*) as n from contacts where grp = 9 and name = '九组新人'")
                ->FieldByName("n")
                ->AsInteger(),
            1);
  // The shared data set finds the new record among its group once it reads the rows again.
  static_cast<TADOQuery*>(details)->Requery();
  EXPECT_EQ(DetailOf(9)->GetRecordCount(), sizes[9] + 1);
  book.Query("delete from contacts where name = '九组新人'", false)->ExecSQL();
}

TEST_F(DBMasterDetail, InSQLModeTheQueryIsOpenedAgainWithTheKey) {
  auto* q = book.Query<TParamQuery>("select id, name, grp from contacts where grp = :grp order by id", false);
  q->Params()->CreateParam(ftInteger, "grp")->SetValue(Variant(1));
  q->Open();
  pattern->DataModeController()->SetDetailInSQLMode(true);
  MakePattern(q);
  TDBController* d7 = DetailOf(7);
  EXPECT_EQ(d7->GetRecordCount(), sizes[7]);
  EXPECT_EQ(q->Params()->ParamByName("grp")->Value().AsInteger(), 7);
  for (int grp : Ints(d7->Column("grp"))) ASSERT_EQ(grp, 7);
  TDBController* d3 = DetailOf(3);
  EXPECT_EQ(d3->GetRecordCount(), sizes[3]);
  EXPECT_TRUE(d3->DBProvider()->IsDataSetCurrent());
  EXPECT_FALSE(d7->DBProvider()->IsDataSetCurrent());
  // The detail of group 7 is focused again: its query is current once more.
  int opened = q->opened;
  d7->ChangeFocusedRowIndex(3);
  EXPECT_GT(q->opened, opened);
  EXPECT_EQ(q->Params()->ParamByName("grp")->Value().AsInteger(), 7);
  EXPECT_EQ(d7->Focused("id").AsInteger(), q->FieldByName("id")->AsInteger());
}

TEST_F(DBMasterDetail, TheDetailEventsDecideAloneWhenSet) {
  MakePattern(book.Query("select id, name, grp from contacts order by grp, id"));
  int firsts = 0;
  pattern->DataModeController()->OnDetailFirst = [&](TcxDBDataModeController*, TDataSet* ADataSet,
                                                     const AnsiString& ANames, const Variant& AValues, bool&) {
    ++firsts;
    EXPECT_EQ(ANames, "grp");
    ADataSet->Locate(ANames, AValues, {});
  };
  EXPECT_EQ(DetailOf(4)->GetRecordCount(), sizes[4]);
  EXPECT_GT(firsts, 0);
  master->OnDetailHasChildren = [](TcxDBDataController*, int, int, const AnsiString&, const Variant& AValues,
                                   bool& AHas) { AHas = AValues.AsInteger() == 2; };
  auto* p = static_cast<TcxDBDataProvider*>(master->Provider());
  EXPECT_TRUE(p->GetDetailHasChildren(master->FindRecordIndexByKey(Variant(2)), 0));
  EXPECT_FALSE(p->GetDetailHasChildren(master->FindRecordIndexByKey(Variant(3)), 0));
}

// A small book of five groups, each master record's contacts shown by a detail controller
// of its own over one query of every contact, ordered by group.
struct SharedDetails : ::testing::Test {
  static constexpr int kGroupCount = 5;
  testsupport::TTempDir dir;
  testsupport::TOpenedQuery groups, contacts;
  std::unique_ptr<TGroupsAndContacts> pair;
  TDBController* details[kGroupCount] = {};
  int books = 0;

  void SetUp() override {
    // 家人 3, 同事 1, 同学 4, 朋友 none, 邻居 2.
    const AnsiString schema =
        "create table groups (gid integer primary key, gname varchar(20));"
        "create table contacts (id integer primary key, name varchar(20), grp integer);"
        "insert into groups values (1, '家人'), (2, '同事'), (3, '同学'), (4, '朋友'), (5, '邻居');"
        "insert into contacts values (1, '张伟', 1), (2, '王芳', 1), (3, '李娜', 1), (4, '刘洋', 2),"
        "(5, '陈静', 3), (6, '杨磊', 3), (7, '赵敏', 3), (8, '黄勇', 3), (9, '周杰', 5), (10, '吴倩', 5);";
    // A book of its own for each round of a test.
    const AnsiString file = dir.File("book" + IntToStr(++books) + ".db");
    groups = testsupport::OpenScratchQuery(file, schema, "select gid, gname from groups order by gid");
    contacts = testsupport::OpenScratchQuery(file, "", "select id, name, grp from contacts order by grp, id");
    pair = std::make_unique<TGroupsAndContacts>(groups.Source, contacts.Source);
    for (int g = 0; g < kGroupCount; ++g) details[g] = pair->Detail(g + 1);
  }
  void TearDown() override {
    pair.reset();
    for (testsupport::TOpenedQuery* q : {&contacts, &groups}) {
      q->Source->Free();
      q->Query->Free();
      q->Connection->Free();
    }
  }
  TDataSet* Shared() const { return contacts.Query; }
  static std::vector<std::string> Names(TDBController* ADetail) { return TGroupsAndContacts::Names(ADetail); }
  // The names the table holds for a group, by id: what was written.
  std::vector<std::string> Stored(int AGroup) {
    TOwned<TADOQuery> q(new TADOQuery(nullptr));
    q->SetConnection(contacts.Connection);
    q->SQL()->SetText("select name from contacts where grp = " + IntToStr(AGroup) + " order by id");
    q->Open();
    std::vector<std::string> r;
    for (; !q->Eof(); q->Next()) r.push_back(q->FieldByName("name")->AsString());
    return r;
  }
};

// Before: a detail whose row was focused already did not bring the shared data set to that
// row's record, so an edit typed into group 3's first row renamed a contact of another group,
// and the other details copied the edit into the row they had focused. A record inserted
// there cut another group's run of records short, and one appended went to the data set's
// end, out of its detail once posted. Deleting in one detail emptied the others.
TEST_F(SharedDetails, WhatADetailWritesGoesToTheRecordsItsRowsShow) {
  enum TOp { kEdit, kInsert, kAppend, kDelete };
  const char* const ops[] = {"edit", "insert", "append", "delete"};
  for (int g = 0; g < kGroupCount; ++g) {
    const int count = static_cast<int>(Names(details[g]).size());
    // The first, middle and last rows; none without records.
    std::vector<int> rows{0, count / 2, count - 1};
    if (count == 0) rows = {-1};
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    for (int row : rows)
      for (TOp op : {kEdit, kInsert, kAppend, kDelete})
        for (bool byCaller : {false, true}) {
          if (row < 0 && (op == kEdit || op == kDelete)) continue;
          SCOPED_TRACE("group " + std::to_string(g + 1) + ", row " + std::to_string(row) + ", " + ops[op] +
                       (byCaller ? ", the caller moved the data set" : ", another detail moved the data set"));
          TearDown();
          SetUp();
          TDBController* d = details[g];
          d->ChangeFocusedRowIndex(row);
          // The shared data set goes to a record of another group, or to the last.
          if (byCaller) {
            Shared()->Last();
          } else {
            TDBController* other = details[g == 0 ? 2 : 0];
            other->ChangeFocusedRowIndex(other->GetRowCount() - 1);
          }
          d->ChangeFocusedRowIndex(row);
          std::vector<std::vector<std::string>> shown, stored;
          for (int o = 0; o < kGroupCount; ++o) {
            shown.push_back(Names(details[o]));
            stored.push_back(Stored(o + 1));
          }
          std::vector<std::string>& mine = shown[static_cast<size_t>(g)];
          ASSERT_EQ(static_cast<int>(mine.size()), count);
          ASSERT_EQ(d->GetFocusedRowIndex(), row);
          const int at = std::max(row, 0);
          switch (op) {
            case kEdit:
              ASSERT_TRUE(d->SetEditValue(d->Item("name"), Variant("改名"), evsValue));
              mine[static_cast<size_t>(at)] = "改名";
              break;
            case kInsert:
            case kAppend:
              if (op == kInsert) d->Insert();
              else d->Append();
              ASSERT_EQ(Shared()->State(), dsInsert);
              ASSERT_TRUE(d->SetEditValue(d->Item("name"), Variant("新人"), evsValue));
              mine.insert(op == kInsert ? mine.begin() + at : mine.end(), "新人");
              stored[static_cast<size_t>(g)].push_back("新人");
              break;
            case kDelete:
              d->DeleteFocused();
              mine.erase(mine.begin() + at);
              break;
          }
          if (op != kDelete) {
            // While the edit is open, only this detail shows it.
            for (int o = 0; o < kGroupCount; ++o) EXPECT_EQ(Names(details[o]), shown[static_cast<size_t>(o)]) << o;
            d->PostEditing();
          }
          ASSERT_EQ(Shared()->State(), dsBrowse);
          if (op == kEdit || op == kDelete) {
            stored[static_cast<size_t>(g)] = shown[static_cast<size_t>(g)];
            std::sort(stored[static_cast<size_t>(g)].begin(), stored[static_cast<size_t>(g)].end());
          }
          for (int o = 0; o < kGroupCount; ++o) {
            EXPECT_EQ(Names(details[o]), shown[static_cast<size_t>(o)]) << "detail " << o;
            std::vector<std::string> written = Stored(o + 1);
            if (o == g && (op == kEdit || op == kDelete)) std::sort(written.begin(), written.end());
            EXPECT_EQ(written, stored[static_cast<size_t>(o)]) << "group " << o + 1;
          }
          if (HasFatalFailure()) return;
        }
  }
}

// The shared data set goes to a detail's record when an edit begins there (an editor reads
// the value to edit), not before: a focus that stays on its row and the reading of the rows
// leave it where another detail put it.
TEST_F(SharedDetails, OnlyAnEditBringsTheSharedDataSetToTheFocusedRow) {
  TDBController* family = details[0];
  TDBController* classmates = details[2];
  for (int row = 0; row < family->GetRowCount(); ++row) {
    SCOPED_TRACE("row " + std::to_string(row));
    family->ChangeFocusedRowIndex(row);
    const int id = family->Focused("id").AsInteger();
    const Variant name = family->Focused("name");
    classmates->ChangeFocusedRowIndex(row + 1);
    const int elsewhere = Shared()->FieldByName("id")->AsInteger();
    ASSERT_EQ(elsewhere, classmates->Focused("id").AsInteger());
    family->ChangeFocusedRowIndex(row);
    (void)Names(family);
    EXPECT_EQ(Shared()->FieldByName("id")->AsInteger(), elsewhere);
    for (TcxDataEditValueSource source : {evsValue, evsText})
      EXPECT_EQ(VarToStr(family->GetEditValue(family->Item("name"), source)), VarToStr(name));
    EXPECT_EQ(Shared()->FieldByName("id")->AsInteger(), id);
    // The edit's ways in: a value set, and Edit.
    for (bool byValue : {true, false}) {
      classmates->ChangeFocusedRowIndex(byValue ? 0 : 1);
      ASSERT_NE(Shared()->FieldByName("id")->AsInteger(), id);
      if (byValue) ASSERT_TRUE(family->SetEditValue(family->Item("name"), Variant("改名"), evsValue));
      else family->Edit();
      EXPECT_EQ(Shared()->State(), dsEdit);
      EXPECT_EQ(Shared()->FieldByName("id")->AsInteger(), id);
      family->Cancel();
      EXPECT_EQ(Shared()->FieldByName("id")->AsInteger(), id);
    }
    EXPECT_EQ(Stored(1), (std::vector<std::string>{"张伟", "王芳", "李娜"}));
  }
}

}  // namespace
