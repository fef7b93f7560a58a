// The regional settings of the system, as its control panel keeps them: one text per
// locale information number (LCTYPE). A Chinese (PRC) system's values at start; a
// program (or a test standing in for the user) may change them, and GetFormatSettings
// reads FormatSettings from them again.
#pragma once

#include "platform/core/types.h"

constexpr DWORD LOCALE_SLIST = 0x000C, LOCALE_SDECIMAL = 0x000E, LOCALE_STHOUSAND = 0x000F, LOCALE_SCURRENCY = 0x0014,
                LOCALE_ICURRDIGITS = 0x0019, LOCALE_ICURRENCY = 0x001B, LOCALE_INEGCURR = 0x001C, LOCALE_SDATE = 0x001D,
                LOCALE_STIME = 0x001E, LOCALE_SSHORTDATE = 0x001F, LOCALE_SLONGDATE = 0x0020, LOCALE_ITIME = 0x0023,
                LOCALE_ITLZERO = 0x0025, LOCALE_S1159 = 0x0028, LOCALE_S2359 = 0x0029,
                LOCALE_SDAYNAME1 = 0x002A,  // Monday; 0x2B..0x30 Tuesday..Sunday
    LOCALE_SABBREVDAYNAME1 = 0x0031,        // Monday; 0x32..0x37
    LOCALE_SMONTHNAME1 = 0x0038,            // January; 0x39..0x43
    LOCALE_SABBREVMONTHNAME1 = 0x0044,      // January; 0x45..0x4F
    LOCALE_STIMEFORMAT = 0x1003, LOCALE_IFIRSTDAYOFWEEK = 0x100C;

// False when the system keeps no such setting.
bool FindRegionalSetting(DWORD LCType, AnsiString& Value);
// The setting, or Default when there is none.
AnsiString GetRegionalSetting(DWORD LCType, const AnsiString& Default = AnsiString());
void SetRegionalSetting(DWORD LCType, const AnsiString& Value);
// Back to the values the system came with.
void ResetRegionalSettings();
