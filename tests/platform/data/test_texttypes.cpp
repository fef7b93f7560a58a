// Text columns keep exactly the text stored, digits included; a table whose text column
// was declared with a Jet type SQLite takes digits in for a number (MEMO) is repaired
// when a connection opens the file.
#include "platform/core/encoding.h"
#include "platform/core/sysutils.h"
#include "platform/data/adodb.h"
#include "platform/data/sqlitetypes.h"
#include "tests/support/data/database.h"
#include "tests/support/tempdir.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

namespace {

// Contacts with remarks in a MEMO column (numeric affinity), saved before the repair,
// with an index, a view, unique names and a numbering past the last row.
const char* const kMemoBook =
    "CREATE TABLE book (id INTEGER PRIMARY KEY AUTOINCREMENT, 姓名 VARCHAR(50) NOT NULL UNIQUE,"
    " 号码1 VARCHAR(50), 备注 MEMO COLLATE NOCASE, 分组 VARCHAR(50));"
    "CREATE INDEX book_group ON book (分组);"
    "CREATE VIEW remarks AS SELECT 姓名, 备注 FROM book;"
    "INSERT INTO book (姓名, 备注) VALUES ('张三', '家 0755-1234');"
    "INSERT INTO book (姓名, 备注) VALUES ('李四', '0755');"
    "INSERT INTO book (姓名) VALUES ('王五');"
    "INSERT INTO book (姓名) VALUES ('赵六');"
    "DELETE FROM book WHERE 姓名 = '赵六';";

class TextTypes : public ::testing::Test {
 protected:
  void SetUp() override {
    file_ = dir_.File("book.db");
    testsupport::CreateDatabase(file_, kMemoBook);
  }
  void TearDown() override { FreeAndNil(con_); }

  void Connect(TConnectMode mode = cmShareDenyNone) {
    con_ = new TADOConnection(nullptr);
    con_->SetConnectionString("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + file_);
    con_->SetMode(mode);
    con_->Open();
  }
  TADOQuery* Query(const AnsiString& sql) {
    auto* q = new TADOQuery(nullptr);
    q->SetConnection(con_);
    q->SQL()->SetText(sql);
    q->Open();
    return q;
  }
  // Stores a value into a field of a contact through a data set, as the edit dialog does.
  void Store(const AnsiString& name, const AnsiString& field, const AnsiString& value) {
    TADOQuery* q = Query("select * from book where 姓名='" + name + "'");
    ASSERT_FALSE(q->IsEmpty());
    q->Edit();
    q->FieldByName(field)->SetAsString(value);
    q->Post();
    q->Free();
  }
  AnsiString Read(const AnsiString& name, const AnsiString& field) {
    TADOQuery* q = Query("select " + field + " from book where 姓名='" + name + "'");
    const AnsiString v = q->IsEmpty() ? AnsiString("(no row)") : q->Fields()->Fields(0)->AsString();
    q->Free();
    return v;
  }
  // What SQLite itself holds, read beside the connection.
  AnsiString Sql(const AnsiString& sql) {
    sqlite3* db = nullptr;
    AnsiString r;
    if (sqlite3_open_v2(HostPath(file_).c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
      sqlite3_stmt* st = nullptr;
      if (sqlite3_prepare_v2(db, AnsiToUtf8(sql).c_str(), -1, &st, nullptr) == SQLITE_OK &&
          sqlite3_step(st) == SQLITE_ROW && sqlite3_column_text(st, 0))
        r = Utf8ToAnsi(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
      sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return r;
  }

  testsupport::TTempDir dir_;
  AnsiString file_;
  TADOConnection* con_ = nullptr;
};

TEST_F(TextTypes, MemoColumnIsRepairedOnOpenAndLosesNoRemark) {
  EXPECT_EQ(Sql("select typeof(备注) from book where 姓名 = '李四'"), "integer") << "the fault being repaired";
  // Reading only changes nothing.
  Connect(cmRead);
  EXPECT_EQ(Read("张三", "备注"), "家 0755-1234");
  FreeAndNil(con_);
  EXPECT_EQ(Sql("select type from pragma_table_info('book') where name = '备注'"), "MEMO");

  Connect();
  EXPECT_EQ(Sql("select type from pragma_table_info('book') where name = '备注'"), "MEMO TEXT");
  EXPECT_EQ(Read("张三", "备注"), "家 0755-1234");
  EXPECT_EQ(Read("李四", "备注"), "755") << "a remark changed before stays as it was read then";
  EXPECT_EQ(Read("王五", "备注"), "");
  TADOQuery* q = Query("select 备注 from book");
  EXPECT_EQ(q->Fields()->Fields(0)->DataType(), ftMemo) << "still a memo";
  q->Free();
  for (const AnsiString& v : {AnsiString("0755"), AnsiString("62220212345678901234"), AnsiString(400, '9'),
                              AnsiString("1e5"), AnsiString(" 12 "), AnsiString("-0"), AnsiString("3.10")}) {
    Store("王五", "备注", v);
    EXPECT_EQ(Read("王五", "备注"), v);
    // As much of it as the number's column holds.
    const AnsiString number = v.substr(0, 50);
    Store("王五", "号码1", number);
    EXPECT_EQ(Read("王五", "号码1"), number);
  }
  // The table keeps its numbering, its index and its unique names; the view still reads it.
  con_->Execute("insert into book (姓名) values ('钱七')");
  EXPECT_EQ(Read("钱七", "id"), "5");
  EXPECT_EQ(Sql("select count(*) from sqlite_master where name = 'book_group'"), "1");
  EXPECT_THROW(con_->Execute("insert into book (姓名) values ('张三')"), EDatabaseError);
  EXPECT_EQ(Sql("select 备注 from remarks where 姓名 = '张三'"), "家 0755-1234");
  EXPECT_EQ(Sql("pragma integrity_check"), "ok");
  // Once repaired, a file is left alone.
  FreeAndNil(con_);
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(HostPath(file_).c_str(), &db), SQLITE_OK);
  EXPECT_EQ(RepairTextAffinity(db), 0);
  sqlite3_close(db);
}

TEST(TextAffinity, TheDeclaredTypesOfTheNamedColumnsGetText) {
  struct Case {
    const char* sql;
    std::vector<std::string> columns;
    const char* expected;  // "" when a column is not found
  } cases[] = {
      {"CREATE TABLE t (a MEMO, b INTEGER)", {"a"}, "CREATE TABLE t (a MEMO TEXT, b INTEGER)"},
      {"CREATE TABLE t (\"x, y\" NOTE NOT NULL, [b] STRING(50) COLLATE NOCASE)",
       {"x, y", "B"},
       "CREATE TABLE t (\"x, y\" NOTE TEXT NOT NULL, [b] STRING TEXT(50) COLLATE NOCASE)"},
      {"CREATE TABLE t (id INTEGER PRIMARY KEY, -- memo ( here\n m HYPERLINK DEFAULT ('a,b'), CHECK (m <> ','), "
       "UNIQUE (id, m))",
       {"m"},
       "CREATE TABLE t (id INTEGER PRIMARY KEY, -- memo ( here\n m HYPERLINK TEXT DEFAULT ('a,b'), CHECK (m <> ','), "
       "UNIQUE (id, m))"},
      {"CREATE TABLE t (a MEMO)", {"b"}, ""},
      {"CREATE TABLE t (a)", {"a"}, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(WithTextAffinity(c.sql, c.columns), c.expected) << c.sql;
  for (const char* keeps : {"VARCHAR(50)", "LONGTEXT", "MEMO TEXT", "CLOB", "", "BLOB"})
    EXPECT_TRUE(KeepsText(keeps)) << keeps;
  for (const char* numbers : {"MEMO", "NOTE", "STRING", "HYPERLINK", "NUMERIC", "CHARINT"})
    EXPECT_FALSE(KeepsText(numbers)) << numbers;
}

// The field type each declared type stands for. Before: LONGBINARY (Jet's binary column)
// named LONG, and its column was read as an integer field.
TEST(DeclaredTypes, EachStandsForItsField) {
  const struct Case {
    const char* declared;
    TFieldType type;
  } cases[] = {
      {"INTEGER", ftInteger},   {"LONG", ftInteger},      {"SMALLINT", ftSmallint}, {"TINYINT", ftWord},
      {"BIGINT", ftLargeint},   {"BIT", ftBoolean},       {"DOUBLE", ftFloat},      {"CURRENCY", ftBCD},
      {"DATETIME", ftDateTime}, {"MEMO", ftMemo},         {"LONGTEXT", ftMemo},     {"VARCHAR(10)", ftString},
      {"LONGBINARY", ftBlob},   {"VARBINARY(8)", ftBlob}, {"BLOB", ftBlob},         {"IMAGE", ftBlob},
      {"GUID", ftGuid},         {"", ftUnknown},
  };
  for (const Case& c : cases) {
    TFieldType type = ftUnknown;
    int size = 0;
    TypeOfDecl(c.declared, false, type, size);
    EXPECT_EQ(type, c.type) << c.declared;
  }
}

}  // namespace
