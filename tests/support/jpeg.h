// JPEG images written by the JPEG coder itself, in the forms pictures arrive in.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace testsupport {

// Ink amounts, 0 (none) to 255 (full).
struct TCmyk {
  uint8_t c, m, y, k;
};

// A four-colour JPEG image of w x h, the ink of each pixel from Ink, at the best quality.
// AdobeInverted writes it as print and photo tools do: an Adobe marker and the values
// inverted (255 for no ink); otherwise the values plain, without the marker.
std::vector<uint8_t> CmykJpeg(int w, int h, const std::function<TCmyk(int x, int y)>& Ink, bool AdobeInverted);

// A w x h grey picture whose rows all decode, with a table segment of a bogus index
// before its end: the coder fails only when it finishes.
std::vector<uint8_t> JpegFailingAfterItsRows(int w, int h);
// The same picture without the bogus segment.
std::vector<uint8_t> JpegOfGreySteps(int w, int h);

// How many decoders the JPEG coder has started in this process: each decode of an image
// starts one.
int JpegDecodersStarted();

}  // namespace testsupport
