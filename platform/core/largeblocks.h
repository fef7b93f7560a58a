// Memory for the large arrays a program fills row by row as it reads a table. Each page a
// program first touches costs a fault; on a virtual machine a fault of a 4 kB page costs
// about as much as filling it, so that filling tens of megabytes at a start was mostly
// faults. These blocks lie in 2 MB pages where the system has them: one fault fills 512
// small pages' worth.
#pragma once

#include <cstddef>
#include <new>

// Blocks smaller than this come from the ordinary allocator.
constexpr size_t kLargeBlockMinimum = size_t(64) << 10;

// A block of at least kLargeBlockMinimum bytes (aligned for any type); throws
// std::bad_alloc when no memory is left. Blocks under 2 MB share large pages with the
// blocks taken before and after them; a block of 2 MB or more lies on its own, its large
// pages within it, so that the room a reservation leaves at its end is not touched.
void* AllocateLargeBlock(size_t Bytes);
// Gives back a block of AllocateLargeBlock, with the size it was asked for.
void FreeLargeBlock(void* Block, size_t Bytes);
// The pages of a block of AllocateLargeBlock wholly past its first Used bytes go back to
// the system (they read as zeros when next touched): a large page brings the room a
// reservation leaves after the bytes filled into memory with them. A block under 2 MB
// keeps its room.
void ReleaseLargeBlockRoom(void* Block, size_t Used, size_t Bytes);
// How many bytes of the shared large pages are held by live blocks (for the tests).
size_t LargeBlocksHeld();

// While one lives, the blocks of 2 MB or more that this thread takes lie in small pages:
// memory filled a little at a time between messages, where a large page's first write
// (2 MB cleared at once, and on a busy virtual machine gathered from the host, many
// milliseconds) would be a wait of its own for the message after it. Blocks under 2 MB
// share their large pages with others as before.
class TSmallPagesHere {
 public:
  TSmallPagesHere();
  ~TSmallPagesHere();
  TSmallPagesHere(const TSmallPagesHere&) = delete;
  TSmallPagesHere& operator=(const TSmallPagesHere&) = delete;
};

// The allocator of containers that hold such arrays: large blocks for large requests.
// Under AddressSanitizer every block comes from the ordinary allocator, which the checker
// watches.
template <class T>
struct TLargeBlockAllocator {
  using value_type = T;
  TLargeBlockAllocator() = default;
  // Implicit, as the containers rebind allocators.
  template <class U>
  TLargeBlockAllocator(const TLargeBlockAllocator<U>&) {}  // NOLINT(google-explicit-constructor)
  static bool Large(size_t n) {
#if defined(__SANITIZE_ADDRESS__)
    (void)n;
    return false;
#else
    return n >= kLargeBlockMinimum / sizeof(T);
#endif
  }
  T* allocate(size_t n) {
    return static_cast<T*>(Large(n) ? AllocateLargeBlock(n * sizeof(T)) : ::operator new(n * sizeof(T)));
  }
  void deallocate(T* p, size_t n) {
    if (Large(n)) FreeLargeBlock(p, n * sizeof(T));
    else ::operator delete(p);
  }
  // The room after the first Used of the n elements at p, as ReleaseLargeBlockRoom.
  static void ReleaseRoom(T* p, size_t Used, size_t n) {
    if (Large(n)) ReleaseLargeBlockRoom(p, Used * sizeof(T), n * sizeof(T));
  }
  template <class U>
  bool operator==(const TLargeBlockAllocator<U>&) const {
    return true;
  }
};
