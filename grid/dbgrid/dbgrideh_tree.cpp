// The tree of an in-memory table: the first visible column of every row starts with an
// indent of 18 pixels a level holding the connector lines and the node's button; a
// press on the button expands or collapses the node.
#include "grid/base/memtable.h"
#include "grid/base/toolctrls.h"
#include "grid/dbgrid/dbgrideh.h"
#include "grid/dbgrid/griddatalink.h"
#include "platform/core/owned.h"

#include <algorithm>

bool TCustomDBGridEh::MemTableShowsTree() { return memTable_ && memTable_->MemTableIsTreeList(); }

int TCustomDBGridEh::GetTreeIndent() {
  if (!MemTableShowsTree()) return 0;
  return std::max(0, TreeLevelWidthEh * memTable_->GetTreeNodeLevel());
}

void DrawMemTreeIndent(TCustomDBGridEh* Grid, TCanvas* Canvas, const TRect& C, bool LinesOnly, bool RowLines) {
  IMemTableEh* table = Grid->MemTable();
  const int level = table ? table->GetTreeNodeLevel() : 0;
  if (level < 1) return;
  const bool rowLines = RowLines && Grid->Options().Contains(dgRowLines);
  const bool parity = Grid->DefaultRowHeightEh() % 2 == 1 && Grid->TopRow() % 2 == 1;
  const bool rtl = Grid->UseRightToLeftAlignment();
  TCanvas* gridCanvas = Grid->Canvas();
  const TColor pen = gridCanvas->Pen()->Color();
  auto restorePen = Finally([&] { gridCanvas->Pen()->SetColor(pen); });
  TRect s(C.Left, C.Top, C.Left + TreeLevelWidthEh, C.Bottom);
  int extra = 0;
  // The grid's row line under a slot, painted over where the tree goes on below it.
  auto hideRowLine = [&] {
    gridCanvas->Pen()->SetColor(Canvas->Brush()->Color());
    const TPoint line[2] = {TPoint(s.Left, C.Bottom), TPoint(s.Right, C.Bottom)};
    Grid->DrawPolyline(line, 1);
    extra = 1;
  };
  auto drawElement = [&](int Kind) {
    TRect e = s;
    e.Bottom += extra;
    Canvas->FillRect(e);
    DrawTreeNodeElement(Canvas, e, Kind, parity, 1.0, 1.0, rtl);
  };
  if (rowLines) hideRowLine();
  for (int i = 1; i < level; ++i) {
    if (table->ParentHasNextSibling(i)) drawElement(11);
    else Canvas->FillRect(s);
    OffsetRect(s, TreeLevelWidthEh, 0);
    extra = 0;
    if (rowLines) {
      const int next = table->GetNextVisibleTreeNodeLevel();
      if (next < 0 || next > i) hideRowLine();
    }
  }
  const bool continues = table->ParentHasNextSibling(level);
  int kind;
  if (table->GetTreeNodeHasChildren()) kind = (table->GetTreeNodeExpanded() ? 0 : 4) + (continues ? 0 : 1);
  else kind = continues ? 8 : 9;
  if (!LinesOnly) drawElement(kind);
  else if (kind == 0 || kind == 4 || kind == 8) drawElement(11);
  if (rowLines) {
    // The indent ends in a light line that runs over the row lines above and below.
    gridCanvas->Pen()->SetColor(static_cast<TColor>(RGB(192, 192, 192)));
    const TPoint line[2] = {TPoint(s.Right - 1, C.Bottom), TPoint(s.Right - 1, C.Top - 2)};
    Grid->DrawPolyline(line, 1);
  }
}

void TCustomDBGridEh::PaintTreeNodeArea(int DataCol, int DataRow, const TRect& R, TGridDrawState State) {
  if (!MemTableShowsTree()) return;
  TCanvas* c = Canvas();
  TColor background = Color();
  if (style_ && IsCellSelected(DataCol, dataLink_->DataSet()->Bookmark()))
    style_->GetDataCellColors(this, DataCol + indicatorOffset_, DataRow + GetTopDataOffset(), DataCol, DataRow, State,
                              background, c->Font());
  const TColor brush = c->Brush()->Color();
  auto restore = Finally([&] { c->Brush()->SetColor(brush); });
  c->Brush()->SetColor(background);
  DrawMemTreeIndent(this, c, R, false, true);
}

bool TCustomDBGridEh::TreeNodeButtonClick(int X, int Y, bool TestOnly) {
  if (!MemTableShowsTree() || !dataLink_->Active()) return false;
  const TGridCoord cell = CellAtClientPoint(X, Y);
  const int dataCol = RawToDataColumn(cell.X);
  if (cell.Y < GetTopDataOffset() || cell.Y >= RowCount() || cell.X < indicatorOffset_ || dataCol >= columns_->Count())
    return false;
  if (!IsFirstVisibleRawColumn(cell.X)) return false;
  const TRect r = CellRect(cell.X, cell.Y);
  TDataSet* ds = dataLink_->DataSet();
  const int delta = cell.Y - Row();
  const int oldTop = TopRow();
  const int nodeRow = ds->RecNo() - 1 + delta;
  // The current record by its bookmark: a collapse above it changes its row number.
  const AnsiString saved = ds->Bookmark();
  int indent = 0;
  bool expanded = false;
  {
    if (delta != 0) memTable_->InstantReadEnter(nodeRow);
    auto leave = Finally([&] {
      if (delta != 0) memTable_->InstantReadLeave();
    });
    indent = GetTreeIndent();
    expanded = memTable_->GetTreeNodeExpanded();
  }
  const int x = UseRightToLeftAlignment() ? r.Right + r.Left - X : X;
  if (x < r.Left || x >= r.Left + indent) return false;
  if (TestOnly) return true;

  ds->DisableControls();
  BeginUpdateLock();
  recordMoveByGrid_ = true;
  {
    auto unlock = Finally([&] {
      recordMoveByGrid_ = false;
      EndUpdateLock();
    });
    // The data set's news reach the grid while it moves the record itself, so that the
    // view does not scroll to it.
    auto enable = Finally([&] { ds->EnableControls(); });
    // The node's own slot is its button; an ancestor's slot only takes the press.
    const int target =
        x >= r.Left + indent - TreeLevelWidthEh ? memTable_->SetTreeNodeExpanded(nodeRow, !expanded) : -1;
    if (target < 1 || target == ds->RecNo()) {
      const int back = memTable_->GetRecNoOfBookmark(saved);
      if (back >= 0) memTable_->SetCurRowNum(back);
    } else {
      ds->SetRecNo(target);
    }
  }
  SetTopRowClamped(oldTop, false);
  Invalidate();
  UpdateVertScrollBar();
  return true;
}
