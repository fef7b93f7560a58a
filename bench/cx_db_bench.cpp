// The data-set controller in grid mode over 100,000 contacts in SQLite: opening (the
// query through the ADO layer and the controller bound to it, on a fresh connection,
// which reads the rows the window shows, and on one that has read the table before)
// and scrolling from the first record to the last a page at a time, reading every cell
// of each page as a view paints it. Beside them, SQLite alone reads the same rows, in
// the same run.
//
// The first opening is a fresh process's: each round starts this program again as a
// child that opens once (after the database file is cached, as a start of the day's
// second run finds it), beside a child in which SQLite alone opens the file and reads
// the rows that opening shows, the window's page. Each child reports the opening's wall
// time and its process CPU time (every thread, getrusage); the figures are the
// children's, through manual time, with their ratios to SQLite's.
#include "bench/sqlite_steps.h"
#include "cx/data/cxDBData.h"

#include "platform/core/encoding.h"
#include "platform/core/idlework.h"
#include "platform/core/sysutils.h"
#include "platform/data/adodb.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kContacts = 100000;
constexpr int kPage = 100;
const char* const kSql = "select id, name, grp, phone, city, age, note from contacts order by id";
const char* const kColumns[] = {"id", "name", "grp", "phone", "city", "age", "note"};

std::string g_dir;
// A child's database, made by its parent.
AnsiString g_childDatabase;

AnsiString Database() {
  if (!g_childDatabase.empty()) return g_childDatabase;
  static const AnsiString file = [] {
    char tmpl[] = "/tmp/brisquell-cxdb-XXXXXX";
    g_dir = mkdtemp(tmpl);
    const AnsiString f = FromHostPath(g_dir) + "/book.mdb";
    sqlite3* db = nullptr;
    sqlite3_open(HostPath(f).c_str(), &db);
    sqlite3_exec(db,
                 "create table contacts (id integer primary key, name varchar(50), grp integer, phone varchar(20), "
                 "city varchar(20), age integer, note varchar(50)); BEGIN",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "insert into contacts values (?,?,?,?,?,?,?)", -1, &st, nullptr);
    const char* cities[] = {"北京", "上海", "广州", "深圳", "杭州"};
    for (int id = 1; id <= kContacts; ++id) {
      const std::string name = AnsiToUtf8("联系人" + IntToStr(id));
      const std::string phone = "138" + std::to_string(10000000 + id);
      const std::string city = AnsiToUtf8(cities[id % 5]);
      sqlite3_bind_int(st, 1, id);
      sqlite3_bind_text(st, 2, name.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_int(st, 3, id % 50 + 1);
      sqlite3_bind_text(st, 4, phone.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(st, 5, city.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_int(st, 6, 18 + id % 60);
      if (id % 3) sqlite3_bind_text(st, 7, AnsiToUtf8("备注").c_str(), -1, SQLITE_TRANSIENT);
      else sqlite3_bind_null(st, 7);
      sqlite3_step(st);
      sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return f;
  }();
  return file;
}

class TItemOfBench : public TObject {
  BRI_CLASS(TItemOfBench, TObject)
};

class TBenchDBController : public TcxDBDataController {
  BRI_CLASS(TBenchDBController, TcxDBDataController)
 public:
  explicit TBenchDBController(TComponent* AOwner) : TcxDBDataController(AOwner) {}
  ~TBenchDBController() override {
    for (TItemOfBench* i : items) i->Free();
  }
  TObject* GetItem(int AIndex) override { return items.at(static_cast<size_t>(AIndex)); }
  std::vector<TItemOfBench*> items;

  static TBenchDBController* New(bool AGridMode) {
    auto* c = Create<TBenchDBController>(nullptr);
    c->DataModeController()->SetGridMode(AGridMode);
    c->DataModeController()->SetGridModeBufferCount(kPage);
    for (const char* name : kColumns) {
      c->items.push_back(new TItemOfBench());
      c->AddItem(c->items.back());
      c->ChangeFieldName(static_cast<int>(c->items.size()) - 1, name);
    }
    c->SetKeyFieldNames("id");
    return c;
  }
  // Every cell of every row, as a view paints the page.
  size_t ReadPage() {
    size_t bytes = 0;
    for (int row = 0; row < GetRowCount(); ++row) {
      int record = GetRowInfo(row).RecordIndex;
      for (int item = 0; item < GetItemCount(); ++item) bytes += GetDisplayText(record, item).size();
    }
    return bytes;
  }
};

TADOConnection* NewConnection() {
  auto* con = new TADOConnection(nullptr);
  con->SetLoginPrompt(false);
  con->SetConnectionString("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + Database() + ";");
  con->Open();
  return con;
}

TADOQuery* NewQuery(TADOConnection* ACon) {
  auto* q = new TADOQuery(nullptr);
  q->SetConnection(ACon);
  q->SetCursorType(ctStatic);
  q->SQL()->SetText(kSql);
  return q;
}

// The opening a view makes: the query and the controller in grid mode bound to it, the
// first page read.
struct TOpened {
  TADOQuery* q = nullptr;
  TDataSource* source = nullptr;
  TBenchDBController* c = nullptr;
  size_t bytes = 0;
  void Free() {
    c->Free();
    source->Free();
    q->Free();
  }
};

TOpened OpenOnce(TADOConnection* ACon) {
  TOpened o;
  o.q = NewQuery(ACon);
  o.source = new TDataSource(nullptr);
  o.source->SetDataSet(o.q);
  o.c = TBenchDBController::New(true);
  o.q->Open();
  o.c->SetDataSource(o.source);
  o.bytes = o.c->ReadPage();
  return o;
}

// Opening: the query and the controller in grid mode bound to it, the first page read.
void Open(benchmark::State& state, bool AFreshConnection) {
  TADOConnection* shared = AFreshConnection ? nullptr : NewConnection();
  if (shared) {
    // The program falls idle after opening: the rest of the rows are read then, and the
    // connection's copy of the table made.
    TADOQuery* warm = NewQuery(shared);
    warm->Open();
    RunAllIdleWork();
    warm->Free();
  }
  size_t bytes = 0;
  for (auto _ : state) {
    TADOConnection* con = shared ? shared : NewConnection();
    TOpened o = OpenOnce(con);
    bytes += o.bytes;
    state.PauseTiming();
    o.Free();
    if (!shared) con->Free();
    state.ResumeTiming();
  }
  benchmark::DoNotOptimize(bytes);
  if (shared) shared->Free();
}

void OpenGridModeFreshConnection(benchmark::State& state) { Open(state, true); }

// ---------------------------------------------------------------------------------
// In a fresh process

double CpuSeconds() {
  struct rusage u {};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// The child's side: one opening (or SQLite's reading) timed, reported on standard output
// as "<wall seconds> <cpu seconds> <bytes>"; the process ends without freeing.
int RunChild(const char* AWhat) {
  const auto t0 = std::chrono::steady_clock::now();
  const double cpu0 = CpuSeconds();
  size_t bytes = 0;
  if (std::strcmp(AWhat, "open") == 0) {
    bytes = OpenOnce(NewConnection()).bytes;
  } else {
    sqlite3* db = nullptr;
    sqlite3_open_v2(HostPath(Database()).c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, kSql, -1, &st, nullptr);
    StepAsText(st, bytes, kPage);
    sqlite3_finalize(st);
  }
  const double cpu = CpuSeconds() - cpu0;
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  std::printf("%.9f %.9f %zu\n", wall, cpu, bytes);
  std::fflush(stdout);
  std::_Exit(bytes > 0 ? 0 : 1);
}

struct TChildFigures {
  double wall = -1, cpu = -1;
};

// This program started again as a child doing AWhat once.
TChildFigures InChild(const char* AWhat) {
  char self[4096];
  const ssize_t len = readlink("/proc/self/exe", self, sizeof self - 1);
  if (len <= 0) return {};
  self[len] = 0;
  const std::string db = HostPath(Database());
  int fds[2];
  if (pipe(fds) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    dup2(fds[1], STDOUT_FILENO);
    close(fds[1]);
    execl(self, self, "--child", AWhat, db.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  char line[128] = {};
  size_t got = 0;
  for (ssize_t n; got < sizeof line - 1 && (n = read(fds[0], line + got, sizeof line - 1 - got)) > 0;)
    got += static_cast<size_t>(n);
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  TChildFigures f;
  size_t bytes = 0;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || std::sscanf(line, "%lf %lf %zu", &f.wall, &f.cpu, &bytes) != 3)
    return {};
  return f;
}

// Each round a child opens once, and a child in which SQLite alone reads the window's
// rows; the time is the opening's wall time, and the counters its CPU time, both of
// SQLite's and the opening's over SQLite's.
void OpenGridModeInAFreshProcess(benchmark::State& state) {
  Database();
  InChild("sqlite");  // the file in the page cache
  double wall = 0, cpu = 0, refWall = 0, refCpu = 0;
  int64_t rounds = 0;
  for (auto _ : state) {
    const TChildFigures open = InChild("open");
    const TChildFigures ref = InChild("sqlite");
    if (open.wall < 0 || ref.wall < 0) {
      state.SkipWithError("a child failed");
      break;
    }
    state.SetIterationTime(open.wall);
    wall += open.wall;
    cpu += open.cpu;
    refWall += ref.wall;
    refCpu += ref.cpu;
    ++rounds;
  }
  if (rounds == 0) return;
  const double n = static_cast<double>(rounds);
  state.counters["cpu_ms"] = cpu / n * 1e3;
  state.counters["sqlite_wall_ms"] = refWall / n * 1e3;
  state.counters["sqlite_cpu_ms"] = refCpu / n * 1e3;
  state.counters["wall_x_sqlite"] = refWall > 0 ? wall / refWall : 0;
  state.counters["cpu_x_sqlite"] = refCpu > 0 ? cpu / refCpu : 0;
}
void OpenGridMode(benchmark::State& state) { Open(state, false); }

// From the first record to the last, a page at a time; the time is per page.
void ScrollGridModePages(benchmark::State& state) {
  TADOConnection* con = NewConnection();
  TADOQuery* q = NewQuery(con);
  auto* source = new TDataSource(nullptr);
  source->SetDataSet(q);
  q->Open();
  TBenchDBController* c = TBenchDBController::New(true);
  c->SetDataSource(source);
  size_t bytes = 0;
  int64_t pages = 0;
  for (auto _ : state) {
    c->GotoFirst();
    bytes += c->ReadPage();
    ++pages;
    while (!c->IsEOF()) {
      c->Scroll(kPage);
      bytes += c->ReadPage();
      ++pages;
    }
  }
  benchmark::DoNotOptimize(bytes);
  state.SetItemsProcessed(pages);
  state.counters["page"] =
      benchmark::Counter(static_cast<double>(pages), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["last id"] = c->GetValue(c->GetFocusedRecordIndex(), 0).AsDouble();
  c->Free();
  source->Free();
  q->Free();
  con->Free();
}

// SQLite alone: the same statement stepped to its end with every column read as text.
void SqliteReadsTheRows(benchmark::State& state) {
  Database();
  sqlite3* db = nullptr;
  sqlite3_open_v2(HostPath(Database()).c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  size_t bytes = 0;
  int64_t rows = 0;
  for (auto _ : state) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, kSql, -1, &st, nullptr);
    rows = StepAllAsText(st, bytes);
    sqlite3_finalize(st);
  }
  benchmark::DoNotOptimize(bytes);
  state.counters["rows"] = static_cast<double>(rows);
  sqlite3_close(db);
}

BENCHMARK(SqliteReadsTheRows)->Unit(benchmark::kMillisecond);
BENCHMARK(OpenGridModeFreshConnection)->Unit(benchmark::kMillisecond);
BENCHMARK(OpenGridModeInAFreshProcess)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(15);
BENCHMARK(OpenGridMode)->Unit(benchmark::kMillisecond);
BENCHMARK(ScrollGridModePages)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  const bool child = argc == 4 && std::strcmp(argv[1], "--child") == 0;
  if (child) g_childDatabase = FromHostPath(argv[3]);
  cxDataStorageInitialization();
  cxDBFilterInitialization();
  cxDBDataInitialization();
  if (child) return RunChild(argv[2]);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  cxDBDataFinalization();
  cxDBFilterFinalization();
  cxDataStorageFinalization();
  if (!g_dir.empty()) std::system(("rm -rf '" + g_dir + "'").c_str());
  return 0;
}
