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
