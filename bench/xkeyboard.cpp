/*
 * Drives the X server over one private connection. Focus and pointer position are read with Xlib
 * round trips, while keys, motion and clicks are injected through XTEST. The queries need just an
 * open display; the injecting methods need ready_, which the constructor sets once. Injected
 * requests are flushed but not waited for, so a caller that depends on a motion having happened
 * asks PointerAt before going on.
 */
#include "bench/xkeyboard.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

TXKeyboard::TXKeyboard() : display_(XOpenDisplay(nullptr)) {
  int event = 0, error = 0, major = 0, minor = 0;
  ready_ = display_ && XTestQueryExtension(static_cast<::Display*>(display_), &event, &error, &major, &minor);
}

TXKeyboard::~TXKeyboard() {
  if (display_) XCloseDisplay(static_cast<::Display*>(display_));
}

bool TXKeyboard::FocusAt(int X, int Y) {
  auto* d = static_cast<::Display*>(display_);
  if (!d) return false;
  const Window root = DefaultRootWindow(d);
  Window top = 0, focus = 0;
  int x = 0, y = 0, revert = 0;
  if (!XTranslateCoordinates(d, root, root, X, Y, &x, &y, &top) || !top) return false;
  XGetInputFocus(d, &focus, &revert);
  // None and PointerRoot are special values, not windows; handing one to XQueryTree below would
  // raise an X error.
  if (focus == None || focus == PointerRoot) return false;
  // The focus may be in a window inside the top-level one.
  for (Window w = focus; w && w != root;) {
    if (w == top) return true;
    Window r = 0, parent = 0, *children = nullptr;
    unsigned n = 0;
    if (!XQueryTree(d, w, &r, &parent, &children, &n)) return false;
    if (children) XFree(children);
    w = parent;
  }
  return false;
}

bool TXKeyboard::Type(const char* Keysym, const char* Modifier) {
  auto* d = static_cast<::Display*>(display_);
  if (!ready_) return false;
  const KeyCode code = XKeysymToKeycode(d, XStringToKeysym(Keysym));
  const KeyCode held = Modifier ? XKeysymToKeycode(d, XStringToKeysym(Modifier)) : 0;
  // A keysym without a key gives keycode 0. Both codes are checked before anything is sent, so a
  // failure never leaves the modifier pressed.
  if (!code || (Modifier && !held)) return false;
  if (held) XTestFakeKeyEvent(d, held, True, CurrentTime);
  XTestFakeKeyEvent(d, code, True, CurrentTime);
  XTestFakeKeyEvent(d, code, False, CurrentTime);
  if (held) XTestFakeKeyEvent(d, held, False, CurrentTime);
  XFlush(d);
  return true;
}

bool TXKeyboard::MoveTo(int X, int Y) {
  auto* d = static_cast<::Display*>(display_);
  if (!ready_) return false;
  // Screen -1 stands for the screen the pointer is already on.
  XTestFakeMotionEvent(d, -1, X, Y, CurrentTime);
  XFlush(d);
  return true;
}

bool TXKeyboard::PointerAt(int X, int Y) {
  auto* d = static_cast<::Display*>(display_);
  if (!d) return false;
  Window root = 0, child = 0;
  int x = 0, y = 0, wx = 0, wy = 0;
  unsigned mask = 0;
  return XQueryPointer(d, DefaultRootWindow(d), &root, &child, &x, &y, &wx, &wy, &mask) && x == X && y == Y;
}

bool TXKeyboard::Click() {
  auto* d = static_cast<::Display*>(display_);
  if (!ready_) return false;
  XTestFakeButtonEvent(d, Button1, True, CurrentTime);
  XTestFakeButtonEvent(d, Button1, False, CurrentTime);
  XFlush(d);
  return true;
}
