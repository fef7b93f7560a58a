// A code point written as UTF-8: the one encoder of the tree, for the texts that leave
// for the host (files, the desktop's clipboard, SQLite), whole or a character at a time.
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
