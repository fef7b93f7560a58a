// The copy itself: the statements it serves, and how it follows the writes to its tables.
#define SQLITE_ENABLE_PREUPDATE_HOOK 1
#include "platform/data/tablecache.h"

#include "platform/data/tablecache_internal.h"

#include "platform/core/owned.h"
#include "platform/data/sqlitetypes.h"

#include <sqlite3.h>

#include <cctype>
#include <cstring>

using namespace tablecache;

namespace {

// More changed rows than this read the whole table again.
size_t ReloadThreshold(size_t rows) { return std::max<size_t>(64, rows / 4); }

// Row r of the column is about to be written over: the forms frozen before keep its
// value as it was (its text stays where it lies, dead).
void KeepForFrozenForms(TColumnData& Col, size_t r) {
  for (const std::weak_ptr<TColumnForm>& held : Col.FrozenForms)
    if (const std::shared_ptr<TColumnForm> f = held.lock(); f && r < f->Frozen->Rows)
      f->Frozen->Old.try_emplace(
          static_cast<uint32_t>(r),
          TColumnForm::TOldCell{Col.Class[r], Col.OffOf(r), Col.LenOf(r), Col.Num.empty() ? 0 : Col.Num[r]});
}

// Whether a form frozen before still reads the column (the forms no result reads are let
// go).
bool HasFrozenForms(TColumnData& Col) {
  auto& list = Col.FrozenForms;
  list.erase(std::remove_if(list.begin(), list.end(), [](const std::weak_ptr<TColumnForm>& f) { return f.expired(); }),
             list.end());
  return !list.empty();
}

// Whether row r of the column holds the value.
bool SameCell(const TColumnData& Col, size_t r, const TCachedCell& v) {
  if (Col.Class[r] != v.Class) return false;
  switch (v.Class) {
    case SQLITE_NULL: return true;
    case SQLITE_INTEGER:
    case SQLITE_FLOAT: return Col.Num[r] == TColumnData::NumberOf(v);
    default: return Col.LenOf(r) == v.Size && memcmp(Col.Bytes.data() + Col.Off[r], v.Text, v.Size) == 0;
  }
}

}  // namespace

// The copy is let go, to be read again when asked.
void tablecache::DropCopy(TTableCache::TTable& t) {
  t.Data.reset();
  t.Dirty.clear();
  t.Staging = TStaging();
}

namespace {

// The copy forgets what it staged, and reads those rows back when it takes in its writes
// (or, when they are many, the table).
void Unstage(TTableCache::TTable& t) {
  TStaging& s = t.Staging;
  if (t.Data && s.Of == t.Data.get())
    for (const uint32_t r : s.Rows) t.Dirty.insert(t.Data->RowIds[r]);
  s = TStaging();
  if (t.Data && t.Dirty.size() > ReloadThreshold(t.Data->Rows())) DropCopy(t);
}

// Row r as written, the values of its columns that change: each column laid anew takes
// its rows up to r as they are, and row r.
void LayRow(TTableCache::TTable& t, size_t r, const std::vector<std::pair<int, TCachedCell>>& Changes) {
  TData& d = *t.Data;
  TStaging& s = t.Staging;
  for (const auto& [c, v] : Changes) {
    std::unique_ptr<TLaidColumn>& laid = s.Laid[c];
    if (laid) continue;
    laid = std::make_unique<TLaidColumn>(d.Cols[static_cast<size_t>(c)], d.Rows());
    laid->Copy(d.Cols[static_cast<size_t>(c)], d.Live, 0, s.Upto);
  }
  auto change = Changes.begin();
  for (auto& [c, laid] : s.Laid) {
    const TColumnData& col = d.Cols[static_cast<size_t>(c)];
    laid->Copy(col, d.Live, s.Upto, r);
    while (change != Changes.end() && change->first < c) ++change;
    if (change != Changes.end() && change->first == c) laid->Add(r, change->second, true, true);
    else laid->Add(r, col.Cell(r), d.Live[r] != 0, false);
  }
  s.Upto = r + 1;
}

// The rows kept as they came are many: laid out in the columns they change, when they
// came in rising order; read back otherwise.
void StartLaying(TTableCache::TTable& t) {
  TStaging& s = t.Staging;
  if (std::adjacent_find(s.Rows.begin(), s.Rows.end(), std::greater_equal<uint32_t>()) != s.Rows.end())
    return Unstage(t);
  const TData& d = *t.Data;
  std::vector<std::pair<int, TCachedCell>> changes;
  for (size_t i = 0; i < s.Kept.size();) {
    const uint32_t r = s.Kept[i].Row;
    changes.clear();
    for (; i < s.Kept.size() && s.Kept[i].Row == r; ++i) {
      const TCachedCell v = s.Kept[i].Cell();
      if (!SameCell(d.Cols[static_cast<size_t>(s.Kept[i].Col)], r, v)) changes.emplace_back(s.Kept[i].Col, v);
    }
    LayRow(t, r, changes);
  }
  s.Kept.clear();
  s.Laying = true;
}

// Keeps the values an update of this connection gives the row of Id, taken from SQLite's
// hook as it writes them (see TStaging); false when the row is to be read back instead.
bool Stage(TTableCache::TTable& t, sqlite3* Db, int64_t Id) {
  TData& d = *t.Data;
  TStaging& s = t.Staging;
  if (s.Of != &d) {
    // (What was staged for a copy let go since is gone with it.)
    s = TStaging();
    s.Of = &d;
  }
  const long at = d.RowOf(Id);
  if (at < 0 || !d.Live[static_cast<size_t>(at)] || sqlite3_preupdate_count(Db) != static_cast<int>(d.Cols.size()))
    return false;
  const auto r = static_cast<uint32_t>(at);
  // Laid out in row order: a row that comes back, or before, ends it.
  if (s.Laying && r < s.Upto) {
    Unstage(t);
    return false;
  }
  std::vector<std::pair<int, TCachedCell>> values;
  for (size_t c = 0; c < d.Cols.size(); ++c) {
    if (!d.Cols[c].Loaded) continue;
    sqlite3_value* v = nullptr;
    if (sqlite3_preupdate_new(Db, static_cast<int>(c), &v) != SQLITE_OK || !v) return false;
    values.emplace_back(static_cast<int>(c), TColumnData::ValueCell(v));
  }
  s.Rows.push_back(r);
  if (s.Laying) {
    // (Only the columns that change: the rows before were not staged.)
    std::erase_if(values, [&](const auto& v) { return SameCell(d.Cols[static_cast<size_t>(v.first)], r, v.second); });
    LayRow(t, r, values);
    return true;
  }
  for (const auto& [c, v] : values)
    s.Kept.push_back(
        {r, c, v.Class, v.Class == SQLITE_NULL ? 0 : TColumnData::NumberOf(v),
         v.Class == SQLITE_INTEGER || v.Class == SQLITE_NULL ? std::string() : std::string(v.Text, v.Size)});
  if (s.Rows.size() >= TStaging::kLaidAfter) StartLaying(t);
  return true;
}

// What the copy took in changed: by column, the rows whose value changed; and the rows
// that came, went or came back, whose every column changed.
struct TChanges {
  std::vector<std::vector<size_t>> Cols;
  std::vector<size_t> Lived;
  explicit TChanges(size_t Columns) : Cols(Columns) {}
  // The rows changed in any of the columns, rising, once each.
  std::vector<size_t> In(const std::vector<int>& Columns) const {
    std::vector<size_t> rows = Lived;
    for (const int c : Columns) {
      const std::vector<size_t>& more = Cols[static_cast<size_t>(c)];
      rows.insert(rows.end(), more.begin(), more.end());
    }
    // (A column laid anew tells its rows in order.)
    if (!std::is_sorted(rows.begin(), rows.end())) std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
  }
};

// The column laid anew takes the place of the copy's: forms frozen for results that still
// read the rows as they were read the column as it was, kept for them.
void InstallColumn(TColumnData& Col, TColumnData&& Fresh) {
  std::vector<std::shared_ptr<TColumnForm>> frozen;
  for (const std::weak_ptr<TColumnForm>& held : Col.FrozenForms)
    if (std::shared_ptr<TColumnForm> f = held.lock()) frozen.push_back(std::move(f));
  auto forms = std::move(Col.Forms);
  if (!frozen.empty()) {
    auto retired = std::make_shared<TColumnData>(std::move(Col));
    retired->Forms.clear();
    retired->FrozenForms.clear();
    for (const std::shared_ptr<TColumnForm>& f : frozen) {
      f->Col = retired.get();
      f->Retired = retired;
    }
  }
  Col = std::move(Fresh);
  Col.Forms = std::move(forms);
}

// Takes in the values staged (see TStaging); false when they are not this copy's.
bool TakeStaged(TTableCache::TTable& t, TChanges& Changes) {
  TStaging& s = t.Staging;
  if (s.Empty()) return true;
  if (s.Of != t.Data.get()) return false;
  TData& d = *t.Data;
  if (s.Laying) {
    for (auto& [c, laid] : s.Laid) {
      TColumnData& col = d.Cols[static_cast<size_t>(c)];
      laid->Copy(col, d.Live, s.Upto, d.Rows());
      std::vector<size_t>& rows = Changes.Cols[static_cast<size_t>(c)];
      for (size_t w = 0; w < laid->Changed.size(); ++w)
        for (uint64_t bits = laid->Changed[w]; bits; bits &= bits - 1)
          rows.push_back(w * 64 + static_cast<size_t>(__builtin_ctzll(bits)));
      InstallColumn(col, laid->Finish());
    }
  } else {
    for (const TStaging::TValue& value : s.Kept) {
      TColumnData& col = d.Cols[static_cast<size_t>(value.Col)];
      const TCachedCell v = value.Cell();
      if (SameCell(col, value.Row, v)) continue;
      KeepForFrozenForms(col, value.Row);
      col.PutCell(value.Row, v);
      Changes.Cols[static_cast<size_t>(value.Col)].push_back(value.Row);
    }
  }
  s = TStaging();
  return true;
}

// Results still reading the rows as they are keep them so: their forms are frozen.
void FreezeHeldForms(TTableCache::TTable& t) {
  if (!t.Readers || t.Readers->Data != t.Data || t.Readers.use_count() <= 1) return;
  for (const std::shared_ptr<TColumnForm>& f : t.Readers->Forms) {
    for (TColumnData& col : t.Data->Cols) {
      if (f->Col != &col) continue;
      for (auto& [form, held] : col.Forms) {
        if (held != f) continue;
        // The searches' form takes over the widths measured (the frozen one measures
        // its rows again, should its result ask).
        held = f->CopyFor(&col);
        break;
      }
      f->Frozen = std::make_unique<TColumnForm::TFrozen>();
      f->Frozen->Rows = col.Class.size();
      col.FrozenForms.push_back(f);
    }
  }
  t.Readers.reset();
}

// Reads the rows of Dirty back; false when the table is better read again.
bool ReadBack(sqlite3* db, TTableCache::TTable& t, TChanges& Changes) {
  if (t.Dirty.empty()) return true;
  if (!t.ReadRow) {
    const std::string q =
        "SELECT " + t.RowIdName + ", * FROM main." + QuoteName(t.Name) + " WHERE " + t.RowIdName + "=?";
    if (sqlite3_prepare_v2(db, q.c_str(), -1, &t.ReadRow, nullptr) != SQLITE_OK) return false;
    if (sqlite3_column_count(t.ReadRow) != static_cast<int>(t.Described.size()) + 1) return false;
  }
  TData& d = *t.Data;
  std::vector<int64_t> ids(t.Dirty.begin(), t.Dirty.end());
  std::sort(ids.begin(), ids.end());
  t.Dirty.clear();
  // One read transaction for all the rows: the file is locked and looked at once, not
  // once a row (an import changes thousands).
  struct TReadTransaction {
    sqlite3* Db = nullptr;
    ~TReadTransaction() {
      if (Db) sqlite3_exec(Db, "COMMIT", nullptr, nullptr, nullptr);
    }
  } reading;
  if (ids.size() > 1 && sqlite3_get_autocommit(db) && sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK)
    reading.Db = db;
  for (int64_t id : ids) {
    sqlite3_reset(t.ReadRow);
    sqlite3_bind_int64(t.ReadRow, 1, id);
    const int rc = sqlite3_step(t.ReadRow);
    const long at = d.RowOf(id);
    if (rc == SQLITE_ROW) {
      size_t r;
      // A row that was there has only the columns that changed changed.
      bool was = false;
      if (at < 0) {
        r = d.Rows();
        d.AppendRowId(id);
        d.Live.push_back(1);
      } else {
        r = static_cast<size_t>(at);
        was = d.Live[r] != 0;
        if (!was) {
          // A dead row counts for nothing; Put takes its old values off the counts.
          d.Live[r] = 1;
          --d.Dead;
          for (TColumnData& c : d.Cols)
            if (c.Loaded) c.Count(r, 1);
        }
      }
      for (size_t c = 0; c < d.Cols.size(); ++c) {
        TColumnData& col = d.Cols[c];
        if (!col.Loaded) continue;
        const TCachedCell v = TColumnData::ValueCell(sqlite3_column_value(t.ReadRow, static_cast<int>(c) + 1));
        if (was && SameCell(col, r, v)) continue;
        if (at >= 0) KeepForFrozenForms(col, r);
        col.PutCell(r, v);
        if (was) Changes.Cols[c].push_back(r);
      }
      if (!was) Changes.Lived.push_back(r);
    } else if (rc == SQLITE_DONE) {
      if (at >= 0 && d.Live[static_cast<size_t>(at)]) {
        const size_t r = static_cast<size_t>(at);
        d.Live[r] = 0;
        ++d.Dead;
        for (TColumnData& c : d.Cols)
          if (c.Loaded) {
            c.Count(r, -1);
            // Texts that were all UTF-8 still are.
            if (c.badText == 1) c.badText = -1;
          }
        Changes.Lived.push_back(r);
      }
    } else {
      sqlite3_reset(t.ReadRow);
      return false;
    }
  }
  sqlite3_reset(t.ReadRow);
  return true;
}

// What is made of the rows follows those that changed; what is quickly made again goes.
void FollowChanges(TData& d, const TChanges& Changes, size_t RowsBefore) {
  for (size_t c = 0; c < d.Cols.size(); ++c) {
    TColumnData& col = d.Cols[c];
    if (!col.Loaded) continue;
    // (Not while a frozen form reads old texts where they lie.)
    if (col.Garbage > col.Bytes.size() / 2 && !HasFrozenForms(col)) col.Compact();
    if (col.Forms.empty()) continue;
    const std::vector<size_t> rows = Changes.In({static_cast<int>(c)});
    for (auto& [form, f] : col.Forms)
      for (size_t r : rows) f->Changed(r);
  }
  for (auto& [key, h] : d.Hays) {
    const std::vector<size_t> rows = Changes.In(h->Cols);
    // Most rows changed: the slots are laid anew at once rather than one by one.
    if (rows.size() > d.Rows() / 8 + 64) h->Build(d.Cols, d.Rows());
    else
      for (size_t r : rows) h->Changed(d.Cols, r, d.Rows());
  }
  d.FollowOrders([&](const std::vector<int>& cols) { return Changes.In(cols); });
  for (auto it = d.FirstRows.begin(); it != d.FirstRows.end();) {
    if (Changes.In({it->first}).empty()) ++it;
    else it = d.FirstRows.erase(it);
  }
  if (d.IndexOfRowId)
    for (size_t r = RowsBefore; r < d.Rows(); ++r) (*d.IndexOfRowId)[d.RowIds[r]] = static_cast<uint32_t>(r);
}

// Takes in this connection's writes: the values staged, and the rows of Dirty read back;
// false when the table is better read again.
bool ApplyChanges(sqlite3* db, TTableCache::TTable& t) {
  FreezeHeldForms(t);
  TData& d = *t.Data;
  const size_t rowsBefore = d.Rows();
  TChanges changes(d.Cols.size());
  if (!TakeStaged(t, changes) || !ReadBack(db, t, changes)) return false;
  if (d.Dead > d.Rows() / 2 + 64) return false;
  FollowChanges(d, changes, rowsBefore);
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------------
// TTableCache

TTableCache::TTableCache(sqlite3* Db) : db_(Db), self_(std::make_shared<TTableCache*>(this)) {
  sqlite3_preupdate_hook(db_, &TTableCache::PreUpdate, this);
  sqlite3_rollback_hook(db_, &TTableCache::RollbackHook, this);
}

TTableCache::~TTableCache() {
  sqlite3_preupdate_hook(db_, nullptr, nullptr);
  sqlite3_rollback_hook(db_, nullptr, nullptr);
  tables_.clear();
  sqlite3_finalize(dataVersion_);
  sqlite3_finalize(schemaVersion_);
}

void TTableCache::PreUpdate(void* Self, sqlite3* Db, int Op, const char* DbName, const char* Table, long long Key1,
                            long long Key2) {
  auto* self = static_cast<TTableCache*>(Self);
  if (!DbName || strcmp(DbName, "main") != 0 || !Table) return;
  auto it = self->tables_.find(Table);
  if (it == self->tables_.end()) return;
  ++it->second->Writes;
  if (!it->second->Data) return;
  TTable& t = *it->second;
  // (Nothing may be thrown through SQLite: a copy that cannot follow is let go.)
  try {
    bool staged = false;
    if (Op == SQLITE_UPDATE && Key1 == Key2 && self->writing_.Locked()) {
      staged = Stage(t, Db, Key1);
      if (staged && std::find(self->staging_.begin(), self->staging_.end(), t.Name) == self->staging_.end())
        self->staging_.push_back(t.Name);
    }
    if (!t.Data) return;
    if (!staged) {
      // The old row id of an update or delete, the new one of an insert or update.
      if (Op != SQLITE_INSERT) t.Dirty.insert(Key1);
      if (Op != SQLITE_DELETE) t.Dirty.insert(Key2);
      if (t.Dirty.size() > ReloadThreshold(t.Data->Rows())) return DropCopy(t);
    }
    if (t.FollowQueued) return;
    // Taken in while the program is idle, not by the next key's search. (Queued without
    // running other work: this runs inside the statement that writes.)
    DeferIdleWork(
        [alive = std::weak_ptr<TTableCache*>(self->self_), name = t.Name] {
          if (const std::shared_ptr<TTableCache*> cache = alive.lock()) (*cache)->FollowWrites(name);
        },
        false);
    t.FollowQueued = true;
  } catch (...) {
    DropCopy(t);
  }
}

void TTableCache::WriteBegins() {
  if (writing_.Begin()) staging_.clear();
}

void TTableCache::WriteEnded(bool Ok) {
  if (!writing_.Locked()) return;
  writeFailed_ = writeFailed_ || !Ok;
  if (!writing_.End()) return;
  if (std::exchange(writeFailed_, false)) {
    // What it staged may not have been written: its rows are read back.
    for (const std::string& name : staging_) {
      auto it = tables_.find(name);
      if (it == tables_.end()) continue;
      try {
        Unstage(*it->second);
      } catch (...) {
        DropCopy(*it->second);
      }
    }
  }
  staging_.clear();
}

void TTableCache::RolledBack() {
  for (auto& [name, t] : tables_) {
    try {
      Unstage(*t);
    } catch (...) {
      DropCopy(*t);
    }
  }
}

void TTableCache::RollbackHook(void* Self) { static_cast<TTableCache*>(Self)->RolledBack(); }

namespace {

// Whether the statement's first word is DELETE.
bool BeginsWithDelete(const std::string& Sql) {
  size_t at = 0;
  while (at < Sql.size() && static_cast<unsigned char>(Sql[at]) <= ' ') ++at;
  if (Sql.size() - at < 6 || UpperAscii(Sql.substr(at, 6)) != "DELETE") return false;
  const char next = at + 6 < Sql.size() ? Sql[at + 6] : ' ';
  return !std::isalnum(static_cast<unsigned char>(next)) && next != '_';
}

// Whether SQLite, as the connection is set now, runs the statement by emptying tables at
// once, as the steps EXPLAIN lists tell; Main gets the main database's tables so emptied.
bool EmptiesTables(sqlite3* Db, const std::string& Sql, std::vector<std::string>& Main) {
  TStmtGuard plan;
  if (sqlite3_prepare_v2(Db, ("EXPLAIN " + Sql).c_str(), -1, &plan.st, nullptr) != SQLITE_OK || !plan.st) return false;
  bool any = false;
  while (sqlite3_step(plan.st) == SQLITE_ROW) {
    const auto* op = reinterpret_cast<const char*>(sqlite3_column_text(plan.st, 1));
    if (!op || strcmp(op, "Clear") != 0) continue;
    any = true;
    // The table's own step names it; its indexes' steps name nothing.
    const auto* table = reinterpret_cast<const char*>(sqlite3_column_text(plan.st, 5));
    if (sqlite3_column_int(plan.st, 3) == 0 && table && *table) Main.emplace_back(table);
  }
  return any;
}

}  // namespace

int TTableCache::Prepare(const std::string& Sql, sqlite3_stmt** Statement, const char** Tail,
                         std::vector<std::string>& Emptied) {
  Emptied.clear();
  if (!BeginsWithDelete(Sql)) return sqlite3_prepare_v2(db_, Sql.c_str(), -1, Statement, Tail);
  // (SQLite looks for the hook as it prepares: a statement prepared again while it runs,
  // after a change of the schema, deletes row by row and the hook tells of each.)
  sqlite3_preupdate_hook(db_, nullptr, nullptr);
  {
    auto watch = Finally([this] { sqlite3_preupdate_hook(db_, &TTableCache::PreUpdate, this); });
    if (EmptiesTables(db_, Sql, Emptied)) return sqlite3_prepare_v2(db_, Sql.c_str(), -1, Statement, Tail);
  }
  Emptied.clear();
  return sqlite3_prepare_v2(db_, Sql.c_str(), -1, Statement, Tail);
}

void TTableCache::Emptying(const std::vector<std::string>& Tables) {
  for (const std::string& name : Tables) {
    auto it = tables_.find(name);
    if (it == tables_.end()) continue;
    ++it->second->Writes;
    DropCopy(*it->second);
  }
}

void TTableCache::FollowWrites(const std::string& Table) {
  auto it = tables_.find(Table);
  if (it == tables_.end()) return;
  it->second->FollowQueued = false;
  // Inside a transaction a rollback would undo what the copy took in: the search after
  // it takes the writes in.
  if (disabled_ || !sqlite3_get_autocommit(db_)) return;
  try {
    if (CheckVersions()) TableOf(Table);
  } catch (...) {
    // The copy was let go: the next search reads the table again, and tells what fails.
  }
}

void TTableCache::Reset(bool Disable) {
  tables_.clear();
  disabled_ = disabled_ || Disable;
}

bool ReadTwoVersions(sqlite3_stmt* DataVersion, sqlite3_stmt* SchemaVersion, int64_t& Data, int64_t& Schema) {
  const bool data = sqlite3_step(DataVersion) == SQLITE_ROW;
  const bool schema = data && sqlite3_step(SchemaVersion) == SQLITE_ROW;
  if (schema) {
    Data = sqlite3_column_int64(DataVersion, 0);
    Schema = sqlite3_column_int64(SchemaVersion, 0);
  }
  sqlite3_reset(SchemaVersion);
  sqlite3_reset(DataVersion);
  return schema;
}

bool TTableCache::CheckVersions(const TVersions* Read) {
  auto prepare = [this](sqlite3_stmt*& st, const char* sql) {
    return st || sqlite3_prepare_v2(db_, sql, -1, &st, nullptr) == SQLITE_OK;
  };
  int64_t data = 0, schema = 0;
  if (Read) {
    data = Read->Data;
    schema = Read->Schema;
  } else if (!prepare(dataVersion_, "PRAGMA main.data_version") ||
             !prepare(schemaVersion_, "PRAGMA main.schema_version") ||
             !ReadTwoVersions(dataVersion_, schemaVersion_, data, schema)) {
    return false;
  }
  if (schema != lastSchemaVersion_) {
    tables_.clear();
    lastSchemaVersion_ = schema;
  }
  if (data != lastDataVersion_) {
    // Another connection wrote: what it changed is not known row by row.
    for (auto& [name, t] : tables_) DropCopy(*t);
    lastDataVersion_ = data;
  }
  return true;
}

TTableCache::TTable* TTableCache::TableOf(const std::string& Name) {
  std::unique_ptr<TTable>& t = tables_[Name];
  if (!t) {
    t = std::make_unique<TTable>();
    t->Name = Name;
    t->Usable = Describe(db_, *t);
  }
  if (!t->Usable) return nullptr;
  t->Settle();
  // Inside a transaction a rollback would undo what the copy took in.
  if (t->Data && (!t->Dirty.empty() || !t->Staging.Empty()) && sqlite3_get_autocommit(db_)) {
    // A copy that did not follow every change is dropped, and read again when asked.
    // One that ran out of memory halfway was kept half changed, its rows and columns
    // apart, and the next change read past their end.
    bool applied = false;
    try {
      applied = ApplyChanges(db_, *t);
    } catch (...) {
      DropCopy(*t);
      throw;
    }
    if (!applied) DropCopy(*t);
  }
  return t.get();
}

namespace {

// The table's columns the statement reads: Need every one, Out those of its result in
// order, Tested those its condition tests; false when the copy does not answer it as SQLite
// would (a name that is no column, an index SQLite may scan in its own order, a DISTINCT
// of another form).
bool ColumnsOfStatement(const TTableCache::TTable& t, TSelect& q, const std::vector<TTableCache::TOutColumn>& Columns,
                        std::vector<int>& Need, std::vector<int>& Out, std::vector<int>& Tested) {
  const std::vector<TColumnData>& described = t.Described;
  auto indexOf = [&](const std::string& name) {
    for (size_t k = 0; k < described.size(); ++k)
      if (SameName(described[k].Name, name)) return static_cast<int>(k);
    return -1;
  };
  if (q.HasWhere && !Names(q.Where, described, Tested)) return false;
  Need = Tested;
  for (TOrderTerm& o : q.Order) {
    o.Col = indexOf(o.Name);
    if (o.Col < 0) return false;
    Need.push_back(o.Col);
    // A result column of that name would be what ORDER BY means.
    for (const TTableCache::TOutColumn& out : Columns)
      if (SameName(out.Name, o.Name) && !SameName(out.Column, described[static_cast<size_t>(o.Col)].Name)) return false;
  }
  for (const TTableCache::TOutColumn& c : Columns) {
    const int i = indexOf(c.Column);
    if (i < 0) return false;
    Out.push_back(i);
    Need.push_back(i);
  }
  for (const std::vector<int>& index : t.Indexes) {
    bool covers = true;
    for (int c : Need)
      covers = covers && (c == t.RowIdColumn || std::find(index.begin(), index.end(), c) != index.end());
    if (covers) return false;
  }
  // DISTINCT of one column, alone: the first row of each value, in the table's order.
  if (q.Distinct && (q.HasWhere || !q.Order.empty() || Columns.size() != 1)) return false;
  // A list of one column's values asked for before the table is read (the start-up's
  // groups) is SQLite's: read for it, the table would be read again for the search that
  // follows with its further columns.
  return !(q.Distinct && !t.Data);
}

// Whether the copy's values are ones the statement's tests, order and result columns
// read as SQLite would.
bool ValuesAnswerable(TSelect& q, const TData& d, const std::vector<TTableCache::TOutColumn>& Columns,
                      const std::vector<int>& Out) {
  if (q.HasWhere && !Answerable(q.Where, d, false)) return false;
  for (const TOrderTerm& o : q.Order) {
    const TColumnData& col = d.Cols[static_cast<size_t>(o.Col)];
    // Texts, or whole numbers, with Nulls: other mixes SQLite orders by other rules.
    const bool texts = col.Ints == 0;
    const bool numbers = col.Texts == 0;
    if (col.Reals || col.Blobs || !(texts || numbers)) return false;
  }
  for (size_t i = 0; i < Columns.size(); ++i) {
    const TColumnData& col = d.Cols[static_cast<size_t>(Out[i])];
    const unsigned classes = Columns[i].Classes;
    auto held = [&](size_t count, int cls) { return count == 0 || (classes & (1u << cls)) != 0; };
    if (!held(col.Ints, SQLITE_INTEGER) || !held(col.Reals, SQLITE_FLOAT) || !held(col.Texts, SQLITE_TEXT) ||
        !held(col.Blobs, SQLITE_BLOB) || (Columns[i].Narrow && col.WideInts))
      return false;
  }
  return true;
}

// The live rows of Hit (Found of them, of every row when All) in the order of the terms,
// which the row id does not lead. InPart: the rows are found without columns still read
// apart.
void RowsInOrder(TData& d, const std::vector<TOrderTerm>& Order, const TBits& Hit, size_t Found, bool All, bool InPart,
                 std::vector<uint32_t>& Rows) {
  const size_t n = d.Rows();
  if (All && d.Dead == 0) {
    Rows = d.Order(Order);
  } else if (Found == 0) {
    // Nothing to place. A search that finds nothing is how a program prepares the
    // search while the user looks: the order is made with it, and its places for the
    // next search that finds a few in an idle piece of their own. Made here, they made
    // that piece half as long again, and a key typed during it waited for them. Not for
    // a search answered in part: the idle pieces then read the columns it waits for, and
    // placing among them put its whole answer off.
    if (!InPart) d.PlaceWhenIdle(Order);
  } else if (Found < n / 8) {
    // Few found: each marked at its place in the order, and the places marked read in
    // turn, rather than the whole order walked for them. Each step reads the places of
    // all the rows at once, as they are mostly out of the caches by the next key.
    TData::TOrder& byTerms = d.OrderOf(Order);
    const std::vector<uint32_t>& order = byTerms.Rows;
    const auto& places = TData::PlacesIn(byTerms);
    for (size_t w = 0; w < Hit.size(); ++w)
      for (uint64_t bits = Hit[w]; bits; bits &= bits - 1) {
        const size_t r = w * 64 + static_cast<size_t>(__builtin_ctzll(bits));
        if (r < n) Rows.push_back(static_cast<uint32_t>(r));
      }
    for (uint32_t r : Rows) __builtin_prefetch(&places[r]);
    TBits marked(Hit.size(), 0);
    for (uint32_t& r : Rows) r = places[r];
    // Every row has a place (the order holds each row once); bounded all the same, as the
    // places are not cleared before they are set.
    for (uint32_t p : Rows)
      if (p < n) SetBit(marked, p);
    size_t kept = 0;
    for (size_t w = 0; w < marked.size(); ++w)
      for (uint64_t bits = marked[w]; bits; bits &= bits - 1)
        Rows[kept++] = static_cast<uint32_t>(w * 64 + static_cast<size_t>(__builtin_ctzll(bits)));
    for (size_t i = 0; i < kept; ++i) __builtin_prefetch(&order[Rows[i]]);
    for (size_t i = 0; i < kept; ++i) Rows[i] = order[Rows[i]];
    Rows.resize(kept);
    Rows.erase(std::remove_if(Rows.begin(), Rows.end(), [&](uint32_t r) { return !d.Live[r]; }), Rows.end());
  } else {
    // The whole order is walked to keep it, a row a step without a branch on whether it
    // was found, as the rows found among the rest follow no pattern; a dead row found
    // is dropped after.
    Rows.resize(Found + 1);
    uint32_t* rows = Rows.data();
    const uint64_t* bits = Hit.data();
    size_t kept = 0;
    for (uint32_t r : d.Order(Order)) {
      rows[kept] = r;
      kept += (bits[r >> 6] >> (r & 63)) & 1;
    }
    Rows.resize(kept);
    Rows.erase(std::remove_if(Rows.begin(), Rows.end(), [&](uint32_t r) { return !d.Live[r]; }), Rows.end());
  }
}

// The rows the statement finds, in its order, into Rows; false when the copy does not
// answer its DISTINCT as SQLite would.
bool FindRows(const TTableCache::TTable& t, const TSelect& q, const std::vector<int>& Out, bool InPart,
              std::vector<uint32_t>& Rows) {
  TData& d = *t.Data;
  const size_t n = d.Rows();
  TBits hit;
  if (q.HasWhere) hit = Evaluate(q.Where, d, TBits((n + 63) / 64, 0));
  else hit.assign((n + 63) / 64, ~uint64_t(0));
  Rows.clear();
  if (q.Distinct) {
    const TColumnData& col = d.Cols[static_cast<size_t>(Out[0])];
    if (col.Ints || col.Reals || col.Blobs ||
        !(SameAscii(col.Collation, "NOCASE") || SameAscii(col.Collation, "RTRIM") ||
          SameAscii(col.Collation, "BINARY")))
      return false;
    Rows = d.FirstRowsOf(Out[0]);
    return true;
  }
  const size_t found = BitsSet(hit.data(), hit.size());
  Rows.reserve(found);
  // Ordered first by the row id, which no two rows share, the rows follow their row ids
  // and the later terms never decide: no keys to build.
  const bool byRowId = !q.Order.empty() && t.RowIdColumn >= 0 && q.Order[0].Col == t.RowIdColumn;
  if (q.Order.empty() || byRowId) {
    d.EachRowById(byRowId && q.Order[0].Desc, [&](uint32_t r) {
      if (d.Live[r] && GetBit(hit, r)) Rows.push_back(r);
    });
    return true;
  }
  // Every row found (a text every row holds), none dead: the order kept is the answer.
  bool everyRow = !q.HasWhere;
  if (!everyRow && found >= n) {
    everyRow = true;
    for (size_t w = 0; w < n / 64 && everyRow; ++w) everyRow = hit[w] == ~uint64_t(0);
    if (n % 64) everyRow = everyRow && (~hit[n / 64] & ((uint64_t(1) << (n % 64)) - 1)) == 0;
  }
  RowsInOrder(d, q.Order, hit, found, everyRow, InPart, Rows);
  return true;
}

// The result columns handed to Result in the forms asked for, held for it with the copy
// as it is (see TReaders).
void HandOutColumns(TTableCache::TTable& t, const std::vector<TTableCache::TOutColumn>& Columns,
                    const std::vector<int>& Out, TServedRows& Result) {
  TData& d = *t.Data;
  if (!t.Readers || t.Readers->Data != t.Data) {
    t.Readers = std::make_shared<TReaders>();
    t.Readers->Data = t.Data;
  }
  Result.Values.clear();
  for (size_t i = 0; i < Columns.size(); ++i) {
    const std::shared_ptr<TColumnForm>& f = d.Form(Out[i], Columns[i].Form, Columns[i].Convert, Columns[i].Text);
    std::vector<std::shared_ptr<TColumnForm>>& handed = t.Readers->Forms;
    if (std::find(handed.begin(), handed.end(), f) == handed.end()) handed.push_back(f);
    Result.Values.push_back(f.get());
  }
  Result.RowIds = d.RowIds.data();
  Result.Keep = t.Readers;
}

}  // namespace

TTableCache::TTable* TTableCache::TableToServe(const std::string& Sql, const std::vector<TOutColumn>& Columns,
                                               const TVersions* Versions, TSelect& Query) {
  if (disabled_ || Columns.empty()) return nullptr;
  // Inside a transaction a rollback would undo what the copy already took in.
  if (!sqlite3_get_autocommit(db_)) return nullptr;
  if (!ParseSelect(Sql, Query)) return nullptr;
  const std::string& table = Columns[0].Table;
  for (const TOutColumn& c : Columns)
    if (c.Database != "main" || c.Table != table || c.Column.empty()) return nullptr;
  if (!SameName(Query.Table, table)) return nullptr;
  if (!CheckVersions(Versions)) return nullptr;
  TTable* t = TableOf(table);
  if (t && !t->Data) TakeReadAhead(*t);
  return t;
}

void TTableCache::TakeOrLeaveApart(TTable& t, std::vector<int>& Need, const std::vector<int>& Tested, bool InPart) {
  if (!t.Apart || !t.Data) return;
  // A caller that takes an answer in part does not wait for columns still read apart
  // that the condition alone tests: they are left out of the search.
  if (InPart && !t.Apart->Ended.WaitFor(std::chrono::milliseconds(0))) {
    std::vector<int> left;
    for (const int c : Tested)
      if (LeftToTheReading(t, c, Need, Tested)) left.push_back(c);
    std::erase_if(Need, [&](int c) { return std::find(left.begin(), left.end(), c) != left.end(); });
  }
  // Taken as soon as they are there, by whatever search comes first (the start's own, as
  // a rule), so that the first key does not take them; waited for by a search that needs
  // them (one that needs other columns not read yet reads those meanwhile).
  const std::vector<int>& apart = t.Apart->Cols;
  if (t.Apart->Ended.WaitFor(std::chrono::milliseconds(0)) || std::any_of(Need.begin(), Need.end(), [&](int c) {
        return !t.Data->Cols[static_cast<size_t>(c)].Loaded && std::find(apart.begin(), apart.end(), c) != apart.end();
      }))
    TakeApart(t);
}

bool TTableCache::Serve(const std::string& Sql, const std::vector<TOutColumn>& Columns, TServedRows& Result,
                        bool* Unread, const TVersions* Versions, bool* InPart) {
  TSelect q;
  TTable* t = TableToServe(Sql, Columns, Versions, q);
  if (!t) return false;
  std::vector<int> need, outCols, tested;
  if (!ColumnsOfStatement(*t, q, Columns, need, outCols, tested)) return false;
  TakeOrLeaveApart(*t, need, tested, InPart != nullptr);
  if (Unread) {
    bool loaded = t->Data != nullptr;
    for (int c : need) loaded = loaded && t->Data->Cols[static_cast<size_t>(c)].Loaded;
    if (!loaded) {
      *Unread = true;
      return false;
    }
  }
  if (!Need(*t, need)) return false;
  const TData& d = *t->Data;
  const bool inPart = InPart && std::any_of(tested.begin(), tested.end(),
                                            [&](int c) { return !d.Cols[static_cast<size_t>(c)].Loaded; });
  if (!ValuesAnswerable(q, d, Columns, outCols) || !FindRows(*t, q, outCols, inPart, Result.Rows)) return false;
  HandOutColumns(*t, Columns, outCols, Result);
  ++served_;
  PrepareApart(*t);
  if (InPart) *InPart = inPart;
  return true;
}

bool TTableCache::LeftToTheReading(const TTable& t, int Column, const std::vector<int>& Need,
                                   const std::vector<int>& Tested) {
  const std::vector<int>& apart = t.Apart->Cols;
  // Tested by the condition and nowhere else: each test of it then finds no row.
  return !t.Data->Cols[static_cast<size_t>(Column)].Loaded &&
         std::find(apart.begin(), apart.end(), Column) != apart.end() &&
         std::count(Need.begin(), Need.end(), Column) == std::count(Tested.begin(), Tested.end(), Column);
}
