// Cursors and icons: the standard shapes, cursors built from monochrome planes or bitmaps,
// named cursors of the program, the current cursor and its position.
#include "platform/win/internal.h"

#include "platform/core/formres.h"
#include "platform/core/sysutils.h"

#include <algorithm>
#include <cstring>
#include <map>

namespace wm {

namespace {

// Cursors and icons live as TCursor records in the window manager's state, and a handle is the
// record's integer key cast to a pointer, so it is looked up and not dereferenced. CreateCursor,
// CreateIconIndirect and CopyIcon add records that can be destroyed, while the standard ids give
// shared records that DestroyCursor and the reset leave in place. The map here ties upper-cased
// names to handles without owning the records, so code that erases a record must drop its names
// too. SetCursor and ShowCursor decide between them what the back end is told to show.
std::map<AnsiString, HCURSOR>& Named() {
  static std::map<AnsiString, HCURSOR> m;
  return m;
}

TCursor* CursorOf(HCURSOR h) {
  auto& m = S().cursors;
  auto it = m.find(reinterpret_cast<uintptr_t>(h));
  return it == m.end() ? nullptr : it->second.get();
}

// Takes ownership of the record. Keys go up by 4 and are not handed out again after a destroy, so
// an old handle fails its lookup instead of reaching a newer cursor.
HCURSOR AddCursor(std::unique_ptr<TCursor> c) {
  TState& s = S();
  uintptr_t id = s.nextCursor;
  s.nextCursor += 4;
  s.cursors[id] = std::move(c);
  return reinterpret_cast<HCURSOR>(id);
}

// Icons and cursors have separate ranges: 32517 is accepted as an icon but not as a cursor.
bool IsStandardId(int id, bool icon) {
  if (icon) return id >= 32512 && id <= 32517;
  return (id >= 32512 && id <= 32516) || (id >= 32640 && id <= 32651 && id != 32647);
}

HCURSOR Standard(int id, bool icon) {
  if (!IsStandardId(id, icon)) return nullptr;
  // One shared record serves each id, so repeated loads return the same handle. The icon flag is
  // part of the match because 32512 is valid in both ranges.
  for (auto& kv : S().cursors)
    if (kv.second->shared && kv.second->standard == id && kv.second->icon == icon)
      return reinterpret_cast<HCURSOR>(kv.first);
  // The pixels stay empty here. That is why GetIconInfo returns no bitmaps for a standard shape
  // and DrawIconEx draws nothing, though both succeed.
  auto c = std::make_unique<TCursor>();
  c->standard = id;
  c->shared = true;
  c->icon = icon;
  c->width = c->height = 32;
  return AddCursor(std::move(c));
}

AnsiString NameKey(LPCSTR name) { return UpperCase(ClassNameArg(name)); }

// A monochrome cursor file embedded as a "CURSOR" resource: the first image's XOR and AND
// planes (bottom-up rows of 32-bit multiples) become the cursor's top-down planes.
HCURSOR CursorFromResource(const AnsiString& name) {
  const unsigned char* data = nullptr;
  size_t size = 0;
  // 22 bytes are the 6-byte file header and one 16-byte directory entry, which the reads up to
  // offset 21 need.
  if (!FindResourceData("CURSOR", name, data, size) || size < 22) return nullptr;
  auto u16 = [&](size_t o) { return static_cast<unsigned>(data[o] | (data[o + 1] << 8)); };
  auto u32 = [&](size_t o) { return static_cast<uint32_t>(u16(o) | (u16(o + 2) << 16)); };
  if (u16(0) != 0 || u16(2) != 2 || u16(4) < 1) return nullptr;
  const int hx = static_cast<int>(u16(10)), hy = static_cast<int>(u16(12));
  const size_t off = u32(18);
  if (off + 40 > size) return nullptr;
  // The header's height counts both planes, so a 32-row cursor is stored with 64.
  const int w = static_cast<int>(u32(off + 4)), h = static_cast<int>(u32(off + 8)) / 2;
  const unsigned bpp = u16(off + 14);
  unsigned colors = u32(off + 32);
  if (colors == 0) colors = 2;
  if (bpp != 1 || w <= 0 || h <= 0) return nullptr;
  // Source rows are padded to 4 bytes and the cursor's rows to 2: a width of 40 takes 8 bytes in
  // the file and 6 in the plane.
  const size_t palette = off + u32(off), srcRow = static_cast<size_t>((w + 31) / 32) * 4;
  const size_t xorAt = palette + colors * 4, andAt = xorAt + srcRow * h;
  if (andAt + srcRow * h > size) return nullptr;
  // Index 1 of the palette is white in cursor files; a file that says otherwise is inverted.
  const bool inverted = data[palette + 4] == 0;
  const size_t dstRow = static_cast<size_t>((w + 15) / 16) * 2;
  std::vector<uint8_t> andPlane(dstRow * h), xorPlane(dstRow * h);
  for (int y = 0; y < h; ++y)
    for (size_t b = 0; b < dstRow; ++b) {
      // Turns the rows over: with 32 rows, y = 0 reads source row 31. Only the first dstRow bytes
      // are copied, since the rest of the source row is padding.
      const size_t src = (h - 1 - y) * srcRow + b;
      andPlane[y * dstRow + b] = data[andAt + src];
      xorPlane[y * dstRow + b] = inverted ? static_cast<uint8_t>(~data[xorAt + src]) : data[xorAt + src];
    }
  return CreateCursor(nullptr, hx, hy, w, h, andPlane.data(), xorPlane.data());
}

}  // namespace

HCURSOR StandardCursor(int id) { return Standard(id, false); }

void CursorSetShape(HCURSOR c) { SetCursor(c); }

void ResetCaretAndCursors() {
  TState& s = S();
  if (s.caret.hwnd) DestroyCaret();
  // The caret is destroyed first, while its state still names its window.
  s.caret = TCaret();
  s.caretBlinkTime = 530;
  s.cursor = nullptr;
  s.cursorCount = 0;
  // Shared records survive, so handles to standard shapes stay valid. The names are cleared
  // afterwards because they may point at the records erased here.
  for (auto it = s.cursors.begin(); it != s.cursors.end();)
    it = it->second->shared ? std::next(it) : s.cursors.erase(it);
  Named().clear();
}

}  // namespace wm

using namespace wm;

// With no instance, an integer id means a standard shape only. Otherwise registered names come
// first, then the embedded resource, whose cursor is stored under its name so that the next load
// returns the same handle.
HCURSOR LoadCursorA(HINSTANCE inst, LPCSTR name) {
  if (!name) return nullptr;
  if (!inst && IS_INTRESOURCE(name)) return Standard(static_cast<int>(reinterpret_cast<uintptr_t>(name)), false);
  auto it = Named().find(NameKey(name));
  if (it != Named().end()) return it->second;
  // An integer id is not a string pointer, so it must not go on to the resource lookup by name.
  if (IS_INTRESOURCE(name)) return nullptr;
  HCURSOR c = CursorFromResource(name);
  if (c) Named()[NameKey(name)] = c;
  return c;
}

// Shares the name map with LoadCursorA, but does not fall back to embedded resources.
HICON LoadIconA(HINSTANCE inst, LPCSTR name) {
  if (!name) return nullptr;
  if (!inst && IS_INTRESOURCE(name)) return Standard(static_cast<int>(reinterpret_cast<uintptr_t>(name)), true);
  auto it = Named().find(NameKey(name));
  return it == Named().end() ? nullptr : it->second;
}

// A null cursor removes the name. Replacing or removing a name does not destroy the cursor it
// stood for.
void RegisterCursorResource(LPCSTR name, HCURSOR cursor) {
  if (!name) return;
  if (cursor) Named()[NameKey(name)] = cursor;
  else Named().erase(NameKey(name));
}

HCURSOR CreateCursor(HINSTANCE, int xHotSpot, int yHotSpot, int width, int height, const void* andPlane,
                     const void* xorPlane) {
  if (width <= 0 || height <= 0 || !andPlane || !xorPlane) return nullptr;
  auto c = std::make_unique<TCursor>();
  c->width = width;
  c->height = height;
  c->xHot = xHotSpot;
  c->yHot = yHotSpot;
  // Rows are padded to 16 bits: a width of 20 takes 4 bytes.
  size_t row = static_cast<size_t>((width + 15) / 16) * 2;
  c->andPlane.assign(static_cast<const uint8_t*>(andPlane), static_cast<const uint8_t*>(andPlane) + row * height);
  c->xorPlane.assign(static_cast<const uint8_t*>(xorPlane), static_cast<const uint8_t*>(xorPlane) + row * height);
  c->pixels.resize(static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // The leftmost pixel is the top bit of its byte: x = 10 is bit 5 of byte 1.
      size_t byte = y * row + x / 8;
      int bit = 7 - (x % 8);
      // AND 0 gives a solid pixel, black for XOR 0 and white for XOR 1. AND 1 with XOR 0 is
      // transparent.
      bool a = (c->andPlane[byte] >> bit) & 1, xr = (c->xorPlane[byte] >> bit) & 1;
      // screen-inverting pixels show as black
      uint32_t px = a ? (xr ? 0xFF000000u : 0x00000000u) : (xr ? 0xFFFFFFFFu : 0xFF000000u);
      c->pixels[static_cast<size_t>(y) * width + x] = px;
    }
  return AddCursor(std::move(c));
}

HICON CreateIconIndirect(ICONINFO* info) {
  if (!info || !info->hbmMask) return nullptr;
  TSurface* mask = GetBitmapSurface(info->hbmMask);
  TSurface* color = info->hbmColor ? GetBitmapSurface(info->hbmColor) : nullptr;
  if (!mask) return nullptr;
  auto c = std::make_unique<TCursor>();
  c->icon = info->fIcon != FALSE;
  c->xHot = static_cast<int>(info->xHotspot);
  c->yHot = static_cast<int>(info->yHotspot);
  c->width = color ? color->width : mask->width;
  // Without a colour bitmap the mask holds the AND plane above the XOR plane, so a mask of 64 rows
  // makes a 32-row image.
  c->height = color ? color->height : mask->height / 2;
  if (!c->icon && !info->xHotspot && !info->yHotspot) {
    c->xHot = c->yHot = 0;
  } else if (c->icon) {
    // An icon's hot spot is its centre, whatever the caller passed: (16, 16) for 32 x 32.
    c->xHot = c->width / 2;
    c->yHot = c->height / 2;
  }
  c->pixels.resize(static_cast<size_t>(c->width) * c->height);
  for (int y = 0; y < c->height; ++y)
    for (int x = 0; x < c->width; ++x) {
      bool transparent = x < mask->width && y < mask->height && (mask->Row(y)[x] & 0xFFFFFF) != 0;
      uint32_t px;
      if (color) {
        uint32_t v = color->Row(y)[x];
        // The mask alone decides transparency; the colour bitmap's own top byte is dropped.
        px = transparent ? 0 : (0xFF000000u | (v & 0xFFFFFF));
      } else {
        bool xr = y + c->height < mask->height && (mask->Row(y + c->height)[x] & 0xFFFFFF) != 0;
        px = transparent ? (xr ? 0xFF000000u : 0) : (xr ? 0xFFFFFFFFu : 0xFF000000u);
      }
      c->pixels[static_cast<size_t>(y) * c->width + x] = px;
    }
  return AddCursor(std::move(c));
}

BOOL GetIconInfo(HICON icon, ICONINFO* info) {
  TCursor* c = CursorOf(icon);
  if (!c || !info) return FALSE;
  info->fIcon = c->icon ? TRUE : FALSE;
  info->xHotspot = static_cast<DWORD>(c->xHot);
  info->yHotspot = static_cast<DWORD>(c->yHot);
  info->hbmMask = nullptr;
  info->hbmColor = nullptr;
  if (!c->pixels.empty()) {
    std::vector<uint32_t> maskBits(c->pixels.size()), colorBits(c->pixels.size());
    for (size_t i = 0; i < c->pixels.size(); ++i) {
      bool opaque = (c->pixels[i] >> 24) != 0;
      // White in the mask means transparent, as CreateIconIndirect reads it, so the pair can be
      // passed back to it. Each call makes new bitmaps, which the caller must delete.
      maskBits[i] = opaque ? 0xFF000000u : 0xFFFFFFFFu;
      colorBits[i] = opaque ? c->pixels[i] : 0xFF000000u;
    }
    info->hbmMask = CreateBitmap(c->width, c->height, 1, 32, maskBits.data());
    info->hbmColor = CreateBitmap(c->width, c->height, 1, 32, colorBits.data());
  }
  return TRUE;
}

BOOL DestroyCursor(HCURSOR cursor) {
  TCursor* c = CursorOf(cursor);
  if (!c) return FALSE;
  // Destroying a shared cursor succeeds without effect, since other users hold the same handle.
  if (c->shared) return TRUE;
  for (auto it = Named().begin(); it != Named().end();) it = it->second == cursor ? Named().erase(it) : std::next(it);
  TState& s = S();
  if (s.cursor == cursor) s.cursor = nullptr;
  s.cursors.erase(reinterpret_cast<uintptr_t>(cursor));
  return TRUE;
}

BOOL DestroyIcon(HICON icon) { return DestroyCursor(icon); }

HICON CopyIcon(HICON icon) {
  TCursor* c = CursorOf(icon);
  if (!c) return nullptr;
  auto copy = std::make_unique<TCursor>(*c);
  // The copy of a standard shape keeps its number but can be destroyed, and Standard passes over
  // it because it is not shared.
  copy->shared = false;
  return AddCursor(std::move(copy));
}

BOOL DrawIconEx(HDC dc, int x, int y, HICON icon, int w, int h, UINT, HBRUSH, UINT) {
  TCursor* c = CursorOf(icon);
  if (!c || !dc) return FALSE;
  if (c->pixels.empty()) return TRUE;
  if (w <= 0) w = c->width;
  if (h <= 0) h = c->height;
  HBITMAP bmp = CreateBitmap(c->width, c->height, 1, 32, c->pixels.data());
  HDC mem = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(mem, bmp);
  // Pixels here are either all zero or fully opaque, so they already have the premultiplied form
  // that AlphaBlend expects.
  BLENDFUNCTION bf{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  AlphaBlend(dc, x, y, w, h, mem, 0, 0, c->width, c->height, bf);
  // The old bitmap goes back first, because a bitmap still selected into a DC cannot be deleted.
  SelectObject(mem, old);
  DeleteDC(mem);
  DeleteObject(bmp);
  return TRUE;
}

BOOL DrawIcon(HDC dc, int x, int y, HICON icon) {
  return DrawIconEx(dc, x, y, icon, 0, 0, 0, nullptr, DI_NORMAL | DI_DEFAULTSIZE);
}

bool GetCursorShape(HCURSOR cursor, TCursorShape& shape) {
  TCursor* c = CursorOf(cursor);
  if (!c) return false;
  shape.standard = c->standard;
  shape.width = c->width;
  shape.height = c->height;
  shape.xHotSpot = c->xHot;
  shape.yHotSpot = c->yHot;
  shape.pixels = c->pixels;
  return true;
}

HCURSOR SetCursor(HCURSOR cursor) {
  TState& s = S();
  HCURSOR old = s.cursor;
  // A handle that is no longer known counts as no cursor.
  if (cursor && !CursorOf(cursor)) cursor = nullptr;
  s.cursor = cursor;
  // While the count is negative the change is only stored; ShowCursor passes it on when the count
  // returns to 0.
  if (old != cursor && s.cursorCount >= 0) Backend().CursorChanged(cursor);
  return old;
}

HCURSOR GetCursor() { return S().cursor; }

int ShowCursor(BOOL show) {
  TState& s = S();
  int before = s.cursorCount;
  s.cursorCount += show ? 1 : -1;
  // Only crossing zero matters: 0 to -1 hides the cursor and -1 to 0 shows it, while 1 to 0 tells
  // the back end nothing.
  if ((before >= 0) != (s.cursorCount >= 0)) Backend().CursorChanged(s.cursorCount >= 0 ? s.cursor : nullptr);
  return s.cursorCount;
}

BOOL GetCursorPos(POINT* pt) {
  if (!pt) return FALSE;
  *pt = S().cursorPos;
  return TRUE;
}

BOOL SetCursorPos(int x, int y) {
  InjectMouseMove(x, y);
  // Passes on the position held in the state after the move, not the x and y asked for.
  Backend().CursorMoved(S().cursorPos);
  return TRUE;
}

BOOL ClipCursor(const RECT* rc) {
  TState& s = S();
  if (!rc) {
    s.cursorClipped = false;
    return TRUE;
  }
  RECT vs = VirtualScreen();
  RECT r;
  if (!IntersectRect(r, *rc, vs)) r = RECT(rc->Left, rc->Top, rc->Left + 1, rc->Top + 1);
  s.cursorClip = r;
  s.cursorClipped = true;
  POINT p = s.cursorPos;
  if (!PtInRect(r, p)) InjectMouseMove(p.X, p.Y);
  return TRUE;
}

BOOL GetClipCursor(RECT* rc) {
  if (!rc) return FALSE;
  TState& s = S();
  *rc = s.cursorClipped ? s.cursorClip : VirtualScreen();
  return TRUE;
}
