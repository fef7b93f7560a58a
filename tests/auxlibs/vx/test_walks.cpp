// A controller's change links, swept through every change a link may make while it is
// told: leaving, freeing itself or another, adding one, freeing the controller.
#include "auxlibs/vx/vxobject.h"
#include "tests/support/noticesweep.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using testsupport::TNoticeEntries;
using testsupport::TNoticeWorld;

class TChangeLinksWorld : public TNoticeWorld {
 public:
  ~TChangeLinksWorld() override { FreeObject(controller_); }
  int Add(std::function<void()> Told) override {
    auto* l = new TVxChangeLink;
    l->OnChange = [Told](TObject*) { Told(); };
    controller_->RegisterChanges(l);
    return links_.Keep(l);
  }
  void Free(int Entry) override { links_.Free(Entry); }
  void Remove(int Entry) override { controller_->UnregisterChanges(links_[Entry]); }
  // The controller leaves its links without a sender as it goes.
  void FreeOwner() override { FreeAndNil(controller_); }
  void Notify() override { controller_->NotifyChange(); }

 private:
  TVxBaseController* controller_ = new TVxBaseController(nullptr);
  TNoticeEntries<TVxChangeLink> links_;
};

// Before: a link whose change freed another, or the controller, left the controller's
// walk by index skipping one and reading past what was freed.
TEST(VxWalks, AControllersLinksThroughEveryChangeOfALink) {
  testsupport::SweepNoticeLists(
      {{"a controller's change links", true, [] { return std::make_unique<TChangeLinksWorld>(); }}});
}

}  // namespace
