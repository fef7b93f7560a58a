// The spreadsheet automation stand-in: a workbook from the clipboard shown to the user,
// and the cells of an opened workbook.
#include "platform/core/sysutils.h"
#include "platform/data/workbook.h"
#include "platform/excel/excel.h"
#include "platform/shell/shellapi.h"
#include "platform/win/winuser.h"

#include <gtest/gtest.h>

namespace {

std::vector<std::vector<std::string>> g_spawned;
bool Record(const std::vector<std::string>& argv) {
  g_spawned.push_back(argv);
  return true;
}

class Excel : public ::testing::Test {
 protected:
  void SetUp() override {
    g_spawned.clear();
    SetSpawnHook(&Record);
    dir_ = IncludeTrailingPathDelimiter(GetCurrentDir()) + "excel_test/";
    ForceDirectories(dir_);
  }
  void TearDown() override { SetSpawnHook(nullptr); }
  AnsiString dir_;
};

void PutClipboardText(const AnsiString& text) {
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
  memcpy(GlobalLock(h), text.c_str(), text.size() + 1);
  GlobalUnlock(h);
  SetClipboardData(CF_TEXT, h);
  CloseClipboard();
}

TEST_F(Excel, GridExportPastesTheClipboardAndShowsTheWorkbook) {
  std::unique_ptr<TExcelApplication> xl(CreateExcelApplication("Excel.Application"));
  xl->SetCaption("塔维智能电话本");
  xl->WorkBooksAdd(xlWBATWorksheet);
  xl->WorkBooks(1)->WorkSheets(1).SetName("塔维智能电话本");
  PutClipboardText("姓名\t手机\t\r\n张三\t0138\t\r\n");
  xl->WorkBooks(1)->WorkSheets("塔维智能电话本").Paste();
  TExcelWorksheet s = xl->ActiveSheet();
  EXPECT_EQ(s.Cells(1, 1), "姓名");
  EXPECT_EQ(s.Cells(2, 2), "0138");  // numbers keep their leading zero
  EXPECT_EQ(s.Cells(2, 3), "");
  xl->SetVisible(true);
  ASSERT_EQ(g_spawned.size(), 1u);
  ASSERT_EQ(g_spawned[0].size(), 2u);
  AnsiString written = FromHostPath(g_spawned[0][1]);
  TWorkbook back = TWorkbook::LoadFromFile(written);
  EXPECT_EQ(back.Sheet(0).Name(), "塔维智能电话本");
  EXPECT_EQ(back.Sheet(0).Text(2, 1), "张三");
  DeleteFile(written);
  EXPECT_THROW(CreateExcelApplication("Word.Application"), EOleError);
}

// A paste of more lines than an .xls sheet holds could not be written, and its cells took
// a gigabyte at a million lines: it is written from its text, on further sheets under its
// first line. A paste read back through Cells is cells as before.
TEST_F(Excel, APastePastASheetGoesOnFurtherSheetsUnderItsFirstLine) {
  AnsiString text = "姓名\t手机\t\r\n";
  for (int i = 1; i <= 65536; ++i) text += "人" + IntToStr(i) + "\t" + IntToStr(i) + "\t\r\n";
  std::unique_ptr<TExcelApplication> xl(CreateExcelApplication("Excel.Application"));
  xl->SetCaption("塔维智能电话本");
  xl->WorkBooksAdd(xlWBATWorksheet);
  xl->WorkBooks(1)->WorkSheets(1).SetName("塔维智能电话本");
  PutClipboardText(text);
  xl->WorkBooks(1)->WorkSheets("塔维智能电话本").Paste();
  xl->SetVisible(true);
  ASSERT_EQ(g_spawned.size(), 1u);
  AnsiString written = FromHostPath(g_spawned[0][1]);
  TWorkbook back = TWorkbook::LoadFromFile(written);
  DeleteFile(written);
  ASSERT_EQ(back.SheetCount(), 2);
  EXPECT_EQ(back.Sheet(0).RowCount(), 65536);
  EXPECT_EQ(back.Sheet(0).Text(65536, 1), "人65535");
  EXPECT_EQ(back.Sheet(1).Name(), "塔维智能电话本 (2)");
  EXPECT_EQ(back.Sheet(1).Cells().size(), 4u);
  EXPECT_EQ(back.Sheet(1).Text(1, 2), "手机");
  EXPECT_EQ(back.Sheet(1).Text(2, 1), "人65536");
  EXPECT_EQ(back.Sheet(1).Text(2, 2), "65536");

  // Read through Cells, the paste is cells: a second paste lands on them.
  xl->WorkBooksAdd(xlWBATWorksheet);
  PutClipboardText("a\tb\r\n\r\nc");
  xl->WorkBooks(2)->WorkSheets(1).Paste();
  EXPECT_EQ(xl->ActiveSheet().Cells(1, 2), "b");
  EXPECT_EQ(xl->ActiveSheet().Cells(3, 1), "c");
  PutClipboardText("x");
  xl->WorkBooks(2)->WorkSheets(1).Paste();
  EXPECT_EQ(xl->ActiveSheet().Cells(1, 1), "x");
  EXPECT_EQ(xl->ActiveSheet().Cells(1, 2), "b");
}

TEST_F(Excel, ImportReadsCellsOfTheOpenedWorkbooksFirstSheet) {
  TWorkbook b;
  b.AddSheet("塔维智能电话本导入模板").SetText(2, 1, "李四");
  b.Sheet(0).SetNumber(2, 2, 13900000000.0);
  b.AddSheet("其他").SetText(1, 1, "x");
  b.SaveToFile(dir_ + "模板.xls");
  std::unique_ptr<TExcelApplication> xl(CreateExcelApplication("Excel.Application"));
  xl->WorkBooksOpen(dir_ + "模板.xls");
  EXPECT_EQ(xl->ActiveSheet().Cells(2, 1), "李四");
  EXPECT_EQ(xl->ActiveSheet().Cells(2, 2), "13900000000");
  EXPECT_EQ(xl->ActiveSheet().Cells(3, 1), "");
  xl->WorkBooksClose();
  xl->Quit();
  EXPECT_THROW(xl->ActiveSheet(), EOleError);
  EXPECT_THROW(xl->WorkBooksOpen(dir_ + "missing.xls"), EOleError);
}

}  // namespace
