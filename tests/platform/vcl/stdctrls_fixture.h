// Forms of standard controls on the headless back end and the manual clock, driven by
// injected input.
#pragma once

#include "platform/core/encoding.h"
#include "platform/core/stringlist.h"
#include "platform/host/headless.h"
#include "platform/host/host.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/stdctrls.h"
#include "platform/win/input.h"
#include "platform/win/winuser.h"
#include "platform/winctrls/winctrls.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace stdtest {

class StdTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(UseDisplayBackend("headless"));
    UseManualClock(true);
    ResetWindowManager();
    RegisterStandardControlClasses();
    InitVcl();
  }
  void TearDown() override {
    SetIdleHandler(nullptr);
    SetMessageBoxHandler(nullptr);
    ::SetFocus(nullptr);
    for (int i = 0; i < Screen->CustomFormCount(); ++i) Screen->CustomForms(i)->Destroying();
    DoneVcl();
    ResetWindowManager();
  }

  // Steps run one at a time whenever a message loop has nothing to do.
  static void Script(std::vector<std::function<void()>> steps) {
    auto queue = std::make_shared<std::deque<std::function<void()>>>(steps.begin(), steps.end());
    SetIdleHandler([queue]() {
      if (queue->empty()) return false;
      auto step = queue->front();
      queue->pop_front();
      step();
      return true;
    });
  }

  static void Pump() { Application->ProcessMessages(); }
  static void Key(int vk) {
    InjectKey(vk, true);
    InjectKey(vk, false);
  }
  static void KeyWith(int modifier, int vk) {
    InjectKey(modifier, true);
    Key(vk);
    InjectKey(modifier, false);
  }
  static void Type(const char8_t* utf8) { InjectText(Utf8ToWide(reinterpret_cast<const char*>(utf8))); }
  static void Click(TPoint p, int button = VK_LBUTTON) {
    InjectMouseMove(p.X, p.Y);
    InjectMouseButton(button, true);
    InjectMouseButton(button, false);
  }
  // The screen point at the centre of a control.
  static TPoint CentreOf(TControl* c) { return c->ClientToScreen(TPoint(c->Width() / 2, c->Height() / 2)); }

  // A form at (x, y) of the given size, not shown yet.
  static TForm* NewForm(int x = 100, int y = 100, int w = 400, int h = 300) {
    TForm* f = new TForm(Application);
    f->SetBounds(x, y, w, h);
    return f;
  }
  static void ShowActive(TForm* f) {
    f->Show();
    SetActiveWindow(f->Handle());
    Pump();
  }
  template <class C>
  static C* Add(TWinControl* parent, int x, int y, int w, int h, const char* name = nullptr) {
    C* c = new C(parent->Owner() ? parent->Owner() : parent);
    if (name) c->SetName(name);
    c->SetParent(parent);
    c->SetBounds(x, y, w, h);
    return c;
  }
};

// The composed screen: pixels as TColor (0x00BBGGRR).
struct TShot {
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
  bool Dark(int x, int y) const { return Luma(x, y) < 0x80; }
  // The bounding box of the pixels in r that pass the test (empty when none).
  template <class F>
  TRect InkBox(const TRect& r, F ink) const {
    TRect box(r.Right, r.Bottom, r.Left, r.Top);
    for (int y = r.Top; y < r.Bottom; ++y)
      for (int x = r.Left; x < r.Right; ++x)
        if (ink(x, y)) {
          box.Left = std::min(box.Left, x);
          box.Top = std::min(box.Top, y);
          box.Right = std::max(box.Right, x + 1);
          box.Bottom = std::max(box.Bottom, y + 1);
        }
    if (box.Left >= box.Right) return TRect();
    return box;
  }
};

// The screen rectangle of a control.
inline TRect ScreenRect(TControl* c) {
  TPoint o = c->ClientToScreen(TPoint(0, 0));
  if (auto* w = dynamic_cast<TWinControl*>(c); w && w->HandleAllocated()) {
    RECT r;
    GetWindowRect(w->Handle(), &r);
    return r;
  }
  return TRect(o.X, o.Y, o.X + c->Width(), o.Y + c->Height());
}

}  // namespace stdtest
