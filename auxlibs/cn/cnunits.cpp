/*
 * Pairs each start function of the pack with the finish function that undoes it, as rows under
 * unit names.
 */
#include "auxlibs/cn/cnunits.h"

#include "auxlibs/cn/cnconsts.h"

const TUnitEntry CnUnits[kCnUnitCount] = {
    {"CnConsts", &StartCnConsts, &FinishCnConsts},
    {"CnCriticalSection", &StartCnCriticalSection, &FinishCnCriticalSection},
    {"CnGreyPalette", &StartCnGreyPalette, &FinishCnGreyPalette},
    {"CnCapitals", &StartCnCapitals, &FinishCnCapitals},
    {"CnObjectLists", &StartCnObjectLists, &FinishCnObjectLists},
};
