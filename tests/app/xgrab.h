// The X server's screen, read without the platform's headers (Xlib's names clash with
// them).
#pragma once

#include <cstdint>
#include <vector>

// 0xAARRGGBB pixels of a screen rectangle, row by row; false without an X display.
bool GrabXScreen(int x, int y, int w, int h, std::vector<uint32_t>& pixels);
