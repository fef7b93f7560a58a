#include "cx/gridviews/cxGridStrs.h"

#include "platform/core/units.h"

// The unit has nothing to start or end; it stands in the start-up order with the others.
BRI_REGISTER_UNIT({11, 1}, {"cxGridStrs", nullptr, nullptr});
