/*
 * Draws on a platform canvas through GDI and keeps the canvas's cached font and brush in step with
 * its device context. Text and focus drawing first ask the canvas to select its current objects,
 * since raw GDI calls would otherwise use stale ones. Borders, edges and bordered areas come down
 * to plain rectangle fills, with FillAreaOrTile also laying bitmaps. Clip changes go through
 * TcxRegion, whose methods may free their argument, so ownership has to be followed from call to
 * call. Several methods leave the brush or font changed for whatever is drawn next.
 */
#include "cx/base/cxGraphics.h"

#include "platform/core/owned.h"
#include "platform/core/sysutils.h"
#include "platform/win/winuser.h"

#include <algorithm>

UINT TextFlagsToDrawTextFlags(TcxTextFlags AFlags) {
  static constexpr struct {
    // Left and top alignment have no entry because DT_LEFT and DT_TOP are zero. As an example,
    // tfSingleLine with tfAlignVCenter gives DT_SINGLELINE, DT_VCENTER and the default
    // DT_NOPREFIX.
    TcxTextFlags Flag;
    UINT DrawTextFlags;
  } kMap[] = {{tfAlignRight, DT_RIGHT},
              {tfAlignHCenter, DT_CENTER},
              {tfAlignBottom, DT_BOTTOM},
              {tfAlignVCenter, DT_VCENTER},
              {tfSingleLine, DT_SINGLELINE},
              {tfDontClip, DT_NOCLIP},
              {tfExpandTabs, DT_EXPANDTABS},
              {tfWordBreak, DT_WORDBREAK | DT_EDITCONTROL},
              {tfShowEndEllipsis, DT_END_ELLIPSIS},
              {tfCalcRectOnly, DT_CALCRECT},
              {tfShowPathEllipsis, DT_PATH_ELLIPSIS}};
  UINT result = DT_NOPREFIX;
  for (const auto& m : kMap)
    if (AFlags & m.Flag) result |= m.DrawTextFlags;
  if (AFlags & tfShowPrefix) result &= ~DT_NOPREFIX;
  return result;
}

// ---------------------------------------------------------------------------------
// TcxRegion

TcxRegion::TcxRegion() : handle_(CreateRectRgn(0, 0, 0, 0)) {}

TcxRegion::TcxRegion(const TRect& ABounds) : handle_(CreateRectRgnIndirect(&ABounds)) {}

TcxRegion::TcxRegion(int ALeft, int ATop, int ARight, int ABottom)
    : handle_(CreateRectRgn(ALeft, ATop, ARight, ABottom)) {}

// May be called more than once: the handle is cleared after deletion, so the destructor finds
// nothing left to delete.
void TcxRegion::DestroyHandle() {
  if (!handle_) return;
  DeleteObject(handle_);
  handle_ = nullptr;
}

bool TcxRegion::IsEmpty() const {
  RECT r;
  return GetRgnBox(handle_, &r) == NULLREGION;
}

void TcxRegion::CombineWith(TcxRegion* ARegion, TcxRegionOperation AOperation, bool ADestroyRegion) {
  // Indexed by the operation, so the order must match TcxRegionOperation.
  static constexpr int kModes[] = {RGN_COPY, RGN_OR, RGN_DIFF, RGN_AND};
  // RGN_COPY takes the first source alone. In the general call that is this region itself, so
  // replacing needs a call of its own with the argument first.
  if (AOperation == roSet) CombineRgn(handle_, ARegion->Handle(), nullptr, RGN_COPY);
  else CombineRgn(handle_, handle_, ARegion->Handle(), kModes[AOperation]);
  if (ADestroyRegion) ARegion->Free();
}

bool TcxRegion::SameAs(TcxRegion* ARegion) const {
  if (!ARegion) return false;
  // Two empty regions count as equal whatever their handles hold, without asking GDI to compare
  // them.
  if (IsEmpty() && ARegion->IsEmpty()) return true;
  return SameAsHandle(ARegion->Handle());
}

bool TcxRegion::SameAsHandle(HRGN ARegionHandle) const { return EqualRgn(handle_, ARegionHandle) != FALSE; }

void TcxRegion::Offset(int DX, int DY) { OffsetRgn(handle_, DX, DY); }

// ---------------------------------------------------------------------------------
// TcxCanvas

TPoint TcxCanvas::GetWindowOrg() const {
  // Starts at zero, so a failed query leaves an origin of 0, 0.
  POINT p{0, 0};
  GetWindowOrgEx(Handle(), &p);
  return p;
}

void TcxCanvas::SetBrushColor(TColor Value) {
  if (Brush()->Color() != Value) Brush()->SetColor(Value);
}

void TcxCanvas::ApplyViewParams(const TcxViewParameters& AParams) {
  SetBrushColor(AParams.Color);
  // The font goes first: assigning it brings its own colour along, which would overwrite the text
  // colour if the order were reversed. A null font keeps the canvas's current one.
  if (AParams.Font) SetFont(AParams.Font);
  Font()->SetColor(AParams.TextColor);
}

void TcxCanvas::FillAreaOrTile(const TRect& R, TBitmap* ABitmap) {
  if (IsRectEmpty(R)) return;
  if (!ABitmap || ABitmap->Empty()) {
    canvas_->FillRect(R);
    return;
  }
  const int w = ABitmap->Width(), h = ABitmap->Height();
  // Floor division: truncating toward zero would start the grid one tile late left of
  // or above the origin and leave a strip of the rectangle unpainted.
  auto floorDiv = [](int a, int b) { return a / b - (a % b != 0 && a < 0 ? 1 : 0); };
  // The right and bottom edges lie outside the rectangle, hence the minus one: a right edge of 16
  // ends in column 1 and does not touch column 2.
  const int firstCol = floorDiv(R.Left, w), lastCol = floorDiv(R.Right - 1, w);
  const int firstRow = floorDiv(R.Top, h), lastRow = floorDiv(R.Bottom - 1, h);
  for (int row = firstRow; row <= lastRow; ++row)
    for (int col = firstCol; col <= lastCol; ++col) {
      TRect part;
      // Only the part of the tile inside R is drawn, so nothing spills over the edges and no clip
      // region is needed.
      if (!IntersectRect(part, Bounds(col * w, row * h, w, h), R)) continue;
      TRect source = part;
      // Moves the part back into the bitmap's own coordinates: 10 to 16 on the canvas, in column 1
      // of 8-pixel tiles, is read from 2 to 8.
      OffsetRect(source, -col * w, -row * h);
      canvas_->CopyRect(part, ABitmap->Canvas(), source);
    }
}

void TcxCanvas::FillFrameBands(const TRect& R, TColor AColor, int AWidth, TcxBorders ABorders) {
  if (IsRectEmpty(R)) return;
  if (AColor != clDefault) SetBrushColor(AColor);
  // Each band is cut off at the opposite edge, so a width larger than R fills R and does not reach
  // beyond it.
  if (ABorders.Contains(bLeft)) FillAreaOrTile(TRect(R.Left, R.Top, std::min(R.Left + AWidth, R.Right), R.Bottom));
  if (ABorders.Contains(bRight)) FillAreaOrTile(TRect(std::max(R.Right - AWidth, R.Left), R.Top, R.Right, R.Bottom));
  if (ABorders.Contains(bTop)) FillAreaOrTile(TRect(R.Left, R.Top, R.Right, std::min(R.Top + AWidth, R.Bottom)));
  if (ABorders.Contains(bBottom)) FillAreaOrTile(TRect(R.Left, std::max(R.Bottom - AWidth, R.Top), R.Right, R.Bottom));
}

void TcxCanvas::FillBorderSides(const TRect& R, TColor ALeftTopColor, TColor ARightBottomColor, TcxBorders ABorders,
                                int AWidth) {
  auto band = [&](TcxBorder side, TColor color, TRect b) {
    if (!ABorders.Contains(side)) return;
    SetBrushColor(color);
    canvas_->FillRect(b);
  };
  // The order decides the corners. In a one-pixel raised edge the top right and bottom left pixels
  // take the right and bottom colour.
  band(bLeft, ALeftTopColor, TRect(R.Left, R.Top, R.Left + AWidth, R.Bottom));
  band(bTop, ALeftTopColor, TRect(R.Left, R.Top, R.Right, R.Top + AWidth));
  band(bRight, ARightBottomColor, TRect(R.Right - AWidth, R.Top, R.Right, R.Bottom));
  band(bBottom, ARightBottomColor, TRect(R.Left, R.Bottom - AWidth, R.Right, R.Bottom));
}

void TcxCanvas::FillBorderedArea(const TRect& R, const TcxViewParameters& AParams, TcxBorders ABorders,
                                 TColor ABorderColor, int ABorderWidth) {
  FillFrameBands(R, ABorderColor, ABorderWidth, ABorders);
  // The area shrinks only on sides that have a border, so the background reaches the edge on the
  // others. If the borders use up all of R, the fill sees an empty rectangle and does nothing.
  TRect inner = R;
  if (ABorders.Contains(bLeft)) inner.Left += ABorderWidth;
  if (ABorders.Contains(bTop)) inner.Top += ABorderWidth;
  if (ABorders.Contains(bRight)) inner.Right -= ABorderWidth;
  if (ABorders.Contains(bBottom)) inner.Bottom -= ABorderWidth;
  SetBrushColor(AParams.Color);
  FillAreaOrTile(inner, AParams.Bitmap);
}

void TcxCanvas::Paint3DEdge(const TRect& R, bool ASunken, bool AOuter, TcxBorders ABorders) {
  static constexpr TColor kColors[2][2][2] = {
      {{clBtnHighlight, clBtnShadow}, {cl3DLight, cl3DDkShadow}},   // raised: inner, outer
      {{cl3DDkShadow, cl3DLight}, {clBtnShadow, clBtnHighlight}}};  // sunken: inner, outer
  // The first colour is for left and top, the second for right and bottom. Sunken and outer
  // together give clBtnShadow and clBtnHighlight. One call draws a single one-pixel ring; a caller
  // wanting both rings passes a smaller R for the inner one.
  const TColor* c = kColors[ASunken][AOuter];
  FillBorderSides(R, c[0], c[1], ABorders, 1);
}

void TcxCanvas::PaintFocusFrame(const TRect& R) {
  SetBrushColor(clWhite);
  Font()->SetColor(clBlack);
  // DrawFocusRect goes straight to the device context, so the colours just set must be selected
  // there first. It inverts pixels, which means a second call with the same rectangle removes the
  // frame. White brush and black font remain set afterwards.
  canvas_->RequiredState({csHandleValid, csFontValid, csBrushValid});
  canvas_->DrawFocusRect(R);
}

void TcxCanvas::InvertArea(const TRect& R) {
  // Inverting the destination ignores the source, so the canvas can serve as its own. Calling it
  // twice restores the picture; the copy mode ends as cmSrcCopy whatever it was before.
  canvas_->SetCopyMode(cmDstInvert);
  canvas_->CopyRect(R, canvas_, R);
  canvas_->SetCopyMode(cmSrcCopy);
}

TSize TcxCanvas::GetTextSize(const AnsiString& AText) {
  canvas_->RequiredState({csHandleValid, csFontValid});
  SIZE s{0, 0};
  GetTextExtentPoint(canvas_->Handle(), AText.c_str(), static_cast<int>(AText.size()), &s);
  return s;
}

int TcxCanvas::GetFontHeight(TFont* AFont) {
  // The font stays selected on the canvas after the measurement.
  SetFont(AFont);
  return GetTextHeight("Qq");
}

// R goes in as the space available and comes out as the text's box. DrawText only measures here,
// and the alignment is applied afterwards by moving the box: text 40 wide, centred in a space of
// 100, moves right by 30.
void TcxCanvas::CalcTextBounds(const AnsiString& AText, TRect& R, TcxTextFlags AFlags) {
  const int w0 = R.Width(), h0 = R.Height();
  const UINT flags = TextFlagsToDrawTextFlags(AFlags);
  canvas_->RequiredState({csHandleValid, csFontValid});
  ::DrawText(canvas_->Handle(), AText.c_str(), static_cast<int>(AText.size()), &R, (flags & ~DT_VCENTER) | DT_CALCRECT);
  const int w1 = R.Width(), h1 = R.Height();
  if (flags & DT_CENTER) OffsetRect(R, (w0 - w1) / 2, 0);
  else if (flags & DT_RIGHT) OffsetRect(R, w0 - w1, 0);
  if (flags & DT_VCENTER) OffsetRect(R, 0, (h0 - h1) / 2);
  else if (flags & DT_BOTTOM) OffsetRect(R, 0, h0 - h1);
}

void TcxCanvas::DrawText(const AnsiString& AText, const TRect& R, TcxTextFlags AFlags, bool AEnabled) {
  if (AText.empty()) return;
  // Line breaks, prefixes and ellipses need the DrawText function; other single-line text goes out
  // through ExtTextOut at a position worked out here.
  const bool apiPath = !(AFlags & tfSingleLine) || (AFlags & (tfShowPrefix | tfShowEndEllipsis | tfShowPathEllipsis));
  TRect rc = R;
  const TSize extent = GetTextSize(AText);
  // Text smaller than the rectangle in both directions needs no clipping.
  if (extent.cx < rc.Width() && extent.cy < rc.Height()) AFlags |= tfDontClip;
  // One pixel is kept free for the shifted highlight copy of disabled text.
  const int d = AEnabled ? 0 : 1;
  UINT drawTextFlags = 0, options = 0;
  if (apiPath) {
    // DrawText aligns vertically only for single lines, so a block of several is measured first
    // and the top edge moved. A block 30 high in a space of 100 starts at 35 when centred, at 70
    // when aligned to the bottom, and at 69 when also disabled.
    if (!(AFlags & tfSingleLine) && (AFlags & (tfAlignBottom | tfAlignVCenter))) {
      TRect block(rc.Left, rc.Top, rc.Right - d, rc.Top);
      CalcTextBounds(AText, block, AFlags);
      if (AFlags & tfAlignBottom) rc.Top = rc.Bottom - block.Height() - d;
      else rc.Top = (rc.Top + rc.Bottom - block.Height()) / 2;
    }
    drawTextFlags = TextFlagsToDrawTextFlags(AFlags);
  } else {
    // Text that does not fit stays left and top aligned.
    if (extent.cx < rc.Width()) {
      const int horz = AFlags & (tfAlignLeft | tfAlignRight | tfAlignHCenter);
      if (horz == tfAlignRight) rc.Left = rc.Right - extent.cx - d;
      else if (horz == tfAlignHCenter) rc.Left = (rc.Right + rc.Left - extent.cx) / 2;
    }
    if (extent.cy < rc.Height()) {
      const int vert = AFlags & (tfAlignTop | tfAlignBottom | tfAlignVCenter);
      if (vert == tfAlignBottom) rc.Top = rc.Bottom - extent.cy - d;
      else if (vert == tfAlignVCenter) rc.Top = (rc.Bottom + rc.Top - extent.cy) / 2;
    }
    options = (AFlags & tfDontClip) ? 0 : ETO_CLIPPED;
  }
  // Captures rc by reference, so each call draws at its current place, and asks for the canvas
  // state again because the font colour changes between the two passes.
  auto output = [&] {
    canvas_->RequiredState({csHandleValid, csFontValid, csBrushValid});
    HDC dc = canvas_->Handle();
    if (apiPath) ::DrawText(dc, AText.c_str(), static_cast<int>(AText.size()), &rc, drawTextFlags);
    else ExtTextOut(dc, rc.Left, rc.Top, options, &rc, AText.c_str(), static_cast<UINT>(AText.size()), nullptr);
  };
  const TBrushStyle brushStyle = Brush()->Style();
  const TColor fontColor = Font()->Color();
  if (!AEnabled) {
    ++rc.Left;
    ++rc.Top;
    // The background must be transparent, or the second pass would erase the highlight copy under
    // it. That copy goes first, one pixel right and down, and the shadow text then covers it at
    // the original place.
    Brush()->SetStyle(bsClear);
    Font()->SetColor(clBtnHighlight);
    output();
    OffsetRect(rc, -1, -1);
    Font()->SetColor(clBtnShadow);
  }
  output();
  if (Brush()->Style() != brushStyle) Brush()->SetStyle(brushStyle);
  Font()->SetColor(fontColor);
}

void TcxCanvas::ExcludeFromClip(const TRect& R) { ExcludeClipRect(Handle(), R.Left, R.Top, R.Right, R.Bottom); }

void TcxCanvas::IntersectClip(const TRect& R) { IntersectClipRect(Handle(), R.Left, R.Top, R.Right, R.Bottom); }

TcxRegion* TcxCanvas::GetClipRegion() {
  // GetClipRgn copies into an existing region, so one has to be created beforehand. A result of 0
  // means that no clip region is set.
  auto* region = new TcxRegion;
  if (GetClipRgn(Handle(), region->Handle()) == 0) SetRectRgn(region->Handle(), 0, 0, 107374182, 107374182);
  return region;
}

void TcxCanvas::SetClipRegion(TcxRegion* ARegion, TcxRegionOperation AOperation, bool ADestroyRegion) {
  if (AOperation == roSet) {
    // The device context takes a copy, so the region may be freed afterwards.
    SelectClipRgn(Handle(), ARegion->Handle());
  } else {
    // Into device coordinates; the argument is changed in place.
    const TPoint org = GetWindowOrg();
    // With a window origin of 10, 0, a logical x of 30 becomes 20 on the device.
    ARegion->Offset(-org.X, -org.Y);
    TOwned<TcxRegion> clip(GetClipRegion());
    // Passing false matters: the argument's fate is decided at the end of this method, and freeing
    // it here as well would free it twice.
    clip->CombineWith(ARegion, AOperation, false);
    SelectClipRgn(Handle(), clip->Handle());
  }
  if (ADestroyRegion) ARegion->Free();
}

bool TcxCanvas::IsRectVisible(const TRect& R) { return RectVisible(Handle(), &R) != FALSE; }

void TcxCanvas::RotateBitmap(TBitmap* ABitmap, int ARotation, bool AMirror) {
  if (ARotation == 0 && !AMirror) return;
  const int w = ABitmap->Width(), h = ABitmap->Height();
  if (w <= 0 || h <= 0) return;
  BITMAPINFO info{};
  info.bmiHeader.biSize = 40;
  info.bmiHeader.biWidth = w;
  // A negative height asks for rows from top to bottom, so y times w plus x finds the pixel at x,
  // y.
  info.bmiHeader.biHeight = -h;
  info.bmiHeader.biPlanes = 1;
  // At 32 bits a row needs no padding, and w times h elements hold the picture exactly.
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  std::vector<uint32_t> source(static_cast<size_t>(w) * h), dest(source.size());
  GetDIBits(Handle(), ABitmap->Handle(), 0, static_cast<UINT>(h), source.data(), &info, DIB_RGB_COLORS);
  const bool turned = ARotation == 1 || ARotation == 2;
  const int destWidth = turned ? h : w;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      int dx, dy;
      // Joins both settings into one number: a clockwise turn with mirroring is 2 * 2 + 1 = 5.
      // Zero has already returned above, and an unknown rotation returns before the bitmap is
      // touched.
      switch (ARotation * 2 + (AMirror ? 1 : 0)) {
        case 1:
          dx = x;
          dy = h - 1 - y;
          break;  // upside down
        case 2:
          dx = y;
          dy = w - 1 - x;
          break;  // a quarter turn counter-clockwise
        case 3:
          dx = y;
          dy = x;
          break;  // transposed
        case 4:
          // In a bitmap 3 wide and 2 high, the pixel at 0, 0 goes to 1, 0, the top right corner of
          // the turned picture, which is 2 wide.
          dx = h - 1 - y;
          dy = x;
          break;  // a quarter turn clockwise
        // Transposed along the other diagonal: the top left pixel ends at the bottom right.
        case 5:
          dx = h - 1 - y;
          dy = w - 1 - x;
          break;
        case 6:
          dx = w - 1 - x;
          dy = h - 1 - y;
          break;  // a half turn
        case 7:
          dx = w - 1 - x;
          dy = y;
          break;  // mirrored left to right
        default: return;
      }
      // Rows in the destination are destWidth long, which is the old height after a quarter turn.
      dest[static_cast<size_t>(dy) * destWidth + dx] = source[static_cast<size_t>(y) * w + x];
    }
  if (turned) {
    // Dropping the height to zero first avoids an intermediate bitmap of the new width and the old
    // height. The header has to swap its sizes too, or the rows would be read at the wrong length.
    ABitmap->SetHeight(0);
    ABitmap->SetWidth(h);
    ABitmap->SetHeight(w);
    info.bmiHeader.biWidth = h;
    info.bmiHeader.biHeight = -w;
  }
  SetDIBits(Handle(), ABitmap->Handle(), 0, static_cast<UINT>(turned ? w : h), dest.data(), &info, DIB_RGB_COLORS);
}

// ---------------------------------------------------------------------------------
// Screen canvases

void TScreenCanvas::CreateHandle() {
  dc_ = GetDC(nullptr);
  SetHandle(dc_);
}

void TScreenCanvas::FreeHandle() {
  if (!dc_) return;
  // The canvas gives up the handle before the context is released, so it is not left holding a
  // dead one.
  SetHandle(nullptr);
  ReleaseDC(nullptr, dc_);
  dc_ = nullptr;
}

// The constructor created the screen canvas, and the base class does not own its canvas, so it is
// freed here.
TcxScreenCanvas::~TcxScreenCanvas() { Canvas()->Free(); }

// ---------------------------------------------------------------------------------
// Blended system colours

TColor GetNearestScreenColor(TColor AColor) {
  HDC dc = GetDC(nullptr);
  // System colours such as clBtnFace are indexes and must become real RGB values before GDI can
  // match them.
  const TColor result = static_cast<TColor>(GetNearestColor(dc, static_cast<COLORREF>(ColorToRGB(AColor))));
  ReleaseDC(nullptr, dc);
  return result;
}

namespace {

int BlendSystemColorChannel(int AFace, int AHighlight, int AWindow, int AFacePercent, int AHighlightPercent,
                            int AWindowPercent) {
  // Each share is rounded on its own. Channels of 240, 0 and 255 at 14, 44 and 40 percent give 34
  // + 0 + 102 = 136.
  const int v = MulDiv(AFace, AFacePercent, 100) + MulDiv(AHighlight, AHighlightPercent, 100) +
                MulDiv(AWindow, AWindowPercent, 100);
  // Percentages may be negative or add up to more than 100, so the sum can leave the byte range;
  // without the clamp the later cast would wrap it round.
  return std::clamp(v, 0, 255);
}

}  // namespace

TColor BlendSystemColors(int AFacePercent, int AHighlightPercent, int AWindowPercent) {
  const COLORREF face = static_cast<COLORREF>(ColorToRGB(clBtnFace));
  const COLORREF highlight = static_cast<COLORREF>(ColorToRGB(clHighlight));
  const COLORREF window = static_cast<COLORREF>(ColorToRGB(clWindow));
  if (face == 0 || face == 0xFFFFFF) return static_cast<TColor>(highlight);
  // The channel at bit Shift of each colour.
  auto channel = [&](int Shift) {
    // A COLORREF holds red in the lowest byte, then green, then blue, which matches the shifts 0,
    // 8 and 16 passed below.
    auto at = [Shift](COLORREF c) { return static_cast<int>((c >> Shift) & 0xFF); };
    return static_cast<BYTE>(
        BlendSystemColorChannel(at(face), at(highlight), at(window), AFacePercent, AHighlightPercent, AWindowPercent));
  };
  return static_cast<TColor>(RGB(channel(0), channel(8), channel(16)));
}

TColor GetLightSelectionColor() { return GetNearestScreenColor(BlendSystemColors(14, 44, 40)); }

// The negative share takes a little of the face colour away: channels of 240, 0 and 255 give -5 +
// 0 + 184 = 179.
TColor GetLightBackgroundColor() { return GetNearestScreenColor(BlendSystemColors(-2, 30, 72)); }
