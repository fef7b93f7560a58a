/*
 * Starts and stops the framework on the headless back end and turns user gestures into injected
 * input. Key, KeyWith, Type and Click only queue their events, while MoveTo, Press, Release and
 * Drag also pump them through Application. Wait and Drag advance the manual clock, whereas
 * PumpUntil measures its limit on the steady clock.
 */
#include "tests/support/gui/headless.h"

#include "platform/core/encoding.h"
#include "platform/host/host.h"
#include "platform/vcl/forms.h"
#include "platform/win/clock.h"
#include "platform/win/input.h"
#include "platform/winctrls/winctrls.h"
#include "tests/support/build_kind.h"

#include <algorithm>
#include <chrono>
#include <deque>
#include <memory>

namespace testsupport {

bool StartHeadlessFramework() {
  // The back end is chosen first, so a failure returns before the clock, the window manager or the
  // framework is touched.
  if (!UseDisplayBackend("headless")) return false;
  UseManualClock(true);
  ResetWindowManager();
  RegisterStandardControlClasses();
  InitVcl();
  return true;
}

void StopFramework() {
  SetIdleHandler(nullptr);
  SetMessageBoxHandler(nullptr);
  DoneVcl();
}

void EndHeadlessFramework() {
  StopFramework();
  ResetWindowManager();
}

void THeadlessTest::Script(std::vector<std::function<void()>> steps) {
  auto queue = std::make_shared<std::deque<std::function<void()>>>(steps.begin(), steps.end());
  SetIdleHandler([queue]() {
    if (queue->empty()) return false;
    // The step leaves the queue before it runs, because a step may enter a message loop of its
    // own, which calls this handler again and must get the next step.
    auto step = queue->front();
    queue->pop_front();
    step();
    return true;
  });
}

bool PumpUntil(const std::function<bool()>& done, int ms) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(Patience(ms));
  for (;;) {
    Application->ProcessMessages();
    // done() is tested before the time left, so it is tried at least once even when ms is 0.
    if (done()) return true;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    // Wakes with the next message; the bound only lets done() look again at what the
    // X server did meanwhile (its pixels send no message).
    MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(std::min<int64_t>(left.count(), 20)), QS_ALLINPUT);
  }
}

void THeadlessTest::Pump() { Application->ProcessMessages(); }

void THeadlessTest::Key(int vk) {
  InjectKey(vk, true);
  InjectKey(vk, false);
}

void THeadlessTest::KeyWith(int modifier, int vk) {
  InjectKey(modifier, true);
  Key(vk);
  InjectKey(modifier, false);
}

void THeadlessTest::Type(const char8_t* utf8) { InjectText(Utf8ToWide(reinterpret_cast<const char*>(utf8))); }

void THeadlessTest::MoveTo(TPoint p) {
  InjectMouseMove(p.X, p.Y);
  Pump();
}

void THeadlessTest::Press(int button) {
  InjectMouseButton(button, true);
  Pump();
}

void THeadlessTest::Release(int button) {
  InjectMouseButton(button, false);
  Pump();
}

void THeadlessTest::Wait(DWORD ms) {
  AdvanceClock(ms);
  Pump();
}

void THeadlessTest::Click(TPoint p, int button) {
  InjectMouseMove(p.X, p.Y);
  InjectMouseButton(button, true);
  InjectMouseButton(button, false);
}

void THeadlessTest::Drag(TPoint From, TPoint To, int Steps) {
  AdvanceClock(1000);
  InjectMouseMove(From.X, From.Y);
  InjectMouseButton(VK_LBUTTON, true);
  Pump();
  for (int i = 1; i <= Steps; ++i) {
    // Multiplying before dividing spreads the rounding and lands the last step exactly on To: from
    // 0 to 10 in 4 steps gives 2, 5, 7, 10. With Steps at 0 the loop is skipped and the button is
    // released at From.
    InjectMouseMove(From.X + (To.X - From.X) * i / Steps, From.Y + (To.Y - From.Y) * i / Steps);
    Pump();
  }
  InjectMouseButton(VK_LBUTTON, false);
  Pump();
}

TPoint THeadlessTest::CentreOf(TControl* c) { return c->ClientToScreen(TPoint(c->Width() / 2, c->Height() / 2)); }

RECT THeadlessTest::ListRectOf(TWinControl* combo) {
  COMBOBOXINFO info{};
  info.cbSize = sizeof info;
  RECT list{};
  if (GetComboBoxInfo(combo->Handle(), &info) && info.hwndList) GetWindowRect(info.hwndList, &list);
  return list;
}

TForm* THeadlessTest::NewForm(int x, int y, int w, int h) {
  TForm* f = new TForm(Application);
  f->SetBounds(x, y, w, h);
  return f;
}

void THeadlessTest::ShowActive(TForm* f) {
  f->Show();
  SetActiveWindow(f->Handle());
  Pump();
}

}  // namespace testsupport
