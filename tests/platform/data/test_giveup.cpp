// Work on workbooks and the database given up at any of its looks: a workbook read (.xls
// and .xlsx, a large part inflated a piece at a time), written (a table streamed, a sheet
// held), and a statement of many steps. Before, a command that ended only between two of
// its rows read a large workbook or deleted a million rows to the end after the session's.
#include "platform/core/giveup.h"
#include "platform/core/sysutils.h"
#include "platform/data/adodb.h"
#include "platform/data/workbook.h"
#include "tests/platform/data/xlsx_fixture.h"
#include "tests/support/data/database.h"
#include "tests/support/tempdir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace {

namespace fs = std::filesystem;

bool g_ended = false;
bool Ended() { return g_ended; }

// A table of Rows rows of three texts.
class TRowsSource : public TTableSource {
 public:
  explicit TRowsSource(int Rows) : rows_(Rows) {}
  void Rewind() override { at_ = 0; }
  bool NextRow(std::vector<TTableValue>& Row) override {
    if (at_ >= rows_) return false;
    text_ = "row" + std::to_string(++at_);
    Row.assign(3, TTableValue{TTableValue::tvText, text_.data(), text_.size(), 0});
    return true;
  }

 private:
  int rows_, at_ = 0;
  std::string text_;
};

class GiveUpTest : public ::testing::Test {
 protected:
  void TearDown() override {
    SetGiveUpProbe(nullptr);
    g_ended = false;
  }

  // Work run in a scope that gives it up, the end coming at the At-th look (0: never).
  // Answers the looks; Lingered counts those after the end; GivenUp whether it was.
  int Run(const std::function<void()>& Work, int At = 0) {
    int looks = 0;
    lingered_ = 0;
    givenUp_ = false;
    g_ended = false;
    SetGiveUpProbe([&] {
      if (g_ended) ++lingered_;
      if (++looks == At) g_ended = true;
    });
    try {
      TGiveUpWhen giveUp(Ended);
      Work();
    } catch (EWorkGivenUp&) {
      givenUp_ = true;
    }
    SetGiveUpProbe(nullptr);
    return looks;
  }
  // Work that looks, given up at its first, middle and last look; Check after each.
  void EachMoment(
      const std::function<void()>& Work, const std::function<void()>& Check = [] {}) {
    const int looks = Run(Work);
    ASSERT_FALSE(givenUp_);
    ASSERT_GT(looks, 2) << "the work never looked for its end";
    for (const int at : {1, looks / 2, looks}) {
      SCOPED_TRACE("at look " + std::to_string(at) + " of " + std::to_string(looks));
      Run(Work, at);
      EXPECT_TRUE(givenUp_);
      EXPECT_EQ(lingered_, 0) << "the work went on after its end";
      Check();
    }
  }
  static void WriteBytes(const AnsiString& file, const std::vector<Byte>& bytes) {
    std::ofstream(HostPath(file), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  // Every row of every sheet of the file read.
  static void ReadAll(const AnsiString& File) {
    TWorkbookReader in(File);
    for (int s = 0; s < in.SheetCount(); ++s) in.ReadRows(s, [](int, const std::vector<TCell>&) { return true; });
  }

  testsupport::TTempDir tmp_;
  int lingered_ = 0;
  bool givenUp_ = false;
};

TEST_F(GiveUpTest, AWorkbookReadIsGivenUpAtAnyLook) {
  // An .xls of 300 rows, over two sheets of 200.
  SetTableRowsPerSheet(200);
  TRowsSource rows(300);
  TWorkbook::WriteTableToFile(tmp_.File("t.xls"), "S", {"a", "b", "c"}, rows);
  SetTableRowsPerSheet(0);
  // An .xlsx whose sheet's part inflates to 9 MB of blanks before its rows: three pieces.
  auto parts = XlsxParts();
  std::vector<TZipEntry> entries;
  for (const auto& [name, text] : parts) {
    if (name != "xl/worksheets/sheet1.xml") {
      entries.push_back(PackEntry(name, text, true));
      continue;
    }
    std::string rowsXml;
    for (int r = 1; r <= 300; ++r)
      rowsXml += "<row r=\"" + std::to_string(r) + "\"><c t=\"inlineStr\"><is><t>n" + std::to_string(r) +
                 "</t></is></c></row>";
    entries.push_back(BlanksEntry(name, "<worksheet>", 9u << 20, "<sheetData>" + rowsXml + "</sheetData></worksheet>"));
  }
  WriteBytes(tmp_.File("t.xlsx"), ZipOf(entries));
  for (const char* file : {"t.xls", "t.xlsx"}) {
    SCOPED_TRACE(file);
    EachMoment([&] { ReadAll(tmp_.File(file)); });
  }
}

// Written whole or not at all: a workbook given up leaves no file, and one that was there
// stays as it was.
TEST_F(GiveUpTest, AWorkbookWrittenIsGivenUpAtAnyLookAndLeavesTheFileAsItWas) {
  TWorksheet sheet("S");
  for (int r = 1; r <= 200; ++r) sheet.SetText(r, 1, "n" + IntToStr(r));
  TRowsSource rows(300);
  const struct {
    const char* What;
    std::function<void(const AnsiString&)> Write;
  } kinds[] = {
      {"a table streamed",
       [&](const AnsiString& f) {
         WriteXlsFile(f, {{nullptr, "S", {"a", "b", "c"}, &rows}});
       }},
      {"a sheet held",
       [&](const AnsiString& f) {
         WriteXlsFile(f, {{&sheet, AnsiString(), {}, nullptr}});
       }},
  };
  for (const auto& kind : kinds) {
    for (const bool there : {false, true}) {
      SCOPED_TRACE(std::string(kind.What) + (there ? " over a file" : ""));
      const AnsiString file = tmp_.File("out.xls");
      auto reset = [&] {
        fs::remove(HostPath(file));
        if (there) WriteBytes(file, {'k', 'e', 'p', 't'});
      };
      reset();
      EachMoment(
          [&] {
            reset();
            kind.Write(file);
          },
          [&] {
            std::vector<std::string> left;
            for (const auto& e : fs::directory_iterator(tmp_.HostDir())) left.push_back(e.path().filename().string());
            EXPECT_EQ(left, there ? std::vector<std::string>{"out.xls"} : std::vector<std::string>{});
            if (there) {
              std::ifstream in(HostPath(file));
              EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), "kept");
            }
          });
    }
  }
}

// A statement of many steps, given up within it: the transaction it ran in is undone whole
// and the connection goes on outside it.
TEST_F(GiveUpTest, AStatementIsGivenUpWithinItAndItsTransactionUndone) {
  testsupport::CreateDatabase(tmp_.File("g.db"), "create table t (n integer, s text)");
  auto* con = new TADOConnection(nullptr);
  con->SetConnectionString("Data Source=" + tmp_.File("g.db"));
  con->Open();
  con->Execute(
      "with recursive k(n) as (select 1 union all select n+1 from k where n<3000) "
      "insert into t select n, 'x' || n from k");
  auto count = [&] {
    auto* q = new TADOQuery(nullptr);
    q->SetConnection(con);
    q->SQL()->SetText("select count(*) from t");
    q->Open();
    const int n = q->Fields()->Fields(0)->AsInteger();
    q->Free();
    return n;
  };
  EachMoment(
      [&] {
        if (con->InTransaction()) con->RollbackTrans();
        con->BeginTrans();
        con->Execute("insert into t values (0, 'first')");
        con->Execute("delete from t where n>0");
        con->RollbackTrans();
      },
      [&] {
        EXPECT_FALSE(con->InTransaction());
        EXPECT_EQ(count(), 3000);
      });
  con->Free();
}

}  // namespace
