/*
 * Plays the reading side of an X selection transfer over a connection of its own, with a tiny
 * unmapped window whose property receives the data. AskIncremental comes first and must return
 * true; each TakePiece then deletes the property and waits for the owner to write it again. The
 * waits empty Xlib's queue, then poll the socket for at most 20 ms, so that a deadline or a loss
 * is noticed. A lost server sets lost_, after which the calls give up.
 */
#include "tests/support/x11/xrequestor.h"

#include "tests/support/build_kind.h"

#include <X11/Xlib.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <mutex>
#include <vector>

namespace {

// The requestors' connections, whose loss is theirs alone: Xlib's own handler ends the
// program. Every other connection's loss goes to the handler there was.
std::mutex g_lock;
std::vector<Display*> g_requestors;
XIOErrorHandler g_otherLosses = nullptr;

// Returning lets Xlib go on to the connection's exit handler, which sets lost_. The lock is
// released before the earlier handler runs, since that one may not return.
int RequestorLosses(Display* d) {
  {
    std::lock_guard<std::mutex> g(g_lock);
    if (std::find(g_requestors.begin(), g_requestors.end(), d) != g_requestors.end()) return 0;
  }
  return g_otherLosses ? g_otherLosses(d) : 0;
}

}  // namespace

TXRequestor::TXRequestor(const std::string& Name) {
  Display* d = XOpenDisplay(Name.empty() ? nullptr : Name.c_str());
  if (!d) return;
  // The server gone ends neither the test program (Xlib's own handler exits) nor anything
  // asked of this connection afterwards.
  {
    std::lock_guard<std::mutex> g(g_lock);
    g_requestors.push_back(d);
    // Installed once: a second call would get RequestorLosses itself back as the earlier handler,
    // which would then call itself without end.
    static const bool installed = (g_otherLosses = XSetIOErrorHandler(RequestorLosses), true);
    (void)installed;
  }
  XSetIOErrorExitHandler(
      d, [](Display*, void* self) { static_cast<TXRequestor*>(self)->lost_ = true; }, this);
  window_ = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
  // PropertyNotify comes only with this mask; SelectionNotify needs none.
  XSelectInput(d, window_, PropertyChangeMask);
  property_ = XInternAtom(d, "BRISQUELL_PASTE", False);
  incr_ = XInternAtom(d, "INCR", False);
  display_ = d;
}

TXRequestor::~TXRequestor() { Close(); }

void TXRequestor::Close() {
  if (!display_) return;
  // Still ours while it closes: the close may be what meets the server's loss.
  if (lost_) {
    static std::vector<void*> kept;
    kept.push_back(display_);
  } else {
    XCloseDisplay(static_cast<Display*>(display_));
  }
  {
    std::lock_guard<std::mutex> g(g_lock);
    g_requestors.erase(std::find(g_requestors.begin(), g_requestors.end(), display_));
  }
  display_ = nullptr;
}

bool TXRequestor::AskIncremental() {
  auto* d = static_cast<Display*>(display_);
  if (!d || lost_) return false;
  XConvertSelection(d, XInternAtom(d, "CLIPBOARD", False), XInternAtom(d, "UTF8_STRING", False), property_, window_,
                    CurrentTime);
  XFlush(d);
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(testsupport::Patience(5000));
  for (;;) {
    while (!lost_ && XPending(d) > 0) {
      XEvent e;
      XNextEvent(d, &e);
      // The announcement's own PropertyNotify precedes the SelectionNotify and is dropped here, so
      // TakePiece cannot take it for the first piece.
      if (e.type != SelectionNotify) continue;
      if (e.xselection.property == None) return false;
      unsigned long type = 0;
      Read(type);
      return type == incr_;
    }
    if (lost_ || std::chrono::steady_clock::now() > end) return false;
    pollfd fd{ConnectionNumber(d), POLLIN, 0};
    poll(&fd, 1, 20);
  }
}

bool TXRequestor::TakePiece(std::string& Piece) {
  auto* d = static_cast<Display*>(display_);
  if (!d || lost_) return false;
  XDeleteProperty(d, window_, property_);
  XFlush(d);
  if (!AwaitProperty(5000)) return false;
  unsigned long type = 0;
  Piece = Read(type);
  if (Piece.empty()) XDeleteProperty(d, window_, property_);
  XFlush(d);
  return !lost_;
}

void TXRequestor::DestroyWindow() {
  auto* d = static_cast<Display*>(display_);
  if (!d || lost_) return;
  XDestroyWindow(d, window_);
  XSync(d, False);
}

// The property's next new value, or false once Ms passed.
bool TXRequestor::AwaitProperty(int Ms) {
  auto* d = static_cast<Display*>(display_);
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(testsupport::Patience(Ms));
  for (;;) {
    while (!lost_ && XPending(d) > 0) {
      XEvent e;
      XNextEvent(d, &e);
      // The deletion in TakePiece raises a PropertyNotify too, with the state PropertyDelete,
      // which must not count as a piece.
      if (e.type == PropertyNotify && e.xproperty.atom == property_ && e.xproperty.state == PropertyNewValue)
        return true;
    }
    if (lost_ || std::chrono::steady_clock::now() > end) return false;
    pollfd fd{ConnectionNumber(d), POLLIN, 0};
    poll(&fd, 1, 20);
  }
}

// Reads the whole property without deleting it. Data of a format other than 8 is left out, so for
// an INCR announcement only the type counts; an absent property gives an empty string too, with
// type None.
std::string TXRequestor::Read(unsigned long& Type) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  XGetWindowProperty(static_cast<Display*>(display_), window_, property_, 0, LONG_MAX / 4, False, AnyPropertyType,
                     &type, &format, &count, &after, &data);
  std::string bytes;
  if (data && format == 8) bytes.assign(reinterpret_cast<const char*>(data), count);
  if (data) XFree(data);
  Type = type;
  return bytes;
}
