// TCanvas on memory bitmaps: pen modes, brush styles, the font/pen/brush re-selection
// after a change, clipped text, locking, and drawing of other graphics.
#include "platform/vcl/graphics.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>

namespace {

class CanvasTest : public ::testing::Test {
 protected:
  static constexpr int W = 64, H = 64;
  void SetUp() override {
    ResetSysColors();
    bmp = new TBitmap();
    bmp->SetSize(W, H);
    c = bmp->Canvas();
  }
  void TearDown() override { bmp->Free(); }
  TColor Px(int x, int y) { return c->Pixels(x, y); }
  // Pixels of colour col inside r.
  int Count(TColor col, TRect r = TRect(0, 0, W, H)) {
    int n = 0;
    for (int y = r.Top; y < r.Bottom; ++y)
      for (int x = r.Left; x < r.Right; ++x) n += Px(x, y) == col;
    return n;
  }
  // Smallest rectangle of pixels that are not bg.
  TRect Ink(TColor bg, TRect r = TRect(0, 0, W, H)) {
    TRect ink(r.Right, r.Bottom, r.Left - 1, r.Top - 1);
    for (int y = r.Top; y < r.Bottom; ++y)
      for (int x = r.Left; x < r.Right; ++x)
        if (Px(x, y) != bg) {
          ink.Left = std::min(ink.Left, x);
          ink.Top = std::min(ink.Top, y);
          ink.Right = std::max(ink.Right, x + 1);
          ink.Bottom = std::max(ink.Bottom, y + 1);
        }
    return ink;
  }
  TBitmap* bmp = nullptr;
  TCanvas* c = nullptr;
};

TEST_F(CanvasTest, NewBitmapIsWhite) { EXPECT_EQ(Count(clWhite), W * H); }

TEST_F(CanvasTest, EveryPenModeCombinesPenAndDestination) {
  const uint32_t P = 0x3C9A5F, D = 0xA5C30F;
  struct Case {
    TPenMode mode;
    uint32_t (*expected)(uint32_t p, uint32_t d);
  };
  const Case cases[] = {
      {pmBlack, [](uint32_t, uint32_t) { return 0u; }},
      {pmWhite, [](uint32_t, uint32_t) { return 0xFFFFFFu; }},
      {pmNop, [](uint32_t, uint32_t d) { return d; }},
      {pmNot, [](uint32_t, uint32_t d) { return ~d; }},
      {pmCopy, [](uint32_t p, uint32_t) { return p; }},
      {pmNotCopy, [](uint32_t p, uint32_t) { return ~p; }},
      {pmMergePenNot, [](uint32_t p, uint32_t d) { return p | ~d; }},
      {pmMaskPenNot, [](uint32_t p, uint32_t d) { return p & ~d; }},
      {pmMergeNotPen, [](uint32_t p, uint32_t d) { return ~p | d; }},
      {pmMaskNotPen, [](uint32_t p, uint32_t d) { return ~p & d; }},
      {pmMerge, [](uint32_t p, uint32_t d) { return p | d; }},
      {pmNotMerge, [](uint32_t p, uint32_t d) { return ~(p | d); }},
      {pmMask, [](uint32_t p, uint32_t d) { return p & d; }},
      {pmNotMask, [](uint32_t p, uint32_t d) { return ~(p & d); }},
      {pmXor, [](uint32_t p, uint32_t d) { return p ^ d; }},
      {pmNotXor, [](uint32_t p, uint32_t d) { return ~(p ^ d); }},
  };
  c->Brush()->SetColor(static_cast<TColor>(D));
  c->FillRect(TRect(0, 0, W, H));
  c->Pen()->SetColor(static_cast<TColor>(P));
  // One canvas for all: each mode change must reach the DC before the next line.
  int y = 1;
  for (const Case& k : cases) {
    c->Pen()->SetMode(k.mode);
    c->MoveTo(2, y);
    c->LineTo(40, y);
    EXPECT_EQ(static_cast<uint32_t>(Px(10, y)), k.expected(P, D) & 0xFFFFFF)
        << GetEnumName(EnumInfo<TPenMode>(), k.mode);
    EXPECT_EQ(static_cast<uint32_t>(Px(10, y + 1)), D);
    y += 3;
  }
}

TEST_F(CanvasTest, BrushStylesFillRectangles) {
  const TRect r(8, 8, 40, 40);
  auto hatch = [&](int x, int y) { return Px(x, y) == clBlue; };
  auto fillWith = [&](TBrushStyle s) {
    c->Brush()->SetColor(clWhite);
    c->FillRect(TRect(0, 0, W, H));
    c->Brush()->SetColor(clBlue);
    c->Brush()->SetStyle(s);
    c->FillRect(r);
    c->Brush()->SetStyle(bsSolid);
  };
  auto rowsUniform = [&] {
    for (int y = r.Top; y < r.Bottom; ++y)
      for (int x = r.Left; x < r.Right; ++x)
        if (hatch(x, y) != hatch(r.Left, y)) return false;
    return true;
  };
  auto colsUniform = [&] {
    for (int x = r.Left; x < r.Right; ++x)
      for (int y = r.Top; y < r.Bottom; ++y)
        if (hatch(x, y) != hatch(x, r.Top)) return false;
    return true;
  };
  // Along a hatch line of slope dy/dx every pixel is hatched.
  auto diagonal = [&](int dx) {
    int lines = 0;
    for (int y = r.Top; y + 1 < r.Bottom; ++y)
      for (int x = r.Left + 1; x + 1 < r.Right; ++x)
        if (hatch(x, y)) {
          if (!hatch(x + dx, y + 1)) return false;
          ++lines;
        }
    return lines > 0;
  };

  fillWith(bsSolid);
  EXPECT_EQ(Count(clBlue, r), r.Width() * r.Height());
  fillWith(bsClear);
  EXPECT_EQ(Count(clBlue), 0);
  fillWith(bsHorizontal);
  EXPECT_TRUE(rowsUniform());
  EXPECT_FALSE(colsUniform());
  fillWith(bsVertical);
  EXPECT_TRUE(colsUniform());
  EXPECT_FALSE(rowsUniform());
  fillWith(bsFDiagonal);
  EXPECT_TRUE(diagonal(1));
  EXPECT_FALSE(diagonal(-1));
  fillWith(bsBDiagonal);
  EXPECT_TRUE(diagonal(-1));
  EXPECT_FALSE(diagonal(1));
  fillWith(bsCross);
  EXPECT_FALSE(rowsUniform());
  EXPECT_FALSE(colsUniform());
  EXPECT_GT(Count(clBlue, r), 2 * r.Width());
  fillWith(bsDiagCross);
  EXPECT_FALSE(diagonal(1));  // each line is crossed by one of the other direction
  EXPECT_GT(Count(clBlue, r), r.Width());
  // Hatches leave the background between their lines (the brush is not opaque) and
  // nothing outside the rectangle.
  EXPECT_GT(Count(clWhite, r), 0);
  EXPECT_EQ(Count(clWhite), W * H - Count(clBlue, r));
}

TEST_F(CanvasTest, ClearPenDrawsNothingAndDotsLeaveGaps) {
  c->Pen()->SetColor(clRed);
  c->Pen()->SetStyle(psClear);
  c->MoveTo(0, 5);
  c->LineTo(W, 5);
  EXPECT_EQ(Count(clRed), 0);
  c->Pen()->SetStyle(psDot);
  c->MoveTo(0, 5);
  c->LineTo(W, 5);
  int red = Count(clRed, TRect(0, 5, W, 6));
  EXPECT_GT(red, 0);
  EXPECT_LT(red, W);
  // The end point of a line is not drawn; the pen ends there.
  c->Pen()->SetStyle(psSolid);
  c->MoveTo(0, 10);
  c->LineTo(20, 10);
  EXPECT_EQ(Px(19, 10), clRed);
  EXPECT_EQ(Px(20, 10), clWhite);
  EXPECT_EQ(c->PenPos(), TPoint(20, 10));
}

TEST_F(CanvasTest, FontChangeBetweenTextOutsIsSelected) {
  c->Brush()->SetStyle(bsClear);
  c->Font()->SetHeight(-11);
  int small = c->TextHeight("W");
  c->TextOut(2, 2, "WWW");
  EXPECT_TRUE(c->State().Contains(csFontValid));
  TRect first = Ink(clWhite, TRect(0, 0, W, 31));

  c->Font()->SetHeight(-22);
  c->Font()->SetColor(clRed);
  // The change drops the font from the DC; the next call selects the new one.
  EXPECT_FALSE(c->State().Contains(csFontValid));
  int big = c->TextHeight("W");
  EXPECT_GT(big, small);
  c->TextOut(2, 32, "WWW");
  EXPECT_EQ(GetCurrentObject(c->Handle(), OBJ_FONT), c->Font()->Handle());
  TRect second = Ink(clWhite, TRect(0, 31, W, H));
  EXPECT_GT(second.Height(), first.Height());
  EXPECT_GT(Count(clRed, TRect(0, 31, W, H)), 0);
  EXPECT_EQ(Count(clRed, TRect(0, 0, W, 31)), 0);
  // TextOut leaves the pen at the end of the text.
  EXPECT_EQ(c->PenPos(), TPoint(2 + c->TextWidth("WWW"), 32));
}

TEST_F(CanvasTest, PenAndBrushChangesAreSelectedToo) {
  c->Pen()->SetColor(clRed);
  c->MoveTo(0, 1);
  c->LineTo(10, 1);
  c->Pen()->SetColor(clBlue);
  c->LineTo(20, 1);
  EXPECT_EQ(Px(5, 1), clRed);
  EXPECT_EQ(Px(15, 1), clBlue);
  c->Brush()->SetColor(clLime);
  c->FillRect(TRect(0, 10, 10, 20));
  c->Brush()->SetColor(clYellow);
  c->FillRect(TRect(10, 10, 20, 20));
  EXPECT_EQ(Px(5, 15), clLime);
  EXPECT_EQ(Px(15, 15), clYellow);
  // Refresh drops everything; drawing selects again.
  c->Refresh();
  EXPECT_TRUE((c->State() * TCanvasStates{csFontValid, csPenValid, csBrushValid}).Empty());
  c->FillRect(TRect(20, 10, 30, 20));
  EXPECT_EQ(Px(25, 15), clYellow);
}

TEST_F(CanvasTest, TextRectClipsAndFillsUnlessClear) {
  const TRect r(10, 10, 40, 30);
  const AnsiString text = "WWWWWWWWWWWW";
  ASSERT_GT(c->TextWidth(text), r.Width() + 10);
  c->Brush()->SetColor(clYellow);
  c->Font()->SetColor(clBlack);
  // The text starts left of the rectangle and runs past its right edge.
  c->TextRect(r, r.Left - 5, r.Top + 2, text);
  TRect ink = Ink(clWhite);
  EXPECT_EQ(ink, r);
  EXPECT_GT(Count(clYellow, r), 0);
  EXPECT_GT(Count(clBlack, r), 0);

  c->Brush()->SetColor(clWhite);
  c->FillRect(TRect(0, 0, W, H));
  c->Brush()->SetStyle(bsClear);
  c->TextRect(r, r.Left - 5, r.Top + 2, text);
  EXPECT_EQ(Count(clYellow), 0);
  ink = Ink(clWhite);
  EXPECT_GE(ink.Left, r.Left);
  EXPECT_LE(ink.Right, r.Right);
  EXPECT_GT(Count(clBlack, r), 0);
}

TEST_F(CanvasTest, ChineseTextIsMeasuredAndDrawn) {
  c->Font()->SetName("宋体");
  c->Font()->SetCharset(GB2312_CHARSET);
  TSize one = c->TextExtent("中");
  TSize two = c->TextExtent("中文");
  EXPECT_GT(one.cx, 0);
  EXPECT_EQ(two.cx, 2 * one.cx);
  c->TextOut(0, 0, "中文");
  EXPECT_GT(W * H - Count(clWhite), 0);
}

TEST(Canvas, LockCountsAndExcludesOtherThreads) {
  TCanvas* c = new TCanvas();
  EXPECT_EQ(c->LockCount(), 0);
  c->Lock();
  EXPECT_TRUE(c->TryLock());
  EXPECT_EQ(c->LockCount(), 2);
  bool other = true;
  std::thread([&] { other = c->TryLock(); }).join();
  EXPECT_FALSE(other);
  EXPECT_EQ(c->LockCount(), 2);
  c->Unlock();
  c->Unlock();
  EXPECT_EQ(c->LockCount(), 0);
  c->Unlock();  // unbalanced: ignored
  EXPECT_EQ(c->LockCount(), 0);
  std::thread([&] {
    other = c->TryLock();
    if (other) c->Unlock();
  }).join();
  EXPECT_TRUE(other);
  c->Free();
}

TEST(Canvas, WithoutHandleRefusesToDrawAndTakesForeignDC) {
  TCanvas* c = new TCanvas();
  EXPECT_THROW(c->FillRect(TRect(0, 0, 1, 1)), EInvalidOperation);
  try {
    c->TextWidth("x");
  } catch (const EInvalidOperation& e) {
    EXPECT_EQ(e.Message(), "Canvas does not allow drawing");
  }
  // A DC lent by someone else: the canvas draws with its objects and gives the DC back
  // with the stock objects selected.
  TSurface* s = CreateSurface(8, 8);
  ClearSurface(s, 0xFFFFFFFFu);
  HDC dc = CreateSurfaceDC(s, TPoint(0, 0), nullptr);
  c->SetHandle(dc);
  c->Brush()->SetColor(clRed);
  c->FillRect(TRect(0, 0, 4, 4));
  EXPECT_EQ(GetPixel(dc, 1, 1), static_cast<COLORREF>(clRed));
  EXPECT_EQ(GetCurrentObject(dc, OBJ_BRUSH), c->Brush()->Handle());
  c->SetHandle(nullptr);
  EXPECT_NE(GetCurrentObject(dc, OBJ_BRUSH), c->Brush()->Handle());
  EXPECT_NE(GetCurrentObject(dc, OBJ_BRUSH), nullptr);
  c->Free();
  DeleteSurfaceDC(dc);
  DestroySurface(s);
}

TEST_F(CanvasTest, ChangeEventsOfDrawing) {
  int changing = 0, changed = 0, bitmapChanged = 0;
  c->OnChanging = [&](TObject*) { ++changing; };
  c->OnChange = [&](TObject*) { ++changed; };
  bmp->OnChange = [&](TObject*) { ++bitmapChanged; };
  c->FillRect(TRect(0, 0, 4, 4));
  c->SetPixels(5, 5, clRed);
  EXPECT_EQ(changing, 2);
  EXPECT_EQ(changed, 2);
  EXPECT_EQ(bitmapChanged, 2);
  EXPECT_EQ(Px(5, 5), clRed);
  EXPECT_TRUE(bmp->Modified());
}

TEST_F(CanvasTest, DrawAndStretchDrawAnotherBitmap) {
  TBitmap* src = new TBitmap();
  src->SetSize(4, 4);
  src->Canvas()->Brush()->SetColor(clRed);
  src->Canvas()->FillRect(TRect(0, 0, 2, 4));
  c->Draw(10, 10, src);
  EXPECT_EQ(Ink(clWhite), TRect(10, 10, 12, 14));
  c->StretchDraw(TRect(20, 20, 28, 28), src);
  EXPECT_EQ(Count(clRed, TRect(20, 20, 28, 28)), 32);
  EXPECT_EQ(Px(24, 24), clWhite);
  // A monochrome bitmap draws its black in the font colour and white in the brush's.
  src->SetMonochrome(true);
  c->Font()->SetColor(clBlue);
  c->Brush()->SetColor(clYellow);
  c->Draw(40, 40, src);
  EXPECT_EQ(Px(40, 40), clBlue);
  EXPECT_EQ(Px(43, 40), clYellow);
  src->Free();
}

TEST_F(CanvasTest, CopyRectUsesCopyMode) {
  TBitmap* src = new TBitmap();
  src->SetSize(8, 8);
  src->Canvas()->Brush()->SetColor(clBlue);
  src->Canvas()->FillRect(TRect(0, 0, 8, 8));
  c->CopyRect(TRect(0, 0, 8, 8), src->Canvas(), TRect(0, 0, 8, 8));
  EXPECT_EQ(Px(3, 3), clBlue);
  c->SetCopyMode(cmSrcInvert);
  c->CopyRect(TRect(0, 0, 8, 8), src->Canvas(), TRect(0, 0, 8, 8));
  EXPECT_EQ(Px(3, 3), clBlack);
  src->Free();
}

TEST_F(CanvasTest, BrushCopyPaintsTheKeyColourWithTheBrush) {
  TBitmap* src = new TBitmap();
  src->SetSize(8, 8);
  src->Canvas()->Brush()->SetColor(clFuchsia);
  src->Canvas()->FillRect(TRect(0, 0, 8, 8));
  src->Canvas()->Brush()->SetColor(clNavy);
  src->Canvas()->FillRect(TRect(2, 2, 6, 6));
  c->Brush()->SetColor(clLime);
  c->BrushCopy(TRect(10, 10, 18, 18), src, TRect(0, 0, 8, 8), clFuchsia);
  EXPECT_EQ(Px(10, 10), clLime);
  EXPECT_EQ(Px(13, 13), clNavy);
  EXPECT_EQ(Count(clFuchsia), 0);
  EXPECT_EQ(Ink(clWhite), TRect(10, 10, 18, 18));
  src->Free();
}

TEST_F(CanvasTest, FloodFillSurfaceAndBorder) {
  c->Pen()->SetColor(clBlack);
  c->Brush()->SetStyle(bsClear);
  c->Rectangle(10, 10, 30, 30);
  c->Brush()->SetColor(clRed);
  c->FloodFill(20, 20, clBlack, fsBorder);
  EXPECT_EQ(Count(clRed), 18 * 18);
  EXPECT_EQ(Px(5, 5), clWhite);
  c->Brush()->SetColor(clLime);
  c->FloodFill(2, 2, clWhite, fsSurface);
  EXPECT_EQ(Count(clWhite), 0);
  EXPECT_EQ(Count(clRed), 18 * 18);
}

TEST_F(CanvasTest, ShapesUsePenAndBrush) {
  c->Pen()->SetColor(clBlack);
  c->Brush()->SetColor(clRed);
  c->Rectangle(0, 0, 10, 10);
  EXPECT_EQ(Px(0, 0), clBlack);
  EXPECT_EQ(Px(5, 5), clRed);
  EXPECT_EQ(Px(10, 10), clWhite);
  c->Ellipse(20, 0, 40, 20);
  EXPECT_EQ(Px(30, 10), clRed);
  EXPECT_EQ(Px(20, 0), clWhite);
  c->Chord(0, 20, 20, 40, 20, 30, 0, 30);  // the upper half
  EXPECT_EQ(Px(10, 25), clRed);
  EXPECT_EQ(Px(10, 36), clWhite);
  const std::vector<TPoint> tri{{40, 40}, {60, 40}, {40, 60}};
  c->Polygon(tri);
  EXPECT_EQ(Px(44, 44), clRed);
  EXPECT_EQ(Px(58, 58), clWhite);
  c->Pen()->SetColor(clBlue);
  c->PolyBezier({{30, 50}, {30, 50}, {38, 50}, {38, 50}});
  EXPECT_EQ(Px(30, 50), clBlue);
  EXPECT_EQ(Px(38, 50), clBlue);
  EXPECT_EQ(Px(34, 50), clBlue);
}

// What may come after a held drawing, in both tables below.
void SolidRedFill(TCanvas* c, const TRect& r) {
  c->Brush()->SetColor(clRed);
  c->FillRect(r);
}
void HatchedFill(TCanvas* c, const TRect& r) {
  c->Brush()->SetStyle(bsDiagCross);
  c->FillRect(r);
}
void LineThroughTheDC(TCanvas* c, const TRect& r) {
  HDC dc = c->Handle();
  MoveToEx(dc, r.Left, r.Top + 3, nullptr);
  LineTo(dc, r.Right, r.Top + 3);
}

// The first pixel (as "x,y") where two bitmaps of one size differ, or "" where none does.
std::string FirstDifference(TBitmap* a, TBitmap* b) {
  for (int y = 0; y < a->Height(); ++y)
    for (int x = 0; x < a->Width(); ++x)
      if (a->Canvas()->Pixels(x, y) != b->Canvas()->Pixels(x, y)) return std::to_string(x) + "," + std::to_string(y);
  return "";
}

// The first difference between two 64x48 bitmaps drawn by Draw(canvas, held): drawn at
// once (held false) and with drawings held back (held true), flushed at the end.
std::string HeldDrawingDiffers(const std::function<void(TCanvas* c, bool Held)>& Draw) {
  TBitmap* plain = new TBitmap();
  TBitmap* held = new TBitmap();
  for (TBitmap* b : {plain, held}) {
    b->SetSize(64, 48);
    Draw(b->Canvas(), b == held);
    b->Canvas()->FlushDeferredFill();
  }
  std::string first = FirstDifference(plain, held);
  plain->Free();
  held->Free();
  return first;
}

}  // namespace

// A held fill gives the pixels of the fill drawn at once, whatever is drawn next: covered
// whole by an opaque text (a cell's own painter, its glyphs clipped at the edge) or a
// solid fill, covered in part, drawn over by a clear brush or a clear text, by the DC
// itself, under a clip set through the DC, or nothing at all.
TEST(CanvasDeferredFill, GivesThePixelsOfTheFillDrawnAtOnce) {
  const TRect cell(10, 10, 50, 30);
  struct TCase {
    const char* Name;
    void (*Next)(TCanvas* c, const TRect& cell);
  };
  const TCase cases[] = {
      {"opaque text over the cell, clipped at its edge",
       [](TCanvas* c, const TRect& r) {
         c->Brush()->SetColor(clWindow);
         c->TextRect(r, r.Left + 2, r.Top + 2, "张三的电话 13912345678");
       }},
      {"opaque text over a wider rectangle",
       [](TCanvas* c, const TRect& r) { c->TextRect(TRect(0, 0, 60, 40), r.Left, r.Top, "Ab"); }},
      {"opaque text over part of the cell",
       [](TCanvas* c, const TRect& r) {
         c->TextRect(TRect(r.Left + 1, r.Top, r.Right, r.Bottom), r.Left, r.Top, "Ab");
       }},
      {"clear text over the cell",
       [](TCanvas* c, const TRect& r) {
         c->Brush()->SetStyle(bsClear);
         c->TextRect(r, r.Left, r.Top, "Ab");
       }},
      {"solid fill of another colour over the cell", SolidRedFill},
      {"clear fill over the cell",
       [](TCanvas* c, const TRect& r) {
         c->Brush()->SetStyle(bsClear);
         c->FillRect(r);
       }},
      {"hatched fill over the cell", HatchedFill},
      {"a line through the DC, then opaque text",
       [](TCanvas* c, const TRect& r) {
         LineThroughTheDC(c, r);
         c->TextRect(r, r.Left, r.Top, "Ab");
       }},
      {"a clip set through the DC, then opaque text",
       [](TCanvas* c, const TRect& r) {
         IntersectClipRect(c->Handle(), r.Left + 5, r.Top, r.Right, r.Bottom);
         c->TextRect(r, r.Left, r.Top, "Ab");
       }},
      {"nothing", [](TCanvas*, const TRect&) {}},
  };
  for (const TCase& k : cases) {
    EXPECT_EQ(HeldDrawingDiffers([&](TCanvas* c, bool held) {
                c->Font()->SetName("宋体");
                c->Font()->SetSize(9);
                c->Brush()->SetColor(clHighlight);
                if (held) c->DeferFillRect(cell);
                else c->FillRect(cell);
                k.Next(c, cell);
              }),
              "")
        << k.Name;
  }
}

// A held text gives the pixels of the text drawn at once, whatever is drawn next: painted
// over whole by an opaque text in another colour (a search's highlight), or by a solid
// fill, covered in part, drawn over by a clear text or a hatched fill, by the DC itself,
// after the font and brush changed, or nothing at all; a fill held before it keeps its
// place under it.
TEST(CanvasHeldText, GivesThePixelsOfTheTextDrawnAtOnce) {
  const TRect cell(10, 10, 50, 30);
  struct TCase {
    const char* Name;
    void (*Next)(TCanvas* c, const TRect& cell);
    bool Measured = false;  // the font measured with (and so selected) just before the text
  };
  const TCase cases[] = {
      {"the font's colour changed, then opaque text over the cell",
       [](TCanvas* c, const TRect& r) {
         c->Font()->SetColor(clBlue);
         c->TextRect(r, r.Left + 2, r.Top + 2, "13912345678");
       }},
      {"opaque text over part of the cell",
       [](TCanvas* c, const TRect& r) {
         c->TextRect(TRect(r.Left, r.Top, r.Right - 1, r.Bottom), r.Left, r.Top, "Ab");
       }},
      {"clear text over the cell",
       [](TCanvas* c, const TRect& r) {
         c->Brush()->SetStyle(bsClear);
         c->TextRect(r, r.Left, r.Top + 4, "Ab");
       }},
      {"solid fill of another colour over the cell", SolidRedFill},
      {"hatched fill over the cell", HatchedFill},
      {"a line through the DC", LineThroughTheDC},
      {"another font and brush, then clear text beside the cell",
       [](TCanvas* c, const TRect& r) {
         c->Font()->SetSize(14);
         c->Font()->SetStyle(TFontStyles{fsBold});
         c->Brush()->SetColor(clYellow);
         c->Brush()->SetStyle(bsClear);
         c->TextOut(r.Left, r.Bottom - 4, "Zz");
       }},
      {"measured, then nothing", [](TCanvas* c, const TRect&) { c->TextWidth("Ab"); }},
      {"clear text beside the cell in the same font",
       [](TCanvas* c, const TRect& r) {
         c->Brush()->SetStyle(bsClear);
         c->TextOut(r.Left, r.Bottom - 4, "Zz");
       },
       true},
      {"nothing", [](TCanvas*, const TRect&) {}},
  };
  for (const bool fillHeld : {false, true}) {
    for (const TCase& k : cases) {
      EXPECT_EQ(HeldDrawingDiffers([&](TCanvas* c, bool held) {
                  // Larger than the stock font the DC is left with between drawings.
                  c->Font()->SetName("宋体");
                  c->Font()->SetSize(12);
                  // The DC left with another text colour than the held text's.
                  c->Font()->SetColor(clRed);
                  c->TextOut(0, 40, "x");
                  c->Font()->SetColor(clWindowText);
                  c->Brush()->SetColor(clHighlight);
                  // A fill of a larger box, which the text leaves partly showing.
                  const TRect under(cell.Left - 4, cell.Top - 4, cell.Right + 4, cell.Bottom + 4);
                  if (fillHeld && held) c->DeferFillRect(under);
                  else c->FillRect(under);
                  c->Brush()->SetColor(clWindow);
                  if (k.Measured) c->TextWidth("x");
                  c->HoldTexts(held);
                  c->TextRect(cell, cell.Left + 2, cell.Top + 2, "张三的电话 13912345678");
                  c->HoldTexts(false);
                  k.Next(c, cell);
                }),
                "")
          << k.Name << (fillHeld ? ", a fill held under it" : "");
    }
  }
}
