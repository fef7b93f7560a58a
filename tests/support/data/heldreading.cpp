/*
 * Sets the table cache's test switches for a scope and puts them back at its end, the hold on
 * readings by a thread that waits for a movable deadline.
 */
#include "tests/support/data/heldreading.h"

#include "platform/data/tablecache.h"

namespace testsupport {

THeldReadingApart::THeldReadingApart() : releaseAt_(TClock::now() + std::chrono::seconds(30)) {
  TTableCache::HoldReadingApart(true);
  releaser_ = std::thread([this] {
    {
      // Checked again after each wake, since the deadline may have moved either way.
      std::unique_lock<std::mutex> g(lock_);
      while (TClock::now() < releaseAt_) moved_.wait_until(g, releaseAt_);
    }
    TTableCache::HoldReadingApart(false);
  });
}

THeldReadingApart::~THeldReadingApart() {
  // A time already past, so the join need not wait out the 30 seconds.
  ReleaseAt(TClock::time_point::min());
  releaser_.join();
}

void THeldReadingApart::ReleaseAfter(std::chrono::milliseconds Wait) { ReleaseAt(TClock::now() + Wait); }

void THeldReadingApart::ReleaseAt(TClock::time_point At) {
  {
    std::lock_guard<std::mutex> g(lock_);
    releaseAt_ = At;
  }
  moved_.notify_all();
}

TOneCoreCopies::TOneCoreCopies(size_t PieceRows) {
  TTableCache::AssumeCores(1);
  TTableCache::SetPieceRows(PieceRows);
}

TOneCoreCopies::~TOneCoreCopies() {
  TTableCache::AssumeCores(0);
  TTableCache::SetPieceRows(0);
}

}  // namespace testsupport
