// The spreadsheet program's automation object, as the contact book uses it: a workbook
// made from the clipboard's tab-separated text and shown to the user, or a workbook file
// opened to read its cells. Workbooks are real Excel 97-2003 files.
#pragma once

#include "platform/core/classes.h"
#include "platform/data/workbook.h"
#include "platform/win/winuser.h"

#include <map>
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
  // The workbook's cells, pastes kept as text made cells first.
  TWorkbook& Book();
  const AnsiString& FileName() const { return fileName_; }
  // Tab-separated lines pasted into the sheet from cell (1, 1). Into an empty sheet the
  // text is kept as it came and written from it when the workbook is saved: a million
  // rows as cells took gigabytes. The text is the clipboard's, held as it stands: a copy
  // took as much again as the clipboard (56 MB at a million rows).
  void Paste(int Index, TGlobalBytes Text);
  // Writes the workbook as an .xls file. A paste of more rows than an .xls sheet holds
  // goes on on further sheets, its first line (the grid's headings) at the top of each,
  // as the whole table's export writes a book too large for one sheet.
  void SaveAs(const AnsiString& File);

 private:
  friend class TExcelWorksheet;
  // The sheet with its paste made cells.
  TWorksheet& Cells(int Index);
  TWorkbook book_;
  AnsiString fileName_;
  std::map<const TWorksheet*, TGlobalBytes> pasted_;
};

BRI_EXCEPTION(EOleError, Exception)

class TExcelApplication : public TObject {
  BRI_CLASS(TExcelApplication, TObject)
 public:
  TExcelApplication() = default;
  // What its workbooks held goes back to the system with them.
  ~TExcelApplication() override;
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
  // desktop's spreadsheet program. The file is the user's alone and read-only (0400), so
  // that the spreadsheet's Save asks where, in a folder only the user can enter
  // (MakePrivateTempFolder); raises EFolderNotPrivate where there is none, and the
  // stream's errors where it cannot be written.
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

// Deletes the workbooks SetVisible wrote for applications of this caption, this run's and
// those runs that have ended left (killed), that stand as they were written: one the user
// saved into or changed otherwise is the user's and stays. Nothing else of their names
// is touched, nor a workbook a running program shows.
void RemoveShownWorkbooks(const AnsiString& Caption);

// CreateOleObject("Excel.Application"); other names raise EOleError "Invalid class string".
TExcelApplication* CreateExcelApplication(const AnsiString& ProgID);
