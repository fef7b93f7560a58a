// One keystroke in the search box of a running contact book, headless: the search, the
// columns fitted to their content over every record found, and the grid's first paint of
// the new result; over books of 1,000, 10,000 and 100,000 contacts. And a click on a
// column title that sorts the whole result.
#include "app/main.h"
#include "bench/book.h"
#include "framed/rzedit.h"
#include "platform/core/encoding.h"
#include "platform/core/sysutils.h"
#include "platform/host/host.h"
#include "platform/win/input.h"
#include "platform/win/clock.h"
#include "platform/winctrls/winctrls.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <map>

namespace {

std::string BookDir(int contacts) {
  return (std::filesystem::temp_directory_path() / ("brisquell-grid-book-" + std::to_string(contacts))).string() +
         "/";
}

// The book of that size started headless, its search box empty.
bool StartBook(int contacts) {
  static std::map<int, bool> made;
  const std::string dir = BookDir(contacts);
  if (!made[contacts] || !std::filesystem::exists(dir + "Callmere.mdb")) {
    MakeBenchBook(dir, {contacts, 11, false, true});
    made[contacts] = true;
  }
  SetProgramFileName(dir + "callmere");
  if (!UseDisplayBackend("headless")) std::abort();
  UseManualClock(true);
  ResetWindowManager();
  RegisterStandardControlClasses();
  if (!StartProgram()) return false;
  frm_main->Show();
  Application->ProcessMessages();
  return true;
}

void StopBook() {
  frm_main->Close();
  DoneVcl();
  FinishProgram();
}

void PaintGrid() {
  HWND h = frm_main->DBgrid->Handle();
  InvalidateRect(h, nullptr, TRUE);
  UpdateWindow(h);
}

// Typed "1" into the empty box: every contact is found, every column fitted, the grid painted.
void BM_Keystroke(benchmark::State& state) {
  const int contacts = static_cast<int>(state.range(0));
  if (!StartBook(contacts)) {
    state.SkipWithError("the start-up ended");
    return;
  }
  for (auto _ : state) {
    frm_main->edt->SetText("1");  // the change event searches and fits
    PaintGrid();
    state.PauseTiming();
    frm_main->edt->SetText("");
    PaintGrid();
    state.ResumeTiming();
  }
  state.counters["rows"] = static_cast<double>(frm_main->qry->RecordCount());
  StopBook();
}
// The untimed half of each round (emptying the box) costs as much as the timed one, so
// the rounds are counted rather than left to the timer.
BENCHMARK(BM_Keystroke)
    ->ArgName("contacts")
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

// The parts of the keystroke: 0 the search with the widths from fieldset (fitting off), 1
// the columns fitted over the result, 2 the grid's first paint of it.
void BM_KeystrokePart(benchmark::State& state) {
  const int contacts = static_cast<int>(state.range(0));
  const int part = static_cast<int>(state.range(1));
  if (!StartBook(contacts)) {
    state.SkipWithError("the start-up ended");
    return;
  }
  AutoFitColumns = part != 0;
  for (auto _ : state) {
    state.PauseTiming();
    frm_main->edt->SetText("");
    PaintGrid();
    if (part == 0) {
      state.ResumeTiming();
      frm_main->edt->SetText("1");
      continue;
    }
    frm_main->edt->SetText("1");
    state.ResumeTiming();
    if (part == 1) frm_main->SetupGridColumns();
    else PaintGrid();
  }
  AutoFitColumns = true;
  state.counters["rows"] = static_cast<double>(frm_main->qry->RecordCount());
  StopBook();
}
BENCHMARK(BM_KeystrokePart)
    ->ArgNames({"contacts", "part"})
    ->ArgsProduct({{1000, 10000, 100000}, {0, 1, 2}})
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

// A click on the 姓名 title with every contact listed: the marker turns (down, up, down
// ...), the result query sorts its records in memory and the grid is painted anew.
void BM_TitleClickSort(benchmark::State& state) {
  const int contacts = static_cast<int>(state.range(0));
  AutoFitColumns = false;
  if (!StartBook(contacts)) {
    state.SkipWithError("the start-up ended");
    return;
  }
  TDBGridEh* grid = frm_main->DBgrid;
  TColumnEh* name = grid->ColumnByFieldName("姓名");
  const TRect r = grid->CellRect(name->Index() + grid->IndicatorOffset(), 0);
  const TPoint title = grid->ClientToScreen(TPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2));
  InjectMouseMove(title.X, title.Y);
  Application->ProcessMessages();
  for (auto _ : state) {
    state.PauseTiming();
    AdvanceClock(1000);  // no double click
    state.ResumeTiming();
    InjectMouseButton(VK_LBUTTON, true);
    InjectMouseButton(VK_LBUTTON, false);
    Application->ProcessMessages();
    PaintGrid();
  }
  state.counters["rows"] = static_cast<double>(frm_main->qry->RecordCount());
  // The last click left the records in descending name order.
  TADOQuery* q = frm_main->qry;
  q->First();
  const AnsiString first = q->FieldByName("姓名")->AsString();
  q->Next();
  state.counters["descending"] =
      WideToAnsi(q->Sort()) == "[姓名] DESC" && CompareFieldValues(Variant(first), q->FieldByName("姓名")->AsVariant()) >= 0;
  AutoFitColumns = true;
  StopBook();
}
BENCHMARK(BM_TitleClickSort)
    ->ArgName("contacts")
    ->Arg(10000)
    ->Arg(100000)
    ->Iterations(6)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
