// Other programs of the desktop as the clipboard meets them, each on a connection and a
// thread of its own: one that copied (its text offered as the targets it names, answered
// at once, late, never, by the incremental transfer, or cut off as it dies) and a
// clipboard manager (keeping a closing program's text, refusing, silent, slow, or going
// away when asked). Reached without the platform's headers (Xlib's names clash with them).
#pragma once

#include <memory>
#include <string>
#include <vector>

// What another program copied, and how it answers.
struct TXCopy {
  std::string Bytes;
  // The targets it offers the text as (image/png alone: nothing a text reader takes).
  std::vector<std::string> Targets = {"UTF8_STRING"};
  int DelayMs = 0;  // after each request for the text; negative: it never answers
  // Past this many bytes the text goes by the incremental transfer, a piece of this size
  // at a time (0: always in one property), its size announced as Announced (negative:
  // its own).
  size_t Piece = 0;
  long Announced = -1;
  bool DiesInTransfer = false;  // its connection ends after its first piece
};

class TXCopier {
 public:
  // Takes the clipboard of Display (empty: DISPLAY's) with the copy.
  explicit TXCopier(TXCopy Copy, const std::string& Display = std::string());
  ~TXCopier();
  TXCopier(const TXCopier&) = delete;
  TXCopier& operator=(const TXCopier&) = delete;
  bool Connected() const;
  unsigned long Window() const;
  // The requests for its text so far, and the pieces of it taken.
  int Asked() const;
  int PiecesTaken() const;
  // Whether it was told that another program took the clipboard from it.
  bool Lost() const;
  // Whether it ended as the copy says (DiesInTransfer).
  bool Died() const;

  struct TImpl;

 private:
  std::unique_ptr<TImpl> impl_;
};

// A clipboard manager, asked at a program's close to save its targets (SAVE_TARGETS).
enum class TXManagerKind {
  kKeeps,    // reads the text (by the incremental transfer where it comes so) and answers
  kRefuses,  // answers at once that it keeps nothing
  kMute,     // never answers
  kSlow,     // asks for the text SlowMs after it was asked, and takes each piece as late
  kEnds,     // its connection ends as soon as it is asked
};

class TXManager {
 public:
  explicit TXManager(TXManagerKind Kind, const std::string& Display = std::string(), int SlowMs = 300);
  ~TXManager();
  TXManager(const TXManager&) = delete;
  TXManager& operator=(const TXManager&) = delete;
  bool Connected() const;
  // Save requests so far; whether it answered one; the text it kept, and the targets it
  // was asked to keep (their names, a blank between).
  int Asked() const;
  bool Done() const;
  std::string Kept() const;
  std::string Named() const;

  struct TImpl;

 private:
  std::unique_ptr<TImpl> impl_;
};
