#include "tests/support/x11/xselection.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <chrono>

namespace {

Display* D(void* d) { return static_cast<Display*>(d); }

int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Waits for an event of the window that Match takes, until the deadline.
template <typename F>
bool AwaitEvent(Display* d, XEvent& e, int64_t Deadline, F Match) {
  for (;;) {
    while (XPending(d) > 0) {
      XNextEvent(d, &e);
      if (Match(e)) return true;
    }
    const int64_t left = Deadline - NowMs();
    if (left <= 0) return false;
    pollfd fd{ConnectionNumber(d), POLLIN, 0};
    poll(&fd, 1, static_cast<int>(left));
  }
}

}  // namespace

TXRequestor::TXRequestor(const std::string& DisplayName) {
  Display* d = XOpenDisplay(DisplayName.empty() ? nullptr : DisplayName.c_str());
  if (!d) return;
  XSetWindowAttributes attributes{};
  attributes.event_mask = PropertyChangeMask;
  window_ =
      XCreateWindow(d, DefaultRootWindow(d), -10, -10, 1, 1, 0, 0, InputOnly, CopyFromParent, CWEventMask, &attributes);
  XSync(d, False);
  display_ = d;
}

TXRequestor::~TXRequestor() {
  if (!display_) return;
  XDestroyWindow(D(display_), window_);
  XCloseDisplay(D(display_));
}

unsigned long TXRequestor::Intern(const char* Name) { return XInternAtom(D(display_), Name, False); }

std::string TXRequestor::NameOf(unsigned long A) {
  if (A == None) return "None";
  char* n = XGetAtomName(D(display_), A);
  std::string name = n ? n : "";
  if (n) XFree(n);
  return name;
}

unsigned long TXRequestor::Owner(const char* Selection) { return XGetSelectionOwner(D(display_), Intern(Selection)); }

bool TXRequestor::AwaitNotify(unsigned long Selection, unsigned long& Property, int Ms) {
  XEvent e;
  const bool came = AwaitEvent(D(display_), e, NowMs() + Ms, [&](const XEvent& x) {
    return x.type == SelectionNotify && x.xselection.requestor == window_ && x.xselection.selection == Selection;
  });
  Property = came ? e.xselection.property : None;
  return came && Property != None;
}

bool TXRequestor::ReadProperty(unsigned long Property, TXSelectionAnswer& Answer, bool Delete) {
  Answer.Bytes.clear();
  Answer.Atoms.clear();
  Answer.Numbers.clear();
  for (long offset = 0;;) {
    ::Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(D(display_), window_, Property, offset, 1 << 20, Delete, AnyPropertyType, &type, &format,
                           &count, &after, &data) != Success)
      return false;
    if (type == None) {
      if (data) XFree(data);
      return false;
    }
    Answer.Type = NameOf(type);
    Answer.Format = format;
    if (format == 8) Answer.Bytes.append(reinterpret_cast<const char*>(data), count);
    else if (format == 32)
      for (unsigned long i = 0; i < count; ++i) {
        const long v = reinterpret_cast<const long*>(data)[i];
        if (type == XA_ATOM || Answer.Type == "ATOM_PAIR")
          Answer.Atoms.push_back(NameOf(static_cast<unsigned long>(v)));
        else Answer.Numbers.push_back(v);
      }
    offset += static_cast<long>(count * static_cast<unsigned long>(format) / 32);
    if (data) XFree(data);
    if (after == 0) return true;
  }
}

TXSelectionAnswer TXRequestor::Ask(const char* Selection, const char* Target, int Ms) {
  if (!BeginIncremental(Selection, Target, 0, Ms)) return reading_;
  return FinishIncremental(Ms);
}

bool TXRequestor::BeginIncremental(const char* Selection, const char* Target, int Pieces, int Ms) {
  reading_ = TXSelectionAnswer{};
  if (!display_) return false;
  Display* d = D(display_);
  readProperty_ = Intern("TEST_REQUESTOR_READ");
  XDeleteProperty(d, window_, readProperty_);
  const unsigned long selection = Intern(Selection);
  XConvertSelection(d, selection, Intern(Target), readProperty_, window_, CurrentTime);
  unsigned long property = None;
  if (!AwaitNotify(selection, property, Ms)) return false;
  if (!ReadProperty(property, reading_, false)) return false;
  reading_.Answered = true;
  if (reading_.Type != "INCR") {
    XDeleteProperty(d, window_, property);
    XFlush(d);
    return false;
  }
  // Its deletion asks for the first piece.
  reading_.Incremental = true;
  reading_.Bytes.clear();
  reading_.Numbers.clear();
  XDeleteProperty(d, window_, property);
  XFlush(d);
  for (int i = 0; i < Pieces; ++i) {
    bool ended = false;
    if (!NextPiece(Ms, ended) || ended) return false;
  }
  return true;
}

// The next piece, taken (its deletion asks for the one after).
bool TXRequestor::NextPiece(int Ms, bool& Ended) {
  Display* d = D(display_);
  const int64_t deadline = NowMs() + Ms;
  for (;;) {
    XEvent e;
    if (!AwaitEvent(d, e, deadline, [&](const XEvent& x) {
          return x.type == PropertyNotify && x.xproperty.window == window_ && x.xproperty.atom == readProperty_ &&
                 x.xproperty.state == PropertyNewValue;
        }))
      return false;
    TXSelectionAnswer piece;
    // An event of a value taken already (the INCR announcement) finds nothing.
    if (!ReadProperty(readProperty_, piece, true)) continue;
    XFlush(d);
    reading_.Type = piece.Type;
    reading_.Format = piece.Format;
    Ended = piece.Bytes.empty();
    reading_.Bytes += piece.Bytes;
    return true;
  }
}

TXSelectionAnswer TXRequestor::FinishIncremental(int Ms) {
  if (!reading_.Incremental) return reading_;
  for (bool ended = false; !ended;)
    if (!NextPiece(Ms, ended)) {
      reading_.Answered = false;
      break;
    }
  return reading_;
}

std::vector<TXSelectionAnswer> TXRequestor::AskMultiple(const char* Selection, const std::vector<std::string>& Targets,
                                                        int Ms) {
  std::vector<TXSelectionAnswer> answers(Targets.size());
  if (!display_) return answers;
  Display* d = D(display_);
  std::vector<long> pairs;
  for (size_t i = 0; i < Targets.size(); ++i) {
    pairs.push_back(static_cast<long>(Intern(Targets[i].c_str())));
    const unsigned long p = Intern(("TEST_MULTIPLE_" + std::to_string(i)).c_str());
    XDeleteProperty(d, window_, p);
    pairs.push_back(static_cast<long>(p));
  }
  const unsigned long list = Intern("TEST_MULTIPLE");
  XChangeProperty(d, window_, list, Intern("ATOM_PAIR"), 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(pairs.data()), static_cast<int>(pairs.size()));
  const unsigned long selection = Intern(Selection);
  XConvertSelection(d, selection, Intern("MULTIPLE"), list, window_, CurrentTime);
  unsigned long property = None;
  if (!AwaitNotify(selection, property, Ms)) return answers;
  TXSelectionAnswer told;
  if (!ReadProperty(property, told, true)) return answers;
  for (size_t i = 0; i < Targets.size() && 2 * i + 1 < told.Atoms.size(); ++i) {
    if (told.Atoms[2 * i + 1] == "None") continue;
    answers[i].Answered = ReadProperty(Intern(told.Atoms[2 * i + 1].c_str()), answers[i], true);
  }
  return answers;
}

bool TXRequestor::Take(const char* Selection, int Ms) {
  if (!display_) return false;
  Display* d = D(display_);
  // A time of the server's own: that of an empty change to our window's property.
  const unsigned long stamp = Intern("TEST_REQUESTOR_TIME");
  XChangeProperty(d, window_, stamp, XA_STRING, 8, PropModeAppend, nullptr, 0);
  XEvent e;
  if (!AwaitEvent(d, e, NowMs() + Ms, [&](const XEvent& x) {
        return x.type == PropertyNotify && x.xproperty.window == window_ && x.xproperty.atom == stamp;
      }))
    return false;
  XSetSelectionOwner(d, Intern(Selection), window_, e.xproperty.time);
  return XGetSelectionOwner(d, Intern(Selection)) == window_;
}
