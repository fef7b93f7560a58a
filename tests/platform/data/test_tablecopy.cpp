// The connection's in-memory copy of a table against SQLite itself: thousands of random
// searches of the contact book's form, and every kind of write between them, give the
// same rows with the same values in the same order.
#include "platform/core/encoding.h"
#include "platform/core/idlework.h"
#include "platform/data/adodb.h"
#include "platform/data/jetsql.h"
#include "platform/data/sqlitetext.h"
#include "platform/data/tablecache.h"
#include "tests/support/build_kind.h"
#include "tests/support/data/database.h"
#include "tests/support/data/heldreading.h"
#include "tests/support/tempdir.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace {

using testsupport::TTempDir;

// The book as the contact book keeps it, with remarks in a column that takes digits for
// a number (as older books did: the connection repairs it when it opens), and a table
// whose names repeat.
const char* const kSchema =
    "CREATE TABLE book (id INTEGER PRIMARY KEY AUTOINCREMENT, 姓名 VARCHAR(50) NOT NULL COLLATE NOCASE UNIQUE,"
    " 单位 VARCHAR(100) COLLATE NOCASE, 号码1 VARCHAR(50) COLLATE NOCASE, 号码2 VARCHAR(50) COLLATE NOCASE,"
    " 号码3 VARCHAR(50) COLLATE NOCASE, Email VARCHAR(100) COLLATE NOCASE, 备注 MEMO COLLATE NOCASE,"
    " 分组 VARCHAR(50) COLLATE NOCASE, py VARCHAR(50) COLLATE NOCASE, fullpy VARCHAR(255) COLLATE NOCASE);"
    "CREATE TABLE people (name VARCHAR(20), age INTEGER, note TEXT);";

const char* const kShowable[] = {"姓名", "单位", "号码1", "号码2", "号码3", "Email", "备注", "分组"};
const char* const kGroups[] = {"同事", "朋友", "Family", "family", "O'Brien's", ""};
const char* const kHan[] = {"张", "王", "李", "赵", "刘", "陈", "杨", "黄",
                            "周", "吴", "伟", "芳", "娜", "敏", "静", "强"};

using TRows = std::vector<std::vector<std::string>>;  // "-" for Null, "=" and the text otherwise

struct TableCopy : ::testing::Test {
  TTempDir dir;
  AnsiString file = dir.File("book.mdb");
  TADOConnection* con = new TADOConnection(nullptr);
  TADOQuery* qry = new TADOQuery(nullptr);
  sqlite3* raw = nullptr;  // SQLite alone, on the same file
  std::mt19937 rng{20240611};

  void SetUp() override {
    // The tests of reading ahead hold on a machine of one core too (they failed there): the
    // copies act as on two, and the one-core readings have tests of their own.
    TTableCache::AssumeCores(2);
    testsupport::CreateDatabase(file, kSchema);
    FillBook(1500);
    con->SetConnectionString("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + file + ";Persist Security Info=false");
    con->SetLoginPrompt(false);
    con->Open();
    qry->SetConnection(con);
    qry->SetCursorType(ctStatic);
    ASSERT_EQ(sqlite3_open_v2(HostPath(file).c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    RegisterPinyinCollation(raw);
  }
  void TearDown() override {
    qry->Free();
    con->Free();
    sqlite3_close(raw);
    TTableCache::AssumeCores(0);
  }

  int Pick(int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); }
  std::string Digits(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += static_cast<char>('0' + Pick(10));
    return s;
  }
  AnsiString Name() {
    switch (Pick(12)) {
      case 0: return AnsiString(Pick(2) ? "Tom" : "tOM") + IntToStr(Pick(1000));
      case 1: return AnsiString("O'Neil") + IntToStr(Pick(1000));
      case 2: return IntToStr(Pick(100)) + "%_" + kHan[Pick(16)];
      default: {
        AnsiString n;
        for (int k = 0, len = 2 + Pick(2); k < len; ++k) n += kHan[Pick(16)];
        return n;
      }
    }
  }

  void Exec(const std::string& utf8) {
    char* msg = nullptr;
    ASSERT_EQ(sqlite3_exec(raw ? raw : nullptr, utf8.c_str(), nullptr, nullptr, &msg), SQLITE_OK) << (msg ? msg : "");
  }

  void FillBook(int n) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(HostPath(file).c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    const std::string ins = GbkToUtf8(
        "INSERT OR IGNORE INTO book (姓名,单位,号码1,号码2,号码3,Email,备注,分组,py,fullpy) VALUES "
        "(?,?,?,?,?,?,?,?,?,?)");
    ASSERT_EQ(sqlite3_prepare_v2(db, ins.c_str(), -1, &st, nullptr), SQLITE_OK);
    for (int i = 0; i < n; ++i) {
      const std::string remark = Pick(3) == 0 ? Digits(1 + Pick(5)) : Pick(2) ? "1." + Digits(2) : GbkToUtf8(Name());
      const std::string letters = std::string(1, static_cast<char>('A' + Pick(26))) + static_cast<char>('A' + Pick(26));
      const std::string values[] = {GbkToUtf8(Name()),
                                    Pick(4) ? GbkToUtf8(AnsiString(kHan[Pick(16)]) + "公司") : std::string(),
                                    "13" + Digits(9),
                                    Pick(2) ? "010" + Digits(8) : std::string(),
                                    Pick(5) ? std::string() : "0" + Digits(6),
                                    Pick(3) ? std::string() : std::string(Pick(2) ? "Zhang" : "zhang") + "@Mail.cn",
                                    Pick(3) ? remark : std::string(),
                                    GbkToUtf8(kGroups[Pick(6)]),
                                    Pick(9) ? letters : std::string(),
                                    Pick(9) ? letters + "ANG" : std::string()};
      for (int k = 0; k < 10; ++k) {
        if (values[k].empty() && k != 7) sqlite3_bind_null(st, k + 1);
        else sqlite3_bind_text(st, k + 1, values[k].c_str(), -1, SQLITE_TRANSIENT);
      }
      sqlite3_step(st);
      sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    // Repeated names, names that differ only in case, and Nulls, in random order.
    const char* const names[] = {"a", "A", "ab", "AB", "b", nullptr, "张", "张a", "", "Zz"};
    ASSERT_EQ(sqlite3_prepare_v2(db, "INSERT INTO people VALUES (?,?,?)", -1, &st, nullptr), SQLITE_OK);
    for (int i = 0; i < 400; ++i) {
      const char* nm = names[Pick(10)];
      if (nm) {
        sqlite3_bind_text(st, 1, GbkToUtf8(nm).c_str(), -1, SQLITE_TRANSIENT);
      } else {
        sqlite3_bind_null(st, 1);
      }
      if (Pick(5)) {
        sqlite3_bind_int(st, 2, Pick(30));
      } else {
        sqlite3_bind_null(st, 2);
      }
      sqlite3_bind_text(st, 3, Digits(2).c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_step(st);
      sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
  }

  static AnsiString Quoted(const AnsiString& t) {
    AnsiString r;
    for (char c : t) r += c == '\'' ? AnsiString("''") : AnsiString(1, c);
    return r;
  }

  // The search statement as the search box builds it.
  static AnsiString SearchSql(const std::vector<AnsiString>& shown, const AnsiString& typed, const AnsiString& group) {
    AnsiString list;
    for (const AnsiString& f : shown) list += f + ",";
    list += "id ";
    auto quoted = Quoted;
    if (Trim(typed).empty()) {
      if (group.empty()) return "select " + list + "from book order by 姓名";
      return "select " + list + "from book where 分组='" + quoted(group) + "' order by 姓名";
    }
    AnsiString cond;
    for (const AnsiString& f : shown) cond += " (" + f + " like '%" + quoted(typed) + "%') or ";
    cond.resize(cond.size() - 4);
    const AnsiString upper = UpperCase(quoted(typed));
    if (group.empty())
      return "select " + list + "from book where (fullpy+py like '%" + upper + "%') or " + cond + " order by 姓名";
    return "select " + list + "from book where ((fullpy+py like '%" + upper + "%') or " + cond + ") and (分组='" +
           quoted(group) + "') order by 姓名";
  }

  TRows ViaQuery(const AnsiString& sql) {
    qry->Close();
    qry->SQL()->SetText(sql);
    qry->Open();
    return RowsOf(qry);
  }

  static TRows RowsOf(TADOQuery* q) {
    TRows rows;
    for (q->First(); !q->Eof(); q->Next()) {
      std::vector<std::string> r;
      for (int i = 0; i < q->FieldCount(); ++i) {
        TField* f = q->Fields()->Fields(i);
        r.push_back(f->IsNull() ? "-" : "=" + GbkToUtf8(f->AsString()));
      }
      rows.push_back(std::move(r));
    }
    return rows;
  }

  TRows ViaSqlite(const AnsiString& sql) {
    const std::string s = TranslateJetSql(
                              sql, [this](const std::string& n) { return con->IsTextColumn(n); }, false)
                              .Sql;
    sqlite3_stmt* st = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(raw, s.c_str(), -1, &st, nullptr), SQLITE_OK) << sqlite3_errmsg(raw);
    TRows rows;
    while (st && sqlite3_step(st) == SQLITE_ROW) {
      std::vector<std::string> r;
      for (int i = 0; i < sqlite3_column_count(st); ++i) {
        const char* p = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
        r.push_back(p ? "=" + std::string(p, static_cast<size_t>(sqlite3_column_bytes(st, i))) : "-");
      }
      rows.push_back(std::move(r));
    }
    sqlite3_finalize(st);
    return rows;
  }

  // The same rows in the same order through the query (answered by the copy, or not, or
  // either) and SQLite.
  enum TAnswer { kCopy, kSqlite, kEither };
  void ExpectSame(const AnsiString& sql, TAnswer answer = kCopy) {
    const int before = con->TableCopy()->Served();
    const TRows fast = ViaQuery(sql);
    if (answer != kEither) {
      ASSERT_EQ(con->TableCopy()->Served(), before + (answer == kCopy ? 1 : 0)) << AnsiToUtf8(sql);
    }
    const TRows slow = ViaSqlite(sql);
    ASSERT_EQ(fast.size(), slow.size()) << AnsiToUtf8(sql);
    for (size_t r = 0; r < fast.size(); ++r) ASSERT_EQ(fast[r], slow[r]) << AnsiToUtf8(sql) << " row " << r;
  }

  // The same rows through the query and SQLite, compared by their ids (the last column):
  // the data set shows a text that is not UTF-8 in its own way.
  void ExpectSameRowIds(const AnsiString& sql, TAnswer answer) {
    const int before = con->TableCopy()->Served();
    const TRows fast = ViaQuery(sql);
    EXPECT_EQ(con->TableCopy()->Served(), before + (answer == kCopy ? 1 : 0));
    const TRows slow = ViaSqlite(sql);
    ASSERT_EQ(fast.size(), slow.size());
    for (size_t r = 0; r < fast.size(); ++r) ASSERT_EQ(fast[r].back(), slow[r].back()) << "row " << r;
  }

  AnsiString RandomText() {
    static const char* const pieces[] = {"1", "3", "8", "0",  "13", "z",    "Z", "a", "ng",  "'", "%",
                                         "_", " ", "@", "张", "伟", "公司", ".", "m", "TOM", "1."};
    AnsiString t;
    for (int k = 0, len = Pick(4); k < len; ++k) t += pieces[Pick(21)];
    return t;
  }

  std::vector<AnsiString> RandomShown() {
    std::vector<AnsiString> all(std::begin(kShowable), std::end(kShowable));
    std::shuffle(all.begin(), all.end(), rng);
    all.resize(static_cast<size_t>(1 + Pick(static_cast<int>(all.size()))));
    return all;
  }

  // A result of the connection opened now, to be read later (the caller frees it).
  TADOQuery* OpenedNow(const AnsiString& sql) {
    TADOQuery* q = new TADOQuery(nullptr);
    q->SetConnection(con);
    q->SetCursorType(ctStatic);
    q->SQL()->SetText(sql);
    q->Open();
    return q;
  }

  // Contacts appended in one transaction, as an import stores them; Imported numbers them
  // on from the import before.
  void Import(int count, int& Imported) {
    con->BeginTrans();
    for (int i = 0; i < count; ++i, ++Imported)
      con->Execute("insert into book (姓名, 号码1, 备注) values ('导入" + IntToStr(Imported) + "', '13" +
                   AnsiString(Digits(6)) + "', '" + (i % 2 ? "z" : "A1") + "')");
    con->CommitTrans();
  }

  // Every row of Sql's result edited and posted in one transaction, as the program's
  // pinyin conversion does; a post that fails ends the edits and the rows edited before
  // it are kept, as the conversion keeps them. Whether every post went through.
  bool EditEveryRow(const AnsiString& Sql, const std::function<void(TADOQuery*, int)>& Change) {
    con->BeginTrans();
    TADOQuery* q = OpenedNow(Sql);
    bool whole = true;
    try {
      for (int i = 0; !q->Eof(); q->Next(), ++i) {
        q->Edit();
        Change(q, i);
        q->Post();
      }
    } catch (Exception&) {
      whole = false;
    }
    q->Free();
    if (con->InTransaction()) con->CommitTrans();
    return whole;
  }

  // The rows of each statement as the connection answers them now, and after it is opened
  // again, which reads the book afresh: the same.
  void ExpectSameAfterReopening(const std::vector<AnsiString>& Sqls) {
    std::vector<TRows> now;
    for (const AnsiString& sql : Sqls) now.push_back(ViaQuery(sql));
    qry->Close();
    con->Close();
    con->Open();
    for (size_t i = 0; i < Sqls.size(); ++i) EXPECT_EQ(ViaQuery(Sqls[i]), now[i]) << AnsiToUtf8(Sqls[i]);
  }

  // The people read ahead with their order by name, as a start reads its book, taken by
  // the connection's first search of them.
  void ReadPeopleAheadByName() {
    con->Close();
    const int taken = TTableCache::ReadAheadsTaken();
    TTableCache::ReadAhead(HostPath(file), "people", {"age", "note"}, "", {"name"});
    con->Open();
    ExpectSame("select name, age, note from people order by name");
    EXPECT_EQ(TTableCache::ReadAheadsTaken(), taken + 1);
  }

  // Searches the copy answers nearly all (only a list that an index holds is SQLite's).
  void RandomSearches(int count) {
    const int before = con->TableCopy()->Served();
    for (int i = 0; i < count; ++i) {
      const AnsiString group = Pick(3) ? AnsiString() : AnsiString(kGroups[Pick(6)]);
      ExpectSame(SearchSql(RandomShown(), RandomText(), group), kEither);
      if (HasFatalFailure()) return;
    }
    EXPECT_GT(con->TableCopy()->Served() - before, count * 9 / 10);
  }
};

TEST_F(TableCopy, RandomSearchesMatchSqlite) {
  RandomSearches(testsupport::RoundsForBuild(1500));
  // Equal names keep the order of the table, ascending or descending, also after
  // their rows moved.
  for (const char* sql : {"select name, age, note from people order by name",
                          "select name, age from people where name like '%a%' or note like '%1%' order by name desc",
                          "select * from people where (note like '_3%') order by name, age desc",
                          "select note, name from people where name = 'AB' order by age", "select name from people",
                          "select age, name from people order by age", "select distinct name from people",
                          "select distinct 分组 from book"})
    ExpectSame(sql);
  Exec(
      "UPDATE people SET name = 'a' WHERE rowid % 7 = 0; DELETE FROM people WHERE rowid % 11 = 0;"
      "INSERT INTO people (rowid, name, age) VALUES (0, 'A', 3)");
  ExpectSame("select name, age, note from people order by name");
}

// Texts found hundreds of rows apart in a column read whole: the rows between are passed
// a stride at a time (they were stepped one by one), Nulls and rows written since (their
// old texts left dead among the others) between them.
TEST_F(TableCopy, TextsFoundFarApartMatchSqlite) {
  int imported = 0;
  Import(9000, imported);
  con->Execute("update book set 备注 = null where 号码1 like '%7'");
  con->Close();
  con->Open();
  con->Execute("update book set 姓名 = 姓名 + '改' where 姓名 like '导入%37'");
  for (const char* typed : {"导入8999", "导入1", "导入45", "导入4", "A1", "改", "z", "导入83"}) {
    ExpectSame(SearchSql({"姓名", "备注"}, typed, ""));
    ExpectSame(SearchSql({"备注"}, typed, "同事"));
  }
}

// The start-up's group list, taken in with the first search's reading of the table, in
// SQLite's order and values: Nulls, texts equal but for case or trailing blanks, digits.
TEST_F(TableCopy, TheGroupListReadWithTheFirstSearchMatchesSqlite) {
  Exec(
      GbkToUtf8("UPDATE book SET 分组 = NULL WHERE id % 13 = 0; UPDATE book SET 分组 = 'family ' WHERE id % 17 = 0;"
                "UPDATE book SET 分组 = '12' WHERE id % 19 = 0; UPDATE book SET 分组 = 'FAMILY' WHERE id = 3"));
  con->TableCopy()->ReadAlso("book", {GbkToUtf8("分组"), "no such column"});
  ExpectSame(SearchSql({"姓名", "号码1"}, "", ""));
  ExpectSame("select distinct 分组 from book");
  con->Execute("update book set 分组 = null where id = 1");
  ExpectSame("select distinct 分组 from book");
}

// The group list is SQLite's however many values the column has: values equal but for
// case met again once the first few are no longer compared one by one, and before.
TEST_F(TableCopy, TheGroupListOfFewOrManyValuesMatchesSqlite) {
  con->TableCopy()->ReadAlso("book", {GbkToUtf8("分组")});
  for (const int values : {1, 8, 9, 12, 40}) {
    SCOPED_TRACE(values);
    con->Execute(AnsiString("update book set 分组 = (case when id % 3 = 0 then 'G' else 'g' end) || (id % ") +
                 std::to_string(values) + ")");
    ExpectSame(SearchSql({"姓名", "号码1"}, "", ""));
    ExpectSame("select distinct 分组 from book");
  }
}

// The group list kept with the copy follows every write of this connection: a value
// that comes, one first met on an earlier row, one gone, Nulls, a row added.
TEST_F(TableCopy, TheGroupListFollowsEveryWrite) {
  con->TableCopy()->ReadAlso("book", {GbkToUtf8("分组")});
  ExpectSame(SearchSql({"姓名", "号码1"}, "", ""));
  ExpectSame("select distinct 分组 from book");
  for (const char* write :
       {"update book set 分组 = 'New' where id = 700", "update book set 分组 = 'nEW' where id = 3",
        "delete from book where id = 3", "update book set 分组 = null where 分组 = '同事'",
        "update book set 分组 = '同事' where id = 900", "insert into book (姓名, 分组) values ('新人', '邻居')"}) {
    SCOPED_TRACE(write);
    con->Execute(write);
    ExpectSame("select distinct 分组 from book");
  }
}

// The group list the reader finds over rows of widely spread ids is SQLite's: a value met
// again in a later row (or equal there but for case) is listed once, at its first row;
// Nulls, empty and blank-ended values are values of their own.
TEST_F(TableCopy, TheGroupListReadAheadOverWideIdsMatchesSqlite) {
  // The rows spread over ids far beyond their count.
  Exec(GbkToUtf8(
      "INSERT INTO book (id,姓名,单位,号码1,号码2,号码3,Email,备注,分组,py,fullpy) SELECT id * 20 + 100000,"
      " 姓名 || 'x',单位,号码1,号码2,号码3,Email,备注,分组,py,fullpy FROM book; DELETE FROM book WHERE id < 100000;"
      "UPDATE book SET 分组 = 'FAMILY ' WHERE id % 7 = 0 AND id > 120000;"
      "UPDATE book SET 分组 = NULL WHERE id % 11 = 0 AND id > 125000;"
      "UPDATE book SET 分组 = 'Last' WHERE id = (SELECT max(id) FROM book)"));
  con->Close();
  const int taken = TTableCache::ReadAheadsTaken();
  TTableCache::ReadAhead(HostPath(file), "book", {"id", GbkToUtf8("姓名")}, "", {GbkToUtf8("姓名")},
                         {GbkToUtf8("分组")});
  con->Open();
  ExpectSame(SearchSql({"姓名", "号码1"}, "", ""));
  EXPECT_EQ(TTableCache::ReadAheadsTaken(), taken + 1);
  ExpectSame("select distinct 分组 from book");
}

// Rows read ahead before the connection opens serve its first search only while the
// file is as it was read: under another name (the deciphered book renamed) they are
// taken, after another connection's write they are not; their order by name is taken
// with them only while the text order's ranks are those it was made by.
TEST_F(TableCopy, RowsReadAheadServeOnlyAnUnchangedFile) {
  // Row ids spread wide, with a wide gap among them.
  Exec(GbkToUtf8("INSERT INTO book (id, 姓名, 号码1) VALUES (30000, '远', '139')"));
  const AnsiString moved = file + ".check";
  // A write waits for the readers to let the file go.
  sqlite3_busy_timeout(raw, 10000);
  // 王 after the others, where the code page has it before 张.
  std::vector<uint16_t> ranks(126 * 191);
  const AnsiString wang = "王";
  ranks[static_cast<size_t>((static_cast<unsigned char>(wang[0]) - 0x81) * 191 + static_cast<unsigned char>(wang[1]) -
                            0x40)] = 9;
  struct TCase {
    const char* Name;
    bool Renamed, Written, Finished, Reranked, Taken;
  } const cases[] = {
      {"unchanged", false, false, false, false, true},
      {"renamed after the reading began", true, false, false, false, true},
      {"written while it may read", false, true, false, false, false},
      {"written after it read", false, true, true, false, false},
      {"renamed and written after it read", true, true, true, false, false},
      {"ranked otherwise after it read", false, false, true, true, true},
  };
  int written = 0;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    con->Close();
    if (c.Renamed) {
      ASSERT_TRUE(RenameFile(file, moved));
    }
    const int taken = TTableCache::ReadAheadsTaken();
    TTableCache::ReadAhead(HostPath(c.Renamed ? moved : file), "book", {"id", GbkToUtf8("号码1")}, "",
                           {GbkToUtf8("姓名")});
    if (c.Renamed) {
      ASSERT_TRUE(RenameFile(moved, file));
    }
    if (c.Finished) TTableCache::FinishReadAhead();
    if (c.Written) Exec(GbkToUtf8("INSERT INTO book (姓名, 号码1) VALUES ('写" + IntToStr(++written) + "', '1')"));
    if (c.Reranked) SetTextSortRanks(ranks);
    con->Open();
    ExpectSame(SearchSql({"姓名", "号码1"}, "", ""));
    ExpectSame(SearchSql({"姓名", "号码1"}, "13", ""));
    EXPECT_EQ(TTableCache::ReadAheadsTaken(), taken + (c.Taken ? 1 : 0));
    // Once taken, the copy follows writes as any copy does.
    con->Execute("update book set 号码1 = '0', 姓名 = '阿远' where id = 30000");
    ExpectSame(SearchSql({"姓名", "号码1"}, "", ""));
    SetTextSortRanks({});
  }
  // A reading ahead nobody takes is dropped.
  TTableCache::ReadAhead(HostPath(file), "book", {"id"}, "");
  TTableCache::DropReadAhead();
}

// A table read ahead over widely spread row ids is sorted by name: equal names (and
// names equal but for case) keep the order of their row ids.
TEST_F(TableCopy, RowsReadAheadOverWideIdsKeepTheOrderOfEqualNames) {
  // The rows spread over ids far beyond their count, each name among them many times.
  Exec(
      "INSERT INTO people (rowid, name, age, note) SELECT rowid * 50 + 100000, name, age, note FROM people;"
      "DELETE FROM people WHERE rowid < 100000");
  ReadPeopleAheadByName();
  ExpectSame("select name, note from people where note like '%1%' order by name");
  ExpectSame("select name, age from people order by name desc");
}

// Names alike in more than their first characters, read ahead and ordered by the copy:
// rows whose order keys begin alike are told apart by their whole keys, as SQLite tells
// them, in either direction and by a second column, and still once rows were written.
TEST_F(TableCopy, NamesAlikeBeyondTheirFirstCharactersKeepSqlitesOrder) {
  Exec("DELETE FROM people");
  const char* const stems[] = {"张伟张伟张伟张伟张伟", "Zhang Wei Zhang Wei Zhang", "zhang wei zhang wei zhang"};
  const char* const ends[] = {"", "a", "A", "b", "伟", "张", " ", "1"};
  for (int i = 0; i < 300; ++i) {
    const AnsiString name = AnsiString(stems[Pick(3)]) + ends[Pick(8)] + (Pick(3) ? "" : ends[Pick(8)]);
    Exec("INSERT INTO people (name, age, note) VALUES ('" + GbkToUtf8(name) + "', " + std::to_string(Pick(4)) +
         ", 'n')");
  }
  ReadPeopleAheadByName();
  ExpectSame("select name, age from people order by name desc");
  ExpectSame("select name, age from people order by name, age desc");
  Exec("UPDATE people SET name = '" + GbkToUtf8(AnsiString(stems[0]) + "a") + "' WHERE rowid % 5 = 0;" +
       "INSERT INTO people (rowid, name, age) VALUES (0, '" + GbkToUtf8(AnsiString(stems[1]) + "A") + "', 1)");
  ExpectSame("select name, age, note from people order by name");
  ExpectSame("select name, age from people order by name, age desc");
}

// A table whose names are all alike but one, read ahead and ordered by the copy: the one
// row that differs takes its place, wherever its row id puts it, in either direction, also
// where it differs only beyond the bytes the rows are first sorted by.
TEST_F(TableCopy, OneNameUnlikeAllTheOthersTakesItsPlace) {
  const struct {
    const char *many, *one;
    bool oneFirst;  // the odd name has the lowest row id, else the highest
  } cases[] = {
      {"a", "b", true},
      {"b", "a", false},
      {"张伟", "张", true},
      {"张", "张伟", false},
      {"Zhang Wei 1", "Zhang Wei 2", true},
      {"", "0", false},
      {"伟伟伟伟伟1", "伟伟伟伟伟", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.one);
    Exec("DELETE FROM people");
    std::string insert;
    for (int i = 0; i < 40; ++i) {
      const bool odd = c.oneFirst ? i == 0 : i == 39;
      insert += "INSERT INTO people (name, age) VALUES ('" + GbkToUtf8(odd ? c.one : c.many) + "', " +
                std::to_string(i) + ");";
    }
    Exec(insert);
    ReadPeopleAheadByName();
    ExpectSame("select name, age from people order by name desc");
    if (HasFatalFailure()) return;
  }
}

TEST_F(TableCopy, StatementsOfOtherFormsAreLeftToSqlite) {
  for (const char* sql :
       {"select distinct 分组 from book order by 分组", "select count(*) from book", "select 姓名 from book where 1=2",
        "select 姓名, id from book order by 姓名", "select distinct 姓名 from book",
        "select 姓名 from book where 姓名 like 'Tom%' order by 姓名", "select 姓名 from book where not (py like '%A%')",
        "select 姓名 from book order by 姓名 collate nocase", "select top 5 姓名 from book order by 姓名",
        "select 姓名 as py from book order by py", "select 姓名 from book where 姓名 like '%a%' escape 'x'",
        "select b.姓名 from book b order by 姓名"})
    ExpectSame(sql, kSqlite);
  // The connection gives the remarks text affinity when it opens; a number column that
  // holds text orders by SQLite's rules across storage classes, whoever answers.
  Exec("INSERT INTO people VALUES ('t', 'abc', '1'), ('u', '12', '2'), ('v', 1.5, '3')");
  ExpectSame("select name, note from people order by age", kEither);
  ExpectSame("select name, note from people order by age desc, name", kEither);
}

// Values of each storage class as the copy first reads them, and as SQLite gives them:
// Nulls, whole numbers at the ends of 32 bits, real numbers in SQLite's text form, empty
// texts.
TEST_F(TableCopy, ValuesOfEveryClassReadFirstMatchSqlite) {
  Exec(
      "CREATE TABLE things (n INTEGER, r REAL, t TEXT);"
      "INSERT INTO things VALUES (NULL, NULL, NULL), (1, 1.5, 'x'), (-2147483648, 12345.5, ''),"
      " (2147483647, -0.30000000000000004, 'Zz'), (0, 2.25, ' 1'), (-7, NULL, 'zz')");
  for (const char* sql : {"select n, t from things", "select r, t from things where t like '%z%' or t like '% %'",
                          "select t, n, r from things where t like '_%'", "select r, n from things where n like '%7%'",
                          "select t, n from things where r like '%.5%' or r like '%e%'"})
    ExpectSame(sql);
}

// A column as first read holds no lengths: each value's is where the next row's begins.
// Nulls first, last and between, empty texts last, a text holding a NUL and numbers
// give SQLite's values, searches and order, and so they do once rows are written over
// (the text before one keeps its length), deleted and appended; a result opened before
// the writes still reads the values it had.
TEST_F(TableCopy, ValuesReadFirstKeepTheirLengthsThroughEveryWrite) {
  Exec(
      "CREATE TABLE edges (t TEXT, n INTEGER, r REAL);"
      "INSERT INTO edges VALUES (NULL, NULL, NULL), ('', 10, 1.5), (cast(x'610062' as text), NULL, -0.25),"
      " (NULL, -3, NULL), ('zz', 2147483647, 2.5), ('', NULL, NULL)");
  const char* const sqls[] = {"select t, n, r from edges",
                              "select n, t from edges where t like '%z%' or t like '%b%' or n like '%3%'",
                              "select r, t, n from edges where r like '%5%' or t like '%b%' order by t, n desc",
                              "select t, r from edges where t + r like '%b-%' order by n desc, t"};
  for (const char* sql : sqls) ExpectSame(sql);
  const TRows before = ViaSqlite(sqls[0]);
  TADOQuery* open = OpenedNow(sqls[0]);
  for (const char* w : {"update edges set t = 'q' where rowid = 4", "update edges set n = 5, t = 'yy' where rowid = 1",
                        "delete from edges where rowid = 2", "insert into edges values ('end', 1, 0.5)",
                        "update edges set t = null where rowid = 6", "update edges set t = t || 'x' where rowid = 3"}) {
    con->Execute(w);
    for (const char* sql : sqls) ExpectSame(sql);
    if (HasFailure()) {
      ADD_FAILURE() << "after " << w;
      break;
    }
  }
  EXPECT_EQ(RowsOf(open), before);
  open->Free();
}

// Ordered by the row id the rows follow their ids, ascending or descending, also once
// moved ids leave the copy's rows out of that order; whole numbers read and are searched
// as SQLite writes them, the least and negative ones too.
TEST_F(TableCopy, OrderByTheRowIdAndWholeNumbersMatchSqlite) {
  const char* const sqls[] = {"select id, 姓名, 号码1 from book order by id",
                              "select 号码1, 姓名, id from book order by id desc",
                              "select id, 号码1 from book where 号码1 like '%13%' order by id desc, 姓名",
                              "select 姓名, 备注 from book where 分组='朋友' order by id, 姓名 desc"};
  for (const char* sql : sqls) ExpectSame(sql);
  con->Execute("update book set id = id + 100000 where id = 50");
  con->Execute("update book set id = -7 where id = 60");
  con->Execute("insert into book (id, 姓名) values (2000000000, '新联系人')");
  for (const char* sql : sqls) ExpectSame(sql);
  Exec("INSERT INTO people VALUES ('n', -2147483648, '1'), ('m', -42, '2'), ('p', 2147483647, '3')");
  ExpectSame("select name, age from people where age like '%-%' or age like '%7' order by name, age", kEither);
  ExpectSame("select name, age from people where note like '%1%' order by age desc");
}

TEST_F(TableCopy, EveryWriteIsFollowed) {
  const std::vector<AnsiString> shown = {"姓名", "号码1", "单位", "备注", "分组"};
  // Columns first asked for after a write are read into the copy that took it in.
  const std::vector<AnsiString> later = {"Email", "号码2", "号码3"};
  auto check = [&] {
    for (const char* t : {"", "1", "13", "z", "张", "%", "0"}) ExpectSame(SearchSql(shown, t, ""));
    ExpectSame(SearchSql(shown, "", "朋友"));
    ExpectSame(SearchSql(later, "m", ""));
  };
  for (const char* t : {"", "1", "13", "z", "张", "%", "0"}) ExpectSame(SearchSql(shown, t, ""));

  // The edit dialog: one contact opened, changed and saved; a new one appended.
  ViaQuery(SearchSql(shown, "", ""));
  qry->MoveBy(5);
  TADOQuery* q = new TADOQuery(nullptr);
  q->SetConnection(con);
  q->SQL()->SetText("select * from book where 姓名='" + Quoted(qry->FieldByName("姓名")->AsString()) + "'");
  q->Open();
  q->Edit();
  q->FieldByName("号码1")->SetAsString("99999");
  q->FieldByName("姓名")->SetAsString("新名字");
  q->Post();
  q->Append();
  q->FieldByName("姓名")->SetAsString("新联系人");
  q->FieldByName("号码1")->SetAsString("1234");
  q->FieldByName("备注")->SetAsString("007");
  q->Post();
  q->Free();
  check();

  // Delete from the search's own result.
  ViaQuery(SearchSql(shown, "1", ""));
  qry->MoveBy(3);
  const AnsiString gone = qry->FieldByName("姓名")->AsString();
  qry->Delete();
  check();
  EXPECT_TRUE(ViaQuery("select 姓名 from book where 姓名='" + Quoted(gone) + "'").empty());

  // Pinyin for all: row after row edited through a query on the book (each post is
  // written to the disk, so a part of the book stands for all of it).
  q = new TADOQuery(nullptr);
  q->SetConnection(con);
  q->SQL()->SetText("select id,姓名,fullpy,py from book where id < 60");
  q->Open();
  for (int i = 0; !q->Eof(); q->Next(), ++i) {
    q->Edit();
    q->FieldByName("py")->SetAsString(i % 2 ? "ZZ" : "QQ");
    q->Post();
  }
  q->Free();
  check();

  // Statements: a changed number, a moved key, a replaced contact.
  con->Execute("update book set 号码2='77777' where id < 40");
  con->Execute("update book set id = id + 100000 where id = 50");
  con->Execute("insert or replace into book (姓名, 号码1) values ('" + Quoted(gone) + "x', '1'), ('新联系人', '4242')");
  check();

  // Import: everything deleted, then rows appended one by one.
  con->Execute("delete from book");
  check();
  q = new TADOQuery(nullptr);
  q->SetConnection(con);
  q->SQL()->SetText("select * from book where 1=2");
  q->Open();
  for (int i = 0; i < 12; ++i) {
    q->Append();
    q->FieldByName("姓名")->SetAsString(Name() + IntToStr(i));
    q->FieldByName("号码1")->SetAsString("13" + AnsiString(Digits(9)));
    q->Post();
  }
  q->Free();
  check();

  // A transaction is SQLite's until it ends; a rollback takes its changes back.
  const size_t all = ViaQuery("select id from book").size();
  con->BeginTrans();
  con->Execute("update book set 号码1='55555'");
  const int served = con->TableCopy()->Served();
  EXPECT_EQ(ViaQuery(SearchSql(shown, "55555", "")).size(), all);
  EXPECT_EQ(con->TableCopy()->Served(), served);
  con->RollbackTrans();
  check();

  // Another connection's write, a new column, and a setting that changes LIKE.
  Exec(GbkToUtf8("update book set 单位='外部' where id % 2 = 0"));
  check();
  con->Execute("alter table book add column 地址 VARCHAR(50)");
  check();
  con->Execute("pragma case_sensitive_like = 1");
  ExpectSame(SearchSql(shown, "z", ""), kSqlite);
}

// The pinyin conversion edits every row of the book through a query on it in one
// transaction: the copy takes each row's values as SQLite writes them, without reading the
// book again for the next search (it let the copy go once a quarter of the rows had
// changed, and the key after the conversion read and sorted the whole book). Whatever the
// conversion changes besides (names, which order the book; e-mail addresses, searched
// apart from where they lie; groups, which the group list reads), from an empty pinyin or
// over one, in the rows' order or backwards: every search is then SQLite's and that of the
// book opened again, and a result opened before the conversion still reads its rows as
// they were.
TEST_F(TableCopy, AConversionOfEveryRowIsTakenInAsItIsWritten) {
  // Rows enough for the columns to be laid anew as they come.
  int imported = 0;
  Import(1200, imported);
  const std::vector<AnsiString> shown = {"姓名", "号码1", "Email", "分组"};
  const char* const typed[] = {"", "a", "ang", "z", "zhang", "13", "1", "m", "Q", "QU", "ANGW", "%", "_a"};
  auto searches = [&] {
    std::vector<AnsiString> all;
    for (const char* t : typed) all.push_back(SearchSql(shown, t, ""));
    all.push_back(SearchSql(shown, "a", "朋友"));
    all.push_back("select distinct 分组 from book");
    all.push_back("select fullpy, py, id from book where fullpy = 'QUANG' order by id");
    return all;
  };
  const struct {
    const char* What;
    bool Emptied;       // the pinyin emptied first, as an import leaves it
    const char* Order;  // of the rows edited
    const char* Also;   // another column changed in every third row
    bool ReadOnce;      // the book is not read again
  } cases[] = {
      {"the pinyin of an imported book", true, "id", nullptr, true},
      {"the pinyin over the pinyin", false, "id", nullptr, true},
      {"the pinyin and the names", false, "id", "姓名", true},
      {"the pinyin and the e-mail addresses", false, "id", "Email", true},
      {"the pinyin and the groups", true, "id", "分组", true},
      {"the pinyin from the last row to the first", true, "id desc", nullptr, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    con->Close();
    if (c.Emptied) Exec("UPDATE book SET py = NULL, fullpy = NULL");
    con->Open();
    // The copy read, its orders, group list and searches made.
    for (const AnsiString& sql : searches()) ExpectSame(sql, kEither);
    const AnsiString listed = "select 姓名, fullpy, py, Email, 分组, id from book order by 姓名";
    const TRows before = ViaSqlite(listed);
    TADOQuery* open = OpenedNow(listed);
    const int readings = con->TableCopy()->Readings();
    ASSERT_TRUE(EditEveryRow("select id,姓名,fullpy,py" + AnsiString(c.Also ? "," : "") + (c.Also ? c.Also : "") +
                                 " from book order by " + c.Order,
                             [&](TADOQuery* q, int i) {
                               const AnsiString name = q->FieldByName("姓名")->AsString();
                               q->FieldByName("fullpy")->SetAsString(i % 10 == 3   ? AnsiString("QUANG")
                                                                     : i % 10 == 4 ? AnsiString()
                                                                                   : UpperCase(Name()) + "ANG");
                               q->FieldByName("py")->SetAsString(i % 10 == 5 ? AnsiString("") : AnsiString("QW"));
                               if (c.Also && i % 3 == 0)
                                 q->FieldByName(c.Also)->SetAsString(name + (i % 2 ? "Zx" : "改"));
                             }));
    for (const AnsiString& sql : searches()) ExpectSame(sql, kEither);
    if (c.ReadOnce) {
      EXPECT_EQ(con->TableCopy()->Readings(), readings) << "the book was read again";
    }
    EXPECT_EQ(RowsOf(open), before);
    open->Free();
    ExpectSameAfterReopening(searches());
    if (HasFailure()) return;
  }
}

// A conversion that fails halfway keeps the rows converted before the failure, as the
// program commits them: the row that failed (its values given to SQLite's hook and then
// undone), or the whole transaction undone, or a rollback to a savepoint leave a copy
// that agrees with the book, while few rows were converted and once many were.
TEST_F(TableCopy, AConversionThatFailsHalfwayLeavesACopyThatAgreesWithTheBook) {
  int imported = 0;
  Import(1200, imported);
  const std::vector<AnsiString> shown = {"姓名", "号码1"};
  const struct {
    const char* What;
    const char* Raise;  // in a trigger after the update of the row that fails
    int FailsAt;        // the row's place among those edited
  } cases[] = {
      {"a row refused among the first", "abort", 100},
      {"a row refused among many", "abort", 1200},
      {"a row whose own write stays, refused", "fail", 1200},
      {"the transaction undone among the first", "rollback", 100},
      {"the transaction undone among many", "rollback", 1200},
      {"a rollback to a savepoint", nullptr, 1200},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    con->Close();
    Exec("DROP TRIGGER IF EXISTS refuse; UPDATE book SET py = NULL, fullpy = NULL");
    if (c.Raise)
      Exec("CREATE TRIGGER refuse AFTER UPDATE ON book WHEN new.id = (SELECT id FROM book ORDER BY id LIMIT 1 OFFSET " +
           std::to_string(c.FailsAt) + ") BEGIN SELECT raise(" + c.Raise + ", 'refused'); END");
    con->Open();
    // The pinyin read into the copy, as a search for a text reads it.
    ExpectSame(SearchSql(shown, "q", ""));
    const bool whole = EditEveryRow("select id,姓名,fullpy,py from book order by id", [&](TADOQuery* q, int i) {
      if (!c.Raise && i == 600) con->Execute("savepoint half");
      q->FieldByName("fullpy")->SetAsString("QU" + IntToStr(i % 37) + "ANG");
      q->FieldByName("py")->SetAsString("Q");
      if (!c.Raise && i == c.FailsAt) con->Execute("rollback to half");
    });
    EXPECT_EQ(whole, c.Raise == nullptr);
    for (const char* t : {"", "a", "qu1", "q", "1"}) ExpectSame(SearchSql(shown, t, ""));
    ExpectSame("select fullpy, py, id from book where fullpy = 'QU7ANG' order by id");
    ExpectSameAfterReopening({SearchSql(shown, "qu1", ""), SearchSql(shown, "q", "")});
    if (HasFailure()) return;
  }
}

// A whole-table delete (an import's deletion first) empties the table at once, which no
// row of it tells the copy: every search agrees with the book however the transaction
// ends, committed, undone, undone to a savepoint before or after the deletion, for a
// table of no row to many pages, with a trigger on delete (row by row, told by the hook)
// and without secure deletion (nothing overwritten after). Only a few pages are journaled
// for it, and with secure deletion the rows deleted are gone from the file once stored. Before, the copy's hook kept the engine deleting row by row
// and journaling every page of the table: a given-up import of a million contacts copied
// the whole book back from its journal at the session's end.
TEST_F(TableCopy, ATableEmptiedWholeAgreesWithTheBookHoweverItsTransactionEnds) {
  const std::vector<AnsiString> shown = {"姓名", "号码1", "备注"};
  const std::string marker = "deleted-contact-7f3a9c";
  const std::string journal = HostPath(file) + "-journal";
  enum TEnd { eCommitted, eUndone, eSavepointUndone, eSavepointBeforeUndone, eAlone };
  const char* const ends[] = {"committed", "undone", "undone to a savepoint before it",
                              "kept, a savepoint after it undone", "in a transaction of its own"};
  struct TCase {
    int Rows;
    bool Trigger = false;
    bool Secure = true;  // as the system's library sets it
  };
  // One row past the rows the copy follows one by one (64); the fixture's book, of pages.
  const TCase cases[] = {{0}, {1}, {2}, {3}, {65}, {1500}, {1500, true}, {1500, false, false}};
  int imported = 0;
  for (const TCase& c : cases)
    for (const TEnd end : {eCommitted, eUndone, eSavepointUndone, eSavepointBeforeUndone, eAlone}) {
      SCOPED_TRACE(std::to_string(c.Rows) + " rows" + (c.Trigger ? " with a trigger on delete" : "") +
                   (c.Secure ? "" : " without secure deletion") + ", " + ends[end]);
      // The book of that many rows, the first holding the marker, read into the copy.
      const std::string rows = std::to_string(c.Rows);
      Exec("DROP TRIGGER IF EXISTS kept; DELETE FROM book; DELETE FROM sqlite_sequence");
      Exec(GbkToUtf8(
          "WITH RECURSIVE n(i) AS (SELECT 1 WHERE " + rows + " > 0 UNION ALL SELECT i + 1 FROM n WHERE i < " + rows +
          ") INSERT INTO book (id, 姓名, 号码1, 备注) SELECT i, '导入' || i, '13' || i, CASE i WHEN 1 THEN '" + marker +
          "' ELSE 'A1' END FROM n"));
      if (c.Trigger)
        Exec(
            "CREATE TABLE IF NOT EXISTS gone(id); CREATE TRIGGER kept AFTER DELETE ON book"
            " BEGIN INSERT INTO gone VALUES(old.id); END");
      con->Close();
      qry->Close();
      con->Open();
      const std::string secure = std::string("PRAGMA secure_delete=") + (c.Secure ? "ON" : "OFF");
      ASSERT_EQ(sqlite3_exec(con->Handle(), secure.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
      for (const char* t : {"", "1", "导入"}) ExpectSame(SearchSql(shown, t, ""));
      const auto fileSize = std::filesystem::file_size(HostPath(file));

      if (end != eAlone) con->BeginTrans();
      if (end == eSavepointUndone) con->Execute("savepoint emptying");
      EXPECT_EQ(con->Execute("delete from book"), c.Rows);
      if (end != eAlone && !c.Trigger && c.Rows > 1000) {
        EXPECT_LT(std::filesystem::file_size(journal), fileSize / 4) << "the rows were journaled one by one";
      }
      if (end == eSavepointBeforeUndone) con->Execute("savepoint after");
      for (int i = 0; i < 2; ++i)
        con->Execute("insert into book (姓名, 号码1) values ('新" + IntToStr(imported++) + "', '139')");
      switch (end) {
        case eCommitted: con->CommitTrans(); break;
        case eUndone: con->RollbackTrans(); break;
        case eSavepointUndone:
          con->Execute("rollback to emptying");
          con->CommitTrans();
          break;
        case eSavepointBeforeUndone:
          con->Execute("rollback to after");
          con->CommitTrans();
          break;
        case eAlone: break;
      }
      const bool kept = end == eUndone || end == eSavepointUndone;
      EXPECT_EQ(ViaSqlite("select id from book").size(), static_cast<size_t>(kept                            ? c.Rows
                                                                             : end == eSavepointBeforeUndone ? 0
                                                                                                             : 2));
      for (const char* t : {"", "1", "导入", "新"}) ExpectSame(SearchSql(shown, t, ""));
      std::ifstream in(HostPath(file), std::ios::binary);
      const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      if (c.Secure || kept) {
        EXPECT_EQ(bytes.find(marker) != std::string::npos, kept && c.Rows > 0) << "the deleted rows stayed in the file";
      }
      if (HasFailure()) return;
    }
}

// A wipe of the pages an emptying freed that does not end (here the engine refuses its
// scratch table) is owed: the file says so to any later opening, until a wipe ends, made
// by the opener or by the close of the connection that owes it, and the deleted rows'
// bytes stay only meanwhile. Whatever else the user version holds stays. An emptying
// undone owes nothing, nor one outside a transaction, which the engine overwrites as it
// deletes. Before, a wipe cut short was forgotten, its deleted rows in the file for good.
TEST_F(TableCopy, AWipeThatDidNotEndIsOwedUntilOneEnds) {
  const std::string marker = "deleted-contact-7f3a9c";
  auto fileHolds = [&] {
    std::ifstream in(HostPath(file), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return bytes.find(marker) != std::string::npos;
  };
  auto reopen = [&] {
    con->Close();
    con->Open();
  };
  auto userVersion = [&] {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(raw, "PRAGMA user_version", -1, &st, nullptr);
    const int64_t v = st && sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int64(st, 0) : -1;
    sqlite3_finalize(st);
    return v;
  };
  auto emptied = [&](bool InTransaction, bool Blocked) {
    Exec(GbkToUtf8("UPDATE book SET 备注 = '" + marker + "' WHERE id = (SELECT min(id) FROM book)"));
    if (Blocked) Exec("CREATE TABLE brisquell_wipe(x)");
    reopen();
    if (InTransaction) con->BeginTrans();
    con->Execute("delete from book");
    con->Execute("insert into book (姓名) values ('张三')");
    if (InTransaction) con->CommitTrans();
  };
  Exec("PRAGMA user_version = 7");
  for (const bool byClose : {false, true}) {
    SCOPED_TRACE(byClose ? "ended by the close" : "ended by the opener");
    FillBook(1500);
    emptied(true, true);
    EXPECT_TRUE(con->WipeOwed());
    EXPECT_TRUE(fileHolds());
    reopen();
    EXPECT_TRUE(con->WipeOwed()) << "told to a later opening";
    Exec("DROP TABLE brisquell_wipe");
    if (byClose) con->Close();
    else con->WipeFreePages();
    EXPECT_FALSE(fileHolds());
    con->Close();
    con->Open();
    EXPECT_FALSE(con->WipeOwed());
    EXPECT_EQ(userVersion(), 7);
  }
  {
    SCOPED_TRACE("undone");
    FillBook(1500);
    Exec(GbkToUtf8("UPDATE book SET 备注 = '" + marker + "' WHERE id = (SELECT min(id) FROM book)"));
    reopen();
    con->BeginTrans();
    con->Execute("delete from book");
    con->RollbackTrans();
    EXPECT_FALSE(con->WipeOwed());
    EXPECT_TRUE(fileHolds()) << "the rows are there";
  }
  {
    SCOPED_TRACE("outside a transaction, the wipe refused");
    emptied(false, true);
    EXPECT_FALSE(con->WipeOwed());
    EXPECT_FALSE(fileHolds());
    Exec("DROP TABLE brisquell_wipe");
  }
  EXPECT_EQ(userVersion(), 7);
}

// The conversion of a book of no row, one, two or three, or about as many as are kept
// before the columns are laid anew: every search is SQLite's after it, and the book is
// not read again for them.
TEST_F(TableCopy, AConversionOfAFewRowsOrAsManyAsAreKeptBeforeTheyAreLaidIsTakenIn) {
  const std::vector<AnsiString> shown = {"姓名", "号码1"};
  auto searches = [&] {
    std::vector<AnsiString> all;
    for (const char* t : {"", "q", "qu1", "1", "导"}) all.push_back(SearchSql(shown, t, ""));
    all.push_back("select fullpy, py, id from book where fullpy = 'QU1ANG' order by id");
    return all;
  };
  int imported = 0;
  for (const int rows : {0, 1, 2, 3, 1023, 1024, 1025}) {
    SCOPED_TRACE(rows);
    Exec("DELETE FROM book");
    Import(rows, imported);
    Exec("UPDATE book SET py = NULL, fullpy = NULL");
    for (const AnsiString& sql : searches()) ExpectSame(sql, kEither);
    const int readings = con->TableCopy()->Readings();
    ASSERT_TRUE(EditEveryRow("select id,姓名,fullpy,py from book order by id", [&](TADOQuery* q, int i) {
      q->FieldByName("fullpy")->SetAsString("QU" + IntToStr(i % 7) + "ANG");
      q->FieldByName("py")->SetAsString("Q");
    }));
    for (const AnsiString& sql : searches()) ExpectSame(sql, kEither);
    EXPECT_EQ(con->TableCopy()->Readings(), readings) << "the book was read again";
    ExpectSameAfterReopening(searches());
    if (HasFailure()) return;
  }
}

// Updates of this connection kept as SQLite writes them, in every order: a row written
// twice (back to what it was), rows written backwards, then forwards past the point where
// the columns are laid anew and back again, updates by statements and through data sets,
// inside a transaction and not, a result opened between them: SQLite's rows throughout.
TEST_F(TableCopy, UpdatesKeptAsTheyAreWrittenInAnyOrderMatchSqlite) {
  const std::vector<AnsiString> shown = {"姓名", "号码1", "备注"};
  auto check = [&] {
    for (const char* t : {"", "x", "zq", "1", "13", "ab", "7"}) ExpectSame(SearchSql(shown, t, ""));
    ExpectSame("select 备注, id from book order by 备注, id");
  };
  check();
  const char* const writes[] = {
      "update book set 备注 = 'x' where id = 5; update book set 备注 = null where id = 5",
      "update book set 备注 = 'zq' where id = 6; update book set 号码1 = '7' where id = 6",
      "begin; update book set 备注 = 'x' || id where id between 10 and 1400; update book set 备注 = 'ab' where id = 12;"
      " commit",
      "begin; update book set 备注 = 'x' || id where id between 10 and 1400; update book set 备注 = 'ab' where id = "
      "1500;"
      " update book set 备注 = 'zq' where id = 11; commit",
      "update book set 备注 = 'zq' || id where id > 5; update book set 备注 = '7' where id = (select max(id) from "
      "book)",
      "update book set 号码1 = '1' || 号码1 where id > 200; update book set 号码1 = 7 where id = 300",
  };
  for (const char* w : writes) {
    SCOPED_TRACE(w);
    const TRows listed = ViaSqlite(SearchSql(shown, "", ""));
    TADOQuery* open = OpenedNow(SearchSql(shown, "", ""));
    std::string statements = w;
    for (size_t at; !statements.empty(); statements.erase(0, at == std::string::npos ? at : at + 2)) {
      at = statements.find("; ");
      const std::string one = statements.substr(0, at);
      if (one == "begin") con->BeginTrans();
      else if (one == "commit") con->CommitTrans();
      else con->Execute(AnsiString(one));
    }
    check();
    EXPECT_EQ(RowsOf(open), listed);
    open->Free();
    if (HasFailure()) return;
  }
  // Backwards through a data set.
  EditEveryRow("select id, 备注 from book where id < 1300 order by id desc",
               [](TADOQuery* q, int i) { q->FieldByName("备注")->SetAsString(i % 2 ? "zq" + IntToStr(i) : ""); });
  check();
}

// The rows that hold each letter and digit follow every write: a digit that comes,
// goes with an edit, comes back with an insert, goes with a delete and comes with an
// import is found exactly where SQLite finds it (the remarks carry no pinyin).
TEST_F(TableCopy, TheRowsHoldingALetterFollowEveryWrite) {
  const std::vector<AnsiString> shown = {"备注"};
  con->Execute("update book set 备注 = 'note' where 备注 like '%5%' or 备注 like '%q%'");
  struct TStep {
    const char* Sql;
    const char* Typed;
  };
  const TStep steps[] = {
      {"update book set 备注 = 'q5' where id = 7", "5"},
      {"update book set 备注 = 'x' where id = 7", "5"},
      {"update book set 备注 = 'x' where id = 7", "q5"},
      {"insert into book (姓名, 备注) values ('新联系人', 'Q55')", "q"},
      {"update book set 备注 = '5' where id in (8, 9)", "55"},
      {"delete from book where 备注 like '%q%'", "q"},
      {"delete from book where id = 8", "5"},
      {"update book set 备注 = null where id = 9", "5"},
  };
  for (const TStep& s : steps) {
    con->Execute(s.Sql);
    for (const char* t : {s.Typed, "5", "q", "q5", "55"}) ExpectSame(SearchSql(shown, t, ""));
    if (HasFatalFailure()) return;
  }
  // An import: rows appended in one transaction, searched once it ends.
  con->BeginTrans();
  for (int i = 0; i < 30; ++i)
    con->Execute("insert into book (姓名, 备注) values ('导入" + IntToStr(i) + "', '" + (i % 3 ? "z" : "5q") + "')");
  con->CommitTrans();
  for (const char* t : {"5", "q", "5q", "z"}) ExpectSame(SearchSql(shown, t, ""));
}

// Columns of texts without small letters (the pinyin, joined) or without capitals (the
// numbers) are searched where their texts lie: a row written since keeps its old text
// there, dead, and its new one elsewhere, which may hold letters of the other case or a
// NUL; rows come, go, and the texts are laid out again once most of them moved. A text
// across the joined pinyin is found too. SQLite finds the same rows throughout.
TEST_F(TableCopy, AColumnSearchedWhereItsTextsLieFollowsEveryWrite) {
  const std::vector<AnsiString> shown = {"号码1"};
  const char* const typed[] = {"5", "13", "777", "abc", "b", "x", "y", "0", "ga", "nga", "angx", "xy"};
  auto check = [&] {
    for (const char* t : typed) ExpectSame(SearchSql(shown, t, ""));
  };
  check();
  const char* const writes[] = {
      // The old text "13..." stays among the others; only the new one is the row's.
      "update book set 号码1 = '777' where id = 7",
      "update book set 号码1 = 'AbC' where id = 9",
      "update book set 号码1 = cast(x'780079' as text) where id = 11",
      "update book set 号码1 = null where id = 12",
      "update book set py = 'xy', fullpy = 'NGAng' where id = 14",
      "update book set fullpy = null where id = 15",
      "insert into book (姓名, 号码1) values ('新联系人', 'xAbC5')",
      "delete from book where id in (7, 13)",
      // Most rows moved: the texts are laid out again in row order.
      "update book set 号码1 = '0' || 号码1 where id % 5 = 0",
      "update book set 号码1 = '0' || 号码1 where id % 5 = 1",
      "update book set 号码1 = '0' || 号码1 where id % 5 = 2",
      "update book set 号码1 = 'B' || 号码1 where id % 5 = 3",
  };
  for (const char* w : writes) {
    con->Execute(w);
    check();
    if (HasFatalFailure()) return;
  }
}

// Rows written after the copy made its orders, read its texts' letters and handed out
// its values take their places in what was made, without its being made again: after
// each write the full list in name order, texts found in one column or across several
// (an OR whose first tests found most rows, the later ones reading only the others) and
// a group are SQLite's; a result opened before the write, and read only after it, shows
// the rows SQLite had before it.
TEST_F(TableCopy, RowsWrittenTakeTheirPlacesInWhatTheCopyMadeBefore) {
  const std::vector<AnsiString> shown = {"姓名", "号码1", "单位", "备注", "分组"};
  struct TWrite {
    const char* Sql;
    int Imported;  // then this many rows appended in one transaction
  };
  const TWrite writes[] = {
      {"insert into book (姓名, 号码1) values ('0首', '1390')", 0},     // first in the order
      {"insert into book (姓名, 备注) values ('龥末', 'Zq')", 0},       // last, capitals
      {"update book set 姓名 = 'Aaa移' where id = 20", 0},              // moves in the order
      {"update book set 备注 = 'zz1', 号码1 = null where id = 21", 0},  // found by a later test
      {"update book set 单位 = null where id = 22", 0},                 // a Null put first
      {"update book set 单位 = 'Z公司' where id = 23", 0},
      {"delete from book where id in (1, 24)", 0},
      {"update book set 号码1 = cast(x'317a0031' as text) where id = 25", 0},  // a NUL
      {"update book set 号码1 = '13' where id = 25", 0},
      {nullptr, 120},  // an import the room kept for rows to come takes
      {nullptr, 300},  // one beyond it, which the orders are made again for
  };
  int imported = 0;
  for (size_t k = 0; k < std::size(writes); ++k) {
    const TWrite& w = writes[k];
    const AnsiString what = w.Sql ? AnsiString(w.Sql) : "import of " + IntToStr(w.Imported);
    // The copy read afresh (the schema moved) for a result whose values are not read yet.
    con->Execute("create table scratch" + IntToStr(static_cast<int>(k)) + " (x)");
    const AnsiString listed = SearchSql(shown, "", "");
    const TRows before = ViaSqlite(listed);
    // The table read, and the texts' letters, by a search that finds no row (and reads
    // no value); then the result, from the copy.
    ExpectSame(SearchSql(shown, "qqq", ""));
    const int served = con->TableCopy()->Served();
    TADOQuery* open = OpenedNow(listed);
    ASSERT_EQ(con->TableCopy()->Served(), served + 1);
    if (w.Sql) {
      con->Execute(w.Sql);
    } else {
      Import(w.Imported, imported);
    }
    for (const char* t : {"", "1", "13", "z", "Z", "张", "a", "q", "0", "导入"}) ExpectSame(SearchSql(shown, t, ""));
    ExpectSame(SearchSql(shown, "1", "朋友"));
    EXPECT_EQ(RowsOf(open), before) << AnsiToUtf8(what);
    open->Free();
    if (HasFailure()) {
      ADD_FAILURE() << "after " << AnsiToUtf8(what);
      return;
    }
  }
}

// A column every row leaves Null is held without a place for each row's text until a
// value comes: the first value, put into a row in the middle, into a row appended or
// by an import, takes its place among the others, and a result opened before it still
// reads the Nulls it had. The column is read with the table's first search, apart from
// the columns read before it, or read ahead with the others; searches in it, across it,
// for it and in its order are SQLite's throughout.
TEST_F(TableCopy, AColumnOfNullsTakesItsFirstValuesWhereverTheyCome) {
  const std::vector<AnsiString> shown = {"姓名", "单位", "号码1"};
  enum TReading { kWithTheRows, kLater, kAhead };
  const char* const writes[] = {
      "update book set 单位 = 'Z公司' where id = 23",
      "insert into book (姓名, 单位) values ('新联系人N', '甲公司')",
      "update book set 单位 = '', 号码1 = null where id = 1",
      "update book set 单位 = cast(x'5a0031' as text) where id = 30",
      "delete from book where id in (23, 24)",
      nullptr,  // an import of rows with values
  };
  int imported = 0, written = 0;
  for (const TReading reading : {kWithTheRows, kLater, kAhead}) {
    for (const char* w : writes) {
      SCOPED_TRACE(std::string(w ? w : "import") + " read " + std::to_string(reading));
      con->Execute("update book set 单位 = null");
      // Read afresh with the column empty (the schema moved, or the connection opened
      // again).
      if (reading == kAhead) {
        con->Close();
        const int taken = TTableCache::ReadAheadsTaken();
        TTableCache::ReadAhead(HostPath(file), "book", {"id", GbkToUtf8("姓名"), GbkToUtf8("单位"), GbkToUtf8("号码1")},
                               "", {GbkToUtf8("姓名")}, {GbkToUtf8("单位")});
        con->Open();
        ExpectSame(SearchSql(shown, "qqq", ""));
        EXPECT_EQ(TTableCache::ReadAheadsTaken(), taken + 1);
      } else {
        con->Execute("create table scratch" + IntToStr(++written) + " (x)");
        if (reading == kLater) ExpectSame(SearchSql({"姓名"}, "qqq", ""));
        ExpectSame(SearchSql(shown, "qqq", ""));
      }
      const AnsiString listed = SearchSql(shown, "", "");
      const TRows before = ViaSqlite(listed);
      TADOQuery* open = OpenedNow(listed);
      if (w && std::string(w).rfind("insert", 0) == 0) {
        // (Each round's contact a name of its own.)
        con->Execute("insert into book (姓名, 单位) values ('新联系人" + IntToStr(++written) + "', '甲公司')");
      } else if (w) {
        con->Execute(w);
      } else {
        Import(20, imported);
        con->Execute("update book set 单位 = 'A1' where 姓名 like '导入%'");
      }
      for (const char* t : {"", "公司", "z", "Z1", "甲", "13", "1"}) ExpectSame(SearchSql(shown, t, ""));
      for (const char* sql :
           {"select 单位, id from book order by 单位, id", "select 单位, id from book where 单位 = 'z公司' order by id",
            "select 单位, 号码1, id from book where 单位+号码1 like '%司1%' order by 单位 desc, id"})
        ExpectSame(sql);
      EXPECT_EQ(RowsOf(open), before);
      open->Free();
      if (HasFailure()) return;
    }
  }
}

// A write of this connection is taken in while the program is idle: the key after it may
// come before that, between two pieces of the idle work or after all of it, and inside a
// transaction the idle work leaves the writes to the search after it. Whichever, the
// searches are SQLite's, and a result opened before the write still reads the rows it had.
TEST_F(TableCopy, WritesTakenInWhileIdleGiveTheSameRowsWheneverTheKeyComes) {
  const std::vector<AnsiString> shown = {"姓名", "号码1", "备注", "分组"};
  enum TWhen { kAtOnce, kOnePiece, kAllIdle, kIdleInTransaction, kIdleThenRolledBack };
  const struct {
    const char* Write;
    int Imported;  // then this many rows appended in one transaction
    TWhen When;
  } cases[] = {
      {"insert into book (姓名, 号码1, 备注) values ('0新', '13999', 'zQ')", 0, kAllIdle},
      {"insert into book (姓名, 号码1, 备注) values ('龥新', '1', 'q')", 0, kAtOnce},
      {"update book set 姓名 = 'Aaa移', 备注 = 'zz' where id = 20", 0, kOnePiece},
      {"delete from book where id in (3, 30)", 0, kAllIdle},
      {"update book set 号码1 = null where id = 31", 0, kIdleInTransaction},
      {"update book set 号码1 = 'zz' where id = 32", 0, kIdleThenRolledBack},
      {nullptr, 200, kAllIdle},
      {nullptr, 40, kOnePiece},
  };
  int imported = 0;
  for (const auto& c : cases) {
    const AnsiString what = c.Write ? AnsiString(c.Write) : "import of " + IntToStr(c.Imported);
    RunAllIdleWork();
    ExpectSame(SearchSql(shown, "", ""));
    const AnsiString listed = SearchSql(shown, "1", "");
    const TRows before = ViaSqlite(listed);
    TADOQuery* open = OpenedNow(listed);
    if (c.When == kIdleInTransaction || c.When == kIdleThenRolledBack) con->BeginTrans();
    if (c.Write) {
      con->Execute(c.Write);
    } else {
      Import(c.Imported, imported);
    }
    if (c.When == kOnePiece) RunIdleWork();
    if (c.When >= kAllIdle) RunAllIdleWork();
    if (c.When == kIdleInTransaction) con->CommitTrans();
    if (c.When == kIdleThenRolledBack) con->RollbackTrans();
    for (const char* t : {"", "1", "z", "q", "13", "导入"}) ExpectSame(SearchSql(shown, t, ""));
    EXPECT_EQ(RowsOf(open), before) << AnsiToUtf8(what);
    open->Free();
    if (HasFailure()) {
      ADD_FAILURE() << "after " << AnsiToUtf8(what);
      return;
    }
  }
}

// A search that finds nothing leaves each row's place in its order to a piece of the idle
// work: the searches that find a few after it are SQLite's whether that piece ran before
// them or not, and whether a write came before it or after.
TEST_F(TableCopy, PlacesLeftToTheIdleTimeServeTheSearchesThatFindAFew) {
  const std::vector<AnsiString> shown = {"姓名", "号码1", "备注"};
  enum TStep { kIdle, kWrite, kSearch };
  const std::vector<std::vector<TStep>> runs = {
      {kIdle, kSearch},         {kSearch, kIdle, kSearch},         {kWrite, kIdle, kSearch},
      {kIdle, kWrite, kSearch}, {kWrite, kSearch, kIdle, kSearch},
  };
  int written = 0;
  for (size_t k = 0; k < runs.size(); ++k) {
    SCOPED_TRACE(k);
    // The copy read afresh (the schema moved): its order has no places yet.
    con->Execute("create table scratch" + IntToStr(static_cast<int>(k)) + " (x)");
    ExpectSame(SearchSql(shown, "qqq", ""));
    for (const TStep step : runs[k]) {
      if (step == kIdle) RunAllIdleWork();
      // A row that moves in the order.
      if (step == kWrite) {
        con->Execute("update book set 姓名 = 'Aaa移" + IntToStr(written) + "' where id = " + IntToStr(20 + written));
        ++written;
      }
      if (step == kSearch)
        for (const char* t : {"q", "13", "导入", "移"}) ExpectSame(SearchSql(shown, t, ""));
    }
    if (HasFailure()) return;
  }
}

// A large table's texts are told of on a thread of its own once the first result is
// served: the search that follows at once, a write or another connection's write before
// it, or a text that is not UTF-8 (whose column stays SQLite's) give SQLite's rows.
TEST_F(TableCopy, ALargeTablesTextsToldApartGiveTheSameRowsWheneverTheKeyComes) {
  const int rows = 17000;  // more than a table whose texts are told of when first asked
  Exec(
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(rows) + ")" +
      GbkToUtf8(" INSERT INTO book (姓名, 号码1, 备注, 分组, py, fullpy) SELECT 'n' || i, '13' || (i * 7919 % 1000003),"
                " CASE i % 3 WHEN 0 THEN 'Zq' || i WHEN 1 THEN 'k' ELSE NULL END, 'g' || (i % 7), 'P' || (i % 26),"
                " 'FULL' || (i % 97) FROM n"));
  const std::vector<AnsiString> shown = {"姓名", "号码1", "备注", "分组"};
  const struct {
    const char* Before;   // run before the copy is first read
    const char* Between;  // by this connection between the first result and the search
    const char* Other;    // by another connection then
    const char* Typed;
    TAnswer Answer;
  } cases[] = {
      {nullptr, nullptr, nullptr, "q", kCopy},
      {nullptr, nullptr, nullptr, "zq1", kCopy},
      {nullptr, "update book set 备注 = 'QQ' where id = 9", nullptr, "qq", kCopy},
      {nullptr, "insert into book (姓名, 备注) values ('新', 'xq')", nullptr, "xq", kCopy},
      {nullptr, nullptr, "update book set 号码1 = 'ab' where id = 12", "ab", kCopy},
      {"update book set 备注 = cast(x'ff71' as text) where id = 15", nullptr, nullptr, "q", kSqlite},
  };
  // The data set shows a text that is not UTF-8 in its own way: those rows are compared
  // by their ids.
  auto expectSame = [&](const AnsiString& sql, bool idsOnly, TAnswer answer = kCopy) {
    if (!idsOnly) return ExpectSame(sql, answer);
    const int before = con->TableCopy()->Served();
    const TRows fast = ViaQuery(sql);
    EXPECT_EQ(con->TableCopy()->Served(), before + (answer == kCopy ? 1 : 0));
    const TRows slow = ViaSqlite(sql);
    ASSERT_EQ(fast.size(), slow.size());
    for (size_t r = 0; r < fast.size(); ++r) ASSERT_EQ(fast[r].back(), slow[r].back()) << "row " << r;
  };
  for (const auto& c : cases) {
    if (c.Before) Exec(GbkToUtf8(c.Before));
    con->TableCopy()->Reset();
    const bool idsOnly = c.Before != nullptr;
    expectSame(SearchSql(shown, "", ""), idsOnly);
    if (c.Between) con->Execute(c.Between);
    if (c.Other) Exec(GbkToUtf8(c.Other));
    expectSame(SearchSql(shown, c.Typed, ""), idsOnly, c.Answer);
    expectSame(SearchSql({"号码1"}, "13", ""), idsOnly);
    if (HasFailure()) {
      ADD_FAILURE() << "typed " << c.Typed;
      return;
    }
  }
}

// A book of more row ids than its reading ahead reads whole leaves its pinyin out, to be
// read on a thread of its own once the rows are taken: a search of them at once, or after
// a write of this connection or of another (the rows read apart no longer the copy's),
// gives SQLite's rows.
TEST_F(TableCopy, ColumnsReadApartFromALargeBooksRowsGiveSqlitesRows) {
  Exec("UPDATE book SET id = id * 300 + 1000000");
  // The other connection's write waits for the reading apart, as the book's own do.
  sqlite3_busy_timeout(raw, 60000);
  const std::vector<AnsiString> shown = {"姓名", "号码1", "分组"};
  const struct {
    const char* Mine;   // written by this connection before the search
    const char* Other;  // by another connection
    const char* Typed;
  } cases[] = {
      {nullptr, nullptr, "ang"},
      {nullptr, nullptr, "z"},
      {"update book set py = 'QX' where id = 1000300", nullptr, "qx"},
      {"insert into book (姓名, fullpy) values ('新', 'XINQ')", nullptr, "inq"},
      {nullptr, "update book set fullpy = 'QQANG' where id = 1000600", "qqa"},
  };
  for (const auto& c : cases) {
    con->Close();
    const int taken = TTableCache::ReadAheadsTaken();
    TTableCache::ReadAhead(HostPath(file), "book", {"id", GbkToUtf8("姓名"), GbkToUtf8("分组")}, "",
                           {GbkToUtf8("姓名")}, {GbkToUtf8("分组")}, {"fullpy", "py"});
    con->Open();
    // The columns read ahead alone.
    ExpectSame(SearchSql({"姓名", "分组"}, "", ""));
    EXPECT_EQ(TTableCache::ReadAheadsTaken(), taken + 1);
    if (c.Mine) con->Execute(c.Mine);
    if (c.Other) Exec(GbkToUtf8(c.Other));
    ExpectSame(SearchSql(shown, c.Typed, ""));
    ExpectSame(SearchSql(shown, "1", ""));
    if (HasFailure()) {
      ADD_FAILURE() << "typed " << c.Typed;
      return;
    }
  }
}

// A large book's pinyin is read on a connection of its own beside its reading ahead, and
// taken by the first search that finds it read: a key at once (the reading perhaps still
// under way) or once the reading ended, after another connection's write before the first
// search (neither reading is the file's then) or this connection's write between the list
// and the key, gives SQLite's rows.
TEST_F(TableCopy, ALargeBooksPinyinReadBesideItsRowsGivesSqlitesRowsWheneverTheKeyComes) {
  Exec("UPDATE book SET id = id * 300 + 1000000");
  // The other connection's write waits for the readings, as the book's own do.
  sqlite3_busy_timeout(raw, 60000);
  const std::vector<AnsiString> shown = {"姓名", "号码1", "分组"};
  const struct {
    bool WaitForTheReading;  // before the key
    const char* Other;       // written by another connection before the first search
    const char* Mine;        // by this connection between the list and the key
    const char* Typed;
  } cases[] = {
      {false, nullptr, nullptr, "z"},
      {true, nullptr, nullptr, "ang"},
      {false, "update book set fullpy = 'QQANG' where id = 1000600", nullptr, "qqa"},
      {true, "update book set py = null where id = 1000900", nullptr, "a"},
      {false, nullptr, "update book set py = 'QX' where id = 1000300", "qx"},
      {true, nullptr, "insert into book (姓名, fullpy, py) values ('新', 'XINQ', 'XQ')", "xq"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Typed);
    con->Close();
    TTableCache::ReadAhead(HostPath(file), "book", {"id", GbkToUtf8("姓名"), GbkToUtf8("分组")}, "",
                           {GbkToUtf8("姓名")}, {GbkToUtf8("分组")}, {"fullpy", "py"});
    if (c.Other) Exec(GbkToUtf8(c.Other));
    con->Open();
    ExpectSame(SearchSql({"姓名", "分组"}, "", ""));
    if (c.WaitForTheReading) {
      EXPECT_FALSE(con->TableCopy()->ReadingApart(60000));
    }
    if (c.Mine) con->Execute(c.Mine);
    ExpectSame(SearchSql(shown, c.Typed, ""));
    ExpectSame(SearchSql(shown, "1", ""));
    EXPECT_FALSE(con->TableCopy()->ReadingApart());
    if (HasFatalFailure()) return;
  }
}

// A key typed while a large book's pinyin is still read apart does not wait for the
// reading (it waited for all of it, up to 300 ms at a million contacts from the disk): a
// search that takes an answer in part finds at once the rows its names, numbers and group
// find, as SQLite finds them without the pinyin's test; once the reading ended, the same
// search finds SQLite's rows. A search that shows the pinyin waits for it.
TEST_F(TableCopy, AKeyWhileALargeBooksPinyinIsReadIsAnsweredInPartThenWhole) {
  Exec("UPDATE book SET id = id * 300 + 1000000");
  sqlite3_busy_timeout(raw, 60000);
  const std::vector<AnsiString> shown = {"姓名", "号码1", "分组"};
  testsupport::THeldReadingApart held;
  con->Close();
  // The columns shown read ahead, as the program reads them.
  TTableCache::ReadAhead(HostPath(file), "book", {"id", GbkToUtf8("姓名"), GbkToUtf8("号码1"), GbkToUtf8("分组")}, "",
                         {GbkToUtf8("姓名")}, {GbkToUtf8("分组")}, {"fullpy", "py"});
  con->Open();
  ExpectSame(SearchSql(shown, "", ""));
  EXPECT_TRUE(con->TableCopy()->ReadingApart());
  qry->SetAnswerInPart(true);
  const struct {
    const char* Typed;
    const char* Group;
  } keys[] = {{"ang", ""}, {"1", ""}, {"张", ""}, {"z", ""}, {"a", "朋友"}, {"13", "Family"}};
  for (const auto& k : keys) {
    SCOPED_TRACE(k.Typed);
    const AnsiString sql = SearchSql(shown, k.Typed, k.Group);
    // The pinyin's test found in no row.
    AnsiString without = sql;
    const AnsiString pinyin = "fullpy+py like '%" + UpperCase(AnsiString(k.Typed)) + "%'";
    ASSERT_NE(without.find(pinyin), AnsiString::npos);
    without.replace(without.find(pinyin), pinyin.size(), "0");
    const int served = con->TableCopy()->Served();
    EXPECT_EQ(ViaQuery(sql), ViaSqlite(without));
    EXPECT_EQ(con->TableCopy()->Served(), served + 1);
    EXPECT_TRUE(qry->AnsweredInPart());
  }
  EXPECT_TRUE(con->TableCopy()->ReadingApart()) << "a search waited for the reading";
  // Shown, the pinyin is waited for: the reading ends meanwhile.
  held.ReleaseAfter(std::chrono::milliseconds(200));
  ExpectSame("select 姓名, fullpy, id from book where 姓名 like '%张%' order by 姓名");
  EXPECT_FALSE(qry->AnsweredInPart());
  EXPECT_FALSE(con->TableCopy()->ReadingApart());
  for (const auto& k : keys) {
    ExpectSame(SearchSql(shown, k.Typed, k.Group));
    EXPECT_FALSE(qry->AnsweredInPart());
  }
}

// The book emptied and filled again with Rows contacts, their ids Step apart from Step
// on: half of them found by "zh" through their pinyin alone, all by "13" through their
// numbers.
void RefillBook(TableCopy& t, size_t Rows, int64_t Step) {
  t.Exec("DELETE FROM book");
  t.Exec("BEGIN");
  for (size_t i = 0; i < Rows; ++i) {
    const std::string n = std::to_string(i);
    t.Exec(GbkToUtf8("INSERT INTO book (id, 姓名, 号码1, 分组, py, fullpy) VALUES (" +
                     std::to_string(static_cast<int64_t>(i + 1) * Step) + ", '张" + n + "', '13" + n + "', '同事', '" +
                     (i % 2 ? "ZS" : "LS") + "', '" + (i % 2 ? "ZHANGSAN" : "LISI") + n + "')"));
  }
  t.Exec("COMMIT");
}

// On one core nothing is read ahead beside the program: the columns asked for come with
// the copy's own first reading, a large book's pinyin among them, and the keys after it
// are answered whole without another reading. So for books of 0, 1, 2, 3 contacts, their
// ids far apart (a large book, but for one contact) or close (a small one), with a contact
// this connection deleted after the first search or not.
TEST_F(TableCopy, OnOneCoreABooksPinyinComesWithItsFirstReading) {
  testsupport::TCopiesOnCores oneCore(1);
  const std::vector<AnsiString> shown = {"姓名", "号码1", "分组"};
  const struct {
    size_t Rows;
    bool Dead;  // a contact among them deleted after the first search
    bool Far;   // the ids far apart: a large book
  } cases[] = {{0, false, true}, {1, false, true}, {2, false, true},
               {3, false, true}, {2, true, true},  {3, false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Rows << " contacts" << (c.Dead ? ", one deleted" : "")
                                    << (c.Far ? "" : ", close ids"));
    con->Close();
    RefillBook(*this, c.Rows, c.Far ? 300000 : 1);
    if (c.Dead) Exec(GbkToUtf8("INSERT INTO book (id, 姓名, py, fullpy) VALUES (150001, '走', 'Z', 'ZOU')"));
    const int taken = TTableCache::ReadAheadsTaken();
    // The columns shown read ahead, as the program reads them.
    TTableCache::ReadAhead(HostPath(file), "book", {"id", GbkToUtf8("姓名"), GbkToUtf8("号码1"), GbkToUtf8("分组")}, "",
                           {GbkToUtf8("姓名")}, {GbkToUtf8("分组")}, {"fullpy", "py"});
    con->Open();
    ExpectSame(SearchSql({"姓名", "分组"}, "", ""));
    EXPECT_EQ(TTableCache::ReadAheadsTaken(), taken) << "rows read ahead on one core";
    if (c.Dead) con->Execute("delete from book where id = 150001");
    EXPECT_FALSE(con->TableCopy()->ReadingApart());
    qry->SetAnswerInPart(true);
    for (const char* typed : {"zh", "13", "a"}) {
      ExpectSame(SearchSql(shown, typed, ""));
      EXPECT_FALSE(qry->AnsweredInPart());
    }
    ExpectSame("select 姓名, fullpy, py, id from book order by 姓名");
    EXPECT_EQ(con->TableCopy()->Readings(), 1);
    qry->SetAnswerInPart(false);
    if (HasFatalFailure()) return;
  }
}

// The places of an order, which a search that finds few rows reads, are made in idle
// pieces of a few rows each (sixteen here: at a million contacts one piece of them all was
// 30-60 ms on a busy machine). A search that finds few after none, one, two or all of the
// pieces, or after a write that changed the order between them, finds SQLite's rows; over
// a piece's rows, a piece and one, and two pieces and one.
TEST_F(TableCopy, AnOrdersPlacesMadeInPiecesServeTheSearchesThatFindFew) {
  struct TPieces {
    TPieces() { TTableCache::SetPieceRows(16); }
    ~TPieces() { TTableCache::SetPieceRows(0); }
  } pieces;
  const std::vector<AnsiString> shown = {"姓名", "号码1", "分组"};
  for (const size_t rows : {16, 17, 33})
    for (const int ran : {0, 1, 2, 100})
      for (const bool written : {false, true}) {
        SCOPED_TRACE(testing::Message() << rows << " rows, " << ran << " pieces" << (written ? ", written" : ""));
        con->Close();
        RefillBook(*this, rows, 1);
        con->Open();
        ExpectSame(SearchSql(shown, "", ""));
        // Found nowhere: the places are made when idle.
        ExpectSame(SearchSql(shown, "qqqq", ""));
        for (int i = 0; i < ran && RunIdleWork(); ++i) {}
        if (written) con->Execute("update book set 姓名 = '阿' where id = 3");
        // One row each, of the first piece's rows and of the second's.
        for (const char* typed : {"130", "张15", "张20"}) ExpectSame(SearchSql(shown, typed, ""));
        RunAllIdleWork();
        for (const char* typed : {"130", "张20"}) ExpectSame(SearchSql(shown, typed, ""));
        if (HasFatalFailure()) return;
      }
}

// A search reads a column's texts 16 and 64 bytes a step, marks where the text searched
// for starts, and finds each place's row from the rows' places, or from the NULs before it
// where every row's text lies in order. Texts of every length around those steps, the text
// at their start, middle or end, across a step or across two columns joined, or all of it
// but one byte, with Nulls among them, texts written over and added, or few rows left to a
// second test: the copy finds SQLite's rows.
TEST_F(TableCopy, TextsFoundWhereverTheyLieAgainstTheStepsOfTheSearch) {
  Exec("CREATE TABLE steps (a VARCHAR(255), b VARCHAR(255))");
  const size_t lengths[] = {0,  1,  2,  3,  15, 16, 17, 31,  32,  33,  55,  56,  57, 58,
                            63, 64, 65, 66, 95, 96, 97, 111, 112, 113, 127, 128, 200};
  const std::string needles[] = {"QXZ", "QAZ", "QX", "Q", std::string(70, 'Q') + "XZ"};
  Exec("BEGIN");
  for (size_t i = 0; i < 1500; ++i) {
    const size_t n = lengths[i % std::size(lengths)];
    std::string a;
    for (size_t k = 0; k < n; ++k) a += static_cast<char>('A' + (i * 7 + k * 3) % 3);
    // A needle at the start, the middle or the end, cut where the text ends; none in
    // every fourth row; the second column starts with the needle's tail now and then.
    const std::string& needle = needles[i % std::size(needles)];
    if (i % 4 != 3) a.replace(std::min(n, (i * 13) % (n + 1)), needle.size(), needle);
    a.resize(std::min(a.size(), std::max<size_t>(n, 3)));
    // Now and then the needle alone, among the rows a second test is left.
    if (i % 40 == 1) a = needle;
    const std::string b = i % 5 == 0 ? "XZB" : i % 20 == 1 ? "ZC" : "B";
    Exec("INSERT INTO steps VALUES ('" + a + "', '" + b + "')");
  }
  Exec("COMMIT");
  // kSecondLater: the second column read after rows were added, so that more of its
  // rows lie in order than of the first.
  enum TBefore { kAsRead, kWithNulls, kAdded, kWrittenOver, kSecondLater };
  const struct {
    TBefore Before;
    const char* Searched;  // where the text is searched for
  } cases[] = {
      {kAsRead, "a"},        {kAsRead, "a+b"},    {kAsRead, "(b like '%B%') or (a"},
      {kWithNulls, "a"},     {kWithNulls, "a+b"}, {kAdded, "a"},
      {kAdded, "a+b"},       {kWrittenOver, "a"}, {kWrittenOver, "a+b"},
      {kSecondLater, "a+b"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Searched);
    SCOPED_TRACE(c.Before);
    con->Close();
    if (c.Before == kWithNulls) Exec("UPDATE steps SET a = NULL WHERE rowid % 7 = 0");
    // A Null leaves no row of its column in order.
    if (c.Before == kSecondLater) Exec("UPDATE steps SET a = 'A' WHERE a IS NULL");
    con->Open();
    if (c.Before == kSecondLater) {
      // The first column read with rows half a word past a word's start, the last one's
      // NUL in the second column first in a step; then rows whose second text is empty,
      // but for one that starts with the tails, so that the row before it, found in that
      // same step, lies in the next word of rows. A row found past the first column's
      // rows was once set there, beyond the bits of those rows.
      auto number = [&](const char* sql) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(raw, sql, -1, &st, nullptr);
        sqlite3_step(st);
        const int64_t n = sqlite3_column_int64(st, 0);
        sqlite3_finalize(st);
        return n;
      };
      const int64_t rows = number("select count(*) from steps");
      const int64_t fill = 1 + (32 - (rows + 1) % 64 + 64) % 64;
      for (int64_t i = 1; i < fill; ++i) Exec("insert into steps values ('A', 'B')");
      const int64_t bytes = number("select sum(length(b) + 1) from steps");
      const int64_t last = (64 - bytes % 64) % 64;
      Exec("insert into steps values ('A', '" + std::string(last ? last : 64, 'B') + "')");
      ExpectSame("select a from steps where a like '%Z%'");
      for (int i = 0; i < 40; ++i)
        con->Execute(i == 33 ? "insert into steps values ('QXQ', 'XZQXZ')" : "insert into steps values ('QXQ', '')");
    }
    ExpectSame("select a, b from steps where a like '%Z%'");
    if (c.Before == kWrittenOver) {
      con->Execute("update steps set a = 'QXZ' || a where rowid % 11 = 0");
      con->Execute("update steps set a = null where rowid % 13 = 0");
    }
    if (c.Before >= kAdded) {
      con->Execute("insert into steps values ('" + std::string(64, 'A') + "QXZ', 'B')");
      con->Execute("insert into steps values ('Q', 'XZ')");
      con->Execute("insert into steps values (null, 'QXZ')");
      con->Execute("delete from steps where rowid % 17 = 0");
    }
    // "ZX" and "QXZXZ" lie across the two columns only, the first row's among them.
    const std::string texts[] = {"QXZ", "Q", "QX", "XZ", "Z", "AQ", "QAZ", std::string(70, 'Q') + "XZ", "ZX", "QXZXZ"};
    for (const std::string& text : texts)
      // Stepped as this processor steps, and sixteen bytes at a time as others do.
      for (const bool narrow : {false, true}) {
        SCOPED_TRACE(narrow ? "narrow steps" : "this processor's steps");
        TTableCache::SetNarrowSteps(narrow);
        const bool inOr = c.Searched[0] == '(';
        ExpectSame(AnsiString("select a, b from steps where ") + c.Searched + " like '%" + text + "%'" +
                   (inOr ? ")" : ""));
        TTableCache::SetNarrowSteps(false);
        if (HasFatalFailure()) return;
      }
  }
}

// A text across two columns is looked for first where its part is rarer, at the ends of
// the first column's texts or the starts of the second's, then in the other column row by
// row or in a pass of its own: each way finds SQLite's rows.
TEST_F(TableCopy, ATextAcrossTwoColumnsIsFoundFromItsRarerSide) {
  Exec("CREATE TABLE pair (a VARCHAR(20), b VARCHAR(20))");
  Exec("BEGIN");
  for (int i = 0; i < 1500; ++i) {
    // Texts end with Y in five rows, with Z in fifteen; half the second texts start with S.
    const char* a = i % 300 == 5 ? "QY" : i % 200 == 7 || i % 200 == 8 ? "QZ" : i % 3 ? "QA" : "";
    const char* b = i % 2 ? "SB" : i % 7 ? "B" : "";
    Exec(std::string("INSERT INTO pair VALUES ('") + a + "', '" + b + "')");
  }
  Exec("COMMIT");
  // YS: the five rows' second texts looked at one by one; ZS: the second column searched
  // in a pass of its own; AS and QZS (across after QZ): from either side.
  for (const char* text : {"YS", "ZS", "AS", "QZS", "AB", "YSB", "QYS"}) {
    SCOPED_TRACE(text);
    ExpectSame(AnsiString("select a, b from pair where a+b like '%") + text + "%'");
    if (HasFatalFailure()) return;
  }
}

// A text that is not UTF-8 matches LIKE by SQLite's rules alone: searches of its column
// are SQLite's while it lies there, and the copy's again once it is replaced or deleted,
// whichever write brings or takes it.
TEST_F(TableCopy, ATextThatIsNotUtf8LeavesItsColumnToSqliteUntilItGoes) {
  const std::vector<AnsiString> shown = {"姓名", "单位", "号码1"};
  const AnsiString search = SearchSql(shown, "1", "");
  const struct {
    const char* write;
    TAnswer answer;
  } steps[] = {
      {"update book set 单位 = '1' where id = 7", kCopy},
      {"update book set 单位 = cast(x'ff31' as text) where id = 5", kSqlite},
      {"update book set 单位 = 'x' where id = 9", kSqlite},
      {"insert into book (姓名, 单位) values ('bad', cast(x'c331' as text))", kSqlite},
      {"update book set 单位 = '2' where id = 5", kSqlite},
      {"delete from book where 姓名 = 'bad'", kCopy},
      {"insert into book (姓名, 号码1) values ('新', '1')", kCopy},
      {"update book set 单位 = null where id = 7", kCopy},
  };
  ExpectSameRowIds(search, kCopy);
  for (const auto& step : steps) {
    SCOPED_TRACE(step.write);
    con->Execute(step.write);
    ExpectSameRowIds(search, step.answer);
    if (HasFatalFailure()) return;
  }
}

// Texts as a first reading finds them (read ahead or not), UTF-8 or not by SQLite's reading
// of them, in the first row or the last, beside a blob or not: a column holding one that
// is not is searched by SQLite, one of valid texts by the copy.
TEST_F(TableCopy, TextsReadFirstAreTakenAsUtf8ExactlyWhenTheyAre) {
  const AnsiString search = SearchSql({"姓名", "单位", "号码1"}, "1", "");
  const struct {
    const char* hex;
    bool utf8;
  } cases[] = {
      {"31323334353637383930", true},
      {"3132333435363738ff", false},
      {"31323334353637e5bca0", true},
      {"31323334353637c3a9", true},
      {"31323334353637c3", false},
      {"e5bca0e5bc", false},
      {"e5bca0e5", false},
      {"e08080", false},
      {"e0a080", true},
      {"eda080", false},
      {"efbfbf", true},
      {"e5bc31", false},
      {"f09f9880", true},
      {"f4908080", false},
      {"c0b1", false},
      {"31e5bca0313233343536373839", true},
  };
  std::vector<std::string> columns;
  for (const char* name : {"id", "姓名", "单位", "号码1"}) columns.push_back(GbkToUtf8(name));
  int round = 0;
  for (const auto& c : cases) {
    for (const bool ahead : {false, true}) {
      SCOPED_TRACE(std::string(c.hex) + (ahead ? " read ahead" : ""));
      const std::string row = ++round % 2 ? "1" : "(select max(id) from book)";
      Exec(GbkToUtf8("update book set 单位 = cast(x'") + c.hex + "' as text) where id = " + row);
      // A blob, which is no text, beside it.
      Exec(GbkToUtf8("update book set 单位 = ") + (round % 3 ? "'x'" : "x'ff31'") + " where id = 2");
      con->Close();
      const int taken = TTableCache::ReadAheadsTaken();
      if (ahead) TTableCache::ReadAhead(HostPath(file), "book", columns, "", {columns[1]});
      con->Open();
      ExpectSameRowIds(search, c.utf8 ? kCopy : kSqlite);
      EXPECT_EQ(TTableCache::ReadAheadsTaken(), taken + (ahead ? 1 : 0));
      if (HasFatalFailure()) return;
      Exec(GbkToUtf8("update book set 单位 = null where id = ") + row);
    }
  }
}

// Records of one result written over by the next: a record appended to the smaller
// result shows what was typed into it, and so does the whole list after it. (Before,
// it showed the contact whose record it took over.)
TEST_F(TableCopy, ARecordAppendedToAResultShowsItsOwnValues) {
  const std::vector<AnsiString> shown = {"姓名", "号码1"};
  for (const char* before : {"", "1", "13"}) {
    SCOPED_TRACE(before);
    ViaQuery(SearchSql(shown, before, ""));
    ViaQuery(SearchSql(shown, "z", ""));
    const AnsiString name = AnsiString("新") + before + "x";
    qry->Append();
    qry->FieldByName("姓名")->SetAsString(name);
    qry->FieldByName("号码1")->SetAsString("4321");
    qry->Post();
    EXPECT_EQ(qry->FieldByName("姓名")->AsString(), name);
    EXPECT_EQ(qry->FieldByName("号码1")->AsString(), "4321");
    ExpectSame(SearchSql(shown, "", ""));
  }
}

// A result large enough to have its records made in parts side by side: every record in
// its place with its own values, a bookmark in each part leads back to its record, and a
// record appended to a smaller result that took over a large one's records shows its
// own values, then the contact of the next large result that takes it over.
TEST_F(TableCopy, ALargeResultsRecordsAreEachInTheirPlace) {
  Exec("BEGIN");
  for (int i = 0; i < 40000; ++i)
    Exec(GbkToUtf8("INSERT INTO book (姓名,号码1) VALUES ('n" + IntToStr(i) + "','" + IntToStr(1000000000 + i) + "')"));
  Exec("COMMIT");
  const std::vector<AnsiString> shown = {"姓名", "号码1"};
  auto expectBookmarksLead = [this] {
    std::vector<std::pair<int, TBookmark>> marks;
    for (int at : {1, 16385, 30000, qry->RecordCount()}) {
      qry->SetRecNo(at);
      marks.emplace_back(at, qry->GetBookmark());
    }
    qry->First();
    for (const auto& [at, mark] : marks) {
      qry->GotoBookmark(mark);
      EXPECT_EQ(qry->RecNo(), at);
    }
  };
  ExpectSame(SearchSql(shown, "", ""));
  expectBookmarksLead();
  ExpectSame(SearchSql(shown, "z", ""));
  qry->Append();
  qry->FieldByName("姓名")->SetAsString("新");
  qry->FieldByName("号码1")->SetAsString("4321");
  qry->Post();
  EXPECT_EQ(qry->FieldByName("姓名")->AsString(), "新");
  // Fewer rows than the whole list: the records of the one before serve again.
  ExpectSame(SearchSql(shown, "100", ""));
  ASSERT_GT(qry->RecordCount(), 40000);
  ASSERT_LT(qry->RecordCount(), 41500);
  expectBookmarksLead();
  ExpectSame(SearchSql(shown, "", ""));
}

// Records made ahead for a large result (as while the start-up waits for the rows read
// ahead) serve the result they are large enough for, with room for records added after;
// too few are left to a later one. (More rows than the order sorts by a byte a pass.)
// A reading of a large table gives back the room reserved past its rows (its arrays lie
// in large pages): the rows read keep every byte, the last text its terminator, and rows
// written then, appended or written over, go into that room; read ahead or by a search.
TEST_F(TableCopy, RowsWrittenAfterALargeReadingGaveItsRoomBackMatchSqlite) {
  Exec(
      GbkToUtf8("INSERT INTO book (姓名,号码1,分组) WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n"
                " WHERE i < 29999) SELECT 'n' || i, CAST(1000000000 + i AS TEXT), 'g' || (i % 7) FROM n"));
  const std::vector<AnsiString> shown = {"姓名", "号码1", "分组"};
  for (const bool ahead : {false, true}) {
    SCOPED_TRACE(ahead);
    con->Close();
    if (ahead)
      TTableCache::ReadAhead(HostPath(file), "book", {"id", GbkToUtf8("姓名"), GbkToUtf8("号码1")}, "",
                             {GbkToUtf8("姓名")}, {GbkToUtf8("分组")});
    con->Open();
    ExpectSame(SearchSql(shown, "", ""));
    ExpectSame(SearchSql(shown, "n2999", ""));
    AnsiString added = "insert into book (姓名, 号码1) values ";
    for (int i = 0; i < 300; ++i)
      added += AnsiString(i ? ", " : "") + "('added" + IntToStr(i + (ahead ? 1000 : 0)) + "', '" +
               IntToStr(1390000 + i) + "')";
    con->Execute(added);
    con->Execute("update book set 号码1 = '1' || 号码1 || '9', 分组 = 'moved' where id % 97 = 0");
    ExpectSame(SearchSql(shown, "", ""));
    ExpectSame(SearchSql(shown, "added", ""));
    ExpectSame(SearchSql(shown, "9", "moved"));
    ExpectSame("select distinct 分组 from book");
    if (HasFatalFailure()) return;
  }
}

// A result larger than the records the copy makes at once keeps its bookmarks and its
// numbers past them, and takes an appended record. (More rows than the order sorts by a
// byte a pass.)
TEST_F(TableCopy, ALargeResultKeepsItsBookmarksAndTakesAnAppend) {
  Exec(
      GbkToUtf8("INSERT INTO book (姓名,号码1) WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n"
                " WHERE i < 65999) SELECT 'n' || i, CAST(1000000000 + i AS TEXT) FROM n"));
  const AnsiString all = SearchSql({"姓名", "号码1"}, "", "");
  const int rows = static_cast<int>(ViaSqlite(all).size());
  ExpectSame(all);
  if (HasFatalFailure()) return;
  std::vector<std::pair<int, TBookmark>> marks;
  for (int at : {1, 8193, rows}) {
    qry->SetRecNo(at);
    marks.emplace_back(at, qry->GetBookmark());
  }
  qry->Append();
  qry->FieldByName("姓名")->SetAsString("新");
  qry->FieldByName("号码1")->SetAsString("4321");
  qry->Post();
  EXPECT_EQ(qry->FieldByName("姓名")->AsString(), "新");
  EXPECT_EQ(qry->RecordCount(), rows + 1);
  for (const auto& [at, mark] : marks) {
    qry->GotoBookmark(mark);
    EXPECT_EQ(qry->RecNo(), at);
  }
}

// The pinyin order three ways: the collation SQLite sorts with, the sort keys of the
// copy, and (for texts of the code page) the order of the data sets; without ranks
// (code page order) and with ranks given to some characters.
class PinyinOrder : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    if (!GetParam()) return;
    // 阿 last, 王 before 张 and 章, which read alike; the other characters keep none.
    std::vector<uint16_t> ranks(126 * 191);
    auto cell = [](const char* utf8) {
      const AnsiString g = Utf8ToGbk(std::string(utf8));
      return (static_cast<unsigned char>(g[0]) - 0x81) * 191 + (static_cast<unsigned char>(g[1]) - 0x40);
    };
    ranks[static_cast<size_t>(cell("\xE9\x98\xBF"))] = 9;
    ranks[static_cast<size_t>(cell("\xE7\x8E\x8B"))] = 3;
    ranks[static_cast<size_t>(cell("\xE5\xBC\xA0"))] = 5;
    ranks[static_cast<size_t>(cell("\xE7\xAB\xA0"))] = 5;
    SetTextSortRanks(ranks);
  }
  void TearDown() override { SetTextSortRanks({}); }
};

TEST_P(PinyinOrder, CollationSortKeysAndCodePageAgree) {
  // UTF-8: 张, 章, 王, 阿, €, a Korean syllable and an emoji (neither in the code page),
  // then malformed bytes.
  const char* const pieces[] = {"a",
                                "A",
                                "b",
                                "Z",
                                "z",
                                "1",
                                " ",
                                "_",
                                "\x7F",
                                "\xE5\xBC\xA0",
                                "\xE7\xAB\xA0",
                                "\xE7\x8E\x8B",
                                "\xE9\x98\xBF",
                                "\xE2\x82\xAC",
                                "\xEA\xB0\x80",
                                "\xF0\x9F\x98\x80",
                                "\xFF",
                                "\xC3",
                                "\xE4\xB8",
                                "\x80"};
  std::mt19937 rng(5);
  auto text = [&] {
    std::string t;
    // Now and then a text longer than a name.
    const int len = static_cast<int>(rng() % 16 == 0 ? 8 + rng() % 40 : rng() % 5);
    for (int k = 0; k < len; ++k) t += pieces[rng() % 20];
    return t;
  };
  auto sign = [](int v) { return (v > 0) - (v < 0); };
  for (int i = 0; i < 20000; ++i) {
    const std::string a = text(), b = i % 7 ? text() : a + text();
    std::string ka, kb;
    AppendPinyinSortKey(ka, a.data(), a.size());
    AppendPinyinSortKey(kb, b.data(), b.size());
    // A sort's first bytes of a key are those of the whole key.
    for (const std::string* k : {&ka, &kb}) {
      const std::string tagged = "\x02" + *k + std::string(8, '\0');
      uint64_t head = 0;
      for (size_t i = 0; i < 8; ++i) head = (head << 8) | static_cast<unsigned char>(tagged[i]);
      const std::string& text = k == &ka ? a : b;
      ASSERT_EQ(PinyinSortKeyHead('\x02', text.data(), text.size()), head) << text;
    }
    const int c = CompareUtf8AsGbk(a.data(), a.size(), b.data(), b.size());
    ASSERT_EQ(sign(c), sign(ka.compare(kb))) << a << " / " << b;
    ASSERT_EQ(sign(c), -sign(CompareUtf8AsGbk(b.data(), b.size(), a.data(), a.size())));
    const AnsiString ga = Utf8ToGbk(a), gb = Utf8ToGbk(b);
    if (GbkToUtf8(ga) == a && GbkToUtf8(gb) == b) {
      ASSERT_EQ(sign(c), sign(CompareCollatedText(ga, gb))) << a << " / " << b;
    }
  }
}

TEST_P(PinyinOrder, RanksOrderFirstAndCodesOnlyBetweenTextsOfEqualRanks) {
  struct Case {
    const char* a;
    const char* b;
    int coded, ranked;  // the sign of a against b
  };
  // 张 D5C5, 章 D5C2, 王 CDF5, 阿 B0A2.
  const Case cases[] = {
      {"\xE9\x98\xBF", "\xE7\x8E\x8B", -1, 1},              // 阿 / 王
      {"\xE5\xBC\xA0\xE5\xBC\xA0", "\xE7\xAB\xA0", 1, 1},   // 张张 / 章
      {"\xE5\xBC\xA0", "\xE7\xAB\xA0\xE7\xAB\xA0", 1, -1},  // 张 / 章章
      {"\xE5\xBC\xA0"
       "a",
       "\xE7\xAB\xA0"
       "A",
       1, 1},                                    // 张a / 章A
      {"z", "\xE9\x98\xBF", -1, -1},             // letters first
      {"\xE2\x82\xAC", "\xE7\x8E\x8B", -1, -1},  // € has no rank
      {"\xE5\xBC\xA0"
       "A",
       "\xE5\xBC\xA0"
       "a",
       0, 0},  // without case
  };
  auto sign = [](int v) { return (v > 0) - (v < 0); };
  for (const Case& c : cases) {
    const int want = GetParam() ? c.ranked : c.coded;
    EXPECT_EQ(sign(CompareUtf8AsGbk(c.a, strlen(c.a), c.b, strlen(c.b))), want) << c.a << " / " << c.b;
    EXPECT_EQ(sign(CompareCollatedText(Utf8ToGbk(std::string(c.a)), Utf8ToGbk(std::string(c.b)))), want)
        << c.a << " / " << c.b;
  }
}

INSTANTIATE_TEST_SUITE_P(CodesAndRanks, PinyinOrder, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Ranked" : "CodeOrder"; });

}  // namespace
