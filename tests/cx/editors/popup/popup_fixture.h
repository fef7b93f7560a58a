// The library's units started, a shown form, the mouse and the clock in a user's hands,
// and screen pictures taken once they show what a test waits for.
#pragma once

#include "platform/core/sysutils.h"
#include "platform/core/units.h"
#include "platform/gdi/gdi.h"
#include "platform/uxtheme/uxtheme.h"
#include "platform/win/clock.h"
#include "platform/win/input.h"
#include "tests/support/gui/started.h"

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

class TEditorsTest : public testsupport::TStartedFormTest {
 protected:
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
};

}  // namespace popuptest
