// Form text read into a form: a form of 500, 2,000 and 8,000 panels, and a memo of
// 10,000, 100,000 and 1,000,000 lines. Beside each, measured in the same round, the same
// text parsed alone: the reader's first step, which every reading of the text costs at
// the least. Each round times both in turn (which goes first alternates) and frees the
// form untimed. Counters, by the median of the rounds: wall and processor time of the
// whole process for the reading (ms, cpu_ms) and for the parse (ref_ms, ref_cpu_ms), and
// the reading as a multiple of the parse in the same round (x_ref, x_ref_cpu).
#include "bench/figures.h"
#include "platform/core/formres.h"
#include "platform/host/host.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/stdctrls.h"
#include "platform/win/input.h"
#include "platform/win/winuser.h"
#include "platform/winctrls/winctrls.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace {

void StartFramework() {
  static const bool started = [] {
    UseDisplayBackend("headless");
    UseManualClock(true);
    ResetWindowManager();
    RegisterStandardControlClasses();
    InitVcl();
    return true;
  }();
  (void)started;
}

std::string PanelsText(int APanels) {
  std::string t = "object Form: TForm\n  Caption = 'panels'\n";
  for (int i = 0; i < APanels; ++i) {
    const std::string n = std::to_string(i);
    t += "  object Panel" + n + ": TPanel\n    Left = " + std::to_string(i % 300) +
         "\n    Top = " + std::to_string(i % 200) + "\n    Width = 100\n    Height = 40\n    Caption = 'Panel " + n +
         "'\n  end\n";
  }
  return t + "end\n";
}

std::string MemoText(int ALines) {
  std::string t = "object Form: TForm\n  object Memo: TMemo\n    Lines.Strings = (";
  for (int i = 0; i < ALines; ++i) t += "\n      '第" + std::to_string(i) + "行 line'";
  return t + ")\n  end\nend\n";
}

// Seconds of wall time and of processor time of the whole process (every thread).
struct TCost {
  double wall = 0, cpu = 0;
};

template <class Work>
TCost CostOf(Work&& AWork) {
  const double c0 = ProcessCpuSeconds();
  const auto t0 = std::chrono::steady_clock::now();
  AWork();
  return {std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(), ProcessCpuSeconds() - c0};
}

void ReadBesideParse(benchmark::State& state, const std::string& AText, int AExpectedComponents) {
  StartFramework();
  std::vector<double> walls, cpus, refWalls, refCpus, ratios, cpuRatios;
  for (auto _ : state) {
    TForm* form = nullptr;
    auto read = [&] {
      form = new TForm(nullptr);
      ReadComponentFromText(form, AText, "bench.form");
    };
    auto parse = [&] {
      TResObject o = ParseFormText(AText, "bench.form");
      benchmark::DoNotOptimize(o.Children.data());
    };
    TCost product, ref;
    if (walls.size() % 2) {
      ref = CostOf(parse);
      product = CostOf(read);
    } else {
      product = CostOf(read);
      ref = CostOf(parse);
    }
    if (form->ComponentCount() != AExpectedComponents) state.SkipWithError("the form read other components");
    form->Free();
    walls.push_back(product.wall);
    cpus.push_back(product.cpu);
    refWalls.push_back(ref.wall);
    refCpus.push_back(ref.cpu);
    ratios.push_back(product.wall / ref.wall);
    cpuRatios.push_back(product.cpu / std::max(ref.cpu, 1e-9));
    state.SetIterationTime(product.wall);
  }
  state.counters["ms"] = Median(walls) * 1e3;
  state.counters["cpu_ms"] = Median(cpus) * 1e3;
  state.counters["ref_ms"] = Median(refWalls) * 1e3;
  state.counters["ref_cpu_ms"] = Median(refCpus) * 1e3;
  state.counters["x_ref"] = Median(ratios);
  state.counters["x_ref_cpu"] = Median(cpuRatios);
}

void BM_ReadPanels(benchmark::State& state) {
  const int panels = static_cast<int>(state.range(0));
  ReadBesideParse(state, PanelsText(panels), panels);
}
BENCHMARK(BM_ReadPanels)
    ->ArgName("panels")
    ->Arg(500)
    ->Arg(2000)
    ->Arg(8000)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

void BM_ReadMemo(benchmark::State& state) {
  const int lines = static_cast<int>(state.range(0));
  ReadBesideParse(state, MemoText(lines), 1);
}
BENCHMARK(BM_ReadMemo)
    ->ArgName("lines")
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
