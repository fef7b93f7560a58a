// What the build under test and the machine it runs on cost per step, for the tests that
// size their work or their waits by it.
#pragma once

#include <sched.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace testsupport {

// Every access checked by AddressSanitizer and UndefinedBehaviorSanitizer at -Og makes the
// data layer's random tests about five times as slow as the optimised build.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kSanitized = true;
#else
inline constexpr bool kSanitized = false;
#endif

// The rounds a random test runs in this build: all of them optimised, a quarter under the
// sanitizers, which see a fault in the first rounds as well as in the last; the checks of
// each round are the same.
constexpr int RoundsForBuild(int rounds) { return kSanitized ? std::max(1, rounds / 4) : rounds; }

// The longest a test waits for what it expects (a window shown, a picture on the X
// server): the bound given for an idle machine and the optimised build, three times that
// under the sanitizers, and up to four times more where more work is runnable than the
// cores this process may use. Waits are polls that end when the expected thing comes, so
// a longer bound costs time only when a test fails.
inline int Patience(int ms) {
  double factor = kSanitized ? 3 : 1;
  cpu_set_t set;
  double load = 0;
  if (sched_getaffinity(0, sizeof set, &set) == 0 && getloadavg(&load, 1) == 1)
    factor *= std::clamp(load / std::max(1, CPU_COUNT(&set)), 1.0, 4.0);
  return static_cast<int>(ms * factor);
}

// Asks Done until it holds or Patience(ms) has passed, and answers whether it holds. The
// pause between two asks only paces the polling: the wait ends as soon as Done holds.
template <class F>
bool PollUntil(F Done, int ms) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(Patience(ms));
  while (!Done()) {
    if (std::chrono::steady_clock::now() >= deadline) return Done();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

}  // namespace testsupport
