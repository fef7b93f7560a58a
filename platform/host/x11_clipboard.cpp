#include "platform/host/x11_clipboard.h"

#include "platform/core/encoding.h"
#include "platform/core/utf8.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstring>
#include <set>

// ---------------------------------------------------------------------------------
// The text as the desktop takes it

TDesktopText::TDesktopText(TClipboardSource Source) : source_(std::move(Source)) {
  if (!source_.Data) return;
  if (!source_.Wide) {
    length_ = strnlen(source_.Data, source_.Size);
    return;
  }
  const size_t units = source_.Size / 2;
  while (length_ < units && (source_.Data[2 * length_] || source_.Data[2 * length_ + 1])) ++length_;
}

namespace {

char16_t UnitAt(const char* Data, size_t i) {
  char16_t u;
  std::memcpy(&u, Data + 2 * i, 2);
  return u;
}

}  // namespace

bool TDesktopText::Next(std::string& Out, size_t Max) {
  if (at_ >= length_) return false;
  const size_t before = Out.size();
  const size_t until = before + std::max<size_t>(Max, 4);
  Out.reserve(until);
  const char* s = source_.Data;
  // A character takes four bytes at most. The desktop's lines end with a bare line feed;
  // ours with CR LF.
  if (source_.Wide) {
    while (at_ < length_ && Out.size() + 4 <= until) {
      char32_t c = UnitAt(s, at_++);
      if (c == u'\r' && at_ < length_ && UnitAt(s, at_) == u'\n') continue;
      if (c >= 0xD800 && c <= 0xDBFF && at_ < length_ && UnitAt(s, at_) >= 0xDC00 && UnitAt(s, at_) <= 0xDFFF)
        c = 0x10000 + ((c - 0xD800) << 10) + (UnitAt(s, at_++) - 0xDC00);
      else if (c >= 0xD800 && c <= 0xDFFF) c = 0xFFFD;
      AppendUtf8(Out, c);
    }
  } else {
    const auto* p = reinterpret_cast<const unsigned char*>(s);
    const unsigned char* end = p + length_;
    while (at_ < length_ && Out.size() + 4 <= until) {
      const unsigned char b = p[at_];
      if (b < 0x80) {
        if (!(b == '\r' && at_ + 1 < length_ && p[at_ + 1] == '\n')) Out.push_back(static_cast<char>(b));
        ++at_;
        continue;
      }
      size_t bytes = 1;
      AppendUtf8(Out, AnsiCharAt(p + at_, end, bytes));
      at_ += bytes;
    }
  }
  return Out.size() > before;
}

size_t TDesktopText::Size() {
  if (size_ != SIZE_MAX) return size_;
  at_ = 0;
  size_t size = 0;
  for (std::string piece; Next(piece, size_t(1) << 20); piece.clear()) size += piece.size();
  at_ = 0;
  return size_ = size;
}

// ---------------------------------------------------------------------------------
// The clipboard's owner

namespace {

// The connections of clipboards: their errors (a requestor's window gone before its
// piece was written) are theirs alone, and every other one goes to the handler that was.
std::mutex g_displaysLock;
std::set<Display*> g_displays;
XErrorHandler g_otherErrors = nullptr;

int ClipboardErrors(Display* d, XErrorEvent* e) {
  {
    std::lock_guard<std::mutex> g(g_displaysLock);
    if (g_displays.count(d)) return 0;
  }
  return g_otherErrors ? g_otherErrors(d, e) : 0;
}

void Claim(Display* d) {
  std::lock_guard<std::mutex> g(g_displaysLock);
  g_displays.insert(d);
  static const bool installed = (g_otherErrors = XSetErrorHandler(ClipboardErrors), true);
  (void)installed;
}

void Release(Display* d) {
  std::lock_guard<std::mutex> g(g_displaysLock);
  g_displays.erase(d);
}

int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

struct TX11Clipboard::TText {
  explicit TText(TClipboardSource S) : Source(std::move(S)) {}
  TClipboardSource Source;
  size_t Size = SIZE_MAX;  // as the desktop takes it, once measured
};

struct TX11Clipboard::TTransfer {
  Window Requestor = 0;
  Atom Property = 0, Type = 0;
  TDesktopText Reader;
  int64_t Deadline = 0;
  bool Done = false;
};

TX11Clipboard::TX11Clipboard(std::function<void()> Lost) : lost_(std::move(Lost)) {
  // Before any other call of Xlib, as SDL's start does.
  XInitThreads();
  Display* d = XOpenDisplay(nullptr);
  if (!d) return;
  Claim(d);
  // The server gone: the thread ends, the program goes on.
  XSetIOErrorExitHandler(
      d, [](Display*, void* self) { static_cast<TX11Clipboard*>(self)->gone_ = true; }, this);
  XSetWindowAttributes attributes{};
  attributes.event_mask = PropertyChangeMask;
  window_ =
      XCreateWindow(d, DefaultRootWindow(d), -10, -10, 1, 1, 0, 0, InputOnly, CopyFromParent, CWEventMask, &attributes);
  const char* names[] = {"CLIPBOARD",
                         "TARGETS",
                         "TIMESTAMP",
                         "UTF8_STRING",
                         "text/plain;charset=utf-8",
                         "TEXT",
                         "INCR",
                         "BRISQUELL_CLIPBOARD_TIME"};
  Atom atoms[8];
  XInternAtoms(d, const_cast<char**>(names), 8, False, atoms);
  clipboard_ = atoms[0], targets_ = atoms[1], timestamp_ = atoms[2], utf8_ = atoms[3], mimeUtf8_ = atoms[4];
  textAtom_ = atoms[5], incr_ = atoms[6], stampProperty_ = atoms[7];
  // A ChangeProperty request's header before its bytes: six words, seven in the long form.
  const long extended = XExtendedMaxRequestSize(d);
  limit_ = extended > 0 ? static_cast<size_t>(extended - 7) * 4 : static_cast<size_t>(XMaxRequestSize(d) - 6) * 4;
  piece_ = std::min<size_t>(limit_, size_t(1) << 20);
  wake_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  XFlush(d);
  display_ = d;
  thread_ = std::thread([this] { Run(); });
}

TX11Clipboard::~TX11Clipboard() {
  if (!display_) return;
  {
    std::lock_guard<std::mutex> g(lock_);
    stop_ = true;
  }
  const uint64_t one = 1;
  if (write(wake_, &one, sizeof one) < 0) {
    // the counter is full: the thread is woken anyway
  }
  thread_.join();
  under_.clear();
  current_.reset();
  auto* d = static_cast<Display*>(display_);
  if (!gone_) XDestroyWindow(d, window_);
  XCloseDisplay(d);
  Release(d);
  close(wake_);
}

bool TX11Clipboard::Offer(TClipboardSource Text) {
  if (!display_ || gone_) return false;
  std::unique_lock<std::mutex> g(lock_);
  offer_ = std::move(Text);
  const uint64_t mine = ++offered_;
  offerWaiting_ = true;
  const uint64_t one = 1;
  if (write(wake_, &one, sizeof one) < 0) {
    // the counter is full: the thread is woken anyway
  }
  answered_.wait_for(g, std::chrono::seconds(5), [&] { return taken_ >= mine || gone_; });
  return taken_ >= mine && owned_;
}

void TX11Clipboard::Run() {
  auto* d = static_cast<Display*>(display_);
  for (;;) {
    {
      std::lock_guard<std::mutex> g(lock_);
      if (stop_) break;
    }
    Take();
    while (!gone_ && XPending(d) > 0) {
      XEvent e;
      XNextEvent(d, &e);
      Handle(&e);
      // A new copy goes before the pieces of transfers under way, whose requestors keep
      // the queue from ever being empty.
      if (offerWaiting_) Take();
    }
    if (gone_) break;
    const int64_t now = NowMs();
    for (size_t i = under_.size(); i-- > 0;)
      if (under_[i]->Deadline <= now) Drop(i);
    // A request that came while the flush wrote (a given-up transfer's last words) is read
    // with the write into the library's queue, not left in the socket: the wait below did
    // not see it, and its reader waited for the next event, for ever where none came.
    if (XPending(d) > 0) continue;
    pollfd fds[2] = {{ConnectionNumber(d), POLLIN, 0}, {wake_, POLLIN, 0}};
    poll(fds, 2, Wait());
    uint64_t woken = 0;
    if (read(wake_, &woken, sizeof woken) < 0) woken = 0;
  }
  owned_ = false;
  // An offer waiting for the thread is answered: the clipboard is not the desktop's.
  std::lock_guard<std::mutex> g(lock_);
  taken_ = offered_;
  answered_.notify_all();
}

// Until the first transfer's requestor is given up, or without one no limit.
int TX11Clipboard::Wait() {
  if (under_.empty()) return -1;
  int64_t first = INT64_MAX;
  for (const auto& t : under_) first = std::min(first, t->Deadline);
  return static_cast<int>(std::clamp<int64_t>(first - NowMs(), 0, INT_MAX));
}

void TX11Clipboard::Take() {
  TClipboardSource text;
  uint64_t offer = 0;
  {
    std::lock_guard<std::mutex> g(lock_);
    if (offered_ == taken_) return;
    text = std::move(offer_);
    offer_ = {};
    offer = offered_;
    offerWaiting_ = false;
  }
  auto* d = static_cast<Display*>(display_);
  // A time of the server's own for the ownership, which requests made before it are
  // refused by: that of an empty change to a property of our window.
  XChangeProperty(d, window_, stampProperty_, XA_STRING, 8, PropModeAppend, nullptr, 0);
  XSync(d, False);
  Time at = CurrentTime;
  for (XEvent e; XCheckTypedWindowEvent(d, window_, PropertyNotify, &e);)
    if (e.xproperty.atom == stampProperty_) at = e.xproperty.time;
  XSetSelectionOwner(d, clipboard_, window_, at);
  const bool ours = XGetSelectionOwner(d, clipboard_) == window_;
  // A loss read before the answer came told of an earlier ownership, not of this one.
  for (XEvent e; XCheckTypedWindowEvent(d, window_, SelectionClear, &e);) {}
  current_ = ours ? std::make_shared<TText>(std::move(text)) : nullptr;
  since_ = at;
  owned_ = ours;
  std::lock_guard<std::mutex> g(lock_);
  taken_ = offer;
  answered_.notify_all();
}

void TX11Clipboard::Handle(void* Event) {
  auto& e = *static_cast<XEvent*>(Event);
  switch (e.type) {
    case SelectionRequest: Request(Event); break;
    case SelectionClear:
      if (e.xselectionclear.selection != clipboard_) break;
      owned_ = false;
      current_.reset();
      if (lost_) lost_();
      break;
    case PropertyNotify:
      if (e.xproperty.state != PropertyDelete) break;
      for (size_t i = 0; i < under_.size(); ++i) {
        TTransfer& t = *under_[i];
        if (t.Requestor != e.xproperty.window || t.Property != e.xproperty.atom) continue;
        if (t.Done) Drop(i);
        else NextPiece(t);
        break;
      }
      break;
    case DestroyNotify:
      for (size_t i = under_.size(); i-- > 0;)
        if (under_[i]->Requestor == e.xdestroywindow.window) {
          under_.erase(under_.begin() + static_cast<std::ptrdiff_t>(i));
          transfers_ = static_cast<int>(under_.size());
        }
      break;
    default: break;
  }
}

void TX11Clipboard::Request(void* Event) {
  const XSelectionRequestEvent& r = static_cast<XEvent*>(Event)->xselectionrequest;
  auto* d = static_cast<Display*>(display_);
  // A requestor of long ago names no property: the target is its name.
  const Atom property = r.property != None ? r.property : r.target;
  bool answered = false;
  if (r.selection == clipboard_ && r.owner == window_ && current_ && (r.time == CurrentTime || r.time >= since_)) {
    if (r.target == targets_) {
      const Atom targets[] = {targets_, timestamp_, utf8_, mimeUtf8_, textAtom_};
      XChangeProperty(d, r.requestor, property, XA_ATOM, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(targets), 5);
      answered = true;
    } else if (r.target == timestamp_) {
      const long at = static_cast<long>(since_);
      XChangeProperty(d, r.requestor, property, XA_INTEGER, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(&at), 1);
      answered = true;
    } else if (r.target == utf8_ || r.target == mimeUtf8_ || r.target == textAtom_) {
      answered = Send(r.requestor, property, r.target == mimeUtf8_ ? mimeUtf8_ : utf8_);
    }
  }
  XEvent n{};
  n.xselection.type = SelectionNotify;
  n.xselection.display = d;
  n.xselection.requestor = r.requestor;
  n.xselection.selection = r.selection;
  n.xselection.target = r.target;
  n.xselection.property = answered ? property : None;
  n.xselection.time = r.time;
  XSendEvent(d, r.requestor, False, NoEventMask, &n);
}

bool TX11Clipboard::Send(unsigned long Requestor, unsigned long Property, unsigned long Type) {
  auto* d = static_cast<Display*>(display_);
  TText& text = *current_;
  if (text.Size == SIZE_MAX) text.Size = TDesktopText(text.Source).Size();
  if (text.Size <= limit_) {
    std::string all;
    all.reserve(text.Size);
    TDesktopText reader(text.Source);
    while (reader.Next(all, size_t(1) << 20)) {}
    XChangeProperty(d, Requestor, Property, Type, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(all.data()), static_cast<int>(all.size()));
    return true;
  }
  if (text.Size > static_cast<size_t>(LONG_MAX)) return false;
  // A requestor asking again on the same property gave the earlier transfer up.
  for (size_t i = under_.size(); i-- > 0;)
    if (under_[i]->Requestor == Requestor && under_[i]->Property == Property) Drop(i);
  // Told of the requestor deleting each piece (its cue for the next) and of its window's end.
  XSelectInput(d, Requestor, PropertyChangeMask | StructureNotifyMask);
  const long size = static_cast<long>(text.Size);
  XChangeProperty(d, Requestor, Property, incr_, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(&size), 1);
  under_.push_back(std::unique_ptr<TTransfer>(
      new TTransfer{Requestor, Property, Type, TDesktopText(text.Source), NowMs() + stallMs_, false}));
  transfers_ = static_cast<int>(under_.size());
  return true;
}

// The transfer's next piece; past the end, the empty one that ends it.
void TX11Clipboard::NextPiece(TTransfer& t) {
  std::string piece;
  t.Done = !t.Reader.Next(piece, piece_);
  XChangeProperty(static_cast<Display*>(display_), t.Requestor, t.Property, t.Type, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(piece.data()), static_cast<int>(piece.size()));
  t.Deadline = NowMs() + stallMs_;
}

void TX11Clipboard::Drop(size_t Index) {
  const Window requestor = under_[Index]->Requestor;
  under_.erase(under_.begin() + static_cast<std::ptrdiff_t>(Index));
  transfers_ = static_cast<int>(under_.size());
  if (std::none_of(under_.begin(), under_.end(), [&](const auto& t) { return t->Requestor == requestor; }))
    XSelectInput(static_cast<Display*>(display_), requestor, NoEventMask);
}
