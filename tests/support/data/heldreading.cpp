#include "tests/support/data/heldreading.h"

#include "platform/data/tablecache.h"

namespace testsupport {

THeldReadingApart::THeldReadingApart()
    : releaseAt_((TClock::now() + std::chrono::seconds(30)).time_since_epoch().count()) {
  TTableCache::HoldReadingApart(true);
  releaser_ = std::thread([this] {
    while (TClock::now().time_since_epoch().count() < releaseAt_)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    TTableCache::HoldReadingApart(false);
  });
}

THeldReadingApart::~THeldReadingApart() {
  releaseAt_ = 0;
  releaser_.join();
}

void THeldReadingApart::ReleaseAfter(std::chrono::milliseconds Wait) {
  releaseAt_ = (TClock::now() + Wait).time_since_epoch().count();
}

}  // namespace testsupport
