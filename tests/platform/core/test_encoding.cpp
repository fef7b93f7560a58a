// Code page 936 read a character at a time, as the conversion of a whole text reads it.
#include "platform/core/encoding.h"

#include <gtest/gtest.h>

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

}  // namespace
