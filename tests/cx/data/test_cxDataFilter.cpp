#include "cx/data/cxCustomData.h"

#include "tests/cx/data/fixtures.h"
#include "tests/cx/data/helpers.h"
#include "tests/support/errors.h"

#include <gtest/gtest.h>

#include <algorithm>

using cxtest::Hooks;
using cxtest::Owned;
using cxtest::TNamedController;

namespace {

using Strings = std::vector<std::string>;

struct TPeople {
  Owned<TNamedController> c{TNamedController::New()};
  int name = c->AddColumn("name", TcxStringValueType::Class());
  int city = c->AddColumn("city", TcxStringValueType::Class());
  int age = c->AddColumn("age", TcxIntegerValueType::Class());
  TPeople() {
    c->Load({
        {Variant("张三"), Variant("北京"), Variant(30)},
        {Variant("李四"), Variant("上海"), Variant(25)},
        {Variant("王五"), Variant("北京"), Null()},
        {Variant("赵六"), Null(), Variant(41)},
        {Variant("陈七"), Variant("北京"), Variant(25)},
    });
    c->TakeLog();
  }
  TObject* Item(int i) const { return c->items[static_cast<size_t>(i)]; }
  size_t Count(const char* AWhat) {
    Strings log = c->TakeLog();
    return static_cast<size_t>(std::count(log.begin(), log.end(), AWhat));
  }
};

}  // namespace

TEST(DataFilter, FiltersTheControllerWhileActive) {
  TPeople p;
  TcxDataFilterCriteria* f = p.c->Filter();
  TcxFilterCriteriaItem* item = f->AddItemTo(nullptr, p.Item(p.city), foEqual, Variant("北京"), "北京");
  // The condition holds the item's field and answers the view's item.
  EXPECT_EQ(static_cast<TcxDataFilterCriteriaItem*>(item)->Field(), p.c->Fields()->Items(p.city));
  EXPECT_EQ(item->GetItemLink(), p.Item(p.city));
  EXPECT_EQ(f->FindItemByItemLink(p.Item(p.city)), item);
  EXPECT_EQ(f->GetFilterText(), "(city 等于 '北京')");
  EXPECT_EQ(f->GetFilterCaption(), "([city] 等于 北京)");
  EXPECT_EQ(p.c->GetFilteredRecordCount(), 5);  // not active yet
  p.c->TakeLog();
  f->SetActive(true);
  EXPECT_EQ(p.c->Rows(p.name), (Strings{"张三", "王五", "陈七"}));
  EXPECT_EQ(p.Count("Data 4 -1 -1"), 1u);
  f->SetActive(true);  // the same value: no re-filtering
  EXPECT_EQ(p.c->TakeLog(), Strings{});
  f->AddItemTo(nullptr, p.Item(p.age), foGreater, Variant(26), "26");
  EXPECT_EQ(p.c->Rows(p.name), (Strings{"张三"}));
  EXPECT_EQ(p.Count("Data 4 -1 -1"), 1u);

  // Dropping the column drops its conditions.
  p.c->RemoveItem(p.Item(p.age));
  EXPECT_EQ(f->GetFilterText(), "(city 等于 '北京')");
  EXPECT_EQ(p.c->Rows(p.name), (Strings{"张三", "王五", "陈七"}));
  f->SetActive(false);
  EXPECT_EQ(p.c->GetRowCount(), 5);
}

TEST(DataFilter, ExtraCriteriaNeverRefilter) {
  TPeople p;
  TcxDataFilterCriteria* extra = p.c->CreateFilterCriteria();
  int told = 0;
  extra->OnChanged = [&](TObject*) { ++told; };
  extra->AddItemTo(nullptr, p.Item(p.city), foEqual, Variant("上海"), "");
  extra->SetActive(true);
  EXPECT_EQ(p.c->GetRowCount(), 5);
  EXPECT_EQ(p.c->TakeLog(), Strings{});
  EXPECT_EQ(told, 0);
  EXPECT_EQ(Hooks::FilterList(p.c)->Count(), 1);
  // The filter copies it, with its Active, in one change.
  p.c->Filter()->Assign(extra);
  EXPECT_TRUE(p.c->Filter()->Active());
  EXPECT_EQ(p.c->Rows(p.name), (Strings{"李四"}));
  EXPECT_EQ(p.Count("Data 4 -1 -1"), 1u);
  // Freed by its owner, it leaves the controller's list.
  extra->Free();
  EXPECT_EQ(Hooks::FilterList(p.c)->Count(), 0);
  p.c->CreateFilterCriteria();  // the controller frees this one
}

TEST(DataFilter, StreamsByItemIdentifiers) {
  TPeople p;
  TcxDataFilterCriteria* f = p.c->Filter();
  f->AddItemTo(nullptr, p.Item(p.age), foBetween, VarArrayOf({Variant(20), Variant(30)}), "20;30");
  std::vector<unsigned char> bytes = cxtest::BytesOf([&](TStream* s) { f->SaveToStream(s); });
  EXPECT_EQ(bytes[20], 102);  // the age column's identifier, after "20;30"
  TPeople q;
  Owned<TMemoryStream> s(cxtest::StreamOf(bytes));
  q.c->Filter()->LoadFromStream(s.get());
  q.c->Filter()->SetActive(true);
  EXPECT_EQ(q.c->Filter()->GetFilterText(), "(age 在...之间 20 并且 30)");
  EXPECT_EQ(q.c->Rows(q.name), (Strings{"张三", "李四", "陈七"}));

  // In form resources the conditions travel as the binary property "Criteria".
  f->SetActive(true);
  std::vector<unsigned char> text = cxtest::BytesOf([&](TStream* st) { f->SaveToComponentStream(st); });
  std::string form(text.begin(), text.end());
  EXPECT_NE(form.find("Filter.Criteria"), std::string::npos) << form;
  EXPECT_NE(form.find("Filter.Active"), std::string::npos) << form;
  TPeople r;
  Owned<TMemoryStream> st(cxtest::StreamOf(text));
  r.c->Filter()->LoadFromComponentStream(st.get());
  EXPECT_TRUE(r.c->Filter()->Active());
  EXPECT_EQ(r.c->Rows(r.name), (Strings{"张三", "李四", "陈七"}));
}

TEST(DataFilter, ValueLists) {
  TPeople p;
  Owned<TcxDataFilterValueList> l(p.c->Filter()->CreateValueList());
  std::vector<int> events;
  p.c->Filter()->OnGetValueList = [&](TcxFilterCriteria*, int AItem, TcxDataFilterValueList* AList) {
    events.push_back(AItem);
    EXPECT_EQ(AList, l.get());
  };
  l->Load(p.city);
  // Every record counts, the filtered-out ones too; a null value adds both blank entries.
  // Values are ordered by their texts here (the base controller sorts by display text),
  // so a condition is known by its display text.
  p.c->Filter()->AddItemTo(nullptr, p.Item(p.age), foEqual, Variant(25), "25");
  p.c->Filter()->SetActive(true);
  l->Load(p.city);
  EXPECT_EQ(cxtest::Entries(l.get()),
            (Strings{"0:(全部显示)", "1:(定制过滤...)", "2:(为空)", "3:(不为空)", "5:北京", "5:上海"}));
  EXPECT_EQ(events, (std::vector<int>{p.city, p.city}));
  l->Load(p.name);
  EXPECT_EQ(l->GetCount(), 2 + 5);  // no null names: no blank entries
  EXPECT_EQ(l->IndexOfKind(fviBlanks), -1);
  // The filter's own condition maps to its value.
  l->Load(p.age);
  EXPECT_EQ(l->GetIndexByCriteriaItem(p.c->Filter()->FindItemByItemLink(p.Item(p.age))), l->ValuesStart());
}

namespace {

// A provider that keeps only a window of a data set: the value list cannot read values.
class TGridProvider : public TcxCustomDataProvider {
  BRI_CLASS(TGridProvider, TcxCustomDataProvider)
 public:
  using TcxCustomDataProvider::TcxCustomDataProvider;
  static TcxCustomDataProvider* Create(TcxCustomDataController* AOwner) { return new TGridProvider(AOwner); }
  bool IsGridMode() override { return true; }
};

class TGridController : public TNamedController {
  BRI_CLASS(TGridController, TNamedController)
 public:
  using TNamedController::TNamedController;
  TcxCustomDataProviderClass GetDataProviderClass() override { return &TGridProvider::Create; }
};

}  // namespace

TEST(DataFilter, GridModeValueListHoldsTheSpecialEntriesOnly) {
  Owned<TGridController> c{TcxCustomDataController::Create<TGridController>(nullptr)};
  int name = c->AddColumn("name", TcxStringValueType::Class());
  Owned<TcxDataFilterValueList> l(c->Filter()->CreateValueList());
  l->Load(name);
  EXPECT_EQ(cxtest::Entries(l.get()), (Strings{"0:(全部显示)", "1:(定制过滤...)", "2:(为空)", "3:(不为空)"}));
  // And the filter never applies in grid mode.
  c->Filter()->AddItemTo(nullptr, c->items[0], foEqual, Variant("x"), "");
  c->Filter()->SetActive(true);
  EXPECT_FALSE(c->Filter()->IsFilteringActive());
  // The records are a window of a data set: a stream of records was read into whatever
  // records the window had (or past them). It is refused, in its own words: the refusal
  // used to name provider mode.
  Owned<TNamedController> plain{TNamedController::New()};
  plain->AddColumn("name", TcxStringValueType::Class());
  plain->Load({{Variant("a")}, {Variant("b")}});
  std::vector<unsigned char> bytes = cxtest::BytesOf([&](TStream* s) { plain->SaveToStream(s); });
  Owned<TMemoryStream> s(cxtest::StreamOf(bytes));
  EXPECT_EQ(testsupport::ErrorOf([&] { c->LoadFromStream(s.get()); }), "This operation is not supported in grid mode");
}
