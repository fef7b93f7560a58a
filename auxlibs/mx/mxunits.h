// The message-extension library's units in the order they start; they end in reverse.
#pragma once

#include "platform/core/units.h"

constexpr int kMxUnitCount = 6;
extern const TUnitEntry MxUnits[kMxUnitCount];
