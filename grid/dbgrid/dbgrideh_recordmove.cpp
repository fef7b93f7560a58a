// Moving records by dragging them by their indicator cell: a move line shows where they
// would go (in a tree also at which level), the grid scrolls while the pointer is beyond
// its rows, and the release moves them through OnMoveRecords, the in-memory table or
// the grid centre.
#include "grid/base/dragwin.h"
#include "grid/base/memtable.h"
#include "grid/base/toolctrls.h"
#include "grid/dbgrid/dbgrideh.h"
#include "grid/dbgrid/griddatalink.h"
#include "grid/services/gridcenter.h"
#include "platform/core/owned.h"

#include <algorithm>

namespace {

constexpr int RecordDragPeriod = 60;

}  // namespace

bool TCustomDBGridEh::TryBeginRecordMove(int X, int Y, bool TestOnly) {
  if (!dataLink_->Active() || !optionsEh_.Contains(dghRecordMoving)) return false;
  const TGridCoord cell = CellAtClientPoint(X, Y);
  const int top = GetTopDataOffset();
  if (cell.X < 0 || cell.X >= indicatorOffset_ || cell.Y < top || cell.Y >= RowCount()) return false;
  TDataSet* ds = dataLink_->DataSet();
  if (!ds || (ds->Bof() && ds->Eof())) return false;
  // Group rows and an open detail panel stand between the rows and their records.
  if (GroupingActive() || rowDetailPanel_->Visible()) return false;
  AnsiString bookmark;
  int level = -1;
  bool selected = false;
  {
    SelectRecordForRow(cell.Y - top);
    auto done = Finally([&] { RestoreActiveRecord(); });
    bookmark = ds->Bookmark();
    if (MemTableShowsTree()) level = memTable_->GetTreeNodeLevel();
    selected = selectedRows_->IsCurrentRowSelected();
  }
  // With record selection a drag takes the selected records, and a press with a shift
  // key selects.
  if (SelectionKindAllowed(gstRecordBookmarks) &&
      (!selected || !(KeyboardShiftState() * TShiftState{ssShift, ssAlt, ssCtrl}).Empty()))
    return false;
  if (TestOnly) return true;

  dragSourceRow_ = dragTargetRow_ = cell.Y;
  dragBookmark_ = bookmark;
  dragTreeLevel_ = level;
  if (!AllowMoveRecords(dragSourceRow_, dragTargetRow_, TPoint(X, Y))) return true;
  mouseState_ = dmsMoveRecords;
  Update();
  TGridDrawInfoEh info;
  ComputeLayoutInfo(info);
  dragLineX_ = CalcRecordMoveTarget(cell.Y, TPoint(X, Y), dragTargetLevel_);
  DrawRecordMoveLine(dragLineX_, info.Horz.FullVisBoundary);
  StartScrollTimer(RecordDragPeriod);
  mouseTracking_ = true;
  SetMouseCapture(true);
  return true;
}

int TCustomDBGridEh::CalcRecordMoveTarget(int ARow, const TPoint& P, int& Level) {
  Level = -1;
  if (!MemTableShowsTree()) return 0;
  const int top = GetTopDataOffset();
  const int left = CellRect(indicatorOffset_, 0).Left;
  const int source = dragSourceRow_ - top;
  const int target = std::clamp(ARow - top, 0, std::max(0, GetDataRowAreaCount() - 1));
  int maxBase, next;
  {
    SelectRecordForRow(target);
    auto restore = Finally([&] { RestoreActiveRecord(); });
    Level = memTable_->GetTreeNodeLevel();
    maxBase = memTable_->GetPrevVisibleTreeNodeLevel();
    next = std::max(1, memTable_->GetNextVisibleTreeNodeLevel());
  }
  int x = left + Level * TreeLevelWidthEh;
  int threshold = x;
  if (target > source) {
    // Below the dragged record the drop goes after the target: at the level of the node
    // shown next, or deeper, at most one level below the target.
    maxBase = Level;
    Level = next;
    x = threshold = left + next * TreeLevelWidthEh;
  } else if (target == source) {
    threshold = left + next * TreeLevelWidthEh;
  }
  // Further right goes deeper, one level every 18 pixels, at most one level below the
  // node shown above the drop.
  if (P.X > threshold) {
    Level = std::min((P.X - left) / TreeLevelWidthEh, maxBase + 1);
    x = left + Level * TreeLevelWidthEh;
  }
  return x;
}

void TCustomDBGridEh::RecordDragTimerMove(int Y, int ARow, const TPoint& P, TGridDrawInfoEh& Info) {
  int level = -1;
  int x = CalcRecordMoveTarget(ARow, P, level);
  const int top = GetTopDataOffset();
  const TGridAxisDrawInfoEh& v = Info.Vert;
  int row = ARow;
  if (memTable_) {
    if (x == dragLineX_ && (row == dragTargetRow_ || (dragTargetRow_ == v.FixedCellCount && Y < v.FixedBoundary) ||
                            (dragTargetRow_ == v.GridCellCount - 1 && Y > v.GridBoundary)))
      return;
    // Beyond the rows the view scrolls a row at a time and the edge row is the target.
    auto scrollBy = [&](int Distance) {
      if (SetTopRowClamped(TopRow() + Distance, true) == TopRow()) return;
      SetTopRowClamped(TopRow() + Distance, false);
      Update();
      ComputeLayoutInfo(Info);
    };
    if (Y < v.FixedBoundary) {
      if (dragTargetRow_ > v.FixedCellCount) scrollBy(-1);
      row = v.FirstGridCell;
    } else if (Y >= v.FullVisBoundary) {
      scrollBy(1);
      row = v.LastFullVisibleCell;
    } else if (row < 0) {
      row = dragTargetRow_;
    }
    // The level is that of the row finally aimed at.
    if (row != ARow) x = CalcRecordMoveTarget(row, P, level);
    if (!MoveSelectedRecords(row - top, level, true)) return;
  } else {
    if (row == dragTargetRow_ && Y >= v.FixedBoundary && Y <= v.GridBoundary) return;
    // Beyond the rows the data scrolls a record at a time: the current record goes to
    // the edge of the buffer and one further.
    auto scrollBy = [&](int Direction) {
      DrawRecordMoveLine(dragLineX_, Info.Horz.FullVisBoundary);
      const int firstRecNo = RecNoOfDataRow(0);
      const int active = dataLink_->ActiveRecord();
      MoveRecordBy(Direction > 0 ? dataLink_->RecordCount() - 1 - active : -active);
      MoveRecordBy(Direction);
      // The dragged record's row goes with the data, so that the move line and the
      // drop still compare the right rows.
      dragSourceRow_ -= RecNoOfDataRow(0) - firstRecNo;
      DrawRecordMoveLine(dragLineX_, Info.Horz.FullVisBoundary);
    };
    const int dataRows = GetDataRowAreaCount();
    if (row >= top + dataRows || Y > v.GridBoundary) {
      scrollBy(1);
      row = top + dataRows - 1;
      Update();
    } else if (row < top) {
      scrollBy(-1);
      row = top;
      Update();
    }
    if (!MoveSelectedRecords(row - top, level, true)) return;
    DrawRecordMoveLine(dragLineX_, Info.Horz.FullVisBoundary);
  }
  dragTargetRow_ = row;
  dragTargetLevel_ = level;
  DrawRecordMoveLine(x, Info.Horz.FullVisBoundary);
  dragLineX_ = x;
}

void TCustomDBGridEh::DrawRecordMoveLine(int X, int Right) {
  if (mouseState_ != dmsMoveRecords) return;
  const TRect r = CellRect(0, dragTargetRow_);
  const bool below =
      (dragSourceRow_ == dragTargetRow_ && dragTargetLevel_ < dragTreeLevel_) || dragSourceRow_ < dragTargetRow_;
  const TPoint p(X, below ? r.Bottom : r.Top);
  TGridMoveLineEh* line = SharedGridMoveLine();
  if (line->Visible()) line->MoveToClientPoint(this, p);
  else line->ShowMoveLine(this, p, Right - X, false);
}

void TCustomDBGridEh::HideRecordMoveLine() { SharedGridMoveLine()->Hide(); }

void TCustomDBGridEh::EndRecordDrag(int X, int Y, bool Drop) {
  StopScrollTimer();
  HideRecordMoveLine();
  mouseState_ = dmsNone;
  if (!Drop) return;
  int from = dragSourceRow_, to = dragTargetRow_;
  if (!MayEndRowMove(from, to, TPoint(X, Y))) return;
  if (dragSourceRow_ == dragTargetRow_ && dragTargetLevel_ == dragTreeLevel_) return;
  MoveSelectedRecords(dragTargetRow_ - GetTopDataOffset(), dragTargetLevel_, false);
}

bool TCustomDBGridEh::MoveSelectedRecords(int DataRow, int TreeLevel, bool CheckOnly) {
  if (selectedRows_->Count() > 0) return MoveRecords(selectedRows_, DataRow, TreeLevel, CheckOnly);
  auto list = MakeOwned<TBMListEh>();
  list->AppendBookmark(dragBookmark_);
  return MoveRecords(list.get(), DataRow, TreeLevel, CheckOnly);
}

bool TCustomDBGridEh::MoveRecords(TBMListEh* BookmarkList, int DataRow, int TreeLevel, bool CheckOnly) {
  const int toRecNo = RecNoOfDataRow(DataRow);
  if (OnMoveRecords) return OnMoveRecords(this, BookmarkList, toRecNo, TreeLevel, CheckOnly);
  return DefaultMoveRecords(BookmarkList, toRecNo, TreeLevel, CheckOnly);
}

bool TCustomDBGridEh::DefaultMoveRecords(TBMListEh* BookmarkList, int ToRecNo, int TreeLevel, bool CheckOnly) {
  if (memTable_) {
    std::vector<AnsiString> bookmarks;
    for (int i = 0; i < BookmarkList->Count(); ++i) bookmarks.push_back(BookmarkList->BookmarkAt(i));
    return memTable_->MoveRecords(bookmarks, ToRecNo, TreeLevel, CheckOnly);
  }
  TDataSet* ds = dataLink_->DataSet();
  if (!ds || !center_) return false;
  // The rows on screen and the current row stay where they were: the record in the
  // middle of the buffer is found again by its number and the current one by its
  // distance from it.
  const int k = dataLink_->RecordCount(), a = dataLink_->ActiveRecord();
  const int offset = a - (k / 2) + ((k + 1) % 2);
  int recNo = 0;
  {
    dataLink_->SetActiveRecord(a - offset);
    auto back = Finally([&] { dataLink_->SetActiveRecord(a); });
    recNo = ds->RecNo();
  }
  const bool result = center_->MoveRecords(this, BookmarkList, ToRecNo, CheckOnly);
  if (!CheckOnly && result) {
    ds->SetRecNo(recNo);
    MoveRecordBy(offset);
  }
  return result;
}
