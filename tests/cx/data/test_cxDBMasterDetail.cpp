// A master-detail pair on the contact book: the groups are the master, and each group's
// detail controller shows that group's contacts, either from one shared data set ordered
// by group or from a query opened again with the group's key (SQL mode).
#include "tests/cx/data/dbfixture.h"

#include <gtest/gtest.h>

#include <map>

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

class TDetailLink : public TObject {
  BRI_CLASS(TDetailLink, TObject)
 public:
  ~TDetailLink() override { FreeObject(Detail); }
  TDBController* Detail = nullptr;
};

// The view's part: a detail controller per master record, made like the template.
class TMasterController : public TDBController {
  BRI_CLASS(TMasterController, TDBController)
 public:
  using TDBController::TDBController;
  TDBController* pattern = nullptr;
  int made = 0;
  TObject* GetDetailLinkObject(TcxCustomDataRelation* ARelation, int ARecordIndex) override {
    auto* d = TDBController::New();
    for (TItem* i : pattern->items) d->AddColumn(i->Name.c_str());
    d->ChangeMasterRelation(ARelation, ARecordIndex);
    d->Assign(pattern);
    ++made;
    auto* link = new TDetailLink();
    link->Detail = d;
    return link;
  }
  TcxCustomDataController* GetDetailDataController(TObject* ALinkObject) override {
    return static_cast<TDetailLink*>(ALinkObject)->Detail;
  }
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

}  // namespace
