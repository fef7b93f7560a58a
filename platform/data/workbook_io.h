// The file formats behind TWorkbook, shared by its units.
#pragma once

#include "platform/data/workbook.h"

#include <cstdint>
#include <cstring>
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
TFileFormat Sniff(const Byte* data, size_t size);

// Raises EFOpenError naming the file.
[[noreturn]] void CannotOpen(const AnsiString& fileName);

// A compound file whose only stream, "Workbook", holds 'stream'.
std::vector<Byte> WrapCompound(std::vector<Byte> stream);

// ---------------------------------------------------------------------------------
// What the .xls writers share: records, the workbook's globals, a sheet's frame, the
// shared string table and the compound file around the stream.

class TOut {
 public:
  std::vector<Byte> b;
  size_t Size() const { return b.size(); }
  void U8(unsigned v) { b.push_back(static_cast<Byte>(v)); }
  void U16(unsigned v) {
    U8(v & 0xFF);
    U8((v >> 8) & 0xFF);
  }
  void U32(uint32_t v) {
    U16(v & 0xFFFF);
    U16(v >> 16);
  }
  void F64(double v) {
    uint64_t u;
    std::memcpy(&u, &v, 8);
    U32(static_cast<uint32_t>(u));
    U32(static_cast<uint32_t>(u >> 32));
  }
  void Zeros(size_t n) { b.insert(b.end(), n, 0); }
  void Append(const std::vector<Byte>& o) { b.insert(b.end(), o.begin(), o.end()); }
  void PatchU16(size_t at, unsigned v) {
    b[at] = v & 0xFF;
    b[at + 1] = (v >> 8) & 0xFF;
  }
  void PatchU32(size_t at, uint32_t v) {
    PatchU16(at, v & 0xFFFF);
    PatchU16(at + 2, v >> 16);
  }
};

// The most data one record holds; more goes on in CONTINUE records.
constexpr size_t MaxRecordData = 8224;
// The cell XF of every cell written: the Normal style.
constexpr unsigned CellXf = 15;

enum : Word {
  rtEOF = 0x000A,
  rtCONTINUE = 0x003C,
  rtLABELSST = 0x00FD,
  rtNUMBER = 0x0203,
  rtLABEL = 0x0204,
};

// Opens a record whose length is filled in by EndRecord.
size_t BeginRecord(TOut& o, Word type);
void EndRecord(TOut& o, size_t start);
void EmptyRecord(TOut& o, Word type);

// Sheet names and counts, texts and cells that no .xls file holds raise EWorkbookError.
void CheckXlsSheetNames(const std::vector<AnsiString>& names);
[[noreturn]] void XlsTooManySheets();
[[noreturn]] void XlsCellOutOfRange(int row, int col, const AnsiString& sheet);
[[noreturn]] void XlsTextTooLong(int row, int col, const AnsiString& sheet);

// The workbook's globals up to and with the sheets' BOUNDSHEET records; answers where in
// 'g' each sheet's offset is to be patched once the sheet is placed.
std::vector<size_t> WriteGlobalsStart(TOut& g, const std::vector<AnsiString>& sheetNames);

// The records of a sheet before its cells, with its used range (1-based, inclusive; all 0
// for an empty sheet), and those after them.
void WriteSheetStart(TOut& o, int rowMin, int rowMax, int colMin, int colMax);
void WriteSheetEnd(TOut& o, bool first);

// The shared string table, split into CONTINUE records at the record size limit, and
// EXTSST, whose buckets point into it for quick look-up by Excel. Completed records go to
// 'out', which begins at stream offset 'outBase' (the caller may write 'out' away and
// move the base on between strings).
class TSstWriter {
 public:
  TSstWriter(TOut& out, const uint64_t& outBase, uint32_t total, uint32_t unique);
  void Add(const WideString& text);
  // The last record and EXTSST.
  void Finish();

 private:
  void Flush();
  TOut& out_;
  const uint64_t& base_;
  TOut rec_;
  Word type_;
  size_t perBucket_, added_ = 0;
  std::vector<std::pair<uint32_t, Word>> buckets_;
};

// The compound file around a "Workbook" stream of a given size: a header sector, the
// stream's sectors from sector 0 on, then the directory, the FAT and the DIFAT sectors.
// A stream under the mini stream cut-off is padded past it, after its last EOF record,
// where readers never look.
class TCompoundLayout {
 public:
  explicit TCompoundLayout(uint64_t streamSize);
  // The stream's size as padded, and the file offset after its last sector.
  uint64_t StreamSize() const { return stream_; }
  uint64_t TailOffset() const { return 512 + streamSectors_ * 512; }
  std::vector<Byte> Header() const;
  // The directory, FAT and DIFAT sectors.
  std::vector<Byte> Tail() const;

 private:
  uint64_t stream_;
  size_t streamSectors_, fatSectors_ = 1, difSectors_ = 0;
};

// Whether a number format shows numbers as dates or times: the built-in formats by
// number, others by their code (UTF-8).
bool IsBuiltinDateFormat(int id);
bool IsDateFormatCode(const std::string& code);

// A spreadsheet's date serial (of the 1900 or the 1904 date system) as the system
// writes dates: the time alone below one day, else the date and any time of day.
AnsiString DateSerialToText(double serial, bool date1904);

}  // namespace workbook_io
