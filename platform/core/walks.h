// Walking a list that what it tells may change.
//
// A list of listeners (links, sources, clients, hooks, children told of a change) is
// walked while each entry is told of something, and the one told may take entries out
// of the list or free them, free itself, add entries, or free the list's owner. Every
// such walk keeps one rule:
//  - it tells the entries the list held when it began, in that order;
//  - an entry that leaves the list before its turn (taken out, or freed, which takes it
//    out) is not told;
//  - an entry added meanwhile is not told by this walk: it joined knowing the state it
//    found, and hears of what comes after;
//  - once the owner of the list is gone the walk ends at once and answers false, and
//    the routine that walked returns without touching the owner. So do its callers: a
//    routine that goes on after calling out keeps a TGoneWatch over its object.
// The owner holds a TWalkGuard (every TComponent has one) and tells it of each entry
// that leaves a list (Left) as the entry is taken out. When nothing changes a walk
// costs one copy of the entries, on the stack for up to eight, and a test per entry.
#pragma once

#include <array>
#include <cstddef>
#include <type_traits>
#include <utility>
#include <vector>

class TWalkGuard;

// A routine's watch over an object that what it calls may free: Gone() once the
// object's guard ended. Kept on the routine's stack only (watches of one guard end in
// the order opposite to their start).
class TGoneWatch {
 public:
  explicit TGoneWatch(TWalkGuard& Guard) noexcept;
  ~TGoneWatch();
  TGoneWatch(const TGoneWatch&) = delete;
  TGoneWatch& operator=(const TGoneWatch&) = delete;
  bool Gone() const noexcept { return guard_ == nullptr; }

 protected:
  // A walk over List: told of the entries that leave it.
  TGoneWatch(TWalkGuard& Guard, const void* List) noexcept;
  virtual void Left(const void* /*Entry*/) noexcept {}

 private:
  friend class TWalkGuard;
  TWalkGuard* guard_;
  TGoneWatch* outer_;
  const void* list_ = nullptr;
};

namespace walks_detail {

template <class List, class = void>
struct TEntryOf {
  using Type = std::remove_cv_t<std::remove_reference_t<decltype(std::declval<const List&>().Items(0))>>;
};
template <class List>
struct TEntryOf<List, std::void_t<typename List::value_type>> {
  using Type = typename List::value_type;
};

}  // namespace walks_detail

// What a list of the kind holds: a vector's value, a TList's pointer, an interface list's
// IInterface*.
template <class List>
using TWalkEntry = typename walks_detail::TEntryOf<List>::Type;

// The guard an owner of notified lists holds; its end ends every walk and watch of the
// owner that is under way. A copy guards nothing of the original's.
class TWalkGuard {
 public:
  TWalkGuard() = default;
  TWalkGuard(const TWalkGuard&) noexcept {}
  TWalkGuard& operator=(const TWalkGuard&) noexcept { return *this; }
  ~TWalkGuard();

  // Entry leaves List (or is about to): the walks of List under way no longer tell it
  // (an entry listed twice, neither time). List is the object the walks took, named as
  // the same type: an interface list and its IInterfaceList part are two places.
  template <class List>
  void Left(const List& L, const TWalkEntry<List>& Entry) noexcept {
    if (top_) LeftAny(&L, &Entry);
  }

 private:
  friend class TGoneWatch;
  void LeftAny(const void* List, const void* Entry) noexcept;
  TGoneWatch* top_ = nullptr;
};

inline TGoneWatch::~TGoneWatch() {
  if (guard_) guard_->top_ = outer_;
}

enum TWalkOrder { woFirstToLast, woLastToFirst };

// The entries of a list as they stood when the walk began, each cleared once it leaves
// the list. Walk them with Each (more than once if need be: a walk in passes).
template <class List>
class TListWalk : public TGoneWatch {
 public:
  using TEntry = TWalkEntry<List>;

  TListWalk(TWalkGuard& Guard, const List& L, TWalkOrder Order = woFirstToLast) : TGoneWatch(Guard, &L) {
    count_ = CountOf(L);
    if (count_ > kInline) {
      more_.resize(count_);
      entries_ = more_.data();
    }
    for (size_t i = 0; i < count_; ++i) entries_[i] = EntryAt(L, Order == woFirstToLast ? i : count_ - 1 - i);
  }

  size_t Count() const { return count_; }
  // The entry, or an empty one once it left the list.
  const TEntry& operator[](size_t I) const { return entries_[I]; }

  // Tells each entry still listed. Tell may answer true to end the walk there. Answers
  // false once the owner is gone: touch nothing of it then.
  template <class F>
  bool Each(F&& Tell) {
    for (size_t i = 0; i < count_; ++i) {
      if (Empty(entries_[i])) continue;
      // A copy: the slot is cleared if the entry leaves while it is told.
      TEntry entry = entries_[i];
      if constexpr (std::is_same_v<decltype(Tell(entry)), bool>) {
        const bool stop = Tell(entry);
        if (Gone()) return false;
        if (stop) return true;
      } else {
        Tell(entry);
        if (Gone()) return false;
      }
    }
    return true;
  }

 protected:
  void Left(const void* Entry) noexcept override {
    const TEntry& e = *static_cast<const TEntry*>(Entry);
    for (size_t i = 0; i < count_; ++i)
      if (!Empty(entries_[i]) && entries_[i] == e) entries_[i] = TEntry();
  }

 private:
  static constexpr size_t kInline = 8;
  static size_t CountOf(const List& L) {
    if constexpr (requires { L.size(); }) return L.size();
    else return static_cast<size_t>(L.Count());
  }
  static TEntry EntryAt(const List& L, size_t I) {
    if constexpr (requires { L.size(); }) return L[I];
    else return L.Items(static_cast<int>(I));
  }
  static bool Empty(const TEntry& E) {
    if constexpr (std::is_pointer_v<TEntry>) return E == nullptr;
    else return !static_cast<bool>(E);
  }

  std::array<TEntry, kInline> inline_{};
  std::vector<TEntry> more_;
  TEntry* entries_ = inline_.data();
  size_t count_ = 0;
};

// Tells each entry of L by the rule above; false once the owner is gone.
template <class List, class F>
bool WalkNotified(TWalkGuard& Guard, const List& L, F&& Tell, TWalkOrder Order = woFirstToLast) {
  // Nothing to tell, nothing that could free the owner (a data set without controls
  // scrolls so, record after record).
  if constexpr (requires { L.empty(); }) {
    if (L.empty()) return true;
  } else {
    if (L.Count() == 0) return true;
  }
  TListWalk<List> walk(Guard, L, Order);
  return walk.Each(std::forward<F>(Tell));
}
