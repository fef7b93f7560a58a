/*
 * Computes where the headers, rows, cells and empty areas of a lookup grid lie, and paints from
 * those stored results. Calculate works from the top down: the headers fix the width and the
 * starting edge of the rows, and the rows fix where the empty area below begins. Each cell gets an
 * edit view info prepared during layout, so painting reads no data values. View info and painter
 * reach each other through the grid, one supplying rectangles and the other the canvas for
 * measuring. CalcTopRowIndex runs the same Calculate as a trial and leaves its result behind, so a
 * normal Calculate has to follow before painting.
 */
#include "cx/editors/popup/cxLookupGridViewInfo.h"

#include "cx/base/cxClasses.h"
#include "cx/editors/popup/cxLookupGrid.h"
#include "platform/core/owned.h"

TcxLookupGridViewInfo::TcxLookupGridViewInfo(TComponent* AGrid) : grid_(As<TcxCustomLookupGrid>(AGrid)) {}

TcxCustomLookAndFeelPainterClass TcxLookupGridViewInfo::Painter() { return grid_->LookAndFeel()->GetPainter(); }

// The painter supplies a canvas even before the grid has a window, so text can be measured that
// early.
TcxCanvas* TcxLookupGridViewInfo::GetCanvas() { return grid_->Painter()->GetCanvas(); }

TRect TcxLookupGridViewInfo::GetBounds() { return grid_->GetBounds(); }

TRect TcxLookupGridViewInfo::GetClientBounds() { return grid_->GetClientBounds(); }

TColor TcxLookupGridViewInfo::GetContentColor() { return grid_->Color(); }

TFont* TcxLookupGridViewInfo::GetContentFont() { return grid_->Font(); }

TColor TcxLookupGridViewInfo::GetContentTextColor() { return GetContentFont()->Color(); }

TColor TcxLookupGridViewInfo::GetHeaderColor() { return Painter()->DefaultHeaderColor(); }

TFont* TcxLookupGridViewInfo::GetHeaderFont() { return grid_->Font(); }

TColor TcxLookupGridViewInfo::GetHeaderTextColor() { return Painter()->DefaultHeaderTextColor(); }

TColor TcxLookupGridViewInfo::GetSelectionColor() { return Painter()->DefaultSelectionColor(); }

TColor TcxLookupGridViewInfo::GetSelectionTextColor() { return Painter()->DefaultSelectionTextColor(); }

int TcxLookupGridViewInfo::GetHeaderHeight() {
  TcxCanvas* canvas = GetCanvas();
  // Text height is measured in the canvas's current font, so the font has to be set first. The
  // sample text has a capital and a descender, so its height suits a full line.
  canvas->SetFont(grid_->Font());
  return Painter()->CalcHeaderHeight(canvas->GetTextHeight("Qq"));
}

// Asks the column's editor for its size with a Null value, so the height depends on the settings
// and the font and not on the data. The style is a temporary one made for this measurement.
int TcxLookupGridViewInfo::GetColumnRowHeight(TcxLookupGridColumn* AColumn) {
  TcxCustomEditProperties* properties = AColumn->GetProperties();
  auto* style = As<TcxCustomEditStyle>(properties->GetStyleClass()->Create(nullptr, true, nullptr, cstNormal));
  auto freeStyle = Finally([style] { style->Free(); });
  style->SetFont(grid_->Font());
  TSize size{0, -1};
  properties->SetDefaultValuesProvider(AColumn->DefaultValuesProvider());
  // Declared after freeStyle and therefore run before it. Both also run when GetEditSize throws,
  // so the shared properties do not keep this column's provider.
  auto detach = Finally([properties] { properties->SetDefaultValuesProvider(nullptr); });
  properties->GetEditSize(GetCanvas(), style, true, Null(), size);
  // The 2 extra pixels are the one-pixel rim above and below that CalcRowCells takes off again
  // before laying out the editor.
  return size.cy + 2;
}

// The tallest column sets the height of the rows: columns that need 17 and 21 give 21. Without
// columns the result is 0, so a caller must not divide by it unchecked.
int TcxLookupGridViewInfo::CalcRowMinHeight() {
  int height = 0;
  TcxLookupGridColumns* columns = grid_->Columns();
  for (int i = 0; i < columns->Count(); ++i) height = std::max(height, GetColumnRowHeight(columns->Items(i)));
  return height;
}

// The distance from one row's top to the next. A height of 21 and a line of 1 give 22 with
// horizontal lines and 21 without them.
int TcxLookupGridViewInfo::GetRowStep() {
  const TcxGridLines lines = grid_->Options()->GridLines();
  return CalcRowMinHeight() + (lines == glBoth || lines == glHorizontal ? GetGridLineWidth() : 0);
}

// During a trial layout the trial's own start row replaces the grid's, so trying out a position
// does not scroll the grid.
int TcxLookupGridViewInfo::GetTopRowIndex() { return topRowCalc_ != tcNone ? calcTopRowIndex_ : grid_->TopRowIndex(); }

void TcxLookupGridViewInfo::Calculate() {
  borderSize_ = grid_->GetBorderSize();
  CalcHeaders();
  CalcRows();
  CalcEmptyAreas();
}

void TcxLookupGridViewInfo::CalcHeaders() {
  columns_.clear();
  if (grid_->Columns()->Count() == 0) {
    // The empty rectangle has no width, which makes CalcRows stop early, and CalcEmptyAreas then
    // gives the whole client area to the bottom part.
    headerRect_ = TRect();
    return;
  }
  headerRect_ = GetClientBounds();
  // A hidden header becomes a rectangle of no height that keeps its width, since columns and rows
  // are placed by it.
  headerRect_.Bottom = headerRect_.Top + (grid_->Options()->ShowHeader() ? GetHeaderHeight() : 0);
  CalcColumns();
}

// Works in two passes, because no column's position is known until the widths of all have been
// shared out. The entries of columns_ and widths run in step with the grid's columns, so one index
// serves all three. Entries are appended, so CalcHeaders must have cleared columns_ first.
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
    InitColumnStyle(info, column);
    columns_.push_back(std::move(info));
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
    // Columns stand edge to edge: from a left edge of 0, widths of 64 and 100 give 0 to 64 and 64
    // to 164.
    info.Bounds = TRect(x, headerRect_.Top, x + widths.Items(i)->AutoWidth, headerRect_.Bottom);
    info.ContentBounds = Painter()->GetHeaderContentBounds(info.Bounds, info.Borders);
    x = info.Bounds.Right;
  }
  // Columns that do not fill the client width, fixed ones for instance, end the header early. The
  // rows end there too, and the rest becomes the right empty area.
  if (x < headerRect_.Right) headerRect_.Right = x;
}

void TcxLookupGridViewInfo::CalcRows() {
  rows_.clear();
  rowsRect_ = visibleRowsRect_ = TRect();
  visibleRowCount_ = partVisibleRowCount_ = 0;
  if (headerRect_.Width() < 1) return;
  // Measured once for each layout, since it builds an edit style for every column.
  rowMinHeight_ = CalcRowMinHeight();
  rowsRect_ = TRect(headerRect_.Left, headerRect_.Bottom, headerRect_.Right, headerRect_.Bottom);
  visibleRowsRect_ = rowsRect_;
  int y = rowsRect_.Top;
  const int clientBottom = GetClientBounds().Bottom;
  const int rowCount = grid_->DataController()->GetRowCount();
  // Adds one row and tells whether the next may follow. A row that crosses the client's bottom is
  // still laid out, but only partVisibleRowCount_ counts it. With rows from 20, a step of 30 and a
  // bottom of 100, the rows end at 50, 80 and 110: three are partly visible, two are whole, and
  // visibleRowsRect_ ends at 80.
  auto layOut = [&](int ARowIndex) {
    AddRow(ARowIndex, y, ARowIndex == rowCount - 1);
    ++partVisibleRowCount_;
    if (clientBottom < rowsRect_.Bottom) return false;
    ++visibleRowCount_;
    visibleRowsRect_.Bottom = rowsRect_.Bottom;
    return true;
  };
  // Going backward, the row indexes fall while the rectangles still run down the client. This pass
  // serves to count how many rows fit above and including the given one, not to be painted.
  if (topRowCalc_ == tcBackward) {
    for (int row = GetTopRowIndex(); row >= 0; --row)
      if (!layOut(row)) break;
  } else {
    for (int row = std::max(GetTopRowIndex(), 0); row < rowCount; ++row)
      if (!layOut(row)) break;
  }
  // A client area lower than one row still counts as showing one, so the arithmetic in
  // CalcTopRowIndex keeps to the row it was given.
  if (partVisibleRowCount_ > 0 && visibleRowCount_ == 0) visibleRowCount_ = 1;
}

// Places a row at Y and moves Y to its bottom, line included. rowsRect_ grows by the same amount,
// and CalcRows reads its bottom to see whether the row fitted.
void TcxLookupGridViewInfo::AddRow(int ARowIndex, int& Y, bool ALastRow) {
  TcxCustomDataController* dc = grid_->DataController();
  const TcxGridLines lines = grid_->Options()->GridLines();
  const int lineWidth = GetGridLineWidth();
  TcxLookupGridRowViewInfo row;
  row.RowIndex = ARowIndex;
  // Cell values are read by record index, while focus and selection go by row index, so the row
  // carries both.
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
    // An inner cell carries the line at its own right edge; the line after the last cell belongs
    // to the row. With horizontal lines only, that closing line is the one vertical line left. The
    // row's content shrinks with it, so the focus frame stays off the line.
    if (verticalLines || (last && lines == glHorizontal)) {
      cell.ContentBounds.Right -= lineWidth;
      if (last) {
        row.ContentBounds.Right -= lineWidth;
        row.Borders.Include(bRight);
      } else {
        cell.Borders.Include(bRight);
      }
    }
    row.Cells.push_back(std::move(cell));
  }
  // With vertical lines only, the last row of the data closes the grid unless it ends at
  // the client's bottom.
  const bool lineUnder =
      lines == glBoth || lines == glHorizontal ||
      (lines == glVertical && ALastRow && topRowCalc_ == tcNone && row.Bounds.Bottom != GetClientBounds().Bottom);
  // The line is added below the cells and not taken from their height: a row from 0 to 21 grows to
  // 22, while its cells and ContentBounds still end at 21.
  if (lineUnder) {
    row.Bounds.Bottom += lineWidth;
    row.Borders.Include(bBottom);
  }
  rowsRect_.Bottom = row.Bounds.Bottom;
  Y = row.Bounds.Bottom;
  CalcRowCells(row);
  rows_.push_back(std::move(row));
}

void TcxLookupGridViewInfo::CalcEmptyAreas() {
  const TRect client = GetClientBounds();
  // The right area takes the client's full height and the bottom area its full width, so they can
  // overlap in the corner. Both are filled with the grid's colour, so the overlap does not show.
  rightEmptyRect_ = headerRect_.Right < client.Right && !columns_.empty()
                        ? TRect(headerRect_.Right, client.Top, client.Right, client.Bottom)
                        : TRect();
  const int rowsBottom = columns_.empty() ? client.Top : rowsRect_.Bottom;
  bottomEmptyRect_ = rowsBottom < client.Bottom ? TRect(client.Left, rowsBottom, client.Right, client.Bottom) : TRect();
}

// Returns AIndex if the rows from there fill the client, else an earlier row that leaves no
// needless gap below. With 10 rows, room for 4 and a bit, and AIndex 8, the forward trial shows
// rows 8 and 9, so the bottom row is 9. The backward trial from 9 fits 4 rows, and 9 - 4 + 1 gives
// 6. With fewer rows than fit, or none, the result is 0.
int TcxLookupGridViewInfo::CalcTopRowIndex(int AIndex) {
  // Resets the mode on each way out, exceptions included; otherwise GetTopRowIndex would go on
  // returning the trial's row.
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

void TcxLookupGridViewInfo::InitColumnStyle(TcxLookupGridColumnViewInfo& AViewInfo, TcxLookupGridColumn* AColumn) {
  TcxCustomEditProperties* properties = AColumn->GetProperties();
  AViewInfo.EditStyle.reset(
      As<TcxCustomEditStyle>(properties->GetStyleClass()->Create(nullptr, true, nullptr, cstNormal)));
  AViewInfo.EditStyle->SetButtonTransparency(ebtHideInactive);
  AViewInfo.EditStyle->SetFont(GetContentFont());
}

// Must be paired with EndCellPaint. The returned view data is owned by the column info and lives
// only until then. The provider is attached first, so that it is in place when the view data is
// created.
TcxCustomEditViewData* TcxLookupGridViewInfo::BeginCellPaint(TcxLookupGridColumnViewInfo& AViewInfo,
                                                             TcxLookupGridColumn* AColumn) {
  // The repository item's properties belong to no editor, so attaching the provider
  // notifies nobody.
  TcxCustomEditProperties* properties = AColumn->GetProperties();
  properties->SetDefaultValuesProvider(AColumn->DefaultValuesProvider());
  AViewInfo.ViewData.reset(properties->CreateViewData(AViewInfo.EditStyle.get(), true));
  return AViewInfo.ViewData.get();
}

void TcxLookupGridViewInfo::EndCellPaint(TcxLookupGridColumnViewInfo& AViewInfo, TcxLookupGridColumn* AColumn) {
  AViewInfo.ViewData.reset();
  AColumn->GetProperties()->SetDefaultValuesProvider(nullptr);
}

void TcxLookupGridViewInfo::GetCellColors(const TcxLookupGridRowViewInfo& ARow, const TcxLookupGridCellViewInfo& ACell,
                                          TColor& AColor, TColor& ATextColor) {
  TcxCustomDataController* dc = grid_->DataController();
  // The selection colour needs a row that is both selected and focused. The focused cell is left
  // out, so it stands out from the rest of its row.
  if (dc->IsRowSelected(ARow.RowIndex) && ARow.Focused && !ACell.Focused) {
    AColor = GetSelectionColor();
    ATextColor = GetSelectionTextColor();
  } else {
    AColor = GetContentColor();
    ATextColor = GetContentTextColor();
  }
}

void TcxLookupGridViewInfo::CalcRowCells(TcxLookupGridRowViewInfo& ARow) {
  TcxCustomDataController* dc = grid_->DataController();
  TcxCanvas* canvas = GetCanvas();
  for (TcxLookupGridCellViewInfo& cell : ARow.Cells) {
    TcxLookupGridColumnViewInfo& columnInfo = columns_[static_cast<size_t>(cell.ColumnIndex)];
    TcxLookupGridColumn* column = grid_->Columns()->Items(cell.ColumnIndex);
    TColor color, textColor;
    GetCellColors(ARow, cell, color, textColor);
    // One style serves the column in all rows, so the colours are set anew for each cell, before
    // the view data is made from the style.
    columnInfo.EditStyle->SetColor(color);
    columnInfo.EditStyle->SetTextColor(textColor);
    TcxCustomEditProperties* properties = column->GetProperties();
    cell.EditViewInfo.reset(As<TcxCustomEditViewInfo>(properties->GetViewInfoClass()->NewInstance(nullptr)));
    TcxCustomEditViewData* data = BeginCellPaint(columnInfo, column);
    // Detaches the provider and drops the view data at the end of each pass through the loop, also
    // when an exception other than the two caught below gets through.
    auto done = Finally([&] { EndCellPaint(columnInfo, column); });
    // Editors with a textual value receive the controller's display text, the others the raw
    // value.
    const Variant value = properties->HasTextualValue(false)
                              ? Variant(dc->GetDisplayText(ARow.RecordIndex, cell.ColumnIndex))
                              : dc->GetValue(ARow.RecordIndex, cell.ColumnIndex);
    Variant drawValue;
    try {
      properties->PrepareDisplayValue(value, drawValue, false);
    } catch (const EConvertError&) {
      // A value the column's editor cannot show draws as an empty cell instead of
      // stopping the layout of the whole grid.
      properties->PrepareDisplayValue(Null(), drawValue, false);
    } catch (const EVariantError&) {
      properties->PrepareDisplayValue(Null(), drawValue, false);
    }
    data->PrepareDisplayText(canvas, drawValue, cell.EditViewInfo.get());
    TRect content = cell.ContentBounds;
    // Leaves a one-pixel rim around the editor, which DrawCell fills with the editor's background
    // colour.
    InflateRect(content, -1, -1);
    data->Calculate(canvas, content, TPoint{-1, -1}, 0, TShiftState(), cell.EditViewInfo.get(), false);
  }
}

// ---------------------------------------------------------------------------------
// TcxLookupGridPainter

TcxLookupGridPainter::TcxLookupGridPainter(TComponent* AGrid) : grid_(As<TcxCustomLookupGrid>(AGrid)) {}

TcxLookupGridPainter::~TcxLookupGridPainter() { FreeAndNil(screenCanvas_); }

TcxLookupGridViewInfo* TcxLookupGridPainter::ViewInfo() { return grid_->ViewInfo(); }

// Without a window the grid's own canvas is not used; a screen canvas stands in for measuring and
// is kept for later calls. Once the handle exists that canvas is freed, so callers should ask
// again each time and not keep the pointer.
TcxCanvas* TcxLookupGridPainter::GetCanvas() {
  if (grid_->HandleAllocated()) {
    FreeAndNil(screenCanvas_);
    return grid_->Canvas();
  }
  if (!screenCanvas_) screenCanvas_ = new TcxScreenCanvas;
  return screenCanvas_;
}

void TcxLookupGridPainter::Invalidate() { grid_->Invalidate(); }

void TcxLookupGridPainter::Paint() {
  // The border comes first because DrawBorder also clips to the client area, which keeps partly
  // visible rows from painting over it.
  DrawBorder();
  DrawContent();
}

void TcxLookupGridPainter::DrawBorder() {
  if (ViewInfo()->BorderSize() == 0) return;
  lookAndFeelPainter_->PaintControlBorder(GetCanvas(), ViewInfo()->GetBounds());
  GetCanvas()->IntersectClip(ViewInfo()->GetClientBounds());
}

void TcxLookupGridPainter::DrawContent() {
  DrawHeaders();
  DrawEmptyAreas();
  DrawRows();
}

void TcxLookupGridPainter::DrawHeaders() {
  TcxLookupGridViewInfo* vi = ViewInfo();
  // Empty when the grid has no columns or the header is hidden.
  if (IsRectEmpty(vi->HeaderRect())) return;
  TcxCanvas* canvas = GetCanvas();
  for (const TcxLookupGridColumnViewInfo& column : vi->Columns()) {
    TRect text = lookAndFeelPainter_->GetHeaderContentBounds(column.Bounds, column.Borders);
    InflateRect(text, -2, -2);
    TRect mark;
    const bool sorted = column.SortOrder != soNone;
    if (sorted) {
      mark = text;
      // The mark takes the right end of the text area: text from 2 to 98 and a mark 16 wide give a
      // mark from 82 to 98 and text up to 82. In a column narrower than the mark, the mark starts
      // at the text's left edge and no room is left for text.
      mark.Left = std::max(text.Right - lookAndFeelPainter_->GetSortMarkAreaSize().cx, text.Left);
      text.Right = mark.Left;
    }
    lookAndFeelPainter_->PaintHeader(canvas, column.Bounds, text, column.Neighbors, column.Borders, cxbsNormal,
                                     column.HeaderAlignment, vaCenter, false, true, column.Text, vi->GetHeaderFont(),
                                     vi->GetHeaderTextColor(), vi->GetHeaderColor(), TcxDrawBackgroundEvent(), false);
    if (sorted) lookAndFeelPainter_->PaintSortMark(canvas, mark, column.SortOrder == soAscending);
  }
}

void TcxLookupGridPainter::DrawEmptyAreas() {
  TcxLookupGridViewInfo* vi = ViewInfo();
  TcxCanvas* canvas = GetCanvas();
  for (const TRect& r : {vi->RightEmptyRect(), vi->BottomEmptyRect()}) {
    if (IsRectEmpty(r)) continue;
    canvas->SetBrushColor(grid_->Color());
    canvas->Canvas()->FillRect(r);
  }
}

void TcxLookupGridPainter::DrawRows() {
  for (TcxLookupGridRowViewInfo& row : ViewInfo()->Rows()) DrawRow(row);
}

void TcxLookupGridPainter::DrawRow(TcxLookupGridRowViewInfo& ARow) {
  TcxCanvas* canvas = GetCanvas();
  const TColor lineColor = ViewInfo()->GetGridLineColor();
  for (TcxLookupGridCellViewInfo& cell : ARow.Cells) {
    canvas->FillFrameBands(cell.Bounds, lineColor, 1, cell.Borders);
    DrawCell(cell);
  }
  // Drawn after the cells, so that they cannot cover the row's lines; the focus frame comes last
  // for the same reason.
  canvas->FillFrameBands(ARow.Bounds, lineColor, 1, ARow.Borders);
  // A popup grid shows the frame even without the keyboard focus.
  if (ARow.Focused && (grid_->Focused() || grid_->IsPopupControl())) canvas->PaintFocusFrame(ARow.ContentBounds);
}

void TcxLookupGridPainter::DrawCell(TcxLookupGridCellViewInfo& ACell) {
  TcxCanvas* canvas = GetCanvas();
  if (ACell.EditViewInfo) {
    ACell.EditViewInfo->Paint(canvas);
    // Covers the rim that the layout left around the editor, so the cell's colour reaches up to
    // the grid lines.
    canvas->FillFrameBands(ACell.ContentBounds, ACell.EditViewInfo->BackgroundColor, 1);
  }
  canvas->FillFrameBands(ACell.Bounds, ViewInfo()->GetGridLineColor(), 1, ACell.Borders);
}
