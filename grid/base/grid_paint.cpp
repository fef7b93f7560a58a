// Painting of the base grid: bands of cells, grid lines collected per colour and drawn as
// poly-poly-lines, 3D edges of fixed cells, the focus rectangle and the trailing bands.
#include "grid/base/gridseh.h"

#include "platform/vcl/forms.h"
#include "platform/win/imm.h"
#include "platform/win/winuser.h"

#include <algorithm>
#include <tuple>

namespace {

constexpr TColor kGrey = 0x808080;
constexpr TColor kSilver = 0xC0C0C0;

// Edges that merely touch do not meet: 0 to 10 and 10 to 20 share no pixel, because Right and
// Bottom are exclusive.
bool Meets(const TRect& a, const TRect& b) {
  return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
}

}  // namespace

// ---------------------------------------------------------------------------------
// Line colours

TColor TGridLineColorsEh::DarkLineColor() { return Own(darkLineColor_, kGrey); }

// A colour set explicitly wins even if it equals the background; the switch to grey applies to the
// default alone. ColorToRGB makes sure that a system colour which resolves to silver is caught
// too.
TColor TGridLineColorsEh::LightLineColor() {
  if (lightLineColor_ != clDefault) return lightLineColor_;
  // Silver lines on a silver grid would vanish.
  if (grid_ && ColorToRGB(grid_->Color()) == kSilver) return kGrey;
  return kSilver;
}

// The order of the tests decides for cells in two zones. With 1 fixed column, none frozen, 10
// columns and 20 rows, cell (0, 25) is dark as fixed, (12, 5) takes the contra column colour, and
// the corner cell (12, 25) falls through to the contra row colour.
TColor TGridLineColorsEh::CellLineColor(int Col, int Row) {
  TCustomGridEh* g = grid_;
  if (Col < g->FixedCols() - g->FrozenColCount() || Row < g->FixedRows() - g->FrozenRowCount()) return DarkLineColor();
  if (Col < g->ColCount() && Row < g->RowCount()) return LightLineColor();
  if (Col >= g->ColCount() && Row < g->RowCount()) return ContraColAreaColor();
  return ContraRowAreaColor();
}

TColor TGridLineColorsEh::ContraColLineColor(int Col, int) {
  return Col == grid_->ColCount() ? ContraColBoundaryColor() : LightLineColor();
}

TColor TGridLineColorsEh::ContraRowLineColor(int, int Row) {
  return Row == grid_->RowCount() ? ContraRowBoundaryColor() : LightLineColor();
}

// The line behind the last frozen column, index FixedCols - 1, is the boundary. Without frozen
// columns that index belongs to a plain fixed one, hence the test of the count.
TColor TGridLineColorsEh::FrozenColLineColor(int Col, int) {
  return grid_->FrozenColCount() > 0 && Col == grid_->FixedCols() - 1 ? FrozenColBoundaryColor() : LightLineColor();
}

TColor TGridLineColorsEh::FrozenRowLineColor(int, int Row) {
  return grid_->FrozenRowCount() > 0 && Row == grid_->FixedRows() - 1 ? DarkLineColor() : LightLineColor();
}

TColor TGridLineColorsEh::TitleVertLineColor() { return Own(titleVertLineColor_, DarkLineColor()); }
TColor TGridLineColorsEh::FrozenColBoundaryColor() { return Own(frozenColBoundaryColor_, DarkLineColor()); }
TColor TGridLineColorsEh::ContraRowAreaColor() { return Own(contraRowAreaColor_, LightLineColor()); }
TColor TGridLineColorsEh::ContraColAreaColor() { return Own(contraColAreaColor_, LightLineColor()); }
TColor TGridLineColorsEh::ContraColBoundaryColor() { return Own(contraColBoundaryColor_, DarkLineColor()); }
TColor TGridLineColorsEh::ContraRowBoundaryColor() { return Own(contraRowBoundaryColor_, DarkLineColor()); }

// ---------------------------------------------------------------------------------
// Lines cache

void TGridLinesCacheEh::Clear() {
  // Batches are kept for reuse, since DrawBandLines clears the cache for each band; used_ alone
  // says which are live.
  for (int i = 0; i < used_; ++i) batches_[static_cast<size_t>(i)].Points.clear();
  used_ = 0;
}

// Looks through the live batches one by one, which suits a few colours. A batch beyond used_ may
// still hold the colour of an earlier band, so it is relabelled and emptied before use. AddLine
// uses the pointer at once, before another call can make batches_ grow.
TGridLinesEh* TGridLinesCacheEh::FindOrAdd(TColor Color) {
  for (int i = 0; i < used_; ++i)
    if (batches_[static_cast<size_t>(i)].Color == Color) return &batches_[static_cast<size_t>(i)];
  if (used_ == static_cast<int>(batches_.size())) batches_.emplace_back();
  TGridLinesEh* b = &batches_[static_cast<size_t>(used_++)];
  b->Color = Color;
  b->Points.clear();
  return b;
}

void TGridLinesCacheEh::AddLine(TColor Color, int X1, int Y1, int X2, int Y2) {
  TGridLinesEh* b = FindOrAdd(Color);
  b->Points.emplace_back(X1, Y1);
  b->Points.emplace_back(X2, Y2);
}

namespace {

// A batch's level and upright segments, each run of them that meet or overlap on one line
// drawn as one: a row's line is added cell by cell, as is a column's. Only for a plain
// pen, which gives the same pixels drawn once or twice and has no pattern to restart.
void JoinGridLineSegments(TPointArray& Points) {
  // At is the y of a level segment or the x of an upright one. From and To are its ends along the
  // line, To being exclusive because GDI leaves out the last pixel.
  struct TSeg {
    bool Upright;
    int At, From, To;
  };
  std::vector<TSeg> segs;
  segs.reserve(Points.size() / 2);
  for (size_t i = 0; i + 1 < Points.size(); i += 2) {
    const TPoint a = Points[i], b = Points[i + 1];
    // Empty and reversed segments end in the return below as well. Points has not been touched by
    // then, so the whole batch is drawn as it was added.
    if (a.Y == b.Y && a.X < b.X) segs.push_back({false, a.Y, a.X, b.X});
    else if (a.X == b.X && a.Y < b.Y) segs.push_back({true, a.X, a.Y, b.Y});
    else return;  // another direction or way round: drawn as added
  }
  auto before = [](const TSeg& l, const TSeg& r) {
    return std::tie(l.Upright, l.At, l.From) < std::tie(r.Upright, r.At, r.From);
  };
  if (!std::is_sorted(segs.begin(), segs.end(), before)) {
    // A band adds its lines a column at a time, each line's segments from its start on:
    // put in order of their lines by a count of each line's segments (the lines are rows
    // and columns of pixels, as many as the band is long), the segments keep that order
    // along each line. Segments added any other way are sorted.
    int lo = segs.front().At, hi = lo;
    // There is at least one segment here, as an empty list counts as sorted.
    for (const TSeg& s : segs) {
      lo = std::min(lo, s.At);
      hi = std::max(hi, s.At);
    }
    const int64_t lines = int64_t(hi) - lo + 1;
    // The count needs memory for the span of lines, not for the segments. Few segments far apart
    // would make it huge: 10 segments allow a span of 4136 lines, beyond which the plain sort
    // takes over.
    if (lines <= int64_t(4) * static_cast<int64_t>(segs.size()) + 4096) {
      auto line = [&](const TSeg& s) { return static_cast<size_t>(s.Upright ? lines : 0) + (s.At - lo); };
      std::vector<uint32_t> starts(static_cast<size_t>(2 * lines) + 1, 0);
      // Counts go one slot further on, so that after the running sum starts[k] is the first place
      // for line k: counts of 2, 0 and 3 become starts 0, 2 and 2. The second pass hands out
      // places in the order of adding, which keeps segments of one line in that order.
      for (const TSeg& s : segs) ++starts[line(s) + 1];
      for (size_t i = 1; i < starts.size(); ++i) starts[i] += starts[i - 1];
      std::vector<TSeg> ordered(segs.size());
      for (const TSeg& s : segs) ordered[starts[line(s)]++] = s;
      segs.swap(ordered);
    }
    // The count orders the lines but not the starts along one line, so the result is checked, and
    // sorted if segments came out of order or the count was skipped.
    if (!std::is_sorted(segs.begin(), segs.end(), before)) std::sort(segs.begin(), segs.end(), before);
  }
  Points.clear();
  for (size_t i = 0; i < segs.size();) {
    // Segments that touch are joined as well as overlapping ones: 0 to 51 and 51 to 102 on one
    // line give 0 to 102. The maximum matters for a segment inside the run, say 10 to 20, which
    // must not shorten it.
    TSeg run = segs[i];
    for (++i; i < segs.size() && segs[i].Upright == run.Upright && segs[i].At == run.At && segs[i].From <= run.To; ++i)
      run.To = std::max(run.To, segs[i].To);
    if (run.Upright) {
      Points.emplace_back(run.At, run.From);
      Points.emplace_back(run.At, run.To);
    } else {
      Points.emplace_back(run.From, run.At);
      Points.emplace_back(run.To, run.At);
    }
  }
}

}  // namespace

// Draws the batches, one call per colour. They stay filled, so the cache has to be cleared before
// the next band; in right-to-left mode DrawPolyPolyline has also shifted their points by then.
void TGridLinesCacheEh::Flush(TCustomGridEh* Grid, TCanvas* Canvas) {
  TPen* pen = Canvas->Pen();
  if (pen->Style() == psSolid && pen->Width() <= 1 && pen->Mode() == pmCopy)
    for (int i = 0; i < used_; ++i) JoinGridLineSegments(batches_[static_cast<size_t>(i)].Points);
  size_t longest = 0;
  for (int i = 0; i < used_; ++i) longest = std::max(longest, batches_[static_cast<size_t>(i)].Points.size());
  // Each polyline has 2 points, so one array of twos serves every batch. It is sized by the number
  // of points, twice what is read from it.
  if (counts_.size() < longest) counts_.assign(longest, 2);
  for (int i = 0; i < used_; ++i) {
    TGridLinesEh& b = batches_[static_cast<size_t>(i)];
    if (b.Points.empty()) continue;
    Canvas->Pen()->SetColor(b.Color);
    Grid->DrawPolyPolyline(b.Points.data(), counts_.data(), static_cast<int>(b.Points.size()));
  }
}

// ---------------------------------------------------------------------------------
// Canvas helpers

void MirrorCanvas(TCustomGridEh* Grid, TCanvas* ACanvas, bool On) {
  // GDI maps x to (x - window origin) * viewport extent / window extent. With a width of 400 that
  // is (x - 400) * 400 / -400, or 400 - x: 30 goes to 370 and 400 to 0. The painters can then work
  // in left-to-right coordinates.
  HDC dc = ACanvas->Handle();
  int w = Grid->ClientWidth(), h = Grid->ClientHeight();
  if (On) {
    SetMapMode(dc, MM_ANISOTROPIC);
    SetWindowOrgEx(dc, w, 0, nullptr);
    SetViewportExtEx(dc, w, h, nullptr);
    SetWindowExtEx(dc, -w, h, nullptr);
  } else {
    SetWindowOrgEx(dc, 0, 0, nullptr);
    SetWindowExtEx(dc, w, h, nullptr);
  }
}

// Narrows the clip to R and keeps the former one in Save. A call must be paired with
// RestoreClipRegion, which deletes the region; nested uses have to be undone in reverse order.
void SelectClipRectRegion(TCanvas* ACanvas, const TRect& R, TClipSaveEh& Save) {
  HDC dc = ACanvas->Handle();
  // GetClipRgn copies into an existing region, so an empty one is made first. It returns 1 when
  // the canvas has a clip region; otherwise Existed is false and the restore lifts the clipping
  // entirely.
  Save.Region = CreateRectRgn(0, 0, 0, 0);
  Save.Existed = GetClipRgn(dc, Save.Region) == 1;
  IntersectClipRect(dc, R.Left, R.Top, R.Right, R.Bottom);
}

void SelectMirroredClipRegion(TCustomGridEh* Grid, TCanvas* ACanvas, const TRect& R, TClipSaveEh& Save) {
  TRect r = R;
  if (Grid->UseRightToLeftAlignment()) {
    int w = Grid->ClientWidth();
    r.Left = w - R.Right;
    r.Right = w - R.Left;
  }
  SelectClipRectRegion(ACanvas, r, Save);
}

void RestoreClipRegion(TCanvas* ACanvas, TClipSaveEh& Save) {
  HDC dc = ACanvas->Handle();
  // SelectClipRgn uses a copy, so the region can be deleted right after it; a null region means no
  // clipping.
  SelectClipRgn(dc, Save.Existed ? Save.Region : nullptr);
  if (Save.Region) DeleteObject(Save.Region);
  Save = TClipSaveEh();
}

// Count is the number of segments, so Count + 1 points are read. Mirrored, x goes to width - x: at
// a width of 400, 0 would become pixel 400, just outside, and the added 1 brings it to 399.
void TCustomGridEh::DrawPolyline(const TPoint* Points, int Count) {
  std::vector<TPoint> pts(Points, Points + Count + 1);
  if (UseRightToLeftAlignment())
    for (TPoint& p : pts) ++p.X;
  Canvas()->Polyline(pts.data(), Count + 1);
}

// Shifts the caller's points in place for right-to-left, unlike DrawPolyline, which works on a
// copy. NumPoints counts points, not lines; halving it is right as long as the entries of Counts
// are 2.
void TCustomGridEh::DrawPolyPolyline(TPoint* Points, const DWORD* Counts, int NumPoints) {
  if (UseRightToLeftAlignment())
    for (int i = 0; i < NumPoints; ++i) ++Points[i].X;
  ::PolyPolyline(Canvas()->Handle(), Points, Counts, static_cast<DWORD>(NumPoints / 2));
}

void TCustomGridEh::DrawSeparator(TColor Color, int X1, int Y1, int X2, int Y2) {
  TPoint pts[2] = {TPoint(X1, Y1), TPoint(X2, Y2)};
  Canvas()->Pen()->SetColor(Color);
  DrawPolyline(pts, 1);
}

void TCustomGridEh::FillGradientStrip(TCanvas* ACanvas, const TRect& R, TColor TopColor, TColor BottomColor) {
  int h = R.Height();
  // With one row h - 1 would be a zero divisor below, so nothing is drawn.
  if (h <= 1) return;
  TRect r = R;
  if (UseRightToLeftAlignment()) OffsetRect(r, 1, 0);
  TColor a = ColorToRGB(TopColor), b = ColorToRGB(BottomColor);
  auto ch = [](TColor c, int s) { return (c >> s) & 0xFF; };
  TColor oldBrush = ACanvas->Brush()->Color();
  for (int y = 0; y < h; ++y) {
    // Row 0 has TopColor and row h - 1 BottomColor exactly: red from 200 to 100 over 11 rows is
    // 200 - 100 * 5 / 10 = 150 in row 5. Dividing before multiplying would lose these steps to
    // rounding.
    int red = ch(a, 0) - (ch(a, 0) - ch(b, 0)) * y / (h - 1);
    int green = ch(a, 8) - (ch(a, 8) - ch(b, 8)) * y / (h - 1);
    int blue = ch(a, 16) - (ch(a, 16) - ch(b, 16)) * y / (h - 1);
    ACanvas->Brush()->SetColor(red | (green << 8) | (blue << 16));
    ACanvas->FillRect(TRect(r.Left, r.Top + y, r.Right, r.Top + y + 1));
  }
  ACanvas->Brush()->SetColor(oldBrush);
}

// In 3D mode GDI edges make up the frame. In flat mode the bottom and right sides are a plain line
// in the brush colour and GDI draws just the top and left, so the brush must hold the wanted line
// colour at the call.
void TCustomGridEh::DrawCellEdge(TCanvas* ACanvas, const TRect& R, bool Down1, bool Down2, bool LeftSide,
                                 bool RightSide) {
  UINT edge = (Down1 || Down2) ? BDR_SUNKENINNER : BDR_RAISEDINNER;
  HDC dc = ACanvas->Handle();
  RECT r = R;
  if (!flat_) {
    if (LeftSide && RightSide) {
      DrawEdge(dc, &r, edge, BF_RECT);
    } else {
      r = R;
      DrawEdge(dc, &r, edge, BF_TOP | (LeftSide ? BF_LEFT : 0));
      r = R;
      DrawEdge(dc, &r, edge, BF_BOTTOM | (RightSide ? BF_RIGHT : 0));
    }
    return;
  }
  ACanvas->Pen()->SetColor(ACanvas->Brush()->Color());
  if (RightSide) {
    TPoint pts[3] = {TPoint(R.Left, R.Bottom - 1), TPoint(R.Right - 1, R.Bottom - 1), TPoint(R.Right - 1, R.Top - 1)};
    ACanvas->Polyline(pts, 3);
  } else {
    TPoint pts[2] = {TPoint(R.Left, R.Bottom - 1), TPoint(R.Right, R.Bottom - 1)};
    ACanvas->Polyline(pts, 2);
  }
  r = R;
  DrawEdge(dc, &r, edge, LeftSide ? (BF_LEFT | BF_TOP) : BF_TOP);
}

// ---------------------------------------------------------------------------------
// The blank area beside the cells

bool TCustomGridEh::BlankArea(TBlankAreaEh& Blank) {
  // Right-to-left layout, contra cells and outer areas are not described here. The callers take
  // false as not known and fall back to repainting everything.
  if (!HandleAllocated() || UseRightToLeftAlignment() || contraColCount_ > 0 || contraRowCount_ > 0) return false;
  TRect side;
  for (int i = 0; i < 4; ++i)
    if (outBoundaryData_->SideRect(i, side)) return false;
  TGridDrawInfoEh info;
  ComputeLayoutInfo(info);
  const TGridAxisDrawInfoEh& H = info.Horz;
  const TGridAxisDrawInfoEh& V = info.Vert;
  const int cw = ClientWidth(), ch = ClientHeight();
  // The cells must start in the window's corner and the scroll area must reach its far edges,
  // because the rectangles below are built from the client area alone.
  if (H.StartIndent != 0 || V.StartIndent != 0 || H.ScrollAreaEnd != cw || V.ScrollAreaEnd != ch) return false;
  // Lines carried down below the rows follow the columns: that strip goes with the cells.
  const int below = options_.Contains(goExtendVertLines) ? ch : std::min(V.GridBoundary, ch);
  // With a client area of 500 by 300 and cells up to 320 and 200, Cells is 320 by 200, Right spans
  // 320 to 500 beside it, and Below is the full width from 200 to 300. With goExtendVertLines
  // Cells and Right reach down to 300 and Below is empty.
  Blank.Cells = TRect(0, 0, std::min(H.GridBoundary, cw), below);
  Blank.Right = H.GridBoundary < cw ? TRect(H.GridBoundary, 0, cw, below) : TRect();
  Blank.Below = below < ch ? TRect(0, below, cw, ch) : TRect();
  Blank.Color = ColorToRGB(Color());
  return true;
}

// The cells as they stand and as the window shows them: outside both the window shows the
// blank area in the colour it keeps, so that only they need painting. Empty where the
// blank area as shown is not known or its colour changed.
TRect TCustomGridEh::CellsToRepaint() {
  TBlankAreaEh now;
  if (!paintedBlank_ || !BlankArea(now) || now.Color != paintedBlank_->Color) return TRect();
  const TRect& was = paintedBlank_->Cells;
  // Both areas start at the corner, so the larger right and bottom enclose them: 320 by 200 as
  // shown and 280 by 240 as it stands give 320 by 240.
  return TRect(0, 0, std::max(now.Cells.Right, was.Right), std::max(now.Cells.Bottom, was.Bottom));
}

// Only the paint knows which cells it shows: until then the window's cells as shown stand
// for what is to paint, and the layouts on the way are never painted.
void TCustomGridEh::Invalidate() {
  if (!HandleAllocated() || !paintedBlank_ || IsRectEmpty(paintedBlank_->Cells)) {
    TCustomControl::Invalidate();
    return;
  }
  InvalidateRect(Handle(), &paintedBlank_->Cells, !ControlStyle().Contains(csOpaque));
  // The flag asks SettleNarrowedInvalidate to add the cells of the layout in force when the paint
  // comes, which may reach beyond those shown now.
  narrowedInvalidate_ = true;
}

// Before the paint: the cells as they stand and as shown, or everything where the colour
// changed.
void TCustomGridEh::SettleNarrowedInvalidate() {
  if (!narrowedInvalidate_ || !HandleAllocated()) return;
  narrowedInvalidate_ = false;
  const TRect cells = CellsToRepaint();
  // A null rectangle invalidates the whole client area. Invalid areas add up in Windows, so the
  // part invalidated earlier stays in.
  InvalidateRect(Handle(), IsRectEmpty(cells) ? nullptr : &cells, !ControlStyle().Contains(csOpaque));
}

// The window shows the blank area as it stands when this paint's update region covered
// what of it was not blank before in the same colour; a paint elsewhere (printing, a bitmap) leaves the
// window's pixels unknown.
void TCustomGridEh::NoteBlankAreaPainted() {
  TBlankAreaEh drawn;
  // A paint that is not for the window, or a layout BlankArea cannot describe, drops the record,
  // and the next Invalidate is a full one.
  if (!windowPaint_ || !BlankArea(drawn)) {
    paintedBlank_.reset();
    return;
  }
  // With the same colour, pixels outside the former cells are blank already, so just the overlap
  // of the new blank strips with the old cells is examined. After a colour change the blank strips
  // have to be covered completely.
  const bool kept = paintedBlank_ && paintedBlank_->Color == drawn.Color;
  const TRect changed = kept ? paintedBlank_->Cells : TRect(0, 0, ClientWidth(), ClientHeight());
  HRGN rest = CreateRectRgn(0, 0, 0, 0);
  // When the cells shrink from 320 to 280 in width, part is the strip from 280 to 320. Subtracting
  // the update region from it must leave nothing, or old cell pixels may still stand there.
  auto covered = [&](const TRect& r) {
    const TRect part(std::max(r.Left, changed.Left), std::max(r.Top, changed.Top), std::min(r.Right, changed.Right),
                     std::min(r.Bottom, changed.Bottom));
    if (part.Left >= part.Right || part.Top >= part.Bottom) return true;
    if (!paintRgn_) return false;
    HRGN p = CreateRectRgnIndirect(&part);
    const bool all = CombineRgn(rest, p, paintRgn_, RGN_DIFF) == NULLREGION;
    DeleteObject(p);
    return all;
  };
  const bool known = covered(drawn.Right) && covered(drawn.Below);
  DeleteObject(rest);
  if (known) paintedBlank_ = drawn;
  else paintedBlank_.reset();
}

void TCustomGridEh::PaintOutBoundaryAreas() {
  // Top, left, bottom, right.
  for (int side = 0; side < 4; ++side) {
    TRect r;
    if (outBoundaryData_->SideRect(side, r)) PaintOutBoundaryArea(r);
  }
}

void TCustomGridEh::PaintOutBoundaryArea(const TRect& R) {
  Canvas()->Brush()->SetColor(fixedColor_);
  Canvas()->FillRect(R);
}

// Spare painting slots; nothing in the grid calls them.
void TCustomGridEh::PaintSpareAreaA(const TRect& R) { TCustomGridEh::PaintOutBoundaryArea(R); }
void TCustomGridEh::PaintSpareAreaB(const TRect& R) { TCustomGridEh::PaintOutBoundaryArea(R); }
void TCustomGridEh::PaintSpareAreaC(const TRect& R) { TCustomGridEh::PaintOutBoundaryArea(R); }

// Flag says whether the crossing lines are shown too; DrawBandLines then makes the line a pixel
// longer to fill the corner. Other kinds leave the values untouched, so callers set Visible to
// false beforehand.
void TCustomGridEh::LineVisibility(int, int, int Kind, bool& Visible, TColor&, bool& Flag) {
  if (Kind == LineKindVertAlt || Kind == LineKindVert) {
    Visible = options_.Contains(goVertLine);
    Flag = options_.Contains(goHorzLine);
  } else if (Kind == LineKindHorz) {
    Visible = options_.Contains(goHorzLine);
    Flag = options_.Contains(goVertLine);
  }
}

// ---------------------------------------------------------------------------------
// Bands

void TCustomGridEh::DrawBandLines(const TGridDrawInfoEh& Info, const TRect& R, int FirstCol, int FirstRow,
                                  TColor Background, TColor LineColor, bool HorzOn, bool VertOn) {
  TCanvas* canvas = Canvas();
  // The band is walked column by column, its lines are collected by colour, and the Flush at the
  // end draws them. The cache must be empty at the start, or lines of the previous band would be
  // drawn again.
  linesCache_->Clear();
  int x = R.Left;
  for (int col = FirstCol; x < R.Right - 1 && col < colCount_; ++col) {
    int w = GetColWidths(col);
    int y = R.Top;
    for (int row = FirstRow; y < R.Bottom - 1 && row < rowCount_; ++row) {
      int h = GetRowHeights(row);
      // Lines of cells outside the invalid area would change no pixel.
      if (Meets(TRect(x, y, x + w + 2, y + h + 2), paintClip_)) {
        bool visible = false, flag = true;
        // A line whose option is off gets the band's background colour, so where LineVisibility
        // still shows it, it blends in with the cells.
        TColor color = VertOn ? LineColor : Background;
        LineVisibility(col, row, LineKindVert, visible, color, flag);
        // GDI leaves out the end point: a cell at y 0 with height 20 gives pixels 0 to 19, and the
        // extra 1 adds pixel 20, where the horizontal line crosses.
        if (visible) linesCache_->AddLine(color, x + w, y, x + w, flag ? y + h + 1 : y + h);
        visible = false;
        flag = true;
        color = HorzOn ? LineColor : Background;
        LineVisibility(col, row, LineKindHorz, visible, color, flag);
        if (visible) linesCache_->AddLine(color, x, y + h, flag ? x + w + 1 : x + w, y + h);
      }
      y += h + Info.Vert.EffectiveLineWidth;
    }
    x += w + Info.Horz.EffectiveLineWidth;
  }
  linesCache_->Flush(this, canvas);
}

void TCustomGridEh::DrawBandCells(const TGridDrawInfoEh& Info, int FirstCol, int FirstRow, int X0,
                                  TGridDrawState BaseState, TColor Background, int Bottom, int Right, int Y0) {
  TCanvas* canvas = Canvas();
  TGridRect sel = SelectionGridRect();
  bool rowSelect = options_.Contains(goRowSelect);
  bool vertEdge = options_.Contains(goFixedVertLine), horzEdge = options_.Contains(goFixedHorzLine);
  bool designing = IsDesigning();
  // The frame around one cell is left out where goEditing and goAlwaysShowEditor are both set, and
  // with goRowSelect, where Paint draws a single frame around the row.
  bool focusRect = defaultDrawing_ && !designing &&
                   !(options_.Contains(goEditing) && options_.Contains(goAlwaysShowEditor)) && !rowSelect;
  int y = Y0;
  for (int row = FirstRow; y < Bottom && row < rowCount_; ++row) {
    int h = GetRowHeights(row);
    int x = X0;
    for (int col = FirstCol; x < Right && col < colCount_; ++col) {
      int w = GetColWidths(col);
      // A cell wholly outside the invalid area is skipped: its fill, edges and focus
      // frame would change no pixel.
      if (w > 0 &&
          Meets(TRect(x, y, x + w + Info.Horz.EffectiveLineWidth, y + h + Info.Vert.EffectiveLineWidth), paintClip_)) {
        TRect r(x, y, x + w, y + h);
        TGridDrawState state = BaseState;
        if (hotCell_.X == col && hotCell_.Y == row) state.Include(gdHotTrack);
        if (row == current_.Y && (rowSelect ? col >= fixedCols_ - frozenColCount_ : col == current_.X))
          state.Include(gdCurrent);
        if (paintFocused_ && state.Contains(gdCurrent)) state.Include(gdFocused);
        if (CellInGridRect(TGridCoord(col, row), sel)) state.Include(gdSelected);
        bool visible = false, flag = true;
        TColor color = Background;
        LineVisibility(col, row, LineKindVert, visible, color, flag);
        // Without a visible line the cell takes over the line's pixels; otherwise a gap would be
        // left between the cells.
        if (!visible) r.Right += Info.Horz.EffectiveLineWidth;
        visible = false;
        flag = true;
        LineVisibility(col, row, LineKindHorz, visible, color, flag);
        if (!visible) r.Bottom += Info.Vert.EffectiveLineWidth;
        if (defaultDrawing_) {
          // The font is set anew for each cell, since a highlighted cell before it leaves
          // clHighlightText behind.
          canvas->SetFont(Font());
          if (state.Contains(gdSelected) &&
              (!state.Contains(gdFocused) || options_.Contains(goDrawFocusSelected) || rowSelect)) {
            canvas->Brush()->SetColor(clHighlight);
            canvas->Font()->SetColor(clHighlightText);
          } else {
            canvas->Brush()->SetColor(Background);
          }
          // Held back: a cell that paints itself whole (most do) makes the fill needless.
          canvas->DeferFillRect(r);
        }
        // While a line is visible r leaves it out, so a cell can pass the test above by its line
        // alone; then its content need not be drawn.
        if (Meets(r, paintClip_)) DrawCell(col, row, r, state);
        // Settles a fill still held back, as when DrawCell was skipped, before the edges and the
        // focus frame go on top.
        canvas->FlushDeferredFill();
        if (defaultDrawing_ && state.Contains(gdFixed) && Ctl3D() && (vertEdge || horzEdge)) {
          TRect r3 = r;
          if (!vertEdge) r3.Right += Info.Horz.EffectiveLineWidth;
          else if (!horzEdge) r3.Bottom += Info.Vert.EffectiveLineWidth;
          DrawCellEdge(canvas, r3, false, false, true, true);
        }
        if (focusRect && state.Contains(gdFocused)) {
          TRect fr = r;
          // Paint mirrors the canvas itself in right-to-left mode, so the frame is mirrored by
          // hand just when that has not been done; doing both would put it on the wrong side.
          if (UseRightToLeftAlignment() && !canvasMirrored_) {
            int cw = ClientWidth();
            fr.Left = cw - r.Right;
            fr.Right = cw - r.Left;
          }
          canvas->DrawFocusRect(fr);
        }
      }
      x += w + Info.Horz.EffectiveLineWidth;
    }
    y += h + Info.Vert.EffectiveLineWidth;
  }
}

// Carries the column lines down from the last row to ContraStart, fading from the line colour into
// the grid's. FromX and ToX are no pixel limits: they choose whether the fixed, scrolled and
// contra columns take part.
void TCustomGridEh::ExtendVertLines(int FromX, int ToX) {
  if (!options_.Contains(goVertLine)) return;
  TGridDrawInfoEh info;
  ComputeLayoutInfo(info);
  TCanvas* canvas = Canvas();
  int top = info.Vert.GridBoundary, bottom = info.Vert.ContraStart;
  auto strip = [&](int x, TColor c) { FillGradientStrip(canvas, TRect(x, top, x + 1, bottom), c, Color()); };
  int lw = gridLineWidth_;
  if (FromX <= info.Horz.FixedBoundary) {
    // Starting at -lw makes x the place of the line behind column i: widths 40 and 30 with 1-pixel
    // lines give 40 and 71.
    int x = -lw;
    for (int i = 0; i < fixedCols_ - frozenColCount_; ++i) {
      x += GetColWidths(i) + lw;
      strip(x, lineColors_->DarkLineColor());
    }
    for (int i = fixedCols_ - frozenColCount_; i < fixedCols_; ++i) {
      x += GetColWidths(i) + lw;
      strip(x, i == fixedCols_ - 1 ? lineColors_->DarkLineColor() : lineColors_->LightLineColor());
    }
  }
  if (ToX > info.Horz.FixedBoundary) {
    int x = info.Horz.ScrolledStart - lw;
    for (int i = topLeft_.X; i <= info.Horz.LastFullVisibleCell && i < colCount_; ++i) {
      x += GetColWidths(i) + lw;
      strip(x, lineColors_->LightLineColor());
    }
  }
  if (info.Horz.ContraStart <= ToX && contraColCount_ > 0) {
    int x = info.Horz.ContraStart;
    for (int i = colCount_; i < FullColCount(); ++i) {
      strip(x, i == colCount_ ? lineColors_->DarkLineColor() : lineColors_->LightLineColor());
      x += GetColWidths(i) + lw;
    }
  }
}

// ---------------------------------------------------------------------------------
// Paint

void TCustomGridEh::Paint() {
  if (IsUpdateLocked()) return;
  TCanvas* canvas = Canvas();
  bool rtl = UseRightToLeftAlignment();
  // With the mapping mirrored, the layout and the bands below are handled left to right in both
  // modes. canvasMirrored_ tells DrawBandCells that the focus frame needs no mirroring of its own.
  if (rtl) {
    MirrorCanvas(this, canvas, true);
    canvasMirrored_ = true;
  }
  TGridDrawInfoEh info;
  ComputeLayoutInfo(info);
  const TGridAxisDrawInfoEh& H = info.Horz;
  const TGridAxisDrawInfoEh& V = info.Vert;
  paintFocused_ = HasInputFocus();
  bool contra = contraColCount_ > 0 || contraRowCount_ > 0;
  TClipSaveEh contraClip;
  // While the ordinary cells are painted, the contra bands are clipped away, so a cell cut by the
  // view cannot spill into them.
  if (contra) {
    if (rtl)
      SelectClipRectRegion(canvas, TRect(H.GridExtent - H.ContraStart, 0, H.GridExtent, V.ContraStart), contraClip);
    else SelectClipRectRegion(canvas, TRect(0, 0, H.ContraStart, V.ContraStart), contraClip);
  }
  // Taken after the contra clip, so cells are tested against the ordinary area alone. In mirrored
  // coordinates the left edge is the larger number; without the swap Meets would turn cells away.
  paintClip_ = canvas->ClipRect();
  if (rtl) std::swap(paintClip_.Left, paintClip_.Right);

  PaintOutBoundaryAreas();

  bool offsets = leftColOffset_ != 0 || topRowOffset_ != 0;
  int frozenCol0 = fixedCols_ - frozenColCount_, frozenRow0 = fixedRows_ - frozenRowCount_;
  bool fv = options_.Contains(goFixedVertLine), fh = options_.Contains(goFixedHorzLine);
  bool dv = options_.Contains(goVertLine), dh = options_.Contains(goHorzLine);
  TColor color = Color();

  // Lines have to come before cells: a cell whose line is hidden is enlarged over the line's place
  // and must paint last.
  if (H.EffectiveLineWidth > 0 || V.EffectiveLineWidth > 0) {
    TGridLineColorsEh* lc = lineColors_.get();
    DrawBandLines(info, TRect(H.StartIndent, V.StartIndent, H.FixedBoundary, V.FrozenBoundary), 0, 0, fixedColor_,
                  lc->CellLineColor(0, 0), fh, fv);
    DrawBandLines(info, TRect(H.StartIndent, V.FrozenBoundary, H.FrozenBoundary, V.FixedBoundary), 0, frozenRow0,
                  fixedColor_, lc->CellLineColor(0, frozenRow0), fh, fv);
    DrawBandLines(info, TRect(H.FrozenBoundary, V.FrozenBoundary, H.FixedBoundary - 1, V.FixedBoundary - 1), frozenCol0,
                  frozenRow0, fixedColor_, lc->CellLineColor(frozenCol0, frozenRow0), fh, fv);
    // Separators go on top of the lines drawn before them, so the boundary of the frozen cells
    // ends up in its own colour and not in that of the band.
    if (frozenRowCount_ > 0)
      DrawSeparator(lc->FrozenRowLineColor(fixedCols_ - 1, fixedRows_ - 1), H.FrozenBoundary, V.FixedBoundary - 1,
                    H.FixedBoundary, V.FixedBoundary - 1);
    if (frozenColCount_ > 0)
      DrawSeparator(lc->FrozenColLineColor(fixedCols_ - 1, fixedRows_ - 1), H.FixedBoundary - 1, V.FrozenBoundary,
                    H.FixedBoundary - 1, V.FixedBoundary);
    {
      TClipSaveEh clip;
      // With a partial scroll offset the first column can start before FixedBoundary; without the
      // clip it would paint over the fixed cells.
      if (leftColOffset_ != 0)
        SelectMirroredClipRegion(this, canvas, TRect(H.FixedBoundary, 0, H.GridBoundary, V.FixedBoundary), clip);
      DrawBandLines(info, TRect(H.ScrolledStart, V.StartIndent, H.GridBoundary, V.FrozenBoundary), topLeft_.X, 0,
                    fixedColor_, lc->CellLineColor(topLeft_.X, 0), fh, fv);
      DrawBandLines(info, TRect(H.ScrolledStart, V.FrozenBoundary, H.GridBoundary, V.FixedBoundary), topLeft_.X,
                    frozenRow0, fixedColor_, lc->CellLineColor(topLeft_.X, frozenRow0), fh, fv);
      if (leftColOffset_ != 0) RestoreClipRegion(canvas, clip);
    }
    if (frozenRowCount_ > 0)
      DrawSeparator(lc->FrozenRowLineColor(topLeft_.X, fixedRows_ - 1), H.FixedBoundary, V.FixedBoundary - 1,
                    H.GridBoundary, V.FixedBoundary - 1);
    {
      TClipSaveEh clip;
      if (topRowOffset_ != 0)
        SelectMirroredClipRegion(this, canvas, TRect(0, V.FixedBoundary, H.FixedBoundary, V.GridBoundary), clip);
      DrawBandLines(info, TRect(H.StartIndent, V.ScrolledStart, H.FrozenBoundary, V.GridBoundary), 0, topLeft_.Y,
                    fixedColor_, lc->CellLineColor(0, topLeft_.Y), fh, fv);
      if (frozenColCount_ > 0)
        DrawBandLines(info, TRect(H.FrozenBoundary, V.ScrolledStart, H.FixedBoundary - 1, V.GridBoundary), frozenCol0,
                      topLeft_.Y, fixedColor_, lc->CellLineColor(frozenCol0, topLeft_.Y), fh, fv);
      if (topRowOffset_ != 0) RestoreClipRegion(canvas, clip);
    }
    if (frozenColCount_ > 0)
      DrawSeparator(lc->FrozenColLineColor(fixedCols_ - 1, topLeft_.Y), H.FixedBoundary - 1, V.ScrolledStart,
                    H.FixedBoundary - 1, V.GridBoundary);
    {
      TClipSaveEh clip;
      if (offsets)
        SelectMirroredClipRegion(this, canvas, TRect(H.FixedBoundary, V.FixedBoundary, H.GridBoundary, V.GridBoundary),
                                 clip);
      DrawBandLines(info, TRect(H.ScrolledStart, V.ScrolledStart, H.GridBoundary, V.GridBoundary), topLeft_.X,
                    topLeft_.Y, color, lc->CellLineColor(topLeft_.X, topLeft_.Y), dh, dv);
      if (offsets) RestoreClipRegion(canvas, clip);
    }
  }

  // Cells
  DrawBandCells(info, 0, 0, H.StartIndent, {gdFixed}, fixedColor_, V.FrozenBoundary, H.FixedBoundary, V.StartIndent);
  // The columns before the frozen ones keep the fixed look in the frozen rows as well; the frozen
  // cells themselves, drawn next, use the grid's colour and no gdFixed.
  DrawBandCells(info, 0, frozenRow0, H.StartIndent, {gdFixed}, fixedColor_, V.FixedBoundary, H.FrozenBoundary,
                V.FrozenBoundary);
  DrawBandCells(info, frozenCol0, frozenRow0, H.FrozenBoundary, {}, color, V.FixedBoundary, H.FixedBoundary,
                V.FrozenBoundary);
  {
    TClipSaveEh clip;
    if (leftColOffset_ != 0)
      SelectMirroredClipRegion(this, canvas, TRect(H.FixedBoundary, 0, H.GridBoundary, V.FixedBoundary), clip);
    DrawBandCells(info, topLeft_.X, 0, H.ScrolledStart, {gdFixed}, fixedColor_, V.FrozenBoundary, H.GridBoundary,
                  V.StartIndent);
    DrawBandCells(info, topLeft_.X, frozenRow0, H.ScrolledStart, {}, color, V.FixedBoundary, H.GridBoundary,
                  V.FrozenBoundary);
    if (leftColOffset_ != 0) RestoreClipRegion(canvas, clip);
  }
  {
    TClipSaveEh clip;
    if (topRowOffset_ != 0)
      SelectMirroredClipRegion(this, canvas, TRect(0, V.FixedBoundary, H.GridBoundary, V.GridBoundary), clip);
    DrawBandCells(info, 0, topLeft_.Y, H.StartIndent, {gdFixed}, fixedColor_, V.GridBoundary, H.FrozenBoundary,
                  V.ScrolledStart);
    DrawBandCells(info, frozenCol0, topLeft_.Y, H.FrozenBoundary, {}, color, V.GridBoundary, H.FixedBoundary,
                  V.ScrolledStart);
    if (topRowOffset_ != 0) RestoreClipRegion(canvas, clip);
  }
  {
    TClipSaveEh clip;
    if (offsets)
      SelectMirroredClipRegion(this, canvas, TRect(H.FixedBoundary, V.FixedBoundary, H.GridBoundary, V.GridBoundary),
                               clip);
    DrawBandCells(info, topLeft_.X, topLeft_.Y, H.ScrolledStart, {}, color, V.GridBoundary, H.GridBoundary,
                  V.ScrolledStart);
    if (offsets) RestoreClipRegion(canvas, clip);
  }

  // The focus frame of a selected row.
  if (!IsDesigning() && options_.Contains(goRowSelect) && defaultDrawing_ && Focused()) {
    TRect r = BoxRect(SelectionGridRect(), false);
    if (!IsRectEmpty(r)) canvas->DrawFocusRect(r);
  }

  // Right of the last column and below the last row the grid shows its own colour.
  canvas->Brush()->SetColor(color);
  if (H.GridBoundary < H.ScrollAreaEnd)
    canvas->FillRect(TRect(H.GridBoundary, V.StartIndent, H.ScrollAreaEnd, V.GridBoundary));
  if (V.GridBoundary < V.ScrollAreaEnd) {
    canvas->FillRect(TRect(H.StartIndent, V.GridBoundary, H.FixedBoundary + 1, V.ScrollAreaEnd));
    canvas->FillRect(TRect(H.FixedBoundary + 1, V.GridBoundary, H.ScrollAreaEnd, V.ScrollAreaEnd));
  }
  // Noted once the blank areas are filled. The strips that follow do not spoil the record, because
  // BlankArea counts the space below the rows as cells when goExtendVertLines is set.
  NoteBlankAreaPainted();
  if (options_.Contains(goExtendVertLines)) {
    ExtendVertLines(0, H.FixedBoundary);
    ExtendVertLines(H.FixedBoundary + 1, H.GridBoundary);
  }

  if (contra) {
    // The clip kept the contra bands out, so it must go before they can be painted.
    RestoreClipRegion(canvas, contraClip);
    PaintContraBands(info);
  }
  if (rtl) {
    MirrorCanvas(this, canvas, false);
    canvasMirrored_ = false;
  }
  PlaceInputMethodAtCurrentCell();
}

// Without a caret of its own the grid shows the input method where its current cell is:
// a composition it does not take starts there, the candidates stand beside it.
void TCustomGridEh::PlaceInputMethodAtCurrentCell() {
  // The context is borrowed from the window and must be given back with ImmReleaseContext; a null
  // one means that there is no input method to place.
  HIMC imc = ImmGetContext(Handle());
  if (!imc) return;
  COMPOSITIONFORM comp;
  CANDIDATEFORM cand;
  const TRect cell = CellRect(current_.X, current_.Y);
  if (cell.Width() > 0 && cell.Height() > 0) {
    comp.dwStyle = CFS_RECT;
    cand.dwStyle = CFS_EXCLUDE;
    comp.rcArea = cand.rcArea = cell;
  }
  ImmSetCompositionWindow(imc, &comp);
  ImmSetCandidateWindow(imc, &cand);
  ImmReleaseContext(Handle(), imc);
}

// ---------------------------------------------------------------------------------
// Trailing bands

void TCustomGridEh::DrawContraLines(const TGridDrawInfoEh& Info, const TRect& R, int FirstCol, int FirstRow,
                                    TColor Background, TColor LineColor, bool HorzOn, bool VertOn) {
  if (IsRectEmpty(R)) return;
  TCanvas* canvas = Canvas();
  int hw = Info.Horz.EffectiveLineWidth, vw = Info.Vert.EffectiveLineWidth;
  size_t limit = 2 * static_cast<size_t>(std::max(FullColCount(), FullRowCount())) + 6;
  TPointArray pts;
  TDWORDArray counts;
  auto draw = [&](bool vertical) {
    pts.clear();
    int pos = vertical ? R.Left : R.Top;
    int end = vertical ? R.Right : R.Bottom;
    int lw = vertical ? hw : vw;
    int last = vertical ? FullColCount() : FullRowCount();
    for (int i = vertical ? FirstCol : FirstRow; i < last && pts.size() + 2 <= limit; ++i) {
      int e = vertical ? GetColWidths(i) : GetRowHeights(i);
      if (e <= 0) continue;
      pos += e;
      int at = pos + lw / 2;
      if (vertical) {
        pts.emplace_back(at, R.Top);
        pts.emplace_back(at, R.Bottom);
      } else {
        pts.emplace_back(R.Left, at);
        pts.emplace_back(R.Right, at);
      }
      pos += lw;
      if (pos > end + lw) break;
    }
    if (pts.empty()) return;
    bool on = vertical ? VertOn : HorzOn;
    TColor c = ColorToRGB(on ? LineColor : Background);
    if (gridLineWidth_ > 1) {
      // Wide lines need a geometric pen with flat caps; round or square caps would reach past the
      // ends of the band.
      LOGBRUSH lb{BS_SOLID, static_cast<COLORREF>(c), 0};
      canvas->Pen()->SetHandle(ExtCreatePen(PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_FLAT | PS_JOIN_MITER,
                                            static_cast<DWORD>(gridLineWidth_), &lb, 0, nullptr));
    } else {
      canvas->Pen()->SetWidth(1);
      canvas->Pen()->SetStyle(psSolid);
      canvas->Pen()->SetColor(c);
    }
    counts.assign(pts.size() / 2, 2);
    DrawPolyPolyline(pts.data(), counts.data(), static_cast<int>(pts.size()));
  };
  // The lines whose option is on end up on top at crossings.
  if (HorzOn) {
    draw(true);
    draw(false);
  } else {
    draw(false);
    draw(true);
  }
  canvas->Pen()->SetWidth(1);
}

void TCustomGridEh::DrawContraCells(const TGridDrawInfoEh& Info, int FirstCol, int FirstRow, int X0,
                                    TGridDrawState BaseState, TColor Background, int Bottom, int Right, int Y0) {
  // Works like DrawBandCells without the hot, current and selected states: contra cells get
  // BaseState alone.
  TCanvas* canvas = Canvas();
  bool vertEdge = options_.Contains(goFixedVertLine), horzEdge = options_.Contains(goFixedHorzLine);
  bool fill = defaultDrawing_ || IsDesigning();
  int y = Y0;
  for (int row = FirstRow; y < Bottom && row < FullRowCount(); ++row) {
    int h = GetRowHeights(row);
    int x = X0;
    for (int col = FirstCol; x < Right && col < FullColCount(); ++col) {
      int w = GetColWidths(col);
      if (w > 0) {
        TRect r(x, y, x + w, y + h);
        bool visible = false, flag = true;
        TColor color = Background;
        LineVisibility(col, row, LineKindVert, visible, color, flag);
        if (!visible) r.Right += Info.Horz.EffectiveLineWidth;
        visible = false;
        flag = true;
        LineVisibility(col, row, LineKindHorz, visible, color, flag);
        if (!visible) r.Bottom += Info.Vert.EffectiveLineWidth;
        RECT rr = r;
        // paintClip_ cannot serve here: Paint took it while the contra bands were clipped away.
        // The device context is asked instead, and it knows the clip set for this band as well.
        if (RectVisible(canvas->Handle(), &rr)) {
          if (fill) {
            canvas->SetFont(Font());
            canvas->Brush()->SetColor(Background);
            canvas->FillRect(r);
          }
          DrawCell(col, row, r, BaseState);
          if (defaultDrawing_ && BaseState.Contains(gdFixed) && Ctl3D() && (vertEdge || horzEdge)) {
            TRect r3 = r;
            if (!vertEdge) r3.Right += Info.Horz.EffectiveLineWidth;
            else if (!horzEdge) r3.Bottom += Info.Vert.EffectiveLineWidth;
            DrawCellEdge(canvas, r3, false, false, true, true);
          }
        }
      }
      x += w + Info.Horz.EffectiveLineWidth;
    }
    y += h + Info.Vert.EffectiveLineWidth;
  }
}

void TCustomGridEh::PaintContraBands(const TGridDrawInfoEh& Info) {
  TCanvas* canvas = Canvas();
  const TGridAxisDrawInfoEh& H = Info.Horz;
  const TGridAxisDrawInfoEh& V = Info.Vert;
  TGridLineColorsEh* lc = lineColors_.get();
  bool fv = options_.Contains(goFixedVertLine), fh = options_.Contains(goFixedHorzLine);
  bool dv = options_.Contains(goVertLine), dh = options_.Contains(goHorzLine);
  bool offsets = leftColOffset_ != 0 || topRowOffset_ != 0;
  int frozenCol0 = fixedCols_ - frozenColCount_, frozenRow0 = fixedRows_ - frozenRowCount_;
  TColor color = Color();
  bool bottom = contraRowCount_ > 0, right = contraColCount_ > 0;
  bool lines = H.EffectiveLineWidth > 0 || V.EffectiveLineWidth > 0;

  if (lines && bottom) {
    // The line at ContraStart itself is the boundary and is drawn by DrawSeparator in its own
    // colour, so the band's lines start one pixel behind it.
    int top = V.ContraStart + 1;
    DrawContraLines(Info, TRect(H.StartIndent, top, H.FrozenBoundary, V.GridExtent), 0, rowCount_, fixedColor_,
                    lc->CellLineColor(0, rowCount_), fh, fv);
    DrawContraLines(Info, TRect(H.FrozenBoundary, top, H.FixedBoundary - 1, V.GridExtent), frozenCol0, rowCount_,
                    fixedColor_, lc->CellLineColor(frozenCol0, rowCount_), fh, fv);
    if (frozenColCount_ > 0)
      DrawSeparator(lc->FrozenColLineColor(fixedCols_ - 1, rowCount_), H.FixedBoundary - 1, V.ContraStart,
                    H.FixedBoundary - 1, V.GridExtent);
    DrawSeparator(lc->ContraRowLineColor(frozenCol0, rowCount_), 0, V.ContraStart, H.FixedBoundary, V.ContraStart);
    TClipSaveEh clip;
    if (offsets)
      SelectMirroredClipRegion(this, canvas, TRect(H.FixedBoundary, V.ContraStart, H.GridBoundary, V.GridExtent), clip);
    DrawContraLines(Info, TRect(H.ScrolledStart, top, H.GridBoundary, V.GridExtent), topLeft_.X, rowCount_, color,
                    lc->CellLineColor(topLeft_.X, rowCount_), dh, dv);
    DrawSeparator(lc->ContraRowLineColor(topLeft_.X, rowCount_), H.ScrolledStart, V.ContraStart, H.GridBoundary,
                  V.ContraStart);
    if (offsets) RestoreClipRegion(canvas, clip);
  }
  if (lines && right) {
    int left = H.ContraStart + 1;
    DrawContraLines(Info, TRect(left, V.StartIndent, H.GridExtent, V.FrozenBoundary), colCount_, 0, fixedColor_,
                    lc->CellLineColor(colCount_, 0), fh, fv);
    DrawContraLines(Info, TRect(left, V.FrozenBoundary, H.GridExtent, V.FixedBoundary - 1), colCount_, frozenRow0,
                    fixedColor_, lc->CellLineColor(colCount_, frozenRow0), fh, fv);
    if (frozenRowCount_ > 0)
      DrawSeparator(lc->ContraColLineColor(colCount_, fixedRows_ - 1), H.ContraStart, V.FixedBoundary - 1, H.GridExtent,
                    V.FixedBoundary - 1);
    DrawSeparator(lc->ContraColLineColor(colCount_, frozenRow0), H.ContraStart, 0, H.ContraStart, V.FixedBoundary);
    DrawContraLines(Info, TRect(left, V.FixedBoundary, H.GridExtent, V.GridBoundary), colCount_, topLeft_.Y, color,
                    lc->CellLineColor(colCount_, topLeft_.Y), dh, dv);
    DrawSeparator(lc->ContraColLineColor(colCount_, topLeft_.Y), H.ContraStart, V.FixedBoundary, H.ContraStart,
                  V.GridBoundary);
    // The corner belongs to both bands and is drawn once, here; its two separators come last, so
    // the boundaries run through to the end of the grid.
    if (bottom) {
      DrawContraLines(Info, TRect(left, V.ContraStart + 1, H.GridExtent, V.GridExtent), colCount_, rowCount_, color,
                      lc->CellLineColor(colCount_, rowCount_), dh, dv);
      DrawSeparator(lc->ContraColLineColor(colCount_, rowCount_), H.ContraStart, V.ContraStart, H.ContraStart,
                    V.GridExtent);
      DrawSeparator(lc->ContraRowLineColor(colCount_, rowCount_), H.ContraStart, V.ContraStart, H.GridExtent,
                    V.ContraStart);
    }
  }

  // Cells start behind the boundary line, so their fill leaves it standing: ContraStart 300 with a
  // 1-pixel line gives 301.
  int vTop = V.ContraStart + V.EffectiveLineWidth, hLeft = H.ContraStart + H.EffectiveLineWidth;
  if (bottom) {
    TClipSaveEh band;
    // With both bands present, a cut cell of this one could run into the corner; the clip holds it
    // back.
    if (right) SelectMirroredClipRegion(this, canvas, TRect(0, V.ContraStart, H.GridBoundary, V.GridExtent), band);
    DrawContraCells(Info, 0, rowCount_, H.StartIndent, {gdFixed}, fixedColor_, V.GridExtent, H.FrozenBoundary, vTop);
    DrawContraCells(Info, frozenCol0, rowCount_, H.FrozenBoundary, {}, color, V.GridExtent, H.FixedBoundary, vTop);
    TClipSaveEh clip;
    if (offsets)
      SelectMirroredClipRegion(this, canvas, TRect(H.FixedBoundary, V.ContraStart, H.ScrollAreaEnd, V.GridExtent),
                               clip);
    DrawContraCells(Info, topLeft_.X, rowCount_, H.ScrolledStart, {}, color, V.GridExtent, H.GridBoundary, vTop);
    // Undone in reverse order: clip was taken inside band, and restoring band first would leave
    // the wrong region selected.
    if (offsets) RestoreClipRegion(canvas, clip);
    if (right) RestoreClipRegion(canvas, band);
  }
  if (right) {
    TClipSaveEh band;
    if (bottom) SelectMirroredClipRegion(this, canvas, TRect(H.ContraStart, 0, H.GridExtent, V.GridBoundary), band);
    DrawContraCells(Info, colCount_, 0, hLeft, {gdFixed}, fixedColor_, V.FrozenBoundary, H.GridExtent, V.StartIndent);
    DrawContraCells(Info, colCount_, frozenRow0, hLeft, {}, color, V.FixedBoundary, H.GridExtent, V.FrozenBoundary);
    DrawContraCells(Info, colCount_, topLeft_.Y, hLeft, {}, color, V.GridBoundary, H.GridExtent, V.FixedBoundary);
    if (bottom) RestoreClipRegion(canvas, band);
  }
  // The corner is painted after both band clips are lifted, as each of them shuts it out.
  if (right && bottom) DrawContraCells(Info, colCount_, rowCount_, hLeft, {}, color, V.GridExtent, H.GridExtent, vTop);

  canvas->Brush()->SetColor(color);
  // Between the last row and the bottom band, and between the last column and the right band, no
  // cell paints, so the grid's colour goes there.
  if (right && V.GridBoundary < V.ScrollAreaEnd)
    canvas->FillRect(TRect(H.ContraStart, V.GridBoundary, H.GridExtent, V.ScrollAreaEnd));
  if (bottom && H.GridBoundary < H.ScrollAreaEnd)
    canvas->FillRect(TRect(H.GridBoundary, V.ContraStart, H.ContraStart, V.GridExtent));
  // Must follow the fill above, which covers the same space below the rows.
  if (options_.Contains(goExtendVertLines)) ExtendVertLines(H.ContraStart, H.GridExtent);
}
