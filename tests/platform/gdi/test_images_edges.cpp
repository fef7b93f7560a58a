// Edges, frame controls, system bitmaps and image files.
#include "gdi_fixture.h"
#include "tests/support/jpeg.h"

#include <unistd.h>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace {

TEST_F(GdiTest, DrawEdgeColours) {
  struct Case {
    UINT edge, flags;
    int outerTL, outerBR, innerTL, innerBR;  // system colour indices, -1 = untouched
  } cases[] = {
      {EDGE_RAISED, BF_RECT, COLOR_3DLIGHT, COLOR_3DDKSHADOW, COLOR_BTNHIGHLIGHT, COLOR_BTNSHADOW},
      {EDGE_SUNKEN, BF_RECT, COLOR_BTNSHADOW, COLOR_BTNHIGHLIGHT, COLOR_3DDKSHADOW, COLOR_3DLIGHT},
      {EDGE_ETCHED, BF_RECT, COLOR_BTNSHADOW, COLOR_BTNHIGHLIGHT, COLOR_BTNHIGHLIGHT, COLOR_BTNSHADOW},
      {EDGE_BUMP, BF_RECT, COLOR_3DLIGHT, COLOR_3DDKSHADOW, COLOR_3DDKSHADOW, COLOR_3DLIGHT},
      {BDR_RAISEDINNER, BF_RECT, COLOR_BTNHIGHLIGHT, COLOR_BTNSHADOW, -1, -1},
      {BDR_SUNKENOUTER, BF_RECT, COLOR_BTNSHADOW, COLOR_BTNHIGHLIGHT, -1, -1},
      {EDGE_RAISED, BF_RECT | BF_SOFT, COLOR_BTNHIGHLIGHT, COLOR_3DDKSHADOW, COLOR_3DLIGHT, COLOR_BTNSHADOW},
      {EDGE_SUNKEN, BF_RECT | BF_FLAT, COLOR_BTNSHADOW, COLOR_BTNSHADOW, COLOR_BTNFACE, COLOR_BTNFACE},
      {EDGE_SUNKEN, BF_RECT | BF_MONO, COLOR_WINDOWFRAME, COLOR_WINDOWFRAME, COLOR_WINDOW, COLOR_WINDOW},
  };
  // Colours that tell every index apart.
  const int ids[] = {COLOR_3DLIGHT, COLOR_3DDKSHADOW,  COLOR_BTNHIGHLIGHT, COLOR_BTNSHADOW,
                     COLOR_BTNFACE, COLOR_WINDOWFRAME, COLOR_WINDOW};
  const COLORREF cols[] = {RGB(1, 0, 0), RGB(2, 0, 0), RGB(3, 0, 0), RGB(4, 0, 0),
                           RGB(5, 0, 0), RGB(6, 0, 0), RGB(7, 0, 0)};
  SetSysColors(7, ids, cols);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.edge << "/" << c.flags);
    ClearSurface(surf, 0xFFFFFFFFu);
    RECT r(10, 10, 30, 30);
    DrawEdge(dc, &r, c.edge, c.flags);
    EXPECT_EQ(r, RECT(10, 10, 30, 30));  // unchanged without BF_ADJUST
    auto col = [](int i) { return i < 0 ? kWhite : GetSysColor(i); };
    EXPECT_EQ(Px(15, 10), col(c.outerTL));  // top
    EXPECT_EQ(Px(10, 15), col(c.outerTL));  // left
    EXPECT_EQ(Px(15, 29), col(c.outerBR));  // bottom
    EXPECT_EQ(Px(29, 15), col(c.outerBR));  // right
    EXPECT_EQ(Px(29, 10), col(c.outerBR));  // the bottom-right colour owns both far corners
    EXPECT_EQ(Px(10, 29), col(c.outerBR));
    EXPECT_EQ(Px(15, 11), col(c.innerTL));
    EXPECT_EQ(Px(28, 15), col(c.innerBR));
    EXPECT_EQ(Px(20, 20), kWhite);  // no middle
  }
  ClearSurface(surf, 0xFFFFFFFFu);
  RECT r(10, 10, 30, 30);
  DrawEdge(dc, &r, EDGE_RAISED, BF_LEFT | BF_BOTTOM | BF_MIDDLE | BF_ADJUST);
  EXPECT_EQ(r, RECT(12, 10, 30, 28));
  EXPECT_EQ(Px(15, 10), GetSysColor(COLOR_BTNFACE));  // no top line: middle up to the edge
  EXPECT_EQ(Px(10, 15), GetSysColor(COLOR_3DLIGHT));
  EXPECT_EQ(Px(15, 29), GetSysColor(COLOR_3DDKSHADOW));
}

TEST_F(GdiTest, FrameControlsAndCheckBoxBitmap) {
  const COLORREF text = GetSysColor(COLOR_WINDOWTEXT);
  auto count = [&](const RECT& r, COLORREF c) {
    int n = 0;
    for (int y = r.Top; y < r.Bottom; ++y)
      for (int x = r.Left; x < r.Right; ++x) n += Px(x, y) == c;
    return n;
  };
  RECT box(0, 0, 13, 13);
  DrawFrameControl(dc, &box, DFC_BUTTON, DFCS_BUTTONCHECK);
  EXPECT_EQ(count(RECT(2, 2, 11, 11), GetSysColor(COLOR_WINDOW)), 81);  // empty white inside
  DrawFrameControl(dc, &box, DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_CHECKED);
  EXPECT_GT(count(RECT(2, 2, 11, 11), text), 10);
  RECT pushed(20, 0, 33, 13);
  DrawFrameControl(dc, &pushed, DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_PUSHED);
  EXPECT_EQ(Px(26, 6), GetSysColor(COLOR_BTNFACE));

  RECT radio(0, 20, 13, 33);
  DrawFrameControl(dc, &radio, DFC_BUTTON, DFCS_BUTTONRADIO | DFCS_CHECKED);
  EXPECT_EQ(Px(6, 26), text);    // the dot
  EXPECT_EQ(Px(0, 20), kWhite);  // round: corners untouched

  RECT scroll(20, 20, 36, 36);
  DrawFrameControl(dc, &scroll, DFC_SCROLL, DFCS_SCROLLDOWN);
  RECT inner(22, 22, 34, 34);
  int arrow = count(inner, GetSysColor(COLOR_BTNTEXT));
  EXPECT_GT(arrow, 6);
  // The arrow points down: its widest row is above its narrowest.
  int firstRow = -1, lastRow = -1, firstW = 0, lastW = 0;
  for (int y = 22; y < 34; ++y) {
    int n = count(RECT(22, y, 34, y + 1), GetSysColor(COLOR_BTNTEXT));
    if (n && firstRow < 0) {
      firstRow = y;
      firstW = n;
    }
    if (n) {
      lastRow = y;
      lastW = n;
    }
  }
  EXPECT_GT(firstW, lastW);
  EXPECT_GT(lastRow, firstRow);

  // The system check-box bitmap: 4 x 3 cells of 13 x 13.
  HBITMAP obm = LoadBitmap(nullptr, MAKEINTRESOURCE(OBM_CHECKBOXES));
  ASSERT_NE(obm, nullptr);
  BITMAP bm{};
  GetObject(obm, sizeof bm, &bm);
  EXPECT_EQ(bm.bmWidth / 4, 13);
  EXPECT_EQ(bm.bmHeight / 3, 13);
  DeleteObject(obm);
}

class TempDir {
 public:
  TempDir() {
    path = std::filesystem::temp_directory_path() / ("gdi_test_" + std::to_string(::getpid()));
    std::filesystem::create_directories(path);
  }
  ~TempDir() { std::filesystem::remove_all(path); }
  std::string File(const char* name) const { return (path / name).string(); }
  std::filesystem::path path;
};

TEST_F(GdiTest, PngAndBmpRoundTrips) {
  TempDir tmp;
  RECT r(5, 5, 20, 15);
  HBRUSH b = CreateSolidBrush(RGB(10, 200, 30));
  FillRect(dc, &r, b);
  DeleteObject(b);
  SetPixel(dc, 63, 63, kBlue);
  ASSERT_TRUE(SaveSurfacePng(surf, tmp.File("s.png")));
  TSurface* back = LoadSurfacePng(tmp.File("s.png"));
  ASSERT_NE(back, nullptr);
  ASSERT_EQ(back->width, W);
  ASSERT_EQ(back->height, H);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) ASSERT_EQ(back->Row(y)[x], surf->Row(y)[x]) << x << "," << y;
  DestroySurface(back);

  HBITMAP bmp = CreateBitmapFromSurface(surf);
  for (int bpp : {1, 4, 8, 24, 32}) {
    SCOPED_TRACE(bpp);
    std::string f = tmp.File(("b" + std::to_string(bpp) + ".bmp").c_str());
    ASSERT_TRUE(SaveBitmapFile(bmp, f, bpp));
    HBITMAP loaded = LoadBitmapFile(f);
    ASSERT_NE(loaded, nullptr);
    TSurface* s = GetBitmapSurface(loaded);
    ASSERT_EQ(s->width, W);
    if (bpp > 1) {
      EXPECT_EQ(s->Row(10)[10], surf->Row(10)[10]);
      EXPECT_EQ(s->Row(63)[63], surf->Row(63)[63]);
      EXPECT_EQ(s->Row(0)[0], 0xFFFFFFFFu);
    } else {
      EXPECT_EQ(s->Row(0)[0], 0xFFFFFFFFu);
      EXPECT_EQ(s->Row(63)[63], 0xFF000000u);  // blue is dark
    }
    DeleteObject(loaded);
  }
  // A file that is not an image, and one that was cut short.
  std::vector<uint8_t> data;
  ASSERT_TRUE(SaveBitmapToMemory(bmp, data, 24));
  data.resize(100);
  EXPECT_EQ(LoadBitmapFromMemory(data.data(), data.size()), nullptr);
  const char junk[] = "not an image at all";
  EXPECT_EQ(LoadBitmapFromMemory(junk, sizeof junk), nullptr);
  EXPECT_EQ(LoadBitmapFile(tmp.File("missing.bmp")), nullptr);
  // A run-length file that claims a huge size is refused before any memory is taken.
  std::vector<uint8_t> rle(14 + 40 + 8, 0);
  BITMAPFILEHEADER fh{0x4D42, static_cast<DWORD>(rle.size()), 0, 0, 14 + 40 + 4};
  BITMAPINFOHEADER ih{40, 60000, 60000, 1, 8, BI_RLE8, 4, 0, 0, 1, 0};
  std::memcpy(rle.data(), &fh, 14);
  std::memcpy(rle.data() + 14, &ih, 40);
  EXPECT_EQ(LoadBitmapFromMemory(rle.data(), rle.size()), nullptr);
  // So is one within the largest size that its few bytes cannot describe, plain or
  // run-length.
  for (DWORD compression : {DWORD{BI_RGB}, DWORD{BI_RLE8}}) {
    BITMAPINFOHEADER big{40, 16000, 16000, 1, 8, compression, 4, 0, 0, 1, 0};
    std::memcpy(rle.data() + 14, &big, 40);
    EXPECT_EQ(LoadBitmapFromMemory(rle.data(), rle.size()), nullptr) << compression;
  }
  // A height of the lowest int has no rows at all.
  BITMAPINFOHEADER lowest{40, 4, INT32_MIN, 1, 8, BI_RGB, 4, 0, 0, 1, 0};
  std::memcpy(rle.data() + 14, &lowest, 40);
  EXPECT_EQ(LoadBitmapFromMemory(rle.data(), rle.size()), nullptr);
  EXPECT_EQ(CreateCompatibleBitmap(dc, 100000, 100000), nullptr);

  ASSERT_TRUE(SaveJpeg(bmp, tmp.File("j.jpg"), 95));
  HBITMAP jpg = LoadJpeg(tmp.File("j.jpg"));
  ASSERT_NE(jpg, nullptr);
  uint32_t p = GetBitmapSurface(jpg)->Row(10)[10];
  EXPECT_NEAR(static_cast<int>((p >> 8) & 0xFF), 200, 8);
  HBITMAP sniffed = LoadBitmapFile(tmp.File("j.jpg"));  // told apart by its first bytes
  EXPECT_NE(sniffed, nullptr);
  DeleteObject(sniffed);
  std::vector<uint8_t> truncated;
  ASSERT_TRUE(SaveJpegToMemory(bmp, truncated));
  truncated.resize(truncated.size() / 3);
  HBITMAP partial = LoadJpegFromMemory(truncated.data(), truncated.size());
  if (partial) DeleteObject(partial);  // a short file decodes what it has or fails, never crashes
  DeleteObject(jpg);
  DeleteObject(bmp);
}

// The coder's error jumps back over the decoder's frames: a picture that failed after
// its rows were decoded left the row buffer behind at every decode (LeakSanitizer).
TEST(JpegFailures, APictureFailingAtItsEndLeavesNothingBehind) {
  const std::vector<uint8_t> good = testsupport::JpegOfGreySteps(16, 12);
  HBITMAP b = LoadJpegFromMemory(good.data(), good.size());
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(GetBitmapSurface(b)->width, 16);
  EXPECT_EQ(GetBitmapSurface(b)->height, 12);
  DeleteObject(b);
  const std::vector<uint8_t> bad = testsupport::JpegFailingAfterItsRows(16, 12);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(LoadJpegFromMemory(bad.data(), bad.size()), nullptr);
  EXPECT_EQ(LoadBitmapFromMemory(bad.data(), bad.size()), nullptr);
}

// A JPEG's size comes from its header and the coder fills what the data lacks: three
// hundred bytes asked for 8000 x 8000 pixels, a quarter of a gigabyte and seconds of work.
TEST(JpegFailures, AHeaderLargerThanItsDataCanDescribeIsRefused) {
  std::vector<uint8_t> data = testsupport::JpegOfGreySteps(16, 12);
  size_t sof = 2;
  while (sof + 1 < data.size() && !(data[sof] == 0xFF && data[sof + 1] == 0xC0)) ++sof;
  ASSERT_LT(sof + 9, data.size());
  for (size_t at : {sof + 5, sof + 7}) {  // height, then width
    data[at] = 8000 >> 8;
    data[at + 1] = 8000 & 0xFF;
  }
  EXPECT_EQ(LoadJpegFromMemory(data.data(), data.size()), nullptr);
  // A flat white page compresses as far as a JPEG goes and is still read.
  HBITMAP white = CreateCompatibleBitmap(nullptr, 1024, 1024);
  ClearSurface(GetBitmapSurface(white), 0xFFFFFFFFu);
  std::vector<uint8_t> page;
  ASSERT_TRUE(SaveJpegToMemory(white, page, 75));
  DeleteObject(white);
  HBITMAP read = LoadJpegFromMemory(page.data(), page.size());
  ASSERT_NE(read, nullptr) << page.size() << " bytes";
  EXPECT_EQ(GetBitmapSurface(read)->Row(1000)[1000] & 0xFFFFFF, 0xFFFFFFu);
  DeleteObject(read);
}

// Four-colour photos were refused by the coder asked for RGB: no picture at all.
TEST(JpegColours, CmykPhotosDecodeToTheirColours) {
  // Left half pure red ink-wise (magenta and yellow), right half 50% black.
  auto ink = [](int x, int) { return x < 8 ? testsupport::TCmyk{0, 255, 255, 0} : testsupport::TCmyk{0, 0, 0, 128}; };
  for (bool adobe : {true, false}) {
    SCOPED_TRACE(adobe ? "inverted, with the Adobe marker" : "plain");
    const std::vector<uint8_t> data = testsupport::CmykJpeg(16, 8, ink, adobe);
    HBITMAP b = LoadJpegFromMemory(data.data(), data.size());
    ASSERT_NE(b, nullptr);
    const TSurface* s = GetBitmapSurface(b);
    ASSERT_EQ(s->width, 16);
    ASSERT_EQ(s->height, 8);
    auto near = [](uint32_t p, int r, int g, int bl) {
      return std::abs(static_cast<int>((p >> 16) & 0xFF) - r) <= 8 &&
             std::abs(static_cast<int>((p >> 8) & 0xFF) - g) <= 8 && std::abs(static_cast<int>(p & 0xFF) - bl) <= 8;
    };
    EXPECT_TRUE(near(s->Row(4)[3], 255, 0, 0)) << std::hex << s->Row(4)[3];
    EXPECT_TRUE(near(s->Row(4)[12], 127, 127, 127)) << std::hex << s->Row(4)[12];
    DeleteObject(b);
  }
}

}  // namespace
