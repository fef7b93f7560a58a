// Reading Excel 97-2003 (and 5.0/95) workbooks: the "Workbook" stream of a compound
// file, then the BIFF records that hold sheet names and cell values. Every offset and
// length the file gives is checked before use: a damaged file is refused, never
// trusted. The stream is read through a window over the file's sectors, so that a
// workbook file read a row at a time (TWorkbookReader) is never held whole in memory.
#include "platform/core/encoding.h"
#include "platform/core/giveup.h"
#include "platform/core/sysutils.h"
#include "platform/data/workbook.h"
#include "platform/data/workbook_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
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

unsigned Le16(const Byte* p) { return p[0] | (p[1] << 8); }
uint32_t Le32(const Byte* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }
unsigned Le16(const std::vector<Byte>& v, size_t at) { return Le16(&v[at]); }
uint32_t Le32(const std::vector<Byte>& v, size_t at) { return Le32(&v[at]); }

// ---------------------------------------------------------------------------------
// The bytes of a file: in memory, or read from the file as they are asked for.

class TSource {
 public:
  virtual ~TSource() = default;
  virtual uint64_t Size() const = 0;
  // Exactly n bytes at 'at', within Size, or the file is damaged.
  virtual void Read(uint64_t at, Byte* to, size_t n) const = 0;
};

class TMemorySource : public TSource {
 public:
  TMemorySource(const Byte* data, size_t size, const AnsiString& name) : p_(data), n_(size), name_(name) {}
  uint64_t Size() const override { return n_; }
  void Read(uint64_t at, Byte* to, size_t n) const override {
    if (at > n_ || n > n_ - at) throw EWorkbookError(Format(SDamaged, {name_}));
    std::memcpy(to, p_ + at, n);
  }

 private:
  const Byte* p_;
  size_t n_;
  const AnsiString& name_;
};

// A file that shrinks or cannot be read while it is read is refused as damaged.
class TFileSource : public TSource {
 public:
  TFileSource(const AnsiString& fileName, const AnsiString& name) : name_(name) {
    fd_ = ::open(HostPath(fileName).c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st;
    if (fd_ < 0 || ::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
      if (fd_ >= 0) ::close(fd_);
      CannotOpen(fileName);
    }
    size_ = static_cast<uint64_t>(st.st_size);
    ::posix_fadvise(fd_, 0, 0, POSIX_FADV_SEQUENTIAL);
  }
  ~TFileSource() override { ::close(fd_); }
  TFileSource(const TFileSource&) = delete;
  TFileSource& operator=(const TFileSource&) = delete;
  uint64_t Size() const override { return size_; }
  void Read(uint64_t at, Byte* to, size_t n) const override {
    if (at > size_ || n > size_ - at) throw EWorkbookError(Format(SDamaged, {name_}));
    while (n > 0) {
      const ssize_t got = ::pread(fd_, to, n, static_cast<off_t>(at));
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) throw EWorkbookError(Format(SDamaged, {name_}));
      to += got;
      at += static_cast<uint64_t>(got);
      n -= static_cast<size_t>(got);
    }
  }

 private:
  int fd_ = -1;
  uint64_t size_ = 0;
  const AnsiString& name_;
};

// The workbook stream: its bytes in the source's sectors, in order, read a window at a
// time (a record at least), or bytes of its own. A pointer At gives stays good until the
// next call.
class TStreamBytes {
 public:
  TStreamBytes(const TSource& source, std::vector<uint32_t> sectors, size_t sectorSize, uint64_t size,
               const AnsiString& name)
      : source_(&source), sectors_(std::move(sectors)), ss_(sectorSize), size_(size), name_(name) {}
  TStreamBytes(std::vector<Byte> bytes, const AnsiString& name)
      : window_(std::move(bytes)), size_(window_.size()), name_(name) {}

  size_t size() const { return static_cast<size_t>(size_); }
  const Byte* At(size_t pos, size_t n) {
    if (pos > size_ || n > size_ - pos) throw EWorkbookError(Format(SDamaged, {name_}));
    if (pos < from_ || pos + n > from_ + window_.size()) Fill(pos, n);
    return window_.data() + (pos - from_);
  }

 private:
  static constexpr size_t Window = size_t(1) << 20;

  // From pos on, a window's worth; consecutive sectors are read at once.
  void Fill(size_t pos, size_t n) {
    const size_t len = static_cast<size_t>(std::min<uint64_t>(std::max(n, Window), size_ - pos));
    window_.resize(len);
    from_ = pos;
    size_t done = 0;
    while (done < len) {
      const size_t at = pos + done;
      size_t k = at / ss_, off = at % ss_, run = ss_ - off;
      while (done + run < len && k + 1 < sectors_.size() && sectors_[k + 1] == sectors_[k] + 1) {
        ++k;
        run += ss_;
      }
      run = std::min(run, len - done);
      const uint32_t first = sectors_[at / ss_];
      source_->Read(ss_ + uint64_t(first) * ss_ + off, window_.data() + done, run);
      done += run;
    }
  }

  const TSource* source_ = nullptr;
  std::vector<uint32_t> sectors_;
  size_t ss_ = 512;
  std::vector<Byte> window_;
  size_t from_ = 0;
  uint64_t size_;
  const AnsiString& name_;
};

// ---------------------------------------------------------------------------------
// Compound file

class TCompoundReader {
 public:
  TCompoundReader(const TSource& data, const AnsiString& name) : d_(data), name_(name) {}

  TStreamBytes WorkbookStream() {
    if (d_.Size() < 512) Damaged();
    std::vector<Byte> header(512);
    d_.Read(0, header.data(), 512);
    if (std::memcmp(header.data(), CompoundSignature, 8) != 0) Damaged();
    unsigned major = Le16(header, 26), shift = Le16(header, 30);
    if (Le16(header, 28) != 0xFFFE || !((major == 3 && shift == 9) || (major == 4 && shift == 12)) ||
        Le16(header, 32) != 6)
      Damaged();
    ss_ = size_t(1) << shift;
    if (d_.Size() < ss_ + ss_) Damaged();
    sectors_ = (d_.Size() - ss_) / ss_;

    // The FAT's sectors: 109 in the header, the rest in the DIFAT chain.
    uint32_t fatCount = Le32(header, 44);
    if (fatCount == 0 || fatCount > sectors_) Damaged();
    std::vector<uint32_t> fatSectors;
    for (size_t i = 0; i < 109 && fatSectors.size() < fatCount; ++i) fatSectors.push_back(Le32(header, 76 + i * 4));
    uint32_t dif = Le32(header, 68);
    size_t perSector = ss_ / 4 - 1, guard = 0;
    std::vector<Byte> sector(ss_);
    while (fatSectors.size() < fatCount) {
      if (dif >= sectors_ || ++guard > sectors_) Damaged();
      d_.Read(Offset(dif), sector.data(), ss_);
      for (size_t k = 0; k < perSector && fatSectors.size() < fatCount; ++k) fatSectors.push_back(Le32(sector, k * 4));
      dif = Le32(sector, perSector * 4);
    }
    fat_.reserve(fatCount * (ss_ / 4));
    for (uint32_t fs : fatSectors) {
      CheckWorkGivenUp();
      if (fs >= sectors_) Damaged();
      d_.Read(Offset(fs), sector.data(), ss_);
      for (size_t k = 0; k < ss_ / 4; ++k) fat_.push_back(Le32(sector, k * 4));
    }

    std::vector<Byte> dir = Chain(Le32(header, 48), 0, false);
    if (dir.size() < 128 || dir[66] != 5) Damaged();  // entry 0 is the root
    uint32_t cutoff = Le32(header, 56);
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
      if (size >= cutoff) return TStreamBytes(d_, Sectors(start, size), ss_, size, name_);
      // A small stream lives in the mini stream, which is the root entry's stream.
      std::vector<Byte> mini = Chain(Le32(dir, 116), Le32(dir, 120), true);
      std::vector<Byte> miniFat = Chain(Le32(header, 60), 0, false);
      return TStreamBytes(MiniChain(mini, miniFat, start, size), name_);
    }
    throw EWorkbookError(Format(SNotWorkbook, {name_}));
  }

 private:
  [[noreturn]] void Damaged() const { throw EWorkbookError(Format(SDamaged, {name_})); }
  uint64_t Offset(uint32_t sector) const { return ss_ + uint64_t(sector) * ss_; }

  // The sectors of a chain that holds 'size' bytes.
  std::vector<uint32_t> Sectors(uint32_t start, uint64_t size) const {
    std::vector<uint32_t> out;
    const uint64_t wanted = (size + ss_ - 1) / ss_;
    uint32_t s = start;
    while (out.size() < wanted) {
      if ((out.size() & 4095) == 0) CheckWorkGivenUp();
      if (s == EndOfChain || s >= sectors_ || s >= fat_.size() || out.size() >= sectors_) Damaged();
      out.push_back(s);
      s = fat_[s];
    }
    return out;
  }

  // The sectors of a chain; with 'exact', cut to 'size' bytes, which it must hold.
  std::vector<Byte> Chain(uint32_t start, uint64_t size, bool exact) const {
    std::vector<Byte> out;
    uint32_t s = start;
    size_t steps = 0;
    while (s != EndOfChain && !(exact && out.size() >= size)) {
      CheckWorkGivenUp();
      if (s >= sectors_ || s >= fat_.size() || ++steps > sectors_) Damaged();
      const size_t at = out.size();
      out.resize(at + ss_);
      d_.Read(Offset(s), out.data() + at, ss_);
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

  const TSource& d_;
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
  TPieces(TStreamBytes& s, const AnsiString& name) : s_(s), name_(name) {}
  void Add(size_t pos, size_t len) { pieces_.push_back({pos, len}); }

  Byte U8() {
    while (off_ >= pieces_[cur_].second) Advance();
    return s_.At(pieces_[cur_].first + off_++, 1)[0];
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
      const Byte* p = s_.At(pieces_[cur_].first + off_, n * width);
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

  TStreamBytes& s_;
  const AnsiString& name_;
  std::vector<std::pair<size_t, size_t>> pieces_;
  size_t cur_ = 0, off_ = 0;
};

struct TSheetEntry {
  uint32_t Offset;
  AnsiString Name;
};

// Where the cells a sheet's records hold go.
class TCellSink {
 public:
  virtual ~TCellSink() = default;
  virtual void Text(int row, int col, AnsiString text) = 0;
  virtual void Number(int row, int col, double value) = 0;
  // The reading of the sheet ends here.
  virtual bool Stopped() const { return false; }
};

// Into a sheet of the model, at what the cells cost.
class TSheetSink : public TCellSink {
 public:
  TSheetSink(TWorksheet& sheet, TCost& cost) : sheet_(sheet), cost_(cost) {}
  void Text(int row, int col, AnsiString text) override { TLoader::SetText(sheet_, row, col, std::move(text), cost_); }
  void Number(int row, int col, double value) override { TLoader::SetNumber(sheet_, row, col, value, cost_); }

 private:
  TWorksheet& sheet_;
  TCost& cost_;
};

class TBiffReader {
 public:
  TBiffReader(TStreamBytes& s, const AnsiString& name) : s_(s), name_(name), cost_(name) {}

  // The globals: sheet names, shared strings, formats.
  void Open() {
    size_t at = 0;
    TRec r;
    if (!Next(at, r) || r.Type != rtBOF) {
      unsigned first = s_.size() >= 2 ? U16(0) : 0;
      if (first == 0x0009 || first == 0x0209 || first == 0x0409) throw EWorkbookError(Format(SOldFormat, {name_}));
      throw EWorkbookError(Format(SNotWorkbook, {name_}));
    }
    Need(r, 4);
    unsigned version = U16(r.Pos);
    if (version != 0x0600 && version != 0x0500) throw EWorkbookError(Format(SOldFormat, {name_}));
    biff8_ = version == 0x0600;
    ReadGlobals(at);
    if (sheets_.empty()) throw EWorkbookError(Format(SDamaged, {name_}));
  }

  TWorkbook Read() {
    Open();
    TWorkbook book;
    for (const TSheetEntry& e : sheets_) {
      TSheetSink sink(TLoader::AddSheet(book, e.Name), cost_);
      ReadSheet(e.Offset, sink);
    }
    return book;
  }

  const std::vector<TSheetEntry>& Sheets() const { return sheets_; }
  TCost& Cost() { return cost_; }

  // Whether the sheet's cells come row after row, as the programs that write workbooks
  // write them; the format does not ask it.
  bool RowsInOrder(uint32_t offset) {
    int last = 0;
    bool inOrder = true;
    ForEachCellRecord(offset, [&](const TRec&, int row, size_t&) {
      if (row == 0) return true;
      inOrder = row >= last;
      last = row;
      return inOrder;
    });
    return inOrder;
  }

  void ReadSheet(uint32_t offset, TCellSink& sink) {
    int pendingRow = 0, pendingCol = 0;  // a formula whose text follows in STRING
    ForEachCellRecord(offset, [&](const TRec& r, int row, size_t& at) {
      if (r.Type == rtSTRING) {
        if (pendingRow > 0) {
          TPieces p = Continued(r, at);
          SetText(sink, pendingRow, pendingCol, LongString(p));
          pendingRow = 0;
        }
      } else {
        CellRecord(r, row, sink, pendingRow, pendingCol);
      }
      return !sink.Stopped();
    });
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
  unsigned U16(size_t at) const { return Le16(s_.At(at, 2)); }
  uint32_t U32(size_t at) const { return Le32(s_.At(at, 4)); }
  Byte B(size_t at) const { return s_.At(at, 1)[0]; }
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
    s_.At(at, 4 + r.Len);  // the record whole in the window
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
    size_t cch = B(at);
    size_t end = r.Pos + r.Len;
    if (!biff8_) {
      if (at + 1 + cch > end) Damaged();
      return FromBytes(AnsiString(reinterpret_cast<const char*>(s_.At(at + 1, cch)), cch));
    }
    if (at + 2 > end) Damaged();
    bool high = B(at + 1) & 1;
    if (at + 2 + cch * (high ? 2 : 1) > end) Damaged();
    WideString w;
    for (size_t i = 0; i < cch; ++i) w += static_cast<char16_t>(high ? U16(at + 2 + 2 * i) : B(at + 2 + i));
    return FromWide(w);
  }

  void ReadGlobals(size_t& at) {
    TRec r;
    std::vector<int> xfFormats;
    std::vector<std::pair<int, bool>> customFormats;
    for (;;) {
      CheckWorkGivenUp();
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
          unsigned kind = B(r.Pos + 5);  // 0 worksheet; charts and modules hold no cells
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
            CheckWorkGivenUp();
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

  void SetNumber(TCellSink& sink, int row, int col, unsigned xf, double v) {
    if (!std::isfinite(v)) return;
    if (xf < dateXf_.size() && dateXf_[xf] && v >= 0 && v < 2958466) {
      sink.Text(row, col, DateSerialToText(v, date1904_));
    } else {
      sink.Number(row, col, v);
    }
  }

  void SetText(TCellSink& sink, int row, int col, AnsiString text) {
    if (!text.empty()) sink.Text(row, col, std::move(text));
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

  static bool IsCellRecord(unsigned type) {
    return type == rtLABELSST || type == rtNUMBER || type == rtLABEL || type == rtRSTRING || type == rtBOOLERR ||
           type == rtRK || type == rtFORMULA || type == rtMULRK;
  }

  // Each record of the sheet that holds a cell, with its 1-based row, or a formula's
  // text (row 0: it belongs to the formula before it), until Each answers false or the
  // sheet ends. Each may move 'at' past the records it took.
  template <class F>
  void ForEachCellRecord(uint32_t offset, F&& Each) {
    size_t at = offset;
    TRec r;
    if (!Next(at, r) || r.Type != rtBOF) Damaged();
    int nested = 0;
    for (;;) {
      CheckWorkGivenUp();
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
      int row = 0;
      if (IsCellRecord(r.Type)) {
        Need(r, 6);
        row = static_cast<int>(U16(r.Pos)) + 1;
      } else if (r.Type != rtSTRING) {
        continue;
      }
      if (!Each(r, row, at)) return;
    }
  }

  void CellRecord(const TRec& r, int row, TCellSink& sink, int& pendingRow, int& pendingCol) {
    const int col = static_cast<int>(U16(r.Pos + 2)) + 1;
    const unsigned xf = U16(r.Pos + 4);
    // Rows cannot pass 65,536 in 16 bits; columns can pass the format's 256.
    if (col > XlsMaxCols) TooLarge(name_, exColumns, XlsMaxCols);
    switch (r.Type) {
      case rtLABELSST: {
        Need(r, 10);
        uint32_t index = U32(r.Pos + 6);
        if (index >= sst_.size()) Damaged();
        SetText(sink, row, col, sst_[index]);
        break;
      }
      case rtLABEL:
      case rtRSTRING: {
        TPieces p(s_, name_);
        p.Add(r.Pos + 6, r.Len - 6);
        SetText(sink, row, col, LongString(p));
        break;
      }
      case rtNUMBER:
        Need(r, 14);
        SetNumber(sink, row, col, xf, F64(r.Pos + 6));
        break;
      case rtRK:
        Need(r, 10);
        SetNumber(sink, row, col, xf, RkValue(U32(r.Pos + 6)));
        break;
      case rtMULRK: {
        if (r.Len < 6 || (r.Len - 6) % 6 != 0) Damaged();
        size_t count = (r.Len - 6) / 6;
        if (col - 1 + count > static_cast<size_t>(XlsMaxCols)) TooLarge(name_, exColumns, XlsMaxCols);
        for (size_t i = 0; i < count; ++i)
          SetNumber(sink, row, col + static_cast<int>(i), U16(r.Pos + 4 + i * 6), RkValue(U32(r.Pos + 6 + i * 6)));
        break;
      }
      case rtBOOLERR:
        Need(r, 8);
        if (B(r.Pos + 7)) SetText(sink, row, col, ErrorText(B(r.Pos + 6)));
        else SetText(sink, row, col, B(r.Pos + 6) ? "TRUE" : "FALSE");
        break;
      case rtFORMULA:
        Need(r, 14);
        if (U16(r.Pos + 12) != 0xFFFF) {
          SetNumber(sink, row, col, xf, F64(r.Pos + 6));
        } else if (B(r.Pos + 6) == 0) {
          pendingRow = row;
          pendingCol = col;
        } else if (B(r.Pos + 6) == 1) {
          SetText(sink, row, col, B(r.Pos + 8) ? "TRUE" : "FALSE");
        } else if (B(r.Pos + 6) == 2) {
          SetText(sink, row, col, ErrorText(B(r.Pos + 8)));
        }
        break;
      default: break;
    }
  }

  TStreamBytes& s_;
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

TFileFormat Sniff(const Byte* data, size_t size) {
  if (size >= 8 && std::memcmp(data, CompoundSignature, 8) == 0) return ffCompound;
  if (size >= 4 && data[0] == 'P' && data[1] == 'K' && data[2] == 3 && data[3] == 4) return ffZip;
  return ffUnknown;
}

TFileFormat Sniff(const std::vector<Byte>& data) { return Sniff(data.data(), data.size()); }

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
  const TMemorySource source(data.data(), data.size(), name);
  TStreamBytes stream = TCompoundReader(source, name).WorkbookStream();
  return TBiffReader(stream, name).Read();
}

// ---------------------------------------------------------------------------------

namespace {

// A sheet's cells gathered into the row they are in; each row handed on once the next
// begins. The rows must come in order.
class TRowSink : public workbook_io::TCellSink {
 public:
  explicit TRowSink(const TWorkbookReader::TRowHandler& handler) : handler_(handler) {}
  void Text(int row, int col, AnsiString text) override { At(row, col) = TCell{ckText, std::move(text), 0}; }
  void Number(int row, int col, double value) override { At(row, col) = TCell{ckNumber, AnsiString(), value}; }
  bool Stopped() const override { return stopped_; }
  void Finish() { Hand(); }

 private:
  TCell& At(int row, int col) {
    if (row != row_) {
      Hand();
      row_ = row;
    }
    if (cells_.size() < static_cast<size_t>(col)) cells_.resize(static_cast<size_t>(col));
    return cells_[static_cast<size_t>(col - 1)];
  }
  void Hand() {
    if (!cells_.empty() && !stopped_) stopped_ = !handler_(row_, cells_);
    cells_.clear();
  }
  const TWorkbookReader::TRowHandler& handler_;
  std::vector<TCell> cells_;
  int row_ = 0;
  bool stopped_ = false;
};

// The cells of a sheet of the model, row by row.
void HandRows(const TWorksheet& sheet, const TWorkbookReader::TRowHandler& handler) {
  std::vector<TCell> cells;
  const auto& all = sheet.Cells();
  for (auto it = all.begin(); it != all.end();) {
    const int row = it->first.first;
    cells.clear();
    CheckWorkGivenUp();
    for (; it != all.end() && it->first.first == row; ++it) {
      cells.resize(static_cast<size_t>(it->first.second));
      cells.back() = it->second;
    }
    if (!handler(row, cells)) return;
  }
}

}  // namespace

struct TWorkbookReader::TImpl {
  AnsiString Name;
  // An .xls file: read as it is asked for.
  std::unique_ptr<workbook_io::TFileSource> Source;
  std::unique_ptr<workbook_io::TStreamBytes> Stream;
  std::unique_ptr<workbook_io::TBiffReader> Biff;
  // Any other: read whole.
  TWorkbook Book;
  // Whether each .xls sheet's rows come in order, once it was looked at (-1 before).
  std::vector<signed char> InOrder;
};

TWorkbookReader::TWorkbookReader(const AnsiString& fileName) : impl_(std::make_unique<TImpl>()) {
  using namespace workbook_io;
  impl_->Name = fileName;
  impl_->Source = std::make_unique<TFileSource>(fileName, impl_->Name);
  Byte head[8] = {};
  const size_t sniffed = static_cast<size_t>(std::min<uint64_t>(8, impl_->Source->Size()));
  impl_->Source->Read(0, head, sniffed);
  if (Sniff(head, sniffed) != ffCompound) {
    impl_->Source.reset();
    impl_->Book = TWorkbook::LoadFromFile(fileName);
    return;
  }
  impl_->Stream = std::make_unique<TStreamBytes>(TCompoundReader(*impl_->Source, impl_->Name).WorkbookStream());
  impl_->Biff = std::make_unique<TBiffReader>(*impl_->Stream, impl_->Name);
  impl_->Biff->Open();
  impl_->InOrder.assign(impl_->Biff->Sheets().size(), -1);
}

TWorkbookReader::~TWorkbookReader() {
  impl_.reset();
  ReturnFreedMemory();
}

int TWorkbookReader::SheetCount() const {
  return impl_->Biff ? static_cast<int>(impl_->Biff->Sheets().size()) : impl_->Book.SheetCount();
}

AnsiString TWorkbookReader::SheetName(int index) const {
  if (!impl_->Biff) return impl_->Book.Sheet(index).Name();
  if (index < 0 || index >= SheetCount()) impl_->Book.Sheet(index);  // the model's index error
  return impl_->Biff->Sheets()[static_cast<size_t>(index)].Name;
}

void TWorkbookReader::ReadRows(int index, const TRowHandler& Row) {
  using namespace workbook_io;
  if (!impl_->Biff) {
    HandRows(impl_->Book.Sheet(index), Row);
    return;
  }
  SheetName(index);
  const uint32_t offset = impl_->Biff->Sheets()[static_cast<size_t>(index)].Offset;
  signed char& inOrder = impl_->InOrder[static_cast<size_t>(index)];
  if (inOrder < 0) inOrder = impl_->Biff->RowsInOrder(offset);
  if (inOrder) {
    TRowSink sink(Row);
    impl_->Biff->ReadSheet(offset, sink);
    sink.Finish();
    return;
  }
  // Rows out of order are put in order in memory, at what the cells cost.
  TWorksheet sheet;
  TSheetSink sink(sheet, impl_->Biff->Cost());
  impl_->Biff->ReadSheet(offset, sink);
  HandRows(sheet, Row);
}
