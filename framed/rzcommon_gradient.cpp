// Gradients drawn off screen in bands of 16.16 fixed-point colour steps, and the
// transparent and parent-image blits.
#include "framed/rzcommon.h"

#include "platform/core/owned.h"
#include "platform/vcl/forms.h"
#include "platform/win/winuser.h"

#include <algorithm>
#include <cmath>

namespace {

// A colour in 16.16 fixed point per channel, moving towards a target in n steps.
struct TStepColor {
  // Channels carry 16 fraction bits. The steps stay zero when n is not positive, so an empty run
  // keeps its first colour and never divides by zero.
  int r, g, b, dr = 0, dg = 0, db = 0;
  TStepColor(TColor from, TColor to, int n)
      : r((from & 0xFF) << 16), g(((from >> 8) & 0xFF) << 16), b(((from >> 16) & 0xFF) << 16) {
    if (n > 0) {
      // Division truncates towards zero, so n steps stop at or just short of the target and never
      // pass it. From 0 to 255 in 100 steps, dr is 167116; 100 steps reach 16711600, which Color()
      // shows as 254.
      dr = (((to & 0xFF) << 16) - r) / n;
      dg = ((((to >> 8) & 0xFF) << 16) - g) / n;
      db = ((((to >> 16) & 0xFF) << 16) - b) / n;
    }
  }
  void Step() {
    r += dr;
    g += dg;
    b += db;
  }
  COLORREF Color() const { return RGB(r >> 16, g >> 16, b >> 16); }
};

// The minimum band length, as a counter that falls by one per step.
int MinimumCount(Byte Colors, int Range) {
  // Up to 8, Colors is itself the shortest band in steps; above 8 it divides Range. The callers'
  // loops go on while the counter is still zero, so a result of q - 1 gives at least q steps.
  // Colors 4 returns 3 for 4 steps; Colors 64 with Range 255 gives 255 / 64 + 1 = 4 and also
  // returns 3.
  int q = Colors <= 8 ? Colors : Range / (Colors ? Colors : 1) + 1;
  return std::max(q - 1, 0);
}

// FillRect leaves out the right and bottom edges, so neighbouring bands can share a coordinate
// without a gap or an overlap.
void FillBand(HDC dc, const RECT& r, COLORREF c) {
  HBRUSH br = CreateSolidBrush(c);
  FillRect(dc, &r, br);
  DeleteObject(br);
}

// Polygon also outlines with the pen selected in the DC. DrawGradient sets a clear pen first; a
// visible one would draw lines between the bands.
void PolygonBand(HDC dc, const POINT* pts, COLORREF c) {
  HBRUSH br = CreateSolidBrush(c);
  HGDIOBJ old = SelectObject(dc, br);
  Polygon(dc, pts, 4);
  SelectObject(dc, old);
  DeleteObject(br);
}

}  // namespace

// Paints a strip only 8 pixels thick, which ReplicateByDoubling then spreads. A nonzero X runs the
// gradient along x, otherwise it runs along y. A negative position means one run from end to end;
// a positive one is the centre, where StopColor lies.
void GradientBands(HDC DC, int X, int Y, int Extent, TColor StartColor, TColor StopColor, Byte Colors) {
  bool alongX = X != 0;
  int c = alongX ? X : Y;
  int qInit = MinimumCount(Colors, 255);
  auto pass = [&](TColor from, TColor to, int p, int end) {
    TStepColor col(from, to, p - end + 1);
    while (p >= end) {
      int far = p;
      COLORREF band = col.Color();
      int q = qInit;
      // A band grows while its colour is unchanged or it is below the minimum length, but never
      // past the end of the run. It is filled with the colour it began with.
      do {
        --p;
        col.Step();
        --q;
      } while ((col.Color() == band || q >= 0) && p >= end);
      RECT r = alongX ? RECT(p, 0, far, 8) : RECT(0, p, 8, far);
      FillBand(DC, r, band);
    }
  };
  // Runs go from high to low coordinates, hence the swapped colours. With Extent 100 and centre
  // 50, this one fills 0 to 50 and the next fills 51 to 99.
  pass(StopColor, StartColor, c < 0 ? Extent : c + 1, 1);
  if (c > 0) pass(StartColor, StopColor, Extent, c + 2);
}

// Paints just the top-left quarter, from StopColor at the centre out to StartColor;
// MirrorQuadrants makes the rest. The insets move the start of the sweep outwards, which enlarges
// the area of the first band.
void GradientBoxQuadrant(HDC DC, int Width, int Height, int XInset, int YInset, TColor StartColor, TColor StopColor,
                         Byte Colors) {
  if (StartColor == StopColor || Width <= 4 || Height <= 4) {
    FillBand(DC, RECT(0, 0, Width + 1, Height + 1), StartColor);
    return;
  }
  int cx = (Width - 1) >> 1, cy = (Height - 1) >> 1;
  int sx = cx - XInset, sy = cy - YInset;
  // The longer side sets the step count and both sides share it, so they reach the edge together.
  // For 101 by 51 without insets, n is 51 and a step moves about 0.98 pixels in x and 0.49 in y.
  int n = std::max(sx, sy) + 1;
  TStepColor col(StopColor, StartColor, n);
  int xd = sx << 16, yd = sy << 16;
  int dx = (sx << 16) / n, dy = (sy << 16) / n;
  int qInit = MinimumCount(Colors, 256);
  // Each band is an L: a is the strip along its top, b the strip down its left side below a. The
  // previous top and left become the inner edges of the next L.
  RECT a(0, cy + 1, cx + 1, 0), b(cx + 1, 0, 0, cy + 1);
  auto more = [&] { return xd >= 0 || yd >= 0; };
  do {
    a.Bottom = a.Top;
    b.Top = a.Top;
    b.Right = b.Left;
    COLORREF band = col.Color();
    int q = qInit;
    do {
      xd -= dx;
      yd -= dy;
      col.Step();
      --q;
    } while ((col.Color() == band || q >= 0) && more());
    // The band that runs past the edge on both axes is not painted, so pixels outside the last L
    // keep what the bitmap already held.
    if (!more()) break;
    a.Left = b.Left = xd >> 16;
    a.Top = yd >> 16;
    if (a.Top != a.Bottom && a.Left >= 0 && a.Top >= 0) FillBand(DC, a, band);
    if (b.Left != b.Right && b.Left >= 0) FillBand(DC, b, band);
  } while (more());
}

// Sweeps from the bottom corner on the x0 side to the opposite top corner. A negative Width starts
// at the right and swaps the colours.
void GradientDiagonal(HDC DC, int Width, int Height, TColor StartColor, TColor StopColor, Byte Colors) {
  bool right = Width > 0;
  TColor from = right ? StartColor : StopColor, to = right ? StopColor : StartColor;
  int aw = std::abs(Width);
  int x0 = right ? 0 : aw, farX = std::max(Width, 0);
  int n = static_cast<int>(std::sqrt(static_cast<double>(Width) * Width + static_cast<double>(Height) * Height)) + 1;
  // The two triangles get half of the steps each. For 200 by 150 the diagonal is 250, n is 251 and
  // half is 125, so a step moves about 1.6 pixels in x and 1.2 in y. Sizes must stay below 32768
  // to fit the shift by 16.
  int half = std::max(n >> 1, 1);
  TStepColor col(from, to, n);
  int xStep = (aw << 16) / half * (right ? 1 : -1), yStep = (Height << 16) / half;
  int qInit = MinimumCount(Colors, 255);
  auto steps = [&](int& x, int& y) {
    COLORREF band = col.Color();
    int q = qInit;
    do {
      x += xStep;
      y -= yStep;
      col.Step();
      --q;
    } while ((col.Color() == band || q >= 0) && y >= 0);
    return band;
  };

  // Sweep 1: the triangle on the x0 side, from the bottom edge up the x0 edge.
  int x = x0 << 16, y = Height << 16;
  POINT p[4] = {POINT(x0, Height), POINT(x0, Height), POINT(x0, Height), POINT(x0, Height)};
  COLORREF band = col.Color();
  while (y >= 0) {
    band = steps(x, y);
    if (y < 0) break;
    p[0].Y = y >> 16;
    p[3].X = x >> 16;
    if (p[0].Y < p[1].Y || p[3].X != p[2].X) PolygonBand(DC, p, band);
    p[1].Y = p[0].Y;
    p[2].X = p[3].X;
  }
  // The last band is closed exactly on the diagonal, whatever the rounding left over, because
  // sweep 2 starts from that same line.
  p[0].Y = 0;
  p[3].X = farX;
  if (p[0].Y < p[1].Y || p[3].X != p[2].X) PolygonBand(DC, p, band);

  // Sweep 2: from the top edge to the far edge; the colour carries on.
  x = x0 << 16;
  y = Height << 16;
  POINT t[4] = {POINT(x0, 0), POINT(x0, 0), POINT(farX, Height), POINT(farX, Height)};
  band = col.Color();
  while (y >= 0) {
    band = steps(x, y);
    if (y < 0) break;
    t[0].X = x >> 16;
    t[3].Y = y >> 16;
    if (t[0].X != t[1].X || t[3].Y < t[2].Y) PolygonBand(DC, t, band);
    t[1].X = t[0].X;
    t[2].Y = t[3].Y;
  }
  t[0].X = farX;
  t[3].Y = 0;
  if (t[0].X != t[1].X || t[3].Y < t[2].Y) PolygonBand(DC, t, band);
}

// Copies the finished part beside or below itself, so the copied area doubles until the last,
// clipped copy. A strip 8 wide fills a width of 100 in four copies: 16, 32, 64, 100.
void ReplicateByDoubling(HDC DC, int X, int Y, int TotalWidth, int TotalHeight, int DrawnWidth, int DrawnHeight,
                         DWORD Rop) {
  int w = DrawnWidth, h = DrawnHeight;
  // An empty start could never grow, and the loop would not end.
  if (w <= 0 || h <= 0) return;
  bool down = h < TotalHeight;
  while (w < TotalWidth || h < TotalHeight) {
    if (down) {
      int part = std::min(h, TotalHeight - h);
      BitBlt(DC, X, Y + h, w, part, DC, X, Y, Rop);
      h += part;
      down = w >= TotalWidth;
    } else {
      int part = std::min(w, TotalWidth - w);
      BitBlt(DC, X + w, Y, part, h, DC, X, Y, Rop);
      w += part;
      down = h < TotalHeight;
    }
  }
}

void MirrorQuadrants(HDC DC, int X, int Y, int Width, int Height, DWORD Rop) {
  int hw = Width >> 1, hh = Height >> 1, k = hw & 1;
  // A negative height or width makes StretchBlt mirror. The bottom-left quarter must be made
  // first, because the second call mirrors the whole left half.
  StretchBlt(DC, X, Y + Height - 1, hw + 1, -hh, DC, X, Y, hw, hh, Rop);
  StretchBlt(DC, X + Width - 1, Y, -(hw + k), Height, DC, X, Y, hw - k, Height, Rop);
}

void DrawGradient(TCanvas* Canvas, const TRect& Rect, TGradientDirection Direction, TColor StartColor, TColor StopColor,
                  Byte Colors) {
  TColor start = ColorToRGB(StartColor), stop = ColorToRGB(StopColor);
  int w = std::abs(Rect.Right - Rect.Left), h = std::abs(Rect.Bottom - Rect.Top);
  if (w == 0 || h == 0) return;
  auto bmp = MakeOwned<TBitmap>();
  bmp->SetSize(w, h);
  TCanvas* c = bmp->Canvas();
  c->Pen()->SetWidth(1);
  c->Pen()->SetStyle(psClear);
  c->Pen()->SetMode(pmCopy);
  c->Brush()->SetStyle(bsSolid);
  HDC dc = c->Handle();
  auto fillStart = [&] { FillBand(dc, RECT(0, 0, w, h), start); };
  switch (Direction) {
    case gdDiagonalUp:
    case gdDiagonalDown:
      if (start == stop) fillStart();
      else GradientDiagonal(dc, Direction == gdDiagonalUp ? w : -w, h, start, stop, Colors);
      break;
    case gdHorizontalEnd:
      // The -1 asks for a single run, with StartColor at the top and StopColor at the bottom.
      GradientBands(dc, 0, -1, h, start, stop, Colors);
      ReplicateByDoubling(dc, 0, 0, w, h, 8, h, SRCCOPY);
      break;
    case gdHorizontalCenter:
      GradientBands(dc, 0, h / 2, h, start, stop, Colors);
      ReplicateByDoubling(dc, 0, 0, w, h, 8, h, SRCCOPY);
      break;
    case gdHorizontalBox:
      // The box sweep may stop short of the outer edge; the start colour laid down here shows
      // there.
      fillStart();
      GradientBoxQuadrant(dc, w, h, w >> 2, 0, start, stop, Colors);
      MirrorQuadrants(dc, 0, 0, w, h, SRCCOPY);
      break;
    case gdVerticalEnd:
      GradientBands(dc, -1, 0, w, start, stop, Colors);
      ReplicateByDoubling(dc, 0, 0, w, h, w, 8, SRCCOPY);
      break;
    case gdVerticalCenter:
      GradientBands(dc, w / 2, 0, w, start, stop, Colors);
      ReplicateByDoubling(dc, 0, 0, w, h, w, 8, SRCCOPY);
      break;
    case gdVerticalBox:
      GradientBoxQuadrant(dc, w, h, 0, h >> 2, start, stop, Colors);
      MirrorQuadrants(dc, 0, 0, w, h, SRCCOPY);
      break;
    case gdSquareBox:
      fillStart();
      GradientBoxQuadrant(dc, w, h, 0, 0, start, stop, Colors);
      MirrorQuadrants(dc, 0, 0, w, h, SRCCOPY);
      break;
    case gdBigSquareBox:
      GradientBoxQuadrant(dc, w, h, w >> 2, h >> 2, start, stop, Colors);
      MirrorQuadrants(dc, 0, 0, w, h, SRCCOPY);
      break;
  }
  Canvas->Draw(Rect.Left, Rect.Top, bmp.get());
}

void StretchDrawTransparent(TCanvas* Canvas, TBitmap* Bitmap, const TRect& DestRect, const TRect& SourceRect,
                            TColor TransparentColor) {
  int w = DestRect.Width(), h = DestRect.Height();
  if (w <= 0 || h <= 0 || !Bitmap || Bitmap->Empty()) return;
  HDC screen = GetDC(nullptr);
  HDC colorDC = CreateCompatibleDC(screen);
  HDC maskDC = CreateCompatibleDC(screen);
  HBITMAP colorBmp = CreateCompatibleBitmap(screen, w, h);
  HBITMAP maskBmp = CreateBitmap(w, h, 1, 1, nullptr);
  ReleaseDC(nullptr, screen);
  HGDIOBJ oldColor = SelectObject(colorDC, colorBmp);
  HGDIOBJ oldMask = SelectObject(maskDC, maskBmp);
  COLORREF key = static_cast<COLORREF>(ColorToRGB(TransparentColor));
  // The image is stretched before the mask is made, so both have the destination's size and match
  // pixel for pixel.
  StretchBlt(colorDC, 0, 0, w, h, Bitmap->Canvas()->Handle(), SourceRect.Left, SourceRect.Top, SourceRect.Width(),
             SourceRect.Height(), SRCCOPY);
  // The mask is white where the transparent colour is.
  SetBkColor(colorDC, key);
  BitBlt(maskDC, 0, 0, w, h, colorDC, 0, 0, SRCCOPY);
  // Background where the mask is white, the colour bitmap elsewhere.
  MaskBlt(Canvas->Handle(), 0, 0, w, h, colorDC, 0, 0, maskBmp, 0, 0, MAKEROP4(0x00AA0029, SRCCOPY));
  // The bitmaps must be out of their DCs before they can be deleted.
  SelectObject(colorDC, oldColor);
  SelectObject(maskDC, oldMask);
  DeleteDC(colorDC);
  DeleteDC(maskDC);
  DeleteObject(colorBmp);
  DeleteObject(maskBmp);
}

void PaintParentImage(TControl* Control, HDC DC, bool InvalidateParent) {
  TWinControl* parent = Control->Parent();
  if (!parent) return;
  int saved = SaveDC(DC);
  POINT old;
  // Moves the origin so that the parent's drawing lands where the control sits: for a control at
  // (30, 20), the parent's point (30, 20) falls on the old origin. The clip below is therefore in
  // parent coordinates.
  OffsetViewportOrgEx(DC, -Control->Left(), -Control->Top(), &old);
  IntersectClipRect(DC, 0, 0, parent->ClientWidth(), parent->ClientHeight());
  HWND ph = parent->Handle();
  // Background first, then content. SendMessage returns only after the parent has painted, so the
  // DC can be restored straight afterwards.
  SendMessageA(ph, WM_ERASEBKGND, reinterpret_cast<WPARAM>(DC), 0);
  SendMessageA(ph, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(DC), PRF_CLIENT);
  RestoreDC(DC, saved);
  if (InvalidateParent && !Is<TCustomControl>(parent) && !parent->InheritsFrom(TCustomForm::StaticClass()) &&
      !Control->ComponentState().Contains(csDesigning))
    parent->Invalidate();
}

void PaintParentImage(TControl* Control, TCanvas* Canvas, bool InvalidateParent) {
  PaintParentImage(Control, Canvas->Handle(), InvalidateParent);
}
