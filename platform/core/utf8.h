// A code point written as UTF-8 and read back: the one encoder and the one reader of the
// tree, for the texts that cross the host boundary (files, the clipboard, SQLite, SDL).
#pragma once

#include <string>

// Appends C's bytes to Out. A value that is no character (a lone surrogate, or past
// U+10FFFF) is written as U+FFFD: what leaves is always well-formed UTF-8. The callers
// join UTF-16 pairs before.
inline void AppendUtf8(std::string& Out, char32_t C) {
  if (C < 0x80) {
    Out.push_back(static_cast<char>(C));
    return;
  }
  if (C > 0x10FFFF || (C >= 0xD800 && C <= 0xDFFF)) C = 0xFFFD;
  // Appended at once: a copy for the desktop writes millions of them.
  char b[4];
  size_t n = 0;
  if (C < 0x800) {
    b[n++] = static_cast<char>(0xC0 | (C >> 6));
  } else {
    if (C < 0x10000) {
      b[n++] = static_cast<char>(0xE0 | (C >> 12));
    } else {
      b[n++] = static_cast<char>(0xF0 | (C >> 18));
      b[n++] = static_cast<char>(0x80 | ((C >> 12) & 0x3F));
    }
    b[n++] = static_cast<char>(0x80 | ((C >> 6) & 0x3F));
  }
  b[n++] = static_cast<char>(0x80 | (C & 0x3F));
  Out.append(b, n);
}

// The one reader of UTF-8 in the tree: the code point at P (before End) into C, P moved
// past it. Bytes that are no UTF-8 answer false, P past one maximal subpart as the
// standard names it: a lead byte and the continuation bytes after it that could still end
// well are one (E4 B8 before a letter, F0 9F 98 at the end), and every other byte is one
// of its own (a lone continuation byte, C0, C1 and F5..FF, the second byte of an overlong
// form, of a surrogate ED A0..ED BF or of a value past U+10FFFF). So F8 88 80 80 is four
// of them, never a character. ASCII and the three bytes of a Chinese character are read
// inline: each painted cell's, sorted record's and converted field's text comes through.
inline bool ReadUtf8(const unsigned char*& P, const unsigned char* End, char32_t& C) {
  const unsigned lead = *P++;
  if (lead < 0x80) {
    C = lead;
    return true;
  }
  if ((lead & 0xF0) == 0xE0 && End - P >= 2 && (P[0] & 0xC0) == 0x80 && (P[1] & 0xC0) == 0x80) {
    const char32_t c = (lead & 0x0Fu) << 12 | (P[0] & 0x3Fu) << 6 | (P[1] & 0x3Fu);
    // (Overlong forms and surrogates take the general way, which tells their subparts.)
    if (c >= 0x800 && (c < 0xD800 || c > 0xDFFF)) {
      P += 2;
      C = c;
      return true;
    }
  }
  int more;
  // The bounds of the byte after the lead; every later one is 80..BF.
  unsigned low = 0x80, high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    more = 1;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    more = 2;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    more = 3;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return false;
  }
  char32_t c = lead & (0x3Fu >> more);
  for (int i = 0; i < more; ++i) {
    if (P >= End || *P < low || *P > high) return false;
    c = c << 6 | (*P++ & 0x3Fu);
    low = 0x80;
    high = 0xBF;
  }
  C = c;
  return true;
}

// ReadUtf8 with U+FFFD for each maximal subpart that is no UTF-8.
inline char32_t NextUtf8(const unsigned char*& P, const unsigned char* End) {
  char32_t c;
  return ReadUtf8(P, End, c) ? c : 0xFFFD;
}
