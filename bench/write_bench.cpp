// One write of the contact book as a user makes it, the first of a fresh process, over
// books of 100,000 and 1,000,000 contacts with the whole list shown or a narrow search:
// a new contact saved through the edit dialog, a contact's number changed and saved, a
// contact deleted through the command; the edit dialog's opening, the first and a later
// one; each beside SQLite alone doing the same on the same file in the same process.
// And the most memory the pinyin conversion (拼音转换) of a million holds.
#include "app/IMCode.h"
#include "app/U_Edit.h"
#include "app/main.h"
#include "bench/book.h"
#include "framed/rzedit.h"
#include "platform/core/encoding.h"
#include "platform/core/idlework.h"
#include "platform/core/owned.h"
#include "platform/core/sysutils.h"
#include "platform/data/sqlitetext.h"
#include "platform/host/host.h"
#include "platform/vcl/forms.h"
#include "platform/win/clock.h"
#include "platform/win/input.h"
#include "platform/winctrls/winctrls.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string BookDir(int contacts) {
  return (std::filesystem::temp_directory_path() / ("brisquell-write-book-" + std::to_string(contacts))).string() + "/";
}

// The book of that size as made, kept for every round beside the one a round writes.
std::string PristineBook(int contacts) {
  static std::set<int> made;
  const std::string dir = BookDir(contacts);
  if (made.insert(contacts).second || !std::filesystem::exists(dir + "pristine.mdb")) {
    MakeBenchBook(dir, {contacts, 11, true, true});
    std::filesystem::rename(dir + "Callmere.mdb", dir + "pristine.mdb");
  }
  return dir + "pristine.mdb";
}

// The book with its pinyin emptied, as an import leaves the contacts it adds: the
// conversion then writes every row.
std::string UnconvertedBook(int contacts) {
  static std::set<int> made;
  const std::string file = BookDir(contacts) + "unconverted.mdb";
  const std::string pristine = PristineBook(contacts);
  if (!made.insert(contacts).second && std::filesystem::exists(file)) return file;
  std::filesystem::copy_file(pristine, file, std::filesystem::copy_options::overwrite_existing);
  sqlite3* db = nullptr;
  if (sqlite3_open(file.c_str(), &db) != SQLITE_OK ||
      sqlite3_exec(db, "update book set fullpy=null,py=null", nullptr, nullptr, nullptr) != SQLITE_OK)
    std::abort();
  sqlite3_close(db);
  return file;
}

// The book in the round's folder started headless in a window of 1920x1080 (the search
// Shown typed), then left until the start's work is all done, as a user's command comes
// after it: the copy's readings apart ended, the idle work run.
bool StartBook(int contacts, const char* Shown) {
  if (!StartHeadlessBook(BookDir(contacts))) return false;
  frm_main->edt->SetText(Shown);
  Application->ProcessMessages();
  while (frm_main->con1->TableCopy() && frm_main->con1->TableCopy()->ReadingApart(100)) RunAllIdleWork();
  RunAllIdleWork();
  return true;
}

void StopBook() { StopHeadlessBook(); }

// What a round measures.
enum TWriteCase {
  wcInsert,   // a new contact typed into the edit dialog and saved
  wcSave,     // a contact opened in the edit dialog, a number changed and saved
  wcDelete,   // the current contact deleted by the command, its question answered
  wcOpen,     // the edit dialog opened on a contact, then on another
  wcOpenNew,  // the edit dialog opened for a new contact, then again
};

// SQLite alone on the same file: a connection of its own, set as the program sets its
// own (the durability of its commits), opened untimed; each statement prepared, bound
// and stepped to its end, its columns read as text, timed.
class TSqliteAlone {
 public:
  explicit TSqliteAlone(const std::string& File) {
    if (sqlite3_open_v2(File.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) std::abort();
    RegisterPinyinCollation(db_);
    sqlite3_busy_timeout(db_, 5000);
    sqlite3_exec(db_, "PRAGMA synchronous=EXTRA", nullptr, nullptr, nullptr);
  }
  ~TSqliteAlone() { sqlite3_close(db_); }
  // False when SQLite refused it.
  bool Run(const AnsiString& Sql, const std::vector<AnsiString>& Texts, int64_t Id, std::vector<double>& Figures) {
    const TStopwatch timer;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_, GbkToUtf8(Sql).c_str(), -1, &st, nullptr) != SQLITE_OK) return false;
    int k = 0;
    for (const AnsiString& t : Texts) {
      const std::string u = GbkToUtf8(t);
      sqlite3_bind_text(st, ++k, u.data(), static_cast<int>(u.size()), SQLITE_TRANSIENT);
    }
    if (Id) sqlite3_bind_int64(st, ++k, Id);
    int rc;
    size_t bytes = 0;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW)
      for (int i = 0; i < sqlite3_column_count(st); ++i) {
        sqlite3_column_text(st, i);
        bytes += static_cast<size_t>(sqlite3_column_bytes(st, i));
      }
    sqlite3_finalize(st);
    benchmark::DoNotOptimize(bytes);
    timer.Tell(Figures);
    return rc == SQLITE_DONE;
  }

 private:
  sqlite3* db_ = nullptr;
};

// The contact the shown list has at Place, its name and key.
std::pair<AnsiString, int64_t> ShownContact(int Place) {
  TADOQuery* q = frm_main->qry;
  q->First();
  q->MoveBy(Place);
  return {q->FieldByName("姓名")->AsString(), q->FieldByName("id")->AsLargeInt()};
}

// The edit dialog opened as the commands open it (created, shown, painted).
TOwned<Tfrm_edit> OpenEditDialog(const AnsiString& Target) {
  EditTarget = Target;
  TOwned<Tfrm_edit> e(TCustomForm::Create<Tfrm_edit>(nullptr));
  e->Show();
  RedrawWindow(e->Handle(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
  return e;
}

// In a fresh process (this program run again with --write CASE CONTACTS SHOWN FD): the
// book of CONTACTS started with the list SHOWN (0 every contact, 1 the search "567", about
// 1%), the case measured, then SQLite alone doing the same to the same file (another
// contact). The processor time of all threads and the wall time of each, in nanoseconds,
// go back on FD as one line: the program's, SQLite's, and for an opening a later one's.
int WriteChild(int Case, int contacts, bool narrow, int fd) {
  if (!StartBook(contacts, narrow ? "567" : "")) return 3;
  SetMessageBoxHandler([](const AnsiString&, const AnsiString&, UINT) { return IDOK; });
  std::vector<double> figures;
  const auto [name, id] = ShownContact(500);
  const auto [otherName, otherId] = ShownContact(501);
  TSqliteAlone alone(BookDir(contacts) + "Callmere.mdb");
  bool done = false;
  switch (static_cast<TWriteCase>(Case)) {
    case wcInsert:
    case wcSave: {
      TOwned<Tfrm_edit> e = OpenEditDialog(Case == wcInsert ? AnsiString(kNewContact) : name);
      TDataSet* q = e->qry1;
      if (Case == wcInsert) {
        q->FieldByName("姓名")->SetAsString("新联系人甲");
        q->FieldByName("号码1")->SetAsString("13912345678");
      } else {
        q->FieldByName("号码2")->SetAsString("13912345678");
      }
      RunAllIdleWork();
      const TStopwatch timer;
      e->btn_okClick(nullptr);
      timer.Tell(figures);
      if (e->ModalResult() != mrOk) return 4;
      done = Case == wcInsert ? alone.Run("insert into book (姓名,号码1,py,fullpy) values (?,?,?,?)",
                                          {"新联系人乙", "13912345678", GetPinyin("新联系人乙", 4, 255),
                                           GetPinyin("新联系人乙", 1, 255)},
                                          0, figures)
                              : alone.Run("update book set 号码2=? where id=?", {"13912345678"}, otherId, figures);
      break;
    }
    case wcDelete: {
      frm_main->qry->First();
      frm_main->qry->MoveBy(500);
      const TStopwatch timer;
      frm_main->N_delClick(nullptr);
      timer.Tell(figures);
      done = alone.Run("delete from book where id=?", {}, otherId, figures);
      break;
    }
    case wcOpen:
    case wcOpenNew: {
      std::vector<double> later;
      for (int round = 0; round < 2; ++round) {
        const AnsiString target = Case == wcOpenNew ? AnsiString(kNewContact) : round ? otherName : name;
        const TStopwatch timer;
        TOwned<Tfrm_edit> e = OpenEditDialog(target);
        timer.Tell(round ? later : figures);
        e.reset();
        RunAllIdleWork();
      }
      done = Case == wcOpenNew ? alone.Run("select * from book where 1=2", {}, 0, figures)
                               : alone.Run("select * from book where 姓名=?", {otherName}, 0, figures);
      figures.insert(figures.end(), later.begin(), later.end());
      break;
    }
  }
  if (!done) return 4;
  if (!TellFigures(fd, figures)) return 5;
  SetMessageBoxHandler(nullptr);
  StopBook();
  return 0;
}

// In a fresh process (--convert CONTACTS FD): the book started with every contact shown,
// then the pinyin conversion through its command, its questions answered. Back on FD: the
// most memory held by the start, the memory held as the command began and the most held
// while it ran (kB; the mark of the most is set back to what is held first, so that the
// start's own does not hide the command's), and the command's processor and wall time (ns).
int ConvertChild(int contacts, int fd) {
  if (!StartBook(contacts, "")) return 3;
  const long started = HighWaterKB();
  std::ofstream("/proc/self/clear_refs") << "5";
  SetMessageBoxHandler([](const AnsiString&, const AnsiString&, UINT) { return IDOK; });
  std::vector<double> figures{static_cast<double>(started), static_cast<double>(HighWaterKB())};
  const TStopwatch timer;
  frm_main->N_ConvertClick(nullptr);
  timer.Tell(figures);
  figures.insert(figures.begin() + 2, static_cast<double>(HighWaterKB()));
  SetMessageBoxHandler(nullptr);
  if (!TellFigures(fd, figures)) return 5;
  StopBook();
  return 0;
}

// Runs this program again with Args and FD appended: the figures it told, or none when it
// did not end well.
std::vector<double> RunChild(std::vector<std::string> Args) { return RunFiguresChild("write_bench", std::move(Args)); }

// One write or opening (case, shown list, contacts), each round in a fresh process on the
// book as made. Counters by the median of the rounds: the program's processor time (all
// threads) and wall time, SQLite alone's for the same, and the program's as a multiple of
// it; for an opening, a later one's.
void BM_Write(benchmark::State& state) {
  const int Case = static_cast<int>(state.range(0));
  const bool narrow = state.range(1) != 0;
  const int contacts = static_cast<int>(state.range(2));
  const std::string pristine = PristineBook(contacts);
  const bool opening = Case == wcOpen || Case == wcOpenNew;
  std::vector<std::vector<double>> rounds(opening ? 6 : 4);
  for (auto _ : state) {
    CopyBookFile(pristine, BookDir(contacts) + "Callmere.mdb");
    const std::vector<double> f =
        RunChild({"--write", std::to_string(Case), std::to_string(contacts), narrow ? "1" : "0"});
    if (f.size() != rounds.size()) {
      state.SkipWithError("the fresh process did not come to its end");
      return;
    }
    for (size_t i = 0; i < f.size(); ++i) rounds[i].push_back(f[i] / 1e6);
    state.SetIterationTime(f[1] / 1e9);
  }
  const char* const names[] = {"cpu_ms", "wall_ms", "ref_cpu_ms", "ref_wall_ms", "later_cpu_ms", "later_wall_ms"};
  for (size_t i = 0; i < rounds.size(); ++i) state.counters[names[i]] = Median(rounds[i]);
  state.counters["x_ref_cpu"] = Median(rounds[0]) / Median(rounds[2]);
  state.counters["x_ref_wall"] = Median(rounds[1]) / Median(rounds[3]);
  // The goal: at most three times SQLite alone and 16 ms.
  state.counters["goal_cpu_ms"] = 3 * Median(rounds[2]) + 16;
}
BENCHMARK(BM_Write)
    ->ArgNames({"case", "narrow", "contacts"})
    ->ArgsProduct({{wcInsert, wcSave, wcDelete, wcOpen, wcOpenNew}, {0, 1}, {100000}})
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);
// A child of a million starts for seconds: fewer rounds.
BENCHMARK(BM_Write)
    ->ArgNames({"case", "narrow", "contacts"})
    ->ArgsProduct({{wcInsert, wcSave, wcDelete, wcOpen, wcOpenNew}, {0, 1}, {1000000}})
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

// The pinyin conversion of a million contacts whose pinyin was emptied (every row written),
// each round in a fresh process. Counters by the median of the rounds, the memory the
// largest: the most memory the program held (its VmHWM) through the start, what it held as
// the conversion began, the most it held through the conversion, and that beside the
// start's; the conversion's processor and wall time beside SQLite alone making the same
// rows' pinyin (ConvertThroughSqlite), and as a multiple of it.
void BM_ConvertMemory(benchmark::State& state) {
  const int contacts = static_cast<int>(state.range(0));
  const std::string source = UnconvertedBook(contacts);
  const std::string reference = BookDir(contacts) + "reference.mdb";
  long started = 0, before = 0, held = 0;
  std::vector<double> cpu, wall, refCpu, refWall;
  for (auto _ : state) {
    CopyBookFile(source, BookDir(contacts) + "Callmere.mdb");
    const std::vector<double> f = RunChild({"--convert", std::to_string(contacts)});
    if (f.size() != 5) {
      state.SkipWithError("the fresh process did not come to its end");
      return;
    }
    started = std::max(started, static_cast<long>(f[0]));
    before = std::max(before, static_cast<long>(f[1]));
    held = std::max(held, static_cast<long>(f[2]));
    cpu.push_back(f[3] / 1e6);
    wall.push_back(f[4] / 1e6);
    state.SetIterationTime(f[4] / 1e9);
    CopyBookFile(source, reference);
    std::vector<double> r;
    const TStopwatch timer;
    ConvertThroughSqlite(reference);
    timer.Tell(r);
    refCpu.push_back(r[0] / 1e6);
    refWall.push_back(r[1] / 1e6);
  }
  state.counters["start_hwm_mb"] = static_cast<double>(started) / 1024.0;
  state.counters["before_mb"] = static_cast<double>(before) / 1024.0;
  state.counters["hwm_mb"] = static_cast<double>(held) / 1024.0;
  state.counters["x_start_hwm"] = static_cast<double>(held) / static_cast<double>(std::max(1L, started));
  CountTimesBesideReference(state, cpu, wall, refCpu, refWall);
}
BENCHMARK(BM_ConvertMemory)
    ->ArgName("contacts")
    ->Arg(1000000)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (argc == 6 && std::string(argv[1]) == "--write")
    return WriteChild(std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]) != 0, std::atoi(argv[5]));
  if (argc == 4 && std::string(argv[1]) == "--convert") return ConvertChild(std::atoi(argv[2]), std::atoi(argv[3]));
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
