// The auxiliary units start in their order and end in reverse, the unit-version registry
// lives from the first registration to the registry unit's exit, and a second start in
// the same process finds everything new.
#include "auxlibs/cn/cnconsts.h"
#include "auxlibs/startup/auxunits.h"
#include "auxlibs/ucl/uclunits.h"
#include "auxlibs/ucl/uclunitversioning.h"
#include "auxlibs/vx/vxcfcsettings.h"
#include "auxlibs/vx/vxclass.h"
#include "auxlibs/vx/vxprintclient.h"
#include "auxlibs/vx/vxuxtheme.h"
#include "auxlibs/vx/vxwndproc.h"
#include "platform/core/sysutils.h"
#include "platform/shell/modules.h"
#include "tests/support/gui/headless.h"

namespace {

// Compared by index with the front of AuxiliaryUnitNames(), so a unit inserted, dropped or moved
// here fails the test. UclUnitVersioning is the 19th of 27 names, and its place decides the
// provider count of 9 expected further down.
const char* const kUclOrder[] = {"UclResources",
                                 "UclWin32",
                                 "UclStringConversions",
                                 "UclIniFiles",
                                 "Ucl8087",
                                 "UclMath",
                                 "UclCharsets",
                                 "UclStreams",
                                 "UclLogic",
                                 "UclAnsiStrings",
                                 "UclRegistry",
                                 "UclShell",
                                 "Snmp",
                                 "UclSysInfo",
                                 "UclUnicode",
                                 "UclWideStrings",
                                 "UclStrings",
                                 "UclSynch",
                                 "UclUnitVersioning",
                                 "UclBase",
                                 "UclConsole",
                                 "UclSysUtils",
                                 "UclDateTime",
                                 "UclSecurity",
                                 "UclFileUtils",
                                 "UclMime",
                                 "UclRTTI"};

// Counts the release calls made at unit exits. The count sits in the test and is reached by
// pointer, so it can still be read after the registry has closed.
struct TTold : TUnitVersioningProvider {
  explicit TTold(int* count) : count_(count) {}
  void ReleaseModuleVersions(HINSTANCE Instance) override {
    EXPECT_EQ(Instance, HInstance);
    ++*count_;
  }
  int* count_;
};

// Probes for the registry's block by the name built from this process's id. The handle is closed
// at once, because an open handle would itself keep the block in existence and a later probe would
// find it.
bool ShmExists() {
  const AnsiString name = UnitVersioningShmName + IntToStr(GetCurrentProcessId());
  HANDLE h = OpenFileMappingA(FILE_MAP_READ, FALSE, name.c_str());
  if (h) CloseHandle(h);
  return h != nullptr;
}

class StartupTest : public testsupport::THeadlessTest {
 protected:
  void TearDown() override {
    // The trace captures vectors that are local to the test's loop, so it must be taken off before
    // anything in the base teardown could call it.
    SetUnitTrace(nullptr);
    THeadlessTest::TearDown();
  }
};

TEST_F(StartupTest, UnitsStartInOrderEndInReverseAndStartAgain) {
  const std::vector<std::string> names = AuxiliaryUnitNames();
  ASSERT_GE(names.size(), std::size(kUclOrder));
  for (size_t i = 0; i < std::size(kUclOrder); ++i) EXPECT_EQ(names[i], kUclOrder[i]);
  EXPECT_EQ(names[std::size(kUclOrder)], "VxSysUtils");
  EXPECT_EQ(names.back(), "CnObjectLists");

  // The second pass repeats every check, so state left behind by the first finish shows up as a
  // failure marked "run 1".
  for (int run = 0; run < 2; ++run) {
    std::vector<std::string> started, ended;
    // Set before the start, so that the first unit is logged too. The vectors are new in each run,
    // and the trace is replaced before the next start.
    SetUnitTrace([&](const char* unit, bool starting) { (starting ? started : ended).push_back(unit); });
    StartAuxiliaryUnits();
    EXPECT_EQ(started, names) << "run " << run;

    // One module entry holds every utility unit's record, in start-up order.
    TUnitVersioning* r = UnitVersionRegistry();
    ASSERT_TRUE(r) << "run " << run;
    ASSERT_EQ(r->ModuleCount(), 1);
    ASSERT_EQ(r->Modules(0)->Count(), kUclUnitCount);
    EXPECT_EQ(r->Modules(0)->Instance(), HInstance);
    // Compares addresses, not contents: the registry must point at the units' own static records.
    for (int i = 0; i < kUclUnitCount; ++i) EXPECT_EQ(r->Modules(0)->Items(i)->Info(), &UclUnitVersions[i]);
    EXPECT_TRUE(ShmExists());
    EXPECT_TRUE(VxApplication);
    EXPECT_TRUE(VxThemeManager);
    EXPECT_TRUE(ThemeLibraryLoaded);
    EXPECT_TRUE(SavedPrintClientHandler);
    EXPECT_TRUE(CnGreyPalette);
    EXPECT_TRUE(VxGlobalContainer) << "the global container and its lists";
    EXPECT_EQ(VxStateList().size(), 8u);
    EXPECT_EQ(GetClass("TVxCtlSettings"), TVxCtlSettings::StaticClass());
    int told = 0;
    // Registered after the start, so the count covers the exits alone.
    r->RegisterProvider(new TTold(&told));

    // A nested start and finish change nothing.
    StartAuxiliaryUnits();
    // This finish pairs with the nested start and must not close the registry; the same address
    // afterwards shows that it stayed open.
    FinishAuxiliaryUnits();
    EXPECT_EQ(UnitVersionRegistry(), r);

    // The outermost finish is the one that really ends the units.
    FinishAuxiliaryUnits();
    std::vector<std::string> reversed(names.rbegin(), names.rend());
    // The log covers both finishes. Had the nested one ended units as well, their names would
    // appear here twice.
    EXPECT_EQ(ended, reversed) << "run " << run;
    // The units ending before the registry unit (from UclRTTI back to UclBase) and the
    // registry unit itself told the provider; the units ending after found none.
    EXPECT_EQ(told, 9);
    EXPECT_FALSE(UnitVersionRegistry());
    EXPECT_FALSE(ShmExists());
    EXPECT_FALSE(VxApplication);
    EXPECT_FALSE(CnGreyPalette);
    EXPECT_FALSE(VxGlobalContainer);
    EXPECT_EQ(WinControlDynamicTable().Handlers[0], SavedPrintClientHandler) << "the framework's handler is back";
  }
}

}  // namespace
