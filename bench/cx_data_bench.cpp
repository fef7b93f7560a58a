// The data controller over 100,000 records: loading them, sorting by two fields (a Chinese
// name and an age), grouping by two levels (a Chinese group name and a unit number), all
// of it from an empty controller, and one edit with the whole recalculation re-run. Each
// has beside it, measured in the same run, a plain stable sort of the record indexes by
// the same keys read out once. The sorts' CPU time is the process's, every thread.
#include "bench/cx_data_controller.h"
#include "bench/text_key.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kRecords = 100000;

using cxbench::TBenchController;

enum { kName, kGroup, kUnit, kAge };

struct TRecord {
  AnsiString name, group;
  int unit, age;
};

// A phone book's people: common surnames and given names, 20 groups of about 50 units.
const std::vector<TRecord>& Records() {
  static const std::vector<TRecord> records = [] {
    const char* surnames[] = {"张", "王", "李", "赵", "陈", "刘", "杨", "黄", "周", "吴",
                              "徐", "孙", "马", "朱", "胡", "郭", "何", "高", "林", "罗"};
    const char* given[] = {"伟", "芳", "娜", "敏", "静", "丽", "强", "磊", "洋", "艳",
                           "勇", "军", "杰", "娟", "涛", "明", "超", "秀", "霞", "平"};
    std::mt19937 rng(2024);
    std::vector<TRecord> r;
    r.reserve(kRecords);
    for (int i = 0; i < kRecords; ++i) {
      AnsiString name = AnsiString(surnames[rng() % 20]) + given[rng() % 20];
      if (rng() % 2) name += given[rng() % 20];
      r.push_back({name, "分组" + std::to_string(i * 7 % 20), static_cast<int>(i * 13 % 997 % 50),
                   static_cast<int>(18 + rng() % 60)});
    }
    return r;
  }();
  return records;
}

TBenchController* NewController() {
  TBenchController* c = TcxCustomDataController::Create<TBenchController>(nullptr);
  c->AddColumn(TcxStringValueType::Class());
  c->AddColumn(TcxStringValueType::Class());
  c->AddColumn(TcxIntegerValueType::Class());
  c->AddColumn(TcxIntegerValueType::Class());
  return c;
}

void Load(TBenchController* c) {
  const auto& records = Records();
  c->BeginUpdate();
  c->SetRecordCount(kRecords);
  for (int i = 0; i < kRecords; ++i) {
    const TRecord& r = records[static_cast<size_t>(i)];
    c->SetValue(i, kName, Variant(r.name));
    c->SetValue(i, kGroup, Variant(r.group));
    c->SetValue(i, kUnit, Variant(r.unit));
    c->SetValue(i, kAge, Variant(r.age));
  }
  c->EndUpdate();
}

void SortByNameAndAge(TBenchController* c) {
  c->BeginUpdate();
  c->ChangeSorting(kName, soAscending);
  c->ChangeSorting(kAge, soDescending);
  c->EndUpdate();
}

void GroupByGroupAndUnit(TBenchController* c) {
  c->BeginUpdate();
  c->Groups()->ChangeGroupIndex(kGroup, 0);
  c->Groups()->ChangeGroupIndex(kUnit, 1);
  c->EndUpdate();
}

// Back to storage order, so that the next sort starts from scratch.
void Unsort(TBenchController* c) {
  c->BeginUpdate();
  c->Groups()->ChangeGroupIndex(kGroup, -1);
  c->Groups()->ChangeGroupIndex(kUnit, -1);
  c->ClearSorting(false);
  c->EndUpdate();
}

// The references: the controller's own technique in its tightest plain form. Each
// record's keys are read out once into an element beside its index (a text as
// cxbench::TextKey keys it), and a stable sort orders the elements.
using cxbench::CompareText;
using cxbench::TextKey;
using cxbench::TText;

struct TByNameAge {
  TText name;
  int age, index;
  static TByNameAge Of(const TRecord& r, int i) { return {TextKey(r.name), r.age, i}; }
  bool operator<(const TByNameAge& b) const {
    if (int c = CompareText(name, b.name)) return c < 0;
    return age > b.age;
  }
};

struct TByGroupUnit {
  TText group;
  int unit, index;
  static TByGroupUnit Of(const TRecord& r, int i) { return {TextKey(r.group), r.unit, i}; }
  bool operator<(const TByGroupUnit& b) const {
    if (int c = CompareText(group, b.group)) return c < 0;
    return unit < b.unit;
  }
  bool SameGroup(const TByGroupUnit& b) const { return CompareText(group, b.group) == 0 && unit == b.unit; }
};

struct TByGroupUnitName {
  TText group, name;
  int unit, index;
  static TByGroupUnitName Of(const TRecord& r, int i) { return {TextKey(r.group), TextKey(r.name), r.unit, i}; }
  bool operator<(const TByGroupUnitName& b) const {
    if (int c = CompareText(group, b.group)) return c < 0;
    if (unit != b.unit) return unit < b.unit;
    return CompareText(name, b.name) < 0;
  }
  bool SameGroup(const TByGroupUnitName& b) const { return CompareText(group, b.group) == 0 && unit == b.unit; }
};

// The records' keys read out and ordered; ties keep storage order, as the controller's do.
template <class E>
void SortDecorated(const std::vector<TRecord>& ARecords, std::vector<E>& AElements) {
  AElements.clear();
  int i = 0;
  for (const TRecord& r : ARecords) AElements.push_back(E::Of(r, i++));
  std::stable_sort(AElements.begin(), AElements.end());
}

// The groups of sorted records: one pass, as the controller builds them.
template <class E>
int CountGroups(const std::vector<E>& AElements) {
  int groups = 1;
  for (size_t i = 1; i < AElements.size(); ++i)
    if (!AElements[i].SameGroup(AElements[i - 1])) ++groups;
  return groups;
}

// ---------------------------------------------------------------------------------

void GroupAndSortByName(TBenchController* c) {
  c->BeginUpdate();
  c->Groups()->ChangeGroupIndex(kGroup, 0);
  c->Groups()->ChangeGroupIndex(kUnit, 1);
  c->ChangeSorting(kName, soAscending);
  c->EndUpdate();
}

void Nothing(TBenchController*) {}

// A controller made, loaded and put through an operation, each time from nothing.
template <void (*Operation)(TBenchController*)>
void FromNothing(benchmark::State& state) {
  Records();
  for (auto _ : state) {
    TBenchController* c = NewController();
    Load(c);
    Operation(c);
    benchmark::DoNotOptimize(c->GetRowCount());
    state.PauseTiming();
    c->Free();
    state.ResumeTiming();
  }
}

void BM_Load(benchmark::State& state) { FromNothing<Nothing>(state); }
BENCHMARK(BM_Load)->Unit(benchmark::kMillisecond);

void BM_Load_Reference(benchmark::State& state) {
  Records();
  for (auto _ : state) {
    // The records' values copied into a plain vector.
    std::vector<TRecord> loaded = Records();
    benchmark::DoNotOptimize(loaded.data());
  }
}
BENCHMARK(BM_Load_Reference)->Unit(benchmark::kMillisecond);

// An operation on a loaded controller, timed from storage order each time.
template <void (*Operation)(TBenchController*)>
void OnLoaded(benchmark::State& state) {
  TBenchController* c = NewController();
  Load(c);
  for (auto _ : state) {
    Operation(c);
    benchmark::DoNotOptimize(c->GetRowCount());
    state.PauseTiming();
    Unsort(c);
    state.ResumeTiming();
  }
  c->Free();
}

// The loaded records' keys read out and sorted, grouped when asked.
template <class E, bool Groups>
void Reference(benchmark::State& state) {
  const std::vector<TRecord>& records = Records();
  std::vector<E> elements;
  elements.reserve(records.size());
  for (auto _ : state) {
    SortDecorated(records, elements);
    if constexpr (Groups) benchmark::DoNotOptimize(CountGroups(elements));
    else benchmark::DoNotOptimize(elements[0].index);
  }
}

void BM_SortByChineseNameAndAge(benchmark::State& state) { OnLoaded<SortByNameAndAge>(state); }
BENCHMARK(BM_SortByChineseNameAndAge)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

void BM_SortByChineseNameAndAge_Reference(benchmark::State& state) { Reference<TByNameAge, false>(state); }
BENCHMARK(BM_SortByChineseNameAndAge_Reference)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

void BM_GroupByTwoLevels(benchmark::State& state) { OnLoaded<GroupByGroupAndUnit>(state); }
BENCHMARK(BM_GroupByTwoLevels)->Unit(benchmark::kMillisecond);

void BM_GroupByTwoLevels_Reference(benchmark::State& state) { Reference<TByGroupUnit, true>(state); }
BENCHMARK(BM_GroupByTwoLevels_Reference)->Unit(benchmark::kMillisecond);

// Load, group by two levels and sort by the name inside the groups, from nothing.
void BM_LoadGroupAndSort(benchmark::State& state) { FromNothing<GroupAndSortByName>(state); }
BENCHMARK(BM_LoadGroupAndSort)->Unit(benchmark::kMillisecond);

void BM_LoadGroupAndSort_Reference(benchmark::State& state) {
  Records();
  for (auto _ : state) {
    std::vector<TRecord> loaded = Records();
    std::vector<TByGroupUnitName> elements;
    elements.reserve(loaded.size());
    SortDecorated(loaded, elements);
    benchmark::DoNotOptimize(CountGroups(elements));
  }
}
BENCHMARK(BM_LoadGroupAndSort_Reference)->Unit(benchmark::kMillisecond);

// One value changed in a view grouped by two levels and sorted by the name, with some
// groups open and a focused record: the whole recalculation runs again.
void BM_EditOneRecord(benchmark::State& state) {
  TBenchController* c = NewController();
  Load(c);
  GroupAndSortByName(c);
  for (int r = 0; r < 2000; r += 97) c->GetRowIndexByRecordIndex(r, true);
  c->ChangeFocusedRecordIndex(kRecords / 2);
  std::mt19937 rng(5);
  const auto& records = Records();
  int step = 0;
  for (auto _ : state) {
    int record = static_cast<int>(rng() % kRecords);
    if (++step % 2) c->SetValue(record, kName, Variant(records[rng() % kRecords].name));
    else c->SetValue(record, kUnit, Variant(static_cast<int>(rng() % 50)));
    benchmark::DoNotOptimize(c->GetFocusedRowIndex());
  }
  c->Free();
}
BENCHMARK(BM_EditOneRecord)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
