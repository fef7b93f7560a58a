// The starter database: created once, never replaced, with the columns a new user sees.
#include "platform/core/sysutils.h"
#include "platform/data/adodb.h"
#include "platform/data/sqlitetypes.h"
#include "tests/support/tempdir.h"
#include "tools/mkdb/starterdb.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <vector>

namespace {

TEST(StarterDatabase, IsCreatedOnceAndNeverOverwritten) {
  testsupport::TTempDir dir;
  const AnsiString file = dir.File("Callmere.mdb");
  AnsiString error;
  ASSERT_TRUE(CreateStarterDatabase(file, error)) << error;
  EXPECT_FALSE(CreateStarterDatabase(file, error));
  EXPECT_EQ(error, file + " already exists");

  auto* con = new TADOConnection(nullptr);
  con->SetConnectionString("Data Source=" + file);
  con->Open();
  auto* q = new TADOQuery(nullptr);
  q->SetConnection(con);
  q->SQL()->SetText("select Field_Name from fieldset where IFDisp order by show_order");
  q->Open();
  std::vector<AnsiString> shown;
  for (; !q->Eof(); q->Next()) shown.push_back(q->Fields()->Fields(0)->AsString());
  EXPECT_EQ(shown, (std::vector<AnsiString>{"姓名", "号码1", "号码2", "号码3", "单位"}));
  q->Close();
  q->SQL()->SetText("select * from book");
  q->Open();
  EXPECT_EQ(q->FieldCount(), 19);
  EXPECT_TRUE(q->IsEmpty());
  q->Free();
  con->Free();
}

// Every text column keeps the text stored: a remark or a number made only of digits
// comes back as typed, not as a number (leading zeros, twenty or four hundred digits).
TEST(StarterDatabase, TextColumnsKeepDigitsAsTyped) {
  testsupport::TTempDir dir;
  const AnsiString file = dir.File("Callmere.mdb");
  AnsiString error;
  ASSERT_TRUE(CreateStarterDatabase(file, error)) << error;
  // Declared so, before any connection would repair them.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(HostPath(file).c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* st = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA table_info(book)", -1, &st, nullptr), SQLITE_OK);
  while (sqlite3_step(st) == SQLITE_ROW) {
    const char* declared = reinterpret_cast<const char*>(sqlite3_column_text(st, 2));
    TFieldType type;
    int size;
    TypeOfDecl(declared, false, type, size);
    if (IsTextType(type)) {
      EXPECT_TRUE(KeepsText(declared)) << reinterpret_cast<const char*>(sqlite3_column_text(st, 1)) << " " << declared;
    }
  }
  sqlite3_finalize(st);
  sqlite3_close(db);

  auto* con = new TADOConnection(nullptr);
  con->SetConnectionString("Data Source=" + file);
  con->Open();
  con->Execute("insert into book (姓名) values ('张三')");
  auto* q = new TADOQuery(nullptr);
  q->SetConnection(con);
  q->SQL()->SetText("select * from book");
  // The text columns, the name aside (it must stay unique).
  q->Open();
  std::vector<TField*> text;
  for (int i = 0; i < q->FieldCount(); ++i) {
    TField* f = q->Fields()->Fields(i);
    if ((f->DataType() == ftString || f->DataType() == ftMemo) && f->FieldName() != "姓名") text.push_back(f);
  }
  EXPECT_EQ(text.size(), 17u);
  for (const AnsiString& v : {AnsiString("0755"), AnsiString("62220212345678901234"), AnsiString(400, '9'),
                              AnsiString("1e5"), AnsiString(" 12 ")}) {
    // As much of it as each column holds.
    auto held = [&](TField* f) { return f->DataType() == ftString ? v.substr(0, f->Size()) : v; };
    q->Edit();
    for (TField* f : text) f->SetAsString(held(f));
    q->Post();
    q->Requery();
    for (TField* f : text) {
      EXPECT_EQ(f->AsString(), held(f)) << f->FieldName();
    }
  }
  q->Free();
  con->Free();
}

}  // namespace
