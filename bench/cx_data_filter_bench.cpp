// The data controller's filter, summaries, incremental search and value lists over
// 100,000 records, each beside the same work done in a plain loop over the same values.
#include "bench/cx_data_controller.h"

#include "cx/data/cxDataUtils.h"

#include <benchmark/benchmark.h>

#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kRecords = 100000;

using cxbench::TBenchController;

enum { kName, kGroup, kAge };

struct TRecord {
  std::string name, group;
  int age;
};

// Built on the first call and shared by reference afterwards, so the controller and the plain
// loops read the same values. Names have three parts of ten choices each, at most 1,000 distinct;
// ages run from 18 to 77.
const std::vector<TRecord>& Records() {
  static const std::vector<TRecord> records = [] {
    const char* surnames[] = {"张", "王", "李", "赵", "陈", "刘", "杨", "黄", "周", "吴"};
    const char* given[] = {"伟", "芳", "娜", "敏", "静", "丽", "强", "磊", "洋", "艳"};
    // The fixed seed makes the generator give the same sequence on each run, which keeps timings
    // comparable.
    std::mt19937 rng(2024);
    std::vector<TRecord> r;
    for (int i = 0; i < kRecords; ++i)
      r.push_back({std::string(surnames[rng() % 10]) + given[rng() % 10] + given[rng() % 10],
                   "分组" + std::to_string(rng() % 20), static_cast<int>(18 + rng() % 60)});
    return r;
  }();
  return records;
}

// Owns a loaded controller for one benchmark. The member initializer creates it before the
// constructor body runs.
struct TBook {
  TBenchController* c = TcxCustomDataController::Create<TBenchController>(nullptr);
  TBook() {
    // Columns are added in the enum's order, because AddColumn numbers them from 0 and kName,
    // kGroup and kAge are used as those indexes.
    c->AddColumn(TcxStringValueType::Class());
    c->AddColumn(TcxStringValueType::Class());
    c->AddColumn(TcxIntegerValueType::Class());
    c->BeginUpdate();
    c->SetRecordCount(kRecords);
    for (int i = 0; i < kRecords; ++i) {
      const TRecord& r = Records()[static_cast<size_t>(i)];
      c->SetValue(i, kName, Variant(r.name));
      c->SetValue(i, kGroup, Variant(r.group));
      c->SetValue(i, kAge, Variant(r.age));
    }
    c->EndUpdate();
  }
  ~TBook() { c->Free(); }
};

// The same test as the two filter items in BM_Filter; change them together. Both age bounds are
// included: 30 and 40 pass, 41 does not.
bool Wanted(const TRecord& r) { return (r.group == "分组3" || r.group == "分组7") && r.age >= 30 && r.age <= 40; }

// Two groups in a list and an age range, re-applied with the filter switched on.
void BM_Filter(benchmark::State& state) {
  TBook b;
  TcxDataFilterCriteria* f = b.c->Filter();
  f->AddItemTo(nullptr, b.c->items[kGroup], foInList, VarArrayOf({Variant("分组3"), Variant("分组7")}), "");
  f->AddItemTo(nullptr, b.c->items[kAge], foBetween, VarArrayOf({Variant(30), Variant(40)}), "");
  for (auto _ : state) {
    // Switching off first gives the next line a real change to make in each iteration; both
    // switches are inside the timed loop.
    f->SetActive(false);
    f->SetActive(true);
    benchmark::DoNotOptimize(b.c->GetFilteredRecordCount());
  }
}
BENCHMARK(BM_Filter)->Unit(benchmark::kMillisecond);

void BM_FilterPlain(benchmark::State& state) {
  for (auto _ : state) {
    int n = 0;
    for (const TRecord& r : Records()) n += Wanted(r);
    benchmark::DoNotOptimize(n);
  }
}
BENCHMARK(BM_FilterPlain)->Unit(benchmark::kMillisecond);

// Sum, minimum, maximum, count and average of the age in the footer and in each of 20
// groups.
void BM_Summaries(benchmark::State& state) {
  TBook b;
  TcxDataSummary* s = b.c->Summary();
  // Each kind is added twice, once for the footer and once for the groups, so ten items are in
  // place before timing starts.
  for (TcxSummaryKind k : {skSum, skMin, skMax, skCount, skAverage}) {
    TcxDataSummaryItem* footer = s->FooterSummaryItems()->Add();
    footer->SetItemLink(b.c->items[kAge]);
    footer->SetKind(k);
    TcxDataSummaryItem* group = s->DefaultGroupSummaryItems()->Add();
    group->SetItemLink(b.c->items[kAge]);
    group->SetKind(k);
  }
  b.c->Groups()->ChangeGroupIndex(kGroup, 0);
  for (auto _ : state) {
    s->Calculate();
    benchmark::DoNotOptimize(s->FooterSummaryValues());
  }
}
BENCHMARK(BM_Summaries)->Unit(benchmark::kMillisecond);

void BM_SummariesPlain(benchmark::State& state) {
  struct TStats {
    int64_t sum = 0;
    // The starting bounds lie outside the ages, so the first record replaces both: an age of 25
    // gives min 25 and max 25.
    int count = 0, min = 1 << 30, max = -(1 << 30);
  };
  for (auto _ : state) {
    // Declared inside the loop so that each iteration starts from empty totals; indexing the map
    // creates a group's entry when it is first met.
    std::map<std::string, TStats> groups;
    TStats all;
    for (const TRecord& r : Records())
      for (TStats* s : {&groups[r.group], &all}) {
        s->sum += r.age;
        ++s->count;
        s->min = std::min(s->min, r.age);
        s->max = std::max(s->max, r.age);
      }
    benchmark::DoNotOptimize(all.sum / static_cast<double>(all.count));
  }
}
BENCHMARK(BM_SummariesPlain)->Unit(benchmark::kMillisecond);

// A name nobody has: the search reads every display text, from the focus round to it.
const char* const kNobody = "无此人";

void BM_IncrementalSearch(benchmark::State& state) {
  TBook b;
  // The focus is put halfway, at row 50,000, before timing.
  b.c->ChangeFocusedRowIndex(kRecords / 2);
  for (auto _ : state) benchmark::DoNotOptimize(b.c->Search()->Locate(kName, kNobody));
}
BENCHMARK(BM_IncrementalSearch)->Unit(benchmark::kMillisecond);

void BM_IncrementalSearchPlain(benchmark::State& state) {
  for (auto _ : state) {
    // Stays -1 while nothing matches, so with this name the loop runs through all the records.
    int found = -1;
    for (int i = 0; i < kRecords && found < 0; ++i)
      if (SameTextOrPrefix(Records()[static_cast<size_t>(i)].name, kNobody, true)) found = i;
    benchmark::DoNotOptimize(found);
  }
}
BENCHMARK(BM_IncrementalSearchPlain)->Unit(benchmark::kMillisecond);

// The filter drop-down of a column of 20 values and of one of about 1,000 names.
void BM_ValueList(benchmark::State& state) {
  TBook b;
  TcxDataFilterValueList* list = b.c->Filter()->CreateValueList();
  // The column index passed by Arg at the registration below, kGroup or kName.
  int item = static_cast<int>(state.range(0));
  for (auto _ : state) {
    list->Load(item);
    benchmark::DoNotOptimize(list->GetCount());
  }
  // Freed here, while the controller whose filter created it still exists; b frees that controller
  // on leaving the function.
  list->Free();
}
BENCHMARK(BM_ValueList)->Arg(kGroup)->Arg(kName)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
