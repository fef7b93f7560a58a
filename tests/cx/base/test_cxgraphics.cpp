// The library canvas drawn into bitmaps: bands, borders and 3D edges, tiled fills,
// regions and clipping, rotation, text through its two output paths, blended colours.
#include "cx/base/cxGraphics.h"
#include "platform/core/owned.h"
#include "platform/core/sysutils.h"
#include "tests/support/gui/headless.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// A TColor holds blue, green and red from high to low byte, so this is red 0x30, green 0x20, blue
// 0x10. The three differ, so swapped channels would show.
constexpr TColor kBack = 0x00102030;

// A bitmap of w x h filled with kBack and a library canvas on it.
struct Surface {
  // Declared before the canvas and so destroyed after it: the library canvas works on the canvas
  // of this bitmap and must not outlive it.
  TOwned<TBitmap> bitmap{new TBitmap};
  TOwned<TcxCanvas> canvas;
  // The background is painted through the bitmap's own canvas, before the library canvas exists.
  // The brush keeps kBack afterwards, and tests that need another one set it.
  Surface(int w, int h) {
    bitmap->SetSize(w, h);
    bitmap->Canvas()->Brush()->SetColor(kBack);
    bitmap->Canvas()->FillRect(TRect(0, 0, w, h));
    canvas.reset(new TcxCanvas(bitmap->Canvas()));
  }
  TColor At(int x, int y) const { return bitmap->Canvas()->Pixels(x, y); }
  // Reading pixels through a clipped DC answers only inside the clip.
  void Unclip() const { SelectClipRgn(bitmap->Canvas()->Handle(), nullptr); }
  // Every pixel inside r is inside, every other one outside.
  template <class FIn, class FOut>
  void Expect(const TRect& r, FIn inside, FOut outside, const char* what) const {
    // A failed ASSERT leaves only this helper, so one wrong pixel gives one message instead of
    // hundreds, and the calling test goes on.
    for (int y = 0; y < bitmap->Height(); ++y)
      for (int x = 0; x < bitmap->Width(); ++x) {
        // PtInRect leaves out the right and bottom edges: for (5, 5, 15, 12) the inside is x 5 to
        // 14 and y 5 to 11.
        const bool in = PtInRect(r, TPoint(x, y));
        ASSERT_TRUE(in ? inside(At(x, y)) : outside(At(x, y))) << what << " at " << x << "," << y;
      }
  }
  // The box of pixels that differ from the background.
  TRect Ink() const {
    // Starts inside out, with Left at the width and Right at 0, so the first differing pixel sets
    // all four sides. Right and bottom are exclusive: a single pixel at (3, 4) gives (3, 4, 4, 5).
    TRect box(bitmap->Width(), bitmap->Height(), 0, 0);
    for (int y = 0; y < bitmap->Height(); ++y)
      for (int x = 0; x < bitmap->Width(); ++x)
        if (At(x, y) != kBack) {
          box.Left = std::min(box.Left, x);
          box.Top = std::min(box.Top, y);
          box.Right = std::max(box.Right, x + 1);
          box.Bottom = std::max(box.Bottom, y + 1);
        }
    // If no pixel differed, Left is still the width and Right still 0, and an empty rectangle is
    // returned instead of the inverted one.
    return box.Left < box.Right ? box : TRect();
  }
};

// ColorToRGB turns system colours such as clBtnShadow into the plain value that reading a pixel
// gives; without it the comparison would fail for them.
auto IsColour(TColor c) {
  return [c](TColor p) { return p == ColorToRGB(c); };
}

TEST(TextFlags, ConvertToDrawTextFlags) {
  // DT_LEFT and DT_TOP are zero, so those flags add nothing. DT_NOPREFIX is there unless
  // tfShowPrefix asks for prefixes, word break brings DT_EDITCONTROL along, and the two bits of
  // the last row are dropped.
  const struct {
    TcxTextFlags flags;
    UINT expected;
  } cases[] = {
      {0, DT_NOPREFIX},
      {tfAlignLeft | tfAlignTop, DT_NOPREFIX},
      {tfAlignRight | tfAlignBottom, DT_NOPREFIX | DT_RIGHT | DT_BOTTOM},
      {tfAlignHCenter | tfAlignVCenter | tfSingleLine, DT_NOPREFIX | DT_CENTER | DT_VCENTER | DT_SINGLELINE},
      {tfWordBreak | tfExpandTabs, DT_NOPREFIX | DT_WORDBREAK | DT_EDITCONTROL | DT_EXPANDTABS},
      {tfShowPrefix | tfDontClip, DT_NOCLIP},
      {tfShowEndEllipsis | tfShowPathEllipsis | tfCalcRectOnly,
       DT_NOPREFIX | DT_END_ELLIPSIS | DT_PATH_ELLIPSIS | DT_CALCRECT},
      {16384 | 32768, DT_NOPREFIX},
  };
  for (const auto& c : cases) EXPECT_EQ(TextFlagsToDrawTextFlags(c.flags), c.expected) << c.flags;
}

TEST(CanvasBands, BandsWiderThanTheRectangleFillItOncePerSideAndNeverBeyond) {
  Surface s(30, 30);
  // 10 by 7 pixels against bands of 20: each band is wider than the whole rectangle and has to be
  // cut to it.
  const TRect r(5, 5, 15, 12);
  s.canvas->FillFrameBands(r, clRed, 20, cxBordersAll);
  s.Expect(r, IsColour(clRed), IsColour(kBack), "wide bands");

  Surface t(30, 30);
  t.canvas->SetBrushColor(clBlue);
  // Only left and bottom are asked for. A band of 3 from x = 2 covers x 2 to 4, so 5 is background
  // again; the bottom one covers y 19 to 21.
  t.canvas->FillFrameBands(TRect(2, 2, 22, 22), clDefault, 3, TcxBorders{bLeft, bBottom});
  EXPECT_EQ(t.At(2, 10), ColorToRGB(clBlue)) << "clDefault keeps the brush";
  EXPECT_EQ(t.At(4, 10), ColorToRGB(clBlue));
  EXPECT_EQ(t.At(5, 10), kBack);
  EXPECT_EQ(t.At(10, 21), ColorToRGB(clBlue));
  EXPECT_EQ(t.At(10, 2), kBack) << "no top band was asked for";
  Surface empty(10, 10);
  // Left equals right, so there is no area to fill, and the bands must not spill out of it.
  empty.canvas->FillFrameBands(TRect(5, 5, 5, 9), clRed, 2);
  EXPECT_TRUE(IsRectEmpty(empty.Ink()));
}

TEST(CanvasBands, BorderSidesRunTheFullLengthAndTheLaterSidesCoverTheCorners) {
  Surface s(20, 20);
  // Red goes to the left and top, blue to the right and bottom, 2 pixels wide. The right side
  // covers x 10 and 11 and the bottom y 10 and 11, so the corners show which side was drawn last.
  s.canvas->FillBorderSides(TRect(2, 2, 12, 12), clRed, clBlue, cxBordersAll, 2);
  EXPECT_EQ(s.At(2, 2), ColorToRGB(clRed));
  EXPECT_EQ(s.At(11, 2), ColorToRGB(clBlue)) << "top-right: the right side is drawn after the top";
  EXPECT_EQ(s.At(2, 11), ColorToRGB(clBlue)) << "bottom-left: the bottom side is drawn after the left";
  EXPECT_EQ(s.At(10, 10), ColorToRGB(clBlue));
  EXPECT_EQ(s.At(5, 5), kBack);
}

TEST(CanvasBands, ThreeDEdgesTakeTheirColoursFromSunkenAndOuter) {
  // Each of the four combinations has its own pair of colours. Sunken edges are dark at the left
  // and top, raised ones at the right and bottom.
  const struct {
    bool sunken, outer;
    TColor leftTop, rightBottom;
  } cases[] = {
      {false, false, clBtnHighlight, clBtnShadow},
      {false, true, cl3DLight, cl3DDkShadow},
      {true, false, cl3DDkShadow, cl3DLight},
      {true, true, clBtnShadow, clBtnHighlight},
  };
  for (const auto& c : cases) {
    Surface s(12, 12);
    // The rectangle covers pixels 1 to 10 both ways, so the edges are read at 1 and 10, and (2, 2)
    // is the first pixel inside them.
    s.canvas->Paint3DEdge(TRect(1, 1, 11, 11), c.sunken, c.outer);
    EXPECT_EQ(s.At(1, 5), ColorToRGB(c.leftTop)) << c.sunken << c.outer;
    EXPECT_EQ(s.At(5, 1), ColorToRGB(c.leftTop));
    EXPECT_EQ(s.At(10, 5), ColorToRGB(c.rightBottom));
    EXPECT_EQ(s.At(5, 10), ColorToRGB(c.rightBottom));
    EXPECT_EQ(s.At(2, 2), kBack) << "one pixel wide";
  }
}

TEST(CanvasFill, TilesStayAnchoredAtTheCanvasOrigin) {
  TOwned<TBitmap> tile(new TBitmap);
  tile->SetSize(16, 16);
  // Each tile pixel carries its own position: red is x times 10, green y times 10. Any painted
  // pixel therefore tells which tile pixel it came from.
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) tile->Canvas()->SetPixels(x, y, RGB(x * 10, y * 10, 77));
  Surface s(50, 30);
  s.canvas->FillAreaOrTile(TRect(10, 10, 40, 20), tile.get());
  s.Expect(
      TRect(10, 10, 40, 20), [](TColor) { return true; }, IsColour(kBack), "tiled area");
  // The fill starts at (10, 10) and must take tile pixel (10, 10) there, not (0, 0). At (31, 17)
  // it is tile pixel (15, 1), which is RGB(150, 10, 77).
  for (TPoint p : {TPoint(10, 10), TPoint(16, 16), TPoint(31, 17), TPoint(39, 19)})
    EXPECT_EQ(s.At(p.X, p.Y), RGB((p.X % 16) * 10, (p.Y % 16) * 10, 77)) << p.X << "," << p.Y;

  // Left of and above the origin the grid goes on: before, a strip of the rectangle
  // there stayed unpainted.
  Surface shifted(40, 40);
  // Logical -20 now falls on device 0, so the rectangle covers the whole bitmap while half of it
  // lies at negative coordinates.
  SetWindowOrgEx(shifted.canvas->Handle(), -20, -20, nullptr);
  shifted.canvas->FillAreaOrTile(TRect(-20, -20, 20, 20), tile.get());
  // The origin goes back to zero before reading, because pixels are read in logical coordinates
  // too.
  SetWindowOrgEx(shifted.canvas->Handle(), 0, 0, nullptr);
  // The 32 added keeps the left operand of % from being negative, as C++ would give a negative
  // remainder. Device x 3 is logical -17, and -17 + 32 = 15 is the tile column.
  for (TPoint p : {TPoint(0, 0), TPoint(3, 3), TPoint(19, 19), TPoint(39, 39)})
    EXPECT_EQ(shifted.At(p.X, p.Y), RGB(((p.X - 20 + 32) % 16) * 10, ((p.Y - 20 + 32) % 16) * 10, 77))
        << p.X << "," << p.Y;

  // A view's bordered area: bands in the border colour, the rest tiled.
  Surface b(50, 30);
  TcxViewParameters params;
  params.Bitmap = tile.get();
  params.Color = clWhite;
  // The band takes rows 0 and 1. The tiles below it still count from the canvas origin, so row 2
  // shows tile row 2, not row 0.
  b.canvas->FillBorderedArea(TRect(0, 0, 20, 20), params, TcxBorders{bTop}, clRed, 2);
  EXPECT_EQ(b.At(5, 1), ColorToRGB(clRed));
  EXPECT_EQ(b.At(5, 2), RGB(50, 20, 77));
  params.Bitmap = nullptr;
  b.canvas->FillBorderedArea(TRect(30, 0, 40, 10), params, TcxBorders{}, clRed, 2);
  EXPECT_EQ(b.At(30, 0), ColorToRGB(clWhite)) << "without a bitmap the view colour fills";
}

TEST(CanvasFill, InvertAreaInvertsOnlyTheRectangle) {
  Surface s(10, 10);
  s.canvas->InvertArea(TRect(2, 2, 5, 5));
  // Inverting flips all 24 colour bits, which turns 0x102030 into 0xEFDFCF.
  s.Expect(TRect(2, 2, 5, 5), IsColour(kBack ^ 0xFFFFFF), IsColour(kBack), "inverted");
  // The copy mode must be back at its normal value, or later copies on this canvas would be
  // inverted too.
  EXPECT_EQ(s.canvas->Canvas()->CopyMode(), cmSrcCopy);
}

// ---------------------------------------------------------------------------------
// Regions and clipping

TEST(Regions, CombineReplacesAddsSubtractsAndIntersects) {
  TOwned<TcxRegion> r(new TcxRegion(0, 0, 10, 10));
  EXPECT_FALSE(r->IsEmpty());
  // By default CombineWith frees its argument, so a region made in the call needs no owner of its
  // own.
  r->CombineWith(new TcxRegion(20, 20, 30, 30), roSet);
  TOwned<TcxRegion> expected(new TcxRegion(20, 20, 30, 30));
  EXPECT_TRUE(r->SameAs(expected.get())) << "code 0 replaces the content";
  r->CombineWith(new TcxRegion(20, 20, 30, 25), roSubtract);
  expected.reset(new TcxRegion(20, 25, 30, 30));
  EXPECT_TRUE(r->SameAs(expected.get())) << "code 2 subtracts";
  r->CombineWith(new TcxRegion(0, 0, 5, 5), roAdd);
  EXPECT_TRUE(PtInRegion(r->Handle(), 2, 2));
  // Cuts both parts: the small square lies wholly inside and stays, while (20, 25, 30, 30) shrinks
  // to (20, 25, 25, 28).
  r->CombineWith(new TcxRegion(0, 0, 25, 28), roIntersect);
  expected.reset(new TcxRegion(0, 0, 5, 5));
  expected->CombineWith(new TcxRegion(20, 25, 25, 28), roAdd);
  EXPECT_TRUE(r->SameAs(expected.get()));
  r->Offset(100, 0);
  EXPECT_TRUE(PtInRegion(r->Handle(), 102, 2));

  // The second region has coordinates but no width, so it is as empty as the first; emptiness
  // counts, not the numbers it was made from.
  TOwned<TcxRegion> e1(new TcxRegion), e2(new TcxRegion(5, 5, 5, 9));
  EXPECT_TRUE(e1->IsEmpty());
  EXPECT_TRUE(e1->SameAs(e2.get())) << "two empty regions are the same";
  EXPECT_FALSE(e1->SameAs(nullptr));
  // The argument survives when it is not to be freed.
  TOwned<TcxRegion> kept(new TcxRegion(1, 1, 2, 2));
  // The last argument leaves the region with its caller. It is needed here because kept owns the
  // region and would otherwise free it a second time.
  e1->CombineWith(kept.get(), roAdd, false);
  EXPECT_TRUE(e1->SameAs(kept.get()));
}

TEST(Clipping, ClipRegionsLimitWhatIsDrawn) {
  Surface s(40, 40);
  // The caller owns the region it gets, hence the TOwned.
  TOwned<TcxRegion> whole(s.canvas->GetClipRegion());
  RECT box;
  GetRgnBox(whole->Handle(), &box);
  EXPECT_EQ(box, TRect(0, 0, 107374182, 107374182)) << "no clip region: the whole plane";

  s.canvas->IntersectClip(TRect(5, 5, 30, 30));
  // What is left is a frame: 5 to 30 without the hole from 10 to 20. The three visibility checks
  // try the frame, the hole and the area outside.
  s.canvas->ExcludeFromClip(TRect(10, 10, 20, 20));
  EXPECT_TRUE(s.canvas->IsRectVisible(TRect(6, 6, 8, 8)));
  EXPECT_FALSE(s.canvas->IsRectVisible(TRect(12, 12, 18, 18)));
  EXPECT_FALSE(s.canvas->IsRectVisible(TRect(31, 31, 35, 35)));
  // Intersect with another region, given in logical coordinates.
  s.canvas->SetClipRegion(new TcxRegion(0, 0, 40, 15), roIntersect);
  s.canvas->SetBrushColor(clRed);
  // Fills the whole bitmap, so only the clip decides which pixels turn red.
  s.canvas->Canvas()->FillRect(TRect(0, 0, 40, 40));
  // Fetched before Unclip removes the clip, because it is put back further down.
  TOwned<TcxRegion> clip(s.canvas->GetClipRegion());
  s.Unclip();
  EXPECT_EQ(s.At(6, 6), ColorToRGB(clRed));
  EXPECT_EQ(s.At(12, 12), kBack) << "excluded";
  EXPECT_EQ(s.At(6, 20), kBack) << "outside the intersected region";
  EXPECT_EQ(s.At(2, 2), kBack);

  // Replace: the region alone clips from now on.
  s.canvas->SetClipRegion(clip.release(), roSet);
  // The second replacement must drop the first region entirely. (6, 6) belongs to that one and
  // would turn blue if the two were joined.
  s.canvas->SetClipRegion(new TcxRegion(0, 30, 10, 40), roSet);
  s.canvas->SetBrushColor(clBlue);
  s.canvas->Canvas()->FillRect(TRect(0, 0, 40, 40));
  s.Unclip();
  EXPECT_EQ(s.At(2, 35), ColorToRGB(clBlue));
  EXPECT_EQ(s.At(6, 6), ColorToRGB(clRed));
}

TEST(Clipping, CombiningOperationsShiftTheRegionByTheWindowOrigin) {
  Surface s(40, 40);
  SetWindowOrgEx(s.canvas->Handle(), 10, 0, nullptr);
  auto* region = new TcxRegion(10, 0, 20, 40);  // logical: device 0..10
  // With false the region survives the call, so its new position can be looked at; it is then
  // freed by hand.
  s.canvas->SetClipRegion(region, roIntersect, false);
  RECT box;
  GetRgnBox(region->Handle(), &box);
  EXPECT_EQ(box, TRect(0, 0, 10, 40)) << "the argument is moved into device coordinates in place";
  region->Free();
  s.canvas->SetBrushColor(clRed);
  // Logical 10 to 50 is device 0 to 40, the full width of the bitmap. Only the clip keeps the red
  // to the first 10 columns.
  s.canvas->Canvas()->FillRect(TRect(10, 0, 50, 40));
  SetWindowOrgEx(s.canvas->Handle(), 0, 0, nullptr);
  s.Unclip();
  EXPECT_EQ(s.At(5, 5), ColorToRGB(clRed));
  EXPECT_EQ(s.At(15, 5), kBack);
}

// ---------------------------------------------------------------------------------
// Rotation

TEST(Rotation, EachCodeAndMirrorMovesEveryPixelWhereItBelongs) {
  // Width and height differ, so a result with its sides not swapped, or swapped wrongly, is
  // noticed.
  const int w = 3, h = 2;
  // Gives each of the six pixels a colour of its own: red 40, 90 or 140 by column, green 40 or 130
  // by row.
  auto colour = [](int x, int y) { return static_cast<TColor>(RGB(40 + x * 50, 40 + y * 90, 9)); };
  // dx and dy tell where a source pixel ends up. For code 2 without mirror, source (0, 0) goes to
  // x = h - 1 - 0 = 1, y = 0, the top-right corner of the turned bitmap.
  struct Case {
    int code;
    bool mirror;
    int (*dx)(int x, int y, int w, int h);
    int (*dy)(int x, int y, int w, int h);
  };
  const Case cases[] = {
      {0, true, [](int x, int, int, int) { return x; }, [](int, int y, int, int h) { return h - 1 - y; }},
      {1, false, [](int, int y, int, int) { return y; }, [](int x, int, int w, int) { return w - 1 - x; }},
      {1, true, [](int, int y, int, int) { return y; }, [](int x, int, int, int) { return x; }},
      {2, false, [](int, int y, int, int h) { return h - 1 - y; }, [](int x, int, int, int) { return x; }},
      {2, true, [](int, int y, int, int h) { return h - 1 - y; }, [](int x, int, int w, int) { return w - 1 - x; }},
      {3, false, [](int x, int, int w, int) { return w - 1 - x; }, [](int, int y, int, int h) { return h - 1 - y; }},
      {3, true, [](int x, int, int w, int) { return w - 1 - x; }, [](int, int y, int, int) { return y; }},
  };
  for (const Case& c : cases) {
    // RotateBitmap changes the bitmap it is given, size included, so each case starts with a newly
    // painted one.
    TOwned<TBitmap> b(new TBitmap);
    b->SetSize(w, h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) b->Canvas()->SetPixels(x, y, colour(x, y));
    Surface s(4, 4);
    s.canvas->RotateBitmap(b.get(), c.code, c.mirror);
    // Codes 1 and 2 are quarter turns and swap width and height; 0 and 3 keep them.
    const bool turned = c.code == 1 || c.code == 2;
    ASSERT_EQ(b->Width(), turned ? h : w) << c.code;
    ASSERT_EQ(b->Height(), turned ? w : h) << c.code;
    // Walks the source pixels and looks each up at its target. As the six colours are distinct, a
    // pixel lost or doubled cannot pass.
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        EXPECT_EQ(b->Canvas()->Pixels(c.dx(x, y, w, h), c.dy(x, y, w, h)), colour(x, y))
            << "code " << c.code << " mirror " << c.mirror << " pixel " << x << "," << y;
  }
  // The edge case in words: a quarter turn of 3 by 2 gives 2 by 3, whose top-left pixel
  // is the source's top-right.
  TOwned<TBitmap> b(new TBitmap);
  b->SetSize(3, 2);
  b->Canvas()->SetPixels(2, 0, clRed);
  Surface s(4, 4);
  s.canvas->RotateBitmap(b.get(), 1);
  EXPECT_EQ(b->Canvas()->Pixels(0, 0), ColorToRGB(clRed));
  // Code 0 without mirror leaves the bitmap alone: the width is still the 2 of the turn before.
  s.canvas->RotateBitmap(b.get(), 0);  // nothing to do
  EXPECT_EQ(b->Width(), 2);
}

// ---------------------------------------------------------------------------------
// Text

TEST(CanvasText, MeasuresWithTheCanvasFont) {
  Surface s(10, 10);
  s.canvas->Font()->SetSize(20);
  const TSize big = s.canvas->GetTextSize("Wide text");
  EXPECT_EQ(big.cx, s.canvas->Canvas()->TextWidth("Wide text"));
  // The height comes from the font, not from the letters, so a lone x is as high as the longer
  // text.
  EXPECT_EQ(s.canvas->GetTextHeight("x"), big.cy);
  TOwned<TFont> small(new TFont);
  small->SetSize(8);
  // The large size was measured before this call, which leaves the small font on the canvas:
  // anything measured later would come out in size 8.
  EXPECT_LT(s.canvas->GetFontHeight(small.get()), big.cy);
  EXPECT_EQ(s.canvas->Font()->Size(), 8) << "GetFontHeight assigns the font";
}

TEST(CanvasText, ASingleLineWithoutPrefixFlagsPrintsAmpersandsAndAPrefixFlagHidesThem) {
  // White text without a background leaves the glyphs as the only pixels unlike kBack, so the ink
  // box is the text itself. Each call draws on a new surface, so no earlier text adds to the
  // width.
  auto inkWidth = [](TcxTextFlags flags) {
    Surface s(200, 40);
    s.canvas->Font()->SetColor(clWhite);
    s.canvas->Brush()->SetStyle(bsClear);
    s.canvas->DrawText("&W&W", TRect(0, 0, 200, 40), flags);
    return s.Ink().Width();
  };
  const int plain = inkWidth(tfSingleLine);                    // ExtTextOut: "&W&W"
  const int prefixed = inkWidth(tfSingleLine | tfShowPrefix);  // DrawText: "WW", one underlined
  EXPECT_GT(plain, prefixed);
  // One pixel of tolerance, as this text goes through the other output path than the plain one.
  EXPECT_NEAR(inkWidth(tfSingleLine | tfShowEndEllipsis), plain, 1) << "DrawText without prefix prints them too";
}

TEST(CanvasText, AlignsSingleLinesInTheRectangle) {
  // The three switches say which edge the ink is expected at; with none of them set it belongs to
  // the left or the top.
  const struct {
    TcxTextFlags flags;
    bool right, centre, bottom;
  } cases[] = {
      {tfSingleLine | tfAlignRight, true, false, false},
      {tfSingleLine | tfAlignHCenter | tfAlignVCenter, false, true, false},
      {tfSingleLine | tfAlignBottom, false, false, true},
      {tfAlignRight | tfAlignBottom, true, false, true},  // several lines: through DrawText
  };
  for (const auto& c : cases) {
    Surface s(200, 60);
    // The brush still has kBack from the constructor, so a background painted behind the letters
    // would not count as ink.
    s.canvas->Font()->SetColor(clWhite);
    s.canvas->Font()->SetSize(14);
    const TRect r(10, 5, 190, 55);
    s.canvas->DrawText("Mm", r, c.flags);
    const TRect ink = s.Ink();
    const TSize extent = s.canvas->GetTextSize("Mm");
    ASSERT_FALSE(IsRectEmpty(ink)) << c.flags;
    if (c.right) {
      // Glyphs do not fill their cells to the edge, so the ink may end a few pixels short of the
      // rectangle.
      EXPECT_NEAR(ink.Right, r.Right, 4) << c.flags;
    } else if (c.centre) {
      EXPECT_NEAR((ink.Left + ink.Right) / 2, (r.Left + r.Right) / 2, 3) << c.flags;
    } else {
      EXPECT_NEAR(ink.Left, r.Left, 3) << c.flags;
    }
    if (c.bottom) {
      // The ink may start no higher than one line above the bottom edge, which is where the last
      // line of the box begins.
      EXPECT_GE(ink.Top, r.Bottom - extent.cy) << c.flags;
    } else if (!c.centre) {
      EXPECT_LT(ink.Top, r.Top + extent.cy / 2) << c.flags;
    }
  }
}

TEST(CanvasText, DisabledTextIsAHighlightCopyOffsetByOneUnderAShadowCopy) {
  // A solid brush and a red font are states that drawing disabled text has to change, so the
  // checks after it can tell whether they were put back.
  auto setup = [](Surface& s) {
    s.canvas->Font()->SetSize(16);
    s.canvas->Brush()->SetColor(clBlack);
    s.canvas->Brush()->SetStyle(bsSolid);
    s.canvas->Font()->SetColor(clRed);
  };
  const TRect r(10, 10, 150, 50);
  Surface disabled(160, 60);
  setup(disabled);
  // The last argument, false, asks for the disabled look.
  disabled.canvas->DrawText("Tx", r, tfSingleLine, false);
  EXPECT_EQ(disabled.canvas->Brush()->Style(), bsSolid) << "brush style restored";
  EXPECT_EQ(disabled.canvas->Font()->Color(), clRed) << "font colour restored";

  // The same picture drawn by hand: the highlight copy one pixel right and down, then
  // the shadow copy, both without a background.
  Surface byHand(160, 60);
  setup(byHand);
  byHand.canvas->Brush()->SetStyle(bsClear);
  byHand.canvas->Font()->SetColor(clBtnHighlight);
  // Only left and top move by one; right and bottom stay. The highlight copy comes first so that
  // the shadow copy covers it where the two overlap.
  byHand.canvas->DrawText("Tx", TRect(r.Left + 1, r.Top + 1, r.Right, r.Bottom), tfSingleLine);
  byHand.canvas->Font()->SetColor(clBtnShadow);
  byHand.canvas->DrawText("Tx", r, tfSingleLine);
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 160; ++x) ASSERT_EQ(disabled.At(x, y), byHand.At(x, y)) << x << "," << y;
  // Two blank surfaces would be equal as well, so there must be some ink for the comparison to
  // mean anything.
  EXPECT_FALSE(IsRectEmpty(disabled.Ink()));
}

TEST(CanvasText, CalcTextBoundsMovesTheBlockWithinItsBox) {
  Surface s(10, 10);
  const TSize extent = s.canvas->GetTextSize("abc");
  TRect r(0, 0, 100, 50);
  // The rectangle goes in as the box and comes back as the text block inside it. For a text 18
  // wide, the left edge would be (100 - 18) / 2 = 41.
  s.canvas->CalcTextBounds("abc", r, tfSingleLine | tfAlignHCenter | tfAlignBottom);
  EXPECT_EQ(r.Width(), extent.cx);
  EXPECT_EQ(r.Left, (100 - extent.cx) / 2);
  EXPECT_EQ(r.Bottom, 50);
  // A new box, because the call above has overwritten the first one with its result.
  TRect v(0, 0, 100, 50);
  s.canvas->CalcTextBounds("abc", v, tfSingleLine | tfAlignRight | tfAlignVCenter);
  EXPECT_EQ(v.Right, 100);
  EXPECT_EQ(v.Top, (50 - extent.cy) / 2);
  s.canvas->DrawText("", TRect(0, 0, 10, 10), 0);  // empty text: nothing
  EXPECT_TRUE(IsRectEmpty(s.Ink()));
}

// ---------------------------------------------------------------------------------
// Blended system colours

class BlendedColours : public testsupport::THeadlessTest {
 protected:
  // Changes the colour for the whole desktop, not just this program, which is why TearDown has to
  // put it back.
  void SetFace(COLORREF face) {
    const int index = COLOR_BTNFACE;
    SetSysColors(1, &index, &face);
  }
  void TearDown() override {
    SetFace(savedFace_);
    THeadlessTest::TearDown();
  }
  // Read while the fixture is being constructed, before any test can call SetFace, so it holds the
  // user's own colour.
  COLORREF savedFace_ = GetSysColor(COLOR_BTNFACE);
};

TEST_F(BlendedColours, MixFaceHighlightAndWindowByPercentChannelByChannel) {
  SetFace(RGB(200, 100, 0));
  // Highlight and window colours are read from the system, since they differ between machines;
  // only the face is fixed by the test.
  const COLORREF hl = GetSysColor(COLOR_HIGHLIGHT), win = GetSysColor(COLOR_WINDOW);
  // Each share is rounded by itself and only the sum is clamped. Rounding the sum once instead
  // could differ by one. For the red channel the face gives 14 percent of 200, which is 28.
  auto channel = [](int face, int h, int w, int p1, int p2, int p3) {
    return std::clamp(MulDiv(face, p1, 100) + MulDiv(h, p2, 100) + MulDiv(w, p3, 100), 0, 255);
  };
  const TColor expected = RGB(channel(200, GetRValue(hl), GetRValue(win), 14, 44, 40),
                              channel(100, GetGValue(hl), GetGValue(win), 14, 44, 40),
                              channel(0, GetBValue(hl), GetBValue(win), 14, 44, 40));
  EXPECT_EQ(BlendSystemColors(14, 44, 40), expected);
  EXPECT_EQ(GetLightSelectionColor(), expected) << "the screen shows every colour";
  // 300 percent of 200 and of 100 are 600 and 300, both cut to 255; the blue channel stays 0.
  EXPECT_EQ(BlendSystemColors(300, 0, 0), RGB(255, 255, 0)) << "channels are clamped";
  EXPECT_EQ(BlendSystemColors(-100, 0, 0), RGB(0, 0, 0));

  SetFace(RGB(255, 255, 255));
  // The percentages alone would not lead here. With a white window and a highlight whose red is 0,
  // red would be -5 + 0 + 184 = 179, so the highlight is an answer of its own for this case.
  EXPECT_EQ(BlendSystemColors(-2, 30, 72), static_cast<TColor>(hl)) << "a white face gives the highlight";
  SetFace(RGB(0, 0, 0));
  // At the other extreme, a black face, the background colour has to come out as the plain
  // highlight too.
  EXPECT_EQ(GetLightBackgroundColor(), static_cast<TColor>(hl));
}

TEST_F(BlendedColours, AScreenCanvasDrawsOnTheScreenDeviceContext) {
  TOwned<TcxScreenCanvas> screen(new TcxScreenCanvas);
  EXPECT_NE(screen->Handle(), nullptr);
  // Measuring text needs a working device context with a font in it, so this checks more than the
  // handle being there.
  EXPECT_GT(screen->GetTextWidth("abc"), 0);
}

}  // namespace
