// Painters drawn into bitmaps under system colours that differ from each other, so that
// each pixel says which role drew it.
#pragma once

#include "cx/base/cxLookAndFeelPainters.h"
#include "platform/core/owned.h"
#include "platform/core/units.h"
#include "tests/support/gui/headless.h"
#include "tests/support/pixels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace painters {

constexpr TColor kBack = 0x00102030;

class Painted : public testsupport::THeadlessTest {
 protected:
  void SetUp() override {
    THeadlessTest::SetUp();
    static const std::pair<int, COLORREF> kPalette[] = {
        {COLOR_BTNFACE, RGB(192, 192, 190)},       {COLOR_BTNSHADOW, RGB(128, 128, 126)},
        {COLOR_BTNHIGHLIGHT, RGB(250, 250, 248)},  {COLOR_3DDKSHADOW, RGB(40, 40, 38)},
        {COLOR_3DLIGHT, RGB(224, 224, 222)},       {COLOR_BTNTEXT, RGB(10, 0, 0)},
        {COLOR_WINDOW, RGB(255, 255, 255)},        {COLOR_WINDOWTEXT, RGB(0, 0, 10)},
        {COLOR_WINDOWFRAME, RGB(0, 10, 0)},        {COLOR_HIGHLIGHT, RGB(10, 36, 106)},
        {COLOR_HIGHLIGHTTEXT, RGB(254, 255, 255)}, {COLOR_GRAYTEXT, RGB(120, 120, 118)},
    };
    for (const auto& [index, colour] : kPalette) SetSysColors(1, &index, &colour);
  }
  void TearDown() override {
    ResetSysColors();
    THeadlessTest::TearDown();
  }
};

// With the program's units started: the root look and feel with the palette listener and
// the Office 2003 colours, the theme layer, the painters' resources.
class PaintedStarted : public Painted {
 protected:
  void Start(bool AThemes = false) {
    SetThemesEnabled(AThemes);
    StartRegisteredUnits();
    started_ = true;
  }
  void TearDown() override {
    if (started_) FinishRegisteredUnits();
    SetThemesEnabled(false);
    Painted::TearDown();
  }

 private:
  bool started_ = false;
};

// A bitmap in kBack and a library canvas on it.
struct Board {
  TOwned<TBitmap> bitmap{new TBitmap};
  TOwned<TcxCanvas> canvas;
  Board(int w, int h) {
    bitmap->SetSize(w, h);
    bitmap->Canvas()->Brush()->SetColor(kBack);
    bitmap->Canvas()->FillRect(TRect(0, 0, w, h));
    canvas.reset(new TcxCanvas(bitmap->Canvas()));
  }
  TcxCanvas* operator->() const { return canvas.get(); }
  TcxCanvas* get() const { return canvas.get(); }
  TColor At(int x, int y) const { return bitmap->Canvas()->Pixels(x, y); }
  bool Is(int x, int y, TColor c) const { return At(x, y) == ColorToRGB(c); }
  template <class F>
  bool Any(const TRect& r, F test) const {
    for (int y = r.Top; y < r.Bottom; ++y)
      for (int x = r.Left; x < r.Right; ++x)
        if (test(At(x, y))) return true;
    return false;
  }
  // The box of the pixels of colour c inside r (empty when none).
  TRect BoxOf(TColor c, TRect r = TRect(0, 0, 1 << 16, 1 << 16)) const {
    r = TRect(std::max(r.Left, 0), std::max(r.Top, 0), std::min(r.Right, bitmap->Width()),
              std::min(r.Bottom, bitmap->Height()));
    TRect box(r.Right, r.Bottom, r.Left, r.Top);
    for (int y = r.Top; y < r.Bottom; ++y)
      for (int x = r.Left; x < r.Right; ++x)
        if (Is(x, y, c))
          box = TRect(std::min(box.Left, x), std::min(box.Top, y), std::max(box.Right, x + 1),
                      std::max(box.Bottom, y + 1));
    return box.Left < box.Right ? box : TRect();
  }
};

// Edges from the outside in, then the face, as the Part's edge notation writes them.
struct Rings {
  std::vector<std::pair<TColor, TColor>> edges;
  TColor face;
};

// Each ring of r in its colours (left and top, then right and bottom, the later sides
// over the corners), then the face in the corners inside them.
inline void ExpectRings(const Board& b, TRect r, const Rings& rings) {
  const int midX = (r.Left + r.Right) / 2, midY = (r.Top + r.Bottom) / 2;
  for (size_t i = 0; i < rings.edges.size(); ++i) {
    const auto [lt, rb] = rings.edges[i];
    SCOPED_TRACE(testing::Message() << "ring " << i);
    EXPECT_TRUE(b.Is(r.Left, midY, lt)) << std::hex << b.At(r.Left, midY);
    EXPECT_TRUE(b.Is(midX, r.Top, lt)) << std::hex << b.At(midX, r.Top);
    EXPECT_TRUE(b.Is(r.Left, r.Top, lt)) << std::hex << b.At(r.Left, r.Top);
    EXPECT_TRUE(b.Is(r.Right - 1, midY, rb)) << std::hex << b.At(r.Right - 1, midY);
    EXPECT_TRUE(b.Is(midX, r.Bottom - 1, rb)) << std::hex << b.At(midX, r.Bottom - 1);
    EXPECT_TRUE(b.Is(r.Right - 1, r.Top, rb)) << std::hex << b.At(r.Right - 1, r.Top);
    EXPECT_TRUE(b.Is(r.Left, r.Bottom - 1, rb)) << std::hex << b.At(r.Left, r.Bottom - 1);
    InflateRect(r, -1, -1);
  }
  EXPECT_TRUE(b.Is(r.Left, r.Top, rings.face)) << "face " << std::hex << b.At(r.Left, r.Top);
  EXPECT_TRUE(b.Is(r.Right - 1, r.Bottom - 1, rings.face)) << "face " << std::hex << b.At(r.Right - 1, r.Bottom - 1);
}

inline TRect ShrunkBy(TRect r, size_t n) {
  InflateRect(r, -static_cast<int>(n), -static_cast<int>(n));
  return r;
}

inline const TcxCustomLookAndFeelPainterClass kStd = TcxStandardLookAndFeelPainter::Class(),
                                              kFlat = TcxFlatLookAndFeelPainter::Class(),
                                              kUltra = TcxUltraFlatLookAndFeelPainter::Class(),
                                              kBase = TcxCustomLookAndFeelPainter::Class();

inline const char* const kStateNames[] = {"default", "normal", "hot", "pressed", "disabled"};

struct Pixel {
  int x, y;
  TColor colour;
};

inline void ExpectPixels(const Board& b, const std::vector<Pixel>& pixels) {
  for (const Pixel& p : pixels)
    EXPECT_TRUE(b.Is(p.x, p.y, p.colour)) << p.x << "," << p.y << ": " << std::hex << b.At(p.x, p.y);
}

}  // namespace painters
