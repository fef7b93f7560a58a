// ADO on SQLite: the contact book's statements on a real database file.
#include "platform/core/encoding.h"
#include "platform/core/idlework.h"
#include "platform/core/owned.h"
#include "platform/data/adodb.h"
#include "platform/data/dbfile.h"
#include "platform/data/jetsql.h"
#include "platform/data/sidecheck.h"
#include "platform/data/sqlitetext.h"
#include "platform/data/storedwidths.h"
#include "platform/data/tablecache.h"
#include "platform/data/tablecache_text.h"
#include "platform/data/workbook.h"
#include "tests/support/data/database.h"
#include "tests/support/quiet_fork.h"
#include "tests/support/tempdir.h"
#include "tests/support/utf8_forms.h"

#include <gtest/gtest.h>
#include <iconv.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using testsupport::TTempDir;

// The contact book's two tables as far as its statements reach them: text compares
// without case, as Jet's does; fieldset says which columns the search shows and reads.
const char* const kSchema =
    "CREATE TABLE book (id INTEGER PRIMARY KEY AUTOINCREMENT, 姓名 VARCHAR(50) NOT NULL COLLATE NOCASE UNIQUE,"
    " 单位 VARCHAR(100) COLLATE NOCASE, 号码1 VARCHAR(50) COLLATE NOCASE, 号码2 VARCHAR(50) COLLATE NOCASE,"
    " 号码3 VARCHAR(50) COLLATE NOCASE, 号码4 VARCHAR(50) COLLATE NOCASE, Homepage VARCHAR(255) COLLATE NOCASE,"
    " 分组 VARCHAR(50) COLLATE NOCASE, py VARCHAR(50) COLLATE NOCASE, fullpy VARCHAR(255) COLLATE NOCASE);"
    "CREATE TABLE fieldset (Field_Name VARCHAR(50) NOT NULL COLLATE NOCASE PRIMARY KEY, DispName VARCHAR(50),"
    " width INTEGER, IFDisp BIT NOT NULL DEFAULT 0, show_order INTEGER);"
    "INSERT INTO fieldset VALUES ('姓名', '姓名', 80, 1, 1), ('号码1', '手机', 110, 1, 2),"
    " ('号码2', '办公电话', 110, 1, 3), ('号码3', '住宅电话', 110, 1, 4), ('单位', '单位', 150, 1, 5),"
    " ('号码4', '号码4', 110, 0, 8);";

AnsiString ConnectionStringFor(const AnsiString& file) {
  return "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + file +
         ";Persist Security Info=false;Jet OLEDB:Database Password=";
}

struct Contact {
  const char* name;
  const char* py;  // null: not converted yet
  const char* fullpy;
  const char* phone1;
  const char* phone2;
  const char* phone4;  // a column that is not displayed
  const char* group;
};

const Contact kContacts[] = {
    {"张三", "ZS", "ZHANGSAN", "13800001111", nullptr, nullptr, "同事"},
    {"赵六", "ZL", "ZHAOLIU", nullptr, "13900002222", nullptr, "同事"},
    {"阿明", "AM", "AMING", "02088886666", nullptr, nullptr, "朋友"},
    {"李四", nullptr, nullptr, "5550000", nullptr, "77777", "朋友"},
    {"Tom", "TOM", "TOM", "4412345", nullptr, nullptr, nullptr},
};

struct ContactBook : ::testing::Test {
  TTempDir dir;
  AnsiString dbFile = dir.File("Callmere.mdb");
  TADOConnection* con1 = new TADOConnection(nullptr);
  TADOQuery* qry = new TADOQuery(nullptr);

  void SetUp() override {
    testsupport::CreateDatabase(dbFile, kSchema);
    con1->SetName("con1");
    con1->SetLoginPrompt(false);
    con1->SetMode(cmShareDenyNone);
    con1->SetConnectionString(ConnectionStringFor(dbFile));
    con1->Open();
    qry->SetName("qry");
    qry->SetConnection(con1);
    qry->SetCursorType(ctStatic);
    TADOQuery* q = Query("select * from book where 1=2;");
    for (const Contact& c : kContacts) {
      q->Append();
      q->FieldByName("姓名")->SetAsString(c.name);
      auto put = [&](const char* field, const char* v) {
        if (v) q->FieldByName(field)->SetAsString(v);
      };
      put("py", c.py);
      put("fullpy", c.fullpy);
      put("号码1", c.phone1);
      put("号码2", c.phone2);
      put("号码4", c.phone4);
      put("分组", c.group);
      q->Post();
    }
    q->Free();
  }
  void TearDown() override {
    qry->Free();
    con1->Free();
  }

  TADOQuery* Query(const AnsiString& sql) {
    TADOQuery* q = new TADOQuery(nullptr);
    q->SetConnection(con1);
    q->SQL()->SetText(sql);
    q->Open();
    return q;
  }

  // The select list and the search statement, built as the search box builds them.
  AnsiString BuildSelectList() {
    TADOQuery* q = Query("select Field_Name from FieldSet  where iFDisp order by show_order");
    AnsiString l;
    for (; !q->Eof(); q->Next()) l += q->FieldByName("Field_Name")->AsString() + ",";
    q->Free();
    return l + "id ";
  }
  AnsiString BuildSearchSql(const AnsiString& t, int groupIndex, const AnsiString& g, bool showAll = true) {
    const AnsiString l = BuildSelectList();
    if (!Trim(t).empty()) {
      TADOQuery* q = Query("select Field_Name from FieldSet where iFDisp");
      AnsiString c;
      for (; !q->Eof(); q->Next()) c += " (" + q->FieldByName("Field_Name")->AsString() + " like '%" + t + "%') or ";
      q->Free();
      c = c.substr(0, c.size() - 4);
      const AnsiString u = UpperCase(t);
      if (groupIndex == 0)
        return "select " + l + "from book where (fullpy+py like '%" + u + "%') or " + c + " order by 姓名";
      return "select " + l + "from book where ((fullpy+py like '%" + u + "%') or " + c + ") and (分组='" + g +
             "') order by 姓名";
    }
    if (showAll) {
      if (groupIndex == 0) return "select " + l + "from book order by 姓名";
      return "select " + l + "from book where 分组='" + g + "' order by 姓名";
    }
    return "select " + l + "from book where 1=2";
  }
  std::vector<AnsiString> Search(const AnsiString& t, int groupIndex = 0, const AnsiString& g = "全部",
                                 bool showAll = true) {
    qry->Close();
    qry->SQL()->SetText(BuildSearchSql(t, groupIndex, g, showAll));
    qry->Open();
    std::vector<AnsiString> names;
    for (qry->First(); !qry->Eof(); qry->Next()) names.push_back(qry->FieldByName("姓名")->AsString());
    return names;
  }
  int CountRows(const AnsiString& where = "") {
    TADOQuery* q = Query("select count(*) as n from book " + where);
    int n = q->FieldByName("n")->AsInteger();
    q->Free();
    return n;
  }
};

using Names = std::vector<AnsiString>;

TEST_F(ContactBook, SearchStatementsReturnWhatJetWould) {
  EXPECT_EQ(BuildSelectList(), "姓名,号码1,号码2,号码3,单位,id ");
  struct Case {
    const char* text;
    int group;
    const char* groupName;
    Names expected;
  };
  const std::vector<Case> cases = {
      // Empty box: everything, names in pinyin order (Latin letters first).
      {"", 0, "全部", {"Tom", "阿明", "李四", "张三", "赵六"}},
      {"zs", 0, "全部", {"张三"}},                         // initials through py
      {"zhangsan", 0, "全部", {"张三"}},                   // full pinyin through fullpy
      {"0000", 0, "全部", {"李四", "张三", "赵六"}},       // any displayed number
      {"li", 0, "全部", {"赵六"}},                         // ZHAOLIU; 李四 has no pinyin yet
      {"0", 0, "全部", {"阿明", "李四", "张三", "赵六"}},  // never a numeric 0 from fullpy+py
      {"tom", 0, "全部", {"Tom"}},                         // LIKE without case
      {"77777", 0, "全部", {}},                            // only in a hidden column
      {"", 1, "同事", {"张三", "赵六"}},
      {"13", 1, "同事", {"张三", "赵六"}},
      {"13", 2, "朋友", {}},
      {" 0000 ", 0, "全部", {}},  // inner and outer blanks stay
  };
  for (const Case& c : cases)
    EXPECT_EQ(Search(c.text, c.group, c.groupName), c.expected) << c.text << "/" << c.groupName;
  EXPECT_TRUE(Search("", 0, "全部", false).empty());
  EXPECT_FALSE(qry->Active() && qry->RecordCount() != 0);

  // The result's columns, as the grid will map them.
  Search("zs");
  ASSERT_EQ(qry->FieldCount(), 6);
  EXPECT_EQ(qry->Fields()->Fields(5)->FieldName(), "id");
  EXPECT_TRUE(Is<TAutoIncField>(qry->FieldByName("id")));
  EXPECT_TRUE(Is<TStringField>(qry->FieldByName("号码1")));
  EXPECT_EQ(qry->FieldByName("号码1")->Size(), 50);

  // Groups as the group box loads them.
  TADOQuery* q = Query("select distinct 分组 from book");
  Names groups;
  for (; !q->Eof(); q->Next())
    if (!q->FieldByName("分组")->AsString().empty()) groups.push_back(q->FieldByName("分组")->AsString());
  q->Free();
  std::sort(groups.begin(), groups.end());
  EXPECT_EQ(groups, (Names{"朋友", "同事"}));
}

TEST_F(ContactBook, QuoteInTheSearchTextIsADatabaseError) {
  EXPECT_THROW(Search("o'neil"), EDatabaseError);
  EXPECT_FALSE(qry->Active());
}

TEST_F(ContactBook, SecondContactWithTheSameNameIsRefused) {
  TADOQuery* q = Query("select * from book where 1=2;");
  q->SetName("qry1");
  EXPECT_TRUE(q->CanModify());
  q->Append();
  q->FieldByName("姓名")->SetAsString("张三");
  q->FieldByName("号码1")->SetAsString("999");
  EXPECT_THROW(q->Post(), EDatabaseError);
  EXPECT_EQ(q->State(), dsInsert);  // still being edited
  EXPECT_EQ(CountRows("where 姓名='张三'"), 1);
  EXPECT_EQ(CountRows("where 号码1='999'"), 0);

  // Corrected, the same record saves and gets its number from the database.
  q->FieldByName("姓名")->SetAsString("张三2");
  q->Post();
  EXPECT_EQ(q->State(), dsBrowse);
  EXPECT_FALSE(q->FieldByName("id")->IsNull());
  EXPECT_EQ(CountRows("where 号码1='999'"), 1);
  // Names compare without case, as Jet's do.
  q->Append();
  q->FieldByName("姓名")->SetAsString("TOM");
  EXPECT_THROW(q->Post(), EDatabaseError);
  q->Cancel();
  q->Free();
}

TEST_F(ContactBook, EditsAndDeletesAreWrittenToTheTable) {
  TADOQuery* q = Query("select * from book where 姓名='张三'");
  ASSERT_EQ(q->RecordCount(), 1);
  q->Edit();
  q->FieldByName("号码3")->SetAsString("12345");
  q->Post();
  q->Free();
  EXPECT_EQ(CountRows("where 号码3='12345' and 姓名='张三'"), 1);

  // Editing an empty result starts a new record, as the edit dialog relies on.
  q = Query("select * from book where 姓名='nobody'");
  q->Edit();
  EXPECT_EQ(q->State(), dsInsert);
  q->Cancel();
  q->Free();

  Search("");
  ASSERT_TRUE(qry->Locate("姓名", Variant("李四"), {}));
  qry->Delete();
  EXPECT_EQ(qry->FieldByName("姓名")->AsString(), "张三");  // the neighbour
  EXPECT_EQ(CountRows(), 4);

  // A result over an expression cannot be written.
  q = Query("select count(*) as n from book");
  EXPECT_FALSE(q->CanModify());
  EXPECT_THROW(q->Edit(), EDatabaseError);
  q->Free();
}

// Row after row edited in the same columns runs one statement kept prepared: a row the
// name's uniqueness refuses leaves it ready for the next, in a transaction and out, and
// the connection closes and opens again with it kept.
TEST_F(ContactBook, RowAfterRowEditedSurvivesARefusedRow) {
  for (const bool inTransaction : {false, true}) {
    SCOPED_TRACE(inTransaction);
    if (inTransaction) con1->BeginTrans();
    TADOQuery* q = Query("select * from book order by id");
    int refused = 0;
    for (q->First(); !q->Eof(); q->Next()) {
      const AnsiString name = q->FieldByName("姓名")->AsString();
      q->Edit();
      // The third row takes the last row's name, not yet changed in this pass.
      q->FieldByName("姓名")->SetAsString(q->RecNo() == 3 ? AnsiString(inTransaction ? "Tom+" : "Tom") : name + "+");
      q->FieldByName("py")->SetAsString("P");
      try {
        q->Post();
      } catch (EDatabaseError&) {
        ++refused;
        q->Cancel();
      }
    }
    q->Free();
    if (inTransaction) con1->CommitTrans();
    EXPECT_EQ(refused, 1);
    EXPECT_EQ(CountRows("where py='P'"), 4);
    con1->Close();
    con1->Open();
    EXPECT_EQ(CountRows(), 5);
  }
  EXPECT_EQ(CountRows("where 姓名 like '%++'"), 4);
  EXPECT_EQ(CountRows("where 姓名='阿明'"), 1);
}

TEST_F(ContactBook, SortReordersInMemoryAndKeepsTheCurrentRecord) {
  qry->SQL()->SetText("select 姓名,号码1,分组,id from book");
  qry->Open();
  TDataSource* src = new TDataSource(nullptr);
  src->SetDataSet(qry);
  int changes = 0;
  src->OnDataChange = [&](TObject*, TField*) { ++changes; };
  ASSERT_TRUE(qry->Locate("姓名", Variant("张三"), {}));
  changes = 0;

  qry->SetSort("[姓名] DESC");
  EXPECT_EQ(qry->FieldByName("姓名")->AsString(), "张三");
  EXPECT_EQ(qry->RecNo(), 2);
  EXPECT_EQ(changes, 1);
  Names order;
  for (qry->First(); !qry->Eof(); qry->Next()) order.push_back(qry->FieldByName("姓名")->AsString());
  EXPECT_EQ(order, (Names{"赵六", "张三", "李四", "阿明", "Tom"}));

  // Null first; equal keys keep the order they had (stable).
  qry->SetSort("号码1, [分组] DESC");
  order.clear();
  for (qry->First(); !qry->Eof(); qry->Next()) order.push_back(qry->FieldByName("姓名")->AsString());
  EXPECT_EQ(order, (Names{"赵六", "阿明", "张三", "Tom", "李四"}));
  qry->SetSort("分组");
  order.clear();
  for (qry->First(); !qry->Eof(); qry->Next()) order.push_back(qry->FieldByName("姓名")->AsString());
  EXPECT_EQ(order, (Names{"Tom", "阿明", "李四", "张三", "赵六"}));  // 朋友 (peng) before 同事 (tong)

  EXPECT_THROW(qry->SetSort("[nope]"), EDatabaseError);
  EXPECT_THROW(qry->SetSort("[姓名] upward"), EDatabaseError);
  EXPECT_EQ(qry->Sort(), AnsiToWide("分组"));
  qry->SetSort("");
  EXPECT_EQ(qry->FieldByName("姓名")->AsString(), "赵六");  // statement order again, same record
  qry->First();
  EXPECT_EQ(qry->FieldByName("姓名")->AsString(), "张三");
  src->Free();

  // A name holding "]" is written with the bracket doubled.
  TADOQuery* q = Query("select 姓名 as \"a]b\" from book");
  q->SetSort("[a]]b] DESC");
  q->First();
  EXPECT_EQ(q->FieldByName("a]b")->AsString(), "赵六");
  q->Free();
}

TEST_F(ContactBook, SelectIntoExcelWritesTheWorkbook) {
  const AnsiString file = dir.File("导出.xls");
  const char* cols = "姓名,号码1,号码2,号码3,号码4,homepage,单位,分组";
  EXPECT_EQ(con1->Execute(AnsiString("select ") + cols + " into [excel 8.0;database=" + file +
                          "].[塔维智能电话本] from book"),
            5);
  TWorkbook book = TWorkbook::LoadFromFile(file);
  const TWorksheet* sheet = book.FindSheet("塔维智能电话本");
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheet->Text(1, 1), "姓名");
  EXPECT_EQ(sheet->Text(1, 6), "Homepage");  // the column's own name
  EXPECT_EQ(sheet->Text(1, 8), "分组");
  EXPECT_EQ(sheet->RowCount(), 6);
  EXPECT_EQ(sheet->Text(2, 1), "张三");
  EXPECT_EQ(sheet->Text(2, 2), "13800001111");
  EXPECT_EQ(sheet->Cell(2, 2).Kind, ckText);  // numbers stored as text stay text
  EXPECT_EQ(sheet->Text(2, 8), "同事");

  const AnsiString tmpl = dir.File("空白模板.xls");
  con1->Execute(AnsiString("select ") + cols + " into [excel 8.0;database=" + tmpl +
                "].[塔维智能电话本导入模板] from book where 1=2");
  TWorkbook empty = TWorkbook::LoadFromFile(tmpl);
  ASSERT_NE(empty.FindSheet("塔维智能电话本导入模板"), nullptr);
  EXPECT_EQ(empty.FindSheet("塔维智能电话本导入模板")->RowCount(), 1);
  EXPECT_EQ(empty.FindSheet("塔维智能电话本导入模板")->ColCount(), 8);
}

TEST_F(ContactBook, StatementsOfTheOtherDialogs) {
  // Settings: fieldset is edited in place.
  TADOQuery* aq = Query("select * from fieldset");
  EXPECT_TRUE(Is<TBooleanField>(aq->FieldByName("IFDisp")));
  EXPECT_TRUE(Is<TIntegerField>(aq->FieldByName("width")));
  ASSERT_TRUE(aq->Locate("Field_name", Variant("号码4"), {}));
  aq->Edit();
  aq->FieldByName("ifDisp")->SetAsBoolean(true);
  aq->FieldByName("Show_Order")->SetAsInteger(6);
  aq->Post();
  aq->Free();
  EXPECT_EQ(BuildSelectList(), "姓名,号码1,号码2,号码3,单位,号码4,id ");
  EXPECT_EQ(Search("77777"), (Names{"李四"}));

  // The name list of the selection dialog, in full-pinyin order (Null first).
  TADOQuery* q = Query("select 姓名 from book order by Fullpy");
  Names names;
  for (; !q->Eof(); q->Next()) names.push_back(q->FieldByName("姓名")->AsString());
  q->Free();
  EXPECT_EQ(names, (Names{"李四", "阿明", "Tom", "张三", "赵六"}));

  // Pinyin for all: every row edited and posted in turn.
  q = Query("select id,姓名,fullpy,py from book");
  for (; !q->Eof(); q->Next()) {
    q->Edit();
    q->FieldByName("py")->SetAsString(UpperCase(q->FieldByName("姓名")->AsString().substr(0, 1)));
    q->Post();
  }
  q->Free();
  EXPECT_EQ(CountRows("where py is null"), 0);

  // Import: delete everything first, then post row by row.
  EXPECT_EQ(con1->Execute("delete from book"), 5);
  EXPECT_EQ(CountRows(), 0);
}

TEST(JetTranslation, Forms) {
  auto text = [](const std::string& n) { return n == "fullpy" || n == "py" || n == "name"; };
  struct Case {
    const char* jet;
    const char* sqlite;
  };
  const Case cases[] = {
      {"select a from t where fullpy+py like '%Z%'", "select a from t where fullpy||py like '%Z%'"},
      {"select n+1 from t", "select n+1 from t"},
      {"select 'a' + name from t", "select 'a' || name from t"},
      {"select * from t order by name", "select * from t order by name COLLATE PINYIN"},
      {"select * from t order by [name] desc, 2",
       "select * from t order by [name] COLLATE PINYIN desc, 2 COLLATE PINYIN"},
      {"select top 5 * from t;", "select   * from t LIMIT 5"},
      {"select * from t where d = #3/15/2024#", "select * from t where d = '2024-03-15'"},
      {"select * from t where s = \"it's\"", "select * from t where s = 'it''s'"},
      {"select * from t where s = 'a+b' order by x collate nocase",
       "select * from t where s = 'a+b' order by x collate nocase"},
      {"select [a]]b\"] from [t]", "select \"a]b\"\"\" from [t]"},
  };
  for (const Case& c : cases) EXPECT_EQ(TranslateJetSql(c.jet, text, false).Sql, c.sqlite) << c.jet;

  TJetStatement into = TranslateJetSql("select a,b into [excel 8.0;database=C:\\x y.xls].[表] from t", text, false);
  EXPECT_TRUE(into.IntoWorkbook);
  EXPECT_EQ(into.IntoFile, "C:\\x y.xls");
  EXPECT_EQ(into.IntoSheet, "表");
  EXPECT_EQ(Trim(into.Sql), "select a,b   from t");

  EXPECT_TRUE(TranslateJetSql("select * from book where 1=2;", text, false).SingleTable);
  EXPECT_FALSE(TranslateJetSql("select distinct a from book", text, false).SingleTable);
  EXPECT_FALSE(TranslateJetSql("select * from a, b", text, false).SingleTable);
  EXPECT_FALSE(TranslateJetSql("select a, count(*) from t group by a", text, false).SingleTable);
  TJetStatement p = TranslateJetSql("select * from t where a=:first and b=:second", text, true);
  EXPECT_EQ(p.Sql, "select * from t where a=? and b=?");
  EXPECT_EQ(p.ParamNames, (std::vector<AnsiString>{"first", "second"}));
}

// Statements of one shape differ only in the literals after their WHERE, which cannot
// change the result's columns; where a literal could, or the text cannot be told, there
// is no shape.
TEST(JetTranslation, StatementShapes) {
  const struct {
    const char *a, *b;
    bool same;
  } cases[] = {
      {"select a from t where a like '%x%' order by a", "select a from t where a like '%yz%' order by a", true},
      {"select a from t where a = 'it''s' or b = ''", "select a from t where a = 'q' or b = 'r''s'", true},
      {"select 'x' from t where a = 'p'", "select 'y' from t where a = 'p'", false},
      {"select a from 'x' where a = 'p'", "select a from 'y' where a = 'p'", false},
      {"select a, b from t where a = 'p'", "select a from t where a = 'p'", false},
      {"select (select c from u where d = 'x') from t", "select (select c from u where d = 'y') from t", false},
      {"select \"where\" from t where a = 'p'", "select \"where\" from t where a = 'q'", true},
      {"select somewhere from t", "select somewhere from t", true},
  };
  for (const auto& c : cases) {
    const std::string a = StatementShape(c.a), b = StatementShape(c.b);
    EXPECT_FALSE(a.empty()) << c.a;
    EXPECT_EQ(a == b, c.same) << c.a << " | " << c.b;
  }
  for (const char* none : {"select a from t where a = 'p' union select 'q' from u",
                           "select a from t where a in (select 'b' from u)", "select a from t where a = 'p",
                           "select [a from t", "select a from t -- 'x'", "select a /* 'x' */ from t where b = 'c'"})
    EXPECT_EQ(StatementShape(none), "") << none;
}

// A search of the shape run before takes the columns it found then only while nothing
// could have changed them: a column added by another connection, a temporary table that
// hides the book's name.
TEST_F(ContactBook, AStatementOfTheSameShapeIsDescribedAgainAfterTheSchemaChanges) {
  TADOConnection* other = new TADOConnection(nullptr);
  other->SetConnectionString(ConnectionStringFor(dbFile));
  other->Open();
  auto fields = [&](const char* typed) {
    qry->Close();
    qry->SQL()->SetText(AnsiString("select * from book where 姓名 like '%") + typed + "%'");
    qry->Open();
    std::vector<AnsiString> names;
    for (int i = 0; i < qry->FieldCount(); ++i) names.push_back(qry->Fields()->Fields(i)->FieldName());
    return names;
  };
  const std::vector<AnsiString> before = fields("T");
  EXPECT_EQ(fields("J"), before);
  other->Execute("alter table book add column 备注2 VARCHAR(10)");
  std::vector<AnsiString> added = before;
  added.push_back("备注2");
  EXPECT_EQ(fields("T"), added);
  con1->Execute("create temp table book (姓名 VARCHAR(5), 乙 INTEGER)");
  EXPECT_EQ(fields("J"), (std::vector<AnsiString>{"姓名", "乙"}));
  other->Free();
}

// The list of all and a search run in turn each keep their columns, and each is described
// again after the schema changes, whichever runs first then.
TEST_F(ContactBook, StatementsOfTwoShapesRunInTurnAreEachDescribedAgainAfterTheSchemaChanges) {
  TADOConnection* other = new TADOConnection(nullptr);
  other->SetConnectionString(ConnectionStringFor(dbFile));
  other->Open();
  auto fields = [&](const AnsiString& sql) {
    qry->Close();
    qry->SQL()->SetText(sql);
    qry->Open();
    std::vector<AnsiString> names;
    for (int i = 0; i < qry->FieldCount(); ++i) names.push_back(qry->Fields()->Fields(i)->FieldName());
    return names;
  };
  const AnsiString all = "select * from book order by 姓名", search = "select * from book where 姓名 like '%T%'";
  const std::vector<AnsiString> before = fields(all);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(fields(search), before);
    EXPECT_EQ(fields(all), before);
  }
  other->Execute("alter table book add column 备注2 VARCHAR(10)");
  std::vector<AnsiString> added = before;
  added.push_back("备注2");
  EXPECT_EQ(fields(all), added);
  EXPECT_EQ(fields(search), added);
  con1->Execute("create temp table book (姓名 VARCHAR(5), 乙 INTEGER)");
  EXPECT_EQ(fields(search), (std::vector<AnsiString>{"姓名", "乙"}));
  EXPECT_EQ(fields(all), (std::vector<AnsiString>{"姓名", "乙"}));
  other->Free();
}

// Posts keep their statements (an import posts the same insert for every row): inserts of
// three shapes, their readings back and edits take turns, more statements than are kept,
// a refused insert and a column added by another connection among them. Each row reads back whole, and no kept
// statement is left holding the file: the other connection writes between the posts.
TEST_F(ContactBook, PostsOfEveryShapeInTurnStoreAndReadBackTheirRows) {
  TADOConnection* other = new TADOConnection(nullptr);
  other->SetConnectionString(ConnectionStringFor(dbFile));
  other->Open();
  TADOQuery* q = Query("select * from book where 1=2;");
  std::set<int> ids;
  for (int i = 0; i < 12; ++i) {
    SCOPED_TRACE(i);
    const AnsiString name = "行" + IntToStr(i), phone = "139" + IntToStr(i);
    q->Append();
    q->FieldByName("姓名")->SetAsString(name);
    if (i % 3 > 0) q->FieldByName("号码1")->SetAsString(phone);
    if (i % 3 > 1) q->FieldByName("分组")->SetAsString("g");
    q->Post();
    EXPECT_TRUE(ids.insert(q->FieldByName("id")->AsInteger()).second) << "the counter read back";
    EXPECT_EQ(q->FieldByName("号码1")->AsString(), i % 3 > 0 ? phone : AnsiString());
    if (i % 2) {
      q->Edit();
      q->FieldByName("单位")->SetAsString("u" + IntToStr(i));
      q->Post();
    }
    if (i == 3) {
      // A refused insert leaves its kept statement ready for the next row.
      q->Append();
      q->FieldByName("姓名")->SetAsString("行0");
      EXPECT_THROW(q->Post(), EDatabaseError);
      q->Cancel();
    }
    other->Execute("insert into book (姓名) values ('别人" + IntToStr(i) + "')");
    if (i == 5) other->Execute("alter table book add column 备注2 VARCHAR(10)");
  }
  q->Free();
  other->Free();
  EXPECT_EQ(CountRows("where 姓名 like '行%'"), 12);
  EXPECT_EQ(CountRows("where 姓名 like '别人%'"), 12);
  EXPECT_EQ(CountRows("where 单位 like 'u%'"), 6);
  EXPECT_EQ(CountRows("where 号码1 like '139%' and 姓名 like '行%'"), 8);
}

// While a stamp is held the versions are read once: another connection's write shows
// after the hold, this connection's own write at once.
TEST_F(ContactBook, AHeldStampIsReadOnceAndDroppedByThisConnectionsWrites) {
  TADOConnection* other = new TADOConnection(nullptr);
  other->SetConnectionString(ConnectionStringFor(dbFile));
  other->Open();
  {
    TADOConnection::TStampHold hold(con1);
    const auto first = con1->ChangeStamp();
    other->Execute("update book set 单位='x' where 姓名='Tom'");
    EXPECT_EQ(con1->ChangeStamp(), first);
    con1->Execute("create table 另表 (a INTEGER)");
    const auto afterOwn = con1->ChangeStamp();
    EXPECT_NE(afterOwn[3], first[3]) << "this connection's new table";
    con1->Execute("insert into 另表 values (1)");
    EXPECT_NE(con1->ChangeStamp(), afterOwn);
  }
  const auto held = con1->ChangeStamp();
  other->Execute("update book set 单位='y' where 姓名='Tom'");
  EXPECT_NE(con1->ChangeStamp(), held) << "no hold: another connection's write shows";
  other->Free();
}

// A table name stays one name in brackets, whatever it holds: it can name an odd table
// but never add a clause.
TEST_F(ContactBook, TableNamesCannotAddClauses) {
  con1->Execute("create table [odd]]name\"x] (v integer)");
  con1->Execute("insert into [odd]]name\"x] values (7)");
  EXPECT_EQ(JetBracketName("a]b"), "[a]]b]");
  // "]" as the trail byte of a double-byte character stays in it; bytes that are no
  // character (they could take the closing bracket as their trail) become "?".
  EXPECT_EQ(JetBracketName("\x81]]"), "[\x81]]]]");
  EXPECT_EQ(JetBracketName("x\x81"), "[x?]");
  EXPECT_EQ(JetBracketName("\xA7\x8A'\x8E]"),
            "[?"
            "?'\x8E]]");
  const AnsiString hostile = "book] where 1=0 union select 姓名 from book --";
  for (const AnsiString& name :
       {hostile, AnsiString("book\x81] union select 1 --"), AnsiString("book\x81] union select 1 --\x81")})
    EXPECT_TRUE(TranslateJetSql("select * from " + JetBracketName(name), nullptr, false).SingleTable) << name;
  auto* table = new TADOTable(nullptr);
  table->SetConnection(con1);
  table->SetTableName("odd]name\"x");
  table->Open();
  EXPECT_EQ(table->RecordCount(), 1);
  EXPECT_EQ(table->Fields()->Fields(0)->AsInteger(), 7);
  table->Close();
  table->SetTableName(hostile);
  EXPECT_THROW(table->Open(), EDatabaseError);
  table->Free();
  auto* set = new TADODataSet(nullptr);
  set->SetConnection(con1);
  set->SetCommandType(cmdTable);
  set->SetCommandText(hostile);
  EXPECT_THROW(set->Open(), EDatabaseError);
  set->SetCommandText(AnsiString("book"));
  set->Open();
  EXPECT_EQ(set->RecordCount(), 5);
  set->Free();
  EXPECT_EQ(CountRows(), 5);
}

TEST_F(ContactBook, ParametersAndCommands) {
  TADOQuery* q = new TADOQuery(nullptr);
  q->SetConnection(con1);
  q->SQL()->SetText("select 姓名 from book where 分组=:g order by 姓名");
  ASSERT_EQ(q->Parameters()->Count(), 1);
  q->Parameters()->ParamByName("g")->SetValue(Variant("同事"));
  q->Open();
  EXPECT_EQ(q->RecordCount(), 2);
  q->Close();
  // The parameter goes with the statement that had it, whether the next has a ':' or none.
  for (const char* sql : {"select 姓名 from book where 分组='同事:g'", "select 姓名 from book where 分组='同事'"}) {
    q->SQL()->SetText(":g");
    q->SQL()->SetText(sql);
    EXPECT_EQ(q->Parameters()->Count(), 0) << sql;
  }
  q->Free();

  TADOCommand* cmd = new TADOCommand(nullptr);
  cmd->SetConnection(con1);
  cmd->SetCommandText(AnsiString("update book set 单位=:u where 分组='朋友'"));
  cmd->Parameters()->ParamByName("u")->SetValue(Variant("某公司"));
  EXPECT_EQ(cmd->Execute(), 2);
  cmd->Free();
  EXPECT_EQ(CountRows("where 单位='某公司'"), 2);
  EXPECT_THROW(con1->Execute("delete from book; delete from fieldset"), EDatabaseError);
  EXPECT_EQ(CountRows(), 5);
}

// --- Connections

TEST(Connections, FilesThatAreNoDatabaseFailToConnect) {
  TTempDir dir;
  const AnsiString garbage = dir.File("Callmere.mdb");
  FILE* f = fopen(HostPath(garbage).c_str(), "wb");
  for (int i = 0; i < 8192; ++i) fputc((i * 7919 + 13) & 0xFF, f);
  fclose(f);
  const AnsiString empty = dir.File("empty.mdb");
  fclose(fopen(HostPath(empty).c_str(), "wb"));
  const AnsiString missing = dir.File("missing.mdb");

  for (const AnsiString& file : {garbage, empty, missing}) {
    TADOConnection* con = new TADOConnection(nullptr);
    con->SetConnectionString(ConnectionStringFor(file));
    EXPECT_THROW(con->Open(), EDatabaseError) << file;
    EXPECT_FALSE(con->Connected());
    con->Free();
  }
  EXPECT_FALSE(FileExists(missing));  // never created by a connection attempt
  EXPECT_EQ(FileSizeOf(empty), 0);
}

// What a power cut can leave of a database file, told before anything opens it.
TEST(Connections, DatabaseFileStateTellsEmptyAndCutFiles) {
  TTempDir dir;
  const AnsiString whole = dir.File("whole.mdb");
  testsupport::CreateDatabase(whole, kSchema);
  std::string bytes;
  {
    std::ifstream in(HostPath(whole), std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  ASSERT_GE(bytes.size(), 8192u);
  auto write = [&](const char* name, const std::string& data) {
    std::ofstream(HostPath(dir.File(name)), std::ios::binary)
        .write(data.data(), static_cast<std::streamsize>(data.size()));
    return dir.File(name);
  };
  struct Case {
    AnsiString file;
    TDatabaseFileState state;
  } cases[] = {
      {whole, dfWhole},
      {dir.File("missing.mdb"), dfMissing},
      {write("empty.mdb", ""), dfEmpty},
      {write("header.mdb", bytes.substr(0, 10)), dfCut},
      {write("page.mdb", bytes.substr(0, 60)), dfCut},
      {write("odd.mdb", bytes.substr(0, bytes.size() - 100)), dfCut},
      {write("pages.mdb", bytes.substr(0, bytes.size() - 4096)), dfCut},
      {write("longer.mdb", bytes + std::string(4096, '\0')), dfWhole},
      {write("garbage.mdb", std::string(8192, 'x')), dfForeign},
  };
  for (const Case& c : cases) EXPECT_EQ(DatabaseFileState(c.file), c.state) << c.file;
  // A journal beside a cut file: SQLite puts it right, it is not judged cut.
  const AnsiString journaled = write("journaled.mdb", bytes.substr(0, bytes.size() - 4096));
  write("journaled.mdb-journal", "x");
  EXPECT_EQ(DatabaseFileState(journaled), dfWhole);
}

// A check apart opens the file at once: it checks that file after it was renamed, and
// says no for a file that is missing, lacks a table, or is no database.
TEST(Connections, CheckApartChecksTheFileOpenedEvenUnderANewName) {
  TTempDir dir;
  const AnsiString book = dir.File("book.check");
  testsupport::CreateDatabase(book, kSchema);
  TDatabaseCheckApart renamed(book);
  ASSERT_TRUE(RenameFile(book, dir.File("Callmere.mdb")));
  EXPECT_TRUE(renamed.Sound({"book", "fieldset"}));
  EXPECT_FALSE(TDatabaseCheckApart(dir.File("Callmere.mdb")).Sound({"book", "absent"}));
  EXPECT_FALSE(TDatabaseCheckApart(book).Sound({"book"}));
  std::ofstream(HostPath(dir.File("garbage.mdb")), std::ios::binary) << std::string(8192, 'x');
  EXPECT_FALSE(TDatabaseCheckApart(dir.File("garbage.mdb")).Sound({}));
}

// The counts alone read every page of each table's smallest index: a damaged page there
// is found without the whole check. A statement prepared alone raises for a missing
// table the words its opening raises, and reads no row.
TEST(Connections, CountsApartReadTheIndexAndAPreparedStatementNamesAMissingTable) {
  TTempDir dir;
  const AnsiString book = dir.File("Callmere.mdb");
  testsupport::CreateDatabase(book, kSchema);
  testsupport::InsertRows(book, "insert into book (姓名, 号码1) values (?, '13800000000')", 400,
                          [](int i, std::vector<Variant>& v) { v = {Variant("联系人" + IntToStr(i))}; });
  EXPECT_TRUE(TDatabaseCheckApart(book).Sound({"book", "fieldset"}, false));

  TOwned<TADOConnection> con(new TADOConnection(nullptr));
  con->SetConnectionString(ConnectionStringFor(book));
  con->Open();
  EXPECT_NO_THROW(PrepareOnly(con.get(), "select count(*) from book"));
  AnsiString opening, prepared;
  try {
    TOwned<TADOQuery> q(new TADOQuery(nullptr));
    q->SetConnection(con.get());
    q->SQL()->SetText("select count(*) from absent");
    q->Open();
  } catch (Exception& e) {
    opening = e.Message();
  }
  try {
    PrepareOnly(con.get(), "select count(*) from absent");
  } catch (Exception& e) {
    prepared = e.Message();
  }
  EXPECT_FALSE(opening.empty());
  EXPECT_EQ(prepared, opening);
  con->Close();

  // The first bytes of the name index's root page overwritten.
  long root = 0;
  {
    TOwned<TADOConnection> c(new TADOConnection(nullptr));
    c->SetConnectionString(ConnectionStringFor(book));
    c->Open();
    TOwned<TADOQuery> q(new TADOQuery(nullptr));
    q->SetConnection(c.get());
    q->SQL()->SetText("select rootpage from sqlite_master where type = 'index' and tbl_name = 'book'");
    q->Open();
    root = q->Fields()->Fields(0)->AsInteger();
  }
  ASSERT_GT(root, 1);
  {
    std::fstream f(HostPath(book), std::ios::binary | std::ios::in | std::ios::out);
    f.seekp((root - 1) * 4096);
    f.write(std::string(64, '\x5A').data(), 64);
  }
  EXPECT_FALSE(TDatabaseCheckApart(book).Sound({"book", "fieldset"}, false));
}

TEST(Connections, BareNameIsResolvedInTheWorkingDirectory) {
  TTempDir dir;
  testsupport::CreateDatabase(dir.File("Callmere.mdb"), kSchema);
  const AnsiString saved = GetCurrentDir();
  ASSERT_TRUE(SetCurrentDir(dir.Dir()));
  TADOConnection* con = new TADOConnection(nullptr);
  con->SetConnectionString(
      AnsiString("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=Callmere.mdb;Persist Security Info=false;Jet "
                 "OLEDB:Database Password="));
  EXPECT_NO_THROW(con->Open());
  TADOQuery* q = new TADOQuery(nullptr);
  q->SetConnection(con);
  q->SQL()->SetText("select * from fieldset");
  q->Open();
  EXPECT_EQ(q->RecordCount(), 6);
  con->Close();  // closes its data sets
  EXPECT_FALSE(q->Active());
  q->Free();
  con->Free();
  SetCurrentDir(saved);
}

TEST_F(ContactBook, SecondConnectionsSeeCommittedRowsAndDoNotCorrupt) {
  TADOConnection* other = new TADOConnection(nullptr);
  other->SetConnectionString(ConnectionStringFor(dbFile));
  other->Open();
  Search("");
  ASSERT_TRUE(qry->Locate("姓名", Variant("李四"), {}));
  other->Execute("insert into book (姓名) values ('王五')");
  other->Free();
  EXPECT_EQ(CountRows("where 姓名='王五'"), 1);
  qry->Refresh();  // reads the table again, staying on the same contact
  EXPECT_EQ(qry->RecordCount(), 6);
  EXPECT_EQ(qry->FieldByName("姓名")->AsString(), "李四");
  qry->Requery();
  EXPECT_EQ(qry->RecNo(), 1);

  // Another process writes while this one writes: both wait for the lock.
  pid_t child = testsupport::QuietFork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    int rc = 0;
    try {
      TADOConnection* c = new TADOConnection(nullptr);
      c->SetConnectionString(ConnectionStringFor(dbFile));
      c->Open();
      for (int i = 0; i < 100; ++i) c->Execute("insert into book (姓名) values ('child" + IntToStr(i) + "')");
      c->Free();
    } catch (...) {
      rc = 1;
    }
    _exit(rc);
  }
  for (int i = 0; i < 100; ++i) con1->Execute("insert into book (姓名) values ('parent" + IntToStr(i) + "')");
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(CountRows(), 206);

  TADOQuery* q = Query("pragma integrity_check");
  EXPECT_EQ(q->Fields()->Fields(0)->AsString(), "ok");
  q->Free();
}

// The stamp is asked on every search with statements kept between askings: each kind of
// write still changes it, and nothing written leaves it as it was.
TEST_F(ContactBook, TheChangeStampFollowsEveryWriteAskedAgainAndAgain) {
  TADOConnection* other = new TADOConnection(nullptr);
  other->SetConnectionString(ConnectionStringFor(dbFile));
  other->Open();
  struct TWrite {
    const char* Kind;
    std::function<void()> Make;
  };
  const TWrite writes[] = {
      {"this connection's insert", [&] { con1->Execute("insert into book (姓名) values ('王五')"); }},
      {"another connection's update", [&] { other->Execute("update book set 单位='x' where 姓名='Tom'"); }},
      {"another connection's new column", [&] { other->Execute("alter table book add column 备注 VARCHAR(10)"); }},
      {"a reopening",
       [&] {
         con1->Close();
         con1->Open();
       }},
  };
  for (const TWrite& w : writes) {
    const auto before = con1->ChangeStamp();
    EXPECT_EQ(con1->ChangeStamp(), before) << "nothing written before " << w.Kind;
    w.Make();
    EXPECT_NE(con1->ChangeStamp(), before) << w.Kind;
  }
  other->Free();
}

// A search's records are numbered as they are made and the plain order keeps them so:
// each edit, sort or filter after it must number them again.
TEST_F(ContactBook, RecordNumbersFollowEachChangeToASearchsRecords) {
  // The query taken by value: with the fixture captured, the sanitizer build's type check
  // found a wrong fixture pointer in the lambda taking a member-function pointer.
  TADOQuery* q = qry;
  auto toSecond = [q] {
    q->First();
    q->Next();
  };
  // A name written to a record begun (or edited) by Start.
  auto post = [q](void (TDataSet::*Start)(), const char* name) {
    (q->*Start)();
    q->FieldByName("姓名")->SetAsString(name);
    q->Post();
  };
  struct TChange {
    const char* Kind;
    std::function<void()> Make;
  };
  const TChange changes[] = {
      {"nothing", [] {}},
      {"the second deleted",
       [&] {
         toSecond();
         qry->Delete();
       }},
      {"one inserted at the second",
       [&] {
         toSecond();
         post(&TDataSet::Insert, "钱七");
       }},
      {"one appended", [&] { post(&TDataSet::Append, "孙八"); }},
      {"the widest name made wider",
       [&] {
         qry->Last();
         post(&TDataSet::Edit, "欧阳长长长长名字");
       }},
      {"the second deleted after an append",
       [&] {
         post(&TDataSet::Append, "周九");
         toSecond();
         qry->Delete();
       }},
      {"sorted", [&] { qry->SetSort("[姓名] DESC"); }},
      {"sorted no more", [&] { qry->SetSort(""); }},
      {"filtered",
       [&] {
         qry->SetFilter("姓名<>'张三'");
         qry->SetFiltered(true);
       }},
      {"filtered no more", [&] { qry->SetFiltered(false); }},
  };
  for (const TChange& c : changes) {
    Search("");
    c.Make();
    int n = 0;
    for (qry->First(); !qry->Eof(); qry->Next()) EXPECT_EQ(qry->RecNo(), ++n) << c.Kind;
    EXPECT_EQ(qry->RecordCount(), n) << c.Kind;
    // The last record found by its number.
    qry->SetRecNo(n);
    EXPECT_TRUE(qry->Eof() || qry->RecNo() == n) << c.Kind;
    // The widest name among the records shown, as the fit asks it.
    size_t widest = 0;
    for (qry->First(); !qry->Eof(); qry->Next()) widest = std::max(widest, qry->FieldByName("姓名")->AsString().size());
    static const int kWidthKey = 0;
    int stored = -1;
    if (WidestStoredText(
            *qry, qry->FieldByName("姓名"), {&kWidthKey, 1},
            [](const char*, size_t size) { return static_cast<int>(size); }, stored)) {
      EXPECT_EQ(stored, static_cast<int>(widest)) << c.Kind;
    }
  }
}

// The fit reads the widest text of the records shown from the stored rows, by the rows the
// records lie on, whether the records are made yet or not: it must find what a walk over
// every record finds, however the records were made, and make none.
TEST_F(ContactBook, TheWidestStoredTextIsTheWalksHoweverTheRecordsWereMade) {
  // Before, records made otherwise than by the search in its order (the same rows taken
  // back from the search before, among others) had the fit make every record to come.
  static const int kWidthKey = 0;
  int64_t seed = 0;
  const AnsiString wide = "单单单单单单单单单单单单单单单单单单单单";  // wider than any stored
  int rows = 0;
  auto named = [](int i) { return "w" + IntToStr(i); };
  // The row of the widest stored 单位, alone that wide.
  auto widestRow = [&] { return (rows - 1) / 2; };
  // A search as the search box runs it: the records a grid shows made, no more.
  auto search = [&](const AnsiString& t) {
    qry->Close();
    qry->SQL()->SetText(BuildSearchSql(t, 0, "全部"));
    qry->Open();
  };
  auto reconnect = [&] {
    con1->Close();
    con1->Open();
  };
  auto edit = [&](const char* field, const AnsiString& text) {
    qry->Edit();
    qry->FieldByName(field)->SetAsString(text);
    qry->Post();
  };
  auto add = [&](void (TDataSet::*Start)()) {
    (qry->*Start)();
    qry->FieldByName("姓名")->SetAsString("欧阳长长长长长长长长长长名字");
    qry->FieldByName("单位")->SetAsString(wide);
    qry->Post();
  };
  auto toWidest = [&] { return qry->Locate("姓名", Variant(named(widestRow())), {}); };
  struct TWay {
    const char* Kind;
    std::function<void()> Make;
    bool ReadsTheRest = false;  // rows read as asked: the fit reads the rest first
  };
  const TWay ways[] = {
      {"made by the search",
       [&] {
         search("w1");
         search("");
       }},
      {"the same rows again",
       [&] {
         search("");
         search("");
       }},
      {"the list's first rows found again",
       [&] {
         search("");
         search("w");
       }},
      {"found in part", [&] { search("w1"); }},
      {"found in part after the list",
       [&] {
         search("");
         search("w2");
       }},
      {"read as asked",
       [&] {
         reconnect();
         search("");
       },
       true},
      {"read as asked, then idle",
       [&] {
         reconnect();
         search("");
         RunAllIdleWork();
       }},
      {"every record made",
       [&] {
         search("");
         qry->Last();
       }},
      {"sorted",
       [&] {
         search("");
         qry->SetSort("[单位] DESC");
       }},
      {"filtered without the widest",
       [&] {
         search("");
         qry->SetFilter("姓名<>'" + named(widestRow()) + "'");
         qry->SetFiltered(true);
       }},
      {"the widest edited narrower",
       [&] {
         search("");
         if (toWidest()) edit("单位", "x");
       }},
      {"one edited wider than any stored",
       [&] {
         search("");
         if (!qry->IsEmpty()) edit("单位", wide);
       }},
      {"one edited wider, then sorted",
       [&] {
         search("");
         if (!qry->IsEmpty()) edit("单位", wide);
         qry->SetSort("[姓名] DESC");
       }},
      {"an edit found by the next search",
       [&] {
         search("");
         if (!qry->IsEmpty()) edit("单位", wide);
         search("");
       }},
      {"one inserted at the second",
       [&] {
         search("");
         qry->First();
         qry->Next();
         add(&TDataSet::Insert);
       }},
      {"one appended",
       [&] {
         search("");
         add(&TDataSet::Append);
       }},
      {"the widest deleted",
       [&] {
         search("");
         if (toWidest()) qry->Delete();
       }},
  };
  // A page: the records a search makes at once, the rest made when asked.
  for (const int n : {0, 1, 2, 3, 512, 513}) {
    rows = n;
    qry->Close();
    con1->Close();
    dbFile = dir.File("Book" + IntToStr(n) + ".mdb");
    testsupport::CreateDatabase(dbFile, kSchema);
    testsupport::InsertRows(dbFile, "insert into book (姓名, 单位) values (?, ?)", n,
                            [&](int i, std::vector<Variant>& v) {
                              AnsiString unit;
                              for (int k = i == widestRow() ? 14 : 1 + (i * 7919) % 13; k > 0; --k) unit += "单";
                              v = {Variant(named(i)), i % 5 == 4 ? Null() : Variant(unit)};
                            });
    con1->SetConnectionString(ConnectionStringFor(dbFile));
    con1->Open();
    // SQLite walks the names in order, as the book's index has it: a long result is then
    // read as asked before the table is copied, not sorted whole first.
    con1->Execute(AnsiString("CREATE INDEX book_name ON book (姓名 COLLATE ") + PinyinCollation + ")");
    // The table copied, as the first search's idle work leaves it.
    search("");
    RunAllIdleWork();
    for (const TWay& w : ways) {
      qry->Close();
      qry->SetFiltered(false);
      con1->Execute("delete from book where 姓名 like '欧阳%'");
      w.Make();
      const auto measure = [](const char*, size_t size) { return static_cast<int>(size); };
      const uint64_t version = qry->StoreVersion();
      // By field: measured for the first time, again, and after the whole list's fit
      // measured every stored row (the widest rows then known).
      const char* const times[] = {"cold", "again", "after the whole list's"};
      int stored[2][3] = {{-2, -2, -2}, {-2, -2, -2}};
      bool kept[2][3] = {};
      const char* const fields[] = {"姓名", "单位"};
      for (int f = 0; f < 2; ++f) {
        TField* field = qry->FieldByName(fields[f]);
        const std::pair<const void*, int64_t> key{&kWidthKey, ++seed}, measured{&kWidthKey, ++seed};
        kept[f][0] = WidestStoredText(*qry, field, key, measure, stored[f][0]);
        kept[f][1] = WidestStoredText(*qry, field, key, measure, stored[f][1]);
        TADOQuery* whole = Query(BuildSearchSql("", 0, "全部"));
        int all = 0;
        WidestStoredText(*whole, whole->FieldByName(fields[f]), measured, measure, all);
        whole->Free();
        kept[f][2] = WidestStoredText(*qry, field, measured, measure, stored[f][2]);
      }
      if (!(w.ReadsTheRest && n > 512)) {
        EXPECT_EQ(qry->StoreVersion(), version) << "no record made: " << w.Kind << " " << n << " rows";
      }
      int walked[2] = {-1, -1};
      for (qry->First(); !qry->Eof(); qry->Next())
        for (int f = 0; f < 2; ++f)
          walked[f] = std::max(walked[f], static_cast<int>(qry->FieldByName(fields[f])->AsString().size()));
      for (int f = 0; f < 2; ++f)
        for (int t = 0; t < 3; ++t) {
          const std::string what =
              std::string(w.Kind) + ", " + std::to_string(n) + " rows, " + GbkToUtf8(fields[f]) + ", " + times[t];
          // A table of no row or one SQLite answers itself (its scan takes no step from
          // row to row): no stored rows to fit from, and the fit walks the records.
          if (n <= 1 && !kept[f][t]) continue;
          ASSERT_TRUE(kept[f][t]) << what;
          EXPECT_EQ(stored[f][t], walked[f]) << what;
        }
    }
  }
}

// Advances by a weight per character, none known until learnt.
int CharWeight(unsigned code, unsigned seed) { return static_cast<int>(((code + seed) * 2654435761u) >> 25); }
bool HasControl(const char* t, size_t n) {
  return std::any_of(t, t + n, [](char c) { return static_cast<unsigned char>(c) < 0x20; });
}
// The codes of a code page 936 text, as the painting layer reads them.
std::vector<unsigned> CodesOf(const AnsiString& t) {
  std::vector<unsigned> codes;
  for (size_t i = 0; i < t.size(); ++i) {
    const auto b = static_cast<unsigned char>(t[i]);
    const bool pair = b >= 0x81 && b <= 0xFE && i + 1 < t.size();
    codes.push_back(pair ? (b << 8 | static_cast<unsigned char>(t[++i])) : b);
  }
  return codes;
}
struct TLearntAdvances final : TCharAdvances {
  unsigned Seed;
  std::vector<int16_t> Table = std::vector<int16_t>(0x10000, -1);
  int Learnt = 0;
  explicit TLearntAdvances(unsigned seed) : Seed(seed) {}
  const int16_t* Advances() const override { return Table.data(); }
  int Extra() const override { return 1; }
  void Learn(const uint64_t* codes) override {
    ++Learnt;
    for (unsigned c = 0; c < 0x10000; ++c)
      if ((codes[c >> 6] >> (c & 63)) & 1) Table[c] = static_cast<int16_t>(CharWeight(c, Seed));
  }
  // The width of the text itself, every character's advance known.
  int Width(const AnsiString& t) const {
    int w = 0;
    for (unsigned c : CodesOf(t)) w += CharWeight(c, Seed) + 1;
    return w;
  }
};

// A stored text in code page 936, byte for byte: a character the code page lacks and each
// maximal subpart of a broken sequence become '?', and a broken sequence takes only the
// bytes it began with, not the character after. Before, an over-long form gave the
// character it spelled (a NUL, a letter) and F8 88 80 80 gave 耀.
TEST(StoredText, Utf8BecomesItsCodePageForm) {
  const struct {
    std::string Utf8, Gbk;
  } cases[] = {
      {"", ""},
      {"Tom 123", "Tom 123"},
      {"\xE4\xB8\xAD\x31\xE4\xB8\x80", "\xD6\xD0\x31\xD2\xBB"},
      {"\xC3\xA9", "\xA8\xA6"},
      {"cut \xE4\xB8", "cut ?"},
      {"\xE4\xB8\xE4\xB8\xAD", "?\xD6\xD0"},
      {"\xE4\xB8\x41", "?A"},
      {"\xE4", "?"},
      {"\xE0\x80\x80z", "???z"},
      {"\xE0\x81\x81", "???"},
      {"\xED\xA0\x80", "???"},
      {"\xF8\x88\x80\x80", "????"},
      {"\xEF\xBF\xBF", "?"},
      {"\xF0\x9F\x98\x80!", "?!"},
      {"\xFF\xFE\x80", "???"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Utf8);
    AnsiString gbk = "x";
    AppendUtf8AsGbk(gbk, c.Utf8.data(), c.Utf8.size());
    EXPECT_EQ(gbk, "x" + c.Gbk);
  }
}

// Every reading of a stored text goes through the one reader: each form, well or badly
// made, converts, orders, keys, measures and is taken for the table copy (or not) as its
// well-formed reading does, and a data set's field holds that reading.
TEST(StoredText, EveryFormIsReadByTheOneReader) {
  std::vector<int16_t> advances(0x10000, 7);
  for (unsigned c = 0; c < 0x20; ++c) advances[c] = -1;
  const testsupport::TTempDir dir;
  const AnsiString file = dir.File("forms.db");
  // Each form's bytes as they are, as another program may have stored them.
  AnsiString schema = "CREATE TABLE t (id INTEGER PRIMARY KEY, v TEXT)";
  for (const testsupport::TUtf8Form& f : testsupport::Utf8Forms()) {
    schema += ";INSERT INTO t (v) VALUES (CAST(X'";
    for (const char c : f.Bytes) schema += Format("%.2X", {static_cast<int>(static_cast<unsigned char>(c))});
    schema += "' AS TEXT))";
  }
  testsupport::CreateDatabase(file, schema);
  TOwned<TADOConnection> con(new TADOConnection(nullptr));
  con->SetConnectionString("Data Source=" + file);
  TOwned<TADOQuery> q(new TADOQuery(nullptr));
  q->SetConnection(con.get());
  q->SQL()->SetText("select v from t order by id");
  q->Open();
  for (const testsupport::TUtf8Form& f : testsupport::Utf8Forms()) {
    SCOPED_TRACE(f.What);
    const std::string bytes(f.Bytes), read = testsupport::Utf8Of(f.Read);
    EXPECT_EQ(Utf8ToGbk(bytes), Utf8ToGbk(read));
    EXPECT_EQ(CompareUtf8AsGbk(bytes.data(), bytes.size(), read.data(), read.size()), 0);
    std::string key, readKey;
    AppendPinyinSortKey(key, bytes.data(), bytes.size());
    AppendPinyinSortKey(readKey, read.data(), read.size());
    EXPECT_EQ(key, readKey);
    EXPECT_EQ(Utf8WidthAsGbk(bytes.data(), bytes.size(), advances.data(), 1, nullptr),
              Utf8WidthAsGbk(read.data(), read.size(), advances.data(), 1, nullptr));
    EXPECT_EQ(tablecache::ValidUtf8(bytes.data(), bytes.size()), read == bytes);
    ASSERT_FALSE(q->Eof());
    EXPECT_EQ(q->FieldByNumber(1)->AsString(), Utf8ToGbk(read));
    q->Next();
  }
}

// A UTF-8 text measures by the advances as its code page 936 form does: characters the
// code page lacks and broken bytes are the '?' they become; a control character, or a
// character without an advance, leaves it to the full measure.
TEST(StoredText, Utf8MeasuresAsItsCodePageForm) {
  TLearntAdvances advances(7);
  auto utf8 = [](const char8_t* t) { return std::string(reinterpret_cast<const char*>(t)); };
  const std::string texts[] = {"",
                               "Tom 123",
                               utf8(u8"张三"),
                               utf8(u8"欧阳 Zé"),
                               utf8(u8"€ and ½"),
                               utf8(u8"emoji \U0001F600 x"),
                               "broken \xE5\x8C end",
                               "cut at the end \xE4\xB8",
                               "\xE4\xB8\xE4\xB8\xAD",
                               "over-long \xE0\x80\x80 nul",
                               "over-long \xE0\x81\x81 letter",
                               "surrogate \xED\xA0\x80",
                               "\xEF\xBF\xBF",
                               "\xFF\xFE",
                               utf8(u8"\u00e9\u4e00"),
                               "tab\there",
                               "new\nline",
                               "13800138000 and 0xDEADBEEF",
                               "eight ch\x1F",
                               "seven c\x7F after",
                               "1234567\xE4\xB8\xAD after eight",
                               "sixteen bytes ok\x01"};
  for (const std::string& t : texts) {
    SCOPED_TRACE(t);
    AnsiString gbk;
    AppendUtf8AsGbk(gbk, t.data(), t.size());
    const std::vector<unsigned> codes = CodesOf(gbk);
    std::vector<uint64_t> lacking(TCharAdvances::kCodeWords, 0);
    const int cold = Utf8WidthAsGbk(t.data(), t.size(), advances.Advances(), 1, lacking.data());
    if (HasControl(gbk.data(), gbk.size())) {
      EXPECT_EQ(cold, -1);
      advances.Learn(lacking.data());
      EXPECT_EQ(Utf8WidthAsGbk(t.data(), t.size(), advances.Advances(), 1, nullptr), -1);
      // Nor when the control characters' own advances are known (a text measured whole
      // before): a run of plain bytes read at once held one unnoticed.
      advances.Learn(std::vector<uint64_t>(TCharAdvances::kCodeWords, ~uint64_t{0}).data());
      EXPECT_EQ(Utf8WidthAsGbk(t.data(), t.size(), advances.Advances(), 1, nullptr), -1);
      advances.Table.assign(0x10000, -1);
      continue;
    }
    EXPECT_EQ(cold, codes.empty() ? 0 : -1);
    size_t lacked = 0;
    for (uint64_t w : lacking) lacked += static_cast<size_t>(__builtin_popcountll(w));
    EXPECT_EQ(lacked, std::set<unsigned>(codes.begin(), codes.end()).size());
    advances.Learn(lacking.data());
    EXPECT_EQ(Utf8WidthAsGbk(t.data(), t.size(), advances.Advances(), 1, nullptr), advances.Width(gbk));
    advances.Table.assign(0x10000, -1);
  }
}

// The code page's tables are what the system's converter makes of each character alone,
// both ways: a character it lacks (or makes ASCII of) is '?', a code goes back to the
// first character that gives it.
TEST(StoredText, EveryCharacterConvertsAsTheSystemConvertsItAlone) {
  iconv_t cd = iconv_open("CP936", "UTF-16LE");
  ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1));
  auto utf8 = [](uint32_t cp) {
    std::string u;
    if (cp < 0x800) {
      u += static_cast<char>(0xC0 | (cp >> 6));
    } else {
      u += static_cast<char>(0xE0 | (cp >> 12));
      u += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    }
    u += static_cast<char>(0x80 | (cp & 0x3F));
    return u;
  };
  std::map<std::string, uint32_t> firstOf;
  int wrong = 0;
  for (uint32_t cp = 0x80; cp < 0x10000; ++cp) {
    if (cp >= 0xD800 && cp < 0xE000) continue;
    char in[2] = {static_cast<char>(cp & 0xFF), static_cast<char>(cp >> 8)};
    char out[4];
    char* ip = in;
    char* op = out;
    size_t il = sizeof in, ol = sizeof out;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    std::string expected = "?";
    if (iconv(cd, &ip, &il, &op, &ol) != static_cast<size_t>(-1) && static_cast<unsigned char>(out[0]) >= 0x80)
      expected.assign(out, sizeof out - ol);
    if (expected != "?") firstOf.emplace(expected, cp);
    if (Utf8ToGbk(utf8(cp)) != expected && ++wrong <= 5) ADD_FAILURE() << std::hex << "U+" << cp;
  }
  iconv_close(cd);
  EXPECT_EQ(wrong, 0);
  EXPECT_GT(firstOf.size(), 20000u);
  for (const auto& [code, cp] : firstOf)
    if (GbkToUtf8(code) != utf8(cp) && ++wrong <= 10) ADD_FAILURE() << std::hex << "U+" << cp;
  EXPECT_EQ(wrong, 0);
}

// A large result's texts are measured side by side by advances learnt for the characters
// met: the widest is the walk's, only texts with control characters go to the full
// measure (on the caller's thread), and an edit after the fit is measured again.
TEST_F(ContactBook, TheWidestOfALargeResultMeasuredSideBySideIsTheWalks) {
  constexpr int kRows = 6000;
  const char* const kChars[] = {"王", "李", "欧阳", "a", "Z", "9", "龘", " "};
  testsupport::InsertRows(
      dbFile, "insert into book (姓名, 单位) values (?, ?)", kRows, [&](int i, std::vector<Variant>& v) {
        AnsiString unit = AnsiString(kChars[i % 8]) + kChars[(i / 8) % 8] + kChars[(i / 64) % 8];
        if (i % 97 == 0) unit += "\t部门";
        v = {Variant(AnsiString(kChars[i % 7]) + IntToStr(i)), i % 13 == 0 ? Null() : Variant(unit)};
      });
  // The first search reads the rows as they are asked for; the next ones are the copy's.
  Search("");
  auto search = [&] {
    const int served = con1->TableCopy()->Served();
    Search("");
    ASSERT_EQ(con1->TableCopy()->Served(), served + 1);
    ASSERT_GT(qry->RecordCount(), kRows);
  };
  const std::thread::id caller = std::this_thread::get_id();
  struct TCase {
    const char* Field;
    unsigned Seed;
    int ControlWidth;  // what the full measure gives a text with a tab
  };
  const TCase cases[] = {{"单位", 1, 0}, {"单位", 2, 0}, {"单位", 3, 9999}, {"姓名", 4, 0}, {"姓名", 5, 0}};
  static const int kWidthKey = 0;
  for (const TCase& c : cases) {
    const TLearntAdvances all(c.Seed);
    auto width = [&](const char* t, size_t n) {
      return HasControl(t, n) ? c.ControlWidth : all.Width(AnsiString(t, n));
    };
    int fullCalls = 0;
    bool elsewhere = false;
    auto full = [&](const char* t, size_t n) {
      ++fullCalls;
      elsewhere |= std::this_thread::get_id() != caller;
      return width(t, n);
    };
    auto walked = [&] {
      int widest = -1, controls = 0;
      for (qry->First(); !qry->Eof(); qry->Next()) {
        const AnsiString t = qry->FieldByName(c.Field)->AsString();
        controls += HasControl(t.data(), t.size());
        widest = std::max(widest, width(t.data(), t.size()));
      }
      return std::make_pair(widest, controls);
    };
    search();
    const auto [widest, controls] = walked();
    TLearntAdvances advances(c.Seed);
    int stored = -1;
    ASSERT_TRUE(WidestStoredText(*qry, qry->FieldByName(c.Field), {&kWidthKey, c.Seed}, full, stored, &advances));
    EXPECT_EQ(stored, widest) << c.Field << c.Seed;
    EXPECT_EQ(fullCalls, controls) << c.Field << c.Seed;
    EXPECT_FALSE(elsewhere) << c.Field << c.Seed;
    EXPECT_LE(advances.Learnt, 2) << "learnt in one go, not row by row: " << c.Field << c.Seed;

    qry->Last();
    qry->Edit();
    qry->FieldByName(c.Field)->SetAsString(AnsiString(c.Field) + IntToStr(c.Seed) +
                                           "龘龘龘龘龘龘龘龘龘龘龘龘龘龘龘龘龘龘龘龘龘龘龘龘");
    qry->Post();
    search();
    ASSERT_TRUE(WidestStoredText(*qry, qry->FieldByName(c.Field), {&kWidthKey, c.Seed}, full, stored, &advances));
    EXPECT_EQ(stored, walked().first) << "after an edit: " << c.Field << c.Seed;
  }
}

}  // namespace
