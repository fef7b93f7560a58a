// The component library's units in the order they start; they end in reverse.
#pragma once

#include "platform/core/units.h"

constexpr int kVxUnitCount = 10;
extern const TUnitEntry VxUnits[kVxUnitCount];
// The component classes a form resource may name.
void RegisterVxClasses();
