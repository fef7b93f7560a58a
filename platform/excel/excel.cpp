#include "platform/excel/excel.h"

#include "platform/core/sysutils.h"
#include "platform/shell/shellapi.h"
#include "platform/win/winuser.h"

#include <unistd.h>

AnsiString TExcelWorksheet::Name() const { return Sheet().Name(); }

void TExcelWorksheet::SetName(const AnsiString& v) { Sheet().SetName(v); }

TWorksheet& TExcelWorksheet::Sheet() const { return book_->Book().Sheet(index_); }

void TExcelWorksheet::Paste() {
  AnsiString text;
  if (!OpenClipboard(nullptr)) throw EOleError("The clipboard cannot be opened");
  if (HANDLE h = GetClipboardData(CF_TEXT)) {
    auto* hg = static_cast<HGLOBAL>(h);
    if (const char* p = static_cast<const char*>(GlobalLock(hg))) {
      text.assign(p, strnlen(p, GlobalSize(hg)));
      GlobalUnlock(hg);
    }
  }
  CloseClipboard();
  Sheet().PasteText(text, 1, 1);
}

AnsiString TExcelWorksheet::Cells(int Row, int Column) const { return Sheet().Text(Row, Column); }

TExcelWorkbook::TExcelWorkbook(TWorkbook book, AnsiString fileName)
    : book_(std::move(book)), fileName_(std::move(fileName)) {}

TExcelWorksheet TExcelWorkbook::WorkSheets(int Index) {
  if (Index < 1 || Index > book_.SheetCount()) throw EOleError("Invalid index");
  return TExcelWorksheet(this, Index - 1);
}

TExcelWorksheet TExcelWorkbook::WorkSheets(const AnsiString& Name) {
  for (int i = 0; i < book_.SheetCount(); ++i)
    if (AnsiSameText(book_.Sheet(i).Name(), Name)) return TExcelWorksheet(this, i);
  throw EOleError("Invalid index");
}

TExcelWorkbook* TExcelApplication::WorkBooksAdd(int Template) {
  if (Template != xlWBATWorksheet) throw EOleError("Unsupported workbook template");
  TWorkbook b;
  b.AddSheet("Sheet1");
  books_.push_back(std::make_unique<TExcelWorkbook>(std::move(b)));
  active_ = static_cast<int>(books_.size()) - 1;
  return books_.back().get();
}

TExcelWorkbook* TExcelApplication::WorkBooksOpen(const AnsiString& FileName) {
  TWorkbook b;
  try {
    b = TWorkbook::LoadFromFile(FileName);
  } catch (EWorkbookTooLarge&) {
    // Kept as it is: a caller tells a workbook beyond its bounds from a damaged one.
    throw;
  } catch (Exception& e) {
    throw EOleError(e.Message());
  }
  if (b.SheetCount() == 0) throw EOleError("The workbook has no sheet");
  books_.push_back(std::make_unique<TExcelWorkbook>(std::move(b), FileName));
  active_ = static_cast<int>(books_.size()) - 1;
  return books_.back().get();
}

void TExcelApplication::WorkBooksClose() {
  books_.clear();
  active_ = 0;
}

TExcelWorkbook* TExcelApplication::WorkBooks(int Index) {
  if (Index < 1 || Index > static_cast<int>(books_.size())) throw EOleError("Invalid index");
  return books_[static_cast<size_t>(Index - 1)].get();
}

TExcelWorksheet TExcelApplication::ActiveSheet() {
  if (books_.empty()) throw EOleError("No workbook is open");
  return books_[static_cast<size_t>(active_)]->WorkSheets(1);
}

void TExcelApplication::SetVisible(bool v) {
  visible_ = v;
  if (!v) return;
  for (size_t i = 0; i < books_.size(); ++i) {
    TExcelWorkbook& b = *books_[i];
    AnsiString file = b.FileName();
    if (file.empty()) {
      // A new workbook goes to a file of its own under the temporary folder.
      const char* tmp = getenv("TMPDIR");
      AnsiString dir = IncludeTrailingPathDelimiter(FromHostPath(tmp && *tmp ? tmp : "/tmp"));
      AnsiString base = caption_.empty() ? AnsiString("Book") : caption_;
      // Numbered through the process: an earlier export may still be open on the desktop.
      static int64_t made = 0;
      file = dir + base + "-" + IntToStr(getpid()) + "-" + IntToStr(++made) + ".xls";
      b.Book().SaveToFile(file);
    }
    ShellExecuteA(nullptr, "open", file.c_str(), nullptr, nullptr, 1);
  }
}

void TExcelApplication::Quit() { WorkBooksClose(); }

TExcelApplication* CreateExcelApplication(const AnsiString& ProgID) {
  if (!SameText(ProgID, "Excel.Application")) throw EOleError("Invalid class string");
  return new TExcelApplication;
}
