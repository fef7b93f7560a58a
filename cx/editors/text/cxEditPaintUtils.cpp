/*
 * Hands out solid brushes by colour, keeping ownership so that callers never delete them. A
 * request for a system colour is answered from a table filled at start-up; other colours go to a
 * bounded cache, which creates a brush on a miss and drops the least used one when full. The cache
 * keeps colours, brushes and use counts in three parallel vectors sorted by colour, so each change
 * must touch all three at the same index. A change of the system palette empties it.
 */
#include "cx/editors/text/cxEditPaintUtils.h"

#include "cx/base/cxLookAndFeels.h"
#include "platform/core/units.h"

#include <algorithm>

namespace {

constexpr int kSystemBrushCount = 31;
HBRUSH g_systemBrushes[kSystemBrushCount] = {};
bool g_systemBrushesReady = false;
TcxSolidBrushCache* g_cache = nullptr;

// Compared unsigned, so that colours with the high bit set sort last; the search and the insertion
// rely on this one order.
bool ColorLess(TColor A, TColor B) { return static_cast<uint32_t>(A) < static_cast<uint32_t>(B); }

void InitCxEditPaintUtils() {
  for (int i = 0; i < kSystemBrushCount; ++i) g_systemBrushes[i] = GetSysColorBrush(i);
  g_systemBrushesReady = true;
  g_cache = new TcxSolidBrushCache(128);
}

void DoneCxEditPaintUtils() {
  FreeAndNil(g_cache);
  // The system's brushes belong to the platform: only forgotten here.
  std::fill(std::begin(g_systemBrushes), std::end(g_systemBrushes), nullptr);
  g_systemBrushesReady = false;
}

BRI_REGISTER_UNIT({8, 2}, {"cxEditPaintUtils", &InitCxEditPaintUtils, &DoneCxEditPaintUtils});

}  // namespace

TcxSolidBrushCache::TcxSolidBrushCache(int AMaxDepth) : maxDepth_(std::max(AMaxDepth, 1)) {
  notifier_ = new TcxSystemPaletteChangedNotifier(true);
  notifier_->OnSystemPaletteChanged = [this] { SystemPaletteChanged(); };
}

TcxSolidBrushCache::~TcxSolidBrushCache() {
  // The notifier goes first, so no palette change can call into a cache being destroyed.
  FreeAndNil(notifier_);
  Clear();
}

void TcxSolidBrushCache::Clear() {
  for (HBRUSH b : brushes_) DeleteObject(b);
  colors_.clear();
  brushes_.clear();
  counts_.clear();
}

HBRUSH TcxSolidBrushCache::GetSolidBrush(TColor AColor) {
  auto it = std::lower_bound(colors_.begin(), colors_.end(), AColor, ColorLess);
  size_t p = static_cast<size_t>(it - colors_.begin());
  if (it != colors_.end() && *it == AColor) {
    ++counts_[p];
    return brushes_[p];
  }
  if (Depth() >= maxDepth_) {
    // The least used goes; of equally used ones the first, the lowest colour.
    const size_t victim = static_cast<size_t>(std::min_element(counts_.begin(), counts_.end()) - counts_.begin());
    DeleteObject(brushes_[victim]);
    colors_.erase(colors_.begin() + victim);
    brushes_.erase(brushes_.begin() + victim);
    counts_.erase(counts_.begin() + victim);
    // Removing an entry before the insertion point shifts it: with victim 3 and p 10 the new
    // colour belongs at 9.
    if (victim < p) --p;
  }
  // The key stays the colour as asked for, while the brush holds its RGB value of this moment;
  // that is why a palette change must clear the cache.
  HBRUSH brush = CreateSolidBrush(static_cast<COLORREF>(ColorToRGB(AColor)));
  colors_.insert(colors_.begin() + p, AColor);
  brushes_.insert(brushes_.begin() + p, brush);
  counts_.insert(counts_.begin() + p, 0);
  return brush;
}

TcxSolidBrushCache* SolidBrushCache() { return g_cache; }

HBRUSH GetCachedSolidBrush(TColor AColor) {
  const uint32_t c = static_cast<uint32_t>(AColor);
  // A system colour has 0xFF in its top byte and its index below: 0xFF00000F gives brush 15. An
  // index of 31 or more falls through to the cache.
  if (g_systemBrushesReady && (c & 0xFF000000u) == 0xFF000000u && (c & 0x00FFFFFFu) < kSystemBrushCount)
    return g_systemBrushes[c & 0x00FFFFFFu];
  if (!g_cache) return nullptr;
  return g_cache->GetSolidBrush(AColor);
}

HBRUSH GetCanvasSolidBrush(TcxCanvas* /*ACanvas*/, TColor AColor) { return GetCachedSolidBrush(AColor); }

HBRUSH GetCanvasSolidBrush(TCanvas* /*ACanvas*/, TColor AColor) { return GetCachedSolidBrush(AColor); }
