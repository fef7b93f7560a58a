#include "xgrab.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

bool GrabXScreen(int x, int y, int w, int h, std::vector<uint32_t>& pixels) {
  Display* d = XOpenDisplay(nullptr);
  if (!d) return false;
  XSync(d, False);
  XImage* img = XGetImage(d, DefaultRootWindow(d), x, y, static_cast<unsigned>(w), static_cast<unsigned>(h),
                          AllPlanes, ZPixmap);
  if (!img) {
    XCloseDisplay(d);
    return false;
  }
  pixels.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i)
      pixels[static_cast<size_t>(j) * static_cast<size_t>(w) + static_cast<size_t>(i)] =
          0xFF000000u | static_cast<uint32_t>(XGetPixel(img, i, j) & 0xFFFFFF);
  XDestroyImage(img);
  XCloseDisplay(d);
  return true;
}
