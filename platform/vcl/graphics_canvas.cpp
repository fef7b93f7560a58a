// TCanvas: drawing on a DC with the canvas's font, pen and brush, selected into the DC
// only when a call needs them.
#include "platform/vcl/graphics.h"

#include "platform/core/sysutils.h"

#include <cmath>
#include <mutex>
#include <numbers>

namespace {

std::recursive_mutex& LockOf(void* p) { return *static_cast<std::recursive_mutex*>(p); }

const int kPenModes[] = {R2_BLACK,       R2_WHITE,      R2_NOP,         R2_NOT,
                         R2_COPYPEN,     R2_NOTCOPYPEN, R2_MERGEPENNOT, R2_MASKPENNOT,
                         R2_MERGENOTPEN, R2_MASKNOTPEN, R2_MERGEPEN,    R2_NOTMERGEPEN,
                         R2_MASKPEN,     R2_NOTMASKPEN, R2_XORPEN,      R2_NOTXORPEN};

// Points of the arc of the ellipse in the box, counterclockwise from the radial through
// (x3, y3) to the radial through (x4, y4), as the platform draws arcs.
std::vector<TPoint> ArcPoints(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
  double cx = (x1 + x2 - 1) / 2.0, cy = (y1 + y2 - 1) / 2.0;
  double rx = (x2 - x1 - 1) / 2.0, ry = (y2 - y1 - 1) / 2.0;
  std::vector<TPoint> pts;
  if (rx <= 0 || ry <= 0) return pts;
  // Screen y grows downwards, so counterclockwise on screen is increasing angle with y
  // flipped.
  double a0 = std::atan2(-(y3 - cy) / ry, (x3 - cx) / rx);
  double a1 = std::atan2(-(y4 - cy) / ry, (x4 - cx) / rx);
  if (a1 <= a0) a1 += 2 * std::numbers::pi;
  int steps = std::max(8, static_cast<int>((a1 - a0) * std::max(rx, ry) / 2));
  for (int i = 0; i <= steps; ++i) {
    double a = a0 + (a1 - a0) * i / steps;
    pts.push_back(TPoint(static_cast<int>(std::lround(cx + rx * std::cos(a))),
                         static_cast<int>(std::lround(cy - ry * std::sin(a)))));
  }
  return pts;
}

void Bezier(std::vector<TPoint>& out, TPoint p0, TPoint p1, TPoint p2, TPoint p3) {
  double len = std::hypot(p1.X - p0.X, p1.Y - p0.Y) + std::hypot(p2.X - p1.X, p2.Y - p1.Y) +
               std::hypot(p3.X - p2.X, p3.Y - p2.Y);
  int steps = std::clamp(static_cast<int>(len / 2), 1, 1000);
  for (int i = 1; i <= steps; ++i) {
    double t = static_cast<double>(i) / steps, u = 1 - t;
    double x = u * u * u * p0.X + 3 * u * u * t * p1.X + 3 * u * t * t * p2.X + t * t * t * p3.X;
    double y = u * u * u * p0.Y + 3 * u * u * t * p1.Y + 3 * u * t * t * p2.Y + t * t * t * p3.Y;
    TPoint p(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)));
    if (out.empty() || !(out.back() == p)) out.push_back(p);
  }
}

}  // namespace

TCanvas::TCanvas() {
  lock_ = new std::recursive_mutex();
  font_ = new TFont();
  font_->OnChange = TNotifyEvent(this, &TCanvas::FontChanged);
  pen_ = new TPen();
  pen_->OnChange = TNotifyEvent(this, &TCanvas::PenChanged);
  brush_ = new TBrush();
  brush_->OnChange = TNotifyEvent(this, &TCanvas::BrushChanged);
}

TCanvas::~TCanvas() {
  SetHandle(nullptr);
  FreeAndNil(font_);
  FreeAndNil(pen_);
  FreeAndNil(brush_);
  delete static_cast<std::recursive_mutex*>(lock_);
}

HDC TCanvas::Handle() {
  Changing();
  RequiredState({csHandleValid, csFontValid, csPenValid, csBrushValid});
  return handle_;
}

void TCanvas::SetHandle(HDC Value) {
  if (handle_ == Value) return;
  if (handle_) {
    DeselectHandles();
    handle_ = nullptr;
    state_.Exclude(csHandleValid);
  }
  if (Value) {
    state_.Include(csHandleValid);
    handle_ = Value;
  }
}

void TCanvas::RequiredState(TCanvasStates ReqState) {
  TCanvasStates needed = ReqState - state_;
  if (needed.Empty()) return;
  if (needed.Contains(csHandleValid)) {
    CreateHandle();
    if (!handle_) throw EInvalidOperation(SNoCanvasHandle);
  }
  if (needed.Contains(csFontValid)) SelectFont();
  if (needed.Contains(csPenValid)) SelectPen();
  if (needed.Contains(csBrushValid)) SelectBrush();
}

void TCanvas::SelectFont() {
  SelectObject(handle_, font_->Handle());
  SetTextColor(handle_, static_cast<COLORREF>(ColorToRGB(font_->Color())));
  state_.Include(csFontValid);
}

void TCanvas::SelectPen() {
  SelectObject(handle_, pen_->Handle());
  SetROP2(handle_, kPenModes[pen_->Mode()]);
  state_.Include(csPenValid);
}

void TCanvas::SelectBrush() {
  SelectObject(handle_, brush_->Handle());
  COLORREF c = static_cast<COLORREF>(ColorToRGB(brush_->Color()));
  if (brush_->Style() == bsSolid) {
    SetBkColor(handle_, c);
    SetBkMode(handle_, OPAQUE);
  } else {
    // Hatches are drawn only where they differ from the background colour.
    SetBkColor(handle_, ~c & 0xFFFFFF);
    SetBkMode(handle_, TRANSPARENT);
  }
  state_.Include(csBrushValid);
}

void TCanvas::DeselectHandles() {
  if (!handle_ || (state_ * TCanvasStates{csFontValid, csPenValid, csBrushValid}).Empty()) return;
  SelectObject(handle_, GetStockObject(BLACK_PEN));
  SelectObject(handle_, GetStockObject(HOLLOW_BRUSH));
  SelectObject(handle_, GetStockObject(SYSTEM_FONT));
  state_ -= TCanvasStates{csFontValid, csPenValid, csBrushValid};
}

void TCanvas::FontChanged(TObject*) {
  if (!state_.Contains(csFontValid)) return;
  state_.Exclude(csFontValid);
  SelectObject(handle_, GetStockObject(SYSTEM_FONT));
}

void TCanvas::PenChanged(TObject*) {
  if (!state_.Contains(csPenValid)) return;
  state_.Exclude(csPenValid);
  SelectObject(handle_, GetStockObject(BLACK_PEN));
}

void TCanvas::BrushChanged(TObject*) {
  if (!state_.Contains(csBrushValid)) return;
  state_.Exclude(csBrushValid);
  SelectObject(handle_, GetStockObject(HOLLOW_BRUSH));
}

void TCanvas::Changing() {
  if (OnChanging) OnChanging(this);
}

void TCanvas::Changed() {
  if (OnChange) OnChange(this);
}

void TCanvas::Refresh() { DeselectHandles(); }

TPoint TCanvas::PenPos() {
  RequiredState({csHandleValid});
  POINT p;
  GetCurrentPositionEx(handle_, &p);
  return p;
}

TRect TCanvas::ClipRect() {
  RequiredState({csHandleValid});
  RECT r;
  GetClipBox(handle_, &r);
  return r;
}

TColor TCanvas::Pixels(int X, int Y) {
  RequiredState({csHandleValid});
  COLORREF c = GetPixel(handle_, X, Y);
  return c == CLR_INVALID ? static_cast<TColor>(-1) : static_cast<TColor>(c);
}

void TCanvas::SetPixels(int X, int Y, TColor Value) {
  Changing();
  RequiredState({csHandleValid, csPenValid});
  SetPixel(handle_, X, Y, static_cast<COLORREF>(ColorToRGB(Value)));
  Changed();
}

TCanvasOrientation TCanvas::CanvasOrientation() {
  if (!handle_) return coLeftToRight;
  return (GetLayout(handle_) & LAYOUT_RTL) ? coRightToLeft : coLeftToRight;
}

void TCanvas::Lock() {
  LockOf(lock_).lock();
  ++lockCount_;
}

void TCanvas::Unlock() {
  if (lockCount_ <= 0) return;  // an unbalanced Unlock must not release another's lock
  --lockCount_;
  LockOf(lock_).unlock();
}

bool TCanvas::TryLock() {
  if (!LockOf(lock_).try_lock()) return false;
  ++lockCount_;
  return true;
}

// ---------------------------------------------------------------------------------
// Drawing

void TCanvas::Arc(int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4) {
  Changing();
  RequiredState({csHandleValid, csPenValid, csBrushValid});
  ::Arc(handle_, X1, Y1, X2, Y2, X3, Y3, X4, Y4);
  Changed();
}

void TCanvas::Chord(int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4) {
  Changing();
  RequiredState({csHandleValid, csPenValid, csBrushValid});
  std::vector<TPoint> pts = ArcPoints(X1, Y1, X2, Y2, X3, Y3, X4, Y4);
  if (pts.size() >= 2) ::Polygon(handle_, pts.data(), static_cast<int>(pts.size()));
  Changed();
}

void TCanvas::Pie(int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4) {
  Changing();
  RequiredState({csHandleValid, csPenValid, csBrushValid});
  ::Pie(handle_, X1, Y1, X2, Y2, X3, Y3, X4, Y4);
  Changed();
}

void TCanvas::Ellipse(int X1, int Y1, int X2, int Y2) {
  Changing();
  RequiredState({csHandleValid, csPenValid, csBrushValid});
  ::Ellipse(handle_, X1, Y1, X2, Y2);
  Changed();
}

void TCanvas::Rectangle(int X1, int Y1, int X2, int Y2) {
  Changing();
  RequiredState({csHandleValid, csPenValid, csBrushValid});
  ::Rectangle(handle_, X1, Y1, X2, Y2);
  Changed();
}

void TCanvas::RoundRect(int X1, int Y1, int X2, int Y2, int X3, int Y3) {
  Changing();
  RequiredState({csHandleValid, csPenValid, csBrushValid});
  ::RoundRect(handle_, X1, Y1, X2, Y2, X3, Y3);
  Changed();
}

void TCanvas::FillRect(const TRect& Rect) {
  Changing();
  RequiredState({csHandleValid, csBrushValid});
  ::FillRect(handle_, &Rect, brush_->Handle());
  Changed();
}

void TCanvas::FrameRect(const TRect& Rect) {
  Changing();
  RequiredState({csHandleValid, csBrushValid});
  ::FrameRect(handle_, &Rect, brush_->Handle());
  Changed();
}

void TCanvas::DrawFocusRect(const TRect& Rect) {
  Changing();
  RequiredState({csHandleValid, csBrushValid});
  ::DrawFocusRect(handle_, &Rect);
  Changed();
}

void TCanvas::MoveTo(int X, int Y) {
  RequiredState({csHandleValid});
  MoveToEx(handle_, X, Y, nullptr);
}

void TCanvas::LineTo(int X, int Y) {
  Changing();
  RequiredState({csHandleValid, csPenValid, csBrushValid});
  ::LineTo(handle_, X, Y);
  Changed();
}

void TCanvas::Polygon(const TPoint* Points, int Count) {
  if (!Points || Count <= 0) return;
  Changing();
  RequiredState({csHandleValid, csPenValid, csBrushValid});
  ::Polygon(handle_, Points, Count);
  Changed();
}

void TCanvas::Polyline(const TPoint* Points, int Count) {
  if (!Points || Count <= 0) return;
  Changing();
  RequiredState({csHandleValid, csPenValid, csBrushValid});
  ::Polyline(handle_, Points, Count);
  Changed();
}

void TCanvas::PolyBezier(const TPoint* Points, int Count) {
  if (!Points || Count < 4) return;
  std::vector<TPoint> line{Points[0]};
  for (int i = 0; i + 3 < Count; i += 3) Bezier(line, Points[i], Points[i + 1], Points[i + 2], Points[i + 3]);
  Changing();
  RequiredState({csHandleValid, csPenValid, csBrushValid});
  // A polyline leaves out its last pixel; a Bézier curve ends on its end point.
  ::Polyline(handle_, line.data(), static_cast<int>(line.size()));
  const TPoint& e = line.back();
  ::Polyline(handle_, std::vector<TPoint>{e, TPoint(e.X + 1, e.Y)}.data(), 2);
  Changed();
}

void TCanvas::FloodFill(int X, int Y, TColor Color, TFillStyle FillStyle) {
  Changing();
  RequiredState({csHandleValid, csBrushValid});
  RECT box;
  if (GetClipBox(handle_, &box) == ERROR || IsRectEmpty(box) || !PtInRect(box, TPoint(X, Y))) {
    Changed();
    return;
  }
  COLORREF key = static_cast<COLORREF>(ColorToRGB(Color)) & 0xFFFFFF;
  // fsSurface fills the area of Color; fsBorder the area up to a border of Color.
  auto inside = [&](int x, int y) {
    bool same = (GetPixel(handle_, x, y) & 0xFFFFFF) == key;
    return FillStyle == fsSurface ? same : !same;
  };
  if (!inside(X, Y)) {
    Changed();
    return;
  }
  const int w = box.Width(), h = box.Height();
  std::vector<uint8_t> seen(static_cast<size_t>(w) * h, 0);
  std::vector<TRect> spans;
  std::vector<TPoint> stack{TPoint(X, Y)};
  auto mark = [&](int x, int y) -> uint8_t& { return seen[static_cast<size_t>(y - box.Top) * w + (x - box.Left)]; };
  // Scan-line fill: find the span of each seed, then seed the rows above and below.
  while (!stack.empty()) {
    TPoint p = stack.back();
    stack.pop_back();
    if (mark(p.X, p.Y) || !inside(p.X, p.Y)) continue;
    int l = p.X, r = p.X;
    while (l > box.Left && !mark(l - 1, p.Y) && inside(l - 1, p.Y)) --l;
    while (r + 1 < box.Right && !mark(r + 1, p.Y) && inside(r + 1, p.Y)) ++r;
    for (int x = l; x <= r; ++x) mark(x, p.Y) = 1;
    spans.push_back(TRect(l, p.Y, r + 1, p.Y + 1));
    for (int dy : {-1, 1}) {
      int y = p.Y + dy;
      if (y < box.Top || y >= box.Bottom) continue;
      bool run = false;
      for (int x = l; x <= r; ++x) {
        bool in = !mark(x, y) && inside(x, y);
        if (in && !run) stack.push_back(TPoint(x, y));
        run = in;
      }
    }
  }
  HBRUSH b = brush_->Handle();
  for (const TRect& s : spans) ::FillRect(handle_, &s, b);
  Changed();
}

void TCanvas::CopyRect(const TRect& Dest, TCanvas* Canvas, const TRect& Source) {
  if (!Canvas) return;
  Changing();
  RequiredState({csHandleValid, csFontValid, csBrushValid});
  Canvas->RequiredState({csHandleValid, csBrushValid});
  StretchBlt(handle_, Dest.Left, Dest.Top, Dest.Width(), Dest.Height(), Canvas->handle_, Source.Left,
             Source.Top, Source.Width(), Source.Height(), static_cast<DWORD>(copyMode_));
  Changed();
}

void TCanvas::Draw(int X, int Y, TGraphic* Graphic) {
  if (!Graphic || Graphic->Empty()) return;
  StretchDraw(TRect(X, Y, X + Graphic->Width(), Y + Graphic->Height()), Graphic);
}

void TCanvas::StretchDraw(const TRect& Rect, TGraphic* Graphic) {
  if (!Graphic || Graphic->Empty()) return;
  Changing();
  RequiredState({csHandleValid});
  // Monochrome graphics take the brush colour for white and the font colour for black.
  SetBkColor(handle_, static_cast<COLORREF>(ColorToRGB(brush_->Color())));
  SetTextColor(handle_, static_cast<COLORREF>(ColorToRGB(font_->Color())));
  Graphic->Draw(this, Rect);
  Changed();
}

TSize TCanvas::TextExtent(const AnsiString& Text) {
  RequiredState({csHandleValid, csFontValid});
  SIZE sz{};
  GetTextExtentPoint32A(handle_, Text.data(), static_cast<int>(Text.size()), &sz);
  return sz;
}

void TCanvas::TextOut(int X, int Y, const AnsiString& Text) {
  Changing();
  RequiredState({csHandleValid, csFontValid, csBrushValid});
  ExtTextOutA(handle_, X, Y, static_cast<UINT>(textFlags_), nullptr, Text.data(),
              static_cast<UINT>(Text.size()), nullptr);
  MoveTo(X + TextWidth(Text), Y);
  Changed();
}

void TCanvas::TextRect(const TRect& Rect, int X, int Y, const AnsiString& Text) {
  Changing();
  RequiredState({csHandleValid, csFontValid, csBrushValid});
  UINT options = ETO_CLIPPED | static_cast<UINT>(textFlags_);
  if (brush_->Style() != bsClear) options |= ETO_OPAQUE;
  ExtTextOutA(handle_, X, Y, options, &Rect, Text.data(), static_cast<UINT>(Text.size()), nullptr);
  Changed();
}

void TCanvas::BrushCopy(const TRect& Dest, TBitmap* Bitmap, const TRect& Source, TColor Color) {
  if (!Bitmap || Bitmap->Empty()) return;
  Changing();
  RequiredState({csHandleValid, csBrushValid});
  const int w = Dest.Width(), h = Dest.Height();
  if (w <= 0 || h <= 0) {
    Changed();
    return;
  }
  // The source part at the destination size, its mask (white where Color is) and the
  // result: bitmap outside the mask, brush inside, put down in one blit.
  HDC src = Bitmap->Canvas()->Handle();
  HDC mem = CreateCompatibleDC(handle_);
  HBITMAP part = CreateBitmap(w, h, 1, 32, nullptr);
  HGDIOBJ oldPart = SelectObject(mem, part);
  StretchBlt(mem, 0, 0, w, h, src, Source.Left, Source.Top, Source.Width(), Source.Height(), SRCCOPY);

  HDC maskDC = CreateCompatibleDC(handle_);
  HBITMAP mask = CreateBitmap(w, h, 1, 1, nullptr);
  HGDIOBJ oldMask = SelectObject(maskDC, mask);
  SetBkColor(mem, static_cast<COLORREF>(ColorToRGB(Color)));
  BitBlt(maskDC, 0, 0, w, h, mem, 0, 0, SRCCOPY);

  // Mask to colour: white becomes the brush (through a pattern blit), black keeps the
  // bitmap: D = (mask AND brush) OR (NOT mask AND D).
  SetTextColor(mem, RGB(0, 0, 0));
  SetBkColor(mem, RGB(255, 255, 255));
  HGDIOBJ oldBrush = SelectObject(mem, brush_->Handle());
  BitBlt(mem, 0, 0, w, h, maskDC, 0, 0, 0x00E20746);  // DSPDxax
  SelectObject(mem, oldBrush);
  BitBlt(handle_, Dest.Left, Dest.Top, w, h, mem, 0, 0, SRCCOPY);

  SelectObject(maskDC, oldMask);
  DeleteDC(maskDC);
  DeleteObject(mask);
  SelectObject(mem, oldPart);
  DeleteDC(mem);
  DeleteObject(part);
  Changed();
}
