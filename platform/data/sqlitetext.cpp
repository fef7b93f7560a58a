#include "platform/data/sqlitetext.h"

#include <iconv.h>
#include <sqlite3.h>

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
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
      if (iconv(cd, &ip, &il, &op, &ol) == static_cast<size_t>(-1)) continue;
      const size_t n = sizeof out - ol;
      uint16_t code = 0;
      if (n == 1) code = static_cast<unsigned char>(out[0]);
      else if (n == 2) code = static_cast<uint16_t>(static_cast<unsigned char>(out[0]) << 8 | static_cast<unsigned char>(out[1]));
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

// Decodes one UTF-8 character at p (advancing it); malformed bytes give U+FFFD.
uint32_t NextCodePoint(const unsigned char*& p, const unsigned char* end) {
  const unsigned char c = *p++;
  if (c < 0x80) return c;
  int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : -1;
  if (extra < 0) return 0xFFFD;
  uint32_t cp = c & (0x3F >> extra);
  for (int i = 0; i < extra; ++i) {
    if (p >= end || (*p & 0xC0) != 0x80) return 0xFFFD;
    cp = (cp << 6) | (*p++ & 0x3F);
  }
  return cp;
}

bool IsAscii(const char* s, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (static_cast<unsigned char>(s[i]) >= 0x80) return false;
  return true;
}

void PutUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

int CollationCallback(void*, int an, const void* a, int bn, const void* b) {
  return CompareUtf8AsGbk(static_cast<const char*>(a), an, static_cast<const char*>(b), bn);
}

}  // namespace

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
    PutUtf8(out, cp ? cp : 0xFFFD);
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
    const uint32_t cp = NextCodePoint(p, end);
    if (cp < 0x80) {
      *o++ = static_cast<char>(cp);
      continue;
    }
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
  const unsigned char* pa = reinterpret_cast<const unsigned char*>(a) + i;
  const unsigned char* ea = reinterpret_cast<const unsigned char*>(a) + an;
  const unsigned char* pb = reinterpret_cast<const unsigned char*>(b) + i;
  const unsigned char* eb = reinterpret_cast<const unsigned char*>(b) + bn;
  const std::vector<uint16_t>& toGbk = Tables().toGbk;
  auto key = [&toGbk](uint32_t cp) -> uint32_t {
    if (cp < 0x80) return ((cp >= 'a' && cp <= 'z') ? cp - 32 : cp) << 8;
    if (cp < 0x10000) {
      const uint16_t g = toGbk[cp];
      if (g) return g < 0x100 ? static_cast<uint32_t>(g) << 8 : g;
    }
    return 0x10000 + cp;
  };
  while (pa < ea && pb < eb) {
    const uint32_t ka = key(NextCodePoint(pa, ea)), kb = key(NextCodePoint(pb, eb));
    if (ka != kb) return ka < kb ? -1 : 1;
  }
  if (pa < ea) return 1;
  if (pb < eb) return -1;
  return 0;
}

void AppendPinyinSortKey(std::string& Key, const char* s, size_t n) {
  const std::vector<uint16_t>& toGbk = Tables().toGbk;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(s);
  const unsigned char* e = p + n;
  while (p < e) {
    const uint32_t cp = NextCodePoint(p, e);
    uint32_t k;
    if (cp < 0x80) {
      k = ((cp >= 'a' && cp <= 'z') ? cp - 32 : cp) << 8;
    } else {
      const uint16_t g = cp < 0x10000 ? toGbk[cp] : 0;
      k = g ? (g < 0x100 ? static_cast<uint32_t>(g) << 8 : g) : 0x10000 + cp;
    }
    // Two bytes for every character of the code page (their first byte is below 0xFF),
    // 0xFF and three more for the others, which come after all of them.
    if (k < 0x10000) {
      Key += static_cast<char>(k >> 8);
      Key += static_cast<char>(k & 0xFF);
    } else {
      k -= 0x10000;
      Key += '\xFF';
      Key += static_cast<char>(k >> 16);
      Key += static_cast<char>((k >> 8) & 0xFF);
      Key += static_cast<char>(k & 0xFF);
    }
  }
}

void RegisterPinyinCollation(sqlite3* db) {
  sqlite3_create_collation(db, PinyinCollation, SQLITE_UTF8, nullptr, &CollationCallback);
}
