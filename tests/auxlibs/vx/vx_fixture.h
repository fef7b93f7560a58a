// The component library on the headless back end and the manual clock, with the
// platform's libraries, visual style and theme properties put back after each test.
#pragma once

#include "auxlibs/vx/vxclass.h"
#include "auxlibs/vx/vxuxtheme.h"
#include "platform/shell/modules.h"
#include "platform/vcl/themes.h"
#include "tests/support/gui/headless.h"

namespace vxtest {

class VxTest : public testsupport::THeadlessTest {
 protected:
  void TearDown() override {
    VxClassDone();
    FreeUxThemeLibrary();
    ResetModules();
    SetThemesEnabled(false);
    SetThemeAppProperties(STAP_ALLOW_NONCLIENT | STAP_ALLOW_CONTROLS | STAP_ALLOW_WEBCONTENT);
    if (Application) Application->OnException = nullptr;
    THeadlessTest::TearDown();
  }
  // Moves the clock by whole pool ticks of 50 ms, letting the loop deliver each.
  static void RunFor(int ms) {
    for (int t = 0; t < ms; t += 50) {
      AdvanceClock(50);
      Pump();
    }
  }
};

}  // namespace vxtest
