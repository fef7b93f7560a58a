// The desktop's clipboard on an X server, owned and read through a connection and a
// thread of our own, so that the text goes out whenever another program asks, also while
// the program is busy in one message. A text larger than one request may carry goes by the
// incremental transfer (INCR) of X programs, a piece at a time, to several requestors at
// once; the text is held as the clipboard holds it and made UTF-8 a piece at a time, so
// that no copy of a large text is kept for the desktop. Another program's text is read
// only when the program pastes it. At the close a clipboard manager keeps what the user
// copied. Kept apart from the window manager's headers, as Xlib's names clash with them.
#pragma once

#include "platform/host/x11_errors.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// The clipboard's text as the program holds it, not copied: code page 936 bytes, or UTF-16
// when Wide; it ends at its first NUL or at Size bytes.
struct TClipboardSource {
  std::shared_ptr<const void> Hold;
  const char* Data = nullptr;
  size_t Size = 0;
  bool Wide = false;
};

// The text as the desktop takes it, UTF-8 (or, Latin1, ISO 8859-1: STRING) with bare line
// feeds, made a piece at a time.
class TDesktopText {
 public:
  explicit TDesktopText(TClipboardSource Source, bool Latin1 = false);
  // Appends the next piece to Out: whole characters, at most Max bytes (Max at least 4),
  // never none while any of the text is left; false at its end.
  bool Next(std::string& Out, size_t Max);
  void Rewind() { at_ = 0; }
  // The whole text's bytes, read through once (the reading goes back to the start).
  size_t Size();
  // Whether every character has a Latin-1 form (read through at most once).
  bool HasLatin1Form();

 private:
  void Put(std::string& Out, char32_t C) const;

  TClipboardSource source_;
  bool latin1_ = false;
  size_t length_ = 0;  // of the source, in bytes (narrow) or units (wide)
  size_t at_ = 0;
  size_t size_ = SIZE_MAX;
};

// What another program's clipboard holds, as it came: COMPOUND_TEXT (ISO 2022 with the
// X designations: ASCII, Latin-1, GB 2312, UTF-8 segments) and STRING (Latin-1) made UTF-8.
// A character of a set we cannot read becomes "?".
std::string CompoundTextToUtf8(const std::string& Bytes);
std::string Latin1ToUtf8(const std::string& Bytes);

class TX11Clipboard {
 public:
  // How a read of another program's text ended: the text came, none came (no owner, ours,
  // no text it can read, refused, no word from it within the read limit, the program
  // gave it up), or the text is past the read's size limit.
  enum class TReadEnd { kText, kNone, kTooLarge };

  // Connects to the display named (null: the one DISPLAY names). Changed runs on the
  // clipboard's own thread when another program took the clipboard from us. Ready() false:
  // no connection.
  explicit TX11Clipboard(std::function<void()> Changed, const char* DisplayName = nullptr);
  // End, where the owner did not.
  ~TX11Clipboard();
  TX11Clipboard(const TX11Clipboard&) = delete;
  TX11Clipboard& operator=(const TX11Clipboard&) = delete;
  bool Ready() const { return display_ != nullptr; }
  // The clipboard's end, a step of the program's close (on the thread that uses the
  // clipboard; Ready() is false after it): where we own the clipboard and a
  // clipboard manager runs, the manager is first asked to keep the text, and the end comes
  // as soon as it answers, three times the hand-over limit after the end began at most
  // (see SetHandOverLimit), whatever the server or the manager does. What the hand-over
  // uses lives until it returns.
  void End();
  // Whether the connection was lost with its server.
  bool Lost() const { return gone_; }

  // The desktop's clipboard holds Text from now on: answers once the server knows us as
  // its owner, false when it did not make us the owner.
  bool Offer(TClipboardSource Text);
  // Whether we owned the clipboard when the thread last heard of it.
  bool Owns() const { return owned_; }

  // Another program's text, read now (a paste) as the desktop does it: never taking the
  // clipboard, the incremental transfer taken, UTF8_STRING asked first, then STRING and
  // COMPOUND_TEXT; made UTF-8 with the desktop's lines. Given up where the owner says
  // nothing for the read limit, or at three times it in all, or as soon as its text is
  // known to pass the size limit, nothing of it kept. Meanwhile, where given, runs on the
  // caller's thread while it waits, about once a frame: its false gives the read up. One
  // thread reads at a time.
  TReadEnd Read(std::string& Utf8, const std::function<bool()>& Meanwhile = nullptr);
  // Whether a read waits for an owner's answer; the reads ended so far, with a text or not.
  bool Reading() const { return reading_; }
  int ReadsEnded() const { return readsEnded_; }

  // The most bytes of text one property takes (a larger text goes by INCR), and the most
  // of one piece of an incremental transfer.
  size_t PropertyLimit() const { return limit_; }
  size_t PieceLimit() const { return piece_; }
  // The transfers under way; how long one waits for its requestor before it is given up.
  int Transfers() const { return transfers_; }
  void SetStallLimit(int Ms) { stallMs_ = Ms; }
  // How long an owner may keep our read waiting without a word or a piece.
  void SetReadLimit(int Ms) { readMs_ = Ms; }
  // The most bytes a read takes: a paste of more pastes nothing.
  void SetReadSizeLimit(size_t Bytes) { readBytes_ = Bytes; }
  // How long the end waits for the clipboard manager without a word from it; it waits
  // three times that in all at most.
  void SetHandOverLimit(int Ms) { handOverMs_ = Ms; }
  // The clock these limits are measured by, in milliseconds of a monotonic clock: the
  // system's unless set (null sets it back). A clock driven by its caller tells each move
  // with ClockMoved, which has the thread look at its limits again.
  void SetClock(std::function<int64_t()> Clock);
  void ClockMoved();

 private:
  struct TText;
  struct TTransfer;
  struct TReading;
  void Run();
  bool Stopping();
  void Take();
  void Handle(void* Event);
  void Request(void* Event);
  bool Convert(unsigned long Requestor, unsigned long Target, unsigned long Property);
  bool ConvertSeveral(unsigned long Requestor, unsigned long Property);
  bool Send(unsigned long Requestor, unsigned long Property, unsigned long Type);
  void NextPiece(TTransfer& Transfer);
  void Drop(size_t Index);
  int Wait();
  unsigned long ServerTime();
  void StartRead();
  unsigned long Asked() const;  // the target the read asks for now
  void AskOwner();
  void EndRead(TReadEnd How);
  void EndRead(unsigned long Type, std::string Bytes);
  void Answer(TReadEnd How, std::string Utf8);
  void ReadAnswer(void* Event);
  void ReadPiece();
  void Guarded(const std::function<void()>& Step);
  bool BeginHandOver();
  bool HandOverOver();
  void HandOverProgress();
  int64_t Now();
  void Wake();

  std::function<void()> changed_;
  // Declared before the rest: it goes last, after the connection's close.
  TX11ErrorRoute route_;
  void* display_ = nullptr;
  unsigned long window_ = 0;
  unsigned long clipboard_ = 0, targets_ = 0, timestamp_ = 0, utf8_ = 0, mimeUtf8_ = 0, textAtom_ = 0, incr_ = 0,
                stampProperty_ = 0, string_ = 0, compound_ = 0, manager_ = 0, saveTargets_ = 0, saveProperty_ = 0,
                multiple_ = 0;
  unsigned long pasteProperties_[2] = {0, 0};
  size_t limit_ = 0, piece_ = 0;
  int wake_ = -1;
  std::thread thread_;
  std::atomic<bool> owned_ = false;
  std::atomic<int> transfers_ = 0;
  std::atomic<int> stallMs_ = 30000;
  std::atomic<int> readMs_ = 5000;
  std::atomic<size_t> readBytes_ = size_t(256) << 20;
  std::atomic<int> handOverMs_ = 1000;
  std::atomic<bool> gone_ = false;  // the connection broke
  std::atomic<bool> offerWaiting_ = false;
  std::atomic<bool> readWanted_ = false;
  std::atomic<bool> readGivenUp_ = false;
  std::atomic<bool> reading_ = false;
  std::atomic<int> readsEnded_ = 0;
  std::mutex clockLock_;
  std::function<int64_t()> clock_;

  // Handed between the program's thread and the clipboard's.
  std::mutex lock_;
  std::condition_variable answered_;
  bool stop_ = false;
  int64_t stopAt_ = 0;  // when the end began, on the clipboard's clock
  bool ended_ = false;  // the thread left its loop
  uint64_t offered_ = 0, taken_ = 0;
  TClipboardSource offer_;
  uint64_t readAsked_ = 0, readAnswered_ = 0;
  TReadEnd readEnd_ = TReadEnd::kNone;
  std::string readText_;

  // The clipboard's thread's own.
  std::shared_ptr<TText> current_;
  unsigned long since_ = 0;  // the server's time of our ownership
  std::vector<std::unique_ptr<TTransfer>> under_;
  std::unique_ptr<TReading> read_;
  uint64_t readServing_ = 0;       // the request the read under way answers
  uint32_t lastReadAt_ = 0;        // the server's time of the last read begun
  std::atomic<int> handOver_ = 0;  // 0 not begun, 1 waiting for the manager, 2 over
  int64_t handOverQuiet_ = 0, handOverEnd_ = 0;
  unsigned long handOverManager_ = 0;  // the manager's window
};
