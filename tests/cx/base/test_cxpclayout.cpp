// The tab layout's arithmetic: tabs placed along a line, distributed into balanced lines
// and stretched to the line's length.
#include "cx/base/cxPCLayout.h"

#include <gtest/gtest.h>

namespace {

// ---------------------------------------------------------------------------------
// One line

TEST(TabLinePlacement, TabsFollowEachOtherWithTheirGapsInEitherDirection) {
  std::vector<int> extents{30, 40, 50};
  std::vector<int> positions(3, -1);
  // Forward from 2, a gap of 3: 2..31, 35..74, 78..127, all within the limit 200.
  TcxPCPlacedLine line = PlaceTabLine({2, 1, 200, 3, 4}, extents, 0, 2, positions);
  EXPECT_EQ(positions, (std::vector<int>{2, 35, 78}));
  EXPECT_EQ(line.LastPlaced, 2);
  EXPECT_TRUE(line.Fits);
  EXPECT_TRUE(line.LastTabFullyShown);
  // Reverse from 199 down to 0: each position is the tab's low edge.
  line = PlaceTabLine({199, -1, 0, 3, 4}, extents, 0, 2, positions);
  EXPECT_EQ(positions, (std::vector<int>{170, 127, 74}));
  EXPECT_TRUE(line.Fits);
}

TEST(TabLinePlacement, PlacementStopsAtTheTabWhoseSuccessorWouldStartPastTheLimit) {
  std::vector<int> extents{50, 50, 50, 50};
  std::vector<int> positions(4, -1);
  const struct {
    int limit;
    int lastPlaced;
    bool fits, fullyShown;
  } cases[] = {
      {199, 3, true, true},    // exactly the four tabs
      {150, 3, true, false},   // the last tab shows 1 pixel, below its minimum part of 4
      {153, 3, true, false},   // ... and 4 pixels: still cut
      {120, 2, false, false},  // the third tab is cut and the fourth never placed
      {149, 2, false, true},   // three whole tabs, the fourth would start past the line
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.limit);
    TcxPCPlacedLine line = PlaceTabLine({0, 1, c.limit, 0, 4}, extents, 0, 3, positions);
    EXPECT_EQ(line.LastPlaced, c.lastPlaced);
    EXPECT_EQ(line.LastTabFullyShown, c.fullyShown);
    if (c.limit == 150) EXPECT_FALSE(line.Fits) << "1 pixel of the last tab is below its minimum part";
    else EXPECT_EQ(line.Fits, c.fits);
  }
}

// ---------------------------------------------------------------------------------
// Lines

TEST(TabLineDistribution, ThreeEqualTabsOnALineOf250) {
  // Greedy gives two tabs and one; moving a tab down would leave 150 free on the first
  // line, no better than the greedy fill, so the lines stay.
  std::vector<int> extents{100, 100, 100};
  std::vector<int> lines = DistributeTabsToLines(extents, 250, 0, true, true);
  EXPECT_EQ(lines, (std::vector<int>{0, 0, 1}));
  TcxPCLineIndexBoundsArray bounds = LineBoundsOf(lines);
  EXPECT_EQ(bounds, (TcxPCLineIndexBoundsArray{{0, 1}, {2, 2}}));
  // Stretched, every line is 250 long.
  StretchLines(extents, bounds, 250, 0);
  EXPECT_EQ(extents, (std::vector<int>{125, 125, 250}));
}

TEST(TabLineDistribution, BalancingEvensTheFreeSpaceOfARun) {
  const struct {
    std::vector<int> extents;
    int lineLength, gap;
    bool balance;
    std::vector<int> lines;
  } cases[] = {
      // Greedy {100 100 100} {50 50} leaves 200 free; one tab moved leaves 100 on each.
      {{100, 100, 100, 50, 50}, 300, 0, true, {0, 0, 1, 1, 1}},
      {{100, 100, 100, 50, 50}, 300, 0, false, {0, 0, 0, 1, 1}},
      // Gaps count between the tabs of a line: 100+5+100+5+80 fits 290 exactly.
      {{100, 100, 80, 60}, 290, 5, false, {0, 0, 0, 1}},
      // Balanced: {100 100} {80 60} leaves 85 and 145 against 0 and 230.
      {{100, 100, 80, 60}, 290, 5, true, {0, 0, 1, 1}},
      // Three lines: greedy {90 90 90} {90 90 90} {30} leaves 240 free at most; two, two
      // and three tabs leave 90 at most, better than two, three and two (150).
      {{90, 90, 90, 90, 90, 90, 30}, 270, 0, true, {0, 0, 1, 1, 2, 2, 2}},
  };
  for (const auto& c : cases) {
    auto extents = c.extents;
    EXPECT_EQ(DistributeTabsToLines(extents, c.lineLength, c.gap, true, c.balance), c.lines);
  }
}

TEST(TabLineDistribution, ALongTabTakesALineOfItsOwnCutToTheLine) {
  std::vector<int> extents{60, 60, 400, 60, 60, 60};
  std::vector<int> lines = DistributeTabsToLines(extents, 150, 0, true, true);
  EXPECT_EQ(lines, (std::vector<int>{0, 0, 1, 2, 2, 3}));
  EXPECT_EQ(extents[2], 150);
  // Without cutting (rotated tabs) the long tab keeps its extent.
  extents = {60, 400, 60};
  lines = DistributeTabsToLines(extents, 150, 0, false, true);
  EXPECT_EQ(lines, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(extents[1], 400);
  // A long tab that comes first or last opens no empty line.
  extents = {400, 60};
  EXPECT_EQ(DistributeTabsToLines(extents, 150, 0, true, true), (std::vector<int>{0, 1}));
  extents = {60, 400};
  EXPECT_EQ(DistributeTabsToLines(extents, 150, 0, true, true), (std::vector<int>{0, 1}));
}

TEST(TabLineDistribution, ManyTabsBalanceAtOnce) {
  // Sixty tabs on many lines: the balancer remembers its partial results instead of
  // trying every combination.
  std::vector<int> extents;
  for (int i = 0; i < 60; ++i) extents.push_back(40 + (i * 37) % 50);
  std::vector<int> lines = DistributeTabsToLines(extents, 300, 2, true, true);
  TcxPCLineIndexBoundsArray bounds = LineBoundsOf(lines);
  for (const auto& b : bounds) EXPECT_LE(TabLineLength(extents, b.First, b.Last, 2), 300);
  EXPECT_EQ(bounds.back().Last, 59);
}

TEST(TabLineStretch, FreeSpaceIsSharedByWidthAndTheRestGoesToTheLastTab) {
  std::vector<int> widths{50, 100, 30};
  StretchLines(widths, {{0, 2}}, 200, 5);  // 10 gap pixels, 10 free
  EXPECT_EQ(widths, (std::vector<int>{52, 105, 33}));
  widths = {100, 100};
  StretchLines(widths, {{0, 1}}, 150, 0);  // no free space: unchanged
  EXPECT_EQ(widths, (std::vector<int>{100, 100}));
}

}  // namespace
