/*
 * Paints the visible top-level windows into one memory surface and saves that, or one window's
 * part of it, as PNG. ScreenPixel and SaveScreenPng each compose afresh through ComposeScreen,
 * which reuses screen_ and overwrites what an earlier call returned. Apart from the drawing,
 * WaitForEvents and Wake share the flag woken_ under mutex_, so one thread can end another's wait.
 */
#include "platform/host/headless.h"

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

// Mixes each channel by alpha, adding 127 so that the division rounds to nearest: source 200 over
// 100 at alpha 128 gives (25600 + 12700 + 127) / 255 = 150. The result is opaque whatever the
// inputs' top bytes hold.
uint32_t Blend(uint32_t src, uint32_t dst, int alpha) {
  auto ch = [&](int shift) {
    int s = (src >> shift) & 0xFF, d = (dst >> shift) & 0xFF;
    return static_cast<uint32_t>((s * alpha + d * (255 - alpha) + 127) / 255) << shift;
  };
  return 0xFF000000u | ch(16) | ch(8) | ch(0);
}

}  // namespace

THeadlessBackend::THeadlessBackend() = default;

THeadlessBackend::~THeadlessBackend() {
  if (screen_) DestroySurface(screen_);
}

void THeadlessBackend::WaitForEvents(DWORD timeoutMs) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (timeoutMs == INFINITE) cond_.wait(lock, [this] { return woken_; });
  else cond_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return woken_; });
  // Uses up the wake while the lock is still held. A Wake that came before the wait ends it at
  // once, and several before it count as one.
  woken_ = false;
}

void THeadlessBackend::Wake() {
  std::lock_guard<std::mutex> lock(mutex_);
  woken_ = true;
  cond_.notify_all();
}

const TSurface* THeadlessBackend::ComposeScreen() {
  int vx = GetSystemMetrics(SM_XVIRTUALSCREEN), vy = GetSystemMetrics(SM_YVIRTUALSCREEN);
  int vw = GetSystemMetrics(SM_CXVIRTUALSCREEN), vh = GetSystemMetrics(SM_CYVIRTUALSCREEN);
  if (!screen_) screen_ = CreateSurface(vw, vh);
  else if (screen_->width != vw || screen_->height != vh) ResizeSurface(screen_, vw, vh);
  ClearSurface(screen_, PixelOfColor(GetSysColor(COLOR_DESKTOP)));
  std::vector<HWND> order;
  for (HWND h = GetTopWindow(nullptr); h; h = GetWindow(h, GW_HWNDNEXT)) order.push_back(h);
  // GetTopWindow starts at the front, so the list is walked backwards: windows nearer the front
  // paint over those behind.
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    HWND h = *it;
    if (!IsWindowVisible(h) || IsIconic(h)) continue;
    TSurface* ws = GetWindowSurface(h);
    if (!ws) continue;
    RECT wr;
    GetWindowRect(h, &wr);
    std::vector<RECT> parts;
    HRGN rgn = CreateRectRgn(0, 0, 0, 0);
    if (GetWindowRgn(h, rgn) != ERROR) parts = GetRegionRects(rgn);
    else parts.push_back(RECT(0, 0, wr.Width(), wr.Height()));
    DeleteObject(rgn);
    COLORREF key = 0;
    BYTE alpha = 255;
    DWORD flags = 0;
    if (GetWindowLongA(h, GWL_EXSTYLE) & WS_EX_LAYERED) GetLayeredWindowAttributes(h, &key, &alpha, &flags);
    const uint32_t keyRgb = PixelOfColor(key) & 0xFFFFFF;
    for (const RECT& p0 : parts) {
      RECT p = p0;
      // Region parts are in window coordinates and may reach past the window or its surface;
      // clipping here keeps Row(y) and src[x] in range.
      p.Left = std::max(p.Left, 0);
      p.Top = std::max(p.Top, 0);
      p.Right = std::min({p.Right, ws->width, wr.Width()});
      p.Bottom = std::min({p.Bottom, ws->height, wr.Height()});
      for (int y = p.Top; y < p.Bottom; ++y) {
        int sy = wr.Top + y - vy;
        if (sy < 0 || sy >= vh) continue;
        const uint32_t* src = ws->Row(y);
        uint32_t* dst = screen_->Row(sy);
        for (int x = p.Left; x < p.Right; ++x) {
          // The virtual screen may start below zero: with vx = -1920, column 5 of a window at
          // -1900 lands at 25.
          int sx = wr.Left + x - vx;
          if (sx < 0 || sx >= vw) continue;
          uint32_t px = src[x];
          // Keyed pixels are dropped before blending, so what lies behind them stays untouched.
          if ((flags & LWA_COLORKEY) && (px & 0xFFFFFF) == keyRgb) continue;
          dst[sx] = (flags & LWA_ALPHA) ? Blend(px, dst[sx], alpha) : (0xFF000000u | px);
        }
      }
    }
  }
  return screen_;
}

uint32_t THeadlessBackend::ScreenPixel(int x, int y) {
  const TSurface* s = ComposeScreen();
  x -= GetSystemMetrics(SM_XVIRTUALSCREEN);
  y -= GetSystemMetrics(SM_YVIRTUALSCREEN);
  if (x < 0 || y < 0 || x >= s->width || y >= s->height) return 0;
  return s->Row(y)[x];
}

bool THeadlessBackend::SaveScreenPng(const std::string& path) { return SaveSurfacePng(ComposeScreen(), path); }

bool THeadlessBackend::SaveWindowPng(HWND hwnd, const std::string& path) {
  if (!IsWindow(hwnd)) return false;
  HWND top = GetAncestor(hwnd, GA_ROOT);
  TSurface* s = GetWindowSurface(top);
  if (!s) return false;
  RECT tr, wr;
  GetWindowRect(top, &tr);
  GetWindowRect(hwnd, &wr);
  // From screen to surface coordinates: a child at 130 in a top-level window at 100 starts at
  // column 30.
  OffsetRect(wr, -tr.Left, -tr.Top);
  RECT all(0, 0, s->width, s->height);
  RECT r;
  if (!IntersectRect(r, wr, all)) return false;
  TSurface* part = CreateSurface(r.Width(), r.Height());
  for (int y = 0; y < r.Height(); ++y) std::copy(s->Row(r.Top + y) + r.Left, s->Row(r.Top + y) + r.Right, part->Row(y));
  bool ok = SaveSurfacePng(part, path);
  DestroySurface(part);
  return ok;
}

THeadlessBackend& HeadlessBackend() {
  static THeadlessBackend backend;
  return backend;
}
