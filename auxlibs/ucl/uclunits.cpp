/*
 * Lists the library's units in two tables: a version record for each, and a name with its start
 * and exit functions. A start function does the unit's own set-up, if it has any, and then records
 * its version for this module; an exit function withdraws versions first and then frees what the
 * unit holds. PrepareUclUnits undoes what earlier exits closed, so it has to run before the units
 * are started again.
 */
#include "auxlibs/ucl/uclunits.h"

#include "auxlibs/ucl/uclrtti.h"
#include "auxlibs/ucl/uclstrings.h"
#include "auxlibs/ucl/uclsysinfo.h"
#include "auxlibs/ucl/uclsysutils.h"
#include "auxlibs/ucl/uclunicode.h"
#include "auxlibs/ucl/uclunitversioning.h"
#include "platform/shell/modules.h"

// Adjacent literals are joined, so "UclMath" with "3101" gives "$URL: auxlibs/ucl/UclMath $" and
// "$Revision: 3101 $".
#define UCL_VERSION(Unit, Revision, Date) \
  { "$URL: auxlibs/ucl/" Unit " $", "$Revision: " Revision " $", "$Date: " Date " $", "auxlibs/ucl", "", nullptr }

// The order matters: the number in Register<I> in UclUnits is an index into this table, so a
// record inserted or moved here changes the numbers needed there. UclSysInfo, for example, is
// record 13.
const TUnitVersionInfo UclUnitVersions[kUclUnitCount] = {
    UCL_VERSION("UclResources", "3188", "2010-02-17"),
    UCL_VERSION("UclWin32", "3188", "2010-02-17"),
    UCL_VERSION("UclStringConversions", "3107", "2009-12-21"),
    UCL_VERSION("UclIniFiles", "3057", "2009-10-31"),
    UCL_VERSION("Ucl8087", "2992", "2009-08-12"),
    UCL_VERSION("UclMath", "3101", "2009-12-15"),
    UCL_VERSION("UclCharsets", "2892", "2009-06-30"),
    UCL_VERSION("UclStreams", "3186", "2010-02-16"),
    UCL_VERSION("UclLogic", "2944", "2009-07-25"),
    UCL_VERSION("UclAnsiStrings", "3159", "2010-01-29"),
    UCL_VERSION("UclRegistry", "3126", "2010-01-08"),
    UCL_VERSION("UclShell", "3055", "2009-10-29"),
    UCL_VERSION("Snmp", "2892", "2009-06-30"),
    UCL_VERSION("UclSysInfo", "3183", "2010-02-12"),
    UCL_VERSION("UclUnicode", "3188", "2010-02-17"),
    UCL_VERSION("UclWideStrings", "3134", "2010-01-13"),
    UCL_VERSION("UclStrings", "3188", "2010-02-17"),
    UCL_VERSION("UclSynch", "3048", "2009-10-21"),
    UCL_VERSION("UclUnitVersioning", "3188", "2010-02-17"),
    UCL_VERSION("UclBase", "3155", "2010-01-27"),
    UCL_VERSION("UclConsole", "2892", "2009-06-30"),
    UCL_VERSION("UclSysUtils", "3187", "2010-02-16"),
    UCL_VERSION("UclDateTime", "3139", "2010-01-18"),
    UCL_VERSION("UclSecurity", "2892", "2009-06-30"),
    UCL_VERSION("UclFileUtils", "3175", "2010-02-07"),
    UCL_VERSION("UclMime", "3052", "2009-10-26"),
    UCL_VERSION("UclRTTI", "3063", "2009-11-02"),
};

#undef UCL_VERSION

namespace {

// The index is a template argument so that each instance is a plain function without parameters,
// which the unit table can point to.
template <int I>
void Register() {
  RecordUnitVersion(HInstance, &UclUnitVersions[I]);
}

// Names only the module, not a unit: HInstance is the same for each entry.
void Forget() { ForgetModuleVersions(HInstance); }

}  // namespace

// The start-up work of each unit comes before its registration; its exit releases its
// data after withdrawing the versions.
const TUnitEntry UclUnits[kUclUnitCount] = {
    {"UclResources", &Register<0>, &Forget},
    {"UclWin32", &Register<1>, &Forget},
    {"UclStringConversions", &Register<2>, &Forget},
    {"UclIniFiles", &Register<3>, &Forget},
    {"Ucl8087", &Register<4>, &Forget},
    {"UclMath", &Register<5>, &Forget},
    {"UclCharsets", &Register<6>, &Forget},
    {"UclStreams", &Register<7>, &Forget},
    {"UclLogic", &Register<8>, &Forget},
    {"UclAnsiStrings",
     [] {
       UclAnsiStringsTables.Build();
       Register<9>();
     },
     &Forget},
    {"UclRegistry", &Register<10>, &Forget},
    {"UclShell", &Register<11>, &Forget},
    {"Snmp", &Register<12>, &Forget},
    {"UclSysInfo",
     [] {
       // Until this has run, WindowsRelease returns wrUnknown and AcquireSharedMemory applies its
       // stricter name rule.
       ReadSystemInfo();
       Register<13>();
     },
     &Forget},
    {"UclUnicode",
     [] {
       StartUclUnicode();
       Register<14>();
     },
     [] {
       Forget();
       // Each start allocates a new lock, so start and exit must stay paired.
       FinishUclUnicode();
     }},
    {"UclWideStrings", &Register<15>, &Forget},
    {"UclStrings",
     [] {
       UclStringsTables.Build();
       Register<16>();
     },
     &Forget},
    {"UclSynch", &Register<17>, &Forget},
    {"UclUnitVersioning", &Register<18>,
     [] {
       Forget();
       CloseUnitVersionRegistry();
     }},
    {"UclBase",
     [] {
       ReadAnsiDefaultChar();
       Register<19>();
     },
     &Forget},
    {"UclConsole", &Register<20>, &Forget},
    {"UclSysUtils", &Register<21>,
     [] {
       Forget();
       // The start makes no lock to match this: SharedListLock creates it on first use.
       FinishSharedListLock();
     }},
    {"UclDateTime", &Register<22>, &Forget},
    {"UclSecurity", &Register<23>, &Forget},
    {"UclFileUtils", &Register<24>, &Forget},
    {"UclMime", &Register<25>, &Forget},
    {"UclRTTI",
     [] {
       StartUclRTTI();
       Register<26>();
     },
     [] {
       Forget();
       // Frees types that are still referenced too, whatever their counts.
       ClearTypeList();
     }},
};

void PrepareUclUnits() {
  ReopenUnitVersionRegistry();
  // Clears the mark FinishSharedListLock left; while it is set, SharedListLock makes no new lock
  // and answers an empty reference.
  StartSharedListLock();
}
