// Text output and measuring: TextOut, ExtTextOut, DrawText and the extent functions.
#include "platform/gdi/font.h"

#include "platform/core/encoding.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <climits>
#include <cmath>
#include <cstring>

namespace gdi {

// One character of code page 936 text with the bytes it came from.
struct TAChar {
  char32_t ch;
  int bytes;
};

// The characters of code page 936 codes known so far, 0 while not converted.
static std::vector<char16_t>& KnownCharsOfAnsiCodes() {
  static std::vector<char16_t> known(0x10000, 0);
  return known;
}

static char16_t LearnCharOfAnsiCode(unsigned code);

// The character of one code page 936 code: a single byte below 0x100, a lead/trail pair
// as lead << 8 | trail. Pairs are converted once and remembered, as measuring runs over
// the same text again and again; each character drawn comes here, so a remembered one is
// found without a call.
static inline char16_t CharOfAnsiCode(unsigned code) {
  if (code < 0x80) return static_cast<char16_t>(code);
  static char16_t* const known = KnownCharsOfAnsiCodes().data();  // never resized
  if (const char16_t c = known[code]) return c;
  return LearnCharOfAnsiCode(code);
}

static char16_t LearnCharOfAnsiCode(unsigned code) {
  char16_t& c = KnownCharsOfAnsiCodes()[code];
  if (!c) {
    const std::string bytes = code < 0x100 ? std::string(1, static_cast<char>(code))
                                           : std::string{static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
    WideString w = AnsiToWide(bytes);
    c = w.size() == 1 ? w[0] : u'\xFFFD';
  }
  return c;
}

// The pairs among many codes (65536 bits) converted in one go rather than one by one.
// Valid pairs decode one character each; where any does not, CharOfAnsiCode takes each
// on its own.
static void KnowCharsOfAnsiPairs(const uint64_t* codes) {
  std::vector<char16_t>& known = KnownCharsOfAnsiCodes();
  std::vector<unsigned> pairs;
  std::string bytes;
  for (unsigned word = 0x100 / 64; word < 0x10000 / 64; ++word)
    for (uint64_t bits = codes[word]; bits; bits &= bits - 1) {
      const unsigned code = word * 64 + static_cast<unsigned>(__builtin_ctzll(bits));
      if (known[code] || !IsDBCSLeadByte(static_cast<unsigned char>(code >> 8)) ||
          !IsDBCSTrailByte(static_cast<unsigned char>(code & 0xFF)))
        continue;
      pairs.push_back(code);
      bytes.push_back(static_cast<char>(code >> 8));
      bytes.push_back(static_cast<char>(code & 0xFF));
    }
  if (pairs.size() < 2) return;
  const WideString w = AnsiToWide(bytes);
  if (w.size() != pairs.size() || w.find(u'\xFFFD') != WideString::npos) return;
  for (size_t i = 0; i < pairs.size(); ++i) known[pairs[i]] = w[i];
}

// The code of the character at s[i] (of n bytes) and its length in bytes.
static inline unsigned AnsiCodeAt(const char* s, int n, int i, int& bytes) {
  const auto b = static_cast<unsigned char>(s[i]);
  if (b >= 0x80 && IsDBCSLeadByte(b) && i + 1 < n) {
    bytes = 2;
    return (b << 8) | static_cast<unsigned char>(s[i + 1]);
  }
  bytes = 1;
  return b;
}

// Code page 936 bytes to characters, one per single byte or lead/trail pair.
static void DecodeAnsi(const char* s, int n, std::vector<TAChar>& out) {
  out.clear();
  out.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n;) {
    int bytes;
    const unsigned code = AnsiCodeAt(s, n, i, bytes);
    out.push_back({CharOfAnsiCode(code), bytes});
    i += bytes;
  }
}

static std::u32string ToU32(const char16_t* s, int n) { return WideToUcs4(WideString(s, static_cast<size_t>(n))); }

static inline uint32_t BlendPx(uint32_t d, uint32_t c, uint32_t a) {
  if (a >= 255) return c;
  uint32_t ia = 255 - a;
  uint32_t rb = ((c & 0xFF00FF) * a + (d & 0xFF00FF) * ia + 0x800080) >> 8;
  uint32_t g = ((c & 0x00FF00) * a + (d & 0x00FF00) * ia + 0x008000) >> 8;
  return 0xFF000000u | (rb & 0xFF00FF) | (g & 0x00FF00);
}

// Inlined into the glyphs' drawing, which blends a glyph's row at a time: a call for each
// row of a few pixels cost about as much as the blending.
static inline __attribute__((always_inline)) void BlendCoverageIn(uint32_t* row, const uint8_t* cov, int n,
                                                                  uint32_t color) {
  int x = 0;
#if defined(__SSE2__)
  // Four pixels a step, each channel as BlendPx has it in 16 bits; a step of no coverage
  // is left at once, and the full and empty pixels are taken as BlendPx takes them. A
  // cell's text is mostly such steps and partly covered edges.
  const __m128i zero = _mm_setzero_si128(), full = _mm_set1_epi16(255), half = _mm_set1_epi16(128);
  const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  const __m128i c4 = _mm_set1_epi32(static_cast<int>(color));
  const __m128i c16 = _mm_unpacklo_epi8(c4, zero);
  for (; x + 4 <= n; x += 4) {
    uint32_t a4;
    std::memcpy(&a4, cov + x, 4);
    if (a4 == 0) continue;
    uint32_t* to = row + x;
    if (a4 == 0xFFFFFFFFu) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(to), c4);
      continue;
    }
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(to));
    const __m128i a32 = _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(a4)), zero), zero);
    const __m128i aa = _mm_or_si128(a32, _mm_slli_epi32(a32, 16));
    auto mix = [&](__m128i d16, __m128i a16) {
      const __m128i sum =
          _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(c16, a16), _mm_mullo_epi16(d16, _mm_sub_epi16(full, a16))), half);
      return _mm_srli_epi16(sum, 8);
    };
    const __m128i lo = mix(_mm_unpacklo_epi8(d, zero), _mm_unpacklo_epi32(aa, aa));
    const __m128i hi = mix(_mm_unpackhi_epi8(d, zero), _mm_unpackhi_epi32(aa, aa));
    __m128i out = _mm_or_si128(_mm_packus_epi16(lo, hi), alpha);
    const __m128i none = _mm_cmpeq_epi32(a32, zero), all = _mm_cmpeq_epi32(a32, _mm_set1_epi32(255));
    out = _mm_or_si128(_mm_andnot_si128(_mm_or_si128(none, all), out),
                       _mm_or_si128(_mm_and_si128(none, d), _mm_and_si128(all, c4)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to), out);
  }
#endif
  for (; x < n; ++x)
    if (cov[x]) row[x] = BlendPx(row[x], color, cov[x]);
}

void BlendCoverage(uint32_t* row, const uint8_t* cov, int n, uint32_t color) { BlendCoverageIn(row, cov, n, color); }

// A line of characters with their advances.
struct TRun {
  std::u32string chars;
  std::vector<int> adv;
  int width = 0;
};

static void Measure(HDC dc, TFontInstance* fi, TRun& run, const int* dx) {
  run.adv.resize(run.chars.size());
  run.width = 0;
  int extra = dc->st.charExtra;
  int breaks = 0;
  if (dc->st.breakExtra && dc->st.breakCount > 0)
    for (char32_t c : run.chars) breaks += c == U' ';
  int breakLeft = dc->st.breakExtra;
  for (size_t i = 0; i < run.chars.size(); ++i) {
    int a = dx ? dx[i] : fi->Advance(run.chars[i]) + extra;
    if (!dx && breaks > 0 && run.chars[i] == U' ') {
      // Justification spreads the extra space over the break characters.
      int share = breakLeft / breaks--;
      a += share;
      breakLeft -= share;
    }
    run.adv[i] = a;
    run.width += a;
  }
}

struct TTextPaint {
  uint32_t color;
  bool mono;
  const TRect* clip;  // extra clip in surface coordinates, or null
  bool underline, strike;
  const std::vector<int>* prefixUnderline;  // characters to underline
  // A rectangle (surface coordinates) filled with the colour under just before the text,
  // or null; by RenderRun itself where fillUnder says so.
  const TRect* under = nullptr;
  uint32_t underColor = 0;
  bool fillUnder = false;
};

// The text's colour over one background at every coverage, as BlendPx gives it (0 is the
// background itself). A grid draws all its cells in a few pairs of colours: the last few
// tables are kept.
static const uint32_t* CoverageTable(uint32_t under, uint32_t color) {
  struct TTable {
    uint32_t under = 0, color = 0;
    bool made = false;
    uint32_t px[256];
  };
  thread_local TTable tables[4];
  thread_local unsigned next = 0;
  for (TTable& t : tables)
    if (t.made && t.under == under && t.color == color) return t.px;
  TTable& t = tables[next++ % 4];
  t.under = under;
  t.color = color;
  t.made = true;
  t.px[0] = under;
  for (uint32_t a = 1; a < 256; ++a) t.px[a] = BlendPx(under, color, a);
  return t.px;
}

// The glyph's pixels over the table's background: each is the table's entry for its
// coverage. Put down whole over pixels known to hold that background, with no pixel read.
static const uint32_t* PaintedGlyph(const TGlyph& g, uint32_t under, uint32_t color, const uint32_t* table) {
  for (const TGlyph::TPainted& p : g.painted)
    if (!p.px.empty() && p.under == under && p.color == color) return p.px.data();
  TGlyph::TPainted& p = g.painted[g.nextPainted++ % 2];
  p.under = under;
  p.color = color;
  p.px.resize(g.bits.size());
  for (size_t i = 0; i < g.bits.size(); ++i) p.px[i] = table[g.bits[i]];
  return p.px.data();
}

// A glyph's row of pixels (a dozen or so), four a step: a call to the library's copy for
// each row of each glyph cost more than the copying.
static inline __attribute__((always_inline)) void CopyShortRun(uint32_t* to, const uint32_t* from, int n) {
  int x = 0;
#if defined(__SSE2__)
  for (; x + 4 <= n; x += 4)
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + x), _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + x)));
#endif
  for (; x < n; ++x) to[x] = from[x];
}

// Draws a measured run with its top-left at (x, y) in surface coordinates.
static void RenderRun(HDC dc, TFontInstance* fi, const TRun& run, int x, int y, const TTextPaint& tp) {
  TSurface* t = Target(dc);
  if (!t) return;
  const TRegionData& clip = EffClip(dc);
  // Over a background just filled, a glyph that meets no pixel an earlier one drew (the
  // span of x they drew is kept) finds that background under every pixel it draws.
  const uint32_t* table = tp.under && !tp.mono ? CoverageTable(tp.underColor, tp.color) : nullptr;
  struct TPlaced {
    const TGlyph* g;
    int gx, gy;
    TRect r;                  // clipped by the text's own rectangle
    const uint32_t* painted;  // over the known background, or null
  };
  thread_local std::vector<TPlaced> placed;
  placed.clear();
  // The run's glyphs are found first and their records asked for all at once: they lie
  // apart in memory, and each was met after the last had come.
  thread_local std::vector<const TGlyph*> glyphs;
  glyphs.resize(run.chars.size());
  for (const char32_t c : run.chars) fi->PrefetchGlyph(c);
  for (size_t i = 0; i < run.chars.size(); ++i) {
    const char32_t c = run.chars[i];
    glyphs[i] = c > U' ' && c != 0x3000 ? &fi->Glyph(c) : nullptr;
    if (glyphs[i]) __builtin_prefetch(glyphs[i]);
  }
  int drawnLeft = INT_MAX, drawnRight = INT_MIN;
  int pen = x;
  int base = y + fi->ascent;
  for (size_t i = 0; i < run.chars.size(); ++i) {
    if (glyphs[i]) {
      const TGlyph& g = *glyphs[i];
      const int gx = pen + g.left, gy = base - g.top;
      TRect r(gx, gy, gx + g.w, gy + g.h);
      // Clipped here rather than by a call: each glyph of each cell comes through, and the
      // rectangle written back by a call and read at once stalled the processor.
      if (tp.clip)
        r = TRect(std::max(r.Left, tp.clip->Left), std::max(r.Top, tp.clip->Top), std::min(r.Right, tp.clip->Right),
                  std::min(r.Bottom, tp.clip->Bottom));
      if (g.w > 0 && r.Left < r.Right && r.Top < r.Bottom) {
        const bool known = table && (r.Left >= drawnRight || r.Right <= drawnLeft) && r.Left >= tp.under->Left &&
                           r.Top >= tp.under->Top && r.Right <= tp.under->Right && r.Bottom <= tp.under->Bottom;
        drawnLeft = std::min(drawnLeft, r.Left);
        drawnRight = std::max(drawnRight, r.Right);
        const uint32_t* painted = known ? PaintedGlyph(g, tp.underColor, tp.color, table) : nullptr;
        if (painted) {
          // Kept pixels lie apart from the surface, which the last paint drove out of the
          // nearer caches: asked for now, they come while the fill before them is written.
          const char* from = reinterpret_cast<const char*>(painted);
          const char* end = reinterpret_cast<const char*>(painted + g.bits.size());
          for (; from < end; from += 64) __builtin_prefetch(from);
        }
        placed.push_back({&g, gx, gy, r, painted});
      }
    }
    pen += run.adv[i];
  }
  auto at = [](const TPlaced& p, int xx, int yy) { return static_cast<size_t>(yy - p.gy) * p.g->w + (xx - p.gx); };
  auto putPainted = [&](const TPlaced& p, uint32_t* row, int x1, int x2, int yy) {
    CopyShortRun(row + x1, p.painted + at(p, x1, yy), x2 - x1);
  };
  if (tp.fillUnder) {
    // The fill and the glyphs known to lie on it a row at a time: the row's pixels are
    // written while they are at hand, rather than filled and sought again for the text.
    ForEachClipRect(clip, *tp.under, [&](const TRect& c) {
      // A cell's rows are short runs far apart, each met by the processor as a stream of
      // its own: their lines are asked for at once, rather than a row's after the last.
      for (int yy = c.Top; yy < c.Bottom; ++yy) {
        const char* from = reinterpret_cast<const char*>(t->Row(yy) + c.Left);
        const char* end = reinterpret_cast<const char*>(t->Row(yy) + c.Right);
        for (; from < end; from += 64) __builtin_prefetch(from, 1);
        __builtin_prefetch(end - 1, 1);
      }
      // Each glyph's part within the rectangle, worked out once rather than on each row.
      struct TPart {
        int x, n, top, bottom, stride;
        const uint32_t* from;  // the glyph's pixels at x on its top row
      };
      thread_local std::vector<TPart> parts;
      parts.clear();
      for (const TPlaced& p : placed) {
        const int x1 = std::max(p.r.Left, c.Left), x2 = std::min(p.r.Right, c.Right);
        const int top = std::max(p.r.Top, c.Top), bottom = std::min(p.r.Bottom, c.Bottom);
        if (p.painted && x1 < x2 && top < bottom)
          parts.push_back({x1, x2 - x1, top, bottom, p.g->w, p.painted + at(p, x1, top)});
      }
      for (int yy = c.Top; yy < c.Bottom; ++yy) {
        uint32_t* row = t->Row(yy);
        StorePixels(row + c.Left, c.Right - c.Left, tp.underColor);
        for (TPart& part : parts) {
          if (yy < part.top || yy >= part.bottom) continue;
          CopyShortRun(row + part.x, part.from, part.n);
          part.from += part.stride;
        }
      }
    });
  }
  // The rest in the run's order: a glyph over another blends with what that one drew;
  // one known to meet none cannot be met by an earlier one either.
  for (const TPlaced& p : placed) {
    if (p.painted && tp.fillUnder) continue;
    ForEachClipRect(clip, p.r, [&](const TRect& c) {
      for (int yy = c.Top; yy < c.Bottom; ++yy) {
        const uint8_t* src = &p.g->bits[at(p, c.Left, yy)];
        uint32_t* row = t->Row(yy);
        if (p.painted) {
          putPainted(p, row, c.Left, c.Right, yy);
          continue;
        }
        if (!tp.mono) {
          BlendCoverageIn(row + c.Left, src, c.Right - c.Left, tp.color);
          continue;
        }
        for (int xx = c.Left; xx < c.Right; ++xx, ++src)
          if (*src >= 128) row[xx] = tp.color;
      }
    });
  }
  TPaint p;
  p.color = tp.color;
  auto line = [&](int x1, int x2, int yy, int th) {
    TRect r(x1, yy, x2, yy + th);
    if (tp.clip) IntersectRect(r, r, *tp.clip);
    FillSurfaceRect(dc, r, p);
  };
  if (tp.underline) line(x, x + run.width, base + fi->ulPos, fi->ulThick);
  if (tp.strike) line(x, x + run.width, base - fi->soPos, fi->soThick);
  if (tp.prefixUnderline) {
    for (int idx : *tp.prefixUnderline) {
      if (idx < 0 || idx >= static_cast<int>(run.chars.size())) continue;
      int cx = x;
      for (int k = 0; k < idx; ++k) cx += run.adv[k];
      line(cx, cx + run.adv[idx], base + fi->ulPos, fi->ulThick);
    }
  }
}

// Draws a run turned by the font's escapement about the reference point (surface
// coordinates); (ax, ay) is the reference's place in the unturned text box.
static void RenderRotated(HDC dc, TFontInstance* fi, const TRun& run, POINT ref, int ax, int ay, int tenths,
                          const TTextPaint& tp, bool opaque, uint32_t bk) {
  TSurface* t = Target(dc);
  if (!t) return;
  int W = std::max(run.width, 1), H = fi->height;
  std::vector<uint8_t> cov(static_cast<size_t>(W) * H, 0);
  int pen = 0;
  for (size_t i = 0; i < run.chars.size(); ++i) {
    char32_t c = run.chars[i];
    if (c > U' ') {
      const TGlyph& g = fi->Glyph(c);
      int gx = pen + g.left, gy = fi->ascent - g.top;
      for (int yy = 0; yy < g.h; ++yy)
        for (int xx = 0; xx < g.w; ++xx) {
          int X = gx + xx, Y = gy + yy;
          if (X < 0 || Y < 0 || X >= W || Y >= H) continue;
          uint8_t& d = cov[static_cast<size_t>(Y) * W + X];
          d = std::max(d, g.bits[static_cast<size_t>(yy) * g.w + xx]);
        }
    }
    pen += run.adv[i];
  }
  auto hline = [&](int yy, int th) {
    for (int k = 0; k < th; ++k)
      if (yy + k >= 0 && yy + k < H) std::fill_n(&cov[static_cast<size_t>(yy + k) * W], run.width, 255);
  };
  if (tp.underline) hline(fi->ascent + fi->ulPos, fi->ulThick);
  if (tp.strike) hline(fi->ascent - fi->soPos, fi->soThick);
  double ang = tenths * M_PI / 1800.0;
  double cs = std::cos(ang), sn = std::sin(ang);
  int q = ((tenths % 3600) + 3600) % 3600;
  if (q == 900) {
    cs = 0;
    sn = 1;
  } else if (q == 1800) {
    cs = -1;
    sn = 0;
  } else if (q == 2700) {
    cs = 0;
    sn = -1;
  }
  // Local (u, v) -> device (u cos + v sin, -u sin + v cos), about the reference point.
  double minx = 1e9, maxx = -1e9, miny = 1e9, maxy = -1e9;
  const double cu[4] = {0, double(W), double(W), 0}, cv[4] = {0, 0, double(H), double(H)};
  for (int k = 0; k < 4; ++k) {
    double u = cu[k] - ax, v = cv[k] - ay;
    double dx = u * cs + v * sn, dy = -u * sn + v * cs;
    minx = std::min(minx, dx);
    maxx = std::max(maxx, dx);
    miny = std::min(miny, dy);
    maxy = std::max(maxy, dy);
  }
  TRect box(ref.X + static_cast<int>(std::floor(minx)), ref.Y + static_cast<int>(std::floor(miny)),
            ref.X + static_cast<int>(std::ceil(maxx)), ref.Y + static_cast<int>(std::ceil(maxy)));
  if (tp.clip) IntersectRect(box, box, *tp.clip);
  ForEachClipRect(EffClip(dc), box, [&](const TRect& c) {
    for (int yy = c.Top; yy < c.Bottom; ++yy) {
      uint32_t* row = t->Row(yy);
      for (int xx = c.Left; xx < c.Right; ++xx) {
        double dx = xx + 0.5 - ref.X, dy = yy + 0.5 - ref.Y;
        double u = dx * cs - dy * sn + ax, v = dx * sn + dy * cs + ay;
        int U = static_cast<int>(std::floor(u)), V = static_cast<int>(std::floor(v));
        if (U < 0 || V < 0 || U >= W || V >= H) continue;
        uint32_t a = cov[static_cast<size_t>(V) * W + U];
        if (opaque) row[xx] = bk;
        if (!a) continue;
        row[xx] = tp.mono ? (a >= 128 ? tp.color : row[xx]) : BlendPx(row[xx], tp.color, a);
      }
    }
  });
}

// Where the reference point lies in the unturned text box, by the DC's text alignment.
static void AlignOffsets(const TFontInstance* fi, const TRun& run, UINT align, int& ax, int& ay) {
  switch (align & TA_CENTER) {
    case TA_CENTER: ax = run.width / 2; break;
    case TA_RIGHT: ax = run.width; break;
    default: break;
  }
  if ((align & TA_BASELINE) == TA_BASELINE) ay = fi->ascent;
  else if (align & TA_BOTTOM) ay = fi->height;
}

// Text inside a path bracket adds the letters' outlines to the path (turned by the
// font's escapement about the reference point) instead of drawing them.
static void PathRun(HDC dc, TFontInstance* fi, const TRun& run, int x, int y, UINT align) {
  int ax = 0, ay = 0;
  AlignOffsets(fi, run, align, ax, ay);
  const double ang = dc->st.font->lfa.lfEscapement * M_PI / 1800.0;
  const double cs = std::cos(ang), sn = std::sin(ang);
  int pen = 0;
  for (size_t i = 0; i < run.chars.size(); ++i) {
    for (const auto& contour : fi->Outline(run.chars[i])) {
      std::vector<POINT> fig;
      for (const auto& [gx, gy] : contour) {
        const double u = pen + gx - ax, v = fi->ascent + gy - ay;
        fig.emplace_back(static_cast<int>(std::lround(x + u * cs + v * sn)),
                         static_cast<int>(std::lround(y - u * sn + v * cs)));
      }
      if (fig.size() >= 2) dc->path.push_back(std::move(fig));
    }
    pen += run.adv[i];
  }
}

// The text functions' common path: a run at a logical reference point with the DC's
// alignment, background and font.
static BOOL OutputRun(HDC dc, int x, int y, UINT options, const RECT* rc, TRun& run, const int* dx,
                      const std::vector<int>* prefixUl = nullptr, bool forceTopLeft = false) {
  TFontInstance* fi = DCFont(dc);
  Measure(dc, fi, run, dx);
  UINT align = forceTopLeft ? 0 : dc->st.textAlign;
  if (align & TA_UPDATECP) {
    x = dc->st.curPos.X;
    y = dc->st.curPos.Y;
  }
  if (dc->inPath) {
    PathRun(dc, fi, run, x, y, align);
    if (align & TA_UPDATECP) dc->st.curPos.X += run.width;
    return TRUE;
  }
  if (!Target(dc)) {
    if (align & TA_UPDATECP) dc->st.curPos.X += run.width;
    return TRUE;
  }
  bool mono = TargetMono(dc);
  uint32_t fg = PixelOfColor(dc->st.textColor), bk = PixelOfColor(dc->st.bkColor);
  if (mono) {
    fg = ToMono(fg);
    bk = ToMono(bk);
  }
  TRect clipRect;
  bool hasClip = false;
  if (rc && (options & (ETO_OPAQUE | ETO_CLIPPED))) {
    clipRect = LRectToSurface(dc, *rc);
    hasClip = (options & ETO_CLIPPED) != 0;
  }
  const TFontObj* fo = dc->st.font;
  TTextPaint tp{fg, mono, hasClip ? &clipRect : nullptr, fo->lfa.lfUnderline != 0, fo->lfa.lfStrikeOut != 0, prefixUl};
  const int esc = fo->lfa.lfEscapement;
  if (rc && (options & ETO_OPAQUE)) {
    tp.under = &clipRect;
    tp.underColor = bk;
    // A cell's fill goes with its text; a large one is left to the fill, which parts it
    // among the cores.
    tp.fillUnder = !mono && esc % 3600 == 0 && int64_t(clipRect.Width()) * clipRect.Height() < kPartedPixels;
    if (!tp.fillUnder) {
      TPaint p;
      p.color = bk;
      FillSurfaceRect(dc, clipRect, p);
    }
  }
  POINT ref = LPtoSurface(dc, x, y);
  int ax = 0, ay = 0;
  AlignOffsets(fi, run, align, ax, ay);
  bool opaqueBox = dc->st.bkMode == OPAQUE && !(options & ETO_OPAQUE);
  if (esc % 3600 != 0) {
    RenderRotated(dc, fi, run, ref, ax, ay, esc, tp, opaqueBox, bk);
  } else {
    // With a mirrored x axis the text keeps reading left to right and covers the same
    // logical span, which now lies to the left of the reference point.
    bool flipX = LPtoDev(dc->st, x + 1, y).X < LPtoDev(dc->st, x, y).X;
    int left = flipX ? ref.X - run.width + ax : ref.X - ax, top = ref.Y - ay;
    TRect box(left, top, left + run.width, top + fi->height);
    if (opaqueBox) {
      if (hasClip) IntersectRect(box, box, clipRect);
      TPaint p;
      p.color = bk;
      FillSurfaceRect(dc, box, p);
      tp.under = &box;
      tp.underColor = bk;
    }
    RenderRun(dc, fi, run, left, top, tp);
  }
  if (align & TA_UPDATECP) dc->st.curPos.X += run.width;
  return TRUE;
}

void DrawGlyphString(HDC dc, const std::u16string& s, int x, int y, COLORREF color) {
  COLORREF old = dc->st.textColor;
  int oldMode = dc->st.bkMode;
  dc->st.textColor = color;
  dc->st.bkMode = TRANSPARENT;
  TRun run;
  run.chars = ToU32(s.data(), static_cast<int>(s.size()));
  OutputRun(dc, x, y, 0, nullptr, run, nullptr, nullptr, true);
  dc->st.textColor = old;
  dc->st.bkMode = oldMode;
}

}  // namespace gdi

using namespace gdi;

// ---------------------------------------------------------------------------------
// TextOut and ExtTextOut

static int AnsiLen(LPCSTR s, int n) { return n < 0 ? (s ? static_cast<int>(std::strlen(s)) : 0) : n; }
static int WideLen(LPCWSTR s, int n) {
  if (n >= 0) return n;
  int k = 0;
  while (s && s[k]) ++k;
  return k;
}

BOOL ExtTextOutA(HDC dc, int x, int y, UINT options, const RECT* rc, LPCSTR text, UINT count, const int* dx) {
  if (!DCOf(dc)) return FALSE;
  if (!text) count = 0;
  // Every cell of a grid comes here: the run's storage stays with the thread.
  thread_local TRun run;
  thread_local std::vector<int> cdx;
  run.chars.clear();
  cdx.clear();
  const int n = static_cast<int>(count);
  for (int i = 0; i < n;) {
    int bytes;
    const unsigned code = AnsiCodeAt(text, n, i, bytes);
    run.chars.push_back(CharOfAnsiCode(code));
    if (dx) cdx.push_back(bytes == 2 ? dx[i] + dx[i + 1] : dx[i]);
    i += bytes;
  }
  return OutputRun(dc, x, y, options, rc, run, dx ? cdx.data() : nullptr);
}

BOOL ExtTextOutW(HDC dc, int x, int y, UINT options, const RECT* rc, LPCWSTR text, UINT count, const int* dx) {
  if (!DCOf(dc)) return FALSE;
  if (!text) count = 0;
  TRun run;
  std::vector<int> cdx;
  // Surrogate pairs are one character; their advance is the first unit's entry.
  for (UINT i = 0; i < count; ++i) {
    char16_t c = text[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < count && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
      run.chars.push_back(0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00));
      if (dx) cdx.push_back(dx[i] + dx[i + 1]);
      ++i;
    } else {
      run.chars.push_back(c);
      if (dx) cdx.push_back(dx[i]);
    }
  }
  return OutputRun(dc, x, y, options, rc, run, dx ? cdx.data() : nullptr);
}

BOOL TextOutA(HDC dc, int x, int y, LPCSTR text, int count) {
  if (count < 0) return FALSE;
  return ExtTextOutA(dc, x, y, 0, nullptr, text, static_cast<UINT>(count), nullptr);
}

BOOL TextOutW(HDC dc, int x, int y, LPCWSTR text, int count) {
  if (count < 0) return FALSE;
  return ExtTextOutW(dc, x, y, 0, nullptr, text, static_cast<UINT>(count), nullptr);
}

// ---------------------------------------------------------------------------------
// Extents

static int RunWidth(HDC dc, TFontInstance* fi, const char32_t* s, size_t n) {
  int w = 0;
  for (size_t i = 0; i < n; ++i) w += fi->Advance(s[i]);
  return w + static_cast<int>(n) * dc->st.charExtra;
}

TAnsiTextMeter::TAnsiTextMeter(HDC dc) {
  if (!DCOf(dc)) return;
  TFontInstance* fi = DCFont(dc);
  // Advances by code page 936 code, kept with the font: a text costs a lookup a character.
  if (fi->ansiAdvances.empty()) fi->ansiAdvances.assign(0x10000, -1);
  font_ = fi;
  adv_ = fi->ansiAdvances.data();
  charExtra_ = dc->st.charExtra;
}

int TAnsiTextMeter::Width(const char* text, int count) const {
  int w = 0, n = 0;
  for (int i = 0; i < count; ++n) {
    int bytes;
    const unsigned code = AnsiCodeAt(text, count, i, bytes);
    int16_t& a = adv_[code];
    if (a < 0) a = static_cast<int16_t>(static_cast<TFontInstance*>(font_)->Advance(CharOfAnsiCode(code)));
    w += a;
    i += bytes;
  }
  return w + n * charExtra_;
}

int TAnsiTextMeter::PlainWidth(const char* text, int count) const {
  for (int i = 0; i < count; ++i)
    if (static_cast<unsigned char>(text[i]) < 0x20) return -1;
  return Width(text, count);
}

void TAnsiTextMeter::Learn(const uint64_t* codes) const {
  KnowCharsOfAnsiPairs(codes);
  for (unsigned word = 0; word < 0x10000 / 64; ++word)
    for (uint64_t bits = codes[word]; bits; bits &= bits - 1) {
      const unsigned code = word * 64 + static_cast<unsigned>(__builtin_ctzll(bits));
      int16_t& a = adv_[code];
      if (a < 0) a = static_cast<int16_t>(static_cast<TFontInstance*>(font_)->Advance(CharOfAnsiCode(code)));
    }
}

BOOL GetTextExtentPoint32A(HDC dc, LPCSTR text, int count, SIZE* size) {
  if (!DCOf(dc) || !size || count < 0 || (count > 0 && !text)) return FALSE;
  size->cx = TAnsiTextMeter(dc).Width(text, count);
  size->cy = DCFont(dc)->height;
  return TRUE;
}

BOOL GetTextExtentPoint32W(HDC dc, LPCWSTR text, int count, SIZE* size) {
  if (!DCOf(dc) || !size || count < 0 || (count > 0 && !text)) return FALSE;
  TFontInstance* fi = DCFont(dc);
  std::u32string s = ToU32(text, count);
  size->cx = RunWidth(dc, fi, s.data(), s.size());
  size->cy = fi->height;
  return TRUE;
}

BOOL GetTextExtentExPointA(HDC dc, LPCSTR text, int count, int maxExtent, int* fit, int* dx, SIZE* size) {
  if (!DCOf(dc) || !size || count < 0 || (count > 0 && !text)) return FALSE;
  TFontInstance* fi = DCFont(dc);
  std::vector<TAChar> chars;
  DecodeAnsi(text, count, chars);
  int w = 0, bi = 0, nfit = 0;
  bool fitting = true;
  for (const TAChar& c : chars) {
    w += fi->Advance(c.ch) + dc->st.charExtra;
    if (fitting && maxExtent >= 0 && w > maxExtent) fitting = false;
    if (fitting) nfit += c.bytes;
    for (int k = 0; k < c.bytes; ++k)
      if (dx) dx[bi + k] = w;
    bi += c.bytes;
  }
  if (fit) *fit = maxExtent < 0 ? count : nfit;
  size->cx = w;
  size->cy = fi->height;
  return TRUE;
}

BOOL GetTextExtentExPointW(HDC dc, LPCWSTR text, int count, int maxExtent, int* fit, int* dx, SIZE* size) {
  if (!DCOf(dc) || !size || count < 0 || (count > 0 && !text)) return FALSE;
  TFontInstance* fi = DCFont(dc);
  int w = 0, nfit = 0;
  bool fitting = true;
  for (int i = 0; i < count; ++i) {
    w += fi->Advance(text[i]) + dc->st.charExtra;
    if (fitting && maxExtent >= 0 && w > maxExtent) fitting = false;
    if (fitting) ++nfit;
    if (dx) dx[i] = w;
  }
  if (fit) *fit = maxExtent < 0 ? count : nfit;
  size->cx = w;
  size->cy = fi->height;
  return TRUE;
}

// ---------------------------------------------------------------------------------
// Tabbed text

// The next tab stop after pos: every defTab pixels without stops, every tabs[0] pixels
// with one, else the listed stops (past the last one, a space).
static int NextTab(int pos, int nTabs, const int* tabs, int origin, int defTab, int space) {
  if (nTabs <= 0 || !tabs) return ((pos - origin) / defTab + 1) * defTab + origin;
  if (nTabs == 1) {
    int t = std::max(tabs[0], 1);
    return ((pos - origin) / t + 1) * t + origin;
  }
  for (int i = 0; i < nTabs; ++i)
    if (tabs[i] + origin > pos) return tabs[i] + origin;
  return pos + space;
}

static DWORD TabbedCore(HDC dc, int x, int y, LPCSTR text, int count, int nTabs, const int* tabs, int origin,
                        bool draw) {
  TFontInstance* fi = DCFont(dc);
  std::vector<TAChar> chars;
  DecodeAnsi(text, count, chars);
  int defTab = 8 * fi->aveWidth;
  int pos = x;
  TRun seg;
  auto flush = [&]() {
    if (seg.chars.empty()) return;
    if (draw) {
      TRun r = seg;
      OutputRun(dc, pos, y, 0, nullptr, r, nullptr, nullptr, false);
    }
    pos += RunWidth(dc, fi, seg.chars.data(), seg.chars.size());
    seg.chars.clear();
  };
  for (const TAChar& c : chars) {
    if (c.ch == U'\t') {
      flush();
      int next = NextTab(pos, nTabs, tabs, origin, std::max(defTab, 1), fi->Advance(U' '));
      if (draw && dc->st.bkMode == OPAQUE) {
        RECT r = TRect(pos, y, next, y + fi->height);
        HBRUSH b = CreateSolidBrush(dc->st.bkColor);
        FillRect(dc, &r, b);
        DeleteObject(b);
      }
      pos = next;
    } else {
      seg.chars.push_back(c.ch);
    }
  }
  flush();
  return static_cast<DWORD>((pos - x) & 0xFFFF) | (static_cast<DWORD>(fi->height & 0xFFFF) << 16);
}

LONG TabbedTextOutA(HDC dc, int x, int y, LPCSTR text, int count, int nTabs, const int* tabs, int tabOrigin) {
  if (!DCOf(dc) || count < 0) return 0;
  return static_cast<LONG>(TabbedCore(dc, x, y, text, count, nTabs, tabs, tabOrigin, true));
}

DWORD GetTabbedTextExtentA(HDC dc, LPCSTR text, int count, int nTabs, const int* tabs) {
  if (!DCOf(dc) || count < 0) return 0;
  return TabbedCore(dc, 0, 0, text, count, nTabs, tabs, 0, false);
}

// ---------------------------------------------------------------------------------
// DrawText

namespace {

bool IsCjk(char32_t c) {
  return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x2FFFF);
}

struct TLine {
  std::u32string text;
  std::vector<int> underline;  // prefix-underlined characters
  int width = 0;
};

struct TDrawCtx {
  HDC dc;
  TFontInstance* fi;
  int tabWidth;
  bool expandTabs;
};

// Advances of a line with tabs expanded from the line's start.
int LineAdvances(const TDrawCtx& c, const std::u32string& s, std::vector<int>& adv) {
  adv.resize(s.size());
  int x = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    int a;
    if (s[i] == U'\t' && c.expandTabs) a = c.tabWidth > 0 ? ((x / c.tabWidth) + 1) * c.tabWidth - x : 0;
    else if (s[i] < U' ') a = 0;
    else a = c.fi->Advance(s[i]) + c.dc->st.charExtra;
    adv[i] = a;
    x += a;
  }
  return x;
}

int Width(const TDrawCtx& c, const std::u32string& s) {
  std::vector<int> adv;
  return LineAdvances(c, s, adv);
}

// Cuts s so that s + "..." fits in width (at least the ellipsis stays).
std::u32string EndEllipsis(const TDrawCtx& c, const std::u32string& s, int width, bool wordWise) {
  const std::u32string dots = U"...";
  int dw = Width(c, dots);
  std::vector<int> adv;
  LineAdvances(c, s, adv);
  int x = 0;
  size_t n = 0;
  while (n < s.size() && x + adv[n] + dw <= width) x += adv[n++];
  if (wordWise) {
    size_t k = n;
    while (k > 0 && s[k - 1] != U' ' && !IsCjk(s[k - 1])) --k;
    if (k > 0) n = k;
  }
  while (n > 0 && s[n - 1] == U' ') --n;
  return s.substr(0, n) + dots;
}

std::u32string PathEllipsis(const TDrawCtx& c, const std::u32string& s, int width) {
  size_t slash = s.find_last_of(U"\\/");
  if (slash == std::u32string::npos) return EndEllipsis(c, s, width, false);
  std::u32string tail = s.substr(slash);
  std::u32string dots = U"...";
  if (Width(c, dots + tail) > width) return EndEllipsis(c, dots + tail, width, false);
  std::u32string head = s.substr(0, slash);
  while (!head.empty() && Width(c, head + dots + tail) > width) head.pop_back();
  return head + dots + tail;
}

// Splits into lines: hard breaks, then word wrapping within width.
void BreakLines(const TDrawCtx& c, const std::u32string& text, const std::vector<int>& ul, UINT fmt, int width,
                std::vector<TLine>& lines) {
  std::vector<std::pair<size_t, size_t>> paras;  // [start, end) in text
  if (fmt & DT_SINGLELINE) {
    paras.push_back({0, text.size()});
  } else {
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
      if (text[i] == U'\r' || text[i] == U'\n') {
        paras.push_back({start, i});
        if (text[i] == U'\r' && i + 1 < text.size() && text[i + 1] == U'\n') ++i;
        start = i + 1;
      }
    }
    paras.push_back({start, text.size()});
  }
  auto emit = [&](size_t a, size_t b) {
    TLine l;
    for (size_t i = a; i < b; ++i) {
      char32_t ch = text[i];
      if ((fmt & DT_SINGLELINE) && (ch == U'\r' || ch == U'\n')) continue;
      if (std::find(ul.begin(), ul.end(), static_cast<int>(i)) != ul.end())
        l.underline.push_back(static_cast<int>(l.text.size()));
      l.text.push_back(ch);
    }
    lines.push_back(std::move(l));
  };
  bool wrap = (fmt & DT_WORDBREAK) && !(fmt & DT_SINGLELINE);
  for (auto [a, b] : paras) {
    if (!wrap) {
      emit(a, b);
      continue;
    }
    size_t start = a;
    while (true) {
      std::vector<int> adv;
      std::u32string seg = text.substr(start, b - start);
      LineAdvances(c, seg, adv);
      int x = 0;
      size_t i = 0, lastBreak = 0;  // break opportunity: characters before it form the line
      bool broke = false;
      for (; i < seg.size(); ++i) {
        char32_t ch = seg[i];
        if (ch != U' ' && x + adv[i] > width && i > 0) {
          size_t cut = lastBreak > 0 ? lastBreak : i;
          size_t end = cut;
          while (end > 0 && seg[end - 1] == U' ') --end;
          emit(start, start + end);
          start += cut;
          while (start < b && text[start] == U' ') ++start;
          broke = true;
          break;
        }
        x += adv[i];
        if (ch == U' ' || ch == U'\t') lastBreak = i + 1;
        else if (IsCjk(ch)) lastBreak = i + 1;
        if (i + 1 < seg.size() && IsCjk(seg[i + 1]) && ch != U' ') lastBreak = std::max(lastBreak, i + 1);
      }
      if (!broke) {
        size_t end = seg.size();
        emit(start, start + end);
        break;
      }
      if (start >= b) break;
    }
  }
}

int DrawTextCore(HDC dc, std::u32string text, RECT* rc, UINT fmt, DRAWTEXTPARAMS* params, std::u32string* modified) {
  TFontInstance* fi = DCFont(dc);
  int tabChars = 8;
  if (fmt & DT_TABSTOP) {
    tabChars = static_cast<int>((fmt >> 8) & 0xFF);
    fmt &= ~0xFF00u;
  }
  if (params && params->iTabLength > 0) tabChars = params->iTabLength;
  TDrawCtx c{dc, fi, tabChars * fi->aveWidth, (fmt & DT_EXPANDTABS) != 0};
  int lm = params ? params->iLeftMargin : 0, rm = params ? params->iRightMargin : 0;
  TRect r = *rc;
  r.Left += lm;
  r.Right -= rm;
  int avail = r.Right - r.Left;

  // Prefix characters: "&x" underlines x, "&&" is "&".
  std::vector<int> ul;
  if (!(fmt & DT_NOPREFIX)) {
    std::u32string out;
    for (size_t i = 0; i < text.size(); ++i) {
      if (text[i] == U'&') {
        if (i + 1 < text.size() && text[i + 1] == U'&') {
          out.push_back(U'&');
          ++i;
        } else if (i + 1 < text.size()) {
          ul.push_back(static_cast<int>(out.size()));
        }
        continue;
      }
      out.push_back(text[i]);
    }
    text.swap(out);
    if (fmt & DT_HIDEPREFIX) ul.clear();
  }

  // Nothing to show measures and draws nothing, as the platform does (labels add a space
  // when they want the height of an empty line).
  if (text.empty()) {
    if (fmt & DT_CALCRECT) {
      rc->Right = rc->Left;
      rc->Bottom = rc->Top;
    }
    if (params) params->uiLengthDrawn = 0;
    return 0;
  }

  std::vector<TLine> lines;
  BreakLines(c, text, ul, fmt, avail, lines);
  int lineH = fi->height + ((fmt & DT_EXTERNALLEADING) ? fi->extLeading : 0);

  // Ellipses: single lines (or unwrapped ones) that run past the right edge.
  bool ell = fmt & (DT_END_ELLIPSIS | DT_PATH_ELLIPSIS | DT_WORD_ELLIPSIS);
  if (ell) {
    bool wrap = (fmt & DT_WORDBREAK) && !(fmt & DT_SINGLELINE);
    if (wrap) {
      // The last line that fits the rectangle ends with an ellipsis when text is left over.
      int fitLines = std::max(1, r.Height() / std::max(lineH, 1));
      if (static_cast<int>(lines.size()) > fitLines && (fmt & (DT_END_ELLIPSIS | DT_WORD_ELLIPSIS))) {
        lines.resize(static_cast<size_t>(fitLines));
        TLine& last = lines.back();
        last.text = EndEllipsis(c, last.text + U"...", avail, false);
        if (last.text.size() >= 3 && Width(c, last.text) > avail) last.text = EndEllipsis(c, last.text, avail, false);
      }
    } else {
      for (TLine& l : lines) {
        if (Width(c, l.text) <= avail) continue;
        if (fmt & DT_PATH_ELLIPSIS) l.text = PathEllipsis(c, l.text, avail);
        else l.text = EndEllipsis(c, l.text, avail, (fmt & DT_WORD_ELLIPSIS) != 0);
        l.underline.erase(std::remove_if(l.underline.begin(), l.underline.end(),
                                         [&](int i) { return i >= static_cast<int>(l.text.size()) - 3; }),
                          l.underline.end());
      }
    }
    if ((fmt & DT_MODIFYSTRING) && modified && !lines.empty()) *modified = lines[0].text;
  }

  int maxW = 0;
  for (TLine& l : lines) {
    l.width = Width(c, l.text);
    maxW = std::max(maxW, l.width);
  }
  int total = static_cast<int>(lines.size()) * lineH;
  if (fmt & DT_CALCRECT) {
    rc->Right = rc->Left + lm + maxW + rm;
    rc->Bottom = rc->Top + total;
    if (params) params->uiLengthDrawn = static_cast<UINT>(text.size());
    return total;
  }

  int y = r.Top;
  if (fmt & DT_SINGLELINE) {
    if (fmt & DT_VCENTER) y = r.Top + (r.Height() - lineH) / 2;
    else if (fmt & DT_BOTTOM) y = r.Bottom - lineH;
  }
  TRect clip = r;
  clip.Left -= lm;
  clip.Right += rm;
  bool noClip = (fmt & DT_NOCLIP) != 0;
  int oldExtra = dc->st.charExtra;
  for (size_t i = 0; i < lines.size(); ++i) {
    TLine& l = lines[i];
    int ly = y + static_cast<int>(i) * lineH;
    if ((fmt & DT_EDITCONTROL) && i > 0 && ly + lineH > r.Bottom) break;
    int x = r.Left;
    if (fmt & DT_CENTER) x = r.Left + (avail - l.width) / 2;
    else if (fmt & DT_RIGHT) x = r.Right - l.width;
    // Tabs become spaces of the expanded width.
    TRun run;
    std::vector<int> adv;
    LineAdvances(c, l.text, adv);
    run.chars = l.text;
    for (char32_t& ch : run.chars)
      if (ch < U' ') ch = U' ';
    if (fmt & DT_PREFIXONLY) {
      for (char32_t& ch : run.chars) ch = U' ';
    }
    OutputRun(dc, x, ly, noClip ? 0 : ETO_CLIPPED, noClip ? nullptr : &clip, run, adv.data(),
              l.underline.empty() ? nullptr : &l.underline, true);
  }
  dc->st.charExtra = oldExtra;
  if (params) params->uiLengthDrawn = static_cast<UINT>(text.size());
  if ((fmt & DT_SINGLELINE) && (fmt & (DT_VCENTER | DT_BOTTOM))) return y - r.Top + lineH;
  return total;
}

}  // namespace

int DrawTextW(HDC dc, LPCWSTR text, int count, RECT* rc, UINT format) {
  return DrawTextExW(dc, const_cast<LPWSTR>(text), count, rc, format & ~DT_MODIFYSTRING, nullptr);
}

int DrawTextExW(HDC dc, LPWSTR text, int count, RECT* rc, UINT format, DRAWTEXTPARAMS* params) {
  if (!DCOf(dc) || !rc || (!text && count != 0)) return 0;
  int n = WideLen(text, count);
  std::u32string mod;
  int h = DrawTextCore(dc, ToU32(text, n), rc, format, params, &mod);
  if ((format & DT_MODIFYSTRING) && !mod.empty()) {
    // The caller's buffer holds the text plus room for the ellipsis.
    std::u16string w;
    for (char32_t ch : mod) {
      if (ch >= 0x10000) {
        w.push_back(static_cast<char16_t>(0xD800 + ((ch - 0x10000) >> 10)));
        w.push_back(static_cast<char16_t>(0xDC00 + ((ch - 0x10000) & 0x3FF)));
      } else {
        w.push_back(static_cast<char16_t>(ch));
      }
    }
    size_t room = static_cast<size_t>(n) + 4;
    size_t k = std::min(w.size(), room);
    std::copy_n(w.begin(), k, text);
    text[k] = 0;
  }
  return h;
}

int DrawTextA(HDC dc, LPCSTR text, int count, RECT* rc, UINT format) {
  return DrawTextExA(dc, const_cast<LPSTR>(text), count, rc, format & ~DT_MODIFYSTRING, nullptr);
}

int DrawTextExA(HDC dc, LPSTR text, int count, RECT* rc, UINT format, DRAWTEXTPARAMS* params) {
  if (!DCOf(dc) || !rc || (!text && count != 0)) return 0;
  int n = AnsiLen(text, count);
  std::vector<TAChar> chars;
  DecodeAnsi(text, n, chars);
  std::u32string s;
  s.reserve(chars.size());
  for (const TAChar& ch : chars) s.push_back(ch.ch);
  std::u32string mod;
  int h = DrawTextCore(dc, s, rc, format, params, &mod);
  if (params) {
    // The drawn length counts bytes in the system's text.
    params->uiLengthDrawn = static_cast<UINT>(n);
  }
  if ((format & DT_MODIFYSTRING) && !mod.empty()) {
    std::u16string w;
    for (char32_t ch : mod) w.push_back(static_cast<char16_t>(ch < 0x10000 ? ch : u'?'));
    AnsiString a = WideToAnsi(w);
    size_t room = static_cast<size_t>(n) + 4;
    size_t k = std::min(a.size(), room);
    if (k < a.size() && k > 0 && ByteType(a, k - 1) == mbLeadByte) --k;
    std::memcpy(text, a.data(), k);
    text[k] = 0;
  }
  return h;
}
