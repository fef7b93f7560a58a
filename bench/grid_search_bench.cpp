// One keystroke in the search box of a running contact book, headless, in a window of
// 1920x1080: the search, the columns fitted to their content over every record found,
// and the grid's paint of the new result; over books of 1,000, 10,000 and 100,000
// contacts, for a text that finds everyone, one that finds about 1%, that one typed right
// after the full list, and the one-letter text "z". Each beside a plain in-memory scan
// and fit of the same rows written here. The first keystroke after start-up and after an
// insert, a delete and an import. And a click on a column title that sorts the whole
// result.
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
#include "platform/gdi/gdi.h"
#include "platform/host/host.h"
#include "platform/win/input.h"
#include "platform/win/clock.h"
#include "platform/winctrls/winctrls.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <map>

namespace {

std::string BookDir(int contacts) {
  return (std::filesystem::temp_directory_path() / ("brisquell-grid-book-" + std::to_string(contacts))).string() +
         "/";
}

// The book of that size started headless in a window of 1920x1080, its search box
// empty, the idle time after its first paint gone by.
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
  frm_main->SetBounds(0, 0, 1920, 1080);
  Application->ProcessMessages();
  RunAllIdleWork();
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

// What a keystroke left to paint, painted as the message loop would before it waits: the
// search itself has the grid painted (its columns are set up, then the grid refreshed).
void PaintPending() { RedrawWindow(frm_main->Handle(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN); }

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
    {"", "z"},      // 3: the one-letter text, right after the full list
};

// The reference: the book's texts in plain memory, in name order, as a program written
// for this one search keeps them: each searched column's texts (the pinyin joined with
// the initials, upper case; each shown column with its ASCII letters lowered) one after
// another in one buffer, scanned for the typed text in one pass, the row of each hit
// found by halving; then every shown column's widest text among the rows found measured
// glyph by glyph.
class TPlainBook {
 public:
  explicit TPlainBook(const std::string& dir) {
    sqlite3* db = nullptr;
    sqlite3_open_v2((dir + "Callmere.mdb").c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    RegisterPinyinCollation(db);
    sqlite3_stmt* st = nullptr;
    const std::string sql = GbkToUtf8("select 姓名,号码1,号码2,单位,分组,fullpy||py from book order by 姓名 collate pinyin");
    sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW) {
      for (int i = 0; i < 6; ++i) {
        const char* t = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
        AnsiString v = t ? Utf8ToGbk(t) : AnsiString();
        if (i < 5) shown_[i].push_back(v);
        if (i < 5)
          for (char& c : v)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
        TColumn& c = searched_[i];
        c.Start.push_back(static_cast<uint32_t>(c.Bytes.size()));
        c.Bytes += v;
        c.Bytes += '\0';
      }
      ++rows_;
    }
    for (TColumn& c : searched_) c.Start.push_back(static_cast<uint32_t>(c.Bytes.size()));
    sqlite3_finalize(st);
    sqlite3_close(db);
  }
  // Nanoseconds for the scan and fit of one typed text; Found counts the rows.
  double Run(const AnsiString& typed, HDC dc, size_t& Found) {
    const auto t0 = std::chrono::steady_clock::now();
    AnsiString lower = typed, upper = typed;
    for (char& c : lower)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    for (char& c : upper)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    std::vector<uint8_t> hit(rows_, 0);
    for (int i = 0; i < 6; ++i) {
      const AnsiString& t = i == 5 ? upper : lower;
      const TColumn& c = searched_[i];
      const char* base = c.Bytes.data();
      const char* end = base + c.Bytes.size();
      for (const char* at = base; at < end;) {
        const void* f = memmem(at, static_cast<size_t>(end - at), t.data(), t.size());
        if (!f) break;
        const auto pos = static_cast<uint32_t>(static_cast<const char*>(f) - base);
        const size_t row = static_cast<size_t>(std::upper_bound(c.Start.begin(), c.Start.end(), pos) - c.Start.begin()) - 1;
        hit[row] = 1;
        at = base + c.Start[row + 1];
      }
    }
    const TAnsiTextMeter meter(dc);
    int widest[5] = {};
    size_t found = 0;
    for (size_t r = 0; r < rows_; ++r) {
      if (!hit[r]) continue;
      ++found;
      for (int i = 0; i < 5; ++i)
        widest[i] = std::max(widest[i], meter.Width(shown_[i][r].data(), static_cast<int>(shown_[i][r].size())));
    }
    benchmark::DoNotOptimize(widest);
    Found = found;
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count();
  }

 private:
  struct TColumn {
    std::string Bytes;
    std::vector<uint32_t> Start;
  };
  std::vector<AnsiString> shown_[5];
  TColumn searched_[6];
  size_t rows_ = 0;
};

// A device context with the result grid's font, for the reference's measuring.
struct TGridFontDC {
  HDC dc = CreateCompatibleDC(nullptr);
  TGridFontDC() { SelectObject(dc, frm_main->DBgrid->Font()->Handle()); }
  ~TGridFontDC() { DeleteDC(dc); }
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
// fitted to its content and the paint of the new rows. Counters: rows found, the plain
// scan and fit of the same rows in the same run, and the keystroke as a multiple of it.
// Once, SQLite's own rows for the same statement, which the book's must equal.
void BM_Keystroke(benchmark::State& state) {
  const int contacts = static_cast<int>(state.range(0));
  const TKeystroke& k = kCases[state.range(1)];
  if (!StartBook(contacts)) {
    state.SkipWithError("the start-up ended");
    return;
  }
  TPlainBook plain(BookDir(contacts));
  TGridFontDC fontDC;
  double keystroke = 0, reference = 0;
  size_t found = 0;
  for (auto _ : state) {
    state.PauseTiming();
    frm_main->edt->SetText(k.Before);
    PaintGrid();
    // The idle time between two keystrokes, in which the message loop frees what the
    // last one replaced.
    RunAllIdleWork();
    reference += plain.Run(k.Typed, fontDC.dc, found);
    state.ResumeTiming();
    const auto t0 = std::chrono::steady_clock::now();
    frm_main->edt->SetText(k.Typed);  // the change event searches, fits and paints
    PaintPending();
    keystroke += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count();
  }
  int64_t rows = 0;
  TSqliteAlone(BookDir(contacts)).Run(StatementFor(k.Typed), rows);
  if (frm_main->qry->RecordCount() != rows || static_cast<int64_t>(found) != rows)
    state.SkipWithError("the book, SQLite and the plain scan found different rows");
  state.counters["rows"] = static_cast<double>(rows);
  state.counters["plain_ms"] = reference / 1e6 / static_cast<double>(state.iterations());
  state.counters["x_plain"] = keystroke / reference;
  StopBook();
}
// The untimed half of each round costs about as much as the timed one, so the rounds
// are counted rather than left to the timer.
BENCHMARK(BM_Keystroke)
    ->ArgNames({"contacts", "case"})
    ->ArgsProduct({{1000, 10000, 100000}, {0, 1, 2, 3}})
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond);
// A million contacts, every one found.
BENCHMARK(BM_Keystroke)->ArgNames({"contacts", "case"})->Args({1000000, 0})->Iterations(5)->Unit(benchmark::kMillisecond);

// The keystroke "z" as the first one after the start-up (the window painted and its idle
// time gone by), and as the first one after an insert, a delete and an import of 1,000
// contacts written to the book as those commands write them (untimed), on a book of
// 100,000. Each round starts the book anew.
void BM_FirstKeystroke(benchmark::State& state) {
  constexpr int kContacts = 100000;
  const int after = static_cast<int>(state.range(0));  // 0 start-up, 1 insert, 2 delete, 3 import
  const std::string dir = BookDir(kContacts);
  if (!StartBook(kContacts)) {
    state.SkipWithError("the start-up ended");
    return;
  }
  StopBook();
  std::filesystem::copy_file(dir + "Callmere.mdb", dir + "pristine.mdb", std::filesystem::copy_options::overwrite_existing);
  TPlainBook plain(dir);
  double keystroke = 0, reference = 0;
  size_t found = 0;
  int serial = 0;
  for (auto _ : state) {
    state.PauseTiming();
    if (!StartBook(kContacts)) {
      state.SkipWithError("the start-up ended");
      return;
    }
    {
      TGridFontDC fontDC;
      reference += plain.Run("z", fontDC.dc, found);
    }
    if (after == 1 || after == 3) {
      // As the edit dialog and the import store contacts: appended through a query.
      TShortQuery q = OpenShortQuery("select * from book where 1=2");
      if (after == 3) frm_main->con1->BeginTrans();
      for (int i = 0; i < (after == 3 ? 1000 : 1); ++i) {
        q->Append();
        q->FieldByName("姓名")->SetAsString("新联系人" + IntToStr(++serial));
        q->FieldByName("号码1")->SetAsString("139" + IntToStr(10000000 + serial));
        q->Post();
      }
      if (after == 3) frm_main->con1->CommitTrans();
    } else if (after == 2) {
      // As the delete command deletes the current contact of the result.
      frm_main->qry->First();
      frm_main->qry->MoveBy(500);
      frm_main->qry->Delete();
    }
    state.ResumeTiming();
    const auto t0 = std::chrono::steady_clock::now();
    frm_main->edt->SetText("z");
    PaintPending();
    keystroke += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count();
    state.PauseTiming();
    StopBook();
    // The next round starts from the book as it was made.
    std::filesystem::copy_file(dir + "pristine.mdb", dir + "Callmere.mdb", std::filesystem::copy_options::overwrite_existing);
    state.ResumeTiming();
  }
  state.counters["plain_ms"] = reference / 1e6 / static_cast<double>(state.iterations());
  state.counters["x_plain"] = keystroke / reference;
}
BENCHMARK(BM_FirstKeystroke)->ArgName("after")->DenseRange(0, 3)->Iterations(3)->Unit(benchmark::kMillisecond);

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
    RunAllIdleWork();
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

// The columns fitted over every contact of a book of 100,000 in a font met for the first
// time, as the start-up's fit meets its own: every text measured, each character's
// advance looked up once.
void BM_FirstFit(benchmark::State& state) {
  if (!StartBook(100000)) {
    state.SkipWithError("the start-up ended");
    return;
  }
  int size = frm_main->DBgrid->Font()->Size();
  for (auto _ : state) {
    state.PauseTiming();
    frm_main->DBgrid->Font()->SetSize(++size);
    state.ResumeTiming();
    frm_main->SetupGridColumns();
  }
  StopBook();
}
BENCHMARK(BM_FirstFit)->Iterations(8)->Unit(benchmark::kMillisecond);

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
    PaintPending();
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
