#include "tools/mkdb/starterdb.h"

#include "platform/core/sysutils.h"
#include "platform/data/sqlitetext.h"

#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>

#include <string>

namespace {

// Text columns compare without case, as Jet's do; ORDER BY of the translated statements
// orders them in pinyin order. Boolean columns hold 1 and 0. Every text column is
// declared with a type SQLite keeps text in (VARCHAR, LONGTEXT): Jet's MEMO would store
// a remark of digits as a number.
const char* const kSchema =
    "CREATE TABLE book ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " 姓名 VARCHAR(50) NOT NULL COLLATE NOCASE UNIQUE,"
    " 单位 VARCHAR(100) COLLATE NOCASE,"
    " 部门 VARCHAR(50) COLLATE NOCASE,"
    " 职务 VARCHAR(50) COLLATE NOCASE,"
    " 号码1 VARCHAR(50) COLLATE NOCASE,"
    " 号码2 VARCHAR(50) COLLATE NOCASE,"
    " 号码3 VARCHAR(50) COLLATE NOCASE,"
    " 号码4 VARCHAR(50) COLLATE NOCASE,"
    " 号码5 VARCHAR(50) COLLATE NOCASE,"
    " 号码6 VARCHAR(50) COLLATE NOCASE,"
    " 号码7 VARCHAR(50) COLLATE NOCASE,"
    " 号码8 VARCHAR(50) COLLATE NOCASE,"
    " Email VARCHAR(100) COLLATE NOCASE,"
    " Homepage VARCHAR(255) COLLATE NOCASE,"
    " 备注 LONGTEXT COLLATE NOCASE,"
    " 分组 VARCHAR(50) COLLATE NOCASE,"
    " py VARCHAR(50) COLLATE NOCASE,"
    " fullpy VARCHAR(255) COLLATE NOCASE);\n"
    "CREATE TABLE fieldset ("
    " Field_Name VARCHAR(50) NOT NULL COLLATE NOCASE PRIMARY KEY,"
    " DispName VARCHAR(50) COLLATE NOCASE,"
    " width INTEGER,"
    " IFDisp BIT NOT NULL DEFAULT 0,"
    " show_order INTEGER);\n"
    // A new user sees the name, the first three numbers and the organisation.
    "INSERT INTO fieldset VALUES ('姓名', '姓名', 80, 1, 1);\n"
    "INSERT INTO fieldset VALUES ('号码1', '手机', 110, 1, 2);\n"
    "INSERT INTO fieldset VALUES ('号码2', '办公电话', 110, 1, 3);\n"
    "INSERT INTO fieldset VALUES ('号码3', '住宅电话', 110, 1, 4);\n"
    "INSERT INTO fieldset VALUES ('单位', '单位', 150, 1, 5);\n"
    "INSERT INTO fieldset VALUES ('部门', '部门', 100, 0, 6);\n"
    "INSERT INTO fieldset VALUES ('职务', '职务', 80, 0, 7);\n"
    "INSERT INTO fieldset VALUES ('号码4', '号码4', 110, 0, 8);\n"
    "INSERT INTO fieldset VALUES ('号码5', '号码5', 110, 0, 9);\n"
    "INSERT INTO fieldset VALUES ('号码6', '号码6', 110, 0, 10);\n"
    "INSERT INTO fieldset VALUES ('号码7', '号码7', 110, 0, 11);\n"
    "INSERT INTO fieldset VALUES ('号码8', '号码8', 110, 0, 12);\n"
    "INSERT INTO fieldset VALUES ('Email', '电子邮件', 150, 0, 13);\n"
    "INSERT INTO fieldset VALUES ('Homepage', '主页', 150, 0, 14);\n"
    "INSERT INTO fieldset VALUES ('备注', '备注', 200, 0, 15);\n"
    "INSERT INTO fieldset VALUES ('分组', '分组', 80, 0, 16);\n";

}  // namespace

const char* StarterDatabaseSchema() { return kSchema; }

bool CreateStarterDatabase(const AnsiString& FileName, AnsiString& Error) {
  const std::string path = HostPath(FileName);
  if (access(path.c_str(), F_OK) == 0) {
    Error = FileName + " already exists";
    return false;
  }
  // Built beside the target and moved into place only if the name is still free, so
  // a half-written or an existing database is never left behind or replaced.
  const std::string tmp = path + ".tmp" + std::to_string(getpid());
  unlink(tmp.c_str());
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(tmp.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
    Error = db ? AnsiString(sqlite3_errmsg(db)) : AnsiString("out of memory");
    sqlite3_close(db);
    return false;
  }
  char* msg = nullptr;
  const std::string sql = "BEGIN;\n" + GbkToUtf8(kSchema) + "COMMIT;\n";
  const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &msg);
  if (rc != SQLITE_OK) Error = Utf8ToGbk(msg ? std::string(msg) : std::string("error"));
  sqlite3_free(msg);
  sqlite3_close(db);
  if (rc != SQLITE_OK) {
    unlink(tmp.c_str());
    return false;
  }
  if (link(tmp.c_str(), path.c_str()) != 0) {
    Error = FileName + (errno == EEXIST ? " already exists" : " cannot be written");
    unlink(tmp.c_str());
    return false;
  }
  unlink(tmp.c_str());
  return true;
}
