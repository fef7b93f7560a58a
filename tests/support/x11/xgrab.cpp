/*
 * Acts on an X server as a user, a window manager or another client would, and reads back what it
 * shows. The functions share the connection of X() and give up with a false, zero or empty result
 * when there is none; those that change something end with XSync, so the server has processed the
 * request before they return. XWindowOf and XOldestUnreadMark go through SDL's own connection
 * instead, and each TXPropertyChanges opens one for itself, so its events mix with no others.
 */
#include "tests/support/x11/xgrab.h"
#include "tests/support/build_kind.h"

#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string_view>
#include <thread>

namespace {

// One connection for the whole run: the server keeps the order of what it sends.
Display* X() {
  // Opened at the first call. A failed open is remembered as well: later calls get the same null
  // and do not try again.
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
    // MapNotify reaches only clients that asked for it, so the mask is set as the window is
    // created, before it is mapped.
    a.event_mask = StructureNotifyMask;
    const Window probe = XCreateWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, CopyFromParent, InputOutput,
                                       CopyFromParent, CWEventMask, &a);
    XMapWindow(d, probe);
    XFlush(d);
    // A try lasts 300 ms at most and never runs past end: with 1000 ms left, tries stop at about
    // 300, 600, 900 and 1000 ms.
    const auto tryEnd = std::min(end, std::chrono::steady_clock::now() + std::chrono::milliseconds(300));
    XEvent e;
    bool mapped = false;
    // The event is looked for before the clock is read, so even a try whose time is already up
    // looks once.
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
  return GrabXArea(d, TXRect{x, y, w, h}, pixels);
}

bool XPointerTo(int x, int y) {
  Display* d = X();
  if (!d || !HasXTest(d)) return false;
  // The last argument of the XTEST calls is a delay in milliseconds; CurrentTime is 0, so the
  // event happens at once.
  XTestFakeMotionEvent(d, DefaultScreen(d), x, y, CurrentTime);
  XSync(d, False);
  return true;
}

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
  // A key code names a key, not a character: "A" finds the same key as "a", and Shift has to be
  // pressed by a call of its own. An unknown name ends as code 0.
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
  // SDL reads the version to learn which layout of the structure the caller was built with, so it
  // is filled in before the call.
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return 0;
  return info.info.x11.window;
}

uint64_t XOldestUnreadMark(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return 0;
  Display* d = info.info.x11.display;
  // XPeekEvent blocks on an empty queue, so the queue is checked first.
  if (XEventsQueued(d, QueuedAfterReading) == 0) return 0;
  XEvent e;
  XPeekEvent(d, &e);
  // The mark is a hash of the event's bytes, so it stays the same while that event is the oldest.
  // The lowest bit is set to keep 0 free for "none": a hash of 6 gives 7, and so does a hash of 7.
  return std::hash<std::string_view>{}(std::string_view(reinterpret_cast<const char*>(&e), sizeof e)) | 1;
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
    // A hidden popup stays among the root's children, so being self-placed is not enough; it must
    // be viewable too.
    if (a.map_state == IsViewable && a.override_redirect) found.push_back(TXRect{a.x, a.y, a.width, a.height});
  }
  if (children) XFree(children);
  return found;
}

bool XWindowManagerRunning(int ms) {
  Display* d = X();
  if (!d) return false;
  const Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False);
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(testsupport::Patience(ms));
  for (;;) {
    Atom type = 0;
    int format = 0;
    unsigned long n = 0, rest = 0;
    unsigned char* data = nullptr;
    // A missing property still returns Success, with type None and no items, so the type and the
    // count decide.
    const bool found = XGetWindowProperty(d, DefaultRootWindow(d), check, 0, 1, False, XA_WINDOW, &type, &format, &n,
                                          &rest, &data) == Success &&
                       type == XA_WINDOW && n == 1;
    if (data) XFree(data);
    // The same end is passed on: both waits together share the time the caller gave.
    if (found) return ManagerMapsWindows(d, end);
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

std::vector<std::string> XAtomsOf(unsigned long window, const char* property) {
  std::vector<std::string> names;
  Display* d = X();
  if (!d || !window) return names;
  Atom type = 0;
  int format = 0;
  unsigned long n = 0, rest = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(d, window, XInternAtom(d, property, False), 0, 64, False, XA_ATOM, &type, &format, &n, &rest,
                         &data) == Success &&
      data && format == 32) {
    // Xlib hands out format 32 items as longs, whatever their size on the wire, so data is read as
    // an array of Atom. At most 64 are fetched.
    for (unsigned long i = 0; i < n; ++i) {
      char* name = XGetAtomName(d, reinterpret_cast<Atom*>(data)[i]);
      if (name) names.push_back(name);
      XFree(name);
    }
  }
  if (data) XFree(data);
  return names;
}

void XFocusNowhere() {
  Display* d = X();
  if (!d) return;
  // With the focus at None the server discards key events until a focus is set again.
  XSetInputFocus(d, None, RevertToNone, CurrentTime);
  XSync(d, False);
}

bool XAskMaximize(unsigned long window) {
  Display* d = X();
  if (!d || !window) return false;
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = window;
  e.xclient.message_type = XInternAtom(d, "_NET_WM_STATE", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = 1;  // add
  e.xclient.data.l[1] = static_cast<long>(XInternAtom(d, "_NET_WM_STATE_MAXIMIZED_VERT", False));
  e.xclient.data.l[2] = static_cast<long>(XInternAtom(d, "_NET_WM_STATE_MAXIMIZED_HORZ", False));
  e.xclient.data.l[3] = 2;  // a pager or the user
  // Sent to the root with these masks, the message reaches the window manager, which listens
  // there. The true returned below means that it was asked, not that the window is maximised.
  XSendEvent(d, DefaultRootWindow(d), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
  XSync(d, False);
  return true;
}

unsigned long XCover(const TXRect& area, uint32_t rgb) {
  Display* d = X();
  if (!d) return 0;
  XSetWindowAttributes a{};
  // Set at creation, before the map, or a window manager could take the window over and place it
  // elsewhere.
  a.override_redirect = True;
  a.background_pixel = rgb;
  // The server refuses a width or height of 0, so area must have a positive size. It paints the
  // background itself; no drawing follows.
  const Window w = XCreateWindow(d, DefaultRootWindow(d), area.x, area.y, static_cast<unsigned>(area.w),
                                 static_cast<unsigned>(area.h), 0, CopyFromParent, InputOutput, CopyFromParent,
                                 CWOverrideRedirect | CWBackPixel, &a);
  XMapRaised(d, w);
  XSync(d, False);
  return w;
}

void XUncover(unsigned long window) {
  Display* d = X();
  if (!d || !window) return;
  XDestroyWindow(d, window);
  XSync(d, False);
}

bool XMoveTo(unsigned long window, int x, int y) {
  Display* d = X();
  if (!d || !window) return false;
  // A running window manager may receive this as a request and choose another position, so true
  // does not promise x, y.
  XMoveWindow(d, window, x, y);
  XSync(d, False);
  return true;
}

bool XTitleLabel(unsigned long client, int& x, int& y, int& w, int& h) {
  Display* d = X();
  if (!d || !client) return false;
  auto parentOf = [&](Window win) {
    Window root = 0, parent = 0, *kids = nullptr;
    unsigned n = 0;
    if (!XQueryTree(d, win, &root, &parent, &kids, &n)) return Window(0);
    if (kids) XFree(kids);
    // A direct child of the root has no frame around it and so no title bar to look for.
    return parent == root ? Window(0) : parent;
  };
  // The widest mapped child of a window as tall as a title bar or its label.
  auto widestChild = [&](Window win) {
    Window root = 0, parent = 0, *kids = nullptr, best = 0;
    unsigned n = 0;
    int bestWidth = 0;
    if (!XQueryTree(d, win, &root, &parent, &kids, &n)) return Window(0);
    for (unsigned i = 0; i < n; ++i) {
      XWindowAttributes a;
      // The height limit keeps the client itself out. In a frame with a 600x24 bar and a 600x400
      // client the bar is chosen; in the bar, a 480x16 label wins over 20x16 buttons. Of equal
      // widths the first stays.
      if (XGetWindowAttributes(d, kids[i], &a) && a.map_state == IsViewable && a.height >= 8 && a.height <= 40 &&
          a.width > bestWidth) {
        bestWidth = a.width;
        best = kids[i];
      }
    }
    if (kids) XFree(kids);
    return best;
  };
  // The client sits in the frame, which holds the title bar; the bar holds the label
  // beside its buttons.
  const Window frame = parentOf(client);
  const Window title = frame ? widestChild(frame) : 0;
  const Window label = title ? widestChild(title) : 0;
  if (!label) return false;
  XWindowAttributes a;
  Window child = 0;
  if (!XGetWindowAttributes(d, label, &a) ||
      !XTranslateCoordinates(d, label, DefaultRootWindow(d), 0, 0, &x, &y, &child))
    return false;
  w = a.width;
  h = a.height;
  return true;
}

TXPropertyChanges::TXPropertyChanges(unsigned long Window, const char* Property)
    : display_(XOpenDisplay(nullptr)), window_(Window) {
  auto* d = static_cast<Display*>(display_);
  if (!d) return;
  atom_ = XInternAtom(d, Property, False);
  // Event masks are kept per client, so this leaves what the window's owner listens for untouched.
  XSelectInput(d, window_, PropertyChangeMask);
  // Selected before anything the caller does next: the server counts from here.
  XSync(d, False);
}

TXPropertyChanges::~TXPropertyChanges() {
  if (display_) XCloseDisplay(static_cast<Display*>(display_));
}

int TXPropertyChanges::Count() {
  auto* d = static_cast<Display*>(display_);
  if (!d) return count_;
  // The round trip brings in the events the server sent before its reply; the loop then drains
  // them without blocking.
  XSync(d, False);
  while (XPending(d)) {
    XEvent e;
    XNextEvent(d, &e);
    // Deletions are left out, while a write of the same value counts. The total grows from call to
    // call.
    if (e.type == PropertyNotify && e.xproperty.window == window_ && e.xproperty.atom == atom_ &&
        e.xproperty.state == PropertyNewValue)
      ++count_;
  }
  return count_;
}
