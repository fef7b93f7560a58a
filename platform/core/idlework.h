// Work the program does when it has nothing else to do: freeing what a keystroke
// replaced, building what the next keystroke would otherwise build. The message loop
// runs one piece each time it falls idle; work queued while nothing runs the loop waits
// for the next idle time, or runs at the latest when the queue is full.
#pragma once

#include <functional>

// Queues a piece of work. Pieces run in the order queued. MayRunOldest false: never runs
// the oldest piece at once (work queued from inside a call that must not run other work).
void DeferIdleWork(std::function<void()> Work, bool MayRunOldest = true);
// Runs the oldest piece; false when there was none.
bool RunIdleWork();
// Whether any piece waits.
bool IdleWorkPending();
// Runs every piece now (a program that ends, a test that wants a settled state).
void RunAllIdleWork();
