// Bitmaps, DIBs and blits with raster operations, transparent and alpha blends.
#include "platform/gdi/gdi_internal.h"

#include <climits>
#include <cmath>

namespace gdi {

// Evaluates any of the 256 ternary raster operations on 32 pixels' worth of bits: bit i
// of the code is the result for pattern, source and destination bits (i>>2, i>>1, i)&1.
static inline uint32_t Rop3Generic(uint8_t rop, uint32_t p, uint32_t s, uint32_t d) {
  // Each set bit of the code adds the pixels bits whose pattern, source and destination match that
  // bit's index; the eight cases are disjoint, so ORing them gives the whole truth table. With
  // 0xCC, bits 2, 3, 6 and 7 are set, exactly those with i & 2, so the result is s.
  uint32_t r = 0;
  for (int i = 0; i < 8; ++i)
    if (rop & (1u << i)) r |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
  return r;
}

// Compares the table's entries for source 1 with those for source 0; when they agree, the source
// has no influence. For 0xF0 both sides are 0x30, so no source is needed; for 0xCC they are 0x33
// and 0.
static inline bool RopUsesSource(uint8_t r) { return ((r >> 2) & 0x33) != (r & 0x33); }
// The high nibble holds the results for pattern 1 and the low one those for pattern 0. 0xF0 gives
// 0xF against 0, so it needs a brush; 0xCC gives 0xC twice.
static inline bool RopUsesPattern(uint8_t r) { return ((r >> 4) & 0x0F) != (r & 0x0F); }

// An operand passed as null reads as 0, which is harmless because the operation was found not to
// depend on it. Alpha is set afterwards, since the operation runs on all 32 bits: XOR of two
// opaque pixels would leave alpha 0.
template <class F>
static inline void RopLoop(uint32_t* d, const uint32_t* s, const uint32_t* p, int n, F f) {
  for (int i = 0; i < n; ++i) d[i] = f(p ? p[i] : 0, s ? s[i] : 0, d[i]) | 0xFF000000u;
}

// d = rop(p, s, d) over n pixels. SRCCOPY keeps the source's alpha unless forceOpaque.
static void RopRow(uint8_t rop, uint32_t* d, const uint32_t* s, const uint32_t* p, int n, bool forceOpaque) {
  // The listed codes are shortcuts for common operations and must give what Rop3Generic gives for
  // the same code; the rest go there through the default.
  switch (rop) {
    case 0xCC:
      if (forceOpaque)
        for (int i = 0; i < n; ++i) d[i] = s[i] | 0xFF000000u;
      else std::memcpy(d, s, static_cast<size_t>(n) * 4);
      return;
    // The destination stays as it is, its alpha included, unlike the looped operations, which make
    // it opaque.
    case 0xAA: return;
    case 0xEE: RopLoop(d, s, p, n, [](uint32_t, uint32_t S, uint32_t D) { return S | D; }); return;
    case 0x88: RopLoop(d, s, p, n, [](uint32_t, uint32_t S, uint32_t D) { return S & D; }); return;
    case 0x66: RopLoop(d, s, p, n, [](uint32_t, uint32_t S, uint32_t D) { return S ^ D; }); return;
    case 0x44: RopLoop(d, s, p, n, [](uint32_t, uint32_t S, uint32_t D) { return S & ~D; }); return;
    case 0x33: RopLoop(d, s, p, n, [](uint32_t, uint32_t S, uint32_t) { return ~S; }); return;
    case 0x11: RopLoop(d, s, p, n, [](uint32_t, uint32_t S, uint32_t D) { return ~(S | D); }); return;
    case 0xC0: RopLoop(d, s, p, n, [](uint32_t P, uint32_t S, uint32_t) { return P & S; }); return;
    case 0xBB: RopLoop(d, s, p, n, [](uint32_t, uint32_t S, uint32_t D) { return ~S | D; }); return;
    case 0xF0: RopLoop(d, s, p, n, [](uint32_t P, uint32_t, uint32_t) { return P; }); return;
    case 0xFB: RopLoop(d, s, p, n, [](uint32_t P, uint32_t S, uint32_t D) { return P | ~S | D; }); return;
    case 0x5A: RopLoop(d, s, p, n, [](uint32_t P, uint32_t, uint32_t D) { return P ^ D; }); return;
    case 0x55: RopLoop(d, s, p, n, [](uint32_t, uint32_t, uint32_t D) { return ~D; }); return;
    case 0x00: std::fill_n(d, n, 0xFF000000u); return;
    case 0xFF: std::fill_n(d, n, 0xFFFFFFFFu); return;
    // The source selects bit by bit: where S is 1 the two XORs with P cancel and D remains, where
    // S is 0 the result is P.
    case 0xB8: RopLoop(d, s, p, n, [](uint32_t P, uint32_t S, uint32_t D) { return ((D ^ P) & S) ^ P; }); return;
    // The reverse choice to 0xB8: P where the source is 1, D where it is 0.
    case 0xE2: RopLoop(d, s, p, n, [](uint32_t P, uint32_t S, uint32_t D) { return ((P ^ D) & S) ^ D; }); return;
    default: RopLoop(d, s, p, n, [rop](uint32_t P, uint32_t S, uint32_t D) { return Rop3Generic(rop, P, S, D); });
  }
}

// Source pixels converted for the destination: colour to monochrome by the source's
// background colour, monochrome to colour by the destination's text and background colours.
struct TSourceConv {
  enum { None, ToMono, FromMono } kind = None;
  // srcBk holds colour bits only, because Convert compares it without alpha; fg and bg are
  // complete pixels that Convert returns as they are.
  uint32_t srcBk = 0, fg = 0, bg = 0;
};

// The two directions take their colours from different DCs: colour to monochrome reads the
// source's background, monochrome to colour the destination's text and background. Surfaces of the
// same kind need no conversion.
static TSourceConv MakeConv(HDC dest, HDC src) {
  TSourceConv c;
  bool dm = TargetMono(dest), sm = TargetMono(src);
  if (dm && !sm) {
    c.kind = TSourceConv::ToMono;
    c.srcBk = PixelOfColor(src->st.bkColor) & 0xFFFFFF;
  } else if (sm && !dm) {
    c.kind = TSourceConv::FromMono;
    c.fg = PixelOfColor(dest->st.textColor);
    c.bg = PixelOfColor(dest->st.bkColor);
  }
  return c;
}

static inline uint32_t Convert(const TSourceConv& c, uint32_t s) {
  // Going to monochrome, only an exact match with the background becomes white and every other
  // colour black. Coming from monochrome, white becomes the background colour and black the text
  // colour.
  switch (c.kind) {
    case TSourceConv::ToMono: return (s & 0xFFFFFF) == c.srcBk ? 0xFFFFFFFFu : 0xFF000000u;
    case TSourceConv::FromMono: return (s & 0xFFFFFF) ? c.bg : c.fg;
    default: return s;
  }
}

// Maps n destination pixels onto a source run of m pixels (mirrored when flip).
static void BuildMap(std::vector<int>& map, int n, int src0, int m, bool flip) {
  map.resize(static_cast<size_t>(std::max(n, 0)));
  for (int i = 0; i < n; ++i) {
    // Samples at pixel centres: j = floor((i + 1/2) * m / n), in 64 bits so that the product
    // cannot overflow. Four source pixels on two destination ones give 1 and 3; two on four give
    // 0, 0, 1, 1; equal sizes give j = i. j stays within 0 .. m-1.
    int j = static_cast<int>(((2 * static_cast<int64_t>(i) + 1) * m) / (2 * static_cast<int64_t>(n)));
    if (flip) j = m - 1 - j;
    map[i] = src0 + j;
  }
}

// The maps are indexed from dst's left and top edge, not by surface coordinate. Their entries may
// lie outside the source surface, so whoever reads through them must check the range first.
struct TBlitGeom {
  TRect dst;                    // surface coordinates of the destination
  std::vector<int> xmap, ymap;  // source surface coordinates per destination column/row
};

// Logical destination and source rectangles to surface rectangles and maps. A negative
// size runs the other way from its corner: the run covers x+w+1 .. x, mirrored.
static bool Geometry(HDC dest, int x, int y, int w, int h, HDC src, int xs, int ys, int ws, int hs, TBlitGeom& g) {
  // The signs are noted before the sizes are made positive, since they are needed again for
  // mirroring. With x = 10 and w = -3, x becomes 8 and w 3, covering columns 8 to 10.
  bool ndx = w < 0, ndy = h < 0, nsx = ws < 0, nsy = hs < 0;
  if (ndx) {
    x += w + 1;
    w = -w;
  }
  if (ndy) {
    y += h + 1;
    h = -h;
  }
  if (nsx) {
    xs += ws + 1;
    ws = -ws;
  }
  if (nsy) {
    ys += hs + 1;
    hs = -hs;
  }
  bool fdx = false, fdy = false;
  g.dst = LRectToSurface(dest, TRect(x, y, x + w, y + h), &fdx, &fdy);
  // False means there is nothing to draw, not an error: the callers then report success.
  if (g.dst.Width() <= 0 || g.dst.Height() <= 0) return false;
  // Without a source both maps stay empty, and no caller may index them.
  if (!src) return true;
  bool fsx = false, fsy = false;
  TRect s = LRectToSurface(src, TRect(xs, ys, xs + ws, ys + hs), &fsx, &fsy);
  if (s.Width() <= 0 || s.Height() <= 0) return false;
  // A run is mirrored by a negative size or by its DC's mapping, and two mirrorings cancel. The
  // inequalities are exclusive ors over all four flags, so the map is flipped only when their
  // number is odd.
  BuildMap(g.xmap, g.dst.Width(), s.Left, s.Width(), (fdx != ndx) != (fsx != nsx));
  BuildMap(g.ymap, g.dst.Height(), s.Top, s.Height(), (fdy != ndy) != (fsy != nsy));
  return true;
}

}  // namespace gdi

using namespace gdi;

namespace {

// Common path of the plain blits. False means a bad DC, a missing source that the operation needs,
// or no memory for the snapshot; an empty area or a DC without a surface counts as success.
bool BlitCore(HDC dest, int x, int y, int w, int h, HDC src, int xs, int ys, int ws, int hs, DWORD rop) {
  if (!DCOf(dest)) return false;
  // The ternary code sits in bits 16 to 23: SRCCOPY, 0x00CC0020, gives 0xCC.
  uint8_t r = static_cast<uint8_t>((rop >> 16) & 0xFF);
  // Decided before the source is looked at, so that an operation such as PATCOPY accepts a null
  // source DC.
  bool useS = RopUsesSource(r), useP = RopUsesPattern(r);
  if (useS && !DCOf(src)) return false;
  TSurface* dt = Target(dest);
  TSurface* st = useS ? Target(src) : nullptr;
  if (!dt || (useS && !st)) return true;
  TBlitGeom g;
  if (!Geometry(dest, x, y, w, h, useS ? src : nullptr, xs, ys, ws, hs, g)) return true;
  TBrushPaint bp;
  if (useP) {
    ResolveBrush(dest, dest->st.brush, bp, R2_COPYPEN);
    if (bp.none) {  // a null brush is black in raster operations
      bp.none = false;
      bp.paint.pat = nullptr;
      bp.paint.color = 0xFF000000u;
    }
  }
  TSourceConv conv = useS ? MakeConv(dest, src) : TSourceConv();
  bool forceOpaque = dest->kind == TDCKind::Surface || TargetMono(dest);
  // A blit within one surface reads a snapshot of the source so that overlaps come out right.
  TSurface snap;
  const TSurface* sp = st;
  // Without the snapshot, rows already written would be read again as source when the areas
  // overlap. Only the rows that the map reaches are copied, clamped to the surface, but at full
  // width so that xmap stays valid for the copy.
  if (useS && st == dt) {
    int minx = INT_MAX, maxx = INT_MIN, miny = INT_MAX, maxy = INT_MIN;
    for (int v : g.xmap) {
      minx = std::min(minx, v);
      maxx = std::max(maxx, v);
    }
    for (int v : g.ymap) {
      miny = std::min(miny, v);
      maxy = std::max(maxy, v);
    }
    if (!AllocSurface(snap, st->width, st->height, false, 0)) return false;
    for (int yy = std::max(miny, 0); yy <= std::min(maxy, st->height - 1); ++yy)
      std::memcpy(snap.Row(yy), st->Row(yy), static_cast<size_t>(st->width) * 4);
    sp = &snap;
  }
  std::vector<uint32_t> sbuf, pbuf;
  // True when neighbouring destination columns read neighbouring source columns, unscaled and
  // unmirrored; such a row can be used in place instead of being gathered into sbuf.
  bool identityX = true;
  if (useS)
    for (size_t i = 1; i < g.xmap.size() && identityX; ++i) identityX = g.xmap[i] == g.xmap[i - 1] + 1;
  ForEachClipRect(EffClip(dest), g.dst, [&](const TRect& c) {
    int n = c.Width();
    // The buffers are sized for one row of the current clip rectangle and reused for each of its
    // rows.
    sbuf.resize(static_cast<size_t>(n));
    pbuf.resize(static_cast<size_t>(n));
    for (int yy = c.Top; yy < c.Bottom; ++yy) {
      // From here on, column indices count from c.Left; the maps count from g.dst.Left, hence the
      // offset c.Left - g.dst.Left in every lookup.
      uint32_t* drow = dt->Row(yy) + c.Left;
      const uint32_t* srow = nullptr;
      int x0 = 0, x1 = n;  // the part whose source lies inside the source surface
      if (useS) {
        int sy = g.ymap[yy - g.dst.Top];
        // A destination row whose source lies outside the surface is left as it was.
        if (sy < 0 || sy >= sp->height) continue;
        const uint32_t* base = sp->Row(sy);
        while (x0 < n && (g.xmap[c.Left - g.dst.Left + x0] < 0 || g.xmap[c.Left - g.dst.Left + x0] >= sp->width)) ++x0;
        // The map runs in one direction, so columns outside the source can lie only at its two
        // ends, and trimming from both sides finds them all. For an unscaled map that starts at -2
        // over 5 columns, x0 becomes 2 and x1 stays 5 if the source is wide enough.
        while (x1 > x0 &&
               (g.xmap[c.Left - g.dst.Left + x1 - 1] < 0 || g.xmap[c.Left - g.dst.Left + x1 - 1] >= sp->width))
          --x1;
        if (x0 >= x1) continue;
        // Conversion changes pixel values, so even an unscaled row must go through sbuf when the
        // two surfaces differ in kind.
        if (identityX && conv.kind == TSourceConv::None) {
          srow = base + g.xmap[c.Left - g.dst.Left];
        } else {
          for (int i = x0; i < x1; ++i) {
            int sx = g.xmap[c.Left - g.dst.Left + i];
            sbuf[i] = Convert(conv, (sx >= 0 && sx < sp->width) ? base[sx] : 0xFF000000u);
          }
          srow = sbuf.data();
        }
      }
      const uint32_t* prow = nullptr;
      if (useP) {
        if (bp.paint.pat) {
          // The buffer still holds the previous row's brush pixels, so it is cleared before each
          // fill.
          std::fill(pbuf.begin(), pbuf.end(), 0u);
          TPaint pp = bp.paint;
          // The buffer must receive the brush's own pixels; the raster operation is applied only
          // afterwards, by RopRow.
          pp.rop2 = R2_COPYPEN;
          pp.patMask = nullptr;
          // FillRow is given surface columns, so the pointer is moved back by c.Left to make
          // column c.Left land in pbuf[0].
          FillRow(pbuf.data() - c.Left, c.Left, c.Right, yy, pp);
        } else {
          std::fill(pbuf.begin(), pbuf.end(), bp.paint.color);
        }
        prow = pbuf.data();
      }
      RopRow(r, drow + x0, srow ? srow + x0 : nullptr, prow ? prow + x0 : nullptr, x1 - x0, forceOpaque);
      // The operation works on 32-bit pixels even for a monochrome target, so the results are
      // reduced to its two values afterwards.
      if (TargetMono(dest))
        for (int i = x0; i < x1; ++i) drow[i] = ToMono(drow[i]);
    }
  });
  FreeSurface(snap);
  return true;
}

}  // namespace

BOOL BitBlt(HDC dest, int x, int y, int w, int h, HDC src, int xSrc, int ySrc, DWORD rop) {
  // Both sides get the same logical size, yet the blit can still scale if the two DCs map logical
  // units differently.
  return BlitCore(dest, x, y, w, h, src, xSrc, ySrc, w, h, rop);
}

BOOL StretchBlt(HDC dest, int x, int y, int w, int h, HDC src, int xSrc, int ySrc, int wSrc, int hSrc, DWORD rop) {
  // Source and destination sizes carry their own signs: w = 10 with wSrc = -10 mirrors the picture
  // horizontally.
  return BlitCore(dest, x, y, w, h, src, xSrc, ySrc, wSrc, hSrc, rop);
}

BOOL PatBlt(HDC dc, int x, int y, int w, int h, DWORD rop) {
  uint8_t r = static_cast<uint8_t>((rop >> 16) & 0xFF);
  // There is no source DC to read, so SRCCOPY is refused while PATCOPY, code 0xF0, passes.
  if (RopUsesSource(r)) return FALSE;
  return BlitCore(dc, x, y, w, h, nullptr, 0, 0, w, h, rop);
}

BOOL MaskBlt(HDC dest, int x, int y, int w, int h, HDC src, int xs, int ys, HBITMAP mask, int xm, int ym, DWORD rop) {
  TBitmapObj* m = AsBitmap(mask);
  // Without a mask the foreground operation applies everywhere; BlitCore reads only bits 16 to 23,
  // so the background code in the high byte has no effect.
  if (!m) return BlitCore(dest, x, y, w, h, src, xs, ys, w, h, rop);
  if (!DCOf(dest) || !DCOf(src)) return FALSE;
  // Foreground operation where the mask is 1, background where it is 0: blit both into a
  // copy and pick per pixel.
  TSurface* dt = Target(dest);
  if (!dt) return TRUE;
  // MAKEROP4 keeps the background ROP3 code in the high byte.
  DWORD fore = rop & 0x00FFFFFF, back = (rop >> 8) & 0x00FF0000;
  TRect d = LRectToSurface(dest, TRect(x, y, x + w, y + h));
  // Only what lies on the surface is kept: the rectangle a caller gives may be far larger,
  // and so may its area be than an int.
  TRect c(std::max(d.Left, 0), std::max(d.Top, 0), std::min(d.Right, dt->width), std::min(d.Bottom, dt->height));
  if (c.Width() <= 0 || c.Height() <= 0) return TRUE;
  const size_t cw = static_cast<size_t>(c.Width());
  // Index into the saved copies, which hold the visible rectangle c row by row.
  auto at = [&](int xx, int yy) { return static_cast<size_t>(yy - c.Top) * cw + static_cast<size_t>(xx - c.Left); };
  std::vector<uint32_t> saved(cw * static_cast<size_t>(c.Height()));
  for (int yy = c.Top; yy < c.Bottom; ++yy)
    for (int xx = c.Left; xx < c.Right; ++xx) saved[at(xx, yy)] = dt->Row(yy)[xx];
  // Drawn on the real surface, so that clipping, mapping and colour conversion work as in a plain
  // blit; the result is then lifted off.
  BlitCore(dest, x, y, w, h, src, xs, ys, w, h, fore);
  std::vector<uint32_t> foreRes(saved.size());
  for (int yy = c.Top; yy < c.Bottom; ++yy)
    for (int xx = c.Left; xx < c.Right; ++xx) {
      foreRes[at(xx, yy)] = dt->Row(yy)[xx];
      // The original pixels go back before the second pass. Otherwise a background operation that
      // reads the destination, or a source on this same surface, would see the foreground's
      // result.
      dt->Row(yy)[xx] = saved[at(xx, yy)];
    }
  BlitCore(dest, x, y, w, h, src, xs, ys, w, h, back);
  for (int yy = c.Top; yy < c.Bottom; ++yy)
    for (int xx = c.Left; xx < c.Right; ++xx) {
      // The mask's offsets count from the whole rectangle's corner.
      const int64_t mx = int64_t(xm) + xx - d.Left, my = int64_t(ym) + yy - d.Top;
      // Pixels beyond the mask's edges count as 0 and keep the background result.
      bool bit = mx >= 0 && my >= 0 && mx < m->surf.width && my < m->surf.height &&
                 (m->surf.Row(static_cast<int>(my))[mx] & 0xFFFFFF);
      // The surface already holds the background result, so only foreground pixels are copied.
      // Pixels that clipping excluded were changed by neither pass and come out as they were.
      if (bit) dt->Row(yy)[xx] = foreRes[at(xx, yy)];
    }
  return TRUE;
}

BOOL TransparentBlt(HDC dest, int x, int y, int w, int h, HDC src, int xs, int ys, int ws, int hs, UINT transparent) {
  // Negative sizes are refused here, so mirroring can come only from the mappings of the DCs.
  if (!DCOf(dest) || !DCOf(src) || w < 0 || h < 0 || ws < 0 || hs < 0) return FALSE;
  TSurface* dt = Target(dest);
  TSurface* st = Target(src);
  if (!dt || !st) return TRUE;
  TBlitGeom g;
  if (!Geometry(dest, x, y, w, h, src, xs, ys, ws, hs, g)) return TRUE;
  // Alpha is dropped from the key and from each source pixel, so the match is on colour alone.
  uint32_t key = PixelOfColor(transparent) & 0xFFFFFF;
  TSourceConv conv = MakeConv(dest, src);
  ForEachClipRect(EffClip(dest), g.dst, [&](const TRect& c) {
    for (int yy = c.Top; yy < c.Bottom; ++yy) {
      int sy = g.ymap[yy - g.dst.Top];
      if (sy < 0 || sy >= st->height) continue;
      const uint32_t* srow = st->Row(sy);
      uint32_t* drow = dt->Row(yy);
      for (int xx = c.Left; xx < c.Right; ++xx) {
        int sx = g.xmap[xx - g.dst.Left];
        if (sx < 0 || sx >= st->width) continue;
        uint32_t s = srow[sx];
        // Tested on the source pixel before conversion: the key names a colour of the source, not
        // one the destination would show.
        if ((s & 0xFFFFFF) == key) continue;
        drow[xx] = Convert(conv, s) | 0xFF000000u;
      }
    }
  });
  return TRUE;
}

BOOL AlphaBlend(HDC dest, int x, int y, int w, int h, HDC src, int xs, int ys, int ws, int hs, BLENDFUNCTION bf) {
  if (!DCOf(dest) || !DCOf(src) || w < 0 || h < 0 || ws < 0 || hs < 0) return FALSE;
  if (bf.BlendOp != AC_SRC_OVER) return FALSE;
  TSurface* dt = Target(dest);
  TSurface* st = Target(src);
  if (!dt || !st) return TRUE;
  TBlitGeom g;
  // Geometry also fills the maps that the bounds check below reads; an empty area returns success
  // before that check.
  if (!Geometry(dest, x, y, w, h, src, xs, ys, ws, hs, g)) return TRUE;
  // The source must lie inside its bitmap, as the platform requires.
  for (int v : g.xmap)
    if (v < 0 || v >= st->width) return FALSE;
  for (int v : g.ymap)
    if (v < 0 || v >= st->height) return FALSE;
  const uint32_t sca = bf.SourceConstantAlpha;
  const bool perPixel = (bf.AlphaFormat & AC_SRC_ALPHA) != 0;
  ForEachClipRect(EffClip(dest), g.dst, [&](const TRect& c) {
    for (int yy = c.Top; yy < c.Bottom; ++yy) {
      const uint32_t* srow = st->Row(g.ymap[yy - g.dst.Top]);
      uint32_t* drow = dt->Row(yy);
      for (int xx = c.Left; xx < c.Right; ++xx) {
        uint32_t s = srow[g.xmap[xx - g.dst.Left]], d = drow[xx];
        uint32_t out = 0;
        if (perPixel) {
          // Premultiplied source: every channel scaled by the constant alpha first.
          uint32_t sa = ((s >> 24) * sca + 127) / 255;
          uint32_t inv = 255 - sa;
          for (int sh = 0; sh < 32; sh += 8) {
            uint32_t sc = (((s >> sh) & 0xFF) * sca + 127) / 255;
            uint32_t dc = (d >> sh) & 0xFF;
            // Adding 127 rounds the division by 255 to nearest. With constant alpha 255, source
            // alpha 128 and red 64 over red 200: inv is 127, the destination adds (200 * 127 +
            // 127) / 255 = 100, and the result is 164. The cap catches sources whose channels
            // exceed their alpha.
            uint32_t v = std::min<uint32_t>(255, sc + (dc * inv + 127) / 255);
            out |= v << sh;
          }
        } else {
          uint32_t inv = 255 - sca;
          for (int sh = 0; sh < 32; sh += 8) {
            // The weights sca and inv add up to 255, so no cap is needed. With sca = 128, 200 over
            // 100 gives (25600 + 12700 + 127) / 255 = 150.
            uint32_t v = (((s >> sh) & 0xFF) * sca + ((d >> sh) & 0xFF) * inv + 127) / 255;
            out |= v << sh;
          }
        }
        // The loops blend the alpha byte like a colour channel; a bitmap keeps that value, while a
        // window-type surface is always made opaque.
        drow[xx] = dest->kind == TDCKind::Surface ? (out | 0xFF000000u) : out;
      }
    }
  });
  return TRUE;
}

// ---------------------------------------------------------------------------------
// Bitmaps

HBITMAP CreateCompatibleBitmap(HDC dc, int w, int h) {
  if (w < 0 || h < 0) return nullptr;
  // As on the platform: zero size gives a 1x1 monochrome bitmap, and a memory DC that
  // still holds its default monochrome bitmap makes monochrome bitmaps.
  if (w == 0 || h == 0) return NewBitmap(1, 1, 1);
  // A DC that is not valid, null included, leads to a 32-bit bitmap.
  bool mono = DCOf(dc) && TargetMono(dc);
  return NewBitmap(w, h, mono ? 1 : 32);
}

static void ReadMonoRows(TSurface& s, const uint8_t* bits, int rowBytes) {
  for (int y = 0; y < s.height; ++y) {
    const uint8_t* src = bits + static_cast<size_t>(y) * rowBytes;
    uint32_t* row = s.Row(y);
    // The leftmost pixel is the highest bit of its byte, and 1 is white. Pixel 10 is read from
    // byte 1 with mask 0x20.
    for (int x = 0; x < s.width; ++x) row[x] = (src[x >> 3] & (0x80 >> (x & 7))) ? 0xFFFFFFFFu : 0xFF000000u;
  }
}

HBITMAP CreateBitmap(int w, int h, UINT planes, UINT bpp, const void* bits) {
  if (w < 0 || h < 0 || planes != 1) return nullptr;
  if (w == 0 || h == 0) return NewBitmap(1, 1, 1);
  if (bpp == 1) {
    TBitmapObj* b = NewBitmap(w, h, 1);
    // Rows of device-dependent bits are padded to 16-bit words, not to the 32 bits of a DIB: 17
    // pixels take 4 bytes.
    if (b && bits) ReadMonoRows(b->surf, static_cast<const uint8_t*>(bits), ((w + 15) / 16) * 2);
    return b;
  }
  TBitmapObj* b = NewBitmap(w, h, 32);
  if (b && bits) {
    const auto* src = static_cast<const uint8_t*>(bits);
    if (bpp == 32) {
      for (int y = 0; y < h; ++y)
        std::memcpy(b->surf.Row(y), src + static_cast<size_t>(y) * w * 4, static_cast<size_t>(w) * 4);
    } else if (bpp == 24) {
      // Word padding again: 3 pixels are 9 bytes, stored as 10.
      int rb = ((w * 3 + 1) / 2) * 2;
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          const uint8_t* p = src + static_cast<size_t>(y) * rb + x * 3;
          // The bytes come as blue, green, red; alpha is set because the input has none.
          b->surf.Row(y)[x] = 0xFF000000u | (p[2] << 16) | (p[1] << 8) | p[0];
        }
    }
  }
  return b;
}

HBITMAP CreateBitmapIndirect(const BITMAP* bm) {
  if (!bm) return nullptr;
  // bmWidthBytes is not passed on: CreateBitmap works out the row length from width and depth, so
  // the bits must be packed that way.
  return CreateBitmap(bm->bmWidth, bm->bmHeight, bm->bmPlanes, bm->bmBitsPixel, bm->bmBits);
}

HBITMAP CreateDIBSection(HDC, const BITMAPINFO* bmi, UINT, void** bits, HANDLE, DWORD) {
  // Cleared first, so that each failure below leaves the caller with a null pointer.
  if (bits) *bits = nullptr;
  if (!bmi) return nullptr;
  const BITMAPINFOHEADER& h = bmi->bmiHeader;
  if (h.biBitCount != 32 || (h.biCompression != BI_RGB && h.biCompression != BI_BITFIELDS) || h.biWidth <= 0 ||
      h.biHeight == 0)
    return nullptr;
  auto* b = new TBitmapObj();
  b->dib = true;
  // A positive height means the first row in memory is the bottom one, a negative height the top
  // one; the surface is laid out to match.
  b->bottomUp = h.biHeight > 0;
  if (!AllocSurface(b->surf, h.biWidth, DibRows(h.biHeight), b->bottomUp, 0)) {
    delete b;
    return nullptr;
  }
  // Registered only once the memory exists, so the failure path above can simply delete the
  // object.
  RegisterObject(b);
  // The caller gets the surface's own memory, not a copy: what it writes there is what later blits
  // read.
  if (bits) *bits = b->surf.memory;
  return b;
}

// ---------------------------------------------------------------------------------
// DIB conversion

namespace gdi {

// DIB rows are padded to 32 bits: 3 pixels at 24 bpp are 72 bits, stored in 12 bytes. The product
// is taken in 64 bits.
int DibRowBytes(int w, int bpp) { return static_cast<int>(((int64_t(w) * bpp + 31) / 32) * 4); }

// A palette for writing a bitmap at 1, 4 or 8 bpp: its colours when they fit, else a
// 6x6x6 cube with greys (nearest colour).
void BuildPalette(const TSurface& s, int bpp, bool mono, std::vector<uint32_t>& pal) {
  pal.clear();
  size_t maxN = size_t(1) << bpp;
  if (mono || bpp == 1) {
    // Black must be entry 0 and white entry 1, because EncodeDibRows sets a 1 bpp bit for any
    // non-zero index.
    pal = {0xFF000000u, 0xFFFFFFFFu};
    return;
  }
  std::vector<uint32_t> seen;
  // Collecting stops at one colour more than the palette can hold, which is enough to know that
  // the colours do not fit and bounds the linear search.
  for (int y = 0; y < s.height && seen.size() <= maxN; ++y)
    for (int x = 0; x < s.width; ++x) {
      uint32_t p = s.Row(y)[x] | 0xFF000000u;
      if (std::find(seen.begin(), seen.end(), p) == seen.end()) {
        seen.push_back(p);
        if (seen.size() > maxN) break;
      }
    }
  if (seen.size() <= maxN) {
    // Entries are in order of first appearance and may be fewer than maxN; GetDIBits fills the
    // rest of the table with black.
    pal = seen;
    return;
  }
  if (bpp == 4) {
    static const uint32_t vga[16] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
                                     0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
    for (uint32_t c : vga) pal.push_back(0xFF000000u | c);
    return;
  }
  // Six levels per channel in steps of 51 span 0 to 255 and take 216 of the 256 entries.
  for (int r = 0; r < 6; ++r)
    for (int g = 0; g < 6; ++g)
      for (int b = 0; b < 6; ++b) pal.push_back(0xFF000000u | (r * 51 << 16) | (g * 51 << 8) | (b * 51));
  for (int i = 0; pal.size() < 256; ++i) pal.push_back(0xFF000000u | (i * 0x0B0B0B));
}

int NearestIndex(const std::vector<uint32_t>& pal, uint32_t p) {
  int best = 0, bestD = INT_MAX;
  for (size_t i = 0; i < pal.size(); ++i) {
    int dr = static_cast<int>((pal[i] >> 16) & 0xFF) - static_cast<int>((p >> 16) & 0xFF);
    int dg = static_cast<int>((pal[i] >> 8) & 0xFF) - static_cast<int>((p >> 8) & 0xFF);
    int db = static_cast<int>(pal[i] & 0xFF) - static_cast<int>(p & 0xFF);
    int d = dr * dr + dg * dg + db * db;
    // The strict comparison keeps the first of equally near entries; an exact match ends the
    // search at once. An empty palette yields 0.
    if (d < bestD) {
      bestD = d;
      best = static_cast<int>(i);
      if (d == 0) break;
    }
  }
  return best;
}

// Encodes bitmap rows [start, start+lines) of DIB order into bits.
void EncodeDibRows(const TSurface& s, int bpp, bool bottomUp, int start, int lines, const std::vector<uint32_t>& pal,
                   uint8_t* bits) {
  int rb = DibRowBytes(s.width, bpp);
  for (int i = 0; i < lines; ++i) {
    int di = start + i;
    // DIB row 0 is the bottom row of bottom-up bits: in a surface 10 rows high it is y = 9.
    int y = bottomUp ? s.height - 1 - di : di;
    uint8_t* dst = bits + static_cast<size_t>(i) * rb;
    // Clears the padding, and also the pixels, which the 1 and 4 bpp cases only OR in. Rows
    // outside the surface stay zero.
    std::memset(dst, 0, static_cast<size_t>(rb));
    if (y < 0 || y >= s.height) continue;
    const uint32_t* row = s.Row(y);
    for (int x = 0; x < s.width; ++x) {
      uint32_t p = row[x];
      switch (bpp) {
        case 1:
          if (NearestIndex(pal, p)) dst[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
          break;
        // The left pixel of each pair goes into the high nibble.
        case 4: dst[x >> 1] |= static_cast<uint8_t>(NearestIndex(pal, p) << ((x & 1) ? 0 : 4)); break;
        case 8: dst[x] = static_cast<uint8_t>(NearestIndex(pal, p)); break;
        case 16: {
          // Five bits per channel, the top bit unused, low byte first. Red 255, green 128, blue 0
          // become 31, 16, 0, that is 0x7E00.
          uint16_t v =
              static_cast<uint16_t>((((p >> 19) & 0x1F) << 10) | (((p >> 11) & 0x1F) << 5) | ((p >> 3) & 0x1F));
          dst[x * 2] = static_cast<uint8_t>(v);
          dst[x * 2 + 1] = static_cast<uint8_t>(v >> 8);
          break;
        }
        case 24:
          dst[x * 3] = static_cast<uint8_t>(p);
          dst[x * 3 + 1] = static_cast<uint8_t>(p >> 8);
          dst[x * 3 + 2] = static_cast<uint8_t>(p >> 16);
          break;
        case 32: std::memcpy(dst + x * 4, &p, 4); break;
      }
    }
  }
}

}  // namespace gdi

int GetDIBits(HDC, HBITMAP bmp, UINT start, UINT lines, void* bits, BITMAPINFO* bmi, UINT) {
  TBitmapObj* b = AsBitmap(bmp);
  if (!b || !bmi) return 0;
  BITMAPINFOHEADER& h = bmi->bmiHeader;
  if (!bits) {
    // A null bits pointer only asks for the format: with a bit count of 0 the header is filled in,
    // otherwise just the image size for the depth asked for.
    if (h.biBitCount == 0) {
      h.biWidth = b->surf.width;
      h.biHeight = b->surf.height;
      h.biPlanes = 1;
      h.biBitCount = static_cast<WORD>(b->bpp == 1 ? 1 : 32);
      h.biCompression = BI_RGB;
      h.biSizeImage = static_cast<DWORD>(DibRowBytes(b->surf.width, h.biBitCount) * b->surf.height);
      h.biClrUsed = 0;
      return b->surf.height;
    }
    h.biSizeImage = static_cast<DWORD>(DibRowBytes(b->surf.width, h.biBitCount) * b->surf.height);
    return b->surf.height;
  }
  int bpp = h.biBitCount;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return 0;
  // EncodeDibRows writes rows of the bitmap's own width, so the header must say so and the
  // caller's buffer must have room for them.
  if (h.biWidth != b->surf.width) h.biWidth = b->surf.width;
  bool bottomUp = h.biHeight >= 0;
  if (h.biHeight == 0) h.biHeight = b->surf.height;
  int hh = b->surf.height;
  if (static_cast<int>(start) >= hh) return 0;
  int n = std::min<int>(static_cast<int>(lines), hh - static_cast<int>(start));
  std::vector<uint32_t> pal;
  if (bpp <= 8) {
    BuildPalette(b->surf, bpp, b->bpp == 1, pal);
    RGBQUAD* cols = bmi->bmiColors;
    // The full table is written, so bmi needs room for 2, 16 or 256 colours after its header, even
    // when the bitmap uses fewer.
    for (size_t i = 0; i < (size_t(1) << bpp); ++i) {
      uint32_t p = i < pal.size() ? pal[i] : 0;
      cols[i] = RGBQUAD{static_cast<BYTE>(p), static_cast<BYTE>(p >> 8), static_cast<BYTE>(p >> 16), 0};
    }
    h.biClrUsed = 0;
  }
  h.biCompression = BI_RGB;
  h.biSizeImage = static_cast<DWORD>(DibRowBytes(b->surf.width, bpp) * hh);
  EncodeDibRows(b->surf, bpp, bottomUp, static_cast<int>(start), n, pal, static_cast<uint8_t*>(bits));
  return n;
}

static int ColorCount(const BITMAPINFOHEADER& h) {
  // With BI_BITFIELDS the header is followed by three channel masks in place of colours.
  if (h.biCompression == BI_BITFIELDS) return 3;
  if (h.biBitCount > 8) return 0;
  // A biClrUsed of 0 stands for the full table, 16 entries at 4 bpp.
  return h.biClrUsed ? static_cast<int>(h.biClrUsed) : 1 << h.biBitCount;
}

static TBitmapObj* DecodeFromInfo(const BITMAPINFO* bmi, const void* bits) {
  if (!bmi || !bits) return nullptr;
  const BITMAPINFOHEADER& h = bmi->bmiHeader;
  // The header may leave the image size 0, in which case it is worked out from the padded row
  // length and the number of rows. The bitmap returned is a new one that the caller must delete.
  size_t size =
      h.biSizeImage ? h.biSizeImage : static_cast<size_t>(DibRowBytes(h.biWidth, h.biBitCount)) * DibRows(h.biHeight);
  return DecodeDib(h, bmi->bmiColors, ColorCount(h), static_cast<const uint8_t*>(bits), size);
}

int SetDIBits(HDC, HBITMAP bmp, UINT start, UINT lines, const void* bits, const BITMAPINFO* bmi, UINT) {
  TBitmapObj* b = AsBitmap(bmp);
  TBitmapObj* src = DecodeFromInfo(bmi, bits);
  if (!b || !src) {
    // The decoded bitmap is temporary, so it is deleted on the failure path too when only the
    // target was bad.
    if (src) DeleteObject(src);
    return 0;
  }
  bool bottomUp = bmi->bmiHeader.biHeight > 0;
  int hh = src->surf.height, n = 0;
  for (int i = static_cast<int>(start); i < static_cast<int>(start + lines) && i < hh; ++i, ++n) {
    // Row i counts in DIB order on both sides, so bottom-up bitmaps of different heights align at
    // the bottom: with 4 source and 6 target rows, i = 0 copies row 3 to row 5.
    int sy = bottomUp ? hh - 1 - i : i;
    int dy = bottomUp ? b->surf.height - 1 - i : i;
    if (dy < 0 || dy >= b->surf.height) continue;
    // Only the common width is written; further columns of a wider target keep their pixels.
    int w = std::min(src->surf.width, b->surf.width);
    for (int x = 0; x < w; ++x) {
      uint32_t p = src->surf.Row(sy)[x];
      b->surf.Row(dy)[x] = b->bpp == 1 ? ToMono(p) : p;
    }
  }
  DeleteObject(src);
  return n;
}

int StretchDIBits(HDC dc, int xd, int yd, int wd, int hd, int xs, int ys, int ws, int hs, const void* bits,
                  const BITMAPINFO* bmi, UINT, DWORD rop) {
  TBitmapObj* src = DecodeFromInfo(bmi, bits);
  if (!src || !DCOf(dc)) {
    if (src) DeleteObject(src);
    return 0;
  }
  // The bits become a bitmap in a temporary DC, so that scaling, mirroring and raster operations
  // are StretchBlt's.
  HDC mem = CreateCompatibleDC(dc);
  SelectObject(mem, src);
  // DIB source coordinates count from the bottom row for bottom-up bits.
  int sy = bmi->bmiHeader.biHeight > 0 ? src->surf.height - ys - hs : ys;
  StretchBlt(dc, xd, yd, wd, hd, mem, xs, sy, ws, hs, rop);
  // The DC goes first, because the bitmap is still selected into it.
  DeleteDC(mem);
  DeleteObject(src);
  return hs;
}

int SetDIBitsToDevice(HDC dc, int xd, int yd, DWORD w, DWORD h, int xs, int ys, UINT, UINT lines, const void* bits,
                      const BITMAPINFO* bmi, UINT usage) {
  (void)lines;
  return StretchDIBits(dc, xd, yd, static_cast<int>(w), static_cast<int>(h), xs, ys, static_cast<int>(w),
                       static_cast<int>(h), bits, bmi, usage, SRCCOPY)
             ? static_cast<int>(h)
             : 0;
}

HBITMAP CreateDIBitmap(HDC dc, const BITMAPINFOHEADER* header, DWORD init, const void* bits, const BITMAPINFO* bmi,
                       UINT usage) {
  if (!header) return nullptr;
  // The DC, not the header's bit count, decides whether the bitmap is monochrome; SetDIBits
  // converts the pixels to suit.
  HBITMAP b = CreateCompatibleBitmap(dc ? dc : nullptr, header->biWidth, DibRows(header->biHeight));
  if (b && (init & CBM_INIT) && bits && bmi)
    SetDIBits(dc, b, 0, static_cast<UINT>(DibRows(bmi->bmiHeader.biHeight)), bits, bmi, usage);
  return b;
}

LONG GetBitmapBits(HBITMAP bmp, LONG size, void* bits) {
  TBitmapObj* b = AsBitmap(bmp);
  if (!b) return 0;
  int rb = b->bpp == 1 ? ((b->surf.width + 15) / 16) * 2 : b->surf.width * 4;
  LONG total = rb * b->surf.height;
  // A null buffer asks for the size needed.
  if (!bits) return total;
  auto* out = static_cast<uint8_t*>(bits);
  LONG n = 0;
  // Only whole rows are copied: at 32 bpp and width 10 a row is 40 bytes, so a buffer of 100
  // receives 2 rows and the result is 80.
  for (int y = 0; y < b->surf.height && n + rb <= size; ++y, n += rb) {
    if (b->bpp == 1) {
      // Cleared first, since the loop only sets the bits of white pixels.
      std::memset(out + n, 0, static_cast<size_t>(rb));
      for (int x = 0; x < b->surf.width; ++x)
        if (b->surf.Row(y)[x] & 0xFFFFFF) out[n + (x >> 3)] |= static_cast<uint8_t>(0x80 >> (x & 7));
    } else {
      std::memcpy(out + n, b->surf.Row(y), static_cast<size_t>(rb));
    }
  }
  return n;
}

LONG SetBitmapBits(HBITMAP bmp, DWORD size, const void* bits) {
  TBitmapObj* b = AsBitmap(bmp);
  if (!b || !bits) return 0;
  int rb = b->bpp == 1 ? ((b->surf.width + 15) / 16) * 2 : b->surf.width * 4;
  const auto* in = static_cast<const uint8_t*>(bits);
  LONG n = 0;
  // Expects the row layout GetBitmapBits writes; a last partial row is ignored and the rows not
  // reached keep their pixels.
  for (int y = 0; y < b->surf.height && static_cast<DWORD>(n + rb) <= size; ++y, n += rb) {
    if (b->bpp == 1) {
      for (int x = 0; x < b->surf.width; ++x)
        b->surf.Row(y)[x] = (in[n + (x >> 3)] & (0x80 >> (x & 7))) ? 0xFFFFFFFFu : 0xFF000000u;
    } else {
      std::memcpy(b->surf.Row(y), in + n, static_cast<size_t>(rb));
    }
  }
  return n;
}

BOOL GetBitmapDimensionEx(HBITMAP bmp, SIZE* size) {
  if (!AsBitmap(bmp) || !size) return FALSE;
  *size = SIZE{0, 0};
  return TRUE;
}

// Shared by the whole process and null until set; LoadBitmapA then finds no resource bitmaps and
// returns null.
static TBitmapResourceLoader gLoader = nullptr;
void SetBitmapResourceLoader(TBitmapResourceLoader loader) { gLoader = loader; }

HBITMAP LoadBitmapA(HINSTANCE inst, LPCSTR name) {
  // Without an instance, a name that is really a small integer selects a system bitmap; everything
  // else goes to the loader.
  if (!inst && IS_INTRESOURCE(name)) return CreateSystemBitmap(static_cast<int>(reinterpret_cast<uintptr_t>(name)));
  return gLoader ? gLoader(inst, name) : nullptr;
}
