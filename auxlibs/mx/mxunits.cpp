#include "auxlibs/mx/mxunits.h"

#include "auxlibs/mx/mxcolors.h"
#include "auxlibs/mx/mxconsts.h"

// The other tables are constant data.
const TUnitEntry MxUnits[kMxUnitCount] = {
    {"MxColors", &LoadColorDescriptions, &ReleaseColorDescriptions},
    {"MxCoders", nullptr, nullptr},
    {"MxStrings", nullptr, nullptr},
    {"MxStorageNames", nullptr, nullptr},
    {"MxCursors", &AssignMxDragCursors, nullptr},
    {"MxGlyphKinds", nullptr, nullptr},
};
