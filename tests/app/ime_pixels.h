// What a composition looks like in pixels: its underline is the longest run of the text
// colour within one pixel row of the box; it is as wide as the composition's text.
#pragma once

#include "platform/core/types.h"
#include "platform/gdi/gdi.h"
#include "platform/win/winuser.h"

#include <functional>

namespace apptest {

struct TInkRun {
  int y = -1, x0 = 0, x1 = 0;
  int Width() const { return x1 - x0; }
};

// isInk(x, y) tells whether a pixel of the width x height area has the text colour.
inline TInkRun LongestInkRun(int width, int height, const std::function<bool(int, int)>& isInk) {
  TInkRun best;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width;) {
      int end = x;
      while (end < width && isInk(end, y)) ++end;
      if (end - x > best.Width()) best = TInkRun{y, x, end};
      x = end + 1;
    }
  return best;
}

// The width of a text in a window's font.
inline int TextWidthIn(HWND h, const AnsiString& text) {
  HDC dc = GetDC(h);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(h, WM_GETFONT, 0, 0)));
  SIZE size{};
  GetTextExtentPoint32A(dc, text.data(), static_cast<int>(text.size()), &size);
  SelectObject(dc, old);
  ReleaseDC(h, dc);
  return size.cx;
}

}  // namespace apptest
