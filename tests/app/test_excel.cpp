// Excel through the menu: the template and the whole table written as real workbooks, a
// template filled by an independent writer imported, and the results read by an
// independent reader (Debian's python3-xlwt, python3-openpyxl and python3-xlrd) and by a
// spreadsheet program (Debian's libreoffice-calc-nogui).
#include "failing_allocation.h"
#include "failing_writes.h"
#include "menu_fixture.h"

#include "platform/core/giveup.h"
#include "platform/core/owned.h"
#include "platform/core/streams.h"
#include "platform/data/workbook.h"
#include "platform/vcl/clipbrd.h"
#include "tests/support/environment.h"
#include "tests/support/grid/grid_access.h"
#include "tests/support/quiet_fork.h"

#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>

namespace apptest {
namespace {

using TNames = std::vector<AnsiString>;

class ExcelTest : public MenuTest {
 protected:
  // Runs the workbook helper; its exit code, and its output in Output (UTF-8).
  int Python(const std::string& args, std::string* Output = nullptr) {
    const std::string cmd = "/usr/bin/python3 '" + SourceDir() + "/tests/app/workbooks.py' " + args + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    std::string out;
    char buf[4096];
    while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    const int rc = pclose(p);
    if (Output) *Output = Utf8ToAnsi(out);
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  }
  std::string File(const char* name) { return HostPath(Dir() + name); }
  // The template command with its save dialog answered.
  void WriteTemplate(const char* name) {
    Choose({frm_main->n_imp, frm_main->N3}, {[&] {
             auto* name_edit = static_cast<TControl*>(Screen->ActiveCustomForm()->FindComponent("FileNameEdit"));
             EXPECT_EQ(name_edit->Text(), "空白模板.xls") << "the proposed name";
             AnswerFileDialog(Dir() + name);
           }});
  }
  void ExportAll(const char* name) {
    Choose({frm_main->n_imp, frm_main->Excel2}, {[&] { AnswerFileDialog(Dir() + name); }});
  }
  // The import; the answers of the two questions go first.
  void Import(const char* name, std::deque<int> Answers) {
    answers = std::move(Answers);
    Choose({frm_main->n_imp, frm_main->Excel3}, {[&] { AnswerFileDialog(Dir() + name); }});
  }
  // A workbook under the template's headings whose rows hold these names alone.
  void WriteNames(const char* name, const std::vector<const char*>& names) {
    TWorkbook book;
    TWorksheet& s = book.AddSheet("Sheet1");
    for (int k = 1; k <= 16; ++k) s.SetText(1, k, kExchangeColumns[k - 1]);
    for (size_t r = 0; r < names.size(); ++r) s.SetText(static_cast<int>(r) + 2, 1, names[r]);
    book.SaveToFile(Dir() + name);
  }
  // Work run in a child process, a copy of this one: how far its most resident size grew
  // and how much more it held after than before (kB), and what Work answered.
  struct TChildMemory {
    long PeakGrowthKB = -1, HeldAfterKB = -1, Answer = 0;
  };
  TChildMemory InChild(const std::function<bool()>& Work) {
    TChildMemory m;
    int fds[2];
    if (pipe(fds) != 0) {
      ADD_FAILURE() << "no pipe";
      return m;
    }
    const pid_t pid = testsupport::QuietFork();
    if (pid == 0) {
      close(fds[0]);
      rusage start{}, end{};
      const long before = ResidentKB();
      getrusage(RUSAGE_SELF, &start);
      m.Answer = Work();
      getrusage(RUSAGE_SELF, &end);
      m.PeakGrowthKB = end.ru_maxrss - start.ru_maxrss;
      m.HeldAfterKB = ResidentKB() - before;
      _exit(write(fds[1], &m, sizeof m) == sizeof m ? 0 : 1);
    }
    close(fds[1]);
    EXPECT_GE(pid, 0);
    EXPECT_EQ(read(fds[0], &m, sizeof m), static_cast<ssize_t>(sizeof m));
    close(fds[0]);
    int status = 0;
    EXPECT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    return m;
  }
  static long ResidentKB() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
      if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    return -1;
  }
};

TEST_F(ExcelTest, TemplateFilledElsewhereImportsAndTheWholeTableExportsEveryFieldInItsPlace) {
  MakeDatabase();
  ASSERT_TRUE(StartBook());
  WriteTemplate("tpl.xls");
  EXPECT_EQ(messages, (TNames{STemplateWritten}));
  std::string out;
  ASSERT_EQ(Python("headings '" + File("tpl.xls") + "'", &out), 0) << out;
  EXPECT_EQ(
      out,
      "塔维智能电话本导入模板\n姓名\n号码1\n号码2\n号码3\n号码4\n号码5\n号码6\n号码7\n号码8\nEmail\nHomepage\n备注\n"
      "单位\n部门\n职务\n分组\nrows=0\n");

  ASSERT_EQ(Python("fill '" + File("tpl.xls") + "' '" + File("in.xls") + "' 200 1", &out), 0) << out;
  messages.clear();
  const AnsiString caption = frm_main->Caption();
  Import("in.xls", {IDNO});
  EXPECT_EQ(boxes.back().Text, messages.back());
  EXPECT_EQ(messages, (TNames{SDeleteBeforeImport, "已成功导入 200 条记录！\r\r请进行拼音转换以方便查询。"}));
  EXPECT_EQ(frm_main->Caption(), caption);
  EXPECT_TRUE(frm_main->qry->Active()) << "the grid shows the book again";
  EXPECT_EQ(Count("1=1"), 204);
  // Read back through the database: a number cell comes in as its digits.
  EXPECT_EQ(
      Row("王联系人10", "号码1,号码2,Email,homepage,单位,部门,分组,py"),
      (TNames{"13800000010", "010-60000010", "user10@example.cn", "www.site10.cn", "塔维公司0部", "销售", "朋友", ""}));
  // A number in the General format is a number: it came in as the date "1900-1-10 12:00:00".
  EXPECT_EQ(Row("王联系人10", "号码6"), (TNames{"10.5"}));

  messages.clear();
  ExportAll("all.xls");
  EXPECT_EQ(messages, (TNames{SExported}));
  ASSERT_EQ(Python("check '" + File("all.xls") + "' '" + File("in.xls") + ".json' 4", &out), 0) << out;
  EXPECT_EQ(out, "塔维智能电话本\n");
  // An existing file is replaced.
  ExportAll("all.xls");
  ASSERT_EQ(Python("check '" + File("all.xls") + "' '" + File("in.xls") + ".json' 4", &out), 0) << out;
}

TEST_F(ExcelTest, AnXlsxImportAfterDeletingStopsAtTheFirstBlankName) {
  MakeDatabase();
  ASSERT_TRUE(StartBook());
  WriteTemplate("tpl.xls");
  std::string out;
  ASSERT_EQ(Python("fill '" + File("tpl.xls") + "' '" + File("in.xlsx") + "' 50 300 blank=42", &out), 0) << out;
  messages.clear();
  // The second question answered No ends the command with nothing done.
  Import("in.xlsx", {IDYES, IDNO});
  EXPECT_EQ(messages, (TNames{SDeleteBeforeImport, SConfirmDeleteAll}));
  EXPECT_EQ(Count("1=1"), 4);
  messages.clear();
  Import("in.xlsx", {IDYES, IDYES});
  EXPECT_EQ(messages.back(), "已成功导入 40 条记录！\r\r请进行拼音转换以方便查询。");
  EXPECT_EQ(Count("1=1"), 40) << "the old contacts deleted, rows 2 to 41 imported";
  EXPECT_EQ(Row("张联系人302", "号码1,备注,职务"), (TNames{"13800000302", "备注302，含逗号,和'引号'", ""}));
  EXPECT_EQ(Count("姓名='吴联系人339'"), 1);
  EXPECT_EQ(Count("姓名='王联系人340'"), 0) << "nothing below the blank name";
}

TEST_F(ExcelTest, ADuplicateNameKeepsTheRowsBeforeItAndIsNamed) {
  MakeDatabase();
  ASSERT_TRUE(StartBook());
  WriteTemplate("tpl.xls");
  std::string out;
  ASSERT_EQ(Python("fill '" + File("tpl.xls") + "' '" + File("dup.xls") + "' 20 500 dup=12", &out), 0) << out;
  messages.clear();
  Import("dup.xls", {IDNO});
  EXPECT_EQ(messages.back().substr(0, AnsiString("在导入到张三时发生错误，请检查!！").size()),
            "在导入到张三时发生错误，请检查!！");
  EXPECT_NE(messages.back().find(Dir() + "dup.xls"), AnsiString::npos) << "the file is named";
  EXPECT_NE(messages.back().find(Format(SImportKeptRows, {10})), AnsiString::npos) << "and what was kept";
  EXPECT_EQ(Count("1=1"), 4 + 10) << "rows 2 to 11 stored";
  EXPECT_EQ(Count("姓名 like '%联系人510'"), 0);
  EXPECT_EQ(Row("张三", "号码1"), (TNames{"13812345678"})) << "the stored contact is untouched";

  // A file that is no workbook names no row.
  std::ofstream(File("bad.xls")) << "not a workbook";
  messages.clear();
  Import("bad.xls", {IDNO});
  EXPECT_EQ(messages.back().substr(0, AnsiString("在导入到时发生错误，请检查!！").size()),
            "在导入到时发生错误，请检查!！");
  EXPECT_EQ(Count("1=1"), 14);
}

// A text longer than its column (a VARCHAR(50) holds fifty characters, Chinese or not)
// stops the import at its row, naming the column: every cell of a workbook of 32,767
// characters was stored, the book grew by gigabytes and the import said it succeeded.
// The rows before it are kept whole; a remark, a long text, takes a whole cell.
TEST_F(ExcelTest, ATextLongerThanItsColumnStopsTheImportAtItsRowNamingTheColumn) {
  MakeDatabase();
  ASSERT_TRUE(StartBook());
  auto repeated = [](const char* piece, int n) {
    AnsiString s;
    for (int i = 0; i < n; ++i) s += piece;
    return s;
  };
  struct TKind {
    int Cell;  // in the template's columns, from 1
    const char* Column;
    int Size;
  } kinds[] = {{1, "姓名", 50},       {2, "号码1", 50},  {10, "Email", 100},
               {11, "Homepage", 255}, {13, "单位", 100}, {16, "分组", 50}};
  const AnsiString remark = repeated("长", MaxCellTextLength);
  int stored = 4;
  for (const TKind& kind : kinds) {
    SCOPED_TRACE(kind.Column);
    TWorkbook book;
    TWorksheet& sheet = book.AddSheet("塔维智能电话本导入模板");
    for (int k = 1; k <= 16; ++k) sheet.SetText(1, k, kExchangeColumns[k - 1]);
    const int sizes[] = {kind.Size - 1, kind.Size, kind.Size + 1};
    AnsiString names[3];
    for (int r = 0; r < 3; ++r) {
      const AnsiString text = repeated("字", sizes[r]);
      names[r] = kind.Cell == 1 ? text : AnsiString(kind.Column) + IntToStr(r);
      sheet.SetText(r + 2, 1, names[r]);
      sheet.SetText(r + 2, kind.Cell, text);
      sheet.SetText(r + 2, 12, remark);
    }
    sheet.SetText(5, 1, AnsiString("后") + kind.Column);
    book.SaveToFile(Dir() + "long.xls");
    messages.clear();
    Import("long.xls", {IDNO});
    const AnsiString& told = messages.back();
    EXPECT_EQ(told.substr(0, Format(SImportFailed, {names[2]}).size()), Format(SImportFailed, {names[2]}));
    EXPECT_NE(told.find(Format(SImportRowTooLong, {AnsiString(kind.Column), kind.Size})), AnsiString::npos) << told;
    EXPECT_NE(told.find(Format(SImportKeptRows, {2})), AnsiString::npos) << told;
    stored += 2;
    EXPECT_EQ(Count("1=1"), stored);
    for (int r = 0; r < 2; ++r)
      EXPECT_EQ(Row(names[r], AnsiString(kind.Column) + ",备注"), (TNames{repeated("字", sizes[r]), remark}));
    EXPECT_EQ(Count("姓名='后" + AnsiString(kind.Column) + "'"), 0) << "nothing after the row";
  }
}

TEST(QuotedInMessage, AValueIsCutBetweenCharactersPastWhatANameHolds) {
  auto chinese = [](size_t n) {
    AnsiString s;
    for (size_t i = 0; i < n; ++i) s += "张";
    return s;
  };
  const struct {
    AnsiString value, quoted;
  } cases[] = {
      {"", ""},
      {"a", "a"},
      {AnsiString(128, 'a'), AnsiString(128, 'a')},
      {AnsiString(129, 'a'), AnsiString(128, 'a') + "…"},
      {chinese(64), chinese(64)},
      {chinese(65), chinese(64) + "…"},
      // A character up to the bound stays, one across it goes whole.
      {AnsiString(126, 'a') + chinese(1), AnsiString(126, 'a') + chinese(1)},
      {AnsiString(127, 'a') + chinese(1), AnsiString(127, 'a') + "…"},
      {AnsiString(126, 'a') + chinese(2), AnsiString(126, 'a') + chinese(1) + "…"},
      {chinese(32767), chinese(64) + "…"},
  };
  for (const auto& c : cases) EXPECT_EQ(QuotedInMessage(c.value), c.quoted) << c.value.size() << " bytes";
}

// A name or a heading as long as a cell holds is quoted cut, with the rest of the message
// whole: the whole name made a box of 5,846 pixels on a screen of 1,024.
TEST_F(ExcelTest, AValueAsLongAsACellHoldsIsQuotedCutInTheMessage) {
  MakeDatabase();
  ASSERT_TRUE(StartBook());
  AnsiString name;
  for (int i = 0; i < MaxCellTextLength; ++i) name += "姓";
  for (const bool heading : {false, true}) {
    SCOPED_TRACE(heading ? "a heading" : "a name");
    TWorkbook book;
    TWorksheet& sheet = book.AddSheet("塔维智能电话本导入模板");
    for (int k = 1; k <= 16; ++k) sheet.SetText(1, k, kExchangeColumns[k - 1]);
    if (heading) sheet.SetText(1, 3, name);
    sheet.SetText(2, 1, heading ? AnsiString("甲") : name);
    book.SaveToFile(Dir() + "long.xls");
    messages.clear();
    Import("long.xls", {IDNO});
    ASSERT_EQ(messages.size(), 2u) << "the question, then what the import did";
    const AnsiString& told = messages.back();
    EXPECT_LT(told.size(), 1000u) << AnsiToUtf8(told.substr(0, 300));
    EXPECT_NE(told.find(QuotedInMessage(name)), AnsiString::npos);
    const AnsiString why = heading ? Format(SImportOtherHeadings, {3, AnsiString("号码2"), QuotedInMessage(name)})
                                   : Format(SImportRowTooLong, {AnsiString("姓名"), 50});
    EXPECT_NE(told.find(why), AnsiString::npos) << AnsiToUtf8(told);
    EXPECT_EQ(Count("1=1"), 4);
  }
}

// Remarks as long as a cell holds, more of them than the import's data set holds at once
// (it held every row's until the import ended): each row is stored whole, once.
TEST_F(ExcelTest, RowsOfRemarksAsLongAsACellHoldsImportWhole) {
  MakeDatabase();
  ASSERT_TRUE(StartBook());
  TWorkbook book;
  TWorksheet& sheet = book.AddSheet("塔维智能电话本导入模板");
  for (int k = 1; k <= 16; ++k) sheet.SetText(1, k, kExchangeColumns[k - 1]);
  const int rows = 200;
  auto remark = [](int r) {
    AnsiString s = IntToStr(r);
    for (int chars = static_cast<int>(s.size()); chars < MaxCellTextLength; ++chars) s += "注";
    return s;
  };
  for (int r = 0; r < rows; ++r) {
    sheet.SetText(r + 2, 1, "备注" + IntToStr(r));
    sheet.SetText(r + 2, 12, remark(r));
  }
  book.SaveToFile(Dir() + "remarks.xls");
  messages.clear();
  Import("remarks.xls", {IDNO});
  EXPECT_EQ(messages.back(), "已成功导入 " + IntToStr(rows) + " 条记录！\r\r请进行拼音转换以方便查询。");
  EXPECT_EQ(Count("姓名 like '备注%'"), rows);
  for (int r = 0; r < rows; ++r)
    if (Row("备注" + IntToStr(r), "备注") != TNames{remark(r)}) ADD_FAILURE() << "row " << r;
}

// The two questions answered Yes, then a file that cannot be imported: every contact was
// deleted before the read failed (3,025 contacts to none). The file is read and checked
// whole first, and deleting and importing stand or fall together. The message names the
// file and the reason.
TEST_F(ExcelTest, AnImportThatCannotBeDoneAfterDeletingKeepsEveryContact) {
  MakeDatabase();
  ASSERT_TRUE(StartBook());
  WriteTemplate("tpl.xls");
  std::string out;
  ASSERT_EQ(Python("fill '" + File("tpl.xls") + "' '" + File("none.xls") + "' 0 1", &out), 0) << out;
  // The template's headings, and one name twice.
  WriteNames("dup.xls", {"甲", "乙", "甲"});
  std::ofstream(File("bad.xls")) << "not a workbook";
  {
    // Another program's sheet: the right number of columns, other headings.
    TWorkbook other;
    TWorksheet& s = other.AddSheet("Sheet1");
    const char* const headings[] = {"电话", "名字", "其他"};
    for (int k = 1; k <= 16; ++k) s.SetText(1, k, headings[(k - 1) % 3]);
    s.SetText(2, 1, "13800000000");
    s.SetText(2, 2, "张大");
    other.SaveToFile(Dir() + "other.xls");
  }
  const struct {
    const char* file;
    AnsiString name, why;
  } cases[] = {
      {"bad.xls", "", Format(SImportUnreadable, {AnsiString()}).substr(0, 20)},
      {"other.xls", "", Format(SImportOtherHeadings, {1, AnsiString("姓名"), AnsiString("电话")}).substr(0, 60)},
      {"none.xls", "", SImportNothing},
      {"dup.xls", "甲", Format(SImportRowRefused, {AnsiString()}).substr(0, 20)},
  };
  for (const auto& c : cases) {
    messages.clear();
    Import(c.file, {IDYES, IDYES});
    ASSERT_FALSE(messages.empty());
    const AnsiString& m = messages.back();
    EXPECT_EQ(m.substr(0, Format(SImportFailed, {c.name}).size()), Format(SImportFailed, {c.name})) << c.file;
    EXPECT_NE(m.find(Dir() + c.file), AnsiString::npos) << c.file << ": " << AnsiToUtf8(m);
    EXPECT_NE(m.find(c.why), AnsiString::npos) << c.file << ": " << AnsiToUtf8(m);
    EXPECT_NE(m.find(SImportKeptAll), AnsiString::npos) << c.file << ": " << AnsiToUtf8(m);
    EXPECT_EQ(Count("1=1"), 4) << c.file << ": every contact is still there";
    EXPECT_TRUE(frm_main->qry->Active());
  }
  EXPECT_EQ(Names(), (TNames{"O'Neil", "李四", "王五", "张三"}));
}

TEST_F(ExcelTest, TheGridGoesToTheDesktopsSpreadsheetAsShownAndSorted) {
  MakeDatabase(kContacts, {"update fieldset set IFDisp=1 where field_name='分组'"});
  ASSERT_TRUE(StartBook());
  Search(u8"");
  // Sorted by number, descending, through its title.
  TColumnEh* phone = frm_main->DBgrid->FindColumnByFieldName("号码1");
  phone->Title()->SetSortMarker(smUpEh);
  TDBGridEhTestAccess::DefaultApplySorting(frm_main->DBgrid);
  Choose({frm_main->n_imp, frm_main->Excel1});
  const std::vector<std::string> opened = Opened();
  ASSERT_EQ(opened.size(), 1u);
  std::string out;
  ASSERT_EQ(Python("dump '" + opened[0] + "'", &out), 0) << out;
  EXPECT_EQ(out,
            "塔维智能电话本\n"
            "姓名\t手机\t办公电话\t住宅电话\t单位\t分组\n"
            "王五\t6678\t\t\t\t\n"
            "O'Neil\t555\t\t\t\tO'Brien's\n"
            "李四\t13900001111\t\t\t\t家人\n"
            "张三\t13812345678\t\t\t\t同事\n");
  EXPECT_EQ(Screen->Cursor(), crDefault);
  EXPECT_EQ(frm_main->qry->RecNo(), 4) << "left on the last record";

  // A clipboard another window holds: the failure is reported and the cursor comes back.
  ASSERT_TRUE(OpenClipboard(frm_main->edt->Handle()));
  messages.clear();
  Choose({frm_main->n_imp, frm_main->Excel1});
  CloseClipboard();
  EXPECT_EQ(messages, (TNames{AnsiString(SCannotOpenClipboard) + "."})) << "by the framework's handler";
  EXPECT_EQ(Screen->Cursor(), crDefault);
}

// The grid's workbook, edited in the spreadsheet program and saved into the file it
// opened, was deleted at the close without a word, and the next start deleted the user's
// own export of that name in the shared temporary folder. The workbook is shown read-only
// (so that the spreadsheet's Save asks where); the program, told to write it all the same
// as its conversion does, replaces it by a rename: what the user saved stands through the
// close and the next start, and only the workbook left as shown goes.
TEST_F(ExcelTest, WhatTheUserSavedUnderTheGridWorkbooksNamesStands) {
  namespace fs = std::filesystem;
  MakeDatabase();
  const AnsiString tmp = Dir() + "tmp/";
  fs::create_directories(HostPath(tmp));
  ::chmod(HostPath(tmp).c_str(), 01777);
  const testsupport::TEnvironment shared("TMPDIR", HostPath(tmp));
  ASSERT_TRUE(StartBook());
  Choose({frm_main->n_imp, frm_main->Excel1});
  const std::vector<std::string> saved = Opened();
  Choose({frm_main->n_imp, frm_main->Excel1});
  const std::vector<std::string> unchanged = Opened();
  ASSERT_EQ(saved.size(), 1u);
  ASSERT_EQ(unchanged.size(), 1u);
  struct stat st;
  ASSERT_EQ(::stat(saved[0].c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0400u) << "shown read-only";

  // The user's edit, saved by the spreadsheet program into the workbook it opened.
  const fs::path shown(saved[0]);
  fs::create_directories(File("edited"));
  WriteNames(("edited/" + FromHostPath(shown.filename().string())).c_str(), {"赵六"});
  std::string out;
  ASSERT_EQ(Python("soffice xls '" + shown.parent_path().string() + "' '" + File("edited") + "/" +
                       shown.filename().string() + "'",
                   &out),
            0)
      << out;
  // And the user's export under a name of the workbooks' kind, in the shared folder.
  const AnsiString exported = "tmp/塔维智能电话本-" + IntToStr(static_cast<int>(::getpid())) + "-1.xls";
  ExportAll(exported.c_str());
  EXPECT_EQ(messages.back(), SExported);

  frm_main->Close();
  for (const bool started : {false, true}) {
    SCOPED_TRACE(started ? "at the next start" : "at the close");
    if (started) {
      Restart();
      ASSERT_TRUE(StartBook());
    }
    ASSERT_TRUE(fs::exists(saved[0]));
    EXPECT_EQ(TWorkbook::LoadFromFile(FromHostPath(saved[0])).Sheet(0).Text(2, 1), "赵六");
    EXPECT_FALSE(fs::exists(unchanged[0]));
    EXPECT_TRUE(FileExists(Dir() + exported));
  }
}

// A grid export made its text while the clipboard still held the text before it, a copied
// contact's or an earlier export's: at a million contacts two exports' texts stood side by
// side, 70 MB above the first export's peak. The old text is dropped before the new one is
// made, whatever it was.
TEST_F(ExcelTest, AGridExportDropsTheClipboardsTextBeforeMakingItsOwn) {
  std::vector<std::string> names;
  for (int i = 0; i < 1500; ++i) names.push_back("张伟" + std::to_string(i));
  std::vector<TContact> many;
  for (const std::string& n : names) many.push_back({n.c_str(), "139"});
  MakeDatabase(many);
  ASSERT_TRUE(StartBook());
  const struct {
    const char* What;
    std::function<void()> Before;
  } held[] = {
      {"a contact copied", [] { Clipboard()->SetAsText("姓名:张伟1"); }},
      {"an earlier export",
       [&] {
         Choose({frm_main->n_imp, frm_main->Excel1});
       }},
  };
  for (const auto& h : held) {
    SCOPED_TRACE(h.What);
    h.Before();
    ASSERT_TRUE(Clipboard()->HasFormat(CF_TEXT));
    int looks = 0;
    bool textHeld = true;
    SetGiveUpProbe([&] {
      if (++looks == 1) textHeld = Clipboard()->HasFormat(CF_TEXT);
    });
    Choose({frm_main->n_imp, frm_main->Excel1});
    SetGiveUpProbe(nullptr);
    ASSERT_GT(looks, 0) << "the text's making never looked";
    EXPECT_FALSE(textHeld) << "the old text stood beside the new one as it was made";
    EXPECT_EQ(Clipboard()->AsText().substr(0, 5), "姓名\t") << "the new text is on the clipboard";
  }
}

// The workbooks go both ways with a spreadsheet program: it reads the whole table's
// export, the template and the grid's workbook cell by cell as the book holds them and
// as an independent reader does (digits stay text), and the template it fills, written
// as .xls and as .xlsx, imports every contact with every field. The program runs twice,
// each time converting several files.
TEST_F(ExcelTest, ASpreadsheetProgramReadsTheExportsAndWritesATemplateThatImportsWhole) {
  MakeDatabase();
  std::string out;
  ASSERT_EQ(Python("book '" + HostPath(DbFile()) + "' 1000 1", &out), 0) << out;
  ASSERT_TRUE(StartBook());
  WriteTemplate("tpl.xls");
  ExportAll("all.xls");
  Search(u8"");
  Choose({frm_main->n_imp, frm_main->Excel1});
  const std::vector<std::string> opened = Opened();
  ASSERT_EQ(opened.size(), 1u);
  std::filesystem::copy_file(opened[0], File("grid.xls"));
  ASSERT_EQ(Python("fods '" + File("tpl.xls") + "' '" + File("in.fods") + "' 500 2000", &out), 0) << out;

  // The files named, quoted, in the test's folder.
  auto files = [this](std::initializer_list<const char*> names) {
    std::string list;
    for (const char* n : names) list += " '" + File(n) + "'";
    return list;
  };
  ASSERT_EQ(Python("soffice xlsx" + files({"soffice", "all.xls", "tpl.xls", "grid.xls", "in.fods"}), &out), 0) << out;
  ASSERT_EQ(Python("soffice xls" + files({"soffice", "in.fods"}), &out), 0) << out;
  // Each of ours beside the program's reading of it; the whole table's also beside the book.
  Python("same" + files({"all.xls", "soffice/all.xlsx", "Callmere.mdb", "soffice/all.xlsx", "tpl.xls",
                         "soffice/tpl.xlsx", "grid.xls", "soffice/grid.xlsx"}),
         &out);
  EXPECT_EQ(out,
            "塔维智能电话本, 1009 x 16, 0 cells differ\n"
            "塔维智能电话本, 1009 x 16, 0 cells differ\n"
            "塔维智能电话本导入模板, 1 x 16, 0 cells differ\n"
            "塔维智能电话本, 1009 x 5, 0 cells differ\n");

  for (const char* file : {"soffice/in.xls", "soffice/in.xlsx"}) {
    messages.clear();
    Import(file, {IDYES, IDYES});
    EXPECT_EQ(messages,
              (TNames{SDeleteBeforeImport, SConfirmDeleteAll, "已成功导入 504 条记录！\r\r请进行拼音转换以方便查询。"}))
        << file;
    Python("same --text" + files({"Callmere.mdb", "in.fods.json"}), &out);
    EXPECT_EQ(out, "塔维智能电话本导入模板, 505 x 16, 0 cells differ\n") << file;
  }
}

// What workbooks.py's "sheets" prints for a book of Contacts names alone, exported under
// Headings: its sheets of PerSheet rows under the headings atop each, and the names in turn.
AnsiString SheetsOf(int Contacts, const AnsiString& Headings, int PerSheet = XlsRowsUnderHeadings) {
  auto name = [](int k) { return Format("联系人%.6d", {k}); };
  AnsiString out;
  int done = 0;
  for (int sheet = 1; sheet == 1 || done < Contacts; ++sheet) {
    const int rows = std::min(Contacts - done, PerSheet);
    out += (sheet == 1 ? AnsiString("塔维智能电话本") : Format("塔维智能电话本 (%d)", {sheet})) + "\t" +
           IntToStr(rows + 1) + "\t" + Headings + "\t" + (rows ? name(done + 1) : "") + "\t" +
           (rows ? name(done + rows) : "") + "\n";
    done += rows;
  }
  return out + "in turn " + IntToStr(Contacts) + "\n";
}

const char* const kTableHeadings =
    "姓名,号码1,号码2,号码3,号码4,号码5,号码6,号码7,号码8,Email,Homepage,备注,单位,部门,职务,分组";
const char* const kGridHeadings = "姓名,手机,办公电话,住宅电话,单位";

// The book's contacts cut to N (names alone, 联系人000001 on), the grid showing them all,
// the tables' sheets holding kPerSheet rows under their headings: the layout over sheets
// shows at a few hundred rows (a sheet's real limit is the spreadsheet program's case).
class ExcelSheetsTest : public ExcelTest {
 protected:
  static constexpr int kPerSheet = 300;
  void SetUp() override {
    ExcelTest::SetUp();
    SetTableRowsPerSheet(kPerSheet);
    MakeDatabase();
    std::string out;
    ASSERT_EQ(Python("names '" + HostPath(DbFile()) + "' " + std::to_string(2 * kPerSheet + 1), &out), 0) << out;
    ASSERT_TRUE(StartBook());
  }
  void TearDown() override {
    SetTableRowsPerSheet(0);
    ExcelTest::TearDown();
  }
  void CutTo(int n) {
    frm_main->con1->Execute(Format("delete from book where 姓名 > '联系人%.6d'", {n}));
    Search(u8"");
  }
  // The sizes where a table's sheets turn: two sheets and a row, two full, one and a row,
  // one full, one short of it, a row, none.
  static std::vector<int> Sizes() {
    return {2 * kPerSheet + 1, 2 * kPerSheet, kPerSheet + 1, kPerSheet, kPerSheet - 1, 1, 0};
  }
};

// A book beyond a sheet's 65,536 rows failed to export at row 65,537 ("导出出错!"), after
// building the whole sheet in memory. At each size around a sheet's rows every contact is
// written, the headings atop each sheet (read by an independent reader, sheet after
// sheet); the import restores every contact at the sizes where its reading turns: no row,
// one, a sheet full to its last row with no sheet after it, a second sheet begun, a third.
TEST_F(ExcelSheetsTest, TheWholeTableExportsOverSheetsAndImportsWhole) {
  std::string out;
  for (const int n : Sizes()) {
    SCOPED_TRACE(n);
    CutTo(n);
    messages.clear();
    ExportAll("all.xls");
    EXPECT_EQ(messages, (TNames{SExported}));
    ASSERT_EQ(Python("sheets '" + File("all.xls") + "'", &out), 0) << out;
    EXPECT_EQ(out, SheetsOf(n, kTableHeadings, kPerSheet));
    if (n == 2 * kPerSheet || n == kPerSheet - 1) continue;
    messages.clear();
    Import("all.xls", {IDYES, IDYES});
    ASSERT_FALSE(messages.empty());
    if (n > 0) {
      EXPECT_EQ(messages.back(), "已成功导入 " + IntToStr(n) + " 条记录！\r\r请进行拼音转换以方便查询。");
    } else {
      EXPECT_NE(messages.back().find(SImportNothing), AnsiString::npos) << AnsiToUtf8(messages.back());
    }
    EXPECT_EQ(Count("1=1"), n);
    EXPECT_EQ(Count(Format("姓名 = '联系人%.6d'", {n})), n > 0 ? 1 : 0);
  }
}

// The grid's export kept the pasted rows as cells (a gigabyte at a million) and could not
// write a sheet past 65,536 rows. At each size around a sheet's rows every contact shown
// is written, the grid's headings atop each sheet; an empty grid writes nothing.
TEST_F(ExcelSheetsTest, TheGridExportsOverSheets) {
  std::string out;
  for (const int n : Sizes()) {
    SCOPED_TRACE(n);
    CutTo(n);
    messages.clear();
    Choose({frm_main->n_imp, frm_main->Excel1});
    EXPECT_TRUE(messages.empty());
    if (n == 0) {
      EXPECT_FALSE(std::filesystem::exists(HostPath(Dir() + "opened")));
      continue;
    }
    const std::vector<std::string> opened = Opened();
    ASSERT_EQ(opened.size(), 1u);
    ASSERT_EQ(Python("sheets '" + opened[0] + "'", &out), 0) << out;
    EXPECT_EQ(out, SheetsOf(n, kGridHeadings, kPerSheet));
    std::filesystem::remove(opened[0]);
  }
}

// The grid's export walked the records with First and Next, which made and kept a record
// and a value for every row shown (half a gigabyte of them at a million contacts). What
// it writes is still what a walk over the grid's records shows: the grid's order (a
// title's sort), the search's contacts, the columns shown in theirs, Null as an empty
// cell; and it leaves the data set on its last record.
TEST_F(ExcelSheetsTest, TheGridsExportIsWhatAWalkOverTheGridShows) {
  frm_main->con1->Execute("update book set 号码1 = '138' where 姓名 > '联系人000002'");
  frm_main->con1->Execute("update book set 单位 = '某某公司' where 姓名 < '联系人000200'");
  TDataSet* data = frm_main->qry;
  // The grid's headings and records as a walk reads them through the fields, each line
  // as the grid's export ends it.
  auto walked = [&] {
    std::vector<TField*> shown;
    for (int i = 0; i < frm_main->DBgrid->GetFieldCount(); ++i)
      if (frm_main->DBgrid->Columns()->GetColumn(i)->Visible()) shown.push_back(frm_main->DBgrid->GetFields(i));
    std::vector<AnsiString> lines(1);
    for (TField* f : shown) lines[0] += f->DisplayLabel() + "\t";
    for (data->First(); !data->Eof(); data->Next()) {
      lines.emplace_back();
      for (TField* f : shown) lines.back() += f->AsString() + "\t";
    }
    return lines;
  };
  auto joined = [](const std::vector<AnsiString>& Lines, const char* End, size_t Count) {
    AnsiString text;
    for (size_t i = 0; i < std::min(Count, Lines.size()); ++i) text += Lines[i] + End;
    return text;
  };
  std::string out;
  for (const int n : {0, 1, 2, 3, kPerSheet, kPerSheet + 1}) {
    for (const bool searched : {false, true}) {
      SCOPED_TRACE(std::to_string(n) + (searched ? ", searched" : ""));
      CutTo(n);
      if (searched) Search(u8"联系人0001");
      TColumnEh* name = frm_main->DBgrid->FindColumnByFieldName("姓名");
      name->Title()->SetSortMarker(smUpEh);
      TDBGridEhTestAccess::DefaultApplySorting(frm_main->DBgrid);
      frm_main->DBgrid->FindColumnByFieldName("号码2")->SetVisible(false);
      const std::vector<AnsiString> lines = walked();
      if (searched && n > 3) {
        ASSERT_LT(lines.size(), static_cast<size_t>(n) + 1) << "the search leaves some out";
      }
      Clipboard()->SetAsText("before");
      Choose({frm_main->n_imp, frm_main->Excel1});
      if (lines.size() == 1) {
        EXPECT_EQ(Clipboard()->AsText(), "before") << "an empty grid exports nothing";
        EXPECT_FALSE(std::filesystem::exists(HostPath(Dir() + "opened")));
        continue;
      }
      EXPECT_EQ(Clipboard()->AsText(), joined(lines, "\r\n", lines.size()));
      EXPECT_EQ(data->RecNo(), static_cast<int>(lines.size()) - 1) << "left on the last record";
      EXPECT_TRUE(data->Eof());
      const std::vector<std::string> opened = Opened();
      ASSERT_EQ(opened.size(), 1u);
      ASSERT_EQ(Python("dump '" + opened[0] + "'", &out), 0) << out;
      // The first sheet as an independent reader reads it: the same lines, each cell's
      // TAB between the cells only.
      AnsiString sheet = "塔维智能电话本\n" + joined(lines, "\n", static_cast<size_t>(kPerSheet) + 1);
      for (size_t at = 0; (at = sheet.find("\t\n", at)) != AnsiString::npos;) sheet.erase(at, 1);
      EXPECT_EQ(out, sheet);
      std::filesystem::remove(HostPath(Dir() + "opened"));
      std::filesystem::remove(opened[0]);
    }
  }
}

// A spreadsheet program reads both exports of a book past a sheet's real limit whole,
// sheet after sheet, as its own .xls of them shows, and that file of the table's (shared
// strings, row blocks, index records) imports every contact.
TEST_F(ExcelTest, ASpreadsheetProgramReadsEverySheetAndWritesOnesThatImportWhole) {
  MakeDatabase();
  std::string out;
  ASSERT_EQ(Python("names '" + HostPath(DbFile()) + "' 65536", &out), 0) << out;
  ASSERT_TRUE(StartBook());
  Search(u8"");
  ExportAll("all.xls");
  Choose({frm_main->n_imp, frm_main->Excel1});
  const std::vector<std::string> opened = Opened();
  ASSERT_EQ(opened.size(), 1u);
  std::filesystem::copy_file(opened[0], File("grid.xls"));
  ASSERT_EQ(Python("soffice xls '" + File("soffice") + "' '" + File("all.xls") + "' '" + File("grid.xls") + "'", &out),
            0)
      << out;
  ASSERT_EQ(Python("sheets '" + File("soffice/all.xls") + "'", &out), 0) << out;
  EXPECT_EQ(out, SheetsOf(65536, kTableHeadings));
  ASSERT_EQ(Python("sheets '" + File("soffice/grid.xls") + "'", &out), 0) << out;
  EXPECT_EQ(out, SheetsOf(65536, kGridHeadings));
  messages.clear();
  Import("soffice/all.xls", {IDYES, IDYES});
  EXPECT_EQ(messages.back(), "已成功导入 65536 条记录！\r\r请进行拼音转换以方便查询。");
  EXPECT_EQ(Count("1=1"), 65536);
}

// The whole table's export built every cell of the sheet in memory (1.16 to 1.30 GB at a
// million contacts) and about that stayed with the process after it. Of 131,071 contacts
// with every field (two sheets and a row), measured in a child of its own: the export
// holds a row at a time beside the book (its most resident size grows by less than
// 64 MB) and gives back what it took (its resident size after it within 32 MB of before).
TEST_F(ExcelTest, TheWholeTablesExportHoldsARowAtATimeAndGivesItsMemoryBack) {
  MakeDatabase();
  std::string out;
  ASSERT_EQ(Python("book '" + HostPath(DbFile()) + "' 131063 1", &out), 0) << out;
  ASSERT_TRUE(StartBook());
  const TChildMemory m = InChild([&] {
    ExportAll("big.xls");
    return messages.size() == 1 && messages[0] == SExported;
  });
  EXPECT_TRUE(m.Answer) << "exported";
  EXPECT_LT(m.PeakGrowthKB, 64 * 1024) << "kB the most resident size grew by";
  // AddressSanitizer keeps what is freed in its quarantine: what the process gives back
  // is for the system's allocator to show.
  if (!testsupport::kSanitized) {
    EXPECT_LT(m.HeldAfterKB, 32 * 1024) << "kB more resident after the export than before";
  }
  ASSERT_EQ(Python("sheets '" + File("big.xls") + "'", &out), 0) << out;
  EXPECT_NE(out.find("塔维智能电话本 (3)\t2\t"), std::string::npos) << out;
}

// Every row of the book with every field but its id, in the order of the ids: what an
// import that is undone leaves as it was, and one that deletes and stores the same rows
// again leaves the same.
std::vector<AnsiString> WholeBook(const AnsiString& DbFile) {
  TOwned<TADOConnection> con(new TADOConnection(nullptr));
  con->SetConnectionString("Data Source=" + DbFile);
  TOwned<TADOQuery> q(new TADOQuery(nullptr));
  q->SetConnection(con.get());
  q->SQL()->SetText("select * from book order by id");
  q->Open();
  std::vector<AnsiString> rows;
  for (; !q->Eof(); q->Next()) {
    AnsiString row;
    for (int i = 0; i < q->FieldCount(); ++i)
      if (!SameText(q->Fields()->Fields(i)->FieldName(), "id")) row += q->Fields()->Fields(i)->AsString() + "|";
    rows.push_back(row);
  }
  return rows;
}

// A workbook of half a megabyte whose sheet holds 450 MB of blanks took 30 to 42 s and
// 1.26 GB to import, and below a memory limit of 1.5 GB its std::bad_alloc ended the
// program. It is refused before its sheet is inflated, named with the reason, the book
// untouched; the import's resident size, measured in a child of its own, grows by less
// than 100 MB.
TEST_F(ExcelTest, ACraftedWorkbookIsRefusedWithoutInflatingItAndTheBookIsUntouched) {
  MakeDatabase();
  ASSERT_TRUE(StartBook());
  std::string out;
  ASSERT_EQ(Python("blanks '" + File("blanks.xlsx") + "' 450", &out), 0) << out;
  ASSERT_LT(FileSizeOf(Dir() + "blanks.xlsx"), 1 << 20);
  const std::vector<AnsiString> before = WholeBook(DbFile());

  const long growthKb = InChild([&] {
                          frm_main->ImportFile(Dir() + "blanks.xlsx", true);
                          return true;
                        }).PeakGrowthKB;
  EXPECT_GE(growthKb, 0);
  EXPECT_LT(growthKb, 100 * 1024) << "kB of resident size the refused import took";

  messages.clear();
  Import("blanks.xlsx", {IDYES, IDYES});
  ASSERT_FALSE(messages.empty());
  const AnsiString& m = messages.back();
  EXPECT_EQ(m.substr(0, Format(SImportFailed, {AnsiString()}).size()), Format(SImportFailed, {AnsiString()}));
  EXPECT_NE(m.find(Dir() + "blanks.xlsx"), AnsiString::npos) << AnsiToUtf8(m);
  EXPECT_NE(m.find(AnsiString(SImportTooLarge).substr(0, AnsiString(SImportTooLarge).find(" ("))), AnsiString::npos)
      << AnsiToUtf8(m);
  EXPECT_NE(m.find("inflates beyond 256 MB"), AnsiString::npos) << AnsiToUtf8(m);
  EXPECT_NE(m.find(SImportKeptAll), AnsiString::npos) << AnsiToUtf8(m);
  EXPECT_EQ(WholeBook(DbFile()), before);
  EXPECT_TRUE(frm_main->qry->Active());
}

// Out of memory at any point of an import, from the reading of the workbook to the
// grid's showing the book again: an import that ran out before it was stored fails, the
// book as it was, deleted contacts included, and the message says so; one that ran out
// after stands as told. A std::bad_alloc went past every handler and ended the program.
// The import's commit failing, the disk failing or full, with and without deleting
// first: the book holds none of the import and every contact it had (and so after a first
// row that fails so). Before, the commit's
// failure was told as a row the database refused ("姓名可能重复") with every row before it
// kept, while the book held none of them. It is now told as the disk's fault, and that
// the book has not changed; once the disk takes writes again the import goes through.
TEST_F(ExcelTest, AnImportWhoseCommitFailsSaysTheBookHasNotChanged) {
  MakeDatabase();
  ASSERT_TRUE(StartBook());
  WriteNames("rows.xls", {"甲", "乙", "丙"});
  const std::vector<AnsiString> book = WholeBook(DbFile());
  for (const TDiskFault& f : kDiskFaults) {
    for (bool deleteFirst : {false, true}) {
      SCOPED_TRACE(::testing::Message() << f.What << (deleteFirst ? ", deleting first" : ""));
      messages.clear();
      // The book's own file, whose pages are written at the commit (the journal's as the
      // rows go in).
      FailNextDatabaseWrite("Callmere.mdb", f.Code);
      frm_main->ImportFile(Dir() + "rows.xls", deleteFirst);
      WatchDatabaseWrites("", nullptr);
      StopFailingDatabaseWrites();
      EXPECT_EQ(messages,
                (TNames{Format(SImportFailed, {AnsiString()}) +
                        Format(SImportFailedWhy, {Dir() + "rows.xls", Format(SImportCommitFailed, {AnsiString(f.Why)}),
                                                  AnsiString(SImportKeptAll)})}));
      EXPECT_FALSE(frm_main->con1->InTransaction());
      EXPECT_TRUE(frm_main->qry->Active()) << "the grid shows the book again";
      EXPECT_EQ(WholeBook(DbFile()), book);
      Search(u8"");
      EXPECT_EQ(Names(), (TNames{"O'Neil", "李四", "王五", "张三"}));
      // The same fault at the first row, in the journal: what the message says was kept
      // is what the book holds, which is what it was.
      messages.clear();
      FailNextDatabaseWrite("Callmere.mdb-journal", f.Code);
      frm_main->ImportFile(Dir() + "rows.xls", deleteFirst);
      WatchDatabaseWrites("", nullptr);
      StopFailingDatabaseWrites();
      ASSERT_EQ(messages.size(), 1u);
      const AnsiString kept = deleteFirst ? AnsiString(SImportKeptAll) : Format(SImportKeptRows, {0});
      EXPECT_EQ(messages[0].substr(messages[0].size() - std::min(messages[0].size(), kept.size())), kept);
      EXPECT_FALSE(frm_main->con1->InTransaction());
      EXPECT_EQ(WholeBook(DbFile()), book);
    }
  }
  messages.clear();
  frm_main->ImportFile(Dir() + "rows.xls", true);
  EXPECT_EQ(messages, (TNames{"已成功导入 3 条记录！\r\r请进行拼音转换以方便查询。"}));
  Search(u8"");
  EXPECT_EQ(Names().size(), 3u);
}

// What a killed export left of the workbook it was writing (up to hundreds of megabytes)
// goes at the next start, in the program's folder where the export's dialog begins, and at
// the next export, in the folder it writes to: the export's own name for it alone, never a
// user's file, nor one another run is writing right now.
TEST_F(ExcelTest, WhatAKilledExportLeftGoesAtTheNextStartOrExportAndNothingElse) {
  const testsupport::TTempDir elsewhere;
  const AnsiString other = FromHostPath(elsewhere.HostDir() + "/");
  const std::vector<AnsiString> users = {"notes.partial", "a.xls.partial", "a.xls.new.xls", "new.xls"};
  auto plant = [&](const AnsiString& Dir) {
    for (const AnsiString& name : users) std::ofstream(HostPath(Dir + name)) << "a user's file";
    std::ofstream(HostPath(Dir + "导出.xls.new.xls.partial")) << std::string(65536, 'x');
  };
  MakeDatabase();
  plant(Dir());
  // Another run writing its workbook meanwhile.
  TDurableFileStream writing(Dir() + "b.xls.new.xls");
  ASSERT_TRUE(StartBook());
  EXPECT_FALSE(FileExists(Dir() + "导出.xls.new.xls.partial"));
  EXPECT_TRUE(FileExists(Dir() + "b.xls.new.xls.partial")) << "being written";
  for (const AnsiString& name : users) EXPECT_TRUE(FileExists(Dir() + name)) << AnsiToUtf8(name);

  plant(other);
  messages.clear();
  Choose({frm_main->n_imp, frm_main->Excel2}, {[&] { AnswerFileDialog(other + "out.xls"); }});
  EXPECT_EQ(messages, (TNames{SExported}));
  EXPECT_FALSE(FileExists(other + "导出.xls.new.xls.partial"));
  for (const AnsiString& name : users) EXPECT_TRUE(FileExists(other + name)) << AnsiToUtf8(name);
  EXPECT_EQ(ListDirectory(other, "*.new.xls.partial", false), TNames{});
}

TEST_F(ExcelTest, AnImportThatRunsOutOfMemoryLeavesTheBookAsItWasAndSaysSo) {
  MakeDatabase();
  ASSERT_TRUE(StartBook());
  WriteTemplate("tpl.xls");
  std::string out;
  ASSERT_EQ(Python("fill '" + File("tpl.xls") + "' '" + File("in.xls") + "' 30 1", &out), 0) << out;
  ASSERT_EQ(Python("fill '" + File("tpl.xls") + "' '" + File("in.xlsx") + "' 30 100", &out), 0) << out;
  const AnsiString imported = "已成功导入 30 条记录！\r\r请进行拼音转换以方便查询。";
  // An import that keeps the contacts adds its own, which go again (numbered from 100).
  auto undoAdded = [&] { frm_main->con1->Execute("delete from book where 姓名 like '%联系人1__'"); };
  const struct {
    const char* File;
    bool DeleteFirst;
  } cases[] = {{"in.xls", true}, {"in.xlsx", false}};
  for (const auto& c : cases) {
    // The allocations of a whole import, counted in one made after another has filled
    // the caches.
    long allocations = 0;
    for (int run = 0; run < 2; ++run) {
      messages.clear();
      FailAllocation(0);
      frm_main->ImportFile(Dir() + c.File, c.DeleteFirst);
      allocations = StopFailingAllocations();
      ASSERT_EQ(messages, (TNames{imported}));
      if (!c.DeleteFirst) undoAdded();
    }
    ASSERT_GT(allocations, 1000);
    const std::vector<AnsiString> before = WholeBook(DbFile());
    int failed = 0;
    for (int k = 1; k < 24; ++k) {
      const long nth = 1 + allocations * k / 24;
      SCOPED_TRACE(::testing::Message() << c.File << (c.DeleteFirst ? ", deleting first" : "") << ": allocation " << nth
                                        << " of " << allocations);
      messages.clear();
      FailAllocation(nth);
      frm_main->ImportFile(Dir() + c.File, c.DeleteFirst);
      StopFailingAllocations();
      ASSERT_TRUE(AllocationFailed());
      EXPECT_TRUE(frm_main->qry->Active()) << "the grid shows the book again";
      ASSERT_EQ(messages.size(), 1u);
      const AnsiString& m = messages.back();
      if (m == imported) {
        if (!c.DeleteFirst) {
          EXPECT_EQ(Count("姓名 like '%联系人1__'"), 30);
          undoAdded();
        }
      } else {
        ++failed;
        EXPECT_EQ(m.substr(0, 8), AnsiString(SImportFailed).substr(0, 8)) << AnsiToUtf8(m);
        EXPECT_NE(m.find(Dir() + c.File), AnsiString::npos) << AnsiToUtf8(m);
        EXPECT_NE(m.find(SImportOutOfMemory), AnsiString::npos) << AnsiToUtf8(m);
        EXPECT_NE(m.find(SImportKeptAll), AnsiString::npos) << AnsiToUtf8(m);
      }
      const std::vector<AnsiString> after = WholeBook(DbFile());
      EXPECT_TRUE(after == before) << after.size() << " rows, " << before.size() << " before";
    }
    // Most of an import is its reading and storing.
    EXPECT_GE(failed, 8);
  }
}

}  // namespace
}  // namespace apptest
