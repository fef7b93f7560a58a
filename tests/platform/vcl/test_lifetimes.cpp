// Forms and controls as automatic and member objects: a scope's end frees them as Free
// does, and so does the end of every registered class's object.
#include "platform/vcl/extctrls.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/stdctrls.h"
#include "platform/win/winuser.h"
#include "tests/support/gui/headless.h"
#include "tests/support/gui/lifetimes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using Lifetimes = testsupport::THeadlessTest;

class TGoneWatcher : public TComponent {
  BRI_CLASS(TGoneWatcher, TComponent)
 public:
  explicit TGoneWatcher(TComponent* AOwner) : TComponent(AOwner) {}
  void Watch(TComponent* c) {
    Watched.push_back(c);
    c->FreeNotification(this);
  }
  void Notification(TComponent* AComponent, TOperation Operation) override {
    TComponent::Notification(AComponent, Operation);
    if (Operation == opRemove) std::erase(Watched, AComponent);
  }
  std::vector<TComponent*> Watched;
};

// Controls on a form: an edit with the focus, a panel with a button in it, and a label
// that another component owns but the form parents.
struct TFilled {
  TEdit* Edit;
  TButton* Button;
};
TFilled Fill(TForm& Form, TComponent* OtherOwner) {
  Form.SetBounds(100, 100, 400, 300);
  auto* edit = new TEdit(&Form);
  edit->SetParent(&Form);
  edit->SetBounds(10, 10, 150, 24);
  auto* panel = new TPanel(&Form);
  panel->SetParent(&Form);
  panel->SetBounds(10, 50, 200, 100);
  auto* button = new TButton(&Form);
  button->SetParent(panel);
  button->SetBounds(10, 10, 80, 24);
  auto* label = new TLabel(OtherOwner);
  label->SetParent(&Form);
  label->SetCaption("gone with its parent");
  return {edit, button};
}

// A form at the end of its scope was torn down by its destructors before its controls
// left it; each way of leaving it must let go of the screen, the focus and the partners.
TEST_F(Lifetimes, AFormWithControlsEndsWithItsScope) {
  const std::vector<std::pair<const char*, int>> ways = {{"never shown", 0}, {"shown", 1}, {"active and focused", 2}};
  for (const auto& [name, way] : ways) {
    SCOPED_TRACE(name);
    const int forms = Screen->FormCount();
    auto* watcher = new TGoneWatcher(nullptr);
    auto* otherOwner = new TComponent(nullptr);
    HWND editWindow = nullptr;
    const TForm* gone = nullptr;
    {
      TForm form(nullptr);
      gone = &form;
      const TFilled c = Fill(form, otherOwner);
      watcher->Watch(&form);
      watcher->Watch(c.Edit);
      watcher->Watch(c.Button);
      if (way >= 1) form.Show();
      if (way == 2) {
        ShowActive(&form);
        c.Edit->SetFocus();
        Pump();
        ASSERT_EQ(form.ActiveControl(), c.Edit);
        editWindow = c.Edit->Handle();
      }
      Pump();
      EXPECT_EQ(Screen->FormCount(), forms + 1);
    }
    EXPECT_TRUE(watcher->Watched.empty());
    EXPECT_EQ(Screen->FormCount(), forms);
    EXPECT_EQ(otherOwner->ComponentCount(), 0) << "the label parented on the form went with it";
    if (editWindow) {
      EXPECT_FALSE(IsWindow(editWindow));
    }
    EXPECT_NE(Screen->ActiveForm(), gone);
    Pump();
    otherOwner->Free();
    watcher->Free();
  }
}

// A form and a control of it as members of one object: the control goes first.
TEST_F(Lifetimes, AFormAndItsControlAsMembersEnd) {
  struct TDialog {
    TForm Form{nullptr};
    TEdit Edit{nullptr};
  };
  const int forms = Screen->FormCount();
  {
    TDialog d;
    d.Form.SetBounds(100, 100, 300, 200);
    d.Edit.SetParent(&d.Form);
    ShowActive(&d.Form);
    d.Edit.SetFocus();
    Pump();
    EXPECT_EQ(d.Form.ControlCount(), 1);
  }
  EXPECT_EQ(Screen->FormCount(), forms);
  Pump();
}

// Before: a form made in code never fired OnDestroy, only one whose resource was read.
TEST_F(Lifetimes, AFormHearsItsEndHoweverItWasMadeAndHoweverItEnds) {
  enum TMade { mdCode, mdResource, mdApplication };
  enum TEnd { enFree, enOwner, enRelease, enScope };
  const char* const made[] = {"made in code", "made with its resource", "made by the application"};
  const char* const ends[] = {"freed", "freed with its owner", "released", "ended with its scope"};
  for (TMade m : {mdCode, mdResource, mdApplication})
    for (TEnd e : {enFree, enOwner, enRelease, enScope}) {
      // Only a form made in code can be an automatic object; the application owns its own.
      if ((e == enScope && m != mdCode) || (e == enOwner && m == mdApplication)) continue;
      SCOPED_TRACE(std::string(made[m]) + ", " + ends[e]);
      int destroyed = 0;
      auto heard = [&destroyed](TObject*) { ++destroyed; };
      if (e == enScope) {
        {
          TForm form(nullptr);
          form.OnDestroy = heard;
          form.Show();
        }
        EXPECT_EQ(destroyed, 1);
        continue;
      }
      auto* owner = new TComponent(nullptr);
      TForm* form = nullptr;
      switch (m) {
        case mdCode: form = new TForm(owner); break;
        case mdResource: form = TCustomForm::Create<TForm>(owner); break;
        case mdApplication: Application->CreateForm(TForm::StaticClass(), &form); break;
      }
      form->OnDestroy = heard;
      form->Show();
      Pump();
      switch (e) {
        case enFree: form->Free(); break;
        case enOwner: owner->Free(), owner = nullptr; break;
        case enRelease: form->Release(), Pump(); break;
        case enScope: break;
      }
      EXPECT_EQ(destroyed, 1);
      FreeObject(owner);
    }
}

TEST_F(Lifetimes, EveryRegisteredClassEndsAsAScopeEndsIt) {
  const std::vector<std::string> ended = testsupport::EndEveryRegisteredClassAsAScopeWould();
  for (const char* expected : {"TForm", "TEdit", "TPanel", "TButton", "TListBox", "TComboBox", "TMemo", "TPageControl"})
    EXPECT_NE(std::find(ended.begin(), ended.end(), expected), ended.end()) << expected;
}

}  // namespace
