// What the files of the table copy share: a table's copy and how its writes are staged,
// and the routines one file gives the others. Shared by the copy's files only.
#pragma once

#include "platform/data/tablecache_data.h"

#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

namespace tablecache {

// Set once by one thread; others ask whether it is, or wait until it is.
class TLatch {
 public:
  void Set() {
    {
      std::lock_guard<std::mutex> hold(lock_);
      set_ = true;
    }
    changed_.notify_all();
  }
  void Wait() {
    std::unique_lock<std::mutex> hold(lock_);
    changed_.wait(hold, [this] { return set_; });
  }
  // Whether it is set, waiting up to Wait for it. Asked without a wait (as every search
  // asks), it waits for nothing: the wait of no time was a call into the system each time.
  bool WaitFor(std::chrono::milliseconds Wait) {
    std::unique_lock<std::mutex> hold(lock_);
    if (set_ || Wait.count() <= 0) return set_;
    return changed_.wait_for(hold, Wait, [this] { return set_; });
  }

 private:
  std::mutex lock_;
  std::condition_variable changed_;
  bool set_ = false;
};

// A column of a copy laid out anew in row order beside it, a row at a time, as a reading
// lays it out: the values this connection writes, as SQLite's hook gives them, with the
// rows between them copied as they are. What the searches ask of its texts (InPlaceCases,
// BadText) is told as they come, a large piece at a time, so that the column is taken in
// ready to be searched.
struct TLaidColumn {
  TColumnData Col;
  TBits Changed;  // by row: written a new value
  size_t Texts = 0;
  TTextTeller Told;

  TLaidColumn(const TColumnData& Like, size_t Rows) {
    Col.Name = Like.Name;
    Col.Decl = Like.Decl;
    Col.Collation = Like.Collation;
    Col.Affinity = Like.Affinity;
    Col.Loaded = true;
    Col.Reserve(WithRoom(Rows));
    Col.Bytes.reserve(Like.Bytes.size() - Like.Garbage + 4096);
    Changed.assign((Rows + 63) / 64, 0);
  }
  // Appends row r's value, new or as it was; Live: the row is one.
  void Add(size_t r, const TCachedCell& v, bool Live, bool New) {
    Col.AppendCell(v, Live);
    Texts += v.Class != SQLITE_NULL;
    if (New) {
      if (Changed.size() <= r / 64) Changed.resize(r / 64 + 1, 0);
      SetBit(Changed, r);
    }
    Told.Tell(Col);
  }
  // Appends rows [From, To) of Old as they are.
  void Copy(const TColumnData& Old, const TRowArray<uint8_t>& Live, size_t From, size_t To) {
    for (size_t r = From; r < To; ++r) Add(r, Old.Cell(r), Live[r] != 0, false);
  }
  // The column complete: every text lies in order.
  TColumnData Finish() {
    Told.Finish(Col, Texts);
    return std::move(Col);
  }
};

// This connection's updates of a table's rows, as SQLite's hook gives their values while
// it writes them, kept apart until the copy takes them in (when no transaction is open),
// instead of reading each row back then: the pinyin conversion rewrites every row, and
// reading them back took a large book's next key seconds. While few rows are staged their
// values are kept as they came; once many are, in rising row order, each column they
// change is laid out anew beside the copy as the rows come, so that taking them in takes
// a column's place. The staged rows are read back instead whenever the writes may not
// stay: a write that failed, a rollback.
struct TStaging {
  // Rows staged before the columns are laid anew: to take that many in one by one
  // costs less than laying out a large column.
  static constexpr size_t kLaidAfter = 1024;
  const void* Of = nullptr;  // the copy staged for
  struct TValue {
    uint32_t Row;
    int Col;
    int Class;
    int64_t Num;
    std::string Text;
    TCachedCell Cell() const {
      TCachedCell c;
      c.Class = Class;
      c.Text = Text.c_str();
      c.Size = Text.size();
      c.Int = Num;
      memcpy(&c.Real, &Num, sizeof c.Real);
      return c;
    }
  };
  std::vector<TValue> Kept;  // every column of each row, as they came, while not Laying
  bool Laying = false;
  size_t Upto = 0;  // while Laying: rows [0, Upto) of the columns laid are laid
  std::map<int, std::unique_ptr<TLaidColumn>> Laid;
  std::vector<uint32_t> Rows;  // the rows staged
  bool Empty() const { return Rows.empty(); }
};

// Further columns of the rows a copy holds, read after its first reading in the order of
// the row ids (see TTableCache::Need): filled where they lie, they count as read once
// every row is. The data sets read none of them meanwhile (no form is handed out of a
// column not read), so the copy is not copied for them while results hold it.
class TReadingMore {
 public:
  // Columns of the table's copy, none read: emptied for the reading.
  TReadingMore(TTableCache::TTable& Table, std::vector<int> Cols);
  ~TReadingMore();
  TReadingMore(const TReadingMore&) = delete;
  TReadingMore& operator=(const TReadingMore&) = delete;
  // Reads every row: true when the columns are read (and wanted), false when the rows are
  // not the copy's or cannot be read (the columns stay unread).
  bool Read(sqlite3* Db, TTableCache::TTable& Table);

 private:
  // Takes the statement's row of Id into the columns; false when the copy has no such
  // live row, or (read in order) a live row before it that was not read.
  bool Take(TData& d, int64_t Id);
  // Read in order: the copy's rows from at_ whose ids are below Id (all of them, with
  // none), all dead, hold nothing; false at a live one.
  bool DeadUpTo(TData& d, const int64_t* Id);

  std::vector<int> cols_;
  std::vector<TTextTeller> told_;
  // The copy's rows lie in the order of their ids: the columns are appended to row by
  // row, laid out as a first reading lays them; otherwise each row is put where it lies.
  const bool inOrder_;
  sqlite3_stmt* rows_ = nullptr;
  size_t seen_ = 0;  // the rows read
  size_t at_ = 0;    // read in order: the copy's next row
};

// The connection reads a table whole, or columns of it, through a few pages used again
// and again: each page is read once, and the connection's page cache filled for it would
// take its memory from the allocator for nothing (at a million contacts, 60 MB more at the
// peak and the processor time of their faults). The connection's own size comes back after.
class TFewPages {
 public:
  explicit TFewPages(sqlite3* Db);
  ~TFewPages();
  TFewPages(const TFewPages&) = delete;
  TFewPages& operator=(const TFewPages&) = delete;

 private:
  sqlite3* db_;
  std::string size_;  // the connection's, empty when it could not be read
};

}  // namespace tablecache

struct TTableCache::TTable {
  std::string Name;
  std::string RowIdName;  // a name of the row id that no column hides
  bool Usable = false;
  std::vector<tablecache::TColumnData> Described;  // the columns, none read
  std::vector<int> Wanted;                         // the columns statements asked for
  std::vector<std::vector<int>> Indexes;           // the columns of each index
  int RowIdColumn = -1;                            // the INTEGER PRIMARY KEY, which is the row id
  std::shared_ptr<tablecache::TData> Data;         // null: read at the next search
  // What the results served from Data hold (the one the last searches handed out).
  std::shared_ptr<tablecache::TReaders> Readers;
  std::unordered_set<int64_t> Dirty;
  // This connection's writes to the table so far, as its pre-update hook counts them.
  uint64_t Writes = 0;
  // Rows written whose values are kept, not read back (see tablecache::TStaging).
  tablecache::TStaging Staging;
  // The writes are to be taken in when the program is next idle (see FollowWrites).
  bool FollowQueued = false;
  sqlite3_stmt* ReadRow = nullptr;
  // What the columns' searches tell of their texts (InPlaceCases, BadText), found on a
  // thread of its own while the program shows the first result, for the columns of
  // PreparingCols of PreparingData: the first key after it does not read every text for
  // that. Settled before anything else reads or changes the copy.
  std::thread Preparing;
  std::shared_ptr<tablecache::TData> PreparingData;
  std::vector<int> PreparingCols;
  pid_t PreparingProcess = 0;
  // Columns a large table's reading ahead left out, read on a thread and a read-only
  // connection of their own beside the reading ahead (see StartReadingApart).
  struct TApart {
    std::thread Reader;
    pid_t Process = getpid();
    std::string Mark;                         // the file's when the rows were read ahead
    std::vector<int> Cols;                    // the columns read
    std::shared_ptr<tablecache::TData> Read;  // written by the reader, null when it failed
    tablecache::TLatch Ended;                 // set by the reader once Read is written
    ~TApart() {
      if (Reader.joinable()) Join(Reader, Process);
    }
  };
  std::unique_ptr<TApart> Apart;

  // Waits for a thread of this process; false in a child forked meanwhile, which has no
  // such thread. (Kept where the leak checker sees it held.)
  static bool Join(std::thread& Thread, pid_t Process) {
    if (Process == getpid()) {
      Thread.join();
      return true;
    }
    static auto* kept = new std::vector<std::thread*>;
    kept->push_back(new std::thread(std::move(Thread)));
    return false;
  }

  void Settle() {
    if (!Preparing.joinable()) return;
    if (!Join(Preparing, PreparingProcess)) {
      // What it had told may be half written: it is found again when asked.
      for (const int c : PreparingCols) {
        tablecache::TColumnData& col = PreparingData->Cols[static_cast<size_t>(c)];
        col.laidCases = -1;
        col.badText = -1;
        col.laidTexts = tablecache::TColumnData::kNotCounted;
      }
    }
    // Let go here, not on the thread: the copy may be the last of what results read.
    PreparingData.reset();
    PreparingCols.clear();
  }

  ~TTable() {
    Settle();
    Apart.reset();
    sqlite3_finalize(ReadRow);
  }
};

namespace tablecache {

struct TStmtGuard {
  sqlite3_stmt* st = nullptr;
  ~TStmtGuard() { sqlite3_finalize(st); }
};

// The copy of the table is let go, to be read again when asked (tablecache.cpp).
void DropCopy(TTableCache::TTable& t);

// The table's columns and indexes as the schema gives them; false when the copy cannot
// serve it (tablecache_columns.cpp).
bool Describe(sqlite3* db, TTableCache::TTable& t);
// Reads the rows of the table with the given columns: the first reading of a table
// (tablecache_columns.cpp). With Tell, what the searches ask of the texts is told as they
// are read (see TTextTeller) rather than by the first search.
std::shared_ptr<TData> Load(sqlite3* db, TTableCache::TTable& t, const std::vector<int>& cols, bool Tell = false);

// The searches (tablecache_search.cpp). Names resolves the columns a condition names
// (false for a name that is no column of the table); Answerable tells whether every test
// is one the copy answers as SQLite would (underOr: the test lies under an OR); Evaluate
// gives the rows where the condition holds (rows in Known may be left out); BitsSet
// counts the bits set in Words words from W.
bool Names(TCond& c, const std::vector<TColumnData>& cols, std::vector<int>& need);
bool Answerable(TCond& c, const TData& d, bool underOr);
TBits Evaluate(const TCond& c, TData& d, const TBits& known);
size_t BitsSet(const uint64_t* W, size_t Words);

}  // namespace tablecache
