// Filtering, summaries, incremental search and locating over 10,000 records, each checked
// against the same computation done plainly over the records the test made.
#include "cx/data/cxCustomData.h"

#include "cx/data/cxDataUtils.h"
#include "tests/cx/data/fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <random>

using cxtest::Owned;
using cxtest::TNamedController;

namespace {

// The controller is filled with exactly these records in this order, so a record index is also the
// index of the person in People().
constexpr int kRecords = 10000;

struct TPerson {
  std::string name, city;
  std::optional<int> age;
  int64_t salary;  // whole yuan
};

// Made once, on the first call, and then shared by the tests through a const reference. The fixed
// seed keeps the records the same from run to run, so a failure can be repeated.
const std::vector<TPerson>& People() {
  static const std::vector<TPerson> people = [] {
    const char* surnames[] = {"张", "王", "李", "赵", "陈", "刘", "杨", "黄"};
    const char* given[] = {"伟", "芳", "娜", "敏", "静", "丽", "强", "磊"};
    const char* latin[] = {"Anna", "anne", "ANDY", "Bob", "bobby", "Carl"};
    const char* cities[] = {"北京", "上海", "广州", "深圳", "杭州", "成都"};
    std::mt19937 rng(8);
    std::vector<TPerson> r;
    for (int i = 0; i < kRecords; ++i) {
      TPerson p;
      if (rng() % 10 == 0) p.name = latin[rng() % 6];
      else p.name = std::string(surnames[rng() % 8]) + given[rng() % 8] + (rng() % 2 ? given[rng() % 8] : "");
      p.city = cities[rng() % 6];
      // About one record in 13 has no age; the others get 18 to 67.
      if (rng() % 13) p.age = 18 + static_cast<int>(rng() % 50);
      p.salary = 2000 + static_cast<int64_t>(rng() % 9000);
      r.push_back(p);
    }
    return r;
  }();
  return people;
}

struct TBig {
  Owned<TNamedController> c{TNamedController::New()};
  int name = c->AddColumn("name", TcxStringValueType::Class());
  int city = c->AddColumn("city", TcxStringValueType::Class());
  int age = c->AddColumn("age", TcxIntegerValueType::Class());
  int salary = c->AddColumn("salary", TcxCurrencyValueType::Class());
  TBig() {
    // Brackets the 40,000 value changes, four for each record, as one update. The record count is
    // set first because SetValue writes into records that exist.
    c->BeginUpdate();
    c->SetRecordCount(kRecords);
    for (int r = 0; r < kRecords; ++r) {
      const TPerson& p = People()[static_cast<size_t>(r)];
      c->SetValue(r, name, Variant(p.name.c_str()));
      c->SetValue(r, city, Variant(p.city.c_str()));
      c->SetValue(r, age, p.age ? Variant(*p.age) : Null());
      c->SetValue(r, salary, Variant(Currency(static_cast<double>(p.salary))));
    }
    c->EndUpdate();
  }
  TObject* Item(int i) const { return c->items[static_cast<size_t>(i)]; }
  // Turns positions into record indexes and sorts them, since Where lists its matches in ascending
  // order. Comparing the two therefore checks which records pass, not how they are ordered.
  std::vector<int> Filtered() const {
    std::vector<int> r;
    for (int p = 0; p < c->GetFilteredRecordCount(); ++p) r.push_back(c->GetFilteredRecordIndex(p));
    std::sort(r.begin(), r.end());
    return r;
  }
};

std::vector<int> Where(const std::function<bool(const TPerson&)>& APredicate) {
  std::vector<int> r;
  for (int i = 0; i < kRecords; ++i)
    if (APredicate(People()[static_cast<size_t>(i)])) r.push_back(i);
  return r;
}

bool StartsWith(const std::string& AText, const std::string& APrefix) {
  return AText.compare(0, APrefix.size(), APrefix) == 0;
}

std::string Upper(const std::string& s) { return std::string(AnsiUpperCase(s)); }

}  // namespace

TEST(TenThousandRecords, Filtering) {
  TBig b;
  TcxDataFilterCriteria* f = b.c->Filter();
  struct Case {
    const char* what;
    std::function<void()> build;
    std::function<bool(const TPerson&)> plain;
  } cases[] = {
      {"(city in 北京, 上海 and age between 25 and 40) or name like 张%",
       [&] {
         // The root joins its parts with or, and the nested list joins city and age with and.
         // AddItemTo with nullptr puts the name condition at the root, beside that list.
         f->Root()->SetBoolOperatorKind(fboOr);
         TcxFilterCriteriaItemList* g = f->Root()->AddItemList(fboAnd);
         g->AddItem(b.Item(b.city), foInList, VarArrayOf({Variant("北京"), Variant("上海")}), "");
         g->AddItem(b.Item(b.age), foBetween, VarArrayOf({Variant(25), Variant(40)}), "");
         f->AddItemTo(nullptr, b.Item(b.name), foLike, Variant("张%"), "");
       },
       [](const TPerson& p) {
         bool inCity = p.city == "北京" || p.city == "上海";
         // Both ends count, and a missing age is not between: testing p.age first also keeps
         // *p.age from being read when it is empty.
         bool between = p.age && *p.age >= 25 && *p.age <= 40;
         return (inCity && between) || StartsWith(p.name, "张");
       }},
      {"not (salary > 8000 or age is null)",
       [&] {
         // Negates the or of both conditions, so a record passes with a salary of at most 8000 and
         // an age. 8000 itself passes.
         f->Root()->SetBoolOperatorKind(fboNotOr);
         f->AddItemTo(nullptr, b.Item(b.salary), foGreater, Variant(Currency(8000)), "");
         f->AddItemTo(nullptr, b.Item(b.age), foEqual, Null(), "");
       },
       [](const TPerson& p) { return !(p.salary > 8000 || !p.age); }},
      {"name like %n% case-insensitive, city not 成都",
       [&] {
         // Holds for this case alone, since the loop resets the options before each build.
         f->SetOptions({fcoCaseInsensitive});
         f->AddItemTo(nullptr, b.Item(b.name), foLike, Variant("%n%"), "");
         f->AddItemTo(nullptr, b.Item(b.city), foNotEqual, Variant("成都"), "");
       },
       [](const TPerson& p) { return Upper(p.name).find('N') != std::string::npos && p.city != "成都"; }},
      {"age below 0: the null ages, which sort first",
       [&] { f->AddItemTo(nullptr, b.Item(b.age), foLess, Variant(0), ""); },
       [](const TPerson& p) { return !p.age; }},  // a null age sorts before every number
  };
  for (const Case& k : cases) {
    f->BeginUpdate();
    // The last two cases set no operator, so they rely on Clear to bring the root back to and
    // after the not-or before them.
    f->Clear();
    f->SetOptions({});
    k.build();
    f->SetActive(true);
    f->EndUpdate();
    EXPECT_EQ(b.Filtered(), Where(k.plain)) << k.what;
  }
}

namespace {

// The expected summary, gathered one person at a time. count takes in every record and valued
// those with an age; min and max stay empty until the first age comes.
struct TStats {
  int64_t sum = 0;
  int count = 0, valued = 0;
  std::optional<int> min, max;
  void Add(const TPerson& p) {
    ++count;
    if (!p.age) return;
    ++valued;
    sum += *p.age;
    min = min ? std::min(*min, *p.age) : *p.age;
    max = max ? std::max(*max, *p.age) : *p.age;
  }
};

}  // namespace

TEST(TenThousandRecords, Summaries) {
  TBig b;
  TcxDataSummary* s = b.c->Summary();
  s->BeginUpdate();
  // The order fixes where each value is found later: 0 sum, 1 minimum, 2 maximum, 3 count, 4
  // average, for the footer and for each group. The salary sum, added last, is footer value 5.
  for (TcxSummaryKind k : {skSum, skMin, skMax, skCount, skAverage}) {
    TcxDataSummaryItem* footer = s->FooterSummaryItems()->Add();
    footer->SetItemLink(b.Item(b.age));
    footer->SetKind(k);
    TcxDataSummaryItem* group = s->DefaultGroupSummaryItems()->Add();
    group->SetItemLink(b.Item(b.age));
    group->SetKind(k);
  }
  TcxDataSummaryItem* salary = s->FooterSummaryItems()->Add();
  salary->SetItemLink(b.Item(b.salary));
  salary->SetKind(skSum);
  s->EndUpdate();
  b.c->Filter()->AddItemTo(nullptr, b.Item(b.salary), foLessEqual, Variant(Currency(7000)), "");
  b.c->Filter()->SetActive(true);
  b.c->Groups()->ChangeGroupIndex(b.city, 0);

  // The option changes the count and the divisor of the average, nothing else checked here. With
  // ages 20, none and 40 the sum is 60 either way; the count is 3 and the average 20, or 2 and 30
  // when nulls are ignored.
  for (bool nullIgnore : {false, true}) {
    s->SetOptions(nullIgnore ? TcxSummaryOptions{soNullIgnore} : TcxSummaryOptions{});
    std::map<std::string, TStats> byCity;
    TStats all;
    int64_t salaries = 0;
    for (int r : Where([](const TPerson& p) { return p.salary <= 7000; })) {
      const TPerson& p = People()[static_cast<size_t>(r)];
      byCity[p.city].Add(p);
      all.Add(p);
      salaries += p.salary;
    }
    Variant footer = s->FooterSummaryValues();
    ASSERT_TRUE(VarIsArray(footer));
    EXPECT_EQ(footer[0].AsInt64(), all.sum);
    EXPECT_EQ(footer[1].AsInteger(), *all.min);
    EXPECT_EQ(footer[2].AsInteger(), *all.max);
    EXPECT_EQ(footer[3].AsInteger(), nullIgnore ? all.valued : all.count);
    EXPECT_NEAR(footer[4].AsDouble(), static_cast<double>(all.sum) / (nullIgnore ? all.valued : all.count), 1e-9);
    EXPECT_EQ(footer[5].AsCurrency(), Currency(static_cast<double>(salaries)));
    EXPECT_EQ(s->FooterSummaryText(0), FormatFloat("0.00;-0.00", static_cast<double>(all.sum)));

    TcxDataGroups* groups = b.c->DataControllerInfo()->Groups();
    // Compared before the loop because byCity[cityName] would quietly add an empty entry for a
    // city the plain pass never met.
    ASSERT_EQ(groups->ItemCount(), static_cast<int>(byCity.size()));
    for (int g = 0; g < groups->ItemCount(); ++g) {
      std::string cityName(VarToStr(groups->Item(g).Value));
      Variant values = s->GroupSummaryValues(g);
      ASSERT_TRUE(VarIsArray(values)) << cityName;
      const TStats& st = byCity[cityName];
      int count = nullIgnore ? st.valued : st.count;
      EXPECT_EQ(values[0].AsInt64(), st.sum) << cityName;
      EXPECT_EQ(values[1].AsInteger(), *st.min) << cityName;
      EXPECT_EQ(values[2].AsInteger(), *st.max) << cityName;
      EXPECT_EQ(values[3].AsInteger(), count) << cityName;
      EXPECT_NEAR(values[4].AsDouble(), static_cast<double>(st.sum) / count, 1e-9) << cityName;
      // The items stand in the order they were added, each with its kind in front, unlike the
      // footer's sum: 60 reads SUM=60.00 here and 60.00 there. The count has no decimals.
      EXPECT_EQ(s->GroupSummaryText(g),
                "(" + FormatFloat("SUM=0.00;SUM=-0.00", static_cast<double>(st.sum)) + ", " +
                    FormatFloat("MIN=0.00;MIN=-0.00", *st.min) + ", " + FormatFloat("MAX=0.00;MAX=-0.00", *st.max) +
                    ", " + FormatFloat("COUNT=0", count) + ", " +
                    FormatFloat("AVG=0.00;AVG=-0.00", static_cast<double>(st.sum) / count) + ")")
          << cityName;
    }
  }
}

TEST(TenThousandRecords, IncrementalSearchAndLocate) {
  TBig b;
  b.c->Filter()->AddItemTo(nullptr, b.Item(b.city), foNotEqual, Variant("深圳"), "");
  b.c->Filter()->SetActive(true);
  b.c->ChangeSorting(b.age, soAscending);
  // The rows as a plain stable sort of the filtered records by age (null first) gives them.
  std::vector<int> order = Where([](const TPerson& p) { return p.city != "深圳"; });
  // Stable, so people of one age stay in record order, which the controller's rows must match. A
  // missing age counts as -1, below the lowest age of 18.
  std::stable_sort(order.begin(), order.end(), [](int x, int y) {
    const auto& a = People()[static_cast<size_t>(x)].age;
    const auto& c = People()[static_cast<size_t>(y)].age;
    return (a ? *a : -1) < (c ? *c : -1);
  });
  ASSERT_EQ(b.c->GetFilteredRecordCount(), static_cast<int>(order.size()));
  for (size_t p = 0; p < order.size(); ++p) ASSERT_EQ(b.c->GetFilteredRecordIndex(static_cast<int>(p)), order[p]);
  const int n = static_cast<int>(order.size());
  auto matches = [&](int p, const std::string& text, bool prefix) {
    return SameTextOrPrefix(People()[static_cast<size_t>(order[static_cast<size_t>(p)])].name, text, prefix);
  };
  // The first position from..to (either way) that matches, -1 for none.
  auto scan = [&](int from, int to, const std::string& text, bool prefix) {
    // Goes up or down, whichever leads to the other end, and looks at both ends: from 5 to 3 it
    // tries 5, 4, 3.
    int step = from <= to ? 1 : -1;
    for (int p = from; p != to + step; p += step)
      if (p >= 0 && p < n && matches(p, text, prefix)) return p;
    return -1;
  };

  TcxDataControllerSearch* search = b.c->Search();
  std::mt19937 rng(3);
  const char* prefixes[] = {"张", "王芳", "an", "ANDY", "bob", "李娜丽", "c", "赵敏强"};
  for (int round = 0; round < 40; ++round) {
    std::string text = prefixes[rng() % std::size(prefixes)];
    int start = static_cast<int>(rng() % static_cast<unsigned>(n));
    b.c->ChangeFocusedRecordIndex(order[static_cast<size_t>(start)]);
    // Locate begins at the focused row itself and comes round once. With 10 rows and start 7 it
    // tries 7 to 9, then 0 to 6.
    int expected = scan(start, n - 1, text, true);
    if (expected < 0) expected = scan(0, start - 1, text, true);
    bool found = search->Locate(b.name, text.c_str());
    ASSERT_EQ(found, expected >= 0) << text << " from " << start;
    if (!found) continue;
    EXPECT_EQ(b.c->GetFocusedRecordIndex(), order[static_cast<size_t>(expected)]) << text << " from " << start;
    // The next ones, forward then backward, without coming round.
    int p = expected;
    for (int k = 0; k < 3; ++k) {
      int next = scan(p + 1, n - 1, text, true);
      ASSERT_EQ(search->LocateNext(true), next >= 0) << text;
      if (next >= 0) p = next;
      EXPECT_EQ(b.c->GetFocusedRecordIndex(), order[static_cast<size_t>(p)]) << text;
    }
    int previous = scan(p - 1, 0, text, true);
    ASSERT_EQ(search->LocateNext(false), previous >= 0) << text;
    if (previous >= 0) {
      EXPECT_EQ(b.c->GetFocusedRecordIndex(), order[static_cast<size_t>(previous)]) << text;
    }

    // Locating by text: whole texts and prefixes, both ways, with and without wrapping.
    for (bool forward : {true, false})
      for (bool wrap : {false, true})
        for (bool prefix : {false, true}) {
          // LocateByText is given its start, so the focus that the search moved above plays no
          // part.
          int want = forward ? scan(start, n - 1, text, prefix) : scan(start, 0, text, prefix);
          // The second leg covers the positions not yet seen. With 10 rows and start 3, forward
          // tries 3 to 9, then 0 to 2; backward tries 3 to 0, then 9 to 4.
          if (want < 0 && wrap)
            want = forward ? scan(0, start - 1, text, prefix) : scan(n - 1, start + 1, text, prefix);
          // want is a position in the sorted rows, while LocateByText answers with a record index.
          EXPECT_EQ(b.c->LocateByText(start, b.name, forward, wrap, prefix, text.c_str()),
                    want < 0 ? -1 : order[static_cast<size_t>(want)])
              << text << " from " << start << " " << forward << wrap << prefix;
        }
  }
}
