/*
 * Keeps the ANSI replacement character, which stays '?' until GetCPInfo succeeds; a failed query
 * raises before changing it.
 */
#include "auxlibs/ucl/uclbase.h"

#include "platform/shell/kernel.h"

const char* const RsEReplacementChar = "Failed to get ANSI replacement character";

char AnsiReplacementChar = '?';

void ReadAnsiDefaultChar() {
  CPINFO info;
  if (!GetCPInfo(CP_ACP, &info)) throw EUclInternalError(RsEReplacementChar);
  AnsiReplacementChar = static_cast<char>(info.DefaultChar[0]);
}
