// Byte blobs as hex text and back, and the Boolean words of property texts.
#include "cx/base/cxStorage.h"
#include "platform/core/owned.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Copies the whole content from the start, wherever the stream's position is.
std::vector<unsigned char> Bytes(TMemoryStream* m) {
  const auto* p = static_cast<const unsigned char*>(m->Memory());
  return std::vector<unsigned char>(p, p + m->Size());
}

std::vector<unsigned char> Decode(const char* AText) {
  auto m = MakeOwned<TMemoryStream>();
  HexTextToStream(AText, m.get());
  return Bytes(m.get());
}

TEST(HexText, WritesTwoUpperCaseDigitsPerByteAfterThePrefix) {
  auto m = MakeOwned<TMemoryStream>();
  const unsigned char b[] = {1, 2, 255};
  m->WriteBuffer(b, 3);
  EXPECT_EQ(StreamToHexText(m.get()), "Hex:0102FF");
  // The stream stood at its end when it was written out, so the text covers all bytes and not just
  // those after the position, which is 3 again afterwards.
  EXPECT_EQ(m->Position(), 3);
  auto e = MakeOwned<TMemoryStream>();
  EXPECT_EQ(StreamToHexText(e.get()), "");
  EXPECT_EQ(StreamToHexText(nullptr), "");
}

TEST(HexText, ReadsBothLetterCasesBack) {
  EXPECT_EQ(Decode("Hex:0102ff"), (std::vector<unsigned char>{1, 2, 255}));
  EXPECT_EQ(Decode("Hex:00AB10"), (std::vector<unsigned char>{0, 171, 16}));
}

TEST(HexText, ShortTextsUnpairedDigitsAndTheUnseenPrefix) {
  EXPECT_TRUE(Decode("Hex:A").empty());
  // AB makes 171; the C without a partner is dropped without an error.
  EXPECT_EQ(Decode("Hex:ABC"), (std::vector<unsigned char>{171}));
  // The first four characters are skipped without being compared, so another prefix of that length
  // does as well.
  EXPECT_EQ(Decode("XXXX0F"), (std::vector<unsigned char>{15}));
  HexTextToStream("Hex:0102", nullptr);
}

TEST(HexText, ABadDigitRaisesAndWritesNothing) {
  auto m = MakeOwned<TMemoryStream>();
  EXPECT_THROW(HexTextToStream("Hex:0G", m.get()), EcxHexStringConvertError);
  // Two good pairs come before the bad digit and still nothing is written, so the text is decoded
  // completely before the stream is touched.
  EXPECT_THROW(HexTextToStream("Hex:01020G", m.get()), EcxHexStringConvertError);
  EXPECT_EQ(m->Size(), 0);
  try {
    HexDigitValue('g');
    FAIL();
  } catch (const EcxHexStringConvertError& e) {
    EXPECT_EQ(e.Message(), "");
  }
  EXPECT_EQ(HexDigitValue('a'), 10);
  EXPECT_EQ(HexDigitValue('F'), 15);
  EXPECT_EQ(HexDigitValue('9'), 9);
}

TEST(HexText, WritesAtTheStreamPosition) {
  auto m = MakeOwned<TMemoryStream>();
  const unsigned char b[] = {9, 9, 9};
  m->WriteBuffer(b, 3);
  // Writing starts at the second byte and replaces it; the bytes around it and the size stay.
  m->SetPosition(1);
  HexTextToStream("Hex:0A", m.get());
  EXPECT_EQ(Bytes(m.get()), (std::vector<unsigned char>{9, 10, 9}));
}

TEST(TextToBoolean, TakesTheTwoWordsInAnyCase) {
  EXPECT_TRUE(TextToBoolean("true"));
  EXPECT_FALSE(TextToBoolean("False"));
  EXPECT_THROW(TextToBoolean("yes"), EPropertyConvertError);
  // An empty text is an error too, not false.
  EXPECT_THROW(TextToBoolean(""), EPropertyConvertError);
}

}  // namespace
