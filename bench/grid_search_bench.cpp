// One keystroke in the search box of a running contact book, headless: the search, the
// columns fitted to their content over every record found, and the grid's paint of the
// new result; over books of 1,000, 10,000 and 100,000 contacts, for a text that finds
// everyone, one that finds about 1%, and that one typed right after the full list. And a
// click on a column title that sorts the whole result.
#include "app/IMCode.h"
#include "app/main.h"
#include "bench/book.h"
#include "bench/sqlite_steps.h"
#include "framed/rzedit.h"
#include "platform/core/encoding.h"
#include "platform/core/idlework.h"
#include "platform/data/jetsql.h"
#include "platform/data/sqlitetext.h"
#include "platform/core/sysutils.h"
#include "platform/host/host.h"
#include "platform/win/input.h"
#include "platform/win/clock.h"
#include "platform/winctrls/winctrls.h"

#include <benchmark/benchmark.h>

#include <chrono>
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

// The keystrokes measured: the text in the box just before (untimed, painted) and the
// text typed. The rows of the first were never those of the second, so the paint draws
// rows it has not drawn before.
struct TKeystroke {
  const char* Before;
  const char* Typed;
};
const TKeystroke kCases[] = {
    {"567", "1"},  // 0: every contact found ("567" finds about 1%)
    {"567", "zs"},  // 1: about 1% found (initials), after another 1%
    {"", "zs"},     // 2: about 1% found right after the full list
};

// SQLite's own time for a statement: prepared, stepped to its end, every column read as
// text, on a connection of its own with the same page cache as the book's.
class TSqliteAlone {
 public:
  explicit TSqliteAlone(const std::string& dir) {
    sqlite3_open_v2((dir + "Callmere.mdb").c_str(), &db_, SQLITE_OPEN_READONLY, nullptr);
    RegisterPinyinCollation(db_);
    sqlite3_exec(db_, "PRAGMA cache_size=-65536", nullptr, nullptr, nullptr);
  }
  ~TSqliteAlone() { sqlite3_close(db_); }
  // Nanoseconds for one run; rows counts what it found.
  double Run(const std::string& sql, int64_t& rows) {
    const auto t0 = std::chrono::steady_clock::now();
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr);
    size_t bytes = 0;
    rows = StepAllAsText(st, bytes);
    sqlite3_finalize(st);
    benchmark::DoNotOptimize(bytes);
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count();
  }

 private:
  sqlite3* db_ = nullptr;
};

// The statement the search box runs for a text, as SQLite receives it.
std::string StatementFor(const char* typed) {
  return TranslateJetSql(frm_main->BuildSearchSql(typed),
                         [](const std::string& n) { return frm_main->con1->IsTextColumn(n); }, false)
      .Sql;
}

// One keystroke as a user meets it: the statement, the rows in the data set, every column
// fitted to its content and the paint of the new rows. Counters: rows found, SQLite's
// own time for the same statement in the same run, and the keystroke as a multiple of it.
void BM_Keystroke(benchmark::State& state) {
  const int contacts = static_cast<int>(state.range(0));
  const TKeystroke& k = kCases[state.range(1)];
  if (!StartBook(contacts)) {
    state.SkipWithError("the start-up ended");
    return;
  }
  TSqliteAlone sqlite(BookDir(contacts));
  const std::string sql = StatementFor(k.Typed);
  double keystroke = 0, alone = 0;
  int64_t rows = 0;
  for (auto _ : state) {
    state.PauseTiming();
    frm_main->edt->SetText(k.Before);
    PaintGrid();
    // The idle time between two keystrokes, in which the message loop frees what the
    // last one replaced.
    RunAllIdleWork();
    alone += sqlite.Run(sql, rows);
    state.ResumeTiming();
    const auto t0 = std::chrono::steady_clock::now();
    frm_main->edt->SetText(k.Typed);  // the change event searches and fits
    PaintGrid();
    keystroke += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count();
  }
  if (frm_main->qry->RecordCount() != rows) state.SkipWithError("the book and SQLite found different rows");
  state.counters["rows"] = static_cast<double>(rows);
  state.counters["sqlite_ms"] = alone / 1e6 / static_cast<double>(state.iterations());
  state.counters["x_sqlite"] = keystroke / alone;
  StopBook();
}
// The untimed half of each round costs about as much as the timed one, so the rounds
// are counted rather than left to the timer.
BENCHMARK(BM_Keystroke)
    ->ArgNames({"contacts", "case"})
    ->ArgsProduct({{1000, 10000, 100000}, {0, 1, 2}})
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);

// The parts of the keystroke that finds everyone: 0 the search with the widths from
// fieldset (fitting off), 1 the columns fitted over the result, 2 the grid's paint of
// rows it has not drawn before.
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
    frm_main->edt->SetText(kCases[0].Before);
    PaintGrid();
    if (part == 0) {
      state.ResumeTiming();
      frm_main->edt->SetText(kCases[0].Typed);
      continue;
    }
    frm_main->edt->SetText(kCases[0].Typed);
    if (part == 2) frm_main->SetupGridColumns();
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
    ->Iterations(10)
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
