/*
 * Fills tables of character classes and case maps from the Windows ANSI functions, indexed by byte
 * value from 0 to 255.
 */
#include "auxlibs/ucl/uclstrings.h"

TUclCharTables UclStringsTables;
TUclCharTables UclAnsiStringsTables;

const char* const UclFalseText = "false";
const char* const UclTrueText = "true";
const char* const UclInfinityText = "inf";
const char* const UclNegInfinityText = "-inf";
const char* const UclComplexRectFormat = "%g + %gi";
const char* const UclComplexPolarFormat = "%g e^%gi";

namespace {

char MapChar(LPSTR (*map)(LPSTR), int c) {
  // CharLowerA and CharUpperA take a value below 65536 as a single character, not a pointer, and
  // return the mapped character the same way.
  return static_cast<char>(reinterpret_cast<uintptr_t>(map(reinterpret_cast<LPSTR>(static_cast<uintptr_t>(c)))));
}

}  // namespace

void TUclCharTables::Build() {
  for (int c = 0; c < 256; ++c) {
    const char ch = static_cast<char>(c);
    GetStringTypeExA(LOCALE_USER_DEFAULT, CT_CTYPE1, &ch, 1, &CharTypes[c]);
  }
  if (CaseMapsBuilt) return;
  for (int c = 0; c < 256; ++c) {
    Lower[c] = MapChar(&CharLowerA, c);
    Upper[c] = MapChar(&CharUpperA, c);
    // 'a' (97) is C1_LOWER and gets Upper[97], 'A'; a digit has neither class and maps to itself.
    if (CharTypes[c] & C1_UPPER) Reflect[c] = Lower[c];
    else if (CharTypes[c] & C1_LOWER) Reflect[c] = Upper[c];
    else Reflect[c] = static_cast<char>(c);
  }
  CaseMapsBuilt = true;
}
