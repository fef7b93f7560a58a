// The blinking labels' list, swept through every change a label may make while it is
// told to blink: leaving, freeing itself or another, adding one, freeing the list.
#include "framed/rzcommon.h"
#include "tests/support/gui/headless.h"
#include "tests/support/noticesweep.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using testsupport::TNoticeEntries;
using testsupport::TNoticeWorld;

// Blinks, and takes itself out of its list when it goes, as a label does.
class TBlinker : public TGraphicControl {
  BRI_CLASS(TBlinker, TGraphicControl)
 public:
  TBlinker(TRzBlinkingControlsList* AList, std::function<void()> ATold)
      : TGraphicControl(nullptr), list_(AList), told_(std::move(ATold)) {
    list_->Add(this);
  }
  ~TBlinker() override { Leave(); }
  void Leave() {
    if (list_) list_->Remove(this);
    list_ = nullptr;
  }
  void Orphan() { list_ = nullptr; }

 protected:
  void WndProc(TMessage& Message) override {
    if (Message.Msg == RZ_ISBLINKING) {
      Message.Result = 1;
      return;
    }
    TGraphicControl::WndProc(Message);
    if (Message.Msg == RZ_BLINK) told_();
  }

 private:
  TRzBlinkingControlsList* list_;
  std::function<void()> told_;
};

class TBlinkingWorld : public TNoticeWorld {
 public:
  ~TBlinkingWorld() override {
    if (list_) FreeOwner();
  }
  int Add(std::function<void()> Told) override { return blinkers_.Keep(new TBlinker(list_, std::move(Told))); }
  void Free(int Entry) override { blinkers_.Free(Entry); }
  void Remove(int Entry) override { blinkers_[Entry]->Leave(); }
  void FreeOwner() override {
    blinkers_.OrphanAll();
    FreeAndNil(list_);
  }
  // The list's timer falls due.
  void Notify() override {
    TTimer* timer = list_->Timer();
    timer->OnTimer()(timer);
  }

 private:
  TRzBlinkingControlsList* list_ = new TRzBlinkingControlsList;
  TNoticeEntries<TBlinker> blinkers_;
};

using FramedWalks = testsupport::THeadlessTest;

// Before: a label whose blink freed another, or the list, left the list's walk over a
// copy telling the freed one.
TEST_F(FramedWalks, TheBlinkingLabelsThroughEveryChangeOfALabel) {
  testsupport::SweepNoticeLists({{"the blinking labels", true, [] { return std::make_unique<TBlinkingWorld>(); }}});
}

}  // namespace
