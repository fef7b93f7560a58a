// The contact book's search (the pinyin condition and LIKE over the displayed fields,
// ordered by name) over generated contacts: through the query layer (open a TADOQuery
// and read every record) and through SQLite directly on the translated statement. And
// the data set's LIKE filter on a pattern of many wildcards over a long text.
#include "bench/sqlite_steps.h"
#include "platform/core/sysutils.h"
#include "platform/data/adodb.h"
#include "platform/data/jetsql.h"
#include "platform/data/sqlitetext.h"
#include "platform/data/tablecache.h"
#include "tools/mkdb/starterdb.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

struct Syllable {
  const char* ch;
  const char* py;
};
const Syllable kSurnames[] = {{"张", "ZHANG"}, {"王", "WANG"}, {"李", "LI"},    {"赵", "ZHAO"}, {"刘", "LIU"},
                              {"陈", "CHEN"},  {"杨", "YANG"}, {"黄", "HUANG"}, {"周", "ZHOU"}, {"吴", "WU"}};
const Syllable kGiven[] = {{"伟", "WEI"},   {"芳", "FANG"}, {"娜", "NA"},   {"敏", "MIN"},  {"静", "JING"},
                           {"强", "QIANG"}, {"磊", "LEI"},  {"洋", "YANG"}, {"艳", "YAN"},  {"军", "JUN"},
                           {"杰", "JIE"},   {"涛", "TAO"},  {"明", "MING"}, {"超", "CHAO"}, {"华", "HUA"}};
const char* const kGroups[] = {"同事", "朋友", "家人", "客户", "同学"};
const char* const kCompanies[] = {"北京科技有限公司", "上海贸易公司", "广州电子厂", "深圳软件公司", "杭州银行"};

std::string g_dir;

// A database of n contacts, made once per size.
AnsiString DatabaseOf(int n) {
  static std::map<int, AnsiString> made;
  auto it = made.find(n);
  if (it != made.end()) return it->second;
  if (g_dir.empty()) {
    char tmpl[] = "/tmp/brisquell-bench-XXXXXX";
    g_dir = mkdtemp(tmpl);
  }
  const AnsiString file = FromHostPath(g_dir) + "/c" + IntToStr(n) + ".mdb";
  AnsiString error;
  if (!CreateStarterDatabase(file, error)) abort();
  sqlite3* db = nullptr;
  sqlite3_open(HostPath(file).c_str(), &db);
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  sqlite3_stmt* st = nullptr;
  const std::string ins =
      GbkToUtf8("insert into book (姓名,单位,号码1,号码2,号码3,分组,py,fullpy) values (?,?,?,?,?,?,?,?)");
  sqlite3_prepare_v2(db, ins.c_str(), -1, &st, nullptr);
  std::mt19937 rng(42);
  auto phone = [&](const char* prefix) {
    std::string s = prefix;
    while (s.size() < 11) s += static_cast<char>('0' + rng() % 10);
    return s;
  };
  for (int i = 0; i < n; ++i) {
    const Syllable& s = kSurnames[rng() % 10];
    const Syllable& g1 = kGiven[rng() % 15];
    const Syllable& g2 = kGiven[rng() % 15];
    const AnsiString name = AnsiString(s.ch) + g1.ch + g2.ch + IntToStr(i);
    const AnsiString py = AnsiString(1, s.py[0]) + g1.py[0] + g2.py[0];
    const AnsiString full = AnsiString(s.py) + g1.py + g2.py;
    const std::string vals[8] = {GbkToUtf8(name),
                                 GbkToUtf8(kCompanies[rng() % 5]),
                                 phone("13"),
                                 phone("010"),
                                 rng() % 3 ? std::string() : phone("021"),
                                 GbkToUtf8(kGroups[rng() % 5]),
                                 py,
                                 full};
    for (int k = 0; k < 8; ++k) {
      if (vals[k].empty()) sqlite3_bind_null(st, k + 1);
      else sqlite3_bind_text(st, k + 1, vals[k].c_str(), -1, SQLITE_TRANSIENT);
    }
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  made[n] = file;
  return file;
}

// The search statement as the search box builds it for the typed text "zh".
AnsiString SearchSql() {
  const AnsiString t = "zh";
  const AnsiString l = "姓名,号码1,号码2,号码3,单位,id ";
  AnsiString c;
  for (const char* f : {"姓名", "号码1", "号码2", "号码3", "单位"})
    c += AnsiString(" (") + f + " like '%" + t + "%') or ";
  c = c.substr(0, c.size() - 4);
  return "select " + l + "from book where (fullpy+py like '%" + UpperCase(t) + "%') or " + c + " order by 姓名";
}

// A connection opened on the file and a static query on it.
TADOQuery* OpenQueryOn(const AnsiString& file, TADOConnection*& con) {
  con = new TADOConnection(nullptr);
  con->SetConnectionString("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + file + ";Persist Security Info=false");
  con->Open();
  TADOQuery* qry = new TADOQuery(nullptr);
  qry->SetConnection(con);
  qry->SetCursorType(ctStatic);
  return qry;
}

void QueryLayer(benchmark::State& state) {
  TADOConnection* con = nullptr;
  TADOQuery* qry = OpenQueryOn(DatabaseOf(static_cast<int>(state.range(0))), con);
  const AnsiString sql = SearchSql();
  int64_t rows = 0;
  size_t bytes = 0;
  for (auto _ : state) {
    qry->Close();
    qry->SQL()->SetText(sql);
    qry->Open();
    rows = 0;
    for (qry->First(); !qry->Eof(); qry->Next()) {
      for (int i = 0; i < qry->FieldCount(); ++i) bytes += qry->Fields()->Fields(i)->AsString().size();
      ++rows;
    }
  }
  benchmark::DoNotOptimize(bytes);
  state.counters["rows"] = static_cast<double>(rows);
  qry->Free();
  con->Free();
}

void SqliteDirect(benchmark::State& state) {
  const AnsiString file = DatabaseOf(static_cast<int>(state.range(0)));
  sqlite3* db = nullptr;
  sqlite3_open_v2(HostPath(file).c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
  RegisterPinyinCollation(db);
  const std::string sql = TranslateJetSql(
                              SearchSql(), [](const std::string& n) { return n == "fullpy" || n == "py"; }, false)
                              .Sql;
  int64_t rows = 0;
  size_t bytes = 0;
  for (auto _ : state) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
      state.SkipWithError(sqlite3_errmsg(db));
      break;
    }
    rows = StepAllAsText(st, bytes);
    sqlite3_finalize(st);
  }
  benchmark::DoNotOptimize(bytes);
  state.counters["rows"] = static_cast<double>(rows);
  sqlite3_close(db);
}

// The start-up's reading ahead of the book: from the reading's start to the first search
// (every contact, ordered by name, under ranks of their own as the book sets them) opened
// on a connection that takes the rows read ahead. The file is in the page cache.
void ReadAheadToFirstSearch(benchmark::State& state) {
  const AnsiString file = DatabaseOf(static_cast<int>(state.range(0)));
  // Every double-byte character ranked among about four hundred ranks, as readings rank
  // them.
  std::vector<uint16_t> ranks(126 * 191);
  for (size_t i = 0; i < ranks.size(); ++i) ranks[i] = static_cast<uint16_t>(i * 7 % 409 + 1);
  SetTextSortRanks(ranks);
  std::vector<std::string> columns;
  for (const char* name : {"id", "姓名", "分组"}) columns.push_back(GbkToUtf8(name));
  const AnsiString sql = "select 姓名,号码1,号码2,号码3,单位,id from book order by 姓名";
  const int taken = TTableCache::ReadAheadsTaken();
  int64_t rows = 0;
  for (auto _ : state) {
    TTableCache::ReadAhead(HostPath(file), "book", columns, "select Field_Name from FieldSet where iFDisp",
                           {columns[1]});
    TADOConnection* con = nullptr;
    TADOQuery* qry = OpenQueryOn(file, con);
    qry->SQL()->SetText(sql);
    qry->Open();
    rows = qry->RecordCount();
    state.PauseTiming();
    qry->Free();
    con->Free();
    state.ResumeTiming();
  }
  state.counters["rows"] = static_cast<double>(rows);
  state.counters["taken"] = TTableCache::ReadAheadsTaken() - taken;
  SetTextSortRanks({});
}
BENCHMARK(ReadAheadToFirstSearch)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK(QueryLayer)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(SqliteDirect)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// One LIKE test of the data set's filter: 'a' repeated 60 times against a pattern of N
// wildcards each followed by 'a', then 'b' (never found, so every way is tried).
void LikeFilter(benchmark::State& state) {
  const AnsiString text(60, 'a');
  AnsiString pattern;
  for (int64_t i = 0; i < state.range(0); ++i) pattern += "%a";
  pattern += "%b";
  for (auto _ : state) benchmark::DoNotOptimize(MatchLikePattern(text, pattern));
}
BENCHMARK(LikeFilter)->Arg(3)->Arg(6)->Arg(12)->Unit(benchmark::kMicrosecond);

// The widths of 100,000 stored UTF-8 texts by their characters' advances, as the start's
// column fit measures a column: Arg 0 telephone numbers (eleven ASCII digits), 1 names
// (a surname and two given characters).
void StoredTextWidths(benchmark::State& state) {
  std::mt19937 rng(7);
  std::vector<std::string> texts;
  for (int i = 0; i < 100000; ++i) {
    std::string t;
    if (state.range(0) == 0) {
      t = "13";
      for (int k = 0; k < 9; ++k) t += static_cast<char>('0' + rng() % 10);
    } else {
      t = GbkToUtf8(kSurnames[rng() % std::size(kSurnames)].ch);
      for (int k = 0; k < 2; ++k) t += GbkToUtf8(kGiven[rng() % std::size(kGiven)].ch);
    }
    texts.push_back(std::move(t));
  }
  std::vector<int16_t> advance(0x10000);
  for (size_t c = 0; c < advance.size(); ++c) advance[c] = c < 0x80 ? 7 : 12;
  for (auto _ : state) {
    int64_t sum = 0;
    for (const std::string& t : texts) sum += Utf8WidthAsGbk(t.data(), t.size(), advance.data(), 0, nullptr);
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(StoredTextWidths)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (!g_dir.empty()) std::system(("rm -rf '" + g_dir + "'").c_str());
  return 0;
}
