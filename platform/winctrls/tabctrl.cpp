// The "SysTabControl32" class: a strip of tabs over a raised panel. Tabs sit in one row
// that scrolls with two arrow buttons when it is too long, or in several rows
// (TCS_MULTILINE); TCS_OWNERDRAWFIXED hands each tab's face to the parent (WM_DRAWITEM,
// ODT_TAB). A click or an arrow key selects, asking the parent first (TCN_SELCHANGING)
// and telling it after (TCN_SELCHANGE); TCM_SETCURSEL selects without asking.
#include "platform/winctrls/ctlcommon.h"

#include <algorithm>
#include <vector>

namespace winctrls {

namespace {

// Keeps the tabs as a plain list and turns them into rectangles on demand. Messages reach Handle,
// which changes the TTabCtl state, and Layout then derives rows, row height, arrows and rects from
// texts, font, style and window size. Painting, hit testing and the rectangle queries read those
// results, so Layout has to run after a change before they can be relied on; Paint runs it again
// itself. User selection goes through Select, which sends to the parent and must look at d->dead
// afterwards, because the parent may destroy the control while it is being told.
constexpr int kArrow = 16;  // width of a scroll arrow button
constexpr int kMargin = 2;  // of the strip inside the window
constexpr int kInset = 4;   // of the display area inside the panel

struct TTab {
  std::string text;
  int image = -1;
  LPARAM param = 0;
};

struct TTabCtl : TCtlState {
  HFONT font = nullptr;
  std::vector<TTab> tabs;
  // Index into tabs, -1 for none. Inserting or deleting a tab before it has to shift it.
  int sel = -1;
  int focus = -1;
  // Layout clamps it into the list, and sets it to 0 when the tabs fit or the style is multiline.
  int first = 0;  // first tab shown in a single row that scrolls
  // A zero height means "from the font". The width counts only with TCS_FIXEDWIDTH, and then only
  // when it is above zero.
  SIZE itemSize{0, 0};
  SIZE padding{6, 3};
  // Zero or less means no minimum.
  int minWidth = -1;
  HANDLE images = nullptr;
  // Layout
  std::vector<RECT> rects;
  int rows = 1;
  int rowHeight = 16;
  bool arrows = false;
};

DWORD Style(HWND h) { return static_cast<DWORD>(GetWindowLongPtrA(h, GWL_STYLE)); }
bool Bottom(HWND h) { return (Style(h) & TCS_BOTTOM) != 0; }
// Uses the rows and rowHeight of the last Layout. Two rows of 20 give 42.
int StripHeight(const TTabCtl* d) { return d->rows * d->rowHeight + kMargin; }

RECT Client(HWND h) {
  RECT r;
  GetClientRect(h, &r);
  return r;
}

// The panel under the tabs, in client coordinates.
RECT Panel(TTabCtl* d) {
  RECT r = Client(d->hwnd);
  if (Bottom(d->hwnd)) r.Bottom -= StripHeight(d);
  else r.Top += StripHeight(d);
  return r;
}

// Both buttons end at the right edge of the client area. In a window 200 wide the right one covers
// 184 to 200 and the left one 168 to 184. The height follows rowHeight, so Layout must have run.
void ArrowRects(TTabCtl* d, RECT& left, RECT& right) {
  const RECT c = Client(d->hwnd);
  const int top = Bottom(d->hwnd) ? c.Bottom - StripHeight(d) + 1 : 1;
  right = RECT{c.Right - kArrow, top, c.Right, top + d->rowHeight - 1};
  left = RECT{right.Left - kArrow, top, right.Left, right.Bottom};
}

void Layout(TTabCtl* d) {
  const DWORD style = Style(d->hwnd);
  const RECT c = Client(d->hwnd);
  const TFontMetrics fm = MeasureFont(d->hwnd, d->font);
  // With no fixed height, a font 13 high and the default padding of 3 give 13 + 6 + 1 = 20.
  d->rowHeight = d->itemSize.cy > 0 ? d->itemSize.cy : fm.height + 2 * d->padding.cy + 1;
  std::vector<int> widths;
  {
    TMeasureDC m(d->hwnd, d->font);
    for (const TTab& t : d->tabs) {
      // A text 40 wide with the default padding of 6 gives a tab 52 wide.
      int w = (style & TCS_FIXEDWIDTH) && d->itemSize.cx > 0 ? d->itemSize.cx : m.Width(t.text) + 2 * d->padding.cx;
      if (d->minWidth > 0) w = std::max(w, d->minWidth);
      // The floor also keeps every laid out tab wider than zero, since equal Left and Right mark a
      // tab that has no place in the strip.
      widths.push_back(std::max(w, 8));
    }
  }
  // Tabs scrolled off to the left keep this empty rectangle, which painting skips and no point can
  // hit.
  d->rects.assign(d->tabs.size(), RECT{0, 0, 0, 0});
  const int right = c.Right - kMargin;
  std::vector<int> rowOf(d->tabs.size(), 0);
  d->rows = 1;
  d->arrows = false;
  if (style & TCS_MULTILINE) {
    d->first = 0;
    int x = kMargin;
    for (size_t i = 0; i < d->tabs.size(); ++i) {
      // A tab wraps only if something already stands in its row, so one wider than the window gets
      // its own row and leaves no empty row before it. In a window 100 wide (right is 98), widths
      // 50, 40 and 30 give 2 to 52, 52 to 92, and then a second row, because 92 + 30 passes 98.
      if (x > kMargin && x + widths[i] > right) {
        ++d->rows;
        x = kMargin;
      }
      rowOf[i] = d->rows - 1;
      d->rects[i].Left = x;
      d->rects[i].Right = x + widths[i];
      x += widths[i];
    }
  } else {
    int total = 0;
    for (int w : widths) total += w;
    // Compared with the width between both margins: 196 in a window 200 wide. The arrows' own
    // width is not taken off here.
    d->arrows = total > right - kMargin;
    if (!d->arrows) d->first = 0;
    // The inner max keeps the upper bound at 0 for an empty list; std::clamp needs a lower bound
    // that is not above the upper one.
    d->first = std::clamp(d->first, 0, std::max(0, static_cast<int>(d->tabs.size()) - 1));
    int x = kMargin;
    // Tabs beyond the right edge still get rectangles. Paint clips them and EnsureVisible measures
    // by them.
    for (size_t i = static_cast<size_t>(d->first); i < d->tabs.size(); ++i) {
      d->rects[i].Left = x;
      d->rects[i].Right = x + widths[i];
      x += widths[i];
    }
  }
  // Rows from the window's edge: under the top margin, or from the panel downwards.
  for (size_t i = 0; i < d->tabs.size(); ++i) {
    if (d->rects[i].Right == d->rects[i].Left) continue;
    // This needs a second pass: with tabs at the bottom the top edge depends on StripHeight, and
    // so on the final number of rows.
    d->rects[i].Top =
        Bottom(d->hwnd) ? c.Bottom - StripHeight(d) + rowOf[i] * d->rowHeight : kMargin + rowOf[i] * d->rowHeight;
    d->rects[i].Bottom = d->rects[i].Top + d->rowHeight;
  }
}

// Scrolls a single row just far enough to show tab i. An index outside the list, such as -1 for no
// selection, is ignored.
void EnsureVisible(TTabCtl* d, int i) {
  if (i < 0 || i >= static_cast<int>(d->tabs.size()) || (Style(d->hwnd) & TCS_MULTILINE)) return;
  Layout(d);
  if (!d->arrows) return;
  RECT l, r;
  ArrowRects(d, l, r);
  if (i < d->first) d->first = i;
  // Each step drops one tab on the left and lays out again, because the rectangles depend on
  // first. With the left arrow at 168, a tab ending at 200 and a first tab 50 wide, one step
  // brings the end to 150. The loop stops at the latest when i is first itself, even if that tab
  // is too wide to fit.
  while (d->first < i && d->rects[static_cast<size_t>(i)].Right > l.Left) {
    ++d->first;
    Layout(d);
  }
}

void Redraw(TTabCtl* d) { InvalidateRect(d->hwnd, nullptr, TRUE); }

// Selects tab i; asking and telling the parent when Notify. False when the parent
// refused or the control died meanwhile.
bool Select(TTabCtl* d, int i, bool Notify) {
  // Choosing the current tab again succeeds without any notification.
  if (i == d->sel) return true;
  HWND parent = GetParent(d->hwnd);
  NMHDR nm{d->hwnd, static_cast<UINT_PTR>(GetDlgCtrlID(d->hwnd)), TCN_SELCHANGING};
  if (Notify) {
    // A nonzero answer is the parent's refusal. At this point sel still holds the old tab, so a
    // parent that asks for the selection gets the one being left.
    if (SendMessageA(parent, WM_NOTIFY, nm.idFrom, reinterpret_cast<LPARAM>(&nm)) != 0 || d->dead) return false;
  }
  d->sel = d->focus = i;
  EnsureVisible(d, i);
  Redraw(d);
  if (Notify) {
    // Sent after sel has changed, so the parent's handler reads the new tab from TCM_GETCURSEL.
    nm.code = TCN_SELCHANGE;
    SendMessageA(parent, WM_NOTIFY, nm.idFrom, reinterpret_cast<LPARAM>(&nm));
  }
  return !d->dead;
}

int HitTest(TTabCtl* d, POINT p, UINT* flags) {
  if (d->arrows) {
    RECT l, r;
    ArrowRects(d, l, r);
    // Tabs can have rectangles that run on under the arrows, so everything from the left arrow to
    // the window's edge is ruled out before the tabs are tried.
    if (p.X >= l.Left) {
      if (flags) *flags = TCHT_NOWHERE;
      return -1;
    }
  }
  for (size_t i = 0; i < d->rects.size(); ++i) {
    const RECT& r = d->rects[i];
    // Left and top belong to the tab, right and bottom do not, so a point on the border of two
    // neighbours hits just one.
    if (p.X >= r.Left && p.X < r.Right && p.Y >= r.Top && p.Y < r.Bottom) {
      if (flags) *flags = TCHT_ONITEMLABEL;
      return static_cast<int>(i);
    }
  }
  if (flags) *flags = TCHT_NOWHERE;
  return -1;
}

void PaintTab(TTabCtl* d, HDC dc, int i, const RECT& clip) {
  const DWORD style = Style(d->hwnd);
  RECT r = d->rects[static_cast<size_t>(i)];
  // Leaves out tabs scrolled away on the left and those that start under or beyond the arrows.
  if (r.Right <= r.Left || r.Left >= clip.Right) return;
  const bool selected = i == d->sel;
  const bool bottom = Bottom(d->hwnd);
  if (style & (TCS_BUTTONS | TCS_FLATBUTTONS)) {
    InflateRect(&r, -1, -1);
    FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
    // Flat buttons show an edge only while selected.
    if (selected || !(style & TCS_FLATBUTTONS)) DrawEdge(dc, &r, selected ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
  } else {
    if (selected) {
      // The selected tab grows over its neighbours, from 2 to 52 into 0 to 54, and by one pixel
      // towards the panel to cover the panel's edge line.
      r.Left -= 2;
      r.Right += 2;
      if (bottom) r.Bottom += 2, r.Top -= 1;
      else r.Top -= 2, r.Bottom += 1;
    }
    FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
    // The side facing the panel gets no edge, so the tab seems to open into it.
    DrawEdge(dc, &r, EDGE_RAISED, (bottom ? BF_BOTTOM : BF_TOP) | BF_LEFT | BF_RIGHT | BF_SOFT);
  }
  RECT face = r;
  InflateRect(&face, -2, -2);
  // The parent receives the area inside the edges and the tab's param as itemData. Text and focus
  // rectangle are then left to it as well.
  if (style & TCS_OWNERDRAWFIXED) {
    DRAWITEMSTRUCT dis{};
    dis.CtlType = ODT_TAB;
    dis.CtlID = static_cast<UINT>(GetDlgCtrlID(d->hwnd));
    dis.itemID = static_cast<UINT>(i);
    dis.itemAction = ODA_DRAWENTIRE;
    dis.itemState = selected ? ODS_SELECTED : 0;
    dis.hwndItem = d->hwnd;
    dis.hDC = dc;
    dis.rcItem = face;
    dis.itemData = static_cast<ULONG_PTR>(d->tabs[static_cast<size_t>(i)].param);
    SendMessageA(GetParent(d->hwnd), WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
    return;
  }
  const std::string& text = d->tabs[static_cast<size_t>(i)].text;
  HGDIOBJ old = SelectObject(dc, ActualFont(d->font));
  SetBkMode(dc, TRANSPARENT);
  const UINT fmt = DT_CENTER | DT_VCENTER | DT_SINGLELINE | (HideAccelerators(d->hwnd) ? DT_HIDEPREFIX : 0);
  if (IsWindowEnabled(d->hwnd)) {
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    DrawTextA(dc, text.data(), static_cast<int>(text.size()), &face, fmt);
  } else {
    DrawDisabledText(dc, text.data(), static_cast<int>(text.size()), &face, fmt);
  }
  SelectObject(dc, old);
  if (selected && GetFocus() == d->hwnd && !HideFocusRects(d->hwnd)) {
    RECT f = face;
    InflateRect(&f, -1, -1);
    DrawFocusRect(dc, &f);
  }
}

void Paint(TTabCtl* d, HDC dc) {
  // Scrolling by a click changes only first and asks for a repaint; the new positions are worked
  // out here.
  Layout(d);
  RECT c = Client(d->hwnd);
  FillRect(dc, &c, GetSysColorBrush(COLOR_BTNFACE));
  RECT panel = Panel(d);
  DrawEdge(dc, &panel, EDGE_RAISED, BF_RECT | BF_SOFT);
  RECT clip = c;
  RECT l{}, r{};
  if (d->arrows) {
    ArrowRects(d, l, r);
    clip.Right = l.Left;
  }
  // Saved so that the clipping, and the text settings PaintTab leaves behind, are gone again
  // before the arrows are drawn outside the clip area.
  const int saved = SaveDC(dc);
  IntersectClipRect(dc, clip.Left, clip.Top, clip.Right, clip.Bottom);
  for (int i = 0; i < static_cast<int>(d->tabs.size()); ++i)
    if (i != d->sel) PaintTab(d, dc, i, clip);
  // The selected tab comes last because its enlarged rectangle overlaps the ones beside it.
  if (d->sel >= 0 && d->sel < static_cast<int>(d->tabs.size())) PaintTab(d, dc, d->sel, clip);
  RestoreDC(dc, saved);
  if (d->arrows) {
    DrawFrameControl(dc, &l, DFC_SCROLL, DFCS_SCROLLLEFT | (d->first == 0 ? DFCS_INACTIVE : 0));
    DrawFrameControl(dc, &r, DFC_SCROLL,
                     DFCS_SCROLLRIGHT | (d->first + 1 >= static_cast<int>(d->tabs.size()) ? DFCS_INACTIVE : 0));
  }
}

// Turns a window rectangle into its display area, or back again when larger is set. With one row
// of 20 on top (a strip of 22), 0,0,200,100 becomes 4,26,196,96.
void AdjustRect(TTabCtl* d, BOOL larger, RECT* r) {
  Layout(d);
  const int strip = StripHeight(d);
  const bool bottom = Bottom(d->hwnd);
  const int sign = larger ? -1 : 1;
  r->Left += sign * kInset;
  r->Right -= sign * kInset;
  r->Top += sign * (kInset + (bottom ? 0 : strip));
  r->Bottom -= sign * (kInset + (bottom ? strip : 0));
}

LRESULT Handle(TTabCtl* d, UINT msg, WPARAM wParam, LPARAM lParam) {
  HWND hwnd = d->hwnd;
  // Taken before the message changes the list; after an insert or erase, tabs.size() has to be
  // read again.
  const int count = static_cast<int>(d->tabs.size());
  switch (msg) {
    case WM_PAINT:
    case WM_PRINTCLIENT: return PaintMessage(hwnd, msg, wParam, [d](HDC dc) { Paint(d, dc); });
    // Paint fills the whole client area, so erasing first would only add flicker.
    case WM_ERASEBKGND: return 1;
    case WM_SIZE:
    case WM_STYLECHANGED:
      Layout(d);
      Redraw(d);
      return 0;
    case WM_SETFONT:
      d->font = reinterpret_cast<HFONT>(wParam);
      Layout(d);
      if (lParam) Redraw(d);
      return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(d->font);
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_ENABLE: Redraw(d); return 0;
    // Without this a dialog would use the arrow keys to move between controls, and WM_KEYDOWN
    // would not see them.
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    case WM_LBUTTONDOWN: {
      const POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      if (d->arrows) {
        RECT l, r;
        ArrowRects(d, l, r);
        // A click on an arrow that cannot scroll further falls through to HitTest, which finds no
        // tab there.
        if (p.X >= l.Left && p.X < l.Right && p.Y >= l.Top && p.Y < l.Bottom && d->first > 0) {
          --d->first;
          Redraw(d);
          return 0;
        }
        if (p.X >= r.Left && p.X < r.Right && p.Y >= r.Top && p.Y < r.Bottom && d->first + 1 < count) {
          ++d->first;
          Redraw(d);
          return 0;
        }
      }
      const int hit = HitTest(d, p, nullptr);
      if (hit < 0) return 0;
      if (!(Style(hwnd) & TCS_FOCUSNEVER) && GetFocus() != hwnd) {
        // Changing the focus sends messages to other windows, whose handlers may destroy this
        // control; hence the check before selecting.
        SetFocus(hwnd);
        if (d->dead) return 0;
      }
      Select(d, hit, true);
      return 0;
    }
    case WM_KEYDOWN: {
      int next = -1;
      // The ends do not wrap round. With no selection (-1) the right key goes to tab 0, and the
      // left key gives -2 and does nothing.
      if (wParam == VK_LEFT) next = d->sel - 1;
      else if (wParam == VK_RIGHT) next = d->sel + 1;
      if (next >= 0 && next < count) Select(d, next, true);
      return 0;
    }
    case TCM_GETITEMCOUNT: return count;
    case TCM_INSERTITEMA: {
      const auto* item = reinterpret_cast<const TCITEMA*>(lParam);
      if (!item) return -1;
      // An index past the end appends the tab.
      const int at = std::clamp(static_cast<int>(wParam), 0, count);
      TTab t;
      if ((item->mask & TCIF_TEXT) && item->pszText) t.text = item->pszText;
      if (item->mask & TCIF_IMAGE) t.image = item->iImage;
      if (item->mask & TCIF_PARAM) t.param = item->lParam;
      d->tabs.insert(d->tabs.begin() + at, std::move(t));
      // Keeps the same tab selected: with sel 2, an insert at 1 moves it to 3.
      if (d->sel >= at) ++d->sel;
      // With nothing selected, tab 0 becomes the selection, and the parent is not notified.
      if (d->sel < 0) d->sel = 0;
      Layout(d);
      Redraw(d);
      return at;
    }
    case TCM_SETITEMA:
    case TCM_GETITEMA: {
      auto* item = reinterpret_cast<TCITEMA*>(lParam);
      const int i = static_cast<int>(wParam);
      if (!item || i < 0 || i >= count) return FALSE;
      TTab& t = d->tabs[static_cast<size_t>(i)];
      if (msg == TCM_SETITEMA) {
        if (item->mask & TCIF_TEXT) t.text = item->pszText ? item->pszText : "";
        if (item->mask & TCIF_IMAGE) t.image = item->iImage;
        if (item->mask & TCIF_PARAM) t.param = item->lParam;
        Layout(d);
        Redraw(d);
      } else {
        if ((item->mask & TCIF_TEXT) && item->pszText && item->cchTextMax > 0) {
          // One byte stays free for the terminating zero, so a buffer of 8 asks for at most 7.
          const size_t n = FitBytes(t.text, 0, static_cast<size_t>(item->cchTextMax - 1));
          std::copy_n(t.text.data(), n, item->pszText);
          item->pszText[n] = '\0';
        }
        if (item->mask & TCIF_IMAGE) item->iImage = t.image;
        if (item->mask & TCIF_PARAM) item->lParam = t.param;
      }
      return TRUE;
    }
    case TCM_DELETEITEM: {
      const int i = static_cast<int>(wParam);
      if (i < 0 || i >= count) return FALSE;
      d->tabs.erase(d->tabs.begin() + i);
      // Deleting the selected tab leaves no selection. Deleting an earlier one shifts it: sel 3
      // becomes 2.
      if (d->sel == i) d->sel = -1;
      else if (d->sel > i) --d->sel;
      if (d->first >= static_cast<int>(d->tabs.size())) d->first = std::max(0, static_cast<int>(d->tabs.size()) - 1);
      Layout(d);
      Redraw(d);
      return TRUE;
    }
    case TCM_DELETEALLITEMS:
      d->tabs.clear();
      d->sel = d->focus = -1;
      d->first = 0;
      Layout(d);
      Redraw(d);
      return TRUE;
    case TCM_GETITEMRECT: {
      auto* r = reinterpret_cast<RECT*>(lParam);
      const int i = static_cast<int>(wParam);
      // A tab scrolled off to the left yields an all-zero rectangle, and still TRUE.
      Layout(d);
      if (!r || i < 0 || i >= count) return FALSE;
      *r = d->rects[static_cast<size_t>(i)];
      return TRUE;
    }
    case TCM_GETCURSEL: return d->sel;
    case TCM_SETCURSEL: {
      const int i = static_cast<int>(wParam);
      // -1 is accepted and clears the selection. Other indexes outside the list change nothing.
      if (i < -1 || i >= count) return -1;
      const int old = d->sel;
      d->sel = d->focus = i;
      EnsureVisible(d, i);
      Redraw(d);
      return old;
    }
    case TCM_GETCURFOCUS: return d->focus;
    case TCM_SETCURFOCUS:
      // Unlike TCM_SETCURSEL this asks and tells the parent, who may refuse.
      if (static_cast<int>(wParam) >= 0 && static_cast<int>(wParam) < count) Select(d, static_cast<int>(wParam), true);
      return 0;
    case TCM_HITTEST: {
      auto* info = reinterpret_cast<TCHITTESTINFO*>(lParam);
      if (!info) return -1;
      Layout(d);
      return HitTest(d, info->pt, &info->flags);
    }
    case TCM_ADJUSTRECT:
      if (lParam) AdjustRect(d, static_cast<BOOL>(wParam), reinterpret_cast<RECT*>(lParam));
      return 0;
    case TCM_SETITEMSIZE: {
      // Width in the low word, height in the high word, as in lParam. A zero height brings back
      // the height taken from the font.
      const LRESULT old = MAKELONG(d->itemSize.cx, d->itemSize.cy);
      d->itemSize = SIZE{LOWORD(lParam), HIWORD(lParam)};
      Layout(d);
      Redraw(d);
      return old;
    }
    case TCM_SETPADDING:
      d->padding = SIZE{LOWORD(lParam), HIWORD(lParam)};
      Layout(d);
      Redraw(d);
      return 0;
    case TCM_SETMINTABWIDTH: {
      const int old = d->minWidth;
      d->minWidth = static_cast<int>(lParam);
      Layout(d);
      Redraw(d);
      return old;
    }
    // The number of rows depends on the window's width, so it is worked out afresh.
    case TCM_GETROWCOUNT: Layout(d); return d->rows;
    case TCM_SETIMAGELIST: {
      HANDLE old = d->images;
      // The previous handle goes back to the caller and is not destroyed here.
      d->images = reinterpret_cast<HANDLE>(lParam);
      return reinterpret_cast<LRESULT>(old);
    }
    case TCM_GETIMAGELIST: return reinterpret_cast<LRESULT>(d->images);
    default: return DefWindowProcA(hwnd, msg, wParam, lParam);
  }
}

}  // namespace

LRESULT TabControlWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return RunProc<TTabCtl>(hwnd, msg, wParam, lParam, &Handle);
}

}  // namespace winctrls
