// Work split into parts taken side by side by helper threads.
#include "platform/core/sidebyside.h"

#include "tests/support/build_kind.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <thread>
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

// Parts that wait for one another are all taken at once, by this thread and every helper
// the processors allow. (Helpers woken one by one, each by the one before, once left
// a part waiting for a helper that never came.)
TEST(SideBySide, EveryHelperIsCalledWhileLongPartsAreLeft) {
  const int threads = 1 + static_cast<int>(std::min(3u, UsableCores() - 1));
  for (int round = 0; round < 3; ++round) {
    std::atomic<int> inside{0}, most{0};
    RunPartsSideBySide(threads, [&](int) {
      const int now = inside.fetch_add(1) + 1;
      for (int seen = most.load(); seen < now && !most.compare_exchange_weak(seen, now);) {}
      testsupport::PollUntil([&] { return most.load() == threads; }, 10000);
      inside.fetch_sub(1);
    });
    ASSERT_EQ(most.load(), threads) << "round " << round;
  }
}

int CoresOfThisThread() {
  cpu_set_t set;
  CPU_ZERO(&set);
  return sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : -1;
}

// The start held to a few processors: the count the program decides by stays all of
// them, and the end gives them back to every thread, those started meanwhile too (they
// took the few from their maker and kept them, the search's helpers among them).
TEST(SideBySide, StartUpCoresComeBackToEveryThread) {
  cpu_set_t before;
  CPU_ZERO(&before);
  ASSERT_EQ(sched_getaffinity(0, sizeof before, &before), 0);
  const int all = CPU_COUNT(&before);
  if (all <= static_cast<int>(kStartUpCores)) GTEST_SKIP() << "only " << all << " processors";
  HoldStartUpCores();
  EXPECT_EQ(CoresOfThisThread(), static_cast<int>(kStartUpCores));
  EXPECT_EQ(UsableCores(), static_cast<unsigned>(all));
  std::atomic<int> heldThere{0}, after{0};
  std::atomic<bool> ended{false};
  std::thread started([&] {
    heldThere = CoresOfThisThread();
    testsupport::PollUntil([&] { return ended.load(); }, 10000);
    after = CoresOfThisThread();
  });
  testsupport::PollUntil([&] { return heldThere.load() != 0; }, 10000);
  EndStartUpCores();
  ended = true;
  started.join();
  EXPECT_EQ(heldThere.load(), static_cast<int>(kStartUpCores));
  EXPECT_EQ(after.load(), all);
  EXPECT_EQ(CoresOfThisThread(), all);
  EXPECT_EQ(UsableCores(), static_cast<unsigned>(all));
  sched_setaffinity(0, sizeof before, &before);
}

}  // namespace
