/*
 * Copies rectangles of the X screen into pixel arrays and, on a background thread, keeps each
 * area's picture when it differs from the last one kept. The constructor opens the connection and
 * starts the loop; Stop ends and joins it. The pictures and the processor time are written by that
 * thread without a lock, so read them after Stop.
 */
#include "tools/xwatch/screenwatch.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <time.h>

bool GrabXArea(void* Display, const TXRect& Area, std::vector<uint32_t>& Pixels) {
  auto* d = static_cast<::Display*>(Display);
  XImage* img = XGetImage(d, DefaultRootWindow(d), Area.x, Area.y, static_cast<unsigned>(Area.w),
                          static_cast<unsigned>(Area.h), AllPlanes, ZPixmap);
  if (!img) return false;
  Pixels.resize(static_cast<size_t>(Area.w) * static_cast<size_t>(Area.h));
  for (int j = 0; j < Area.h; ++j)
    for (int i = 0; i < Area.w; ++i)
      Pixels[static_cast<size_t>(j) * static_cast<size_t>(Area.w) + static_cast<size_t>(i)] =
          0xFF000000u | static_cast<uint32_t>(XGetPixel(img, i, j) & 0xFFFFFF);
  XDestroyImage(img);
  return true;
}

TXScreenWatch::TXScreenWatch(const std::vector<TXRect>& Areas, int EveryMs)
    : display_(XOpenDisplay(nullptr)), areas_(Areas), everyMs_(EveryMs), seen_(Areas.size()) {
  // Without a display no thread starts, and the lists of pictures stay empty.
  if (display_) thread_ = std::thread([this] { Run(); });
}

TXScreenWatch::~TXScreenWatch() {
  // The thread uses the connection, so it must be joined before the display is closed.
  Stop();
  if (display_) XCloseDisplay(static_cast<Display*>(display_));
}

void TXScreenWatch::Stop() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
}

void TXScreenWatch::Run() {
  std::vector<uint32_t> pixels;
  while (!stop_) {
    for (size_t i = 0; i < areas_.size(); ++i) {
      if (!GrabXArea(display_, areas_[i], pixels)) continue;
      if (seen_[i].empty() || seen_[i].back().Pixels != pixels)
        seen_[i].push_back(TSeen{std::chrono::steady_clock::now(), pixels});
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(everyMs_));
  }
  timespec t{};
  // This clock counts only the calling thread, so it has to be read here, before the thread ends.
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  cpu_ = static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}
