// The mouse in row panel mode: presses and releases on the panel's titles (title buttons
// that sort, sizing a column's width or its number of lines, a double click that
// stretches a column to the next one or to the panel's edge) and on its data (the record
// and the column under the press become current), and dragging a panel column to
// another place and line with the drag box and the move line, scrolling the panel when
// the box is dragged past the grid's edge.
#include "grid/base/dragwin.h"
#include "grid/base/inplaceedit.h"
#include "grid/dbgrid/dbgrideh.h"
#include "grid/dbgrid/griddatalink.h"
#include "platform/core/owned.h"
#include "platform/win/winuser.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

bool InClientArea(TControl* Control, int X, int Y) {
  return X >= 0 && Y >= 0 && X < Control->ClientWidth() && Y < Control->ClientHeight();
}

// Edges count as inside.
bool InRectWithEdges(const TRect& R, int X, int Y) {
  return X >= R.Left && X <= R.Right && Y >= R.Top && Y <= R.Bottom;
}

// A client x as it is counted from the leading edge: from the right in a right-to-left grid.
int LeadingX(TControl* Grid, int X) { return Grid->UseRightToLeftAlignment() ? Grid->ClientWidth() - X : X; }

// The panel's title cell with its x counted from the leading edge.
TRect LeadingTitleCell(TCustomDBGridEh* Grid) {
  const TRect t = Grid->CellRect(Grid->IndicatorOffset(), 0);
  if (!Grid->UseRightToLeftAlignment()) return t;
  return TRect(Grid->ClientWidth() - t.Right, t.Top, Grid->ClientWidth() - t.Left, t.Bottom);
}

}  // namespace

// ---------------------------------------------------------------------------------
// Presses

TGridStateEh TCustomDBGridEh::SizingLineAt(int X, int Y, int& Index, int& Pos, int& Ofs) {
  TGridDrawInfoEh info;
  ComputeLayoutInfo(info);
  TGridStateEh state = gsNormal;
  DetectSizingLine(X, Y, state, Index, Pos, Ofs, info);
  return state;
}

void TCustomDBGridEh::RowPanelTitleMouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (IsOverSizingLine(X, Y)) {
    int index = -1, pos = 0, ofs = 0;
    if (Button == mbLeft && Shift.Contains(ssDouble)) {
      if (SizingLineAt(X, Y, index, pos, ofs) == gsColSizing) StretchRowPanelColumn(index);
    } else {
      // The base grid starts the sizing with the panel's own sizing lines.
      TCustomGridEh::MouseDown(Button, Shift, X, Y);
    }
    return;
  }
  const TGridCoord cell = CellAtClientPoint(X, Y);
  if (cell.X < indicatorOffset_ || cell.Y < 0 || cell.Y >= GetTopDataOffset()) return;
  TColumnEh* column = PanelColumnAtPoint(RowPanelPointOf(X, Y, cell.Y), true);
  if (optionsEh_.Contains(dghColumnMove) && Button == mbRight) {
    rightButtonColumnMove_ = true;
    // The column under a right press can be dragged as with the left button.
    if (column) pressedColumn_ = column->Index();
    return;
  }
  if (Button != mbLeft || !column) return;
  pressedColumn_ = column->Index();
  bool enabled = column->Title()->TitleButton();
  if (!IsDesigning() && cell.Y == 0) {
    const TRect r = RowPanelColumnRect(column, cell.Y, false);
    const int b = std::min(column->Title()->GetFilterButtonWidth(), r.Width() / 2);
    const TRect button(r.Right - b, r.Top, r.Right, r.Bottom);
    if (b > 0 && InRectWithEdges(button, X, Y)) {
      pressedFilterButtonRect_ = button;
      if (filterListShown_) CloseFilterPopupList(false);
      else ShowTitleFilterList(column);
      InvalidateTopRows();
      return;
    }
  }
  CheckTitleButton(column->Index(), enabled);
  if (enabled && !IsDesigning() && MouseCapture()) {
    mouseTracking_ = true;
    pressedTitleCol_ = cell.X;
    UpdateHotCell(X, Y);
  }
}

void TCustomDBGridEh::StretchRowPanelColumn(int Index) {
  if (Index < 0 || Index >= columns_->Count()) return;
  TColumnEh* c = columns_->GetColumn(Index);
  const int b = c->TitlePlacement.Right + (options_.Contains(dgColLines) ? GridLineWidth() : 0);
  int limit = rowPanelWidth_;
  // The nearest column that starts right of it on one of its lines stops it.
  for (int i = 0; i < columns_->Count(); ++i) {
    TColumnEh* x = columns_->GetColumn(i);
    if (x == c || !x->Visible()) continue;
    const bool sharesLine = x->InRowLinePos() <= c->InRowLastLine() && c->InRowLinePos() <= x->InRowLastLine();
    const int left = x->TitlePlacement.Left;
    if (sharesLine && left >= b && left < limit) limit = left;
  }
  if (b >= limit) return;
  c->SetWidth(limit == rowPanelWidth_ ? limit + c->Width() - b + 1 : c->Width() + limit - b);
}

void TCustomDBGridEh::RowPanelDataMouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  const TGridCoord cell = CellAtClientPoint(X, Y);
  if (TColumnEh* column = PanelColumnAtPoint(RowPanelPointOf(X, Y, cell.Y), false))
    RowPanelCellMouseDown(column, cell, Button, Shift, X, Y);
}

bool TCustomDBGridEh::OnRowPanelDetailButton(TColumnEh* Column, TGridCoord Cell, int X, int Y) {
  if (!Column) return false;
  const TRect r = RowPanelColumnRect(Column, Cell.Y, true);
  return IsOnRowDetailButton(mbLeft, {}, X - r.Left, Y - r.Top, r, Column, Cell);
}

void TCustomDBGridEh::RowPanelCellMouseDown(TColumnEh* Column, TGridCoord Cell, TMouseButton Button, TShiftState Shift,
                                            int X, int Y) {
  dataLink_->UpdateData();
  HideEditor();
  pressedColumn_ = Column->Index();
  const int oldCol = GetCurrentColumnIndex();
  const int oldRow = Row();
  const int top = GetTopDataOffset();
  if (Cell.Y >= top && Cell.Y < RowCount() && Cell.Y != Row()) {
    recordMoveByGrid_ = true;
    auto moved = Finally([this] { recordMoveByGrid_ = false; });
    // Measured from the record, so that a row out of step cannot pick another contact.
    MoveRecordBy(memTable_ ? Cell.Y - Row() : Cell.Y - top - dataLink_->ActiveRecord());
  }
  MoveToColumn(Column->Index(), 0, false);
  if (Button == mbLeft && options_.Contains(dgMultiSelect) && options_.Contains(dgRowSelect) && dataLink_->Active()) {
    selectingFromAnchor_ = false;
    if (Shift.Contains(ssCtrl)) {
      selectedRows_->SelectCurrentRow(!selectedRows_->IsCurrentRowSelected());
    } else {
      selectedRows_->RemoveAll();
      selectedRows_->SelectCurrentRow(true);
    }
  }
  if (Button == mbLeft && OnRowPanelDetailButton(Column, Cell, X, Y)) {
    RowDetailButtonMouseDown(Cell);
    return;
  }
  const bool sameCell = GetCurrentColumnIndex() == oldCol && Row() == oldRow;
  if (Button == mbLeft && (sameCell || options_.Contains(dgAlwaysShowEditor))) ShowEditor();
  else InvalidateEditors();
  if (Button != mbLeft) return;
  PressEditButtonStrip(Column, RowPanelColumnRect(Column, Cell.Y, true), X, Y, sameCell);
  const TColumnKindEh kind = Column->GetColumnType();
  if (kind == ckImageList || kind == ckCheckBox) downCell_ = Cell;
}

// ---------------------------------------------------------------------------------
// Releases

void TCustomDBGridEh::RowPanelTitleMouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  rightButtonColumnMove_ = false;
  TColumnEh* column = nullptr;
  if (GridState() == gsRowSizing || GridState() == gsColSizing) {
    const int i = SizingIndex();
    if (i >= 0 && i < columns_->Count()) column = columns_->GetColumn(i);
  } else {
    const TGridCoord cell = CellAtClientPoint(X, Y);
    if (cell.X >= indicatorOffset_ && cell.Y >= 0 && cell.Y < GetTopDataOffset())
      column = PanelColumnAtPoint(RowPanelPointOf(X, Y, cell.Y), true);
  }
  RowPanelSizeOrTitleUp(column, Button, Shift, X, Y);
}

void TCustomDBGridEh::RowPanelSizeOrTitleUp(TColumnEh* Column, TMouseButton, TShiftState Shift, int X, int Y) {
  const TGridStateEh state = GridState();
  if (state == gsRowSizing || state == gsColSizing) {
    auto normal = Finally([this] { gridState_ = gsNormal; });
    TGridDrawInfoEh info;
    ComputeLayoutInfo(info);
    DrawSizingLine(info);
    if (!Column) return;
    // With Shift held at the press only the sized column changes.
    const bool alone = mouseDownShift_.Contains(ssShift);
    if (state == gsRowSizing) {
      const int h = CalcTitleLineHeight();
      const int n = static_cast<int>(
          std::nearbyint(static_cast<double>(h * Column->InRowLineHeight() + Y - mouseDownPos_.Y) / h));
      if (n <= 0) return;
      {
        columns_->BeginUpdate();
        auto done = Finally([this] { columns_->EndUpdate(); });
        // Columns that end on the same line end on the new last line with it.
        for (int i = 0; i < columns_->Count() && !alone; ++i) {
          TColumnEh* x = columns_->GetColumn(i);
          if (x == Column || x->InRowLastLine() != Column->InRowLastLine()) continue;
          const int v = x->InRowLineHeight() + n - Column->InRowLineHeight();
          if (v > 0) x->SetInRowLineHeight(v);
        }
        Column->SetInRowLineHeight(n);
      }
      if (memTable_) GroupingStructureChanged();
    } else {
      int w = Column->Width() + (UseRightToLeftAlignment() ? mouseDownPos_.X - X : X - mouseDownPos_.X);
      if (!Shift.Contains(ssCtrl)) w = SnapPanelColumnWidth(Column->Index(), w, X);
      if (w <= 1) return;
      columns_->BeginUpdate();
      auto done = Finally([this] { columns_->EndUpdate(); });
      // Columns that end where it ends end at its new edge with it.
      for (int i = 0; i < columns_->Count() && !alone; ++i) {
        TColumnEh* x = columns_->GetColumn(i);
        if (x == Column || !x->Visible() || x->TitlePlacement.Right != Column->TitlePlacement.Right) continue;
        const int v = x->Width() + w - Column->Width();
        if (v > 1) x->SetWidth(v);
      }
      Column->SetWidth(w);
    }
    NotifyDesignerModified();
    return;
  }
  // A title button released.
  if (!mouseTracking_ || pressedColumn_ < 0) return;
  const int index = pressedColumn_;
  const TGridCoord cell = CellAtClientPoint(X, Y);
  const bool inside = InClientArea(this, X, Y) && cell.Y == 0 && Column && Column->Index() == index;
  StopTracking();
  if (!inside || index >= columns_->Count()) return;
  TitleButtonReleased(index, columns_->GetColumn(index), Shift);
}

int TCustomDBGridEh::SnapPanelColumnWidth(int Index, int W, int X) {
  const TRect cell = CellRect(indicatorOffset_, 0);
  const int lw = options_.Contains(dgColLines) ? GridLineWidth() : 0;
  for (int i = 0; i < columns_->Count(); ++i) {
    TColumnEh* x = columns_->GetColumn(i);
    if (i == Index || !x->Visible()) continue;
    // How far the sizing line stands from that column's right edge.
    const int e = cell.Left + x->TitlePlacement.Right - 1 + lw - SizingOfs() - LeftColOffset() - X;
    if (std::abs(e) < 4) return W + e;
  }
  return W;
}

void TCustomDBGridEh::RowPanelDataMouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  const TGridCoord cell = CellAtClientPoint(X, Y);
  RowPanelCellMouseUp(PanelColumnAtPoint(RowPanelPointOf(X, Y, cell.Y), false), cell, Button, Shift, X, Y);
}

void TCustomDBGridEh::RowPanelCellMouseUp(TColumnEh* Column, TGridCoord Cell, TMouseButton, TShiftState Shift, int X,
                                          int Y) {
  if (OnRowPanelDetailButton(Column, Cell, X, Y)) return;
  if (!Column || Column->Index() != pressedColumn_ || Cell.Y != downCell_.Y) return;
  const TColumnKindEh kind = Column->GetColumnType();
  if ((kind == ckImageList || kind == ckCheckBox) && !Column->DblClickNextVal() && !Shift.Contains(ssDouble) &&
      Column->CanModify(true))
    Column->StepValue(Shift.Contains(ssShift) ? -1 : 1);
}

// ---------------------------------------------------------------------------------
// Dragging a panel column

bool TCustomDBGridEh::RowPanelDragStartTest(int X, int Y) {
  if (!rowPanel_->Active() || pressedColumn_ < 0 || pressedColumn_ >= columns_->Count() || downCell_.Y != 0 ||
      !options_.Contains(dgTitles) || GridState() != gsNormal || mouseState_ != dmsNone)
    return false;
  if (std::abs(X - mouseDownPos_.X) <= 3 && std::abs(Y - mouseDownPos_.Y) <= 3) return false;
  if (IsDesigning()) return designButtonDown_;
  return MouseCapture() && optionsEh_.Contains(dghColumnMove);
}

void TCustomDBGridEh::BeginRowPanelColumnMove(TShiftState Shift, int X, int Index, int Y) {
  BeginColumnMove(Shift, X, columns_->GetColumn(Index)->TitlePlacement, Index, Y);
}

void TCustomDBGridEh::BeginColumnMove(TShiftState, int, const TRect& Rect, int Index, int) {
  const TRect t = LeadingTitleCell(this);
  const TPoint press(LeadingX(this, mouseDownPos_.X), mouseDownPos_.Y);
  const TPoint last(LeadingX(this, lastMousePos_.X), lastMousePos_.Y);
  if (mouseTracking_) {
    // The pushed title pops up before the drag begins.
    StopTracking();
    Update();
    SetMouseCapture(true);
  }
  pressedColumn_ = Index;
  gridState_ = gsColMoving;
  movingColumnTarget_ = Index;
  movingColumnLine_ = columns_->GetColumn(Index)->InRowLinePos();
  dragBoxOffset_ = TPoint(Rect.Left + t.Left - press.X - LeftColOffset(), Rect.Top + t.Top - press.Y);
  ShowMoveMark();
  dragBoxRect_ = TRect(last.X + dragBoxOffset_.X, last.Y + dragBoxOffset_.Y, last.X + dragBoxOffset_.X + Rect.Width(),
                       last.Y + dragBoxOffset_.Y + Rect.Height());
  const int x = UseRightToLeftAlignment() ? ClientWidth() - dragBoxRect_.Right : dragBoxRect_.Left;
  SharedGridDragBox()->ShowAtClientPoint(this, TPoint(x, dragBoxRect_.Top), Rect.Width(), Rect.Height());
}

void TCustomDBGridEh::BeginRowPanelDragOut(TColumnEh* Column, int Level, TShiftState Shift, int X, int Y) {
  const TRect t = LeadingTitleCell(this);
  // A grouped column is hidden and has no width in the panel: the box takes its Width.
  const int w = Column->Width(), h = Column->TitlePlacement.Height();
  mouseDownPos_ = lastMousePos_ = TPoint(X, Y);
  const int left = LeadingX(this, X) + LeftColOffset() - t.Left - w / 2, top = Y - t.Top - h / 2;
  BeginColumnMove(Shift, X, TRect(left, top, left + w, top + h), Column->Index(), Y);
  DragOutGroupLevel = Level;
}

void TCustomDBGridEh::DragColumn(TShiftState Shift, int X, int Y) {
  if (pressedColumn_ < 0 || pressedColumn_ >= columns_->Count()) return;
  TRect top;
  if (OutBoundaryData()->SideRect(0, top) && PtInRect(top, TPoint(X, Y))) {
    // Into the group panel: the column is dragged there to be grouped by.
    TColumnEh* column = columns_->GetColumn(pressedColumn_);
    const int level = DragOutGroupLevel;
    EndColumnDrag(Shift, X, Y, false);
    groupDragColumn_ = column;
    DraggedLevelIndex = level;
    BeginGroupPanelDrag(Shift, X, Y);
    return;
  }
  const int lh = std::max(1, CalcTitleLineHeight());
  const int y = std::max(0, dragBoxOffset_.Y + Y);
  const TRect t = LeadingTitleCell(this);
  const TPoint press(LeadingX(this, mouseDownPos_.X), mouseDownPos_.Y);
  const TPoint last(LeadingX(this, lastMousePos_.X), lastMousePos_.Y);
  const int w = ClientWidth();
  X = LeadingX(this, X);
  // The drop place: after the rightmost column left of the mouse on the line the box's
  // top is on.
  const int lastLine = rowPanelHeight_ / lh;
  int line = std::clamp((y - t.Top) / lh, 0, lastLine);
  int target = -1, best = 0;
  for (int i = 0; i < columns_->Count(); ++i) {
    TColumnEh* c = columns_->GetColumn(i);
    if (!c->Visible()) continue;
    TRect r = c->TitlePlacement;
    OffsetRect(r, t.Left - LeftColOffset(), t.Top);
    if (y >= r.Top && y <= r.Bottom && r.Right < X && r.Right > best) {
      target = i;
      best = r.Right;
    }
  }
  const TRect& size = columns_->GetColumn(pressedColumn_)->TitlePlacement;
  const TRect box(last.X + dragBoxOffset_.X, last.Y + dragBoxOffset_.Y, last.X + dragBoxOffset_.X + size.Width(),
                  last.Y + dragBoxOffset_.Y + size.Height());
  if (!(box == dragBoxRect_)) {
    if ((box.Left < 0 && X < press.X) || (box.Right > w && X > press.X)) {
      RowPanelAutoScroll(X);
    } else {
      StopScrollTimer();
      dragBoxRect_ = box;
      const int x = UseRightToLeftAlignment() ? w - box.Right : box.Left;
      SharedGridDragBox()->MoveToClientPoint(this, TPoint(x, box.Top));
    }
  } else if (ScrollTimerActive()) {
    RowPanelAutoScroll(X);
  }
  if ((target != movingColumnTarget_ || line != movingColumnLine_) && target != pressedColumn_) {
    movingColumnTarget_ = target;
    movingColumnLine_ = line;
    ShowMoveMark();
  }
}

void TCustomDBGridEh::RowPanelAutoScroll(int X) {
  // X is counted from the leading edge, as DragColumn has it.
  const bool rtl = UseRightToLeftAlignment();
  const int press = LeadingX(this, mouseDownPos_.X);
  const int before = LeftColOffset();
  const int step = std::max(1, HorzScrollStep() / 2);
  ScrollByPixels(X < press ? -step : step, 0);
  const int delta = LeftColOffset() - before;
  if (delta != 0) {
    Update();
    // The press point stays over the same place of the panel.
    mouseDownPos_.X += rtl ? delta : -delta;
    StartScrollTimer(60);
    ShowMoveMark();
  }
  const int x = rtl ? ClientWidth() - dragBoxRect_.Right : dragBoxRect_.Left;
  SharedGridDragBox()->MoveToClientPoint(this, TPoint(x, dragBoxRect_.Top));
}

void TCustomDBGridEh::ShowMoveMark() {
  const TRect t = LeadingTitleCell(this);
  const int lw = options_.Contains(dgColLines) ? GridLineWidth() : 0;
  int x = t.Left - 1;
  if (movingColumnTarget_ >= 0 && movingColumnTarget_ < columns_->Count())
    x = t.Left - LeftColOffset() + columns_->GetColumn(movingColumnTarget_)->TitlePlacement.Right;
  const int y = t.Top + movingColumnLine_ * (CalcTitleLineHeight() + lw);
  x = LeadingX(this, x);
  const int height = pressedColumn_ >= 0 && pressedColumn_ < columns_->Count()
                         ? columns_->GetColumn(pressedColumn_)->TitlePlacement.Height()
                         : CalcTitleLineHeight();
  TGridMoveLineEh* line = SharedGridMoveLine();
  if (line->IsShown()) line->MoveToClientPoint(this, TPoint(x, y));
  else line->ShowMoveLine(this, TPoint(x, y), height, true);
}

void TCustomDBGridEh::EndColumnDrag(TShiftState, int, int, bool Drop) {
  SharedGridMoveLine()->SetVisible(false);
  SharedGridDragBox()->SetVisible(false);
  StopScrollTimer();
  gridState_ = gsNormal;
  const int level = DragOutGroupLevel;
  DragOutGroupLevel = -1;
  const int pressed = pressedColumn_;
  if (!Drop || pressed < 0 || pressed >= columns_->Count() || movingColumnTarget_ == pressed) return;
  TColumnEh* dragged = columns_->GetColumn(pressed);
  TColumnEh* current = rowPanelColumnIndex_ >= 0 && rowPanelColumnIndex_ < columns_->Count()
                           ? columns_->GetColumn(rowPanelColumnIndex_)
                           : nullptr;
  columns_->BeginUpdate();
  auto done = Finally([this] { columns_->EndUpdate(); });
  dragged->SetInRowLinePos(movingColumnLine_);
  const int target = AdjustDropTarget(movingColumnTarget_);
  const int lastIndex = columns_->Count() - 1;
  dragged->SetIndex(dragged->Index() < target || target == lastIndex ? target : target + 1);
  // The current column stays the same column under its new index.
  if (current) rowPanelColumnIndex_ = current->Index();
  if (level >= 0 && level < dataGrouping_->ActiveGroupLevelCount()) {
    // A column dragged out of the group panel is shown again and no longer grouped by.
    dragged->SetVisible(true);
    dataGrouping_->GetActiveGroupLevel(level)->Free();
  }
}

int TCustomDBGridEh::AdjustDropTarget(int Target) {
  if (Target < 0 || Target >= columns_->Count()) return -1;
  const int edge = columns_->GetColumn(Target)->TitlePlacement.Right;
  int best = Target;
  // The dragged column's own old place does not count: it leaves it.
  for (int i = Target + 1; i < columns_->Count(); ++i)
    if (i != pressedColumn_ && columns_->GetColumn(i)->TitlePlacement.Right <= edge) best = i;
  return best;
}

// ---------------------------------------------------------------------------------
// Edit buttons under a press

void TCustomDBGridEh::PressEditButtonStrip(TColumnEh* Column, const TRect& R, int X, int Y, bool SameCell) {
  const int w = Column->EditButtonsWidth();
  const TRect strip = Column->UseRightToLeftAlignment() ? TRect(R.Left, R.Top, R.Left + w, R.Bottom)
                                                        : TRect(R.Right - w, R.Top, R.Right, R.Bottom);
  const bool inStrip = w > 0 && PtInRect(strip, TPoint(X, Y));
  if (options_.Contains(dgAlwaysShowEditor) || inStrip || SameCell) ShowEditor();
  if (!InplaceEditor() || !InplaceEditor()->Visible() || !inStrip) return;
  // The editor's button under the point takes the press at once.
  StopTracking();
  const TPoint sp = ClientToScreen(TPoint(X, Y));
  HWND target = WindowFromPoint(POINT{sp.X, sp.Y});
  if (target && target != Handle()) {
    POINT cp{sp.X, sp.Y};
    ::ScreenToClient(target, &cp);
    SendMessage(target, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(cp.X & 0xFFFF, cp.Y & 0xFFFF));
  }
}
