// What the table copy reads of a text's bytes, eight or sixteen at a time: whether they are
// UTF-8, which letters and digits they hold, and their NULs; and rows as bits. Shared by the
// copy's files only.
#pragma once

#include "platform/core/utf8.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tablecache {

inline bool ValidUtf8(const char* s, size_t n) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(s);
  for (size_t i = 0; i < n;) {
    // Eight bytes a step while they are ASCII (numbers, addresses, pinyin): the reading of
    // a table asks this of every text.
    if (i + 8 <= n) {
      uint64_t word;
      memcpy(&word, p + i, 8);
      if ((word & 0x8080808080808080u) == 0) {
        i += 8;
        continue;
      }
    }
    // Overlong forms and surrogates would decode differently in SQLite's reader.
    const unsigned char* at = p + i;
    char32_t c;
    if (!ReadUtf8(at, p + n, c)) return false;
    i = static_cast<size_t>(at - p);
  }
  return true;
}

inline void LowerAscii(std::string& s, size_t from) {
  for (size_t i = from; i < s.size(); ++i)
    if (s[i] >= 'A' && s[i] <= 'Z') s[i] = static_cast<char>(s[i] + 32);
}

using TBits = std::vector<uint64_t>;

inline void SetBit(TBits& b, size_t i) { b[i >> 6] |= uint64_t(1) << (i & 63); }
inline bool GetBit(const TBits& b, size_t i) { return (b[i >> 6] >> (i & 63)) & 1; }

// The letters and digits a slot can hold, as bits of a mask (lowered texts hold no
// capitals); any other byte has none.
constexpr int kHeldKinds = 36;
constexpr uint8_t kNoKind = 63;

struct THeldKindTable {
  uint8_t Of[256];
  constexpr THeldKindTable() : Of() {
    for (int b = 0; b < 256; ++b) Of[b] = kNoKind;
    for (int b = 'a'; b <= 'z'; ++b) Of[b] = static_cast<uint8_t>(b - 'a');
    for (int b = '0'; b <= '9'; ++b) Of[b] = static_cast<uint8_t>(26 + b - '0');
  }
};
constexpr THeldKindTable kHeldKind;

// By byte: its kind of letter or digit (capitals as small letters), and whether it is a
// capital or a small letter.
constexpr uint64_t kCapitalSign = uint64_t(1) << 62, kSmallSign = uint64_t(1) << 61;
struct TByteSignTable {
  uint64_t Of[256];
  constexpr TByteSignTable() : Of() {
    for (int b = 'a'; b <= 'z'; ++b) Of[b] = (uint64_t(1) << (b - 'a')) | kSmallSign;
    for (int b = 'A'; b <= 'Z'; ++b) Of[b] = (uint64_t(1) << (b - 'A')) | kCapitalSign;
    for (int b = '0'; b <= '9'; ++b) Of[b] = uint64_t(1) << (26 + b - '0');
  }
};
constexpr TByteSignTable kByteSign;

// The signs (kByteSign) of n bytes joined, and how many of them are NULs: sixteen bytes
// a step tested for letters and digits, only those looked up (texts in Chinese hold few),
// the rest four bytes a step into separate masks so that no step waits for the one before.
inline uint64_t ByteSigns(const char* s, size_t n, size_t& Nuls) {
  const auto* p = reinterpret_cast<const unsigned char*>(s);
  uint64_t m0 = 0, m1 = 0, m2 = 0, m3 = 0;
  size_t i = 0;
#if defined(__SSE2__)
  // x in [lo, hi] as a signed comparison of x - lo - 128 with hi - lo + 1 - 128.
  auto within = [](__m128i x, int lo, int hi) {
    return _mm_cmplt_epi8(_mm_add_epi8(x, _mm_set1_epi8(static_cast<char>(-lo - 128))),
                          _mm_set1_epi8(static_cast<char>(hi - lo + 1 - 128)));
  };
  for (; i + 16 <= n; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    const __m128i letter = within(_mm_or_si128(v, _mm_set1_epi8(0x20)), 'a', 'z');
    auto found = static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(letter, within(v, '0', '9'))));
    for (; found; found &= found - 1) m0 |= kByteSign.Of[p[i + static_cast<size_t>(__builtin_ctz(found))]];
  }
#endif
  for (; i + 4 <= n; i += 4) {
    m0 |= kByteSign.Of[p[i]];
    m1 |= kByteSign.Of[p[i + 1]];
    m2 |= kByteSign.Of[p[i + 2]];
    m3 |= kByteSign.Of[p[i + 3]];
  }
  for (; i < n; ++i) m0 |= kByteSign.Of[p[i]];
  size_t nuls = 0;
  i = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  for (; i + 16 <= n; i += 16)
    nuls += static_cast<size_t>(__builtin_popcount(static_cast<unsigned>(
        _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i)), zero)))));
#endif
  for (; i < n; ++i) nuls += p[i] == 0;
  Nuls = nuls;
  return m0 | m1 | m2 | m3;
}

// The kinds of character among n bytes.
inline uint64_t HeldKinds(const char* p, size_t n) {
  uint64_t mask = 0;
  for (size_t i = 0; i < n; ++i) mask |= uint64_t(1) << kHeldKind.Of[static_cast<unsigned char>(p[i])];
  return mask & ((uint64_t(1) << kHeldKinds) - 1);
}

}  // namespace tablecache
