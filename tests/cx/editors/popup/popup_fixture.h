// The library's units started, a shown form, the mouse and the clock in a user's hands,
// and screen pictures taken once they show what a test waits for.
#pragma once

#include "platform/core/sysutils.h"
#include "platform/core/units.h"
#include "platform/gdi/gdi.h"
#include "platform/uxtheme/uxtheme.h"
#include "platform/win/clock.h"
#include "platform/win/input.h"
#include "tests/support/gui/headless.h"
#include "tests/support/gui/screen.h"

#include <chrono>
#include <functional>

namespace popuptest {

// Counts the notifications it is bound to.
struct TNotifyCounter : TObject {
  int count = 0;
  void Count(TObject* /*Sender*/) { ++count; }
  TNotifyEvent Event() { return TNotifyEvent(this, &TNotifyCounter::Count); }
};

// '.' the decimal and ',' the thousand separator while it lives; the locale's own back
// afterwards.
struct TSeparatorsForTest {
  TFormatSettings saved = FormatSettings();
  TSeparatorsForTest() {
    FormatSettings().DecimalSeparator = '.';
    FormatSettings().ThousandSeparator = ',';
  }
  ~TSeparatorsForTest() { FormatSettings() = saved; }
};

class TEditorsTest : public testsupport::THeadlessTest {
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
  // The screen once Ready holds for it, or the last one taken when two seconds passed.
  static testsupport::TScreenShot ShotWhen(const std::function<bool(const testsupport::TScreenShot&)>& Ready) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    for (;;) {
      Pump();
      testsupport::TScreenShot shot;
      if (Ready(shot) || std::chrono::steady_clock::now() > deadline) return shot;
    }
  }
  // A screen point of a control's client point.
  static TPoint At(TControl* c, int x, int y) { return c->ClientToScreen(TPoint(x, y)); }

  // An editor on parent (editors keep SetName protected).
  template <class C>
  static C* AddEdit(TWinControl* parent, int x, int y, int w, int h) {
    C* c = new C(parent->Owner() ? parent->Owner() : parent);
    c->SetParent(parent);
    c->SetBounds(x, y, w, h);
    return c;
  }

  TForm* form = nullptr;
};

}  // namespace popuptest
