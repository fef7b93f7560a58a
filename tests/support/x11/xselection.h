// Another program of the desktop asking for a selection's contents, as X programs do:
// TARGETS, TIMESTAMP, a text, several targets at once (MULTIPLE), the incremental transfer
// (INCR) taken whole or a few pieces at a time, and the selection taken from its owner.
// Reached without the platform's headers (Xlib's names clash with them).
#pragma once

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
  // Begins an incremental read of Target and takes Pieces pieces; the owner then waits for
  // the reader. False where the answer came whole or not at all.
  bool BeginIncremental(const char* Selection, const char* Target, int Pieces, int Ms);
  // The read begun, taken to its end: every byte since its start.
  TXSelectionAnswer FinishIncremental(int Ms);
  // This client takes the selection (answering nobody), as another program's copy does;
  // the server's time for it is awaited up to ms.
  bool Take(const char* Selection, int Ms);

 private:
  unsigned long Intern(const char* Name);
  std::string NameOf(unsigned long A);
  bool AwaitNotify(unsigned long Selection, unsigned long& Property, int Ms);
  bool ReadProperty(unsigned long Property, TXSelectionAnswer& Answer, bool Delete);
  bool NextPiece(int Ms, bool& Ended);

  void* display_ = nullptr;
  unsigned long window_ = 0;
  TXSelectionAnswer reading_;
  unsigned long readProperty_ = 0;
};
