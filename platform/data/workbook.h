// Spreadsheet workbooks: the cells of named sheets, written as Excel 97-2003 files
// (BIFF8 in a compound file) and read from .xls and .xlsx files.
//
// Rows and columns are 1-based, as Excel's Cells(row, column). A workbook is a value:
// it is moved, not shared, and holds no file open.
#pragma once

#include "platform/core/exceptions.h"
#include "platform/core/types.h"

#include <functional>
#include <map>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

namespace workbook_io {
struct TLoader;
}
class TTableSource;

// A file that is no workbook, is damaged, or a workbook that cannot be written as asked.
BRI_EXCEPTION(EWorkbookError, Exception)
// A workbook beyond what one may hold: more rows or columns than its format has, a
// longer text than a cell keeps, or more than reading it may cost.
BRI_EXCEPTION(EWorkbookTooLarge, EWorkbookError)

enum TCellKind { ckEmpty, ckText, ckNumber };

struct TCell {
  TCellKind Kind = ckEmpty;
  AnsiString Text;    // ckText
  double Number = 0;  // ckNumber
  // The value as text: "" for an empty cell, numbers in the general format.
  AnsiString AsText() const;
  friend bool operator==(const TCell&, const TCell&) = default;
};

// The largest sheet the model holds; an .xls file holds 65,536 rows and 256 columns.
constexpr int MaxSheetRows = 1048576;
constexpr int MaxSheetCols = 16384;
constexpr int XlsMaxRows = 65536;
constexpr int XlsMaxCols = 256;
// The longest text one cell keeps (UTF-16 code units) and the longest sheet name.
constexpr int MaxCellTextLength = 32767;
constexpr int MaxSheetNameLength = 31;
// What reading one workbook may cost: the cells it makes, at what a cell and its text
// take in memory. A text shared by many cells costs each of them.
constexpr size_t MaxWorkbookCost = size_t(512) * 1024 * 1024;

class TWorksheet {
 public:
  // Cells by (row, column), ordered row by row.
  using TCellMap = std::map<std::pair<int, int>, TCell>;

  explicit TWorksheet(const AnsiString& name = "Sheet1");

  const AnsiString& Name() const { return name_; }
  // Raises EWorkbookError for a name Excel refuses: empty, longer than 31 characters,
  // with one of : \ / ? * [ ], or starting or ending with an apostrophe.
  void SetName(const AnsiString& name);

  // The cell at (row, column); an empty cell when nothing is there. Rows and columns
  // outside the sheet raise EWorkbookError.
  const TCell& Cell(int row, int col) const;
  AnsiString Text(int row, int col) const { return Cell(row, col).AsText(); }
  // An empty text empties the cell, as typing nothing into it does.
  void SetText(int row, int col, const AnsiString& text);
  // NaN and infinities have no cell form: EWorkbookError.
  void SetNumber(int row, int col, double value);
  void SetCell(int row, int col, const TCell& cell);
  void ClearCell(int row, int col);
  void Clear() { cells_.clear(); }

  // Pastes tab-separated lines from (row, col) on: one cell per TAB-separated item,
  // one row per line (CR LF, LF or CR). Items are kept as text; empty items leave
  // their cells empty. A final line break adds no row.
  void PasteText(std::string_view text, int row = 1, int col = 1);

  // The last row and column holding a cell (0 on an empty sheet).
  int RowCount() const;
  int ColCount() const;
  bool IsEmpty() const { return cells_.empty(); }
  const TCellMap& Cells() const { return cells_; }

 private:
  friend struct workbook_io::TLoader;
  AnsiString name_;
  TCellMap cells_;
};

class TWorkbook {
 public:
  TWorkbook() = default;
  TWorkbook(TWorkbook&&) noexcept = default;
  TWorkbook& operator=(TWorkbook&&) noexcept = default;

  int SheetCount() const { return static_cast<int>(sheets_.size()); }
  // Sheets by 0-based index (EWorkbookError when out of range).
  TWorksheet& Sheet(int index);
  const TWorksheet& Sheet(int index) const;
  // The sheet of that name, compared without case as Excel does; null when absent.
  TWorksheet* FindSheet(const AnsiString& name);
  const TWorksheet* FindSheet(const AnsiString& name) const;
  // Adds a sheet at the end. A name already used (without case) raises EWorkbookError.
  TWorksheet& AddSheet(const AnsiString& name);
  TWorksheet& AddSheet(TWorksheet sheet);
  void DeleteSheet(int index);

  // Writes an Excel 97-2003 workbook (.xls), replacing the file only once the new one
  // is complete. Raises EWorkbookError when the workbook has no sheet, two sheets of one
  // name, or cells beyond 65,536 rows or 256 columns; EFCreateError when the file cannot
  // be written.
  void SaveToFile(const AnsiString& fileName) const;
  // The bytes SaveToFile writes.
  std::vector<Byte> SaveToBytes() const;

  // Reads an .xls or .xlsx workbook, told apart by content. Text is converted to code
  // page 936; dates become text in the system's date format. Raises EFOpenError when
  // the file cannot be read, EWorkbookTooLarge when it holds more than a workbook may
  // and EWorkbookError when it is no workbook or is damaged.
  static TWorkbook LoadFromFile(const AnsiString& fileName);
  // The same from the file's bytes; 'name' is only for messages.
  static TWorkbook LoadFromBytes(const std::vector<Byte>& data, const AnsiString& name);

  // Writes one sheet into the workbook file as a database's "select ... into" does:
  // a missing file becomes a workbook of that sheet; an existing workbook gets the
  // sheet added (its other sheets keep their cell values, not their formatting), unless
  // it already has a sheet of that name, which raises EWorkbookError. A file that is no
  // workbook is never overwritten: EWorkbookError.
  static void WriteSheetToFile(const AnsiString& fileName, const TWorksheet& sheet);
  // The same for a table streamed from Rows under its Headings, as WriteXlsFile writes
  // it (on further sheets past a sheet's rows); every name it takes must be free in the
  // workbook. Returns the rows written.
  static int64_t WriteTableToFile(const AnsiString& fileName, const AnsiString& sheetName,
                                  const std::vector<AnsiString>& headings, TTableSource& rows);

 private:
  friend struct workbook_io::TLoader;
  void CheckUnique(const AnsiString& name) const;
  std::vector<std::unique_ptr<TWorksheet>> sheets_;
};

// ---------------------------------------------------------------------------------
// Tables streamed into a workbook file and workbooks read a row at a time: what a
// million rows take is the file's, never memory's.

// A value of a row a table source gives: nothing, a number, or a text of code page 936
// or, as a database hands it over, of UTF-8. A text is a view the source keeps until it
// is asked for its next row.
struct TTableValue {
  enum TKind : Byte { tvEmpty, tvNumber, tvText, tvUtf8 };
  TKind Kind = tvEmpty;
  const char* Text = nullptr;
  size_t Length = 0;
  double Number = 0;
};

// The rows of a table, asked for in order and from the first again: once to measure
// them (whether the workbook can be written at all, before the file is touched), once
// more when texts longer than a cell record holds are among them, and once to write
// them. A source must give the same rows each time.
class TTableSource {
 public:
  virtual ~TTableSource() = default;
  // The first row comes next.
  virtual void Rewind() = 0;
  // The next row's values, one a column from the first; false after the last row.
  virtual bool NextRow(std::vector<TTableValue>& Row) = 0;
};

// The rows under a table's headings on each sheet of an .xls workbook.
constexpr int XlsRowsUnderHeadings = XlsMaxRows - 1;

// The rows under the headings of each sheet a table is written over, and that a reader of
// such a workbook finds on each sheet it goes on from: XlsRowsUnderHeadings, save where a
// test lowers it (SetTableRowsPerSheet, 0 for the format's) to see the sheets' layout at a
// few hundred rows.
int TableRowsPerSheet();
void SetTableRowsPerSheet(int Rows);

// A sheet WriteXlsFile writes: one held in memory (Sheet), or a table (Rows) read from
// its source as it is written, named Name, its Headings in row 1 and its rows under them,
// XlsRowsUnderHeadings a sheet: the rows beyond go on further sheets, each with the
// headings in its row 1, named ContinuedSheetName(Name, 2), (Name, 3) ...
struct TSheetToWrite {
  const TWorksheet* Sheet = nullptr;
  AnsiString Name;
  std::vector<AnsiString> Headings;
  TTableSource* Rows = nullptr;
};

// "Name (k)", the name cut so that the whole stays within a sheet name's 31 characters.
AnsiString ContinuedSheetName(const AnsiString& name, int k);

// Writes the sheets as an Excel 97-2003 workbook (.xls), replacing the file only once the
// new one is complete, with only a row and the file's buffers in memory. What keeps it
// from being written (a sheet name twice or one no workbook holds, more than 65,535
// sheets, a text longer than a cell keeps, a cell beyond a sheet, a file beyond the
// format's 4 GB) raises EWorkbookError before the file is touched; a file that cannot be
// written raises EFCreateError. Returns the rows of the tables written.
int64_t WriteXlsFile(const AnsiString& fileName, const std::vector<TSheetToWrite>& sheets);

// Hands the memory the process freed back to the system: what a large workbook's
// writing or reading passed through would otherwise stay with the process.
void ReturnFreedMemory();

// A workbook file read a sheet and a row at a time. The cells of an .xls file go from the
// file (mapped, not read into memory) to the caller a row at a time; an .xlsx file, whose
// parts are compressed, is read whole as LoadFromFile reads it. Opening raises as
// LoadFromFile does; so does reading a sheet of a damaged file, when it comes to the
// damage.
class TWorkbookReader {
 public:
  explicit TWorkbookReader(const AnsiString& fileName);
  ~TWorkbookReader();
  TWorkbookReader(const TWorkbookReader&) = delete;
  TWorkbookReader& operator=(const TWorkbookReader&) = delete;

  int SheetCount() const;
  AnsiString SheetName(int index) const;
  // Calls Row for each row of the sheet (0-based index) that holds a cell, in order of
  // rows: its 1-based number and its cells, Cells[0] in column 1, up to its last cell.
  // Row answers false to stop the reading.
  using TRowHandler = std::function<bool(int Row, const std::vector<TCell>& Cells)>;
  void ReadRows(int index, const TRowHandler& Row);

 private:
  struct TImpl;
  std::unique_ptr<TImpl> impl_;
};

// The file formats, for callers that hold the bytes themselves.
std::vector<Byte> WriteXlsBytes(const TWorkbook& book);
// Read from memory; 'name' is only for messages.
TWorkbook ReadXlsBytes(const std::vector<Byte>& data, const AnsiString& name);
TWorkbook ReadXlsxBytes(const std::vector<Byte>& data, const AnsiString& name);
