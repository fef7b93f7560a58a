// The file formats behind TWorkbook, shared by its units.
#pragma once

#include "platform/data/workbook.h"

#include <cstdint>
#include <vector>

namespace workbook_io {

// What refuses a workbook as too large, each named in the message with its bound.
enum TExcess { exRows, exColumns, exText, exPartSize, exPartRatio, exCost };
// Raises EWorkbookTooLarge naming the file, what it exceeds and the bound.
[[noreturn]] void TooLarge(const AnsiString& name, TExcess what, int64_t bound);

// What the cells and shared texts read so far cost in memory, refused beyond
// MaxWorkbookCost: the cells a file names are bounded by its size, but a shared text is
// copied into every cell that names it, and a small file could ask for gigabytes.
class TCost {
 public:
  explicit TCost(const AnsiString& name) : name_(name) {}
  // A cell is a map node with its key and value; a shared text a string in a vector.
  // Either holds a text beyond the string's own buffer on the heap.
  void AddCell(const AnsiString& text) { Add(96, text); }
  void AddSharedText(const AnsiString& text) { Add(sizeof(AnsiString), text); }

 private:
  void Add(size_t own, const AnsiString& text) {
    spent_ += own + (text.size() > 15 ? text.size() + 1 : 0);
    if (spent_ > MaxWorkbookCost) TooLarge(name_, exCost, MaxWorkbookCost / (1024 * 1024));
  }
  const AnsiString& name_;
  size_t spent_ = 0;
};

// Readers build what a file holds even where the file's names or texts would not pass
// the model's checks (a name whose characters have no code page 936 form).
struct TLoader {
  static TWorksheet& AddSheet(TWorkbook& book, const AnsiString& name) {
    book.sheets_.push_back(std::make_unique<TWorksheet>());
    book.sheets_.back()->name_ = name;
    return *book.sheets_.back();
  }
  static void SetText(TWorksheet& sheet, int row, int col, AnsiString text, TCost& cost) {
    cost.AddCell(text);
    sheet.cells_[{row, col}] = TCell{ckText, std::move(text), 0};
  }
  static void SetNumber(TWorksheet& sheet, int row, int col, double value, TCost& cost) {
    cost.AddCell(AnsiString());
    sheet.cells_[{row, col}] = TCell{ckNumber, AnsiString(), value};
  }
};

enum TFileFormat { ffUnknown, ffCompound, ffZip };
TFileFormat Sniff(const std::vector<Byte>& data);

// A compound file whose only stream, "Workbook", holds 'stream'.
std::vector<Byte> WrapCompound(std::vector<Byte> stream);

// Whether a number format shows numbers as dates or times: the built-in formats by
// number, others by their code (UTF-8).
bool IsBuiltinDateFormat(int id);
bool IsDateFormatCode(const std::string& code);

// A spreadsheet's date serial (of the 1900 or the 1904 date system) as the system
// writes dates: the time alone below one day, else the date and any time of day.
AnsiString DateSerialToText(double serial, bool date1904);

}  // namespace workbook_io
