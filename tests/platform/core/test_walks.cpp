// Walks over lists that what they tell may change: every kind of list the idiom walks
// (a vector of objects, a TList from its last entry, an interface list, events kept by
// value, more entries than a walk keeps on the stack), a component's owned components,
// and the idiom's own promises (walks in passes, nested walks, watches).
#include "platform/core/classes.h"
#include "platform/core/walks.h"
#include "tests/support/noticesweep.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using testsupport::TNoticeEntries;
using testsupport::TNoticeList;
using testsupport::TNoticeWorld;

// An owner of one list of each kind, and the entries that join them.
class TWalkedOwner;

class TWalkedEntry : public TObject, public IInterface {
  BRI_CLASS(TWalkedEntry, TObject)
 public:
  TWalkedEntry(TWalkedOwner* AOwner, std::function<void()> ATold) : Owner(AOwner), Told(std::move(ATold)) {}
  ~TWalkedEntry() override;
  void Tell() {
    if (Told) Told();
  }
  void Leave();
  TWalkedOwner* Owner;
  std::function<void()> Told;
};

enum TListKind { lkVector, lkList, lkInterfaces, lkEvents };

class TWalkedOwner : public TObject {
  BRI_CLASS(TWalkedOwner, TObject)
 public:
  explicit TWalkedOwner(TListKind AKind, int AFillers = 0) : Kind(AKind) {
    for (int i = 0; i < AFillers; ++i) Join(new TWalkedEntry(this, nullptr));
  }
  ~TWalkedOwner() override {
    // Entries outlive their owner, as a link outlives its source.
    for (TWalkedEntry* e : Vector) e->Owner = nullptr;
    for (void* e : List.List()) static_cast<TWalkedEntry*>(e)->Owner = nullptr;
    for (int i = 0; i < Interfaces.Count(); ++i) dynamic_cast<TWalkedEntry*>(Interfaces.Items(i))->Owner = nullptr;
    for (TWalkedEntry* e : EventObjects) e->Owner = nullptr;
    for (TWalkedEntry* e : fillers_) e->Free();
  }
  void Join(TWalkedEntry* E) {
    if (!E->Told) fillers_.push_back(E);
    switch (Kind) {
      case lkVector: Vector.push_back(E); break;
      case lkList: List.Add(E); break;
      case lkInterfaces: Interfaces.Add(E); break;
      case lkEvents:
        Events.push_back(TEvent<void()>(E, &TWalkedEntry::Tell));
        EventObjects.push_back(E);
        break;
    }
  }
  void Leave(TWalkedEntry* E) {
    switch (Kind) {
      case lkVector:
        Walks.Left(Vector, E);
        Vector.erase(std::remove(Vector.begin(), Vector.end(), E), Vector.end());
        break;
      case lkList:
        Walks.Left(List, E);
        List.Remove(E);
        break;
      case lkInterfaces: {
        const int i = Interfaces.IndexOf(E);
        if (i < 0) break;
        Walks.Left(Interfaces, Interfaces.Items(i));
        Interfaces.Delete(i);
        break;
      }
      case lkEvents: {
        auto it = std::find(EventObjects.begin(), EventObjects.end(), E);
        if (it == EventObjects.end()) break;
        const size_t i = static_cast<size_t>(it - EventObjects.begin());
        Walks.Left(Events, Events[i]);
        Events.erase(Events.begin() + static_cast<std::ptrdiff_t>(i));
        EventObjects.erase(it);
        break;
      }
    }
  }
  void Notify() {
    switch (Kind) {
      case lkVector: WalkNotified(Walks, Vector, [](TWalkedEntry* e) { e->Tell(); }); break;
      case lkList:
        WalkNotified(
            Walks, List, [](void* e) { static_cast<TWalkedEntry*>(e)->Tell(); }, woLastToFirst);
        break;
      case lkInterfaces:
        WalkNotified(Walks, Interfaces, [](IInterface* e) { dynamic_cast<TWalkedEntry*>(e)->Tell(); });
        break;
      case lkEvents: WalkNotified(Walks, Events, [](const TEvent<void()>& e) { e(); }); break;
    }
  }

  TListKind Kind;
  TWalkGuard Walks;
  std::vector<TWalkedEntry*> Vector;
  TList List;
  TInterfaceList Interfaces;
  std::vector<TEvent<void()>> Events;
  std::vector<TWalkedEntry*> EventObjects;

 private:
  std::vector<TWalkedEntry*> fillers_;
};

TWalkedEntry::~TWalkedEntry() { Leave(); }

void TWalkedEntry::Leave() {
  if (Owner) Owner->Leave(this);
  Owner = nullptr;
}

class TWalkedWorld : public TNoticeWorld {
 public:
  explicit TWalkedWorld(TListKind Kind, int Fillers) : owner_(new TWalkedOwner(Kind, Fillers)) {}
  ~TWalkedWorld() override { FreeObject(owner_); }
  int Add(std::function<void()> Told) override {
    auto* e = new TWalkedEntry(owner_, std::move(Told));
    owner_->Join(e);
    return entries_.Keep(e);
  }
  void Free(int Entry) override { entries_.Free(Entry); }
  void Remove(int Entry) override { entries_[Entry]->Leave(); }
  void FreeOwner() override { FreeAndNil(owner_); }
  void Notify() override { owner_->Notify(); }

 private:
  TWalkedOwner* owner_;
  TNoticeEntries<TWalkedEntry> entries_;
};

// A component told of a notification hands it to what it owns; this one counts those of
// one component.
class TToldComponent : public TComponent {
  BRI_CLASS(TToldComponent, TComponent)
 public:
  TToldComponent(TComponent* AOwner, TComponent* ANews, std::function<void()> ATold)
      : TComponent(AOwner), news_(ANews), told_(std::move(ATold)) {}
  void Notification(TComponent* AComponent, TOperation Operation) override {
    TComponent::Notification(AComponent, Operation);
    if (AComponent == news_ && told_) told_();
  }

 private:
  TComponent* news_;
  std::function<void()> told_;
};

class TOwnedWorld : public TNoticeWorld {
 public:
  ~TOwnedWorld() override {
    if (owner_) FreeOwner();
    FreeObject(news_);
  }
  int Add(std::function<void()> Told) override {
    return entries_.Keep(new TToldComponent(owner_, news_, std::move(Told)));
  }
  void Free(int Entry) override { entries_.Free(Entry); }
  void Remove(int Entry) override { owner_->RemoveComponent(entries_[Entry]); }
  void FreeOwner() override {
    for (int i = 0; i < entries_.Count(); ++i)
      if (entries_[i] && entries_[i]->Owner() == owner_) entries_.Forget(i);
    FreeAndNil(owner_);
  }
  void Notify() override { owner_->Notification(news_, opInsert); }

 private:
  TComponent* owner_ = new TComponent(nullptr);
  TComponent* news_ = new TComponent(nullptr);
  TNoticeEntries<TToldComponent> entries_;
};

template <class W, class... A>
std::function<std::unique_ptr<TNoticeWorld>()> MakeWorld(A... Args) {
  return [=] { return std::make_unique<W>(Args...); };
}

// Before: a component told of a notification that freed its owner left the owner's walk
// reading the freed list.
TEST(Walks, EveryKindOfListTellsWhatItHeldAndStopsWhenItsOwnerGoes) {
  testsupport::SweepNoticeLists({
      {"a vector of objects", true, MakeWorld<TWalkedWorld>(lkVector, 0)},
      {"a list from its last entry", true, MakeWorld<TWalkedWorld>(lkList, 0)},
      {"an interface list", true, MakeWorld<TWalkedWorld>(lkInterfaces, 0)},
      {"events kept by value", true, MakeWorld<TWalkedWorld>(lkEvents, 0)},
      {"more entries than a walk keeps on the stack", true, MakeWorld<TWalkedWorld>(lkVector, 9)},
      {"an interface list longer than the stack", true, MakeWorld<TWalkedWorld>(lkInterfaces, 9)},
      {"a component's owned components", true, MakeWorld<TOwnedWorld>()},
  });
}

// Every small size and each place in it: the entry at Place, told, takes out the one after
// it and the one before it; every other entry is told once, in order.
TEST(Walks, EachPlaceOfEverySizeTakingOutItsNeighbours) {
  for (int n : {1, 2, 3, 7, 8, 9, 17})
    for (int place = 0; place < n; ++place) {
      SCOPED_TRACE("size " + std::to_string(n) + ", place " + std::to_string(place));
      TWalkGuard walks;
      std::vector<int*> list;
      std::vector<int> values(static_cast<size_t>(n));
      for (int i = 0; i < n; ++i) {
        values[static_cast<size_t>(i)] = i;
        list.push_back(&values[static_cast<size_t>(i)]);
      }
      auto takeOut = [&](int v) {
        if (v < 0 || v >= n) return;
        int* e = &values[static_cast<size_t>(v)];
        walks.Left(list, e);
        list.erase(std::remove(list.begin(), list.end(), e), list.end());
      };
      std::vector<int> told;
      EXPECT_TRUE(WalkNotified(walks, list, [&](int* e) {
        told.push_back(*e);
        if (*e == place) {
          takeOut(place + 1);
          takeOut(place - 1);
        }
      }));
      std::vector<int> expected;
      for (int i = 0; i < n; ++i)
        if (i != place + 1) expected.push_back(i);
      EXPECT_EQ(told, expected);
    }
}

// A walk in passes (a data source's: single-record links, then the others) skips in its
// later passes what left during an earlier one.
TEST(Walks, AnEntryThatLeftIsSkippedInEveryLaterPass) {
  TWalkGuard walks;
  int a = 1, b = 2, c = 3;
  std::vector<int*> list{&a, &b, &c};
  TListWalk<std::vector<int*>> walk(walks, list, woLastToFirst);
  std::vector<int> told;
  for (int pass = 0; pass < 2; ++pass)
    EXPECT_TRUE(walk.Each([&](int* e) {
      told.push_back(*e);
      if (pass == 0 && *e == 2) {
        walks.Left(list, &c);
        walks.Left(list, &a);
      }
    }));
  EXPECT_EQ(told, (std::vector<int>{3, 2, 2}));
}

// Walks nest (a notice told inside a notice): each sees what left meanwhile, and the
// owner's end ends them all, with every watch over it.
TEST(Walks, NestedWalksAndWatchesAllLearnOfLeavingsAndOfTheOwnersEnd) {
  auto owner = std::make_unique<TWalkGuard>();
  int a = 1, b = 2, c = 3;
  std::vector<int*> list{&a, &b, &c};
  std::vector<int*> other{&a, &b, &c};
  std::vector<std::string> told;
  TGoneWatch outerWatch(*owner);
  const bool outer = WalkNotified(*owner, list, [&](int* e) {
    told.push_back("outer " + std::to_string(*e));
    if (*e != 1) return;
    const bool inner = WalkNotified(*owner, list, [&](int* f) {
      told.push_back("inner " + std::to_string(*f));
      if (*f == 2) {
        // Taken out of one list only: a walk of the other list of the same owner still
        // tells it.
        owner->Left(list, &c);
        EXPECT_TRUE(WalkNotified(*owner, other, [&](int* g) { told.push_back("other " + std::to_string(*g)); }));
        owner.reset();
      }
    });
    EXPECT_FALSE(inner);
  });
  EXPECT_FALSE(outer);
  EXPECT_TRUE(outerWatch.Gone());
  EXPECT_EQ(told, (std::vector<std::string>{"outer 1", "inner 1", "inner 2", "other 1", "other 2", "other 3"}));
}

TEST(Walks, AWatchThatEndsLeavesTheGuardAsItWas) {
  TWalkGuard walks;
  {
    TGoneWatch a(walks);
    {
      TGoneWatch b(walks);
      EXPECT_FALSE(b.Gone());
    }
    EXPECT_FALSE(a.Gone());
  }
  int x = 0;
  std::vector<int*> list{&x};
  int told = 0;
  EXPECT_TRUE(WalkNotified(walks, list, [&](int*) { ++told; }));
  EXPECT_EQ(told, 1);
  // A walk that answers true ends there, its owner alive.
  std::vector<int*> two{&x, &x};
  told = 0;
  EXPECT_TRUE(WalkNotified(walks, two, [&](int*) { return ++told == 1; }));
  EXPECT_EQ(told, 1);
}

}  // namespace
