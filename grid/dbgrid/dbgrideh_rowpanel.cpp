// Row panel mode: the grid shows one wide cell per record in which the columns stand on
// lines, each at its line position and over its own number of lines.
#include "grid/dbgrid/dbgrideh.h"
#include "grid/dbgrid/griddatalink.h"

#include <algorithm>
#include <vector>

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

int TGridRowPanelEh::Width() const { return grid_->RowPanelWidth(); }
int TGridRowPanelEh::Height() const { return grid_->RowPanelHeight(); }

void TCustomDBGridEh::LayoutRowPanel() {
  const int lh = CalcTitleLineHeight();
  const int step = lh + GridLineWidth();
  std::vector<int> nextFree(1, 0);
  int width = 0, height = 0;
  for (int i = 0; i < columns_->Count(); ++i) {
    TColumnEh* c = columns_->GetColumn(i);
    const int p = c->InRowLinePos(), h = c->InRowLineHeight();
    if (static_cast<int>(nextFree.size()) < p + h) nextFree.resize(p + h, 0);
    int x = 0;
    for (int l = p; l < p + h; ++l) x = std::max(x, nextFree[l]);
    int w = c->Visible() ? c->Width() : 0;
    c->DataPlacementLeft = x;
    if (x == 0) {
      w += groupIndent_;
      c->DataPlacementLeft = groupIndent_;
    }
    c->TitlePlacement = TRect(x, p * step, x + w, p * step + h * step - 1);
    c->DataPlacementWidth = c->Visible() ? c->Width() : 0;
    for (int l = p; l < p + h; ++l) nextFree[l] = c->Visible() ? x + w + GridLineWidth() : x;
    if (c->Visible()) {
      width = std::max(width, x + w);
      height = std::max(height, c->TitlePlacement.Bottom);
    }
  }
  rowPanelWidth_ = width;
  rowPanelHeight_ = std::max(height, lh);
}

void TCustomDBGridEh::PaintRowPanelTitleCell(int ACol, int ARow, TCellTypeEh CellType, TGridDrawState State,
                                            const TRect& ARect, int, int AreaRow) {
  TCanvas* c = Canvas();
  c->Brush()->SetColor(columnDefValues_->Title()->Color());
  c->FillRect(ARect);
  const TColor dark = LineColors()->DarkLineColor();
  for (int i = 0; i < columns_->Count(); ++i) {
    TColumnEh* col = columns_->GetColumn(i);
    if (!col->Visible()) continue;
    TRect r = col->TitlePlacement;
    OffsetRect(r, ARect.Left, ARect.Top);
    PaintTitleCell(ACol, ARow, CellType, State - TGridDrawState{gdSelected, gdFocused}, r, i, AreaRow);
    c->Pen()->SetColor(dark);
    if (r.Bottom < ARect.Bottom) {
      c->MoveTo(r.Left, r.Bottom);
      c->LineTo(r.Right + 1, r.Bottom);
    }
    if (r.Right < ARect.Right) {
      c->MoveTo(r.Right, r.Top);
      c->LineTo(r.Right, r.Bottom + 1);
    }
  }
}

void TCustomDBGridEh::PaintRowPanelDataCell(int ACol, int ARow, TCellTypeEh CellType, TGridDrawState State,
                                           const TRect& ARect, int, int AreaRow) {
  TCanvas* c = Canvas();
  c->Brush()->SetColor(Color());
  c->FillRect(ARect);
  const TColor line = LineColors()->LightLineColor();
  const int current = GetCurrentColumnIndex();
  for (int i = 0; i < columns_->Count(); ++i) {
    TColumnEh* col = columns_->GetColumn(i);
    if (!col->Visible()) continue;
    const int left = ARect.Left + col->DataPlacementLeft;
    TRect r(left, ARect.Top + col->TitlePlacement.Top, left + col->DataPlacementWidth,
            ARect.Top + col->TitlePlacement.Bottom);
    TGridDrawState s = State;
    if (i != current) s = s - TGridDrawState{gdFocused};
    PaintDataCell(ACol, ARow, CellType, s, r, i, AreaRow);
    c->Pen()->SetColor(line);
    if (r.Bottom < ARect.Bottom) {
      c->MoveTo(r.Left, r.Bottom);
      c->LineTo(r.Right + 1, r.Bottom);
    }
    if (r.Right < ARect.Right) {
      c->MoveTo(r.Right, r.Top);
      c->LineTo(r.Right, r.Bottom + 1);
    }
  }
}
