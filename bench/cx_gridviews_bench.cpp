// A table view over 100,000 contacts in a grid on a 1280x800 form: the first paint of a
// freshly calculated view, a scroll by a page, the name column's header clicked once and
// twice (each beside the plainest code for the same order, timed in the same round) and
// one character typed into an incremental search, each with the view painted on the
// screen again. The header click's processor time is the process's, every thread.
#include "bench/figures.h"
#include "bench/text_key.h"
#include "cx/editors/text/cxTextEdit.h"
#include "cx/gridviews/cxGrid.h"
#include "cx/gridviews/cxGridCustomTableView.h"
#include "cx/gridviews/cxGridLevel.h"
#include "platform/core/units.h"
#include "platform/host/host.h"
#include "platform/vcl/forms.h"
#include "platform/win/clock.h"
#include "platform/win/input.h"
#include "platform/win/trace.h"
#include "platform/win/winuser.h"
#include "platform/winctrls/winctrls.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

constexpr int kBenchContacts = 100000;

class TBenchDataRecord : public TcxCustomGridRecord {
  BRI_CLASS(TBenchDataRecord, TcxCustomGridRecord)
 public:
  using TcxCustomGridRecord::TcxCustomGridRecord;
  void Collapse(bool) override {}
  void Expand(bool) override {}
  bool HasCells() override { return true; }
};

class TBenchViewData : public TcxCustomGridTableViewData {
  BRI_CLASS(TBenchViewData, TcxCustomGridTableViewData)
 public:
  explicit TBenchViewData(TcxCustomGridView* AView) : TcxCustomGridTableViewData(AView) {}
  TcxCustomGridRecordClass GetRecordClass(const TcxRowInfo&) override { return GetNewItemRecordClass(); }
  TcxCustomGridRecordClass GetNewItemRecordClass() override {
    return [](TcxCustomGridTableViewData* D, const TcxRowInfo& I, int N) -> TcxCustomGridRecord* {
      return new TBenchDataRecord(D, I, N);
    };
  }
};

class TBenchItem : public TcxCustomGridTableItem {
  BRI_CLASS(TBenchItem, TcxCustomGridTableItem)
 public:
  explicit TBenchItem(TComponent* AOwner) : TcxCustomGridTableItem(AOwner) {}
};

class TBenchTableView : public TcxCustomGridTableView {
  BRI_CLASS(TBenchTableView, TcxCustomGridTableView)
 public:
  explicit TBenchTableView(TComponent* AOwner) : TcxCustomGridTableView(AOwner) {}
  TBenchItem* Add(const AnsiString& ACaption) {
    auto* item = static_cast<TBenchItem*>(CreateItem());
    item->SetCaption(ACaption);
    item->SetPropertiesClass(TcxTextEditProperties::StaticClass());
    return item;
  }
  TClass GetItemClass() override { return TBenchItem::StaticClass(); }

 protected:
  TcxCustomGridViewDataClass GetViewDataClass() override {
    return cxClassRef<TcxCustomGridViewDataClass, TBenchViewData>;
  }
};

// The grid on a shown, active form with the contacts loaded, once for all benchmarks.
struct TBook {
  TBook() {
    UseDisplayBackend("headless");
    UseManualClock(true);
    SetMessageTrace(false);
    ResetWindowManager();
    RegisterStandardControlClasses();
    InitVcl();
    StartRegisteredUnits();
    cxDataStorageInitialization();
    form = new TForm(Application);
    form->SetBorderStyle(bsNone);
    form->SetBounds(0, 0, 1280, 800);
    view = new TBenchTableView(form);
    name = view->Add("姓名");
    city = view->Add("城市");
    phone = view->Add("电话");
    const char* cities[] = {"北京", "上海", "广州", "深圳", "杭州"};
    TcxCustomDataController* data = view->DataController();
    data->BeginUpdate();
    data->SetRecordCount(kBenchContacts);
    for (int i = 0; i < kBenchContacts; ++i) {
      // Names in an order that sorting must change.
      data->SetValue(i, 0, Variant("联系人" + IntToStr((i * 7919) % kBenchContacts + 1)));
      data->SetValue(i, 1, Variant(cities[i % 5]));
      data->SetValue(i, 2, Variant("138" + IntToStr(10000000 + i)));
    }
    data->EndUpdate();
    data->ChangeFocusedRowIndex(0);
    view->TableOptionsBehavior()->SetIncSearch(true);
    grid = new TcxGrid(form);
    grid->SetParent(form);
    grid->SetAlign(alClient);
    auto* level = new TcxGridLevel(form);
    grid->Levels()->AddLevel(level);
    level->SetGridView(view);
    form->Show();
    SetActiveWindow(form->Handle());
    Application->ProcessMessages();
    view->GetSite()->SetFocus();
    Application->ProcessMessages();
    controller = view->GetTableController();
    controller->SetFocusedItem(name);
    Paint();
  }
  // What a paint message does: the invalid area painted now.
  void Paint() {
    HWND h = view->GetSite()->Handle();
    InvalidateRect(h, nullptr, FALSE);
    UpdateWindow(h);
  }
  TForm* form = nullptr;
  TcxGrid* grid = nullptr;
  TBenchTableView* view = nullptr;
  TBenchItem *name = nullptr, *city = nullptr, *phone = nullptr;
  TcxCustomGridTableController* controller = nullptr;
};

TBook& Book() {
  static TBook* book = new TBook;
  return *book;
}

// Target: under 16 ms.
void BM_TableViewFirstPaint(benchmark::State& state) {
  TBook& b = Book();
  for (auto _ : state) {
    // View infos made anew and laid out, as a view shown for the first time is.
    b.controller->GetViewInfo()->Recalculate();
    b.controller->GetViewInfo()->MainCalculateInSite();
    b.Paint();
  }
  state.counters["cells"] = b.controller->GetViewInfo()->RecordsViewInfo()->GetCellCount();
  state.counters["records"] = b.controller->GetViewInfo()->GetVisibleRecordCount();
}
BENCHMARK(BM_TableViewFirstPaint)->Unit(benchmark::kMillisecond);

// Target: under 16 ms.
void BM_TableViewScrollByAPage(benchmark::State& state) {
  TBook& b = Book();
  b.controller->SetTopRecordIndex(kBenchContacts / 2);
  bool forward = true;
  for (auto _ : state) {
    b.controller->ScrollPage(forward);
    forward = !forward;
    UpdateWindow(b.view->GetSite()->Handle());
  }
  state.counters["cells"] = b.controller->GetViewInfo()->RecordsViewInfo()->GetCellCount();
  b.controller->SetTopRecordIndex(0);
}
BENCHMARK(BM_TableViewScrollByAPage)->Unit(benchmark::kMillisecond);

// The first click's reference: each name decorated with its key once, beside its index,
// and the indexes sorted stably by the keys, as the controller compares them.
struct TNameElement {
  cxbench::TText name;
  int index;
};

void SortNames(const std::vector<AnsiString>& ANames, std::vector<TNameElement>& AElements, std::vector<int>& AOrder) {
  AElements.clear();
  for (size_t i = 0; i < ANames.size(); ++i) AElements.push_back({cxbench::TextKey(ANames[i]), static_cast<int>(i)});
  std::stable_sort(AElements.begin(), AElements.end(), [](const TNameElement& a, const TNameElement& b) {
    return cxbench::CompareText(a.name, b.name) < 0;
  });
  for (size_t i = 0; i < AElements.size(); ++i) AOrder[i] = AElements[i].index;
}

// A header click on the name column, painted: the first click from storage order to
// ascending (click:1), beside the reference's decorated stable sort of the same names
// (SortNames); the second from ascending to descending (click:2), beside a reverse of
// the sorted index list. Each round paints the order the click starts from, then times
// the product and the reference in turn (which goes first alternates). Counters, by the
// median of the rounds: wall and processor time of the whole process for the click
// (ms, cpu_ms) and the reference (ref_ms, ref_cpu_ms), and the click as a multiple of
// the reference in the same round (x_ref, x_ref_cpu). Target: under 100 ms.
void BM_TableViewSortByHeaderClick(benchmark::State& state) {
  const bool second = state.range(0) == 2;
  TBook& b = Book();
  TcxCustomDataController* data = b.view->DataController();
  const HWND site = b.view->GetSite()->Handle();
  std::vector<AnsiString> names;
  for (int i = 0; i < kBenchContacts; ++i) names.push_back(VarToStr(data->GetValue(i, 0)));
  std::vector<TNameElement> elements;
  elements.reserve(names.size());
  std::vector<int> ascending(names.size()), order(names.size());
  SortNames(names, elements, ascending);
  TBesideReference rounds;
  for (auto _ : state) {
    b.name->SetSortOrder(second ? soAscending : soNone);
    UpdateWindow(site);
    order = ascending;
    auto click = [&] {
      b.name->SetSortOrder(second ? soDescending : soAscending);
      UpdateWindow(site);
    };
    auto reference = [&] {
      if (second) std::reverse(order.begin(), order.end());
      else SortNames(names, elements, order);
      benchmark::DoNotOptimize(order.data());
    };
    TCost product, ref;
    if (rounds.Rounds() % 2) {
      ref = CostOf(reference);
      product = CostOf(click);
    } else {
      product = CostOf(click);
      ref = CostOf(reference);
    }
    rounds.Add(product, ref);
    state.SetIterationTime(product.wall);
  }
  // The click's order is the reference's.
  for (int row = 0; row < data->GetRowCount(); ++row)
    if (data->GetRowInfo(row).RecordIndex != order[static_cast<size_t>(row)]) {
      state.SkipWithError("the click's order is not the reference's");
      break;
    }
  b.name->SetSortOrder(soNone);
  UpdateWindow(site);
  rounds.Report(state);
}
BENCHMARK(BM_TableViewSortByHeaderClick)
    ->ArgName("click")
    ->Arg(1)
    ->Arg(2)
    ->UseManualTime()
    ->Iterations(40)
    ->Unit(benchmark::kMillisecond);

// Target: under 16 ms. "联系人4" searched, then one more digit typed.
void BM_TableViewIncrementalSearchOneCharacter(benchmark::State& state) {
  TBook& b = Book();
  int digit = 0;
  for (auto _ : state) {
    state.PauseTiming();
    b.controller->CancelIncSearching();
    b.controller->SetIncSearchingText("联系人4");
    UpdateWindow(b.view->GetSite()->Handle());
    state.ResumeTiming();
    b.controller->SetIncSearchingText(AnsiString("联系人4") + static_cast<char>('0' + digit));
    digit = (digit + 1) % 10;
    UpdateWindow(b.view->GetSite()->Handle());
  }
  b.controller->CancelIncSearching();
}
BENCHMARK(BM_TableViewIncrementalSearchOneCharacter)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
