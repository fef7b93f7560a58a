// The lists of the control base that tell their entries of a change, swept through every
// change an entry may make while it is told: a style's styles objects, a style sheet's
// users, a look and feel's listeners, the system palette's notifiers and a control's font
// listeners.
#include "cx/base/cxControls.h"
#include "cx/base/cxLookAndFeels.h"
#include "cx/base/cxStyles.h"
#include "platform/core/owned.h"
#include "tests/cx/base/cxcontrols_fixture.h"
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

// A styles object that counts the changes of its elements' styles.
class TWalkedStyles : public TcxCustomStyles {
  BRI_CLASS(TWalkedStyles, TcxCustomStyles)
 public:
  explicit TWalkedStyles(TPersistent* AOwner) : TcxCustomStyles(AOwner) {}
  std::function<void()> Told;

 protected:
  void StyleChanged(int) override {
    if (Told) Told();
  }
};

class TWalkedStyleSheet : public TcxCustomStyleSheet {
  BRI_CLASS(TWalkedStyleSheet, TcxCustomStyleSheet)
 public:
  explicit TWalkedStyleSheet(TComponent* AOwner) : TcxCustomStyleSheet(AOwner) {}
  TClass GetStylesType() override { return TWalkedStyles::StaticClass(); }
};

class TStylesWorld : public TNoticeWorld {
 public:
  explicit TStylesWorld(bool ASheet) : sheet_(ASheet) {
    style_ = static_cast<TcxStyle*>(repo_->NewStyle(TcxStyle::StaticClass()));
    other_ = static_cast<TcxStyle*>(repo_->NewStyle(TcxStyle::StaticClass()));
    if (sheet_) {
      sheetOf_ = static_cast<TWalkedStyleSheet*>(repo_->NewStyleSheet(TWalkedStyleSheet::StaticClass()));
      sheetOf_->Styles()->SetValue(0, style_);
    }
  }
  ~TStylesWorld() override { repo_->Free(); }
  int Add(std::function<void()> Told) override {
    auto* s = new TWalkedStyles(nullptr);
    if (sheet_) s->SetStyleSheet(sheetOf_);
    else s->SetValue(0, style_);
    s->Told = std::move(Told);
    return styles_.Keep(s);
  }
  void Free(int Entry) override { styles_.Free(Entry); }
  // Leaving changes the object's own element, which is not the notice.
  void Remove(int Entry) override {
    TWalkedStyles* s = styles_[Entry];
    s->Told = nullptr;
    if (sheet_) s->SetStyleSheet(nullptr);
    else s->SetValue(0, nullptr);
  }
  void FreeOwner() override {
    if (sheet_) FreeAndNil(sheetOf_);
    else FreeAndNil(style_);
  }
  // The style's colour, or the sheet's element given another style.
  void Notify() override {
    if (!sheet_) {
      style_->SetColor(style_->Color() == clRed ? clBlue : clRed);
      return;
    }
    TcxCustomStyles* own = sheetOf_->Styles();
    own->SetValue(0, own->GetValue(0) == style_ ? other_ : style_);
  }

 private:
  bool sheet_;
  TcxStyleRepository* repo_ = new TcxStyleRepository(nullptr);
  TcxStyle* style_;
  TcxStyle* other_;
  TWalkedStyleSheet* sheetOf_ = nullptr;
  TNoticeEntries<TWalkedStyles> styles_;
};

// Listens to a master look and feel until it leaves it or the master goes.
class TWalkedListener : public TObject, public IcxLookAndFeelListener {
  BRI_CLASS(TWalkedListener, TObject)
 public:
  TWalkedListener(TcxLookAndFeel* AMaster, std::function<void()> ATold) : master_(AMaster), told_(std::move(ATold)) {
    master_->AttachListener(this);
  }
  ~TWalkedListener() override { Leave(); }
  void Leave() {
    if (master_) master_->DetachListener(this);
    master_ = nullptr;
  }
  TObject* GetListenerObject() override { return this; }
  void MasterChanged(TcxLookAndFeel*, TcxLookAndFeelValues) override { told_(); }
  void MasterDestroying(TcxLookAndFeel*) override { master_ = nullptr; }

 private:
  TcxLookAndFeel* master_;
  std::function<void()> told_;
};

class TLookAndFeelWorld : public TNoticeWorld {
 public:
  ~TLookAndFeelWorld() override { FreeObject(master_); }
  int Add(std::function<void()> Told) override { return listeners_.Keep(new TWalkedListener(master_, Told)); }
  void Free(int Entry) override { listeners_.Free(Entry); }
  void Remove(int Entry) override { listeners_[Entry]->Leave(); }
  void FreeOwner() override { FreeAndNil(master_); }
  void Notify() override { master_->SetKind(master_->GetKind() == lfFlat ? lfStandard : lfFlat); }

 private:
  TcxLookAndFeel* master_ = new TcxLookAndFeel(nullptr);
  TNoticeEntries<TWalkedListener> listeners_;
};

class TPaletteWorld : public TNoticeWorld {
 public:
  int Add(std::function<void()> Told) override {
    auto* n = new TcxSystemPaletteChangedNotifier(false);
    n->OnSystemPaletteChanged = Told;
    return notifiers_.Keep(n);
  }
  void Free(int Entry) override { notifiers_.Free(Entry); }
  void Remove(int Entry) override { PaletteListener()->UnregisterNotifier(notifiers_[Entry], false); }
  void FreeOwner() override {}
  void Notify() override { PaletteListener()->BroadcastChange(); }

 private:
  TNoticeEntries<TcxSystemPaletteChangedNotifier> notifiers_;
};

class TFontListener : public TObject, public IcxFontChangeListener {
  BRI_CLASS(TFontListener, TObject)
 public:
  TFontListener(TcxControl* AControl, std::function<void()> ATold) : control_(AControl), told_(std::move(ATold)) {
    control_->AddFontListener(this);
  }
  ~TFontListener() override { Leave(); }
  void Leave() {
    if (control_) control_->RemoveFontListener(this);
    control_ = nullptr;
  }
  void ControlFontChanged(TObject*, TFont*) override { told_(); }

 private:
  TcxControl* control_;
  std::function<void()> told_;
};

class TFontListenersWorld : public TNoticeWorld {
 public:
  explicit TFontListenersWorld(TForm* AForm) : control_(new TcxControl(nullptr)) { control_->SetParent(AForm); }
  int Add(std::function<void()> Told) override { return listeners_.Keep(new TFontListener(control_.get(), Told)); }
  void Free(int Entry) override { listeners_.Free(Entry); }
  void Remove(int Entry) override { listeners_[Entry]->Leave(); }
  void FreeOwner() override {}
  void Notify() override { control_->Font()->SetSize(control_->Font()->Size() == 9 ? 12 : 9); }

 private:
  // Before the listeners: it ends after them.
  TOwned<TcxControl> control_;
  TNoticeEntries<TFontListener> listeners_;
};

using ControlBaseWalks = cxtest::TLibraryTest;

// Before: a styles object told of its style's change that freed another, or the style,
// left the style's walk from its last listener telling the wrong one or a freed one.
TEST_F(ControlBaseWalks, EveryListOfTheControlBaseThroughEveryChangeOfAnEntry) {
  TForm* shown = form;
  const std::vector<TNoticeList> lists = {
      {"a style's styles objects", true, [] { return std::make_unique<TStylesWorld>(false); }},
      {"a style sheet's users", true, [] { return std::make_unique<TStylesWorld>(true); }},
      {"a look and feel's listeners", true, [] { return std::make_unique<TLookAndFeelWorld>(); }},
      {"the system palette's notifiers", true, [] { return std::make_unique<TPaletteWorld>(); }, false},
      // Told inside the control's own message, which goes on after: a listener never frees
      // the control there.
      {"a control's font listeners", true, [shown] { return std::make_unique<TFontListenersWorld>(shown); }, false},
  };
  testsupport::SweepNoticeLists(lists);
}

}  // namespace
