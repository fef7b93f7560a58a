// The file cipher: its state machine, its edge cases and round trips of random files.
#include "app/encrypt.h"

#include "platform/core/streams.h"
#include "platform/core/sysutils.h"
#include "tests/support/tempdir.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

std::vector<Byte> Encipher(const std::vector<Byte>& plain, TFileKey key) {
  std::vector<Byte> out(plain.size());
  EXPECT_TRUE(EncipherBuffer(plain.data(), plain.size(), out.data(), key, out.size()));
  return out;
}

// A file's bytes, and bytes written as a file.
std::vector<Byte> FileBytes(const AnsiString& file) {
  TFileStream f(file, fmOpenRead);
  std::vector<Byte> got(static_cast<size_t>(f.Size()));
  if (!got.empty()) f.ReadBuffer(got.data(), static_cast<LongInt>(got.size()));
  return got;
}

void WriteFileBytes(const AnsiString& file, const std::vector<Byte>& bytes) {
  TFileStream f(file, fmCreate);
  if (!bytes.empty()) f.WriteBuffer(bytes.data(), static_cast<LongInt>(bytes.size()));
}

TEST(FileCipher, StateMachineByHand) {
  // K starts at 0x1234: the first byte is XORed with 0x12; then
  // K = ((p + 0x34) & 0xFF) * M + A with 16-bit wrap-around.
  TFileKey key{3, 7, 0x1234};
  std::vector<Byte> plain = {0x41, 0xFF};
  std::vector<Byte> c = Encipher(plain, key);
  Word k1 = static_cast<Word>(((0x41 + 0x34) & 0xFF) * 3 + 7);
  EXPECT_EQ(c[0], 0x41 ^ 0x12);
  EXPECT_EQ(c[1], 0xFF ^ (k1 >> 8));
  // A multiplier that overflows 16 bits wraps.
  TFileKey big{9999, 9999, 9999};
  std::vector<Byte> c2 = Encipher({0xFF, 0x00}, big);
  Word kb = static_cast<Word>(((0xFF + (9999 & 0xFF)) & 0xFF) * 9999 + 9999);
  EXPECT_EQ(c2[1], static_cast<Byte>(0x00 ^ (kb >> 8)));
}

TEST(FileCipher, EdgeCases) {
  struct Case {
    const char* what;
    TFileKey key;
    std::vector<Byte> plain;
    bool unchanged;
  } cases[] = {
      {"empty", {1, 2, 3}, {}, true},
      {"zero key leaves bytes alone", {0, 0, 0}, {1, 2, 3, 250}, true},
      {"a real key changes bytes", {1234, 5678, 9012}, {1, 2, 3, 250}, false},
  };
  for (const Case& c : cases) {
    std::vector<Byte> e = Encipher(c.plain, c.key);
    EXPECT_EQ(e.size(), c.plain.size()) << c.what;
    EXPECT_EQ(e == c.plain, c.unchanged) << c.what;
  }
  // Different lengths: refused, target untouched.
  Byte src[3] = {1, 2, 3}, dst[2] = {9, 9};
  EXPECT_FALSE(EncipherBuffer(src, 3, dst, {1, 1, 1}, 2));
  EXPECT_FALSE(DecipherBuffer(src, 3, dst, {1, 1, 1}, 2));
  EXPECT_EQ(dst[0], 9);
}

// The state machine one byte after another, as the cipher is defined.
std::vector<Byte> ByteByByte(const std::vector<Byte>& in, TFileKey key, bool decipher) {
  std::vector<Byte> out(in.size());
  Word k = key.K;
  for (size_t i = 0; i < in.size(); ++i) {
    out[i] = static_cast<Byte>(in[i] ^ (k >> 8));
    const Byte plain = decipher ? out[i] : in[i];
    k = static_cast<Word>(static_cast<Byte>(plain + (k & 0xFF)) * key.M + key.A);
  }
  return out;
}

// Large buffers run in lanes side by side, a megabyte at a time; every byte must still be
// what the serial machine gives, whatever the key (a multiplier of 1 or 256 keeps
// deciphering lanes from ever meeting their guess), the contents (a database's runs of
// zeros) and the length (the least laned length and its neighbours, the lanes' split and
// the bytes it leaves over, a megabyte and one byte more, which ends in a serial piece),
// on the widest vectors and on 16-byte ones.
TEST(FileCipher, LargeBuffersGiveTheBytesOfTheSerialMachine) {
  std::mt19937 rng(7);
  const TFileKey keys[] = {{1234, 5678, 9012},    {0, 0, 0},      {1, 4321, 777}, {256, 3, 4}, {9999, 9999, 9999},
                           {65535, 65535, 65535}, {2, 0, 0x8000}, {4095, 17, 1}};
  const size_t sizes[] = {131071, 131072, 131073, 262161, 700001, 1048576, 1048577, 2500003};
  for (bool narrow : {false, true}) {
    UseNarrowCipherVectors(narrow);
    for (const TFileKey& key : keys) {
      for (size_t size : sizes) {
        for (bool zeros : {false, true}) {
          std::vector<Byte> plain(size);
          for (size_t i = 0; i < size; ++i) plain[i] = zeros && i % 4096 < 3000 ? 0 : static_cast<Byte>(rng());
          const std::vector<Byte> cipher = ByteByByte(plain, key, false);
          std::vector<Byte> out(size);
          ASSERT_TRUE(EncipherBuffer(plain.data(), size, out.data(), key, size));
          ASSERT_EQ(out, cipher) << "encipher M=" << key.M << " size " << size << " zeros " << zeros << " narrow "
                                 << narrow;
          ASSERT_TRUE(DecipherBuffer(cipher.data(), size, out.data(), key, size));
          ASSERT_EQ(out, plain) << "decipher M=" << key.M << " size " << size << " zeros " << zeros << " narrow "
                                << narrow;
        }
      }
    }
  }
  UseNarrowCipherVectors(false);
}

TEST(FileCipher, RandomFilesRoundTripThroughFiles) {
  std::mt19937 rng(42);
  testsupport::TTempDir scratch;
  AnsiString dir = IncludeTrailingPathDelimiter(scratch.Dir());
  for (int round = 0; round < 8; ++round) {
    std::vector<Byte> plain(rng() % 5000);
    for (Byte& b : plain) b = static_cast<Byte>(rng());
    TFileKey key{static_cast<Word>(rng() % 10000), static_cast<Word>(rng() % 10000), static_cast<Word>(rng() % 10000)};
    {
      TFileStream f(dir + "Callmere.mdb", fmCreate);
      if (!plain.empty()) f.WriteBuffer(plain.data(), static_cast<LongInt>(plain.size()));
    }
    ASSERT_TRUE(EncipherFile(dir + "Callmere.mdb", dir + "kvt.dat", key));
    EXPECT_EQ(FileSizeOf(dir + "kvt.dat"), static_cast<int64_t>(plain.size()));
    ASSERT_TRUE(DecipherFile(dir + "kvt.dat", dir + "back.mdb", key));
    TFileStream back(dir + "back.mdb", fmOpenRead);
    std::vector<Byte> got(static_cast<size_t>(back.Size()));
    if (!got.empty()) back.ReadBuffer(got.data(), static_cast<LongInt>(got.size()));
    EXPECT_EQ(got, plain) << "round " << round;
  }
  // A missing source raises and writes nothing.
  EXPECT_THROW(DecipherFile(dir + "absent.dat", dir + "out.mdb", {1, 2, 3}), EFOpenError);
  EXPECT_FALSE(FileExists(dir + "out.mdb"));
}

// Files go through in pieces of a megabyte: the state carries from piece to piece,
// also into a last piece too short for lanes.
TEST(FileCipher, FilesOfSeveralPiecesGiveTheBytesOfTheSerialMachine) {
  std::mt19937 rng(9);
  testsupport::TTempDir scratch;
  const AnsiString dir = IncludeTrailingPathDelimiter(scratch.Dir());
  const TFileKey key{4321, 8765, 1098};
  for (size_t size :
       {size_t(1) << 20, (size_t(1) << 20) + 100, (size_t(2) << 20) + 200000, (size_t(3) << 20) + 12345}) {
    std::vector<Byte> plain(size);
    for (size_t i = 0; i < size; ++i) plain[i] = i % 8192 < 5000 ? static_cast<Byte>(rng()) : 0;
    WriteFileBytes(dir + "Callmere.mdb", plain);
    ASSERT_TRUE(EncipherFile(dir + "Callmere.mdb", dir + "kvt.dat", key));
    ASSERT_EQ(FileBytes(dir + "kvt.dat"), ByteByByte(plain, key, false)) << "size " << size;
    ASSERT_TRUE(DecipherFile(dir + "kvt.dat", dir + "back.mdb", key));
    ASSERT_EQ(FileBytes(dir + "back.mdb"), plain) << "size " << size;
  }
}

// A large file is deciphered in parts side by side, each but the first from a guessed
// state mended afterwards: the bytes are the serial machine's whether the guess was
// right, wrong and meeting the truth within the part's first bytes (no warm-up), or
// never meeting it (a multiplier of 256), for parts of every size down to none.
TEST(FileCipher, FilesDecipheredInPartsGiveTheBytesOfTheSerialMachine) {
  std::mt19937 rng(11);
  testsupport::TTempDir scratch;
  const AnsiString dir = IncludeTrailingPathDelimiter(scratch.Dir());
  struct Case {
    const char* what;
    size_t size;
    int parts;
    bool warmUp;
  } cases[] = {
      {"pieces of lanes", (size_t(5) << 20) + 777, 4, true},
      {"guesses from no bytes", (size_t(3) << 20) + 12345, 3, false},
      {"parts shorter than the warm-up", 5000, 4, true},
      {"parts shorter than the bytes checked", 5000, 4, false},
      {"more parts than bytes", 100, 4, true},
  };
  for (const TFileKey key : {TFileKey{4321, 8765, 1098}, TFileKey{256, 3, 4}}) {
    for (const Case& c : cases) {
      std::vector<Byte> plain(c.size);
      // A database's runs of zeros among other bytes.
      for (size_t i = 0; i < c.size; ++i) plain[i] = i % 8192 < 5000 ? static_cast<Byte>(rng()) : 0;
      std::vector<Byte> cipher(c.size);
      ASSERT_TRUE(EncipherBuffer(plain.data(), c.size, cipher.data(), key, c.size));
      WriteFileBytes(dir + "kvt.dat", cipher);
      UseDecipherParts(c.parts, c.warmUp);
      const bool done = DecipherFile(dir + "kvt.dat", dir + "back.mdb", key);
      UseDecipherParts(0);
      ASSERT_TRUE(done);
      EXPECT_EQ(FileBytes(dir + "back.mdb"), plain) << c.what << ", M=" << key.M;
    }
  }
}

// A key checked on kvt.dat's head without deciphering it to disk: the head is the plain
// file's, of any length asked up to the whole file, for the key it was enciphered with
// alone, and nothing is written.
TEST(FileCipher, AHeadIsDecipheredWithoutWritingAnything) {
  std::mt19937 rng(5);
  testsupport::TTempDir scratch;
  const AnsiString dir = IncludeTrailingPathDelimiter(scratch.Dir());
  const TFileKey key{4321, 8765, 1098};
  std::vector<Byte> plain(5000);
  for (Byte& b : plain) b = static_cast<Byte>(rng());
  WriteFileBytes(dir + "kvt.dat", Encipher(plain, key));
  for (size_t count : {size_t(0), size_t(1), size_t(18), size_t(100), plain.size(), plain.size() + 1}) {
    const size_t n = std::min(count, plain.size());
    EXPECT_EQ(DecipherHead(dir + "kvt.dat", key, count), std::vector<Byte>(plain.begin(), plain.begin() + n)) << count;
  }
  EXPECT_NE(DecipherHead(dir + "kvt.dat", TFileKey{4321, 8765, 1099}, 18),
            std::vector<Byte>(plain.begin(), plain.begin() + 18));
  EXPECT_EQ(ListDirectory(scratch.Dir(), "*", false), (std::vector<AnsiString>{"kvt.dat"}));
  EXPECT_THROW(DecipherHead(dir + "absent.dat", key, 18), EFOpenError);
}

}  // namespace
