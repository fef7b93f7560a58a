#include "platform/data/adodb.h"

#include "platform/core/encoding.h"
#include "platform/core/giveup.h"
#include "platform/core/idlework.h"
#include "platform/core/owned.h"
#include "platform/core/readahead.h"
#include "platform/data/jetsql.h"
#include "platform/data/sqlitetext.h"
#include "platform/data/sqlitetypes.h"
#include "platform/data/tablecache.h"
#include "platform/data/workbook.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>

const char* const SMissingConnection = "Missing Connection or ConnectionString";
const char* const SNoResultSet = "CommandText does not return a result set";
const char* const SFileNotFound = "Could not find file '%s'.";
const char* const SNotADatabase = "Unrecognized database format '%s'.";
const char* const SRowNotLocated =
    "Row cannot be located for updating. Some values may have been changed since it was last read.";
const char* const STrailingCharacters = "Characters found after end of SQL statement.";
const char* const SFieldTooLong = "Field '%s' cannot hold more than %d characters";

namespace {

// How long a statement waits for another process's lock before it fails.
constexpr int BusyTimeoutMs = 5000;

const char* const kWholeBookCache = "PRAGMA cache_size=-65536";
constexpr int kStepsBetweenLooks = 4096;

AnsiString FromUtf8(const char* p) { return p ? Utf8ToGbk(p, strlen(p)) : AnsiString(); }

// A PRAGMA's single number; -1 when it gives none.
int64_t PragmaNumber(sqlite3* Db, const char* Sql) {
  sqlite3_stmt* st = nullptr;
  int64_t n = -1;
  if (sqlite3_prepare_v2(Db, Sql, -1, &st, nullptr) == SQLITE_OK && st && sqlite3_step(st) == SQLITE_ROW)
    n = sqlite3_column_int64(st, 0);
  sqlite3_finalize(st);
  return n;
}

// The header's user version, in a bit of its own, tells that the file's free pages still
// hold what an emptying freed (see WipeFreePages): set in the emptying's own transaction
// and cleared in the wipe's, so that a wipe a kill or a full disk cut short is known to
// the file's next opening. The other bits stay whoever's they are.
constexpr int64_t kWipeOwed = 0x40000000;

// The file's user version; false when it cannot be read.
bool ReadUserVersion(sqlite3* Db, int64_t& Version) {
  sqlite3_stmt* st = nullptr;
  const bool read = sqlite3_prepare_v2(Db, "PRAGMA main.user_version", -1, &st, nullptr) == SQLITE_OK && st &&
                    sqlite3_step(st) == SQLITE_ROW;
  if (read) Version = sqlite3_column_int64(st, 0);
  sqlite3_finalize(st);
  return read;
}

bool WriteUserVersion(sqlite3* Db, int64_t Version) {
  const std::string sql = "PRAGMA main.user_version=" + std::to_string(static_cast<int32_t>(Version));
  return sqlite3_exec(Db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

// A statement's first word, in capitals.
std::string FirstWord(const char* Sql) {
  while (Sql && *Sql && static_cast<unsigned char>(*Sql) <= ' ') ++Sql;
  std::string word;
  while (Sql && ((*Sql >= 'a' && *Sql <= 'z') || (*Sql >= 'A' && *Sql <= 'Z'))) word += *Sql++;
  for (char& c : word)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return word;
}

std::string LowerAscii(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return s;
}

// Dates are stored as ISO text: "yyyy-mm-dd", with " hh:nn:ss" when there is a time.
std::string DateToDb(TDateTime d) {
  Word y, m, dd, h, n, s, ms;
  DecodeDateTime(d, y, m, dd, h, n, s, ms);
  char buf[40];
  if (h || n || s) snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", y, m, dd, h, n, s);
  else snprintf(buf, sizeof buf, "%04d-%02d-%02d", y, m, dd);
  return buf;
}

bool DateFromDb(const char* p, TDateTime& d) {
  int y = 0, m = 0, dd = 0, h = 0, n = 0;
  double s = 0;
  int k = sscanf(p, "%d-%d-%d%*[ T]%d:%d:%lf", &y, &m, &dd, &h, &n, &s);
  TDateTime date = 0, time = 0;
  if (k >= 3) {
    if (!TryEncodeDate(y, m, dd, date)) return false;
  } else {
    k = sscanf(p, "%d:%d:%lf", &h, &n, &s);
    if (k < 2) return false;
  }
  const int sec = static_cast<int>(s);
  if (!TryEncodeTime(h, n, sec, static_cast<int>((s - sec) * 1000 + 0.5) % 1000, time)) return false;
  d = date < 0 ? date - time : date + time;
  return true;
}

// The characters of a UTF-8 text, as SQLite's length() counts them.
int64_t Utf8Characters(const std::string& s) {
  return std::count_if(s.begin(), s.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; });
}

// Answers the characters of a value bound as text, -1 for any other.
int64_t BindValue(sqlite3_stmt* st, int idx, const Variant& v, TFieldType type) {
  if (v.IsNull() || v.IsEmpty()) {
    sqlite3_bind_null(st, idx);
    return -1;
  }
  if (type == ftUnknown) {
    switch (VarType(v)) {
      case varBoolean: type = ftBoolean; break;
      case varDate: type = ftDateTime; break;
      case varSingle:
      case varDouble: type = ftFloat; break;
      case varCurrency: type = ftBCD; break;
      case varString: type = ftString; break;
      case varOleStr: type = ftWideString; break;
      default: type = VarIsOrdinal(v) ? ftLargeint : ftString;
    }
  }
  switch (type) {
    case ftBoolean: sqlite3_bind_int(st, idx, v.AsBoolean() ? 1 : 0); break;
    case ftDate:
    case ftTime:
    case ftDateTime:
    case ftTimeStamp: {
      std::string s = DateToDb(v.AsDateTime());
      sqlite3_bind_text(st, idx, s.c_str(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
      break;
    }
    case ftBlob:
    case ftGraphic:
    case ftBytes:
    case ftVarBytes:
    case ftTypedBinary:
    case ftOraBlob: {
      AnsiString b = VarToStr(v);
      sqlite3_bind_blob(st, idx, b.data(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
      break;
    }
    case ftWideString: {
      std::string s = WideToUtf8(VarToWideStr(v));
      sqlite3_bind_text(st, idx, s.c_str(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
      return Utf8Characters(s);
    }
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
    case ftLargeint: sqlite3_bind_int64(st, idx, v.AsInt64()); break;
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftFMTBcd: sqlite3_bind_double(st, idx, v.AsDouble()); break;
    default: {
      std::string s = GbkToUtf8(VarToStr(v));
      sqlite3_bind_text(st, idx, s.c_str(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
      return Utf8Characters(s);
    }
  }
  return -1;
}

// A value as the statement's row holds it.
struct TStmtCell {
  sqlite3_stmt* st;
  int col;
  int Class() const { return sqlite3_column_type(st, col); }
  const char* Text() const { return reinterpret_cast<const char*>(sqlite3_column_text(st, col)); }
  const char* Blob() const { return static_cast<const char*>(sqlite3_column_blob(st, col)); }
  size_t Size() const { return static_cast<size_t>(sqlite3_column_bytes(st, col)); }
  int64_t Int() const { return sqlite3_column_int64(st, col); }
  double Real() const { return sqlite3_column_double(st, col); }
};

// A value as the connection's copy of a table holds it; exact for the storage classes
// that ExactClasses names.
struct TCopiedCell {
  const TCachedCell& c;
  int Class() const { return c.Class; }
  const char* Text() const { return c.Text; }
  const char* Blob() const { return c.Text; }
  size_t Size() const { return c.Size; }
  int64_t Int() const { return c.Int; }
  double Real() const { return c.Class == SQLITE_INTEGER ? static_cast<double>(c.Int) : c.Real; }
};

// Field types whose stored form is the text in code page 936, whatever SQLite holds.
bool IsTextForm(TFieldType type) {
  return type == ftString || type == ftMemo || type == ftFixedChar || type == ftGuid || type == ftFmtMemo ||
         type == ftOraClob;
}

// The value of a column in the field's stored form.
template <class TCell>
Variant ReadCell(const TCell& c, TFieldType type) {
  const int t = c.Class();
  if (t == SQLITE_NULL) return Null();
  if (IsTextForm(type)) {
    const char* p = c.Text();
    return Variant(Utf8ToGbk(p, c.Size()));
  }
  switch (type) {
    case ftWideString: {
      const char* p = c.Text();
      return Variant(Utf8ToWide(std::string(p, c.Size())));
    }
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc: {
      // A number beyond 32 bits stays whole; its column becomes a large-integer field.
      const int64_t n = c.Int();
      if (n < INT32_MIN || n > INT32_MAX) return Variant(static_cast<long long>(n));
      return Variant(static_cast<int>(n));
    }
    case ftLargeint: return Variant(static_cast<long long>(c.Int()));
    case ftBoolean:
      if (t == SQLITE_TEXT) {
        AnsiString s = UpperCase(Trim(FromUtf8(c.Text())));
        return Variant(s == "TRUE" || s == "YES" || s == "ON" || (s != "0" && !s.empty() && StrToIntDef(s, 0) != 0));
      }
      return Variant(c.Int() != 0);
    case ftFloat:
    case ftCurrency:
    case ftFMTBcd: return Variant(c.Real());
    case ftBCD: return Variant(Currency(c.Real()));
    case ftDate:
    case ftTime:
    case ftDateTime:
    case ftTimeStamp: {
      if (t == SQLITE_TEXT) {
        TDateTime d;
        if (DateFromDb(c.Text(), d)) return VarFromDateTime(d);
        return Null();
      }
      return VarFromDateTime(c.Real());
    }
    case ftBlob:
    case ftGraphic:
    case ftBytes:
    case ftVarBytes:
    case ftTypedBinary:
    case ftOraBlob: {
      const char* p = c.Blob();
      return Variant(AnsiString(p ? p : "", c.Size()));
    }
    default: break;
  }
  // A column without a declared type keeps what SQLite holds.
  switch (t) {
    case SQLITE_INTEGER: return Variant(static_cast<long long>(c.Int()));
    case SQLITE_FLOAT: return Variant(c.Real());
    case SQLITE_BLOB: {
      const char* p = c.Blob();
      return Variant(AnsiString(p ? p : "", c.Size()));
    }
    default: {
      const char* p = c.Text();
      return Variant(Utf8ToGbk(p, c.Size()));
    }
  }
}

Variant ReadColumn(sqlite3_stmt* st, int col, TFieldType type) { return ReadCell(TStmtCell{st, col}, type); }

// The storage classes (bit 1 << class) whose values a copied cell converts into the
// field's form exactly as SQLite's own conversions would; text in a number column,
// for one, is left to SQLite.
unsigned ExactClasses(TFieldType type) {
  constexpr unsigned i = 1u << SQLITE_INTEGER, f = 1u << SQLITE_FLOAT, t = 1u << SQLITE_TEXT, b = 1u << SQLITE_BLOB;
  switch (type) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
    case ftLargeint: return i;
    case ftBoolean: return i | t;
    case ftFloat:
    case ftCurrency:
    case ftFMTBcd:
    case ftBCD: return i | f;
    case ftDate:
    case ftTime:
    case ftDateTime:
    case ftTimeStamp: return i | f | t;
    default: return i | f | t | b;
  }
}

// A statement that may write rows' values: an insert, an update, a replace, or one that
// begins with a WITH clause.
bool WritesRows(const std::string& sql) {
  size_t i = sql.find_first_not_of(" \t\r\n(");
  std::string word;
  for (; i < sql.size() && std::isalpha(static_cast<unsigned char>(sql[i])); ++i) word += sql[i];
  word = UpperAscii(word);
  return word == "INSERT" || word == "UPDATE" || word == "REPLACE" || word == "WITH";
}

// SELECT DISTINCT: its rows are not the FROM clause's.
bool StartsWithDistinct(const std::string& sql) {
  size_t i = 0;
  auto word = [&] {
    while (i < sql.size() && static_cast<unsigned char>(sql[i]) <= ' ') ++i;
    const size_t b = i;
    while (i < sql.size() && std::isalpha(static_cast<unsigned char>(sql[i]))) ++i;
    return UpperAscii(sql.substr(b, i - b));
  };
  return word() == "SELECT" && word() == "DISTINCT";
}

// Field types read as 32-bit numbers, unless the column holds wider ones.
bool IsNarrowInteger(TFieldType type) {
  return type == ftSmallint || type == ftInteger || type == ftWord || type == ftAutoInc;
}

bool IsWideInteger(const Variant& v) {
  if (VarType(v) != varInt64) return false;
  const int64_t n = v.AsInt64();
  return n < INT32_MIN || n > INT32_MAX;
}

// Same value, byte for byte where text is concerned.
bool SameStored(const Variant& a, const Variant& b) {
  const bool an = a.IsNull() || a.IsEmpty(), bn = b.IsNull() || b.IsEmpty();
  if (an || bn) return an == bn;
  if (a.StrData() && b.StrData()) return *a.StrData() == *b.StrData();
  if (VarType(a) != VarType(b)) return false;
  try {
    return VarCompareValue(a, b) == vrEqual;
  } catch (Exception&) {
    return false;
  }
}

bool IsBlank(const char* p) {
  while (p && *p) {
    if (static_cast<unsigned char>(*p) > ' ' && *p != ';') return false;
    ++p;
  }
  return true;
}

// A prepared statement that is finalized on every way out.
struct TStmt {
  sqlite3_stmt* st = nullptr;
  TStmt() = default;
  TStmt(const TStmt&) = delete;
  TStmt& operator=(const TStmt&) = delete;
  ~TStmt() { sqlite3_finalize(st); }
};

// Whether SQLite sorts the whole result before it gives its first row: the first row
// then costs as much as all of them, and reading them as they are asked for saves nothing.
bool SortsWholeResultFirst(sqlite3* db, const std::string& sql) {
  TStmt plan;
  const std::string q = "EXPLAIN QUERY PLAN " + sql;
  if (sqlite3_prepare_v2(db, q.c_str(), -1, &plan.st, nullptr) != SQLITE_OK || !plan.st) return false;
  while (sqlite3_step(plan.st) == SQLITE_ROW) {
    const char* detail = reinterpret_cast<const char*>(sqlite3_column_text(plan.st, 3));
    if (detail && std::strstr(detail, "TEMP B-TREE FOR") && std::strstr(detail, "ORDER BY")) return true;
  }
  return false;
}

void BindParams(sqlite3_stmt* st, const TJetStatement& js, TParameters* params) {
  for (size_t i = 0; i < js.ParamNames.size(); ++i) {
    TParameter* p = params ? params->FindParam(js.ParamNames[i]) : nullptr;
    if (!p) throw EADOError(Format("Parameter '%s' not found", {js.ParamNames[i]}));
    BindValue(st, static_cast<int>(i) + 1, p->Value(), p->DataType());
  }
}

}  // namespace

// One column of a statement's rows, read as they are asked for.
struct TStatementColumn final : TSharedColumn {
  const TStatementRows* Owner = nullptr;
  size_t Index = 0;
  const Variant& Value(size_t Row) const override;
  bool Text(size_t Row, const char*& Data, size_t& Size) const override {
    const AnsiString* text = Value(Row).StrData();
    if (!text) return false;
    Data = text->data();
    Size = text->size();
    return true;
  }
  bool IsNull(size_t Row) const override { return Value(Row).IsNull(); }
  size_t Rows() const override;
};

// The rows of a running statement, each stepped to when first asked for, so that opening
// reads no more than the first screen. How many there are is known once the statement
// has reached its end or the rows were counted (SetTotal). The statement keeps the
// database's read lock, and with it these rows, until it is released or read out.
class TStatementRows {
 public:
  // St stands on its first row (OnRow) or at its end; at most Limit rows are kept
  // (SIZE_MAX: all); Key is the column of the row id, -1 for none.
  TStatementRows(sqlite3* Db, sqlite3_stmt* St, bool OnRow, std::vector<TFieldType> Types, size_t Limit, int Key)
      : db_(Db), st_(St), onRow_(OnRow), types_(std::move(Types)), count_(Limit), key_(Key) {
    values_.resize(types_.size());
    columns_.resize(types_.size());
    for (size_t i = 0; i < columns_.size(); ++i) {
      columns_[i].Owner = this;
      columns_[i].Index = i;
    }
  }
  ~TStatementRows() { sqlite3_finalize(st_); }
  TStatementRows(const TStatementRows&) = delete;
  TStatementRows& operator=(const TStatementRows&) = delete;

  // The rows kept, once TotalKnown; until then at most that many.
  size_t Count() const { return count_; }
  // The statement's rows, limit or not.
  size_t Total() const { return total_; }
  bool TotalKnown() const { return totalKnown_; }
  // Count is exact: the statement's rows are known, or as many as kept were read.
  bool CountKnown() const { return totalKnown_ || read_ >= count_; }
  // Rows stepped to so far.
  size_t Read() const { return read_; }
  // The statement's rows counted apart, under the same read lock.
  void SetTotal(size_t Total) {
    total_ = Total;
    totalKnown_ = true;
    count_ = std::min(count_, Total);
  }
  // Steps to the first Rows rows, or as many as there are.
  void ReadFirst(size_t Rows) const {
    if (Rows > 0) Reach(Rows - 1);
  }
  const Variant& Value(size_t Col, size_t Row) const {
    static const Variant null = Null();
    if (Row >= read_) Reach(Row);
    return Row < values_[Col].size() ? values_[Col][Row] : null;
  }
  std::vector<const TSharedColumn*> Columns() const {
    std::vector<const TSharedColumn*> c;
    for (const TStatementColumn& k : columns_) c.push_back(&k);
    return c;
  }
  // Reads the rows not read yet; the keys by row, or null without them.
  const int64_t* ReadAll() const {
    if (count_ > 0) Reach(count_ - 1);
    Release();
    return key_ >= 0 ? keys_.data() : nullptr;
  }
  // Moves the rows, all read, into Rows and their keys (0 without them) into Keys.
  void TakeAll(std::vector<std::vector<Variant>>& Rows, std::vector<int64_t>& Keys) {
    ReadAll();
    for (size_t r = 0; r < read_; ++r) {
      std::vector<Variant> v(types_.size());
      for (size_t i = 0; i < v.size(); ++i) v[i] = std::move(values_[i][r]);
      Rows.push_back(std::move(v));
      Keys.push_back(key_ >= 0 ? keys_[r] : 0);
    }
  }
  // Gives the lock back; rows not read by then read as Null.
  void Release() const {
    walked_ = WalkedTable();
    sqlite3_finalize(st_);
    st_ = nullptr;
  }
  // Whether SQLite walked the whole table (or an index of it) for the rows read, rather
  // than finding them by an index or knowing there were none.
  bool WalkedTable() const { return walked_ || (st_ && sqlite3_stmt_status(st_, SQLITE_STMTSTATUS_FULLSCAN_STEP, 0)); }

 private:
  void Reach(size_t Row) const {
    while (read_ <= Row && read_ < count_) {
      int rc = SQLITE_DONE;
      if (st_) rc = onRow_ ? SQLITE_ROW : sqlite3_step(st_);
      onRow_ = false;
      if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        const std::string message = sqlite3_errmsg(db_);
        Release();
        throw EADOError(FromUtf8(message.c_str()));
      }
      if (rc == SQLITE_DONE) {
        Release();
        // Not counted, the statement's end is the end of the rows.
        if (!totalKnown_) {
          SetTotalAtEnd();
          break;
        }
      }
      for (size_t i = 0; i < types_.size(); ++i)
        values_[i].push_back(st_ ? ReadColumn(st_, static_cast<int>(i), types_[i]) : Null());
      if (key_ >= 0) keys_.push_back(st_ ? sqlite3_column_int64(st_, key_) : 0);
      ++read_;
    }
    if (read_ == count_) Release();
  }
  void SetTotalAtEnd() const {
    total_ = count_ = read_;
    totalKnown_ = true;
  }

  sqlite3* db_;
  mutable sqlite3_stmt* st_;
  mutable bool onRow_;
  std::vector<TFieldType> types_;
  mutable size_t count_;
  mutable size_t total_ = 0;
  mutable bool totalKnown_ = false;
  int key_;
  mutable size_t read_ = 0;
  mutable bool walked_ = false;
  mutable std::vector<std::vector<Variant>> values_;
  mutable std::vector<int64_t> keys_;
  std::vector<TStatementColumn> columns_;
};

const Variant& TStatementColumn::Value(size_t Row) const { return Owner->Value(Index, Row); }
size_t TStatementColumn::Rows() const { return Owner->Count(); }

namespace {

// The rows a data set opened before its table was copied reads one by one: a screen
// of a grid, with room.
constexpr size_t kFirstRows = 512;

// The data sets of every connection whose statement still reads their rows: each is read
// out before anything is written, so that it keeps the rows it opened with. (Records to
// come from the copy's rows need nothing: the copy keeps the rows it served as they were.)
std::vector<TCustomADODataSet*>& ReadingDataSets() {
  static std::vector<TCustomADODataSet*> list;
  return list;
}

}  // namespace

void FinishReadingDataSets() {
  while (!ReadingDataSets().empty()) ReadingDataSets().back()->FinishReading();
}

// ---------------------------------------------------------------------------------
// Parameters

void TParameter::Publish(TPublisher<TParameter>& p) {
  p.Prop("Name", &TParameter::Name, &TParameter::SetName);
  p.Prop("DataType", &TParameter::DataType, &TParameter::SetDataType).Default(ftUnknown);
  p.Prop("Direction", &TParameter::Direction, &TParameter::SetDirection).Default(pdInput);
  p.Prop("Size", &TParameter::Size, &TParameter::SetSize).Default(0);
}

TParameter* TParameters::FindParam(const AnsiString& Name) const {
  for (int i = 0; i < Count(); ++i)
    if (AnsiSameText(Items(i)->Name(), Name)) return Items(i);
  return nullptr;
}

TParameter* TParameters::ParamByName(const AnsiString& Name) const {
  TParameter* p = FindParam(Name);
  if (!p) throw EADOError(Format("Parameter '%s' not found", {Name}));
  return p;
}

void TParameters::ParseSQL(const AnsiString& SQL) {
  // A parameter is a ':' and its name (no trail byte is one): a statement without a ':'
  // has none, and is not taken apart only to say so, as a search's every key was.
  std::vector<AnsiString> names;
  if (SQL.find(':') != AnsiString::npos) names = TranslateJetSql(SQL, nullptr, true).ParamNames;
  std::vector<std::pair<AnsiString, Variant>> kept;
  for (int i = 0; i < Count(); ++i) kept.emplace_back(Items(i)->Name(), Items(i)->Value());
  BeginUpdate();
  Clear();
  for (const AnsiString& n : names) {
    if (FindParam(n)) continue;
    TParameter* p = AddParameter();
    p->SetName(n);
    for (auto& k : kept)
      if (AnsiSameText(k.first, n)) p->SetValue(k.second);
  }
  EndUpdate();
}

// ---------------------------------------------------------------------------------
// TADOConnection

TADOConnection::TADOConnection(TComponent* AOwner) : TComponent(AOwner) {}

TADOConnection::~TADOConnection() {
  BeforeDestructionOnce();
  copy_.reset();
  FinalizeKeptStatements();
  if (db_) sqlite3_close_v2(db_);
}

void TADOConnection::BeforeDestruction() {
  Destroying();
  Close();
  TComponent::BeforeDestruction();
}

void TADOConnection::Publish(TPublisher<TADOConnection>& p) {
  p.Prop("ConnectionString", &TADOConnection::ConnectionString,
         static_cast<void (TADOConnection::*)(const WideString&)>(&TADOConnection::SetConnectionString));
  p.Prop("CommandTimeout", &TADOConnection::CommandTimeout, &TADOConnection::SetCommandTimeout).Default(30);
  p.Prop("ConnectionTimeout", &TADOConnection::ConnectionTimeout, &TADOConnection::SetConnectionTimeout).Default(15);
  p.Prop("Connected", &TADOConnection::Connected, &TADOConnection::SetConnected).Default(0);
  p.Prop("CursorLocation", &TADOConnection::CursorLocation, &TADOConnection::SetCursorLocation).Default(clUseClient);
  p.Prop("KeepConnection", &TADOConnection::KeepConnection, &TADOConnection::SetKeepConnection).Default(1);
  p.Prop("LoginPrompt", &TADOConnection::LoginPrompt, &TADOConnection::SetLoginPrompt).Default(1);
  p.Prop("Mode", &TADOConnection::Mode, &TADOConnection::SetMode).Default(cmUnknown);
  p.Event("AfterConnect", &TADOConnection::AfterConnect);
  p.Event("AfterDisconnect", &TADOConnection::AfterDisconnect);
  p.Event("BeforeConnect", &TADOConnection::BeforeConnect);
  p.Event("BeforeDisconnect", &TADOConnection::BeforeDisconnect);
}

void TADOConnection::Loaded() {
  TComponent::Loaded();
  if (streamedConnected_) {
    streamedConnected_ = false;
    Open();
  }
}

void TADOConnection::SetConnectionString(const AnsiString& Value) { connectionString_ = AnsiToWide(Value); }

AnsiString TADOConnection::WideToAnsiText(const WideString& w) { return WideToAnsi(w); }

void TADOConnection::SetConnected(bool Value) {
  if (ComponentState().Contains(csReading) || ComponentState().Contains(csLoading)) {
    streamedConnected_ = Value;
    return;
  }
  if (Value) Open();
  else Close();
}

namespace {
// A book is read whole soon after it opens (its checks, its groups, the search copy):
// the file is asked of the disk at once, read ahead in order, instead of page by page as
// SQLite meets it. A file too large to be read whole is left to SQLite.
void ReadDatabaseAhead(sqlite3* db) {
  const char* path = sqlite3_db_filename(db, "main");
  if (path && *path) ReadHostFileAhead(path);
}

// "Key=Value;..." with keys without case; values may be quoted.
AnsiString ConnectionValue(const AnsiString& cs, const char* key) {
  size_t pos = 0;
  while (pos < cs.size()) {
    size_t e = pos;
    char quote = 0;
    while (e < cs.size()) {
      if (quote) {
        if (cs[e] == quote) quote = 0;
      } else if (cs[e] == '"' || cs[e] == '\'') {
        quote = cs[e];
      } else if (cs[e] == ';') {
        break;
      }
      if (IsDBCSLeadByte(static_cast<unsigned char>(cs[e])) && e + 1 < cs.size()) ++e;
      ++e;
    }
    AnsiString item = cs.substr(pos, e - pos);
    size_t eq = item.find('=');
    if (eq != AnsiString::npos && SameText(Trim(item.substr(0, eq)), key)) {
      AnsiString v = Trim(item.substr(eq + 1));
      if (v.size() >= 2 && (v[0] == '"' || v[0] == '\'') && v.back() == v[0]) v = v.substr(1, v.size() - 2);
      return v;
    }
    pos = e + 1;
  }
  return AnsiString();
}
}  // namespace

AnsiString TADOConnection::DataSourceName() const {
  return ConnectionValue(WideToAnsi(connectionString_), "Data Source");
}

void TADOConnection::Open() {
  if (db_) return;
  if (BeforeConnect) BeforeConnect(this);
  const AnsiString cs = WideToAnsi(connectionString_);
  const AnsiString provider = UpperCase(ConnectionValue(cs, "Provider"));
  if (!provider.empty() && provider.find("JET") == AnsiString::npos && provider.find("ACE") == AnsiString::npos &&
      provider.find("SQLITE") == AnsiString::npos)
    throw EADOError("Provider cannot be found. It may not be properly installed.");
  const AnsiString file = DataSourceName();
  if (file.empty()) throw EADOError(SMissingConnection);
  // A missing file is an error: connecting never creates a database.
  if (!FileExists(file)) throw EADOError(Format(SFileNotFound, {ExpandFileName(file)}));
  if (FileSizeOf(file) == 0) throw EADOError(Format(SNotADatabase, {ExpandFileName(file)}));
  // One thread uses a connection: SQLite need not lock it on every call.
  const int flags = (mode_ == cmRead ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | SQLITE_OPEN_NOMUTEX;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(HostPath(file).c_str(), &db, flags, nullptr) != SQLITE_OK) {
    AnsiString msg = db ? FromUtf8(sqlite3_errmsg(db)) : AnsiString("out of memory");
    sqlite3_close(db);
    throw EADOError(msg);
  }
  ReadDatabaseAhead(db);
  sqlite3_extended_result_codes(db, 1);
  sqlite3_busy_timeout(db, BusyTimeoutMs);
  // A statement of a command that may be given up (a million contacts deleted before an
  // import, a whole table read into a workbook) asks between a few thousand of its steps,
  // well under a millisecond apart; one given up is undone as a failed one is.
  sqlite3_progress_handler(
      db, kStepsBetweenLooks, [](void*) { return WorkGivenUp() ? 1 : 0; }, nullptr);
  RegisterPinyinCollation(db);
  // SQLite reads the header lazily: a file that is no database fails here, at once.
  if (sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    throw EADOError(Format(SNotADatabase, {ExpandFileName(file)}));
  }
  // Books made before kept their remarks in a column that took digits for a number.
  if (mode_ != cmRead) RepairTextAffinity(db);
  // The whole book stays in the page cache between the statements SQLite runs.
  sqlite3_exec(db, kWholeBookCache, nullptr, nullptr, nullptr);
  // A commit ends by deleting the rollback journal; until the folder is synced after that,
  // a power cut may bring the journal back and the next open roll the commit back.
  if (mode_ != cmRead) sqlite3_exec(db, "PRAGMA synchronous=EXTRA", nullptr, nullptr, nullptr);
  db_ = db;
  // Each opening in the process is told apart, whichever connection makes it.
  static int64_t openings = 0;
  opening_ = ++openings;
  copy_ = std::make_unique<TTableCache>(db);
  schemaVersion_ = -1;
  if (AfterConnect) AfterConnect(this);
}

void TADOConnection::Close() {
  if (!db_) return;
  TGoneWatch alive(WalkGuard());
  if (BeforeDisconnect && !ComponentState().Contains(csDestroying)) BeforeDisconnect(this);
  if (alive.Gone()) return;
  // What a closing data set tells may free other data sets, or this connection (whose end
  // closes it).
  if (!WalkNotified(WalkGuard(), dataSets_, [](TDataSet* ds) {
        if (ds->Active()) ds->Close();
      }))
    return;
  // A handler closed the connection meanwhile.
  if (!db_) return;
  if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  wipeFree_ = false;
  // A wipe this connection still owes (cut short by a full disk, or owed since the
  // opening) is tried once more before the file is let go: the close of an enciphered
  // book enciphers the file as it is.
  if (wipeOwed_) WipeFreePages();
  wipeOwed_ = false;
  copy_.reset();
  FinalizeKeptStatements();
  sqlite3_close_v2(db_);
  db_ = nullptr;
  // The checks ended with the connection.
  sizedTables_.clear();
  sizeRefusals_.clear();
  sizeChecks_ = scAbsent;
  sizeTriggersMade_ = false;
  if (AfterDisconnect && !ComponentState().Contains(csDestroying)) AfterDisconnect(this);
}

void TADOConnection::CheckConnected() {
  if (!db_) Open();
}

std::array<int64_t, 4> TADOConnection::ChangeStamp() {
  std::array<int64_t, 4> stamp{};
  if (!db_) return stamp;
  stamp[0] = opening_;
  stamp[1] = sqlite3_total_changes64(db_);
  // A row written by this connection shows in its count of changes; anything else it runs
  // drops the held stamp.
  if (stampHeld_ && heldStamp_[0] == stamp[0] && heldStamp_[1] == stamp[1]) return heldStamp_;
  stamp = ReadChangeStamp(stamp);
  stampHeld_ = stampHolds_.Locked() && stamp[0] > 0;
  if (stampHeld_) heldStamp_ = stamp;
  return stamp;
}

TADOConnection::TStampHold::TStampHold(TADOConnection* Connection) : connection_(Connection) {
  if (connection_) connection_->stampHolds_.Begin();
}

TADOConnection::TStampHold::~TStampHold() {
  if (connection_ && connection_->stampHolds_.End()) connection_->stampHeld_ = false;
}

std::array<int64_t, 4> TADOConnection::ReadChangeStamp(std::array<int64_t, 4> stamp) {
  // Asked on every search: the two statements are prepared once for the connection.
  const char* const sql[2] = {"PRAGMA main.data_version", "PRAGMA main.schema_version"};
  for (int i = 0; i < 2; ++i) {
    sqlite3_stmt*& st = stampStatements_[i];
    if (!st && sqlite3_prepare_v3(db_, sql[i], -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr) != SQLITE_OK) {
      sqlite3_finalize(st);
      st = nullptr;
      return {-1, -1, -1, -1};
    }
  }
  return ReadTwoVersions(stampStatements_[0], stampStatements_[1], stamp[2], stamp[3])
             ? stamp
             : std::array<int64_t, 4>{-1, -1, -1, -1};
}

void TADOConnection::FinalizeKeptStatements() {
  stampHeld_ = false;
  for (sqlite3_stmt*& st : stampStatements_) {
    sqlite3_finalize(st);
    st = nullptr;
  }
  for (TKeptStatement& k : kept_) sqlite3_finalize(k.Statement);
  kept_.clear();
}

sqlite3_stmt* TADOConnection::KeptStatement(const std::string& Sql) {
  constexpr size_t kKept = 4;
  auto it = std::find_if(kept_.begin(), kept_.end(), [&](const TKeptStatement& k) { return k.Sql == Sql; });
  if (it != kept_.end()) {
    std::rotate(it, it + 1, kept_.end());
    sqlite3_stmt* st = kept_.back().Statement;
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    return st;
  }
  if (kept_.size() == kKept) {
    sqlite3_finalize(kept_.front().Statement);
    kept_.erase(kept_.begin());
  }
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v3(db_, Sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr) != SQLITE_OK || !st) {
    sqlite3_finalize(st);
    RaiseError();
  }
  kept_.push_back({Sql, st});
  return st;
}

void TADOConnection::RaiseError(const char* context) const {
  // Nothing else interrupts a statement: the command it ran for was given up.
  if (db_ && sqlite3_extended_errcode(db_) == SQLITE_INTERRUPT) throw EWorkGivenUp(FromUtf8(sqlite3_errmsg(db_)));
  if (db_ && sqlite3_extended_errcode(db_) == SQLITE_CONSTRAINT_TRIGGER) {
    const char* text = sqlite3_errmsg(db_);
    for (const TSizeRefusal& r : sizeRefusals_)
      if (r.Message == text) throw EFieldTooLong(FromUtf8(text), r.Field, r.Size);
  }
  AnsiString msg = db_ ? FromUtf8(sqlite3_errmsg(db_)) : AnsiString("not connected");
  if (context) msg = AnsiString(context) + ": " + msg;
  throw EADOError(msg);
}

void TADOConnection::RegisterDataSet(TDataSet* DataSet) {
  if (std::find(dataSets_.begin(), dataSets_.end(), DataSet) == dataSets_.end()) dataSets_.push_back(DataSet);
}

void TADOConnection::UnRegisterDataSet(TDataSet* DataSet) {
  WalkGuard().Left(dataSets_, DataSet);
  dataSets_.erase(std::remove(dataSets_.begin(), dataSets_.end(), DataSet), dataSets_.end());
}

void TADOConnection::LoadTextColumns() {
  // Asked for every statement run: the stamp's statements are kept prepared.
  const int version = static_cast<int>(ChangeStamp()[3]);
  if (version == schemaVersion_) return;
  schemaVersion_ = version;
  textColumns_.clear();
  sizedTables_.clear();
  if (sizeChecks_ == scPresent) sizeChecks_ = scUnknown;
  std::vector<std::pair<std::string, bool>> tables;  // the name, and whether a table
  {
    TStmt s;
    if (sqlite3_prepare_v2(db_,
                           "SELECT name, type='table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' FROM sqlite_master"
                           " WHERE type IN ('table','view')",
                           -1, &s.st, nullptr) != SQLITE_OK)
      return;
    while (sqlite3_step(s.st) == SQLITE_ROW)
      tables.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(s.st, 0)), sqlite3_column_int(s.st, 1));
  }
  for (const auto& [t, table] : tables) {
    TStmt s;
    std::string q = "PRAGMA table_info(" + QuoteName(t) + ")";
    if (sqlite3_prepare_v2(db_, q.c_str(), -1, &s.st, nullptr) != SQLITE_OK) continue;
    std::vector<TSizedColumn> sized;
    while (sqlite3_step(s.st) == SQLITE_ROW) {
      const char* declared = reinterpret_cast<const char*>(sqlite3_column_text(s.st, 2));
      const char* name = reinterpret_cast<const char*>(sqlite3_column_text(s.st, 1));
      TFieldType type;
      int size;
      TypeOfDecl(declared, false, type, size);
      if (IsTextType(type)) textColumns_.push_back(LowerAscii(name));
      if (const int held = HeldTextSize(declared); table && held > 0) sized.push_back({name, held});
    }
    if (!sized.empty()) sizedTables_.emplace_back(t, std::move(sized));
  }
}

void TADOConnection::DropSizeTriggers() {
  // Found by name, whoever made them: an undoing may have brought back ones dropped.
  const char* const ours =
      "FROM temp.sqlite_master WHERE type='trigger' AND name LIKE 'brisquell\\_size\\_%' ESCAPE '\\'";
  auto names = [&] {
    std::vector<std::string> r;
    TStmt st;
    if (sqlite3_prepare_v2(db_, ("SELECT name " + std::string(ours)).c_str(), -1, &st.st, nullptr) == SQLITE_OK)
      while (sqlite3_step(st.st) == SQLITE_ROW)
        r.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st.st, 0)));
    return r;
  };
  for (const std::string& name : names())
    sqlite3_exec(db_, ("DROP TRIGGER IF EXISTS temp." + QuoteName(name)).c_str(), nullptr, nullptr, nullptr);
  // A table another connection dropped leaves its triggers here without a table, which no
  // DROP TRIGGER finds once the schema was read again; made anew under the same name,
  // the schema would hold the name twice and could no longer be read.
  if (!names().empty()) {
    sqlite3_exec(db_, "PRAGMA writable_schema=ON", nullptr, nullptr, nullptr);
    sqlite3_exec(db_, ("DELETE " + std::string(ours)).c_str(), nullptr, nullptr, nullptr);
    sqlite3_exec(db_, "PRAGMA writable_schema=OFF", nullptr, nullptr, nullptr);
  }
}

void TADOConnection::HoldStatementSizes() {
  if (sizeChecks_ == scPresent || !db_ || mode_ == cmRead) return;
  DropSizeTriggers();
  sizeRefusals_.clear();
  sizeChecks_ = scPresent;
  sizeTriggersMade_ = true;
  for (const auto& [table, columns] : sizedTables_) {
    std::vector<std::string> messages;
    for (const TSizedColumn& c : columns) {
      const AnsiString field = FromUtf8(c.Name.c_str());
      messages.push_back(GbkToUtf8(Format(SFieldTooLong, {field, c.Size})));
      sizeRefusals_.push_back({messages.back(), field, c.Size});
    }
    // A table that takes no trigger (a virtual one) is written as it always was.
    std::vector<std::string> names;
    const int rc =
        sqlite3_exec(db_, SizeCheckTriggers(table, columns, messages, names).c_str(), nullptr, nullptr, nullptr) & 0xff;
    if (rc == SQLITE_LOCKED || rc == SQLITE_BUSY) sizeChecks_ = scUnknown;
  }
}

void TADOConnection::DropStatementSizes() {
  if (sizeChecks_ == scAbsent || !db_) return;
  DropSizeTriggers();
  sizeChecks_ = scAbsent;
}

bool TADOConnection::IsTextColumn(const std::string& lowerUtf8Name) { return TextColumnTest()(lowerUtf8Name); }

std::function<bool(const std::string&)> TADOConnection::TextColumnTest() {
  if (!db_) return [](const std::string&) { return false; };
  LoadTextColumns();
  return [this](const std::string& Name) {
    return std::find(textColumns_.begin(), textColumns_.end(), Name) != textColumns_.end();
  };
}

namespace {

// A statement's rows as a workbook's table: numbers as numbers, texts in UTF-8 as SQLite
// holds them, anything else an empty cell.
class TStatementTable : public TTableSource {
 public:
  TStatementTable(sqlite3_stmt* st, const TADOConnection& connection)
      : st_(st), connection_(connection), columns_(sqlite3_column_count(st)) {}
  void Rewind() override { sqlite3_reset(st_); }
  bool NextRow(std::vector<TTableValue>& Row) override {
    const int rc = sqlite3_step(st_);
    if (rc == SQLITE_DONE) return false;
    if (rc != SQLITE_ROW) connection_.RaiseError();
    Row.assign(static_cast<size_t>(columns_), TTableValue());
    for (int c = 0; c < columns_; ++c) {
      TTableValue& v = Row[static_cast<size_t>(c)];
      switch (sqlite3_column_type(st_, c)) {
        case SQLITE_INTEGER:
        case SQLITE_FLOAT:
          v.Kind = TTableValue::tvNumber;
          v.Number = sqlite3_column_double(st_, c);
          break;
        case SQLITE_TEXT:
          v.Kind = TTableValue::tvUtf8;
          v.Text = reinterpret_cast<const char*>(sqlite3_column_text(st_, c));
          v.Length = static_cast<size_t>(sqlite3_column_bytes(st_, c));
          break;
        default: break;
      }
    }
    return true;
  }

 private:
  sqlite3_stmt* st_;
  const TADOConnection& connection_;
  int columns_;
};

}  // namespace

int TADOConnection::WriteWorkbook(const std::string& selectSql, const AnsiString& file, const AnsiString& sheetName,
                                  TParameters* Params) {
  (void)Params;
  // The rows are read more than once (measured, then written): in one read transaction,
  // so that each reading finds the same rows.
  const bool own = sqlite3_get_autocommit(db_) != 0;
  if (own && sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK) RaiseError();
  auto end = Finally([&] {
    // Nothing was written: a commit ends it without a rollback's undoing.
    if (own && !sqlite3_get_autocommit(db_) && sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
      sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  });
  TStmt s;
  const char* tail = nullptr;
  if (sqlite3_prepare_v2(db_, selectSql.c_str(), -1, &s.st, &tail) != SQLITE_OK) RaiseError();
  if (!IsBlank(tail)) throw EADOError(STrailingCharacters);
  // The rows pass once through a few pages, as the book's other whole readings do: the
  // book's page cache left full of them stayed with the process after the export.
  sqlite3_exec(db_, "PRAGMA cache_size=-256", nullptr, nullptr, nullptr);
  auto restore = Finally([this] { sqlite3_exec(db_, kWholeBookCache, nullptr, nullptr, nullptr); });
  const int n = sqlite3_column_count(s.st);
  try {
    std::vector<AnsiString> headings;
    for (int c = 0; c < n; ++c) headings.push_back(FromUtf8(sqlite3_column_name(s.st, c)));
    TStatementTable rows(s.st, *this);
    return static_cast<int>(TWorkbook::WriteTableToFile(file, sheetName, headings, rows));
  } catch (EADOError&) {
    throw;
  } catch (EWorkGivenUp&) {
    throw;
  } catch (Exception& e) {
    throw EADOError(e.Message());
  }
}

int TADOConnection::ExecuteStatement(const AnsiString& Sql, TParameters* Params) {
  CheckConnected();
  // What it runs may change the schema, which the count of changes does not show.
  stampHeld_ = false;
  ++statementsRun_;
  auto dropStamp = Finally([this] { stampHeld_ = false; });
  FinishReadingDataSets();
  TJetStatement js = TranslateJetSql(Sql, TextColumnTest(), true);
  if (WritesRows(js.Sql)) HoldStatementSizes();
  if (js.IntoWorkbook) {
    // Parameters of the select part are bound by WriteWorkbook's statement only when
    // there are none: the Excel form is written without them.
    if (!js.ParamNames.empty()) throw EADOError("Parameters are not supported in SELECT ... INTO");
    return WriteWorkbook(js.Sql, js.IntoFile, js.IntoSheet, Params);
  }
  TStmt s;
  const char* tail = nullptr;
  std::vector<std::string> emptied;
  if ((copy_ ? copy_->Prepare(js.Sql, &s.st, &tail, emptied)
             : sqlite3_prepare_v2(db_, js.Sql.c_str(), -1, &s.st, &tail)) != SQLITE_OK)
    RaiseError();
  if (!IsBlank(tail)) throw EADOError(STrailingCharacters);
  if (!s.st) return 0;
  BindParams(s.st, js, Params);
  int rc;
  if (copy_) copy_->Emptying(emptied);
  // Tables emptied at once have their pages freed without overwriting them: overwritten,
  // each was journaled, which the emptying is to spare (and an undoing copied them all
  // back). What they held is overwritten once the transaction is stored (WipeFreePages),
  // which the file is marked to owe in that same transaction: stored with the emptying,
  // the mark outlives a wipe cut short. Outside a transaction, where no mark would be
  // stored with it, the engine overwrites as it deletes. A mark the disk refuses fails
  // the emptying as the disk would have failed it.
  const bool secure =
      !emptied.empty() && !sqlite3_get_autocommit(db_) && PragmaNumber(db_, "PRAGMA main.secure_delete") == 1;
  if (secure) {
    int64_t version = 0;
    if (!ReadUserVersion(db_, version) || (!(version & kWipeOwed) && !WriteUserVersion(db_, version | kWipeOwed)))
      RaiseError();
    sqlite3_exec(db_, "PRAGMA main.secure_delete=FAST", nullptr, nullptr, nullptr);
    wipeFree_ = true;
  }
  auto secureAgain = Finally([&] {
    if (secure) sqlite3_exec(db_, "PRAGMA main.secure_delete=ON", nullptr, nullptr, nullptr);
  });
  // The engine reads every page of the table once to free it, which a few pages of cache
  // do in a third of the time a book's cache takes (filled and let go again): at a million
  // contacts, 0.5 s against 2 s on a busy machine, with no look for an end meanwhile.
  const int64_t cache = emptied.empty() ? 0 : PragmaNumber(db_, "PRAGMA main.cache_size");
  if (cache) sqlite3_exec(db_, "PRAGMA main.cache_size=-256", nullptr, nullptr, nullptr);
  auto cacheAgain = Finally([&] {
    if (cache)
      sqlite3_exec(db_, ("PRAGMA main.cache_size=" + std::to_string(cache)).c_str(), nullptr, nullptr, nullptr);
  });
  // Emptying is one step of the engine's, which no look interrupts: looked for before
  // and after, an end that came meanwhile undoes it in a transaction at once.
  if (!emptied.empty()) CheckWorkGivenUp();
  TTableCache::TWrite write(copy_.get());
  while ((rc = sqlite3_step(s.st)) == SQLITE_ROW) {}
  if (rc != SQLITE_DONE && !StoredUnsynced(rc)) RaiseError();
  write.Done();
  if (!emptied.empty() && !sqlite3_get_autocommit(db_)) CheckWorkGivenUp();
  StatementRan(s.st);
  const int changed = sqlite3_stmt_readonly(s.st) ? 0 : sqlite3_changes(db_);
  if (wipeFree_ && sqlite3_get_autocommit(db_)) {
    // (A rollback leaves the pages as they were before the emptying.)
    if (FirstWord(sqlite3_sql(s.st)) == "ROLLBACK") wipeFree_ = false;
    else WipeFreePages();
  }
  return changed;
}

bool TADOConnection::WipeOwed() {
  int64_t version = 0;
  wipeOwed_ = db_ && ReadUserVersion(db_, version) && (version & kWipeOwed);
  return wipeOwed_;
}

void TADOConnection::WipeFreePages() {
  wipeFree_ = false;
  if (!db_ || !sqlite3_get_autocommit(db_)) return;
  // Owed until the wipe's own transaction is stored.
  wipeOwed_ = true;
  int64_t version = 0;
  if (!ReadUserVersion(db_, version)) return;
  const int64_t free = PragmaNumber(db_, "PRAGMA main.freelist_count");
  const int64_t size = PragmaNumber(db_, "PRAGMA main.page_size");
  int reserved = -1;
  if (sqlite3_file_control(db_, "main", SQLITE_FCNTL_RESERVE_BYTES, &reserved) != SQLITE_OK || reserved < 0)
    reserved = 0;
  // An overflow page holds its usable bytes but the link to the next: rows of as many
  // bytes as the free pages hold take every one of them, and the scratch table's own
  // pages (its leaves and root) a few at the file's end, zeros when dropped.
  const int64_t perPage = size - reserved - 4;
  constexpr int64_t kPagesARow = 65536;
  const bool marked = version & kWipeOwed;
  if ((free <= 0 || perPage <= 0) && !marked) {
    wipeOwed_ = false;
    return;
  }
  // Zeros written into the free pages by a scratch table's rows, dropped again without
  // being overwritten once more. Free since before the transaction, nothing of the pages
  // is journaled: only the freelist's own pages and the schema are, and a wipe cut short
  // is undone but for the zeros, its mark with it.
  auto run = [this](const std::string& Sql) {
    return sqlite3_exec(db_, Sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
  };
  const int secure = static_cast<int>(PragmaNumber(db_, "PRAGMA main.secure_delete"));
  if (!run("BEGIN")) return;
  bool ok = run("PRAGMA main.secure_delete=FAST");
  if (free > 0 && perPage > 0) {
    ok = ok && run("CREATE TABLE main.brisquell_wipe(x)");
    for (int64_t pages = free; ok && pages > 0; pages -= kPagesARow)
      ok = run("INSERT INTO main.brisquell_wipe VALUES(zeroblob(" +
               std::to_string(std::min(pages, kPagesARow) * perPage) + "))");
    ok = ok && run("DROP TABLE main.brisquell_wipe");
  }
  ok = ok && (!marked || WriteUserVersion(db_, version & ~kWipeOwed));
  if (secure >= 0) run("PRAGMA main.secure_delete=" + std::to_string(secure));
  if (ok && run("COMMIT")) wipeOwed_ = false;
  else if (!sqlite3_get_autocommit(db_)) run("ROLLBACK");
}

void TADOConnection::StatementRan(sqlite3_stmt* st) {
  // Rows that change reach the copy through SQLite's hook; anything else (the schema,
  // a setting that changes what a statement means) is not followed row by row.
  const std::string word = FirstWord(sqlite3_sql(st));
  // (A rollback to a savepoint undoes writes without SQLite's rollback hook.)
  if (word == "ROLLBACK" && copy_) copy_->RolledBack();
  if (word == "ROLLBACK" && sizeTriggersMade_) sizeChecks_ = scUnknown;
  for (const char* w : {"SELECT", "INSERT", "UPDATE", "DELETE", "REPLACE", "BEGIN", "COMMIT", "END", "ROLLBACK",
                        "SAVEPOINT", "RELEASE", "WITH", "VALUES"})
    if (word == w) return;
  if (copy_) copy_->Reset(word == "PRAGMA");
}

int TADOConnection::Execute(const AnsiString& CommandText) { return ExecuteStatement(CommandText, nullptr); }

int TADOConnection::BeginTrans() {
  CheckConnected();
  FinishReadingDataSets();
  if (sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK) RaiseError();
  return 1;
}

void TADOConnection::CommitTrans() {
  CheckConnected();
  const int rc = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK && !StoredUnsynced(rc)) RaiseError();
  if (wipeFree_) WipeFreePages();
}

bool TADOConnection::StoredUnsynced(int Rc) {
  const int synced = errno;
  // The engine syncs the folder only after the journal is gone, which is the commit: the
  // transaction is over and its change in the file.
  if (!db_ || (Rc & 0xFF) != SQLITE_IOERR || sqlite3_extended_errcode(db_) != SQLITE_IOERR_DIR_FSYNC ||
      !sqlite3_get_autocommit(db_))
    return false;
  // The engine keeps no system error for this step; the sync's own is still the thread's
  // last (nothing after it in the engine fails), taken where it is one a sync gives.
  int error = sqlite3_system_errno(db_);
  if (!error && (synced == EIO || synced == ENOSPC || synced == EDQUOT)) error = synced;
  unsyncedCommit_ = FromUtf8(sqlite3_errmsg(db_));
  if (error) unsyncedCommit_ += ": " + FromHostPath(std::strerror(error));
  return true;
}

AnsiString TADOConnection::TakeUnsyncedCommit() { return std::exchange(unsyncedCommit_, AnsiString()); }

void TADOConnection::RollbackTrans() {
  CheckConnected();
  // What it undoes may make or drop the size triggers again.
  if (sizeTriggersMade_) sizeChecks_ = scUnknown;
  if (sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr) != SQLITE_OK) RaiseError();
  wipeFree_ = false;
}

bool TADOConnection::InTransaction() const { return db_ && !sqlite3_get_autocommit(db_); }

void TADOConnection::GetTableNames(TStrings* List, bool SystemTables) {
  CheckConnected();
  List->BeginUpdate();
  List->Clear();
  TStmt s;
  if (sqlite3_prepare_v2(db_, "SELECT name FROM sqlite_master WHERE type='table' ORDER BY name", -1, &s.st, nullptr) !=
      SQLITE_OK)
    RaiseError();
  while (sqlite3_step(s.st) == SQLITE_ROW) {
    AnsiString n = FromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s.st, 0)));
    if (SystemTables || n.compare(0, 7, "sqlite_") != 0) List->Add(n);
  }
  List->EndUpdate();
}

void TADOConnection::GetFieldNames(const AnsiString& TableName, TStrings* List) {
  CheckConnected();
  List->BeginUpdate();
  List->Clear();
  TStmt s;
  std::string q = "PRAGMA table_info(" + QuoteName(GbkToUtf8(TableName)) + ")";
  if (sqlite3_prepare_v2(db_, q.c_str(), -1, &s.st, nullptr) != SQLITE_OK) RaiseError();
  while (sqlite3_step(s.st) == SQLITE_ROW)
    List->Add(FromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s.st, 1))));
  List->EndUpdate();
}

// ---------------------------------------------------------------------------------
// TCustomADODataSet

TCustomADODataSet::TCustomADODataSet(TComponent* AOwner) : TDataSet(AOwner) {
  parameters_ = new TParameters(this);
  // Filters of ADO compare text without case.
  SetFilterOptions({foCaseInsensitive});
}

// A data set on the stack (or destroyed otherwise than by Free) still frees its
// parameter list.
TCustomADODataSet::~TCustomADODataSet() {
  BeforeDestructionOnce();
  FreeAndNil(parameters_);
}

void TCustomADODataSet::BeforeDestruction() {
  Destroying();
  if (Active()) Close();
  SetConnection(nullptr);
  FreeAndNil(parameters_);
  TDataSet::BeforeDestruction();
}

void TCustomADODataSet::Publish(TPublisher<TCustomADODataSet>& p) {
  p.Prop("CacheSize", &TCustomADODataSet::CacheSize, &TCustomADODataSet::SetCacheSize).Default(1);
  p.Reference("Connection", &TCustomADODataSet::Connection, &TCustomADODataSet::SetConnection);
  p.Prop("CursorLocation", &TCustomADODataSet::CursorLocation, &TCustomADODataSet::SetCursorLocation)
      .Default(clUseClient);
  p.Prop("CursorType", &TCustomADODataSet::CursorType, &TCustomADODataSet::SetCursorType).Default(ctKeyset);
  p.Prop("FilterOptions", &TDataSet::FilterOptions, &TDataSet::SetFilterOptions)
      .Default(TFilterOptions{foCaseInsensitive}.Mask());
  p.Prop("LockType", &TCustomADODataSet::LockType, &TCustomADODataSet::SetLockType).Default(ltOptimistic);
  p.Prop("MaxRecords", &TCustomADODataSet::MaxRecords, &TCustomADODataSet::SetMaxRecords).Default(0);
  p.Object("Parameters", &TCustomADODataSet::Parameters);
}

void TCustomADODataSet::Notification(TComponent* AComponent, TOperation Operation) {
  TDataSet::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == connection_) {
    if (Active()) Close();
    connection_ = nullptr;
  }
}

void TCustomADODataSet::SetConnection(TADOConnection* Value) {
  if (Value == connection_) return;
  if (Active()) Close();
  if (connection_) {
    connection_->UnRegisterDataSet(this);
    connection_->RemoveFreeNotification(this);
  }
  connection_ = Value;
  if (Value) {
    Value->RegisterDataSet(this);
    Value->FreeNotification(this);
  }
}

void TCustomADODataSet::SetCommandText(const WideString& Value) {
  if (Value == commandText_) return;
  if (Active()) Close();
  commandText_ = Value;
  parameters_->ParseSQL(WideToAnsi(Value));
}

void TCustomADODataSet::SetCommandText(const AnsiString& Value) { SetCommandText(AnsiToWide(Value)); }

AnsiString TCustomADODataSet::StatementText() const {
  if (commandType_ == cmdTable || commandType_ == cmdTableDirect)
    return "select * from " + JetBracketName(WideToAnsi(commandText_));
  return WideToAnsi(commandText_);
}

bool TCustomADODataSet::CanModify() const {
  return TDataSet::CanModify() && hasRowId_ && !baseTable_.empty() && lockType_ != ltReadOnly;
}

void TCustomADODataSet::InternalInitFieldDefs() {
  if (Active()) return;
  RunQuery(true);
  StopReading();
  ClearRows();
}

void TCustomADODataSet::InternalOpen() {
  RunQuery(true);
  ApplySort();
}

void TCustomADODataSet::InternalClose() {
  StopReading();
  answeredInPart_ = false;
  // The order belongs to the records read; the next opening comes in the statement's.
  sort_.clear();
  columns_.clear();
  baseTable_.clear();
  baseTableUtf8_.clear();
  hasRowId_ = false;
}

void TCustomADODataSet::InternalRefresh() {
  StopReading();
  ClearRows();
  RunQuery(false);
}

Variant TCustomADODataSet::ReadValue(sqlite3_stmt* st, int col, TFieldType type) const {
  return ReadColumn(st, col, type);
}

void TCustomADODataSet::StopReading() {
  readKeep_.reset();
  auto& list = ReadingDataSets();
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
  if (!reading_) return;
  reading_->Release();
  reading_.reset();
  readingOuts_.clear();
  readingSql_.clear();
  readingCountSql_.clear();
  readingMade_ = 0;
}

void TCustomADODataSet::FinishReading() {
  if (!reading_) return;
  SetReadRows(SIZE_MAX);
  std::shared_ptr<TStatementRows> rows = reading_;
  auto& list = ReadingDataSets();
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
  // The copy of the table answers with the same rows in the same order; the statement
  // still holds the read lock, so nothing has changed them meanwhile.
  TServedRows served;
  TTableCache* copy = connection_ ? connection_->TableCopy() : nullptr;
  const bool fromCopy = !readingOuts_.empty() && copy && copy->Serve(readingSql_, readingOuts_, served) &&
                        (rows->TotalKnown() ? served.Rows.size() == rows->Total() : served.Rows.size() >= rows->Read());
  auto done = Finally([this, rows] {
    StopReading();
    // Values already handed out stay where they are until the data set closes.
    readKeep_ = rows;
  });
  if (fromCopy) {
    if (!rows->CountKnown()) rows->SetTotal(served.Rows.size());
    served.Rows.resize(std::min(served.Rows.size(), rows->Count()));
    // The records made move to the copy's rows, and those still to come are made from
    // there when asked, as a search the copy answers makes them: the copy keeps the rows
    // it served as they were whatever is written after, and a million of them are not
    // made for a write.
    const int64_t* keys = hasRowId_ ? served.RowIds : nullptr;
    RebaseSharedRows(std::move(served.Keep), std::move(served.Values), served.Rows.data(), keys);
    if (RowsPending()) SetRowsPending(std::move(served.Rows), readingMade_, keys);
    return;
  }
  const int64_t* keys = rows->ReadAll();
  // The records still to come are made now that their number is known: counting them
  // apart would read the table once more.
  NeedPendingRows();
  RebaseSharedRows(rows, rows->Columns(), nullptr, hasRowId_ ? keys : nullptr);
}

void TCustomADODataSet::AddPendingRows() {
  if (!reading_) return TDataSet::AddPendingRows();
  TStatementRows& rows = *reading_;
  if (!rows.CountKnown()) {
    // Counted under the statement's read lock, the count is of the rows it steps to.
    TStmt q;
    sqlite3* db = connection_ ? connection_->Handle() : nullptr;
    int step = SQLITE_ERROR;
    if (db && sqlite3_prepare_v2(db, readingCountSql_.c_str(), -1, &q.st, nullptr) == SQLITE_OK && q.st)
      step = sqlite3_step(q.st);
    if (step == SQLITE_ROW) rows.SetTotal(static_cast<size_t>(std::max<int64_t>(sqlite3_column_int64(q.st, 0), 0)));
    else rows.ReadAll();
  }
  const size_t count = std::max(rows.Count(), readingMade_);
  std::vector<uint32_t> order(count - readingMade_);
  for (size_t k = 0; k < order.size(); ++k) order[k] = static_cast<uint32_t>(readingMade_ + k);
  AddSharedRows(reading_, rows.Columns(), order.data(), order.size(), nullptr);
  readingMade_ = count;
}

// One run of the statement, handed from each step of RunQuery to the next. It holds what
// it makes: the statement, its result's columns as described (a copy of its own, which
// its steps type and at last hand to the data set) and what answers it; the connection is
// the data set's.
struct TCustomADODataSet::TQueryRun {
  TJetStatement Statement;
  std::array<int64_t, 4> Stamp{};  // the connection's, as the run began
  std::string WithId;              // the statement with the row id; outlives its tail
  TStmt Prepared;                  // null while SQLite is not to run it
  TDescribed Result;
  // What answers it: the table's copy, the statement's rows read as asked for (Unread),
  // or the rows stepped through with their keys.
  TServedRows Served;
  bool FromCopy = false;
  bool Unread = false;
  std::shared_ptr<TStatementRows> Reading;
  int Rc = SQLITE_DONE;
  bool OnRow = false;  // the statement stands on a row not taken yet
  std::vector<std::vector<Variant>> Rows;
  std::vector<int64_t> Keys;

  int Columns() const { return static_cast<int>(Result.Cols.size()); }
};

void TCustomADODataSet::RunQuery(bool defineFields) {
  StopReading();
  answeredInPart_ = false;
  if (!connection_) DatabaseError(SMissingConnection, this);
  connection_->CheckConnected();
  // The text columns' check and the copy's check of the versions read the stamp once.
  TADOConnection::TStampHold hold(connection_);
  TQueryRun run;
  run.Statement = TranslateJetSql(StatementText(), connection_->TextColumnTest(), true);
  if (run.Statement.IntoWorkbook) DatabaseError(SNoResultSet, this);
  DescribeResult(run);
  ServeFromCopy(run);
  if (run.Unread) ReadFirstRows(run);
  StepThroughRows(run);
  if (run.Rc != SQLITE_DONE && run.Rc != SQLITE_ROW) connection_->RaiseError();
  WidenLargeIntegers(run);
  TypeUntypedColumns(run);
  DefineColumns(run, defineFields);
  if (run.FromCopy) return AddServedRecords(run);
  if (run.Unread) return AddRecordsAsRead(run);
  for (size_t r = 0; r < run.Rows.size(); ++r) AddRow(std::move(run.Rows[r]), run.Keys[r]);
}

// The result's columns: as described for a statement of the same shape before, or from the
// statement prepared now (with the row id appended where records may be written back).
void TCustomADODataSet::DescribeResult(TQueryRun& run) {
  sqlite3* const db = connection_->Handle();
  const char* tail = nullptr;
  const bool tryId = run.Statement.SingleTable && lockType_ != ltReadOnly;
  if (tryId) {
    run.WithId = run.Statement.Sql;
    run.WithId.insert(run.Statement.RowIdPos, ", _rowid_ ");
  }
  // A statement of the shape described last for the same schema has its columns: it is
  // prepared when SQLite runs it, not only to be described (a search's every key).
  run.Stamp = connection_->ChangeStamp();
  const std::string shape =
      run.Statement.ParamNames.empty() && run.Stamp[0] > 0 ? StatementShape(run.Statement.Sql) : std::string();
  for (const std::shared_ptr<TDescribed>& d : described_)
    if (!shape.empty() && d->Shape == shape && d->Connection == connection_ && d->Opening == run.Stamp[0] &&
        d->Schema == run.Stamp[3] && d->Run == connection_->StatementsRun() && d->TriedId == tryId) {
      run.Result = *d;
      return;
    }
  TDescribed& result = run.Result;
  sqlite3_stmt*& st = run.Prepared.st;
  if (tryId) {
    if (sqlite3_prepare_v2(db, run.WithId.c_str(), -1, &st, &tail) == SQLITE_OK && st) {
      const int last = sqlite3_column_count(st) - 1;
      result.Rowid = last >= 1 && sqlite3_column_table_name(st, last) != nullptr;
      if (!result.Rowid) {
        sqlite3_finalize(st);
        st = nullptr;
      }
    } else {
      sqlite3_finalize(st);
      st = nullptr;
    }
  }
  if (!st) {
    if (sqlite3_prepare_v2(db, run.Statement.Sql.c_str(), -1, &st, &tail) != SQLITE_OK) connection_->RaiseError();
  }
  if (!IsBlank(tail)) throw EADOError(STrailingCharacters);
  if (!st || sqlite3_column_count(st) == 0) DatabaseError(SNoResultSet, this);
  result.WithIdUsed = result.Rowid;
  const int n = sqlite3_column_count(st) - (result.Rowid ? 1 : 0);
  result.Cols.resize(static_cast<size_t>(n));
  result.Outs.resize(static_cast<size_t>(n));
  result.OneTable = result.Rowid;
  if (result.Rowid) result.Table = sqlite3_column_table_name(st, n);
  for (int i = 0; i < n; ++i) {
    TColumn& c = result.Cols[i];
    TTableCache::TOutColumn& out = result.Outs[i];
    const char* name = sqlite3_column_name(st, i);
    c.Name = FromUtf8(name);
    const char* tbl = sqlite3_column_table_name(st, i);
    const char* origin = sqlite3_column_origin_name(st, i);
    const char* dbName = sqlite3_column_database_name(st, i);
    out.Name = name ? name : "";
    out.Database = dbName ? dbName : "";
    out.Table = tbl ? tbl : "";
    out.Column = origin ? origin : "";
    int notNull = 0, pk = 0, autoinc = 0;
    if (tbl && origin) {
      const char* declared = nullptr;
      const char* coll = nullptr;
      sqlite3_table_column_metadata(db, dbName, tbl, origin, &declared, &coll, &notNull, &pk, &autoinc);
      if (result.Rowid && result.Table == tbl) c.Origin = origin;
      else result.OneTable = false;
    }
    // An INTEGER PRIMARY KEY is numbered by the database like Jet's counters.
    const char* decl = sqlite3_column_decltype(st, i);
    bool counter = autoinc != 0;
    if (!counter && pk && decl && UpperAscii(decl) == "INTEGER" && tbl && origin) {
      // The row id alias is the one INTEGER primary key column.
      int pkCount = 0;
      TStmt info;
      std::string q = "PRAGMA table_info(" + QuoteName(tbl) + ")";
      if (sqlite3_prepare_v2(db, q.c_str(), -1, &info.st, nullptr) == SQLITE_OK)
        while (sqlite3_step(info.st) == SQLITE_ROW) pkCount += sqlite3_column_int(info.st, 5) > 0;
      counter = pkCount == 1;
    }
    TypeOfDecl(decl, counter, c.Type, c.Size);
    // As the statements' checks hold the column (HeldTextSize of its declared type).
    c.Held = c.Origin.empty() || counter ? 0 : HeldTextSize(decl);
    c.Required = notNull && !counter;
    c.ReadOnly = c.Origin.empty() || c.Type == ftAutoInc;
  }
  // Records are written back only to the columns of their table.
  if (!result.OneTable ||
      std::none_of(result.Cols.begin(), result.Cols.end(), [](const TColumn& c) { return !c.Origin.empty(); }))
    result.Rowid = false;
  if (!shape.empty()) {
    result.Shape = shape;
    result.Connection = connection_;
    result.Opening = run.Stamp[0];
    result.Schema = run.Stamp[3];
    result.Run = connection_->StatementsRun();
    result.TriedId = tryId;
    std::erase_if(described_, [&](const std::shared_ptr<TDescribed>& d) { return d->Shape == shape; });
    if (described_.size() >= kShapesKept) described_.pop_back();
    described_.insert(described_.begin(), std::make_shared<TDescribed>(result));
  }
  BindParams(st, run.Statement, parameters_);
}

// The statement described before is prepared as it was when SQLite is to run it.
void TCustomADODataSet::PrepareDescribed(TQueryRun& run) {
  if (run.Prepared.st) return;
  const std::string& text = run.Result.WithIdUsed ? run.WithId : run.Statement.Sql;
  if (sqlite3_prepare_v2(connection_->Handle(), text.c_str(), -1, &run.Prepared.st, nullptr) != SQLITE_OK ||
      !run.Prepared.st)
    connection_->RaiseError();
}

// The plain searches are answered by the connection's copy of the table; before the
// copy has the table, the rows are read as they are asked for (unread).
void TCustomADODataSet::ServeFromCopy(TQueryRun& run) {
  bool fromCopy = run.Statement.ParamNames.empty() && connection_->TableCopy() &&
                  std::none_of(run.Result.Cols.begin(), run.Result.Cols.end(),
                               [](const TColumn& c) { return c.Type == ftUnknown; });
  const TTableCache::TVersions read{run.Stamp[2], run.Stamp[3]};
  const TTableCache::TVersions* versions = run.Stamp[0] > 0 ? &read : nullptr;
  if (fromCopy) {
    for (int i = 0; i < run.Columns(); ++i) {
      const TFieldType type = run.Result.Cols[i].Type;
      TTableCache::TOutColumn& out = run.Result.Outs[i];
      out.Form = static_cast<int>(type);
      out.Convert = [type](const TCachedCell& c) { return ReadCell(TCopiedCell{c}, type); };
      out.Classes = ExactClasses(type);
      out.Text = IsTextForm(type);
      out.Narrow = IsNarrowInteger(type);
    }
    bool* inPart = answerInPart_ ? &answeredInPart_ : nullptr;
    fromCopy =
        connection_->TableCopy()->Serve(run.Statement.Sql, run.Result.Outs, run.Served, &run.Unread, versions, inPart);
    // The copy reads the table in less time than SQLite sorts it.
    if (run.Unread && SortsWholeResultFirst(connection_->Handle(), run.Statement.Sql)) {
      run.Unread = false;
      fromCopy =
          connection_->TableCopy()->Serve(run.Statement.Sql, run.Result.Outs, run.Served, nullptr, versions, inPart);
    }
  }
  run.FromCopy = fromCopy;
  if (!fromCopy) PrepareDescribed(run);
}

// The copy does not have the table's columns yet: the statement's first rows are read, a
// result of a screen or so whole, after which the copy (which they read) serves it; a longer
// one stays to be read as asked for.
void TCustomADODataSet::ReadFirstRows(TQueryRun& run) {
  sqlite3* const db = connection_->Handle();
  const int n = run.Columns();
  // The first step takes the read lock: whatever counts or reads the rows later sees
  // the rows the statement steps to.
  run.Rc = sqlite3_step(run.Prepared.st);
  if (run.Rc != SQLITE_ROW && run.Rc != SQLITE_DONE) connection_->RaiseError();
  run.OnRow = true;
  // The statement is the copy's plain form, one table's columns. A whole-number column
  // with anything beyond 32 bits in the table (or text) is read whole, to find its
  // field's type.
  const std::vector<TTableCache::TOutColumn>& outs = run.Result.Outs;
  auto noWideIntegers = [&] {
    std::string wide, ids;
    for (int i = 0; i < n; ++i) {
      const TFieldType type = run.Result.Cols[static_cast<size_t>(i)].Type;
      if (!IsNarrowInteger(type)) continue;
      // A counter is the row id, whose ends the table's tree gives at once.
      // (Asked apart: min and max in one query walk the whole table.)
      if (type == ftAutoInc) {
        const std::string from = " FROM " + QuoteName(outs[0].Table) + ")";
        ids = "SELECT 1 WHERE (SELECT min(_rowid_)" + from + " < -2147483648 OR (SELECT max(_rowid_)" + from +
              " > 2147483647";
      } else {
        wide += (wide.empty() ? "" : " OR ") + QuoteName(outs[static_cast<size_t>(i)].Column) +
                " NOT BETWEEN -2147483648 AND 2147483647";
      }
    }
    auto none = [db](const std::string& sql) {
      if (sql.empty()) return true;
      TStmt q;
      return sqlite3_prepare_v2(db, sql.c_str(), -1, &q.st, nullptr) == SQLITE_OK && q.st &&
             sqlite3_step(q.st) == SQLITE_DONE;
    };
    if (!none(ids)) return false;
    if (wide.empty()) return true;
    // The other columns are looked through over a few pages used again and again:
    // filling the book's page cache from the allocator costs many times the look.
    sqlite3_exec(db, "PRAGMA cache_size=-256", nullptr, nullptr, nullptr);
    auto restore = Finally([db] { sqlite3_exec(db, kWholeBookCache, nullptr, nullptr, nullptr); });
    return none("SELECT 1 FROM " + QuoteName(outs[0].Table) + " WHERE " + wide + " LIMIT 1");
  };
  run.Unread =
      run.Rc == SQLITE_ROW && run.Statement.SingleTable && !StartsWithDistinct(run.Statement.Sql) && noWideIntegers();
  if (run.Unread) {
    std::vector<TFieldType> types(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) types[static_cast<size_t>(i)] = run.Result.Cols[static_cast<size_t>(i)].Type;
    run.Reading = std::make_shared<TStatementRows>(db, run.Prepared.st, true, std::move(types),
                                                   maxRecords_ > 0 ? static_cast<size_t>(maxRecords_) : SIZE_MAX,
                                                   run.Result.Rowid ? n : -1);
    run.Prepared.st = nullptr;
    // A result of a screen or so is read whole, through the copy, which it makes; the
    // row after the first screen tells a longer one, whose count is not needed yet.
    run.Reading->ReadFirst(kFirstRows + 1);
    run.Unread = run.Reading->Read() > kFirstRows;
  }
  // A result SQLite found without walking the table (by an index, or none at all: the
  // edit dialog's contact, its new record) is taken as read: the copy would read every
  // row of the columns it lacks for it, a million contacts' in seconds. (A statement not
  // read to its end has not told yet.)
  const bool walked =
      run.Reading ? run.Reading->WalkedTable()
                  : run.Rc != SQLITE_DONE || sqlite3_stmt_status(run.Prepared.st, SQLITE_STMTSTATUS_FULLSCAN_STEP, 0);
  if (!run.Unread && walked) run.FromCopy = connection_->TableCopy()->Serve(run.Statement.Sql, outs, run.Served);
  if (!run.Unread && !run.FromCopy && run.Reading) run.Reading->TakeAll(run.Rows, run.Keys);
  if (!run.Unread) run.Reading.reset();
}

// The rows SQLite gives, where neither the copy nor a reading as asked takes them.
void TCustomADODataSet::StepThroughRows(TQueryRun& run) {
  const int n = run.Columns();
  sqlite3_stmt* const st = run.Prepared.st;
  while (!run.FromCopy && !run.Unread && st) {
    if (!run.OnRow) run.Rc = sqlite3_step(st);
    run.OnRow = false;
    if (run.Rc != SQLITE_ROW) break;
    std::vector<Variant> v(n);
    for (int i = 0; i < n; ++i) v[i] = ReadColumn(st, i, run.Result.Cols[i].Type);
    run.Rows.push_back(std::move(v));
    run.Keys.push_back(run.Result.Rowid ? sqlite3_column_int64(st, n) : 0);
    if (maxRecords_ > 0 && static_cast<int>(run.Rows.size()) >= maxRecords_) break;
  }
}

// A whole-number column holding numbers beyond 32 bits is a large-integer field.
void TCustomADODataSet::WidenLargeIntegers(TQueryRun& run) {
  for (int i = 0; i < run.Columns() && !run.Rows.empty(); ++i) {
    TColumn& c = run.Result.Cols[i];
    if (!IsNarrowInteger(c.Type) || std::none_of(run.Rows.begin(), run.Rows.end(), [i](const std::vector<Variant>& r) {
          return IsWideInteger(r[static_cast<size_t>(i)]);
        }))
      continue;
    c.Type = ftLargeint;
    for (auto& r : run.Rows) {
      Variant& v = r[static_cast<size_t>(i)];
      if (!v.IsNull()) v = Variant(static_cast<long long>(v.AsInt64()));
    }
  }
}

// Columns without a declared type (expressions) take the type of their values.
void TCustomADODataSet::TypeUntypedColumns(TQueryRun& run) {
  for (int i = 0; i < run.Columns(); ++i) {
    TColumn& c = run.Result.Cols[i];
    if (c.Type != ftUnknown) continue;
    bool anyText = false, anyFloat = false, anyInt = false, big = false;
    size_t longest = 0;
    for (auto& r : run.Rows) {
      const Variant& v = r[i];
      if (v.IsNull()) continue;
      if (const AnsiString* sp = v.StrData()) {
        anyText = true;
        longest = std::max(longest, sp->size());
      } else if (VarType(v) == varDouble) {
        anyFloat = true;
      } else {
        anyInt = true;
        const int64_t x = v.AsInt64();
        big = big || x < INT32_MIN || x > INT32_MAX;
      }
    }
    if (anyText || (!anyFloat && !anyInt)) {
      c.Type = longest > 255 ? ftMemo : ftString;
      c.Size = longest > 255 ? 0 : 255;
    } else if (anyFloat) {
      c.Type = ftFloat;
    } else {
      c.Type = big ? ftLargeint : ftInteger;
    }
    for (auto& r : run.Rows) {
      Variant& v = r[i];
      if (v.IsNull()) continue;
      if (c.Type == ftString || c.Type == ftMemo) {
        if (!v.StrData()) v = Variant(VarToStr(v));
      } else if (c.Type == ftFloat) {
        v = Variant(v.AsDouble());
      } else if (c.Type == ftInteger) {
        v = Variant(v.AsInteger());
      }
    }
  }
}

// The field definitions made of the columns (defineFields), or held against them; the
// columns are the data set's from now on.
void TCustomADODataSet::DefineColumns(TQueryRun& run, bool defineFields) {
  const bool rowid = run.Result.Rowid;
  if (defineFields) {
    FieldDefs()->Clear();
    for (TColumn& c : run.Result.Cols) {
      AnsiString name = c.Name;
      for (int k = 1; FieldDefs()->IndexOf(name) >= 0; ++k) name = c.Name + "_" + IntToStr(k);
      c.Name = name;
      TFieldDef* d = FieldDefs()->AddFieldDef();
      d->SetName(name);
      d->SetDataType(c.Type);
      d->SetSize(c.Size);
      d->SetRequired(c.Required);
      d->SetReadOnly(c.ReadOnly || !rowid);
      if (c.Type == ftBCD) d->SetPrecision(19);
    }
  } else if (FieldDefs()->Count() != run.Columns()) {
    throw EADOError("The statement's columns have changed");
  }
  columns_ = std::move(run.Result.Cols);
  hasRowId_ = rowid;
  baseTableUtf8_ = rowid ? run.Result.Table : std::string();
  baseTable_ = FromUtf8(baseTableUtf8_.c_str());
}

// A grid shows a screen of the result: records are made for the first rows, the rest
// when something needs them (their count and widths do not), with the values and keys
// the rows had when served, whatever was written since.
void TCustomADODataSet::AddServedRecords(TQueryRun& run) {
  size_t count = run.Served.Rows.size();
  if (maxRecords_ > 0) count = std::min(count, static_cast<size_t>(maxRecords_));
  const int64_t* keys = run.Result.Rowid ? run.Served.RowIds : nullptr;
  const size_t made = std::min(count, kFirstRows);
  AddSharedRows(std::move(run.Served.Keep), std::move(run.Served.Values), run.Served.Rows.data(), made, keys);
  if (made < count) {
    run.Served.Rows.resize(count);
    SetRowsPending(std::move(run.Served.Rows), made, keys);
  }
}

// Records for the rows read; those still to come get theirs when something needs
// them (AddPendingRows), and their values are read all at once (FinishReading).
void TCustomADODataSet::AddRecordsAsRead(TQueryRun& run) {
  const size_t made = run.Reading->Read();
  std::vector<uint32_t> order(made);
  for (size_t k = 0; k < made; ++k) order[k] = static_cast<uint32_t>(k);
  AddSharedRows(run.Reading, run.Reading->Columns(), order.data(), made, nullptr);
  SetReadRows(made);
  SetRowsPending(!run.Reading->CountKnown() || run.Reading->Count() > made);
  readingMade_ = made;
  reading_ = std::move(run.Reading);
  readingSql_ = run.Statement.Sql;
  readingCountSql_ = "SELECT count(*)" + run.Statement.Sql.substr(run.Statement.RowIdPos);
  readingOuts_ = std::move(run.Result.Outs);
  ReadingDataSets().push_back(this);
  static uint64_t serials = 0;
  readingSerial_ = ++serials;
  DeferIdleWork([self = this, serial = readingSerial_] {
    auto& list = ReadingDataSets();
    if (std::find(list.begin(), list.end(), self) != list.end() && self->readingSerial_ == serial)
      self->FinishReading();
  });
}

void TCustomADODataSet::InternalPost(TDataRow* Row, bool Inserting, std::vector<Variant>& Values) {
  if (!CanModify()) DatabaseError(SDataSetReadOnly, this);
  // The record's key comes with the rest of the rows.
  FinishReadingDataSets();
  sqlite3* db = connection_->Handle();
  if (!db) DatabaseError(SDataSetClosed, this);
  connection_->DropStatementSizes();
  // Refused as the statements' triggers refuse a text, naming the column.
  auto held = [&](int i, int64_t characters) {
    const TColumn& c = columns_[i];
    if (c.Held > 0 && characters > c.Held) {
      const AnsiString field = FromUtf8(c.Origin.c_str());
      throw EFieldTooLong(Format(SFieldTooLong, {field, c.Held}), field, c.Held);
    }
  };
  const int n = static_cast<int>(columns_.size());
  if (Inserting) {
    std::vector<int> cols;
    for (int i = 0; i < n; ++i)
      if (!columns_[i].Origin.empty() && !(Values[i].IsNull() || Values[i].IsEmpty())) cols.push_back(i);
    std::string sql = "INSERT INTO " + QuoteName(baseTableUtf8_);
    if (cols.empty()) {
      sql += " DEFAULT VALUES";
    } else {
      std::string names, marks;
      for (int i : cols) {
        names += (names.empty() ? "" : ",") + QuoteName(columns_[i].Origin);
        marks += marks.empty() ? "?" : ",?";
      }
      sql += " (" + names + ") VALUES (" + marks + ")";
    }
    {
      // Kept: an import posts the same insert for every row.
      sqlite3_stmt* st = connection_->KeptStatement(sql);
      auto reset = Finally([st] { sqlite3_reset(st); });
      for (size_t k = 0; k < cols.size(); ++k)
        held(cols[k], BindValue(st, static_cast<int>(k) + 1, Values[cols[k]], columns_[cols[k]].Type));
      TTableCache::TWrite write(connection_->TableCopy());
      if (const int rc = sqlite3_step(st); rc != SQLITE_DONE && !connection_->StoredUnsynced(rc))
        connection_->RaiseError();
      write.Done();
    }
    PostedKey = sqlite3_last_insert_rowid(db);
    // Read the record back: the database numbers the counter and fills defaults.
    std::string names;
    std::vector<int> all;
    for (int i = 0; i < n; ++i)
      if (!columns_[i].Origin.empty()) {
        names += (names.empty() ? "" : ",") + QuoteName(columns_[i].Origin);
        all.push_back(i);
      }
    if (all.empty()) return;
    sqlite3_stmt* r =
        connection_->KeptStatement("SELECT " + names + " FROM " + QuoteName(baseTableUtf8_) + " WHERE _rowid_=?");
    // A kept statement left mid-way would hold the file.
    auto reset = Finally([r] { sqlite3_reset(r); });
    sqlite3_bind_int64(r, 1, PostedKey);
    if (sqlite3_step(r) == SQLITE_ROW)
      for (size_t k = 0; k < all.size(); ++k)
        Values[all[k]] = ReadColumn(r, static_cast<int>(k), columns_[all[k]].Type);
    return;
  }
  std::vector<int> changed;
  for (int i = 0; i < n; ++i)
    if (!columns_[i].Origin.empty() && !SameStored(Values[i], RowValue(*Row, i))) changed.push_back(i);
  if (changed.empty()) return;
  std::string sql = "UPDATE " + QuoteName(baseTableUtf8_) + " SET ";
  for (size_t k = 0; k < changed.size(); ++k) sql += (k ? "," : "") + QuoteName(columns_[changed[k]].Origin) + "=?";
  sql += " WHERE _rowid_=?";
  sqlite3_stmt* st = connection_->KeptStatement(sql);
  // Reset whatever the step ends with: a kept statement left mid-way would hold the file.
  auto reset = Finally([st] { sqlite3_reset(st); });
  for (size_t k = 0; k < changed.size(); ++k)
    held(changed[k], BindValue(st, static_cast<int>(k) + 1, Values[changed[k]], columns_[changed[k]].Type));
  sqlite3_bind_int64(st, static_cast<int>(changed.size()) + 1, Row->Key);
  TTableCache::TWrite write(connection_->TableCopy());
  const int rc = sqlite3_step(st);
  // A change stored with a failing disk counts none: it was made all the same.
  const bool unsynced = rc != SQLITE_DONE && connection_->StoredUnsynced(rc);
  if (rc != SQLITE_DONE && !unsynced) connection_->RaiseError();
  write.Done();
  if (!unsynced && sqlite3_changes(db) == 0) throw EADOError(SRowNotLocated);
}

void TCustomADODataSet::InternalDelete(TDataRow* Row) {
  if (!CanModify()) DatabaseError(SDataSetReadOnly, this);
  FinishReadingDataSets();
  sqlite3* db = connection_->Handle();
  std::string sql = "DELETE FROM " + QuoteName(baseTableUtf8_) + " WHERE _rowid_=?";
  TStmt s;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &s.st, nullptr) != SQLITE_OK) connection_->RaiseError();
  sqlite3_bind_int64(s.st, 1, Row->Key);
  TTableCache::TWrite write(connection_->TableCopy());
  const int rc = sqlite3_step(s.st);
  const bool unsynced = rc != SQLITE_DONE && connection_->StoredUnsynced(rc);
  if (rc != SQLITE_DONE && !unsynced) connection_->RaiseError();
  write.Done();
  if (!unsynced && sqlite3_changes(db) == 0) throw EADOError(SRowNotLocated);
}

void TCustomADODataSet::SetSort(const AnsiString& Value) { SetSort(AnsiToWide(Value)); }

void TCustomADODataSet::SetSort(const WideString& Value) {
  WideString old = sort_;
  sort_ = Value;
  if (!Active()) return;
  // An order that cannot be built (a filter handler that raises) keeps the sort it had.
  auto undo = OnFailure([&] {
    sort_ = old;
    ApplySort();
  });
  ApplySort();
  ReorderRows();
}

void TCustomADODataSet::ApplySort() {
  const AnsiString text = WideToAnsi(sort_);
  std::vector<TSortKey> keys;
  size_t pos = 0;
  while (pos < text.size()) {
    // One term: a name, bare or in brackets, then ASC or DESC.
    size_t e = pos;
    bool inBracket = false;
    while (e < text.size() && (inBracket || text[e] != ',')) {
      if (text[e] == '[' && !inBracket) inBracket = true;
      else if (text[e] == ']' && inBracket) {
        if (e + 1 < text.size() && text[e + 1] == ']') ++e;
        else inBracket = false;
      }
      if (IsDBCSLeadByte(static_cast<unsigned char>(text[e])) && e + 1 < text.size()) ++e;
      ++e;
    }
    AnsiString term = Trim(text.substr(pos, e - pos));
    pos = e + 1;
    if (term.empty()) continue;
    AnsiString name, rest;
    if (term[0] == '[') {
      // "]]" inside the brackets is a "]" of the name.
      size_t i = 1;
      for (; i < term.size(); ++i) {
        if (IsDBCSLeadByte(static_cast<unsigned char>(term[i])) && i + 1 < term.size()) {
          name += term.substr(i++, 2);
          continue;
        }
        if (term[i] == ']') {
          if (i + 1 < term.size() && term[i + 1] == ']') {
            name += ']';
            ++i;
            continue;
          }
          break;
        }
        name += term[i];
      }
      if (i >= term.size()) DatabaseErrorFmt("Invalid sort order: %s", {text}, this);
      rest = Trim(term.substr(i + 1));
    } else {
      size_t sp = term.size();
      for (size_t i = 0; i < term.size(); ++i) {
        if (IsDBCSLeadByte(static_cast<unsigned char>(term[i]))) {
          ++i;
          continue;
        }
        if (static_cast<unsigned char>(term[i]) <= ' ') {
          sp = i;
          break;
        }
      }
      name = term.substr(0, sp);
      rest = Trim(term.substr(sp));
    }
    bool desc = false;
    if (SameText(rest, "DESC")) desc = true;
    else if (!rest.empty() && !SameText(rest, "ASC")) DatabaseErrorFmt("Invalid sort order: %s", {text}, this);
    const int index = FieldDefs()->IndexOf(name);
    if (index < 0) DatabaseErrorFmt(SFieldNotFound, {name}, this);
    keys.push_back({index, desc});
  }
  SortKeys = std::move(keys);
}

void TCustomADODataSet::Requery() {
  CheckBrowseMode();
  Refresh();
  First();
}

// ---------------------------------------------------------------------------------
// TADODataSet, TADOQuery, TADOTable

void TADODataSet::Publish(TPublisher<TADODataSet>& p) {
  p.Prop("CommandText", &TCustomADODataSet::CommandText,
         static_cast<void (TCustomADODataSet::*)(const WideString&)>(&TCustomADODataSet::SetCommandText));
  p.Prop("CommandType", &TCustomADODataSet::CommandType, &TCustomADODataSet::SetCommandType).Default(cmdText);
}

TADOQuery::TADOQuery(TComponent* AOwner) : TCustomADODataSet(AOwner) {
  sql_ = new TStringList();
  sql_->OnChange = TNotifyEvent(this, &TADOQuery::SQLChanged);
  SetCursorType(ctStatic);
}

TADOQuery::~TADOQuery() {
  BeforeDestructionOnce();
  FreeAndNil(sql_);
}

void TADOQuery::Publish(TPublisher<TADOQuery>& p) {
  p.Prop("CursorType", &TCustomADODataSet::CursorType, &TCustomADODataSet::SetCursorType).Default(ctStatic);
  p.Prop("ParamCheck", &TADOQuery::ParamCheck, &TADOQuery::SetParamCheck).Default(1);
  p.Object("SQL", &TADOQuery::SQL);
}

void TADOQuery::SQLChanged(TObject*) {
  if (Active()) Close();
  if (paramCheck_) Parameters()->ParseSQL(sql_->Text());
}

AnsiString TADOQuery::StatementText() const { return sql_->Text(); }

int TADOQuery::ExecSQL() {
  if (!Connection()) DatabaseError(SMissingConnection, this);
  rowsAffected_ = Connection()->ExecuteStatement(sql_->Text(), Parameters());
  return rowsAffected_;
}

void TADOTable::Publish(TPublisher<TADOTable>& p) {
  p.Reference("MasterSource", &TADOTable::MasterSource, &TADOTable::SetMasterSource);
  p.Prop("MasterFields", &TADOTable::MasterFields, &TADOTable::SetMasterFields);
  p.Prop("ReadOnly", &TADOTable::ReadOnly, &TADOTable::SetReadOnly).Default(0);
  p.Prop("TableName", &TADOTable::TableName, &TADOTable::SetTableName);
}

void TADOTable::SetTableName(const AnsiString& v) {
  CheckInactive();
  tableName_ = v;
}

AnsiString TADOTable::StatementText() const { return "select * from " + JetBracketName(tableName_); }

// ---------------------------------------------------------------------------------
// TADOCommand

TADOCommand::TADOCommand(TComponent* AOwner) : TComponent(AOwner) { parameters_ = new TParameters(this); }

void TADOCommand::BeforeDestruction() {
  SetConnection(nullptr);
  FreeAndNil(parameters_);
  TComponent::BeforeDestruction();
}

void TADOCommand::Publish(TPublisher<TADOCommand>& p) {
  p.Prop("CommandText", &TADOCommand::CommandText,
         static_cast<void (TADOCommand::*)(const WideString&)>(&TADOCommand::SetCommandText));
  p.Prop("CommandType", &TADOCommand::CommandType, &TADOCommand::SetCommandType).Default(cmdText);
  p.Reference("Connection", &TADOCommand::Connection, &TADOCommand::SetConnection);
  p.Prop("ParamCheck", &TADOCommand::ParamCheck, &TADOCommand::SetParamCheck).Default(1);
  p.Object("Parameters", &TADOCommand::Parameters);
}

void TADOCommand::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == connection_) connection_ = nullptr;
}

void TADOCommand::SetConnection(TADOConnection* Value) {
  if (Value == connection_) return;
  if (connection_) connection_->RemoveFreeNotification(this);
  connection_ = Value;
  if (Value) Value->FreeNotification(this);
}

void TADOCommand::SetCommandText(const WideString& Value) {
  commandText_ = Value;
  if (paramCheck_) parameters_->ParseSQL(WideToAnsi(Value));
}

void TADOCommand::SetCommandText(const AnsiString& Value) { SetCommandText(AnsiToWide(Value)); }

int TADOCommand::Execute() {
  if (!connection_) DatabaseError(SMissingConnection, this);
  return connection_->ExecuteStatement(WideToAnsi(commandText_), parameters_);
}

// ---------------------------------------------------------------------------------

void RegisterDataClasses() {
  RegisterClasses({TDataSource::StaticClass(),      TClientDataSet::StaticClass(), TStringField::StaticClass(),
                   TWideStringField::StaticClass(), TIntegerField::StaticClass(),  TSmallintField::StaticClass(),
                   TWordField::StaticClass(),       TAutoIncField::StaticClass(),  TLargeintField::StaticClass(),
                   TFloatField::StaticClass(),      TCurrencyField::StaticClass(), TBCDField::StaticClass(),
                   TFMTBCDField::StaticClass(),     TBooleanField::StaticClass(),  TDateTimeField::StaticClass(),
                   TDateField::StaticClass(),       TTimeField::StaticClass(),     TSQLTimeStampField::StaticClass(),
                   TBlobField::StaticClass(),       TMemoField::StaticClass(),     TGraphicField::StaticClass(),
                   TAggregateField::StaticClass(),  TDataSetField::StaticClass(),  TADOConnection::StaticClass(),
                   TADOQuery::StaticClass(),        TADODataSet::StaticClass(),    TADOTable::StaticClass(),
                   TADOCommand::StaticClass()});
}
