// Image lists: the HIMAGELIST functions on 32-bit image strips with monochrome masks,
// and TCustomImageList over them.
#include "platform/vcl/imglist.h"

#include "platform/core/formres.h"
#include "platform/core/owned.h"
#include "platform/core/streams.h"
#include "platform/uxtheme/uxtheme.h"
#include "platform/vcl/dragwindow.h"
#include "platform/vcl/graphics_internal.h"
#include "platform/win/winuser.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>

using namespace graphics_detail;

// Keeps equally sized images in cells of a colour strip and a mask strip, and adds, replaces,
// draws, streams and drags them. The handle functions look the handle up in a registry and then
// work on the strips cell by cell: pixels mostly enter through SetCell and leave through
// ImageList_DrawEx, CellBitmaps or the stream form. TCustomImageList creates its handle on first
// need, forwards edits to those functions and ends them in Change, which tells the registered
// links and OnChange unless an update lock, loading or destruction holds it back. TDragImageList
// shows one of the images in a window that follows a drag, using the image and hot spot that
// SetDragImage chose earlier.
const char* const SInvalidImageSize = "Invalid image size";
const char* const SInvalidImageList = "Invalid ImageList";
const char* const SReplaceImage = "Unable to Replace Image";
const char* const SImageIndexError = "Invalid ImageList Index";
const char* const SImageReadFail = "Failed to read ImageList data from stream";
const char* const SImageWriteFail = "Failed to write ImageList data to stream";

// Images lie four to a row in one colour bitmap, and their masks likewise in one
// monochrome bitmap (white where transparent).
struct HIMAGELIST__ {
  int cx = 16, cy = 16;
  UINT flags = 0;
  // Fewest cells to add when the strips are full; Reserve rounds the result up to whole rows.
  int grow = 4;
  // Cells below count hold images. Cells from count up to capacity are spare and may still hold
  // pixels of removed images.
  int count = 0;
  int capacity = 0;
  HBITMAP image = nullptr;
  // Allocated even when the list has no ILC_MASK flag, so the cell code can use both strips
  // without checking; the flag alone decides whether the mask counts.
  HBITMAP mask = nullptr;
  // CLR_NONE leaves the masked pixels unpainted when drawing; another colour fills them.
  COLORREF bk = CLR_NONE;
  // Image index for overlay numbers 1 to 15, stored at number minus one; -1 means no image.
  int overlays[15];
  bool Masked() const { return (flags & ILC_MASK) != 0; }
};

namespace {

// The theme library draws the icons of image lists through this layer.
[[maybe_unused]] const bool kThemeIcons = (SetThemeImageListDraw(&ImageList_Draw), true);

// Fixed for the life of a list, so growing the strips only adds rows and each image keeps its cell
// position.
constexpr int kPerRow = 4;

// Registry of the live handles. It is built on first use, so it works during static initialisation
// of other units, and it is not deleted, so lists destroyed late in program exit still find it.
std::unordered_set<HIMAGELIST>& Lists() {
  static auto* lists = new std::unordered_set<HIMAGELIST>();
  return *lists;
}

// Looks the pointer up without dereferencing it, so a null or already destroyed handle gives null
// instead of a read of freed memory. The exported functions go through here before touching the
// list.
HIMAGELIST Valid(HIMAGELIST h) { return h && Lists().count(h) ? h : nullptr; }

// Top left pixel of cell i in either strip. With 16 x 16 images, cell 6 is column 2 of row 1, so
// its origin is (32, 16).
TPoint CellOrigin(const HIMAGELIST__* l, int i) { return TPoint((i % kPerRow) * l->cx, (i / kPerRow) * l->cy); }

// Room for n images; new cells are black and transparent.
void Reserve(HIMAGELIST l, int n) {
  // Never shrinks. Past this point both bitmaps are replaced, so surfaces and bitmap handles taken
  // from the list earlier are stale and must be fetched again.
  if (n <= l->capacity) return;
  // Grows by at least the grow step, then to full rows: with capacity 4 and grow 1, a request for
  // 5 gives cap 5, two rows and a new capacity of 8.
  int cap = std::max(n, l->capacity + std::max(l->grow, 1));
  int rows = (cap + kPerRow - 1) / kPerRow;
  HBITMAP img = MakeBitmap(kPerRow * l->cx, rows * l->cy, false, 0xFF000000u);
  HBITMAP msk = MakeBitmap(kPerRow * l->cx, rows * l->cy, true, 0xFFFFFFFFu);
  // The old strips have the same width as the new ones, because ImageList_SetIconSize drops them
  // before it changes cx. Copying whole rows therefore keeps the cells in place.
  for (auto [from, to] : {std::pair{l->image, img}, std::pair{l->mask, msk}}) {
    if (!from) continue;
    TSurface* s = GetBitmapSurface(from);
    TSurface* d = GetBitmapSurface(to);
    for (int y = 0; y < std::min(s->height, d->height); ++y)
      std::copy_n(s->Row(y), std::min(s->width, d->width), d->Row(y));
    DeleteObject(from);
  }
  l->image = img;
  l->mask = msk;
  l->capacity = rows * kPerRow;
}

// Copies a cx x cy image at (sx, sy) of img (and its mask, white = transparent; or
// a colour key) into cell i. Pixels outside the source are transparent.
void SetCell(HIMAGELIST l, int i, HBITMAP img, int sx, int sy, HBITMAP msk, bool useKey, uint32_t key) {
  TSurface* is = GetBitmapSurface(img);
  TSurface* ms = msk ? GetBitmapSurface(msk) : nullptr;
  TSurface* d = GetBitmapSurface(l->image);
  TSurface* dm = GetBitmapSurface(l->mask);
  TPoint o = CellOrigin(l, i);
  for (int y = 0; y < l->cy; ++y)
    for (int x = 0; x < l->cx; ++x) {
      // Source coordinates are expected to be non-negative; only the right and bottom edges are
      // tested below.
      int xx = sx + x, yy = sy + y;
      bool inside = is && xx < is->width && yy < is->height;
      // The top byte is forced to 0xFF, so alpha in the source is not kept and transparency lives
      // in the mask alone.
      uint32_t p = inside ? (is->Row(yy)[xx] | 0xFF000000u) : 0xFF000000u;
      bool clear = !inside;
      // The key takes precedence over a mask bitmap. Without a key, pixels that lie beyond the
      // edge of a smaller mask count as opaque.
      if (inside && useKey) clear = (p & 0xFFFFFF) == (key & 0xFFFFFF);
      else if (inside && ms) clear = xx < ms->width && yy < ms->height && (ms->Row(yy)[xx] & 0xFFFFFF) == 0xFFFFFF;
      // A list without a mask has no transparent pixels; parts outside the source then become
      // opaque black.
      if (!l->Masked()) clear = false;
      // Masked pixels are black in the image, so that it can be painted over a mask.
      d->Row(o.Y + y)[o.X + x] = clear ? 0xFF000000u : p;
      dm->Row(o.Y + y)[o.X + x] = clear ? 0xFFFFFFFFu : 0xFF000000u;
    }
}

// Copies only the common size when the two lists differ, leaving the rest of the target cell as it
// was. Both cells must already lie within the capacity of their lists.
void CopyCell(HIMAGELIST dst, int di, HIMAGELIST src, int si) {
  TSurface* s = GetBitmapSurface(src->image);
  TSurface* sm = GetBitmapSurface(src->mask);
  TSurface* d = GetBitmapSurface(dst->image);
  TSurface* dm = GetBitmapSurface(dst->mask);
  TPoint so = CellOrigin(src, si), dO = CellOrigin(dst, di);
  int w = std::min(src->cx, dst->cx), h = std::min(src->cy, dst->cy);
  for (int y = 0; y < h; ++y) {
    std::copy_n(s->Row(so.Y + y) + so.X, w, d->Row(dO.Y + y) + dO.X);
    std::copy_n(sm->Row(so.Y + y) + so.X, w, dm->Row(dO.Y + y) + dO.X);
  }
}

// The cells must differ, because swap_ranges needs ranges that do not overlap; ImageList_Copy
// returns early when the indexes are equal.
void SwapCells(HIMAGELIST l, int a, int b) {
  TSurface* s = GetBitmapSurface(l->image);
  TSurface* m = GetBitmapSurface(l->mask);
  TPoint oa = CellOrigin(l, a), ob = CellOrigin(l, b);
  for (int y = 0; y < l->cy; ++y) {
    std::swap_ranges(s->Row(oa.Y + y) + oa.X, s->Row(oa.Y + y) + oa.X + l->cx, s->Row(ob.Y + y) + ob.X);
    std::swap_ranges(m->Row(oa.Y + y) + oa.X, m->Row(oa.Y + y) + oa.X + l->cx, m->Row(ob.Y + y) + ob.X);
  }
}

// Cuts a bitmap into side-by-side images taken from its top edge, and returns the index of the
// first one, or -1 without a usable bitmap.
int AddImages(HIMAGELIST l, HBITMAP img, HBITMAP msk, bool useKey, COLORREF key) {
  TSurface* s = img ? GetBitmapSurface(img) : nullptr;
  if (!s || s->width <= 0 || s->height <= 0) return -1;
  // A width of 40 with 16-pixel images gives 2 images and the last 8 columns are dropped. A width
  // of 10 still gives one image, padded by SetCell.
  int n = std::max(1, s->width / l->cx);
  int first = l->count;
  // Must come before the SetCell calls, which write straight into the strips without checking the
  // capacity.
  Reserve(l, l->count + n);
  for (int k = 0; k < n; ++k) SetCell(l, first + k, img, k * l->cx, 0, msk, useKey, PixelOfColor(key));
  l->count += n;
  return first;
}

// The pixels and mask of an icon, or false.
bool IconBitmaps(HICON icon, HBITMAP& image, HBITMAP& mask) {
  ICONINFO ii{};
  image = mask = nullptr;
  if (!icon || !GetIconInfo(icon, &ii)) return false;
  // With a colour bitmap present, both bitmaps from GetIconInfo are handed on as they are. In
  // either successful case the caller owns the results and must delete them.
  if (ii.hbmColor) {
    image = ii.hbmColor;
    mask = ii.hbmMask;
    return true;
  }
  // A monochrome icon has only a mask bitmap of double height, with the transparency mask in the
  // upper half and the image in the lower. A 32 x 64 bitmap is split into two of 32 x 32.
  if (!ii.hbmMask) return false;
  TSurface* s = GetBitmapSurface(ii.hbmMask);
  int w = s->width, h = s->height / 2;
  image = MakeBitmap(w, h, false);
  mask = MakeBitmap(w, h, true);
  for (int y = 0; y < h; ++y) {
    std::copy_n(s->Row(y), w, GetBitmapSurface(mask)->Row(y));
    std::copy_n(s->Row(y + h), w, GetBitmapSurface(image)->Row(y));
  }
  DeleteObject(ii.hbmMask);
  return true;
}

// A bitmap stretched to w x h.
HBITMAP Stretched(HBITMAP src, int w, int h) {
  TSurface* s = GetBitmapSurface(src);
  HBITMAP b = MakeBitmap(w, h, IsMono(src));
  TSurface* d = GetBitmapSurface(b);
  // Nearest-pixel sampling at the centre of each target pixel. Shrinking 32 rows to 16, row 0
  // reads source row 1 * 32 / 32 = 1 and row 15 reads 31 * 32 / 32 = 31, so the index stays inside
  // the source. The 64-bit factors keep the products from overflowing.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      d->Row(y)[x] = s->Row(static_cast<int>((2LL * y + 1) * s->height /
                                             (2LL * h)))[static_cast<int>((2LL * x + 1) * s->width / (2LL * w))];
  return b;
}

// Cell i of the list as separate bitmaps of the image size.
void CellBitmaps(HIMAGELIST l, int i, HBITMAP& image, HBITMAP& mask) {
  // Both bitmaps are new and belong to the caller. The mask is made for unmasked lists too, where
  // SetCell has left it black, meaning opaque.
  image = MakeBitmap(l->cx, l->cy, false);
  mask = MakeBitmap(l->cx, l->cy, true);
  TSurface* s = GetBitmapSurface(l->image);
  TSurface* sm = GetBitmapSurface(l->mask);
  TPoint o = CellOrigin(l, i);
  for (int y = 0; y < l->cy; ++y) {
    std::copy_n(s->Row(o.Y + y) + o.X, l->cx, GetBitmapSurface(image)->Row(y));
    std::copy_n(sm->Row(o.Y + y) + o.X, l->cx, GetBitmapSurface(mask)->Row(y));
  }
}

}  // namespace

HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int cInitial, int cGrow) {
  if (cx <= 0 || cy <= 0) return nullptr;
  auto* l = new HIMAGELIST__();
  l->cx = cx;
  l->cy = cy;
  l->flags = flags;
  l->grow = std::max(cGrow, 1);
  // Zero is a valid image index, so the zero-initialised table has to be set to -1 to mean that no
  // overlay is assigned.
  std::fill(std::begin(l->overlays), std::end(l->overlays), -1);
  Reserve(l, std::max(cInitial, 1));
  // From here on the handle passes Valid; an unregistered list would be refused by the other
  // functions.
  Lists().insert(l);
  return l;
}

BOOL ImageList_Destroy(HIMAGELIST himl) {
  HIMAGELIST l = Valid(himl);
  if (!l) return FALSE;
  // Taken out of the registry first, so later calls with this handle fail in Valid.
  Lists().erase(l);
  if (l->image) DeleteObject(l->image);
  if (l->mask) DeleteObject(l->mask);
  delete l;
  return TRUE;
}

int ImageList_GetImageCount(HIMAGELIST himl) {
  HIMAGELIST l = Valid(himl);
  return l ? l->count : 0;
}

BOOL ImageList_SetImageCount(HIMAGELIST himl, UINT uNewCount) {
  HIMAGELIST l = Valid(himl);
  if (!l) return FALSE;
  int n = static_cast<int>(uNewCount);
  Reserve(l, n);
  // Spare cells can still show images removed earlier, since removal only lowers the count. They
  // are blanked here before they come into use: transparent in a masked list, opaque black
  // otherwise.
  for (int i = l->count; i < n; ++i) {
    TPoint o = CellOrigin(l, i);
    for (int y = 0; y < l->cy; ++y) {
      std::fill_n(GetBitmapSurface(l->image)->Row(o.Y + y) + o.X, l->cx, 0xFF000000u);
      std::fill_n(GetBitmapSurface(l->mask)->Row(o.Y + y) + o.X, l->cx, l->Masked() ? 0xFFFFFFFFu : 0xFF000000u);
    }
  }
  // A lower count only hides the images at the end; the strips keep their size.
  l->count = n;
  return TRUE;
}

int ImageList_Add(HIMAGELIST himl, HBITMAP hbmImage, HBITMAP hbmMask) {
  HIMAGELIST l = Valid(himl);
  return l ? AddImages(l, hbmImage, hbmMask, false, 0) : -1;
}

int ImageList_AddMasked(HIMAGELIST himl, HBITMAP hbmImage, COLORREF crMask) {
  HIMAGELIST l = Valid(himl);
  TSurface* s = hbmImage ? GetBitmapSurface(hbmImage) : nullptr;
  if (!l || !s) return -1;
  // CLR_DEFAULT takes the colour of the top left pixel as the transparent one.
  if (crMask == CLR_DEFAULT) {
    crMask = ColorOfPixel(s->Row(0)[0]);
  }
  // In a list without a mask the key is switched off and the images are added as they are.
  return AddImages(l, hbmImage, nullptr, l->Masked(), crMask);
}

int ImageList_ReplaceIcon(HIMAGELIST himl, int i, HICON hicon) {
  HIMAGELIST l = Valid(himl);
  // An index of -1 is allowed and means append.
  if (!l || i < -1 || i >= l->count) return -1;
  HBITMAP image, mask;
  // The icon is unpacked before the list is changed, so a bad icon leaves the count and the cells
  // untouched.
  if (!IconBitmaps(hicon, image, mask)) return -1;
  HBITMAP si = Stretched(image, l->cx, l->cy);
  HBITMAP sm = mask ? Stretched(mask, l->cx, l->cy) : nullptr;
  if (i == -1) {
    i = l->count;
    // The strips must have room and the count must include the new cell before SetCell fills it
    // and the index is returned.
    Reserve(l, l->count + 1);
    ++l->count;
  }
  SetCell(l, i, si, 0, 0, sm, false, 0);
  for (HBITMAP b : {image, mask, si, sm})
    if (b) DeleteObject(b);
  return i;
}

BOOL ImageList_Replace(HIMAGELIST himl, int i, HBITMAP hbmImage, HBITMAP hbmMask) {
  HIMAGELIST l = Valid(himl);
  if (!l || i < 0 || i >= l->count || !hbmImage || !GetBitmapSurface(hbmImage)) return FALSE;
  SetCell(l, i, hbmImage, 0, 0, hbmMask, false, 0);
  return TRUE;
}

BOOL ImageList_Remove(HIMAGELIST himl, int i) {
  HIMAGELIST l = Valid(himl);
  if (!l || i < -1 || i >= l->count) return FALSE;
  // Removing everything only resets the count. Strips and overlay table stay as they are, which is
  // why ImageList_DrawEx compares overlay indexes with the count.
  if (i == -1) {
    l->count = 0;
    return TRUE;
  }
  // Closes the gap by moving later cells down one place. Going upwards matters: each cell is read
  // before it is overwritten by its successor.
  for (int k = i; k + 1 < l->count; ++k) CopyCell(l, k, l, k + 1);
  --l->count;
  // Overlays follow their images. When image 2 is removed, an overlay on 2 is cleared to -1 and
  // one on 5 now refers to 4.
  for (int& o : l->overlays)
    if (o == i) o = -1;
    else if (o > i) --o;
  return TRUE;
}

COLORREF ImageList_SetBkColor(HIMAGELIST himl, COLORREF clrBk) {
  HIMAGELIST l = Valid(himl);
  if (!l) return CLR_NONE;
  COLORREF old = l->bk;
  l->bk = clrBk;
  return old;
}

COLORREF ImageList_GetBkColor(HIMAGELIST himl) {
  HIMAGELIST l = Valid(himl);
  return l ? l->bk : CLR_NONE;
}

BOOL ImageList_SetOverlayImage(HIMAGELIST himl, int iImage, int iOverlay) {
  HIMAGELIST l = Valid(himl);
  // Overlay numbers start at 1, because 0 in the draw style means no overlay. An image index of -1
  // clears the entry.
  if (!l || iOverlay < 1 || iOverlay > 15 || iImage < -1 || iImage >= l->count) return FALSE;
  l->overlays[iOverlay - 1] = iImage;
  return TRUE;
}

BOOL ImageList_Draw(HIMAGELIST himl, int i, HDC hdcDst, int x, int y, UINT fStyle) {
  // The two CLR_DEFAULT values select the list's own background colour and the system highlight
  // colour for blending.
  return ImageList_DrawEx(himl, i, hdcDst, x, y, 0, 0, CLR_DEFAULT, CLR_DEFAULT, fStyle);
}

BOOL ImageList_DrawEx(HIMAGELIST himl, int i, HDC hdcDst, int x, int y, int dx, int dy, COLORREF rgbBk, COLORREF rgbFg,
                      UINT fStyle) {
  HIMAGELIST l = Valid(himl);
  if (!l || i < 0 || i >= l->count || !hdcDst) return FALSE;
  // Zero or a negative extent means the full image size, and larger values are cut to it, so the
  // loops below stay inside the cell.
  int w = dx > 0 ? std::min(dx, l->cx) : l->cx;
  int h = dy > 0 ? std::min(dy, l->cy) : l->cy;
  TSurface* s = GetBitmapSurface(l->image);
  TSurface* sm = GetBitmapSurface(l->mask);
  TPoint o = CellOrigin(l, i);
  COLORREF bk = rgbBk == CLR_DEFAULT ? l->bk : rgbBk;
  // ILD_IMAGE ignores the mask, so the masked pixels appear in the black that is stored for them.
  bool useMask = l->Masked() && !(fStyle & ILD_IMAGE);
  // Masked pixels are skipped if there is no background colour or the style asks for transparency;
  // otherwise they are filled with bk.
  bool transparent = useMask && (bk == CLR_NONE || (fStyle & ILD_TRANSPARENT));

  // The pixels to put down, and a mask white where they show.
  HBITMAP tmp = MakeBitmap(w, h, false);
  HBITMAP shows = MakeBitmap(w, h, true, 0);
  TSurface* t = GetBitmapSurface(tmp);
  TSurface* k = GetBitmapSurface(shows);
  for (int yy = 0; yy < h; ++yy)
    for (int xx = 0; xx < w; ++xx) {
      bool clear = l->Masked() && (sm->Row(o.Y + yy)[o.X + xx] & 0xFFFFFF) == 0xFFFFFF;
      uint32_t p = s->Row(o.Y + yy)[o.X + xx] | 0xFF000000u;
      if (fStyle & ILD_MASK) {
        // The mask itself: black where the image is, white elsewhere.
        p = clear ? 0xFFFFFFFFu : 0xFF000000u;
        clear = false;
      } else if (clear && !transparent && useMask) {
        p = PixelOfColor(bk);
        clear = false;
      } else if (!useMask) {
        clear = false;
      }
      t->Row(yy)[xx] = p;
      k->Row(yy)[xx] = clear ? 0xFF000000u : 0xFFFFFFFFu;
    }

  HDC mem = CreateCompatibleDC(hdcDst);
  HGDIOBJ old = SelectObject(mem, tmp);
  // Blending leaves out the mask drawing, whose black and white pixels must stay pure.
  if ((fStyle & (ILD_BLEND25 | ILD_BLEND50)) && !(fStyle & ILD_MASK)) {
    // If both blend bits are set, the 50 percent share wins.
    int share = (fStyle & ILD_BLEND50) ? 50 : 25;  // percent of the blend colour
    COLORREF fg = rgbFg == CLR_DEFAULT ? GetSysColor(COLOR_HIGHLIGHT) : rgbFg;
    std::vector<uint32_t> under;
    if (fg == CLR_NONE) {
      // Blend with what is under the image.
      HBITMAP grab = MakeBitmap(w, h, false);
      HDC g = CreateCompatibleDC(hdcDst);
      HGDIOBJ go = SelectObject(g, grab);
      // The target has to be read before the MaskBlt below paints over it.
      BitBlt(g, 0, 0, w, h, hdcDst, x, y, SRCCOPY);
      // The bitmap is deselected before its DC goes away and before it is deleted further down, as
      // GDI does not delete a bitmap that is still selected.
      SelectObject(g, go);
      DeleteDC(g);
      TSurface* gs = GetBitmapSurface(grab);
      for (int yy = 0; yy < h; ++yy) under.insert(under.end(), gs->Row(yy), gs->Row(yy) + w);
      DeleteObject(grab);
    }
    uint32_t fp = PixelOfColor(fg);
    for (int yy = 0; yy < h; ++yy)
      for (int xx = 0; xx < w; ++xx) {
        // Pixels that will not be painted need no blending.
        if (!(k->Row(yy)[xx] & 0xFFFFFF)) continue;
        uint32_t p = t->Row(yy)[xx], b = under.empty() ? fp : under[static_cast<size_t>(yy) * w + xx];
        uint32_t r = 0xFF000000u;
        // Mixes blue, green and red in turn, and the added 50 rounds to nearest. With a 25 percent
        // share, 200 mixed with 0 gives (200 * 75 + 0 + 50) / 100 = 150.
        for (int sh = 0; sh < 24; sh += 8) {
          uint32_t a = (p >> sh) & 0xFF, c = (b >> sh) & 0xFF;
          r |= ((a * (100 - share) + c * share + 50) / 100) << sh;
        }
        t->Row(yy)[xx] = r;
      }
  }
  // A monochrome destination gets white for white.
  SetBkColor(mem, RGB(255, 255, 255));
  // Only pixels that are white in shows are copied; elsewhere the target keeps its content, which
  // is what makes the image transparent.
  MaskBlt(hdcDst, x, y, w, h, mem, 0, 0, shows, 0, 0, MAKEROP4(SRCCOPY, 0x00AA0029));
  SelectObject(mem, old);
  DeleteDC(mem);
  DeleteObject(tmp);
  DeleteObject(shows);

  // The overlay number sits in bits 8 to 11 of the style, so 0x0200 means overlay 2, held in entry
  // 1 of the table.
  int overlay = static_cast<int>((fStyle & ILD_OVERLAYMASK) >> 8);
  if (overlay >= 1 && overlay <= 15) {
    int oi = l->overlays[overlay - 1];
    // An image is not laid over itself. The recursive call drops the overlay bits from the style,
    // so it goes one level deep and no further.
    if (oi >= 0 && oi < l->count && oi != i)
      ImageList_DrawEx(l, oi, hdcDst, x, y, dx, dy, CLR_NONE, rgbFg, (fStyle & ~ILD_OVERLAYMASK) | ILD_TRANSPARENT);
  }
  return TRUE;
}

HICON ImageList_GetIcon(HIMAGELIST himl, int i, UINT) {
  HIMAGELIST l = Valid(himl);
  if (!l || i < 0 || i >= l->count) return nullptr;
  HBITMAP image, mask;
  CellBitmaps(l, i, image, mask);
  // TRUE makes an icon rather than a cursor, so the hot spot fields are not used.
  // CreateIconIndirect copies both bitmaps, and ours are deleted afterwards.
  ICONINFO ii{TRUE, 0, 0, mask, image};
  HICON icon = CreateIconIndirect(&ii);
  DeleteObject(image);
  DeleteObject(mask);
  return icon;
}

BOOL ImageList_GetIconSize(HIMAGELIST himl, int* cx, int* cy) {
  HIMAGELIST l = Valid(himl);
  if (!l) return FALSE;
  // Either pointer may be null if the caller wants just one dimension.
  if (cx) *cx = l->cx;
  if (cy) *cy = l->cy;
  return TRUE;
}

BOOL ImageList_SetIconSize(HIMAGELIST himl, int cx, int cy) {
  HIMAGELIST l = Valid(himl);
  if (!l || cx <= 0 || cy <= 0) return FALSE;
  if (l->image) DeleteObject(l->image);
  if (l->mask) DeleteObject(l->mask);
  // The old cells do not fit the new size, so all images are lost. The handles must be null and
  // the capacity 0 before Reserve, or it would copy from deleted bitmaps or return without
  // allocating.
  l->image = l->mask = nullptr;
  l->cx = cx;
  l->cy = cy;
  l->count = 0;
  l->capacity = 0;
  std::fill(std::begin(l->overlays), std::end(l->overlays), -1);
  Reserve(l, l->grow);
  return TRUE;
}

BOOL ImageList_GetImageInfo(HIMAGELIST himl, int i, IMAGEINFO* info) {
  HIMAGELIST l = Valid(himl);
  if (!l || !info || i < 0 || i >= l->count) return FALSE;
  TPoint o = CellOrigin(l, i);
  // The bitmaps still belong to the list. They are valid only until it grows, changes its image
  // size or is destroyed.
  info->hbmImage = l->image;
  info->hbmMask = l->Masked() ? l->mask : nullptr;
  info->Unused1 = info->Unused2 = 0;
  info->rcImage = TRect(o.X, o.Y, o.X + l->cx, o.Y + l->cy);
  return TRUE;
}

BOOL ImageList_Copy(HIMAGELIST himlDst, int iDst, HIMAGELIST himlSrc, int iSrc, UINT uFlags) {
  HIMAGELIST l = Valid(himlDst);
  // Works within a single list only; two different handles are refused.
  if (!l || himlDst != himlSrc || iDst < 0 || iSrc < 0 || iDst >= l->count || iSrc >= l->count) return FALSE;
  if (iDst == iSrc) return TRUE;
  if (uFlags & ILCF_SWAP) SwapCells(l, iDst, iSrc);
  else CopyCell(l, iDst, l, iSrc);
  return TRUE;
}

HIMAGELIST ImageList_Duplicate(HIMAGELIST himl) {
  HIMAGELIST l = Valid(himl);
  if (!l) return nullptr;
  // Sized for the present count, so the cells copied below have room. The count is set by hand
  // because CopyCell does not change it.
  HIMAGELIST d = ImageList_Create(l->cx, l->cy, l->flags, std::max(l->count, 1), l->grow);
  Reserve(d, l->count);
  for (int i = 0; i < l->count; ++i) CopyCell(d, i, l, i);
  d->count = l->count;
  d->bk = l->bk;
  std::copy(std::begin(l->overlays), std::end(l->overlays), std::begin(d->overlays));
  return d;
}

// ---------------------------------------------------------------------------------
// Stream form

namespace {

#pragma pack(push, 2)
// Fixed layout of the stream header. The packing to 2 bytes puts BkColor at offset 14, directly
// after the seven 16-bit fields; natural alignment would move it to 16 and break existing streams.
struct TILHead {
  uint16_t Magic;    // 'IL'
  uint16_t Version;  // 0x101
  uint16_t Count;
  uint16_t Capacity;
  uint16_t Grow;
  uint16_t Cx;
  uint16_t Cy;
  uint32_t BkColor;
  uint16_t Flags;
  // Only the first four overlays are stored, which are the ones TCustomImageList::Overlay can set.
  int16_t Overlays[4];
};
#pragma pack(pop)
static_assert(sizeof(TILHead) == 28);

constexpr uint16_t kILMagic = 0x4C49;

// One BMP file from the stream, measured by its headers.
HBITMAP ReadBmp(TStream* Stream) {
  uint8_t fh[14];
  // A stream that ends too soon is expected to raise an exception here, which ImageList_Read
  // catches as EStreamError.
  Stream->ReadBuffer(fh, 14);
  if (fh[0] != 'B' || fh[1] != 'M') return nullptr;
  uint32_t off;
  std::memcpy(&off, fh + 10, 4);
  uint8_t ih[40] = {};
  Stream->ReadBuffer(ih, 4);
  uint32_t hsize;
  std::memcpy(&hsize, ih, 4);
  // Requires at least the 40-byte info header, with the pixels starting behind it. This makes off
  // at least 54, so the subtraction of the bytes already read cannot go below zero.
  if (hsize < 40 || off < 14 + hsize || off > (1u << 26)) return nullptr;
  Stream->ReadBuffer(ih + 4, 36);
  int32_t w, h;
  uint16_t bpp;
  uint32_t comp, sizeImage;
  std::memcpy(&w, ih + 4, 4);
  std::memcpy(&h, ih + 8, 4);
  std::memcpy(&bpp, ih + 14, 2);
  std::memcpy(&comp, ih + 16, 4);
  std::memcpy(&sizeImage, ih + 20, 4);
  if (w <= 0 || h == 0 || bpp == 0) return nullptr;
  // BMP rows are padded to 4 bytes. A row of 64 pixels at 24 bits takes (1536 + 31) / 32 * 4 = 192
  // bytes, and one of 17 pixels at 1 bit takes 4.
  uint64_t rowBytes = ((static_cast<uint64_t>(w) * bpp + 31) / 32) * 4;
  // Uncompressed data is measured from the dimensions; for other compressions the size field is
  // needed.
  uint64_t bits = (comp == BI_RGB || comp == BI_BITFIELDS) ? rowBytes * static_cast<uint64_t>(std::abs(h)) : sizeImage;
  uint64_t total = off + bits;
  // Limits the allocation to 256 MB before the buffer is created, since the size comes from the
  // stream.
  if (total > (1u << 28)) return nullptr;
  std::vector<uint8_t> data(static_cast<size_t>(total));
  std::memcpy(data.data(), fh, 14);
  std::memcpy(data.data() + 14, ih, 40);
  // Reads exactly to the end of this bitmap, colour table included. The stream is then positioned
  // at the mask bitmap or whatever follows.
  Stream->ReadBuffer(data.data() + 54, static_cast<LongInt>(total - 54));
  return LoadBitmapFromMemory(data.data(), data.size());
}

}  // namespace

HIMAGELIST ImageList_Read(TStream* Stream) {
  if (!Stream) return nullptr;
  HIMAGELIST l = nullptr;
  // Declared outside the try block, so the cleanup after the catch can reach the bitmaps when the
  // stream fails halfway.
  HBITMAP img = nullptr, msk = nullptr;
  try {
    TILHead head{};
    Stream->ReadBuffer(&head, sizeof head);
    if (head.Magic != kILMagic || head.Cx == 0 || head.Cy == 0) return nullptr;
    img = ReadBmp(Stream);
    if (!img) return nullptr;
    if (head.Flags & ILC_MASK) {
      msk = ReadBmp(Stream);
      if (!msk) {
        DeleteObject(img);
        return nullptr;
      }
    }
    l = ImageList_Create(head.Cx, head.Cy, head.Flags, std::max<int>(head.Count, 1), std::max<int>(head.Grow, 1));
    TSurface* s = GetBitmapSurface(img);
    // The row length is taken from the bitmap, not from kPerRow, so strips laid out differently
    // are rearranged. In a strip 96 wide with 16 x 16 images there are 6 to a row, and image 7 is
    // read from (16, 16).
    int perRow = std::max(1, s->width / head.Cx);
    Reserve(l, head.Count);
    for (int i = 0; i < head.Count; ++i)
      SetCell(l, i, img, (i % perRow) * head.Cx, (i / perRow) * head.Cy, msk, false, 0);
    l->count = head.Count;
    l->bk = head.BkColor;
    // An index beyond the image count is turned into -1; entries after the fourth keep the -1 from
    // ImageList_Create.
    for (int k = 0; k < 4; ++k) l->overlays[k] = head.Overlays[k] < head.Count ? head.Overlays[k] : -1;
  } catch (const EStreamError&) {
    if (l) ImageList_Destroy(l);
    l = nullptr;
  }
  if (img) DeleteObject(img);
  if (msk) DeleteObject(msk);
  return l;
}

BOOL ImageList_Write(HIMAGELIST himl, TStream* Stream) {
  HIMAGELIST l = Valid(himl);
  if (!l || !Stream) return FALSE;
  // An empty list still writes one row, so that its bitmaps have a height. Five images give two
  // rows and a stored capacity of 8.
  int rows = std::max(1, (l->count + kPerRow - 1) / kPerRow);
  TILHead head{};
  head.Magic = kILMagic;
  head.Version = 0x101;
  head.Count = static_cast<uint16_t>(l->count);
  head.Capacity = static_cast<uint16_t>(rows * kPerRow);
  head.Grow = static_cast<uint16_t>(l->grow);
  head.Cx = static_cast<uint16_t>(l->cx);
  head.Cy = static_cast<uint16_t>(l->cy);
  head.BkColor = l->bk;
  head.Flags = static_cast<uint16_t>(l->flags);
  for (int k = 0; k < 4; ++k) head.Overlays[k] = static_cast<int16_t>(l->overlays[k]);
  std::vector<uint8_t> image, mask;
  bool ok = true;
  for (auto [src, out, bpp] :
       {std::tuple{l->image, &image, (l->flags & 0xFE) == ILC_COLOR32 ? 32 : 24}, std::tuple{l->mask, &mask, 1}}) {
    if (bpp == 1 && !l->Masked()) continue;
    TSurface* s = GetBitmapSurface(src);
    // Only the rows in use are saved. The copy leaves out the spare rows of a strip that has grown
    // further.
    HBITMAP part = MakeBitmap(kPerRow * l->cx, rows * l->cy, bpp == 1);
    TSurface* d = GetBitmapSurface(part);
    for (int y = 0; y < std::min(d->height, s->height); ++y) std::copy_n(s->Row(y), d->width, d->Row(y));
    ok = ok && SaveBitmapToMemory(part, *out, bpp);
    DeleteObject(part);
  }
  // Both bitmaps are encoded in memory before the first write, so a failed conversion leaves the
  // stream unchanged.
  if (!ok) return FALSE;
  Stream->WriteBuffer(&head, sizeof head);
  Stream->WriteBuffer(image.data(), static_cast<LongInt>(image.size()));
  if (!mask.empty()) Stream->WriteBuffer(mask.data(), static_cast<LongInt>(mask.size()));
  return TRUE;
}

// ---------------------------------------------------------------------------------
// TChangeLink

TChangeLink::~TChangeLink() {
  // Without this the list would keep a pointer to a destroyed link and call it at the next change.
  if (sender_) sender_->UnRegisterChanges(this);
}

void TChangeLink::Change() {
  if (OnChange) OnChange(sender_);
}

// ---------------------------------------------------------------------------------
// TCustomImageList

namespace {

// The special values are translated one by one, because they are markers and not colours; the
// others are resolved by ColorToRGB, system colours included.
COLORREF RGBColor(TColor c) {
  if (c == clNone) return CLR_NONE;
  if (c == clDefault) return CLR_DEFAULT;
  return static_cast<COLORREF>(ColorToRGB(c));
}

TColor ColorOf(COLORREF c) {
  if (c == CLR_NONE) return clNone;
  if (c == CLR_DEFAULT) return clDefault;
  return static_cast<TColor>(c);
}

}  // namespace

TCustomImageList::TCustomImageList(TComponent* AOwner) : TComponent(AOwner) {}

TCustomImageList::TCustomImageList(int AWidth, int AHeight) : TComponent(nullptr) {
  // ImageList_Create refuses sizes below 1, so the dimensions are raised to that.
  width_ = std::max(AWidth, 1);
  height_ = std::max(AHeight, 1);
}

TCustomImageList::~TCustomImageList() {
  BeforeDestructionOnce();
  // The links may outlive the list. Clearing their sender stops their destructors from calling
  // back into it.
  for (TChangeLink* c : clients_) c->SetSender(nullptr);
  clients_.clear();
  // With shareImages_ set, the handle belongs to someone else and is only forgotten here.
  if (handle_ && !shareImages_) ImageList_Destroy(handle_);
  handle_ = nullptr;
}

void TCustomImageList::BeforeDestruction() {
  TComponent::BeforeDestruction();
  for (TChangeLink* c : clients_) c->SetSender(nullptr);
  clients_.clear();
}

// Creates the list on first use from the current properties. Setters called earlier therefore only
// store values, and those called later must also update the handle.
void TCustomImageList::HandleNeeded() {
  if (handle_) return;
  handle_ = ImageList_Create(width_, height_, ILC_COLORDDB | (masked_ ? ILC_MASK : 0), allocBy_, allocBy_);
  if (!handle_) throw EInvalidOperation(SInvalidImageList);
  ImageList_SetBkColor(handle_, RGBColor(bkColor_));
}

void TCustomImageList::FreeHandle() {
  if (handle_ && !shareImages_) ImageList_Destroy(handle_);
  handle_ = nullptr;
}

HIMAGELIST TCustomImageList::Handle() {
  HandleNeeded();
  return handle_;
}

void TCustomImageList::SetHandle(HIMAGELIST Value) {
  if (Value == handle_) return;
  // Must run before the new handle is stored, or the old list would be lost or the new one
  // destroyed.
  FreeHandle();
  if (Value) {
    int cx = width_, cy = height_;
    // The properties are taken over from the new list, so that size, mask and background agree
    // with it. A null handle keeps the present properties, and HandleNeeded will use them for a
    // new list.
    ImageList_GetIconSize(Value, &cx, &cy);
    width_ = cx;
    height_ = cy;
    masked_ = (Value->flags & ILC_MASK) != 0;
    bkColor_ = ColorOf(ImageList_GetBkColor(Value));
  }
  handle_ = Value;
  Change();
}

// Does not create a handle; without one the list is empty.
int TCustomImageList::Count() const { return handle_ ? ImageList_GetImageCount(handle_) : 0; }

// Passing this check also proves that handle_ exists, because Count is 0 without it. Callers use
// the handle afterwards without testing it.
void TCustomImageList::CheckIndex(int Index) const {
  if (Index < 0 || Index >= Count()) throw EInvalidOperation(SImageIndexError);
}

void TCustomImageList::SetSize(int AWidth, int AHeight) {
  if (AWidth <= 0 || AHeight <= 0) throw EInvalidOperation(SInvalidImageSize);
  if (AWidth == width_ && AHeight == height_) return;
  width_ = AWidth;
  height_ = AHeight;
  // Discards the images in the list, as ImageList_SetIconSize starts again with empty strips.
  if (handle_) ImageList_SetIconSize(handle_, width_, height_);
  Change();
}

void TCustomImageList::SetBkColor(TColor Value) {
  if (Value == bkColor_) return;
  bkColor_ = Value;
  if (handle_) ImageList_SetBkColor(handle_, RGBColor(Value));
  Change();
}

void TCustomImageList::SetDrawingStyle(TDrawingStyle Value) {
  if (Value == drawingStyle_) return;
  drawingStyle_ = Value;
  Change();
}

void TCustomImageList::SetImageType(TImageType Value) {
  if (Value == imageType_) return;
  imageType_ = Value;
  Change();
}

void TCustomImageList::SetMasked(bool Value) {
  if (Value == masked_) return;
  masked_ = Value;
  // Only the flag changes. Both strips exist in either mode, so nothing is reallocated and the
  // stored images stay.
  if (handle_) {
    if (Value) handle_->flags |= ILC_MASK;
    else handle_->flags &= ~ILC_MASK;
  }
  Change();
}

int TCustomImageList::Add(TBitmap* Image, TBitmap* Mask) {
  if (!Image) return -1;
  // The bitmap may be wider than one image; the result is then the index of the first of several.
  HandleNeeded();
  int r = ImageList_Add(handle_, Image->Handle(), Mask ? Mask->Handle() : nullptr);
  Change();
  return r;
}

int TCustomImageList::AddMasked(TBitmap* Image, TColor MaskColor) {
  if (!Image) return -1;
  HandleNeeded();
  int r;
  if (!masked_ || MaskColor == clNone) {
    r = ImageList_Add(handle_, Image->Handle(), nullptr);
  } else {
    TColor c = MaskColor == clDefault ? Image->TransparentColor() : ColorToRGB(MaskColor);
    // Cutting to 24 bits keeps the value from matching CLR_DEFAULT, which would make
    // ImageList_AddMasked sample the top left pixel instead.
    r = ImageList_AddMasked(handle_, Image->Handle(), static_cast<COLORREF>(c) & 0xFFFFFF);
  }
  Change();
  return r;
}

int TCustomImageList::AddIcon(TIcon* Image) {
  if (!Image || Image->Empty()) return -1;
  HandleNeeded();
  // Scaled to the list's size first, because ImageList_Add would cut a wider picture into several
  // images and crop a higher one.
  HBITMAP si = Stretched(Image->ImageBitmap(), width_, height_);
  HBITMAP sm = Image->MaskBitmap() ? Stretched(Image->MaskBitmap(), width_, height_) : nullptr;
  int r = ImageList_Add(handle_, si, sm);
  DeleteObject(si);
  if (sm) DeleteObject(sm);
  Change();
  return r;
}

void TCustomImageList::AddImages(TCustomImageList* Value) {
  if (!Value || !Value->handle_ || Value == this) return;
  HandleNeeded();
  for (int i = 0; i < Value->Count(); ++i) {
    HBITMAP image, mask;
    CellBitmaps(Value->handle_, i, image, mask);
    // An unmasked source passes no mask, so its images arrive opaque.
    ImageList_Add(handle_, image, Value->masked_ ? mask : nullptr);
    DeleteObject(image);
    DeleteObject(mask);
  }
  Change();
}

void TCustomImageList::Clear() {
  if (handle_) ImageList_Remove(handle_, -1);
  Change();
}

void TCustomImageList::Delete(int Index) {
  CheckIndex(Index);
  ImageList_Remove(handle_, Index);
  Change();
}

void TCustomImageList::Insert(int Index, TBitmap* Image, TBitmap* Mask) {
  if (Index < 0 || Index > Count()) throw EInvalidOperation(SImageIndexError);
  BeginUpdate();
  // Ends the update on every way out, also when an exception is thrown, so the add and the moves
  // lead to one notification.
  auto done = Finally([&] { EndUpdate(); });
  // New images go to the end and are then moved into place one after another. Inserting X and Y at
  // 1 into A B C gives A B C X Y, then A X B C Y, then A X Y B C. A result of -1 moves nothing.
  int first = Add(Image, Mask);
  if (first >= 0)
    for (int i = first; i < Count(); ++i) Move(i, Index + (i - first));
}

void TCustomImageList::InsertMasked(int Index, TBitmap* Image, TColor MaskColor) {
  if (Index < 0 || Index > Count()) throw EInvalidOperation(SImageIndexError);
  BeginUpdate();
  auto done = Finally([&] { EndUpdate(); });
  int first = AddMasked(Image, MaskColor);
  if (first >= 0)
    for (int i = first; i < Count(); ++i) Move(i, Index + (i - first));
}

void TCustomImageList::InsertIcon(int Index, TIcon* Image) {
  if (Index < 0 || Index > Count()) throw EInvalidOperation(SImageIndexError);
  BeginUpdate();
  auto done = Finally([&] { EndUpdate(); });
  int first = AddIcon(Image);
  if (first >= 0) Move(first, Index);
}

void TCustomImageList::Move(int CurIndex, int NewIndex) {
  if (CurIndex == NewIndex) return;
  CheckIndex(CurIndex);
  CheckIndex(NewIndex);
  // Swaps the image with its neighbour until it arrives, so those in between shift by one and keep
  // their order. Moving 3 to 1 swaps 3 with 2, then 2 with 1.
  int step = NewIndex > CurIndex ? 1 : -1;
  for (int i = CurIndex; i != NewIndex; i += step) ImageList_Copy(handle_, i, handle_, i + step, ILCF_SWAP);
  Change();
}

void TCustomImageList::Replace(int Index, TBitmap* Image, TBitmap* Mask) {
  if (!handle_ || !Image || !ImageList_Replace(handle_, Index, Image->Handle(), Mask ? Mask->Handle() : nullptr))
    throw EInvalidOperation(SReplaceImage);
  Change();
}

void TCustomImageList::ReplaceMasked(int Index, TBitmap* NewImage, TColor MaskColor) {
  CheckIndex(Index);
  if (!NewImage) throw EInvalidOperation(SReplaceImage);
  // Through a one-image list, so that the mask is made as AddMasked makes it.
  HIMAGELIST tmp = ImageList_Create(width_, height_, handle_->flags, 1, 1);
  TColor c = MaskColor == clDefault ? NewImage->TransparentColor() : ColorToRGB(MaskColor);
  int r = MaskColor == clNone ? ImageList_Add(tmp, NewImage->Handle(), nullptr)
                              : ImageList_AddMasked(tmp, NewImage->Handle(), static_cast<COLORREF>(c) & 0xFFFFFF);
  // If the bitmap was wide enough for several images, only the first replaces the cell.
  if (r >= 0) CopyCell(handle_, Index, tmp, 0);
  // Freed before the error is raised, so a failed replacement does not leak the temporary list.
  ImageList_Destroy(tmp);
  if (r < 0) throw EInvalidOperation(SReplaceImage);
  Change();
}

void TCustomImageList::ReplaceIcon(int Index, TIcon* Image) {
  CheckIndex(Index);
  if (!Image || Image->Empty()) throw EInvalidOperation(SReplaceImage);
  HBITMAP si = Stretched(Image->ImageBitmap(), width_, height_);
  HBITMAP sm = Image->MaskBitmap() ? Stretched(Image->MaskBitmap(), width_, height_) : nullptr;
  BOOL ok = ImageList_Replace(handle_, Index, si, sm);
  DeleteObject(si);
  if (sm) DeleteObject(sm);
  if (!ok) throw EInvalidOperation(SReplaceImage);
  Change();
}

bool TCustomImageList::Overlay(int ImageIndex, TOverlay Overlay) {
  if (!handle_ || Overlay < 0 || Overlay > 3) return false;
  // TOverlay counts from 0 and the handle functions from 1, so 0 to 3 become 1 to 4.
  bool r = ImageList_SetOverlayImage(handle_, ImageIndex, Overlay + 1);
  if (r) Change();
  return r;
}

namespace {
// Indexed directly by TDrawingStyle, so the order here must follow that of its enumerators; the
// same goes for kImageTypes and TImageType.
const UINT kDrawingStyles[] = {ILD_FOCUS, ILD_SELECTED, ILD_NORMAL, ILD_TRANSPARENT};
const UINT kImageTypes[] = {0, ILD_MASK};
}  // namespace

void TCustomImageList::Draw(TCanvas* Canvas, int X, int Y, int Index, bool Enabled) {
  Draw(Canvas, X, Y, Index, drawingStyle_, imageType_, Enabled);
}

void TCustomImageList::Draw(TCanvas* Canvas, int X, int Y, int Index, TDrawingStyle ADrawingStyle,
                            TImageType AImageType, bool Enabled) {
  if (handle_ && Canvas) DoDraw(Index, Canvas, X, Y, kDrawingStyles[ADrawingStyle] | kImageTypes[AImageType], Enabled);
}

void TCustomImageList::DrawOverlay(TCanvas* Canvas, int X, int Y, int ImageIndex, TOverlay Overlay, bool Enabled) {
  DrawOverlay(Canvas, X, Y, ImageIndex, Overlay, drawingStyle_, imageType_, Enabled);
}

void TCustomImageList::DrawOverlay(TCanvas* Canvas, int X, int Y, int ImageIndex, TOverlay Overlay,
                                   TDrawingStyle ADrawingStyle, TImageType AImageType, bool Enabled) {
  if (!handle_ || !Canvas || Overlay < 0 || Overlay > 3) return;
  DoDraw(ImageIndex, Canvas, X, Y,
         kDrawingStyles[ADrawingStyle] | kImageTypes[AImageType] | INDEXTOOVERLAYMASK(Overlay + 1), Enabled);
}

void TCustomImageList::DoDraw(int Index, TCanvas* Canvas, int X, int Y, UINT Style, bool Enabled) {
  if (!handle_ || Index < 0 || Index >= Count()) return;
  if (Enabled) {
    // A blend colour of clNone becomes CLR_NONE, which mixes the image with what is already on the
    // canvas; clDefault mixes it with the highlight colour.
    ImageList_DrawEx(handle_, Index, Canvas->Handle(), X, Y, 0, 0, RGBColor(bkColor_), RGBColor(blendColor_), Style);
    return;
  }
  // Disabled: every pixel of the image that is not white is drawn in the shadow colour,
  // over the same shape in the highlight colour one pixel down and right.
  HBITMAP mono = MakeBitmap(width_, height_, true);
  HDC monoDC = CreateCompatibleDC(nullptr);
  HGDIOBJ oldMono = SelectObject(monoDC, mono);
  ImageList_DrawEx(handle_, Index, monoDC, 0, 0, 0, 0, CLR_NONE, 0, ILD_TRANSPARENT);
  HDC dc = Canvas->Handle();
  // When a monochrome bitmap is blitted to a colour DC, its black pixels take the text colour and
  // its white ones the background colour. With these two settings the shape becomes all ones and
  // the rest zeros, so the raster operation puts the brush on the shape and keeps the canvas
  // elsewhere.
  COLORREF oldText = ::SetTextColor(dc, RGB(255, 255, 255));
  COLORREF oldBk = ::SetBkColor(dc, RGB(0, 0, 0));
  HBRUSH light = CreateSolidBrush(static_cast<COLORREF>(ColorToRGB(clBtnHighlight)));
  HBRUSH shadow = CreateSolidBrush(static_cast<COLORREF>(ColorToRGB(clBtnShadow)));
  HGDIOBJ oldBrush = SelectObject(dc, light);
  BitBlt(dc, X + 1, Y + 1, width_, height_, monoDC, 0, 0, 0x00E20746);  // DSPDxax
  // The shadow goes on second, so it covers the highlight where the two shapes overlap.
  SelectObject(dc, shadow);
  BitBlt(dc, X, Y, width_, height_, monoDC, 0, 0, 0x00E20746);
  // The canvas gets its own brush back before ours are deleted, since a selected brush must not be
  // deleted.
  SelectObject(dc, oldBrush);
  ::SetTextColor(dc, oldText);
  ::SetBkColor(dc, oldBk);
  DeleteObject(light);
  DeleteObject(shadow);
  SelectObject(monoDC, oldMono);
  DeleteDC(monoDC);
  DeleteObject(mono);
}

bool TCustomImageList::GetBitmap(int Index, TBitmap* Image) {
  if (!Image || !handle_ || Index < 0 || Index >= Count()) return false;
  Image->SetSize(width_, height_);
  Draw(Image->Canvas(), 0, 0, Index);
  return true;
}

void TCustomImageList::GetIcon(int Index, TIcon* Image) { GetIcon(Index, Image, drawingStyle_, imageType_); }

// The style parameters are unnamed and have no effect: the icon is made from the stored pixels and
// mask.
void TCustomImageList::GetIcon(int Index, TIcon* Image, TDrawingStyle, TImageType) {
  if (!Image || !handle_ || Index < 0 || Index >= Count()) return;
  HBITMAP image, mask;
  CellBitmaps(handle_, Index, image, mask);
  Image->SetImage(image, masked_ ? mask : nullptr);
  DeleteObject(image);
  DeleteObject(mask);
}

// The bitmap remains the property of the list and is replaced when the strips grow, so the handle
// should not be kept across additions.
HBITMAP TCustomImageList::GetImageBitmap() { return handle_ ? handle_->image : nullptr; }

HBITMAP TCustomImageList::GetMaskBitmap() { return handle_ && masked_ ? handle_->mask : nullptr; }

void TCustomImageList::RegisterChanges(TChangeLink* Value) {
  if (!Value) return;
  // A link listens to one list at a time, so it is first removed from its former one. Registering
  // twice with the same list adds no second entry.
  if (Value->Sender() && Value->Sender() != this) Value->Sender()->UnRegisterChanges(Value);
  Value->SetSender(this);
  if (std::find(clients_.begin(), clients_.end(), Value) == clients_.end()) clients_.push_back(Value);
}

void TCustomImageList::UnRegisterChanges(TChangeLink* Value) {
  auto it = std::find(clients_.begin(), clients_.end(), Value);
  if (it == clients_.end()) return;
  // Told before the erase, while the link is still in its place, because a walk started by Change
  // may be going through clients_ at this moment.
  WalkGuard().Left(clients_, Value);
  clients_.erase(it);
  Value->SetSender(nullptr);
}

void TCustomImageList::BeginUpdate() { update_.Begin(); }

void TCustomImageList::EndUpdate() {
  update_.End();
  // However many changes were made under the lock, one notification follows, and none if nothing
  // changed.
  if (!update_.Locked() && changed_) Change();
}

void TCustomImageList::Change() {
  // Set before the tests below, so a change made while locked or loading is remembered, and
  // EndUpdate or Loaded can report it later.
  changed_ = true;
  if (update_.Locked()) return;
  if (ComponentState().Contains(csLoading) || ComponentState().Contains(csDestroying)) return;
  // Cleared before the links are told. If one of them changes the list under a new update lock,
  // that change stays recorded.
  changed_ = false;
  // A link told may unregister itself or others, or free the list.
  if (!WalkNotified(WalkGuard(), clients_, [](TChangeLink* c) { c->Change(); })) return;
  if (OnChange) OnChange(this);
}

void TCustomImageList::Loaded() {
  TComponent::Loaded();
  if (changed_) Change();
}

void TCustomImageList::Assign(TPersistent* Source) {
  auto* src = dynamic_cast<TCustomImageList*>(Source);
  if (!src) {
    if (!Source) {
      Clear();
      return;
    }
    TComponent::Assign(Source);
    return;
  }
  BeginUpdate();
  auto done = Finally([&] { EndUpdate(); });
  // Must come before shareImages_ is reset, since FreeHandle uses the old value to decide whether
  // the handle may be destroyed.
  FreeHandle();
  width_ = src->width_;
  height_ = src->height_;
  allocBy_ = src->allocBy_;
  masked_ = src->masked_;
  imageType_ = src->imageType_;
  drawingStyle_ = src->drawingStyle_;
  bkColor_ = src->bkColor_;
  blendColor_ = src->blendColor_;
  shareImages_ = false;
  if (src->handle_) {
    // The images are copied, so the two components do not share a handle, and this one owns its
    // copy.
    handle_ = ImageList_Duplicate(src->handle_);
    ImageList_SetBkColor(handle_, RGBColor(bkColor_));
  }
  Change();
}

void TCustomImageList::ReadData(TStream* Stream) {
  HIMAGELIST l = ImageList_Read(Stream);
  // The old list is released only after a new one has been read, so a bad stream leaves the
  // present images in place.
  if (!l) throw EReadError(SImageReadFail);
  FreeHandle();
  handle_ = l;
  width_ = l->cx;
  height_ = l->cy;
  masked_ = l->Masked();
  bkColor_ = ColorOf(l->bk);
  Change();
}

void TCustomImageList::WriteData(TStream* Stream) {
  // Handle creates an empty list if there is none, so an empty component can be written as well.
  if (!ImageList_Write(Handle(), Stream)) throw EWriteError(SImageWriteFail);
}

void TCustomImageList::DefineProperties(TFiler* Filer) {
  TComponent::DefineProperties(Filer);
  // The images are not among the published properties and travel as binary data under this name,
  // which has to stay the same for stored forms to load. They are offered for writing only if
  // there are any.
  Filer->DefineBinaryProperty(
      "Bitmap", [this](TStream* s) { ReadData(s); }, [this](TStream* s) { WriteData(s); }, Count() > 0);
}

// ---------------------------------------------------------------------------------
// TDragImageList

TDragImageList::~TDragImageList() {
  BeforeDestructionOnce();
  FreeAndNil(window_);
}

bool TDragImageList::SetDragImage(int Index, int HotSpotX, int HotSpotY) {
  if (Index < 0 || Index >= Count()) return false;
  dragIndex_ = Index;
  hotSpot_ = TPoint(HotSpotX, HotSpotY);
  // During a drag the window already exists and takes the new picture at once; otherwise BeginDrag
  // passes it on.
  if (window_) window_->SetImage(this, dragIndex_);
  return true;
}

void TDragImageList::PlaceWindow() {
  if (!window_) return;
  TPoint origin;
  RECT r;
  if (dragWindow_ && GetWindowRect(dragWindow_, &r)) origin = TPoint(r.Left, r.Top);
  // Window corner plus drag position minus hot spot. With the window at (100, 50), the position
  // (30, 20) and the hot spot (8, 8), the image goes to (122, 62) on the screen.
  const TPoint p(origin.X + dragPos_.X - hotSpot_.X, origin.Y + dragPos_.Y - hotSpot_.Y);
  if (shown_) window_->ShowAtScreenRect(TRect(p.X, p.Y, p.X + Width(), p.Y + Height()));
  else window_->MoveToScreenPoint(p);
}

bool TDragImageList::BeginDrag(HWND Window, int X, int Y) {
  // The index is checked again, because images may have been removed since SetDragImage.
  if (dragging_ || dragIndex_ < 0 || dragIndex_ >= Count()) return false;
  dragWindow_ = Window;
  dragPos_ = TPoint(X, Y);
  dragging_ = true;
  shown_ = true;
  if (!window_) window_ = new TDragImageWindow(nullptr);
  window_->SetImage(this, dragIndex_);
  PlaceWindow();
  return true;
}

bool TDragImageList::DragLock(HWND Window, int XPos, int YPos) {
  if (!dragging_) return false;
  // Coordinates given to DragMove from now on are relative to this window.
  dragWindow_ = Window;
  dragPos_ = TPoint(XPos, YPos);
  shown_ = true;
  PlaceWindow();
  return true;
}

void TDragImageList::DragUnlock() { HideDragImage(); }

bool TDragImageList::DragMove(int X, int Y) {
  if (!dragging_) return false;
  dragPos_ = TPoint(X, Y);
  // While the image is hidden this moves the window without showing it, so it reappears at the
  // right spot.
  PlaceWindow();
  return true;
}

void TDragImageList::HideDragImage() {
  // Hides the picture but does not end the drag; positions are still recorded.
  shown_ = false;
  if (window_) window_->SetVisible(false);
}

void TDragImageList::ShowDragImage() {
  if (!dragging_ || shown_) return;
  shown_ = true;
  PlaceWindow();
}

bool TDragImageList::EndDrag() {
  if (!dragging_) return false;
  dragging_ = false;
  shown_ = false;
  dragWindow_ = nullptr;
  // The window is created afresh by the next BeginDrag. Image index and hot spot are kept, so they
  // need not be set again.
  FreeAndNil(window_);
  return true;
}

// ---------------------------------------------------------------------------------

void TImageList::Publish(TPublisher<TImageList>& p) {
  p.Prop("AllocBy", &TImageList::AllocBy, &TImageList::SetAllocBy).Default(4);
  p.Prop("BlendColor", &TImageList::BlendColor, &TImageList::SetBlendColor).Default(clNone);
  p.Prop("BkColor", &TImageList::BkColor, &TImageList::SetBkColor).Default(clNone);
  p.Prop("DrawingStyle", &TImageList::DrawingStyle, &TImageList::SetDrawingStyle).Default(dsNormal);
  p.Prop("Height", &TImageList::Height, &TImageList::SetHeight).Default(16);
  p.Prop("ImageType", &TImageList::ImageType, &TImageList::SetImageType).Default(itImage);
  p.Prop("Masked", &TImageList::Masked, &TImageList::SetMasked).Default(1);
  p.Event("OnChange", &TImageList::OnChange);
  p.Prop("ShareImages", &TImageList::ShareImages, &TImageList::SetShareImages).Default(0);
  p.Prop("Width", &TImageList::Width, &TImageList::SetWidth).Default(16);
}
