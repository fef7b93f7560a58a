// The desktop's clipboard on X: our text as other X clients read it (xclip, and a
// requestor of the test's own that ends its transfer every way), whole at every size
// around what one request carries, as STRING where it has a Latin-1 form; other programs'
// texts as we read them when a paste asks (owners of the test's own that answer late,
// never, by pieces, past the size limit, with one target each), and as the window
// manager's clipboard then pastes them; the end, handing the text to a clipboard manager
// of the test's own, and never waiting for a server gone; the text made for the desktop a
// piece at a time. The X tests run under Xvfb (CTest sets BRISQUELL_SDL_SMOKE) with a
// request limit of 4 MB, so that the incremental transfer comes with a few megabytes.
#include "platform/core/encoding.h"
#include "platform/core/idlework.h"
#include "platform/host/host.h"
#include "platform/host/sdl.h"
#include "platform/host/x11_clipboard.h"
#include "platform/host/x11_errors.h"
#include "platform/win/input.h"
#include "platform/win/winuser.h"
#include "tests/support/build_kind.h"
#include "tests/support/x11/xprogram.h"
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

// The wait for a requestor's answer or its next piece, with the machine's load.
int PieceWait() { return testsupport::Patience(5000); }

// Ends the clipboard on a thread of its own: whether that ended within Ms (a close that
// does not end is left to itself, the test failed).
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

// A clock the test moves, by which the clipboard's limits alone run: a requestor slowed by
// a busy machine is never taken for one that stopped, and one that stops is given up when
// the test says the limit passed, not after a wait of real time.
class TDrivenClock {
 public:
  explicit TDrivenClock(TX11Clipboard& Clipboard) : clipboard_(Clipboard) {
    Clipboard.SetClock([now = now_, reads = reads_] {
      ++*reads;
      return now->load();
    });
  }
  ~TDrivenClock() { clipboard_.SetClock(nullptr); }
  TDrivenClock(const TDrivenClock&) = delete;
  TDrivenClock& operator=(const TDrivenClock&) = delete;
  void Advance(int64_t Ms) {
    *now_ += Ms;
    clipboard_.ClockMoved();
  }
  // How often the clipboard has looked at the clock: it sets each limit from what it read.
  uint64_t Reads() const { return reads_->load(); }
  // A clock that outlives the clipboard it drives (one ended on a thread of its own).
  std::function<void(int64_t)> Mover() {
    return [now = now_](int64_t Ms) { *now += Ms; };
  }

 private:
  TX11Clipboard& clipboard_;
  // From the real clock's time: what the clipboard began by it keeps its meaning.
  std::shared_ptr<std::atomic<int64_t>> now_ = std::make_shared<std::atomic<int64_t>>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
          .count());
  std::shared_ptr<std::atomic<uint64_t>> reads_ = std::make_shared<std::atomic<uint64_t>>(0);
};

constexpr int kStallLimit = 1000;
constexpr int kReadLimit = 1000;

// How a read of another program's text ended, in words: the text, "<none>" or "<too large>".
std::string Outcome(TX11Clipboard& Clipboard, const std::function<bool()>& Meanwhile = nullptr) {
  std::string text;
  switch (Clipboard.Read(text, Meanwhile)) {
    case TX11Clipboard::TReadEnd::kText: return text;
    case TX11Clipboard::TReadEnd::kNone: return "<none>";
    case TX11Clipboard::TReadEnd::kTooLarge: return "<too large>";
  }
  return "<?>";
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
  std::string Read(const std::function<bool()>& Meanwhile = nullptr) { return Outcome(*clipboard, Meanwhile); }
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

// A program that takes only STRING (ISO 8859-1) pasted nothing of ours: the text is
// offered so wherever each of its characters has a Latin-1 form (code page 936 holds a
// few, in two bytes each), also past the request limit, and refused where one has none.
TEST_F(X11Clipboard, AStringRequestorReadsOurTextWhereItHasALatin1Form) {
  const AnsiString signs = Utf8ToAnsi(reinterpret_cast<const char*>(u8"café ×2° ±1\r\nü·§"));
  const std::string signsLatin1 =
      "caf\xE9 \xD7"
      "2\xB0 \xB1"
      "1\n\xFC\xB7\xA7";
  const size_t around = clipboard->PropertyLimit() + 100;
  const AnsiString past = AnsiString(100, 'a') + signs + AnsiString(around, 'a');
  const std::string pastLatin1 = std::string(100, 'a') + signsLatin1 + std::string(around, 'a');
  const struct {
    const char* Why;
    TClipboardSource Source;
    const char* Latin1;  // null: none
    size_t Size;
  } cases[] = {
      {"no character", Held(""), "", 0},
      {"one", Held("a"), "a", 1},
      {"Latin-1 letters and signs", Held(signs), signsLatin1.c_str(), signsLatin1.size()},
      {"the same in UTF-16", HeldWide(AnsiToWide(signs)), signsLatin1.c_str(), signsLatin1.size()},
      {"past the request limit", Held(past), pastLatin1.c_str(), pastLatin1.size()},
      {"a Chinese name", Held("欧阳锋"), nullptr, 0},
      {"a sign Latin-1 lacks", HeldWide(u"5\u20AC"), nullptr, 0},
  };
  TXRequestor reader;
  ASSERT_TRUE(reader.Connected());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Why);
    ASSERT_TRUE(clipboard->Offer(c.Source));
    const TXSelectionAnswer targets = reader.Ask("CLIPBOARD", "TARGETS", PieceWait());
    ASSERT_TRUE(targets.Answered);
    const bool listed = std::find(targets.Atoms.begin(), targets.Atoms.end(), "STRING") != targets.Atoms.end();
    EXPECT_EQ(listed, c.Latin1 != nullptr);
    const TXSelectionAnswer text = reader.Ask("CLIPBOARD", "STRING", PieceWait());
    EXPECT_EQ(text.Answered, c.Latin1 != nullptr);
    if (c.Latin1) {
      EXPECT_EQ(text.Type, "STRING");
      EXPECT_EQ(text.Bytes.size(), c.Size);
      EXPECT_TRUE(text.Bytes == std::string(c.Latin1, c.Size)) << text.Bytes.substr(0, 40);
      EXPECT_EQ(text.Incremental, c.Size > clipboard->PropertyLimit());
    }
  }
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
    TXCopier other({"theirs"});
    ASSERT_TRUE(testsupport::PollUntil([&] { return !clipboard->Owns() && changed > 0; }, 10000));
    EXPECT_EQ(Read(), "theirs");
    EXPECT_EQ(Owner(), other.Window());
    EXPECT_FALSE(other.Lost());
  }
  ASSERT_TRUE(clipboard->Offer(Held("again")));
  EXPECT_TRUE(clipboard->Owns());
  EXPECT_EQ(ReadClipboard(), "again");
}

// Another program's text is read when the program asks for it (a paste), and only then:
// every copy elsewhere up to 256 MB was read at once and held twice, a 50 MB one taking
// the idle book from 37 MB to 400 MB. The read never takes the clipboard from its owner
// (SDL's, waiting about a second, made the book the owner with an EMPTY text where the
// owner answered later or never), takes the targets older programs offer alone, and ends
// by the clipboard's clock: an owner answering late in real time is read, one that never
// answers or dies in the transfer gives nothing once the limit passed.
TEST_F(X11Clipboard, AnotherProgramsTextIsReadOnlyWhenAsked) {
  TDrivenClock clock(*clipboard);
  clipboard->SetReadLimit(kReadLimit);
  const std::string incremental(100000, 'z');
  const struct {
    const char* Why;
    TXCopy Copy;
    const char* Read;  // UTF-8; "<none>" where nothing comes
    bool Waits;        // nothing comes until the clock passes the limit
    int Asked;         // requests for the text the read made
  } cases[] = {
      {"UTF-8",
       {reinterpret_cast<const char*>(u8"联系人 é\n2")},
       reinterpret_cast<const char*>(u8"联系人 é\n2"),
       false,
       1},
      {"Latin-1 alone", {"caf\xE9", {"STRING"}}, reinterpret_cast<const char*>(u8"café"), false, 1},
      {"COMPOUND_TEXT alone",
       {"\x1B$)A\xD5\xC5\xC8\xFD\x1B(B 1", {"COMPOUND_TEXT"}},
       reinterpret_cast<const char*>(u8"张三 1"),
       false,
       1},
      {"an empty text", {""}, "", false, 1},
      {"by pieces", {incremental, {"UTF8_STRING"}, 0, 4096}, incremental.c_str(), false, 1},
      {"half a second late in real time, the clipboard's clock standing",
       {"late", {"UTF8_STRING"}, 500},
       "late",
       false,
       1},
      {"an image alone", {"\x89PNG", {"image/png"}}, "<none>", false, 0},
      {"no answer ever", {"never", {"UTF8_STRING"}, -1}, "<none>", true, 1},
      {"its owner gone in the transfer", {incremental, {"UTF8_STRING"}, 0, 4096, -1, true}, "<none>", true, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Why);
    TXCopier owner(c.Copy);
    ASSERT_TRUE(owner.Connected());
    // The clock passes the limit once the owner fell silent; until then it stands.
    const std::string got = Read([&] {
      if (c.Waits && (owner.Died() || (c.Copy.DelayMs < 0 && owner.Asked() > 0))) clock.Advance(kReadLimit);
      return true;
    });
    EXPECT_EQ(got.size(), std::strlen(c.Read));
    EXPECT_TRUE(got == c.Read) << got.substr(0, 60);
    EXPECT_EQ(owner.Asked(), c.Asked) << "read at its copy, or asked again";
    EXPECT_FALSE(clipboard->Reading());
    if (!owner.Died()) {
      EXPECT_EQ(Owner(), owner.Window()) << "the clipboard is still the other program's";
      EXPECT_FALSE(owner.Lost());
    }
    EXPECT_FALSE(clipboard->Owns());
  }
  EXPECT_EQ(Read(), "<none>") << "no owner";
}

// A read its reader gave up (a paste ended by the session's end) while the owner had yet
// to answer: the owner's late answer, to the older request, comes while the next read
// waits. The server's clock moves by the millisecond, so both reads may have the same
// time: the older answer was taken for the newer read's, its property found empty, and
// the owner's text never read.
TEST_F(X11Clipboard, AReadGivenUpLeavesTheNextItsOwnAnswer) {
  TXCopier owner({"asked", {"UTF8_STRING"}, 50});
  for (int round = 0; round < 10; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    EXPECT_EQ(Read([] { return false; }), "<none>");
    EXPECT_EQ(Read(), "asked");
  }
}

// Past the most a read takes a paste gets nothing, whichever way the text comes: in one
// property, announced by the incremental transfer, or announced small and sent larger
// (such a text was held to 530 MB before it was dropped: reserved at the announced size,
// grown by appending, checked after each piece). It is given up as soon as it is known to
// pass the limit: no piece past the one that passes it is read (the owner sends two more
// at most, its cue the deletion of that piece and of the read's property). At the limit
// exactly it comes.
TEST_F(X11Clipboard, AnotherProgramsTextPastTheSizeLimitIsNotRead) {
  constexpr size_t kLimit = 20000, kPiece = 4096;
  clipboard->SetReadSizeLimit(kLimit);
  for (const size_t size : {kLimit - 1, kLimit, kLimit + 1, 3 * kLimit}) {
    const std::string text(size, 'q');
    const struct {
      const char* Why;
      TXCopy Copy;
    } ways[] = {
        {"in one property", {text}},
        {"by pieces, announced", {text, {"UTF8_STRING"}, 0, kPiece}},
        {"by pieces, announced as 1000 bytes", {text, {"UTF8_STRING"}, 0, kPiece, 1000}},
    };
    for (const auto& w : ways) {
      SCOPED_TRACE(std::string(w.Why) + ", " + std::to_string(size) + " bytes");
      TXCopier owner(w.Copy);
      const std::string got = Read();
      if (size <= kLimit) {
        EXPECT_TRUE(got == text) << got.substr(0, 40);
      } else {
        EXPECT_EQ(got, "<too large>");
        EXPECT_LE(static_cast<size_t>(owner.PiecesTaken()), kLimit / kPiece + 3) << "read on past the limit";
      }
    }
  }
}

// A text past what one request carries comes by the incremental transfer, from another
// program (xclip) and from an owner like ours, whole.
TEST_F(X11Clipboard, AnotherProgramsTextPastTheRequestLimitIsReadWhole) {
  const std::string text = DesktopForm(TextOfDesktopSize(clipboard->PropertyLimit() + 5));
  const TXclip other = StartXclip({"-i", "-selection", "clipboard", "-loops", "1"}, text);
  ASSERT_TRUE(testsupport::PollUntil([&] { return Owner() != 0; }, 10000));
  const std::string got = Read();
  EXPECT_EQ(got.size(), text.size());
  EXPECT_TRUE(got == text) << "the bytes read differ";
  EXPECT_NE(Output(other), "<no end>") << "xclip served its one read";

  TX11Clipboard owner([] {});
  const AnsiString twice = TextOfDesktopSize(2 * clipboard->PropertyLimit() + 3);
  ASSERT_TRUE(owner.Offer(Held(twice)));
  const std::string again = Read();
  EXPECT_EQ(again.size(), 2 * clipboard->PropertyLimit() + 3);
  EXPECT_TRUE(again == DesktopForm(twice));
  EXPECT_TRUE(owner.Owns());
}

// A copy of ours while another program's text is being read (on another thread): the
// read is of an older text, and ends with nothing.
TEST_F(X11Clipboard, ACopyWhileAReadWaitsEndsTheRead) {
  TXCopier silent({"older", {"UTF8_STRING"}, -1});
  std::string got;
  std::thread reading([&] { got = Read(); });
  ASSERT_TRUE(testsupport::PollUntil([&] { return silent.Asked() > 0; }, 10000));
  ASSERT_TRUE(clipboard->Offer(Held("newer")));
  reading.join();
  EXPECT_EQ(got, "<none>");
  EXPECT_TRUE(clipboard->Owns());
  EXPECT_EQ(ReadClipboard(), "newer");
}

// What the user copied outlives the program: where a clipboard manager runs, the end asks
// it to keep our text (ICCCM's SAVE_TARGETS), and ends as soon as the manager answers or
// goes away, or once it said nothing for the limit. The clipboard's clock stands still
// unless a case moves it: an end "at once" never needed it to move. (The end waited for
// ever once the manager had answered, until a bound of the real clock: 4 seconds after
// the close; and a hand-over of 4 MB bounded by 400 ms of real time failed on a busy
// machine.)
TEST_F(X11Clipboard, TheEndHandsTheTextToAClipboardManager) {
  constexpr int kBound = 1000;
  const size_t past = clipboard->PropertyLimit() + 5;
  enum TEnds { kAtOnce, kAtTheBound };
  const struct {
    const char* Why;
    std::optional<TXManagerKind> Manager;
    AnsiString Text;
    bool Ours;
    TEnds Ends;
  } cases[] = {
      {"no manager", std::nullopt, "欧阳锋", true, kAtOnce},
      {"a manager that keeps a Chinese name", TXManagerKind::kKeeps, "欧阳锋", true, kAtOnce},
      {"a manager that keeps an empty text", TXManagerKind::kKeeps, "", true, kAtOnce},
      {"a manager that keeps a text past the request limit", TXManagerKind::kKeeps, TextOfDesktopSize(past), true,
       kAtOnce},
      {"a manager that keeps it slowly", TXManagerKind::kSlow, TextOfDesktopSize(past), true, kAtOnce},
      {"a manager that refuses", TXManagerKind::kRefuses, "欧阳锋", true, kAtOnce},
      {"a manager that goes away when asked", TXManagerKind::kEnds, "欧阳锋", true, kAtOnce},
      {"a manager that never answers", TXManagerKind::kMute, "欧阳锋", true, kAtTheBound},
      {"a manager, the clipboard another program's", TXManagerKind::kKeeps, "欧阳锋", false, kAtOnce},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Why);
    std::optional<TXManager> manager;
    if (c.Manager) manager.emplace(*c.Manager, "", 100);
    clipboard = std::make_unique<TX11Clipboard>([] {});
    TDrivenClock clock(*clipboard);
    clipboard->SetHandOverLimit(kBound);
    ASSERT_TRUE(clipboard->Offer(Held(c.Text)));
    std::optional<TXCopier> other;
    if (!c.Ours) {
      other.emplace(TXCopy{"theirs"});
      ASSERT_TRUE(testsupport::PollUntil([&] { return !clipboard->Owns(); }, 5000));
    }
    std::atomic<bool> done = false;
    std::thread ending([&, c = clipboard.get()] {
      c->End();
      done = true;
    });
    if (c.Ends == kAtTheBound) {
      ASSERT_TRUE(testsupport::PollUntil([&] { return manager->Asked() > 0; }, 10000));
      clock.Advance(kBound - 1);
      EXPECT_FALSE(testsupport::PollUntil([&] { return done.load(); }, 200)) << "given up before its time";
      clock.Advance(1);
    }
    EXPECT_TRUE(testsupport::PollUntil([&] { return done.load(); }, 20000)) << "the end did not come";
    if (!done) {
      // Left to itself: the test failed, and the clipboard is the thread's.
      ending.detach();
      (void)clipboard.release();
      return;
    }
    ending.join();
    if (c.Manager == TXManagerKind::kKeeps || c.Manager == TXManagerKind::kSlow) {
      if (c.Ours) {
        EXPECT_TRUE(manager->Done());
        EXPECT_EQ(manager->Named(), "UTF8_STRING");
        const std::string kept = manager->Kept();
        EXPECT_EQ(kept.size(), DesktopForm(c.Text).size());
        EXPECT_TRUE(kept == DesktopForm(c.Text)) << "the text kept differs";
      } else {
        EXPECT_EQ(manager->Asked(), 0);
      }
    } else if (manager) {
      EXPECT_EQ(manager->Asked(), 1);
      EXPECT_EQ(manager->Kept(), "");
    }
  }
}

// The server gone (a crash, a display manager's restart, a remote session dropped): the
// close hung for ever in Xlib's close of the connection once the clipboard's thread had
// met the loss, the contact book closed but its process never ended. Now it ends at once
// whatever the clipboard was doing; a server that stops answering without going away costs
// the end's bound.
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
    TXvfb server({"-noreset", "-screen", "0", "640x480x24", "-nolisten", "tcp", "-maxbigreqsize", "1"});
    ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start";
    auto clipboard = std::make_unique<TX11Clipboard>([] {}, server.Display().c_str());
    ASSERT_TRUE(clipboard->Ready());
    clipboard->SetHandOverLimit(300);
    std::optional<TXRequestor> requestor;
    std::optional<TXCopier> owner;
    std::optional<TXManager> manager;
    std::thread reading;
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
      owner.emplace(TXCopy{"x", {"UTF8_STRING"}, c.Moment == kReading ? -1 : 0}, server.Display());
      ASSERT_TRUE(testsupport::PollUntil([&] { return !clipboard->Owns(); }, 5000));
      if (c.Moment == kReading) {
        reading = std::thread([&] { Outcome(*clipboard); });
        ASSERT_TRUE(testsupport::PollUntil([&] { return owner->Asked() > 0; }, 5000));
      }
    }
    if (c.Moment == kHandingOver) manager.emplace(TXManagerKind::kMute, server.Display());
    auto gone = [&] {
      if (c.Moment == kStopped) kill(server.Pid(), SIGSTOP);
      else server.Kill();
    };
    if (c.Moment == kReading) {
      gone();
      reading.join();
      EXPECT_TRUE(ClosedWithin(clipboard, 2000));
    } else if (c.Moment == kHandingOver) {
      // The end begins, the manager is asked, then the server goes.
      clipboard->SetHandOverLimit(60000);
      auto done = std::make_shared<std::atomic<bool>>(false);
      std::thread closing([c2 = clipboard.release(), done] {
        delete c2;
        *done = true;
      });
      ASSERT_TRUE(testsupport::PollUntil([&] { return manager->Asked() > 0; }, 5000));
      gone();
      EXPECT_TRUE(testsupport::PollUntil([&] { return done->load(); }, 2000));
      if (done->load()) closing.join();
      else closing.detach();
    } else {
      gone();
      EXPECT_TRUE(ClosedWithin(clipboard, 3000));
    }
    if (c.Moment == kStopped) kill(server.Pid(), SIGCONT);
    requestor.reset();
    owner.reset();
    manager.reset();
    if (HasFailure()) return;
  }
}

// ---------------------------------------------------------------------------------
// On the program's path: the window manager's clipboard through the desktop back end

// The desktop back end made the window manager's, for a test of the X11Clipboard suite (the
// test's own clipboard ended first), and the headless one again at its end.
class TOnTheProgramsPath {
 public:
  explicit TOnTheProgramsPath(std::unique_ptr<TX11Clipboard>& Own) {
    Own.reset();
    ResetWindowManager();
    UseManualClock(false);
    if (!UseDisplayBackend("sdl")) return;
    AwaitDisplayStart();
    desktop = SdlBackend().DesktopClipboardOnX();
    if (!desktop) return;
    desktop->SetReadLimit(kReadLimit);
    clock.emplace(*desktop);
    SetClipboardTooLargeNotice([this] { ++toldTooLarge; });
  }
  ~TOnTheProgramsPath() {
    SetClipboardTooLargeNotice(nullptr);
    clock.reset();
    if (desktop) {
      desktop->SetReadLimit(5000);
      desktop->SetReadSizeLimit(size_t(256) << 20);
    }
    ResetWindowManager();
    UseDisplayBackend("headless");
  }
  TOnTheProgramsPath(const TOnTheProgramsPath&) = delete;
  TOnTheProgramsPath& operator=(const TOnTheProgramsPath&) = delete;
  // The clipboard's text as a paste reads it, in the format's bytes (up to its NUL), and
  // whether it held any.
  static std::string Paste(UINT Format, bool* Held) {
    std::string got;
    if (Held) *Held = false;
    if (!OpenClipboard(nullptr)) return "<not open>";
    if (HANDLE h = GetClipboardData(Format)) {
      if (Held) *Held = true;
      const char* p = static_cast<const char*>(GlobalLock(h));
      const size_t size = GlobalSize(h);
      if (Format == CF_UNICODETEXT) {
        size_t n = 0;
        while (2 * n + 1 < size && (p[2 * n] || p[2 * n + 1])) ++n;
        got.assign(p, 2 * n);
      } else {
        got.assign(p, strnlen(p, size));
      }
      GlobalUnlock(h);
    }
    CloseClipboard();
    return got;
  }
  static std::string Units(const WideString& Text) {
    return std::string(reinterpret_cast<const char*>(Text.data()), Text.size() * 2);
  }
  static void Copy(const AnsiString& Text) {
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, Text.size() + 1);
    std::memcpy(GlobalLock(h), Text.c_str(), Text.size() + 1);
    GlobalUnlock(h);
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    SetClipboardData(CF_TEXT, h);
    CloseClipboard();
  }
  TX11Clipboard* desktop = nullptr;
  std::optional<TDrivenClock> clock;
  int toldTooLarge = 0;
};

// Paste and Copy by their short names.
std::string Paste(UINT Format, bool* Held = nullptr) { return TOnTheProgramsPath::Paste(Format, Held); }

// Another program's text pasted as the program's own formats: code page 936 and UTF-16,
// the desktop's line feeds made CR LF (one there kept), a character code page 936 lacks as
// "?", and a character cut by the conversion's pieces of 64 KB whole. Each paste reads it
// again, nothing of it kept between; the clipboard stays the other program's.
TEST_F(X11Clipboard, AnotherProgramsTextPastesInTheProgramsFormats) {
  TOnTheProgramsPath path(clipboard);
  ASSERT_NE(path.desktop, nullptr) << DisplayBackendError();
  auto u8 = [](const char8_t* s) { return std::string(reinterpret_cast<const char*>(s)); };
  struct TCase {
    std::string Why, Desktop;
    AnsiString Ansi;
    WideString Wide;
  };
  std::vector<TCase> cases = {
      {"no character", "", "", u""},
      {"one", "a", "a", u"a"},
      {"a line feed", "a\n", "a\r\n", u"a\r\n"},
      {"a CR LF kept", "a\r\nb", "a\r\nb", u"a\r\nb"},
      {"two line feeds", "\n\n", "\r\n\r\n", u"\r\n\r\n"},
      {"Chinese lines", u8(u8"张三\n李四"), "张三\r\n李四", u"张三\r\n李四"},
      {"a character beyond code page 936", u8(u8"\U0001F600x"), "?x", u"\U0001F600x"},
  };
  for (const size_t n : {65533, 65534, 65535, 65536}) {
    const std::string lead(n, 'a');
    cases.push_back(
        {"张 at " + std::to_string(n), lead + u8(u8"张\n"), lead + "张\r\n", WideString(n, u'a') + u"张\r\n"});
  }
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Why);
    TXCopier other({c.Desktop});
    ASSERT_TRUE(other.Connected());
    EXPECT_EQ(other.Asked(), 0) << "read at its copy";
    const std::string ansi = Paste(CF_TEXT);
    EXPECT_EQ(ansi.size(), c.Ansi.size());
    EXPECT_TRUE(ansi == c.Ansi) << ansi.substr(0, 40);
    const std::string wide = Paste(CF_UNICODETEXT);
    EXPECT_TRUE(wide == TOnTheProgramsPath::Units(c.Wide));
    EXPECT_EQ(other.Asked(), 2) << "each paste reads it";
    EXPECT_EQ(Owner(), other.Window());
  }
}

// The program's own copy is pasted only while it owns the desktop's clipboard: once
// another program took it, Ctrl+V pasted the book's OWN earlier copy, which no program
// held any more, wherever the new owner gave nothing the book can read. Now such a paste
// is empty: an image alone, an owner that never answers, one that dies in the transfer, a
// text past the size limit (the user told why, once). While the copy is ours, nobody is
// asked.
TEST_F(X11Clipboard, AnotherProgramsCopyTheBookCannotReadPastesNothing) {
  TOnTheProgramsPath path(clipboard);
  ASSERT_NE(path.desktop, nullptr) << DisplayBackendError();
  TX11Clipboard* desktop = path.desktop;
  int& toldTooLarge = path.toldTooLarge;
  desktop->SetReadSizeLimit(100000);
  const std::string large(100001, 'q');
  const struct {
    const char* Why;
    TXCopy Copy;
    bool Silent;  // the clock passes the read's limit once it fell silent
    int Told;
  } cases[] = {
      {"an image alone", {"\x89PNG", {"image/png"}}, false, 0},
      {"an owner that never answers", {"never", {"UTF8_STRING"}, -1}, true, 0},
      {"an owner that dies in the transfer", {large.substr(1), {"UTF8_STRING"}, 0, 4096, -1, true}, true, 0},
      {"a text past the size limit", {large}, false, 1},
      {"the same by pieces", {large, {"UTF8_STRING"}, 0, 4096}, false, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Why);
    ASSERT_NO_FATAL_FAILURE(TOnTheProgramsPath::Copy("我们的"));
    EXPECT_EQ(Paste(CF_TEXT), "我们的");
    ASSERT_TRUE(desktop->Owns());
    TXCopier other(c.Copy);
    ASSERT_TRUE(testsupport::PollUntil([&] { return !desktop->Owns(); }, 10000));
    std::atomic<bool> pasted = false;
    bool stalled = false;
    // Once the owner fell silent, the limit passes each time the read has looked at the
    // clock since it last moved, until the paste ends: a piece still on its way when the
    // owner died sets the limit anew from the time it came.
    std::thread silence([&] {
      uint64_t seen = 0;
      while (c.Silent && !pasted) {
        const bool looked = testsupport::PollUntil(
            [&] {
              return pasted || ((other.Died() || (c.Copy.DelayMs < 0 && other.Asked())) && path.clock->Reads() != seen);
            },
            30000);
        if (pasted) break;
        stalled = stalled || !looked;
        seen = path.clock->Reads();
        path.clock->Advance(kReadLimit);
      }
    });
    bool held = true;
    const std::string got = Paste(CF_TEXT, &held);
    pasted = true;
    silence.join();
    EXPECT_FALSE(stalled) << "the owner fell silent and the read never looked at the clock";
    EXPECT_FALSE(held) << got.substr(0, 40);
    EXPECT_EQ(toldTooLarge, 0) << "told before the paste's message ended";
    RunAllIdleWork();
    EXPECT_EQ(toldTooLarge, c.Told);
    toldTooLarge = 0;
    if (!other.Died()) {
      EXPECT_EQ(Owner(), other.Window());
    }
  }
}

}  // namespace
