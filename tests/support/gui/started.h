// The program's units started, a shown active form, the mouse as a user moves it, the
// hand-driven clock, and screen pictures taken once they show what a test waits for.
#pragma once

#include "platform/core/units.h"
#include "platform/gdi/gdi.h"
#include "platform/uxtheme/uxtheme.h"
#include "platform/win/clock.h"
#include "platform/win/input.h"
#include "tests/support/gui/headless.h"
#include "tests/support/gui/screen.h"

#include <functional>

namespace testsupport {

class TStartedFormTest : public THeadlessTest {
 protected:
  void SetUp() override {
    THeadlessTest::SetUp();
    StartRegisteredUnits();
    form = NewForm(100, 100, 500, 400);
    ShowActive(form);
  }
  void TearDown() override {
    FreeAndNil(form);
    Pump();
    FinishRegisteredUnits();
    SetThemesEnabled(false);
    ResetSysColors();
    THeadlessTest::TearDown();
  }

  static void MoveTo(TPoint p) {
    InjectMouseMove(p.X, p.Y);
    Pump();
  }
  static void Press(int button = VK_LBUTTON) {
    InjectMouseButton(button, true);
    Pump();
  }
  static void Release(int button = VK_LBUTTON) {
    InjectMouseButton(button, false);
    Pump();
  }
  // The clock moves on and the timers that fell due run.
  static void Wait(DWORD ms) {
    AdvanceClock(ms);
    Pump();
  }
  static TScreenShot ShotWhen(const std::function<bool(const TScreenShot&)>& Ready) {
    return testsupport::ShotWhen(Ready);
  }

  TForm* form = nullptr;
};

}  // namespace testsupport
