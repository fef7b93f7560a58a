// A data set opened before its connection has copied the table reads the rows as they
// are asked for; whatever reads the rest, it holds the rows, order and values it opened
// with, as SQLite gives them. Whole numbers beyond 32 bits read back whole.
#include "platform/core/encoding.h"
#include "platform/core/idlework.h"
#include "platform/data/adodb.h"
#include "platform/data/sqlitetext.h"
#include "platform/data/tablecache.h"
#include "tests/support/data/database.h"
#include "tests/support/tempdir.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using testsupport::TTempDir;

constexpr int kPeople = 3000;
const char* const kSelect = "select id, name, grp, note from people order by name";

using TPeopleRows = std::vector<std::vector<std::string>>;

// The rows of Sql as SQLite alone gives them from File, every value as text ("-" for Null).
TPeopleRows RowsBySqlite(const AnsiString& File, const char* Sql) {
  sqlite3* db = nullptr;
  EXPECT_EQ(sqlite3_open_v2(HostPath(File).c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* st = nullptr;
  RegisterPinyinCollation(db);
  EXPECT_EQ(sqlite3_prepare_v2(db, Sql, -1, &st, nullptr), SQLITE_OK);
  TPeopleRows rows;
  while (st && sqlite3_step(st) == SQLITE_ROW) {
    std::vector<std::string> r;
    for (int i = 0; i < sqlite3_column_count(st); ++i) {
      const char* p = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
      r.push_back(p ? p : "-");
    }
    rows.push_back(std::move(r));
  }
  sqlite3_finalize(st);
  sqlite3_close(db);
  return rows;
}

// The records of the data set from the first to the last, as RowsBySqlite gives rows.
TPeopleRows RowsOf(TDataSet* ds) {
  TPeopleRows rows;
  for (ds->First(); !ds->Eof(); ds->Next()) {
    std::vector<std::string> r;
    for (int i = 0; i < ds->FieldCount(); ++i) {
      TField* f = ds->Fields()->Fields(i);
      r.push_back(f->IsNull() ? "-" : GbkToUtf8(f->AsString()));
    }
    rows.push_back(std::move(r));
  }
  return rows;
}

TADOConnection* ConnectTo(const AnsiString& File) {
  auto* c = new TADOConnection(nullptr);
  c->SetLoginPrompt(false);
  c->SetConnectionString("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + File + ";");
  c->Open();
  return c;
}

TADOQuery* OpenQuery(TADOConnection* Con, const char* Sql) {
  auto* q = new TADOQuery(nullptr);
  q->SetConnection(Con);
  q->SQL()->SetText(Sql);
  q->Open();
  return q;
}

struct RowsAsAsked : ::testing::Test {
  TTempDir dir;
  AnsiString file;
  TADOConnection* con = nullptr;
  TADOQuery* qry = nullptr;

  void SetUp() override {
    static int made = 0;
    file = dir.File("people" + IntToStr(++made) + ".mdb");
    testsupport::CreateDatabase(
        file, "CREATE TABLE people (id INTEGER PRIMARY KEY, name VARCHAR(50), grp INTEGER, note VARCHAR(50))");
    testsupport::InsertRows(file, "insert into people values (?, ?, ?, ?)", kPeople,
                            [](int i, std::vector<Variant>& v) {
                              v = {Variant(i + 1), Variant(AnsiString("联系人") + IntToStr((i * 7919) % kPeople)),
                                   Variant(i % 9), i % 4 ? Variant(AnsiString("备注") + IntToStr(i)) : Null()};
                            });
    con = Connect();
    // SQLite walks the index in the statement's order: the first rows come before the
    // rest are read. Without it SQLite would sort every row first.
    con->Execute(AnsiString("CREATE INDEX people_name ON people (name COLLATE ") + PinyinCollation + ")");
    qry = new TADOQuery(nullptr);
    qry->SetConnection(con);
    qry->SQL()->SetText(kSelect);
  }
  void TearDown() override {
    FreeAndNil(qry);
    FreeAndNil(con);
    RunAllIdleWork();
  }
  TADOConnection* Connect() { return ConnectTo(file); }
  TPeopleRows BySqlite(const char* sql) { return RowsBySqlite(file, sql); }
  TPeopleRows ByDataSet(TDataSet* ds) { return RowsOf(ds); }
};

TEST_F(RowsAsAsked, OpeningReadsTheFirstRowsAndTheRestComeTheSame) {
  const TPeopleRows opened = BySqlite("select id, name, grp, note from people order by name collate pinyin");
  ASSERT_EQ(opened.size(), static_cast<size_t>(kPeople));
  TADOConnection* other = nullptr;
  const struct {
    const char* what;
    std::function<void(RowsAsAsked&)> act;
  } cases[] = {
      {"the records walked to the end", [](RowsAsAsked& t) { t.ByDataSet(t.qry); }},
      {"the last record read",
       [](RowsAsAsked& t) {
         t.qry->Last();
         t.qry->FieldByName("name")->AsString();
       }},
      {"the program idle", [](RowsAsAsked&) { RunAllIdleWork(); }},
      {"a record looked for", [](RowsAsAsked& t) { EXPECT_FALSE(t.qry->Locate("id", Variant(kPeople + 1), {})); }},
      {"a sort in memory",
       [](RowsAsAsked& t) {
         t.qry->SetSort("id DESC");
         t.qry->SetSort("");
       }},
      {"a write of the connection", [](RowsAsAsked& t) { t.con->Execute("update people set name = 'x', grp = 99"); }},
      {"a transaction begun",
       [](RowsAsAsked& t) {
         t.con->BeginTrans();
         t.con->Execute("delete from people");
         t.con->CommitTrans();
       }},
      {"a write of another connection",
       [&other](RowsAsAsked& t) {
         // Before, the other connection waited on the reader's lock and failed.
         other = t.Connect();
         other->Execute("update people set note = 'y' where id > 2000");
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    qry->Open();
    EXPECT_TRUE(qry->Reading());
    EXPECT_EQ(qry->RecordCount(), kPeople);
    EXPECT_EQ(con->TableCopy()->Served(), 0);
    c.act(*this);
    EXPECT_FALSE(qry->Reading());
    EXPECT_EQ(ByDataSet(qry), opened);
    FreeAndNil(other);
  }
}

// Before, SQLite sorted the whole table for the first rows, and the copy read it again.
TEST_F(RowsAsAsked, AResultSqliteWouldSortIsTheCopysAtOnce) {
  con->Execute("DROP INDEX people_name");
  qry->Open();
  EXPECT_FALSE(qry->Reading());
  EXPECT_EQ(con->TableCopy()->Served(), 1);
  EXPECT_EQ(ByDataSet(qry), BySqlite("select id, name, grp, note from people order by name collate pinyin"));
}

TEST_F(RowsAsAsked, TheCopyTakesOverAndEditsReachTheirRows) {
  qry->Open();
  ASSERT_TRUE(qry->Reading());
  qry->MoveBy(5);
  const AnsiString key = qry->FieldByName("id")->AsString();
  // Reading past the first screen has the copy made; the searches after it are its own.
  qry->MoveBy(1000);
  EXPECT_TRUE(qry->Reading());
  qry->FieldByName("name")->AsString();
  EXPECT_FALSE(qry->Reading());
  EXPECT_EQ(con->TableCopy()->Served(), 1);
  qry->MoveBy(-1000);
  EXPECT_EQ(qry->FieldByName("id")->AsString(), key);
  qry->Edit();
  qry->FieldByName("note")->SetAsString("改过");
  qry->Post();
  qry->Last();
  const AnsiString gone = qry->FieldByName("id")->AsString();
  qry->Delete();
  EXPECT_EQ(BySqlite(("select note from people where id = " + key).c_str()), TPeopleRows{{GbkToUtf8("改过")}});
  EXPECT_EQ(BySqlite(("select count(*), count(nullif(id, " + gone + ")) from people").c_str()),
            (TPeopleRows{{std::to_string(kPeople - 1), std::to_string(kPeople - 1)}}));
  TADOQuery* search = new TADOQuery(nullptr);
  search->SetConnection(con);
  search->SQL()->SetText("select name, grp from people where name like '%12%'");
  search->Open();
  EXPECT_FALSE(search->Reading());
  EXPECT_EQ(con->TableCopy()->Served(), 2);
  search->Free();
}

// A small result SQLite finds without walking the table (by an index, as the edit dialog
// finds its contact by name, none or more rows) is taken as SQLite read it: the copy reads
// no column for it. Before, the edit dialog's one contact had the copy read every column of
// a million contacts. One SQLite found by walking the table is the copy's, which the next
// searches walk instead.
TEST_F(RowsAsAsked, AResultFoundWithoutWalkingTheTableReadsNothingForTheCopy) {
  const struct {
    const char* sql;
    bool walked;
  } cases[] = {
      {"select * from people where note = '备注7'", false},
      {"select * from people where note = '备注7' or note = '备注9'", false},
      {"select * from people where note = '无人'", false},
      {"select * from people where name = '联系人7'", true},
  };
  for (const auto& c : cases) {
    const std::string sqlite = GbkToUtf8(c.sql);
    SCOPED_TRACE(sqlite);
    TearDown();
    SetUp();
    con->Execute("CREATE INDEX people_note ON people (note)");
    qry->SQL()->SetText(c.sql);
    qry->Open();
    EXPECT_EQ(ByDataSet(qry), BySqlite(sqlite.c_str()));
    EXPECT_EQ(con->TableCopy()->Readings(), c.walked ? 1 : 0);
    EXPECT_EQ(con->TableCopy()->Served(), c.walked ? 1 : 0);
  }
}

TEST_F(RowsAsAsked, AnEditPostedWhileReadingWritesItsOwnRow) {
  qry->Open();
  ASSERT_TRUE(qry->Reading());
  qry->MoveBy(2);
  const AnsiString key = qry->FieldByName("id")->AsString();
  qry->Edit();
  qry->FieldByName("grp")->SetAsInteger(42);
  qry->Post();
  EXPECT_FALSE(qry->Reading());
  EXPECT_EQ(BySqlite("select id from people where grp = 42"), TPeopleRows{{std::string(key)}});
}

// A limit on the records reached past the first screen: the count is the limit's, not
// the table's, whether the rest comes by the count, by reading to the end or at idle.
TEST_F(RowsAsAsked, ALimitKeepsTheFirstRowsOfTheResult) {
  const TPeopleRows all = BySqlite("select id, name, grp, note from people order by name collate pinyin");
  for (const int limit : {600, 2000}) {
    for (const bool idle : {false, true}) {
      SCOPED_TRACE(std::to_string(limit) + (idle ? " at idle" : " asked"));
      TearDown();
      SetUp();
      qry->SetMaxRecords(limit);
      qry->Open();
      EXPECT_TRUE(qry->Reading());
      if (idle) RunAllIdleWork();
      EXPECT_EQ(qry->RecordCount(), limit);
      qry->Last();
      EXPECT_EQ(qry->RecNo(), limit);
      EXPECT_EQ(ByDataSet(qry), TPeopleRows(all.begin(), all.begin() + limit));
    }
  }
}

// A search the copy answers makes records for a screen of its result; the rest come when
// something asks for them, with the rows, order, keys and values the search found: the
// data set shows what SQLite finds, and its writes reach their rows.
TEST_F(RowsAsAsked, ASearchOfTheCopyMakesTheRestOfItsRecordsAsAsked) {
  const char* search = "select id, name, grp, note from people where name like '%1%' order by name";
  const std::string bySqlite = std::string(search) + " collate pinyin";
  con->Execute("DROP INDEX people_name");
  const size_t n = BySqlite(bySqlite.c_str()).size();
  ASSERT_GT(n, 1000u);
  // The id of the record at RecNo No, as SQLite finds it now.
  auto idAt = [&](size_t No) { return BySqlite(bySqlite.c_str())[No - 1][0]; };
  auto noteOf = [&](const std::string& Id) { return BySqlite(("select note from people where id = " + Id).c_str()); };
  const struct {
    const char* what;
    std::function<void(RowsAsAsked&)> act;
  } cases[] = {
      {"counted", [&](RowsAsAsked& t) { EXPECT_EQ(t.qry->RecordCount(), static_cast<int>(n)); }},
      {"the last record",
       [&](RowsAsAsked& t) {
         t.qry->Last();
         EXPECT_EQ(t.qry->RecNo(), static_cast<int>(n));
         EXPECT_EQ(std::string(t.qry->FieldByName("id")->AsString()), idAt(n));
       }},
      {"a record far down looked for",
       [&](RowsAsAsked& t) {
         EXPECT_TRUE(t.qry->Locate("id", Variant(AnsiString(idAt(n - 2))), {}));
         EXPECT_EQ(t.qry->RecNo(), static_cast<int>(n - 2));
       }},
      {"a record far down edited",
       [&](RowsAsAsked& t) {
         t.qry->MoveBy(static_cast<int>(n) - 10);
         const std::string id = idAt(n - 9);
         EXPECT_EQ(std::string(t.qry->FieldByName("id")->AsString()), id);
         t.qry->Edit();
         t.qry->FieldByName("note")->SetAsString("far");
         t.qry->Post();
         EXPECT_EQ(noteOf(id), TPeopleRows{{"far"}});
       }},
      {"the first record edited while the rest are to come",
       [&](RowsAsAsked& t) {
         const std::string id = idAt(1);
         t.qry->Edit();
         t.qry->FieldByName("note")->SetAsString("first");
         t.qry->Post();
         EXPECT_EQ(noteOf(id), TPeopleRows{{"first"}});
         EXPECT_EQ(t.qry->RecNo(), 1);
       }},
      {"a record appended",
       [&](RowsAsAsked& t) {
         t.qry->Append();
         t.qry->FieldByName("name")->SetAsString("zz1");
         t.qry->Post();
         EXPECT_EQ(t.qry->RecordCount(), static_cast<int>(n) + 1);
         // The new record stays last until the next search sorts it in.
         t.qry->Close();
         t.qry->Open();
       }},
      {"a record far down deleted",
       [&](RowsAsAsked& t) {
         t.qry->MoveBy(static_cast<int>(n) - 5);
         const std::string id = idAt(n - 4);
         t.qry->Delete();
         EXPECT_EQ(t.qry->RecordCount(), static_cast<int>(n) - 1);
         EXPECT_EQ(noteOf(id), TPeopleRows{});
       }},
      {"rows written and searched for before a record far down is edited",
       [&](RowsAsAsked& t) {
         // Enough rows for the copy to move its row ids; the records to come read
         // theirs from there.
         t.con->BeginTrans();
         t.con->Execute("insert into people (name, grp) select 'zz', 1 from people limit 400");
         t.con->CommitTrans();
         TADOQuery* other = OpenQuery(t.con, "select id, name from people where name like 'z%'");
         EXPECT_EQ(other->RecordCount(), 400);
         other->Free();
         t.qry->MoveBy(static_cast<int>(n) - 10);
         const std::string id = idAt(n - 9);
         EXPECT_EQ(std::string(t.qry->FieldByName("id")->AsString()), id);
         t.qry->Edit();
         t.qry->FieldByName("grp")->SetAsInteger(77);
         t.qry->Post();
         EXPECT_EQ(BySqlite("select id from people where grp = 77"), TPeopleRows{{id}});
       }},
      {"the program idle", [](RowsAsAsked&) { RunAllIdleWork(); }},
      {"a sort in memory",
       [](RowsAsAsked& t) {
         t.qry->SetSort("id DESC");
         t.qry->SetSort("");
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    con->Execute("DROP INDEX people_name");
    qry->SQL()->SetText(search);
    // The search after the first reads the table: the copy answers it.
    qry->Open();
    qry->Close();
    const int served = con->TableCopy()->Served();
    qry->Open();
    ASSERT_EQ(con->TableCopy()->Served(), served + 1);
    EXPECT_FALSE(qry->Reading());
    c.act(*this);
    EXPECT_EQ(ByDataSet(qry), BySqlite(bySqlite.c_str()));
    EXPECT_EQ(qry->RecordCount(), static_cast<int>(BySqlite(bySqlite.c_str()).size()));
  }
}

// A write of the connection while a result over the whole table is open with records for
// its first screen alone, the rest to come (from the copy of the table, or still to be read
// from the statement): every record it shows after, made before the write or after it, is
// the row as the result opened it, none lost, doubled or changed, and the result opened
// again shows the write. Over results of each small size, a screen (the records an opening
// makes) and one row more, and a larger one; a row inserted, changed or deleted by another
// query (as the edit dialog writes), or deleted through the result itself (as the delete
// command does), also after many rows were added, before, among or after its records made.
TEST(PartlyRead, AWriteOfTheConnectionLeavesEachRecordAsOpened) {
  constexpr int kScreen = 512;  // the records an opening makes
  const char* const select = "select id, name, grp, note from people order by name";
  const std::string bySqlite = std::string(select) + " collate pinyin";
  TTempDir dir;
  enum TWrite { wInsert, wChange, wDelete, wOwnDelete, wManyThenOwnDelete };
  for (const int rows : {0, 1, 2, 3, kScreen, kScreen + 1, 3 * kScreen}) {
    const AnsiString made = dir.File("made" + IntToStr(rows) + ".mdb");
    // Names in the order of their numbers: a name of row k followed by a letter sorts
    // between rows k and k + 1.
    auto nameOf = [](int k) {
      const AnsiString digits = IntToStr(k);
      return "p" + AnsiString(5 - digits.size(), '0') + digits;
    };
    testsupport::CreateDatabase(
        made, "CREATE TABLE people (id INTEGER PRIMARY KEY, name VARCHAR(50), grp INTEGER, note VARCHAR(50))");
    testsupport::InsertRows(made, "insert into people values (?, ?, ?, ?)", rows, [&](int i, std::vector<Variant>& v) {
      v = {Variant(i + 1), Variant(nameOf(i)), Variant(i % 9),
           i % 4 ? Variant(AnsiString("备注") + IntToStr(i)) : Null()};
    });
    {
      // SQLite walks the index in the statement's order: the first rows come before the rest.
      TADOConnection* indexing = ConnectTo(made);
      indexing->Execute(AnsiString("CREATE INDEX people_name ON people (name COLLATE ") + PinyinCollation + ")");
      indexing->Free();
    }
    const int screen = std::min(rows, kScreen);
    for (const TWrite write : {wInsert, wChange, wDelete, wOwnDelete, wManyThenOwnDelete}) {
      if (write == wManyThenOwnDelete && rows <= kScreen) continue;
      // Where the write falls in the result: its first row, the last with a record, the
      // first to come, its last (for an insert, after it).
      std::vector<int> places{0, screen - 1, screen, write == wInsert ? rows : rows - 1};
      std::sort(places.begin(), places.end());
      places.erase(std::unique(places.begin(), places.end()), places.end());
      std::erase_if(places, [&](int at) { return at < 0 || at > (write == wInsert ? rows : rows - 1); });
      for (const int at : places) {
        // Rows still read from the statement only where the result is longer than a screen.
        for (const bool fromStatement : {false, true}) {
          if (fromStatement && rows <= kScreen) continue;
          SCOPED_TRACE(std::to_string(rows) + " rows, write " + std::to_string(write) + " at " + std::to_string(at) +
                       (fromStatement ? ", read as asked" : ", copied"));
          const AnsiString file = dir.File("people.mdb");
          DeleteFile(file);
          ASSERT_TRUE(CopyFile(made, file, false));
          TADOConnection* con = ConnectTo(file);
          TADOQuery* qry = new TADOQuery(nullptr);
          qry->SetConnection(con);
          qry->SQL()->SetText(select);
          qry->Open();
          if (!fromStatement) {
            // The opening after the first is answered by the copy the first made, when it
            // was read out while the program was idle.
            RunAllIdleWork();
            qry->Close();
            qry->Open();
          }
          EXPECT_EQ(qry->Reading(), fromStatement);
          TPeopleRows expected = RowsBySqlite(file, bySqlite.c_str());
          ASSERT_EQ(static_cast<int>(expected.size()), rows);
          const std::string key = at < rows ? expected[static_cast<size_t>(at)][0] : std::string();
          TADOQuery* other = nullptr;
          switch (write) {
            case wInsert:
              other = OpenQuery(con, "select id, name, grp, note from people where 1=2");
              other->Append();
              other->FieldByName("name")->SetAsString(at == 0 ? AnsiString("a") : nameOf(at - 1) + "m");
              other->FieldByName("grp")->SetAsInteger(99);
              other->Post();
              break;
            case wChange:
              other = OpenQuery(con, ("select id, name, grp, note from people where id = " + key).c_str());
              other->Edit();
              other->FieldByName("note")->SetAsString("改过");
              other->FieldByName("grp")->SetAsInteger(99);
              other->Post();
              break;
            case wDelete:
              other = OpenQuery(con, ("select id, name, grp, note from people where id = " + key).c_str());
              other->Delete();
              break;
            case wManyThenOwnDelete:
              // More rows than the copy's row ids have room for, fewer than it reads the
              // table again for, taken in while the program is idle: the ids move. Before,
              // a record made after read its key where they had been.
              con->Execute("insert into people (name, grp) select name || 'x', 98 from people limit " +
                           IntToStr(rows / 5));
              RunAllIdleWork();
              [[fallthrough]];
            case wOwnDelete:
              qry->First();
              qry->MoveBy(at);
              ASSERT_EQ(std::string(qry->FieldByName("id")->AsString()), key);
              qry->Delete();
              expected.erase(expected.begin() + at);
              break;
          }
          FreeAndNil(other);
          EXPECT_EQ(qry->RecordCount(), static_cast<int>(expected.size()));
          EXPECT_EQ(RowsOf(qry), expected);
          qry->Close();
          qry->Open();
          EXPECT_EQ(RowsOf(qry), RowsBySqlite(file, bySqlite.c_str()));
          qry->Free();
          con->Free();
          RunAllIdleWork();
        }
      }
    }
  }
}

// Whole numbers beyond 32 bits, in a small table and in one large enough to be read as
// asked, on the first opening and on one the copy of the table answers.
TEST(WideIntegers, ReadBackWholeAndTheirColumnIsALargeIntegerField) {
  for (const int count : {10, 3000}) {
    SCOPED_TRACE(count);
    TTempDir dir;
    const AnsiString file = dir.File("ids.mdb");
    testsupport::CreateDatabase(file, "CREATE TABLE ids (id INTEGER PRIMARY KEY, ref INTEGER, small INTEGER)");
    testsupport::InsertRows(file, "insert into ids values (?, ?, ?)", count, [](int i, std::vector<Variant>& v) {
      v = {Variant(static_cast<long long>(i + 1)),
           Variant(static_cast<long long>(i == 3   ? 3000000000LL
                                          : i == 4 ? -3000000000LL
                                                   : i)),
           Variant(i)};
    });
    TADOConnection* con = ConnectTo(file);
    for (int opening = 0; opening < 2; ++opening) {
      SCOPED_TRACE(opening);
      TADOQuery* q = OpenQuery(con, "select id, ref, small from ids order by id");
      // Before, 3000000000 read back as -1294967296.
      EXPECT_EQ(q->FieldByName("ref")->DataType(), ftLargeint);
      EXPECT_EQ(q->FieldByName("small")->DataType(), ftInteger);
      EXPECT_EQ(q->FieldByName("id")->DataType(), ftAutoInc);
      q->MoveBy(3);
      EXPECT_EQ(q->FieldByName("ref")->AsLargeInt(), 3000000000LL);
      EXPECT_EQ(q->FieldByName("ref")->AsString(), "3000000000");
      q->Next();
      EXPECT_EQ(q->FieldByName("ref")->AsLargeInt(), -3000000000LL);
      q->Next();
      EXPECT_EQ(q->FieldByName("ref")->AsLargeInt(), 5);
      // An edit of another column leaves the wide number as it was.
      q->Edit();
      q->FieldByName("small")->SetAsInteger(-1);
      q->Post();
      q->Last();
      RunAllIdleWork();
      q->Free();
    }
    con->Free();
    TADOConnection* check = ConnectTo(file);
    TADOQuery* q = OpenQuery(check, "select sum(ref) as total, min(small) as least from ids");
    EXPECT_EQ(q->FieldByName("total")->AsLargeInt(), static_cast<long long>(count) * (count - 1) / 2 - 7);
    EXPECT_EQ(q->FieldByName("least")->AsInteger(), -1);
    q->Free();
    check->Free();
  }
}

// A whole number beyond 32 bits in the last row of a result read as asked, far past the
// rows an opening reads: its column is still a large-integer field and reads it whole,
// whether it is the row id or another column.
TEST(WideIntegers, OneInTheLastRowStillMakesItsColumnALargeIntegerField) {
  constexpr int kRows = 3000;
  constexpr long long kWide = 5000000000LL;
  for (const char* column : {"id", "ref"}) {
    SCOPED_TRACE(column);
    TTempDir dir;
    const AnsiString file = dir.File("ids.mdb");
    testsupport::CreateDatabase(file, "CREATE TABLE ids (id INTEGER PRIMARY KEY, ref INTEGER, small INTEGER)");
    const bool inId = std::string(column) == "id";
    testsupport::InsertRows(file, "insert into ids values (?, ?, ?)", kRows, [inId](int i, std::vector<Variant>& v) {
      const bool last = i == kRows - 1;
      v = {Variant(last && inId ? kWide : static_cast<long long>(i + 1)),
           Variant(last && !inId ? kWide : static_cast<long long>(i)), Variant(i)};
    });
    TADOConnection* con = ConnectTo(file);
    TADOQuery* q = OpenQuery(con, "select id, ref, small from ids order by id");
    EXPECT_EQ(q->FieldByName(column)->DataType(), ftLargeint);
    EXPECT_EQ(q->FieldByName("small")->DataType(), ftInteger);
    q->Last();
    EXPECT_EQ(q->FieldByName(column)->AsLargeInt(), kWide);
    EXPECT_EQ(q->FieldByName(column)->AsString(), "5000000000");
    q->Free();
    con->Free();
    RunAllIdleWork();
  }
}

}  // namespace
