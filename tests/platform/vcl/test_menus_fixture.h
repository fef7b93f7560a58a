// The framework on the headless back end and the manual clock, with scripted input for
// the modal loops of menus and dialogs.
#pragma once

#include "platform/host/headless.h"
#include "platform/host/host.h"
#include "platform/vcl/forms.h"
#include "platform/win/input.h"
#include "platform/win/winuser.h"
#include "tests/support/binary_dir.h"
#include "tests/support/gui/headless.h"
#include "tests/support/gui/screen.h"

#include <gtest/gtest.h>

#include <string>

namespace vcltest {

using testsupport::TScreenShot;

class VclTest : public testsupport::THeadlessTest {
 protected:
  // Ends a modal form from a script step; the posted message wakes its loop.
  static void EndModal(TCustomForm* f, TModalResult r) {
    f->SetModalResult(r);
    PostMessageA(f->Handle(), WM_NULL, 0, 0);
  }
  static void CtrlKey(int vk) { KeyWith(VK_CONTROL, vk); }
  static TPoint Centre(const TRect& r) { return TPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2); }

  // A shown, active form of the given client size at (x, y).
  template <class F = TForm>
  F* ShowForm(int x = 100, int y = 100, int w = 400, int h = 300) {
    F* f = new F(Application);
    f->SetBounds(x, y, w, h);
    f->Show();
    SetActiveWindow(f->Handle());
    Pump();
    return f;
  }
};

// Where a screenshot goes: the tests' own build folder, whatever the working folder is.
inline std::string ShotPath(const char* name) { return TestArtifactPath("tests/platform/vcl", name); }

inline std::string Utf8(const char8_t* s) { return reinterpret_cast<const char*>(s); }

}  // namespace vcltest
