// "MDICLIENT": the client window of an MDI frame, the parent of its MDI child windows,
// in the application workspace colour. The active child is the front one; activating a
// child brings it to the front.
#include "platform/winctrls/ctlcommon.h"

namespace winctrls {

namespace {

// The front child that is shown, or none.
HWND FrontChild(HWND client) {
  for (HWND c = GetWindow(client, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
    if (IsWindowVisible(c)) return c;
  return nullptr;
}

}  // namespace

LRESULT MdiClientWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_ERASEBKGND: {
      RECT r;
      GetClientRect(hwnd, &r);
      HBRUSH b = GetSysColorBrush(COLOR_APPWORKSPACE);
      FillRect(reinterpret_cast<HDC>(wParam), &r, b);
      return 1;
    }
    case WM_MDIGETACTIVE:
      if (lParam) *reinterpret_cast<BOOL*>(lParam) = FALSE;
      return reinterpret_cast<LRESULT>(FrontChild(hwnd));
    case WM_MDIACTIVATE: {
      auto child = reinterpret_cast<HWND>(wParam);
      if (child && GetParent(child) == hwnd)
        SetWindowPos(child, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
      return 0;
    }
    case WM_MDINEXT: {
      // The front child goes to the back; the next one comes forward.
      HWND front = FrontChild(hwnd);
      if (front) SetWindowPos(front, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
      return 0;
    }
  }
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

}  // namespace winctrls
