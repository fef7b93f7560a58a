// The row detail panel: a container opened under the current row, the row growing by its
// height, toggled by the sign in the row's first cell and by the keypad keys.
#include "grid/base/memtable.h"
#include "grid/base/toolctrls.h"
#include "grid/dbgrid/dbgrideh.h"
#include "grid/dbgrid/griddatalink.h"
#include "platform/core/owned.h"
#include "platform/vcl/forms.h"

#include <algorithm>

namespace {

// Places, paints and hit-tests a panel that opens under the current grid row. One host hook hands
// Allowed to the show or hide handler; the other places the container, scrolls an opened panel
// into view and repaints. UpdateRowDetailPanelBounds derives the container's rectangle from the
// current row's cell and then has the row's height applied again, so it must run before code that
// measures the row. Painting, hit testing and the cell editor reserve the same strip for the sign
// and have to agree on its width.
constexpr int RowDetailSignWidth = 18;

// Whether Control is still a control placed (at any depth) on Container.
bool PlacedOn(TWinControl* Container, TControl* Control) {
  // Depth-first search that compares addresses only and does not dereference Control. Container
  // itself does not count as placed on itself.
  for (int i = 0; i < Container->ControlCount(); ++i) {
    TControl* c = Container->Controls(i);
    if (c == Control) return true;
    if (auto* w = dynamic_cast<TWinControl*>(c); w && PlacedOn(w, Control)) return true;
  }
  return false;
}

}  // namespace

void TCustomDBGridEh::HostRowDetailPanelChanging(bool Show, bool& Allowed) {
  if (IsDestroying()) return;
  if (Show && OnRowDetailPanelShow) OnRowDetailPanelShow(this, Allowed);
  if (!Show && OnRowDetailPanelHide) OnRowDetailPanelHide(this, Allowed);
}

void TCustomDBGridEh::HostRowDetailPanelChanged(bool VisibleChanged) {
  if (IsDestroying()) return;
  // The row takes its new height in here, and the loop below depends on that when it measures the
  // row's bottom.
  UpdateRowDetailPanelBounds();
  if (!HandleAllocated()) return;
  if (VisibleChanged && rowDetailPanel_->Visible()) {
    // The opened panel comes into view.
    while (TopRow() < Row() && CellRect(Col(), Row()).Bottom > ClientHeight()) {
      // The top row may refuse to move; without this comparison the loop would then never end.
      const int before = TopRow();
      SetTopRow(TopRow() + 1);
      if (TopRow() == before) break;
    }
    // Scrolling has moved the current row, so the container has to follow it.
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
  // An open panel can make the row taller than the view. Counting at least one visible row keeps
  // the current row eligible when it is the top row and VisibleRowCount is 0.
  const bool show = rowDetailPanel_->Active() && (rowDetailPanel_->Visible() || IsDesigning()) && dataRow >= 0 &&
                    Row() >= TopRow() && Row() < TopRow() + std::max(1, VisibleRowCount());
  if (!show) {
    rowDetailData_->SetVisible(false);
    if (IsDesigning() && !rowDetailPanel_->Active()) rowDetailData_->SetBounds(0, 0, 0, 0);
  } else {
    // The record's own cells end where the panel starts.
    const int refCol = frozenCols_ > 0 ? indicatorOffset_ : LeftCol();
    TRect ref = CellRect(refCol, Row());
    ref.Bottom = ref.Top + GetDataRowHeight(dataRow);
    const int treeIndent = GetTreeIndent();
    const int cw = ClientWidth();
    // x is the distance from the edge where reading starts. Right to left, with a client width of
    // 400, ref.Right at 390 and no indents, x is 10 + 18 = 28; a width of 200 then gives left =
    // 400 - 28 - 200 = 172.
    const int x = UseRightToLeftAlignment() ? cw + treeIndent + groupIndent_ - ref.Right + RowDetailSignWidth
                                            : ref.Left + treeIndent + groupIndent_ + RowDetailSignWidth;
    int w = rowDetailPanel_->Width();
    // A width of 0 means up to the end of the grid's columns; a set width is only cut at the
    // client edge.
    if (w == 0) {
      TGridDrawInfoEh info;
      ComputeLayoutInfo(info);
      w = info.Horz.GridBoundary - x - GridLineWidth();
    } else if (cw - x < w) {
      w = cw - x;
    }
    int h = rowDetailPanel_->Height();
    // A height of 0 takes the rest of the client area, and a taller panel is cut to it: 120 below
    // a bottom of 250 in a client height of 300 becomes 50. The result is negative when the row
    // ends below the client area, hence the clamping in SetBounds.
    if (h == 0 || ref.Bottom + h > ClientHeight()) h = ClientHeight() - ref.Bottom;
    const int left = UseRightToLeftAlignment() ? cw - x - w : x;
    rowDetailData_->SetBounds(left, ref.Bottom, std::max(0, w), std::max(0, h));
    rowDetailData_->SetVisible(true);
    rowDetailData_->SetBevelEdges(rowDetailPanel_->BevelEdges());
    rowDetailData_->SetBevelInner(rowDetailPanel_->BevelInner());
    rowDetailData_->SetBevelOuter(rowDetailPanel_->BevelOuter());
    rowDetailData_->SetBevelKind(rowDetailPanel_->BevelKind());
    rowDetailData_->SetBevelWidth(rowDetailPanel_->BevelWidth());
    rowDetailData_->SetBorderStyle(rowDetailPanel_->BorderStyle());
    rowDetailData_->SetColor(rowDetailPanel_->Color());
    rowDetailData_->SetParentColor(rowDetailPanel_->ParentColor());
  }
  // The current row grows by the open panel.
  if (dataRow >= 0 && dataLink_->Active() && dataRow < GetDataRowCount()) ApplyRowHeight(dataRow);
}

int TCustomDBGridEh::PaintRowDetailArea(int ARow, const TRect& ARect, TGridDrawState State) {
  if (!rowDetailPanel_->Active()) return 0;
  TCanvas* c = Canvas();
  const TColor saved = c->Brush()->Color();
  TColor color = Color();
  const int dataCol = visibleColumns_->Count() > 0 ? visibleColumns_->Items(0)->Index() : -1;
  TDataSet* ds = dataLink_->DataSet();
  // The bookmark is that of the dataset's present position, so ARow's record must be the active
  // one during painting.
  if (style_ && dataCol >= 0 && ds && IsCellSelected(dataCol, ds->Bookmark()))
    style_->GetDataCellColors(this, DataToRawColumn(dataCol), ARow, dataCol, ARow - GetTopDataOffset(), State, color,
                              nullptr);
  const TRect strip(ARect.Left, ARect.Top, std::min(ARect.Right, ARect.Left + RowDetailSignWidth), ARect.Bottom);
  c->Brush()->SetColor(color);
  c->FillRect(strip);
  // Rows without a panel keep the strip empty.
  bool hasDetail = true;
  if (OnCheckRowHaveDetailPanel) OnCheckRowHaveDetailPanel(this, hasDetail);
  if (hasDetail) {
    const bool open = rowDetailPanel_->Visible() && ARow == Row();
    DrawTreeNodeElement(c, strip, open ? 3 : 7, UseRightToLeftAlignment(), 1.0, 1.0, false);
  }
  c->Brush()->SetColor(saved);
  // The full width is returned even where a narrow cell has cut the strip.
  return RowDetailSignWidth;
}

bool TCustomDBGridEh::IsOnDataCellButton(TMouseButton Button, TShiftState Shift, int X, int Y) {
  const TGridCoord cell = CellAtClientPoint(X, Y);
  if (cell.X < indicatorOffset_ || cell.Y < GetTopDataOffset() || cell.Y >= RowCount()) return false;
  const int dataCol = RawToDataColumn(cell.X);
  if (dataCol < 0 || dataCol >= columns_->Count()) return false;
  const TRect r = CellRect(cell.X, cell.Y);
  return IsOnRowDetailButton(Button, Shift, X - r.Left, Y - r.Top, r, columns_->GetColumn(dataCol), cell);
}

bool TCustomDBGridEh::IsOnRowDetailButton(TMouseButton, TShiftState, int X, int, const TRect& ACellRect,
                                          TColumnEh* Column, TGridCoord Cell) {
  bool has = rowDetailPanel_->Active();
  if (has && OnCheckRowHaveDetailPanel) OnCheckRowHaveDetailPanel(this, has);
  if (!has || !IsFirstVisibleColumn(Column)) return false;
  int treeIndent = 0;
  if (memTable_ && memTable_->MemTableIsTreeList() && dataLink_->Active()) {
    // The tree indent belongs to the record, so the clicked row's record is made active just for
    // this reading.
    SelectRecordForRow(Cell.Y - GetTopDataOffset());
    auto done = Finally([&] { RestoreActiveRecord(); });
    treeIndent = GetTreeIndent();
  }
  // Right to left the offset is mirrored: 90 in a cell 100 wide becomes 10.
  const int x = Column->UseRightToLeftAlignment() ? ACellRect.Width() - X : X;
  const int i = treeIndent + (rowPanel_->Active() ? 0 : groupIndent_);
  // With an indent of 20 the sign answers from 20 to 37.
  return x >= i && x < i + RowDetailSignWidth;
}

TRect TCustomDBGridEh::EditorCellRect(int ACol, int ARow) {
  if (rowPanel_->Active()) return RowPanelEditorRect(ACol, ARow);
  TRect r = TCustomGridEh::EditorCellRect(ACol, ARow);
  const bool first = IsFirstVisibleRawColumn(ACol);
  if (GroupingActive() && first) r.Left = std::min(r.Right, r.Left + groupIndent_);
  // A cell no wider than the strip keeps its whole width, as the editor would otherwise have none
  // left.
  if (rowDetailPanel_->Active() && first && r.Width() > RowDetailSignWidth) r.Left += RowDetailSignWidth;
  if (rowDetailPanel_->Visible() && ARow == Row() && dataLink_->Active()) {
    const int h = GetDataRowHeight(ARow - GetTopDataOffset());
    // The cell includes the open panel's height; the editor covers only the record's own part.
    if (r.Top + h < r.Bottom) r.Bottom = r.Top + h;
  }
  return r;
}

void TCustomDBGridEh::RowDetailButtonMouseDown(TGridCoord Cell) {
  const int distance = Cell.Y - Row();
  if (distance != 0) {
    recordMoveByGrid_ = true;
    auto moved = Finally([this] { recordMoveByGrid_ = false; });
    // If the move stops short, another record is current and its panel must not be toggled.
    if (MoveRecordBy(distance) != distance) return;
  }
  rowDetailPanel_->SetVisible(!rowDetailPanel_->Visible());
}

void TCustomDBGridEh::FocusRowDetailPanel() {
  if (!rowDetailPanel_->Visible() || !rowDetailData_ || IsLoading() || IsDesigning()) return;
  TWinControl* target = rowDetailPanel_->ActiveControl();
  // A named control that has left the panel is not focused.
  if (target && !PlacedOn(rowDetailData_, target)) target = nullptr;
  if (!target) {
    std::vector<TWinControl*> order;
    rowDetailData_->GetTabOrderList(order);
    for (TWinControl* c : order)
      if (c->CanFocus() && c->TabStop()) {
        target = c;
        break;
      }
  }
  // A named control still on the panel has not been tested for focus yet. If it cannot take it,
  // the focus stays where it is, without a search of the tab order.
  if (target && target->CanFocus()) target->SetFocus();
}
