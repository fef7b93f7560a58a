// The table copies' readings apart as a test has them: held back
// (TTableCache::HoldReadingApart), they end once the test lets them, or after a while has
// gone by, so that a search that waits for one ends too and the test fails rather than
// hangs; or read as on a machine of one core.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <thread>

namespace testsupport {

class THeldReadingApart {
 public:
  THeldReadingApart();
  ~THeldReadingApart();
  THeldReadingApart(const THeldReadingApart&) = delete;
  THeldReadingApart& operator=(const THeldReadingApart&) = delete;
  // Lets the readings end after the time given, from now.
  void ReleaseAfter(std::chrono::milliseconds Wait);

 private:
  using TClock = std::chrono::steady_clock;
  void ReleaseAt(TClock::time_point At);

  std::mutex lock_;
  std::condition_variable moved_;  // the time of the release moved
  TClock::time_point releaseAt_;
  std::thread releaser_;
};

// While it lives, the copies act as on a machine of one core (TTableCache::AssumeCores),
// whose idle pieces place PieceRows rows of an order (0: as many as the program's).
class TOneCoreCopies {
 public:
  explicit TOneCoreCopies(size_t PieceRows = 0);
  ~TOneCoreCopies();
  TOneCoreCopies(const TOneCoreCopies&) = delete;
  TOneCoreCopies& operator=(const TOneCoreCopies&) = delete;
};

}  // namespace testsupport
