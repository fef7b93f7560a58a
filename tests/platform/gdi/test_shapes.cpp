// Lines, pens, shapes, regions and clipping.
#include "gdi_fixture.h"

namespace {

struct Objects {
  explicit Objects(HDC dc) : dc(dc) {}
  ~Objects() {
    for (auto [old, obj] : selected) {
      SelectObject(dc, old);
      DeleteObject(obj);
    }
  }
  void Select(HGDIOBJ obj) { selected.push_back({SelectObject(dc, obj), obj}); }
  HDC dc;
  std::vector<std::pair<HGDIOBJ, HGDIOBJ>> selected;
};

TEST_F(GdiTest, LineLeavesOutItsEndPoint) {
  MoveToEx(dc, 2, 5, nullptr);
  LineTo(dc, 10, 5);
  EXPECT_EQ(Px(2, 5), kBlack);
  EXPECT_EQ(Px(9, 5), kBlack);
  EXPECT_EQ(Px(10, 5), kWhite);
  // Vertical and diagonal, drawn backwards.
  MoveToEx(dc, 20, 30, nullptr);
  LineTo(dc, 20, 20);
  EXPECT_EQ(Px(20, 30), kBlack);
  EXPECT_EQ(Px(20, 21), kBlack);
  EXPECT_EQ(Px(20, 20), kWhite);
  MoveToEx(dc, 40, 40, nullptr);
  LineTo(dc, 30, 30);
  EXPECT_EQ(Px(40, 40), kBlack);
  EXPECT_EQ(Px(35, 35), kBlack);
  EXPECT_EQ(Px(31, 31), kBlack);
  EXPECT_EQ(Px(30, 30), kWhite);
  POINT cur;
  GetCurrentPositionEx(dc, &cur);
  EXPECT_EQ(cur, POINT(30, 30));
}

TEST_F(GdiTest, PenStyles) {
  Objects o(dc);
  SetBkMode(dc, TRANSPARENT);
  o.Select(CreatePen(PS_DOT, 1, kRed));
  MoveToEx(dc, 0, 1, nullptr);
  LineTo(dc, 60, 1);
  int on = 0, off = 0;
  for (int x = 0; x < 60; ++x) (Px(x, 1) == kRed ? on : off)++;
  EXPECT_GT(on, 0);
  EXPECT_GT(off, 0);
  EXPECT_EQ(Px(0, 1), kRed);

  // Gaps of a styled pen take the background colour when the mode is opaque.
  SetBkMode(dc, OPAQUE);
  SetBkColor(dc, kBlue);
  MoveToEx(dc, 0, 3, nullptr);
  LineTo(dc, 60, 3);
  for (int x = 0; x < 60; ++x) EXPECT_TRUE(Px(x, 3) == kRed || Px(x, 3) == kBlue) << x;

  o.Select(GetStockObject(NULL_PEN));
  MoveToEx(dc, 0, 10, nullptr);
  LineTo(dc, 60, 10);
  for (int x = 0; x < 60; ++x) EXPECT_EQ(Px(x, 10), kWhite);

  // A 3-pixel pen is centred on the line.
  o.Select(CreatePen(PS_SOLID, 3, kBlack));
  MoveToEx(dc, 10, 20, nullptr);
  LineTo(dc, 50, 20);
  EXPECT_EQ(Px(30, 19), kBlack);
  EXPECT_EQ(Px(30, 20), kBlack);
  EXPECT_EQ(Px(30, 21), kBlack);
  EXPECT_EQ(Px(30, 18), kWhite);
  EXPECT_EQ(Px(30, 22), kWhite);

  // XOR pen twice leaves the pixels as they were.
  o.Select(CreatePen(PS_SOLID, 1, kWhite));
  SetROP2(dc, R2_XORPEN);
  MoveToEx(dc, 0, 40, nullptr);
  LineTo(dc, 20, 40);
  EXPECT_EQ(Px(5, 40), kBlack);
  MoveToEx(dc, 0, 40, nullptr);
  LineTo(dc, 20, 40);
  EXPECT_EQ(Px(5, 40), kWhite);
}

TEST_F(GdiTest, ShapesCoverTheirBoxAsThePlatformDoes) {
  Objects o(dc);
  o.Select(CreateSolidBrush(kRed));
  Rectangle(dc, 0, 0, 10, 10);  // pen on pixels 0..9, brush inside
  EXPECT_EQ(Ink(), RECT(0, 0, 10, 10));
  EXPECT_EQ(Px(0, 0), kBlack);
  EXPECT_EQ(Px(9, 9), kBlack);
  EXPECT_EQ(Px(5, 5), kRed);

  ClearSurface(surf, 0xFFFFFFFFu);
  o.Select(GetStockObject(NULL_PEN));
  Rectangle(dc, 0, 0, 10, 10);  // without a pen the right and bottom edges stay out
  EXPECT_EQ(Ink(), RECT(0, 0, 9, 9));

  ClearSurface(surf, 0xFFFFFFFFu);
  POINT tri[] = {{0, 0}, {20, 0}, {20, 20}, {0, 20}};
  Polygon(dc, tri, 4);
  EXPECT_EQ(Ink(), RECT(0, 0, 20, 20));

  ClearSurface(surf, 0xFFFFFFFFu);
  o.Select(GetStockObject(BLACK_PEN));
  Ellipse(dc, 10, 20, 31, 31);
  EXPECT_EQ(Ink(), RECT(10, 20, 31, 31));
  EXPECT_EQ(Px(10, 20), kWhite);  // corners stay out
  EXPECT_EQ(Px(20, 25), kRed);
  EXPECT_EQ(Px(10, 25), kBlack);
  EXPECT_EQ(Px(30, 25), kBlack);

  ClearSurface(surf, 0xFFFFFFFFu);
  RoundRect(dc, 5, 5, 25, 20, 6, 6);
  EXPECT_EQ(Ink(), RECT(5, 5, 25, 20));
  EXPECT_EQ(Px(5, 5), kWhite);
  EXPECT_EQ(Px(15, 5), kBlack);

  // PS_INSIDEFRAME keeps a wide pen inside the box.
  ClearSurface(surf, 0xFFFFFFFFu);
  o.Select(CreatePen(PS_INSIDEFRAME, 3, kBlue));
  Rectangle(dc, 10, 10, 30, 30);
  EXPECT_EQ(Ink(), RECT(10, 10, 30, 30));
  EXPECT_EQ(Px(12, 20), kBlue);
  EXPECT_EQ(Px(13, 20), kRed);
}

TEST_F(GdiTest, ChordsCloseTheirArcWithALineBetweenItsEnds) {
  Objects o(dc);
  o.Select(CreateSolidBrush(kRed));
  // A quarter of the circle of radius 10 around (40, 10), from the right to the top.
  Chord(dc, 30, 0, 51, 21, 51, 10, 40, 0);
  EXPECT_EQ(Px(46, 4), kRed);     // between the arc and the line
  EXPECT_EQ(Px(43, 7), kWhite);   // beyond the line, where a pie would be
  EXPECT_EQ(Px(40, 10), kWhite);  // the centre
  EXPECT_EQ(Px(45, 5), kBlack);   // on the line from (50, 10) to (40, 0)
  ClearSurface(surf, 0xFFFFFFFFu);
  Pie(dc, 30, 0, 51, 21, 51, 10, 40, 0);
  EXPECT_EQ(Px(43, 7), kRed);
}

TEST_F(GdiTest, BezierCurvesTakeInTheirEndPoint) {
  POINT curve[] = {{5, 40}, {5, 30}, {25, 30}, {25, 40}};
  ASSERT_TRUE(PolyBezier(dc, curve, 4));
  // The curve's top is y = 40 - 30 t (1 - t) at t = 1/2.
  EXPECT_EQ(Ink(), RECT(5, 33, 26, 41));
  EXPECT_EQ(Px(5, 40), kBlack);
  EXPECT_EQ(Px(25, 40), kBlack);
  EXPECT_EQ(Px(15, 33), kBlack);
  EXPECT_FALSE(PolyBezier(dc, curve, 3));  // not a whole curve
}

TEST_F(GdiTest, FloodFillsReachTheirBorderOrTheEndOfTheirColour) {
  Objects o(dc);
  o.Select(GetStockObject(NULL_BRUSH));
  Rectangle(dc, 10, 10, 30, 30);
  o.Select(CreateSolidBrush(kBlue));
  EXPECT_FALSE(ExtFloodFill(dc, 10, 10, kBlack, FLOODFILLBORDER));  // on the border itself
  EXPECT_FALSE(ExtFloodFill(dc, 70, 10, kBlack, FLOODFILLBORDER));  // off the surface
  ASSERT_TRUE(ExtFloodFill(dc, 20, 20, kBlack, FLOODFILLBORDER));
  EXPECT_EQ(W * H - CountNot(kBlue), 18 * 18);
  EXPECT_EQ(Px(5, 5), kWhite);

  // The white outside, up to the clip rectangle.
  o.Select(CreateSolidBrush(kRed));
  IntersectClipRect(dc, 0, 0, 40, 64);
  ASSERT_TRUE(ExtFloodFill(dc, 2, 2, kWhite, FLOODFILLSURFACE));
  EXPECT_EQ(Px(39, 40), kRed);
  EXPECT_EQ(Px(40, 40), kWhite);
  EXPECT_EQ(Px(20, 20), kBlue);
}

TEST_F(GdiTest, PolygonFillModes) {
  Objects o(dc);
  o.Select(GetStockObject(NULL_PEN));
  o.Select(GetStockObject(BLACK_BRUSH));
  // A five-pointed star: the centre is inside only with WINDING.
  POINT star[] = {{32, 2}, {50, 60}, {2, 22}, {62, 22}, {14, 60}};
  SetPolyFillMode(dc, ALTERNATE);
  Polygon(dc, star, 5);
  EXPECT_EQ(Px(32, 32), kWhite);
  SetPolyFillMode(dc, WINDING);
  Polygon(dc, star, 5);
  EXPECT_EQ(Px(32, 32), kBlack);

  HRGN alt = CreatePolygonRgn(star, 5, ALTERNATE);
  HRGN wind = CreatePolygonRgn(star, 5, WINDING);
  EXPECT_FALSE(PtInRegion(alt, 32, 32));
  EXPECT_TRUE(PtInRegion(wind, 32, 32));
  DeleteObject(alt);
  DeleteObject(wind);
}

TEST_F(GdiTest, RegionCombinations) {
  HRGN a = CreateRectRgn(0, 0, 20, 20);
  HRGN b = CreateRectRgn(10, 10, 30, 30);
  HRGN r = CreateRectRgn(0, 0, 0, 0);
  struct Case {
    int mode, result;
    POINT in, out;
    RECT box;
  } cases[] = {
      {RGN_AND, SIMPLEREGION, {15, 15}, {5, 5}, {10, 10, 20, 20}},
      {RGN_OR, COMPLEXREGION, {25, 25}, {25, 5}, {0, 0, 30, 30}},
      {RGN_XOR, COMPLEXREGION, {5, 5}, {15, 15}, {0, 0, 30, 30}},
      {RGN_DIFF, COMPLEXREGION, {5, 15}, {15, 15}, {0, 0, 20, 20}},
      {RGN_COPY, SIMPLEREGION, {19, 19}, {20, 20}, {0, 0, 20, 20}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    EXPECT_EQ(CombineRgn(r, a, b, c.mode), c.result);
    EXPECT_TRUE(PtInRegion(r, c.in.X, c.in.Y));
    EXPECT_FALSE(PtInRegion(r, c.out.X, c.out.Y));
    RECT box;
    EXPECT_EQ(GetRgnBox(r, &box), c.result);
    EXPECT_EQ(box, c.box);
  }
  // Disjoint AND is empty; the same area built two ways is equal.
  HRGN far = CreateRectRgn(40, 40, 50, 50);
  EXPECT_EQ(CombineRgn(r, a, far, RGN_AND), NULLREGION);
  HRGN h1 = CreateRectRgn(0, 0, 10, 20), h2 = CreateRectRgn(10, 0, 20, 20);
  EXPECT_EQ(CombineRgn(r, h1, h2, RGN_OR), SIMPLEREGION);
  EXPECT_TRUE(EqualRgn(r, a));
  EXPECT_EQ(OffsetRgn(r, 5, 5), SIMPLEREGION);
  EXPECT_FALSE(EqualRgn(r, a));
  EXPECT_TRUE(PtInRegion(r, 24, 24));
  RECT probe(22, 22, 40, 40);
  EXPECT_TRUE(RectInRegion(r, &probe));
  SetRectRgn(r, 0, 0, 0, 0);
  EXPECT_EQ(GetRgnBox(r, &probe), NULLREGION);
  EXPECT_EQ(CombineRgn(r, a, nullptr, RGN_AND), ERROR);
  for (HRGN h : {a, b, r, far, h1, h2}) DeleteObject(h);
}

TEST_F(GdiTest, XorRegionAsClip) {
  HRGN a = CreateRectRgn(0, 0, 20, 20);
  HRGN b = CreateRectRgn(10, 10, 30, 30);
  HRGN x = CreateRectRgn(0, 0, 0, 0);
  CombineRgn(x, a, b, RGN_XOR);
  EXPECT_EQ(SelectClipRgn(dc, x), COMPLEXREGION);
  RECT all(0, 0, W, H);
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  EXPECT_EQ(Px(5, 5), kBlack);
  EXPECT_EQ(Px(25, 25), kBlack);
  EXPECT_EQ(Px(15, 15), kWhite);  // the overlap is out
  EXPECT_EQ(Px(25, 5), kWhite);
  EXPECT_EQ(Px(35, 35), kWhite);
  RECT box;
  EXPECT_EQ(GetClipBox(dc, &box), COMPLEXREGION);
  EXPECT_EQ(box, RECT(0, 0, 30, 30));
  RECT inOverlap(12, 12, 18, 18);
  EXPECT_FALSE(RectVisible(dc, &inOverlap));
  EXPECT_TRUE(PtVisible(dc, 5, 5));
  // The clip region is a copy: changing the region afterwards changes nothing.
  SetRectRgn(x, 0, 0, 1, 1);
  EXPECT_TRUE(PtVisible(dc, 25, 25));
  DeleteObject(a);
  DeleteObject(b);
  DeleteObject(x);
}

TEST_F(GdiTest, ClipRectanglesSaveAndRestore) {
  HRGN probe = CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(GetClipRgn(dc, probe), 0);
  int saved = SaveDC(dc);
  IntersectClipRect(dc, 10, 10, 30, 30);
  ExcludeClipRect(dc, 15, 15, 20, 20);
  EXPECT_EQ(GetClipRgn(dc, probe), 1);
  EXPECT_TRUE(PtInRegion(probe, 10, 10));
  EXPECT_FALSE(PtInRegion(probe, 16, 16));
  RECT all(0, 0, W, H);
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  EXPECT_EQ(Px(10, 10), kBlack);
  EXPECT_EQ(Px(16, 16), kWhite);
  EXPECT_EQ(Px(9, 10), kWhite);
  SetTextColor(dc, kRed);
  EXPECT_TRUE(RestoreDC(dc, saved));
  EXPECT_EQ(GetTextColor(dc), kBlack);
  EXPECT_EQ(GetClipRgn(dc, probe), 0);
  EXPECT_FALSE(RestoreDC(dc, 1));  // nothing left to restore
  DeleteObject(probe);
}

TEST_F(GdiTest, SurfaceDCOriginAndVisibleRegion) {
  HRGN vis = CreateRectRgn(20, 20, 40, 40);
  HDC child = CreateSurfaceDC(surf, POINT(20, 20), vis);
  DeleteObject(vis);  // the DC keeps a copy
  RECT all(-100, -100, 100, 100);
  FillRect(child, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  EXPECT_EQ(Ink(), RECT(20, 20, 40, 40));
  EXPECT_EQ(GetPixel(child, 0, 0), kBlack);
  EXPECT_EQ(GetPixel(child, 25, 0), CLR_INVALID);
  // Clip regions are relative to the DC's origin.
  ClearSurface(surf, 0xFFFFFFFFu);
  IntersectClipRect(child, 0, 0, 5, 5);
  FillRect(child, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  EXPECT_EQ(Ink(), RECT(20, 20, 25, 25));
  RECT box;
  GetClipBox(child, &box);
  EXPECT_EQ(box, RECT(0, 0, 5, 5));
  HRGN none = CreateRectRgn(0, 0, 0, 0);
  SetSurfaceDCVisibleRegion(child, none);
  EXPECT_EQ(GetClipBox(child, &box), NULLREGION);
  DeleteObject(none);
  DeleteSurfaceDC(child);
}

TEST_F(GdiTest, MirroredMappingMode) {
  // Right-to-left through an anisotropic mapping with a negative x extent.
  SetMapMode(dc, MM_ANISOTROPIC);
  SetWindowOrgEx(dc, W, 0, nullptr);
  SetWindowExtEx(dc, -W, H, nullptr);
  SetViewportExtEx(dc, W, H, nullptr);
  RECT r(0, 0, 10, 10);
  FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  EXPECT_EQ(Ink(), RECT(W - 10, 0, W, 10));
  POINT p(10, 5);
  LPtoDP(dc, &p, 1);
  EXPECT_EQ(p, POINT(W - 10, 5));
  DPtoLP(dc, &p, 1);
  EXPECT_EQ(p, POINT(10, 5));
  // Text keeps reading left to right inside its mirrored rectangle.
  ClearSurface(surf, 0xFFFFFFFFu);
  SetBkMode(dc, TRANSPARENT);
  RECT cell(0, 20, 30, 40);
  DrawTextA(dc, "ab", -1, &cell, DT_SINGLELINE);
  RECT ink = Ink();
  EXPECT_GE(ink.Left, W - 30);
  EXPECT_LE(ink.Right, W);
  EXPECT_GE(ink.Top, 20);
}

TEST_F(GdiTest, FillsFramesAndFocusRect) {
  RECT r(5, 5, 25, 15);
  FrameRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  EXPECT_EQ(Ink(), RECT(5, 5, 25, 15));
  EXPECT_EQ(Px(10, 10), kWhite);
  InvertRect(dc, &r);
  EXPECT_EQ(Px(10, 10), kBlack);
  EXPECT_EQ(Px(5, 5), kWhite);

  // A focus rectangle inverts every other pixel of its frame; twice restores everything.
  ClearSurface(surf, 0xFFFFFFFFu);
  RECT f(10, 10, 30, 20);
  RECT red(20, 0, 40, 40);
  HBRUSH rb = CreateSolidBrush(kRed);
  FillRect(dc, &red, rb);
  DeleteObject(rb);
  std::vector<COLORREF> before;
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) before.push_back(Px(x, y));
  DrawFocusRect(dc, &f);
  EXPECT_NE(Px(10, 10), Px(11, 10));  // dotted along the white part of the top edge
  EXPECT_NE(Px(10, 12), Px(10, 13));
  EXPECT_EQ(Px(15, 15), kWhite);
  DrawFocusRect(dc, &f);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) ASSERT_EQ(Px(x, y), before[y * W + x]) << x << "," << y;
}

TEST_F(GdiTest, BrushesHatchPatternAndSystemColours) {
  RECT r(0, 0, 16, 16);
  HBRUSH hatch = CreateHatchBrush(HS_CROSS, kRed);
  SetBkMode(dc, TRANSPARENT);
  FillRect(dc, &r, hatch);
  int red = 0, white = 0;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) (Px(x, y) == kRed ? red : white)++;
  EXPECT_GT(red, 0);
  EXPECT_GT(white, red);
  DeleteObject(hatch);

  // A monochrome 8x8 pattern paints 0 bits in the text colour and 1 bits in the
  // background colour.
  const uint16_t rows[8] = {0x5500, 0xAA00, 0x5500, 0xAA00, 0x5500, 0xAA00, 0x5500, 0xAA00};
  uint8_t bits[16];
  for (int i = 0; i < 8; ++i) {
    bits[2 * i] = static_cast<uint8_t>(rows[i] >> 8);
    bits[2 * i + 1] = 0;
  }
  HBITMAP pat = CreateBitmap(8, 8, 1, 1, bits);
  HBRUSH pb = CreatePatternBrush(pat);
  DeleteObject(pat);  // the brush keeps its own copy
  SetTextColor(dc, kBlue);
  SetBkColor(dc, kRed);
  RECT p(20, 0, 36, 16);
  FillRect(dc, &p, pb);
  EXPECT_EQ(Px(20, 0), kBlue);
  EXPECT_EQ(Px(21, 0), kRed);
  EXPECT_EQ(Px(20, 1), kRed);
  DeleteObject(pb);

  // System colour brushes follow SetSysColors; index + 1 stands for the brush too.
  RECT s(40, 0, 50, 10);
  FillRect(dc, &s, GetSysColorBrush(COLOR_BTNFACE));
  EXPECT_EQ(Px(45, 5), GetSysColor(COLOR_BTNFACE));
  int idx = COLOR_BTNFACE;
  COLORREF green = RGB(0, 200, 0);
  SetSysColors(1, &idx, &green);
  FillRect(dc, &s, reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_BTNFACE + 1)));
  EXPECT_EQ(Px(45, 5), green);
}

TEST_F(GdiTest, DeletingASelectedObjectWaitsForItsRelease) {
  HBRUSH b = CreateSolidBrush(kRed);
  HGDIOBJ old = SelectObject(dc, b);
  EXPECT_TRUE(DeleteObject(b));
  Rectangle(dc, 0, 0, 10, 10);  // still usable while selected
  EXPECT_EQ(Px(5, 5), kRed);
  SelectObject(dc, old);
  EXPECT_EQ(GetObjectType(b), 0u);  // gone now
  EXPECT_EQ(SelectObject(dc, b), nullptr);
  // A bitmap kept alive by a saved state comes back with RestoreDC and goes with the DC.
  HDC mem = CreateCompatibleDC(dc);
  HBITMAP first = CreateCompatibleBitmap(dc, 4, 4);
  HBITMAP second = CreateCompatibleBitmap(dc, 4, 4);
  SelectObject(mem, first);
  SetPixel(mem, 1, 1, kRed);
  SaveDC(mem);
  SelectObject(mem, second);
  EXPECT_TRUE(DeleteObject(first));
  EXPECT_EQ(SelectObject(dc, first), nullptr);  // pending deletion: no new selections
  EXPECT_TRUE(RestoreDC(mem, -1));
  EXPECT_EQ(GetPixel(mem, 1, 1), kRed);
  DeleteDC(mem);
  EXPECT_EQ(GetObjectType(first), 0u);
  EXPECT_EQ(GetObjectType(second), static_cast<DWORD>(OBJ_BITMAP));
  DeleteObject(second);
  EXPECT_TRUE(DeleteObject(GetStockObject(BLACK_BRUSH)));  // stock objects stay
  EXPECT_EQ(GetObjectType(GetStockObject(BLACK_BRUSH)), OBJ_BRUSH);
  // Objects made and deleted in turn (often at the address of the one before) each fill
  // with their own colour, and each is unknown once deleted.
  for (int i = 0; i < 8; ++i) {
    const COLORREF c = RGB(10 * i, 255 - i, 3 * i);
    HBRUSH each = CreateSolidBrush(c);
    const RECT r(0, 0, 4, 4);
    FillRect(dc, &r, each);
    EXPECT_EQ(Px(2, 2), c);
    EXPECT_TRUE(DeleteObject(each));
    EXPECT_EQ(GetObjectType(each), 0u);
  }
}

TEST_F(GdiTest, GradientFill) {
  TRIVERTEX v[2] = {{0, 0, 0, 0, 0, 0}, {32, 10, 0xFF00, 0xFF00, 0xFF00, 0}};
  GRADIENT_RECT g{0, 1};
  EXPECT_TRUE(GradientFill(dc, v, 2, &g, 1, GRADIENT_FILL_RECT_H));
  EXPECT_EQ(Px(0, 5), kBlack);
  EXPECT_GT(GetRValue(Px(31, 5)), 240);
  EXPECT_LT(GetRValue(Px(10, 5)), GetRValue(Px(20, 5)));
  EXPECT_EQ(Px(32, 5), kWhite);
  v[1].y = 40;
  v[0].y = 20;
  EXPECT_TRUE(GradientFill(dc, v, 2, &g, 1, GRADIENT_FILL_RECT_V));
  EXPECT_EQ(Px(5, 20), kBlack);
  EXPECT_EQ(Px(5, 30), Px(25, 30));  // rows are uniform
}

// A triangle's colours at a pixel came from int products of the distances to its corners:
// corners 100,000 pixels away overflowed them (UndefinedBehaviorSanitizer) and gave other
// colours.
TEST_F(GdiTest, AGradientTriangleWithFarCornersShadesByItsPlace) {
  const POINT corner[3] = {{32, -100000}, {-100000, 100000}, {100000, 100000}};
  TRIVERTEX v[3] = {{corner[0].X, corner[0].Y, 0xFF00, 0, 0, 0},
                    {corner[1].X, corner[1].Y, 0, 0xFF00, 0, 0},
                    {corner[2].X, corner[2].Y, 0, 0, 0xFF00, 0}};
  GRADIENT_TRIANGLE t{0, 1, 2};
  EXPECT_TRUE(GradientFill(dc, v, 3, &t, 1, GRADIENT_FILL_TRIANGLE));
  const double ax = corner[0].X, ay = corner[0].Y, bx = corner[1].X, by = corner[1].Y, cx = corner[2].X,
               cy = corner[2].Y;
  const double den = (by - cy) * (ax - cx) + (cx - bx) * (ay - cy);
  for (POINT at : {POINT(0, 0), POINT(63, 0), POINT(0, 63), POINT(63, 63)}) {
    const double l0 = ((by - cy) * (at.X - cx) + (cx - bx) * (at.Y - cy)) / den;
    const double l1 = ((cy - ay) * (at.X - cx) + (ax - cx) * (at.Y - cy)) / den;
    const COLORREF got = Px(at.X, at.Y);
    EXPECT_NEAR(GetRValue(got), 255 * l0, 2) << at.X << "," << at.Y;
    EXPECT_NEAR(GetGValue(got), 255 * l1, 2) << at.X << "," << at.Y;
    EXPECT_NEAR(GetBValue(got), 255 * (1 - l0 - l1), 2) << at.X << "," << at.Y;
  }
}

}  // namespace

namespace {

// Solid fills of every length around the point where rows go to the processor's string
// store, at odd places: exactly the span, nothing beside it.
TEST_F(GdiTest, SolidFillCoversItsSpanExactly) {
  struct TCase {
    int left, width;
  };
  const TCase cases[] = {{0, 1}, {3, 7}, {1, 63}, {0, 64}, {5, 64}, {7, 65}, {1, 62}};
  HBRUSH red = CreateSolidBrush(kRed);
  int y = 0;
  for (const TCase& c : cases) {
    RECT r(c.left, y, c.left + c.width, y + 2);
    FillRect(dc, &r, red);
    for (int yy = y; yy < y + 3; ++yy)
      for (int x = 0; x < W; ++x) {
        const bool in = yy < y + 2 && x >= c.left && x < c.left + c.width;
        EXPECT_EQ(Px(x, yy), in ? kRed : kWhite) << c.left << "+" << c.width << " at " << x << "," << yy;
      }
    y += 3;
  }
  DeleteObject(red);
}

}  // namespace

// A fill of millions of pixels goes in bands of rows: clipped the same as a small one,
// every pixel of the clip filled and none outside it.
TEST(GdiLargeFill, BandsFillTheClipExactly) {
  constexpr int w = 2100, h = 1030;
  TSurface* s = CreateSurface(w, h);
  ClearSurface(s, 0xFFFFFFFFu);
  HDC dc = CreateSurfaceDC(s, POINT(0, 0), nullptr);
  // The clip: the whole surface but a hole, and a strip cut off at the bottom; above the
  // hole lie over a million pixels.
  HRGN clip = CreateRectRgn(0, 0, w, h - 7);
  HRGN hole = CreateRectRgn(500, 600, 1500, 777);
  CombineRgn(clip, clip, hole, RGN_DIFF);
  SelectClipRgn(dc, clip);
  HBRUSH blue = CreateSolidBrush(kBlue);
  RECT all(3, 1, w - 5, h);
  auto wrongPixels = [&] {
    int wrong = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const bool in = PtInRect(all, POINT(x, y)) && PtInRegion(clip, x, y);
        wrong += ColorOfPixel(s->Row(y)[x]) != (in ? kBlue : kWhite);
      }
    return wrong;
  };
  FillRect(dc, &all, blue);
  EXPECT_EQ(wrongPixels(), 0);
  // Filled again where most rows hold the colour already: a row that differs in one
  // pixel only, first, last or in between, is filled all the same.
  const int strays[][2] = {{3, 1}, {w - 6, 2}, {1600, 500}, {70, 1022}, {4, 1022}};
  for (const auto& p : strays) s->Row(p[1])[p[0]] = PixelOfColor(kRed);
  FillRect(dc, &all, blue);
  EXPECT_EQ(wrongPixels(), 0);
  DeleteObject(blue);
  DeleteObject(hole);
  DeleteObject(clip);
  DeleteSurfaceDC(dc);
  DestroySurface(s);
}
