// A mutation fuzzer for the readers of untrusted container data: the compressed block
// stream reader and the four container kinds' stream readers. Valid streams of each kind
// are mutated (bit flips, bytes set to edge values, 32-bit fields set to edge values,
// cuts, repeats and splices) and read; a reader may refuse an input only with an
// exception of the framework. A crash, a hang or an input that takes more than a second
// is a finding. Not part of the test suite: run it by hand, best in a sanitizer build.
//
//   aux_fuzz [seconds] [seed]
#include "auxlibs/vx/vxgraphics.h"
#include "auxlibs/vx/vxlists.h"
#include "auxlibs/vx/vxlzrw.h"
#include "platform/core/owned.h"
#include "platform/core/sysutils.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;
using Clock = std::chrono::steady_clock;

// Copies the stream's whole memory from its start, whatever its current position.
Bytes BytesOf(TMemoryStream* s) {
  const auto* p = static_cast<const uint8_t*>(s->Memory());
  return Bytes(p, p + s->Size());
}

// Builds a RIFF wave in memory with one byte per frame: PCM, mono, 8 bits, 8000 frames a second.
// The header takes 44 bytes, so 300 frames give 344 bytes.
Bytes Wave(int frames) {
  Bytes b;
  // RIFF fields are little-endian; shifting writes them so on a host of either byte order.
  auto put32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  auto tag = [&](const char* t) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(t[i]));
  };
  tag("RIFF");
  // The RIFF size leaves out its own tag and size field: 4 bytes for WAVE, 24 for the fmt chunk, 8
  // for the data chunk's header, then the samples; 336 for 300 frames.
  put32(36 + static_cast<uint32_t>(frames));
  tag("WAVE");
  tag("fmt ");
  put32(16);
  // Two 16-bit fields in one write: format 1 (PCM) in the low half, one channel in the high half.
  put32(0x00010001);
  put32(8000);
  put32(8000);
  // Again two fields: a block alignment of 1 byte, then 8 bits per sample.
  put32(0x00080001);
  tag("data");
  put32(static_cast<uint32_t>(frames));
  for (int i = 0; i < frames; ++i) b.push_back(static_cast<uint8_t>(128 + i % 13));
  return b;
}

// Valid inputs of each target to start from.
struct TSeeds {
  std::vector<Bytes> blocks;
  // The index is the position in the lists array of MakeSeeds, and main picks the reader by the
  // same index.
  std::vector<Bytes> containers[4];  // bitmap, image, wave, string lists
};

TSeeds MakeSeeds() {
  TSeeds s;
  std::string text;
  // 3000 lines of more than 25 bytes each make over 75000 bytes, enough for the longest cut of
  // 40000 below.
  for (int i = 0; i < 3000; ++i) text += "张三 13912345678 zhangsan " + std::to_string(i % 37) + "\r\n";
  for (size_t n : {size_t{0}, size_t{5}, size_t{200}, size_t{40000}}) {
    TOwned<TMemoryStream> in = MakeOwned<TMemoryStream>(), out = MakeOwned<TMemoryStream>();
    in->WriteAnsi(text.substr(0, n));
    in->SetPosition(0);
    WriteCompressedBlocks(in.get(), out.get(), static_cast<int64_t>(n));
    s.blocks.push_back(BytesOf(out.get()));
  }
  // Each container kind is saved compressed and uncompressed, and each of those with and without
  // the index, which gives four seeds per kind.
  for (bool compressed : {false, true}) {
    TOwned<TVxBitmapList> bitmaps = MakeOwned<TVxBitmapList>(nullptr);
    TOwned<TVxImageList> images = MakeOwned<TVxImageList>(nullptr);
    TOwned<TVxWaveList> waves = MakeOwned<TVxWaveList>(nullptr);
    TOwned<TVxStringList> strings = MakeOwned<TVxStringList>(nullptr);
    TVxCustomContainer* lists[] = {bitmaps.get(), images.get(), waves.get(), strings.get()};
    for (TVxCustomContainer* l : lists) l->SetDefaultCompressed(compressed);
    for (TVxSavePixelFormat f : {spfDefault, spfMono, spf8bit}) {
      TVxBitmapListItem* item = bitmaps->Items(bitmaps->AddItem());
      item->SetPixelFormat(f);
      item->SetDescription("bitmap");
      FillBitmap(item->OwnBitmap(), TRect(0, 0, 7, 5), clRed);
    }
    TVxImageListItem* strip = images->Items(images->AddItem());
    strip->SetWidth(4);
    strip->SetHeight(4);
    strip->SetMasked(true);
    TOwned<TBitmap> picture = MakeOwned<TBitmap>(), mask = MakeOwned<TBitmap>();
    // The picture and its mask are 12 pixels wide, three times the item's width of 4.
    FillBitmap(picture.get(), TRect(0, 0, 12, 4), clBlue);
    mask->SetMonochrome(true);
    FillBitmap(mask.get(), TRect(0, 0, 12, 4), clWhite);
    strip->AddStrip(picture.get(), mask.get());
    const Bytes wave = Wave(300);
    TOwned<TMemoryStream> ws = MakeOwned<TMemoryStream>();
    ws->WriteBuffer(wave.data(), static_cast<LongInt>(wave.size()));
    // Writing left the position at the end; the load has to start at the beginning.
    ws->SetPosition(0);
    waves->Items(waves->AddItem())->Wave()->LoadFromStream(ws.get());
    // A second item gets an ident but no wave is loaded into it, so the seeds also hold an item in
    // that state.
    waves->Items(waves->AddItem())->SetIdent(9);
    strings->Items(strings->AddItem())->Items()->SetText(text.substr(0, 500));
    for (int k = 0; k < 4; ++k)
      for (bool indexed : {false, true}) {
        TOwned<TMemoryStream> out = MakeOwned<TMemoryStream>();
        out->WriteUInt8(indexed);  // the first byte tells the target how to read
        lists[k]->SaveToStream(out.get(), indexed);
        s.containers[k].push_back(BytesOf(out.get()));
      }
  }
  return s;
}

// Damages copies of valid inputs. All choices come from one generator, so a seed fixes the whole
// sequence of mutations, provided that Mutate is called with the same inputs in the same order.
class TMutator {
 public:
  explicit TMutator(uint32_t seed) : rng_(seed) {}
  Bytes Mutate(const Bytes& in, const std::vector<Bytes>& pool) {
    Bytes b = in;
    // One to four mutations are stacked, each working on the result of the one before, so a later
    // round may find the input already empty.
    const int rounds = 1 + static_cast<int>(rng_() % 4);
    for (int r = 0; r < rounds; ++r) Once(b, pool);
    return b;
  }

 private:
  // An index below n, or 0 for n = 0, where the remainder would divide by zero; callers must still
  // check for empty data before they use it as an index.
  size_t Pick(size_t n) { return n ? rng_() % n : 0; }
  void Once(Bytes& b, const std::vector<Bytes>& pool) {
    static const uint32_t edges[] = {0, 1, 2, 3, 4, 15, 16, 17, 255, 256, 4095, 4096, 32781, 32782, 32783,
                                     65535, 65536, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF, 0xFFFFFFFE};
    switch (rng_() % 8) {
      case 0:
        if (!b.empty()) b[Pick(b.size())] ^= static_cast<uint8_t>(1u << (rng_() % 8));
        break;
      case 1:
        // The cast keeps the low byte alone: 256 becomes 0, 4095 becomes 255 and 32782 becomes 14.
        if (!b.empty()) b[Pick(b.size())] = static_cast<uint8_t>(edges[Pick(std::size(edges))]);
        break;
      case 2:
        if (b.size() >= 4) {
          const uint32_t v = edges[Pick(std::size(edges))];
          // Size minus 3 is the number of offsets at which four bytes fit: with 4 bytes only
          // offset 0, with 10 bytes offsets 0 to 6. The copy goes through memcpy because the
          // offset need not be aligned.
          std::memcpy(&b[Pick(b.size() - 3)], &v, 4);
        }
        break;
      case 3:
        // The new length is below the old one and may be 0.
        if (!b.empty()) b.resize(Pick(b.size()));
        break;
      case 4:
        if (!b.empty()) {
          const size_t at = Pick(b.size()), n = 1 + Pick(std::min<size_t>(64, b.size() - at));
          b.insert(b.begin() + static_cast<std::ptrdiff_t>(at), b.begin() + static_cast<std::ptrdiff_t>(at),
                   b.begin() + static_cast<std::ptrdiff_t>(at + n));
        }
        break;
      case 5:
        if (!b.empty()) {
          // The count is limited by what is left after the start: in 100 bytes with a start at 90,
          // 1 to 10 bytes go, so the erased range cannot pass the end.
          const size_t at = Pick(b.size()), n = 1 + Pick(std::min<size_t>(64, b.size() - at));
          b.erase(b.begin() + static_cast<std::ptrdiff_t>(at), b.begin() + static_cast<std::ptrdiff_t>(at + n));
        }
        break;
      case 6: {
        const Bytes& other = pool[Pick(pool.size())];
        if (other.empty() || b.empty()) break;
        const size_t from = Pick(other.size()), at = Pick(b.size());
        // Keeps the first part of this input and continues with the tail of another, possibly of
        // another target's format: at = 10 and from = 20 in a 50-byte input give 10 + 30 = 40
        // bytes.
        b.resize(at);
        b.insert(b.end(), other.begin() + static_cast<std::ptrdiff_t>(from), other.end());
        break;
      }
      default:
        // Up to eight random bytes at random places; the same place may be hit twice.
        for (int i = 0; i < 8 && !b.empty(); ++i) b[Pick(b.size())] = static_cast<uint8_t>(rng_());
        break;
    }
  }
  std::mt19937 rng_;
};

// Holds the bytes from the given offset on, rewound for reading; an offset at or past the end
// gives an empty stream.
TOwned<TMemoryStream> StreamOf(const Bytes& b, size_t from = 0) {
  TOwned<TMemoryStream> s = MakeOwned<TMemoryStream>();
  if (b.size() > from) s->WriteBuffer(b.data() + from, static_cast<LongInt>(b.size() - from));
  s->SetPosition(0);
  return s;
}

void ReadBlocks(const Bytes& b) {
  TOwned<TMemoryStream> in = StreamOf(b), out = MakeOwned<TMemoryStream>();
  ReadCompressedBlocks(in.get(), out.get());
}

// Undoes the framing of MakeSeeds: the low bit of the first byte selects the indexed format and
// the container's data starts at the second. Mutations can hit that first byte too, so data saved
// in one format also gets read as the other.
template <class L>
void ReadContainer(const Bytes& b) {
  if (b.empty()) return;
  TOwned<TMemoryStream> in = StreamOf(b, 1);
  TOwned<L> list = MakeOwned<L>(nullptr);
  list->LoadFromStream(in.get(), b[0] & 1);
}

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 60;
  const uint32_t seed = argc > 2 ? static_cast<uint32_t>(std::atoi(argv[2])) : 1;
  const TSeeds seeds = MakeSeeds();
  struct TTarget {
    TTarget(const char* n, const std::vector<Bytes>* s, std::function<void(const Bytes&)> r)
        : name(n), seeds(s), read(std::move(r)) {}
    const char* name;
    const std::vector<Bytes>* seeds;
    std::function<void(const Bytes&)> read;
    long runs = 0;
    long refused = 0;
    double slowest = 0;
    std::map<std::string, long> errors;
  } targets[] = {
      {"compressed blocks", &seeds.blocks, &ReadBlocks},
      {"bitmap list", &seeds.containers[0], &ReadContainer<TVxBitmapList>},
      {"image list", &seeds.containers[1], &ReadContainer<TVxImageList>},
      {"wave list", &seeds.containers[2], &ReadContainer<TVxWaveList>},
      {"string list", &seeds.containers[3], &ReadContainer<TVxStringList>},
  };
  // The splice mutation draws from the seeds of all the targets together.
  std::vector<Bytes> pool;
  for (const TTarget& t : targets) pool.insert(pool.end(), t.seeds->begin(), t.seeds->end());
  TMutator mutator(seed);
  const auto end = Clock::now() + std::chrono::duration<double>(seconds);
  long total = 0;
  int findings = 0;
  // The clock is looked at between rounds only, so the targets get equal numbers of inputs and the
  // last round may run past the end.
  while (Clock::now() < end) {
    for (TTarget& t : targets) {
      // Walks through the target's seeds in turn: with four seeds, rounds 0, 4 and 8 start from
      // the first.
      const Bytes input = mutator.Mutate((*t.seeds)[total % t.seeds->size()], pool);
      const auto start = Clock::now();
      try {
        t.read(input);
      } catch (const Exception& e) {
        ++t.refused;
        // The message is cut to 48 bytes so that errors which differ only further on share one
        // counter.
        ++t.errors[e.ClassName() + ": " + e.Message().substr(0, 48)];
      }
      // Taken after the handler, so refused inputs are timed as well.
      const double took = std::chrono::duration<double>(Clock::now() - start).count();
      t.slowest = std::max(t.slowest, took);
      if (took > 1.0) {
        ++findings;
        std::printf("slow input for %s: %.2f s, %zu bytes\n", t.name, took, input.size());
      }
      ++t.runs;
    }
    ++total;
  }
  std::printf("%ld rounds in %.0f s (seed %u)\n", total, seconds, seed);
  for (const TTarget& t : targets) {
    std::printf("%-18s %9ld inputs, %9ld refused, slowest %.1f ms\n", t.name, t.runs, t.refused, t.slowest * 1000);
    for (const auto& [error, n] : t.errors) std::printf("    %8ld  %s\n", n, error.c_str());
  }
  std::printf("findings: %d\n", findings);
  return findings == 0 ? 0 : 1;
}
