// The pinyin coder: GBK text to upper-case pinyin initials or whole syllables.
#pragma once

#include "platform/core/types.h"

// Flags: 1 whole syllables (else the first letter of each); 2 a character without a
// reading gives "?"; 4 every single-byte character stays (else only ASCII letters and
// digits). A negative Flags gives "". The result is cut to MaxLen characters.
AnsiString GetPinyin(const AnsiString& S, int Flags, int MaxLen);
