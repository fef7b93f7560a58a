// Row panel mode: the grid shows one wide cell per record in which the columns stand on
// lines, each at its line position and over its own number of lines. The title row and
// the footer rows show the same arrangement. This file places the columns, orders them
// by their place, paints the panels, keeps the current column of the panel in view,
// finds columns under a point and the sizing lines of the title panel, and places the
// cell editor inside the panel; the keys between panel columns are here too.
#include "grid/base/inplaceedit.h"
#include "grid/base/toolctrls.h"
#include "grid/dbgrid/dbgrideh.h"
#include "grid/dbgrid/griddatalink.h"
#include "grid/services/dbgridehgrouping.h"
#include "platform/core/owned.h"

#include <algorithm>
#include <cmath>
#include <vector>

// ---------------------------------------------------------------------------------
// The settings object

void TGridRowPanelEh::SetActive(bool Value) {
  if (Value == active_) return;
  active_ = Value;
  if (Value && grid_->ColCount() > grid_->IndicatorOffset()) grid_->SetCol(grid_->IndicatorOffset());
  grid_->LayoutChanged();
}

void TGridRowPanelEh::Assign(TPersistent* Source) {
  if (auto* s = dynamic_cast<TGridRowPanelEh*>(Source)) {
    SetActive(s->Active());
    return;
  }
  TPersistent::Assign(Source);
}

void TDBGridEh::SetRowPanel(TGridRowPanelEh* Value) {
  if (!Value && IsLoading()) RowPanel()->SetActive(true);
  else RowPanel()->Assign(Value);
}

// ---------------------------------------------------------------------------------
// Placement of the columns

void TDBGridColumnsEh::LayoutRowPanel() {
  TCustomDBGridEh* g = grid_;
  if (!g) return;
  const int lh = g->CalcTitleLineHeight();
  const int lw = g->GridLineWidth();
  const int step = lh + lw;
  // Where each line continues, growing as columns reach further lines.
  std::vector<int> nextFree(1, 0);
  int width = 0, height = 0;
  for (int i = 0; i < Count(); ++i) {
    TColumnEh* c = GetColumn(i);
    const int p = c->InRowLinePos(), h = c->InRowLineHeight();
    if (static_cast<int>(nextFree.size()) < p + h) nextFree.resize(static_cast<size_t>(p + h), 0);
    int x = 0;
    for (int l = p; l < p + h; ++l) x = std::max(x, nextFree[static_cast<size_t>(l)]);
    const bool visible = c->Visible();
    int w = visible ? c->Width() : 0;
    c->DataPlacementLeft = x;
    c->DataPlacementWidth = w;
    if (x == 0) {
      // The title of a column at the panel's left edge covers the group indent; its
      // data starts after it.
      w += g->groupIndent_;
      c->DataPlacementLeft = g->groupIndent_;
    }
    c->TitlePlacement = TRect(x, p * step, x + w, p * step + h * step - 1);
    // A hidden column still raises the lines it spans to the greatest of them.
    for (int l = p; l < p + h; ++l) nextFree[static_cast<size_t>(l)] = visible ? x + w + lw : x;
    if (visible) {
      width = std::max(width, c->TitlePlacement.Right);
      height = std::max(height, c->TitlePlacement.Bottom);
    }
  }
  g->rowPanelWidth_ = width;
  g->rowPanelHeight_ = std::max(height, lh);
}

void TDBGridColumnsEh::ScaleRowPanelWidths(int OldExtent, int NewExtent) {
  if (!grid_ || OldExtent <= 0) return;
  const int lw = grid_->GridLineWidth();
  const double k = static_cast<double>(NewExtent) / OldExtent;
  {
    BeginUpdate();
    auto done = Finally([&] { EndUpdate(); });
    // Both edges of a column move in proportion; the width is what lies between them.
    for (int i = 0; i < Count(); ++i) {
      TColumnEh* c = GetColumn(i);
      const int x = c->TitlePlacement.Left;
      const int w =
          static_cast<int>(std::nearbyint((c->Width() + x + lw) * k)) - static_cast<int>(std::nearbyint(x * k)) - lw;
      if (w != c->Width()) c->SetWidth(w);
    }
  }
  LayoutRowPanel();
}

void TCustomDBGridEh::SortColumnsByPanelPosition() {
  if (!rowPanel_->Active()) return;
  std::vector<TColumnEh*> order;
  for (int i = 0; i < columns_->Count(); ++i) order.push_back(columns_->GetColumn(i));
  std::stable_sort(order.begin(), order.end(), [](TColumnEh* a, TColumnEh* b) {
    const TRect &ra = a->TitlePlacement, &rb = b->TitlePlacement;
    if (ra.Left != rb.Left) return ra.Left < rb.Left;
    if (ra.Top != rb.Top) return ra.Top < rb.Top;
    return !a->Visible() && b->Visible();
  });
  TColumnEh* current = rowPanelColumnIndex_ >= 0 && rowPanelColumnIndex_ < columns_->Count()
                           ? columns_->GetColumn(rowPanelColumnIndex_)
                           : nullptr;
  {
    columns_->BeginUpdate();
    auto done = Finally([&] { columns_->EndUpdate(); });
    for (size_t i = 0; i < order.size(); ++i) order[i]->SetIndex(static_cast<int>(i));
  }
  // The current column stays the same column under its new index.
  if (current) rowPanelColumnIndex_ = current->Index();
}

// ---------------------------------------------------------------------------------
// Painting

namespace {

// The lines after a column's place: below it and right of it, where the panel goes on.
void DrawPanelColumnLines(TCanvas* Canvas, const TRect& R, const TRect& Cell, TColor Color) {
  Canvas->Pen()->SetColor(Color);
  if (R.Bottom < Cell.Bottom) {
    Canvas->MoveTo(R.Left, R.Bottom);
    Canvas->LineTo(R.Right + 1, R.Bottom);
  }
  if (R.Right < Cell.Right) {
    Canvas->MoveTo(R.Right, R.Top);
    Canvas->LineTo(R.Right, R.Bottom + 1);
  }
}

// Fills a title or footer panel and paints each visible column at its title place.
template <class PaintColumn>
void PaintPanelPlaces(TCanvas* Canvas, TDBGridColumnsEh* Columns, const TRect& Cell, TColor Fill, TColor Line,
                      PaintColumn Paint) {
  Canvas->Brush()->SetColor(Fill);
  Canvas->FillRect(Cell);
  for (int i = 0; i < Columns->Count(); ++i) {
    TColumnEh* col = Columns->GetColumn(i);
    if (!col->Visible()) continue;
    TRect r = col->TitlePlacement;
    OffsetRect(r, Cell.Left, Cell.Top);
    Paint(col, r);
    DrawPanelColumnLines(Canvas, r, Cell, Line);
  }
}

}  // namespace

// The state a panel column is painted in: the cell's state with the focus, selection and
// hot tracking of this column alone.
TGridDrawState PanelColumnState(TCustomDBGridEh* Grid, TGridDrawState State, int ARow, TColumnEh* Column) {
  TGridDrawState s = State - TGridDrawState{gdSelected, gdFocused, gdHotTrack};
  const bool currentRow = ARow == Grid->Row();
  const bool current = Column->Index() == Grid->GetCurrentColumnIndex();
  if (Grid->HasInputFocus() && currentRow && (current || Grid->Options().Contains(dgRowSelect))) s.Include(gdFocused);
  if (currentRow && current) s.Include(gdSelected);
  const TGridCoord hot = Grid->HotCell();
  if (hot.Y == ARow && hot.X == Grid->IndicatorOffset()) {
    const TPoint p(Grid->HotCellOffset().X + Grid->LeftColOffset(), Grid->HotCellOffset().Y);
    if (Grid->PanelColumnAtPoint(p, ARow < Grid->GetTopDataOffset()) == Column) s.Include(gdHotTrack);
  }
  return s;
}

void TCustomDBGridEh::PaintRowPanelTitleCell(int ACol, int ARow, TCellTypeEh CellType, TGridDrawState State,
                                             const TRect& ARect, int, int AreaRow) {
  PaintPanelPlaces(Canvas(), columns_, ARect, columnDefValues_->Title()->Color(), LineColors()->DarkLineColor(),
                   [&](TColumnEh* col, const TRect& r) {
                     PaintTitleCell(ACol, ARow, CellType, PanelColumnState(this, State, ARow, col), r, col->Index(),
                                    AreaRow);
                   });
}

void TCustomDBGridEh::PaintRowPanelDataCell(int ACol, int ARow, TCellTypeEh CellType, TGridDrawState State,
                                            const TRect& ARect, int, int AreaRow) {
  TCanvas* c = Canvas();
  TRect cell = ARect;
  TRect fill = ARect;
  if (GroupingActive() && memTable_ && dataGrouping_->Tree()->FlatNodeCount() > 0) {
    if (TGroupDataTreeNodeEh* node = dataGrouping_->Tree()->GetFlatNode(AreaRow)) {
      if (node->IsGroup()) {
        if (visibleColumns_->Count() > 0) PaintGroupRow(visibleColumns_->Items(0), ARow, ARect, State, AreaRow);
        return;
      }
      PaintGroupIndent(ARect, AreaRow, node->Level());
      --cell.Bottom;
      fill = cell;
      fill.Left += groupIndent_;
    }
  }
  c->Brush()->SetColor(Color());
  c->FillRect(fill);
  const int lh = CalcTitleLineHeight();
  const TColor light = LineColors()->LightLineColor();
  // A panel of several lines draws its inner lines paler, except on the current row.
  const TColor line = ARow == Row() || (lh > 0 && rowPanelHeight_ / lh <= 1) ? light : BlendColors(light, clWindow, 66);
  for (int i = 0; i < columns_->Count(); ++i) {
    TColumnEh* col = columns_->GetColumn(i);
    if (!col->Visible()) continue;
    const int left = cell.Left + col->DataPlacementLeft;
    const TRect r(left, cell.Top + col->TitlePlacement.Top, left + col->DataPlacementWidth,
                  cell.Top + col->TitlePlacement.Bottom);
    PaintDataCell(ACol, ARow, CellType, PanelColumnState(this, State, ARow, col), r, i, AreaRow);
    DrawPanelColumnLines(c, r, cell, line);
  }
}

void TCustomDBGridEh::PaintRowPanelFooterCell(int ACol, int ARow, TCellTypeEh CellType, TGridDrawState State,
                                              const TRect& ARect, int, int AreaRow) {
  PaintPanelPlaces(
      Canvas(), columns_, ARect, Color(), LineColors()->LightLineColor(),
      [&](TColumnEh* col, const TRect& r) { PaintFooterCell(ACol, ARow, CellType, State, r, AreaRow, col->Index()); });
}

// ---------------------------------------------------------------------------------
// The current column inside the panel

void TCustomDBGridEh::SetRowPanelColumnIndex(int Index) {
  if (Index == rowPanelColumnIndex_) return;
  ScrollRowPanelColumnIntoView(Index);
  rowPanelColumnIndex_ = Index;
  // A run of Up and Down starts again from the column made current here.
  columns_->VertNavAnchor = nullptr;
  UpdateEditor();
  if (HandleAllocated()) InvalidateRow(Row());
}

void TCustomDBGridEh::ScrollRowPanelColumnIntoView(int Index) {
  if (!HandleAllocated() || Index < 0 || Index >= columns_->Count()) return;
  TColumnEh* c = columns_->GetColumn(Index);
  const int x = c->DataPlacementLeft, w = c->DataPlacementWidth;
  const int right = x + w + (options_.Contains(dgColLines) ? GridLineWidth() : 0);
  // The page is what the panel shows right of the indicator now; the grid's own vertical
  // scroll bar may have narrowed it since the extents were last counted.
  TGridDrawInfoEh info;
  ComputeLayoutInfo(info);
  const int page = std::max(0, info.Horz.ScrollAreaEnd - info.Horz.FixedBoundary);
  if (right > HorzPosition() + page) {
    const int target = page < w ? x : right - page;
    ScrollByPixels(target - HorzPosition(), 0);
  }
  if (x < HorzPosition()) ScrollByPixels(x - HorzPosition(), 0);
}

// ---------------------------------------------------------------------------------
// Columns under a point

TColumnEh* TCustomDBGridEh::PanelColumnAtPoint(TPoint P, bool InTitle) {
  if (UseRightToLeftAlignment()) P.X = rowPanelWidth_ - P.X;
  const int lw = GridLineWidth();
  for (int i = 0; i < columns_->Count(); ++i) {
    TColumnEh* c = columns_->GetColumn(i);
    // A hidden column has no place a point could be on.
    if (!c->Visible()) continue;
    const TRect& t = c->TitlePlacement;
    TRect r = InTitle ? t : TRect(c->DataPlacementLeft, t.Top, c->DataPlacementLeft + c->DataPlacementWidth, t.Bottom);
    if (options_.Contains(dgColLines)) r.Right += lw;
    if (options_.Contains(dgRowLines)) r.Bottom += lw;
    if (P.X >= r.Left && P.X <= r.Right && P.Y >= r.Top && P.Y <= r.Bottom) return c;
  }
  return nullptr;
}

TColumnEh* TCustomDBGridEh::RowPanelColumnAtPos(TPoint P, TRect& R, bool WithLines) {
  R = TRect();
  const int lw = GridLineWidth();
  for (int i = 0; i < columns_->Count(); ++i) {
    TColumnEh* c = columns_->GetColumn(i);
    if (!c->Visible()) continue;
    R = c->TitlePlacement;
    if (WithLines && options_.Contains(dgColLines)) R.Right += lw;
    if (WithLines && options_.Contains(dgRowLines)) R.Bottom += lw;
    if (P.X >= R.Left && P.X <= R.Right && P.Y >= R.Top && P.Y <= R.Bottom) return c;
  }
  return nullptr;
}

TPoint TCustomDBGridEh::RowPanelPointOf(int X, int Y, int ARow) {
  const TRect cell = CellRect(indicatorOffset_, ARow);
  if (UseRightToLeftAlignment()) return TPoint(rowPanelWidth_ + X - cell.Right - LeftColOffset(), Y - cell.Top);
  return TPoint(X - cell.Left + LeftColOffset(), Y - cell.Top);
}

TColumnEh* TCustomDBGridEh::ColumnAtPoint(int X, int Y, TGridCoord Cell) {
  if (Cell.X < indicatorOffset_ || Cell.Y < 0) return nullptr;
  // Titles, filter cells and footers have the columns at their title places.
  const bool titlePlaces = Cell.Y < GetTopDataOffset() || Cell.Y >= RowCount();
  if (rowPanel_->Active()) return PanelColumnAtPoint(RowPanelPointOf(X, Y, Cell.Y), titlePlaces);
  const int i = RawToDataColumn(Cell.X);
  return i < columns_->Count() ? columns_->GetColumn(i) : nullptr;
}

TRect TCustomDBGridEh::RowPanelColumnRect(TColumnEh* Column, int ARow, bool Data) {
  const TRect cell = CellRect(indicatorOffset_, ARow);
  const TRect& t = Column->TitlePlacement;
  const int l = Data ? Column->DataPlacementLeft : t.Left;
  const int w = Data ? Column->DataPlacementWidth : t.Width();
  if (UseRightToLeftAlignment()) {
    const int right = cell.Right + LeftColOffset() - l;
    return TRect(right - w, cell.Top + t.Top, right, cell.Top + t.Bottom);
  }
  const int left = cell.Left - LeftColOffset() + l;
  return TRect(left, cell.Top + t.Top, left + w, cell.Top + t.Bottom);
}

// ---------------------------------------------------------------------------------
// Sizing lines of the title panel

TGridOptionsEh TCustomDBGridEh::GetSizingOptions() {
  if (!IsDesigning()) return TCustomGridEh::Options();
  TGridOptionsEh o{goColSizing};
  if (columns_->IsCustomized()) o.Include(goColMoving);
  if (rowPanel_->Active()) o.Include(goRowSizing);
  return o;
}

void TCustomDBGridEh::DetectRowPanelSizingLine(int X, int Y, TGridStateEh& State, int& Index, int& Pos, int& Ofs,
                                               const TGridDrawInfoEh& Info) {
  const TGridCoord cell = CellAtPoint(X, Y, Info);
  if (cell.X < 0 || cell.Y != 0) return;
  TRect c = CellRect(indicatorOffset_, 0);
  if (UseRightToLeftAlignment()) {
    const int w = ClientWidth();
    c = TRect(w - c.Right, c.Top, w - c.Left, c.Bottom);
    X = w - X;
  }
  const TGridOptionsEh opts = GetSizingOptions();
  for (int i = 0; i < columns_->Count(); ++i) {
    TColumnEh* col = columns_->GetColumn(i);
    if (!col->Visible()) continue;
    TRect r = col->TitlePlacement;
    OffsetRect(r, c.Left - LeftColOffset(), c.Top);
    auto found = [&](TGridStateEh S, int Edge, int P) {
      State = S;
      Pos = Edge;
      Ofs = Edge - P;
      Index = i;
    };
    // The right edge is looked at before the bottom edge.
    if (opts.Contains(goColSizing) && r.Top <= Y && Y <= r.Bottom && r.Right - 3 <= X && X <= r.Right + 3) {
      found(gsColSizing, r.Right, X);
      return;
    }
    if (opts.Contains(goRowSizing) && r.Left <= X && X <= r.Right && r.Bottom - 3 <= Y && Y <= r.Bottom + 3) {
      found(gsRowSizing, r.Bottom, Y);
      return;
    }
  }
}

void TCustomDBGridEh::SizingLineRange(const TGridDrawInfoEh& Info, int& From, int& To) {
  const int i = SizingIndex();
  if (rowPanel_->Active() && mouseDownShift_.Contains(ssShift) && i >= 0 && i < columns_->Count()) {
    // With Shift only the sized column changes, and the line shows just that column.
    const TRect& t = columns_->GetColumn(i)->TitlePlacement;
    const TRect cell = CellRect(indicatorOffset_, 0);
    if (GridState() == gsRowSizing) {
      From = cell.Left + t.Left - LeftColOffset();
      To = From + t.Width();
      return;
    }
    if (GridState() == gsColSizing) {
      From = cell.Top + t.Top;
      To = From + t.Height();
      return;
    }
  }
  TCustomGridEh::SizingLineRange(Info, From, To);
}

bool TCustomDBGridEh::IsRowPanelTitlePoint(int X, int Y) {
  const TGridCoord cell = CellAtClientPoint(X, Y);
  if (cell.X < 0 || cell.Y < 0 || !rowPanel_->Active()) return false;
  int areaCol = 0, areaRow = 0;
  const TCellTypeEh type = GetCellType(cell.X, cell.Y, areaCol, areaRow);
  return type.ColPart == TCellTypeEh::ColPartData && type.RowPart == TCellTypeEh::RowPartTitle;
}

// ---------------------------------------------------------------------------------
// Pixel scrolling: the panel scrolls sideways by pixels, never by its single column

bool TCustomDBGridEh::HorzPixelScrolling() {
  if (horzScrollBar_) return horzScrollBar_->SmoothStep() || rowPanel_->Active();
  return TCustomGridEh::HorzPixelScrolling();
}

bool TCustomDBGridEh::VertPixelScrolling() {
  if (vertScrollBar_) return vertScrollBar_->SmoothStep();
  return TCustomGridEh::VertPixelScrolling();
}

// ---------------------------------------------------------------------------------
// The cell editor inside the panel

TRect TCustomDBGridEh::RowPanelEditorRect(int ACol, int ARow) {
  const int i = GetCurrentColumnIndex();
  if (!rowPanel_->Active() || i < 0 || i >= columns_->Count()) return TCustomGridEh::EditorCellRect(ACol, ARow);
  TColumnEh* c = columns_->GetColumn(i);
  TRect r = RowPanelColumnRect(c, ARow, true);
  if (rowDetailPanel_->Active() && IsFirstVisibleColumn(c) && r.Width() > 18) {
    // The detail panel's expand sign keeps its strip.
    if (UseRightToLeftAlignment()) r.Right -= 18;
    else r.Left += 18;
  }
  return r;
}

void TCustomDBGridEh::ShowEditor() {
  if (rowPanel_->Active()) ScrollRowPanelColumnIntoView(GetCurrentColumnIndex());
  TCustomGridEh::ShowEditor();
}

void TCustomDBGridEh::HideEditor() {
  TCustomGridEh::HideEditor();
  if (!rowPanel_->Active()) return;
  if (HandleAllocated()) InvalidateCell(Col(), Row());
  rowPanelEditorCol_ = rowPanelEditorRow_ = -1;
}

void TCustomDBGridEh::UpdateEditor() {
  if (!rowPanel_->Active()) {
    TCustomGridEh::UpdateEditor();
    return;
  }
  if (!EditorMayShow()) return;
  const bool created = EnsureInplaceEditor();
  const int col = GetCurrentColumnIndex();
  if (created || inplaceCol_ == -1 || col != rowPanelEditorCol_ || Row() != rowPanelEditorRow_) {
    // A hidden editor, another panel column or another record: the editor is loaded anew.
    if (!created) HideInplaceEditor();
    rowPanelEditorCol_ = col;
    rowPanelEditorRow_ = Row();
    inplaceCol_ = Col();
    inplaceRow_ = Row();
    InplaceEditor()->LoadCellContents();
    SetCanEditModify(InplaceEditor()->CellMaxLength() != -1);
    InplaceEditor()->SelectAll();
  }
  if (EditorMayShow()) InplaceEditor()->MoveToRect(EditorCellRect(Col(), Row()));
}

void TCustomDBGridEh::CommitEditorText() {
  if (!rowPanel_->Active()) {
    TCustomGridEh::CommitEditorText();
    return;
  }
  if (InplaceEditor() && rowPanelEditorCol_ >= 0 && rowPanelEditorRow_ >= 0)
    SetEditorText(rowPanelEditorCol_, rowPanelEditorRow_, InplaceEditor()->Text());
}

// ---------------------------------------------------------------------------------
// Keys between the panel's columns

void TCustomDBGridEh::RowPanelHorzKeyDown(bool Forward) {
  const int cur = GetCurrentColumnIndex();
  if (cur < 0 || cur >= columns_->Count()) return;
  TColumnEh* from = columns_->GetColumn(cur);
  TColumnEh* next = columns_->NextRowPanelColumn(from, Forward, false, false);
  if (next != from) MoveToColumn(next->Index(), 0, false);
}

void TCustomDBGridEh::RowPanelVertKeyDown(bool Down, TShiftState Shift) {
  const int cur = GetCurrentColumnIndex();
  if (cur < 0 || cur >= columns_->Count() || !dataLink_->Active()) return;
  TDBGridColumnsEh* cols = columns_;
  TColumnEh* start = cols->GetColumn(cur);
  // The whole run of Up and Down keeps to the columns under the one it started from.
  TColumnEh* anchor = cols->VertNavAnchor ? cols->VertNavAnchor : start;
  cols->VertNavAnchor = anchor;
  auto restore = Finally([&] { cols->VertNavAnchor = anchor; });
  TColumnEh* next = cols->NextVertColumn(start, Down);
  if (next != start) {
    SetCurrentColumnIndex(next->Index());
    return;
  }
  TDataSet* ds = dataLink_->DataSet();
  if (Down ? ds->Eof() : ds->Bof()) return;
  // Past the panel's edge: the other edge of the next or previous record.
  TColumnEh* edge = Down ? cols->TopmostColumn(start) : cols->BottommostColumn(start);
  SetCurrentColumnIndex(edge->Index());
  if (Down) {
    recordMoveByGrid_ = true;
    auto moved = Finally([this] { recordMoveByGrid_ = false; });
    NextRecordStep(true, Shift);
  } else {
    PriorRecordStep(true, Shift);
  }
  if (Down ? ds->Eof() : ds->Bof()) SetCurrentColumnIndex(start->Index());
}
