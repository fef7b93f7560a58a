// The desktop's clipboard on an X server, owned through a connection and a thread of our
// own, so that the text goes out whenever another program asks, also while the program
// is busy in one message. A text larger than one request may carry goes by the
// incremental transfer (INCR) of X programs, a piece at a time, to several requestors at
// once; the text is held as the clipboard holds it and made UTF-8 a piece at a time, so
// that no copy of a large text is kept for the desktop. Kept apart from the window
// manager's headers, as Xlib's names clash with them.
#pragma once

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

// The text as the desktop takes it, UTF-8 with bare line feeds, made a piece at a time.
class TDesktopText {
 public:
  explicit TDesktopText(TClipboardSource Source);
  // Appends the next piece to Out: whole characters, at most Max bytes (Max at least 4),
  // never none while any of the text is left; false at its end.
  bool Next(std::string& Out, size_t Max);
  void Rewind() { at_ = 0; }
  // The whole text's bytes, read through once (the reading goes back to the start).
  size_t Size();

 private:
  TClipboardSource source_;
  size_t length_ = 0;  // of the source, in bytes (narrow) or units (wide)
  size_t at_ = 0;
  size_t size_ = SIZE_MAX;
};

class TX11Clipboard {
 public:
  // Connects to the display DISPLAY names; Lost runs on the clipboard's own thread when
  // another program takes the clipboard. Ready() false: no connection.
  explicit TX11Clipboard(std::function<void()> Lost);
  ~TX11Clipboard();
  TX11Clipboard(const TX11Clipboard&) = delete;
  TX11Clipboard& operator=(const TX11Clipboard&) = delete;
  bool Ready() const { return display_ != nullptr; }

  // The desktop's clipboard holds Text from now on: answers once the server knows us as
  // its owner, false when it did not make us the owner.
  bool Offer(TClipboardSource Text);
  // Whether we owned the clipboard when the thread last heard of it.
  bool Owns() const { return owned_; }

  // The most bytes of text one property takes (a larger text goes by INCR), and the most
  // of one piece of an incremental transfer.
  size_t PropertyLimit() const { return limit_; }
  size_t PieceLimit() const { return piece_; }
  // The transfers under way; how long one waits for its requestor before it is given up.
  int Transfers() const { return transfers_; }
  void SetStallLimit(int Ms) { stallMs_ = Ms; }

 private:
  struct TText;
  struct TTransfer;
  void Run();
  void Take();
  void Handle(void* Event);
  void Request(void* Event);
  bool Send(unsigned long Requestor, unsigned long Property, unsigned long Type);
  void NextPiece(TTransfer& Transfer);
  void Drop(size_t Index);
  int Wait();

  std::function<void()> lost_;
  void* display_ = nullptr;
  unsigned long window_ = 0;
  unsigned long clipboard_ = 0, targets_ = 0, timestamp_ = 0, utf8_ = 0, mimeUtf8_ = 0, textAtom_ = 0, incr_ = 0,
                stampProperty_ = 0;
  size_t limit_ = 0, piece_ = 0;
  int wake_ = -1;
  std::thread thread_;
  std::atomic<bool> owned_ = false;
  std::atomic<int> transfers_ = 0;
  std::atomic<int> stallMs_ = 30000;
  std::atomic<bool> gone_ = false;  // the connection broke
  std::atomic<bool> offerWaiting_ = false;

  // Handed from the program's thread to the clipboard's.
  std::mutex lock_;
  std::condition_variable answered_;
  bool stop_ = false;
  uint64_t offered_ = 0, taken_ = 0;
  TClipboardSource offer_;

  // The clipboard's thread's own.
  std::shared_ptr<TText> current_;
  unsigned long since_ = 0;  // the server's time of our ownership
  std::vector<std::unique_ptr<TTransfer>> under_;
};
