// The "Static" class: text, rectangles and frames, etched lines, bitmaps and icons.
#include "platform/winctrls/ctlcommon.h"

namespace winctrls {

namespace {

// Per-window state. The ownsImage flag decides whether the control frees the image or leaves that
// to whoever supplied it.
struct TStatic : TCtlState {
  HFONT font = nullptr;
  HANDLE image = nullptr;  // HBITMAP or HICON, by the style's type
  bool ownsImage = false;  // loaded from the window text at creation
};

DWORD Style(HWND hwnd) { return static_cast<DWORD>(GetWindowLongPtrA(hwnd, GWL_STYLE)); }
DWORD TypeOf(DWORD style) { return style & SS_TYPEMASK; }

// Yields 0 x 0 for a null image, a failed query or any type other than bitmap and icon; callers
// take that as nothing to fit or draw.
SIZE ImageSize(DWORD type, HANDLE image) {
  SIZE sz{};
  if (!image) return sz;
  if (type == SS_BITMAP) {
    BITMAP bm{};
    if (GetObjectA(static_cast<HBITMAP>(image), sizeof bm, &bm)) sz = SIZE{bm.bmWidth, bm.bmHeight};
  } else if (type == SS_ICON) {
    ICONINFO ii{};
    if (GetIconInfo(static_cast<HICON>(image), &ii)) {
      BITMAP bm{};
      HBITMAP b = ii.hbmColor ? ii.hbmColor : ii.hbmMask;
      // An icon without a colour bitmap stores its two masks stacked in one, so the height is
      // halved: a 32 x 64 mask means a 32 x 32 icon.
      if (b && GetObjectA(b, sizeof bm, &bm)) sz = SIZE{bm.bmWidth, ii.hbmColor ? bm.bmHeight : bm.bmHeight / 2};
      // GetIconInfo creates new bitmaps for the caller, so both must be deleted here or each call
      // would leak GDI objects.
      if (ii.hbmColor) DeleteObject(ii.hbmColor);
      if (ii.hbmMask) DeleteObject(ii.hbmMask);
    }
  }
  return sz;
}

// A bitmap or icon static takes the size of its image unless told to centre it.
void FitToImage(TStatic* d) {
  DWORD style = Style(d->hwnd);
  DWORD type = TypeOf(style);
  if ((type != SS_BITMAP && type != SS_ICON) || (style & (SS_CENTERIMAGE | SS_REALSIZECONTROL))) return;
  SIZE sz = ImageSize(type, d->image);
  if (sz.cx <= 0 || sz.cy <= 0) return;
  RECT wr, cr;
  GetWindowRect(d->hwnd, &wr);
  GetClientRect(d->hwnd, &cr);
  // The image has to fill the client area, so the border thickness is added back. With a one-pixel
  // border on each side, a 100 x 50 image gives a 102 x 52 window.
  int ncx = wr.Width() - cr.Width(), ncy = wr.Height() - cr.Height();
  SetWindowPos(d->hwnd, nullptr, 0, 0, sz.cx + ncx, sz.cy + ncy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Translates the style into DrawText flags: the type picks alignment and wrapping, then the
// modifier bits adjust the result.
UINT TextFormat(HWND hwnd, DWORD style) {
  UINT fmt = 0;
  switch (TypeOf(style)) {
    case SS_CENTER: fmt = DT_CENTER | DT_EXPANDTABS | DT_WORDBREAK; break;
    case SS_RIGHT: fmt = DT_RIGHT | DT_EXPANDTABS | DT_WORDBREAK; break;
    case SS_SIMPLE: fmt = DT_LEFT | DT_SINGLELINE; break;
    case SS_LEFTNOWORDWRAP: fmt = DT_LEFT | DT_EXPANDTABS; break;
    default: fmt = DT_LEFT | DT_EXPANDTABS | DT_WORDBREAK; break;
  }
  // With SS_NOPREFIX an ampersand is drawn literally, so the hidden-accelerator state matters only
  // when prefixes are processed.
  if (style & SS_NOPREFIX) fmt |= DT_NOPREFIX;
  else if (HideAccelerators(hwnd)) fmt |= DT_HIDEPREFIX;
  // DrawText centres vertically only for single-line text, so wrapping is dropped. SS_CENTER with
  // SS_CENTERIMAGE ends as DT_CENTER, DT_EXPANDTABS, DT_SINGLELINE and DT_VCENTER.
  if (style & SS_CENTERIMAGE) fmt = (fmt & ~DT_WORDBREAK) | DT_SINGLELINE | DT_VCENTER;
  switch (style & SS_ELLIPSISMASK) {
    case SS_ENDELLIPSIS: fmt |= DT_END_ELLIPSIS; break;
    case SS_PATHELLIPSIS: fmt |= DT_PATH_ELLIPSIS; break;
    case SS_WORDELLIPSIS: fmt |= DT_WORD_ELLIPSIS; break;
  }
  return fmt;
}

void Paint(TStatic* d, HDC dc) {
  HWND hwnd = d->hwnd;
  DWORD style = Style(hwnd);
  DWORD type = TypeOf(style);
  RECT rc;
  GetClientRect(hwnd, &rc);
  bool enabled = IsWindowEnabled(hwnd) != FALSE;

  // The parent draws the whole control from this structure; returning early also skips the sunken
  // edge at the end.
  if (type == SS_OWNERDRAW) {
    DRAWITEMSTRUCT dis{};
    dis.CtlType = ODT_STATIC;
    dis.CtlID = static_cast<UINT>(GetDlgCtrlID(hwnd));
    dis.itemAction = ODA_DRAWENTIRE;
    dis.itemState = enabled ? 0 : ODS_DISABLED;
    dis.hwndItem = hwnd;
    dis.hDC = dc;
    dis.rcItem = rc;
    GetControlBrush(hwnd, dc, WM_CTLCOLORSTATIC);
    SendMessageA(GetParent(hwnd), WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
    return;
  }

  // A frame touches only a one-pixel outline and leaves the interior as it was, while a rectangle
  // covers the full client area.
  auto solid = [&](int color, bool frame) {
    HBRUSH br = GetSysColorBrush(color);
    if (frame) FrameRect(dc, &rc, br);
    else FillRect(dc, &rc, br);
  };
  switch (type) {
    case SS_BLACKRECT: solid(COLOR_WINDOWFRAME, false); break;
    case SS_GRAYRECT: solid(COLOR_BACKGROUND, false); break;
    case SS_WHITERECT: solid(COLOR_WINDOW, false); break;
    case SS_BLACKFRAME: solid(COLOR_WINDOWFRAME, true); break;
    case SS_GRAYFRAME: solid(COLOR_BACKGROUND, true); break;
    case SS_WHITEFRAME: solid(COLOR_WINDOW, true); break;
    case SS_ETCHEDHORZ:
    case SS_ETCHEDVERT:
    case SS_ETCHEDFRAME: {
      FillRect(dc, &rc, GetControlBrush(hwnd, dc, WM_CTLCOLORSTATIC));
      RECT e = rc;
      UINT sides = type == SS_ETCHEDHORZ ? BF_TOP : type == SS_ETCHEDVERT ? BF_LEFT : BF_RECT;
      // The line styles shrink the rectangle to the two-pixel thickness of an etched edge, at the
      // top or left of the client area, however large the control is.
      if (type == SS_ETCHEDHORZ) e.Bottom = e.Top + 2;
      if (type == SS_ETCHEDVERT) e.Right = e.Left + 2;
      DrawEdge(dc, &e, EDGE_ETCHED, sides);
      break;
    }
    case SS_BITMAP:
    case SS_ICON: {
      FillRect(dc, &rc, GetControlBrush(hwnd, dc, WM_CTLCOLORSTATIC));
      SIZE sz = ImageSize(type, d->image);
      if (sz.cx <= 0) break;
      int x = rc.Left, y = rc.Top;
      if (style & SS_CENTERIMAGE) {
        // An image larger than the control gets a negative offset and is cropped evenly: a client
        // width of 100 with a 32-pixel image gives x = 34, a width of 20 gives x = -6.
        x = (rc.Width() - sz.cx) / 2;
        y = (rc.Height() - sz.cy) / 2;
      }
      if (type == SS_BITMAP) {
        HDC mem = CreateCompatibleDC(dc);
        HGDIOBJ old = SelectObject(mem, static_cast<HBITMAP>(d->image));
        BitBlt(dc, x, y, sz.cx, sz.cy, mem, 0, 0, SRCCOPY);
        // The bitmap must be deselected before the DC goes away, because a bitmap can be selected
        // into only one DC at a time and cannot be deleted while selected.
        SelectObject(mem, old);
        DeleteDC(mem);
      } else {
        DrawIconEx(dc, x, y, static_cast<HICON>(d->image), sz.cx, sz.cy, 0, nullptr, DI_NORMAL);
      }
      break;
    }
    default: {
      HBRUSH br = GetControlBrush(hwnd, dc, WM_CTLCOLORSTATIC);
      FillRect(dc, &rc, br);
      int len = GetWindowTextLengthA(hwnd);
      // One extra byte leaves room for the terminator. The count is then replaced by what was
      // really copied, and empty text stops after the background fill.
      std::string text(static_cast<size_t>(len) + 1, '\0');
      len = GetWindowTextA(hwnd, text.data(), len + 1);
      if (len <= 0) break;
      HGDIOBJ oldFont = SelectObject(dc, ActualFont(d->font));
      UINT fmt = TextFormat(hwnd, style);
      RECT tr = rc;
      // Keeps the text clear of the one-pixel sunken edge drawn afterwards.
      if (style & SS_SUNKEN) InflateRect(&tr, -1, -1);
      if (enabled) {
        int mode = SetBkMode(dc, TRANSPARENT);
        DrawTextA(dc, text.c_str(), len, &tr, fmt);
        SetBkMode(dc, mode);
      } else {
        DrawDisabledText(dc, text.c_str(), len, &tr, fmt);
      }
      SelectObject(dc, oldFont);
      break;
    }
  }
  // Drawn last so that the background fill and the image do not cover it.
  if (style & SS_SUNKEN) {
    RECT e = rc;
    DrawEdge(dc, &e, BDR_SUNKENOUTER, BF_RECT);
  }
}

// Swaps the image and returns the previous one, which the caller then has to look after. An image
// the control owned is freed here instead and null is returned, so no stale handle gets out. A
// kind that does not fit the style changes nothing and also returns null.
HANDLE SetImage(TStatic* d, WPARAM kind, HANDLE image) {
  DWORD style = Style(d->hwnd);
  DWORD type = TypeOf(style);
  if ((kind == IMAGE_BITMAP && type != SS_BITMAP) || ((kind == IMAGE_ICON || kind == IMAGE_CURSOR) && type != SS_ICON))
    return nullptr;
  HANDLE old = d->image;
  if (d->ownsImage && old) {
    if (type == SS_BITMAP) DeleteObject(static_cast<HBITMAP>(old));
    else DestroyIcon(static_cast<HICON>(old));
    old = nullptr;
  }
  d->ownsImage = false;
  // Must be stored before FitToImage, which measures d->image. The new image stays the caller's
  // property, as ownsImage was just cleared.
  d->image = image;
  FitToImage(d);
  InvalidateRect(d->hwnd, nullptr, TRUE);
  return old;
}

LRESULT Handle(TStatic* d, UINT msg, WPARAM wParam, LPARAM lParam) {
  HWND hwnd = d->hwnd;
  switch (msg) {
    case WM_CREATE: {
      auto* cs = reinterpret_cast<CREATESTRUCTA*>(lParam);
      DWORD type = TypeOf(static_cast<DWORD>(cs->style));
      // an image static may name its image resource in the window text
      if (cs->lpszName && *cs->lpszName && (type == SS_BITMAP || type == SS_ICON)) {
        if (type == SS_BITMAP) d->image = LoadBitmapA(cs->hInstance, cs->lpszName);
        else d->image = LoadIconA(cs->hInstance, cs->lpszName);
        // Only a loaded bitmap is owned. LoadIcon returns a shared icon, which must not be
        // destroyed. If loading fails the image stays null and FitToImage leaves the size alone.
        d->ownsImage = type == SS_BITMAP && d->image;
        FitToImage(d);
      }
      return 0;
    }
    case WM_NCDESTROY:
      // The bitmap cast holds because ownership is only ever set for bitmaps; images passed in by
      // message are left to their supplier.
      if (d->ownsImage && d->image) DeleteObject(static_cast<HBITMAP>(d->image));
      return DefWindowProcA(hwnd, msg, wParam, lParam);
    case WM_NCHITTEST:
      // without SS_NOTIFY the mouse goes through to the parent
      if (!(Style(hwnd) & SS_NOTIFY)) return HTTRANSPARENT;
      return DefWindowProcA(hwnd, msg, wParam, lParam);
    case WM_LBUTTONDOWN:
      if (Style(hwnd) & SS_NOTIFY) NotifyParent(d, STN_CLICKED);
      return 0;
    case WM_LBUTTONDBLCLK:
      if (Style(hwnd) & SS_NOTIFY) NotifyParent(d, STN_DBLCLK);
      return 0;
    case WM_ENABLE:
      InvalidateRect(hwnd, nullptr, TRUE);
      // A nonzero wParam means the window is being enabled. The repaint is requested whether or
      // not the parent wants notifications, since disabled text is drawn differently.
      if (Style(hwnd) & SS_NOTIFY) NotifyParent(d, wParam ? STN_ENABLE : STN_DISABLE);
      return 0;
    case WM_PAINT:
    case WM_PRINTCLIENT: return PaintMessage(hwnd, msg, wParam, [&](HDC dc) { Paint(d, dc); });
    // Reports the background as erased so that it is not filled twice; Paint fills it itself for
    // text, images and etched types.
    case WM_ERASEBKGND: return 1;
    case WM_SETTEXT: {
      // The default procedure stores the text first, so the repaint reads the new string. Image
      // types do not draw their text and need no repaint.
      LRESULT r = DefWindowProcA(hwnd, msg, wParam, lParam);
      DWORD type = TypeOf(Style(hwnd));
      if (type != SS_BITMAP && type != SS_ICON) InvalidateRect(hwnd, nullptr, TRUE);
      return r;
    }
    case WM_SETFONT:
      d->font = reinterpret_cast<HFONT>(wParam);
      // The low word of lParam is the sender's redraw flag. The font handle is only stored, never
      // deleted here.
      if (LOWORD(lParam)) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(d->font);
    case WM_GETDLGCODE: return DLGC_STATIC;
    case WM_UPDATEUISTATE:
      // The default handling runs first so that the repaint sees the updated state of the
      // accelerator underlines.
      DefWindowProcA(hwnd, msg, wParam, lParam);
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_SIZE:
      if (Style(hwnd) & (SS_CENTERIMAGE | SS_CENTER | SS_RIGHT)) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case STM_SETIMAGE: return reinterpret_cast<LRESULT>(SetImage(d, wParam, reinterpret_cast<HANDLE>(lParam)));
    case STM_GETIMAGE: {
      DWORD type = TypeOf(Style(hwnd));
      // Cursors count as icons, matching the rule in SetImage; asking for the wrong kind returns 0
      // rather than a handle of another type.
      bool match = (wParam == IMAGE_BITMAP && type == SS_BITMAP) ||
                   ((wParam == IMAGE_ICON || wParam == IMAGE_CURSOR) && type == SS_ICON);
      return match ? reinterpret_cast<LRESULT>(d->image) : 0;
    }
    // The icon handle travels in wParam here, whereas STM_SETIMAGE uses wParam for the kind and
    // lParam for the handle.
    case STM_SETICON: return reinterpret_cast<LRESULT>(SetImage(d, IMAGE_ICON, reinterpret_cast<HANDLE>(wParam)));
    case STM_GETICON: return TypeOf(Style(hwnd)) == SS_ICON ? reinterpret_cast<LRESULT>(d->image) : 0;
  }
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

}  // namespace

LRESULT StaticWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return RunProc<TStatic>(hwnd, msg, wParam, lParam, Handle);
}

}  // namespace winctrls
