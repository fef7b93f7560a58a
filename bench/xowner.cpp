/*
 * Asks the X server who owns a selection, and watches and reads one over a connection that lasts
 * as long as the watch. The constructor subscribes to XFixes owner notices and creates an unmapped
 * window to receive converted text. Wait and Read both draw on the same event queue through Next,
 * which drops every event that does not match, so an owner change arriving during a Read is not
 * there for a later Wait.
 */
#include "bench/xowner.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>
#include <poll.h>

#include <chrono>

unsigned long ClipboardOwner(const char* Selection) {
  Display* d = XOpenDisplay(nullptr);
  if (!d) return 0;
  const Window owner = XGetSelectionOwner(d, XInternAtom(d, Selection, False));
  XCloseDisplay(d);
  return owner;
}

namespace {
std::chrono::steady_clock::time_point Deadline(double Seconds) {
  return std::chrono::steady_clock::now() +
         std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(Seconds));
}
}  // namespace

struct TOwnerWatch::TImpl {
  Display* Dpy = nullptr;
  int EventBase = 0;
  bool Fixes = false;
  Atom Selection = 0;
  Window Requestor = 0;
  // The next event for which Is holds, waited for until Deadline; false when none came.
  template <class Pred>
  bool Next(XEvent& E, std::chrono::steady_clock::time_point Deadline, Pred Is) {
    for (;;) {
      // The queue is emptied before polling, because Xlib may already have read events off the
      // socket; poll would then sleep although one is at hand.
      while (XPending(Dpy)) {
        XNextEvent(Dpy, &E);
        if (Is(E)) return true;
      }
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(Deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      pollfd p{ConnectionNumber(Dpy), POLLIN, 0};
      // The count was cut to whole milliseconds, so one is added: with 5.7 ms left it is 5, and
      // poll may sleep 6. Its result is not needed, since the loop looks at the queue and the
      // clock again.
      poll(&p, 1, static_cast<int>(left.count()) + 1);
    }
  }
};

TOwnerWatch::TOwnerWatch(const char* Selection) : impl_(std::make_unique<TImpl>()) {
  impl_->Dpy = XOpenDisplay(nullptr);
  if (!impl_->Dpy) return;
  int errorBase = 0;
  impl_->Fixes = XFixesQueryExtension(impl_->Dpy, &impl_->EventBase, &errorBase);
  if (!impl_->Fixes) return;
  impl_->Selection = XInternAtom(impl_->Dpy, Selection, False);
  XFixesSelectSelectionInput(impl_->Dpy, DefaultRootWindow(impl_->Dpy), impl_->Selection,
                             XFixesSetSelectionOwnerNotifyMask);
  impl_->Requestor = XCreateSimpleWindow(impl_->Dpy, DefaultRootWindow(impl_->Dpy), 0, 0, 1, 1, 0, 0, 0);
  XSelectInput(impl_->Dpy, impl_->Requestor, PropertyChangeMask);
  // The round trip ensures that the server has the subscription before the constructor returns, so
  // a copy made right afterwards is reported.
  XSync(impl_->Dpy, False);
}

TOwnerWatch::~TOwnerWatch() {
  if (impl_->Dpy) XCloseDisplay(impl_->Dpy);
}

bool TOwnerWatch::Watching() const { return impl_->Dpy && impl_->Fixes; }

void TOwnerWatch::Forget() {
  if (!Watching()) return;
  // Brings in the notices the server has already sent; without it, one still on its way would
  // survive the loop and satisfy the next Wait.
  XSync(impl_->Dpy, False);
  while (XPending(impl_->Dpy)) {
    XEvent e;
    XNextEvent(impl_->Dpy, &e);
  }
}

bool TOwnerWatch::Wait(double Seconds) {
  if (!Watching()) return false;
  XEvent e;
  // Extension event numbers are handed out by the server at run time, hence the sum with the
  // queried base.
  const int notify = impl_->EventBase + XFixesSelectionNotify;
  return impl_->Next(e, Deadline(Seconds), [&](const XEvent& E) { return E.type == notify; });
}

bool TOwnerWatch::Read(std::string& Utf8, double Seconds) {
  Utf8.clear();
  if (!Watching()) return false;
  Display* d = impl_->Dpy;
  const Atom utf8 = XInternAtom(d, "UTF8_STRING", False), incr = XInternAtom(d, "INCR", False);
  const Atom into = XInternAtom(d, "BRISQUELL_BENCH_READ", False);
  XConvertSelection(d, impl_->Selection, utf8, into, impl_->Requestor, CurrentTime);
  XFlush(d);
  XEvent e;
  if (!impl_->Next(e, Deadline(Seconds), [](const XEvent& E) { return E.type == SelectionNotify; }) ||
      e.xselection.property == None)
    return false;
  // The property read whole and deleted (which, under INCR, asks for the next piece).
  auto take = [&](Atom& Type) {
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(d, impl_->Requestor, into, 0, 0x1FFFFFFF, True, AnyPropertyType, &type, &format, &items,
                           &after, &data) != Success)
      return -1L;
    const long bytes = static_cast<long>(items) * (format / 8);
    // Under INCR the first property holds a size hint, not text, so it is kept out of the result.
    if (type != incr && data) Utf8.append(reinterpret_cast<const char*>(data), static_cast<size_t>(bytes));
    if (data) XFree(data);
    Type = type;
    return bytes;
  };
  Atom type = None;
  if (take(type) < 0) return false;
  if (type != incr) return true;
  auto isNewValue = [&](const XEvent& E) {
    // Deleting the property in take raises PropertyNotify too, with another state, and must not
    // count as a new piece.
    return E.type == PropertyNotify && E.xproperty.atom == into && E.xproperty.state == PropertyNewValue;
  };
  for (;;) {
    // The deadline starts afresh for each piece: Seconds limits the owner's silence, not the whole
    // transfer.
    if (!impl_->Next(e, Deadline(Seconds), isNewValue)) return false;
    const long bytes = take(type);
    if (bytes < 0) return false;
    // A piece of zero length is how the owner marks the end of an INCR transfer.
    if (bytes == 0) return true;
  }
}
