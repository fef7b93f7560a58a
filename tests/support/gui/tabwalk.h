// A form's tab stops walked as a user walks them: Tab once round from the first, each
// changed by its own keys on the way, then Shift+Tab once round back.
#pragma once

#include "platform/core/sysutils.h"
#include "platform/vcl/controls.h"
#include "platform/win/winuser.h"

#include <functional>
#include <initializer_list>
#include <vector>

namespace testsupport {

// A tab stop: the control, the keys that change it and what they change (none: the walk
// only passes it).
struct TTabStop {
  TWinControl* Control;
  std::function<void()> Keys = nullptr;
  std::function<AnsiString()> State = nullptr;
};

// Each key pressed and released, and delivered.
void StrokeKeys(std::initializer_list<int> Keys);

// A page control: its arrows go to the second page and back, counted by its OnChange.
template <class P>
TTabStop PageControlStop(P* Pages, int& Changes) {
  Pages->OnChange = [&Changes](TObject*) { ++Changes; };
  return {Pages, [] { StrokeKeys({VK_RIGHT, VK_LEFT}); }, [&Changes] { return IntToStr(Changes); }};
}

// The innermost stop whose window holds the focus; -1 for none.
int FocusedTabStop(const std::vector<TTabStop>& Stops);

// From the first stop, which has the focus: each Tab reaches the next stop (the first
// again at the end), whose keys change its state and keep the focus in it; then each
// Shift+Tab reaches the stop before. Fails the test where a step does not.
void WalkTabStops(const std::vector<TTabStop>& Stops);

}  // namespace testsupport
