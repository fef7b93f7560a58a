// A white memory surface with a DC on it, and pixel helpers.
#pragma once

#include "platform/gdi/gdi.h"

#include <gtest/gtest.h>

class GdiTest : public ::testing::Test {
 protected:
  static constexpr int W = 64, H = 64;
  void SetUp() override {
    ResetSysColors();
    surf = CreateSurface(W, H);
    ClearSurface(surf, 0xFFFFFFFFu);
    dc = CreateSurfaceDC(surf, POINT(0, 0), nullptr);
  }
  void TearDown() override {
    DeleteSurfaceDC(dc);
    DestroySurface(surf);
  }
  // The surface's pixel, whatever the DC's clip and mapping.
  COLORREF Px(int x, int y) const { return ColorOfPixel(surf->Row(y)[x]); }
  // Smallest rectangle holding every pixel that differs from bg.
  RECT Ink(COLORREF bg = RGB(255, 255, 255)) const {
    RECT r(W, H, -1, -1);
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x)
        if (Px(x, y) != bg) {
          r.Left = std::min(r.Left, x);
          r.Top = std::min(r.Top, y);
          r.Right = std::max(r.Right, x + 1);
          r.Bottom = std::max(r.Bottom, y + 1);
        }
    return r;
  }
  int CountNot(COLORREF bg = RGB(255, 255, 255)) const {
    int n = 0;
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) n += Px(x, y) != bg;
    return n;
  }
  TSurface* surf = nullptr;
  HDC dc = nullptr;
};

constexpr COLORREF kBlack = RGB(0, 0, 0), kWhite = RGB(255, 255, 255), kRed = RGB(255, 0, 0), kBlue = RGB(0, 0, 255);
