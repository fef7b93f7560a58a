// Seeded random sequences of a caller's steps on the list of a lookup combo box: the list
// is opened, closed, edited, posted, filtered and held while the combo box shows the name
// of one key. After every step the data set is as the small model says, the combo box
// still holds its key, and it shows the name the list holds for the key, or nothing once
// the list holds no such record. Each sequence the longer runs of scripts/sequences.sh
// found stands below as a test.
#include "cx/editors/popup/cxDBLookupComboBox.h"
#include "tests/cx/editors/popup/popup_fixture.h"
#include "tests/support/sequences/datasetsubject.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace lookupsequences {
namespace {

using namespace testsupport;

// The fields of the list: the key, and the name shown.
constexpr int kKeyField = 0, kNameField = 1;
// The key of the first setup, which the tests below replay.
constexpr int kKey = 2;
// No key at all.
constexpr int kNullKey = -1;

// How the combo box starts, by the start's setup: the key it holds (a step that writes an
// id may give it to another record) and whether it has the focus. Of the records the
// starts make, 8 is named "a" after 1's "A", and 7 has no name.
struct TComboStart {
  int Key;
  bool Focused;
};
const TComboStart kComboStarts[] = {
    {kKey, false},     // named "b" from 2 records on
    {8, true},         // a text like an earlier one's but for case
    {kNullKey, true},  // none, beside a record without a name
    {99, false},       // one the list lacks
};

class LookupSequences : public popuptest::TEditorsTest {
 protected:
  class TLookupSubject : public TSeqDataSetSubject {
   public:
    explicit TLookupSubject(const TSeqStart& Start)
        : TSeqDataSetSubject(Start, false), comboStart_(kComboStarts[Start.Setup]) {
      form_ = NewForm(100, 100, 260, 80);
      combo_ = new TcxLookupComboBox(form_);
      combo_->SetParent(form_);
      combo_->SetBounds(10, 10, 200, 21);
      const std::vector<TSeqField>& fields = SeqFields(Start.Data);
      combo_->Properties()->SetListSource(Source());
      combo_->Properties()->SetKeyFieldNames(fields[kKeyField].Name);
      combo_->Properties()->SetListFieldNames(fields[kNameField].Name);
      combo_->SetEditValue(Key());
      ShowActive(form_);
      if (comboStart_.Focused) combo_->SetFocus();
      Application->OnException = [this](TObject*, Exception* e) {
        pending_.push_back("the message loop met " + std::string(e->ClassName()) + ": " + e->Message());
      };
      Pump();
    }
    ~TLookupSubject() override {
      Application->OnException = nullptr;
      form_->Free();
    }

    TSeqShares LeastShares() const override {
      return {{"the data set's state", 95},
              {"the data set's records", 90},
              {"a link", 60},
              {"the combo box's key", 95},
              {"the combo box's text", 40}};
    }

    void Perform(const TSeqStep& Step, TSeqModel& Model) override {
      if (Step.Op == kHold && Model.Holds() == 0) closedAtHold_ = !Model.Active();
      const bool lastRelease = Step.Op == kRelease && Model.Holds() == 1;
      TSeqDataSetSubject::Perform(Step, Model);
      // The list's grid, closed when the caller began to hold the controls, hears of the
      // opening when they come back and reads the records, which ends an edit the caller
      // opened meanwhile as a move does, as a table view's does.
      if (lastRelease && closedAtHold_ && Model.Active()) Model.EndEdit();
    }

    std::vector<std::string> Differences(const TSeqModel& Model) override {
      std::vector<std::string> d = DataSetDifferences(Model);
      // Nothing the caller does to the list changes the key, held or not.
      Counted("the combo box's key");
      const Variant key = combo_->EditValue();
      if (!SameKey(key))
        d.push_back("the combo box's key: expected " + SeqValueText(Key()) + ", found " + SeqValueText(key) +
                    " (its text \"" + std::string(combo_->Text()) + "\")");
      // Held controls are told nothing; while the caller edits the list, what the combo
      // box shows is the record as posted, which the model leaves to the data set.
      if (!d.empty() || Model.Holds() > 0 || (Model.Active() && Model.State() != dsBrowse)) return d;
      Counted("the combo box's text");
      const std::vector<AnsiString> names = ShownNames(Model);
      const AnsiString got = combo_->Text();
      if (std::find(names.begin(), names.end(), got) == names.end())
        d.push_back("the combo box's text for key " + SeqValueText(Key()) + ": expected \"" + std::string(names[0]) +
                    "\"" + (names.size() > 1 ? " or another record's with the key" : "") + ", found \"" +
                    std::string(got) + "\"");
      return d;
    }

   private:
    void Settle() override { Pump(); }

    Variant Key() const { return comboStart_.Key == kNullKey ? Null() : Variant(comboStart_.Key); }
    bool SameKey(const Variant& V) const {
      return comboStart_.Key == kNullKey ? VarIsNull(V) : !VarIsNull(V) && !VarIsEmpty(V) && SameSeqValue(V, Key());
    }
    // The names of the list's records with the key, in the list's order; none on a closed
    // list, and none for a Null key, which names no record. Which of several records with
    // one key the combo box shows is the list's own choice (it asks the data set's current
    // record first), so any of their names will do.
    std::vector<AnsiString> ShownNames(const TSeqModel& Model) const {
      std::vector<AnsiString> names;
      if (Model.Active() && comboStart_.Key != kNullKey)
        for (int i = 0; i < Model.Count(); ++i) {
          const std::vector<Variant>& values = Model.Visible(i).Values;
          if (SameKey(values[kKeyField])) names.push_back(VarToStr(values[kNameField]));
        }
      if (names.empty()) names.push_back(AnsiString());
      return names;
    }

    TComboStart comboStart_;
    bool closedAtHold_ = false;
    TForm* form_ = nullptr;
    TcxLookupComboBox* combo_ = nullptr;
  };

  static std::unique_ptr<TSeqSubject> Make(const TSeqStart& Start) { return std::make_unique<TLookupSubject>(Start); }
  static void Replay(const TSeqStart& Start, const TSeqSteps& Steps) { ExpectSeqSteps(Make, Start, Steps); }
};

// Key 2 without its record, with it alone, among a few and among more than a page, in
// memory and on a table; and each other start of the combo box among records that hold a
// text like its key's and one without a name.
const TSeqStart kStarts[] = {{kInMemory, 0},      {kInMemory, 2},     {kInMemory, 3},    {kInMemory, 8},
                             {kOnDatabase, 3},    {kInMemory, 8, 1},  {kInMemory, 8, 2}, {kInMemory, 8, 3},
                             {kOnDatabase, 8, 1}, {kOnDatabase, 8, 2}};

class LookupSeeds : public LookupSequences, public ::testing::WithParamInterface<TSeqStart> {};

TEST_P(LookupSeeds, StayWithTheModel) { RunFixedSeqSeeds("LookupSequences", Make, GetParam(), {1, 2, 3, 4}, 400, 100); }

INSTANTIATE_TEST_SUITE_P(Starts, LookupSeeds, ::testing::ValuesIn(kStarts));

// Before: once the combo box had looked its key up again (after a Refresh, a filter, an
// ended edit or insert, a Locate), it kept the name it showed when the list's record with
// its key was renamed, deleted, given another key, filtered out or closed; and a list
// opened again showed its name only after such a look-up.
TEST_F(LookupSequences, TheComboBoxFollowsItsList) {
  const std::vector<TSeqSteps> before = {
      {}, {{kRefresh}}, {{kEdit}, {kCancel}}, {{kAppend}, {kCancel}}, {{kFilterOn}}, {{kLocate, kKeyField, 1, 0}},
  };
  const std::vector<TSeqSteps> changes = {
      {{kRecNo, kKey}, {kEdit}, {kSetValue, kNameField, 4}, {kPost}},
      {{kRecNo, kKey}, {kDelete}},
      {{kRecNo, kKey}, {kEdit}, {kSetValue, kKeyField, 50}, {kPost}},
      {{kFilterText, 4}, {kFilterOn}},
      {{kClose}},
      {{kClose}, {kOpen}},
      {{kHold}, {kRecNo, kKey}, {kEdit}, {kSetValue, kNameField, 4}, {kPost}, {kRelease}},
  };
  for (TSeqData data : {kInMemory, kOnDatabase})
    for (int records : {2, 3, 8})
      for (const TSeqSteps& first : before)
        for (const TSeqSteps& change : changes) {
          TSeqSteps steps = first;
          steps.insert(steps.end(), change.begin(), change.end());
          SCOPED_TRACE((data == kInMemory ? "in memory, " : "on a table, ") + std::to_string(records) +
                       " records: " + SeqStepsText(steps));
          Replay({data, records}, steps);
        }
  // A record that comes with the key.
  for (int records : {0, 1}) {
    const TSeqSteps steps{{kAppend}, {kSetValue, kKeyField, kKey}, {kSetValue, kNameField, 3}, {kPost}};
    SCOPED_TRACE(std::to_string(records) + " records: " + SeqStepsText(steps));
    Replay({kInMemory, records}, steps);
  }
}

// Before: a record without a key (its id Null), named while the combo box's text was empty,
// took the combo box's key from it when the list changed, and it then showed that
// record's name for its key. A Null key names no record.
TEST_F(LookupSequences, ARecordWithoutAKeyShowsNothingForTheKey) {
  for (TSeqData data : {kInMemory, kOnDatabase})
    for (int records : {0, 1, 3})
      for (TSeqOp opened : {kInsert, kAppend})
        for (TSeqOp ended : {kPost, kFirst, kLast}) {
          const TSeqSteps steps{{opened}, {kSetValue, kNameField, 7}, {ended}, {kRefresh}};
          SCOPED_TRACE((data == kInMemory ? "in memory, " : "on a table, ") + std::to_string(records) +
                       " records: " + SeqStepsText(steps));
          Replay({data, records}, steps);
        }
}

// Before, the host took the first record of two with the key for the one shown; the list
// asks its data set's current record first, here the second.
TEST_F(LookupSequences, OfTwoRecordsWithTheKeyEitherIsShown) {
  Replay({kOnDatabase, 3}, {{kAppend}, {kSetValue, 0, 2}, {kRefresh}});
}

// Before, the host took an edit begun while the controls were held over a reopen for one
// that lasts past their return.
TEST_F(LookupSequences, AnEditBegunOverAHeldReopenEndsAtTheRelease) {
  for (TSeqOp begun : {kInsert, kEdit})
    for (const TSeqStart& start : {TSeqStart{kInMemory, 8, 3}, TSeqStart{kInMemory, 0}})
      Replay(start, {{kClose}, {kHold}, {kOpen}, {begun}, {kRelease}});
}

// scripts/sequences.sh runs it for as long as it is asked to.
TEST_F(LookupSequences, DISABLED_LongRun) {
  if (!RunLongSeqSeeds("LookupSequences", Make, {std::begin(kStarts), std::end(kStarts)}, 400))
    GTEST_SKIP() << "BRISQUELL_SEQUENCES_SECONDS names no time";
}

}  // namespace
}  // namespace lookupsequences
