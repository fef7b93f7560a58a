// The workbook model and its files.
#include "platform/data/workbook.h"

#include "platform/core/encoding.h"
#include "platform/core/streams.h"
#include "platform/core/sysutils.h"
#include "platform/data/workbook_io.h"

#include <unistd.h>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>

namespace {

const char* const SCellOutOfRange = "Cell (%d, %d) is outside the sheet";
const char* const SSheetNameEmpty = "A sheet name cannot be empty";
const char* const SSheetNameTooLong = "The sheet name '%s' is longer than 31 characters";
const char* const SSheetNameChars = "The sheet name '%s' contains a character that is not allowed";
const char* const SSheetExists = "Table '%s' already exists.";
const char* const SSheetIndex = "Sheet index %d out of bounds";
const char* const SNotFinite = "The number in cell (%d, %d) is not finite";
const char* const SNotWorkbook = "'%s' is not a workbook file";
const char* const SFileOpen = "Cannot open file %s";
const char* const STooManyRows = "The workbook file '%s' has rows beyond row %d";
const char* const STooManyColumns = "The workbook file '%s' has columns beyond column %d";
const char* const STextTooLong = "The workbook file '%s' holds a text longer than %d characters";
const char* const SPartTooLarge = "The workbook file '%s' holds a part that inflates beyond %d MB";
const char* const SPartInflates = "The workbook file '%s' holds a part that inflates more than %d times over";
const char* const SCostTooHigh = "The workbook file '%s' holds more cells and text than %d MB of memory take";

// Holds cells to the model's bounds, which are wider than an .xls file's: row 70000 passes here
// and is refused when the workbook is written.
void CheckCell(int row, int col) {
  if (row < 1 || row > MaxSheetRows || col < 1 || col > MaxSheetCols)
    throw EWorkbookError(Format(SCellOutOfRange, {row, col}));
}

void CheckSheetName(const AnsiString& name) {
  if (name.empty()) throw EWorkbookError(SSheetNameEmpty);
  WideString w = AnsiToWide(name);
  // The length is counted in UTF-16 units: 31 Chinese characters are 62 bytes in code page 936 and
  // pass.
  if (w.size() > static_cast<size_t>(MaxSheetNameLength)) throw EWorkbookError(Format(SSheetNameTooLong, {name}));
  for (char16_t c : w)
    if (c == u':' || c == u'\\' || c == u'/' || c == u'?' || c == u'*' || c == u'[' || c == u']' || c < 0x20)
      throw EWorkbookError(Format(SSheetNameChars, {name}));
  if (w.front() == u'\'' || w.back() == u'\'') throw EWorkbookError(Format(SSheetNameChars, {name}));
}

// Compared as UTF-16, since in code page 936 the second byte of a character can equal an ASCII
// letter, and changing case byte by byte would spoil it.
bool SameSheetName(const AnsiString& a, const AnsiString& b) {
  return WideUpperCase(AnsiToWide(a)) == WideUpperCase(AnsiToWide(b));
}

std::vector<Byte> ReadWholeFile(const AnsiString& fileName) {
  std::ifstream in(HostPath(fileName), std::ios::binary);
  if (!in) workbook_io::CannotOpen(fileName);
  std::vector<Byte> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) workbook_io::CannotOpen(fileName);
  return data;
}

}  // namespace

// ---------------------------------------------------------------------------------

void workbook_io::CannotOpen(const AnsiString& fileName) { throw EFOpenError(Format(SFileOpen, {fileName})); }

void workbook_io::TooLarge(const AnsiString& name, TExcess what, int64_t bound) {
  // Indexed by what, so the order has to be that of TExcess; a new value there needs its text
  // here.
  static const char* const texts[] = {STooManyRows,  STooManyColumns, STextTooLong,
                                      SPartTooLarge, SPartInflates,   SCostTooHigh};
  throw EWorkbookTooLarge(Format(texts[what], {name, static_cast<int>(bound)}));
}

// ---------------------------------------------------------------------------------

AnsiString TCell::AsText() const {
  switch (Kind) {
    case ckText: return Text;
    case ckNumber: return FloatToStr(Number);
    default: return AnsiString();
  }
}

TWorksheet::TWorksheet(const AnsiString& name) { SetName(name); }

// The check comes first, so a refused name leaves the old one in place. Other sheets of a workbook
// are not looked at: CheckUnique runs when a sheet is added, not when it is renamed.
void TWorksheet::SetName(const AnsiString& name) {
  CheckSheetName(name);
  name_ = name;
}

const TCell& TWorksheet::Cell(int row, int col) const {
  // One shared empty cell stands for whatever is missing, so reading adds nothing to the map.
  static const TCell empty;
  CheckCell(row, col);
  auto it = cells_.find({row, col});
  return it == cells_.end() ? empty : it->second;
}

void TWorksheet::SetText(int row, int col, const AnsiString& text) {
  CheckCell(row, col);
  // An emptied cell is erased, not kept as ckEmpty, because RowCount, ColCount and IsEmpty go by
  // the entries in the map.
  if (text.empty()) {
    cells_.erase({row, col});
    return;
  }
  // Makes the cell or takes over the one there. All three fields are set, since a number left from
  // before would make cells of the same text compare unequal.
  TCell& c = cells_[{row, col}];
  c.Kind = ckText;
  c.Text = text;
  c.Number = 0;
}

void TWorksheet::SetNumber(int row, int col, double value) {
  CheckCell(row, col);
  // Tested before the map is indexed, so that a refused number leaves no new entry behind.
  if (!std::isfinite(value)) throw EWorkbookError(Format(SNotFinite, {row, col}));
  TCell& c = cells_[{row, col}];
  c.Kind = ckNumber;
  c.Text.clear();
  c.Number = value;
}

void TWorksheet::SetCell(int row, int col, const TCell& cell) {
  switch (cell.Kind) {
    case ckText: SetText(row, col, cell.Text); break;
    case ckNumber: SetNumber(row, col, cell.Number); break;
    default: ClearCell(row, col); break;
  }
}

void TWorksheet::ClearCell(int row, int col) {
  CheckCell(row, col);
  cells_.erase({row, col});
}

// Gathers bytes in item until a TAB or line break, then stores it at (r, c). "a\tb\r\nc" pasted at
// (2, 3) puts a in (2, 3), b in (2, 4) and c in (3, 3). An item past the sheet raises from
// SetText, with the items before it already stored.
void TWorksheet::PasteText(std::string_view text, int row, int col) {
  CheckCell(row, col);
  int r = row, c = col;
  size_t i = 0, n = text.size();
  AnsiString item;
  auto flushItem = [&] {
    // An empty item skips SetText, which would erase, so what the cell held stays.
    if (!item.empty()) SetText(r, c, item);
    item.clear();
  };
  // TAB, CR and LF are never trail bytes of code page 936, so bytes can be split.
  while (i < n) {
    char ch = text[i];
    if (ch == '\t') {
      flushItem();
      ++c;
      ++i;
    } else if (ch == '\r' || ch == '\n') {
      flushItem();
      // CR LF is one break; counted as two it would leave an empty row between lines.
      i += (ch == '\r' && i + 1 < n && text[i + 1] == '\n') ? 2 : 1;
      if (i < n) {
        ++r;
        c = col;
      }
    } else {
      item += ch;
      ++i;
    }
  }
  flushItem();
}

// The map is ordered by row first, so its last key holds the greatest row.
int TWorksheet::RowCount() const { return cells_.empty() ? 0 : cells_.rbegin()->first.first; }

// Columns need the whole walk: with cells at (1, 9) and (2, 1) the last key says column 1, but the
// answer is 9.
int TWorksheet::ColCount() const {
  int m = 0;
  for (const auto& [pos, cell] : cells_) m = Max(m, pos.second);
  return m;
}

// ---------------------------------------------------------------------------------

TWorksheet& TWorkbook::Sheet(int index) {
  if (index < 0 || index >= SheetCount()) throw EWorkbookError(Format(SSheetIndex, {index}));
  return *sheets_[index];
}

const TWorksheet& TWorkbook::Sheet(int index) const {
  if (index < 0 || index >= SheetCount()) throw EWorkbookError(Format(SSheetIndex, {index}));
  return *sheets_[index];
}

TWorksheet* TWorkbook::FindSheet(const AnsiString& name) {
  for (auto& s : sheets_)
    if (SameSheetName(s->Name(), name)) return s.get();
  return nullptr;
}

const TWorksheet* TWorkbook::FindSheet(const AnsiString& name) const {
  return const_cast<TWorkbook*>(this)->FindSheet(name);
}

void TWorkbook::CheckUnique(const AnsiString& name) const {
  if (FindSheet(name)) throw EWorkbookError(Format(SSheetExists, {name}));
}

TWorksheet& TWorkbook::AddSheet(const AnsiString& name) { return AddSheet(TWorksheet(name)); }

TWorksheet& TWorkbook::AddSheet(TWorksheet sheet) {
  CheckUnique(sheet.Name());
  // Held by pointer, so references to earlier sheets stay good when the vector grows.
  sheets_.push_back(std::make_unique<TWorksheet>(std::move(sheet)));
  return *sheets_.back();
}

void TWorkbook::DeleteSheet(int index) {
  // Called for its range check alone, since erase has none. Later sheets move down one index.
  Sheet(index);
  sheets_.erase(sheets_.begin() + index);
}

std::vector<Byte> TWorkbook::SaveToBytes() const { return WriteXlsBytes(*this); }

void TWorkbook::SaveToFile(const AnsiString& fileName) const {
  // The bytes are complete before the file is touched, so a workbook that cannot be written raises
  // here and leaves the file alone.
  std::vector<Byte> bytes = SaveToBytes();
  // A failed write never leaves half a workbook, nor destroys the one that was there.
  ReplaceFileDurably(fileName, bytes.data(), bytes.size());
}

TWorkbook TWorkbook::LoadFromFile(const AnsiString& fileName) {
  return LoadFromBytes(ReadWholeFile(fileName), fileName);
}

TWorkbook TWorkbook::LoadFromBytes(const std::vector<Byte>& data, const AnsiString& name) {
  switch (workbook_io::Sniff(data)) {
    case workbook_io::ffCompound: return ReadXlsBytes(data, name);
    case workbook_io::ffZip: return ReadXlsxBytes(data, name);
    default: throw EWorkbookError(Format(SNotWorkbook, {name}));
  }
}

void TWorkbook::WriteSheetToFile(const AnsiString& fileName, const TWorksheet& sheet) {
  TWorkbook book;
  // A file that is no workbook raises here, before anything is written over it; a missing one
  // leaves book empty.
  if (FileExists(fileName)) book = LoadFromFile(fileName);
  book.AddSheet(sheet);
  book.SaveToFile(fileName);
}

int64_t TWorkbook::WriteTableToFile(const AnsiString& fileName, const AnsiString& sheetName,
                                    const std::vector<AnsiString>& headings, TTableSource& rows) {
  TWorkbook book;
  if (FileExists(fileName)) book = LoadFromFile(fileName);
  std::vector<TSheetToWrite> sheets;
  // The entries point into book, which therefore has to live until WriteXlsFile returns. A null
  // Rows marks a sheet held in memory, a null Sheet the table.
  for (int i = 0; i < book.SheetCount(); ++i) sheets.push_back({&book.Sheet(i), AnsiString(), {}, nullptr});
  sheets.push_back({nullptr, sheetName, headings, &rows});
  // The sheets already there are not tables, so the count returned is that of rows alone.
  return WriteXlsFile(fileName, sheets);
}
