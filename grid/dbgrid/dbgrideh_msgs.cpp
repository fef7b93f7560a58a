// The window messages the data-aware grid answers on top of the base grid: focus gain
// and loss (selection repaint, a pending multi-column sort), cursors over selectable
// areas, the flat border, timers, parent font and colour changes, the cancel mode, and
// the window procedure's automatic-drag handling; also the sizing-line rules of frozen
// columns and the indicator.
#include "grid/base/inplaceedit.h"
#include "grid/dbgrid/dbgrideh.h"
#include "grid/dbgrid/dbgridehunit.h"
#include "grid/dbgrid/griddatalink.h"
#include "platform/core/owned.h"
#include "platform/vcl/forms.h"
#include "platform/win/winuser.h"

#include <algorithm>

// ---------------------------------------------------------------------------------
// The message switch

bool TCustomDBGridEh::DispatchOwnMessage(TMessage& Message) {
  // Returning true marks a message as fully handled, and false leaves it to the caller. Cases that
  // call the inherited Dispatch do so first, because they adjust the result or state it leaves
  // behind.
  switch (Message.Msg) {
    case WM_SETFOCUS: WMSetFocus(Message); return true;
    case WM_KILLFOCUS: WMKillFocus(Message); return true;
    // A nonzero result reports the background as already erased, so Windows does no separate erase
    // before WM_PAINT, which would show as flicker.
    case WM_ERASEBKGND: Message.Result = 1; return true;
    case WM_PAINT: WMPaint(static_cast<TWMPaint&>(Message)); return true;
    case WM_SETCURSOR: WMSetCursor(Message); return true;
    case WM_TIMER: WMTimer(Message); return true;
    case WM_HSCROLL: WMHScroll(Message); return true;
    case WM_CHAR: WMChar(static_cast<TWMKey&>(Message)); return true;
    case CM_HINTSHOW: CMHintShow(Message); return true;
    case CM_HINTSHOWPAUSE: CMHintShowPause(Message); return true;
    case WM_NCCALCSIZE: {
      TCustomGridEh::Dispatch(Message);
      if (borderWidth_ == 0 || !Message.LParam) return true;
      // With a nonzero WParam, LParam points to NCCALCSIZE_PARAMS and rgrc[0] is the rectangle to
      // adjust; with zero it points straight to a RECT.
      RECT& r = Message.WParam ? reinterpret_cast<NCCALCSIZE_PARAMS*>(Message.LParam)->rgrc[0]
                               : *reinterpret_cast<RECT*>(Message.LParam);
      // Negative amounts shrink the rectangle: with borderWidth_ 1, a span of 0 to 100 becomes 1
      // to 99. The ring left over is non-client area, where DrawFlatBorder paints on WM_NCPAINT.
      InflateRect(&r, -borderWidth_, -borderWidth_);
      return true;
    }
    case WM_NCPAINT:
      TCustomGridEh::Dispatch(Message);
      DrawFlatBorder();
      return true;
    case WM_GETDLGCODE:
      TCustomGridEh::Dispatch(Message);
      // DLGC_WANTCHARS makes a dialog pass typed characters to the grid as WM_CHAR, which
      // incremental search needs.
      if (optionsEh_.Contains(dghPreferIncSearch)) Message.Result |= DLGC_WANTCHARS;
      return true;
    case WM_IME_STARTCOMPOSITION:
      TCustomGridEh::Dispatch(Message);
      ShowEditor();
      return true;
    case CM_PARENTFONTCHANGED:
      TCustomGridEh::Dispatch(Message);
      if (ParentFont()) {
        for (TFont* f : {titleFont_, footerFont_}) {
          copyingParentFont_ = true;
          // The guard lowers the flag at the end of each pass, even if Assign throws, so it never
          // stays set beyond one font copy.
          auto done = Finally([this] { copyingParentFont_ = false; });
          f->Assign(Font());
        }
        LayoutChanged();
      }
      return true;
    case CM_PARENTCOLORCHANGED:
      TCustomGridEh::Dispatch(Message);
      if (ParentColor()) {
        footerColor_ = Color();
        if (HandleAllocated()) Invalidate();
      }
      return true;
    case CM_FONTCHANGED: {
      TCustomGridEh::Dispatch(Message);
      BeginLayout();
      // EndLayout runs on leaving the block, also after an exception, so the BeginLayout above is
      // always paired.
      auto done = Finally([this] { EndLayout(); });
      for (int i = 0; i < columns_->Count(); ++i) columns_->GetColumn(i)->RefreshDefaultFont();
      return true;
    }
    case CM_MOUSELEAVE:
      TCustomGridEh::Dispatch(Message);
      if (optionsEh_.Contains(dghHotTrack) && hotCell_.Y > 0) {
        // The row is saved before hotCell_ is reset, since InvalidateRow still needs it. By the
        // time the row repaints, no cell is hot.
        const int row = hotCell_.Y;
        hotCell_ = TGridCoord(-1, -1);
        InvalidateRow(row);
      }
      return true;
    case CM_WANTSPECIALKEY:
      TCustomGridEh::Dispatch(Message);
      // Claiming Escape while the dataset is being edited keeps the form from using the key for
      // its Cancel button, so the grid receives it.
      if (dataLink_->Active() && IsEditState(dataLink_->DataSet()->State()) &&
          static_cast<TWMKey&>(Message).CharCode() == VK_ESCAPE)
        Message.Result = 1;
      return true;
    case CM_DESIGNHITTEST: {
      TCustomGridEh::Dispatch(Message);
      auto& m = static_cast<TWMMouse&>(Message);
      int pos, ofs, column;
      // A nonzero result gives the mouse to the grid instead of the designer. The order of the
      // three tests matters: a sizing line or running operation sets -1, the next test withdraws
      // exactly -1 for default columns, and the panel test can set it again only for customized
      // columns, so it never undoes the withdrawal.
      if (Message.Result == 0 &&
          (mouseState_ != dmsNone || FrozenSizingLineTest(m.XPos(), m.YPos(), pos, ofs, column) == 6))
        Message.Result = -1;
      if (Message.Result == -1 &&
          (!columns_->IsCustomized() && (dataLink_->UsesDefaultFields() || !dataLink_->Active())))
        Message.Result = 0;
      // Panel columns are dragged in the designer too.
      if (Message.Result == 0 && rowPanel_->Active() && columns_->IsCustomized() &&
          IsRowPanelTitlePoint(m.XPos(), m.YPos()))
        Message.Result = -1;
      return true;
    }
    default: return false;
  }
}

// ---------------------------------------------------------------------------------
// Focus

void TCustomDBGridEh::RepaintSelectionOnFocusChange() {
  if (options_.Contains(dgRowSelect) && HandleAllocated()) {
    TGridRect cells = SelectionGridRect();
    // The range is widened to the left by the frozen columns and clamped at 0: with two frozen
    // columns, Left 3 becomes 1 and Left 1 becomes 0.
    cells.Left = std::max(0, cells.Left - frozenCols_);
    InvalidateCellRange(cells);
  }
}

void TCustomDBGridEh::WMSetFocus(TMessage& Message) {
  ApplyColumnImeSettings();
  RepaintSelectionOnFocusChange();
  TCustomGridEh::Dispatch(Message);
  // Comparing after the inherited handling skips the selection repaint when the focus state
  // matches the one held in focusedForSelection_.
  if (IsGridFocused() != focusedForSelection_) {
    InvalidateSelection();
    const TEditButtonsShowOptionsEh o = editButtonsShowOptions_;
    // Buttons tied to the active grid but not to the current cell or row may appear anywhere in
    // the grid, so repainting the selection alone would not be enough.
    if (o.Contains(sebShowOnlyWhenGridActiveEh) && !o.Contains(sebShowOnlyForCurCellEh) &&
        !o.Contains(sebShowOnlyForCurRowEh) && HandleAllocated())
      Invalidate();
  }
}

void TCustomDBGridEh::WMKillFocus(TMessage& Message) {
  const HWND to = reinterpret_cast<HWND>(Message.WParam);
  // Moving into the grid's own in-place editor does not count as leaving, so a pending sort keeps
  // waiting. HandleAllocated is tested first because Handle() would create a missing window.
  const bool toEditor = InplaceEditor() && InplaceEditor()->HandleAllocated() && to == InplaceEditor()->Handle();
  if (multiSortPending_ && !toEditor) {
    // The sort marked with Ctrl held runs once the grid is left.
    multiSortPending_ = false;
    SortMarkingChanged();
  }
  RepaintSelectionOnFocusChange();
  TCustomGridEh::Dispatch(Message);
  if (IsGridFocused() != focusedForSelection_) InvalidateSelection();
}

// ---------------------------------------------------------------------------------
// Cursors and sizing lines

int TCustomDBGridEh::FrozenSizingLineTest(int X, int Y, int& Pos, int& Ofs, int& Column) {
  // Returns 6 when the point is on a sizing line and 0 otherwise. Pos and Ofs are written only
  // with 6, so callers must not read them after 0. Column can be set even when the result is 0.
  Column = -1;
  TGridOptionsEh opts = TCustomGridEh::Options();
  if (IsDesigning()) opts += DesignOptionsBoost();
  if (!opts.Contains(goColSizing)) return 0;
  // From here X is measured from the leading edge, so right-to-left grids share the same
  // arithmetic; Pos and Ofs come back in these mirrored coordinates.
  if (UseRightToLeftAlignment()) X = ClientWidth() - X;
  const int lw = options_.Contains(dgColLines) ? GridLineWidth() : 0;
  int titles = OutBoundaryData()->TopIndent();
  for (int r = 0; r < GetTopDataOffset(); ++r) titles += RowHeights(r) + lw;
  if (Y >= titles) return 0;
  // Thin lines get a wider grab zone. With lw 1, h is 3, and an edge at 100 is hit from 97 to 104;
  // with lw 8, h is 0 and the zone is 100 to 108.
  const int h = lw <= 6 ? (7 - lw) / 2 : 0;
  int sum = 0;
  for (int c = 0; c < indicatorOffset_; ++c) sum += ColWidths(c) + lw;
  const int cells = CellsAreaWidth();
  for (int c = indicatorOffset_; c < FixedCols(); ++c) {
    if (ColWidths(c) <= 0) continue;
    sum += ColWidths(c);
    // This column's real edge lies outside the cell area. The loop stops with sum still past
    // cells, which is what the test after the loop looks for.
    if (sum > cells) {
      Column = c;
      break;
    }
    if (X >= sum - h && X <= sum + std::max(lw, 7) - h) {
      Pos = sum;
      Ofs = sum - X;
      Column = c;
      return 6;
    }
    sum += lw;
  }
  // The edge of the view stands in for the hidden column edge. With a client width and cell area
  // of 300, sum 340 and h 3, X 298 gives Pos 300 and Ofs 2.
  if (cells < sum && cells == ClientWidth() && X >= ClientWidth() - h) {
    Pos = ClientWidth();
    Ofs = Pos - X;
    return 6;
  }
  return 0;
}

void TCustomDBGridEh::WMSetCursor(TMessage& Message) {
  auto& m = static_cast<TWMSetCursor&>(Message);
  if (IsDesigning() && (!dataLink_->DataSet() ||
                        (!columns_->IsCustomized() && (dataLink_->UsesDefaultFields() || !dataLink_->Active())))) {
    ::SetCursor(Screen->Cursors(crDefault));
    // Result 1 ends WM_SETCURSOR processing; without it a later handler could replace the cursor
    // just set.
    Message.Result = 1;
    return;
  }
  if (m.HitTest() == HTCLIENT) {
    // A running grid operation takes precedence over mouseState_, and the position is tested only
    // when both give 0. This keeps the split cursor during sizing even when the pointer drifts off
    // the line.
    int state = GridState() != gsNormal ? static_cast<int>(GridState()) : static_cast<int>(mouseState_);
    int pos, ofs, column;
    if (state == 0) state = FrozenSizingLineTest(HitTest().X, HitTest().Y, pos, ofs, column);
    if (state == 6) {
      ::SetCursor(Screen->Cursors(crHSplit));
      Message.Result = 1;
      return;
    }
  }
  // The selection cursors give way to sizing lines and to points where TryBeginRecordMove answers
  // true; those fall through to the inherited handling.
  if (!IsDesigning() && dataLink_->Active() && !IsOverSizingLine(HitTest().X, HitTest().Y) &&
      options_.Contains(dgMultiSelect) && m.HitTest() == HTCLIENT &&
      !TryBeginRecordMove(HitTest().X, HitTest().Y, true)) {
    const TGridCoord cell = CellAtClientPoint(HitTest().X, HitTest().Y);
    const int top = GetTopDataOffset();
    if (cell.X >= 0 && cell.X < indicatorOffset_ && cell.Y >= top && cell.Y < RowCount() &&
        !dataLink_->DataSet()->IsEmpty() && allowedSelections_.Contains(gstRecordBookmarks)) {
      ::SetCursor(UseRightToLeftReading() ? MirroredRowSelectCursor : RowSelectCursor);
      Message.Result = 1;
      return;
    }
    if (options_.Contains(dgTitles) && !options_.Contains(dgRowSelect) && cell.X >= indicatorOffset_ && cell.Y == 0 &&
        allowedSelections_.Contains(gstColumns)) {
      const TRect r = CellRect(cell.X, cell.Y);
      // Only the bottom strip of a title selects the column. A title lower than
      // TitleSelectStripHeight counts as strip over its whole height.
      const int strip = std::min(TitleSelectStripHeight, r.Height());
      if (HitTest().Y >= r.Bottom - strip) {
        ::SetCursor(ColumnSelectCursor);
        Message.Result = 1;
        return;
      }
    }
  }
  TCustomGridEh::Dispatch(Message);
}

void TCustomDBGridEh::DetectSizingLine(int X, int Y, TGridStateEh& State, int& Index, int& Pos, int& Ofs,
                                       const TGridDrawInfoEh& Info) {
  if (rowPanel_->Active()) {
    // The title panel has a sizing line at the right and the bottom of every column.
    const TGridOptionsEh opts = GetSizingOptions();
    // The mirrored x serves just this region test; the panel routine receives the original X.
    const int x = UseRightToLeftAlignment() ? ClientWidth() - X : X;
    if ((opts.Contains(goRowSizing) || opts.Contains(goColSizing)) && x > Info.Horz.FrozenBoundary &&
        Y <= Info.Vert.FrozenBoundary) {
      State = gsNormal;
      Index = -1;
      DetectRowPanelSizingLine(X, Y, State, Index, Pos, Ofs, Info);
      return;
    }
  }
  TCustomGridEh::DetectSizingLine(X, Y, State, Index, Pos, Ofs, Info);
  if (State == gsColSizing) {
    const TGridAxisDrawInfoEh& h = Info.Horz;
    // An index beyond the fully visible cells is taken as the last column.
    if (Index >= h.FullCellCount) {
      Index = ColCount() - 1;
    } else if (h.FirstGridCell == h.LastFullVisibleCell &&
               h.GridBoundary < ColWidths(h.FirstGridCell) + h.FixedBoundary && ContraColCount() == 0 &&
               Index > h.FirstGridCell) {
      // A single column wider than the view is sized by its visible edge.
      Index = h.FirstGridCell;
    }
  } else if (State == gsRowSizing) {
    // Rows can be sized only from the indicator area. With one 12-pixel indicator column and a
    // 1-pixel line the limit is 13: x 12 keeps the hit, x 13 clears it. An active row panel clears
    // it everywhere.
    int indicator = 0;
    for (int c = 0; c < indicatorOffset_; ++c) indicator += ColWidths(c) + Info.Horz.EffectiveLineWidth;
    const int x = UseRightToLeftAlignment() ? ClientWidth() - X : X;
    if (rowPanel_->Active() || x >= indicator) {
      State = gsNormal;
      Index = -1;
    }
  }
}

void TCustomDBGridEh::CancelMouseOperation() {
  // Column and panel drags are ended before the inherited cancel, while GridState() and
  // mouseState_ still tell which one is running.
  if (rowPanel_->Active() && GridState() == gsColMoving) EndColumnDrag({}, 0, 0, false);
  // A drag over the group panel ends without a drop.
  if (mouseState_ == dmsDragToGroupPanel) DropTitleOnGroupPanel({}, -1, false, -1);
  TCustomGridEh::CancelMouseOperation();
  designButtonDown_ = false;
  StopTracking();
  // mouseState_ is reset last because this test still needs the old value to know whether to stop
  // the scroll timer.
  if (mouseState_ != dmsNone) StopScrollTimer();
  mouseState_ = dmsNone;
}

bool TCustomDBGridEh::MayEndColumnMove(int& From, int& To, TPoint MousePt) {
  // The inherited verdict is returned unchanged, even when a grouping level is dissolved
  // afterwards.
  const bool result = TCustomGridEh::MayEndColumnMove(From, To, MousePt);
  // A grouping level dragged back into the titles is dissolved; its column shows again.
  if (DraggedLevelIndex >= 0) DissolveDraggedGroupLevel();
  return result;
}

// ---------------------------------------------------------------------------------
// Timers and scrolling

void TCustomDBGridEh::WMTimer(TMessage& Message) {
  const UINT_PTR id = Message.WParam;
  // One timer id serves several drags, so the current mode decides the action. With none of these
  // modes active, the message goes on to the base grid.
  if (id == GridAutoScrollTimerId && (recordDragSelecting_ || rectDragSelecting_ || mouseState_ == dmsSelectRecords ||
                                      mouseState_ == dmsSelectColumns || mouseState_ == dmsSelectRect)) {
    TimerScroll();
    return;
  }
  if (id == GridAutoScrollTimerId &&
      (mouseState_ == dmsMoveRecords || (rowPanel_->Active() && GridState() == gsColMoving))) {
    POINT sp;
    // WM_TIMER carries no mouse position, so it is read from the system and converted to client
    // coordinates.
    GetCursorPos(&sp);
    const TPoint p = ScreenToClient(TPoint(sp.X, sp.Y));
    if (mouseState_ == dmsMoveRecords) {
      TGridDrawInfoEh info;
      ComputeLayoutInfo(info);
      RecordDragTimerMove(p.Y, CellAtPoint(p.X, p.Y, info).Y, p, info);
    } else {
      DragColumn(KeyboardStateToShiftState(), p.X, p.Y);
    }
    return;
  }
  if (id == IncSearchTimerIdEh) {
    StopIncSearch();
    return;
  }
  TCustomGridEh::Dispatch(Message);
}

void TCustomDBGridEh::WMHScroll(TMessage& Message) {
  auto& m = static_cast<TWMScroll&>(Message);
  if (horzScrollBar_->Tracking() && m.ScrollCode() == SB_THUMBTRACK) {
    // Thumb tracking is resent synchronously as a final thumb position, so the grid scrolls while
    // the thumb is dragged. The nested call fails the SB_THUMBTRACK test, reaches the inherited
    // handler and updates the scroll bar, so this call just returns.
    SendMessage(Handle(), WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, static_cast<WORD>(m.Pos())), Message.LParam);
    return;
  }
  TCustomGridEh::Dispatch(Message);
  UpdateHorzScrollBar();
}

void TCustomDBGridEh::ApplyPendingResize() {
  pendingResize_ = false;
  // Column 0 is the indicator only with dgIndicator set, hence that test comes before its width is
  // compared.
  const bool indicatorChanged = options_.Contains(dgIndicator) && ColWidths(0) != CalcIndicatorWidth();
  // Auto-fitted columns or a changed indicator width need a full layout; otherwise a new size
  // affects just the row count and the vertical scroll bar.
  if ((autoFitColWidths_ || indicatorChanged) && !IsDesigning()) {
    LayoutChanged();
    InvalidateEditors();
  } else {
    UpdateRowCount();
    UpdateVertScrollBar();
  }
}

void TCustomDBGridEh::RefreshEditorAndHotCell() {
  // The title rows are repainted only when the view arrives at or leaves the leftmost scroll
  // position, not on each scroll step.
  const bool atFrozenEdge = LeftCol() == FixedCols();
  if (atFrozenEdge != frozenEdge_) {
    for (int r = 0; r < GetTopDataOffset(); ++r) InvalidateRow(r);
    frozenEdge_ = atFrozenEdge;
  }
  TCustomGridEh::RefreshEditorAndHotCell();
  UpdateHorzScrollBar();
  lastTopLeft_ = TopLeft();
  UpdateFilterEditor(false);
}

// ---------------------------------------------------------------------------------
// Window

void TCustomDBGridEh::CreateParams(TCreateParams& Params) {
  TCustomGridEh::CreateParams(Params);
  if (Flat() && Ctl3D()) {
    // The system borders are removed so that the flat one can replace them; borderWidth_ is the
    // space WM_NCCALCSIZE then reserves.
    Params.Style &= ~static_cast<DWORD>(WS_BORDER);
    Params.ExStyle &= ~static_cast<DWORD>(WS_EX_CLIENTEDGE);
    borderWidth_ = BorderStyle() == bsSingle ? 1 : 0;
  } else {
    borderWidth_ = 0;
  }
  // Keeps the grid's painting from drawing over its child windows.
  Params.Style |= WS_CLIPCHILDREN;
}

void TCustomDBGridEh::FlatChanged() {
  // Window styles are set in CreateParams, so an existing window must be recreated; one not yet
  // created picks them up later.
  if (HandleAllocated()) RecreateWnd();
  LayoutChanged();
}

void TCustomDBGridEh::WndProc(TMessage& Message) {
  if (DragMode() == dmAutomatic && !IsDesigning() &&
      (Message.Msg == WM_LBUTTONDOWN || Message.Msg == WM_LBUTTONDBLCLK)) {
    // The grid's own press handling (selection, sizing) sees the press first.
    SetDragMode(dmManual);
    // In manual mode the inherited WndProc does not start a drag on the press by itself, and this
    // flag signals that dragging is still wanted. Both settings are valid for this one message;
    // the guard restores them even if a handler throws.
    selectionDragEnabled_ = true;
    auto restore = Finally([this] {
      selectionDragEnabled_ = false;
      SetDragMode(dmAutomatic);
    });
    TCustomGridEh::WndProc(Message);
    return;
  }
  TCustomGridEh::WndProc(Message);
}
