// Fills, lines and shapes: everything a pen or a brush paints, as spans clipped by the
// DC's effective clip region.
#include "platform/core/sidebyside.h"
#include "platform/gdi/gdi_internal.h"

#include <climits>
#include <cmath>

namespace gdi {

// The % operator keeps the sign of a, so -3 % 8 is -3; this gives 5. Patterns thus continue
// unbroken to the left of and above their origin. m must be positive.
static inline int Mod(int a, int m) {
  int r = a % m;
  return r < 0 ? r + m : r;
}

void FillPixels(uint32_t* to, size_t n, uint32_t color) {
#if defined(__x86_64__)
  // The processor's string store writes a long run whole lines at a time, without
  // reading them first: about twice the speed of a loop of vector stores.
  if (n >= 64) {
    // The instruction advances the address and counts n down to zero, so both are passed as read
    // and written. The memory clobber tells the compiler that the pixels have changed.
    asm volatile("rep stosl" : "+D"(to), "+c"(n) : "a"(color) : "memory");
    return;
  }
#endif
  StorePixels(to, static_cast<int>(n), color);
}

// Whether the n pixels from p all hold color: read a block at a time, leaving at the first
// block that differs.
static bool PixelsAllAre(const uint32_t* p, size_t n, uint32_t color) {
  using TPixels8 = uint32_t __attribute__((vector_size(32), aligned(4), may_alias));
  // The type's alignment of 4 permits loads from an address at any pixel, not just at multiples of
  // 32 bytes, and may_alias permits reading the pixels through it.
  const TPixels8 c = {color, color, color, color, color, color, color, color};
  size_t x = 0;
  for (; x + 64 <= n; x += 64) {
    TPixels8 diff = {};
    // XOR leaves zero where a pixel equals the colour, and OR gathers the differences of 64 pixels
    // so that the branch is taken once for the block.
    for (size_t i = x; i < x + 64; i += 8) diff |= *reinterpret_cast<const TPixels8*>(p + i) ^ c;
    if ((diff[0] | diff[1] | diff[2] | diff[3] | diff[4] | diff[5] | diff[6] | diff[7]) != 0) return false;
  }
  // The last 63 pixels or fewer are compared one at a time, without leaving early.
  uint32_t diff = 0;
  for (; x < n; ++x) diff |= p[x] ^ color;
  return diff == 0;
}

// Paints x1 up to but not including x2 and does no clipping: the callers here cut the range to the
// clip region first. Without a pattern the raster operation picks a loop; with one, each pixel
// takes its colour from the tile.
void FillRow(uint32_t* row, int x1, int x2, int y, const TPaint& p) {
  if (x1 >= x2) return;
  if (!p.pat) {
    if (p.rop2 == R2_COPYPEN) {
      FillPixels(row + x1, static_cast<size_t>(x2 - x1), p.color);
    } else if (p.rop2 == R2_XORPEN) {
      // The colour's top byte is masked off and the pixel's is forced to 0xFF, so painting the
      // same colour twice restores the low 24 bits and leaves the pixel opaque.
      uint32_t c = p.color & 0x00FFFFFF;
      for (int x = x1; x < x2; ++x) row[x] = (row[x] ^ c) | 0xFF000000u;
    } else if (p.rop2 == R2_NOT) {
      for (int x = x1; x < x2; ++x) row[x] = ~row[x] | 0xFF000000u;
    } else if (p.rop2 != R2_NOP) {
      for (int x = x1; x < x2; ++x) row[x] = Rop2(p.rop2, p.color, row[x]);
    }
    return;
  }
  // The tile is looked up relative to its origin rather than to x1, so neighbouring fills join
  // without a seam. With patOx = 5, patW = 8 and x1 = 2 the row starts at tile column 5.
  const int py = Mod(y - p.patOy, p.patH);
  const uint32_t* prow = p.pat + static_cast<size_t>(py) * p.patW;
  const uint8_t* mrow = p.patMask ? p.patMask + static_cast<size_t>(py) * p.patW : nullptr;
  int px = Mod(x1 - p.patOx, p.patW);
  for (int x = x1; x < x2; ++x) {
    // A zero in the mask leaves the pixel as it was, which is how the gaps of a transparent hatch
    // show what lies beneath.
    if (!mrow || mrow[px]) row[x] = p.rop2 == R2_COPYPEN ? prow[px] : Rop2(p.rop2, prow[px], row[x]);
    if (++px == p.patW) px = 0;
  }
}

// r is in surface coordinates. Each clipped piece takes one of three ways: a column of one pixel
// is written directly, a small piece row by row, and a large one is split by rows.
void FillSurfaceRect(HDC dc, const TRect& r, const TPaint& p) {
  TSurface* t = Target(dc);
  if (!t) return;
  ForEachClipRect(EffClip(dc), r, [&](const TRect& c) {
    if (c.Width() == 1 && !p.pat && p.rop2 == R2_COPYPEN) {
      // A grid's column line: a pixel a row, each row's line asked for some rows ahead, as
      // the processor does not follow a stride of a row's length.
      constexpr int kAhead = 8;
      for (int y = c.Top; y < c.Bottom; ++y) {
        // The test keeps the address asked for within the rows of this piece.
        if (y + kAhead < c.Bottom) __builtin_prefetch(t->Row(y + kAhead) + c.Left, 1);
        t->Row(y)[c.Left] = p.color;
      }
      return;
    }
    // The area is multiplied in 64 bits, since width times height can exceed an int.
    if (int64_t(c.Width()) * c.Height() < kPartedPixels || c.Height() < kRowParts) {
      for (int y = c.Top; y < c.Bottom; ++y) FillRow(t->Row(y), c.Left, c.Right, y, p);
      return;
    }
    // A large area repainted in the colour it holds (a window's empty part at each
    // repaint) is read rather than written: reading costs the memory less, and leaves the
    // pixels as they were.
    const bool solid = !p.pat && p.rop2 == R2_COPYPEN;
    // The callback writes only rows top to bottom - 1 and merely reads the paint, so row ranges
    // that do not overlap can run at the same time.
    RunRowsSideBySide(c.Top, c.Bottom, [&](int, int top, int bottom) {
      for (int y = top; y < bottom; ++y) {
        uint32_t* row = t->Row(y);
        // Skipping is right only for a plain copy. Under XOR or NOT a pixel that already has the
        // colour still has to change.
        if (solid && PixelsAllAre(row + c.Left, static_cast<size_t>(c.Width()), p.color)) continue;
        FillRow(row, c.Left, c.Right, y, p);
      }
    });
  });
}

// Paints part of one row. The spans of a band are sorted, so those left of x1 are passed over and
// the first one at or beyond x2 ends the search. A row outside the clip region has no band and
// paints nothing.
void FillSurfaceSpan(HDC dc, int y, int x1, int x2, const TPaint& p) {
  TSurface* t = Target(dc);
  if (!t || x1 >= x2) return;
  const TRegionData& clip = EffClip(dc);
  const TBand* b = clip.FindBand(y);
  if (!b) return;
  const TSpan* s = clip.spans.data() + b->first;
  uint32_t* row = t->Row(y);
  for (uint32_t i = 0; i < b->count; ++i) {
    if (s[i].x2 <= x1) continue;
    if (s[i].x1 >= x2) break;
    FillRow(row, std::max(x1, s[i].x1), std::min(x2, s[i].x2), y, p);
  }
}

// Cuts the region to the clip first and then paints whole spans. The spans of a region do not
// overlap, so a pixel is touched once, which XOR and NOT paints depend on.
void FillSurfaceRegion(HDC dc, const TRegionData& rgn, const TPaint& p) {
  TSurface* t = Target(dc);
  if (!t || rgn.Empty()) return;
  TRegionData c;
  CombineRegion(c, rgn, EffClip(dc), RGN_AND);
  for (const TBand& b : c.bands)
    for (int y = b.y1; y < b.y2; ++y) {
      uint32_t* row = t->Row(y);
      for (uint32_t i = 0; i < b.count; ++i) FillRow(row, c.spans[b.first + i].x1, c.spans[b.first + i].x2, y, p);
    }
}

// Indexed directly by a brush's hatch, so that value must lie in 0 to 5.
static const uint8_t kHatch[6][8] = {
    {0xFF, 0, 0, 0, 0, 0, 0, 0},                       // horizontal
    {0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80},  // vertical
    {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01},  // forward diagonal
    {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80},  // backward diagonal
    {0xFF, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80},  // cross
    {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81},  // diagonal cross
};

static TBrushObj* BrushFromHandle(HBRUSH brush) {
  // A system colour index + 1 may stand for a brush, as window classes use it.
  uintptr_t v = reinterpret_cast<uintptr_t>(brush);
  // A handle value of 6 means system colour 5. Zero and values above COLOR_COUNT are looked up as
  // real handles, which therefore must not fall into this small range.
  if (v > 0 && v <= static_cast<uintptr_t>(COLOR_COUNT)) return AsBrush(GetSysColorBrush(static_cast<int>(v) - 1));
  return AsBrush(brush);
}

// Turns a brush into a ready paint for this DC. paint.pat points into the vectors of out, so out
// must live as long as the paint is used, and a copy of out would still point at the first one's
// pixels. When none is set the caller must not paint.
void ResolveBrush(HDC dc, TBrushObj* b, TBrushPaint& out, int rop2) {
  TPaint& p = out.paint;
  p.rop2 = rop2;
  p.mono = TargetMono(dc);
  out.none = !b || b->style == BS_NULL;
  if (out.none) return;
  auto conv = [&](uint32_t c) { return p.mono ? ToMono(c) : (c | 0xFF000000u); };
  // Patterns are aligned to the DC's device origin plus the brush origin.
  p.patOx = dc->origin.X + dc->st.brushOrg.X;
  p.patOy = dc->origin.Y + dc->st.brushOrg.Y;
  if (b->style == BS_HATCHED) {
    uint32_t fg = conv(PixelOfColor(b->color)), bg = conv(PixelOfColor(dc->st.bkColor));
    bool opaque = dc->st.bkMode == OPAQUE;
    out.pat.resize(64);
    out.mask.resize(64);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) {
        // The highest bit of a hatch row is its leftmost pixel.
        bool on = kHatch[b->hatch][y] & (0x80 >> x);
        out.pat[y * 8 + x] = on ? fg : bg;
        out.mask[y * 8 + x] = on || opaque;
      }
    p.pat = out.pat.data();
    // With an opaque background the gaps are painted in the background colour and need no mask.
    // Otherwise the mask keeps them unpainted.
    p.patMask = opaque ? nullptr : out.mask.data();
    p.patW = p.patH = 8;
    return;
  }
  if (b->style == BS_PATTERN) {
    out.pat.resize(b->pat.size());
    uint32_t fg = conv(PixelOfColor(dc->st.textColor)), bg = conv(PixelOfColor(dc->st.bkColor));
    for (size_t i = 0; i < b->pat.size(); ++i) {
      uint32_t s = b->pat[i];
      // A monochrome pattern paints its 0 bits in the text colour and its 1 bits in the
      // background colour.
      out.pat[i] = b->patMono ? ((s & 0xFFFFFF) ? bg : fg) : conv(s);
    }
    p.pat = out.pat.data();
    p.patMask = nullptr;
    p.patW = b->patW;
    p.patH = b->patH;
    return;
  }
  // A system colour wins over the DC's brush colour, which wins over the brush's own. It is looked
  // up at each painting, so a changed colour shows the next time the brush is used.
  COLORREF c = b->sysColor >= 0 ? GetSysColor(b->sysColor) : b->dcBrush ? dc->st.dcBrushColor : b->color;
  p.color = conv(PixelOfColor(c));
  // A null pattern is what sends FillRow down its solid path.
  p.pat = nullptr;
}

// Gathers what the stroking code needs from the DC's current pen. When none is set the other
// fields are not filled in, so callers test it first.
void ResolvePen(HDC dc, TPenPaint& out) {
  TPenObj* pen = dc->st.pen;
  out.none = !pen || pen->style == PS_NULL;
  if (out.none) return;
  out.paint.rop2 = dc->st.rop2;
  out.paint.mono = TargetMono(dc);
  COLORREF c = pen->dcPen ? dc->st.dcPenColor : pen->color;
  out.paint.color = out.paint.mono ? ToMono(PixelOfColor(c)) : PixelOfColor(c);
  // A geometric pen's width grows with the DC's scale, while the next line puts other pens back to
  // their unscaled width. Neither falls below one pixel.
  out.width = std::max(1, ScaleX(dc->st, std::max(pen->width, 1)));
  if (!pen->geometric) out.width = std::max(1, pen->width);
  out.style = pen->style;
  out.geometric = pen->geometric;
  out.endcap = pen->endcap;
  out.insideFrame = pen->style == PS_INSIDEFRAME;
  out.bk = out.paint.mono ? ToMono(PixelOfColor(dc->st.bkColor)) : PixelOfColor(dc->st.bkColor);
  out.opaqueGaps = dc->st.bkMode == OPAQUE;
  out.dashes.clear();
  // Dashes exist only for lines one pixel wide; wider pens are painted as solid outlines. The
  // lengths alternate between pen and gap, starting with the pen.
  if (out.width == 1) {
    switch (pen->style) {
      case PS_DASH: out.dashes = {18, 6}; break;
      case PS_DOT: out.dashes = {3, 3}; break;
      case PS_DASHDOT: out.dashes = {9, 6, 3, 6}; break;
      case PS_DASHDOTDOT: out.dashes = {9, 3, 3, 3, 3, 3}; break;
      case PS_ALTERNATE: out.dashes = {1, 1}; break;
      case PS_USERSTYLE:
        // A length of zero is raised to 1, so each entry covers at least one pixel.
        for (DWORD d : pen->userStyle) out.dashes.push_back(std::max<int>(1, static_cast<int>(d)));
        // TStyler tells pen from gap by whether the index is even, so the list needs an even
        // length for the pattern to repeat properly. {4, 2, 1} becomes {4, 2, 1, 1}.
        if (out.dashes.size() % 2) out.dashes.push_back(out.dashes.back());
        break;
      default: break;
    }
  }
}

}  // namespace gdi

using namespace gdi;

namespace {

// A cosmetic pen's dash pattern runs on across the segments of one call.
struct TStyler {
  // Held by reference, so the pen must outlive the styler. index is the current dash or gap, and
  // left counts the pixels still to come in it.
  const TPenPaint& pen;
  size_t index = 0;
  int left = 0;
  explicit TStyler(const TPenPaint& p) : pen(p) {
    if (!p.dashes.empty()) left = p.dashes[0];
  }
  // True when the next pixel is drawn with the pen; false for a gap.
  bool Next() {
    if (pen.dashes.empty()) return true;
    // Read before the counter moves on, so the last pixel of a dash still belongs to it. {3, 3}
    // gives three times true, then three times false, and so on.
    bool on = (index % 2) == 0;
    if (--left <= 0) {
      index = (index + 1) % pen.dashes.size();
      left = pen.dashes[index];
    }
    return on;
  }
};

// A one-pixel line from a to b (surface coordinates), the end point left out.
void ThinLine(HDC dc, POINT a, POINT b, const TPenPaint& pen, TStyler& st) {
  // Gaps are painted with the pen's raster operation too, only in the background colour.
  TPaint gap = pen.paint;
  gap.color = pen.bk;
  int dx = std::abs(b.X - a.X), dy = std::abs(b.Y - a.Y);
  int sx = a.X < b.X ? 1 : -1, sy = a.Y < b.Y ? 1 : -1;
  if (dy == 0 && pen.dashes.empty()) {
    if (dx == 0) return;
    // Going left, the start is included and the end left out: from 5 to 2 the pixels are 3, 4 and
    // 5, so x1 = 3 and x2 = 6.
    int x1 = sx > 0 ? a.X : b.X + 1, x2 = sx > 0 ? b.X : a.X + 1;
    FillSurfaceSpan(dc, a.Y, x1, x2, pen.paint);
    return;
  }
  if (dx == 0 && pen.dashes.empty()) {
    // A column: one clipped rectangle instead of a span looked up row by row.
    int y1 = sy > 0 ? a.Y : b.Y + 1, y2 = sy > 0 ? b.Y : a.Y + 1;
    FillSurfaceRect(dc, TRect(a.X, y1, a.X + 1, y2), pen.paint);
    return;
  }
  int n = std::max(dx, dy);
  int x = a.X, y = a.Y;
  if (dx >= dy) {
    // Bresenham's method with whole numbers: err tells when the line has drifted far enough to
    // step sideways. From (0, 0) to (4, 2) it paints (0, 0), (1, 0), (2, 1) and (3, 1).
    int err = 2 * dy - dx;
    for (int i = 0; i < n; ++i) {
      // The styler is asked once for each pixel, clipped or not, since clipping happens inside
      // FillSurfaceSpan. The dashes therefore do not shift when part of the line is hidden.
      if (st.Next()) FillSurfaceSpan(dc, y, x, x + 1, pen.paint);
      else if (pen.opaqueGaps) FillSurfaceSpan(dc, y, x, x + 1, gap);
      if (err > 0) {
        y += sy;
        err -= 2 * dx;
      }
      err += 2 * dy;
      x += sx;
    }
  } else {
    // The same stepping for steep lines, with y as the leading axis.
    int err = 2 * dx - dy;
    for (int i = 0; i < n; ++i) {
      if (st.Next()) FillSurfaceSpan(dc, y, x, x + 1, pen.paint);
      else if (pen.opaqueGaps) FillSurfaceSpan(dc, y, x, x + 1, gap);
      if (err > 0) {
        x += sx;
        err -= 2 * dy;
      }
      err += 2 * dx;
      y += sy;
    }
  }
}

// Scans one polygon and joins it to acc. With the default winding mode the area fills whichever
// way round its points run.
void AddPolygon(TRegionData& acc, const std::vector<POINT>& pts, int mode = WINDING) {
  int y0 = 0, n = static_cast<int>(pts.size());
  std::vector<std::vector<TSpan>> rows;
  PolygonRows(pts.data(), &n, 1, mode, y0, rows);
  TRegionData r;
  RegionFromRows(r, y0, rows);
  CombineRegion(acc, acc, r, RGN_OR);
}

// Joins a disc w pixels across to acc. For c.X = 10, a width of 5 covers columns 8 to 12 and a
// width of 4 covers 8 to 11.
void AddDisc(TRegionData& acc, POINT c, int w) {
  std::vector<TSpan> rows;
  int l = c.X - w / 2, t = c.Y - w / 2;
  EllipseRows(l, t, l + w - 1, t + w - 1, rows);
  TRegionData r;
  for (size_t i = 0; i < rows.size(); ++i) r.AddBand(t + static_cast<int>(i), t + static_cast<int>(i) + 1, &rows[i], 1);
  r.FinishBox();
  CombineRegion(acc, acc, r, RGN_OR);
}

// The outline of a wide pen along a polyline, as a region.
void WideOutline(const std::vector<POINT>& pts, const TPenPaint& pen, TRegionData& acc) {
  // Builds the stroke as a union: a quad for each segment, then bevels or discs at the joints.
  // Parts that overlap become one area, so FillSurfaceRegion paints the shared pixels once. Pens
  // that are not geometric get round ends and joints.
  double hw = pen.width / 2.0;
  bool round = !pen.geometric || pen.endcap == PS_ENDCAP_ROUND;
  bool square = pen.geometric && pen.endcap == PS_ENDCAP_SQUARE;
  size_t n = pts.size();
  for (size_t i = 0; i + 1 < n; ++i) {
    // Points name pixels, so half a pixel moves the line onto their centres. A line at y = 10 with
    // width 3 then spans 9.0 to 12.0 and covers rows 9, 10 and 11.
    double ax = pts[i].X + 0.5, ay = pts[i].Y + 0.5, bx = pts[i + 1].X + 0.5, by = pts[i + 1].Y + 0.5;
    double len = std::hypot(bx - ax, by - ay);
    // A segment without length has no direction, and dividing by len would fail.
    if (len == 0) continue;
    double ux = (bx - ax) / len, uy = (by - ay) / len;
    // The unit direction turned by a right angle and scaled to half the width: the offset from the
    // centre line to either long side.
    double nx = -uy * hw, ny = ux * hw;
    if (square) {
      // Square ends lengthen the stroke by half its width, at the start of the first segment and
      // at the end of the last. Joints between segments are not lengthened.
      if (i == 0) {
        ax -= ux * hw;
        ay -= uy * hw;
      }
      if (i + 2 == n) {
        bx += ux * hw;
        by += uy * hw;
      }
    }
    // Corners in pixel-centre space; the scan converter samples at centres.
    // The quad, scanned at pixel centres with sub-pixel corners.
    double qx[4] = {ax + nx, bx + nx, bx - nx, ax - nx};
    double qy[4] = {ay + ny, by + ny, by - ny, ay - ny};
    double miny = std::min({qy[0], qy[1], qy[2], qy[3]}), maxy = std::max({qy[0], qy[1], qy[2], qy[3]});
    int y0 = static_cast<int>(std::floor(miny)), y1 = static_cast<int>(std::ceil(maxy));
    TRegionData r;
    for (int y = y0; y < y1; ++y) {
      double yc = y + 0.5;
      // The limits start crossed over, so a row that meets no edge is recognised by lo > hi and
      // skipped.
      double lo = 1e18, hi = -1e18;
      for (int k = 0; k < 4; ++k) {
        double x0 = qx[k], y0e = qy[k], x1 = qx[(k + 1) % 4], y1e = qy[(k + 1) % 4];
        // Each edge counts its upper end and not its lower one, and horizontal edges are left out,
        // which also avoids a division by zero.
        if ((yc < std::min(y0e, y1e)) || (yc >= std::max(y0e, y1e)) || y0e == y1e) continue;
        double x = x0 + (x1 - x0) * (yc - y0e) / (y1e - y0e);
        lo = std::min(lo, x);
        hi = std::max(hi, x);
      }
      if (lo > hi) continue;
      // Rounds as PolygonRows does: a pixel is in when its centre lies from lo up to but not
      // including hi.
      TSpan s{static_cast<int>(std::ceil(lo - 0.5 - 1e-9)), static_cast<int>(std::ceil(hi - 0.5 - 1e-9))};
      if (s.x2 > s.x1) r.AddBand(y, y + 1, &s, 1);
    }
    r.FinishBox();
    CombineRegion(acc, acc, r, RGN_OR);
    if (i + 2 < n && !round) {
      // Bevel the joint: the triangle between the two segments' corners.
      double cx = pts[i + 1].X, cy = pts[i + 1].Y;
      double ex = pts[i + 2].X - cx, ey = pts[i + 2].Y - cy;
      double l2 = std::hypot(ex, ey);
      if (l2 > 0) {
        // The offset of the following segment, built like nx and ny. Triangles go on both sides of
        // the joint, so the direction of the turn need not be known; overlap with the segments is
        // absorbed by the union.
        double mx = -ey / l2 * hw, my = ex / l2 * hw;
        auto R = [](double v) { return static_cast<int>(std::lround(v)); };
        AddPolygon(acc, {POINT(R(cx), R(cy)), POINT(R(cx + nx), R(cy + ny)), POINT(R(cx + mx), R(cy + my))});
        AddPolygon(acc, {POINT(R(cx), R(cy)), POINT(R(cx - nx), R(cy - ny)), POINT(R(cx - mx), R(cy - my))});
      }
    }
  }
  // A disc at each point rounds the joints and the two ends at once. Pens up to two pixels wide go
  // without.
  if (round && pen.width > 2)
    for (const POINT& p : pts) AddDisc(acc, p, pen.width);
}

// Draws a polyline given in surface coordinates with the DC's pen.
void StrokeSurface(HDC dc, const std::vector<POINT>& pts, bool closed) {
  // Thin pens are walked pixel by pixel, with one styler for the whole polyline so that the dashes
  // run on around corners. Wider pens are first gathered into a region and painted in one go, so
  // crossing segments do not undo each other under XOR.
  TPenPaint pen;
  ResolvePen(dc, pen);
  if (pen.none || pts.size() < 2) return;
  if (pen.width <= 1) {
    TStyler st(pen);
    for (size_t i = 0; i + 1 < pts.size(); ++i) ThinLine(dc, pts[i], pts[i + 1], pen, st);
    return;
  }
  std::vector<POINT> p = pts;
  if (closed) p.push_back(pts.front());
  TRegionData acc;
  WideOutline(p, pen, acc);
  FillSurfaceRegion(dc, acc, pen.paint);
}

std::vector<POINT> ToSurface(HDC dc, const POINT* pts, int n) {
  std::vector<POINT> out(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) out[i] = LPtoSurface(dc, pts[i].X, pts[i].Y);
  return out;
}

// While this holds, the calls that ask for it store logical points and paint nothing. DoPath
// converts them to surface coordinates later.
bool PathRecord(HDC dc) { return dc->inPath; }

// Continues the last figure when it ends where this line starts, otherwise begins a new one. A
// MoveToEx followed by several LineTo calls thus makes a single figure.
void PathLine(HDC dc, const POINT& from, const POINT& to) {
  if (dc->path.empty() || dc->path.back().empty() || !(dc->path.back().back() == from)) dc->path.push_back({from});
  dc->path.back().push_back(to);
}

// Fills surface rows (from a shape's span list) with the DC's brush.
void FillRowsWithBrush(HDC dc, int top, const std::vector<TSpan>& rows) {
  TBrushPaint bp;
  ResolveBrush(dc, dc->st.brush, bp, dc->st.rop2);
  if (bp.none) return;
  for (size_t i = 0; i < rows.size(); ++i)
    if (rows[i].x2 > rows[i].x1) FillSurfaceSpan(dc, top + static_cast<int>(i), rows[i].x1, rows[i].x2, bp.paint);
}

// Gives single-span rows as a region, so that BoxShape can subtract the inner shape from the
// outer.
TRegionData RowsToRegion(int top, const std::vector<TSpan>& rows) {
  TRegionData r;
  for (size_t i = 0; i < rows.size(); ++i)
    r.AddBand(top + static_cast<int>(i), top + static_cast<int>(i) + 1, &rows[i], 1);
  r.FinishBox();
  return r;
}

// Shapes bounded by a box (ellipse, rounded rectangle): fill inside, pen outline inside
// the box, as the platform draws them.
template <class MakeRows>
void BoxShape(HDC dc, const TRect& box, MakeRows make) {
  // make receives inclusive corners, the inset from the outer shape and the rows to fill. The
  // outer shape uses inset 0 and the inner one the pen's width.
  TPenPaint pen;
  ResolvePen(dc, pen);
  std::vector<TSpan> outer, inner;
  if (pen.none) {
    // Without a pen the shape loses its last column and row, as in Rectangle: a box from 0 to 10
    // is filled over columns 0 to 8.
    make(box.Left, box.Top, box.Right - 2, box.Bottom - 2, 0, outer);
    FillRowsWithBrush(dc, box.Top, outer);
    return;
  }
  int w = pen.width;
  make(box.Left, box.Top, box.Right - 1, box.Bottom - 1, 0, outer);
  // If the pen is too thick for the box, the inner corners cross and no rows come back. The
  // difference below is then the whole outer shape, painted with the pen.
  make(box.Left + w, box.Top + w, box.Right - 1 - w, box.Bottom - 1 - w, w, inner);
  // The brush paints only the inner shape and the pen only the ring around it, so the two do not
  // mix under a raster operation such as XOR.
  FillRowsWithBrush(dc, box.Top + w, inner);
  TRegionData o = RowsToRegion(box.Top, outer), in = RowsToRegion(box.Top + w, inner);
  CombineRegion(o, o, in, RGN_DIFF);
  FillSurfaceRegion(dc, o, pen.paint);
}

}  // namespace

// ---------------------------------------------------------------------------------
// Lines

BOOL MoveToEx(HDC dc, int x, int y, POINT* old) {
  if (!DCOf(dc)) return FALSE;
  if (old) *old = dc->st.curPos;
  dc->st.curPos = POINT(x, y);
  // Opens a new figure of one point. If nothing is added to it, DoPath passes over it.
  if (PathRecord(dc)) dc->path.push_back({POINT(x, y)});
  return TRUE;
}

BOOL LineTo(HDC dc, int x, int y) {
  if (!DCOf(dc)) return FALSE;
  POINT from = dc->st.curPos;
  // The position moves even while a path is recorded, so the next LineTo joins on. Its old value
  // is kept in from, as the line starts there.
  dc->st.curPos = POINT(x, y);
  if (PathRecord(dc)) {
    PathLine(dc, from, POINT(x, y));
    return TRUE;
  }
  StrokeSurface(dc, {LPtoSurface(dc, from.X, from.Y), LPtoSurface(dc, x, y)}, false);
  return TRUE;
}

// Draws an open line through the points. Unlike PolylineTo it neither uses nor moves the current
// position.
BOOL Polyline(HDC dc, const POINT* pts, int count) {
  if (!DCOf(dc) || !pts || count < 2) return FALSE;
  if (PathRecord(dc)) {
    dc->path.push_back(std::vector<POINT>(pts, pts + count));
    return TRUE;
  }
  StrokeSurface(dc, ToSurface(dc, pts, count), false);
  return TRUE;
}

BOOL PolylineTo(HDC dc, const POINT* pts, DWORD count) {
  if (!DCOf(dc) || !pts || count == 0) return FALSE;
  // The current position becomes the first point of the line, and the last point given becomes the
  // new position.
  std::vector<POINT> p{dc->st.curPos};
  p.insert(p.end(), pts, pts + count);
  dc->st.curPos = pts[count - 1];
  if (PathRecord(dc)) {
    for (size_t i = 1; i < p.size(); ++i) PathLine(dc, p[i - 1], p[i]);
    return TRUE;
  }
  StrokeSurface(dc, ToSurface(dc, p.data(), static_cast<int>(p.size())), false);
  return TRUE;
}

BOOL PolyPolyline(HDC dc, const POINT* pts, const DWORD* counts, DWORD polylines) {
  if (!DCOf(dc) || !pts || !counts) return FALSE;
  const POINT* p = pts;
  for (DWORD i = 0; i < polylines; ++i) {
    // A line of fewer than two points is not drawn, but its points are still stepped over so that
    // the next line starts at the right place.
    if (counts[i] >= 2) Polyline(dc, p, static_cast<int>(counts[i]));
    p += counts[i];
  }
  return TRUE;
}

// ---------------------------------------------------------------------------------
// Shapes

BOOL PolyPolygon(HDC dc, const POINT* pts, const int* counts, int polygons) {
  if (!DCOf(dc) || !pts || !counts || polygons <= 0) return FALSE;
  // All counts are checked and added up before anything is recorded or painted, so a bad figure
  // leaves no half-drawn result.
  int total = 0;
  for (int i = 0; i < polygons; ++i) {
    if (counts[i] < 2) return FALSE;
    total += counts[i];
  }
  if (PathRecord(dc)) {
    const POINT* p = pts;
    for (int i = 0; i < polygons; ++i) {
      std::vector<POINT> fig(p, p + counts[i]);
      // In a path the figure is closed by repeating its first point, because DoPath strokes
      // figures as they stand.
      fig.push_back(p[0]);
      dc->path.push_back(fig);
      p += counts[i];
    }
    return TRUE;
  }
  std::vector<POINT> sp = ToSurface(dc, pts, total);
  TBrushPaint bp;
  ResolveBrush(dc, dc->st.brush, bp, dc->st.rop2);
  if (!bp.none) {
    int y0 = 0;
    std::vector<std::vector<TSpan>> rows;
    // The figures are scanned together, so the fill mode decides where they overlap: with
    // ALTERNATE a square inside another becomes a hole.
    PolygonRows(sp.data(), counts, polygons, dc->st.polyFillMode, y0, rows);
    TRegionData r;
    RegionFromRows(r, y0, rows);
    FillSurfaceRegion(dc, r, bp.paint);
  }
  // The outlines come after the fill so that they lie on top. off steps through the converted
  // points, which are stored end to end.
  size_t off = 0;
  for (int i = 0; i < polygons; ++i) {
    std::vector<POINT> fig(sp.begin() + static_cast<ptrdiff_t>(off),
                           sp.begin() + static_cast<ptrdiff_t>(off + counts[i]));
    fig.push_back(fig.front());
    StrokeSurface(dc, fig, true);
    off += counts[i];
  }
  return TRUE;
}

BOOL Polygon(HDC dc, const POINT* pts, int count) { return PolyPolygon(dc, pts, &count, 1); }

BOOL Rectangle(HDC dc, int left, int top, int right, int bottom) {
  if (!DCOf(dc)) return FALSE;
  if (PathRecord(dc)) {
    // Recorded in logical coordinates as a closed figure, with the first corner repeated.
    dc->path.push_back(
        {POINT(left, top), POINT(right, top), POINT(right, bottom), POINT(left, bottom), POINT(left, top)});
    return TRUE;
  }
  TRect r = LRectToSurface(dc, TRect(left, top, right, bottom));
  if (r.Width() <= 0 || r.Height() <= 0) return TRUE;
  TPenPaint pen;
  ResolvePen(dc, pen);
  TBrushPaint bp;
  ResolveBrush(dc, dc->st.brush, bp, dc->st.rop2);
  if (pen.none) {
    // Without a pen the right and bottom edges stay unpainted.
    if (!bp.none) FillSurfaceRect(dc, TRect(r.Left, r.Top, r.Right - 1, r.Bottom - 1), bp.paint);
    return TRUE;
  }
  int w = pen.width;
  // For a pen 3 wide and a box from 10 to 20, outer runs from 9 to 21 and inner from 12 to 18. An
  // inside-frame pen keeps outer equal to the box.
  TRect outer(r.Left, r.Top, r.Right, r.Bottom);
  if (w > 1 && !pen.insideFrame)  // the stroke is centred on the outline through the box's pixels
    outer = TRect(r.Left - w / 2, r.Top - w / 2, r.Right + w / 2, r.Bottom + w / 2);
  TRect inner(outer.Left + w, outer.Top + w, outer.Right - w, outer.Bottom - w);
  if (!bp.none && inner.Width() > 0 && inner.Height() > 0) FillSurfaceRect(dc, inner, bp.paint);
  if (w == 1) {
    // The corners are the outermost pixels of the box. ThinLine leaves out the end of each side
    // and the next side starts there, so a corner is painted once.
    std::vector<POINT> p{POINT(outer.Left, outer.Top), POINT(outer.Right - 1, outer.Top),
                         POINT(outer.Right - 1, outer.Bottom - 1), POINT(outer.Left, outer.Bottom - 1),
                         POINT(outer.Left, outer.Top)};
    // In a box one pixel wide or high the outline would run back over itself, and XOR would cancel
    // it. Filling the box paints each pixel once.
    if (outer.Width() == 1 || outer.Height() == 1) {
      FillSurfaceRect(dc, outer, pen.paint);
      return TRUE;
    }
    TPenPaint solid = pen;
    TStyler st(solid);
    for (size_t i = 0; i + 1 < p.size(); ++i) ThinLine(dc, p[i], p[i + 1], solid, st);
    return TRUE;
  }
  TRegionData o, in;
  o.SetRect(outer);
  in.SetRect(inner);
  CombineRegion(o, o, in, RGN_DIFF);
  FillSurfaceRegion(dc, o, pen.paint);
  return TRUE;
}

BOOL Ellipse(HDC dc, int left, int top, int right, int bottom) {
  if (!DCOf(dc)) return FALSE;
  TRect r = LRectToSurface(dc, TRect(left, top, right, bottom));
  if (r.Width() <= 0 || r.Height() <= 0) return TRUE;
  // The inset is ignored, since an ellipse is fully given by its box and BoxShape has already
  // shrunk that.
  BoxShape(dc, r, [](int l, int t, int rr, int b, int, std::vector<TSpan>& rows) { EllipseRows(l, t, rr, b, rows); });
  return TRUE;
}

BOOL RoundRect(HDC dc, int left, int top, int right, int bottom, int width, int height) {
  if (!DCOf(dc)) return FALSE;
  TRect r = LRectToSurface(dc, TRect(left, top, right, bottom));
  if (r.Width() <= 0 || r.Height() <= 0) return TRUE;
  int ew = ScaleX(dc->st, width), eh = ScaleY(dc->st, height);
  BoxShape(dc, r, [&](int l, int t, int rr, int b, int inset, std::vector<TSpan>& rows) {
    // The corner ellipse loses the pen's width at both ends, so that the inner curve follows the
    // outer one. With a pen of 3, a corner 20 wide becomes 14 inside.
    RoundRectRows(l, t, rr, b, ew - 2 * inset, eh - 2 * inset, rows);
  });
  return TRUE;
}

// Walks the ellipse inside the box counter-clockwise from the direction of r1 to that of r2. The
// two points only give directions from the centre and need not lie on the curve.
static std::vector<POINT> ArcPoints(const TRect& box, POINT r1, POINT r2) {
  double cx = (box.Left + box.Right - 1) / 2.0, cy = (box.Top + box.Bottom - 1) / 2.0;
  double a = (box.Right - box.Left - 1) / 2.0, b = (box.Bottom - box.Top - 1) / 2.0;
  // Angles measured counter-clockwise on the screen (y grows downwards).
  double s = std::atan2(-(r1.Y - cy), r1.X - cx), e = std::atan2(-(r2.Y - cy), r2.X - cx);
  // Makes the end angle lie after the start, so the sweep may pass the point where atan2 jumps.
  // Equal directions give a full turn.
  if (e <= s) e += 2 * M_PI;
  // About one step for two pixels of arc at the larger radius, and at least 8. A full circle of
  // radius 50 takes 157 steps.
  int steps = std::max(8, static_cast<int>((e - s) * std::max(a, b) / 2));
  std::vector<POINT> pts;
  for (int i = 0; i <= steps; ++i) {
    double t = s + (e - s) * i / steps;
    pts.push_back(POINT(static_cast<int>(std::lround(cx + a * std::cos(t))),
                        static_cast<int>(std::lround(cy - b * std::sin(t)))));
  }
  return pts;
}

BOOL Arc(HDC dc, int left, int top, int right, int bottom, int xr1, int yr1, int xr2, int yr2) {
  if (!DCOf(dc)) return FALSE;
  TRect r = LRectToSurface(dc, TRect(left, top, right, bottom));
  std::vector<POINT> pts = ArcPoints(r, LPtoSurface(dc, xr1, yr1), LPtoSurface(dc, xr2, yr2));
  StrokeSurface(dc, pts, false);
  return TRUE;
}

// An arc closed by a line between its ends (a chord) or through the box's centre (a pie),
// filled with the brush and outlined with the pen.
static BOOL ClosedArc(HDC dc, int left, int top, int right, int bottom, int xr1, int yr1, int xr2, int yr2,
                      bool throughCentre) {
  if (!DCOf(dc)) return FALSE;
  TRect r = LRectToSurface(dc, TRect(left, top, right, bottom));
  std::vector<POINT> pts = ArcPoints(r, LPtoSurface(dc, xr1, yr1), LPtoSurface(dc, xr2, yr2));
  // Added after the arc's end, so that closing the figure runs from the centre back to the arc's
  // start, which makes the two straight sides of the pie.
  if (throughCentre) pts.push_back(POINT((r.Left + r.Right - 1) / 2, (r.Top + r.Bottom - 1) / 2));
  TBrushPaint bp;
  ResolveBrush(dc, dc->st.brush, bp, dc->st.rop2);
  if (!bp.none) {
    int y0 = 0, n = static_cast<int>(pts.size());
    std::vector<std::vector<TSpan>> rows;
    PolygonRows(pts.data(), &n, 1, ALTERNATE, y0, rows);
    TRegionData rg;
    RegionFromRows(rg, y0, rows);
    FillSurfaceRegion(dc, rg, bp.paint);
  }
  // The start is added only after the fill, which closes the shape by itself; the stroke needs the
  // point to draw the last side.
  pts.push_back(pts.front());
  StrokeSurface(dc, pts, true);
  return TRUE;
}

BOOL Pie(HDC dc, int left, int top, int right, int bottom, int xr1, int yr1, int xr2, int yr2) {
  return ClosedArc(dc, left, top, right, bottom, xr1, yr1, xr2, yr2, true);
}

BOOL Chord(HDC dc, int left, int top, int right, int bottom, int xr1, int yr1, int xr2, int yr2) {
  return ClosedArc(dc, left, top, right, bottom, xr1, yr1, xr2, yr2, false);
}

// The points of cubic Bézier segments (a start point, then three points a segment),
// close enough that lines between them stay within half a pixel of the curve.
static std::vector<POINT> FlattenBeziers(const POINT* pts, DWORD count) {
  // The end point of one segment is the start of the next, so the loop advances by three and adds
  // only points after the start. Seven points make two segments.
  std::vector<POINT> out{pts[0]};
  for (DWORD i = 0; i + 3 < count; i += 3) {
    const POINT &p0 = pts[i], &p1 = pts[i + 1], &p2 = pts[i + 2], &p3 = pts[i + 3];
    const double len = std::hypot(p1.X - p0.X, p1.Y - p0.Y) + std::hypot(p2.X - p1.X, p2.Y - p1.Y) +
                       std::hypot(p3.X - p2.X, p3.Y - p2.Y);
    // The control points' path is never shorter than the curve, so half its length gives steps of
    // about two pixels or less, until the limit of 1000 is reached. A length of 100 gives 50
    // steps.
    const int steps = std::clamp(static_cast<int>(len / 2), 1, 1000);
    for (int k = 1; k <= steps; ++k) {
      const double t = static_cast<double>(k) / steps, u = 1 - t;
      const double x = u * u * u * p0.X + 3 * u * u * t * p1.X + 3 * u * t * t * p2.X + t * t * t * p3.X;
      const double y = u * u * u * p0.Y + 3 * u * u * t * p1.Y + 3 * u * t * t * p2.Y + t * t * t * p3.Y;
      const POINT p(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)));
      // Steps that round to the same pixel are dropped, so no segment of zero length goes on to
      // the stroke.
      if (!(out.back() == p)) out.push_back(p);
    }
  }
  return out;
}

BOOL PolyBezier(HDC dc, const POINT* pts, DWORD count) {
  // A curve needs its start and then three points a segment, so 4, 7 and 10 points are accepted,
  // while 5 is refused.
  if (!DCOf(dc) || !pts || count < 4 || (count - 1) % 3 != 0) return FALSE;
  if (PathRecord(dc)) {
    dc->path.push_back(FlattenBeziers(pts, count));
    return TRUE;
  }
  std::vector<POINT> sp = ToSurface(dc, pts, static_cast<int>(count));
  std::vector<POINT> line = FlattenBeziers(sp.data(), count);
  // Unlike a line, the curve ends on its end point.
  const POINT e = line.back();
  // ThinLine leaves out the last point, so one more point to the right gets the real end painted.
  line.push_back(POINT(e.X + 1, e.Y));
  StrokeSurface(dc, line, false);
  return TRUE;
}

// ---------------------------------------------------------------------------------
// Rectangles

int FillRect(HDC dc, const RECT* rc, HBRUSH brush) {
  if (!DCOf(dc) || !rc) return FALSE;
  TBrushObj* b = BrushFromHandle(brush);
  if (!b) return FALSE;
  TBrushPaint bp;
  // The brush is copied whatever raster operation is set in the DC. A null brush counts as success
  // and paints nothing.
  ResolveBrush(dc, b, bp, R2_COPYPEN);
  if (bp.none) return TRUE;
  FillSurfaceRect(dc, LRectToSurface(dc, *rc), bp.paint);
  return TRUE;
}

int FrameRect(HDC dc, const RECT* rc, HBRUSH brush) {
  if (!DCOf(dc) || !rc) return FALSE;
  TBrushObj* b = BrushFromHandle(brush);
  if (!b) return FALSE;
  TRect r = LRectToSurface(dc, *rc);
  if (r.Width() <= 0 || r.Height() <= 0) return TRUE;
  TBrushPaint bp;
  ResolveBrush(dc, b, bp, R2_COPYPEN);
  if (bp.none) return TRUE;
  // The frame is one logical unit thick, so it grows with the DC's scale, but is at least one
  // pixel.
  int w = std::max(1, ScaleX(dc->st, 1)), h = std::max(1, ScaleY(dc->st, 1));
  TRegionData o, in;
  o.SetRect(r);
  in.SetRect(TRect(r.Left + w, r.Top + h, r.Right - w, r.Bottom - h));
  // SetRect puts crossed corners back in order, so in a box too small for a hole the inner
  // rectangle would come out with a real area and be cut from the frame. Such a box is filled
  // whole instead.
  if (r.Width() > 2 * w && r.Height() > 2 * h) CombineRegion(o, o, in, RGN_DIFF);
  FillSurfaceRegion(dc, o, bp.paint);
  return TRUE;
}

BOOL InvertRect(HDC dc, const RECT* rc) {
  if (!DCOf(dc) || !rc) return FALSE;
  TPaint p;
  // Inverting needs no brush, and a second call restores the colours.
  p.rop2 = R2_NOT;
  FillSurfaceRect(dc, LRectToSurface(dc, *rc), p);
  return TRUE;
}

BOOL DrawFocusRect(HDC dc, const RECT* rc) {
  if (!DCOf(dc) || !rc) return FALSE;
  TRect r = LRectToSurface(dc, *rc);
  if (r.Width() <= 0 || r.Height() <= 0) return TRUE;
  TSurface* t = Target(dc);
  if (!t) return TRUE;
  const TRegionData& clip = EffClip(dc);
  // Every other pixel of the frame, in a checkerboard fixed to the DC's origin, so that
  // drawing it twice restores the pixels.
  auto flip = [&](int x, int y) {
    // Only pixels whose distance from the DC's origin, x plus y, is even are touched.
    if (((x - dc->origin.X + y - dc->origin.Y) & 1) != 0) return;
    // The pixels are written directly rather than through a fill function, so the clip has to be
    // tested here.
    if (!clip.Contains(x, y)) return;
    uint32_t& px = t->Row(y)[x];
    px = (px ^ 0x00FFFFFFu) | 0xFF000000u;
  };
  for (int x = r.Left; x < r.Right; ++x) {
    flip(x, r.Top);
    // In a box one pixel high the top and bottom rows are the same, and flipping them twice would
    // leave no mark. The sides below have the same guard.
    if (r.Bottom - 1 > r.Top) flip(x, r.Bottom - 1);
  }
  // The corners belong to the rows already done, so the sides start one row in and stop one row
  // short.
  for (int y = r.Top + 1; y < r.Bottom - 1; ++y) {
    flip(r.Left, y);
    if (r.Right - 1 > r.Left) flip(r.Right - 1, y);
  }
  return TRUE;
}

// ---------------------------------------------------------------------------------
// Pixels

COLORREF SetPixel(HDC dc, int x, int y, COLORREF color) {
  if (!DCOf(dc)) return CLR_INVALID;
  TSurface* t = Target(dc);
  if (!t) return CLR_INVALID;
  POINT p = LPtoSurface(dc, x, y);
  if (!EffClip(dc).Contains(p.X, p.Y)) return CLR_INVALID;
  uint32_t px = PixelOfColor(color);
  // The colour returned is taken from the pixel as stored, so on a monochrome target it can differ
  // from the one asked for.
  if (TargetMono(dc)) px = ToMono(px);
  t->Row(p.Y)[p.X] = px;
  return ColorOfPixel(px);
}

BOOL SetPixelV(HDC dc, int x, int y, COLORREF color) { return SetPixel(dc, x, y, color) != CLR_INVALID; }

COLORREF GetPixel(HDC dc, int x, int y) {
  if (!DCOf(dc)) return CLR_INVALID;
  TSurface* t = Target(dc);
  if (!t) return CLR_INVALID;
  POINT p = LPtoSurface(dc, x, y);
  // A point hidden by the clip region cannot be read, even if the surface has a pixel there.
  if (!EffClip(dc).Contains(p.X, p.Y)) return CLR_INVALID;
  return ColorOfPixel(t->Row(p.Y)[p.X]);
}

// Fills with the brush the area around (x, y): the pixels of the colour
// (FLOODFILLSURFACE), or those up to a border of the colour (FLOODFILLBORDER), within the
// clip region. FALSE when the point is outside the clip or not of the area.
BOOL ExtFloodFill(HDC dc, int x, int y, COLORREF color, UINT type) {
  if (!DCOf(dc)) return FALSE;
  TSurface* t = Target(dc);
  if (!t) return FALSE;
  const TRegionData& clip = EffClip(dc);
  const POINT start = LPtoSurface(dc, x, y);
  // Only the low 24 bits take part in the comparison.
  const COLORREF key = color & 0xFFFFFF;
  auto inside = [&](int px, int py) {
    if (!clip.Contains(px, py)) return false;
    const bool same = ColorOfPixel(t->Row(py)[px]) == key;
    return type == FLOODFILLSURFACE ? same : !same;
  };
  if (!inside(start.X, start.Y)) return FALSE;
  const TRect box = clip.box;
  const int w = box.Width();
  // One flag for each pixel of the clip's box, reached relative to its corner. The start point has
  // passed the clip test, so the box is not empty.
  std::vector<uint8_t> seen(static_cast<size_t>(w) * static_cast<size_t>(box.Height()), 0);
  auto mark = [&](int px, int py) -> uint8_t& {
    return seen[static_cast<size_t>(py - box.Top) * static_cast<size_t>(w) + static_cast<size_t>(px - box.Left)];
  };
  std::vector<std::vector<TSpan>> rows(static_cast<size_t>(box.Height()));
  std::vector<POINT> stack{start};
  // Scan-line fill: the span of each seed, then seeds in the rows above and below.
  while (!stack.empty()) {
    const POINT p = stack.back();
    stack.pop_back();
    // The same pixel may be pushed from the row above and the row below; a seed already covered by
    // a span is dropped here.
    if (mark(p.X, p.Y) || !inside(p.X, p.Y)) continue;
    int l = p.X, r = p.X;
    while (l > box.Left && !mark(l - 1, p.Y) && inside(l - 1, p.Y)) --l;
    while (r + 1 < box.Right && !mark(r + 1, p.Y) && inside(r + 1, p.Y)) ++r;
    // Marks the span before its neighbours are searched. A pixel is marked once and never
    // released, which is what ends the fill.
    for (int px = l; px <= r; ++px) mark(px, p.Y) = 1;
    rows[static_cast<size_t>(p.Y - box.Top)].push_back(TSpan{l, r + 1});
    for (int dy : {-1, 1}) {
      const int ny = p.Y + dy;
      if (ny < box.Top || ny >= box.Bottom) continue;
      bool run = false;
      for (int px = l; px <= r; ++px) {
        const bool in = !mark(px, ny) && inside(px, ny);
        // One seed at the start of each run is enough, since it grows both ways when popped. If
        // columns 3 to 5 and 8 to 9 belong to the area, 3 and 8 are pushed.
        if (in && !run) stack.push_back(POINT(px, ny));
        run = in;
      }
    }
  }
  // The spans of a row are found in the order of the search, but AddBand needs them from left to
  // right.
  for (auto& row : rows) std::sort(row.begin(), row.end(), [](const TSpan& a, const TSpan& b) { return a.x1 < b.x1; });
  TRegionData area;
  // Painting waits until the whole area is known. Pixels painted earlier would change what inside
  // reads and mislead the search.
  RegionFromRows(area, box.Top, rows);
  TBrushPaint bp;
  ResolveBrush(dc, dc->st.brush, bp, R2_COPYPEN);
  if (!bp.none) FillSurfaceRegion(dc, area, bp.paint);
  return TRUE;
}

// ---------------------------------------------------------------------------------
// Gradients

BOOL GradientFill(HDC dc, const TRIVERTEX* v, ULONG nVertices, void* mesh, ULONG nMesh, ULONG mode) {
  if (!DCOf(dc) || !v || !mesh) return FALSE;
  TSurface* t = Target(dc);
  if (!t) return TRUE;
  const TRegionData& clip = EffClip(dc);
  auto pix = [](double r, double g, double b) {
    // A channel has 16 bits in a vertex and 8 in a pixel, so the high byte is kept: 0xFF00 becomes
    // 0xFF. The clamp catches values that fall just outside the range.
    auto c = [](double x) { return static_cast<uint32_t>(std::clamp(x, 0.0, 65535.0)) >> 8; };
    return 0xFF000000u | (c(r) << 16) | (c(g) << 8) | c(b);
  };
  bool mono = TargetMono(dc);
  if (mode == GRADIENT_FILL_RECT_H || mode == GRADIENT_FILL_RECT_V) {
    auto* rects = static_cast<const GRADIENT_RECT*>(mesh);
    for (ULONG i = 0; i < nMesh; ++i) {
      // The indexes are checked as each rectangle comes up, so those before a bad one have already
      // been painted when the call fails.
      if (rects[i].UpperLeft >= nVertices || rects[i].LowerRight >= nVertices) return FALSE;
      const TRIVERTEX& a = v[rects[i].UpperLeft];
      const TRIVERTEX& b = v[rects[i].LowerRight];
      bool fx = false, fy = false;
      TRect r = LRectToSurface(dc, TRect(a.x, a.y, b.x, b.y), &fx, &fy);
      // Vertices given in reverse toggle the flag, so two reversals cancel out. c0 is the colour
      // at the left or top edge on the surface, c1 the one it runs towards.
      if (a.x > b.x) fx = !fx;
      if (a.y > b.y) fy = !fy;
      const TRIVERTEX& c0 = (mode == GRADIENT_FILL_RECT_H ? fx : fy) ? b : a;
      const TRIVERTEX& c1 = (mode == GRADIENT_FILL_RECT_H ? fx : fy) ? a : b;
      int len = mode == GRADIENT_FILL_RECT_H ? r.Width() : r.Height();
      if (len <= 0) continue;
      // One colour for each column or row of the whole rectangle, worked out before clipping. The
      // pieces index it by their distance from r, so the gradient does not shift when part of it
      // is hidden.
      std::vector<uint32_t> ramp(static_cast<size_t>(len));
      for (int k = 0; k < len; ++k) {
        // The end colour is approached but not reached: for a length of 4 the fractions are 0,
        // 0.25, 0.5 and 0.75.
        double f = len > 1 ? static_cast<double>(k) / len : 0.0;
        uint32_t p = pix(c0.Red + (c1.Red - c0.Red) * f, c0.Green + (c1.Green - c0.Green) * f,
                         c0.Blue + (c1.Blue - c0.Blue) * f);
        ramp[k] = mono ? ToMono(p) : p;
      }
      ForEachClipRect(clip, r, [&](const TRect& c) {
        for (int y = c.Top; y < c.Bottom; ++y) {
          uint32_t* row = t->Row(y);
          if (mode == GRADIENT_FILL_RECT_H)
            std::copy(ramp.begin() + (c.Left - r.Left), ramp.begin() + (c.Right - r.Left), row + c.Left);
          else std::fill(row + c.Left, row + c.Right, ramp[y - r.Top]);
        }
      });
    }
    return TRUE;
  }
  if (mode == GRADIENT_FILL_TRIANGLE) {
    auto* tris = static_cast<const GRADIENT_TRIANGLE*>(mesh);
    for (ULONG i = 0; i < nMesh; ++i) {
      ULONG id[3] = {tris[i].Vertex1, tris[i].Vertex2, tris[i].Vertex3};
      if (id[0] >= nVertices || id[1] >= nVertices || id[2] >= nVertices) return FALSE;
      POINT p[3];
      for (int k = 0; k < 3; ++k) p[k] = LPtoSurface(dc, v[id[k]].x, v[id[k]].y);
      // Twice the signed area of the triangle and the divisor of the weights below. It is zero
      // when the corners lie on one line, and there is nothing to fill then.
      double den = static_cast<double>(p[1].Y - p[2].Y) * (p[0].X - p[2].X) +
                   static_cast<double>(p[2].X - p[1].X) * (p[0].Y - p[2].Y);
      if (den == 0) continue;
      int n = 3, y0 = 0;
      std::vector<std::vector<TSpan>> rows;
      PolygonRows(p, &n, 1, ALTERNATE, y0, rows);
      TRegionData rg;
      RegionFromRows(rg, y0, rows);
      // Clipped before the loops, because the pixels are written straight to the surface.
      CombineRegion(rg, rg, clip, RGN_AND);
      for (const TBand& b : rg.bands)
        for (int y = b.y1; y < b.y2; ++y)
          for (uint32_t s = 0; s < b.count; ++s)
            for (int x = rg.spans[b.first + s].x1; x < rg.spans[b.first + s].x2; ++x) {
              // In doubles: a corner 46,341 pixels away overflows an int product.
              const double ex = static_cast<double>(x) - p[2].X, ey = static_cast<double>(y) - p[2].Y;
              // l0, l1 and l2 say how strongly each corner counts and add up to 1; at p[0] they
              // are 1, 0 and 0. They are taken at the pixel's whole coordinates while the scan
              // tests its centre, so a weight at the rim can be slightly negative, which the clamp
              // in pix absorbs.
              double l0 =
                  ((static_cast<double>(p[1].Y) - p[2].Y) * ex + (static_cast<double>(p[2].X) - p[1].X) * ey) / den;
              double l1 =
                  ((static_cast<double>(p[2].Y) - p[0].Y) * ex + (static_cast<double>(p[0].X) - p[2].X) * ey) / den;
              double l2 = 1 - l0 - l1;
              const TRIVERTEX &a = v[id[0]], &bb = v[id[1]], &c = v[id[2]];
              uint32_t px = pix(a.Red * l0 + bb.Red * l1 + c.Red * l2, a.Green * l0 + bb.Green * l1 + c.Green * l2,
                                a.Blue * l0 + bb.Blue * l1 + c.Blue * l2);
              t->Row(y)[x] = mono ? ToMono(px) : px;
            }
    }
    return TRUE;
  }
  return FALSE;
}

// ---------------------------------------------------------------------------------
// Regions painted through a DC

static TRegionData RegionToSurface(HDC dc, const TRegionData& rgn) {
  TRegionData out;
  // Without scaling the region only has to be shifted, which keeps its bands as they are.
  if (IsIdentityScale(dc->st)) {
    out = rgn;
    POINT o = LPtoSurface(dc, 0, 0);
    out.Offset(o.X, o.Y);
    return out;
  }
  // With scaling each rectangle is mapped by itself and joined to the rest, since rounding can
  // make neighbours overlap. SetRect clears one before each use.
  TRegionData one;
  for (const TBand& b : rgn.bands)
    for (uint32_t i = 0; i < b.count; ++i) {
      one.SetRect(LRectToSurface(dc, TRect(rgn.spans[b.first + i].x1, b.y1, rgn.spans[b.first + i].x2, b.y2)));
      CombineRegion(out, out, one, RGN_OR);
    }
  return out;
}

BOOL FillRgn(HDC dc, HRGN rgn, HBRUSH brush) {
  TRegionObj* r = AsRegion(rgn);
  TBrushObj* b = BrushFromHandle(brush);
  if (!DCOf(dc) || !r || !b) return FALSE;
  TBrushPaint bp;
  // Copies the brush regardless of the DC's raster operation, whereas PaintRgn uses the DC's own
  // brush and follows that operation.
  ResolveBrush(dc, b, bp, R2_COPYPEN);
  if (!bp.none) FillSurfaceRegion(dc, RegionToSurface(dc, r->data), bp.paint);
  return TRUE;
}

BOOL PaintRgn(HDC dc, HRGN rgn) {
  TRegionObj* r = AsRegion(rgn);
  if (!DCOf(dc) || !r) return FALSE;
  TBrushPaint bp;
  ResolveBrush(dc, dc->st.brush, bp, dc->st.rop2);
  if (!bp.none) FillSurfaceRegion(dc, RegionToSurface(dc, r->data), bp.paint);
  return TRUE;
}

BOOL InvertRgn(HDC dc, HRGN rgn) {
  TRegionObj* r = AsRegion(rgn);
  if (!DCOf(dc) || !r) return FALSE;
  TPaint p;
  // The mapped region holds a pixel once even where scaled pieces overlapped, so none is inverted
  // twice.
  p.rop2 = R2_NOT;
  FillSurfaceRegion(dc, RegionToSurface(dc, r->data), p);
  return TRUE;
}

BOOL FrameRgn(HDC dc, HRGN rgn, HBRUSH brush, int w, int h) {
  TRegionObj* r = AsRegion(rgn);
  TBrushObj* b = BrushFromHandle(brush);
  if (!DCOf(dc) || !r || !b || w <= 0 || h <= 0) return FALSE;
  // The frame is the region less the region shrunk by w and h from every side.
  TRegionData inner = r->data, tmp;
  // A region from 0 to 10 with w = 2 is shifted to 2..12 and -2..8. What it shares with both is
  // 2..8, so the frame keeps 0..2 and 8..10.
  const int dx[4] = {w, -w, 0, 0}, dy[4] = {0, 0, h, -h};
  for (int i = 0; i < 4; ++i) {
    // Starts again from the original each time, otherwise the shifts would add up.
    tmp = r->data;
    tmp.Offset(dx[i], dy[i]);
    CombineRegion(inner, inner, tmp, RGN_AND);
  }
  TRegionData frame;
  CombineRegion(frame, r->data, inner, RGN_DIFF);
  TBrushPaint bp;
  ResolveBrush(dc, b, bp, R2_COPYPEN);
  // The frame is built in logical units and mapped afterwards, so its thickness scales with the
  // DC.
  if (!bp.none) FillSurfaceRegion(dc, RegionToSurface(dc, frame), bp.paint);
  return TRUE;
}

// ---------------------------------------------------------------------------------
// Paths

BOOL BeginPath(HDC dc) {
  if (!DCOf(dc)) return FALSE;
  // From here the drawing calls that ask PathRecord collect points. Figures of an earlier path are
  // discarded, finished or not.
  dc->inPath = true;
  dc->hasPath = false;
  dc->path.clear();
  return TRUE;
}

BOOL EndPath(HDC dc) {
  // Fails unless BeginPath came first. The figures become usable by DoPath only once hasPath is
  // set.
  if (!DCOf(dc) || !dc->inPath) return FALSE;
  dc->inPath = false;
  dc->hasPath = true;
  return TRUE;
}

BOOL AbortPath(HDC dc) {
  if (!DCOf(dc)) return FALSE;
  dc->inPath = false;
  dc->hasPath = false;
  dc->path.clear();
  return TRUE;
}

// Shared by the three calls below. A finished path is used up by one of them, even if the brush or
// pen paints nothing, so a second call returns FALSE.
static BOOL DoPath(HDC dc, bool fill, bool stroke) {
  if (!DCOf(dc) || !dc->hasPath) return FALSE;
  auto figs = std::move(dc->path);
  // A vector that has been moved from is valid but its content is not specified, so it is emptied
  // explicitly.
  dc->path.clear();
  dc->hasPath = false;
  if (fill) {
    TBrushPaint bp;
    ResolveBrush(dc, dc->st.brush, bp, dc->st.rop2);
    if (!bp.none) {
      std::vector<POINT> all;
      std::vector<int> counts;
      for (auto& f : figs) {
        // Figures of one point, left by a MoveToEx that no line followed, enclose nothing.
        if (f.size() < 2) continue;
        std::vector<POINT> s = ToSurface(dc, f.data(), static_cast<int>(f.size()));
        all.insert(all.end(), s.begin(), s.end());
        counts.push_back(static_cast<int>(s.size()));
      }
      if (!counts.empty()) {
        int y0 = 0;
        std::vector<std::vector<TSpan>> rows;
        // The figures are scanned together so that the fill mode can make holes where they
        // overlap. Open figures are filled as if closed, since PolygonRows joins the last point to
        // the first.
        PolygonRows(all.data(), counts.data(), static_cast<int>(counts.size()), dc->st.polyFillMode, y0, rows);
        TRegionData r;
        RegionFromRows(r, y0, rows);
        FillSurfaceRegion(dc, r, bp.paint);
      }
    }
  }
  // Stroked after the fill so that the outline lies on top. An open figure stays open here.
  if (stroke)
    for (auto& f : figs)
      if (f.size() >= 2) StrokeSurface(dc, ToSurface(dc, f.data(), static_cast<int>(f.size())), false);
  return TRUE;
}

BOOL StrokePath(HDC dc) { return DoPath(dc, false, true); }
BOOL FillPath(HDC dc) { return DoPath(dc, true, false); }
BOOL StrokeAndFillPath(HDC dc) { return DoPath(dc, true, true); }
