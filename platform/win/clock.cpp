#include "platform/win/clock.h"
#include "platform/win/internal.h"

#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;
// A start well above zero keeps "no earlier event" apart from "an event at time 0".
constexpr uint64_t kBase = 100000;
Clock::time_point g_start = Clock::now();
bool g_manual = false;
uint64_t g_manualMs = 0;

uint64_t RealMs() {
  return kBase +
         static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - g_start).count());
}

}  // namespace

uint64_t wm::Now() { return g_manual ? g_manualMs : RealMs(); }

DWORD GetTickCount() { return static_cast<DWORD>(wm::Now()); }
uint64_t GetTickCount64() { return wm::Now(); }

void UseManualClock(bool manual) {
  if (manual == g_manual) return;
  if (manual) {
    g_manualMs = RealMs();
  } else {
    // The real clock carries on from where the hand left it.
    g_start = Clock::now() - std::chrono::milliseconds(g_manualMs - kBase);
  }
  g_manual = manual;
}

bool IsManualClock() { return g_manual; }

void AdvanceClock(DWORD ms) {
  if (g_manual) g_manualMs += ms;
}
