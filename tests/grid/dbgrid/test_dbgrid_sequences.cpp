// Seeded random sequences on a data-aware grid bound to a data set: the caller's steps on
// the data set with a user's keys and clicks on the grid mixed in, painted between them.
// After every step the data set is as the small model says, and the grid's rows show
// consecutive records of its order with its current row on the current record. Each
// sequence the longer runs of scripts/sequences.sh found stands below as a test.
#include "tests/support/grid/dbgrid_fixture.h"
#include "tests/support/grid/grid_access.h"
#include "tests/support/sequences/datasetsubject.h"

#include "platform/vcl/dialogs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace testsupport;
using dbgridtest::DBGridTest;

// The grid's size gives it room for this many data rows.
constexpr int kGridWidth = 420, kGridHeight = 150, kPage = 6;

class DBGridSequences : public DBGridTest {
 protected:
  class TGridSubject : public TSeqDataSetSubject {
   public:
    explicit TGridSubject(const TSeqStart& Start) : TSeqDataSetSubject(Start, false) {
      form_ = new TForm(Application);
      form_->SetBounds(30, 30, kGridWidth + 40, kGridHeight + 60);
      grid_ = new TDBGridEh(form_);
      grid_->SetParent(form_);
      grid_->SetBounds(0, 0, kGridWidth, kGridHeight);
      grid_->SetDataSource(Source());
      form_->Show();
      SetActiveWindow(form_->Handle());
      grid_->SetFocus();
      // The grid asks before it deletes a record: the user says yes.
      SetMessageDlgHandler([](const AnsiString&, TMsgDlgType, TMsgDlgButtons, int) { return mrOk; });
      // What the message loop meets is a difference of its step.
      Application->OnException = [this](TObject*, Exception* e) {
        pending_.push_back("the message loop met " + std::string(e->ClassName()) + ": " + e->Message());
      };
      Pump();
    }
    ~TGridSubject() override {
      Application->OnException = nullptr;
      SetMessageDlgHandler(nullptr);
      form_->Free();
    }

    TSeqMix Mix() const override {
      return ControlMix({kKeyDown, kKeyUp, kClickRow},
                        {kKeyPageDown, kKeyPageUp, kKeyCtrlHome, kKeyCtrlEnd, kKeyInsert, kKeyEscape, kKeyCtrlDelete},
                        kPage);
    }
    TSeqShares LeastShares() const override {
      return {{"the data set's state", 95}, {"the data set's records", 90}, {"a link", 60}, {"the grid", 60}};
    }

    std::vector<std::string> Differences(const TSeqModel& Model) override {
      std::vector<std::string> d = DataSetDifferences(Model);
      // Held controls are told nothing: the grid shows what it showed.
      if (!d.empty() || Model.Holds() > 0) return d;
      Counted("the grid");
      const std::vector<std::vector<Variant>> shown = Model.Shown();
      const std::vector<std::vector<Variant>> rows = Rows();
      const int active = ActiveRow();
      const int want = std::min<int>(kPage, static_cast<int>(shown.size()));
      const int top = Model.Current() - active;
      bool same = static_cast<int>(rows.size()) == want &&
                  (want == 0 || (top >= 0 && top + want <= static_cast<int>(shown.size())));
      for (size_t r = 0; same && r < rows.size(); ++r)
        for (size_t f = 0; same && f < rows[r].size(); ++f)
          same = SameSeqValue(rows[r][f], shown[static_cast<size_t>(top) + r][f]);
      if (!same)
        d.push_back("the grid's rows: expected " + std::to_string(want) + " rows of " + IdsText(shown) + " with row " +
                    std::to_string(Model.Current()) + " current, found " + IdsText(rows) + " with row " +
                    std::to_string(active) + " current");
      if (Model.Active() && !shown.empty() && grid_->Row() - grid_->GetTopDataOffset() != active)
        d.push_back("the grid's current row: expected " + std::to_string(active) + ", found " +
                    std::to_string(grid_->Row() - grid_->GetTopDataOffset()));
      // Painted as the user sees it, every step.
      InvalidateRect(grid_->Handle(), nullptr, TRUE);
      UpdateWindow(grid_->Handle());
      return d;
    }

   private:
    // The records the grid's data rows show, read as its painting reads them.
    std::vector<std::vector<Variant>> Rows() {
      std::vector<std::vector<Variant>> rows;
      if (!DataSet()->Active()) return rows;
      const int n = TDBGridEhTestAccess::GetDataRowCount(grid_);
      for (int r = 0; r < n; ++r) {
        TDBGridEhTestAccess::SelectRecordForRow(grid_, r);
        rows.push_back(FieldValues());
        TDBGridEhTestAccess::RestoreActiveRecord(grid_);
      }
      return rows;
    }
    int ActiveRow() {
      const int n = TDBGridEhTestAccess::GetDataRowCount(grid_);
      for (int r = 0; r < n; ++r)
        if (TDBGridEhTestAccess::IsActiveRow(grid_, r)) return r;
      return -1;
    }

    void Settle() override { Pump(); }

    // What a key or a click does, on the model as the user expects it, then on the grid.
    void ByUser(const TSeqStep& Step, TSeqModel& Model) override {
      const bool active = Model.Active();
      const bool untouchedNew = Model.State() == dsInsert && !Model.Modified();
      const bool appending = untouchedNew && Model.Eof().value_or(false);
      switch (Step.Op) {
        case kKeyDown:
          if (!active) break;
          // A new record left untouched is not followed by another: Down gives it up, or
          // stays on it at the end.
          if (untouchedNew) {
            if (!appending) Model.Apply({kCancel});
            break;
          }
          Model.Apply({kNext});
          // Down past the last record appends one.
          if (Model.Eof().value_or(false)) Model.Apply({kAppend});
          break;
        case kKeyUp:
          if (!active) break;
          if (appending) Model.Apply({kCancel});
          else Model.Apply({kPrior});
          break;
        case kKeyPageDown:
        case kKeyPageUp: {
          // By the rows the grid shows.
          const int page = grid_->GetVisibleDataRowCount();
          if (active) Model.Apply({kMoveBy, Step.Op == kKeyPageDown ? page : -page});
          break;
        }
        // The in-place editor keeps Ctrl+Home and Ctrl+End for its text.
        case kKeyCtrlHome:
          if (active && !grid_->EditorMode()) Model.Apply({kFirst});
          break;
        case kKeyCtrlEnd:
          if (active && !grid_->EditorMode()) Model.Apply({kLast});
          break;
        case kKeyInsert:
          if (active) Model.Apply({kInsert});
          break;
        case kKeyEscape:
          if (active) Model.Apply({kCancel});
          break;
        case kKeyCtrlDelete:
          if (active && (Model.Count() > 0 || Model.State() == dsInsert)) Model.Apply({kDelete});
          break;
        case kClickRow: ClickRow(Step.A, Model); return;
        default: break;
      }
      switch (Step.Op) {
        case kKeyDown: Key(VK_DOWN); break;
        case kKeyUp: Key(VK_UP); break;
        case kKeyPageDown: Key(VK_NEXT); break;
        case kKeyPageUp: Key(VK_PRIOR); break;
        case kKeyCtrlHome: KeyWith(VK_CONTROL, VK_HOME); break;
        case kKeyCtrlEnd: KeyWith(VK_CONTROL, VK_END); break;
        case kKeyInsert: Key(VK_INSERT); break;
        case kKeyEscape: Key(VK_ESCAPE); break;
        case kKeyCtrlDelete: KeyWith(VK_CONTROL, VK_DELETE); break;
        default: break;
      }
    }

    // A click on a data row lands on the record the row shows; a click below the last
    // row, or on the current row, moves nothing.
    void ClickRow(int Row, TSeqModel& Model) {
      const int rows = Model.Active() ? TDBGridEhTestAccess::GetDataRowCount(grid_) : 0;
      if (Row < rows) {
        const int shownIndex = Model.Current() - ActiveRow() + Row;
        int index = shownIndex;
        if (Model.State() == dsInsert && shownIndex > Model.Current()) --index;
        const bool onNew = Model.State() == dsInsert && shownIndex == Model.Current();
        // (While inserting every other row shows another record than the current one.)
        const bool other = Model.State() == dsInsert || index != Model.Current();
        if (!onNew && other && index >= 0 && index < Model.Count()) Model.GoToRecord(Model.Visible(index).Serial);
      }
      TRect cell = grid_->CellRect(grid_->IndicatorOffset(), grid_->GetTopDataOffset() + Row);
      if (Row >= kPage) cell = grid_->CellRect(grid_->IndicatorOffset(), grid_->GetTopDataOffset() + kPage - 1);
      const TPoint at = grid_->ClientToScreen(TPoint(cell.Left + 4, Row >= kPage ? cell.Bottom + 4 : cell.Top + 3));
      ClickApart(at);
    }

    TForm* form_ = nullptr;
    TDBGridEh* grid_ = nullptr;
  };

  static std::unique_ptr<TSeqSubject> Make(const TSeqStart& Start) { return std::make_unique<TGridSubject>(Start); }
  static void Replay(const TSeqStart& Start, const TSeqSteps& Steps) { ExpectSeqSteps(Make, Start, Steps); }
};

// Empty, one to three records, a page and a page and one, in memory and on a table.
const TSeqStart kStarts[] = {{kInMemory, 0},         {kInMemory, 1},   {kInMemory, 3},          {kInMemory, kPage},
                             {kInMemory, kPage + 1}, {kOnDatabase, 2}, {kOnDatabase, kPage + 1}};

class DBGridSeeds : public DBGridSequences, public ::testing::WithParamInterface<TSeqStart> {};

TEST_P(DBGridSeeds, StayWithTheModel) { RunFixedSeqSeeds("DBGridSequences", Make, GetParam(), {1, 2, 3}, 300, 100); }

INSTANTIATE_TEST_SUITE_P(Starts, DBGridSeeds, ::testing::ValuesIn(kStarts));

// scripts/sequences.sh runs it for as long as it is asked to.
TEST_F(DBGridSequences, DISABLED_LongRun) {
  if (!RunLongSeqSeeds("DBGridSequences", Make, {std::begin(kStarts), std::end(kStarts)}, 400))
    GTEST_SKIP() << "BRISQUELL_SEQUENCES_SECONDS names no time";
}

}  // namespace
