// Borders from one-pixel lines, the frames of windowed controls and the small glyphs.
#include "framed/rzcommon.h"

#include "platform/core/owned.h"
#include "platform/vcl/themes.h"
#include "platform/win/winuser.h"

#include <algorithm>

namespace {

// Moves in only the edges named in sides, so a side without a line gives up no space: (0,0,10,10)
// with left and top and by 1 becomes (1,1,10,10).
TRect Shrink(TRect r, TSides sides, int by) {
  if (sides.Contains(sdLeft)) r.Left += by;
  if (sides.Contains(sdTop)) r.Top += by;
  if (sides.Contains(sdRight)) r.Right -= by;
  if (sides.Contains(sdBottom)) r.Bottom -= by;
  return r;
}

// GDI's LineTo stops one pixel before its end point, so callers pass Right or Bottom itself as the
// end and the last pixel painted is Right - 1 or Bottom - 1.
void Line(TCanvas* c, int x1, int y1, int x2, int y2) {
  c->MoveTo(x1, y1);
  c->LineTo(x2, y2);
}

// Colours of a two-pixel edge: the outer ring and the ring inside it, each with one colour for
// left and top (UL) and one for right and bottom (LR).
struct TEdgeColors {
  TColor outerUL, outerLR, innerUL, innerLR;
};

// Raised and button-up share their right and bottom colours; they differ only in which of the two
// light colours lies outermost on the left and top.
constexpr TEdgeColors kRaised{cl3DLight, cl3DDkShadow, clBtnHighlight, clBtnShadow};
constexpr TEdgeColors kLowered{clBtnShadow, clBtnHighlight, cl3DDkShadow, cl3DLight};
constexpr TEdgeColors kButtonUp{clBtnHighlight, cl3DDkShadow, cl3DLight, clBtnShadow};
// Each ring has one colour all round, so a pressed button shows no light edge.
constexpr TEdgeColors kButtonDown{clBtnText, clBtnText, clBtnShadow, clBtnShadow};

// The inner ring starts from the rectangle the outer one leaves. On a side that is not drawn
// nothing was taken off, so the inner lines run right up to that edge.
TRect TwoLines(TCanvas* c, TRect r, const TEdgeColors& e, TSides sides) {
  r = PaintBevel(c, r, e.outerUL, e.outerLR, 1, sides);
  return PaintBevel(c, r, e.innerUL, e.innerLR, 1, sides);
}

// The etched pair of the groove and bump styles.
TRect Etched(TCanvas* c, TRect r, TColor ul, TColor lr, TSides sides) {
  // The two line sets below are offset by one pixel from each other, which leaves pixels at the
  // corners that neither set reaches. These are set one by one first. With all four sides only the
  // top right and bottom left pixels are needed, both in lr; the other cases carry a line on to
  // the edge where its neighbouring side is absent.
  bool l = sides.Contains(sdLeft), t = sides.Contains(sdTop), rt = sides.Contains(sdRight),
       b = sides.Contains(sdBottom);
  if (rt) c->SetPixels(r.Right - 1, r.Top, lr);
  if (t && !rt) c->SetPixels(r.Right - 1, r.Top, ul);
  if (b) c->SetPixels(r.Left, r.Bottom - 1, lr);
  if (l && !b) c->SetPixels(r.Left, r.Bottom - 1, ul);
  if (t && !l) c->SetPixels(r.Left, r.Top + 1, lr);
  if (l && !t) c->SetPixels(r.Left + 1, r.Top, lr);
  if (b && !rt) c->SetPixels(r.Right - 1, r.Bottom - 2, ul);
  if (rt && !b) c->SetPixels(r.Right - 2, r.Bottom - 1, ul);
  // The lr set lies one pixel right and down, the ul set one pixel left and up from it. For
  // (0,0,10,10) the left side gets ul at x 0 and lr at x 1, the right side ul at x 8 and lr at x
  // 9. The ul set is painted last and wins where the two cross.
  TRect inner(r.Left + 1, r.Top + 1, r.Right, r.Bottom);
  PaintSides(c, inner, lr, lr, sides);
  PaintSides(c, TRect(inner.Left - 1, inner.Top - 1, inner.Right - 1, inner.Bottom - 1), ul, ul, sides);
  return Shrink(r, sides, 2);
}

// The glyph's centre: the middle, one row up when the height is even.
TPoint GlyphCentre(const TRect& r) {
  // For a rectangle from 0 to 20 in height the middle row 10 becomes 9; with a height of 21 it
  // stays 10. The column is not adjusted for an even width.
  int cx = r.Left + r.Width() / 2, cy = r.Top + r.Height() / 2;
  if (r.Height() % 2 == 0) --cy;
  return TPoint(cx, cy);
}

// The pen is cleared so that only the interior is filled and no outline widens the glyph.
// Afterwards the brush has its former colour again, while the pen is left solid whatever style it
// had before.
void FillGlyph(TCanvas* c, const std::vector<TPoint>& pts, TColor color) {
  TColor oldBrush = c->Brush()->Color();
  c->Pen()->SetStyle(psClear);
  c->Brush()->SetColor(color);
  c->Polygon(pts);
  c->Pen()->SetStyle(psSolid);
  c->Brush()->SetColor(oldBrush);
}

// The colour of one pixel of a themed element drawn into a small bitmap; themes off (or
// an element the style lacks) give the style's usual glyph colour.
TColor ProbeThemedColor(LPCWSTR cls, int part, int state, int w, int h, const TRect& r, TPoint at) {
  HTHEME t = OpenThemeData(nullptr, cls);
  if (!t) return 0x85614D;
  // The theme handle is released on return, after the pixel has been read and the bitmap freed,
  // because locals are destroyed in reverse order.
  auto close = Finally([&] { CloseThemeData(t); });
  auto bmp = MakeOwned<TBitmap>();
  bmp->SetSize(w, h);
  // The element is drawn at the rectangle r inside the bitmap, and the point read back is in
  // bitmap coordinates, so it has to lie within w by h.
  DrawThemeBackground(t, bmp->Canvas()->Handle(), part, state, &r, nullptr);
  return bmp->Canvas()->Pixels(at.X, at.Y);
}

// Chooses the glyph colour by state and look. For the plain looks the canvas brush is taken as the
// background the glyph will stand on, so the caller must have set the brush to the face colour
// before asking.
TColor GlyphColor(TCanvas* c, Byte look, bool enabled, bool dropArrow) {
  if (!enabled) return clBtnShadow;
  // Black would vanish on a nearly black face, so the dark shadow colour takes its place there.
  if (look == 0 || (look == 2 && dropArrow))
    return ColorsNearlyEqual(c->Brush()->Color(), clBlack) ? cl3DDkShadow : clBlack;
  if (look == 1) {
    // The pixel read is the middle of the drop-down button, where its arrow is expected. A result
    // close to the window colour would hardly show, so it is replaced by the dark shadow.
    TColor p =
        ProbeThemedColor(u"COMBOBOX", CP_DROPDOWNBUTTON, CBXS_NORMAL, 17, 21, TRect(0, 0, 16, 20), TPoint(8, 10));
    return ColorsNearlyEqual(p, clWindow) ? cl3DDkShadow : p;
  }
  return ProbeThemedColor(u"SPIN", SPNP_DOWN, DNS_NORMAL, 13, 10, TRect(0, 0, 13, 10), TPoint(6, 4));
}

}  // namespace

// Paints one line on each requested side and returns what is left inside. A colour of clNone
// leaves its two lines unpainted, but their space is still taken off. The pen keeps the width it
// has; PaintBevel sets it to 1 before calling here.
TRect PaintSides(TCanvas* Canvas, TRect Bounds, TColor ULColor, TColor LRColor, TSides Sides) {
  const TRect& b = Bounds;
  if (ULColor != clNone) {
    Canvas->Pen()->SetColor(ULColor);
    if (Sides.Contains(sdLeft)) Line(Canvas, b.Left, b.Top, b.Left, b.Bottom);
    if (Sides.Contains(sdTop)) Line(Canvas, b.Left, b.Top, b.Right, b.Top);
  }
  // Right and bottom come second and therefore own the top right and bottom left corner pixels,
  // which the top and left lines have already painted.
  if (LRColor != clNone) {
    Canvas->Pen()->SetColor(LRColor);
    if (Sides.Contains(sdRight)) Line(Canvas, b.Right - 1, b.Top, b.Right - 1, b.Bottom);
    if (Sides.Contains(sdBottom)) Line(Canvas, b.Left, b.Bottom - 1, b.Right, b.Bottom - 1);
  }
  return Shrink(Bounds, Sides, 1);
}

// Paints Width nested rings, each in the rectangle the one before it left. A width of 3 on
// (0,0,4,4) stops after two rings, at the empty (2,2,2,2). Without sides the rectangle would not
// shrink at all, so the loop is not entered; a width of zero or less returns Bounds unchanged.
TRect PaintBevel(TCanvas* Canvas, TRect Bounds, TColor ULColor, TColor LRColor, int Width, TSides Sides) {
  Canvas->Pen()->SetWidth(1);
  // A bevel that has covered the rectangle is done: further lines would only go on inside
  // out (a width read from a form text may be any number).
  for (int i = 0; i < Width && !Sides.Empty() && !IsRectEmpty(Bounds); ++i)
    Bounds = PaintSides(Canvas, Bounds, ULColor, LRColor, Sides);
  return Bounds;
}

TRect PaintCtl3DSides(TCanvas* Canvas, TRect Bounds, bool Lowered, TSides Sides) {
  return TwoLines(Canvas, Bounds, Lowered ? kLowered : kRaised, Sides);
}

TRect PaintButtonEdgeSides(TCanvas* Canvas, TRect Bounds, bool Down, TSides Sides) {
  return TwoLines(Canvas, Bounds, Down ? kButtonDown : kButtonUp, Sides);
}

TRect PaintButtonEdge(TCanvas* Canvas, TRect Bounds, bool Down) {
  return PaintButtonEdgeSides(Canvas, Bounds, Down, sdAllSides);
}

TRect PaintColorButtonEdgeSides(TCanvas* Canvas, TRect Bounds, TColor FaceColor, TSides Sides, bool Down) {
  // Down and up share the right and bottom shades; only left and top change, from the tints of the
  // raised edge to the same shades, which makes the pressed edge even all round.
  TColor d100 = ShadeColor(FaceColor, 100), d50 = ShadeColor(FaceColor, 50);
  Bounds = PaintSides(Canvas, Bounds, Down ? d100 : TintColor(FaceColor, 100), d100, Sides);
  return PaintSides(Canvas, Bounds, Down ? d50 : TintColor(FaceColor, 40), d50, Sides);
}

TRect PaintColorButtonEdge(TCanvas* Canvas, TRect Bounds, TColor FaceColor, bool Down) {
  return PaintColorButtonEdgeSides(Canvas, Bounds, FaceColor, sdAllSides, Down);
}

// Paints a border in system colours. Flat, status and popup take one pixel from each requested
// side, the other painted styles two; fsNone and the rounded style paint nothing and return Bounds
// as it came.
TRect PaintBorderSides(TCanvas* Canvas, TRect Bounds, TFrameStyle Style, TSides Sides) {
  switch (Style) {
    case fsNone: return Bounds;
    case fsFlat: return PaintSides(Canvas, Bounds, cl3DDkShadow, cl3DDkShadow, Sides);
    case fsStatus: return PaintSides(Canvas, Bounds, clBtnShadow, clBtnHighlight, Sides);
    case fsPopup: return PaintSides(Canvas, Bounds, clBtnHighlight, clBtnShadow, Sides);
    case fsFlatBold: return PaintBevel(Canvas, Bounds, clBtnShadow, clBtnShadow, 2, Sides);
    case fsLowered:
    case fsRaised: return PaintCtl3DSides(Canvas, Bounds, Style == fsLowered, Sides);
    case fsButtonDown:
    case fsButtonUp: return PaintButtonEdgeSides(Canvas, Bounds, Style == fsButtonDown, Sides);
    // Groove and bump are the same drawing with the two colours exchanged, which turns the etched
    // line from sunken to raised.
    case fsGroove: return Etched(Canvas, Bounds, clBtnShadow, clBtnHighlight, Sides);
    case fsBump: return Etched(Canvas, Bounds, clBtnHighlight, clBtnShadow, Sides);
    default: return Bounds;  // the rounded style is no border style
  }
}

TRect PaintBorder(TCanvas* Canvas, TRect Bounds, TFrameStyle Style) {
  return PaintBorderSides(Canvas, Bounds, Style, sdAllSides);
}

// The counterpart of PaintBorderSides for a face that is not a system colour: light and dark are
// derived from FaceColor, so the relief suits any face. The rounded style differs between the two,
// since here it falls to the default and is painted as a bump.
TRect PaintColorBorderSides(TCanvas* Canvas, TRect Bounds, TColor FaceColor, TSides Sides, TFrameStyleEx Style) {
  TColor d50 = ShadeColor(FaceColor, 50), d100 = ShadeColor(FaceColor, 100);
  TColor l50 = TintColor(FaceColor, 50), l100 = TintColor(FaceColor, 100);
  switch (Style) {
    case fsNone: return Bounds;
    case fsFlat: return PaintSides(Canvas, Bounds, d50, d50, Sides);
    case fsGroove: return Etched(Canvas, Bounds, d50, l100, Sides);
    case fsLowered:
      Bounds = PaintSides(Canvas, Bounds, d50, l100, Sides);
      return PaintSides(Canvas, Bounds, d100, l50, Sides);
    case fsRaised:
      Bounds = PaintSides(Canvas, Bounds, l50, d100, Sides);
      return PaintSides(Canvas, Bounds, l100, d50, Sides);
    case fsButtonDown:
    case fsButtonUp: return PaintColorButtonEdgeSides(Canvas, Bounds, FaceColor, Sides, Style == fsButtonDown);
    case fsStatus: return PaintSides(Canvas, Bounds, d50, l100, Sides);
    case fsPopup: return PaintSides(Canvas, Bounds, l100, d50, Sides);
    case fsFlatBold:
      Bounds = PaintSides(Canvas, Bounds, d50, d50, Sides);
      return PaintSides(Canvas, Bounds, d50, d50, Sides);
    default: return Etched(Canvas, Bounds, l100, d50, Sides);  // bump, rounded and the rest
  }
}

TRect PaintColorBorder(TCanvas* Canvas, TRect Bounds, TColor FaceColor, TFrameStyleEx Style) {
  return PaintColorBorderSides(Canvas, Bounds, FaceColor, sdAllSides, Style);
}

TRect PaintBox(TCanvas* Canvas, TRect Bounds, TColor LineColor) {
  PaintSides(Canvas, Bounds, LineColor, LineColor, sdAllSides);
  return TRect(Bounds.Left + 1, Bounds.Top + 1, Bounds.Right - 1, Bounds.Bottom - 1);
}

TRect PaintFocusDots(TCanvas* Canvas, TRect Bounds) {
  // The dots start one pixel from the corner and skip every other pixel: on (0,0,5,5) each side
  // has dots at 1 and 3 and the corners stay free. The pixels are set, not inverted as
  // DrawFocusRect does, so painting a second time does not remove them.
  const TRect& b = Bounds;
  for (int y = b.Top + 1; y < b.Bottom; y += 2) {
    Canvas->SetPixels(b.Left, y, clBlack);
    Canvas->SetPixels(b.Right - 1, y, clBlack);
  }
  for (int x = b.Left + 1; x < b.Right; x += 2) {
    Canvas->SetPixels(x, b.Top, clBlack);
    Canvas->SetPixels(x, b.Bottom - 1, clBlack);
  }
  return TRect(b.Left + 1, b.Top + 1, b.Right - 1, b.Bottom - 1);
}

// Draws a one-pixel frame with cut corners. On (0,0,10,10) the left line covers rows 2 to 7 and
// the corner is the single pixel (1,1); the three pixels outside it are not touched, so the caller
// decides what shows there. The result is two pixels in, because the corner pixels lie in the
// second ring.
TRect PaintRoundedFlatSides(TCanvas* Canvas, TRect Bounds, TColor Color, TSides Sides) {
  const TRect& b = Bounds;
  bool l = Sides.Contains(sdLeft), t = Sides.Contains(sdTop), r = Sides.Contains(sdRight),
       bt = Sides.Contains(sdBottom);
  // A line is shortened only at an end where the neighbouring side is drawn too; otherwise it runs
  // to the edge.
  int ti = t ? 2 : 0, bi = bt ? 2 : 0, li = l ? 2 : 0, ri = r ? 2 : 0;
  Canvas->Pen()->SetColor(Color);
  if (l) Line(Canvas, b.Left, b.Top + ti, b.Left, b.Bottom - bi);
  if (t) Line(Canvas, b.Left + li, b.Top, b.Right - ri, b.Top);
  if (r) Line(Canvas, b.Right - 1, b.Top + ti, b.Right - 1, b.Bottom - bi);
  if (bt) Line(Canvas, b.Left + li, b.Bottom - 1, b.Right - ri, b.Bottom - 1);
  if (l && t) Canvas->SetPixels(b.Left + 1, b.Top + 1, Color);
  if (t && r) Canvas->SetPixels(b.Right - 2, b.Top + 1, Color);
  if (r && bt) Canvas->SetPixels(b.Right - 2, b.Bottom - 2, Color);
  if (l && bt) Canvas->SetPixels(b.Left + 1, b.Bottom - 2, Color);
  return Shrink(Bounds, Sides, 2);
}

void PaintLayeredBorder(TCanvas* Canvas, const TRect& Bounds, TFrameStyleEx BorderOuter, TFrameStyleEx BorderInner,
                        int BorderWidth, TSides BorderSides, int BevelWidth, TColor BorderColor, TColor BorderHighlight,
                        TColor BorderShadow, TColor FlatColor, int FlatColorAdjustment, TColor Color,
                        TColor ParentColor, bool Transparent, bool RoundInnerFlat, TRect& Rect) {
  // Rect is the result as well as the working rectangle: the outer border, the band of BorderWidth
  // and the inner border each start from what the previous layer left, so their order is fixed.
  Rect = Bounds;
  TColor flat = ShiftColorLightness(FlatColor, FlatColorAdjustment);
  const TSides all = sdAllSides;
  // Tells whether more border follows inside the outer one. If so, the ring next to a rounded
  // outer frame belongs to the band and takes BorderColor; if not, it already belongs to the
  // interior and takes Color.
  bool banded = BorderWidth > 0 || BorderInner != fsNone;
  switch (BorderOuter) {
    case fsFlat: Rect = PaintBevel(Canvas, Rect, flat, flat, 1, BorderSides); break;
    case fsFlatBold: Rect = PaintBevel(Canvas, Rect, flat, flat, 2, BorderSides); break;
    case fsFlatRounded:
      // The cut corners take the colours around them.
      if (!Transparent) {
        // The outermost ring takes the parent's colour and the second ring the colour inside, on
        // all four sides whatever BorderSides says. Both must be painted before the rounded frame,
        // which covers them except at its cut corners.
        TRect in = PaintBevel(Canvas, Rect, ParentColor, ParentColor, 1, all);
        TColor c = banded ? BorderColor : Color;
        PaintBevel(Canvas, in, c, c, 1, all);
      } else if (banded) {
        // A transparent control leaves the outermost ring alone, so whatever lies behind it shows
        // through the cut corners; only the band's own ring is painted.
        PaintBevel(Canvas, TRect(Rect.Left + 1, Rect.Top + 1, Rect.Right - 1, Rect.Bottom - 1), BorderColor,
                   BorderColor, 1, all);
      }
      Rect = PaintRoundedFlatSides(Canvas, Rect, flat, BorderSides);
      break;
    // Popup and status use the caller's highlight and shadow colours and BevelWidth here, where
    // PaintBorderSides would use system colours and a single pixel.
    case fsPopup: Rect = PaintBevel(Canvas, Rect, BorderHighlight, BorderShadow, BevelWidth, BorderSides); break;
    case fsStatus: Rect = PaintBevel(Canvas, Rect, BorderShadow, BorderHighlight, BevelWidth, BorderSides); break;
    default: Rect = PaintBorderSides(Canvas, Rect, BorderOuter, BorderSides); break;
  }
  if (BorderWidth > 0) Rect = PaintBevel(Canvas, Rect, BorderColor, BorderColor, BorderWidth, BorderSides);
  switch (BorderInner) {
    case fsFlat:
      if (RoundInnerFlat) {
        // Each line stops one pixel short at both ends, so the four corner pixels keep the band's
        // colour. This variant ignores BorderSides: all four lines are drawn and every edge moves
        // in by one.
        const TRect& r = Rect;
        Canvas->Pen()->SetColor(flat);
        Line(Canvas, r.Left, r.Top + 1, r.Left, r.Bottom - 1);
        Line(Canvas, r.Left + 1, r.Top, r.Right - 1, r.Top);
        Line(Canvas, r.Right - 1, r.Top + 1, r.Right - 1, r.Bottom - 1);
        Line(Canvas, r.Left + 1, r.Bottom - 1, r.Right - 1, r.Bottom - 1);
        Rect = TRect(r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1);
      } else {
        Rect = PaintBevel(Canvas, Rect, flat, flat, 1, BorderSides);
      }
      break;
    case fsFlatBold: Rect = PaintBevel(Canvas, Rect, flat, flat, 2, BorderSides); break;
    case fsFlatRounded:
      // Same scheme as the outer rounded frame, but the surroundings are now the band: BorderColor
      // goes under the cut corners and Color inside them. A transparent control gets no Color
      // ring, so its background stays visible.
      if (Transparent) {
        PaintBevel(Canvas, Rect, BorderColor, BorderColor, 1, BorderSides);
      } else {
        TRect in = PaintBevel(Canvas, Rect, BorderColor, BorderColor, 1, BorderSides);
        PaintBevel(Canvas, in, Color, Color, 1, BorderSides);
      }
      Rect = PaintRoundedFlatSides(Canvas, Rect, flat, BorderSides);
      break;
    case fsStatus: Rect = PaintBevel(Canvas, Rect, BorderShadow, BorderHighlight, BevelWidth, BorderSides); break;
    case fsPopup: Rect = PaintBevel(Canvas, Rect, BorderHighlight, BorderShadow, BevelWidth, BorderSides); break;
    default: Rect = PaintBorderSides(Canvas, Rect, BorderInner, BorderSides); break;
  }
}

void PaintControlFrame(TCanvas* Canvas, int Width, int Height, TFrameStyle Style, TColor Color, TColor FrameColor,
                       TSides Sides, bool KeepBackground) {
  TRect r(0, 0, Width, Height);
  // Clears a two-pixel ring on all sides first, since the frame may be thinner or have fewer sides
  // than the one painted before, whose remains would otherwise stay.
  if (!KeepBackground) PaintBevel(Canvas, r, Color, Color, 2, sdAllSides);
  // FrameColor counts only for the two flat styles. The others take system colours when Color is
  // the constant clWindow, and shades of Color otherwise, even if that colour happens to look the
  // same as the window colour.
  if (Style == fsFlat) PaintSides(Canvas, r, FrameColor, FrameColor, Sides);
  else if (Style == fsFlatBold) PaintBevel(Canvas, r, FrameColor, FrameColor, 2, Sides);
  else if (Color == clWindow) PaintBorderSides(Canvas, r, Style, Sides);
  else PaintColorBorderSides(Canvas, r, Color, Sides, Style);
}

void InvalidateFrameArea(HWND Handle, const TRect& Rect) {
  HDC dc = GetWindowDC(Handle);
  RECT clip;
  // A clip box of NULLREGION means that no part of the window can be seen, so no repaint is
  // requested. RDW_FRAME makes the non-client area in Rect repaint too and works only together
  // with RDW_INVALIDATE.
  int kind = GetClipBox(dc, &clip);
  ReleaseDC(Handle, dc);
  if (kind != ERROR && kind != NULLREGION) RedrawWindow(Handle, &Rect, nullptr, RDW_INVALIDATE | RDW_FRAME);
}

// Looks only at direct children, not at those inside nested containers. Transparency is found
// through the published property of that name, so a control without it, or without a getter for
// it, is passed over.
void InvalidateTransparentChildren(TWinControl* Container) {
  for (int i = 0; i < Container->ControlCount(); ++i) {
    TControl* c = Container->Controls(i);
    const TPropInfo* p = GetPropInfo(c->ClassType(), "Transparent");
    if (p && p->Get && p->Get(c).Ord == 1) c->Invalidate();
  }
}

void PaintDropArrow(TCanvas* Canvas, const TRect& Rect, Byte Look, bool, bool Enabled) {
  // From Vista on the look asked for is overridden, so the case 0 and case 1 shapes appear only on
  // older systems.
  if (OsVersionAtLeast(osrWinVista)) Look = 2;
  TPoint c = GlyphCentre(Rect);
  int cx = c.X, cy = c.Y;
  std::vector<TPoint> pts;
  switch (Look) {
    case 0: pts = {{cx, cy + 2}, {cx - 3, cy - 2}, {cx + 4, cy - 2}}; break;
    case 1:
      pts = {{cx, cy + 4}, {cx - 4, cy - 1}, {cx - 3, cy - 3}, {cx, cy + 1}, {cx + 3, cy - 3}, {cx + 5, cy - 1}};
      break;
    // The triangle of look 0 moved one pixel right and down: the tip goes from (cx, cy + 2) to (cx
    // + 1, cy + 3).
    default: pts = {{cx + 1, cy + 3}, {cx - 2, cy - 1}, {cx + 5, cy - 1}}; break;
  }
  FillGlyph(Canvas, pts, GlyphColor(Canvas, Look, Enabled, true));
}

void PaintDirectionArrow(TCanvas* Canvas, const TRect& Rect, Byte Look, int Direction, bool, bool Enabled) {
  // Both values index the table below, so anything outside it draws nothing. Unlike
  // PaintDropArrow, the look is used as given on every system.
  if (Direction < 0 || Direction > 3 || Look > 2) return;
  TPoint c = GlyphCentre(Rect);
  int cx = c.X, cy = c.Y;
  // Rows are the looks (solid, notched, small solid); columns are the directions up, down, left
  // and right. The points depend on the centre, so the table is built anew on each call.
  const std::vector<TPoint> table[3][4] = {
      {{{cx, cy - 4}, {cx + 4, cy + 1}, {cx - 4, cy + 1}},
       {{cx, cy + 2}, {cx - 3, cy - 2}, {cx + 4, cy - 2}},
       {{cx - 2, cy}, {cx + 2, cy - 4}, {cx + 2, cy + 4}},
       {{cx + 2, cy}, {cx - 2, cy + 4}, {cx - 2, cy - 4}}},
      {{{cx, cy - 1}, {cx + 4, cy + 4}, {cx + 1, cy + 4}, {cx, cy + 2}, {cx - 1, cy + 4}, {cx - 4, cy + 4}},
       {{cx, cy + 2}, {cx - 3, cy - 2}, {cx, cy - 2}, {cx, cy - 1}, {cx + 1, cy - 2}, {cx + 4, cy - 2}},
       {{cx - 1, cy}, {cx + 3, cy - 4}, {cx + 3, cy - 1}, {cx + 2, cy}, {cx + 3, cy + 1}, {cx + 3, cy + 4}},
       {{cx + 1, cy}, {cx - 3, cy + 4}, {cx - 3, cy + 1}, {cx - 2, cy}, {cx - 3, cy - 1}, {cx - 3, cy - 4}}},
      {{{cx, cy - 2}, {cx + 3, cy + 2}, {cx - 3, cy + 2}},
       {{cx, cy + 1}, {cx - 2, cy - 2}, {cx + 3, cy - 2}},
       {{cx - 1, cy}, {cx + 2, cy - 3}, {cx + 2, cy + 3}},
       {{cx + 1, cy}, {cx - 2, cy + 3}, {cx - 2, cy - 3}}},
  };
  FillGlyph(Canvas, table[Look][Direction], GlyphColor(Canvas, Look, Enabled, false));
}

void PaintCrossGlyph(TCanvas* Canvas, const TRect& Rect, TColor Color) {
  TPoint c = GlyphCentre(Rect);
  int cx = c.X, cy = c.Y;
  // The large cross spans nine columns, from cx - 4 to cx + 5, so a rectangle too low or too
  // narrow gets the small one; 16 wide by 10 high is already too low.
  if (Rect.Height() < 11 || Rect.Width() < 9)
    FillGlyph(Canvas,
              {{cx, cy - 1},
               {cx + 1, cy - 2},
               {cx + 3, cy - 2},
               {cx + 1, cy},
               {cx + 3, cy + 3},
               {cx + 1, cy + 2},
               {cx, cy + 1},
               {cx - 3, cy + 3},
               {cx - 3, cy + 2},
               {cx - 1, cy},
               {cx - 3, cy - 2},
               {cx - 1, cy - 2},
               {cx - 1, cy - 1}},
              Color);
  else
    FillGlyph(Canvas,
              {{cx, cy - 1},
               {cx + 2, cy - 3},
               {cx + 5, cy - 3},
               {cx + 2, cy},
               {cx + 5, cy + 4},
               {cx + 2, cy + 3},
               {cx, cy + 1},
               {cx - 2, cy + 4},
               {cx - 4, cy + 3},
               {cx - 1, cy},
               {cx - 4, cy - 3},
               {cx - 1, cy - 3}},
              Color);
}

void PaintCloseGlyph(TCanvas* Canvas, const TRect& Rect, Byte Look, bool, bool Enabled) {
  // Outside look 1 the cross is plain black whatever the brush holds; the dark-face test of
  // GlyphColor is not made here.
  TColor c = !Enabled ? clBtnShadow : Look == 1 ? GlyphColor(Canvas, 1, true, false) : clBlack;
  PaintCrossGlyph(Canvas, Rect, c);
}

void PaintHighlightRim(TCanvas* Canvas, const TRect& Rect, TGradientDirection Direction, TColor StartColor,
                       TColor StopColor) {
  if (!FullColorDisplay) return;
  HDC dc = Canvas->Handle();
  // Cutting the interior out of the clip region leaves a rim two pixels wide. The gradient is
  // still computed over the whole of Rect, so the rim has the colours a full fill would have at
  // those places.
  ExcludeClipRect(dc, Rect.Left + 2, Rect.Top + 2, Rect.Right - 2, Rect.Bottom - 2);
  DrawGradient(Canvas, Rect, Direction, StartColor, StopColor, 1);
  // Lifts the clipping, so that later drawing reaches the interior again.
  SelectClipRgn(Canvas->Handle(), nullptr);
}

void PaintFlatDropButton(TCanvas* Canvas, const TRect& Rect, TColor ButtonColor, bool Down, bool Enabled) {
  Canvas->Brush()->SetColor(ButtonColor);
  // Both branches draw a one-pixel border, with light and dark exchanged when the button is down,
  // so r is Rect less one pixel on each side: (0,0,16,20) leaves (1,1,15,19).
  const TRect r = ButtonColor == clBtnFace ? PaintBevel(Canvas, Rect, Down ? clBtnShadow : clBtnHighlight,
                                                        Down ? clBtnHighlight : clBtnShadow, 1, sdAllSides)
                                           : PaintColorBorder(Canvas, Rect, ButtonColor, Down ? fsStatus : fsPopup);
  // The brush must hold the face colour for the fill and also for PaintDropArrow, which judges
  // from it whether a black arrow would show.
  Canvas->Brush()->SetColor(ButtonColor);
  Canvas->FillRect(r);
  PaintDropArrow(Canvas, r, 0, Down, Enabled);
}
