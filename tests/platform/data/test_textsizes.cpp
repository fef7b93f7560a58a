// Text columns held to their declared sizes, however a text is written: a data set's
// insert and update, a statement's, a command's parameter.
#include "platform/core/encoding.h"
#include "platform/core/owned.h"
#include "platform/data/adodb.h"
#include "platform/data/sqlitetext.h"
#include "tests/support/data/database.h"
#include "tests/support/tempdir.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

using testsupport::TTempDir;

// A column of each kind: sized ones, a bare TEXT (which a data set reads as 255), a long
// text and a number, which no size holds.
const char* const kSizedSchema =
    "CREATE TABLE book (id INTEGER PRIMARY KEY AUTOINCREMENT, 姓名 VARCHAR(50) NOT NULL UNIQUE,"
    " 单位 VARCHAR(100), Homepage VARCHAR(255), 标记 TEXT, 备注 LONGTEXT, 次数 INTEGER);"
    "INSERT INTO book (姓名) VALUES ('base');";

struct TSized {
  const char* Column;
  int Size;
};
const TSized kSized[] = {{"姓名", 50}, {"单位", 100}, {"Homepage", 255}, {"标记", 255}};

AnsiString Repeated(const char* piece, int n) {
  AnsiString s;
  for (int i = 0; i < n; ++i) s += piece;
  return s;
}

struct TextSizes : ::testing::Test {
  TTempDir dir;
  AnsiString file = dir.File("book.mdb");
  TOwned<TADOConnection> con{new TADOConnection(nullptr)};

  void SetUp() override {
    testsupport::CreateDatabase(file, kSizedSchema);
    Connect();
  }
  void Connect() {
    con->SetLoginPrompt(false);
    con->SetConnectionString("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + file);
    con->Open();
  }
  TOwned<TADOQuery> Query(const AnsiString& sql) {
    TOwned<TADOQuery> q(new TADOQuery(nullptr));
    q->SetConnection(con.get());
    q->SQL()->SetText(sql);
    q->Open();
    return q;
  }
  // The column's text in the row of that name; "(none)" without the row.
  AnsiString Stored(const AnsiString& column, const AnsiString& name) {
    auto q = Query("select " + column + " from book where 姓名='" + name + "'");
    return q->IsEmpty() ? AnsiString("(none)") : q->Fields()->Fields(0)->AsString();
  }
};

// One way of writing Text into Column: of the row "base" (an update) or of a new row
// named Name (an insert; the name's own column takes Text as the name).
using TSizedWrite =
    std::function<void(TextSizes& t, const char* Column, const AnsiString& Name, const AnsiString& Text)>;
struct TSizedWay {
  const char* Label;
  bool Inserts;
  TSizedWrite Write;
};

const TSizedWay kSizedWays[] = {
    {"data set append", true,
     [](TextSizes& t, const char* column, const AnsiString& name, const AnsiString& text) {
       auto q = t.Query("select * from book where 1=2");
       q->Append();
       q->FieldByName("姓名")->SetAsString(name);
       q->FieldByName(column)->SetAsString(text);
       auto undo = OnFailure([&] { q->Cancel(); });
       q->Post();
     }},
    {"data set edit", false,
     [](TextSizes& t, const char* column, const AnsiString&, const AnsiString& text) {
       auto q = t.Query("select * from book where 姓名='base'");
       q->Edit();
       q->FieldByName(column)->SetAsString(text);
       auto undo = OnFailure([&] { q->Cancel(); });
       q->Post();
     }},
    {"statement insert", true,
     [](TextSizes& t, const char* column, const AnsiString& name, const AnsiString& text) {
       const AnsiString c = column;
       t.con->Execute(c == "姓名" ? "insert into book (姓名) values ('" + text + "')"
                                  : "insert into book (姓名, " + c + ") values ('" + name + "', '" + text + "')");
     }},
    {"statement update", false,
     [](TextSizes& t, const char* column, const AnsiString&, const AnsiString& text) {
       t.con->Execute("update book set " + AnsiString(column) + "='" + text + "' where 姓名='base'");
     }},
    {"command parameter", false,
     [](TextSizes& t, const char* column, const AnsiString&, const AnsiString& text) {
       TOwned<TADOCommand> c(new TADOCommand(nullptr));
       c->SetConnection(t.con.get());
       c->SetCommandText("update book set " + AnsiString(column) + "=:v where 姓名='base'");
       c->Parameters()->ParamByName("v")->SetValue(Variant(text));
       c->Execute();
     }},
};

// A size counts characters, a Chinese one as one: fifty of them fit a VARCHAR(50).
TEST_F(TextSizes, EveryWayInHoldsEachSizedColumnToItsSizeInCharacters) {
  int row = 0;
  for (const TSizedWay& way : kSizedWays)
    for (const TSized& c : kSized)
      for (const char* piece : {"张", "a"})
        for (const int n : {c.Size - 1, c.Size, c.Size + 1}) {
          SCOPED_TRACE(std::string(way.Label) + " " + c.Column + " " + piece + " x" + std::to_string(n));
          const AnsiString text = Repeated(piece, n);
          const AnsiString name = AnsiString(c.Column) == "姓名" ? text : "r" + IntToStr(++row);
          const AnsiString target = way.Inserts ? name : AnsiString("base");
          const AnsiString before = Stored(c.Column, target);
          try {
            way.Write(*this, c.Column, name, text);
            EXPECT_LE(n, c.Size) << "stored";
          } catch (EFieldTooLong& e) {
            EXPECT_GT(n, c.Size) << "refused: " << e.Message();
            EXPECT_EQ(e.FieldName(), c.Column);
            EXPECT_EQ(e.Size(), c.Size);
            EXPECT_EQ(e.Message(), Format(SFieldTooLong, {AnsiString(c.Column), c.Size}));
            EXPECT_EQ(Stored(c.Column, target), before) << "nothing of it written";
            continue;
          }
          // A new name names the row it was written into.
          const bool renamed = !way.Inserts && AnsiString(c.Column) == "姓名";
          EXPECT_EQ(Stored(c.Column, renamed ? text : target), text) << "whole";
          if (renamed) con->Execute("update book set 姓名='base' where 姓名='" + text + "'");
          if (way.Inserts) con->Execute("delete from book where 姓名='" + name + "'");
        }
}

// A long text and a number have no size to be held to.
TEST_F(TextSizes, ALongTextAndANumberTakeAnyLength) {
  const AnsiString remark = Repeated("备注文字", 25000);
  for (const TSizedWay& way : kSizedWays) {
    SCOPED_TRACE(way.Label);
    const AnsiString name = AnsiString("n") + way.Label;
    way.Write(*this, "备注", name, remark);
    EXPECT_EQ(Stored("备注", way.Inserts ? name : AnsiString("base")), remark);
  }
  con->Execute("update book set 次数=123456789012345 where 姓名='base'");
  EXPECT_EQ(Stored("次数", "base"), "123456789012345");
}

// A book written before, or by another program, may hold longer texts: it opens, reads
// them whole, and writes the other columns of their rows; a longer text is refused only
// where a write changes it.
TEST_F(TextSizes, ABookHoldingLongerTextsReadsThemWholeAndWritesTheirRowsOtherColumns) {
  con->Close();
  const AnsiString longName = Repeated("名", 80), longWork = Repeated("单", 150);
  testsupport::CreateDatabase(
      dir.File("old.mdb"),
      AnsiString(kSizedSchema) + "INSERT INTO book (姓名, 单位) VALUES ('" + longName + "', '" + longWork + "')");
  file = dir.File("old.mdb");
  Connect();
  EXPECT_EQ(Stored("单位", longName), longWork);
  {
    auto q = Query("select * from book where 单位 is not null");
    ASSERT_EQ(q->RecordCount(), 1);
    EXPECT_EQ(q->FieldByName("姓名")->AsString(), longName);
    q->Edit();
    q->FieldByName("Homepage")->SetAsString("h1");
    q->Post();
    // The same text again changes nothing.
    q->Edit();
    q->FieldByName("单位")->SetAsString(longWork);
    q->Post();
  }
  con->Execute("update book set 次数=1, 姓名=姓名, 单位=单位||'' where 单位 is not null");
  EXPECT_EQ(Stored("Homepage", longName), "h1");
  EXPECT_EQ(Stored("单位", longName), longWork);

  const AnsiString shorter = Repeated("单", 101), fits = Repeated("单", 100);
  EXPECT_THROW(con->Execute("update book set 单位='" + shorter + "' where 次数=1"), EFieldTooLong);
  {
    auto q = Query("select * from book where 次数=1");
    q->Edit();
    q->FieldByName("单位")->SetAsString(shorter);
    EXPECT_THROW(q->Post(), EFieldTooLong);
    q->FieldByName("单位")->SetAsString(fits);
    q->Post();
  }
  EXPECT_EQ(Stored("单位", longName), fits);
  EXPECT_EQ(Stored("姓名", longName), longName);
}

// The checks are the connection's: the file holds none of them, another program's
// connection writes as it always did, and the checks outlive closing and reopening.
TEST_F(TextSizes, TheChecksLiveWithTheConnectionAndLeaveTheFileAsItWas) {
  const AnsiString tooLong = Repeated("张", 51);
  EXPECT_THROW(con->Execute("insert into book (姓名) values ('" + tooLong + "')"), EFieldTooLong);
  con->Close();
  con->Open();
  EXPECT_THROW(con->Execute("insert into book (姓名) values ('" + tooLong + "')"), EFieldTooLong);

  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open(HostPath(file).c_str(), &raw), SQLITE_OK);
  sqlite3_stmt* st = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(raw, "SELECT count(*) FROM sqlite_master WHERE type='trigger'", -1, &st, nullptr),
            SQLITE_OK);
  ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
  EXPECT_EQ(sqlite3_column_int(st, 0), 0);
  sqlite3_finalize(st);
  const std::string insert = GbkToUtf8("INSERT INTO book (姓名) VALUES ('" + tooLong + "')");
  EXPECT_EQ(sqlite3_exec(raw, insert.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(raw);
  EXPECT_EQ(Stored("姓名", tooLong), tooLong);
}

// Names with quotes of either kind stay names in the checks, and the refusal names them.
TEST_F(TextSizes, ATableAndColumnNamedWithQuotesAreHeldAndNamed) {
  con->Execute("create table [it's \"odd\"] ([o'k \"x\"] VARCHAR(2), n INTEGER)");
  con->Execute("insert into [it's \"odd\"] values ('张三', 1)");
  try {
    con->Execute("insert into [it's \"odd\"] values ('张三丰', 2)");
    ADD_FAILURE() << "stored";
  } catch (EFieldTooLong& e) {
    EXPECT_EQ(e.FieldName(), "o'k \"x\"");
  }
}

// Another program's table, first seen inside a transaction whose undoing takes the
// checks made there with it, is held once it is undone, however it is undone.
TEST_F(TextSizes, AnotherProgramsTableIsHeldAfterTheTransactionThatFirstSawItIsUndone) {
  int table = 0;
  for (const bool byStatement : {false, true}) {
    SCOPED_TRACE(byStatement ? "a statement" : "the connection");
    const std::string name = "x" + std::to_string(++table);
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(HostPath(file).c_str(), &raw), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(raw, ("CREATE TABLE " + name + " (a VARCHAR(3))").c_str(), nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(raw);
    con->BeginTrans();
    con->Execute("insert into book (姓名) values ('in')");
    if (byStatement) con->Execute("rollback");
    else con->RollbackTrans();
    EXPECT_THROW(con->Execute(AnsiString("insert into ") + name.c_str() + " values ('abcd')"), EFieldTooLong);
  }
}

// A table another program drops while this connection's statements check it, made again
// here in a transaction: the checks left without their table named it twice with the new
// ones, and the schema could no longer be read ("malformed database schema").
TEST_F(TextSizes, ATableAnotherProgramDropsAndMakesAgainIsHeldToItsNewSize) {
  auto another = [&](const char* sql) {
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(HostPath(file).c_str(), &raw), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(raw, sql, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(raw);
  };
  con->Execute("create table t (a VARCHAR(3))");
  con->Execute("insert into t values ('abc')");
  another("DROP TABLE t");
  con->BeginTrans();
  con->Execute("insert into book (姓名) values ('x')");
  con->Execute("create table t (a VARCHAR(5))");
  con->Execute("insert into t values ('abcd')");
  EXPECT_THROW(con->Execute("insert into t values ('abcdef')"), EFieldTooLong);
  con->CommitTrans();
  another("CREATE TABLE u (a VARCHAR(1))");
  EXPECT_THROW(con->Execute("insert into u values ('ab')"), EFieldTooLong);
  con->Execute("insert into t values ('abcde')");
  auto q = Query("select count(*) from t");
  EXPECT_EQ(q->Fields()->Fields(0)->AsInteger(), 2);
}

// Tables made, dropped and made again with other sizes, by this connection in
// transactions and savepoints that end either way and by another program, and the
// connection reopened, in seeded random orders: a text is refused exactly when the table
// as the database then holds it is too small for it.
TEST_F(TextSizes, TheChecksFollowTheSchemaThroughTransactionsUndoneOrKept) {
  using TSchema = std::map<std::string, int>;  // table -> size
  for (unsigned seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 random(seed);
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    TSchema schema;
    for (int i = 0; i < 4; ++i) con->Execute("drop table if exists t" + IntToStr(i));
    // The schema as each open transaction or savepoint began.
    std::vector<TSchema> marks;
    bool inTransaction = false;
    for (int step = 0; step < 60; ++step) {
      const std::string table = "t" + std::to_string(pick(4));
      const bool exists = schema.count(table) > 0;
      switch (pick(10)) {
        case 0:
          if (inTransaction) break;
          con->BeginTrans();
          inTransaction = true;
          marks = {schema};
          break;
        case 1:
          if (!inTransaction) break;
          if (pick(2)) {
            con->CommitTrans();
          } else {
            con->RollbackTrans();
            schema = marks.front();
          }
          inTransaction = false;
          marks.clear();
          break;
        case 2:
          if (!inTransaction) break;
          con->Execute("savepoint s" + IntToStr(static_cast<int>(marks.size())));
          marks.push_back(schema);
          break;
        case 3:
          if (marks.size() < 2) break;
          if (pick(2)) {
            con->Execute("rollback to s" + IntToStr(static_cast<int>(marks.size()) - 1));
            schema = marks.back();
          } else {
            con->Execute("release s" + IntToStr(static_cast<int>(marks.size()) - 1));
            marks.pop_back();
          }
          break;
        case 4:
          if (exists) break;
          schema[table] = 1 + pick(6);
          con->Execute(AnsiString("create table ") + table.c_str() + " (a VARCHAR(" + IntToStr(schema[table]) + "))");
          break;
        case 5:
          if (!exists) break;
          con->Execute(AnsiString("drop table ") + table.c_str());
          schema.erase(table);
          break;
        case 6:
          if (inTransaction) break;
          con->Close();
          con->Open();
          break;
        case 7: {
          // Another program changes the schema: its table is held all the same, also once
          // a transaction that began after the change is undone.
          if (inTransaction) break;
          const int size = 1 + pick(6);
          const std::string sql =
              exists ? "DROP TABLE " + table : "CREATE TABLE " + table + " (a VARCHAR(" + std::to_string(size) + "))";
          sqlite3* raw = nullptr;
          ASSERT_EQ(sqlite3_open(HostPath(file).c_str(), &raw), SQLITE_OK);
          EXPECT_EQ(sqlite3_exec(raw, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
          sqlite3_close(raw);
          if (exists) schema.erase(table);
          else schema[table] = size;
          break;
        }
        default: {
          if (!exists) break;
          const int n = schema[table] - 1 + pick(3);
          const AnsiString text = Repeated("字", n);
          SCOPED_TRACE(table + " size " + std::to_string(schema[table]) + " text " + std::to_string(n));
          bool refused = false;
          try {
            if (pick(2)) {
              con->Execute(AnsiString("insert into ") + table.c_str() + " values ('" + text + "')");
            } else {
              auto q = Query(AnsiString("select * from ") + table.c_str() + " where 1=2");
              q->Append();
              q->Fields()->Fields(0)->SetAsString(text);
              auto undo = OnFailure([&] { q->Cancel(); });
              q->Post();
            }
          } catch (EFieldTooLong& e) {
            refused = true;
            EXPECT_EQ(e.FieldName(), "a");
            EXPECT_EQ(e.Size(), schema[table]);
          }
          EXPECT_EQ(refused, n > schema[table]);
        }
      }
    }
    if (inTransaction) con->CommitTrans();
  }
}

}  // namespace
