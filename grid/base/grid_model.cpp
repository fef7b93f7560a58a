// The base grid's model: counts, extent lists, draw information, cell rectangles, hit
// tests, count changes, line moves and streaming of widths and heights.
#include "grid/base/gridseh.h"
#include "grid/base/inplaceedit.h"

#include "platform/core/formres.h"
#include "platform/core/owned.h"
#include "platform/vcl/forms.h"
#include "platform/win/winuser.h"

#include <algorithm>

// Lays out the grid along two independent axes and keeps cell positions valid when counts or line
// order change. ComputeLayoutInfo turns counts, extents, indents and the scroll position into a
// TGridDrawInfoEh, and hit tests, rectangles and invalidation all work from a freshly computed
// one. Each axis runs from fixed lines through scrolled lines to contra lines pinned at the far
// edge. Sizes live in extent lists whose slot 0 holds the count, and an empty list means that each
// line has the default. Count setters resize those lists, correct the current and anchor cells,
// repaint, and then refresh the scroll bars.
const char* const SGridIndexOutOfRange = "Grid index out of range";
const char* const STooManyDeleted = "Too many rows or columns deleted";
const char* const SGridTooLarge = "Grid too large for operation";
const char* const SFixedColTooBig = "Fixed column count must be less than column count";
const char* const SFixedRowTooBig = "Fixed row count must be less than row count";
const char* const SContraColCountNegative = "FContraColCount can not be negative.";
const char* const SContraRowCountNegative = "FContraRowCount can not be negative.";

void RaiseGridOperationError(const AnsiString& Text) { throw EInvalidGridOperationEh(Text); }

// The corners may come in any order. Both ends are inclusive, so two equal points give a rectangle
// of one cell, and Right < Left is what BoxRect treats as empty.
TGridRect MakeGridRect(TGridCoord a, TGridCoord b) {
  return TGridRect(std::min(a.X, b.X), std::min(a.Y, b.Y), std::max(a.X, b.X), std::max(a.Y, b.Y));
}

bool CellInGridRect(TGridCoord cell, const TGridRect& r) {
  return cell.X >= r.Left && cell.X <= r.Right && cell.Y >= r.Top && cell.Y <= r.Bottom;
}

// ---------------------------------------------------------------------------------
// Extent lists

// Inserting or deleting lines shifts the entries after them, so every other line keeps
// its own extent; only inserted lines take the default. A deletion that reaches past the
// end (a list shrunk from its end) takes the last lines.
void ModifyExtentList(TIntegerArray& List, int Index, int Amount, int Default) {
  if (Amount == 0) return;
  int n = List.empty() ? 0 : List[0];
  if (Index < 0 || Index > n) RaiseGridOperationError(SGridIndexOutOfRange);
  // The sum is taken in 64 bits so that a huge Amount reaches the limit check below instead of
  // wrapping round to a small or negative count.
  int64_t newCount = static_cast<int64_t>(n) + Amount;
  if (newCount < 0) RaiseGridOperationError(STooManyDeleted);
  if (newCount > MaxExtentListCount) RaiseGridOperationError(SGridTooLarge);
  // Zero lines are stored as an empty list, not as a list holding a lone 0. Callers test empty()
  // to learn whether individual extents exist at all.
  if (newCount == 0) {
    List.clear();
    return;
  }
  // Slot 0 is the count and line i sits at slot i + 1, hence the + 1 in each iterator below. The
  // slot must exist before anything can be inserted behind it.
  if (List.empty()) List.assign(1, 0);
  if (Amount > 0) {
    List.insert(List.begin() + 1 + Index, static_cast<size_t>(Amount), Default);
  } else {
    int count = -Amount;
    int start = std::min(Index, n - count);
    List.erase(List.begin() + 1 + start, List.begin() + 1 + start + count);
  }
  List[0] = static_cast<int>(newCount);
}

// Passing the old count as Index makes growth append defaults at the end and shrinking cut from
// the end. A list that is still empty gets filled in, so callers that want to keep the defaults
// implicit test empty() first.
void ResizeExtentList(TIntegerArray& List, int NewCount, int Default) {
  int n = List.empty() ? 0 : List[0];
  ModifyExtentList(List, n, NewCount - n, Default);
}

// From and To are slots, not line numbers, so callers add 1 and slot 0 is refused. Since the erase
// comes first, To is the final slot: {3, 10, 20, 30} with From 1 and To 3 becomes {3, 20, 30, 10}.
void MoveExtentEntry(TIntegerArray& List, int From, int To) {
  if (List.empty() || From == To) return;
  int last = static_cast<int>(List.size()) - 1;
  if (From < 1 || To < 1 || From > last || To > last) return;
  int v = List[static_cast<size_t>(From)];
  List.erase(List.begin() + From);
  List.insert(List.begin() + To, v);
}

// An empty list differs from one filled with default values, even though both describe the same
// sizes. DefineProperties depends on this when it compares with an ancestor.
bool SameExtentLists(const TIntegerArray& A, const TIntegerArray& B) {
  if (A.empty() && B.empty()) return true;
  if (A.empty() || B.empty()) return false;
  if (A[0] != B[0]) return false;
  for (int i = 0; i <= A[0]; ++i)
    if (A[static_cast<size_t>(i)] != B[static_cast<size_t>(i)]) return false;
  return true;
}

// ---------------------------------------------------------------------------------
// Out-of-boundary areas

void TGridOutBoundaryDataEh::SetTopIndent(int v) {
  if (v == topIndent_) return;
  topIndent_ = v;
  if (grid_) grid_->BoundaryChanged();
}

// Sides are 0 top, 1 left, 2 bottom and 3 right. Each corner goes to one strip only: if the left
// side owns the top corner, the top strip starts at leftIndent_ and the left strip starts at 0;
// otherwise the top strip starts at 0 and the left one at topIndent_. Returns false and leaves R
// untouched when the side has no indent.
bool TGridOutBoundaryDataEh::SideRect(int Side, TRect& R) const {
  int cw = grid_->ClientWidth(), ch = grid_->ClientHeight();
  switch (Side) {
    case 0:
      if (topIndent_ < 1) return false;
      R = TRect(leftOwnsTopCorner_ ? leftIndent_ : 0, 0, rightOwnsTopCorner_ ? cw - rightIndent_ : cw, topIndent_);
      return true;
    case 1:
      if (leftIndent_ <= 0) return false;
      R = TRect(0, leftOwnsTopCorner_ ? 0 : topIndent_, leftIndent_, leftOwnsBottomCorner_ ? ch : ch - bottomIndent_);
      return true;
    case 2:
      if (bottomIndent_ <= 0) return false;
      R = TRect(leftOwnsBottomCorner_ ? leftIndent_ : 0, ch - bottomIndent_,
                rightOwnsBottomCorner_ ? cw - rightIndent_ : cw, ch);
      return true;
    case 3:
      if (rightIndent_ < 1) return false;
      R = TRect(cw - rightIndent_, rightOwnsTopCorner_ ? 0 : topIndent_, cw,
                rightOwnsBottomCorner_ ? ch : ch - bottomIndent_);
      return true;
  }
  return false;
}

void TGridOutBoundaryDataEh::InvalidateSide(int Side) {
  TRect r;
  if (grid_->HandleAllocated() && SideRect(Side, r)) InvalidateRect(grid_->Handle(), &r, FALSE);
}

// ---------------------------------------------------------------------------------
// Construction

TCustomGridEh::TCustomGridEh(TComponent* AOwner) : TCustomControl(AOwner) {
  SetControlStyle({csCaptureMouse, csOpaque, csDoubleClicks});
  linesCache_.reset(new TGridLinesCacheEh);
  options_ = {goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRangeSelect};
  designOptionsBoost_ = {goRowSizing, goColSizing, goColMoving};
  SetColor(clWindow);
  SetParentColor(false);
  SetTabStop(true);
  SetBounds(Left(), Top(), colCount_ * defaultColWidth_, rowCount_ * defaultRowHeight_);
  InitializePositions();
  lineColors_.reset(CreateGridLineColors());
  // This has to exist before CellAtClientPoint is called below, because the layout calculation
  // reads all four indents through it.
  outBoundaryData_.reset(new TGridOutBoundaryDataEh(this));
  mouseDownCell_ = CellAtClientPoint(-1, -1);
  RecalcHorzExtent();
  RecalcVertExtent();
  hotCell_ = TGridCoord(-1, -1);
  hotCellOffset_ = TPoint(-1, -1);
}

void TCustomGridEh::BeforeDestruction() {
  // The editor goes first, while the grid is whole.
  FreeAndNil(inplaceEditor_);
  TCustomControl::BeforeDestruction();
}

TCustomGridEh::~TCustomGridEh() { BeforeDestructionOnce(); }

// Clearing the pointer also keeps BeforeDestruction from freeing an editor that is already gone.
void TCustomGridEh::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomControl::Notification(AComponent, Operation);
  // An editor freed by another hand: the grid makes a new one when it edits next.
  if (Operation == opRemove && AComponent && AComponent == inplaceEditor_) inplaceEditor_ = nullptr;
}

void TCustomGridEh::InitializePositions() {
  current_ = anchor_ = topLeft_ = TGridCoord(fixedCols_, fixedRows_);
  // In row select mode the anchor sits in the last column while the current cell stays in the
  // first scrollable one, so the range between them spans the whole row.
  if (options_.Contains(goRowSelect)) anchor_.X = colCount_ - 1;
}

TGridLineColorsEh* TCustomGridEh::CreateGridLineColors() { return new TGridLineColorsEh(this); }

void TCustomGridEh::RecreateGridLineColors() { lineColors_.reset(CreateGridLineColors()); }

void TCustomGridEh::NotifyDesignerModified() {
  // There is no form designer at run time; nothing to tell.
}

// ---------------------------------------------------------------------------------
// Draw information

void TCustomGridEh::ComputeLayoutInfo(TGridDrawInfoEh& Info) {
  // Without a window the outer size of the control stands in for the client size, which lets
  // layout be computed while the grid is still being built.
  if (HandleAllocated()) ComputeLayoutInfoFor(Info, ClientWidth(), ClientHeight());
  else ComputeLayoutInfoFor(Info, Width(), Height());
}

void TCustomGridEh::ComputeLayoutInfoFor(TGridDrawInfoEh& Info, int W, int H) {
  // Layout is built in three passes per axis, and each needs the one before: the contra pass sets
  // the counts, line width and ContraStart, the fixed pass sets FixedBoundary, and the last pass
  // walks the scrolled lines between those two.
  auto contraPart = [&](TGridAxisDrawInfoEh& a, int extent, bool rows) {
    a.Grid = this;
    a.Rows = rows;
    bool lines = rows ? (options_.Contains(goFixedHorzLine) || options_.Contains(goHorzLine))
                      : (options_.Contains(goFixedVertLine) || options_.Contains(goVertLine));
    // Either kind of line, fixed or ordinary, reserves the width for every cell on the axis, so
    // positions don't depend on which part a cell belongs to.
    a.EffectiveLineWidth = lines ? gridLineWidth_ : 0;
    a.GridCellCount = rows ? rowCount_ : colCount_;
    a.ContraCellCount = rows ? contraRowCount_ : contraColCount_;
    a.FirstCellOffset = rows ? topRowOffset_ : leftColOffset_;
    int s = extent;
    for (int i = a.GridCellCount; i < a.GridCellCount + a.ContraCellCount; ++i)
      s -= a.GetExtent(i) + a.EffectiveLineWidth;
    // One more separator divides the contra lines from the scrolled area. With an extent of 300,
    // two contra columns of 50 and a line width of 1, s goes 300, 249, 198 and then 197; the first
    // contra cell begins after that separator, at 198. With no contra lines ContraStart is the
    // full extent.
    if (a.ContraCellCount > 0) s -= a.EffectiveLineWidth;
    a.ContraStart = s;
  };
  contraPart(Info.Horz, W, false);
  contraPart(Info.Vert, H, true);

  auto fixedPart = [&](TGridAxisDrawInfoEh& a, bool rows) {
    a.StartIndent = rows ? outBoundaryData_->TopIndent() : outBoundaryData_->LeftIndent();
    a.EndIndent = rows ? outBoundaryData_->BottomIndent() : outBoundaryData_->RightIndent();
    a.FixedCellCount = rows ? fixedRows_ : fixedCols_;
    a.FirstGridCell = rows ? topLeft_.Y : topLeft_.X;
    a.FullCellCount = a.GridCellCount + a.ContraCellCount;
    a.FrozenCellCount = rows ? frozenRowCount_ : frozenColCount_;
    int b = a.StartIndent;
    for (int i = 0; i < a.FixedCellCount; ++i) b += a.GetExtent(i) + a.EffectiveLineWidth;
    a.FixedBoundary = b;
    int f = b;
    // Frozen lines are the last of the fixed ones, so the walk goes backwards from FixedBoundary.
    // Three fixed lines of 40 plus 1, one of them frozen, give 123 for FixedBoundary and 82 for
    // FrozenBoundary. The i >= 0 test covers a frozen count larger than the fixed count.
    for (int i = a.FixedCellCount - 1; i >= a.FixedCellCount - a.FrozenCellCount && i >= 0; --i)
      f -= a.GetExtent(i) + a.EffectiveLineWidth;
    a.FrozenBoundary = f;
  };
  fixedPart(Info.Horz, false);
  fixedPart(Info.Vert, true);

  auto complete = [&](TGridAxisDrawInfoEh& a, int extent) {
    a.GridExtent = extent - a.EndIndent;
    a.ClientExtent = extent;
    a.ScrollAreaEnd = a.ContraStart;
    // The offset moves the first scrolled line partly under the fixed area, so ScrolledStart can
    // lie before FixedBoundary.
    a.GridBoundary = a.ScrolledStart = a.FixedBoundary - a.FirstCellOffset;
    a.FullVisBoundary = a.FixedBoundary;
    // Starting from FirstGridCell means that a first line too large to fit is still reported as
    // the last fully visible one.
    a.LastFullVisibleCell = a.FirstGridCell;
    for (int i = a.FirstGridCell; i < a.GridCellCount; ++i) {
      a.GridBoundary += a.GetExtent(i) + a.EffectiveLineWidth;
      // A line counts as fully visible only when its separator fits too. From a FixedBoundary of
      // 65, with lines of 64 plus 1 and an area ending at 200, the boundary runs 130, 195, 260;
      // the third line is cut, GridBoundary becomes 200 and FullVisBoundary stays 195.
      if (a.GridBoundary > a.ScrollAreaEnd) {
        a.GridBoundary = a.ScrollAreaEnd;
        break;
      }
      a.LastFullVisibleCell = i;
      a.FullVisBoundary = a.GridBoundary;
    }
    a.DrawEnd = a.ContraCellCount <= 0 ? a.GridBoundary : a.GridExtent;
  };
  complete(Info.Horz, W);
  complete(Info.Vert, H);
}

namespace {

// The separator belongs to the line before it: with start 0 and lines of 64 plus 1, P = 64 gives
// the first line and P = 65 the second. Returns -1 when P lies past the last line. P before start
// isn't checked, so callers pick the right section first.
int WalkAxis(const TGridAxisDrawInfoEh& a, int P, int from, int to, int start) {
  int pos = start;
  for (int i = from; i < to; ++i) {
    pos += a.GetExtent(i) + a.EffectiveLineWidth;
    if (P < pos) return i;
  }
  return -1;
}

// Tests the sections from the near edge on, so a point over the fixed area finds a fixed line even
// when a scrolled line reaches under it. With no contra lines the contra walk has an empty range
// and yields -1.
int AxisCellAt(const TGridAxisDrawInfoEh& a, int P) {
  if (P < a.StartIndent) return -1;
  if (P < a.FixedBoundary) return WalkAxis(a, P, 0, a.FixedCellCount, a.StartIndent);
  if (P > a.ContraStart) return WalkAxis(a, P, a.GridCellCount, a.FullCellCount, a.ContraStart + a.EffectiveLineWidth);
  return WalkAxis(a, P, a.FirstGridCell, a.GridCellCount, a.ScrolledStart);
}

// Right to left: the position is mirrored; the fixed walk starts at 0 and there is no
// contra walk.
int AxisCellAtMirrored(const TGridAxisDrawInfoEh& a, int P) {
  if (P < 0) return -1;
  if (P < a.FixedBoundary) return WalkAxis(a, P, 0, a.FixedCellCount, 0);
  return WalkAxis(a, P, a.FirstGridCell, a.GridCellCount, a.ScrolledStart);
}

// Where a line begins, 0 when it lies beyond the grid extent.
int LinePos(const TGridAxisDrawInfoEh& a, int Line) {
  int i, pos;
  if (Line < a.FixedCellCount) {
    i = 0;
    pos = a.StartIndent;
  } else if (a.ContraCellCount > 0 && Line >= a.GridCellCount) {
    i = a.GridCellCount;
    pos = a.ContraStart + a.EffectiveLineWidth;
  } else if (Line >= a.FirstGridCell) {
    i = a.FirstGridCell;
    pos = a.ScrolledStart;
  } else {
    // The line is scrolled out of sight between the fixed part and the first scrolled line, so it
    // has no position of its own and takes the start of the axis.
    return a.StartIndent;
  }
  for (; i < Line; ++i) {
    pos += a.GetExtent(i) + a.EffectiveLineWidth;
    if (pos > a.GridExtent) return 0;
  }
  return pos;
}

// Turns an inclusive range of lines into pixels, trimmed to what can be seen. Returns false, with
// the outputs unset, when the whole range is scrolled away behind the fixed lines.
bool CalcAxisRange(const TGridAxisDrawInfoEh& a, int Start, int End, bool IncludeLine, int& ScreenStart,
                   int& ScreenEnd) {
  if (Start > a.FullCellCount + 1) {
    Start = a.FullCellCount;
  } else if (Start >= a.FixedCellCount && Start < a.GridCellCount && Start < a.FirstGridCell) {
    if (End < a.FirstGridCell) return false;
    Start = a.FirstGridCell;
  }
  // Must be read before End is trimmed, since it also decides further down which edge limits
  // ScreenEnd.
  bool contraEnd = a.ContraCellCount > 0 && End >= a.GridCellCount;
  if (End > a.LastFullVisibleCell) {
    if (contraEnd) {
      End = std::min(End, a.FullCellCount - 1);
    } else {
      int e = a.LastFullVisibleCell;
      // A nonzero position means that the next line begins inside the grid extent, so a partly
      // visible last line is still included. Its overhang is cut by the min with ScrollAreaEnd
      // below.
      if (e < a.GridCellCount - 1 && LinePos(a, e + 1) != 0) ++e;
      End = e;
    }
  }
  ScreenStart = LinePos(a, Start);
  int endPos = LinePos(a, End);
  ScreenEnd = endPos + a.GetExtent(End);
  if (endPos == 0) ScreenEnd = ScreenStart + a.GetExtent(Start);
  if (contraEnd) ScreenEnd = std::min(ScreenEnd, a.GridExtent);
  else ScreenEnd = std::min(ScreenEnd, a.ScrollAreaEnd);
  // Cuts off the part of the first scrolled line that its offset has pushed under the fixed lines.
  if (Start >= a.FixedCellCount) ScreenStart = std::max(ScreenStart, a.FixedBoundary);
  // Added after the limits, so the separator may reach one line width beyond the edge just
  // applied.
  if (IncludeLine) ScreenEnd += a.EffectiveLineWidth;
  return true;
}

}  // namespace

// Only the column is mirrored for right-to-left layout. The axes are resolved separately, so one
// coordinate can be -1 while the other is valid.
TGridCoord TCustomGridEh::CellAtPoint(int X, int Y, const TGridDrawInfoEh& Info) {
  TGridCoord r;
  if (UseRightToLeftAlignment()) r.X = AxisCellAtMirrored(Info.Horz, ClientWidth() - X);
  else r.X = AxisCellAt(Info.Horz, X);
  r.Y = AxisCellAt(Info.Vert, Y);
  return r;
}

TGridCoord TCustomGridEh::CellAtClientPoint(int X, int Y) {
  TGridDrawInfoEh info;
  ComputeLayoutInfo(info);
  TGridCoord c = CellAtPoint(X, Y, info);
  // A miss on one axis makes the whole cell a miss, so callers need to test only one coordinate.
  if (c.X < 0 || c.Y < 0) c = TGridCoord(-1, -1);
  return c;
}

// Gives client pixels for an inclusive range of cells, or an empty rectangle when the range is
// inverted or has no visible part.
TRect TCustomGridEh::BoxRect(const TGridRect& Range, bool IncludeLines) {
  if (Range.Right < Range.Left || Range.Bottom < Range.Top) return TRect();
  TGridDrawInfoEh info;
  ComputeLayoutInfo(info);
  // LastFullVisibleCell + 1 may be partly visible, so only ranges starting beyond it are dropped
  // early. A range that reaches the contra columns goes on, because those stay in view whatever
  // the scroll position.
  if (Range.Left > info.Horz.LastFullVisibleCell + 1 && !(contraColCount_ > 0 && Range.Right >= colCount_))
    return TRect();
  if (Range.Top > info.Vert.LastFullVisibleCell + 1 && !(contraRowCount_ > 0 && Range.Bottom >= rowCount_))
    return TRect();
  TRect r;
  if (!CalcAxisRange(info.Horz, Range.Left, Range.Right, IncludeLines, r.Left, r.Right)) return TRect();
  if (!CalcAxisRange(info.Vert, Range.Top, Range.Bottom, IncludeLines, r.Top, r.Bottom)) return TRect();
  // Swaps the edges as well as mirroring them: at a client width of 200, the span 10 to 50 becomes
  // 150 to 190. A canvas that is already mirrored needs the plain coordinates.
  if (UseRightToLeftAlignment() && !canvasMirrored_) {
    int w = ClientWidth();
    int l = w - r.Right, rr = w - r.Left;
    r.Left = l;
    r.Right = rr;
  }
  return r;
}

TRect TCustomGridEh::CellRect(int ACol, int ARow) { return BoxRect(TGridRect(ACol, ARow, ACol, ARow), false); }

TRect TCustomGridEh::RangeRect(int ALeft, int ATop, int ARight, int ABottom) {
  return BoxRect(TGridRect(ALeft, ATop, ARight, ABottom), false);
}

// Counts scrolled columns only, without fixed or contra ones. The result is at least 1, because
// LastFullVisibleCell starts at the first scrolled column.
int TCustomGridEh::VisibleColumnCount() {
  TGridDrawInfoEh info;
  ComputeLayoutInfo(info);
  return info.Horz.LastFullVisibleCell - topLeft_.X + 1;
}

int TCustomGridEh::VisibleRowCount() {
  TGridDrawInfoEh info;
  ComputeLayoutInfo(info);
  return info.Vert.LastFullVisibleCell - topLeft_.Y + 1;
}

// Measured from the client edge, so the start indent and the fixed columns are included; contra
// columns are not.
int TCustomGridEh::CellsAreaWidth() {
  TGridDrawInfoEh info;
  ComputeLayoutInfo(info);
  return info.Horz.GridBoundary;
}

int TCustomGridEh::CellsAreaHeight() {
  TGridDrawInfoEh info;
  ComputeLayoutInfo(info);
  return info.Vert.GridBoundary;
}

// ---------------------------------------------------------------------------------
// Invalidation

void TCustomGridEh::InvalidateGrid() { Invalidate(); }

// Separators are included so that the lines next to the cells are repainted along with them.
void TCustomGridEh::InvalidateGridRect(const TGridRect& Range) {
  if (!HandleAllocated()) return;
  TRect r = BoxRect(Range, true);
  if (!IsRectEmpty(r)) InvalidateRect(Handle(), &r, FALSE);
}

void TCustomGridEh::InvalidateCell(int ACol, int ARow) { InvalidateGridRect(TGridRect(ACol, ARow, ACol, ARow)); }

void TCustomGridEh::InvalidateColumn(int ACol) {
  if (!HandleAllocated()) return;
  // The bottom row is deliberately past the last full row, to take in a partly visible one;
  // CalcAxisRange trims the excess. Contra rows lie outside this range and need the second call.
  InvalidateGridRect(TGridRect(ACol, 0, ACol, topLeft_.Y + VisibleRowCount() + 1));
  if (contraRowCount_ > 0) InvalidateGridRect(TGridRect(ACol, rowCount_, ACol, FullRowCount() - 1));
}

void TCustomGridEh::InvalidateRow(int ARow) {
  if (!HandleAllocated()) return;
  InvalidateGridRect(TGridRect(0, ARow, topLeft_.X + VisibleColumnCount() + 1, ARow));
  if (contraColCount_ > 0) InvalidateGridRect(TGridRect(colCount_, ARow, FullColCount() - 1, ARow));
}

// ---------------------------------------------------------------------------------
// Setters

bool TCustomGridEh::GetTabStops(int Index) const {
  // No stored list, or an index out of range, counts as a tab stop.
  if (tabStops_.empty() || Index < 0 || Index >= FullColCount()) return true;
  return tabStops_[static_cast<size_t>(Index) + 1] != 0;
}

void TCustomGridEh::SetColCount(int Value) {
  if (Value <= 0) Value = 1;
  if (Value == colCount_) return;
  // The fixed count must be lowered while the old column count still holds, so that at least one
  // column stays scrollable. This also resets the current cell, the anchor and the scroll
  // position.
  if (fixedCols_ >= Value) SetFixedCols(Value - 1);
  int old = colCount_;
  // Contra entries follow the ordinary ones in the lists, so resizing at the end would hit the
  // wrong lines. Going from 5 to 3 passes Index 3 and Amount -2 and removes columns 3 and 4; going
  // from 5 to 7 passes 5 and 2 and inserts just before the contra columns.
  if (contraColCount_ != 0) ChangeLineCount(std::min(old, Value), Value - old, false);
  else ChangeSize(Value, rowCount_);
  if (options_.Contains(goRowSelect)) {
    // Row selection has to end at the new last column.
    anchor_.X = colCount_ - 1;
    InvalidateGrid();
  }
  RecalcHorzExtent();
  UpdateScrollBars();
}

void TCustomGridEh::SetRowCount(int Value) {
  if (Value <= 0) Value = 1;
  if (Value == rowCount_) return;
  if (fixedRows_ >= Value) SetFixedRows(Value - 1);
  int old = rowCount_;
  if (contraRowCount_ != 0) ChangeLineCount(std::min(old, Value), Value - old, true);
  else ChangeSize(colCount_, Value);
  RecalcVertExtent();
  UpdateScrollBars();
}

void TCustomGridEh::SetFixedCols(int Value) {
  if (Value == fixedCols_) return;
  if (Value < 0) RaiseGridOperationError(SGridIndexOutOfRange);
  if (Value >= colCount_) RaiseGridOperationError(SFixedColTooBig);
  fixedCols_ = Value;
  RecalcHorzExtent();
  UpdateScrollBars();
  // The old current cell and scroll position could now lie inside the fixed area, so all three
  // positions go back to the first scrollable cell.
  InitializePositions();
  InvalidateGrid();
}

void TCustomGridEh::SetFixedRows(int Value) {
  if (Value == fixedRows_) return;
  if (Value < 0) RaiseGridOperationError(SGridIndexOutOfRange);
  if (Value >= rowCount_) RaiseGridOperationError(SFixedRowTooBig);
  fixedRows_ = Value;
  RecalcVertExtent();
  UpdateScrollBars();
  InitializePositions();
  InvalidateGrid();
}

void TCustomGridEh::SetContraColCount(int Value) {
  if (Value == contraColCount_) return;
  if (Value < 0) RaiseGridOperationError(SContraColCountNegative);
  ChangeContraCounts(Value, contraRowCount_);
  RecalcHorzExtent();
  UpdateScrollBars();
}

void TCustomGridEh::SetContraRowCount(int Value) {
  if (Value == contraRowCount_) return;
  if (Value < 0) RaiseGridOperationError(SContraRowCountNegative);
  ChangeContraCounts(contraColCount_, Value);
  RecalcVertExtent();
  UpdateScrollBars();
}

// A failed resize puts the old counts and lists back and passes the error on: the
// caller must not believe the new counts were taken.
void TCustomGridEh::ChangeContraCounts(int NewColCount, int NewRowCount) {
  int oldCols = contraColCount_, oldRows = contraRowCount_;
  // The new counts go in first because resizeLists reads them through FullColCount and
  // FullRowCount. Contra entries are the tail of each list, so resizing at the end adds or drops
  // just those.
  contraColCount_ = NewColCount;
  contraRowCount_ = NewRowCount;
  auto resizeLists = [&] {
    if (!colWidths_.empty()) ResizeExtentList(colWidths_, FullColCount(), defaultColWidth_);
    if (!tabStops_.empty()) ResizeExtentList(tabStops_, FullColCount(), 1);
    if (!rowHeights_.empty()) ResizeExtentList(rowHeights_, FullRowCount(), defaultRowHeight_);
  };
  {
    auto undo = OnFailure([&] {
      contraColCount_ = oldCols;
      contraRowCount_ = oldRows;
      // Lists not yet resized when the error came already have the old length, and for them this
      // changes nothing.
      resizeLists();
    });
    resizeLists();
  }
  InvalidateGrid();
  UpdateScrollBars();
}

void TCustomGridEh::SetColWidths(int Index, int Value) {
  // The first individual width fills the whole list, contra columns included, with the current
  // default. From then on it stays stored, even if Value turns out equal to the default.
  if (colWidths_.empty()) ResizeExtentList(colWidths_, FullColCount(), defaultColWidth_);
  if (Index < 0 || Index >= FullColCount()) RaiseGridOperationError(SGridIndexOutOfRange);
  int old = colWidths_[static_cast<size_t>(Index) + 1];
  if (Value == old) return;
  // The total extent is corrected by the difference between old and new, so it needs the old width
  // before the slot is overwritten.
  AdjustHorzExtent(Index, old, Value);
  colWidths_[static_cast<size_t>(Index) + 1] = Value;
  ColWidthsChanged();
}

void TCustomGridEh::SetRowHeights(int Index, int Value) {
  if (rowHeights_.empty()) ResizeExtentList(rowHeights_, FullRowCount(), defaultRowHeight_);
  if (Index < 0 || Index >= FullRowCount()) RaiseGridOperationError(SGridIndexOutOfRange);
  int old = rowHeights_[static_cast<size_t>(Index) + 1];
  if (Value == old) return;
  AdjustVertExtent(Index, old, Value);
  rowHeights_[static_cast<size_t>(Index) + 1] = Value;
  RowHeightsChanged();
}

void TCustomGridEh::SetColumnTabStop(int Index, bool Value) {
  if (tabStops_.empty()) ResizeExtentList(tabStops_, FullColCount(), 1);
  if (Index < 0 || Index >= FullColCount()) RaiseGridOperationError(SGridIndexOutOfRange);
  tabStops_[static_cast<size_t>(Index) + 1] = Value ? 1 : 0;
}

void TCustomGridEh::SetDefaultRowHeight(int Value) {
  // Individual heights are dropped even when the default stays the same.
  if (!rowHeights_.empty()) ResizeExtentList(rowHeights_, 0, 0);
  defaultRowHeight_ = Value;
  RowHeightsChanged();
  InvalidateGrid();
}

void TCustomGridEh::SetBorderStyle(TBorderStyle Value) {
  if (Value == borderStyle_) return;
  borderStyle_ = Value;
  RecreateWnd();
}

void TCustomGridEh::SetScrollBars(TScrollStyle Value) {
  if (Value == scrollBars_) return;
  scrollBars_ = Value;
  RecreateWnd();
}

void TCustomGridEh::SetFixedColor(TColor Value) {
  if (Value == fixedColor_) return;
  fixedColor_ = Value;
  InvalidateGrid();
}

void TCustomGridEh::SetFlat(bool Value) {
  if (Value == flat_) return;
  flat_ = Value;
  UpdateGridLineColor();
  FlatChanged();
  InvalidateGrid();
}

void TCustomGridEh::SetFrozenColCount(int Value) {
  frozenColCount_ = Value;
  InvalidateGrid();
}

void TCustomGridEh::SetGridLineWidth(int Value) {
  if (Value == gridLineWidth_) return;
  gridLineWidth_ = Value;
  RecalcHorzExtent();
  RecalcVertExtent();
  UpdateScrollBars();
  InvalidateGrid();
}

void TCustomGridEh::UpdateGridLineColor() { gridLineColor_ = flat_ ? TColor(0x808080) : clBlack; }

void TCustomGridEh::BoundaryChanged() { InvalidateGrid(); }

void TCustomGridEh::ColWidthsChanged() {
  UpdateScrollBars();
  UpdateEditor();
}

void TCustomGridEh::RowHeightsChanged() {
  UpdateScrollBars();
  UpdateEditor();
}

void TCustomGridEh::ColumnMoved(int, int) {}

// ---------------------------------------------------------------------------------
// Count changes

void TCustomGridEh::ChangeSize(int NewColCount, int NewRowCount) {
  TGridDrawInfoEh oldInfo;
  bool hadWindow = HandleAllocated();
  // The old layout must be taken before the counts change; ApplyCountChange compares against it to
  // see what has to be repainted.
  if (hadWindow) ComputeLayoutInfo(oldInfo);
  int oldCols = colCount_, oldRows = rowCount_;
  colCount_ = NewColCount;
  rowCount_ = NewRowCount;
  if (colCount_ < fixedCols_) fixedCols_ = colCount_ - 1;
  if (rowCount_ < fixedRows_) fixedRows_ = rowCount_ - 1;
  int keptH = horzExtent_, keptV = vertExtent_;
  // If applying the new counts throws, the old counts and extents go back and the same steps run
  // again, bringing lists and cell positions in line with them. The repaint is requested even if
  // that second run throws too.
  auto undo = OnFailure([&] {
    horzExtent_ = keptH;
    vertExtent_ = keptV;
    colCount_ = oldCols;
    rowCount_ = oldRows;
    auto repaint = Finally([&] { InvalidateGrid(); });
    ApplyCountChange(hadWindow ? &oldInfo : nullptr, oldCols, oldRows);
  });
  ApplyCountChange(hadWindow ? &oldInfo : nullptr, oldCols, oldRows);
}

void TCustomGridEh::ApplyCountChange(const TGridDrawInfoEh* OldInfo, int OldColCount, int OldRowCount) {
  // Only stored lists are resized; an empty one goes on meaning defaults.
  if (!colWidths_.empty()) ResizeExtentList(colWidths_, FullColCount(), defaultColWidth_);
  if (!tabStops_.empty()) ResizeExtentList(tabStops_, FullColCount(), 1);
  if (!rowHeights_.empty()) ResizeExtentList(rowHeights_, FullRowCount(), defaultRowHeight_);
  // A current cell beyond the new end moves to the last remaining line, and the anchor joins it,
  // which collapses any selected range.
  TGridCoord cell(std::min(current_.X, colCount_ - 1), std::min(current_.Y, rowCount_ - 1));
  if (!(cell == current_)) MoveCurrent(cell.X, cell.Y, true, true, true);
  if (!(anchor_ == cell)) MoveAnchor(cell, false);
  // Moving the current cell may have scrolled the grid, and then nothing on screen is where it
  // was, so partial repainting wouldn't be enough.
  bool scrolled = OldInfo && (topLeft_.X != OldInfo->Horz.FirstGridCell || topLeft_.Y != OldInfo->Vert.FirstGridCell);
  if (invalidateAllOnCountChange_ || scrolled) {
    InvalidateGrid();
  } else if (HandleAllocated() && OldInfo) {
    TGridDrawInfoEh info;
    ComputeLayoutInfo(info);
    int cw = ClientWidth(), ch = ClientHeight();
    // Repainting starts at the last line fully visible both before and after. If column 4 was the
    // last one and now it is 6, everything from the start of column 4 to the right edge is
    // redrawn, and rows are treated the same way.
    int col = std::min(OldInfo->Horz.LastFullVisibleCell, info.Horz.LastFullVisibleCell);
    int row = std::min(OldInfo->Vert.LastFullVisibleCell, info.Vert.LastFullVisibleCell);
    TRect r(LinePos(info.Horz, col), 0, cw, ch);
    InvalidateRect(Handle(), &r, FALSE);
    r = TRect(0, LinePos(info.Vert, row), cw, ch);
    InvalidateRect(Handle(), &r, FALSE);
  }
  UpdateScrollBars();
  SizeChanged(OldColCount, OldRowCount);
}

// Inserts or deletes lines at Index in one list and its count, moves Cur along, and returns how
// far the following lines shift in pixels, negative for a deletion.
int TCustomGridEh::AdjustLineCount(int Index, int Amount, int& Count, TIntegerArray& List, int Default, int& Cur) {
  // Refuses a deletion reaching past the ordinary lines, which would eat into contra entries: with
  // 5 lines, Index 3 and Amount -3, the remaining 2 is below 3.
  if (Count + Amount < Index) RaiseGridOperationError(STooManyDeleted);
  int dist = 0;
  if (Amount > 0 || List.empty()) {
    dist = Default * Amount;
  } else {
    // The sizes of the deleted lines must be added up before ModifyExtentList erases them.
    for (int i = Index; i < Index - Amount && i + 1 < static_cast<int>(List.size()); ++i)
      dist -= List[static_cast<size_t>(i) + 1];
  }
  if (!List.empty()) ModifyExtentList(List, Index, Amount, Default);
  Count += Amount;
  if (Cur >= Index) {
    // Deleting 2 lines at Index 3 turns Cur 6 into 4, while a Cur of 4, itself deleted, becomes 3.
    // The min below handles a deletion at the very end, where Index is no longer a valid line.
    if (Amount > 0 || Cur >= Index - Amount) Cur += Amount;
    else Cur = Index;
  }
  Cur = std::min(Cur, Count - 1);
  return dist;
}

void TCustomGridEh::ChangeLineCount(int Index, int Amount, bool Rows) {
  if (Amount == 0) return;
  // The new current cell is worked out in a copy, so current_ holds the old cell until MoveCurrent
  // is called at the end, after SizeChanged.
  TGridCoord kept = current_;
  int oldCols = colCount_, oldRows = rowCount_;
  TGridRect range(fixedCols_, fixedRows_, colCount_ - 1, rowCount_ - 1);
  int dx = 0, dy = 0;
  if (Rows) {
    dy = AdjustLineCount(Index, Amount, rowCount_, rowHeights_, defaultRowHeight_, kept.Y);
    range.Top = Index;
    // If the change lies wholly before the first visible row, the range stops short of it, so
    // BoxRect finds nothing visible among scrolled rows and no scrolling takes place.
    if (std::abs(Amount) + Index <= topLeft_.Y) range.Bottom = topLeft_.Y - 1;
  } else {
    // AdjustLineCount changes the count and the cell it is given, so the tab stops work on copies.
    // Otherwise the column count would change twice.
    int countCopy = colCount_, colCopy = kept.X;
    AdjustLineCount(Index, Amount, countCopy, tabStops_, 1, colCopy);
    dx = AdjustLineCount(Index, Amount, colCount_, colWidths_, defaultColWidth_, kept.X);
    range.Left = Index;
    if (std::abs(Amount) + Index <= topLeft_.X) range.Right = topLeft_.X - 1;
  }
  if (HandleAllocated()) {
    TRect r = BoxRect(range, true);
    if (!IsRectEmpty(r)) {
      // Shifts the pixels already drawn and marks the uncovered strip for painting; UpdateWindow
      // then paints it at once.
      ScrollWindowEx(Handle(), dx, dy, &r, &r, nullptr, nullptr, SW_INVALIDATE);
      UpdateWindow(Handle());
    }
    // Contra lines are pinned to the far edge and don't shift with the others, so the whole grid
    // is redrawn.
    if (contraColCount_ > 0 || contraRowCount_ > 0) InvalidateGrid();
  }
  SizeChanged(oldCols, oldRows);
  if (!(kept == current_)) MoveCurrent(kept.X, kept.Y, true, true, true);
  UpdateScrollBars();
}

// ---------------------------------------------------------------------------------
// Moving and deleting lines

namespace {
void MoveAdjust(int& v, int From, int To) {
  if (v == From) v = To;
  else if (From < To && v > From && v <= To) --v;
  else if (To < From && v >= To && v < From) ++v;
}
}  // namespace

void TCustomGridEh::MoveColumn(int FromIndex, int ToIndex) {
  if (FromIndex == ToIndex) return;
  // Tab stops follow their column whether or not widths are stored.
  MoveExtentEntry(colWidths_, FromIndex + 1, ToIndex + 1);
  MoveExtentEntry(tabStops_, FromIndex + 1, ToIndex + 1);
  MoveAdjust(current_.X, FromIndex, ToIndex);
  MoveAdjust(anchor_.X, FromIndex, ToIndex);
  MoveAdjust(inplaceCol_, FromIndex, ToIndex);
  if (HandleAllocated()) {
    TGridDrawInfoEh info;
    ComputeLayoutInfo(info);
    // Row 0 serves only to get the horizontal span of the affected columns; the rectangle is then
    // stretched over the full height.
    TRect r = BoxRect(TGridRect(std::min(FromIndex, ToIndex), 0, std::max(FromIndex, ToIndex), 0), true);
    if (!IsRectEmpty(r)) {
      r.Top = 0;
      r.Bottom = info.Vert.GridExtent;
      InvalidateRect(Handle(), &r, FALSE);
    }
  }
  ColumnMoved(FromIndex, ToIndex);
  if (!colWidths_.empty()) ColWidthsChanged();
  UpdateEditor();
}

void TCustomGridEh::MoveRow(int FromIndex, int ToIndex) {
  if (FromIndex == ToIndex) return;
  // The + 1 skips the count in slot 0. When no heights are stored this does nothing, and only the
  // cell positions below are adjusted.
  MoveExtentEntry(rowHeights_, FromIndex + 1, ToIndex + 1);
  MoveAdjust(current_.Y, FromIndex, ToIndex);
  MoveAdjust(anchor_.Y, FromIndex, ToIndex);
  MoveAdjust(inplaceRow_, FromIndex, ToIndex);
  if (HandleAllocated()) {
    TGridDrawInfoEh info;
    ComputeLayoutInfo(info);
    TRect r = BoxRect(TGridRect(0, std::min(FromIndex, ToIndex), 0, std::max(FromIndex, ToIndex)), true);
    if (!IsRectEmpty(r)) {
      r.Left = 0;
      r.Right = info.Horz.GridExtent;
      InvalidateRect(Handle(), &r, FALSE);
    }
  }
  RowMoved(FromIndex, ToIndex);
  if (!rowHeights_.empty()) RowHeightsChanged();
  UpdateEditor();
}

// The column is first moved to the end, so the shrink drops its entry and the others keep their
// widths and tab stops. A single remaining column stays, because SetColCount raises 0 to 1.
void TCustomGridEh::DeleteColumn(int ACol) {
  MoveColumn(ACol, colCount_ - 1);
  SetColCount(colCount_ - 1);
}

void TCustomGridEh::DeleteRow(int ARow) {
  BeginUpdateLock();
  {
    auto done = Finally([&] { EndUpdateLock(); });
    // Must come before MoveRow, which would otherwise carry the current cell along with the doomed
    // row to the end of the grid.
    if (ARow == current_.Y && ARow > 0) MoveCurrent(current_.X, current_.Y - 1, true, true, true);
    MoveRow(ARow, rowCount_ - 1);
    SetRowCount(rowCount_ - 1);
  }
  // The bars were left alone while locked.
  UpdateScrollBars();
}

// ---------------------------------------------------------------------------------
// Streaming of widths and heights (ordinary lines only)

void TCustomGridEh::DefineProperties(TFiler* Filer) {
  TCustomControl::DefineProperties(Filer);
  if (!saveCellExtents_) return;
  auto* ancestor = dynamic_cast<TCustomGridEh*>(Filer->Ancestor());
  // With an ancestor, widths are written only where they differ from the inherited ones; without
  // one, whenever individual widths are stored.
  bool hasWidths = ancestor ? !SameExtentLists(colWidths_, ancestor->colWidths_) : !colWidths_.empty();
  bool hasHeights = ancestor ? !SameExtentLists(rowHeights_, ancestor->rowHeights_) : !rowHeights_.empty();
  Filer->DefineProperty(
      "ColWidths",
      [this](TReader* R) {
        R->ReadListBegin();
        for (int i = 0; !R->EndOfList(); ++i) {
          int v = R->ReadInteger();
          // Surplus values are still read, which keeps the reader in step with the list, but they
          // are dropped. The column count therefore has to be in place before the widths are read.
          if (i < colCount_) SetColWidths(i, v);
        }
        R->ReadListEnd();
      },
      [this](TWriter* W) {
        W->WriteListBegin();
        // Writes one value per ordinary column, so the position in the list alone identifies the
        // column when it is read back.
        for (int i = 0; i < colCount_; ++i) W->WriteInteger(GetColWidths(i));
        W->WriteListEnd();
      },
      hasWidths);
  Filer->DefineProperty(
      "RowHeights",
      [this](TReader* R) {
        R->ReadListBegin();
        for (int i = 0; !R->EndOfList(); ++i) {
          int v = R->ReadInteger();
          if (i < rowCount_) SetRowHeights(i, v);
        }
        R->ReadListEnd();
      },
      [this](TWriter* W) {
        W->WriteListBegin();
        for (int i = 0; i < rowCount_; ++i) W->WriteInteger(GetRowHeights(i));
        W->WriteListEnd();
      },
      hasHeights);
}
