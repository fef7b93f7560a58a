// The demo window: a few shapes and Chinese and Latin text, painted through the window
// manager and GDI, for looking at a display back end (and for the tests that check one).
#pragma once

#include "platform/win/winuser.h"

// Where the red block is painted (client coordinates), and its colour.
constexpr RECT kDemoRedBlock{20, 20, 120, 80};
constexpr COLORREF kDemoRed = RGB(200, 0, 0);
constexpr int kDemoClientWidth = 400, kDemoClientHeight = 260;

// A visible, captioned demo window whose client area is kDemoClientWidth x
// kDemoClientHeight with its corner at (x, y) on the screen; WM_DESTROY ends the message
// loop when quitOnDestroy.
HWND CreateDemoWindow(int x, int y, bool quitOnDestroy);
