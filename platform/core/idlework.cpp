#include "platform/core/idlework.h"

#include <deque>
#include <utility>

namespace {

// Beyond this the oldest piece runs at once, so that a program that is never idle
// (a long modal loop without idle time) does not gather without end.
constexpr size_t kMostPending = 16;

std::deque<std::function<void()>>& Queue() {
  static std::deque<std::function<void()>> q;
  return q;
}

}  // namespace

void DeferIdleWork(std::function<void()> Work, bool MayRunOldest) {
  if (!Work) return;
  Queue().push_back(std::move(Work));
  if (MayRunOldest && Queue().size() > kMostPending) RunIdleWork();
}

bool RunIdleWork() {
  auto& q = Queue();
  if (q.empty()) return false;
  // Taken off first: the piece may queue further pieces.
  std::function<void()> work = std::move(q.front());
  q.pop_front();
  work();
  return true;
}

bool IdleWorkPending() { return !Queue().empty(); }

void RunAllIdleWork() {
  while (RunIdleWork()) {}
}
