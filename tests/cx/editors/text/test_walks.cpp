// The editors' lists that tell their entries of a change, swept through every change an
// entry may make while it is told: a format controller's listeners, a data source's
// navigators, a style controller's styles and a repository item's listeners.
#include "cx/editors/text/cxContainer.h"
#include "cx/editors/text/cxEdit.h"
#include "cx/editors/text/cxFormats.h"
#include "cx/editors/text/cxNavigator.h"
#include "tests/cx/editors/text/editunits.h"
#include "tests/support/noticesweep.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using testsupport::TNoticeEntries;
using testsupport::TNoticeList;
using testsupport::TNoticeWorld;

// Told of a change of the system's time.
class TTimeListener : public TObject, public IcxFormatSettingsListener, public IcxSystemTimeListener {
  BRI_CLASS(TTimeListener, TObject)
 public:
  TTimeListener(TcxFormatController* AController, std::function<void()> ATold)
      : controller_(AController), told_(std::move(ATold)) {
    controller_->AddListener(this);
  }
  ~TTimeListener() override { Leave(); }
  void Leave() {
    if (controller_) controller_->RemoveListener(this);
    controller_ = nullptr;
  }
  void Orphan() { controller_ = nullptr; }
  void FormatSettingsChanged() override {}
  void SystemTimeChanged() override { told_(); }

 private:
  TcxFormatController* controller_;
  std::function<void()> told_;
};

// A controller of its own beside the program's.
class TFormatListenersWorld : public TNoticeWorld {
 public:
  TFormatListenersWorld() {
    GetFormatController();
    controller_ = new TcxFormatController();
  }
  ~TFormatListenersWorld() override {
    if (controller_) FreeOwner();
  }
  int Add(std::function<void()> Told) override {
    return listeners_.Keep(new TTimeListener(controller_, std::move(Told)));
  }
  void Free(int Entry) override { listeners_.Free(Entry); }
  void Remove(int Entry) override { listeners_[Entry]->Leave(); }
  void FreeOwner() override {
    // Its listeners are told of its end by their owners, as an editor's properties are.
    listeners_.OrphanAll();
    FreeAndNil(controller_);
  }
  void Notify() override {
    TMessage m{};
    m.Msg = WM_TIMECHANGE;
    controller_->HandleMessage(m);
  }

 private:
  TcxFormatController* controller_ = nullptr;
  TNoticeEntries<TTimeListener> listeners_;
};

// A navigator as the notifier knows it: told to re-read its buttons.
class TWalkedNavigator : public TObject, public IcxNavigatorOwner {
  BRI_CLASS(TWalkedNavigator, TObject)
 public:
  TWalkedNavigator(TcxNavigatorControlNotifier* ANotifier, std::function<void()> ATold)
      : notifier_(ANotifier), told_(std::move(ATold)) {
    notifier_->AddNavigator(this);
  }
  ~TWalkedNavigator() override { Leave(); }
  void Leave() {
    if (notifier_) notifier_->RemoveNavigator(this);
    notifier_ = nullptr;
  }
  void Orphan() { notifier_ = nullptr; }
  void NavigatorChanged(int) override {}
  TRect GetNavigatorBounds() override { return TRect(); }
  TcxCustomNavigatorButtons* GetNavigatorButtons() override { return nullptr; }
  TCanvas* GetNavigatorCanvas() override { return nullptr; }
  TWinControl* GetNavigatorControl() override { return nullptr; }
  bool GetNavigatorFocused() override { return false; }
  TcxLookAndFeel* GetNavigatorLookAndFeel() override { return nullptr; }
  TComponent* GetNavigatorOwner() override { return nullptr; }
  bool GetNavigatorShowHint() override { return false; }
  bool GetNavigatorTabStop() override { return false; }
  void RefreshNavigatorButtons() override { told_(); }
  void RefreshNavigator() override {}

 private:
  TcxNavigatorControlNotifier* notifier_;
  std::function<void()> told_;
};

class TNavigatorsWorld : public TNoticeWorld {
 public:
  ~TNavigatorsWorld() override {
    if (notifier_) FreeOwner();
  }
  int Add(std::function<void()> Told) override {
    return navigators_.Keep(new TWalkedNavigator(notifier_, std::move(Told)));
  }
  void Free(int Entry) override { navigators_.Free(Entry); }
  void Remove(int Entry) override { navigators_[Entry]->Leave(); }
  void FreeOwner() override {
    navigators_.OrphanAll();
    FreeAndNil(notifier_);
  }
  void Notify() override { notifier_->RefreshNavigators(); }

 private:
  TcxNavigatorControlNotifier* notifier_ = new TcxNavigatorControlNotifier;
  TNoticeEntries<TWalkedNavigator> navigators_;
};

// The controllers whose styles follow one outer controller, told through their own
// controller's notice.
class TStyleControllerWorld : public TNoticeWorld {
 public:
  ~TStyleControllerWorld() override { FreeObject(outer_); }
  int Add(std::function<void()> Told) override {
    auto* inner = new TcxStyleController(nullptr);
    inner->Style()->SetStyleController(outer_);
    inner->OnStyleChanged = [Told](TObject*) { Told(); };
    return inners_.Keep(inner);
  }
  void Free(int Entry) override { inners_.Free(Entry); }
  void Remove(int Entry) override {
    inners_[Entry]->OnStyleChanged = nullptr;
    inners_[Entry]->Style()->SetStyleController(nullptr);
  }
  void FreeOwner() override { FreeAndNil(outer_); }
  void Notify() override { outer_->Style()->SetColor(outer_->Style()->Color() == clRed ? clBlue : clRed); }

 private:
  TcxStyleController* outer_ = new TcxStyleController(nullptr);
  TNoticeEntries<TcxStyleController> inners_;
};

class TItemListener : public TObject, public IcxRepositoryItemListener {
  BRI_CLASS(TItemListener, TObject)
 public:
  TItemListener(TcxEditRepositoryItem* AItem, std::function<void()> ATold) : item_(AItem), told_(std::move(ATold)) {
    item_->AddListener(this);
  }
  ~TItemListener() override { Leave(); }
  void Leave() {
    if (item_) item_->RemoveListener(this);
    item_ = nullptr;
  }
  void ItemRemoved(TcxEditRepositoryItem*) override { item_ = nullptr; }
  void PropertiesChanged(TcxEditRepositoryItem*) override { told_(); }

 private:
  TcxEditRepositoryItem* item_;
  std::function<void()> told_;
};

class TRepositoryItemWorld : public TNoticeWorld {
 public:
  ~TRepositoryItemWorld() override { FreeObject(item_); }
  int Add(std::function<void()> Told) override { return listeners_.Keep(new TItemListener(item_, std::move(Told))); }
  void Free(int Entry) override { listeners_.Free(Entry); }
  void Remove(int Entry) override { listeners_[Entry]->Leave(); }
  void FreeOwner() override { FreeAndNil(item_); }
  void Notify() override { item_->PropertiesChanged(nullptr); }

 private:
  TcxEditRepositoryItem* item_ = new TcxEditRepositoryItem(nullptr);
  TNoticeEntries<TItemListener> listeners_;
};

using EditorWalks = TEditUnitsTest;

// Before: a navigator, a style controller's style or a repository item's listener that
// freed another while it was told left the walk from the last entry telling the wrong
// one, or a freed one.
TEST_F(EditorWalks, EveryListOfTheEditorsThroughEveryChangeOfAnEntry) {
  const std::vector<TNoticeList> lists = {
      {"a format controller's listeners", true, [] { return std::make_unique<TFormatListenersWorld>(); }},
      {"a data source's navigators", true, [] { return std::make_unique<TNavigatorsWorld>(); }},
      {"a style controller's styles", true, [] { return std::make_unique<TStyleControllerWorld>(); }},
      {"a repository item's listeners", true, [] { return std::make_unique<TRepositoryItemWorld>(); }},
  };
  testsupport::SweepNoticeLists(lists);
}

}  // namespace
