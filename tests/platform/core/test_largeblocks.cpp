// Large blocks for the arrays a program fills as it reads a table.
#include "platform/core/largeblocks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

struct TBlock {
  unsigned char* At;
  size_t Size;
};

// Blocks under and over a large page, and enough of them to need more than one span of
// shared pages: each filled whole with a byte of its own, none overlaps another, and
// every byte is still its block's after all were taken and filled. Freed in a shuffled
// order, they hold nothing, and blocks taken then serve again.
TEST(LargeBlocks, BlocksAreApartWholeAndGivenBack) {
  const size_t heldBefore = LargeBlocksHeld();
  for (int round = 0; round < 2; ++round) {
    std::vector<TBlock> blocks;
    const size_t sizes[] = {kLargeBlockMinimum,    kLargeBlockMinimum + 1, 300000,
                            (size_t(2) << 20) - 1, size_t(2) << 20,        (size_t(5) << 20) + 3};
    for (int i = 0; i < 40; ++i) {
      const size_t size = sizes[static_cast<size_t>(i) % std::size(sizes)];
      auto* at = static_cast<unsigned char*>(AllocateLargeBlock(size));
      ASSERT_NE(at, nullptr);
      EXPECT_EQ(reinterpret_cast<uintptr_t>(at) % alignof(std::max_align_t), 0u);
      std::memset(at, i + 1, size);
      blocks.push_back({at, size});
    }
    std::vector<TBlock> sorted = blocks;
    std::sort(sorted.begin(), sorted.end(), [](const TBlock& a, const TBlock& b) { return a.At < b.At; });
    for (size_t k = 1; k < sorted.size(); ++k)
      EXPECT_LE(sorted[k - 1].At + sorted[k - 1].Size, sorted[k].At) << "blocks overlap";
    for (size_t i = 0; i < blocks.size(); ++i) {
      const TBlock& b = blocks[i];
      const auto fill = static_cast<unsigned char>(i + 1);
      EXPECT_TRUE(b.At[0] == fill && b.At[b.Size / 2] == fill && b.At[b.Size - 1] == fill) << "block " << i;
    }
    std::shuffle(blocks.begin(), blocks.end(), std::mt19937(static_cast<unsigned>(round)));
    for (const TBlock& b : blocks) FreeLargeBlock(b.At, b.Size);
    EXPECT_EQ(LargeBlocksHeld(), heldBefore);
  }
}

// A block taken after the last one was freed reads as fresh memory or as its own
// writes, never as another live block's bytes.
TEST(LargeBlocks, ABlockTakenAgainDoesNotShareALiveOnesBytes) {
  auto* first = static_cast<unsigned char*>(AllocateLargeBlock(kLargeBlockMinimum));
  auto* second = static_cast<unsigned char*>(AllocateLargeBlock(kLargeBlockMinimum));
  std::memset(first, 1, kLargeBlockMinimum);
  std::memset(second, 2, kLargeBlockMinimum);
  FreeLargeBlock(second, kLargeBlockMinimum);
  auto* third = static_cast<unsigned char*>(AllocateLargeBlock(2 * kLargeBlockMinimum));
  std::memset(third, 3, 2 * kLargeBlockMinimum);
  EXPECT_EQ(first[kLargeBlockMinimum - 1], 1);
  FreeLargeBlock(first, kLargeBlockMinimum);
  FreeLargeBlock(third, 2 * kLargeBlockMinimum);
}

// Containers on the allocator grow across the size where blocks turn large and keep
// their values, as a table's columns do while rows are read and written; threads take
// and free blocks side by side.
TEST(LargeBlocks, ContainersKeepTheirValuesAcrossTheLargeSize) {
  auto fill = [](int seed) {
    std::vector<uint32_t, TLargeBlockAllocator<uint32_t>> numbers;
    std::basic_string<char, std::char_traits<char>, TLargeBlockAllocator<char>> texts;
    for (uint32_t i = 0; i < 200000; ++i) {
      numbers.push_back(i * 7u + static_cast<uint32_t>(seed));
      texts += static_cast<char>('a' + (i + static_cast<uint32_t>(seed)) % 26);
    }
    bool same = true;
    for (uint32_t i = 0; i < 200000; ++i)
      same = same && numbers[i] == i * 7u + static_cast<uint32_t>(seed) &&
             texts[i] == static_cast<char>('a' + (i + static_cast<uint32_t>(seed)) % 26);
    auto copy = numbers;
    return same && copy == numbers;
  };
  std::vector<std::thread> threads;
  std::vector<char> fine(4, 0);
  for (int t = 0; t < 4; ++t) threads.emplace_back([&, t] { fine[static_cast<size_t>(t)] = fill(t); });
  for (std::thread& t : threads) t.join();
  for (int t = 0; t < 4; ++t) EXPECT_TRUE(fine[static_cast<size_t>(t)]) << "thread " << t;
}

}  // namespace
