/*
 * Destroys objects by a direct destructor call instead of Free and checks that nothing still
 * refers to them. The sweep goes through the registered classes and links each object it can make
 * to a shared holder, partner and form, as far as its type allows. It then ends the object and
 * expects those links to be gone, which leaves the three ready for the next class.
 */
#include "tests/support/gui/lifetimes.h"

#include "platform/core/classes.h"
#include "platform/core/sysutils.h"
#include "platform/vcl/forms.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace testsupport {

namespace {

class TLifetimePartner : public TComponent {
  BRI_CLASS(TLifetimePartner, TComponent)
 public:
  explicit TLifetimePartner(TComponent* AOwner) : TComponent(AOwner) {}
  void Watch(TComponent* c) {
    Watched = c;
    c->FreeNotification(this);
  }
  void Notification(TComponent* AComponent, TOperation Operation) override {
    TComponent::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == Watched) Watched = nullptr;
  }
  TComponent* Watched = nullptr;
};

}  // namespace

// Obj must not be null. The block's address is taken first, because dynamic_cast needs an object
// whose destructor has not run yet.
void EndAsAScopeWould(TObject* Obj) {
  // The allocation starts at the complete object, as the destroying delete frees it.
  void* block = dynamic_cast<void*>(Obj);
  Obj->~TObject();
  ::operator delete(block);
}

std::vector<std::string> EndEveryRegisteredClassAsAScopeWould(const std::vector<std::string>& NeedOwner) {
  std::vector<std::string> ended;
  auto* holder = new TComponent(nullptr);
  auto* partner = new TLifetimePartner(nullptr);
  auto* form = new TForm(nullptr);
  form->SetBounds(50, 50, 300, 200);
  form->Show();
  Application->ProcessMessages();
  for (TClass cls : RegisteredClasses()) {
    if (std::find(NeedOwner.begin(), NeedOwner.end(), cls->Name) != NeedOwner.end()) continue;
    SCOPED_TRACE(cls->Name);
    TObject* obj = nullptr;
    try {
      obj = cls->NewInstance(nullptr);
    } catch (const Exception&) {
      continue;  // a class that needs an owner
    }
    if (!obj) continue;
    auto* component = dynamic_cast<TComponent*>(obj);
    auto* control = dynamic_cast<TControl*>(obj);
    if (component) {
      holder->InsertComponent(component);
      partner->Watch(component);
    }
    // A form is shown as a window of its own; only other controls go onto the shared form.
    if (auto* shown = dynamic_cast<TCustomForm*>(obj)) {
      shown->Show();
    } else if (control) {
      control->SetParent(form);
      control->SetBounds(10, 10, 120, 60);
      control->Show();
    }
    Application->ProcessMessages();
    EndAsAScopeWould(obj);
    EXPECT_EQ(holder->ComponentCount(), 0);
    EXPECT_EQ(partner->Watched, nullptr);
    EXPECT_EQ(form->ControlCount(), 0);
    // The repaint would reach a child that the form still listed after its memory was freed.
    form->Invalidate();
    Application->ProcessMessages();
    // A failed EXPECT doesn't stop the loop, so a class listed here was ended but may have failed
    // its checks.
    ended.push_back(cls->Name);
  }
  form->Free();
  partner->Free();
  holder->Free();
  return ended;
}

}  // namespace testsupport
