// The "ListBox" class: single, multiple and extended selection, sorting, owner-drawn
// items of fixed or variable height, virtual (LBS_NODATA) lists; also the list of a combo
// box, whose drawing messages go to the combo box's parent.
#include "platform/winctrls/ctlcommon.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace winctrls {

namespace {

// WM_TIMER compares its id with this one and leaves other timers to DefWindowProcA.
constexpr UINT_PTR kScrollTimer = 1;
constexpr UINT kScrollInterval = 50;
// Letters typed within this gap add to one search text; after a longer pause the next letter
// starts afresh.
constexpr DWORD kTypeAheadMs = 1000;

// Which fields count depends on the style: text is filled only when HasStrings holds, sel is read
// only with multiple selection, and height only in a variable-height list.
struct TItem {
  std::string text;
  ULONG_PTR data = 0;
  bool sel = false;
  int height = 0;
};

// State of one list window. cur, caret, anchor and top are indexes into items, so code that adds
// or removes items must shift or clamp them as well. The dead flag is tested after calls that may
// run the owner's code, since a handler can destroy the list in the middle of an operation.
struct TListBox : TCtlState {
  std::vector<TItem> items;
  HFONT font = nullptr;
  // Height of every item unless the list is variable, and the height proposed to the owner in
  // WM_MEASUREITEM.
  int itemHeight = 16;
  // Index of the first visible item, kept between 0 and MaxTop.
  int top = 0;
  int cur = -1;     // the selection of a single-selection list
  int caret = 0;    // the item with the focus rectangle
  int anchor = -1;  // where a range selection starts
  bool focused = false;
  bool tracking = false;
  bool trackHit = false;  // the press that started tracking hit an item
  bool noRedraw = false;
  int horzExtent = 0;
  // Pixels scrolled to the right, kept between 0 and horzExtent less the client width.
  int xOffset = 0;
  // Stops in quarters of the average character width; DrawOwnItem turns them into pixels.
  std::vector<int> tabStops;
  std::string search;
  DWORD searchTime = 0;
  // First byte of a double-byte character whose second byte has not arrived yet, or -1.
  int pendingLead = -1;
  // Wheel movement that has not yet added up to a whole notch.
  int wheelRest = 0;
  // Set while the list resizes itself, because the WM_SIZE that follows would enter
  // AdjustIntegralHeight again.
  bool adjusting = false;
  DWORD bars = 0;  // WS_VSCROLL/WS_HSCROLL as created: the style loses a bar while it is hidden
  // set when the list belongs to a combo box
  HWND combo = nullptr;
  // Receiver of the draw, measure, compare and delete messages; when null, the list's own parent
  // gets them.
  HWND drawTarget = nullptr;
  UINT ctlId = 0;
};

DWORD Style(TListBox* d) { return static_cast<DWORD>(GetWindowLongPtrA(d->hwnd, GWL_STYLE)); }
bool MultiSel(TListBox* d) { return (Style(d) & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0; }
bool Extended(TListBox* d) { return (Style(d) & LBS_EXTENDEDSEL) != 0; }
bool OwnerDrawn(TListBox* d) { return (Style(d) & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) != 0; }
bool Variable(TListBox* d) { return (Style(d) & LBS_OWNERDRAWVARIABLE) != 0; }
// LBS_NODATA counts only together with fixed owner drawing and without strings or sorting; in any
// other mix the list keeps its items as usual.
bool NoData(TListBox* d) {
  DWORD s = Style(d);
  return (s & LBS_NODATA) && (s & LBS_OWNERDRAWFIXED) && !(s & (LBS_HASSTRINGS | LBS_SORT));
}
// A list that is not owner-drawn holds strings whether or not LBS_HASSTRINGS is set.
bool HasStrings(TListBox* d) { return !NoData(d) && (!OwnerDrawn(d) || (Style(d) & LBS_HASSTRINGS)); }
int Count(TListBox* d) { return static_cast<int>(d->items.size()); }
bool Valid(TListBox* d, int i) { return i >= 0 && i < Count(d); }
HWND DrawTarget(TListBox* d) { return d->drawTarget ? d->drawTarget : GetParent(d->hwnd); }
HWND ColorTarget(TListBox* d) { return d->combo ? d->combo : GetParent(d->hwnd); }
UINT CtlType(TListBox* d) { return d->combo ? ODT_COMBOBOX : ODT_LISTBOX; }
UINT CtlId(TListBox* d) { return d->combo ? d->ctlId : static_cast<UINT>(GetDlgCtrlID(d->hwnd)); }
bool Notifies(TListBox* d) { return !d->combo && (Style(d) & LBS_NOTIFY); }
// The window an owner-draw structure names: a combo box's list speaks for the combo box,
// whose owner finds no control for the list's own window.
HWND ItemWindow(TListBox* d) { return d->combo ? d->combo : d->hwnd; }

// Never less than 1, so callers can divide by the result and loops that add up heights always
// advance. An index without an item gets the common height.
int ItemHeight(TListBox* d, int i) {
  if (Variable(d) && Valid(d, i)) return std::max(1, d->items[static_cast<size_t>(i)].height);
  return std::max(1, d->itemHeight);
}

RECT Client(TListBox* d) {
  RECT rc;
  GetClientRect(d->hwnd, &rc);
  return rc;
}

// Top of item i relative to the client area (negative above the first visible item).
int ItemTop(TListBox* d, int i) {
  // With items 16 high and top at 3, item 5 starts at 32 and item 1 at -32.
  if (!Variable(d)) return (i - d->top) * std::max(1, d->itemHeight);
  int y = 0;
  if (i >= d->top)
    for (int k = d->top; k < i; ++k) y += ItemHeight(d, k);
  else
    for (int k = i; k < d->top; ++k) y -= ItemHeight(d, k);
  return y;
}

RECT ItemRect(TListBox* d, int i) {
  RECT rc = Client(d);
  int y = ItemTop(d, i);
  // An item is as wide as the larger of client and extent, moved left by the scroll offset: extent
  // 300, client 200 and offset 50 give -50 to 250.
  int w = std::max(rc.Width(), d->horzExtent);
  return RECT(-d->xOffset, y, w - d->xOffset, y + ItemHeight(d, i));
}

// Items that show in full from `top` (at least one).
int FullyVisible(TListBox* d, int top) {
  int h = Client(d).Height();
  // A partly shown item does not count: a client 100 high with items of 16 gives 6. With equal
  // heights neither top nor the number of items matters, so the result may exceed the count.
  if (!Variable(d)) return std::max(1, h / std::max(1, d->itemHeight));
  int n = 0, y = 0;
  for (int i = top; i < Count(d); ++i) {
    y += ItemHeight(d, i);
    if (y > h) break;
    ++n;
  }
  return std::max(1, n);
}

// The largest top that still fills the view down to the last item: 20 items with 6 visible give
// 14. With variable heights it walks back from the end for as long as whole items fit.
int MaxTop(TListBox* d) {
  int count = Count(d);
  if (!count) return 0;
  if (!Variable(d)) return std::max(0, count - FullyVisible(d, 0));
  int h = Client(d).Height(), y = 0, i = count;
  while (i > 0 && y + ItemHeight(d, i - 1) <= h) {
    y += ItemHeight(d, i - 1);
    --i;
  }
  // If even the last item is taller than the client, the loop takes no step and i is still count;
  // the last item then becomes the top.
  return std::min(i, count - 1);
}

// The item at client point pt, clamped to the items; outside is set when pt is not over one.
int ItemAt(TListBox* d, POINT pt, bool* outside) {
  RECT rc = Client(d);
  int count = Count(d);
  bool out = !PtInRect(&rc, pt);
  int idx;
  if (!count) {
    idx = 0;
    out = true;
  } else if (pt.Y < 0) {
    // Above the client the answer is the item just before the first visible one, or item 0 when
    // nothing is scrolled off.
    idx = std::max(0, d->top - 1);
  } else {
    idx = d->top;
    int y = 0;
    while (idx < count) {
      int h = ItemHeight(d, idx);
      if (pt.Y < y + h) break;
      y += h;
      ++idx;
    }
    // The blank space below the last item counts as outside although it lies in the client, so a
    // click there selects nothing, while the index still names the last item.
    if (idx >= count) {
      idx = count - 1;
      out = true;
    }
  }
  if (outside) *outside = out;
  return idx;
}

// Both bars shown where the items would fit once both went: each takes the room that
// makes the other needed, and deciding each on the client left keeps them both.
bool BarsHoldEachOther(TListBox* d) {
  const LONG_PTR st = GetWindowLongA(d->hwnd, GWL_STYLE);
  // The question arises only while both bars are shown at once.
  if ((st & (WS_VSCROLL | WS_HSCROLL)) != (WS_VSCROLL | WS_HSCROLL)) return false;
  RECT rc = Client(d);
  // The client as it would be without bars. With bars of 17, a client of 183 by 83 becomes 200 by
  // 100: an extent of 190 and six items of 16 (96) fit there, though neither fits beside the bars.
  const int w = rc.Width() + GetSystemMetrics(SM_CXVSCROLL), h = rc.Height() + GetSystemMetrics(SM_CYHSCROLL);
  if (d->horzExtent > w) return false;
  int y = 0;
  // The sum stops as soon as it passes the height, so a long list is not walked to its end.
  for (int i = 0; i < Count(d) && y <= h; ++i) y += ItemHeight(d, i);
  return y <= h;
}

// Brings both bars in line with the items, top and xOffset. Call it after any of these or the
// client size has changed, and after top has been clamped, since the position comes straight from
// it.
void UpdateScrollBars(TListBox* d) {
  if (BarsHoldEachOther(d)) ShowScrollBar(d->hwnd, SB_BOTH, FALSE);
  // Adding the bars from creation lets a bar that is hidden now come back when the items no longer
  // fit.
  DWORD st = Style(d) | d->bars;
  if (st & WS_VSCROLL) {
    // The range runs to count - 1 and the page is the number of visible items. Windows hides a bar
    // whose page covers the range: 5 items with 6 visible give a maximum of 4 and a page of 6.
    SCROLLINFO si{sizeof(SCROLLINFO),
                  SIF_RANGE | SIF_PAGE | SIF_POS,
                  0,
                  std::max(0, Count(d) - 1),
                  static_cast<UINT>(FullyVisible(d, d->top)),
                  d->top,
                  0};
    // With this style a bar that is not needed is greyed instead of hidden.
    if (st & LBS_DISABLENOSCROLL) si.fMask |= SIF_DISABLENOSCROLL;
    SetScrollInfo(d->hwnd, SB_VERT, &si, TRUE);
  }
  // Changing the vertical bar can resize the client and so send messages back into the list, hence
  // the test of dead before going on.
  if ((st & WS_HSCROLL) && !d->dead) {
    // Read only now, because the vertical bar set above may have changed the client width.
    int w = Client(d).Width();
    SCROLLINFO si{sizeof(SCROLLINFO),
                  SIF_RANGE | SIF_PAGE | SIF_POS,
                  0,
                  std::max(0, d->horzExtent - 1),
                  static_cast<UINT>(std::max(1, w)),
                  d->xOffset,
                  0};
    if (st & LBS_DISABLENOSCROLL) si.fMask |= SIF_DISABLENOSCROLL;
    SetScrollInfo(d->hwnd, SB_HORZ, &si, TRUE);
  }
}

// Nothing is lost while redrawing is off: WM_SETREDRAW invalidates the whole client when it is
// turned on again.
void Redraw(TListBox* d) {
  if (!d->noRedraw) InvalidateRect(d->hwnd, nullptr, TRUE);
}

// Vertical scrolling goes through here, so callers may pass a top that is out of range, such as -1
// or the item count, and have it clamped.
void SetTop(TListBox* d, int top) {
  top = std::clamp(top, 0, MaxTop(d));
  if (top == d->top) return;
  d->top = top;
  UpdateScrollBars(d);
  Redraw(d);
}

// Scrolls no further than needed: an item above the view becomes the first one, an item below it
// the last whole one, and a visible item moves nothing.
void EnsureVisible(TListBox* d, int i) {
  if (!Valid(d, i)) return;
  if (i < d->top) {
    SetTop(d, i);
  } else {
    // FullyVisible gives at least 1, so an item taller than the client counts as visible once it
    // is at the top.
    int vis = FullyVisible(d, d->top);
    if (i >= d->top + vis) {
      // the smallest top that shows i in full
      int t = i;
      // Walks back from i while whole items fit above it. With a client of 100, items of 16 and i
      // at 10, the sum grows from 16 to 96 and t ends at 5, so items 5 to 10 show.
      int h = Client(d).Height(), y = ItemHeight(d, i);
      while (t > 0 && y + ItemHeight(d, t - 1) <= h) {
        y += ItemHeight(d, t - 1);
        --t;
      }
      SetTop(d, t);
    }
  }
}

// The two kinds of list keep their selection apart: flags on the items with multiple selection,
// the single index cur otherwise.
bool IsSelected(TListBox* d, int i) {
  if (!Valid(d, i)) return false;
  return MultiSel(d) ? d->items[static_cast<size_t>(i)].sel : i == d->cur;
}

// ---------------------------------------------------------------------------------
// Drawing

UINT StateOf(TListBox* d, int i) {
  // Built from the current fields, so a caller must store a new selection or focus before asking
  // for the state to draw.
  UINT st = 0;
  if (IsSelected(d, i)) st |= ODS_SELECTED;
  if (d->focused && i == d->caret) st |= ODS_FOCUS;
  if (!IsWindowEnabled(d->hwnd)) st |= ODS_DISABLED;
  return st;
}

// An index of -1 stands for an empty list: itemID then has all bits set and itemData is 0.
void SendDrawItem(TListBox* d, HDC dc, int i, UINT action, UINT state, RECT rc) {
  DRAWITEMSTRUCT dis{};
  dis.CtlType = CtlType(d);
  dis.CtlID = CtlId(d);
  dis.itemID = static_cast<UINT>(i);
  dis.itemAction = action;
  dis.itemState = state;
  dis.hwndItem = ItemWindow(d);
  dis.hDC = dc;
  dis.rcItem = rc;
  dis.itemData = Valid(d, i) ? d->items[static_cast<size_t>(i)].data : 0;
  SendMessageA(DrawTarget(d), WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
}

void DrawOwnItem(TListBox* d, HDC dc, int i, UINT state, RECT rc, HBRUSH back, COLORREF text) {
  bool sel = (state & ODS_SELECTED) != 0;
  FillRect(dc, &rc, sel ? GetSysColorBrush(COLOR_HIGHLIGHT) : back);
  // The grey of a disabled list wins over the highlight colour of a selected item.
  SetTextColor(dc, (state & ODS_DISABLED) ? GetSysColor(COLOR_GRAYTEXT)
                   : sel                  ? GetSysColor(COLOR_HIGHLIGHTTEXT)
                                          : text);
  const std::string& s = d->items[static_cast<size_t>(i)].text;
  TEXTMETRICA tm{};
  GetTextMetricsA(dc, &tm);
  int y = rc.Top + (rc.Height() - tm.tmHeight) / 2;
  if (Style(d) & LBS_USETABSTOPS) {
    std::vector<int> stops;
    int unit = std::max<int>(1, tm.tmAveCharWidth);
    // A stop of 32 with an average width of 8 gives 64 pixels. The same 32 is used when no stops
    // are set.
    for (int t : d->tabStops) stops.push_back(t * unit / 4);
    if (stops.empty()) stops.push_back(32 * unit / 4);
    // The tab origin is the left edge of the text, so the columns move with it when the list
    // scrolls sideways.
    TabbedTextOutA(dc, rc.Left + 2, y, s.c_str(), static_cast<int>(s.size()), static_cast<int>(stops.size()),
                   stops.data(), rc.Left + 2);
  } else {
    ExtTextOutA(dc, rc.Left + 2, y, ETO_CLIPPED, &rc, s.c_str(), static_cast<UINT>(s.size()), nullptr);
  }
  if ((state & ODS_FOCUS) && !HideFocusRects(d->hwnd)) DrawFocusRect(dc, &rc);
}

void Paint(TListBox* d, HDC dc) {
  RECT rc = Client(d);
  int saved = SaveDC(dc);
  SelectObject(dc, ActualFont(d->font));
  // The brush has to be fetched before the text colour is read, so that a colour set on dc in
  // answer to WM_CTLCOLORLISTBOX is the one used for the items.
  HBRUSH back = GetControlBrush(d->hwnd, dc, WM_CTLCOLORLISTBOX, ColorTarget(d));
  COLORREF text = GetTextColor(dc);
  FillRect(dc, &rc, back);
  SetBkMode(dc, TRANSPARENT);
  bool owner = OwnerDrawn(d);
  HWND self = d->hwnd;
  // An empty list still shows that it has the focus, in the place where item 0 would be.
  if (!Count(d)) {
    if (owner && d->focused) SendDrawItem(d, dc, -1, ODA_FOCUS, ODS_FOCUS, ItemRect(d, 0));
    else if (d->focused && !HideFocusRects(self)) {
      RECT f = ItemRect(d, 0);
      DrawFocusRect(dc, &f);
    }
  }
  // Count and dead are tested again in each round, because the owner's WM_DRAWITEM handler may
  // change the items or destroy the list.
  for (int i = d->top; i < Count(d) && !d->dead; ++i) {
    RECT ir = ItemRect(d, i);
    if (ir.Top >= rc.Bottom) break;
    if (owner) {
      // Each owner-drawn item gets its own saved state, so fonts, colours or clipping left behind
      // by the owner do not reach the next item.
      int inner = SaveDC(dc);
      SendDrawItem(d, dc, i, ODA_DRAWENTIRE, StateOf(d, i), ir);
      RestoreDC(dc, inner);
    } else {
      DrawOwnItem(d, dc, i, StateOf(d, i), ir, back, text);
    }
  }
  RestoreDC(dc, saved);
}

// Owner-drawn items hear about selection and focus changes at once, as the owner expects;
// the others are repainted.
void DrawNow(TListBox* d, int i, UINT action, UINT state) {
  // While redrawing is off the owner hears nothing either; the state has already changed and shows
  // in the next full paint.
  if (d->noRedraw || !CanDrawNow(d->hwnd)) return;
  if (!OwnerDrawn(d)) {
    // An index of -1 means the focus mark of an empty list, which lies where item 0 would be.
    if (Valid(d, i) || i == -1) {
      RECT r = ItemRect(d, std::max(i, 0));
      InvalidateRect(d->hwnd, &r, TRUE);
    }
    return;
  }
  if (i != -1 && !Valid(d, i)) return;
  RECT ir = ItemRect(d, std::max(i, 0));
  RECT rc = Client(d);
  // Items scrolled out of view are skipped; Paint draws them with their current state once they
  // come into view.
  if (ir.Bottom <= rc.Top || ir.Top >= rc.Bottom) return;
  HDC dc = GetDC(d->hwnd);
  SelectObject(dc, ActualFont(d->font));
  GetControlBrush(d->hwnd, dc, WM_CTLCOLORLISTBOX, ColorTarget(d));
  IntersectClipRect(dc, rc.Left, rc.Top, rc.Right, rc.Bottom);
  SendDrawItem(d, dc, i, action, state, ir);
  ReleaseDC(d->hwnd, dc);
}

void SetCaret(TListBox* d, int i) {
  if (i == d->caret) return;
  int old = d->caret;
  // caret still names the old item here, so StateOf would report the focus; the bit is taken out
  // by hand to have the mark removed.
  if (d->focused && Valid(d, old)) DrawNow(d, old, ODA_FOCUS, StateOf(d, old) & ~ODS_FOCUS);
  if (d->dead) return;
  // Stored before the second draw, so that StateOf reports the focus on the new item.
  d->caret = i;
  if (d->focused && Valid(d, i)) DrawNow(d, i, ODA_FOCUS, StateOf(d, i));
}

// Makes i the single selection, or clears it with -1. It sends no LBN_SELCHANGE: that is left to
// the code that handles user input, so a program setting the selection is not notified.
void SetCur(TListBox* d, int i) {
  if (i == d->cur) return;
  int old = d->cur;
  // Changed before both draws, so StateOf sees the old item as unselected and the new one as
  // selected.
  d->cur = i;
  if (Valid(d, old)) DrawNow(d, old, ODA_SELECT, StateOf(d, old));
  if (!d->dead && Valid(d, i)) DrawNow(d, i, ODA_SELECT, StateOf(d, i));
}

void SetSel(TListBox* d, int i, bool sel) {
  if (!Valid(d, i)) return;
  TItem& it = d->items[static_cast<size_t>(i)];
  // An unchanged flag causes no drawing, which keeps range selection from redrawing items that
  // stay as they are.
  if (it.sel == sel) return;
  it.sel = sel;
  DrawNow(d, i, ODA_SELECT, StateOf(d, i));
}

// Selects exactly the items from a to b (extended selection); true when anything changed.
bool SelectRange(TListBox* d, int a, int b, bool keepOthers) {
  // The anchor may lie below the other end: 5 and 2 give the range 2 to 5.
  if (a > b) std::swap(a, b);
  bool changed = false;
  for (int i = 0; i < Count(d) && !d->dead; ++i) {
    bool want = i >= a && i <= b;
    // With keepOthers the range is only added, and items outside it keep their flags.
    if (!want && keepOthers) continue;
    if (d->items[static_cast<size_t>(i)].sel != want) {
      SetSel(d, i, want);
      changed = true;
    }
  }
  return changed;
}

// ---------------------------------------------------------------------------------
// Items

LRESULT MeasureItem(TListBox* d, int i, ULONG_PTR data) {
  MEASUREITEMSTRUCT mis{};
  mis.CtlType = CtlType(d);
  mis.CtlID = CtlId(d);
  mis.itemID = static_cast<UINT>(i);
  mis.itemWidth = static_cast<UINT>(Client(d).Width());
  // Filled in beforehand, so an owner that leaves the field alone gets the current common height.
  mis.itemHeight = static_cast<UINT>(d->itemHeight);
  mis.itemData = data;
  SendMessageA(DrawTarget(d), WM_MEASUREITEM, mis.CtlID, reinterpret_cast<LPARAM>(&mis));
  return static_cast<LRESULT>(mis.itemHeight);
}

// Below zero puts a before b, zero makes them equal, above zero puts a after b. Without strings
// only the owner can tell, and is asked with WM_COMPAREITEM; an index of -1 marks an item not yet
// in the list.
int CompareItems(TListBox* d, const TItem& a, int ia, const TItem& b, int ib) {
  if (HasStrings(d)) return CompareNoCase(a.text, b.text);
  COMPAREITEMSTRUCT cis{};
  cis.CtlType = CtlType(d);
  cis.CtlID = CtlId(d);
  cis.hwndItem = ItemWindow(d);
  cis.itemID1 = static_cast<UINT>(ia);
  cis.itemData1 = a.data;
  cis.itemID2 = static_cast<UINT>(ib);
  cis.itemData2 = b.data;
  // The same value that LB_GETLOCALE returns.
  cis.dwLocaleId = 0x0804;
  return static_cast<int>(SendMessageA(DrawTarget(d), WM_COMPAREITEM, cis.CtlID, reinterpret_cast<LPARAM>(&cis)));
}

// To be called after the items, their heights or the client size change. top is clamped first,
// because the scroll bars take their position and page from it.
void ItemsChanged(TListBox* d) {
  d->top = std::clamp(d->top, 0, MaxTop(d));
  UpdateScrollBars(d);
  Redraw(d);
}

// Returns the index of the new item or LB_ERR. The string or the data value comes in lParam,
// depending on HasStrings.
LRESULT InsertItem(TListBox* d, int index, LPARAM lParam, bool sorted) {
  if (NoData(d)) return LB_ERR;
  TItem item;
  if (HasStrings(d)) item.text = lParam ? reinterpret_cast<LPCSTR>(lParam) : "";
  else item.data = static_cast<ULONG_PTR>(lParam);
  int count = Count(d);
  if (sorted) {
    // after the items that compare equal
    int lo = 0, hi = count;
    while (lo < hi) {
      int mid = (lo + hi) / 2;
      int cmp = CompareItems(d, d->items[static_cast<size_t>(mid)], mid, item, -1);
      // The owner may have changed the list while comparing; the bounds found so far would no
      // longer hold, so the insertion is given up.
      if (d->dead || Count(d) != count) return LB_ERR;
      if (cmp > 0) hi = mid;
      else lo = mid + 1;
    }
    index = lo;
  } else if (index < 0 || index > count) {
    // A negative index appends and one beyond the count fails; an index equal to the count appends
    // without entering this branch.
    if (index != -1 && index > count) return LB_ERR;
    index = count;
  }
  item.height = d->itemHeight;
  d->items.insert(d->items.begin() + index, item);
  // Indexes at or after the insertion point move along with their items: inserting at 1 turns 3
  // into 4. A value of -1 stays, as index is never negative here.
  if (d->cur >= index) ++d->cur;
  // The first item of an empty list leaves the caret at 0, on that item.
  if (d->caret >= index && Count(d) > 1) ++d->caret;
  if (d->anchor >= index) ++d->anchor;
  if (Variable(d)) {
    // The item is already in the list when the owner is asked for its height, so its index is
    // tested again afterwards in case the owner removed items.
    LRESULT h = MeasureItem(d, index, item.data);
    if (d->dead) return index;
    if (Valid(d, index)) d->items[static_cast<size_t>(index)].height = static_cast<int>(h);
  }
  ItemsChanged(d);
  return index;
}

void SendDeleteItem(TListBox* d, int i) {
  const TItem& it = d->items[static_cast<size_t>(i)];
  // An item that is not owner-drawn is reported only if it carries data, which the owner may want
  // to release.
  if (!OwnerDrawn(d) && !it.data) return;
  DELETEITEMSTRUCT dis{};
  dis.CtlType = CtlType(d);
  dis.CtlID = CtlId(d);
  dis.itemID = static_cast<UINT>(i);
  dis.hwndItem = ItemWindow(d);
  dis.itemData = it.data;
  SendMessageA(DrawTarget(d), WM_DELETEITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
}

LRESULT DeleteItem(TListBox* d, int i) {
  if (!Valid(d, i)) return LB_ERR;
  // The owner is told while the item still exists. Its handler may change the list, so the index
  // is tested again before the erase.
  if (!NoData(d)) SendDeleteItem(d, i);
  if (d->dead || !Valid(d, i)) return LB_ERR;
  d->items.erase(d->items.begin() + i);
  // Deleting the selected item leaves nothing selected, and the selection does not pass to a
  // neighbour.
  if (d->cur == i) d->cur = -1;
  else if (d->cur > i) --d->cur;
  // A caret on the deleted item stays at its index and so lands on the next item. If the last of 5
  // items goes, a caret of 4 becomes 3; an emptied list has caret 0.
  if (d->caret > i || d->caret >= Count(d)) d->caret = std::max(0, d->caret - 1);
  if (d->anchor == i) d->anchor = -1;
  else if (d->anchor > i) --d->anchor;
  ItemsChanged(d);
  // Success returns the number of items left.
  return Count(d);
}

void ResetContent(TListBox* d) {
  if (!NoData(d))
    for (int i = 0; i < Count(d) && !d->dead; ++i) SendDeleteItem(d, i);
  // If the list was destroyed during the messages, the rest must not touch its window.
  if (d->dead) return;
  d->items.clear();
  d->cur = -1;
  d->caret = 0;
  d->anchor = -1;
  d->top = 0;
  d->xOffset = 0;
  ItemsChanged(d);
}

// Prefix (or whole-text) search without case from after start, wrapping round.
int Find(TListBox* d, int start, LPARAM lParam, bool exact) {
  int count = Count(d);
  if (!count) return LB_ERR;
  // Any start outside the list means the search begins at item 0.
  if (start < 0 || start >= count) start = -1;
  bool strings = HasStrings(d);
  std::string key = strings && lParam ? reinterpret_cast<LPCSTR>(lParam) : "";
  for (int k = 1; k <= count; ++k) {
    // The start item itself is tested last: with 5 items and start 3 the order is 4, 0, 1, 2, 3.
    int i = (start + k) % count;
    const TItem& it = d->items[static_cast<size_t>(i)];
    // Without strings the search compares lParam with the data value, and exact makes no
    // difference.
    bool hit = strings ? (exact ? EqualNoCase(it.text, key) : StartsWithNoCase(it.text, key))
                       : it.data == static_cast<ULONG_PTR>(lParam);
    if (hit) return i;
  }
  return LB_ERR;
}

// ---------------------------------------------------------------------------------
// What the user does

bool Notify(TListBox* d, int code) {
  // Where no code is sent, the result only tells whether the list still exists.
  if (!Notifies(d)) return !d->dead;
  return NotifyParent(d, code);
}

// Moves the focus to item i the way a key does; true when the selection changed.
bool KeySelect(TListBox* d, int i, bool shift, bool ctrl) {
  if (!Valid(d, i)) return false;
  DWORD st = Style(d);
  bool changed = false;
  // In a single-selection list the selection follows the caret, whatever modifier is held. changed
  // has to be worked out before SetCur overwrites cur.
  if (!MultiSel(d)) {
    SetCaret(d, i);
    changed = i != d->cur;
    SetCur(d, i);
  } else if (st & LBS_EXTENDEDSEL) {
    SetCaret(d, i);
    // Shift selects from the anchor to i, and Ctrl with it keeps the other items. Ctrl alone moves
    // only the caret; with neither, i becomes the new anchor and the only selected item.
    if (shift) {
      if (!Valid(d, d->anchor)) d->anchor = i;
      changed = SelectRange(d, d->anchor, i, ctrl);
    } else if (!ctrl) {
      d->anchor = i;
      changed = SelectRange(d, i, i, false);
    }
  } else {
    // In a plain multiple-selection list the keys only move the caret; Space does the selecting.
    SetCaret(d, i);
  }
  if (!d->dead) EnsureVisible(d, i);
  return changed;
}

void OnKeyDown(TListBox* d, WPARAM vk) {
  HWND hwnd = d->hwnd;
  if (Style(d) & LBS_WANTKEYBOARDINPUT) {
    LRESULT r = SendMessageA(GetParent(hwnd), WM_VKEYTOITEM, MAKEWPARAM(static_cast<int>(vk), d->caret),
                             reinterpret_cast<LPARAM>(hwnd));
    // The parent answers -2 when it has dealt with the key itself. A valid index selects that
    // item, and any other answer lets the key act as usual.
    if (d->dead || r == -2) return;
    if (r >= 0 && Valid(d, static_cast<int>(r))) {
      if (KeySelect(d, static_cast<int>(r), false, false)) Notify(d, LBN_SELCHANGE);
      return;
    }
  }
  int count = Count(d);
  if (!count) return;
  bool shift = KeyDown(VK_SHIFT), ctrl = KeyDown(VK_CONTROL);
  int caret = std::clamp(d->caret, 0, count - 1);
  // One item less than the view holds, so the old edge item stays in sight: with 6 visible, a page
  // is 5.
  int page = std::max(1, FullyVisible(d, d->top) - 1);
  int target;
  switch (vk) {
    case VK_UP:
    case VK_LEFT: target = caret - 1; break;
    case VK_DOWN:
    case VK_RIGHT: target = caret + 1; break;
    case VK_PRIOR: target = caret - page; break;
    case VK_NEXT: target = caret + page; break;
    case VK_HOME: target = 0; break;
    case VK_END: target = count - 1; break;
    case VK_SPACE:
      // Space toggles the caret item; an extended list needs Ctrl for that, and a single-selection
      // list ignores it.
      if (MultiSel(d) && (!Extended(d) || ctrl)) {
        SetSel(d, caret, !d->items[static_cast<size_t>(caret)].sel);
        d->anchor = caret;
        Notify(d, LBN_SELCHANGE);
      }
      return;
    default: return;
  }
  // Moving past either end stops at the first or last item, so a page key near the end still
  // reaches it.
  target = std::clamp(target, 0, count - 1);
  // a single-selection list with nothing selected selects the caret item first
  if (!MultiSel(d) && d->cur < 0 && (vk == VK_UP || vk == VK_DOWN || vk == VK_LEFT || vk == VK_RIGHT)) target = caret;
  if (KeySelect(d, target, shift, ctrl)) Notify(d, LBN_SELCHANGE);
}

void OnChar(TListBox* d, WPARAM ch) {
  HWND hwnd = d->hwnd;
  if (!HasStrings(d)) {
    if (NoData(d) || OwnerDrawn(d)) {
      // A list without strings has nothing to search, so the parent is asked which item the
      // character stands for; a negative answer selects nothing.
      LRESULT r = SendMessageA(GetParent(hwnd), WM_CHARTOITEM, MAKEWPARAM(static_cast<int>(ch & 0xFF), d->caret),
                               reinterpret_cast<LPARAM>(hwnd));
      if (!d->dead && r >= 0 && Valid(d, static_cast<int>(r)) && KeySelect(d, static_cast<int>(r), false, false))
        Notify(d, LBN_SELCHANGE);
    }
    return;
  }
  unsigned char c = static_cast<unsigned char>(ch);
  std::string typed;
  // A double-byte character may come whole in one message, where 0x8140 gives the bytes 0x81 and
  // 0x40, or as two messages, where the first byte waits in pendingLead.
  if (ch > 0xFF) {
    typed = {static_cast<char>((ch >> 8) & 0xFF), static_cast<char>(ch & 0xFF)};
  } else if (d->pendingLead >= 0) {
    typed = {static_cast<char>(d->pendingLead), static_cast<char>(c)};
    d->pendingLead = -1;
  } else if (IsLead(c)) {
    d->pendingLead = c;
    return;
  } else {
    // Control characters are no search text, and in a multiple-selection list a space belongs to
    // the toggle in OnKeyDown.
    if (c < 0x20 || (c == ' ' && MultiSel(d))) return;
    typed = std::string(1, static_cast<char>(c));
  }
  DWORD now = GetTickCount();
  // The unsigned difference stays right when the tick count wraps round to 0.
  if (now - d->searchTime > kTypeAheadMs) d->search.clear();
  d->searchTime = now;
  d->search += typed;
  // the same letter again steps through the items that start with it
  std::string key = d->search;
  // True when the search text is the last character over and over, compared in steps of its byte
  // length: "bbb" searches for "b", while "bo" stays a prefix.
  bool repeat = key.size() > typed.size();
  for (size_t i = 0; repeat && i < key.size(); i += typed.size())
    if (key.compare(i, typed.size(), typed) != 0) repeat = false;
  if (repeat) key = typed;
  // a longer prefix may still match the current item; nothing chosen yet, the caret item may
  bool refine = !repeat && key.size() > typed.size();
  // Find begins after from, so caret - 1 makes it test the caret item first, while caret itself
  // moves on to the next match.
  int from = refine || (!MultiSel(d) && d->cur < 0) ? d->caret - 1 : d->caret;
  int found = Find(d, from, reinterpret_cast<LPARAM>(key.c_str()), false);
  if (found < 0 && refine) {
    d->search = typed;  // a new first letter starts a new search
    found = Find(d, d->caret, reinterpret_cast<LPARAM>(typed.c_str()), false);
  }
  if (found >= 0 && KeySelect(d, found, false, false)) Notify(d, LBN_SELCHANGE);
}

// Lets the selection follow the mouse during a drag. Plain multiple lists, and extended ones while
// Ctrl is held, do not react. Nothing is notified until the button is released.
void TrackTo(TListBox* d, int i) {
  if (!Valid(d, i)) return;
  if (!MultiSel(d)) {
    SetCaret(d, i);
    SetCur(d, i);
  } else if (Extended(d) && !KeyDown(VK_CONTROL)) {
    SetCaret(d, i);
    if (!Valid(d, d->anchor)) d->anchor = i;
    SelectRange(d, d->anchor, i, false);
  }
}

void OnMouseDown(TListBox* d, POINT pt, bool dbl) {
  HWND hwnd = d->hwnd;
  // Taking the focus sends notifications whose handlers may destroy the list, so this comes first
  // and dead is tested before any item is touched.
  if (GetFocus() != hwnd) {
    SetFocus(hwnd);
    if (d->dead) return;
  }
  bool outside;
  int i = ItemAt(d, pt, &outside);
  // Remembered for WM_LBUTTONUP, which reports LBN_SELCHANGE only if the press hit an item.
  d->trackHit = !outside;
  if (!outside) {
    bool shift = KeyDown(VK_SHIFT), ctrl = KeyDown(VK_CONTROL);
    if (!MultiSel(d)) {
      SetCaret(d, i);
      SetCur(d, i);
    } else if (Extended(d)) {
      SetCaret(d, i);
      // Shift extends from the anchor, which stays where it is. Ctrl toggles one item and a plain
      // click selects one; both set the anchor for the next Shift click.
      if (shift) {
        if (!Valid(d, d->anchor)) d->anchor = i;
        SelectRange(d, d->anchor, i, ctrl);
      } else if (ctrl) {
        SetSel(d, i, !d->items[static_cast<size_t>(i)].sel);
        d->anchor = i;
      } else {
        d->anchor = i;
        SelectRange(d, i, i, false);
      }
    } else {
      SetCaret(d, i);
      SetSel(d, i, !d->items[static_cast<size_t>(i)].sel);
      d->anchor = i;
    }
    if (d->dead) return;
  }
  // With the capture, moves and the release reach the list even outside its window. A press on
  // blank space is tracked too, so a drag from there can still select.
  SetCapture(hwnd);
  d->tracking = true;
  if (dbl && !outside) Notify(d, LBN_DBLCLK);
}

void StopTracking(TListBox* d) {
  // Cleared before callers release the capture; otherwise the WM_CAPTURECHANGED that follows would
  // be reported as LBN_SELCANCEL.
  d->tracking = false;
  KillTimer(d->hwnd, kScrollTimer);
}

void OnMouseMove(TListBox* d, POINT pt) {
  RECT rc = Client(d);
  // Above or below the client the timer does the scrolling, so the list moves on even while the
  // mouse rests.
  if (pt.Y < rc.Top || pt.Y >= rc.Bottom) {
    SetTimer(d->hwnd, kScrollTimer, kScrollInterval, nullptr);
    return;
  }
  KillTimer(d->hwnd, kScrollTimer);
  bool outside;
  int i = ItemAt(d, pt, &outside);
  // Only the height matters here: leaving the list to the left or right still follows the row
  // beside the mouse.
  if (Count(d) && (!outside || pt.Y >= 0)) TrackTo(d, i);
}

// While the button is held outside the list, the list scrolls toward the mouse.
void OnScrollTimer(TListBox* d) {
  if (!d->tracking) {
    KillTimer(d->hwnd, kScrollTimer);
    return;
  }
  // WM_TIMER carries no mouse position, so the cursor is asked for directly.
  POINT pt;
  GetCursorPos(&pt);
  ScreenToClient(d->hwnd, &pt);
  RECT rc = Client(d);
  if (pt.Y < rc.Top) {
    SetTop(d, d->top - 1);
    TrackTo(d, d->top);
  } else if (pt.Y >= rc.Bottom) {
    SetTop(d, d->top + 1);
    // The last whole item in view after the step: top 4 with 6 visible gives 9, limited to the
    // last item. An empty list gives -1, which TrackTo ignores.
    TrackTo(d, std::min(Count(d) - 1, d->top + FullyVisible(d, d->top) - 1));
  } else {
    KillTimer(d->hwnd, kScrollTimer);
  }
}

// Positions count items vertically and pixels horizontally.
void OnScroll(TListBox* d, bool vert, WPARAM wParam, bool barWindow) {
  const WORD code = LOWORD(wParam);
  int pos = vert ? d->top : d->xOffset;
  int line = vert ? 1 : std::max(1, MeasureFont(d->hwnd, d->font).aveWidth);
  int page = vert ? std::max(1, FullyVisible(d, d->top) - 1) : std::max(1, Client(d).Width());
  switch (code) {
    case SB_LINEUP: pos -= line; break;
    case SB_LINEDOWN: pos += line; break;
    case SB_PAGEUP: pos -= page; break;
    case SB_PAGEDOWN: pos += page; break;
    case SB_TOP: pos = 0; break;
    // Beyond the valid range on purpose; the clamping below and in SetTop brings it back to the
    // last position.
    case SB_BOTTOM: pos = vert ? Count(d) : d->horzExtent; break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: {
      // A scroll bar control (lParam) names its position in the message; the window's
      // own bar keeps the whole 32-bit track position.
      SCROLLINFO si{sizeof(SCROLLINFO), SIF_TRACKPOS, 0, 0, 0, 0, 0};
      GetScrollInfo(d->hwnd, vert ? SB_VERT : SB_HORZ, &si);
      pos = barWindow ? HIWORD(wParam) : si.nTrackPos;
      break;
    }
    default: return;
  }
  if (vert) {
    SetTop(d, pos);
  } else {
    // An extent of 300 in a client of 200 can scroll by 100 at most; an extent that fits gives 0.
    int maxOff = std::max(0, d->horzExtent - Client(d).Width());
    pos = std::clamp(pos, 0, maxOff);
    if (pos != d->xOffset) {
      d->xOffset = pos;
      UpdateScrollBars(d);
      Redraw(d);
    }
  }
}

// Without LBS_NOINTEGRALHEIGHT the list shows only whole items.
void AdjustIntegralHeight(TListBox* d) {
  DWORD st = Style(d);
  if ((st & (LBS_NOINTEGRALHEIGHT | LBS_OWNERDRAWVARIABLE)) || d->combo || d->adjusting) return;
  RECT rc = Client(d);
  int h = std::max(1, d->itemHeight);
  // The part of an item left over at the bottom: a client of 100 with items of 16 leaves 4, and
  // the window becomes 4 lower. A client lower than one item is left alone.
  int extra = rc.Height() % h;
  if (!extra || rc.Height() < h) return;
  RECT wr;
  GetWindowRect(d->hwnd, &wr);
  d->adjusting = true;
  // The leftover is taken from the window's height, not the client's, so borders and a horizontal
  // bar keep their room.
  SetWindowPos(d->hwnd, nullptr, 0, 0, wr.Width(), wr.Height() - extra, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  d->adjusting = false;
}

void FontChanged(TListBox* d) {
  // An owner-drawn list keeps the height its owner gave, whatever the font.
  if (!OwnerDrawn(d)) d->itemHeight = MeasureFont(d->hwnd, d->font).height;
  AdjustIntegralHeight(d);
  ItemsChanged(d);
}

LRESULT Handle(TListBox* d, UINT msg, WPARAM wParam, LPARAM lParam) {
  HWND hwnd = d->hwnd;
  switch (msg) {
    case WM_CREATE: {
      auto* cs = reinterpret_cast<CREATESTRUCTA*>(lParam);
      // Set while a combo box creates its list. The list may be a child of the combo box or a
      // popup, whose parent is not the combo box, so either one is accepted.
      if (g_comboChildInit && (g_comboChildInit->combo == cs->hwndParent || (cs->style & WS_POPUP))) {
        d->combo = g_comboChildInit->combo;
        d->drawTarget = g_comboChildInit->drawTarget;
        d->ctlId = g_comboChildInit->ctlId;
      }
      // Recorded before the first UpdateScrollBars, which may already hide a bar and change the
      // style.
      d->bars = static_cast<DWORD>(cs->style) & (WS_VSCROLL | WS_HSCROLL);
      d->itemHeight = MeasureFont(hwnd, nullptr).height;
      if (cs->style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) {
        // Asked once at creation for the common height; a variable list asks again for each
        // inserted item. An answer of 0 leaves the font height in place.
        LRESULT h = MeasureItem(d, 0, 0);
        if (d->dead) return -1;
        if (h > 0) d->itemHeight = static_cast<int>(h);
      }
      AdjustIntegralHeight(d);
      UpdateScrollBars(d);
      return 0;
    }
    case WM_DESTROY:
      StopTracking(d);
      // The owner hears about the remaining items while the window still exists, so it can release
      // their data.
      if (!NoData(d))
        for (int i = 0; i < Count(d) && !d->dead; ++i) SendDeleteItem(d, i);
      return DefWindowProcA(hwnd, msg, wParam, lParam);
    case WM_PAINT:
    case WM_PRINTCLIENT: return PaintMessage(hwnd, msg, wParam, [&](HDC dc) { Paint(d, dc); });
    // Paint fills the whole client itself, so erasing first would only add flicker.
    case WM_ERASEBKGND: return 1;
    case WM_SIZE:
      AdjustIntegralHeight(d);
      ItemsChanged(d);
      return 0;
    case WM_SETREDRAW:
      // While this is set the items and the selection still change; only the drawing waits.
      d->noRedraw = !wParam;
      if (wParam) {
        UpdateScrollBars(d);
        InvalidateRect(hwnd, nullptr, TRUE);
      }
      return 0;
    case WM_ENABLE: Redraw(d); return 0;
    case WM_SETFONT:
      d->font = reinterpret_cast<HFONT>(wParam);
      FontChanged(d);
      if (LOWORD(lParam)) Redraw(d);
      return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(d->font);
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;

    case WM_SETFOCUS:
      // Set before the draw, so that StateOf includes the focus; WM_KILLFOCUS clears it first for
      // the same reason.
      d->focused = true;
      if (Count(d)) DrawNow(d, std::clamp(d->caret, 0, Count(d) - 1), ODA_FOCUS, StateOf(d, d->caret));
      else DrawNow(d, -1, ODA_FOCUS, ODS_FOCUS);
      if (!d->dead) Notify(d, LBN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      // A drag does not outlive the focus. It ends here without LBN_SELCHANGE or LBN_SELCANCEL.
      if (d->tracking) {
        StopTracking(d);
        if (GetCapture() == hwnd) ReleaseCapture();
      }
      d->focused = false;
      if (Count(d)) DrawNow(d, std::clamp(d->caret, 0, Count(d) - 1), ODA_FOCUS, StateOf(d, d->caret));
      else DrawNow(d, -1, ODA_FOCUS, 0);
      if (!d->dead) Notify(d, LBN_KILLFOCUS);
      return 0;

    case WM_KEYDOWN: OnKeyDown(d, wParam); return 0;
    case WM_CHAR: OnChar(d, wParam); return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      OnMouseDown(d, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}, msg == WM_LBUTTONDBLCLK);
      return 0;
    case WM_MOUSEMOVE:
      if (d->tracking) OnMouseMove(d, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      return 0;
    case WM_LBUTTONUP:
      if (d->tracking) {
        bool hit = d->trackHit;
        StopTracking(d);
        if (GetCapture() == hwnd) ReleaseCapture();
        // Sent after each press that hit an item, even if the selection ended up as it was.
        if (hit && !d->dead) Notify(d, LBN_SELCHANGE);
      }
      return 0;
    case WM_CAPTURECHANGED:
      // The capture was taken away in the middle of a drag; a normal release has already cleared
      // tracking and does not get here.
      if (d->tracking) {
        StopTracking(d);
        Notify(d, LBN_SELCANCEL);
      }
      return 0;
    case WM_TIMER:
      if (wParam == kScrollTimer) {
        OnScrollTimer(d);
        return 0;
      }
      return DefWindowProcA(hwnd, msg, wParam, lParam);
    case WM_MOUSEWHEEL: {
      // Small movements add up: two deltas of 80 give 160, which is one notch of 120 with 40 kept
      // for later.
      d->wheelRest += GET_WHEEL_DELTA_WPARAM(wParam);
      int notches = d->wheelRest / WHEEL_DELTA;
      d->wheelRest -= notches * WHEEL_DELTA;
      // One notch never scrolls further than a page, so no item is skipped unseen. A positive
      // delta moves towards the start of the list.
      int lines = std::min(WheelLines(), std::max(1, FullyVisible(d, d->top) - 1));
      if (notches) SetTop(d, d->top - notches * lines);
      return 0;
    }
    case WM_VSCROLL:
    case WM_HSCROLL: OnScroll(d, msg == WM_VSCROLL, wParam, lParam != 0); return 0;

    case LB_ADDSTRING: return InsertItem(d, -1, lParam, (Style(d) & LBS_SORT) != 0);
    // Only the low 32 bits are read, as a signed number, so -1 is recognised whether the caller
    // passed it in 32 or 64 bits. The other index parameters are read the same way.
    case LB_INSERTSTRING: return InsertItem(d, static_cast<int>(static_cast<int32_t>(wParam)), lParam, false);
    case LB_DELETESTRING: return DeleteItem(d, static_cast<int>(static_cast<int32_t>(wParam)));
    case LB_RESETCONTENT: ResetContent(d); return LB_OKAY;
    case LB_GETCOUNT: return Count(d);
    case LB_SETCOUNT: {
      if (!NoData(d)) return LB_ERR;
      // In a list without data the items hold only the selection flag; those that remain keep it
      // and new ones start unselected. The indexes are then brought back into the new range.
      d->items.resize(wParam);
      if (d->cur >= Count(d)) d->cur = -1;
      d->caret = std::clamp(d->caret, 0, std::max(0, Count(d) - 1));
      if (d->anchor >= Count(d)) d->anchor = -1;
      ItemsChanged(d);
      return LB_OKAY;
    }
    // Reserves room without adding items, and returns the capacity in items.
    case LB_INITSTORAGE: d->items.reserve(d->items.size() + wParam); return static_cast<LRESULT>(d->items.capacity());
    case LB_GETTEXT: {
      int i = static_cast<int>(static_cast<int32_t>(wParam));
      if (!Valid(d, i) || !lParam || NoData(d)) return LB_ERR;
      const TItem& it = d->items[static_cast<size_t>(i)];
      // Without strings the caller receives the data value itself, and its size in bytes as the
      // length.
      if (!HasStrings(d)) {
        std::memcpy(reinterpret_cast<void*>(lParam), &it.data, sizeof it.data);
        return sizeof it.data;
      }
      // The terminator is copied but not counted in the result, so the caller's buffer needs one
      // byte more than LB_GETTEXTLEN returns.
      std::memcpy(reinterpret_cast<char*>(lParam), it.text.c_str(), it.text.size() + 1);
      return static_cast<LRESULT>(it.text.size());
    }
    case LB_GETTEXTLEN: {
      int i = static_cast<int>(static_cast<int32_t>(wParam));
      if (!Valid(d, i) || NoData(d)) return LB_ERR;
      return HasStrings(d) ? static_cast<LRESULT>(d->items[static_cast<size_t>(i)].text.size())
                           : static_cast<LRESULT>(sizeof(ULONG_PTR));
    }
    case LB_SETITEMDATA: {
      int i = static_cast<int>(static_cast<int32_t>(wParam));
      if (NoData(d)) return LB_ERR;
      // An index of -1 sets the value for all items at once.
      if (i == -1) {
        for (TItem& it : d->items) it.data = static_cast<ULONG_PTR>(lParam);
        return LB_OKAY;
      }
      if (!Valid(d, i)) return LB_ERR;
      d->items[static_cast<size_t>(i)].data = static_cast<ULONG_PTR>(lParam);
      return LB_OKAY;
    }
    case LB_GETITEMDATA: {
      int i = static_cast<int>(static_cast<int32_t>(wParam));
      if (!Valid(d, i)) return LB_ERR;
      return static_cast<LRESULT>(d->items[static_cast<size_t>(i)].data);
    }
    case LB_FINDSTRING:
    case LB_FINDSTRINGEXACT:
      return Find(d, static_cast<int>(static_cast<int32_t>(wParam)), lParam, msg == LB_FINDSTRINGEXACT);
    case LB_SELECTSTRING: {
      int i = Find(d, static_cast<int>(static_cast<int32_t>(wParam)), lParam, false);
      if (i < 0) return LB_ERR;
      if (!MultiSel(d)) {
        SetCaret(d, i);
        SetCur(d, i);
      } else {
        SetCaret(d, i);
        // An extended list replaces its selection with the match, while a plain multiple list adds
        // the match to it.
        if (Extended(d)) SelectRange(d, i, i, false);
        else SetSel(d, i, true);
        d->anchor = i;
      }
      EnsureVisible(d, i);
      return i;
    }

    case LB_SETCURSEL: {
      if (MultiSel(d)) return LB_ERR;
      int i = static_cast<int>(static_cast<int32_t>(wParam));
      // Passing -1 is the usual way to clear the selection, and it returns LB_ERR although the
      // clearing worked.
      if (!Valid(d, i)) {
        SetCur(d, -1);
        return LB_ERR;
      }
      SetCaret(d, i);
      SetCur(d, i);
      EnsureVisible(d, i);
      return i;
    }
    case LB_GETCURSEL:
      // With multiple selection there is no single selected item, so the caret index is returned,
      // selected or not.
      if (MultiSel(d)) return Count(d) ? d->caret : LB_ERR;
      return d->cur;
    case LB_SETSEL: {
      if (!MultiSel(d)) return LB_ERR;
      // Here the index is in lParam and wParam says whether to select; -1 means all items.
      int i = static_cast<int>(static_cast<int32_t>(lParam));
      if (i == -1) {
        for (int k = 0; k < Count(d) && !d->dead; ++k) SetSel(d, k, wParam != 0);
        return LB_OKAY;
      }
      if (!Valid(d, i)) return LB_ERR;
      SetSel(d, i, wParam != 0);
      if (wParam) EnsureVisible(d, i);
      return LB_OKAY;
    }
    case LB_GETSEL: {
      int i = static_cast<int>(static_cast<int32_t>(wParam));
      if (!Valid(d, i)) return LB_ERR;
      return IsSelected(d, i) ? 1 : 0;
    }
    case LB_GETSELCOUNT: {
      if (!MultiSel(d)) return LB_ERR;
      return std::count_if(d->items.begin(), d->items.end(), [](const TItem& it) { return it.sel; });
    }
    case LB_GETSELITEMS: {
      if (!MultiSel(d)) return LB_ERR;
      auto* out = reinterpret_cast<int*>(lParam);
      int n = 0;
      // Writes indexes in ascending order and stops at the number the caller has room for.
      for (int i = 0; i < Count(d) && n < static_cast<int>(wParam); ++i)
        if (d->items[static_cast<size_t>(i)].sel) {
          if (out) out[n] = i;
          ++n;
        }
      return n;
    }
    case LB_SELITEMRANGE:
    case LB_SELITEMRANGEEX: {
      if (!MultiSel(d)) return LB_ERR;
      int a, b;
      bool sel;
      if (msg == LB_SELITEMRANGE) {
        a = LOWORD(lParam);
        b = HIWORD(lParam);
        sel = wParam != 0;
      } else {
        a = static_cast<int>(static_cast<int32_t>(wParam));
        b = static_cast<int>(static_cast<int32_t>(lParam));
        // The extended message has no separate flag, so the order of the two ends tells: 2 and 5
        // selects items 2 to 5, 5 and 2 deselects them.
        sel = a <= b;
      }
      if (a > b) std::swap(a, b);
      for (int i = std::max(0, a); i <= b && i < Count(d) && !d->dead; ++i) SetSel(d, i, sel);
      return LB_OKAY;
    }
    case LB_SETTOPINDEX: {
      int i = static_cast<int>(static_cast<int32_t>(wParam));
      // Index 0 is accepted for an empty list as well.
      if (i < 0 || (i >= Count(d) && i != 0)) return LB_ERR;
      SetTop(d, i);
      return LB_OKAY;
    }
    case LB_GETTOPINDEX: return d->top;
    case LB_SETCARETINDEX: {
      int i = static_cast<int>(static_cast<int32_t>(wParam));
      if (!Valid(d, i)) return LB_ERR;
      SetCaret(d, i);
      EnsureVisible(d, i);
      return LB_OKAY;
    }
    case LB_GETCARETINDEX: return Count(d) ? d->caret : 0;
    case LB_SETANCHORINDEX: {
      int i = static_cast<int>(static_cast<int32_t>(wParam));
      if (!Valid(d, i)) return LB_ERR;
      d->anchor = i;
      return LB_OKAY;
    }
    case LB_GETANCHORINDEX: return d->anchor;
    case LB_SETITEMHEIGHT: {
      int h = LOWORD(lParam);
      if (h <= 0 || h > 255) return LB_ERR;
      int i = static_cast<int>(static_cast<int32_t>(wParam));
      // A variable list changes only the given item; otherwise the height applies to all of them
      // and the index is ignored.
      if (Variable(d)) {
        if (!Valid(d, i)) return LB_ERR;
        d->items[static_cast<size_t>(i)].height = h;
      } else {
        d->itemHeight = h;
        AdjustIntegralHeight(d);
      }
      ItemsChanged(d);
      return LB_OKAY;
    }
    case LB_GETITEMHEIGHT: {
      int i = static_cast<int>(static_cast<int32_t>(wParam));
      if (Variable(d) && !Valid(d, i)) return LB_ERR;
      return ItemHeight(d, i);
    }
    case LB_GETITEMRECT: {
      int i = static_cast<int>(static_cast<int32_t>(wParam));
      // An empty list still answers for item 0, with the place where it would be.
      if (!lParam || (!Valid(d, i) && !(i == 0 && !Count(d)))) return LB_ERR;
      *reinterpret_cast<RECT*>(lParam) = ItemRect(d, i);
      return LB_OKAY;
    }
    case LB_ITEMFROMPOINT: {
      bool outside;
      int i = ItemAt(d, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}, &outside);
      // The index goes in the low word and the outside flag in the high word.
      return MAKELRESULT(i, outside ? 1 : 0);
    }
    case LB_SETHORIZONTALEXTENT:
      d->horzExtent = static_cast<int>(wParam);
      // A smaller extent can leave the offset too large: with a client of 200 and an offset of
      // 100, an extent of 250 brings it back to 50.
      d->xOffset = std::clamp(d->xOffset, 0, std::max(0, d->horzExtent - Client(d).Width()));
      UpdateScrollBars(d);
      Redraw(d);
      return 0;
    case LB_GETHORIZONTALEXTENT: return d->horzExtent;
    case LB_SETTABSTOPS: {
      d->tabStops.clear();
      const int* stops = reinterpret_cast<const int*>(lParam);
      // A null pointer or a count of 0 leaves no stops, and DrawOwnItem falls back to its default
      // spacing.
      for (WPARAM i = 0; stops && i < wParam; ++i) d->tabStops.push_back(stops[i]);
      Redraw(d);
      return TRUE;
    }
    case LB_SETCOLUMNWIDTH: return 0;
    case LB_GETLISTBOXINFO: return FullyVisible(d, d->top);
    case LB_GETLOCALE:
    case LB_SETLOCALE: return 0x0804;
    case LB_DIR:
    case LB_ADDFILE: return LB_ERR;
  }
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

}  // namespace

// The one function here outside the unnamed namespace, and so the way in for the rest of the
// program.
LRESULT ListBoxWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return RunProc<TListBox>(hwnd, msg, wParam, lParam, Handle);
}

}  // namespace winctrls
