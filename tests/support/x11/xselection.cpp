/*
 * Acts as a separate X client that requests selections, reads the replies from properties of its
 * own hidden window, and can take ownership itself. Ask runs through BeginIncremental and, for an
 * INCR reply, FinishIncremental, which calls TakePiece until the empty piece. These share
 * reading_, readProperty_ and readEnded_, so a new request discards the earlier read, while
 * AskMultiple keeps its answers apart. The waits go through AwaitEvent, which drops the events
 * that do not match.
 */
#include "tests/support/x11/xselection.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdint>

namespace {

Display* D(void* d) { return static_cast<Display*>(d); }

int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Waits for an event that Match takes, until the deadline or the connection's loss.
template <typename F>
bool AwaitEvent(Display* d, const std::atomic<bool>& Lost, XEvent& e, int64_t Deadline, F Match) {
  for (;;) {
    // XPending comes before poll, because events Xlib has already read sit in its queue, where a
    // poll of the socket cannot see them. After a false return, e holds no answer.
    while (!Lost && XPending(d) > 0) {
      XNextEvent(d, &e);
      if (Match(e)) return true;
    }
    const int64_t left = Deadline - NowMs();
    if (Lost || left <= 0) return false;
    pollfd fd{ConnectionNumber(d), POLLIN, 0};
    // Short sleeps let a loss be noticed; with 7 ms left it sleeps 7, not 20.
    poll(&fd, 1, static_cast<int>(std::min<int64_t>(left, 20)));
  }
}

}  // namespace

TXRequestor::TXRequestor(const std::string& DisplayName) {
  RouteX11Errors();
  Display* d = XOpenDisplay(DisplayName.empty() ? nullptr : DisplayName.c_str());
  if (!d) return;
  // The server gone ends neither the test program (Xlib's own handler exits) nor anything
  // asked of this connection afterwards. Its errors go where the process's go.
  route_ = TX11ErrorRoute(d, nullptr, [](void*) {});
  XSetIOErrorExitHandler(
      d, [](Display*, void* self) { static_cast<TXRequestor*>(self)->lost_ = true; }, this);
  XSetWindowAttributes attributes{};
  attributes.event_mask = PropertyChangeMask;
  // Never mapped: the window only gives replies an address and holds their properties. An
  // InputOnly window must have depth and border width 0.
  window_ =
      XCreateWindow(d, DefaultRootWindow(d), -10, -10, 1, 1, 0, 0, InputOnly, CopyFromParent, CWEventMask, &attributes);
  XSync(d, False);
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
    XCloseDisplay(D(display_));
  }
  route_.Reset();
  display_ = nullptr;
  window_ = 0;
}

void TXRequestor::DestroyWindow() {
  if (!Usable()) return;
  XDestroyWindow(D(display_), window_);
  XSync(D(display_), False);
  // Zero makes Usable false, so later requests fail at once while Connected stays true.
  window_ = 0;
}

unsigned long TXRequestor::Intern(const char* Name) { return XInternAtom(D(display_), Name, False); }

std::string TXRequestor::NameOf(unsigned long A) {
  // XGetAtomName on None would raise BadAtom. AskMultiple also compares with this name to find the
  // refused targets.
  if (A == None) return "None";
  char* n = XGetAtomName(D(display_), A);
  std::string name = n ? n : "";
  if (n) XFree(n);
  return name;
}

unsigned long TXRequestor::Owner(const char* Selection) {
  return Usable() ? XGetSelectionOwner(D(display_), Intern(Selection)) : 0;
}

bool TXRequestor::AwaitNotify(unsigned long Selection, unsigned long& Property, int Ms) {
  XEvent e;
  const bool came = AwaitEvent(D(display_), lost_, e, NowMs() + Ms, [&](const XEvent& x) {
    return x.type == SelectionNotify && x.xselection.requestor == window_ && x.xselection.selection == Selection;
  });
  // A refusal arrives with property None and gives false, just as a timeout does.
  Property = came ? e.xselection.property : None;
  return came && Property != None;
}

bool TXRequestor::ReadProperty(unsigned long Property, TXSelectionAnswer& Answer, bool Delete) {
  Answer.Bytes.clear();
  Answer.Atoms.clear();
  Answer.Numbers.clear();
  // Offset and length count 32-bit units, so one pass takes up to 4 MiB. The server deletes the
  // property only on the pass that leaves nothing after it, so Delete can be given on every pass.
  for (long offset = 0;;) {
    if (lost_) return false;
    ::Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(D(display_), window_, Property, offset, 1 << 20, Delete, AnyPropertyType, &type, &format,
                           &count, &after, &data) != Success)
      return false;
    // The property is absent. An empty one still has a type and gives true with no bytes, which is
    // how TakePiece recognises the end.
    if (type == None) {
      if (data) XFree(data);
      return false;
    }
    Answer.Type = NameOf(type);
    Answer.Format = format;
    if (format == 8) Answer.Bytes.append(reinterpret_cast<const char*>(data), count);
    else if (format == 32)
      for (unsigned long i = 0; i < count; ++i) {
        // Xlib hands over 32-bit data as longs, even where a long has 64 bits.
        const long v = reinterpret_cast<const long*>(data)[i];
        if (type == XA_ATOM || Answer.Type == "ATOM_PAIR")
          Answer.Atoms.push_back(NameOf(static_cast<unsigned long>(v)));
        else Answer.Numbers.push_back(v);
      }
    // A full pass of 4194304 bytes moves the offset by 4194304 * 8 / 32 = 1048576 units.
    offset += static_cast<long>(count * static_cast<unsigned long>(format) / 32);
    if (data) XFree(data);
    if (after == 0) return true;
  }
}

TXSelectionAnswer TXRequestor::Ask(const char* Selection, const char* Target, int Ms) {
  // False covers a whole answer as well as a failure; Answered in reading_ tells them apart.
  if (!BeginIncremental(Selection, Target, 0, Ms)) return reading_;
  return FinishIncremental(Ms);
}

bool TXRequestor::BeginIncremental(const char* Selection, const char* Target, int Pieces, int Ms) {
  reading_ = TXSelectionAnswer{};
  // Stays true until an INCR announcement has been read, so after an earlier return TakePiece
  // refuses and FinishIncremental gives reading_ as it is.
  readEnded_ = true;
  if (!Usable()) return false;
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
  // The announcement stays until the first piece is asked for: its deletion is the cue.
  reading_.Incremental = true;
  reading_.Bytes.clear();
  reading_.Numbers.clear();
  readProperty_ = property;
  readEnded_ = false;
  std::string piece;
  // A transfer that ends within Pieces gives false, though its bytes stay in reading_.
  for (int i = 0; i < Pieces; ++i)
    if (!TakePiece(piece, Ms) || readEnded_) return false;
  return true;
}

bool TXRequestor::TakePiece(std::string& Piece, int Ms) {
  Piece.clear();
  if (!Usable() || readEnded_) return false;
  Display* d = D(display_);
  XDeleteProperty(d, window_, readProperty_);
  XFlush(d);
  // The deadline is for this piece alone; FinishIncremental grants Ms afresh to each.
  const int64_t deadline = NowMs() + Ms;
  for (;;) {
    XEvent e;
    if (!AwaitEvent(d, lost_, e, deadline, [&](const XEvent& x) {
          return x.type == PropertyNotify && x.xproperty.window == window_ && x.xproperty.atom == readProperty_ &&
                 x.xproperty.state == PropertyNewValue;
        }))
      return false;
    TXSelectionAnswer piece;
    // An event of a value gone already finds nothing.
    if (!ReadProperty(readProperty_, piece, false)) {
      if (lost_) return false;
      continue;
    }
    reading_.Type = piece.Type;
    reading_.Format = piece.Format;
    reading_.Bytes += piece.Bytes;
    Piece = std::move(piece.Bytes);
    if (Piece.empty()) {
      readEnded_ = true;
      XDeleteProperty(d, window_, readProperty_);
      XFlush(d);
    }
    return !lost_;
  }
}

TXSelectionAnswer TXRequestor::FinishIncremental(int Ms) {
  std::string piece;
  while (!readEnded_)
    if (!TakePiece(piece, Ms)) {
      // The bytes taken so far stay in the answer, but it no longer counts as answered.
      reading_.Answered = false;
      break;
    }
  return reading_;
}

std::vector<TXSelectionAnswer> TXRequestor::AskMultiple(const char* Selection, const std::vector<std::string>& Targets,
                                                        int Ms) {
  std::vector<TXSelectionAnswer> answers(Targets.size());
  if (!Usable()) return answers;
  Display* d = D(display_);
  // Targets and properties alternate: for two targets the list is target 0, TEST_MULTIPLE_0,
  // target 1, TEST_MULTIPLE_1. They are longs because Xlib expects 32-bit data in that form.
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
  // The owner writes the list back with None in place of the property for a target it refused;
  // target 1 has its property at index 3. A shorter list leaves the remaining answers unanswered.
  for (size_t i = 0; i < Targets.size() && 2 * i + 1 < told.Atoms.size(); ++i) {
    if (told.Atoms[2 * i + 1] == "None") continue;
    answers[i].Answered = ReadProperty(Intern(told.Atoms[2 * i + 1].c_str()), answers[i], true);
  }
  return answers;
}

bool TXRequestor::Take(const char* Selection, int Ms) {
  if (!Usable()) return false;
  Display* d = D(display_);
  // A time of the server's own: that of an empty change to our window's property.
  const unsigned long stamp = Intern("TEST_REQUESTOR_TIME");
  XChangeProperty(d, window_, stamp, XA_STRING, 8, PropModeAppend, nullptr, 0);
  XEvent e;
  if (!AwaitEvent(d, lost_, e, NowMs() + Ms, [&](const XEvent& x) {
        return x.type == PropertyNotify && x.xproperty.window == window_ && x.xproperty.atom == stamp;
      }))
    return false;
  XSetSelectionOwner(d, Intern(Selection), window_, e.xproperty.time);
  // XSetSelectionOwner reports no result, and the server ignores a time older than the selection's
  // last change, so the owner is asked for.
  return XGetSelectionOwner(d, Intern(Selection)) == window_;
}
