/*
 * Reads and drives the X server for the tests: it copies screen pixels, fakes pointer and key
 * input through the XTest extension, and asks about focus, popups and the window manager. Apart
 * from XWindowOf, which asks SDL, the public functions share the connection that X() opens on
 * first use and give false, 0 or an empty list without one. Faked input ends in XSync, so the
 * server has handled it on return, but the program under test has yet to read the resulting events
 * from its own connection.
 */
#include "xgrab.h"

#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace {

// One connection for the whole run: the server keeps the order of what it sends.
Display* X() {
  // Set once, so a failed open is kept too: later calls return null again without a retry.
  static Display* d = XOpenDisplay(nullptr);
  return d;
}

bool HasXTest(Display* d) {
  int event, error, major, minor;
  return XTestQueryExtension(d, &event, &error, &major, &minor);
}

// A window manager that has announced itself may still be starting, and a window mapped
// meanwhile may never be shown (SDL would wait for that without end). Ready once it has
// shown a window of ours; each try gets a fresh window.
bool ManagerMapsWindows(Display* d, std::chrono::steady_clock::time_point end) {
  for (;;) {
    XSetWindowAttributes a{};
    a.event_mask = StructureNotifyMask;
    // Override-redirect stays unset, so a running manager gets the mapping as a request and
    // MapNotify comes only once it grants it.
    const Window probe = XCreateWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, CopyFromParent, InputOutput,
                                       CopyFromParent, CWEventMask, &a);
    XMapWindow(d, probe);
    XFlush(d);
    // A try lasts about 300 ms, or less when the overall end is nearer: with 120 ms left it stops
    // after 120.
    const auto tryEnd = std::min(end, std::chrono::steady_clock::now() + std::chrono::milliseconds(300));
    XEvent e;
    bool mapped = false;
    while (!(mapped = XCheckTypedWindowEvent(d, probe, MapNotify, &e)) && std::chrono::steady_clock::now() < tryEnd)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    XDestroyWindow(d, probe);
    XSync(d, False);
    if (mapped || std::chrono::steady_clock::now() >= end) return mapped;
  }
}

}  // namespace

bool GrabXScreen(int x, int y, int w, int h, std::vector<uint32_t>& pixels) {
  Display* d = X();
  if (!d) return false;
  XSync(d, False);
  // The rectangle must lie inside the root window, or the server answers with a BadMatch error.
  XImage* img = XGetImage(d, DefaultRootWindow(d), x, y, static_cast<unsigned>(w), static_cast<unsigned>(h),
                          AllPlanes, ZPixmap);
  if (!img) return false;
  pixels.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
  // Alpha is forced to FF, so a pixel value 0x123456 is stored as 0xFF123456; pixel (i, j) goes to
  // j * w + i.
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i)
      pixels[static_cast<size_t>(j) * static_cast<size_t>(w) + static_cast<size_t>(i)] =
          0xFF000000u | static_cast<uint32_t>(XGetPixel(img, i, j) & 0xFFFFFF);
  XDestroyImage(img);
  return true;
}

bool XPointerTo(int x, int y) {
  Display* d = X();
  if (!d || !HasXTest(d)) return false;
  XTestFakeMotionEvent(d, DefaultScreen(d), x, y, CurrentTime);
  XSync(d, False);
  return true;
}

// Press and release are separate calls: without the second the server keeps the button down.
bool XButton(int button, bool down) {
  Display* d = X();
  if (!d || !HasXTest(d)) return false;
  XTestFakeButtonEvent(d, static_cast<unsigned>(button), down ? True : False, CurrentTime);
  XSync(d, False);
  return true;
}

bool XKey(const char* keysym, bool down) {
  Display* d = X();
  if (!d || !HasXTest(d)) return false;
  // A key, not a character, is faked: "A" and "a" give the same key code, so the caller must hold
  // Shift itself.
  const KeyCode code = XKeysymToKeycode(d, XStringToKeysym(keysym));
  if (!code) return false;
  XTestFakeKeyEvent(d, code, down ? True : False, CurrentTime);
  XSync(d, False);
  return true;
}

unsigned long XFocusWindow() {
  Display* d = X();
  if (!d) return 0;
  Window w = 0;
  int revert = 0;
  XGetInputFocus(d, &w, &revert);
  return w;
}

unsigned long XWindowOf(SDL_Window* window) {
  SDL_SysWMinfo info;
  // SDL reads the version before filling the struct and refuses one left unset.
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return 0;
  return info.info.x11.window;
}

std::vector<TXRect> XForeignPopups(const std::vector<unsigned long>& ours) {
  std::vector<TXRect> found;
  Display* d = X();
  if (!d) return found;
  Window root = 0, parent = 0, *children = nullptr;
  unsigned n = 0;
  if (!XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &n)) return found;
  for (unsigned i = 0; i < n; ++i) {
    XWindowAttributes a;
    if (std::find(ours.begin(), ours.end(), children[i]) != ours.end() || !XGetWindowAttributes(d, children[i], &a))
      continue;
    // Direct children of the root have their position relative to it, so x and y are screen
    // coordinates.
    if (a.map_state == IsViewable && a.override_redirect) found.push_back(TXRect{a.x, a.y, a.width, a.height});
  }
  if (children) XFree(children);
  return found;
}

bool XWindowManagerRunning(int ms) {
  Display* d = X();
  if (!d) return false;
  const Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False);
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    Atom type = 0;
    int format = 0;
    unsigned long n = 0, rest = 0;
    unsigned char* data = nullptr;
    // A missing property also returns Success, with type None, hence the tests of type and count.
    const bool found = XGetWindowProperty(d, DefaultRootWindow(d), check, 0, 1, False, XA_WINDOW, &type, &format, &n,
                                          &rest, &data) == Success &&
                       type == XA_WINDOW && n == 1;
    if (data) XFree(data);
    // The end is shared: if the property appears after 4 of 10 seconds, 6 remain for the probing.
    if (found) return ManagerMapsWindows(d, end);
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}
