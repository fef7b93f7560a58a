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

#include <string>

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

void ReadBesideParse(benchmark::State& state, const std::string& AText, int AExpectedComponents) {
  StartFramework();
  TPairedRounds rounds;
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
    const TCost product = rounds.Run(read, parse);
    if (form->ComponentCount() != AExpectedComponents) state.SkipWithError("the form read other components");
    form->Free();
    state.SetIterationTime(product.wall);
  }
  rounds.Tell(state.counters);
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
