#include "tests/support/gui/popupendings.h"

#include "platform/vcl/extctrls.h"
#include "platform/vcl/stdctrls.h"
#include "platform/win/input.h"
#include "platform/win/winuser.h"
#include "tests/support/gui/lifetimes.h"

#include <gtest/gtest.h>

#include <string>

namespace testsupport {

void SweepPopupEndings(const std::vector<TPopupCase>& Cases) {
  for (const TPopupCase& c : Cases)
    for (bool focused : {true, false})
      for (const auto& [ending, endingName] : kControlEndings) {
        SCOPED_TRACE(std::string(c.Name) + (focused ? ", focused" : ", not focused") + ", ended by " + endingName);
        auto* owner = new TComponent(nullptr);
        auto* form = new TForm(Application);
        form->SetBounds(40, 40, 520, 400);
        auto* panel = new TPanel(form);
        panel->SetParent(form);
        panel->SetBounds(0, 0, 500, 320);
        auto* other = new TEdit(form);
        other->SetParent(form);
        other->SetBounds(8, 330, 120, 21);
        TWinControl* control = c.Make(owner, panel);
        form->Show();
        SetActiveWindow(form->Handle());
        Application->ProcessMessages();
        // A popup that never takes the focus (a drop-down grid) has no focused case.
        if (focused && !control->CanFocus()) {
          FreeObject(form);
          FreeObject(owner);
          continue;
        }
        (focused ? control : other)->SetFocus();
        Application->ProcessMessages();
        const bool open = c.Open(control);
        EXPECT_TRUE(open) << "the popup opens";
        switch (ending) {
          case TControlEnding::Free: control->Free(); break;
          case TControlEnding::ParentFree: panel->Free(); break;
          case TControlEnding::OwnerFree: FreeAndNil(owner); break;
          case TControlEnding::ScopeEnd: EndAsAScopeWould(control); break;
          case TControlEnding::Removed:
            control->SetParent(nullptr);
            EXPECT_NE(form->ActiveControl(), control) << "the form let go of the control it lost";
            Application->ProcessMessages();
            control->Free();
            break;
          case TControlEnding::FormFree: FreeAndNil(form); break;
        }
        Application->ProcessMessages();
        if (form) {
          TWinControl* active = form->ActiveControl();
          EXPECT_TRUE(!active || active == other || (ending != TControlEnding::ParentFree && active == panel))
              << "the form names no ended control";
          const HWND focus = GetFocus();
          EXPECT_TRUE(!focus || focus == form->Handle() || focus == other->Handle() ||
                      (ending != TControlEnding::ParentFree && focus == panel->Handle()))
              << "the focus stays with the form";
          InjectAppDeactivated();
          Application->ProcessMessages();
          InjectActivate(form->Handle());
          Application->ProcessMessages();
          other->SetFocus();
          Application->ProcessMessages();
          EXPECT_EQ(GetFocus(), other->Handle());
          EXPECT_EQ(form->ActiveControl(), other);
          form->Free();
        }
        FreeObject(owner);
      }
}

}  // namespace testsupport
