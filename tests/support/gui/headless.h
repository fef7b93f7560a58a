// The framework started on the headless back end and the manual clock, and input as a
// user gives it.
#pragma once

#include "platform/core/types.h"
#include "platform/vcl/forms.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace testsupport {

// The headless back end, the manual clock, a fresh window manager with the standard
// control classes, and the framework; false when the back end cannot start.
bool StartHeadlessFramework();
// The framework's end: handlers dropped, every form told it is going before its focused
// child is.
void StopFramework();
// The framework's end, then the window manager reset.
void EndHeadlessFramework();

// The message loop on the real clock (a desktop back end) until done() or ms passed:
// between tries it waits for the next message or desktop event, never a fixed time.
bool PumpUntil(const std::function<bool()>& done, int ms = 4000);

class THeadlessTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(StartHeadlessFramework()); }
  void TearDown() override { EndHeadlessFramework(); }

  // Steps run one at a time whenever a message loop has nothing to do; when they run
  // out the loop stalls (EMessageLoopStalled) instead of waiting forever.
  static void Script(std::vector<std::function<void()>> steps);

  static void Pump();
  // Input is queued; Pump or a message loop delivers it.
  static void Key(int vk);
  static void KeyWith(int modifier, int vk);
  static void Type(const char8_t* utf8);
  static void Click(TPoint p, int button = VK_LBUTTON);
  // The mouse moved, a button pressed or released, each delivered.
  static void MoveTo(TPoint p);
  static void Press(int button = VK_LBUTTON);
  static void Release(int button = VK_LBUTTON);
  // The manual clock moves on and the timers that fell due run.
  static void Wait(DWORD ms);
  // A press, a move in steps and a release, each delivered, as a hand drags; long enough
  // after any earlier click not to make a double click.
  static void Drag(TPoint From, TPoint To, int Steps = 4);
  // The screen point at the centre of a control.
  static TPoint CentreOf(TControl* c);
  // The screen rectangle of a combo box's drop-down list (empty when it has none).
  static RECT ListRectOf(TWinControl* combo);

  // A form at (x, y) of the given size, not shown yet.
  static TForm* NewForm(int x = 100, int y = 100, int w = 400, int h = 300);
  static void ShowActive(TForm* f);
  // A control of class C on parent, owned by the parent's owner.
  template <class C>
  static C* Add(TWinControl* parent, int x, int y, int w, int h, const char* name = nullptr) {
    C* c = new C(parent->Owner() ? parent->Owner() : parent);
    if (name) c->SetName(name);
    c->SetParent(parent);
    c->SetBounds(x, y, w, h);
    return c;
  }
};

}  // namespace testsupport
