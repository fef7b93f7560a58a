// The framework's lists that tell their entries of a change, swept through every change
// an entry may make while it is told: an action's clients (a change, a check), an action
// list's actions offered a shortcut, an image list's change links, the application's
// hooks, the dock sites asked about a drop, the actions of the active form updated when
// the program is idle, and a control's children told of a broadcast, of their parent's
// colour, font and showing, and mirrored.
#include "platform/vcl/actnlist.h"
#include "platform/vcl/docking.h"
#include "platform/vcl/extctrls.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/imglist.h"
#include "platform/win/winuser.h"
#include "tests/support/gui/headless.h"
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
// The framework's helpers within reach of the worlds.
class FrameworkWalks : public testsupport::THeadlessTest {
 public:
  using THeadlessTest::Add;
  using THeadlessTest::CentreOf;
  using THeadlessTest::NewForm;
  using THeadlessTest::ShowActive;
};

// An action's clients, told of a change of its caption.
class TActionClientsWorld : public TNoticeWorld {
 public:
  ~TActionClientsWorld() override { FreeObject(action_); }
  int Add(std::function<void()> Told) override {
    auto* l = new TBasicActionLink(nullptr);
    l->OnChange = [Told](TObject*) { Told(); };
    l->SetAction(action_);
    return links_.Keep(l);
  }
  void Free(int Entry) override { links_.Free(Entry); }
  void Remove(int Entry) override { links_[Entry]->SetAction(nullptr); }
  void FreeOwner() override { FreeAndNil(action_); }
  void Notify() override { action_->SetCaption(action_->Caption() + "x"); }

 private:
  TAction* action_ = new TAction(nullptr);
  TNoticeEntries<TBasicActionLink> links_;
};

// A client's link that is told the action's check.
class TCheckedLink : public TActionLink {
 public:
  explicit TCheckedLink(std::function<void()> ATold) : TActionLink(nullptr), told_(std::move(ATold)) {}
  void SetChecked(bool) override { told_(); }

 private:
  std::function<void()> told_;
};

class TActionCheckWorld : public TNoticeWorld {
 public:
  ~TActionCheckWorld() override { FreeObject(action_); }
  int Add(std::function<void()> Told) override {
    auto* l = new TCheckedLink(std::move(Told));
    l->SetAction(action_);
    return links_.Keep(l);
  }
  void Free(int Entry) override { links_.Free(Entry); }
  void Remove(int Entry) override { links_[Entry]->SetAction(nullptr); }
  void FreeOwner() override { FreeAndNil(action_); }
  void Notify() override { action_->SetChecked(!action_->Checked()); }

 private:
  TAction* action_ = new TAction(nullptr);
  TNoticeEntries<TCheckedLink> links_;
};

// An action list's actions, each updated as the list looks for the one with a key; each
// disables itself, so that none takes the key and every one is asked.
class TShortCutWorld : public TNoticeWorld {
 public:
  ~TShortCutWorld() override { FreeObject(list_); }
  int Add(std::function<void()> Told) override {
    auto* a = new TAction(nullptr);
    a->SetShortCut(VK_F5);
    a->OnUpdate = [a, Told](TObject*) {
      a->SetEnabled(false);
      Told();
    };
    a->SetActionList(list_);
    return actions_.Keep(a);
  }
  void Free(int Entry) override { actions_.Free(Entry); }
  void Remove(int Entry) override { actions_[Entry]->SetActionList(nullptr); }
  void FreeOwner() override { FreeAndNil(list_); }
  void Notify() override {
    TWMKey key{};
    key.Msg = WM_KEYDOWN;
    key.SetCharCode(VK_F5);
    EXPECT_FALSE(list_->IsShortCut(key));
  }

 private:
  TActionList* list_ = new TActionList(nullptr);
  TNoticeEntries<TAction> actions_;
};

class TImageLinksWorld : public TNoticeWorld {
 public:
  ~TImageLinksWorld() override { FreeObject(images_); }
  int Add(std::function<void()> Told) override {
    auto* l = new TChangeLink;
    l->OnChange = [Told](TObject*) { Told(); };
    images_->RegisterChanges(l);
    return links_.Keep(l);
  }
  void Free(int Entry) override { links_.Free(Entry); }
  void Remove(int Entry) override { images_->UnRegisterChanges(links_[Entry]); }
  void FreeOwner() override { FreeAndNil(images_); }
  void Notify() override { images_->SetBkColor(images_->BkColor() == clRed ? clBlue : clRed); }

 private:
  TImageList* images_ = new TImageList(nullptr);
  TNoticeEntries<TChangeLink> links_;
};

// The application's hooks of its window's messages, none handling the message.
class THook : public TObject {
  BRI_CLASS(THook, TObject)
 public:
  explicit THook(std::function<void()> ATold) : told_(std::move(ATold)) { Application->HookMainWindow(Event()); }
  ~THook() override { Unhook(); }
  void Unhook() { Application->UnhookMainWindow(Event()); }

 private:
  TWindowHook Event() { return TWindowHook(this, &THook::Hooked); }
  bool Hooked(TMessage& Message) {
    if (Message.Msg == WM_USER + 71) told_();
    return false;
  }
  std::function<void()> told_;
};

class THooksWorld : public TNoticeWorld {
 public:
  int Add(std::function<void()> Told) override { return hooks_.Keep(new THook(std::move(Told))); }
  void Free(int Entry) override { hooks_.Free(Entry); }
  void Remove(int Entry) override { hooks_[Entry]->Unhook(); }
  void FreeOwner() override {}
  void Notify() override { SendMessage(Application->Handle(), WM_USER + 71, 0, 0); }

 private:
  TNoticeEntries<THook> hooks_;
};

// Dock sites on a shown form, each asked about a drop at a point inside it.
class TDockSitesWorld : public TNoticeWorld {
 public:
  TDockSitesWorld() {
    form_ = FrameworkWalks::NewForm(100, 100, 400, 300);
    client_ = FrameworkWalks::Add<TPanel>(form_, 0, 0, 20, 20);
    FrameworkWalks::ShowActive(form_);
  }
  ~TDockSitesWorld() override {
    for (int i = 0; i < sites_.Count(); ++i)
      if (sites_[i] && sites_[i]->Parent() == form_) sites_.Forget(i);
    form_->Free();
  }
  int Add(std::function<void()> Told) override {
    const int n = sites_.Count();
    auto* site = FrameworkWalks::Add<TPanel>(form_, 30 + 60 * n, 40, 50, 50);
    site->SetDockSite(true);
    site->OnGetSiteInfo = [Told](TObject*, TControl*, TRect&, TPoint, bool& CanDock) {
      CanDock = false;
      Told();
    };
    return sites_.Keep(site);
  }
  void Free(int Entry) override { sites_.Free(Entry); }
  void Remove(int Entry) override { sites_[Entry]->SetDockSite(false); }
  void FreeOwner() override {}
  void Notify() override { EXPECT_EQ(FindDockSite(client_, FrameworkWalks::CentreOf(form_)), nullptr); }

 private:
  TForm* form_;
  TPanel* client_;
  TNoticeEntries<TPanel> sites_;
};

// The actions the active form owns, updated when the program is idle.
class TIdleActionsWorld : public TNoticeWorld {
 public:
  TIdleActionsWorld() { FrameworkWalks::ShowActive(form_); }
  ~TIdleActionsWorld() override {
    if (form_) FreeOwner();
  }
  int Add(std::function<void()> Told) override {
    auto* a = new TAction(form_);
    a->OnUpdate = [Told](TObject*) { Told(); };
    return actions_.Keep(a);
  }
  void Free(int Entry) override { actions_.Free(Entry); }
  void Remove(int Entry) override { form_->RemoveComponent(actions_[Entry]); }
  void FreeOwner() override {
    for (int i = 0; i < actions_.Count(); ++i)
      if (actions_[i] && actions_[i]->Owner() == form_) actions_.Forget(i);
    FreeAndNil(form_);
  }
  void Notify() override { Application->Idle(); }

 private:
  TForm* form_ = FrameworkWalks::NewForm();
  TNoticeEntries<TAction> actions_;
};

// A child that counts one message once it has handled it.
class TCountingChild : public TWinControl {
  BRI_CLASS(TCountingChild, TWinControl)
 public:
  TCountingChild(UINT ACounted, std::function<void()> ATold)
      : TWinControl(nullptr), counted_(ACounted), told_(std::move(ATold)) {}

 protected:
  void WndProc(TMessage& Message) override {
    TWinControl::WndProc(Message);
    // Last: the child may be gone after it.
    if (Message.Msg == counted_) told_();
  }

 private:
  UINT counted_;
  std::function<void()> told_;
};

// A panel's children on a shown form, each counting the message a change of the panel
// sends them; mirrored children count their new bounds.
class TChildrenWorld : public TNoticeWorld {
 public:
  TChildrenWorld(UINT Counted, std::function<void(TPanel*)> Change) : counted_(Counted), change_(std::move(Change)) {
    panel_ = FrameworkWalks::Add<TPanel>(form_, 0, 0, 300, 200);
    FrameworkWalks::ShowActive(form_);
  }
  ~TChildrenWorld() override {
    if (panel_) FreeOwner();
    form_->Free();
  }
  int Add(std::function<void()> Told) override {
    const int n = children_.Count();
    // A child joining or leaving hears of its parent's colour and font itself: that is
    // not the notice.
    auto told = [this, Told] {
      if (!quiet_) Told();
    };
    TControl* c;
    if (counted_) {
      c = new TCountingChild(counted_, told);
    } else {
      auto* box = new TPaintBox(nullptr);
      box->OnResize = [told](TObject*) { told(); };
      c = box;
    }
    Quietly([&] {
      c->SetParent(panel_);
      c->SetBounds(10 + 30 * n, 10, 20, 20);
    });
    return children_.Keep(c);
  }
  void Free(int Entry) override { children_.Free(Entry); }
  void Remove(int Entry) override {
    Quietly([&] { children_[Entry]->SetParent(nullptr); });
  }
  void FreeOwner() override {
    for (int i = 0; i < children_.Count(); ++i)
      if (children_[i] && children_[i]->Parent() == panel_) children_.Forget(i);
    FreeAndNil(panel_);
  }
  void Notify() override { change_(panel_); }

 private:
  template <class F>
  void Quietly(F Step) {
    const bool was = quiet_;
    quiet_ = true;
    Step();
    quiet_ = was;
  }

  UINT counted_;
  std::function<void(TPanel*)> change_;
  bool quiet_ = false;
  TForm* form_ = FrameworkWalks::NewForm();
  TPanel* panel_;
  TNoticeEntries<TControl> children_;
};

template <class W, class... A>
std::function<std::unique_ptr<TNoticeWorld>()> MakeWorld(A... Args) {
  return [=] { return std::make_unique<W>(Args...); };
}

// Before: an action's client whose change freed another client, or the action, left
// the walk reading it; an action list's update of one action that freed another broke
// the list's own loop over its actions.
TEST_F(FrameworkWalks, EveryListOfTheFrameworkThroughEveryChangeOfAnEntry) {
  const std::vector<TNoticeList> lists = {
      {"an action's clients told of a change", true, MakeWorld<TActionClientsWorld>()},
      {"an action's clients told of its check", true, MakeWorld<TActionCheckWorld>()},
      {"an action list's actions offered a shortcut", true, MakeWorld<TShortCutWorld>()},
      {"an image list's change links", true, MakeWorld<TImageLinksWorld>()},
      {"the application's hooks", true, MakeWorld<THooksWorld>(), false},
      {"the dock sites asked about a drop", true, MakeWorld<TDockSitesWorld>(), false},
      {"the active form's actions updated when idle", true, MakeWorld<TIdleActionsWorld>()},
      {"a control's children told of a broadcast", true,
       MakeWorld<TChildrenWorld>(static_cast<UINT>(WM_USER + 72), std::function<void(TPanel*)>([](TPanel* p) {
                                   TMessage m{};
                                   m.Msg = WM_USER + 72;
                                   p->Broadcast(m);
                                 }))},
      // These three come inside a message of the parent, which goes on after its children
      // are told: a child never frees its parent there, as the framework's rule for
      // handlers has it.
      {"a control's children told of its colour", true,
       MakeWorld<TChildrenWorld>(static_cast<UINT>(CM_PARENTCOLORCHANGED), std::function<void(TPanel*)>([](TPanel* p) {
                                   p->SetColor(p->Color() == clRed ? clBlue : clRed);
                                 })),
       false},
      {"a control's children told of its font", true,
       MakeWorld<TChildrenWorld>(static_cast<UINT>(CM_PARENTFONTCHANGED), std::function<void(TPanel*)>([](TPanel* p) {
                                   p->Font()->SetSize(p->Font()->Size() == 9 ? 12 : 9);
                                 })),
       false},
      {"a control's children told it shows again, its window made anew", true,
       MakeWorld<TChildrenWorld>(static_cast<UINT>(CM_SHOWINGCHANGED),
                                 std::function<void(TPanel*)>([](TPanel* p) { p->RecreateWnd(); })),
       false},
      {"a control's children mirrored", true,
       MakeWorld<TChildrenWorld>(0u, std::function<void(TPanel*)>([](TPanel* p) { p->FlipChildren(false); }))},
  };
  testsupport::SweepNoticeLists(lists);
}

}  // namespace
