/*
 * Lets one entry change a list in the middle of a notice and counts who is told. SweepOne builds a
 * fresh world of counters and one actor, and Notify leads the actor into Act. The tallies are then
 * checked, and a second Notify shows what the list still holds. The callbacks all write to one
 * TSweepCase through a pointer.
 */
#include "tests/support/noticesweep.h"

#include <gtest/gtest.h>

namespace testsupport {
namespace {

// Five entries, the middle one acting: whichever way a list is walked, two are told
// after it.
constexpr int kEntries = 5;
constexpr int kActor = 2;

// Told and Handles share one index, the order of adding; Handles keeps what Add answered for it.
// Target and Added stay -1 unless the action picks or adds an entry.
struct TSweepCase {
  TNoticeWorld* World = nullptr;
  TNoticeAction Action = naFreeItself;
  std::vector<int> Handles;
  std::vector<int> Told;
  std::vector<int> ToldAtAction;
  int Target = -1;
  int Added = -1;
  bool Acted = false;
};

// Looks its count up by index at each telling: a reference into Told would dangle once naAddEntry
// makes the vector grow.
std::function<void()> Counter(TSweepCase* C, int Entry) {
  return [C, Entry] { ++C->Told[static_cast<size_t>(Entry)]; };
}

// Runs once, on the actor's first telling. Nothing of the actor is touched after: it may
// be gone.
void Act(TSweepCase* C) {
  // Kept so that a target's count can be shown not to rise after this moment.
  C->ToldAtAction = C->Told;
  TNoticeWorld* w = C->World;
  switch (C->Action) {
    case naFreeItself: w->Free(C->Handles[kActor]); break;
    case naRemoveItself: w->Remove(C->Handles[kActor]); break;
    case naFreeAnother:
    case naRemoveAnother: {
      // One not told yet, when there is one.
      for (int i = 0; i < kEntries && C->Target < 0; ++i)
        if (i != kActor && C->Told[static_cast<size_t>(i)] == 0) C->Target = i;
      // Told from the front, 0 and 1 are done and 3 was picked; from the back, 0 was. When all the
      // others have been told, 3 goes.
      if (C->Target < 0) C->Target = kActor + 1;
      const int h = C->Handles[static_cast<size_t>(C->Target)];
      if (C->Action == naFreeAnother) w->Free(h);
      else w->Remove(h);
      break;
    }
    case naAddEntry:
      // The count is made before Add, so the new entry has its place in Told even if it is told at
      // once.
      C->Added = static_cast<int>(C->Told.size());
      C->Told.push_back(0);
      C->Handles.push_back(w->Add(Counter(C, C->Added)));
      break;
    case naFreeOwner: w->FreeOwner(); break;
  }
}

// In the order of TNoticeAction, whose value is the index.
const char* const kActionNames[] = {"frees itself",      "takes itself out", "frees another entry",
                                    "takes another out", "adds an entry",    "frees the list's owner"};

void SweepOne(const TNoticeList& L, TNoticeAction Action) {
  SCOPED_TRACE(L.Name + ", the entry told " + kActionNames[Action]);
  // Before the world: entries may still be told as the world ends.
  TSweepCase c;
  std::unique_ptr<TNoticeWorld> world = L.Make();
  c.World = world.get();
  c.Action = Action;
  c.Told.assign(kEntries, 0);
  TSweepCase* pc = &c;
  for (int i = 0; i < kEntries; ++i) {
    if (i != kActor) {
      c.Handles.push_back(world->Add(Counter(pc, i)));
      continue;
    }
    c.Handles.push_back(world->Add([pc] {
      ++pc->Told[kActor];
      if (pc->Acted) return;
      // Set before acting, so an actor told again during its own action only counts.
      pc->Acted = true;
      Act(pc);
    }));
  }

  world->Notify();
  ASSERT_TRUE(c.Acted) << "the actor was told";
  const bool ownerGone = Action == naFreeOwner;
  for (int i = 0; i < kEntries; ++i) {
    if (i == kActor || i == c.Target || ownerGone) continue;
    // At least once, not exactly once, as a notice may be made of several walks.
    EXPECT_GE(c.Told[static_cast<size_t>(i)], 1) << "entry " << i << ": the walk went on past what changed";
  }
  if (c.Target >= 0) {
    EXPECT_EQ(c.Told[static_cast<size_t>(c.Target)], c.ToldAtAction[static_cast<size_t>(c.Target)])
        << "an entry gone before its turn was told";
  }
  if (Action == naFreeItself || Action == naRemoveItself) {
    EXPECT_EQ(c.Told[kActor], 1);
  }
  if (Action == naAddEntry && L.OneWalk) {
    EXPECT_EQ(c.Told[static_cast<size_t>(c.Added)], 0) << "an entry added meanwhile was told by the walk under way";
  }
  if (ownerGone) return;

  // The list as it stands now is told of the next notice.
  const std::vector<int> before = c.Told;
  world->Notify();
  // After naAddEntry Told holds six counts, so the new entry must hear this notice too.
  for (size_t i = 0; i < c.Told.size(); ++i) {
    const int e = static_cast<int>(i);
    const bool gone = e == c.Target || ((Action == naFreeItself || Action == naRemoveItself) && e == kActor);
    if (gone) {
      EXPECT_EQ(c.Told[i], before[i]) << "entry " << e << " was told after it left";
    } else {
      EXPECT_GT(c.Told[i], before[i]) << "entry " << e << " was not told of the next notice";
    }
  }
}

}  // namespace

void SweepNoticeLists(const std::vector<TNoticeList>& Lists) {
  for (const TNoticeList& l : Lists)
    for (TNoticeAction a : {naFreeItself, naRemoveItself, naFreeAnother, naRemoveAnother, naAddEntry, naFreeOwner}) {
      if (a == naFreeOwner && !l.HasOwner) continue;
      SweepOne(l, a);
    }
}

}  // namespace testsupport
