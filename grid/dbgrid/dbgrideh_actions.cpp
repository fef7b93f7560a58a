// The grid's standard edit actions (copy, cut, paste, delete, select all) with their
// permission checks and the edit permission of the current record. The clipboard work
// itself stands above the grid and is found in GridClipboardActions, filled at start-up.
#include "grid/dbgrid/dbgrideh.h"
#include "grid/dbgrid/griddatalink.h"
#include "grid/services/gridclipboard.h"
#include "platform/core/owned.h"
#include "platform/core/sysutils.h"
#include "platform/vcl/stdactns.h"

// ---------------------------------------------------------------------------------
// Checks

bool TCustomDBGridEh::CheckCopyAction() { return GridClipboardActions.Copy && dataLink_->Active(); }

// A dataset in insert state accepts a paste even without the update permission, since the values
// go into a record that is still being entered. In other states alopUpdateEh is required. The link
// is tested first because the dataset is used straight after.
bool TCustomDBGridEh::CheckPasteAction() {
  if (!dataLink_->Active() || readOnly_) return false;
  TDataSet* ds = dataLink_->DataSet();
  if (!ds->CanModify()) return false;
  if (!GridClipboardActions.Paste || !ClipboardHasGridFormat()) return false;
  return ds->State() == dsInsert || allowedOperations_.Contains(alopUpdateEh);
}

// Cutting takes the content and then removes it, so it needs both permissions. What the removal
// requires therefore follows the kind of selection, as decided in CheckDeleteAction.
bool TCustomDBGridEh::CheckCutAction() { return CheckCopyAction() && CheckDeleteAction(); }

// An empty dataset has nothing to select, and gstAll must also be among the selection kinds the
// grid allows.
bool TCustomDBGridEh::CheckSelectAllAction() {
  return dataLink_->Active() && !dataLink_->DataSet()->IsEmpty() && allowedSelections_.Contains(gstAll);
}

bool TCustomDBGridEh::CheckDeleteAction() {
  if (!GridClipboardActions.Delete || !dataLink_->Active() || readOnly_) return false;
  TDataSet* ds = dataLink_->DataSet();
  if (ds->IsEmpty() || !ds->CanModify()) return false;
  // Whole records, picked by bookmark or all at once, need the delete permission. A rectangle or a
  // set of columns leaves the records in place and counts as an update. With no selection the
  // default branch refuses, so the current record alone is not enough for a delete.
  switch (selection_->SelectionType()) {
    case gstRecordBookmarks:
    case gstAll: return allowedOperations_.Contains(alopDeleteEh);
    case gstRectangle:
    case gstColumns: return allowedOperations_.Contains(alopUpdateEh);
    default: return false;
  }
}

// Two conditions must hold together: changing is allowed, by permission or because a record is
// being inserted, and there is a record to change or the right to add one. With alopUpdateEh
// alone, an empty dataset gives false. readOnly_ is not consulted here.
bool TCustomDBGridEh::CanEditCurrentRecord() {
  if (!dataLink_->Active()) return false;
  TDataSet* ds = dataLink_->DataSet();
  return (allowedOperations_.Contains(alopUpdateEh) || ds->State() == dsInsert) &&
         (!ds->IsEmpty() || allowedOperations_.Contains(alopInsertEh) || allowedOperations_.Contains(alopAppendEh));
}

// ---------------------------------------------------------------------------------
// The actions

void TCustomDBGridEh::CopySelectionAction() {
  // The hook is tested again because this method can also be called directly, without
  // CheckCopyAction. An unset hook makes the call do nothing.
  if (GridClipboardActions.Copy) GridClipboardActions.Copy(this, false);
}

void TCustomDBGridEh::CutSelectionAction() {
  if (GridClipboardActions.Cut) GridClipboardActions.Cut(this, false);
}

void TCustomDBGridEh::PasteAction() {
  if (GridClipboardActions.Paste) GridClipboardActions.Paste(this, false);
}

void TCustomDBGridEh::DeleteSelectionAction() {
  if (GridClipboardActions.Delete) GridClipboardActions.Delete(this, false);
}

// The data link gets the action first, and the grid handles it only while focused. When an action
// is switched off in editActions_ or fails its check, the result is false and the action is not
// consumed.
bool TCustomDBGridEh::ExecuteAction(TBasicAction* Action) {
  if (dataLink_->ExecuteAction(Action)) return true;
  if (!Focused()) return false;
  if (Is<TEditCopy>(Action) && editActions_.Contains(geaCopyEh) && CheckCopyAction()) {
    CopySelectionAction();
    return true;
  }
  if (Is<TEditPaste>(Action) && editActions_.Contains(geaPasteEh) && CheckPasteAction()) {
    PasteAction();
    return true;
  }
  if (Is<TEditCut>(Action) && editActions_.Contains(geaCutEh) && CheckCutAction()) {
    CutSelectionAction();
    return true;
  }
  if (Is<TEditSelectAll>(Action) && editActions_.Contains(geaSelectAllEh) && CheckSelectAllAction()) {
    selection_->SelectAllRecords();
    return true;
  }
  if (Is<TEditDelete>(Action) && editActions_.Contains(geaDeleteEh) && CheckDeleteAction()) {
    DeleteSelectionAction();
    return true;
  }
  return false;
}

// Follows the same order as ExecuteAction, but returns true even when the check fails: the grid
// has then answered by disabling the action. False means only that the grid has no say in it.
bool TCustomDBGridEh::UpdateAction(TBasicAction* Action) {
  if (dataLink_->UpdateAction(Action)) return true;
  if (!Focused()) return false;
  // Enabled is set through TCustomAction, so an action of another class is left alone.
  auto* a = dynamic_cast<TCustomAction*>(Action);
  if (!a) return false;
  if (Is<TEditCopy>(Action) && editActions_.Contains(geaCopyEh)) a->SetEnabled(CheckCopyAction());
  else if (Is<TEditPaste>(Action) && editActions_.Contains(geaPasteEh)) a->SetEnabled(CheckPasteAction());
  else if (Is<TEditCut>(Action) && editActions_.Contains(geaCutEh)) a->SetEnabled(CheckCutAction());
  else if (Is<TEditSelectAll>(Action) && editActions_.Contains(geaSelectAllEh)) a->SetEnabled(CheckSelectAllAction());
  else if (Is<TEditDelete>(Action) && editActions_.Contains(geaDeleteEh)) a->SetEnabled(CheckDeleteAction());
  else return false;
  return true;
}

// ---------------------------------------------------------------------------------
// Small operations

void TCustomDBGridEh::InvalidateTopRows() {
  for (int r = 0; r < GetTopDataOffset(); ++r) InvalidateRow(r);
}

TRect TCustomDBGridEh::GetCellRect(int ACol, int ARow) { return CellRect(ACol, ARow); }

TRect TCustomDBGridEh::CellRangeRect(int ALeft, int ATop, int ARight, int ABottom) {
  return RangeRect(ALeft, ATop, ARight, ABottom);
}

// Rows above the data are subtracted, so with RowCount() 12 and a top offset of 2 the result is
// 10.
int TCustomDBGridEh::GetDataRowAreaCount() { return RowCount() - GetTopDataOffset(); }

void TCustomDBGridEh::SetCol(int ACol) {
  if (ACol == Col()) return;
  // Fixed data columns take their own path. With indicatorOffset_ 1 and FixedCols() 3, columns 1
  // and 2 go through SetCurrentCell, while column 0 and those from 3 on go through MoveToCell.
  if (ACol >= indicatorOffset_ && ACol < FixedCols()) SetCurrentCell(ACol, Row(), true, true, true);
  else MoveToCell(ACol, Row(), true);
}

int TCustomDBGridEh::RecNoOfDataRow(int DataRow) {
  if (!dataLink_->Active()) return 0;
  // Here the number comes from the row position alone, so row 0 gives 1 and the active record is
  // not touched.
  if (memTable_) return DataRow + 1;
  SelectRecordForRow(DataRow);
  // The return value is computed before the guard runs, so RecNo is read while the row's record is
  // still selected, and the active record is restored on every way out.
  auto restore = Finally([this] { RestoreActiveRecord(); });
  return dataLink_->DataSet()->RecNo();
}

void TCustomDBGridEh::SetReadOnly(bool Value) {
  if (readOnly_ == Value) return;
  readOnly_ = Value;
  if (HandleAllocated()) Invalidate();
  // While the form is still being loaded the widths are left alone, as other properties may not
  // have been read yet.
  if (!ComponentState().Contains(csReading)) ApplyColumnWidths();
}
