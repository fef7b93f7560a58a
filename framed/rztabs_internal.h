// What the tab control's source files share among themselves.
#pragma once

#include "framed/rztabs.h"

#include <algorithm>

namespace rztabs {

inline bool IsRoundOrSquare(TRzTabStyle s) { return s == tsRoundCorners || s == tsSquareCorners; }

// Adds styles to a font for one scope and puts the old ones back.
class TFontStyleScope {
 public:
  TFontStyleScope(TFont* Font, TFontStyles Extra) : font_(Font), old_(Font->Style()) {
    if (!Extra.Empty()) font_->SetStyle(old_ + Extra);
  }
  ~TFontStyleScope() { font_->SetStyle(old_); }
  TFontStyleScope(const TFontStyleScope&) = delete;
  TFontStyleScope& operator=(const TFontStyleScope&) = delete;

 private:
  TFont* font_;
  TFontStyles old_;
};

// Adds a line's extent (turned with vertical text) to a block of lines: horizontal lines
// stack downward, vertical ones side by side.
inline void StackLine(TSize& Block, const TSize& Line, bool Horizontal) {
  if (Horizontal) {
    Block.cx = std::max(Block.cx, Line.cx);
    Block.cy += Line.cy;
  } else {
    Block.cx += Line.cx;
    Block.cy = std::max(Block.cy, Line.cy);
  }
}

inline TFontStyles BoldIf(bool Bold) { return Bold ? TFontStyles{fsBold} : TFontStyles{}; }

}  // namespace rztabs
