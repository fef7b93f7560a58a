// Seeded random sequences on a table view whose data controller is bound to a data set:
// the caller's steps on the data set with a user's keys and clicks on the view mixed in,
// painted between them. After every step the data set is as the small model says, and
// the view shows every record of its order, the new one of an insert in its place, with
// its focus on the current record. Each sequence the longer runs of scripts/sequences.sh
// found stands below as a test.
#include "tests/cx/gridviews/dbtableview_fixture.h"
#include "tests/support/sequences/datasetsubject.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace tabletest {
namespace {

using namespace testsupport;

constexpr int kViewWidth = 400, kViewHeight = 160;

class ViewSequences : public TTableViewTest {
 protected:
  class TViewSubject : public TSeqDataSetSubject {
   public:
    explicit TViewSubject(const TSeqStart& Start) : TSeqDataSetSubject(Start, false) {
      owner_ = new TComponent(nullptr);
      view_ = new TDBTableView(owner_);
      const std::vector<TSeqField>& fields = SeqFields(Start.Data);
      for (const TSeqField& f : fields) {
        TTestItem* item = view_->Add(f.Name);
        view_->Data()->ChangeFieldName(item->Index(), f.Name);
      }
      // Clicks focus records; no editor opens on the data set.
      view_->TableOptionsData()->SetEditing(false);
      view_->Data()->SetDataSource(Source());
      form_ = NewForm(100, 100, kViewWidth + 40, kViewHeight + 40);
      grid_ = new TcxGrid(form_);
      grid_->SetParent(form_);
      grid_->SetBounds(10, 10, kViewWidth, kViewHeight);
      auto* level = new TcxGridLevel(form_);
      grid_->Levels()->AddLevel(level);
      level->SetGridView(view_);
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

    TSeqMix Mix() const override { return ControlMix({kKeyDown, kKeyUp, kClickRow}, {kKeyCtrlHome, kKeyCtrlEnd}, 8); }

    void Perform(const TSeqStep& Step, TSeqModel& Model) override {
      if (Step.Op == kHold && Model.Holds() == 0) {
        heldVersion_ = DataSet()->StoreVersion();
        closedAtHold_ = !Model.Active();
      }
      const bool lastRelease = Step.Op == kRelease && Model.Holds() == 1;
      TSeqDataSetSubject::Perform(Step, Model);
      // The view, closed when the caller began to hold the controls, hears of the opening
      // when they come back and reads the records, which ends an edit the caller opened
      // meanwhile as a move does: the provider's freeze for the reading ends it by design.
      if (lastRelease && closedAtHold_ && Model.Active()) Model.EndEdit();
    }

    std::vector<std::string> Differences(const TSeqModel& Model) override {
      std::vector<std::string> d = DataSetDifferences(Model);
      // Held controls are told nothing: the view shows what it showed.
      if (!d.empty() || Model.Holds() > 0) return d;
      // Records changed while the controls were held, and an edit or insert the caller
      // opened then: reading them again would end it, so the view reads them once it ends
      // and meanwhile shows them as they were.
      if (Model.State() != dsEdit && Model.State() != dsInsert) editOverHeldChange_ = false;
      else if (heldVersion_ != 0 && DataSet()->StoreVersion() != heldVersion_) editOverHeldChange_ = true;
      heldVersion_ = 0;
      if (editOverHeldChange_) return d;
      const std::vector<std::vector<Variant>> shown = Model.Shown();
      const std::vector<std::vector<Variant>> rows = Records();
      bool same = rows.size() == shown.size();
      for (size_t r = 0; same && r < rows.size(); ++r)
        for (size_t f = 0; same && f < rows[r].size(); ++f) same = SameSeqValue(rows[r][f], shown[r][f]);
      if (!same) d.push_back("the view's records: expected " + IdsText(shown) + ", found " + IdsText(rows));
      const int focused = FocusedIndex();
      if (same && focused != Model.Current())
        d.push_back("the view's focused record: expected " + std::to_string(Model.Current()) + ", found " +
                    std::to_string(focused));
      // Painted as the user sees it, every step.
      InvalidateRect(grid_->Handle(), nullptr, TRUE);
      UpdateWindow(grid_->Handle());
      return d;
    }

   private:
    // The values of each record the view shows, in its order.
    std::vector<std::vector<Variant>> Records() {
      std::vector<std::vector<Variant>> rows;
      TcxCustomGridTableViewData* data = view_->GetTableViewData();
      for (int i = 0; i < data->GetRecordCount(); ++i) {
        std::vector<Variant> values;
        for (int item = 0; item < view_->GetItemCount(); ++item) values.push_back(data->GetRecord(i)->GetValue(item));
        rows.push_back(std::move(values));
      }
      return rows;
    }
    int FocusedIndex() {
      TcxCustomGridRecord* focused = view_->GetTableController()->GetFocusedRecord();
      return focused ? focused->Index : -1;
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
      // The user waits while the view shows the records as they were.
      if (editOverHeldChange_) return;
      const int shownCount = static_cast<int>(Model.Shown().size());
      const int current = Model.Current();
      int target = -1;
      switch (Step.Op) {
        case kKeyDown: target = current + 1 < shownCount ? current + 1 : -1; break;
        case kKeyUp: target = current > 0 ? current - 1 : -1; break;
        case kKeyCtrlHome: target = shownCount > 0 ? 0 : -1; break;
        case kKeyCtrlEnd: target = shownCount > 0 ? shownCount - 1 : -1; break;
        case kClickRow: target = Step.A < shownCount ? Step.A : -1; break;
        default: break;
      }
      TcxCustomGridRecord* record = nullptr;
      if (Step.Op == kClickRow) {
        // Only a record the view shows can be clicked.
        record = target >= 0 ? view_->GetTableViewData()->GetRecord(target) : nullptr;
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
    }

    uint64_t heldVersion_ = 0;  // the records' version when the caller began to hold the controls
    bool closedAtHold_ = false;
    bool editOverHeldChange_ = false;
    TComponent* owner_ = nullptr;
    TDBTableView* view_ = nullptr;
    TForm* form_ = nullptr;
    TcxGrid* grid_ = nullptr;
  };

  static std::unique_ptr<TSeqSubject> Make(const TSeqStart& Start) { return std::make_unique<TViewSubject>(Start); }
  static void Replay(const TSeqStart& Start, const TSeqSteps& Steps) { ExpectSeqSteps(Make, Start, Steps); }
};

// Empty, one to three records, more than the view shows, in memory and on a table.
const TSeqStart kStarts[] = {{kInMemory, 0},  {kInMemory, 1},   {kInMemory, 3},
                             {kInMemory, 12}, {kOnDatabase, 2}, {kOnDatabase, 12}};

class ViewSeeds : public ViewSequences, public ::testing::WithParamInterface<TSeqStart> {};

TEST_P(ViewSeeds, StayWithTheModel) {
  RunFixedSeqSeeds("ViewSequences", Make, GetParam(), {1, 2, 3, 4, 5, 6}, 400, 100);
}

INSTANTIATE_TEST_SUITE_P(Starts, ViewSeeds, ::testing::ValuesIn(kStarts));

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

}  // namespace
}  // namespace tabletest
