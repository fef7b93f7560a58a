/*
 * Reads a pixel from the root window's surface by way of screen coordinates.
 */
#include "tests/support/pixels.h"

#include "platform/win/display.h"

namespace testsupport {

COLORREF WindowPixel(HWND w, int x, int y, bool window) {
  HWND top = GetAncestor(w, GA_ROOT);
  const TSurface* s = GetWindowSurface(top);
  POINT p{x, y};
  if (window) {
    RECT wr;
    GetWindowRect(w, &wr);
    p = POINT{wr.Left + x, wr.Top + y};
  } else {
    ClientToScreen(w, &p);
  }
  // The surface starts at this corner: screen x 130 with Left 100 is column 30.
  RECT r;
  GetWindowRect(top, &r);
  return ColorOfPixel(s->Row(p.Y - r.Top)[p.X - r.Left]);
}

}  // namespace testsupport
