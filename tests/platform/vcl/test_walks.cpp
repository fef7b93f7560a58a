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
    if (Message.Msg != counted_) return;
    // None takes the message (a broadcast, a hit test), so that every child is asked.
    Message.Result = 0;
    // Last: the child may be gone after it.
    told_();
  }

 private:
  UINT counted_;
  std::function<void()> told_;
};

// How a world's children are made: counting a message, or (counting none) graphic
// children counting their new bounds or their painting; Prepare sets each up once it is
// placed (aligned, anchored).
struct TChildKind {
  UINT Counted = 0;
  bool CountsPaint = false;
  std::function<void(TControl*)> Prepare;
};

// A panel's children on a shown form, each counting the message a change of the panel
// sends them; mirrored, aligned, anchored or scaled children count their new bounds.
class TChildrenWorld : public TNoticeWorld {
 public:
  TChildrenWorld(TChildKind Kind, std::function<void(TPanel*)> Change)
      : kind_(std::move(Kind)), change_(std::move(Change)) {
    panel_ = FrameworkWalks::Add<TPanel>(form_, 0, 0, 300, 200);
    FrameworkWalks::ShowActive(form_);
  }
  TChildrenWorld(UINT Counted, std::function<void(TPanel*)> Change)
      : TChildrenWorld(TChildKind{Counted, false, nullptr}, std::move(Change)) {}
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
    if (kind_.Counted) {
      c = new TCountingChild(kind_.Counted, told);
    } else {
      auto* box = new TPaintBox(nullptr);
      if (kind_.CountsPaint) box->OnPaint = [told](TObject*) { told(); };
      else box->OnResize = [told](TObject*) { told(); };
      c = box;
    }
    Quietly([&] {
      c->SetParent(panel_);
      c->SetBounds(10 + 30 * n, 10, 20, 20);
      if (kind_.Prepare) kind_.Prepare(c);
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

  TChildKind kind_;
  std::function<void(TPanel*)> change_;
  bool quiet_ = false;
  TForm* form_ = FrameworkWalks::NewForm();
  TPanel* panel_;
  TNoticeEntries<TControl> children_;
};

// Children that all stand over one point.
std::function<void(TControl*)> Place(int X, int Y) {
  return [X, Y](TControl* c) { c->SetBounds(X, Y, 20, 20); };
}

template <class W, class... A>
std::function<std::unique_ptr<TNoticeWorld>()> MakeWorld(A... Args) {
  return [=] { return std::make_unique<W>(Args...); };
}

// Before: an action's client whose change freed another client, or the action, left
// the walk reading it; an action list's update of one action that freed another broke
// the list's own loop over its actions.
TEST_F(FrameworkWalks, EveryListOfTheFrameworkThroughEveryChangeOfAnEntry) {
  std::vector<TNoticeList> lists = {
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
      {"a control's children hit-tested at a point", true,
       MakeWorld<TChildrenWorld>(TChildKind{static_cast<UINT>(CM_HITTEST), false, Place(10, 10)},
                                 std::function<void(TPanel*)>([](TPanel* p) {
                                   EXPECT_EQ(p->ControlAtPos(TPoint(20, 20), true, true), nullptr);
                                 }))},
  };
  // Before: a child that freed its last sibling when told of one of these read it after
  // free, and one that left was followed by a sibling never told. Each comes inside a
  // message of the parent, which goes on after its children are told: a child never frees
  // its parent there, nor in the resizes, scaling and painting below.
  const std::vector<std::pair<std::string, TChildKind>> told = {
      {"its Ctl3D", {static_cast<UINT>(CM_PARENTCTL3DCHANGED), false, nullptr}},
      {"its ShowHint", {static_cast<UINT>(CM_PARENTSHOWHINTCHANGED), false, nullptr}},
      {"its BiDiMode", {static_cast<UINT>(CM_PARENTBIDIMODECHANGED), false, nullptr}},
  };
  const std::vector<std::function<void(TPanel*)>> changes = {
      [](TPanel* p) { p->SetCtl3D(!p->Ctl3D()); },
      [](TPanel* p) { p->SetShowHint(!p->ShowHint()); },
      [](TPanel* p) { p->SetBiDiMode(p->BiDiMode() == bdLeftToRight ? bdRightToLeft : bdLeftToRight); },
  };
  for (size_t i = 0; i < told.size(); ++i)
    lists.push_back({"a control's children told of " + told[i].first, true,
                     MakeWorld<TChildrenWorld>(told[i].second, changes[i]), false});
  // Before: a child whose OnResize freed a later sibling while the parent was resized
  // crashed, aligned or anchored.
  auto resize = [](TPanel* p) { p->SetBounds(0, 0, p->Width() == 300 ? 340 : 300, p->Height() == 200 ? 230 : 200); };
  // A resize of the parent aligns twice (as its window takes the new bounds, then once it
  // is sized): a child added meanwhile is placed by the second walk.
  for (TAlign a : {alTop, alBottom, alLeft, alRight, alClient})
    lists.push_back({"a control's children aligned " + GetEnumName(EnumInfo<TAlign>(), a) + " as it is resized", false,
                     MakeWorld<TChildrenWorld>(TChildKind{0, false, [a](TControl* c) { c->SetAlign(a); }}, resize),
                     false});
  const std::vector<std::pair<std::string, TAnchors>> anchors = {
      {"on every side, stretched", {akLeft, akTop, akRight, akBottom}},
      {"right and bottom, moved", {akRight, akBottom}},
  };
  for (const auto& [name, a] : anchors)
    lists.push_back({"a control's children anchored " + name + " as it is resized", true,
                     MakeWorld<TChildrenWorld>(TChildKind{0, false, [a](TControl* c) { c->SetAnchors(a); }}, resize),
                     false});
  lists.push_back({"a control's children scaled", true,
                   MakeWorld<TChildrenWorld>(0u, std::function<void(TPanel*)>([](TPanel* p) {
                                               if (p->Width() == 300) p->ScaleBy(3, 2);
                                               else p->ScaleBy(2, 3);
                                             })),
                   false});
  lists.push_back({"a control's graphic children painted", true,
                   MakeWorld<TChildrenWorld>(TChildKind{0, true, nullptr},
                                             std::function<void(TPanel*)>([](TPanel* p) { p->Repaint(); })),
                   false});
  testsupport::SweepNoticeLists(lists);
}

}  // namespace
