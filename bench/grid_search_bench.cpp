// One keystroke in the search box of a running contact book, headless, in a window of
// 1920x1080: the search, the columns fitted to their content over every record found,
// and the grid's paint of the new result; over books of 1,000, 10,000, 100,000 and
// 1,000,000 contacts, for a text that finds everyone, one that finds about 1%, that one
// typed right after the full list, the one-letter text "z", and the text that finds
// everyone typed right after the full list and after the full list sorted by a click on
// a title. Each beside a plain in-memory scan and fit of the same rows written here. The first keystroke of a fresh process after
// start-up and after an insert, a delete, an import and the pinyin conversion, over books
// of 100,000 and 1,000,000 (the larger from the disk). And a click on a column title that
// sorts the whole result; the first of a fresh process in its real window on an X
// server, clicked through the server.
#include "app/IMCode.h"
#include "app/main.h"
#include "bench/book.h"
#include "bench/program_on_x.h"
#include "bench/sqlite_steps.h"
#include "framed/rzedit.h"
#include "platform/core/encoding.h"
#include "platform/core/idlework.h"
#include "platform/core/pages.h"
#include "platform/core/sidebyside.h"
#include "platform/core/sysutils.h"
#include "platform/data/jetsql.h"
#include "platform/data/sqlitetext.h"
#include "platform/gdi/gdi.h"
#include "platform/host/host.h"
#include "platform/vcl/forms.h"
#include "platform/win/clock.h"
#include "platform/win/input.h"
#include "platform/winctrls/winctrls.h"
#include "tools/xwatch/screenwatch.h"

#include <benchmark/benchmark.h>

#if defined(__x86_64__)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <bitset>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string BookDir(int contacts) {
  return (std::filesystem::temp_directory_path() / ("brisquell-grid-book-" + std::to_string(contacts))).string() + "/";
}

// The book of that size made once for this run.
void MakeBook(int contacts) {
  static std::map<int, bool> made;
  const std::string dir = BookDir(contacts);
  if (!made[contacts] || !std::filesystem::exists(dir + "Callmere.mdb")) {
    MakeBenchBook(dir, {contacts, 11, false, true});
    made[contacts] = true;
  }
}

// The book of that size started headless in a window of 1920x1080, its search box
// empty, the idle time after its first paint gone by unless Idle is false.
bool StartBook(int contacts, bool Idle = true) {
  if (Idle) MakeBook(contacts);
  if (!StartHeadlessBook(BookDir(contacts))) return false;
  if (Idle) RunAllIdleWork();
  return true;
}

void StopBook() { StopHeadlessBook(); }

void PaintGrid() {
  HWND h = frm_main->DBgrid->Handle();
  InvalidateRect(h, nullptr, TRUE);
  UpdateWindow(h);
}

// What a keystroke left to paint, painted as the message loop would before it waits: the
// search itself has the grid painted (its columns are set up, then the grid refreshed).
void PaintPending() { RedrawWindow(frm_main->Handle(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN); }

// The keystrokes measured: the text in the box just before (untimed, painted, the list
// then sorted by a click on the name's title where SortedBefore says) and the text typed.
// The rows of the first were never those of the second, so the paint draws rows it has
// not drawn before, except where both find everyone.
struct TKeystroke {
  const char* Before;
  const char* Typed;
  bool SortedBefore = false;
};
const TKeystroke kCases[] = {
    {"567", "1"},     // 0: every contact found ("567" finds about 1%)
    {"567", "zs"},    // 1: about 1% found (initials), after another 1%
    {"", "zs"},       // 2: about 1% found right after the full list
    {"", "z"},        // 3: the one-letter text, right after the full list
    {"", "1"},        // 4: every contact found right after the full list (its first records again)
    {"", "1", true},  // 5: every contact found right after the full list sorted by its title
};

// The middle of a column's title, on the screen.
TPoint TitleOf(const char* Field) {
  TDBGridEh* grid = frm_main->DBgrid;
  TColumnEh* column = grid->ColumnByFieldName(Field);
  const TRect r = grid->CellRect(column->Index() + grid->IndicatorOffset(), 0);
  return grid->ClientToScreen(TPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2));
}
TPoint NameTitle() { return TitleOf("姓名"); }

// A click on the 姓名 title, as the one before was long ago: the list sorted by the name.
void ClickNameTitle() {
  const TPoint title = NameTitle();
  InjectMouseMove(title.X, title.Y);
  AdvanceClock(1000);
  InjectMouseButton(VK_LBUTTON, true);
  InjectMouseButton(VK_LBUTTON, false);
  Application->ProcessMessages();
  PaintPending();
}

// The box's text before the keystroke, painted, then the idle time between two keystrokes,
// in which the message loop frees what the last one replaced. False when a sort asked for
// did not come.
bool TypeBefore(const TKeystroke& k) {
  frm_main->edt->SetText(k.Before);
  PaintGrid();
  if (k.SortedBefore) {
    ClickNameTitle();
    if (frm_main->qry->Sort().empty()) return false;
  }
  RunAllIdleWork();
  return true;
}

// The places of a step whose bytes match Text's first and last byte (Text n >= 1 bytes), and
// the NULs of the step.
struct TNarrowStep {
#if defined(__SSE2__)
  static constexpr size_t kWidth = 16;
  __m128i First, Last;
  TNarrowStep(const char* Text, size_t n) : First(_mm_set1_epi8(Text[0])), Last(_mm_set1_epi8(Text[n - 1])) {}
  // The places of the kWidth from At, and the NULs among those bytes.
  void Look(const char* At, size_t n, unsigned& Places, unsigned& Nuls) const {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(At));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(At + n - 1));
    Places = static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, First), _mm_cmpeq_epi8(b, Last))));
    Nuls = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(a, _mm_setzero_si128())));
  }
#else
  static constexpr size_t kWidth = 0;  // no step: memmem does it all
  TNarrowStep(const char*, size_t) {}
  void Look(const char*, size_t, unsigned&, unsigned&) const {}
#endif
};
#if defined(__x86_64__)
struct TWideStep {
  static constexpr size_t kWidth = 32;
  __m256i First, Last;
  __attribute__((target("avx2"))) TWideStep(const char* Text, size_t n)
      : First(_mm256_set1_epi8(Text[0])), Last(_mm256_set1_epi8(Text[n - 1])) {}
  __attribute__((target("avx2"))) void Look(const char* At, size_t n, unsigned& Places, unsigned& Nuls) const {
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(At));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(At + n - 1));
    Places = static_cast<unsigned>(
        _mm256_movemask_epi8(_mm256_and_si256(_mm256_cmpeq_epi8(a, First), _mm256_cmpeq_epi8(b, Last))));
    Nuls = static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(a, _mm256_setzero_si256())));
  }
};
#endif

// The rows of a column whose texts (laid one after another in the Size bytes at Base, each
// ended by a NUL, RowEnd the place after each) hold Text (n >= 1 bytes, no NUL): set in
// Found, and counted in Count where not set before; rows from Rows on are none. As a
// search written for speed finds them: steps of places tested at once for the text's
// first and last byte and only those compared whole, 64 bytes a turn; the places found,
// added to the bits of the text bytes, carry into the NUL that ends the text they lie
// in, so that the rows found are the NULs carried into, with no branch a row nor a walk
// from a place to its row. The bytes after the last whole turn are left to memmem.
template <class TStep>
void FindRowsStepped(const char* Base, size_t Size, const size_t* RowEnd, size_t Rows, const char* Text, size_t n,
                     uint64_t* Found, size_t& Count) {
  size_t i = 0, row = 0;  // row: the rows ended before i
  auto mark = [&](size_t r) {
    if (r >= Rows) return;
    uint64_t& word = Found[r >> 6];
    const uint64_t bit = uint64_t(1) << (r & 63);
    Count += !(word & bit);
    word |= bit;
  };
  if constexpr (TStep::kWidth > 0) {
    const TStep step(Text, n);
    uint64_t carry = 0;
    for (; i + 64 + n - 1 <= Size; i += 64) {
      uint64_t places = 0, nuls = 0;
      for (size_t k = 0; k < 64; k += TStep::kWidth) {
        unsigned stepPlaces = 0, stepNuls = 0;
        step.Look(Base + i + k, n, stepPlaces, stepNuls);
        places |= uint64_t(stepPlaces) << k;
        nuls |= uint64_t(stepNuls) << k;
      }
      // Typed texts are short: compared in place, with no call to spill the step's registers.
      for (uint64_t c = n > 2 ? places : 0; c; c &= c - 1) {
        const int b = __builtin_ctzll(c);
        const char* at = Base + i + static_cast<size_t>(b);
        size_t k = 1;
        while (k + 1 < n && at[k] == Text[k]) ++k;
        if (k + 1 < n) places &= ~(uint64_t(1) << b);
      }
      uint64_t sum = 0;
      const bool over = __builtin_add_overflow(~nuls, places, &sum);
      const bool overAgain = __builtin_add_overflow(sum, carry, &sum);
      carry = over || overAgain;
      // The turn's rows found, by their places among the rows it ends, marked at once: a
      // mark a row waited for the one before, on the same word.
      const uint64_t hit = sum & nuls;
      const int ended = __builtin_popcountll(nuls);
      if (hit) {
        uint64_t rows = 0;
        if (hit == nuls) {
          rows = ended == 64 ? ~uint64_t(0) : (uint64_t(1) << ended) - 1;
        } else {
          for (uint64_t f = hit; f; f &= f - 1)
            rows |= uint64_t(1) << __builtin_popcountll(nuls & ((f & (~f + 1)) - 1));
        }
        const int shift = static_cast<int>(row & 63);
        uint64_t& low = Found[row >> 6];
        const uint64_t lowRows = rows << shift;
        Count += static_cast<size_t>(__builtin_popcountll(lowRows & ~low));
        low |= lowRows;
        if (shift && (rows >> (64 - shift))) {
          uint64_t& high = Found[(row >> 6) + 1];
          const uint64_t highRows = rows >> (64 - shift);
          Count += static_cast<size_t>(__builtin_popcountll(highRows & ~high));
          high |= highRows;
        }
      }
      row += static_cast<size_t>(ended);
    }
    // A text found in a row that runs on past the last turn.
    if (carry) mark(row);
  }
  for (size_t at = i; at + n <= Size;) {
    const void* f = memmem(Base + at, Size - at, Text, n);
    if (!f) break;
    const auto pos = static_cast<size_t>(static_cast<const char*>(f) - Base);
    while (RowEnd[row] <= pos) ++row;
    mark(row);
    at = RowEnd[row++];
  }
}
// Each on its own and aligned, so that the loop lies alike against the processor's fetch
// lines in every build: inlined where the build put it, this reference took a quarter
// longer in one build of the same source than in another.
__attribute__((noinline, aligned(64), flatten)) void FindRowsNarrow(const char* Base, size_t Size, const size_t* RowEnd,
                                                                    size_t Rows, const char* Text, size_t n,
                                                                    uint64_t* Found, size_t& Count) {
  FindRowsStepped<TNarrowStep>(Base, Size, RowEnd, Rows, Text, n, Found, Count);
}
#if defined(__x86_64__)
__attribute__((noinline, aligned(64), flatten, target("avx2,popcnt"))) void FindRowsWide(const char* Base, size_t Size,
                                                                                         const size_t* RowEnd,
                                                                                         size_t Rows, const char* Text,
                                                                                         size_t n, uint64_t* Found,
                                                                                         size_t& Count) {
  FindRowsStepped<TWideStep>(Base, Size, RowEnd, Rows, Text, n, Found, Count);
}
#endif

// The rows holding Text (n >= 1 bytes), as FindRowsStepped finds them; the wide step where
// the processor has it, as the product's own search takes it. Written apart from the
// product's own search, so that the reference shares no code with what it is held against.
void FindRows(const std::string& Bytes, const std::vector<size_t>& RowEnd, const std::string& Text,
              std::vector<uint64_t>& Found, size_t& Count) {
  if (Text.empty() || Text.size() > Bytes.size()) return;
#if defined(__x86_64__)
  static const bool wide = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt");
  if (wide)
    return FindRowsWide(Bytes.data(), Bytes.size(), RowEnd.data(), RowEnd.size(), Text.data(), Text.size(),
                        Found.data(), Count);
#endif
  FindRowsNarrow(Bytes.data(), Bytes.size(), RowEnd.data(), RowEnd.size(), Text.data(), Text.size(), Found.data(),
                 Count);
}

// The reference: the book's texts in plain memory, in name order, as a program written
// for this one search keeps them: each searched column's texts (every shown column, as the
// search box's own list names them, then the pinyin joined with the initials) lowered and
// laid one after another in a buffer of the column's own, with the bytes it holds; each
// column that holds every byte of the typed text scanned in one pass (FindRows), the rows
// found marked in the same pass, until every row is found; and every shown text's width, measured
// once when the book is read, the widest of each column among the rows found kept, or
// among all rows, also kept when the book is read, when every row is found (as the
// product knows its widest over every row, a text found everywhere reads no row's widths).
class TPlainBook {
 public:
  TPlainBook(const std::string& dir, HDC dc) {
    sqlite3* db = nullptr;
    sqlite3_open_v2((dir + "Callmere.mdb").c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    RegisterPinyinCollation(db);
    sqlite3_stmt* st = nullptr;
    // The list ends with the row id, which nobody searches or sees.
    const std::string sql =
        GbkToUtf8("select " + frm_main->BuildSelectList() + ",fullpy||py from book order by 姓名 collate pinyin");
    sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr);
    shown_ = std::min(sqlite3_column_count(st) - 2, kMostShown);
    columns_.resize(static_cast<size_t>(shown_) + 1);
    const TAnsiTextMeter meter(dc);
    while (sqlite3_step(st) == SQLITE_ROW) {
      for (int i = 0; i < shown_ + 2; ++i) {
        if (i == shown_) continue;
        const char* t = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
        AnsiString v = t ? Utf8ToGbk(t) : AnsiString();
        if (i < shown_) widths_.push_back(meter.Width(v.data(), static_cast<int>(v.size())));
        TColumn& c = columns_[static_cast<size_t>(std::min(i, shown_))];
        for (char& ch : v) {
          if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch + 32);
          c.Held.set(static_cast<unsigned char>(ch));
        }
        c.Bytes += v;
        c.Bytes += '\0';
        c.RowEnd.push_back(c.Bytes.size());
      }
      ++rows_;
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    for (size_t r = 0; r < rows_; ++r)
      for (int i = 0; i < shown_; ++i)
        widestAll_[i] = std::max(widestAll_[i], widths_[r * static_cast<size_t>(shown_) + static_cast<size_t>(i)]);
    found_.resize((rows_ + 63) / 64);
  }
  // Nanoseconds for the scan and fit of one typed text; Found counts the rows.
  double Run(const AnsiString& typed, size_t& Found) {
    const auto t0 = std::chrono::steady_clock::now();
    std::string lower = typed;
    for (char& c : lower)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    std::fill(found_.begin(), found_.end(), 0);
    // An empty text is held by every row.
    size_t count = lower.empty() ? rows_ : 0;
    for (const TColumn& c : columns_) {
      if (count == rows_) break;
      if (!std::all_of(lower.begin(), lower.end(),
                       [&](char ch) { return c.Held.test(static_cast<unsigned char>(ch)); }))
        continue;
      FindRows(c.Bytes, c.RowEnd, lower, found_, count);
    }
    int widest[kMostShown] = {};
    if (count == rows_) {
      std::copy(widestAll_, widestAll_ + shown_, widest);
    } else {
      for (size_t w = 0; w < found_.size(); ++w)
        for (uint64_t bits = found_[w]; bits; bits &= bits - 1) {
          const size_t r = w * 64 + static_cast<size_t>(__builtin_ctzll(bits));
          const int* width = widths_.data() + r * static_cast<size_t>(shown_);
          for (int i = 0; i < shown_; ++i) widest[i] = std::max(widest[i], width[i]);
        }
    }
    benchmark::DoNotOptimize(widest);
    Found = count;
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count();
  }

 private:
  static constexpr int kMostShown = 32;
  // A searched column: its texts lowered, each ended by a NUL, row after row, where each
  // row's ends; and every byte its texts hold.
  struct TColumn {
    std::string Bytes;
    std::vector<size_t> RowEnd;
    std::bitset<256> Held;
  };
  int shown_ = 0;
  size_t rows_ = 0;
  std::vector<TColumn> columns_;
  std::vector<int> widths_;  // by row, shown_ a row
  int widestAll_[kMostShown] = {};
  std::vector<uint64_t> found_;  // the rows found by a run, a bit each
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
  return TranslateJetSql(
             frm_main->BuildSearchSql(typed), [](const std::string& n) { return frm_main->con1->IsTextColumn(n); },
             false)
      .Sql;
}

// Nanoseconds of processor time all this process's threads have had so far.
double ProcessCpuNs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e9 + static_cast<double>(t.tv_nsec);
}

// One keystroke as a user meets it: the statement, the rows in the data set, every column
// fitted to its content and the paint of the new rows. Counters: rows found, the plain
// scan and fit of the same rows in the same run, and the keystroke as a multiple of it,
// by wall time and by processor time (the keystroke's of all threads).
// Once, SQLite's own rows for the same statement, which the book's must equal.
// Apart so that a profile can pick out the keystroke from the untimed rest of a round.
__attribute__((noinline)) void TypeAndPaint(const char* Typed) {
  frm_main->edt->SetText(Typed);  // the change event searches, fits and paints
  PaintPending();
}

void BM_Keystroke(benchmark::State& state) {
  const int contacts = static_cast<int>(state.range(0));
  const TKeystroke& k = kCases[state.range(1)];
  if (!StartBook(contacts)) {
    state.SkipWithError("the start-up ended");
    return;
  }
  TGridFontDC fontDC;
  TPlainBook plain(BookDir(contacts), fontDC.dc);
  double keystroke = 0, reference = 0, keystrokeCpu = 0, referenceCpu = 0;
  size_t found = 0;
  for (auto _ : state) {
    state.PauseTiming();
    if (!TypeBefore(k)) {
      state.SkipWithError("the title click did not sort");
      break;
    }
    const double c0 = ProcessCpuNs();
    reference += plain.Run(k.Typed, found);
    referenceCpu += ProcessCpuNs() - c0;
    state.ResumeTiming();
    const auto t0 = std::chrono::steady_clock::now();
    const double c1 = ProcessCpuNs();
    TypeAndPaint(k.Typed);
    keystrokeCpu += ProcessCpuNs() - c1;
    keystroke += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count();
  }
  int64_t rows = 0;
  TSqliteAlone(BookDir(contacts)).Run(StatementFor(k.Typed), rows);
  if (frm_main->qry->RecordCount() != rows || static_cast<int64_t>(found) != rows)
    state.SkipWithError("the book, SQLite and the plain scan found different rows");
  const auto rounds = static_cast<double>(state.iterations());
  state.counters["rows"] = static_cast<double>(rows);
  state.counters["plain_ms"] = reference / 1e6 / rounds;
  state.counters["x_plain"] = keystroke / reference;
  state.counters["cpu_ms"] = keystrokeCpu / 1e6 / rounds;
  state.counters["plain_cpu_ms"] = referenceCpu / 1e6 / rounds;
  state.counters["x_plain_cpu"] = keystrokeCpu / referenceCpu;
  StopBook();
}
// The untimed half of each round costs about as much as the timed one, so the rounds
// are counted rather than left to the timer.
BENCHMARK(BM_Keystroke)
    ->ArgNames({"contacts", "case"})
    ->ArgsProduct({{1000, 10000, 100000}, {0, 1, 2, 3, 4, 5}})
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond);
// A million contacts: every one found, after a few, after the full list and after it
// sorted; about 1% and the one letter after the full list.
BENCHMARK(BM_Keystroke)
    ->ArgNames({"contacts", "case"})
    ->ArgsProduct({{1000000}, {0, 2, 3, 4, 5}})
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

// What the first keystroke of a fresh process cost, as the child tells it.
struct TFirstKey {
  double KeyCpu = 0, KeyWall = 0;      // the keystroke: processor time of all threads, and wall
  double IdlePiece = 0;                // processor time of the longest piece of idle work before it
  double WholeWall = 0;                // wall time from the key to its whole answer shown
  double PartRows = 0;                 // the rows the key showed at once (a part of the answer, or all)
  double WholeRows = 0;                // the rows of its whole answer
  double ProcessCpu = 0;               // the child's whole processor time, start-up to exit
  double PeakMemory = 0;               // the child's peak resident memory, in megabytes
  double StartWall = 0, StartCpu = 0;  // the start until the list is painted: wall, and the process's processor time
};

// In a fresh process (this program run again with --first-key CONTACTS AFTER IDLE FD TYPED
// [ONECORE]), on the first processor it may use alone with ONECORE 1:
// the book of CONTACTS started, the write AFTER names done (1 an insert, 2 a delete, 3 an
// import of 1,000 contacts, as those commands write them, 4 the pinyin conversion through
// its command, its questions answered at once; 0 none), then TYPED typed, at once
// as the list appears (or the write is done), or with IDLE after the idle work queued has
// all run, piece by piece as the message loop runs it. A write comes after the idle work
// the start queued, as a user's does: the command is reached through the message loop (a
// menu, a dialog, a confirmation), which runs that work meanwhile. The longest piece is
// told, as a key typed during it waits for it, and the time until the key's answer is whole,
// with the rows the key showed at once and those of the whole answer, and the start's wall
// time until the list is painted with the process's processor time by then (the window a
// user waits for before any key). The figures go back on FD as one line.
int FirstKeyChild(int contacts, int after, bool idle, int fd, const char* typed, bool oneCore) {
  if (oneCore) {
    // Asked before the start: the program sees the processors it may use.
    cpu_set_t cpus;
    if (sched_getaffinity(0, sizeof cpus, &cpus) != 0) return 6;
    for (int c = 0; c < CPU_SETSIZE; ++c)
      if (CPU_ISSET(c, &cpus)) {
        CPU_ZERO(&cpus);
        CPU_SET(c, &cpus);
        break;
      }
    if (sched_setaffinity(0, sizeof cpus, &cpus) != 0) return 6;
  }
  const auto started = std::chrono::steady_clock::now();
  if (!StartBook(contacts, false)) return 3;
  PaintPending();
  const double startCpu = ProcessCpuNs();
  const double startWall = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - started).count();
  double longest = 0;
  auto runIdleWork = [&] {
    for (;;) {
      const double c0 = ProcessCpuNs();
      if (!RunIdleWork()) break;
      longest = std::max(longest, ProcessCpuNs() - c0);
    }
  };
  if (after != 0) runIdleWork();
  if (after == 1 || after == 3) {
    // As the edit dialog and the import store contacts: appended through a query.
    TShortQuery q = OpenShortQuery("select * from book where 1=2");
    if (after == 3) frm_main->con1->BeginTrans();
    for (int i = 0; i < (after == 3 ? 1000 : 1); ++i) {
      q->Append();
      q->FieldByName("姓名")->SetAsString("新联系人" + IntToStr(i));
      q->FieldByName("号码1")->SetAsString("139" + IntToStr(10000000 + i));
      q->Post();
    }
    if (after == 3) frm_main->con1->CommitTrans();
  } else if (after == 2) {
    // As the delete command deletes the current contact of the result.
    frm_main->qry->First();
    frm_main->qry->MoveBy(500);
    frm_main->qry->Delete();
  } else if (after == 4) {
    SetMessageBoxHandler([](const AnsiString&, const AnsiString&, UINT) { return IDOK; });
    frm_main->N_ConvertClick(nullptr);
    SetMessageBoxHandler(nullptr);
  }
  if (idle) runIdleWork();
  const auto t0 = std::chrono::steady_clock::now();
  const double c0 = ProcessCpuNs();
  frm_main->edt->SetText(typed);
  PaintPending();
  const double cpu = ProcessCpuNs() - c0;
  const double wall = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count();
  // A key answered before the book's pinyin was read shows a part of the answer (or the
  // list before it), then the whole once the pinyin is, by the idle work that runs the
  // search again.
  const int partRows = frm_main->qry->RecordCount();
  double whole = wall;
  if (frm_main->AnsweredInPart()) {
    while (frm_main->AnsweredInPart() && RunIdleWork()) {}
    PaintPending();
    whole = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count();
  }
  const std::string line = std::to_string(cpu) + " " + std::to_string(wall) + " " + std::to_string(longest) + " " +
                           std::to_string(whole) + " " + std::to_string(partRows) + " " +
                           std::to_string(frm_main->qry->RecordCount()) + " " + std::to_string(startWall) + " " +
                           std::to_string(startCpu) + "\n";
  if (write(fd, line.data(), line.size()) != static_cast<ssize_t>(line.size())) return 5;
  StopBook();
  return 0;
}

// Runs FirstKeyChild in a fresh process; false when it did not come to its keystroke.
bool RunFirstKey(int contacts, int after, bool idle, const char* typed, bool oneCore, TFirstKey& Out) {
  int fds[2];
  if (pipe(fds) != 0) return false;
  const pid_t pid = SpawnChild("/proc/self/exe",
                               {"grid_search_bench", "--first-key", std::to_string(contacts), std::to_string(after),
                                idle ? "1" : "0", std::to_string(fds[1]), typed, oneCore ? "1" : "0"},
                               {}, fds[0]);
  close(fds[1]);
  const std::string told = ReadToEnd(fds[0]);
  int status = 0;
  struct rusage usage {};
  if (pid < 0 || wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return false;
  Out.ProcessCpu = CpuSecondsOf(usage) * 1e9;
  Out.PeakMemory = static_cast<double>(usage.ru_maxrss) / 1024;
  return std::sscanf(told.c_str(), "%lf %lf %lf %lf %lf %lf %lf %lf", &Out.KeyCpu, &Out.KeyWall, &Out.IdlePiece,
                     &Out.WholeWall, &Out.PartRows, &Out.WholeRows, &Out.StartWall, &Out.StartCpu) == 8;
}

// The first keystroke of a fresh process (a child a round) on a book of 100,000 or
// 1,000,000: "z" (a part of the book), or with whole "1", which every generated
// number holds (the whole book); the book dropped from the page cache before each start
// with cold, as the first start of the day reads it. Typed at once as the list appears or the write is done
// (idle 0), or after the idle work queued (idle 1); after the start-up alone, or after an
// insert, a delete, an import of 1,000 contacts or the pinyin conversion of a book whose
// pinyin was empty, as an import leaves it (untimed); the child on all the processors the
// program may use, or with cores 1 on one of them. Counters by the median of the rounds:
// the keystroke's wall and processor time (all threads), the wall time until its whole
// answer is shown (a key typed before the book's pinyin is read is answered at once without
// it, then whole), the rows shown at once and those of the whole answer (and the rounds
// whose key showed no row where the whole answer has some, which must be none), the
// longest piece of idle work a key typed meanwhile waits for, the start until the list is
// painted (wall, and the process's processor time by then), the child's whole processor
// time and peak resident memory, and the plain scan and fit of the same text in this
// process as the reference (the converted book's pinyin is the one the reference reads).
void BM_FirstKeystroke(benchmark::State& state) {
  const int after = static_cast<int>(state.range(0));
  const bool idle = state.range(1) != 0;
  const int contacts = static_cast<int>(state.range(2));
  const char* typed = state.range(3) != 0 ? "1" : "z";
  const bool cold = state.range(4) != 0;
  const bool oneCore = state.range(5) != 0;
  const std::string dir = BookDir(contacts);
  if (!StartBook(contacts)) {
    state.SkipWithError("the start-up ended");
    return;
  }
  size_t found = 0;
  double referenceCpu = 0;
  {
    TGridFontDC fontDC;
    TPlainBook plain(dir, fontDC.dc);
    for (int i = 0; i < 5; ++i) {
      const double c0 = ProcessCpuNs();
      plain.Run(typed, found);
      referenceCpu = i ? std::min(referenceCpu, ProcessCpuNs() - c0) : ProcessCpuNs() - c0;
    }
  }
  StopBook();
  std::filesystem::copy_file(dir + "Callmere.mdb", dir + "pristine.mdb",
                             std::filesystem::copy_options::overwrite_existing);
  // Each round starts from the book as it was made, or as an import left it.
  std::string source = dir + "pristine.mdb";
  if (after == 4) {
    source = dir + "unconverted.mdb";
    std::filesystem::copy_file(dir + "pristine.mdb", source, std::filesystem::copy_options::overwrite_existing);
    if (!EmptyPinyin(source)) {
      state.SkipWithError("the pinyin could not be emptied");
      return;
    }
  }
  // The book as it was made, for the cases after.
  auto restore = Finally([&] {
    std::filesystem::copy_file(dir + "pristine.mdb", dir + "Callmere.mdb",
                               std::filesystem::copy_options::overwrite_existing);
  });
  std::vector<double> keyCpu, keyWall, piece, process, whole, peak, partRows, wholeRows, startWall, startCpu;
  int emptyParts = 0;
  for (auto _ : state) {
    TFirstKey k;
    CopyBookFile(source, dir + "Callmere.mdb");
    if (cold) EvictBook(dir);
    const bool ran = RunFirstKey(contacts, after, idle, typed, oneCore, k);
    if (!ran) {
      state.SkipWithError("the fresh process did not come to its keystroke");
      return;
    }
    state.SetIterationTime(k.KeyWall / 1e9);
    keyCpu.push_back(k.KeyCpu / 1e6);
    keyWall.push_back(k.KeyWall / 1e6);
    piece.push_back(k.IdlePiece / 1e6);
    process.push_back(k.ProcessCpu / 1e6);
    whole.push_back(k.WholeWall / 1e6);
    peak.push_back(k.PeakMemory);
    partRows.push_back(k.PartRows);
    wholeRows.push_back(k.WholeRows);
    startWall.push_back(k.StartWall / 1e6);
    startCpu.push_back(k.StartCpu / 1e6);
    emptyParts += k.PartRows == 0 && k.WholeRows > 0;
  }
  state.counters["median_ms"] = Median(keyWall);
  state.counters["cpu_ms"] = Median(keyCpu);
  state.counters["idle_piece_ms"] = Median(piece);
  state.counters["process_cpu_ms"] = Median(process);
  state.counters["whole_ms"] = Median(whole);
  state.counters["part_rows"] = Median(partRows);
  state.counters["whole_rows"] = Median(wholeRows);
  state.counters["empty_parts"] = emptyParts;
  state.counters["hwm_mb"] = Median(peak);
  state.counters["start_ms"] = Median(startWall);
  state.counters["start_cpu_ms"] = Median(startCpu);
  state.counters["plain_cpu_ms"] = referenceCpu / 1e6;
  state.counters["x_plain_cpu"] = Median(keyCpu) / (referenceCpu / 1e6);
}
// After every write, "z" on the book of 100,000 cached and on that of 1,000,000 from the
// disk; after the start alone, also the whole book's answer and the other cache, and "z" on
// the book of 1,000,000 on one core (whose pinyin comes with the start's reading of the
// rows, where two cores read it beside).
BENCHMARK(BM_FirstKeystroke)
    ->ArgNames({"after", "idle", "contacts", "whole", "cold", "cores"})
    ->ArgsProduct({{0, 1, 2, 3, 4}, {0, 1}, {100000}, {0}, {0}, {0}})
    ->ArgsProduct({{0}, {0, 1}, {100000}, {1}, {0}, {0}})
    ->ArgsProduct({{0}, {0, 1}, {100000}, {0, 1}, {1}, {0}})
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);
// A child of a million starts for seconds: fewer rounds.
BENCHMARK(BM_FirstKeystroke)
    ->ArgNames({"after", "idle", "contacts", "whole", "cold", "cores"})
    ->ArgsProduct({{0, 1, 2, 3, 4}, {0, 1}, {1000000}, {0}, {1}, {0}})
    ->ArgsProduct({{0}, {0, 1}, {1000000}, {1}, {1}, {0}})
    ->ArgsProduct({{0}, {0, 1}, {1000000}, {0, 1}, {0}, {0}})
    ->ArgsProduct({{0}, {0, 1}, {1000000}, {0}, {0, 1}, {1}})
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

// The parts of a keystroke that finds everyone (the case of BM_Keystroke): 0 the search
// with the widths from fieldset (fitting off), 1 the columns then fitted over the result,
// as the keystroke's fit meets them, 2 the grid's paint of rows it has not drawn before.
void BM_KeystrokePart(benchmark::State& state) {
  const int contacts = static_cast<int>(state.range(0));
  const TKeystroke& k = kCases[state.range(1)];
  const int part = static_cast<int>(state.range(2));
  if (!StartBook(contacts)) {
    state.SkipWithError("the start-up ended");
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    AutoFitColumns = true;
    if (!TypeBefore(k)) {
      state.SkipWithError("the title click did not sort");
      break;
    }
    AutoFitColumns = part == 2;
    if (part == 0) {
      state.ResumeTiming();
      frm_main->edt->SetText(k.Typed);
      continue;
    }
    frm_main->edt->SetText(k.Typed);
    AutoFitColumns = true;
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
    ->ArgNames({"contacts", "case", "part"})
    ->ArgsProduct({{1000, 10000, 100000}, {0, 4, 5}, {0, 1, 2}})
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeystrokePart)
    ->ArgNames({"contacts", "case", "part"})
    ->ArgsProduct({{1000000}, {0, 4, 5}, {0, 1, 2}})
    ->Iterations(5)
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

// The title click's reference: the names as the data set holds them (code page 936 text
// in the records' order, read beforehand), each decorated once with its place in the
// pinyin order as that order is defined: a character's weight (a ranked character after
// every unranked one, by its reading's rank; an unranked one by its code; an ASCII letter
// without case) and, for names of equal weights, the codes; weights, a zero and codes laid
// out as big-endian 16-bit values, so that the bytes compare as the names do. The first
// sixteen bytes are packed in two words beside the record's index, the rest kept apart;
// the indexes then sorted stably by their keys. Written apart from the product's own key,
// so that the reference shares no code with what it is held against.
class TNameSort {
 public:
  explicit TNameSort(std::vector<AnsiString> Names) : names_(std::move(Names)), ranks_(PinyinSortRanks()) {}
  const std::vector<AnsiString>& Names() const { return names_; }
  // The record indexes in ascending name order.
  void Sort(std::vector<uint32_t>& Order) {
    // Made for each sort, as a click's own sort makes them.
    std::vector<TElement> elements;
    elements.reserve(names_.size());
    std::string rests;
    // A name's key: each unit two bytes, and the sixteen bytes past it zeros.
    unsigned char key[4 * kLongestName + 2 + 16];
    for (size_t i = 0; i < names_.size(); ++i) {
      const auto* s = reinterpret_cast<const unsigned char*>(names_[i].data());
      const size_t n = std::min(names_[i].size(), kLongestName);
      size_t chars = 0;
      uint16_t codes[kLongestName];
      for (size_t j = 0; j < n; ++chars) {
        uint32_t c = s[j++], weight = 0;
        if (c >= 0x81 && c <= 0xFE && j < n) {
          const uint32_t trail = s[j++];
          c = c << 8 | trail;
          const uint16_t rank = trail >= 0x40 && trail <= 0xFE ? ranks_[((c >> 8) - 0x81) * 191 + trail - 0x40] : 0;
          weight = rank ? 0xF000 + rank : 0x0200 + c - 0x8100;
        } else {
          if (c >= 'a' && c <= 'z') c -= 32;
          weight = 1 + c;
          c <<= 8;
        }
        key[2 * chars] = static_cast<unsigned char>(weight >> 8);
        key[2 * chars + 1] = static_cast<unsigned char>(weight);
        codes[chars] = static_cast<uint16_t>(c);
      }
      unsigned char* o = key + 2 * chars;
      *o++ = 0;
      *o++ = 0;
      for (size_t k = 0; k < chars; ++k) {
        *o++ = static_cast<unsigned char>(codes[k] >> 8);
        *o++ = static_cast<unsigned char>(codes[k]);
      }
      const auto bytes = static_cast<size_t>(o - key);
      std::memset(o, 0, 16);
      TElement e{{BigEndianWord(key), BigEndianWord(key + 8)}, static_cast<uint32_t>(i), 0, 0};
      if (bytes > 16) {
        e.rest = static_cast<uint32_t>(rests.size());
        e.restSize = static_cast<uint32_t>(bytes - 16);
        rests.append(reinterpret_cast<const char*>(key) + 16, bytes - 16);
      }
      elements.push_back(e);
    }
    std::stable_sort(elements.begin(), elements.end(), [&rests](const TElement& a, const TElement& b) {
      if (a.head[0] != b.head[0]) return a.head[0] < b.head[0];
      if (a.head[1] != b.head[1]) return a.head[1] < b.head[1];
      const int c = std::memcmp(rests.data() + a.rest, rests.data() + b.rest, std::min(a.restSize, b.restSize));
      return c ? c < 0 : a.restSize < b.restSize;
    });
    Order.resize(elements.size());
    for (size_t i = 0; i < elements.size(); ++i) Order[i] = elements[i].index;
  }

 private:
  static uint64_t BigEndianWord(const unsigned char* p) {
    uint64_t w = 0;
    std::memcpy(&w, p, sizeof w);
    return std::endian::native == std::endian::little ? __builtin_bswap64(w) : w;
  }
  // Longer names than the book's column holds are cut.
  static constexpr size_t kLongestName = 64;
  struct TElement {
    uint64_t head[2];
    uint32_t index, rest, restSize;
  };
  std::vector<AnsiString> names_;
  std::vector<uint16_t> ranks_;
};

// The names of the full list in its order, read through SQLite alone from the statement
// the search runs: the book's own values stay as a click meets them (none read yet).
std::vector<AnsiString> ListedNames(int contacts) {
  sqlite3* db = nullptr;
  sqlite3_open_v2((BookDir(contacts) + "Callmere.mdb").c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  RegisterPinyinCollation(db);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, StatementFor("").c_str(), -1, &st, nullptr);
  int name = 0;
  while (name < sqlite3_column_count(st) && sqlite3_column_name(st, name) != GbkToUtf8("姓名")) ++name;
  std::vector<AnsiString> names;
  while (sqlite3_step(st) == SQLITE_ROW) {
    const char* t = reinterpret_cast<const char*>(sqlite3_column_text(st, name));
    names.push_back(t ? Utf8ToGbk(t) : AnsiString());
  }
  sqlite3_finalize(st);
  sqlite3_close(db);
  return names;
}

// A click on the 姓名 title with every contact listed, painted, as the user's clicks come:
// the first (click:1) from the statement's order to ascending, beside the reference's
// decorated stable sort of the same names (TNameSort); the second (click:2) from
// ascending to descending, beside a reverse of the sorted index list (the names are
// unique: no ties). Each round sets up the order the click starts from (untimed: the sort
// taken away, and for the second a first click), then times the click and the reference
// in turn (which goes first alternates). Counters, by the median of the rounds: wall and
// processor time of the whole process for the click (ms, cpu_ms) and the reference
// (ref_ms, ref_cpu_ms), the click as a multiple of the reference in the same round (x_ref,
// x_ref_cpu); the most memory held through the click beyond what was held as it began
// (peak_extra_mb, the largest of the rounds after the first: the mark of the most is set
// back first); for the second click its processor time beside the first click's in the
// same round (x_first_cpu); and for the first click, the process's first, which also
// makes the records of the rows not shown yet: its processor time and the memory it added
// (session_first_cpu_ms, session_first_extra_mb; BM_FirstTitleClick times it as a user
// meets it). The first click's goal is x_ref_cpu at most 2, the second's x_first_cpu at
// most 0.1.
void BM_TitleClickSort(benchmark::State& state) {
  const int contacts = static_cast<int>(state.range(0));
  const bool second = state.range(1) == 2;
  AutoFitColumns = false;
  if (!StartBook(contacts)) {
    state.SkipWithError("the start-up ended");
    return;
  }
  TADOQuery* q = frm_main->qry;
  TDBGridEh* grid = frm_main->DBgrid;
  TColumnEh* nameColumn = grid->ColumnByFieldName("姓名");
  TField* nameField = q->FieldByName("姓名");
  TNameSort sorter(ListedNames(contacts));
  std::vector<uint32_t> ascending, order;
  sorter.Sort(ascending);
  const TPoint title = NameTitle();
  auto click = [&] {
    InjectMouseMove(title.X, title.Y);
    AdvanceClock(1000);  // no double click
    InjectMouseButton(VK_LBUTTON, true);
    InjectMouseButton(VK_LBUTTON, false);
    Application->ProcessMessages();
    PaintPending();
  };
  TPairedRounds rounds;
  std::vector<double> firstCpus;
  double peakExtra = 0, sessionFirstCpu = 0, sessionFirstExtra = 0;
  for (auto _ : state) {
    nameColumn->Title()->SetSortMarker(smNoneEh);
    grid->HostSortMarkingChanged();
    PaintPending();
    if (second) {
      const double c0 = ProcessCpuNs();
      click();
      firstCpus.push_back(ProcessCpuNs() - c0);
    }
    order = second ? ascending : std::vector<uint32_t>();
    RunAllIdleWork();
    // The mark of the most held set back to what is held now.
    std::ofstream("/proc/self/clear_refs") << "5";
    const long before = HighWaterKB();
    auto reference = [&] {
      if (second) std::reverse(order.begin(), order.end());
      else sorter.Sort(order);
      benchmark::DoNotOptimize(order.data());
    };
    const bool sessionFirst = rounds.Walls.empty();
    const TCost product = rounds.Run(click, reference);
    const double extra = static_cast<double>(HighWaterKB() - before) / 1024;
    if (sessionFirst) {
      sessionFirstCpu = product.cpu;
      sessionFirstExtra = extra;
    } else {
      peakExtra = std::max(peakExtra, extra);
    }
    state.SetIterationTime(product.wall);
  }
  // The click's order is the reference's (the names are unique).
  const std::string wanted = second ? "[姓名] DESC" : "[姓名]";
  bool same = WideToAnsi(q->Sort()) == wanted && q->RecordCount() == static_cast<int>(order.size());
  for (size_t i = 0; same && i < order.size(); ++i)
    same = VarToStr(q->RecordValue(static_cast<int>(i), nameField)) == sorter.Names()[order[i]];
  if (!same) state.SkipWithError("the click's order is not the reference's");
  state.counters["rows"] = static_cast<double>(q->RecordCount());
  rounds.Tell(state.counters);
  state.counters["peak_extra_mb"] = peakExtra;
  if (!second) {
    state.counters["session_first_cpu_ms"] = sessionFirstCpu * 1e3;
    state.counters["session_first_extra_mb"] = sessionFirstExtra;
  }
  if (second) state.counters["x_first_cpu"] = Median(rounds.Cpus) * 1e9 / Median(firstCpus);
  nameColumn->Title()->SetSortMarker(smNoneEh);
  grid->HostSortMarkingChanged();
  AutoFitColumns = true;
  StopBook();
}
BENCHMARK(BM_TitleClickSort)
    ->ArgNames({"contacts", "click"})
    ->ArgsProduct({{100000}, {1, 2}})
    ->UseManualTime()
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond);
// A million: fewer rounds.
BENCHMARK(BM_TitleClickSort)
    ->ArgNames({"contacts", "click"})
    ->ArgsProduct({{1000000}, {1, 2}})
    ->UseManualTime()
    ->Iterations(9)
    ->Unit(benchmark::kMillisecond);

// The first click on a title of a fresh process, on the name (column 0), a number
// (column 1: the mobile number, digits) and a text of few values (column 2: the unit).
const char* const kClickedColumns[] = {"姓名", "号码1", "单位"};

// What a click on a title cost the program, seen from outside it as a user's desktop
// sees it: from the click to the title's last change on the screen (its sort's mark, once
// the list is sorted and painted), the wall time and the program's processor time (all
// its threads) meanwhile; to the end of the work it set off (the program quiet again),
// the processor time; and the most memory the program held through it beyond what it
// held as the click came, and its most in all.
struct TClickSeen {
  double Shown = -1, ShownCpu = 0, Cpu = 0, ExtraMB = 0, HwmMB = 0;
};

// A line of a process's status (VmRSS:, VmHWM:) in kB; 0 when not told.
long StatusKB(pid_t Pid, const std::string& Key) {
  std::ifstream status("/proc/" + std::to_string(Pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.compare(0, Key.size(), Key) == 0) return std::atol(line.c_str() + Key.size());
  return 0;
}

// The left button clicked where the pointer stands, and the program watched: Title on
// the screen and the program's processor time, every few milliseconds, until it has had
// less than a few milliseconds in half a second after Title changed. The title's last
// change, not the rows': a sort may leave the first rows as they were, and a hint may
// come over them. Shown stays negative when the title never changed within minutes.
TClickSeen ClickAndWatch(TXKeyboard& Mouse, const TProgramOnX& Program, const TXRect& Title) {
  using TClock = std::chrono::steady_clock;
  TClickSeen seen;
  std::vector<uint32_t> before, now;
  if (!GrabXArea(Mouse.Display(), Title, before)) return seen;
  // The mark of the most held set back to what is held now.
  std::ofstream("/proc/" + std::to_string(Program.Pid()) + "/clear_refs") << "5";
  const long held = StatusKB(Program.Pid(), "VmRSS:");
  const double c0 = CpuSecondsOn(Program.Cpu);
  const auto t0 = TClock::now();
  if (!Mouse.Click()) return seen;
  const auto end = t0 + std::chrono::minutes(5);
  std::deque<std::pair<TClock::time_point, double>> cpus{{t0, c0}};
  while (TClock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
    const auto t = TClock::now();
    const double cpu = CpuSecondsOn(Program.Cpu);
    if (GrabXArea(Mouse.Display(), Title, now) && now != before) {
      seen.Shown = std::chrono::duration<double>(t - t0).count();
      seen.ShownCpu = cpu - c0;
      before.swap(now);
    }
    cpus.emplace_back(t, cpu);
    while (t - cpus.front().first > std::chrono::milliseconds(500)) cpus.pop_front();
    if (seen.Shown >= 0 && t - cpus.front().first >= std::chrono::milliseconds(450) &&
        cpu - cpus.front().second < 0.005) {
      seen.Cpu = cpus.front().second - c0;
      break;
    }
  }
  const long peak = StatusKB(Program.Pid(), "VmHWM:");
  seen.ExtraMB = static_cast<double>(peak - held) / 1024;
  seen.HwmMB = static_cast<double>(peak) / 1024;
  return seen;
}

// The program as a user starts it on 1,000,000 contacts, in its real window (startup_probe
// on the desktop back end, then its message loop), at a user's 1900x1040; its start's idle
// work left to end (the program quiet: a user's first click comes after the list was
// shown), then Column's title clicked twice through the X server, each click's work left
// to end. Told as the window closes: the list's rows, its sort, its order's hash. Empty
// when a step failed.
struct TTwoClicks {
  TClickSeen First, Second;
  std::vector<long> Closing;
};
std::optional<TTwoClicks> ClickTitleTwice(int Contacts, int Column) {
  const std::string dir = BookDir(Contacts);
  WriteWindowSize(dir, 1900, 1040);
  TXKeyboard mouse;
  TProgramOnX book("startup_probe", {dir},
                   {"BRISQUELL_PROBE_BACKEND=sdl", "BRISQUELL_PROBE_RUN=1",
                    "BRISQUELL_PROBE_TITLE=" + GbkToUtf8(kClickedColumns[Column])});
  if (!mouse.Ready() || !book.Shown() || book.More.size() != 4) return std::nullopt;
  if (!AwaitQuiet(book.Cpu, std::chrono::seconds(300))) return std::nullopt;
  const auto left = static_cast<int>(book.More[0]), top = static_cast<int>(book.More[1]);
  const auto right = static_cast<int>(book.More[2]), bottom = static_cast<int>(book.More[3]);
  const TXRect title{left, top, right - left, bottom - top};
  // The click follows the pointer's coming at once, as a hand's does, and the pointer
  // leaves: a pointer left on the list shows its hint. The click is sent once the server
  // has the pointer on the title, so that the program meets the motion before the press
  // whatever the machine's load (a fixed wait stood for that before).
  auto clickTitle = [&] {
    const int x = (left + right) / 2, y = (top + bottom) / 2;
    if (!mouse.MoveTo(x, y) || !mouse.PointerAt(x, y)) return TClickSeen{};
    const TClickSeen seen = ClickAndWatch(mouse, book, title);
    mouse.MoveTo(book.Place.x + book.Place.w + 100, book.Place.y + book.Place.h + 100);
    return seen;
  };
  TTwoClicks clicks;
  const auto firstAt = std::chrono::steady_clock::now();
  clicks.First = clickTitle();
  // Far enough from the first not to make a double click: the program tells one by the
  // time between the presses (half a second), so a wait of time is the condition here.
  std::this_thread::sleep_until(firstAt + std::chrono::seconds(2));
  clicks.Second = clickTitle();
  const std::string told = book.End();
  if (clicks.First.Shown < 0 || clicks.Second.Shown < 0 || told.empty() || told[0] != 'o') return std::nullopt;
  std::istringstream in(told.substr(1));
  for (long n = 0; in >> n;) clicks.Closing.push_back(n);
  return clicks;
}

// The first click's reference: the column's values as the program holds them after its
// start (the table's texts in UTF-8 in the table's row order, each followed by a NUL, and
// the list's rows in the list's order), each read once and decorated with its place in
// the order by which the program sorts texts (Null first, then by the characters'
// weights: an ASCII letter without case, single bytes first, then double-byte characters
// without a pinyin rank by code, then ranked ones by rank; texts of equal weights by
// their codes), and the list's places sorted stably by those keys. Keys are bytes that
// compare as the texts do, as short as the order allows: a tag, each character's weight
// as a token whose first byte tells its length (one byte for ASCII, two for another
// single byte and for a rank, three for an unranked double-byte character's code), a
// zero, and the codes of the ranked characters (the only ones whose weight another
// character shares); their first sixteen bytes in two words beside the place, the rest
// kept apart. Each character's token and code come from one table by code point, made
// beforehand; a text with a character outside it is converted whole first (none in the
// books). Its values, keys and places lie in 2 MB pages, as the program's records and keys
// do; the stable sort's own buffer is the library's to take, as it is for the program's
// sort. Written apart from the product's own sort, so that the reference shares no code
// with what it is held against (the page advice aside, which is the system's).
class TValuesOnceSort {
 public:
  TValuesOnceSort(const std::string& File, const char* Column) : ranks_(PinyinSortRanks()) {
    // The list's order is the statement's, by the book's collation, as the program sets it.
    SetTextSortRanks(ranks_);
    sqlite3* db = nullptr;
    sqlite3_open_v2(File.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    RegisterPinyinCollation(db);
    std::vector<uint32_t> rowOfId;
    sqlite3_stmt* st = nullptr;
    // The arrays the sort reads at random lie in large pages, as the program's records
    // do: their sizes are asked first, so that each is advised before it is written.
    sqlite3_prepare_v2(
        db, GbkToUtf8("select count(*),total(length(cast(" + AnsiString(Column) + " as blob))+1) from book").c_str(),
        -1, &st, nullptr);
    if (sqlite3_step(st) == SQLITE_ROW) {
      const auto rows = static_cast<size_t>(sqlite3_column_int64(st, 0));
      ReserveInLargePages(ids_, rows);
      ReserveInLargePages(off_, rows);
      ReserveInLargePages(list_, rows);
      ReserveInLargePages(bytes_, static_cast<size_t>(sqlite3_column_double(st, 1)));
    }
    sqlite3_finalize(st);
    sqlite3_prepare_v2(db, GbkToUtf8("select id," + AnsiString(Column) + " from book").c_str(), -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW) {
      const auto id = static_cast<size_t>(sqlite3_column_int64(st, 0));
      if (id >= rowOfId.size()) rowOfId.resize(2 * id + 1, 0);
      rowOfId[id] = static_cast<uint32_t>(ids_.size());
      ids_.push_back(static_cast<int64_t>(id));
      const char* t = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
      off_.push_back(t ? static_cast<uint32_t>(bytes_.size()) : kNull);
      if (t) bytes_.insert(bytes_.end(), t, t + std::strlen(t) + 1);
    }
    sqlite3_finalize(st);
    sqlite3_prepare_v2(db,
                       GbkToUtf8("select id from book order by 姓名 collate " + AnsiString(PinyinCollation)).c_str(),
                       -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW) list_.push_back(rowOfId[static_cast<size_t>(sqlite3_column_int64(st, 0))]);
    sqlite3_finalize(st);
    sqlite3_close(db);
    // Each code point of the code page: its token and code.
    chars_.assign(0x10000, 0);
    for (uint32_t c = 0; c < 0x80; ++c) chars_[c] = CharOf(c);
    for (uint32_t lead = 0x81; lead <= 0xFE; ++lead)
      for (uint32_t trail = 0x40; trail <= 0xFE; ++trail) {
        if (trail == 0x7F) continue;
        const char gbk[] = {static_cast<char>(lead), static_cast<char>(trail)};
        const std::string utf8 = GbkToUtf8(AnsiString(gbk, 2));
        const auto* u = reinterpret_cast<const unsigned char*>(utf8.data());
        if (utf8.size() != 3) continue;
        const uint32_t cp = (u[0] & 0x0Fu) << 12 | (u[1] & 0x3Fu) << 6 | (u[2] & 0x3Fu);
        if (!chars_[cp]) chars_[cp] = CharOf(lead << 8 | trail);
      }
  }
  size_t Rows() const { return list_.size(); }
  int64_t IdAt(size_t Place) const { return ids_[list_[Place]]; }
  // The list's places in ascending order of the column (descending: the texts of equal
  // keys still in the list's order).
  void Sort(std::vector<uint32_t>& Order, bool Descending = false) {
    // Made for each sort, as a click's own sort makes them.
    const size_t n = list_.size();
    // Not zeroed first: each is written whole below.
    std::unique_ptr<TElement[]> elements(new TElement[n]);
    AdviseLargePages(elements.get(), n * sizeof(TElement));
    std::string rests;
    unsigned char key[5 * kLongest + 2 + 16];
    // The values lie about their storage as the list's order has them: each text's place
    // asked for some rows ahead, and the text, once its place is known, nearer.
    constexpr size_t kNear = 8, kAhead = 2 * kNear;
    for (size_t i = 0; i < n; ++i) {
      if (i + kAhead < n) __builtin_prefetch(&off_[list_[i + kAhead]]);
      if (i + kNear < n) __builtin_prefetch(bytes_.data() + off_[list_[i + kNear]]);
      const uint32_t off = off_[list_[i]];
      size_t bytes = 0;
      if (off != kNull) {
        const auto* s = reinterpret_cast<const unsigned char*>(bytes_.data()) + off;
        if (!KeyUtf8(s, key, bytes)) KeyConverted(reinterpret_cast<const char*>(s), key, bytes);
      }
      std::memset(key + bytes, 0, 16);
      TElement& e = elements[i];
      e.head[0] = BigEndianWord(key);
      e.head[1] = BigEndianWord(key + 8);
      e.index = static_cast<uint32_t>(i);
      e.rest = e.restSize = 0;
      if (bytes > 16) {
        e.rest = static_cast<uint32_t>(rests.size());
        e.restSize = static_cast<uint32_t>(bytes - 16);
        rests.append(reinterpret_cast<const char*>(key) + 16, bytes - 16);
      }
    }
    auto less = [&rests](const TElement& a, const TElement& b) {
      if (a.head[0] != b.head[0]) return a.head[0] < b.head[0];
      if (a.head[1] != b.head[1]) return a.head[1] < b.head[1];
      const int c = std::memcmp(rests.data() + a.rest, rests.data() + b.rest, std::min(a.restSize, b.restSize));
      return c ? c < 0 : a.restSize < b.restSize;
    };
    if (Descending)
      std::stable_sort(elements.get(), elements.get() + n,
                       [&less](const TElement& a, const TElement& b) { return less(b, a); });
    else std::stable_sort(elements.get(), elements.get() + n, less);
    ReserveInLargePages(Order, n);
    Order.resize(n);
    for (size_t i = 0; i < n; ++i) Order[i] = elements[i].index;
    if (Descending) return;
    // Where neighbours tie, marked once at the sort as the data set's sort marks them for a
    // second click, rather than found again by comparing neighbours' keys at the turn.
    ties_.assign(n, 0);
    for (size_t i = 1; i < n; ++i) ties_[i] = !less(elements[i - 1], elements[i]);
  }
  // The last ascending Sort's Order turned, as a title's second click turns the order shown:
  // the places in the other order, each run of equal keys (ties marked by the sort) back in
  // the list's order (a stable descending sort's).
  void Turn(std::vector<uint32_t>& Order) const {
    const size_t n = Order.size();
    std::reverse(Order.begin(), Order.end());
    for (size_t i = 1; i < n; ++i) {
      if (!ties_[i]) continue;
      size_t j = i + 1;
      while (j < n && ties_[j]) ++j;
      // Sorted places i - 1 to j - 1 tie: turned, they stand at n - j to n - i.
      std::reverse(Order.begin() + static_cast<std::ptrdiff_t>(n - j),
                   Order.begin() + static_cast<std::ptrdiff_t>(n - i + 1));
      i = j;
    }
  }

 private:
  static constexpr uint32_t kNull = UINT32_MAX;
  // Longer texts than the book's columns hold are cut.
  static constexpr size_t kLongest = 255;
  struct TElement {
    uint64_t head[2];
    uint32_t index, rest, restSize;
  };
  // A character by its code: its token's bytes (the first highest) and their count, and
  // for a ranked character its code, else 0.
  uint64_t CharOf(uint32_t code) const {
    uint64_t token = 0, size = 0, ranked = 0;
    if (code < 0x80) {
      token = 1 + (code >= 'a' && code <= 'z' ? code - 32 : code);
      size = 1;
    } else if (code < 0x100) {
      token = 0x8100 | code;
      size = 2;
    } else {
      const uint32_t trail = code & 0xFF;
      const uint16_t rank = trail >= 0x40 && trail <= 0xFE ? ranks_[((code >> 8) - 0x81) * 191 + trail - 0x40] : 0;
      if (rank) {
        token = (0x83 + (rank >> 8)) << 8 | (rank & 0xFF);
        size = 2;
        ranked = code;
      } else {
        token = 0x820000 | code;
        size = 3;
      }
    }
    return ranked << 32 | size << 24 | token;
  }
  // A character's token at O, its code kept in Codes when it is ranked.
  static void Put(uint64_t Char, unsigned char*& O, uint16_t*& Codes) {
    const auto size = static_cast<unsigned>(Char >> 24 & 0xFF);
    if (size == 1) {
      *O++ = static_cast<unsigned char>(Char);
    } else {
      if (size == 3) *O++ = static_cast<unsigned char>(Char >> 16);
      *O++ = static_cast<unsigned char>(Char >> 8);
      *O++ = static_cast<unsigned char>(Char);
    }
    if (const auto code = static_cast<uint16_t>(Char >> 32)) *Codes++ = code;
  }
  // The key's end after its tokens (up to O): a zero, the ranked characters' codes, and
  // no last zero (bytes past a key compare as zeros).
  static size_t End(unsigned char* Key, unsigned char* O, const uint16_t* Codes, const uint16_t* CodesEnd) {
    *O++ = 0;
    for (; Codes < CodesEnd; ++Codes) {
      *O++ = static_cast<unsigned char>(*Codes >> 8);
      *O++ = static_cast<unsigned char>(*Codes);
    }
    while (O[-1] == 0) --O;
    return static_cast<size_t>(O - Key);
  }
  // The key of a NUL-ended UTF-8 text into Key; false where a character lies outside the
  // table.
  bool KeyUtf8(const unsigned char* s, unsigned char* Key, size_t& Bytes) const {
    uint16_t codes[kLongest];
    uint16_t* c = codes;
    unsigned char* o = Key;
    *o++ = 1;
    for (size_t n = 0; *s && n < kLongest; ++n) {
      uint32_t cp = *s++;
      if (cp < 0x80) {
        *o++ = static_cast<unsigned char>(1 + (cp >= 'a' && cp <= 'z' ? cp - 32 : cp));
        continue;
      }
      {
        if (cp >= 0xE0 && cp < 0xF0 && s[0] && s[1]) {
          cp = (cp & 0x0Fu) << 12 | (s[0] & 0x3Fu) << 6 | (s[1] & 0x3Fu);
          s += 2;
        } else {
          return false;
        }
      }
      const uint64_t ch = chars_[cp];
      if (!ch) return false;
      Put(ch, o, c);
    }
    Bytes = End(Key, o, codes, c);
    return true;
  }
  void KeyConverted(const char* s, unsigned char* Key, size_t& Bytes) const {
    const AnsiString text = Utf8ToGbk(s, std::strlen(s));
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    uint16_t codes[kLongest];
    uint16_t* c = codes;
    unsigned char* o = Key;
    *o++ = 1;
    for (size_t j = 0, n = 0; j < text.size() && n < kLongest; ++n) {
      uint32_t ch = p[j++];
      if (ch >= 0x81 && ch <= 0xFE && j < text.size()) ch = ch << 8 | p[j++];
      Put(CharOf(ch), o, c);
    }
    Bytes = End(Key, o, codes, c);
  }
  static uint64_t BigEndianWord(const unsigned char* p) {
    uint64_t w = 0;
    std::memcpy(&w, p, sizeof w);
    return std::endian::native == std::endian::little ? __builtin_bswap64(w) : w;
  }
  std::vector<uint16_t> ranks_;
  std::vector<uint64_t> chars_;
  // By place in the last ascending sort's order: whether it ties with the one before.
  std::vector<char> ties_;
  std::vector<char> bytes_;
  std::vector<uint32_t> off_;   // by table row, kNull for a Null
  std::vector<int64_t> ids_;    // by table row
  std::vector<uint32_t> list_;  // the list's table rows, in its order
};

// The reference in a fresh process of its own, as --first-click-reference CONTACTS COLUMN
// FD: the values read (untimed, as the program's start reads them), then sorted; told:
// processor and wall time (ns), the most memory held through the sort beyond what was
// held as it began and the process's most (MB), the rows, the order's hash, and (untimed)
// the hash of the descending order a second click makes; then the second click's
// reference, the sorted order turned (Turn), its processor and wall time (ns), checked
// against that descending order.
int FirstClickReferenceChild(int contacts, int column, int fd) {
  TValuesOnceSort sorter(BookDir(contacts) + "Callmere.mdb", kClickedColumns[column]);
  std::vector<uint32_t> order;
  std::ofstream("/proc/self/clear_refs") << "5";
  const long before = ResidentKB();
  std::vector<double> figures;
  const TStopwatch watch;
  sorter.Sort(order);
  watch.Tell(figures);
  const long peak = HighWaterKB();
  figures.push_back(static_cast<double>(peak - before) / 1024);
  figures.push_back(static_cast<double>(peak) / 1024);
  figures.push_back(static_cast<double>(order.size()));
  std::vector<uint32_t> turned = order;
  for (const bool descending : {false, true}) {
    if (descending) sorter.Sort(order, true);
    const std::vector<double> hash = OrderHash(order.size(), [&](size_t i) { return sorter.IdAt(order[i]); });
    figures.insert(figures.end(), hash.begin(), hash.end());
  }
  const TStopwatch turning;
  sorter.Turn(turned);
  turning.Tell(figures);
  if (turned != order) return 6;
  return TellFigures(fd, figures) ? 0 : 5;
}

// The first click on a title (the name, a number, a text of few values) of the program at
// 1,000,000 contacts as a user meets it (ClickTitleTwice: a fresh process in its real
// window on an X server, after its start's idle work, the click through the server),
// beside the values-once sort of the same column (TValuesOnceSort) in a fresh process of
// its own, the two in turn each round (which goes first alternates); the second click on
// the same title, which turns the order, beside the first. Counters by the median of the
// rounds: the click's processor time of the whole program, all its threads, to the end of
// the work it set off (cpu_ms) and to the sorted rows on the screen (shown_cpu_ms), the
// wall time to then (ms); the reference's (ref_cpu_ms, ref_ms), the ratios of the rounds
// (x_ref_cpu, x_ref: the goal is x_ref_cpu at most 2), the most memory the click held
// beyond what was held as it began (extra_mb) and the program's most through it (hwm_mb),
// the reference's most beyond its values (ref_extra_mb); the second click's (second_cpu_ms,
// second_ms) and x_first_cpu (its processor time beside the first's: the goal at most
// 0.1), beside the reference's turn of its order (second_ref_cpu_ms, second_ref_ms,
// x_second_ref_cpu). The book's names are those a user's book holds, all in the code page:
// its list's first contact is then the sort's first, current through the first click and
// shown last by the second, at the end of the turned order. Pinned by taskset, the
// children and the X server run on the same processors.
void BM_FirstTitleClick(benchmark::State& state) {
  const int contacts = static_cast<int>(state.range(0));
  const int column = static_cast<int>(state.range(1));
  MakeBook(contacts);
  UseBenchXServer();
  const std::vector<std::string> args = {"--first-click-reference", std::to_string(contacts), std::to_string(column)};
  // Each counter's figures, a round each.
  std::map<std::string, std::vector<double>> rounds;
  for (auto _ : state) {
    std::vector<double> ref;
    std::optional<TTwoClicks> clicks;
    const bool refFirst = rounds["cpu_ms"].size() % 2;
    if (refFirst) ref = RunFiguresChild("grid_search_bench", args);
    clicks = ClickTitleTwice(contacts, column);
    if (!refFirst) ref = RunFiguresChild("grid_search_bench", args);
    if (!clicks || ref.size() != 13) {
      state.SkipWithError("a fresh process did not come to its sort");
      return;
    }
    // The window's closing line: its time, the rows, the sort, the hash.
    const std::vector<long>& closing = clicks->Closing;
    if (closing.size() != 6 || closing[1] != static_cast<long>(ref[4]) || closing[2] != 2 ||
        !std::equal(closing.begin() + 3, closing.end(), ref.begin() + 8,
                    [](long a, double b) { return static_cast<double>(a) == b; })) {
      state.SkipWithError("the clicks' order is not the reference's");
      return;
    }
    const TClickSeen& first = clicks->First;
    const TClickSeen& second = clicks->Second;
    state.SetIterationTime(first.Shown);
    for (const auto& [name, figure] :
         std::initializer_list<std::pair<const char*, double>>{{"cpu_ms", first.Cpu * 1e3},
                                                               {"shown_cpu_ms", first.ShownCpu * 1e3},
                                                               {"ms", first.Shown * 1e3},
                                                               {"extra_mb", first.ExtraMB},
                                                               {"hwm_mb", first.HwmMB},
                                                               {"ref_cpu_ms", ref[0] / 1e6},
                                                               {"ref_ms", ref[1] / 1e6},
                                                               {"ref_extra_mb", ref[2]},
                                                               {"x_ref_cpu", first.Cpu * 1e9 / ref[0]},
                                                               {"x_ref", first.Shown * 1e9 / ref[1]},
                                                               {"second_cpu_ms", second.Cpu * 1e3},
                                                               {"second_ms", second.Shown * 1e3},
                                                               {"x_first_cpu", second.Cpu / first.Cpu},
                                                               {"second_ref_cpu_ms", ref[11] / 1e6},
                                                               {"second_ref_ms", ref[12] / 1e6},
                                                               {"x_second_ref_cpu", second.Cpu * 1e9 / ref[11]},
                                                               {"rows", ref[4]}})
      rounds[name].push_back(figure);
  }
  for (const auto& [name, figures] : rounds) state.counters[name] = Median(figures);
  state.counters["cores"] = UsableCores();
}
// A start of a million and its idle work take seconds: few rounds.
BENCHMARK(BM_FirstTitleClick)
    ->ArgNames({"contacts", "column"})
    ->ArgsProduct({{1000000}, {0, 1, 2}})
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

// The text typed for the narrow list of BM_ReadAfterFirstSort: about 1% of the contacts.
const char* const kNarrowText = "567";

// Every record of the list read after its first sort, in a fresh process, as --read-after-
// sort CONTACTS NARROW FD: the book started headless and its idle work run, with NARROW the
// list the number kNarrowText finds, the 姓名 title clicked and the idle work run, then every
// record read as a caller's code walks a data set (its controls held, First to the end with
// Next, the name's text). Told: the click's and the walk's processor and wall time (ns),
// and the most memory each held beyond what was held as it began (MB); the process's most
// (MB), the records and the bytes of their texts.
int ReadAfterSortChild(int contacts, bool narrow, int fd) {
  if (!StartBook(contacts, false)) return 3;
  RunAllIdleWork();
  if (narrow) {
    frm_main->edt->SetText(kNarrowText);
    PaintPending();
    RunAllIdleWork();
  }
  TADOQuery* q = frm_main->qry;
  std::vector<double> figures;
  auto phase = [&figures](const std::function<void()>& Work) {
    // The mark of the most held set back to what is held now.
    std::ofstream("/proc/self/clear_refs") << "5";
    const long before = ResidentKB();
    const TStopwatch watch;
    Work();
    watch.Tell(figures);
    figures.push_back(static_cast<double>(HighWaterKB() - before) / 1024);
  };
  phase([] {
    ClickNameTitle();
    RunAllIdleWork();
  });
  double rows = 0, bytes = 0;
  phase([&] {
    const TField* name = q->FieldByName("姓名");
    q->DisableControls();
    for (q->First(); !q->Eof(); q->Next()) {
      bytes += static_cast<double>(name->AsString().size());
      ++rows;
    }
    q->EnableControls();
  });
  figures.insert(figures.end(), {static_cast<double>(HighWaterKB()) / 1024, rows, bytes});
  StopBook();
  return TellFigures(fd, figures) ? 0 : 5;
}

// BM_ReadAfterFirstSort's reference, as --read-after-sort-reference CONTACTS NARROW FD: the
// list's columns read from the book through SQLite alone (untimed), the names converted to
// the code page and kept in the table's row order, the list's rows (NARROW: those with
// kNarrowText in a listed column) in the order of the names by the book's collation; then
// every row's name copied in that order into a string of its own, as a field's text is.
// Told: the copy's processor and wall time (ns), the rows and the bytes.
int ReadAfterSortReferenceChild(int contacts, bool narrow, int fd) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2((BookDir(contacts) + "Callmere.mdb").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
    return 3;
  SetTextSortRanks(PinyinSortRanks());
  RegisterPinyinCollation(db);
  std::string columns;
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, GbkToUtf8("select Field_Name from FieldSet where iFDisp order by show_order").c_str(), -1, &st,
                     nullptr);
  while (sqlite3_step(st) == SQLITE_ROW)
    columns += "[" + std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))) + "],";
  sqlite3_finalize(st);
  columns += "id";
  sqlite3_prepare_v2(
      db, ("select " + columns + " from book order by " + GbkToUtf8("姓名") + " collate " + PinyinCollation).c_str(),
      -1, &st, nullptr);
  const int width = sqlite3_column_count(st);
  int name = 0;
  while (name < width && sqlite3_column_name(st, name) != "[" + GbkToUtf8("姓名") + "]" &&
         sqlite3_column_name(st, name) != GbkToUtf8("姓名"))
    ++name;
  if (name == width) return 4;
  // By row of the table (its id), the list's order apart.
  std::vector<AnsiString> names;
  std::vector<uint32_t> order;
  while (sqlite3_step(st) == SQLITE_ROW) {
    bool found = !narrow;
    for (int c = 0; c + 1 < width && !found; ++c) {
      const char* t = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
      found = t && std::strstr(t, kNarrowText);
    }
    const auto id = static_cast<size_t>(sqlite3_column_int64(st, width - 1));
    if (id >= names.size()) names.resize(2 * id + 1);
    const char* t = reinterpret_cast<const char*>(sqlite3_column_text(st, name));
    names[id] = t ? Utf8ToGbk(t) : AnsiString();
    if (found) order.push_back(static_cast<uint32_t>(id));
  }
  sqlite3_finalize(st);
  sqlite3_close(db);
  std::vector<double> figures;
  double bytes = 0;
  const TStopwatch watch;
  for (const uint32_t id : order) {
    const AnsiString copy = names[id];
    bytes += static_cast<double>(copy.size());
  }
  watch.Tell(figures);
  figures.insert(figures.end(), {static_cast<double>(order.size()), bytes});
  return TellFigures(fd, figures) ? 0 : 5;
}

// Every record of the list read after its first sort (a title click), as a caller's code
// walks a data set (its controls held, First to the end with Next, the name's text): the
// program on 1,000,000 contacts started headless in a fresh process each round, every
// contact listed (narrow:0) or the about 1% a number finds (narrow:1); beside the plain copy
// of the same texts in the same order (ReadAfterSortReferenceChild) in a fresh process of
// its own, the two in turn each round. Counters by the median of the rounds: the walk's
// processor and wall time (read_cpu_ms, read_ms) and the most memory it held beyond what
// was held as it began (read_extra_mb); the click's before it (click_cpu_ms, click_ms,
// click_extra_mb) and the two together (path_cpu_ms); the process's most (hwm_mb); the
// reference's (ref_read_cpu_ms, ref_read_ms) and the walk beside it (x_ref_read_cpu,
// x_ref_read), the records and the texts' bytes, which the two must share.
void BM_ReadAfterFirstSort(benchmark::State& state) {
  const int contacts = static_cast<int>(state.range(0));
  const bool narrow = state.range(1) != 0;
  MakeBook(contacts);
  const std::vector<std::string> args = {std::to_string(contacts), narrow ? "1" : "0"};
  std::map<std::string, std::vector<double>> rounds;
  for (auto _ : state) {
    std::vector<double> product, ref;
    const bool refFirst = rounds["read_cpu_ms"].size() % 2;
    auto runRef = [&] {
      ref = RunFiguresChild("grid_search_bench", {"--read-after-sort-reference", args[0], args[1]});
    };
    if (refFirst) runRef();
    product = RunFiguresChild("grid_search_bench", {"--read-after-sort", args[0], args[1]});
    if (!refFirst) runRef();
    if (product.size() != 9 || ref.size() != 4) {
      state.SkipWithError("a fresh process did not come to its walk");
      return;
    }
    if (product[7] != ref[2] || product[8] != ref[3]) {
      state.SkipWithError("the walk's texts are not the reference's");
      return;
    }
    state.SetIterationTime(product[4] / 1e9);
    for (const auto& [name, figure] :
         std::initializer_list<std::pair<const char*, double>>{{"click_cpu_ms", product[0] / 1e6},
                                                               {"click_ms", product[1] / 1e6},
                                                               {"click_extra_mb", product[2]},
                                                               {"read_cpu_ms", product[3] / 1e6},
                                                               {"read_ms", product[4] / 1e6},
                                                               {"read_extra_mb", product[5]},
                                                               {"path_cpu_ms", (product[0] + product[3]) / 1e6},
                                                               {"hwm_mb", product[6]},
                                                               {"ref_read_cpu_ms", ref[0] / 1e6},
                                                               {"ref_read_ms", ref[1] / 1e6},
                                                               {"x_ref_read_cpu", product[3] / ref[0]},
                                                               {"x_ref_read", product[4] / ref[1]},
                                                               {"rows", product[7]},
                                                               {"bytes", product[8]}})
      rounds[name].push_back(figure);
  }
  for (const auto& [name, figures] : rounds) state.counters[name] = Median(figures);
}
BENCHMARK(BM_ReadAfterFirstSort)
    ->ArgNames({"contacts", "narrow"})
    ->ArgsProduct({{1000000}, {0, 1}})
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if ((argc == 7 || argc == 8) && std::string(argv[1]) == "--first-key")
    return FirstKeyChild(std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]) != 0, std::atoi(argv[5]), argv[6],
                         argc == 8 && std::atoi(argv[7]) != 0);
  if (argc == 5 && std::string(argv[1]) == "--first-click-reference")
    return FirstClickReferenceChild(std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]));
  if (argc == 5 && std::string(argv[1]) == "--read-after-sort")
    return ReadAfterSortChild(std::atoi(argv[2]), std::atoi(argv[3]) != 0, std::atoi(argv[4]));
  if (argc == 5 && std::string(argv[1]) == "--read-after-sort-reference")
    return ReadAfterSortReferenceChild(std::atoi(argv[2]), std::atoi(argv[3]) != 0, std::atoi(argv[4]));
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
