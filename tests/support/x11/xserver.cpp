/*
 * Inspects and drives a display over a plain Xlib connection: it lists the viewable children of
 * the root window and sends key and pointer input through XTEST. Titled searches a fresh list from
 * Windows, and TapText goes through Tap. The input calls end with XSync, so the server has handled
 * the input on return, though the program receiving it may not have.
 */
#include "tests/support/x11/xserver.h"

#include "platform/host/x11_errors.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace {

bool IgnoreError(void*, const TX11Error&) { return true; }

// Reads at most 1024 units of 32 bits, that is 4096 bytes. A missing property, or one of another
// type, gives an empty title.
std::string TitleOf(Display* d, Window w) {
  Atom type = 0;
  int format = 0;
  unsigned long n = 0, rest = 0;
  unsigned char* data = nullptr;
  std::string title;
  if (XGetWindowProperty(d, w, XInternAtom(d, "_NET_WM_NAME", False), 0, 1024, False,
                         XInternAtom(d, "UTF8_STRING", False), &type, &format, &n, &rest, &data) == Success &&
      data && format == 8)
    title.assign(reinterpret_cast<const char*>(data), n);
  if (data) XFree(data);
  return title;
}

}  // namespace

TXClient::TXClient(const std::string& Name) { display_ = XOpenDisplay(Name.c_str()); }

TXClient::~TXClient() { Close(); }

void TXClient::Close() {
  if (display_) XCloseDisplay(static_cast<Display*>(display_));
  display_ = nullptr;
}

std::vector<TXTopWindow> TXClient::Windows() {
  std::vector<TXTopWindow> found;
  auto* d = static_cast<Display*>(display_);
  if (!d) return found;
  Window root = 0, parent = 0, *children = nullptr;
  unsigned n = 0;
  // The program's windows come and go meanwhile: one gone is no window of the list.
  XSync(d, False);
  // The sync above delivers the errors of earlier requests before this route exists; the one at
  // the end delivers those of the listing while it still does.
  TX11ErrorRoute ignored(d, IgnoreError);
  if (XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &n)) {
    for (unsigned i = 0; i < n; ++i) {
      XWindowAttributes a;
      if (!XGetWindowAttributes(d, children[i], &a) || a.map_state != IsViewable) continue;
      found.push_back(TXTopWindow{children[i], TitleOf(d, children[i]), TXRect{a.x, a.y, a.width, a.height},
                                  a.override_redirect != 0});
    }
  }
  if (children) XFree(children);
  XSync(d, False);
  return found;
}

unsigned long TXClient::Titled(const std::string& Title, TXRect* Where) {
  // XQueryTree lists from the bottom of the stack up, so among equal titles the lowest window is
  // returned.
  for (const TXTopWindow& w : Windows())
    if (!w.Popup && w.Title == Title) {
      if (Where) *Where = w.Where;
      return w.Window;
    }
  return 0;
}

unsigned long TXClient::Focus() {
  auto* d = static_cast<Display*>(display_);
  if (!d) return 0;
  Window w = 0;
  int revert = 0;
  XGetInputFocus(d, &w, &revert);
  // This can also be None or PointerRoot, which name no particular window.
  return w;
}

void TXClient::Tap(const char* Keysym, const char* Modifier) {
  auto* d = static_cast<Display*>(display_);
  if (!d) return;
  const KeyCode held = Modifier ? XKeysymToKeycode(d, XStringToKeysym(Modifier)) : 0;
  const KeyCode code = XKeysymToKeycode(d, XStringToKeysym(Keysym));
  // Keycode 0 means the keyboard has no such key: nothing is sent, whereas an unknown modifier is
  // merely left out.
  if (!code) return;
  if (held) XTestFakeKeyEvent(d, held, True, CurrentTime);
  XTestFakeKeyEvent(d, code, True, CurrentTime);
  XTestFakeKeyEvent(d, code, False, CurrentTime);
  if (held) XTestFakeKeyEvent(d, held, False, CurrentTime);
  XSync(d, False);
}

void TXClient::TapText(const std::string& Ascii) {
  for (const char c : Ascii) {
    // Letters and digits are their own keysym names; the full stop is not.
    if (c == '.') Tap("period");
    else Tap(std::string(1, c).c_str());
  }
}

void TXClient::Click(int X, int Y, int Button) {
  auto* d = static_cast<Display*>(display_);
  if (!d) return;
  XTestFakeMotionEvent(d, DefaultScreen(d), X, Y, CurrentTime);
  XTestFakeButtonEvent(d, static_cast<unsigned>(Button), True, CurrentTime);
  XTestFakeButtonEvent(d, static_cast<unsigned>(Button), False, CurrentTime);
  XSync(d, False);
}
