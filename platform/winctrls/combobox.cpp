// The "ComboBox" class with its parts: an "Edit" child (CBS_DROPDOWN, CBS_SIMPLE) or a
// drawn face (CBS_DROPDOWNLIST), a button, and a "ComboLBox" list that drops down as a
// topmost popup holding the capture while it is open.
#include "platform/winctrls/ctlcommon.h"

#include <algorithm>
#include <cstring>

namespace winctrls {

namespace {

// Window property on the list that holds the combo's handle. OnCreate sets it, WM_DESTROY removes
// it, and ComboLBoxWndProc reads it to tell which combo a list belongs to.
constexpr const char* kComboProp = "BriComboOwner";
constexpr int kEditId = 1001, kListId = 1000;
constexpr int kDefaultMinVisible = 30;
constexpr DWORD kTypeAheadMs = 1000;

// State of one combo. Sending a message or notification can run the parent's code, which may
// destroy the window, so code here tests dead after such calls before it goes on using the state.
// The busy count keeps the memory valid until the outermost caller has finished.
struct TCombo : TCtlState {
  HWND edit = nullptr;
  HWND list = nullptr;
  HFONT font = nullptr;
  int fieldHeight = 18;   // CB_GETITEMHEIGHT(-1)
  int droppedHeight = 0;  // the height the window was given: room for the drop-down
  int droppedWidth = 0;   // CB_SETDROPPEDWIDTH
  int minVisible = 0;     // CB_SETMINVISIBLE
  // The selection the combo reports, -1 for none. While the list is open its own LB_GETCURSEL can
  // differ: hovering and typing move the highlight there, and cur follows when the list is closed
  // with chAccept.
  int cur = -1;
  int curAtOpen = -1;      // what Escape puts back: the item ...
  std::string textAtOpen;  // ... and the edit's text from before the list opened
  bool dropped = false;
  // True while the edit has the focus, or the combo itself when it has no edit. It also decides
  // whether the field is drawn highlighted.
  bool focused = false;
  bool buttonPushed = false;
  bool extendedUI = false;
  bool pressFromCombo = false;  // the press that opened the list is still held
  bool dragIntoList = false;    // ... and has moved over the list
  bool listPressed = false;     // a press inside the open list
  bool inScrollBar = false;     // the list's scroll bar tracks with its own capture
  // Set while Close gives up the capture and hides the list, so that the resulting
  // WM_CAPTURECHANGED isn't taken for a loss of capture that has to cancel.
  bool closing = false;
  bool settingText = false;  // our own changes to the edit are not the user's
  // Set around FitWindowHeight's own resize, so WM_WINDOWPOSCHANGING doesn't record the field
  // height as the room asked for the drop-down.
  bool adjusting = false;
  DWORD bars = 0;  // the scroll bars asked for belong to the list, not to the box
  std::string cue;
  std::string search;
  DWORD searchTime = 0;
  // First byte of a double-byte character whose second byte comes in the next WM_CHAR; -1 when
  // none is waiting.
  int pendingLead = -1;
  // Wheel movement not yet used, less than one WHEEL_DELTA in size, with its sign.
  int wheelRest = 0;
};

DWORD Style(HWND h) { return static_cast<DWORD>(GetWindowLongPtrA(h, GWL_STYLE)); }
// Style bits of 0 count as CBS_SIMPLE, so callers have three kinds to tell apart. OnCreate applies
// the same rule to the creation style.
DWORD Kind(TCombo* c) {
  DWORD k = Style(c->hwnd) & 3;
  return k ? k : CBS_SIMPLE;
}
bool OwnerDrawn(TCombo* c) { return (Style(c->hwnd) & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) != 0; }
// A list that isn't owner-drawn holds strings whatever CBS_HASSTRINGS says; an owner-drawn one
// needs the style, otherwise its items are bare data and ItemText returns an empty string.
bool HasStrings(TCombo* c) { return !OwnerDrawn(c) || (Style(c->hwnd) & CBS_HASSTRINGS); }
// Without a list the answer is CB_ERR, which is negative. Count is then negative too, and Valid
// rejects each index.
LRESULT ToList(TCombo* c, UINT msg, WPARAM w = 0, LPARAM l = 0) {
  return c->list ? SendMessageA(c->list, msg, w, l) : CB_ERR;
}
int Count(TCombo* c) { return static_cast<int>(ToList(c, LB_GETCOUNT)); }
bool Valid(TCombo* c, int i) { return i >= 0 && i < Count(c); }
// Cuts a message parameter to its low 32 bits as a signed number, so an index of -1 is recognised
// whether the caller widened it with zeros or with the sign.
int ToInt(uintptr_t v) { return static_cast<int>(static_cast<int32_t>(v)); }

// The IsWindow test matters because the handle may come from a window property or from the edit
// and may outlive the combo it names.
TCombo* ComboOf(HWND combo) {
  if (!combo || !IsWindow(combo)) return nullptr;
  return StateOf<TCombo>(combo);
}

std::string ItemText(TCombo* c, int i) {
  if (!Valid(c, i) || !HasStrings(c)) return std::string();
  LRESULT n = ToList(c, LB_GETTEXTLEN, static_cast<WPARAM>(i));
  if (n <= 0) return std::string();
  // LB_GETTEXT writes a terminating zero that LB_GETTEXTLEN doesn't count, hence the extra byte.
  // The resize afterwards drops it again and turns an error return into an empty string.
  std::string s(static_cast<size_t>(n) + 1, '\0');
  n = ToList(c, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(s.data()));
  s.resize(static_cast<size_t>(std::max<LRESULT>(0, n)));
  return s;
}

// ---------------------------------------------------------------------------------
// Geometry (client coordinates of the combo box)

int WindowHeightFor(TCombo* c) { return c->fieldHeight + 6; }

// An empty rectangle means there is no button, which Paint tests for. With a client width of 100
// and a scroll bar width of 17 the button runs from 81 to 98. The std::max calls keep the
// rectangle from turning inside out in a very narrow window.
RECT ButtonRect(TCombo* c) {
  RECT rc;
  GetClientRect(c->hwnd, &rc);
  if (Kind(c) == CBS_SIMPLE) return RECT();
  int w = GetSystemMetrics(SM_CXVSCROLL);
  return RECT(std::max(2, rc.Right - 2 - w), 2, rc.Right - 2, std::max(2, rc.Bottom - 2));
}

// The area of the edit or the drawn face. In a simple combo its height comes from fieldHeight,
// since the client area also holds the list; otherwise it follows the client height, so the window
// must have its final height first. The right edge stays one pixel clear of the button.
RECT ItemRect(TCombo* c) {
  RECT rc;
  GetClientRect(c->hwnd, &rc);
  if (Kind(c) == CBS_SIMPLE) return RECT(3, 3, std::max(3, rc.Right - 3), 3 + c->fieldHeight);
  RECT b = ButtonRect(c);
  return RECT(3, 3, std::max(3, b.Left - 1), std::max(3, rc.Bottom - 3));
}

// Puts the edit over the field and, in a simple combo, gives the list what is left below it. A
// drop-down list isn't placed here: PlaceList does that each time it opens.
void LayoutParts(TCombo* c) {
  RECT ir = ItemRect(c);
  if (c->edit) SetWindowPos(c->edit, nullptr, ir.Left, ir.Top, ir.Width(), ir.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
  if (Kind(c) == CBS_SIMPLE && c->list) {
    RECT rc;
    GetClientRect(c->hwnd, &rc);
    int top = c->fieldHeight + 6;
    SetWindowPos(c->list, nullptr, 0, top, rc.Width(), std::max(0, rc.Height() - top), SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

// The window of a drop-down combo box is as high as its selection field; what a caller
// asks for beyond that is the room of the drop-down list.
void FitWindowHeight(TCombo* c) {
  if (Kind(c) == CBS_SIMPLE) return;
  RECT wr;
  GetWindowRect(c->hwnd, &wr);
  if (wr.Height() == WindowHeightFor(c)) return;
  // SetWindowPos sends WM_WINDOWPOSCHANGING before it returns. Without this flag the handler would
  // overwrite droppedHeight with the bare field height, and the drop-down would lose the room the
  // caller gave it.
  c->adjusting = true;
  SetWindowPos(c->hwnd, nullptr, 0, 0, wr.Width(), WindowHeightFor(c), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  c->adjusting = false;
}

// ---------------------------------------------------------------------------------
// Display

void Redraw(TCombo* c) { InvalidateRect(c->hwnd, nullptr, FALSE); }

// Shows the selection in the face or the edit.
void ShowSelection(TCombo* c) {
  if (c->edit) {
    std::string s = ItemText(c, c->cur);
    // The edit reports this write with EN_UPDATE and EN_CHANGE; while the flag is set WM_COMMAND
    // drops them, so the parent gets no CBN_EDITCHANGE for a change the user didn't type. The flag
    // is cleared only if the combo survived the call.
    c->settingText = true;
    SetWindowTextA(c->edit, s.c_str());
    if (!c->dead) c->settingText = false;
    if (!c->dead && c->focused) SendMessageA(c->edit, EM_SETSEL, 0, -1);
  }
  if (!c->dead) Redraw(c);
}

void DrawFace(TCombo* c, HDC dc) {
  HWND hwnd = c->hwnd;
  RECT ir = ItemRect(c);
  bool enabled = IsWindowEnabled(hwnd) != FALSE;
  bool highlight = c->focused && enabled;
  // An owner-drawn face is left to the parent. With no selection itemID is -1 as an unsigned
  // number and itemData is 0. The clip keeps the parent's drawing inside the field, and RestoreDC
  // undoes the clip together with whatever the parent changed in the DC.
  if (OwnerDrawn(c)) {
    DRAWITEMSTRUCT dis{};
    dis.CtlType = ODT_COMBOBOX;
    dis.CtlID = static_cast<UINT>(GetDlgCtrlID(hwnd));
    dis.itemID = static_cast<UINT>(c->cur);
    dis.itemAction = ODA_DRAWENTIRE;
    dis.itemState = ODS_COMBOBOXEDIT | (highlight ? ODS_SELECTED | ODS_FOCUS : 0) | (enabled ? 0 : ODS_DISABLED);
    dis.hwndItem = hwnd;
    dis.hDC = dc;
    dis.rcItem = ir;
    dis.itemData = c->cur >= 0 ? static_cast<ULONG_PTR>(ToList(c, LB_GETITEMDATA, static_cast<WPARAM>(c->cur))) : 0;
    int saved = SaveDC(dc);
    IntersectClipRect(dc, ir.Left, ir.Top, ir.Right, ir.Bottom);
    SendMessageA(GetParent(hwnd), WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
    RestoreDC(dc, saved);
    return;
  }
  std::string text = ItemText(c, c->cur);
  // The cue stands in for a missing selection, not for a selected item whose text happens to be
  // empty.
  bool cue = text.empty() && c->cur < 0 && !c->cue.empty();
  if (highlight) {
    FillRect(dc, &ir, GetSysColorBrush(COLOR_HIGHLIGHT));
    SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
  }
  // Comes after the highlight colours on purpose: a cue shown in a focused box is still drawn in
  // gray text.
  if (!enabled || cue) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
  if (cue) text = c->cue;
  RECT tr = ir;
  tr.Left += 2;
  int mode = SetBkMode(dc, TRANSPARENT);
  DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &tr,
            DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
  SetBkMode(dc, mode);
  if (highlight && !HideFocusRects(hwnd)) DrawFocusRect(dc, &ir);
}

void Paint(TCombo* c, HDC dc) {
  HWND hwnd = c->hwnd;
  RECT rc;
  GetClientRect(hwnd, &rc);
  bool enabled = IsWindowEnabled(hwnd) != FALSE;
  int saved = SaveDC(dc);
  SelectObject(dc, ActualFont(c->font));
  RECT frame = rc;
  // In a simple combo the sunken frame surrounds the field alone; the list below brings its own
  // edge.
  if (Kind(c) == CBS_SIMPLE) frame.Bottom = std::min(rc.Bottom, c->fieldHeight + 6);
  HBRUSH br = GetControlBrush(hwnd, dc, enabled ? WM_CTLCOLOREDIT : WM_CTLCOLORSTATIC);
  RECT inner = frame;
  DrawEdge(dc, &inner, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
  RECT b = ButtonRect(c);
  // BF_ADJUST has shrunk inner to the inside of the edge, so the fill doesn't paint over the
  // frame. It stops at the button as well, which is drawn separately. WM_ERASEBKGND does nothing,
  // so this fill is what clears the old face.
  RECT fill = inner;
  if (!IsRectEmpty(&b)) fill.Right = b.Left;
  FillRect(dc, &fill, br);
  if (!IsRectEmpty(&b)) {
    UINT st = DFCS_SCROLLCOMBOBOX;
    if (c->buttonPushed) st |= DFCS_PUSHED | DFCS_FLAT;
    if (!enabled) st |= DFCS_INACTIVE;
    DrawFrameControl(dc, &b, DFC_SCROLL, st);
  }
  if (!c->edit) DrawFace(c, dc);
  RestoreDC(dc, saved);
}

// ---------------------------------------------------------------------------------
// Selection, opening and closing

bool Notify(TCombo* c, int code) { return NotifyParent(c, code); }

// A change of the selection by the user: shown, then CBN_SELCHANGE.
bool UserSelect(TCombo* c, int i) {
  if (!Valid(c, i) || i == c->cur) return false;
  c->cur = i;
  ToList(c, LB_SETCURSEL, static_cast<WPARAM>(i));
  ShowSelection(c);
  if (!c->dead) Notify(c, CBN_SELCHANGE);
  return true;
}

// Sizes and places the popup in screen coordinates for this opening. The number of rows is settled
// first, then the height, then the side of the combo it opens on, and last the horizontal
// position.
void PlaceList(TCombo* c) {
  RECT cr;
  GetWindowRect(c->hwnd, &cr);
  int count = Count(c);
  int itemH = std::max<int>(1, static_cast<int>(ToList(c, LB_GETITEMHEIGHT, 0)));
  int rows;
  // An explicit CB_SETMINVISIBLE wins; otherwise the rows that fit in the height the caller gave
  // the window. With droppedHeight 200, a field window of 24 and items of 16 that is (200 - 24 -
  // 2) / 16 = 10 rows. If no room was given, 8 rows are used.
  if (c->minVisible > 0) rows = c->minVisible;
  else if (c->droppedHeight > cr.Height() + 2) rows = (c->droppedHeight - cr.Height() - 2) / itemH;
  else rows = 8;
  // There are no more rows than items, but at least one, so an empty list still opens as a visible
  // strip.
  rows = std::clamp(rows, 1, std::max(1, count));
  // The 2 pixels are the popup's border, one above and one below the rows.
  int height = 2;
  if (Style(c->hwnd) & CBS_OWNERDRAWVARIABLE) {
    // Items of variable height are added up one by one from the first visible item. Indexes past
    // the end use the last item's height.
    int top = static_cast<int>(ToList(c, LB_GETTOPINDEX));
    for (int i = 0; i < rows; ++i)
      height += count ? static_cast<int>(ToList(c, LB_GETITEMHEIGHT, static_cast<WPARAM>(std::min(count - 1, top + i))))
                      : itemH;
  } else {
    height += rows * itemH;
  }
  int width = std::max(cr.Width(), c->droppedWidth);
  RECT work = WorkAreaFor(cr);
  width = std::min(width, work.Width());
  int below = work.Bottom - cr.Bottom, above = cr.Top - work.Top;
  int y;
  // Opens below if the list fits there or if there is at least as much room below as above;
  // otherwise above. A list needing 162 pixels with 100 below and 400 above goes above. On either
  // side it is cut to the room there is, though below it keeps at least one row.
  if (height <= below || below >= above) {
    height = std::min(height, std::max(below, 2 + itemH));
    y = cr.Bottom;
  } else {
    height = std::min(height, above);
    y = cr.Top - height;
  }
  int x = cr.Left;
  // Pushed left when it would cross the right edge of the work area. The left edge is checked last
  // and so takes precedence.
  if (x + width > work.Right) x = work.Right - width;
  if (x < work.Left) x = work.Left;
  SetWindowPos(c->list, HWND_TOPMOST, x, y, width, height, SWP_NOACTIVATE);
}

void Open(TCombo* c) {
  if (c->dropped || Kind(c) == CBS_SIMPLE || !c->list) return;
  // the parent may size the drop-down while it hears about it
  if (!Notify(c, CBN_DROPDOWN) || c->dropped) return;
  ToList(c, LB_SETCURSEL, static_cast<WPARAM>(c->cur));
  if (c->dead) return;
  c->curAtOpen = c->cur;
  c->textAtOpen = c->edit ? WindowText(c->edit) : std::string();
  PlaceList(c);
  if (c->cur >= 0) ToList(c, LB_SETTOPINDEX, static_cast<WPARAM>(c->cur));
  c->dropped = true;
  // pressFromCombo is left alone because the mouse handler sets it just before calling Open.
  c->listPressed = c->dragIntoList = false;
  // Shown without activation, so the focus stays in the combo or its edit and the keys keep
  // arriving there.
  ShowWindow(c->list, SW_SHOWNA);
  if (c->dead) return;
  // With the capture, clicks outside the list come to it too, which is how DroppedListMouse learns
  // that it has to close.
  SetCapture(c->list);
  Redraw(c);
}

// chRestore cancels as Escape does: the item chosen with the keys while the list was open
// gives way to the one from before.
enum TCloseHow { chAccept, chCancel, chRestore, chQuiet };

// The item and edit text from before the list opened shown again; true when the item changed.
bool RestoreFromOpen(TCombo* c) {
  // The remembered item may have become invalid if the list's contents changed while it was open;
  // then no item is selected.
  const int was = Valid(c, c->curAtOpen) ? c->curAtOpen : -1;
  const bool changed = was != c->cur;
  c->cur = was;
  // Compared by text and not by item, because typing changes the edit while cur stays as it was.
  if (c->edit && WindowText(c->edit) != c->textAtOpen) {
    c->settingText = true;
    SetWindowTextA(c->edit, c->textAtOpen.c_str());
    if (c->dead) return false;
    c->settingText = false;
    if (c->focused) SendMessageA(c->edit, EM_SETSEL, 0, -1);
  }
  if (!c->dead) Redraw(c);
  return changed;
}

// Hides the list, settles the selection, then notifies: CBN_SELENDOK or CBN_SELENDCANCEL, then
// CBN_CLOSEUP, then CBN_SELCHANGE if the item changed. Does nothing when the list isn't open, so
// overlapping reasons to close have no second effect.
void Close(TCombo* c, TCloseHow how) {
  if (!c->dropped) return;
  // Read before anything is sent, as later steps can change the list's highlight or destroy it.
  int sel = static_cast<int>(ToList(c, LB_GETCURSEL));
  // Cleared before ReleaseCapture: that call makes the list receive WM_CAPTURECHANGED at once, and
  // its handler would otherwise enter Close again.
  c->dropped = false;
  c->buttonPushed = false;
  c->pressFromCombo = c->dragIntoList = c->listPressed = false;
  c->closing = true;
  if (GetCapture() == c->list) ReleaseCapture();
  ShowWindow(c->list, SW_HIDE);
  c->closing = false;
  if (c->dead) return;
  Redraw(c);
  if (how == chAccept) {
    // Arrow keys in the open list have already updated cur and sent CBN_SELCHANGE through
    // UserSelect, so accepting their item counts as no change. A mouse highlight moves the list
    // alone: with cur 2 and item 5 clicked, changed is true and CBN_SELCHANGE follows CBN_CLOSEUP.
    bool changed = sel >= 0 && sel != c->cur;
    if (sel >= 0) c->cur = sel;
    if (!Notify(c, CBN_SELENDOK)) return;
    // Done even if the item is the same, so an edit holding a typed prefix gets the item's full
    // text.
    if (sel >= 0) ShowSelection(c);
    if (c->dead || !Notify(c, CBN_CLOSEUP)) return;
    if (changed) Notify(c, CBN_SELCHANGE);
    return;
  }
  // If the arrows moved from item 2 to 4 before Escape, cur returns to 2 and the parent, already
  // told of the moves, gets another CBN_SELCHANGE at the end.
  const bool restored = how == chRestore && RestoreFromOpen(c);
  if (c->dead) return;
  // Takes back a highlight that hovering or typing left on another item.
  ToList(c, LB_SETCURSEL, static_cast<WPARAM>(c->cur));
  if (how != chQuiet && !Notify(c, CBN_SELENDCANCEL)) return;
  if (!Notify(c, CBN_CLOSEUP)) return;
  if (restored) Notify(c, CBN_SELCHANGE);
}

void ToggleDropDown(TCombo* c) {
  if (c->dropped) Close(c, chAccept);
  else Open(c);
}

// LB_FINDSTRING begins with the item after start and wraps round at the end; a start of -1
// searches from the first item. The result is negative if nothing matches.
int FindPrefix(TCombo* c, int start, const std::string& key) {
  LRESULT r = ToList(c, LB_FINDSTRING, static_cast<WPARAM>(start), reinterpret_cast<LPARAM>(key.c_str()));
  return static_cast<int>(r);
}

// Keys the combo box acts on (its own or those its edit passes on); true when used.
bool OnKey(TCombo* c, UINT msg, WPARAM vk) {
  DWORD kind = Kind(c);
  if (msg == WM_SYSKEYDOWN) {
    if ((vk == VK_DOWN || vk == VK_UP) && kind != CBS_SIMPLE) {
      ToggleDropDown(c);
      return true;
    }
    return false;
  }
  if (msg != WM_KEYDOWN) return false;
  switch (vk) {
    case VK_F4:
      if (kind == CBS_SIMPLE || c->extendedUI) return false;
      ToggleDropDown(c);
      return true;
    case VK_RETURN:
      if (!c->dropped) return false;
      Close(c, chAccept);
      return true;
    case VK_ESCAPE:
      if (!c->dropped) return false;
      Close(c, chRestore);
      return true;
    case VK_HOME:
    case VK_END:
      // With the list closed, Home and End move the caret in a drop-down combo's edit, so they
      // aren't taken as list navigation.
      if (c->edit && kind != CBS_SIMPLE && !c->dropped) return false;
      [[fallthrough]];
    case VK_UP:
    case VK_DOWN:
    case VK_PRIOR:
    case VK_NEXT: {
      if (vk == VK_DOWN && c->extendedUI && !c->dropped && kind != CBS_SIMPLE) {
        Open(c);
        return true;
      }
      int count = Count(c);
      if (!count) return true;
      // In an open list the keys go on from the highlight, which may have been set by the mouse or
      // by typing, and not from cur.
      int base = c->dropped ? static_cast<int>(ToList(c, LB_GETCURSEL)) : c->cur;
      // A page is one row less than what is visible, so one row stays in view. With 8 visible
      // rows, Page Down from item 3 aims at 10; in a list of 9 items the clamp below makes that 8.
      int page = std::max(1, static_cast<int>(ToList(c, LB_GETLISTBOXINFO)) - 1);
      int target;
      switch (vk) {
        case VK_UP: target = base < 0 ? 0 : base - 1; break;
        case VK_DOWN: target = base + 1; break;
        case VK_PRIOR: target = base < 0 ? 0 : base - page; break;
        case VK_NEXT: target = base + page; break;
        case VK_HOME: target = 0; break;
        default: target = count - 1; break;
      }
      target = std::clamp(target, 0, count - 1);
      // Needed besides UserSelect, which returns early when the target equals cur. With cur 4 and
      // the mouse highlight on 5, Up aims at 4, and without this line the highlight would stay on
      // 5.
      if (c->dropped) ToList(c, LB_SETCURSEL, static_cast<WPARAM>(target));
      UserSelect(c, target);
      return true;
    }
  }
  return false;
}

// Type-ahead in a drop-down list: the typed prefix selects the next matching item.
void OnFaceChar(TCombo* c, WPARAM ch) {
  if (!HasStrings(c)) return;
  unsigned char b = static_cast<unsigned char>(ch);
  std::string typed;
  // A character above 0xFF carries both bytes of a double-byte character, the lead byte in the
  // high half. The other branches handle the same character arriving as two messages.
  if (ch > 0xFF) {
    typed = {static_cast<char>((ch >> 8) & 0xFF), static_cast<char>(ch & 0xFF)};
  } else if (c->pendingLead >= 0) {
    typed = {static_cast<char>(c->pendingLead), static_cast<char>(b)};
    c->pendingLead = -1;
  } else if (IsLead(b)) {
    c->pendingLead = b;
    return;
  } else {
    if (b < 0x20) return;
    typed = std::string(1, static_cast<char>(b));
  }
  DWORD now = GetTickCount();
  // Unsigned subtraction gives the right interval even when the tick count has wrapped round to
  // zero.
  if (now - c->searchTime > kTypeAheadMs) c->search.clear();
  c->searchTime = now;
  c->search += typed;
  // A longer prefix starts one item earlier so that the current item is tested first and stays if
  // it still matches. A new search starts after the current item. After "b" has selected item 4,
  // adding "r" searches from 3 and so tests item 4 first.
  int from = c->search.size() > typed.size() ? c->cur - 1 : c->cur;
  int found = FindPrefix(c, from, c->search);
  // Also what makes a repeated letter step through the items: a quick second "b" gives "bb", and
  // if nothing matches that, the search falls back to "b" from the item after the current one.
  if (found < 0 && c->search.size() > typed.size()) {
    c->search = typed;  // a new first letter starts a new search
    found = FindPrefix(c, c->cur, typed);
  }
  if (found >= 0) {
    if (c->dropped) ToList(c, LB_SETCURSEL, static_cast<WPARAM>(found));
    UserSelect(c, found);
  }
}

void OnWheel(TCombo* c, WPARAM wParam) {
  if (c->dropped) {
    SendMessageA(c->list, WM_MOUSEWHEEL, wParam, 0);
    return;
  }
  // Small movements are added up: three deltas of 40 make one notch of 120. The division rounds
  // toward zero, so the rest keeps its sign and scrolling back cancels it.
  c->wheelRest += GET_WHEEL_DELTA_WPARAM(wParam);
  int notches = c->wheelRest / WHEEL_DELTA;
  c->wheelRest -= notches * WHEEL_DELTA;
  if (!notches || !Count(c)) return;
  // With no selection, the first notch down selects the first item (-1 + 1 = 0) and the first
  // notch up the last one (Count - 1). A positive notch is a turn up and lowers the index.
  int base = c->cur < 0 ? (notches < 0 ? -1 : Count(c)) : c->cur;
  UserSelect(c, std::clamp(base - notches, 0, Count(c) - 1));
}

// Repeated calls with the same state are ignored, so the parent gets one notification per change.
// On a loss the open list is closed first, which puts CBN_CLOSEUP before CBN_KILLFOCUS.
void SetFocusedState(TCombo* c, bool focused) {
  if (c->focused == focused) return;
  c->focused = focused;
  Redraw(c);
  if (!focused && c->dropped) {
    Close(c, chCancel);
    if (c->dead) return;
  }
  Notify(c, focused ? CBN_SETFOCUS : CBN_KILLFOCUS);
}

void MeasureField(TCombo* c) {
  TFontMetrics fm = MeasureFont(c->hwnd, c->font);
  c->fieldHeight = fm.height + 2;
  if (OwnerDrawn(c)) {
    MEASUREITEMSTRUCT mis{};
    mis.CtlType = ODT_COMBOBOX;
    mis.CtlID = static_cast<UINT>(GetDlgCtrlID(c->hwnd));
    // An itemID of -1 asks about the selection field and not a list item. The font-based height is
    // offered as the default, and an answer of 0 leaves it in force.
    mis.itemID = static_cast<UINT>(-1);
    RECT rc;
    GetClientRect(c->hwnd, &rc);
    mis.itemWidth = static_cast<UINT>(rc.Width());
    mis.itemHeight = static_cast<UINT>(c->fieldHeight);
    SendMessageA(GetParent(c->hwnd), WM_MEASUREITEM, mis.CtlID, reinterpret_cast<LPARAM>(&mis));
    if (mis.itemHeight > 0) c->fieldHeight = static_cast<int>(mis.itemHeight);
  }
}

// Builds the parts in order: measure the field, create the list, create the edit, fit the window,
// lay out. A result of -1 makes the creation of the combo fail.
LRESULT OnCreate(TCombo* c, const CREATESTRUCTA* cs) {
  HWND hwnd = c->hwnd;
  DWORD style = static_cast<DWORD>(cs->style);
  c->droppedHeight = cs->cy;
  MeasureField(c);
  if (c->dead) return -1;
  DWORD kind = (style & 3) ? (style & 3) : CBS_SIMPLE;
  DWORD ls = LBS_COMBOBOX | LBS_NOINTEGRALHEIGHT | (c->bars & WS_VSCROLL);
  if (style & CBS_OWNERDRAWFIXED) ls |= LBS_OWNERDRAWFIXED;
  if (style & CBS_OWNERDRAWVARIABLE) ls |= LBS_OWNERDRAWVARIABLE;
  if (style & CBS_HASSTRINGS) ls |= LBS_HASSTRINGS;
  if (style & CBS_SORT) ls |= LBS_SORT;
  if (style & CBS_DISABLENOSCROLL) ls |= LBS_DISABLENOSCROLL;
  // A local reached through a global while the children are being created. The previous pointer is
  // put back afterwards, so a combo created in the middle of another's creation doesn't disturb
  // the outer one. An early return between the two assignments would leave the global pointing at
  // a dead stack frame.
  TComboChildInit init{hwnd, GetParent(hwnd), static_cast<UINT>(GetDlgCtrlID(hwnd))};
  TComboChildInit* saved = g_comboChildInit;
  g_comboChildInit = &init;
  // a simple combo box's first child is its list, the edit comes after it
  if (kind == CBS_SIMPLE)
    c->list = CreateWindowExA(WS_EX_CLIENTEDGE, "ComboLBox", "", WS_CHILD | WS_VISIBLE | ls, 0, c->fieldHeight + 6,
                              cs->cx, std::max(0, cs->cy - c->fieldHeight - 6), hwnd,
                              reinterpret_cast<HMENU>(static_cast<uintptr_t>(kListId)), cs->hInstance, nullptr);
  else
    c->list = CreateWindowExA(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, "ComboLBox", "", WS_POPUP | WS_BORDER | ls, 0, 0,
                              cs->cx, 100, hwnd, nullptr, cs->hInstance, nullptr);
  // Until this is set, ComboLBoxWndProc finds no combo and treats the window as an ordinary list
  // box, which covers the messages sent during creation.
  if (c->list) SetPropA(c->list, kComboProp, hwnd);
  if (kind != CBS_DROPDOWNLIST && !c->dead) {
    DWORD es = WS_CHILD | WS_VISIBLE | ES_LEFT | ES_NOHIDESEL;
    if (style & CBS_AUTOHSCROLL) es |= ES_AUTOHSCROLL;
    if (style & CBS_UPPERCASE) es |= ES_UPPERCASE;
    if (style & CBS_LOWERCASE) es |= ES_LOWERCASE;
    if (style & WS_DISABLED) es |= WS_DISABLED;
    // The window still has the height the caller asked for, so the field's own height is used in
    // the creation call; LayoutParts sets the final rectangle below.
    RECT ir = ItemRect(c);
    c->edit = CreateWindowExA(0, "Edit", "", es, ir.Left, ir.Top, ir.Width(), c->fieldHeight, hwnd,
                              reinterpret_cast<HMENU>(static_cast<uintptr_t>(kEditId)), cs->hInstance, nullptr);
  }
  g_comboChildInit = saved;
  if (c->dead || !c->list) return -1;
  if (kind == CBS_SIMPLE)  // callers find the list as the first child, the edit after it
    SetWindowPos(c->list, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  // The order matters, since ItemRect takes its bottom from the client height that this call sets.
  FitWindowHeight(c);
  LayoutParts(c);
  return 0;
}

LRESULT OnCtlColor(TCombo* c, UINT msg, WPARAM wParam, LPARAM lParam) {
  HDC dc = reinterpret_cast<HDC>(wParam);
  // Defaults are set before the parent is asked, so it can change one colour and keep the others.
  // If it returns no brush they are set again, because it may have altered the DC and still
  // declined.
  DefaultControlColors(dc, msg);
  LRESULT r = SendMessageA(GetParent(c->hwnd), msg, wParam, lParam);
  if (!r) {
    DefaultControlColors(dc, msg);
    r = reinterpret_cast<LRESULT>(DefaultControlBrush(msg));
  }
  return r;
}

LRESULT Handle(TCombo* c, UINT msg, WPARAM wParam, LPARAM lParam) {
  HWND hwnd = c->hwnd;
  switch (msg) {
    case WM_NCCREATE: {
      auto* cs = reinterpret_cast<CREATESTRUCTA*>(lParam);
      // Remembered for OnCreate and then taken off the window, which would otherwise get scroll
      // bars of its own around the field.
      c->bars = static_cast<DWORD>(cs->style) & (WS_VSCROLL | WS_HSCROLL);
      LONG_PTR st = GetWindowLongPtrA(hwnd, GWL_STYLE);
      if (st & (WS_VSCROLL | WS_HSCROLL))
        SetWindowLongPtrA(hwnd, GWL_STYLE, st & ~static_cast<LONG_PTR>(WS_VSCROLL | WS_HSCROLL));
      return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
    case WM_CREATE: return OnCreate(c, reinterpret_cast<CREATESTRUCTA*>(lParam));
    case WM_DESTROY:
      // dropped is cleared by hand in place of calling Close, so the parent isn't sent closing
      // notifications for a combo that is being destroyed and the released capture doesn't trigger
      // them either.
      if (c->dropped) {
        c->dropped = false;
        if (GetCapture() == c->list) ReleaseCapture();
      }
      if (c->list) {
        // The list may still receive messages while it goes away; without the property they are
        // handled as those of a plain list box. The popup is destroyed explicitly, while a simple
        // combo's list is a child and goes with the window.
        RemovePropA(c->list, kComboProp);
        if (Kind(c) != CBS_SIMPLE) DestroyWindow(c->list);
      }
      return DefWindowProcA(hwnd, msg, wParam, lParam);
    case WM_PAINT:
    case WM_PRINTCLIENT: return PaintMessage(hwnd, msg, wParam, [&](HDC dc) { Paint(c, dc); });
    case WM_ERASEBKGND: return 1;
    case WM_WINDOWPOSCHANGING: {
      auto* wp = reinterpret_cast<WINDOWPOS*>(lParam);
      // A caller's resize to 200 stores 200 as droppedHeight and leaves the window at the field
      // height, for example 24. A change without a new size, or our own, passes through.
      if (!(wp->flags & SWP_NOSIZE) && !c->adjusting && Kind(c) != CBS_SIMPLE) {
        c->droppedHeight = wp->cy;
        wp->cy = WindowHeightFor(c);
      }
      return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
    case WM_SIZE:
      LayoutParts(c);
      Redraw(c);
      return 0;
    case WM_SETFONT:
      c->font = reinterpret_cast<HFONT>(wParam);
      if (c->edit) SendMessageA(c->edit, WM_SETFONT, wParam, lParam);
      if (c->list) SendMessageA(c->list, WM_SETFONT, wParam, lParam);
      // An owner-drawn field keeps the height it got from WM_MEASUREITEM or CB_SETITEMHEIGHT.
      if (!OwnerDrawn(c)) c->fieldHeight = MeasureFont(hwnd, c->font).height + 2;
      FitWindowHeight(c);
      LayoutParts(c);
      if (LOWORD(lParam)) Redraw(c);
      return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(c->font);
    case WM_ENABLE:
      if (c->edit) EnableWindow(c->edit, wParam ? TRUE : FALSE);
      if (!wParam && c->dropped) Close(c, chCancel);
      Redraw(c);
      return 0;
    // While the list is open all keys are claimed, so that a dialog doesn't use Enter for its
    // default button or Escape to cancel before OnKey sees them.
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS | (c->dropped ? DLGC_WANTALLKEYS : 0);
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORSCROLLBAR: return OnCtlColor(c, msg, wParam, lParam);
    case WM_COMMAND:
      if (reinterpret_cast<HWND>(lParam) == c->edit && c->edit && !c->settingText) {
        switch (HIWORD(wParam)) {
          case EN_UPDATE: Notify(c, CBN_EDITUPDATE); break;
          case EN_CHANGE: {
            if (c->dropped) {
              // the list follows what is typed without taking it as a choice
              const std::string s = WindowText(c->edit);
              // Moves the highlight alone, cur stays. Enter then accepts the highlighted item; if
              // nothing matches, the previous highlight remains.
              int found = s.empty() ? -1 : FindPrefix(c, -1, s);
              if (found >= 0) ToList(c, LB_SETCURSEL, static_cast<WPARAM>(found));
            }
            if (!c->dead) Notify(c, CBN_EDITCHANGE);
            break;
          }
        }
      }
      return 0;

    case WM_SETFOCUS:
      if (c->edit) {
        SetFocus(c->edit);
        return 0;
      }
      SetFocusedState(c, true);
      return 0;
    case WM_KILLFOCUS: {
      HWND to = reinterpret_cast<HWND>(wParam);
      // With an edit the focus is reported by ComboEditFocus instead. A move to the combo's own
      // list isn't a loss.
      if (c->edit || to == c->list) return 0;
      SetFocusedState(c, false);
      return 0;
    }
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      if (OnKey(c, msg, wParam)) return 0;
      return DefWindowProcA(hwnd, msg, wParam, lParam);
    case WM_CHAR:
      if (!c->edit) OnFaceChar(c, wParam);
      return 0;
    case WM_MOUSEWHEEL: OnWheel(c, wParam); return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      HWND focusTo = c->edit ? c->edit : hwnd;
      if (GetFocus() != focusTo) {
        SetFocus(focusTo);
        if (c->dead) return 0;
      }
      if (Kind(c) == CBS_SIMPLE) return 0;
      POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      RECT b = ButtonRect(c);
      // Without an edit the whole box opens the list, otherwise only the button does.
      if (!c->edit || PtInRect(&b, pt)) {
        if (c->dropped) {
          Close(c, chCancel);
        } else {
          // Set before Open, so that the redraw there shows the pressed button and a drag into the
          // list is recognised. Both flags are taken back if the list didn't open.
          c->buttonPushed = true;
          c->pressFromCombo = true;
          Open(c);
          if (!c->dead && !c->dropped) {
            c->buttonPushed = c->pressFromCombo = false;
            Redraw(c);
          }
        }
      }
      return 0;
    }
    case WM_CANCELMODE:
      if (c->dropped) Close(c, chCancel);
      return 0;

    case WM_SETTEXT: {
      // A null pointer or a small integer in place of a string address is read as empty text.
      LPCSTR s = lParam && !IS_INTRESOURCE(reinterpret_cast<LPCSTR>(lParam)) ? reinterpret_cast<LPCSTR>(lParam) : "";
      int found = static_cast<int>(ToList(c, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(s)));
      if (!c->edit) {
        // A drop-down list can show only its items, so other text is refused and the selection
        // stays. With an edit the text is accepted anyway and cur becomes -1 when no item matches.
        if (found < 0) return CB_ERR;
        c->cur = found;
        ToList(c, LB_SETCURSEL, static_cast<WPARAM>(found));
        Redraw(c);
        return TRUE;
      }
      c->cur = found;
      ToList(c, LB_SETCURSEL, static_cast<WPARAM>(found));
      c->settingText = true;
      SetWindowTextA(c->edit, s);
      if (!c->dead) c->settingText = false;
      return TRUE;
    }
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH: {
      if (c->edit) return SendMessageA(c->edit, msg, wParam, lParam);
      std::string s = ItemText(c, c->cur);
      if (msg == WM_GETTEXTLENGTH) return static_cast<LRESULT>(s.size());
      // Also keeps wParam - 1 below from wrapping round to a huge length when the buffer size is
      // 0.
      if (!wParam || !lParam) return 0;
      size_t n = FitBytes(s, 0, wParam - 1);
      std::memcpy(reinterpret_cast<char*>(lParam), s.data(), n);
      reinterpret_cast<char*>(lParam)[n] = '\0';
      return static_cast<LRESULT>(n);
    }

    case CB_ADDSTRING:
    case CB_INSERTSTRING: {
      LRESULT r = msg == CB_ADDSTRING ? ToList(c, LB_ADDSTRING, 0, lParam) : ToList(c, LB_INSERTSTRING, wParam, lParam);
      // A new item at or before the selected one moves it down a place: with cur 2 and an
      // insertion at 1, cur becomes 3. Taking the position from the result also covers a sorted
      // list, where the caller doesn't choose it.
      if (r >= 0 && c->cur >= 0 && r <= c->cur) ++c->cur;
      return r;
    }
    case CB_DELETESTRING: {
      int i = ToInt(wParam);
      LRESULT r = ToList(c, LB_DELETESTRING, wParam);
      if (r >= 0) {
        // Deleting the selected item leaves none selected; deleting an earlier one shifts the
        // index, so with cur 5 and item 2 removed cur becomes 4.
        if (i == c->cur) {
          c->cur = -1;
          Redraw(c);
        } else if (i < c->cur) {
          --c->cur;
        }
      }
      return r;
    }
    case CB_RESETCONTENT:
      ToList(c, LB_RESETCONTENT);
      c->cur = -1;
      ShowSelection(c);
      return CB_OKAY;
    case CB_GETCOUNT: return Count(c);
    case CB_GETCURSEL: return c->cur;
    case CB_SETCURSEL: {
      int i = ToInt(wParam);
      // An index out of range clears the selection and returns CB_ERR, and so does an explicit -1.
      // Being a program's change, it sends no CBN_SELCHANGE.
      if (!Valid(c, i)) i = -1;
      c->cur = i;
      ToList(c, LB_SETCURSEL, static_cast<WPARAM>(i));
      ShowSelection(c);
      return i < 0 ? CB_ERR : i;
    }
    case CB_GETLBTEXT: return ToList(c, LB_GETTEXT, wParam, lParam);
    case CB_GETLBTEXTLEN: return ToList(c, LB_GETTEXTLEN, wParam, lParam);
    case CB_SETITEMDATA: return ToList(c, LB_SETITEMDATA, wParam, lParam);
    case CB_GETITEMDATA: return ToList(c, LB_GETITEMDATA, wParam, lParam);
    case CB_FINDSTRING: return ToList(c, LB_FINDSTRING, wParam, lParam);
    case CB_FINDSTRINGEXACT: return ToList(c, LB_FINDSTRINGEXACT, wParam, lParam);
    case CB_SELECTSTRING: {
      int i = static_cast<int>(ToList(c, LB_FINDSTRING, wParam, lParam));
      if (i < 0) return CB_ERR;
      c->cur = i;
      ToList(c, LB_SETCURSEL, static_cast<WPARAM>(i));
      ShowSelection(c);
      return i;
    }
    case CB_SHOWDROPDOWN:
      if (wParam) Open(c);
      else Close(c, chQuiet);
      return TRUE;
    case CB_GETDROPPEDSTATE: return c->dropped ? TRUE : FALSE;
    case CB_GETDROPPEDCONTROLRECT: {
      if (!lParam) return CB_ERR;
      RECT cr;
      GetWindowRect(hwnd, &cr);
      // While closed this is an estimate from the width and height asked for; while open it is the
      // rectangle around the field and the list's real position, which may be above.
      RECT r(cr.Left, cr.Top, cr.Left + std::max(cr.Width(), c->droppedWidth),
             cr.Top + std::max(cr.Height(), c->droppedHeight));
      if (c->dropped) {
        RECT lr;
        GetWindowRect(c->list, &lr);
        UnionRect(&r, &cr, &lr);
      }
      *reinterpret_cast<RECT*>(lParam) = r;
      return TRUE;
    }
    case CB_SETDROPPEDWIDTH:
    case CB_GETDROPPEDWIDTH: {
      if (msg == CB_SETDROPPEDWIDTH) {
        if (ToInt(wParam) < 0) return CB_ERR;
        c->droppedWidth = ToInt(wParam);
      }
      RECT cr;
      GetWindowRect(hwnd, &cr);
      return std::max(cr.Width(), c->droppedWidth);
    }
    case CB_SETITEMHEIGHT: {
      int h = ToInt(static_cast<uintptr_t>(lParam));
      if (h <= 0 || h > 255) return CB_ERR;
      if (ToInt(wParam) == -1) {
        c->fieldHeight = h;
        FitWindowHeight(c);
        LayoutParts(c);
        Redraw(c);
        return CB_OKAY;
      }
      return ToList(c, LB_SETITEMHEIGHT, wParam, lParam);
    }
    case CB_GETITEMHEIGHT:
      if (ToInt(wParam) == -1) return c->fieldHeight;
      return ToList(c, LB_GETITEMHEIGHT, wParam);
    case CB_GETEDITSEL:
      if (!c->edit) return CB_ERR;
      return SendMessageA(c->edit, EM_GETSEL, wParam, lParam);
    case CB_SETEDITSEL:
      if (!c->edit) return CB_ERR;
      // The halves are signed: 0xFFFF in the high word becomes -1, which EM_SETSEL reads as the
      // end of the text.
      SendMessageA(c->edit, EM_SETSEL, static_cast<WPARAM>(static_cast<intptr_t>(static_cast<short>(LOWORD(lParam)))),
                   static_cast<LPARAM>(static_cast<short>(HIWORD(lParam))));
      return TRUE;
    case CB_LIMITTEXT:
      if (!c->edit) return CB_ERR;
      SendMessageA(c->edit, EM_LIMITTEXT, wParam, 0);
      return TRUE;
    case CB_SETTOPINDEX: return ToList(c, LB_SETTOPINDEX, wParam);
    case CB_GETTOPINDEX: return ToList(c, LB_GETTOPINDEX);
    case CB_SETHORIZONTALEXTENT: ToList(c, LB_SETHORIZONTALEXTENT, wParam); return 0;
    case CB_GETHORIZONTALEXTENT: return ToList(c, LB_GETHORIZONTALEXTENT);
    case CB_INITSTORAGE: return ToList(c, LB_INITSTORAGE, wParam, lParam);
    case CB_SETEXTENDEDUI: c->extendedUI = wParam != 0; return CB_OKAY;
    case CB_GETEXTENDEDUI: return c->extendedUI ? TRUE : FALSE;
    case CB_SETMINVISIBLE:
      if (ToInt(wParam) <= 0) return FALSE;
      c->minVisible = ToInt(wParam);
      return TRUE;
    case CB_GETMINVISIBLE: return c->minVisible > 0 ? c->minVisible : kDefaultMinVisible;
    case CB_SETCUEBANNER:
      if (c->edit) return SendMessageA(c->edit, EM_SETCUEBANNER, 0, lParam);
      c->cue = lParam ? WideToAnsi(WideString(reinterpret_cast<const char16_t*>(lParam))) : std::string();
      Redraw(c);
      return TRUE;
    case CB_GETCUEBANNER: {
      if (c->edit) return SendMessageA(c->edit, EM_GETCUEBANNER, wParam, lParam);
      auto* buf = reinterpret_cast<char16_t*>(wParam);
      int size = ToInt(static_cast<uintptr_t>(lParam));
      if (!buf || size <= 0) return FALSE;
      WideString w = AnsiToWide(c->cue);
      // The size counts the terminating zero, so a buffer of 5 takes at most 4 characters.
      size_t n = std::min(w.size(), static_cast<size_t>(size - 1));
      std::copy(w.begin(), w.begin() + static_cast<std::ptrdiff_t>(n), buf);
      buf[n] = u'\0';
      return TRUE;
    }
    case CB_GETCOMBOBOXINFO: {
      auto* info = reinterpret_cast<COMBOBOXINFO*>(lParam);
      if (!info) return FALSE;
      info->rcItem = ItemRect(c);
      info->rcButton = ButtonRect(c);
      info->stateButton = Kind(c) == CBS_SIMPLE ? STATE_SYSTEM_INVISIBLE : c->buttonPushed ? STATE_SYSTEM_PRESSED : 0;
      info->hwndCombo = hwnd;
      info->hwndItem = c->edit ? c->edit : hwnd;
      info->hwndList = c->list;
      return TRUE;
    }
    case CB_SETLOCALE:
    case CB_GETLOCALE: return 0x0804;
    case CB_DIR: return CB_ERR;
  }
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

// ---------------------------------------------------------------------------------
// The list while it is dropped down: it holds the capture, follows the mouse, and
// closes on a click outside or a release over an item.

LRESULT DroppedListMouse(TCombo* c, HWND list, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Signed client coordinates of the list; with the capture held they can be negative or lie
  // beyond its edges.
  POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  RECT rc;
  GetClientRect(list, &rc);
  bool inClient = PtInRect(&rc, pt) != FALSE;
  auto itemAt = [&](bool* outside) {
    LRESULT r = SendMessageA(list, LB_ITEMFROMPOINT, 0, MAKELPARAM(pt.X, pt.Y));
    *outside = HIWORD(r) != 0;
    return static_cast<int>(LOWORD(r));
  };
  switch (msg) {
    case WM_MOUSEMOVE: {
      if (inClient) {
        bool outside;
        int i = itemAt(&outside);
        if (!outside && Valid(c, i)) {
          // Hovering highlights without touching cur or telling the parent; the choice is made on
          // release.
          SendMessageA(list, LB_SETCURSEL, static_cast<WPARAM>(i), 0);
          // Lets one gesture do it all: press on the combo, drag into the list, release over an
          // item.
          if (c->pressFromCombo) c->dragIntoList = true;
        }
      } else if ((c->listPressed || c->dragIntoList) && (wParam & MK_LBUTTON) && Count(c)) {
        // dragging past an edge scrolls the list
        int top = static_cast<int>(SendMessageA(list, LB_GETTOPINDEX, 0, 0));
        if (pt.Y < rc.Top) {
          SendMessageA(list, LB_SETTOPINDEX, static_cast<WPARAM>(std::max(0, top - 1)), 0);
          SendMessageA(list, LB_SETCURSEL, static_cast<WPARAM>(std::max(0, top - 1)), 0);
        } else if (pt.Y >= rc.Bottom) {
          int vis = static_cast<int>(SendMessageA(list, LB_GETLISTBOXINFO, 0, 0));
          // The row that appears when the list scrolls down by one. With top 10 and 8 visible
          // rows, items 10 to 17 are shown, and 18 comes into view and is highlighted.
          int last = std::min(Count(c) - 1, top + vis);
          SendMessageA(list, LB_SETTOPINDEX, static_cast<WPARAM>(top + 1), 0);
          SendMessageA(list, LB_SETCURSEL, static_cast<WPARAM>(last), 0);
        }
      }
      if (c->pressFromCombo) {
        POINT cp = pt;
        MapWindowPoints(list, c->hwnd, &cp, 1);
        RECT area = ButtonRect(c);
        // Without an edit the whole box counts as the button, as it does for the press that opens
        // the list.
        if (!c->edit) GetClientRect(c->hwnd, &area);
        bool pushed = PtInRect(&area, cp) != FALSE;
        if (pushed != c->buttonPushed) {
          c->buttonPushed = pushed;
          Redraw(c);
        }
      }
      return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN: {
      if (inClient) {
        if (msg == WM_LBUTTONDOWN || msg == WM_LBUTTONDBLCLK) {
          c->listPressed = true;
          bool outside;
          int i = itemAt(&outside);
          if (!outside && Valid(c, i)) SendMessageA(list, LB_SETCURSEL, static_cast<WPARAM>(i), 0);
        }
        return 0;
      }
      POINT sp = pt;
      ClientToScreen(list, &sp);
      RECT lr;
      GetWindowRect(list, &lr);
      // Outside the client area but inside the window, so the press is on the scroll bar. Because
      // of the capture it arrives as a client message and has to be turned into its non-client
      // form by hand.
      if (msg == WM_LBUTTONDOWN && PtInRect(&lr, sp)) {
        // the list's own scroll bar
        LRESULT hit = SendMessageA(list, WM_NCHITTEST, 0, MAKELPARAM(sp.X, sp.Y));
        // Scroll bar tracking takes the capture for itself, and without this flag ComboLBoxWndProc
        // would cancel the drop-down. Once tracking has ended the list takes the capture back.
        c->inScrollBar = true;
        DefWindowProcA(list, WM_NCLBUTTONDOWN, static_cast<WPARAM>(hit), MAKELPARAM(sp.X, sp.Y));
        if (c->dead) return 0;
        c->inScrollBar = false;
        if (c->dropped && GetCapture() != list) SetCapture(list);
        return 0;
      }
      Close(c, chCancel);
      return 0;
    }
    case WM_LBUTTONUP: {
      bool outside = true;
      int i = inClient ? itemAt(&outside) : -1;
      // The release of the click that opened the list has neither flag set and falls through to
      // below, so the list stays open for a second click.
      if (inClient && !outside && Valid(c, i) && (c->listPressed || c->dragIntoList)) {
        Close(c, chAccept);
        return 0;
      }
      c->listPressed = false;
      if (c->pressFromCombo) {
        c->pressFromCombo = false;
        c->buttonPushed = false;
        Redraw(c);
      }
      return 0;
    }
  }
  return 0;
}

// The always visible list of a simple combo selects on the press itself. The second press of a
// double click finds the item already selected, so UserSelect does nothing and CBN_DBLCLK still
// goes out.
LRESULT SimpleListMouse(TCombo* c, HWND list, UINT msg, LPARAM lParam) {
  HWND focusTo = c->edit ? c->edit : c->hwnd;
  if (GetFocus() != focusTo) {
    SetFocus(focusTo);
    if (c->dead) return 0;
  }
  LRESULT r = SendMessageA(list, LB_ITEMFROMPOINT, 0, lParam);
  bool outside = HIWORD(r) != 0;
  int i = static_cast<int>(LOWORD(r));
  if (outside || !Valid(c, i)) return 0;
  UserSelect(c, i);
  if (!c->dead && msg == WM_LBUTTONDBLCLK) Notify(c, CBN_DBLCLK);
  return 0;
}

}  // namespace

LRESULT ComboBoxWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return RunProc<TCombo>(hwnd, msg, wParam, lParam, Handle);
}

// Looks up the owning combo and takes over the mouse and capture messages; the rest, including the
// LB_ messages that ToList sends, goes to the ordinary list box. The wheel is left to the list box
// too, since OnWheel forwards it here.
LRESULT ComboLBoxWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  HWND comboWnd = static_cast<HWND>(GetPropA(hwnd, kComboProp));
  TCombo* c = ComboOf(comboWnd);
  if (c && !c->dead) {
    bool mouse = (msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST && msg != WM_MOUSEWHEEL);
    if (Kind(c) == CBS_SIMPLE) {
      if (msg == WM_LBUTTONDOWN || msg == WM_LBUTTONDBLCLK) {
        // These calls don't come through the combo's own window procedure, so the state must be
        // held here. If the combo was destroyed meanwhile, the last holder deletes it, and c must
        // not be used after that.
        ++c->busy;
        LRESULT r = SimpleListMouse(c, hwnd, msg, lParam);
        if (--c->busy == 0 && c->dead) delete c;
        return r;
      }
      // Other mouse messages are swallowed so that the list box doesn't start tracking a selection
      // of its own.
      if (mouse) return 0;
    } else {
      // A click on the popup must not activate it, as the combo would lose the focus and close the
      // list.
      if (msg == WM_MOUSEACTIVATE) return MA_NOACTIVATE;
      if (msg == WM_CAPTURECHANGED) {
        // Another window took the capture, so outside clicks would no longer be seen; the list is
        // cancelled.
        if (c->dropped && !c->closing && !c->inScrollBar) {
          ++c->busy;
          Close(c, chCancel);
          if (--c->busy == 0 && c->dead) delete c;
        }
        return 0;
      }
      if (mouse) {
        if (!c->dropped) return 0;
        ++c->busy;
        LRESULT r = DroppedListMouse(c, hwnd, msg, wParam, lParam);
        if (--c->busy == 0 && c->dead) delete c;
        return r;
      }
    }
  }
  return ListBoxWndProc(hwnd, msg, wParam, lParam);
}

// ---------------------------------------------------------------------------------
// The combo's edit

bool ComboEditKey(HWND combo, UINT msg, WPARAM wParam, LPARAM) {
  TCombo* c = ComboOf(combo);
  if (!c || c->dead) return false;
  if (msg == WM_CHAR) return (wParam == '\r' || wParam == 0x1B) && c->dropped;
  ++c->busy;
  bool used = OnKey(c, msg, wParam);
  if (--c->busy == 0 && c->dead) {
    delete c;
    return true;
  }
  return used;
}

void ComboEditFocus(HWND combo, bool gained, HWND other) {
  TCombo* c = ComboOf(combo);
  if (!c || c->dead) return;
  ++c->busy;
  if (gained) {
    SendMessageA(c->edit, EM_SETSEL, 0, -1);
    if (!c->dead) SetFocusedState(c, true);
  } else if (other != c->hwnd && other != c->list && other != c->edit) {
    SetFocusedState(c, false);
  }
  if (--c->busy == 0 && c->dead) delete c;
}

}  // namespace winctrls
