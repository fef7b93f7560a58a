// The fuzz target of the contact database's cipher: its enciphered copy (kvt.dat) is bytes
// from outside. Deciphered in a buffer or as a file, in lanes or one byte after another, on
// wide or narrow vectors, in parts side by side or whole, the cipher gives what its
// definition gives byte by byte; and enciphered again, the bytes it started from.
#include "tools/fuzz/fuzz.h"

#include "app/encrypt.h"
#include "platform/core/owned.h"

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

namespace {

[[noreturn]] void Broken(const std::string& what) { throw std::logic_error(what); }

// Buffers kept from run to run: under the sanitizers every large allocation is fresh
// memory, and zeroing it took most of a run.
struct TBuffer {
  std::vector<Byte> Bytes;
  size_t Size = 0;
  Byte* Data() { return Bytes.data(); }
  void Resize(size_t ASize) {
    if (Bytes.size() < ASize) Bytes.resize(ASize);
    Size = ASize;
  }
  bool operator==(const TBuffer& o) const {
    return Size == o.Size &&
           std::equal(Bytes.begin(), Bytes.begin() + static_cast<std::ptrdiff_t>(Size), o.Bytes.begin());
  }
};

// The cipher as defined, one byte after another: each byte is taken with the high byte of
// the state word, and the plain byte and the word give the next.
void ByDefinition(TBuffer& AIn, TFileKey AKey, bool ADecipher, TBuffer& AOut) {
  AOut.Resize(AIn.Size);
  uint32_t k = AKey.K;
  for (size_t i = 0; i < AIn.Size; ++i) {
    AOut.Bytes[i] = static_cast<Byte>(AIn.Bytes[i] ^ (k >> 8));
    const Byte s = static_cast<Byte>((ADecipher ? AOut.Bytes[i] : AIn.Bytes[i]) + k);
    k = s * static_cast<uint32_t>(AKey.M) + AKey.A;
  }
}

// Lengths that take the cipher's other ways: around where it starts lanes, and a piece of
// the file and more (slow under the sanitizers: chosen less often). Parts side by side are
// forced on files of any length.
constexpr size_t kLanedLengths[] = {131071, 131072, 131073, 131072 + 1024 + 5};
constexpr size_t kPieceLengths[] = {size_t(1) << 20, (1 << 20) + 1, (1 << 20) + 131073};

// A folder of the process's own, in memory where the system has one, removed when the
// process ends (not when a sanitizer ends it: what it found is there to look at).
const std::string& ScratchFolder() {
  static const std::string* folder = [] {
    const char* shm = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : nullptr;
    const char* tmp = getenv("TMPDIR");
    auto* made = new std::string(std::string(shm ? shm : tmp ? tmp : "/tmp") + "/brisquell-fuzz-XXXXXX");
    if (!mkdtemp(made->data())) throw std::runtime_error("no scratch folder");
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(*folder, ignored);
    });
    return made;
  }();
  return *folder;
}

void ReadWhole(const std::string& APath, TBuffer& AInto) {
  std::ifstream in(APath, std::ios::binary | std::ios::ate);
  AInto.Resize(static_cast<size_t>(std::max<std::streamoff>(in.tellg(), 0)));
  in.seekg(0);
  in.read(reinterpret_cast<char*>(AInto.Data()), static_cast<std::streamsize>(AInto.Size));
}

void WriteWhole(const std::string& APath, TBuffer& ABytes) {
  std::ofstream(APath, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(ABytes.Data()), static_cast<std::streamsize>(ABytes.Size));
}

}  // namespace

// The input: the key's three words, a byte that chooses the length (mostly the bytes'
// own) and the ways, then the bytes, repeated out to the length.
void RunCipher(const uint8_t* d, size_t n) {
  if (n < 7) return;
  const TFileKey key{static_cast<Word>(d[0] | d[1] << 8), static_cast<Word>(d[2] | d[3] << 8),
                     static_cast<Word>(d[4] | d[5] << 8)};
  const Byte ways = d[6];
  const uint8_t* body = d + 7;
  const size_t bodySize = n - 7;
  const size_t length = (ways & 15) < 12   ? bodySize
                        : (ways & 15) < 15 ? kLanedLengths[bodySize % std::size(kLanedLengths)]
                                           : kPieceLengths[bodySize % std::size(kPieceLengths)];
  static TBuffer file, plain, out, again;
  file.Resize(length);
  for (size_t i = 0; i < length; ++i) file.Bytes[i] = bodySize ? body[i % bodySize] : 0;

  UseNarrowCipherVectors((ways & 16) != 0);
  auto reset = Finally([] {
    UseNarrowCipherVectors(false);
    UseDecipherParts(0);
  });
  ByDefinition(file, key, true, plain);
  out.Resize(length);
  if (!DecipherBuffer(file.Data(), length, out.Data(), key, length)) Broken("a buffer was not deciphered");
  if (!(out == plain)) Broken("a deciphered buffer differs from the cipher's definition");
  again.Resize(length);
  if (!EncipherBuffer(plain.Data(), length, again.Data(), key, length)) Broken("a buffer was not enciphered");
  if (!(again == file)) Broken("enciphered again, a buffer differs from the file it came from");
  if (length > 0 && DecipherBuffer(file.Data(), length, out.Data(), key, length - 1))
    Broken("buffers of two lengths were deciphered");

  // As the program reads the file: in parts side by side (as many as the machine and the
  // size give, or 1 to 4, with or without the warm-up before each part).
  const int way = ways >> 5;
  if (way == 0) return;
  const std::string source = ScratchFolder() + "/kvt.dat", target = ScratchFolder() + "/book.mdb";
  WriteWhole(source, file);
  if (way >= 2) UseDecipherParts(way <= 5 ? way - 1 : way - 4, way <= 5);
  DecipherFile(source, target, key, false);
  ReadWhole(target, out);
  if (!(out == plain)) Broken("a deciphered file differs from the cipher's definition");
  EncipherFile(target, source, key);
  ReadWhole(source, again);
  if (!(again == file)) Broken("enciphered again, a file differs from the one it came from");
}

std::vector<std::string> CipherSeeds() {
  const std::string key("\x35\x12\x77\x08\x01\x90", 6);  // 4661 2167 36865: an odd multiplier
  const std::string evenKey("\x24\x00\x03\x00\xff\xff", 6);
  const std::string text = "Standard Jet DB" + std::string("\0\x01\x02", 3) + " 张三 13812345678";
  std::vector<std::string> seeds;
  for (char ways : {'\x00', '\x0c', '\x1d', '\x2e', '\x4c', '\x8f', '\xed', '\xf0'}) seeds.push_back(key + ways + text);
  seeds.push_back(evenKey + '\x0d' + std::string(64, '\0'));
  seeds.push_back(key + '\x6f' + std::string(1, '\0'));
  return seeds;
}
