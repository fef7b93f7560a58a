// The contact book on a real X server through the desktop back end (run under Xvfb by
// CTest with BRISQUELL_SDL_SMOKE set, with or without a window manager): the same
// process moves from the headless back end to the desktop one, with the real clock.
#pragma once

#include "app_fixture.h"
#include "tests/support/x11/xgrab.h"

#include "platform/gdi/gdi.h"
#include "platform/host/sdl.h"
#include "platform/vcl/dialogs.h"
#include "tests/support/build_kind.h"

#include <chrono>
#include <cstdlib>
#include <deque>
#include <functional>

namespace apptest {

class XvfbTest : public AppTest {
 protected:
  void SetUp() override {
    if (!std::getenv("BRISQUELL_SDL_SMOKE")) GTEST_SKIP() << "runs under Xvfb (BRISQUELL_SDL_SMOKE)";
    AppTest::SetUp();
    DoneVcl();
    OnDesktop();
    if (HasFatalFailure()) return;
    // CTest runs some of these under a window manager (BRISQUELL_WM) too.
    if (std::getenv("BRISQUELL_WM")) {
      ASSERT_TRUE(XWindowManagerRunning(10000)) << "the window manager did not come up";
    } else {
      ASSERT_FALSE(XWindowManagerRunning()) << "a window manager runs where none should";
    }
  }
  // A fresh process on the desktop, the program directory kept.
  void RestartOnDesktop() {
    EndProcess();
    OnDesktop();
    messages.clear();
  }
  void TearDown() override {
    if (!std::getenv("BRISQUELL_SDL_SMOKE")) return;
    StopSteps();
    AppTest::TearDown();
    UseDisplayBackend("headless");
    UseManualClock(true);
  }
  void OnDesktop() {
    ResetWindowManager();
    UseManualClock(false);
    // As the program starts it: the desktop's start goes on beside the framework's (in a
    // process's first test; the back end starts once).
    ASSERT_TRUE(UseDisplayBackend("sdl", [](const std::string&) {})) << DisplayBackendError();
    RegisterStandardControlClasses();
    InitVcl();
    RecordMessages();
  }
  // Runs the message loop until done() or a few seconds passed.
  static bool PumpUntil(const std::function<bool()>& done, int ms = 4000) { return testsupport::PumpUntil(done, ms); }
  static void Settle(int ms = 300) {
    PumpUntil([] { return false; }, ms);
  }
  // What the X server shows in a screen rectangle once it shows the expected picture, or
  // at the deadline what it shows then (the caller's checks then say what is missing).
  // Polled: a loaded machine takes longer, an idle one is not kept waiting.
  static TSurface* GrabWhen(const TRect& r, const std::function<bool(TSurface*)>& expected, int ms = 5000) {
    TSurface* s = nullptr;
    PumpUntil(
        [&] {
          if (s) DestroySurface(s);
          s = Grab(r);
          return !s || expected(s);
        },
        ms);
    return s;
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
  // Message boxes as the user meets them, on the screen; their texts recorded still.
  void RealMessageBoxes() {
    SetMessageBoxHandler([this](const AnsiString& text, const AnsiString& caption, UINT flags) {
      messages.push_back(text);
      return StandardMessageBox(text, caption, flags);
    });
  }
  // The message box on the screen, or null.
  static TCustomForm* ShownBox() {
    TCustomForm* f = Screen->ActiveCustomForm();
    return f && f->FindComponent("Message") && ShownOnDesktop(f) ? f : nullptr;
  }
  // Where the desktop window of a captioned form belongs: at its client area where a window
  // manager draws the frame, at the window's corner where none does and ours shows.
  static TPoint DesktopOrigin(TCustomForm* f) {
    return std::getenv("BRISQUELL_WM") ? f->ClientToScreen(TPoint(0, 0)) : f->BoundsRect().TopLeft();
  }
  // Shown, and where the desktop has placed it (a window manager may still be moving it).
  static bool ShownOnDesktop(TCustomForm* f) {
    if (!f || !f->Visible() || SdlBackend().PresentCount(f->Handle()) == 0) return false;
    int x = 0, y = 0;
    SDL_GetWindowPosition(SdlBackend().SdlWindow(f->Handle()), &x, &y);
    return TPoint(x, y) == DesktopOrigin(f);
  }
  // Whether the X server sends the keys to the form's window (a window manager gives a
  // window shown the keyboard a little after it is on the screen).
  // The X server sends it the keys and the program has taken that in: a key typed before
  // the program had read its focus event was lost on a loaded machine with a window manager.
  static bool HasKeyboard(TCustomForm* f) {
    SDL_Window* w = f ? SdlBackend().SdlWindow(f->Handle()) : nullptr;
    return w && XFocusWindow() == XWindowOf(w) && SDL_GetKeyboardFocus() == w;
  }
  // Steps for whatever message loop runs (a modal dialog's too), driven by a timer: each
  // waits for its condition to hold a little while, then acts at once (keys and clicks go to the X server and
  // come back as events).
  struct TStep {
    std::function<bool()> When;
    std::function<void()> Do;
  };
  static std::deque<TStep>& Steps() {
    static std::deque<TStep> steps;
    return steps;
  }
  static UINT_PTR& StepTimer() {
    static UINT_PTR timer = 0;
    return timer;
  }
  // Steps still waiting after a few seconds are dropped and every modal window cancelled,
  // so that the test goes on to say what did not happen.
  static std::chrono::steady_clock::time_point& StepsDeadline() {
    static std::chrono::steady_clock::time_point deadline;
    return deadline;
  }
  static void RunSteps(std::vector<TStep> steps, int ms = 15000) {
    Steps().assign(steps.begin(), steps.end());
    StepsDeadline() = std::chrono::steady_clock::now() + std::chrono::milliseconds(testsupport::Patience(ms));
    if (!StepTimer())
      StepTimer() = SetTimer(nullptr, 0, 15, [](HWND, UINT, UINT_PTR, DWORD) {
        if (std::chrono::steady_clock::now() > StepsDeadline()) {
          if (!Steps().empty()) ADD_FAILURE() << Steps().size() << " steps did not come to pass";
          Steps().clear();
          for (int i = 0; i < Screen->CustomFormCount(); ++i)
            if (Screen->CustomForms(i)->FormState().Contains(fsModal)) {
              ADD_FAILURE() << "a modal window stayed open: " << AnsiToUtf8(Screen->CustomForms(i)->Caption());
              Screen->CustomForms(i)->SetModalResult(mrCancel);
            }
          return;
        }
        // A condition holds on three ticks in a row: a window manager may still be
        // placing the window that was just shown.
        static int held = 0;
        if (Steps().empty() || !Steps().front().When()) {
          held = 0;
          return;
        }
        if (++held < 3) return;
        held = 0;
        TStep step = Steps().front();
        Steps().pop_front();
        step.Do();
      });
  }
  static void StopSteps() {
    if (StepTimer()) KillTimer(nullptr, StepTimer());
    StepTimer() = 0;
    Steps().clear();
  }
  // A key pressed and released, not waiting for it to arrive.
  static void Tap(const char* keysym) {
    XKey(keysym, true);
    XKey(keysym, false);
  }
  static void TapWith(const char* modifier, const char* keysym) {
    XKey(modifier, true);
    Tap(keysym);
    XKey(modifier, false);
  }
  // A click of the pointer on a control, not waiting for it to arrive.
  static void Press(TControl* c) {
    XPointerTo(CentreOnScreen(c).X, CentreOnScreen(c).Y);
    XButton(1, true);
    XButton(1, false);
  }

  // The main window shown on the screen.
  static void WaitShown() {
    ASSERT_TRUE(PumpUntil([] { return frm_main && SdlBackend().PresentCount(frm_main->Handle()) > 0; }));
    Settle();
  }
};

}  // namespace apptest
