// Work split into parts taken side by side by helper threads.
#include "platform/core/sidebyside.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

namespace {

TEST(SideBySide, EveryPartRunsOnceWhateverTheCount) {
  for (int count : {0, 1, 2, 16, 1000}) {
    for (int round = 0; round < 3; ++round) {
      std::vector<std::atomic<int>> runs(static_cast<size_t>(count));
      RunPartsSideBySide(count, [&](int i) { runs[static_cast<size_t>(i)].fetch_add(1); });
      for (int i = 0; i < count; ++i) ASSERT_EQ(runs[static_cast<size_t>(i)].load(), 1) << count << " part " << i;
    }
  }
}

// A part that splits its own work again gets it done, not a wait on itself.
TEST(SideBySide, PartsSplittingTheirWorkAgainFinish) {
  std::atomic<int> inner{0};
  RunPartsSideBySide(4, [&](int) { RunPartsSideBySide(8, [&](int) { inner.fetch_add(1); }); });
  EXPECT_EQ(inner.load(), 32);
}

}  // namespace
