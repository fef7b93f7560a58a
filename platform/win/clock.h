// The one clock of timers, message times and waits. Tests switch it to a manual clock
// and move it by hand, so timer behaviour is tested without sleeping.
#pragma once

#include "platform/core/windef.h"

// Milliseconds since the clock started (wraps as a 32-bit count does).
DWORD GetTickCount();
uint64_t GetTickCount64();

// The manual clock starts where the clock stands and moves only by AdvanceClock. Timers
// that fall due are delivered by the message loop in the order they fell due.
void UseManualClock(bool manual);
bool IsManualClock();
void AdvanceClock(DWORD ms);
