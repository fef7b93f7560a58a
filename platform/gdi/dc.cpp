// Device contexts, drawing objects, stock objects, system colours, coordinate mapping and
// clipping.
#include "platform/gdi/fontstart.h"
#include "platform/gdi/gdi_internal.h"

#include "platform/core/pages.h"

#include <atomic>
#include <climits>
#include <cmath>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

namespace gdi {

// Every live object and DC, so that a stale or foreign handle is refused instead of
// dereferenced. An object's header is found once, as it is registered: every fill and
// selection asks for it, and a cast through the type information at each ask cost a
// grid's paint a tenth of its time.
static std::unordered_map<const void*, TObjHeader*>& Live() {
  // Built on first use, so an object registered while other statics are still being set up finds
  // the table ready.
  static std::unordered_map<const void*, TObjHeader*> live;
  return live;
}
static std::unordered_set<const HDC__*>& LiveDCs() {
  static std::unordered_set<const HDC__*> live;
  return live;
}

// The objects asked for lately, by their address: a paint selects the same few fonts and
// brushes at every cell, and the look into the table was as much as the selecting. An
// object leaves it as it is destroyed, before its address can be another's.
struct TRecentObject {
  // Both fields are set together and cleared together. An obj of null means the slot is empty, and
  // a hit counts only when obj equals the address asked for.
  const void* obj = nullptr;
  TObjHeader* header = nullptr;
};
static TRecentObject recentObjects[16];
static TRecentObject& RecentSlot(const void* obj) {
  // The low four bits are dropped because heap blocks commonly start on 16-byte steps and those
  // bits would not spread the slots. 0x1230 gives 0x123, then slot 3; 0x1330 lands in slot 3 as
  // well, and the later of the two simply displaces the earlier.
  return recentObjects[(reinterpret_cast<uintptr_t>(obj) >> 4) & 15];
}

// Has to run once for each new object before its handle is given out: Header() knows only what is
// in the table, so an unregistered object would be refused by every call that takes a handle.
void RegisterObject(HGDIOBJ obj) {
  TObjHeader* h = dynamic_cast<TObjHeader*>(obj);
  Live()[obj] = h;
  RecentSlot(obj) = {obj, h};
}

TObjHeader* Header(HGDIOBJ obj) {
  if (!obj) return nullptr;
  TRecentObject& recent = RecentSlot(obj);
  // A hit skips the table altogether. This is sound only because Destroy() empties the slot before
  // the memory is freed; otherwise a new object at the same address could be answered with the old
  // header.
  if (recent.obj == obj) return recent.header;
  const auto& live = Live();
  const auto it = live.find(obj);
  // Misses are not remembered. A refused address may later belong to a registered object and must
  // then be found.
  if (it == live.end()) return nullptr;
  recent = {obj, it->second};
  return it->second;
}

template <class T>
static T* AsKind(HGDIOBJ obj, TKind k) {
  TObjHeader* h = Header(obj);
  // The kind is compared before the static_cast, since the cast itself checks nothing. Null, stale
  // handles and objects of another kind all come back as null, so callers need just one test.
  return h && h->kind == k ? static_cast<T*>(h) : nullptr;
}
TRegionObj* AsRegion(HRGN r) { return AsKind<TRegionObj>(r, TKind::Region); }
TBitmapObj* AsBitmap(HBITMAP b) { return AsKind<TBitmapObj>(b, TKind::Bitmap); }
TBrushObj* AsBrush(HBRUSH b) { return AsKind<TBrushObj>(b, TKind::Brush); }
TPenObj* AsPen(HPEN p) { return AsKind<TPenObj>(p, TKind::Pen); }
TFontObj* AsFont(HFONT f) { return AsKind<TFontObj>(f, TKind::Font); }

static void Destroy(TObjHeader* h) {
  // The table is keyed by the address of the handle type, which need not equal the header's
  // address, so the key is recovered by a cast while the object is still whole. The table and the
  // recent slot are cleared before the delete.
  HGDIOBJ obj = dynamic_cast<HGDIOBJ>(h);
  Live().erase(obj);
  if (TRecentObject& recent = RecentSlot(obj); recent.obj == obj) recent = TRecentObject();
  delete obj;
}

// Counts the DC states, current and saved, that hold the object. The creator's own handle is not
// counted: a new object that is selected nowhere has no references.
void Ref(TObjHeader* h) {
  if (h) ++h->refs;
}
void Unref(TObjHeader* h) {
  if (!h) return;
  // Reaching zero is not enough to destroy: an object that is merely deselected still belongs to
  // its creator. It goes only if DeleteObject() was called while some state held it. Stock objects
  // never get that mark there, so they survive any number of releases.
  if (--h->refs <= 0 && h->deletePending) Destroy(h);
}

// The DC asked for last: a paint asks for the same DC at each call it makes, and the look
// into the set was a tenth of a grid's paint. Cleared as that DC is freed.
static const HDC__* lastLiveDC = nullptr;

// Compares addresses and never reads through the pointer, so it may be given a freed DC or a
// handle that is not a DC at all. The public functions call it before they touch a field.
HDC__* DCOf(HDC dc) {
  if (dc && dc == lastLiveDC) return dc;
  if (!dc || !LiveDCs().count(dc)) return nullptr;
  lastLiveDC = dc;
  return dc;
}

// ---------------------------------------------------------------------------------
// Surfaces

// Blocks whose pages are in already, for the first surfaces of a start-up
// (PrepareSurfacesAhead), with their sizes in bytes. Never destroyed: blocks left at the
// exit stay reachable.
struct TReadyBlocks {
  std::mutex Lock;
  std::vector<std::pair<void*, size_t>> Blocks;
  // Written while the lock is held, after Blocks has changed, and kept equal to its size.
  std::atomic<size_t> Count{0};  // read without the lock by every surface made
};

static TReadyBlocks& Ready() {
  static TReadyBlocks* r = new TReadyBlocks;
  return *r;
}

// A ready block for a surface of this many bytes: one at most twice as large.
static void* TakeReadyBlock(size_t bytes) {
  TReadyBlocks& r = Ready();
  // With nothing prepared, a surface is made without touching the lock. A count that is slightly
  // out of date does no harm: a late zero leads to a plain malloc, and a late non-zero leads to a
  // search that finds nothing.
  if (r.Count.load(std::memory_order_relaxed) == 0) return nullptr;
  std::lock_guard<std::mutex> g(r.Lock);
  for (auto it = r.Blocks.begin(); it != r.Blocks.end(); ++it)
    if (bytes <= it->second && bytes > it->second / 2) {
      // The upper limit keeps a small surface from holding on to a big block. A block of 8,000,000
      // bytes serves requests from 4,000,001 up to 8,000,000 bytes; a request for 4,000,000 is
      // passed over. The first block that fits is taken, not the closest.
      void* block = it->first;
      // Ownership passes to the caller with the erase, so FreeReadyBlocks() can no longer free the
      // block.
      r.Blocks.erase(it);
      r.Count = r.Blocks.size();
      return block;
    }
  return nullptr;
}

static void FreeReadyBlocks() {
  TReadyBlocks& r = Ready();
  std::lock_guard<std::mutex> g(r.Lock);
  for (auto& [block, bytes] : r.Blocks) std::free(block);
  r.Blocks.clear();
  r.Count = 0;
}

// Overwrites s without releasing what it held, so s has to be empty or already freed. Negative
// sizes become zero. On failure s is left empty and false is returned; on success s owns its
// memory and every pixel has the fill value.
bool AllocSurface(TSurface& s, int w, int h, bool bottomUp, uint32_t fill) {
  w = std::max(w, 0);
  h = std::max(h, 0);
  size_t n = static_cast<size_t>(w) * h;
  // At least one pixel is requested even for an empty surface, because malloc(0) may return null
  // and that would read as a failure.
  const size_t bytes = std::max<size_t>(n, 1) * 4;
  void* ready = SizeOk(w, h) ? TakeReadyBlock(bytes) : nullptr;
  // Ready blocks come from malloc as well, so FreeSurface() can release either sort with the same
  // free.
  auto* mem = static_cast<uint32_t*>(ready ? ready : SizeOk(w, h) ? std::malloc(bytes) : nullptr);
  if (!mem) {
    s = TSurface();
    return false;
  }
  FaultInForWriting(mem, n * 4);
  std::fill_n(mem, n, fill);
  s.width = w;
  s.height = h;
  s.memory = mem;
  s.ownsMemory = true;
  if (bottomUp && h > 0) {
    // Rows are addressed from the top, whatever their order in memory. For a width of 4 and a
    // height of 3, pixels points at element 8 and the stride is -4, so the top row is 8 to 11 and
    // the bottom row is 0 to 3. The block to free is memory, not pixels.
    s.stride = -w;
    s.pixels = mem + static_cast<size_t>(h - 1) * w;
  } else {
    s.stride = w;
    s.pixels = mem;
  }
  return true;
}

void FreeSurface(TSurface& s) {
  // Pixels that belong to someone else are only forgotten. Resetting the struct afterwards makes a
  // second call harmless.
  if (s.ownsMemory) std::free(s.memory);
  s = TSurface();
}

TBitmapObj::~TBitmapObj() { FreeSurface(surf); }

TBitmapObj* NewBitmap(int w, int h, int bpp) {
  auto* b = new TBitmapObj();
  // A monochrome bitmap starts white and the others start opaque black. Pixels are stored as
  // 32-bit values in both cases; bpp records what the bitmap stands for.
  if (!AllocSurface(b->surf, w, h, false, bpp == 1 ? 0xFFFFFFFFu : 0xFF000000u)) {
    // The object is not registered yet at this point, so a plain delete is enough and Destroy() is
    // not needed.
    delete b;
    return nullptr;
  }
  b->bpp = bpp;
  RegisterObject(b);
  return b;
}

// ---------------------------------------------------------------------------------
// System colours, classic scheme

static const COLORREF kClassic[COLOR_COUNT] = {
    RGB(212, 208, 200),  // scroll bar
    RGB(58, 110, 165),   // desktop
    RGB(10, 36, 106),    // active caption
    RGB(128, 128, 128),  // inactive caption
    RGB(212, 208, 200),  // menu
    RGB(255, 255, 255),  // window
    RGB(0, 0, 0),        // window frame
    RGB(0, 0, 0),        // menu text
    RGB(0, 0, 0),        // window text
    RGB(255, 255, 255),  // caption text
    RGB(212, 208, 200),  // active border
    RGB(212, 208, 200),  // inactive border
    RGB(128, 128, 128),  // app workspace
    RGB(10, 36, 106),    // highlight
    RGB(255, 255, 255),  // highlight text
    RGB(212, 208, 200),  // button face
    RGB(128, 128, 128),  // button shadow
    RGB(128, 128, 128),  // grey text
    RGB(0, 0, 0),        // button text
    RGB(212, 208, 200),  // inactive caption text
    RGB(255, 255, 255),  // button highlight
    RGB(64, 64, 64),     // 3D dark shadow
    RGB(212, 208, 200),  // 3D light
    RGB(0, 0, 0),        // info text
    RGB(255, 255, 225),  // info background
    RGB(181, 181, 181),  // (unused slot)
    RGB(0, 0, 128),      // hot light
    RGB(166, 202, 240),  // gradient active caption
    RGB(192, 192, 192),  // gradient inactive caption
    RGB(10, 36, 106),    // menu highlight
    RGB(212, 208, 200),  // menu bar
};
// All zero until InitSys() copies the classic scheme in, so each reader or writer of single
// entries has to call that first.
static COLORREF gSysColors[COLOR_COUNT] = {};
static bool gSysInit = false;

static void InitSys() {
  // Runs once. SetSysColors() also comes through here before it writes; otherwise the first later
  // read would copy the classic table over the new colours.
  if (!gSysInit) {
    std::memcpy(gSysColors, kClassic, sizeof(gSysColors));
    gSysInit = true;
  }
}

uint32_t SysPixel(int index) { return PixelOfColor(GetSysColor(index)); }

// ---------------------------------------------------------------------------------
// Stock objects

static TPenObj* MakePen(int style, int width, COLORREF c, bool stock) {
  // The object is filled in and registered here, with no references. The caller may still change
  // its fields, as the stock DC pen and ExtCreatePen() do.
  auto* p = new TPenObj();
  p->style = style;
  p->width = width;
  p->color = c;
  p->stock = stock;
  RegisterObject(p);
  return p;
}
static TBrushObj* MakeBrush(UINT style, COLORREF c, bool stock) {
  auto* b = new TBrushObj();
  b->style = style;
  b->color = c;
  b->stock = stock;
  RegisterObject(b);
  return b;
}

struct TStock {
  HGDIOBJ objs[20] = {};
  // One brush for each system colour index. Each keeps the index in sysColor instead of a fixed
  // colour, so a brush handed out earlier follows a later SetSysColors().
  TBrushObj* sysBrushes[COLOR_COUNT] = {};
  TBitmapObj* defaultBitmap = nullptr;
};

static TStock& Stock() {
  // Built once, on the first request, and never freed. Nothing called from inside this initialiser
  // may ask for Stock() itself: entering the initialisation of a local static again from within is
  // undefined behaviour.
  static TStock* s = [] {
    auto* st = new TStock();
    st->objs[WHITE_BRUSH] = MakeBrush(BS_SOLID, RGB(255, 255, 255), true);
    st->objs[LTGRAY_BRUSH] = MakeBrush(BS_SOLID, RGB(192, 192, 192), true);
    st->objs[GRAY_BRUSH] = MakeBrush(BS_SOLID, RGB(128, 128, 128), true);
    st->objs[DKGRAY_BRUSH] = MakeBrush(BS_SOLID, RGB(64, 64, 64), true);
    st->objs[BLACK_BRUSH] = MakeBrush(BS_SOLID, RGB(0, 0, 0), true);
    st->objs[NULL_BRUSH] = MakeBrush(BS_NULL, 0, true);
    st->objs[WHITE_PEN] = MakePen(PS_SOLID, 1, RGB(255, 255, 255), true);
    st->objs[BLACK_PEN] = MakePen(PS_SOLID, 1, RGB(0, 0, 0), true);
    st->objs[NULL_PEN] = MakePen(PS_NULL, 1, 0, true);
    auto font = [](const char* face, int height, int weight) {
      LOGFONTA lf{};
      lf.lfHeight = height;
      lf.lfWeight = weight;
      lf.lfCharSet = DEFAULT_CHARSET;
      // At most LF_FACESIZE - 1 bytes are copied into a struct that was zeroed, so the name stays
      // terminated even when it fills the field.
      std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
      HFONT f = CreateFontIndirectA(&lf);
      // Marked after creation, because the ordinary font call knows nothing of stock objects.
      // Without the mark, DeleteObject() on a stock font would destroy it for everybody.
      AsFont(f)->stock = true;
      return f;
    };
    // The GUI fonts of the Chinese system: 9 points of the song face.
    st->objs[SYSTEM_FONT] = font("宋体", -12, FW_NORMAL);
    st->objs[DEFAULT_GUI_FONT] = font("宋体", -12, FW_NORMAL);
    st->objs[ANSI_VAR_FONT] = font("MS Sans Serif", -11, FW_NORMAL);
    st->objs[ANSI_FIXED_FONT] = font("Courier New", -13, FW_NORMAL);
    st->objs[OEM_FIXED_FONT] = font("Terminal", -12, FW_NORMAL);
    st->objs[SYSTEM_FIXED_FONT] = font("新宋体", -12, FW_NORMAL);
    st->objs[DEVICE_DEFAULT_FONT] = font("宋体", -12, FW_NORMAL);
    auto* dcb = MakeBrush(BS_SOLID, RGB(255, 255, 255), true);
    dcb->dcBrush = true;
    st->objs[DC_BRUSH] = dcb;
    auto* dcp = MakePen(PS_SOLID, 1, 0, true);
    dcp->dcPen = true;
    st->objs[DC_PEN] = dcp;
    auto* pal = new TPaletteObj();
    pal->stock = true;
    RegisterObject(pal);
    st->objs[DEFAULT_PALETTE] = pal;
    for (int i = 0; i < COLOR_COUNT; ++i) {
      // The colour 0 is a placeholder. A sysColor of zero or more tells the reader to look the
      // colour up by index, as GetObjectCommon() does.
      st->sysBrushes[i] = MakeBrush(BS_SOLID, 0, true);
      st->sysBrushes[i]->sysColor = i;
    }
    // What a new memory DC holds until a real bitmap is selected: one monochrome pixel. Being
    // stock, it may sit in many DCs at once and its selectedInto is never set.
    st->defaultBitmap = NewBitmap(1, 1, 1);
    st->defaultBitmap->stock = true;
    return st;
  }();
  return *s;
}

// ---------------------------------------------------------------------------------
// Effective clip

TSurface* Target(HDC dc) {
  switch (dc->kind) {
    case TDCKind::Surface: return dc->target;
    case TDCKind::Memory: return dc->st.bitmap ? &dc->st.bitmap->surf : nullptr;
    default: return nullptr;
  }
}

bool TargetMono(HDC dc) { return dc->kind == TDCKind::Memory && dc->st.bitmap && dc->st.bitmap->bpp == 1; }

// Only marks the cached region as out of date; EffClip() rebuilds it when it is next asked for, so
// several clip changes in a row cost a single rebuild.
void InvalidateClip(HDC dc) { dc->effDirty = true; }

// The area that may really be drawn on, in surface coordinates: the surface's bounds, cut by the
// visible region and then by the application's clip. The reference is to the DC's own cache, so
// the next rebuild changes what it shows.
const TRegionData& EffClip(HDC dc) {
  TSurface* t = Target(dc);
  int w = t ? t->width : 0, h = t ? t->height : 0;
  // The size is compared as well as the flag, because ResizeSurface() changes a surface without
  // knowing which DCs draw on it. A DC with no surface has size 0 by 0 and so gets an empty
  // region.
  if (!dc->effDirty && w == dc->effW && h == dc->effH) return dc->eff;
  dc->effDirty = false;
  dc->effW = w;
  dc->effH = h;
  dc->eff.SetRect(TRect(0, 0, w, h));
  // The visible region is already in surface coordinates and is used as it stands, while the clip
  // below is in device coordinates and has to be moved by the origin first.
  if (dc->kind == TDCKind::Surface && dc->hasVisible) CombineRegion(dc->eff, dc->eff, dc->visible, RGN_AND);
  if (dc->st.hasClip) {
    // Works on a copy: shifting st.clip itself would move the application's clip again at every
    // rebuild.
    TRegionData c = dc->st.clip;
    c.Offset(dc->origin.X, dc->origin.Y);
    CombineRegion(dc->eff, dc->eff, c, RGN_AND);
  }
  return dc->eff;
}

// ---------------------------------------------------------------------------------
// Mapping

bool IsIdentityScale(const TDCState& s) {
  // True when lengths are unchanged by the mapping. The origins may still shift positions.
  return s.mapMode == MM_TEXT || (s.windowExt.cx == s.viewportExt.cx && s.windowExt.cy == s.viewportExt.cy);
}

static int MapAxis(int v, int wo, int we, int vo, int ve) {
  // Equal extents leave a plain shift, which is exact in integers. A zero extent is treated the
  // same way so that nothing is divided by zero.
  if (we == ve || we == 0) return v - wo + vo;
  // Rounded to nearest, as the platform's transformation does.
  double d = static_cast<double>(v - wo) * ve / we;
  // Halves go upwards for both signs. With a window extent of 100 and a viewport extent of 50, 5
  // becomes 2.5 and then 3, while -5 becomes -2.5 and then -2. A bare cast would round towards
  // zero and shift the grid on either side of the origin.
  return static_cast<int>(std::floor(d + 0.5)) + vo;
}

POINT LPtoDev(const TDCState& s, int x, int y) {
  if (s.mapMode == MM_TEXT) return POINT(x - s.windowOrg.X + s.viewportOrg.X, y - s.windowOrg.Y + s.viewportOrg.Y);
  return POINT(MapAxis(x, s.windowOrg.X, s.windowExt.cx, s.viewportOrg.X, s.viewportExt.cx),
               MapAxis(y, s.windowOrg.Y, s.windowExt.cy, s.viewportOrg.Y, s.viewportExt.cy));
}

// The same formula with the window and viewport swapped. It does not always undo LPtoDev(): with
// extents 100 and 50, logical 5 goes to device 3, and 3 comes back as 6.
POINT DevtoLP(const TDCState& s, int x, int y) {
  if (s.mapMode == MM_TEXT) return POINT(x - s.viewportOrg.X + s.windowOrg.X, y - s.viewportOrg.Y + s.windowOrg.Y);
  return POINT(MapAxis(x, s.viewportOrg.X, s.viewportExt.cx, s.windowOrg.X, s.windowExt.cx),
               MapAxis(y, s.viewportOrg.Y, s.viewportExt.cy, s.windowOrg.Y, s.windowExt.cy));
}

// Scales a length, so the origins play no part. In a scaling mode the result has no sign, which
// lets an axis that runs backwards still give a usable pen width or height.
int ScaleX(const TDCState& s, int len) {
  if (s.mapMode == MM_TEXT || s.windowExt.cx == 0) return len;
  return static_cast<int>(std::lround(std::abs(static_cast<double>(len) * s.viewportExt.cx / s.windowExt.cx)));
}
int ScaleY(const TDCState& s, int len) {
  if (s.mapMode == MM_TEXT || s.windowExt.cy == 0) return len;
  return static_cast<int>(std::lround(std::abs(static_cast<double>(len) * s.viewportExt.cy / s.windowExt.cy)));
}

// Adds the DC's origin to the device point. Device coordinates count from the DC's own corner,
// surface coordinates from the corner of the whole surface.
POINT LPtoSurface(HDC dc, int x, int y) {
  POINT p = LPtoDev(dc->st, x, y);
  return POINT(p.X + dc->origin.X, p.Y + dc->origin.Y);
}

// Whether the run from a0 to a1 and the run from b0 to b1 go opposite ways. The signs are
// compared, not multiplied: two sides of 46,341 pixels overflow an int.
static bool Opposite(int a0, int a1, int b0, int b1) { return a0 != a1 && b0 != b1 && (a0 < a1) != (b0 < b1); }

// Returns the rectangle with its sides in order and reports separately whether the mapping
// mirrored it. With a window extent of 1 and a viewport extent of -1, the sides 10 and 30 become
// -10 and -30; the result runs from -30 to -10 and flipX is true. Sides given in reverse order do
// not count as a flip by themselves.
TRect LRectToSurface(HDC dc, const TRect& r, bool* flipX, bool* flipY) {
  POINT a = LPtoSurface(dc, r.Left, r.Top);
  POINT b = LPtoSurface(dc, r.Right, r.Bottom);
  if (flipX) *flipX = Opposite(r.Left, r.Right, a.X, b.X);
  if (flipY) *flipY = Opposite(r.Top, r.Bottom, a.Y, b.Y);
  return TRect(std::min(a.X, b.X), std::min(a.Y, b.Y), std::max(a.X, b.X), std::max(a.Y, b.Y));
}

// Device bounds of a DC, in DC device coordinates (what "no clip region" means).
static TRect DeviceBounds(HDC dc) {
  TSurface* t = Target(dc);
  // With no surface there are no real bounds, so a very large square stands in. It stays well
  // below the int limit, leaving room to offset it without overflow.
  if (!t) return TRect(-(1 << 28), -(1 << 28), 1 << 28, 1 << 28);
  // For an origin of (10, 20) on a surface of 100 by 50 this gives (-10, -20, 90, 30): exactly the
  // surface, seen from the DC's corner.
  return TRect(-dc->origin.X, -dc->origin.Y, t->width - dc->origin.X, t->height - dc->origin.Y);
}

}  // namespace gdi

using namespace gdi;

void PrepareSurfacesAhead(int Width, int Height, int Count) {
  // A new call replaces the earlier supply instead of adding to it, and a call with an unusable
  // size just empties it.
  FreeReadyBlocks();
  if (Width <= 0 || Height <= 0 || !SizeOk(Width, Height)) return;
  const size_t bytes = static_cast<size_t>(Width) * static_cast<size_t>(Height) * 4;
  for (int i = 0; i < Count; ++i) {
    void* block = std::malloc(bytes);
    // Running out of memory is no error here: the blocks made so far stay ready, and later
    // surfaces fall back to malloc.
    if (!block) break;
    FaultInForWriting(block, bytes);
    TReadyBlocks& r = Ready();
    std::lock_guard<std::mutex> g(r.Lock);
    r.Blocks.emplace_back(block, bytes);
    r.Count = r.Blocks.size();
  }
}

void DropSurfacesAhead() { FreeReadyBlocks(); }

// ---------------------------------------------------------------------------------
// System colours

DWORD GetSysColor(int index) {
  InitSys();
  // An index out of range gives 0, which is also black, so the result alone does not tell the two
  // apart.
  if (index < 0 || index >= COLOR_COUNT) return 0;
  return gSysColors[index];
}

HBRUSH GetSysColorBrush(int index) {
  if (index < 0 || index >= COLOR_COUNT) return nullptr;
  return Stock().sysBrushes[index];
}

BOOL SetSysColors(int count, const int* indices, const COLORREF* colors) {
  InitSys();
  if (count < 0 || (count > 0 && (!indices || !colors))) return FALSE;
  // Indices out of range are skipped and the rest still applied. The top byte is dropped so that
  // only the red, green and blue values are stored.
  for (int i = 0; i < count; ++i)
    if (indices[i] >= 0 && indices[i] < COLOR_COUNT) gSysColors[indices[i]] = colors[i] & 0xFFFFFF;
  return TRUE;
}

void ResetSysColors() {
  std::memcpy(gSysColors, kClassic, sizeof(gSysColors));
  // Sets the flag too, so a later InitSys() does not copy the table a second time over changes
  // made in between.
  gSysInit = true;
}

// ---------------------------------------------------------------------------------
// Surfaces and surface DCs

TSurface* CreateSurface(int w, int h) {
  auto* s = new TSurface();
  if (!AllocSurface(*s, w, h, false, 0xFF000000u)) {
    delete s;
    return nullptr;
  }
  return s;
}

void DestroySurface(TSurface* s) {
  if (!s) return;
  FreeSurface(*s);
  delete s;
}

// Keeps the TSurface at its address, so DCs that draw on it stay usable. The part common to both
// sizes is kept from the top left corner and new area is opaque black. If the allocation fails,
// the old pixels are untouched.
bool ResizeSurface(TSurface* s, int w, int h) {
  if (!s || w < 0 || h < 0) return false;
  if (w == s->width && h == s->height) return true;
  TSurface n;
  if (!AllocSurface(n, w, h, false, 0xFF000000u)) return false;
  int cw = std::min(w, s->width), ch = std::min(h, s->height);
  // Copied row by row, since the two widths differ and the old surface may be stored bottom up
  // while the new one is top down.
  for (int y = 0; y < ch; ++y) std::memcpy(n.Row(y), s->Row(y), static_cast<size_t>(cw) * 4);
  // The old pixels are freed only after the copy. The new surface is then handed over by
  // assignment, and n is deliberately not freed, because *s now owns its memory.
  FreeSurface(*s);
  *s = n;
  return true;
}

void ClearSurface(TSurface* s, uint32_t argb) {
  if (!s) return;
  for (int y = 0; y < s->height; ++y) std::fill_n(s->Row(y), s->width, argb);
}

static HDC NewDC(TDCKind kind) {
  Stock();
  auto* dc = new HDC__();
  dc->kind = kind;
  // Every DC starts with a pen, brush, font and palette, so drawing code need not expect null
  // there. The bitmap alone stays null for the kinds other than a memory DC, and Ref() ignores
  // null.
  dc->st.pen = static_cast<TPenObj*>(Stock().objs[BLACK_PEN]);
  dc->st.brush = static_cast<TBrushObj*>(Stock().objs[WHITE_BRUSH]);
  dc->st.font = static_cast<TFontObj*>(Stock().objs[SYSTEM_FONT]);
  dc->st.palette = static_cast<TPaletteObj*>(Stock().objs[DEFAULT_PALETTE]);
  if (kind == TDCKind::Memory) dc->st.bitmap = Stock().defaultBitmap;
  Ref(dc->st.pen);
  Ref(dc->st.brush);
  Ref(dc->st.font);
  Ref(dc->st.palette);
  Ref(dc->st.bitmap);
  LiveDCs().insert(dc);
  return dc;
}

static void UnrefState(TDCState& s) {
  Unref(s.pen);
  Unref(s.brush);
  Unref(s.font);
  Unref(s.palette);
  Unref(s.bitmap);
}
// Matches UnrefState() field by field. A new object pointer in TDCState has to be added to both,
// or saved states will leak objects or lose them too early.
static void RefState(TDCState& s) {
  Ref(s.pen);
  Ref(s.brush);
  Ref(s.font);
  Ref(s.palette);
  Ref(s.bitmap);
}

static void FreeDC(HDC dc) {
  // The back pointers are cleared while the state still holds its references; once these are
  // released, a bitmap with a pending delete may be gone.
  if (dc->st.bitmap && dc->st.bitmap->selectedInto == dc) dc->st.bitmap->selectedInto = nullptr;
  for (auto& s : dc->saved) {
    if (s.bitmap && s.bitmap->selectedInto == dc) s.bitmap->selectedInto = nullptr;
    UnrefState(s);
  }
  UnrefState(dc->st);
  if (lastLiveDC == dc) lastLiveDC = nullptr;
  LiveDCs().erase(dc);
  delete dc;
}

HDC CreateSurfaceDC(TSurface* target, POINT deviceOrigin, HRGN visibleRegion) {
  HDC dc = NewDC(TDCKind::Surface);
  // The DC borrows the surface and never frees it, so the surface has to outlive the DC.
  dc->target = target;
  dc->origin = deviceOrigin;
  SetSurfaceDCVisibleRegion(dc, visibleRegion);
  return dc;
}

void SetSurfaceDCVisibleRegion(HDC dc, HRGN visibleRegion) {
  if (!DCOf(dc)) return;
  TRegionObj* r = AsRegion(visibleRegion);
  // A null handle, or one that is no live region, lifts the limit altogether. An empty region is
  // different: it stays in force and hides everything.
  dc->hasVisible = r != nullptr;
  // The region's data is copied, so the caller keeps the handle and may change or delete it
  // afterwards.
  if (r) dc->visible = r->data;
  else dc->visible.Clear();
  InvalidateClip(dc);
}

void SetSurfaceDCOrigin(HDC dc, POINT deviceOrigin) {
  if (!DCOf(dc)) return;
  dc->origin = deviceOrigin;
  InvalidateClip(dc);
}

void DeleteSurfaceDC(HDC dc) {
  if (DCOf(dc)) FreeDC(dc);
}

HDC CreateMeasureDC() { return NewDC(TDCKind::Measure); }

TSurface* GetDCSurface(HDC dc) { return DCOf(dc) ? Target(dc) : nullptr; }
POINT GetSurfaceDCOrigin(HDC dc) { return DCOf(dc) ? dc->origin : POINT(); }
void SetDCUserData(HDC dc, void* data) {
  if (DCOf(dc)) dc->userData = data;
}
void* GetDCUserData(HDC dc) { return DCOf(dc) ? dc->userData : nullptr; }

TSurface* GetBitmapSurface(HBITMAP bmp) {
  TBitmapObj* b = AsBitmap(bmp);
  return b ? &b->surf : nullptr;
}

// Makes an independent top-down copy that the caller releases with DeleteObject(). Copying by rows
// lets the source be stored in either order.
HBITMAP CreateBitmapFromSurface(const TSurface* s) {
  if (!s) return nullptr;
  TBitmapObj* b = NewBitmap(s->width, s->height, 32);
  if (!b) return nullptr;
  for (int y = 0; y < s->height; ++y) std::memcpy(b->surf.Row(y), s->Row(y), static_cast<size_t>(s->width) * 4);
  return b;
}

static int gScreenW = 1920, gScreenH = 1080;
void SetGdiScreenSize(int w, int h) {
  gScreenW = w;
  gScreenH = h;
}

// ---------------------------------------------------------------------------------
// DCs

HDC CreateCompatibleDC(HDC) { return NewDC(TDCKind::Memory); }

// The names are ignored: the result is a measuring DC that has attributes and a mapping but no
// surface.
HDC CreateDCA(LPCSTR, LPCSTR, LPCSTR, const void*) { return NewDC(TDCKind::Measure); }

BOOL DeleteDC(HDC dc) {
  if (!DCOf(dc)) return FALSE;
  FreeDC(dc);
  return TRUE;
}

int SaveDC(HDC dc) {
  if (!DCOf(dc)) return 0;
  // The copied state holds the same pointers as the current one, so each object needs a second
  // reference. Without it, selecting something else could destroy an object that the saved state
  // still names. The returned level counts from 1.
  dc->saved.push_back(dc->st);
  RefState(dc->saved.back());
  return static_cast<int>(dc->saved.size());
}

BOOL RestoreDC(HDC dc, int level) {
  if (!DCOf(dc)) return FALSE;
  int n = static_cast<int>(dc->saved.size());
  // A negative level counts back from the newest. With three states saved, -1 gives 3, and -3
  // gives 1. Zero always gives n + 1 when treated as relative, but here it stays 0 and is refused
  // by the range test.
  int target = level < 0 ? n + level + 1 : level;
  if (target < 1 || target > n) return FALSE;
  // Bitmap bookkeeping first: the old state's objects may be freed by the release below.
  TBitmapObj* oldBmp = dc->st.bitmap;
  TBitmapObj* newBmp = dc->saved[target - 1].bitmap;
  if (oldBmp != newBmp) {
    if (oldBmp && oldBmp->selectedInto == dc) oldBmp->selectedInto = nullptr;
    if (newBmp && !newBmp->stock) newBmp->selectedInto = dc;
  }
  // The current state gives up its references, and the saved one passes its own on with the move,
  // so it is neither counted again nor released below.
  UnrefState(dc->st);
  dc->st = std::move(dc->saved[target - 1]);
  // Levels above the restored one are thrown away and need their references released. Restoring
  // level 1 of 3 releases levels 2 and 3; level 1 itself is also taken off the stack, so it cannot
  // be restored twice.
  for (int i = n - 1; i >= target; --i) UnrefState(dc->saved[i]);
  dc->saved.resize(target - 1);
  InvalidateClip(dc);
  return TRUE;
}

int GetDeviceCaps(HDC dc, int index) {
  switch (index) {
    case LOGPIXELSX:
    case LOGPIXELSY: return 96;
    case BITSPIXEL: return (DCOf(dc) && TargetMono(dc)) ? 1 : 32;
    case PLANES: return 1;
    case HORZRES:
    case DESKTOPHORZRES: return gScreenW;
    case VERTRES:
    case DESKTOPVERTRES: return gScreenH;
    // Millimetres from pixels at 96 to the inch: 25.4 / 96 is 254 / 960. A width of 1920 gives
    // 508, and a height of 1080 gives 285 after the fraction is cut. The multiplication comes
    // first, since 254 / 960 alone is 0 in integers.
    case HORZSIZE: return gScreenW * 254 / 960;
    case VERTSIZE: return gScreenH * 254 / 960;
    case NUMCOLORS: return -1;
    case TECHNOLOGY: return DT_RASDISPLAY;
    case ASPECTX:
    case ASPECTY: return 36;
    case ASPECTXY: return 51;
    case RASTERCAPS: return RC_BITBLT | RC_STRETCHBLT;
    case SIZEPALETTE:
    case NUMRESERVED: return 0;
    case COLORRES: return 24;
    case VREFRESH: return 60;
    case DRIVERVERSION: return 0x4000;
    default: return 0;
  }
}

DWORD SetLayout(HDC dc, DWORD layout) {
  if (!DCOf(dc)) return GDI_ERROR;
  DWORD old = dc->st.layout;
  dc->st.layout = layout;
  return old;
}
DWORD GetLayout(HDC dc) { return DCOf(dc) ? dc->st.layout : GDI_ERROR; }

// ---------------------------------------------------------------------------------
// Origins, extents and mapping modes

BOOL SetViewportOrgEx(HDC dc, int x, int y, POINT* old) {
  if (!DCOf(dc)) return FALSE;
  if (old) *old = dc->st.viewportOrg;
  // The clip needs no update when an origin or extent changes: it is kept in device coordinates,
  // and rectangles are converted at the moment they are added.
  dc->st.viewportOrg = POINT(x, y);
  return TRUE;
}
BOOL GetViewportOrgEx(HDC dc, POINT* pt) {
  if (!DCOf(dc) || !pt) return FALSE;
  *pt = dc->st.viewportOrg;
  return TRUE;
}
BOOL OffsetViewportOrgEx(HDC dc, int dx, int dy, POINT* old) {
  if (!DCOf(dc)) return FALSE;
  if (old) *old = dc->st.viewportOrg;
  dc->st.viewportOrg.X += dx;
  dc->st.viewportOrg.Y += dy;
  return TRUE;
}
BOOL SetWindowOrgEx(HDC dc, int x, int y, POINT* old) {
  if (!DCOf(dc)) return FALSE;
  if (old) *old = dc->st.windowOrg;
  dc->st.windowOrg = POINT(x, y);
  return TRUE;
}
BOOL GetWindowOrgEx(HDC dc, POINT* pt) {
  if (!DCOf(dc) || !pt) return FALSE;
  *pt = dc->st.windowOrg;
  return TRUE;
}
BOOL OffsetWindowOrgEx(HDC dc, int dx, int dy, POINT* old) {
  if (!DCOf(dc)) return FALSE;
  if (old) *old = dc->st.windowOrg;
  dc->st.windowOrg.X += dx;
  dc->st.windowOrg.Y += dy;
  return TRUE;
}
// Extents count only in the scaling modes, as the platform documents.
BOOL SetViewportExtEx(HDC dc, int x, int y, SIZE* old) {
  if (!DCOf(dc)) return FALSE;
  // The old extent is handed back even when the new one is then ignored or refused.
  if (old) *old = dc->st.viewportExt;
  if (dc->st.mapMode != MM_ANISOTROPIC && dc->st.mapMode != MM_ISOTROPIC) return TRUE;
  // The extents serve as divisors, the window's in one direction and the viewport's in the other,
  // so zero is refused.
  if (x == 0 || y == 0) return FALSE;
  dc->st.viewportExt = SIZE{x, y};
  return TRUE;
}
BOOL GetViewportExtEx(HDC dc, SIZE* sz) {
  if (!DCOf(dc) || !sz) return FALSE;
  *sz = dc->st.viewportExt;
  return TRUE;
}
BOOL SetWindowExtEx(HDC dc, int x, int y, SIZE* old) {
  if (!DCOf(dc)) return FALSE;
  if (old) *old = dc->st.windowExt;
  if (dc->st.mapMode != MM_ANISOTROPIC && dc->st.mapMode != MM_ISOTROPIC) return TRUE;
  if (x == 0 || y == 0) return FALSE;
  dc->st.windowExt = SIZE{x, y};
  return TRUE;
}
BOOL GetWindowExtEx(HDC dc, SIZE* sz) {
  if (!DCOf(dc) || !sz) return FALSE;
  *sz = dc->st.windowExt;
  return TRUE;
}
int SetMapMode(HDC dc, int mode) {
  if (!DCOf(dc) || mode < MM_TEXT || mode > MM_ANISOTROPIC) return 0;
  int old = dc->st.mapMode;
  dc->st.mapMode = mode;
  // Leaving the scaling modes drops their extents. Entering one keeps what is there, so coming
  // from another mode the scale is 1 to 1 until extents are set.
  if (mode != MM_ANISOTROPIC && mode != MM_ISOTROPIC) {
    dc->st.windowExt = SIZE{1, 1};
    dc->st.viewportExt = SIZE{1, 1};
  }
  return old;
}
int GetMapMode(HDC dc) { return DCOf(dc) ? dc->st.mapMode : 0; }
BOOL LPtoDP(HDC dc, POINT* pts, int count) {
  if (!DCOf(dc) || (!pts && count > 0)) return FALSE;
  // Converted in place, into the DC's device coordinates. The surface origin is not added;
  // LPtoSurface() does that for drawing.
  for (int i = 0; i < count; ++i) pts[i] = LPtoDev(dc->st, pts[i].X, pts[i].Y);
  return TRUE;
}
BOOL DPtoLP(HDC dc, POINT* pts, int count) {
  if (!DCOf(dc) || (!pts && count > 0)) return FALSE;
  for (int i = 0; i < count; ++i) pts[i] = DevtoLP(dc->st, pts[i].X, pts[i].Y);
  return TRUE;
}
int SetGraphicsMode(HDC dc, int mode) {
  if (!DCOf(dc)) return 0;
  int old = dc->st.graphicsMode;
  dc->st.graphicsMode = mode;
  return old;
}
int GetGraphicsMode(HDC dc) { return DCOf(dc) ? dc->st.graphicsMode : 0; }

// ---------------------------------------------------------------------------------
// Attributes

COLORREF SetTextColor(HDC dc, COLORREF c) {
  if (!DCOf(dc)) return CLR_INVALID;
  COLORREF old = dc->st.textColor;
  // With the top byte cleared, no stored colour can equal CLR_INVALID, so the returned old colour
  // is never mistaken for a failure.
  dc->st.textColor = c & 0xFFFFFF;
  return old;
}
COLORREF GetTextColor(HDC dc) { return DCOf(dc) ? dc->st.textColor : CLR_INVALID; }
COLORREF SetBkColor(HDC dc, COLORREF c) {
  if (!DCOf(dc)) return CLR_INVALID;
  COLORREF old = dc->st.bkColor;
  dc->st.bkColor = c & 0xFFFFFF;
  return old;
}
COLORREF GetBkColor(HDC dc) { return DCOf(dc) ? dc->st.bkColor : CLR_INVALID; }
int SetBkMode(HDC dc, int mode) {
  // The valid modes are all non-zero, so 0 can report a bad DC or an unknown mode. A refused call
  // leaves the old mode in force.
  if (!DCOf(dc) || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
  int old = dc->st.bkMode;
  dc->st.bkMode = mode;
  return old;
}
int GetBkMode(HDC dc) { return DCOf(dc) ? dc->st.bkMode : 0; }
UINT SetTextAlign(HDC dc, UINT align) {
  if (!DCOf(dc)) return GDI_ERROR;
  UINT old = dc->st.textAlign;
  dc->st.textAlign = align;
  return old;
}
UINT GetTextAlign(HDC dc) { return DCOf(dc) ? dc->st.textAlign : GDI_ERROR; }
int SetROP2(HDC dc, int rop2) {
  if (!DCOf(dc) || rop2 < R2_BLACK || rop2 > R2_WHITE) return 0;
  int old = dc->st.rop2;
  dc->st.rop2 = rop2;
  return old;
}
int GetROP2(HDC dc) { return DCOf(dc) ? dc->st.rop2 : 0; }
int SetStretchBltMode(HDC dc, int mode) {
  if (!DCOf(dc) || mode < BLACKONWHITE || mode > HALFTONE) return 0;
  int old = dc->st.stretchMode;
  dc->st.stretchMode = mode;
  return old;
}
int GetStretchBltMode(HDC dc) { return DCOf(dc) ? dc->st.stretchMode : 0; }
int SetPolyFillMode(HDC dc, int mode) {
  if (!DCOf(dc) || (mode != ALTERNATE && mode != WINDING)) return 0;
  int old = dc->st.polyFillMode;
  dc->st.polyFillMode = mode;
  return old;
}
int GetPolyFillMode(HDC dc) { return DCOf(dc) ? dc->st.polyFillMode : 0; }
BOOL SetBrushOrgEx(HDC dc, int x, int y, POINT* old) {
  if (!DCOf(dc)) return FALSE;
  if (old) *old = dc->st.brushOrg;
  dc->st.brushOrg = POINT(x, y);
  return TRUE;
}
BOOL GetBrushOrgEx(HDC dc, POINT* pt) {
  if (!DCOf(dc) || !pt) return FALSE;
  *pt = dc->st.brushOrg;
  return TRUE;
}
int SetTextCharacterExtra(HDC dc, int extra) {
  // Zero and negative spacing are legal values, so failure needs a number outside ordinary use:
  // the lowest int.
  if (!DCOf(dc)) return static_cast<int>(0x80000000);
  int old = dc->st.charExtra;
  dc->st.charExtra = extra;
  return old;
}
int GetTextCharacterExtra(HDC dc) { return DCOf(dc) ? dc->st.charExtra : static_cast<int>(0x80000000); }
BOOL SetTextJustification(HDC dc, int breakExtra, int breakCount) {
  if (!DCOf(dc)) return FALSE;
  dc->st.breakExtra = breakExtra;
  dc->st.breakCount = breakCount;
  return TRUE;
}
BOOL GetCurrentPositionEx(HDC dc, POINT* pt) {
  if (!DCOf(dc) || !pt) return FALSE;
  *pt = dc->st.curPos;
  return TRUE;
}
COLORREF SetDCBrushColor(HDC dc, COLORREF c) {
  if (!DCOf(dc)) return CLR_INVALID;
  COLORREF old = dc->st.dcBrushColor;
  dc->st.dcBrushColor = c & 0xFFFFFF;
  return old;
}
COLORREF SetDCPenColor(HDC dc, COLORREF c) {
  if (!DCOf(dc)) return CLR_INVALID;
  COLORREF old = dc->st.dcPenColor;
  dc->st.dcPenColor = c & 0xFFFFFF;
  return old;
}

// ---------------------------------------------------------------------------------
// Objects

HPEN CreatePen(int style, int width, COLORREF color) {
  int s = style & PS_STYLE_MASK;
  if (s > PS_ALTERNATE) return nullptr;
  TPenObj* p = MakePen(s, std::max(width, 0), color & 0xFFFFFF, false);
  // Styled pens wider than one pixel draw solid, as the platform's cosmetic pens do.
  if (p->width > 1 && s >= PS_DASH && s <= PS_DASHDOTDOT) p->style = PS_SOLID;
  return p;
}

HPEN CreatePenIndirect(const LOGPEN* lp) {
  return lp ? CreatePen(static_cast<int>(lp->lopnStyle), lp->lopnWidth.X, lp->lopnColor) : nullptr;
}

HPEN ExtCreatePen(DWORD style, DWORD width, const LOGBRUSH* brush, DWORD styleCount, const DWORD* styles) {
  if (!brush) return nullptr;
  bool geometric = (style & PS_TYPE_MASK) == static_cast<DWORD>(PS_GEOMETRIC);
  // A cosmetic pen has to be exactly one wide; other widths are refused, not adjusted.
  if (!geometric && width != 1) return nullptr;
  TPenObj* p = MakePen(static_cast<int>(style & PS_STYLE_MASK), static_cast<int>(width),
                       brush->lbStyle == BS_NULL ? 0 : brush->lbColor & 0xFFFFFF, false);
  if (brush->lbStyle == BS_NULL) p->style = PS_NULL;
  p->ext = true;
  p->geometric = geometric;
  p->endcap = static_cast<int>(style & PS_ENDCAP_MASK);
  p->join = static_cast<int>(style & PS_JOIN_MASK);
  // The dash lengths are copied, so the caller's array may go away after the call. For other
  // styles the array is ignored.
  if (p->style == PS_USERSTYLE && styles && styleCount > 0) p->userStyle.assign(styles, styles + styleCount);
  return p;
}

HBRUSH CreateSolidBrush(COLORREF color) { return MakeBrush(BS_SOLID, color & 0xFFFFFF, false); }

HBRUSH CreateHatchBrush(int hatch, COLORREF color) {
  if (hatch < HS_HORIZONTAL || hatch > HS_DIAGCROSS) return nullptr;
  TBrushObj* b = MakeBrush(BS_HATCHED, color & 0xFFFFFF, false);
  b->hatch = hatch;
  return b;
}

HBRUSH CreatePatternBrush(HBITMAP bmp) {
  TBitmapObj* src = AsBitmap(bmp);
  if (!src || src->surf.width <= 0 || src->surf.height <= 0) return nullptr;
  TBrushObj* b = MakeBrush(BS_PATTERN, 0, false);
  // The brush keeps its own copy: the bitmap may be deleted right after.
  b->patW = src->surf.width;
  b->patH = src->surf.height;
  b->patMono = src->bpp == 1;
  // Rows are packed with no gaps, top row first, so the pixel at x, y is at y * patW + x. Taking
  // rows through Row() makes this hold for bottom-up sources too.
  b->pat.resize(static_cast<size_t>(b->patW) * b->patH);
  for (int y = 0; y < b->patH; ++y)
    std::memcpy(&b->pat[static_cast<size_t>(y) * b->patW], src->surf.Row(y), static_cast<size_t>(b->patW) * 4);
  return b;
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* lb) {
  if (!lb) return nullptr;
  switch (lb->lbStyle) {
    case BS_SOLID: return CreateSolidBrush(lb->lbColor);
    // Returns the shared stock brush, not a new one. The caller may still pass it to
    // DeleteObject(), which reports success for stock objects and leaves them alone.
    case BS_NULL: return static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
    case BS_HATCHED: return CreateHatchBrush(static_cast<int>(lb->lbHatch), lb->lbColor);
    case BS_PATTERN:
    case BS_PATTERN8X8: return CreatePatternBrush(reinterpret_cast<HBITMAP>(lb->lbHatch));
    default: return nullptr;
  }
}

HGDIOBJ GetStockObject(int index) {
  // The limit matches the length of objs. An index inside it that no stock object uses gives null
  // as well.
  if (index < 0 || index >= 20) return nullptr;
  return Stock().objs[index];
}

HPALETTE CreatePalette(const LOGPALETTE* lp) {
  if (!lp) return nullptr;
  auto* p = new TPaletteObj();
  p->entries.assign(lp->palPalEntry, lp->palPalEntry + lp->palNumEntries);
  RegisterObject(p);
  return p;
}

HPALETTE SelectPalette(HDC dc, HPALETTE pal, BOOL) {
  if (!DCOf(dc)) return nullptr;
  TObjHeader* h = Header(pal);
  if (!h || h->kind != TKind::Palette) return nullptr;
  TPaletteObj* old = dc->st.palette;
  // The new palette is held before the old one is released, so selecting the one already in the DC
  // cannot take its count to zero.
  Ref(h);
  dc->st.palette = static_cast<TPaletteObj*>(h);
  Unref(old);
  return old;
}

// True colour everywhere: nothing to realise.
UINT RealizePalette(HDC dc) { return DCOf(dc) ? 0 : GDI_ERROR; }

UINT GetPaletteEntries(HPALETTE pal, UINT start, UINT count, PALETTEENTRY* entries) {
  TObjHeader* h = Header(pal);
  if (!h || h->kind != TKind::Palette) return 0;
  auto* p = static_cast<TPaletteObj*>(h);
  // Without a buffer the answer is the total number of entries, whatever start and count say.
  if (!entries) return static_cast<UINT>(p->entries.size());
  UINT n = 0;
  for (UINT i = start; i < p->entries.size() && n < count; ++i, ++n) entries[n] = p->entries[i];
  return n;
}

COLORREF GetNearestColor(HDC dc, COLORREF color) {
  if (!DCOf(dc)) return CLR_INVALID;
  // A monochrome target can show just two colours, so the answer is whichever of black and white
  // the drawing code's own conversion picks.
  if (TargetMono(dc)) return ToMono(PixelOfColor(color)) == 0xFFFFFFFFu ? RGB(255, 255, 255) : 0;
  return color & 0xFFFFFF;
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ obj) {
  if (!DCOf(dc)) return nullptr;
  TObjHeader* h = Header(obj);
  // An object already marked for deletion cannot be selected again; it would otherwise live on
  // after its owner had given it up.
  if (!h || h->deletePending) return nullptr;
  TDCState& s = dc->st;
  switch (h->kind) {
    case TKind::Pen: {
      TPenObj* old = s.pen;
      // In each case below the new object gains its reference before the old one loses its own.
      // When both are the same object, the count goes up and back down and never touches zero.
      Ref(h);
      s.pen = static_cast<TPenObj*>(h);
      Unref(old);
      return old;
    }
    case TKind::Brush: {
      TBrushObj* old = s.brush;
      Ref(h);
      s.brush = static_cast<TBrushObj*>(h);
      Unref(old);
      return old;
    }
    case TKind::Font: {
      TFontObj* old = s.font;
      Ref(h);
      s.font = static_cast<TFontObj*>(h);
      Unref(old);
      return old;
    }
    case TKind::Bitmap: {
      if (dc->kind != TDCKind::Memory) return nullptr;
      auto* b = static_cast<TBitmapObj*>(h);
      // A bitmap lives in one memory DC at a time (the stock one excepted).
      if (!b->stock && b->selectedInto && b->selectedInto != dc) return nullptr;
      TBitmapObj* old = s.bitmap;
      Ref(h);
      s.bitmap = b;
      if (!b->stock) b->selectedInto = dc;
      // Not done when the same bitmap is selected again, since that would wipe out the owner just
      // written above.
      if (old && old != b && old->selectedInto == dc) old->selectedInto = nullptr;
      Unref(old);
      // The drawing target has changed, so the cached clip, which starts from the target's bounds,
      // no longer holds.
      InvalidateClip(dc);
      return old;
    }
    case TKind::Region: {
      // Selecting a region makes a copy of it the clip region.
      return reinterpret_cast<HGDIOBJ>(static_cast<intptr_t>(SelectClipRgn(dc, static_cast<TRegionObj*>(h))));
    }
    case TKind::Palette: return nullptr;
  }
  return nullptr;
}

BOOL DeleteObject(HGDIOBJ obj) {
  TObjHeader* h = Header(obj);
  if (!h) return FALSE;
  // Reports success without doing anything, so callers can delete whatever they hold without first
  // asking whether it is stock.
  if (h->stock) return TRUE;
  if (h->refs > 0) {
    // Some DC state still points at the object, so it is only marked. The Unref() that drops the
    // last reference does the destroying, and until then the handle stays in the table.
    h->deletePending = true;
    return TRUE;
  }
  Destroy(h);
  return TRUE;
}

DWORD GetObjectType(HGDIOBJ obj) {
  // DCs and objects live in separate tables. The cast is harmless because DCOf() only looks the
  // address up, and the fields are read after it has been found.
  if (DCOf(reinterpret_cast<HDC>(obj))) {
    HDC dc = reinterpret_cast<HDC>(obj);
    return dc->kind == TDCKind::Memory ? OBJ_MEMDC : OBJ_DC;
  }
  TObjHeader* h = Header(obj);
  if (!h) return 0;
  switch (h->kind) {
    case TKind::Pen: return static_cast<TPenObj*>(h)->ext ? OBJ_EXTPEN : OBJ_PEN;
    case TKind::Brush: return OBJ_BRUSH;
    case TKind::Font: return OBJ_FONT;
    case TKind::Bitmap: return OBJ_BITMAP;
    case TKind::Region: return OBJ_REGION;
    case TKind::Palette: return OBJ_PAL;
  }
  return 0;
}

HGDIOBJ GetCurrentObject(HDC dc, UINT type) {
  if (!DCOf(dc)) return nullptr;
  switch (type) {
    case OBJ_PEN:
    // Either pen type returns the current pen, whether or not it was made by ExtCreatePen(). The
    // handles returned here carry no extra reference.
    case OBJ_EXTPEN: return dc->st.pen;
    case OBJ_BRUSH: return dc->st.brush;
    case OBJ_FONT: return dc->st.font;
    case OBJ_BITMAP: return dc->st.bitmap;
    case OBJ_PAL: return dc->st.palette;
    default: return nullptr;
  }
}

static int GetObjectCommon(HGDIOBJ obj, int size, void* out, bool wide) {
  TObjHeader* h = Header(obj);
  if (!h) return 0;
  auto copy = [&](const void* src, int n) {
    // With no buffer, the size needed is returned. A buffer that is too small gets nothing and the
    // result is 0, so no struct is ever written in part.
    if (!out) return n;
    if (size < n) return 0;
    std::memcpy(out, src, static_cast<size_t>(n));
    return n;
  };
  switch (h->kind) {
    case TKind::Pen: {
      auto* p = static_cast<TPenObj*>(h);
      if (p->ext) {
        EXTLOGPEN e{};
        // Puts together again the style word that ExtCreatePen() took apart into style, end cap,
        // join and type.
        e.elpPenStyle = static_cast<DWORD>(p->style | p->endcap | p->join | (p->geometric ? PS_GEOMETRIC : 0));
        e.elpWidth = static_cast<DWORD>(p->width);
        e.elpBrushStyle = BS_SOLID;
        e.elpColor = p->color;
        return copy(&e, sizeof(e));
      }
      LOGPEN lp{static_cast<UINT>(p->style), POINT(p->width, 0), p->color};
      return copy(&lp, sizeof(lp));
    }
    case TKind::Brush: {
      auto* b = static_cast<TBrushObj*>(h);
      // System colour brushes are looked up now, so the answer shows the colour in force at the
      // moment of the call.
      LOGBRUSH lb{b->style, b->sysColor >= 0 ? GetSysColor(b->sysColor) : b->color, static_cast<ULONG_PTR>(b->hatch)};
      return copy(&lb, sizeof(lb));
    }
    case TKind::Font: {
      auto* f = static_cast<TFontObj*>(h);
      return wide ? copy(&f->lfw, sizeof(LOGFONTW)) : copy(&f->lfa, sizeof(LOGFONTA));
    }
    case TKind::Bitmap: {
      auto* b = static_cast<TBitmapObj*>(h);
      BITMAP bm{};
      bm.bmType = 0;
      bm.bmWidth = b->surf.width;
      bm.bmHeight = b->surf.height;
      bm.bmPlanes = 1;
      bm.bmBitsPixel = static_cast<WORD>(b->bpp);
      // One-bit rows are reported in whole 16-bit words: a width of 17 gives (17 + 15) / 16 = 2
      // words, so 4 bytes. This describes the classic layout, not the 32-bit pixels held in the
      // surface.
      bm.bmWidthBytes = b->bpp == 1 ? ((b->surf.width + 15) / 16) * 2 : b->surf.width * 4;
      bm.bmBits = b->dib ? b->surf.memory : nullptr;
      // The longer struct is given only for a DIB and only when the buffer has room for it. A
      // smaller buffer gets the plain BITMAP, and a call without a buffer returns the size of the
      // BITMAP.
      if (b->dib && out && size >= static_cast<int>(sizeof(DIBSECTION))) {
        DIBSECTION ds{};
        ds.dsBm = bm;
        ds.dsBmih.biSize = sizeof(BITMAPINFOHEADER);
        ds.dsBmih.biWidth = b->surf.width;
        // A negative height is the standard sign for rows stored top down.
        ds.dsBmih.biHeight = b->bottomUp ? b->surf.height : -b->surf.height;
        ds.dsBmih.biPlanes = 1;
        ds.dsBmih.biBitCount = 32;
        ds.dsBmih.biCompression = BI_RGB;
        ds.dsBmih.biSizeImage = static_cast<DWORD>(b->surf.width * b->surf.height * 4);
        return copy(&ds, sizeof(ds));
      }
      return copy(&bm, sizeof(bm));
    }
    case TKind::Palette: {
      WORD n = static_cast<WORD>(static_cast<TPaletteObj*>(h)->entries.size());
      return copy(&n, sizeof(n));
    }
    default: return 0;
  }
}

int GetObjectA(HGDIOBJ obj, int size, void* out) { return GetObjectCommon(obj, size, out, false); }
int GetObjectW(HGDIOBJ obj, int size, void* out) { return GetObjectCommon(obj, size, out, true); }

// ---------------------------------------------------------------------------------
// Clipping

int SelectClipRgn(HDC dc, HRGN rgn) { return ExtSelectClipRgn(dc, rgn, RGN_COPY); }

// The result describes what can really be drawn on, not the region the application set: a simple
// clip that lies wholly outside the surface reports an empty region.
static int ClipResult(HDC dc) { return EffClip(dc).Complexity(); }

int ExtSelectClipRgn(HDC dc, HRGN rgn, int mode) {
  if (!DCOf(dc)) return ERROR;
  TRegionObj* r = AsRegion(rgn);
  TDCState& s = dc->st;
  if (!r) {
    // Null with RGN_COPY means no clip at all; in the other modes there is nothing to combine
    // with. A stale handle is treated like null here.
    if (mode != RGN_COPY) return ERROR;
    s.hasClip = false;
    s.clip.Clear();
    InvalidateClip(dc);
    return ClipResult(dc);
  }
  if (mode == RGN_COPY) {
    s.clip = r->data;
  } else {
    // No clip stands for the whole device area, and the combining needs that as a real region.
    // Starting from an empty one, RGN_DIFF would leave nothing instead of everything but the
    // region.
    if (!s.hasClip) s.clip.SetRect(DeviceBounds(dc));
    CombineRegion(s.clip, s.clip, r->data, mode);
  }
  s.hasClip = true;
  InvalidateClip(dc);
  return ClipResult(dc);
}

static TRect LogicalToDevRect(HDC dc, int l, int t, int r, int b) {
  POINT a = LPtoDev(dc->st, l, t), c = LPtoDev(dc->st, r, b);
  // The corners are put in order after the mapping, since a negative extent swaps them.
  return TRect(std::min(a.X, c.X), std::min(a.Y, c.Y), std::max(a.X, c.X), std::max(a.Y, c.Y));
}

int IntersectClipRect(HDC dc, int left, int top, int right, int bottom) {
  if (!DCOf(dc)) return ERROR;
  TRegionData rr;
  rr.SetRect(LogicalToDevRect(dc, left, top, right, bottom));
  TDCState& s = dc->st;
  // Everything cut by a rectangle is the rectangle itself, so the device bounds are not needed
  // here, unlike in ExcludeClipRect().
  if (!s.hasClip) s.clip = rr;
  else CombineRegion(s.clip, s.clip, rr, RGN_AND);
  s.hasClip = true;
  InvalidateClip(dc);
  return ClipResult(dc);
}

int ExcludeClipRect(HDC dc, int left, int top, int right, int bottom) {
  if (!DCOf(dc)) return ERROR;
  TRegionData rr;
  rr.SetRect(LogicalToDevRect(dc, left, top, right, bottom));
  TDCState& s = dc->st;
  // A hole can only be cut from something, so with no clip set the whole device area is made the
  // clip first.
  if (!s.hasClip) s.clip.SetRect(DeviceBounds(dc));
  CombineRegion(s.clip, s.clip, rr, RGN_DIFF);
  s.hasClip = true;
  InvalidateClip(dc);
  return ClipResult(dc);
}

int OffsetClipRgn(HDC dc, int dx, int dy) {
  if (!DCOf(dc)) return ERROR;
  if (dc->st.hasClip) {
    dc->st.clip.Offset(ScaleX(dc->st, dx), ScaleY(dc->st, dy));
    InvalidateClip(dc);
  }
  return ClipResult(dc);
}

int GetClipRgn(HDC dc, HRGN rgn) {
  TRegionObj* r = AsRegion(rgn);
  // Three answers: -1 for a bad handle, 0 for no clip, with the region left as it was, and 1 when
  // the clip has been copied in device coordinates.
  if (!DCOf(dc) || !r) return -1;
  if (!dc->st.hasClip) return 0;
  r->data = dc->st.clip;
  return 1;
}

int GetClipBox(HDC dc, RECT* rc) {
  if (!DCOf(dc) || !rc) return ERROR;
  // A measuring DC has no surface, so EffClip() would always be empty for it. The clip alone is
  // used instead, or the screen size when there is none.
  if (dc->kind == TDCKind::Measure) {
    TRect b = dc->st.hasClip ? dc->st.clip.box : TRect(0, 0, gScreenW, gScreenH);
    POINT a = DevtoLP(dc->st, b.Left, b.Top), c = DevtoLP(dc->st, b.Right, b.Bottom);
    *rc = TRect(std::min(a.X, c.X), std::min(a.Y, c.Y), std::max(a.X, c.X), std::max(a.Y, c.Y));
    return dc->st.hasClip ? dc->st.clip.Complexity() : SIMPLEREGION;
  }
  const TRegionData& e = EffClip(dc);
  if (e.Empty()) {
    *rc = TRect();
    return NULLREGION;
  }
  TRect b = e.box;
  // The effective clip is in surface coordinates, so the origin is taken off before the way back
  // to logical ones. With an origin of 10, a left side at surface 10 is device 0.
  b.Left -= dc->origin.X;
  b.Right -= dc->origin.X;
  b.Top -= dc->origin.Y;
  b.Bottom -= dc->origin.Y;
  POINT a = DevtoLP(dc->st, b.Left, b.Top), c = DevtoLP(dc->st, b.Right, b.Bottom);
  *rc = TRect(std::min(a.X, c.X), std::min(a.Y, c.Y), std::max(a.X, c.X), std::max(a.Y, c.Y));
  return e.Complexity();
}

BOOL RectVisible(HDC dc, const RECT* rc) {
  if (!DCOf(dc) || !rc) return FALSE;
  TRect r = LRectToSurface(dc, *rc);
  if (dc->kind == TDCKind::Measure) {
    // With no surface and no clip nothing limits the DC, so any rectangle that has an area counts
    // as visible.
    if (!dc->st.hasClip) return !IsRectEmpty(r);
    return dc->st.clip.Intersects(r);
  }
  return EffClip(dc).Intersects(r);
}

BOOL PtVisible(HDC dc, int x, int y) {
  if (!DCOf(dc)) return FALSE;
  POINT p = LPtoSurface(dc, x, y);
  if (dc->kind == TDCKind::Measure) return !dc->st.hasClip || dc->st.clip.Contains(p.X, p.Y);
  return EffClip(dc).Contains(p.X, p.Y);
}
