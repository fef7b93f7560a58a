// Activation, keyboard focus and mouse capture, with the message order callers rely on:
// WM_NCACTIVATE and WM_ACTIVATE(WA_INACTIVE) to the old window, WM_ACTIVATEAPP on the
// application's first activation, WM_NCACTIVATE and WM_ACTIVATE to the new one; then
// WM_KILLFOCUS (wParam = new focus) before WM_SETFOCUS (wParam = old focus).
#include "platform/win/internal.h"

namespace wm {

namespace {

// Copies the handles before sending, because a WM_ACTIVATEAPP handler can create or destroy
// top-level windows and so change the children list; a window gone by its turn is skipped.
void BroadcastActivateApp(bool active) {
  std::vector<HWND> list;
  for (TWnd* c : S().desktop->children) list.push_back(c->hwnd);
  for (HWND h : list)
    if (TWnd* w = Wnd(h)) Send(w, WM_ACTIVATEAPP, active ? TRUE : FALSE, active ? 0 : 1);
}

}  // namespace

void ActivateWindow(TWnd* w, WORD how) {
  TState& s = S();
  TDepthGuard guard;
  if (w && (!IsTopLevel(w) || w->messageOnly)) w = TopLevelOf(w);
  TWnd* old = Wnd(s.active);
  if (old == w) return;
  HWND target = H(w);
  if (w) {
    SetWindowPosInternal(w, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    if (!(w = Wnd(target))) return;
  }
  HWND oldH = H(old);
  if (g_trace) [[unlikely]]
    TraceChange("activate", oldH, target);
  s.active = target;
  if (old) {
    Send(old, WM_NCACTIVATE, FALSE, 0);
    if ((old = Wnd(oldH)))
      Send(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, (old->style & WS_MINIMIZE) ? 1 : 0),
           reinterpret_cast<LPARAM>(target));
  }
  // No target means the application itself goes inactive: the focus is dropped first, then the
  // windows hear WM_ACTIVATEAPP with FALSE.
  if (!target) {
    if (s.focus) SetFocusInternal(nullptr);
    if (s.appActive) {
      s.appActive = false;
      BroadcastActivateApp(false);
    }
    Backend().WindowActivated(nullptr);
    return;
  }
  if (s.active != target) return;
  if (!s.appActive) {
    s.appActive = true;
    BroadcastActivateApp(true);
    if (s.active != target) return;
  }
  if (!(w = Wnd(target))) return;
  Send(w, WM_NCACTIVATE, TRUE, 0);
  if (!(w = Wnd(target)) || s.active != target) return;
  Send(w, WM_ACTIVATE, MAKEWPARAM(how, (w->style & WS_MINIMIZE) ? 1 : 0), reinterpret_cast<LPARAM>(oldH));
  if (!(w = Wnd(target)) || s.active != target) return;
  // the focus lives in the active window or nowhere
  TWnd* f = Wnd(s.focus);
  // Without this a child of the previously active window would go on receiving the keys.
  if (f && TopLevelOf(f) != w) SetFocusInternal(nullptr);
  Backend().WindowActivated(target);
}

void SetFocusInternal(HWND hwnd) {
  TState& s = S();
  TDepthGuard guard;
  if (s.focus == hwnd) return;
  if (hwnd) {
    TWnd* w = Wnd(hwnd);
    if (!w) return;
    TWnd* top = TopLevelOf(w);
    if (!top->messageOnly && s.active != top->hwnd) {
      // A WM_ACTIVATE handler may set the focus itself, so the call ends here if the focus has
      // already arrived or the window is gone.
      ActivateWindow(top, WA_ACTIVE);
      if (!Wnd(hwnd) || s.focus == hwnd) return;
    }
  }
  // Runs while s.focus is still the old window, so WM_IME_ENDCOMPOSITION reaches the composing
  // window before WM_KILLFOCUS does. Its handler may move the focus, hence the second comparison.
  ImeFocusChanging(hwnd);
  if (s.focus == hwnd) return;
  HWND old = s.focus;
  if (g_trace) [[unlikely]]
    TraceChange("focus", Wnd(old) ? old : nullptr, hwnd);
  s.focus = hwnd;
  if (TWnd* o = Wnd(old)) Send(o, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
  // A WM_KILLFOCUS handler that moved the focus has had the messages for that move sent already,
  // so this call sends no WM_SETFOCUS.
  if (s.focus != hwnd) return;
  if (TWnd* w = Wnd(hwnd)) Send(w, WM_SETFOCUS, reinterpret_cast<WPARAM>(Wnd(old) ? old : nullptr), 0);
  ImePlaceMayHaveChanged();
}

}  // namespace wm

using namespace wm;

HWND SetFocus(HWND hwnd) {
  TState& s = S();
  HWND old = s.focus;
  if (hwnd && !Wnd(hwnd)) {
    SetError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  SetFocusInternal(hwnd);
  return Wnd(old) ? old : nullptr;
}

HWND GetFocus() { return Wnd(S().focus) ? S().focus : nullptr; }

HWND SetActiveWindow(HWND hwnd) {
  TState& s = S();
  HWND old = Wnd(s.active) ? s.active : nullptr;
  // Null is a valid argument here and deactivates the current window.
  TWnd* w = hwnd ? TopLevelOf(Wnd(hwnd)) : nullptr;
  // A child-style window at the top never becomes the active window.
  if (hwnd && (!w || (w->style & (WS_DISABLED | WS_CHILD)))) return nullptr;
  ActivateWindow(w, WA_ACTIVE);
  return old;
}

HWND GetActiveWindow() { return Wnd(S().active) ? S().active : nullptr; }

BOOL SetForegroundWindow(HWND hwnd) {
  TWnd* w = TopLevelOf(Wnd(hwnd));
  if (!w) return FALSE;
  ActivateWindow(w, WA_ACTIVE);
  return TRUE;
}

HWND GetForegroundWindow() { return GetActiveWindow(); }

HWND SetCapture(HWND hwnd) {
  TState& s = S();
  HWND old = Wnd(s.capture) ? s.capture : nullptr;
  // Null or a dead handle leaves the capture as it is; letting go takes ReleaseCapture.
  if (!Wnd(hwnd) || old == hwnd) return old;
  TDepthGuard guard;
  if (g_trace) [[unlikely]]
    TraceChange("capture", old, hwnd);
  s.capture = hwnd;
  Backend().CaptureChanged(hwnd);
  if (TWnd* o = Wnd(old)) Send(o, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hwnd));
  return old;
}

BOOL ReleaseCapture() {
  TState& s = S();
  HWND old = s.capture;
  if (!old) return TRUE;
  TDepthGuard guard;
  if (g_trace) [[unlikely]]
    TraceChange("capture", Wnd(old) ? old : nullptr, nullptr);
  // Cleared before the message, so a WM_CAPTURECHANGED handler that calls ReleaseCapture again
  // returns at once.
  s.capture = nullptr;
  Backend().CaptureChanged(nullptr);
  if (TWnd* o = Wnd(old)) Send(o, WM_CAPTURECHANGED, 0, 0);
  return TRUE;
}

HWND GetCapture() { return Wnd(S().capture) ? S().capture : nullptr; }

void InjectAppDeactivated() { ActivateWindow(nullptr, WA_INACTIVE); }

void InjectActivate(HWND hwnd) {
  TWnd* w = TopLevelOf(Wnd(hwnd));
  if (w && !(w->style & WS_DISABLED)) ActivateWindow(w, WA_ACTIVE);
}
