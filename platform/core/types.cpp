#include "platform/core/types.h"

#include <algorithm>

bool IntersectRect(TRect& dst, const TRect& a, const TRect& b) {
  TRect r(std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right), std::min(a.Bottom, b.Bottom));
  if (IsRectEmpty(r)) {
    dst = TRect();
    return false;
  }
  dst = r;
  return true;
}

bool UnionRect(TRect& dst, const TRect& a, const TRect& b) {
  if (IsRectEmpty(a)) dst = b;
  else if (IsRectEmpty(b)) dst = a;
  else
    dst = TRect(std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right),
                std::max(a.Bottom, b.Bottom));
  if (IsRectEmpty(dst)) {
    dst = TRect();
    return false;
  }
  return true;
}

void OffsetRect(TRect& r, int dx, int dy) {
  r.Left += dx;
  r.Right += dx;
  r.Top += dy;
  r.Bottom += dy;
}

namespace {

void ShrinkSpan(int& Low, int& High, int64_t By) {
  if (2 * By < static_cast<int64_t>(High) - Low) {
    Low += static_cast<int>(By);
    High -= static_cast<int>(By);
    return;
  }
  Low = High = static_cast<int>((static_cast<int64_t>(Low) + High) / 2);
}

}  // namespace

void ShrinkRect(TRect& r, int64_t Width) {
  if (Width <= 0) return;
  ShrinkSpan(r.Left, r.Right, Width);
  ShrinkSpan(r.Top, r.Bottom, Width);
}

void InflateRect(TRect& r, int dx, int dy) {
  r.Left -= dx;
  r.Right += dx;
  r.Top -= dy;
  r.Bottom += dy;
}

bool EqualRect(const TRect& a, const TRect& b) { return a == b; }
