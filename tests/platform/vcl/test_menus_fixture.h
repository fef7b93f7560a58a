// The framework on the headless back end and the manual clock, with scripted input for
// the modal loops of menus and dialogs.
#pragma once

#include "platform/host/headless.h"
#include "platform/host/host.h"
#include "platform/vcl/forms.h"
#include "platform/win/input.h"
#include "platform/win/winuser.h"
#include "tests/binary_dir.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>

namespace vcltest {

class VclTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(UseDisplayBackend("headless"));
    UseManualClock(true);
    ResetWindowManager();
    InitVcl();
  }
  void TearDown() override {
    SetIdleHandler(nullptr);
    SetMessageBoxHandler(nullptr);
    // A form must know it is going before its focused child does (see CORE-NOTES.md).
    ::SetFocus(nullptr);
    for (int i = 0; i < Screen->CustomFormCount(); ++i) Screen->CustomForms(i)->Destroying();
    DoneVcl();
    ResetWindowManager();
  }

  // Steps run one at a time whenever a message loop has nothing to do; when they run
  // out the loop stalls (EMessageLoopStalled) instead of waiting forever.
  void Script(std::vector<std::function<void()>> steps) {
    auto queue = std::make_shared<std::deque<std::function<void()>>>(steps.begin(), steps.end());
    SetIdleHandler([queue]() {
      if (queue->empty()) return false;
      auto step = queue->front();
      queue->pop_front();
      step();
      return true;
    });
  }

  static void FreeForm(TCustomForm* f) {
    if (f->HandleAllocated() && (GetFocus() == f->Handle() || IsChild(f->Handle(), GetFocus()))) ::SetFocus(nullptr);
    f->Destroying();
    f->Free();
  }
  // Ends a modal form from a script step; the posted message wakes its loop.
  static void EndModal(TCustomForm* f, TModalResult r) {
    f->SetModalResult(r);
    PostMessageA(f->Handle(), WM_NULL, 0, 0);
  }
  static void Pump() { Application->ProcessMessages(); }
  static void Key(int vk) {
    InjectKey(vk, true);
    InjectKey(vk, false);
  }
  static void CtrlKey(int vk) {
    InjectKey(VK_CONTROL, true);
    Key(vk);
    InjectKey(VK_CONTROL, false);
  }
  static void Click(TPoint p, int button = VK_LBUTTON) {
    InjectMouseMove(p.X, p.Y);
    InjectMouseButton(button, true);
    InjectMouseButton(button, false);
  }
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

// The composed screen, read once: pixels as TColor (0x00BBGGRR) and ink tests for
// anti-aliased text.
struct TScreenShot {
  const TSurface* s = HeadlessBackend().ComposeScreen();
  int vx = GetSystemMetrics(SM_XVIRTUALSCREEN), vy = GetSystemMetrics(SM_YVIRTUALSCREEN);
  TColor At(int x, int y) const {
    uint32_t p = s->Row(y - vy)[x - vx];
    return static_cast<TColor>(((p & 0xFF) << 16) | (p & 0xFF00) | ((p >> 16) & 0xFF));
  }
  int Luma(int x, int y) const {
    TColor c = At(x, y);
    return ((c & 0xFF) * 3 + ((c >> 8) & 0xFF) * 6 + ((c >> 16) & 0xFF)) / 10;
  }
  bool Dark(int x, int y) const { return Luma(x, y) < 0x60; }
  bool Light(int x, int y) const { return Luma(x, y) > 0xC0; }
  // The rightmost column of r holding a pixel that passes the test; -1 for none.
  template <class F>
  int RightmostInk(const TRect& r, F ink) const {
    for (int x = r.Right - 1; x >= r.Left; --x)
      for (int y = r.Top; y < r.Bottom; ++y)
        if (ink(x, y)) return x;
    return -1;
  }
};

// Where a screenshot goes: the tests' own build folder, whatever the working folder is.
inline std::string ShotPath(const char* name) { return BinaryDir() + "/tests/platform/vcl/" + name; }

inline std::string Utf8(const char8_t* s) { return reinterpret_cast<const char*>(s); }

}  // namespace vcltest
