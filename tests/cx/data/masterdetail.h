// A master-detail pair as a view builds it: a master controller whose records each get a
// detail controller made like a template, and the groups of a small contact book as the
// master over the detail of each group's contacts, all of them in one shared data set.
#pragma once

#include "tests/cx/data/dbfixture.h"
#include "tests/cx/data/fixtures.h"

#include <memory>
#include <string>
#include <vector>

namespace cxtest {

using TMasterBase = TMasterOf<TDBController, TDBController>;

// The view's part: a detail controller per master record, made like the template.
class TMasterController : public TMasterBase {
  BRI_CLASS(TMasterController, TMasterBase)
 public:
  using TMasterBase::TMasterBase;
  TDBController* pattern = nullptr;
  int made = 0;
  void PrepareDetail(TDBController* ADetail, int /*AMasterRecordIndex*/) override {
    for (TItem* i : pattern->items) ADetail->AddColumn(i->Name.c_str());
    ADetail->Assign(pattern);
    ++made;
  }
};

// The groups (gid, gname) as the master, keyed by gid; the contacts (id, name, grp) of every
// group in one data set as the template's, keyed by id, a detail following its master
// record by grp.
struct TGroupsAndContacts {
  TGroupsAndContacts(TDataSource* AGroups, TDataSource* AContacts) {
    master->AddColumn("gid");
    master->AddColumn("gname");
    master->SetKeyFieldNames("gid");
    master->SetDataSource(AGroups);
    master->pattern = pattern.get();
    for (const char* name : {"id", "name", "grp"}) pattern->AddColumn(name);
    pattern->SetKeyFieldNames("id");
    pattern->SetDetailKeyFieldNames("grp");
    pattern->SetMasterKeyFieldNames("gid");
    pattern->SetDataSource(AContacts);
    pattern->SetMasterRelation(master->GetRelations()->Add(&level), true);
  }
  ~TGroupsAndContacts() {
    // The details go with the master, before their template.
    master.reset();
    pattern.reset();
  }
  // The detail of the group with that gid, made when first asked for.
  TDBController* Detail(int AGroup) {
    return static_cast<TDBController*>(
        master->GetDetailDataControllerOf(master->FindRecordIndexByKey(Variant(AGroup)), 0));
  }
  // The names a detail shows, in its rows' order.
  static std::vector<std::string> Names(TDBController* ADetail) {
    std::vector<std::string> r;
    for (const Variant& v : ADetail->Column("name")) r.push_back(VarToStr(v));
    return r;
  }

  TItem level{"contacts"};
  Own<TDBController> pattern{TDBController::New()};
  Own<TMasterController> master{TcxCustomDataController::Create<TMasterController>(nullptr)};
};

}  // namespace cxtest
