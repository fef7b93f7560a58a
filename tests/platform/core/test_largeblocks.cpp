// Large blocks for the arrays a program fills as it reads a table.
#include "platform/core/largeblocks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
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

// The room after the bytes filled goes back: the bytes filled, to the last one, stay, and
// so do the blocks around it; the room takes writes again. Under and over a large page.
TEST(LargeBlocks, RoomGivenBackLeavesTheFilledBytesAndTheNeighbours) {
  for (const size_t size : {size_t(300000), size_t(5) << 20}) {
    for (const size_t used : {size_t(0), size_t(1), size_t(4095), size_t(4096), size_t(70001), size - 1, size}) {
      auto* before = static_cast<unsigned char*>(AllocateLargeBlock(size));
      auto* block = static_cast<unsigned char*>(AllocateLargeBlock(size));
      auto* after = static_cast<unsigned char*>(AllocateLargeBlock(size));
      for (unsigned char* b : {before, block, after}) std::memset(b, b == block ? 5 : 7, size);
      ReleaseLargeBlockRoom(block, used, size);
      bool kept = true;
      for (size_t i = 0; i < used; ++i) kept = kept && block[i] == 5;
      EXPECT_TRUE(kept) << size << " " << used;
      EXPECT_TRUE(before[size - 1] == 7 && after[0] == 7) << size << " " << used;
      std::memset(block + used, 6, size - used);
      EXPECT_TRUE(used == size || block[size - 1] == 6);
      for (unsigned char* b : {after, block, before}) FreeLargeBlock(b, size);
    }
  }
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

// The flags the system keeps for the mapping that holds At ("hg": large pages asked for,
// "nh": refused), from /proc/self/smaps; empty when none holds it.
std::string MappingFlags(const void* At) {
  FILE* maps = fopen("/proc/self/smaps", "re");
  if (!maps) return std::string();
  const auto at = reinterpret_cast<uintptr_t>(At);
  char line[1024];
  bool within = false;
  std::string flags;
  while (fgets(line, sizeof line, maps)) {
    unsigned long from = 0, to = 0;
    char dash = 0;
    if (sscanf(line, "%lx%c%lx ", &from, &dash, &to) == 3 && dash == '-') {
      within = from <= at && at < to;
    } else if (within && strncmp(line, "VmFlags:", 8) == 0) {
      flags = line + 8;
      break;
    }
  }
  fclose(maps);
  return flags;
}

// Blocks of 2 MB and more that a thread takes while it holds small pages refuse large
// pages (memory a reading in slices fills, where a large page's first write is a long wait
// of its own); those it takes before and after, and those another thread takes meanwhile,
// ask for them.
TEST(LargeBlocks, ABlockTakenUnderSmallPagesRefusesLargePages) {
  const size_t size = size_t(4) << 20;
  auto flags = [](void* block) {
    const std::string f = MappingFlags(block);
    return f.find(" nh") != std::string::npos ? 'n' : f.find(" hg") != std::string::npos ? 'h' : '-';
  };
  void* before = AllocateLargeBlock(size);
  void* under = nullptr;
  void* beside = nullptr;
  {
    TSmallPagesHere small;
    under = AllocateLargeBlock(size);
    std::thread([&] { beside = AllocateLargeBlock(size); }).join();
  }
  void* after = AllocateLargeBlock(size);
  EXPECT_EQ(flags(under), 'n');
  // (Where the system offers no large pages, none asks for them.)
  if (flags(before) != '-') {
    EXPECT_EQ(flags(before), 'h');
    EXPECT_EQ(flags(beside), 'h');
    EXPECT_EQ(flags(after), 'h');
  }
  for (void* block : {before, under, beside, after}) FreeLargeBlock(block, size);
}

}  // namespace
