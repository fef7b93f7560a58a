// The framework on the headless back end with the library's units started, as the
// program runs them; a shown form, input as a user gives it, and screen pictures taken
// once they show what a test waits for.
#pragma once

#include "platform/core/units.h"
#include "platform/gdi/gdi.h"
#include "platform/uxtheme/uxtheme.h"
#include "platform/win/clock.h"
#include "platform/win/input.h"
#include "tests/support/gui/headless.h"
#include "tests/support/gui/screen.h"

#include <functional>

class TEditUnitsTest : public testsupport::THeadlessTest {
 protected:
  void SetUp() override {
    THeadlessTest::SetUp();
    StartRegisteredUnits();
  }
  void TearDown() override {
    FinishRegisteredUnits();
    SetThemesEnabled(false);
    ResetSysColors();
    THeadlessTest::TearDown();
  }
};

class TEditFormTest : public TEditUnitsTest {
 protected:
  void SetUp() override {
    TEditUnitsTest::SetUp();
    form = NewForm(100, 100, 400, 300);
    ShowActive(form);
  }
  void TearDown() override {
    FreeAndNil(form);
    Pump();
    TEditUnitsTest::TearDown();
  }

  static void MoveTo(TPoint p) {
    InjectMouseMove(p.X, p.Y);
    Pump();
  }
  // The clock moves on and the timers that fell due run.
  static void Wait(DWORD ms) {
    AdvanceClock(ms);
    Pump();
  }
  static testsupport::TScreenShot ShotWhen(const std::function<bool(const testsupport::TScreenShot&)>& Ready) {
    return testsupport::ShotWhen(Ready);
  }

  TForm* form = nullptr;
};
