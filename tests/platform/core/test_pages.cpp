// Pages brought in ahead of their writing.
#include "platform/core/pages.h"

#include <gtest/gtest.h>
#include <sys/mman.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

// Hint given blocks of each size at offsets across a page, in memory of a pattern: every
// byte, the block's and around it, stays.
void ExpectMemoryKept(std::initializer_list<size_t> Sizes, void (*Hint)(void*, size_t)) {
  for (size_t bytes : Sizes) {
    for (size_t offset : {size_t(0), size_t(1), size_t(4095)}) {
      std::vector<uint8_t> memory(bytes + offset + 8192);
      for (size_t i = 0; i < memory.size(); ++i) memory[i] = static_cast<uint8_t>(i * 131 + 7);
      Hint(memory.data() + offset, bytes);
      for (size_t i = 0; i < memory.size(); ++i)
        ASSERT_EQ(memory[i], static_cast<uint8_t>(i * 131 + 7)) << bytes << " bytes at " << offset << ", byte " << i;
    }
  }
}

// Only a hint: what the block and the memory around it hold stays as it was, whatever its
// size and however it lies across pages, and fresh pages still read as zeros.
TEST(Pages, FaultingInKeepsWhatTheMemoryHolds) {
  ExpectMemoryKept({size_t(0), size_t(1), size_t(64 << 10) - 1, size_t(64 << 10) + 123, size_t(1 << 20) + 7},
                   FaultInForWriting);
  const size_t fresh = size_t(2) << 20;
  void* block = mmap(nullptr, fresh, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(block, MAP_FAILED);
  FaultInForWriting(static_cast<char*>(block) + 100, fresh - 200);
  // Where the system can, the fresh pages within are in now.
  std::vector<unsigned char> resident(fresh / 4096);
  ASSERT_EQ(mincore(block, fresh, resident.data()), 0);
  void* probe = mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(probe, MAP_FAILED);
  if (madvise(probe, 4096, MADV_POPULATE_WRITE) == 0) {
    for (size_t i = 1; i + 1 < resident.size(); ++i) ASSERT_TRUE(resident[i] & 1) << "page " << i;
  }
  munmap(probe, 4096);
  const auto* bytes = static_cast<const uint8_t*>(block);
  size_t nonZero = 0;
  for (size_t i = 0; i < fresh; ++i) nonZero += bytes[i] != 0;
  EXPECT_EQ(nonZero, 0u);
  munmap(block, fresh);
}

// Only a hint too: the memory's bytes stay, wherever the block lies across large pages;
// and where the system gives large pages on request, a fresh span advised and then
// written lies in them.
TEST(Pages, AdvisingLargePagesKeepsWhatTheMemoryHolds) {
  const size_t large = size_t(2) << 20;
  ExpectMemoryKept({size_t(0), size_t(1), large - 1, large, large + 4097}, AdviseLargePages);
  // Room reserved and copied into keeps the elements, in order.
  std::vector<uint64_t> from(3 * large / sizeof(uint64_t));
  for (size_t i = 0; i < from.size(); ++i) from[i] = i * 7919;
  std::vector<uint64_t> to = {1, 2, 3};
  CopyInLargePages(to, from);
  EXPECT_EQ(to, from);
  std::vector<uint64_t> grown = {5, 6};
  ReserveInLargePages(grown, from.size());
  EXPECT_GE(grown.capacity(), from.size());
  EXPECT_EQ(grown, (std::vector<uint64_t>{5, 6}));

  // Where the system gives large pages to memory marked for them (a mapping marked
  // whole, for comparison), a fresh span advised then written lies in them too.
  const size_t span = 4 * large;
  auto hugeKBWritten = [&](bool ThroughAdvice) -> long {
    char* raw = static_cast<char*>(mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    if (raw == MAP_FAILED) return -1;
    if (ThroughAdvice) {
      madvise(raw, span, MADV_NOHUGEPAGE);
      AdviseLargePages(raw + 100, span - 200);
    } else {
      madvise(raw, span, MADV_HUGEPAGE);
    }
    for (size_t i = 0; i < span; i += 4096) raw[i] = 1;
    std::ifstream maps("/proc/self/smaps");
    const auto begin = reinterpret_cast<uintptr_t>(raw);
    long kb = 0;
    bool inside = false;
    for (std::string line; std::getline(maps, line);) {
      uintptr_t from = 0, to = 0;
      if (std::sscanf(line.c_str(), "%lx-%lx ", &from, &to) == 2) inside = from < begin + span && to > begin;
      else if (inside && line.rfind("AnonHugePages:", 0) == 0) kb += std::atol(line.c_str() + 14);
    }
    munmap(raw, span);
    return kb;
  };
  if (hugeKBWritten(false) <= 0) GTEST_SKIP() << "the system gives no large pages on request";
  // Four spans of 2 MB hold at least two whole ones past 100 bytes in.
  EXPECT_GE(hugeKBWritten(true), 2048);
}

}  // namespace
