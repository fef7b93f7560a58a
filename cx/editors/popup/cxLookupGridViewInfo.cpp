#include "cx/editors/popup/cxLookupGridViewInfo.h"

#include "cx/base/cxClasses.h"
#include "cx/editors/popup/cxLookupGrid.h"
#include "platform/core/owned.h"

TcxLookupGridViewInfo::TcxLookupGridViewInfo(TComponent* AGrid) : grid_(As<TcxCustomLookupGrid>(AGrid)) {}

TcxCustomLookAndFeelPainterClass TcxLookupGridViewInfo::Painter() { return grid_->LookAndFeel()->GetPainter(); }

TcxCanvas* TcxLookupGridViewInfo::Canvas() { return grid_->GetActiveCanvas(); }

TRect TcxLookupGridViewInfo::GetBounds() { return grid_->GetBounds(); }

TRect TcxLookupGridViewInfo::GetClientBounds() { return grid_->GetClientBounds(); }

TColor TcxLookupGridViewInfo::GetContentColor() { return grid_->Color(); }

int TcxLookupGridViewInfo::GetHeaderHeight() {
  TcxCanvas* canvas = Canvas();
  canvas->SetFont(grid_->Font());
  return Painter()->CalcHeaderHeight(canvas->GetTextHeight("Qq"));
}

int TcxLookupGridViewInfo::GetColumnRowHeight(TcxLookupGridColumn* AColumn) {
  TcxCustomEditProperties* properties = AColumn->GetProperties();
  auto* style = As<TcxCustomEditStyle>(properties->GetStyleClass()->Create(nullptr, true, nullptr, cstNormal));
  auto freeStyle = Finally([style] { style->Free(); });
  style->SetFont(grid_->Font());
  TSize size{0, -1};
  properties->GetEditSize(Canvas(), style, true, Null(), size);
  return size.cy + 2;
}

int TcxLookupGridViewInfo::CalcRowMinHeight() {
  int height = 0;
  TcxLookupGridColumns* columns = grid_->Columns();
  for (int i = 0; i < columns->Count(); ++i) height = std::max(height, GetColumnRowHeight(columns->Items(i)));
  return height;
}

int TcxLookupGridViewInfo::GetRowStep() {
  const TcxGridLines lines = grid_->Options()->GridLines();
  return CalcRowMinHeight() + (lines == glBoth || lines == glHorizontal ? GetGridLineWidth() : 0);
}

int TcxLookupGridViewInfo::GetTopRowIndex() {
  return topRowCalc_ != tcNone ? calcTopRowIndex_ : grid_->TopRowIndex();
}

void TcxLookupGridViewInfo::Calculate() {
  borderSize_ = grid_->GetBorderSize();
  CalcHeaders();
  CalcRows();
  CalcEmptyAreas();
}

void TcxLookupGridViewInfo::CalcHeaders() {
  columns_.clear();
  if (grid_->Columns()->Count() == 0) {
    headerRect_ = TRect();
    return;
  }
  headerRect_ = GetClientBounds();
  headerRect_.Bottom = headerRect_.Top + (grid_->Options()->ShowHeader() ? GetHeaderHeight() : 0);
  CalcColumns();
}

void TcxLookupGridViewInfo::CalcColumns() {
  TcxLookupGridColumns* columns = grid_->Columns();
  const int count = columns->Count();
  TcxAutoWidthObject widths(count);
  for (int i = 0; i < count; ++i) {
    TcxLookupGridColumn* column = columns->Items(i);
    TcxLookupGridColumnViewInfo info;
    info.HeaderAlignment = column->HeaderAlignment();
    if (i > 0) info.Neighbors.Include(bLeft);
    if (i < count - 1) info.Neighbors.Include(bRight);
    info.Borders = Painter()->GetHeaderEdges(info.Neighbors);
    info.SortOrder = column->SortOrder();
    info.Text = column->Caption();
    columns_.push_back(info);
    TcxAutoWidthItem* item = widths.NewItem();
    item->MinWidth = column->MinWidth();
    item->Width = column->Width();
    item->Fixed = column->Fixed();
  }
  widths.AvailableWidth = headerRect_.Width();
  widths.Calculate();
  int x = headerRect_.Left;
  for (int i = 0; i < count; ++i) {
    TcxLookupGridColumnViewInfo& info = columns_[static_cast<size_t>(i)];
    info.Bounds = TRect(x, headerRect_.Top, x + widths.Items(i)->AutoWidth, headerRect_.Bottom);
    info.ContentBounds = Painter()->GetHeaderContentBounds(info.Bounds, info.Borders);
    x = info.Bounds.Right;
  }
  if (x < headerRect_.Right) headerRect_.Right = x;
}

void TcxLookupGridViewInfo::CalcRows() {
  rows_.clear();
  rowsRect_ = visibleRowsRect_ = TRect();
  visibleRowCount_ = partVisibleRowCount_ = 0;
  if (headerRect_.Width() < 1) return;
  rowMinHeight_ = CalcRowMinHeight();
  rowsRect_ = TRect(headerRect_.Left, headerRect_.Bottom, headerRect_.Right, headerRect_.Bottom);
  visibleRowsRect_ = rowsRect_;
  int y = rowsRect_.Top;
  const int clientBottom = GetClientBounds().Bottom;
  const int rowCount = grid_->DataController()->GetRowCount();
  auto layOut = [&](int ARowIndex) {
    AddRow(ARowIndex, y, ARowIndex == rowCount - 1);
    ++partVisibleRowCount_;
    if (clientBottom < rowsRect_.Bottom) return false;
    ++visibleRowCount_;
    visibleRowsRect_.Bottom = rowsRect_.Bottom;
    return true;
  };
  if (topRowCalc_ == tcBackward) {
    for (int row = GetTopRowIndex(); row >= 0; --row)
      if (!layOut(row)) break;
  } else {
    for (int row = std::max(GetTopRowIndex(), 0); row < rowCount; ++row)
      if (!layOut(row)) break;
  }
  if (partVisibleRowCount_ > 0 && visibleRowCount_ == 0) visibleRowCount_ = 1;
}

void TcxLookupGridViewInfo::AddRow(int ARowIndex, int& Y, bool ALastRow) {
  TcxCustomDataController* dc = grid_->DataController();
  const TcxGridLines lines = grid_->Options()->GridLines();
  const int lineWidth = GetGridLineWidth();
  TcxLookupGridRowViewInfo row;
  row.RowIndex = ARowIndex;
  row.RecordIndex = dc->GetRowInfo(ARowIndex).RecordIndex;
  row.Focused = ARowIndex == dc->GetFocusedRowIndex();
  row.Bounds = TRect(rowsRect_.Left, Y, rowsRect_.Right, Y + rowMinHeight_);
  row.ContentBounds = row.Bounds;
  const bool verticalLines = lines == glBoth || lines == glVertical;
  for (size_t i = 0; i < columns_.size(); ++i) {
    TcxLookupGridCellViewInfo cell;
    cell.ColumnIndex = static_cast<int>(i);
    cell.Focused = grid_->FocusedColumnIndex() == cell.ColumnIndex;
    cell.Bounds = TRect(columns_[i].Bounds.Left, row.Bounds.Top, columns_[i].Bounds.Right, row.Bounds.Bottom);
    cell.ContentBounds = cell.Bounds;
    const bool last = i + 1 == columns_.size();
    if (verticalLines || (last && lines == glHorizontal)) {
      cell.ContentBounds.Right -= lineWidth;
      if (last) {
        row.ContentBounds.Right -= lineWidth;
        row.Borders.Include(bRight);
      } else {
        cell.Borders.Include(bRight);
      }
    }
    row.Cells.push_back(cell);
  }
  // With vertical lines only, the last row of the data closes the grid unless it ends at
  // the client's bottom.
  const bool lineUnder = lines == glBoth || lines == glHorizontal ||
                         (lines == glVertical && ALastRow && topRowCalc_ == tcNone &&
                          row.Bounds.Bottom != GetClientBounds().Bottom);
  if (lineUnder) {
    row.Bounds.Bottom += lineWidth;
    row.Borders.Include(bBottom);
  }
  rowsRect_.Bottom = row.Bounds.Bottom;
  Y = row.Bounds.Bottom;
  rows_.push_back(std::move(row));
}

void TcxLookupGridViewInfo::CalcEmptyAreas() {
  const TRect client = GetClientBounds();
  rightEmptyRect_ = headerRect_.Right < client.Right && !columns_.empty()
                        ? TRect(headerRect_.Right, client.Top, client.Right, client.Bottom)
                        : TRect();
  const int rowsBottom = columns_.empty() ? client.Top : rowsRect_.Bottom;
  bottomEmptyRect_ = rowsBottom < client.Bottom ? TRect(client.Left, rowsBottom, client.Right, client.Bottom) : TRect();
}

int TcxLookupGridViewInfo::CalcTopRowIndex(int AIndex) {
  auto reset = Finally([this] { topRowCalc_ = tcNone; });
  topRowCalc_ = tcForward;
  calcTopRowIndex_ = AIndex;
  Calculate();
  if (IsRectEmpty(bottomEmptyRect_)) return AIndex;
  const int bottomRow = std::min(AIndex + visibleRowCount_ - 1, grid_->DataController()->GetRowCount() - 1);
  topRowCalc_ = tcBackward;
  calcTopRowIndex_ = bottomRow;
  Calculate();
  return std::max(bottomRow - visibleRowCount_ + 1, 0);
}
