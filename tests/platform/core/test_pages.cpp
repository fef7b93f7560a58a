// Pages brought in ahead of their writing.
#include "platform/core/pages.h"

#include <gtest/gtest.h>
#include <sys/mman.h>

#include <cstdint>
#include <vector>

namespace {

// Only a hint: what the block and the memory around it hold stays as it was, whatever its
// size and however it lies across pages, and fresh pages still read as zeros.
TEST(Pages, FaultingInKeepsWhatTheMemoryHolds) {
  for (size_t bytes : {size_t(0), size_t(1), size_t(64 << 10) - 1, size_t(64 << 10) + 123, size_t(1 << 20) + 7}) {
    for (size_t offset : {size_t(0), size_t(1), size_t(4095)}) {
      std::vector<uint8_t> memory(bytes + offset + 8192);
      for (size_t i = 0; i < memory.size(); ++i) memory[i] = static_cast<uint8_t>(i * 131 + 7);
      FaultInForWriting(memory.data() + offset, bytes);
      for (size_t i = 0; i < memory.size(); ++i)
        ASSERT_EQ(memory[i], static_cast<uint8_t>(i * 131 + 7)) << bytes << " bytes at " << offset << ", byte " << i;
    }
  }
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

}  // namespace
