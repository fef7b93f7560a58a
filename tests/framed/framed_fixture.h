// Forms of framed controls on the headless back end and the manual clock.
#pragma once

#include "framed/framed.h"
#include "framed/rzbutton.h"
#include "framed/rzcmbobx.h"
#include "framed/rzedit.h"
#include "framed/rzlstbox.h"
#include "platform/host/headless.h"
#include "platform/vcl/stdctrls.h"
#include "platform/vcl/themes.h"
#include "platform/win/input.h"
#include "tests/support/binary_dir.h"
#include "tests/support/gui/headless.h"
#include "tests/support/gui/screen.h"

namespace framedtest {

using testsupport::ScreenRect;
using TShot = testsupport::TScreenShot;

class FramedTest : public testsupport::THeadlessTest {
 protected:
  void SetUp() override {
    THeadlessTest::SetUp();
    RegisterFramedClasses();
  }
  void TearDown() override {
    SetThemesEnabled(false);
    THeadlessTest::TearDown();
  }
  // Moves the mouse to a screen point and lets the application see it.
  static void MoveMouse(TPoint p) {
    InjectMouseMove(p.X, p.Y);
    Pump();
  }
  // The screen point of a control's window pixel (window coordinates, frame included).
  static TPoint WindowPoint(TWinControl* c, int x, int y) {
    RECT r;
    GetWindowRect(c->Handle(), &r);
    return TPoint(r.Left + x, r.Top + y);
  }
  static TColor WindowPixel(TWinControl* c, int x, int y) {
    TPoint p = WindowPoint(c, x, y);
    return TShot().At(p.X, p.Y);
  }
};

inline std::string ShotPath(const char* name) { return TestArtifactPath("tests/framed", name); }

}  // namespace framedtest
