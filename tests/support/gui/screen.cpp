/*
 * Reads the headless back end's composed screen as colours and polls it until a test's condition
 * holds. TScreenShot maps screen coordinates to surface rows and columns in At, which its pixel
 * tests go through, and ShotWhen takes a new shot after each round of messages.
 */
#include "tests/support/gui/screen.h"

#include "platform/host/headless.h"
#include "platform/vcl/forms.h"
#include "platform/win/winuser.h"
#include "tests/support/build_kind.h"

#include <chrono>

namespace testsupport {

TScreenShot::TScreenShot()
    : s_(HeadlessBackend().ComposeScreen()),
      vx_(GetSystemMetrics(SM_XVIRTUALSCREEN)),
      vy_(GetSystemMetrics(SM_YVIRTUALSCREEN)) {}

// With a virtual screen that starts at x = -100, x = -100 reads column 0. The point must lie on
// the virtual screen, as no range is checked here.
TColor TScreenShot::At(int x, int y) const { return static_cast<TColor>(ColorOfPixel(s_->Row(y - vy_)[x - vx_])); }

int TScreenShot::Luma(int x, int y) const {
  const TColor c = At(x, y);
  return ((c & 0xFF) * 3 + ((c >> 8) & 0xFF) * 6 + ((c >> 16) & 0xFF)) / 10;
}

std::vector<TColor> TScreenShot::Pixels(const TRect& r) const {
  std::vector<TColor> out;
  // An inverted rectangle counts as 0 here; a negative size would turn into a huge size_t.
  out.reserve(static_cast<size_t>(std::max(0, r.Width())) * static_cast<size_t>(std::max(0, r.Height())));
  for (int y = r.Top; y < r.Bottom; ++y)
    for (int x = r.Left; x < r.Right; ++x) out.push_back(At(x, y));
  return out;
}

int TScreenShot::DarkCount(const TRect& r, int below) const {
  int n = 0;
  for (int y = r.Top; y < r.Bottom; ++y)
    for (int x = r.Left; x < r.Right; ++x) {
      const TColor c = At(x, y);
      // Compares the channel sum with three times the limit, so for 0x60 the sum must be under
      // 288.
      n += (c & 0xFF) + ((c >> 8) & 0xFF) + ((c >> 16) & 0xFF) < 3 * below;
    }
  return n;
}

TRect ScreenRect(TControl* c) {
  if (auto* w = dynamic_cast<TWinControl*>(c); w && w->HandleAllocated()) {
    RECT r;
    GetWindowRect(w->Handle(), &r);
    return r;
  }
  const TPoint o = c->ClientToScreen(TPoint(0, 0));
  return TRect(o.X, o.Y, o.X + c->Width(), o.Y + c->Height());
}

TScreenShot ShotWhen(const std::function<bool(const TScreenShot&)>& Ready) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(Patience(2000));
  for (;;) {
    Application->ProcessMessages();
    TScreenShot shot;
    // On timeout the shot returned may have failed Ready, so the caller must check it again.
    if (Ready(shot) || std::chrono::steady_clock::now() > deadline) return shot;
  }
}

}  // namespace testsupport
