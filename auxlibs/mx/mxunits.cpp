#include "auxlibs/mx/mxunits.h"

#include "auxlibs/mx/mxcolors.h"
#include "auxlibs/mx/mxconsts.h"

// The other tables are constant data.
const TUnitEntry MxUnits[kMxUnitCount] = {
    {"MxColors", &LoadColorDescriptions, &ReleaseColorDescriptions},
    {"MxCoders", nullptr, nullptr},
    {"MxStrings", nullptr, nullptr},
    {"MxAppStorage", nullptr, nullptr},
    {"MxVclUtils", &AssignMxDragCursors, nullptr},
    {"MxToolEdit", nullptr, nullptr},
};
