// The desktop's clipboard on X: our text as other X clients read it (xclip, and a
// requestor of the test's own that ends its transfer every way), whole at every size
// around what one request carries; other programs' texts as we read them (owners of the
// test's own that answer late, never, with one target each); the close, handing the text
// to a clipboard manager of the test's own, and never waiting for a server gone; the text
// made for the desktop a piece at a time. The X tests run under Xvfb (CTest sets
// BRISQUELL_SDL_SMOKE) with a request limit of 4 MB, so that the incremental transfer
// comes with a few megabytes.
#include "platform/core/encoding.h"
#include "platform/host/host.h"
#include "platform/host/x11_clipboard.h"
#include "platform/host/x11_errors.h"
#include "platform/win/input.h"
#include "platform/win/winuser.h"
#include "tests/support/build_kind.h"
#include "tests/support/x11/xselection.h"
#include "tools/xwatch/xvfb.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

// last: Xlib's macros (None, Bool ...) would break the headers above
#include <X11/Xatom.h>
#include <X11/Xlib.h>

extern char** environ;

namespace {

// The desktop's lines: CR LF made a bare line feed.
std::string DesktopLines(const std::string& Utf8) {
  std::string out;
  out.reserve(Utf8.size());
  size_t from = 0;
  for (size_t at; (at = Utf8.find("\r\n", from)) != std::string::npos; from = at + 1) out.append(Utf8, from, at - from);
  return out.append(Utf8, from, std::string::npos);
}

// The desktop's form of a text of ours.
std::string DesktopForm(const AnsiString& Text) { return DesktopLines(AnsiToUtf8(Text)); }

TClipboardSource Held(const AnsiString& Text) {
  auto held = std::make_shared<AnsiString>(Text);
  return TClipboardSource{held, held->data(), held->size(), false};
}

TClipboardSource HeldWide(const WideString& Text) {
  auto held = std::make_shared<WideString>(Text);
  return TClipboardSource{held, reinterpret_cast<const char*>(held->data()), held->size() * 2, true};
}

std::string ReadAll(TDesktopText& Reader, size_t Max, std::vector<size_t>* Pieces = nullptr) {
  std::string all;
  for (size_t before = 0; Reader.Next(all, Max); before = all.size())
    if (Pieces) Pieces->push_back(all.size() - before);
  return all;
}

// A text read a piece at a time is the whole text's desktop form, whatever the pieces'
// bounds cut: a CR LF, a double-byte character, bytes no character, a surrogate pair, an
// end before the block's (a NUL). Each piece holds something and no more than was asked.
TEST(DesktopText, PiecesMakeTheWholeTextWhereverTheyAreCut) {
  std::mt19937 random(20261215);
  const std::vector<std::string> parts = {"\r\n",   "\r",   "\n",   "\t",   "a",        "Z9",       "张",
                                          "联系人", "\x80", "\x81", "\xFF", "\x81\x0A", "\xA2\x40", "é"};
  for (int round = 0; round < testsupport::RoundsForBuild(400); ++round) {
    AnsiString text;
    const int n = static_cast<int>(random() % 40);
    for (int i = 0; i < n; ++i) {
      const std::string& p = parts[random() % parts.size()];
      text += p == "é" ? Utf8ToAnsi(reinterpret_cast<const char*>(u8"é")) : AnsiString(p);
    }
    const size_t max = 6 + random() % 20;
    SCOPED_TRACE("round " + std::to_string(round) + ", pieces of " + std::to_string(max));
    TDesktopText narrow(Held(text));
    std::vector<size_t> pieces;
    EXPECT_EQ(ReadAll(narrow, max, &pieces), DesktopForm(text));
    for (size_t p : pieces) {
      EXPECT_GT(p, 0u);
      EXPECT_LE(p, max);
    }
    EXPECT_EQ(narrow.Size(), DesktopForm(text).size());
    narrow.Rewind();
    EXPECT_EQ(ReadAll(narrow, max), DesktopForm(text)) << "read again";

    // The same as UTF-16, with a character beyond the basic plane.
    WideString wide = AnsiToWide(text);
    wide.insert(random() % (wide.size() + 1), u"\U0001F600");
    TDesktopText units(HeldWide(wide));
    pieces.clear();
    EXPECT_EQ(ReadAll(units, max, &pieces), DesktopLines(WideToUtf8(wide)));
    for (size_t p : pieces) EXPECT_LE(p, max);
  }
  // The text ends at its NUL; no text at all is none.
  AnsiString ended("a\r\nb", 4);
  ended += '\0';
  ended += "never";
  TDesktopText reader(Held(ended));
  EXPECT_EQ(ReadAll(reader, 64), "a\nb");
  TDesktopText none{TClipboardSource{}};
  EXPECT_EQ(ReadAll(none, 64), "");
  EXPECT_EQ(none.Size(), 0u);
}

// The X designations of COMPOUND_TEXT and Latin-1's STRING read as UTF-8: the sets a
// Chinese desktop's older programs write (GB 2312 in either half), Latin-1's right half,
// a UTF-8 segment, and what cannot be read (another double-byte set, a set named in an
// extended segment, an escape cut short) as "?" or nothing, never a byte out of place.
TEST(DesktopText, OtherProgramsTextsInTheirOldEncodingsReadAsUtf8) {
  const struct {
    const char* Why;
    std::string Compound;
    const char8_t* Utf8;
  } cases[] = {
      {"plain ASCII, a line feed and a TAB", "ab\n\tc", u8"ab\n\tc"},
      {"Latin-1's right half, the initial state", "caf\xE9", u8"café"},
      {"GB 2312 in the right half", "\x1B$)A\xD5\xC5\xC8\xFD", u8"张三"},
      {"GB 2312 in the left half", "\x1B$(A\x55\x45\x48\x7D", u8"张三"},
      {"GB 2312, then ASCII again", "\x1B$(A\x55\x45\x1B(B x", u8"张 x"},
      {"Latin-1 designated, then GB 2312 in the right half", "\x1B-A\xE9\x1B$)A\xC8\xFD", u8"é三"},
      {"a UTF-8 segment", "a\x1B%G\xE6\x9D\x8E\xC3\xA9\x1B%@b", u8"a李éb"},
      {"a UTF-8 segment without its end", "\x1B%G\xE6\x9D\x8E", u8"李"},
      {"a direction's start and end",
       "\x9B"
       "1]ab\x9B]",
       u8"ab"},
      {"another double-byte set", "\x1B$)B\xB0\xA1x", u8"?x"},
      {"an extended segment", "\x1B%/1\x80\x88gbk-0\x02\xD5\xC5z", u8"?z"},
      {"an escape cut short", "ab\x1B$", u8"ab"},
      {"a double-byte character cut short", "\x1B$)A\xD5", u8""},
      {"nothing", "", u8""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Why);
    EXPECT_EQ(CompoundTextToUtf8(c.Compound), reinterpret_cast<const char*>(c.Utf8));
  }
  EXPECT_EQ(Latin1ToUtf8("a\xE9\xFF\x80"), "a\xC3\xA9\xC3\xBF\xC2\x80");
  EXPECT_EQ(Latin1ToUtf8(""), "");
}

// ---------------------------------------------------------------------------------
// On an X server

// A text whose desktop form is Bytes bytes: contacts' lines as the grid's export writes
// them (Chinese, digits, TABs, CR LF), 62 bytes each on the desktop, then ASCII to fit.
AnsiString TextOfDesktopSize(size_t Bytes) {
  constexpr size_t kLine = 62;
  AnsiString text;
  text.reserve(Bytes);
  char line[96];
  for (size_t i = 0; i < Bytes / kLine; ++i) {
    const int n = static_cast<int>(i % 1000000);
    std::snprintf(line, sizeof line, "联系人%06d\t138%08d\t010-%08d\t\t北京某某公司\t\r\n", n, n, n);
    text += line;
  }
  return text + AnsiString(Bytes % kLine, 'x');
}

// xclip started with Args, its output into a file of its own, its input from Input (none
// when empty).
struct TXclip {
  pid_t Pid = -1;
  std::string File;
};

TXclip StartXclip(std::vector<std::string> Args, const std::string& Input = "") {
  static int started = 0;
  TXclip x;
  x.File = "/tmp/brisquell-xclip-" + std::to_string(getpid()) + "-" + std::to_string(++started);
  const std::string in = x.File + ".in";
  if (!Input.empty())
    std::ofstream(in, std::ios::binary).write(Input.data(), static_cast<std::streamsize>(Input.size()));
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 0, Input.empty() ? "/dev/null" : in.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&files, 1, x.File.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  Args.insert(Args.begin(), BRISQUELL_XCLIP);
  std::vector<char*> argv;
  for (std::string& a : Args) argv.push_back(a.data());
  argv.push_back(nullptr);
  if (posix_spawn(&x.Pid, BRISQUELL_XCLIP, &files, nullptr, argv.data(), environ) != 0) x.Pid = -1;
  posix_spawn_file_actions_destroy(&files);
  return x;
}

// What a started xclip wrote once it ended, or "<no end>".
std::string Output(const TXclip& x) {
  if (x.Pid < 0) return "<not started>";
  if (!testsupport::PollUntil([&] { return waitpid(x.Pid, nullptr, WNOHANG) != 0; }, 30000)) {
    kill(x.Pid, SIGKILL);
    waitpid(x.Pid, nullptr, 0);
    return "<no end>";
  }
  std::ifstream in(x.File, std::ios::binary | std::ios::ate);
  std::string text(static_cast<size_t>(std::max<std::streamoff>(in.tellg(), 0)), '\0');
  in.seekg(0);
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  in.close();
  std::remove(x.File.c_str());
  std::remove((x.File + ".in").c_str());
  return text;
}

std::string ReadClipboard(const char* Target = nullptr) {
  std::vector<std::string> args = {"-o", "-selection", "clipboard"};
  if (Target) args.insert(args.end(), {"-t", Target});
  return Output(StartXclip(args));
}

// A connection of the test's own to a server that may go away. A peer's window gone while
// we still write to it (the program's clipboard closed while an owner of ours answers its
// read) is what other programs meet too: that error is the connection's own, where Xlib's
// own handler ended the whole test program; its other errors go where the process's go.
// The loss ends neither the test program (Xlib's own handler exits) nor waits in a close
// (Xlib's close of a connection lost on another thread never returns: a lost one is kept).
class TXPeer {
 public:
  explicit TXPeer(const std::string& Name = "") {
    RouteX11Errors();
    d_ = XOpenDisplay(Name.empty() ? nullptr : Name.c_str());
    if (!d_) return;
    route_ = TX11ErrorRoute(
        d_, [](void*, const TX11Error& e) { return e.Code == BadWindow; }, [](void*) {});
    XSetIOErrorExitHandler(
        d_, [](Display*, void* self) { static_cast<TXPeer*>(self)->lost_ = true; }, this);
  }
  ~TXPeer() { Close(); }
  TXPeer(const TXPeer&) = delete;
  TXPeer& operator=(const TXPeer&) = delete;
  void Close() {
    if (!d_) return;
    if (lost_) {
      static std::vector<Display*> kept;
      kept.push_back(d_);
    } else {
      XCloseDisplay(d_);
    }
    // Only now: the close's round trip may still bring an error of the connection's.
    route_.Reset();
    d_ = nullptr;
  }
  Display* D() const { return d_; }
  Atom Intern(const char* Name) { return XInternAtom(d_, Name, False); }
  // The next event of the type (on Window, where one is named), or false once Ms passed.
  bool Await(int Type, XEvent& e, int Ms = 5000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(testsupport::Patience(Ms));
    for (;;) {
      while (!lost_ && XPending(d_) > 0) {
        XNextEvent(d_, &e);
        if (e.type == Type) return true;
      }
      if (lost_ || std::chrono::steady_clock::now() > end) return false;
      pollfd fd{ConnectionNumber(d_), POLLIN, 0};
      poll(&fd, 1, 20);
    }
  }
  // A property's whole value, deleted as read; its type.
  Atom Take(Window W, Atom Property, std::string& Bytes) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    XGetWindowProperty(d_, W, Property, 0, LONG_MAX / 4, True, AnyPropertyType, &type, &format, &count, &after, &data);
    Bytes.clear();
    if (data && format == 8) Bytes.assign(reinterpret_cast<const char*>(data), count);
    if (data) XFree(data);
    return type;
  }

 protected:
  Display* d_ = nullptr;
  std::atomic<bool> lost_ = false;

 private:
  TX11ErrorRoute route_;
};

// The wait for a requestor's answer or its next piece, with the machine's load.
int PieceWait() { return testsupport::Patience(5000); }

// Another program on a thread of its own: it owns a selection (the clipboard, or the
// clipboard manager's) and answers from its loop (Answer); a window of its own.
class TXProgram : public TXPeer {
 public:
  explicit TXProgram(const std::string& Name) : TXPeer(Name) {
    w_ = XCreateSimpleWindow(d_, DefaultRootWindow(d_), 0, 0, 1, 1, 0, 0, 0);
    XSelectInput(d_, w_, PropertyChangeMask);
  }
  ~TXProgram() { End(); }
  Window W() const { return w_; }
  bool Lost() const { return told_; }

 protected:
  void Own(const char* Selection) {
    XSetSelectionOwner(d_, Intern(Selection), w_, CurrentTime);
    XSync(d_, False);
    thread_ = std::thread([this] { Loop(); });
  }
  void End() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }
  virtual void Handle(XEvent& e) = 0;
  virtual void Tick() {}
  void Notify(const XSelectionRequestEvent& r, bool Answered) {
    XEvent n{};
    n.xselection.type = SelectionNotify;
    n.xselection.requestor = r.requestor;
    n.xselection.selection = r.selection;
    n.xselection.target = r.target;
    n.xselection.property = Answered ? (r.property != None ? r.property : r.target) : None;
    n.xselection.time = r.time;
    XSendEvent(d_, r.requestor, False, NoEventMask, &n);
    XFlush(d_);
  }
  Window w_ = 0;
  std::atomic<bool> told_ = false;  // of the selection's loss

 private:
  void Loop() {
    while (!stop_ && !lost_) {
      while (!lost_ && XPending(d_) > 0) {
        XEvent e;
        XNextEvent(d_, &e);
        if (e.type == SelectionClear) told_ = true;
        Handle(e);
      }
      Tick();
      pollfd fd{ConnectionNumber(d_), POLLIN, 0};
      poll(&fd, 1, 5);
    }
  }
  std::thread thread_;
  std::atomic<bool> stop_ = false;
};

// Another program's clipboard: its text offered as one target alone, answered DelayMs
// after each request (never where negative).
class TOwner : public TXProgram {
 public:
  TOwner(std::string Bytes, const char* Target, int DelayMs, const std::string& Name = "")
      : TXProgram(Name), bytes_(std::move(Bytes)), delay_(DelayMs) {
    target_ = Intern(Target);
    targets_ = Intern("TARGETS");
    Own("CLIPBOARD");
  }
  ~TOwner() { End(); }
  int Asked() const { return asked_; }

 private:
  void Handle(XEvent& e) override {
    if (e.type != SelectionRequest) return;
    const XSelectionRequestEvent& r = e.xselectionrequest;
    if (r.target == targets_) {
      const Atom list[] = {targets_, target_};
      XChangeProperty(d_, r.requestor, r.property, XA_ATOM, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(list), 2);
      Notify(r, true);
    } else if (r.target == target_) {
      ++asked_;
      if (delay_ >= 0) due_.push_back({std::chrono::steady_clock::now() + std::chrono::milliseconds(delay_), r});
    } else {
      Notify(r, false);
    }
  }
  void Tick() override {
    for (size_t i = due_.size(); i-- > 0;) {
      if (due_[i].first > std::chrono::steady_clock::now()) continue;
      const XSelectionRequestEvent r = due_[i].second;
      due_.erase(due_.begin() + static_cast<std::ptrdiff_t>(i));
      XChangeProperty(d_, r.requestor, r.property, target_, 8, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(bytes_.data()), static_cast<int>(bytes_.size()));
      Notify(r, true);
    }
  }
  std::string bytes_;
  int delay_;
  Atom target_ = 0, targets_ = 0;
  std::atomic<int> asked_ = 0;
  std::vector<std::pair<std::chrono::steady_clock::time_point, XSelectionRequestEvent>> due_;
};

// A clipboard manager: asked to save a program's targets it reads the clipboard's text
// (by the incremental transfer where it comes so) and says it is done; a Mute one never
// answers.
class TManager : public TXProgram {
 public:
  explicit TManager(bool Mute, const std::string& Name = "") : TXProgram(Name), mute_(Mute) {
    clipboard_ = Intern("CLIPBOARD"), save_ = Intern("SAVE_TARGETS"), utf8_ = Intern("UTF8_STRING");
    incr_ = Intern("INCR"), property_ = Intern("BRISQUELL_KEPT");
    Own("CLIPBOARD_MANAGER");
  }
  ~TManager() { End(); }
  int Asked() const { return asked_; }
  bool Done() const { return done_; }
  std::string Kept() {
    std::lock_guard<std::mutex> g(lock_);
    return kept_;
  }
  std::string Named() {
    std::lock_guard<std::mutex> g(lock_);
    return named_;
  }

 private:
  void Handle(XEvent& e) override {
    if (e.type == SelectionRequest && e.xselectionrequest.target == save_) {
      ++asked_;
      if (mute_) return;
      asking_ = e.xselectionrequest;
      // The targets to save, as the program named them.
      Atom type = None;
      int format = 0;
      unsigned long count = 0, after = 0;
      unsigned char* data = nullptr;
      XGetWindowProperty(d_, asking_.requestor, asking_.property, 0, 64, False, XA_ATOM, &type, &format, &count, &after,
                         &data);
      std::string named;
      for (unsigned long i = 0; data && i < count; ++i) {
        char* n = XGetAtomName(d_, reinterpret_cast<Atom*>(data)[i]);
        named += std::string(named.empty() ? "" : " ") + n;
        XFree(n);
      }
      if (data) XFree(data);
      {
        std::lock_guard<std::mutex> g(lock_);
        named_ = named;
      }
      XConvertSelection(d_, clipboard_, utf8_, property_, w_, asking_.time);
      XFlush(d_);
    } else if (e.type == SelectionNotify && e.xselection.requestor == w_) {
      std::string bytes;
      if (e.xselection.property == None) return Finish("");
      if (Take(w_, property_, bytes) == incr_) incremental_ = true;
      else Finish(bytes);
    } else if (e.type == PropertyNotify && incremental_ && e.xproperty.atom == property_ &&
               e.xproperty.state == PropertyNewValue) {
      std::string piece;
      Take(w_, property_, piece);
      if (piece.empty()) return Finish(pieces_);
      pieces_ += piece;
    }
  }
  void Finish(const std::string& Bytes) {
    incremental_ = false;
    {
      std::lock_guard<std::mutex> g(lock_);
      kept_ = Bytes;
    }
    Notify(asking_, true);
    done_ = true;
  }
  bool mute_;
  Atom clipboard_, save_, utf8_, incr_, property_;
  XSelectionRequestEvent asking_{};
  bool incremental_ = false;
  std::string pieces_;
  std::atomic<int> asked_ = 0;
  std::atomic<bool> done_ = false;
  std::mutex lock_;
  std::string kept_, named_;
};

// Destroys the clipboard on a thread of its own: whether that ended within Ms (a close
// that does not end is left to itself, the test failed).
bool ClosedWithin(std::unique_ptr<TX11Clipboard>& Clipboard, int Ms, int64_t* TookMs = nullptr) {
  auto done = std::make_shared<std::atomic<bool>>(false);
  const auto start = std::chrono::steady_clock::now();
  std::thread closing([c = Clipboard.release(), done] {
    delete c;
    *done = true;
  });
  const bool ended = testsupport::PollUntil([&] { return done->load(); }, Ms);
  if (TookMs)
    *TookMs = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
  if (ended) closing.join();
  else closing.detach();
  return ended;
}

class X11Clipboard : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("BRISQUELL_SDL_SMOKE")) GTEST_SKIP() << "runs under Xvfb (BRISQUELL_SDL_SMOKE)";
    if (!*BRISQUELL_XCLIP) GTEST_SKIP() << "xclip is not installed";
    // A server whose last client leaves resets itself, and a connection made meanwhile
    // fails: one stays open through the tests, as the program's own does through its run.
    static Display* const kept = XOpenDisplay(nullptr);
    ASSERT_NE(kept, nullptr);
    x_ = kept;
    clipboard = std::make_unique<TX11Clipboard>([this] { ++changed; });
    ASSERT_TRUE(clipboard->Ready());
  }
  Window Owner() { return XGetSelectionOwner(x_, XInternAtom(x_, "CLIPBOARD", False)); }
  // The text the clipboard read once it came, or "<none>".
  std::string Read(int Ms = 5000) {
    std::string text = "<none>";
    testsupport::PollUntil([&] { return clipboard->TakeRead(text); }, Ms);
    return text;
  }
  std::unique_ptr<TX11Clipboard> clipboard;
  std::atomic<int> changed = 0;
  Display* x_ = nullptr;
};

// SDL wrote the whole text into one property of the server, which refuses one past its
// request limit ("X error: BadLength"): a copy of more than about 280,000 contacts left
// the desktop's clipboard holding the copy before, and nobody was told. Every size around
// that limit and around a piece of the incremental transfer reads back whole.
TEST_F(X11Clipboard, AnotherClientReadsEveryTextWholeAroundTheRequestLimit) {
  const size_t limit = clipboard->PropertyLimit(), piece = clipboard->PieceLimit();
  ASSERT_GT(limit, piece);
  for (const size_t size :
       {size_t(0), size_t(1), size_t(2), size_t(3), piece - 1, piece, piece + 1, limit - 1, limit, limit + 1}) {
    SCOPED_TRACE(size);
    const AnsiString text = TextOfDesktopSize(size);
    const std::string desktop = DesktopForm(text);
    ASSERT_EQ(desktop.size(), size);
    ASSERT_TRUE(clipboard->Offer(Held(text)));
    const std::string got = ReadClipboard();
    EXPECT_EQ(got.size(), desktop.size());
    EXPECT_TRUE(got == desktop) << "the bytes read differ";
  }
  EXPECT_EQ(ReadClipboard("TARGETS"), "TARGETS\nTIMESTAMP\nUTF8_STRING\ntext/plain;charset=utf-8\nTEXT\nMULTIPLE\n");
  EXPECT_TRUE(testsupport::PollUntil([&] { return clipboard->Transfers() == 0; }, 10000)) << "every transfer ended";
  EXPECT_EQ(changed, 0);
}

// Several programs read a text past the request limit at once, each whole; a text given
// after they began is what the next one reads, while they finish the one they asked for.
TEST_F(X11Clipboard, SeveralClientsReadATextPastTheLimitAtOnce) {
  const AnsiString first = TextOfDesktopSize(clipboard->PropertyLimit() + 5);
  ASSERT_TRUE(clipboard->Offer(Held(first)));
  std::vector<TXclip> readers;
  for (int i = 0; i < 4; ++i) readers.push_back(StartXclip({"-o", "-selection", "clipboard"}));
  ASSERT_TRUE(testsupport::PollUntil([&] { return clipboard->Transfers() == 4; }, 10000)) << clipboard->Transfers();
  ASSERT_TRUE(clipboard->Offer(Held("甲\r\n乙")));
  EXPECT_EQ(ReadClipboard(), DesktopForm("甲\r\n乙"));
  const std::string desktop = DesktopForm(first);
  for (int i = 0; i < 4; ++i) {
    const std::string got = Output(readers[i]);
    EXPECT_TRUE(got == desktop) << i << ": " << got.size() << " bytes of " << desktop.size();
  }
  EXPECT_TRUE(testsupport::PollUntil([&] { return clipboard->Transfers() == 0; }, 10000));
}

// A clock the test moves, by which the clipboard's limits alone run: a requestor slowed by
// a busy machine is never taken for one that stopped, and one that stops is given up when
// the test says the limit passed, not after a wait of real time.
class TDrivenClock {
 public:
  explicit TDrivenClock(TX11Clipboard& Clipboard) : clipboard_(Clipboard) {
    Clipboard.SetClock([now = now_] { return now->load(); });
  }
  ~TDrivenClock() { clipboard_.SetClock(nullptr); }
  TDrivenClock(const TDrivenClock&) = delete;
  TDrivenClock& operator=(const TDrivenClock&) = delete;
  void Advance(int64_t Ms) {
    *now_ += Ms;
    clipboard_.ClockMoved();
  }

 private:
  TX11Clipboard& clipboard_;
  // From the real clock's time: what the clipboard began by it keeps its meaning.
  std::shared_ptr<std::atomic<int64_t>> now_ = std::make_shared<std::atomic<int64_t>>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
          .count());
};

constexpr int kStallLimit = 1000;

// A transfer kept its requestor, its place and a hold on the text for as long as the
// program ran when the requestor went away. However it goes (its window destroyed, its
// connection closed, it stops asking), before its first piece or after some, the transfer
// ends, and the clipboard serves the next reader whole. The clock stands still except
// where the requestor stops: the other ends are told by the server, not waited out.
TEST_F(X11Clipboard, ARequestorThatGoesAwayLeavesNoTransferBehind) {
  TDrivenClock clock(*clipboard);
  clipboard->SetStallLimit(kStallLimit);
  const AnsiString text = TextOfDesktopSize(clipboard->PropertyLimit() + 5);
  ASSERT_TRUE(clipboard->Offer(Held(text)));
  enum TEnd { eDestroyed, eDisconnected, eStalled };
  for (const TEnd end : {eDestroyed, eDisconnected, eStalled})
    for (const int pieces : {0, 1, 3}) {
      SCOPED_TRACE(std::to_string(end) + ", after " + std::to_string(pieces) + " pieces");
      TXRequestor requestor;
      ASSERT_TRUE(requestor.BeginIncremental("CLIPBOARD", "UTF8_STRING", 0, PieceWait()));
      std::string piece;
      for (int i = 0; i < pieces; ++i) {
        ASSERT_TRUE(requestor.TakePiece(piece, PieceWait()));
        EXPECT_EQ(piece.size() > 0, true);
      }
      EXPECT_EQ(clipboard->Transfers(), 1);
      if (end == eDestroyed) requestor.DestroyWindow();
      if (end == eDisconnected) requestor.Close();
      if (end == eStalled) {
        clock.Advance(kStallLimit - 1);
        EXPECT_EQ(clipboard->Transfers(), 1) << "given up before its time";
        clock.Advance(1);
      }
      EXPECT_TRUE(testsupport::PollUntil([&] { return clipboard->Transfers() == 0; }, 10000))
          << "the transfer is given up";
    }
  EXPECT_TRUE(ReadClipboard() == DesktopForm(text));
}

// A reader slower than the time a stalled one is given, a piece at a time, still makes
// progress: it is not dropped, and reads the whole text. Each pause is the clipboard's
// clock moved, up to a millisecond short of the limit; the whole far beyond it. (The
// reader was paced by sleeps of real time before, against a real limit: on a busy machine
// the margin between them was all that held.)
TEST_F(X11Clipboard, ASlowReaderThatMakesProgressIsNeverDropped) {
  TDrivenClock clock(*clipboard);
  clipboard->SetStallLimit(kStallLimit);
  const AnsiString text = TextOfDesktopSize(2 * clipboard->PropertyLimit() + 5);
  const std::string desktop = DesktopForm(text);
  ASSERT_TRUE(clipboard->Offer(Held(text)));
  for (const int pause : {0, 1, kStallLimit / 2, kStallLimit - 1}) {
    SCOPED_TRACE("each piece taken " + std::to_string(pause) + " ms after it came");
    TXRequestor requestor;
    ASSERT_TRUE(requestor.BeginIncremental("CLIPBOARD", "UTF8_STRING", 0, PieceWait()));
    std::string all, piece;
    int64_t took = 0;
    for (;;) {
      clock.Advance(pause);
      took += pause;
      ASSERT_TRUE(requestor.TakePiece(piece, PieceWait())) << all.size() << " bytes read";
      if (piece.empty()) break;
      all += piece;
    }
    if (pause == kStallLimit - 1) {
      EXPECT_GT(took, 2 * kStallLimit);
    }
    EXPECT_TRUE(all == desktop) << all.size() << " bytes of " << desktop.size();
    EXPECT_TRUE(testsupport::PollUntil([&] { return clipboard->Transfers() == 0; }, 10000));
  }
}

// Another program that takes the clipboard is the owner from then on: we are told, read
// its text without taking the clipboard back, and own it again with the next copy.
TEST_F(X11Clipboard, AnotherProgramTakingTheClipboardIsTold) {
  ASSERT_TRUE(clipboard->Offer(Held("ours")));
  EXPECT_TRUE(clipboard->Owns());
  {
    TOwner other("theirs", "UTF8_STRING", 0);
    ASSERT_TRUE(testsupport::PollUntil([&] { return !clipboard->Owns() && changed > 0; }, 10000));
    EXPECT_EQ(Read(), "theirs");
    EXPECT_EQ(Owner(), other.W());
    EXPECT_FALSE(other.Lost());
  }
  ASSERT_TRUE(clipboard->Offer(Held("again")));
  EXPECT_TRUE(clipboard->Owns());
  EXPECT_EQ(ReadClipboard(), "again");
}

// Another program's text, read as it copies, never taking the clipboard from it: SDL's
// read, waiting about a second, made the book the owner with an EMPTY text where the owner
// answered later or never (the user's copy gone from every program), and took UTF-8
// alone, so that an owner offering only STRING or COMPOUND_TEXT pasted nothing.
TEST_F(X11Clipboard, AnotherProgramsTextIsReadWithoutTakingTheClipboard) {
  clipboard->SetReadLimit(testsupport::Patience(3000));
  const struct {
    const char* Why;
    std::string Bytes;
    const char* Target;
    int DelayMs;
    const char8_t* Read;  // null: nothing comes
  } cases[] = {
      {"UTF-8", reinterpret_cast<const char*>(u8"联系人 é\n2"), "UTF8_STRING", 0, u8"联系人 é\n2"},
      {"Latin-1 alone", "caf\xE9", "STRING", 0, u8"café"},
      {"COMPOUND_TEXT alone", "\x1B$)A\xD5\xC5\xC8\xFD\x1B(B 1", "COMPOUND_TEXT", 0, u8"张三 1"},
      {"an empty text", "", "UTF8_STRING", 0, u8""},
      {"an answer after a second and a half", "late", "UTF8_STRING", 1500, u8"late"},
      {"no answer ever", "never", "UTF8_STRING", -1, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Why);
    TOwner owner(c.Bytes, c.Target, c.DelayMs);
    ASSERT_TRUE(clipboard->Watching()) << "the server tells of each new owner";
    if (c.Read) {
      EXPECT_EQ(Read(), reinterpret_cast<const char*>(c.Read));
    } else {
      EXPECT_TRUE(testsupport::PollUntil([&] { return owner.Asked() > 0; }, 5000));
      // Given up after the read's limit: nothing comes, and the next owner is read again.
      EXPECT_TRUE(testsupport::PollUntil([&] { return !clipboard->Reading(); }, 10000));
      EXPECT_EQ(Read(100), "<none>");
    }
    EXPECT_EQ(Owner(), owner.W()) << "the clipboard is still the other program's";
    EXPECT_FALSE(owner.Lost());
    EXPECT_FALSE(clipboard->Owns());
  }
  // Without word of new owners the program asks.
  TOwner last("asked", "UTF8_STRING", 0);
  EXPECT_EQ(Read(), "asked");
  clipboard->Refresh();
  EXPECT_EQ(Read(), "asked");
  EXPECT_EQ(Owner(), last.W());
  // A read begun while the one before waits for its answer, as the program's start and
  // word of a new owner come together: both had the same time of the server's coarse
  // clock, the older answer was taken for the newer read's, and no text came at all.
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE("reads begun close together, round " + std::to_string(round));
    ASSERT_TRUE(testsupport::PollUntil([&] { return !clipboard->Reading(); }, 10000));
    std::string stale;
    clipboard->TakeRead(stale);
    const int ended = clipboard->ReadsEnded();
    clipboard->Refresh();
    // Spun, not polled: the second read is to begin before the owner answers the first.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(testsupport::Patience(10000));
    while (!clipboard->Reading() && clipboard->ReadsEnded() == ended && std::chrono::steady_clock::now() < end) {}
    clipboard->Refresh();
    EXPECT_EQ(Read(), "asked");
  }
}

// A text past what one request carries comes by the incremental transfer, from another
// program (xclip) and from an owner like ours, whole.
TEST_F(X11Clipboard, AnotherProgramsTextPastTheLimitIsReadWhole) {
  const std::string text = DesktopForm(TextOfDesktopSize(clipboard->PropertyLimit() + 5));
  const TXclip other = StartXclip({"-i", "-selection", "clipboard", "-loops", "1"}, text);
  const std::string got = Read(20000);
  EXPECT_EQ(got.size(), text.size());
  EXPECT_TRUE(got == text) << "the bytes read differ";
  EXPECT_NE(Output(other), "<no end>") << "xclip served its one read";

  TX11Clipboard owner([] {});
  ASSERT_TRUE(owner.Offer(Held(TextOfDesktopSize(2 * clipboard->PropertyLimit() + 3))));
  const std::string again = Read(20000);
  EXPECT_EQ(again.size(), 2 * clipboard->PropertyLimit() + 3);
  EXPECT_TRUE(again == DesktopForm(TextOfDesktopSize(2 * clipboard->PropertyLimit() + 3)));
  EXPECT_TRUE(owner.Owns());

  // Past the most a read takes, whole or by pieces, the text is left to its owner: every
  // copy of a huge text elsewhere was read whole, and held twice more by the program.
  for (const size_t size : {size_t(1000), clipboard->PropertyLimit() + 5}) {
    SCOPED_TRACE(size);
    clipboard->SetReadSizeLimit(size - 1);
    const int before = clipboard->ReadsEnded();
    ASSERT_TRUE(owner.Offer(Held(TextOfDesktopSize(size))));
    EXPECT_TRUE(testsupport::PollUntil([&] { return clipboard->ReadsEnded() > before; }, 10000));
    EXPECT_EQ(Read(100), "<none>");
    EXPECT_TRUE(owner.Owns());
  }
}

// A copy of ours while another program's text is being read: the read is of an older text
// and never replaces ours.
TEST_F(X11Clipboard, ACopyWhileAReadWaitsIsNotReplacedByIt) {
  TOwner slow("older", "UTF8_STRING", 300);
  ASSERT_TRUE(testsupport::PollUntil([&] { return slow.Asked() > 0; }, 5000));
  ASSERT_TRUE(clipboard->Offer(Held("newer")));
  EXPECT_EQ(Read(600), "<none>");
  EXPECT_TRUE(clipboard->Owns());
  EXPECT_EQ(ReadClipboard(), "newer");
}

// What the user copied outlives the program: where a clipboard manager runs, the close
// asks it to keep our text (ICCCM's SAVE_TARGETS) and waits for it, bounded; where none
// runs, where another program owns the clipboard, or where the manager never answers,
// the close does not wait beyond its bound.
TEST_F(X11Clipboard, TheCloseHandsTheTextToAClipboardManager) {
  const int bound = 400;
  const size_t past = clipboard->PropertyLimit() + 5;
  enum TManagerKind { kNone, kKeeps, kMute };
  const struct {
    const char* Why;
    TManagerKind Manager;
    size_t Size;
    bool Ours;
  } cases[] = {
      {"no manager", kNone, 10, true},
      {"a manager, a short text", kKeeps, 10, true},
      {"a manager, an empty text", kKeeps, 0, true},
      {"a manager, a text past the request limit", kKeeps, past, true},
      {"a manager, the clipboard another program's", kKeeps, 10, false},
      {"a manager that never answers", kMute, 10, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Why);
    std::optional<TManager> manager;
    if (c.Manager != kNone) manager.emplace(c.Manager == kMute);
    if (!clipboard) clipboard = std::make_unique<TX11Clipboard>([] {});
    clipboard->SetHandOverLimit(bound);
    const AnsiString text = TextOfDesktopSize(c.Size);
    ASSERT_TRUE(clipboard->Offer(Held(text)));
    std::optional<TOwner> other;
    if (!c.Ours) {
      other.emplace("theirs", "UTF8_STRING", 0);
      ASSERT_TRUE(testsupport::PollUntil([&] { return !clipboard->Owns(); }, 5000));
    }
    int64_t took = 0;
    ASSERT_TRUE(ClosedWithin(clipboard, 3 * bound + 5000, &took));
    if (c.Manager == kKeeps && c.Ours) {
      EXPECT_TRUE(manager->Done());
      EXPECT_EQ(manager->Named(), "UTF8_STRING");
      const std::string kept = manager->Kept();
      EXPECT_EQ(kept.size(), DesktopForm(text).size());
      EXPECT_TRUE(kept == DesktopForm(text)) << "the text kept differs";
    } else if (manager) {
      EXPECT_EQ(manager->Asked(), c.Ours ? 1 : 0);
      EXPECT_EQ(manager->Kept(), "");
    }
    // Without a manager at work the close is at once; a mute one costs the bound alone.
    if (c.Manager == kNone || !c.Ours) {
      EXPECT_LT(took, testsupport::Patience(bound)) << took << " ms";
    }
    if (c.Manager == kMute) {
      EXPECT_LT(took, testsupport::Patience(3 * bound + 500)) << took << " ms";
    }
  }
}

// The server gone (a crash, a display manager's restart, a remote session dropped): the
// close hung for ever in Xlib's close of the connection once the clipboard's thread had
// met the loss, the contact book closed but its process never ended. Now it ends at once
// whatever the clipboard was doing; a server that stops answering without going away costs
// a second or so.
TEST(X11ClipboardServerGone, TheCloseNeverWaitsForAServerGone) {
  if (!std::getenv("BRISQUELL_SDL_SMOKE")) GTEST_SKIP() << "runs under Xvfb (BRISQUELL_SDL_SMOKE)";
  enum TMoment { kUnused, kOwning, kTransfer, kTaken, kReading, kHandingOver, kStopped };
  const struct {
    const char* Why;
    TMoment Moment;
  } cases[] = {
      {"never used", kUnused},
      {"owning the clipboard", kOwning},
      {"during a transfer", kTransfer},
      {"after another program took the clipboard", kTaken},
      {"reading an owner that never answers", kReading},
      {"handing the text to a manager that never answers", kHandingOver},
      {"the server stopped, not gone", kStopped},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Why);
    TXvfb server({"-screen", "0", "640x480x24", "-nolisten", "tcp", "-maxbigreqsize", "1"});
    ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start";
    auto clipboard = std::make_unique<TX11Clipboard>([] {}, server.Display().c_str());
    ASSERT_TRUE(clipboard->Ready());
    std::optional<TXRequestor> requestor;
    std::optional<TOwner> owner;
    std::optional<TManager> manager;
    if (c.Moment != kUnused && c.Moment != kReading) {
      ASSERT_TRUE(clipboard->Offer(Held(TextOfDesktopSize(clipboard->PropertyLimit() + 5))));
    }
    if (c.Moment == kTransfer) {
      requestor.emplace(server.Display());
      ASSERT_TRUE(requestor->BeginIncremental("CLIPBOARD", "UTF8_STRING", 0, PieceWait()));
      std::string piece;
      ASSERT_TRUE(requestor->TakePiece(piece, PieceWait()));
      ASSERT_EQ(clipboard->Transfers(), 1);
    }
    if (c.Moment == kTaken || c.Moment == kReading) {
      owner.emplace("x", "UTF8_STRING", c.Moment == kReading ? -1 : 0, server.Display());
      ASSERT_TRUE(testsupport::PollUntil([&] { return owner->Asked() > 0; }, 5000));
    }
    if (c.Moment == kHandingOver) manager.emplace(true, server.Display());
    std::thread closing;
    auto gone = [&] {
      if (c.Moment == kStopped) kill(server.Pid(), SIGSTOP);
      else server.Kill();
    };
    int64_t took = 0;
    if (c.Moment == kHandingOver) {
      // The close begins, the manager is asked, then the server goes.
      clipboard->SetHandOverLimit(60000);
      auto done = std::make_shared<std::atomic<bool>>(false);
      auto* c2 = clipboard.release();
      const auto start = std::chrono::steady_clock::now();
      closing = std::thread([c2, done] {
        delete c2;
        *done = true;
      });
      ASSERT_TRUE(testsupport::PollUntil([&] { return manager->Asked() > 0; }, 5000));
      gone();
      EXPECT_TRUE(testsupport::PollUntil([&] { return done->load(); }, 2000));
      took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
      if (done->load()) closing.join();
      else closing.detach();
    } else {
      gone();
      EXPECT_TRUE(ClosedWithin(clipboard, c.Moment == kStopped ? 3000 : 2000, &took));
    }
    (void)took;
    if (c.Moment == kStopped) kill(server.Pid(), SIGCONT);
    requestor.reset();
    owner.reset();
    manager.reset();
    if (HasFailure()) return;
  }
}

// The program's own path: another program's copy reaches the window manager's clipboard
// through the desktop back end, read by our connection; one that never answers keeps the
// clipboard, and the program keeps the text it had.
TEST_F(X11Clipboard, TheProgramReadsAnotherProgramsCopyWithoutTakingIt) {
  clipboard.reset();
  ResetWindowManager();
  UseManualClock(false);
  ASSERT_TRUE(UseDisplayBackend("sdl")) << DisplayBackendError();
  AwaitDisplayStart();
  auto text = [] {
    std::string got;
    if (!OpenClipboard(nullptr)) return got;
    if (HANDLE d = GetClipboardData(CF_TEXT)) {
      got = static_cast<const char*>(GlobalLock(d));
      GlobalUnlock(d);
    }
    CloseClipboard();
    return got;
  };
  auto pump = [&](const std::function<bool()>& Done, int Ms) {
    return testsupport::PollUntil(
        [&] {
          MSG msg;
          while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
          return Done();
        },
        Ms);
  };
  {
    TOwner other(reinterpret_cast<const char*>(u8"乙\n2"), "UTF8_STRING", 0);
    EXPECT_TRUE(pump([&] { return text() == "乙\r\n2"; }, 5000)) << text();
    EXPECT_EQ(Owner(), other.W());
  }
  {
    TOwner silent("never", "UTF8_STRING", -1);
    ASSERT_TRUE(pump([&] { return silent.Asked() > 0; }, 5000));
    // Past the second SDL waited before it took the clipboard with an empty text.
    pump([] { return false; }, 1500);
    EXPECT_EQ(Owner(), silent.W());
    EXPECT_FALSE(silent.Lost());
    EXPECT_EQ(text(), "乙\r\n2");
  }
  ResetWindowManager();
  UseDisplayBackend("headless");
}

}  // namespace
