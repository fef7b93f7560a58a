// Areas of the X screen watched from a thread and a connection of their own while the
// program's thread is busy, as a user's eye watches them. Reached without the platform's
// headers (Xlib's names clash with them).
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

// A rectangle of the X screen.
struct TXRect {
  int x = 0, y = 0, w = 0, h = 0;
};

// 0xAARRGGBB pixels of a screen rectangle, row by row, read on a connection (an Xlib
// display) of the caller's; false when the server gives none.
bool GrabXArea(void* Display, const TXRect& Area, std::vector<uint32_t>& Pixels);

// Each picture of an area that differs from the one before, with the time it was first
// seen; the areas are looked at every few milliseconds.
class TXScreenWatch {
 public:
  struct TSeen {
    std::chrono::steady_clock::time_point At;
    std::vector<uint32_t> Pixels;
  };
  explicit TXScreenWatch(const std::vector<TXRect>& Areas, int EveryMs = 3);
  ~TXScreenWatch();
  TXScreenWatch(const TXScreenWatch&) = delete;
  TXScreenWatch& operator=(const TXScreenWatch&) = delete;
  // Ends the watch (it ends with the object too); Seen then holds what it saw.
  void Stop();
  // The pictures of the area (by its place in Areas), the first as the watch began.
  const std::vector<TSeen>& Seen(size_t Area) const { return seen_[Area]; }
  // The processor time the watching took (its thread's), once it has ended.
  double CpuSeconds() const { return cpu_; }

 private:
  void Run();

  void* display_ = nullptr;
  std::vector<TXRect> areas_;
  int everyMs_;
  std::vector<std::vector<TSeen>> seen_;
  std::atomic<bool> stop_ = false;
  double cpu_ = 0;
  std::thread thread_;
};
