// The sort benchmarks' references key a text as the data controller does, in its
// tightest plain form: two words read out once (its first eight bytes, then its next
// seven and its length), so that only a text longer than fifteen bytes is read again.
// Texts compare bytewise, as the controller compares code page 936 text (whose common
// characters stand in pinyin order).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace cxbench {

constexpr uint64_t kLongText = 16;

struct TText {
  uint64_t prefix, next;
  const std::string* text;
};

inline TText TextKey(const std::string& s) {
  uint64_t prefix = 0, next = 0;
  const auto byte = [&s](size_t j) -> uint64_t { return j < s.size() ? static_cast<unsigned char>(s[j]) : 0u; };
  for (size_t j = 0; j < 8; ++j) prefix = (prefix << 8) | byte(j);
  for (size_t j = 8; j < 15; ++j) next = (next << 8) | byte(j);
  // Of two texts with the same bytes the shorter is a prefix of the longer.
  next = (next << 8) | (s.size() < kLongText ? s.size() : kLongText);
  return {prefix, next, &s};
}

inline int CompareText(const TText& a, const TText& b) {
  if (a.prefix != b.prefix) return a.prefix < b.prefix ? -1 : 1;
  if (a.next != b.next) return a.next < b.next ? -1 : 1;
  if ((a.next & 0xff) != kLongText) return 0;
  return a.text->compare(*b.text);
}

}  // namespace cxbench
