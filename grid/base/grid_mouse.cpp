// The mouse side of the base grid: range selection, row and column sizing with an XOR
// line, row and column moving with an indicator, auto-scroll on the grid's timer, hot
// tracking, cell clicks and the split cursors over sizing lines.
#include "grid/base/dragwin.h"
#include "grid/base/gridseh.h"
#include "grid/base/inplaceedit.h"

#include "platform/core/owned.h"
#include "platform/core/sysutils.h"
#include "platform/vcl/forms.h"
#include "platform/win/winuser.h"

#include <algorithm>

namespace {

// Hit zone of a line: 7 pixels (or the line itself when wider), centred on it.
struct TLineZone {
  // B is how far the zone reaches before the line. For a 1-pixel line B is 3 and W is 7; both ends
  // count in Hit, so a line at 100 answers to positions 97 through 104.
  int B, W;
  explicit TLineZone(int lw) : B(lw >= 7 ? 0 : (7 - lw) / 2), W(std::max(lw, 7)) {}
  bool Hit(int L, int P) const { return L - B <= P && P <= L - B + W; }
};

// Finds the line under P along one axis, trying frozen cells, scrolled cells, the cut edge of the
// view and the contra cells in that order; the first match wins. Index, Pos and Ofs are written
// just on a hit, so the result has to be looked at first.
bool SearchSizingAxis(const TGridAxisDrawInfoEh& a, int P, int& Index, int& Pos, int& Ofs) {
  TLineZone z(a.EffectiveLineWidth);
  auto hit = [&](int i, int L) {
    Index = i;
    Pos = L;
    // The grab offset keeps the line from jumping to the mouse: in a left-to-right grid a line at
    // 100 grabbed at 98 gives 2, and MouseMove at 150 puts it at 152.
    Ofs = L - P;
    return true;
  };
  int start = a.FrozenBoundary;
  for (int i = a.FixedCellCount - a.FrozenCellCount; i < a.FixedCellCount; ++i) {
    if (i < 0) continue;
    int L = start + a.GetExtent(i);
    if (L > a.GridBoundary) return false;
    if (z.Hit(L, P)) return hit(i, L);
    start = L + a.EffectiveLineWidth;
  }
  start = a.ScrolledStart;
  for (int i = a.FirstGridCell; i < a.GridCellCount; ++i) {
    int L = start + a.GetExtent(i);
    if (L > a.GridBoundary) break;
    if (z.Hit(L, P)) return hit(i, L);
    start = L + a.EffectiveLineWidth;
  }
  // Where the cells run up to the end of the scroll area, that edge stands in for the line of the
  // cut cell. If no scrolled cell is fully visible, LastFullVisibleCell itself is taken, not the
  // one after it.
  if (a.ScrollAreaEnd == a.GridBoundary && a.ScrollAreaEnd - z.B <= P && P <= a.ScrollAreaEnd) {
    int cut = a.FullVisBoundary != a.FixedBoundary ? a.LastFullVisibleCell + 1 : a.LastFullVisibleCell;
    if (cut < a.GridCellCount) return hit(cut, a.ScrollAreaEnd);
  }
  if (a.ContraCellCount > 0) {
    if (a.ContraStart <= P && P <= a.ScrollAreaEnd + z.B) return hit(a.GridCellCount, a.ScrollAreaEnd);
    start = a.ContraStart + a.EffectiveLineWidth;
    // Contra cells are sized by their left edge.
    for (int i = a.GridCellCount; i + 1 < a.FullCellCount; ++i) {
      int L = start + a.GetExtent(i);
      if (L > a.DrawEnd) break;
      // The line after cell i is the left edge of cell i + 1, so that neighbour is the one
      // reported.
      if (z.Hit(L, P)) return hit(i + 1, L);
      start = L + a.EffectiveLineWidth;
    }
  }
  return false;
}

}  // namespace

// State and Index are reset first; Pos and Ofs stay untouched without a hit. Column lines answer
// in the fixed rows above the frozen ones, row lines in the fixed columns before the frozen ones.
void TCustomGridEh::DetectSizingLine(int X, int Y, TGridStateEh& State, int& Index, int& Pos, int& Ofs,
                                     const TGridDrawInfoEh& Info) {
  State = gsNormal;
  Index = -1;
  TGridOptionsEh opts = options_;
  if (IsDesigning()) opts += designOptionsBoost_;
  if (!opts.Contains(goRowSizing) && !opts.Contains(goColSizing)) return;
  bool rtl = UseRightToLeftAlignment();
  int cw = ClientWidth();
  const TGridAxisDrawInfoEh& H = Info.Horz;
  const TGridAxisDrawInfoEh& V = Info.Vert;
  bool beyondFrozen = rtl ? X < cw - H.FrozenBoundary : X > H.FrozenBoundary;
  if (beyondFrozen && opts.Contains(goColSizing) && V.StartIndent <= Y && Y < V.FrozenBoundary) {
    // In right-to-left mode X is mirrored for the search and Pos comes back mirrored too;
    // MouseDown converts it to a client coordinate.
    if (SearchSizingAxis(H, rtl ? cw - X : X, Index, Pos, Ofs)) State = gsColSizing;
    return;
  }
  bool beforeFrozen = rtl ? X > cw - H.FrozenBoundary : X < H.FrozenBoundary;
  if (Y > V.FrozenBoundary && opts.Contains(goRowSizing) && beforeFrozen) {
    if (SearchSizingAxis(V, Y, Index, Pos, Ofs)) State = gsRowSizing;
  }
}

void TCustomGridEh::SizingLineRange(const TGridDrawInfoEh& Info, int& From, int& To) {
  if (gridState_ == gsColSizing) {
    From = Info.Vert.StartIndent;
    To = Info.Vert.DrawEnd;
  } else if (UseRightToLeftAlignment()) {
    From = Info.Horz.GridExtent;
    To = Info.Horz.GridExtent - Info.Horz.DrawEnd;
  } else {
    From = Info.Horz.StartIndent;
    To = Info.Horz.DrawEnd;
  }
}

// Toggles the line at sizingPos_: white XOR inverts the pixels and a second call at the same place
// puts them back. Calls must come in pairs, with gridState_, sizingPos_ and the layout unchanged
// between them.
void TCustomGridEh::DrawSizingLine(const TGridDrawInfoEh& Info) {
  TCanvas* canvas = Canvas();
  auto saved = MakeOwned<TPen>();
  saved->Assign(canvas->Pen());
  auto done = Finally([&] { canvas->Pen()->Assign(saved.get()); });
  canvas->Pen()->SetStyle(psDot);
  canvas->Pen()->SetMode(pmXor);
  canvas->Pen()->SetWidth(1);
  canvas->Pen()->SetColor(clWhite);
  int from = 0, to = 0;
  SizingLineRange(Info, from, to);
  if (gridState_ == gsRowSizing) {
    canvas->MoveTo(from, sizingPos_);
    canvas->LineTo(to, sizingPos_);
  } else {
    canvas->MoveTo(sizingPos_, from);
    canvas->LineTo(sizingPos_, to);
  }
}

// Shows where the dragged row or column would land. The row mark is a toggling XOR line and needs
// a second call to go away; the column mark is a line object that is moved, so repeating the call
// leaves it in place.
void TCustomGridEh::DrawMove(const TGridDrawInfoEh& Info) {
  if (gridState_ == gsRowMoving) {
    TCanvas* canvas = Canvas();
    auto saved = MakeOwned<TPen>();
    saved->Assign(canvas->Pen());
    auto done = Finally([&] { canvas->Pen()->Assign(saved.get()); });
    canvas->Pen()->SetStyle(psDot);
    canvas->Pen()->SetMode(pmXor);
    canvas->Pen()->SetWidth(5);
    canvas->Pen()->SetColor(clWhite);
    TRect r = CellRect(0, movePos_);
    // A row dragged down lands behind the target, one dragged up before it: from 2 to 5 the mark
    // is under row 5, from 5 to 2 above row 2.
    int y = moveIndex_ < movePos_ ? r.Bottom : r.Top;
    canvas->MoveTo(0, y);
    canvas->LineTo(ClientWidth(), y);
  } else if (gridState_ == gsColMoving) {
    TRect r = CellRect(movePos_, 0);
    bool rtl = UseRightToLeftAlignment();
    int x = moveDropAfter_ ? (rtl ? r.Left : r.Right) : (rtl ? r.Right : r.Left - 1);
    TGridMoveLineEh* line = SharedGridMoveLine();
    TPoint p(x, Info.Vert.StartIndent);
    if (line->IsShown()) line->MoveToClientPoint(this, p);
    else line->ShowMoveLine(this, p, Info.Vert.DrawEnd - Info.Vert.StartIndent, true);
  }
}

void TCustomGridEh::HideMoveLine() { SharedGridMoveLine()->SetVisible(false); }

// MouseDown and BeginColumnMoveAt pass local copies to the two hooks for a move's start, so index
// changes made by an override are dropped and just the answer counts.
bool TCustomGridEh::MayBeginColumnMove(int&, int&, TPoint) { return true; }
bool TCustomGridEh::MayBeginRowMove(int&, int&, TPoint) { return true; }
bool TCustomGridEh::CheckColumnMoveTarget(int&, int&, TPoint) { return true; }
bool TCustomGridEh::CheckRowMoveTarget(int&, int&, TPoint) { return true; }
bool TCustomGridEh::MayEndRowMove(int&, int&, TPoint) { return true; }

// Moving column 2 before column 5 ends at 4, since the columns behind 2 close up when it is taken
// out.
bool TCustomGridEh::MayEndColumnMove(int& From, int& To, TPoint) {
  // An indicator at the near edge of a column to the right drops before that column.
  if (From < To && !moveDropAfter_) --To;
  return true;
}

bool TCustomGridEh::IsHotTrackCell(int, int) { return false; }

// Has to be asked before the message is dispatched, while gridState_ still shows a drag in
// progress; MouseUp sets it back to normal.
bool TCustomGridEh::ClickMessageAllowed(const TWMMouse& Message) {
  return gridState_ == gsNormal && Message.XPos() >= 0 && Message.YPos() >= 0;
}

void TCustomGridEh::CellMouseClick(TGridCoord Cell, TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (OnCellMouseClick) OnCellMouseClick(this, Cell, Button, Shift, X, Y);
  else DefaultCellMouseClick(Cell, Button, Shift, X, Y);
}

// A running operation counts as being over a line, so CMDesignHitTest keeps claiming the mouse
// until it ends.
bool TCustomGridEh::IsOverSizingLine(int X, int Y) {
  if (gridState_ != gsNormal) return true;
  TGridDrawInfoEh info;
  ComputeLayoutInfo(info);
  TGridStateEh state;
  int index, pos, ofs;
  DetectSizingLine(X, Y, state, index, pos, ofs, info);
  return state != gsNormal;
}

// Keeps hotCell_ in step with the mouse, (-1, -1) standing for none. On a change the old and the
// new cell are invalidated; within one cell just hotCellOffset_ moves on, without a repaint from
// here.
void TCustomGridEh::TrackHotCell(int X, int Y) {
  if (IsDesigning()) return;
  TGridCoord cell = CellAtClientPoint(X, Y);
  bool valid = cell.X >= 0 && cell.Y >= 0;
  if (valid && IsHotTrackCell(cell.X, cell.Y)) {
    if (!(cell == hotCell_)) {
      if (hotCell_.X >= 0 && hotCell_.Y >= 0) InvalidateCell(hotCell_.X, hotCell_.Y);
      hotCell_ = cell;
      InvalidateCell(cell.X, cell.Y);
    }
  } else if (hotCell_.X >= 0 || hotCell_.Y >= 0) {
    if (hotCell_.X >= 0 && hotCell_.Y >= 0) InvalidateCell(hotCell_.X, hotCell_.Y);
    hotCell_ = TGridCoord(-1, -1);
  }
  if (hotCell_.X >= 0 && hotCell_.Y >= 0) {
    TRect r = CellRect(hotCell_.X, hotCell_.Y);
    hotCellOffset_ = TPoint(X - r.Left, Y - r.Top);
  }
}

// Directions is a set of bits: 1 for a lower column, 2 for a higher one, 4 for up and 8 for down,
// so 10 steps diagonally. The anchor stops at the first cell that is not fixed and at the last
// ordinary one.
void TCustomGridEh::StepAnchor(int Directions) {
  TGridCoord a = anchor_;
  if ((Directions & 1) && a.X > fixedCols_) --a.X;
  if ((Directions & 2) && a.X < colCount_ - 1) ++a.X;
  if ((Directions & 4) && a.Y > fixedRows_) --a.Y;
  if ((Directions & 8) && a.Y < rowCount_ - 1) ++a.Y;
  if (!(a == anchor_)) MoveAnchor(a, true);
}

// Ends the running drag without applying it. gridState_ is cleared last because DrawSizingLine and
// DrawMove read it to find the mark to erase.
void TCustomGridEh::CancelMouseOperation() {
  TGridStateEh state = gridState_;
  auto done = Finally([&] { gridState_ = gsNormal; });
  if (state == gsSelecting) {
    if (HandleAllocated()) KillTimer(Handle(), GridAutoScrollTimerId);
  } else if (state == gsRowSizing || state == gsColSizing) {
    TGridDrawInfoEh info;
    ComputeLayoutInfo(info);
    DrawSizingLine(info);
  } else if (state == gsRowMoving || state == gsColMoving) {
    // The row indicator is an XOR line: drawn again it is gone.
    if (state == gsRowMoving) {
      TGridDrawInfoEh info;
      ComputeLayoutInfo(info);
      DrawMove(info);
    }
    HideMoveLine();
    if (HandleAllocated()) KillTimer(Handle(), GridAutoScrollTimerId);
  }
}

// ---------------------------------------------------------------------------------
// Mouse down, move and up

void TCustomGridEh::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  HideInplaceEditor();
  if (!IsDesigning() && (CanFocus() || !GetParentForm())) {
    SetFocus();
    if (!HasInputFocus()) {
      SetMouseCapture(false);
      return;
    }
  }
  bool moveStarted = false;
  if (Button == mbLeft && Shift.Contains(ssDouble)) {
    DblClick();
  } else if (Button == mbLeft) {
    TGridDrawInfoEh info;
    ComputeLayoutInfo(info);
    DetectSizingLine(X, Y, gridState_, sizingIndex_, sizingPos_, sizingOfs_, info);
    if (gridState_ != gsNormal) {
      // From here on sizingPos_ is a client coordinate, as drawing and MouseMove need; MouseUp
      // mirrors it back.
      if (gridState_ == gsColSizing && UseRightToLeftAlignment()) sizingPos_ = ClientWidth() - sizingPos_;
      DrawSizingLine(info);
      return;
    }
    TGridCoord cell = CellAtPoint(X, Y, info);
    // Frozen cells are inside: with 3 fixed columns of which 1 is frozen, columns 0 and 1 are
    // outside and column 2 is handled as data.
    bool outside = cell.X < fixedCols_ - frozenColCount_ || cell.Y < fixedRows_ - frozenRowCount_ ||
                   cell.X >= colCount_ || cell.Y >= rowCount_;
    if (outside) {
      TPoint pt(X, Y);
      // Rows are dragged by the fixed columns, columns by the fixed rows; the corner, where both
      // are fixed, starts neither.
      if (options_.Contains(goRowMoving) && cell.X >= 0 && cell.X < fixedCols_ && cell.Y >= fixedRows_ &&
          cell.Y < rowCount_) {
        moveIndex_ = movePos_ = cell.Y;
        int from = moveIndex_, to = movePos_;
        if (MayBeginRowMove(from, to, pt)) {
          gridState_ = gsRowMoving;
          // Pending paint is done first: painted later it would wipe the XOR line, and the next
          // toggle would leave a stray mark.
          Update();
          DrawMove(info);
          moveStarted = true;
          SetTimer(Handle(), GridAutoScrollTimerId, GridAutoScrollInterval, nullptr);
        }
      } else if (options_.Contains(goColMoving) && cell.Y >= 0 && cell.Y < fixedRows_ && cell.X >= fixedCols_ &&
                 cell.X < colCount_) {
        moveIndex_ = movePos_ = cell.X;
        moveDropAfter_ = false;
        int from = moveIndex_, to = movePos_;
        if (MayBeginColumnMove(from, to, pt)) {
          gridState_ = gsColMoving;
          Update();
          DrawMove(info);
          moveStarted = true;
          SetTimer(Handle(), GridAutoScrollTimerId, GridAutoScrollInterval, nullptr);
        }
      }
    } else if (options_.Contains(goEditing)) {
      if (cell == current_) {
        ShowEditor();
      } else {
        MoveCurrent(cell.X, cell.Y, true, true, true);
        UpdateEditor();
      }
      Click();
    } else {
      gridState_ = gsSelecting;
      SetTimer(Handle(), GridAutoScrollTimerId, GridAutoScrollInterval, nullptr);
      if (Shift.Contains(ssShift)) MoveAnchor(cell, true);
      else MoveCurrent(cell.X, cell.Y, true, true, true);
    }
  }
  auto undo = OnFailure([&] {
    // A failing handler must not leave a move (and its timer) running.
    if (moveStarted) CancelMouseOperation();
  });
  TCustomControl::MouseDown(Button, Shift, X, Y);
}

void TCustomGridEh::MouseMove(TShiftState Shift, int X, int Y) {
  if (gridState_ == gsRowSizing || gridState_ == gsColSizing) {
    TGridDrawInfoEh info;
    ComputeLayoutInfo(info);
    // Erase at the old position, move, draw at the new one: in another order the XOR pairs would
    // not match.
    DrawSizingLine(info);
    sizingPos_ = (gridState_ == gsRowSizing ? Y : X) + sizingOfs_;
    DrawSizingLine(info);
  } else if (gridState_ == gsSelecting || gridState_ == gsRowMoving || gridState_ == gsColMoving) {
    TGridDrawInfoEh info;
    ComputeLayoutInfo(info);
    TGridCoord cell = CellAtPoint(X, Y, info);
    // One cell past the last fully visible one is allowed, as it may be partly in view. Beyond
    // that the index becomes -1, which UpdateMove reads as no cell under the mouse.
    if (!IsDesigning()) {
      bool colOk = cell.X >= fixedCols_ - frozenColCount_ &&
                   cell.X <= std::min(info.Horz.LastFullVisibleCell + 1, colCount_ - 1);
      bool rowOk = cell.Y >= fixedRows_ - frozenRowCount_ &&
                   cell.Y <= std::min(info.Vert.LastFullVisibleCell + 1, rowCount_ - 1);
      if (!colOk) cell.X = -1;
      if (!rowOk) cell.Y = -1;
    }
    if (gridState_ == gsSelecting) {
      if (cell.X >= 0 && cell.Y >= 0 && !(cell == anchor_)) MoveAnchor(cell, true);
    } else if (gridState_ == gsRowMoving) {
      UpdateMove(Y, cell.Y, false);
    } else {
      UpdateMove(X, cell.X, true);
    }
  } else {
    TrackHotCell(X, Y);
  }
  TCustomControl::MouseMove(Shift, X, Y);
}

// Moves the target of a drag to the cell at P, scrolling one step when P lies beyond the view.
// MouseMove and the timer both call it, so scrolling goes on while the mouse rests outside.
void TCustomGridEh::UpdateMove(int P, int Index, bool Cols) {
  TGridDrawInfoEh info;
  ComputeLayoutInfo(info);
  if (Cols && UseRightToLeftAlignment()) P = ClientWidth() - P;
  // The pointer goes into info, so a later ComputeLayoutInfo(info) refreshes what is read through
  // it.
  const TGridAxisDrawInfoEh* a = Cols ? &info.Horz : &info.Vert;
  bool dropAfter = moveIndex_ < movePos_;
  // A hidden column lies right before its next visible neighbour, so that neighbour's near half
  // means dropping before it, its far half after it.
  if (Cols && GetColWidths(moveIndex_) <= 0 && Index >= 0) {
    int next = moveIndex_ + 1;
    while (next < colCount_ && GetColWidths(next) <= 0) ++next;
    if (Index == next) {
      TRect r = CellRect(Index, 0);
      if (P < r.Left + r.Width() / 2) dropAfter = false;
    }
  }
  // The side is compared as well: dropAfter comes from the target of the previous call, so it can
  // change while the cell stays the same.
  if (movePos_ == Index && moveDropAfter_ == dropAfter) return;
  if (a->FirstCellOffset == 0 && movePos_ == a->FixedCellCount && P < a->FixedBoundary) return;
  if (movePos_ + 1 == a->GridCellCount && P > a->GridBoundary) return;
  DrawMove(info);
  int bar = Cols ? SB_HORZ : SB_VERT;
  if (P < a->FixedBoundary) {
    if (movePos_ > a->FixedCellCount || a->FirstCellOffset > 0) {
      ModifyScrollBar(bar, SB_LINEUP, 0, false);
      Update();
      ComputeLayoutInfo(info);
    }
    Index = a->FirstGridCell;
  } else if (P >= a->FullVisBoundary) {
    // The first call beyond the edge puts the target on the last full cell; scrolling starts once
    // it is there already.
    if (movePos_ == a->LastFullVisibleCell && a->LastFullVisibleCell < a->GridCellCount - 1) {
      ModifyScrollBar(bar, SB_LINEDOWN, 0, false);
      Update();
      ComputeLayoutInfo(info);
    }
    Index = a->LastFullVisibleCell;
  } else if (Index < 0) {
    Index = movePos_;
  }
  int from = moveIndex_;
  TPoint pt = Cols ? TPoint(P, 0) : TPoint(0, P);
  bool ok = Cols ? CheckColumnMoveTarget(from, Index, pt) : CheckRowMoveTarget(from, Index, pt);
  // A refused target leaves the old one, yet the mark is drawn again below to balance the erase
  // above.
  if (ok) {
    movePos_ = Index;
    moveDropAfter_ = dropAfter;
  }
  DrawMove(info);
}

int TCustomGridEh::SizingResultExtent(const TGridAxisDrawInfoEh& Axis) {
  int i = sizingIndex_;
  if (i >= Axis.GridCellCount) {
    // A contra cell keeps its far edge and is measured back from it. With ContraStart 300, a
    // 1-pixel line and extents 40 and 50, the second ends at 391; its edge dragged from 341 to 331
    // gives 60.
    int end = Axis.ContraStart - Axis.EffectiveLineWidth;
    for (int k = Axis.GridCellCount; k <= i; ++k) end += Axis.GetExtent(k) + Axis.EffectiveLineWidth;
    return end - sizingPos_;
  }
  int start;
  if (i < Axis.FixedCellCount) {
    start = Axis.FrozenBoundary;
    for (int k = Axis.FixedCellCount - Axis.FrozenCellCount; k < i; ++k)
      start += Axis.GetExtent(k) + Axis.EffectiveLineWidth;
  } else {
    // Measured from the cell's start: with ScrolledStart 100, a first visible cell of 50 and a
    // 1-pixel line, the next one starts at 151, so a line at 221 gives 70.
    start = Axis.ScrolledStart;
    for (int k = Axis.FirstGridCell; k < i; ++k) start += Axis.GetExtent(k) + Axis.EffectiveLineWidth;
  }
  return sizingPos_ - start;
}

// Completes the drag that gridState_ names. The state is reset on leaving, also after an
// exception, so the hooks and Click called below still see the old one.
void TCustomGridEh::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  auto done = Finally([&] { gridState_ = gsNormal; });
  TGridDrawInfoEh info;
  switch (gridState_) {
    case gsSelecting:
      MouseMove(Shift, X, Y);
      KillTimer(Handle(), GridAutoScrollTimerId);
      UpdateEditor();
      Click();
      break;
    case gsRowSizing:
    case gsColSizing: {
      ComputeLayoutInfo(info);
      // Erased with the old layout, before a new extent shifts the pixels below it.
      DrawSizingLine(info);
      if (gridState_ == gsColSizing && UseRightToLeftAlignment()) sizingPos_ = ClientWidth() - sizingPos_;
      bool cols = gridState_ == gsColSizing;
      int extent = SizingResultExtent(cols ? info.Horz : info.Vert);
      // Extents of 1 or less are dropped, so dragging a line onto or past the cell's start changes
      // nothing and cannot hide the cell.
      if (extent > 1) {
        if (cols) SetColWidths(sizingIndex_, extent);
        else SetRowHeights(sizingIndex_, extent);
        NotifyDesignerModified();
      }
      break;
    }
    case gsRowMoving: {
      ComputeLayoutInfo(info);
      DrawMove(info);
      KillTimer(Handle(), GridAutoScrollTimerId);
      int from = moveIndex_, to = movePos_;
      if (MayEndRowMove(from, to, TPoint(X, Y)) && from != to) {
        MoveRow(from, to);
        NotifyDesignerModified();
      }
      UpdateEditor();
      break;
    }
    case gsColMoving: {
      HideMoveLine();
      KillTimer(Handle(), GridAutoScrollTimerId);
      int from = moveIndex_, to = movePos_;
      if (MayEndColumnMove(from, to, TPoint(X, Y)) && from != to) {
        MoveColumn(from, to);
        NotifyDesignerModified();
      }
      UpdateEditor();
      break;
    }
    default: UpdateEditor(); break;
  }
  TCustomControl::MouseUp(Button, Shift, X, Y);
}

// ---------------------------------------------------------------------------------
// Auto-scroll

void TCustomGridEh::GridTimer() {
  if (gridState_ != gsSelecting && gridState_ != gsRowMoving && gridState_ != gsColMoving) return;
  POINT sp;
  GetCursorPos(&sp);
  TPoint p = ScreenToClient(TPoint(sp.X, sp.Y));
  TGridDrawInfoEh info;
  ComputeLayoutInfo(info);
  TGridCoord cell = CellAtPoint(p.X, p.Y, info);
  const TGridAxisDrawInfoEh& H = info.Horz;
  const TGridAxisDrawInfoEh& V = info.Vert;
  if (gridState_ == gsSelecting) {
    int dirs = 0;
    if (UseRightToLeftAlignment()) {
      int cw = ClientWidth();
      if (p.X < cw - H.FullVisBoundary) dirs |= 2;
      if (p.X > cw - H.FixedBoundary) dirs |= 1;
    } else {
      if (p.X < H.FixedBoundary) dirs |= 1;
      if (p.X > H.FullVisBoundary) dirs |= 2;
    }
    if (p.Y < V.FixedBoundary) dirs |= 4;
    if (p.Y > V.FullVisBoundary) dirs |= 8;
    if (dirs) StepAnchor(dirs);
  } else if (gridState_ == gsRowMoving) {
    UpdateMove(p.Y, cell.Y, false);
  } else {
    int oldLeft = topLeft_.X, oldPos = horzPosition_;
    UpdateMove(p.X, cell.X, true);
    ComputeLayoutInfo(info);
    UINT interval = GridAutoScrollInterval;
    // The farther the mouse is beyond the edge, the faster the view goes.
    auto farther = [](int c, int d) {
      // The added time shrinks with the distance d: with c at 200, a d of 10 adds 300, 60 adds 6
      // and 200 adds 1. Up to 10 pixels the divisor stays 1.
      int dd = d > 10 ? d - 10 : 1;
      return GridAutoScrollInterval + static_cast<UINT>(std::trunc(1.5 * c / dd));
    };
    if (movePos_ < fixedCols_) {
      interval = GridAutoScrollInterval;
    } else if (p.X < info.Horz.FixedBoundary) {
      int e = ClientToScreen(TPoint(info.Horz.FixedBoundary, 0)).X;
      int c = std::min(e, 200);
      int d = std::min(e - sp.X, c);
      interval = farther(c, d);
    } else if (p.X < info.Horz.ScrollAreaEnd) {
      interval = (topLeft_.X > oldLeft || horzPosition_ > oldPos) ? 360 : GridAutoScrollInterval;
    } else if (p.X > info.Horz.ScrollAreaEnd) {
      int e = ClientToScreen(TPoint(info.Horz.ScrollAreaEnd, 0)).X;
      int c = std::min(Screen->DesktopWidth() - e, 200);
      int d = std::min(static_cast<int>(sp.X) - e, c);
      interval = farther(c, d);
    }
    // Setting a timer with the same window and id replaces the running one, so this changes its
    // pace.
    SetTimer(Handle(), GridAutoScrollTimerId, interval, nullptr);
  }
}

void TCustomGridEh::WMTimer(TWMTimer& Message) {
  if (Message.TimerID() == GridAutoScrollTimerId) GridTimer();
  else TCustomControl::Dispatch(Message);
}

// ---------------------------------------------------------------------------------
// Button messages, cursor and cancel mode

void TCustomGridEh::CellMouseDownMessage(TWMMouse& Message) {
  if (inplaceEditor_) inplaceEditor_->SetClickTime(GetMessageTime());
  mouseDownCell_ = CellAtClientPoint(Message.XPos(), Message.YPos());
}

void TCustomGridEh::DoCellMouseMessage(TWMMouse& Message, TMouseButton Button, bool Double) {
  bool allowed = ClickMessageAllowed(Message);
  int x = Message.XPos(), y = Message.YPos();
  TShiftState shift = KeysToShiftState(static_cast<WORD>(Message.Keys()));
  TCustomControl::Dispatch(Message);
  if (!allowed) return;
  // Dispatch may have scrolled or resized the grid, so the cell is looked up afresh; it must be
  // the one that was pressed.
  TGridCoord cell = CellAtClientPoint(x, y);
  if (cell.X < 0 || cell.Y < 0 || !(cell == mouseDownCell_)) return;
  if (Double) shift.Include(ssDouble);
  TRect r = CellRect(cell.X, cell.Y);
  CellMouseClick(cell, Button, shift, x - r.Left, y - r.Top);
}

void TCustomGridEh::WMNCHitTest(TWMNCHitTest& Message) {
  TCustomControl::Dispatch(Message);
  // WM_SETCURSOR brings no coordinates; the hit test that Windows sends before it supplies them.
  if (HandleAllocated()) hitTest_ = ScreenToClient(Message.Pos());
}

void TCustomGridEh::WMSetCursor(TWMSetCursor& Message) {
  if (Message.HitTest() == HTCLIENT) {
    // While a line is dragged the state decides, so the split cursor stays even when the mouse
    // leaves the line's zone.
    TGridStateEh state = gridState_;
    if (state == gsNormal) {
      TGridDrawInfoEh info;
      ComputeLayoutInfo(info);
      int index, pos, ofs;
      DetectSizingLine(hitTest_.X, hitTest_.Y, state, index, pos, ofs, info);
    }
    if (state == gsRowSizing || state == gsColSizing) {
      ::SetCursor(Screen->Cursors(state == gsRowSizing ? crVSplit : crHSplit));
      Message.Result = 1;
      return;
    }
  }
  TCustomControl::Dispatch(Message);
}

void TCustomGridEh::WMCancelMode(TMessage& Message) {
  TCustomControl::Dispatch(Message);
  CancelMouseOperation();
}

void TCustomGridEh::CMCancelMode(TMessage& Message) {
  if (inplaceEditor_) inplaceEditor_->WindowProc(Message);
  DefaultHandler(Message);
  CancelMouseOperation();
}

void TCustomGridEh::CMDesignHitTest(TMessage& Message) {
  auto& m = static_cast<TWMMouse&>(Message);
  // A nonzero answer makes the designer pass the mouse to the grid, which lets lines be dragged at
  // design time.
  Message.Result = IsOverSizingLine(m.XPos(), m.YPos()) ? -1 : 0;
}

void TCustomGridEh::CMMouseLeave(TMessage& Message) {
  TCustomControl::Dispatch(Message);
  POINT sp;
  GetCursorPos(&sp);
  TPoint p = ScreenToClient(TPoint(sp.X, sp.Y));
  TrackHotCell(p.X, p.Y);
}

// Starts a column drag from code. The target is the column under the point, but not one before the
// first scrolled column, and the side follows the same rule for hidden columns as in UpdateMove.
void TCustomGridEh::BeginColumnMoveAt(int Index, int X, int Y, const TGridDrawInfoEh& Info) {
  moveIndex_ = Index;
  TGridCoord cell = CellAtPoint(X, Y, Info);
  movePos_ = std::max(cell.X, Info.Horz.FirstGridCell);
  TRect r = CellRect(movePos_, 0);
  moveDropAfter_ = moveIndex_ < movePos_;
  if (GetColWidths(moveIndex_) <= 0) {
    int next = moveIndex_ + 1;
    while (next < colCount_ && GetColWidths(next) <= 0) ++next;
    if (movePos_ == next && X < r.Left + r.Width() / 2) moveDropAfter_ = false;
  }
  int from = moveIndex_, to = movePos_;
  if (MayBeginColumnMove(from, to, TPoint(X, Y))) {
    gridState_ = gsColMoving;
    Update();
    DrawMove(Info);
    SetTimer(Handle(), GridAutoScrollTimerId, GridAutoScrollInterval, nullptr);
  }
}
