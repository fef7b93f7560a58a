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
  // A failure (an older system) leaves the pages to come as they are written.
  if (begin < end) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
#else
  (void)Block, (void)Bytes;
#endif
}
