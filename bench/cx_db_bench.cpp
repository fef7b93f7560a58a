// The data-set controller in grid mode over 100,000 contacts in SQLite: opening (the
// query through the ADO layer and the controller bound to it, on a fresh connection,
// which reads the rows the window shows, and on one that has read the table before)
// and scrolling from the first record to the last a page at a time, reading every cell
// of each page as a view paints it. Beside them, SQLite alone reads the same rows, in
// the same run.
#include "bench/sqlite_steps.h"
#include "cx/data/cxDBData.h"

#include "platform/core/encoding.h"
#include "platform/core/idlework.h"
#include "platform/core/sysutils.h"
#include "platform/data/adodb.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int kContacts = 100000;
constexpr int kPage = 100;
const char* const kSql = "select id, name, grp, phone, city, age, note from contacts order by id";
const char* const kColumns[] = {"id", "name", "grp", "phone", "city", "age", "note"};

std::string g_dir;

AnsiString Database() {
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
    TADOQuery* q = NewQuery(con);
    auto* source = new TDataSource(nullptr);
    source->SetDataSet(q);
    TBenchDBController* c = TBenchDBController::New(true);
    q->Open();
    c->SetDataSource(source);
    bytes += c->ReadPage();
    state.PauseTiming();
    c->Free();
    source->Free();
    q->Free();
    if (!shared) con->Free();
    state.ResumeTiming();
  }
  benchmark::DoNotOptimize(bytes);
  if (shared) shared->Free();
}

void OpenGridModeFreshConnection(benchmark::State& state) { Open(state, true); }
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
  state.counters["page"] = benchmark::Counter(static_cast<double>(pages), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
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
BENCHMARK(OpenGridMode)->Unit(benchmark::kMillisecond);
BENCHMARK(ScrollGridModePages)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  cxDataStorageInitialization();
  cxDBFilterInitialization();
  cxDBDataInitialization();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  cxDBDataFinalization();
  cxDBFilterFinalization();
  cxDataStorageFinalization();
  if (!g_dir.empty()) std::system(("rm -rf '" + g_dir + "'").c_str());
  return 0;
}
