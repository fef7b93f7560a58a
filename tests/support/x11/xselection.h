// Another program of the desktop asking for a selection's contents, as X programs do:
// TARGETS, TIMESTAMP, a text, several targets at once (MULTIPLE), the incremental transfer
// (INCR) taken whole or a piece at a time, the selection taken from its owner; and the ways
// such a program goes away (its window destroyed, its connection closed, its server gone).
// Reached without the platform's headers (Xlib's names clash with them).
#pragma once

#include "platform/host/x11_errors.h"

#include <atomic>
#include <string>
#include <vector>

struct TXSelectionAnswer {
  bool Answered = false;  // false: refused, or no answer within the time
  std::string Type;       // the property's type, by name
  int Format = 0;
  std::string Bytes;               // 8-bit data as it came, incremental pieces joined
  std::vector<std::string> Atoms;  // 32-bit atoms, by name (TARGETS)
  std::vector<long> Numbers;       // other 32-bit data (TIMESTAMP)
  bool Incremental = false;
};

class TXRequestor {
 public:
  // A connection and a window of its own on Display (empty: DISPLAY's).
  explicit TXRequestor(const std::string& Display = std::string());
  ~TXRequestor();
  TXRequestor(const TXRequestor&) = delete;
  TXRequestor& operator=(const TXRequestor&) = delete;
  bool Connected() const { return display_ != nullptr; }

  // The selection's owner (0: none).
  unsigned long Owner(const char* Selection);
  // Asks for Target and waits for the answer, an incremental one read whole, up to ms.
  TXSelectionAnswer Ask(const char* Selection, const char* Target, int Ms);
  // Asks for several targets at once: an answer per target, in their order.
  std::vector<TXSelectionAnswer> AskMultiple(const char* Selection, const std::vector<std::string>& Targets, int Ms);
  // Begins an incremental read of Target and takes Pieces pieces. The last piece taken (or
  // the announcement) stays in the property, so the owner waits for this reader. False
  // where the answer came whole or not at all.
  bool BeginIncremental(const char* Selection, const char* Target, int Pieces, int Ms);
  // The next piece of the read begun: what the property holds is deleted (the owner's cue)
  // and the next piece awaited up to ms, then kept until the next call. The empty piece
  // that ends the transfer is deleted at once, as a reader's last step.
  bool TakePiece(std::string& Piece, int Ms);
  // The read begun, taken to its end: every byte since its start.
  TXSelectionAnswer FinishIncremental(int Ms);
  // This client takes the selection (answering nobody), as another program's copy does;
  // the server's time for it is awaited up to ms.
  bool Take(const char* Selection, int Ms);

  // The window gone, the connection kept: an owner sending to it meets BadWindow.
  void DestroyWindow();
  // The connection closed. One whose server went is kept: Xlib's close of a connection
  // lost waits for ever.
  void Close();

 private:
  bool Usable() const { return display_ && window_ && !lost_; }
  unsigned long Intern(const char* Name);
  std::string NameOf(unsigned long A);
  bool AwaitNotify(unsigned long Selection, unsigned long& Property, int Ms);
  bool ReadProperty(unsigned long Property, TXSelectionAnswer& Answer, bool Delete);

  TX11ErrorRoute route_;  // goes after the connection's close
  void* display_ = nullptr;
  unsigned long window_ = 0;
  TXSelectionAnswer reading_;
  unsigned long readProperty_ = 0;
  bool readEnded_ = true;
  std::atomic<bool> lost_ = false;
};
