// The test program's operator new and delete, on malloc and free as the library's own,
// with a failure on demand. Every form is replaced, so that no block passes between
// this allocator and another.
#include "failing_allocation.h"

#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
extern "C" void __lsan_disable();
extern "C" void __lsan_enable();
#endif

namespace {

// Of the thread that armed: other threads (the book's read-ahead, its checks) allocate
// as they please, so that the chosen allocation is the same from run to run.
thread_local bool t_counting = false;
thread_local long t_count = 0;
thread_local long t_failAt = 0;
thread_local bool t_failed = false;

bool FailHere() {
  if (!t_counting) return false;
  if (++t_count != t_failAt) return false;
  t_counting = false;
  t_failed = true;
  return true;
}

void* Allocate(std::size_t n) {
  if (FailHere()) throw std::bad_alloc();
  void* p = std::malloc(n ? n : 1);
  if (!p) throw std::bad_alloc();
  return p;
}

void* AllocateAligned(std::size_t n, std::align_val_t a) {
  if (FailHere()) throw std::bad_alloc();
  void* p = nullptr;
  const auto alignment = static_cast<std::size_t>(a);
  if (posix_memalign(&p, alignment < sizeof(void*) ? sizeof(void*) : alignment, n ? n : 1) != 0) throw std::bad_alloc();
  return p;
}

}  // namespace

namespace apptest {

namespace {
// While a failure is armed, what this thread allocates is not checked for leaks: the
// painting layer loses the regions it holds when an allocation fails under them, which
// is not what the tests of a failed allocation look at.
thread_local bool t_leaksIgnored = false;

void IgnoreLeaks(bool Ignore) {
#if defined(__SANITIZE_ADDRESS__)
  if (Ignore == t_leaksIgnored) return;
  if (Ignore) __lsan_disable();
  else __lsan_enable();
#endif
  t_leaksIgnored = Ignore;
}
}  // namespace

void FailAllocation(long Nth) {
  IgnoreLeaks(Nth > 0);
  t_count = 0;
  t_failAt = Nth;
  t_failed = false;
  t_counting = true;
}

long StopFailingAllocations() {
  t_counting = false;
  IgnoreLeaks(false);
  return t_count;
}

bool AllocationFailed() { return t_failed; }

}  // namespace apptest

void* operator new(std::size_t n) { return Allocate(n); }
void* operator new[](std::size_t n) { return Allocate(n); }
void* operator new(std::size_t n, std::align_val_t a) { return AllocateAligned(n, a); }
void* operator new[](std::size_t n, std::align_val_t a) { return AllocateAligned(n, a); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  try {
    return Allocate(n);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](std::size_t n, const std::nothrow_t& t) noexcept { return operator new(n, t); }
void* operator new(std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
  try {
    return AllocateAligned(n, a);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](std::size_t n, std::align_val_t a, const std::nothrow_t& t) noexcept {
  return operator new(n, a, t);
}

void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
