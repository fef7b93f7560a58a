// The grid's listeners, swept through every change a listener may make while it is told:
// leaving, freeing itself or another, adding one, freeing the grid.
#include "cx/gridviews/cxGrid.h"
#include "tests/support/gui/started.h"
#include "tests/support/noticesweep.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

using testsupport::TNoticeEntries;
using testsupport::TNoticeWorld;

class TGridListener : public TObject, public IcxGridNotificationHandler {
  BRI_CLASS(TGridListener, TObject)
 public:
  TGridListener(TcxCustomGrid* AGrid, std::function<void()> ATold) : grid_(AGrid), told_(std::move(ATold)) {
    grid_->AddListener(this);
  }
  ~TGridListener() override { Leave(); }
  void Leave() {
    if (grid_) grid_->RemoveListener(this);
    grid_ = nullptr;
  }
  void Orphan() { grid_ = nullptr; }
  TcxGridNotificationKinds NotificationKinds() override { return {gnkCustomization}; }
  void Notify(TcxGridNotificationKind, void*) override { told_(); }

 private:
  TcxCustomGrid* grid_;
  std::function<void()> told_;
};

class TGridListenersWorld : public TNoticeWorld {
 public:
  ~TGridListenersWorld() override {
    if (grid_) FreeOwner();
  }
  int Add(std::function<void()> Told) override { return listeners_.Keep(new TGridListener(grid_, std::move(Told))); }
  void Free(int Entry) override { listeners_.Free(Entry); }
  void Remove(int Entry) override { listeners_[Entry]->Leave(); }
  // The grid's listeners learn of its end from their owners, as a customization form does.
  void FreeOwner() override {
    listeners_.OrphanAll();
    FreeAndNil(grid_);
  }
  void Notify() override { grid_->GridSendNotification(gnkCustomization, nullptr); }

 private:
  TcxCustomGrid* grid_ = new TcxGrid(nullptr);
  TNoticeEntries<TGridListener> listeners_;
};

using GridWalks = testsupport::TStartedFormTest;

// Before: a listener told of a notification that freed another left the grid's walk
// reading it.
TEST_F(GridWalks, TheGridsListenersThroughEveryChangeOfAListener) {
  testsupport::SweepNoticeLists({{"a grid's listeners", true, [] { return std::make_unique<TGridListenersWorld>(); }}});
}

}  // namespace
