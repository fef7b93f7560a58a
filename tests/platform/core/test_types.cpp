// Sets of enumerations.
#include "platform/core/types.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

enum class TFew { a, b, c, d };
enum class TMany : int {};

// A set's mask holds its first 64 members, and a mask gives back a set of the members it
// names that the set can hold: for sets narrower than, as wide as and wider than a mask.
TEST(SetMasks, HoldTheFirst64MembersBothWays) {
  using TFewSet = TSet<TFew, 4>;
  EXPECT_EQ((TFewSet{TFew::a, TFew::d}.Mask()), 0b1001u);
  EXPECT_EQ(TFewSet::FromMask(0xF0 | 0b0110), (TFewSet{TFew::b, TFew::c}));
  EXPECT_TRUE(TFewSet::FromMask(0).Empty());

  auto members = [](std::vector<int> ordinals) {
    TSet<TMany, 100> s;
    for (int o : ordinals) s.Include(static_cast<TMany>(o));
    return s;
  };
  struct TCase {
    std::vector<int> members;
    uint64_t mask;
  };
  const TCase cases[] = {
      {{}, 0},
      {{0}, 1},
      {{1, 5, 63}, (uint64_t(1) << 63) | 0b100010},
      {{0, 64, 99}, 1},  // members past the mask's 64 are left out of it
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(members(c.members).Mask(), c.mask);
    EXPECT_EQ(TSet<TMany>::FromMask(c.mask).Mask(), c.mask);
    TSet<TMany, 100> back = TSet<TMany, 100>::FromMask(c.mask);
    EXPECT_EQ(back.Mask(), c.mask);
    EXPECT_FALSE(back.Contains(static_cast<TMany>(64)));
  }
  EXPECT_EQ(TSet<TMany>::FromMask(~uint64_t(0)).Count(), 64u);
}

}  // namespace
