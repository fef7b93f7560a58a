/*
 * Turns GBK text into pinyin and ranks the code table's cells by spelling. GetPinyin walks the
 * bytes, filters single ones by its flags and sends each pair, by its lead byte, to the numbered
 * symbols, the full-width row, the Greek letters or the syllable table. PinyinSortRanks reads the
 * same two tables, so a code there must not exceed kPinyinSyllableCount.
 */
#include "app/IMCode.h"

#include "app/pinyin_table.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {

// Row 0xA2: the numbered symbols (ⅰ.. ⒈.. ⑴.. ①.. ㈠.. Ⅰ..) by trail byte 0xA1..0xFE.
const char* NumberedSymbol(unsigned char t) {
  static const char* const kDigits[] = {"1",  "2",  "3",  "4",  "5",  "6",  "7",  "8",  "9",  "10",
                                        "11", "12", "13", "14", "15", "16", "17", "18", "19", "20"};
  // Answers nullptr outside its run, so the next one is tried: 0xC7 misses the first two and is
  // third in the run from 0xC5, giving "3".
  auto run = [&](unsigned from, unsigned count) -> const char* {
    return t >= from && t < from + count ? kDigits[t - from] : nullptr;
  };
  if (const char* s = run(0xA1, 10)) return s;
  if (const char* s = run(0xB1, 20)) return s;
  if (const char* s = run(0xC5, 20)) return s;
  if (const char* s = run(0xD9, 10)) return s;
  if (const char* s = run(0xE5, 10)) return s;
  if (const char* s = run(0xF1, 12)) return s;
  return "";
}

// Row 0xA6: the Greek letters, capitals from 0xA1 and small ones from 0xC1.
const char* const kGreek[24] = {"a", "b", "g", "d", "e", "z", "e", "th", "i",  "k",  "l",  "m",
                                "n", "x", "o", "p", "r", "s", "t", "u",  "ph", "kh", "ps", "o"};

bool IsAsciiAlnum(unsigned char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

void AppendUpper(AnsiString& out, const char* s, bool firstOnly) {
  for (; *s; ++s) {
    out.push_back(static_cast<char>(toupper(static_cast<unsigned char>(*s))));
    if (firstOnly) break;
  }
}

}  // namespace

AnsiString GetPinyin(const AnsiString& S, int Flags, int MaxLen) {
  AnsiString out;
  if (Flags < 0) return out;
  const bool whole = Flags & 1, mark = Flags & 2, keepAll = Flags & 4;
  const size_t n = S.size();
  for (size_t i = 0; i < n;) {
    unsigned char c = static_cast<unsigned char>(S[i]);
    // A lead byte at the very end gets trail 0 and so takes the single-byte path, which steps by
    // one.
    unsigned char t = i + 1 < n ? static_cast<unsigned char>(S[i + 1]) : 0;
    if (c < 0x81 || t < 0x40) {
      if (keepAll || IsAsciiAlnum(c))
        out.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : static_cast<char>(c));
      i += 1;
      continue;
    }
    AnsiString piece;
    if (c == 0xA2) {
      if (t > 0xA0) piece = NumberedSymbol(t);
      else if (mark) piece = "?";
    } else if (c == 0xA3) {
      // A full-width trail is the ASCII code plus 0x80: 0xC1 gives 0x41, the letter A.
      unsigned char a = static_cast<unsigned char>(t - 0x80);
      // Full-width letters keep their case.
      if (keepAll || IsAsciiAlnum(a)) piece.push_back(static_cast<char>(a));
    } else if (c == 0xA6) {
      if (t >= 0xA1 && t <= 0xB8) AppendUpper(piece, kGreek[t - 0xA1], false);
      else if (t >= 0xC1 && t <= 0xD8) AppendUpper(piece, kGreek[t - 0xC1], false);
      else if (mark) piece = "?";
    } else {
      // A row holds 191 cells, trails 0x40 to 0xFE: 0xB0 0xA1 gives 47 * 191 + 97 = 9074. Trail
      // 0xFF would land in the next row, hence the bound below.
      int cell = (c - 0x81) * 191 + (t - 0x40);
      int num = (c <= 0xFE && t <= 0xFE && cell >= 0 && cell < kPinyinCells) ? kPinyinCodeTable[cell] : 0;
      if (num == 0) {
        if (mark) piece = "?";
      } else {
        AppendUpper(piece, kPinyinSyllables[num], !whole);
      }
    }
    out += piece;
    i += 2;
  }
  // A negative MaxLen means no cut; otherwise the cut may fall inside a syllable.
  if (MaxLen >= 0 && out.size() > static_cast<size_t>(MaxLen)) out.resize(static_cast<size_t>(MaxLen));
  return out;
}

std::vector<uint16_t> PinyinSortRanks() {
  std::vector<int> bySpelling;
  for (int n = 1; n <= kPinyinSyllableCount; ++n)
    if (*kPinyinSyllables[n]) bySpelling.push_back(n);
  std::sort(bySpelling.begin(), bySpelling.end(),
            [](int a, int b) { return std::strcmp(kPinyinSyllables[a], kPinyinSyllables[b]) < 0; });
  // Slot 0 and blank spellings keep rank 0, which a cell without a reading then gets.
  std::vector<uint16_t> rankOf(kPinyinSyllableCount + 1, 0);
  uint16_t rank = 0;
  for (size_t i = 0; i < bySpelling.size(); ++i) {
    // Equal spellings share a rank, so the order the sort leaves them in does not matter: a, ai,
    // ai, an get 1, 2, 2, 3.
    if (i == 0 || std::strcmp(kPinyinSyllables[bySpelling[i - 1]], kPinyinSyllables[bySpelling[i]]) != 0) ++rank;
    rankOf[static_cast<size_t>(bySpelling[i])] = rank;
  }
  std::vector<uint16_t> ranks(kPinyinCells);
  for (int cell = 0; cell < kPinyinCells; ++cell) ranks[static_cast<size_t>(cell)] = rankOf[kPinyinCodeTable[cell]];
  return ranks;
}
