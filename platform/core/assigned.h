// The two idioms of settings objects: a value that counts only once assigned and
// otherwise falls back to a default, and the begin/end-update bracket with its counter.
#pragma once

#include <utility>

// A setting's own value and whether it was assigned. Unassigned, readers fall back to
// a default (the owner's value, the master's, a constant), and the value is not stored.
template <class T>
class TAssignedValue {
 public:
  TAssignedValue() = default;
  explicit TAssignedValue(T Initial) : value_(std::move(Initial)) {}

  bool Assigned() const { return assigned_; }
  // The own value when assigned, else what Fallback() answers (asked only then).
  template <class F>
  T Or(F&& Fallback) const {
    if (assigned_) return value_;
    return std::forward<F>(Fallback)();
  }
  // The value kept, assigned or not.
  const T& Stored() const { return value_; }
  // Keeps Value as assigned; false when it was assigned with that value already.
  bool Set(const T& Value) {
    if (assigned_ && value_ == Value) return false;
    value_ = Value;
    assigned_ = true;
    return true;
  }
  // Back to the default; the kept value stays for Stored().
  void Reset() { assigned_ = false; }

 private:
  T value_{};
  bool assigned_ = false;
};

// The counter of a BeginUpdate/EndUpdate bracket. Begin and End answer whether they
// opened or closed the outermost bracket, where the deferred work runs; an End without
// its Begin changes nothing, so an unbalanced caller cannot unlock another's bracket.
class TUpdateCounter {
 public:
  bool Begin() { return count_++ == 0; }
  bool End() {
    if (count_ <= 0) return false;
    return --count_ == 0;
  }
  bool Locked() const { return count_ > 0; }
  int Count() const { return count_; }

 private:
  int count_ = 0;
};
