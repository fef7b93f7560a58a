/*
 * Draws and measures the text and pictures of grid cells with GDI, and turns field contents into
 * bitmaps. Horizontal text goes through DrawTextInRect and text running upwards through
 * DrawVerticalText; both can compose a cell on one shared scratch bitmap when the display has no
 * exact match for the brush colour, then copy the finished cell to the canvas. Users of the grid
 * bracket their lifetime with AcquireTextBitmap and ReleaseTextBitmap, and the last release frees
 * that bitmap. Clipping is narrowed and put back in pairs, PushClipRect before PopClipRect, with
 * the second call run on scope exit so that an exception cannot leave the canvas clipped.
 */
#include "grid/dbgrid/dbgridehtext.h"

#include "grid/base/gridlibplatform.h"
#include "grid/dbgrid/dbgridehstyle.h"
#include "platform/core/encoding.h"
#include "platform/core/owned.h"
#include "platform/core/streams.h"
#include "platform/core/sysutils.h"
#include "platform/data/db.h"
#include "platform/gdi/gdi.h"
#include "platform/vcl/imglist.h"

#include <algorithm>
#include <cstring>

// The face MakeVerticalFont falls back on when a font carries the placeholder name "Default".
AnsiString DefFontName = "MS Sans Serif";

namespace {

// Null until a user registers or a drawing first needs it, and null again after the last release.
TBitmap* textBitmap = nullptr;
int textBitmapUsers = 0;

// A colour that a palette display would dither.
bool IsDitheredColor(TCanvas* Canvas, TColor Color) {
  // System colours are resolved to RGB first, because GetNearestColor compares real colour values.
  COLORREF c = static_cast<COLORREF>(ColorToRGB(Color));
  return GetNearestColor(Canvas->MeasureHandle(), c) != c;
}

// Sizes only ever grow, so the bitmap may be larger than asked and hold remains of earlier cells.
// Callers must work with their own 0,0,W,H rectangle, not with the bitmap's width and height.
void GrowTextBitmap(int W, int H) {
  if (!textBitmap) textBitmap = new TBitmap;
  if (textBitmap->Width() < W) textBitmap->SetWidth(W);
  if (textBitmap->Height() < H) textBitmap->SetHeight(H);
}

// DT_NOPREFIX keeps an ampersand in the data as a plain character instead of an underline mark.
UINT AlignmentFlags(TAlignment A) {
  switch (A) {
    case taRightJustify: return DT_RIGHT | DT_EXPANDTABS | DT_NOPREFIX;
    case taCenter: return DT_CENTER | DT_EXPANDTABS | DT_NOPREFIX;
    default: return DT_LEFT | DT_EXPANDTABS | DT_NOPREFIX;
  }
}

// DrawText aligns vertically only for single lines, so a centred or bottom layout measures the
// wrapped text first and moves the top edge itself. Text at the top skips the measuring.
void DrawTextBlock(TCanvas* Canvas, const TRect& R, int DX, int DY, const AnsiString& Text, TAlignment Alignment,
                   TTextLayout Layout, bool MultiLine, bool EndEllipsis, int LeftMargin, int RightMargin,
                   bool RightToLeftReading) {
  UINT flags = AlignmentFlags(Alignment);
  if (MultiLine) flags |= DT_WORDBREAK;
  if (EndEllipsis) flags |= DT_END_ELLIPSIS;
  if (RightToLeftReading) flags |= DT_RTLREADING;
  DRAWTEXTPARAMS params{};
  // The size in bytes of DRAWTEXTPARAMS, five fields of four bytes; the call relies on it to
  // recognise the structure.
  params.cbSize = 20;
  params.iLeftMargin = LeftMargin;
  params.iRightMargin = RightMargin;
  TRect shrunk(R.Left + DX, R.Top + DY, R.Right - DX, R.Bottom - DY);
  int height = 0;
  if (Layout != tlTop) {
    // Measured on a copy, since DT_CALCRECT overwrites the rectangle it is given.
    TRect calc = shrunk;
    PlatformDrawTextEx(Canvas->Handle(), Text.c_str(), static_cast<int>(Text.size()), &calc, flags | DT_CALCRECT,
                       &params);
    height = calc.Height();
  }
  TRect d = shrunk;
  if (Layout == tlCenter) d.Top = d.Top + (d.Bottom - d.Top) / 2 - height / 2;
  else if (Layout == tlBottom) d.Top = d.Bottom - height;
  if (DX > 0) d.Bottom += 1;
  // Text taller than its box starts above it: a box from 0 to 20 with 30 pixels of centred text
  // gives 0 + 10 - 15 = -5. DrawText clips only to the rectangle passed, which now reaches above
  // the box, so the box itself must become the clip.
  if (d.Top < shrunk.Top) {
    TClipSaveRecEh save;
    PushClipRect(Canvas, shrunk, save);
    auto done = Finally([&] { PopClipRect(Canvas, save); });
    PlatformDrawTextEx(Canvas->Handle(), Text.c_str(), static_cast<int>(Text.size()), &d, flags, &params);
  } else {
    PlatformDrawTextEx(Canvas->Handle(), Text.c_str(), static_cast<int>(Text.size()), &d, flags, &params);
  }
}

}  // namespace

void AcquireTextBitmap() {
  // The bitmap can already exist with no users, because GrowTextBitmap also creates it on demand.
  if (textBitmapUsers == 0 && !textBitmap) textBitmap = new TBitmap;
  ++textBitmapUsers;
}

void ReleaseTextBitmap() {
  // A surplus release is ignored, so the count cannot fall below zero.
  if (textBitmapUsers == 0) return;
  if (--textBitmapUsers == 0) FreeAndNil(textBitmap);
}

TBitmap* TextBitmap() { return textBitmap; }
int TextBitmapUsers() { return textBitmapUsers; }

void ExchangeInts(int& A, int& B) { std::swap(A, B); }

void PushClipRect(TCanvas* Canvas, const TRect& R, TClipSaveRecEh& Save) {
  HDC dc = Canvas->Handle();
  // GetClipRgn copies into an existing region, so an empty one is made first. It returns 1 only if
  // the canvas had a clip; that answer is kept because "no clip" and "empty clip" must be restored
  // differently.
  Save.Region = CreateRectRgn(0, 0, 0, 0);
  Save.HadRegion = GetClipRgn(dc, Save.Region) == 1;
  IntersectClipRect(dc, R.Left, R.Top, R.Right, R.Bottom);
}

void PopClipRect(TCanvas* Canvas, TClipSaveRecEh& Save) {
  // A null region removes clipping altogether. SelectClipRgn works on a copy, so the saved region
  // can be deleted right after.
  SelectClipRgn(Canvas->Handle(), Save.HadRegion ? Save.Region : nullptr);
  if (Save.Region) DeleteObject(Save.Region);
  Save.Region = nullptr;
}

// Cuts from the end until the text with its dots fits. The first cut drops two bytes: "ABCDEF"
// becomes "ABCD...", then "ABC...". If nothing fits the result is "...", which may still be wider
// than MaxWidth; empty text comes back empty.
AnsiString ShortenText(const AnsiString& Text, TCanvas* Canvas, int MaxWidth) {
  AnsiString result = Text;
  size_t i = 1;
  while (i <= Text.size() && Canvas->TextWidth(result) > MaxWidth) {
    ++i;
    // The test keeps the unsigned subtraction from wrapping once i has passed the length.
    size_t keep = Text.size() >= i ? Text.size() - i : 0;
    // A double-byte character is never cut in half.
    while (keep > 0 && ByteType(Text, keep - 1) == mbLeadByte) --keep;
    result = Text.substr(0, keep) + "...";
  }
  return result;
}

void DrawTextInRect(TCanvas* Canvas, const TRect& R, bool FillRect, int DX, int DY, const AnsiString& Text,
                    TAlignment Alignment, TTextLayout Layout, bool MultiLine, bool EndEllipsis, int LeftMargin,
                    int RightMargin, bool RightToLeftReading) {
  const TColor brush = Canvas->Brush()->Color();
  // Background and text are composed off screen with a solid brush and copied in one step. This
  // path replaces the whole rectangle whatever FillRect says.
  if (IsDitheredColor(Canvas, brush)) {
    const int w = R.Width(), h = R.Height();
    if (w <= 0 || h <= 0) return;
    GrowTextBitmap(w, h);
    TCanvas* bc = textBitmap->Canvas();
    bc->Lock();
    auto done = Finally([&] { bc->Unlock(); });
    TRect b(0, 0, w, h);
    bc->Font()->Assign(Canvas->Font());
    bc->Brush()->Assign(Canvas->Brush());
    bc->Brush()->SetStyle(bsSolid);
    // Without this the text would paint its own background box over the fill.
    SetBkMode(bc->Handle(), TRANSPARENT);
    bc->FillRect(b);
    DrawTextBlock(bc, b, DX, DY, Text, Alignment, Layout, MultiLine, EndEllipsis, LeftMargin, RightMargin,
                  RightToLeftReading);
    Canvas->CopyRect(R, bc, b);
    return;
  }
  // Wrapping and margins need DrawTextEx; plain single lines take the cheaper TextRect route
  // below.
  if (MultiLine || LeftMargin != 0 || RightMargin != 0) {
    const TBrushStyle style = Canvas->Brush()->Style();
    if (FillRect) Canvas->FillRect(R);
    else Canvas->Brush()->SetStyle(bsClear);
    DrawTextBlock(Canvas, R, DX, DY, Text, Alignment, Layout, MultiLine, EndEllipsis, LeftMargin, RightMargin,
                  RightToLeftReading);
    if (!FillRect) {
      Canvas->Brush()->SetStyle(style);
      Canvas->Brush()->SetColor(brush);
    }
    return;
  }
  AnsiString text = EndEllipsis ? ShortenText(Text, Canvas, R.Width() - DX) : Text;
  // Text from the left needs no width: most cells are measured for nothing otherwise.
  int width = 0;
  // Bold and italic text is measured by DrawText, other styles by TextWidth.
  if (Alignment != taLeftJustify) {
    const TFontStyles fs = Canvas->Font()->Style();
    if (fs.Contains(fsBold) || fs.Contains(fsItalic)) {
      TRect calc(0, 0, 0, 0);
      PlatformDrawText(Canvas->Handle(), text.c_str(), static_cast<int>(text.size()), &calc,
                       DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
      width = calc.Width();
    } else {
      width = Canvas->TextWidth(text);
    }
  }
  int x;
  switch (Alignment) {
    case taRightJustify: x = R.Right - width - 3; break;
    case taCenter:
      // For a cell from 10 to 110 and text 41 wide: 10 + 50 - 20 = 40. An empty or inverted cell
      // gives 0.
      x = R.Left < R.Right ? R.Left + static_cast<int>(static_cast<unsigned>(R.Right - R.Left) / 2) -
                                 static_cast<int>(static_cast<unsigned>(width) / 2)
                           : 0;
      break;
    default: x = R.Left + DX; break;
  }
  int y = R.Top;
  if (Layout != tlTop) {
    const int h = Canvas->TextHeight(text);
    // Text too tall for the cell stays at the top, so its beginning remains visible. DY is
    // subtracted here because it is added again when drawing: a 20-pixel cell with 12-pixel text
    // and DY 2 gives 6 for the bottom layout, drawn at 8 and ending at 20.
    if (h < R.Bottom - R.Top - DY) {
      if (Layout == tlCenter) y = (R.Top + R.Bottom - h) / 2 - DY;
      else y = R.Bottom - h - DY;
    }
  }
  const TBrushStyle style = Canvas->Brush()->Style();
  if (!FillRect) Canvas->Brush()->SetStyle(bsClear);
  // TextRect clips to R and, unless the brush is clear, also fills it; this is where FillRect
  // takes effect on this route.
  Canvas->TextRect(R, x, y + DY, text);
  if (!FillRect) {
    Canvas->Brush()->SetStyle(style);
    Canvas->Brush()->SetColor(brush);
  }
}

// The caller owns the returned handle and must delete it after selecting it out of its device
// context.
HFONT MakeVerticalFont(TFont* Font) {
  LOGFONTA lf{};
  lf.lfHeight = Font->Height();
  lf.lfWidth = 0;
  // Tenths of a degree, counter-clockwise: 900 makes the text read from bottom to top.
  lf.lfEscapement = 900;
  lf.lfOrientation = 900;
  const TFontStyles s = Font->Style();
  lf.lfWeight = s.Contains(fsBold) ? 700 : 400;
  lf.lfItalic = s.Contains(fsItalic) ? 1 : 0;
  lf.lfUnderline = s.Contains(fsUnderline) ? 1 : 0;
  lf.lfStrikeOut = s.Contains(fsStrikeOut) ? 1 : 0;
  lf.lfCharSet = Font->Charset();
  AnsiString face = SameText(Font->Name(), "Default") ? DefFontName : Font->Name();
  // The structure starts zeroed and one byte is left over, so a long name is cut but still
  // terminated.
  std::strncpy(lf.lfFaceName, face.c_str(), LF_FACESIZE - 1);
  lf.lfQuality = DEFAULT_QUALITY;
  // Raster fonts cannot be rotated freely, so only TrueType faces are accepted.
  lf.lfOutPrecision = OUT_TT_ONLY_PRECIS;
  lf.lfClipPrecision = CLIP_DEFAULT_PRECIS;
  switch (Font->Pitch()) {
    case fpVariable: lf.lfPitchAndFamily = VARIABLE_PITCH; break;
    case fpFixed: lf.lfPitchAndFamily = FIXED_PITCH; break;
    default: lf.lfPitchAndFamily = DEFAULT_PITCH; break;
  }
  return CreateFontIndirectA(&lf);
}

// Returns the length of the text along the vertical, slant included, in pixels. MeasureOnly
// returns it before any font is created or anything drawn.
int DrawVerticalText(TCanvas* Canvas, const TRect& R, bool FillRect, int DX, int DY, const AnsiString& Text,
                     TAlignment Alignment, TTextLayout Layout, bool /*EndEllipsis*/, bool MeasureOnly) {
  HDC dc = Canvas->Handle();
  // Puts the canvas font into the device context, so that the metrics read next belong to it.
  Canvas->RequiredState({csHandleValid, csFontValid, csBrushValid});
  // Metrics and widths of the horizontal font; the rotated one draws them upwards.
  TEXTMETRICA tm{};
  GetTextMetricsA(dc, &tm);
  int slant = tm.tmOverhang;
  if (Canvas->Font()->Style().Contains(fsItalic) && (tm.tmPitchAndFamily & TMPF_TRUETYPE)) {
    OUTLINETEXTMETRICA otm{};
    otm.otmSize = sizeof otm;
    // An italic leans past its last advance width. With height 16, internal leading 3 and a slope
    // of 1 in 5 the overhang is 13 * 1 / 5 = 2. The test for zero protects the division.
    if (PlatformGetOutlineTextMetrics(dc, sizeof otm, &otm) && otm.otmsCharSlopeRise != 0)
      slant = (tm.tmHeight - tm.tmInternalLeading) * otm.otmsCharSlopeRun / otm.otmsCharSlopeRise;
  }
  const int textWidth = Canvas->TextWidth(Text);
  const int textHeight = Canvas->TextHeight(Text);
  const int extent = slant + textWidth;
  if (MeasureOnly) return extent;

  HFONT rotated = MakeVerticalFont(Canvas->Font());
  HGDIOBJ old = SelectObject(dc, rotated);
  auto done = Finally([&] {
    // The old font goes back first, because a font still selected must not be deleted.
    SelectObject(dc, old);
    DeleteObject(rotated);
  });
  const TColor brush = Canvas->Brush()->Color();
  if (!FillRect || !IsDitheredColor(Canvas, brush)) {
    int x;
    switch (Alignment) {
      case taRightJustify: x = R.Right - textHeight; break;
      case taCenter: x = R.Left + (R.Right - R.Left) / 2 - (textHeight + tm.tmOverhang) / 2; break;
      default: x = R.Left + DX; break;
    }
    int y;
    // The text climbs from y, so y is its lower end. In a cell from 0 to 100 with 40 pixels of
    // text, top gives 40, centre gives 100 - 50 + 20 = 70, and bottom gives 100 less DY.
    switch (Layout) {
      case tlTop: y = R.Top + textWidth + slant; break;
      case tlBottom: y = R.Bottom - DY; break;
      default: y = R.Bottom - (R.Bottom - R.Top) / 2 + (slant + textWidth) / 2; break;
    }
    const TBrushStyle style = Canvas->Brush()->Style();
    int oldMode = 0;
    if (!FillRect) oldMode = SetBkMode(dc, TRANSPARENT);
    PlatformExtTextOut(dc, x, y, ETO_CLIPPED | (FillRect ? ETO_OPAQUE : 0), &R, Text.c_str(),
                       static_cast<int>(Text.size()));
    if (!FillRect) SetBkMode(dc, oldMode);
    Canvas->Brush()->SetStyle(style);
  } else {
    const int w = R.Width(), h = R.Height();
    if (w > 0 && h > 0) {
      GrowTextBitmap(w, h);
      TCanvas* bc = textBitmap->Canvas();
      bc->Brush()->Assign(Canvas->Brush());
      bc->Font()->Assign(Canvas->Font());
      bc->FillRect(TRect(0, 0, w, h));
      HGDIOBJ bold = SelectObject(bc->Handle(), MakeVerticalFont(Canvas->Font()));
      SetBkMode(bc->Handle(), TRANSPARENT);
      TRect line(DX, h - 1, w - 1, DY);
      PlatformDrawText(bc->Handle(), Text.c_str(), static_cast<int>(Text.size()), &line,
                       AlignmentFlags(Alignment) | DT_SINGLELINE | DT_BOTTOM | DT_NOCLIP);
      // Selecting the earlier font back returns the rotated one, which is then free to be deleted.
      DeleteObject(SelectObject(bc->Handle(), bold));
      Canvas->CopyRect(R, bc, TRect(0, 0, w, h));
    }
  }
  return extent;
}

void DrawImageInRect(TCustomImageList* Images, TBitmap* Bitmap, TCanvas* Canvas, const TRect& R, int ImageIndex,
                     int HorzOffset, TAlignment Alignment) {
  int w, h;
  // The image list wins when both sources are given; with neither, nothing is drawn.
  if (Images) {
    w = Images->Width();
    h = Images->Height();
  } else if (Bitmap) {
    w = Bitmap->Width();
    h = Bitmap->Height();
  } else {
    return;
  }
  int x;
  switch (Alignment) {
    case taRightJustify: x = HorzOffset + R.Right - w; break;
    case taCenter: x = HorzOffset + (R.Left + R.Right - w) / 2; break;
    default: x = HorzOffset + R.Left; break;
  }
  const int y = (R.Top + R.Bottom - h) / 2;
  auto draw = [&] {
    if (Images) Images->Draw(Canvas, x, y, ImageIndex, true);
    else Canvas->Draw(x, y, Bitmap);
  };
  // Clipping is set up only when the picture sticks out: one 20 high in a cell from 0 to 16 starts
  // at -2.
  const bool inside = x >= R.Left && y >= R.Top && x + w <= R.Right && y + h <= R.Bottom;
  if (inside) {
    draw();
    return;
  }
  TClipSaveRecEh save;
  PushClipRect(Canvas, R, save);
  auto done = Finally([&] { PopClipRect(Canvas, save); });
  draw();
}

// Returns null for a missing, null or empty field and for contents that do not load as a bitmap,
// so callers must test the result.
TOwned<TBitmap> BitmapOfField(TField* Field) {
  if (!Field || Field->IsNull()) return nullptr;
  const AnsiString bytes = Field->AsString();
  if (bytes.empty()) return nullptr;
  TMemoryStream ms;
  ms.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
  // Writing leaves the position at the end; loading has to start from the first byte.
  ms.SetPosition(0);
  auto b = MakeOwned<TBitmap>();
  try {
    b->LoadFromStream(&ms);
  } catch (const Exception&) {
    return nullptr;
  }
  return b;
}
