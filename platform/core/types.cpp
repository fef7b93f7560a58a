/*
 * Computes on integer rectangles whose right and bottom edges lie outside them, so a right or
 * bottom edge not past its opposite means empty. Intersection and union turn every empty result
 * into the all-zero rectangle. Insets go from ShrinkRect through InsetSides to InsetSpan, which
 * handles one axis at a time and clamps there.
 */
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
  // An empty operand adds nothing, whatever its coordinates. The result is built whole before it
  // is assigned, so dst may be a or b itself.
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

// Low and High brought By nearer each other from the ends named; a By the span cannot
// take meets at the end that stays, or at the middle where both move.
void InsetSpan(int& Low, int& High, int64_t By, bool FromLow, bool FromHigh) {
  const int64_t total = (FromLow ? By : 0) + (FromHigh ? By : 0);
  // An inverted span counts as having no room. With Low 0, High 10 and By 6 from both ends, total
  // 12 exceeds 10 and both ends become 5.
  if (total <= std::max<int64_t>(static_cast<int64_t>(High) - Low, 0)) {
    if (FromLow) Low += static_cast<int>(By);
    if (FromHigh) High -= static_cast<int>(By);
  } else if (FromLow && FromHigh) {
    Low = High = static_cast<int>((static_cast<int64_t>(Low) + High) / 2);
  } else if (FromLow) {
    Low = High;
  } else {
    High = Low;
  }
}

}  // namespace

void InsetSides(TRect& r, int64_t Width, bool Left, bool Top, bool Right, bool Bottom) {
  InsetSpan(r.Left, r.Right, Width, Left, Right);
  InsetSpan(r.Top, r.Bottom, Width, Top, Bottom);
}

void ShrinkRect(TRect& r, int64_t Width) {
  if (Width > 0) InsetSides(r, Width, true, true, true, true);
}

void InflateRect(TRect& r, int dx, int dy) {
  r.Left -= dx;
  r.Right += dx;
  r.Top -= dy;
  r.Bottom += dy;
}

bool EqualRect(const TRect& a, const TRect& b) { return a == b; }
