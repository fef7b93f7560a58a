// The utility library's units in the order they start; they end in reverse. Each
// registers its version record under the program's instance after its own start-up
// work and withdraws the program's records before releasing its own data.
#pragma once

#include "auxlibs/ucl/uclbase.h"
#include "platform/core/units.h"

constexpr int kUclUnitCount = 27;
extern const TUnitEntry UclUnits[kUclUnitCount];
// The version record of each unit, in the same order.
extern const TUnitVersionInfo UclUnitVersions[kUclUnitCount];

// Makes the units' process-wide state new, for a start of the units after an earlier
// start and exit in the same process.
void PrepareUclUnits();
