/*
 * Builds SQLite files through the C API and opens them through the ADO classes. CreateDatabase
 * makes the file and its tables, InsertRows adds rows to a file that is already there, and
 * OpenScratchQuery calls the first and then wires a connection, a query and a data source over the
 * result. Each opens the file by itself, so no SQLite handle passes between them.
 */
#include "tests/support/data/database.h"

#include "platform/core/encoding.h"
#include "platform/core/sysutils.h"
#include "platform/data/adodb.h"

#include <sqlite3.h>

#include <stdexcept>
#include <string>

namespace testsupport {

void CreateDatabase(const AnsiString& FileName, const AnsiString& Statements) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(HostPath(FileName).c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
      SQLITE_OK) {
    // A failed open still hands back a handle unless memory ran out, so the message is copied
    // before the close that ends it.
    const std::string why = db ? sqlite3_errmsg(db) : "out of memory";
    sqlite3_close(db);
    throw std::runtime_error(why);
  }
  char* msg = nullptr;
  const int rc = sqlite3_exec(db, AnsiToUtf8(Statements).c_str(), nullptr, nullptr, &msg);
  // Null when nothing failed; otherwise SQLite's own memory, copied here so that it can be freed
  // before the throw.
  const std::string why = msg ? msg : "";
  sqlite3_free(msg);
  sqlite3_close(db);
  if (rc != SQLITE_OK) throw std::runtime_error(why);
}

void InsertRows(const AnsiString& FileName, const AnsiString& InsertSql, int ACount,
                const std::function<void(int ARow, std::vector<Variant>& AValues)>& AValues) {
  sqlite3* db = nullptr;
  // Without the create flag a missing file is an error, not a new empty database.
  if (sqlite3_open_v2(HostPath(FileName).c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    const std::string why = db ? sqlite3_errmsg(db) : "out of memory";
    sqlite3_close(db);
    throw std::runtime_error(why);
  }
  sqlite3_stmt* st = nullptr;
  // The message is read first, since the calls after it may replace it; the statement goes before
  // the connection, which sqlite3_close would otherwise refuse to close.
  auto fail = [&] {
    const std::string why = sqlite3_errmsg(db);
    sqlite3_finalize(st);
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    throw std::runtime_error(why);
  };
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  if (sqlite3_prepare_v2(db, AnsiToUtf8(InsertSql).c_str(), -1, &st, nullptr) != SQLITE_OK) fail();
  std::vector<Variant> values;
  for (int i = 0; i < ACount; ++i) {
    values.clear();
    AValues(i, values);
    for (size_t k = 0; k < values.size(); ++k) {
      const Variant& v = values[k];
      // SQLite numbers parameters from 1, so values[0] goes to the first "?".
      const int n = static_cast<int>(k) + 1;
      if (v.IsNull() || v.IsEmpty()) sqlite3_bind_null(st, n);
      else if (VarIsStr(v)) sqlite3_bind_text(st, n, AnsiToUtf8(VarToStr(v)).c_str(), -1, SQLITE_TRANSIENT);
      else if (VarType(v) == varDouble) sqlite3_bind_double(st, n, v.AsDouble());
      else sqlite3_bind_int64(st, n, v.AsInt64());
    }
    if (sqlite3_step(st) != SQLITE_DONE) fail();
    // A reset keeps the bindings: a row given fewer values than the one before would repeat that
    // row's last ones.
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) fail();
  sqlite3_close(db);
}

TOpenedQuery OpenScratchQuery(const AnsiString& FileName, const AnsiString& Schema, const AnsiString& Sql) {
  CreateDatabase(FileName, Schema);
  TOpenedQuery r;
  r.Connection = new TADOConnection(nullptr);
  r.Connection->SetLoginPrompt(false);
  r.Connection->SetConnectionString("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + FileName + ";");
  r.Connection->Open();
  r.Query = new TADOQuery(nullptr);
  r.Query->SetConnection(r.Connection);
  r.Query->SetCursorType(ctStatic);
  r.Query->SQL()->SetText(Sql);
  r.Source = new TDataSource(nullptr);
  r.Source->SetDataSet(r.Query);
  r.Query->Open();
  return r;
}

}  // namespace testsupport
