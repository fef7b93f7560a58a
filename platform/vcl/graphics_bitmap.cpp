// TGraphic, TBitmap and its canvas, TMetafile, and the pixel helpers they share.
#include "platform/core/formres.h"
#include "platform/core/streams.h"
#include "platform/core/sysutils.h"
#include "platform/vcl/graphics.h"
#include "platform/vcl/graphics_internal.h"

#include <algorithm>
#include <climits>
#include <cstring>

using namespace graphics_detail;

// ---------------------------------------------------------------------------------
// Helpers

namespace graphics_detail {

// The caller owns the result. A size with a zero or negative side gives null, which the rest of
// the code treats as an empty image, while a failed allocation throws.
HBITMAP MakeBitmap(int w, int h, bool mono, uint32_t fill) {
  if (w <= 0 || h <= 0) return nullptr;
  HBITMAP b = CreateBitmap(w, h, 1, mono ? 1 : 32, nullptr);
  if (!b) throw EOutOfResources("Out of system resources");
  TSurface* s = GetBitmapSurface(b);
  // Surface pixels take 32 bits here even in a monochrome bitmap, so the fill is forced to pure
  // white or black: 0x00FFFFFF becomes 0xFFFFFFFF, and 0x00FFFFFE already counts as black.
  if (mono) fill = ((fill & 0xFFFFFF) == 0xFFFFFF) ? 0xFFFFFFFFu : 0xFF000000u;
  for (int y = 0; y < s->height; ++y) std::fill_n(s->Row(y), s->width, fill);
  return b;
}

// A null handle, or one that GetObject rejects, counts as colour.
bool IsMono(HBITMAP bmp) {
  BITMAP bm{};
  return bmp && GetObjectA(bmp, sizeof bm, &bm) && bm.bmBitsPixel == 1;
}

// Deep copy owned by the caller, with the source's monochrome or colour kind. Each pixel is
// overwritten, so the fill MakeBitmap uses doesn't matter.
HBITMAP CopyBitmap(HBITMAP src) {
  TSurface* s = src ? GetBitmapSurface(src) : nullptr;
  if (!s) return nullptr;
  HBITMAP b = MakeBitmap(s->width, s->height, IsMono(src));
  TSurface* d = GetBitmapSurface(b);
  for (int y = 0; y < s->height; ++y) std::copy_n(s->Row(y), s->width, d->Row(y));
  return b;
}

namespace {
// Copies the bytes because file offsets need not be aligned for T. There is no bounds check: the
// caller must have tested the size first.
template <class T>
T Get(const uint8_t* p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
}  // namespace

HBITMAP BitmapFromBytes(const uint8_t* data, size_t size) {
  if (!data || size < 12) return nullptr;
  if (data[0] == 'B' && data[1] == 'M') return LoadBitmapFromMemory(data, size);
  // A bare DIB: put a file header in front.
  uint32_t hsize = Get<uint32_t>(data);
  // 12 is the old core header, and 40 or more an info header, whose fields sit at other offsets.
  if (hsize != 12 && hsize < 40) return nullptr;
  // With the header known to lie inside the data, the field reads below, up to byte 35, stay in
  // range.
  if (hsize > size) return nullptr;
  int bpp, colors = 0;
  uint32_t compression = BI_RGB;
  if (hsize == 12) {
    bpp = Get<uint16_t>(data + 10);
    if (bpp <= 8) colors = (1 << bpp) * 3;  // RGBTRIPLE entries
  } else {
    bpp = Get<uint16_t>(data + 14);
    compression = Get<uint32_t>(data + 16);
    uint32_t used = Get<uint32_t>(data + 32);
    // A zero count means a full table: 4 bits per pixel give 16 entries of 4 bytes, 64 in all.
    // Larger counts are cut to 256 entries.
    if (bpp <= 8) colors = static_cast<int>((used ? std::min<uint32_t>(used, 256) : 1u << bpp) * 4);
    // With a 40-byte header the three 32-bit channel masks follow it and push the pixels back by
    // 12 bytes; longer headers hold the masks themselves.
    if (compression == BI_BITFIELDS && hsize == 40) colors = 12;
  }
  std::vector<uint8_t> file(14 + size);
  BITMAPFILEHEADER fh{};
  fh.bfType = 0x4D42;
  fh.bfSize = static_cast<DWORD>(file.size());
  // The pixels start after both headers and the colour table: a 40-byte header with a full 8-bit
  // table gives 14 + 40 + 1024 = 1078.
  fh.bfOffBits = static_cast<DWORD>(14 + hsize + static_cast<uint32_t>(colors));
  std::memcpy(file.data(), &fh, 14);
  std::memcpy(file.data() + 14, data, size);
  return LoadBitmapFromMemory(file.data(), file.size());
}

// Scales the source rectangle to the destination size in memory, then blits once. A non-black mask
// pixel hides the image, the same sense as the masks from TBitmap::MaskHandle. Without an image,
// or with an empty rectangle, nothing is drawn.
void DrawMasked(HDC dc, const TRect& dest, HBITMAP image, HBITMAP mask, int sx, int sy, int sw, int sh) {
  TSurface* is = image ? GetBitmapSurface(image) : nullptr;
  TSurface* ms = mask ? GetBitmapSurface(mask) : nullptr;
  const int w = std::abs(dest.Width()), h = std::abs(dest.Height());
  if (!is || w == 0 || h == 0 || sw <= 0 || sh <= 0) return;
  HBITMAP tmp = MakeBitmap(w, h, false);
  HBITMAP opaque = MakeBitmap(w, h, true, 0);  // white where the image shows
  TSurface* ts = GetBitmapSurface(tmp);
  TSurface* os = GetBitmapSurface(opaque);
  bool any = false, all = true;
  for (int y = 0; y < h; ++y) {
    // Samples at pixel centres: stretching 2 rows to 4 picks rows 0, 0, 1, 1. The products are
    // 64-bit so that large sizes don't overflow.
    int syy = sy + static_cast<int>((2LL * y + 1) * sh / (2LL * h));
    for (int x = 0; x < w; ++x) {
      int sxx = sx + static_cast<int>((2LL * x + 1) * sw / (2LL * w));
      bool inside = sxx >= 0 && syy >= 0 && sxx < is->width && syy < is->height;
      // Source pixels beyond the mask's edge count as unmasked; those beyond the image's edge are
      // hidden.
      bool shows = inside && !(ms && sxx < ms->width && syy < ms->height && (ms->Row(syy)[sxx] & 0xFFFFFF));
      if (inside) ts->Row(y)[x] = is->Row(syy)[sxx] | 0xFF000000u;
      os->Row(y)[x] = shows ? 0xFFFFFFFFu : 0xFF000000u;
      any = any || shows;
      all = all && shows;
    }
  }
  if (any) {
    HDC mem = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(mem, tmp);
    // The source of a monochrome destination is white where it is white.
    SetBkColor(mem, RGB(255, 255, 255));
    int x = std::min(dest.Left, dest.Right), y = std::min(dest.Top, dest.Bottom);
    // With nothing hidden a plain copy is enough. Otherwise opaque chooses the raster operation
    // for each pixel, SRCCOPY where it is white.
    if (all) BitBlt(dc, x, y, w, h, mem, 0, 0, SRCCOPY);
    else MaskBlt(dc, x, y, w, h, mem, 0, 0, opaque, 0, 0, MAKEROP4(SRCCOPY, 0x00AA0029));
    // The bitmap has to leave the DC before DeleteObject below, which fails on a selected bitmap.
    SelectObject(mem, old);
    DeleteDC(mem);
  }
  DeleteObject(tmp);
  DeleteObject(opaque);
}

std::vector<uint8_t> ReadBytes(TStream* Stream, int64_t Count) {
  // ReadBuffer takes a 32-bit count, so anything larger is refused along with negative sizes.
  if (Count < 0 || Count > 0x7FFFFFFF) throw EReadError(SReadError);
  // A damaged size asks for more than the stream holds: refused before the allocation.
  if (Count > Stream->Size() - Stream->Position()) throw EReadError(SReadError);
  std::vector<uint8_t> v(static_cast<size_t>(Count));
  if (Count) Stream->ReadBuffer(v.data(), static_cast<LongInt>(Count));
  return v;
}

}  // namespace graphics_detail

// ---------------------------------------------------------------------------------
// TGraphic

void TGraphic::SetModified(bool Value) {
  // Setting the flag goes through Changed and so fires OnChange; clearing it is silent.
  if (Value) Changed(this);
  else modified_ = false;
}

void TGraphic::Changed(TObject*) {
  // Set before the event, so that a handler already sees the graphic as modified.
  modified_ = true;
  if (OnChange) OnChange(this);
}

void TGraphic::SetTransparent(bool Value) {
  if (Value == transparent_) return;
  transparent_ = Value;
  Changed(this);
}

void TGraphic::LoadFromFile(const AnsiString& FileName) {
  TFileStream fs(FileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(&fs);
}

void TGraphic::SaveToFile(const AnsiString& FileName) {
  TDurableFileStream fs(FileName);
  SaveToStream(&fs);
  // Reached only when SaveToStream returns; an exception leaves before the commit.
  fs.Commit();
}

void TGraphic::DefineProperties(TFiler* Filer) {
  // An empty graphic writes no "Data" property at all.
  Filer->DefineBinaryProperty(
      "Data", [this](TStream* s) { ReadData(s); }, [this](TStream* s) { WriteData(s); }, !Empty());
}

// Turns other kinds of graphic into a bitmap by drawing them on its canvas; other destinations go
// to the inherited method.
void TGraphic::AssignTo(TPersistent* Dest) {
  auto* bmp = dynamic_cast<TBitmap*>(Dest);
  if (!bmp) {
    TPersistent::AssignTo(Dest);
    return;
  }
  // Clearing first makes SetSize start from a fresh background; otherwise old pixels would show
  // through wherever the drawing leaves gaps.
  bmp->Assign(nullptr);
  bmp->SetSize(Width(), Height());
  bmp->Canvas()->Draw(0, 0, this);
}

// ---------------------------------------------------------------------------------
// TBitmapCanvas: a memory DC holding the bitmap while the canvas draws.

class TBitmapCanvas : public TCanvas {
  BRI_CLASS(TBitmapCanvas, TCanvas)
 public:
  // Makes no DC yet: CreateHandle does that when a handle is first required.
  explicit TBitmapCanvas(TBitmap* ABitmap) : bitmap_(ABitmap) {}
  ~TBitmapCanvas() override { FreeContext(); }

  // Must run before the bitmap's handle is deleted, replaced or handed out. The next use of the
  // canvas builds a new DC.
  void FreeContext() {
    if (!dc_) return;
    HDC dc = dc_;
    // Cleared before SetHandle, so that a call coming back here finds nothing left to free.
    dc_ = nullptr;
    SetHandle(nullptr);
    if (old_) SelectObject(dc, old_);
    old_ = nullptr;
    DeleteDC(dc);
  }
  // The DC without reporting a change (for reading the pixels).
  HDC DC() {
    RequiredState({csHandleValid});
    return dc_;
  }

 protected:
  void CreateHandle() override {
    // A dormant bitmap has no handle to select until it is unpacked.
    bitmap_->HandleNeeded();
    HDC dc = CreateCompatibleDC(nullptr);
    // An empty bitmap leaves the DC's own default bitmap in place, and FreeContext then has
    // nothing to put back.
    old_ = bitmap_->handle_ ? SelectObject(dc, bitmap_->handle_) : nullptr;
    if (bitmap_->palette_ && !bitmap_->ignorePalette_) {
      SelectPalette(dc, bitmap_->palette_, TRUE);
      RealizePalette(dc);
    }
    dc_ = dc;
    SetHandle(dc);
  }
  void Changing() override {
    // Drops the bitmap's cached mask before the drawing alters the pixels it came from.
    bitmap_->Changing(this);
    TCanvas::Changing();
  }
  void Changed() override {
    // Marks the bitmap as modified and fires its OnChange, so drawing on the canvas counts as
    // editing the bitmap.
    bitmap_->Changed(this);
    TCanvas::Changed();
  }

 private:
  // Not owned: the bitmap owns this canvas and deletes it in its destructor.
  TBitmap* bitmap_;
  HDC dc_ = nullptr;
  HGDIOBJ old_ = nullptr;
};

// ---------------------------------------------------------------------------------
// TBitmap

namespace {

// The pixel format a BMP file's header describes.
TPixelFormat FormatOfBmp(const std::vector<uint8_t>& b) {
  // The depth field ends at byte 30 at the latest, so this many bytes cover the reads just below.
  if (b.size() < 14 + 16) return pfDevice;
  uint32_t hsize = Get<uint32_t>(b.data() + 14);
  int bpp = hsize == 12 ? Get<uint16_t>(b.data() + 24) : Get<uint16_t>(b.data() + 28);
  switch (bpp) {
    case 1: return pf1bit;
    case 4: return pf4bit;
    case 8: return pf8bit;
    case 16: {
      // 5-6-5 when the green mask has six bits, 5-5-5 otherwise.
      if (hsize >= 40 && b.size() >= 14 + 40 + 12 && Get<uint32_t>(b.data() + 30) == BI_BITFIELDS) {
        // Both arms read byte 58: the green mask sits there whether it is part of a longer header
        // or follows a 40-byte one.
        uint32_t green = hsize >= 52 ? Get<uint32_t>(b.data() + 14 + 44) : Get<uint32_t>(b.data() + 14 + 40 + 4);
        if (green == 0x07E0) return pf16bit;
      }
      return pf15bit;
    }
    case 24: return pf24bit;
    case 32: return pf32bit;
    default: return pfCustom;
  }
}

}  // namespace

TBitmap::TBitmap() = default;

TBitmap::~TBitmap() {
  if (canvas_) {
    // The DC still has the bitmap selected and must let go before handle_ and palette_ are deleted
    // below.
    static_cast<TBitmapCanvas*>(canvas_)->FreeContext();
    FreeAndNil(canvas_);
  }
  DropMask();
  if (handle_) DeleteObject(handle_);
  if (palette_) DeleteObject(palette_);
}

// Created on first use and then kept. SetSize looks at canvas_ directly, so asking for the canvas
// also decides where its fill colour comes from.
TCanvas* TBitmap::Canvas() {
  if (!canvas_) canvas_ = new TBitmapCanvas(this);
  return canvas_;
}

void TBitmap::FreeContext() {
  if (canvas_) static_cast<TBitmapCanvas*>(canvas_)->FreeContext();
}

// The mask is a cache: MaskHandle rebuilds it from the pixels on demand, so it can be dropped at
// any time before they change.
void TBitmap::DropMask() {
  if (mask_) DeleteObject(mask_);
  mask_ = nullptr;
}

// Goes through DC(), so using the bitmap as a blit source doesn't report a change.
HDC TBitmap::DrawDC() { return static_cast<TBitmapCanvas*>(Canvas())->DC(); }

// The image lives either in handle_ or, packed by Dormant, in dormant_. Code that touches pixels
// calls this first.
void TBitmap::HandleNeeded() {
  if (handle_ || dormant_.empty()) return;
  handle_ = BitmapFromBytes(dormant_.data(), dormant_.size());
  dormant_.clear();
}

// Makes h the bitmap's image (null: empty), taking its size and kind.
void TBitmap::NewImage(HBITMAP h, TPixelFormat pf) {
  // Comes first because the old bitmap may still be selected in the canvas's DC, where it couldn't
  // be deleted.
  FreeContext();
  DropMask();
  // Ownership of h passes to the bitmap; the test keeps a handle it already holds from being
  // deleted.
  if (handle_ && handle_ != h) DeleteObject(handle_);
  dormant_.clear();
  handle_ = h;
  BITMAP bm{};
  if (h && GetObjectA(h, sizeof bm, &bm)) {
    width_ = bm.bmWidth;
    height_ = bm.bmHeight;
    mono_ = bm.bmBitsPixel == 1;
  } else {
    width_ = height_ = 0;
    mono_ = false;
  }
  // A colour bitmap may still be pf1bit: two colours other than black and white.
  pixelFormat_ = mono_ ? pf1bit : pf;
}

HBITMAP TBitmap::Handle() {
  HandleNeeded();
  return handle_;
}

void TBitmap::SetHandle(HBITMAP Value) {
  // While dormant, handle_ is null, so the second test is what lets SetHandle(nullptr) really
  // clear a packed image.
  if (Value == handle_ && dormant_.empty()) return;
  Changing(this);
  NewImage(Value, pfDevice);
  Changed(this);
}

// The caller becomes the owner and the bitmap is left empty, without an OnChange. Unpacking first
// hands over a dormant image too, and freeing the DC gives the caller a bitmap that isn't selected
// anywhere.
HBITMAP TBitmap::ReleaseHandle() {
  HandleNeeded();
  FreeContext();
  DropMask();
  HBITMAP h = handle_;
  handle_ = nullptr;
  width_ = height_ = 0;
  mono_ = false;
  return h;
}

// Returns the cached mask or builds one: white where a pixel has the transparent colour, black
// elsewhere. The bitmap keeps ownership; ReleaseMaskHandle gives it away.
HBITMAP TBitmap::MaskHandle() {
  if (mask_ || Empty()) return mask_;
  HandleNeeded();
  TSurface* s = GetBitmapSurface(handle_);
  uint32_t key = static_cast<uint32_t>(ColorToRGB(TransparentColor())) & 0xFFFFFF;
  // TColor keeps red in the low byte and the surface keeps blue there, so the two are swapped: red
  // 0x0000FF becomes 0xFF0000.
  uint32_t keyPixel = ((key & 0xFF) << 16) | (key & 0xFF00) | ((key >> 16) & 0xFF);
  mask_ = MakeBitmap(width_, height_, true, 0);
  TSurface* m = GetBitmapSurface(mask_);
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x) m->Row(y)[x] = (s->Row(y)[x] & 0xFFFFFF) == keyPixel ? 0xFFFFFFFFu : 0xFF000000u;
  return mask_;
}

// Takes ownership of Value. The mask lasts only until the next change to the pixels or the
// transparent colour, when DropMask deletes it.
void TBitmap::SetMaskHandle(HBITMAP Value) {
  if (Value == mask_) return;
  DropMask();
  mask_ = Value;
}

HBITMAP TBitmap::ReleaseMaskHandle() {
  // Builds the mask if there is none yet; from here on the caller owns it.
  HBITMAP m = MaskHandle();
  mask_ = nullptr;
  return m;
}

HPALETTE TBitmap::ReleasePalette() {
  HPALETTE p = palette_;
  palette_ = nullptr;
  return p;
}

void TBitmap::SetPalette(HPALETTE Value) {
  if (Value == palette_) return;
  // The old palette may be selected in the canvas's DC, so the DC goes before the palette is
  // deleted.
  FreeContext();
  if (palette_) DeleteObject(palette_);
  palette_ = Value;
  Changed(this);
}

bool TBitmap::Monochrome() const { return mono_; }

void TBitmap::SetMonochrome(bool Value) {
  if (Value == mono_) return;
  SetPixelFormat(Value ? pf1bit : pfDevice);
}

void TBitmap::SetPixelFormat(TPixelFormat Value) {
  if (Value == pixelFormat_) return;
  bool toMono = Value == pf1bit;
  HandleNeeded();
  // Colour pixels are held in 32 bits whatever the format, so going from pf24bit to pf8bit only
  // records the new value, which later decides the depth on saving. Pixels are converted only
  // between monochrome and colour.
  if (!handle_ || toMono == mono_) {
    pixelFormat_ = Value;
    if (handle_) Changed(this);
    return;
  }
  Changing(this);
  TSurface* s = GetBitmapSurface(handle_);
  HBITMAP b = MakeBitmap(width_, height_, toMono);
  TSurface* d = GetBitmapSurface(b);
  // As the platform converts: only white stays white in a monochrome bitmap.
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x) {
      uint32_t p = s->Row(y)[x];
      d->Row(y)[x] = toMono ? ((p & 0xFFFFFF) == 0xFFFFFF ? 0xFFFFFFFFu : 0xFF000000u) : (p | 0xFF000000u);
    }
  NewImage(b, Value);
  pixelFormat_ = Value;
  Changed(this);
}

void TBitmap::SetHandleType(TBitmapHandleType Value) {
  if (Value == HandleType()) return;
  SetPixelFormat(Value == bmDDB ? pfDevice : pf32bit);
}

// A fixed colour wins. In automatic mode an empty bitmap gives clDefault, a monochrome one white,
// and others the colour of their bottom-left pixel.
TColor TBitmap::TransparentColor() {
  if (transparentMode_ == tmFixed && transparentColor_ != clDefault) return ColorToRGB(transparentColor_);
  if (Empty()) return clDefault;
  if (mono_) return clWhite;
  HandleNeeded();
  uint32_t p = GetBitmapSurface(handle_)->Row(height_ - 1)[0];
  // Swaps red and blue back into TColor order: pixel 0xFFC08040 gives 0x4080C0.
  return static_cast<TColor>(((p >> 16) & 0xFF) | (p & 0xFF00) | ((p & 0xFF) << 16));
}

void TBitmap::SetTransparentColor(TColor Value) {
  // clDefault stands for automatic mode. The second test lets a call through when the colour is
  // the same but the mode has to change.
  if (Value == transparentColor_ && (Value == clDefault) == (transparentMode_ == tmAuto)) return;
  transparentColor_ = Value;
  transparentMode_ = Value == clDefault ? tmAuto : tmFixed;
  // Changed doesn't drop the mask, yet the mask depends on this colour.
  DropMask();
  Changed(this);
}

void TBitmap::SetTransparentMode(TTransparentMode Value) {
  if (Value == transparentMode_) return;
  if (Value == tmAuto) SetTransparentColor(clDefault);
  else SetTransparentColor(TransparentColor());
}

// Gives direct access to one row, counted from the top. The pointer is good only while the bitmap
// keeps its current image.
void* TBitmap::ScanLine(int Row) {
  HandleNeeded();
  if (!handle_ || Row < 0 || Row >= height_) throw EInvalidGraphicOperation(SScanLine);
  if (mono_ || (pixelFormat_ != pf32bit && pixelFormat_ != pfDevice))
    throw EInvalidGraphicOperation("Scan lines are available for 32-bit bitmaps only");
  // The caller may write through the pointer unseen, so the mask is dropped beforehand. OnChange
  // isn't fired.
  Changing(this);
  return GetBitmapSurface(handle_)->Row(Row);
}

// Replaces the image itself with its monochrome mask: white where the given colour was, black
// elsewhere.
void TBitmap::Mask(TColor TransparentColor) {
  if (Empty()) return;
  HandleNeeded();
  Changing(this);
  TSurface* s = GetBitmapSurface(handle_);
  uint32_t key = static_cast<uint32_t>(ColorToRGB(TransparentColor)) & 0xFFFFFF;
  uint32_t keyPixel = ((key & 0xFF) << 16) | (key & 0xFF00) | ((key >> 16) & 0xFF);
  HBITMAP m = MakeBitmap(width_, height_, true, 0);
  TSurface* d = GetBitmapSurface(m);
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x) d->Row(y)[x] = (s->Row(y)[x] & 0xFFFFFF) == keyPixel ? 0xFFFFFFFFu : 0xFF000000u;
  // Deletes the old image, whose surface s points to, so it has to wait for the loop.
  NewImage(m, pf1bit);
  Changed(this);
}

// Swaps the live handle for a packed copy in memory. Size, kind and format stay set, and
// HandleNeeded unpacks the copy on the next use.
void TBitmap::Dormant() {
  if (!handle_) return;
  std::vector<uint8_t> data;
  // If packing fails, the live handle is simply kept.
  if (!SaveBitmapToMemory(handle_, data, mono_ ? 1 : 32)) return;
  FreeContext();
  DropMask();
  DeleteObject(handle_);
  handle_ = nullptr;
  dormant_ = std::move(data);
}

void TBitmap::SetSize(int AWidth, int AHeight) {
  // Negative sizes count as zero.
  AWidth = std::max(AWidth, 0);
  AHeight = std::max(AHeight, 0);
  if (AWidth == width_ && AHeight == height_) return;
  Changing(this);
  HandleNeeded();
  // New pixels take the canvas's brush colour (white unless changed).
  uint32_t fill = 0xFFFFFFFFu;
  if (canvas_) {
    COLORREF c = static_cast<COLORREF>(ColorToRGB(canvas_->Brush()->Color()));
    // Repacks the brush colour from COLORREF order into the surface's order, with red in the high
    // colour byte.
    fill = 0xFF000000u | (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
  }
  HBITMAP b = MakeBitmap(AWidth, AHeight, mono_, fill);
  // b is null when either side is zero. Otherwise the overlap is kept from the top-left corner:
  // going from 10x10 to 20x5 keeps 10x5 and fills the rest.
  if (b && handle_) {
    TSurface* s = GetBitmapSurface(handle_);
    TSurface* d = GetBitmapSurface(b);
    for (int y = 0; y < std::min(s->height, d->height); ++y)
      std::copy_n(s->Row(y), std::min(s->width, d->width), d->Row(y));
  }
  bool mono = mono_;
  TPixelFormat pf = pixelFormat_;
  NewImage(b, pf);
  // For a zero side NewImage resets size and kind. Putting them back lets SetSize(100, 0) remember
  // the width, and a later SetSize(100, 50) make the same kind of bitmap.
  mono_ = mono;
  pixelFormat_ = pf;
  width_ = AWidth;
  height_ = AHeight;
  Changed(this);
}

void TBitmap::Assign(TPersistent* Source) {
  if (Source == this) return;
  if (!Source) {
    Changing(this);
    NewImage(nullptr, pfDevice);
    Changed(this);
    return;
  }
  auto* src = dynamic_cast<TBitmap*>(Source);
  if (!src) {
    TGraphic::Assign(Source);
    return;
  }
  Changing(this);
  // Unpacks a dormant source, since only a live handle can be copied.
  src->HandleNeeded();
  NewImage(CopyBitmap(src->handle_), src->pixelFormat_);
  // Copied explicitly because a source with one zero side has no handle, and NewImage would then
  // set both sides to zero.
  width_ = src->width_;
  height_ = src->height_;
  mono_ = src->mono_;
  pixelFormat_ = src->pixelFormat_;
  transparentColor_ = src->transparentColor_;
  transparentMode_ = src->transparentMode_;
  transparent_ = src->transparent_;
  ignorePalette_ = src->ignorePalette_;
  Changed(this);
}

void TBitmap::Draw(TCanvas* ACanvas, const TRect& Rect) {
  if (Empty() || !ACanvas) return;
  HDC dst = ACanvas->Handle();
  HDC src = DrawDC();
  // The colour key goes straight to TransparentBlt, so the cached mask plays no part. Rectangles
  // with a negative extent take the StretchBlt path.
  if (transparent_ && Rect.Width() >= 0 && Rect.Height() >= 0)
    TransparentBlt(dst, Rect.Left, Rect.Top, Rect.Width(), Rect.Height(), src, 0, 0, width_, height_,
                   static_cast<UINT>(ColorToRGB(TransparentColor())));
  else
    StretchBlt(dst, Rect.Left, Rect.Top, Rect.Width(), Rect.Height(), src, 0, 0, width_, height_,
               static_cast<DWORD>(ACanvas->CopyMode()));
}

void TBitmap::Changing(TObject*) { DropMask(); }

// ---- Streams

namespace {

int BppToSave(bool mono, TPixelFormat pf) {
  if (mono) return 1;
  switch (pf) {
    case pf1bit: return 4;  // two colours that are not black and white
    case pf4bit: return 4;
    case pf8bit: return 8;
    case pf15bit:
    case pf16bit: return 16;
    case pf32bit: return 32;
    // pfDevice and pfCustom end up here along with pf24bit.
    default: return 24;
  }
}

}  // namespace

void TBitmap::ReadStream(TStream* Stream, int64_t Size) {
  std::vector<uint8_t> data = ReadBytes(Stream, Size);
  // A size of zero is a valid stored value and means an empty bitmap.
  if (data.empty()) {
    Changing(this);
    NewImage(nullptr, pfDevice);
    Changed(this);
    return;
  }
  if (data.size() < 14 + 12 || data[0] != 'B' || data[1] != 'M') throw EInvalidGraphic(SInvalidBitmap);
  HBITMAP h = LoadBitmapFromMemory(data.data(), data.size());
  if (!h) throw EInvalidGraphic(SInvalidBitmap);
  // The old image is touched only after decoding has succeeded, so bad data throws and leaves the
  // bitmap as it was.
  Changing(this);
  NewImage(h, FormatOfBmp(data));
  Changed(this);
}

void TBitmap::LoadFromStream(TStream* Stream) {
  int64_t avail = Stream->Size() - Stream->Position();
  if (avail < 14) {
    // Nothing left in the stream clears the bitmap; 1 to 13 bytes can't hold a file header and
    // throw.
    if (avail == 0) {
      ReadStream(Stream, 0);
      return;
    }
    throw EInvalidGraphic(SInvalidBitmap);
  }
  // The file's own size, when it is sane, so that whatever follows stays unread.
  uint8_t head[14];
  Stream->ReadBuffer(head, 14);
  // Steps back so that ReadStream gets the header again as part of the file.
  Stream->Seek(-14, soFromCurrent);
  if (head[0] != 'B' || head[1] != 'M') throw EInvalidGraphic(SInvalidBitmap);
  uint32_t size = Get<uint32_t>(head + 2);
  // With 1000 bytes left, a header size of 600 reads 600 and leaves 400; a size of 0 or 2000 reads
  // all 1000.
  ReadStream(Stream, size >= 14 + 12 && size <= avail ? size : avail);
}

void TBitmap::SaveToStream(TStream* Stream) {
  if (Empty()) return;
  HandleNeeded();
  std::vector<uint8_t> out;
  // Falls back to 24 bits when the image can't be written at the recorded depth. The stream is
  // written only after encoding succeeds.
  if (!SaveBitmapToMemory(handle_, out, BppToSave(mono_, pixelFormat_)) && !SaveBitmapToMemory(handle_, out, 24))
    throw EInvalidGraphicOperation(SInvalidBitmap);
  Stream->WriteBuffer(out.data(), static_cast<LongInt>(out.size()));
}

// Reads what WriteData wrote: a 32-bit byte count, then the BMP file. ReadBytes refuses a negative
// count.
void TBitmap::ReadData(TStream* Stream) { ReadStream(Stream, Stream->ReadInt32()); }

void TBitmap::WriteData(TStream* Stream) {
  // The count goes ahead of the data, so the file is first built in memory to learn its size. An
  // empty bitmap writes just a zero.
  TMemoryStream ms;
  SaveToStream(&ms);
  Stream->WriteInt32(static_cast<int32_t>(ms.Size()));
  if (ms.Size()) Stream->WriteBuffer(ms.Memory(), static_cast<LongInt>(ms.Size()));
}

void TBitmap::LoadFromResourceName(HINSTANCE, const AnsiString& ResName) {
  const unsigned char* data = nullptr;
  size_t size = 0;
  if (!FindResourceData("BITMAP", ResName, data, size)) throw EResNotFound(Format(SResNotFound, {ResName}));
  HBITMAP h = BitmapFromBytes(data, size);
  if (!h) throw EInvalidGraphic(SInvalidBitmap);
  // FormatOfBmp needs only the headers and masks, which end at byte 66 at most, so 78 bytes are
  // plenty.
  std::vector<uint8_t> head(data, data + std::min<size_t>(size, 14 + 64));
  Changing(this);
  // A bare DIB has no file header, so the offsets FormatOfBmp uses wouldn't fit it.
  NewImage(h, head.size() >= 2 && head[0] == 'B' ? FormatOfBmp(head) : pfDevice);
  Changed(this);
}

void TBitmap::LoadFromResourceID(HINSTANCE Instance, int ResID) {
  const unsigned char* data = nullptr;
  size_t size = 0;
  AnsiString name = "#" + IntToStr(ResID);
  // Tries "#12" before "12". When neither exists the name stays "#12", and LoadFromResourceName
  // throws with it.
  if (!FindResourceData("BITMAP", name, data, size) && FindResourceData("BITMAP", IntToStr(ResID), data, size))
    name = IntToStr(ResID);
  LoadFromResourceName(Instance, name);
}

// ---------------------------------------------------------------------------------
// TMetafile

void TMetafile::Assign(TPersistent* Source) {
  auto* src = dynamic_cast<TMetafile*>(Source);
  if (!src) {
    // A null source also fails the cast, so clearing has to be told apart here from a source of
    // another class.
    if (!Source) {
      data_.clear();
      width_ = height_ = 0;
      Changed(this);
      return;
    }
    TGraphic::Assign(Source);
    return;
  }
  data_ = src->data_;
  width_ = src->width_;
  height_ = src->height_;
  Changed(this);
}

void TMetafile::LoadFromStream(TStream* Stream) {
  // Takes the whole rest of the stream, so a metafile must come last in it.
  std::vector<uint8_t> d = ReadBytes(Stream, Stream->Size() - Stream->Position());
  int w = 0, h = 0;
  if (d.size() >= 88 && Get<uint32_t>(d.data()) == 1 && Get<uint32_t>(d.data() + 40) == 0x464D4520) {
    // Enhanced metafile: the bounds in device units, inclusive. Bounds from outside may
    // lie further apart than an int reaches.
    auto extent = [&](size_t from, size_t to) {
      // The bounds are inclusive, so 0 to 99 gives 100. Reversed bounds come out as 0.
      const int64_t e = int64_t(Get<int32_t>(d.data() + to)) - Get<int32_t>(d.data() + from) + 1;
      return static_cast<int>(std::clamp<int64_t>(e, 0, INT_MAX));
    };
    w = extent(8, 16);
    h = extent(12, 20);
  } else if (d.size() >= 22 && Get<uint32_t>(d.data()) == 0x9AC6CDD7u) {
    // Placeable metafile: a box in units of 1/inch inch.
    int inch = Get<uint16_t>(d.data() + 14);
    // A zero inch would mean dividing by zero; the size then stays 0 by 0.
    if (inch > 0) {
      // Converts to pixels at 96 per inch: a box 2880 units wide with 1440 units to the inch gives
      // 192.
      w = MulDiv(Get<int16_t>(d.data() + 10) - Get<int16_t>(d.data() + 6), 96, inch);
      h = MulDiv(Get<int16_t>(d.data() + 12) - Get<int16_t>(d.data() + 8), 96, inch);
    }
  } else if (!(d.size() >= 18 && (Get<uint16_t>(d.data()) == 1 || Get<uint16_t>(d.data()) == 2) &&
               Get<uint16_t>(d.data() + 2) == 9)) {
    // A plain metafile header passes the test above but holds no bounds, so its size stays 0.
    // Anything else throws before the current data is replaced.
    throw EInvalidGraphic(SInvalidMetafile);
  }
  data_ = std::move(d);
  // A placeable box with swapped edges gives a negative extent, stored as 0.
  width_ = std::max(w, 0);
  height_ = std::max(h, 0);
  Changed(this);
}

void TMetafile::SaveToStream(TStream* Stream) {
  // Writes back the very bytes that were loaded, without encoding them again.
  if (!data_.empty()) Stream->WriteBuffer(data_.data(), static_cast<LongInt>(data_.size()));
}
