// The small component pack's units in the order they start; they end in reverse.
#pragma once

#include "platform/core/units.h"

constexpr int kCnUnitCount = 5;
extern const TUnitEntry CnUnits[kCnUnitCount];
