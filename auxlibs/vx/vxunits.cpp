/*
 * Pairs each library unit with its start and finish routine in one table, and registers component
 * classes so that they can be found by name.
 */
#include "auxlibs/vx/vxunits.h"

#include "auxlibs/vx/vxcfcsettings.h"
#include "auxlibs/vx/vxclass.h"
#include "auxlibs/vx/vxgraphics.h"
#include "auxlibs/vx/vxlabel.h"
#include "auxlibs/vx/vxlists.h"
#include "auxlibs/vx/vxprintclient.h"
#include "auxlibs/vx/vxsysutils.h"
#include "auxlibs/vx/vxuxtheme.h"
#include "auxlibs/vx/vxwndproc.h"

// A null pointer marks a unit with nothing to do at that end. The entries must match kVxUnitCount:
// one too many does not compile, and one too few leaves a zeroed entry at the end.
const TUnitEntry VxUnits[kVxUnitCount] = {
    {"VxSysUtils", &DetectPlatformFlags, nullptr},
    {"VxUxTheme", &BindUxThemeLibrary, &FreeUxThemeLibrary},
    {"VxClass", &VxClassInit, &VxClassDone},
    {"VxXPThemeManager", &StartVxThemeManager, &FinishVxThemeManager},
    {"VxPrintClient", &StartVxPrintClient, &FinishVxPrintClient},
    {"VxHtmlEntities", nullptr, nullptr},
    {"VxBorderStyles", &StartVxBorderStyles, &FinishVxBorderStyles},
    {"VxContainer", &StartVxContainer, &FinishVxContainer},
    {"VxCFCSettingObject", &StartVxCFCSettingObject, &FinishVxCFCSettingObject},
    {"VxStates", &StartVxStates, &FinishVxStates},
};

void RegisterVxClasses() {
  RegisterClasses({TVxIniCtrl::StaticClass(), TVxTimerPool::StaticClass(), TVxXPThemeManager::StaticClass(),
                   TVxBitmapList::StaticClass(), TVxImageList::StaticClass(), TVxWaveList::StaticClass(),
                   TVxStringList::StaticClass(), TVxSimpleLabel::StaticClass()});
}
