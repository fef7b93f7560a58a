// A sweep over the lists that tell their entries of something while what an entry does
// may change the list: each list is built with a few entries, one of which, when first
// told, frees itself, takes itself out, frees another entry, takes another out, adds an
// entry, or frees the list's owner. The others must be told all the same, an entry gone
// before its turn never; run under the sanitizers, any touch of what was freed shows.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace testsupport {

// One notifying list as a test builds it. Entries are named by the index Add answers.
class TNoticeWorld {
 public:
  virtual ~TNoticeWorld() = default;
  // Adds an entry that calls Told each time it is told.
  virtual int Add(std::function<void()> Told) = 0;
  // Frees the entry, which takes it out of the list.
  virtual void Free(int Entry) = 0;
  // Takes the entry out of the list and keeps it.
  virtual void Remove(int Entry) = 0;
  // Frees the owner of the list (entries that outlive it stay for the world's end).
  virtual void FreeOwner() = 0;
  // Causes the notice: the walk over the list.
  virtual void Notify() = 0;
};

struct TNoticeList {
  std::string Name;
  // The notice is one walk over the list: an entry added meanwhile must not be told by
  // it. (Notices made of several walks tell it in those after its coming.)
  bool OneWalk = true;
  std::function<std::unique_ptr<TNoticeWorld>()> Make;
  // A list of the process (open popups, hooks, dock sites) has no owner an entry frees.
  bool HasOwner = true;
};

enum TNoticeAction { naFreeItself, naRemoveItself, naFreeAnother, naRemoveAnother, naAddEntry, naFreeOwner };

// Runs every list of Lists through every action.
void SweepNoticeLists(const std::vector<TNoticeList>& Lists);

// The entries of a world kept by index, null once freed, and freed with the world: the
// common half of most worlds.
template <class T>
class TNoticeEntries {
 public:
  TNoticeEntries() = default;
  TNoticeEntries(const TNoticeEntries&) = delete;
  TNoticeEntries& operator=(const TNoticeEntries&) = delete;
  ~TNoticeEntries() {
    for (T*& e : entries_) FreeAndNilEntry(e);
  }
  int Keep(T* Entry) {
    entries_.push_back(Entry);
    return static_cast<int>(entries_.size()) - 1;
  }
  T* operator[](int Entry) const { return entries_[static_cast<size_t>(Entry)]; }
  void Free(int Entry) { FreeAndNilEntry(entries_[static_cast<size_t>(Entry)]); }
  // The entry went with something else (its owner): it is not freed again.
  void Forget(int Entry) { entries_[static_cast<size_t>(Entry)] = nullptr; }
  int Count() const { return static_cast<int>(entries_.size()); }
  // The owner went without telling its entries: each kept one forgets it (Orphan).
  void OrphanAll() {
    for (T* e : entries_)
      if (e) e->Orphan();
  }

 private:
  static void FreeAndNilEntry(T*& Entry) {
    T* e = Entry;
    Entry = nullptr;
    if (e) e->Free();
  }
  std::vector<T*> entries_;
};

}  // namespace testsupport
