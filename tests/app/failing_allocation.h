// Allocations that fail on purpose: the program's operator new, replaced for the test
// program, throws std::bad_alloc once at a chosen allocation of the thread that asked.
#pragma once

namespace apptest {

// Counts this thread's allocations from now on; the Nth of them (1-based) fails, once.
// 0 only counts. Until StopFailingAllocations, under the leak checker, what this thread
// allocates is not checked for leaks when a failure is armed.
void FailAllocation(long Nth);
// Stops counting and failing; answers how many allocations were counted.
long StopFailingAllocations();
// Whether the chosen allocation failed since FailAllocation.
bool AllocationFailed();

}  // namespace apptest
