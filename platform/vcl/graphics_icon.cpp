// TIcon: an image with a transparency mask, read from and written to ICO files.
#include "platform/core/streams.h"
#include "platform/vcl/graphics.h"
#include "platform/vcl/graphics_internal.h"
#include "platform/win/winuser.h"

#include <algorithm>
#include <cstring>

using namespace graphics_detail;

namespace {

// Reads and writes ICO data and keeps an icon in up to three forms: a system handle, an image
// bitmap with its mask, and the file bytes it was loaded from. Loading checks the directory, picks
// one entry and decodes it to an image and a monochrome mask in which white means transparent. The
// handle is built from the bitmaps on demand, and the bitmaps are taken from a handle when one is
// set. Clear drops all three forms together, so that stale file bytes or handles never outlive a
// new image.
template <class T>
T Get(const uint8_t* p) {
  T v;
  // Copied bytewise, as a field in the file may lie at any address. The value is taken in the
  // machine's own byte order, which must be little-endian as in the file.
  std::memcpy(&v, p, sizeof v);
  return v;
}

template <class T>
void Put(std::vector<uint8_t>& out, T v) {
  const auto* p = reinterpret_cast<const uint8_t*>(&v);
  out.insert(out.end(), p, p + sizeof v);
}

// One directory entry, with the offset counted from the start of the file. The sides are already
// decoded, so a stored 0 appears as 256.
struct TIconDirEntry {
  int w, h, bpp;
  uint32_t size, offset;
};

// Reads the directory of an ICO file; false when it is none.
bool ReadDirectory(const uint8_t* d, size_t n, std::vector<TIconDirEntry>& entries) {
  if (n < 6 || Get<uint16_t>(d) != 0 || Get<uint16_t>(d + 2) != 1) return false;
  int count = Get<uint16_t>(d + 4);
  // The whole directory must be present before any entry is read: two images need 6 + 32 = 38
  // bytes.
  if (count == 0 || n < 6 + 16u * count) return false;
  for (int i = 0; i < count; ++i) {
    const uint8_t* e = d + 6 + 16 * i;
    TIconDirEntry x{e[0] ? e[0] : 256, e[1] ? e[1] : 256, Get<uint16_t>(e + 6), Get<uint32_t>(e + 8),
                    Get<uint32_t>(e + 12)};
    // Testing the offset first keeps the subtraction from wrapping: with n = 1000 and offset 900,
    // a size of 200 exceeds the 100 left. The minimum of 40 lets DecodeEntry read its header
    // fields unchecked. One bad entry rejects the whole file.
    if (x.offset >= n || x.size > n - x.offset || x.size < 40) return false;
    entries.push_back(x);
  }
  return true;
}

// Image and mask of one directory entry (PNG or DIB with its AND mask).
bool DecodeEntry(const uint8_t* d, const TIconDirEntry& e, HBITMAP& image, HBITMAP& mask, int& w, int& h) {
  const uint8_t* p = d + e.offset;
  if (std::memcmp(p, "\x89PNG", 4) == 0) {
    image = LoadPngFromMemory(p, e.size);
    if (!image) return false;
    TSurface* s = GetBitmapSurface(image);
    w = s->width;
    h = s->height;
    mask = MakeBitmap(w, h, true, 0);
    TSurface* m = GetBitmapSurface(mask);
    // The alpha channel is reduced to the mask: 127 becomes transparent and 128 opaque.
    // Transparent pixels turn black, and the image itself ends up with full alpha everywhere.
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if ((s->Row(y)[x] >> 24) < 128) {
          m->Row(y)[x] = 0xFFFFFFFFu;
          s->Row(y)[x] = 0xFF000000u;
        } else {
          s->Row(y)[x] |= 0xFF000000u;
        }
    return true;
  }
  uint32_t hsize = Get<uint32_t>(p);
  if (hsize < 40 || hsize > e.size) return false;
  w = Get<int32_t>(p + 4);
  // The header counts the colour rows and the mask rows together, so a stored height of 64 means
  // an image 32 high.
  h = Get<int32_t>(p + 8) / 2;
  int bpp = Get<uint16_t>(p + 14);
  uint32_t used = Get<uint32_t>(p + 32);
  if (w <= 0 || h <= 0 || w > 1024 || h > 1024) return false;
  // A count of 0 in the header stands for the full palette, such as 16 entries for 4 bits per
  // pixel. Deeper images have none here.
  size_t colors = bpp <= 8 ? (used ? std::min<uint32_t>(used, 256) : 1u << bpp) : 0;
  // Rows are padded to 4 bytes: 33 pixels at 1 bit take (33 + 31) / 32 * 4 = 8 bytes.
  size_t xorRow = ((static_cast<size_t>(w) * bpp + 31) / 32) * 4;
  size_t andRow = ((static_cast<size_t>(w) + 31) / 32) * 4;
  size_t xorOff = hsize + colors * 4;
  size_t andOff = xorOff + xorRow * h;
  if (xorOff + xorRow * h > e.size) return false;
  // The colour pixels are required but the AND mask may be cut off; without it and without alpha,
  // the image is fully opaque.
  bool hasAnd = andOff + andRow * h <= e.size;

  // The colour part as a bitmap file of height h.
  std::vector<uint8_t> file(14 + xorOff + xorRow * h);
  BITMAPFILEHEADER fh{};
  fh.bfType = 0x4D42;
  fh.bfSize = static_cast<DWORD>(file.size());
  fh.bfOffBits = static_cast<DWORD>(14 + xorOff);
  std::memcpy(file.data(), &fh, 14);
  std::memcpy(file.data() + 14, p, xorOff + xorRow * h);
  // The copied header still holds the doubled height, which would make the reader expect twice the
  // rows.
  int32_t hh = h;
  std::memcpy(file.data() + 14 + 8, &hh, 4);
  uint32_t zero = 0;
  std::memcpy(file.data() + 14 + 20, &zero, 4);  // image size: let the reader work it out
  image = LoadBitmapFromMemory(file.data(), file.size());
  if (!image) return false;
  // Widened to 32 bits, because the image has to hold full colour and alpha whatever the depth of
  // the file.
  if (IsMono(image)) {
    HBITMAP c = MakeBitmap(w, h, false);
    TSurface* s = GetBitmapSurface(image);
    TSurface* t = GetBitmapSurface(c);
    for (int y = 0; y < h; ++y) std::copy_n(s->Row(y), w, t->Row(y));
    DeleteObject(image);
    image = c;
  }
  // 32-bit images carry their transparency in the alpha bytes when any is set.
  bool alpha = false;
  // When every alpha byte is 0 the AND mask decides; taking the zeros as they are would make the
  // whole image vanish.
  if (bpp == 32)
    for (int y = 0; y < h && !alpha; ++y)
      for (int x = 0; x < w && !alpha; ++x) alpha = p[xorOff + y * xorRow + x * 4 + 3] != 0;
  mask = MakeBitmap(w, h, true, 0);
  TSurface* m = GetBitmapSurface(mask);
  TSurface* s = GetBitmapSurface(image);
  for (int y = 0; y < h; ++y) {
    int row = h - 1 - y;  // bottom-up
    for (int x = 0; x < w; ++x) {
      // The leftmost pixel is the highest bit: x = 10 is tested in byte 1 with 0x80 >> 2 = 0x20.
      bool clear = alpha ? p[xorOff + row * xorRow + x * 4 + 3] < 128
                         : hasAnd && (p[andOff + row * andRow + x / 8] & (0x80 >> (x % 8)));
      if (clear) m->Row(y)[x] = 0xFFFFFFFFu;
      s->Row(y)[x] |= 0xFF000000u;
    }
  }
  return true;
}

// One 32-bit image with its AND mask as an ICO file.
std::vector<uint8_t> EncodeIco(HBITMAP image, HBITMAP mask) {
  TSurface* s = GetBitmapSurface(image);
  TSurface* m = mask ? GetBitmapSurface(mask) : nullptr;
  int w = s->width, h = s->height;
  size_t andRow = ((static_cast<size_t>(w) + 31) / 32) * 4;
  // For 32 x 32 this is 40 + 4096 + 128 = 4264 bytes.
  uint32_t bytes = static_cast<uint32_t>(40 + static_cast<size_t>(w) * 4 * h + andRow * h);
  std::vector<uint8_t> out;
  Put<uint16_t>(out, 0);
  Put<uint16_t>(out, 1);
  Put<uint16_t>(out, 1);
  // One byte cannot hold 256, which the format writes as 0; ReadDirectory turns it back.
  out.push_back(static_cast<uint8_t>(w >= 256 ? 0 : w));
  out.push_back(static_cast<uint8_t>(h >= 256 ? 0 : h));
  out.push_back(0);
  out.push_back(0);
  Put<uint16_t>(out, 1);
  Put<uint16_t>(out, 32);
  Put<uint32_t>(out, bytes);
  // The image follows the 6-byte header and the single 16-byte entry.
  Put<uint32_t>(out, 22);
  BITMAPINFOHEADER ih{};
  ih.biSize = 40;
  ih.biWidth = w;
  ih.biHeight = 2 * h;
  ih.biPlanes = 1;
  ih.biBitCount = 32;
  ih.biCompression = BI_RGB;
  Put(out, ih);
  // The mask may be absent or smaller than the image; pixels outside it count as opaque.
  auto clear = [&](int x, int y) { return m && x < m->width && y < m->height && (m->Row(y)[x] & 0xFFFFFF); };
  for (int y = h - 1; y >= 0; --y)
    for (int x = 0; x < w; ++x) {
      // Alpha repeats what the AND mask says, so a reader that goes by either one sees the same
      // shape.
      uint32_t px = clear(x, y) ? 0u : (s->Row(y)[x] | 0xFF000000u);
      Put<uint32_t>(out, px);
    }
  for (int y = h - 1; y >= 0; --y) {
    std::vector<uint8_t> row(andRow, 0);
    for (int x = 0; x < w; ++x)
      if (clear(x, y)) row[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
    out.insert(out.end(), row.begin(), row.end());
  }
  return out;
}

}  // namespace

TIcon::TIcon() = default;

TIcon::~TIcon() { Clear(); }

// Leaves width_ and height_ as they were, so callers that load a new image must set them.
void TIcon::Clear() {
  if (handle_) DestroyIcon(handle_);
  if (image_) DeleteObject(image_);
  if (mask_) DeleteObject(mask_);
  handle_ = nullptr;
  image_ = mask_ = nullptr;
  data_.clear();
}

void TIcon::Assign(TPersistent* Source) {
  if (Source == this) return;
  if (!Source) {
    Clear();
    Changed(this);
    return;
  }
  auto* src = dynamic_cast<TIcon*>(Source);
  if (!src) {
    TGraphic::Assign(Source);
    return;
  }
  // The source may so far hold only a handle; its bitmaps must exist before they are copied. The
  // handle itself is not shared: Handle builds a new one for this icon when asked.
  src->ImageFromHandle();
  Clear();
  image_ = CopyBitmap(src->image_);
  mask_ = CopyBitmap(src->mask_);
  width_ = src->width_;
  height_ = src->height_;
  data_ = src->data_;
  transparent_ = src->transparent_;
  Changed(this);
}

void TIcon::SetImage(HBITMAP Image, HBITMAP Mask) {
  // Copied before Clear, since the arguments may be this icon's own bitmaps.
  HBITMAP img = CopyBitmap(Image);
  HBITMAP msk = CopyBitmap(Mask);
  Clear();
  image_ = img;
  mask_ = msk;
  if (image_) {
    TSurface* s = GetBitmapSurface(image_);
    width_ = s->width;
    height_ = s->height;
  }
  Changed(this);
}

void TIcon::ImageFromHandle() {
  if (image_ || !handle_) return;
  ICONINFO ii{};
  if (!GetIconInfo(handle_, &ii)) return;
  // GetIconInfo gives the caller new bitmaps to own, so they are taken over here without a copy
  // and freed by Clear.
  if (ii.hbmColor) {
    image_ = ii.hbmColor;
    mask_ = ii.hbmMask;
  } else if (ii.hbmMask) {
    // A monochrome icon: the AND mask above the XOR image in one bitmap.
    TSurface* s = GetBitmapSurface(ii.hbmMask);
    int w = s->width, h = s->height / 2;
    image_ = MakeBitmap(w, h, false);
    mask_ = MakeBitmap(w, h, true);
    TSurface* is = GetBitmapSurface(image_);
    TSurface* ms = GetBitmapSurface(mask_);
    for (int y = 0; y < h; ++y) {
      std::copy_n(s->Row(y), w, ms->Row(y));
      std::copy_n(s->Row(y + h), w, is->Row(y));
    }
    DeleteObject(ii.hbmMask);
  }
  if (image_) {
    TSurface* s = GetBitmapSurface(image_);
    width_ = s->width;
    height_ = s->height;
  }
}

HICON TIcon::Handle() {
  if (!handle_ && image_) {
    HBITMAP opaque = mask_ ? nullptr : MakeBitmap(width_, height_, true, 0);
    ICONINFO ii{TRUE, 0, 0, mask_ ? mask_ : opaque, image_};
    handle_ = CreateIconIndirect(&ii);
    if (opaque) DeleteObject(opaque);
  }
  return handle_;
}

void TIcon::SetHandle(HICON Value) {
  if (Value == handle_) return;
  Clear();
  // The icon now owns Value and will destroy it in Clear.
  handle_ = Value;
  ImageFromHandle();
  Changed(this);
}

HICON TIcon::ReleaseHandle() {
  HICON h = Handle();
  // The caller must destroy the returned handle. The bitmaps stay, so the next call to Handle
  // builds another.
  handle_ = nullptr;
  return h;
}

void TIcon::SetWidth(int Value) {
  if (Value == width_) return;
  // The size can be preset only while there is no image; an existing one is never rescaled.
  if (!Empty()) throw EInvalidGraphicOperation(SChangeIconSize);
  width_ = Value;
}

void TIcon::SetHeight(int Value) {
  if (Value == height_) return;
  if (!Empty()) throw EInvalidGraphicOperation(SChangeIconSize);
  height_ = Value;
}

void TIcon::Draw(TCanvas* ACanvas, const TRect& Rect) {
  if (!ACanvas) return;
  ImageFromHandle();
  if (!image_) return;
  DrawMasked(ACanvas->Handle(), Rect, image_, mask_, 0, 0, width_, height_);
}

void TIcon::LoadFromStream(TStream* Stream) {
  int64_t start = Stream->Position();
  int64_t avail = Stream->Size() - start;
  if (avail < 6) throw EInvalidGraphic(SInvalidIcon);
  // The directory tells how far the file reaches; nothing after it is read.
  std::vector<uint8_t> head = ReadBytes(Stream, std::min<int64_t>(avail, 6));
  int count = Get<uint16_t>(head.data() + 4);
  if (Get<uint16_t>(head.data()) != 0 || Get<uint16_t>(head.data() + 2) != 1 || count == 0 || avail < 6 + 16 * count)
    throw EInvalidGraphic(SInvalidIcon);
  std::vector<uint8_t> dir = ReadBytes(Stream, 16 * count);
  int64_t end = 6 + 16 * count;
  // The end is the furthest reach of any entry, summed in 64 bits so that two large values cannot
  // wrap. One entry at offset 22 with 4264 bytes gives 4286.
  for (int i = 0; i < count; ++i)
    end = std::max<int64_t>(end,
                            int64_t(Get<uint32_t>(dir.data() + 16 * i + 12)) + Get<uint32_t>(dir.data() + 16 * i + 8));
  if (end > avail) throw EInvalidGraphic(SInvalidIcon);
  // Back to the header, as offsets count from there. After the read the stream stands right behind
  // the icon, so data following it can still be read.
  Stream->SetPosition(start);
  std::vector<uint8_t> data = ReadBytes(Stream, end);

  std::vector<TIconDirEntry> entries;
  if (!ReadDirectory(data.data(), data.size(), entries)) throw EInvalidGraphic(SInvalidIcon);
  // The image nearest to 32 x 32, and of those the one with the most colours.
  const TIconDirEntry* best = &entries[0];
  // A 16 x 16 and a 48 x 48 image are both 32 away, so the greater depth wins; if that is equal
  // too, the earlier entry stays.
  auto distance = [](const TIconDirEntry& e) { return std::abs(e.w - 32) + std::abs(e.h - 32); };
  for (const TIconDirEntry& e : entries)
    if (distance(e) < distance(*best) || (distance(e) == distance(*best) && e.bpp > best->bpp)) best = &e;
  HBITMAP image = nullptr, mask = nullptr;
  int w = 0, h = 0;
  if (!DecodeEntry(data.data(), *best, image, mask, w, h)) {
    if (image) DeleteObject(image);
    if (mask) DeleteObject(mask);
    throw EInvalidGraphic(SInvalidIcon);
  }
  // The old icon is given up only after decoding has succeeded, so a bad file leaves it unchanged.
  Clear();
  image_ = image;
  mask_ = mask;
  width_ = w;
  height_ = h;
  // The whole file is kept, so saving gives back the sizes that were not decoded as well.
  data_ = std::move(data);
  Changed(this);
}

void TIcon::SaveToStream(TStream* Stream) {
  // Clear empties data_ whenever the image is replaced, so these bytes still belong to the current
  // image. An icon with nothing in it writes nothing.
  if (!data_.empty()) {
    Stream->WriteBuffer(data_.data(), static_cast<LongInt>(data_.size()));
    return;
  }
  ImageFromHandle();
  if (!image_) return;
  std::vector<uint8_t> out = EncodeIco(image_, mask_);
  Stream->WriteBuffer(out.data(), static_cast<LongInt>(out.size()));
}
