// Office Open XML workbooks (.xlsx): a zip archive of XML parts. Only what cell values
// need is read: the sheet list, shared strings, number formats that make a number a
// date, and each sheet's cells.
#include "platform/core/encoding.h"
#include "platform/core/giveup.h"
#include "platform/core/owned.h"
#include "platform/core/sysutils.h"
#include "platform/core/utf8.h"
#include "platform/data/workbook.h"
#include "platform/data/workbook_io.h"

#include <zlib.h>

#include <strings.h>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>

namespace workbook_io {

namespace {

const char* const SDamaged = "The workbook file '%s' is damaged";
const char* const SNotWorkbook = "'%s' is not a workbook file";
const char* const SEncrypted = "The workbook file '%s' is protected by a password";

// Parts larger than this are refused rather than inflated: a sheet whose cells cost
// MaxWorkbookCost in memory is about half as large in XML, and a hostile archive could
// claim gigabytes.
constexpr uint64_t MaxPartSize = 256u * 1024 * 1024;
// Nor is a large part that inflates more than this many times over: the XML of cells
// packs some ten times, while a run of blanks packs a thousand times, so that a file of
// half a megabyte held half a gigabyte of nothing and took seconds and gigabytes to read.
constexpr uint64_t MaxPartRatio = 100;
constexpr uint64_t RatioCheckedFrom = 16u * 1024 * 1024;
// What a part's inflating makes between two looks for the work's end.
constexpr uint64_t kInflateStep = 4u * 1024 * 1024;
// The raw XML of a text of MaxCellTextLength characters is at most this long: a
// character reference is at most 11 bytes and stands for at most two UTF-16 units.
constexpr size_t MaxRawText = 11 * size_t(MaxCellTextLength);
// And its UTF-8 at most three bytes a UTF-16 unit.
constexpr size_t MaxUtf8Text = 3 * size_t(MaxCellTextLength);

[[noreturn]] void Damaged(const AnsiString& name) { throw EWorkbookError(Format(SDamaged, {name})); }

// ---------------------------------------------------------------------------------
// Zip archive: the central directory names the entries; stored and deflated ones are
// read.

class TZip {
 public:
  TZip(const std::vector<Byte>& data, const AnsiString& name) : d_(data), name_(name) {
    // The end record sits in the last 22 bytes plus at most a 65535-byte comment.
    size_t n = d_.size();
    if (n < 22) Damaged(name_);
    size_t lowest = n > 22 + 65535 ? n - 22 - 65535 : 0;
    size_t eocd = SIZE_MAX;
    for (size_t at = n - 22 + 1; at-- > lowest;)
      if (U32(at) == 0x06054B50) {
        eocd = at;
        break;
      }
    if (eocd == SIZE_MAX) Damaged(name_);
    size_t count = U16(eocd + 10);
    uint64_t cdSize = U32(eocd + 12), cdOffset = U32(eocd + 16);
    if (cdOffset + cdSize > eocd) Damaged(name_);
    size_t at = cdOffset;
    for (size_t i = 0; i < count; ++i) {
      if (at + 46 > eocd || U32(at) != 0x02014B50) Damaged(name_);
      TEntry e;
      e.Flags = U16(at + 8);
      e.Method = U16(at + 10);
      e.Crc = U32(at + 16);
      e.CompSize = U32(at + 20);
      e.Size = U32(at + 24);
      size_t nameLen = U16(at + 28), extraLen = U16(at + 30), commentLen = U16(at + 32);
      e.Local = U32(at + 42);
      if (at + 46 + nameLen > eocd) Damaged(name_);
      std::string entryName(reinterpret_cast<const char*>(&d_[at + 46]), nameLen);
      entries_[Lower(entryName)] = e;
      at += 46 + nameLen + extraLen + commentLen;
    }
  }

  bool Has(const std::string& part) const { return entries_.count(Lower(part)) != 0; }

  // The bytes of an entry; EWorkbookError when it is missing or damaged.
  std::string Read(const std::string& part) const {
    auto it = entries_.find(Lower(part));
    if (it == entries_.end()) Damaged(name_);
    const TEntry& e = it->second;
    if (e.Flags & 1) throw EWorkbookError(Format(SEncrypted, {name_}));
    if (e.Local + 30 > d_.size() || U32(e.Local) != 0x04034B50) Damaged(name_);
    uint64_t data = e.Local + 30 + U16(e.Local + 26) + U16(e.Local + 28);
    if (data + e.CompSize > d_.size()) Damaged(name_);
    // The size the directory claims is all that is ever inflated: checked before any of it is.
    if (e.Size > MaxPartSize) TooLarge(name_, exPartSize, MaxPartSize / (1024 * 1024));
    if (e.Size > RatioCheckedFrom && e.Size / MaxPartRatio > e.CompSize) TooLarge(name_, exPartRatio, MaxPartRatio);
    const Byte* src = d_.data() + data;
    std::string out;
    if (e.Method == 0) {
      if (e.CompSize != e.Size) Damaged(name_);
      out.assign(reinterpret_cast<const char*>(src), e.Size);
    } else if (e.Method == 8) {
      // One byte of spare room tells a part longer than it claims.
      out.resize(e.Size + 1);
      z_stream z{};
      if (inflateInit2(&z, -MAX_WBITS) != Z_OK) Damaged(name_);
      auto end = Finally([&z] { inflateEnd(&z); });
      z.next_in = const_cast<Byte*>(src);
      z.avail_in = static_cast<uInt>(e.CompSize);
      // A few megabytes at a time, a few milliseconds of work: a large sheet's part may
      // be given up between two of them.
      int rc = Z_OK;
      while (rc == Z_OK) {
        CheckWorkGivenUp();
        z.next_out = reinterpret_cast<Bytef*>(out.data()) + z.total_out;
        z.avail_out = static_cast<uInt>(std::min<uint64_t>(kInflateStep, out.size() - z.total_out));
        rc = inflate(&z, Z_NO_FLUSH);
      }
      if (rc != Z_STREAM_END || z.total_out != e.Size) Damaged(name_);
      out.resize(e.Size);
    } else {
      Damaged(name_);
    }
    uLong crc = crc32(0L, Z_NULL, 0);
    crc = crc32(crc, reinterpret_cast<const Bytef*>(out.data()), static_cast<uInt>(out.size()));
    if (crc != e.Crc) Damaged(name_);
    return out;
  }

 private:
  struct TEntry {
    unsigned Flags = 0, Method = 0;
    uint32_t Crc = 0;
    uint64_t CompSize = 0, Size = 0, Local = 0;
  };
  static std::string Lower(std::string s) {
    for (char& c : s)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
  }
  unsigned U16(size_t at) const { return d_[at] | (d_[at + 1] << 8); }
  uint32_t U32(size_t at) const {
    return d_[at] | (d_[at + 1] << 8) | (d_[at + 2] << 16) | (uint32_t(d_[at + 3]) << 24);
  }

  const std::vector<Byte>& d_;
  const AnsiString& name_;
  std::map<std::string, TEntry> entries_;
};

// ---------------------------------------------------------------------------------
// A pull reader of the XML the parts are written in. No document type is honoured and
// no entity but the predefined and numeric ones is expanded.

class TXml {
 public:
  enum TToken { xStart, xEnd, xText, xEof };

  TXml(const std::string& text, const AnsiString& name) : s_(text), name_(name) {}

  TToken Next() {
    textFrom_ = textTo_ = 0;
    textRead_ = cdata_ = false;
    text_.clear();
    if (pendingEnd_) {
      pendingEnd_ = false;
      return xEnd;
    }
    for (;;) {
      if (p_ >= s_.size()) return xEof;
      if (s_[p_] != '<') {
        size_t lt = s_.find('<', p_);
        if (lt == std::string::npos) lt = s_.size();
        TextAt(p_, lt, false);
        p_ = lt;
        return xText;
      }
      if (s_.compare(p_, 4, "<!--") == 0) {
        Skip("-->");
      } else if (s_.compare(p_, 9, "<![CDATA[") == 0) {
        size_t end = s_.find("]]>", p_ + 9);
        if (end == std::string::npos) Damaged(name_);
        TextAt(p_ + 9, end, true);
        p_ = end + 3;
        return xText;
      } else if (s_.compare(p_, 2, "<?") == 0) {
        Skip("?>");
      } else if (s_.compare(p_, 2, "<!") == 0) {
        SkipDeclaration();
      } else if (s_.compare(p_, 2, "</") == 0) {
        size_t gt = s_.find('>', p_);
        if (gt == std::string::npos) Damaged(name_);
        name_tag_ = Trimmed(s_.substr(p_ + 2, gt - p_ - 2));
        p_ = gt + 1;
        return xEnd;
      } else {
        ParseStartTag();
        return xStart;
      }
    }
  }

  // The element's name without its namespace prefix.
  std::string Name() const {
    size_t colon = name_tag_.find(':');
    return colon == std::string::npos ? name_tag_ : name_tag_.substr(colon + 1);
  }
  // An attribute by its name without prefix ("id" finds "r:id"); null when absent.
  const std::string* Attr(const std::string& local) const {
    for (const auto& [n, v] : attrs_) {
      size_t colon = n.find(':');
      if ((colon == std::string::npos ? n : n.substr(colon + 1)) == local) return &v;
    }
    return nullptr;
  }
  std::string AttrOr(const std::string& local, const std::string& def = std::string()) const {
    const std::string* v = Attr(local);
    return v ? *v : def;
  }
  // The text token's characters, decoded only when asked: the blanks between elements
  // are never copied. A text longer than a cell keeps is refused.
  const std::string& Text() {
    if (!textRead_) {
      if (textTo_ - textFrom_ > MaxRawText) TooLarge(name_, exText, MaxCellTextLength);
      text_ = s_.substr(textFrom_, textTo_ - textFrom_);
      if (!cdata_) text_ = Decode(text_);
      textRead_ = true;
    }
    return text_;
  }

 private:
  void TextAt(size_t from, size_t to, bool cdata) {
    textFrom_ = from;
    textTo_ = to;
    cdata_ = cdata;
  }

  void Skip(const char* end) {
    size_t at = s_.find(end, p_);
    if (at == std::string::npos) Damaged(name_);
    p_ = at + std::strlen(end);
  }

  void SkipDeclaration() {
    int depth = 0;
    for (size_t i = p_ + 2; i < s_.size(); ++i) {
      if (s_[i] == '[') ++depth;
      else if (s_[i] == ']') --depth;
      else if (s_[i] == '>' && depth <= 0) {
        p_ = i + 1;
        return;
      }
    }
    Damaged(name_);
  }

  static bool Space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
  static std::string Trimmed(const std::string& s) {
    size_t a = 0, b = s.size();
    while (a < b && Space(s[a])) ++a;
    while (b > a && Space(s[b - 1])) --b;
    return s.substr(a, b - a);
  }

  void ParseStartTag() {
    attrs_.clear();
    size_t i = p_ + 1, n = s_.size();
    size_t nameStart = i;
    while (i < n && !Space(s_[i]) && s_[i] != '>' && s_[i] != '/') ++i;
    name_tag_ = s_.substr(nameStart, i - nameStart);
    if (name_tag_.empty()) Damaged(name_);
    for (;;) {
      while (i < n && Space(s_[i])) ++i;
      if (i >= n) Damaged(name_);
      if (s_[i] == '>') {
        p_ = i + 1;
        return;
      }
      if (s_[i] == '/') {
        if (i + 1 >= n || s_[i + 1] != '>') Damaged(name_);
        p_ = i + 2;
        pendingEnd_ = true;
        return;
      }
      size_t an = i;
      while (i < n && !Space(s_[i]) && s_[i] != '=' && s_[i] != '>' && s_[i] != '/') ++i;
      std::string attr = s_.substr(an, i - an);
      while (i < n && Space(s_[i])) ++i;
      if (i >= n || s_[i] != '=' || attr.empty()) Damaged(name_);
      ++i;
      while (i < n && Space(s_[i])) ++i;
      if (i >= n || (s_[i] != '"' && s_[i] != '\'')) Damaged(name_);
      char q = s_[i++];
      size_t end = s_.find(q, i);
      if (end == std::string::npos) Damaged(name_);
      if (end - i > MaxRawText) TooLarge(name_, exText, MaxCellTextLength);
      attrs_.emplace_back(attr, Decode(s_.substr(i, end - i)));
      i = end + 1;
    }
  }

 public:
  static std::string Decode(const std::string& s) {
    if (s.find('&') == std::string::npos) return s;
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
      if (s[i] != '&') {
        out += s[i];
        continue;
      }
      size_t semi = s.find(';', i);
      if (semi == std::string::npos || semi - i > 10) {
        out += s[i];
        continue;
      }
      std::string ent = s.substr(i + 1, semi - i - 1);
      uint32_t cp = 0;
      bool ok = true;
      if (ent == "lt") cp = '<';
      else if (ent == "gt") cp = '>';
      else if (ent == "amp") cp = '&';
      else if (ent == "quot") cp = '"';
      else if (ent == "apos") cp = '\'';
      else if (ent.size() > 1 && ent[0] == '#') {
        bool hex = ent[1] == 'x' || ent[1] == 'X';
        const char* b = ent.data() + (hex ? 2 : 1);
        const char* e = ent.data() + ent.size();
        auto r = std::from_chars(b, e, cp, hex ? 16 : 10);
        ok =
            b != e && r.ec == std::errc() && r.ptr == e && cp != 0 && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
      } else {
        ok = false;
      }
      if (!ok) {
        out += s[i];
        continue;
      }
      AppendUtf8(out, cp);
      i = semi;
    }
    return out;
  }

  // Excel writes characters XML cannot hold as _xHHHH_ ("_x000D_" for CR).
  static std::string DecodeEscapes(const std::string& s) {
    if (s.find("_x") == std::string::npos) return s;
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
      if (s[i] == '_' && i + 6 < s.size() && s[i + 1] == 'x' && s[i + 6] == '_') {
        uint32_t cp = 0;
        auto r = std::from_chars(s.data() + i + 2, s.data() + i + 6, cp, 16);
        if (r.ec == std::errc() && r.ptr == s.data() + i + 6 && !(cp >= 0xD800 && cp <= 0xDFFF)) {
          if (cp) AppendUtf8(out, cp);
          i += 6;
          continue;
        }
      }
      out += s[i];
    }
    return out;
  }

 private:
  const std::string& s_;
  const AnsiString& name_;
  size_t p_ = 0;
  bool pendingEnd_ = false;
  std::string name_tag_;
  size_t textFrom_ = 0, textTo_ = 0;
  bool textRead_ = false, cdata_ = false;
  std::string text_;
  std::vector<std::pair<std::string, std::string>> attrs_;
};

// ---------------------------------------------------------------------------------
// Part names

std::string DirOf(const std::string& part) {
  size_t slash = part.rfind('/');
  return slash == std::string::npos ? std::string() : part.substr(0, slash + 1);
}

// A relationship target relative to the directory of its source part.
std::string ResolvePart(const std::string& baseDir, const std::string& target) {
  std::string path = !target.empty() && target[0] == '/' ? target.substr(1) : baseDir + target;
  std::vector<std::string> segs;
  size_t start = 0;
  while (start <= path.size()) {
    size_t slash = path.find('/', start);
    if (slash == std::string::npos) slash = path.size();
    std::string seg = path.substr(start, slash - start);
    if (seg == "..") {
      if (!segs.empty()) segs.pop_back();
    } else if (!seg.empty() && seg != ".") {
      segs.push_back(seg);
    }
    start = slash + 1;
  }
  std::string out;
  for (const auto& s : segs) out += (out.empty() ? "" : "/") + s;
  return out;
}

bool EndsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

struct TRel {
  std::string Type, Target;
};

std::map<std::string, TRel> ReadRels(const TZip& zip, const std::string& relsPart, const std::string& baseDir,
                                     const AnsiString& name) {
  std::map<std::string, TRel> rels;
  if (!zip.Has(relsPart)) return rels;
  std::string xml = zip.Read(relsPart);
  TXml x(xml, name);
  for (TXml::TToken t; (t = x.Next()) != TXml::xEof;)
    if (t == TXml::xStart && x.Name() == "Relationship") {
      if (x.AttrOr("TargetMode") == "External") continue;
      rels[x.AttrOr("Id")] = {x.AttrOr("Type"), ResolvePart(baseDir, x.AttrOr("Target"))};
    }
  return rels;
}

// For each cell style index: whether its number format is a date or time.
std::vector<bool> ReadDateStyles(const std::string& xml, const AnsiString& name) {
  std::map<int, bool> custom;
  std::vector<bool> styles;
  TXml x(xml, name);
  int depthInCellXfs = 0;
  for (TXml::TToken t; (t = x.Next()) != TXml::xEof;) {
    if (t == TXml::xStart) {
      std::string n = x.Name();
      if (n == "numFmt") {
        int id = 0;
        std::string v = x.AttrOr("numFmtId");
        std::from_chars(v.data(), v.data() + v.size(), id);
        custom[id] = IsDateFormatCode(x.AttrOr("formatCode"));
      } else if (n == "cellXfs") {
        depthInCellXfs = 1;
      } else if (depthInCellXfs > 0) {
        if (depthInCellXfs == 1 && n == "xf") {
          int id = 0;
          std::string v = x.AttrOr("numFmtId", "0");
          std::from_chars(v.data(), v.data() + v.size(), id);
          auto it = custom.find(id);
          styles.push_back(it != custom.end() ? it->second : IsBuiltinDateFormat(id));
        }
        ++depthInCellXfs;
      }
    } else if (t == TXml::xEnd && depthInCellXfs > 0) {
      --depthInCellXfs;
    }
  }
  return styles;
}

// ---------------------------------------------------------------------------------
// Strings and cells

// A cell's text (UTF-8) longer than a cell keeps is refused.
const std::string& CheckedText(const std::string& utf8, const AnsiString& name) {
  size_t units = 0;
  for (unsigned char c : utf8) units += ((c & 0xC0) != 0x80) + (c >= 0xF0);
  if (units > static_cast<size_t>(MaxCellTextLength)) TooLarge(name, exText, MaxCellTextLength);
  return utf8;
}

// The text of an <si> or <is> element: its <t> runs, without the phonetic guides.
std::string ReadStringItem(TXml& x, const AnsiString& name) {
  std::string out;
  int depth = 1, inT = 0, inPhonetic = 0;
  for (;;) {
    TXml::TToken t = x.Next();
    if (t == TXml::xEof) break;
    if (t == TXml::xStart) {
      ++depth;
      std::string n = x.Name();
      if (n == "t") ++inT;
      else if (n == "rPh") ++inPhonetic;
    } else if (t == TXml::xEnd) {
      if (--depth == 0) break;
      std::string n = x.Name();
      if (n == "t" && inT > 0) --inT;
      else if (n == "rPh" && inPhonetic > 0) --inPhonetic;
    } else if (inT > 0 && inPhonetic == 0) {
      out += x.Text();
      if (out.size() > MaxRawText) TooLarge(name, exText, MaxCellTextLength);
    }
  }
  return CheckedText(TXml::DecodeEscapes(out), name);
}

std::vector<AnsiString> ReadSharedStrings(const std::string& xml, const AnsiString& name, TCost& cost) {
  std::vector<AnsiString> strings;
  TXml x(xml, name);
  for (TXml::TToken t; (t = x.Next()) != TXml::xEof;)
    if (t == TXml::xStart && x.Name() == "si") {
      CheckWorkGivenUp();
      strings.push_back(Utf8ToAnsi(ReadStringItem(x, name)));
      cost.AddSharedText(strings.back());
    }
  return strings;
}

// "B12" -> row 12, column 2; false when it is no cell reference. Rows and columns
// beyond the sheet come out as one beyond its last, for the caller to refuse.
bool ParseCellRef(const std::string& ref, int& row, int& col) {
  size_t i = 0;
  long c = 0, r = 0;
  while (i < ref.size() && ((ref[i] >= 'A' && ref[i] <= 'Z') || (ref[i] >= 'a' && ref[i] <= 'z'))) {
    c = std::min<long>(c * 26 + ((ref[i] | 0x20) - 'a' + 1), MaxSheetCols + 1);
    ++i;
  }
  size_t digits = i;
  while (i < ref.size() && ref[i] >= '0' && ref[i] <= '9') {
    r = std::min<long>(r * 10 + (ref[i] - '0'), MaxSheetRows + 1);
    ++i;
  }
  if (digits == 0 || i == digits || i != ref.size() || r < 1) return false;
  row = static_cast<int>(r);
  col = static_cast<int>(c);
  return true;
}

bool ParseNumber(const std::string& s, double& v) {
  const char* b = s.data();
  const char* e = b + s.size();
  while (b < e && (*b == ' ' || *b == '\t' || *b == '\r' || *b == '\n')) ++b;
  while (e > b && (e[-1] == ' ' || e[-1] == '\t' || e[-1] == '\r' || e[-1] == '\n')) --e;
  if (b < e && *b == '+') ++b;
  auto r = std::from_chars(b, e, v);
  return b != e && r.ec == std::errc() && r.ptr == e && std::isfinite(v);
}

// "2024-05-06", "2024-05-06T08:30:00" (cells of type "d").
bool ParseIsoDate(const std::string& s, TDateTime& d) {
  int y = 0, mo = 0, da = 0, h = 0, mi = 0, se = 0;
  if (std::sscanf(s.c_str(), "%4d-%2d-%2d", &y, &mo, &da) != 3 || !TryEncodeDate(y, mo, da, d)) return false;
  if (s.size() > 10 && (s[10] == 'T' || s[10] == ' ')) {
    TDateTime t = 0;
    if (std::sscanf(s.c_str() + 11, "%2d:%2d:%2d", &h, &mi, &se) >= 2 && TryEncodeTime(h, mi, se, 0, t)) d += t;
  }
  return true;
}

struct TSheetContext {
  const std::vector<AnsiString>& Strings;
  const std::vector<bool>& DateStyles;
  bool Date1904;
  const AnsiString& Name;
  TCost& Cost;
};

void ReadSheet(const std::string& xml, TWorksheet& sheet, const TSheetContext& ctx) {
  TXml x(xml, ctx.Name);
  int row = 0, lastCol = 0;
  bool inData = false;
  for (TXml::TToken t; (t = x.Next()) != TXml::xEof;) {
    if (t == TXml::xEnd && x.Name() == "sheetData") inData = false;
    if (t != TXml::xStart) continue;
    CheckWorkGivenUp();
    std::string n = x.Name();
    if (n == "sheetData") {
      inData = true;
    } else if (inData && n == "row") {
      std::string r = x.AttrOr("r");
      int v = 0;
      if (!r.empty()) {
        auto res = std::from_chars(r.data(), r.data() + r.size(), v);
        if (res.ec == std::errc::result_out_of_range) v = MaxSheetRows + 1;
        else if (res.ec != std::errc() || v < 1) Damaged(ctx.Name);
        row = v;
      } else {
        ++row;
      }
      if (row > MaxSheetRows) TooLarge(ctx.Name, exRows, MaxSheetRows);
      lastCol = 0;
    } else if (inData && n == "c") {
      int r = row, c = lastCol + 1;
      std::string ref = x.AttrOr("r");
      if (!ref.empty() && !ParseCellRef(ref, r, c)) Damaged(ctx.Name);
      if (r < 1) Damaged(ctx.Name);
      if (r > MaxSheetRows) TooLarge(ctx.Name, exRows, MaxSheetRows);
      if (c > MaxSheetCols) TooLarge(ctx.Name, exColumns, MaxSheetCols);
      lastCol = c;
      std::string type = x.AttrOr("t", "n");
      int style = 0;
      std::string s = x.AttrOr("s");
      if (!s.empty()) std::from_chars(s.data(), s.data() + s.size(), style);
      // The value: <v> text, or the runs of an inline string.
      std::string value;
      bool hasValue = false;
      int depth = 1;
      while (depth > 0) {
        TXml::TToken u = x.Next();
        if (u == TXml::xEof) Damaged(ctx.Name);
        if (u == TXml::xEnd) {
          --depth;
        } else if (u == TXml::xStart) {
          std::string cn = x.Name();
          if (cn == "is" && depth == 1) {
            value = ReadStringItem(x, ctx.Name);
            hasValue = true;
          } else if (cn == "v" && depth == 1) {
            ++depth;
            for (TXml::TToken w; (w = x.Next()) != TXml::xEnd;) {
              if (w == TXml::xEof) Damaged(ctx.Name);
              if (w == TXml::xText) value += x.Text();
              if (value.size() > MaxRawText) TooLarge(ctx.Name, exText, MaxCellTextLength);
            }
            --depth;
            hasValue = true;
          } else {
            ++depth;
          }
        }
      }
      if (!hasValue) continue;
      if (type == "s") {
        size_t idx = 0;
        auto res = std::from_chars(value.data(), value.data() + value.size(), idx);
        if (res.ec != std::errc() || idx >= ctx.Strings.size()) Damaged(ctx.Name);
        if (!ctx.Strings[idx].empty()) TLoader::SetText(sheet, r, c, ctx.Strings[idx], ctx.Cost);
      } else if (type == "inlineStr" || type == "str" || type == "e") {
        if (type != "inlineStr") value = TXml::DecodeEscapes(value);
        if (!value.empty()) TLoader::SetText(sheet, r, c, Utf8ToAnsi(CheckedText(value, ctx.Name)), ctx.Cost);
      } else if (type == "b") {
        TLoader::SetText(sheet, r, c, value == "1" || value == "true" ? "TRUE" : "FALSE", ctx.Cost);
      } else if (type == "d") {
        TDateTime d;
        if (ParseIsoDate(value, d)) TLoader::SetText(sheet, r, c, DateTimeToStr(d), ctx.Cost);
        else if (!value.empty()) TLoader::SetText(sheet, r, c, Utf8ToAnsi(CheckedText(value, ctx.Name)), ctx.Cost);
      } else {
        double v = 0;
        if (!ParseNumber(value, v)) {
          if (!value.empty()) Damaged(ctx.Name);
          continue;
        }
        bool isDate = style >= 0 && static_cast<size_t>(style) < ctx.DateStyles.size() && ctx.DateStyles[style];
        if (isDate && v >= 0 && v < 2958466) {
          TLoader::SetText(sheet, r, c, DateSerialToText(v, ctx.Date1904), ctx.Cost);
        } else {
          TLoader::SetNumber(sheet, r, c, v, ctx.Cost);
        }
      }
    }
  }
}

}  // namespace

bool IsDateFormatCode(const std::string& code) {
  bool inQuote = false;
  for (size_t i = 0; i < code.size(); ++i) {
    char c = code[i];
    if (inQuote) {
      if (c == '"') inQuote = false;
      continue;
    }
    switch (c) {
      case '"': inQuote = true; break;
      case '\\':
      case '_':
      case '*': ++i; break;
      case ';': return false;  // the first section decides
      case '[': {
        size_t end = code.find(']', i);
        if (end == std::string::npos) return false;
        std::string inner = code.substr(i + 1, end - i - 1);
        // Elapsed hours, minutes and seconds are times; colours and locales are not.
        if (!inner.empty() && (inner[0] == 'h' || inner[0] == 'H' || inner[0] == 'm' || inner[0] == 'M' ||
                               inner[0] == 's' || inner[0] == 'S'))
          return true;
        i = end;
        break;
      }
      case 'G':
      case 'g':
        // "General" shows a number as a number; its e is no year.
        if (code.size() - i >= 7 && strncasecmp(code.c_str() + i, "general", 7) == 0) i += 6;
        break;
      default:
        if (std::strchr("yYmMdDhHsS", c)) return true;
        if (c == 'e' || c == 'E') {  // "e" alone is a year, "E+" an exponent
          if (i + 1 < code.size() && (code[i + 1] == '+' || code[i + 1] == '-')) return false;
          return true;
        }
    }
  }
  return false;
}

bool IsBuiltinDateFormat(int id) {
  return (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) || (id >= 50 && id <= 58);
}

}  // namespace workbook_io

TWorkbook ReadXlsxBytes(const std::vector<Byte>& data, const AnsiString& name) {
  using namespace workbook_io;
  if (Sniff(data) != ffZip) throw EWorkbookError(Format(SNotWorkbook, {name}));
  TZip zip(data, name);

  // The package's relationships name the workbook part; the usual place otherwise.
  std::string bookPart = "xl/workbook.xml";
  for (const auto& [id, rel] : ReadRels(zip, "_rels/.rels", "", name))
    if (EndsWith(rel.Type, "/officeDocument")) bookPart = rel.Target;
  if (!zip.Has(bookPart)) throw EWorkbookError(Format(SNotWorkbook, {name}));
  std::string bookDir = DirOf(bookPart);
  auto rels = ReadRels(zip, bookDir + "_rels/" + bookPart.substr(bookDir.size()) + ".rels", bookDir, name);

  struct TSheetRef {
    std::string Name, RelId;
  };
  std::vector<TSheetRef> sheetRefs;
  bool date1904 = false;
  {
    std::string xml = zip.Read(bookPart);
    TXml x(xml, name);
    for (TXml::TToken t; (t = x.Next()) != TXml::xEof;) {
      if (t != TXml::xStart) continue;
      if (x.Name() == "sheet") {
        sheetRefs.push_back({x.AttrOr("name"), x.AttrOr("id")});
      } else if (x.Name() == "workbookPr") {
        std::string v = x.AttrOr("date1904");
        date1904 = v == "1" || v == "true";
      }
    }
  }

  std::vector<AnsiString> strings;
  std::vector<bool> dateStyles;
  std::string stringsPart = bookDir + "sharedStrings.xml", stylesPart;
  for (const auto& [id, rel] : rels) {
    if (EndsWith(rel.Type, "/sharedStrings")) stringsPart = rel.Target;
    else if (EndsWith(rel.Type, "/styles")) stylesPart = rel.Target;
  }
  TCost cost(name);
  if (zip.Has(stringsPart)) strings = ReadSharedStrings(zip.Read(stringsPart), name, cost);
  if (!stylesPart.empty() && zip.Has(stylesPart)) dateStyles = ReadDateStyles(zip.Read(stylesPart), name);

  TWorkbook book;
  TSheetContext ctx{strings, dateStyles, date1904, name, cost};
  for (const auto& ref : sheetRefs) {
    auto it = rels.find(ref.RelId);
    if (it == rels.end()) Damaged(name);
    // Chart and dialog sheets hold no cells; Excel's Worksheets leave them out too.
    if (!EndsWith(it->second.Type, "/worksheet")) continue;
    TWorksheet& sheet = TLoader::AddSheet(book, Utf8ToAnsi(TXml::DecodeEscapes(ref.Name)));
    ReadSheet(zip.Read(it->second.Target), sheet, ctx);
  }
  if (book.SheetCount() == 0) throw EWorkbookError(Format(SNotWorkbook, {name}));
  return book;
}
