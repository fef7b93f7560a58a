/*
 * Works out where a picture lands in a target rectangle and copies it there, once or once per
 * tile. DrawBitmapExt and DrawBitmapOffset take a whole bitmap, realise its palette if asked and
 * pass it on to DrawBitmapInRect, the second by way of DrawBitmapClipped, which can put a clip
 * region around the drawing. DrawBitmapInRect gets its rectangles from Placements and then picks
 * one way of copying. Both masked ways end in MaskedCopy, which relies on text and background
 * colours set on the target beforehand. The remaining routines are small helpers that keep no
 * state, apart from the border-style names.
 */
#include "auxlibs/vx/vxgraphics.h"

#include "auxlibs/vx/vxclass.h"
#include "auxlibs/vx/vxsysutils.h"
#include "platform/core/owned.h"

#include <algorithm>
#include <cmath>
#include <vector>

AnsiString VxBorderStyleNames[3];

namespace {

// The bitmap that takes a palette owns it: it gets a copy.
HPALETTE CopyPalette(HPALETTE Palette) {
  // With a null buffer GetPaletteEntries only reports the number of entries, which sizes the
  // buffer for the second call.
  const UINT count = GetPaletteEntries(Palette, 0, 0, nullptr);
  if (count == 0) return nullptr;
  std::vector<Byte> buffer(sizeof(LOGPALETTE) + count * sizeof(PALETTEENTRY));
  auto* lp = reinterpret_cast<LOGPALETTE*>(buffer.data());
  lp->palVersion = 0x300;
  lp->palNumEntries = static_cast<WORD>(count);
  GetPaletteEntries(Palette, 0, count, lp->palPalEntry);
  return CreatePalette(lp);
}

// The placements of the picture in the target: one, or every tile.
std::vector<TRect> Placements(TCanvas* Target, const TRect& T, int w, int h, Word Flags) {
  const int W = T.Width(), H = T.Height();
  TRect p(T.Left, T.Top, T.Left + w, T.Top + h);
  // A picture larger than the target gets a negative offset and overhangs both sides: 140 wide in
  // 100 starts at (100 - 140) / 2 = -20.
  if (Flags & vdfCenter) p = Bounds(T.Left + (W - w) / 2, T.Top + (H - h) / 2, w, h);
  if (Flags & vdfStretch) {
    SetStretchBltMode(Target->Handle(), COLORONCOLOR);
    p = T;
    // vdfFit is vdfKeepWidth and vdfKeepHeight together, so both bits must be tested before either
    // one alone.
    if ((Flags & vdfFit) == vdfFit) {
      p = FitRect(TRect(0, 0, w, h), T);
    } else if (w > 0 && h > 0) {
      // A 100x50 picture in a target 200 wide becomes 200 / 100 * 50 = 100 high. The computed side
      // is not limited to the target.
      if (Flags & vdfKeepWidth) p.Bottom = p.Top + static_cast<int>(std::lrint(double(W) / w * h));
      if (Flags & vdfKeepHeight) p.Right = p.Left + static_cast<int>(std::lrint(double(H) / h * w));
    }
  }
  // Tiles have the picture's own size and start at the target's top-left, so tiling overrides the
  // centred or stretched rectangle computed above.
  if ((Flags & vdfTile) && w != 0 && h != 0) {
    std::vector<TRect> tiles;
    // One column and row more than needed to cover the remainder: width 100 with 30-wide tiles
    // gives columns 0 to 4. The outer tiles overhang the target, and only a clip region trims
    // them.
    for (int c = 0; c <= W / w + 1; ++c)
      for (int r = 0; r <= H / h + 1; ++r) {
        const int x = T.Left + c * w, y = T.Top + r * h;
        tiles.emplace_back(x, y, x + w, y + h);
      }
    return tiles;
  }
  return {p};
}

void SetMaskColours(TCanvas* Target, COLORREF& oldBk, COLORREF& oldText) {
  // GDI paints the 1 bits of a monochrome source in the background colour and the 0 bits in the
  // text colour. White and black make the mask arrive unchanged.
  oldBk = SetBkColor(Target->Handle(), RGB(255, 255, 255));
  oldText = SetTextColor(Target->Handle(), RGB(0, 0, 0));
}

HPALETTE PaletteToRealize(TCanvas* Target, TBitmap* Bitmap, Word Flags) {
  if (!(Flags & vdfRealizePalette) || !Bitmap->Palette()) return nullptr;
  // Bit 0 of the application's options turns realisation off on screens of fewer than 9 bits per
  // pixel; without an application object it is on.
  const bool realize = !VxApplication || !(VxApplication->Options() & 1) || ScreenColorDepth() >= 9;
  if (!realize) return nullptr;
  SelectPalette(Target->Handle(), Bitmap->Palette(), FALSE);
  RealizePalette(Target->Handle());
  // The handle still belongs to Bitmap; callers must not delete it.
  return Bitmap->Palette();
}

}  // namespace

void DrawBitmapInRect(TCanvas* Target, const TRect& TargetRect, TCanvas* Source, TRect& Drawn,
                      TPersistent* MaskOrBitmap, HPALETTE Palette, TColor Color, Word Flags, const TRect& SourceRect) {
  Drawn = TRect();
  if (TargetRect.Width() <= 0 || TargetRect.Height() <= 0) return;
  const int w = SourceRect.Width(), h = SourceRect.Height();
  const std::vector<TRect> places = Placements(Target, TargetRect, w, h, Flags);
  // Relies on Placements giving at least one rectangle, which it does for source sizes of zero or
  // more.
  const TRect& first = places.front();
  // Set before any copying, so Drawn tells the placement and not whether something was painted.
  if (places.size() > 1 || first.Width() <= 0 || first.Height() <= 0) Drawn = TargetRect;
  else Drawn = first;

  // The ways of copying are tried in a fixed order and the first that applies ends the call: brush
  // copy, given mask, colour key, plain copy. Brush copy comes before the Source check because it
  // reads only the bitmap.
  if (Flags & vdfBrushCopy) {
    auto* bitmap = dynamic_cast<TBitmap*>(MaskOrBitmap);
    if (!bitmap) return;
    Target->Brush()->SetColor(Color);
    for (const TRect& p : places) Target->BrushCopy(p, bitmap, SourceRect, bitmap->TransparentColor());
    return;
  }
  auto* mask = dynamic_cast<TCanvas*>(MaskOrBitmap);
  // vdfMasked without a mask canvas falls through to the colour key or the plain copy.
  if ((Flags & vdfMasked) && mask) {
    COLORREF bk, text;
    SetMaskColours(Target, bk, text);
    for (const TRect& p : places) MaskedCopy(Target, p, mask, Source, SourceRect);
    SetBkColor(Target->Handle(), bk);
    SetTextColor(Target->Handle(), text);
    return;
  }
  if (!Source) return;
  if (Flags & vdfTransparent) {
    // The mask and image are built once at source size and reused for every tile, hence the source
    // rectangle starting at 0,0 below.
    TOwned<TBitmap> maskBitmap = MakeOwned<TBitmap>();
    TOwned<TBitmap> image = MakeOwned<TBitmap>();
    if (Palette) image->SetPalette(CopyPalette(Palette));
    MakeTransparentPair(Source, SourceRect, maskBitmap.get(), Color, image.get());
    COLORREF bk, text;
    SetMaskColours(Target, bk, text);
    for (const TRect& p : places) MaskedCopy(Target, p, maskBitmap->Canvas(), image->Canvas(), TRect(0, 0, w, h));
    SetBkColor(Target->Handle(), bk);
    SetTextColor(Target->Handle(), text);
    return;
  }
  for (const TRect& p : places) Target->CopyRect(p, Source, SourceRect);
}

void DrawBitmapClipped(TCanvas* Target, const TRect& TargetRect, TCanvas* Source, TPersistent* MaskOrBitmap,
                       TColor Color, uint32_t ClipOffset, Word Flags, const TRect& SourceRect) {
  TRect drawn;
  if (!(Flags & vdfClip)) {
    DrawBitmapInRect(Target, TargetRect, Source, drawn, MaskOrBitmap, nullptr, Color, Flags, SourceRect);
    return;
  }
  TRect clip = TargetRect;
  // 0x00030005 moves the clip 5 right and 3 down. Both halves are unsigned, so it cannot move left
  // or up. The picture itself stays at TargetRect.
  if (ClipOffset != 0) OffsetRect(clip, static_cast<int>(ClipOffset & 0xFFFF), static_cast<int>(ClipOffset >> 16));
  HRGN region = CreateRectRgn(clip.Left, clip.Top, clip.Right, clip.Bottom);
  SelectClipRgn(Target->Handle(), region);
  // SelectClipRgn works with a copy of the region, so the handle is still ours to delete. The
  // guard does that and lifts the clip when the function is left.
  auto done = Finally([&] {
    if (DeleteObject(region)) SelectClipRgn(Target->Handle(), nullptr);
  });
  DrawBitmapInRect(Target, TargetRect, Source, drawn, MaskOrBitmap, nullptr, Color, Flags, SourceRect);
}

void DrawBitmapExt(TCanvas* Target, const TRect& TargetRect, TBitmap* Bitmap, TRect& Drawn, TColor Color, Word Flags) {
  Drawn = TRect();
  if (!Bitmap || Bitmap->Canvas()->PenPos().X == -1) return;
  HPALETTE palette = PaletteToRealize(Target, Bitmap, Flags);
  const TRect source(0, 0, Bitmap->Width(), Bitmap->Height());
  // Brush copy needs the TBitmap itself, passed as MaskOrBitmap; the other ways read its canvas.
  // No mask is handed over, so vdfMasked has no effect here.
  if (Flags & vdfBrushCopy) DrawBitmapInRect(Target, TargetRect, nullptr, Drawn, Bitmap, palette, Color, Flags, source);
  else DrawBitmapInRect(Target, TargetRect, Bitmap->Canvas(), Drawn, nullptr, palette, Color, Flags, source);
}

void DrawBitmapOffset(TCanvas* Target, const TRect& TargetRect, TBitmap* Bitmap, TColor Color, uint32_t ClipOffset,
                      Word Flags) {
  if (!Bitmap || Bitmap->Canvas()->PenPos().X == -1) return;
  // The returned handle is dropped because DrawBitmapClipped has no palette parameter.
  PaletteToRealize(Target, Bitmap, Flags);
  const TRect source(0, 0, Bitmap->Width(), Bitmap->Height());
  if (Flags & vdfBrushCopy) DrawBitmapClipped(Target, TargetRect, nullptr, Bitmap, Color, ClipOffset, Flags, source);
  else DrawBitmapClipped(Target, TargetRect, Bitmap->Canvas(), nullptr, Color, ClipOffset, Flags, source);
}

void MaskedCopy(TCanvas* Target, const TRect& Dest, TCanvas* Mask, TCanvas* Image, const TRect& Source) {
  // Where the mask is white the target survives the AND, and the image must be black there to
  // leave it alone in the OR: C0 & FF | 00 = C0. Where the mask is black the image replaces the
  // target: C0 & 00 | 5A = 5A. The caller sets the mask colours first, and the old copy mode comes
  // back on exit.
  const TCopyMode old = Target->CopyMode();
  auto restore = Finally([&] { Target->SetCopyMode(old); });
  Target->SetCopyMode(cmSrcAnd);
  Target->CopyRect(Dest, Mask, Source);
  Target->SetCopyMode(cmSrcPaint);
  Target->CopyRect(Dest, Image, Source);
}

void MakeTransparentPair(TCanvas* Source, const TRect& SourceRect, TBitmap* Mask, TColor Color, TBitmap* Image) {
  const int w = SourceRect.Width(), h = SourceRect.Height();
  const TRect whole(0, 0, w, h);
  Image->SetSize(w, h);
  Image->Canvas()->CopyRect(whole, Source, SourceRect);
  Mask->SetSize(w, h);
  Mask->Canvas()->CopyRect(whole, Source, SourceRect);
  // Has to follow the copy, since the mask is made from the pixels already in the bitmap.
  // ColorToRGB first turns a system colour into a real one.
  Mask->Mask(ColorToRGB(Color));
  TCanvas* c = Image->Canvas();
  // The reverse of SetMaskColours: white mask bits now arrive as black, so the AND below blackens
  // the key-coloured pixels and keeps the others.
  SetBkColor(c->Handle(), RGB(0, 0, 0));
  SetTextColor(c->Handle(), RGB(255, 255, 255));
  const TCopyMode old = c->CopyMode();
  c->SetCopyMode(cmSrcAnd);
  c->CopyRect(whole, Mask->Canvas(), whole);
  c->SetCopyMode(old);
}

void FillBitmap(TBitmap* Bitmap, const TRect& Rect, TColor Color) {
  // An empty rect leaves the bitmap and its size as they were. Otherwise only the rect's size
  // counts, not its position.
  if (!Bitmap || Rect.Width() <= 0 || Rect.Height() <= 0) return;
  Bitmap->SetSize(Rect.Width(), Rect.Height());
  TCanvas* c = Bitmap->Canvas();
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(Color);
  c->FillRect(TRect(0, 0, Rect.Width(), Rect.Height()));
}

int BorderStyleWidth(int Style) {
  if (Style == 0) return 0;
  if (Style == 1 || Style == 11 || Style == 12) return 1;
  return 2;
}

TRect AlignRect(TVxAlignment Alignment, const TRect& Inner, const TRect& Outer) {
  const int w = Inner.Width(), h = Inner.Height();
  // Depends on the enum running row by row, three to a row. agCenterRight is 5, so row 1, column
  // 2: a 20x10 inner in a 100x40 outer moves by dx 80 and dy 15.
  const int row = static_cast<int>(Alignment) / 3, column = static_cast<int>(Alignment) % 3;
  const int dy = row == 0 ? 0 : row == 1 ? (Outer.Height() - h) / 2 : Outer.Height() - h;
  const int dx = column == 0 ? 0 : column == 1 ? (Outer.Width() - w) / 2 : Outer.Width() - w;
  return TRect(Outer.Left + dx, Outer.Top + dy, Outer.Left + dx + w, Outer.Top + dy + h);
}

TRect FitRect(const TRect& Picture, const TRect& Target) {
  const int pw = Picture.Width(), ph = Picture.Height();
  // A picture without area gives a rectangle without area, which DrawBitmapInRect reports as the
  // whole target.
  if (pw <= 0 || ph <= 0) return TRect(Target.Left, Target.Top, Target.Left, Target.Top);
  // The smaller ratio wins so that both sides fit: 100x50 into 150x150 scales by 1.5, not 3, and
  // gives 150x75. The casts round down.
  const double scale = std::min(double(Target.Width()) / pw, double(Target.Height()) / ph);
  return TRect(Target.Left, Target.Top, Target.Left + static_cast<int>(pw * scale),
               Target.Top + static_cast<int>(ph * scale));
}

TSize RectSize(const TRect& Rect) { return TSize{Rect.Width(), Rect.Height()}; }

// These three need at least one value; std::max and std::min are undefined for an empty list.
int MaxOfIntegers(std::initializer_list<int> Values) { return std::max(Values); }
int MinOfIntegers(std::initializer_list<int> Values) { return std::min(Values); }
double MinOfReals(std::initializer_list<double> Values) { return std::min(Values); }

// The names are blank until this has run and again after FinishVxBorderStyles.
void StartVxBorderStyles() {
  VxBorderStyleNames[0] = "";
  VxBorderStyleNames[1] = "nbsWin31";
  VxBorderStyleNames[2] = "nbsWin40";
}

void FinishVxBorderStyles() {
  for (AnsiString& s : VxBorderStyleNames) AnsiString().swap(s);
}
