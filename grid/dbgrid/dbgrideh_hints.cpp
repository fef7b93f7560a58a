// Hints and tool tips: a title's hint with the usual delay, and, at once, the whole text
// of a title, data or footer cell that does not fit, in a hint window laid exactly over
// the cell's text and drawn in the cell's own font.
#include "grid/dbgrid/dbgrideh.h"
#include "grid/dbgrid/griddatalink.h"
#include "platform/core/owned.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/imglist.h"
#include "platform/win/winuser.h"

namespace {

// Where a tool tip goes so that its text lies over the cell's text.
TPoint ToolTipOrigin(TAlignment Alignment, const TRect& R, int CellEnd, int TextWidth, bool Flat) {
  // The tip's window starts a pixel above the cell, or two in a flat grid, so that its own border
  // falls outside the text.
  const int k = Flat ? 2 : 1;
  switch (Alignment) {
    // The tip's text ends 6 pixels before the cell's end. With CellEnd 200 and a text 80 wide, X
    // is 200 - 80 - 6 = 114. A longer text grows to the left.
    case taRightJustify: return TPoint(CellEnd - TextWidth - 6, R.Top - k);
    // The middle of the text is put near the middle of the cell. With R.Left 100, CellEnd 200 and
    // a text 150 wide, X is 200 + 75 - 150 - 48 - 5 = 72, so the text's middle lies at 147 and it
    // overhangs the cell on both sides.
    case taCenter: return TPoint(CellEnd + TextWidth / 2 - TextWidth - (CellEnd - R.Left - 4) / 2 - 5, R.Top - k);
    default: return TPoint(R.Left - 1, R.Top - k);
  }
}

}  // namespace

// Image and check box cells draw no text, so their text comes from the pick list, at the position
// of the field's text in the key list or at the check box state. Other columns give their display
// text, and a column without a field gives an empty string.
AnsiString TCustomDBGridEh::HintTextOfCell(TColumnEh* Column) {
  const TColumnKindEh kind = Column->GetColumnType();
  if (kind == ckImageList || kind == ckCheckBox) {
    int index = -1;
    if (kind == ckImageList) index = Column->Field() ? Column->KeyList()->IndexOf(Column->Field()->Text()) : -1;
    else index = Column->GetCheckboxState();
    // The pick list may be shorter than the key list: key position 3 with three picks has no text
    // and gives an empty string.
    if (index >= 0 && index < Column->PickList()->Count()) return Column->PickList()->Strings(index);
    return AnsiString();
  }
  return Column->Field() ? Column->GetDisplayText() : AnsiString();
}

// Reads the active record, so the caller must have selected the record of the hinted row, as
// CMHintShow does. Positions in Params are client coordinates, which the caller turns into screen
// ones. An empty HintStr on return means that the cell already shows its whole text.
void TCustomDBGridEh::DefaultDataHint(TPoint CursorPos, TGridCoord Cell, TDBGridEhDataHintParams& Params,
                                      TColumnEh* Column) {
  AnsiString text = HintTextOfCell(Column);
  TRect r = Params.CursorRect;
  // The end of the whole column, which may lie to the right of r.Right when less of the cell is
  // given. Taken before r.Left moves past the indent and the image, as it is measured from the
  // cell's own left edge.
  int cellEnd = Column->Width() + r.Left;
  if (Column->AlwaysShowEditButton()) cellEnd -= Column->EditButtonsWidth();
  if (r.Right > cellEnd) r.Right = cellEnd;
  // Over the edit buttons there is no tool tip.
  if (CursorPos.X > r.Right) text.clear();
  if (IsFirstVisibleColumn(Column)) r.Left += GetTreeIndent() + (rowDetailPanel_->Active() ? 18 : 0);
  if (Column->ImageList() && Column->ShowImageAndText()) r.Left += Column->ImageList()->Width() + 5;
  const TColumnKindEh kind = Column->GetColumnType();
  TAlignment alignment = kind == ckImageList || kind == ckCheckBox ? taLeftJustify : Column->Alignment();
  const bool wrap = Column->WordWrap() && Column->HasRoomForWrap(r.Height());

  // CMHintShow puts the hint font in workFont_ for the event handlers. The default tip replaces it
  // with the column's font, since it has to look like the cell.
  workFont_->Assign(Column->Font());
  TColCellParamsEh* p = cellParams_;
  Column->FillColCellParams(p);
  p->Background = Canvas()->Brush()->Color();
  p->Font = workFont_;
  p->State = TGridDrawState();
  p->Alignment = alignment;
  p->Text = text;
  p->Col = Cell.X;
  p->Row = Cell.Y;
  // The grid's parameters are asked for first and the column's second, so the column has the last
  // word. Text, alignment and font are used only after both.
  GetCellParams(Column, workFont_, p->Background, p->State);
  Column->GetCellParams(false, p);
  text = p->Text;
  alignment = p->Alignment;
  // Must follow the calls above: they may change workFont_, and both measurements below use the
  // canvas font.
  Canvas()->Font()->Assign(workFont_);

  // Stays false for image and check box cells, whose text is not visible in the cell however wide
  // it is.
  bool fits = false;
  if (kind != ckImageList && kind != ckCheckBox) {
    const int margin = wrap ? 2 : 0;
    const TSize sz = MeasureGridText(Canvas(), text, r, wrap, margin, UseRightToLeftReading() ? DT_RTLREADING : 0);
    // Without wrapping, a cell 100 pixels wide holds text up to 98. With wrapping the margin is 2
    // and the limit is 96.
    fits = sz.cx <= r.Width() - margin - 2 && sz.cy <= r.Height() - TitleTextMargin() + 1;
  }
  // Right-aligned text can be narrow enough and still be cut at its right end. With cellEnd 200
  // and r.Right 190, 190 is below 198, so the tip is given although the width fits.
  if (fits && (alignment != taRightJustify || r.Right >= cellEnd - 2)) {
    Params.HintStr.clear();
    return;
  }
  Params.HintStr = text;
  Params.CursorRect = r;
  TPoint pos = ToolTipOrigin(alignment, r, cellEnd, Canvas()->TextWidth(text), Flat());
  if (Column->UseRightToLeftAlignment()) pos.X = ClientWidth() - pos.X;
  Params.HintPos = pos;
  // The same width the wrapped text had in the fit test, so the tip breaks its lines about where
  // the cell does.
  if (wrap) Params.HintMaxWidth = r.Width() - 4;
}

void TCustomDBGridEh::CMHintShowPause(TMessage& Message) {
  auto& m = static_cast<TCMHintShowPause&>(Message);
  if (!m.Pause()) return;
  const TPoint p = HitTest();
  const TGridCoord cell = CellAtClientPoint(p.X, p.Y);
  TColumnEh* column = ColumnAtPoint(p.X, p.Y, cell);
  if (!column) return;
  const TRect r = CellRect(cell.X, cell.Y);
  const TPoint inCell(p.X - r.Left, p.Y - r.Top);
  bool processed = false;
  // Handlers are offered the usual delay as a starting value. What they put there counts only if
  // they also set processed; otherwise the choice below overwrites it.
  int pause = Application->HintPause();
  if (OnHintShowPause) OnHintShowPause(this, p, cell, inCell, column, pause, processed);
  auto* own = dynamic_cast<TDBGridColumnEh*>(column);
  if (!processed && own && own->OnHintShowPause) own->OnHintShowPause(this, p, cell, inCell, column, pause, processed);
  if (!processed) {
    const int top = GetTopDataOffset();
    bool atOnce = false;
    // Footer rows follow the data rows, so they must be tested before the data branch, which would
    // accept them too. With RowCount 10, cell.Y 11 is footer row 1. A title with a hint of its own
    // keeps the usual delay.
    if (cell.Y >= RowCount() && footerRowCount_ > 0) atOnce = column->FooterForRow(cell.Y - RowCount())->ToolTips();
    else if (cell.Y >= top) atOnce = dataLink_->Active() && column->ToolTips();
    else if (cell.Y == TitleRowCount() - 1) atOnce = column->Title()->ToolTips() && column->Title()->Hint().empty();
    pause = atOnce ? 0 : Application->HintPause();
  }
  *m.Pause() = pause;
}

// The inherited handling comes first, and a nonzero Result from it ends the matter. The title's
// own hint goes before tool tips. Each early return leaves the hint as it has been filled so far,
// in the usual hint window.
void TCustomDBGridEh::CMHintShow(TMessage& Message) {
  TCustomGridEh::Dispatch(Message);
  THintInfo* info = static_cast<TCMHintShow&>(Message).HintInfo();
  if (Message.Result != 0 || !info) return;
  const TPoint p = HitTest();
  const TGridCoord cell = CellAtClientPoint(p.X, p.Y);
  TColumnEh* column = ColumnAtPoint(p.X, p.Y, cell);
  if (!column) return;
  const int dataCol = column->Index();
  TColumnTitleEh* title = column->Title();
  const int top = GetTopDataOffset();
  // In row panel mode a hint belongs to the column's place in the panel.
  const TRect place = rowPanel_->Active() ? RowPanelColumnRect(column, cell.Y, cell.Y >= top && cell.Y < RowCount())
                                          : CellRect(cell.X, cell.Y);
  const bool titleRow = cell.Y == TitleRowCount() - 1;
  if (titleRow && !title->Hint().empty()) {
    // A hint may hold a short and a long part split by a bar: "Name|Customer name" shows "Name".
    info->HintStr = GetShortHint(title->Hint());
    info->CursorRect = place;
    return;
  }
  // GetKeyState is negative while the key is held. Ctrl or a captured mouse holds back the tool
  // tips, but not the title's hint above.
  if (MouseCapture() || GetKeyState(VK_CONTROL) < 0) return;

  TRect r = place;
  if (column->UseRightToLeftAlignment()) r = TRect(ClientWidth() - r.Right, r.Top, ClientWidth() - r.Left, r.Bottom);
  int cellEnd = column->Width() + r.Left;
  AnsiString text;
  TAlignment alignment = taLeftJustify;
  bool wrap = false;

  if (cell.Y >= top && cell.Y < RowCount()) {
    if (!dataLink_->Active()) return;
    TDBGridEhDataHintParams params;
    // Moves the data link to the hinted row. The guard below puts the active record back at the
    // end of its block, even when an event handler throws.
    SelectRecordForRow(cell.Y - top);
    {
      auto restore = Finally([this] { RestoreActiveRecord(); });
      workFont_->Assign(Screen->HintFont());
      params.HintPos = ScreenToClient(info->HintPos);
      params.HintMaxWidth = info->HintMaxWidth;
      params.HintColor = info->HintColor;
      params.ReshowTimeout = info->ReshowTimeout;
      params.HideTimeout = info->HideTimeout;
      params.CursorRect = r;
      params.HintFont = workFont_;
      const TPoint inCell(p.X - r.Left, p.Y - r.Top);
      bool processed = false;
      if (OnDataHintShow) OnDataHintShow(this, p, cell, inCell, column, params, processed);
      auto* own = dynamic_cast<TDBGridColumnEh*>(column);
      if (!processed && own && own->OnDataHintShow)
        own->OnDataHintShow(this, p, cell, inCell, column, params, processed);
      if (!processed && column->ToolTips()) DefaultDataHint(p, cell, params, column);
    }
    info->CursorRect = params.CursorRect;
    info->HintPos = ClientToScreen(params.HintPos);
    info->HintMaxWidth = params.HintMaxWidth;
    info->HintColor = params.HintColor;
    info->ReshowTimeout = params.ReshowTimeout;
    info->HideTimeout = params.HideTimeout;
    info->HintStr = params.HintStr;
  } else {
    if (titleRow && title->ToolTips()) {
      const int marker = title->SortMarkerWidth();
      if (marker > 2) {
        // The sort marker covers the end of the title. Both ends move by the same amount, so the
        // marker alone does not look like cut-off text.
        r.Right -= marker - 2;
        cellEnd -= marker - 2;
      }
      text = title->Caption();
      if (IsMultiTitleActive() && static_cast<size_t>(dataCol) < leafColumns_.size()) {
        if (THeadTreeNode* leaf = leafColumns_[static_cast<size_t>(dataCol)].Leaf) {
          text = leaf->Caption;
          // Only the leaf's own part at the bottom counts. With r.Bottom 60 and a leaf height of
          // 20 it starts at 41, and a pointer at 30 is over a caption higher up and gets no tip.
          r.Top = r.Bottom - leaf->Height + 1;
          if (p.Y < r.Top) return;
        }
      }
      wrap = IsMultiTitleActive() || titleHeight_ != 0 || titleLines_ != 0;
      alignment = title->Alignment();
      workFont_->Assign(title->Font());
      if (title->Orientation() == tohVertical) {
        // Vertical text runs along the height, so the sides change places for measuring: a 20 by
        // 80 title is measured as 80 by 20.
        r = TRect(r.Left, r.Top, r.Left + r.Height(), r.Top + r.Width());
        wrap = false;
      }
    } else if (cell.Y >= RowCount() && footerRowCount_ > 0 && column->FooterForRow(cell.Y - RowCount())->ToolTips()) {
      const int row = cell.Y - RowCount();
      TColumnFooterEh* footer = column->FooterForRow(row);
      workFont_->Assign(footer->Font());
      wrap = footer->WordWrap();
      alignment = footer->Alignment();
      // The value is fetched first because GetFooterParams receives the text, font and alignment
      // and may change them before measuring.
      GetFooterValue(row, column, text);
      TColor background = footer->Color();
      GetFooterParams(dataCol, row, column, workFont_, background, alignment, TGridDrawState(), text);
    } else {
      // No tool tip here; the grid's own hint stays.
      return;
    }
    Canvas()->Font()->Assign(workFont_);
    const int margin = wrap ? 2 : 0;
    const TSize sz = MeasureGridText(Canvas(), text, r, wrap, margin, UseRightToLeftReading() ? DT_RTLREADING : 0);
    const bool fits = sz.cx <= r.Width() - margin - 2 && sz.cy <= r.Height() - TitleTextMargin() + 1;
    if (!fits || (alignment == taRightJustify && r.Right < cellEnd - 2)) {
      info->HintStr = text;
      info->CursorRect = r;
      TPoint pos = ToolTipOrigin(alignment, r, cellEnd, Canvas()->TextWidth(text), Flat());
      if (column->UseRightToLeftAlignment()) pos.X = ClientWidth() - pos.X;
      info->HintPos = ClientToScreen(pos);
      if (wrap) info->HintMaxWidth = r.Width() - 4;
    } else {
      info->HintStr.clear();
    }
  }
  // Reached only by tool tips. The window gets the font object itself, so workFont_ must still
  // hold the cell's font when the tip is drawn.
  info->HintWindowClass = TToolTipsWindow::StaticClass();
  info->HintData = workFont_;
}
