// The "Button" class: push buttons, check boxes, radio buttons, group boxes and
// owner-drawn buttons, in the classic look.
#include "platform/winctrls/ctlcommon.h"

#include <algorithm>
#include <vector>

namespace winctrls {

namespace {

// Both values are in pixels. With the box on the left, the label starts 13 + 4 = 17 pixels from
// the client edge; with BS_LEFTTEXT the same amount is taken off the right side.
constexpr int kCheckSize = 13;
constexpr int kCheckGap = 4;

// State of one button window. hwnd and dead come from TCtlState. Any call that sends messages may
// lead to the window's destruction, so handlers test dead after such calls before using d further.
struct TButton : TCtlState {
  HFONT font = nullptr;
  // Holds a BST_ value: 0 unchecked, 1 checked, 2 indeterminate. Click steps through these
  // numbers, so nothing else may be stored here.
  UINT check = BST_UNCHECKED;
  bool pushed = false;
  bool focused = false;
  bool tracking = false;   // the left button went down on us and we hold the capture
  bool spaceDown = false;  // pushed by the space bar
  // Set while BM_CLICK plays a press and release, so the release counts as a hit whatever its
  // coordinates, even if the client area is empty.
  bool forceInside = false;
  bool mouseFocus = false;  // the focus comes from a click, not from the keyboard
  // Both image handles belong to the caller. BM_SETIMAGE swaps them and hands back the old one,
  // and the button code deletes neither.
  HBITMAP bitmap = nullptr;
  HICON icon = nullptr;
};

DWORD Style(HWND hwnd) { return static_cast<DWORD>(GetWindowLongPtrA(hwnd, GWL_STYLE)); }
// The type is a number in the low style bits, not a set of flags, so it has to be masked out and
// compared whole.
DWORD TypeOf(DWORD style) { return style & BS_TYPEMASK; }
bool IsCheckType(DWORD t) { return t == BS_CHECKBOX || t == BS_AUTOCHECKBOX || t == BS_3STATE || t == BS_AUTO3STATE; }
bool IsRadioType(DWORD t) { return t == BS_RADIOBUTTON || t == BS_AUTORADIOBUTTON; }
// Check boxes and radio buttons count as push buttons only with BS_PUSHLIKE. Group boxes and
// owner-drawn buttons give false, so Paint picks those out first.
bool IsPushLook(DWORD style) {
  DWORD t = TypeOf(style);
  return t == BS_PUSHBUTTON || t == BS_DEFPUSHBUTTON || t == BS_PUSHBOX || t == BS_USERBUTTON ||
         ((IsCheckType(t) || IsRadioType(t)) && (style & BS_PUSHLIKE));
}

UINT ItemState(TButton* d) {
  UINT st = 0;
  if (d->pushed) st |= ODS_SELECTED;
  if (d->focused) st |= ODS_FOCUS;
  if (!IsWindowEnabled(d->hwnd)) st |= ODS_DISABLED;
  if (HideFocusRects(d->hwnd)) st |= ODS_NOFOCUSRECT;
  if (HideAccelerators(d->hwnd)) st |= ODS_NOACCEL;
  return st;
}

// SendMessageA returns only after the parent has drawn, so the structure can live on the stack and
// dc stays valid throughout. d is not touched after the call, because the parent's handler may do
// anything.
void OwnerDraw(TButton* d, HDC dc, UINT action) {
  DRAWITEMSTRUCT dis{};
  dis.CtlType = ODT_BUTTON;
  dis.CtlID = static_cast<UINT>(GetDlgCtrlID(d->hwnd));
  dis.itemAction = action;
  dis.itemState = ItemState(d);
  dis.hwndItem = d->hwnd;
  dis.hDC = dc;
  GetClientRect(d->hwnd, &dis.rcItem);
  GetControlBrush(d->hwnd, dc, WM_CTLCOLORBTN);
  SendMessageA(GetParent(d->hwnd), WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
}

// DT_HIDEPREFIX still consumes the ampersand and only leaves out the underline, so the text keeps
// its width in both modes.
UINT PrefixFlags(HWND hwnd) { return HideAccelerators(hwnd) ? DT_HIDEPREFIX : 0; }

// Text or image of the button inside rc, aligned by the style; returns where it went.
RECT DrawContent(TButton* d, HDC dc, RECT rc, UINT defaultAlign, bool push) {
  HWND hwnd = d->hwnd;
  DWORD style = Style(hwnd);
  bool enabled = IsWindowEnabled(hwnd) != FALSE;
  // BS_BITMAP wins if both image styles are set. A style without a stored handle leaves image
  // null, and the text is drawn instead.
  HANDLE image = (style & BS_BITMAP) ? static_cast<HANDLE>(d->bitmap)
                 : (style & BS_ICON) ? static_cast<HANDLE>(d->icon)
                                     : nullptr;
  // BS_CENTER is BS_LEFT and BS_RIGHT together, and BS_VCENTER is BS_TOP and BS_BOTTOM together,
  // so the masked values are compared whole rather than bit by bit. Zero means the style names no
  // alignment, and the default applies.
  UINT h = style & (BS_LEFT | BS_RIGHT | BS_CENTER);
  UINT v = style & BS_VCENTER;
  if (!h) h = defaultAlign;
  if (!v) v = BS_VCENTER;
  if (image) {
    SIZE sz{};
    if (style & BS_BITMAP) {
      BITMAP bm{};
      GetObjectA(d->bitmap, sizeof bm, &bm);
      sz = SIZE{bm.bmWidth, bm.bmHeight};
    } else {
      // The system icon size is the fallback; it stays in use for a monochrome icon, which has no
      // colour bitmap to measure.
      sz = SIZE{GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON)};
      ICONINFO ii{};
      if (GetIconInfo(d->icon, &ii)) {
        BITMAP bm{};
        if (ii.hbmColor && GetObjectA(ii.hbmColor, sizeof bm, &bm)) sz = SIZE{bm.bmWidth, bm.bmHeight};
        // GetIconInfo creates new bitmaps for the caller, so both must be deleted or each paint
        // would leak them.
        if (ii.hbmColor) DeleteObject(ii.hbmColor);
        if (ii.hbmMask) DeleteObject(ii.hbmMask);
      }
    }
    // Centring example: rc from 10 to 110 and a 32 pixel image give (10 + 110 - 32) / 2 = 44.
    int x = h == BS_LEFT ? rc.Left : h == BS_RIGHT ? rc.Right - sz.cx : (rc.Left + rc.Right - sz.cx) / 2;
    int y = v == BS_TOP ? rc.Top : v == BS_BOTTOM ? rc.Bottom - sz.cy : (rc.Top + rc.Bottom - sz.cy) / 2;
    if (style & BS_BITMAP) {
      HDC mem = CreateCompatibleDC(dc);
      HGDIOBJ old = SelectObject(mem, d->bitmap);
      BitBlt(dc, x, y, sz.cx, sz.cy, mem, 0, 0, SRCCOPY);
      // The bitmap has to leave the memory DC before the DC is deleted; a bitmap can be selected
      // into only one DC at a time.
      SelectObject(mem, old);
      DeleteDC(mem);
    } else {
      DrawIconEx(dc, x, y, d->icon, sz.cx, sz.cy, 0, nullptr, DI_NORMAL);
    }
    return RECT(x, y, x + sz.cx, y + sz.cy);
  }

  std::string text = WindowText(hwnd);
  if (text.empty()) return RECT();
  HGDIOBJ oldFont = SelectObject(dc, ActualFont(d->font));
  UINT fmt = PrefixFlags(hwnd);
  fmt |= h == BS_LEFT ? DT_LEFT : h == BS_RIGHT ? DT_RIGHT : DT_CENTER;
  fmt |= (style & BS_MULTILINE) ? DT_WORDBREAK : DT_SINGLELINE;
  // measure, then place the block by the vertical alignment
  RECT calc = rc;
  // DT_CALCRECT only measures. The block is placed by hand because DrawText centres vertically for
  // single lines only. Example: rc from 3 to 23 and a height of 13 give a top of (3 + 23 - 13) / 2
  // = 6 and a bottom of 19.
  DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &calc, fmt | DT_CALCRECT);
  int th = calc.Height(), tw = calc.Width();
  RECT tr = rc;
  if (v == BS_TOP) tr.Bottom = tr.Top + th;
  else if (v == BS_BOTTOM) tr.Top = tr.Bottom - th;
  else {
    tr.Top = (rc.Top + rc.Bottom - th) / 2;
    tr.Bottom = tr.Top + th;
  }
  int mode = SetBkMode(dc, TRANSPARENT);
  if (enabled) {
    // Push buttons use the system button text colour; check boxes and radio buttons keep the
    // colour already set in the DC.
    COLORREF old = push ? SetTextColor(dc, GetSysColor(COLOR_BTNTEXT)) : GetTextColor(dc);
    DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &tr, fmt);
    SetTextColor(dc, old);
  } else {
    DrawDisabledText(dc, text.c_str(), static_cast<int>(text.size()), &tr, fmt);
  }
  SetBkMode(dc, mode);
  SelectObject(dc, oldFont);
  // tr spans the whole width available, so the true left edge is worked out from the measured
  // width. DT_LEFT is zero and cannot be tested as a bit, hence it is the last case. PaintCheck
  // puts its focus rectangle around this result.
  int x = (fmt & DT_RIGHT) ? tr.Right - tw : (fmt & DT_CENTER) ? (tr.Left + tr.Right - tw) / 2 : tr.Left;
  return RECT(x, tr.Top, x + tw, tr.Top + th);
}

void PaintPush(TButton* d, HDC dc) {
  HWND hwnd = d->hwnd;
  DWORD style = Style(hwnd);
  RECT rc;
  GetClientRect(hwnd, &rc);
  GetControlBrush(hwnd, dc, WM_CTLCOLORBTN);
  bool def = TypeOf(style) == BS_DEFPUSHBUTTON;
  // Takes BS_PUSHLIKE away and asks again: only check boxes and radio buttons lose the push look
  // then, so check is ignored for ordinary push buttons.
  bool checked = !IsPushLook(style & ~BS_PUSHLIKE) && d->check != BST_UNCHECKED;
  if (def) {
    FrameRect(dc, &rc, GetSysColorBrush(COLOR_WINDOWFRAME));
    // The frame takes one pixel on each side and all later drawing uses the smaller rc. A 75 by 23
    // default button gets content from (4,4) to (71,19), or (5,5) to (72,20) while pushed.
    InflateRect(&rc, -1, -1);
  }
  if (d->pushed && def) {
    // the classic pushed default button: a flat shadow line inside the black frame
    FrameRect(dc, &rc, GetSysColorBrush(COLOR_BTNSHADOW));
    RECT in = rc;
    InflateRect(&in, -1, -1);
    FillRect(dc, &in, GetSysColorBrush(COLOR_BTNFACE));
  } else {
    RECT fr = rc;
    UINT state = DFCS_BUTTONPUSH;
    if (d->pushed || checked) state |= DFCS_PUSHED;
    if (checked && !d->pushed) state |= DFCS_CHECKED;
    if (style & BS_FLAT) state |= DFCS_FLAT;
    DrawFrameControl(dc, &fr, DFC_BUTTON, state);
  }
  RECT content = rc;
  InflateRect(&content, -3, -3);
  if (d->pushed || checked) OffsetRect(&content, 1, 1);
  DrawContent(d, dc, content, BS_CENTER, true);
  if (d->focused && !HideFocusRects(hwnd)) {
    // Built from rc, not from content, so the focus rectangle stays put when the pushed content
    // shifts by a pixel.
    RECT f = rc;
    InflateRect(&f, -3, -3);
    DrawFocusRect(dc, &f);
  }
}

void PaintCheck(TButton* d, HDC dc) {
  HWND hwnd = d->hwnd;
  DWORD style = Style(hwnd);
  DWORD type = TypeOf(style);
  RECT rc;
  GetClientRect(hwnd, &rc);
  HBRUSH br = GetControlBrush(hwnd, dc, WM_CTLCOLORSTATIC);
  FillRect(dc, &rc, br);
  bool right = (style & BS_LEFTTEXT) != 0;
  UINT v = style & BS_VCENTER;
  // With no vertical style the box is centred: a client height of 20 gives y = (20 - 13) / 2 = 3.
  int y = v == BS_TOP ? rc.Top : v == BS_BOTTOM ? rc.Bottom - kCheckSize : (rc.Top + rc.Bottom - kCheckSize) / 2;
  int x = right ? rc.Right - kCheckSize : rc.Left;
  RECT box(x, y, x + kCheckSize, y + kCheckSize);
  UINT state = IsRadioType(type) ? DFCS_BUTTONRADIO : DFCS_BUTTONCHECK;
  if (d->check == BST_CHECKED) state |= DFCS_CHECKED;
  if (d->check == BST_INDETERMINATE) state |= DFCS_CHECKED | DFCS_BUTTON3STATE;
  if (d->pushed) state |= DFCS_PUSHED;
  if (!IsWindowEnabled(hwnd)) state |= DFCS_INACTIVE;
  if (style & BS_FLAT) state |= DFCS_FLAT;
  DrawFrameControl(dc, &box, DFC_BUTTON, state);

  RECT tr = rc;
  if (right) tr.Right = x - kCheckGap;
  else tr.Left = x + kCheckSize + kCheckGap;
  RECT where = DrawContent(d, dc, tr, BS_LEFT, false);
  if (d->focused && !HideFocusRects(hwnd) && !IsRectEmpty(&where)) {
    InflateRect(&where, 1, 1);
    // The one pixel margin may reach past the client area, so it is clipped back.
    IntersectRect(&where, &where, &rc);
    DrawFocusRect(dc, &where);
  }
}

void PaintGroup(TButton* d, HDC dc) {
  HWND hwnd = d->hwnd;
  DWORD style = Style(hwnd);
  RECT rc;
  GetClientRect(hwnd, &rc);
  HBRUSH br = GetControlBrush(hwnd, dc, WM_CTLCOLORSTATIC);
  HGDIOBJ oldFont = SelectObject(dc, ActualFont(d->font));
  TEXTMETRICA tm{};
  GetTextMetricsA(dc, &tm);
  std::string text = WindowText(hwnd);
  RECT frame = rc;
  // Starts the frame half a text line down, so its top edge runs through the middle of the
  // caption: a height of 16 puts it at 8.
  frame.Top += tm.tmHeight / 2;
  DrawEdge(dc, &frame, EDGE_ETCHED, BF_RECT);
  if (!text.empty()) {
    UINT fmt = DT_SINGLELINE | PrefixFlags(hwnd);
    RECT calc(0, 0, rc.Width(), tm.tmHeight);
    DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &calc, fmt | DT_CALCRECT);
    // Leaves 9 pixels on each side. In a box 100 wide, a caption measuring 120 is cut to 82 and
    // runs from 9 to 91. The lower limit of 0 keeps the width from going negative in very narrow
    // boxes.
    int w = std::min(calc.Width(), std::max(0, rc.Width() - 18));
    UINT h = style & (BS_LEFT | BS_RIGHT | BS_CENTER);
    int x = h == BS_RIGHT ? rc.Right - 9 - w : h == BS_CENTER ? (rc.Width() - w) / 2 : rc.Left + 9;
    RECT tr(x, rc.Top, x + w, rc.Top + tm.tmHeight);
    RECT back(tr.Left - 2, tr.Top, tr.Right + 2, tr.Bottom);
    // Must follow DrawEdge: it wipes the part of the line behind the caption, plus 2 pixels either
    // side. The rest of the interior is not filled.
    FillRect(dc, &back, br);
    int mode = SetBkMode(dc, TRANSPARENT);
    if (IsWindowEnabled(hwnd)) DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &tr, fmt);
    else DrawDisabledText(dc, text.c_str(), static_cast<int>(text.size()), &tr, fmt);
    SetBkMode(dc, mode);
  }
  SelectObject(dc, oldFont);
}

void Paint(TButton* d, HDC dc) {
  DWORD style = Style(d->hwnd);
  DWORD type = TypeOf(style);
  if (type == BS_OWNERDRAW) OwnerDraw(d, dc, ODA_DRAWENTIRE);
  else if (type == BS_GROUPBOX) PaintGroup(d, dc);
  else if (IsPushLook(style)) PaintPush(d, dc);
  else PaintCheck(d, dc);
}

// Owner-drawn buttons hear about state changes at once; the others repaint.
void StateChanged(TButton* d, UINT action) {
  if (TypeOf(Style(d->hwnd)) == BS_OWNERDRAW) {
    if (!CanDrawNow(d->hwnd)) return;
    HDC dc = GetDC(d->hwnd);
    OwnerDraw(d, dc, action);
    ReleaseDC(d->hwnd, dc);
  } else {
    InvalidateRect(d->hwnd, nullptr, FALSE);
  }
}

void SetPushed(TButton* d, bool pushed) {
  // Mouse moves that do not cross the edge end here, so they cause no repaint and no further
  // WM_DRAWITEM.
  if (d->pushed == pushed) return;
  d->pushed = pushed;
  StateChanged(d, ODA_SELECT);
}

// Brings value into the range the type allows, so 2 on a two-state box is stored as 1. It does not
// notify the parent; that is left to Click.
void SetCheck(TButton* d, WPARAM value) {
  DWORD style = Style(d->hwnd);
  DWORD type = TypeOf(style);
  if (!IsCheckType(type) && !IsRadioType(type)) return;
  UINT v = value == BST_INDETERMINATE && (type == BS_3STATE || type == BS_AUTO3STATE) ? BST_INDETERMINATE
           : value                                                                    ? BST_CHECKED
                                                                                      : BST_UNCHECKED;
  if (IsRadioType(type)) {
    // the checked radio button of a group is the one the Tab key reaches
    DWORD ns = v ? (style | WS_TABSTOP) : (style & ~WS_TABSTOP);
    // Done before the early return below, so the tab stop is corrected even if the check state
    // does not change.
    if (ns != style) SetWindowLongPtrA(d->hwnd, GWL_STYLE, static_cast<LONG_PTR>(ns));
  }
  if (d->check == v) return;
  d->check = v;
  InvalidateRect(d->hwnd, nullptr, FALSE);
}

// Unchecks the other radio buttons of self's group: the siblings from the last WS_GROUP
// at or before self up to the next one.
void UncheckGroup(HWND self) {
  // Example: siblings A (WS_GROUP), B, C, D (WS_GROUP) with self = C. The walk back stops at A,
  // and the list becomes A, B, C. With no WS_GROUP before self, it starts at the first sibling.
  HWND start = self;
  while (!(Style(start) & WS_GROUP)) {
    HWND prev = GetWindow(start, GW_HWNDPREV);
    if (!prev) break;
    start = prev;
  }
  // The list is complete before the first message goes out, so handlers that reorder windows
  // cannot disturb the walk.
  std::vector<HWND> group;
  for (HWND h = start; h; h = GetWindow(h, GW_HWNDNEXT)) {
    if (h != start && (Style(h) & WS_GROUP)) break;
    group.push_back(h);
  }
  // plain loop: window handles, not objects: one an earlier message destroyed fails IsWindow
  // and is skipped, and nothing freed is read.
  for (HWND h : group)
    if (h != self && IsWindow(h) && (SendMessageA(h, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON))
      SendMessageA(h, BM_SETCHECK, BST_UNCHECKED, 0);
}

// The auto types change their state before BN_CLICKED, so a parent that asks for the check state
// in its handler sees the new one. Other types only notify.
void Click(TButton* d) {
  DWORD type = TypeOf(Style(d->hwnd));
  switch (type) {
    case BS_AUTOCHECKBOX: SetCheck(d, d->check ? BST_UNCHECKED : BST_CHECKED); break;
    // Cycles 0, 1, 2 and back to 0.
    case BS_AUTO3STATE: SetCheck(d, (d->check + 1) % 3); break;
    case BS_AUTORADIOBUTTON:
      SetCheck(d, BST_CHECKED);
      UncheckGroup(d->hwnd);
      // UncheckGroup sends messages to other windows, whose handlers may destroy this one.
      if (d->dead) return;
      break;
  }
  NotifyParent(d, BN_CLICKED);
}

// Dialog code uses these answers to find default buttons and radio buttons; UncheckGroup too
// relies on DLGC_RADIOBUTTON. Check boxes fall through to plain DLGC_BUTTON.
LRESULT DlgCode(DWORD style) {
  DWORD type = TypeOf(style);
  switch (type) {
    case BS_DEFPUSHBUTTON: return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
    case BS_PUSHBUTTON:
    case BS_PUSHBOX:
    case BS_USERBUTTON: return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON: return DLGC_BUTTON | DLGC_RADIOBUTTON;
    case BS_GROUPBOX: return DLGC_STATIC;
    case BS_OWNERDRAW: return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
  }
  return DLGC_BUTTON;
}

void PressWithMouse(TButton* d) {
  HWND hwnd = d->hwnd;
  if (GetFocus() != hwnd) {
    // SetFocus delivers WM_SETFOCUS before it returns. Without this flag that handler could take
    // the focus for a keyboard move and click a radio button, and the release would click it
    // again.
    d->mouseFocus = true;
    SetFocus(hwnd);
    if (d->dead) return;
    d->mouseFocus = false;
  }
  SetCapture(hwnd);
  d->tracking = true;
  SetPushed(d, true);
}

void EndTracking(TButton* d) {
  // Cleared first because ReleaseCapture sends WM_CAPTURECHANGED at once, and that handler treats
  // a set flag as a lost capture.
  d->tracking = false;
  if (GetCapture() == d->hwnd) ReleaseCapture();
}

LRESULT Handle(TButton* d, UINT msg, WPARAM wParam, LPARAM lParam) {
  HWND hwnd = d->hwnd;
  switch (msg) {
    case WM_NCHITTEST:
      // Lets the mouse reach the controls that lie under the group box.
      if (TypeOf(Style(hwnd)) == BS_GROUPBOX) return HTTRANSPARENT;
      return DefWindowProcA(hwnd, msg, wParam, lParam);
    case WM_PAINT:
    case WM_PRINTCLIENT: return PaintMessage(hwnd, msg, wParam, [&](HDC dc) { Paint(d, dc); });
    case WM_ERASEBKGND: return 1;
    case WM_SETTEXT: {
      LRESULT r = DefWindowProcA(hwnd, msg, wParam, lParam);
      InvalidateRect(hwnd, nullptr, TRUE);
      return r;
    }
    case WM_ENABLE:
    case WM_SIZE: InvalidateRect(hwnd, nullptr, TRUE); return 0;
    case WM_UPDATEUISTATE:
      // The default handler updates the UI state first, so the repaint shows the new setting for
      // focus rectangles and underlines.
      DefWindowProcA(hwnd, msg, wParam, lParam);
      InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    case WM_SETFONT:
      d->font = reinterpret_cast<HFONT>(wParam);
      if (LOWORD(lParam)) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(d->font);
    case WM_GETDLGCODE: return DlgCode(Style(hwnd));

    case WM_SETFOCUS: {
      d->focused = true;
      StateChanged(d, ODA_FOCUS);
      DWORD style = Style(hwnd);
      if (style & BS_NOTIFY) {
        // A false result ends the handling before d is used again.
        if (!NotifyParent(d, BN_SETFOCUS)) return 0;
      }
      // a radio button reached by the keyboard is chosen
      if (IsRadioType(TypeOf(style)) && d->check == BST_UNCHECKED && !d->mouseFocus && !KeyDown(VK_LBUTTON) &&
          GetCapture() != hwnd)
        Click(d);
      return 0;
    }
    case WM_KILLFOCUS:
      d->focused = false;
      if (d->spaceDown) {
        d->spaceDown = false;
        // Written directly instead of through SetPushed, so the StateChanged call below covers the
        // release and the lost focus in one go. No click follows.
        d->pushed = false;
      }
      if (d->tracking) {
        EndTracking(d);
        d->pushed = false;
      }
      StateChanged(d, ODA_FOCUS);
      if (Style(hwnd) & BS_NOTIFY) NotifyParent(d, BN_KILLFOCUS);
      return 0;

    case WM_LBUTTONDBLCLK: {
      DWORD style = Style(hwnd);
      DWORD type = TypeOf(style);
      // These types report the double click and start no press, so the release that follows finds
      // tracking false and does nothing. For the others the second press counts as a normal one,
      // and fast clicking toggles a check box each time.
      if ((style & BS_NOTIFY) || IsRadioType(type) || type == BS_OWNERDRAW || type == BS_USERBUTTON) {
        NotifyParent(d, BN_DOUBLECLICKED);
        return 0;
      }
      PressWithMouse(d);
      return 0;
    }
    case WM_LBUTTONDOWN: PressWithMouse(d); return 0;
    case WM_MOUSEMOVE:
      if (d->tracking) {
        RECT rc;
        GetClientRect(hwnd, &rc);
        // The coordinates are signed: while captured, the mouse can be left of or above the window
        // and give negative values.
        POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        SetPushed(d, d->forceInside || PtInRect(&rc, pt));
      }
      return 0;
    case WM_LBUTTONUP:
      if (d->tracking) {
        RECT rc;
        GetClientRect(hwnd, &rc);
        POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        bool inside = d->forceInside || PtInRect(&rc, pt);
        // Tracking ends before the button pops up, and Click comes last because the parent's
        // handler may destroy the window.
        EndTracking(d);
        if (d->dead) return 0;
        SetPushed(d, false);
        if (inside) Click(d);
      }
      return 0;
    case WM_CAPTURECHANGED:
      if (d->tracking) {
        // Something else took the capture, so the press is dropped without a click.
        d->tracking = false;
        SetPushed(d, false);
      }
      return 0;
    case WM_KEYDOWN:
      // Bit 30 says the key was already down, which filters out auto-repeat. The space bar is also
      // ignored during a mouse press.
      if (wParam == VK_SPACE && !d->tracking && !(lParam & (1 << 30))) {
        d->spaceDown = true;
        SetPushed(d, true);
      }
      return 0;
    case WM_KEYUP:
      if (wParam == VK_SPACE && d->spaceDown) {
        d->spaceDown = false;
        // Saved because SetPushed clears it. If the button was released in the meantime, for
        // instance by BM_SETSTATE, letting go of the key does not click.
        bool was = d->pushed;
        SetPushed(d, false);
        if (was) Click(d);
      }
      return 0;

    case BM_GETCHECK: {
      DWORD type = TypeOf(Style(hwnd));
      return IsCheckType(type) || IsRadioType(type) ? d->check : BST_UNCHECKED;
    }
    case BM_SETCHECK: SetCheck(d, wParam); return 0;
    // The parts use separate bits: checked, pushed and focused give 1 + 4 + 8 = 13.
    case BM_GETSTATE: return d->check | (d->pushed ? BST_PUSHED : 0) | (d->focused ? BST_FOCUS : 0);
    case BM_SETSTATE: SetPushed(d, wParam != 0); return 0;
    case BM_SETSTYLE: {
      DWORD style = Style(hwnd);
      // Replaces only the type bits, so alignment, BS_NOTIFY and the window styles survive.
      DWORD ns = (style & ~BS_TYPEMASK) | (static_cast<DWORD>(wParam) & BS_TYPEMASK);
      if (ns != style) SetWindowLongPtrA(hwnd, GWL_STYLE, static_cast<LONG_PTR>(ns));
      if (lParam) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    }
    case BM_CLICK:
      if (!IsWindowEnabled(hwnd)) return 0;
      d->forceInside = true;
      // Runs the same path as a real click, including focus and capture. Both messages are handled
      // before SendMessageA returns, so dead is tested after each one.
      SendMessageA(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, 0);
      if (!d->dead) SendMessageA(hwnd, WM_LBUTTONUP, 0, 0);
      if (!d->dead) d->forceInside = false;
      return 0;
    case BM_GETIMAGE:
      if (wParam == IMAGE_BITMAP) return reinterpret_cast<LRESULT>(d->bitmap);
      if (wParam == IMAGE_ICON) return reinterpret_cast<LRESULT>(d->icon);
      return 0;
    case BM_SETIMAGE: {
      // Stays 0 for an unknown image type, in which case neither handle changes.
      LRESULT old = 0;
      if (wParam == IMAGE_BITMAP) {
        old = reinterpret_cast<LRESULT>(d->bitmap);
        d->bitmap = reinterpret_cast<HBITMAP>(lParam);
      } else if (wParam == IMAGE_ICON) {
        old = reinterpret_cast<LRESULT>(d->icon);
        d->icon = reinterpret_cast<HICON>(lParam);
      }
      InvalidateRect(hwnd, nullptr, TRUE);
      return old;
    }
  }
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

}  // namespace

LRESULT ButtonWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return RunProc<TButton>(hwnd, msg, wParam, lParam, Handle);
}

}  // namespace winctrls
