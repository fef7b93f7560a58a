// Seeded random sequences on a table view with a filter and a sort of its own, bound to a
// data set: the caller's steps on the data set mixed with a user's changes of the view's
// filter (in code, by the filter builder, by the filter box's buttons) and sort, keys and
// clicks. After every step the data set is as the small model says, the view shows the
// records its filter lets through in its order, and its focus is on the data set's record,
// or on none while the filter hides that record.
#include "tests/cx/gridviews/dbsequences_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace tabletest {
namespace {

using namespace testsupport;

// Room for eight rows and the filter box below them.
constexpr int kFilteredViewWidth = 400, kFilteredViewHeight = 200;
// The fields the view's filters and sorts read: id and n.
constexpr size_t kIdField = 0, kNumberField = 2;

class ViewFilterSequences : public TTableViewTest {
 protected:
  class TFilteredViewSubject : public TSeqDataSetSubject {
   public:
    explicit TFilteredViewSubject(const TSeqStart& Start) : TSeqDataSetSubject(Start, false) {
      owner_ = new TComponent(nullptr);
      form_ = NewForm(100, 100, kFilteredViewWidth + 20, kFilteredViewHeight + 40);
      view_ = NewSeqView(owner_, form_, start_.Data, Source(),
                         TRect(10, 10, 10 + kFilteredViewWidth, 10 + kFilteredViewHeight));
      ShowActive(form_);
      view_->GetSite()->SetFocus();
      Application->OnException = [this](TObject*, Exception* e) {
        pending_.push_back("the message loop met " + std::string(e->ClassName()) + ": " + e->Message());
      };
      Pump();
    }
    ~TFilteredViewSubject() override {
      Application->OnException = nullptr;
      form_->Free();
      owner_->Free();
    }

    TSeqMix Mix() const override {
      return ControlMix({kKeyDown, kKeyUp, kClickRow, kViewFilter, kViewSort},
                        {kKeyCtrlHome, kKeyCtrlEnd, kViewFilterBox}, 8);
    }
    TSeqShares LeastShares() const override {
      return {{"the data set's state", 95},        {"the data set's records", 90}, {"a link", 60}, {"the view", 60},
              {"the view, its filter hiding", 20}, {"the view, sorted", 25}};
    }

    void Perform(const TSeqStep& Step, TSeqModel& Model) override {
      if (Step.Op == kHold && Model.Holds() == 0) closedAtHold_ = !Model.Active();
      const bool lastRelease = Step.Op == kRelease && Model.Holds() == 1;
      const bool wasEditing = Model.State() == dsEdit;
      TSeqDataSetSubject::Perform(Step, Model);
      // As the view host has it: a view that heard of the opening only when the controls
      // came back ends an edit the caller opened meanwhile.
      if (lastRelease && closedAtHold_ && Model.Active()) Model.EndEdit();
      // The view keeps an edited record in sight only where it showed it when the edit began.
      if (!wasEditing && Model.State() == dsEdit) {
        const std::vector<Variant>* values = Model.CurrentValues();
        editShown_ = values && Passes(*values);
      }
    }

    std::vector<std::string> Differences(const TSeqModel& Model) override {
      std::vector<std::string> d = DataSetDifferences(Model);
      // Held controls are told nothing: the view shows what it showed.
      if (!d.empty() || Model.Holds() > 0) return d;
      CompareView(Model, d);
      return d;
    }

   private:
    bool Filtering() const { return filter_ > 0 && active_; }
    // Whether the view's filter lets a record with these values through; Null is below
    // every number, as the filter compares.
    bool Passes(const std::vector<Variant>& AValues) const {
      if (!Filtering()) return true;
      auto atLeast = [&](size_t AField, double AValue) {
        const Variant& v = AValues[AField];
        return !v.IsNull() && v.AsDouble() >= AValue;
      };
      switch (filter_) {
        case 1: return atLeast(kNumberField, 2);
        case 2: return !atLeast(kNumberField, 2);
        case 3: return atLeast(kIdField, 3);
        default: return atLeast(kNumberField, 2) && atLeast(kIdField, 3);
      }
    }
    // The records of the model's Shown() the view shows, in its order.
    std::vector<int> ExpectedRows(const TSeqModel& Model) const {
      const std::vector<std::vector<Variant>> shown = Model.Shown();
      const int current = Model.Current();
      // A new record shows; an edited one shows as it did when its edit began, whatever
      // its values become meanwhile: the view does not hold what it did not show.
      auto visible = [&](int i) {
        if (i != current || Model.State() == dsBrowse) return Passes(shown[static_cast<size_t>(i)]);
        return Model.State() == dsInsert || editShown_;
      };
      std::vector<int> rows;
      for (int i = 0; i < static_cast<int>(shown.size()); ++i)
        if (visible(i)) rows.push_back(i);
      if (sort_ == 0) return rows;
      const size_t field = sort_ == 1 ? kIdField : kNumberField;
      const bool descending = sort_ != 2;
      auto key = [&](int i) {
        const Variant& v = shown[static_cast<size_t>(i)][field];
        return v.IsNull() ? -1e300 : v.AsDouble();
      };
      // Equal keys keep the records' order.
      std::stable_sort(rows.begin(), rows.end(),
                       [&](int a, int b) { return descending ? key(a) > key(b) : key(a) < key(b); });
      return rows;
    }

    void CompareView(const TSeqModel& Model, std::vector<std::string>& d) {
      Counted("the view");
      // How often the view was compared with its filter hiding records and with its sort.
      if (ExpectedRows(Model).size() < Model.Shown().size()) Counted("the view, its filter hiding");
      if (sort_ != 0) Counted("the view, sorted");
      const std::vector<std::vector<Variant>> shown = Model.Shown();
      std::vector<int> want = ExpectedRows(Model);
      TSeqRows rows = SeqViewRecords(view_);
      int focused = SeqViewFocusedIndex(view_);
      const int current = Model.Current();
      auto at = std::find(want.begin(), want.end(), current);
      int wantFocused = at == want.end() ? -1 : static_cast<int>(at - want.begin());
      // A record being edited keeps its place among sorted rows whatever its values: the
      // others are in order around it, and the focus is on it.
      const bool editing = Model.State() == dsEdit || Model.State() == dsInsert;
      if (editing && sort_ != 0 && wantFocused >= 0) {
        want.erase(at);
        if (focused >= 0 && focused < static_cast<int>(rows.size())) {
          const std::vector<Variant> row = rows[static_cast<size_t>(focused)];
          rows.erase(rows.begin() + focused);
          bool same = true;
          for (size_t f = 0; same && f < row.size(); ++f)
            same = SameSeqValue(row[f], shown[static_cast<size_t>(current)][f]);
          if (!same) d.push_back("the view's focused record: expected the one being edited, found another");
        } else {
          d.push_back("the view's focused record: expected the one being edited, found none");
        }
        wantFocused = focused = -1;
      }
      TSeqRows expected;
      for (int i : want) expected.push_back(shown[static_cast<size_t>(i)]);
      // The first value that differs where the ids agree.
      const std::string value =
          rows.size() == expected.size() ? FirstDifferentValue(rows, expected, 0, start_.Data) : "";
      if (rows.size() != expected.size() || !value.empty())
        d.push_back("the view's records: expected " + IdsText(expected) + ", found " + IdsText(rows) + value);
      else if (focused != wantFocused)
        d.push_back("the view's focused record: expected " + std::to_string(wantFocused) + ", found " +
                    std::to_string(focused));
      // Painted as the user sees it, every step.
      PaintSeqView(view_);
    }

    void Settle() override { Pump(); }

    void ByUser(const TSeqStep& Step, TSeqModel& Model) override {
      // The view's steps and the user's keys while the caller edits are the view host's:
      // here the caller's edit ends only by the caller.
      if (Model.State() == dsEdit || Model.State() == dsInsert) return;
      try {
        switch (Step.Op) {
          case kViewFilter: ChangeFilter(Step.A, Step.B != 0, Model); break;
          case kViewFilterBox: PressBoxButton(Step.A, Model); break;
          case kViewSort: ChangeSort(Step.A); break;
          default: Move(Step, Model); break;
        }
      } catch (const Exception& e) {
        pending_.push_back(SeqStepText(Step) + " raised " + std::string(e.ClassName()) + ": " + e.Message());
      }
    }

    // A change of the filter takes the focus to the first row where it hid the focused
    // record; a data set already on a hidden record stays where it is.
    template <class TChange>
    void Refilter(TSeqModel& Model, TChange AChange) {
      const std::vector<int> before = ExpectedRows(Model);
      const int current = Model.Current();
      const bool wasShown = std::find(before.begin(), before.end(), current) != before.end();
      AChange();
      const std::vector<int> after = ExpectedRows(Model);
      const bool shown = std::find(after.begin(), after.end(), current) != after.end();
      if (Model.Active() && wasShown && !shown && !after.empty())
        Model.GoToRecord(Model.Visible(after.front()).Serial, false);
    }
    void ChangeFilter(int AFilter, bool AByBuilder, TSeqModel& Model) {
      Refilter(Model, [&] {
        TcxDataFilterCriteria* filter = view_->Data()->Filter();
        if (AByBuilder) {
          // The rows the builder shows for the filter, applied as its dialog applies them.
          TcxDataFilterCriteria* built = view_->Data()->CreateFilterCriteria();
          Conditions(built, AFilter);
          ApplyByFilterBuilder(view_, form_, built);
        } else if (AFilter == 0) {
          filter->Clear();
        } else {
          filter->BeginUpdate();
          filter->Root()->ClearItems();
          Conditions(filter, AFilter);
          filter->SetActive(true);
          filter->EndUpdate();
        }
        filter_ = AFilter;
        active_ = AByBuilder || AFilter > 0 || active_;
      });
    }
    void Conditions(TcxFilterCriteria* AFilter, int AFilterIndex) {
      TcxCustomGridTableItem* id = view_->GetItem(static_cast<int>(kIdField));
      TcxCustomGridTableItem* n = view_->GetItem(static_cast<int>(kNumberField));
      switch (AFilterIndex) {
        case 0: break;
        case 1: AFilter->Root()->AddItem(n, foGreaterEqual, Variant(2), "2"); break;
        case 2: AFilter->Root()->AddItem(n, foLess, Variant(2), "2"); break;
        case 3: AFilter->Root()->AddItem(id, foGreaterEqual, Variant(3), "3"); break;
        default:
          AFilter->Root()->AddItem(n, foGreaterEqual, Variant(2), "2");
          AFilter->Root()->AddItem(id, foGreaterEqual, Variant(3), "3");
          break;
      }
    }
    // The filter box shows its close and activate buttons while the filter is not empty.
    void PressBoxButton(int AButton, TSeqModel& Model) {
      if (filter_ == 0) return;
      TcxGridFilterViewInfo* box = view_->GetTableController()->GetViewInfo()->FilterViewInfo();
      TcxCustomGridFilterButtonViewInfo* button = box->ButtonsViewInfo()->GetItem(AButton);
      if (!box->GetVisible() || !button->GetVisible()) {
        pending_.push_back("the filter box's button " + std::to_string(AButton) + " is not shown");
        return;
      }
      const TRect r = button->Bounds();
      Refilter(Model, [&] {
        Click(view_->GetSite()->ClientToScreen(TPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2)));
        Pump();
        if (AButton == 0) filter_ = 0;
        else active_ = !active_;
      });
    }
    // Sorted by one item: none, id descending, n ascending, n descending.
    void ChangeSort(int ASort) {
      const int item = ASort == 1 ? static_cast<int>(kIdField) : static_cast<int>(kNumberField);
      for (int i : {static_cast<int>(kIdField), static_cast<int>(kNumberField)})
        if (ASort == 0 || i != item) view_->GetItem(i)->SetSortOrder(soNone);
      if (ASort != 0) view_->GetItem(item)->SetSortOrder(ASort == 2 ? soAscending : soDescending);
      sort_ = ASort;
    }

    // A key or a press: the focus goes to the row it reaches, and the data set to that
    // row's record. Without a focused row, Down and Ctrl+Home reach the first row, Ctrl+End
    // the last, and Up none.
    void Move(const TSeqStep& Step, TSeqModel& Model) {
      if (!Model.Active()) return;
      const std::vector<int> rows = ExpectedRows(Model);
      const int count = static_cast<int>(rows.size());
      auto at = std::find(rows.begin(), rows.end(), Model.Current());
      const int focused = at == rows.end() ? -1 : static_cast<int>(at - rows.begin());
      int target = -1;
      TPoint pressAt;
      switch (Step.Op) {
        case kKeyDown: target = focused + 1 < count ? focused + 1 : -1; break;
        case kKeyUp: target = focused > 0 ? focused - 1 : -1; break;
        case kKeyCtrlHome: target = count > 0 ? 0 : -1; break;
        case kKeyCtrlEnd: target = count - 1; break;
        case kClickRow:
          // Only a record the view shows can be pressed, where its cell is in sight: a long
          // text makes a record taller than the view.
          if (!CellInSight(Step.A, pressAt)) return;
          target = Step.A;
          break;
        default: return;
      }
      if (target >= 0 && target != focused)
        Model.GoToRecord(Model.Visible(rows[static_cast<size_t>(target)]).Serial, false);
      switch (Step.Op) {
        case kKeyDown: Key(VK_DOWN); break;
        case kKeyUp: Key(VK_UP); break;
        case kKeyCtrlHome: KeyWith(VK_CONTROL, VK_HOME); break;
        case kKeyCtrlEnd: KeyWith(VK_CONTROL, VK_END); break;
        case kClickRow:
          Wait(1000);
          Click(view_->GetSite()->ClientToScreen(pressAt));
          break;
        default: break;
      }
    }

    // A point of the view's record ARecord where a press reaches it.
    bool CellInSight(int ARecord, TPoint& APoint) const {
      TcxCustomGridTableViewData* data = view_->GetTableViewData();
      if (ARecord >= data->GetRecordCount()) return false;
      TcxCustomGridTableViewInfo* info = view_->GetTableController()->GetViewInfo();
      auto* cell = info->RecordsViewInfo()->FindCell(data->GetRecord(ARecord), view_->GetItem(0));
      if (!cell) return false;
      TRect records;
      info->GetRecordsAreaBounds(records);
      const TRect r = cell->Bounds();
      const int top = std::max(r.Top, records.Top), bottom = std::min(r.Bottom, records.Bottom);
      if (top >= bottom) return false;
      APoint = TPoint(r.Left + 6, (top + bottom) / 2);
      return true;
    }

    bool closedAtHold_ = false;
    int filter_ = 0;  // the filter's conditions (0 none, see Conditions)
    bool active_ = false;
    int sort_ = 0;  // see ChangeSort
    bool editShown_ = false;
    TComponent* owner_ = nullptr;
    TForm* form_ = nullptr;
    TDBTableView* view_ = nullptr;
  };

  static std::unique_ptr<TSeqSubject> Make(const TSeqStart& Start) {
    return std::make_unique<TFilteredViewSubject>(Start);
  }
  static void Replay(const TSeqStart& Start, const TSeqSteps& Steps) { ExpectSeqSteps(Make, Start, Steps); }
};

// Empty, one to three records, more than the view shows, in memory and on a table.
const TSeqStart kFilteredStarts[] = {{kInMemory, 0},  {kInMemory, 1},   {kInMemory, 3},
                                     {kInMemory, 12}, {kOnDatabase, 2}, {kOnDatabase, 12}};

class ViewFilterSeeds : public ViewFilterSequences, public ::testing::WithParamInterface<TSeqStart> {};

TEST_P(ViewFilterSeeds, StayWithTheModel) {
  RunFixedSeqSeeds("ViewFilterSequences", Make, GetParam(), {1, 2, 3, 4}, 400, 100);
}

INSTANTIATE_TEST_SUITE_P(Starts, ViewFilterSeeds, ::testing::ValuesIn(kFilteredStarts));

// Before: with the data set's record hidden by the view's filter, a caller's Insert put the
// new record into the view's first row instead of where the data set put it.
TEST_F(ViewFilterSequences, ANewRecordOnAHiddenRecordShowsWhereTheDataSetPutsIt) {
  for (int records : {3, 12})
    for (int way : {0, 1})
      for (const TSeqSteps& toHidden :
           std::vector<TSeqSteps>{{{kLast}, {kEdit}, {kSetValue, 0, 1}, {kPost}}, {{kAppend}, {kSetValue, 3, 2}}}) {
        TSeqSteps steps{{kViewFilter, 3, way}};
        steps.insert(steps.end(), toHidden.begin(), toHidden.end());
        steps.insert(steps.end(), {{kInsert}, {kSetValue, 0, 20}, {kPost}});
        SCOPED_TRACE(std::to_string(records) + " records: " + SeqStepsText(steps));
        Replay({kInMemory, records}, steps);
      }
}

// Before: a filter switched off, cleared or changed let the data set's record through,
// and the view focused no row.
TEST_F(ViewFilterSequences, TheDataSetsRecordIsFocusedOnceTheFilterLetsItThrough) {
  for (const TSeqStep& through : {TSeqStep{kViewFilterBox, 1}, TSeqStep{kViewFilterBox, 0}, TSeqStep{kViewFilter, 0, 0},
                                  TSeqStep{kViewFilter, 0, 1}}) {
    const TSeqSteps steps{{kViewFilter, 2, 0}, {kInsert}, {kPost}, {kNext}, through};
    SCOPED_TRACE(SeqStepsText(steps));
    Replay({kOnDatabase, 2}, steps);
  }
}

// scripts/sequences.sh runs it for as long as it is asked to.
TEST_F(ViewFilterSequences, DISABLED_LongRun) {
  if (!RunLongSeqSeeds("ViewFilterSequences", Make, {std::begin(kFilteredStarts), std::end(kFilteredStarts)}, 400))
    GTEST_SKIP() << "BRISQUELL_SEQUENCES_SECONDS names no time";
}

}  // namespace
}  // namespace tabletest
