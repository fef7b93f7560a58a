// Long work that the program gives up when it must end: an import, an export or a
// conversion of a million contacts ran for a minute after a logout asked the program to
// end, and the desktop stopped waiting long before. The command that starts such work
// says, for the length of the work, what to ask (the session's end); the layers under it
// (a workbook read or written, a data set's walk, the database's statements) ask at
// every piece of their work, a few milliseconds apart at most, and raise EWorkGivenUp
// once it answers yes. Outside such a command nothing is given up: the program's close,
// which undoes and stores what the command left, runs whole.
#pragma once

#include "platform/core/exceptions.h"

#include <functional>

BRI_EXCEPTION(EWorkGivenUp, EAbort)

// From its making to its end, the work this thread does is given up once Asked answers
// true. Scopes nest; the innermost asks.
class TGiveUpWhen {
 public:
  explicit TGiveUpWhen(bool (*Asked)());
  ~TGiveUpWhen();
  TGiveUpWhen(const TGiveUpWhen&) = delete;
  TGiveUpWhen& operator=(const TGiveUpWhen&) = delete;

 private:
  bool (*outer_)();
};

// Whether the work this thread does is to be given up. Cheap: asked at every row.
bool WorkGivenUp();
// Raises EWorkGivenUp when the work is to be given up.
void CheckWorkGivenUp();

// For tests: runs at every look of a work that may be given up, before the question is
// asked, so that a test can end the session at the look it counts to. Null: none.
void SetGiveUpProbe(std::function<void()> Probe);
