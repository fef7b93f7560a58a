// The fuzz targets of pictures from outside: BMP, ICO and JPEG files and metafiles, as a
// picture editor, a form or a contact's photo reads them. Each picture read is drawn every
// way a canvas draws it, saved, and what it saved must read again, to the same picture
// once it went through the writer.
#include "tools/fuzz/fuzz.h"

#include "platform/core/owned.h"
#include "platform/core/streams.h"
#include "platform/gdi/gdi.h"
#include "platform/vcl/graphics.h"
#include "platform/vcl/jpeg.h"
#include "platform/win/winuser.h"

#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

extern "C" {
#include <jpeglib.h>
}

namespace {

[[noreturn]] void Broken(const std::string& what) { throw std::logic_error(what); }

TOwned<TMemoryStream> StreamOf(const void* AData, size_t ASize) {
  TOwned<TMemoryStream> s = MakeOwned<TMemoryStream>();
  if (ASize) s->WriteBuffer(AData, static_cast<LongInt>(ASize));
  s->SetPosition(0);
  return s;
}

std::string Bytes(TMemoryStream* s) {
  return std::string(static_cast<const char*>(s->Memory()), static_cast<size_t>(s->Size()));
}

std::string Saved(TGraphic* g) {
  TOwned<TMemoryStream> s = MakeOwned<TMemoryStream>();
  g->SaveToStream(s.get());
  return Bytes(s.get());
}

// A graphic of class G read from the input; the framework's error when it is none.
template <class G>
TOwned<G> ReadInput(const uint8_t* d, size_t n) {
  StartFuzzFramework();
  TOwned<G> g = MakeOwned<G>();
  TOwned<TMemoryStream> in = StreamOf(d, n);
  g->LoadFromStream(in.get());
  return g;
}

// A graphic of class G read from bytes its own writer wrote: refused, it is a finding.
template <class G>
TOwned<G> ReadOwn(const std::string& ABytes, const char* AWhat) {
  TOwned<G> g = MakeOwned<G>();
  TOwned<TMemoryStream> s = StreamOf(ABytes.data(), ABytes.size());
  try {
    g->LoadFromStream(s.get());
  } catch (const Exception& e) {
    Broken(std::string(AWhat) + " does not read what it wrote: " + std::string(e.Message()));
  }
  return g;
}

// The canvas the targets draw on, white before each picture.
TBitmap& Canvas() {
  static TBitmap* canvas = [] {
    auto* b = new TBitmap();  // lives as long as the process
    b->SetSize(48, 40);
    return b;
  }();
  canvas->Canvas()->Brush()->SetColor(clWhite);
  canvas->Canvas()->FillRect(TRect(0, 0, 48, 40));
  return *canvas;
}

// Drawn at its size, stretched, shrunk to a pixel, mirrored, and half off the canvas.
void DrawEveryWay(TGraphic* g) {
  TCanvas* c = Canvas().Canvas();
  c->Draw(3, 2, g);
  c->Draw(-5, -7, g);
  for (const TRect& r : {TRect(0, 0, 48, 40), TRect(10, 10, 11, 11), TRect(40, 30, 8, 4), TRect(-20, -30, 30, 20)})
    c->StretchDraw(r, g);
}

// Larger pictures are drawn and not written: a run of a picture of millions of pixels
// took a second under the sanitizers, and the fuzzer drifted towards them, running a
// hundredth as many inputs in three minutes as in the first seconds.
constexpr int64_t kMostPixelsWritten = 1 << 16;

bool Large(TGraphic* g) { return int64_t(g->Width()) * g->Height() > kMostPixelsWritten; }

// Every pixel of two bitmaps, the same or not.
bool SamePixels(HBITMAP a, HBITMAP b) {
  const TSurface* sa = a ? GetBitmapSurface(a) : nullptr;
  const TSurface* sb = b ? GetBitmapSurface(b) : nullptr;
  if (!sa || !sb) return sa == sb;
  if (sa->width != sb->width || sa->height != sb->height) return false;
  for (int y = 0; y < sa->height; ++y)
    if (std::memcmp(sa->Row(y), sb->Row(y), static_cast<size_t>(sa->width) * 4) != 0) return false;
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------------
// BMP files: read as a file and as the Data of a form, where a bare DIB may stand too.

void RunBmp(const uint8_t* d, size_t n) {
  TOwned<TBitmap> bmp;
  try {
    bmp = ReadInput<TBitmap>(d, n);
  } catch (const EInvalidGraphic&) {
    // The form's Data: the size first, then the bytes, read when the bitmap is first used.
    bmp = MakeOwned<TBitmap>();
    TOwned<TMemoryStream> form = MakeOwned<TMemoryStream>();
    form->WriteInt32(static_cast<int32_t>(n));
    if (n) form->WriteBuffer(d, static_cast<LongInt>(n));
    form->SetPosition(0);
    bmp->ReadData(form.get());
  }
  if (bmp->Empty()) return;
  DrawEveryWay(bmp.get());
  if (Large(bmp.get())) return;
  bmp->SetTransparent(true);
  DrawEveryWay(bmp.get());
  bmp->SetTransparent(false);
  // The writer's output reads again; once written, a picture writes the same again.
  const std::string once = Saved(bmp.get());
  if (once.empty()) return;
  TOwned<TBitmap> back = ReadOwn<TBitmap>(once, "the BMP writer");
  if (back->Width() != bmp->Width() || back->Height() != bmp->Height()) Broken("a BMP read back at another size");
  TOwned<TBitmap> again = ReadOwn<TBitmap>(Saved(back.get()), "the BMP writer");
  if (!SamePixels(back->Handle(), again->Handle())) Broken("a written BMP reads back other pixels");
}

std::vector<std::string> BmpSeeds() {
  StartFuzzFramework();
  // The program's own writer at every depth, of a picture with a few colours.
  TOwned<TBitmap> b = MakeOwned<TBitmap>();
  b->SetSize(13, 5);
  TCanvas* c = b->Canvas();
  c->Brush()->SetColor(clWhite);
  c->FillRect(TRect(0, 0, 13, 5));
  c->Brush()->SetColor(clRed);
  c->FillRect(TRect(2, 1, 6, 4));
  c->SetPixels(12, 4, clNavy);
  c->SetPixels(0, 0, static_cast<TColor>(0x123456));
  std::vector<std::string> seeds;
  for (TPixelFormat pf : {pf1bit, pf4bit, pf8bit, pf15bit, pf24bit, pf32bit}) {
    b->SetPixelFormat(pf);
    seeds.push_back(Saved(b.get()));
  }
  // Run-length rows (8 and 4 bits), a core header, and 16-bit fields of 5-6-5, by hand.
  auto file = [](const std::string& AHeader, const std::string& AColours, const std::string& ABits) {
    std::string f = "BM";
    auto u32 = [](std::string& s, uint32_t v) {
      for (int i = 0; i < 4; ++i) s += static_cast<char>(v >> (8 * i));
    };
    u32(f, static_cast<uint32_t>(14 + AHeader.size() + AColours.size() + ABits.size()));
    u32(f, 0);
    u32(f, static_cast<uint32_t>(14 + AHeader.size() + AColours.size()));
    return f + AHeader + AColours + ABits;
  };
  auto info = [](int32_t w, int32_t h, uint16_t bpp, uint32_t compression, uint32_t used) {
    std::string s(40, '\0');
    const uint32_t size = 40;
    std::memcpy(&s[0], &size, 4);
    std::memcpy(&s[4], &w, 4);
    std::memcpy(&s[8], &h, 4);
    s[12] = 1;
    std::memcpy(&s[14], &bpp, 2);
    std::memcpy(&s[16], &compression, 4);
    std::memcpy(&s[32], &used, 4);
    return s;
  };
  const std::string palette("\0\0\0\0\xff\xff\xff\0\0\0\xff\0\xff\0\0\0", 16);
  seeds.push_back(file(info(6, 3, 8, BI_RLE8, 4), palette,
                       std::string("\x03\x01\x00\x03\x01\x02\x00\x00\x00\x02\x01\x01\x02\x03\x00\x00\x00\x01", 18)));
  seeds.push_back(
      file(info(6, -2, 4, BI_RLE4, 4), palette, std::string("\x06\x12\x00\x00\x00\x04\x01\x23\x00\x00\x00\x01", 12)));
  const std::string core = std::string("\x0c\0\0\0\x03\0\x02\0\x01\0\x08\0", 12);
  seeds.push_back(file(core, std::string("\0\0\0\xff\xff\xff", 6), std::string("\0\1\0\0\1\0\1\0", 8)));
  seeds.push_back(file(info(2, 2, 16, BI_BITFIELDS, 0), std::string("\0\xf8\0\0\xe0\x07\0\0\x1f\0\0\0", 12),
                       std::string("\x00\xf8\xe0\x07\x1f\x00\xff\xff", 8)));
  // A bare DIB, as a form's Data holds one.
  seeds.push_back(info(2, 1, 24, BI_RGB, 0) + std::string("\x10\x20\x30\x40\x50\x60\0\0", 8));
  return seeds;
}

// ---------------------------------------------------------------------------------
// ICO files: the image nearest to 32 x 32 is read, drawn, and written by the icon
// writer (an icon read keeps the file's bytes, so a copy of its image is written).

void RunIco(const uint8_t* d, size_t n) {
  TOwned<TIcon> icon = ReadInput<TIcon>(d, n);
  DrawEveryWay(icon.get());
  if (Saved(icon.get()).size() > n) Broken("an icon read saves more than its file");
  if (Large(icon.get())) return;
  // Through the window manager's handle, as a form's icon is drawn.
  if (HICON h = icon->Handle()) {
    DrawIconEx(Canvas().Canvas()->Handle(), 1, 1, h, 16, 16, 0, nullptr, DI_NORMAL);
    TOwned<TIcon> held = MakeOwned<TIcon>();
    held->SetHandle(CopyIcon(h));
    DrawEveryWay(held.get());
  }
  TOwned<TIcon> copy = MakeOwned<TIcon>();
  copy->SetImage(icon->ImageBitmap(), icon->MaskBitmap());
  const std::string once = Saved(copy.get());
  TOwned<TIcon> back = ReadOwn<TIcon>(once, "the icon writer");
  if (back->Width() != icon->Width() || back->Height() != icon->Height()) Broken("an icon read back at another size");
  TOwned<TIcon> second = MakeOwned<TIcon>();
  second->SetImage(back->ImageBitmap(), back->MaskBitmap());
  if (Saved(second.get()) != once) Broken("a written icon does not write the same again");
}

std::vector<std::string> IcoSeeds() {
  StartFuzzFramework();
  std::vector<std::string> seeds;
  // The icon writer's own file, of an image with a transparent corner.
  HBITMAP image = CreateBitmap(16, 16, 1, 32, nullptr);
  HBITMAP mask = CreateBitmap(16, 16, 1, 1, nullptr);
  HDC dc = CreateCompatibleDC(nullptr);
  SelectObject(dc, image);
  RECT all(0, 0, 16, 16), inner(4, 4, 12, 12);
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
  FillRect(dc, &inner, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  SelectObject(dc, mask);
  PatBlt(dc, 0, 0, 16, 16, BLACKNESS);
  PatBlt(dc, 0, 0, 3, 3, WHITENESS);
  DeleteDC(dc);
  TOwned<TIcon> icon = MakeOwned<TIcon>();
  icon->SetImage(image, mask);
  DeleteObject(image);
  DeleteObject(mask);
  seeds.push_back(Saved(icon.get()));
  // Two entries by hand: a 2 x 2 of 4 bits with its AND mask, and a PNG of 1 x 1.
  auto u16 = [](std::string& s, uint16_t v) { s += static_cast<char>(v), s += static_cast<char>(v >> 8); };
  auto u32 = [&](std::string& s, uint32_t v) {
    u16(s, static_cast<uint16_t>(v)), u16(s, static_cast<uint16_t>(v >> 16));
  };
  std::string dib(40, '\0');
  const int32_t header[] = {40, 2, 4};  // size, width, twice the height
  std::memcpy(&dib[0], header, sizeof header);
  dib[12] = 1;
  dib[14] = 4;
  dib += std::string("\0\0\0\0\xff\xff\xff\0\0\0\xff\0\xff\0\0\0", 16);
  dib += std::string("\x12\0\0\0\x30\0\0\0", 8);  // the colours, rows of 4 bytes
  dib += std::string("\x80\0\0\0\0\0\0\0", 8);    // the AND mask
  // The PNG writer's own file of a picture with an alpha channel.
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bi.bmiHeader.biWidth = 3;
  bi.bmiHeader.biHeight = -2;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP alpha = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  const uint32_t pixels[] = {0x00000000u, 0x80800000u, 0xFF00FF00u, 0xFF0000FFu, 0x40404040u, 0xFFFFFFFFu};
  std::memcpy(bits, pixels, sizeof pixels);
  std::vector<uint8_t> pngBytes;
  SavePngToMemory(alpha, pngBytes);
  DeleteObject(alpha);
  const std::string png(pngBytes.begin(), pngBytes.end());
  std::string ico;
  u16(ico, 0), u16(ico, 1), u16(ico, 2);
  ico += std::string("\x02\x02\x04\0", 4), u16(ico, 1), u16(ico, 4), u32(ico, static_cast<uint32_t>(dib.size())),
      u32(ico, 6 + 32);
  ico += std::string("\x03\x02\0\0", 4), u16(ico, 1), u16(ico, 32), u32(ico, static_cast<uint32_t>(png.size())),
      u32(ico, static_cast<uint32_t>(6 + 32 + dib.size()));
  seeds.push_back(ico + dib + png);
  return seeds;
}

// ---------------------------------------------------------------------------------
// JPEG files: read, decoded at a scale, drawn; the decoded picture compressed again reads
// at its size and decodes.

void RunJpeg(const uint8_t* d, size_t n) {
  TOwned<TJPEGImage> jpg = ReadInput<TJPEGImage>(d, n);
  // The scale and the grey from the file's size: the same input always decodes alike.
  jpg->SetScale(static_cast<TJPEGScale>(n % 4));
  jpg->SetGrayscale((n / 4) % 2 != 0);
  // The size its header gives, scaled.
  const int w = jpg->Width(), h = jpg->Height();
  DrawEveryWay(jpg.get());
  if (Saved(jpg.get()) != std::string(reinterpret_cast<const char*>(d), n)) Broken("a JPEG read saves other bytes");
  if (Large(jpg.get())) return;
  TBitmap* decoded;
  try {
    decoded = jpg->Bitmap();
  } catch (const EJPEG&) {
    return;
  }
  if (decoded->Width() != w || decoded->Height() != h) Broken("a decoded JPEG has another size than its header says");
  TOwned<TJPEGImage> compressed = MakeOwned<TJPEGImage>();
  compressed->Assign(decoded);
  compressed->SetCompressionQuality(static_cast<int>(n % 100) + 1);
  TOwned<TJPEGImage> back = ReadOwn<TJPEGImage>(Saved(compressed.get()), "the JPEG writer");
  if (back->Width() != decoded->Width() || back->Height() != decoded->Height())
    Broken("a compressed JPEG reads back at another size");
  try {
    (void)back->Bitmap();
  } catch (const EJPEG&) {
    Broken("a compressed JPEG does not decode");
  }
}

std::vector<std::string> JpegSeeds() {
  // The coder's own files: colour and grey, progressive, with restart markers and a
  // comment, and four colours with and without the Adobe marker.
  auto write = [](int components, J_COLOR_SPACE space, auto setup) {
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr err{};
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char* mem = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &mem, &size);
    cinfo.image_width = 19;
    cinfo.image_height = 11;
    cinfo.input_components = components;
    cinfo.in_color_space = space;
    jpeg_set_defaults(&cinfo);
    setup(cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    jpeg_write_marker(&cinfo, JPEG_COM, reinterpret_cast<const JOCTET*>("fuzz"), 4);
    std::vector<JSAMPLE> row(static_cast<size_t>(19 * components));
    while (cinfo.next_scanline < cinfo.image_height) {
      for (size_t i = 0; i < row.size(); ++i) row[i] = static_cast<JSAMPLE>(i * 37 + cinfo.next_scanline * 19);
      JSAMPROW rp = row.data();
      jpeg_write_scanlines(&cinfo, &rp, 1);
    }
    jpeg_finish_compress(&cinfo);
    std::string out(reinterpret_cast<const char*>(mem), size);
    jpeg_destroy_compress(&cinfo);
    std::free(mem);
    return out;
  };
  return {write(3, JCS_RGB, [](jpeg_compress_struct&) {}),
          write(1, JCS_GRAYSCALE, [](jpeg_compress_struct& c) { jpeg_set_quality(&c, 30, TRUE); }),
          write(3, JCS_RGB, [](jpeg_compress_struct& c) { jpeg_simple_progression(&c); }),
          write(3, JCS_RGB,
                [](jpeg_compress_struct& c) {
                  c.restart_interval = 1;
                  c.optimize_coding = TRUE;
                }),
          write(4, JCS_CMYK, [](jpeg_compress_struct& c) { c.write_Adobe_marker = TRUE; }),
          write(4, JCS_CMYK, [](jpeg_compress_struct& c) { c.write_Adobe_marker = FALSE; })};
}

// ---------------------------------------------------------------------------------
// Metafiles: kept as read, with the bounds of their header; what is saved reads the same.

void RunMetafile(const uint8_t* d, size_t n) {
  TOwned<TMetafile> mf = ReadInput<TMetafile>(d, n);
  DrawEveryWay(mf.get());
  if (mf->Width() < 0 || mf->Height() < 0) Broken("a metafile of a negative size");
  const std::string once = Saved(mf.get());
  TOwned<TMetafile> back = ReadOwn<TMetafile>(once, "the metafile writer");
  if (back->Width() != mf->Width() || back->Height() != mf->Height() || Saved(back.get()) != once)
    Broken("a metafile does not read back the same");
}

std::vector<std::string> MetafileSeeds() {
  auto put = [](std::string& s, size_t at, const void* v, size_t len) { std::memcpy(&s[at], v, len); };
  // An enhanced metafile's header record with its bounds and frame.
  std::string emf(88, '\0');
  const uint32_t type = 1, size = 88, signature = 0x464D4520;
  const int32_t bounds[] = {-3, 2, 96, 48}, frame[] = {0, 0, 2540, 1270};
  put(emf, 0, &type, 4);
  put(emf, 4, &size, 4);
  put(emf, 8, bounds, sizeof bounds);
  put(emf, 24, frame, sizeof frame);
  put(emf, 40, &signature, 4);
  // A placeable Windows metafile (a box in 1/1440 inch) before its plain header, and the
  // plain header alone.
  std::string wmf(18, '\0');
  const uint16_t wmfHead[] = {1, 9, 0x0300};
  put(wmf, 0, wmfHead, sizeof wmfHead);
  std::string placeable(22, '\0');
  const uint32_t key = 0x9AC6CDD7u;
  const int16_t box[] = {-720, 0, 1440, 720};
  const uint16_t inch = 1440;
  put(placeable, 0, &key, 4);
  put(placeable, 6, box, sizeof box);
  put(placeable, 14, &inch, 2);
  return {emf, placeable + wmf, wmf};
}
