// The character tables UclStrings and UclAnsiStrings each build at start-up, and the
// utility units' small text constants.
#pragma once

#include "platform/shell/kernel.h"

// Classes (CT_CTYPE1 under the user's locale) and case maps of the 256 ANSI characters.
struct TUclCharTables {
  WORD CharTypes[256] = {};
  char Lower[256] = {};
  char Upper[256] = {};
  char Reflect[256] = {};  // the other case of a letter, else the character itself
  bool CaseMapsBuilt = false;
  // The classes every time; the case maps once.
  void Build();
};

extern TUclCharTables UclStringsTables;
extern TUclCharTables UclAnsiStringsTables;

extern const char* const UclFalseText;           // "false" (UclStrings)
extern const char* const UclTrueText;            // "true"
extern const char* const UclInfinityText;        // "inf" (UclSysUtils)
extern const char* const UclNegInfinityText;     // "-inf"
extern const char* const UclComplexRectFormat;   // "%g + %gi" (UclMath)
extern const char* const UclComplexPolarFormat;  // "%g e^%gi"
