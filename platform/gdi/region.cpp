// Regions as sorted y-bands of x-spans, their boolean combinations and the shapes they
// are built from.
#include "platform/gdi/gdi_internal.h"

#include <climits>
#include <cmath>

namespace gdi {

// Corners may come in either order: (10, 5, 2, 9) is stored as band 5..9 with span 2..10. A
// rectangle without width or height leaves the region empty, since the old content is cleared
// before the test.
void TRegionData::SetRect(const TRect& r0) {
  Clear();
  TRect r(std::min(r0.Left, r0.Right), std::min(r0.Top, r0.Bottom), std::max(r0.Left, r0.Right),
          std::max(r0.Top, r0.Bottom));
  if (r.Left == r.Right || r.Top == r.Bottom) return;
  spans.push_back({r.Left, r.Right});
  bands.push_back({r.Top, r.Bottom, 0, 1});
  box = r;
}

// Moving needs no rebuild: the order of bands and spans and the first/count indexes stay valid
// when everything shifts by the same amount. An empty region returns early, so its box is not
// moved away.
void TRegionData::Offset(int dx, int dy) {
  if (bands.empty()) return;
  for (auto& b : bands) {
    b.y1 += dy;
    b.y2 += dy;
  }
  for (auto& s : spans) {
    s.x1 += dx;
    s.x2 += dx;
  }
  box.Left += dx;
  box.Right += dx;
  box.Top += dy;
  box.Bottom += dy;
}

// The test for a single rectangle relies on AddBand joining equal neighbours. A square added row
// by row has collapsed into one band with one span by now and counts as simple.
int TRegionData::Complexity() const {
  if (bands.empty()) return NULLREGION;
  return (bands.size() == 1 && bands[0].count == 1) ? SIMPLEREGION : COMPLEXREGION;
}

// Binary search for the first band that ends below y, so the bands must be sorted and must not
// overlap. Bands are half open: 5..9 holds y = 8 but not y = 9. A y in a gap between bands gives
// null. The pointer refers into bands and is void once they change.
const TBand* TRegionData::FindBand(int y) const {
  auto it = std::upper_bound(bands.begin(), bands.end(), y, [](int v, const TBand& b) { return v < b.y2; });
  if (it == bands.end() || it->y1 > y) return nullptr;
  return &*it;
}

bool TRegionData::Contains(int x, int y) const {
  const TBand* b = FindBand(y);
  if (!b) return false;
  const TSpan* s = spans.data() + b->first;
  for (uint32_t i = 0; i < b->count; ++i) {
    // Spans run left to right, so the first one that starts beyond x settles the answer.
    if (x < s[i].x1) return false;
    if (x < s[i].x2) return true;
  }
  return false;
}

// Leaves the overlap test to the clip walk and notes only that a piece was handed over.
// RectInRegion puts the corners in order before it calls this.
bool TRegionData::Intersects(const TRect& r) const {
  bool hit = false;
  ForEachClipRect(*this, r, [&](const TRect&) { hit = true; });
  return hit;
}

// Appends one band at the bottom. Callers go from top to bottom and pass spans sorted by x1,
// because both merges below look only at what was added last. The box is not updated here, so
// FinishBox has to follow the last call.
void TRegionData::AddBand(int y1, int y2, const TSpan* s, size_t n) {
  if (n == 0 || y1 >= y2) return;
  // Merge touching spans so that equal areas have one form.
  size_t start = spans.size();
  for (size_t i = 0; i < n; ++i) {
    // Drops empty spans, among them the {0, 0} that the shape builders store for a blank row.
    if (s[i].x1 >= s[i].x2) continue;
    // The comparison with start keeps the merge inside this band; without it the first span could
    // lengthen the last span of the band above. {1, 4} and {4, 6} become {1, 6}.
    if (spans.size() > start && spans.back().x2 >= s[i].x1) spans.back().x2 = std::max(spans.back().x2, s[i].x2);
    else spans.push_back(s[i]);
  }
  uint32_t count = static_cast<uint32_t>(spans.size() - start);
  if (count == 0) return;
  // When the band directly above ends at y1 and has the same spans, it is lengthened and the spans
  // just appended are taken off again. Rows 0..1 and 1..2 with span {2, 8} end as one band 0..2.
  // Complexity and operator== depend on this single form.
  if (!bands.empty()) {
    TBand& last = bands.back();
    if (last.y2 == y1 && last.count == count &&
        std::equal(spans.begin() + last.first, spans.begin() + last.first + count, spans.begin() + start)) {
      last.y2 = y2;
      spans.resize(start);
      return;
    }
  }
  bands.push_back({y1, y2, static_cast<uint32_t>(start), count});
}

// The spans of a band are sorted, so its first x1 and last x2 are its extremes, and the first and
// last bands give the top and bottom.
void TRegionData::FinishBox() {
  if (bands.empty()) {
    box = TRect();
    return;
  }
  int l = INT_MAX, r = INT_MIN;
  for (const auto& b : bands) {
    l = std::min(l, spans[b.first].x1);
    r = std::max(r, spans[b.first + b.count - 1].x2);
  }
  box = TRect(l, bands.front().y1, r, bands.back().y2);
}

// Compares band by band, which is enough because equal areas are stored alike. Spans are reached
// through each side's own first index, and the counts are compared beforehand so that std::equal
// stays inside the other band.
bool TRegionData::operator==(const TRegionData& o) const {
  if (bands.size() != o.bands.size()) return false;
  for (size_t i = 0; i < bands.size(); ++i) {
    const TBand &a = bands[i], &b = o.bands[i];
    if (a.y1 != b.y1 || a.y2 != b.y2 || a.count != b.count) return false;
    if (!std::equal(spans.begin() + a.first, spans.begin() + a.first + a.count, o.spans.begin() + b.first))
      return false;
  }
  return true;
}

// Tells whether a point belongs to the result, given its membership in a and b. Outside both
// operands the answer is false in each mode, which lets CombineRegion jump over rows where neither
// has a band.
static inline bool OpIn(int mode, bool a, bool b) {
  switch (mode) {
    case RGN_AND: return a && b;
    case RGN_OR: return a || b;
    case RGN_XOR: return a != b;
    case RGN_DIFF: return a && !b;
    default: return a;
  }
}

// Sweeps both sorted lists from left to right, stopping at each edge and opening or closing an
// output span where OpIn changes. With a = {0, 10}, b = {4, 6} and RGN_DIFF the stops 0, 4, 6, 10
// give {0, 4} and {6, 10}. INT_MAX stands for a list that has run out, so real edges must stay
// below it.
static void CombineSpans(const TSpan* a, size_t na, const TSpan* b, size_t nb, int mode, std::vector<TSpan>& out) {
  out.clear();
  size_t i = 0, j = 0;
  bool inA = false, inB = false;
  int start = 0;
  for (;;) {
    int ea = i < na ? (inA ? a[i].x2 : a[i].x1) : INT_MAX;
    int eb = j < nb ? (inB ? b[j].x2 : b[j].x1) : INT_MAX;
    int e = std::min(ea, eb);
    if (e == INT_MAX) break;
    bool was = OpIn(mode, inA, inB);
    // Edges of a and b at the same x are both applied before the result is tested again, so {0, 4}
    // or {4, 8} passes through x = 4 without a break.
    if (ea == e) {
      if (inA) {
        inA = false;
        ++i;
      } else inA = true;
    }
    if (eb == e) {
      if (inB) {
        inB = false;
        ++j;
      } else inB = true;
    }
    bool now = OpIn(mode, inA, inB);
    if (!was && now) start = e;
    else if (was && !now && e > start) {
      // Needed when one input itself holds two spans that touch: the state then drops and rises at
      // the same x, and the pieces are joined here.
      if (!out.empty() && out.back().x2 == start) out.back().x2 = e;
      else out.push_back({start, e});
    }
  }
}

// Cuts the plane into horizontal strips in which neither operand changes and combines the spans of
// each strip. The result is built apart and moved into out at the end, so out may be the same
// object as a or b.
void CombineRegion(TRegionData& out, const TRegionData& a, const TRegionData& b, int mode) {
  if (mode == RGN_COPY) {
    if (&out != &a) out = a;
    return;
  }
  // Shortcuts for empty operands.
  if (a.Empty() || b.Empty()) {
    TRegionData r;
    // Nothing can be common with an empty operand, taking nothing away leaves a, and for OR and
    // XOR the operand that has content is the answer.
    if (mode == RGN_AND) r.Clear();
    else if (mode == RGN_DIFF) r = a;
    else r = a.Empty() ? b : a;
    out = std::move(r);
    return;
  }
  TRegionData r;
  r.bands.reserve(a.bands.size() + b.bands.size());
  std::vector<TSpan> tmp;
  size_t ia = 0, ib = 0;
  const size_t na = a.bands.size(), nb = b.bands.size();
  // Bands 0..10 in a and 4..6 in b make the strips 0..4, 4..6 and 6..10. Strips that come out
  // alike are joined again by AddBand.
  int y = std::min(a.bands[0].y1, b.bands[0].y1);
  while (ia < na || ib < nb) {
    while (ia < na && a.bands[ia].y2 <= y) ++ia;
    while (ib < nb && b.bands[ib].y2 <= y) ++ib;
    if (ia >= na && ib >= nb) break;
    bool actA = ia < na && a.bands[ia].y1 <= y;
    bool actB = ib < nb && b.bands[ib].y1 <= y;
    if (!actA && !actB) {
      // In a gap of both regions the sweep jumps to the nearest band start; an operand that has
      // run out does not take part.
      y = std::min(ia < na ? a.bands[ia].y1 : INT_MAX, ib < nb ? b.bands[ib].y1 : INT_MAX);
      continue;
    }
    // The strip ends at the nearest change below y: the bottom of a band in use or the top of one
    // still to come. Both lie beyond y after the skipping above, so the loop moves forward.
    int next = INT_MAX;
    if (ia < na) next = std::min(next, actA ? a.bands[ia].y2 : a.bands[ia].y1);
    if (ib < nb) next = std::min(next, actB ? b.bands[ib].y2 : b.bands[ib].y1);
    const TSpan* sa = actA ? a.spans.data() + a.bands[ia].first : nullptr;
    const TSpan* sb = actB ? b.spans.data() + b.bands[ib].first : nullptr;
    CombineSpans(sa, actA ? a.bands[ia].count : 0, sb, actB ? b.bands[ib].count : 0, mode, tmp);
    r.AddBand(y, next, tmp.data(), tmp.size());
    y = next;
  }
  r.FinishBox();
  out = std::move(r);
}

// Row i becomes the line y0 + i. Its spans must be sorted by x1; a row without spans leaves a gap.
void RegionFromRows(TRegionData& out, int y0, const std::vector<std::vector<TSpan>>& rows) {
  out.Clear();
  for (size_t i = 0; i < rows.size(); ++i)
    out.AddBand(y0 + static_cast<int>(i), y0 + static_cast<int>(i) + 1, rows[i].data(), rows[i].size());
  out.FinishBox();
}

// ---------------------------------------------------------------------------------
// Shapes

void PolygonRows(const POINT* pts, const int* counts, int polygons, int fillMode, int& y0,
                 std::vector<std::vector<TSpan>>& rows) {
  // Edges are kept with the upper end first; dir remembers whether the edge ran down (1) or up
  // (-1), which the winding rule adds up.
  struct Edge {
    double x0, y0, x1, y1;
    int dir;
  };
  std::vector<Edge> edges;
  int minY = INT_MAX, maxY = INT_MIN;
  const POINT* p = pts;
  for (int k = 0; k < polygons; ++k) {
    int n = counts[k];
    for (int i = 0; i < n; ++i) {
      // The modulo joins the last point to the first, so a figure need not repeat its start.
      POINT a = p[i], b = p[(i + 1) % n];
      minY = std::min(minY, a.Y);
      maxY = std::max(maxY, a.Y);
      // A horizontal edge counts towards the height but cannot cross the middle of a row, and it
      // would make the division below one by zero.
      if (a.Y == b.Y) continue;
      if (a.Y < b.Y) edges.push_back({double(a.X), double(a.Y), double(b.X), double(b.Y), 1});
      else edges.push_back({double(b.X), double(b.Y), double(a.X), double(a.Y), -1});
    }
    p += n;
  }
  rows.clear();
  y0 = minY;
  if (edges.empty() || minY >= maxY) return;
  rows.resize(maxY - minY);
  std::vector<std::pair<double, int>> xs;
  for (int y = minY; y < maxY; ++y) {
    // Rows are sampled at their middle. The corners are whole numbers, so a sample never passes
    // exactly through one, and a corner shared by two edges is not counted twice.
    double yc = y + 0.5;
    xs.clear();
    for (const Edge& e : edges) {
      if (yc < e.y0 || yc >= e.y1) continue;
      double x = e.x0 + (e.x1 - e.x0) * (yc - e.y0) / (e.y1 - e.y0);
      xs.push_back({x, e.dir});
    }
    std::sort(xs.begin(), xs.end());
    auto& row = rows[y - minY];
    auto push = [&](double xa, double xb) {
      // A pixel belongs to the span when its centre lies from xa up to but not including xb. From
      // 2.2 to 5.5 that gives columns 2, 3 and 4. The small constant absorbs rounding error in x.
      int a = static_cast<int>(std::ceil(xa - 0.5 - 1e-9));
      int b = static_cast<int>(std::ceil(xb - 0.5 - 1e-9));
      if (b <= a) return;
      if (!row.empty() && row.back().x2 >= a) row.back().x2 = std::max(row.back().x2, b);
      else row.push_back({a, b});
    };
    // A span opens when the count leaves zero and closes when it returns to zero, so overlapping
    // parts that run the same way stay filled. The other mode pairs the crossings, which turns a
    // doubly covered part into a hole.
    if (fillMode == WINDING) {
      int wind = 0;
      double start = 0;
      for (auto& [x, d] : xs) {
        int before = wind;
        wind += d;
        if (before == 0 && wind != 0) start = x;
        else if (before != 0 && wind == 0) push(start, x);
      }
    } else {
      for (size_t i = 0; i + 1 < xs.size(); i += 2) push(xs[i].first, xs[i + 1].first);
    }
  }
}

// Takes inclusive corners and returns one span for each row, {0, 0} for a blank one. The radii
// reach half a pixel past the outer pixel centres. A box 0..3 by 0..3 has centre 1.5 and radius 2,
// which gives {1, 3}, {0, 4}, {0, 4}, {1, 3}.
void EllipseRows(int l, int t, int r, int b, std::vector<TSpan>& rows) {
  rows.clear();
  if (r < l || b < t) return;
  rows.resize(b - t + 1);
  double cx = (l + r) / 2.0, cy = (t + b) / 2.0;
  double a = (r - l) / 2.0 + 0.5, bb = (b - t) / 2.0 + 0.5;
  for (int y = t; y <= b; ++y) {
    double dy = (y - cy) / bb;
    double q = 1.0 - dy * dy;
    if (q <= 0) {
      rows[y - t] = {0, 0};
      continue;
    }
    double hw = a * std::sqrt(q);
    int xl = static_cast<int>(std::ceil(cx - hw - 1e-9));
    if (xl < l) xl = l;
    int xr = l + r - xl;  // symmetric about the centre
    rows[y - t] = xr >= xl ? TSpan{xl, xr + 1} : TSpan{0, 0};
  }
  // Symmetric top and bottom.
  for (int i = 0, n = static_cast<int>(rows.size()); i < n / 2; ++i) rows[n - 1 - i] = rows[i];
}

// Starts from full rows and replaces the top and bottom ones by the halves of an ellipse pulled
// apart to the box's width. With l = 0, r = 9 and a 4 by 4 corner, the ellipse row {1, 3} becomes
// {1, 9}. The corners are limited to the size of the box.
void RoundRectRows(int l, int t, int r, int b, int ew, int eh, std::vector<TSpan>& rows) {
  rows.clear();
  if (r < l || b < t) return;
  int w = r - l + 1, h = b - t + 1;
  ew = std::min(std::abs(ew), w);
  eh = std::min(std::abs(eh), h);
  rows.assign(h, TSpan{l, r + 1});
  // Corners narrower or lower than two pixels have no curve to draw, so the rectangle stands.
  if (ew < 2 || eh < 2) return;
  std::vector<TSpan> e;
  EllipseRows(0, 0, ew - 1, eh - 1, e);
  int half = eh / 2;
  for (int i = 0; i < half; ++i) {
    TSpan s{l + e[i].x1, r - ew + 1 + e[i].x2};
    // A blank ellipse row must stay blank; stretched like the others it would turn into a span.
    if (e[i].x2 <= e[i].x1) s = {0, 0};
    rows[i] = s;
    TSpan sb{l + e[eh - 1 - i].x1, r - ew + 1 + e[eh - 1 - i].x2};
    if (e[eh - 1 - i].x2 <= e[eh - 1 - i].x1) sb = {0, 0};
    rows[h - 1 - i] = sb;
  }
}

}  // namespace gdi

using namespace gdi;

// ---------------------------------------------------------------------------------
// The region API

static HRGN NewRegion() {
  // Region handles made in this file start here, so each object is registered before a caller sees
  // it.
  auto* r = new TRegionObj();
  RegisterObject(r);
  return r;
}

// For shapes with one span a row. AddBand drops the blank {0, 0} rows, and equal rows join into
// one band.
static HRGN RegionFromSpanRows(int t, const std::vector<TSpan>& rows) {
  HRGN h = NewRegion();
  TRegionData& d = AsRegion(h)->data;
  for (size_t i = 0; i < rows.size(); ++i) d.AddBand(t + static_cast<int>(i), t + static_cast<int>(i) + 1, &rows[i], 1);
  d.FinishBox();
  return h;
}

HRGN CreateRectRgn(int left, int top, int right, int bottom) {
  HRGN h = NewRegion();
  AsRegion(h)->data.SetRect(TRect(left, top, right, bottom));
  return h;
}

HRGN CreateRectRgnIndirect(const RECT* rc) {
  return rc ? CreateRectRgn(rc->Left, rc->Top, rc->Right, rc->Bottom) : nullptr;
}

HRGN CreateEllipticRgn(int left, int top, int right, int bottom) {
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  std::vector<TSpan> rows;
  // The API's right and bottom lie outside the shape while EllipseRows takes inclusive corners,
  // hence the - 1. Equal edges produce no rows and so an empty region, not a null handle.
  EllipseRows(left, top, right - 1, bottom - 1, rows);
  return RegionFromSpanRows(top, rows);
}

HRGN CreateEllipticRgnIndirect(const RECT* rc) {
  return rc ? CreateEllipticRgn(rc->Left, rc->Top, rc->Right, rc->Bottom) : nullptr;
}

HRGN CreateRoundRectRgn(int left, int top, int right, int bottom, int w, int h) {
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  std::vector<TSpan> rows;
  RoundRectRows(left, top, right - 1, bottom - 1, w, h, rows);
  return RegionFromSpanRows(top, rows);
}

HRGN CreatePolyPolygonRgn(const POINT* pts, const int* counts, int polygons, int fillMode) {
  // Arguments are checked before the object is made, so a refused call leaves nothing allocated.
  if (!pts || !counts || polygons <= 0) return nullptr;
  for (int i = 0; i < polygons; ++i)
    if (counts[i] < 2) return nullptr;
  int y0 = 0;
  std::vector<std::vector<TSpan>> rows;
  PolygonRows(pts, counts, polygons, fillMode, y0, rows);
  HRGN h = NewRegion();
  RegionFromRows(AsRegion(h)->data, y0, rows);
  return h;
}

HRGN CreatePolygonRgn(const POINT* pts, int count, int fillMode) {
  return CreatePolyPolygonRgn(pts, &count, 1, fillMode);
}

HRGN ExtCreateRegion(const XFORM* xform, DWORD count, const RGNDATA* data) {
  (void)count;
  // A transform is refused. The rectangles are joined one by one, so they may overlap and come in
  // any order.
  if (!data || xform) return nullptr;
  HRGN h = NewRegion();
  TRegionData& d = AsRegion(h)->data;
  const RECT* rects = reinterpret_cast<const RECT*>(data->Buffer);
  TRegionData one;
  for (DWORD i = 0; i < data->rdh.nCount; ++i) {
    one.SetRect(rects[i]);
    CombineRegion(d, d, one, RGN_OR);
  }
  return h;
}

// dest may also be one of the sources. RGN_COPY returns before b is looked up, so b may be null
// there.
int CombineRgn(HRGN dest, HRGN a, HRGN b, int mode) {
  TRegionObj* d = AsRegion(dest);
  TRegionObj* ra = AsRegion(a);
  if (!d || !ra || mode < RGN_AND || mode > RGN_COPY) return ERROR;
  if (mode == RGN_COPY) {
    if (d != ra) d->data = ra->data;
    return d->data.Complexity();
  }
  TRegionObj* rb = AsRegion(b);
  if (!rb) return ERROR;
  CombineRegion(d->data, ra->data, rb->data, mode);
  return d->data.Complexity();
}

int OffsetRgn(HRGN rgn, int dx, int dy) {
  TRegionObj* r = AsRegion(rgn);
  if (!r) return ERROR;
  r->data.Offset(dx, dy);
  return r->data.Complexity();
}

BOOL PtInRegion(HRGN rgn, int x, int y) {
  TRegionObj* r = AsRegion(rgn);
  return r && r->data.Contains(x, y);
}

BOOL RectInRegion(HRGN rgn, const RECT* rc) {
  TRegionObj* r = AsRegion(rgn);
  if (!r || !rc) return FALSE;
  TRect n(std::min(rc->Left, rc->Right), std::min(rc->Top, rc->Bottom), std::max(rc->Left, rc->Right),
          std::max(rc->Top, rc->Bottom));
  return r->data.Intersects(n);
}

BOOL EqualRgn(HRGN a, HRGN b) {
  TRegionObj* ra = AsRegion(a);
  TRegionObj* rb = AsRegion(b);
  return ra && rb && ra->data == rb->data;
}

int GetRgnBox(HRGN rgn, RECT* rc) {
  TRegionObj* r = AsRegion(rgn);
  if (!r || !rc) return ERROR;
  *rc = r->data.box;
  return r->data.Complexity();
}

BOOL SetRectRgn(HRGN rgn, int left, int top, int right, int bottom) {
  TRegionObj* r = AsRegion(rgn);
  if (!r) return FALSE;
  r->data.SetRect(TRect(left, top, right, bottom));
  return TRUE;
}

// Lists the rectangles from top to bottom and, within a band, from left to right, the order in
// which the region stores them.
std::vector<RECT> GetRegionRects(HRGN rgn) {
  std::vector<RECT> out;
  TRegionObj* r = AsRegion(rgn);
  if (!r) return out;
  for (const auto& b : r->data.bands)
    for (uint32_t i = 0; i < b.count; ++i) {
      const TSpan& s = r->data.spans[b.first + i];
      out.push_back(TRect(s.x1, b.y1, s.x2, b.y2));
    }
  return out;
}

DWORD GetRegionData(HRGN rgn, DWORD size, RGNDATA* data) {
  TRegionObj* r = AsRegion(rgn);
  if (!r) return 0;
  std::vector<RECT> rects = GetRegionRects(rgn);
  DWORD need = static_cast<DWORD>(sizeof(RGNDATAHEADER) + rects.size() * sizeof(RECT));
  // With no buffer or a size of 0 the call only reports the bytes needed, the header plus one RECT
  // for each rectangle. A buffer that is too small is left untouched and gives 0.
  if (!data || size == 0) return need;
  if (size < need) return 0;
  data->rdh.dwSize = sizeof(RGNDATAHEADER);
  data->rdh.iType = RDH_RECTANGLES;
  data->rdh.nCount = static_cast<DWORD>(rects.size());
  data->rdh.nRgnSize = static_cast<DWORD>(rects.size() * sizeof(RECT));
  data->rdh.rcBound = r->data.box;
  if (!rects.empty()) std::memcpy(data->Buffer, rects.data(), rects.size() * sizeof(RECT));
  return need;
}
