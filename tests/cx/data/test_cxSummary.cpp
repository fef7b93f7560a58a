#include "cx/data/cxCustomData.h"

#include "platform/core/locale.h"
#include "tests/cx/data/fixtures.h"

#include <gtest/gtest.h>

using cxtest::Owned;
using cxtest::TNamedController;

namespace {

using Strings = std::vector<std::string>;

struct TStaff {
  Owned<TNamedController> c{TNamedController::New()};
  int name = c->AddColumn("name", TcxStringValueType::Class());
  int city = c->AddColumn("city", TcxStringValueType::Class());
  int dept = c->AddColumn("dept", TcxIntegerValueType::Class());
  int salary = c->AddColumn("salary", TcxCurrencyValueType::Class());
  int born = c->AddColumn("born", TcxDateTimeValueType::Class());
  int bonus = c->AddColumn("bonus", TcxFloatValueType::Class());
  TStaff() {
    auto date = [](int y, int m, int d) { return VarFromDateTime(EncodeDate(y, m, d)); };
    c->Load({
        {Variant("张三"), Variant("北京"), Variant(2), Variant(Currency(1000)), date(1990, 1, 1), Null()},
        {Variant("李四"), Variant("上海"), Variant(1), Variant(Currency(2500.5)), date(1980, 6, 1), Variant(1.5)},
        {Variant("王五"), Variant("北京"), Variant(1), Variant(Currency(1500)), date(2000, 1, 1), Null()},
        {Variant("赵六"), Variant("上海"), Variant(2), Null(), date(1970, 1, 1), Variant(0.5)},
        {Variant("陈七"), Variant("北京"), Variant(2), Variant(Currency(800)), date(1995, 3, 3), Null()},
    });
    c->TakeLog();
  }
  TObject* Item(int i) const { return c->items[static_cast<size_t>(i)]; }
  TcxDataSummary* S() const { return c->Summary(); }
  TcxDataSummaryItem* Footer(int AItem, TcxSummaryKind AKind) {
    TcxDataSummaryItem* i = S()->FooterSummaryItems()->Add();
    i->SetItemLink(AItem < 0 ? nullptr : Item(AItem));
    i->SetKind(AKind);
    return i;
  }
  TcxDataSummaryItem* Group(TcxDataGroupSummaryItems* AItems, int AItem, TcxSummaryKind AKind) {
    TcxDataSummaryItem* i = AItems->Add();
    i->SetItemLink(AItem < 0 ? nullptr : Item(AItem));
    i->SetKind(AKind);
    return i;
  }
  // The text of each group row, in row order.
  Strings GroupTexts() {
    Strings r;
    TcxDataGroups* g = c->DataControllerInfo()->Groups();
    for (int i = 0; i < g->ItemCount(); ++i) r.push_back(S()->GroupSummaryText(i));
    return r;
  }
};

}  // namespace

TEST(Summary, FooterKindsAndFormats) {
  TStaff s;
  s.Footer(s.dept, skSum);
  s.Footer(s.dept, skMin);
  s.Footer(s.dept, skMax);
  s.Footer(s.dept, skCount);
  s.Footer(s.dept, skAverage);
  s.Footer(s.salary, skSum);
  s.Footer(s.born, skMax);
  s.Footer(s.salary, skAverage);
  TcxDataSummaryItem* none = s.Footer(s.name, skNone);
  EXPECT_EQ(s.S()->FooterSummaryValue(0).AsInteger(), 8);
  EXPECT_EQ(s.S()->FooterSummaryValue(1).AsInteger(), 1);
  EXPECT_EQ(s.S()->FooterSummaryValue(4).AsDouble(), 1.6);
  EXPECT_TRUE(s.S()->FooterSummaryValue(8).IsNull());
  Strings texts;
  for (int i = 0; i < s.S()->FooterSummaryItems()->Count(); ++i) texts.push_back(s.S()->FooterSummaryText(i));
  // A null salary counts in the average's divisor but adds nothing.
  EXPECT_EQ(texts, (Strings{"8.00", "MIN=1.00", "MAX=2.00", "5", "AVG=1.60", "￥5,800.50", "MAX=2000-1-1",
                            "AVG=￥1,160.10", ""}));
  // An own format, then a handler that changes the text.
  none->SetKind(skCount);
  none->SetFormat("0 人");
  EXPECT_EQ(s.S()->FooterSummaryText(8), "5 人");
  none->OnGetText = [](TcxDataSummaryItem*, const Variant& v, bool footer, AnsiString& text) {
    text = (footer ? "footer " : "") + VarToStr(v);
  };
  EXPECT_EQ(s.S()->FooterSummaryText(8), "footer 5");
  EXPECT_EQ(s.S()->FooterSummaryItems()->GetDefaultFormat(TcxCurrencyValueType::Class(), skSum, false),
            "SUM=￥,0.00;SUM=-￥,0.00");
  EXPECT_EQ(s.S()->FooterSummaryItems()->GetDefaultFormat(TcxDateTimeValueType::Class(), skSum, true), "");
  EXPECT_EQ(s.S()->FooterSummaryItems()->GetDefaultFormat(nullptr, skNone, true), "");
  // A footer count needs an item; a group count does not.
  TcxDataSummaryItem* bare = s.Footer(-1, skCount);
  EXPECT_FALSE(bare->CanSummarize());
  EXPECT_TRUE(s.S()->FooterSummaryValue(9).IsEmpty());
  EXPECT_EQ(s.S()->FooterSummaryText(9), "");
}

TEST(Summary, NullsInSumsMinimaAndAverages) {
  TStaff s;
  s.Footer(s.bonus, skSum);
  s.Footer(s.bonus, skMin);
  s.Footer(s.bonus, skCount);
  s.Footer(s.born, skAverage);
  // The records with a null bonus only.
  s.c->Filter()->AddItemTo(nullptr, s.Item(s.bonus), foEqual, Null(), "");
  s.c->Filter()->SetActive(true);
  EXPECT_EQ(s.S()->FooterSummaryValue(0).AsDouble(), 0);  // nulls sum to 0
  EXPECT_TRUE(s.S()->FooterSummaryValue(1).IsNull());
  EXPECT_EQ(s.S()->FooterSummaryValue(2).AsInteger(), 3);
  s.S()->SetOptions({soNullIgnore});
  EXPECT_TRUE(s.S()->FooterSummaryValue(0).IsNull());
  EXPECT_EQ(s.S()->FooterSummaryText(0), "");
  EXPECT_EQ(s.S()->FooterSummaryValue(2).AsInteger(), 0);
  s.c->Filter()->SetActive(false);
  // A leading null does not count as the minimum.
  EXPECT_EQ(s.S()->FooterSummaryValue(1).AsDouble(), 0.5);
  // The average of dates is a date.
  Variant avg = s.S()->FooterSummaryValue(3);
  EXPECT_EQ(VarType(avg), varDate);
  EXPECT_NEAR(avg.AsDouble(),
              (EncodeDate(1990, 1, 1) + EncodeDate(1980, 6, 1) + EncodeDate(2000, 1, 1) + EncodeDate(1970, 1, 1) +
               EncodeDate(1995, 3, 3)) /
                  5,
              1e-9);
}

TEST(Summary, GroupsTheirTextsAndDefaults) {
  TStaff s;
  TcxDataGroupSummaryItems* defaults = s.S()->DefaultGroupSummaryItems();
  s.Group(defaults, s.dept, skSum);
  s.Group(defaults, -1, skCount);  // a group count needs no item
  s.c->Groups()->ChangeGroupIndex(s.city, 0);
  s.c->Groups()->ChangeGroupIndex(s.dept, 1);
  // 北京 (张三 2, 王五 1, 陈七 2) with dept 1 and 2 below it; 上海 (李四 1, 赵六 2).
  EXPECT_EQ(s.GroupTexts(), (Strings{"(SUM=5.00, COUNT=3)", "(SUM=1.00, COUNT=1)", "(SUM=4.00, COUNT=2)",
                                     "(SUM=3.00, COUNT=2)", "(SUM=1.00, COUNT=1)", "(SUM=2.00, COUNT=1)"}));
  defaults->SetBeginText("[");
  defaults->SetSeparator(";");
  defaults->SetEndText("");
  EXPECT_EQ(s.S()->GroupSummaryText(0), "[SUM=5.00; COUNT=3");
  // Items placed in the group footer are not in the group row's text.
  defaults->GetItem(1)->SetPosition(spFooter);
  EXPECT_EQ(s.S()->GroupSummaryText(0), "[SUM=5.00");

  // A summary group for the second level's item: its own items there.
  TcxDataSummaryGroup* g = s.S()->SummaryGroups()->Add();
  g->Links()->Add()->SetItemLink(s.Item(s.dept));
  s.Group(g->SummaryItems(), s.salary, skMax);
  EXPECT_EQ(s.S()->GetGroupSummaryItems(0), defaults);
  EXPECT_EQ(s.S()->GetGroupSummaryItems(1), g->SummaryItems());
  EXPECT_EQ(s.S()->GetGroupSummaryItems(2), nullptr);
  EXPECT_EQ(s.GroupTexts(), (Strings{"[SUM=5.00", "(MAX=￥1,500.00)", "(MAX=￥1,000.00)", "[SUM=3.00",
                                     "(MAX=￥2,500.50)", ""}));  // a null maximum shows nothing
  // An item goes to one summary group: linking it elsewhere takes it from the first.
  TcxDataSummaryGroup* g2 = s.S()->SummaryGroups()->Add();
  g2->Links()->Add()->SetItemLink(s.Item(s.dept));
  EXPECT_EQ(g->Links()->GetItem(0)->ItemLink(), nullptr);
  EXPECT_EQ(s.S()->SummaryGroups()->FindByItemLink(s.Item(s.dept)), g2);
  EXPECT_EQ(s.S()->GetGroupSummaryItems(1), g2->SummaryItems());
}

TEST(Summary, WhatRecalculatesAndWhatOnlyRedisplays) {
  TStaff s;
  int calculations = 0;
  s.S()->OnAfterSummary = [&](TcxDataSummary*) { ++calculations; };
  TcxDataSummaryItem* item = s.Footer(s.dept, skSum);
  calculations = 0;
  s.c->TakeLog();
  item->SetFormat("0");
  item->SetPosition(spGroup);  // stored, but a footer item stays in the footer
  EXPECT_EQ(item->Position(), spFooter);
  EXPECT_EQ(calculations, 0);
  EXPECT_EQ(s.c->TakeLog(), (Strings{"Layout", "Layout"}));
  item->SetKind(skMax);
  EXPECT_EQ(calculations, 1);
  EXPECT_EQ(s.S()->FooterSummaryText(0), "2");
  // Inside an update, one calculation at its end.
  s.S()->BeginUpdate();
  item->SetKind(skMin);
  s.S()->SetOptions({soNullIgnore});
  EXPECT_EQ(calculations, 1);
  s.S()->EndUpdate();
  EXPECT_EQ(calculations, 2);
  // A handler's own changes do not recalculate again.
  s.S()->OnAfterSummary = [&](TcxDataSummary* AS) {
    ++calculations;
    AS->FooterSummaryItems()->GetItem(0)->SetFormat("0.0");
  };
  s.c->SetValue(0, s.dept, Variant(0));
  EXPECT_EQ(calculations, 3);
  EXPECT_EQ(s.S()->FooterSummaryText(0), "0.0");
  // The item's field going: the item stays, without a field.
  s.S()->OnAfterSummary = nullptr;
  s.c->RemoveItem(s.Item(s.dept));
  EXPECT_EQ(item->Field(), nullptr);
  EXPECT_EQ(s.S()->FooterSummaryText(0), "");
}

TEST(Summary, SelectedRecordsOnlyAndTheOwnCalculation) {
  TStaff s;
  s.Footer(s.dept, skSum);
  s.S()->SetOptions({soSelectedRecords});
  EXPECT_TRUE(s.S()->FooterSummaryValue(0).IsNull());  // nothing focused
  s.c->ChangeFocusedRowIndex(1);
  EXPECT_EQ(s.S()->FooterSummaryValue(0).AsInteger(), 1);  // single selection: the focused record
  s.c->SetMultiSelect(true);
  s.c->SelectRows(2, 4);
  EXPECT_EQ(s.S()->FooterSummaryValue(0).AsInteger(), 1 + 1 + 2 + 2);
  s.c->ChangeRowSelection(3, false);
  EXPECT_EQ(s.S()->FooterSummaryValue(0).AsInteger(), 4);

  // OnSummary does a record's part itself, or changes the value it adds.
  s.S()->SetOptions({});
  s.S()->FooterSummaryItems()->OnSummary = [](TcxDataSummaryItems*, const TcxSummaryEventArguments& a,
                                              TcxSummaryEventOutArguments& out) {
    if (a.RecordIndex == 0) {
      out.SummaryValue = Variant(100);
      out.Count += 1;
      out.Done = true;
    } else {
      out.Value = Variant(1);
    }
  };
  s.c->Refresh();
  EXPECT_EQ(s.S()->FooterSummaryValue(0).AsInteger(), 104);
}

TEST(Summary, GroupsSortedBySummary) {
  TStaff s;
  TcxDataSummaryItem* sum = s.Group(s.S()->DefaultGroupSummaryItems(), s.dept, skSum);
  s.c->Groups()->ChangeGroupIndex(s.city, 0);
  EXPECT_EQ(s.c->Rows(s.name), (Strings{"[0:北京]", "[0:上海]"}));
  // 北京 sums 5, 上海 3: ascending puts 上海 first.
  s.c->SetGroupSummarySorting(sum, soAscending);
  EXPECT_EQ(s.c->GetGroupSortingSummaryItem(), sum);
  EXPECT_EQ(s.c->Rows(s.name), (Strings{"[0:上海]", "[0:北京]"}));
  sum->Free();
  EXPECT_EQ(s.c->GetGroupSortingSummaryItem(), nullptr);
}

TEST(Summary, CopiesBetweenControllers) {
  TStaff a, b;
  a.Footer(a.salary, skSum)->SetFormat("0");
  TcxDataSummaryGroup* g = a.S()->SummaryGroups()->Add();
  g->Links()->Add()->SetItemLink(a.Item(a.city));
  a.Group(g->SummaryItems(), a.dept, skCount);
  a.S()->SetOptions({soNullIgnore});
  b.S()->Assign(a.S());
  ASSERT_EQ(b.S()->FooterSummaryItems()->Count(), 1);
  // The items are b's own, found by their IDs.
  EXPECT_EQ(b.S()->FooterSummaryItems()->GetItem(0)->ItemLink(), b.Item(b.salary));
  EXPECT_EQ(b.S()->FooterSummaryItems()->GetItem(0)->Format(), "0");
  EXPECT_EQ(b.S()->SummaryGroups()->GetItem(0)->Links()->GetItem(0)->ItemLink(), b.Item(b.city));
  EXPECT_TRUE(b.S()->Options().Contains(soNullIgnore));
  EXPECT_EQ(b.S()->FooterSummaryText(0), "5801");
  EXPECT_EQ(b.S()->FooterSummaryItems()->FindItem(b.salary, spFooter), b.S()->FooterSummaryItems()->GetItem(0));
  EXPECT_EQ(b.S()->FooterSummaryItems()->FindItem(b.dept, spFooter), nullptr);
}
