// Writing a workbook whose tables are streamed from their sources into the file, over the
// records of workbook_xls.cpp. A table is read once to measure it, so that what cannot be
// written is refused before the file is touched; once more when it holds texts too long
// for a cell record, which go into the shared string table that comes before the sheets;
// and once to write its rows, each straight into the file's buffer. Short texts are
// LABEL records in the sheets, so that no table of every text is held anywhere.
#include "platform/core/encoding.h"
#include "platform/core/giveup.h"
#include "platform/core/streams.h"
#include "platform/core/sysutils.h"
#include "platform/core/utf8.h"
#include "platform/data/workbook.h"
#include "platform/data/workbook_io.h"

#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace {

int tableRowsPerSheet = 0;

}  // namespace

int TableRowsPerSheet() { return tableRowsPerSheet > 0 ? tableRowsPerSheet : XlsRowsUnderHeadings; }

void SetTableRowsPerSheet(int Rows) { tableRowsPerSheet = std::clamp(Rows, 0, XlsRowsUnderHeadings); }

namespace workbook_io {

namespace {

const char* const SStreamTooLarge = "The workbook '%s' would take %s bytes, beyond the 4 GB of an Excel 97-2003 file";
const char* const SRowsChanged = "The rows of sheet '%s' changed while the workbook '%s' was written";
const char* const SNumberNotFinite = "The number in cell (%d, %d) of sheet '%s' is not finite";

// The Workbook stream's size and every sheet's offset are 32-bit.
constexpr uint64_t MaxStreamSize = 0xFFFFFFFFull;
// A LABEL record's data before its characters: row, column, XF, length, option byte.
constexpr size_t LabelHead = 9;
constexpr size_t NumberRecord = 4 + 14;
constexpr size_t LabelSstRecord = 4 + 10;
// The buffer is written to the file whenever it holds this much.
constexpr size_t Chunk = size_t(1) << 20;

// ---------------------------------------------------------------------------------
// Cell texts as the records store them: UTF-16 code units, one byte each when none is
// above 0xFF.

struct TUnits {
  size_t Count = 0;
  bool High = false;
};

// UTF-8 and code page 936 texts this short fit a LABEL record whatever they hold: no more
// units than bytes, two bytes a unit at most.
constexpr size_t ShortText = (MaxRecordData - LabelHead) / 2;

// Whether the next eight bytes are all ASCII.
inline bool AsciiWord(const unsigned char* p) {
  uint64_t w;
  std::memcpy(&w, p, 8);
  return (w & 0x8080808080808080ull) == 0;
}

bool IsAscii(const char* text, size_t length) {
  auto p = reinterpret_cast<const unsigned char*>(text);
  size_t i = 0;
  for (; i + 8 <= length; i += 8)
    if (!AsciiWord(p + i)) return false;
  for (; i < length; ++i)
    if (p[i] >= 0x80) return false;
  return true;
}

TUnits MeasureUtf8(const char* text, size_t length) {
  TUnits u;
  auto p = reinterpret_cast<const unsigned char*>(text);
  const unsigned char* end = p + length;
  while (p < end) {
    if (end - p >= 8 && AsciiWord(p)) {
      p += 8;
      u.Count += 8;
      continue;
    }
    const char32_t cp = NextUtf8(p, end);
    u.Count += cp > 0xFFFF ? 2 : 1;
    if (cp > 0xFF) u.High = true;
  }
  return u;
}

inline void Unit(Byte*& d, unsigned u) {
  d[0] = u & 0xFF;
  d[1] = (u >> 8) & 0xFF;
  d += 2;
}

// The text as UTF-16 at d; answers the end, Units its units.
Byte* EmitUtf16(Byte* d, const char* text, size_t length, TUnits& Units) {
  auto p = reinterpret_cast<const unsigned char*>(text);
  const unsigned char* end = p + length;
  Byte* const from = d;
  bool high = false;
  while (p < end) {
    const unsigned c = *p;
    if (c < 0x80) {
      Unit(d, c);
      ++p;
      continue;
    }
    const char32_t cp = NextUtf8(p, end);
    if (cp > 0xFF) high = true;
    if (cp > 0xFFFF) {
      Unit(d, 0xD800 + ((cp - 0x10000) >> 10));
      Unit(d, 0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
      Unit(d, cp);
    }
  }
  Units = {static_cast<size_t>(d - from) / 2, high};
  return d;
}

// A code page 936 text as UTF-16 at d, a character at a time (converted whole, each
// cell's text cost an allocation and a call of the converter, twice); answers the end,
// Units its units.
Byte* EmitAnsiUtf16(Byte* d, const char* text, size_t length, TUnits& Units) {
  auto p = reinterpret_cast<const unsigned char*>(text);
  const unsigned char* end = p + length;
  Byte* const from = d;
  bool high = false;
  while (p < end) {
    size_t bytes = 1;
    const char32_t c = AnsiCharAt(p, end, bytes);
    p += bytes;
    high = high || c > 0xFF;
    Unit(d, c);  // code page 936 has no character beyond one UTF-16 unit
  }
  Units = {static_cast<size_t>(d - from) / 2, high};
  return d;
}

// The text's characters as a cell record stores them at d: ASCII as it is, else decoded
// to UTF-16 and narrowed to a byte a unit when none needs two. Room for two bytes a byte
// of the text. Answers the end, Units its units.
Byte* WriteChars(Byte* d, const TTableValue& v, TUnits& Units) {
  if (IsAscii(v.Text, v.Length)) {
    std::memcpy(d, v.Text, v.Length);
    Units = {v.Length, false};
    return d + v.Length;
  }
  Byte* end =
      v.Kind == TTableValue::tvUtf8 ? EmitUtf16(d, v.Text, v.Length, Units) : EmitAnsiUtf16(d, v.Text, v.Length, Units);
  if (Units.High) return end;
  for (size_t i = 0; i < Units.Count; ++i) d[i] = d[2 * i];
  return d + Units.Count;
}

WideString Utf8Wide(const char* text, size_t length) {
  std::vector<Byte> bytes(length * 2);
  TUnits u;
  EmitUtf16(bytes.data(), text, length, u);
  WideString w(u.Count, u'\0');
  for (size_t i = 0; i < u.Count; ++i) w[i] = static_cast<char16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
  return w;
}

bool AnyHigh(const WideString& w) {
  return std::any_of(w.begin(), w.end(), [](char16_t c) { return c > 0xFF; });
}

// A value as the record that holds it: none, a NUMBER, a LABEL, or a LABELSST of a text
// too long for a LABEL record. A short text is not measured before it is written unless
// asked: its record's size is then at most Size.
struct TPlacedValue {
  enum TKind { pvNone, pvNumber, pvLabel, pvLong } Kind = pvNone;
  bool Measured = true;
  TUnits Units;
  size_t Size = 0;
};

// The value's place; a code page 936 text is converted into 'wide', which keeps it for
// the writing.
TPlacedValue Place(const TTableValue& v, WideString& wide, bool exact = false) {
  TPlacedValue p;
  switch (v.Kind) {
    case TTableValue::tvNumber:
      p.Kind = TPlacedValue::pvNumber;
      p.Size = NumberRecord;
      return p;
    case TTableValue::tvText:
    case TTableValue::tvUtf8:
      if (v.Length == 0) return p;
      if (v.Length <= ShortText && !exact) {
        p.Kind = TPlacedValue::pvLabel;
        p.Measured = false;
        p.Size = 4 + LabelHead + 2 * v.Length;
        return p;
      }
      if (v.Kind == TTableValue::tvUtf8) {
        p.Units = MeasureUtf8(v.Text, v.Length);
      } else {
        wide = AnsiToWide(AnsiString(v.Text, v.Length));
        p.Units = {wide.size(), AnyHigh(wide)};
      }
      break;
    default: return p;
  }
  const size_t data = LabelHead + p.Units.Count * (p.Units.High ? 2 : 1);
  p.Kind = data <= MaxRecordData ? TPlacedValue::pvLabel : TPlacedValue::pvLong;
  p.Size = p.Kind == TPlacedValue::pvLabel ? 4 + data : LabelSstRecord;
  return p;
}

TTableValue ValueOf(const TCell& cell) {
  TTableValue v;
  if (cell.Kind == ckText) {
    v.Kind = TTableValue::tvText;
    v.Text = cell.Text.data();
    v.Length = cell.Text.size();
  } else if (cell.Kind == ckNumber) {
    v.Kind = TTableValue::tvNumber;
    v.Number = cell.Number;
  }
  return v;
}

// Every cell of a sheet to write, sheet by sheet, in the order the sheets hold them:
// Sheet(k) as the part's k-th sheet begins, then Cell(row, column, value) for each of
// its cells. Answers the table's rows.
template <class FSheet, class FCell>
int64_t Walk(const TSheetToWrite& part, FSheet&& Sheet, FCell&& Cell) {
  if (part.Sheet) {
    Sheet(0);
    for (const auto& [pos, cell] : part.Sheet->Cells()) {
      CheckWorkGivenUp();
      Cell(pos.first, pos.second, ValueOf(cell));
    }
    return 0;
  }
  auto headings = [&] {
    for (size_t c = 0; c < part.Headings.size(); ++c)
      Cell(1, static_cast<int>(c) + 1,
           TTableValue{TTableValue::tvText, part.Headings[c].data(), part.Headings[c].size(), 0});
  };
  std::vector<TTableValue> row;
  part.Rows->Rewind();
  Sheet(0);
  headings();
  int64_t n = 0;
  const int perSheet = TableRowsPerSheet();
  while (part.Rows->NextRow(row)) {
    CheckWorkGivenUp();
    if (n > 0 && n % perSheet == 0) {
      Sheet(static_cast<int>(n / perSheet));
      headings();
    }
    const int r = static_cast<int>(n % perSheet) + 2;
    for (size_t c = 0; c < row.size(); ++c) Cell(r, static_cast<int>(c) + 1, row[c]);
    ++n;
  }
  return n;
}

// What measuring a part found.
struct TPartPlan {
  std::vector<AnsiString> Names;  // its sheets'
  int64_t Rows = 0;
  int RowMin = 0, RowMax = 0, ColMin = 0, ColMax = 0;  // its used range (a table's: of all its sheets)
  uint64_t CellBytes = 0;                              // its cell records, at most
  uint32_t Longs = 0;                                  // its texts in the shared string table
  uint64_t LongBytes = 0;                              // and what they take there, at most
};

// The stream written into the file through a buffer; offsets are the stream's.
class TStreamOut {
 public:
  explicit TStreamOut(TDurableFileStream& file) : file_(file), buf_(new Byte[Capacity]) {}
  uint64_t Size() const { return base_ + used_; }
  // Room for n bytes (at most a record's) at the end; Commit keeps what was written.
  Byte* Room(size_t n) {
    if (used_ + n > Capacity) Flush();
    return buf_.get() + used_;
  }
  void Commit(size_t n) {
    used_ += n;
    if (used_ >= Chunk) Flush();
  }
  // What o holds, appended; o left empty.
  void Take(TOut& o) {
    if (used_ + o.Size() > Capacity) Flush();
    if (o.Size() > Capacity) {
      file_.WriteBuffer(o.b.data(), static_cast<LongInt>(o.Size()));
      base_ += o.Size();
    } else {
      std::memcpy(buf_.get() + used_, o.b.data(), o.Size());
      Commit(o.Size());
    }
    o.b.clear();
  }
  void Flush() {
    if (used_ == 0) return;
    file_.WriteBuffer(buf_.get(), static_cast<LongInt>(used_));
    base_ += used_;
    used_ = 0;
  }

 private:
  // Beyond a chunk, the room of any record: the longest text a LABEL holds is at most
  // four bytes a unit in UTF-8, decoded at two bytes a byte.
  static constexpr size_t Capacity = Chunk + 16 * MaxRecordData;
  TDurableFileStream& file_;
  std::unique_ptr<Byte[]> buf_;
  size_t used_ = 0;
  uint64_t base_ = 0;
};

void Le16(Byte* p, unsigned v) {
  p[0] = v & 0xFF;
  p[1] = (v >> 8) & 0xFF;
}

class TXlsStreamWriter {
 public:
  TXlsStreamWriter(const AnsiString& fileName, const std::vector<TSheetToWrite>& parts)
      : fileName_(fileName), parts_(parts) {}

  int64_t Write() {
    Measure();
    TDurableFileStream file(fileName_);
    const std::vector<Byte> header(512, 0);  // written last, once the layout is known
    file.WriteBuffer(header.data(), static_cast<LongInt>(header.size()));
    TStreamOut out(file);

    TOut records;
    std::vector<size_t> offsetAt = WriteGlobalsStart(records, names_);
    out.Take(records);
    if (longs_ > 0) WriteSharedStrings(out);
    EmptyRecord(records, rtEOF);
    out.Take(records);

    std::vector<uint32_t> offsets;
    int64_t rows = 0;
    for (size_t i = 0; i < parts_.size(); ++i) rows += WriteSheets(out, parts_[i], plans_[i], offsets);
    if (longIndex_ != longs_) Changed(parts_.back());
    out.Flush();
    const uint64_t streamSize = out.Size();
    if (streamSize > MaxStreamSize) TooLargeStream(streamSize);

    for (size_t i = 0; i < offsets.size(); ++i) {
      Byte at[4];
      Le16(at, offsets[i] & 0xFFFF);
      Le16(at + 2, offsets[i] >> 16);
      file.WriteBufferAt(at, 4, static_cast<int64_t>(512 + offsetAt[i]));
    }
    const TCompoundLayout layout(streamSize);
    const std::vector<Byte> pad(static_cast<size_t>(layout.TailOffset() - 512 - streamSize), 0);
    if (!pad.empty()) file.WriteBuffer(pad.data(), static_cast<LongInt>(pad.size()));
    const std::vector<Byte> tail = layout.Tail();
    file.WriteBuffer(tail.data(), static_cast<LongInt>(tail.size()));
    const std::vector<Byte> head = layout.Header();
    file.WriteBufferAt(head.data(), static_cast<LongInt>(head.size()), 0);
    file.Commit();
    return rows;
  }

 private:
  [[noreturn]] void Changed(const TSheetToWrite& part) const {
    throw EWorkbookError(Format(SRowsChanged, {part.Sheet ? part.Sheet->Name() : part.Name, fileName_}));
  }
  [[noreturn]] void TooLargeStream(uint64_t size) const {
    throw EWorkbookTooLarge(Format(SStreamTooLarge, {fileName_, AnsiString(std::to_string(size))}));
  }

  // Every cell placed and checked, every sheet named: what cannot be written is refused
  // here, before the file is made. The texts' lengths are read, not their characters:
  // only when what the records take at most would pass the format's size are they
  // measured, by a reading of their own.
  void Measure() {
    uint64_t total = 0, longBytes = 0;
    for (const TSheetToWrite& part : parts_) {
      plans_.push_back(MeasurePart(part, false));
      const TPartPlan& plan = plans_.back();
      names_.insert(names_.end(), plan.Names.begin(), plan.Names.end());
      total += plan.CellBytes;
      longs_ += plan.Longs;
      longBytes += plan.LongBytes;
    }
    CheckXlsSheetNames(names_);
    // The globals with the shared strings and EXTSST, each sheet's frame, the cells.
    TOut globals;
    WriteGlobalsStart(globals, names_);
    TOut frame;
    WriteSheetStart(frame, 1, 1, 1, 1);
    WriteSheetEnd(frame, false);
    const uint64_t rest =
        globals.Size() + 12 + longBytes + 4 + 2 + 8 * (longs_ / 8 + 1) + 4 + uint64_t(frame.Size()) * names_.size();
    if (rest + total <= MaxStreamSize) return;
    total = 0;
    for (const TSheetToWrite& part : parts_) total += MeasurePart(part, true).CellBytes;
    if (rest + total > MaxStreamSize) TooLargeStream(rest + total);
  }

  TPartPlan MeasurePart(const TSheetToWrite& part, bool exact) {
    TPartPlan plan;
    AnsiString sheet = part.Sheet ? part.Sheet->Name() : part.Name;
    // A table's name passes the model's checks, as a sheet's does when it is made.
    if (!part.Sheet) (void)TWorksheet(part.Name);
    WideString wide;
    plan.Rows = Walk(
        part,
        [&](int k) {
          sheet = k == 0 ? (part.Sheet ? part.Sheet->Name() : part.Name) : ContinuedSheetName(part.Name, k + 1);
          plan.Names.push_back(sheet);
          // More sheets than a workbook holds: refused before the rest is read.
          if (names_.size() + plan.Names.size() > 0xFFFF) XlsTooManySheets();
        },
        [&](int row, int col, const TTableValue& v) {
          if (row > XlsMaxRows || col > XlsMaxCols) XlsCellOutOfRange(row, col, sheet);
          if (v.Kind == TTableValue::tvNumber && !std::isfinite(v.Number))
            throw EWorkbookError(Format(SNumberNotFinite, {row, col, sheet}));
          const TPlacedValue p = Place(v, wide, exact);
          if (p.Kind == TPlacedValue::pvNone) return;
          if (p.Units.Count > static_cast<size_t>(MaxCellTextLength)) XlsTextTooLong(row, col, sheet);
          if (p.Kind == TPlacedValue::pvLong) {
            ++plan.Longs;
            // The characters, a header, and at each record boundary a CONTINUE
            // record's header and the repeated option byte.
            const uint64_t chars = 3 + uint64_t(p.Units.Count) * (p.Units.High ? 2 : 1);
            plan.LongBytes += chars + 5 * (chars / (MaxRecordData - 5) + 1);
          }
          plan.CellBytes += p.Size;
          // The cells alone beyond the format's size: refused before the rest is read.
          if (exact && plan.CellBytes > MaxStreamSize) TooLargeStream(plan.CellBytes);
          if (plan.RowMin == 0 || row < plan.RowMin) plan.RowMin = row;
          plan.RowMax = std::max(plan.RowMax, row);
          if (plan.ColMin == 0 || col < plan.ColMin) plan.ColMin = col;
          plan.ColMax = std::max(plan.ColMax, col);
        });
    return plan;
  }

  void WriteSharedStrings(TStreamOut& out) {
    TOut records;
    uint64_t base = out.Size();
    TSstWriter sst(records, base, longs_, longs_);
    WideString wide;
    for (const TSheetToWrite& part : parts_)
      Walk(
          part, [](int) {},
          [&](int, int, const TTableValue& v) {
            if (Place(v, wide).Kind != TPlacedValue::pvLong) return;
            sst.Add(v.Kind == TTableValue::tvUtf8 ? Utf8Wide(v.Text, v.Length) : wide);
            out.Take(records);
            base = out.Size();
          });
    sst.Finish();
    out.Take(records);
  }

  // The part's sheets, their offsets in the stream added to Offsets; answers its rows.
  int64_t WriteSheets(TStreamOut& out, const TSheetToWrite& part, const TPartPlan& plan,
                      std::vector<uint32_t>& Offsets) {
    int sheets = 0;
    uint64_t cellBytes = 0;
    WideString wide;
    TOut records;
    auto endSheet = [&] {
      WriteSheetEnd(records, Offsets.size() == 1);
      out.Take(records);
    };
    const int64_t rows = Walk(
        part,
        [&](int k) {
          if (k > 0) endSheet();
          if (static_cast<size_t>(k) >= plan.Names.size()) Changed(part);
          ++sheets;
          Offsets.push_back(static_cast<uint32_t>(out.Size()));
          if (part.Sheet || plan.ColMax == 0) {
            WriteSheetStart(records, plan.RowMin, plan.RowMax, plan.ColMin, plan.ColMax);
          } else {
            const int64_t under = std::min<int64_t>(TableRowsPerSheet(), plan.Rows - int64_t(k) * TableRowsPerSheet());
            WriteSheetStart(records, 1, 1 + static_cast<int>(under), 1, plan.ColMax);
          }
          out.Take(records);
        },
        [&](int row, int col, const TTableValue& v) {
          const TPlacedValue p = Place(v, wide);
          if (p.Kind == TPlacedValue::pvNone) return;
          cellBytes += p.Size;
          // A UTF-8 text, or one not measured, is decoded in place: two bytes a byte of it at
          // most.
          const bool decoded = v.Kind == TTableValue::tvUtf8 || !p.Measured;
          Byte* d = out.Room(decoded ? std::max(p.Size, 4 + LabelHead + 2 * v.Length) : p.Size);
          Le16(d + 4, static_cast<unsigned>(row - 1));
          Le16(d + 6, static_cast<unsigned>(col - 1));
          Le16(d + 8, CellXf);
          size_t size = p.Size;
          if (p.Kind == TPlacedValue::pvNumber) {
            Le16(d, rtNUMBER);
            uint64_t u;
            std::memcpy(&u, &v.Number, 8);
            for (int i = 0; i < 8; ++i) d[10 + i] = static_cast<Byte>(u >> (8 * i));
          } else if (p.Kind == TPlacedValue::pvLong) {
            if (longIndex_ >= longs_) Changed(part);
            Le16(d, rtLABELSST);
            Le16(d + 10, longIndex_ & 0xFFFF);
            Le16(d + 12, longIndex_ >> 16);
            ++longIndex_;
          } else {
            Le16(d, rtLABEL);
            TUnits units = p.Units;
            Byte* c = d + 13;
            if (decoded) {
              c = WriteChars(c, v, units);
            } else {
              for (char16_t u : wide) {
                *c++ = static_cast<Byte>(u & 0xFF);
                if (units.High) *c++ = static_cast<Byte>(u >> 8);
              }
            }
            size = static_cast<size_t>(c - d);
            Le16(d + 10, static_cast<unsigned>(units.Count));
            d[12] = units.High ? 1 : 0;
          }
          Le16(d + 2, static_cast<unsigned>(size - 4));
          out.Commit(size);
        });
    endSheet();
    if (rows != plan.Rows || cellBytes != plan.CellBytes || static_cast<size_t>(sheets) != plan.Names.size())
      Changed(part);
    return rows;
  }

  const AnsiString& fileName_;
  const std::vector<TSheetToWrite>& parts_;
  std::vector<TPartPlan> plans_;
  std::vector<AnsiString> names_;
  uint32_t longs_ = 0, longIndex_ = 0;
};

}  // namespace

}  // namespace workbook_io

AnsiString ContinuedSheetName(const AnsiString& name, int k) {
  const WideString suffix = AnsiToWide(" (" + IntToStr(k) + ")");
  WideString w = AnsiToWide(name);
  // Code page 936 has no character beyond one UTF-16 unit: the cut parts none.
  if (w.size() + suffix.size() > static_cast<size_t>(MaxSheetNameLength)) w.resize(MaxSheetNameLength - suffix.size());
  return WideToAnsi(w + suffix);
}

int64_t WriteXlsFile(const AnsiString& fileName, const std::vector<TSheetToWrite>& sheets) {
  // Rows and pages a large workbook passed through go back to the system, whichever
  // way the writing ends.
  struct TTrim {
    ~TTrim() { ReturnFreedMemory(); }
  } trim;
  return workbook_io::TXlsStreamWriter(fileName, sheets).Write();
}

void ReturnFreedMemory() { malloc_trim(0); }
