/*
 * Keeps the regional settings in one map from LCTYPE number to text, filled from a table of
 * Chinese defaults on first use; lookups, changes and the reset all work on that map.
 */
#include "platform/core/locale.h"

#include <map>

namespace {

std::map<DWORD, AnsiString> Defaults() {
  std::map<DWORD, AnsiString> m = {
      {LOCALE_SLIST, ","},
      {LOCALE_SDECIMAL, "."},
      {LOCALE_STHOUSAND, ","},
      {LOCALE_SCURRENCY, "￥"},
      {LOCALE_ICURRDIGITS, "2"},
      {LOCALE_ICURRENCY, "0"},
      {LOCALE_INEGCURR, "2"},
      {LOCALE_SDATE, "-"},
      {LOCALE_STIME, ":"},
      {LOCALE_SSHORTDATE, "yyyy-M-d"},
      {LOCALE_SLONGDATE, "yyyy'年'M'月'd'日'"},
      {LOCALE_ITIME, "1"},
      {LOCALE_ITLZERO, "0"},
      {LOCALE_S1159, "上午"},
      {LOCALE_S2359, "下午"},
      {LOCALE_STIMEFORMAT, "H:mm:ss"},
      // Weeks in the calendars of a Chinese system begin on Monday (0 = Monday).
      {LOCALE_IFIRSTDAYOFWEEK, "0"},
  };
  static const char* const days[7] = {"星期一", "星期二", "星期三", "星期四", "星期五", "星期六", "星期日"};
  static const char* const months[12] = {"一月", "二月", "三月", "四月", "五月",   "六月",
                                         "七月", "八月", "九月", "十月", "十一月", "十二月"};
  // Each block of names has consecutive numbers, so the offset picks the name: i = 6 fills 0x30
  // and 0x37 with Sunday's. Full and abbreviated names are the same text.
  for (DWORD i = 0; i < 7; ++i) m[LOCALE_SDAYNAME1 + i] = m[LOCALE_SABBREVDAYNAME1 + i] = days[i];
  for (DWORD i = 0; i < 12; ++i) m[LOCALE_SMONTHNAME1 + i] = m[LOCALE_SABBREVMONTHNAME1 + i] = months[i];
  return m;
}

std::map<DWORD, AnsiString>& Settings() {
  // Built on the first call, so static initialisers in other files already find it filled.
  static std::map<DWORD, AnsiString> m = Defaults();
  return m;
}

}  // namespace

bool FindRegionalSetting(DWORD LCType, AnsiString& Value) {
  // Uses find because operator[] would add an empty entry for an unknown number, which would then
  // count as kept. Value stays untouched on false.
  auto it = Settings().find(LCType);
  if (it == Settings().end()) return false;
  Value = it->second;
  return true;
}

AnsiString GetRegionalSetting(DWORD LCType, const AnsiString& Default) {
  AnsiString v;
  return FindRegionalSetting(LCType, v) ? v : Default;
}

// May add a number the defaults lack; the reset drops it again.
void SetRegionalSetting(DWORD LCType, const AnsiString& Value) { Settings()[LCType] = Value; }

void ResetRegionalSettings() { Settings() = Defaults(); }
