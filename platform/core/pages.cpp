// Pages brought in ahead of their writing.
#include "platform/core/pages.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

void FaultInForWriting(void* Block, size_t Bytes) {
#if defined(MADV_POPULATE_WRITE)
  // Below this a call costs about what the faults it spares do.
  constexpr size_t kWorthIt = size_t(64) << 10;
  if (!Block || Bytes < kWorthIt) return;
  const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  const uintptr_t begin = (reinterpret_cast<uintptr_t>(Block) + page - 1) & ~(page - 1);
  const uintptr_t end = (reinterpret_cast<uintptr_t>(Block) + Bytes) & ~(page - 1);
  if (begin >= end) return;
  // Memory used before (a block the allocator hands out again) is in already: the call
  // would walk its pages for nothing, at about twice the cost of filling them.
  auto in = [&](uintptr_t at) {
    unsigned char resident = 0;
    return mincore(reinterpret_cast<void*>(at), page, &resident) == 0 && (resident & 1) != 0;
  };
  if (in(begin) && in(end - page)) return;
  // A failure (an older system) leaves the pages to come as they are written.
  madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
#else
  (void)Block, (void)Bytes;
#endif
}

void AdviseLargePages(void* Block, size_t Bytes) {
#if defined(MADV_HUGEPAGE)
  constexpr uintptr_t kLargePage = uintptr_t(2) << 20;
  if (!Block) return;
  const uintptr_t begin = (reinterpret_cast<uintptr_t>(Block) + kLargePage - 1) & ~(kLargePage - 1);
  const uintptr_t end = (reinterpret_cast<uintptr_t>(Block) + Bytes) & ~(kLargePage - 1);
  if (begin >= end) return;
  // A failure (a system without them) leaves the pages small.
  madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
  (void)Block, (void)Bytes;
#endif
}
