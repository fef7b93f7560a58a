// LZRW1 throughput: one block compressed and expanded, and whole block streams, on text,
// on highly repetitive data and on incompressible data.
#include "auxlibs/vx/vxlzrw.h"
#include "platform/core/owned.h"
#include "platform/core/streams.h"

#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

namespace {

// The same kind and n give the same bytes on each call, because the generator starts from the
// constant seed 3; figures from different runs can thus be compared. The loops append whole words
// or runs, so they may pass n, and the final resize cuts the excess, even within a word: for n =
// 100 the repetitive kind grows to 120 bytes in three runs of 40 and is cut back to 100.
std::vector<Byte> Input(int kind, size_t n) {
  std::vector<Byte> b;
  std::mt19937 rng(3);
  if (kind == 0) {
    static const char* const words[] = {"张三 ", "13912345678 ", "zhangsan ", "zs ", "电话本 ", "contact ", "\r\n"};
    while (b.size() < n) {
      const char* w = words[rng() % 7];
      b.insert(b.end(), w, w + std::strlen(w));
    }
  } else if (kind == 1) {
    while (b.size() < n) b.insert(b.end(), 40, static_cast<Byte>(rng() % 4));
  } else {
    while (b.size() < n) b.push_back(static_cast<Byte>(rng()));
  }
  b.resize(n);
  return b;
}

// The order must follow the kinds of Input, since one benchmark argument selects both the data and
// its name.
const char* const kKinds[] = {"text", "repetitive", "random"};

void BM_Compress(benchmark::State& state) {
  const std::vector<Byte> in = Input(static_cast<int>(state.range(0)), kLzrwBlockSize);
  std::vector<Byte> out(kLzrwBlockSize + kLzrwSlack);
  Word length = 0;
  for (auto _ : state) benchmark::DoNotOptimize(length = LzrwCompress(in.data(), out.data(), kLzrwBlockSize));
  state.SetBytesProcessed(state.iterations() * int64_t{kLzrwBlockSize});
  // The length of the last pass gives the ratio, in whole percent with the fraction dropped; above
  // 100 the block grew.
  state.SetLabel(std::string(kKinds[state.range(0)]) + ", ratio " + std::to_string(100 * length / kLzrwBlockSize) +
                 "%");
}

void BM_Decompress(benchmark::State& state) {
  const std::vector<Byte> in = Input(static_cast<int>(state.range(0)), kLzrwBlockSize);
  std::vector<Byte> block(kLzrwBlockSize + kLzrwSlack), out(kLzrwBlockSize);
  // Compressed once, outside the timed loop, so that only the expansion is measured.
  const Word length = LzrwCompress(in.data(), block.data(), kLzrwBlockSize);
  for (auto _ : state) benchmark::DoNotOptimize(LzrwDecompress(block.data(), out.data(), length));
  // Counts expanded bytes, not packed ones, which keeps the rate comparable with BM_Compress.
  state.SetBytesProcessed(state.iterations() * int64_t{kLzrwBlockSize});
  state.SetLabel(kKinds[state.range(0)]);
}

// A megabyte through the block streams, both ways.
void BM_BlockStreams(benchmark::State& state) {
  const std::vector<Byte> in = Input(0, 1 << 20);
  TOwned<TMemoryStream> src = MakeOwned<TMemoryStream>(), packed = MakeOwned<TMemoryStream>(),
                        back = MakeOwned<TMemoryStream>();
  src->WriteBuffer(in.data(), static_cast<LongInt>(in.size()));
  for (auto _ : state) {
    // Each pass must rewind the source and empty both targets; otherwise the second pass would
    // read from the source's end and append to the old output.
    src->SetPosition(0);
    packed->Clear();
    WriteCompressedBlocks(src.get(), packed.get(), static_cast<int64_t>(in.size()));
    packed->SetPosition(0);
    back->Clear();
    ReadCompressedBlocks(packed.get(), back.get());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(in.size()));
}

// DenseRange includes both ends, so the arguments are 0, 1 and 2.
BENCHMARK(BM_Compress)->DenseRange(0, 2);
BENCHMARK(BM_Decompress)->DenseRange(0, 2);
BENCHMARK(BM_BlockStreams);

}  // namespace

BENCHMARK_MAIN();
