// Bitmaps, blits with raster operations, blends, DIB sections.
#include "gdi_fixture.h"
#include "platform/gdi/fontstart.h"

namespace {

// A 2x2 memory bitmap: row 0 black, row 1 white (or columns, for the source).
HBITMAP TwoByTwo(HDC ref, bool columns) {
  HBITMAP b = CreateCompatibleBitmap(ref, 2, 2);
  HDC m = CreateCompatibleDC(ref);
  HGDIOBJ old = SelectObject(m, b);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 2; ++x) SetPixel(m, x, y, ((columns ? x : y) ? RGB(255, 255, 255) : 0));
  SelectObject(m, old);
  DeleteDC(m);
  return b;
}

TEST_F(GdiTest, EveryRasterOperationOnAPatternTable) {
  // Destination bits by row, source bits by column, pattern from a black or white brush:
  // the four pixels and two brushes cover all eight P, S, D combinations.
  const DWORD rops[] = {SRCCOPY,   SRCPAINT,   SRCAND,     SRCINVERT,  SRCERASE,   NOTSRCCOPY, NOTSRCERASE,
                        MERGECOPY, MERGEPAINT, PATCOPY,    PATPAINT,   PATINVERT,  DSTINVERT,  BLACKNESS,
                        WHITENESS, 0x00B8074A, 0x00E20746, 0x00960000, 0x001D0000, 0x00690000};
  HBITMAP src = TwoByTwo(dc, true);
  HDC sdc = CreateCompatibleDC(dc);
  SelectObject(sdc, src);
  HDC ddc = CreateCompatibleDC(dc);
  for (DWORD rop : rops) {
    for (int p = 0; p < 2; ++p) {
      SCOPED_TRACE(testing::Message() << std::hex << rop << " P=" << p);
      HBITMAP dst = TwoByTwo(dc, false);
      HGDIOBJ old = SelectObject(ddc, dst);
      SelectObject(ddc, GetStockObject(p ? WHITE_BRUSH : BLACK_BRUSH));
      uint8_t code = static_cast<uint8_t>(rop >> 16);
      bool usesSource = ((code >> 2) & 0x33) != (code & 0x33);
      if (usesSource) EXPECT_TRUE(BitBlt(ddc, 0, 0, 2, 2, sdc, 0, 0, rop));
      else EXPECT_TRUE(PatBlt(ddc, 0, 0, 2, 2, rop));
      for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) {
          int bit = (code >> ((p << 2) | (x << 1) | y)) & 1;
          EXPECT_EQ(GetPixel(ddc, x, y), bit ? kWhite : kBlack) << x << "," << y;
        }
      SelectObject(ddc, old);
      DeleteObject(dst);
    }
  }
  DeleteDC(ddc);
  DeleteDC(sdc);
  DeleteObject(src);
}

TEST_F(GdiTest, RopOnColoursWorksPerBit) {
  RECT r(0, 0, 4, 4);
  HBRUSH b = CreateSolidBrush(RGB(0x12, 0x34, 0x56));
  FillRect(dc, &r, b);
  SelectObject(dc, CreateSolidBrush(RGB(0xF0, 0x0F, 0xFF)));
  PatBlt(dc, 0, 0, 4, 4, PATINVERT);
  EXPECT_EQ(Px(1, 1), RGB(0x12 ^ 0xF0, 0x34 ^ 0x0F, 0x56 ^ 0xFF));
  DeleteObject(SelectObject(dc, GetStockObject(WHITE_BRUSH)));
  DeleteObject(b);
  PatBlt(dc, 0, 0, 4, 4, DSTINVERT);
  EXPECT_EQ(Px(1, 1), RGB(0x12 ^ 0x0F, 0x34 ^ 0xF0, 0x56 ^ 0x00));
}

TEST_F(GdiTest, MonochromeConversions) {
  // Colour to monochrome: the source's background colour becomes white, the rest black.
  HDC cdc = CreateCompatibleDC(dc);
  HBITMAP col = CreateCompatibleBitmap(dc, 4, 1);
  SelectObject(cdc, col);
  SetPixel(cdc, 0, 0, RGB(0, 128, 128));
  SetPixel(cdc, 1, 0, kRed);
  SetPixel(cdc, 2, 0, RGB(0, 128, 128));
  SetPixel(cdc, 3, 0, kWhite);
  HDC mdc = CreateCompatibleDC(dc);
  HBITMAP mono = CreateBitmap(4, 1, 1, 1, nullptr);
  SelectObject(mdc, mono);
  SetBkColor(cdc, RGB(0, 128, 128));
  BitBlt(mdc, 0, 0, 4, 1, cdc, 0, 0, SRCCOPY);
  EXPECT_EQ(GetPixel(mdc, 0, 0), kWhite);
  EXPECT_EQ(GetPixel(mdc, 1, 0), kBlack);
  EXPECT_EQ(GetPixel(mdc, 2, 0), kWhite);
  EXPECT_EQ(GetPixel(mdc, 3, 0), kBlack);
  BITMAP bm;
  GetObject(mono, sizeof bm, &bm);
  EXPECT_EQ(bm.bmBitsPixel, 1);
  // Monochrome to colour: black bits take the text colour, white ones the background.
  SetTextColor(dc, kBlue);
  SetBkColor(dc, kRed);
  BitBlt(dc, 10, 10, 4, 1, mdc, 0, 0, SRCCOPY);
  EXPECT_EQ(Px(10, 10), kRed);
  EXPECT_EQ(Px(11, 10), kBlue);
  // A memory DC with only its default monochrome bitmap makes monochrome bitmaps.
  HDC fresh = CreateCompatibleDC(nullptr);
  HBITMAP m2 = CreateCompatibleBitmap(fresh, 3, 3);
  GetObject(m2, sizeof bm, &bm);
  EXPECT_EQ(bm.bmBitsPixel, 1);
  HBITMAP c2 = CreateCompatibleBitmap(dc, 3, 3);
  GetObject(c2, sizeof bm, &bm);
  EXPECT_EQ(bm.bmBitsPixel, 32);
  for (HGDIOBJ o : {static_cast<HGDIOBJ>(m2), static_cast<HGDIOBJ>(c2)}) DeleteObject(o);
  DeleteDC(fresh);
  DeleteDC(cdc);
  DeleteDC(mdc);
  DeleteObject(col);
  DeleteObject(mono);
}

TEST_F(GdiTest, StretchAndMirror) {
  HDC m = CreateCompatibleDC(dc);
  HBITMAP b = CreateCompatibleBitmap(dc, 2, 1);
  SelectObject(m, b);
  SetPixel(m, 0, 0, kRed);
  SetPixel(m, 1, 0, kBlue);
  StretchBlt(dc, 0, 0, 8, 2, m, 0, 0, 2, 1, SRCCOPY);
  EXPECT_EQ(Px(0, 0), kRed);
  EXPECT_EQ(Px(3, 1), kRed);
  EXPECT_EQ(Px(4, 0), kBlue);
  EXPECT_EQ(Px(8, 0), kWhite);
  // A negative width mirrors; the run covers x+w+1 .. x.
  StretchBlt(dc, 9, 5, -2, 1, m, 0, 0, 2, 1, SRCCOPY);
  EXPECT_EQ(Px(8, 5), kBlue);
  EXPECT_EQ(Px(9, 5), kRed);
  EXPECT_EQ(Px(10, 5), kWhite);
  // Overlapping copy within one surface.
  RECT r(20, 20, 30, 30);
  FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  BitBlt(dc, 25, 25, 10, 10, dc, 20, 20, SRCCOPY);
  EXPECT_EQ(Px(34, 34), kBlack);
  EXPECT_EQ(Px(30, 30), kBlack);
  EXPECT_EQ(Px(35, 35), kWhite);
  DeleteDC(m);
  DeleteObject(b);
}

// A source more than 46,340 pixels long, stretched or mirrored, multiplied the lengths
// of its two runs to tell a mirror: an int overflow (UndefinedBehaviorSanitizer).
TEST_F(GdiTest, SourcesOfMoreThan46340PixelsStretchAndMirror) {
  constexpr int kLong = 46341;
  for (bool wide : {true, false}) {
    SCOPED_TRACE(wide ? "wide" : "tall");
    const int w = wide ? kLong : 1, h = wide ? 1 : kLong;
    HDC m = CreateCompatibleDC(dc);
    HBITMAP b = CreateCompatibleBitmap(dc, w, h);
    ASSERT_NE(b, nullptr);
    SelectObject(m, b);
    // The first half red, the second blue.
    RECT all(0, 0, w, h), second(wide ? kLong / 2 : 0, wide ? 0 : kLong / 2, w, h);
    HBRUSH red = CreateSolidBrush(kRed);
    FillRect(m, &all, red);
    FillRect(m, &second, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    HBRUSH blue = CreateSolidBrush(kBlue);
    FillRect(m, &second, blue);
    auto ends = [&](COLORREF first, COLORREF last) {
      EXPECT_EQ(Px(0, 0), first);
      EXPECT_EQ(Px(W - 1, H - 1), last);
    };
    EXPECT_TRUE(StretchBlt(dc, 0, 0, W, H, m, 0, 0, w, h, SRCCOPY));
    ends(kRed, kBlue);
    EXPECT_TRUE(StretchBlt(dc, W - 1, H - 1, -W, -H, m, 0, 0, w, h, SRCCOPY));
    ends(kBlue, kRed);
    EXPECT_TRUE(StretchBlt(dc, 0, 0, W, H, m, w - 1, h - 1, -w, -h, SRCCOPY));
    ends(kBlue, kRed);
    ClearSurface(surf, 0xFFFFFFFFu);
    EXPECT_TRUE(TransparentBlt(dc, 0, 0, W, H, m, 0, 0, w, h, kRed));
    ends(kWhite, kBlue);
    BLENDFUNCTION opaque{AC_SRC_OVER, 0, 255, 0};
    EXPECT_TRUE(AlphaBlend(dc, 0, 0, W, H, m, 0, 0, w, h, opaque));
    ends(kRed, kBlue);
    DeleteObject(red);
    DeleteObject(blue);
    DeleteDC(m);
    DeleteObject(b);
  }
}

// A masked blit kept a copy of its whole destination rectangle, off the surface too, at
// places counted in an int: a rectangle of 50,064 x 50,064 ending on the surface asked
// for 10 GB and wrote outside it.
TEST_F(GdiTest, AMaskedBlitFarLargerThanTheSurfaceKeepsWhatIsOnIt) {
  constexpr int kFar = 50000;
  HDC m = CreateCompatibleDC(dc);
  HBITMAP b = CreateCompatibleBitmap(dc, kFar + W, 1);
  SelectObject(m, b);
  HBRUSH red = CreateSolidBrush(kRed);
  RECT row(0, 0, kFar + W, 1);
  FillRect(m, &row, red);
  DeleteObject(red);
  // The mask shows the source on its last two columns only, which land on the surface's
  // last two columns.
  HBITMAP mask = CreateBitmap(kFar + W, 1, 1, 1, nullptr);
  HDC mm = CreateCompatibleDC(dc);
  SelectObject(mm, mask);
  PatBlt(mm, 0, 0, kFar + W, 1, BLACKNESS);
  PatBlt(mm, kFar + W - 2, 0, 2, 1, WHITENESS);
  EXPECT_TRUE(MaskBlt(dc, -kFar, 0, kFar + W, 1, m, 0, 0, mask, 0, 0, MAKEROP4(SRCCOPY, 0x00AA0029)));
  EXPECT_EQ(Px(W - 3, 0), kWhite);
  EXPECT_EQ(Px(W - 2, 0), kRed);
  EXPECT_EQ(Px(W - 1, 0), kRed);
  EXPECT_EQ(Px(W - 1, 1), kWhite);
  // Tall and wide at once, its corner on the surface.
  EXPECT_TRUE(MaskBlt(dc, -kFar, -kFar, kFar + W, kFar + H, m, 0, 0, mask, 0, 0, MAKEROP4(SRCCOPY, 0x00AA0029)));
  EXPECT_EQ(Px(W - 1, H - 1), kWhite);  // the mask has one row: the rest is the background
  DeleteDC(mm);
  DeleteObject(mask);
  DeleteDC(m);
  DeleteObject(b);
}

TEST_F(GdiTest, TransparentAndAlphaBlends) {
  HDC m = CreateCompatibleDC(dc);
  HBITMAP b = CreateCompatibleBitmap(dc, 2, 1);
  SelectObject(m, b);
  SetPixel(m, 0, 0, RGB(255, 0, 255));
  SetPixel(m, 1, 0, kBlue);
  EXPECT_TRUE(TransparentBlt(dc, 0, 0, 2, 1, m, 0, 0, 2, 1, RGB(255, 0, 255)));
  EXPECT_EQ(Px(0, 0), kWhite);
  EXPECT_EQ(Px(1, 0), kBlue);

  BLENDFUNCTION half{AC_SRC_OVER, 0, 128, 0};
  RECT r(0, 5, 2, 6);
  FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  SetPixel(m, 0, 0, kWhite);
  EXPECT_TRUE(AlphaBlend(dc, 0, 5, 1, 1, m, 0, 0, 1, 1, half));
  EXPECT_NEAR(GetRValue(Px(0, 5)), 128, 1);

  // Premultiplied per-pixel alpha from a DIB section.
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bi.bmiHeader.biWidth = 2;
  bi.bmiHeader.biHeight = -1;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP dib = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  ASSERT_NE(bits, nullptr);
  auto* px = static_cast<uint32_t*>(bits);
  px[0] = 0x00000000;  // fully transparent
  px[1] = 0x80800000;  // half-transparent red, premultiplied
  HDC dm = CreateCompatibleDC(dc);
  SelectObject(dm, dib);
  BLENDFUNCTION pp{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  RECT w2(10, 10, 12, 11);
  FillRect(dc, &w2, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  EXPECT_TRUE(AlphaBlend(dc, 10, 10, 2, 1, dm, 0, 0, 2, 1, pp));
  EXPECT_EQ(Px(10, 10), kWhite);
  EXPECT_NEAR(GetRValue(Px(11, 10)), 255, 1);
  EXPECT_NEAR(GetGValue(Px(11, 10)), 127, 1);
  EXPECT_FALSE(AlphaBlend(dc, 0, 0, 4, 4, dm, 0, 0, 4, 4, pp));  // source out of bounds
  DeleteDC(dm);
  DeleteObject(dib);
  DeleteDC(m);
  DeleteObject(b);
}

TEST_F(GdiTest, DibSectionsGiveDirectPixels) {
  for (int height : {3, -3}) {
    SCOPED_TRACE(height);
    BITMAPINFO bi{};
    bi.bmiHeader = {sizeof(BITMAPINFOHEADER), 4, height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(dib, nullptr);
    // The first row in memory is the bottom row of a bottom-up DIB.
    static_cast<uint32_t*>(bits)[0] = 0xFF0000FF;
    HDC m = CreateCompatibleDC(nullptr);
    SelectObject(m, dib);
    EXPECT_EQ(GetPixel(m, 0, height > 0 ? 2 : 0), kBlue);
    SetPixel(m, 3, 1, kRed);
    EXPECT_EQ(static_cast<uint32_t*>(bits)[4 + 3] & 0xFFFFFF, 0xFF0000u);
    DIBSECTION ds{};
    EXPECT_EQ(GetObject(dib, sizeof ds, &ds), static_cast<int>(sizeof ds));
    EXPECT_EQ(ds.dsBm.bmBits, bits);
    DeleteDC(m);
    DeleteObject(dib);
  }
  BITMAPINFO bad{};
  bad.bmiHeader = {sizeof(BITMAPINFOHEADER), 4, 4, 1, 7, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = reinterpret_cast<void*>(1);
  EXPECT_EQ(CreateDIBSection(nullptr, &bad, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
  EXPECT_EQ(bits, nullptr);
}

TEST_F(GdiTest, GetDIBitsRoundTrip) {
  HBITMAP b = CreateCompatibleBitmap(dc, 3, 2);
  HDC m = CreateCompatibleDC(dc);
  SelectObject(m, b);
  SetPixel(m, 0, 0, kRed);
  SetPixel(m, 2, 1, kBlue);
  SelectObject(m, GetStockObject(DEFAULT_PALETTE));
  DeleteDC(m);
  for (int bpp : {1, 4, 8, 24, 32}) {
    SCOPED_TRACE(bpp);
    std::vector<uint8_t> buf(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD));
    auto* bi = reinterpret_cast<BITMAPINFO*>(buf.data());
    bi->bmiHeader = {sizeof(BITMAPINFOHEADER), 3, 2, 1, static_cast<WORD>(bpp), BI_RGB, 0, 0, 0, 0, 0};
    std::vector<uint8_t> bits(64);
    EXPECT_EQ(GetDIBits(dc, b, 0, 2, bits.data(), bi, DIB_RGB_COLORS), 2);
    HBITMAP back = CreateCompatibleBitmap(dc, 3, 2);
    EXPECT_EQ(SetDIBits(dc, back, 0, 2, bits.data(), bi, DIB_RGB_COLORS), 2);
    HDC m2 = CreateCompatibleDC(dc);
    SelectObject(m2, back);
    if (bpp > 1) {
      EXPECT_EQ(GetPixel(m2, 0, 0), kRed);
      EXPECT_EQ(GetPixel(m2, 2, 1), kBlue);
    }
    EXPECT_EQ(GetPixel(m2, 1, 0), kBlack);
    DeleteDC(m2);
    DeleteObject(back);
  }
  DeleteObject(b);
}

}  // namespace

// A DC used and then deleted is refused, whether it was the last one used or not, and one
// made after it works: the last DC asked for is remembered beside the set of live ones.
TEST_F(GdiTest, ADeletedDCIsRefusedAfterUse) {
  for (bool otherBetween : {false, true}) {
    SCOPED_TRACE(otherBetween);
    HDC m = CreateCompatibleDC(dc);
    ASSERT_NE(SetPixel(m, 0, 0, 0), CLR_INVALID);
    DeleteDC(m);
    if (otherBetween) SetPixel(dc, 0, 0, RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(m, 0, 0), CLR_INVALID);
    EXPECT_FALSE(BitBlt(dc, 0, 0, 1, 1, m, 0, 0, SRCCOPY));
    HDC fresh = CreateCompatibleDC(dc);
    EXPECT_NE(SetPixel(fresh, 0, 0, 0), CLR_INVALID);
    DeleteDC(fresh);
  }
}

// Memory made ready for a start-up's first surfaces comes out as any new surface's does:
// black, or white for a monochrome bitmap; what is too small for a block, or comes after
// the blocks are taken or dropped, is made as before.
TEST_F(GdiTest, SurfacesOnMemoryMadeReadyStartAsAnyOther) {
  PrepareSurfacesAhead(200, 100, 2);
  TSurface* taken = CreateSurface(200, 100);
  ASSERT_TRUE(taken);
  HBITMAP mono = CreateBitmap(190, 95, 1, 1, nullptr);
  ASSERT_TRUE(mono);
  TSurface* small = CreateSurface(60, 30);
  ASSERT_TRUE(small);
  for (TSurface* s : {taken, small})
    for (int y = 0; y < s->height; ++y)
      for (int x = 0; x < s->width; ++x) ASSERT_EQ(s->Row(y)[x], 0xFF000000u) << x << "," << y;
  HDC m = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(m, mono);
  for (POINT p : {POINT(0, 0), POINT(189, 0), POINT(95, 47), POINT(0, 94), POINT(189, 94)})
    EXPECT_EQ(GetPixel(m, p.X, p.Y), RGB(255, 255, 255)) << p.X << "," << p.Y;
  SelectObject(m, old);
  DeleteDC(m);
  DeleteObject(mono);
  DestroySurface(small);
  DestroySurface(taken);
  PrepareSurfacesAhead(200, 100, 1);
  DropSurfacesAhead();
  DropSurfacesAhead();
  TSurface* after = CreateSurface(200, 100);
  ASSERT_TRUE(after);
  EXPECT_EQ(after->Row(99)[199], 0xFF000000u);
  DestroySurface(after);
}
