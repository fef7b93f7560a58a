// The row detail panel: a container opened under the current row, the row growing by its
// height, toggled by the sign in the row's first cell and by the keypad keys.
#include "grid/base/toolctrls.h"
#include "grid/dbgrid/dbgrideh.h"
#include "grid/dbgrid/griddatalink.h"
#include "platform/core/owned.h"

#include <algorithm>

namespace {
constexpr int RowDetailSignWidth = 18;
}

void TCustomDBGridEh::HostRowDetailPanelChanging(bool Show, bool& Allowed) {
  if (IsDestroying()) return;
  if (Show && OnRowDetailPanelShow) OnRowDetailPanelShow(this, Allowed);
  if (!Show && OnRowDetailPanelHide) OnRowDetailPanelHide(this, Allowed);
}

void TCustomDBGridEh::HostRowDetailPanelChanged(bool VisibleChanged) {
  if (IsDestroying()) return;
  UpdateRowDetailPanelBounds();
  if (!HandleAllocated()) return;
  if (VisibleChanged && rowDetailPanel_->Visible()) {
    // The opened panel comes into view.
    while (TopRow() < Row() && CellRect(Col(), Row()).Bottom > ClientHeight()) {
      const int before = TopRow();
      SetTopRow(TopRow() + 1);
      if (TopRow() == before) break;
    }
    UpdateRowDetailPanelBounds();
  } else if (VisibleChanged) {
    ClampTopRow();
  }
  Invalidate();
}

void TCustomDBGridEh::UpdateRowDetailPanelBounds() {
  if (!HandleAllocated() || !rowDetailData_ || IsDestroying()) return;
  const int top = GetTopDataOffset();
  const int dataRow = Row() - top;
  if (dataRow >= 0 && dataLink_->Active()) ApplyRowHeight(dataRow);
  const bool show = rowDetailPanel_->Active() && (rowDetailPanel_->Visible() || IsDesigning()) && dataRow >= 0 &&
                    Row() >= TopRow() && Row() < TopRow() + std::max(1, VisibleRowCount());
  if (!show) {
    rowDetailData_->SetVisible(false);
    if (IsDesigning() && !rowDetailPanel_->Active()) rowDetailData_->SetBounds(0, 0, 0, 0);
    return;
  }
  const int refCol = frozenCols_ > 0 ? indicatorOffset_ : LeftCol();
  TRect ref = CellRect(refCol, Row());
  ref.Bottom = ref.Top + GetDataRowHeight(dataRow);
  const int x = ref.Left + groupIndent_ + RowDetailSignWidth;
  const int cw = ClientWidth();
  int w = rowDetailPanel_->Width();
  if (w != 0) {
    w = std::min(w, cw - x);
  } else {
    TGridDrawInfoEh info;
    ComputeLayoutInfo(info);
    w = info.Horz.GridBoundary - x - GridLineWidth();
  }
  int h = rowDetailPanel_->Height();
  if (h == 0 || ref.Bottom + h > ClientHeight()) h = ClientHeight() - ref.Bottom;
  int left = x;
  if (UseRightToLeftAlignment()) left = cw - x - w;
  rowDetailData_->SetBounds(left, ref.Bottom, std::max(0, w), std::max(0, h));
  rowDetailData_->SetColor(rowDetailPanel_->Color());
  rowDetailData_->SetVisible(true);
}

bool TCustomDBGridEh::IsOnRowDetailButton(int X, TGridCoord Cell) {
  if (!rowDetailPanel_->Active() || visibleColumns_->Count() == 0) return false;
  if (Cell.Y < GetTopDataOffset() || Cell.Y >= RowCount()) return false;
  if (Cell.X != DataToRawColumn(visibleColumns_->Items(0)->Index())) return false;
  bool has = rowDetailPanel_->Active();
  if (OnCheckRowHaveDetailPanel) OnCheckRowHaveDetailPanel(this, has);
  if (!has) return false;
  const TRect r = CellRect(Cell.X, Cell.Y);
  int x = X - r.Left;
  if (UseRightToLeftAlignment()) x = r.Width() - x;
  const int indent = rowPanel_->Active() ? 0 : groupIndent_;
  return x >= indent && x < indent + RowDetailSignWidth;
}

void TCustomDBGridEh::RowDetailButtonMouseDown(TGridCoord Cell) {
  const int distance = Cell.Y - Row();
  if (distance != 0) {
    recordMoveByGrid_ = true;
    auto moved = Finally([this] { recordMoveByGrid_ = false; });
    if (MoveRecordBy(distance) != distance) return;
  }
  rowDetailPanel_->SetVisible(!rowDetailPanel_->Visible());
}

bool TCustomDBGridEh::RowDetailPanelKeyDown(Word Key) {
  if (!rowDetailPanel_->Active()) return false;
  switch (Key) {
    case VK_MULTIPLY: rowDetailPanel_->SetVisible(!rowDetailPanel_->Visible()); return true;
    case VK_ADD: rowDetailPanel_->SetVisible(true); return true;
    case VK_SUBTRACT: rowDetailPanel_->SetVisible(false); return true;
    default: return false;
  }
}
