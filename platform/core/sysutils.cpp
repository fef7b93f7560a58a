// Text, integer conversion and arithmetic routines of the run-time library.
#include "platform/core/sysutils.h"

#include "platform/core/encoding.h"
#include "platform/core/locale.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <random>

namespace {

const char SInvalidInteger[] = "'%s' is not a valid integer value";

// True when the byte at i starts a double-byte character. A lead byte that ends the string has no
// partner and counts as a single byte, so callers that step over two bytes, or read s[i + 1], stay
// inside the string. The answer is right only if i is itself at a character start, which is why
// the loops below walk from the front.
bool IsLead(const AnsiString& s, size_t i) {
  return i + 1 < s.size() && IsDBCSLeadByte(static_cast<unsigned char>(s[i]));
}

// Only the 26 ASCII letters change; other bytes come back as they are, whatever the locale.
char FoldUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }
char FoldLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

}  // namespace

// ---------------------------------------------------------------------------------
// Trimming and case

AnsiString Trim(const AnsiString& s) {
  // Control characters count as blanks, since the test is "not above the space". The cast matters:
  // with a signed char, bytes from 0x80 up would be negative and double-byte text would be trimmed
  // away. Text of blanks only ends with b == e and gives "".
  size_t b = 0, e = s.size();
  while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
  return s.substr(b, e - b);
}

AnsiString TrimLeft(const AnsiString& s) {
  size_t b = 0;
  while (b < s.size() && static_cast<unsigned char>(s[b]) <= ' ') ++b;
  return s.substr(b);
}

AnsiString TrimRight(const AnsiString& s) {
  size_t e = s.size();
  while (e > 0 && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
  return s.substr(0, e);
}

WideString Trim(const WideString& s) {
  size_t b = 0, e = s.size();
  while (b < e && s[b] <= u' ') ++b;
  while (e > b && s[e - 1] <= u' ') --e;
  return s.substr(b, e - b);
}

AnsiString UpperCase(const AnsiString& s) {
  AnsiString r = s;
  for (char& c : r) c = FoldUpper(c);
  return r;
}

AnsiString LowerCase(const AnsiString& s) {
  AnsiString r = s;
  for (char& c : r) c = FoldLower(c);
  return r;
}

// Folds ASCII letters outside double-byte characters. A trail byte may have the code of a Latin
// letter, and changing it would turn the pair into another character, so pairs are skipped whole.
// The length in bytes never changes, which StringReplace relies on.
AnsiString AnsiUpperCase(const AnsiString& s) {
  AnsiString r = s;
  for (size_t i = 0; i < r.size(); ++i) {
    if (IsLead(r, i)) ++i;
    else r[i] = FoldUpper(r[i]);
  }
  return r;
}

AnsiString AnsiLowerCase(const AnsiString& s) {
  AnsiString r = s;
  for (size_t i = 0; i < r.size(); ++i) {
    if (IsLead(r, i)) ++i;
    else r[i] = FoldLower(r[i]);
  }
  return r;
}

namespace {

// Latin letters plus the full-width and Greek/Cyrillic letters a GBK text may hold.
char16_t WideUpper(char16_t c) {
  // Letters outside these ranges come back unchanged. Most of the ranges lie exactly 32 below or
  // above their other case.
  if (c >= u'a' && c <= u'z') return c - 32;
  if (c >= 0xFF41 && c <= 0xFF5A) return c - 32;                 // full-width a..z
  // 0x03C2 is the final sigma; 32 below it is 0x03A2, which is no letter, so it stays as it is.
  if (c >= 0x03B1 && c <= 0x03C9 && c != 0x03C2) return c - 32;  // Greek
  if (c >= 0x0430 && c <= 0x044F) return c - 32;                 // Cyrillic
  // This Cyrillic letter lies outside the block above and is 80 codes from its capital, not 32.
  if (c == 0x0451) return 0x0401;
  // 0xF7 is the division sign, in the middle of the letters; its counterpart 0xD7 in WideLower is
  // the multiplication sign.
  if ((c >= 0xE0 && c <= 0xFE && c != 0xF7)) return c - 32;  // Latin-1
  return c;
}

char16_t WideLower(char16_t c) {
  if (c >= u'A' && c <= u'Z') return c + 32;
  if (c >= 0xFF21 && c <= 0xFF3A) return c + 32;
  if (c >= 0x0391 && c <= 0x03A9 && c != 0x03A2) return c + 32;
  if (c >= 0x0410 && c <= 0x042F) return c + 32;
  if (c == 0x0401) return 0x0451;
  if ((c >= 0xC0 && c <= 0xDE && c != 0xD7)) return c + 32;
  return c;
}

}  // namespace

WideString WideUpperCase(const WideString& s) {
  WideString r = s;
  for (char16_t& c : r) c = WideUpper(c);
  return r;
}

WideString WideLowerCase(const WideString& s) {
  WideString r = s;
  for (char16_t& c : r) c = WideLower(c);
  return r;
}

// ---------------------------------------------------------------------------------
// Comparison

int CompareStr(const AnsiString& a, const AnsiString& b) {
  // Compares bytes as unsigned values, so double-byte text sorts after ASCII. The result is the
  // difference of the first unequal bytes, or of the lengths when one string begins the other:
  // "ab" against "abc" gives -1. Callers should test only its sign.
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    int d = static_cast<unsigned char>(a[i]) - static_cast<unsigned char>(b[i]);
    if (d) return d;
  }
  return static_cast<int>(a.size()) - static_cast<int>(b.size());
}

// As CompareStr with ASCII letters folded to capitals. This decides where the characters between
// 'Z' and 'a' fall: '_' (95) sorts after "a", which is compared as 65. The AnsiCompare functions
// put '_' before the letters instead.
int CompareText(const AnsiString& a, const AnsiString& b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    int d = static_cast<unsigned char>(FoldUpper(a[i])) - static_cast<unsigned char>(FoldUpper(b[i]));
    if (d) return d;
  }
  return static_cast<int>(a.size()) - static_cast<int>(b.size());
}

bool SameText(const AnsiString& a, const AnsiString& b) { return CompareText(a, b) == 0; }

namespace {

// Weight of a character in the locale's first pass: single bytes sort before double-byte
// characters; punctuation before digits before letters; letters without case.
struct CharKey {
  int primary;  // order ignoring case
  int caseBit;  // 0 lower, 1 upper (lower first when all else is equal)
};

// Reads one character at i and moves i past it, by two bytes for a pair. The classes cannot
// overlap: other single bytes take 0x100 to 0x1FF, digits 0x230 to 0x239, letters 0x300 upwards,
// pairs 0x10000 upwards. 'b' and 'B' both get 0x302 and differ only in caseBit.
CharKey KeyOf(const AnsiString& s, size_t& i) {
  unsigned char c = static_cast<unsigned char>(s[i]);
  if (IsLead(s, i)) {
    unsigned char t = static_cast<unsigned char>(s[i + 1]);
    i += 2;
    return {0x10000 + (c << 8) + t, 0};
  }
  ++i;
  if (c >= 'a' && c <= 'z') return {0x300 + (c - 'a') * 2, 0};
  if (c >= 'A' && c <= 'Z') return {0x300 + (c - 'A') * 2, 1};
  if (c >= '0' && c <= '9') return {0x200 + c, 0};
  return {0x100 + c, 0};
}

// One pass with two levels. The first difference in primary decides at once; a difference in case
// is only remembered and counts when everything else is equal. So "a" < "B" although 'B' has the
// lower code, and "ab" < "Ab" < "ac".
int LocaleCompare(const AnsiString& a, const AnsiString& b, bool ignoreCase) {
  size_t i = 0, j = 0;
  int caseDiff = 0;
  while (i < a.size() && j < b.size()) {
    CharKey ka = KeyOf(a, i), kb = KeyOf(b, j);
    if (ka.primary != kb.primary) return ka.primary < kb.primary ? -1 : 1;
    // Keeps the first difference in case; later ones do not override it, so "aB" sorts before
    // "Ab".
    if (!caseDiff && ka.caseBit != kb.caseBit) caseDiff = ka.caseBit < kb.caseBit ? -1 : 1;
  }
  // The string with characters left over is the greater, even if a difference in case was seen
  // before.
  if (i < a.size()) return 1;
  if (j < b.size()) return -1;
  return ignoreCase ? 0 : caseDiff;
}

}  // namespace

int AnsiCompareStr(const AnsiString& a, const AnsiString& b) { return LocaleCompare(a, b, false); }
int AnsiCompareText(const AnsiString& a, const AnsiString& b) { return LocaleCompare(a, b, true); }
bool AnsiSameText(const AnsiString& a, const AnsiString& b) { return AnsiCompareText(a, b) == 0; }
bool AnsiSameStr(const AnsiString& a, const AnsiString& b) { return a == b; }

// The wide versions compare the ANSI forms, so wide and ANSI strings sort in the same order.
int WideCompareStr(const WideString& a, const WideString& b) { return AnsiCompareStr(WideToAnsi(a), WideToAnsi(b)); }

int WideCompareText(const WideString& a, const WideString& b) { return AnsiCompareText(WideToAnsi(a), WideToAnsi(b)); }

// ---------------------------------------------------------------------------------
// Searching and editing

int Pos(const AnsiString& sub, const AnsiString& s) { return PosEx(sub, s, 1); }

// Positions count bytes from 1, and 0 means not found. An empty sub is never found, nor is
// anything when offset lies outside the text. The search goes byte by byte, so a match may begin
// on a trail byte; AnsiPos rules that out.
int PosEx(const AnsiString& sub, const AnsiString& s, int offset) {
  if (sub.empty() || offset < 1 || static_cast<size_t>(offset) > s.size()) return 0;
  size_t p = s.find(sub, static_cast<size_t>(offset - 1));
  return p == AnsiString::npos ? 0 : static_cast<int>(p) + 1;
}

int AnsiPos(const AnsiString& sub, const AnsiString& s) {
  if (sub.empty()) return 0;
  for (size_t i = 0; i + sub.size() <= s.size();) {
    if (s.compare(i, sub.size(), sub) == 0) return static_cast<int>(i) + 1;
    // Steps by whole characters, so a match is tried only where a character starts.
    i += IsLead(s, i) ? 2 : 1;
  }
  return 0;
}

int Pos(const WideString& sub, const WideString& s) {
  if (sub.empty()) return 0;
  size_t p = s.find(sub);
  return p == WideString::npos ? 0 : static_cast<int>(p) + 1;
}

namespace {

template <class S>
S CopyImpl(const S& s, int index, int count) {
  // An index below 1 is moved to 1 without shortening count: Copy("abc", 0, 2) gives "ab".
  if (index < 1) index = 1;
  const int len = static_cast<int>(s.size());
  if (index > len || count <= 0) return S();
  // Limits count to what is left before anything is added to it, so a count of INT_MAX, meaning
  // "the rest", does not overflow.
  count = std::min(count, len - index + 1);
  return s.substr(static_cast<size_t>(index - 1), static_cast<size_t>(count));
}

}  // namespace

AnsiString Copy(const AnsiString& s, int index, int count) { return CopyImpl(s, index, count); }
WideString Copy(const WideString& s, int index, int count) { return CopyImpl(s, index, count); }

void Delete(AnsiString& s, int index, int count) {
  const int len = static_cast<int>(s.size());
  // Unlike Copy, an index below 1 is not moved to 1; the text stays as it is.
  if (index < 1 || index > len || count <= 0) return;
  count = std::min(count, len - index + 1);
  s.erase(static_cast<size_t>(index - 1), static_cast<size_t>(count));
}

void Insert(const AnsiString& sub, AnsiString& s, int index) {
  if (sub.empty()) return;
  // An index outside the text is moved to the nearer end, so the insertion takes place for any
  // index.
  if (index < 1) index = 1;
  const int len = static_cast<int>(s.size());
  if (index > len + 1) index = len + 1;
  s.insert(static_cast<size_t>(index - 1), sub);
}

AnsiString StringReplace(const AnsiString& s, const AnsiString& oldPattern, const AnsiString& newPattern,
                         TReplaceFlags flags) {
  if (oldPattern.empty()) return s;
  const bool all = flags.Contains(rfReplaceAll);
  const bool ignoreCase = flags.Contains(rfIgnoreCase);
  // The search runs on the folded copy while the output is taken from s. Offsets agree between the
  // two because folding keeps every byte in its place.
  const AnsiString hay = ignoreCase ? AnsiUpperCase(s) : s;
  const AnsiString needle = ignoreCase ? AnsiUpperCase(oldPattern) : oldPattern;
  AnsiString out;
  size_t i = 0;
  while (i < s.size()) {
    // Match only at character starts so a pattern never begins on a trail byte.
    if (i + needle.size() <= hay.size() && hay.compare(i, needle.size(), needle) == 0) {
      out += newPattern;
      // Continues after the match in the source, so the inserted text is not searched again and
      // matches do not overlap: replacing all "aa" in "aaa" by "b" gives "ba".
      i += needle.size();
      if (!all) {
        // Without rfReplaceAll the rest of the text is copied as it is after the first match.
        out.append(s, i, AnsiString::npos);
        return out;
      }
      continue;
    }
    size_t step = IsLead(s, i) ? 2 : 1;
    out.append(s, i, step);
    i += step;
  }
  return out;
}

AnsiString StringOfChar(char c, int count) {
  return count > 0 ? AnsiString(static_cast<size_t>(count), c) : AnsiString();
}

AnsiString DupeString(const AnsiString& s, int count) {
  AnsiString r;
  for (int i = 0; i < count; ++i) r += s;
  return r;
}

AnsiString QuotedStr(const AnsiString& s) { return AnsiQuotedStr(s, '\''); }

// Wraps s in quotes and doubles the quotes inside: it's becomes 'it''s'. Pairs are copied whole,
// because a trail byte may equal a quote such as '|' and must not be doubled.
AnsiString AnsiQuotedStr(const AnsiString& s, char quote) {
  AnsiString r(1, quote);
  for (size_t i = 0; i < s.size(); ++i) {
    if (IsLead(s, i)) {
      r.append(s, i, 2);
      ++i;
      continue;
    }
    if (s[i] == quote) r += quote;
    r += s[i];
  }
  r += quote;
  return r;
}

AnsiString AnsiDequotedStr(const AnsiString& s, char quote) {
  // Text that does not start with the quote comes back unchanged; an unclosed quote
  // takes the rest of the text.
  if (s.empty() || s[0] != quote) return s;
  AnsiString r;
  size_t i = 1;
  while (i < s.size()) {
    if (IsLead(s, i)) {
      r.append(s, i, 2);
      i += 2;
      continue;
    }
    if (s[i] == quote) {
      // Two quotes in a row stand for one; a single quote closes the text, and whatever follows it
      // is dropped. 'a''b'c gives a'b.
      if (i + 1 < s.size() && s[i + 1] == quote) {
        r += quote;
        i += 2;
        continue;
      }
      break;
    }
    r += s[i++];
  }
  return r;
}

bool IsDelimiter(const AnsiString& delimiters, const AnsiString& s, int index) {
  if (index < 1 || static_cast<size_t>(index) > s.size()) return false;
  // A byte of a double-byte character is no delimiter, even when its value is in the list.
  if (ByteType(s, static_cast<size_t>(index - 1)) != mbSingleByte) return false;
  return delimiters.find(s[static_cast<size_t>(index - 1)]) != AnsiString::npos;
}

int LastDelimiter(const AnsiString& delimiters, const AnsiString& s) {
  // Scans from the front although the last match is wanted, since a trail byte can be told from a
  // single byte only by walking the characters in order. Stays 0 when there is no delimiter.
  int last = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    if (IsLead(s, i)) {
      ++i;
      continue;
    }
    if (delimiters.find(s[i]) != AnsiString::npos) last = static_cast<int>(i) + 1;
  }
  return last;
}

AnsiString AdjustLineBreaks(const AnsiString& s) {
  AnsiString r;
  r.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (c == '\r') {
      r += "\r\n";
      // Takes the LF of a CR LF pair along with its CR, so text that already has CR LF is
      // unchanged. LF CR counts as two breaks.
      if (i + 1 < s.size() && s[i + 1] == '\n') ++i;
    } else if (c == '\n') {
      r += "\r\n";
    } else {
      r += c;
      if (IsLead(s, i)) r += s[++i];
    }
  }
  return r;
}

char UpCase(char c) { return FoldUpper(c); }

bool IsValidIdent(const AnsiString& s) {
  if (s.empty()) return false;
  auto alpha = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; };
  if (!alpha(s[0])) return false;
  for (char c : s)
    if (!alpha(c) && !(c >= '0' && c <= '9')) return false;
  return true;
}

// ---------------------------------------------------------------------------------
// Integers

AnsiString IntToStr(int64_t v) { return std::to_string(v); }

AnsiString IntToHex(int64_t v, int digits) {
  static const char kDigits[] = "0123456789ABCDEF";
  // A negative value shows its 64-bit two's complement, so -1 gives sixteen F whatever digits
  // says.
  uint64_t u = static_cast<uint64_t>(v);
  AnsiString r;
  // The loop runs at least once, so 0 gives "0".
  do {
    r.insert(r.begin(), kDigits[u & 15]);
    u >>= 4;
  } while (u);
  // digits is a minimum width and never cuts: 255 with 4 gives "00FF". Padding stops at 32
  // characters.
  if (digits > 0 && static_cast<int>(r.size()) < digits)
    r.insert(0, static_cast<size_t>(std::min(digits, 32)) - r.size(), '0');
  return r;
}

namespace {

// Parses into [lo, hi]. Hexadecimal digits may fill the whole unsigned width and wrap
// (the framework reads "$FFFFFFFF" as -1).
bool ParseInt(const AnsiString& s, int64_t lo, int64_t hi, unsigned hexBits, int64_t& out) {
  // Accepts leading blanks, one sign, then "$" or "0x" for hexadecimal, then digits up to the very
  // end; trailing blanks make it fail. out is written only on success.
  size_t i = 0;
  while (i < s.size() && static_cast<unsigned char>(s[i]) <= ' ') ++i;
  bool neg = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
    neg = s[i] == '-';
    ++i;
  }
  bool hex = false;
  if (i < s.size() && s[i] == '$') {
    hex = true;
    ++i;
  } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
    hex = true;
    i += 2;
  }
  // No digits left: "", "-", "$" and "0x" all fail here.
  if (i >= s.size()) return false;
  uint64_t acc = 0;
  if (hex) {
    const uint64_t limit = hexBits >= 64 ? UINT64_MAX : (uint64_t(1) << hexBits) - 1;
    for (; i < s.size(); ++i) {
      char c = s[i];
      int d;
      if (c >= '0' && c <= '9') d = c - '0';
      else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
      else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
      else return false;
      // Tests before multiplying. With 32 bits the limit shifted is 0x0FFFFFFF, so a ninth
      // significant digit fails while leading zeros do not count.
      if (acc > (limit >> 4)) return false;
      acc = acc * 16 + static_cast<uint64_t>(d);
    }
    int64_t v;
    // Values above hi wrap to negative ones. For 32 bits "$FFFFFFFF" is 4294967295, and less 2^32
    // that is -1. The 64-bit case is separate because a shift by 64 is undefined.
    if (hexBits >= 64) v = static_cast<int64_t>(acc);
    else if (acc > static_cast<uint64_t>(hi)) v = static_cast<int64_t>(acc) - (int64_t(1) << hexBits);
    else v = static_cast<int64_t>(acc);
    if (neg) {
      // The magnitude of INT64_MIN does not fit in int64_t, so it cannot be negated.
      if (v == INT64_MIN) return false;
      v = -v;
    }
    // Needed after the sign: "-$80000000" wraps to -2147483648 and becomes 2147483648, which is
    // above the 32-bit hi.
    if (v < lo || v > hi) return false;
    out = v;
    return true;
  }
  // The negative side reaches one further than the positive. Adding 1 before negating lo keeps
  // INT64_MIN from overflowing; for int the limits are 2147483648 and 2147483647.
  const uint64_t maxMag = neg ? static_cast<uint64_t>(-(lo + 1)) + 1 : static_cast<uint64_t>(hi);
  for (; i < s.size(); ++i) {
    char c = s[i];
    if (c < '0' || c > '9') return false;
    uint64_t d = static_cast<uint64_t>(c - '0');
    // Rearranged from acc * 10 + d > maxMag so that it cannot overflow. For "2147483648" the last
    // step has acc 214748364 and d 8; (2147483647 - 8) / 10 is 214748363, so it fails, while a
    // last digit of 7 passes.
    if (acc > (maxMag - d) / 10) return false;
    acc = acc * 10 + d;
  }
  // Negates in unsigned arithmetic, where a magnitude of 2^63 is allowed.
  out = neg ? static_cast<int64_t>(0 - acc) : static_cast<int64_t>(acc);
  return true;
}

[[noreturn]] void ThrowInvalidInteger(const AnsiString& s) { throw EConvertError(Format(SInvalidInteger, {s})); }

}  // namespace

bool TryStrToInt(const AnsiString& s, int& v) {
  // v keeps its value when the text is not a number; StrToInt and StrToIntDef therefore read it
  // only after success.
  int64_t r;
  if (!ParseInt(s, INT_MIN, INT_MAX, 32, r)) return false;
  v = static_cast<int>(r);
  return true;
}

int StrToInt(const AnsiString& s) {
  int v;
  if (!TryStrToInt(s, v)) ThrowInvalidInteger(s);
  return v;
}

int StrToIntDef(const AnsiString& s, int def) {
  int v;
  return TryStrToInt(s, v) ? v : def;
}

bool TryStrToInt64(const AnsiString& s, int64_t& v) { return ParseInt(s, INT64_MIN, INT64_MAX, 64, v); }

int64_t StrToInt64(const AnsiString& s) {
  int64_t v;
  if (!TryStrToInt64(s, v)) ThrowInvalidInteger(s);
  return v;
}

int64_t StrToInt64Def(const AnsiString& s, int64_t def) {
  int64_t v;
  return TryStrToInt64(s, v) ? v : def;
}

// ---------------------------------------------------------------------------------
// Booleans

const char* const TrueBoolStr = "True";
const char* const FalseBoolStr = "False";

// By default true is "-1", which TryStrToBool reads through its number branch.
AnsiString BoolToStr(bool b, bool useBoolStrs) {
  if (useBoolStrs) return b ? TrueBoolStr : FalseBoolStr;
  return b ? "-1" : "0";
}

bool TryStrToBool(const AnsiString& s, bool& b) {
  if (SameText(s, TrueBoolStr)) {
    b = true;
    return true;
  }
  if (SameText(s, FalseBoolStr)) {
    b = false;
    return true;
  }
  long double f;
  // Any number is accepted, with everything but 0 as true. The words are tried first and without
  // case.
  if (TryStrToFloat(s, f)) {
    b = f != 0;
    return true;
  }
  return false;
}

bool StrToBool(const AnsiString& s) {
  bool b;
  if (!TryStrToBool(s, b)) throw EConvertError(Format("'%s' is not a valid boolean value", {s}));
  return b;
}

// ---------------------------------------------------------------------------------
// Arithmetic

int64_t Round(long double v) {
  // nearbyintl follows the current rounding mode, which is to nearest, ties to even.
  long double r = std::nearbyintl(v);
  // Written as a negated range so that NaN, for which every comparison is false, raises too. The
  // upper bound is excluded because 2^63 is one more than int64_t holds.
  if (!(r >= -9223372036854775808.0L && r < 9223372036854775808.0L))
    throw EInvalidOp("Invalid floating point operation");
  return static_cast<int64_t>(r);
}

int64_t Trunc(long double v) {
  long double r = std::truncl(v);
  if (!(r >= -9223372036854775808.0L && r < 9223372036854775808.0L))
    throw EInvalidOp("Invalid floating point operation");
  return static_cast<int64_t>(r);
}

// The fraction keeps the sign of v: -1.25 splits into Int -1 and Frac -0.25.
long double Frac(long double v) { return v - std::truncl(v); }
long double Int(long double v) { return std::truncl(v); }

// Multiplies in 64 bits, so the product cannot overflow. -1 reports a zero divisor or a result
// outside int, but can also be a true result.
int MulDiv(int a, int b, int c) {
  if (c == 0) return -1;
  int64_t n = static_cast<int64_t>(a) * b;
  int64_t q = n / c, r = n % c;
  // Round halves away from zero: |2r| >= |c|.
  if (2 * (r < 0 ? -r : r) >= (c < 0 ? -static_cast<int64_t>(c) : c)) q += ((n < 0) != (c < 0)) ? -1 : 1;
  if (q > INT_MAX || q < INT_MIN) return -1;
  return static_cast<int>(q);
}

namespace {
std::mt19937& Rng() {
  // The fixed seed makes each run produce the same numbers until Randomize is called.
  static std::mt19937 rng(0);
  return rng;
}
}  // namespace

int Random(int range) {
  // The result lies in 0 to range - 1; an empty range gives 0 without advancing the generator.
  if (range <= 0) return 0;
  return static_cast<int>(std::uniform_int_distribution<int>(0, range - 1)(Rng()));
}

void Randomize() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  Rng().seed(static_cast<unsigned>(ts.tv_nsec ^ ts.tv_sec));
}

TSysLocale SysLocale;

namespace {

// FormatSettings as the regional settings give them.
TFormatSettings ReadFormatSettings() {
  TFormatSettings f;
  auto text = [](DWORD type, const char* def) { return GetRegionalSetting(type, def); };
  // Separators are single chars, so only the first byte of a longer setting is used, and def when
  // the setting is empty.
  auto first = [&](DWORD type, char def) {
    const AnsiString v = GetRegionalSetting(type);
    return v.empty() ? def : v[0];
  };
  // An empty or non-numeric setting falls back to def.
  auto number = [&](DWORD type, int def) { return StrToIntDef(GetRegionalSetting(type), def); };
  f.DecimalSeparator = first(LOCALE_SDECIMAL, '.');
  f.ThousandSeparator = first(LOCALE_STHOUSAND, ',');
  f.DateSeparator = first(LOCALE_SDATE, '/');
  f.TimeSeparator = first(LOCALE_STIME, ':');
  f.ListSeparator = first(LOCALE_SLIST, ',');
  f.ShortDateFormat = text(LOCALE_SSHORTDATE, "yyyy-M-d");
  f.LongDateFormat = text(LOCALE_SLONGDATE, "yyyy'年'M'月'd'日'");
  f.LongTimeFormat = text(LOCALE_STIMEFORMAT, "H:mm:ss");
  const bool twelveHours = number(LOCALE_ITIME, 1) == 0;
  const bool leadingZero = number(LOCALE_ITLZERO, 0) != 0;
  // Builds the hour as one or two letters: with twelve hours and a leading zero "hh:mm AMPM", with
  // the defaults "H:mm".
  f.ShortTimeFormat = AnsiString(leadingZero ? 2 : 1, twelveHours ? 'h' : 'H') + ":mm" + (twelveHours ? " AMPM" : "");
  f.TimeAMString = text(LOCALE_S1159, "");
  f.TimePMString = text(LOCALE_S2359, "");
  f.CurrencyString = text(LOCALE_SCURRENCY, "");
  f.CurrencyFormat = static_cast<Byte>(number(LOCALE_ICURRENCY, 0));
  f.NegCurrFormat = static_cast<Byte>(number(LOCALE_INEGCURR, 0));
  f.CurrencyDecimals = static_cast<Byte>(number(LOCALE_ICURRDIGITS, 2));
  // Relies on the twelve month constants being consecutive, as the day constants below are.
  for (DWORD i = 0; i < 12; ++i) {
    f.ShortMonthNames[i] = text(LOCALE_SABBREVMONTHNAME1 + i, "");
    f.LongMonthNames[i] = text(LOCALE_SMONTHNAME1 + i, "");
  }
  // The locale counts days from Monday, the framework from Sunday.
  for (DWORD i = 0; i < 7; ++i) {
    // Sunday, 0 here, becomes 6, the last day of the locale's week; Monday, 1, becomes 0.
    const DWORD fromMonday = (i + 6) % 7;
    f.ShortDayNames[i] = text(LOCALE_SABBREVDAYNAME1 + fromMonday, "");
    f.LongDayNames[i] = text(LOCALE_SDAYNAME1 + fromMonday, "");
  }
  return f;
}

}  // namespace

// The settings are read on the first call and then shared. The reference lets callers change them
// for the whole program.
TFormatSettings& FormatSettings() {
  static TFormatSettings fs = ReadFormatSettings();
  return fs;
}

// Reads the settings again into the same object: references from FormatSettings stay valid, but
// changes made through them are lost.
void GetFormatSettings() { FormatSettings() = ReadFormatSettings(); }

void* GetMem(size_t Size) {
  // malloc may return null for a size of 0, which would look like a lack of memory; asking for one
  // byte avoids that. The memory is not cleared and is released with FreeMem.
  void* p = std::malloc(Size ? Size : 1);
  if (!p) throw EOutOfMemory("Out of memory");
  return p;
}

// free ignores null, so P may be null.
void FreeMem(void* P) { std::free(P); }
