// A controller's change links and the visible forms told of a theme change, swept through
// every change an entry may make while it is told: leaving, freeing itself or another,
// adding one, freeing the controller.
#include "auxlibs/vx/vxobject.h"
#include "tests/support/noticesweep.h"
#include "vx_fixture.h"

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

// A form that counts the theme changes it hears itself, the last step of its turn.
class TThemeCountingForm : public TForm {
 public:
  explicit TThemeCountingForm(std::function<void()> ATold) : TForm(nullptr), told_(std::move(ATold)) {}
  void Dispatch(TMessage& Message) override {
    TForm::Dispatch(Message);
    // Last: the form may be gone after it.
    if (Message.Msg == WM_THEMECHANGED) told_();
  }

 private:
  std::function<void()> told_;
};

class VxFormWalks : public vxtest::VxTest {
 public:
  using VxTest::ShowActive;
};

// The visible forms; one hidden is no longer told.
class TThemeFormsWorld : public TNoticeWorld {
 public:
  int Add(std::function<void()> Told) override {
    auto* f = new TThemeCountingForm(std::move(Told));
    f->SetBounds(100 + 20 * forms_.Count(), 100, 200, 150);
    VxFormWalks::ShowActive(f);
    return forms_.Keep(f);
  }
  void Free(int Entry) override { forms_.Free(Entry); }
  void Remove(int Entry) override { forms_[Entry]->Hide(); }
  void FreeOwner() override {}
  void Notify() override { VxApplication->BroadcastThemeChange(); }

 private:
  TNoticeEntries<TForm> forms_;
};

// Before: a form whose theme change freed an earlier form made the walk by index skip the
// next one.
TEST_F(VxFormWalks, TheVisibleFormsThroughEveryChangeOfAForm) {
  VxClassInit();
  testsupport::SweepNoticeLists(
      {{"the visible forms told of a theme change", true, [] { return std::make_unique<TThemeFormsWorld>(); }, false}});
}

}  // namespace
