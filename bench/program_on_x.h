// A program of the benchmarks' (beside the running one) started as a fresh process on the
// X server DISPLAY names, as a user's desktop runs it: its first picture reported with its
// place on the screen, then its message loop until the desktop asks it to end. And what
// its processor clock tells from outside (all its threads). Reached without the
// platform's headers (Xlib's names clash with them).
#pragma once

#include "bench/xkeyboard.h"
#include "tools/xwatch/screenwatch.h"

#include <sys/types.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

// The processor time a process has had so far (all its threads), read through its clock;
// 0 once it cannot be.
double CpuSecondsOn(clockid_t Clock);

// Returns once the program has had less than a few milliseconds of processor time in half
// a second (its idle work over): when it was last seen at work, or nothing after Limit.
std::optional<std::chrono::steady_clock::time_point> AwaitQuiet(clockid_t Program, std::chrono::seconds Limit);

class TProgramOnX {
 public:
  // Program's report (BRISQUELL_PROBE_FD): a byte ('r' for a shown search), its processor
  // time so far, the place of its list (left, top, width, height), then any numbers more.
  TProgramOnX(const char* Program, std::vector<std::string> Args, std::vector<std::string> Env);
  // Ends it as End does.
  ~TProgramOnX();
  TProgramOnX(const TProgramOnX&) = delete;
  TProgramOnX& operator=(const TProgramOnX&) = delete;
  bool Shown() const { return shown_; }
  // Its first rows (or the window's top), and whether the keys go there.
  TXRect Watched() const { return TXRect{Place.x, Place.y, std::min(Place.w, 240), std::min(Place.h, 60)}; }
  bool HasKeyboard(TXKeyboard& Keys) const { return Keys.FocusAt(Place.x + 10, Place.y + 10); }
  // Asks it to end as the desktop does (SIGTERM) and waits for it (killed after a minute):
  // what it wrote to its report's descriptor after the first report; empty once ended.
  std::string End();
  pid_t Pid() const { return pid_; }

  std::chrono::steady_clock::time_point ShownAt;
  TXRect Place;
  // The numbers its report told after the place.
  std::vector<long> More;
  clockid_t Cpu{};

 private:
  pid_t pid_ = -1;
  int report_ = -1;
  bool shown_ = false;
};
