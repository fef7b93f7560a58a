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
    const std::string why = db ? sqlite3_errmsg(db) : "out of memory";
    sqlite3_close(db);
    throw std::runtime_error(why);
  }
  char* msg = nullptr;
  const int rc = sqlite3_exec(db, AnsiToUtf8(Statements).c_str(), nullptr, nullptr, &msg);
  const std::string why = msg ? msg : "";
  sqlite3_free(msg);
  sqlite3_close(db);
  if (rc != SQLITE_OK) throw std::runtime_error(why);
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
