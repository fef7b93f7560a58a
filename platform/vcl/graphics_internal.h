// Helpers shared by the graphics sources and the image lists; not for callers.
#pragma once

#include "platform/vcl/graphics.h"

#include <cstdint>
#include <vector>

namespace graphics_detail {

// A bitmap of w x h pixels filled with fill (0xAARRGGBB): 32 bpp, or monochrome.
// Null when a side is 0.
HBITMAP MakeBitmap(int w, int h, bool mono, uint32_t fill = 0xFFFFFFFFu);
// A copy of a bitmap's pixels in a new bitmap of the same kind.
HBITMAP CopyBitmap(HBITMAP src);
bool IsMono(HBITMAP bmp);
// A BMP file or a bare DIB (as kept in a module's resources) as a bitmap; null when
// the bytes are no bitmap.
HBITMAP BitmapFromBytes(const uint8_t* data, size_t size);
// Draws the part (sx, sy, sw, sh) of image stretched into dest, leaving the pixels
// where mask (monochrome, white = transparent; may be null) is white. No DC needs to
// hold the source bitmaps.
void DrawMasked(HDC dc, const TRect& dest, HBITMAP image, HBITMAP mask, int sx, int sy, int sw, int sh);
// Reads Count bytes or raises EReadError.
std::vector<uint8_t> ReadBytes(TStream* Stream, int64_t Count);
void RegisterIdents();

}  // namespace graphics_detail
