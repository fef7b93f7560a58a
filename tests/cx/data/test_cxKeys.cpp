#include "cx/data/cxCustomData.h"

#include "tests/cx/data/fixtures.h"

#include <gtest/gtest.h>

#include <map>

using cxtest::Owned;
using cxtest::TNamedController;

namespace {

using Strings = std::vector<std::string>;

class TKeyed;
using TKeyedBase = cxtest::TMasterOf<TNamedController, TKeyed>;

// Navigates by the name column; its records' details are controllers of its own class,
// filled with the lines of the master record's name.
class TKeyed : public TKeyedBase {
  BRI_CLASS(TKeyed, TKeyedBase)
 public:
  using TKeyedBase::TKeyedBase;
  static TKeyed* New() {
    auto* c = Create<TKeyed>(nullptr);
    c->Watch();
    c->AddColumn("name", TcxStringValueType::Class());
    return c;
  }
  bool IsKeyNavigation() override { return true; }
  void GetKeyFields(std::vector<TcxCustomDataField*>& AList) override { AList.push_back(FieldOfItemIndex(0)); }
  void Names(const Strings& ANames) {
    BeginUpdate();
    SetRecordCount(static_cast<int>(ANames.size()));
    for (size_t i = 0; i < ANames.size(); ++i) SetValue(static_cast<int>(i), 0, Variant(ANames[i].c_str()));
    EndUpdate();
  }
  std::string Name(int ARecordIndex) { return std::string(VarToStr(GetValue(ARecordIndex, 0))); }
  Strings Selected() {
    Strings r;
    for (int i = 0; i < GetSelectedCount(); ++i) r.push_back(Name(GetRowInfo(GetSelectedRowIndex(i)).RecordIndex));
    return r;
  }

  void PrepareDetail(TKeyed* ADetail, int AMasterRecordIndex) override {
    ADetail->Watch();
    ADetail->AddColumn("name", TcxStringValueType::Class());
    if (!lines) return;
    ADetail->GetRelations()->Add(lines);
    ADetail->Names((*table)[Name(AMasterRecordIndex)]);
  }
  // What the details of the first level show, and their own relation's item.
  std::map<std::string, Strings>* table = nullptr;
  TObject* lines = nullptr;
};

// New values in the records, or (AFresh) new records: those drop every detail, but all
// records gone also drops the selection.
void ReloadInFullUpdate(TKeyed* c, const Strings& ANames, bool AFresh = false,
                        const std::function<void()>& AChange = nullptr) {
  c->BeginFullUpdate();
  if (AChange) {
    AChange();
  } else {
    if (AFresh) c->SetRecordCount(0);
    c->Names(ANames);
  }
  c->EndFullUpdate();
}

}  // namespace

// After a record above a selected one was deleted, the selection named the record that
// took its index; by keys it names the same records as before.
TEST(KeySave, SelectionFollowsTheKeys) {
  Owned<TKeyed> c{TKeyed::New()};
  c->Names({"A", "B", "C", "D", "E"});
  c->SetMultiSelect(true);
  c->ChangeRowSelection(2, true);
  c->ChangeRowSelection(4, true);
  ReloadInFullUpdate(c.get(), {}, false, [&] { c->DeleteRecord(0); });
  EXPECT_EQ(c->Selected(), (Strings{"C", "E"}));
  // A selected record that goes drops out.
  ReloadInFullUpdate(c.get(), {}, false, [&] { c->DeleteRecord(1); });  // C
  EXPECT_EQ(c->Selected(), (Strings{"E"}));
  // A reload in another order.
  ReloadInFullUpdate(c.get(), {"E", "B", "D", "Z"});
  EXPECT_EQ(c->Selected(), (Strings{"E"}));
  EXPECT_EQ(c->GetSelectedRowIndex(0), 0);
  // Two records with the same key: the first one found takes the entry.
  ReloadInFullUpdate(c.get(), {"B", "E", "D", "E"});
  EXPECT_EQ(c->GetSelectedCount(), 1);
  EXPECT_EQ(c->GetRowInfo(c->GetSelectedRowIndex(0)).RecordIndex, 1);
}

TEST(KeySave, OnlyControllersThatNavigateByKeysKeepKeys) {
  Owned<TNamedController> plain{TNamedController::New()};
  plain->AddColumn("name", TcxStringValueType::Class());
  plain->Load({{Variant("A")}, {Variant("B")}});
  plain->SetMultiSelect(true);
  plain->ChangeRowSelection(1, true);
  Owned<TcxSaveObject> save(new TcxSaveObject(plain.get()));
  save->Save();
  EXPECT_EQ(save->SelectedKeys()->Count(), 0);
  EXPECT_EQ(save->DetailKeys()->Count(), 0);
  // Restoring re-checks the selection only.
  plain->SetRecordCount(1);
  save->Restore();
  EXPECT_EQ(plain->GetSelectedCount(), 0);

  Owned<TKeyed> keyed{TKeyed::New()};
  keyed->Names({"A", "B"});
  keyed->SetMultiSelect(true);
  keyed->ChangeRowSelection(1, true);
  Owned<TcxSaveObject> save2(new TcxSaveObject(keyed.get()));
  save2->Save();
  ASSERT_EQ(save2->SelectedKeys()->Count(), 1);
  EXPECT_EQ(VarToStr(save2->SelectedKeys()->Items(0)->Key), "B");
}

TEST(KeySave, ExpandedDetailsTwoLevelsDeep) {
  std::map<std::string, Strings> table = {{"A", {"a1", "a2"}}, {"B", {"b1", "b2", "b3"}}, {"C", {}}};
  Owned<cxtest::TItem> orders(new cxtest::TItem("orders")), notes(new cxtest::TItem("notes")),
      lines(new cxtest::TItem("lines"));
  // Templates: the master's two relations, and the first one's own relation. The last
  // goes before the template whose relation holds it: that relation called it back after
  // it was freed.
  Owned<TKeyed> p0{TKeyed::New()}, p1{TKeyed::New()}, p2{TKeyed::New()};
  Owned<TKeyed> m{TKeyed::New()};
  m->table = &table;
  m->lines = lines.get();
  m->Names({"A", "B", "C"});
  TcxCustomDataRelation* r0 = m->GetRelations()->Add(orders.get());
  TcxCustomDataRelation* r1 = m->GetRelations()->Add(notes.get());
  p0->SetMasterRelation(r0, false);
  p1->SetMasterRelation(r1, false);
  TcxCustomDataRelation* r2 = p0->GetRelations()->Add(lines.get());
  p2->SetMasterRelation(r2, false);

  // B shows its orders, and the order b2 its lines; C shows its notes.
  ASSERT_TRUE(m->ChangeDetailExpanding(1, true));
  auto* b = static_cast<TKeyed*>(m->GetDetailDataControllerOf(1, 0));
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->GetRecordCount(), 3);
  ASSERT_TRUE(b->ChangeDetailExpanding(1, true));
  ASSERT_TRUE(m->ChangeDetailExpanding(2, true));
  m->ChangeDetailActiveRelationIndex(2, 1);

  // The reload frees every detail; the keys bring them back.
  ReloadInFullUpdate(m.get(), {"C", "X", "B", "A"}, true);
  EXPECT_FALSE(m->GetDetailExpanding(0 + 3));  // A
  EXPECT_TRUE(m->GetDetailExpanding(0));       // C
  EXPECT_EQ(m->GetDetailActiveRelationIndex(0), 1);
  EXPECT_FALSE(m->GetDetailExpanding(1));
  ASSERT_TRUE(m->GetDetailExpanding(2));  // B
  EXPECT_EQ(m->GetDetailActiveRelationIndex(2), 0);
  auto* b2 = static_cast<TKeyed*>(m->GetDetailDataControllerOf(2, 0));
  ASSERT_NE(b2, nullptr);
  EXPECT_EQ(b2->Name(1), "b2");
  EXPECT_TRUE(b2->GetDetailExpanding(1));
  EXPECT_FALSE(b2->GetDetailExpanding(0));
}
