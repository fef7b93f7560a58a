// The composed screen of the headless back end, read once.
#pragma once

#include "platform/vcl/controls.h"
#include "platform/vcl/graphics.h"

#include <algorithm>
#include <functional>

struct TSurface;

namespace testsupport {

// Pixels in screen coordinates as TColor (0x00BBGGRR), and ink tests for anti-aliased
// text.
struct TScreenShot {
  TScreenShot();
  TColor At(int x, int y) const;
  // Brightness 0 to 255.
  int Luma(int x, int y) const;
  bool Dark(int x, int y, int below = 0x80) const { return Luma(x, y) < below; }
  bool Light(int x, int y, int above = 0xC0) const { return Luma(x, y) > above; }
  // The pixels of r, row by row.
  std::vector<TColor> Pixels(const TRect& r) const;
  // Pixels in r darker than mid grey.
  int DarkCount(const TRect& r, int below = 0x60) const;

  // The bounding box of the pixels in r that pass the test (empty when none).
  template <class F>
  TRect InkBox(const TRect& r, F ink) const {
    TRect box(r.Right, r.Bottom, r.Left, r.Top);
    for (int y = r.Top; y < r.Bottom; ++y)
      for (int x = r.Left; x < r.Right; ++x)
        if (ink(x, y)) {
          box.Left = std::min(box.Left, x);
          box.Top = std::min(box.Top, y);
          box.Right = std::max(box.Right, x + 1);
          box.Bottom = std::max(box.Bottom, y + 1);
        }
    if (box.Left >= box.Right) return TRect();
    return box;
  }
  // The rightmost column of r holding a pixel that passes the test; -1 for none.
  template <class F>
  int RightmostInk(const TRect& r, F ink) const {
    for (int x = r.Right - 1; x >= r.Left; --x)
      for (int y = r.Top; y < r.Bottom; ++y)
        if (ink(x, y)) return x;
    return -1;
  }

 private:
  const TSurface* s_;
  int vx_, vy_;
};

// The screen rectangle of a control (its window's, frame included, once it has one).
TRect ScreenRect(TControl* c);

// The screen once Ready holds for it, messages pumped meanwhile; the last one taken when
// two seconds passed.
TScreenShot ShotWhen(const std::function<bool(const TScreenShot&)>& Ready);

}  // namespace testsupport
