// Another program reading a display's clipboard, as the test drives it: it asks for the
// text as UTF-8 and takes the pieces of an incremental transfer one at a time, or stops, or
// goes away. Reached without the platform's headers (Xlib's names clash with them).
#pragma once

#include <atomic>
#include <string>

class TXRequestor {
 public:
  // Connects to the display named (empty: the one DISPLAY names).
  explicit TXRequestor(const std::string& Display = "");
  ~TXRequestor();
  TXRequestor(const TXRequestor&) = delete;
  TXRequestor& operator=(const TXRequestor&) = delete;
  bool Connected() const { return display_ != nullptr; }
  // Asks; true when the answer is an incremental transfer.
  bool AskIncremental();
  // Deletes what the property holds (the owner's cue) and waits for the next piece; the
  // empty one that ends the transfer is deleted too, as a reader's last step.
  bool TakePiece(std::string& Piece);
  void DestroyWindow();
  // The connection closed. One whose server went is kept: Xlib's close of a connection
  // lost waits for ever.
  void Close();

 private:
  bool AwaitProperty(int Ms);
  std::string Read(unsigned long& Type);

  void* display_ = nullptr;
  unsigned long window_ = 0, property_ = 0, incr_ = 0;
  std::atomic<bool> lost_ = false;
};
