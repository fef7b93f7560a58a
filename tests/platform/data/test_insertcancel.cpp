// A new record that is never posted (Cancel, a move on, a Locate that finds nothing,
// Refresh, CheckBrowseMode) leaves an insert on the record it stood on, on the row of the
// window it had, and an append on the last record, after which it stood, as Last leaves
// it; one that OnNewRecord refuses leaves the data set as it was.
#include "platform/core/exceptions.h"
#include "platform/data/db.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

// Records 1..n in memory, seen through a link of a window of w records (w = 0: no
// control, the data set's own window of one).
struct TCountedRecords {
  TClientDataSet* Ds = new TClientDataSet(nullptr);
  TDataSource* Src = new TDataSource(nullptr);
  TDataLink Link;
  bool Linked;

  TCountedRecords(int n, int w) : Linked(w > 0) {
    Ds->FieldDefs()->Add("n", ftInteger);
    Ds->CreateDataSet();
    for (int i = 1; i <= n; ++i) Ds->AppendRecord({Variant(i)});
    Ds->First();
    if (Linked) {
      Src->SetDataSet(Ds);
      Link.SetBufferCount(w);
      Link.SetDataSource(Src);
    }
  }
  ~TCountedRecords() {
    Link.SetDataSource(nullptr);
    Src->Free();
    Ds->Free();
  }
  int Value() const { return Ds->IsEmpty() ? -1 : Ds->FieldByName("n")->AsInteger(); }
  // What a grid over the link paints: each row's value (0 for the new record), the
  // current one in brackets; with no control, the current record alone.
  std::string Seen() {
    if (!Linked) return "[" + std::to_string(Value()) + "] #" + std::to_string(Ds->RecNo());
    std::string r;
    const int active = Link.ActiveRecord();
    for (int i = 0; i < Link.RecordCount(); ++i) {
      Link.SetActiveRecord(i);
      const std::string v = std::to_string(Value());
      r += i == active ? "[" + v + "] " : v + " ";
    }
    Link.SetActiveRecord(active);
    return r + "#" + std::to_string(Ds->RecNo());
  }
};

// Where the current record stands before the new one is begun.
struct TStart {
  const char* Name;
  std::function<void(TDataSet*, int n, int w)> Go;
};
const TStart kStarts[] = {
    {"first", [](TDataSet* d, int, int) { d->First(); }},
    // The bottom row of the first window.
    {"bottom", [](TDataSet* d, int, int w) { d->MoveBy(std::max(w, 1) - 1); }},
    // Halfway, reached from the top: on the bottom row of a scrolled window.
    {"middle", [](TDataSet* d, int n, int) { d->MoveBy(n / 2); }},
    // Halfway, reached from the end: on the top row.
    {"middle-top",
     [](TDataSet* d, int n, int) {
       d->Last();
       d->MoveBy(-(n / 2));
     }},
    {"last", [](TDataSet* d, int, int) { d->Last(); }},
};

// How a new record that stays untouched ends, and what the same ending does without it.
struct TEnding {
  const char* Name;
  std::function<void(TDataSet*)> End;
  std::function<void(TDataSet*)> Alone;
};
const TEnding kEndings[] = {
    {"Cancel", [](TDataSet* d) { d->Cancel(); }, [](TDataSet*) {}},
    {"Next", [](TDataSet* d) { d->Next(); }, [](TDataSet* d) { d->Next(); }},
    {"Prior", [](TDataSet* d) { d->Prior(); }, [](TDataSet* d) { d->Prior(); }},
    {"MoveBy 2", [](TDataSet* d) { d->MoveBy(2); }, [](TDataSet* d) { d->MoveBy(2); }},
    {"Delete", [](TDataSet* d) { d->Delete(); }, [](TDataSet*) {}},
    {"Locate nothing", [](TDataSet* d) { EXPECT_FALSE(d->Locate("n", Variant(-5), {})); },
     [](TDataSet* d) { EXPECT_FALSE(d->Locate("n", Variant(-5), {})); }},
    {"Refresh", [](TDataSet* d) { d->Refresh(); }, [](TDataSet* d) { d->Refresh(); }},
    {"CheckBrowseMode", [](TDataSet* d) { d->CheckBrowseMode(); }, [](TDataSet*) {}},
};

TEST(InsertCancel, CancelComesBackToTheRecordInsertStoodOn) {
  // With no control the window holds one record, which Insert let go of: Cancel landed on
  // the last record.
  TCountedRecords r(3, 0);
  r.Ds->Insert();
  EXPECT_EQ(r.Ds->RecNo(), 1);
  r.Ds->Cancel();
  EXPECT_EQ(r.Value(), 1);
}

TEST(InsertCancel, TheBottomRowOfAFullWindowStaysPut) {
  // On the bottom row the record stood on left the window: Cancel landed one row above.
  TCountedRecords r(10, 3);
  r.Ds->MoveBy(2);
  const std::string before = r.Seen();
  EXPECT_EQ(before, "1 2 [3] #3");
  r.Ds->Insert();
  EXPECT_EQ(r.Seen(), "1 2 [0] #3");
  r.Ds->Cancel();
  EXPECT_EQ(r.Seen(), before);
}

// Every window, every place, Insert and Append, every way of ending: the data set ends as
// the same ending leaves it without the new record, after Last for an append. (On a
// bottom row the new record's number was one past the end, and every ending landed a
// record too high; an append's ending went back to the record it was begun from.)
TEST(InsertCancel, EveryEndingOfAnUntouchedNewRecordAsIfItNeverWas) {
  for (int n : {1, 2, 3, 12})
    for (int w : {0, 1, 2, 5, 6})
      for (const TStart& start : kStarts)
        for (bool append : {false, true})
          for (const TEnding& ending : kEndings) {
            SCOPED_TRACE(std::to_string(n) + " records, window " + std::to_string(w) + ", " + start.Name + ", " +
                         (append ? "Append" : "Insert") + ", " + ending.Name);
            TCountedRecords with(n, w), without(n, w);
            start.Go(with.Ds, n, w);
            start.Go(without.Ds, n, w);
            ASSERT_EQ(with.Seen(), without.Seen());
            const int recNo = with.Ds->RecNo();
            if (append) with.Ds->Append();
            else with.Ds->Insert();
            // The new record's number: that of the record it goes before, or one past the end.
            EXPECT_EQ(with.Ds->RecNo(), append ? n + 1 : recNo);
            ending.End(with.Ds);
            if (append) without.Ds->Last();
            ending.Alone(without.Ds);
            EXPECT_EQ(with.Ds->State(), dsBrowse);
            EXPECT_EQ(with.Ds->RecordCount(), n);
            EXPECT_EQ(with.Seen(), without.Seen());
          }
}

// A caller's steps, by record number, with and without a control. (An append's end went
// back to the record it was begun from: 1, 1, 2 and 2 for the appends here.)
TEST(InsertCancel, AnUntouchedAppendEndsOnTheLastRecordAndAnInsertWhereItStood) {
  struct TCase {
    int N, From;
    bool Append;
    const char* Ending;
    std::function<void(TDataSet*)> End;
    int RecNo;
  };
  const TCase cases[] = {
      {3, 1, true, "Cancel", [](TDataSet* d) { d->Cancel(); }, 3},
      {9, 2, true, "MoveBy(-2)", [](TDataSet* d) { d->MoveBy(-2); }, 7},
      {6, 6, true, "Next", [](TDataSet* d) { d->Next(); }, 6},
      {9, 2, true, "Prior", [](TDataSet* d) { d->Prior(); }, 8},
      {3, 1, false, "Cancel", [](TDataSet* d) { d->Cancel(); }, 1},
      {9, 2, false, "MoveBy(-2)", [](TDataSet* d) { d->MoveBy(-2); }, 1},
      {6, 6, false, "Next", [](TDataSet* d) { d->Next(); }, 6},
  };
  for (const TCase& c : cases)
    for (int w : {0, 4}) {
      SCOPED_TRACE(std::string(c.Append ? "Append; " : "Insert; ") + c.Ending + " from " + std::to_string(c.From) +
                   " of " + std::to_string(c.N) + ", window " + std::to_string(w));
      TCountedRecords r(c.N, w);
      r.Ds->MoveBy(c.From - 1);
      ASSERT_EQ(r.Ds->RecNo(), c.From);
      if (c.Append) r.Ds->Append();
      else r.Ds->Insert();
      c.End(r.Ds);
      EXPECT_EQ(r.Ds->State(), dsBrowse);
      EXPECT_EQ(r.Ds->RecNo(), c.RecNo);
      EXPECT_EQ(r.Value(), c.RecNo);
    }
}

TEST(InsertCancel, ARefusedNewRecordLeavesTheDataSetAsItWas) {
  // A refused Insert on a bottom row went to the record numbered as its row, not its own.
  for (int w : {0, 1, 3})
    for (const TStart& start : kStarts)
      for (bool append : {false, true}) {
        SCOPED_TRACE(std::to_string(w) + " " + start.Name + (append ? " Append" : " Insert"));
        TCountedRecords r(8, w);
        start.Go(r.Ds, 8, w);
        const std::string before = r.Seen();
        struct TRefuse {
          void NewRecord(TDataSet*) { Abort(); }
        } refuse;
        r.Ds->OnNewRecord = TDataSetNotifyEvent(&refuse, &TRefuse::NewRecord);
        EXPECT_THROW(append ? r.Ds->Append() : r.Ds->Insert(), EAbort);
        EXPECT_EQ(r.Ds->State(), dsBrowse);
        EXPECT_EQ(r.Seen(), before);
      }
}

TEST(InsertCancel, AWindowGrownUnderTheNewRecordShowsTheRecordItGoesBefore) {
  // The window grew only upwards: the record the new one goes before stayed out of it.
  TCountedRecords r(10, 3);
  r.Ds->MoveBy(2);
  r.Ds->Insert();
  r.Link.SetBufferCount(5);
  EXPECT_EQ(r.Seen(), "1 2 [0] 3 4 #3");
  r.Ds->FieldByName("n")->SetAsInteger(99);
  r.Ds->Post();
  EXPECT_EQ(r.Seen(), "1 2 [99] 3 4 #3");
}

// Seeded walks of moves with new records begun and dropped between them, against the
// same walk without the new records.
TEST(InsertCancel, WalksWithDroppedNewRecordsFollowTheWalksWithout) {
  for (unsigned seed = 1; seed <= 40; ++seed) {
    std::mt19937 rng(seed);
    const int n = 1 + static_cast<int>(rng() % 15), w = static_cast<int>(rng() % 7);
    TCountedRecords with(n, w), without(n, w);
    for (int step = 0; step < 60; ++step) {
      SCOPED_TRACE("seed " + std::to_string(seed) + ", step " + std::to_string(step));
      const int d = static_cast<int>(rng() % 9) - 4;
      switch (rng() % 6) {
        case 0:
          with.Ds->MoveBy(d);
          without.Ds->MoveBy(d);
          break;
        case 1:
          (d < 0 ? with.Ds->First() : with.Ds->Last());
          (d < 0 ? without.Ds->First() : without.Ds->Last());
          break;
        default: {
          const bool append = rng() % 2;
          if (append) with.Ds->Append();
          else with.Ds->Insert();
          const TEnding& e = kEndings[rng() % std::size(kEndings)];
          e.End(with.Ds);
          if (append) without.Ds->Last();
          e.Alone(without.Ds);
          break;
        }
      }
      ASSERT_EQ(with.Seen(), without.Seen());
    }
  }
}

}  // namespace
