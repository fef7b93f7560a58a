// Writing Excel 97-2003 workbooks: BIFF8 records in the "Workbook" stream of a
// compound file. A workbook held in memory is written here; a table streamed from its
// source in workbook_xls_stream.cpp, over the same records.
#include "platform/core/encoding.h"
#include "platform/core/sysutils.h"
#include "platform/data/workbook.h"
#include "platform/data/workbook_io.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

namespace workbook_io {

namespace {

const char* const SNoSheets = "A workbook needs at least one sheet";
const char* const SDuplicateSheet = "Table '%s' already exists.";
const char* const SBadSheetName = "The sheet name '%s' cannot be written to an Excel 97-2003 workbook";
const char* const STooManySheets = "A workbook holds at most 65535 sheets";
const char* const SXlsCellRange =
    "Cell (%d, %d) of sheet '%s' lies outside the 65536 rows and 256 columns of an Excel 97-2003 workbook";
const char* const STextTooLong = "The text of cell (%d, %d) of sheet '%s' is longer than 32767 characters";

// ---------------------------------------------------------------------------------
// BIFF8 records

enum : Word {
  rtCALCCOUNT = 0x000C,
  rtCALCMODE = 0x000D,
  rtPRECISION = 0x000E,
  rtREFMODE = 0x000F,
  rtDELTA = 0x0010,
  rtITERATION = 0x0011,
  rtDATEMODE = 0x0022,
  rtPRINTHEADERS = 0x002A,
  rtPRINTGRIDLINES = 0x002B,
  rtFONT = 0x0031,
  rtWINDOW1 = 0x003D,
  rtBACKUP = 0x0040,
  rtCODEPAGE = 0x0042,
  rtDEFCOLWIDTH = 0x0055,
  rtSAVERECALC = 0x005F,
  rtGUTS = 0x0080,
  rtWSBOOL = 0x0081,
  rtGRIDSET = 0x0082,
  rtBOUNDSHEET = 0x0085,
  rtHIDEOBJ = 0x008D,
  rtMMS = 0x00C1,
  rtBOOKBOOL = 0x00DA,
  rtXF = 0x00E0,
  rtINTERFACEHDR = 0x00E1,
  rtINTERFACEEND = 0x00E2,
  rtSST = 0x00FC,
  rtEXTSST = 0x00FF,
  rtTABID = 0x013D,
  rtDSF = 0x0161,
  rtREFRESHALL = 0x01B7,
  rtDIMENSIONS = 0x0200,
  rtWINDOW2 = 0x023E,
  rtSTYLE = 0x0293,
  rtBOF = 0x0809,
};

void Record16(TOut& o, Word type, unsigned value) {
  o.U16(type);
  o.U16(2);
  o.U16(value);
}

// UTF-16 text, stored with one byte a character when every character fits in one.
bool IsHigh(const WideString& w) {
  for (char16_t c : w)
    if (c > 0xFF) return true;
  return false;
}

void WriteChars(TOut& o, const WideString& w, bool high, size_t from, size_t count) {
  for (size_t i = from; i < from + count; ++i) {
    if (high) o.U16(w[i]);
    else o.U8(w[i]);
  }
}

// Sheet and font names: an 8-bit length, the option byte, the characters.
void ShortString(TOut& o, const AnsiString& s) {
  const WideString w = AnsiToWide(s);
  const bool high = IsHigh(w);
  o.U8(static_cast<unsigned>(w.size()));
  o.U8(high ? 1 : 0);
  WriteChars(o, w, high, 0, w.size());
}

void WriteBof(TOut& o, unsigned kind) {
  size_t r = BeginRecord(o, rtBOF);
  o.U16(0x0600);  // BIFF8
  o.U16(kind);    // 0x0005 workbook globals, 0x0010 worksheet
  o.U16(0x0DBB);  // build
  o.U16(0x07CC);  // year
  o.U32(0x00000000);
  o.U32(0x00000006);  // lowest version that can read the file: BIFF8
  EndRecord(o, r);
}

void WriteFont(TOut& o) {
  size_t r = BeginRecord(o, rtFONT);
  o.U16(240);     // 12 points, in twips
  o.U16(0);       // plain
  o.U16(0x7FFF);  // window text colour
  o.U16(400);     // normal weight
  o.U16(0);       // no super- or subscript
  o.U8(0);        // not underlined
  o.U8(0);        // any family
  o.U8(134);      // GB2312 character set
  o.U8(0);
  ShortString(o, "宋体");
  EndRecord(o, r);
}

void WriteXf(TOut& o, unsigned font, unsigned format, bool style, unsigned usedAttrs) {
  size_t r = BeginRecord(o, rtXF);
  o.U16(font);
  o.U16(format);
  // Locked; a style XF has no parent (0xFFF), a cell XF inherits from the Normal style.
  o.U16(style ? 0xFFF5 : 0x0001);
  o.U8(0x20);  // general alignment, bottom
  o.U8(0);     // no rotation
  o.U8(0);     // no indent
  o.U8(usedAttrs);
  o.U32(0);  // no borders
  o.U32(0);
  o.U16(0x20C0);  // automatic pattern colours
  EndRecord(o, r);
}

void WriteStyle(TOut& o, unsigned xf, unsigned builtin) {
  size_t r = BeginRecord(o, rtSTYLE);
  o.U16(0x8000 | xf);
  o.U8(builtin);
  o.U8(0xFF);
  EndRecord(o, r);
}

void WriteSheet(TOut& o, const TWorksheet& sheet, bool first, const std::unordered_map<std::string, uint32_t>& sst) {
  // The used range: freexl sizes its cell table from it.
  int rowMin = 0, rowMax = 0, colMin = 0, colMax = 0;
  if (!sheet.IsEmpty()) {
    rowMin = sheet.Cells().begin()->first.first;
    rowMax = sheet.RowCount();
    colMin = XlsMaxCols;
    for (const auto& [pos, cell] : sheet.Cells()) colMin = std::min(colMin, pos.second);
    colMax = sheet.ColCount();
  }
  WriteSheetStart(o, rowMin, rowMax, colMin, colMax);

  for (const auto& [pos, cell] : sheet.Cells()) {
    unsigned row = static_cast<unsigned>(pos.first - 1), col = static_cast<unsigned>(pos.second - 1);
    if (cell.Kind == ckText) {
      size_t r = BeginRecord(o, rtLABELSST);
      o.U16(row);
      o.U16(col);
      o.U16(CellXf);
      o.U32(sst.at(cell.Text));
      EndRecord(o, r);
    } else if (cell.Kind == ckNumber) {
      size_t r = BeginRecord(o, rtNUMBER);
      o.U16(row);
      o.U16(col);
      o.U16(CellXf);
      o.F64(cell.Number);
      EndRecord(o, r);
    }
  }
  WriteSheetEnd(o, first);
}

void CheckForXls(const TWorkbook& book) {
  std::vector<AnsiString> names;
  for (int i = 0; i < book.SheetCount(); ++i) names.push_back(book.Sheet(i).Name());
  CheckXlsSheetNames(names);
  for (int i = 0; i < book.SheetCount(); ++i) {
    const TWorksheet& s = book.Sheet(i);
    for (const auto& [pos, cell] : s.Cells()) {
      if (pos.first > XlsMaxRows || pos.second > XlsMaxCols) XlsCellOutOfRange(pos.first, pos.second, s.Name());
      if (cell.Kind == ckText && cell.Text.size() > static_cast<size_t>(MaxCellTextLength) &&
          AnsiToWide(cell.Text).size() > static_cast<size_t>(MaxCellTextLength))
        XlsTextTooLong(pos.first, pos.second, s.Name());
    }
  }
}

std::vector<Byte> BuildBiffStream(const TWorkbook& book) {
  CheckForXls(book);

  // Unique strings in order of first use.
  std::unordered_map<std::string, uint32_t> sstIndex;
  std::vector<const AnsiString*> strings;
  uint32_t total = 0;
  for (int i = 0; i < book.SheetCount(); ++i)
    for (const auto& [pos, cell] : book.Sheet(i).Cells())
      if (cell.Kind == ckText) {
        ++total;
        auto [it, added] = sstIndex.emplace(cell.Text, static_cast<uint32_t>(strings.size()));
        if (added) strings.push_back(&cell.Text);
      }

  std::vector<AnsiString> names;
  for (int i = 0; i < book.SheetCount(); ++i) names.push_back(book.Sheet(i).Name());
  TOut g;
  std::vector<size_t> sheetOffsetAt = WriteGlobalsStart(g, names);
  const uint64_t base = 0;
  TSstWriter sst(g, base, total, static_cast<uint32_t>(strings.size()));
  for (const AnsiString* s : strings) sst.Add(AnsiToWide(*s));
  sst.Finish();
  EmptyRecord(g, rtEOF);

  for (int i = 0; i < book.SheetCount(); ++i) {
    g.PatchU32(sheetOffsetAt[i], static_cast<uint32_t>(g.Size()));
    WriteSheet(g, book.Sheet(i), i == 0, sstIndex);
  }
  return std::move(g.b);
}

// ---------------------------------------------------------------------------------
// Compound file

constexpr uint32_t FreeSect = 0xFFFFFFFF, EndOfChain = 0xFFFFFFFE, FatSect = 0xFFFFFFFD, DifSect = 0xFFFFFFFC,
                   NoStream = 0xFFFFFFFF;
constexpr size_t SectorSize = 512;
constexpr size_t MiniStreamCutoff = 4096;
const Byte CompoundSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

void DirEntry(TOut& o, const char16_t* name, unsigned type, uint32_t child, uint32_t start, uint32_t size) {
  size_t len = 0;
  while (name[len]) ++len;
  for (size_t i = 0; i < 32; ++i) o.U16(i < len ? name[i] : 0);
  o.U16(len ? static_cast<unsigned>((len + 1) * 2) : 0);
  o.U8(type);
  o.U8(1);  // black
  o.U32(NoStream);
  o.U32(NoStream);
  o.U32(child);
  o.Zeros(16 + 4 + 8 + 8);  // class id, state, times
  o.U32(start);
  o.U32(size);
  o.U32(0);
}

}  // namespace

// ---------------------------------------------------------------------------------

size_t BeginRecord(TOut& o, Word type) {
  o.U16(type);
  o.U16(0);
  return o.Size();
}

void EndRecord(TOut& o, size_t start) {
  size_t len = o.Size() - start;
  o.PatchU16(start - 2, static_cast<unsigned>(len));
}

void EmptyRecord(TOut& o, Word type) {
  o.U16(type);
  o.U16(0);
}

void CheckXlsSheetNames(const std::vector<AnsiString>& names) {
  if (names.empty()) throw EWorkbookError(SNoSheets);
  if (names.size() > 0xFFFF) XlsTooManySheets();
  // Names compared as the model compares them, by a workbook of empty sheets that takes
  // the names as they are.
  TWorkbook seen;
  for (const AnsiString& name : names) {
    if (seen.FindSheet(name)) throw EWorkbookError(Format(SDuplicateSheet, {name}));
    // A sheet read from another file keeps a name the model would refuse; one that no
    // Excel 97-2003 file can hold is refused here.
    size_t nameLength = AnsiToWide(name).size();
    if (nameLength == 0 || nameLength > static_cast<size_t>(MaxSheetNameLength))
      throw EWorkbookError(Format(SBadSheetName, {name}));
    TLoader::AddSheet(seen, name);
  }
}

void XlsTooManySheets() { throw EWorkbookError(STooManySheets); }

void XlsCellOutOfRange(int row, int col, const AnsiString& sheet) {
  throw EWorkbookError(Format(SXlsCellRange, {row, col, sheet}));
}

void XlsTextTooLong(int row, int col, const AnsiString& sheet) {
  throw EWorkbookError(Format(STextTooLong, {row, col, sheet}));
}

std::vector<size_t> WriteGlobalsStart(TOut& g, const std::vector<AnsiString>& sheetNames) {
  WriteBof(g, 0x0005);
  Record16(g, rtINTERFACEHDR, 0x04B0);
  Record16(g, rtMMS, 0);
  EmptyRecord(g, rtINTERFACEEND);
  Record16(g, rtCODEPAGE, 0x04B0);  // UTF-16
  Record16(g, rtDSF, 0);
  // The sheets' ids, continued past a record's size.
  size_t r = BeginRecord(g, rtTABID);
  for (size_t i = 0; i < sheetNames.size(); ++i) {
    if (g.Size() - r + 2 > MaxRecordData) {
      EndRecord(g, r);
      r = BeginRecord(g, rtCONTINUE);
    }
    g.U16(static_cast<unsigned>(i + 1));
  }
  EndRecord(g, r);
  Record16(g, rtBACKUP, 0);
  Record16(g, rtHIDEOBJ, 0);
  r = BeginRecord(g, rtWINDOW1);
  g.U16(0x0168);
  g.U16(0x010E);
  g.U16(0x3A5C);
  g.U16(0x23BE);
  g.U16(0x0038);  // horizontal and vertical scroll bars, sheet tabs
  g.U16(0);       // active sheet
  g.U16(0);       // first visible tab
  g.U16(1);       // selected sheets
  g.U16(600);     // tab bar width ratio
  EndRecord(g, r);
  Record16(g, rtDATEMODE, 0);
  Record16(g, rtPRECISION, 1);
  Record16(g, rtREFRESHALL, 0);
  Record16(g, rtBOOKBOOL, 0);
  for (int i = 0; i < 4; ++i) WriteFont(g);

  // The standard style table: 15 style XFs, the default cell XF (15), then the XFs of
  // the built-in Comma, Comma [0], Currency, Currency [0] and Percent styles.
  WriteXf(g, 0, 0, true, 0x00);
  for (int i = 1; i <= 14; ++i) WriteXf(g, i <= 2 ? 1 : i <= 4 ? 2 : 0, 0, true, 0xF4);
  WriteXf(g, 0, 0, false, 0x00);
  const unsigned formats[] = {43, 41, 44, 42, 9};
  for (unsigned f : formats) WriteXf(g, 1, f, true, 0xF8);
  WriteStyle(g, 16, 3);
  WriteStyle(g, 17, 6);
  WriteStyle(g, 18, 4);
  WriteStyle(g, 19, 7);
  WriteStyle(g, 0, 0);
  WriteStyle(g, 20, 5);

  std::vector<size_t> sheetOffsetAt;
  for (const AnsiString& name : sheetNames) {
    r = BeginRecord(g, rtBOUNDSHEET);
    sheetOffsetAt.push_back(g.Size());
    g.U32(0);  // patched once the sheet is placed
    g.U16(0);  // visible worksheet
    ShortString(g, name);
    EndRecord(g, r);
  }
  return sheetOffsetAt;
}

void WriteSheetStart(TOut& o, int rowMin, int rowMax, int colMin, int colMax) {
  WriteBof(o, 0x0010);
  Record16(o, rtCALCMODE, 1);
  Record16(o, rtCALCCOUNT, 100);
  Record16(o, rtREFMODE, 1);
  Record16(o, rtITERATION, 0);
  size_t r = BeginRecord(o, rtDELTA);
  o.F64(0.001);
  EndRecord(o, r);
  Record16(o, rtSAVERECALC, 1);
  Record16(o, rtPRINTHEADERS, 0);
  Record16(o, rtPRINTGRIDLINES, 0);
  Record16(o, rtGRIDSET, 1);
  r = BeginRecord(o, rtGUTS);
  o.Zeros(8);
  EndRecord(o, r);
  Record16(o, rtWSBOOL, 0x04C1);
  Record16(o, rtDEFCOLWIDTH, 8);

  // The used range: freexl sizes its cell table from it.
  r = BeginRecord(o, rtDIMENSIONS);
  o.U32(static_cast<uint32_t>(rowMin > 0 ? rowMin - 1 : 0));
  o.U32(static_cast<uint32_t>(rowMax));
  o.U16(static_cast<unsigned>(colMin > 0 ? colMin - 1 : 0));
  o.U16(static_cast<unsigned>(colMax));
  o.U16(0);
  EndRecord(o, r);
}

void WriteSheetEnd(TOut& o, bool first) {
  size_t r = BeginRecord(o, rtWINDOW2);
  // Grid, headers, zeros, automatic grid colour, outline symbols; the first sheet is
  // the selected, shown one.
  o.U16(first ? 0x06B6 : 0x00B6);
  o.U16(0);
  o.U16(0);
  o.U16(0x40);
  o.U16(0);
  o.U16(0);
  o.U16(0);
  o.U32(0);
  EndRecord(o, r);
  EmptyRecord(o, rtEOF);
}

TSstWriter::TSstWriter(TOut& out, const uint64_t& outBase, uint32_t total, uint32_t unique)
    : out_(out), base_(outBase), type_(rtSST) {
  perBucket_ = std::max<size_t>(8, unique / 128 + 1);
  rec_.U32(total);
  rec_.U32(unique);
}

void TSstWriter::Add(const WideString& w) {
  const bool high = IsHigh(w);
  const size_t charSize = high ? 2 : 1;
  // The header and the first character are never split from each other.
  if (MaxRecordData - rec_.Size() < 3 + (w.empty() ? 0 : charSize)) Flush();
  if (added_++ % perBucket_ == 0)
    buckets_.push_back(
        {static_cast<uint32_t>(base_ + out_.Size() + 4 + rec_.Size()), static_cast<Word>(4 + rec_.Size())});
  rec_.U16(static_cast<unsigned>(w.size()));
  rec_.U8(high ? 1 : 0);
  size_t done = 0;
  while (done < w.size()) {
    size_t room = (MaxRecordData - rec_.Size()) / charSize;
    if (room == 0) {
      Flush();
      rec_.U8(high ? 1 : 0);  // a continued string repeats its option byte
      room = (MaxRecordData - 1) / charSize;
    }
    size_t n = std::min(room, w.size() - done);
    WriteChars(rec_, w, high, done, n);
    done += n;
  }
}

void TSstWriter::Finish() {
  Flush();
  size_t r = BeginRecord(out_, rtEXTSST);
  out_.U16(static_cast<unsigned>(perBucket_));
  for (const auto& b : buckets_) {
    out_.U32(b.first);
    out_.U16(b.second);
    out_.U16(0);
  }
  EndRecord(out_, r);
}

void TSstWriter::Flush() {
  out_.U16(type_);
  out_.U16(static_cast<unsigned>(rec_.Size()));
  out_.Append(rec_.b);
  rec_.b.clear();
  type_ = rtCONTINUE;
}

TCompoundLayout::TCompoundLayout(uint64_t streamSize) : stream_(std::max<uint64_t>(streamSize, MiniStreamCutoff)) {
  streamSectors_ = static_cast<size_t>((stream_ + SectorSize - 1) / SectorSize);
  for (;;) {
    size_t total = streamSectors_ + 1 + fatSectors_ + difSectors_;
    size_t nf = (total + 127) / 128;
    size_t nd = nf > 109 ? (nf - 109 + 126) / 127 : 0;
    if (nf == fatSectors_ && nd == difSectors_) break;
    fatSectors_ = nf;
    difSectors_ = nd;
  }
}

std::vector<Byte> TCompoundLayout::Header() const {
  const size_t dirSector = streamSectors_, fatFirst = streamSectors_ + 1, difFirst = fatFirst + fatSectors_;
  TOut o;
  for (Byte c : CompoundSignature) o.U8(c);
  o.Zeros(16);
  o.U16(0x003E);
  o.U16(0x0003);
  o.U16(0xFFFE);
  o.U16(9);  // 512-byte sectors
  o.U16(6);  // 64-byte mini sectors
  o.Zeros(6);
  o.U32(0);  // directory sectors (version 3 leaves it 0)
  o.U32(static_cast<uint32_t>(fatSectors_));
  o.U32(static_cast<uint32_t>(dirSector));
  o.U32(0);
  o.U32(MiniStreamCutoff);
  o.U32(EndOfChain);  // no mini FAT
  o.U32(0);
  o.U32(difSectors_ ? static_cast<uint32_t>(difFirst) : EndOfChain);
  o.U32(static_cast<uint32_t>(difSectors_));
  for (size_t i = 0; i < 109; ++i) o.U32(i < fatSectors_ ? static_cast<uint32_t>(fatFirst + i) : FreeSect);
  return std::move(o.b);
}

std::vector<Byte> TCompoundLayout::Tail() const {
  const size_t s = streamSectors_, f = fatSectors_, d = difSectors_;
  const size_t dirSector = s, fatFirst = s + 1, difFirst = s + 1 + f;
  TOut o;
  o.b.reserve((1 + f + d) * SectorSize);
  DirEntry(o, u"Root Entry", 5, 1, EndOfChain, 0);
  DirEntry(o, u"Workbook", 2, NoStream, 0, static_cast<uint32_t>(stream_));
  DirEntry(o, u"", 0, NoStream, 0, 0);
  DirEntry(o, u"", 0, NoStream, 0, 0);

  // The FAT: the stream's chain, the directory, the FAT's and the DIFAT's own sectors.
  for (size_t i = 0; i < f * 128; ++i) {
    uint32_t e = FreeSect;
    if (i < s) e = i + 1 < s ? static_cast<uint32_t>(i + 1) : EndOfChain;
    else if (i == dirSector) e = EndOfChain;
    else if (i >= fatFirst && i < difFirst) e = FatSect;
    else if (i >= difFirst && i < difFirst + d) e = DifSect;
    o.U32(e);
  }

  for (size_t i = 0; i < d; ++i) {
    for (size_t k = 0; k < 127; ++k) {
      size_t idx = 109 + i * 127 + k;
      o.U32(idx < f ? static_cast<uint32_t>(fatFirst + idx) : FreeSect);
    }
    o.U32(i + 1 < d ? static_cast<uint32_t>(difFirst + i + 1) : EndOfChain);
  }
  return std::move(o.b);
}

// One stream, "Workbook", in sectors of 512 bytes.
std::vector<Byte> WrapCompound(std::vector<Byte> stream) {
  const TCompoundLayout layout(stream.size());
  const size_t streamSize = stream.size();
  TOut o;
  o.b = layout.Header();
  o.b.reserve(static_cast<size_t>(layout.TailOffset()) + 4 * SectorSize);
  o.Zeros(SectorSize - o.Size());
  o.Append(stream);
  o.Zeros(static_cast<size_t>(layout.TailOffset()) - SectorSize - streamSize);
  o.Append(layout.Tail());
  return std::move(o.b);
}

}  // namespace workbook_io

std::vector<Byte> WriteXlsBytes(const TWorkbook& book) {
  return workbook_io::WrapCompound(workbook_io::BuildBiffStream(book));
}
