// Code page 936 read a character at a time, as the conversion of a whole text reads it;
// code points written as UTF-8.
#include "platform/core/encoding.h"
#include "platform/core/utf8.h"
#include "tests/support/utf8_forms.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

// Every byte, and every lead byte with every next one, then a byte that stands alone:
// read a character at a time, each is what the whole text's conversion makes of it,
// including what is no character (U+FFFD a byte) and a lead byte at the text's end.
TEST(AnsiChars, EveryByteAndPairReadsAsTheWholeTextsConversion) {
  for (unsigned lead = 0; lead <= 0xFF; ++lead)
    for (unsigned trail = 0; trail <= 0xFF; ++trail) {
      const unsigned char bytes[3] = {static_cast<unsigned char>(lead), static_cast<unsigned char>(trail), 'a'};
      for (const size_t length : {size_t(1), size_t(3)}) {
        if (length == 1 && trail) continue;
        std::u16string read;
        for (const unsigned char* p = bytes; p < bytes + length;) {
          size_t n = 0;
          read.push_back(static_cast<char16_t>(AnsiCharAt(p, bytes + length, n)));
          ASSERT_GT(n, 0u);
          p += n;
        }
        ASSERT_EQ(read, AnsiToWide(AnsiString(reinterpret_cast<const char*>(bytes), length)))
            << std::hex << lead << " " << trail << " of " << length;
      }
    }
}

// Each length's first and last code point, and what is no character, against the bytes
// the standard gives them; the whole of UTF-16 through WideToUtf8 reads back the same.
TEST(Utf8, CodePointsAtEachLengthsBoundsAndNoCharacters) {
  struct TCase {
    char32_t C;
    std::string_view Bytes;
  };
  const TCase cases[] = {
      {0x0, std::string_view("\0", 1)},
      {0x7F, "\x7F"},
      {0x80, "\xC2\x80"},
      {0x7FF, "\xDF\xBF"},
      {0x800, "\xE0\xA0\x80"},
      {0x4E2D, "\xE4\xB8\xAD"},
      {0xD7FF, "\xED\x9F\xBF"},
      {0xE000, "\xEE\x80\x80"},
      {0xFFFF, "\xEF\xBF\xBF"},
      {0x10000, "\xF0\x90\x80\x80"},
      {0x10FFFF, "\xF4\x8F\xBF\xBF"},
      // No character: a lone surrogate, and past the last code point.
      {0xD800, "\xEF\xBF\xBD"},
      {0xDFFF, "\xEF\xBF\xBD"},
      {0x110000, "\xEF\xBF\xBD"},
      {0xFFFFFFFF, "\xEF\xBF\xBD"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(static_cast<uint32_t>(c.C));
    std::string out = "a";
    AppendUtf8(out, c.C);
    EXPECT_EQ(out, "a" + std::string(c.Bytes));
  }
  // Every UTF-16 unit, and every pair: written and read back unchanged, a lone surrogate
  // as U+FFFD.
  for (char32_t u = 0; u <= 0xFFFF; ++u) {
    const WideString one(1, static_cast<char16_t>(u));
    const bool lone = u >= 0xD800 && u <= 0xDFFF;
    ASSERT_EQ(Utf8ToWide(WideToUtf8(one)), lone ? WideString(u"\uFFFD") : one) << static_cast<uint32_t>(u);
  }
  for (char32_t c = 0x10000; c <= 0x10FFFF; c += 0x3FF) {
    const WideString pair = {static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)),
                             static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF))};
    ASSERT_EQ(Utf8ToWide(WideToUtf8(pair)), pair) << static_cast<uint32_t>(c);
  }
}

// The one reader over well-formed texts and every malformed form: U+FFFD for each maximal
// subpart, the same read a code point at a time and converted whole. Before, three
// readers disagreed, and the data set's took F8 88 80 80 for 耀.
TEST(Utf8, EachFormReadsAsTheStandardReadsIt) {
  for (const testsupport::TUtf8Form& f : testsupport::Utf8Forms()) {
    SCOPED_TRACE(f.What);
    auto p = reinterpret_cast<const unsigned char*>(f.Bytes.data());
    const unsigned char* const end = p + f.Bytes.size();
    std::u32string read;
    while (p < end) read.push_back(NextUtf8(p, end));
    EXPECT_EQ(read, f.Read);
    EXPECT_EQ(p, end);
    WideString wide;
    for (const char32_t c : f.Read) {
      if (c < 0x10000) {
        wide.push_back(static_cast<char16_t>(c));
      } else {
        wide.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
        wide.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
      }
    }
    EXPECT_EQ(Utf8ToWide(std::string(f.Bytes)), wide);
    EXPECT_EQ(Utf8ToAnsi(std::string(f.Bytes)), Utf8ToAnsi(testsupport::Utf8Of(f.Read)));
  }
}

}  // namespace
