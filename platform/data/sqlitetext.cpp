#include "platform/data/sqlitetext.h"
#include "platform/core/encoding.h"
#include "platform/core/utf8.h"
#include "platform/data/db.h"

#include <iconv.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

namespace {

// Code point -> code page 936 code (ASCII as itself, double-byte as lead << 8 | trail,
// 0 when the character has no form), and the reverse for the double-byte codes.
struct TGbkTables {
  std::vector<uint16_t> toGbk = std::vector<uint16_t>(0x10000, 0);
  std::vector<uint16_t> toUcs = std::vector<uint16_t>(0x10000, 0);

  TGbkTables() {
    iconv_t cd = iconv_open("CP936", "UTF-16LE");
    if (cd == reinterpret_cast<iconv_t>(-1)) return;
    for (uint32_t cp = 0x80; cp < 0x10000; ++cp) {
      if (cp >= 0xD800 && cp < 0xE000) continue;
      char in[2] = {static_cast<char>(cp & 0xFF), static_cast<char>(cp >> 8)};
      char out[4];
      char* ip = in;
      char* op = out;
      size_t il = 2, ol = sizeof out;
      // Neither side keeps a state from one character to the next (nor after a failed
      // one): no reset between them, which took half of the start's time here.
      if (iconv(cd, &ip, &il, &op, &ol) == static_cast<size_t>(-1)) continue;
      const size_t n = sizeof out - ol;
      uint16_t code = 0;
      if (n == 1) code = static_cast<unsigned char>(out[0]);
      else if (n == 2)
        code = static_cast<uint16_t>(static_cast<unsigned char>(out[0]) << 8 | static_cast<unsigned char>(out[1]));
      else continue;
      if (code < 0x80) continue;  // never map other characters onto ASCII
      if (!toGbk[cp]) toGbk[cp] = code;
      if (!toUcs[code]) toUcs[code] = static_cast<uint16_t>(cp);
    }
    iconv_close(cd);
  }
};

const TGbkTables& Tables() {
  static const TGbkTables t;
  return t;
}

bool IsAscii(const char* s, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (static_cast<unsigned char>(s[i]) >= 0x80) return false;
  return true;
}

int CollationCallback(void*, int an, const void* a, int bn, const void* b) {
  return CompareUtf8AsGbk(static_cast<const char*>(a), an, static_cast<const char*>(b), bn);
}

}  // namespace

void PrepareTextTables() { Tables(); }

std::string GbkToUtf8(const AnsiString& s) {
  if (IsAscii(s.data(), s.size())) return s;
  const TGbkTables& t = Tables();
  std::string out;
  out.reserve(s.size() * 3 / 2);
  for (size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      out += static_cast<char>(c);
      ++i;
      continue;
    }
    uint16_t code = c;
    size_t len = 1;
    if (c >= 0x81 && c <= 0xFE && i + 1 < s.size()) {
      code = static_cast<uint16_t>(c << 8 | static_cast<unsigned char>(s[i + 1]));
      len = 2;
    }
    uint16_t cp = t.toUcs[code];
    if (!cp && len == 2) {
      // A lead byte with a bad trail loses only itself.
      cp = 0xFFFD;
      len = 1;
    }
    AppendUtf8(out, cp ? cp : 0xFFFD);
    i += len;
  }
  return out;
}

AnsiString Utf8ToGbk(const char* s, size_t n) {
  AnsiString out;
  AppendUtf8AsGbk(out, s, n);
  return out;
}

void AppendUtf8AsGbk(AnsiString& out, const char* s, size_t n) {
  if (IsAscii(s, n)) {
    out.append(s, n);
    return;
  }
  // No character takes more bytes in code page 936 than in UTF-8.
  const size_t start = out.size();
  out.resize(start + n);
  char* o = out.data() + start;
  const std::vector<uint16_t>& toGbk = Tables().toGbk;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(s);
  const unsigned char* end = p + n;
  while (p < end) {
    // Each painted cell's text comes through here: ASCII is read inline.
    if (*p < 0x80) {
      *o++ = static_cast<char>(*p++);
      continue;
    }
    const uint32_t cp = NextUtf8(p, end);
    const uint16_t g = cp < 0x10000 ? toGbk[cp] : 0;
    if (!g) {
      *o++ = '?';
    } else if (g < 0x100) {
      *o++ = static_cast<char>(g);
    } else {
      *o++ = static_cast<char>(g >> 8);
      *o++ = static_cast<char>(g & 0xFF);
    }
  }
  out.resize(static_cast<size_t>(o - out.data()));
}

int Utf8WidthAsGbk(const char* s, size_t n, const int16_t* Advance, int Extra, uint64_t* Lacking) {
  // Every text of a large column goes through here when the columns are fitted at the
  // start: ASCII and the three bytes of a Chinese character are read inline.
  const uint16_t* toGbk = Tables().toGbk.data();
  const unsigned char* p = reinterpret_cast<const unsigned char*>(s);
  const unsigned char* end = p + n;
  int width = 0, chars = 0;
  bool known = true;
  while (p < end) {
    unsigned code = *p;
    if (code < 0x80) {
      // Eight printable ASCII bytes at once (telephone numbers, pinyin): no byte with its
      // top bit set, none below a space, and their advances known.
      if (end - p >= 8) {
        uint64_t eight;
        std::memcpy(&eight, p, 8);
        if ((((eight - 0x2020202020202020u) | eight) & 0x8080808080808080u) == 0) {
          const int a0 = Advance[p[0]], a1 = Advance[p[1]], a2 = Advance[p[2]], a3 = Advance[p[3]];
          const int a4 = Advance[p[4]], a5 = Advance[p[5]], a6 = Advance[p[6]], a7 = Advance[p[7]];
          if ((a0 | a1 | a2 | a3 | a4 | a5 | a6 | a7) >= 0) {
            width += ((a0 + a1) + (a2 + a3)) + ((a4 + a5) + (a6 + a7));
            chars += 8;
            p += 8;
            continue;
          }
        }
      }
      if (code < 0x20) return -1;
      ++p;
    } else {
      // (What is no UTF-8 reads as U+FFFD: no control character hides in an overlong form.)
      const uint32_t cp = NextUtf8(p, end);
      const uint16_t g = cp < 0x10000 ? toGbk[cp] : 0;
      // A single byte that reads as a lead byte would take the next one with it.
      if (g && g < 0x100 && IsDBCSLeadByte(static_cast<unsigned char>(g))) return -1;
      code = g ? g : '?';
    }
    const int a = Advance[code];
    if (a < 0) {
      if (!Lacking) return -1;
      known = false;
      Lacking[code >> 6] |= uint64_t(1) << (code & 63);
    }
    width += a;
    ++chars;
  }
  return known ? width + chars * Extra : -1;
}

// ---------------------------------------------------------------------------------
// Text order

namespace {

std::vector<uint16_t> g_rankStore;
// Null without ranks; read on every comparison, so kept at hand.
const uint16_t* g_ranks = nullptr;
uint64_t g_rankChanges = 0;

inline uint32_t FoldAscii(uint32_t c) { return (c >= 'a' && c <= 'z') ? c - 32 : c; }

// A character as the order sees it: Code is its code in the code page (a single byte b
// as b << 8 with ASCII letters upper-cased, a double-byte one as lead << 8 | trail), or
// 0x10000 + its code point when the code page lacks it. Weight is what orders first:
// single bytes, then double-byte characters without a rank in code order, then ranked
// ones by rank, then the characters the code page lacks.
struct TOrderChar {
  uint32_t Code, Weight;
};

constexpr uint32_t kRanked = 0xF000;

inline TOrderChar SingleByte(unsigned char b) {
  const uint32_t f = FoldAscii(uint32_t{b});
  return {f << 8, 1 + f};
}

inline TOrderChar DoubleByte(uint32_t g, const uint16_t* ranks) {
  const uint32_t lead = g >> 8, trail = g & 0xFF;
  if (ranks && trail >= 0x40 && trail <= 0xFE) {
    const uint16_t r = ranks[(lead - 0x81) * 191 + (trail - 0x40)];
    if (r) return {g, kRanked + r};
  }
  return {g, 0x0200 + (g - 0x8100)};
}

inline TOrderChar OrderCharOfCodePoint(uint32_t cp, const std::vector<uint16_t>& toGbk, const uint16_t* ranks) {
  if (cp < 0x80) return SingleByte(static_cast<unsigned char>(cp));
  const uint16_t g = cp < 0x10000 ? toGbk[cp] : 0;
  if (!g) return {0x10000 + cp, 0x10000 + cp};
  return g < 0x100 ? SingleByte(static_cast<unsigned char>(g)) : DoubleByte(g, ranks);
}

// The characters of a text one by one, from byte i on.
struct TUtf8Chars {
  const unsigned char *p, *end;
  const std::vector<uint16_t>& toGbk;
  const uint16_t* ranks;
  bool Next(TOrderChar& c) {
    if (p >= end) return false;
    c = OrderCharOfCodePoint(NextUtf8(p, end), toGbk, ranks);
    return true;
  }
};

struct TGbkChars {
  const unsigned char *p, *end;
  const uint16_t* ranks;
  bool Next(TOrderChar& c) {
    if (p >= end) return false;
    const unsigned char x = *p++;
    // A lead byte takes the byte after it, whatever it is.
    if (IsDBCSLeadByte(x) && p < end) c = DoubleByte(static_cast<uint32_t>(x) << 8 | *p++, ranks);
    else c = SingleByte(x);
    return true;
  }
};

// By weights, then (texts of equal weights) by codes; a text that runs out first comes
// first. One pass: the first codes that differ decide only if no weights do.
template <class TChars>
int CompareChars(TChars a, TChars b, const uint16_t* ranked) {
  TOrderChar ca{}, cb{};
  int byCode = 0;
  for (;;) {
    const bool ha = a.Next(ca), hb = b.Next(cb);
    if (!ha || !hb) return ha != hb ? (ha ? 1 : -1) : byCode;
    if (!ranked) {
      if (ca.Code != cb.Code) return ca.Code < cb.Code ? -1 : 1;
      continue;
    }
    if (ca.Weight != cb.Weight) return ca.Weight < cb.Weight ? -1 : 1;
    if (!byCode && ca.Code != cb.Code) byCode = ca.Code < cb.Code ? -1 : 1;
  }
}

// Two bytes for an order value of a character of the code page (their first byte is
// below 0xFF), 0xFF and three more for the others, which come after all of them.
// Writes at o and returns where it ended (five bytes at most).
char* PutOrderValue(char* o, uint32_t v, uint32_t outside) {
  if (v < 0x10000) {
    *o++ = static_cast<char>(v >> 8);
    *o++ = static_cast<char>(v & 0xFF);
    return o;
  }
  v -= 0x10000;
  for (uint32_t i = 0; i < outside; ++i) *o++ = '\xFF';
  *o++ = static_cast<char>(v >> 16);
  *o++ = static_cast<char>((v >> 8) & 0xFF);
  *o++ = static_cast<char>(v & 0xFF);
  return o;
}

}  // namespace

void SetTextSortRanks(std::vector<uint16_t> Ranks) {
  if (!Ranks.empty()) Ranks.resize(126 * 191);
  // The same ranks again change nothing: a table read ahead may be sorting by them.
  if (Ranks == g_rankStore) return;
  g_rankStore = std::move(Ranks);
  g_ranks = g_rankStore.empty() ? nullptr : g_rankStore.data();
  ++g_rankChanges;
}

uint64_t TextSortRanksChanges() { return g_rankChanges; }

int CompareCollatedText(const AnsiString& a, const AnsiString& b) {
  // Equal characters weigh the same: the comparison starts at the first that differs,
  // found by its bytes (from the lead byte when the bytes differ in a trail byte).
  const auto* pa = reinterpret_cast<const unsigned char*>(a.data());
  const auto* pb = reinterpret_cast<const unsigned char*>(b.data());
  const size_t n = std::min(a.size(), b.size());
  size_t i = 0;
  bool trail = false;
  while (i < n && pa[i] == pb[i]) {
    trail = !trail && IsDBCSLeadByte(pa[i]);
    ++i;
  }
  if (trail) --i;
  else if (i == a.size() && i == b.size()) return 0;
  // Mostly two characters of different readings decide.
  if (g_ranks && i + 1 < n && IsDBCSLeadByte(pa[i]) && IsDBCSLeadByte(pb[i])) {
    const uint32_t wa = DoubleByte(static_cast<uint32_t>(pa[i]) << 8 | pa[i + 1], g_ranks).Weight;
    const uint32_t wb = DoubleByte(static_cast<uint32_t>(pb[i]) << 8 | pb[i + 1], g_ranks).Weight;
    if (wa != wb) return wa < wb ? -1 : 1;
  }
  return CompareChars(TGbkChars{pa + i, pa + a.size(), g_ranks}, TGbkChars{pb + i, pb + b.size(), g_ranks}, g_ranks);
}

namespace {

// The characters of a UTF-8 text as AppendUtf8AsGbk converts it, read again as code page
// 936 text; false at the end, or at a character whose conversion would join the byte
// after it (a single byte in the lead bytes' range), which only the converted text tells.
struct TUtf8AsGbkChars {
  const unsigned char *p, *end;
  const std::vector<uint16_t>& toGbk;
  const uint16_t* ranks;
  bool odd = false;
  bool Next(TOrderChar& c) {
    if (p >= end) return false;
    if (*p < 0x80) {
      c = SingleByte(*p++);
      return true;
    }
    const uint32_t cp = NextUtf8(p, end);
    const uint16_t g = cp < 0x10000 ? toGbk[cp] : 0;
    if (!g) {
      c = SingleByte('?');
    } else if (g < 0x100) {
      if (IsDBCSLeadByte(static_cast<unsigned char>(g))) return !(odd = true);
      c = SingleByte(static_cast<unsigned char>(g));
    } else {
      c = DoubleByte(g, ranks);
    }
    return true;
  }
};

// A key in as few bytes as the order allows, each character's weight a token whose first
// byte tells its length: an ASCII character one byte (1 + its code, case folded), another
// single byte 0x81 and itself, a double-byte character without a rank 0x82 and its code,
// a ranked one 0x83 + its rank's high byte and its low byte; then a zero, the codes of the
// ranked characters, and a zero. Only ranked characters share a weight with another
// character: where all weights are equal, their codes alone can differ. A phone number
// keys in a byte a digit, where two bytes a weight and two a code left a sort comparing
// the bytes past its first sixteen for most pairs.
template <class TChars>
char* PutRankedKey(char* Out, TChars& All) {
  constexpr size_t kShort = 32;
  uint16_t shortCodes[kShort];
  std::vector<uint16_t> longCodes;
  size_t ranked = 0;
  TOrderChar c;
  while (All.Next(c)) {
    if (c.Weight <= 0x80) {
      *Out++ = static_cast<char>(c.Weight);
    } else if (c.Weight <= 0x100) {
      *Out++ = '\x81';
      *Out++ = static_cast<char>(c.Weight - 1);
    } else if (c.Weight < kRanked) {
      *Out++ = '\x82';
      *Out++ = static_cast<char>(c.Code >> 8);
      *Out++ = static_cast<char>(c.Code & 0xFF);
    } else {
      const uint32_t rank = c.Weight - kRanked;
      *Out++ = static_cast<char>(0x83 + (rank >> 8));
      *Out++ = static_cast<char>(rank & 0xFF);
      if (ranked == kShort) longCodes.assign(shortCodes, shortCodes + kShort);
      if (ranked < kShort) shortCodes[ranked] = static_cast<uint16_t>(c.Code);
      else longCodes.push_back(static_cast<uint16_t>(c.Code));
      ++ranked;
    }
  }
  *Out++ = 0;
  const uint16_t* codes = ranked > kShort ? longCodes.data() : shortCodes;
  for (size_t i = 0; i < ranked; ++i) {
    *Out++ = static_cast<char>(codes[i] >> 8);
    *Out++ = static_cast<char>(codes[i] & 0xFF);
  }
  *Out++ = 0;
  return Out;
}

// Without ranks the codes alone order: each one above its own, two bytes, so that 0 0
// ends the key below any character.
template <class TChars>
char* PutCodeKey(char* Out, TChars& All) {
  TOrderChar c;
  while (All.Next(c)) {
    *Out++ = static_cast<char>((c.Code + 1) >> 8);
    *Out++ = static_cast<char>((c.Code + 1) & 0xFF);
  }
  *Out++ = 0;
  *Out++ = 0;
  return Out;
}

}  // namespace

char* PutCollatedTextKey(char* Out, const char* s, size_t n) {
  const auto* p = reinterpret_cast<const unsigned char*>(s);
  TGbkChars all{p, p + n, g_ranks};
  return g_ranks ? PutRankedKey(Out, all) : PutCodeKey(Out, all);
}

char* PutCollatedUtf8Key(char* Out, const char* s, size_t n) {
  const auto* p = reinterpret_cast<const unsigned char*>(s);
  TUtf8AsGbkChars all{p, p + n, Tables().toGbk, g_ranks};
  char* const start = Out;
  Out = g_ranks ? PutRankedKey(start, all) : PutCodeKey(start, all);
  if (!all.odd) return Out;
  const AnsiString text = Utf8ToGbk(s, n);
  return PutCollatedTextKey(start, text.data(), text.size());
}

int CompareUtf8AsGbk(const char* a, size_t an, const char* b, size_t bn) {
  // Equal bytes are equal characters: decoding starts at the character the texts
  // differ in. A byte that is no continuation byte always starts a character, so a
  // place where neither text has one is where both start one.
  size_t i = 0;
  const size_t n = an < bn ? an : bn;
  while (i < n && a[i] == b[i]) ++i;
  if (i == an && i == bn) return 0;
  auto continues = [&](size_t j) {
    return (j < an && (static_cast<unsigned char>(a[j]) & 0xC0) == 0x80) ||
           (j < bn && (static_cast<unsigned char>(b[j]) & 0xC0) == 0x80);
  };
  while (i > 0 && continues(i)) --i;
  const auto* pa = reinterpret_cast<const unsigned char*>(a);
  const auto* pb = reinterpret_cast<const unsigned char*>(b);
  const std::vector<uint16_t>& toGbk = Tables().toGbk;
  return CompareChars(TUtf8Chars{pa + i, pa + an, toGbk, g_ranks}, TUtf8Chars{pb + i, pb + bn, toGbk, g_ranks},
                      g_ranks);
}

void AppendPinyinSortKey(std::string& Key, const char* s, size_t n) {
  const std::vector<uint16_t>& toGbk = Tables().toGbk;
  const uint16_t* ranks = g_ranks;
  const auto* p = reinterpret_cast<const unsigned char*>(s);
  // The text is read once and its key written in one go: at most a character a byte, five
  // bytes a character's weight and four its code. A short text (a name) needs no memory
  // of its own for that.
  constexpr size_t kShort = 32;
  TOrderChar shortChars[kShort + 1];
  char shortKey[kShort * 9 + 2];
  std::vector<TOrderChar> longChars;
  std::string longKey;
  TOrderChar* chars = shortChars;
  char* key = shortKey;
  if (n > kShort) {
    longChars.resize(n + 1);
    longKey.resize(n * 9 + 2);
    chars = longChars.data();
    key = longKey.data();
  }
  size_t count = 0;
  for (TUtf8Chars all{p, p + n, toGbk, ranks}; all.Next(chars[count]);) ++count;
  // The weights, two zero bytes (below every weight: a text whose weights run out first
  // comes first), then the codes.
  char* o = key;
  if (ranks) {
    for (size_t i = 0; i < count; ++i) o = PutOrderValue(o, chars[i].Weight, 2);
    *o++ = '\0';
    *o++ = '\0';
  }
  for (size_t i = 0; i < count; ++i) o = PutOrderValue(o, chars[i].Code, 1);
  Key.append(key, static_cast<size_t>(o - key));
}

uint64_t PinyinSortKeyHead(char Tag, const char* s, size_t n) {
  const std::vector<uint16_t>& toGbk = Tables().toGbk;
  const uint16_t* ranks = g_ranks;
  // Eight bytes and what the last value written may run past them.
  char key[8 + 5] = {Tag};
  char* o = key + 1;
  const char* const stop = key + 8;
  TUtf8Chars all{reinterpret_cast<const unsigned char*>(s), reinterpret_cast<const unsigned char*>(s) + n, toGbk,
                 ranks};
  TOrderChar c;
  if (ranks) {
    // A key ends within the eight bytes only after at most three weights, whose codes
    // follow.
    TOrderChar first[3];
    size_t count = 0;
    while (o < stop && all.Next(c)) {
      if (count < 3) first[count++] = c;
      o = PutOrderValue(o, c.Weight, 2);
    }
    if (o < stop) {
      *o++ = '\0';
      *o++ = '\0';
      for (size_t i = 0; i < count && o < stop; ++i) o = PutOrderValue(o, first[i].Code, 1);
    }
  } else {
    while (o < stop && all.Next(c)) o = PutOrderValue(o, c.Code, 1);
  }
  uint64_t head = 0;
  for (const char* k = key; k < stop; ++k) head = (head << 8) | (k < o ? static_cast<unsigned char>(*k) : 0);
  return head;
}

void RegisterPinyinCollation(sqlite3* db) {
  sqlite3_create_collation(db, PinyinCollation, SQLITE_UTF8, nullptr, &CollationCallback);
}
