// One process-wide cache of solid brushes, so that the many small fills of editors and
// their popups create a brush per colour once, and the system colours' own brushes.
#pragma once

#include "cx/base/cxGraphics.h"

#include <vector>

class TcxSystemPaletteChangedNotifier;

class TcxSolidBrushCache : public TObject {
  BRI_CLASS(TcxSolidBrushCache, TObject)
 public:
  explicit TcxSolidBrushCache(int AMaxDepth = 128);
  ~TcxSolidBrushCache() override;

  // The brush of AColor; the caller never deletes it. It stays valid until evicted or
  // cleared.
  HBRUSH GetSolidBrush(TColor AColor);
  void Clear();

  int Depth() const { return static_cast<int>(colors_.size()); }
  int MaxDepth() const { return maxDepth_; }
  TColor Colors(int Index) const { return ListItem(colors_, Index); }
  uint32_t Counts(int Index) const { return ListItem(counts_, Index); }

 protected:
  virtual void SystemPaletteChanged() { Clear(); }

 private:
  std::vector<TColor> colors_;  // ascending as unsigned values
  std::vector<HBRUSH> brushes_;
  std::vector<uint32_t> counts_;
  int maxDepth_;
  TcxSystemPaletteChangedNotifier* notifier_;
};

// The process-wide cache; null before the unit starts and after it ends.
TcxSolidBrushCache* SolidBrushCache();

HBRUSH GetCachedSolidBrush(TColor AColor);
HBRUSH GetCanvasSolidBrush(TcxCanvas* ACanvas, TColor AColor);
HBRUSH GetCanvasSolidBrush(TCanvas* ACanvas, TColor AColor);
