/*
 * Ends a control while its popup is open and checks the form left behind. Each round of the sweep
 * builds a new owner, form, panel, edit and control, opens the popup and ends the control in one
 * way. A popup without a loop of its own is ended after Open returns; one with a loop is ended
 * from within it, through an idle handler or a timer. Two focus states by six endings make up to
 * 12 rounds a case, or 24 when both loop places apply.
 */
#include "tests/support/gui/popupendings.h"

#include "platform/vcl/extctrls.h"
#include "platform/vcl/stdctrls.h"
#include "platform/win/clock.h"
#include "platform/win/input.h"
#include "platform/win/winuser.h"
#include "tests/support/gui/lifetimes.h"

#include <gtest/gtest.h>

#include <string>

namespace testsupport {

namespace {

// Where a control is ended from while its popup is open.
enum class TEndedFrom { Outside, LoopWait, LoopMessage };

const std::vector<std::pair<TEndedFrom, const char*>>& PlacesOf(const TPopupCase& Case) {
  static const std::vector<std::pair<TEndedFrom, const char*>> outside = {{TEndedFrom::Outside, ""}};
  static const std::vector<std::pair<TEndedFrom, const char*>> loop = {
      {TEndedFrom::LoopWait, ", from its popup loop's wait"},
      {TEndedFrom::LoopMessage, ", from a message its popup loop dispatches"}};
  return Case.OpenInsideItsLoop ? loop : outside;
}

// Opens the case's popup, whose own loop runs End once from Place and then ends.
void EndInsideTheLoop(const TPopupCase& Case, TWinControl* Control, TEndedFrom Place,
                      const std::function<void()>& End) {
  bool openInside = false;
  bool ended = false;
  auto endInside = [&] {
    openInside = Case.OpenInsideItsLoop(Control);
    End();
    ended = true;
  };
  constexpr unsigned kTimerMs = 10;
  auto* timer = new TTimer(nullptr);
  timer->SetEnabled(false);
  timer->SetInterval(kTimerMs);
  timer->SetOnTimer([&](TObject*) {
    // Disabled before End runs, because an ending may pump messages, and a second tick would end
    // the control twice.
    timer->SetEnabled(false);
    endInside();
  });
  bool started = false;
  // The first idle call comes when the popup's loop has nothing left to do and sets the ending
  // off; started keeps later calls from repeating it.
  SetIdleHandler([&] {
    if (started) return false;
    started = true;
    if (Place == TEndedFrom::LoopWait) {
      endInside();
    } else {
      timer->SetEnabled(true);
      // Nothing else here moves a manual clock, so the timer falls due only if the clock is
      // advanced by its 10 ms.
      if (IsManualClock()) AdvanceClock(kTimerMs);
    }
    return true;
  });
  Case.Open(Control);
  // The idle handler and the timer's event both capture locals by reference, so neither may
  // outlive this call.
  SetIdleHandler(nullptr);
  timer->Free();
  EXPECT_TRUE(ended) << "the control was ended from inside its popup's loop";
  EXPECT_TRUE(openInside) << "the popup is open inside its loop";
}

}  // namespace

void SweepPopupEndings(const std::vector<TPopupCase>& Cases) {
  for (const TPopupCase& c : Cases)
    for (const auto& [place, placeName] : PlacesOf(c))
      for (bool focused : {true, false})
        for (const auto& [ending, endingName] : kControlEndings) {
          SCOPED_TRACE(std::string(c.Name) + (focused ? ", focused" : ", not focused") + ", ended by " + endingName +
                       placeName);
          // Owner, parent and form are three separate objects, so freeing each of them reaches the
          // control by a different route.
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
          // ending is a structured binding, so it is copied into a capture of its own.
          auto end = [&, ending = ending] {
            switch (ending) {
              case TControlEnding::Free: control->Free(); break;
              case TControlEnding::ParentFree: panel->Free(); break;
              // FreeAndNil clears the variable, so the cleanup at the end of the round does not
              // free the same owner again; FormFree clears form likewise, which also skips the
              // checks on it.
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
          };
          if (place == TEndedFrom::Outside) {
            const bool open = c.Open(control);
            EXPECT_TRUE(open) << "the popup opens";
            end();
          } else {
            EndInsideTheLoop(c, control, place, end);
          }
          Application->ProcessMessages();
          if (form) {
            TWinControl* active = form->ActiveControl();
            // After ParentFree the panel is gone, so that ending is ruled out before panel is
            // compared; the same order below keeps panel->Handle() from being called on it.
            EXPECT_TRUE(!active || active == other || (ending != TControlEnding::ParentFree && active == panel))
                << "the form names no ended control";
            const HWND focus = GetFocus();
            EXPECT_TRUE(!focus || focus == form->Handle() || focus == other->Handle() ||
                        (ending != TControlEnding::ParentFree && focus == panel->Handle()))
                << "the focus stays with the form";
            // Losing and regaining activation makes the form restore its focus, which would bring
            // out a leftover reference to the ended control.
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
