// The spreadsheet program's automation object, as the contact book uses it: a workbook
// made from the clipboard's tab-separated text and shown to the user, or a workbook file
// opened to read its cells. Workbooks are real Excel 97-2003 files.
#pragma once

#include "platform/core/classes.h"
#include "platform/data/workbook.h"

#include <memory>
#include <vector>

class TExcelWorkbook;

class TExcelWorksheet {
 public:
  TExcelWorksheet(TExcelWorkbook* book, int index) : book_(book), index_(index) {}
  AnsiString Name() const;
  void SetName(const AnsiString& v);
  // Puts the clipboard's text (CF_TEXT, tab-separated lines) into the sheet from cell (1, 1).
  void Paste();
  // The text of a cell, 1-based as the spreadsheet counts; "" for an empty cell.
  AnsiString Cells(int Row, int Column) const;

 private:
  TWorksheet& Sheet() const;
  TExcelWorkbook* book_;
  int index_;
};

class TExcelWorkbook {
 public:
  explicit TExcelWorkbook(TWorkbook book, AnsiString fileName = AnsiString());
  int SheetCount() const { return book_.SheetCount(); }
  // Worksheet by 1-based index or by name (EOleError when absent).
  TExcelWorksheet WorkSheets(int Index);
  TExcelWorksheet WorkSheets(const AnsiString& Name);
  TWorkbook& Book() { return book_; }
  const AnsiString& FileName() const { return fileName_; }

 private:
  TWorkbook book_;
  AnsiString fileName_;
};

BRI_EXCEPTION(EOleError, Exception)

class TExcelApplication : public TObject {
  BRI_CLASS(TExcelApplication, TObject)
 public:
  TExcelApplication() = default;
  void SetCaption(const AnsiString& v) { caption_ = v; }
  AnsiString Caption() const { return caption_; }

  // WorkBooks.Add(template): -4167 (a worksheet) makes a workbook with one sheet.
  TExcelWorkbook* WorkBooksAdd(int Template);
  // WorkBooks.Open(file): its first sheet becomes the active sheet.
  TExcelWorkbook* WorkBooksOpen(const AnsiString& FileName);
  // WorkBooks.Close: closes every workbook without saving.
  void WorkBooksClose();
  int WorkBooksCount() const { return static_cast<int>(books_.size()); }
  TExcelWorkbook* WorkBooks(int Index);  // 1-based
  TExcelWorksheet ActiveSheet();
  // Showing the program writes each workbook to a temporary file and opens it with the
  // desktop's spreadsheet program.
  void SetVisible(bool v);
  bool Visible() const { return visible_; }
  void Quit();

 private:
  AnsiString caption_;
  std::vector<std::unique_ptr<TExcelWorkbook>> books_;
  int active_ = 0;
  bool visible_ = false;
};

constexpr int xlWBATWorksheet = -4167;

// CreateOleObject("Excel.Application"); other names raise EOleError "Invalid class string".
TExcelApplication* CreateExcelApplication(const AnsiString& ProgID);
