// The readings of a table into its copy's columns on the connection that searches it.
#include "platform/data/tablecache_internal.h"

#include "platform/data/sqlitetypes.h"

using namespace tablecache;

namespace {

// The affinity SQLite gives a declared type.
char AffinityOf(const std::string& decl) {
  std::string d = decl;
  for (char& c : d)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  if (d.find("INT") != std::string::npos) return 'I';
  if (d.find("CHAR") != std::string::npos || d.find("CLOB") != std::string::npos || d.find("TEXT") != std::string::npos)
    return 'T';
  if (d.empty() || d.find("BLOB") != std::string::npos) return 'B';
  if (d.find("REAL") != std::string::npos || d.find("FLOA") != std::string::npos || d.find("DOUB") != std::string::npos)
    return 'R';
  return 'N';
}

std::string ColumnList(const TData& d, const std::vector<int>& cols) {
  std::string list;
  for (int c : cols) list += ", " + QuoteName(d.Cols[static_cast<size_t>(c)].Name);
  return list;
}

}  // namespace

bool tablecache::Describe(sqlite3* db, TTableCache::TTable& t) {
  std::vector<TColumnData>& cols = t.Described;
  cols.clear();
  t.Indexes.clear();
  t.RowIdColumn = -1;
  {
    // Texts are read as they lie in the records: UTF-8.
    TStmtGuard enc;
    if (sqlite3_prepare_v2(db, "PRAGMA main.encoding", -1, &enc.st, nullptr) != SQLITE_OK ||
        sqlite3_step(enc.st) != SQLITE_ROW ||
        !SameAscii(reinterpret_cast<const char*>(sqlite3_column_text(enc.st, 0)), "UTF-8"))
      return false;
  }
  TStmtGuard info;
  const std::string q = "PRAGMA main.table_xinfo(" + QuoteName(t.Name) + ")";
  if (sqlite3_prepare_v2(db, q.c_str(), -1, &info.st, nullptr) != SQLITE_OK) return false;
  while (sqlite3_step(info.st) == SQLITE_ROW) {
    // Hidden and generated columns are not what SELECT * reads.
    if (sqlite3_column_int(info.st, 6) != 0) return false;
    TColumnData c;
    const char* name = reinterpret_cast<const char*>(sqlite3_column_text(info.st, 1));
    const char* decl = reinterpret_cast<const char*>(sqlite3_column_text(info.st, 2));
    c.Name = name ? name : "";
    c.Decl = decl ? decl : "";
    c.Affinity = AffinityOf(c.Decl);
    const char* declared = nullptr;
    const char* coll = nullptr;
    int notNull = 0, pk = 0, autoinc = 0;
    if (sqlite3_table_column_metadata(db, "main", t.Name.c_str(), c.Name.c_str(), &declared, &coll, &notNull, &pk,
                                      &autoinc) != SQLITE_OK)
      return false;
    c.Collation = coll ? coll : "BINARY";
    if (pk && SameAscii(c.Decl, "INTEGER")) t.RowIdColumn = t.RowIdColumn == -1 ? static_cast<int>(cols.size()) : -2;
    else if (pk) t.RowIdColumn = -2;
    cols.push_back(std::move(c));
  }
  if (cols.empty()) return false;
  if (t.RowIdColumn < 0) t.RowIdColumn = -1;
  // An index holding every column a statement reads may be what SQLite scans, in its
  // own order.
  std::vector<std::string> names;
  {
    TStmtGuard list;
    const std::string q = "PRAGMA main.index_list(" + QuoteName(t.Name) + ")";
    if (sqlite3_prepare_v2(db, q.c_str(), -1, &list.st, nullptr) != SQLITE_OK) return false;
    while (sqlite3_step(list.st) == SQLITE_ROW)
      names.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(list.st, 1)));
  }
  for (const std::string& name : names) {
    TStmtGuard info2;
    const std::string q = "PRAGMA main.index_xinfo(" + QuoteName(name) + ")";
    if (sqlite3_prepare_v2(db, q.c_str(), -1, &info2.st, nullptr) != SQLITE_OK) return false;
    std::vector<int> key;
    while (sqlite3_step(info2.st) == SQLITE_ROW)
      if (sqlite3_column_int(info2.st, 5) != 0) key.push_back(sqlite3_column_int(info2.st, 1));
    t.Indexes.push_back(std::move(key));
  }
  for (const char* alias : {"_rowid_", "rowid", "oid"}) {
    bool hidden = false;
    for (const TColumnData& c : cols) hidden = hidden || SameAscii(c.Name, alias);
    if (hidden) continue;
    // WITHOUT ROWID tables have none.
    TStmtGuard probe;
    const std::string p = "SELECT " + std::string(alias) + " FROM main." + QuoteName(t.Name);
    if (sqlite3_prepare_v2(db, p.c_str(), -1, &probe.st, nullptr) != SQLITE_OK) return false;
    t.RowIdName = alias;
    return true;
  }
  return false;
}

std::shared_ptr<TData> tablecache::Load(sqlite3* db, TTableCache::TTable& t, const std::vector<int>& cols, bool Tell) {
  auto d = std::make_shared<TData>();
  d->Cols = t.Described;
  TStmtGuard s;
  const std::string q = "SELECT " + t.RowIdName + ColumnList(*d, cols) + " FROM main." + QuoteName(t.Name);
  if (sqlite3_prepare_v2(db, q.c_str(), -1, &s.st, nullptr) != SQLITE_OK) return nullptr;
  // Room for the rows at once, as many as the highest row id says there may be (the
  // last row of the table, found without reading the others).
  TStmtGuard last;
  const std::string m = "SELECT max(" + t.RowIdName + ") FROM main." + QuoteName(t.Name);
  if (sqlite3_prepare_v2(db, m.c_str(), -1, &last.st, nullptr) == SQLITE_OK && sqlite3_step(last.st) == SQLITE_ROW) {
    const int64_t most = sqlite3_column_int64(last.st, 0);
    if (most > 0 && most < (int64_t(1) << 26)) {
      const auto n = WithRoom(static_cast<size_t>(most));
      d->RowIds.reserve(n);
      d->Live.reserve(n);
      for (int c : cols) d->Cols[static_cast<size_t>(c)].Reserve(n);
    }
  }
  std::vector<TTextTeller> told(Tell ? cols.size() : 0);
  int rc;
  size_t r = 0;
  while ((rc = sqlite3_step(s.st)) == SQLITE_ROW) {
    // After the first rows, the texts' room follows from their size so far, with a
    // sixteenth to spare (the rows' room holds those that come): rounded down to whole
    // bytes a row, a list outgrew its room and doubled, touching both; room to spare is
    // memory touched for nothing where large pages hold it.
    if (r == 1024 && d->RowIds.capacity() > 2048)
      for (int c : cols) {
        TColumnData& col = d->Cols[static_cast<size_t>(c)];
        col.Bytes.reserve(col.Bytes.size() * d->RowIds.capacity() / 1024 * 17 / 16);
      }
    const int64_t id = sqlite3_column_int64(s.st, 0);
    if (!d->RowIds.empty() && id <= d->RowIds.back()) d->Sorted = false;
    d->RowIds.push_back(id);
    d->Live.push_back(1);
    for (size_t k = 0; k < cols.size(); ++k)
      d->Cols[static_cast<size_t>(cols[k])].Append(s.st, static_cast<int>(k) + 1);
    for (size_t k = 0; k < told.size(); ++k) told[k].Tell(d->Cols[static_cast<size_t>(cols[k])]);
    ++r;
  }
  if (rc != SQLITE_DONE) return nullptr;
  for (size_t k = 0; k < cols.size(); ++k) {
    TColumnData& col = d->Cols[static_cast<size_t>(cols[k])];
    col.Loaded = true;
    // (Every row read is live.)
    if (Tell) told[k].Finish(col, col.Ints + col.Reals + col.Texts + col.Blobs);
    else col.LaidOut();
    ReleaseRoom(col.Class);
    ReleaseRoom(col.Off);
    ReleaseRoom(col.Len);
    ReleaseRoom(col.Num);
    ReleaseRoom(col.Bytes);
  }
  ReleaseRoom(d->RowIds);
  ReleaseRoom(d->Live);
  return d;
}

TReadingMore::TReadingMore(TTableCache::TTable& t, std::vector<int> Cols)
    : cols_(std::move(Cols)), told_(cols_.size()), inOrder_(t.Data->Sorted) {
  TData& d = *t.Data;
  for (const int c : cols_) {
    // (Anything a reading begun before left is gone.)
    TColumnData& col = d.Cols[static_cast<size_t>(c)];
    col = t.Described[static_cast<size_t>(c)];
    if (inOrder_) {
      // Appended as the rows come: memory touched as it is filled.
      col.Reserve(WithRoom(d.Rows()));
      continue;
    }
    // Put where the rows lie, the lengths kept in Len.
    col.Class.assign(d.Rows(), SQLITE_NULL);
    col.HoldPlaces(d.Rows());
  }
}

TReadingMore::~TReadingMore() { sqlite3_finalize(rows_); }

bool TReadingMore::Take(TData& d, int64_t Id) {
  if (!inOrder_) {
    const long r = d.RowOf(Id);
    if (r < 0 || !d.Live[static_cast<size_t>(r)]) return false;
    for (size_t k = 0; k < cols_.size(); ++k)
      d.Cols[static_cast<size_t>(cols_[k])].Put(static_cast<size_t>(r), rows_, static_cast<int>(k) + 1);
    return true;
  }
  // The copy's rows before it are dead ones, which hold nothing.
  if (!DeadUpTo(d, &Id) || at_ == d.Rows() || d.RowIds[at_] != Id || !d.Live[at_]) return false;
  for (size_t k = 0; k < cols_.size(); ++k) {
    TColumnData& col = d.Cols[static_cast<size_t>(cols_[k])];
    col.Append(rows_, static_cast<int>(k) + 1);
    told_[k].Tell(col);
  }
  ++at_;
  return true;
}

bool TReadingMore::DeadUpTo(TData& d, const int64_t* Id) {
  for (; at_ < d.Rows() && (!Id || d.RowIds[at_] < *Id); ++at_) {
    if (d.Live[at_]) return false;
    for (const int c : cols_) d.Cols[static_cast<size_t>(c)].AppendCell(TCachedCell(), false);
  }
  return true;
}

bool TReadingMore::Read(sqlite3* Db, TTableCache::TTable& t) {
  TData& d = *t.Data;
  const std::string q =
      "SELECT " + t.RowIdName + ColumnList(d, cols_) + " FROM main." + QuoteName(t.Name) + " ORDER BY " + t.RowIdName;
  if (sqlite3_prepare_v2(Db, q.c_str(), -1, &rows_, nullptr) != SQLITE_OK) return false;
  int rc;
  while ((rc = sqlite3_step(rows_)) == SQLITE_ROW) {
    if (!Take(d, sqlite3_column_int64(rows_, 0))) return false;
    ++seen_;
    // Room for the texts of the rows to come as those so far tell it, with a sixteenth
    // to spare: a text list outgrown is copied whole, in one piece.
    if (inOrder_ && seen_ == 1024)
      for (const int c : cols_) {
        TColumnData& col = d.Cols[static_cast<size_t>(c)];
        col.Bytes.reserve(col.Bytes.size() * (d.Rows() - d.Dead) / 1024 * 17 / 16);
      }
  }
  if (rc != SQLITE_DONE) return false;
  if (inOrder_ ? !DeadUpTo(d, nullptr) : seen_ != d.Rows() - d.Dead) return false;
  for (size_t k = 0; k < cols_.size(); ++k) {
    TColumnData& col = d.Cols[static_cast<size_t>(cols_[k])];
    col.Loaded = true;
    if (!inOrder_) continue;
    // (Every row read is live, the dead ones hold nothing.)
    told_[k].Finish(col, col.Ints + col.Reals + col.Texts + col.Blobs);
    ReleaseRoom(col.Class);
    ReleaseRoom(col.Off);
    ReleaseRoom(col.Num);
    ReleaseRoom(col.Bytes);
  }
  t.Wanted.insert(t.Wanted.end(), cols_.begin(), cols_.end());
  return true;
}

TFewPages::TFewPages(sqlite3* Db) : db_(Db) {
  TStmtGuard q;
  if (sqlite3_prepare_v2(db_, "PRAGMA main.cache_size", -1, &q.st, nullptr) != SQLITE_OK ||
      sqlite3_step(q.st) != SQLITE_ROW)
    return;
  size_ = std::to_string(sqlite3_column_int64(q.st, 0));
  sqlite3_exec(db_, "PRAGMA main.cache_size=-256", nullptr, nullptr, nullptr);
}

TFewPages::~TFewPages() {
  if (!size_.empty()) sqlite3_exec(db_, ("PRAGMA main.cache_size=" + size_).c_str(), nullptr, nullptr, nullptr);
}

void TTableCache::ReadAlso(const std::string& Table, const std::vector<std::string>& Columns) {
  if (disabled_) return;
  TTable* t = TableOf(Table);
  if (!t || t->Data) return;
  for (const std::string& name : Columns)
    for (size_t k = 0; k < t->Described.size(); ++k)
      if (SameName(t->Described[k].Name, name)) t->Wanted.push_back(static_cast<int>(k));
}

bool TTableCache::Need(TTable& t, std::vector<int> Columns) {
  std::sort(Columns.begin(), Columns.end());
  Columns.erase(std::unique(Columns.begin(), Columns.end()), Columns.end());
  if (t.Data) {
    std::vector<int> missing;
    for (int c : Columns)
      if (!t.Data->Cols[static_cast<size_t>(c)].Loaded) missing.push_back(c);
    if (missing.empty()) return true;
    ++readings_;
    bool read;
    {
      TFewPages few(db_);
      read = TReadingMore(t, missing).Read(db_, t);
    }
    ReleasePages();
    if (read) return true;
    DropCopy(t);
  }
  // The first reading takes every column that was asked for before, as the next
  // statements are likely to ask again.
  for (int c : t.Wanted) Columns.push_back(c);
  std::sort(Columns.begin(), Columns.end());
  Columns.erase(std::unique(Columns.begin(), Columns.end()), Columns.end());
  t.Wanted = Columns;
  sqlite3_finalize(t.ReadRow);
  t.ReadRow = nullptr;
  ++readings_;
  {
    TFewPages few(db_);
    // What the searches ask of the texts is told while they are read, not by the first key.
    t.Data = Load(db_, t, Columns, true);
  }
  ReleasePages();
  return t.Data != nullptr;
}

void TTableCache::ReleasePages() {
  // Reading a whole table fills SQLite's page cache with what the copy now holds: the
  // pages go back, and a statement SQLite runs reads them again from the system's cache.
  sqlite3_db_release_memory(db_);
}
