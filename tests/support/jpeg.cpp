#include "tests/support/jpeg.h"

#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

namespace {

std::atomic<int> decodersStarted{0};

}  // namespace

// Stands in front of the coder's own: a program that links this file counts the
// decoders its libraries start.
extern "C" void jpeg_CreateDecompress(j_decompress_ptr cinfo, int version, size_t structsize) {
  using TCreate = void (*)(j_decompress_ptr, int, size_t);
  static const auto real = reinterpret_cast<TCreate>(dlsym(RTLD_NEXT, "jpeg_CreateDecompress"));
  ++decodersStarted;
  real(cinfo, version, structsize);
}

namespace testsupport {

namespace {

// A w x h image of Components samples a pixel in Space, each row filled by Row; Setup
// sets what else the coder is to do.
std::vector<uint8_t> WriteJpeg(int w, int h, int Components, J_COLOR_SPACE Space,
                               const std::function<void(jpeg_compress_struct&)>& Setup,
                               const std::function<void(int y, uint8_t* row)>& Row) {
  jpeg_compress_struct cinfo{};
  jpeg_error_mgr err{};
  cinfo.err = jpeg_std_error(&err);  // a test's own image: a fault ends the program
  jpeg_create_compress(&cinfo);
  unsigned char* mem = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&cinfo, &mem, &size);
  cinfo.image_width = static_cast<JDIMENSION>(w);
  cinfo.image_height = static_cast<JDIMENSION>(h);
  cinfo.input_components = Components;
  cinfo.in_color_space = Space;
  jpeg_set_defaults(&cinfo);
  Setup(cinfo);
  jpeg_start_compress(&cinfo, TRUE);
  std::vector<uint8_t> row(static_cast<size_t>(w) * Components);
  while (cinfo.next_scanline < cinfo.image_height) {
    Row(static_cast<int>(cinfo.next_scanline), row.data());
    JSAMPROW rp = row.data();
    jpeg_write_scanlines(&cinfo, &rp, 1);
  }
  jpeg_finish_compress(&cinfo);
  std::vector<uint8_t> out(mem, mem + size);
  jpeg_destroy_compress(&cinfo);
  std::free(mem);
  return out;
}

}  // namespace

std::vector<uint8_t> CmykJpeg(int w, int h, const std::function<TCmyk(int x, int y)>& Ink, bool AdobeInverted) {
  auto setup = [&](jpeg_compress_struct& cinfo) {
    jpeg_set_quality(&cinfo, 100, TRUE);
    cinfo.write_Adobe_marker = AdobeInverted ? TRUE : FALSE;
  };
  return WriteJpeg(w, h, 4, JCS_CMYK, setup, [&](int y, uint8_t* row) {
    for (int x = 0; x < w; ++x) {
      const TCmyk ink = Ink(x, y);
      const uint8_t v[4] = {ink.c, ink.m, ink.y, ink.k};
      for (int i = 0; i < 4; ++i) row[static_cast<size_t>(x) * 4 + i] = AdobeInverted ? 255 - v[i] : v[i];
    }
  });
}

std::vector<uint8_t> JpegOfGreySteps(int w, int h) {
  return WriteJpeg(
      w, h, 1, JCS_GRAYSCALE, [](jpeg_compress_struct&) {},
      [&](int, uint8_t* row) {
        for (int x = 0; x < w; ++x) row[x] = static_cast<uint8_t>(x * 255 / std::max(w - 1, 1));
      });
}

std::vector<uint8_t> JpegFailingAfterItsRows(int w, int h) {
  std::vector<uint8_t> data = JpegOfGreySteps(w, h);
  // A quantisation table numbered 15, of the four there are, before the end marker.
  const uint8_t bogus[] = {0xFF, 0xDB, 0x00, 0x43, 0x0F};
  std::vector<uint8_t> table(bogus, bogus + sizeof bogus);
  table.resize(2 + 0x43, 1);
  data.insert(data.end() - 2, table.begin(), table.end());
  return data;
}

int JpegDecodersStarted() { return decodersStarted.load(); }

}  // namespace testsupport
