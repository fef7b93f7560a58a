// Controls that open a popup or a list, ended while it is open by each way a control
// ends, focused or not.
#pragma once

#include "platform/vcl/forms.h"

#include <functional>
#include <utility>
#include <vector>

namespace testsupport {

// The ways a control ends, each with its name. Removed takes it off its form first
// (SetParent(nullptr)) and frees it afterwards.
enum class TControlEnding { Free, ParentFree, OwnerFree, ScopeEnd, Removed, FormFree };
inline const std::pair<TControlEnding, const char*> kControlEndings[] = {
    {TControlEnding::Free, "Free"},
    {TControlEnding::ParentFree, "its parent's Free"},
    {TControlEnding::OwnerFree, "its owner's Free"},
    {TControlEnding::ScopeEnd, "a scope's end"},
    {TControlEnding::Removed, "SetParent(nullptr)"},
    {TControlEnding::FormFree, "its form's Free"},
};

struct TPopupCase {
  const char* Name;
  // Makes the control, owned by Owner (which is neither its parent nor its form), on
  // Parent, a panel of a shown form.
  std::function<TWinControl*(TComponent* Owner, TWinControl* Parent)> Make;
  // Opens its popup or list as a user does, the focus where the sweep put it; answers
  // whether it is open.
  std::function<bool(TWinControl*)> Open;
  // Set for a popup that runs a message loop of its own while open: Open returns only
  // once that loop has ended (its answer is not read), so the control is ended from
  // inside the loop, which this asks first whether the popup is open.
  std::function<bool(TWinControl*)> OpenInsideItsLoop = nullptr;
};

// Every case with its popup open, the control focused or another control of its form
// focused, ended by each way; a popup with a loop of its own is ended from the loop's
// wait (where no message follows) and from a message the loop dispatches. Afterwards the
// form that stays names no ended control and holds the focus in a window of its own or
// nowhere, and, deactivated and activated again, hands the focus to a live control.
void SweepPopupEndings(const std::vector<TPopupCase>& Cases);

}  // namespace testsupport
