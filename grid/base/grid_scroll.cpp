// Scrolling of the base grid: by whole cells (a 0..127 scroll-bar scale) or by pixels (a
// pixel offset into the first cell and real pixel positions on the bar), the scroll-bar
// messages, ranges and positions, the window scrolling of the bands and the wheel.
#include "grid/base/gridseh.h"
#include "grid/base/inplaceedit.h"

#include "platform/core/owned.h"
#include "platform/core/sysutils.h"
#include "platform/vcl/forms.h"
#include "platform/win/winuser.h"

#include <algorithm>

namespace {

// Walks back from Cell and returns the earliest first cell with which Cell is still wholly in
// view. With FixedBoundary 0, ScrollAreaEnd 100, lines of 1 and extents of 24, room goes 101, 76,
// 51, 26, 1 and then below 0, so Cell 9 gives 6.
int AxisMaxTopLeft(const TGridAxisDrawInfoEh& a, int Cell) {
  int result = Cell;
  int start = std::max(Cell, a.FixedCellCount);
  int room = a.ScrollAreaEnd + a.EffectiveLineWidth;
  bool fitted = false;
  for (int i = start; i >= a.FixedCellCount; --i) {
    int e = a.GetExtent(i);
    if (e <= 0) continue;
    room -= e + a.EffectiveLineWidth;
    if (a.FixedBoundary >= room) {
      // Not even the nearest shown cell fits. A shown Cell stays the answer, while a hidden one
      // gives way to that nearest shown cell.
      if (!fitted && a.GetExtent(start) <= 0) result = i;
      break;
    }
    result = i;
    fitted = true;
  }
  return result;
}

// Tells how many pixels of the partly shown first cell to hide so that Cell ends at the end of the
// scroll area. With FixedBoundary 0, ScrollAreaEnd 100, lines of 1 and extents of 29, room for
// Cell 9 goes 70, 40, 10, -20, so cell 6 hides 20 pixels. The result is 0 when Cell alone fills
// the room or all the cells fit.
int AxisMaxTopLeftOffset(const TGridAxisDrawInfoEh& a, int Cell) {
  int start = std::max(Cell, a.FixedCellCount);
  int room = a.ScrollAreaEnd;
  for (int i = start; i >= a.FixedCellCount; --i) {
    int e = a.GetExtent(i);
    if (e <= 0) continue;
    room -= e + a.EffectiveLineWidth;
    if (a.FixedBoundary >= room) return i == Cell ? 0 : a.FixedBoundary - room;
  }
  return 0;
}

// The scroll distance of one axis; false when it exceeds the visible scrollable size.
bool AxisScrollDistance(const TGridAxisDrawInfoEh& a, int OldFirst, int OldOffset, int NewFirst, int NewOffset,
                        int& Distance) {
  bool forward = NewFirst > OldFirst || (NewFirst == OldFirst && NewOffset >= OldOffset);
  int lo = std::min(OldFirst, NewFirst), hi = std::max(OldFirst, NewFirst);
  // Going forward, the part of the old first cell that was already hidden does not count again.
  // From cell 2 with offset 10 to cell 4 with offset 5, at 51 pixels a cell, sum is -10 + 102 = 92
  // and Distance is -97; the way back gives 5 + 102 - 10 = 97.
  int sum = forward ? -OldOffset : OldOffset;
  int room = a.GridBoundary - a.FixedBoundary;
  for (int i = lo; i < hi; ++i) {
    sum += a.GetExtent(i) + a.EffectiveLineWidth;
    // Stopping here spares a long jump the walk over all its cells; Distance is then left
    // unwritten.
    if (sum > room) return false;
  }
  if (sum > room) return false;
  Distance = forward ? -(sum + NewOffset) : sum - NewOffset;
  return true;
}

// A positive delta never scrolls past the last cell, a negative one never before the
// first scrollable cell.
int ClampPixelDelta(const TGridAxisDrawInfoEh& a, int Delta, int Offset) {
  if (Delta > 0) {
    int pos = a.FixedBoundary - Offset;
    bool reached = false;
    for (int i = a.FirstGridCell; i < a.GridCellCount; ++i) {
      pos += a.GetExtent(i) + a.EffectiveLineWidth;
      if (pos - Delta >= a.ScrollAreaEnd) {
        reached = true;
        break;
      }
    }
    // The last cell is made to end exactly at the end of the area: cells ending at 130 in an area
    // ending at 100 cut a delta of 50 to 30. Cells that end short of the area give a negative
    // delta, which is why the next test is not an else.
    if (!reached) Delta = pos - a.ScrollAreaEnd;
  }
  if (Delta < 0) {
    int back = Offset;
    for (int i = a.FixedCellCount; i < a.FirstGridCell && back < -Delta; ++i)
      back += a.GetExtent(i) + a.EffectiveLineWidth;
    Delta = std::max(Delta, -back);
  }
  return Delta;
}

}  // namespace

int TCustomGridEh::HorzScrollStep() { return std::max(1, horzPageExtent_ / 20); }
int TCustomGridEh::VertScrollStep() { return std::max(1, vertPageExtent_ / 20); }
bool TCustomGridEh::HorzPixelScrolling() { return options_.Contains(goRowSelect); }
bool TCustomGridEh::VertPixelScrolling() { return false; }
// A single column scrolls by pixels too, since whole-cell steps have no other column to go to.
bool TCustomGridEh::HorzScrollsByPixels() { return HorzPixelScrolling() || colCount_ == 1; }

TGridCoord TCustomGridEh::CalcMaxTopLeft(TGridCoord Cell) {
  TGridDrawInfoEh info;
  ComputeLayoutInfo(info);
  return TGridCoord(AxisMaxTopLeft(info.Horz, Cell.X), AxisMaxTopLeft(info.Vert, Cell.Y));
}

TGridCoord TCustomGridEh::CalcMaxTopLeftOffset(TGridCoord Cell) {
  TGridDrawInfoEh info;
  ComputeLayoutInfo(info);
  return TGridCoord(AxisMaxTopLeftOffset(info.Horz, Cell.X), AxisMaxTopLeftOffset(info.Vert, Cell.Y));
}

void TCustomGridEh::SetLeftCol(int Value) {
  if (Value != topLeft_.X) MoveTopLeft(Value, topLeft_.Y);
}

void TCustomGridEh::SetTopRow(int Value) {
  if (Value != topLeft_.Y) MoveTopLeft(topLeft_.X, Value);
}

// Moves by whole cells: an axis whose first cell changes loses its pixel offset, the other axis
// keeps it.
void TCustomGridEh::MoveTopLeft(int ALeft, int ATop) {
  if (ALeft == topLeft_.X && ATop == topLeft_.Y) return;
  // Pending painting is done under the old position first, because TopLeftMoved may shift the
  // pixels that are on the screen.
  Update();
  TGridCoord old = topLeft_;
  TPoint oldOffsets(leftColOffset_, topRowOffset_);
  topLeft_ = TGridCoord(ALeft, ATop);
  if (ALeft != old.X) leftColOffset_ = 0;
  if (ATop != old.Y) topRowOffset_ = 0;
  TopLeftMoved(old, oldOffsets);
}

// Shows a change already made to topLeft_ and the offsets, so callers save the old values, change
// the members and then call this. The window is scrolled by the distance between the two states,
// or repainted whole when either axis moved too far.
void TCustomGridEh::TopLeftMoved(TGridCoord OldTopLeft, TPoint OldOffsets) {
  UpdateScrollPos();
  TGridDrawInfoEh info;
  ComputeLayoutInfo(info);
  int dx = 0, dy = 0;
  bool ok = AxisScrollDistance(info.Horz, OldTopLeft.X, OldOffsets.X, topLeft_.X, leftColOffset_, dx) &&
            AxisScrollDistance(info.Vert, OldTopLeft.Y, OldOffsets.Y, topLeft_.Y, topRowOffset_, dy);
  if (!ok) InvalidateGrid();
  else if (dx != 0 || dy != 0) ScrollDataRect(dx, dy);
  RefreshEditorAndHotCell();
}

void TCustomGridEh::ScrollDataArea(int DX, int DY) {
  TGridDrawInfoEh info;
  ComputeLayoutInfo(info);
  ScrollDataRect(DX, DY);
}

void TCustomGridEh::ScrollDataRect(int DX, int DY) {
  if (!HandleAllocated()) return;
  TGridDrawInfoEh info;
  ComputeLayoutInfo(info);
  const TGridAxisDrawInfoEh& H = info.Horz;
  const TGridAxisDrawInfoEh& V = info.Vert;
  UINT flags = SW_INVALIDATE | (defaultDrawing_ ? 0 : SW_ERASE);
  HWND h = Handle();
  auto part = [&](TRect r, int dx, int dy) {
    if (IsRectEmpty(r)) return;
    // Each band is scrolled and clipped to the same rectangle, so its pixels do not slide over a
    // neighbouring band.
    ScrollWindowEx(h, dx, dy, &r, &r, nullptr, nullptr, flags);
  };
  if (DY == 0) {
    TRect r(H.FixedBoundary, V.StartIndent, H.ScrollAreaEnd, V.GridExtent);
    int dx = DX;
    if (UseRightToLeftAlignment()) {
      int w = ClientWidth();
      // Columns are placed from the right edge here, so band and direction are mirrored: in a
      // width of 500, 50..400 becomes 100..450.
      r = TRect(w - H.ScrollAreaEnd, V.StartIndent, w - H.FixedBoundary, V.GridExtent);
      dx = -DX;
    }
    part(r, dx, 0);
  } else if (DX == 0) {
    part(TRect(H.StartIndent, V.FixedBoundary, H.GridExtent, V.ScrollAreaEnd), 0, DY);
  } else {
    // A move on both axes goes band by band: the strips above and below the scroll area move
    // sideways only, those beside it up or down only, and the middle both ways.
    part(TRect(H.FixedBoundary, V.StartIndent, H.ScrollAreaEnd, V.FixedBoundary), DX, 0);
    part(TRect(H.StartIndent, V.FixedBoundary, H.FixedBoundary, V.ScrollAreaEnd), 0, DY);
    part(TRect(H.FixedBoundary, V.FixedBoundary, H.ScrollAreaEnd, V.ScrollAreaEnd), DX, DY);
    part(TRect(H.FixedBoundary, V.ScrollAreaEnd, H.ScrollAreaEnd, V.GridExtent), DX, 0);
    part(TRect(H.ScrollAreaEnd, V.FixedBoundary, H.GridExtent, V.ScrollAreaEnd), 0, DY);
  }
  // The focus frame of a selected row moves with it.
  if (options_.Contains(goRowSelect)) InvalidateGridRect(SelectionGridRect());
}

// Works on the axes asked for: a partly hidden first cell is uncovered, a cell before the view
// becomes the first, and a cell after it is shown at the far end. Fixed cells cause no move to a
// lower first cell.
void TCustomGridEh::ScrollCellIntoView(TGridCoord Cell, bool Horz, bool Vert) {
  if (!HandleAllocated()) return;
  TGridDrawInfoEh info;
  ComputeLayoutInfo(info);
  if (Cell.X >= topLeft_.X && Cell.X <= info.Horz.LastFullVisibleCell && Cell.Y >= topLeft_.Y &&
      Cell.Y <= info.Vert.LastFullVisibleCell && !(Cell.X == topLeft_.X && leftColOffset_ != 0) &&
      !(Cell.Y == topLeft_.Y && topRowOffset_ != 0))
    return;
  TGridCoord old = topLeft_;
  TPoint oldOffsets(leftColOffset_, topRowOffset_);
  TGridCoord maxTopLeft = CalcMaxTopLeft(Cell);
  TGridCoord maxOffset = CalcMaxTopLeftOffset(Cell);
  Update();
  if (Horz) {
    if (Cell.X == topLeft_.X && leftColOffset_ > 0) {
      leftColOffset_ = 0;
    } else if (Cell.X < topLeft_.X && Cell.X >= fixedCols_) {
      topLeft_.X = Cell.X;
      leftColOffset_ = 0;
    } else if (Cell.X > info.Horz.LastFullVisibleCell) {
      topLeft_.X = maxTopLeft.X;
      leftColOffset_ = 0;
      // By pixels the view can end exactly with the cell, so the first cell goes one back and is
      // shown in part. With 30 pixels a cell and room for 100, topLeft_ goes from 7 to 6 with
      // offset 20, which leaves 10 pixels of cell 6 before cells 7 to 9. The first cell must lie
      // past the fixed columns for this step back.
      if (HorzScrollsByPixels() && fixedCols_ < topLeft_.X && maxOffset.X != 0) {
        --topLeft_.X;
        leftColOffset_ = maxOffset.X;
      }
    }
  }
  if (Vert) {
    if (Cell.Y == topLeft_.Y && topRowOffset_ > 0) {
      topRowOffset_ = 0;
    } else if (Cell.Y < topLeft_.Y && Cell.Y >= fixedRows_) {
      topLeft_.Y = Cell.Y;
      topRowOffset_ = 0;
    } else if (Cell.Y > info.Vert.LastFullVisibleCell) {
      topLeft_.Y = maxTopLeft.Y;
      topRowOffset_ = 0;
      if (VertPixelScrolling() && fixedRows_ < topLeft_.Y && maxOffset.Y != 0) {
        --topLeft_.Y;
        topRowOffset_ = maxOffset.Y;
      }
    }
  }
  TopLeftMoved(old, oldOffsets);
}

// An axis that scrolls by cells drops its delta; the other has it cut to what the cells allow
// before ShiftTopLeftByPixels applies it.
void TCustomGridEh::ScrollByPixels(int DeltaX, int DeltaY) {
  TGridDrawInfoEh info;
  ComputeLayoutInfo(info);
  DeltaX = HorzScrollsByPixels() ? ClampPixelDelta(info.Horz, DeltaX, leftColOffset_) : 0;
  DeltaY = VertPixelScrolling() ? ClampPixelDelta(info.Vert, DeltaY, topRowOffset_) : 0;
  if (DeltaX != 0 || DeltaY != 0) ShiftTopLeftByPixels(DeltaX, DeltaY);
}

void TCustomGridEh::ShiftTopLeftByPixels(int DX, int DY) {
  TGridDrawInfoEh info;
  ComputeLayoutInfo(info);
  TGridCoord old = topLeft_;
  TPoint oldOffsets(leftColOffset_, topRowOffset_);
  auto shift = [](const TGridAxisDrawInfoEh& a, int delta, int& first, int& offset) {
    // v is the distance from the start of the present first cell. At 50 pixels a cell, offset 10
    // and delta 100 give 110, which passes two cells and leaves offset 10; delta -30 gives -20,
    // which goes one cell back to offset 30.
    int v = delta + offset;
    if (v > 0) {
      while (first < a.GridCellCount - 1 && a.GetExtent(first) + a.EffectiveLineWidth < v) {
        v -= a.GetExtent(first) + a.EffectiveLineWidth;
        ++first;
      }
    } else {
      while (v < 0 && first > a.FixedCellCount) {
        --first;
        v += a.GetExtent(first) + a.EffectiveLineWidth;
      }
      v = std::max(v, 0);
    }
    offset = v;
  };
  if (DX != 0) shift(info.Horz, DX, topLeft_.X, leftColOffset_);
  if (DY != 0) shift(info.Vert, DY, topLeft_.Y, topRowOffset_);
  TopLeftMoved(old, oldOffsets);
}

// ---------------------------------------------------------------------------------
// Scroll bars

void TCustomGridEh::ModifyScrollBar(int ScrollBar, int ScrollCode, int Pos, bool UseRightToLeft) {
  int direction = (UseRightToLeftAlignment() && UseRightToLeft) ? -1 : 1;
  if (Visible() && CanFocus() && TabStop() && !IsDesigning()) SetFocus();
  bool horz = ScrollBar == SB_HORZ;
  // The release of the thumb counts in any case, its dragging only with goThumbTracking.
  bool thumbOk = ScrollCode == SB_THUMBPOSITION || (ScrollCode == SB_THUMBTRACK && options_.Contains(goThumbTracking));
  if ((horz && HorzScrollsByPixels()) || (!horz && VertPixelScrolling())) {
    // Each code becomes a delta that may overshoot, since ScrollByPixels cuts it at both ends.
    int delta = 0;
    int step = horz ? HorzScrollStep() : VertScrollStep();
    int page = horz ? horzPageExtent_ : vertPageExtent_;
    int position = horz ? horzPosition_ : vertPosition_;
    int extent = horz ? horzExtent_ : vertExtent_;
    int dir = horz ? direction : 1;
    switch (ScrollCode) {
      case SB_LINEUP: delta = -step * dir; break;
      case SB_LINEDOWN: delta = step * dir; break;
      case SB_PAGEUP: delta = -page * dir; break;
      case SB_PAGEDOWN: delta = page * dir; break;
      case SB_THUMBPOSITION:
      case SB_THUMBTRACK:
        if (thumbOk) delta = (horz && dir != 1) ? position - Pos : Pos - position;
        break;
      case SB_TOP: delta = -position; break;
      case SB_BOTTOM: delta = extent - page - position; break;
      default: break;
    }
    if (horz) ScrollByPixels(delta, 0);
    else ScrollByPixels(0, delta);
    return;
  }
  TGridCoord maxTopLeft = CalcMaxTopLeft(TGridCoord(colCount_ - 1, rowCount_ - 1));
  TGridDrawInfoEh info;
  ComputeLayoutInfo(info);
  const TGridAxisDrawInfoEh& a = horz ? info.Horz : info.Vert;
  int minV = horz ? fixedCols_ : fixedRows_;
  int maxV = horz ? maxTopLeft.X : maxTopLeft.Y;
  int dir = horz ? direction : 1;
  auto calc = [&](int value) {
    switch (ScrollCode) {
      case SB_LINEUP: return value - dir;
      case SB_LINEDOWN: return value + dir;
      // The first cell becomes the last in view: with first row 20 and ten rows to a page,
      // AxisMaxTopLeft gives 11, a step of 9. The minimum of 1 keeps paging going when one cell
      // fills the view.
      case SB_PAGEUP: return value - dir * std::max(1, a.FirstGridCell - AxisMaxTopLeft(a, a.FirstGridCell));
      case SB_PAGEDOWN: return value + dir * std::max(1, a.LastFullVisibleCell - a.FirstGridCell);
      case SB_THUMBPOSITION:
      case SB_THUMBTRACK:
        if (!thumbOk) return value;
        if (UseRightToLeftAlignment() && dir != 1) return maxV - MulDiv(Pos, maxV - minV, GridScrollBarScale);
        // The scale is spread over the possible first cells: between 1 and 51, Pos 64 of 127 gives
        // 25 and so cell 26. UpdateScrollPos does the reverse.
        return MulDiv(Pos, maxV - minV, GridScrollBarScale) + minV;
      case SB_TOP: return minV;
      case SB_BOTTOM: return maxV;
      default: return value;
    }
  };
  int cur = horz ? topLeft_.X : topLeft_.Y;
  int v = calc(cur);
  int prev = cur;
  // Lines of no extent are stepped over.
  while (v > minV && v < maxV && a.GetExtent(v) <= 0 && v != prev) {
    prev = v;
    v = calc(v);
  }
  // With too few cells maxV can lie below minV, which std::clamp does not allow as bounds; the
  // result is then minV.
  v = std::clamp(v, minV, std::max(minV, maxV));
  if (horz && v != topLeft_.X) MoveTopLeft(v, topLeft_.Y);
  else if (!horz && v != topLeft_.Y) MoveTopLeft(topLeft_.X, v);
}

void TCustomGridEh::WMHScroll(TWMScroll& Message) {
  // A message that names a scroll bar comes from a scroll-bar control, not from the window's own
  // bar, and takes the inherited way.
  if (Message.ScrollBar()) {
    TCustomControl::Dispatch(Message);
    return;
  }
  ModifyScrollBar(SB_HORZ, Message.ScrollCode(), static_cast<WORD>(Message.Pos()), true);
}

void TCustomGridEh::WMVScroll(TWMScroll& Message) {
  if (Message.ScrollBar()) {
    TCustomControl::Dispatch(Message);
    return;
  }
  int pos = static_cast<WORD>(Message.Pos());
  if (Message.ScrollCode() == SB_THUMBPOSITION && HandleAllocated()) {
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    // The message carries only 16 bits of the position, so 70000 would arrive as 4464; the bar
    // itself is asked for the full value.
    si.fMask = SIF_TRACKPOS;
    if (GetScrollInfo(Handle(), SB_VERT, &si)) pos = si.nTrackPos;
  }
  ModifyScrollBar(SB_VERT, Message.ScrollCode(), pos, true);
}

namespace {
bool BarShown(HWND h, int bar) {
  LONG_PTR style = GetWindowLongA(h, GWL_STYLE);
  if (!(style & (bar == SB_HORZ ? WS_HSCROLL : WS_VSCROLL))) return false;
  SCROLLINFO si{};
  si.cbSize = sizeof si;
  si.fMask = SIF_RANGE;
  if (!GetScrollInfo(h, bar, &si)) return false;
  return si.nMax > si.nMin;
}

// While the bars are worked out they are written undrawn, and drawn once at the end
// when they show otherwise than they were drawn: the range is set as if without the
// other bar, then with it.
HWND g_gridBarsUndrawn = nullptr;
bool g_gridBarsWritten = false;

void WriteScrollInfo(HWND h, int bar, int minV, int maxV, int page, int pos) {
  SCROLLINFO cur{};
  cur.cbSize = sizeof cur;
  cur.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  bool have = GetScrollInfo(h, bar, &cur);
  // An unchanged write is dropped, which avoids needless drawing and the size messages that a new
  // range can cause.
  if (have && cur.nMin == minV && cur.nMax == maxV && static_cast<int>(cur.nPage) == page && cur.nPos == pos) return;
  SCROLLINFO si{};
  si.cbSize = sizeof si;
  si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  si.nMin = minV;
  si.nMax = maxV;
  si.nPage = static_cast<UINT>(std::max(page, 0));
  si.nPos = pos;
  const bool undrawn = h == g_gridBarsUndrawn;
  g_gridBarsWritten |= undrawn;
  SetScrollInfo(h, bar, &si, !undrawn);
}

void WriteScrollPos(HWND h, int bar, int pos) {
  if (GetScrollPos(h, bar) == pos) return;
  const bool undrawn = h == g_gridBarsUndrawn;
  g_gridBarsWritten |= undrawn;
  SetScrollPos(h, bar, pos, !undrawn);
}

// Draws the bars written undrawn, each only if it changed since it was drawn.
void DrawWrittenBars(HWND h) {
  for (int bar : {SB_HORZ, SB_VERT}) {
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    // The position alone: setting it as it stands changes nothing but the drawing.
    si.fMask = SIF_POS;
    if (GetScrollInfo(h, bar, &si)) SetScrollInfo(h, bar, &si, TRUE);
  }
}
}  // namespace

// Sets the ranges of both bars and pulls the view back when it stands past the new end. Showing
// one bar takes room from the other axis, so the ranges are set in turn, starting from the client
// size without bars.
void TCustomGridEh::UpdateScrollBars() {
  if (scrollBars_ == ssNone || !HandleAllocated() || !Showing() || IsUpdateLocked()) return;
  HWND h = Handle();
  int w = ClientWidth(), hh = ClientHeight();
  if (BarShown(h, SB_HORZ)) hh += GetSystemMetrics(SM_CYHSCROLL);
  if (BarShown(h, SB_VERT)) w += GetSystemMetrics(SM_CXVSCROLL);
  TGridCoord oldTopLeft = topLeft_;
  // While scrollBars_ is ssNone, UpdateScrollPos, reached through ScrollByPixels, still refreshes
  // the pixel positions but writes no bar.
  TScrollStyle kept = scrollBars_;
  // With no bars the size messages that setting a range causes do not come back here.
  scrollBars_ = ssNone;
  // Another grid's bars that change meanwhile are drawn as they change.
  const HWND outerGrid = g_gridBarsUndrawn;
  const bool outerWritten = g_gridBarsWritten;
  // False when this runs inside an update of the same window; the outer call then does the
  // drawing.
  const bool outer = outerGrid != h;
  if (outer) {
    g_gridBarsUndrawn = h;
    g_gridBarsWritten = false;
  }
  // Runs on the early return near the end too, and puts the shared state back before drawing. The
  // messages sent meanwhile may have destroyed the window, hence IsWindow.
  auto drawn = Finally([&] {
    if (!outer) return;
    const bool written = g_gridBarsWritten;
    g_gridBarsUndrawn = outerGrid;
    g_gridBarsWritten = outerWritten;
    if (written && IsWindow(h)) DrawWrittenBars(h);
  });
  bool painted = false;
  auto horzRange = [&]() {
    if (kept != ssHorizontal && kept != ssBoth) return;
    TGridDrawInfoEh info;
    ComputeLayoutInfoFor(info, w, hh);
    if (HorzScrollsByPixels()) {
      // The furthest position that still fills the view: extent 1000, width 450 and a fixed part
      // of 50 give 600, so position 700 goes back by 100. For content narrower than the view limit
      // is negative, and ScrollByPixels stops at the first scrollable column.
      int limit = horzExtent_ - (w - info.Horz.FixedBoundary);
      if (horzPosition_ > limit) {
        ScrollByPixels(limit - horzPosition_, 0);
        oldTopLeft.X = topLeft_.X;  // that move is made and shown already
      }
      horzPageExtent_ = std::max(0, w - info.Horz.FixedBoundary);
      // Both ends belong to the range, so 0..999 with a page of 400 lets the thumb go up to 600,
      // the limit above.
      WriteScrollInfo(h, SB_HORZ, 0, horzExtent_ - 1, horzPageExtent_, horzPosition_);
    } else {
      int maxX = AxisMaxTopLeft(info.Horz, colCount_ - 1);
      // The empty range 0..0 hides the bar when no column needs to be scrolled away to show the
      // last one.
      WriteScrollInfo(h, SB_HORZ, 0, fixedCols_ < maxX ? GridScrollBarScale : 0, 0, GetScrollPos(h, SB_HORZ));
      if (maxX < oldTopLeft.X) {
        if (!painted) {
          Update();
          painted = true;
        }
        // The view moves once, at the end.
        topLeft_.X = maxX;
        leftColOffset_ = 0;
      }
    }
  };
  auto vertRange = [&]() {
    if (kept != ssVertical && kept != ssBoth) return;
    TGridDrawInfoEh info;
    ComputeLayoutInfoFor(info, w, hh);
    if (VertPixelScrolling()) {
      int limit = vertExtent_ - (hh - info.Vert.FixedBoundary);
      if (vertPosition_ > limit) {
        ScrollByPixels(0, limit - vertPosition_);
        oldTopLeft.Y = topLeft_.Y;
      }
      vertPageExtent_ = std::max(0, hh - info.Vert.FixedBoundary);
      WriteScrollInfo(h, SB_VERT, 0, vertExtent_ - 1, vertPageExtent_, vertPosition_);
    } else {
      int maxY = AxisMaxTopLeft(info.Vert, rowCount_ - 1);
      WriteScrollInfo(h, SB_VERT, 0, fixedRows_ < maxY ? GridScrollBarScale : 0, 0, GetScrollPos(h, SB_VERT));
      if (maxY < oldTopLeft.Y) {
        if (!painted) {
          Update();
          painted = true;
        }
        topLeft_.Y = maxY;
        topRowOffset_ = 0;
      }
    }
  };
  {
    // The style must be back before UpdateScrollPos below, which writes no bar while scrollBars_
    // is ssNone.
    auto done = Finally([&] { scrollBars_ = kept; });
    horzRange();
    hh = ClientHeight();
    vertRange();
    // A vertical bar of 17 pixels turns a width of 400 into 383, and columns that fitted before
    // may no longer fit.
    if (ClientWidth() != w) {
      w = ClientWidth();
      horzRange();
    }
  }
  UpdateScrollPos();
  // Horizontal pixel moves were already shown by ScrollByPixels, so only a change of the top row
  // is left to show.
  if (HorzScrollsByPixels() && topLeft_.Y == oldTopLeft.Y) return;
  if (!(topLeft_ == oldTopLeft)) TopLeftMoved(oldTopLeft, TPoint(leftColOffset_, topRowOffset_));
}

// A pixel position is the length hidden before the view: scrolled-out columns of 80 and 60 with
// lines of 1 and an offset of 15 give 81 + 61 + 15 = 157. An axis that scrolls by cells keeps its
// old value.
void TCustomGridEh::RecalcPixelPositions() {
  if (HorzScrollsByPixels()) {
    int pos = leftColOffset_;
    for (int i = fixedCols_; i < topLeft_.X; ++i) pos += GetColWidths(i) + gridLineWidth_;
    horzPosition_ = pos;
  }
  if (VertPixelScrolling()) {
    int pos = topRowOffset_;
    for (int i = fixedRows_; i < topLeft_.Y; ++i) pos += GetRowHeights(i) + gridLineWidth_;
    vertPosition_ = pos;
  }
}

void TCustomGridEh::UpdateScrollPos() {
  // The pixel positions are kept even while the bars are being set up.
  RecalcPixelPositions();
  if (!HandleAllocated() || scrollBars_ == ssNone) return;
  HWND h = Handle();
  TGridCoord maxTopLeft = CalcMaxTopLeft(TGridCoord(colCount_ - 1, rowCount_ - 1));
  if (scrollBars_ == ssHorizontal || scrollBars_ == ssBoth) {
    if (HorzScrollsByPixels()) {
      int pos = horzPosition_;
      // In a right-to-left grid the bar counts from the other end: extent 1000, position 100 and
      // page 400 give 500.
      if (UseRightToLeftAlignment()) pos = horzExtent_ - horzPosition_ - horzPageExtent_;
      WriteScrollInfo(h, SB_HORZ, 0, horzExtent_ - 1, horzPageExtent_, pos);
    } else {
      // Column 26 between 1 and 51 gives 25 * 127 / 50, which MulDiv rounds to 64.
      int pos = MulDiv(topLeft_.X - fixedCols_, GridScrollBarScale, maxTopLeft.X - fixedCols_);
      if (UseRightToLeftAlignment()) pos = GridScrollBarScale - pos;
      WriteScrollPos(h, SB_HORZ, pos);
    }
  }
  if (scrollBars_ == ssVertical || scrollBars_ == ssBoth) {
    if (VertPixelScrolling()) {
      WriteScrollInfo(h, SB_VERT, 0, vertExtent_ - 1, vertPageExtent_, vertPosition_);
    } else {
      WriteScrollPos(h, SB_VERT, MulDiv(topLeft_.Y - fixedRows_, GridScrollBarScale, maxTopLeft.Y - fixedRows_));
    }
  }
}

void TCustomGridEh::RecalcHorzExtent() {
  int sum = 0, pos = 0;
  for (int i = fixedCols_; i < colCount_; ++i) {
    if (i == topLeft_.X) pos = sum;
    sum += GetColWidths(i) + gridLineWidth_;
  }
  horzExtent_ = sum;
  // At the first scrollable column the position is left alone, as it may hold a pixel offset.
  // Elsewhere pos counts whole columns; RecalcPixelPositions is what adds leftColOffset_.
  if (topLeft_.X != fixedCols_) horzPosition_ = pos;
  TGridDrawInfoEh info;
  ComputeLayoutInfo(info);
  horzPageExtent_ = std::max(0, info.Horz.ScrollAreaEnd - info.Horz.FixedBoundary);
}

void TCustomGridEh::RecalcVertExtent() {
  int sum = 0, pos = 0;
  for (int i = fixedRows_; i < rowCount_; ++i) {
    if (i == topLeft_.Y) pos = sum;
    sum += GetRowHeights(i) + gridLineWidth_;
  }
  vertExtent_ = sum;
  if (topLeft_.Y != fixedRows_) vertPosition_ = pos;
  TGridDrawInfoEh info;
  ComputeLayoutInfo(info);
  vertPageExtent_ = std::max(0, info.Vert.ScrollAreaEnd - info.Vert.FixedBoundary);
}

// Follows one column's new width without summing again: from 80 to 100 the extent grows by 20.
// Fixed columns are not part of the extent. When scrolling by cells, only the page length is
// refreshed.
void TCustomGridEh::AdjustHorzExtent(int Index, int OldWidth, int NewWidth) {
  InvalidateGrid();
  if (HorzScrollsByPixels()) {
    if (Index >= fixedCols_ && Index < colCount_) horzExtent_ += NewWidth - OldWidth;
  } else {
    TGridDrawInfoEh info;
    ComputeLayoutInfo(info);
    horzPageExtent_ = std::max(0, info.Horz.ScrollAreaEnd - info.Horz.FixedBoundary);
  }
}

void TCustomGridEh::AdjustVertExtent(int Index, int OldHeight, int NewHeight) {
  InvalidateGrid();
  if (VertPixelScrolling()) {
    if (Index >= fixedRows_ && Index < rowCount_) vertExtent_ += NewHeight - OldHeight;
  } else {
    TGridDrawInfoEh info;
    ComputeLayoutInfo(info);
    vertPageExtent_ = std::max(0, info.Vert.ScrollAreaEnd - info.Vert.FixedBoundary);
  }
}

// ---------------------------------------------------------------------------------
// Window parameters and size messages

void TCustomGridEh::CreateParams(TCreateParams& Params) {
  TCustomControl::CreateParams(Params);
  Params.Style |= WS_TABSTOP;
  if (scrollBars_ == ssVertical || scrollBars_ == ssBoth) Params.Style |= WS_VSCROLL;
  if (scrollBars_ == ssHorizontal || scrollBars_ == ssBoth) Params.Style |= WS_HSCROLL;
  // Assigned, not added: without the class bits that redraw on resizing, a new size does not
  // repaint the whole window, so WMSize asks for that where it is needed.
  Params.WindowClass.style = CS_DBLCLKS;
  if (borderStyle_ == bsSingle) {
    if (NewStyleControls && Ctl3D()) {
      Params.Style &= ~static_cast<DWORD>(WS_BORDER);
      Params.ExStyle |= WS_EX_CLIENTEDGE;
    } else {
      Params.Style |= WS_BORDER;
    }
  }
}

void TCustomGridEh::WMSize(TWMSize& Message) {
  TCustomControl::Dispatch(Message);
  UpdateScrollBars();
  // Right-to-left columns are placed from the right edge, so a new width moves them all.
  if (UseRightToLeftAlignment() || contraColCount_ > 0 || contraRowCount_ > 0) InvalidateGrid();
}

void TCustomGridEh::CMShowingChanged(TMessage& Message) {
  TCustomControl::Dispatch(Message);
  // UpdateScrollBars does nothing while the grid is not showing, so that work is caught up here.
  if (Showing()) UpdateScrollBars();
}

// The window is made again by the inherited handling; the edge style follows the look.
void TCustomGridEh::CMCtl3DChanged(TMessage& Message) { TCustomControl::Dispatch(Message); }

// A wheel turn moves the current row (or the view, when rows scroll by pixels) and
// always counts as handled.
bool TCustomGridEh::DoMouseWheelDown(TShiftState Shift, TPoint MousePos) {
  if (TCustomControl::DoMouseWheelDown(Shift, MousePos)) return true;
  if (VertPixelScrolling()) ScrollByPixels(0, VertScrollStep());
  else if (current_.Y < rowCount_ - 1) SetRow(current_.Y + 1);
  return true;
}

bool TCustomGridEh::DoMouseWheelUp(TShiftState Shift, TPoint MousePos) {
  if (TCustomControl::DoMouseWheelUp(Shift, MousePos)) return true;
  // The row branch stops at the first scrollable row, so the wheel does not move up into the fixed
  // ones.
  if (VertPixelScrolling()) ScrollByPixels(0, -VertScrollStep());
  else if (current_.Y > fixedRows_) SetRow(current_.Y - 1);
  return true;
}
