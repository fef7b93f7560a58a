#include "platform/data/sidecheck.h"

#include "platform/core/encoding.h"
#include "platform/core/sysutils.h"
#include "platform/data/adodb.h"
#include "platform/data/sqlitetext.h"

#include <sqlite3.h>

#include <cstring>
#include <string>

namespace {

// Steps a statement to its end; true when it ran and every row passed RowOk.
template <typename TRowOk>
bool SideCheckStatement(sqlite3* db, const std::string& sql, TRowOk RowOk) {
  sqlite3_stmt* st = nullptr;
  bool ok = sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK && st;
  int rc = SQLITE_DONE;
  while (ok && (rc = sqlite3_step(st)) == SQLITE_ROW) ok = RowOk(st);
  ok = ok && rc == SQLITE_DONE;
  sqlite3_finalize(st);
  return ok;
}

// A read-only connection of its own to FileName (never created), with the collation the
// book's statements and indexes name; null when the file does not open.
sqlite3* OpenDatabaseApart(const AnsiString& FileName) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(HostPath(FileName).c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) !=
      SQLITE_OK) {
    sqlite3_close(db);
    return nullptr;
  }
  RegisterPinyinCollation(db);
  // Every page is read once: a page cache filled would take fresh memory for each, which
  // costs more than the reading.
  sqlite3_exec(db, "PRAGMA cache_size=-256", nullptr, nullptr, nullptr);
  return db;
}

}  // namespace

TDatabaseCheckApart::TDatabaseCheckApart(const AnsiString& FileName) : db_(OpenDatabaseApart(FileName)) {}

TDatabaseCheckApart::~TDatabaseCheckApart() { sqlite3_close(db_); }

bool TDatabaseCheckApart::Sound(std::initializer_list<const char*> Tables, bool EveryPage) {
  if (!db_) return false;
  bool ok = !EveryPage || SideCheckStatement(db_, "pragma quick_check", [](sqlite3_stmt* st) {
    const auto* verdict = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    return verdict && std::strcmp(verdict, "ok") == 0;
  });
  for (const char* table : Tables)
    ok =
        ok && SideCheckStatement(db_, std::string("select count(*) from ") + table, [](sqlite3_stmt*) { return true; });
  return ok;
}

bool DatabaseSoundApart(const AnsiString& FileName, std::initializer_list<const char*> Tables) {
  return TDatabaseCheckApart(FileName).Sound(Tables);
}

void PrepareOnly(TADOConnection* Connection, const AnsiString& Sql) {
  Connection->CheckConnected();
  sqlite3_stmt* st = nullptr;
  const int rc = sqlite3_prepare_v2(Connection->Handle(), AnsiToUtf8(Sql).c_str(), -1, &st, nullptr);
  sqlite3_finalize(st);
  if (rc != SQLITE_OK) Connection->RaiseError();
}
