// Grouping: the group tree built over 100,000 records by two levels (分组, then 单位),
// and one record inserted into the grouped tree.
#include "grid/services/dbgridehgrouping.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

// The records' keys in memory; a read makes one record readable.
class TKeyTable : public TObject, public IMemTableEh {
  BRI_CLASS(TKeyTable, TObject)
 public:
  std::vector<std::vector<Variant>> rows;
  int reading = -1;
  void RegisterEventReceiver(TObject*) override {}
  void UnregisterEventReceiver(TObject*) override {}
  int InstantReadCurRowNum() override { return 0; }
  int InstantReadRowCount() override { return static_cast<int>(rows.size()); }
  int GetRecNoOfBookmark(const AnsiString&) override { return -1; }
  void InstantReadEnter(int RowNum) override { reading = RowNum; }
  void InstantReadLeave() override { reading = -1; }
  void FetchRecords(int) override {}
  void SetCurRowNum(int) override {}
  bool MoveRecords(const std::vector<AnsiString>&, int, int, bool) override { return false; }
};

class TKeyColumn : public IColumnEhHost {
 public:
  TKeyColumn(TKeyTable* Table, int Col) : table_(Table), col_(Col) {}
  TColumnEh* HostColumn() override { return nullptr; }
  int HostIndex() override { return col_; }
  AnsiString HostFieldName() override { return AnsiString(); }
  TField* HostField() override { return nullptr; }
  int HostSortMarker() override { return 0; }
  TSTColumnFilterEh* HostSTFilter() override { return nullptr; }
  AnsiString HostDisplayText() override { return AnsiString(); }
  void HostGroupGetKeyValue(Variant& KeyValue) override { KeyValue = table_->rows[table_->reading][col_]; }

 private:
  TKeyTable* table_;
  int col_;
};

class TKeyGrid : public IDBGridEhHost {
 public:
  TCustomDBGridEh* HostDBGrid() override { return nullptr; }
  TCustomGridEh* HostBaseGrid() override { return nullptr; }
  TDataSource* GetDataSource() override { return nullptr; }
  void SetCenter(TDBGridEhCenter*) override {}
  TBMListEh* HostSelectedRows() override { return nullptr; }
  void IndicatorTitleMouseDown(TGridCoord, TMouseButton, TShiftState, int, int) override {}
  IMemTableEh* HostMemTable() override { return table; }
  bool HostLinkActive() override { return true; }
  TKeyTable* table = nullptr;
};

struct TScene {
  explicit TScene(int Records) {
    grid.table = table;
    // 20 groups of about 50 units each, records spread over them as a phone book's are.
    for (int i = 0; i < Records; ++i)
      table->rows.push_back({Variant("分组" + std::to_string(i * 7 % 20)),
                             Variant("单位" + std::to_string(i * 13 % 997 % 50)), Variant(i)});
    groups = new TDBGridEhDataGroupsEh(&grid);
    groups->GroupLevels()->Add()->SetColumn(&group);
    groups->GroupLevels()->Add()->SetColumn(&unit);
    groups->SetActive(true);
  }
  ~TScene() {
    groups->Free();
    table->Free();
  }
  TKeyTable* table = new TKeyTable();
  TKeyGrid grid;
  TKeyColumn group{table, 0}, unit{table, 1};
  TDBGridEhDataGroupsEh* groups;
};

void BM_GroupRecordsByTwoLevels(benchmark::State& state) {
  TScene scene(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    scene.groups->Tree()->Clear();
    scene.groups->Tree()->RebuildTree(scene.table);
    benchmark::DoNotOptimize(scene.groups->Tree()->FlatNodeCount());
  }
}
BENCHMARK(BM_GroupRecordsByTwoLevels)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_InsertOneRecordIntoGroupedTree(benchmark::State& state) {
  TScene scene(static_cast<int>(state.range(0)));
  scene.groups->Tree()->RebuildTree(scene.table);
  const int at = static_cast<int>(state.range(0)) / 2;
  for (auto _ : state) {
    scene.table->rows.insert(scene.table->rows.begin() + at, {Variant("分组3"), Variant("单位17"), Variant(-1)});
    scene.groups->Tree()->RecordInserted(at);
    state.PauseTiming();
    scene.table->rows.erase(scene.table->rows.begin() + at);
    scene.groups->Tree()->RecordDeleted(at);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_InsertOneRecordIntoGroupedTree)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
