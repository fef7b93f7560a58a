// An in-memory copy of the tables a connection searches, which answers the plain
// searches the system runs on every keystroke (one table; LIKE and = against literal
// text joined with AND and OR; ORDER BY columns) without running them, exactly as SQLite
// would answer them: the same rows in the same order. Every other statement, and every
// statement while a transaction is open, is left to SQLite.
//
// The copy is kept in step with every write: changes of this connection are reported row
// by row by SQLite's pre-update hook, the values of an update it was told of (WriteBegins)
// kept as SQLite writes them, other rows read back before the next search; a change by
// another connection (data_version) or of the schema reads the table again.
#pragma once

#include "platform/core/assigned.h"
#include "platform/core/variant.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;
class TSharedColumn;
namespace tablecache {
struct TSelect;
}

// One value as SQLite holds it: its storage class and its text form (the bytes of a
// blob), NUL-terminated.
struct TCachedCell {
  int Class = 5;  // SQLITE_INTEGER, SQLITE_FLOAT, SQLITE_TEXT, SQLITE_BLOB or SQLITE_NULL
  const char* Text = "";
  size_t Size = 0;
  int64_t Int = 0;
  double Real = 0;
};

// Steps DataVersion and SchemaVersion (each a PRAGMA of one value) to their values: the
// first stays on its row while the second runs, which then reads in the same read
// transaction (its locks and the look at the file's header were most of each).
bool ReadTwoVersions(sqlite3_stmt* DataVersion, sqlite3_stmt* SchemaVersion, int64_t& Data, int64_t& Schema);

// The rows a served statement found, in the statement's order. Values[i] gives result
// column i by table row; the columns stay valid while Keep lives.
struct TServedRows {
  std::shared_ptr<const void> Keep;
  std::vector<const TSharedColumn*> Values;
  const int64_t* RowIds = nullptr;
  std::vector<uint32_t> Rows;
};

class TTableCache {
 public:
  // Installs the connection's pre-update hook; the destructor removes it.
  explicit TTableCache(sqlite3* Db);
  ~TTableCache();
  TTableCache(const TTableCache&) = delete;
  TTableCache& operator=(const TTableCache&) = delete;

  // A result column as the prepared statement describes it: its name, the database,
  // table and column it comes from, and the conversion of a value into the field's
  // form (Form tells the forms of one column apart).
  struct TOutColumn {
    std::string Name, Database, Table, Column;
    int Form = 0;
    std::function<Variant(const TCachedCell&)> Convert;
    // The storage classes (bit 1 << class) that Convert reads exactly: a column holding
    // values of another class is left to SQLite.
    unsigned Classes = ~0u;
    // Convert gives the text form in code page 936: the text can be read without it.
    bool Text = false;
    // Convert keeps whole numbers within 32 bits: a column holding wider ones is left
    // to SQLite.
    bool Narrow = false;
  };
  // The file's data and schema versions (PRAGMA data_version and schema_version).
  struct TVersions {
    int64_t Data = 0, Schema = 0;
  };
  // Answers a statement (UTF-8, as SQLite would run it) when it is of the plain form;
  // false: SQLite runs it. With Unread given, a statement that needs columns not read
  // yet is not answered and sets *Unread, and nothing is read. Versions, when given, are
  // the file's versions as the caller read them on this connection for the statement,
  // nothing written since: each reading of them is a read transaction of the file. With
  // InPart given, a statement whose condition alone tests columns still read apart (see
  // ReadingApart) does not wait for them: it is answered with the rows its condition holds
  // of without them (their tests finding no row), a part of its rows in their order, and
  // *InPart tells whether it was.
  bool Serve(const std::string& Sql, const std::vector<TOutColumn>& Columns, TServedRows& Result,
             bool* Unread = nullptr, const TVersions* Versions = nullptr, bool* InPart = nullptr);
  // Columns (UTF-8 names) to take in with the table's first reading besides those the
  // first statement asks for, when a statement on them will follow: one pass over the
  // table then serves both. Unknown names are passed over.
  void ReadAlso(const std::string& Table, const std::vector<std::string>& Columns);
  // Reads ahead, on a thread and a read-only connection of its own, the rows of a table
  // of a database file while a program starts (the columns named, and those named in the
  // first column of NamesSql's rows, all UTF-8), their ascending order by each column of
  // OrderBy under the text order's ranks as they are (which are not changed until the
  // rows are taken), and the first row of each value of each column of Distinct (a
  // DISTINCT list of it): the copy that next reads that table first from the same file
  // (under any name) takes them instead of reading it again, when the file did not change
  // meanwhile. One reading ahead at a time: a new one drops the one before. The columns
  // of SmallTableColumns are read too when the table's row ids span at most
  // kSmallTableRows: a larger table's first search would wait for a pass over them, and
  // they are read apart (see ReadingApart). On one core nothing is read ahead: that copy's
  // own first reading takes those columns, those of SmallTableColumns whatever the size.
  static constexpr int64_t kSmallTableRows = 262144;
  static void ReadAhead(const std::string& File, const std::string& Table, const std::vector<std::string>& Columns,
                        const std::string& NamesSql, const std::vector<std::string>& OrderBy = {},
                        const std::vector<std::string>& Distinct = {},
                        const std::vector<std::string>& SmallTableColumns = {});
  // Whether columns of a large table are still being read apart from its reading ahead,
  // waiting up to WaitMilliseconds for them: a search that needs them waits for them.
  bool ReadingApart(int WaitMilliseconds = 0);
  // For tests: the copies act as on a machine of that many cores (0: the machine's own),
  // and a piece of idle work places that many rows in an order (0: kPlacedAPiece).
  static void AssumeCores(unsigned Cores);
  static void SetPieceRows(size_t Rows);
  // For tests: while held, the readings apart do not end (they read, then wait).
  static void HoldReadingApart(bool Hold);
  // A reading ahead not taken is dropped (once it ended).
  static void DropReadAhead();
  // Waits for the reading ahead to end; its rows stay to be taken.
  static void FinishReadAhead();
  // How many readings ahead copies took so far.
  static int ReadAheadsTaken();
  // Something other than rows changed (a setting, the schema): every copy is read again,
  // and with Disable the connection is no longer served at all.
  void Reset(bool Disable = false);
  // How many statements were answered so far.
  int Served() const { return served_; }
  // How many times this connection read a table, or columns of it, whole so far.
  int Readings() const { return readings_; }
  // A write statement of this connection begins: the rows it updates are kept for the
  // copy as SQLite writes them, and when it ended well (WriteEnded(true)) the copy takes
  // them in without reading them back. Writes may be nested; one not told of reads its
  // rows back.
  void WriteBegins();
  void WriteEnded(bool Ok);
  // Tells the copy of one write through its lifetime: ended well once Done was called.
  class TWrite {
   public:
    explicit TWrite(TTableCache* Copy) : copy_(Copy) {
      if (copy_) copy_->WriteBegins();
    }
    ~TWrite() {
      if (copy_) copy_->WriteEnded(false);
    }
    TWrite(const TWrite&) = delete;
    TWrite& operator=(const TWrite&) = delete;
    void Done() {
      if (copy_) copy_->WriteEnded(true);
      copy_ = nullptr;
    }

   private:
    TTableCache* copy_;
  };
  // Writes of this connection were undone (a rollback, also to a savepoint): what they
  // gave the copy is read back.
  void RolledBack();
  // Prepares a statement (UTF-8) of this connection as sqlite3_prepare_v2 does. A DELETE
  // that SQLite runs by emptying its table at once (no condition, trigger or foreign key)
  // is prepared without the pre-update hook, whose presence alone has SQLite delete and
  // journal row by row: at a million contacts an import's deletion journaled the whole
  // table, and its undoing at the session's end copied every page back for seconds. No
  // hook tells of rows emptied so: Emptied gets the main database's tables the statement
  // empties, to be told (Emptying) before each run of it.
  int Prepare(const std::string& Sql, sqlite3_stmt** Statement, const char** Tail, std::vector<std::string>& Emptied);
  // A statement Prepare gave is about to empty the tables: their copies are let go, as
  // that many deleted rows let them go, and read again when asked once the transaction
  // ended, committed or undone.
  void Emptying(const std::vector<std::string>& Tables);
  // Has the searches step over texts sixteen bytes at a time even on a processor with
  // wider steps, as other processors do: both give the same rows, which tests check.
  static void SetNarrowSteps(bool Narrow);

  struct TTable;

 private:
  static void PreUpdate(void* Self, sqlite3* Db, int Op, const char* DbName, const char* Table, long long Key1,
                        long long Key2);
  static void RollbackHook(void* Self);
  bool CheckVersions(const TVersions* Read = nullptr);
  // The table the statement (UTF-8) reads when it is of the plain form the copy serves,
  // the rows read ahead taken into its copy; null otherwise.
  TTable* TableToServe(const std::string& Sql, const std::vector<TOutColumn>& Columns, const TVersions* Versions,
                       tablecache::TSelect& Query);
  // The columns still read apart that a statement needs: left out of Need where its
  // condition alone tests them and the caller takes an answer in part (see Serve),
  // taken once read, or when the statement needs them.
  void TakeOrLeaveApart(TTable& Table, std::vector<int>& Need, const std::vector<int>& Tested, bool InPart);
  TTable* TableOf(const std::string& Name);
  // Reads the columns of the table that are not read yet; false when it cannot.
  bool Need(TTable& Table, std::vector<int> Columns);
  // Takes the rows read ahead of the table when they are its rows now.
  void TakeReadAhead(TTable& Table);
  void ReleasePages();
  // Takes in this connection's writes to the table, from the idle work they queued.
  void FollowWrites(const std::string& Table);
  // Starts telling on a thread of its own what the searches of a large table's columns
  // will ask of their texts.
  static void PrepareApart(TTable& Table);
  // Starts reading columns of the table that its reading ahead left out, on a thread and
  // a connection of their own, the rows being those read ahead from the file as Mark
  // tells it; TakeApart waits for them and takes them when they are the copy's rows.
  static void ReadApart(TTable& Table, const char* Path, const std::string& Mark, const std::vector<int>& Columns);
  bool TakeApart(TTable& Table);
  // Whether a search that takes an answer in part leaves the column to its reading apart
  // (see Serve): the statement needs it (Need) for its condition (Tested) alone.
  static bool LeftToTheReading(const TTable& Table, int Column, const std::vector<int>& Need,
                               const std::vector<int>& Tested);

  sqlite3* db_;
  sqlite3_stmt* dataVersion_ = nullptr;
  sqlite3_stmt* schemaVersion_ = nullptr;
  int64_t lastDataVersion_ = -1;
  int64_t lastSchemaVersion_ = -1;
  bool disabled_ = false;
  int served_ = 0;
  int readings_ = 0;
  // The writes under way (see WriteBegins), and the tables whose rows they staged.
  TUpdateCounter writing_;
  bool writeFailed_ = false;
  std::vector<std::string> staging_;
  // By the table's name as the schema spells it.
  std::map<std::string, std::unique_ptr<TTable>> tables_;
  // The copy as the idle work it queued finds it: gone with the copy.
  std::shared_ptr<TTableCache*> self_;
};
