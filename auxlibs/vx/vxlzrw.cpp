/*
 * Shrinks blocks of bytes by replacing repeats with back-references and long runs with run items,
 * and carries whole streams as sequences of such blocks. The stream writer passes each chunk it
 * reads to the compressor, which consults the match finder where no long run starts. The stream
 * reader checks each length before it hands the block to the decompressor. Every block starts with
 * a fresh hash table, so it decodes without its neighbours. Malformed blocks and lengths end in
 * the same EReadError.
 */
#include "auxlibs/vx/vxlzrw.h"

#include "platform/core/streams.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <vector>

const char* const SVxLzrwError = "LZRW Error!";
const char* const SVxCorruptData = "Compressed data is corrupt";

namespace {

constexpr Byte kCompressedForm = 0x40;
constexpr Byte kStoredForm = 0x80;
constexpr int kHashSize = 4096;
// Marks an unused bucket; positions in a block stay below kLzrwBlockSize, so none can equal it.
constexpr Word kEmpty = 0xFFFF;
// A copy item has twelve bits for the distance and four for length - 3, hence also the longest
// match of 15 + 3 = 18.
constexpr int kMaxDistance = 4095;
constexpr int kMinMatch = 3;
constexpr int kMaxMatch = 18;
constexpr int kMinRun = 16;
// Keeps run - 16 at or below 0x0FEF. Its clear top nibble and the leading 0x00 byte together read
// back as distance zero, which is how the decoder tells a run from a copy.
constexpr int kMaxRun = 4095;

[[noreturn]] void Corrupt() { throw EReadError(SVxCorruptData); }

void PutWord(Byte* p, unsigned v) {
  p[0] = static_cast<Byte>(v >> 8);
  p[1] = static_cast<Byte>(v);
}

}  // namespace

// Each bucket holds just the newest position hashed to it, so Position replaces the old entry even
// when no match results.
bool LzrwFindMatch(const Byte* Source, int Position, int Count, Word* Table, int& MatchStart, int& MatchLength) {
  uint32_t h = Source[Position];
  h = (h << 4) ^ Source[Position + 1];
  h = (h << 4) ^ Source[Position + 2];
  const uint32_t hash = ((h * 40543u) >> 4) & (kHashSize - 1);
  const Word entry = Table[hash];
  Table[hash] = static_cast<Word>(Position);
  if (entry == kEmpty || Position - entry > kMaxDistance) return false;
  // Different byte triples can share a bucket, so the bytes themselves decide. The match may
  // extend past Position into its own bytes.
  int k = 0;
  while (k < kMaxMatch && Position + k < Count && Source[Position + k] == Source[entry + k]) ++k;
  if (k < kMinMatch) return false;
  MatchStart = entry;
  MatchLength = k;
  return true;
}

Word LzrwCompress(const Byte* Source, Byte* Dest, Word Count) {
  std::unique_ptr<Word[]> table(new (std::nothrow) Word[kHashSize]);
  if (!table) throw EInvalidPointer(SVxLzrwError);
  std::fill_n(table.get(), kHashSize, kEmpty);
  const int n = Count;
  Dest[0] = kCompressedForm;
  int flagPos = 1;
  int out = 3;
  unsigned flags = 0;
  int items = 0;
  int p = 0;
  while (p < n && out <= n) {
    // The next flag word is reserved only when another item follows, so a full last group leaves
    // no empty one behind it.
    if (items == 16) {
      PutWord(Dest + flagPos, flags);
      flagPos = out;
      out += 2;
      flags = 0;
      items = 0;
    }
    int run = 1;
    while (run < kMaxRun && p + run < n && Source[p + run] == Source[p]) ++run;
    int start = 0, length = 0;
    if (run >= kMinRun) {
      Dest[out] = 0;
      PutWord(Dest + out + 1, static_cast<unsigned>(run - kMinRun));
      Dest[out + 3] = Source[p];
      out += 4;
      p += run;
      flags = (flags << 1) | 1;
    } else if (p + kMinMatch <= n && LzrwFindMatch(Source, p, n, table.get(), start, length)) {
      // Distance 300 with length 10 gives 300 * 16 + 7 = 4807, stored as 0x12 0xC7.
      PutWord(Dest + out, static_cast<unsigned>((p - start) * 16 + (length - kMinMatch)));
      out += 2;
      p += length;
      flags = (flags << 1) | 1;
    } else {
      Dest[out++] = Source[p++];
      flags <<= 1;
    }
    ++items;
  }
  // Left-aligns a partial group, because the decoder tests the top bit first: three items flagged
  // 1, 0, 1 become 5 << 13 = 0xA000.
  PutWord(Dest + flagPos, (flags << (16 - items)) & 0xFFFF);
  // With out at most n the loop has consumed the whole input. Empty input always takes this branch
  // and yields the marker byte alone.
  if (out > n) {
    Dest[0] = kStoredForm;
    if (n > 0) std::memcpy(Dest + 1, Source, static_cast<size_t>(n));
    out = n + 1;
  }
  return static_cast<Word>(out);
}

Word LzrwDecompress(const Byte* Source, Byte* Dest, Word Count, Word DestSize) {
  const int len = Count;
  if (len == 0) return 0;
  if (Source[0] == kStoredForm) {
    if (len - 1 > DestSize) Corrupt();
    if (len > 1) std::memcpy(Dest, Source + 1, static_cast<size_t>(len - 1));
    return static_cast<Word>(len - 1);
  }
  if (len < 3) Corrupt();
  unsigned flags = (Source[1] << 8) | Source[2];
  int pos = 3;
  int items = 0;
  int out = 0;
  while (pos < len) {
    if (items == 16) {
      if (pos + 2 > len) Corrupt();
      flags = (Source[pos] << 8) | Source[pos + 1];
      pos += 2;
      items = 0;
      if (pos >= len) break;
    }
    if (!(flags & 0x8000)) {
      if (out >= DestSize) Corrupt();
      Dest[out++] = Source[pos++];
    } else {
      if (pos + 2 > len) Corrupt();
      const int distance = (Source[pos] << 4) | (Source[pos + 1] >> 4);
      if (distance != 0) {
        const int length = (Source[pos + 1] & 0x0F) + kMinMatch;
        if (distance > out || out + length > DestSize) Corrupt();
        // Byte by byte: an overlapping copy repeats a short pattern.
        for (int i = 0; i < length; ++i, ++out) Dest[out] = Dest[out - distance];
        pos += 2;
      } else {
        if (pos + 4 > len) Corrupt();
        const int run = ((Source[pos + 1] << 8) | Source[pos + 2]) + kMinRun;
        if (out + run > DestSize) Corrupt();
        std::memset(Dest + out, Source[pos + 3], static_cast<size_t>(run));
        out += run;
        pos += 4;
      }
    }
    flags = (flags << 1) & 0xFFFF;
    ++items;
  }
  return static_cast<Word>(out);
}

void WriteCompressedBlocks(TStream* Source, TStream* Dest, int64_t Count) {
  std::vector<Byte> input(kLzrwBlockSize);
  std::vector<Byte> block(kLzrwBlockSize + kLzrwSlack);
  const int64_t start = Dest->Position();
  Dest->WriteInt32(0);
  int64_t total = 0;
  while (Count > 0) {
    const int want = static_cast<int>(std::min<int64_t>(Count, kLzrwBlockSize));
    const int got = Source->Read(input.data(), want);
    // A source that runs out early would otherwise be asked again for ever.
    if (got <= 0) break;
    const Word length = LzrwCompress(input.data(), block.data(), static_cast<Word>(got));
    Dest->WriteInt32(length);
    Dest->WriteBuffer(block.data(), length);
    total += 4 + length;
    Count -= got;
  }
  if (total > std::numeric_limits<int32_t>::max()) throw EWriteError(SWriteError);
  const int64_t end = Dest->Position();
  // The total is known only now, so it overwrites the placeholder; Dest must therefore be
  // seekable. Returning to the end lets later writes follow the blocks.
  Dest->SetPosition(start);
  Dest->WriteInt32(static_cast<int32_t>(total));
  Dest->SetPosition(end);
}

void ReadCompressedBlocks(TStream* Source, TStream* Dest) {
  int64_t total = Source->ReadInt32();
  if (total <= 0) return;
  std::vector<Byte> block(kLzrwMaxBlock);
  std::vector<Byte> output(kLzrwBlockSize);
  while (total > 0) {
    const int32_t length = Source->ReadInt32();
    // The writer never makes an empty or an oversized block, nor a record longer than
    // what the total says is left.
    if (length < 1 || length > kLzrwMaxBlock || length + 4 > total) Corrupt();
    Source->ReadBuffer(block.data(), length);
    const Word produced = LzrwDecompress(block.data(), output.data(), static_cast<Word>(length));
    // Blocks decoded before a corrupt one have already reached Dest when the error is raised.
    if (produced > 0) Dest->WriteBuffer(output.data(), produced);
    total -= length + 4;
  }
}
