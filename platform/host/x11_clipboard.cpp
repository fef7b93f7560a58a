#include "platform/host/x11_clipboard.h"

#include "platform/core/encoding.h"
#include "platform/core/utf8.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstring>
#include <new>

// ---------------------------------------------------------------------------------
// The text as the desktop takes it

TDesktopText::TDesktopText(TClipboardSource Source, bool Latin1) : source_(std::move(Source)), latin1_(Latin1) {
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

void TDesktopText::Put(std::string& Out, char32_t C) const {
  if (!latin1_) AppendUtf8(Out, C);
  else Out.push_back(static_cast<char>(C <= 0xFF ? C : U'?'));
}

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
      Put(Out, c);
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
      Put(Out, AnsiCharAt(p + at_, end, bytes));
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

bool TDesktopText::HasLatin1Form() {
  const char* s = source_.Data;
  if (source_.Wide) {
    for (size_t i = 0; i < length_; ++i)
      if (UnitAt(s, i) > 0xFF) return false;
    return true;
  }
  const auto* p = reinterpret_cast<const unsigned char*>(s);
  // Code page 936 has a few Latin-1 letters and signs, each in two bytes (é, ×, °).
  for (size_t at = 0, bytes = 1; at < length_; at += bytes) {
    bytes = 1;
    if (p[at] >= 0x80 && AnsiCharAt(p + at, p + length_, bytes) > 0xFF) return false;
  }
  return true;
}

// ---------------------------------------------------------------------------------
// The clipboard's owner

namespace {

int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

struct TX11Clipboard::TText {
  explicit TText(TClipboardSource S) : Source(std::move(S)) {}
  TClipboardSource Source;
  // As the desktop takes it, once measured: UTF-8, and Latin-1 where it has that form.
  size_t Size = SIZE_MAX, Latin1Size = SIZE_MAX;
  int Latin1 = -1;  // whether it has; -1: not known yet
  bool HasLatin1Form() {
    if (Latin1 < 0) Latin1 = TDesktopText(Source).HasLatin1Form() ? 1 : 0;
    return Latin1 == 1;
  }
};

struct TX11Clipboard::TTransfer {
  Window Requestor = 0;
  Atom Property = 0, Type = 0;
  TDesktopText Reader;
  int64_t Deadline = 0;
  bool Done = false;
};

// Our read of another program's clipboard.
struct TX11Clipboard::TReading {
  Atom Property = 0;
  Time At = CurrentTime;  // of our request: an answer to an earlier one is not this one's
  int Target = 0;         // into the targets asked in turn
  bool Incremental = false;
  Atom Type = 0;
  std::string Bytes;
  int64_t Deadline = 0;  // without a word from the owner
  int64_t Until = 0;     // in all
};

namespace {

// The connections given up with their server: Xlib waits for ever in the close of one
// whose loss another thread met, so they are kept, and nothing more is asked of them.
// Never destroyed, so that they stay the process's to its end.
std::mutex g_lostLock;
std::vector<Display*>& g_lost = *new std::vector<Display*>;

void PutUtf8(std::string& Out, const std::string& Ansi, size_t& At) {
  const auto* p = reinterpret_cast<const unsigned char*>(Ansi.data());
  size_t bytes = 1;
  AppendUtf8(Out, AnsiCharAt(p + At, p + Ansi.size(), bytes));
  At += bytes;
}

// Whether the property event is the change of our window's time stamp property.
Bool IsStamp(Display*, XEvent* e, XPointer property) {
  return e->type == PropertyNotify && e->xproperty.atom == *reinterpret_cast<Atom*>(property);
}

}  // namespace

std::string Latin1ToUtf8(const std::string& Bytes) {
  std::string out;
  out.reserve(Bytes.size());
  for (unsigned char c : Bytes) AppendUtf8(out, c);
  return out;
}

std::string CompoundTextToUtf8(const std::string& Bytes) {
  // What the left (GL, 0x21-0x7E) and right (GR, 0xA1-0xFE) halves stand for.
  enum TSet { kAscii, kLatin1, kGb2312, kUnknown94, kUnknown94x2 };
  TSet gl = kAscii, gr = kLatin1;
  std::string out;
  out.reserve(Bytes.size());
  const size_t n = Bytes.size();
  auto at = [&](size_t i) { return static_cast<unsigned char>(Bytes[i]); };
  for (size_t i = 0; i < n;) {
    const unsigned char c = at(i);
    if (c == 0x1B) {
      // ESC, its intermediate bytes (0x20-0x2F), its final byte.
      size_t j = i + 1;
      while (j < n && at(j) >= 0x20 && at(j) <= 0x2F) ++j;
      if (j >= n) break;
      const std::string mid = Bytes.substr(i + 1, j - i - 1);
      const unsigned char final = at(j);
      i = j + 1;
      if (mid == "(") gl = final == 'B' || final == 'J' ? kAscii : kUnknown94;
      else if (mid == "-") gr = final == 'A' ? kLatin1 : kUnknown94;
      else if (mid == "$(") gl = final == 'A' ? kGb2312 : kUnknown94x2;
      else if (mid == "$)") gr = final == 'A' ? kGb2312 : kUnknown94x2;
      else if (mid == "%" && final == 'G') {
        // UTF-8 up to the return to the standard coding.
        const size_t end = Bytes.find("\x1B%@", i);
        out.append(Bytes, i, (end == std::string::npos ? n : end) - i);
        i = end == std::string::npos ? n : end + 3;
      } else if (mid == "%/" && i + 2 <= n) {
        // An extended segment of a set by name: its length, then the name, STX, the bytes.
        const size_t length = static_cast<size_t>((at(i) & 0x7F) * 128 + (at(i + 1) & 0x7F));
        i = std::min(n, i + 2 + length);
        out += '?';
      }
      continue;
    }
    if (c == 0x9B) {
      // A direction's start or end (CSI ... ]): no text.
      while (i < n && at(i) != ']') ++i;
      ++i;
      continue;
    }
    if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0)) {
      if (c == '\n' || c == '\t') out += static_cast<char>(c);
      ++i;
      continue;
    }
    const bool left = c < 0x80;
    const TSet set = left ? gl : gr;
    if (set == kGb2312 || set == kUnknown94x2) {
      if (i + 1 >= n) break;
      if (set == kGb2312) {
        const std::string pair = {static_cast<char>(c | 0x80), static_cast<char>(at(i + 1) | 0x80)};
        size_t from = 0;
        PutUtf8(out, pair, from);
      } else {
        out += '?';
      }
      i += 2;
      continue;
    }
    if (set == kAscii) out += static_cast<char>(c);
    else if (set == kLatin1) AppendUtf8(out, c);
    else out += '?';
    ++i;
  }
  return out;
}

TX11Clipboard::TX11Clipboard(std::function<void()> Changed, const char* DisplayName) : changed_(std::move(Changed)) {
  // Xlib made ready for threads before any other call of it, as SDL's start does.
  RouteX11Errors();
  Display* d = XOpenDisplay(DisplayName);
  if (!d) return;
  // Its errors (a requestor's window gone before its piece was written) are its own, and
  // so is its loss: the thread ends and the program goes on (where the server went, the
  // program's own connection tells it so).
  route_ = TX11ErrorRoute(
      d, [](void*, const TX11Error&) { return true; }, [](void*) {});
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
                         "BRISQUELL_CLIPBOARD_TIME",
                         "STRING",
                         "COMPOUND_TEXT",
                         "CLIPBOARD_MANAGER",
                         "SAVE_TARGETS",
                         "BRISQUELL_SAVE_TARGETS",
                         "BRISQUELL_PASTE",
                         "BRISQUELL_PASTE_AGAIN",
                         "MULTIPLE"};
  constexpr int kNames = sizeof names / sizeof names[0];
  Atom atoms[kNames];
  XInternAtoms(d, const_cast<char**>(names), kNames, False, atoms);
  clipboard_ = atoms[0], targets_ = atoms[1], timestamp_ = atoms[2], utf8_ = atoms[3], mimeUtf8_ = atoms[4];
  textAtom_ = atoms[5], incr_ = atoms[6], stampProperty_ = atoms[7], string_ = atoms[8], compound_ = atoms[9];
  manager_ = atoms[10], saveTargets_ = atoms[11], saveProperty_ = atoms[12];
  pasteProperties_[0] = atoms[13], pasteProperties_[1] = atoms[14];
  multiple_ = atoms[15];
  // A ChangeProperty request's header before its bytes: six words, seven in the long form.
  const long extended = XExtendedMaxRequestSize(d);
  limit_ = extended > 0 ? static_cast<size_t>(extended - 7) * 4 : static_cast<size_t>(XMaxRequestSize(d) - 6) * 4;
  piece_ = std::min<size_t>(limit_, size_t(1) << 20);
  wake_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  XFlush(d);
  display_ = d;
  thread_ = std::thread([this] { Run(); });
}

TX11Clipboard::~TX11Clipboard() { End(); }

void TX11Clipboard::End() {
  auto* d = static_cast<Display*>(display_);
  if (!d) return;
  {
    std::unique_lock<std::mutex> g(lock_);
    stop_ = true;
    stopAt_ = Now();
    Wake();
    // The thread ends by itself once the manager answered or its limits passed. A server
    // that no longer answers holds the thread in a write or a reply, which the socket's
    // shutdown ends, at the same bound (a little later, so that a thread at its own
    // bound ends by itself): measured by the clipboard's clock, which a test drives.
    const int64_t until = stopAt_ + 3 * static_cast<int64_t>(handOverMs_) + 250;
    for (int64_t left; !ended_ && (left = until - Now()) > 0;)
      answered_.wait_for(g, std::chrono::milliseconds(std::min<int64_t>(left, 50)));
    if (!ended_) {
      shutdown(ConnectionNumber(d), SHUT_RDWR);
      gone_ = true;
    }
  }
  thread_.join();
  under_.clear();
  current_.reset();
  read_.reset();
  {
    // A clock moved on another thread wakes nobody from now on.
    std::lock_guard<std::mutex> g(lock_);
    close(wake_);
    wake_ = -1;
  }
  display_ = nullptr;
  if (gone_) {
    // Xlib's close of a connection whose loss the thread met waits for ever.
    std::lock_guard<std::mutex> g(g_lostLock);
    g_lost.push_back(d);
    return;
  }
  XDestroyWindow(d, window_);
  XCloseDisplay(d);
}

bool TX11Clipboard::Offer(TClipboardSource Text) {
  if (!display_ || gone_) return false;
  std::unique_lock<std::mutex> g(lock_);
  if (stop_) return false;
  offer_ = std::move(Text);
  const uint64_t mine = ++offered_;
  offerWaiting_ = true;
  Wake();
  answered_.wait_for(g, std::chrono::seconds(5), [&] { return taken_ >= mine || gone_ || ended_; });
  return taken_ >= mine && owned_;
}

TX11Clipboard::TReadEnd TX11Clipboard::Read(std::string& Utf8, const std::function<bool()>& Meanwhile) {
  Utf8.clear();
  if (!display_ || gone_) return TReadEnd::kNone;
  std::unique_lock<std::mutex> g(lock_);
  if (stop_) return TReadEnd::kNone;
  const uint64_t mine = ++readAsked_;
  readGivenUp_ = false;
  readWanted_ = true;
  Wake();
  // The thread answers every read it was asked for, also as it ends.
  for (bool givenUp = false; readAnswered_ < mine && !ended_;) {
    answered_.wait_for(g, std::chrono::milliseconds(16));
    if (readAnswered_ >= mine || ended_ || givenUp || !Meanwhile) continue;
    g.unlock();
    givenUp = !Meanwhile();
    g.lock();
    if (givenUp) {
      readGivenUp_ = true;
      Wake();
    }
  }
  if (readAnswered_ != mine) return TReadEnd::kNone;
  Utf8 = std::move(readText_);
  readText_.clear();
  return readEnd_;
}

// Under lock_, which the descriptor's close takes too.
void TX11Clipboard::Wake() {
  const uint64_t one = 1;
  if (wake_ >= 0 && write(wake_, &one, sizeof one) < 0) {
    // the counter is full: the thread is woken anyway
  }
}

void TX11Clipboard::SetClock(std::function<int64_t()> Clock) {
  {
    std::lock_guard<std::mutex> g(clockLock_);
    clock_ = std::move(Clock);
  }
  ClockMoved();
}

void TX11Clipboard::ClockMoved() {
  std::lock_guard<std::mutex> g(lock_);
  Wake();
  // The end's own wait measures by it too.
  answered_.notify_all();
}

int64_t TX11Clipboard::Now() {
  std::lock_guard<std::mutex> g(clockLock_);
  return clock_ ? clock_() : NowMs();
}

bool TX11Clipboard::Stopping() {
  std::lock_guard<std::mutex> g(lock_);
  return stop_;
}

void TX11Clipboard::Run() {
  auto* d = static_cast<Display*>(display_);
  for (;;) {
    if (Stopping()) {
      // A paste waiting is not the close's.
      if (read_) EndRead(TReadEnd::kNone);
      // What the user copied outlives the program where a manager keeps it.
      if (handOver_ == 0) {
        const int begun = BeginHandOver() ? 1 : 2;
        std::lock_guard<std::mutex> g(lock_);
        handOver_ = begun;
        answered_.notify_all();
      }
      if (HandOverOver()) break;
    } else {
      Take();
      if (readWanted_) StartRead();
      if (read_ && readGivenUp_) EndRead(TReadEnd::kNone);
    }
    while (!gone_ && XPending(d) > 0) {
      XEvent e;
      XNextEvent(d, &e);
      Handle(&e);
      // A new copy goes before the pieces of transfers under way, whose requestors keep
      // the queue from ever being empty.
      if (offerWaiting_ && !Stopping()) Take();
    }
    if (gone_) break;
    const int64_t now = Now();
    for (size_t i = under_.size(); i-- > 0;)
      if (under_[i]->Deadline <= now) Drop(i);
    // An owner that keeps us waiting without a word, or too long in all: its text stays
    // its own.
    if (read_ && (read_->Deadline <= now || read_->Until <= now)) EndRead(TReadEnd::kNone);
    // A request that came while the flush wrote (a given-up transfer's last words) is read
    // with the write into the library's queue, not left in the socket: the wait below did
    // not see it, and its reader waited for the next event, for ever where none came. The
    // manager's answer ends the close at once: the wait below had no bound then.
    const bool stopping = Stopping();
    if (XPending(d) > 0 || (!stopping && (readWanted_ || (read_ && readGivenUp_))) || (stopping && HandOverOver()))
      continue;
    if (gone_) break;
    pollfd fds[2] = {{ConnectionNumber(d), POLLIN, 0}, {wake_, POLLIN, 0}};
    poll(fds, 2, Wait());
    uint64_t woken = 0;
    if (read(wake_, &woken, sizeof woken) < 0) woken = 0;
  }
  owned_ = false;
  reading_ = false;
  // An offer waiting for the thread is answered: the clipboard is not the desktop's; so is
  // a read.
  std::lock_guard<std::mutex> g(lock_);
  taken_ = offered_;
  if (readAnswered_ < readAsked_) {
    readAnswered_ = readAsked_;
    readEnd_ = TReadEnd::kNone;
    readText_.clear();
  }
  ended_ = true;
  answered_.notify_all();
}

// Until the first transfer's requestor is given up, the read's owner or the clipboard
// manager; without one no limit.
int TX11Clipboard::Wait() {
  int64_t first = INT64_MAX;
  for (const auto& t : under_) first = std::min(first, t->Deadline);
  if (read_) first = std::min({first, read_->Deadline, read_->Until});
  if (handOver_ == 1) first = std::min({first, handOverQuiet_, handOverEnd_});
  if (first == INT64_MAX) return -1;
  return static_cast<int>(std::clamp<int64_t>(first - Now(), 0, INT_MAX));
}

// A time of the server's own, which requests made before it are refused by: that of an
// empty change to a property of our window.
unsigned long TX11Clipboard::ServerTime() {
  auto* d = static_cast<Display*>(display_);
  XChangeProperty(d, window_, stampProperty_, XA_STRING, 8, PropModeAppend, nullptr, 0);
  XSync(d, False);
  Time at = CurrentTime;
  // Only the stamp's own events: a piece of a read waits in the queue with them.
  for (XEvent e; XCheckIfEvent(d, &e, IsStamp, reinterpret_cast<XPointer>(&stampProperty_));)
    if (e.xproperty.window == window_) at = e.xproperty.time;
  return at;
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
  // A read under way is of a text the copy replaces (one asked meanwhile finds the copy
  // ours).
  if (read_) EndRead(TReadEnd::kNone);
  const Time at = ServerTime();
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
    case SelectionNotify:
      if (e.xselection.requestor != window_) break;
      if (e.xselection.selection == manager_ && handOver_ == 1) handOver_ = 2;
      else if (e.xselection.selection == clipboard_) Guarded([&] { ReadAnswer(Event); });
      break;
    case SelectionClear:
      if (e.xselectionclear.selection != clipboard_ || e.xselectionclear.window != window_) break;
      owned_ = false;
      current_.reset();
      if (!Stopping() && changed_) changed_();
      break;
    case PropertyNotify:
      if (e.xproperty.window == window_) {
        if (read_ && read_->Incremental && e.xproperty.atom == read_->Property && e.xproperty.state == PropertyNewValue)
          Guarded([&] { ReadPiece(); });
        break;
      }
      if (e.xproperty.state != PropertyDelete) break;
      for (size_t i = 0; i < under_.size(); ++i) {
        TTransfer& t = *under_[i];
        if (t.Requestor != e.xproperty.window || t.Property != e.xproperty.atom) continue;
        if (t.Done) Drop(i);
        else NextPiece(t);
        HandOverProgress();
        break;
      }
      break;
    case DestroyNotify:
      if (handOver_ == 1 && e.xdestroywindow.window == handOverManager_) handOver_ = 2;
      for (size_t i = under_.size(); i-- > 0;)
        if (under_[i]->Requestor == e.xdestroywindow.window) {
          under_.erase(under_.begin() + static_cast<std::ptrdiff_t>(i));
          transfers_ = static_cast<int>(under_.size());
        }
      break;
    default: break;
  }
}

// A text the memory cannot hold is one too large to paste: nothing thrown may leave the
// thread, which would end the program before its book is closed.
void TX11Clipboard::Guarded(const std::function<void()>& Step) {
  try {
    Step();
  } catch (const std::bad_alloc&) {
    if (read_) read_->Bytes = std::string();
    EndRead(TReadEnd::kTooLarge);
    Answer(TReadEnd::kTooLarge, std::string());
  }
}

void TX11Clipboard::Request(void* Event) {
  const XSelectionRequestEvent& r = static_cast<XEvent*>(Event)->xselectionrequest;
  auto* d = static_cast<Display*>(display_);
  HandOverProgress();
  // A requestor of long ago names no property: the target is its name.
  const Atom property = r.property != None ? r.property : r.target;
  bool answered = false;
  if (r.selection == clipboard_ && r.owner == window_ && current_ && (r.time == CurrentTime || r.time >= since_)) {
    // Several targets at once name their list in the property, which an old requestor
    // without one cannot.
    if (r.target == multiple_) answered = r.property != None && ConvertSeveral(r.requestor, r.property);
    else answered = Convert(r.requestor, r.target, property);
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

// Our text as Target into the requestor's Property; false for a target we do not have.
bool TX11Clipboard::Convert(unsigned long Requestor, unsigned long Target, unsigned long Property) {
  auto* d = static_cast<Display*>(display_);
  if (Target == targets_) {
    // MULTIPLE is named as well: a requestor asks for several targets at once only of an
    // owner that lists it. STRING only where every character has a Latin-1 form: a
    // requestor that takes nothing else pasted nothing of ours.
    std::vector<Atom> targets = {targets_, timestamp_, utf8_, mimeUtf8_, textAtom_};
    if (current_->HasLatin1Form()) targets.push_back(string_);
    targets.push_back(multiple_);
    XChangeProperty(d, Requestor, Property, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(targets.data()), static_cast<int>(targets.size()));
    return true;
  }
  if (Target == timestamp_) {
    const long at = static_cast<long>(since_);
    XChangeProperty(d, Requestor, Property, XA_INTEGER, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&at), 1);
    return true;
  }
  if (Target == utf8_ || Target == mimeUtf8_ || Target == textAtom_)
    return Send(Requestor, Property, Target == mimeUtf8_ ? mimeUtf8_ : utf8_);
  if (Target == string_ && current_->HasLatin1Form()) return Send(Requestor, Property, string_);
  return false;
}

// A MULTIPLE request: the requestor's property lists pairs of a target and a property,
// each converted as if asked alone; a pair refused has its property made None in the list
// written back. Refused whole, every target was lost to a requestor that asks so.
bool TX11Clipboard::ConvertSeveral(unsigned long Requestor, unsigned long Property) {
  auto* d = static_cast<Display*>(display_);
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(d, Requestor, Property, 0, 1 << 16, False, AnyPropertyType, &type, &format, &count, &after,
                         &data) != Success)
    return false;
  std::vector<long> pairs;
  if (data && format == 32) pairs.assign(reinterpret_cast<long*>(data), reinterpret_cast<long*>(data) + count);
  if (data) XFree(data);
  pairs.resize(pairs.size() / 2 * 2);
  if (pairs.empty()) return false;
  for (size_t i = 0; i < pairs.size(); i += 2) {
    const auto target = static_cast<unsigned long>(pairs[i]), property = static_cast<unsigned long>(pairs[i + 1]);
    if (property == None || target == multiple_ || !Convert(Requestor, target, property)) pairs[i + 1] = None;
  }
  XChangeProperty(d, Requestor, Property, type, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(pairs.data()), static_cast<int>(pairs.size()));
  return true;
}

bool TX11Clipboard::Send(unsigned long Requestor, unsigned long Property, unsigned long Type) {
  auto* d = static_cast<Display*>(display_);
  TText& text = *current_;
  const bool latin1 = Type == string_;
  size_t& measured = latin1 ? text.Latin1Size : text.Size;
  if (measured == SIZE_MAX) measured = TDesktopText(text.Source, latin1).Size();
  const size_t size = measured;
  if (size <= limit_) {
    std::string all;
    all.reserve(size);
    TDesktopText reader(text.Source, latin1);
    while (reader.Next(all, size_t(1) << 20)) {}
    XChangeProperty(d, Requestor, Property, Type, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(all.data()), static_cast<int>(all.size()));
    return true;
  }
  if (size > static_cast<size_t>(LONG_MAX)) return false;
  // A requestor asking again on the same property gave the earlier transfer up.
  for (size_t i = under_.size(); i-- > 0;)
    if (under_[i]->Requestor == Requestor && under_[i]->Property == Property) Drop(i);
  // Told of the requestor deleting each piece (its cue for the next) and of its window's end.
  XSelectInput(d, Requestor, PropertyChangeMask | StructureNotifyMask);
  const long announced = static_cast<long>(size);
  // The requestor's time runs from before it can hear of the transfer.
  const int64_t deadline = Now() + stallMs_;
  XChangeProperty(d, Requestor, Property, incr_, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&announced), 1);
  under_.push_back(std::unique_ptr<TTransfer>(
      new TTransfer{Requestor, Property, Type, TDesktopText(text.Source, latin1), deadline, false}));
  transfers_ = static_cast<int>(under_.size());
  return true;
}

// The transfer's next piece; past the end, the empty one that ends it.
void TX11Clipboard::NextPiece(TTransfer& t) {
  std::string piece;
  t.Done = !t.Reader.Next(piece, piece_);
  // Set before the piece goes: a large one is written at once, and its requestor may take
  // it and stop before this thread comes back.
  t.Deadline = Now() + stallMs_;
  XChangeProperty(static_cast<Display*>(display_), t.Requestor, t.Property, t.Type, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(piece.data()), static_cast<int>(piece.size()));
}

void TX11Clipboard::Drop(size_t Index) {
  const Window requestor = under_[Index]->Requestor;
  under_.erase(under_.begin() + static_cast<std::ptrdiff_t>(Index));
  transfers_ = static_cast<int>(under_.size());
  // The clipboard manager's window is watched for its end while the hand-over waits.
  if (std::none_of(under_.begin(), under_.end(), [&](const auto& t) { return t->Requestor == requestor; }))
    XSelectInput(static_cast<Display*>(display_), requestor,
                 handOver_ == 1 && requestor == handOverManager_ ? StructureNotifyMask : NoEventMask);
}

// ---------------------------------------------------------------------------------
// Another program's text

void TX11Clipboard::StartRead() {
  uint64_t serving = 0;
  {
    std::lock_guard<std::mutex> g(lock_);
    serving = readAsked_;
  }
  readWanted_ = false;
  auto* d = static_cast<Display*>(display_);
  // A read under way was given up by its reader: its late answer goes to the other
  // property, where it is not taken for the new one's.
  const Atom used = read_ ? read_->Property : pasteProperties_[1];
  if (read_) EndRead(TReadEnd::kNone);
  readServing_ = serving;
  const Window owner = owned_ ? None : XGetSelectionOwner(d, clipboard_);
  if (owner == None || owner == window_) {
    Answer(TReadEnd::kNone, std::string());
    return;
  }
  read_ = std::make_unique<TReading>();
  read_->Property = used == pasteProperties_[0] ? pasteProperties_[1] : pasteProperties_[0];
  XDeleteProperty(d, window_, read_->Property);
  // The server's clock moves by the millisecond, so that two reads begun close together
  // had the same time: the older one's answer was taken for the newer one's, its property
  // found empty, and the owner's text never read. Each read's time is after the last one's.
  uint32_t at = static_cast<uint32_t>(ServerTime());
  if (static_cast<int32_t>(at - lastReadAt_) <= 0) at = lastReadAt_ + 1;
  lastReadAt_ = at;
  read_->At = at;
  read_->Until = Now() + 3 * static_cast<int64_t>(readMs_);
  reading_ = true;
  AskOwner();
}

Atom TX11Clipboard::Asked() const {
  const Atom asked[] = {utf8_, string_, compound_};
  return asked[read_->Target];
}

void TX11Clipboard::AskOwner() {
  read_->Deadline = Now() + readMs_;
  XConvertSelection(static_cast<Display*>(display_), clipboard_, Asked(), read_->Property, window_, read_->At);
}

void TX11Clipboard::EndRead(TReadEnd How) {
  if (!read_) return;
  XDeleteProperty(static_cast<Display*>(display_), window_, read_->Property);
  read_.reset();
  reading_ = false;
  ++readsEnded_;
  if (How != TReadEnd::kText) Answer(How, std::string());
}

// The reader waiting for the read it asked for is answered; a read it asked for since
// is still to come.
void TX11Clipboard::Answer(TReadEnd How, std::string Utf8) {
  std::lock_guard<std::mutex> g(lock_);
  if (readServing_ <= readAnswered_) return;
  readAnswered_ = readServing_;
  readEnd_ = How;
  readText_ = std::move(Utf8);
  answered_.notify_all();
}

namespace {

// A property's whole value appended to Bytes, deleted as it is read (the owner's cue for a
// next piece); false where it cannot be read, or where Bytes would pass Limit with it
// (TooLarge), nothing of it appended then.
bool TakeProperty(Display* d, Window w, Atom Property, Atom& Type, std::string& Bytes, size_t Limit, bool& TooLarge) {
  Type = None;
  TooLarge = false;
  const size_t before = Bytes.size();
  for (long offset = 0;;) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // A large value in parts; the last part's read deletes it.
    if (XGetWindowProperty(d, w, Property, offset, 1 << 22, True, AnyPropertyType, &type, &format, &count, &after,
                           &data) != Success) {
      Bytes.resize(before);
      return false;
    }
    Type = type;
    const size_t bytes = data ? count * static_cast<size_t>(format == 32 ? sizeof(long) : format / 8) : 0;
    // Checked before it is held: a text larger than its owner said grew past the limit.
    if (Bytes.size() + bytes + (format == 8 ? after : 0) > Limit) {
      if (data) XFree(data);
      Bytes.resize(before);
      TooLarge = true;
      return false;
    }
    if (bytes) {
      Bytes.append(reinterpret_cast<const char*>(data), bytes);
      offset += static_cast<long>(count * static_cast<unsigned long>(format) / 32);
    }
    if (data) XFree(data);
    if (after == 0 || type == None) return type != None;
  }
}

}  // namespace

void TX11Clipboard::ReadAnswer(void* Event) {
  const XSelectionEvent& n = static_cast<XEvent*>(Event)->xselection;
  // An answer to another request of ours (an older read's, another target's) is not this one's.
  if (!read_ || n.time != read_->At || read_->Incremental || n.target != Asked()) return;
  if (n.property != None && n.property != read_->Property) return;
  if (n.property == None) {
    // This target refused: the next one.
    if (++read_->Target < 3) AskOwner();
    else EndRead(TReadEnd::kNone);
    return;
  }
  Atom type = None;
  std::string bytes;
  bool tooLarge = false;
  if (!TakeProperty(static_cast<Display*>(display_), window_, read_->Property, type, bytes, readBytes_, tooLarge))
    return EndRead(tooLarge ? TReadEnd::kTooLarge : TReadEnd::kNone);
  if (type != incr_) return EndRead(type, std::move(bytes));
  // The pieces follow, each once we deleted the one before (the read above did); the
  // owner told at least how many bytes come.
  read_->Incremental = true;
  long size = 0;
  if (bytes.size() >= sizeof size) std::memcpy(&size, bytes.data(), sizeof size);
  if (size > 0 && static_cast<size_t>(size) > readBytes_) return EndRead(TReadEnd::kTooLarge);
  if (size > 0) read_->Bytes.reserve(static_cast<size_t>(size));
  read_->Deadline = Now() + readMs_;
}

void TX11Clipboard::ReadPiece() {
  Atom type = None;
  bool tooLarge = false;
  const size_t before = read_->Bytes.size();
  // Our own deletion's event has nothing to read.
  if (!TakeProperty(static_cast<Display*>(display_), window_, read_->Property, type, read_->Bytes, readBytes_,
                    tooLarge)) {
    if (tooLarge) EndRead(TReadEnd::kTooLarge);
    return;
  }
  if (read_->Bytes.size() == before) {
    EndRead(read_->Type, std::move(read_->Bytes));
    return;
  }
  read_->Type = type;
  read_->Deadline = Now() + readMs_;
}

void TX11Clipboard::EndRead(unsigned long Type, std::string Bytes) {
  std::string text = Type == string_     ? Latin1ToUtf8(Bytes)
                     : Type == compound_ ? CompoundTextToUtf8(Bytes)
                                         : std::move(Bytes);
  Bytes = std::string();
  EndRead(TReadEnd::kText);
  Answer(TReadEnd::kText, std::move(text));
}

// ---------------------------------------------------------------------------------
// The close: the clipboard manager keeps our text

bool TX11Clipboard::BeginHandOver() {
  auto* d = static_cast<Display*>(display_);
  if (gone_ || !owned_ || !current_) return false;
  handOverManager_ = XGetSelectionOwner(d, manager_);
  if (handOverManager_ == None) return false;
  // A manager that goes away answers nothing: its window's end ends the wait.
  XSelectInput(d, handOverManager_, StructureNotifyMask);
  // The targets the manager is to save, as the convention asks: our text's.
  const Atom saved[] = {utf8_};
  XChangeProperty(d, window_, saveProperty_, XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(saved), 1);
  const Time at = ServerTime();
  // Gone before it could tell us: nobody to wait for.
  if (XGetSelectionOwner(d, manager_) != handOverManager_) return false;
  // The manager's time runs from before it can hear of the request.
  handOverQuiet_ = Now() + handOverMs_;
  {
    std::lock_guard<std::mutex> g(lock_);
    handOverEnd_ = stopAt_ + 3 * static_cast<int64_t>(handOverMs_);
  }
  XConvertSelection(d, manager_, saveTargets_, saveProperty_, window_, at);
  XFlush(d);
  return true;
}

bool TX11Clipboard::HandOverOver() {
  if (handOver_ != 1) return handOver_ == 2;
  const int64_t now = Now();
  return now >= handOverQuiet_ || now >= handOverEnd_;
}

// The manager at work (a request, a piece taken): it may take a while more.
void TX11Clipboard::HandOverProgress() {
  if (handOver_ == 1) handOverQuiet_ = Now() + handOverMs_;
}
