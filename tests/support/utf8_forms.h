// Texts of UTF-8, well and badly formed, with the code points the standard reads from each
// (U+FFFD for each maximal subpart that is no UTF-8): the callers that read UTF-8 are held
// to them, each through its own way in.
#pragma once

#include "platform/core/utf8.h"

#include <string>
#include <string_view>
#include <vector>

namespace testsupport {

struct TUtf8Form {
  const char* What;
  std::string_view Bytes;
  std::u32string Read;
};

inline const std::vector<TUtf8Form>& Utf8Forms() {
  static const std::vector<TUtf8Form> forms = {
      {"ASCII", "Zhang San 1390", U"Zhang San 1390"},
      {"a NUL", std::string_view("a\0b", 3), std::u32string(U"a\0b", 3)},
      {"two bytes", "\xC2\xA9\xDF\xBF", U"\u00A9\u07FF"},
      {"Chinese names", "\xE5\xBC\xA0\xE4\xB8\x89 \xE6\xAC\xA7\xE9\x98\xB3\xE4\xBF\xAE",
       U"\u5F20\u4E09 \u6B27\u9633\u4FEE"},
      {"three bytes at the ends of their range", "\xE0\xA0\x80\xED\x9F\xBF\xEE\x80\x80\xEF\xBF\xBF",
       U"\u0800\uD7FF\uE000\uFFFF"},
      {"four bytes", "\xF0\x9F\x98\x80\xF0\xA0\x80\x80\xF4\x8F\xBF\xBF", U"\U0001F600\U00020000\U0010FFFF"},
      {"U+FFFD itself", "\xEF\xBF\xBD", U"\uFFFD"},
      // A five-byte lead: read as a four-byte one it gave 耀 (U+8000).
      {"F8 88 80 80", "\xF8\x88\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"F5..FF leads", "\xF5\x80\xFE\xFF", U"\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"C0 and C1 leads", "\xC0\xAF\xC1\xBF", U"\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"overlong three bytes", "\xE0\x80\xAF", U"\uFFFD\uFFFD\uFFFD"},
      {"overlong four bytes", "\xF0\x8F\xBF\xBF", U"\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"surrogates", "\xED\xA0\x80\xED\xBF\xBF", U"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"past U+10FFFF", "\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},
      // (Letters after a byte written in hex are in hex too.)
      {"lone continuation bytes", "a\x80\xBF\x62", U"a\uFFFD\uFFFDb"},
      {"a Chinese character cut before a letter", "\xE4\xB8\x41\xE4\x42", U"\uFFFDA\uFFFDB"},
      {"cut at the text's end", "\xE5\xBC\xA0\xF0\x9F\x98", U"\u5F20\uFFFD"},
      {"two bytes cut", "\xC2\x61\xDF", U"\uFFFDa\uFFFD"},
      {"four bytes cut before a Chinese character", "\xF0\xA0\xE4\xB8\x89", U"\uFFFD\u4E09"},
      {"a continuation byte too many", "\xE4\xB8\x89\x89", U"\u4E09\uFFFD"},
  };
  return forms;
}

// The well-formed text of Read: what a reader must make of the text as of Bytes.
inline std::string Utf8Of(const std::u32string& Read) {
  std::string out;
  for (const char32_t c : Read) AppendUtf8(out, c);
  return out;
}

}  // namespace testsupport
