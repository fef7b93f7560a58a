// The non-client area in the classic look: frame widths, caption, hit testing and drawing.
#include "platform/win/internal.h"

#include <algorithm>

namespace wm {

namespace {

// Works out how much of a window its frame, caption and scroll bars take, then uses the same
// measures for client sizing, hit testing and drawing. DefaultNcCalcSize cuts the client area out
// of the window rectangle, and DefaultNcHitTest and DrawNonClient later classify or paint what
// lies around it. LayoutCaption serves both of them, so a click lands on the button that was drawn
// there. Frame styles exclude one another in a fixed order, thick frame first, while the inner
// edges add up. Apart from the screen positions given to hit testing, the geometry is in window
// coordinates.
int FrameWidth(DWORD style, DWORD exStyle) {
  if (style & WS_THICKFRAME) return GetSystemMetrics(SM_CXFRAME);
  if ((style & WS_DLGFRAME) || (exStyle & WS_EX_DLGMODALFRAME)) return GetSystemMetrics(SM_CXDLGFRAME);
  if (style & WS_BORDER) return GetSystemMetrics(SM_CXBORDER);
  return 0;
}

// The two edges add up: a window with both styles gets 2 + 1 = 3 pixels on each side.
int EdgeWidth(DWORD exStyle) {
  int e = 0;
  if (exStyle & WS_EX_CLIENTEDGE) e += GetSystemMetrics(SM_CXEDGE);
  if (exStyle & WS_EX_STATICEDGE) e += GetSystemMetrics(SM_CXBORDER);
  return e;
}

HFONT CaptionFont() {
  // Made on first use and kept from then on, so callers must not delete it.
  static HFONT font = [] {
    NONCLIENTMETRICSA ncm{};
    ncm.cbSize = sizeof ncm;
    SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof ncm, &ncm, 0);
    return CreateFontIndirectA(&ncm.lfCaptionFont);
  }();
  return font;
}

struct TCaptionLayout {
  RECT caption;  // the caption bar (window coordinates)
  RECT close, max, min;
  bool hasClose = false, hasMax = false, hasMin = false;
};

// Places the buttons from right to left. For a 200 pixel wide window with a thick frame and a
// normal caption, the bar is (4, 4, 196, 22), close is (178, 6, 194, 20), maximize (160, 6, 176,
// 20) and minimize (144, 6, 160, 20).
TCaptionLayout LayoutCaption(TWnd* w) {
  TCaptionLayout l;
  int f = FrameWidth(w->style, w->exStyle);
  int ch = CaptionHeight(w->style, w->exStyle);
  // One row less than the caption height, because the last row is the line DrawNonClient draws
  // under the bar.
  l.caption = RECT(f, f, w->rect.Width() - f, f + ch - 1);
  if (ch <= 0) return l;
  bool tool = (w->exStyle & WS_EX_TOOLWINDOW) != 0;
  int bh = l.caption.Height() - 4, bw = tool ? bh : bh + 2;
  int top = l.caption.Top + 2;
  int x = l.caption.Right - 2;
  if (w->style & WS_SYSMENU) {
    l.hasClose = true;
    l.close = RECT(x - bw, top, x, top + bh);
    x -= bw + 2;
    // Either box style gives room to both buttons; the one whose style is absent is drawn
    // inactive. Without WS_SYSMENU there are no buttons at all.
    if (!tool && (w->style & (WS_MAXIMIZEBOX | WS_MINIMIZEBOX))) {
      l.hasMax = true;
      l.max = RECT(x - bw, top, x, top + bh);
      x -= bw;
      l.hasMin = true;
      l.min = RECT(x - bw, top, x, top + bh);
    }
  }
  return l;
}

}  // namespace

void NcBorders(DWORD style, DWORD exStyle, bool, RECT& b) {
  int f = FrameWidth(style, exStyle) + EdgeWidth(exStyle);
  b = RECT(f, f, f, f);
}

int CaptionHeight(DWORD style, DWORD exStyle) {
  // WS_CAPTION is made of two bits, WS_BORDER and WS_DLGFRAME. Testing for a non-zero result would
  // give a caption to a window that merely has a border.
  if ((style & WS_CAPTION) != WS_CAPTION) return 0;
  return GetSystemMetrics((exStyle & WS_EX_TOOLWINDOW) ? SM_CYSMCAPTION : SM_CYCAPTION);
}

// Turns the window rectangle in rc into the client rectangle in place. A thick frame and caption
// turn (0, 0, 200, 100) into (4, 23, 196, 96), and a 16 pixel vertical bar then moves Right to
// 180.
void DefaultNcCalcSize(TWnd* w, RECT& rc) {
  if (w->style & WS_MINIMIZE) {
    rc.Right = rc.Left;
    rc.Bottom = rc.Top;
    return;
  }
  RECT b;
  NcBorders(w->style, w->exStyle, w->IsChild(), b);
  rc.Left += b.Left;
  rc.Top += b.Top + CaptionHeight(w->style, w->exStyle);
  rc.Right -= b.Right;
  rc.Bottom -= b.Bottom;
  int cx = GetSystemMetrics(SM_CXVSCROLL), cy = GetSystemMetrics(SM_CYHSCROLL);
  // A bar that does not fit takes no space. The clamps below keep a window smaller than its
  // borders from getting a negative size.
  if ((w->style & WS_VSCROLL) && rc.Width() >= cx) {
    if (w->exStyle & WS_EX_LEFTSCROLLBAR) rc.Left += cx;
    else rc.Right -= cx;
  }
  if ((w->style & WS_HSCROLL) && rc.Height() >= cy) rc.Bottom -= cy;
  if (rc.Right < rc.Left) rc.Right = rc.Left;
  if (rc.Bottom < rc.Top) rc.Bottom = rc.Top;
}

// The order of the tests decides: client area, frame, caption, scroll bars, then the corner
// between them. The point is first made relative to the window, as w->client and the caption
// layout are.
LRESULT DefaultNcHitTest(TWnd* w, POINT screen) {
  RECT wr = WindowRectScreen(w);
  if (!PtInRect(wr, screen)) return HTNOWHERE;
  POINT p{screen.X - wr.Left, screen.Y - wr.Top};
  if (PtInRect(w->client, p)) return HTCLIENT;
  if (w->style & WS_MINIMIZE) return HTCAPTION;
  int W = wr.Width(), Hh = wr.Height();
  int f = FrameWidth(w->style, w->exStyle);
  bool inFrame = p.X < f || p.Y < f || p.X >= W - f || p.Y >= Hh - f;
  if (inFrame) {
    // A frame that cannot be dragged, because it is not thick or the window is maximized, reports
    // a plain border.
    if (!(w->style & WS_THICKFRAME) || (w->style & WS_MAXIMIZE)) return HTBORDER;
    // Corners reach 19 + 4 = 23 pixels along each side, so they are easier to hit than the 4 pixel
    // frame: (10, 2) is already HTTOPLEFT, while (30, 2) is HTTOP.
    int corner = GetSystemMetrics(SM_CYCAPTION) + f;
    bool left = p.X < corner, right = p.X >= W - corner, top = p.Y < corner, bottom = p.Y >= Hh - corner;
    if (p.Y < f) return left ? HTTOPLEFT : right ? HTTOPRIGHT : HTTOP;
    if (p.Y >= Hh - f) return left ? HTBOTTOMLEFT : right ? HTBOTTOMRIGHT : HTBOTTOM;
    if (p.X < f) return top ? HTTOPLEFT : bottom ? HTBOTTOMLEFT : HTLEFT;
    return top ? HTTOPRIGHT : bottom ? HTBOTTOMRIGHT : HTRIGHT;
  }
  TCaptionLayout l = LayoutCaption(w);
  // The + 1 counts the line under the bar as caption.
  if (CaptionHeight(w->style, w->exStyle) > 0 && p.Y < l.caption.Bottom + 1 && p.Y >= l.caption.Top) {
    if (l.hasClose && PtInRect(l.close, p)) return HTCLOSE;
    if (l.hasMax && PtInRect(l.max, p)) return HTMAXBUTTON;
    if (l.hasMin && PtInRect(l.min, p)) return HTMINBUTTON;
    return HTCAPTION;
  }
  RECT rc;
  if (ScrollBarRect(w, SB_VERT, rc) && PtInRect(rc, p)) return HTVSCROLL;
  if (ScrollBarRect(w, SB_HORZ, rc) && PtInRect(rc, p)) return HTHSCROLL;
  RECT v, h;
  // With both bars shown, the square where they meet belongs to neither and works as a size grip
  // on a thick frame.
  if (ScrollBarRect(w, SB_VERT, v) && ScrollBarRect(w, SB_HORZ, h)) {
    RECT box(v.Left, h.Top, v.Right, h.Bottom);
    if (PtInRect(box, p)) return (w->style & WS_THICKFRAME) ? HTSIZE : HTNOWHERE;
  }
  return HTBORDER;
}

// The caption bar and the line under it, clipped to: what a new caption text changes. The
// frame drawn whole at 1920 pixels wide, sixty times a second, would cost more than the
// text.
void DrawCaptionNow(TWnd* w) {
  const int ch = CaptionHeight(w->style, w->exStyle);
  if (ch <= 0 || !IsVisibleTree(w)) return;
  RECT band = LayoutCaption(w).caption;
  band.Bottom += 1;
  const POINT o = WindowOrigin(w);
  // GetDCEx expects its clip region in screen coordinates, and the layout gave window coordinates.
  OffsetRect(band, o.X, o.Y);
  HRGN clip = CreateRectRgnIndirect(&band);
  HDC dc = GetDCEx(w->hwnd, clip, DCX_WINDOW | DCX_CACHE | DCX_INTERSECTRGN);
  DeleteObject(clip);
  // Runs the full drawing; the DC's clip limits what reaches the surface to the band.
  DrawNonClient(w, dc);
  ReleaseDC(w->hwnd, dc);
}

// Draws from the outside in: r shrinks past each layer, so the next one starts where the last
// ended. The widths used here must add up to those of FrameWidth and EdgeWidth, or the drawing
// would run into the client area.
void DrawNonClient(TWnd* w, HDC dc) {
  int W = w->rect.Width(), Hh = w->rect.Height();
  if (W <= 0 || Hh <= 0) return;
  RECT r(0, 0, W, Hh);
  bool active = w->ncActive;
  if (w->style & WS_THICKFRAME) {
    DrawEdge(dc, &r, EDGE_RAISED, BF_RECT | BF_ADJUST);
    // The raised edge already took 2 pixels, so a 4 pixel frame leaves two rings in the border
    // colour.
    int band = GetSystemMetrics(SM_CXFRAME) - 2;
    HBRUSH br = GetSysColorBrush(active ? COLOR_ACTIVEBORDER : COLOR_INACTIVEBORDER);
    for (int i = 0; i < band; ++i) {
      FrameRect(dc, &r, br);
      InflateRect(&r, -1, -1);
    }
  } else if ((w->style & WS_DLGFRAME) || (w->exStyle & WS_EX_DLGMODALFRAME)) {
    DrawEdge(dc, &r, EDGE_RAISED, BF_RECT | BF_ADJUST);
    FrameRect(dc, &r, GetSysColorBrush(COLOR_3DFACE));
    InflateRect(&r, -1, -1);
  } else if (w->style & WS_BORDER) {
    FrameRect(dc, &r, GetSysColorBrush(COLOR_WINDOWFRAME));
    InflateRect(&r, -1, -1);
  }
  int ch = CaptionHeight(w->style, w->exStyle);
  if (ch > 0) {
    TCaptionLayout l = LayoutCaption(w);
    RECT cap = l.caption;
    COLORREF c1 = GetSysColor(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION);
    COLORREF c2 = GetSysColor(active ? COLOR_GRADIENTACTIVECAPTION : COLOR_GRADIENTINACTIVECAPTION);
    // Gradient colours have 16 bits a channel, so each 8 bit value moves to the high byte: 0xFF
    // becomes 0xFF00.
    TRIVERTEX v[2] = {{cap.Left, cap.Top, static_cast<COLOR16>(GetRValue(c1) << 8),
                       static_cast<COLOR16>(GetGValue(c1) << 8), static_cast<COLOR16>(GetBValue(c1) << 8), 0},
                      {cap.Right, cap.Bottom, static_cast<COLOR16>(GetRValue(c2) << 8),
                       static_cast<COLOR16>(GetGValue(c2) << 8), static_cast<COLOR16>(GetBValue(c2) << 8), 0}};
    GRADIENT_RECT gr{0, 1};
    GradientFill(dc, v, 2, &gr, 1, GRADIENT_FILL_RECT_H);
    RECT line(cap.Left, cap.Bottom, cap.Right, cap.Bottom + 1);
    FillRect(dc, &line, GetSysColorBrush(COLOR_3DFACE));
    RECT text = cap;
    text.Left += 3;
    // The text stops before the leftmost button, which is minimize when there is one.
    if (l.hasMin) text.Right = l.min.Left - 2;
    else if (l.hasClose) text.Right = l.close.Left - 2;
    HGDIOBJ oldFont = SelectObject(dc, CaptionFont());
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
    DrawTextA(dc, w->text.c_str(), static_cast<int>(w->text.size()), &text,
              DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX | DT_END_ELLIPSIS);
    SelectObject(dc, oldFont);
    if (l.hasClose) DrawFrameControl(dc, &l.close, DFC_CAPTION, DFCS_CAPTIONCLOSE);
    if (l.hasMax) {
      UINT st = (w->style & WS_MAXIMIZE) ? DFCS_CAPTIONRESTORE : DFCS_CAPTIONMAX;
      if (!(w->style & WS_MAXIMIZEBOX)) st |= DFCS_INACTIVE;
      DrawFrameControl(dc, &l.max, DFC_CAPTION, st);
    }
    if (l.hasMin) {
      UINT st = (w->style & WS_MINIMIZE) ? DFCS_CAPTIONRESTORE : DFCS_CAPTIONMIN;
      if (!(w->style & WS_MINIMIZEBOX)) st |= DFCS_INACTIVE;
      DrawFrameControl(dc, &l.min, DFC_CAPTION, st);
    }
    // Steps past the caption so that the inner edges surround the area below it.
    r.Top += ch;
  }
  if (w->exStyle & WS_EX_CLIENTEDGE) DrawEdge(dc, &r, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
  if (w->exStyle & WS_EX_STATICEDGE) DrawEdge(dc, &r, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
  RECT v, h;
  bool hasV = ScrollBarRect(w, SB_VERT, v), hasH = ScrollBarRect(w, SB_HORZ, h);
  if (hasV) DrawScrollBar(w, dc, SB_VERT, v, false);
  if (hasH) DrawScrollBar(w, dc, SB_HORZ, h, false);
  if (hasV && hasH) {
    RECT box(v.Left, h.Top, v.Right, h.Bottom);
    FillRect(dc, &box, GetSysColorBrush(COLOR_3DFACE));
  }
}

void UpdateNcScrollBars(TWnd* w) {
  // Nothing moves, resizes or changes order; SWP_FRAMECHANGED alone has the frame worked out
  // again.
  SetWindowPosInternal(w, nullptr, 0, 0, 0, 0,
                       SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

}  // namespace wm
