// The contact book on a real X server through the desktop back end (run under Xvfb by
// CTest with BRISQUELL_SDL_SMOKE set, with or without a window manager): the same
// process moves from the headless back end to the desktop one, with the real clock.
#pragma once

#include "app_fixture.h"
#include "xgrab.h"

#include "platform/gdi/gdi.h"
#include "platform/host/sdl.h"

#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>

namespace apptest {

class XvfbTest : public AppTest {
 protected:
  void SetUp() override {
    if (!std::getenv("BRISQUELL_SDL_SMOKE")) GTEST_SKIP() << "runs under Xvfb (BRISQUELL_SDL_SMOKE)";
    AppTest::SetUp();
    DoneVcl();
    OnDesktop();
  }
  // A fresh process on the desktop, the program directory kept.
  void RestartOnDesktop() {
    EndProcess();
    OnDesktop();
    messages.clear();
  }
  void TearDown() override {
    if (!std::getenv("BRISQUELL_SDL_SMOKE")) return;
    AppTest::TearDown();
    UseDisplayBackend("headless");
    UseManualClock(true);
  }
  void OnDesktop() {
    ResetWindowManager();
    UseManualClock(false);
    ASSERT_TRUE(UseDisplayBackend("sdl")) << DisplayBackendError();
    RegisterStandardControlClasses();
    InitVcl();
    RecordMessages();
  }
  // Runs the message loop until done() or a few seconds passed.
  static bool PumpUntil(const std::function<bool()>& done, int ms = 4000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
      Application->ProcessMessages();
      if (done()) return true;
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    }
    return done();
  }
  static void Settle(int ms = 300) {
    PumpUntil([] { return false; }, ms);
  }
  // What the X server shows in a screen rectangle once it shows the expected picture, or
  // at the deadline what it shows then (the caller's checks then say what is missing).
  // Polled: a loaded machine takes longer, an idle one is not kept waiting.
  static TSurface* GrabWhen(const TRect& r, const std::function<bool(TSurface*)>& expected, int ms = 5000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
      TSurface* s = Grab(r);
      if (!s || expected(s) || std::chrono::steady_clock::now() >= end) return s;
      DestroySurface(s);
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  // What the X server shows in a screen rectangle.
  static TSurface* Grab(const TRect& r) {
    std::vector<uint32_t> pixels;
    if (!GrabXScreen(r.Left, r.Top, r.Width(), r.Height(), pixels)) return nullptr;
    TSurface* s = CreateSurface(r.Width(), r.Height());
    for (int y = 0; y < r.Height(); ++y)
      for (int x = 0; x < r.Width(); ++x)
        s->Row(y)[x] = pixels[static_cast<size_t>(y) * static_cast<size_t>(r.Width()) + static_cast<size_t>(x)];
    return s;
  }
  // The screen point of a control's client point.
  static TPoint OnScreen(TControl* c, int x, int y) { return c->ClientToScreen(TPoint(x, y)); }
  static TPoint CentreOnScreen(TControl* c) { return OnScreen(c, c->Width() / 2, c->Height() / 2); }
  // A click of the X server's pointer at a screen point, as a user's hand makes it.
  static void ClickAt(const TPoint& p, int button = 1) {
    ASSERT_TRUE(XPointerTo(p.X, p.Y));
    Settle(60);
    XButton(button, true);
    Settle(60);
    XButton(button, false);
    Settle(60);
  }
  static void PressKey(const char* keysym) {
    ASSERT_TRUE(XKey(keysym, true));
    XKey(keysym, false);
    Settle(60);
  }
  // The main window shown on the screen.
  static void WaitShown() {
    ASSERT_TRUE(PumpUntil([] { return frm_main && SdlBackend().PresentCount(frm_main->Handle()) > 0; }));
    Settle();
  }
};

}  // namespace apptest
