// The table copies' readings apart held back for a test (TTableCache::HoldReadingApart):
// they end once the test lets them, or after a while has gone by, so that a search that
// waits for one ends too and the test fails rather than hangs.
#pragma once

#include <atomic>
#include <chrono>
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
  std::atomic<TClock::rep> releaseAt_;
  std::thread releaser_;
};

}  // namespace testsupport
