/*
 * Injects keys and checks where the focus lands. WalkTabStops strokes Tab or Shift+Tab, lets the
 * messages run, and asks FocusedTabStop which entry of the list holds the focus.
 */
#include "tests/support/gui/tabwalk.h"

#include "platform/vcl/forms.h"
#include "platform/win/input.h"

#include <gtest/gtest.h>

namespace testsupport {

namespace {

// Tab, with Shift held for the way back, and delivered.
void StrokeTab(bool Back) {
  if (Back) InjectKey(VK_SHIFT, true);
  InjectKey(VK_TAB, true);
  InjectKey(VK_TAB, false);
  if (Back) InjectKey(VK_SHIFT, false);
  Application->ProcessMessages();
}

}  // namespace

void StrokeKeys(std::initializer_list<int> Keys) {
  for (int vk : Keys) {
    InjectKey(vk, true);
    InjectKey(vk, false);
    Application->ProcessMessages();
  }
}

int FocusedTabStop(const std::vector<TTabStop>& Stops) {
  const HWND focus = GetFocus();
  int found = -1;
  for (int i = 0; i < static_cast<int>(Stops.size()); ++i) {
    const HWND h = Stops[i].Control->Handle();
    if (h != focus && !IsChild(h, focus)) continue;
    // A later match wins only when it lies inside the one found, so a panel and an edit in it give
    // the edit in either order.
    if (found < 0 || IsChild(Stops[found].Control->Handle(), h)) found = i;
  }
  return found;
}

void WalkTabStops(const std::vector<TTabStop>& Stops) {
  const int n = static_cast<int>(Stops.size());
  std::vector<AnsiString> before;
  // Read before any key goes out. A stop with Keys needs State as well, since the walk calls it
  // unchecked.
  for (const TTabStop& s : Stops) before.push_back(s.State ? s.State() : AnsiString());
  ASSERT_EQ(FocusedTabStop(Stops), 0);
  // Up to n, so that the last Tab wraps: three stops are expected as 1, 2, 0.
  for (int i = 1; i <= n; ++i) {
    const TTabStop& s = Stops[i % n];
    StrokeTab(false);
    ASSERT_EQ(FocusedTabStop(Stops), i % n) << "Tab " << i << " reached " << s.Control->ClassName() << "?";
    if (!s.Keys) continue;
    s.Keys();
    Application->ProcessMessages();
    EXPECT_NE(s.State(), before[i % n]) << s.Control->ClassName();
    EXPECT_EQ(FocusedTabStop(Stops), i % n) << "its own keys keep the focus in " << s.Control->ClassName();
  }
  for (int i = n - 1; i >= 0; --i) {
    StrokeTab(true);
    ASSERT_EQ(FocusedTabStop(Stops), i) << "Shift+Tab to " << Stops[i].Control->ClassName();
  }
}

}  // namespace testsupport
