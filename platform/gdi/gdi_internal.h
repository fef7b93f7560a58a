// Internal structures of the painting layer, shared by its .cpp files only.
#pragma once

#include "platform/gdi/gdi.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace gdi {

// ---------------------------------------------------------------------------------
// Regions: sorted y-bands, each a sorted list of disjoint x-spans [x1, x2).

struct TSpan {
  int x1, x2;
  bool operator==(const TSpan&) const = default;
};
struct TBand {
  int y1, y2;
  uint32_t first, count;  // into spans
};

class TRegionData {
 public:
  std::vector<TBand> bands;
  std::vector<TSpan> spans;
  TRect box;  // bounding box, empty when no bands

  bool Empty() const { return bands.empty(); }
  void Clear() {
    bands.clear();
    spans.clear();
    box = TRect();
  }
  void SetRect(const TRect& r);
  void Offset(int dx, int dy);
  int Complexity() const;
  bool Contains(int x, int y) const;
  bool Intersects(const TRect& r) const;
  // The band holding row y, or null.
  const TBand* FindBand(int y) const;
  // Appends a band below the last one, merging it with an equal adjacent one.
  void AddBand(int y1, int y2, const TSpan* s, size_t n);
  void FinishBox();
  bool operator==(const TRegionData& o) const;
};

// out may alias a or b.
void CombineRegion(TRegionData& out, const TRegionData& a, const TRegionData& b, int mode);
// Builds a region from per-row spans: rows[y - y0] lists spans of row y (sorted, disjoint).
void RegionFromRows(TRegionData& out, int y0, const std::vector<std::vector<TSpan>>& rows);

// Calls f(TRect) for every rectangle of clip that intersects r.
template <class F>
void ForEachClipRect(const TRegionData& clip, const TRect& r, F&& f) {
  if (r.Left >= r.Right || r.Top >= r.Bottom || clip.bands.empty()) return;
  if (r.Bottom <= clip.box.Top || r.Top >= clip.box.Bottom || r.Right <= clip.box.Left || r.Left >= clip.box.Right)
    return;
  // first band whose bottom is below r.Top
  auto it =
      std::upper_bound(clip.bands.begin(), clip.bands.end(), r.Top, [](int y, const TBand& b) { return y < b.y2; });
  for (; it != clip.bands.end() && it->y1 < r.Bottom; ++it) {
    int y1 = std::max(it->y1, r.Top), y2 = std::min(it->y2, r.Bottom);
    const TSpan* s = clip.spans.data() + it->first;
    for (uint32_t i = 0; i < it->count; ++i) {
      if (s[i].x2 <= r.Left) continue;
      if (s[i].x1 >= r.Right) break;
      f(TRect(std::max(s[i].x1, r.Left), y1, std::min(s[i].x2, r.Right), y2));
    }
  }
}

// Polygon scan conversion with pixel centres: spans per row.
void PolygonRows(const POINT* pts, const int* counts, int polygons, int fillMode, int& y0,
                 std::vector<std::vector<TSpan>>& rows);
// Ellipse inscribed in the pixel box [l, r] x [t, b] (inclusive): span per row.
void EllipseRows(int l, int t, int r, int b, std::vector<TSpan>& rows);
// Rounded rectangle in the inclusive pixel box with corner ellipse ew x eh.
void RoundRectRows(int l, int t, int r, int b, int ew, int eh, std::vector<TSpan>& rows);

// ---------------------------------------------------------------------------------
// Objects

enum class TKind { Pen, Brush, Font, Bitmap, Region, Palette };

struct TObjHeader {
  TKind kind;
  bool stock = false;
  bool deletePending = false;
  int refs = 0;  // selections in DCs (current and saved states)
  explicit TObjHeader(TKind k) : kind(k) {}
  virtual ~TObjHeader() = default;
};

struct TPenObj : HPEN__, TObjHeader {
  TPenObj() : TObjHeader(TKind::Pen) {}
  int style = PS_SOLID;  // PS_STYLE_MASK part
  int width = 1;
  COLORREF color = 0;
  bool geometric = false;
  bool ext = false;
  int endcap = PS_ENDCAP_ROUND;
  int join = PS_JOIN_ROUND;
  bool dcPen = false;
  std::vector<DWORD> userStyle;
};

struct TBrushObj : HBRUSH__, TObjHeader {
  TBrushObj() : TObjHeader(TKind::Brush) {}
  UINT style = BS_SOLID;
  COLORREF color = 0;
  int hatch = 0;
  int sysColor = -1;  // a system colour brush follows the colour table
  bool dcBrush = false;
  // BS_PATTERN: the pattern's pixels; a monochrome pattern takes the DC's colours.
  int patW = 0, patH = 0;
  bool patMono = false;
  std::vector<uint32_t> pat;
};

struct TFontInstance;
struct TFontObj : HFONT__, TObjHeader {
  TFontObj() : TObjHeader(TKind::Font) {}
  LOGFONTA lfa{};
  LOGFONTW lfw{};
  TFontInstance* inst = nullptr;  // resolved on first use; owned by the font cache
};

struct TBitmapObj : HBITMAP__, TObjHeader {
  TBitmapObj() : TObjHeader(TKind::Bitmap) {}
  ~TBitmapObj() override;
  TSurface surf;
  int bpp = 32;  // 1 for monochrome
  bool dib = false;
  bool bottomUp = false;
  HDC selectedInto = nullptr;
};

struct TRegionObj : HRGN__, TObjHeader {
  TRegionObj() : TObjHeader(TKind::Region) {}
  TRegionData data;
};

struct TPaletteObj : HPALETTE__, TObjHeader {
  TPaletteObj() : TObjHeader(TKind::Palette) {}
  std::vector<PALETTEENTRY> entries;
};

TObjHeader* Header(HGDIOBJ obj);  // null for an unknown handle
void Ref(TObjHeader* h);
void Unref(TObjHeader* h);
void RegisterObject(HGDIOBJ obj);
TRegionObj* AsRegion(HRGN r);
TBitmapObj* AsBitmap(HBITMAP b);
TBrushObj* AsBrush(HBRUSH b);
TPenObj* AsPen(HPEN p);
TFontObj* AsFont(HFONT f);

// Bitmaps above this many pixels are refused (a corrupt file must not exhaust memory).
constexpr int64_t kMaxPixels = int64_t(1) << 28;
inline bool SizeOk(int w, int h) { return w >= 0 && h >= 0 && int64_t(w) * h <= kMaxPixels; }
// A DIB header's height is negative for top-down rows; the lowest int has no magnitude and
// counts as no rows.
inline int DibRows(int height) { return height == INT32_MIN ? 0 : (height < 0 ? -height : height); }
// Null when the size is refused or memory runs out.
TBitmapObj* NewBitmap(int w, int h, int bpp);
// False (and an empty surface) when memory runs out.
bool AllocSurface(TSurface& s, int w, int h, bool bottomUp, uint32_t fill);
void FreeSurface(TSurface& s);

// ---------------------------------------------------------------------------------
// Pixels

inline uint32_t ToMono(uint32_t p) {
  int lum = ((p >> 16) & 0xFF) * 30 + ((p >> 8) & 0xFF) * 59 + (p & 0xFF) * 11;
  return lum >= 12800 ? 0xFFFFFFFFu : 0xFF000000u;
}
// A binary raster operation (R2_*) on pen P and destination D.
inline uint32_t Rop2(int rop2, uint32_t p, uint32_t d) {
  uint32_t r;
  switch (rop2) {
    case R2_BLACK: r = 0; break;
    case R2_NOTMERGEPEN: r = ~(p | d); break;
    case R2_MASKNOTPEN: r = ~p & d; break;
    case R2_NOTCOPYPEN: r = ~p; break;
    case R2_MASKPENNOT: r = p & ~d; break;
    case R2_NOT: r = ~d; break;
    case R2_XORPEN: r = p ^ d; break;
    case R2_NOTMASKPEN: r = ~(p & d); break;
    case R2_MASKPEN: r = p & d; break;
    case R2_NOTXORPEN: r = ~(p ^ d); break;
    case R2_NOP: return d;
    case R2_MERGENOTPEN: r = ~p | d; break;
    case R2_MERGEPEN: r = p | d; break;
    case R2_MERGEPENNOT: r = p | ~d; break;
    case R2_WHITE: r = 0xFFFFFFFF; break;
    default: r = p; break;
  }
  return r | 0xFF000000u;
}

// ---------------------------------------------------------------------------------
// Device contexts

struct TDCState {
  TPenObj* pen = nullptr;
  TBrushObj* brush = nullptr;
  TFontObj* font = nullptr;
  TBitmapObj* bitmap = nullptr;
  TPaletteObj* palette = nullptr;
  COLORREF textColor = 0;
  COLORREF bkColor = 0xFFFFFF;
  COLORREF dcBrushColor = 0xFFFFFF;
  COLORREF dcPenColor = 0;
  int bkMode = OPAQUE;
  UINT textAlign = 0;
  int rop2 = R2_COPYPEN;
  int stretchMode = BLACKONWHITE;
  int polyFillMode = ALTERNATE;
  int mapMode = MM_TEXT;
  int graphicsMode = GM_COMPATIBLE;
  DWORD layout = 0;
  POINT brushOrg;
  POINT windowOrg, viewportOrg;
  SIZE windowExt{1, 1}, viewportExt{1, 1};
  POINT curPos;
  int charExtra = 0;
  int breakExtra = 0, breakCount = 0;
  bool hasClip = false;
  TRegionData clip;  // DC device coordinates
};

enum class TDCKind { Surface, Memory, Measure };

}  // namespace gdi

struct HDC__ {
  gdi::TDCKind kind = gdi::TDCKind::Measure;
  gdi::TDCState st;
  std::vector<gdi::TDCState> saved;
  TSurface* target = nullptr;  // surface DCs
  POINT origin;                // device origin in surface pixels
  bool hasVisible = false;
  gdi::TRegionData visible;  // surface coordinates
  void* userData = nullptr;
  // Effective clip in surface coordinates, rebuilt when something it depends on changes.
  gdi::TRegionData eff;
  bool effDirty = true;
  int effW = -1, effH = -1;
  // Path recording
  bool inPath = false;
  bool hasPath = false;
  std::vector<std::vector<POINT>> path;  // device coordinates (DC), polylines
};

namespace gdi {

HDC__* DCOf(HDC dc);  // null for an unknown handle
void InvalidateClip(HDC dc);
// The pixels drawn into (null for a measuring DC).
TSurface* Target(HDC dc);
bool TargetMono(HDC dc);
const TRegionData& EffClip(HDC dc);

// Logical -> DC device -> surface coordinates.
bool IsIdentityScale(const TDCState& s);
POINT LPtoDev(const TDCState& s, int x, int y);
POINT DevtoLP(const TDCState& s, int x, int y);
// A logical rectangle in surface coordinates, normalised; flipX/flipY tell a mirrored mapping.
TRect LRectToSurface(HDC dc, const TRect& r, bool* flipX = nullptr, bool* flipY = nullptr);
POINT LPtoSurface(HDC dc, int x, int y);
int ScaleX(const TDCState& s, int len);
int ScaleY(const TDCState& s, int len);

// What a fill paints: a solid colour or a pattern, through a binary raster operation.
struct TPaint {
  int rop2 = R2_COPYPEN;
  uint32_t color = 0xFF000000u;
  const uint32_t* pat = nullptr;     // patW x patH pixels; rows repeat
  const uint8_t* patMask = nullptr;  // non-zero where the pattern paints (hatch backgrounds)
  int patW = 8, patH = 8;
  int patOx = 0, patOy = 0;  // surface coordinates of the pattern's origin
  bool mono = false;
};
// A brush resolved against the DC's colours; holds the pattern storage it points to.
struct TBrushPaint {
  TPaint paint;
  bool none = false;
  std::vector<uint32_t> pat;
  std::vector<uint8_t> mask;
};
void ResolveBrush(HDC dc, TBrushObj* brush, TBrushPaint& out, int rop2);
// Fills the surface rectangle r (already in surface coordinates), clipped.
void FillSurfaceRect(HDC dc, const TRect& r, const TPaint& p);
// One core fills at a fraction of what the memory takes: FillSurfaceRect fills an area
// of this many pixels and more (the empty part of a window at 4K is tens of megabytes)
// in parts of rows side by side.
constexpr int64_t kPartedPixels = int64_t(1) << 20;
// Fills a span [x1, x2) of row y (surface coordinates), clipped.
void FillSurfaceSpan(HDC dc, int y, int x1, int x2, const TPaint& p);
// Fills a region given in surface coordinates, clipped.
void FillSurfaceRegion(HDC dc, const TRegionData& rgn, const TPaint& p);
void FillRow(uint32_t* row, int x1, int x2, int y, const TPaint& p);
// n pixels of one colour from to on.
void FillPixels(uint32_t* to, size_t n, uint32_t color);
// The same for a short run (a cell's row), four pixels a store.
inline void StorePixels(uint32_t* to, int n, uint32_t color) {
  int x = 0;
#if defined(__SSE2__)
  const __m128i c4 = _mm_set1_epi32(static_cast<int>(color));
  for (; x + 4 <= n; x += 4) _mm_storeu_si128(reinterpret_cast<__m128i*>(to + x), c4);
#endif
  for (; x < n; ++x) to[x] = color;
}
// Text of colour color over n pixels, by the glyph's coverage of each (0 leaves the pixel,
// 255 is the colour itself).
void BlendCoverage(uint32_t* row, const uint8_t* cov, int n, uint32_t color);

// Pen resolution for the line code.
struct TPenPaint {
  TPaint paint;
  bool none = true;
  int width = 1;
  int style = PS_SOLID;
  bool geometric = false;
  int endcap = PS_ENDCAP_ROUND;
  bool insideFrame = false;
  uint32_t bk = 0;
  bool opaqueGaps = false;
  std::vector<int> dashes;  // on/off lengths in pixels for styled cosmetic pens
};
void ResolvePen(HDC dc, TPenPaint& out);

// System colours
uint32_t SysPixel(int index);

// Text (text.cpp) used by the frame controls.
void DrawGlyphString(HDC dc, const std::u16string& s, int x, int y, COLORREF color);

// DIB rows, shared with the BMP reader and writer: read in images.cpp, with the readers
// of files; written in blit.cpp.
int DibRowBytes(int w, int bpp);
TBitmapObj* DecodeDib(const BITMAPINFOHEADER& h, const RGBQUAD* colors, int nColors, const uint8_t* bits, size_t size);
void BuildPalette(const TSurface& s, int bpp, bool mono, std::vector<uint32_t>& pal);
void EncodeDibRows(const TSurface& s, int bpp, bool bottomUp, int start, int lines, const std::vector<uint32_t>& pal,
                   uint8_t* bits);

// System bitmaps (edges.cpp)
HBITMAP CreateSystemBitmap(int id);

}  // namespace gdi
