// TJPEGImage on the painting layer's JPEG coder.
#include "platform/vcl/jpeg.h"

#include "platform/core/streams.h"
#include "platform/vcl/graphics_internal.h"

#include <algorithm>

using namespace graphics_detail;

namespace {

// Size and component count from the frame header; false when the data is no JPEG
// image.
bool ReadHeader(const std::vector<uint8_t>& d, int& w, int& h, int& comps) {
  // A JPEG stream opens with the bytes FF D8; anything else is refused before the walk over its
  // segments starts.
  if (d.size() < 4 || d[0] != 0xFF || d[1] != 0xD8) return false;
  size_t i = 2;
  while (i + 4 <= d.size()) {
    if (d[i] != 0xFF) return false;
    uint8_t m = d[i + 1];
    if (m == 0xFF) {  // fill byte
      ++i;
      continue;
    }
    // These markers stand alone with no length field, so only their two bytes are skipped; reading
    // a length here would lose the segment chain.
    if (m == 0xD8 || (m >= 0xD0 && m <= 0xD7) || m == 0x01) {
      i += 2;
      continue;
    }
    // The length is big-endian and counts its own two bytes but not the marker, so the next marker
    // lies at i + 2 + len.
    size_t len = (static_cast<size_t>(d[i + 2]) << 8) | d[i + 3];
    if (len < 2 || i + 2 + len > d.size()) return false;
    // C4, C8 and CC fall inside the range of frame markers but do not start a frame, so they are
    // stepped over like other segments.
    bool sof = m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC;
    if (sof) {
      // With len at least 8 and the bounds check above, the highest index read below, i + 9, is
      // still inside the data.
      if (len < 8) return false;
      h = (d[i + 5] << 8) | d[i + 6];
      w = (d[i + 7] << 8) | d[i + 8];
      comps = d[i + 9];
      return w > 0 && h > 0;
    }
    if (m == 0xDA || m == 0xD9) return false;  // scan data before any frame
    i += 2 + len;
  }
  return false;
}

// Relies on the order of the enumerators: full, half, quarter and eighth size give 1, 2, 4 and 8.
int Divisor(TJPEGScale s) { return 1 << static_cast<int>(s); }

void ToGray(HBITMAP b) {
  TSurface* s = GetBitmapSurface(b);
  for (int y = 0; y < s->height; ++y)
    for (int x = 0; x < s->width; ++x) {
      uint32_t p = s->Row(y)[x];
      // The weights sum to 1000 and the 500 rounds to nearest: white stays 255, and pure red gives
      // (76245 + 500) / 1000 = 76.
      uint32_t l = (((p >> 16) & 0xFF) * 299 + ((p >> 8) & 0xFF) * 587 + (p & 0xFF) * 114 + 500) / 1000;
      s->Row(y)[x] = 0xFF000000u | (l << 16) | (l << 8) | l;
    }
}

// The image reduced by d in each direction, each pixel the mean of its block.
HBITMAP Reduce(HBITMAP src, int d) {
  TSurface* s = GetBitmapSurface(src);
  // Rounds up so that a partial block at the edge keeps its pixel: 17 pixels at d = 8 give 3.
  // Scaled must round the same way, or the size reported would change once the image is decoded.
  int w = (s->width + d - 1) / d, h = (s->height + d - 1) / d;
  HBITMAP b = MakeBitmap(w, h, false);
  TSurface* t = GetBitmapSurface(b);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint32_t r = 0, g = 0, bl = 0, n = 0;
      // Blocks at the right and bottom edges are cut to the source, so n counts the pixels really
      // summed; it is at least 1 because the size was rounded up from the source.
      for (int yy = y * d; yy < std::min(s->height, (y + 1) * d); ++yy)
        for (int xx = x * d; xx < std::min(s->width, (x + 1) * d); ++xx) {
          uint32_t p = s->Row(yy)[xx];
          r += (p >> 16) & 0xFF;
          g += (p >> 8) & 0xFF;
          bl += p & 0xFF;
          ++n;
        }
      t->Row(y)[x] = 0xFF000000u | ((r / n) << 16) | ((g / n) << 8) | (bl / n);
    }
  return b;
}

}  // namespace

TJPEGImage::~TJPEGImage() { FreeBitmap(); }

void TJPEGImage::FreeBitmap() { FreeAndNil(bitmap_); }

int TJPEGImage::Scaled(int v) const {
  int d = Divisor(scale_);
  return (v + d - 1) / d;
}

// Compressed data counts as content even before it is decoded, and even when the coder has refused
// it.
bool TJPEGImage::GetEmpty() { return !dataValid_ && (!bitmap_ || bitmap_->Empty()); }

int TJPEGImage::GetWidth() {
  if (bitmap_) return bitmap_->Width();
  return dataValid_ ? Scaled(width_) : 0;
}

int TJPEGImage::GetHeight() {
  if (bitmap_) return bitmap_->Height();
  return dataValid_ ? Scaled(height_) : 0;
}

void TJPEGImage::SetWidth(int) { throw EInvalidGraphicOperation("Cannot change the size of a JPEG image"); }
void TJPEGImage::SetHeight(int) { throw EInvalidGraphicOperation("Cannot change the size of a JPEG image"); }

void TJPEGImage::SetData(std::vector<uint8_t> data) {
  int w = 0, h = 0, comps = 0;
  // The header is checked before any member changes, so rejected data leaves the current picture
  // as it was.
  if (!ReadHeader(data, w, h, comps)) throw EJPEG("JPEG image is not valid");
  FreeBitmap();
  data_ = std::move(data);
  dataValid_ = true;
  undecodable_ = false;
  width_ = w;
  height_ = h;
  grayData_ = comps == 1;
}

void TJPEGImage::LoadFromStream(TStream* Stream) {
  SetData(ReadBytes(Stream, Stream->Size() - Stream->Position()));
  Changed(this);
}

void TJPEGImage::ReadData(TStream* Stream) {
  int32_t size = Stream->ReadInt32();
  if (size == 0) {
    // A zero size stands for an empty picture, as WriteData stores it; Assign clears the state and
    // reports the change itself.
    Assign(nullptr);
    return;
  }
  SetData(ReadBytes(Stream, size));
  Changed(this);
}

void TJPEGImage::SaveToStream(TStream* Stream) {
  JPEGNeeded();
  if (dataValid_ && !data_.empty()) Stream->WriteBuffer(data_.data(), static_cast<LongInt>(data_.size()));
}

void TJPEGImage::WriteData(TStream* Stream) {
  JPEGNeeded();
  int32_t size = dataValid_ ? static_cast<int32_t>(data_.size()) : 0;
  Stream->WriteInt32(size);
  if (size) Stream->WriteBuffer(data_.data(), size);
}

void TJPEGImage::DIBNeeded() {
  // An empty image returns here with bitmap_ still null, so callers have to allow for that.
  if (bitmap_ || !dataValid_) return;
  // Data refused once is not given to the coder again, but each call still raises EJPEG until new
  // data or another picture is set.
  HBITMAP full = undecodable_ ? nullptr : LoadJpegFromMemory(data_.data(), data_.size());
  if (!full) {
    undecodable_ = true;
    throw EJPEG("JPEG image is not valid");
  }
  HBITMAP b = full;
  if (scale_ != jsFullSize) {
    b = Reduce(full, Divisor(scale_));
    DeleteObject(full);
  }
  if (grayscale_) ToGray(b);
  bitmap_ = new TBitmap();
  bitmap_->SetHandle(b);
  bitmap_->SetPixelFormat(pixelFormat_ == jf8Bit ? pf8bit : pf24bit);
}

TBitmap* TJPEGImage::Bitmap() {
  DIBNeeded();
  if (!bitmap_) bitmap_ = new TBitmap();
  return bitmap_;
}

void TJPEGImage::Compress() {
  if (!bitmap_ || bitmap_->Empty()) return;
  // Works on a copy, so turning it gray leaves the colours of bitmap_ alone.
  HBITMAP src = CopyBitmap(bitmap_->Handle());
  if (IsMono(src)) {
    HBITMAP c = MakeBitmap(bitmap_->Width(), bitmap_->Height(), false);
    TSurface* s = GetBitmapSurface(src);
    TSurface* t = GetBitmapSurface(c);
    for (int y = 0; y < s->height; ++y) std::copy_n(s->Row(y), s->width, t->Row(y));
    DeleteObject(src);
    src = c;
  }
  if (grayscale_) ToGray(src);
  std::vector<uint8_t> out;
  bool ok = SaveJpegToMemory(src, out, quality_);
  // Freed before the result is tested, so the exception below does not leak the copy.
  DeleteObject(src);
  if (!ok) throw EJPEG("JPEG compression failed");
  int w = 0, h = 0, comps = 0;
  ReadHeader(out, w, h, comps);
  data_ = std::move(out);
  dataValid_ = true;
  undecodable_ = false;
  // The bitmap now is the full-size image of the data.
  width_ = w;
  height_ = h;
  grayData_ = grayscale_;
  // Keeping the old scale would shrink the picture twice: an image 800 wide at jsHalf has a bitmap
  // 400 wide, the new data is 400 wide, and decoding it at jsHalf again would give 200.
  scale_ = jsFullSize;
}

void TJPEGImage::JPEGNeeded() {
  // Compress does nothing without a filled bitmap, so dataValid_ can still be false afterwards;
  // the save methods test it again.
  if (!dataValid_) Compress();
}

void TJPEGImage::Assign(TPersistent* Source) {
  if (Source == this) return;
  if (!Source) {
    FreeBitmap();
    data_.clear();
    dataValid_ = false;
    undecodable_ = false;
    width_ = height_ = 0;
    Changed(this);
    return;
  }
  if (auto* src = dynamic_cast<TJPEGImage*>(Source)) {
    // When the source has data, its decoded bitmap is not copied; this image decodes its own copy
    // of the data when first needed.
    FreeBitmap();
    data_ = src->data_;
    dataValid_ = src->dataValid_;
    undecodable_ = src->undecodable_;
    width_ = src->width_;
    height_ = src->height_;
    grayData_ = src->grayData_;
    quality_ = src->quality_;
    grayscale_ = src->grayscale_;
    scale_ = src->scale_;
    performance_ = src->performance_;
    pixelFormat_ = src->pixelFormat_;
    progressiveDisplay_ = src->progressiveDisplay_;
    progressiveEncoding_ = src->progressiveEncoding_;
    smoothing_ = src->smoothing_;
    // A JPEG image made from a bitmap has only the bitmap.
    if (src->bitmap_ && !src->dataValid_) {
      bitmap_ = new TBitmap();
      bitmap_->Assign(src->bitmap_);
    }
    transparent_ = src->transparent_;
    Changed(this);
    return;
  }
  if (auto* bmp = dynamic_cast<TBitmap*>(Source)) {
    FreeBitmap();
    bitmap_ = new TBitmap();
    bitmap_->Assign(bmp);
    data_.clear();
    dataValid_ = false;
    undecodable_ = false;
    width_ = bmp->Width();
    height_ = bmp->Height();
    scale_ = jsFullSize;
    Changed(this);
    return;
  }
  TGraphic::Assign(Source);
}

void TJPEGImage::AssignTo(TPersistent* Dest) {
  if (auto* bmp = dynamic_cast<TBitmap*>(Dest)) {
    DIBNeeded();
    bmp->Assign(bitmap_);
    return;
  }
  TGraphic::AssignTo(Dest);
}

void TJPEGImage::Draw(TCanvas* ACanvas, const TRect& Rect) {
  // A picture the coder cannot read draws nothing: a paint never raises, or every paint
  // of the control holding it would. Asking for the bitmap still says why.
  try {
    DIBNeeded();
  } catch (const EJPEG&) {
    return;
  }
  if (bitmap_) bitmap_->Draw(ACanvas, Rect);
}

void TJPEGImage::SetCompressionQuality(TJPEGQualityRange Value) { quality_ = std::clamp(Value, 1, 100); }

void TJPEGImage::SetGrayscale(bool Value) {
  if (Value == grayscale_) return;
  // Only a decoded image changes; a bitmap without data keeps its colours until saved.
  if (dataValid_) FreeBitmap();
  grayscale_ = Value;
  Changed(this);
}

void TJPEGImage::SetScale(TJPEGScale Value) {
  if (Value == scale_) return;
  if (!dataValid_) return;  // a bitmap is not rescaled
  // Decoding starts again from the full data rather than from the reduced bitmap, so going from
  // jsEighth back to jsFullSize restores the detail.
  FreeBitmap();
  scale_ = Value;
  Changed(this);
}

void TJPEGImage::SetPixelFormat(TJPEGPixelFormat Value) {
  if (Value == pixelFormat_) return;
  pixelFormat_ = Value;
  // An existing bitmap is converted in place without a new decode; DIBNeeded applies the format to
  // bitmaps decoded later.
  if (bitmap_) bitmap_->SetPixelFormat(Value == jf8Bit ? pf8bit : pf24bit);
  Changed(this);
}
