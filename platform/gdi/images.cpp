// Image files: PNG through libpng, BMP of every depth the resources use (its rows are
// the DIB rows SetDIBits reads too), JPEG through libjpeg. The readers of bytes from
// outside stay in this file, which the fuzzer's build compiles with edge coverage.
#include "platform/core/streams.h"
#include "platform/core/sysutils.h"
#include "platform/gdi/gdi_internal.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <fstream>
#include <iterator>

extern "C" {
#include <jerror.h>
#include <jpeglib.h>
}

namespace gdi {

// Decodes DIB rows (BI_RGB 1/4/8/16/24/32, BI_BITFIELDS 16/32, RLE4/RLE8) into a bitmap.
TBitmapObj* DecodeDib(const BITMAPINFOHEADER& h, const RGBQUAD* colors, int nColors, const uint8_t* bits, size_t size) {
  int w = h.biWidth, hh = DibRows(h.biHeight), bpp = h.biBitCount;
  if (w <= 0 || hh <= 0 || !SizeOk(w, hh)) return nullptr;
  // The size comes from the file: it may not ask for more pixels than its bytes can
  // describe (run-length data allows large runs, not arbitrary ones).
  const bool rle = h.biCompression == BI_RLE8 || h.biCompression == BI_RLE4;
  if (!rle && size < static_cast<size_t>(DibRowBytes(w, bpp)) * hh) return nullptr;
  if (rle && int64_t(w) * hh > std::max<int64_t>(int64_t(1) << 20, static_cast<int64_t>(size) * 512)) return nullptr;
  bool bottomUp = h.biHeight > 0;
  bool mono = bpp == 1 && nColors >= 2 && colors && (colors[0].rgbRed | colors[0].rgbGreen | colors[0].rgbBlue) == 0 &&
              (colors[1].rgbRed & colors[1].rgbGreen & colors[1].rgbBlue) == 255;
  auto pal = [&](int i) -> uint32_t {
    if (!colors || i < 0 || i >= nColors) return 0xFF000000u;
    return 0xFF000000u | (colors[i].rgbRed << 16) | (colors[i].rgbGreen << 8) | colors[i].rgbBlue;
  };
  TBitmapObj* b = NewBitmap(w, hh, mono ? 1 : 32);
  if (!b) return nullptr;
  auto rowOf = [&](int i) { return b->surf.Row(bottomUp ? hh - 1 - i : i); };
  if (h.biCompression == BI_RLE8 || h.biCompression == BI_RLE4) {
    bool rle8 = h.biCompression == BI_RLE8;
    int x = 0, y = 0;
    size_t i = 0;
    auto put = [&](int idx) {
      if (x < w && y < hh) rowOf(y)[x] = pal(idx);
      ++x;
    };
    while (i + 1 < size && y < hh) {
      int n = bits[i], v = bits[i + 1];
      i += 2;
      if (n > 0) {
        for (int k = 0; k < n; ++k) put(rle8 ? v : ((k & 1) ? (v & 0x0F) : (v >> 4)));
      } else if (v == 0) {
        x = 0;
        ++y;
      } else if (v == 1) {
        break;
      } else if (v == 2) {
        if (i + 1 >= size) break;
        x += bits[i];
        y += bits[i + 1];
        i += 2;
      } else {
        int bytes = rle8 ? v : (v + 1) / 2;
        if (i + static_cast<size_t>(bytes) > size) break;
        for (int k = 0; k < v; ++k)
          put(rle8 ? bits[i + k] : ((k & 1) ? (bits[i + k / 2] & 0x0F) : (bits[i + k / 2] >> 4)));
        i += static_cast<size_t>((bytes + 1) & ~1);
      }
    }
    return b;
  }
  int rb = DibRowBytes(w, bpp);
  if (size < static_cast<size_t>(rb) * hh) {
    DeleteObject(b);
    return nullptr;
  }
  uint32_t masks[3] = {0x00FF0000u, 0x0000FF00u, 0x000000FFu};
  if (bpp == 16) {
    masks[0] = 0x7C00;
    masks[1] = 0x03E0;
    masks[2] = 0x001F;
  }
  if (h.biCompression == BI_BITFIELDS && colors) std::memcpy(masks, colors, sizeof(masks));
  auto chan = [](uint32_t v, uint32_t m) -> uint32_t {
    if (!m) return 0;
    int shift = 0;
    while (!((m >> shift) & 1)) ++shift;
    uint32_t max = m >> shift;
    return ((v & m) >> shift) * 255 / max;
  };
  for (int i = 0; i < hh; ++i) {
    const uint8_t* src = bits + static_cast<size_t>(i) * rb;
    uint32_t* row = rowOf(i);
    for (int x = 0; x < w; ++x) {
      uint32_t px;
      switch (bpp) {
        case 1: {
          int idx = (src[x >> 3] >> (7 - (x & 7))) & 1;
          px = mono ? (idx ? 0xFFFFFFFFu : 0xFF000000u) : pal(idx);
          break;
        }
        case 4: px = pal((x & 1) ? (src[x >> 1] & 0x0F) : (src[x >> 1] >> 4)); break;
        case 8: px = pal(src[x]); break;
        case 16: {
          uint32_t v = src[x * 2] | (src[x * 2 + 1] << 8);
          px = 0xFF000000u | (chan(v, masks[0]) << 16) | (chan(v, masks[1]) << 8) | chan(v, masks[2]);
          break;
        }
        case 24: px = 0xFF000000u | (src[x * 3 + 2] << 16) | (src[x * 3 + 1] << 8) | src[x * 3]; break;
        case 32: {
          uint32_t v;
          std::memcpy(&v, src + x * 4, 4);
          if (h.biCompression == BI_BITFIELDS)
            px = 0xFF000000u | (chan(v, masks[0]) << 16) | (chan(v, masks[1]) << 8) | chan(v, masks[2]);
          else px = v | 0xFF000000u;
          break;
        }
        default: px = 0xFF000000u;
      }
      row[x] = px;
    }
  }
  return b;
}

}  // namespace gdi

using namespace gdi;

namespace {

bool ReadFile(const std::string& path, std::vector<uint8_t>& out) {
  std::ifstream f(path, std::ios::binary);
  if (!f) return false;
  out.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  return true;
}

bool WriteFile(const std::string& path, const std::vector<uint8_t>& data) {
  try {
    ReplaceFileDurably(FromHostPath(path), data.data(), data.size());
    return true;
  } catch (const Exception&) {
    return false;
  }
}

// Surface rows packed top-down without padding, as the encoders want them.
std::vector<uint32_t> Packed(const TSurface& s) {
  std::vector<uint32_t> px(static_cast<size_t>(s.width) * s.height);
  for (int y = 0; y < s.height; ++y)
    std::memcpy(&px[static_cast<size_t>(y) * s.width], s.Row(y), static_cast<size_t>(s.width) * 4);
  return px;
}

// ---------------------------------------------------------------------------------
// PNG

bool EncodePng(const TSurface& s, bool alpha, std::vector<uint8_t>& out) {
  if (s.width <= 0 || s.height <= 0) return false;
  png_image img{};
  img.version = PNG_IMAGE_VERSION;
  img.width = static_cast<png_uint_32>(s.width);
  img.height = static_cast<png_uint_32>(s.height);
  img.format = alpha ? PNG_FORMAT_BGRA : PNG_FORMAT_BGR;
  std::vector<uint32_t> px = Packed(s);
  std::vector<uint8_t> rgb;
  const void* buf = px.data();
  png_int_32 stride = s.width * 4;
  if (!alpha) {
    rgb.resize(static_cast<size_t>(s.width) * s.height * 3);
    for (size_t i = 0; i < px.size(); ++i) {
      rgb[i * 3] = static_cast<uint8_t>(px[i]);
      rgb[i * 3 + 1] = static_cast<uint8_t>(px[i] >> 8);
      rgb[i * 3 + 2] = static_cast<uint8_t>(px[i] >> 16);
    }
    buf = rgb.data();
    stride = s.width * 3;
  }
  png_alloc_size_t size = 0;
  if (!png_image_write_to_memory(&img, nullptr, &size, 0, buf, stride, nullptr)) return false;
  out.resize(size);
  if (!png_image_write_to_memory(&img, out.data(), &size, 0, buf, stride, nullptr)) return false;
  out.resize(size);
  return true;
}

TBitmapObj* DecodePng(const uint8_t* data, size_t size) {
  png_image img{};
  img.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&img, data, size)) return nullptr;
  img.format = PNG_FORMAT_BGRA;
  if (img.width == 0 || img.height == 0 || img.width > 65535 || img.height > 65535 ||
      !SizeOk(static_cast<int>(img.width), static_cast<int>(img.height))) {
    png_image_free(&img);
    return nullptr;
  }
  TBitmapObj* b = NewBitmap(static_cast<int>(img.width), static_cast<int>(img.height), 32);
  if (!b) {
    png_image_free(&img);
    return nullptr;
  }
  if (!png_image_finish_read(&img, nullptr, b->surf.pixels, b->surf.stride * 4, nullptr)) {
    png_image_free(&img);
    DeleteObject(b);
    return nullptr;
  }
  return b;
}

// ---------------------------------------------------------------------------------
// BMP

template <class T>
T Get(const uint8_t* p) {
  T v;
  std::memcpy(&v, p, sizeof(T));
  return v;
}

TBitmapObj* DecodeBmp(const uint8_t* data, size_t size) {
  if (size < 14 + 12 || data[0] != 'B' || data[1] != 'M') return nullptr;
  uint32_t offBits = Get<uint32_t>(data + 10);
  uint32_t hsize = Get<uint32_t>(data + 14);
  if (hsize < 12 || 14 + static_cast<size_t>(hsize) > size || offBits > size) return nullptr;
  BITMAPINFOHEADER h{};
  const uint8_t* hp = data + 14;
  int colorBytes = 4;
  if (hsize == 12) {  // the old core header
    h.biWidth = Get<uint16_t>(hp + 4);
    h.biHeight = Get<int16_t>(hp + 6);
    h.biPlanes = Get<uint16_t>(hp + 8);
    h.biBitCount = Get<uint16_t>(hp + 10);
    h.biCompression = BI_RGB;
    colorBytes = 3;
  } else {
    if (hsize < 40) return nullptr;
    std::memcpy(&h, hp, sizeof(h));
  }
  int bpp = h.biBitCount;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return nullptr;
  std::vector<RGBQUAD> colors;
  const uint8_t* cp = data + 14 + hsize;
  int n = 0;
  if (h.biCompression == BI_BITFIELDS) {
    // Masks follow a 40-byte header; larger headers hold them inside.
    const uint8_t* mp = hsize >= 52 ? hp + 40 : cp;
    if (mp + 12 > data + size) return nullptr;
    colors.resize(3);
    std::memcpy(colors.data(), mp, 12);
    n = 3;
  } else if (bpp <= 8) {
    n = h.biClrUsed ? static_cast<int>(std::min<uint32_t>(h.biClrUsed, 256)) : 1 << bpp;
    for (int i = 0; i < n && cp + (i + 1) * colorBytes <= data + size; ++i) {
      RGBQUAD q{cp[i * colorBytes], cp[i * colorBytes + 1], cp[i * colorBytes + 2], 0};
      colors.push_back(q);
    }
    n = static_cast<int>(colors.size());
  }
  return DecodeDib(h, colors.empty() ? nullptr : colors.data(), n, data + offBits, size - offBits);
}

bool EncodeBmp(const TBitmapObj* b, const TSurface& s, int bpp, std::vector<uint8_t>& out) {
  if (s.width <= 0 || s.height <= 0) return false;
  if (bpp == 0) bpp = (b && b->bpp == 1) ? 1 : 24;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return false;
  std::vector<uint32_t> pal;
  if (bpp <= 8) {
    BuildPalette(s, bpp, b && b->bpp == 1, pal);
    pal.resize(size_t(1) << bpp, 0xFF000000u);
  }
  int rb = DibRowBytes(s.width, bpp);
  uint32_t imageSize = static_cast<uint32_t>(rb) * s.height;
  uint32_t off = 14 + 40 + static_cast<uint32_t>(pal.size()) * 4;
  out.assign(off + imageSize, 0);
  BITMAPFILEHEADER fh{};
  fh.bfType = 0x4D42;
  fh.bfSize = off + imageSize;
  fh.bfOffBits = off;
  std::memcpy(out.data(), &fh, 14);
  BITMAPINFOHEADER ih{};
  ih.biSize = 40;
  ih.biWidth = s.width;
  ih.biHeight = s.height;
  ih.biPlanes = 1;
  ih.biBitCount = static_cast<WORD>(bpp);
  ih.biCompression = BI_RGB;
  ih.biSizeImage = imageSize;
  ih.biXPelsPerMeter = ih.biYPelsPerMeter = 3780;  // 96 dpi
  ih.biClrUsed = static_cast<DWORD>(pal.size());
  std::memcpy(out.data() + 14, &ih, 40);
  for (size_t i = 0; i < pal.size(); ++i) {
    uint8_t* q = out.data() + 54 + i * 4;
    q[0] = static_cast<uint8_t>(pal[i]);
    q[1] = static_cast<uint8_t>(pal[i] >> 8);
    q[2] = static_cast<uint8_t>(pal[i] >> 16);
  }
  EncodeDibRows(s, bpp, true, 0, s.height, pal, out.data() + off);
  return true;
}

// ---------------------------------------------------------------------------------
// JPEG
//
// The coder reports a fatal error by jumping back to the setjmp of the call that started
// the work. A jump skips destructors, so the functions that call the coder hold plain data
// only: their row buffers come from the coder's own pool (freed with its state), the
// compressed bytes go to a buffer of malloc's, and whatever has a destructor is made by
// their callers once the coder is done.

struct TJpegErr {
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
};

void JpegFail(j_common_ptr cinfo) {
  auto* e = reinterpret_cast<TJpegErr*>(cinfo->err);
  std::longjmp(e->jump, 1);
}

void JpegSilent(j_common_ptr) {}

// The coder's error handler: silent, and jumping back to e.jump.
jpeg_error_mgr* JpegErrors(TJpegErr& e) {
  jpeg_std_error(&e.mgr);
  e.mgr.error_exit = JpegFail;
  e.mgr.output_message = JpegSilent;
  return &e.mgr;
}

// One decoded row into the bitmap's pixels.
void PutJpegRow(uint32_t* dst, const uint8_t* row, int w, int comps, bool cmyk, bool inverted) {
  for (int x = 0; x < w; ++x) {
    const uint8_t* p = row + static_cast<size_t>(x) * comps;
    if (cmyk) {
      // Each colour is what its ink and the black leave of white.
      const unsigned k = inverted ? p[3] : 255u - p[3];
      auto left = [&](uint8_t ink) { return ((inverted ? ink : 255u - ink) * k + 127) / 255; };
      dst[x] = 0xFF000000u | (left(p[0]) << 16) | (left(p[1]) << 8) | left(p[2]);
    } else {
      dst[x] = comps >= 3 ? (0xFF000000u | (p[0] << 16) | (p[1] << 8) | p[2])
                          : (0xFF000000u | (p[0] << 16) | (p[0] << 8) | p[0]);
    }
  }
}

struct TJpegDecode {
  jpeg_decompress_struct cinfo;
  TJpegErr err;
  TBitmapObj* volatile bitmap;
};

// The image into d.bitmap; false, with no bitmap, when the coder fails.
bool RunJpegDecode(TJpegDecode& d, const uint8_t* data, size_t size) {
  jpeg_decompress_struct* cinfo = &d.cinfo;
  cinfo->err = JpegErrors(d.err);
  if (setjmp(d.err.jump)) {
    jpeg_destroy_decompress(cinfo);
    if (d.bitmap) DeleteObject(d.bitmap);
    d.bitmap = nullptr;
    return false;
  }
  jpeg_create_decompress(cinfo);
  jpeg_mem_src(cinfo, data, static_cast<unsigned long>(size));
  jpeg_read_header(cinfo, TRUE);
  // The size comes from the file, and the coder fills what its data lacks: a few hundred
  // bytes could ask for a gigabyte of pixels and seconds of work. A Huffman-coded image
  // spends at least a bit on every 8 x 8 block of its first component, so its bytes
  // describe at most 512 pixels each; beyond that (and a small picture's worth) it is
  // refused, arithmetic-coded ones too, which no camera or editor writes at such sizes.
  if (int64_t(cinfo->image_width) * cinfo->image_height > std::max<int64_t>(int64_t(1) << 16, int64_t(size) * 512)) {
    jpeg_destroy_decompress(cinfo);
    return false;
  }
  // The coder turns no four-component image into RGB: CMYK (and YCCK, as CMYK) comes out
  // as it is and is turned below. An Adobe marker means inverted values, as print and
  // photo tools write them.
  const bool cmyk = cinfo->jpeg_color_space == JCS_CMYK || cinfo->jpeg_color_space == JCS_YCCK;
  const bool inverted = cmyk && cinfo->saw_Adobe_marker;
  cinfo->out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
  jpeg_start_decompress(cinfo);
  const int w = static_cast<int>(cinfo->output_width), h = static_cast<int>(cinfo->output_height);
  const int comps = cinfo->output_components;
  if (w > 0 && h > 0 && SizeOk(w, h)) d.bitmap = NewBitmap(w, h, 32);
  if (!d.bitmap) {
    jpeg_destroy_decompress(cinfo);
    return false;
  }
  JSAMPARRAY rows = (*cinfo->mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_IMAGE,
                                                static_cast<JDIMENSION>(w * comps), 1);
  while (cinfo->output_scanline < cinfo->output_height) {
    const int y = static_cast<int>(cinfo->output_scanline);
    jpeg_read_scanlines(cinfo, rows, 1);
    PutJpegRow(d.bitmap->surf.Row(y), rows[0], w, comps, cmyk, inverted);
  }
  jpeg_finish_decompress(cinfo);
  jpeg_destroy_decompress(cinfo);
  return true;
}

TBitmapObj* DecodeJpeg(const uint8_t* data, size_t size) {
  TJpegDecode d{};
  return RunJpegDecode(d, data, size) ? d.bitmap : nullptr;
}

// The compressed bytes in a buffer that grows by doubling; freed by the caller, also
// when the coder failed.
struct TJpegOut {
  jpeg_destination_mgr mgr;
  JOCTET* data;
  size_t capacity;
};

constexpr size_t kJpegOutStart = 4096;

void JpegOutStart(j_compress_ptr cinfo) {
  auto* o = reinterpret_cast<TJpegOut*>(cinfo->dest);
  o->data = static_cast<JOCTET*>(std::malloc(kJpegOutStart));
  if (!o->data) ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 0);
  o->capacity = kJpegOutStart;
  o->mgr.next_output_byte = o->data;
  o->mgr.free_in_buffer = o->capacity;
}

boolean JpegOutGrow(j_compress_ptr cinfo) {
  auto* o = reinterpret_cast<TJpegOut*>(cinfo->dest);
  // The coder calls this with the buffer full, whatever free_in_buffer says.
  auto* grown = static_cast<JOCTET*>(std::realloc(o->data, 2 * o->capacity));
  if (!grown) ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 1);
  o->data = grown;
  o->mgr.next_output_byte = grown + o->capacity;
  o->mgr.free_in_buffer = o->capacity;
  o->capacity *= 2;
  return TRUE;
}

void JpegOutEnd(j_compress_ptr) {}

struct TJpegEncode {
  jpeg_compress_struct cinfo;
  TJpegErr err;
  TJpegOut out;
};

// The surface compressed into e.out; false when the coder fails.
bool RunJpegEncode(TJpegEncode& e, const TSurface& s, int quality) {
  jpeg_compress_struct* cinfo = &e.cinfo;
  cinfo->err = JpegErrors(e.err);
  if (setjmp(e.err.jump)) {
    jpeg_destroy_compress(cinfo);
    return false;
  }
  jpeg_create_compress(cinfo);
  e.out.mgr.init_destination = JpegOutStart;
  e.out.mgr.empty_output_buffer = JpegOutGrow;
  e.out.mgr.term_destination = JpegOutEnd;
  cinfo->dest = &e.out.mgr;
  cinfo->image_width = static_cast<JDIMENSION>(s.width);
  cinfo->image_height = static_cast<JDIMENSION>(s.height);
  cinfo->input_components = 3;
  cinfo->in_color_space = JCS_RGB;
  jpeg_set_defaults(cinfo);
  jpeg_set_quality(cinfo, std::clamp(quality, 1, 100), TRUE);
  jpeg_start_compress(cinfo, TRUE);
  JSAMPARRAY rows = (*cinfo->mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_IMAGE,
                                                static_cast<JDIMENSION>(s.width * 3), 1);
  while (cinfo->next_scanline < cinfo->image_height) {
    const uint32_t* src = s.Row(static_cast<int>(cinfo->next_scanline));
    JSAMPROW row = rows[0];
    for (int x = 0; x < s.width; ++x) {
      row[x * 3] = static_cast<uint8_t>(src[x] >> 16);
      row[x * 3 + 1] = static_cast<uint8_t>(src[x] >> 8);
      row[x * 3 + 2] = static_cast<uint8_t>(src[x]);
    }
    jpeg_write_scanlines(cinfo, rows, 1);
  }
  jpeg_finish_compress(cinfo);
  jpeg_destroy_compress(cinfo);
  return true;
}

bool EncodeJpeg(const TSurface& s, int quality, std::vector<uint8_t>& out) {
  if (s.width <= 0 || s.height <= 0) return false;
  TJpegEncode e{};
  const bool ok = RunJpegEncode(e, s, quality);
  if (ok) out.assign(e.out.data, e.out.data + (e.out.capacity - e.out.mgr.free_in_buffer));
  std::free(e.out.data);
  return ok;
}

}  // namespace

// ---------------------------------------------------------------------------------

bool SaveSurfacePng(const TSurface* s, const std::string& path, bool withAlpha) {
  std::vector<uint8_t> data;
  return s && EncodePng(*s, withAlpha, data) && WriteFile(path, data);
}

bool SaveSurfaceBmp(const TSurface* s, const std::string& path) {
  std::vector<uint8_t> data;
  return s && EncodeBmp(nullptr, *s, 24, data) && WriteFile(path, data);
}

TSurface* LoadSurfacePng(const std::string& path) {
  std::vector<uint8_t> data;
  if (!ReadFile(path, data)) return nullptr;
  TBitmapObj* b = DecodePng(data.data(), data.size());
  if (!b) return nullptr;
  TSurface* s = CreateSurface(b->surf.width, b->surf.height);
  if (!s) {
    DeleteObject(b);
    return nullptr;
  }
  for (int y = 0; y < s->height; ++y) std::memcpy(s->Row(y), b->surf.Row(y), static_cast<size_t>(s->width) * 4);
  DeleteObject(b);
  return s;
}

bool SaveBitmapPng(HBITMAP bmp, const std::string& path) {
  std::vector<uint8_t> data;
  return SavePngToMemory(bmp, data) && WriteFile(path, data);
}

bool SavePngToMemory(HBITMAP bmp, std::vector<uint8_t>& out) {
  TBitmapObj* b = AsBitmap(bmp);
  return b && EncodePng(b->surf, b->dib, out);
}

HBITMAP LoadPngFromMemory(const void* data, size_t size) {
  return data ? DecodePng(static_cast<const uint8_t*>(data), size) : nullptr;
}

bool SaveBitmapFile(HBITMAP bmp, const std::string& path, int bpp) {
  std::vector<uint8_t> data;
  return SaveBitmapToMemory(bmp, data, bpp) && WriteFile(path, data);
}

bool SaveBitmapToMemory(HBITMAP bmp, std::vector<uint8_t>& out, int bpp) {
  TBitmapObj* b = AsBitmap(bmp);
  return b && EncodeBmp(b, b->surf, bpp, out);
}

HBITMAP LoadBitmapFromMemory(const void* data, size_t size) {
  const auto* p = static_cast<const uint8_t*>(data);
  if (!p || size < 4) return nullptr;
  if (p[0] == 'B' && p[1] == 'M') return DecodeBmp(p, size);
  if (p[0] == 0x89 && p[1] == 'P' && p[2] == 'N' && p[3] == 'G') return DecodePng(p, size);
  if (p[0] == 0xFF && p[1] == 0xD8) return DecodeJpeg(p, size);
  return nullptr;
}

HBITMAP LoadBitmapFile(const std::string& path) {
  std::vector<uint8_t> data;
  if (!ReadFile(path, data)) return nullptr;
  return LoadBitmapFromMemory(data.data(), data.size());
}

HBITMAP LoadJpeg(const std::string& path) {
  std::vector<uint8_t> data;
  if (!ReadFile(path, data)) return nullptr;
  return DecodeJpeg(data.data(), data.size());
}

HBITMAP LoadJpegFromMemory(const void* data, size_t size) {
  return data ? DecodeJpeg(static_cast<const uint8_t*>(data), size) : nullptr;
}

bool SaveJpeg(HBITMAP bmp, const std::string& path, int quality) {
  std::vector<uint8_t> data;
  return SaveJpegToMemory(bmp, data, quality) && WriteFile(path, data);
}

bool SaveJpegToMemory(HBITMAP bmp, std::vector<uint8_t>& out, int quality) {
  TBitmapObj* b = AsBitmap(bmp);
  return b && EncodeJpeg(b->surf, quality, out);
}
