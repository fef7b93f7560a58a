// The sizes a table around the fit boundary walks for n rows: a control made at room for
// 1, 2, 3, n - 1, n and n + 1 rows (cold), then one sized from room for 1 row to n + 3
// and back (warm, growing and shrinking).
#pragma once

#include <functional>
#include <set>

namespace testsupport {

inline void WalkRoomsAround(int n, const std::function<void(int)>& make, const std::function<void(int)>& sizeTo,
                            const std::function<void(int, const char*)>& check) {
  for (const int p : std::set<int>{1, 2, 3, n - 1, n, n + 1}) {
    if (p < 1) continue;
    make(p);
    check(p, "cold");
  }
  for (int p = 1; p <= n + 3; ++p) {
    sizeTo(p);
    check(p, "growing");
  }
  for (int p = n + 3; p >= 1; --p) {
    sizeTo(p);
    check(p, "shrinking");
  }
}

}  // namespace testsupport
