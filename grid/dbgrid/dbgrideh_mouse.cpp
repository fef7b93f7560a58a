// The mouse of the data-aware grid: title buttons that are drawn pushed while pressed
// and, released over their title, cycle the sort marker and sort the data set; presses
// on records that make them current and select records or cell rectangles, dragging that
// extends the selection, live column sizing, and the double-click rules.
#include "grid/base/inplaceedit.h"
#include "grid/dbgrid/dbgrideh.h"
#include "grid/dbgrid/dbgridehunit.h"
#include "grid/dbgrid/griddatalink.h"
#include "grid/services/gridcenter.h"
#include "platform/core/owned.h"
#include "platform/vcl/forms.h"
#include "platform/win/winuser.h"

#include <algorithm>
#include <cstdlib>

namespace {

// The right and bottom edges are outside. StopTracking relies on (-1, -1) being outside to let a
// pushed title button up.
bool InClient(TControl* Control, int X, int Y) {
  return X >= 0 && Y >= 0 && X < Control->ClientWidth() && Y < Control->ClientHeight();
}

}  // namespace

// ---------------------------------------------------------------------------------
// Title buttons

bool TCustomDBGridEh::PointBelowParentTitles(int X, int Y, TGridCoord Cell) {
  // Without a multi-title header, or on the indicator, there are no parent titles above the point,
  // so it counts as below them. A column without a leaf node is treated the same way.
  if (!IsMultiTitleActive() || !options_.Contains(dgTitles) || Cell.X < indicatorOffset_) return true;
  const size_t i = static_cast<size_t>(RawToDataColumn(Cell.X));
  const THeadTreeNode* leaf = i < leafColumns_.size() ? leafColumns_[i].Leaf : nullptr;
  if (!leaf) return true;
  TRect upper = CellRect(Cell.X, Cell.Y);
  // The title row spans the whole header and the leaf lies at its bottom. In a row from 0 to 60
  // with a leaf 20 high, the parents' part ends at 41, and points above that belong to them.
  upper.Bottom -= leaf->Height - 1;
  return !PtInRect(upper, TPoint(X, Y));
}

// Decides anew whether the pressed title is drawn pushed, and repaints the title row only when
// that changes.
void TCustomDBGridEh::UpdateHotCell(int X, int Y) {
  if (mouseState_ == dmsGroupLevelDown) {
    UpdatePressedLevelBox(X, Y);
    return;
  }
  const TGridCoord cell = CellAtClientPoint(X, Y);
  bool down = InClient(this, X, Y) && cell.X == pressedTitleCol_ && cell.Y == 0 && PointBelowParentTitles(X, Y, cell);
  // In row panel mode all titles share one raw column, so the column under the point has to be the
  // pressed one as well.
  if (down && rowPanel_->Active()) {
    const TColumnEh* c = PanelColumnAtPoint(RowPanelPointOf(X, Y, cell.Y), true);
    down = c && c->Index() == pressedColumn_;
  }
  if (down == titleButtonDown_) return;
  titleButtonDown_ = down;
  if (HandleAllocated()) InvalidateRow(0);
}

// Ends whatever the press had started. Calls without a tracked press return at once, and since
// mouseTracking_ is cleared before the capture is released, a call made during that release finds
// nothing left to stop.
void TCustomDBGridEh::StopTracking() {
  if (!mouseTracking_) return;
  // The false gives the record drag up; MouseUp passes true to carry it out.
  if (mouseState_ == dmsMoveRecords) EndRecordDrag(-1, -1, false);
  StopScrollTimer();
  recordDragSelecting_ = false;
  // A point outside the client area lets the title button up and repaints it while the pressed
  // column is still known.
  UpdateHotCell(-1, -1);
  mouseTracking_ = false;
  SetMouseCapture(false);
  pressedTitleCol_ = -1;
  pressedColumn_ = -1;
  rectDragSelecting_ = false;
  mouseState_ = dmsNone;
  indicatorTitleDown_ = false;
  if (indicatorTitle_) indicatorTitle_->SetPressed(false);
}

// Uses the cursor's position at the time of the call, not the one stored with the last mouse
// message.
bool TCustomDBGridEh::IsCursorInRect(const TRect& R) {
  POINT sp;
  GetCursorPos(&sp);
  return PtInRect(R, ScreenToClient(TPoint(sp.X, sp.Y)));
}

void TCustomDBGridEh::DefaultCellMouseClick(TGridCoord Cell, TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (center_) center_->CellMouseClick(this, Cell, Button, Shift, X, Y);
}

// ---------------------------------------------------------------------------------
// Press

void TCustomDBGridEh::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (Button == mbRight) SetMouseCapture(true);
  if (IsDesigning()) designButtonDown_ = true;
  DragOutGroupLevel = -1;
  DraggedLevelIndex = -1;
  mouseDownShift_ = Shift;
  // The traces of the last press are cleared before focus is asked for. If focus is refused, the
  // release finds no cell that matches (-1, -1) and steps no value.
  downCell_ = TGridCoord(-1, -1);
  pressedColumn_ = -1;
  mouseDownPos_ = TPoint(X, Y);
  if (!AcquireFocus()) return;
  // The group panel lies at the top of the client area and takes its presses before any cell is
  // looked for.
  if (dataGrouping_->GroupPanelVisible() && Y >= 0 && Y < GroupPanelHeight()) {
    bool handled = false;
    GroupPanelMouseDown(handled, Shift, X, Y);
    return;
  }
  TGridCoord cell = CellAtClientPoint(X, Y);
  downCell_ = cell;
  const int top = GetTopDataOffset();
  // A press anywhere but on the button that opened it closes the grid's filter list.
  if (filterListShown_ && !PtInRect(pressedFilterButtonRect_, TPoint(X, Y))) CloseFilterPopupList(false);
  // Titles laid out by the panel have their own handling, so the sizing and title button code
  // below is not reached for them.
  if (rowPanel_->Active() && cell.X >= indicatorOffset_ && cell.Y >= 0 && cell.Y < TitleRowCount()) {
    RowPanelTitleMouseDown(Button, Shift, X, Y);
    return;
  }

  // Group rows come before the double-click test, so a double click on one also goes to
  // GroupRowMouseDown.
  if (GroupingActive() && cell.Y >= top && cell.Y < RowCount() && cell.X >= indicatorOffset_) {
    TGroupDataTreeNodeEh* node = dataGrouping_->Tree()->GetFlatNode(cell.Y - top);
    if (node && node->IsGroup()) {
      GroupRowMouseDown(Button, Shift, X, Y);
      return;
    }
  }
  if (Button == mbLeft && Shift.Contains(ssDouble)) {
    int index = -1, pos = 0, ofs = 0;
    TGridStateEh state = SizingLineAt(X, Y, index, pos, ofs);
    // A frozen column's edge is looked for only if no ordinary sizing line was hit.
    if (state != gsColSizing) {
      int column = -1;
      if (FrozenSizingLineTest(X, Y, pos, ofs, column) == 6) {
        state = gsColSizing;
        index = column;
      }
    }
    // A double click that fits a column's width is used up by it and raises no DblClick. On image
    // and check box cells the value steps first and DblClick still follows.
    bool fitted = false;
    const int sized = RawToDataColumn(index);
    if (state == gsColSizing && optionsEh_.Contains(dghDblClickOptimizeColWidth) && sized >= 0 &&
        sized < columns_->Count()) {
      OptimizeSelectedColumnsWidth(columns_->GetColumn(sized));
      fitted = true;
    } else if (cell.X >= indicatorOffset_ && cell.Y >= top && cell.Y < RowCount()) {
      TColumnEh* c = ColumnAtPoint(X, Y, cell);
      const TColumnKindEh kind = c ? c->GetColumnType() : ckPlain;
      if ((kind == ckImageList || kind == ckCheckBox) && c->DblClickNextVal())
        c->StepValue(Shift.Contains(ssShift) ? -1 : 1);
    }
    if (!fitted) DblClick();
    TControl::MouseDown(Button, Shift, X, Y);
    return;
  }

  if (IsOverSizingLine(X, Y)) {
    // A pending edit is handed to the data set before the sizing begins.
    dataLink_->UpdateData();
    // Live sizing enters gsColSizing here without the base class: MouseMove then sets the width as
    // the mouse moves, and MouseUp only resets the state. Other buttons and other sizing lines go
    // to the base class.
    if (optionsEh_.Contains(dghTraceColSizing) && Button == mbLeft) {
      TGridDrawInfoEh info;
      ComputeLayoutInfo(info);
      DetectSizingLine(X, Y, gridState_, sizingIndex_, sizingPos_, sizingOfs_, info);
      if (gridState_ == gsColSizing) {
        // Positions are mirrored when the grid runs right to left: in a client 400 wide, 100
        // becomes 300.
        if (UseRightToLeftAlignment()) sizingPos_ = ClientWidth() - sizingPos_;
        return;
      }
    }
    TCustomGridEh::MouseDown(Button, Shift, X, Y);
    return;
  }

  cell = CellAtClientPoint(X, Y);
  const bool counts = PointBelowParentTitles(X, Y, cell);
  const HCURSOR cursor = ::GetCursor();
  // The cursor on show decides: a title press selects columns only while the column selection
  // cursor is displayed.
  if (cell.X >= indicatorOffset_ && cell.Y == 0 && ColumnSelectCursor && cursor == ColumnSelectCursor &&
      RawToDataColumn(cell.X) < columns_->Count()) {
    TColumnEh* c = columns_->GetColumn(RawToDataColumn(cell.X));
    InvalidateColumn(cell.X);
    mouseState_ = dmsSelectColumns;
    StartScrollTimer(60);
    // Shift extends the selection to the column, Ctrl adds or removes it, and a plain press starts
    // again with it alone.
    if (Shift.Contains(ssShift)) {
      selection_->Columns()->ExtendToColumn(c);
    } else if (Shift.Contains(ssCtrl)) {
      selection_->Columns()->ToggleColumn(c);
    } else {
      Invalidate();
      selection_->Columns()->SelectColumn(c, false);
    }
    return;
  }

  // The filter row is the last one above the data, hence top - 1.
  if (rowPanel_->Active() && cell.X >= indicatorOffset_ && cell.Y == top - 1 && FilterRowCount() > 0 &&
      !IsDesigning()) {
    // A press in a panel's filter cell shows the filter row's editor over that column.
    TColumnEh* c = ColumnAtPoint(X, Y, cell);
    if (c && ColumnHasFilterCell(c->Index())) ShowFilterEditor(c->Index());
    return;
  }
  // Presses on parent titles fail the counts test and go on to the base class below.
  if (cell.Y >= 0 && cell.Y < top && cell.X >= indicatorOffset_ && !IsDesigning() && counts &&
      RawToDataColumn(cell.X) < columns_->Count()) {
    if (stFilter_->Visible() && stFilter_->Location() == stflInTitleFilterEh && TitleFilterButtonMouseDown(cell, X, Y))
      return;
    const int index = RawToDataColumn(cell.X);
    // A press in a filter cell shows the filter row's editor there.
    if (cell.Y == top - 1 && FilterRowCount() > 0 && ColumnHasFilterCell(index)) {
      ShowFilterEditor(index);
      return;
    }
    // A right press is turned into a left one, because the base class begins column moves with the
    // left button. MouseUp reads rightButtonColumnMove_ and turns the release round to match.
    if (optionsEh_.Contains(dghColumnMove) && Button == mbRight) {
      Button = mbLeft;
      rightButtonColumnMove_ = true;
    } else if (Button == mbLeft) {
      bool enabled = columns_->GetColumn(index)->Title()->TitleButton();
      // The call may change enabled, so the column's own setting is only the starting value.
      CheckTitleButton(index, enabled);
      if (enabled) {
        // The button is shown pushed only if the grid holds the mouse capture. Either way an
        // enabled title button ends the press here; MouseMove can still turn it into a column
        // move.
        if (MouseCapture()) {
          mouseTracking_ = true;
          pressedTitleCol_ = cell.X;
          pressedColumn_ = index;
          UpdateHotCell(X, Y);
        }
        return;
      }
    }
  }

  if (cell.Y >= 0 && cell.Y < top) {
    if (cell.X >= 0 && cell.X < indicatorOffset_ && cell.Y == 0 && center_) {
      // The indicator title gets its coordinates relative to its own cell.
      const TRect r = CellRect(cell.X, cell.Y);
      center_->IndicatorTitleMouseDown(this, cell, Button, Shift, X - r.Left, Y - r.Top);
      InvalidateEditors();
    }
    dataLink_->UpdateData();
    Canvas()->Pen()->SetColor(clSilver);
    TCustomGridEh::MouseDown(Button, Shift, X, Y);
    return;
  }
  // The tree node button is tried only if no record move began.
  if (Button == mbLeft && (TryBeginRecordMove(X, Y, false) || TreeNodeButtonClick(X, Y, false))) return;
  if (rowPanel_->Active() && cell.Y >= top && cell.Y < RowCount() && cell.X >= indicatorOffset_ &&
      dataLink_->Active()) {
    if (filterEditorActive_) HideFilterEditor();
    {
      // The inner block ends the update lock before the ordinary mouse-down handling runs.
      // DataRowMouseDown does the same.
      BeginUpdate();
      auto unlock = Finally([this] { EndUpdate(); });
      RowPanelDataMouseDown(Button, Shift, X, Y);
    }
    TControl::MouseDown(Button, Shift, X, Y);
    return;
  }
  if (cell.Y >= top && cell.Y < RowCount()) {
    // A press in the data gives the input back from the filter row.
    if (filterEditorActive_) HideFilterEditor();
    // Presses on a group row's data columns were handled above, so here only its indicator cell is
    // left. A row without a node is treated as a data row.
    TGroupDataTreeNodeEh* node = GroupingActive() ? dataGrouping_->Tree()->GetFlatNode(cell.Y - top) : nullptr;
    if (node && node->IsGroup()) GroupRowMouseDown(Button, Shift, X, Y);
    else if (Button == mbLeft && IsOnDataCellButton(Button, Shift, X, Y)) RowDetailButtonMouseDown(cell);
    else DataRowMouseDown(Button, Shift, X, Y, cell);
    return;
  }
  TControl::MouseDown(Button, Shift, X, Y);
}

// A new record given up takes its row from under the others (an appended one its whole
// window): the step to the pressed row is measured once the record is gone, to the record
// the row showed.
int TCustomDBGridEh::StepPastNewRecord(int DataRow) {
  TDataSet* ds = dataLink_->DataSet();
  // A row outside the link's buffer has no record to remember, so the plain difference is
  // returned.
  if (DataRow < 0 || DataRow >= dataLink_->RecordCount()) return DataRow - dataLink_->ActiveRecord();
  // Makes the row's record active just long enough to read its bookmark; each selection must be
  // followed by the restore.
  auto bookmarkOf = [&](int row) {
    SelectRecordForRow(row);
    const AnsiString b = ds->Bookmark();
    RestoreActiveRecord();
    return b;
  };
  // Read before CheckBrowseMode, because rows shift once the new record is gone and only the
  // bookmark still identifies the pressed one.
  const AnsiString aimed = bookmarkOf(DataRow);
  const int step = DataRow - dataLink_->ActiveRecord();
  ds->CheckBrowseMode();
  // Ending the insert can run handlers that close the link or change its data set; then there is
  // nothing to step to.
  if (!dataLink_->Active() || dataLink_->DataSet() != ds || aimed.empty()) return 0;
  if (ds->State() == dsInsert) return step;
  const int here = dataLink_->ActiveRecord();
  // With a new record at row 2 and a press on row 4, the aimed record may afterwards be at row 3
  // while row 2 is current: the step is then 1 instead of 2.
  for (int i = 0; i < dataLink_->RecordCount(); ++i)
    if (bookmarkOf(i) == aimed) return i - here;
  // The record has left the buffer, so it is reached by its bookmark and no step remains.
  if (ds->BookmarkValid(aimed)) ds->GotoBookmark(aimed);
  return 0;
}

// First moves to the pressed record and column, then decides what the press selects, and last sees
// to the editor. An inactive link leaves only the plain mouse-down handling.
void TCustomDBGridEh::DataRowMouseDown(TMouseButton Button, TShiftState Shift, int X, int Y, TGridCoord Cell) {
  if (!dataLink_->Active()) {
    TControl::MouseDown(Button, Shift, X, Y);
    return;
  }
  TDataSet* ds = dataLink_->DataSet();
  const int top = GetTopDataOffset();
  const bool onIndicator = Cell.X < indicatorOffset_;
  const bool onData = !onIndicator && RawToDataColumn(Cell.X) < columns_->Count();
  const int dataCol = onData ? RawToDataColumn(Cell.X) : -1;
  const bool multi = options_.Contains(dgMultiSelect), rowSelect = options_.Contains(dgRowSelect);
  {
    BeginUpdate();
    auto unlock = Finally([this] { EndUpdate(); });
    // The edit and its editor belong to the old cell, so both are dealt with before the record
    // moves.
    dataLink_->UpdateData();
    HideEditor();
    // The old position is needed later: a Shift press may start a rectangle from it, and an
    // unchanged cell can open the editor.
    const TGridCoord oldCell = Current();
    const int oldDataCol = GetCurrentColumnIndex();
    const AnsiString oldBookmark = ds->Bookmark();
    {
      recordMoveByGrid_ = true;
      auto moved = Finally([this] { recordMoveByGrid_ = false; });
      // A Shift press in a multi-select grid does not move the record here; MoveAndSelect below
      // needs the old record to select the range on the way.
      const bool selectionMoves = Shift.Contains(ssShift) && multi && (rowSelect || onIndicator);
      // Measured from the record, so that a row out of step cannot pick another contact.
      int distance = memTable_ ? Cell.Y - Row() : Cell.Y - top - dataLink_->ActiveRecord();
      // Leaving a new record changes the rows, so the distance has to be worked out again.
      if (distance != 0 && !selectionMoves && !memTable_ && !GroupingActive() && ds->State() == dsInsert)
        distance = StepPastNewRecord(Cell.Y - top);
      if (distance != 0 && !selectionMoves) MoveRecordBy(distance);
    }
    if (onData) MoveToColumn(dataCol, 0, false);
    // Handlers run by the move may have taken the capture, for instance by opening a window. The
    // press is then over, and no selection is started.
    if (!MouseCapture()) return;

    const AnsiString bookmark = ds->Bookmark();
    // A press inside the selection may be the start of dragging it, so the selection stays for
    // now. MouseMove starts the drag; MouseUp, if no drag came, does the clearing or toggling held
    // back here.
    if (selectionDragEnabled_ && !Shift.Contains(ssShift) && Button == mbLeft && onData &&
        selection_->DataCellSelected(dataCol, bookmark)) {
      selectionDragPending_ = true;
      return;
    }

    const bool rectAllowed = SelectionKindAllowed(gstRectangle);
    if (PtInRect(GetDataAreaRect(), TPoint(X, Y)) && !(multi && rowSelect)) {
      mouseTracking_ = true;
      rectDragSelecting_ = true;
      if (!Shift.Contains(ssCtrl) && !Shift.Contains(ssShift) && optionsEh_.Contains(dghClearSelection)) {
        // A right press on a selected cell leaves the selection as it is.
        if (Button == mbLeft || !(onData && selection_->DataCellSelected(dataCol, bookmark))) ClearSelectionIfWanted();
      }
      // Bof and Eof together mean an empty data set, which has no record to select.
      if (onData && rectAllowed && Button == mbLeft && !(ds->Bof() && ds->Eof())) {
        TDBGridEhSelectionRect* rect = selection_->Rect();
        if (Shift.Contains(ssShift)) {
          // Without a rectangle so far, Shift starts one at the cell that was current before the
          // press and extends it to the pressed cell.
          if (selection_->SelectionType() != gstRectangle) rect->SelectCell(oldDataCol, oldBookmark, false);
          rect->SelectCell(dataCol, bookmark, true);
        } else {
          rect->SelectCell(dataCol, bookmark, false);
        }
        mouseState_ = dmsSelectRect;
      }
    }

    // Records are selected with whole-row selection, from the indicator, or wherever rectangles
    // are not allowed.
    if (SelectionKindAllowed(gstRecordBookmarks) && (rowSelect || onIndicator || !rectAllowed)) {
      selectingFromAnchor_ = false;
      if (Shift.Contains(ssShift) && Cell.Y != Row()) {
        // Without an earlier anchor the range starts at the current record.
        selectingFromAnchor_ = !selectionAnchor_.empty();
        selectionToggleMode_ = true;
        MoveAndSelect(true, Cell.Y - Row(), false, true);
      } else if (Button == mbLeft && (Shift.Contains(ssCtrl) || !optionsEh_.Contains(dghClearSelection))) {
        // Ctrl, or a grid that does not clear its selection, toggles the record; a plain press
        // clears and selects it alone.
        selectedRows_->SelectCurrentRow(!selectedRows_->IsCurrentRowSelected());
      } else if (Button == mbLeft) {
        if (optionsEh_.Contains(dghClearSelection)) ClearSelection();
        selectedRows_->SelectCurrentRow(true);
      }
      if (rowSelect || !rectAllowed || onIndicator) {
        recordDragSelecting_ = true;
        if (!MouseCapture()) return;
        mouseTracking_ = true;
        selectingFromAnchor_ = true;
        anchorWasSelected_ = !selectedRows_->IsCurrentRowSelected();
        // The current record becomes the anchor for the drag that may follow, and for a later
        // Shift press, which checks whether an anchor exists.
        selectionAnchor_ = ds->Bookmark();
        selectionToggleMode_ = Shift.Contains(ssCtrl) || !optionsEh_.Contains(dghClearSelection);
        mouseState_ = dmsSelectRecords;
      }
    }

    // The first press on a cell only makes it current; a further press on the same cell opens the
    // editor, unless the editor is always shown.
    const bool sameCell = Current() == oldCell;
    if (Button == mbLeft && ShouldAlwaysShowEditor() && (sameCell || options_.Contains(dgAlwaysShowEditor)))
      ShowEditor();
    if (Button != mbLeft || onIndicator || !onData) {
      InvalidateEditors();
    } else {
      PressEditButtonStrip(columns_->GetColumn(dataCol), CellRect(Cell.X, Cell.Y), X, Y, sameCell);
    }
  }
  TControl::MouseDown(Button, Shift, X, Y);
}

// ---------------------------------------------------------------------------------
// Move

void TCustomDBGridEh::MouseMove(TShiftState Shift, int X, int Y) {
  // A move message can arrive although the mouse stayed put. The old position tells the selection
  // code below whether it really moved.
  const TPoint previous = lastMousePos_;
  lastMousePos_ = TPoint(X, Y);
  // States that own the mouse are handled first and return, so the general tracking below does not
  // see their moves.
  if (mouseState_ == dmsDragToGroupPanel) {
    DragTitleOverGroupPanel(Shift, X, Y);
    return;
  }
  if (mouseState_ == dmsGroupLevelDown) {
    GroupLevelDownMouseMove(Shift, X, Y);
    return;
  }
  if (mouseState_ == dmsMoveRecords) {
    // Beyond the rows the timer scrolls; over them every move aims at the row at Y.
    TGridDrawInfoEh info;
    ComputeLayoutInfo(info);
    const int row = CellAtPoint(X, Y, info).Y;
    // One row beyond the last fully visible one is allowed, so a partly shown row can be a target
    // too.
    if (row >= FixedRows() && row <= info.Vert.LastFullVisibleCell + 1) RecordDragTimerMove(Y, row, TPoint(X, Y), info);
    TCustomGridEh::MouseMove(Shift, X, Y);
    return;
  }
  if (RowPanelDragStartTest(X, Y)) {
    BeginRowPanelColumnMove(Shift, X, pressedColumn_, Y);
    return;
  }
  if (rowPanel_->Active() && MouseCapture() && GridState() == gsColMoving) {
    DragColumn(Shift, X, Y);
    return;
  }
  if (GridState() == gsColMoving && dataGrouping_->GroupPanelVisible() && Y >= 0 && Y < GroupPanelHeight()) {
    // A title moved up into the group panel: it is grouped by when dropped there.
    const int dataCol = RawToDataColumn(MoveIndex());
    HideMoveLine();
    KillTimer(Handle(), GridAutoScrollTimerId);
    gridState_ = gsNormal;
    groupDragColumn_ = dataCol >= 0 && dataCol < columns_->Count() ? columns_->GetColumn(dataCol) : nullptr;
    DraggedLevelIndex = -1;
    BeginGroupPanelDrag(Shift, X, Y);
    return;
  }
  if (selectionDragPending_) {
    selectionDragPending_ = false;
    BeginDrag(Mouse->DragImmediate, Mouse->DragThreshold);
    BeginDrag(true, -1);
    return;
  }
  if (mouseTracking_ && pressedTitleCol_ != -1) {
    UpdateHotCell(X, Y);
    // A wobble of up to 3 pixels is still a press on the button; from 4 in either direction it
    // becomes a column move.
    if (mouseState_ != dmsIndicatorTitleDown && optionsEh_.Contains(dghColumnMove) &&
        (std::abs(X - mouseDownPos_.X) > 3 || std::abs(Y - mouseDownPos_.Y) > 3)) {
      // The press becomes the start of a column move.
      StopTracking();
      // StopTracking has released the capture, so it is taken again if the left button is still
      // down.
      if (GetKeyState(VK_LBUTTON) < 0) SetMouseCapture(true);
      Canvas()->Pen()->SetColor(clSilver);
      // The base class gets the press it never saw, at the place where it happened, and then this
      // move from the call at the end.
      TCustomGridEh::MouseDown(mbLeft, Shift, mouseDownPos_.X, mouseDownPos_.Y);
    }
  }
  if (recordDragSelecting_ || rectDragSelecting_ || mouseState_ == dmsSelectRect) {
    TGridDrawInfoEh info;
    ComputeLayoutInfo(info);
    const int cellsWidth = info.Horz.GridBoundary;
    int cx = X, cy = Y;
    if (UseRightToLeftAlignment()) cx = std::clamp(cx, ClientWidth() - cellsWidth + 1, ClientWidth() - 1);
    else cx = std::clamp(cx, 0, cellsWidth - 1);
    // Points beyond the cells are pulled to the nearest edge: with rows ending at 300, a Y of 350
    // is taken as 299.
    cy = std::clamp(cy, 0, info.Vert.GridBoundary - 1);
    const TGridCoord cell = CellAtPoint(cx, cy, info);
    const bool moved = !(TPoint(X, Y) == previous);
    const TRect area = GetDataAreaRect();
    // Only rows inside the data area are followed directly. The selection grows only if the mouse
    // really moved with the left button down.
    if (Y > area.Top && Y < area.Bottom && cell.Y >= 0 && cell.Y != Row())
      MoveAndSelect(moved && Shift.Contains(ssLeft), cell.Y - Row(), false, mouseState_ != dmsSelectRect);
    if (rectDragSelecting_ && X > area.Left && X < area.Right && cell.X >= indicatorOffset_ && cell.X != Col()) {
      MoveToColumn(RawToDataColumn(cell.X), cell.X > Col() ? 1 : -1, false);
      // The rectangle is extended last, because its new corner is the record and column just moved
      // to.
      if (mouseState_ == dmsSelectRect && dataLink_->Active())
        selection_->Rect()->SelectCell(GetCurrentColumnIndex(), dataLink_->DataSet()->Bookmark(), moved);
    }
    mouseDownPos_ = TPoint(X, Y);
    lastMouseShift_ = Shift;
    TimerScroll();
  } else if (mouseState_ == dmsSelectColumns) {
    const TRect area = GetDataAreaRect();
    const TGridCoord cell = CellAtClientPoint(X, Y);
    const int dataCol = RawToDataColumn(cell.X);
    if (X > area.Left && X < area.Right && cell.X >= indicatorOffset_ && dataCol < columns_->Count())
      selection_->Columns()->ExtendToColumn(columns_->GetColumn(dataCol));
    else TimerScroll();
  } else if (optionsEh_.Contains(dghTraceColSizing) && !rowPanel_->Active() && GridState() == gsColSizing) {
    // The width follows the mouse while it moves.
    sizingPos_ = sizingOfs_ + X;
    if (UseRightToLeftAlignment()) sizingPos_ = ClientWidth() - sizingPos_;
    const TRect cellRect = CellRect(sizingIndex_, 0);
    const int left = UseRightToLeftAlignment() ? ClientWidth() - cellRect.Right : cellRect.Left;
    // With the left edge at 50 and the line at 150 the width is 100. Dragging past the left edge
    // stops at 1.
    const int width = std::max(1, sizingPos_ - left);
    bool apply = true;
    if (autoFitColWidths_ && !IsDesigning()) {
      TGridDrawInfoEh info;
      ComputeLayoutInfo(info);
      const int following = ColCount() - sizingIndex_ - 1;
      // Under auto-fit each following column keeps at least a pixel and its line: with an end at
      // 400, three columns after this one and lines of 1, the line must stay below 394.
      apply = sizingPos_ < info.Horz.DrawEnd - following * (1 + GridLineWidth());
    }
    if (apply) SetColWidths(sizingIndex_, width);
    return;
  }
  TCustomGridEh::MouseMove(Shift, X, Y);
}

// ---------------------------------------------------------------------------------
// Release

void TCustomDBGridEh::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  // A drag to the group panel, a record move or a pressed group level ends in its own handler,
  // without the click handling below.
  if (mouseState_ == dmsDragToGroupPanel) {
    DropTitleOnGroupPanel(Shift, X, Y >= 0 && Y < GroupPanelHeight(), Y);
    SetMouseCapture(false);
    TControl::MouseUp(Button, Shift, X, Y);
    return;
  }
  if (mouseState_ == dmsMoveRecords) {
    // Cleared first, so that a StopTracking call during the drop returns at once and does not give
    // the drag up.
    mouseTracking_ = false;
    EndRecordDrag(X, Y, true);
    SetMouseCapture(false);
    TControl::MouseUp(Button, Shift, X, Y);
    return;
  }
  if (mouseState_ == dmsGroupLevelDown) {
    mouseState_ = dmsNone;
    GroupPanelMouseUp(Shift, X, Y);
    SetMouseCapture(false);
    TControl::MouseUp(Button, Shift, X, Y);
    return;
  }
  designButtonDown_ = false;
  const TGridCoord cell = CellAtClientPoint(X, Y);
  if (rowPanel_->Active()) {
    // A drag ends wherever it is dropped, on the titles too.
    if (GridState() == gsColMoving) {
      EndColumnDrag(Shift, X, Y, true);
      return;
    }
    if (GridState() == gsRowSizing || GridState() == gsColSizing ||
        (cell.X >= indicatorOffset_ && cell.Y >= 0 && cell.Y < TitleRowCount())) {
      RowPanelTitleMouseUp(Button, Shift, X, Y);
      return;
    }
  }
  // The press inside the selection never became a drag, so it now counts as a click: Ctrl toggles
  // the record in row selection, otherwise the selection is cleared.
  if (selectionDragPending_) {
    selectionDragPending_ = false;
    if (Shift.Contains(ssCtrl) && options_.Contains(dgRowSelect) && dataLink_->Active())
      selectedRows_->SelectCurrentRow(!selectedRows_->IsCurrentRowSelected());
    else if (optionsEh_.Contains(dghClearSelection)) ClearSelection();
  } else if (optionsEh_.Contains(dghTraceColSizing) && GridState() == gsColSizing) {
    // The width is applied already; the release is no click.
    gridState_ = gsNormal;
    return;
  }
  // The state is reset before any handler runs; the old value is kept to decide what has to be
  // stopped.
  const TDBGridMouseStateEh old = mouseState_;
  mouseState_ = dmsNone;
  // Read before the base class handles the release, since sizing may be over after that.
  const TGridStateEh oldGrid = GridState();
  selectingFromAnchor_ = false;
  if (::GetCursor() == Screen->Cursors(crVSplit)) RowSizedByMouse = true;

  if (mouseTracking_ && pressedTitleCol_ >= 0) {
    // StopTracking clears the pressed column, so the column and the result of the hit test are
    // taken first. A release outside the pressed title is no click.
    const int pressed = pressedTitleCol_;
    const bool inside = InClient(this, X, Y) && cell.Y == 0 && cell.X == pressed && PointBelowParentTitles(X, Y, cell);
    StopTracking();
    if (inside) {
      const int index = HasIndicator() ? pressed - 1 : pressed;
      if (index >= 0 && index < columns_->Count()) TitleButtonReleased(index, columns_->GetColumn(index), Shift);
    }
  } else if (rightButtonColumnMove_) {
    rightButtonColumnMove_ = false;
    SetMouseCapture(false);
    // The press was passed on as a left one, so the release has to match it.
    Button = mbLeft;
  }
  // The pressed indicator title pops up with the release.
  if (recordDragSelecting_ || rectDragSelecting_ || old == dmsIndicatorTitleDown) StopTracking();
  if (old != dmsNone) StopScrollTimer();

  TCustomGridEh::MouseUp(Button, Shift, X, Y);

  // Letting go of a sizing line is no click on the cell beneath it.
  if (oldGrid == gsRowSizing || oldGrid == gsColSizing) return;
  // A release over the visible in-place editor raises no cell click either.
  if (InplaceEditor() && InplaceEditor()->Visible() && PtInRect(InplaceEditor()->BoundsRect(), TPoint(X, Y))) return;
  const int dataCol = RawToDataColumn(cell.X);
  // Titles and filter row raise TitleClick; data rows raise CellClick unless the release fell on a
  // tree node's button.
  if (Button == mbLeft && cell.X >= indicatorOffset_ && dataCol < columns_->Count() && cell.Y >= 0) {
    TColumnEh* column = ColumnAtPoint(X, Y, cell);
    if (column && cell.Y < GetTopDataOffset()) TitleClick(column);
    else if (column && cell.Y < RowCount()) {
      // A press on a tree node's indent was no click on the cell.
      if (TreeNodeButtonClick(X, Y, true)) {
        RowSizedByMouse = false;
        return;
      }
      CellClick(column);
    }
  }
  RowSizedByMouse = false;
  if (rowPanel_->Active() && cell.X >= indicatorOffset_ && cell.Y >= GetTopDataOffset() && cell.Y < RowCount()) {
    RowPanelDataMouseUp(Button, Shift, X, Y);
    return;
  }
  // The value steps only if press and release were in the same cell, so a drag that ends on a
  // check box does not change it.
  if (!rowPanel_->Active() && cell == downCell_ && cell.X >= indicatorOffset_ && dataCol < columns_->Count() &&
      cell.Y >= GetTopDataOffset() && cell.Y < RowCount()) {
    TColumnEh* c = columns_->GetColumn(dataCol);
    const TColumnKindEh kind = c->GetColumnType();
    // Columns that step on a double click are left to MouseDown, so one gesture does not step them
    // twice.
    if ((kind == ckImageList || kind == ckCheckBox) && !c->DblClickNextVal() && !Shift.Contains(ssDouble) &&
        c->CanModify(true))
      c->StepValue(Shift.Contains(ssShift) ? -1 : 1);
  }
}

// The click event comes first, then the marker, then the sort, so a handler of the click runs
// while the old order still stands.
void TCustomDBGridEh::TitleButtonReleased(int Index, TColumnEh* Column, TShiftState Shift) {
  TitleBtnClick(Index, Column);
  // With Ctrl down only the marker changes and the flag stays set, so several titles can be marked
  // before sorting. A release without Ctrl sorts at once.
  multiSortPending_ = Shift.Contains(ssCtrl);
  if (optionsEh_.Contains(dghAutoSortMarking)) Column->Title()->CycleSortMarker(multiSortPending_);
  if (!multiSortPending_) SortMarkingChanged();
}
