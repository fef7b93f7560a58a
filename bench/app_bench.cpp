// The contact book's own routines: the file cipher and the pinyin coder.
#include "app/IMCode.h"
#include "app/encrypt.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {

void BM_Encipher64MB(benchmark::State& state) {
  std::vector<Byte> plain(64u << 20), out(plain.size());
  std::mt19937 rng(1);
  for (Byte& b : plain) b = static_cast<Byte>(rng());
  TFileKey key{1234, 5678, 9012};
  for (auto _ : state) {
    EncipherBuffer(plain.data(), plain.size(), out.data(), key, out.size());
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(plain.size()));
}
BENCHMARK(BM_Encipher64MB)->Unit(benchmark::kMillisecond);

void BM_Decipher64MB(benchmark::State& state) {
  std::vector<Byte> plain(64u << 20), out(plain.size());
  std::mt19937 rng(2);
  for (Byte& b : plain) b = static_cast<Byte>(rng());
  TFileKey key{1234, 5678, 9012};
  for (auto _ : state) {
    DecipherBuffer(plain.data(), plain.size(), out.data(), key, out.size());
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(plain.size()));
}
BENCHMARK(BM_Decipher64MB)->Unit(benchmark::kMillisecond);

// 100,000 names of two or three common characters (GBK level 1: lead 0xB0..0xD7).
std::vector<AnsiString> Names() {
  std::mt19937 rng(3);
  std::vector<AnsiString> names(100000);
  for (AnsiString& n : names) {
    int len = 2 + static_cast<int>(rng() % 2);
    for (int i = 0; i < len; ++i) {
      n.push_back(static_cast<char>(0xB0 + rng() % 40));
      n.push_back(static_cast<char>(0xA1 + rng() % 94));
    }
  }
  return names;
}

void BM_GetPinyin100k(benchmark::State& state) {
  static const std::vector<AnsiString> names = Names();
  const int flags = static_cast<int>(state.range(0));
  for (auto _ : state)
    for (const AnsiString& n : names) benchmark::DoNotOptimize(GetPinyin(n, flags, 255));
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(names.size()));
}
BENCHMARK(BM_GetPinyin100k)->Arg(4)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
