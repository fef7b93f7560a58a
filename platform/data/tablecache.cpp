#define SQLITE_ENABLE_PREUPDATE_HOOK 1
#include "platform/data/tablecache.h"

#include "platform/core/idlework.h"
#include "platform/core/largeblocks.h"
#include "platform/core/owned.h"
#include "platform/core/pages.h"
#include "platform/core/sidebyside.h"
#include "platform/data/db.h"

#include "platform/data/sqlitetext.h"
#include "platform/data/sqlitetypes.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <strings.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <new>
#include <string_view>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

// Longer LIKE patterns are SQLite's to refuse.
constexpr size_t kMaxLikePattern = 50000;

// ---------------------------------------------------------------------------------
// The statements served: SELECT <columns> FROM <table> [WHERE <condition>]
// [ORDER BY <column> [COLLATE PINYIN] [ASC|DESC], ...], where a condition joins with
// AND, OR and parentheses the tests <column>[||<column>...] LIKE '<text>' and
// <column> = '<text>'.

enum TTokKind { tkEnd, tkWord, tkName, tkString, tkOther, tkLParen, tkRParen, tkComma, tkDot, tkSemi, tkConcat, tkEq };

struct TTok {
  TTokKind Kind;
  std::string Text;  // names unquoted, strings without their quotes
};

bool IsIdentByte(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$' ||
         c >= 0x80;
}

bool SameAscii(const char* a, const char* b) {
  return a && std::string_view(a).size() == strlen(b) && strncasecmp(a, b, strlen(b)) == 0;
}

bool SameAscii(const std::string& a, const char* b) {
  const size_t n = strlen(b);
  if (a.size() != n) return false;
  for (size_t i = 0; i < n; ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x + 32);
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y + 32);
    if (x != y) return false;
  }
  return true;
}

// Names compare as SQLite compares them: ASCII letters without case.
bool SameName(const std::string& a, const std::string& b) { return a.size() == b.size() && SameAscii(a, b.c_str()); }

// Quoted text up to the closing quote, a doubled quote standing for itself.
bool TakeQuoted(const std::string& s, size_t& i, char close, std::string& out) {
  for (++i; i < s.size(); ++i) {
    if (s[i] != close) {
      out += s[i];
      continue;
    }
    if (close != ']' && i + 1 < s.size() && s[i + 1] == close) {
      out += close;
      ++i;
      continue;
    }
    ++i;
    return true;
  }
  return false;
}

bool Lex(const std::string& s, std::vector<TTok>& out) {
  size_t i = 0;
  while (i < s.size()) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v') {
      ++i;
    } else if (c == '-' && i + 1 < s.size() && s[i + 1] == '-') {
      while (i < s.size() && s[i] != '\n') ++i;
    } else if (c == '\'') {
      TTok t{tkString, {}};
      if (!TakeQuoted(s, i, '\'', t.Text)) return false;
      out.push_back(std::move(t));
    } else if (c == '"' || c == '`' || c == '[') {
      TTok t{tkName, {}};
      if (!TakeQuoted(s, i, c == '[' ? ']' : static_cast<char>(c), t.Text)) return false;
      out.push_back(std::move(t));
    } else if (IsIdentByte(c)) {
      const size_t b = i;
      while (i < s.size() && IsIdentByte(static_cast<unsigned char>(s[i]))) ++i;
      out.push_back({c >= '0' && c <= '9' ? tkOther : tkWord, s.substr(b, i - b)});
    } else if (c == '|' && i + 1 < s.size() && s[i + 1] == '|') {
      out.push_back({tkConcat, "||"});
      i += 2;
    } else if (c == '=') {
      i += (i + 1 < s.size() && s[i + 1] == '=') ? 2 : 1;
      out.push_back({tkEq, "="});
    } else {
      const TTokKind k = c == '('   ? tkLParen
                         : c == ')' ? tkRParen
                         : c == ',' ? tkComma
                         : c == '.' ? tkDot
                         : c == ';' ? tkSemi
                                    : tkOther;
      out.push_back({k, std::string(1, static_cast<char>(c))});
      ++i;
    }
  }
  out.push_back({tkEnd, {}});
  return true;
}

struct TCond {
  enum TKind { kOr, kAnd, kLike, kEq } Kind = kOr;
  std::vector<TCond> Kids;
  std::vector<std::string> Names;  // the operand: columns joined with ||
  std::vector<int> Cols;           // ... resolved
  std::string Text;                // the literal
};

struct TOrderTerm {
  std::string Name;
  int Col = -1;
  bool Desc = false;
};

struct TSelect {
  bool Distinct = false;
  std::string Table;
  bool HasWhere = false;
  TCond Where;
  std::vector<TOrderTerm> Order;
};

class TParser {
 public:
  explicit TParser(std::vector<TTok> t) : t_(std::move(t)) {}

  bool Parse(TSelect& q) {
    if (!Kw("SELECT")) return false;
    q.Distinct = Kw("DISTINCT");
    // The select list is the prepared statement's to describe.
    for (int depth = 0;;) {
      const TTok& x = Peek();
      if (x.Kind == tkEnd) return false;
      if (depth == 0 && IsKw(x, "FROM")) break;
      if (x.Kind == tkLParen) ++depth;
      if (x.Kind == tkRParen) --depth;
      ++p_;
    }
    ++p_;
    if (!Name(q.Table)) return false;
    if (Peek().Kind == tkDot) {
      if (!SameAscii(q.Table, "main")) return false;
      ++p_;
      if (!Name(q.Table)) return false;
    }
    if (Kw("WHERE")) {
      q.HasWhere = true;
      if (!Or(q.Where)) return false;
    }
    if (Kw("ORDER")) {
      if (!Kw("BY")) return false;
      do {
        TOrderTerm term;
        if (!Column(term.Name)) return false;
        if (Kw("COLLATE")) {
          std::string coll;
          if (!Name(coll) || !SameAscii(coll, PinyinCollation)) return false;
        } else {
          // Without the pinyin order the column's own collation would sort.
          return false;
        }
        if (Kw("DESC")) term.Desc = true;
        else Kw("ASC");
        q.Order.push_back(std::move(term));
      } while (Take(tkComma));
    }
    while (Take(tkSemi)) {}
    return Peek().Kind == tkEnd;
  }

 private:
  const TTok& Peek() const { return t_[p_]; }
  static bool IsKw(const TTok& x, const char* w) { return x.Kind == tkWord && SameAscii(x.Text, w); }
  bool Kw(const char* w) {
    if (!IsKw(Peek(), w)) return false;
    ++p_;
    return true;
  }
  bool Take(TTokKind k) {
    if (Peek().Kind != k) return false;
    ++p_;
    return true;
  }
  bool Name(std::string& out) {
    const TTok& x = Peek();
    if (x.Kind != tkWord && x.Kind != tkName) return false;
    out = x.Text;
    ++p_;
    return true;
  }
  // A column of the one table: never qualified, never a keyword of these statements.
  bool Column(std::string& out) {
    const TTok& x = Peek();
    for (const char* kw :
         {"SELECT", "FROM",   "WHERE", "AND", "OR",   "NOT",  "LIKE",    "ORDER", "BY",     "COLLATE", "ASC",
          "DESC",   "ESCAPE", "IS",    "IN",  "NULL", "GLOB", "BETWEEN", "CASE",  "EXISTS", "TRUE",    "FALSE"})
      if (IsKw(x, kw)) return false;
    if (!Name(out)) return false;
    return Peek().Kind != tkDot && Peek().Kind != tkLParen;
  }
  bool Or(TCond& c) {
    TCond first;
    if (!And(first)) return false;
    if (!IsKw(Peek(), "OR")) {
      c = std::move(first);
      return true;
    }
    c.Kind = TCond::kOr;
    c.Kids.push_back(std::move(first));
    while (Kw("OR")) {
      TCond next;
      if (!And(next)) return false;
      c.Kids.push_back(std::move(next));
    }
    return true;
  }
  bool And(TCond& c) {
    TCond first;
    if (!Primary(first)) return false;
    if (!IsKw(Peek(), "AND")) {
      c = std::move(first);
      return true;
    }
    c.Kind = TCond::kAnd;
    c.Kids.push_back(std::move(first));
    while (Kw("AND")) {
      TCond next;
      if (!Primary(next)) return false;
      c.Kids.push_back(std::move(next));
    }
    return true;
  }
  bool Primary(TCond& c) {
    if (Take(tkLParen)) return Or(c) && Take(tkRParen);
    std::string name;
    if (!Column(name)) return false;
    c.Names.push_back(name);
    while (Take(tkConcat)) {
      if (!Column(name)) return false;
      c.Names.push_back(name);
    }
    if (Kw("LIKE")) c.Kind = TCond::kLike;
    else if (Take(tkEq)) c.Kind = TCond::kEq;
    else return false;
    if (Peek().Kind != tkString) return false;
    c.Text = Peek().Text;
    ++p_;
    return !IsKw(Peek(), "ESCAPE") && !IsKw(Peek(), "COLLATE");
  }

  std::vector<TTok> t_;
  size_t p_ = 0;
};

// ---------------------------------------------------------------------------------
// Text helpers

bool ValidUtf8(const char* s, size_t n) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(s);
  for (size_t i = 0; i < n;) {
    // Eight bytes a step while they are ASCII (numbers, addresses, pinyin), and a Chinese
    // character (three bytes) without the general decoding: the reading of a table asks
    // this of every text.
    if (i + 8 <= n) {
      uint64_t word;
      memcpy(&word, p + i, 8);
      if ((word & 0x8080808080808080u) == 0) {
        i += 8;
        continue;
      }
    }
    const unsigned char c = p[i];
    if (c < 0x80) {
      ++i;
      continue;
    }
    if (c >= 0xE0 && c < 0xF0 && i + 2 < n && (p[i + 1] & 0xC0) == 0x80 && (p[i + 2] & 0xC0) == 0x80) {
      const uint32_t cp = (uint32_t(c & 0x0F) << 12) | (uint32_t(p[i + 1] & 0x3F) << 6) | (p[i + 2] & 0x3F);
      if (cp < 0x800 || (cp >= 0xD800 && cp < 0xE000)) return false;
      i += 3;
      continue;
    }
    int extra = c >= 0xF0 && c < 0xF5 ? 3 : c >= 0xE0 && c < 0xF0 ? 2 : c >= 0xC2 && c < 0xE0 ? 1 : -1;
    if (extra < 0 || i + extra >= n + (extra > 0 ? 0 : 1)) return false;
    uint32_t cp = c & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
      if ((p[i + k] & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (p[i + k] & 0x3F);
    }
    // Overlong forms and surrogates would decode differently in SQLite's reader.
    if ((extra == 2 && cp < 0x800) || (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp < 0xE000))
      return false;
    i += static_cast<size_t>(extra) + 1;
  }
  return true;
}

inline size_t CharLen(unsigned char lead) { return lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4; }

void LowerAscii(std::string& s, size_t from) {
  for (size_t i = from; i < s.size(); ++i)
    if (s[i] >= 'A' && s[i] <= 'Z') s[i] = static_cast<char>(s[i] + 32);
}

// LIKE without ESCAPE on texts and patterns that are valid UTF-8 with ASCII letters
// lowered: % any run of characters, _ one character, anything else itself.
bool LikeMatch(const char* t, size_t tn, const char* p, size_t pn) {
  size_t ti = 0, pi = 0, starP = std::string::npos, starT = 0;
  while (ti < tn) {
    if (pi < pn && p[pi] == '%') {
      while (pi < pn && p[pi] == '%') ++pi;
      starP = pi;
      starT = ti;
      continue;
    }
    if (pi < pn) {
      const size_t tl = CharLen(static_cast<unsigned char>(t[ti]));
      if (p[pi] == '_') {
        ++pi;
        ti += tl;
        continue;
      }
      const size_t pl = CharLen(static_cast<unsigned char>(p[pi]));
      if (pl == tl && ti + tl <= tn && pi + pl <= pn && memcmp(t + ti, p + pi, tl) == 0) {
        ti += tl;
        pi += pl;
        continue;
      }
    }
    if (starP == std::string::npos) return false;
    starT += CharLen(static_cast<unsigned char>(t[starT]));
    ti = starT;
    pi = starP;
  }
  while (pi < pn && p[pi] == '%') ++pi;
  return pi == pn;
}

// The first occurrence of lit (m bytes, m >= 1) in hay (n bytes), or null. Sixteen
// positions at a time are tested for the literal's first and last byte, and only those
// are compared whole.
const char* FindText(const char* hay, size_t n, const char* lit, size_t m) {
  if (m > n) return nullptr;
  if (m == 1) return static_cast<const char*>(memchr(hay, lit[0], n));
  size_t i = 0;
#if defined(__SSE2__)
  const __m128i first = _mm_set1_epi8(lit[0]), last = _mm_set1_epi8(lit[m - 1]);
  for (; i + m - 1 + 16 <= n; i += 16) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(hay + i));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(hay + i + m - 1));
    unsigned mask =
        static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, first), _mm_cmpeq_epi8(b, last))));
    while (mask) {
      const size_t at = i + static_cast<size_t>(__builtin_ctz(mask));
      if (memcmp(hay + at + 1, lit + 1, m - 2) == 0) return hay + at;
      mask &= mask - 1;
    }
  }
#endif
  const void* rest = memmem(hay + i, n - i, lit, m);
  return static_cast<const char*>(rest);
}

using TBits = std::vector<uint64_t>;

inline void SetBit(TBits& b, size_t i) { b[i >> 6] |= uint64_t(1) << (i & 63); }
inline bool GetBit(const TBits& b, size_t i) { return (b[i >> 6] >> (i & 63)) & 1; }

// The affinity SQLite gives a declared type.
char AffinityOf(const std::string& decl) {
  std::string d = decl;
  for (char& c : d)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  if (d.find("INT") != std::string::npos) return 'I';
  if (d.find("CHAR") != std::string::npos || d.find("CLOB") != std::string::npos || d.find("TEXT") != std::string::npos)
    return 'T';
  if (d.empty() || d.find("BLOB") != std::string::npos) return 'B';
  if (d.find("REAL") != std::string::npos || d.find("FLOA") != std::string::npos || d.find("DOUB") != std::string::npos)
    return 'R';
  return 'N';
}

}  // namespace

// The letters and digits a slot can hold, as bits of a mask (lowered texts hold no
// capitals); any other byte has none.
constexpr int kHeldKinds = 36;
constexpr uint8_t kNoKind = 63;

struct THeldKindTable {
  uint8_t Of[256];
  constexpr THeldKindTable() : Of() {
    for (int b = 0; b < 256; ++b) Of[b] = kNoKind;
    for (int b = 'a'; b <= 'z'; ++b) Of[b] = static_cast<uint8_t>(b - 'a');
    for (int b = '0'; b <= '9'; ++b) Of[b] = static_cast<uint8_t>(26 + b - '0');
  }
};
constexpr THeldKindTable kHeldKind;

// By byte: its kind of letter or digit (capitals as small letters), and whether it is a
// capital or a small letter.
constexpr uint64_t kCapitalSign = uint64_t(1) << 62, kSmallSign = uint64_t(1) << 61;
struct TByteSignTable {
  uint64_t Of[256];
  constexpr TByteSignTable() : Of() {
    for (int b = 'a'; b <= 'z'; ++b) Of[b] = (uint64_t(1) << (b - 'a')) | kSmallSign;
    for (int b = 'A'; b <= 'Z'; ++b) Of[b] = (uint64_t(1) << (b - 'A')) | kCapitalSign;
    for (int b = '0'; b <= '9'; ++b) Of[b] = uint64_t(1) << (26 + b - '0');
  }
};
constexpr TByteSignTable kByteSign;

// The signs (kByteSign) of n bytes joined, and how many of them are NULs: sixteen bytes
// a step tested for letters and digits, only those looked up (texts in Chinese hold few),
// the rest four bytes a step into separate masks so that no step waits for the one before.
inline uint64_t ByteSigns(const char* s, size_t n, size_t& Nuls) {
  const auto* p = reinterpret_cast<const unsigned char*>(s);
  uint64_t m0 = 0, m1 = 0, m2 = 0, m3 = 0;
  size_t i = 0;
#if defined(__SSE2__)
  // x in [lo, hi] as a signed comparison of x - lo - 128 with hi - lo + 1 - 128.
  auto within = [](__m128i x, int lo, int hi) {
    return _mm_cmplt_epi8(_mm_add_epi8(x, _mm_set1_epi8(static_cast<char>(-lo - 128))),
                          _mm_set1_epi8(static_cast<char>(hi - lo + 1 - 128)));
  };
  for (; i + 16 <= n; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    const __m128i letter = within(_mm_or_si128(v, _mm_set1_epi8(0x20)), 'a', 'z');
    auto found = static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(letter, within(v, '0', '9'))));
    for (; found; found &= found - 1) m0 |= kByteSign.Of[p[i + static_cast<size_t>(__builtin_ctz(found))]];
  }
#endif
  for (; i + 4 <= n; i += 4) {
    m0 |= kByteSign.Of[p[i]];
    m1 |= kByteSign.Of[p[i + 1]];
    m2 |= kByteSign.Of[p[i + 2]];
    m3 |= kByteSign.Of[p[i + 3]];
  }
  for (; i < n; ++i) m0 |= kByteSign.Of[p[i]];
  size_t nuls = 0;
  i = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  for (; i + 16 <= n; i += 16)
    nuls += static_cast<size_t>(__builtin_popcount(static_cast<unsigned>(
        _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i)), zero)))));
#endif
  for (; i < n; ++i) nuls += p[i] == 0;
  Nuls = nuls;
  return m0 | m1 | m2 | m3;
}

// The kinds of character among n bytes.
inline uint64_t HeldKinds(const char* p, size_t n) {
  uint64_t mask = 0;
  for (size_t i = 0; i < n; ++i) mask |= uint64_t(1) << kHeldKind.Of[static_cast<unsigned char>(p[i])];
  return mask & ((uint64_t(1) << kHeldKinds) - 1);
}

// ---------------------------------------------------------------------------------
// The copy of one table

namespace {

// Room for n rows and those that come after them: a row written appends without moving
// the rows before it. The room is not touched until rows come, and costs no memory
// meanwhile; moving a large column would touch all of it afresh, which costs the key
// after an insert many times its search.
size_t WithRoom(size_t n) { return n + n / 16 + 64; }

// The per-row arrays of a copy: a large table's are megabytes filled at once as it is
// read, in large pages where the system has them.
template <class T>
using TRowArray = std::vector<T, TLargeBlockAllocator<T>>;
using TRowTexts = std::basic_string<char, std::char_traits<char>, TLargeBlockAllocator<char>>;

// The room reserved past the rows read goes back to the system until rows are written
// there: a large page holding its start brought it into memory with the rows.
template <class T>
void ReleaseRoom(TRowArray<T>& Rows) {
  TLargeBlockAllocator<T>::ReleaseRoom(Rows.data(), Rows.size(), Rows.capacity());
}
void ReleaseRoom(TRowTexts& Texts) {
  // The string's block holds its terminator after its capacity.
  TLargeBlockAllocator<char>::ReleaseRoom(Texts.data(), Texts.size() + 1, Texts.capacity() + 1);
}

struct TColumnData {
  std::string Name, Decl, Collation;
  char Affinity = 'B';
  // A column is read when a statement first needs it; until then its rows are empty.
  bool Loaded = false;
  // Per row: storage class, where the text form lies in Bytes, and the number. Off and
  // Len stay empty while every row is Null (a column a book leaves empty costs a start
  // the memory of its places, first touched, for nothing); the first value gives every
  // row its place. Num likewise waits for the first number. A column as a reading laid
  // it out holds no Len either: each text is followed by its NUL and then by the next
  // row's text, and a Null's place is where the next text starts, so that a length is
  // the distance to the next place (see Lens), but for the rows written since and those
  // just before them, whose lengths are kept apart (giving every row its length at the
  // first write cost a large book's next key more than its search). The lengths were a
  // sixth of the memory a large book's start first touched. A column read apart from
  // the rows it joins keeps Len.
  TRowArray<uint8_t> Class;
  TRowArray<uint32_t> Off, Len;
  std::vector<uint64_t> PinnedRows;  // bit r: row r's length is in PinnedLens
  std::unordered_map<uint32_t, uint32_t> PinnedLens;
  TRowArray<int64_t> Num;
  TRowTexts Bytes;  // text forms, each followed by a NUL
  size_t Garbage = 0;
  // Bytes [0, Laid) hold the rows' texts in row order, as a reading lays them out; a row
  // written since has its text beyond them (its old text stays, dead, among them).
  size_t Laid = 0;
  size_t Written = 0;  // texts put beyond Laid since
  // The texts laid in order, counted as the first value was put after they were laid
  // out (see InPlaceCases); kNotCounted before.
  static constexpr size_t kNotCounted = SIZE_MAX;
  size_t laidTexts = kNotCounted;
  // The letters of the texts laid in order (kNoCapitals and kNoSmallLetters, 0 for both
  // or for texts not searched where they lie): -1 until asked (see InPlaceCases).
  mutable int laidCases = -1;
  // The kinds of letter and digit the texts laid in order hold (see HeldKinds), and the
  // NULs among them, with laidCases.
  mutable uint64_t laidKinds = 0;
  mutable size_t laidNuls = 0;
  size_t laidRows = 0;  // the rows when the texts were laid in order
  // Live values by storage class.
  size_t Ints = 0, Reals = 0, Texts = 0, Blobs = 0;
  // Live whole numbers outside 32 bits.
  size_t WideInts = 0;
  // Whether a live text form is not valid UTF-8: -1 until asked (see BadText).
  mutable int badText = -1;

  // Values in the forms the data sets asked for.
  std::map<int, std::shared_ptr<struct TColumnForm>> Forms;
  // Forms results still read as the rows were before writes since (see TReaders).
  std::vector<std::weak_ptr<struct TColumnForm>> FrozenForms;

  TCachedCell Cell(size_t r) const {
    return Class[r] == SQLITE_NULL ? TCachedCell() : CellOf(Class[r], Off[r], LenOf(r), Num.empty() ? 0 : Num[r]);
  }
  // The rows' text lengths, read as an array: Len's, or the distances between the places
  // of a column laid out by its reading (0 for a Null, as for a column of Nulls).
  struct TLens {
    const uint32_t *Len = nullptr, *Off = nullptr;
    const uint8_t* Class = nullptr;
    size_t LaidRows = 0, Laid = 0;
    const uint64_t* Pinned = nullptr;
    size_t PinnedWords = 0;
    const std::unordered_map<uint32_t, uint32_t>* PinnedLens = nullptr;
    uint32_t operator[](size_t r) const {
      if (Len) return Len[r];
      if (!Off || Class[r] == SQLITE_NULL) return 0;
      if ((r >> 6) < PinnedWords && ((Pinned[r >> 6] >> (r & 63)) & 1))
        return PinnedLens->find(static_cast<uint32_t>(r))->second;
      return (r + 1 < LaidRows ? Off[r + 1] : static_cast<uint32_t>(Laid)) - Off[r] - 1;
    }
  };
  TLens Lens() const {
    if (!Len.empty()) return TLens{Len.data()};
    return TLens{nullptr,
                 Off.empty() ? nullptr : Off.data(),
                 Class.data(),
                 laidRows,
                 Laid,
                 PinnedRows.data(),
                 PinnedRows.size(),
                 &PinnedLens};
  }
  // Row r's length is kept apart: the places no longer tell it.
  void Pin(size_t r, uint32_t Size) {
    if (PinnedRows.size() <= r >> 6) PinnedRows.resize((r >> 6) + 1, 0);
    PinnedRows[r >> 6] |= uint64_t(1) << (r & 63);
    PinnedLens[static_cast<uint32_t>(r)] = Size;
  }
  // Where row r's text lies and its size; 0 for a Null.
  uint32_t OffOf(size_t r) const { return Off.empty() ? 0 : Off[r]; }
  uint32_t LenOf(size_t r) const { return Lens()[r]; }
  // The first value of a column of Nulls: every row takes its place, with room for the
  // rows the column has room for; with Lengths, each its length too.
  void HoldPlaces(size_t Rows, bool Lengths = true) {
    if (!Off.empty()) return;
    Off.reserve(std::max(Class.capacity(), Rows));
    Off.assign(Rows, 0);
    if (!Lengths) return;
    Len.reserve(Off.capacity());
    Len.assign(Rows, 0);
  }
  // A value of the column as stored: its class, where its text form lies, its number.
  TCachedCell CellOf(int Cls, uint32_t At, uint32_t Size, int64_t Number) const {
    TCachedCell c;
    c.Class = Cls;
    if (c.Class == SQLITE_NULL) return c;
    c.Text = Bytes.data() + At;
    c.Size = Size;
    if (c.Class == SQLITE_INTEGER) c.Int = Number;
    if (c.Class == SQLITE_FLOAT) memcpy(&c.Real, &Number, sizeof c.Real);
    return c;
  }
  void Count(size_t r, int sign) {
    const auto d = static_cast<size_t>(sign);
    switch (Class[r]) {
      case SQLITE_INTEGER:
        Ints += d;
        if (Num[r] < INT32_MIN || Num[r] > INT32_MAX) WideInts += d;
        break;
      case SQLITE_FLOAT: Reals += d; break;
      case SQLITE_TEXT: Texts += d; break;
      case SQLITE_BLOB: Blobs += d; break;
      default: break;
    }
  }
  bool BadText(const TRowArray<uint8_t>& live) const {
    if (badText < 0) {
      badText = 0;
      for (size_t r = 0; r < Class.size() && !badText; ++r)
        if (live[r] && Class[r] != SQLITE_NULL && Class[r] != SQLITE_BLOB &&
            !ValidUtf8(Bytes.data() + Off[r], LenOf(r)))
          badText = 1;
    }
    return badText != 0;
  }
  // Whether the texts of a column just laid out are UTF-8. They lie one after another, each
  // followed by a NUL, which no character takes for its own: they are UTF-8 when all their
  // bytes are, read in one pass rather than a text at a time (numbers are written in ASCII;
  // the bytes of a blob are no text, and leave it to a text at a time).
  void CheckTexts(const TRowArray<uint8_t>& live) {
    if (Blobs) BadText(live);
    else badText = !ValidUtf8(Bytes.data(), Bytes.size());
  }
  // Stores column i of the statement's row as row r (appended when r is the row count).
  void Put(size_t r, sqlite3_stmt* st, int i) { PutCell(r, ValueCell(sqlite3_column_value(st, i))); }
  // Stores a value as row r (appended when r is the row count).
  void PutCell(size_t r, const TCachedCell& v) {
    const int cls = v.Class;
    if (laidTexts == kNotCounted) laidTexts = TextsOf(Class);
    // Lengths from the places (or a column of Nulls), or from Len.
    const bool apart = Len.empty();
    // The verdict on the column's texts follows each value instead of being asked again
    // of every row: a value put over another may have replaced the one text that was not
    // UTF-8.
    if (badText == 1 && r < Class.size()) badText = -1;
    if (r == Class.size()) {
      Class.push_back(static_cast<uint8_t>(cls));
      if (!Off.empty()) {
        Off.push_back(0);
        if (!apart) Len.push_back(0);
      }
      if (!Num.empty()) Num.push_back(0);
    } else {
      Count(r, -1);
      if (Class[r] != SQLITE_NULL) Garbage += LenOf(r) + 1;
      // The row before took its length from this row's place, which moves.
      if (apart && r > 0 && r < laidRows && Class[r - 1] != SQLITE_NULL) Pin(r - 1, LenOf(r - 1));
      Class[r] = static_cast<uint8_t>(cls);
      if (!Off.empty()) {
        Off[r] = 0;
        if (!apart) Len[r] = 0;
      }
    }
    if (cls == SQLITE_NULL) return;
    HoldPlaces(Class.size(), false);
    if (cls == SQLITE_INTEGER || cls == SQLITE_FLOAT) {
      if (Num.empty()) {
        // As much room as the rows have: a column of numbers is not copied as it grows.
        Num.reserve(Class.capacity());
        Num.assign(Class.size(), 0);
      }
      Num[r] = NumberOf(v);
    }
    Off[r] = static_cast<uint32_t>(Bytes.size());
    ++Written;
    const size_t n = AppendText(v);
    if (apart) Pin(r, static_cast<uint32_t>(n));
    else Len[r] = static_cast<uint32_t>(n);
    if (badText == 0 && cls == SQLITE_TEXT && !ValidUtf8(Bytes.data() + Off[r], n)) badText = 1;
    Count(r, 1);
  }
  // A value as a statement or SQLite's hook gives it: texts and blobs as they lie in the
  // record (a text asked for as text would be copied to be terminated), real numbers with
  // SQLite's own text form. Valid while the value is.
  static TCachedCell ValueCell(sqlite3_value* v) {
    TCachedCell c;
    c.Class = sqlite3_value_type(v);
    if (c.Class == SQLITE_INTEGER) {
      c.Int = sqlite3_value_int64(v);
    } else if (c.Class == SQLITE_FLOAT) {
      c.Real = sqlite3_value_double(v);
      c.Text = reinterpret_cast<const char*>(sqlite3_value_text(v));
      c.Size = static_cast<size_t>(sqlite3_value_bytes(v));
    } else if (c.Class == SQLITE_TEXT || c.Class == SQLITE_BLOB) {
      c.Text = static_cast<const char*>(sqlite3_value_blob(v));
      c.Size = static_cast<size_t>(sqlite3_value_bytes(v));
    }
    if (!c.Text) c.Text = "";
    return c;
  }
  // The number kept of a whole or real number.
  static int64_t NumberOf(const TCachedCell& v) {
    if (v.Class == SQLITE_INTEGER) return v.Int;
    int64_t bits;
    memcpy(&bits, &v.Real, sizeof bits);
    return bits;
  }
  // Appends the text form of a value that is not Null, and its NUL; its size. A whole
  // number in plain decimal, as SQLite writes it.
  size_t AppendText(const TCachedCell& v) {
    if (v.Class == SQLITE_INTEGER) {
      char digits[24];
      const auto end = std::to_chars(digits, digits + sizeof digits, v.Int).ptr;
      const auto n = static_cast<size_t>(end - digits);
      Bytes.append(digits, n);
      Bytes += '\0';
      return n;
    }
    Bytes.append(v.Text, v.Size);
    Bytes += '\0';
    return v.Size;
  }
  // Put of a row after the last, as a table is first read: the value asked for once, its
  // parts read without the statement's locking, each list grown once. Apart from Put, as
  // Put's room for a row to be written over makes a first reading of 100,000 rows about
  // 10% slower.
  void Append(sqlite3_stmt* st, int i) { AppendCell(ValueCell(sqlite3_column_value(st, i))); }
  // The same of a value; a row that is not Live is not counted among the values.
  void AppendCell(const TCachedCell& v, bool Live = true) {
    const int cls = v.Class;
    Class.push_back(static_cast<uint8_t>(cls));
    // (A Null's place is where the next text starts, as Lens reads them.)
    const auto off = static_cast<uint32_t>(Bytes.size());
    if (cls == SQLITE_NULL) {
      if (!Off.empty()) Off.push_back(off);
      if (!Num.empty()) Num.push_back(0);
      return;
    }
    HoldPlaces(Class.size() - 1, false);
    Off.push_back(off);
    if (cls == SQLITE_INTEGER || cls == SQLITE_FLOAT) {
      if (Num.empty()) {
        // As much room as the rows have: a column of numbers is not copied as it grows.
        Num.reserve(Class.capacity());
        Num.assign(Class.size() - 1, 0);
      }
      Num.push_back(NumberOf(v));
    }
    AppendText(v);
    if (Live) Count(Class.size() - 1, 1);
  }
  // (The places' room is taken with the first value.)
  void Reserve(size_t n) { Class.reserve(n); }
  void Compact() {
    TRowTexts fresh;
    fresh.reserve(Bytes.size() - Garbage);
    // (Each length read before the place after it moves; laid out afresh, the places
    // tell every length again.)
    const TLens lens = Lens();
    const bool apart = Len.empty();
    for (size_t r = 0; r < Class.size() && !Off.empty(); ++r) {
      const uint32_t off = static_cast<uint32_t>(fresh.size());
      if (Class[r] == SQLITE_NULL) {
        if (apart) Off[r] = off;
        continue;
      }
      fresh.append(Bytes, Off[r], lens[r] + 1);
      Off[r] = off;
    }
    PinnedRows.clear();
    PinnedLens.clear();
    Bytes.swap(fresh);
    Garbage = 0;
    LaidOut();
  }
  // Every text now lies in row order.
  void LaidOut() {
    Laid = Bytes.size();
    laidRows = Class.size();
    Written = 0;
    laidTexts = kNotCounted;
    laidCases = -1;
  }
  // How a LIKE on this column is answered from its own bytes, the texts laid in order
  // searched where they lie: kNoCapitals, their letters all small, as a lowered copy of
  // them holds them; kNoSmallLetters, all capitals, searched for the text in capitals
  // (LIKE folds ASCII letters only, either way alike); both when they hold no letter; 0
  // when a text holds both, or a NUL, or the column a blob. The copy a search would
  // otherwise make of the column costs, in memory first touched, many times the search.
  static constexpr int kNoCapitals = 1, kNoSmallLetters = 2;
  int InPlaceCases() const {
    if (Blobs) return 0;
    if (laidCases < 0) {
      // The texts laid out lie in order, each followed by one NUL, with nothing between
      // them; a text written over stays there, dead. They are read in one pass instead
      // of row by row, the dead ones too (a dead one can only leave the column to be
      // searched in a lowered copy): a text holds a NUL when there are more NULs than
      // texts.
      size_t nuls = 0;
      const uint64_t signs = ByteSigns(Bytes.data(), Laid, nuls);
      TellLaid(signs, nuls);
    }
    return laidCases;
  }
  // What InPlaceCases tells, from the signs of the texts laid in order (see ByteSigns) and
  // the NULs among them.
  void TellLaid(uint64_t Signs, size_t Nuls) const {
    int cases = Nuls == (laidTexts == kNotCounted ? TextsOf(Class) : laidTexts) ? kNoCapitals | kNoSmallLetters : 0;
    if (Signs & kCapitalSign) cases &= ~kNoCapitals;
    if (Signs & kSmallSign) cases &= ~kNoSmallLetters;
    laidCases = cases;
    laidKinds = Signs & ((uint64_t(1) << kHeldKinds) - 1);
    laidNuls = Nuls;
  }
  // How many rows from the first the texts laid in order are, one a row, each ended by its
  // one NUL: those the texts were laid for, when as many NULs lie there as rows (no Null,
  // no NUL within a text, as InPlaceCases counted them) and none of them was written over
  // since; none otherwise. Rows added since have their texts after them.
  size_t RowsInOrder() const {
    return laidCases >= 0 && Garbage == 0 && laidNuls == laidRows && laidRows <= Class.size() ? laidRows : 0;
  }
  static size_t TextsOf(const TRowArray<uint8_t>& Classes) {
    size_t texts = 0;
    for (const uint8_t c : Classes) texts += c != SQLITE_NULL;
    return texts;
  }
};

// Leaves the elements a vector grows by unset, for them to be set after, in large blocks:
// a large array filled at once takes one fault a large page instead of one a 4 kB page,
// and is not cleared first for nothing.
template <typename T>
struct TUnsetAllocator : TLargeBlockAllocator<T> {
  template <typename U>
  struct rebind {
    using other = TUnsetAllocator<U>;
  };
  TUnsetAllocator() = default;
  template <typename U>
  TUnsetAllocator(const TUnsetAllocator<U>&) {}
  template <typename U>
  void construct(U* p) {
    ::new (static_cast<void*>(p)) U;
  }
  template <typename U, typename... A>
  void construct(U* p, A&&... a) {
    ::new (static_cast<void*>(p)) U(std::forward<A>(a)...);
  }
};

// A column's values in one field form, as the data sets read them: converted when a
// row is first read (a text form straight from the stored UTF-8 into code page 936), in
// small blocks made as rows are read, so that a result of which a screenful is read holds
// a screenful (the rows of a search lie far apart: a screenful in large blocks touched
// megabytes afresh, which cost the first key as much as its search); and the texts'
// widths under the measures asked for, measured once a row. A row that changes is
// converted and measured again when next asked; nothing else is made anew.
struct TColumnForm final : TSharedColumn {
  static constexpr size_t kBlock = 64;
  const TColumnData* Col = nullptr;
  // A form a result still reads while the copy took in writes since: the rows it had,
  // and the values those rows had where a write changed them since (their texts stay
  // where they were in the column's bytes, dead). Null for the forms searches hand out.
  struct TOldCell {
    uint8_t Class;
    uint32_t Off, Len;
    int64_t Num;
  };
  struct TFrozen {
    size_t Rows = 0;
    std::unordered_map<uint32_t, TOldCell> Old;
  };
  std::unique_ptr<TFrozen> Frozen;
  // The column a frozen form reads once the copy's column was laid anew (see
  // InstallColumn): it stays as it was for the result.
  std::shared_ptr<const TColumnData> Retired;
  size_t RowCount() const { return Frozen ? Frozen->Rows : Col->Class.size(); }
  int ClassAt(size_t r) const {
    if (Frozen) {
      const auto old = Frozen->Old.find(static_cast<uint32_t>(r));
      if (old != Frozen->Old.end()) return old->second.Class;
    }
    return Col->Class[r];
  }
  // The stored text form of row r.
  std::string_view TextAt(size_t r) const {
    if (Frozen) {
      const auto old = Frozen->Old.find(static_cast<uint32_t>(r));
      if (old != Frozen->Old.end()) return {Col->Bytes.data() + old->second.Off, old->second.Len};
    }
    return {Col->Bytes.data() + Col->Off[r], Col->LenOf(r)};
  }
  TCachedCell CellAt(size_t r) const {
    if (Frozen) {
      const auto old = Frozen->Old.find(static_cast<uint32_t>(r));
      if (old != Frozen->Old.end())
        return Col->CellOf(old->second.Class, old->second.Off, old->second.Len, old->second.Num);
    }
    return Col->Cell(r);
  }
  std::function<Variant(const TCachedCell&)> Convert;
  bool TextForm = false;                                   // the value is the text form in code page 936
  mutable std::vector<std::unique_ptr<Variant[]>> Values;  // by block of rows; Empty until read
  struct TWidthSet {
    std::pair<const void*, int64_t> Key;
    std::vector<int32_t, TUnsetAllocator<int32_t>> Width;
    // The widest rows, widest first, while TopKnown: any change of a width forgets them.
    std::vector<uint32_t> Top;
    bool TopKnown = false;
  };
  static constexpr size_t kWidestKept = 32;
  // Fewer rows are measured (and their widest found) on this thread alone.
  static constexpr size_t kMeasuredOnThreads = 4096;
  static constexpr size_t kFirstRowsLearnt = 8192;
  mutable std::vector<TWidthSet> Widths;

  const Variant& Value(size_t r) const override {
    const size_t b = r / kBlock;
    if (b >= Values.size()) Values.resize(b + 1);
    if (!Values[b]) Values[b].reset(new Variant[kBlock]);
    Variant& v = Values[b][r % kBlock];
    if (v.IsEmpty()) {
      if (TextForm && ClassAt(r) != SQLITE_NULL) {
        AnsiString text;
        const std::string_view stored = TextAt(r);
        AppendUtf8AsGbk(text, stored.data(), stored.size());
        v = Variant(std::move(text));
      } else {
        v = Convert(CellAt(r));
      }
    }
    return v;
  }
  void Prefetch(size_t r) const override {
    const size_t b = r / kBlock;
    if (b < Values.size() && Values[b]) __builtin_prefetch(&Values[b][r % kBlock]);
  }
  bool Text(size_t r, const char*& Data, size_t& Size) const override {
    if (!TextForm || ClassAt(r) == SQLITE_NULL) return false;
    const AnsiString* text = Value(r).StrData();
    if (!text) return false;
    Data = text->data();
    Size = text->size();
    return true;
  }
  bool IsNull(size_t r) const override { return ClassAt(r) == SQLITE_NULL; }
  int32_t* TextWidths(const std::pair<const void*, int64_t>& Key) const override {
    const size_t n = RowCount();
    for (TWidthSet& w : Widths)
      if (w.Key == Key) {
        if (w.Width.size() != n) w.TopKnown = false;
        w.Width.resize(n, -1);
        return w.Width.data();
      }
    // A few fonts at most are in use; an old one gives way.
    if (Widths.size() >= 4) Widths.erase(Widths.begin());
    Widths.push_back({Key, {}, {}, false});
    auto& width = Widths.back().Width;
    width.reserve(WithRoom(n));
    width.resize(n);
    // Fresh memory faults its pages in as it is first written: a large column's widths
    // are cleared in parts side by side.
    auto clear = [&](int, int from, int to) { std::fill(width.begin() + from, width.begin() + to, -1); };
    if (n >= kMeasuredOnThreads) RunRowsSideBySide(0, static_cast<int>(n), clear);
    else clear(0, 0, static_cast<int>(n));
    return width.data();
  }
  const std::vector<uint32_t>* WidestRows(const std::pair<const void*, int64_t>& Key) const override {
    for (TWidthSet& w : Widths) {
      if (w.Key != Key) continue;
      if (w.TopKnown) return &w.Top;
      if (w.Width.size() != RowCount()) return nullptr;
      // A row not measured: no helper is woken for that.
      if (std::any_of(w.Width.begin(), w.Width.end(), [](int32_t x) { return x < 0; })) return nullptr;
      auto wider = [&](uint32_t a, uint32_t b) { return w.Width[a] != w.Width[b] ? w.Width[a] > w.Width[b] : a < b; };
      // The widest of each part side by side, then the widest of theirs: the order is
      // total, so those hold the widest of all.
      std::vector<std::vector<uint32_t>> tops(kRowParts);
      auto part = [&](int p, int from, int to) {
        // A heap of the rows kept so far with the narrowest on top, which gives way first.
        std::vector<uint32_t>& top = tops[static_cast<size_t>(p)];
        top.reserve(kWidestKept + 1);
        for (uint32_t r = static_cast<uint32_t>(from); r < static_cast<uint32_t>(to); ++r) {
          if (top.size() == kWidestKept && !wider(r, top.front())) continue;
          top.push_back(r);
          std::push_heap(top.begin(), top.end(), wider);
          if (top.size() > kWidestKept) {
            std::pop_heap(top.begin(), top.end(), wider);
            top.pop_back();
          }
        }
      };
      const int n = static_cast<int>(w.Width.size());
      if (w.Width.size() >= kMeasuredOnThreads) RunRowsSideBySide(0, n, part);
      else part(0, 0, n);
      std::vector<uint32_t> top;
      for (const std::vector<uint32_t>& t : tops) top.insert(top.end(), t.begin(), t.end());
      std::sort(top.begin(), top.end(), wider);
      if (top.size() > kWidestKept) top.resize(kWidestKept);
      w.Top = std::move(top);
      w.TopKnown = true;
      return &w.Top;
    }
    return nullptr;
  }
  void MeasureTexts(int32_t* Width, const std::function<int(const char*, size_t)>& Measure,
                    TCharAdvances* Advances) const override {
    if (!TextForm) {
      TSharedColumn::MeasureTexts(Width, Measure, Advances);
      return;
    }
    std::vector<uint32_t> left;  // rows only Measure can tell
    if (Advances) {
      MeasureByAdvances(Width, *Advances, left);
    } else {
      for (size_t r = 0; r < RowCount(); ++r)
        if (Width[r] < 0) left.push_back(static_cast<uint32_t>(r));
    }
    // Converted one by one into the same buffer: no row keeps a value for this.
    AnsiString text;
    for (const uint32_t r : left) {
      text.clear();
      if (ClassAt(r) != SQLITE_NULL) {
        const std::string_view stored = TextAt(r);
        AppendUtf8AsGbk(text, stored.data(), stored.size());
      }
      Width[r] = Measure(text.data(), text.size());
    }
  }
  // The rows not measured yet by their characters' advances, straight from the stored
  // UTF-8, a large column in parts side by side; the characters met without an advance
  // are looked up between two runs. Left gets the rows still without a width (control
  // characters).
  void MeasureByAdvances(int32_t* Width, TCharAdvances& Advances, std::vector<uint32_t>& Left) const {
    constexpr size_t kWords = TCharAdvances::kCodeWords;
    const int16_t* advance = Advances.Advances();
    const int extra = Advances.Extra();
    auto width = [&](size_t r, uint64_t* lacking) {
      if (ClassAt(r) == SQLITE_NULL) return 0;
      const std::string_view stored = TextAt(r);
      return Utf8WidthAsGbk(stored.data(), stored.size(), advance, extra, lacking);
    };
    const size_t n = RowCount();
    // Looked up first: the printable ASCII characters, which most columns hold, and those
    // of the first rows, which are most of those the other rows hold: far fewer rows are
    // left for a second run.
    std::vector<uint64_t> codes(kWords, 0);
    for (unsigned c = 0x20; c < 0x7F; ++c) codes[c >> 6] |= uint64_t(1) << (c & 63);
    for (size_t r = 0; r < std::min(n, kFirstRowsLearnt); ++r)
      if (Width[r] < 0) {
        // Rows of characters already looked up are measured here once.
        const int w = width(r, codes.data());
        if (w >= 0) Width[r] = w;
      }
    Advances.Learn(codes.data());
    // A cache line each: the parts grow their lists side by side.
    struct alignas(64) TPart {
      std::vector<uint32_t> Left;
      std::vector<uint64_t> Lacking;
    };
    const bool sideBySide = n >= kMeasuredOnThreads;
    std::vector<TPart> parts(sideBySide ? kRowParts : 1);
    auto first = [&](int p, int top, int bottom) {
      TPart& part = parts[static_cast<size_t>(p)];
      for (size_t r = static_cast<size_t>(top); r < static_cast<size_t>(bottom); ++r) {
        if (Width[r] >= 0) continue;
        // Most parts lack no character after the first rows: a part's set of codes is
        // made, and a row read again to fill it, only when one does.
        int w = width(r, nullptr);
        if (w < 0) {
          if (part.Lacking.empty()) part.Lacking.assign(kWords, 0);
          w = width(r, part.Lacking.data());
        }
        if (w >= 0) Width[r] = w;
        else part.Left.push_back(static_cast<uint32_t>(r));
      }
    };
    if (sideBySide) RunRowsSideBySide(0, static_cast<int>(n), first);
    else first(0, 0, static_cast<int>(n));
    std::fill(codes.begin(), codes.end(), 0);
    bool lacks = false;
    for (const TPart& part : parts)
      for (size_t i = 0; i < part.Lacking.size(); ++i) {
        codes[i] |= part.Lacking[i];
        lacks |= part.Lacking[i] != 0;
      }
    size_t leftRows = 0;
    for (const TPart& part : parts) leftRows += part.Left.size();
    if (lacks) {
      Advances.Learn(codes.data());
      auto again = [&](int p) {
        TPart& part = parts[static_cast<size_t>(p)];
        size_t kept = 0;
        for (const uint32_t r : part.Left) {
          const int w = width(r, nullptr);
          if (w >= 0) Width[r] = w;
          else part.Left[kept++] = r;
        }
        part.Left.resize(kept);
      };
      // A few rows left are not worth waking the helpers for.
      if (sideBySide && leftRows >= kMeasuredOnThreads) {
        RunPartsSideBySide(kRowParts, again);
      } else {
        for (int p = 0; p < static_cast<int>(parts.size()); ++p) again(p);
      }
    }
    for (const TPart& part : parts) Left.insert(Left.end(), part.Left.begin(), part.Left.end());
  }
  size_t Rows() const override { return RowCount(); }
  // Row r changed (or came): read and measured again when asked.
  void Changed(size_t r) {
    const size_t b = r / kBlock;
    if (b < Values.size() && Values[b]) Values[b][r % kBlock] = Variant();
    for (TWidthSet& w : Widths) {
      if (r < w.Width.size()) w.Width[r] = -1;
      w.TopKnown = false;
    }
  }
  // The same form over a copy of the column (or the column itself): widths copied, or
  // taken over with TakeWidths; values read again when asked (they are quick to make,
  // and slow to copy).
  std::shared_ptr<TColumnForm> CopyFor(const TColumnData* col, bool TakeWidths = false) const {
    auto f = std::make_shared<TColumnForm>();
    f->Col = col;
    f->Convert = Convert;
    f->TextForm = TextForm;
    if (TakeWidths) {
      f->Widths = std::move(Widths);
      Widths.clear();
    } else {
      f->Widths = Widths;
    }
    return f;
  }
};

// The lowered text forms of an operand (columns joined with ||), one slot a row, each
// followed by a NUL: one buffer to search for a text in all rows at once. A row that
// changes gets a new slot at the end and leaves its old one dead, so the buffer follows
// each write without being made anew.
constexpr uint32_t kDeadSlot = ~uint32_t(0);

struct THay {
  std::vector<int> Cols;
  std::string Bytes;
  std::vector<uint32_t> Start;   // slot k is Bytes[Start[k], Start[k + 1] - 1)
  std::vector<uint32_t> RowAt;   // the row of slot k, kDeadSlot once left
  std::vector<uint32_t> SlotOf;  // the slot of row r
  TBits Null;                    // by row: the operand is NULL (or a blob, which LIKE never matches)
  // By kind of letter or digit, by row: the row's slot holds one. A text of one letter
  // is answered from its rows alone; a longer text reads only the rows holding all its
  // letters. Kept with the slots, as they change.
  TBits Holds[kHeldKinds];
  size_t DeadBytes = 0;

  // Appends row r's slot; Fresh: the row has no bits yet.
  void Put(const std::vector<TColumnData>& cols, size_t r, bool Fresh = false) {
    const size_t from = Bytes.size();
    if (SlotOf.size() <= r) SlotOf.resize(r + 1, kDeadSlot);
    if (Null.size() * 64 <= r) {
      Null.resize(r / 64 + 1, 0);
      for (TBits& h : Holds) h.resize(Null.size(), 0);
    }
    if (!Fresh)
      for (TBits& h : Holds) h[r >> 6] &= ~(uint64_t(1) << (r & 63));
    SlotOf[r] = static_cast<uint32_t>(RowAt.size());
    RowAt.push_back(static_cast<uint32_t>(r));
    bool null = false;
    for (int c : Cols) {
      const TColumnData& col = cols[static_cast<size_t>(c)];
      const int cls = col.Class[r];
      if (cls == SQLITE_NULL || (cls == SQLITE_BLOB && Cols.size() == 1)) {
        null = true;
        break;
      }
      Bytes.append(col.Bytes, col.Off[r], col.LenOf(r));
    }
    Null[r >> 6] &= ~(uint64_t(1) << (r & 63));
    if (null) {
      Bytes.resize(from);
      SetBit(Null, r);
    } else {
      // LIKE reads a text up to its first NUL.
      const size_t nul = Bytes.find('\0', from);
      if (nul != std::string::npos) Bytes.resize(nul);
      LowerAscii(Bytes, from);
      for (uint64_t kinds = HeldKinds(Bytes.data() + from, Bytes.size() - from); kinds; kinds &= kinds - 1)
        SetBit(Holds[__builtin_ctzll(kinds)], r);
    }
    Bytes += '\0';
    Start.back() = static_cast<uint32_t>(from);
    Start.push_back(static_cast<uint32_t>(Bytes.size()));
  }
  void Build(const std::vector<TColumnData>& cols, size_t n) {
    Bytes.clear();
    Start.assign(1, 0);
    RowAt.clear();
    SlotOf.assign(n, kDeadSlot);
    Null.assign((n + 63) / 64, 0);
    for (TBits& h : Holds) h.assign(Null.size(), 0);
    DeadBytes = 0;
    size_t total = 0;
    for (int c : Cols) total += cols[static_cast<size_t>(c)].Bytes.size();
    // Room for rows that come and change later, without moving all the others.
    const size_t room = WithRoom(n);
    Bytes.reserve(total + n + (total + n) / 16);
    Start.reserve(room + 1);
    RowAt.reserve(room);
    SlotOf.reserve(room);
    for (size_t r = 0; r < n; ++r) Put(cols, r, true);
  }
  // Row r changed or came.
  void Changed(const std::vector<TColumnData>& cols, size_t r, size_t n) {
    if (r < SlotOf.size() && SlotOf[r] != kDeadSlot) {
      const uint32_t k = SlotOf[r];
      RowAt[k] = kDeadSlot;
      DeadBytes += Start[k + 1] - Start[k];
    }
    Put(cols, r);
    if (DeadBytes > Bytes.size() / 2 + 4096) Build(cols, n);
  }
  const char* TextOf(size_t r, size_t& size) const {
    const uint32_t k = SlotOf[r];
    size = Start[k + 1] - Start[k] - 1;
    return Bytes.data() + Start[k];
  }
};

// Tells, row after row, whether a row holds a value no row before it held, as DISTINCT
// compares them under the column's collation (BINARY, NOCASE or RTRIM): Nulls are one
// value. The rows may come from columns of several parts of a table, whose bytes stay
// where they are meanwhile.
class TFirstOfEachValue {
 public:
  explicit TFirstOfEachValue(const std::string& Collation)
      : nocase_(SameAscii(Collation, "NOCASE")), rtrim_(SameAscii(Collation, "RTRIM")) {}
  bool First(const TColumnData& Col, size_t r) {
    if (Col.Class[r] == SQLITE_NULL) return !std::exchange(nullSeen_, true);
    std::string_view v(Col.Bytes.data() + Col.Off[r], Col.LenOf(r));
    if (rtrim_) v = v.substr(0, v.find_last_not_of(' ') + 1);
    std::string lowered;
    if (nocase_ && std::any_of(v.begin(), v.end(), [](char c) { return c >= 'A' && c <= 'Z'; })) {
      lowered = v;
      LowerAscii(lowered, 0);
      v = lowered;
    }
    if (few_.size() <= kFew ? std::find(few_.begin(), few_.end(), v) != few_.end() : seen_.count(v) != 0) return false;
    if (!lowered.empty()) {
      made_.push_back(std::move(lowered));
      v = made_.back();
    }
    seen_.insert(v);
    if (few_.size() <= kFew) few_.push_back(v);
    return true;
  }

 private:
  // While a column has had this many values at most (a group, a kind), they are compared
  // one by one: cheaper than hashing each row's value, which was a tenth of a large
  // table's reading ahead.
  static constexpr size_t kFew = 8;
  bool nocase_, rtrim_, nullSeen_ = false;
  std::unordered_set<std::string_view> seen_;
  std::vector<std::string_view> few_;  // every value seen, until there are more than kFew
  std::deque<std::string> made_;       // the values the collation changed, which seen_ points into
};

struct TData {
  std::vector<TColumnData> Cols;
  TRowArray<int64_t> RowIds;
  TRowArray<uint8_t> Live;
  size_t Dead = 0;
  bool Sorted = true;  // RowIds ascending
  // Derived, built when first needed and kept in step with the rows' changes.
  std::map<std::string, std::shared_ptr<THay>> Hays;
  struct TOrder {
    std::vector<TOrderTerm> Terms;
    std::vector<uint32_t> Rows;  // every row, the dead ones too
    // Each row's place in Rows, made when a search that finds few first asks for it, and
    // dropped when Rows changes. Every element is set as it is made.
    std::vector<uint32_t, TUnsetAllocator<uint32_t>> Places;
  };
  std::map<std::string, std::shared_ptr<TOrder>> Orders;
  std::shared_ptr<std::unordered_map<int64_t, uint32_t>> IndexOfRowId;
  // By column: the first live row of each value in the table's order (DISTINCT), kept
  // until a row changes.
  std::map<int, std::vector<uint32_t>> FirstRows;

  size_t Rows() const { return RowIds.size(); }

  long RowOf(int64_t id) {
    if (Sorted) {
      auto it = std::lower_bound(RowIds.begin(), RowIds.end(), id);
      return it != RowIds.end() && *it == id ? static_cast<long>(it - RowIds.begin()) : -1;
    }
    if (!IndexOfRowId) {
      IndexOfRowId = std::make_shared<std::unordered_map<int64_t, uint32_t>>();
      for (size_t r = 0; r < RowIds.size(); ++r) (*IndexOfRowId)[RowIds[r]] = static_cast<uint32_t>(r);
    }
    auto it = IndexOfRowId->find(id);
    return it == IndexOfRowId->end() ? -1 : static_cast<long>(it->second);
  }

  // Each row in the order of the row ids (descending with Desc), dead ones too.
  template <class TEach>
  void EachRowById(bool Desc, const TEach& Each) const {
    const auto n = static_cast<uint32_t>(Rows());
    if (Sorted) {
      if (Desc)
        for (uint32_t r = n; r-- > 0;) Each(r);
      else
        for (uint32_t r = 0; r < n; ++r) Each(r);
      return;
    }
    std::vector<uint32_t> byId(n);
    for (uint32_t r = 0; r < n; ++r) byId[r] = r;
    std::sort(byId.begin(), byId.end(), [&](uint32_t a, uint32_t b) { return RowIds[a] < RowIds[b]; });
    if (Desc) std::reverse(byId.begin(), byId.end());
    for (uint32_t r : byId) Each(r);
  }

  const std::vector<uint32_t>& FirstRowsOf(int c) {
    auto known = FirstRows.find(c);
    if (known != FirstRows.end()) return known->second;
    const TColumnData& col = Cols[static_cast<size_t>(c)];
    TFirstOfEachValue values(col.Collation);
    std::vector<uint32_t> rows;
    EachRowById(false, [&](uint32_t r) {
      if (Live[r] && values.First(col, r)) rows.push_back(r);
    });
    return FirstRows[c] = std::move(rows);
  }

  static std::string HayKey(const std::vector<int>& cols) {
    std::string key;
    for (int c : cols) key += std::to_string(c) + ",";
    return key;
  }
  bool HasHay(const std::vector<int>& cols) const { return Hays.count(HayKey(cols)) != 0; }
  const THay& Hay(const std::vector<int>& cols) {
    std::shared_ptr<THay>& h = Hays[HayKey(cols)];
    if (h) return *h;
    h = std::make_shared<THay>();
    h->Cols = cols;
    h->Build(Cols, Rows());
    return *h;
  }

  // Appends bytes whose order is SQLite's order of the column's values under the pinyin
  // collation: Null first, then integers, then texts.
  static void AppendKey(std::string& k, const TColumnData& col, size_t r) {
    switch (col.Class[r]) {
      case SQLITE_INTEGER: {
        k += '\x01';
        const uint64_t u = static_cast<uint64_t>(col.Num[r]) ^ (uint64_t(1) << 63);
        for (int s = 56; s >= 0; s -= 8) k += static_cast<char>((u >> s) & 0xFF);
        break;
      }
      case SQLITE_TEXT:
        k += '\x02';
        AppendPinyinSortKey(k, col.Bytes.data() + col.Off[r], col.LenOf(r));
        break;
      default: break;
    }
  }

  static std::string OrderSpec(const std::vector<TOrderTerm>& terms) {
    std::string spec;
    for (const TOrderTerm& t : terms) spec += std::to_string(t.Col) + (t.Desc ? "d," : "a,");
    return spec;
  }

  // The first eight bytes of the keys of rows [From, To) by an order's first term (see
  // SortRows), each counted by its place and value.
  struct TPrefixes {
    TRowArray<uint64_t> Of;
    std::array<std::array<uint32_t, 256>, 8> Counts{};
  };
  void MakePrefixes(const TOrderTerm& First, uint32_t From, uint32_t To, uint64_t* Prefix,
                    std::array<std::array<uint32_t, 256>, 8>& Counts) const {
    const TColumnData& col = Cols[static_cast<size_t>(First.Col)];
    std::string k;
    for (uint32_t r = From; r < To; ++r) {
      uint64_t p = 0;
      if (col.Class[r] == SQLITE_TEXT) {
        // (AppendKey's tag of a text.)
        p = PinyinSortKeyHead('\x02', col.Bytes.data() + col.Off[r], col.LenOf(r));
      } else {
        k.clear();
        AppendKey(k, col, r);
        for (size_t i = 0; i < 8; ++i) p = (p << 8) | (i < k.size() ? static_cast<unsigned char>(k[i]) : 0);
      }
      if (First.Desc) p = ~p;
      Prefix[r] = p;
      for (size_t b = 0; b < 8; ++b) ++Counts[b][(p >> (8 * b)) & 0xFF];
    }
  }

  // Every row sorted by the terms into Rows, whose room it keeps. The rows are sorted by
  // the first eight bytes of their first key, a byte a pass (a pass that would leave every
  // row in its place is skipped), and the rows those bytes do not tell apart by their whole
  // keys, then by their row ids, as SQLite's sorter keeps the order of its scan for equal
  // values. Only the rows move, their prefixes read where they lie by row: the memory an
  // order touches first, dear at the start, is two lists of rows and a prefix a row (a key
  // kept for every row, or each row moved with its prefix, touched several times that).
  // Made, when given, holds every row's prefix already (see MakePrefixes).
  void SortRows(const std::vector<TOrderTerm>& terms, std::vector<uint32_t>& rows, TPrefixes* Made = nullptr) {
    const auto n = static_cast<uint32_t>(Rows());
    rows.resize(n);
    if (n == 0) return;
    TPrefixes own;
    if (!Made) {
      own.Of.resize(n);
      MakePrefixes(terms[0], 0, n, own.Of.data(), own.Counts);
    }
    const TRowArray<uint64_t>& prefix = Made ? Made->Of : own.Of;
    std::array<std::array<uint32_t, 256>, 8>& counts = Made ? Made->Counts : own.Counts;
    for (uint32_t r = 0; r < n; ++r) rows[r] = r;
    // The passes go back and forth between the two lists; the rows end in Rows.
    TRowArray<uint32_t> spare;
    uint32_t* from = rows.data();
    for (size_t b = 0; b < 8; ++b) {
      std::array<uint32_t, 256>& start = counts[b];
      const unsigned shift = static_cast<unsigned>(8 * b);
      if (start[(prefix[0] >> shift) & 0xFF] == n) continue;
      uint32_t sum = 0;
      for (uint32_t& c : start) sum += std::exchange(c, sum);
      if (spare.empty()) spare.resize(n);
      uint32_t* to = from == rows.data() ? spare.data() : rows.data();
      for (uint32_t i = 0; i < n; ++i) to[start[(prefix[from[i]] >> shift) & 0xFF]++] = from[i];
      from = to;
    }
    if (from != rows.data()) std::copy(from, from + n, rows.data());
    const size_t t = terms.size();
    std::vector<std::string> groupKeys;
    std::vector<uint32_t> place, group;
    for (uint32_t i = 0; i < n;) {
      uint32_t j = i + 1;
      while (j < n && prefix[rows[j]] == prefix[rows[i]]) ++j;
      if (j - i > 1) {
        // The group's keys by row and term, then its rows sorted by their places.
        const size_t m = j - i;
        groupKeys.assign(m * t, std::string());
        for (size_t g = 0; g < m; ++g)
          for (size_t u = 0; u < t; ++u)
            AppendKey(groupKeys[g * t + u], Cols[static_cast<size_t>(terms[u].Col)], rows[i + g]);
        place.resize(m);
        for (size_t g = 0; g < m; ++g) place[g] = static_cast<uint32_t>(g);
        std::sort(place.begin(), place.end(), [&](uint32_t a, uint32_t b) {
          for (size_t u = 0; u < t; ++u) {
            const int c = groupKeys[a * t + u].compare(groupKeys[b * t + u]);
            if (c != 0) return terms[u].Desc ? c > 0 : c < 0;
          }
          return RowIds[rows[i + a]] < RowIds[rows[i + b]];
        });
        group.assign(rows.begin() + i, rows.begin() + j);
        for (size_t g = 0; g < m; ++g) rows[i + g] = group[place[g]];
      }
      i = j;
    }
  }

  // The order kept of the rows by the terms, made when first asked.
  TOrder& OrderOf(const std::vector<TOrderTerm>& terms, TPrefixes* Made = nullptr) { return *OrderKept(terms, Made); }
  const std::shared_ptr<TOrder>& OrderKept(const std::vector<TOrderTerm>& terms, TPrefixes* Made = nullptr) {
    std::shared_ptr<TOrder>& o = Orders[OrderSpec(terms)];
    if (o) return o;
    auto made = std::make_shared<TOrder>();
    made->Terms = terms;
    made->Rows.reserve(WithRoom(Rows()));
    // Written whole at once: a large order's memory comes from the system in one call
    // rather than a fault a page.
    FaultInForWriting(made->Rows.data(), Rows() * sizeof(uint32_t));
    SortRows(terms, made->Rows, Made);
    o = std::move(made);
    return o;
  }
  const std::vector<uint32_t>& Order(const std::vector<TOrderTerm>& terms, TPrefixes* Made = nullptr) {
    return OrderOf(terms, Made).Rows;
  }

  // Each row's place in the order.
  static const auto& PlacesIn(TOrder& o) {
    if (o.Places.size() != o.Rows.size()) {
      o.Places.resize(o.Rows.size());
      for (uint32_t i = 0; i < o.Rows.size(); ++i) o.Places[o.Rows[i]] = i;
    }
    return o.Places;
  }
  // The order by the terms (made now where it is not kept), and its places in an idle
  // piece of their own where they are not made yet, for a search that finds a few to find
  // them made.
  void PlaceWhenIdle(const std::vector<TOrderTerm>& terms) {
    const std::shared_ptr<TOrder>& kept = OrderKept(terms);
    if (kept->Places.size() == kept->Rows.size()) return;
    // Queued without running other work: this runs inside a search.
    DeferIdleWork(
        [order = std::weak_ptr<TOrder>(kept)] {
          if (const std::shared_ptr<TOrder> o = order.lock()) PlacesIn(*o);
        },
        false);
  }

  // Rows that changed or came take their places in each order kept, as ChangedIn tells
  // them by the order's columns (rising, once each): the order without them, merged with
  // them sorted. Orders that many rows leave are made again when asked.
  template <class TChangedIn>
  void FollowOrders(const TChangedIn& ChangedIn) {
    for (auto it = Orders.begin(); it != Orders.end();) {
      std::vector<int> cols;
      for (const TOrderTerm& term : it->second->Terms) cols.push_back(term.Col);
      const std::vector<size_t> changed = ChangedIn(cols);
      if (changed.size() > Rows() / 8 + 64) {
        it = Orders.erase(it);
        continue;
      }
      if (!changed.empty()) FollowOrder(*it->second, changed);
      ++it;
    }
  }
  void FollowOrder(TOrder& Order, const std::vector<size_t>& changed) {
    TBits moved((Rows() + 63) / 64, 0);
    for (size_t r : changed) SetBit(moved, r);
    const size_t terms = Order.Terms.size();
    // The keys of the rows placed, made once; a key of a row they are placed among is
    // made as the halving reaches the row: keys made for every row cost the first write
    // of a large table more than the rest of its work.
    std::vector<std::string> addKeys(changed.size() * terms);
    for (size_t i = 0; i < changed.size(); ++i)
      for (size_t t = 0; t < terms; ++t)
        AppendKey(addKeys[i * terms + t], Cols[static_cast<size_t>(Order.Terms[t].Col)], changed[i]);
    std::string room;
    auto keyOf = [&](uint32_t r, size_t t) -> const std::string& {
      room.clear();
      AppendKey(room, Cols[static_cast<size_t>(Order.Terms[t].Col)], r);
      return room;
    };
    // Whether the placed row i comes before row r (or placed row j, with Other).
    auto before = [&](uint32_t i, uint32_t r, const uint32_t* other) {
      for (size_t t = 0; t < terms; ++t) {
        const std::string& b = other ? addKeys[*other * terms + t] : keyOf(r, t);
        const int c = addKeys[i * terms + t].compare(b);
        if (c != 0) return Order.Terms[t].Desc ? c > 0 : c < 0;
      }
      return RowIds[changed[i]] < RowIds[r];
    };
    // The order without them closed up where it lies, then merged with them from its
    // end: no list of every row is made afresh, whose memory first touched would cost
    // more than the merge.
    std::vector<uint32_t>& rows = Order.Rows;
    Order.Places.clear();
    size_t kept = 0;
    for (const uint32_t r : rows)
      if (!GetBit(moved, r)) rows[kept++] = r;
    std::vector<uint32_t> add(changed.size());
    for (uint32_t i = 0; i < add.size(); ++i) add[i] = i;
    std::sort(add.begin(), add.end(),
              [&](uint32_t a, uint32_t b) { return before(a, static_cast<uint32_t>(changed[b]), &b); });
    rows.resize(kept + add.size());
    // Each one's place found by halving, the rows after it moved as they are: a few
    // changed rows cost a few comparisons, not one a row.
    auto from = rows.begin() + static_cast<long>(kept), to = rows.end();
    for (size_t j = add.size(); j-- > 0;) {
      const auto at =
          std::upper_bound(rows.begin(), from, add[j], [&](uint32_t i, uint32_t r) { return before(i, r, nullptr); });
      to = std::move_backward(at, from, to);
      *--to = static_cast<uint32_t>(changed[add[j]]);
      from = at;
    }
  }

  const std::shared_ptr<TColumnForm>& Form(int c, int form, const std::function<Variant(const TCachedCell&)>& convert,
                                           bool text) {
    TColumnData& col = Cols[static_cast<size_t>(c)];
    std::shared_ptr<TColumnForm>& f = col.Forms[form];
    if (!f) {
      f = std::make_shared<TColumnForm>();
      f->Col = &col;
      f->Convert = convert;
      f->TextForm = text;
    }
    return f;
  }

  // A copy to change while data sets still read this one. The derived parts go with the
  // copy, which is the one that is searched from now on; the data sets read this one
  // only through its forms, which keep what they hold.
  std::shared_ptr<TData> Clone() {
    auto d = std::make_shared<TData>();
    d->RowIds.reserve(WithRoom(RowIds.size()));
    d->Live.reserve(d->RowIds.capacity());
    d->RowIds = RowIds;
    d->Live = Live;
    d->Dead = Dead;
    d->Sorted = Sorted;
    d->Hays = std::move(Hays);
    d->Orders = std::move(Orders);
    d->IndexOfRowId = std::move(IndexOfRowId);
    d->FirstRows = FirstRows;
    d->Cols.reserve(Cols.size());
    for (TColumnData& c : Cols) {
      TColumnData k;
      k.Name = c.Name;
      k.Decl = c.Decl;
      k.Collation = c.Collation;
      k.Affinity = c.Affinity;
      k.Loaded = c.Loaded;
      // Room for rows to come: a new row appends without copying the column again.
      const size_t room = WithRoom(c.Class.size());
      k.Reserve(room);
      k.Class = c.Class;
      if (!c.Off.empty()) k.Off.reserve(room);
      if (!c.Len.empty()) k.Len.reserve(room);
      k.Off = c.Off;
      k.Len = c.Len;
      k.PinnedRows = c.PinnedRows;
      k.PinnedLens = c.PinnedLens;
      if (!c.Num.empty()) k.Num.reserve(room);
      k.Num = c.Num;
      k.Bytes.reserve(c.Bytes.size() + c.Bytes.size() / 16 + 4096);
      k.Bytes = c.Bytes;
      k.Garbage = c.Garbage;
      k.Ints = c.Ints;
      k.WideInts = c.WideInts;
      k.Reals = c.Reals;
      k.Texts = c.Texts;
      k.Blobs = c.Blobs;
      k.badText = c.badText;
      k.Laid = c.Laid;
      k.laidCases = c.laidCases;
      k.laidKinds = c.laidKinds;
      k.laidNuls = c.laidNuls;
      k.laidRows = c.laidRows;
      k.Written = c.Written;
      k.laidTexts = c.laidTexts;
      d->Cols.push_back(std::move(k));
    }
    for (size_t i = 0; i < Cols.size(); ++i)
      for (const auto& [form, f] : Cols[i].Forms) d->Cols[i].Forms[form] = f->CopyFor(&d->Cols[i]);
    return d;
  }
};

}  // namespace

namespace {

// What the results of searches hold while the copy is as it is (their Keep): the copy,
// and the forms handed out, through which alone they read it. When the copy takes in a
// write while a result still holds them, the forms are frozen as they are (the result
// reads the rows as they were) and the searches after it get forms of their own: the
// copy itself is written where it lies, instead of copied whole for the writes.
struct TReaders {
  std::shared_ptr<TData> Data;
  std::vector<std::shared_ptr<TColumnForm>> Forms;
};

// Row r of the column is about to be written over: the forms frozen before keep its
// value as it was (its text stays where it lies, dead).
void KeepForFrozenForms(TColumnData& Col, size_t r) {
  for (const std::weak_ptr<TColumnForm>& held : Col.FrozenForms)
    if (const std::shared_ptr<TColumnForm> f = held.lock(); f && r < f->Frozen->Rows)
      f->Frozen->Old.try_emplace(
          static_cast<uint32_t>(r),
          TColumnForm::TOldCell{Col.Class[r], Col.OffOf(r), Col.LenOf(r), Col.Num.empty() ? 0 : Col.Num[r]});
}

// Whether a form frozen before still reads the column (the forms no result reads are let
// go).
bool HasFrozenForms(TColumnData& Col) {
  auto& list = Col.FrozenForms;
  list.erase(std::remove_if(list.begin(), list.end(), [](const std::weak_ptr<TColumnForm>& f) { return f.expired(); }),
             list.end());
  return !list.empty();
}

}  // namespace

namespace {

// Set once by one thread; others ask whether it is, or wait until it is.
class TLatch {
 public:
  void Set() {
    {
      std::lock_guard<std::mutex> hold(lock_);
      set_ = true;
    }
    changed_.notify_all();
  }
  void Wait() {
    std::unique_lock<std::mutex> hold(lock_);
    changed_.wait(hold, [this] { return set_; });
  }
  // Whether it is set, waiting up to Wait for it.
  bool WaitFor(std::chrono::milliseconds Wait) {
    std::unique_lock<std::mutex> hold(lock_);
    return changed_.wait_for(hold, Wait, [this] { return set_; });
  }

 private:
  std::mutex lock_;
  std::condition_variable changed_;
  bool set_ = false;
};

}  // namespace

namespace {

// A column of a copy laid out anew in row order beside it, a row at a time, as a reading
// lays it out: the values this connection writes, as SQLite's hook gives them, with the
// rows between them copied as they are. What the searches ask of its texts (InPlaceCases,
// BadText) is told as they come, a large piece at a time, so that the column is taken in
// ready to be searched.
struct TLaidColumn {
  TColumnData Col;
  TBits Changed;  // by row: written a new value
  size_t Texts = 0;
  // Col.Bytes [0, Told) are told of.
  size_t Told = 0;
  uint64_t Signs = 0;
  size_t Nuls = 0;
  bool Bad = false;
  static constexpr size_t kToldPiece = size_t(1) << 16;

  TLaidColumn(const TColumnData& Like, size_t Rows) {
    Col.Name = Like.Name;
    Col.Decl = Like.Decl;
    Col.Collation = Like.Collation;
    Col.Affinity = Like.Affinity;
    Col.Loaded = true;
    Col.Reserve(WithRoom(Rows));
    Col.Bytes.reserve(Like.Bytes.size() - Like.Garbage + 4096);
    Changed.assign((Rows + 63) / 64, 0);
  }
  // Appends row r's value, new or as it was; Live: the row is one.
  void Add(size_t r, const TCachedCell& v, bool Live, bool New) {
    Col.AppendCell(v, Live);
    Texts += v.Class != SQLITE_NULL;
    if (New) {
      if (Changed.size() <= r / 64) Changed.resize(r / 64 + 1, 0);
      SetBit(Changed, r);
    }
    if (Col.Bytes.size() - Told >= kToldPiece) Tell();
  }
  // Appends rows [From, To) of Old as they are.
  void Copy(const TColumnData& Old, const TRowArray<uint8_t>& Live, size_t From, size_t To) {
    for (size_t r = From; r < To; ++r) Add(r, Old.Cell(r), Live[r] != 0, false);
  }
  void Tell() {
    size_t nuls = 0;
    const char* from = Col.Bytes.data() + Told;
    const size_t n = Col.Bytes.size() - Told;
    Signs |= ByteSigns(from, n, nuls);
    Nuls += nuls;
    // (Each piece ends with a text's NUL: no character lies across two.)
    Bad = Bad || !ValidUtf8(from, n);
    Told = Col.Bytes.size();
  }
  // The column complete: every text lies in order.
  TColumnData Finish() {
    Tell();
    Col.LaidOut();
    Col.laidTexts = Texts;
    // The bytes of a blob are no text: told of when asked.
    if (!Col.Blobs) {
      Col.TellLaid(Signs, Nuls);
      Col.badText = Bad ? 1 : 0;
    }
    return std::move(Col);
  }
};

// This connection's updates of a table's rows, as SQLite's hook gives their values while
// it writes them, kept apart until the copy takes them in (when no transaction is open),
// instead of reading each row back then: the pinyin conversion rewrites every row, and
// reading them back took a large book's next key seconds. While few rows are staged their
// values are kept as they came; once many are, in rising row order, each column they
// change is laid out anew beside the copy as the rows come, so that taking them in takes
// a column's place. The staged rows are read back instead whenever the writes may not
// stay: a write that failed, a rollback.
struct TStaging {
  // Rows staged before the columns are laid anew: to take that many in one by one
  // costs less than laying out a large column.
  static constexpr size_t kLaidAfter = 1024;
  const void* Of = nullptr;  // the copy staged for
  struct TValue {
    uint32_t Row;
    int Col;
    int Class;
    int64_t Num;
    std::string Text;
    TCachedCell Cell() const {
      TCachedCell c;
      c.Class = Class;
      c.Text = Text.c_str();
      c.Size = Text.size();
      c.Int = Num;
      memcpy(&c.Real, &Num, sizeof c.Real);
      return c;
    }
  };
  std::vector<TValue> Kept;  // every column of each row, as they came, while not Laying
  bool Laying = false;
  size_t Upto = 0;  // while Laying: rows [0, Upto) of the columns laid are laid
  std::map<int, std::unique_ptr<TLaidColumn>> Laid;
  std::vector<uint32_t> Rows;  // the rows staged
  bool Empty() const { return Rows.empty(); }
};

}  // namespace

struct TTableCache::TTable {
  std::string Name;
  std::string RowIdName;  // a name of the row id that no column hides
  bool Usable = false;
  std::vector<TColumnData> Described;     // the columns, none read
  std::vector<int> Wanted;                // the columns statements asked for
  std::vector<std::vector<int>> Indexes;  // the columns of each index
  int RowIdColumn = -1;                   // the INTEGER PRIMARY KEY, which is the row id
  std::shared_ptr<TData> Data;            // null: read at the next search
  // What the results served from Data hold (the one the last searches handed out).
  std::shared_ptr<TReaders> Readers;
  std::unordered_set<int64_t> Dirty;
  // Rows written whose values are kept, not read back (see TStaging).
  TStaging Staging;
  // The writes are to be taken in when the program is next idle (see FollowWrites).
  bool FollowQueued = false;
  sqlite3_stmt* ReadRow = nullptr;
  // What the columns' searches tell of their texts (InPlaceCases, BadText), found on a
  // thread of its own while the program shows the first result, for the columns of
  // PreparingCols of PreparingData: the first key after it does not read every text for
  // that. Settled before anything else reads or changes the copy.
  std::thread Preparing;
  std::shared_ptr<TData> PreparingData;
  std::vector<int> PreparingCols;
  pid_t PreparingProcess = 0;
  // Columns a large table's reading ahead left out, read on a thread and a read-only
  // connection of their own beside the reading ahead (see StartReadingApart).
  struct TApart {
    std::thread Reader;
    pid_t Process = getpid();
    std::string Mark;             // the file's when the rows were read ahead
    std::vector<int> Cols;        // the columns read
    std::shared_ptr<TData> Read;  // written by the reader, null when it failed
    TLatch Ended;                 // set by the reader once Read is written
    ~TApart() {
      if (Reader.joinable()) Join(Reader, Process);
    }
  };
  std::unique_ptr<TApart> Apart;

  // Waits for a thread of this process; false in a child forked meanwhile, which has no
  // such thread. (Kept where the leak checker sees it held.)
  static bool Join(std::thread& Thread, pid_t Process) {
    if (Process == getpid()) {
      Thread.join();
      return true;
    }
    static auto* kept = new std::vector<std::thread*>;
    kept->push_back(new std::thread(std::move(Thread)));
    return false;
  }

  void Settle() {
    if (!Preparing.joinable()) return;
    if (!Join(Preparing, PreparingProcess)) {
      // What it had told may be half written: it is found again when asked.
      for (const int c : PreparingCols) {
        TColumnData& col = PreparingData->Cols[static_cast<size_t>(c)];
        col.laidCases = -1;
        col.badText = -1;
        col.laidTexts = TColumnData::kNotCounted;
      }
    }
    // Let go here, not on the thread: the copy may be the last of what results read.
    PreparingData.reset();
    PreparingCols.clear();
  }

  ~TTable() {
    Settle();
    Apart.reset();
    sqlite3_finalize(ReadRow);
  }
};

namespace {

// More changed rows than this read the whole table again.
size_t ReloadThreshold(size_t rows) { return std::max<size_t>(64, rows / 4); }

struct TStmtGuard {
  sqlite3_stmt* st = nullptr;
  ~TStmtGuard() { sqlite3_finalize(st); }
};

bool Describe(sqlite3* db, TTableCache::TTable& t) {
  std::vector<TColumnData>& cols = t.Described;
  cols.clear();
  t.Indexes.clear();
  t.RowIdColumn = -1;
  {
    // Texts are read as they lie in the records: UTF-8.
    TStmtGuard enc;
    if (sqlite3_prepare_v2(db, "PRAGMA main.encoding", -1, &enc.st, nullptr) != SQLITE_OK ||
        sqlite3_step(enc.st) != SQLITE_ROW ||
        !SameAscii(reinterpret_cast<const char*>(sqlite3_column_text(enc.st, 0)), "UTF-8"))
      return false;
  }
  TStmtGuard info;
  const std::string q = "PRAGMA main.table_xinfo(" + QuoteName(t.Name) + ")";
  if (sqlite3_prepare_v2(db, q.c_str(), -1, &info.st, nullptr) != SQLITE_OK) return false;
  while (sqlite3_step(info.st) == SQLITE_ROW) {
    // Hidden and generated columns are not what SELECT * reads.
    if (sqlite3_column_int(info.st, 6) != 0) return false;
    TColumnData c;
    const char* name = reinterpret_cast<const char*>(sqlite3_column_text(info.st, 1));
    const char* decl = reinterpret_cast<const char*>(sqlite3_column_text(info.st, 2));
    c.Name = name ? name : "";
    c.Decl = decl ? decl : "";
    c.Affinity = AffinityOf(c.Decl);
    const char* declared = nullptr;
    const char* coll = nullptr;
    int notNull = 0, pk = 0, autoinc = 0;
    if (sqlite3_table_column_metadata(db, "main", t.Name.c_str(), c.Name.c_str(), &declared, &coll, &notNull, &pk,
                                      &autoinc) != SQLITE_OK)
      return false;
    c.Collation = coll ? coll : "BINARY";
    if (pk && SameAscii(c.Decl, "INTEGER")) t.RowIdColumn = t.RowIdColumn == -1 ? static_cast<int>(cols.size()) : -2;
    else if (pk) t.RowIdColumn = -2;
    cols.push_back(std::move(c));
  }
  if (cols.empty()) return false;
  if (t.RowIdColumn < 0) t.RowIdColumn = -1;
  // An index holding every column a statement reads may be what SQLite scans, in its
  // own order.
  std::vector<std::string> names;
  {
    TStmtGuard list;
    const std::string q = "PRAGMA main.index_list(" + QuoteName(t.Name) + ")";
    if (sqlite3_prepare_v2(db, q.c_str(), -1, &list.st, nullptr) != SQLITE_OK) return false;
    while (sqlite3_step(list.st) == SQLITE_ROW)
      names.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(list.st, 1)));
  }
  for (const std::string& name : names) {
    TStmtGuard info2;
    const std::string q = "PRAGMA main.index_xinfo(" + QuoteName(name) + ")";
    if (sqlite3_prepare_v2(db, q.c_str(), -1, &info2.st, nullptr) != SQLITE_OK) return false;
    std::vector<int> key;
    while (sqlite3_step(info2.st) == SQLITE_ROW)
      if (sqlite3_column_int(info2.st, 5) != 0) key.push_back(sqlite3_column_int(info2.st, 1));
    t.Indexes.push_back(std::move(key));
  }
  for (const char* alias : {"_rowid_", "rowid", "oid"}) {
    bool hidden = false;
    for (const TColumnData& c : cols) hidden = hidden || SameAscii(c.Name, alias);
    if (hidden) continue;
    // WITHOUT ROWID tables have none.
    TStmtGuard probe;
    const std::string p = "SELECT " + std::string(alias) + " FROM main." + QuoteName(t.Name);
    if (sqlite3_prepare_v2(db, p.c_str(), -1, &probe.st, nullptr) != SQLITE_OK) return false;
    t.RowIdName = alias;
    return true;
  }
  return false;
}

std::string ColumnList(const TData& d, const std::vector<int>& cols) {
  std::string list;
  for (int c : cols) list += ", " + QuoteName(d.Cols[static_cast<size_t>(c)].Name);
  return list;
}

// Reads the rows of the table with the given columns: the first reading of a table.
std::shared_ptr<TData> Load(sqlite3* db, TTableCache::TTable& t, const std::vector<int>& cols,
                            bool CheckTexts = false) {
  auto d = std::make_shared<TData>();
  d->Cols = t.Described;
  TStmtGuard s;
  const std::string q = "SELECT " + t.RowIdName + ColumnList(*d, cols) + " FROM main." + QuoteName(t.Name);
  if (sqlite3_prepare_v2(db, q.c_str(), -1, &s.st, nullptr) != SQLITE_OK) return nullptr;
  // Room for the rows at once, as many as the highest row id says there may be (the
  // last row of the table, found without reading the others).
  TStmtGuard last;
  const std::string m = "SELECT max(" + t.RowIdName + ") FROM main." + QuoteName(t.Name);
  if (sqlite3_prepare_v2(db, m.c_str(), -1, &last.st, nullptr) == SQLITE_OK && sqlite3_step(last.st) == SQLITE_ROW) {
    const int64_t most = sqlite3_column_int64(last.st, 0);
    if (most > 0 && most < (int64_t(1) << 26)) {
      const auto n = WithRoom(static_cast<size_t>(most));
      d->RowIds.reserve(n);
      d->Live.reserve(n);
      for (int c : cols) d->Cols[static_cast<size_t>(c)].Reserve(n);
    }
  }
  int rc;
  size_t r = 0;
  while ((rc = sqlite3_step(s.st)) == SQLITE_ROW) {
    // After the first rows, the texts' room follows from their size so far, with a
    // sixteenth to spare (the rows' room holds those that come): rounded down to whole
    // bytes a row, a list outgrew its room and doubled, touching both; room to spare is
    // memory touched for nothing where large pages hold it.
    if (r == 1024 && d->RowIds.capacity() > 2048)
      for (int c : cols) {
        TColumnData& col = d->Cols[static_cast<size_t>(c)];
        col.Bytes.reserve(col.Bytes.size() * d->RowIds.capacity() / 1024 * 17 / 16);
      }
    const int64_t id = sqlite3_column_int64(s.st, 0);
    if (!d->RowIds.empty() && id <= d->RowIds.back()) d->Sorted = false;
    d->RowIds.push_back(id);
    d->Live.push_back(1);
    for (size_t k = 0; k < cols.size(); ++k)
      d->Cols[static_cast<size_t>(cols[k])].Append(s.st, static_cast<int>(k) + 1);
    ++r;
  }
  if (rc != SQLITE_DONE) return nullptr;
  for (int c : cols) {
    TColumnData& col = d->Cols[static_cast<size_t>(c)];
    col.Loaded = true;
    col.LaidOut();
    // Told here rather than by the first search.
    if (CheckTexts) col.CheckTexts(d->Live);
    ReleaseRoom(col.Class);
    ReleaseRoom(col.Off);
    ReleaseRoom(col.Len);
    ReleaseRoom(col.Num);
    ReleaseRoom(col.Bytes);
  }
  ReleaseRoom(d->RowIds);
  ReleaseRoom(d->Live);
  return d;
}

// Reads further columns of the rows the copy holds (its changes already taken in);
// false when the rows no longer agree, and the table is better read again.
bool LoadMore(sqlite3* db, TTableCache::TTable& t, const std::vector<int>& cols) {
  if (t.Data.use_count() > 1) t.Data = t.Data->Clone();
  TData& d = *t.Data;
  for (int c : cols) {
    TColumnData& col = d.Cols[static_cast<size_t>(c)];
    col.Bytes.clear();
    col.Garbage = 0;
    col.Class.assign(d.Rows(), SQLITE_NULL);
    // Put in the order of the row ids, the lengths are kept in Len.
    col.Off.clear();
    col.Len.clear();
    col.PinnedRows.clear();
    col.PinnedLens.clear();
    col.HoldPlaces(d.Rows());
  }
  TStmtGuard s;
  const std::string q = "SELECT " + t.RowIdName + ColumnList(d, cols) + " FROM main." + QuoteName(t.Name);
  if (sqlite3_prepare_v2(db, q.c_str(), -1, &s.st, nullptr) != SQLITE_OK) return false;
  int rc;
  size_t seen = 0;
  while ((rc = sqlite3_step(s.st)) == SQLITE_ROW) {
    const long r = d.RowOf(sqlite3_column_int64(s.st, 0));
    if (r < 0 || !d.Live[static_cast<size_t>(r)]) return false;
    for (size_t k = 0; k < cols.size(); ++k)
      d.Cols[static_cast<size_t>(cols[k])].Put(static_cast<size_t>(r), s.st, static_cast<int>(k) + 1);
    ++seen;
  }
  if (rc != SQLITE_DONE || seen != d.Rows() - d.Dead) return false;
  for (int c : cols) {
    d.Cols[static_cast<size_t>(c)].Loaded = true;
    // Read in the order of the row ids, the rows' texts lie in row order when the rows do.
    if (d.Sorted) d.Cols[static_cast<size_t>(c)].LaidOut();
  }
  return true;
}

// Whether row r of the column holds the value.
bool SameCell(const TColumnData& Col, size_t r, const TCachedCell& v) {
  if (Col.Class[r] != v.Class) return false;
  switch (v.Class) {
    case SQLITE_NULL: return true;
    case SQLITE_INTEGER:
    case SQLITE_FLOAT: return Col.Num[r] == TColumnData::NumberOf(v);
    default: return Col.LenOf(r) == v.Size && memcmp(Col.Bytes.data() + Col.Off[r], v.Text, v.Size) == 0;
  }
}

// The copy is let go, to be read again when asked.
void DropCopy(TTableCache::TTable& t) {
  t.Data.reset();
  t.Dirty.clear();
  t.Staging = TStaging();
}

// The copy forgets what it staged, and reads those rows back when it takes in its writes
// (or, when they are many, the table).
void Unstage(TTableCache::TTable& t) {
  TStaging& s = t.Staging;
  if (t.Data && s.Of == t.Data.get())
    for (const uint32_t r : s.Rows) t.Dirty.insert(t.Data->RowIds[r]);
  s = TStaging();
  if (t.Data && t.Dirty.size() > ReloadThreshold(t.Data->Rows())) DropCopy(t);
}

// Row r as written, the values of its columns that change: each column laid anew takes
// its rows up to r as they are, and row r.
void LayRow(TTableCache::TTable& t, size_t r, const std::vector<std::pair<int, TCachedCell>>& Changes) {
  TData& d = *t.Data;
  TStaging& s = t.Staging;
  for (const auto& [c, v] : Changes) {
    std::unique_ptr<TLaidColumn>& laid = s.Laid[c];
    if (laid) continue;
    laid = std::make_unique<TLaidColumn>(d.Cols[static_cast<size_t>(c)], d.Rows());
    laid->Copy(d.Cols[static_cast<size_t>(c)], d.Live, 0, s.Upto);
  }
  auto change = Changes.begin();
  for (auto& [c, laid] : s.Laid) {
    const TColumnData& col = d.Cols[static_cast<size_t>(c)];
    laid->Copy(col, d.Live, s.Upto, r);
    while (change != Changes.end() && change->first < c) ++change;
    if (change != Changes.end() && change->first == c) laid->Add(r, change->second, true, true);
    else laid->Add(r, col.Cell(r), d.Live[r] != 0, false);
  }
  s.Upto = r + 1;
}

// The rows kept as they came are many: laid out in the columns they change, when they
// came in rising order; read back otherwise.
void StartLaying(TTableCache::TTable& t) {
  TStaging& s = t.Staging;
  if (std::adjacent_find(s.Rows.begin(), s.Rows.end(), std::greater_equal<uint32_t>()) != s.Rows.end())
    return Unstage(t);
  const TData& d = *t.Data;
  std::vector<std::pair<int, TCachedCell>> changes;
  for (size_t i = 0; i < s.Kept.size();) {
    const uint32_t r = s.Kept[i].Row;
    changes.clear();
    for (; i < s.Kept.size() && s.Kept[i].Row == r; ++i) {
      const TCachedCell v = s.Kept[i].Cell();
      if (!SameCell(d.Cols[static_cast<size_t>(s.Kept[i].Col)], r, v)) changes.emplace_back(s.Kept[i].Col, v);
    }
    LayRow(t, r, changes);
  }
  s.Kept.clear();
  s.Laying = true;
}

// Keeps the values an update of this connection gives the row of Id, taken from SQLite's
// hook as it writes them (see TStaging); false when the row is to be read back instead.
bool Stage(TTableCache::TTable& t, sqlite3* Db, int64_t Id) {
  TData& d = *t.Data;
  TStaging& s = t.Staging;
  if (s.Of != &d) {
    // (What was staged for a copy let go since is gone with it.)
    s = TStaging();
    s.Of = &d;
  }
  const long at = d.RowOf(Id);
  if (at < 0 || !d.Live[static_cast<size_t>(at)] || sqlite3_preupdate_count(Db) != static_cast<int>(d.Cols.size()))
    return false;
  const auto r = static_cast<uint32_t>(at);
  // Laid out in row order: a row that comes back, or before, ends it.
  if (s.Laying && r < s.Upto) {
    Unstage(t);
    return false;
  }
  std::vector<std::pair<int, TCachedCell>> values;
  for (size_t c = 0; c < d.Cols.size(); ++c) {
    if (!d.Cols[c].Loaded) continue;
    sqlite3_value* v = nullptr;
    if (sqlite3_preupdate_new(Db, static_cast<int>(c), &v) != SQLITE_OK || !v) return false;
    values.emplace_back(static_cast<int>(c), TColumnData::ValueCell(v));
  }
  s.Rows.push_back(r);
  if (s.Laying) {
    // (Only the columns that change: the rows before were not staged.)
    std::erase_if(values, [&](const auto& v) { return SameCell(d.Cols[static_cast<size_t>(v.first)], r, v.second); });
    LayRow(t, r, values);
    return true;
  }
  for (const auto& [c, v] : values)
    s.Kept.push_back(
        {r, c, v.Class, v.Class == SQLITE_NULL ? 0 : TColumnData::NumberOf(v),
         v.Class == SQLITE_INTEGER || v.Class == SQLITE_NULL ? std::string() : std::string(v.Text, v.Size)});
  if (s.Rows.size() >= TStaging::kLaidAfter) StartLaying(t);
  return true;
}

// What the copy took in changed: by column, the rows whose value changed; and the rows
// that came, went or came back, whose every column changed.
struct TChanges {
  std::vector<std::vector<size_t>> Cols;
  std::vector<size_t> Lived;
  explicit TChanges(size_t Columns) : Cols(Columns) {}
  // The rows changed in any of the columns, rising, once each.
  std::vector<size_t> In(const std::vector<int>& Columns) const {
    std::vector<size_t> rows = Lived;
    for (const int c : Columns) {
      const std::vector<size_t>& more = Cols[static_cast<size_t>(c)];
      rows.insert(rows.end(), more.begin(), more.end());
    }
    // (A column laid anew tells its rows in order.)
    if (!std::is_sorted(rows.begin(), rows.end())) std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
  }
};

// The column laid anew takes the place of the copy's: forms frozen for results that still
// read the rows as they were read the column as it was, kept for them.
void InstallColumn(TColumnData& Col, TColumnData&& Fresh) {
  std::vector<std::shared_ptr<TColumnForm>> frozen;
  for (const std::weak_ptr<TColumnForm>& held : Col.FrozenForms)
    if (std::shared_ptr<TColumnForm> f = held.lock()) frozen.push_back(std::move(f));
  auto forms = std::move(Col.Forms);
  if (!frozen.empty()) {
    auto retired = std::make_shared<TColumnData>(std::move(Col));
    retired->Forms.clear();
    retired->FrozenForms.clear();
    for (const std::shared_ptr<TColumnForm>& f : frozen) {
      f->Col = retired.get();
      f->Retired = retired;
    }
  }
  Col = std::move(Fresh);
  Col.Forms = std::move(forms);
}

// Takes in the values staged (see TStaging); false when they are not this copy's.
bool TakeStaged(TTableCache::TTable& t, TChanges& Changes) {
  TStaging& s = t.Staging;
  if (s.Empty()) return true;
  if (s.Of != t.Data.get()) return false;
  TData& d = *t.Data;
  if (s.Laying) {
    for (auto& [c, laid] : s.Laid) {
      TColumnData& col = d.Cols[static_cast<size_t>(c)];
      laid->Copy(col, d.Live, s.Upto, d.Rows());
      std::vector<size_t>& rows = Changes.Cols[static_cast<size_t>(c)];
      for (size_t w = 0; w < laid->Changed.size(); ++w)
        for (uint64_t bits = laid->Changed[w]; bits; bits &= bits - 1)
          rows.push_back(w * 64 + static_cast<size_t>(__builtin_ctzll(bits)));
      InstallColumn(col, laid->Finish());
    }
  } else {
    for (const TStaging::TValue& value : s.Kept) {
      TColumnData& col = d.Cols[static_cast<size_t>(value.Col)];
      const TCachedCell v = value.Cell();
      if (SameCell(col, value.Row, v)) continue;
      KeepForFrozenForms(col, value.Row);
      col.PutCell(value.Row, v);
      Changes.Cols[static_cast<size_t>(value.Col)].push_back(value.Row);
    }
  }
  s = TStaging();
  return true;
}

// Results still reading the rows as they are keep them so: their forms are frozen.
void FreezeHeldForms(TTableCache::TTable& t) {
  if (!t.Readers || t.Readers->Data != t.Data || t.Readers.use_count() <= 1) return;
  for (const std::shared_ptr<TColumnForm>& f : t.Readers->Forms) {
    for (TColumnData& col : t.Data->Cols) {
      if (f->Col != &col) continue;
      for (auto& [form, held] : col.Forms) {
        if (held != f) continue;
        // The searches' form takes over the widths measured (the frozen one measures
        // its rows again, should its result ask).
        held = f->CopyFor(&col, true);
        break;
      }
      f->Frozen = std::make_unique<TColumnForm::TFrozen>();
      f->Frozen->Rows = col.Class.size();
      col.FrozenForms.push_back(f);
    }
  }
  t.Readers.reset();
}

// Reads the rows of Dirty back; false when the table is better read again.
bool ReadBack(sqlite3* db, TTableCache::TTable& t, TChanges& Changes) {
  if (t.Dirty.empty()) return true;
  if (!t.ReadRow) {
    const std::string q =
        "SELECT " + t.RowIdName + ", * FROM main." + QuoteName(t.Name) + " WHERE " + t.RowIdName + "=?";
    if (sqlite3_prepare_v2(db, q.c_str(), -1, &t.ReadRow, nullptr) != SQLITE_OK) return false;
    if (sqlite3_column_count(t.ReadRow) != static_cast<int>(t.Described.size()) + 1) return false;
  }
  TData& d = *t.Data;
  std::vector<int64_t> ids(t.Dirty.begin(), t.Dirty.end());
  std::sort(ids.begin(), ids.end());
  t.Dirty.clear();
  // One read transaction for all the rows: the file is locked and looked at once, not
  // once a row (an import changes thousands).
  struct TReadTransaction {
    sqlite3* Db = nullptr;
    ~TReadTransaction() {
      if (Db) sqlite3_exec(Db, "COMMIT", nullptr, nullptr, nullptr);
    }
  } reading;
  if (ids.size() > 1 && sqlite3_get_autocommit(db) && sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK)
    reading.Db = db;
  for (int64_t id : ids) {
    sqlite3_reset(t.ReadRow);
    sqlite3_bind_int64(t.ReadRow, 1, id);
    const int rc = sqlite3_step(t.ReadRow);
    const long at = d.RowOf(id);
    if (rc == SQLITE_ROW) {
      size_t r;
      // A row that was there has only the columns that changed changed.
      bool was = false;
      if (at < 0) {
        r = d.Rows();
        if (!d.RowIds.empty() && id <= d.RowIds.back()) d.Sorted = false;
        d.RowIds.push_back(id);
        d.Live.push_back(1);
      } else {
        r = static_cast<size_t>(at);
        was = d.Live[r] != 0;
        if (!was) {
          // A dead row counts for nothing; Put takes its old values off the counts.
          d.Live[r] = 1;
          --d.Dead;
          for (TColumnData& c : d.Cols)
            if (c.Loaded) c.Count(r, 1);
        }
      }
      for (size_t c = 0; c < d.Cols.size(); ++c) {
        TColumnData& col = d.Cols[c];
        if (!col.Loaded) continue;
        const TCachedCell v = TColumnData::ValueCell(sqlite3_column_value(t.ReadRow, static_cast<int>(c) + 1));
        if (was && SameCell(col, r, v)) continue;
        if (at >= 0) KeepForFrozenForms(col, r);
        col.PutCell(r, v);
        if (was) Changes.Cols[c].push_back(r);
      }
      if (!was) Changes.Lived.push_back(r);
    } else if (rc == SQLITE_DONE) {
      if (at >= 0 && d.Live[static_cast<size_t>(at)]) {
        const size_t r = static_cast<size_t>(at);
        d.Live[r] = 0;
        ++d.Dead;
        for (TColumnData& c : d.Cols)
          if (c.Loaded) {
            c.Count(r, -1);
            // Texts that were all UTF-8 still are.
            if (c.badText == 1) c.badText = -1;
          }
        Changes.Lived.push_back(r);
      }
    } else {
      sqlite3_reset(t.ReadRow);
      return false;
    }
  }
  sqlite3_reset(t.ReadRow);
  return true;
}

// What is made of the rows follows those that changed; what is quickly made again goes.
void FollowChanges(TData& d, const TChanges& Changes, size_t RowsBefore) {
  for (size_t c = 0; c < d.Cols.size(); ++c) {
    TColumnData& col = d.Cols[c];
    if (!col.Loaded) continue;
    // (Not while a frozen form reads old texts where they lie.)
    if (col.Garbage > col.Bytes.size() / 2 && !HasFrozenForms(col)) col.Compact();
    if (col.Forms.empty()) continue;
    const std::vector<size_t> rows = Changes.In({static_cast<int>(c)});
    for (auto& [form, f] : col.Forms)
      for (size_t r : rows) f->Changed(r);
  }
  for (auto& [key, h] : d.Hays) {
    const std::vector<size_t> rows = Changes.In(h->Cols);
    // Most rows changed: the slots are laid anew at once rather than one by one.
    if (rows.size() > d.Rows() / 8 + 64) h->Build(d.Cols, d.Rows());
    else
      for (size_t r : rows) h->Changed(d.Cols, r, d.Rows());
  }
  d.FollowOrders([&](const std::vector<int>& cols) { return Changes.In(cols); });
  for (auto it = d.FirstRows.begin(); it != d.FirstRows.end();) {
    if (Changes.In({it->first}).empty()) ++it;
    else it = d.FirstRows.erase(it);
  }
  if (d.IndexOfRowId)
    for (size_t r = RowsBefore; r < d.Rows(); ++r) (*d.IndexOfRowId)[d.RowIds[r]] = static_cast<uint32_t>(r);
}

// Takes in this connection's writes: the values staged, and the rows of Dirty read back;
// false when the table is better read again.
bool ApplyChanges(sqlite3* db, TTableCache::TTable& t) {
  FreezeHeldForms(t);
  TData& d = *t.Data;
  const size_t rowsBefore = d.Rows();
  TChanges changes(d.Cols.size());
  if (!TakeStaged(t, changes) || !ReadBack(db, t, changes)) return false;
  if (d.Dead > d.Rows() / 2 + 64) return false;
  FollowChanges(d, changes, rowsBefore);
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------------
// TTableCache

TTableCache::TTableCache(sqlite3* Db) : db_(Db), self_(std::make_shared<TTableCache*>(this)) {
  sqlite3_preupdate_hook(db_, &TTableCache::PreUpdate, this);
  sqlite3_rollback_hook(db_, &TTableCache::RollbackHook, this);
}

TTableCache::~TTableCache() {
  sqlite3_preupdate_hook(db_, nullptr, nullptr);
  sqlite3_rollback_hook(db_, nullptr, nullptr);
  tables_.clear();
  sqlite3_finalize(dataVersion_);
  sqlite3_finalize(schemaVersion_);
}

void TTableCache::PreUpdate(void* Self, sqlite3* Db, int Op, const char* DbName, const char* Table, long long Key1,
                            long long Key2) {
  auto* self = static_cast<TTableCache*>(Self);
  if (!DbName || strcmp(DbName, "main") != 0 || !Table) return;
  auto it = self->tables_.find(Table);
  if (it == self->tables_.end() || !it->second->Data) return;
  TTable& t = *it->second;
  // (Nothing may be thrown through SQLite: a copy that cannot follow is let go.)
  try {
    bool staged = false;
    if (Op == SQLITE_UPDATE && Key1 == Key2 && self->writing_ > 0) {
      staged = Stage(t, Db, Key1);
      if (staged && std::find(self->staging_.begin(), self->staging_.end(), t.Name) == self->staging_.end())
        self->staging_.push_back(t.Name);
    }
    if (!t.Data) return;
    if (!staged) {
      // The old row id of an update or delete, the new one of an insert or update.
      if (Op != SQLITE_INSERT) t.Dirty.insert(Key1);
      if (Op != SQLITE_DELETE) t.Dirty.insert(Key2);
      if (t.Dirty.size() > ReloadThreshold(t.Data->Rows())) return DropCopy(t);
    }
    if (t.FollowQueued) return;
    // Taken in while the program is idle, not by the next key's search. (Queued without
    // running other work: this runs inside the statement that writes.)
    DeferIdleWork(
        [alive = std::weak_ptr<TTableCache*>(self->self_), name = t.Name] {
          if (const std::shared_ptr<TTableCache*> cache = alive.lock()) (*cache)->FollowWrites(name);
        },
        false);
    t.FollowQueued = true;
  } catch (...) {
    DropCopy(t);
  }
}

void TTableCache::WriteBegins() {
  if (writing_++ == 0) staging_.clear();
}

void TTableCache::WriteEnded(bool Ok) {
  writeFailed_ = writeFailed_ || !Ok;
  if (writing_ > 0 && --writing_ > 0) return;
  if (std::exchange(writeFailed_, false)) {
    // What it staged may not have been written: its rows are read back.
    for (const std::string& name : staging_) {
      auto it = tables_.find(name);
      if (it == tables_.end()) continue;
      try {
        Unstage(*it->second);
      } catch (...) {
        DropCopy(*it->second);
      }
    }
  }
  staging_.clear();
}

void TTableCache::RolledBack() {
  for (auto& [name, t] : tables_) {
    try {
      Unstage(*t);
    } catch (...) {
      DropCopy(*t);
    }
  }
}

void TTableCache::RollbackHook(void* Self) { static_cast<TTableCache*>(Self)->RolledBack(); }

void TTableCache::FollowWrites(const std::string& Table) {
  auto it = tables_.find(Table);
  if (it == tables_.end()) return;
  it->second->FollowQueued = false;
  // Inside a transaction a rollback would undo what the copy took in: the search after
  // it takes the writes in.
  if (disabled_ || !sqlite3_get_autocommit(db_)) return;
  try {
    if (CheckVersions()) TableOf(Table);
  } catch (...) {
    // The copy was let go: the next search reads the table again, and tells what fails.
  }
}

void TTableCache::Reset(bool Disable) {
  tables_.clear();
  disabled_ = disabled_ || Disable;
}

bool ReadTwoVersions(sqlite3_stmt* DataVersion, sqlite3_stmt* SchemaVersion, int64_t& Data, int64_t& Schema) {
  const bool data = sqlite3_step(DataVersion) == SQLITE_ROW;
  const bool schema = data && sqlite3_step(SchemaVersion) == SQLITE_ROW;
  if (schema) {
    Data = sqlite3_column_int64(DataVersion, 0);
    Schema = sqlite3_column_int64(SchemaVersion, 0);
  }
  sqlite3_reset(SchemaVersion);
  sqlite3_reset(DataVersion);
  return schema;
}

bool TTableCache::CheckVersions(const TVersions* Read) {
  auto prepare = [this](sqlite3_stmt*& st, const char* sql) {
    return st || sqlite3_prepare_v2(db_, sql, -1, &st, nullptr) == SQLITE_OK;
  };
  int64_t data = 0, schema = 0;
  if (Read) {
    data = Read->Data;
    schema = Read->Schema;
  } else if (!prepare(dataVersion_, "PRAGMA main.data_version") ||
             !prepare(schemaVersion_, "PRAGMA main.schema_version") ||
             !ReadTwoVersions(dataVersion_, schemaVersion_, data, schema)) {
    return false;
  }
  if (schema != lastSchemaVersion_) {
    tables_.clear();
    lastSchemaVersion_ = schema;
  }
  if (data != lastDataVersion_) {
    // Another connection wrote: what it changed is not known row by row.
    for (auto& [name, t] : tables_) DropCopy(*t);
    lastDataVersion_ = data;
  }
  return true;
}

TTableCache::TTable* TTableCache::TableOf(const std::string& Name) {
  std::unique_ptr<TTable>& t = tables_[Name];
  if (!t) {
    t = std::make_unique<TTable>();
    t->Name = Name;
    t->Usable = Describe(db_, *t);
  }
  if (!t->Usable) return nullptr;
  t->Settle();
  // Inside a transaction a rollback would undo what the copy took in.
  if (t->Data && (!t->Dirty.empty() || !t->Staging.Empty()) && sqlite3_get_autocommit(db_)) {
    // A copy that did not follow every change is dropped, and read again when asked.
    // One that ran out of memory halfway was kept half changed, its rows and columns
    // apart, and the next change read past their end.
    bool applied = false;
    try {
      applied = ApplyChanges(db_, *t);
    } catch (...) {
      DropCopy(*t);
      throw;
    }
    if (!applied) DropCopy(*t);
  }
  return t.get();
}

void TTableCache::ReadAlso(const std::string& Table, const std::vector<std::string>& Columns) {
  if (disabled_) return;
  TTable* t = TableOf(Table);
  if (!t || t->Data) return;
  for (const std::string& name : Columns)
    for (size_t k = 0; k < t->Described.size(); ++k)
      if (SameName(t->Described[k].Name, name)) t->Wanted.push_back(static_cast<int>(k));
}

bool TTableCache::Need(TTable& t, std::vector<int> Columns) {
  std::sort(Columns.begin(), Columns.end());
  Columns.erase(std::unique(Columns.begin(), Columns.end()), Columns.end());
  if (t.Data) {
    std::vector<int> missing;
    for (int c : Columns)
      if (!t.Data->Cols[static_cast<size_t>(c)].Loaded) missing.push_back(c);
    if (missing.empty()) return true;
    ++readings_;
    if (LoadMore(db_, t, missing)) {
      t.Wanted.insert(t.Wanted.end(), missing.begin(), missing.end());
      ReleasePages();
      return true;
    }
    DropCopy(t);
  }
  // The first reading takes every column that was asked for before, as the next
  // statements are likely to ask again.
  for (int c : t.Wanted) Columns.push_back(c);
  std::sort(Columns.begin(), Columns.end());
  Columns.erase(std::unique(Columns.begin(), Columns.end()), Columns.end());
  t.Wanted = Columns;
  sqlite3_finalize(t.ReadRow);
  t.ReadRow = nullptr;
  ++readings_;
  t.Data = Load(db_, t, Columns);
  ReleasePages();
  return t.Data != nullptr;
}

void TTableCache::ReleasePages() {
  // Reading a whole table fills SQLite's page cache with what the copy now holds: the
  // pages go back, and a statement SQLite runs reads them again from the system's cache.
  sqlite3_db_release_memory(db_);
}

namespace {

// The columns a condition names; false for a name that is no column of the table.
bool Names(TCond& c, const std::vector<TColumnData>& cols, std::vector<int>& need) {
  for (TCond& k : c.Kids)
    if (!Names(k, cols, need)) return false;
  for (const std::string& n : c.Names) {
    int i = -1;
    for (size_t k = 0; k < cols.size() && i < 0; ++k)
      if (SameName(cols[k].Name, n)) i = static_cast<int>(k);
    if (i < 0) return false;
    c.Cols.push_back(i);
    need.push_back(i);
  }
  return true;
}

// Whether a test reads a column not read yet (see TTableCache::Serve's InPart): it finds no
// row.
bool TestsUnread(const TCond& c, const TData& d) {
  return std::any_of(c.Cols.begin(), c.Cols.end(), [&](int k) { return !d.Cols[static_cast<size_t>(k)].Loaded; });
}

// Whether every test is one this copy answers as SQLite would; underOr tells whether
// the test lies under an OR.
bool Answerable(TCond& c, const TData& d, bool underOr) {
  if (c.Kind == TCond::kOr || c.Kind == TCond::kAnd) {
    for (TCond& k : c.Kids)
      if (!Answerable(k, d, underOr || c.Kind == TCond::kOr)) return false;
    return true;
  }
  if (TestsUnread(c, d)) return true;
  if (c.Kind == TCond::kEq) {
    // Only as a plain condition of its own: an index on the column then still gives
    // the rows in the order of the table.
    if (underOr || c.Cols.size() != 1) return false;
    const TColumnData& col = d.Cols[static_cast<size_t>(c.Cols[0])];
    return col.Affinity == 'T' && (SameAscii(col.Collation, "BINARY") || SameAscii(col.Collation, "NOCASE") ||
                                   SameAscii(col.Collation, "RTRIM"));
  }
  // LIKE: a pattern that starts with a wildcard never reads an index.
  if (c.Text.empty() || (c.Text[0] != '%' && c.Text[0] != '_') || c.Text.size() > kMaxLikePattern ||
      !ValidUtf8(c.Text.data(), c.Text.size()) || c.Text.find('\0') != std::string::npos)
    return false;
  for (int i : c.Cols) {
    const TColumnData& col = d.Cols[static_cast<size_t>(i)];
    if (col.BadText(d.Live) || (col.Blobs && c.Cols.size() > 1)) return false;
  }
  LowerAscii(c.Text, 0);
  return true;
}

bool Equal(const TColumnData& col, size_t r, const std::string& lit) {
  if (col.Class[r] != SQLITE_TEXT) return false;
  const char* v = col.Bytes.data() + col.Off[r];
  size_t n = col.LenOf(r);
  const std::string& coll = col.Collation;
  if (SameAscii(coll, "RTRIM")) {
    size_t m = lit.size();
    while (n > 0 && v[n - 1] == ' ') --n;
    while (m > 0 && lit[m - 1] == ' ') --m;
    return n == m && memcmp(v, lit.data(), n) == 0;
  }
  if (n != lit.size()) return false;
  if (SameAscii(coll, "BINARY")) return memcmp(v, lit.data(), n) == 0;
  for (size_t i = 0; i < n; ++i) {
    char a = v[i], b = lit[i];
    if (a >= 'A' && a <= 'Z') a = static_cast<char>(a + 32);
    if (b >= 'A' && b <= 'Z') b = static_cast<char>(b + 32);
    if (a != b) return false;
  }
  return true;
}

// ASCII letters folded to capitals, or to small letters.
void FoldAscii(std::string& s, bool Capitals) {
  if (!Capitals) return LowerAscii(s, 0);
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
}

// The places where Lit (M bytes) starts among the 64 bytes from At of the Laid bytes at
// Bytes (fewer at the end), as bits: 16 places a step tested for its first and last byte,
// and only those compared whole.
inline uint64_t PlacesOf(const char* Bytes, size_t Laid, size_t At, const char* Lit, size_t M) {
  if (Laid - At < M) return 0;
  uint64_t places = 0;
  const char* at = Bytes + At;
#if defined(__SSE2__)
  if (At + 64 + M <= Laid + 1) {
    const __m128i first = _mm_set1_epi8(Lit[0]), last = _mm_set1_epi8(Lit[M - 1]);
    for (size_t i = 0; i < 64; i += 16) {
      const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + i));
      const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + i + M - 1));
      places |= static_cast<uint64_t>(static_cast<unsigned>(
                    _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, first), _mm_cmpeq_epi8(b, last)))))
                << i;
    }
    if (M > 2)
      for (uint64_t k = places; k; k &= k - 1) {
        const auto i = static_cast<unsigned>(__builtin_ctzll(k));
        if (memcmp(at + i + 1, Lit + 1, M - 2) != 0) places &= ~(uint64_t(1) << i);
      }
    return places;
  }
#endif
  // Only the places whose M bytes lie within the Laid bytes.
  for (size_t i = 0, n = std::min<size_t>(64, Laid - At - M + 1); i < n; ++i)
    if (memcmp(at + i, Lit, M) == 0) places |= uint64_t(1) << i;
  return places;
}

// The NULs among the Size bytes at At (Size <= 64), as bits.
inline uint64_t NulsOf(const char* At, size_t Size) {
  uint64_t nuls = 0;
  size_t i = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  for (; i + 16 <= Size; i += 16)
    nuls |= static_cast<uint64_t>(static_cast<unsigned>(
                _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(At + i)), zero))))
            << i;
#endif
  for (; i < Size; ++i) nuls |= uint64_t(At[i] == 0) << i;
  return nuls;
}

// Sets bits [From, To) of B.
inline void SetBits(TBits& B, size_t From, size_t To) {
  for (; From < To;) {
    const size_t w = From >> 6, lo = From & 63, hi = std::min<size_t>(64, lo + (To - From));
    B[w] |= (hi == 64 ? ~uint64_t(0) : (uint64_t(1) << hi) - 1) & (~uint64_t(0) << lo);
    From += hi - lo;
  }
}

// The bits set in a word, by the compiler's own count: built for the baseline processor,
// a call to a routine of a dozen steps.
struct TPlainCount {
  static size_t Count(uint64_t x) { return static_cast<size_t>(__builtin_popcountll(x)); }
  // The bits of Bits at Mask's bits, packed from bit 0 in Mask's order.
  static uint64_t Gather(uint64_t Bits, uint64_t Mask) { return GatherBy<TPlainCount>(Bits, Mask); }
  template <class TCounts>
  static uint64_t GatherBy(uint64_t Bits, uint64_t Mask) {
    // Every bit, as where most rows hold the text.
    if (Bits == Mask) return Mask == ~uint64_t(0) ? Mask : (uint64_t(1) << TCounts::Count(Mask)) - 1;
    uint64_t got = 0;
    for (; Bits; Bits &= Bits - 1)
      got |= uint64_t(1) << TCounts::Count(Mask & ((uint64_t(1) << __builtin_ctzll(Bits)) - 1));
    return got;
  }
};

// The last row from From on, of N rows whose texts start at the rising Offs, that starts
// at or before At; Offs[From] is at or before At.
inline size_t RowHolding(const uint32_t* Offs, size_t N, size_t From, uint32_t At) {
  size_t lo = From, stride = 1;
  // Offs[lo] <= At throughout; the row is below hi.
  size_t hi = From + 1;
  while (hi < N && Offs[hi] <= At) {
    lo = hi;
    stride *= 2;
    hi = lo + stride;
  }
  hi = std::min(hi, N);
  return static_cast<size_t>(std::upper_bound(Offs + lo + 1, Offs + hi, At) - Offs) - 1;
}

// A block's places (see PlacesOf), sixteen bytes a step; its NULs (NulsOf) are read only
// for a step with a place, and the rows of the steps between found from their places.
struct TNarrowBlocks {
  static constexpr bool kNulsEveryStep = false;
  const char* Lit;
  size_t M;
  uint64_t Places(const char* Bytes, size_t Laid, size_t At, size_t, uint64_t&) const {
    return PlacesOf(Bytes, Laid, At, Lit, M);
  }
  static uint64_t NulsOf(const char* At, size_t Size) { return ::NulsOf(At, Size); }
};

#if defined(__x86_64__)
// The same thirty-two bytes a step, for processors that have them, the NULs of every step
// taken from the same bytes: a row's place read to find the row after a step without one
// was a load missed more often than not, and most of a search that finds few.
struct TWideBlocks {
  static constexpr bool kNulsEveryStep = true;
  const char* Lit;
  size_t M;
  __m256i First, Last;
  __attribute__((target("avx2"))) TWideBlocks(const char* L, size_t N)
      : Lit(L), M(N), First(_mm256_set1_epi8(L[0])), Last(_mm256_set1_epi8(L[N - 1])) {}
  __attribute__((target("avx2"))) uint64_t Places(const char* Bytes, size_t Laid, size_t At, size_t Size,
                                                  uint64_t& Nuls) const {
    // The end of the texts, and the places that reach past it, the narrow way.
    if (At + 64 + M > Laid + 1) {
      Nuls = ::NulsOf(Bytes + At, Size);
      return PlacesOf(Bytes, Laid, At, Lit, M);
    }
    const char* at = Bytes + At;
    const __m256i zero = _mm256_setzero_si256();
    uint64_t places = 0, nuls = 0;
    for (size_t i = 0; i < 64; i += 32) {
      const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + i));
      __m256i hit = _mm256_cmpeq_epi8(a, First);
      if (M > 1)
        hit = _mm256_and_si256(
            hit, _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + i + M - 1)), Last));
      places |= static_cast<uint64_t>(static_cast<uint32_t>(_mm256_movemask_epi8(hit))) << i;
      nuls |= static_cast<uint64_t>(static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(a, zero)))) << i;
    }
    if (M > 2)
      for (uint64_t k = places; k; k &= k - 1) {
        const auto i = static_cast<unsigned>(__builtin_ctzll(k));
        if (memcmp(at + i + 1, Lit + 1, M - 2) != 0) places &= ~(uint64_t(1) << i);
      }
    Nuls = nuls;
    return places;
  }
  static uint64_t NulsOf(const char*, size_t) { return 0; }  // given with the places
};
#endif

// Sets in Out the rows of N whose text in Col holds Lit (M bytes, no NUL), the texts of
// rows 0 to N - 1 lying one after another in Col's laid bytes, each ended by one NUL. One
// pass, 64 bytes a step: the non-NUL bytes plus the places found carry into the NUL that
// ends the text they lie in exactly when one was found there (a text's bytes below its
// NUL add up to less than it, a place among them to at least its first), and the rows
// found are those NULs counted. A Lit that starts with a NUL and holds no other finds the
// row whose NUL it starts at: that place carries nothing; one that ends with its only NUL
// finds the rows whose text ends with the rest. Steps without a place are left
// at once, their NULs counted where the blocks give them with the places, or else not
// counted: the next step with one then finds its first row among the rows' places, as
// most steps of a text found in few rows have none.
template <class TCounts, class TBlocks>
inline void FindInRowsInOrderBy(const TColumnData& Col, const TBlocks& Blocks, size_t N, TBits& Out) {
  const char* Bytes = Col.Bytes.data();
  const size_t Laid = Col.Laid;
  const uint32_t* offs = Col.Off.data();
  size_t row = 0;
  bool counted = true;  // whether row is the count of NULs before at
  uint64_t carry = 0;
  for (size_t at = 0; at < Laid && row < N; at += 64) {
    const size_t size = std::min<size_t>(64, Laid - at);
    uint64_t nuls = 0;
    const uint64_t places = Blocks.Places(Bytes, Laid, at, size, nuls);
    if (!places && !carry) {
      if constexpr (TBlocks::kNulsEveryStep) row += TCounts::Count(nuls);
      else counted = false;
      continue;
    }
    if (!counted) {
      // The row whose text (or its NUL) holds byte at: as many NULs lie before it. It is
      // not before row, and mostly a few rows on, where a text is found in few: looked for
      // from row in growing strides, a search over all the rows' places touched a cold
      // line of them at each of its steps.
      row = RowHolding(offs, N, row, static_cast<uint32_t>(at));
      counted = true;
    }
    if constexpr (!TBlocks::kNulsEveryStep) nuls = TBlocks::NulsOf(Bytes + at, size);
    // The bytes past the end are neither texts nor NULs, and take no carry.
    const uint64_t inside = size == 64 ? ~uint64_t(0) : (uint64_t(1) << size) - 1;
    const uint64_t texts = ~nuls & inside;
    uint64_t sum;
    const bool over1 = __builtin_add_overflow(texts, places, &sum);
    const bool over2 = __builtin_add_overflow(sum, carry, &sum);
    carry = size == 64 && (over1 || over2) ? 1 : 0;
    const size_t rows = TCounts::Count(nuls);
    // Bit i: the i-th row ending here found; none from N on.
    uint64_t got = TCounts::Gather(sum & nuls, nuls);
    if (row + rows > N) got &= (uint64_t(1) << (N - row)) - 1;
    const size_t w = row >> 6, shift = row & 63;
    Out[w] |= got << shift;
    if (shift && (got >> (64 - shift))) Out[w + 1] |= got >> (64 - shift);
    row += rows;
  }
}

#if defined(__x86_64__)
struct THardCount {
  __attribute__((target("popcnt"))) static size_t Count(uint64_t x) {
    return static_cast<size_t>(__builtin_popcountll(x));
  }
  __attribute__((target("popcnt"))) static uint64_t Gather(uint64_t Bits, uint64_t Mask) {
    return TPlainCount::GatherBy<THardCount>(Bits, Mask);
  }
};
// The rows found gathered by the processor in one step: a step's found rows taken one at a
// time mispredicted a branch or two each, where a text is found in a row or two a step.
struct TPackedCount {
  __attribute__((target("popcnt"))) static size_t Count(uint64_t x) {
    return static_cast<size_t>(__builtin_popcountll(x));
  }
  __attribute__((target("bmi2"))) static uint64_t Gather(uint64_t Bits, uint64_t Mask) { return _pext_u64(Bits, Mask); }
};
// The same with the processor's count inlined, for processors that have it.
__attribute__((target("popcnt"), flatten)) void FindInRowsInOrderHard(const TColumnData& Col, const char* Lit, size_t M,
                                                                      size_t N, TBits& Out) {
  FindInRowsInOrderBy<THardCount>(Col, TNarrowBlocks{Lit, M}, N, Out);
}
__attribute__((target("avx2,popcnt,bmi2"), flatten)) void FindInRowsInOrderWide(const TColumnData& Col, const char* Lit,
                                                                                size_t M, size_t N, TBits& Out) {
  FindInRowsInOrderBy<TPackedCount>(Col, TWideBlocks(Lit, M), N, Out);
}
#endif

std::atomic<bool> g_narrowSteps{false};

void FindInRowsInOrder(const TColumnData& Col, const char* Lit, size_t M, size_t N, TBits& Out) {
#if defined(__x86_64__)
  static const bool wide = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi2"),
                    hard = __builtin_cpu_supports("popcnt");
  if (wide && !g_narrowSteps.load(std::memory_order_relaxed)) return FindInRowsInOrderWide(Col, Lit, M, N, Out);
  if (hard) return FindInRowsInOrderHard(Col, Lit, M, N, Out);
#endif
  FindInRowsInOrderBy<TPlainCount>(Col, TNarrowBlocks{Lit, M}, N, Out);
}

#if defined(__x86_64__)
__attribute__((target("popcnt"))) size_t BitsSetHard(const uint64_t* W, size_t Words) {
  size_t n = 0;
  for (size_t w = 0; w < Words; ++w) n += static_cast<size_t>(__builtin_popcountll(W[w]));
  return n;
}
#endif

// The bits set in Words words from W: a search counts the rows left to it, and those it
// found, a word of bits at a time over every row of the table.
size_t BitsSet(const uint64_t* W, size_t Words) {
#if defined(__x86_64__)
  static const bool hard = __builtin_cpu_supports("popcnt");
  if (hard) return BitsSetHard(W, Words);
#endif
  size_t n = 0;
  for (size_t w = 0; w < Words; ++w) n += TPlainCount::Count(W[w]);
  return n;
}

// Sets in Out the rows of N, of those not in Known, whose text laid in order holds Lit (M
// bytes, no NUL). The places where Lit starts are marked in one pass over the texts, and
// each row reads the marks of its own span: a walk from each place found to its row took a
// mispredicted branch or two a place, as rows found among rows not found follow no
// pattern, and cost a large table's first key several times the rest of its search.
void FindInLaidTexts(const TColumnData& Col, const char* Lit, size_t M, size_t N, const TBits& Known, TBits& Out) {
  const size_t laid = Col.Laid;
  if (laid < M) return;
  const uint32_t* offs = Col.Off.data();
  const auto lens = Col.Lens();
  const char* bytes = Col.Bytes.data();
  auto openIn = [&](size_t w) {
    const uint64_t bits = ~Known[w];
    return w + 1 == Out.size() && N % 64 ? bits & ((uint64_t(1) << (N % 64)) - 1) : bits;
  };
  size_t open = N - BitsSet(Known.data(), N / 64);
  if (N % 64) open -= TPlainCount::Count(Known[N / 64] & ((uint64_t(1) << (N % 64)) - 1));
  auto eachOpen = [&](auto&& holds) {
    for (size_t w = 0; w < Out.size(); ++w) {
      uint64_t bits = openIn(w);
      uint64_t found = 0;
      if (bits == ~uint64_t(0)) {
        for (size_t j = 0; j < 64; ++j) found |= uint64_t(holds(w * 64 + j)) << j;
      } else {
        for (; bits; bits &= bits - 1) {
          const auto j = static_cast<size_t>(__builtin_ctzll(bits));
          found |= uint64_t(holds(w * 64 + j)) << j;
        }
      }
      Out[w] |= found;
    }
  };
  // Every row's text laid in order, each ended by its one NUL (no Null, no text written
  // since, none left dead): a place's row is the count of NULs before it, and the rows'
  // places are not read. The first key after a large table's columns were read would read
  // them first from memory, several times as slowly as the texts themselves.
  if (const size_t inOrder = Col.RowsInOrder(); open >= N / 16 && inOrder && inOrder <= N) {
    FindInRowsInOrder(Col, Lit, M, inOrder, Out);
    return;
  }
  // Few rows left: each is searched on its own.
  if (open < N / 16) {
    eachOpen([&](size_t r) {
      return offs[r] < laid && lens[r] >= M && FindText(bytes + offs[r], lens[r], Lit, M) != nullptr;
    });
    return;
  }
  // Bit p: Lit starts at byte p. Words to spare past the end, as a span is read a word
  // at a time from any byte.
  std::vector<uint64_t> starts(laid / 64 + 3, 0);
  for (size_t at = 0; at < laid; at += 64) starts[at / 64] = PlacesOf(bytes, laid, at, Lit, M);
  const auto* marks = reinterpret_cast<const unsigned char*>(starts.data());
  eachOpen([&](size_t r) {
    // A Null, and a row written since (read whole later), hold no span here.
    const uint32_t off = offs[r];
    if (off >= laid || lens[r] < M) return false;
    size_t at = off, span = lens[r] + 1 - M;
    for (;;) {
      uint64_t word;
      memcpy(&word, marks + (at >> 3), sizeof word);
      word >>= at & 7;
      if (span <= 56) return (word & ((uint64_t(1) << span) - 1)) != 0;
      if (word & ((uint64_t(1) << 56) - 1)) return true;
      at += 56;
      span -= 56;
    }
  });
}

// Sets in Out the rows below Rows, of those in neither Known nor Out, whose texts of A and
// B joined hold Lit (M > 1 bytes, no NUL) across the two: A's text ends with the first k
// bytes and B's starts with the rest, for some k. Both columns' texts of those rows lie in
// row order, so B's texts that start with the rest are found in one pass over them, as the
// NULs that end the text before (the first row has none: it is looked at apart), and only
// those rows' ends in A are compared. Looking at every row's two ends in turn took a
// mispredicted branch every few rows and most of a search that finds few.
void FindAcrossInOrder(const TColumnData& A, const TColumnData& B, const char* Lit, size_t M, size_t Rows,
                       const TBits& Known, TBits& Out) {
  std::string tail, head;
  TBits before((Rows + 63) / 64, 0);
  std::vector<uint32_t> rows, ends;
  const char *aBytes = A.Bytes.data(), *bBytes = B.Bytes.data();
  const uint32_t *aOff = A.Off.data(), *bOff = B.Off.data();
  const auto aLen = A.Lens(), bLen = B.Lens();
  for (size_t k = 1; k < M; ++k) {
    // Row r's text in A ends with the first k bytes; in B, it starts with the rest.
    auto endsA = [&](size_t r) { return aLen[r] >= k && memcmp(aBytes + aOff[r] + aLen[r] - k, Lit, k) == 0; };
    auto startsB = [&](size_t r) { return bLen[r] >= M - k && memcmp(bBytes + bOff[r], Lit + k, M - k) == 0; };
    // Bits of rows whose NUL comes before the rest, moved onto the rows that start with
    // it (word w of them; the first row has no NUL before it).
    auto startingRows = [&](const TBits& nulBefore, size_t w) {
      return (nulBefore[w] << 1) | (w ? nulBefore[w - 1] >> 63 : uint64_t(startsB(0)));
    };
    tail.assign(1, '\0');
    tail.append(Lit + k, M - k);
    head.assign(Lit, k);
    head.push_back('\0');
    std::fill(before.begin(), before.end(), 0);
    // The side whose texts of the first rows end (in A) or start (in B) with their part
    // less often is searched first, as the other is then looked at in few rows, or none:
    // a full pinyin seldom ends with the letter that starts a word's initials.
    size_t endsInA = 0, startsInB = 0;
    for (size_t r = 0; r < std::min<size_t>(Rows, 256); ++r) {
      endsInA += endsA(r);
      startsInB += startsB(r);
    }
    if (endsInA < startsInB) {
      // Bit r: A's text of row r ends with the first k bytes.
      FindInRowsInOrder(A, head.data(), head.size(), Rows, before);
      for (size_t w = 0; w < before.size(); ++w) before[w] &= ~Known[w] & ~Out[w];
      if (Rows % 64) before.back() &= (uint64_t(1) << (Rows % 64)) - 1;
      if (BitsSet(before.data(), before.size()) > B.Laid / 512) {
        TBits nulBefore(before.size(), 0);
        FindInRowsInOrder(B, tail.data(), tail.size(), Rows, nulBefore);
        for (size_t w = 0; w < before.size(); ++w) Out[w] |= before[w] & startingRows(nulBefore, w);
        continue;
      }
      for (size_t w = 0; w < before.size(); ++w)
        for (uint64_t bits = before[w]; bits; bits &= bits - 1) {
          const size_t r = w * 64 + static_cast<size_t>(__builtin_ctzll(bits));
          if (startsB(r)) SetBit(Out, r);
        }
      continue;
    }
    // Bit r: the NUL of row r is followed by the rest, which then starts row r + 1.
    FindInRowsInOrder(B, tail.data(), tail.size(), Rows, before);
    // The rows that start with the rest, of those not known or found yet, word by word
    // (from the last, as each word takes the top bit of the one before): thousands of
    // them, taken one at a time, mispredicted a branch each.
    for (size_t w = before.size(); w-- > 0;) before[w] = startingRows(before, w) & ~Known[w] & ~Out[w];
    if (Rows % 64) before.back() &= (uint64_t(1) << (Rows % 64)) - 1;
    if (BitsSet(before.data(), before.size()) > A.Laid / 512) {
      // Many rows start with the rest: their ends in A, a miss or two each, would cost
      // more than one pass over A's texts, which finds the rows whose text ends with the
      // first k bytes as those whose NUL follows them.
      TBits endsInAll(before.size(), 0);
      FindInRowsInOrder(A, head.data(), head.size(), Rows, endsInAll);
      for (size_t w = 0; w < before.size(); ++w) Out[w] |= before[w] & endsInAll[w];
      continue;
    }
    rows.clear();
    for (size_t w = 0; w < before.size(); ++w)
      for (uint64_t bits = before[w]; bits; bits &= bits - 1)
        rows.push_back(static_cast<uint32_t>(w * 64 + static_cast<size_t>(__builtin_ctzll(bits))));
    // Where each of those rows' text in A ends, then whether it ends with the first k
    // bytes, in two passes: the rows follow no pattern, so each place and byte read is
    // mostly a miss, which the processor waits on many at a time when no branch on one
    // stands before the next. Between the first and the last row a text ends at the NUL
    // before the next one's, and one shorter than k bytes meets the NUL before it, which
    // Lit does not hold; the first and last rows' lengths are read, 0 for one too short
    // (no text ends before k bytes).
    ends.resize(rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
      const uint32_t r = rows[i];
      ends[i] = r > 0 && r + 1 < Rows ? aOff[r + 1] - 1 : aLen[r] < k ? 0 : aOff[r] + aLen[r];
    }
    for (size_t i = 0; i < rows.size(); ++i) {
      const char* end = aBytes + ends[i];
      if (ends[i] < k || end[-1] != Lit[k - 1]) continue;
      size_t j = 2;
      while (j <= k && end[-static_cast<ptrdiff_t>(j)] == Lit[k - j]) ++j;
      if (j > k) SetBit(Out, rows[i]);
    }
  }
}

// The rows where a LIKE of the lowered pattern P on Cols joined (one column or two) holds,
// read from the columns' own texts, their letters folded to Cases (see InPlaceCases); the
// rows of N rows. Rows in Known are not searched (their bits say nothing).
TBits SearchInPlace(const std::vector<const TColumnData*>& Cols, int Cases, std::string P, size_t N,
                    const TBits& Known) {
  const bool capitals = !(Cases & TColumnData::kNoCapitals);
  // The letters and digits of the text: a column whose texts hold none of one is not
  // searched.
  const uint64_t needed = HeldKinds(P.data(), P.size());
  FoldAscii(P, capitals);
  TBits out((N + 63) / 64, 0);
  auto present = [&](size_t r) {
    for (const TColumnData* c : Cols)
      if (c->Class[r] == SQLITE_NULL) return false;
    return true;
  };
  auto laid = [&](size_t r) {
    for (const TColumnData* c : Cols)
      if (c->Off[r] >= c->Laid) return false;
    return true;
  };
  // The joined text of a row as LIKE reads it: up to its first NUL, its letters folded.
  std::string room;
  auto text = [&](size_t r) -> std::string_view {
    if (Cols.size() == 1 && laid(r)) return {Cols[0]->Bytes.data() + Cols[0]->Off[r], Cols[0]->LenOf(r)};
    room.clear();
    for (const TColumnData* c : Cols) room.append(c->Bytes, c->Off[r], c->LenOf(r));
    room.resize(std::min(room.size(), room.find('\0')));
    FoldAscii(room, capitals);
    return room;
  };
  const bool substring =
      P.size() >= 3 && P.front() == '%' && P.back() == '%' && P.find_first_of("%_", 1) == P.size() - 1;
  if (P.find_first_not_of('%') == std::string::npos || !substring) {
    const bool all = !substring;
    for (size_t r = 0; r < N; ++r) {
      if (!present(r)) continue;
      const std::string_view t = all ? text(r) : std::string_view();
      if (!all || LikeMatch(t.data(), t.size(), P.data(), P.size())) SetBit(out, r);
    }
    return out;
  }
  const char* lit = P.data() + 1;
  const size_t m = P.size() - 2;
  size_t written = 0;
  uint64_t held = 0;
  for (const TColumnData* col : Cols) {
    written += col->Written;
    held |= col->laidKinds;
  }
  // A letter or digit none of the texts holds: no row is found, joined texts neither.
  if (!written && (needed & ~held)) return out;
  // Each column's texts laid in order; a row the first column has is not looked for in
  // the second.
  TBits skip;
  for (const TColumnData* col : Cols) {
    if (needed & ~col->laidKinds) continue;
    if (skip.empty()) {
      FindInLaidTexts(*col, lit, m, N, Known, out);
    } else {
      for (size_t w = 0; w < skip.size(); ++w) skip[w] = Known[w] | out[w];
      FindInLaidTexts(*col, lit, m, N, skip, out);
    }
    skip.resize(out.size());
  }
  // One column laid out whole: every row found is found. So too for the rows of two
  // columns whose texts lie in row order, which no Null leaves out, when no text can lie
  // across them.
  if (Cols.size() == 1 && !written) return out;
  const bool across = Cols.size() == 2 && m > 1 && !(needed & ~(Cols[0]->laidKinds | Cols[1]->laidKinds));
  // The rows laid in order in every column are looked at only for a text across the two.
  size_t from = N;
  for (const TColumnData* c : Cols) from = std::min(from, c->RowsInOrder());
  if (across && from) FindAcrossInOrder(*Cols[0], *Cols[1], lit, m, from, Known, out);
  // The rows not known, word by word: every one is looked at, so the columns are read
  // through plain pointers rather than looked up row by row.
  const TColumnData& a = *Cols[0];
  const TColumnData* b = Cols.size() == 2 ? Cols[1] : nullptr;
  const uint8_t *aClass = a.Class.data(), *bClass = b ? b->Class.data() : nullptr;
  const uint32_t* aOff = a.Off.data();
  const uint32_t* bOff = b ? b->Off.data() : nullptr;
  const auto aLen = a.Lens(), bLen = b ? b->Lens() : TColumnData::TLens();
  const char *aBytes = a.Bytes.data(), *bBytes = b ? b->Bytes.data() : nullptr;
  const size_t aLaid = a.Laid, bLaid = b ? b->Laid : 0;
  // A text across the two, its head ending the first and its tail starting the second,
  // starts the second with a byte of the text after its first.
  bool tailStarts[256] = {};
  for (size_t k = 1; across && k < m; ++k) tailStarts[static_cast<unsigned char>(lit[k])] = true;
  for (size_t w = from / 64; w < out.size(); ++w) {
    uint64_t bits = ~Known[w];
    if (w == from / 64) bits &= ~uint64_t(0) << (from % 64);
    if (w + 1 == out.size() && N % 64) bits &= (uint64_t(1) << (N % 64)) - 1;
    for (; bits; bits &= bits - 1) {
      const size_t r = w * 64 + static_cast<size_t>(__builtin_ctzll(bits));
      const uint64_t bit = uint64_t(1) << (r & 63);
      if (aClass[r] == SQLITE_NULL || (b && bClass[r] == SQLITE_NULL)) {
        // Joined with a Null, a text is Null.
        out[w] &= ~bit;
      } else if (aOff[r] >= aLaid || (b && bOff[r] >= bLaid)) {
        // A row written since, read whole.
        const std::string_view t = text(r);
        if (FindText(t.data(), t.size(), lit, m)) out[w] |= bit;
        else out[w] &= ~bit;
      } else if (across && !(out[w] & bit) && bLen[r] && tailStarts[static_cast<unsigned char>(bBytes[bOff[r]])]) {
        const char* head = aBytes + aOff[r] + aLen[r];
        const char* tail = bBytes + bOff[r];
        for (size_t k = 1; k < m; ++k)
          if (aLen[r] >= k && bLen[r] >= m - k && head[-1] == lit[k - 1] && tail[0] == lit[k] &&
              memcmp(head - k, lit, k) == 0 && memcmp(tail, lit + k, m - k) == 0) {
            out[w] |= bit;
            break;
          }
      }
    }
  }
  return out;
}

// The rows where the condition holds. Rows in Known (an enclosing OR has them already)
// may be left out.
TBits Evaluate(const TCond& c, TData& d, const TBits& known) {
  const size_t n = d.Rows();
  const size_t words = (n + 63) / 64;
  if (c.Kind == TCond::kOr) {
    TBits acc(words, 0), skip = known;
    for (const TCond& k : c.Kids) {
      const TBits b = Evaluate(k, d, skip);
      for (size_t w = 0; w < words; ++w) {
        acc[w] |= b[w];
        skip[w] |= b[w];
      }
    }
    return acc;
  }
  if (c.Kind == TCond::kAnd) {
    TBits acc = Evaluate(c.Kids[0], d, known);
    for (size_t k = 1; k < c.Kids.size(); ++k) {
      const TBits b = Evaluate(c.Kids[k], d, known);
      for (size_t w = 0; w < words; ++w) acc[w] &= b[w];
    }
    return acc;
  }
  TBits out(words, 0);
  // The condition holds of the rows found without it, a part of those it holds of: it
  // joins its tests with AND and OR alone.
  if (TestsUnread(c, d)) return out;
  const size_t open = 64 * known.size() - BitsSet(known.data(), known.size());
  auto each = [&](auto&& test) {
    for (size_t r = 0; r < n; ++r)
      if (!GetBit(known, r) && test(r)) SetBit(out, r);
  };
  if (c.Kind == TCond::kEq) {
    const TColumnData& col = d.Cols[static_cast<size_t>(c.Cols[0])];
    each([&](size_t r) { return Equal(col, r, c.Text); });
    return out;
  }
  if (c.Cols.size() <= 2 && !d.HasHay(c.Cols)) {
    std::vector<const TColumnData*> cols;
    int cases = TColumnData::kNoCapitals | TColumnData::kNoSmallLetters;
    for (int k : c.Cols) {
      cols.push_back(&d.Cols[static_cast<size_t>(k)]);
      cases &= cols.back()->InPlaceCases();
    }
    if (cases) return SearchInPlace(cols, cases, c.Text, n, known);
  }
  const THay& h = d.Hay(c.Cols);
  const std::string& p = c.Text;
  const bool allPercent = p.find_first_not_of('%') == std::string::npos;
  const bool substring =
      p.size() >= 3 && p.front() == '%' && p.back() == '%' && p.find_first_of("%_", 1) == p.size() - 1;
  const char* base = h.Bytes.data();
  // The rows that hold every letter and digit of a plain text: all of them hold a text
  // of one such character, only they can hold a longer one.
  uint64_t kinds = substring ? HeldKinds(p.data() + 1, p.size() - 2) : 0;
  TBits held;
  size_t heldCount = 0;
  if (kinds) {
    held.resize(words);
    for (size_t w = 0; w < words; ++w) held[w] = ~known[w];
    for (; kinds; kinds &= kinds - 1) {
      const TBits& rows = h.Holds[__builtin_ctzll(kinds)];
      for (size_t w = 0; w < words; ++w) held[w] &= rows[w];
    }
    for (uint64_t w : held) heldCount += static_cast<size_t>(__builtin_popcountll(w));
  }
  if (allPercent) {
    for (size_t w = 0; w < words; ++w) out[w] = ~h.Null[w];
  } else if (!held.empty() && p.size() == 3) {
    out.swap(held);
  } else if (!held.empty() && heldCount <= open / 4) {
    for (size_t w = 0; w < words; ++w)
      for (uint64_t bits = held[w]; bits; bits &= bits - 1) {
        const size_t r = w * 64 + static_cast<size_t>(__builtin_ctzll(bits));
        size_t size;
        const char* text = h.TextOf(r, size);
        if (FindText(text, size, p.data() + 1, p.size() - 2)) SetBit(out, r);
      }
  } else if (substring && open > n / 16) {
    // One search through all slots; a slot found is left at once.
    const char* end = base + h.Bytes.size();
    const char* lit = p.data() + 1;
    const size_t litLen = p.size() - 2;
    const char* at = base;
    size_t k = 0;
    while (at < end) {
      const char* f = FindText(at, static_cast<size_t>(end - at), lit, litLen);
      if (!f) break;
      const size_t pos = static_cast<size_t>(f - base);
      // Hits come in order: the slot is found by stepping on, or by halving when far.
      size_t steps = 0;
      while (h.Start[k + 1] <= pos && ++steps < 8) ++k;
      if (h.Start[k + 1] <= pos)
        k = static_cast<size_t>(std::upper_bound(h.Start.begin() + static_cast<long>(k), h.Start.end(), pos) -
                                h.Start.begin()) -
            1;
      if (h.RowAt[k] != kDeadSlot) SetBit(out, h.RowAt[k]);
      at = base + h.Start[k + 1];
    }
  } else if (substring) {
    each([&](size_t r) {
      size_t size;
      const char* text = h.TextOf(r, size);
      return FindText(text, size, p.data() + 1, p.size() - 2) != nullptr;
    });
  } else {
    each([&](size_t r) {
      size_t size;
      const char* text = h.TextOf(r, size);
      return !GetBit(h.Null, r) && LikeMatch(text, size, p.data(), p.size());
    });
  }
  if (n % 64) out.back() &= (uint64_t(1) << (n % 64)) - 1;
  return out;
}

}  // namespace

void TTableCache::SetNarrowSteps(bool Narrow) { g_narrowSteps = Narrow; }

bool TTableCache::Serve(const std::string& Sql, const std::vector<TOutColumn>& Columns, TServedRows& Result,
                        bool* Unread, const TVersions* Versions, bool* InPart) {
  if (disabled_ || Columns.empty()) return false;
  // Inside a transaction a rollback would undo what the copy already took in.
  if (!sqlite3_get_autocommit(db_)) return false;
  std::vector<TTok> toks;
  if (!Lex(Sql, toks)) return false;
  TSelect q;
  if (!TParser(std::move(toks)).Parse(q)) return false;
  const std::string& table = Columns[0].Table;
  for (const TOutColumn& c : Columns)
    if (c.Database != "main" || c.Table != table || c.Column.empty()) return false;
  if (!SameName(q.Table, table)) return false;
  if (!CheckVersions(Versions)) return false;
  TTable* t = TableOf(table);
  if (!t) return false;
  if (!t->Data) TakeReadAhead(*t);

  const std::vector<TColumnData>& described = t->Described;
  auto indexOf = [&](const std::string& name) {
    for (size_t k = 0; k < described.size(); ++k)
      if (SameName(described[k].Name, name)) return static_cast<int>(k);
    return -1;
  };
  std::vector<int> need, outCols, tested;
  if (q.HasWhere && !Names(q.Where, described, tested)) return false;
  need = tested;
  for (TOrderTerm& o : q.Order) {
    o.Col = indexOf(o.Name);
    if (o.Col < 0) return false;
    need.push_back(o.Col);
    // A result column of that name would be what ORDER BY means.
    for (const TOutColumn& out : Columns)
      if (SameName(out.Name, o.Name) && !SameName(out.Column, described[static_cast<size_t>(o.Col)].Name)) return false;
  }
  for (const TOutColumn& c : Columns) {
    const int i = indexOf(c.Column);
    if (i < 0) return false;
    outCols.push_back(i);
    need.push_back(i);
  }
  for (const std::vector<int>& index : t->Indexes) {
    bool covers = true;
    for (int c : need)
      covers = covers && (c == t->RowIdColumn || std::find(index.begin(), index.end(), c) != index.end());
    if (covers) return false;
  }
  // DISTINCT of one column, alone: the first row of each value, in the table's order.
  if (q.Distinct && (q.HasWhere || !q.Order.empty() || Columns.size() != 1)) return false;
  // A list of one column's values asked for before the table is read (the start-up's
  // groups) is SQLite's: read for it, the table would be read again for the search that
  // follows with its further columns.
  if (q.Distinct && !t->Data) return false;
  // A caller that takes an answer in part does not wait for columns still read apart
  // that the condition alone tests: they are left out of the search.
  if (InPart && t->Apart && t->Data && !t->Apart->Ended.WaitFor(std::chrono::milliseconds(0))) {
    std::vector<int> left;
    for (const int c : tested)
      if (LeftToTheReading(*t, c, need, tested)) left.push_back(c);
    std::erase_if(need, [&](int c) { return std::find(left.begin(), left.end(), c) != left.end(); });
  }
  // Taken as soon as they are there, by whatever search comes first (the start's own, as
  // a rule), so that the first key does not take them.
  if (t->Apart && t->Data &&
      (t->Apart->Ended.WaitFor(std::chrono::milliseconds(0)) ||
       std::any_of(need.begin(), need.end(), [&](int c) { return !t->Data->Cols[static_cast<size_t>(c)].Loaded; })))
    TakeApart(*t);
  if (Unread) {
    bool loaded = t->Data != nullptr;
    for (int c : need) loaded = loaded && t->Data->Cols[static_cast<size_t>(c)].Loaded;
    if (!loaded) {
      *Unread = true;
      return false;
    }
  }
  if (!Need(*t, need)) return false;
  TData& d = *t->Data;

  if (q.HasWhere && !Answerable(q.Where, d, false)) return false;
  for (const TOrderTerm& o : q.Order) {
    const TColumnData& col = d.Cols[static_cast<size_t>(o.Col)];
    // Texts, or whole numbers, with Nulls: other mixes SQLite orders by other rules.
    const bool texts = col.Ints == 0;
    const bool numbers = col.Texts == 0;
    if (col.Reals || col.Blobs || !(texts || numbers)) return false;
  }
  for (size_t i = 0; i < Columns.size(); ++i) {
    const TColumnData& col = d.Cols[static_cast<size_t>(outCols[i])];
    const unsigned classes = Columns[i].Classes;
    auto held = [&](size_t count, int cls) { return count == 0 || (classes & (1u << cls)) != 0; };
    if (!held(col.Ints, SQLITE_INTEGER) || !held(col.Reals, SQLITE_FLOAT) || !held(col.Texts, SQLITE_TEXT) ||
        !held(col.Blobs, SQLITE_BLOB) || (Columns[i].Narrow && col.WideInts))
      return false;
  }

  const size_t n = d.Rows();
  TBits hit;
  if (q.HasWhere) hit = Evaluate(q.Where, d, TBits((n + 63) / 64, 0));
  else hit.assign((n + 63) / 64, ~uint64_t(0));
  Result.Rows.clear();
  if (q.Distinct) {
    const TColumnData& col = d.Cols[static_cast<size_t>(outCols[0])];
    if (col.Ints || col.Reals || col.Blobs ||
        !(SameAscii(col.Collation, "NOCASE") || SameAscii(col.Collation, "RTRIM") ||
          SameAscii(col.Collation, "BINARY")))
      return false;
    Result.Rows = d.FirstRowsOf(outCols[0]);
  } else {
    const size_t found = BitsSet(hit.data(), hit.size());
    Result.Rows.reserve(found);
    auto take = [&](uint32_t r) {
      if (d.Live[r] && GetBit(hit, r)) Result.Rows.push_back(r);
    };
    // Ordered first by the row id, which no two rows share, the rows follow their row ids
    // and the later terms never decide: no keys to build.
    const bool byRowId = !q.Order.empty() && t->RowIdColumn >= 0 && q.Order[0].Col == t->RowIdColumn;
    // Every row found (a text every row holds), none dead: the order kept is the answer.
    bool everyRow = !q.HasWhere;
    if (!everyRow && found >= n) {
      everyRow = true;
      for (size_t w = 0; w < n / 64 && everyRow; ++w) everyRow = hit[w] == ~uint64_t(0);
      if (n % 64) everyRow = everyRow && (~hit[n / 64] & ((uint64_t(1) << (n % 64)) - 1)) == 0;
    }
    if (!q.Order.empty() && !byRowId && everyRow && d.Dead == 0) {
      Result.Rows = d.Order(q.Order);
    } else if (!q.Order.empty() && !byRowId && found == 0) {
      // Nothing to place. A search that finds nothing is how a program prepares the
      // search while the user looks: the order is made with it, and its places for the
      // next search that finds a few in an idle piece of their own. Made here, they made
      // that piece half as long again, and a key typed during it waited for them.
      d.PlaceWhenIdle(q.Order);
    } else if (!q.Order.empty() && !byRowId && found < n / 8) {
      // Few found: each marked at its place in the order, and the places marked read in
      // turn, rather than the whole order walked for them. Each step reads the places of
      // all the rows at once, as they are mostly out of the caches by the next key.
      TData::TOrder& byTerms = d.OrderOf(q.Order);
      const std::vector<uint32_t>& order = byTerms.Rows;
      const auto& places = TData::PlacesIn(byTerms);
      std::vector<uint32_t>& rows = Result.Rows;
      for (size_t w = 0; w < hit.size(); ++w)
        for (uint64_t bits = hit[w]; bits; bits &= bits - 1) {
          const size_t r = w * 64 + static_cast<size_t>(__builtin_ctzll(bits));
          if (r < n) rows.push_back(static_cast<uint32_t>(r));
        }
      for (uint32_t r : rows) __builtin_prefetch(&places[r]);
      TBits marked(hit.size(), 0);
      for (uint32_t& r : rows) r = places[r];
      // Every row has a place (the order holds each row once); bounded all the same, as the
      // places are not cleared before they are set.
      for (uint32_t p : rows)
        if (p < n) SetBit(marked, p);
      size_t kept = 0;
      for (size_t w = 0; w < marked.size(); ++w)
        for (uint64_t bits = marked[w]; bits; bits &= bits - 1)
          rows[kept++] = static_cast<uint32_t>(w * 64 + static_cast<size_t>(__builtin_ctzll(bits)));
      for (size_t i = 0; i < kept; ++i) __builtin_prefetch(&order[rows[i]]);
      for (size_t i = 0; i < kept; ++i) rows[i] = order[rows[i]];
      rows.resize(kept);
      rows.erase(std::remove_if(rows.begin(), rows.end(), [&](uint32_t r) { return !d.Live[r]; }), rows.end());
    } else if (!q.Order.empty() && !byRowId) {
      // The whole order is walked to keep it, a row a step without a branch on whether it
      // was found, as the rows found among the rest follow no pattern; a dead row found
      // is dropped after.
      Result.Rows.resize(found + 1);
      uint32_t* rows = Result.Rows.data();
      const uint64_t* bits = hit.data();
      size_t kept = 0;
      for (uint32_t r : d.Order(q.Order)) {
        rows[kept] = r;
        kept += (bits[r >> 6] >> (r & 63)) & 1;
      }
      Result.Rows.resize(kept);
      Result.Rows.erase(std::remove_if(Result.Rows.begin(), Result.Rows.end(), [&](uint32_t r) { return !d.Live[r]; }),
                        Result.Rows.end());
    } else {
      d.EachRowById(byRowId && q.Order[0].Desc, take);
    }
  }
  if (!t->Readers || t->Readers->Data != t->Data) {
    t->Readers = std::make_shared<TReaders>();
    t->Readers->Data = t->Data;
  }
  Result.Values.clear();
  for (size_t i = 0; i < Columns.size(); ++i) {
    const std::shared_ptr<TColumnForm>& f = d.Form(outCols[i], Columns[i].Form, Columns[i].Convert, Columns[i].Text);
    std::vector<std::shared_ptr<TColumnForm>>& handed = t->Readers->Forms;
    if (std::find(handed.begin(), handed.end(), f) == handed.end()) handed.push_back(f);
    Result.Values.push_back(f.get());
  }
  Result.RowIds = d.RowIds.data();
  Result.Keep = t->Readers;
  ++served_;
  PrepareApart(*t);
  if (InPart)
    *InPart = std::any_of(tested.begin(), tested.end(), [&](int c) { return !d.Cols[static_cast<size_t>(c)].Loaded; });
  return true;
}

bool TTableCache::LeftToTheReading(const TTable& t, int Column, const std::vector<int>& Need,
                                   const std::vector<int>& Tested) {
  const std::vector<int>& apart = t.Apart->Cols;
  // Tested by the condition and nowhere else: each test of it then finds no row.
  return !t.Data->Cols[static_cast<size_t>(Column)].Loaded &&
         std::find(apart.begin(), apart.end(), Column) != apart.end() &&
         std::count(Need.begin(), Need.end(), Column) == std::count(Tested.begin(), Tested.end(), Column);
}

namespace {

// Fewer rows are told of on the searching thread, when first asked.
constexpr size_t kPreparedApart = 16384;

}  // namespace

void TTableCache::PrepareApart(TTable& t) {
  if (t.Preparing.joinable() || !t.Data || t.Data->Rows() < kPreparedApart) return;
  auto searched = [](const TColumnData& col) { return col.Texts && !col.Blobs; };
  std::vector<int> cols;
  for (size_t c = 0; c < t.Data->Cols.size(); ++c) {
    const TColumnData& col = t.Data->Cols[c];
    if (col.Loaded &&
        (col.laidTexts == TColumnData::kNotCounted || (searched(col) && (col.laidCases < 0 || col.badText < 0))))
      cols.push_back(static_cast<int>(c));
  }
  // The cores asked after the columns: asked of the system, on every search of a table
  // whose columns were told long ago.
  if (cols.empty() || UsableCores() < 2) return;
  TData* d = t.Data.get();
  try {
    t.Preparing = std::thread([d, cols, searched] {
      for (const int c : cols) {
        TColumnData& col = d->Cols[static_cast<size_t>(c)];
        // Counted here, not by the first write, which would count every row of each column.
        if (col.laidTexts == TColumnData::kNotCounted) col.laidTexts = TColumnData::TextsOf(col.Class);
        if (!searched(col)) continue;
        col.BadText(d->Live);
        col.InPlaceCases();
      }
    });
  } catch (const std::system_error&) {
    return;  // found when asked
  }
  t.PreparingData = t.Data;
  t.PreparingCols = std::move(cols);
  t.PreparingProcess = getpid();
}

// ---------------------------------------------------------------------------------
// Reading ahead

namespace {

// What tells a database file's state: the file itself, its size and time, and the
// header's change counter and schema cookie, which every commit of a rollback journal
// moves. Empty when the file cannot be read, or keeps a write-ahead log, whose commits
// the header does not show.
std::string DatabaseFileMark(int Fd) {
  struct stat st {};
  unsigned char header[100];
  if (fstat(Fd, &st) != 0 || pread(Fd, header, sizeof header, 0) != static_cast<ssize_t>(sizeof header) ||
      header[18] != 1 || header[19] != 1)
    return std::string();
  std::string mark = std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino) + ":" + std::to_string(st.st_size) +
                     ":" + std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec) + ":";
  mark.append(reinterpret_cast<const char*>(header + 24), 4);
  mark.append(reinterpret_cast<const char*>(header + 40), 4);
  return mark;
}

std::string DatabaseFileMark(const char* Path) {
  const int fd = open(Path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::string();
  std::string mark = DatabaseFileMark(fd);
  close(fd);
  return mark;
}

std::unique_ptr<TTableCache::TTable::TApart> StartReadingApart(sqlite3* Db, std::shared_ptr<TTableCache::TTable> Shape,
                                                               const std::string& Mark, const std::vector<int>& Cols);

// What a reader of some of Table's columns needs of it, its own, as the table may not
// outlive the reading.
std::shared_ptr<TTableCache::TTable> ShapeOf(const TTableCache::TTable& Table) {
  auto shape = std::make_shared<TTableCache::TTable>();
  shape->Name = Table.Name;
  shape->RowIdName = Table.RowIdName;
  shape->Described = Table.Described;
  return shape;
}

struct TReadAheadState {
  std::string File, Table;
  std::thread Reader;
  std::string Mark;    // the file's when the reading began
  uint64_t Ranks = 0;  // the text order's changes then
  // Written by the reader before Ready is set, read once it is.
  std::unique_ptr<TTableCache::TTable> Read;
  // The columns of SmallTableColumns a large table's reading left out, and their
  // reading beside it (null when it did not start).
  std::vector<int> LeftOut;
  std::unique_ptr<TTableCache::TTable::TApart> Apart;
  // What that reading needs, told by the reader under ApartLock as soon as it knows the
  // columns left out: the reading is started by the search that waits for the rows, on the
  // core it leaves idle meanwhile (started beside the reading ahead at once, it took its
  // share of the cores from the start's own work and the reading ahead, and the start's
  // wait grew longer), as soon as both are there: the search waits (Waited), and the
  // reader told. (Started only by the search, it began once the rows were read when the
  // reader told after the search began to wait, as a book read from the disk has it, and
  // the first key waited for the whole reading.)
  sqlite3* ApartDb = nullptr;
  std::shared_ptr<TTableCache::TTable> ApartShape;
  bool Waited = false;
  std::mutex ApartLock;
  // Set by the reader once its rows are there (or not to be had); it then lets its
  // connection go.
  TLatch Ready;
  // Starts the reading apart once the search waits and the reader told what it needs;
  // Waits: called by the search as it begins to wait.
  void StartApart(bool Waits = false) {
    std::lock_guard<std::mutex> hold(ApartLock);
    Waited = Waited || Waits;
    if (Waited && ApartDb && !Apart)
      Apart = StartReadingApart(std::exchange(ApartDb, nullptr), ApartShape, Mark, LeftOut);
  }
  // The process that started Reader: a child forked meanwhile has no such thread, and a
  // thread of its own may have the same handle, so it never joins it.
  pid_t ReaderProcess = getpid();
  ~TReadAheadState() {
    if (ReaderProcess != getpid()) {
      // Kept, as the child's own thread may be, where the leak checker sees it held.
      static auto* kept = new std::vector<std::thread*>;
      if (Reader.joinable()) kept->push_back(new std::thread(std::move(Reader)));
      return;
    }
    if (Reader.joinable()) Reader.join();
    // A reading apart never started.
    sqlite3_close(ApartDb);
  }
};

std::mutex g_readAheadLock;
int g_readAheadsTaken = 0;
std::unique_ptr<TReadAheadState> g_readAhead;
// A reading whose rows were taken, still letting its connection and rows go: joined
// by the next reading ahead or when the program ends, not by the search that took them.
std::unique_ptr<TReadAheadState> g_readAheadEnding;

std::unique_ptr<TReadAheadState> TakeReadAheadState() {
  std::lock_guard<std::mutex> hold(g_readAheadLock);
  return std::move(g_readAhead);
}

// A single value of a statement's one row.
bool ReadAheadInt(sqlite3* db, const std::string& Sql, int64_t& Value) {
  TStmtGuard q;
  if (sqlite3_prepare_v2(db, Sql.c_str(), -1, &q.st, nullptr) != SQLITE_OK || sqlite3_step(q.st) != SQLITE_ROW ||
      sqlite3_column_type(q.st, 0) != SQLITE_INTEGER)
    return false;
  Value = sqlite3_column_int64(q.st, 0);
  return true;
}

// Holds the readings apart back before they end while a test holds it.
class THold {
 public:
  void Set(bool Held) {
    {
      std::lock_guard<std::mutex> hold(lock_);
      held_ = Held;
    }
    changed_.notify_all();
  }
  void Pass() {
    std::unique_lock<std::mutex> hold(lock_);
    changed_.wait(hold, [this] { return !held_; });
  }

 private:
  std::mutex lock_;
  std::condition_variable changed_;
  bool held_ = false;
};
THold g_apartHold;

// Starts reading the columns Cols of the table Shape describes (see ShapeOf) on a thread
// of its own, through Db (read-only, the reader's to close), with the rows of the file as
// Mark tells it; null when no thread starts.
std::unique_ptr<TTableCache::TTable::TApart> StartReadingApart(sqlite3* Db, std::shared_ptr<TTableCache::TTable> Shape,
                                                               const std::string& Mark, const std::vector<int>& Cols) {
  auto apart = std::make_unique<TTableCache::TTable::TApart>();
  apart->Mark = Mark;
  apart->Cols = Cols;
  TTableCache::TTable::TApart& a = *apart;
  try {
    a.Reader = std::thread([&a, Db, shape = std::move(Shape)] {
      // A few pages, each read once (as the reading ahead reads them).
      sqlite3_exec(Db, "PRAGMA cache_size=-256", nullptr, nullptr, nullptr);
      try {
        std::shared_ptr<TData> d = Load(Db, *shape, a.Cols, true);
        // What the first search of each column asks of its texts, told here too.
        if (d)
          for (const int c : a.Cols) {
            TColumnData& col = d->Cols[static_cast<size_t>(c)];
            col.laidTexts = TColumnData::TextsOf(col.Class);
            col.InPlaceCases();
          }
        a.Read = std::move(d);
      } catch (const std::bad_alloc&) {
        a.Read.reset();
      }
      sqlite3_close(Db);
      g_apartHold.Pass();
      a.Ended.Set();
    });
  } catch (const std::system_error&) {
    sqlite3_close(Db);
    return nullptr;
  }
  return apart;
}

// On the reader's thread: the connection was opened by the caller, so that the file may
// take another name meanwhile. The table is read in one pass, in the order of its row
// ids, into the copy that is taken as it is: rows read in parts side by side had to be
// joined into one copy, which cost the start a second copy of every text (in memory first
// touched, dear) and more processor time than the parts saved in waiting.
void ReadTableOnItsOwn(TReadAheadState& State, sqlite3* Db, sqlite3* ApartDb, const std::vector<std::string>& Names,
                       const std::string& NamesSql, const std::vector<std::string>& OrderBy,
                       const std::vector<std::string>& Distinct, const std::vector<std::string>& SmallTableColumns) {
  // Closed here unless handed on (it is then null).
  auto closeApartDb = Finally([&] { sqlite3_close(ApartDb); });
  auto t = std::make_unique<TTableCache::TTable>();
  t->Name = State.Table;
  // The text tables the order keys need are built meanwhile, not by the keying while the
  // rows wait for them.
  std::thread tables;
  try {
    tables = std::thread([] { PrepareTextTables(); });
  } catch (const std::system_error&) {}
  struct TJoin {
    std::thread& Thread;
    ~TJoin() {
      if (Thread.joinable()) Thread.join();
    }
  } joinTables{tables};
  // A few pages, used again and again: each page is read once, and a page cache filled
  // would take its memory from the allocator for nothing. (Set here: the setting reads the
  // schema, which the caller does not wait for.)
  sqlite3_exec(Db, "PRAGMA cache_size=-256", nullptr, nullptr, nullptr);
  if (Describe(Db, *t)) {
    std::vector<std::string> names = Names;
    if (!NamesSql.empty()) {
      TStmtGuard q;
      if (sqlite3_prepare_v2(Db, NamesSql.c_str(), -1, &q.st, nullptr) == SQLITE_OK)
        while (sqlite3_step(q.st) == SQLITE_ROW)
          if (const auto* n = reinterpret_cast<const char*>(sqlite3_column_text(q.st, 0))) names.emplace_back(n);
    }
    // Each column once, in the order first named.
    auto columnsNamed = [&](const std::vector<std::string>& Wanted) {
      std::vector<int> found;
      for (const std::string& name : Wanted)
        for (size_t k = 0; k < t->Described.size(); ++k)
          if (SameName(t->Described[k].Name, name) &&
              std::find(found.begin(), found.end(), static_cast<int>(k)) == found.end())
            found.push_back(static_cast<int>(k));
      return found;
    };
    std::vector<int> cols = columnsNamed(names);
    const std::vector<int> orderCols = columnsNamed(OrderBy);
    const std::vector<int> distinctCols = columnsNamed(Distinct);
    cols.insert(cols.end(), orderCols.begin(), orderCols.end());
    cols.insert(cols.end(), distinctCols.begin(), distinctCols.end());
    int64_t lo = 0, hi = 0;
    const std::string from = " FROM main." + QuoteName(t->Name);
    if (ReadAheadInt(Db, "SELECT min(" + t->RowIdName + ")" + from, lo) &&
        ReadAheadInt(Db, "SELECT max(" + t->RowIdName + ")" + from, hi) && hi - lo < TTableCache::kSmallTableRows) {
      const std::vector<int> more = columnsNamed(SmallTableColumns);
      cols.insert(cols.end(), more.begin(), more.end());
    } else {
      for (const int c : columnsNamed(SmallTableColumns))
        if (std::find(cols.begin(), cols.end(), c) == cols.end()) State.LeftOut.push_back(c);
      // Read while the start waits for these rows (see ApartDb): read once they were
      // taken, they were still being read when the list appeared, and the first key waited
      // for them.
      if (!State.LeftOut.empty() && ApartDb) {
        std::shared_ptr<TTableCache::TTable> shape = ShapeOf(*t);
        {
          std::lock_guard<std::mutex> hold(State.ApartLock);
          State.ApartDb = std::exchange(ApartDb, nullptr);
          State.ApartShape = std::move(shape);
        }
        State.StartApart();
      }
    }
    std::sort(cols.begin(), cols.end());
    cols.erase(std::unique(cols.begin(), cols.end()), cols.end());
    // Memory that runs out leaves the table to the connection, as any failed reading.
    try {
      // The texts are checked beside the orders (below).
      std::shared_ptr<TData> d = cols.empty() ? nullptr : Load(Db, *t, cols);
      if (d) {
        // The orders' keys are made half here and half beside; then, while the orders are
        // sorted, the thread beside finds the first rows of each value and tells whether
        // the texts are UTF-8, column by column, and this one takes the columns left once
        // it sorted: on the core the start leaves idle as it waits for these rows (they
        // read the rows alone, and each keeps what it makes apart). Rows out of the order
        // of their ids are listed when asked.
        const auto n = static_cast<uint32_t>(d->Rows());
        const uint32_t half = n / 2;
        auto termOf = [&](size_t o) { return TOrderTerm{std::string(), orderCols[o], false}; };
        std::vector<TData::TPrefixes> prefixes(orderCols.size());
        std::vector<std::array<std::array<uint32_t, 256>, 8>> laterCounts(orderCols.size());
        for (TData::TPrefixes& p : prefixes) p.Of.resize(n);
        std::atomic<bool> failed{false};
        TLatch halves;
        auto laterHalves = [&] {
          try {
            for (size_t o = 0; o < orderCols.size(); ++o)
              d->MakePrefixes(termOf(o), half, n, prefixes[o].Of.data(), laterCounts[o]);
          } catch (const std::bad_alloc&) {
            failed = true;
          }
        };
        // The first rows (one piece of work), then each column's texts, each taken once.
        std::atomic<size_t> nextPiece{0};
        auto pieces = [&] {
          for (size_t i; (i = nextPiece++) <= cols.size();) {
            if (i > 0) {
              d->Cols[static_cast<size_t>(cols[i - 1])].CheckTexts(d->Live);
              continue;
            }
            try {
              for (size_t v = 0; v < distinctCols.size() && d->Sorted; ++v) d->FirstRowsOf(distinctCols[v]);
            } catch (const std::bad_alloc&) {
              failed = true;
            }
          }
        };
        std::thread beside;
        TJoin joinBeside{beside};
        if (!orderCols.empty()) {
          try {
            beside = std::thread([&] {
              laterHalves();
              halves.Set();
              pieces();
            });
          } catch (const std::system_error&) {}
        }
        for (size_t o = 0; o < orderCols.size(); ++o)
          d->MakePrefixes(termOf(o), 0, half, prefixes[o].Of.data(), prefixes[o].Counts);
        if (beside.joinable()) halves.Wait();
        else laterHalves();
        if (failed) throw std::bad_alloc();
        for (size_t o = 0; o < orderCols.size(); ++o) {
          for (size_t b = 0; b < 8; ++b)
            for (size_t v = 0; v < 256; ++v) prefixes[o].Counts[b][v] += laterCounts[o][b][v];
          d->Order({termOf(o)}, &prefixes[o]);
          prefixes[o] = TData::TPrefixes();
        }
        pieces();
        if (beside.joinable()) beside.join();
        if (failed) throw std::bad_alloc();
        t->Data = std::move(d);
        t->Wanted = cols;
      }
    } catch (const std::bad_alloc&) {
      t->Data.reset();
    }
  }
  // Whether the file changed meanwhile is asked when the rows are taken: a commit since
  // the reading began moves the mark.
  if (t->Data) State.Read = std::move(t);
  State.Ready.Set();
  sqlite3_close(Db);
}

// A reader beside the program's own start; with one core, reading ahead only takes the
// time from the start it would spare.
bool ReadsAhead(unsigned Cores) { return Cores != 1; }

bool SameDescription(const TTableCache::TTable& a, const TTableCache::TTable& b) {
  if (a.RowIdName != b.RowIdName || a.RowIdColumn != b.RowIdColumn || a.Indexes != b.Indexes ||
      a.Described.size() != b.Described.size())
    return false;
  for (size_t k = 0; k < a.Described.size(); ++k) {
    const TColumnData &x = a.Described[k], &y = b.Described[k];
    if (x.Name != y.Name || x.Decl != y.Decl || x.Collation != y.Collation || x.Affinity != y.Affinity) return false;
  }
  return true;
}

}  // namespace

void TTableCache::ReadAhead(const std::string& File, const std::string& Table, const std::vector<std::string>& Columns,
                            const std::string& NamesSql, const std::vector<std::string>& OrderBy,
                            const std::vector<std::string>& Distinct,
                            const std::vector<std::string>& SmallTableColumns) {
  {
    // A program's entry and its start-up both ask: the reading under way serves.
    std::lock_guard<std::mutex> hold(g_readAheadLock);
    if (g_readAhead && g_readAhead->File == File && g_readAhead->Table == Table) return;
  }
  const int fd = open(File.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  auto state = std::make_unique<TReadAheadState>();
  state->File = File;
  state->Table = Table;
  state->Mark = DatabaseFileMark(fd);
  auto openRead = [&] {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(File.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) == SQLITE_OK) return db;
    sqlite3_close(db);
    return static_cast<sqlite3*>(nullptr);
  };
  sqlite3* db = ReadsAhead(UsableCores()) && !state->Mark.empty() ? openRead() : nullptr;
  // The columns a large table leaves out are read on a connection of their own, opened
  // here for the file that is open now.
  sqlite3* apartDb = db && !SmallTableColumns.empty() && UsableCores() >= 2 ? openRead() : nullptr;
  close(fd);
  if (!db) return;
  TReadAheadState& s = *state;
  s.Ranks = TextSortRanksChanges();
  s.Reader = std::thread([&s, db, apartDb, Columns, NamesSql, OrderBy, Distinct, SmallTableColumns] {
    ReadTableOnItsOwn(s, db, apartDb, Columns, NamesSql, OrderBy, Distinct, SmallTableColumns);
  });
  std::unique_ptr<TReadAheadState> before, ended;
  {
    std::lock_guard<std::mutex> hold(g_readAheadLock);
    before = std::exchange(g_readAhead, std::move(state));
    ended = std::move(g_readAheadEnding);
  }
}

void TTableCache::DropReadAhead() { TakeReadAheadState(); }

void TTableCache::FinishReadAhead() {
  std::lock_guard<std::mutex> hold(g_readAheadLock);
  if (g_readAhead) g_readAhead->Ready.Wait();
}

int TTableCache::ReadAheadsTaken() { return g_readAheadsTaken; }

void TTableCache::TakeReadAhead(TTable& t) {
  {
    std::lock_guard<std::mutex> hold(g_readAheadLock);
    if (!g_readAhead || !SameName(g_readAhead->Table, t.Name)) return;
  }
  std::unique_ptr<TReadAheadState> s = TakeReadAheadState();
  if (!s) return;
  s->StartApart(true);
  s->Ready.Wait();
  // The reader ends on its own meanwhile.
  struct TLetEnd {
    std::unique_ptr<TReadAheadState>& State;
    ~TLetEnd() {
      std::unique_ptr<TReadAheadState> older;
      std::lock_guard<std::mutex> hold(g_readAheadLock);
      older = std::exchange(g_readAheadEnding, std::move(State));
    }
  } letEnd{s};
  // Taken after this connection's data version was, so that a later write by another
  // connection is still seen; a write before it shows in the file's mark.
  const char* path = sqlite3_db_filename(db_, "main");
  if (!s->Read || !path || DatabaseFileMark(path) != s->Mark || !SameDescription(*s->Read, t)) return;
  t.Data = std::move(s->Read->Data);
  // Orders made by ranks that changed since are made again when asked.
  if (TextSortRanksChanges() != s->Ranks) t.Data->Orders.clear();
  for (int c : s->Read->Wanted) t.Wanted.push_back(c);
  ++g_readAheadsTaken;
  if (s->Apart) t.Apart = std::move(s->Apart);
  else if (!s->LeftOut.empty()) ReadApart(t, path, s->Mark, s->LeftOut);
}

void TTableCache::ReadApart(TTable& t, const char* Path, const std::string& Mark, const std::vector<int>& Cols) {
  if (UsableCores() < 2 || t.Apart) return;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(Path, &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    return;
  }
  t.Apart = StartReadingApart(db, ShapeOf(t), Mark, Cols);
}

void TTableCache::HoldReadingApart(bool Hold) { g_apartHold.Set(Hold); }

bool TTableCache::ReadingApart(int WaitMilliseconds) {
  for (auto& named : tables_) {
    TTable::TApart* a = named.second->Apart.get();
    if (a && !a->Ended.WaitFor(std::chrono::milliseconds(WaitMilliseconds))) return true;
  }
  return false;
}

bool TTableCache::TakeApart(TTable& t) {
  std::unique_ptr<TTable::TApart> a = std::move(t.Apart);
  if (!a || !TTable::Join(a->Reader, a->Process) || !a->Read || !t.Data) return false;
  // The rows are the copy's only while the file is as it was when they were read ahead:
  // a write since (by this connection too) moved its mark.
  TData& d = *t.Data;
  const char* path = sqlite3_db_filename(db_, "main");
  if (!path || DatabaseFileMark(path) != a->Mark || a->Read->RowIds != d.RowIds) return false;
  for (const int c : a->Cols)
    if (d.Cols[static_cast<size_t>(c)].Loaded) return false;
  // A column not read has no form handed out: the results that read the copy read none
  // of what changes here.
  for (const int c : a->Cols) {
    d.Cols[static_cast<size_t>(c)] = std::move(a->Read->Cols[static_cast<size_t>(c)]);
    t.Wanted.push_back(c);
  }
  return true;
}
