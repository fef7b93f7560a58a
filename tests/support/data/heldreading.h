// The table copies' readings apart held back for a test (TTableCache::HoldReadingApart):
// they end once the test lets them, or after a while has gone by, so that a search that
// waits for one ends too and the test fails rather than hangs.
#pragma once

#include <chrono>
#include <condition_variable>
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

}  // namespace testsupport
