#include "auxlibs/vx/vxunits.h"

#include "auxlibs/vx/vxclass.h"
#include "auxlibs/vx/vxprintclient.h"
#include "auxlibs/vx/vxsysutils.h"
#include "auxlibs/vx/vxuxtheme.h"
#include "auxlibs/vx/vxwndproc.h"

const TUnitEntry VxUnits[kVxUnitCount] = {
    {"VxSysUtils", &DetectPlatformFlags, nullptr},
    {"VxUxTheme", &BindUxThemeLibrary, &FreeUxThemeLibrary},
    {"VxClass", &VxClassInit, &VxClassDone},
    {"VxXPThemeManager", &StartVxThemeManager, &FinishVxThemeManager},
    {"VxPrintClient", &StartVxPrintClient, &FinishVxPrintClient},
    {"VxHtmlEntities", nullptr, nullptr},
};

void RegisterVxClasses() {
  RegisterClasses({TVxIniCtrl::StaticClass(), TVxTimerPool::StaticClass(), TVxXPThemeManager::StaticClass()});
}
