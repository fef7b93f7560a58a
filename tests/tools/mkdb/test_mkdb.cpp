// The starter database: created once, never replaced, with the columns a new user sees.
#include "platform/data/adodb.h"
#include "tests/support/tempdir.h"
#include "tools/mkdb/starterdb.h"

#include <gtest/gtest.h>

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

}  // namespace
