// Pixels as a window's top-level surface holds them.
#pragma once

#include "platform/win/winuser.h"

namespace testsupport {

// The colour drawn at (x, y) of a window, whatever clips the window's DCs; window = true
// takes (x, y) in window coordinates rather than client coordinates.
COLORREF WindowPixel(HWND w, int x, int y, bool window = false);

// Brightness 0 to 2550 (red 3, green 6, blue 1 tenths).
constexpr int Luma(COLORREF c) { return GetRValue(c) * 3 + GetGValue(c) * 6 + GetBValue(c); }

}  // namespace testsupport
