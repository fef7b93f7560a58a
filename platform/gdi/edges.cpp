// Three-dimensional edges, frame controls and the system bitmaps, in the classic look
// with the system colours.
#include "platform/gdi/gdi_internal.h"

#include <cmath>

using namespace gdi;

namespace {

// Base of nearly all drawing here: the rectangle is in logical coordinates and LRectToSurface maps
// it only after the emptiness test. An empty or inverted rectangle paints nothing, so callers may
// shrink one past zero without checking. On a monochrome target the pixel value is converted
// first.
void Fill(HDC dc, const TRect& r, COLORREF c) {
  if (r.Right <= r.Left || r.Bottom <= r.Top) return;
  TPaint p;
  p.color = PixelOfColor(c);
  if (TargetMono(dc)) p.color = ToMono(p.color);
  FillSurfaceRect(dc, LRectToSurface(dc, r), p);
}

void Pixel(HDC dc, int x, int y, COLORREF c) { Fill(dc, TRect(x, y, x + 1, y + 1), c); }

COLORREF Sys(int i) { return GetSysColor(i); }

// One ring of an edge: the bottom and right lines own the corners they share with the
// top and left ones.
void EdgeRing(HDC dc, TRect& r, COLORREF tl, COLORREF br, UINT sides) {
  // With all four sides on (0,0)-(10,10), the bottom line covers x 0 to 9 at y 9 and the right
  // line y 0 to 9 at x 9, while the top and left stop at 8. If the right or bottom side is off,
  // the top or left line runs the full length instead.
  if (sides & BF_BOTTOM) Fill(dc, TRect(r.Left, r.Bottom - 1, r.Right, r.Bottom), br);
  if (sides & BF_RIGHT) Fill(dc, TRect(r.Right - 1, r.Top, r.Right, r.Bottom), br);
  if (sides & BF_TOP) Fill(dc, TRect(r.Left, r.Top, r.Right - ((sides & BF_RIGHT) ? 1 : 0), r.Top + 1), tl);
  if (sides & BF_LEFT) Fill(dc, TRect(r.Left, r.Top, r.Left + 1, r.Bottom - ((sides & BF_BOTTOM) ? 1 : 0)), tl);
  // Only the sides that were drawn are taken off, and r is the caller's rectangle, so a second
  // call draws its ring directly inside the first.
  if (sides & BF_LEFT) ++r.Left;
  if (sides & BF_TOP) ++r.Top;
  if (sides & BF_RIGHT) --r.Right;
  if (sides & BF_BOTTOM) --r.Bottom;
}

// Steps one pixel in x and y at a time, so the line is always at 45 degrees and n, the shorter
// side, sets its length. In a rectangle that is not square it leaves the starting corner and ends
// before the opposite one.
void DiagonalEdge(HDC dc, TRect& r, UINT edge, UINT flags) {
  // A line across the rectangle between the corners the flags name; raised edges light
  // their top-left facing side.
  int w = r.Width(), h = r.Height(), n = std::min(w, h);
  if (n <= 0) return;
  bool raised = edge & (BDR_RAISEDOUTER | BDR_RAISEDINNER);
  // The BF_DIAGONAL_END constants are BF_DIAGONAL plus two side bits. Masking with BF_RECT keeps
  // just the side bits, which is why BF_DIAGONAL is subtracted from the constants compared below.
  UINT end = flags & BF_RECT;
  COLORREF c1 = raised ? Sys(COLOR_3DDKSHADOW) : Sys(COLOR_BTNHIGHLIGHT);
  COLORREF c2 = raised ? Sys(COLOR_BTNSHADOW) : Sys(COLOR_3DLIGHT);
  for (int i = 0; i < n; ++i) {
    int x, y;
    // This case starts at the bottom left and climbs to the top right. The final else, from top
    // left to bottom right, also takes each combination of side bits not named before it.
    if (end == BF_DIAGONAL_ENDTOPRIGHT - BF_DIAGONAL) {
      x = r.Left + i;
      y = r.Bottom - 1 - i;
    } else if (end == BF_DIAGONAL_ENDTOPLEFT - BF_DIAGONAL) {
      x = r.Right - 1 - i;
      y = r.Bottom - 1 - i;
    } else if (end == BF_DIAGONAL_ENDBOTTOMLEFT - BF_DIAGONAL) {
      x = r.Right - 1 - i;
      y = r.Top + i;
    } else {
      x = r.Left + i;
      y = r.Top + i;
    }
    Pixel(dc, x, y, c1);
    // The second colour is a companion pixel to the left of the line, drawn only when the edge has
    // both an inner and an outer part.
    if (edge & BDR_INNER && edge & BDR_OUTER) Pixel(dc, x - 1, y, c2);
  }
  if (flags & BF_MIDDLE) {
    // The triangle behind the line is left to the caller's background.
  }
}

// The classic tick mark inside a check box of side s at (x, y).
void CheckMark(HDC dc, int x, int y, int s, COLORREF c) {
  static const int kRows[7] = {5, 6, 7, 6, 5, 4, 3};  // top row of each 3-pixel column
  // The tick is laid out on a 13-unit grid and scaled by f. At s = 13 the columns start at x + 3
  // to x + 9, and the lowest one, i = 2, covers rows 7 to 9.
  double f = s / 13.0;
  for (int i = 0; i < 7; ++i) {
    // The right edge of one column is computed exactly like the left edge of the next, so rounding
    // leaves no gaps between them when enlarged.
    int x0 = x + static_cast<int>(std::lround((3 + i) * f));
    int x1 = x + static_cast<int>(std::lround((4 + i) * f));
    int y0 = y + static_cast<int>(std::lround((kRows[i]) * f));
    int y1 = y + static_cast<int>(std::lround((kRows[i] + 3) * f));
    // The minimums keep small ticks solid. At s = 6 the column i = 1 has both edges rounded to 2
    // and would vanish without the forced width of one pixel; the height never falls below three.
    Fill(dc, TRect(x0, y0, std::max(x1, x0 + 1), std::max(y1, y0 + 3)), c);
  }
}

// Largest square that fits, centred. An odd spare pixel goes to the right or bottom: 20 wide by 13
// high gives a side of 13 with 3 pixels to its left and 4 to its right.
TRect Square(const TRect& r) {
  int s = std::min(r.Width(), r.Height());
  int x = r.Left + (r.Width() - s) / 2, y = r.Top + (r.Height() - s) / 2;
  return TRect(x, y, x + s, y + s);
}

// 50% dither of two colours fixed to the DC's device grid.
void Dither(HDC dc, const TRect& r, COLORREF a, COLORREF b) {
  // The four entries are a 2x2 tile read row by row, a b over b a, which makes the checkerboard.
  uint32_t pat[4] = {PixelOfColor(a), PixelOfColor(b), PixelOfColor(b), PixelOfColor(a)};
  TPaint p;
  p.pat = pat;
  p.patW = p.patH = 2;
  // Anchoring the tile to the DC origin and not to r keeps the pattern continuous across areas
  // filled separately.
  p.patOx = dc->origin.X;
  p.patOy = dc->origin.Y;
  FillSurfaceRect(dc, LRectToSurface(dc, r), p);
}

void DrawCheckBox(HDC dc, const TRect& rc, UINT state) {
  TRect box = Square(rc);
  if (state & DFCS_MONO) {
    Fill(dc, box, Sys(COLOR_WINDOWFRAME));
    TRect in(box.Left + 1, box.Top + 1, box.Right - 1, box.Bottom - 1);
    Fill(dc, in, Sys(COLOR_WINDOW));
  } else if (state & DFCS_FLAT) {
    Fill(dc, box, Sys(COLOR_BTNSHADOW));
    Fill(dc, TRect(box.Left + 1, box.Top + 1, box.Right - 1, box.Bottom - 1), Sys(COLOR_WINDOW));
  } else {
    TRect r = box;
    // BF_ADJUST shrinks r by both rings of the sunken edge, so the fill below stays inside the
    // border: a 13-pixel box leaves an interior of 9 by 9.
    DrawEdge(dc, &r, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    bool face = (state & (DFCS_PUSHED | DFCS_INACTIVE)) != 0;
    bool third = (state & DFCS_BUTTON3STATE) && (state & DFCS_CHECKED);
    // The checked three-state box takes the dither ahead of the pushed or inactive face colour.
    if (third) Dither(dc, r, Sys(COLOR_BTNHIGHLIGHT), Sys(COLOR_BTNFACE));
    else Fill(dc, r, face ? Sys(COLOR_BTNFACE) : Sys(COLOR_WINDOW));
  }
  if (state & DFCS_CHECKED) {
    COLORREF c = (state & DFCS_INACTIVE)       ? Sys(COLOR_BTNSHADOW)
                 : (state & DFCS_BUTTON3STATE) ? Sys(COLOR_BTNSHADOW)
                                               : Sys(COLOR_WINDOWTEXT);
    // The mark is placed from the whole box, not the interior, because the grid in CheckMark
    // already includes the border. At 13 pixels it covers columns and rows 3 to 9, within the
    // interior of 2 to 10.
    CheckMark(dc, box.Left, box.Top, box.Width(), c);
  }
}

// Builds the button from three nested ellipses held as rows of half-open spans relative to the
// box. The space between two ellipses becomes a border ring and the innermost one in use becomes
// the body. Outside the mask case the corners of the box are not painted, so the background shows
// there.
void DrawRadio(HDC dc, const TRect& rc, UINT state) {
  TRect box = Square(rc);
  int s = box.Width();
  if (s <= 0) return;
  if (state & DFCS_BUTTONRADIOMASK) {
    Fill(dc, box, RGB(255, 255, 255));
  }
  std::vector<TSpan> outer, mid, inner;
  EllipseRows(0, 0, s - 1, s - 1, outer);
  EllipseRows(1, 1, s - 2, s - 2, mid);
  EllipseRows(2, 2, s - 3, s - 3, inner);
  bool mask = state & DFCS_BUTTONRADIOMASK;
  bool mono = state & (DFCS_MONO | DFCS_FLAT);
  double c = (s - 1) / 2.0;
  // Paints the pixels of o that in does not cover. Each span list counts rows from the top of its
  // own ellipse, so oy and iy bring both to box coordinates before they are compared.
  auto ring = [&](const std::vector<TSpan>& o, int oy, const std::vector<TSpan>& in, int iy, COLORREF tl, COLORREF br) {
    for (size_t row = 0; row < o.size(); ++row) {
      int y = oy + static_cast<int>(row);
      for (int x = o[row].x1; x < o[row].x2; ++x) {
        int ir = y - iy;
        bool inside = ir >= 0 && ir < static_cast<int>(in.size()) && x >= in[ir].x1 && x < in[ir].x2;
        if (inside) continue;
        // Splits the ring along the diagonal from bottom left to top right. With s = 13, c is 6:
        // pixel (2,9) gives -1 and takes the top-left colour, while (3,9) gives 0 and takes the
        // bottom-right one.
        bool upper = (x - c) + (y - c) < 0;
        Pixel(dc, box.Left + x, box.Top + y, upper ? tl : br);
      }
    }
  };
  if (mask) {
    // An empty inner list excludes nothing, so the ring becomes the full disc, black on the white
    // square laid down above. The mask ends here, without body or dot.
    ring(outer, 0, std::vector<TSpan>(), 0, 0, 0);
    for (size_t row = 0; row < mid.size(); ++row)
      Fill(dc,
           TRect(box.Left + mid[row].x1, box.Top + 1 + static_cast<int>(row), box.Left + mid[row].x2,
                 box.Top + 2 + static_cast<int>(row)),
           0);
    return;
  }
  if (mono) {
    ring(outer, 0, mid, 1, Sys(COLOR_WINDOWFRAME), Sys(COLOR_WINDOWFRAME));
  } else {
    ring(outer, 0, mid, 1, Sys(COLOR_BTNSHADOW), Sys(COLOR_BTNHIGHLIGHT));
    ring(mid, 1, inner, 2, Sys(COLOR_3DDKSHADOW), Sys(COLOR_3DLIGHT));
  }
  bool face = (state & (DFCS_PUSHED | DFCS_INACTIVE)) != 0;
  // The mono and flat looks have one ring, so their body is the middle ellipse starting at row 1.
  // The shaded look has two rings and its body starts at row 2.
  const std::vector<TSpan>& body = mono ? mid : inner;
  int by = mono ? 1 : 2;
  for (size_t row = 0; row < body.size(); ++row)
    Fill(dc,
         TRect(box.Left + body[row].x1, box.Top + by + static_cast<int>(row), box.Left + body[row].x2,
               box.Top + by + 1 + static_cast<int>(row)),
         face ? Sys(COLOR_BTNFACE) : Sys(COLOR_WINDOW));
  if (state & DFCS_CHECKED) {
    // The dot is a third of the box but at least 2 pixels: a box of 13 gives d = 4, starting 4
    // pixels in from the left and top.
    int d = std::max(2, s / 3);
    int x0 = box.Left + (s - d) / 2, y0 = box.Top + (s - d) / 2;
    std::vector<TSpan> dot;
    EllipseRows(0, 0, d - 1, d - 1, dot);
    COLORREF col = (state & DFCS_INACTIVE) ? Sys(COLOR_BTNSHADOW) : Sys(COLOR_WINDOWTEXT);
    for (size_t row = 0; row < dot.size(); ++row)
      Fill(dc, TRect(x0 + dot[row].x1, y0 + static_cast<int>(row), x0 + dot[row].x2, y0 + 1 + static_cast<int>(row)),
           col);
  }
}

enum TDir { dUp, dDown, dLeft, dRight };

// Draws a solid triangle as lines that shrink by two pixels each, from the base at i = 0 to the
// tip. dx and dy move the result after it has been centred in r.
void Arrow(HDC dc, const TRect& r, TDir dir, COLORREF c, int dx = 0, int dy = 0) {
  int s = std::min(r.Width(), r.Height());
  int base = std::max(1, (s * 7) / 16);
  // An odd base is what lets the tip end in a single pixel. A 16-pixel square gives 7 and so lines
  // of 7, 5, 3 and 1; a 14-pixel one gives 6, lowered to 5.
  if (!(base & 1)) --base;
  int rows = (base + 1) / 2;
  bool vertical = dir == dUp || dir == dDown;
  // The triangle is base pixels across its direction and rows pixels along it, so the two extents
  // swap between vertical and horizontal arrows.
  int cx = r.Left + (r.Width() - (vertical ? base : rows)) / 2 + dx;
  int cy = r.Top + (r.Height() - (vertical ? rows : base)) / 2 + dy;
  for (int i = 0; i < rows; ++i) {
    int len = base - 2 * i;
    switch (dir) {
      case dDown: Fill(dc, TRect(cx + i, cy + i, cx + i + len, cy + i + 1), c); break;
      case dUp: Fill(dc, TRect(cx + i, cy + rows - 1 - i, cx + i + len, cy + rows - i), c); break;
      case dRight: Fill(dc, TRect(cx + i, cy + i, cx + i + 1, cy + i + len), c); break;
      case dLeft: Fill(dc, TRect(cx + rows - 1 - i, cy + i, cx + rows - i, cy + i + len), c); break;
    }
  }
}

// A glyph that is drawn twice when disabled: highlight below right, shadow on top.
template <class G>
void Glyph(UINT state, COLORREF normal, G g) {
  if (state & DFCS_INACTIVE) {
    // The highlight has to come first: the two copies overlap, and the shadow drawn last must stay
    // whole. The second argument is the offset in pixels that g adds to its position.
    g(Sys(COLOR_BTNHIGHLIGHT), 1);
    g(Sys(COLOR_BTNSHADOW), 0);
  } else {
    g(normal, 0);
  }
}

// Paints the border and face of a button and returns the area left inside the border. Mono is
// tested before flat, and flat before pushed. The scroll argument matters only for a pushed
// button, which then gets a single flat line instead of the two sunken rings.
TRect ButtonFace(HDC dc, const TRect& rc, UINT state, bool scroll) {
  TRect r = rc;
  if (state & DFCS_MONO) {
    Fill(dc, r, Sys(COLOR_WINDOWFRAME));
    r = TRect(r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1);
    if (!(state & DFCS_TRANSPARENT)) Fill(dc, r, Sys(COLOR_BTNFACE));
    return r;
  }
  if (state & DFCS_FLAT) {
    // Flat: one shadow line around the face, pushed or not.
    UINT f = BF_RECT | BF_FLAT | BF_ADJUST | ((state & DFCS_TRANSPARENT) ? 0 : BF_MIDDLE);
    DrawEdge(dc, &r, BDR_SUNKENOUTER, f);
    return r;
  }
  // Without BF_MIDDLE DrawEdge paints only the rings, so a transparent button keeps what was
  // already inside.
  UINT mid = (state & DFCS_TRANSPARENT) ? 0 : BF_MIDDLE;
  if (state & DFCS_PUSHED) {
    if (scroll) DrawEdge(dc, &r, BDR_SUNKENOUTER, BF_RECT | BF_FLAT | BF_ADJUST | mid);
    else DrawEdge(dc, &r, EDGE_SUNKEN, BF_RECT | BF_ADJUST | mid);
  } else {
    DrawEdge(dc, &r, EDGE_RAISED, BF_RECT | BF_SOFT | BF_ADJUST | mid);
  }
  return r;
}

void SizeGrip(HDC dc, const TRect& rc, UINT state) {
  if (!(state & DFCS_TRANSPARENT)) Fill(dc, rc, Sys(COLOR_BTNFACE));
  int s = std::min(rc.Width(), rc.Height());
  bool leftGrip = state & DFCS_SCROLLSIZEGRIPRIGHT;
  // Diagonal stripes: highlight, shadow, shadow, face, repeated from the corner.
  for (int d = 1; d < s; ++d) {
    // s - d is both the length of the stripe and its distance from the corner. Lengths 1 and 2 are
    // shadow, 3 is skipped and 4 is highlight, then the cycle repeats. CLR_INVALID only marks the
    // skipped stripe, where the background stays visible.
    int k = (s - d) % 4;
    COLORREF c = k == 0 ? Sys(COLOR_BTNHIGHLIGHT) : (k == 1 || k == 2) ? Sys(COLOR_BTNSHADOW) : CLR_INVALID;
    if (c == CLR_INVALID) continue;
    for (int i = 0; i < s - d; ++i) {
      // Each stripe runs from the side edge down to the bottom edge; the left grip is the mirror
      // image in x.
      int x = leftGrip ? rc.Left + i : rc.Right - 1 - i;
      int y = rc.Bottom - 1 - (s - d - 1 - i);
      Pixel(dc, x, y, c);
    }
  }
}

void CaptionGlyph(HDC dc, const TRect& r, UINT kind, COLORREF c, int off) {
  int s = std::min(r.Width(), r.Height());
  int x = r.Left + (r.Width() - s) / 2 + off, y = r.Top + (r.Height() - s) / 2 + off;
  // For a 16-pixel square m is 4 and e is 12, so the glyphs are laid out from 4 up to 12 in both
  // directions.
  int m = std::max(2, s / 4), e = s - m;  // glyph box inside the face
  // The low four bits select the glyph; state flags such as DFCS_PUSHED lie above them and must
  // not take part in the choice.
  switch (kind & 0xF) {
    case DFCS_CAPTIONCLOSE:
      for (int i = 0; i < e - m; ++i) {
        Fill(dc, TRect(x + m + i, y + m + i, x + m + i + 2, y + m + i + 1), c);
        Fill(dc, TRect(x + e - 2 - i, y + m + i, x + e - i, y + m + i + 1), c);
      }
      break;
    case DFCS_CAPTIONMIN: Fill(dc, TRect(x + m, y + e - 2, x + e - 1, y + e), c); break;
    case DFCS_CAPTIONMAX:
      Fill(dc, TRect(x + m, y + m, x + e, y + m + 2), c);
      Fill(dc, TRect(x + m, y + m, x + m + 1, y + e), c);
      Fill(dc, TRect(x + e - 1, y + m, x + e, y + e), c);
      Fill(dc, TRect(x + m, y + e - 1, x + e, y + e), c);
      break;
    case DFCS_CAPTIONRESTORE: {
      // Each of the two windows is two thirds of the glyph box: with m = 4 and e = 12, h is 5.
      int h = (e - m) * 2 / 3;
      auto box = [&](int bx, int by) {
        Fill(dc, TRect(bx, by, bx + h, by + 2), c);
        Fill(dc, TRect(bx, by, bx + 1, by + h), c);
        Fill(dc, TRect(bx + h - 1, by, bx + h, by + h), c);
        Fill(dc, TRect(bx, by + h - 1, bx + h, by + h), c);
      };
      box(x + e - h, y + m);
      // Order matters here: the back window is drawn first, then the front window's area is
      // cleared to the face colour, so the lines behind it do not show through the front outline.
      Fill(dc, TRect(x + m, y + e - h, x + m + h, y + e), Sys(COLOR_BTNFACE));
      box(x + m, y + e - h);
      break;
    }
    default: {  // help: a question mark
      int cx = x + s / 2;
      Fill(dc, TRect(cx - 2, y + m, cx + 2, y + m + 1), c);
      Fill(dc, TRect(cx + 2, y + m + 1, cx + 3, y + m + 3), c);
      Fill(dc, TRect(cx, y + m + 3, cx + 2, y + m + 4), c);
      // The stem stops short of the dot. At s = 16 it fills row 8, row 9 stays empty and the dot
      // is in row 10.
      Fill(dc, TRect(cx, y + m + 4, cx + 1, y + e - 3), c);
      Fill(dc, TRect(cx, y + e - 2, cx + 1, y + e - 1), c);
      break;
    }
  }
}

}  // namespace

// Draws up to two nested rings and an optional middle on a copy of the rectangle; *rc changes only
// with BF_ADJUST. A raised edge with both rings on all sides turns (0,0)-(20,20) into
// (2,2)-(18,18).
BOOL DrawEdge(HDC dc, RECT* rc, UINT edge, UINT flags) {
  if (!DCOf(dc) || !rc) return FALSE;
  TRect r = *rc;
  if (flags & BF_DIAGONAL) {
    DiagonalEdge(dc, r, edge, flags);
    return TRUE;
  }
  UINT sides = flags & BF_RECT;
  COLORREF oTL = 0, oBR = 0, iTL = 0, iBR = 0;
  bool hasOuter = edge & BDR_OUTER, hasInner = edge & BDR_INNER;
  if (flags & BF_MONO) {
    oTL = oBR = Sys(COLOR_WINDOWFRAME);
    iTL = iBR = Sys(COLOR_WINDOW);
  } else if (flags & BF_FLAT) {
    oTL = oBR = Sys(COLOR_BTNSHADOW);
    iTL = iBR = Sys(COLOR_BTNFACE);
  } else {
    // BF_SOFT exchanges the top-left colours of the outer and inner rings and leaves the
    // bottom-right ones alone. If an edge names both raised and sunken for the same ring, the
    // sunken colours win because they are assigned later.
    bool soft = flags & BF_SOFT;
    if (edge & BDR_RAISEDOUTER) {
      oTL = soft ? Sys(COLOR_BTNHIGHLIGHT) : Sys(COLOR_3DLIGHT);
      oBR = Sys(COLOR_3DDKSHADOW);
    }
    if (edge & BDR_SUNKENOUTER) {
      oTL = soft ? Sys(COLOR_3DDKSHADOW) : Sys(COLOR_BTNSHADOW);
      oBR = Sys(COLOR_BTNHIGHLIGHT);
    }
    if (edge & BDR_RAISEDINNER) {
      iTL = soft ? Sys(COLOR_3DLIGHT) : Sys(COLOR_BTNHIGHLIGHT);
      iBR = Sys(COLOR_BTNSHADOW);
    }
    if (edge & BDR_SUNKENINNER) {
      iTL = soft ? Sys(COLOR_BTNSHADOW) : Sys(COLOR_3DDKSHADOW);
      iBR = Sys(COLOR_3DLIGHT);
    }
  }
  // The outer ring must be drawn first, since it shrinks r for the inner one. With no outer part
  // the inner ring sits on the rectangle's own border.
  if (hasOuter) EdgeRing(dc, r, oTL, oBR, sides);
  if (hasInner) EdgeRing(dc, r, iTL, iBR, sides);
  // Fills what the rings left over; on a side that was not requested the fill reaches the original
  // border.
  if (flags & BF_MIDDLE) Fill(dc, r, (flags & BF_MONO) ? Sys(COLOR_WINDOW) : Sys(COLOR_BTNFACE));
  if (flags & BF_ADJUST) *rc = r;
  return TRUE;
}

BOOL DrawFrameControl(HDC dc, RECT* rc, UINT type, UINT state) {
  if (!DCOf(dc) || !rc) return FALSE;
  TRect r = *rc;
  switch (type) {
    case DFC_BUTTON: {
      // Radio bits are tested first, then push. What remains is a check box, as DFCS_BUTTONCHECK
      // is zero and has no bit to test; three-state boxes go the same way.
      if (state & (DFCS_BUTTONRADIO | DFCS_BUTTONRADIOIMAGE | DFCS_BUTTONRADIOMASK)) {
        DrawRadio(dc, r, state);
      } else if (state & DFCS_BUTTONPUSH) {
        TRect in = ButtonFace(dc, r, state, false);
        if ((state & DFCS_CHECKED) && !(state & DFCS_TRANSPARENT))
          Dither(dc, in, Sys(COLOR_BTNHIGHLIGHT), Sys(COLOR_BTNFACE));
        if (state & DFCS_ADJUSTRECT) *rc = in;
      } else {
        DrawCheckBox(dc, r, state);
      }
      return TRUE;
    }
    case DFC_SCROLL: {
      // This mask is one bit wider than the 0xF used for the other kinds, because
      // DFCS_SCROLLSIZEGRIPRIGHT lies above the low four bits.
      UINT kind = state & 0x1F;
      if (kind == DFCS_SCROLLSIZEGRIP || kind == DFCS_SCROLLSIZEGRIPRIGHT) {
        SizeGrip(dc, r, state);
        return TRUE;
      }
      TRect in = ButtonFace(dc, r, state, true);
      // Down is the fallback, so the combo box button gets its arrow here as well.
      TDir d = kind == DFCS_SCROLLUP      ? dUp
               : kind == DFCS_SCROLLLEFT  ? dLeft
               : kind == DFCS_SCROLLRIGHT ? dRight
                                          : dDown;
      int shift = (state & DFCS_PUSHED) ? 1 : 0;
      // The arrow is sized from r and not from in, so it keeps its size when the border changes
      // thickness on a press. A pushed button moves it by one pixel, and the offset from Glyph is
      // added to that.
      Glyph(state, Sys(COLOR_BTNTEXT), [&](COLORREF c, int o) { Arrow(dc, r, d, c, shift + o, shift + o); });
      if (state & DFCS_ADJUSTRECT) *rc = in;
      return TRUE;
    }
    case DFC_CAPTION: {
      TRect in = ButtonFace(dc, r, state, false);
      int shift = (state & DFCS_PUSHED) ? 1 : 0;
      Glyph(state, Sys(COLOR_BTNTEXT), [&](COLORREF c, int o) { CaptionGlyph(dc, r, state, c, shift + o); });
      if (state & DFCS_ADJUSTRECT) *rc = in;
      return TRUE;
    }
    case DFC_MENU:
    case DFC_POPUPMENU: {
      // Menu glyphs come as black on white, to be used as masks.
      Fill(dc, r, RGB(255, 255, 255));
      UINT kind = state & 0xF;
      if (kind == DFCS_MENUCHECK) {
        TRect b = Square(r);
        CheckMark(dc, b.Left, b.Top, b.Width(), 0);
      } else if (kind == DFCS_MENUBULLET) {
        TRect b = Square(r);
        int d = std::max(2, b.Width() / 3);
        std::vector<TSpan> dot;
        EllipseRows(0, 0, d - 1, d - 1, dot);
        int x0 = b.Left + (b.Width() - d) / 2, y0 = b.Top + (b.Height() - d) / 2;
        for (size_t i = 0; i < dot.size(); ++i)
          Fill(dc, TRect(x0 + dot[i].x1, y0 + static_cast<int>(i), x0 + dot[i].x2, y0 + 1 + static_cast<int>(i)), 0);
      } else {
        // DFCS_MENUARROWRIGHT selects the arrow pointing left. DFCS_MENUARROW and the remaining
        // kinds get the one pointing right.
        Arrow(dc, r, kind == DFCS_MENUARROWRIGHT ? dLeft : dRight, 0);
      }
      return TRUE;
    }
    default: return FALSE;
  }
}

namespace gdi {

HBITMAP CreateSystemBitmap(int id) {
  // Shared frame for the bitmaps: makes a 32-bit bitmap, fills it with the face colour, lets fn
  // draw on it through a temporary DC and returns it. The fill comes first because some controls,
  // such as radio buttons, leave pixels unpainted. No handle is kept here, so the bitmap belongs
  // to the caller; null means it could not be created.
  auto draw = [](int w, int h, auto fn) -> HBITMAP {
    HBITMAP bmp = NewBitmap(w, h, 32);
    if (!bmp) return nullptr;
    HDC mem = CreateCompatibleDC(nullptr);
    SelectObject(mem, bmp);
    RECT all = TRect(0, 0, w, h);
    Fill(mem, all, Sys(COLOR_BTNFACE));
    fn(mem);
    DeleteDC(mem);
    return bmp;
  };
  switch (id) {
    case OBM_CHECKBOXES:
      // 4 columns x 3 rows of 13x13: check boxes, radio buttons and three-state boxes, each
      // plain, checked, pushed, pushed and checked.
      return draw(52, 39, [](HDC mem) {
        for (int row = 0; row < 3; ++row)
          for (int col = 0; col < 4; ++col) {
            RECT c = TRect(col * 13, row * 13, col * 13 + 13, row * 13 + 13);
            // Odd columns are checked and the last two are pushed. Column 3 of row 1, at
            // (39,13)-(52,26), is thus a radio button both checked and pushed.
            UINT st = ((col & 1) ? DFCS_CHECKED : 0) | ((col >= 2) ? DFCS_PUSHED : 0);
            if (row == 1) st |= DFCS_BUTTONRADIO;
            if (row == 2) st |= DFCS_BUTTON3STATE;
            DrawFrameControl(mem, &c, DFC_BUTTON, st);
          }
      });
    case OBM_CHECK: return draw(13, 13, [](HDC mem) { CheckMark(mem, 0, 0, 13, 0); });
    case OBM_UPARROW:
    case OBM_DNARROW:
    case OBM_LFARROW:
    case OBM_RGARROW:
    case OBM_UPARROWD:
    case OBM_DNARROWD:
    case OBM_LFARROWD:
    case OBM_RGARROWD:
    case OBM_UPARROWI:
    case OBM_DNARROWI:
    case OBM_LFARROWI:
    case OBM_RGARROWI:
    case OBM_COMBO: {
      UINT kind = DFCS_SCROLLDOWN;
      if (id == OBM_UPARROW || id == OBM_UPARROWD || id == OBM_UPARROWI) kind = DFCS_SCROLLUP;
      if (id == OBM_LFARROW || id == OBM_LFARROWD || id == OBM_LFARROWI) kind = DFCS_SCROLLLEFT;
      if (id == OBM_RGARROW || id == OBM_RGARROWD || id == OBM_RGARROWI) kind = DFCS_SCROLLRIGHT;
      if (id == OBM_COMBO) kind = DFCS_SCROLLCOMBOBOX;
      if (id == OBM_UPARROWD || id == OBM_DNARROWD || id == OBM_LFARROWD || id == OBM_RGARROWD) kind |= DFCS_PUSHED;
      if (id == OBM_UPARROWI || id == OBM_DNARROWI || id == OBM_LFARROWI || id == OBM_RGARROWI) kind |= DFCS_INACTIVE;
      return draw(16, 16, [kind](HDC mem) {
        RECT c = TRect(0, 0, 16, 16);
        DrawFrameControl(mem, &c, DFC_SCROLL, kind);
      });
    }
    case OBM_MNARROW:
      return draw(16, 16, [](HDC mem) {
        RECT c = TRect(0, 0, 16, 16);
        // The menu path paints its own white background over the face colour, so this bitmap is a
        // black arrow on white.
        DrawFrameControl(mem, &c, DFC_MENU, DFCS_MENUARROW);
      });
    case OBM_CLOSE:
    case OBM_REDUCE:
    case OBM_ZOOM:
    case OBM_RESTORE:
    case OBM_REDUCED:
    case OBM_ZOOMD:
    case OBM_RESTORED: {
      // Close is preset in the same manner, and the ids ending in an extra D add the pushed state
      // to their plain forms.
      UINT kind = DFCS_CAPTIONCLOSE;
      if (id == OBM_REDUCE || id == OBM_REDUCED) kind = DFCS_CAPTIONMIN;
      if (id == OBM_ZOOM || id == OBM_ZOOMD) kind = DFCS_CAPTIONMAX;
      if (id == OBM_RESTORE || id == OBM_RESTORED) kind = DFCS_CAPTIONRESTORE;
      if (id == OBM_REDUCED || id == OBM_ZOOMD || id == OBM_RESTORED) kind |= DFCS_PUSHED;
      return draw(16, 16, [kind](HDC mem) {
        RECT c = TRect(0, 0, 16, 16);
        DrawFrameControl(mem, &c, DFC_CAPTION, kind);
      });
    }
    case OBM_SIZE:
    case OBM_BTSIZE:
      return draw(16, 16, [](HDC mem) {
        RECT c = TRect(0, 0, 16, 16);
        DrawFrameControl(mem, &c, DFC_SCROLL, DFCS_SCROLLSIZEGRIP);
      });
    case OBM_BTNCORNERS: return draw(7, 7, [](HDC) {});
    default: return nullptr;
  }
}

}  // namespace gdi
