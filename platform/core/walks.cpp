#include "platform/core/walks.h"

// Out of line: the compiler, seeing the watch's address kept in the guard, would not see
// the destructor take it out again.
TGoneWatch::TGoneWatch(TWalkGuard& Guard) noexcept : guard_(&Guard), outer_(Guard.top_) { Guard.top_ = this; }

TGoneWatch::TGoneWatch(TWalkGuard& Guard, const void* List) noexcept : TGoneWatch(Guard) { list_ = List; }

TWalkGuard::~TWalkGuard() {
  for (TGoneWatch* w = top_; w; w = w->outer_) w->guard_ = nullptr;
}

void TWalkGuard::LeftAny(const void* List, const void* Entry) noexcept {
  for (TGoneWatch* w = top_; w; w = w->outer_)
    if (w->list_ == List) w->Left(Entry);
}
