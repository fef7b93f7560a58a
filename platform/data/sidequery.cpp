/*
 * Runs one translated statement on a connection opened and closed within the call, and collects
 * its first column as text. A failure at any step clears ok, so the clean-up has one path and a
 * partial list is not handed out.
 */
#include "platform/data/sidequery.h"

#include "platform/core/sysutils.h"
#include "platform/data/jetsql.h"
#include "platform/data/sidecheck.h"
#include "platform/data/sqlitetext.h"

#include <sqlite3.h>

bool ReadTextColumnApart(const AnsiString& FileName, const AnsiString& Sql, std::vector<AnsiString>& Texts) {
  Texts.clear();
  // Read-only and never created: a missing file is no empty list.
  sqlite3* db = OpenDatabaseApart(FileName);
  if (!db) return false;
  // With no column known as text, '+' between two names stays an addition.
  const TJetStatement js = TranslateJetSql(Sql, [](const std::string&) { return false; }, false);
  sqlite3_stmt* st = nullptr;
  bool ok = !js.IntoWorkbook && sqlite3_prepare_v2(db, js.Sql.c_str(), -1, &st, nullptr) == SQLITE_OK && st &&
            sqlite3_column_count(st) > 0;
  int rc = SQLITE_DONE;
  while (ok && (rc = sqlite3_step(st)) == SQLITE_ROW) {
    switch (sqlite3_column_type(st, 0)) {
      case SQLITE_NULL: Texts.emplace_back(); break;
      case SQLITE_TEXT:
        Texts.push_back(Utf8ToGbk(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)),
                                  static_cast<size_t>(sqlite3_column_bytes(st, 0))));
        break;
      default: ok = false;
    }
  }
  // A step that fails ends the loop too; only SQLITE_DONE proves the list complete.
  ok = ok && rc == SQLITE_DONE;
  sqlite3_finalize(st);
  sqlite3_close(db);
  if (!ok) Texts.clear();
  return ok;
}
