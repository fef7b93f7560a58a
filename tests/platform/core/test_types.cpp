// Sets of enumerations; a rectangle less its borders.
#include "platform/core/types.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <ostream>
#include <vector>

// Found by the test library's printer beside TRect itself.
static void PrintTo(const TRect& r, std::ostream* os) {
  *os << "{" << r.Left << ", " << r.Top << ", " << r.Right << ", " << r.Bottom << "}";
}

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

// A rectangle less borders of any depth (a form text gives any width): what the sides
// can take moves them, a depth past that leaves the rectangle empty where the sides meet,
// never inside out and never overflowing.
TEST(InsetSides, NeverTurnsARectangleInsideOut) {
  struct TCase {
    const char* What;
    TRect From;
    int64_t Width;
    bool Left, Top, Right, Bottom;
    TRect Is;
  };
  const TCase cases[] = {
      {"none deep", {0, 0, 10, 6}, 0, true, true, true, true, {0, 0, 10, 6}},
      {"one deep", {0, 0, 10, 6}, 1, true, true, true, true, {1, 1, 9, 5}},
      {"two deep", {0, 0, 10, 6}, 2, true, true, true, true, {2, 2, 8, 4}},
      {"exactly half the height", {0, 0, 10, 6}, 3, true, true, true, true, {3, 3, 7, 3}},
      {"past half the height", {0, 0, 10, 6}, 4, true, true, true, true, {4, 3, 6, 3}},
      {"past both", {0, 0, 10, 6}, 6, true, true, true, true, {5, 3, 5, 3}},
      {"the largest width", {0, 0, 10, 6}, INT_MAX, true, true, true, true, {5, 3, 5, 3}},
      {"twice the largest width", {-5, -5, 5, 5}, int64_t{INT_MAX} * 2, true, true, true, true, {0, 0, 0, 0}},
      {"the whole plane", {INT_MIN, INT_MIN, INT_MAX, INT_MAX}, INT_MAX, true, true, true, true, {-1, -1, 0, 0}},
      {"an empty rectangle", {4, 4, 4, 4}, 1, true, true, true, true, {4, 4, 4, 4}},
      {"one inside out already", {6, 0, 2, 4}, 1, true, true, true, true, {4, 1, 4, 3}},
      {"the left side alone", {0, 0, 10, 6}, 3, true, false, false, false, {3, 0, 10, 6}},
      {"the left side alone, past the right", {0, 0, 10, 6}, 30, true, false, false, false, {10, 0, 10, 6}},
      {"the bottom alone, past the top", {0, 0, 10, 6}, 30, false, false, false, true, {0, 0, 10, 0}},
      {"left and top, past both", {0, 0, 10, 6}, 8, true, true, false, false, {8, 6, 10, 6}},
      {"no side", {0, 0, 10, 6}, INT_MAX, false, false, false, false, {0, 0, 10, 6}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    TRect r = c.From;
    InsetSides(r, c.Width, c.Left, c.Top, c.Right, c.Bottom);
    EXPECT_EQ(r, c.Is);
    if (c.Left && c.Top && c.Right && c.Bottom) {
      TRect all = c.From;
      ShrinkRect(all, c.Width);
      EXPECT_EQ(all, c.Is) << "ShrinkRect is every side";
    }
  }
  // A width of none or less leaves the rectangle as it is, however it stands.
  for (const int64_t w : {int64_t{0}, int64_t{-1}, int64_t{INT_MIN}}) {
    TRect r(6, 0, 2, 4);
    ShrinkRect(r, w);
    EXPECT_EQ(r, TRect(6, 0, 2, 4)) << w;
  }
}

}  // namespace
