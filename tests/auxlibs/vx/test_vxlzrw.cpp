// Block compression: the block layout on small inputs, round trips of every kind of
// input, the block stream's framing and damaged input.
#include "auxlibs/vx/vxlzrw.h"
#include "platform/core/owned.h"
#include "platform/core/streams.h"
#include "tests/support/errors.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

using Bytes = std::vector<Byte>;

// The output buffer has room for the flag byte and the slack beyond the input, then shrinks to the
// length returned. The size is passed as a Word, so an input must stay below 65,536 bytes.
Bytes Compress(const Bytes& in) {
  Bytes out(in.size() + kLzrwSlack + 1);
  out.resize(LzrwCompress(in.data(), out.data(), static_cast<Word>(in.size())));
  return out;
}

// A block expands to at most kLzrwBlockSize bytes, so a buffer of that size fits whatever Compress
// produced from one block.
Bytes Decompress(const Bytes& block) {
  Bytes out(kLzrwBlockSize);
  out.resize(LzrwDecompress(block.data(), out.data(), static_cast<Word>(block.size())));
  return out;
}

// The generator's output is fixed by the C++ standard, so a seed gives the same bytes on each
// platform, and a longer request with the same seed starts with the shorter one's bytes.
Bytes RandomBytes(size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  Bytes b(n);
  for (Byte& x : b) x = static_cast<Byte>(rng());
  return b;
}

// Eight phrases in random order give plenty of matches for the compressor. The final cut may split
// a multi-byte character, which does not matter since the data is handled as bytes.
Bytes Text(size_t n) {
  static const char* const words[] = {"张三 ",   "13912345678 ", "zhangsan ", "zs ",
                                      "电话本 ", "塔维 ",        "the ",      "contact "};
  std::mt19937 rng(7);
  Bytes b;
  while (b.size() < n) {
    const char* w = words[rng() % 8];
    b.insert(b.end(), w, w + std::strlen(w));
  }
  b.resize(n);
  return b;
}

TEST(Lzrw, BlockLayoutOnSmallInputs) {
  // The first byte tells the form: 0x80 stored, 0x40 compressed. In a compressed block a flag
  // word, high byte first, covers the items from its top bit down: 0x1000 means three literals and
  // then a copy. A copy holds the distance in 12 bits and the length less 3 in 4 bits; distance 0
  // marks a run, whose length is stored less 16. The copy of 15 from 3 back overlaps its own
  // output, so decoding must go byte by byte.
  struct Case {
    const char* name;
    Bytes input;
    Bytes block;
  } cases[] = {
      {"empty", {}, {0x80}},
      {"one byte", {'a'}, {0x80, 'a'}},
      {"two bytes", {'a', 'b'}, {0x80, 'a', 'b'}},
      // One run item of length 100 after the flag word 0x8000.
      {"100 equal bytes", Bytes(100, 'x'), {0x40, 0x80, 0x00, 0x00, 0x00, 100 - 16, 'x'}},
      // Three literals, then a copy of 15 bytes from 3 back: distance 3, length 15.
      {"short pattern",
       Bytes{'a', 'b', 'c', 'a', 'b', 'c', 'a', 'b', 'c', 'a', 'b', 'c', 'a', 'b', 'c', 'a', 'b', 'c'},
       {0x40, 0x10, 0x00, 'a', 'b', 'c', 0x00, 0x30 | (15 - 3)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes block = Compress(c.input);
    EXPECT_EQ(block, c.block);
    EXPECT_EQ(Decompress(block), c.input);
  }
}

TEST(Lzrw, MatchesReachAtMost4095BackAndAtMost18Long) {
  // 4,095 bytes apart, a repeated 18-byte pattern is found at the largest distance.
  Bytes in = RandomBytes(4095, 1);
  const Bytes head(in.begin(), in.begin() + 18);
  in.insert(in.end(), head.begin(), head.end());
  Bytes block = Compress(in);
  ASSERT_EQ(block[0], 0x80) << "the random part does not shrink: stored form";
  Word table[4096];
  // 0xFFFF marks a slot with no position yet.
  std::fill_n(table, 4096, 0xFFFF);
  int start = 0, length = 0;
  // Finds nothing, but enters position 0 in the table. The positions between are skipped on
  // purpose, so none of them can take over its slot.
  EXPECT_FALSE(LzrwFindMatch(in.data(), 0, static_cast<int>(in.size()), table, start, length));
  // Distance 4,095 is the largest number 12 bits hold, and length 18 is 15 + 3, the largest the
  // 4-bit field can express.
  ASSERT_TRUE(LzrwFindMatch(in.data(), 4095, static_cast<int>(in.size()), table, start, length));
  EXPECT_EQ(start, 0);
  EXPECT_EQ(length, 18);
  // One byte further apart the entry is too old.
  Bytes far = RandomBytes(4096, 1);
  far.insert(far.end(), far.begin(), far.begin() + 18);
  // Cleared again so that no position from the first buffer can be taken for one in this buffer.
  std::fill_n(table, 4096, 0xFFFF);
  LzrwFindMatch(far.data(), 0, static_cast<int>(far.size()), table, start, length);
  EXPECT_FALSE(LzrwFindMatch(far.data(), 4096, static_cast<int>(far.size()), table, start, length));
}

TEST(Lzrw, RoundTripsOfEveryKindOfInput) {
  struct Case {
    const char* name;
    Bytes input;
    bool shrinks;
  } cases[] = {
      {"empty", {}, false},
      {"one byte", {42}, false},
      {"incompressible", RandomBytes(kLzrwBlockSize, 2), false},
      {"highly repetitive", Bytes(kLzrwBlockSize, 0), true},
      {"text", Text(kLzrwBlockSize), true},
      {"runs and matches mixed",
       [] {
         Bytes b;
         // Runs of 0 to 39 equal bytes alternate with single bytes. Forty rounds give 780 + 40 =
         // 820 bytes, so 2,000 rounds give 41,000, more than a block, and the resize below cuts
         // rather than pads with zeros.
         for (int i = 0; i < 2000; ++i) {
           b.insert(b.end(), static_cast<size_t>(i % 40), static_cast<Byte>(i));
           b.push_back(static_cast<Byte>(i * 7));
         }
         b.resize(kLzrwBlockSize);
         return b;
       }(),
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes block = Compress(c.input);
    if (c.shrinks) {
      EXPECT_EQ(block[0], 0x40);
      EXPECT_LT(block.size(), c.input.size());
    } else {
      EXPECT_EQ(block[0], 0x80);
      // Stored form costs exactly the flag byte, even for empty input.
      EXPECT_EQ(block.size(), c.input.size() + 1);
    }
    EXPECT_EQ(Decompress(block), c.input);
  }
}

TEST(Lzrw, BlockStreamsFrameTheInputInBlocks) {
  const Bytes input = Text(70000);
  TOwned<TMemoryStream> src = MakeOwned<TMemoryStream>();
  src->WriteBuffer(input.data(), static_cast<LongInt>(input.size()));
  src->SetPosition(0);
  TOwned<TMemoryStream> packed = MakeOwned<TMemoryStream>();
  // Four bytes in front show that the writer starts at the current position and leaves earlier
  // content alone.
  packed->WriteAnsi("head");
  WriteCompressedBlocks(src.get(), packed.get(), static_cast<int64_t>(input.size()));
  EXPECT_EQ(packed->Position(), packed->Size()) << "left at the end of what was written";

  // Three blocks of 32,781, 32,781 and 4,438 input bytes; the total counts every record.
  packed->SetPosition(4);
  const int total = packed->ReadInt32();
  // The 8 bytes not counted are "head" and the total itself; the length word of each record is
  // counted.
  EXPECT_EQ(total, packed->Size() - 8);
  int blocks = 0;
  int64_t expanded = 0;
  while (packed->Position() < packed->Size()) {
    const int length = packed->ReadInt32();
    Bytes block(static_cast<size_t>(length));
    packed->ReadBuffer(block.data(), length);
    expanded += static_cast<int64_t>(Decompress(block).size());
    ++blocks;
    // Every block but the last must expand to a full kLzrwBlockSize, so the running sum is checked
    // after each one.
    EXPECT_EQ(expanded, std::min<int64_t>(blocks * int64_t{kLzrwBlockSize}, 70000));
  }
  EXPECT_EQ(blocks, 3);

  packed->SetPosition(4);
  TOwned<TMemoryStream> back = MakeOwned<TMemoryStream>();
  ReadCompressedBlocks(packed.get(), back.get());
  ASSERT_EQ(back->Size(), 70000);
  EXPECT_EQ(0, std::memcmp(back->Memory(), input.data(), input.size()));

  // A megabyte of text comes back byte for byte.
  const Bytes big = Text(1 << 20);
  src->Clear();
  src->WriteBuffer(big.data(), static_cast<LongInt>(big.size()));
  src->SetPosition(0);
  packed->Clear();
  WriteCompressedBlocks(src.get(), packed.get(), static_cast<int64_t>(big.size()));
  EXPECT_LT(packed->Size(), static_cast<int64_t>(big.size()) / 2);
  packed->SetPosition(0);
  back->Clear();
  ReadCompressedBlocks(packed.get(), back.get());
  ASSERT_EQ(back->Size(), static_cast<int64_t>(big.size()));
  EXPECT_EQ(0, std::memcmp(back->Memory(), big.data(), big.size()));
}

TEST(Lzrw, AShortSourceEndsTheStreamInsteadOfLooping) {
  TOwned<TMemoryStream> src = MakeOwned<TMemoryStream>();
  src->WriteAnsi("only eleven");
  src->SetPosition(0);
  TOwned<TMemoryStream> packed = MakeOwned<TMemoryStream>();
  // Promises 1,000 bytes where the source has 11; the writer must stop when the source runs dry
  // and keep what it got.
  WriteCompressedBlocks(src.get(), packed.get(), 1000);
  packed->SetPosition(0);
  TOwned<TMemoryStream> back = MakeOwned<TMemoryStream>();
  ReadCompressedBlocks(packed.get(), back.get());
  EXPECT_EQ(back->Size(), 11);
}

// Damaged blocks and streams give an error, never a read or write outside the buffers.
TEST(Lzrw, DamagedInputIsRefused) {
  using testsupport::ErrorOf;
  // Each block claims something it cannot deliver: the first copies from 16 back with nothing
  // written yet, the second has one of a copy's two bytes, the third lacks the byte to repeat, and
  // the last ends after the form byte.
  struct Case {
    const char* name;
    Bytes block;
  } blocks[] = {
      {"copy before the start", {0x40, 0x80, 0x00, 0x01, 0x00}},
      {"copy cut short", {0x40, 0x80, 0x00, 0x01}},
      {"run cut short", {0x40, 0x80, 0x00, 0x00, 0x01, 0x00}},
      {"flag word cut short", {0x40}},
  };
  for (const Case& c : blocks) {
    SCOPED_TRACE(c.name);
    Bytes out(kLzrwBlockSize);
    EXPECT_EQ(
        ErrorOf<EReadError>([&] { LzrwDecompress(c.block.data(), out.data(), static_cast<Word>(c.block.size())); }),
        SVxCorruptData);
  }
  // Runs that together overflow the output buffer.
  Bytes runs = {0x40, 0xFF, 0xFF};
  // One run is 0x0FFF + 16 = 4,111 bytes, so nine make 36,999, more than the output buffer holds.
  // Each run is valid alone, so the decoder has to check the space left before every item.
  for (int i = 0; i < 9; ++i) runs.insert(runs.end(), {0x00, 0x0F, 0xFF, 'x'});
  Bytes out(kLzrwBlockSize);
  EXPECT_EQ(ErrorOf<EReadError>([&] { LzrwDecompress(runs.data(), out.data(), static_cast<Word>(runs.size())); }),
            SVxCorruptData);

  // The words are the total, then a record's length, then its data. {5, 20} leaves one byte after
  // the length word for a record of 20. {24, 20, 0x80} agrees with its total, 4 + 20, but the
  // stream holds just 4 data bytes, so the stream's own read error appears. A negative total reads
  // as no records and raises nothing.
  struct StreamCase {
    const char* name;
    std::vector<int32_t> words;
    const char* error;
  } streams[] = {
      {"block longer than any block", {100000, 90000}, SVxCorruptData},
      {"empty block", {8, 0, 0}, SVxCorruptData},
      {"record beyond the total", {5, 20}, SVxCorruptData},
      {"stream ends inside a block", {24, 20, 0x80}, SReadError},
      {"negative total", {-5}, "<no error>"},
  };
  for (const StreamCase& c : streams) {
    SCOPED_TRACE(c.name);
    TOwned<TMemoryStream> s = MakeOwned<TMemoryStream>();
    for (int32_t w : c.words) s->WriteInt32(w);
    s->SetPosition(0);
    TOwned<TMemoryStream> back = MakeOwned<TMemoryStream>();
    EXPECT_EQ(ErrorOf<EReadError>([&] { ReadCompressedBlocks(s.get(), back.get()); }), c.error);
  }
}

}  // namespace
