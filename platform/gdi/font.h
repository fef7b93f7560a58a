// Fonts of the painting layer: Windows face names mapped to installed fonts, FreeType
// faces, per-size instances with their metrics, cached advances and rendered glyphs.
#pragma once

#include "platform/core/largeblocks.h"
#include "platform/gdi/gdi_internal.h"

#include <string>
#include <unordered_map>

namespace gdi {

struct TGlyph {
  int w = 0, h = 0;       // coverage bitmap size
  int left = 0, top = 0;  // offset from the pen position to the bitmap's top-left (top up)
  std::vector<uint8_t> bits;
  // The glyph's pixels in one colour over one background (no coverage is the background)
  // for the last two pairs drawn: a grid's cells draw the same letters in a colour or two
  // over one fill, row after row. Filled by the drawing, which is of one thread.
  struct TPainted {
    uint32_t under = 0, color = 0;
    std::vector<uint32_t> px;
  };
  mutable TPainted painted[2];
  mutable unsigned nextPainted = 0;
};

// A glyph of a face whose ink must stay inside its line (ascent above the base line,
// descent below): moved into it, or, taller than the line, cut to it.
void KeepWithinLine(TGlyph& g, int ascent, int descent);

// What a font keeps for each character of the basic plane, by pages of 256 characters,
// each made when a character of it is first given a value: a whole plane at once cost a
// font fresh memory pages, most of them never read. Unknown marks what was not given yet.
template <class T>
class TPlanePages {
 public:
  explicit TPlanePages(T Unknown) : unknown_(Unknown) {}
  // The character's place, or null where its page was not made (or it lies beyond the plane).
  const T* Find(char32_t c) const {
    if (c < 0x10000)
      if (const auto& page = pages_[c >> 8]) return &page[c & 0xFF];
    return nullptr;
  }
  // The character's place, its page made where it was not (c in the plane).
  T& Slot(char32_t c) {
    auto& page = pages_[c >> 8];
    if (!page) {
      page = std::make_unique_for_overwrite<T[]>(256);
      std::fill_n(page.get(), 256, unknown_);
    }
    return page[c & 0xFF];
  }

 private:
  T unknown_;
  std::unique_ptr<T[]> pages_[256];
};

struct TFaceRef;

// One face at one pixel size and style; shared by every font object that asks for it.
struct TFontInstance {
  std::string family;  // the installed family used
  int ppem = 12;
  bool bold = false, italic = false;
  bool fixedPitch = false;
  BYTE family_ = FF_SWISS;
  bool cjkPrimary = false;
  bool symbol = false;  // glyphs drawn by the layer (Marlett)
  // Metrics in pixels.
  int ascent = 0, descent = 0, height = 0, intLeading = 0, extLeading = 0;
  int aveWidth = 0, maxWidth = 0;
  int ulPos = 1, ulThick = 1, soPos = 0, soThick = 1;
  int upem = 2048;
  int slopeRise = 1, slopeRun = 0;
  int xHeight = 0, capHeight = 0;

  // Both are asked for each character of each text drawn: what is known already is
  // found here, without a call.
  int Advance(char32_t c) {
    if (const int16_t* a = advances_.Find(c); a && *a >= 0) return *a;
    return LearnAdvance(c);
  }
  const TGlyph& Glyph(char32_t c) {
    if (const TGlyph* const* g = glyphPages_.Find(c); g && *g) return **g;
    return LearnGlyph(c);
  }
  // Asks for the memory that finds a glyph of the basic plane already rendered, so that
  // a run's lookups wait for it together rather than one after another.
  void PrefetchGlyph(char32_t c) const {
    if (const TGlyph* const* g = glyphPages_.Find(c)) __builtin_prefetch(g);
  }
  // The glyph's outline as closed polylines, in pixels from its pen origin on the
  // baseline, y growing downwards (curves flattened).
  std::vector<std::vector<std::pair<double, double>>> Outline(char32_t c);
  // Advances by code page 936 code (single bytes below 0x100, pairs as lead << 8 |
  // trail), -1 until measured; empty until text is first measured. Filled whole at once,
  // so kept in large pages: a fault for each of its 32 small pages cost more than filling
  // them.
  std::vector<int16_t, TLargeBlockAllocator<int16_t>> ansiAdvances;

  TFaceRef* primary = nullptr;
  TFaceRef* fallback = nullptr;
  void* primarySize = nullptr;   // FT_Size
  void* fallbackSize = nullptr;  // FT_Size
  bool synthBold = false, synthItalic = false;
  bool synthBoldFallback = false, synthItalicFallback = false;
  int boldExtra = 0;
  // A face fitted into a line it was not designed for is drawn smaller (by its own
  // factor, 1 when it fits as it is) and keeps the advances of the em size, so that text
  // keeps the widths the line's font would give it.
  double primaryScale = 1, fallbackScale = 1;
  bool emAdvances = false;
  // The fitted face's own black-and-white bitmaps at the em size (FT_Size), where it has
  // them: its Latin letters drawn as a bitmap face draws them.
  void* bitmapSize = nullptr;

 private:
  struct TPick {
    TFaceRef* face;
    void* size;
    bool synthBold, synthItalic;
    double scale;
  };
  // The face that draws a character: the primary one when it has it, else the fallback.
  TPick Pick(char32_t c) const;
  // Loads the glyph outline of a picked face at its size, synthesised and, for a fitted
  // face, centred in the em advance; false when there is none.
  bool LoadOutline(const TPick& p, char32_t c);
  // Loads the glyph from the fitted face's own bitmaps, where they serve; false when not.
  bool LoadBitmap(const TPick& p, char32_t c);
  int EmAdvance(const TPick& p, unsigned glyph) const;
  bool BlackAndWhite(char32_t c) const;
  TPlanePages<int16_t> advances_{-1};  // the basic plane's, -1 unknown
  std::unordered_map<char32_t, int> otherAdv_;
  std::unordered_map<char32_t, TGlyph> glyphs_;
  TPlanePages<const TGlyph*> glyphPages_{nullptr};  // the basic plane's, into glyphs_
  int LoadAdvance(char32_t c);
  int LearnAdvance(char32_t c);
  const TGlyph& LearnGlyph(char32_t c);
};

// The instance for a font object (resolved once and kept on it).
TFontInstance* InstanceOf(TFontObj* f);
TFontInstance* DCFont(HDC dc);

}  // namespace gdi
