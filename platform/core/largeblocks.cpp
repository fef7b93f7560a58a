#include "platform/core/largeblocks.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <mutex>
#include <vector>

namespace {

constexpr size_t kLargePage = size_t(2) << 20;
// The span the blocks under a large page are taken from, one after another: mapped at
// once, it costs memory only where blocks are touched.
constexpr size_t kRegionSize = size_t(32) << 20;

size_t SmallPage() {
  static const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  return page;
}

size_t RoundUp(size_t n, size_t to) {
  if (n > SIZE_MAX - to) throw std::bad_alloc();
  return (n + to - 1) / to * to;
}

// How many TSmallPagesHere live on this thread.
thread_local int t_smallPages = 0;

// Bytes (a multiple of the page size) mapped from a large page's boundary, marked for
// large pages (or, with Small, against them). The mark is a hint: where the system has
// none, the block still serves.
char* MapAligned(size_t Bytes, bool Small = false) {
  const size_t span = RoundUp(Bytes, kLargePage) + kLargePage;
  void* mapped = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) throw std::bad_alloc();
  char* raw = static_cast<char*>(mapped);
  char* begin = raw + (RoundUp(reinterpret_cast<uintptr_t>(raw), kLargePage) - reinterpret_cast<uintptr_t>(raw));
  if (begin > raw) munmap(raw, static_cast<size_t>(begin - raw));
  char* end = begin + Bytes;
  if (raw + span > end) munmap(end, static_cast<size_t>(raw + span - end));
  madvise(begin, Bytes, Small ? MADV_NOHUGEPAGE : MADV_HUGEPAGE);
  return begin;
}

struct TRegion {
  char* Begin;
  size_t Used, Live;
};

std::mutex g_lock;
// The last is the one blocks are taken from; one before it goes with its last block.
std::vector<TRegion> g_regions;
size_t g_held = 0;

}  // namespace

void* AllocateLargeBlock(size_t Bytes) {
  const size_t size = RoundUp(Bytes, SmallPage());
  if (size >= kLargePage) return MapAligned(size, t_smallPages > 0);
  std::lock_guard<std::mutex> hold(g_lock);
  if (g_regions.empty() || kRegionSize - g_regions.back().Used < size) {
    if (!g_regions.empty() && g_regions.back().Live == 0) {
      munmap(g_regions.back().Begin, kRegionSize);
      g_regions.pop_back();
    }
    g_regions.reserve(g_regions.size() + 1);
    g_regions.push_back(TRegion{MapAligned(kRegionSize), 0, 0});
  }
  TRegion& r = g_regions.back();
  char* block = r.Begin + r.Used;
  r.Used += size;
  ++r.Live;
  g_held += size;
  return block;
}

void FreeLargeBlock(void* Block, size_t Bytes) {
  const size_t size = RoundUp(Bytes, SmallPage());
  char* block = static_cast<char*>(Block);
  if (size >= kLargePage) {
    munmap(block, size);
    return;
  }
  std::lock_guard<std::mutex> hold(g_lock);
  for (size_t i = 0; i < g_regions.size(); ++i) {
    TRegion& r = g_regions[i];
    if (block < r.Begin || block >= r.Begin + kRegionSize) continue;
    g_held -= size;
    const bool current = i + 1 == g_regions.size();
    if (--r.Live == 0 && !current) {
      munmap(r.Begin, kRegionSize);
      g_regions.erase(g_regions.begin() + static_cast<long>(i));
    } else if (current && block + size == r.Begin + r.Used) {
      // The last block taken: its pages serve the next, already in memory.
      r.Used -= size;
      if (r.Live == 0) r.Used = 0;
    } else {
      // A block between others: its memory goes back, its span is not used again.
      madvise(block, size, MADV_DONTNEED);
    }
    return;
  }
}

void ReleaseLargeBlockRoom(void* Block, size_t Used, size_t Bytes) {
  const size_t from = RoundUp(Used, SmallPage()), end = RoundUp(Bytes, SmallPage());
  // The room of a block under a large page is a few small pages of a large page it shares:
  // giving them back split that page, flushed the address caches of every thread's core,
  // and left the neighbours' searches on small pages, for tens of kilobytes.
  if (end < kLargePage) return;
  if (from < end) madvise(static_cast<char*>(Block) + from, end - from, MADV_DONTNEED);
}

size_t LargeBlocksHeld() {
  std::lock_guard<std::mutex> hold(g_lock);
  return g_held;
}

TSmallPagesHere::TSmallPagesHere() { ++t_smallPages; }

TSmallPagesHere::~TSmallPagesHere() { --t_smallPages; }
