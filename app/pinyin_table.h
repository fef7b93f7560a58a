// The constant tables of the pinyin coder.
#pragma once

// One syllable number per GBK double-byte cell: lead bytes 0x81..0xFE, trail bytes
// 0x40..0xFE, cell (lead - 0x81) * 191 + (trail - 0x40); 0 is "no reading".
constexpr int kPinyinCells = 126 * 191;
extern const unsigned short kPinyinCodeTable[kPinyinCells];
// Syllables 1..405 in lower case (ü written v); entry 0 and entry 394 are empty.
constexpr int kPinyinSyllableCount = 405;
extern const char* const kPinyinSyllables[kPinyinSyllableCount + 1];
