// Font objects, the face-name table and FreeType instances with their metrics.
#include "platform/gdi/font.h"
#include "platform/gdi/fontstart.h"

#include "platform/core/encoding.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_OUTLINE_H
#include FT_SIZES_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <tuple>

namespace gdi {

struct TFaceRef {
  FT_Face face = nullptr;
  std::string file;
  std::string family;
  bool bold = false, italic = false;
};

namespace {

std::once_flag g_fontconfigOnce;

// Fontconfig reads its configuration and font caches once; a caller that comes while
// another thread reads them waits for that reading.
void FontconfigReady() {
  std::call_once(g_fontconfigOnce, [] { FcInit(); });
}

FT_Library Lib() {
  static FT_Library lib = [] {
    FT_Library l = nullptr;
    FT_Init_FreeType(&l);
    return l;
  }();
  return lib;
}

// Symbol: the Marlett face of window decorations, drawn by the layer itself (no such font
// is installed); its metrics are the sans face's. Song: the system's song face, whose line
// is exactly its em (a 14-pixel line holds ascent and descent in 14 rows, and the forms
// give their labels that height); Cjk: the other Chinese faces.
enum class TMapped { Cjk, Sans, Serif, Mono, Symbol, Song };

struct TFaceMapEntry {
  const char* name;  // code page 936
  TMapped target;
};

// The Windows face names the forms use and what stands in for them.
const TFaceMapEntry kFaceMap[] = {
    {"宋体", TMapped::Song},
    {"新宋体", TMapped::Song},
    {"SimSun", TMapped::Song},
    {"NSimSun", TMapped::Song},
    {"黑体", TMapped::Cjk},
    {"SimHei", TMapped::Cjk},
    {"微软雅黑", TMapped::Cjk},
    {"Microsoft YaHei", TMapped::Cjk},
    {"楷体_GB2312", TMapped::Cjk},
    {"楷体", TMapped::Cjk},
    {"仿宋_GB2312", TMapped::Cjk},
    {"KaiTi", TMapped::Cjk},
    {"Arial", TMapped::Sans},
    {"Tahoma", TMapped::Sans},
    {"Verdana", TMapped::Sans},
    {"MS Sans Serif", TMapped::Sans},
    {"Microsoft Sans Serif", TMapped::Sans},
    {"MS Shell Dlg", TMapped::Sans},
    {"MS Shell Dlg 2", TMapped::Sans},
    {"System", TMapped::Sans},
    {"Segoe UI", TMapped::Sans},
    {"Times New Roman", TMapped::Serif},
    {"Courier New", TMapped::Mono},
    {"Courier", TMapped::Mono},
    {"Fixedsys", TMapped::Mono},
    {"Terminal", TMapped::Mono},
    {"Marlett", TMapped::Symbol},
};

bool SameName(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b)
    if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b))) return false;
  return *a == *b;
}

TMapped MapFace(const char* face) {
  // No name: the system's default face, the song face of the Chinese system.
  if (!*face) return TMapped::Song;
  for (const auto& e : kFaceMap)
    if (SameName(face, e.name)) return e.target;
  return TMapped::Sans;
}

const char* FamilyOf(TMapped m) {
  switch (m) {
    // A song (Ming) face, as the system's is; its line is taller than its em, so it is
    // fitted into the em (see MakeInstance). The Hei face stands in where it is missing.
    case TMapped::Song: return "AR PL UMing CN";
    case TMapped::Cjk: return "WenQuanYi Zen Hei";
    case TMapped::Serif: return "Liberation Serif";
    case TMapped::Mono: return "Liberation Mono";
    default: return "Liberation Sans";
  }
}

struct TFileMatch {
  std::string file;
  int index = 0;
  std::string family;
  bool bold = false, italic = false;
};

// Asks fontconfig for a family (or, with lang, any font for the language).
bool FindFont(const char* family, const char* lang, bool bold, bool italic, TFileMatch& out) {
  FontconfigReady();
  FcPattern* pat = FcPatternCreate();
  if (family) FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
  if (lang) FcPatternAddString(pat, FC_LANG, reinterpret_cast<const FcChar8*>(lang));
  FcPatternAddInteger(pat, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pat, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(pat, FC_SCALABLE, FcTrue);
  FcConfigSubstitute(nullptr, pat, FcMatchPattern);
  FcDefaultSubstitute(pat);
  FcResult res;
  FcPattern* m = FcFontMatch(nullptr, pat, &res);
  FcPatternDestroy(pat);
  if (!m) return false;
  bool ok = false;
  FcChar8* file = nullptr;
  if (FcPatternGetString(m, FC_FILE, 0, &file) == FcResultMatch) {
    bool familyOk = !family;
    FcChar8* fam = nullptr;
    for (int i = 0; FcPatternGetString(m, FC_FAMILY, i, &fam) == FcResultMatch; ++i) {
      if (i == 0) out.family = reinterpret_cast<const char*>(fam);
      if (family && SameName(reinterpret_cast<const char*>(fam), family)) familyOk = true;
    }
    if (lang && !family) {
      FcLangSet* ls = nullptr;
      familyOk = FcPatternGetLangSet(m, FC_LANG, 0, &ls) == FcResultMatch &&
                 FcLangSetHasLang(ls, reinterpret_cast<const FcChar8*>(lang)) != FcLangDifferentLang;
    }
    if (familyOk) {
      out.file = reinterpret_cast<const char*>(file);
      int idx = 0, weight = 0, slant = 0;
      FcPatternGetInteger(m, FC_INDEX, 0, &idx);
      FcPatternGetInteger(m, FC_WEIGHT, 0, &weight);
      FcPatternGetInteger(m, FC_SLANT, 0, &slant);
      out.index = idx;
      out.bold = weight >= FC_WEIGHT_DEMIBOLD;
      out.italic = slant != FC_SLANT_ROMAN;
      ok = true;
    }
  }
  FcPatternDestroy(m);
  return ok;
}

TFaceRef* OpenFace(const TFileMatch& m) {
  static std::map<std::pair<std::string, int>, std::unique_ptr<TFaceRef>> faces;
  auto key = std::make_pair(m.file, m.index);
  auto it = faces.find(key);
  if (it != faces.end()) return it->second.get();
  FT_Face face = nullptr;
  TFaceRef* ref = nullptr;
  if (FT_New_Face(Lib(), m.file.c_str(), m.index, &face) == 0) {
    ref = new TFaceRef();
    ref->face = face;
    ref->file = m.file;
    ref->family = m.family;
    ref->bold = m.bold;
    ref->italic = m.italic;
  }
  faces[key].reset(ref);
  return ref;
}

// What fontconfig matched for a mapped family and style, with the usual fallbacks: asked
// once, by whichever thread comes first (the font thread asks ahead for those the
// start-up uses). The fonts found stay for the program's life, as the faces opened do.
bool MatchFace(TMapped target, bool bold, bool italic, TFileMatch& m) {
  // Never freed: the font thread may still ask while the program ends.
  static std::mutex& lock = *new std::mutex;
  static std::condition_variable& matched = *new std::condition_variable;
  static auto& matches = *new std::map<std::tuple<int, bool, bool>, std::pair<bool, TFileMatch>>;
  // Being matched by some thread: another that asks waits for its answer rather than
  // matching the same again (the start-up's and the font thread's often ask together).
  static auto& matching = *new std::set<std::tuple<int, bool, bool>>;
  const auto key = std::make_tuple(static_cast<int>(target), bold, italic);
  {
    std::unique_lock<std::mutex> l(lock);
    matched.wait(l, [&] { return !matching.count(key); });
    auto it = matches.find(key);
    if (it != matches.end()) {
      m = it->second.second;
      return it->second.first;
    }
    matching.insert(key);
  }
  TFileMatch found;
  bool ok = false;
  try {
    ok = FindFont(FamilyOf(target), nullptr, bold, italic, found) ||
         (target == TMapped::Song && MatchFace(TMapped::Cjk, bold, italic, found)) ||
         (target == TMapped::Cjk ? FindFont(nullptr, "zh-cn", bold, italic, found)
                                 : FindFont("Liberation Sans", nullptr, bold, italic, found)) ||
         FindFont(target == TMapped::Cjk ? "sans-serif" : (target == TMapped::Serif ? "serif" : "sans-serif"), nullptr,
                  bold, italic, found) ||
         FindFont(nullptr, nullptr, bold, italic, found);
  } catch (...) {
    // Those waiting match it themselves.
    std::lock_guard<std::mutex> l(lock);
    matching.erase(key);
    matched.notify_all();
    throw;
  }
  std::lock_guard<std::mutex> l(lock);
  const auto& kept = matches.emplace(key, std::make_pair(ok, found)).first->second;
  matching.erase(key);
  matched.notify_all();
  m = kept.second;
  return kept.first;
}

// The face for a mapped family and style.
TFaceRef* FaceFor(TMapped target, bool bold, bool italic) {
  TFileMatch m;
  return MatchFace(target, bold, italic, m) ? OpenFace(m) : nullptr;
}

FT_Size NewSize(TFaceRef* f, int ppem, double scale = 1) {
  if (!f) return nullptr;
  FT_Size size = nullptr;
  if (FT_New_Size(f->face, &size) != 0) return nullptr;
  FT_Activate_Size(size);
  if (scale == 1) {
    FT_Set_Pixel_Sizes(f->face, 0, static_cast<FT_UInt>(std::max(ppem, 1)));
  } else {
    const auto px = static_cast<FT_F26Dot6>(std::lround(std::max(ppem, 1) * scale * 64));
    FT_Set_Char_Size(f->face, 0, std::max<FT_F26Dot6>(px, 64), 72, 72);
  }
  return size;
}

// The face's line (the system's ascent and descent) in font units.
std::pair<int, int> WinLine(TFaceRef* f) {
  const int upem = f ? f->face->units_per_EM : 2048;
  TT_OS2* os2 = f ? static_cast<TT_OS2*>(FT_Get_Sfnt_Table(f->face, FT_SFNT_OS2)) : nullptr;
  if (os2 && os2->usWinAscent + os2->usWinDescent > 0) return {os2->usWinAscent, os2->usWinDescent};
  return {upem * 9 / 10, upem / 4};
}

// The largest size at which the system draws its song face from bitmaps.
constexpr int kSongBitmapsUpTo = 16;

// How much smaller a face is drawn so that its line fits into its em.
double EmFit(TFaceRef* f) {
  if (!f) return 1;
  const auto [a, d] = WinLine(f);
  return std::min(1.0, static_cast<double>(f->face->units_per_EM) / (a + d));
}

int Scale(int units, int ppem, int upem, bool up = false) {
  double v = static_cast<double>(units) * ppem / upem;
  return static_cast<int>(up ? std::ceil(v - 1e-6) : std::floor(v + 0.5));
}

struct TInstanceKey {
  int target, ppem, bold, italic;
  bool operator<(const TInstanceKey& o) const {
    return std::tie(target, ppem, bold, italic) < std::tie(o.target, o.ppem, o.bold, o.italic);
  }
};

TFontInstance* MakeInstance(TMapped target, int requestedHeight, bool bold, bool italic) {
  // Beyond the largest height a font is drawn at it is drawn at that one, on its side of
  // zero (the most negative height has no positive of its own).
  const int lfHeight = static_cast<int>(std::clamp<int64_t>(requestedHeight, -kMaxFontHeight, kMaxFontHeight));
  TFaceRef* primary = FaceFor(target, bold, italic);
  TFaceRef* hei = FaceFor(TMapped::Cjk, bold, italic);
  TFaceRef* fallback = target == TMapped::Cjk ? primary : hei;
  // The song face's stand-in is fitted into the song line, and so is the Hei face that
  // draws what it lacks; where the stand-in is missing, the Hei face is the song face
  // as it is.
  const bool emLine = target == TMapped::Song && primary && primary != hei;
  if (target == TMapped::Song && !emLine) fallback = primary;
  // The em size: a negative height is the character height, a positive one the cell
  // height (ascent + descent of the face).
  int ppem = 12;
  int upem = primary ? primary->face->units_per_EM : 2048;
  auto [winA, winD] = WinLine(primary);
  TT_OS2* os2 = primary ? static_cast<TT_OS2*>(FT_Get_Sfnt_Table(primary->face, FT_SFNT_OS2)) : nullptr;
  const double lineUnits = emLine ? upem : winA + winD;
  if (lfHeight < 0) ppem = -lfHeight;
  else if (lfHeight > 0) ppem = std::max(1, static_cast<int>(std::lround(lfHeight * upem / lineUnits)));
  static std::map<TInstanceKey, std::unique_ptr<TFontInstance>> cache;
  TInstanceKey key{static_cast<int>(target), ppem * 4 + (lfHeight > 0 ? 1 : 0), bold, italic};
  // Cell heights keep the requested height exactly; the key tells them apart.
  if (lfHeight > 0) key.ppem = lfHeight * 4 + 2;
  auto it = cache.find(key);
  if (it != cache.end()) return it->second.get();

  auto* fi = new TFontInstance();
  cache[key].reset(fi);
  fi->ppem = ppem;
  fi->bold = bold;
  fi->italic = italic;
  fi->primary = primary;
  fi->fallback = fallback;
  fi->cjkPrimary = target == TMapped::Cjk;
  fi->fixedPitch = target == TMapped::Mono;
  fi->symbol = target == TMapped::Symbol;
  fi->family_ = target == TMapped::Serif ? FF_ROMAN : target == TMapped::Mono ? FF_MODERN : FF_SWISS;
  fi->upem = upem;
  if (primary) fi->family = primary->family;
  fi->synthBold = bold && primary && !primary->bold;
  fi->synthItalic = italic && primary && !primary->italic;
  fi->synthBoldFallback = bold && fallback && !fallback->bold;
  fi->synthItalicFallback = italic && fallback && !fallback->italic;
  fi->boldExtra = std::max(1, ppem / 24);
  fi->emAdvances = emLine;
  if (emLine) {
    fi->primaryScale = EmFit(primary);
    fi->fallbackScale = EmFit(fallback);
  }
  fi->primarySize = NewSize(primary, ppem, fi->primaryScale);
  if (emLine && ppem <= kSongBitmapsUpTo)
    for (int i = 0; i < primary->face->num_fixed_sizes; ++i)
      if (primary->face->available_sizes[i].height == ppem) {
        FT_Size strike = nullptr;
        if (FT_New_Size(primary->face, &strike) != 0) break;
        FT_Activate_Size(strike);
        if (FT_Select_Size(primary->face, i) == 0) fi->bitmapSize = strike;
        else FT_Done_Size(strike);
        break;
      }
  fi->fallbackSize = fallback == primary ? fi->primarySize : NewSize(fallback, ppem, fi->fallbackScale);

  if (emLine) {
    // The line is the em, split as the fitted face splits its own.
    fi->ascent = static_cast<int>(std::lround(ppem * static_cast<double>(winA) / (winA + winD)));
    fi->descent = ppem - fi->ascent;
  } else {
    fi->ascent = Scale(winA, ppem, upem, true);
    fi->descent = Scale(winD, ppem, upem, true);
  }
  if (lfHeight > 0) fi->descent = std::max(0, lfHeight - fi->ascent);
  fi->height = fi->ascent + fi->descent;
  fi->intLeading = std::max(0, fi->height - ppem);
  TT_HoriHeader* hhea = primary ? static_cast<TT_HoriHeader*>(FT_Get_Sfnt_Table(primary->face, FT_SFNT_HHEA)) : nullptr;
  if (hhea) {
    int ext = hhea->Line_Gap - ((winA + winD) - (hhea->Ascender - hhea->Descender));
    fi->extLeading = std::max(0, Scale(ext, ppem, upem));
  }
  int avg = os2 ? os2->xAvgCharWidth : upem / 2;
  fi->aveWidth = avg > upem * 6 / 10 ? (ppem + 1) / 2 : std::max(1, Scale(avg, ppem, upem));
  if (primary)
    fi->maxWidth = Scale(static_cast<int>(primary->face->bbox.xMax - primary->face->bbox.xMin), ppem, upem, true);
  if (fi->maxWidth <= 0) fi->maxWidth = ppem;
  if (fi->synthBold) {
    fi->aveWidth += fi->boldExtra;
    fi->maxWidth += fi->boldExtra;
  }
  TT_Postscript* post = primary ? static_cast<TT_Postscript*>(FT_Get_Sfnt_Table(primary->face, FT_SFNT_POST)) : nullptr;
  if (post) {
    fi->ulPos = std::max(1, Scale(-static_cast<int>(static_cast<FT_Short>(post->underlinePosition)), ppem, upem));
    fi->ulThick = std::max(1, Scale(static_cast<FT_Short>(post->underlineThickness), ppem, upem));
  }
  fi->ulPos = std::min(fi->ulPos, std::max(1, fi->descent - fi->ulThick));
  if (os2) {
    fi->soPos = std::max(1, Scale(os2->yStrikeoutPosition, ppem, upem));
    fi->soThick = std::max(1, Scale(os2->yStrikeoutSize, ppem, upem));
    if (os2->version >= 2) {
      fi->xHeight = static_cast<int>(std::lround(Scale(os2->sxHeight, ppem, upem) * fi->primaryScale));
      fi->capHeight = static_cast<int>(std::lround(Scale(os2->sCapHeight, ppem, upem) * fi->primaryScale));
    }
  } else {
    fi->soPos = fi->ascent / 3;
  }
  if (italic) {
    if (hhea && !fi->synthItalic && hhea->caret_Slope_Run != 0) {
      fi->slopeRise = hhea->caret_Slope_Rise;
      fi->slopeRun = hhea->caret_Slope_Run;
    } else {
      fi->slopeRise = 100;
      fi->slopeRun = 21;
    }
  }
  return fi;
}

}  // namespace

// The Marlett glyphs the window decorations use, drawn into a square of the em size:
// "r" the close cross, "0" minimise, "1" maximise, "2" restore, "3" to "6" the arrows
// left, right, up and down, "a" the check mark. Other codes are blank.
namespace {

void SymbolGlyph(char32_t c, int size, TGlyph& g) {
  g.w = g.h = size;
  g.bits.assign(static_cast<size_t>(size) * size, 0);
  auto put = [&](int x, int y) {
    if (x >= 0 && y >= 0 && x < size && y < size) g.bits[static_cast<size_t>(y) * size + x] = 255;
  };
  const int in = std::max(1, size / 5), lo = in, hi = size - 1 - in, thick = size >= 10 ? 2 : 1;
  auto hline = [&](int y, int x0, int x1) {
    for (int x = x0; x <= x1; ++x) put(x, y);
  };
  auto vline = [&](int x, int y0, int y1) {
    for (int y = y0; y <= y1; ++y) put(x, y);
  };
  const int mid = size / 2;
  switch (c) {
    case U'r':
      for (int i = 0; i <= hi - lo; ++i)
        for (int t = 0; t < thick; ++t) {
          put(lo + i + t, lo + i);
          put(hi - i - t, lo + i);
        }
      break;
    case U'0':
      for (int t = 0; t < thick; ++t) hline(hi - t, lo, hi);
      break;
    case U'1':
      for (int t = 0; t < thick; ++t) hline(lo + t, lo, hi);
      hline(hi, lo, hi);
      vline(lo, lo, hi);
      vline(hi, lo, hi);
      break;
    case U'2': {
      const int d = std::max(2, size / 4);
      hline(lo, lo + d, hi);
      vline(hi, lo, hi - d);
      hline(lo + d, lo, hi - d);
      hline(hi, lo, hi - d);
      vline(lo, lo + d, hi);
      vline(hi - d, lo + d, hi);
      vline(lo + d, lo, lo + d);
      break;
    }
    case U'3':
    case U'4':
    case U'5':
    case U'6': {
      const int half = std::max(1, (hi - lo) / 2);
      for (int i = 0; i <= half; ++i) {
        const int len = i;  // the triangle widens from its point
        if (c == U'3') vline(mid - half / 2 + i, mid - len, mid + len);
        if (c == U'4') vline(mid + half / 2 - i, mid - len, mid + len);
        if (c == U'5') hline(mid - half / 2 + i, mid - len, mid + len);
        if (c == U'6') hline(mid + half / 2 - i, mid - len, mid + len);
      }
      break;
    }
    case U'a': {
      const int x0 = lo, y0 = mid;
      const int down = std::max(1, (hi - lo) / 3);
      for (int i = 0; i <= down; ++i)
        for (int t = 0; t < thick + 1; ++t) put(x0 + i, y0 + i + t - 1);
      for (int i = 0; i <= hi - (x0 + down); ++i)
        for (int t = 0; t < thick + 1; ++t) put(x0 + down + i, y0 + down - i + t - 1);
      break;
    }
    default: break;
  }
}

}  // namespace

TFontInstance::TPick TFontInstance::Pick(char32_t c) const {
  if (primary && (FT_Get_Char_Index(primary->face, c) != 0 || !fallback))
    return {primary, primarySize, synthBold, synthItalic, primaryScale};
  if (fallback) return {fallback, fallbackSize, synthBoldFallback, synthItalicFallback, fallbackScale};
  return {nullptr, nullptr, false, false, 1};
}

int TFontInstance::EmAdvance(const TPick& p, unsigned glyph) const {
  FT_Fixed units = 0;
  if (FT_Get_Advance(p.face->face, glyph, FT_LOAD_NO_SCALE, &units) != 0) return 0;
  return static_cast<int>(std::lround(static_cast<double>(units) * ppem / p.face->face->units_per_EM));
}

int TFontInstance::LoadAdvance(char32_t c) {
  if (symbol) return c < 0x20 ? 0 : ppem;
  const TPick p = Pick(c);
  if (!p.face) return 0;
  FT_UInt gi = FT_Get_Char_Index(p.face->face, c);
  if (gi == 0 && c < 0x20) return 0;
  int a = 0;
  if (emAdvances) {
    a = EmAdvance(p, gi);
  } else {
    FT_Activate_Size(static_cast<FT_Size>(p.size));
    FT_Fixed adv = 0;
    if (FT_Get_Advance(p.face->face, gi, FT_LOAD_TARGET_LIGHT, &adv) != 0) return 0;
    a = static_cast<int>((adv + 0x8000) >> 16);
  }
  if (p.synthBold) a += boldExtra;
  return a;
}

bool TFontInstance::BlackAndWhite(char32_t c) const {
  // The stand-in's Latin strokes are thinner than a pixel there and would draw pale;
  // its Chinese ones blot in black and white, and keep their grey edges.
  return emAdvances && c < 0x100 && ppem <= kSongBitmapsUpTo;
}

bool TFontInstance::LoadBitmap(const TPick& p, char32_t c) {
  if (!bitmapSize || p.face != primary || !BlackAndWhite(c) || p.synthBold || p.synthItalic) return false;
  FT_Activate_Size(static_cast<FT_Size>(bitmapSize));
  if (FT_Load_Glyph(p.face->face, FT_Get_Char_Index(p.face->face, c), FT_LOAD_DEFAULT) != 0) return false;
  return p.face->face->glyph->format == FT_GLYPH_FORMAT_BITMAP;
}

bool TFontInstance::LoadOutline(const TPick& p, char32_t c) {
  if (!p.face) return false;
  FT_Activate_Size(static_cast<FT_Size>(p.size));
  const FT_UInt gi = FT_Get_Char_Index(p.face->face, c);
  // The song line's faces are hinted across too: their thin strokes snap to whole pixels
  // and stay dark at the forms' sizes, where the system draws its song face from black
  // bitmaps; light hinting leaves them grey.
  const FT_Int32 hint = BlackAndWhite(c) ? FT_LOAD_TARGET_MONO
                        : emAdvances     ? FT_LOAD_TARGET_NORMAL
                                         : FT_LOAD_TARGET_LIGHT;
  if (FT_Load_Glyph(p.face->face, gi, FT_LOAD_NO_BITMAP | hint) != 0) return false;
  FT_GlyphSlot slot = p.face->face->glyph;
  if (slot->format != FT_GLYPH_FORMAT_OUTLINE) return true;
  if (p.synthItalic) {
    FT_Matrix m{0x10000, 0x3600, 0, 0x10000};  // about 12 degrees
    FT_Outline_Transform(&slot->outline, &m);
  }
  if (p.synthBold) FT_Outline_EmboldenXY(&slot->outline, boldExtra * 64, 0);
  // A glyph drawn smaller than its em advance stands in the middle of it, moved by whole
  // pixels so that its hinted strokes stay on the pixel grid.
  if (emAdvances && p.scale != 1) {
    const FT_Pos shift = (EmAdvance(p, gi) * 64 - (slot->linearHoriAdvance >> 10)) / 2;
    FT_Outline_Translate(&slot->outline, (shift + 32) & ~FT_Pos{63}, 0);
  }
  return true;
}

int TFontInstance::LearnAdvance(char32_t c) {
  if (c < 0x10000) {
    int16_t& a = advances_.Slot(c);
    if (a < 0) a = static_cast<int16_t>(LoadAdvance(c));
    return a;
  }
  auto it = otherAdv_.find(c);
  if (it != otherAdv_.end()) return it->second;
  int a = LoadAdvance(c);
  otherAdv_[c] = a;
  return a;
}

void KeepWithinLine(TGlyph& g, int ascent, int descent) {
  if (g.h <= ascent + descent) {
    g.top = std::max(g.top, g.h - descent);
    g.top = std::min(g.top, ascent);
    return;
  }
  // Taller than the line (the box-drawing strokes, which span the stand-in's own line):
  // the rows past it go, as the song face's cell ends there. A glyph wholly above the
  // line loses every row, no more.
  const int cut = std::clamp(g.top - ascent, 0, g.h);
  g.bits.erase(g.bits.begin(), g.bits.begin() + static_cast<ptrdiff_t>(cut) * g.w);
  g.h -= cut;
  g.top = std::min(g.top, ascent);
  g.h = std::min(g.h, ascent + descent);
  g.bits.resize(static_cast<size_t>(g.w) * g.h);
}

const TGlyph& TFontInstance::LearnGlyph(char32_t c) {
  // The basic plane's glyphs are found through pages of pointers, the rest by hash.
  const TGlyph** known = nullptr;
  if (c < 0x10000) {
    known = &glyphPages_.Slot(c);
    if (*known) return **known;
  }
  auto it = glyphs_.find(c);
  if (it != glyphs_.end()) return it->second;
  TGlyph& g = glyphs_[c];
  // Elements of the hash keep their place as it grows.
  if (known) *known = &g;
  if (c < 0x20) return g;
  if (symbol) {
    SymbolGlyph(c, ppem, g);
    g.left = 0;
    g.top = ascent;
    return g;
  }
  const TPick p = Pick(c);
  if (!LoadBitmap(p, c) && !LoadOutline(p, c)) return g;
  FT_GlyphSlot slot = p.face->face->glyph;
  if (FT_Render_Glyph(slot, BlackAndWhite(c) ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_NORMAL) != 0) return g;
  const FT_Bitmap& bm = slot->bitmap;
  g.w = static_cast<int>(bm.width);
  g.h = static_cast<int>(bm.rows);
  g.left = slot->bitmap_left;
  g.top = slot->bitmap_top;
  g.bits.resize(static_cast<size_t>(g.w) * g.h);
  for (int y = 0; y < g.h; ++y) {
    const unsigned char* row = bm.buffer + static_cast<ptrdiff_t>(y) * bm.pitch;
    uint8_t* to = &g.bits[static_cast<size_t>(y) * g.w];
    if (bm.pixel_mode == FT_PIXEL_MODE_MONO) {
      for (int x = 0; x < g.w; ++x) to[x] = (row[x >> 3] >> (7 - (x & 7))) & 1 ? 255 : 0;
    } else {
      std::memcpy(to, row, static_cast<size_t>(g.w));
    }
  }
  if (emAdvances) {
    // The song face keeps its ink inside its cell, and the forms size their labels to
    // it; hinting may push a stroke a pixel past the advance or the line, and the Hei
    // face sits lower in it.
    KeepWithinLine(g, ascent, descent);
    const int adv = Advance(c);
    if (!p.synthItalic && g.left + g.w > adv) g.left = adv - g.w;
    if (!p.synthItalic) g.left = std::max(g.left, std::min(0, adv - g.w));
  }
  return g;
}

std::vector<std::vector<std::pair<double, double>>> TFontInstance::Outline(char32_t c) {
  using TContour = std::vector<std::pair<double, double>>;
  std::vector<TContour> out;
  if (c <= U' ' || symbol) return out;
  const TPick p = Pick(c);
  if (!LoadOutline(p, c)) return out;
  FT_GlyphSlot slot = p.face->face->glyph;
  if (slot->format != FT_GLYPH_FORMAT_OUTLINE) return out;
  struct TWalk {
    std::vector<TContour>* out;
    double x = 0, y = 0;
    void To(double nx, double ny) {
      x = nx;
      y = ny;
      out->back().emplace_back(x / 64.0, -y / 64.0);
    }
  } walk{&out};
  FT_Outline_Funcs funcs{};
  funcs.move_to = [](const FT_Vector* to, void* user) {
    auto* w = static_cast<TWalk*>(user);
    w->out->emplace_back();
    w->To(to->x, to->y);
    return 0;
  };
  funcs.line_to = [](const FT_Vector* to, void* user) {
    static_cast<TWalk*>(user)->To(to->x, to->y);
    return 0;
  };
  funcs.conic_to = [](const FT_Vector* ctl, const FT_Vector* to, void* user) {
    auto* w = static_cast<TWalk*>(user);
    const double x0 = w->x, y0 = w->y;
    for (int i = 1; i <= 6; ++i) {
      const double t = i / 6.0, u = 1 - t;
      w->To(u * u * x0 + 2 * u * t * ctl->x + t * t * to->x, u * u * y0 + 2 * u * t * ctl->y + t * t * to->y);
    }
    return 0;
  };
  funcs.cubic_to = [](const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
    auto* w = static_cast<TWalk*>(user);
    const double x0 = w->x, y0 = w->y;
    for (int i = 1; i <= 8; ++i) {
      const double t = i / 8.0, u = 1 - t;
      w->To(u * u * u * x0 + 3 * u * u * t * c1->x + 3 * u * t * t * c2->x + t * t * t * to->x,
            u * u * u * y0 + 3 * u * u * t * c1->y + 3 * u * t * t * c2->y + t * t * t * to->y);
    }
    return 0;
  };
  FT_Outline_Decompose(&slot->outline, &funcs, &walk);
  for (TContour& contour : out)
    if (!contour.empty()) contour.push_back(contour.front());
  return out;
}

TFontInstance* InstanceOf(TFontObj* f) {
  if (!f) return nullptr;
  if (!f->inst) {
    const LOGFONTA& lf = f->lfa;
    f->inst = MakeInstance(MapFace(lf.lfFaceName), lf.lfHeight, lf.lfWeight >= FW_SEMIBOLD, lf.lfItalic != 0);
  }
  return f->inst;
}

TFontInstance* DCFont(HDC dc) { return InstanceOf(dc->st.font); }

}  // namespace gdi

using namespace gdi;

// ---------------------------------------------------------------------------------
// Font objects

static void WideFaceFromAnsi(const char* a, WCHAR* w) {
  WideString ws = AnsiToWide(std::string(a, strnlen(a, LF_FACESIZE)));
  size_t n = std::min<size_t>(ws.size(), LF_FACESIZE - 1);
  std::copy_n(ws.begin(), n, w);
  w[n] = 0;
}

static void AnsiFaceFromWide(const WCHAR* w, char* a) {
  size_t len = 0;
  while (len < LF_FACESIZE && w[len]) ++len;
  AnsiString as = WideToAnsi(WideString(w, len));
  size_t n = std::min<size_t>(as.size(), LF_FACESIZE - 1);
  // Never cut a double-byte character in two.
  if (n < as.size() && n > 0 && ByteType(as, n) == mbTrailByte) --n;
  std::memcpy(a, as.data(), n);
  a[n] = 0;
}

static void CopyHeader(const auto& src, auto& dst) {
  dst.lfHeight = src.lfHeight;
  dst.lfWidth = src.lfWidth;
  dst.lfEscapement = src.lfEscapement;
  dst.lfOrientation = src.lfOrientation;
  dst.lfWeight = src.lfWeight;
  dst.lfItalic = src.lfItalic;
  dst.lfUnderline = src.lfUnderline;
  dst.lfStrikeOut = src.lfStrikeOut;
  dst.lfCharSet = src.lfCharSet;
  dst.lfOutPrecision = src.lfOutPrecision;
  dst.lfClipPrecision = src.lfClipPrecision;
  dst.lfQuality = src.lfQuality;
  dst.lfPitchAndFamily = src.lfPitchAndFamily;
}

LOGFONTW WideLogFont(const LOGFONTA& lf) {
  LOGFONTW w{};
  CopyHeader(lf, w);
  WideFaceFromAnsi(lf.lfFaceName, w.lfFaceName);
  return w;
}

HFONT CreateFontIndirectA(const LOGFONTA* lf) {
  if (!lf) return nullptr;
  auto* f = new TFontObj();
  f->lfa = *lf;
  f->lfa.lfFaceName[LF_FACESIZE - 1] = 0;
  f->lfw = WideLogFont(f->lfa);
  RegisterObject(f);
  return f;
}

HFONT CreateFontIndirectW(const LOGFONTW* lf) {
  if (!lf) return nullptr;
  auto* f = new TFontObj();
  f->lfw = *lf;
  f->lfw.lfFaceName[LF_FACESIZE - 1] = 0;
  CopyHeader(f->lfw, f->lfa);
  AnsiFaceFromWide(f->lfw.lfFaceName, f->lfa.lfFaceName);
  RegisterObject(f);
  return f;
}

HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic, DWORD underline,
                  DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                  DWORD pitchAndFamily, LPCSTR faceName) {
  LOGFONTA lf{};
  lf.lfHeight = height;
  lf.lfWidth = width;
  lf.lfEscapement = escapement;
  lf.lfOrientation = orientation;
  lf.lfWeight = weight;
  lf.lfItalic = static_cast<BYTE>(italic != 0);
  lf.lfUnderline = static_cast<BYTE>(underline != 0);
  lf.lfStrikeOut = static_cast<BYTE>(strikeOut != 0);
  lf.lfCharSet = static_cast<BYTE>(charSet);
  lf.lfOutPrecision = static_cast<BYTE>(outPrecision);
  lf.lfClipPrecision = static_cast<BYTE>(clipPrecision);
  lf.lfQuality = static_cast<BYTE>(quality);
  lf.lfPitchAndFamily = static_cast<BYTE>(pitchAndFamily);
  if (faceName) {
    size_t n = strnlen(faceName, LF_FACESIZE - 1);
    if (n > 0 && n == LF_FACESIZE - 1 && ByteType(std::string(faceName, n), n - 1) == mbLeadByte) --n;
    std::memcpy(lf.lfFaceName, faceName, n);
  }
  return CreateFontIndirectA(&lf);
}

std::string GetMappedFontFile(const char* face) {
  TFaceRef* f = FaceFor(MapFace(face ? face : ""), false, false);
  return f ? f->file : std::string();
}

// ---------------------------------------------------------------------------------
// Metrics

static void FillMetrics(HDC dc, TEXTMETRICW& tm) {
  TFontObj* fo = dc->st.font;
  TFontInstance* fi = DCFont(dc);
  tm = TEXTMETRICW{};
  tm.tmHeight = fi->height;
  tm.tmAscent = fi->ascent;
  tm.tmDescent = fi->descent;
  tm.tmInternalLeading = fi->intLeading;
  tm.tmExternalLeading = fi->extLeading;
  tm.tmAveCharWidth = fi->aveWidth;
  tm.tmMaxCharWidth = fi->maxWidth;
  tm.tmWeight = fo->lfa.lfWeight ? fo->lfa.lfWeight : FW_NORMAL;
  tm.tmOverhang = 0;
  tm.tmDigitizedAspectX = 96;
  tm.tmDigitizedAspectY = 96;
  tm.tmFirstChar = 0x20;
  tm.tmLastChar = 0xFFFC;
  tm.tmDefaultChar = 0x1F;
  tm.tmBreakChar = 0x20;
  tm.tmItalic = fo->lfa.lfItalic ? 255 : 0;
  tm.tmUnderlined = fo->lfa.lfUnderline ? 255 : 0;
  tm.tmStruckOut = fo->lfa.lfStrikeOut ? 255 : 0;
  // The pitch bit is set for variable-pitch fonts, as the platform defines it.
  tm.tmPitchAndFamily = static_cast<BYTE>((fi->fixedPitch ? 0 : TMPF_FIXED_PITCH) | TMPF_VECTOR | TMPF_TRUETYPE |
                                          (fi->cjkPrimary ? FF_MODERN : fi->family_));
  BYTE cs = fo->lfa.lfCharSet;
  tm.tmCharSet = cs == DEFAULT_CHARSET ? GB2312_CHARSET : cs;
}

BOOL GetTextMetricsW(HDC dc, TEXTMETRICW* tm) {
  if (!DCOf(dc) || !tm) return FALSE;
  FillMetrics(dc, *tm);
  return TRUE;
}

BOOL GetTextMetricsA(HDC dc, TEXTMETRICA* tm) {
  if (!DCOf(dc) || !tm) return FALSE;
  TEXTMETRICW w;
  FillMetrics(dc, w);
  tm->tmHeight = w.tmHeight;
  tm->tmAscent = w.tmAscent;
  tm->tmDescent = w.tmDescent;
  tm->tmInternalLeading = w.tmInternalLeading;
  tm->tmExternalLeading = w.tmExternalLeading;
  tm->tmAveCharWidth = w.tmAveCharWidth;
  tm->tmMaxCharWidth = w.tmMaxCharWidth;
  tm->tmWeight = w.tmWeight;
  tm->tmOverhang = w.tmOverhang;
  tm->tmDigitizedAspectX = w.tmDigitizedAspectX;
  tm->tmDigitizedAspectY = w.tmDigitizedAspectY;
  tm->tmFirstChar = 0x20;
  tm->tmLastChar = 0xFF;
  tm->tmDefaultChar = 0x1F;
  tm->tmBreakChar = 0x20;
  tm->tmItalic = w.tmItalic;
  tm->tmUnderlined = w.tmUnderlined;
  tm->tmStruckOut = w.tmStruckOut;
  tm->tmPitchAndFamily = w.tmPitchAndFamily;
  tm->tmCharSet = w.tmCharSet;
  return TRUE;
}

UINT GetOutlineTextMetricsA(HDC dc, UINT size, OUTLINETEXTMETRICA* otm) {
  if (!DCOf(dc)) return 0;
  if (!otm) return sizeof(OUTLINETEXTMETRICA);
  if (size < sizeof(OUTLINETEXTMETRICA)) return 0;
  TFontInstance* fi = DCFont(dc);
  *otm = OUTLINETEXTMETRICA{};
  otm->otmSize = sizeof(OUTLINETEXTMETRICA);
  GetTextMetricsA(dc, &otm->otmTextMetrics);
  otm->otmsCharSlopeRise = fi->slopeRise;
  otm->otmsCharSlopeRun = fi->slopeRun;
  otm->otmItalicAngle = dc->st.font->lfa.lfItalic ? -120 : 0;
  otm->otmEMSquare = static_cast<UINT>(fi->upem);
  otm->otmAscent = fi->ascent - fi->intLeading;
  otm->otmDescent = -fi->descent;
  otm->otmLineGap = static_cast<UINT>(fi->extLeading);
  otm->otmsCapEmHeight = static_cast<UINT>(fi->capHeight);
  otm->otmsXHeight = static_cast<UINT>(fi->xHeight);
  otm->otmrcFontBox = TRect(0, fi->ascent, fi->maxWidth, -fi->descent);
  otm->otmMacAscent = fi->ascent;
  otm->otmMacDescent = -fi->descent;
  otm->otmusMinimumPPEM = 9;
  otm->otmsStrikeoutSize = static_cast<UINT>(fi->soThick);
  otm->otmsStrikeoutPosition = fi->soPos;
  otm->otmsUnderscoreSize = fi->ulThick;
  otm->otmsUnderscorePosition = -fi->ulPos;
  return sizeof(OUTLINETEXTMETRICA);
}

static char32_t AnsiCode(UINT c) {
  if (c < 0x80) return c;
  std::string s;
  if (c > 0xFF) s = {static_cast<char>(c >> 8), static_cast<char>(c & 0xFF)};
  else s = {static_cast<char>(c)};
  WideString w = AnsiToWide(s);
  return w.empty() ? U'?' : w[0];
}

BOOL GetCharWidth32A(HDC dc, UINT first, UINT last, int* widths) {
  if (!DCOf(dc) || !widths || last < first) return FALSE;
  TFontInstance* fi = DCFont(dc);
  for (UINT c = first; c <= last; ++c) widths[c - first] = fi->Advance(AnsiCode(c));
  return TRUE;
}

BOOL GetCharWidth32W(HDC dc, UINT first, UINT last, int* widths) {
  if (!DCOf(dc) || !widths || last < first) return FALSE;
  TFontInstance* fi = DCFont(dc);
  for (UINT c = first; c <= last; ++c) widths[c - first] = fi->Advance(c);
  return TRUE;
}

int GetTextFaceA(HDC dc, int count, LPSTR face) {
  if (!DCOf(dc)) return 0;
  const char* name = dc->st.font->lfa.lfFaceName;
  std::string n = *name ? std::string(name) : std::string("宋体");
  if (!face) return static_cast<int>(n.size() + 1);
  if (count <= 0) return 0;
  size_t k = std::min<size_t>(n.size(), static_cast<size_t>(count - 1));
  std::memcpy(face, n.data(), k);
  face[k] = 0;
  return static_cast<int>(k);
}

void PrepareFontsAhead() {
  static std::atomic<bool> started{false};
  if (started.exchange(true)) return;
  // Detached: a program that ends before it finishes loses nothing.
  std::thread([] {
    FontconfigReady();
    // The faces of the start-up's windows and grid: the song face and its bold, the Hei
    // face that draws what the song face lacks (in the bold titles too), and the sans
    // face of the Latin ones.
    TFileMatch m;
    MatchFace(TMapped::Song, false, false, m);
    MatchFace(TMapped::Cjk, false, false, m);
    MatchFace(TMapped::Sans, false, false, m);
    MatchFace(TMapped::Song, true, false, m);
    MatchFace(TMapped::Cjk, true, false, m);
  }).detach();
}

void PrepareGlyphsAhead() {
  for (const TMapped target : {TMapped::Song, TMapped::Cjk}) {
    TFaceRef* f = FaceFor(target, false, false);
    FT_Size size = NewSize(f, 12);
    if (!size) continue;
    // Light hinting is the automatic one in every face; its survey and its measures of
    // the Chinese strokes serve every size and hinting mode after it. Every glyph is
    // loaded at a size its instance makes active first.
    FT_Load_Glyph(f->face, FT_Get_Char_Index(f->face, U'\u4E2D'), FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_LIGHT);
    FT_Done_Size(size);
  }
}

std::vector<std::string> GetFontFamilyNames() {
  FontconfigReady();
  std::vector<std::string> names = {"宋体",   "新宋体",  "黑体",          "楷体_GB2312",     "微软雅黑",   "Arial",
                                    "Tahoma", "Verdana", "MS Sans Serif", "Times New Roman", "Courier New"};
  for (std::string& n : names) n = AnsiToUtf8(n);
  FcPattern* pat = FcPatternCreate();
  FcObjectSet* os = FcObjectSetBuild(FC_FAMILY, nullptr);
  FcFontSet* fs = FcFontList(nullptr, pat, os);
  if (fs) {
    for (int i = 0; i < fs->nfont; ++i) {
      FcChar8* fam = nullptr;
      if (FcPatternGetString(fs->fonts[i], FC_FAMILY, 0, &fam) == FcResultMatch && fam)
        names.emplace_back(reinterpret_cast<const char*>(fam));
    }
    FcFontSetDestroy(fs);
  }
  FcObjectSetDestroy(os);
  FcPatternDestroy(pat);
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return names;
}
