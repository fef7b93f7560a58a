#include "bench/xowner.h"

#include <X11/Xlib.h>

unsigned long ClipboardOwner(const char* Selection) {
  Display* d = XOpenDisplay(nullptr);
  if (!d) return 0;
  const Window owner = XGetSelectionOwner(d, XInternAtom(d, Selection, False));
  XCloseDisplay(d);
  return owner;
}
