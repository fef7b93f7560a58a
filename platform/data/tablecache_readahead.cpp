// The readings of a table beside the program: ahead of its first search while the program
// starts, of columns a large table's reading ahead left out, and of what the searches will
// ask of the texts, each on a thread and (for the readings) a connection of its own.
#include "platform/data/tablecache_internal.h"

#include "platform/core/owned.h"
#include "platform/data/sqlitetypes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <system_error>

using namespace tablecache;

namespace {

// Fewer rows are told of on the searching thread, when first asked.
constexpr size_t kPreparedApart = 16384;

// The cores a test has the copies act on (0: the machine's own), and the rows of an idle
// piece it has them place (0: kPlacedAPiece).
std::atomic<unsigned> g_assumedCores{0};
std::atomic<size_t> g_pieceRows{0};

unsigned Cores() {
  const unsigned assumed = g_assumedCores;
  return assumed ? assumed : UsableCores();
}

}  // namespace

void TTableCache::AssumeCores(unsigned Cores) { g_assumedCores = Cores; }

void TTableCache::SetPieceRows(size_t Rows) { g_pieceRows = Rows; }

uint32_t tablecache::RowsPlacedAPiece() {
  const size_t rows = g_pieceRows;
  return rows ? static_cast<uint32_t>(std::min<size_t>(rows, UINT32_MAX)) : TData::kPlacedAPiece;
}

void TTableCache::PrepareApart(TTable& t) {
  if (t.Preparing.joinable() || !t.Data || t.Data->Rows() < kPreparedApart) return;
  auto searched = [](const TColumnData& col) { return col.Texts && !col.Blobs; };
  std::vector<int> cols;
  for (size_t c = 0; c < t.Data->Cols.size(); ++c) {
    const TColumnData& col = t.Data->Cols[c];
    if (col.Loaded &&
        (col.laidTexts == TColumnData::kNotCounted || (searched(col) && (col.laidCases < 0 || col.badText < 0))))
      cols.push_back(static_cast<int>(c));
  }
  // The cores asked after the columns: asked of the system, on every search of a table
  // whose columns were told long ago.
  if (cols.empty() || Cores() < 2) return;
  TData* d = t.Data.get();
  try {
    t.Preparing = std::thread([d, cols, searched] {
      for (const int c : cols) {
        TColumnData& col = d->Cols[static_cast<size_t>(c)];
        // Counted here, not by the first write, which would count every row of each column.
        if (col.laidTexts == TColumnData::kNotCounted) col.laidTexts = TColumnData::TextsOf(col.Class);
        if (!searched(col)) continue;
        col.BadText(d->Live);
        col.InPlaceCases();
      }
    });
  } catch (const std::system_error&) {
    return;  // found when asked
  }
  t.PreparingData = t.Data;
  t.PreparingCols = std::move(cols);
  t.PreparingProcess = getpid();
}

// ---------------------------------------------------------------------------------
// Reading ahead

namespace {

// What tells a database file's state: the file itself, its size and time, and the
// header's change counter and schema cookie, which every commit of a rollback journal
// moves. Empty when the file cannot be read, or keeps a write-ahead log, whose commits
// the header does not show.
std::string DatabaseFileMark(int Fd) {
  struct stat st {};
  unsigned char header[100];
  if (fstat(Fd, &st) != 0 || pread(Fd, header, sizeof header, 0) != static_cast<ssize_t>(sizeof header) ||
      header[18] != 1 || header[19] != 1)
    return std::string();
  std::string mark = std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino) + ":" + std::to_string(st.st_size) +
                     ":" + std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec) + ":";
  mark.append(reinterpret_cast<const char*>(header + 24), 4);
  mark.append(reinterpret_cast<const char*>(header + 40), 4);
  return mark;
}

std::string DatabaseFileMark(const char* Path) {
  const int fd = open(Path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::string();
  std::string mark = DatabaseFileMark(fd);
  close(fd);
  return mark;
}

std::unique_ptr<TTableCache::TTable::TApart> StartReadingApart(sqlite3* Db, std::shared_ptr<TTableCache::TTable> Shape,
                                                               const std::string& Mark, const std::vector<int>& Cols);

// What a reader of some of Table's columns needs of it, its own, as the table may not
// outlive the reading.
std::shared_ptr<TTableCache::TTable> ShapeOf(const TTableCache::TTable& Table) {
  auto shape = std::make_shared<TTableCache::TTable>();
  shape->Name = Table.Name;
  shape->RowIdName = Table.RowIdName;
  shape->Described = Table.Described;
  return shape;
}

struct TReadAheadState {
  std::string File, Table;
  // Nothing read ahead (one core, see ReadsAhead): the copy's own first reading of the
  // table in the file of that identity takes what was asked instead (see TakePlan).
  bool Planned = false;
  dev_t Dev = 0;
  ino_t Ino = 0;
  std::vector<std::string> Columns, OrderBy, Distinct, SmallTableColumns;
  std::string NamesSql;
  std::thread Reader;
  std::string Mark;    // the file's when the reading began
  uint64_t Ranks = 0;  // the text order's changes then
  // Written by the reader before Ready is set, read once it is.
  std::unique_ptr<TTableCache::TTable> Read;
  // The columns of SmallTableColumns a large table's reading left out, and their
  // reading beside it (null when it did not start).
  std::vector<int> LeftOut;
  std::unique_ptr<TTableCache::TTable::TApart> Apart;
  // What that reading needs, told by the reader under ApartLock as soon as it knows the
  // columns left out: the reading is started by the search that waits for the rows, on the
  // core it leaves idle meanwhile (started beside the reading ahead at once, it took its
  // share of the cores from the start's own work and the reading ahead, and the start's
  // wait grew longer), as soon as both are there: the search waits (Waited), and the
  // reader told. (Started only by the search, it began once the rows were read when the
  // reader told after the search began to wait, as a book read from the disk has it, and
  // the first key waited for the whole reading.)
  sqlite3* ApartDb = nullptr;
  std::shared_ptr<TTableCache::TTable> ApartShape;
  bool Waited = false;
  std::mutex ApartLock;
  // Set by the reader once its rows are there (or not to be had); it then lets its
  // connection go.
  TLatch Ready;
  // Starts the reading apart once the search waits and the reader told what it needs;
  // Waits: called by the search as it begins to wait.
  void StartApart(bool Waits = false) {
    std::lock_guard<std::mutex> hold(ApartLock);
    Waited = Waited || Waits;
    if (Waited && ApartDb && !Apart)
      Apart = StartReadingApart(std::exchange(ApartDb, nullptr), ApartShape, Mark, LeftOut);
  }
  // The process that started Reader: a child forked meanwhile has no such thread, and a
  // thread of its own may have the same handle, so it never joins it.
  pid_t ReaderProcess = getpid();
  ~TReadAheadState() {
    if (ReaderProcess != getpid()) {
      // Kept, as the child's own thread may be, where the leak checker sees it held.
      static auto* kept = new std::vector<std::thread*>;
      if (Reader.joinable()) kept->push_back(new std::thread(std::move(Reader)));
      return;
    }
    if (Reader.joinable()) Reader.join();
    // A reading apart never started.
    sqlite3_close(ApartDb);
  }
};

std::mutex g_readAheadLock;
int g_readAheadsTaken = 0;
std::unique_ptr<TReadAheadState> g_readAhead;
// A reading whose rows were taken, still letting its connection and rows go: joined
// by the next reading ahead or when the program ends, not by the search that took them.
std::unique_ptr<TReadAheadState> g_readAheadEnding;

std::unique_ptr<TReadAheadState> TakeReadAheadState() {
  std::lock_guard<std::mutex> hold(g_readAheadLock);
  return std::move(g_readAhead);
}

// A single value of a statement's one row.
bool ReadAheadInt(sqlite3* db, const std::string& Sql, int64_t& Value) {
  TStmtGuard q;
  if (sqlite3_prepare_v2(db, Sql.c_str(), -1, &q.st, nullptr) != SQLITE_OK || sqlite3_step(q.st) != SQLITE_ROW ||
      sqlite3_column_type(q.st, 0) != SQLITE_INTEGER)
    return false;
  Value = sqlite3_column_int64(q.st, 0);
  return true;
}

// Names with those in the first column of NamesSql's rows after them.
std::vector<std::string> NamesWithThoseOf(sqlite3* Db, std::vector<std::string> Names, const std::string& NamesSql) {
  if (NamesSql.empty()) return Names;
  TStmtGuard q;
  if (sqlite3_prepare_v2(Db, NamesSql.c_str(), -1, &q.st, nullptr) == SQLITE_OK)
    while (sqlite3_step(q.st) == SQLITE_ROW)
      if (const auto* n = reinterpret_cast<const char*>(sqlite3_column_text(q.st, 0))) Names.emplace_back(n);
  return Names;
}

// The table's columns of those names, each once, in the order first named.
std::vector<int> ColumnsNamed(const TTableCache::TTable& t, const std::vector<std::string>& Names) {
  std::vector<int> found;
  for (const std::string& name : Names)
    for (size_t k = 0; k < t.Described.size(); ++k)
      if (SameName(t.Described[k].Name, name) &&
          std::find(found.begin(), found.end(), static_cast<int>(k)) == found.end())
        found.push_back(static_cast<int>(k));
  return found;
}

// The columns of those names that Read does not hold.
std::vector<int> ColumnsLeftOut(const TTableCache::TTable& t, const std::vector<int>& Read,
                                const std::vector<std::string>& Names) {
  std::vector<int> left;
  for (const int c : ColumnsNamed(t, Names))
    if (std::find(Read.begin(), Read.end(), c) == Read.end()) left.push_back(c);
  return left;
}

// Whether the table's row ids span at most kSmallTableRows: the columns a small table's
// first reading takes along would make a large table's first search wait for a pass over
// them.
bool SmallTable(sqlite3* Db, const TTableCache::TTable& t) {
  int64_t lo = 0, hi = 0;
  const std::string from = " FROM main." + QuoteName(t.Name);
  return ReadAheadInt(Db, "SELECT min(" + t.RowIdName + ")" + from, lo) &&
         ReadAheadInt(Db, "SELECT max(" + t.RowIdName + ")" + from, hi) && hi - lo < TTableCache::kSmallTableRows;
}

// Holds the readings apart back before they end while a test holds it.
class THold {
 public:
  void Set(bool Held) {
    {
      std::lock_guard<std::mutex> hold(lock_);
      held_ = Held;
    }
    changed_.notify_all();
  }
  void Pass() {
    std::unique_lock<std::mutex> hold(lock_);
    changed_.wait(hold, [this] { return !held_; });
  }

 private:
  std::mutex lock_;
  std::condition_variable changed_;
  bool held_ = false;
};
THold g_apartHold;

// Starts reading the columns Cols of the table Shape describes (see ShapeOf) on a thread
// of its own, through Db (read-only, the reader's to close), with the rows of the file as
// Mark tells it; null when no thread starts.
std::unique_ptr<TTableCache::TTable::TApart> StartReadingApart(sqlite3* Db, std::shared_ptr<TTableCache::TTable> Shape,
                                                               const std::string& Mark, const std::vector<int>& Cols) {
  auto apart = std::make_unique<TTableCache::TTable::TApart>();
  apart->Mark = Mark;
  apart->Cols = Cols;
  TTableCache::TTable::TApart& a = *apart;
  try {
    a.Reader = std::thread([&a, Db, shape = std::move(Shape)] {
      // A few pages, each read once (as the reading ahead reads them).
      sqlite3_exec(Db, "PRAGMA cache_size=-256", nullptr, nullptr, nullptr);
      try {
        // What the first search of each column asks of its texts, told here too.
        a.Read = Load(Db, *shape, a.Cols, true);
      } catch (const std::bad_alloc&) {
        a.Read.reset();
      }
      sqlite3_close(Db);
      g_apartHold.Pass();
      a.Ended.Set();
    });
  } catch (const std::system_error&) {
    sqlite3_close(Db);
    return nullptr;
  }
  return apart;
}

// On the reader's thread: the connection was opened by the caller, so that the file may
// take another name meanwhile. The table is read in one pass, in the order of its row
// ids, into the copy that is taken as it is: rows read in parts side by side had to be
// joined into one copy, which cost the start a second copy of every text (in memory first
// touched, dear) and more processor time than the parts saved in waiting.
void ReadTableOnItsOwn(TReadAheadState& State, sqlite3* Db, sqlite3* ApartDb, const std::vector<std::string>& Names,
                       const std::string& NamesSql, const std::vector<std::string>& OrderBy,
                       const std::vector<std::string>& Distinct, const std::vector<std::string>& SmallTableColumns) {
  // Closed here unless handed on (it is then null).
  auto closeApartDb = Finally([&] { sqlite3_close(ApartDb); });
  auto t = std::make_unique<TTableCache::TTable>();
  t->Name = State.Table;
  // The text tables the order keys need are built meanwhile, not by the keying while the
  // rows wait for them.
  std::thread tables;
  try {
    tables = std::thread([] { PrepareTextTables(); });
  } catch (const std::system_error&) {}
  struct TJoin {
    std::thread& Thread;
    ~TJoin() {
      if (Thread.joinable()) Thread.join();
    }
  } joinTables{tables};
  // A few pages, used again and again: each page is read once, and a page cache filled
  // would take its memory from the allocator for nothing. (Set here: the setting reads the
  // schema, which the caller does not wait for.)
  sqlite3_exec(Db, "PRAGMA cache_size=-256", nullptr, nullptr, nullptr);
  if (Describe(Db, *t)) {
    std::vector<int> cols = ColumnsNamed(*t, NamesWithThoseOf(Db, Names, NamesSql));
    const std::vector<int> orderCols = ColumnsNamed(*t, OrderBy);
    const std::vector<int> distinctCols = ColumnsNamed(*t, Distinct);
    cols.insert(cols.end(), orderCols.begin(), orderCols.end());
    cols.insert(cols.end(), distinctCols.begin(), distinctCols.end());
    if (SmallTable(Db, *t)) {
      const std::vector<int> more = ColumnsNamed(*t, SmallTableColumns);
      cols.insert(cols.end(), more.begin(), more.end());
    } else {
      State.LeftOut = ColumnsLeftOut(*t, cols, SmallTableColumns);
      // Read while the start waits for these rows (see ApartDb): read once they were
      // taken, they were still being read when the list appeared, and the first key waited
      // for them.
      if (!State.LeftOut.empty() && ApartDb) {
        std::shared_ptr<TTableCache::TTable> shape = ShapeOf(*t);
        {
          std::lock_guard<std::mutex> hold(State.ApartLock);
          State.ApartDb = std::exchange(ApartDb, nullptr);
          State.ApartShape = std::move(shape);
        }
        State.StartApart();
      }
    }
    std::sort(cols.begin(), cols.end());
    cols.erase(std::unique(cols.begin(), cols.end()), cols.end());
    // Memory that runs out leaves the table to the connection, as any failed reading.
    try {
      // The texts are checked beside the orders (below).
      std::shared_ptr<TData> d = cols.empty() ? nullptr : Load(Db, *t, cols);
      if (d) {
        // The orders' keys are made half here and half beside; then, while the orders are
        // sorted, the thread beside finds the first rows of each value and tells whether
        // the texts are UTF-8, column by column, and this one takes the columns left once
        // it sorted: on the core the start leaves idle as it waits for these rows (they
        // read the rows alone, and each keeps what it makes apart). Rows out of the order
        // of their ids are listed when asked.
        const auto n = static_cast<uint32_t>(d->Rows());
        const uint32_t half = n / 2;
        auto termOf = [&](size_t o) { return TOrderTerm{std::string(), orderCols[o], false}; };
        std::vector<TData::TPrefixes> prefixes(orderCols.size());
        std::vector<std::array<std::array<uint32_t, 256>, 8>> laterCounts(orderCols.size());
        for (TData::TPrefixes& p : prefixes) p.Of.resize(n);
        std::atomic<bool> failed{false};
        TLatch halves;
        auto laterHalves = [&] {
          try {
            for (size_t o = 0; o < orderCols.size(); ++o)
              d->MakePrefixes(termOf(o), half, n, prefixes[o].Of.data(), laterCounts[o]);
          } catch (const std::bad_alloc&) {
            failed = true;
          }
        };
        // The first rows (one piece of work), then each column's texts, each taken once.
        std::atomic<size_t> nextPiece{0};
        auto pieces = [&] {
          for (size_t i; (i = nextPiece++) <= cols.size();) {
            if (i > 0) {
              d->Cols[static_cast<size_t>(cols[i - 1])].CheckTexts(d->Live);
              continue;
            }
            try {
              for (size_t v = 0; v < distinctCols.size() && d->Sorted; ++v) d->FirstRowsOf(distinctCols[v]);
            } catch (const std::bad_alloc&) {
              failed = true;
            }
          }
        };
        std::thread beside;
        TJoin joinBeside{beside};
        if (!orderCols.empty()) {
          try {
            beside = std::thread([&] {
              laterHalves();
              halves.Set();
              pieces();
            });
          } catch (const std::system_error&) {}
        }
        for (size_t o = 0; o < orderCols.size(); ++o)
          d->MakePrefixes(termOf(o), 0, half, prefixes[o].Of.data(), prefixes[o].Counts);
        if (beside.joinable()) halves.Wait();
        else laterHalves();
        if (failed) throw std::bad_alloc();
        for (size_t o = 0; o < orderCols.size(); ++o) {
          for (size_t b = 0; b < 8; ++b)
            for (size_t v = 0; v < 256; ++v) prefixes[o].Counts[b][v] += laterCounts[o][b][v];
          d->Order({termOf(o)}, &prefixes[o]);
          prefixes[o] = TData::TPrefixes();
        }
        pieces();
        if (beside.joinable()) beside.join();
        if (failed) throw std::bad_alloc();
        t->Data = std::move(d);
        t->Wanted = cols;
      }
    } catch (const std::bad_alloc&) {
      t->Data.reset();
    }
  }
  // Whether the file changed meanwhile is asked when the rows are taken: a commit since
  // the reading began moves the mark.
  if (t->Data) State.Read = std::move(t);
  State.Ready.Set();
  sqlite3_close(Db);
}

// A reader beside the program's own start; with one core, reading ahead only takes the
// time from the start it would spare.
bool ReadsAhead(unsigned Cores) { return Cores != 1; }

bool SameDescription(const TTableCache::TTable& a, const TTableCache::TTable& b) {
  if (a.RowIdName != b.RowIdName || a.RowIdColumn != b.RowIdColumn || a.Indexes != b.Indexes ||
      a.Described.size() != b.Described.size())
    return false;
  for (size_t k = 0; k < a.Described.size(); ++k) {
    const TColumnData &x = a.Described[k], &y = b.Described[k];
    if (x.Name != y.Name || x.Decl != y.Decl || x.Collation != y.Collation || x.Affinity != y.Affinity) return false;
  }
  return true;
}

// The reading ahead (or the plan) that the next copy takes, in place of the one before.
void Install(std::unique_ptr<TReadAheadState> State) {
  std::unique_ptr<TReadAheadState> before, ended;
  {
    std::lock_guard<std::mutex> hold(g_readAheadLock);
    before = std::exchange(g_readAhead, std::move(State));
    ended = std::move(g_readAheadEnding);
  }
}

// The columns a plan names are read with the copy's first reading of the table, on the
// connection that searches it, when it is the file the plan was made for; those of
// SmallTableColumns too, whatever the table's size: read after the first search, a pass
// of their own cost several times what they add to the first reading, and a search that
// needed them waited for all of it.
void TakePlan(sqlite3* Db, TTableCache::TTable& t, const TReadAheadState& Plan) {
  struct stat st {};
  const char* path = sqlite3_db_filename(Db, "main");
  if (!path || stat(path, &st) != 0 || st.st_dev != Plan.Dev || st.st_ino != Plan.Ino) return;
  std::vector<int> cols = ColumnsNamed(t, NamesWithThoseOf(Db, Plan.Columns, Plan.NamesSql));
  for (const std::vector<std::string>* names : {&Plan.OrderBy, &Plan.Distinct, &Plan.SmallTableColumns}) {
    const std::vector<int> more = ColumnsNamed(t, *names);
    cols.insert(cols.end(), more.begin(), more.end());
  }
  t.Wanted.insert(t.Wanted.end(), cols.begin(), cols.end());
}

}  // namespace

void TTableCache::ReadAhead(const std::string& File, const std::string& Table, const std::vector<std::string>& Columns,
                            const std::string& NamesSql, const std::vector<std::string>& OrderBy,
                            const std::vector<std::string>& Distinct,
                            const std::vector<std::string>& SmallTableColumns) {
  {
    // A program's entry and its start-up both ask: the reading under way serves.
    std::lock_guard<std::mutex> hold(g_readAheadLock);
    if (g_readAhead && g_readAhead->File == File && g_readAhead->Table == Table) return;
  }
  const int fd = open(File.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  auto state = std::make_unique<TReadAheadState>();
  state->File = File;
  state->Table = Table;
  if (!ReadsAhead(Cores())) {
    struct stat st {};
    const bool known = fstat(fd, &st) == 0;
    close(fd);
    if (!known) return;
    state->Planned = true;
    state->Dev = st.st_dev;
    state->Ino = st.st_ino;
    state->Columns = Columns;
    state->NamesSql = NamesSql;
    state->OrderBy = OrderBy;
    state->Distinct = Distinct;
    state->SmallTableColumns = SmallTableColumns;
    state->Ready.Set();
    return Install(std::move(state));
  }
  state->Mark = DatabaseFileMark(fd);
  auto openRead = [&] {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(File.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) == SQLITE_OK) return db;
    sqlite3_close(db);
    return static_cast<sqlite3*>(nullptr);
  };
  sqlite3* db = !state->Mark.empty() ? openRead() : nullptr;
  // The columns a large table leaves out are read on a connection of their own, opened
  // here for the file that is open now.
  sqlite3* apartDb = db && !SmallTableColumns.empty() ? openRead() : nullptr;
  close(fd);
  if (!db) return;
  TReadAheadState& s = *state;
  s.Ranks = TextSortRanksChanges();
  s.Reader = std::thread([&s, db, apartDb, Columns, NamesSql, OrderBy, Distinct, SmallTableColumns] {
    ReadTableOnItsOwn(s, db, apartDb, Columns, NamesSql, OrderBy, Distinct, SmallTableColumns);
  });
  Install(std::move(state));
}

void TTableCache::DropReadAhead() { TakeReadAheadState(); }

void TTableCache::FinishReadAhead() {
  std::lock_guard<std::mutex> hold(g_readAheadLock);
  if (g_readAhead) g_readAhead->Ready.Wait();
}

int TTableCache::ReadAheadsTaken() { return g_readAheadsTaken; }

void TTableCache::TakeReadAhead(TTable& t) {
  {
    std::lock_guard<std::mutex> hold(g_readAheadLock);
    if (!g_readAhead || !SameName(g_readAhead->Table, t.Name)) return;
  }
  std::unique_ptr<TReadAheadState> s = TakeReadAheadState();
  if (!s) return;
  if (s->Planned) return TakePlan(db_, t, *s);
  s->StartApart(true);
  s->Ready.Wait();
  // The reader ends on its own meanwhile.
  struct TLetEnd {
    std::unique_ptr<TReadAheadState>& State;
    ~TLetEnd() {
      std::unique_ptr<TReadAheadState> older;
      std::lock_guard<std::mutex> hold(g_readAheadLock);
      older = std::exchange(g_readAheadEnding, std::move(State));
    }
  } letEnd{s};
  // Taken after this connection's data version was, so that a later write by another
  // connection is still seen; a write before it shows in the file's mark.
  const char* path = sqlite3_db_filename(db_, "main");
  if (!s->Read || !path || DatabaseFileMark(path) != s->Mark || !SameDescription(*s->Read, t)) return;
  t.Data = std::move(s->Read->Data);
  // Orders made by ranks that changed since are made again when asked.
  if (TextSortRanksChanges() != s->Ranks) t.Data->Orders.clear();
  for (int c : s->Read->Wanted) t.Wanted.push_back(c);
  ++g_readAheadsTaken;
  if (s->Apart) t.Apart = std::move(s->Apart);
  else if (!s->LeftOut.empty()) ReadApart(t, path, s->Mark, s->LeftOut);
}

void TTableCache::ReadApart(TTable& t, const char* Path, const std::string& Mark, const std::vector<int>& Cols) {
  if (Cores() < 2 || t.Apart) return;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(Path, &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    return;
  }
  t.Apart = StartReadingApart(db, ShapeOf(t), Mark, Cols);
}

void TTableCache::HoldReadingApart(bool Hold) { g_apartHold.Set(Hold); }

bool TTableCache::ReadingApart(int WaitMilliseconds) {
  const auto wait = std::chrono::milliseconds(std::max(WaitMilliseconds, 0));
  for (auto& named : tables_) {
    TTable::TApart* a = named.second->Apart.get();
    if (a && !a->Ended.WaitFor(wait)) return true;
  }
  return false;
}

bool TTableCache::TakeApart(TTable& t) {
  std::unique_ptr<TTable::TApart> a = std::move(t.Apart);
  if (!a || !TTable::Join(a->Reader, a->Process) || !a->Read || !t.Data) return false;
  // The rows are the copy's only while the file is as it was when they were read ahead:
  // a write since (by this connection too) moved its mark.
  TData& d = *t.Data;
  const char* path = sqlite3_db_filename(db_, "main");
  if (!path || DatabaseFileMark(path) != a->Mark || a->Read->RowIds != d.RowIds) return false;
  for (const int c : a->Cols)
    if (d.Cols[static_cast<size_t>(c)].Loaded) return false;
  // A column not read has no form handed out: the results that read the copy read none
  // of what changes here.
  for (const int c : a->Cols) {
    d.Cols[static_cast<size_t>(c)] = std::move(a->Read->Cols[static_cast<size_t>(c)]);
    t.Wanted.push_back(c);
  }
  return true;
}
