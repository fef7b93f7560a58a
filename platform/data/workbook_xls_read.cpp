// Reading Excel 97-2003 (and 5.0/95) workbooks: the "Workbook" stream of a compound
// file, then the BIFF records that hold sheet names and cell values. Every offset and
// length the file gives is checked before use: a damaged file is refused, never
// trusted.
#include "platform/core/encoding.h"
#include "platform/core/sysutils.h"
#include "platform/data/workbook.h"
#include "platform/data/workbook_io.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace workbook_io {

namespace {

const char* const SDamaged = "The workbook file '%s' is damaged";
const char* const SNotWorkbook = "'%s' is not a workbook file";
const char* const SProtected = "The workbook file '%s' is protected by a password";
const char* const SOldFormat = "The workbook file '%s' is in a format older than Excel 5.0";

const Byte CompoundSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
constexpr uint32_t EndOfChain = 0xFFFFFFFE;

unsigned Le16(const std::vector<Byte>& v, size_t at) { return v[at] | (v[at + 1] << 8); }
uint32_t Le32(const std::vector<Byte>& v, size_t at) {
  return v[at] | (v[at + 1] << 8) | (v[at + 2] << 16) | (uint32_t(v[at + 3]) << 24);
}

// ---------------------------------------------------------------------------------
// Compound file

class TCompoundReader {
 public:
  TCompoundReader(const std::vector<Byte>& data, const AnsiString& name) : d_(data), name_(name) {}

  std::vector<Byte> WorkbookStream() {
    if (d_.size() < 512 || std::memcmp(d_.data(), CompoundSignature, 8) != 0) Damaged();
    unsigned major = Le16(d_, 26), shift = Le16(d_, 30);
    if (Le16(d_, 28) != 0xFFFE || !((major == 3 && shift == 9) || (major == 4 && shift == 12)) || Le16(d_, 32) != 6)
      Damaged();
    ss_ = size_t(1) << shift;
    if (d_.size() < ss_ + ss_) Damaged();
    sectors_ = (d_.size() - ss_) / ss_;

    // The FAT's sectors: 109 in the header, the rest in the DIFAT chain.
    uint32_t fatCount = Le32(d_, 44);
    if (fatCount == 0 || fatCount > sectors_) Damaged();
    std::vector<uint32_t> fatSectors;
    for (size_t i = 0; i < 109 && fatSectors.size() < fatCount; ++i) fatSectors.push_back(Le32(d_, 76 + i * 4));
    uint32_t dif = Le32(d_, 68);
    size_t perSector = ss_ / 4 - 1, guard = 0;
    while (fatSectors.size() < fatCount) {
      if (dif >= sectors_ || ++guard > sectors_) Damaged();
      size_t base = Offset(dif);
      for (size_t k = 0; k < perSector && fatSectors.size() < fatCount; ++k)
        fatSectors.push_back(Le32(d_, base + k * 4));
      dif = Le32(d_, base + perSector * 4);
    }
    fat_.reserve(fatCount * (ss_ / 4));
    for (uint32_t fs : fatSectors) {
      if (fs >= sectors_) Damaged();
      size_t base = Offset(fs);
      for (size_t k = 0; k < ss_ / 4; ++k) fat_.push_back(Le32(d_, base + k * 4));
    }

    std::vector<Byte> dir = Chain(Le32(d_, 48), 0, false);
    if (dir.size() < 128 || dir[66] != 5) Damaged();  // entry 0 is the root
    uint32_t cutoff = Le32(d_, 56);
    for (size_t e = 0; e + 128 <= dir.size(); e += 128) {
      if (dir[e + 66] != 2) continue;
      unsigned nameLen = Le16(dir, e + 64);
      if (nameLen < 2 || nameLen > 64) continue;
      WideString n;
      for (unsigned k = 0; k + 2 < nameLen; k += 2) n += static_cast<char16_t>(Le16(dir, e + k));
      n = WideUpperCase(n);
      if (n == u"ENCRYPTEDPACKAGE") throw EWorkbookError(Format(SProtected, {name_}));
      if (n != u"WORKBOOK" && n != u"BOOK") continue;
      uint32_t start = Le32(dir, e + 116), size = Le32(dir, e + 120);
      if (size >= cutoff) return Chain(start, size, true);
      // A small stream lives in the mini stream, which is the root entry's stream.
      std::vector<Byte> mini = Chain(Le32(dir, 116), Le32(dir, 120), true);
      std::vector<Byte> miniFat = Chain(Le32(d_, 60), 0, false);
      return MiniChain(mini, miniFat, start, size);
    }
    throw EWorkbookError(Format(SNotWorkbook, {name_}));
  }

 private:
  [[noreturn]] void Damaged() const { throw EWorkbookError(Format(SDamaged, {name_})); }
  size_t Offset(uint32_t sector) const { return ss_ + size_t(sector) * ss_; }

  // The sectors of a chain; with 'exact', cut to 'size' bytes, which it must hold.
  std::vector<Byte> Chain(uint32_t start, uint64_t size, bool exact) const {
    std::vector<Byte> out;
    uint32_t s = start;
    size_t steps = 0;
    while (s != EndOfChain && !(exact && out.size() >= size)) {
      if (s >= sectors_ || s >= fat_.size() || ++steps > sectors_) Damaged();
      size_t at = Offset(s);
      out.insert(out.end(), d_.begin() + at, d_.begin() + at + ss_);
      s = fat_[s];
    }
    if (exact) {
      if (out.size() < size) Damaged();
      out.resize(size);
    }
    return out;
  }

  std::vector<Byte> MiniChain(const std::vector<Byte>& mini, const std::vector<Byte>& miniFat, uint32_t start,
                              uint64_t size) const {
    std::vector<Byte> out;
    uint32_t s = start;
    size_t limit = miniFat.size() / 4, steps = 0;
    while (out.size() < size) {
      if (s >= limit || (size_t(s) + 1) * 64 > mini.size() || ++steps > limit) Damaged();
      out.insert(out.end(), mini.begin() + size_t(s) * 64, mini.begin() + (size_t(s) + 1) * 64);
      s = Le32(miniFat, size_t(s) * 4);
    }
    out.resize(size);
    return out;
  }

  const std::vector<Byte>& d_;
  const AnsiString& name_;
  size_t ss_ = 512;
  size_t sectors_ = 0;
  std::vector<uint32_t> fat_;
};

// ---------------------------------------------------------------------------------
// BIFF records

enum : unsigned {
  rtFORMULA = 0x0006,
  rtEOF = 0x000A,
  rtDATEMODE = 0x0022,
  rtFILEPASS = 0x002F,
  rtCONTINUE = 0x003C,
  rtCODEPAGE = 0x0042,
  rtBOUNDSHEET = 0x0085,
  rtMULRK = 0x00BD,
  rtRSTRING = 0x00D6,
  rtXF = 0x00E0,
  rtSST = 0x00FC,
  rtLABELSST = 0x00FD,
  rtNUMBER = 0x0203,
  rtLABEL = 0x0204,
  rtBOOLERR = 0x0205,
  rtSTRING = 0x0207,
  rtRK = 0x027E,
  rtFORMAT = 0x041E,
  rtBOF = 0x0809,
};

// Reads across a record and the CONTINUE records after it, as one run of bytes except
// where characters of a string resume: there an option byte says their width.
class TPieces {
 public:
  TPieces(const std::vector<Byte>& s, const AnsiString& name) : s_(s), name_(name) {}
  void Add(size_t pos, size_t len) { pieces_.push_back({pos, len}); }

  Byte U8() {
    while (off_ >= pieces_[cur_].second) Advance();
    return s_[pieces_[cur_].first + off_++];
  }
  unsigned U16() {
    unsigned lo = U8();
    return lo | (U8() << 8);
  }
  uint32_t U32() {
    uint32_t lo = U16();
    return lo | (uint32_t(U16()) << 16);
  }
  void Skip(size_t n) {
    while (n > 0) {
      while (off_ >= pieces_[cur_].second) Advance();
      size_t take = std::min(n, pieces_[cur_].second - off_);
      off_ += take;
      n -= take;
    }
  }
  bool AtEnd() const {
    if (cur_ + 1 < pieces_.size()) return false;
    return pieces_.empty() || off_ >= pieces_[cur_].second;
  }

  // 'count' characters, one or two bytes each.
  void Chars(size_t count, bool high, WideString& out) {
    while (count > 0) {
      if (off_ >= pieces_[cur_].second) {
        Advance();
        high = U8() & 1;
      }
      size_t width = high ? 2 : 1;
      size_t avail = (pieces_[cur_].second - off_) / width;
      if (avail == 0) Damaged();
      size_t n = std::min(avail, count);
      const Byte* p = &s_[pieces_[cur_].first + off_];
      for (size_t i = 0; i < n; ++i) out += static_cast<char16_t>(high ? p[2 * i] | (p[2 * i + 1] << 8) : p[i]);
      off_ += n * width;
      count -= n;
    }
  }

 private:
  [[noreturn]] void Damaged() const { throw EWorkbookError(Format(SDamaged, {name_})); }
  void Advance() {
    if (cur_ + 1 >= pieces_.size()) Damaged();
    ++cur_;
    off_ = 0;
  }

  const std::vector<Byte>& s_;
  const AnsiString& name_;
  std::vector<std::pair<size_t, size_t>> pieces_;
  size_t cur_ = 0, off_ = 0;
};

struct TSheetEntry {
  uint32_t Offset;
  AnsiString Name;
};

class TBiffReader {
 public:
  TBiffReader(const std::vector<Byte>& s, const AnsiString& name) : s_(s), name_(name), cost_(name) {}

  TWorkbook Read() {
    size_t at = 0;
    TRec r;
    if (!Next(at, r) || r.Type != rtBOF) {
      unsigned first = s_.size() >= 2 ? Le16(s_, 0) : 0;
      if (first == 0x0009 || first == 0x0209 || first == 0x0409) throw EWorkbookError(Format(SOldFormat, {name_}));
      throw EWorkbookError(Format(SNotWorkbook, {name_}));
    }
    Need(r, 4);
    unsigned version = Le16(s_, r.Pos);
    if (version != 0x0600 && version != 0x0500) throw EWorkbookError(Format(SOldFormat, {name_}));
    biff8_ = version == 0x0600;
    ReadGlobals(at);

    TWorkbook book;
    for (const TSheetEntry& e : sheets_) {
      TWorksheet& sheet = TLoader::AddSheet(book, e.Name);
      ReadSheet(e.Offset, sheet);
    }
    if (book.SheetCount() == 0) throw EWorkbookError(Format(SDamaged, {name_}));
    return book;
  }

 private:
  struct TRec {
    unsigned Type = 0;
    size_t Pos = 0;  // of the data
    size_t Len = 0;
  };

  [[noreturn]] void Damaged() const { throw EWorkbookError(Format(SDamaged, {name_})); }
  void Need(const TRec& r, size_t n) const {
    if (r.Len < n) Damaged();
  }
  unsigned U16(size_t at) const { return Le16(s_, at); }
  uint32_t U32(size_t at) const { return Le32(s_, at); }
  double F64(size_t at) const {
    uint64_t u = U32(at) | (uint64_t(U32(at + 4)) << 32);
    double v;
    std::memcpy(&v, &u, 8);
    return v;
  }

  bool Next(size_t& at, TRec& r) const {
    if (at + 4 > s_.size()) return false;
    r.Type = U16(at);
    r.Len = U16(at + 2);
    r.Pos = at + 4;
    if (r.Pos + r.Len > s_.size()) Damaged();
    at = r.Pos + r.Len;
    return true;
  }

  // A record's data and the CONTINUE records that follow it.
  TPieces Continued(const TRec& r, size_t& at) const {
    TPieces p(s_, name_);
    p.Add(r.Pos, r.Len);
    TRec c;
    size_t look = at;
    while (Next(look, c) && c.Type == rtCONTINUE) {
      p.Add(c.Pos, c.Len);
      at = look;
    }
    return p;
  }

  AnsiString FromWide(const WideString& w) const { return WideToAnsi(w); }

  // Excel 5.0/95 text: bytes of the workbook's code page, taken as Latin-1 unless it is
  // the system's own.
  AnsiString FromBytes(AnsiString raw) const {
    if (codePage_ == 936) return raw;
    WideString w;
    for (unsigned char c : raw) w += static_cast<char16_t>(c);
    return WideToAnsi(w);
  }

  // A string with a 16-bit length: BIFF8's option byte and characters, or 5.0's bytes.
  AnsiString LongString(TPieces& p) const {
    size_t cch = p.U16();
    CheckLength(cch);
    if (!biff8_) {
      AnsiString raw;
      for (size_t i = 0; i < cch; ++i) raw += static_cast<char>(p.U8());
      return FromBytes(std::move(raw));
    }
    return UnicodeBody(p, cch);
  }

  // A text's 16-bit length can claim twice what a cell keeps.
  void CheckLength(size_t cch) const {
    if (cch > static_cast<size_t>(MaxCellTextLength)) TooLarge(name_, exText, MaxCellTextLength);
  }

  AnsiString UnicodeBody(TPieces& p, size_t cch) const {
    Byte flags = p.U8();
    size_t runs = (flags & 0x08) ? p.U16() : 0;
    size_t ext = (flags & 0x04) ? p.U32() : 0;
    WideString w;
    w.reserve(cch);
    p.Chars(cch, flags & 1, w);
    p.Skip(runs * 4);
    p.Skip(ext);
    return FromWide(w);
  }

  // A sheet or format name: an 8-bit length.
  AnsiString ShortString(const TRec& r, size_t at) const {
    if (at >= r.Pos + r.Len) Damaged();
    size_t cch = s_[at];
    size_t end = r.Pos + r.Len;
    if (!biff8_) {
      if (at + 1 + cch > end) Damaged();
      return FromBytes(AnsiString(reinterpret_cast<const char*>(&s_[at + 1]), cch));
    }
    if (at + 2 > end) Damaged();
    bool high = s_[at + 1] & 1;
    if (at + 2 + cch * (high ? 2 : 1) > end) Damaged();
    WideString w;
    for (size_t i = 0; i < cch; ++i) w += static_cast<char16_t>(high ? U16(at + 2 + 2 * i) : s_[at + 2 + i]);
    return FromWide(w);
  }

  void ReadGlobals(size_t& at) {
    TRec r;
    std::vector<int> xfFormats;
    std::vector<std::pair<int, bool>> customFormats;
    for (;;) {
      if (!Next(at, r)) Damaged();
      switch (r.Type) {
        case rtEOF:
          dateXf_.resize(xfFormats.size());
          for (size_t i = 0; i < xfFormats.size(); ++i) {
            int f = xfFormats[i];
            auto it =
                std::find_if(customFormats.begin(), customFormats.end(), [f](const auto& c) { return c.first == f; });
            dateXf_[i] = it != customFormats.end() ? it->second : IsBuiltinDateFormat(f);
          }
          return;
        case rtFILEPASS: throw EWorkbookError(Format(SProtected, {name_}));
        case rtCODEPAGE:
          Need(r, 2);
          codePage_ = U16(r.Pos);
          break;
        case rtDATEMODE:
          Need(r, 2);
          date1904_ = U16(r.Pos) == 1;
          break;
        case rtXF:
          Need(r, 4);
          xfFormats.push_back(static_cast<int>(U16(r.Pos + 2)));
          break;
        case rtFORMAT: {
          Need(r, 3);
          AnsiString code;
          if (biff8_) {
            TPieces p(s_, name_);
            p.Add(r.Pos + 2, r.Len - 2);
            code = LongString(p);
          } else {
            code = ShortString(r, r.Pos + 2);
          }
          // In UTF-8 no byte of a Chinese character reads as a letter of the code.
          customFormats.push_back({static_cast<int>(U16(r.Pos)), IsDateFormatCode(AnsiToUtf8(code))});
          break;
        }
        case rtBOUNDSHEET: {
          Need(r, 7);
          unsigned kind = s_[r.Pos + 5];  // 0 worksheet; charts and modules hold no cells
          AnsiString name = ShortString(r, r.Pos + 6);
          if (kind == 0) sheets_.push_back({U32(r.Pos), name});
          break;
        }
        case rtSST: {
          TPieces p = Continued(r, at);
          p.U32();  // references
          uint32_t unique = p.U32();
          sst_.reserve(std::min<size_t>(unique, s_.size() / 3));
          for (uint32_t i = 0; i < unique && !p.AtEnd(); ++i) {
            size_t cch = p.U16();
            CheckLength(cch);
            sst_.push_back(UnicodeBody(p, cch));
            cost_.AddSharedText(sst_.back());
          }
          break;
        }
        default: break;
      }
    }
  }

  void SetNumber(TWorksheet& sheet, int row, int col, unsigned xf, double v) {
    if (!std::isfinite(v)) return;
    if (xf < dateXf_.size() && dateXf_[xf] && v >= 0 && v < 2958466) {
      TLoader::SetText(sheet, row, col, DateSerialToText(v, date1904_), cost_);
    } else {
      TLoader::SetNumber(sheet, row, col, v, cost_);
    }
  }

  void SetText(TWorksheet& sheet, int row, int col, AnsiString text) {
    if (!text.empty()) TLoader::SetText(sheet, row, col, std::move(text), cost_);
  }

  static double RkValue(uint32_t rk) {
    double v;
    if (rk & 2) {
      v = static_cast<double>(static_cast<int32_t>(rk) >> 2);
    } else {
      uint64_t bits = uint64_t(rk & 0xFFFFFFFC) << 32;
      std::memcpy(&v, &bits, 8);
    }
    return (rk & 1) ? v / 100 : v;
  }

  static const char* ErrorText(unsigned code) {
    switch (code) {
      case 0x00: return "#NULL!";
      case 0x07: return "#DIV/0!";
      case 0x0F: return "#VALUE!";
      case 0x17: return "#REF!";
      case 0x1D: return "#NAME?";
      case 0x24: return "#NUM!";
      default: return "#N/A";
    }
  }

  void ReadSheet(uint32_t offset, TWorksheet& sheet) {
    size_t at = offset;
    TRec r;
    if (!Next(at, r) || r.Type != rtBOF) Damaged();
    int nested = 0;
    int pendingRow = 0, pendingCol = 0;  // a formula whose text follows in STRING
    for (;;) {
      if (!Next(at, r)) Damaged();
      if (r.Type == rtBOF) {  // a chart embedded in the sheet
        ++nested;
        continue;
      }
      if (r.Type == rtEOF) {
        if (nested-- == 0) return;
        continue;
      }
      if (nested > 0) continue;
      int row = 0, col = 0;
      unsigned xf = 0;
      if (r.Type == rtLABELSST || r.Type == rtNUMBER || r.Type == rtLABEL || r.Type == rtRSTRING ||
          r.Type == rtBOOLERR || r.Type == rtRK || r.Type == rtFORMULA || r.Type == rtMULRK) {
        Need(r, 6);
        row = static_cast<int>(U16(r.Pos)) + 1;
        col = static_cast<int>(U16(r.Pos + 2)) + 1;
        xf = U16(r.Pos + 4);
        // Rows cannot pass 65,536 in 16 bits; columns can pass the format's 256.
        if (col > XlsMaxCols) TooLarge(name_, exColumns, XlsMaxCols);
      }
      switch (r.Type) {
        case rtLABELSST: {
          Need(r, 10);
          uint32_t index = U32(r.Pos + 6);
          if (index >= sst_.size()) Damaged();
          SetText(sheet, row, col, sst_[index]);
          break;
        }
        case rtLABEL:
        case rtRSTRING: {
          TPieces p(s_, name_);
          p.Add(r.Pos + 6, r.Len - 6);
          SetText(sheet, row, col, LongString(p));
          break;
        }
        case rtNUMBER:
          Need(r, 14);
          SetNumber(sheet, row, col, xf, F64(r.Pos + 6));
          break;
        case rtRK:
          Need(r, 10);
          SetNumber(sheet, row, col, xf, RkValue(U32(r.Pos + 6)));
          break;
        case rtMULRK: {
          if (r.Len < 6 || (r.Len - 6) % 6 != 0) Damaged();
          size_t count = (r.Len - 6) / 6;
          if (col - 1 + count > static_cast<size_t>(XlsMaxCols)) TooLarge(name_, exColumns, XlsMaxCols);
          for (size_t i = 0; i < count; ++i)
            SetNumber(sheet, row, col + static_cast<int>(i), U16(r.Pos + 4 + i * 6), RkValue(U32(r.Pos + 6 + i * 6)));
          break;
        }
        case rtBOOLERR:
          Need(r, 8);
          if (s_[r.Pos + 7]) SetText(sheet, row, col, ErrorText(s_[r.Pos + 6]));
          else SetText(sheet, row, col, s_[r.Pos + 6] ? "TRUE" : "FALSE");
          break;
        case rtFORMULA:
          Need(r, 14);
          if (U16(r.Pos + 12) != 0xFFFF) {
            SetNumber(sheet, row, col, xf, F64(r.Pos + 6));
          } else if (s_[r.Pos + 6] == 0) {
            pendingRow = row;
            pendingCol = col;
          } else if (s_[r.Pos + 6] == 1) {
            SetText(sheet, row, col, s_[r.Pos + 8] ? "TRUE" : "FALSE");
          } else if (s_[r.Pos + 6] == 2) {
            SetText(sheet, row, col, ErrorText(s_[r.Pos + 8]));
          }
          break;
        case rtSTRING:
          if (pendingRow > 0) {
            TPieces p = Continued(r, at);
            SetText(sheet, pendingRow, pendingCol, LongString(p));
            pendingRow = 0;
          }
          break;
        default: break;
      }
    }
  }

  const std::vector<Byte>& s_;
  const AnsiString& name_;
  bool biff8_ = true;
  unsigned codePage_ = 1200;
  bool date1904_ = false;
  std::vector<TSheetEntry> sheets_;
  std::vector<AnsiString> sst_;
  std::vector<bool> dateXf_;
  TCost cost_;
};

}  // namespace

TFileFormat Sniff(const std::vector<Byte>& data) {
  if (data.size() >= 8 && std::memcmp(data.data(), CompoundSignature, 8) == 0) return ffCompound;
  if (data.size() >= 4 && data[0] == 'P' && data[1] == 'K' && data[2] == 3 && data[3] == 4) return ffZip;
  return ffUnknown;
}

AnsiString DateSerialToText(double serial, bool date1904) {
  if (serial < 1) return TimeToStr(serial);
  if (date1904) serial += 1462;
  else if (serial < 60) serial += 1;  // the 1900 system counts a 29 February 1900 that never was
  return DateTimeToStr(serial);
}

}  // namespace workbook_io

TWorkbook ReadXlsBytes(const std::vector<Byte>& data, const AnsiString& name) {
  using namespace workbook_io;
  if (Sniff(data) != ffCompound) throw EWorkbookError(Format(SNotWorkbook, {name}));
  std::vector<Byte> stream = TCompoundReader(data, name).WorkbookStream();
  return TBiffReader(stream, name).Read();
}
