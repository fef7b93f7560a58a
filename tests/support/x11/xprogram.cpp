/*
 * Runs small X clients that own a selection and answer requests for it from a thread. A derived
 * constructor interns its atoms and calls Own last, which takes the selection and starts Loop;
 * Loop hands events to Handle and calls Tick between waits for work that is due later. The test's
 * side reads values fixed before the thread starts, atomics, or strings under a lock. Each derived
 * destructor calls End, so the thread is gone before the members it uses.
 */
#include "tests/support/x11/xprogram.h"

#include "platform/host/x11_errors.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <mutex>
#include <thread>
#include <utility>

namespace {

using TClock = std::chrono::steady_clock;

// A program of the desktop: a connection, a window and a thread answering from its loop.
// A peer's window gone while it still writes to it is what other programs meet too: that
// error is the connection's own; the loss of the server ends neither the test program
// (Xlib's own handler exits) nor waits in a close (Xlib's close of a connection lost on
// another thread never returns: a lost one is kept).
class TProgram {
 public:
  explicit TProgram(const std::string& Name) {
    RouteX11Errors();
    d_ = XOpenDisplay(Name.empty() ? nullptr : Name.c_str());
    if (!d_) return;
    route_ = TX11ErrorRoute(
        d_, [](void*, const TX11Error& e) { return e.Code == BadWindow; }, [](void*) {});
    // Returning from this handler lets Xlib carry on, so the loops and Close look at lost_ to
    // learn that the connection is of no more use.
    XSetIOErrorExitHandler(
        d_, [](Display*, void* self) { static_cast<TProgram*>(self)->lost_ = true; }, this);
    // Never mapped: it exists to own the selection and to hold properties. The mask below tells
    // the manager of pieces arriving on it.
    w_ = XCreateSimpleWindow(d_, DefaultRootWindow(d_), 0, 0, 1, 1, 0, 0, 0);
    XSelectInput(d_, w_, PropertyChangeMask);
  }
  virtual ~TProgram() = default;
  TProgram(const TProgram&) = delete;
  TProgram& operator=(const TProgram&) = delete;

  bool Connected() const { return d_ != nullptr; }
  Window W() const { return w_; }
  bool Told() const { return told_; }
  bool Ended() const { return ended_; }

 protected:
  // The derived class's last step: the thread ends before what it reads goes.
  void End() {
    // The loop looks at stop_ after each wait of at most 5 ms, so the join is short. Without a
    // connection no thread was started and there is nothing to join.
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    Close();
  }
  void Own(const char* Selection) {
    if (!d_) return;
    XSetSelectionOwner(d_, Intern(Selection), w_, CurrentTime);
    // The selection is taken by the time the constructor returns, so a test can ask for it right
    // away.
    XSync(d_, False);
    // From here the connection is used by the thread alone, until End has joined it.
    thread_ = std::thread([this] { Loop(); });
  }
  // As a program that ends: its windows and selections go with its connection.
  void Close() {
    // Called on the thread when a program ends by itself, and again from End; ended_ makes the
    // second call do nothing.
    if (!d_ || ended_) return;
    ended_ = true;
    if (lost_) {
      // Never destroyed: held to the process's end.
      static std::vector<Display*>& kept = *new std::vector<Display*>;
      kept.push_back(d_);
    } else {
      XCloseDisplay(d_);
    }
  }
  virtual void Handle(XEvent& e) = 0;
  virtual void Tick() {}
  Atom Intern(const char* Name) { return XInternAtom(d_, Name, False); }
  void Notify(const XSelectionRequestEvent& r, bool Answered) {
    XEvent n{};
    n.xselection.type = SelectionNotify;
    n.xselection.requestor = r.requestor;
    n.xselection.selection = r.selection;
    n.xselection.target = r.target;
    // A property of None tells the requestor that it was refused.
    n.xselection.property = Answered ? (r.property != None ? r.property : r.target) : None;
    n.xselection.time = r.time;
    XSendEvent(d_, r.requestor, False, NoEventMask, &n);
    XFlush(d_);
  }
  // A property's whole value, deleted as read; its type.
  Atom Take(Window W, Atom Property, std::string& Bytes) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // The length, in units of four bytes, is large enough to read the value in one go. Deleting it
    // matters beyond tidiness: in an incremental transfer the deletion is the sender's cue for the
    // next piece. A value that is not of format 8, such as the size announced with INCR, leaves
    // Bytes empty, and the caller goes by the type.
    XGetWindowProperty(d_, W, Property, 0, LONG_MAX / 4, True, AnyPropertyType, &type, &format, &count, &after, &data);
    Bytes.clear();
    if (data && format == 8) Bytes.assign(reinterpret_cast<const char*>(data), count);
    if (data) XFree(data);
    return type;
  }

  Display* d_ = nullptr;
  Window w_ = 0;
  std::atomic<bool> lost_ = false;

 private:
  void Loop() {
    while (!stop_ && !lost_ && !ended_) {
      // Drained before the poll, because events already in Xlib's queue would not wake a wait on
      // the socket. Both flags are read first since Handle may close the connection, and d_ keeps
      // its old value after that.
      while (!lost_ && !ended_ && XPending(d_) > 0) {
        XEvent e;
        XNextEvent(d_, &e);
        if (e.type == SelectionClear) told_ = true;
        Handle(e);
      }
      if (ended_) break;
      Tick();
      pollfd fd{ConnectionNumber(d_), POLLIN, 0};
      // The timeout is there for Tick: work that falls due is picked up within about 5 ms even
      // when no event comes.
      poll(&fd, 1, 5);
    }
  }

  TX11ErrorRoute route_;
  std::thread thread_;
  std::atomic<bool> stop_ = false, told_ = false, ended_ = false;
};

}  // namespace

// A request for the text waits in due_ until Tick passes it to Serve, which writes it whole or
// announces an incremental transfer; NextPiece then runs on each deletion by the requestor.
// transfer_ holds one such transfer at a time.
struct TXCopier::TImpl : TProgram {
  TImpl(TXCopy Copy, const std::string& Name) : TProgram(Name), copy_(std::move(Copy)) {
    if (!d_) return;
    targets_ = Intern("TARGETS"), incr_ = Intern("INCR");
    for (const std::string& t : copy_.Targets) offered_.push_back(Intern(t.c_str()));
    // Last, because the thread calls Handle at once and needs the atoms and offered_ complete.
    Own("CLIPBOARD");
  }
  ~TImpl() override { End(); }

  void Handle(XEvent& e) override {
    if (e.type == PropertyNotify && e.xproperty.state == PropertyDelete) return NextPiece(e.xproperty);
    if (e.type != SelectionRequest) return;
    const XSelectionRequestEvent& r = e.xselectionrequest;
    if (r.target == targets_) {
      // The list of targets is answered at once and not counted; DelayMs and asked_ concern the
      // text alone.
      std::vector<Atom> list = {targets_};
      list.insert(list.end(), offered_.begin(), offered_.end());
      XChangeProperty(d_, r.requestor, r.property, XA_ATOM, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(list.data()), static_cast<int>(list.size()));
      Notify(r, true);
    } else if (std::find(offered_.begin(), offered_.end(), r.target) != offered_.end()) {
      ++asked_;
      // A negative delay drops the request without a word, though it has been counted. A delay of
      // 0 is served by the next Tick.
      if (copy_.DelayMs >= 0) due_.push_back({TClock::now() + std::chrono::milliseconds(copy_.DelayMs), r});
    } else {
      Notify(r, false);
    }
  }
  void Tick() override {
    // Walked from the back so that erasing shifts only entries already seen: with three waiting,
    // removing 1 moves 2 into its place, and 0 is still next.
    for (size_t i = due_.size(); i-- > 0;) {
      if (due_[i].first > TClock::now()) continue;
      // A copy, since the erase below destroys the entry.
      const XSelectionRequestEvent r = due_[i].second;
      due_.erase(due_.begin() + static_cast<std::ptrdiff_t>(i));
      Serve(r);
    }
  }
  void Serve(const XSelectionRequestEvent& r) {
    const std::string& b = copy_.Bytes;
    // With a Piece of 4, a text of 4 bytes still goes whole and one of 5 goes in pieces.
    if (!copy_.Piece || b.size() <= copy_.Piece) {
      XChangeProperty(d_, r.requestor, r.property, r.target, 8, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(b.data()), static_cast<int>(b.size()));
      return Notify(r, true);
    }
    // Told of the requestor deleting each piece, its cue for the next.
    XSelectInput(d_, r.requestor, PropertyChangeMask);
    const long announced = copy_.Announced >= 0 ? copy_.Announced : static_cast<long>(b.size());
    XChangeProperty(d_, r.requestor, r.property, incr_, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&announced), 1);
    transfer_ = {r.requestor, r.property, r.target, 0, true};
    Notify(r, true);
  }
  void NextPiece(const XPropertyEvent& p) {
    if (!transfer_.On || p.window != transfer_.Requestor || p.atom != transfer_.Property) return;
    const std::string& b = copy_.Bytes;
    // Ten bytes in pieces of 4 go as 4, 4 and 2; the next deletion finds nothing left and writes
    // an empty property, which is how the protocol marks the end.
    const size_t n = std::min(copy_.Piece, b.size() - transfer_.At);
    XChangeProperty(d_, transfer_.Requestor, transfer_.Property, transfer_.Type, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(b.data() + transfer_.At), static_cast<int>(n));
    XFlush(d_);
    if (n == 0) transfer_.On = false;
    else ++pieces_;
    transfer_.At += n;
    if (copy_.DiesInTransfer) {
      // The piece must have reached the server before the connection goes.
      XSync(d_, False);
      Close();
    }
  }

  struct TTransfer {
    ::Window Requestor = 0;
    Atom Property = 0, Type = 0;
    size_t At = 0;
    bool On = false;
  };
  TXCopy copy_;
  Atom targets_ = 0, incr_ = 0;
  std::vector<Atom> offered_;
  TTransfer transfer_;
  std::atomic<int> asked_ = 0, pieces_ = 0;
  std::vector<std::pair<TClock::time_point, XSelectionRequestEvent>> due_;
};

TXCopier::TXCopier(TXCopy Copy, const std::string& Display) : impl_(new TImpl(std::move(Copy), Display)) {}
// Defined here, where TImpl is complete; the header only declares it, and unique_ptr could not
// delete it there.
TXCopier::~TXCopier() = default;
bool TXCopier::Connected() const { return impl_->Connected(); }
unsigned long TXCopier::Window() const { return impl_->W(); }
int TXCopier::Asked() const { return impl_->asked_; }
int TXCopier::PiecesTaken() const { return impl_->pieces_; }
bool TXCopier::Lost() const { return impl_->Told(); }
bool TXCopier::Died() const { return impl_->Ended(); }

// A save request is held in asking_ until its answer. AskText has the clipboard's text put on this
// window; SelectionNotify brings it whole or announces pieces, which TakePiece gathers until an
// empty one, and Finish stores the result and answers.
struct TXManager::TImpl : TProgram {
  TImpl(TXManagerKind Kind, const std::string& Name, int SlowMs) : TProgram(Name), kind_(Kind), slowMs_(SlowMs) {
    if (!d_) return;
    clipboard_ = Intern("CLIPBOARD"), save_ = Intern("SAVE_TARGETS"), utf8_ = Intern("UTF8_STRING");
    incr_ = Intern("INCR"), property_ = Intern("TEST_MANAGER_KEPT");
    Own("CLIPBOARD_MANAGER");
  }
  ~TImpl() override { End(); }

  void Handle(XEvent& e) override {
    if (e.type == SelectionRequest && e.xselectionrequest.target == save_) {
      ++asked_;
      asking_ = e.xselectionrequest;
      // Before the switch, because kEnds closes the connection and the names could not be read
      // after it.
      NoteNamed();
      switch (kind_) {
        case TXManagerKind::kRefuses: Notify(asking_, false); break;
        case TXManagerKind::kMute: break;
        case TXManagerKind::kEnds: Close(); break;
        case TXManagerKind::kKeeps: AskText(); break;
        case TXManagerKind::kSlow: later_ = Later(); break;
      }
    } else if (e.type == SelectionNotify && e.xselection.requestor == w_) {
      std::string bytes;
      if (e.xselection.property == None) return Finish("");
      // Reading the INCR announcement also deletes it, which sets the sender going.
      if (Take(w_, property_, bytes) == incr_) {
        incremental_ = true;
        pieces_.clear();
      } else {
        Finish(bytes);
      }
    } else if (e.type == PropertyNotify && incremental_ && e.xproperty.window == w_ && e.xproperty.atom == property_ &&
               e.xproperty.state == PropertyNewValue) {
      if (kind_ == TXManagerKind::kSlow) later_ = Later();
      else TakePiece();
    }
  }
  void Tick() override {
    if (!later_ || *later_ > TClock::now()) return;
    later_.reset();
    // One timer serves both waits. With 300 ms and a text in three pieces it runs five times, once
    // before asking, then for each piece and for the empty one, so the save takes at least 1500
    // ms.
    if (incremental_) TakePiece();
    else AskText();
  }
  std::unique_ptr<TClock::time_point> Later() {
    return std::make_unique<TClock::time_point>(TClock::now() + std::chrono::milliseconds(slowMs_));
  }
  void AskText() {
    XConvertSelection(d_, clipboard_, utf8_, property_, w_, asking_.time);
    XFlush(d_);
  }
  void TakePiece() {
    std::string piece;
    Take(w_, property_, piece);
    XFlush(d_);
    if (piece.empty()) return Finish(pieces_);
    pieces_ += piece;
  }
  // The targets to save, as the program named them.
  void NoteNamed() {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // Read without deleting, as the property is the requestor's. Without one, data stays null and
    // the names end up empty.
    XGetWindowProperty(d_, asking_.requestor, asking_.property, 0, 64, False, XA_ATOM, &type, &format, &count, &after,
                       &data);
    std::string named;
    for (unsigned long i = 0; data && i < count; ++i) {
      char* n = XGetAtomName(d_, reinterpret_cast<Atom*>(data)[i]);
      named += std::string(named.empty() ? "" : " ") + (n ? n : "");
      if (n) XFree(n);
    }
    if (data) XFree(data);
    std::lock_guard<std::mutex> g(lock_);
    named_ = named;
  }
  // What it kept is told before its answer: the program may end at the answer, and its
  // test look at once.
  void Finish(const std::string& Bytes) {
    incremental_ = false;
    {
      std::lock_guard<std::mutex> g(lock_);
      kept_ = Bytes;
    }
    // Set after kept_, so a test that sees Done() finds the text in place.
    done_ = true;
    Notify(asking_, true);
  }

  TXManagerKind kind_;
  int slowMs_;
  Atom clipboard_ = 0, save_ = 0, utf8_ = 0, incr_ = 0, property_ = 0;
  XSelectionRequestEvent asking_{};
  bool incremental_ = false;
  std::string pieces_;
  // Null while nothing is waiting.
  std::unique_ptr<TClock::time_point> later_;
  std::atomic<int> asked_ = 0;
  std::atomic<bool> done_ = false;
  mutable std::mutex lock_;
  std::string kept_, named_;
};

TXManager::TXManager(TXManagerKind Kind, const std::string& Display, int SlowMs)
    : impl_(new TImpl(Kind, Display, SlowMs)) {}
TXManager::~TXManager() = default;
bool TXManager::Connected() const { return impl_->Connected(); }
int TXManager::Asked() const { return impl_->asked_; }
bool TXManager::Done() const { return impl_->done_; }
std::string TXManager::Kept() const {
  std::lock_guard<std::mutex> g(impl_->lock_);
  // The copy is made before the guard lets go, so the thread cannot change the text midway.
  return impl_->kept_;
}
std::string TXManager::Named() const {
  std::lock_guard<std::mutex> g(impl_->lock_);
  return impl_->named_;
}
