// TCanvas: drawing on a DC with the canvas's font, pen and brush, selected into the DC
// only when a call needs them.
#include "platform/vcl/graphics.h"

#include "platform/core/sysutils.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <mutex>

namespace {

// Draws through a Windows DC and keeps in state_ a record of which of the canvas's font, pen and
// brush are currently selected there. A drawing method calls Changing, then RequiredState, then
// the GDI function, then Changed. RequiredState first puts down any fill or text still held back,
// then selects just what state_ lacks. When a tool changes, its handler puts a stock object in the
// DC and clears the flag, so the next call selects the tool anew. The drawing methods take no lock
// themselves; callers sharing a canvas between threads bracket their work with Lock and Unlock.
std::recursive_mutex& LockOf(void* p) { return *static_cast<std::recursive_mutex*>(p); }

// Indexed directly by the pen's Mode, so the entries must stay in the order of the mode values.
const int kPenModes[] = {R2_BLACK,       R2_WHITE,      R2_NOP,         R2_NOT,        R2_COPYPEN,  R2_NOTCOPYPEN,
                         R2_MERGEPENNOT, R2_MASKPENNOT, R2_MERGENOTPEN, R2_MASKNOTPEN, R2_MERGEPEN, R2_NOTMERGEPEN,
                         R2_MASKPEN,     R2_NOTMASKPEN, R2_XORPEN,      R2_NOTXORPEN};

}  // namespace

TCanvas::TCanvas() {
  lock_ = new std::recursive_mutex();
  font_ = new TFont();
  // The canvas listens to its own tools: any later change to one of them has to clear its state
  // flag, or drawing would go on with the old GDI object.
  font_->OnChange = TNotifyEvent(this, &TCanvas::FontChanged);
  pen_ = new TPen();
  pen_->OnChange = TNotifyEvent(this, &TCanvas::PenChanged);
  brush_ = new TBrush();
  brush_->OnChange = TNotifyEvent(this, &TCanvas::BrushChanged);
}

TCanvas::~TCanvas() {
  // Must come before the tools are freed: it draws what is pending and puts stock objects in the
  // DC, so no font, pen or brush is deleted while selected.
  SetHandle(nullptr);
  FreeAndNil(deferredBrush_);
  FreeAndNil(heldFont_);
  FreeAndNil(font_);
  FreeAndNil(pen_);
  FreeAndNil(brush_);
  delete static_cast<std::recursive_mutex*>(lock_);
}

HDC TCanvas::Handle() {
  Changing();
  // The caller will use the DC directly, so pending drawing goes out first and all three tools are
  // selected. Changed is not raised, since the canvas cannot know when the caller is done.
  RequiredState({csHandleValid, csFontValid, csPenValid, csBrushValid});
  return handle_;
}

void TCanvas::SetHandle(HDC Value) {
  if (handle_ == Value) return;
  // Pending drawing belongs to the old DC, so it goes out before that DC is given up.
  FlushDeferredFill();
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

HDC TCanvas::MeasureHandle() {
  // Measuring puts down no pixels, so a pending fill or text may stay pending; hence SelectState
  // and not RequiredState.
  SelectState({csHandleValid, csFontValid});
  return handle_;
}

void TCanvas::RequiredState(TCanvasStates ReqState) {
  FlushDeferredFill();
  SelectState(ReqState);
}

void TCanvas::SelectState(TCanvasStates ReqState) {
  // Only the missing states are worked on: with the font and handle valid, a request for handle,
  // font and brush selects the brush alone.
  TCanvasStates needed = ReqState - state_;
  if (needed.Empty()) return;
  // The handle comes first because the three Select methods below write to handle_.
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
  // The raster operation is part of the pen's state, so a change of Mode takes effect through
  // PenChanged and a new selection.
  SetROP2(handle_, kPenModes[pen_->Mode()]);
  state_.Include(csPenValid);
}

void TCanvas::SelectBrush() {
  SelectObject(handle_, brush_->Handle());
  // The background colour and mode follow the brush, so they also decide how text and the gaps of
  // dashed pens come out. For other styles the colour is inverted within 24 bits: 0x0000FF gives
  // 0xFFFF00, and the mask keeps the top byte zero.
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
  // Stock objects take the place of the canvas's tools, which may then be deleted. csHandleValid
  // stays set because the DC itself is still in use.
  SelectObject(handle_, GetStockObject(BLACK_PEN));
  SelectObject(handle_, GetStockObject(HOLLOW_BRUSH));
  SelectObject(handle_, GetStockObject(SYSTEM_FONT));
  state_ -= TCanvasStates{csFontValid, csPenValid, csBrushValid};
}

void TCanvas::FontChanged(TObject*) {
  // Nothing to undo when the font is not selected. Otherwise the flag falls and the stock font
  // goes in, so the DC no longer holds the font's former handle.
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

// Forces the tools to be selected anew by the next call, for use after other code has altered the
// DC's selections.
void TCanvas::Refresh() { DeselectHandles(); }

TPoint TCanvas::PenPos() {
  RequiredState({csHandleValid});
  POINT p;
  GetCurrentPositionEx(handle_, &p);
  return p;
}

TRect TCanvas::ClipRect() {
  // Does not draw a pending fill, as reading the clip box does not depend on pixels.
  SelectState({csHandleValid});
  RECT r;
  GetClipBox(handle_, &r);
  return r;
}

TColor TCanvas::Pixels(int X, int Y) {
  // A pending fill must be on the surface before the pixel is read, or the old colour would come
  // back.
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
  // The count goes up only once the mutex is held and comes down before it is released. The mutex
  // is recursive, so one thread may nest Lock calls, each needing its own Unlock.
  lockCount_.Begin();
}

void TCanvas::Unlock() {
  if (!lockCount_.Locked()) return;  // an unbalanced Unlock must not release another's lock
  lockCount_.End();
  LockOf(lock_).unlock();
}

bool TCanvas::TryLock() {
  if (!LockOf(lock_).try_lock()) return false;
  lockCount_.Begin();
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
  ::Chord(handle_, X1, Y1, X2, Y2, X3, Y3, X4, Y4);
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

// Puts off a fill so that a later one covering it can replace it unseen. Earlier pending work is
// drawn first, which leaves at most one operation waiting.
void TCanvas::DeferFillRect(const TRect& Rect) {
  FlushDeferredFill();
  if (!deferredBrush_) deferredBrush_ = new TBrush();
  // A copy, because the canvas brush may change before the fill is drawn.
  deferredBrush_->Assign(brush_);
  deferredRect_ = Rect;
  fillDeferred_ = true;
}

void TCanvas::FlushDeferredFill() {
  FlushHeldText();
  if (!fillDeferred_) return;
  // Cleared before drawing, since RequiredState below calls this method again and would otherwise
  // recurse without end.
  fillDeferred_ = false;
  Changing();
  // Only the handle is needed: FillRect takes the brush as an argument, so the canvas's selected
  // brush stays as it is.
  RequiredState({csHandleValid});
  ::FillRect(handle_, &deferredRect_, deferredBrush_->Handle());
  Changed();
}

// The held text as TextRect would have drawn it then: its font and brush are selected for
// it alone, and selected anew for whatever comes next.
void TCanvas::FlushHeldText() {
  if (!textHeld_) return;
  // Cleared first, so that an OnChanging handler which draws on this canvas does not come back
  // here with the same text.
  textHeld_ = false;
  Changing();
  SelectState({csHandleValid});
  SelectObject(handle_, heldFont_->Handle());
  SetTextColor(handle_, static_cast<COLORREF>(ColorToRGB(heldFont_->Color())));
  SetBkColor(handle_, static_cast<COLORREF>(ColorToRGB(heldBackground_)));
  SetBkMode(handle_, OPAQUE);
  ExtTextOutA(handle_, heldX_, heldY_, ETO_CLIPPED | ETO_OPAQUE | static_cast<UINT>(heldFlags_), &heldRect_,
              heldText_.data(), static_cast<UINT>(heldText_.size()), nullptr);
  // The held font leaves the DC, which may outlive it.
  SelectObject(handle_, GetStockObject(SYSTEM_FONT));
  // The brush flag falls although no brush was selected, because the background colour and mode
  // that go with it were overwritten. The pen was not touched and stays valid.
  state_ -= TCanvasStates{csFontValid, csBrushValid};
  Changed();
}

// Forgets pending work that Rect hides completely. With a pending fill of (10, 10, 50, 50), a Rect
// of (0, 0, 100, 100) drops it, while (20, 0, 100, 100) does not. Held text is clipped to its
// rectangle, so comparing rectangles is enough for it too.
void TCanvas::DropCovered(const TRect& Rect) {
  if (CoversDeferredFill(Rect)) fillDeferred_ = false;
  if (textHeld_ && Rect.Left <= heldRect_.Left && Rect.Top <= heldRect_.Top && Rect.Right >= heldRect_.Right &&
      Rect.Bottom >= heldRect_.Bottom)
    textHeld_ = false;
}

// Both fills meet the same clip region and mapping: either changes only through the DC,
// which draws the held fill first.
bool TCanvas::CoversDeferredFill(const TRect& Rect) const {
  return fillDeferred_ && Rect.Left <= deferredRect_.Left && Rect.Top <= deferredRect_.Top &&
         Rect.Right >= deferredRect_.Right && Rect.Bottom >= deferredRect_.Bottom;
}

void TCanvas::FillRect(const TRect& Rect) {
  // Must run before RequiredState, which would draw the pending work. Only a solid brush hides
  // everything beneath it; a hatched or clear one lets the old content show.
  if (brush_->Style() == bsSolid) DropCovered(Rect);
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
  // The brush is needed as well, since the gaps of a dashed pen are filled or left according to
  // the background mode it sets.
  RequiredState({csHandleValid, csPenValid, csBrushValid});
  ::LineTo(handle_, X, Y);
  Changed();
}

void TCanvas::Polygon(const TPoint* Points, int Count) {
  // Bad input returns before Changing, so no notification is raised for a call that draws nothing.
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
  // The first curve takes four points and each further one three. A Count of 9 gives 9 - 8 % 3 =
  // 7, a start point and two curves.
  if (!Points || Count < 4) return;
  Changing();
  RequiredState({csHandleValid, csPenValid, csBrushValid});
  // Points beyond the last whole curve are left out.
  ::PolyBezier(handle_, Points, static_cast<DWORD>(Count - (Count - 1) % 3));
  Changed();
}

void TCanvas::FloodFill(int X, int Y, TColor Color, TFillStyle FillStyle) {
  Changing();
  RequiredState({csHandleValid, csBrushValid});
  ::ExtFloodFill(handle_, X, Y, static_cast<COLORREF>(ColorToRGB(Color)),
                 FillStyle == fsSurface ? FLOODFILLSURFACE : FLOODFILLBORDER);
  Changed();
}

void TCanvas::CopyRect(const TRect& Dest, TCanvas* Canvas, const TRect& Source) {
  if (!Canvas) return;
  Changing();
  // Font and brush give the text and background colours that GDI uses when it converts a
  // monochrome source to colour.
  RequiredState({csHandleValid, csFontValid, csBrushValid});
  // The source canvas must put down its own pending drawing, or the copy would miss it. Its
  // background colour decides which pixels turn white in a monochrome destination.
  Canvas->RequiredState({csHandleValid, csBrushValid});
  StretchBlt(handle_, Dest.Left, Dest.Top, Dest.Width(), Dest.Height(), Canvas->handle_, Source.Left, Source.Top,
             Source.Width(), Source.Height(), static_cast<DWORD>(copyMode_));
  Changed();
}

void TCanvas::Draw(int X, int Y, TGraphic* Graphic) {
  if (!Graphic || Graphic->Empty()) return;
  // A graphic's size may come from a file: the far corner stops at the last int.
  auto end = [](int from, int size) {
    return static_cast<int>(std::clamp<int64_t>(int64_t(from) + size, INT_MIN, INT_MAX));
  };
  // The sum is formed in 64 bits: X = 10 with a width of 2147483647 ends at 2147483647 instead of
  // wrapping to a negative edge.
  StretchDraw(TRect(X, Y, end(X, Graphic->Width()), end(Y, Graphic->Height())), Graphic);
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
  SelectState({csHandleValid, csFontValid});
  SIZE sz{};
  GetTextExtentPoint32A(handle_, Text.data(), static_cast<int>(Text.size()), &sz);
  return sz;
}

void TCanvas::TextOut(int X, int Y, const AnsiString& Text) {
  Changing();
  RequiredState({csHandleValid, csFontValid, csBrushValid});
  ExtTextOutA(handle_, X, Y, static_cast<UINT>(textFlags_), nullptr, Text.data(), static_cast<UINT>(Text.size()),
              nullptr);
  // Leaves the pen position at the end of the text, so a following LineTo starts there.
  MoveTo(X + TextWidth(Text), Y);
  Changed();
}

void TCanvas::TextRect(const TRect& Rect, int X, int Y, const AnsiString& Text) {
  // Every style but bsClear paints the whole rectangle with the background colour, so earlier work
  // inside it can be dropped. This has to precede the flush.
  if (brush_->Style() != bsClear) DropCovered(Rect);
  // Everything the text depends on is copied, as font, brush and flags may change before it is
  // drawn. Changing and Changed are raised by FlushHeldText, not here.
  if (holdTexts_ && brush_->Style() == bsSolid) {
    FlushDeferredFill();
    if (!heldFont_) heldFont_ = new TFont();
    // At the canvas font's resolution, so that the copy keeps its height rather than its size.
    heldFont_->SetPixelsPerInch(font_->PixelsPerInch());
    heldFont_->Assign(font_);
    heldBackground_ = brush_->Color();
    heldRect_ = Rect;
    heldX_ = X;
    heldY_ = Y;
    heldFlags_ = textFlags_;
    heldText_ = Text;
    textHeld_ = true;
    return;
  }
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
    // Changing has already been raised, so its counterpart follows even though nothing is drawn.
    Changed();
    return;
  }
  // The source part at the destination size, its mask (white where Color is) and the
  // result: bitmap outside the mask, brush inside, put down in one blit.
  HDC src = Bitmap->Canvas()->Handle();
  HDC mem = CreateCompatibleDC(handle_);
  HBITMAP part = CreateBitmap(w, h, 1, 32, nullptr);
  HGDIOBJ oldPart = SelectObject(mem, part);
  // Stretched once, here; every later blit is one to one, so mask and picture match pixel for
  // pixel.
  StretchBlt(mem, 0, 0, w, h, src, Source.Left, Source.Top, Source.Width(), Source.Height(), SRCCOPY);

  HDC maskDC = CreateCompatibleDC(handle_);
  HBITMAP mask = CreateBitmap(w, h, 1, 1, nullptr);
  HGDIOBJ oldMask = SelectObject(maskDC, mask);
  // In a blit from colour to monochrome, source pixels equal to the source DC's background colour
  // become white and all others black.
  SetBkColor(mem, static_cast<COLORREF>(ColorToRGB(Color)));
  BitBlt(maskDC, 0, 0, w, h, mem, 0, 0, SRCCOPY);

  // Mask to colour: white becomes the brush (through a pattern blit), black keeps the
  // bitmap: D = (mask AND brush) OR (NOT mask AND D).
  SetTextColor(mem, RGB(0, 0, 0));
  // In the other direction black takes the text colour and white the background colour, so these
  // two must be pure black and white for the mask to work bit by bit.
  SetBkColor(mem, RGB(255, 255, 255));
  HGDIOBJ oldBrush = SelectObject(mem, brush_->Handle());
  BitBlt(mem, 0, 0, w, h, maskDC, 0, 0, 0x00E20746);  // DSPDxax
  // The brush belongs to brush_ and must leave the temporary DC before that DC goes.
  SelectObject(mem, oldBrush);
  BitBlt(handle_, Dest.Left, Dest.Top, w, h, mem, 0, 0, SRCCOPY);

  // A bitmap cannot be deleted while selected, so the old one goes back in before each
  // DeleteObject.
  SelectObject(maskDC, oldMask);
  DeleteDC(maskDC);
  DeleteObject(mask);
  SelectObject(mem, oldPart);
  DeleteDC(mem);
  DeleteObject(part);
  Changed();
}
