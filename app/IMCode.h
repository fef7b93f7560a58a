// The pinyin coder: GBK text to upper-case pinyin initials or whole syllables.
#pragma once

#include "platform/core/types.h"

#include <cstdint>
#include <vector>

// Flags: 1 whole syllables (else the first letter of each); 2 a character without a
// reading gives "?"; 4 every single-byte character stays (else only ASCII letters and
// digits). A negative Flags gives "". The result is cut to MaxLen characters.
AnsiString GetPinyin(const AnsiString& S, int Flags, int MaxLen);

// For every double-byte cell of the code table, the place of its reading in the
// alphabetical order of the syllables (1 for the first), 0 for a character without one:
// the ranks by which the book orders names (SetTextSortRanks).
std::vector<uint16_t> PinyinSortRanks();
