// The desktop's clipboard on X: our text as other X clients read it (xclip, and a
// requestor of the test's own that ends its transfer every way), whole at every size
// around what one request carries, beside a large copy of the program's own; and the text
// made for the desktop a piece at a time. The X tests run under Xvfb (CTest sets
// BRISQUELL_SDL_SMOKE).
#include "platform/core/encoding.h"
#include "platform/host/host.h"
#include "platform/host/x11_clipboard.h"
#include "platform/win/input.h"
#include "platform/win/winuser.h"
#include "tests/support/build_kind.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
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

// xclip started with Args, its output into a file of its own.
struct TXclip {
  pid_t Pid = -1;
  std::string File;
};

TXclip StartXclip(std::vector<std::string> Args) {
  static int started = 0;
  TXclip x;
  x.File = "/tmp/brisquell-xclip-" + std::to_string(getpid()) + "-" + std::to_string(++started);
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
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
  return text;
}

std::string ReadClipboard(const char* Target = nullptr) {
  std::vector<std::string> args = {"-o", "-selection", "clipboard"};
  if (Target) args.insert(args.end(), {"-t", Target});
  return Output(StartXclip(args));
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
    clipboard = std::make_unique<TX11Clipboard>([this] { ++lost; });
    ASSERT_TRUE(clipboard->Ready());
  }
  std::unique_ptr<TX11Clipboard> clipboard;
  std::atomic<int> lost = 0;
};

// SDL wrote the whole text into one property of the server, which refuses one past its
// request limit ("X error: BadLength"): a copy of more than about 280,000 contacts left
// the desktop's clipboard holding the copy before, and nobody was told. Every size around
// that limit and around a piece of the incremental transfer reads back whole.
TEST_F(X11Clipboard, AnotherClientReadsEveryTextWholeAroundTheRequestLimit) {
  const size_t limit = clipboard->PropertyLimit(), piece = clipboard->PieceLimit();
  ASSERT_GT(limit, piece);
  for (const size_t size : {size_t(0), size_t(1), size_t(2), size_t(3), piece - 1, piece, piece + 1, limit - 1, limit,
                            limit + 1, 2 * limit + 3}) {
    SCOPED_TRACE(size);
    const AnsiString text = TextOfDesktopSize(size);
    const std::string desktop = DesktopForm(text);
    ASSERT_EQ(desktop.size(), size);
    ASSERT_TRUE(clipboard->Offer(Held(text)));
    const std::string got = ReadClipboard();
    EXPECT_EQ(got.size(), desktop.size());
    EXPECT_TRUE(got == desktop) << "the bytes read differ";
  }
  EXPECT_EQ(ReadClipboard("TARGETS"), "TARGETS\nTIMESTAMP\nUTF8_STRING\ntext/plain;charset=utf-8\nTEXT\n");
  EXPECT_TRUE(testsupport::PollUntil([&] { return clipboard->Transfers() == 0; }, 10000)) << "every transfer ended";
  EXPECT_EQ(lost, 0);
}

// Several programs read a large text at once, each whole; a text given after they began
// is what the next one reads, while they finish the one they asked for.
TEST_F(X11Clipboard, SeveralClientsReadALargeTextAtOnce) {
  const AnsiString first = TextOfDesktopSize(3 * clipboard->PropertyLimit() + 5);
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

// A requestor of the test's own, on a connection of its own: asks for the clipboard's
// text and takes the pieces of an incremental transfer one at a time, or stops.
class TRequestor {
 public:
  TRequestor() : d_(XOpenDisplay(nullptr)) {
    w_ = XCreateSimpleWindow(d_, DefaultRootWindow(d_), 0, 0, 1, 1, 0, 0, 0);
    XSelectInput(d_, w_, PropertyChangeMask);
    property_ = XInternAtom(d_, "BRISQUELL_PASTE", False);
    incr_ = XInternAtom(d_, "INCR", False);
  }
  ~TRequestor() {
    if (d_) XCloseDisplay(d_);
  }
  // Asks; true when the answer is an incremental transfer.
  bool AskIncremental() {
    XConvertSelection(d_, XInternAtom(d_, "CLIPBOARD", False), XInternAtom(d_, "UTF8_STRING", False), property_, w_,
                      CurrentTime);
    XEvent e;
    if (!Await(SelectionNotify, e) || e.xselection.property == None) return false;
    std::string bytes;
    return Read(bytes) == incr_;
  }
  // Deletes what the property holds (the owner's cue) and waits for the next piece.
  bool TakePiece(std::string& Piece) {
    XDeleteProperty(d_, w_, property_);
    XEvent e;
    for (;;) {
      if (!Await(PropertyNotify, e)) return false;
      if (e.xproperty.atom == property_ && e.xproperty.state == PropertyNewValue) break;
    }
    Piece.clear();
    Read(Piece);
    return true;
  }
  void DestroyWindow() {
    XDestroyWindow(d_, w_);
    XSync(d_, False);
  }
  void Disconnect() {
    XCloseDisplay(d_);
    d_ = nullptr;
  }

 private:
  bool Await(int Type, XEvent& e) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(testsupport::Patience(5000));
    for (;;) {
      while (XPending(d_) > 0) {
        XNextEvent(d_, &e);
        if (e.type == Type) return true;
      }
      if (std::chrono::steady_clock::now() > end) return false;
      pollfd fd{ConnectionNumber(d_), POLLIN, 0};
      poll(&fd, 1, 20);
    }
  }
  Atom Read(std::string& Bytes) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    XGetWindowProperty(d_, w_, property_, 0, LONG_MAX / 4, False, AnyPropertyType, &type, &format, &count, &after,
                       &data);
    if (data && format == 8) Bytes.assign(reinterpret_cast<const char*>(data), count);
    if (data) XFree(data);
    return type;
  }
  Display* d_;
  Window w_ = 0;
  Atom property_ = 0, incr_ = 0;
};

// A transfer kept its requestor, its place and a hold on the text for as long as the
// program ran when the requestor went away. However it goes (its window destroyed, its
// connection closed, it stops asking), before its first piece or after some, the transfer
// ends, and the clipboard serves the next reader whole.
TEST_F(X11Clipboard, ARequestorThatGoesAwayLeavesNoTransferBehind) {
  clipboard->SetStallLimit(300);
  const AnsiString text = TextOfDesktopSize(2 * clipboard->PropertyLimit());
  ASSERT_TRUE(clipboard->Offer(Held(text)));
  enum TEnd { eDestroyed, eDisconnected, eStalled };
  for (const TEnd end : {eDestroyed, eDisconnected, eStalled})
    for (const int pieces : {0, 1, 3}) {
      SCOPED_TRACE(std::to_string(end) + ", after " + std::to_string(pieces) + " pieces");
      TRequestor requestor;
      ASSERT_TRUE(requestor.AskIncremental());
      std::string piece;
      for (int i = 0; i < pieces; ++i) {
        ASSERT_TRUE(requestor.TakePiece(piece));
        EXPECT_EQ(piece.size() > 0, true);
      }
      EXPECT_EQ(clipboard->Transfers(), 1);
      if (end == eDestroyed) requestor.DestroyWindow();
      if (end == eDisconnected) requestor.Disconnect();
      EXPECT_TRUE(testsupport::PollUntil([&] { return clipboard->Transfers() == 0; }, 10000))
          << "the transfer is given up";
    }
  EXPECT_TRUE(ReadClipboard() == DesktopForm(text));
}

// Another program that takes the clipboard is the owner from then on: we are told, and
// own it again with the next copy.
TEST_F(X11Clipboard, AnotherProgramTakingTheClipboardIsTold) {
  ASSERT_TRUE(clipboard->Offer(Held("ours")));
  EXPECT_TRUE(clipboard->Owns());
  const TXclip other = StartXclip({"-i", "-selection", "clipboard", "-loops", "1"});
  ASSERT_TRUE(testsupport::PollUntil([&] { return lost == 1; }, 10000));
  EXPECT_FALSE(clipboard->Owns());
  EXPECT_EQ(ReadClipboard(), "") << "the other program's text, read once";
  EXPECT_NE(Output(other), "<no end>");
  ASSERT_TRUE(clipboard->Offer(Held("again")));
  EXPECT_TRUE(clipboard->Owns());
  EXPECT_EQ(ReadClipboard(), "again");
}

// The program's own path: a copy of a million contacts' lines put on the window manager's
// clipboard reaches another program byte for byte through the desktop back end.
TEST_F(X11Clipboard, AMillionLineCopyOfTheProgramReadsWhole) {
  clipboard.reset();
  ResetWindowManager();
  UseManualClock(false);
  ASSERT_TRUE(UseDisplayBackend("sdl")) << DisplayBackendError();
  const AnsiString text = TextOfDesktopSize(size_t(1000000) * 62);
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
  std::memcpy(GlobalLock(block), text.c_str(), text.size() + 1);
  GlobalUnlock(block);
  SetClipboardData(CF_TEXT, block);
  CloseClipboard();
  const std::string got = ReadClipboard();
  const std::string desktop = DesktopForm(text);
  EXPECT_EQ(got.size(), desktop.size());
  EXPECT_TRUE(got == desktop) << "the bytes read differ";
  ResetWindowManager();
  UseDisplayBackend("headless");
}

}  // namespace
