// Moving records by dragging them by their indicator cell: a move line shows where they
// would go, and the release moves them through OnMoveRecords, the in-memory table or the
// grid centre.
#include "grid/base/dragwin.h"
#include "grid/base/toolctrls.h"
#include "grid/dbgrid/dbgrideh.h"
#include "grid/dbgrid/griddatalink.h"
#include "platform/core/owned.h"

bool TCustomDBGridEh::TryBeginRecordMove(int X, int Y, bool TestOnly) {
  if (!dataLink_->Active() || !optionsEh_.Contains(dghRecordMoving)) return false;
  const TGridCoord cell = CellAtClientPoint(X, Y);
  const int top = GetTopDataOffset();
  if (cell.X < 0 || cell.X >= indicatorOffset_ || cell.Y < top || cell.Y >= RowCount()) return false;
  TDataSet* ds = dataLink_->DataSet();
  if (!ds || (ds->Bof() && ds->Eof())) return false;
  if (GroupingActive() || rowDetailPanel_->Visible()) return false;
  const TShiftState mods = KeyboardShiftState() * TShiftState{ssShift, ssAlt, ssCtrl};
  if (SelectionKindAllowed(gstRecordBookmarks)) {
    // With record selection a drag takes the selected records.
    if (!mods.Empty()) return false;
    bool selected = false;
    {
      SelectRecordForRow(cell.Y - top);
      auto done = Finally([&] { RestoreActiveRecord(); });
      selected = selectedRows_->IsCurrentRowSelected();
    }
    if (!selected) return false;
  }
  if (TestOnly) return true;
  // The dragged record becomes current, as a press on its indicator makes it.
  if (cell.Y != Row()) {
    recordMoveByGrid_ = true;
    auto moved = Finally([this] { recordMoveByGrid_ = false; });
    MoveRecordBy(cell.Y - Row());
  }
  dragSourceRow_ = dragTargetRow_ = Row();
  dragBookmark_ = ds->Bookmark();
  dragTreeLevel_ = dragTargetLevel_ = -1;
  if (!AllowMoveRecords()) return true;
  mouseState_ = dmsMoveRecords;
  Update();
  TGridDrawInfoEh info;
  ComputeLayoutInfo(info);
  dragLineX_ = 0;
  DrawRecordMoveLine(dragLineX_, info.Horz.FullVisBoundary);
  mouseTracking_ = true;
  SetMouseCapture(true);
  return true;
}

void TCustomDBGridEh::RecordDragMove(int X, int Y) {
  TGridDrawInfoEh info;
  ComputeLayoutInfo(info);
  const int top = GetTopDataOffset();
  int row = CellAtClientPoint(X, Y).Y;
  if (Y < info.Vert.FixedBoundary || row < top) row = top;
  const int last = top + GetDataRowCount() - 1;
  if (row < 0 || row > last || Y > info.Vert.GridBoundary) row = std::min(last, RowCount() - 1);
  if (row == dragTargetRow_) return;
  // A target the move would refuse leaves the line where it was.
  if (!MoveSelectedRecords(row - top, -1, true)) return;
  dragTargetRow_ = row;
  DrawRecordMoveLine(dragLineX_, info.Horz.FullVisBoundary);
}

void TCustomDBGridEh::DrawRecordMoveLine(int X, int Right) {
  if (mouseState_ != dmsMoveRecords) return;
  const TRect r = CellRect(0, dragTargetRow_);
  const bool below = (dragSourceRow_ == dragTargetRow_ && dragTargetLevel_ < dragTreeLevel_) ||
                     dragSourceRow_ < dragTargetRow_;
  const TPoint p(X, below ? r.Bottom : r.Top);
  TGridMoveLineEh* line = SharedGridMoveLine();
  if (line->Visible()) line->MoveToClientPoint(this, p);
  else line->ShowMoveLine(this, p, Right - X, false);
}

void TCustomDBGridEh::HideRecordMoveLine() { SharedGridMoveLine()->Hide(); }

void TCustomDBGridEh::EndRecordDrag(int X, int Y, bool Drop) {
  HideRecordMoveLine();
  mouseState_ = dmsNone;
  if (!Drop || (dragSourceRow_ == dragTargetRow_ && dragTargetLevel_ == dragTreeLevel_)) return;
  int from = dragSourceRow_, to = dragTargetRow_;
  if (!MayEndRowMove(from, to, TPoint(X, Y))) return;
  MoveSelectedRecords(dragTargetRow_ - GetTopDataOffset(), dragTargetLevel_, false);
}

bool TCustomDBGridEh::MoveSelectedRecords(int DataRow, int TreeLevel, bool CheckOnly) {
  const int toRecNo = RecNoOfDataRow(DataRow);
  if (selectedRows_->Count() > 0) return MoveRecords(selectedRows_, toRecNo, TreeLevel, CheckOnly);
  auto list = MakeOwned<TBMListEh>();
  list->AppendBookmark(dragBookmark_);
  return MoveRecords(list.get(), toRecNo, TreeLevel, CheckOnly);
}
