// Seeded random sequences on a table view whose data controller is bound to a data set:
// the caller's steps on the data set with a user's keys and clicks on the view mixed in,
// painted between them. After every step the data set is as the small model says, and
// the view shows every record of its order, the new one of an insert in its place, with
// its focus on the current record. Each sequence the longer runs of scripts/sequences.sh
// found stands below as a test.
#include "tests/cx/gridviews/dbsequences_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace tabletest {
namespace {

using namespace testsupport;

constexpr int kViewWidth = 400, kViewHeight = 160;
// The records a controller in grid mode keeps around the cursor: fewer than the larger
// starts hold, so that its window moves.
constexpr int kGridModeBuffer = 5;

// The hosts of this file: the view alone, its controller in grid mode, and a second view
// on the same source beside it, which the user's keys and clicks never reach.
enum TViewHost { kLoaded, kGridMode, kTwoViews };

class ViewSequences : public TTableViewTest {
 protected:
  class TViewSubject : public TSeqDataSetSubject {
   public:
    TViewSubject(const TSeqStart& Start, TViewHost Host) : TSeqDataSetSubject(Start, false), host_(Host) {
      owner_ = new TComponent(nullptr);
      form_ = NewForm(100, 100, (Host == kTwoViews ? 2 : 1) * (kViewWidth + 20) + 20, kViewHeight + 40);
      view_ = NewView(0);
      if (Host == kGridMode) {
        view_->Data()->DataModeController()->SetGridModeBufferCount(kGridModeBuffer);
        view_->Data()->DataModeController()->SetGridMode(true);
      }
      if (Host == kTwoViews) other_ = NewView(1);
      ShowActive(form_);
      view_->GetSite()->SetFocus();
      Application->OnException = [this](TObject*, Exception* e) {
        pending_.push_back("the message loop met " + std::string(e->ClassName()) + ": " + e->Message());
      };
      Pump();
    }
    ~TViewSubject() override {
      Application->OnException = nullptr;
      form_->Free();
      owner_->Free();
    }

    // A view of every field over the source, in a grid of its own at the place given.
    TDBTableView* NewView(int Place) {
      return NewSeqView(
          owner_, form_, start_.Data, Source(),
          TRect(10 + Place * (kViewWidth + 20), 10, 10 + Place * (kViewWidth + 20) + kViewWidth, 10 + kViewHeight));
    }

    TSeqMix Mix() const override { return ControlMix({kKeyDown, kKeyUp, kClickRow}, {kKeyCtrlHome, kKeyCtrlEnd}, 8); }
    TSeqShares LeastShares() const override {
      TSeqShares shares{{"the data set's state", 95}, {"the data set's records", 90}, {"a link", 60}, {"the view", 60}};
      if (host_ == kTwoViews) shares["the other view"] = 60;
      return shares;
    }

    void Perform(const TSeqStep& Step, TSeqModel& Model) override {
      if (Step.Op == kHold && Model.Holds() == 0) closedAtHold_ = !Model.Active();
      const bool lastRelease = Step.Op == kRelease && Model.Holds() == 1;
      TSeqDataSetSubject::Perform(Step, Model);
      // The view, closed when the caller began to hold the controls, hears of the opening
      // when they come back and reads the records, which ends an edit the caller opened
      // meanwhile as a move does: the provider's freeze for the reading ends it by design.
      // In grid mode it reads only its window, around the caller's record, and the edit stays.
      if (lastRelease && closedAtHold_ && Model.Active() && host_ != kGridMode) Model.EndEdit();
    }

    std::vector<std::string> Differences(const TSeqModel& Model) override {
      std::vector<std::string> d = DataSetDifferences(Model);
      // Held controls are told nothing: the view shows what it showed.
      if (!d.empty() || Model.Holds() > 0) return d;
      CompareView(view_, host_ == kGridMode, "the view", Model, d);
      if (other_) CompareView(other_, false, "the other view", Model, d);
      return d;
    }

   private:
    // A loaded view shows every record of the order, the new one in its place, its focus
    // on the current one; one in grid mode shows as many consecutive records of them as
    // its window holds, with the current one among them.
    void CompareView(TDBTableView* View, bool Windowed, const std::string& Name, const TSeqModel& Model,
                     std::vector<std::string>& d) {
      Counted(Name);
      const std::vector<std::vector<Variant>> shown = Model.Shown();
      const TSeqRows rows = SeqViewRecords(View);
      const int focused = SeqViewFocusedIndex(View);
      const int want =
          Windowed ? std::min<int>(kGridModeBuffer, static_cast<int>(shown.size())) : static_cast<int>(shown.size());
      const int top = Windowed ? Model.Current() - focused : 0;
      bool same = static_cast<int>(rows.size()) == want &&
                  (want == 0 || (top >= 0 && top + want <= static_cast<int>(shown.size())));
      // The first value that differs where the ids agree.
      const std::string value = same ? FirstDifferentValue(rows, shown, static_cast<size_t>(top), start_.Data) : "";
      same = same && value.empty();
      if (!same)
        d.push_back(Name + "'s records: expected " + std::to_string(want) + " of " + IdsText(shown) + " with " +
                    std::to_string(Model.Current()) + " focused, found " + IdsText(rows) + " with " +
                    std::to_string(focused) + " focused" + value);
      else if (focused != Model.Current() - top)
        d.push_back(Name + "'s focused record: expected " + std::to_string(Model.Current() - top) + ", found " +
                    std::to_string(focused));
      // Painted as the user sees it, every step.
      PaintSeqView(View);
    }
    // The index in the model's shown records of the view's first record.
    int WindowTop(const TSeqModel& Model) const {
      return host_ == kGridMode ? Model.Current() - SeqViewFocusedIndex(view_) : 0;
    }
    // The record the view shows at AIndex, as the model knows it; 0 for the new one.
    static int64_t SerialShownAt(const TSeqModel& Model, int AIndex) {
      int index = AIndex;
      if (Model.State() == dsInsert) {
        if (AIndex == Model.Current()) return 0;
        if (AIndex > Model.Current()) --index;
      }
      return index >= 0 && index < Model.Count() ? Model.Visible(index).Serial : 0;
    }

    void Settle() override { Pump(); }

    // What a key or a click does, on the model as the user expects it, then on the view:
    // the focus goes to the record the view shows there, ending an open edit as a move does.
    void ByUser(const TSeqStep& Step, TSeqModel& Model) override {
      const int shownCount = static_cast<int>(Model.Shown().size());
      const int current = Model.Current();
      int target = -1;
      switch (Step.Op) {
        case kKeyDown: target = current + 1 < shownCount ? current + 1 : -1; break;
        case kKeyUp: target = current > 0 ? current - 1 : -1; break;
        case kKeyCtrlHome: target = shownCount > 0 ? 0 : -1; break;
        case kKeyCtrlEnd: target = shownCount > 0 ? shownCount - 1 : -1; break;
        // The row pressed, of those the view holds (in grid mode a window of the order).
        case kClickRow:
          target = Step.A < view_->GetTableViewData()->GetRecordCount() ? WindowTop(Model) + Step.A : -1;
          break;
        default: break;
      }
      TcxCustomGridRecord* record = nullptr;
      if (Step.Op == kClickRow) {
        // Only a record the view shows can be clicked.
        record = target >= 0 ? view_->GetTableViewData()->GetRecord(Step.A) : nullptr;
        if (!record ||
            !view_->GetTableController()->GetViewInfo()->RecordsViewInfo()->FindCell(record, view_->GetItem(0))) {
          return;
        }
      }
      if (Model.Active() && Step.Op != kClickRow) {
        // A key posts a changed record first, wherever it then goes. An untouched new
        // record is given up by a key that heads away from the end it is not at (Up on
        // the last row, Down elsewhere): that ends the key, on the row the new record had
        // (the last, when it was the last).
        const bool forward = Step.Op == kKeyDown || Step.Op == kKeyCtrlHome;
        if (Model.Modified()) {
          Model.EndEdit();
        } else if (Model.State() == dsInsert && (current == shownCount - 1) != forward) {
          Model.Apply({kCancel});
          if (Model.Count() > 0) Model.GoToRecord(Model.Visible(std::min(current, Model.Count() - 1)).Serial, false);
          target = -1;
        }
      }
      if (Model.Active() && target >= 0 && target != current) {
        const int64_t serial = SerialShownAt(Model, target);
        if (serial != 0) Model.GoToRecord(serial, false);
      }
      // In grid mode the controller's window follows the data set, and a key that finds no
      // record further in the view still asks the data set for one: it meets its end, and
      // its move may end an edit nothing was typed into. That loses nothing, and loaded
      // mode keeping the edit open is as sound.
      const bool atAnEnd =
          Model.Active() && host_ == kGridMode && Step.Op != kClickRow && (target < 0 || target == current);
      const bool untouched = (Model.State() == dsEdit || Model.State() == dsInsert) && !Model.Modified();
      if (atAnEnd) Model.EndsUnknown();
      switch (Step.Op) {
        case kKeyDown: Key(VK_DOWN); break;
        case kKeyUp: Key(VK_UP); break;
        case kKeyCtrlHome: KeyWith(VK_CONTROL, VK_HOME); break;
        case kKeyCtrlEnd: KeyWith(VK_CONTROL, VK_END); break;
        case kClickRow: {
          const TRect r = view_->GetTableController()
                              ->GetViewInfo()
                              ->RecordsViewInfo()
                              ->FindCell(record, view_->GetItem(0))
                              ->Bounds();
          Wait(1000);
          Click(view_->GetSite()->ClientToScreen(TPoint(r.Left + 6, (r.Top + r.Bottom) / 2)));
          break;
        }
        default: break;
      }
      if (atAnEnd && untouched) {
        Pump();
        if (DataSet()->State() == dsBrowse) Model.Apply({kCancel});
      }
    }

    bool closedAtHold_ = false;
    TViewHost host_ = kLoaded;
    TComponent* owner_ = nullptr;
    TForm* form_ = nullptr;
    TDBTableView* view_ = nullptr;  // the one the user's keys and clicks reach
    TDBTableView* other_ = nullptr;
  };

  static std::unique_ptr<TSeqSubject> Make(const TSeqStart& Start) {
    return std::make_unique<TViewSubject>(Start, kLoaded);
  }
  static std::unique_ptr<TSeqSubject> MakeGridMode(const TSeqStart& Start) {
    return std::make_unique<TViewSubject>(Start, kGridMode);
  }
  static std::unique_ptr<TSeqSubject> MakeTwoViews(const TSeqStart& Start) {
    return std::make_unique<TViewSubject>(Start, kTwoViews);
  }
  static void Replay(const TSeqStart& Start, const TSeqSteps& Steps) { ExpectSeqSteps(Make, Start, Steps); }
};

// The controller in grid mode, and two views on one source.
class GridModeSequences : public ViewSequences {
 protected:
  static void Replay(const TSeqStart& Start, const TSeqSteps& Steps) { ExpectSeqSteps(MakeGridMode, Start, Steps); }
};
class TwoViewsSequences : public ViewSequences {
 protected:
  static void Replay(const TSeqStart& Start, const TSeqSteps& Steps) { ExpectSeqSteps(MakeTwoViews, Start, Steps); }
};

// Empty, one to three records, more than the view shows, in memory and on a table.
const TSeqStart kStarts[] = {{kInMemory, 0},  {kInMemory, 1},   {kInMemory, 3},
                             {kInMemory, 12}, {kOnDatabase, 2}, {kOnDatabase, 12}};

class ViewSeeds : public ViewSequences, public ::testing::WithParamInterface<TSeqStart> {};

TEST_P(ViewSeeds, StayWithTheModel) {
  RunFixedSeqSeeds("ViewSequences", Make, GetParam(), {1, 2, 3, 4, 5, 6}, 400, 100);
}

INSTANTIATE_TEST_SUITE_P(Starts, ViewSeeds, ::testing::ValuesIn(kStarts));

// Empty, one, three, the window, one past it and more, in memory and on a table.
const TSeqStart kGridModeStarts[] = {{kInMemory, 0},
                                     {kInMemory, 1},
                                     {kInMemory, 3},
                                     {kInMemory, kGridModeBuffer},
                                     {kInMemory, 12},
                                     {kOnDatabase, 2},
                                     {kOnDatabase, kGridModeBuffer + 1}};

class GridModeSeeds : public GridModeSequences, public ::testing::WithParamInterface<TSeqStart> {};

TEST_P(GridModeSeeds, StayWithTheModel) {
  RunFixedSeqSeeds("GridModeSequences", MakeGridMode, GetParam(), {1, 2, 3, 4}, 400, 100);
}

INSTANTIATE_TEST_SUITE_P(Starts, GridModeSeeds, ::testing::ValuesIn(kGridModeStarts));

class TwoViewsSeeds : public TwoViewsSequences, public ::testing::WithParamInterface<TSeqStart> {};

TEST_P(TwoViewsSeeds, StayWithTheModel) {
  RunFixedSeqSeeds("TwoViewsSequences", MakeTwoViews, GetParam(), {1, 2, 3, 4}, 400, 100);
}

INSTANTIATE_TEST_SUITE_P(Starts, TwoViewsSeeds, ::testing::ValuesIn(kStarts));

// Before: a loaded controller without keys took the controls' return for a change of
// nothing and kept its focus where the caller's held moves had left it behind.
TEST_F(ViewSequences, AMoveMadeWhileTheControlsWereHeldIsFollowed) {
  for (int records : {1, 2, 3, 12})
    for (const TSeqSteps& moves : std::vector<TSeqSteps>{
             {{kNext}}, {{kLast}}, {{kMoveBy, 2}}, {{kRecNo, records}}, {{kLast}, {kPrior}}, {{kLast}, {kFirst}}})
      for (int holds : {1, 2}) {
        TSeqSteps all(static_cast<size_t>(holds), TSeqStep{kHold});
        all.insert(all.end(), moves.begin(), moves.end());
        all.insert(all.end(), static_cast<size_t>(holds), TSeqStep{kRelease});
        all.push_back({kKeyDown});
        SCOPED_TRACE(std::to_string(records) + " records: " + SeqStepsText(all));
        Replay({kInMemory, records}, all);
      }
}

// Before: a press on a record below an untouched new record gave the new record up and then
// focused the row pressed, which the record below it had moved up into: one record too far.
TEST_F(ViewSequences, APressPastAnUntouchedNewRecordLandsOnTheRecordItsRowShowed) {
  for (int records : {1, 2, 3, 12})
    for (TSeqOp opened : {kInsert, kAppend})
      for (int at : {1, records})
        for (int row = 0; row <= std::min(records, 6); ++row) {
          const TSeqSteps all{{kRecNo, at}, {opened}, {kClickRow, row}, {kKeyUp}};
          SCOPED_TRACE(std::to_string(records) + " records: " + SeqStepsText(all));
          Replay({kInMemory, records}, all);
        }
}

// Before: the data set's close left the controller inserting, and the insert made once it
// opened again was never taken: the view showed no new record.
TEST_F(ViewSequences, AnInsertAfterACloseThatEndedAnotherShows) {
  for (TSeqData data : {kInMemory, kOnDatabase})
    for (int records : {0, 1, 3, 12})
      for (const TSeqSteps& before : std::vector<TSeqSteps>{{{kInsert}}, {{kAppend}, {kSetValue, 0, 40}}, {{kEdit}}})
        for (TSeqOp after : {kInsert, kAppend}) {
          TSeqSteps all = before;
          all.insert(all.end(), {{kClose}, {kOpen}, {after}, {kSetValue, 0, 41}, {kPost}});
          SCOPED_TRACE(std::to_string(records) + " records: " + SeqStepsText(all));
          Replay({data, records}, all);
        }
}

TEST_F(ViewSequences, Seed1017) { Replay({kInMemory, 12}, {{kInsert}, {kClose}, {kOpen}, {kInsert}}); }

// Before: an edit ended while the controls were held left its values in the view's copy of
// the record (a cancel), and values set on a new record meanwhile never reached it.
TEST_F(ViewSequences, WhatAnEditBecomesWhileTheControlsAreHeldShows) {
  for (int records : {0, 1, 3, 12})
    for (TSeqOp opened : {kEdit, kInsert, kAppend})
      for (const TSeqSteps& held : std::vector<TSeqSteps>{{{kCancel}},
                                                          {{kPost}},
                                                          {{kSetValue, 2, 4}},
                                                          {{kSetValue, 1, 6}, {kCancel}},
                                                          {{kSetValue, 1, 6}, {kPost}}})
        for (int holds : {1, 2}) {
          TSeqSteps all{{opened}, {kSetValue, 7, 1}};
          all.insert(all.end(), static_cast<size_t>(holds), TSeqStep{kHold});
          all.insert(all.end(), held.begin(), held.end());
          all.insert(all.end(), static_cast<size_t>(holds), TSeqStep{kRelease});
          all.push_back({kCancel});
          SCOPED_TRACE(std::to_string(records) + " records: " + SeqStepsText(all));
          Replay({kInMemory, records}, all);
        }
}

TEST_F(ViewSequences, Seed1008) { Replay({kInMemory, 0}, {{kInsert}, {kHold}, {kSetValue, 2, 4}, {kRelease}}); }

TEST_F(ViewSequences, Seed1011) {
  Replay({kInMemory, 12}, {{kEdit}, {kSetValue, 10, 0}, {kHold}, {kCancel}, {kRelease}});
}

// Before: a new record the caller opened while the controls were held, after a move, came
// into the view where the focus had been left, not where the data set put it.
TEST_F(ViewSequences, ARecordInsertedWhileTheControlsWereHeldShowsWhereItGoes) {
  for (int records : {1, 3, 12})
    for (const TSeqStep& move : {TSeqStep{kNext}, TSeqStep{kLast}, TSeqStep{kRecNo, 2}, TSeqStep{kPrior}})
      for (TSeqOp opened : {kInsert, kAppend})
        for (int holds : {1, 2}) {
          TSeqSteps all(static_cast<size_t>(holds), TSeqStep{kHold});
          all.insert(all.end(), {move, {opened}});
          all.insert(all.end(), static_cast<size_t>(holds), TSeqStep{kRelease});
          all.insert(all.end(), {{kSetValue, 0, 60}, {kPost}});
          SCOPED_TRACE(std::to_string(records) + " records: " + SeqStepsText(all));
          Replay({kInMemory, records}, all);
        }
}

// Before: while the data set appended, the controller kept measuring moves from the record
// it had stood on before, and a press on another row, which posted the new record, landed
// one record short of the row pressed.
TEST_F(ViewSequences, APressThatPostsANewRecordLandsOnTheRecordItsRowShowed) {
  for (int records : {0, 1, 3, 12})
    for (int earlier : {0, 1, 2})
      for (TSeqOp opened : {kInsert, kAppend})
        for (int row = 0; row <= std::min(records + earlier + 1, 6); ++row) {
          TSeqSteps all;
          for (int i = 0; i < earlier; ++i) all.insert(all.end(), {{kAppend}, {kSetValue, 0, 50 + i}, {kPost}});
          all.insert(all.end(), {{opened}, {kSetValue, 5, 2}, {kClickRow, row}});
          SCOPED_TRACE(std::to_string(records) + " records: " + SeqStepsText(all));
          Replay({kInMemory, records}, all);
        }
}

// Before (the model): a release past the last hold ended the caller's new record as the
// last release does after a late-told opening.
TEST_F(ViewSequences, Seed20248) {
  Replay({kOnDatabase, 2}, {{kClose}, {kHold}, {kOpen}, {kRelease}, {kAppend}, {kRelease}});
}

// Before: an edit open when the caller began to hold the controls, ended meanwhile, and an
// insert opened since: from edit to insert the link's editing did not change, so the
// controller kept editing the old record and put the new one beside it.
TEST_F(ViewSequences, AnInsertOpenedWhileHeldAfterAnEditEndedShowsWhereItGoes) {
  for (int records : {1, 3, 12})
    for (const TSeqSteps& ended :
         std::vector<TSeqSteps>{{{kCancel}}, {{kSetValue, 2, 3}, {kPost}}, {{kFirst}}, {{kLast}}})
      for (TSeqOp opened : {kInsert, kAppend}) {
        TSeqSteps all{{kRecNo, records}, {kEdit}, {kHold}};
        all.insert(all.end(), ended.begin(), ended.end());
        all.insert(all.end(), {{opened}, {kRelease}, {kSetValue, 0, 70}, {kPost}});
        SCOPED_TRACE(std::to_string(records) + " records: " + SeqStepsText(all));
        Replay({kInMemory, records}, all);
      }
}

TEST_F(ViewSequences, Seed30599) {
  Replay({kOnDatabase, 12}, {{kInsert}, {kPost}, {kRefresh}, {kEdit}, {kHold}, {kFirst}, {kInsert}, {kRelease}});
}

// Before: where the caller's edit or insert was open over records changed while the
// controls were held, the view showed the records as they were until it ended: a deleted
// record, a posted one missing, a new record twice, a value posted or cancelled meanwhile.
TEST_F(ViewSequences, AfterHeldStepsTheViewShowsWhatTheDataSetHolds) {
  const std::vector<TSeqSteps> cases = {
      {{kHold}, {kDelete}, {kAppend}, {kRelease}},
      {{kHold}, {kDelete}, {kInsert}, {kSetValue, 0, 60}, {kRelease}, {kPost}},
      {{kHold}, {kDelete}, {kEdit}, {kSetValue, 2, 3}, {kRelease}, {kPost}},
      {{kHold}, {kAppend}, {kSetValue, 0, 60}, {kPost}, {kFirst}, {kEdit}, {kRelease}, {kCancel}},
      {{kEdit}, {kSetValue, 1, 2}, {kHold}, {kPost}, {kLast}, {kEdit}, {kSetValue, 3, 1}, {kRelease}, {kPost}},
      {{kInsert}, {kHold}, {kNext}, {kEdit}, {kRelease}},
      {{kInsert}, {kHold}, {kPost}, {kHold}, {kRelease}, {kAppend}, {kRelease}},
      {{kHold}, {kRefresh}, {kLast}, {kInsert}, {kRelease}},
      {{kHold}, {kHold}, {kDelete}, {kEdit}, {kRelease}, {kKeyDown}, {kRelease}, {kKeyUp}},
      {{kLast}, {kEdit}, {kHold}, {kSetValue, 2, 3}, {kPost}, {kInsert}, {kRelease}},
      {{kFilterText, 0},
       {kFilterOn},
       {kInsert},
       {kSetValue, 7, 3},
       {kPrior},
       {kHold},
       {kRefresh},
       {kInsert},
       {kRelease}},
  };
  for (TSeqData data : {kInMemory, kOnDatabase})
    for (int records : {0, 1, 2, 3, 12})
      for (const TSeqSteps& steps : cases) {
        SCOPED_TRACE(std::to_string(records) + " records: " + SeqStepsText(steps));
        Replay({data, records}, steps);
      }
  // A value set on the caller's edit, which it cancels while held before a new record:
  // text, integer and smallint fields.
  for (int records : {1, 3, 12})
    for (int field : {1, 2, 3})
      for (TSeqOp opened : {kAppend, kInsert}) {
        const TSeqSteps steps{{kEdit}, {kSetValue, field, 1}, {kHold}, {kCancel}, {opened}, {kRelease}};
        SCOPED_TRACE(std::to_string(records) + " records: " + SeqStepsText(steps));
        Replay({kInMemory, records}, steps);
      }
}

// Before: in grid mode a caller's Append left no record focused, and the next key went to
// the first record.
TEST_F(GridModeSequences, ACallersAppendIsFocused) {
  for (int records : {0, 1, 3, kGridModeBuffer, 12})
    for (const TSeqSteps& steps : std::vector<TSeqSteps>{{{kAppend}},
                                                         {{kAppend}, {kKeyUp}},
                                                         {{kAppend}, {kSetValue, 0, 50}, {kKeyUp}},
                                                         {{kLast}, {kAppend}, {kKeyDown}}}) {
      SCOPED_TRACE(std::to_string(records) + " records: " + SeqStepsText(steps));
      Replay({kInMemory, records}, steps);
    }
}

// Before: in grid mode a key on a view of a closed data set raised.
TEST_F(GridModeSequences, AKeyOnAClosedDataSetDoesNothing) {
  for (int records : {0, 1, 3, 12})
    for (TSeqOp key : {kKeyDown, kKeyUp, kKeyCtrlHome, kKeyCtrlEnd}) {
      const TSeqSteps steps{{kClose}, {key}, {kOpen}, {key}};
      SCOPED_TRACE(std::to_string(records) + " records: " + SeqStepsText(steps));
      Replay({kInMemory, records}, steps);
    }
}

// Before: in grid mode a press beside an untouched new record landed a record further (an
// insert) or short of it (an append after records appended before). A new record with a
// value is posted by the press, which lands on the record its row showed too.
TEST_F(GridModeSequences, APressBesideANewRecordLandsOnTheRecordItsRowShowed) {
  for (int records : {0, 1, 3, kGridModeBuffer, 12})
    for (int earlier : {0, 2})
      for (TSeqOp opened : {kInsert, kAppend})
        for (bool touched : {false, true})
          for (int row = 0; row < kGridModeBuffer; ++row) {
            TSeqSteps steps;
            for (int i = 0; i < earlier; ++i) steps.insert(steps.end(), {{kAppend}, {kSetValue, 0, 50 + i}, {kPost}});
            steps.push_back({opened});
            if (touched) steps.push_back({kSetValue, 5, 2});
            steps.insert(steps.end(), {{kClickRow, row}, {kKeyUp}});
            SCOPED_TRACE(std::to_string(records) + " records: " + SeqStepsText(steps));
            Replay({kInMemory, records}, steps);
          }
}

// Before: a filter changed while the controls were held left the view's first row past
// the fewer records, and the recalculation on their return scrolled the data set to its
// end: Eof on the first record.
TEST_F(GridModeSequences, AFilterChangedWhileTheControlsWereHeldLeavesTheCursorBe) {
  const std::vector<TSeqSteps> held = {{{kFilterOn}},
                                       {{kFilterText, 3}, {kFilterOn}},
                                       {{kFilterOn}, {kRelease}, {kFilterText, 3}},
                                       {{kFilterOn}, {kFilterText, 2}},
                                       {{kFilterOn}, {kLast}}};
  for (TSeqData data : {kInMemory, kOnDatabase})
    for (int records : {2, kGridModeBuffer + 1})
      for (int at : {1, records})
        for (const TSeqSteps& change : held) {
          TSeqSteps steps{{kRecNo, at}, {kHold}, {kHold}};
          steps.insert(steps.end(), change.begin(), change.end());
          steps.insert(steps.end(), {{kRelease}, {kRelease}, {kKeyDown}});
          SCOPED_TRACE((data == kInMemory ? "in memory, " : "on a table, ") + std::to_string(records) +
                       " records: " + SeqStepsText(steps));
          Replay({data, records}, steps);
        }
  Replay({kOnDatabase, 2}, {{kMoveBy, 1}, {kHold}, {kHold}, {kFilterOn}, {kRelease}, {kFilterText, 3}, {kRelease}});
}

// Before: the view kept its copy of a new record the data set gave up while the controls
// were held, and put the caller's later edit on the record beside it: ids `- 2 2 3 ...`.
TEST_F(ViewSequences, ANewRecordGivenUpWhileHeldLeavesNoRowBesideTheNextEdit) {
  for (int records : {1, 2, 3, 12})
    for (TSeqOp opened : {kInsert, kAppend})
      for (const TSeqSteps& held : std::vector<TSeqSteps>{{{kNext}, {kEdit}},
                                                          {{kPrior}, {kEdit}},
                                                          {{kFirst}, {kEdit}},
                                                          {{kCancel}, {kEdit}},
                                                          {{kCancel}, {kLast}, {kEdit}},
                                                          {{kCancel}, {kInsert}},
                                                          {{kCancel}, {kNext}, {kAppend}}})
        for (int holds : {1, 2}) {
          TSeqSteps all{{kRecNo, records}, {opened}};
          all.insert(all.end(), static_cast<size_t>(holds), TSeqStep{kHold});
          all.insert(all.end(), held.begin(), held.end());
          all.insert(all.end(), static_cast<size_t>(holds), TSeqStep{kRelease});
          all.insert(all.end(), {{kSetValue, 1, 3}, {kPost}});
          SCOPED_TRACE(std::to_string(records) + " records: " + SeqStepsText(all));
          Replay({kInMemory, records}, all);
        }
}

// Before: the values an edit had copied into the view stayed on its record after the
// caller cancelled it while the controls were held and opened a new record: the view showed
// the dropped value beside the open insert.
TEST_F(ViewSequences, ValuesACancelledEditHeldNoLongerShowBesideTheNextNewRecord) {
  // Text, integer and smallint fields, each with a value no record starts with.
  const std::vector<TSeqStep> values{{kSetValue, 1, 1}, {kSetValue, 2, 6}, {kSetValue, 3, 1}};
  for (int records : {1, 3, 12})
    for (const TSeqStep& value : values)
      for (TSeqOp opened : {kInsert, kAppend, kEdit})
        for (TSeqOp ended : {kCancel, kPrior})
          for (int holds : {1, 2}) {
            TSeqSteps all{{kRecNo, (records + 1) / 2}, {kEdit}, value};
            all.insert(all.end(), static_cast<size_t>(holds), TSeqStep{kHold});
            // A move posts the edit: the store changes, and the view reads the records
            // once the caller's next edit is over.
            all.insert(all.end(), {{ended == kPrior ? kCancel : ended}, {opened}});
            all.insert(all.end(), static_cast<size_t>(holds), TSeqStep{kRelease});
            all.insert(all.end(), {{kSetValue, 0, 90}, {kPost}});
            SCOPED_TRACE(std::to_string(records) + " records: " + SeqStepsText(all));
            Replay({kInMemory, records}, all);
          }
}

// scripts/sequences.sh runs it for as long as it is asked to.
TEST_F(ViewSequences, DISABLED_LongRun) {
  if (!RunLongSeqSeeds("ViewSequences", Make, {std::begin(kStarts), std::end(kStarts)}, 400))
    GTEST_SKIP() << "BRISQUELL_SEQUENCES_SECONDS names no time";
}

// Before (the model, seed 1797444545): a grid-mode view that heard of an opening only when
// the controls came back was taken to end the caller's new record as a loaded view does.
TEST_F(GridModeSequences, AnEditOpenedWhileHeldAfterAnOpeningStaysTheCallers) {
  for (TSeqData data : {kInMemory, kOnDatabase})
    for (TSeqOp opened : {kInsert, kAppend, kEdit})
      for (int records : {0, 1, 2, 3, 12}) {
        const TSeqSteps steps{{kClose}, {kHold}, {kOpen}, {opened}, {kRelease}, {kSetValue, 0, 70}, {kPost}};
        SCOPED_TRACE(std::to_string(records) + " records: " + SeqStepsText(steps));
        Replay({data, records}, steps);
      }
}

TEST_F(GridModeSequences, DISABLED_LongRun) {
  if (!RunLongSeqSeeds("GridModeSequences", MakeGridMode, {std::begin(kGridModeStarts), std::end(kGridModeStarts)},
                       400))
    GTEST_SKIP() << "BRISQUELL_SEQUENCES_SECONDS names no time";
}

TEST_F(TwoViewsSequences, DISABLED_LongRun) {
  if (!RunLongSeqSeeds("TwoViewsSequences", MakeTwoViews, {std::begin(kStarts), std::end(kStarts)}, 400))
    GTEST_SKIP() << "BRISQUELL_SEQUENCES_SECONDS names no time";
}

}  // namespace
}  // namespace tabletest
