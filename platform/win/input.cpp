// Mouse and keyboard input: injected events become messages when the loop takes them
// (hit-testing, WM_SETCURSOR, click activation, double clicks, capture, hooks), keyboard
// state, the US layout behind TranslateMessage, and mouse tracking.
#include "platform/win/internal.h"

#include "platform/core/encoding.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

namespace wm {

bool MatchesWindowFilter(HWND filter, HWND h);

namespace {

// Setting, restarting and killing the hover timer go by this id, so they must share it.
constexpr UINT_PTR kHoverTimer = 0xFFF0;

// A range of 0 to 0 lets any message through.
bool InRange(UINT m, UINT lo, UINT hi) { return (lo == 0 && hi == 0) || (m >= lo && m <= hi); }

// Bit 0x80 means down and bit 1 is the toggle, which flips only when an up key goes down. From
// 0x00 a press gives 0x81, a repeat leaves 0x81, the release gives 0x01 and the next press 0x80.
void SetKey(BYTE* k, int vk, bool down) {
  auto set = [&](int v) {
    if (down) {
      if (!(k[v] & 0x80)) k[v] ^= 1;
      k[v] |= 0x80;
    } else {
      k[v] &= static_cast<BYTE>(~0x80);
    }
  };
  set(vk);
  // Keeps the generic modifier in step with its left and right keys. A generic key counts as the
  // left one. With both Shift keys down, releasing one leaves VK_SHIFT down until the other is
  // released too.
  auto pair = [&](int generic, int left, int right) {
    if (vk == generic) {
      set(left);
    } else if (vk == left || vk == right) {
      int other = vk == left ? right : left;
      if (down || !(k[other] & 0x80)) set(generic);
    }
  };
  pair(VK_SHIFT, VK_LSHIFT, VK_RSHIFT);
  pair(VK_CONTROL, VK_LCONTROL, VK_RCONTROL);
  pair(VK_MENU, VK_LMENU, VK_RMENU);
}

// Reads the generic VK_SHIFT and VK_CONTROL, which SetKey maintains for either side.
WPARAM MouseKeyFlags(const BYTE* k) {
  WPARAM f = 0;
  if (k[VK_LBUTTON] & 0x80) f |= MK_LBUTTON;
  if (k[VK_RBUTTON] & 0x80) f |= MK_RBUTTON;
  if (k[VK_MBUTTON] & 0x80) f |= MK_MBUTTON;
  if (k[VK_SHIFT] & 0x80) f |= MK_SHIFT;
  if (k[VK_CONTROL] & 0x80) f |= MK_CONTROL;
  return f;
}

// Set-1 scan codes of the US layout; 0x100 marks an extended key.
int ScanCode(int vk) {
  // The digit row runs 1 to 9 and then 0, so '1' gives 0x02, '9' gives 0x0A and '0' follows at
  // 0x0B.
  if (vk >= '1' && vk <= '9') return 0x02 + (vk - '1');
  if (vk == '0') return 0x0B;
  static const struct {
    char c;
    int sc;
  } letters[] = {{'Q', 0x10}, {'W', 0x11}, {'E', 0x12}, {'R', 0x13}, {'T', 0x14}, {'Y', 0x15}, {'U', 0x16},
                 {'I', 0x17}, {'O', 0x18}, {'P', 0x19}, {'A', 0x1E}, {'S', 0x1F}, {'D', 0x20}, {'F', 0x21},
                 {'G', 0x22}, {'H', 0x23}, {'J', 0x24}, {'K', 0x25}, {'L', 0x26}, {'Z', 0x2C}, {'X', 0x2D},
                 {'C', 0x2E}, {'V', 0x2F}, {'B', 0x30}, {'N', 0x31}, {'M', 0x32}};
  // Letters need a table because scan codes follow the rows of the keyboard, not the alphabet.
  for (auto& l : letters)
    if (l.c == vk) return l.sc;
  // F1 to F10 are consecutive, 0x3B to 0x44; F11 and F12 lie apart and are in the switch.
  if (vk >= VK_F1 && vk <= VK_F10) return 0x3B + (vk - VK_F1);
  switch (vk) {
    case VK_ESCAPE: return 0x01;
    case VK_OEM_MINUS: return 0x0C;
    case VK_OEM_PLUS: return 0x0D;
    case VK_BACK: return 0x0E;
    case VK_TAB: return 0x0F;
    case VK_OEM_4: return 0x1A;
    case VK_OEM_6: return 0x1B;
    case VK_RETURN: return 0x1C;
    case VK_CONTROL:
    case VK_LCONTROL: return 0x1D;
    case VK_RCONTROL: return 0x11D;
    case VK_OEM_1: return 0x27;
    case VK_OEM_7: return 0x28;
    case VK_OEM_3: return 0x29;
    case VK_SHIFT:
    case VK_LSHIFT: return 0x2A;
    case VK_OEM_5: return 0x2B;
    case VK_OEM_COMMA: return 0x33;
    case VK_OEM_PERIOD: return 0x34;
    case VK_OEM_2: return 0x35;
    case VK_RSHIFT: return 0x36;
    case VK_MULTIPLY: return 0x37;
    case VK_MENU:
    case VK_LMENU: return 0x38;
    case VK_RMENU: return 0x138;
    case VK_SPACE: return 0x39;
    case VK_CAPITAL: return 0x3A;
    case VK_NUMLOCK: return 0x145;
    case VK_SCROLL: return 0x46;
    case VK_NUMPAD7: return 0x47;
    case VK_HOME: return 0x147;
    case VK_NUMPAD8: return 0x48;
    case VK_UP: return 0x148;
    case VK_NUMPAD9: return 0x49;
    case VK_PRIOR: return 0x149;
    case VK_SUBTRACT: return 0x4A;
    case VK_NUMPAD4: return 0x4B;
    case VK_LEFT: return 0x14B;
    case VK_NUMPAD5:
    case VK_CLEAR: return 0x4C;
    case VK_NUMPAD6: return 0x4D;
    case VK_RIGHT: return 0x14D;
    case VK_ADD: return 0x4E;
    case VK_NUMPAD1: return 0x4F;
    case VK_END: return 0x14F;
    case VK_NUMPAD2: return 0x50;
    case VK_DOWN: return 0x150;
    case VK_NUMPAD3: return 0x51;
    case VK_NEXT: return 0x151;
    case VK_NUMPAD0: return 0x52;
    case VK_INSERT: return 0x152;
    case VK_DECIMAL: return 0x53;
    case VK_DELETE: return 0x153;
    case VK_F11: return 0x57;
    case VK_F12: return 0x58;
    case VK_LWIN: return 0x15B;
    case VK_RWIN: return 0x15C;
    case VK_APPS: return 0x15D;
    case VK_DIVIDE: return 0x135;
    case VK_SNAPSHOT: return 0x137;
  }
  // 0 means no known scan code; callers that search by scan code must not treat it as a match.
  return 0;
}

// The character a key gives on the US layout, or 0.
int KeyChar(int vk, const BYTE* k) {
  bool shift = (k[VK_SHIFT] & 0x80) != 0, ctrl = (k[VK_CONTROL] & 0x80) != 0, alt = (k[VK_MENU] & 0x80) != 0,
       caps = (k[VK_CAPITAL] & 1) != 0;
  // Ctrl with Alt gives no character on this layout.
  if (ctrl && alt) return 0;
  if (vk >= 'A' && vk <= 'Z') {
    // Ctrl and a letter give its place in the alphabet: Ctrl+C is 3.
    if (ctrl) return vk - 'A' + 1;
    // Shift and Caps Lock cancel each other out, so a letter is upper case when exactly one of
    // them is on. Adding 32 makes it lower case.
    return (shift != caps) ? vk : vk + 32;
  }
  if (vk >= '0' && vk <= '9') {
    if (ctrl) return 0;
    static const char shifted[] = ")!@#$%^&*(";
    return shift ? shifted[vk - '0'] : vk;
  }
  if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) return '0' + (vk - VK_NUMPAD0);
  struct TOem {
    int vk;
    char plain, shifted, control;
  };
  static const TOem oem[] = {{VK_OEM_1, ';', ':', 0},      {VK_OEM_PLUS, '=', '+', 0},   {VK_OEM_COMMA, ',', '<', 0},
                             {VK_OEM_MINUS, '-', '_', 31}, {VK_OEM_PERIOD, '.', '>', 0}, {VK_OEM_2, '/', '?', 0},
                             {VK_OEM_3, '`', '~', 0},      {VK_OEM_4, '[', '{', 27},     {VK_OEM_5, '\\', '|', 28},
                             {VK_OEM_6, ']', '}', 29},     {VK_OEM_7, '\'', '"', 0},     {VK_OEM_102, '\\', '|', 28}};
  // The last column is the character with Ctrl held, 0 for none: Ctrl+[ gives 27, the same as
  // Escape.
  for (const TOem& o : oem)
    if (o.vk == vk) return ctrl ? o.control : (shift ? o.shifted : o.plain);
  switch (vk) {
    case VK_SPACE: return ' ';
    case VK_RETURN: return ctrl ? '\n' : '\r';
    case VK_BACK: return ctrl ? 0x7F : 0x08;
    case VK_TAB: return ctrl ? 0 : '\t';
    case VK_ESCAPE: return 0x1B;
    case VK_CANCEL: return ctrl ? 0x03 : 0;
    case VK_MULTIPLY: return '*';
    case VK_ADD: return '+';
    case VK_SUBTRACT: return '-';
    case VK_DECIMAL: return '.';
    case VK_DIVIDE: return '/';
  }
  return 0;
}

// Stamps the event and queues it raw; it becomes a message later, in Cook. The serial identifies
// it while handlers add or remove other events, where an index would go stale.
void PushInput(TInputEvent e) {
  TState& s = S();
  static uint64_t serial = 0;
  e.serial = ++serial;
  e.time = GetTickCount();
  s.input.push_back(e);
  // Records which sort of input is new, for the queue status.
  s.queueNewBits |= e.kind == ikMove ? QS_MOUSEMOVE : IsKeyboardInput(e.kind) ? QS_KEY : QS_MOUSEBUTTON;
}

void StopTracking() {
  TState& s = S();
  // The timer must be killed before the tracking record is cleared, since the record holds the
  // window the timer belongs to.
  if (s.trackingHover) KillSystemTimer(s.tracking.hwndTrack, kHoverTimer);
  s.trackingLeave = s.trackingHover = false;
  s.tracking = TRACKMOUSEEVENT{};
}

// A tracked window the mouse has left gets WM_MOUSELEAVE (or WM_NCMOUSELEAVE).
void CheckLeave(HWND now, LRESULT hit) {
  TState& s = S();
  if (!s.trackingLeave) return;
  bool nonclient = (s.tracking.dwFlags & TME_NONCLIENT) != 0;
  // Inside means the same window and the tracked part of it. With client tracking a hit on the
  // caption counts as having left; with TME_NONCLIENT the same hit is inside and HTCLIENT has
  // left.
  bool inside = now == s.tracking.hwndTrack && ((hit == HTCLIENT) != nonclient);
  if (inside) return;
  // Saved because StopTracking clears the record. Leaving ends hover tracking along with it, so
  // the window has to ask again.
  HWND h = s.tracking.hwndTrack;
  StopTracking();
  if (Wnd(h)) PostInternal(MSG{h, nonclient ? WM_NCMOUSELEAVE : WM_MOUSELEAVE, 0, 0, GetTickCount(), s.cursorPos});
}

void SendSetCursor(TWnd* target, LRESULT hit, UINT msg) {
  Send(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(target->hwnd),
       MAKELPARAM(static_cast<int>(hit), static_cast<int>(msg)));
}

UINT ButtonMessage(int button, bool down, bool nonclient) {
  UINT base = button == VK_RBUTTON ? WM_RBUTTONDOWN : button == VK_MBUTTON ? WM_MBUTTONDOWN : WM_LBUTTONDOWN;
  // Down, up and double-click messages follow one another for a button, and the non-client ones
  // keep the same spacing. Right up on a caption: 0x204 + 1 = 0x205, then 0x205 - 0x201 + 0xA1 =
  // 0xA5, WM_NCRBUTTONUP.
  UINT m = down ? base : base + 1;
  if (nonclient) m = m - WM_LBUTTONDOWN + WM_NCLBUTTONDOWN;
  return m;
}

// Turns a move or button event into a message for its window: find the target, report a leave,
// offer activation, send WM_SETCURSOR, detect double clicks, run the hooks. The steps that send
// can destroy windows, so the target is kept as the handle th and looked up again after them.
void CookMouse(TInputEvent& e) {
  TState& s = S();
  TDepthGuard guard;
  POINT pt = e.pt;
  TWnd* target = nullptr;
  LRESULT hit = HTCLIENT;
  TWnd* cap = Wnd(s.capture);
  // A window with the capture gets the mouse wherever it is, as client input and without a hit
  // test.
  if (cap) {
    target = cap;
  } else {
    target = MouseTarget(pt, hit);
  }
  HWND th = H(target);
  CheckLeave(th, hit);
  s.hoverWnd = th;
  // Done before the event can be dropped, so the button state stays right even when nobody
  // receives the click.
  if (e.kind == ikButton) SetKey(s.cookedKeys, e.button, e.down);
  if (!target || !(target = Wnd(th))) {
    if (e.kind == ikMove && !cap) CursorSetShape(StandardCursor(32512));
    e.dropped = true;
    return;
  }
  bool nonclient = !cap && hit != HTCLIENT;
  UINT msg;
  if (e.kind == ikMove) {
    msg = nonclient ? WM_NCMOUSEMOVE : WM_MOUSEMOVE;
    if (s.trackingHover && th == s.tracking.hwndTrack) {
      POINT d{std::abs(pt.X - s.hoverPt.X), std::abs(pt.Y - s.hoverPt.Y)};
      // Small movements do not restart the hover time. From (10,10), a move to (12,12) still
      // counts as resting, while (13,10) starts the wait again.
      if (d.X > 2 || d.Y > 2) {
        s.hoverPt = pt;
        s.hoverStart = Now();
        for (TTimer& t : s.timers)
          if (t.internal && t.hwnd == th && t.id == kHoverTimer) t.due = Now() + t.interval;
      }
    }
  } else {
    msg = ButtonMessage(e.button, e.down, nonclient);
  }
  if (hit == HTERROR) {
    // a disabled window takes no mouse input; a click on it beeps
    SendSetCursor(target, hit, e.kind == ikMove ? WM_MOUSEMOVE : ButtonMessage(e.button, e.down, false));
    e.dropped = true;
    return;
  }
  // Only a press without capture can activate. The window under the mouse is asked first with
  // WM_MOUSEACTIVATE, and its answer decides separately whether to activate and whether to swallow
  // the click.
  if (e.kind == ikButton && e.down && !cap) {
    TWnd* top = TopLevelOf(target);
    if (top && s.active != top->hwnd && !(top->exStyle & WS_EX_NOACTIVATE) && !(top->style & WS_CHILD) &&
        !top->messageOnly) {
      LRESULT ma = Send(target, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(top->hwnd),
                        MAKELPARAM(static_cast<int>(hit), static_cast<int>(msg)));
      if (ma != MA_NOACTIVATE && ma != MA_NOACTIVATEANDEAT) {
        if ((top = Wnd(top->hwnd))) ActivateWindow(top, WA_CLICKACTIVE);
      }
      if (ma == MA_ACTIVATEANDEAT || ma == MA_NOACTIVATEANDEAT) {
        e.dropped = true;
        return;
      }
      if (!(target = Wnd(th))) {
        e.dropped = true;
        return;
      }
    }
  }
  // While the mouse is captured no WM_SETCURSOR is sent, so the capturing window keeps control of
  // the cursor.
  if (!cap) {
    SendSetCursor(target, hit, msg);
    if (!(target = Wnd(th))) {
      e.dropped = true;
      return;
    }
  }
  if (e.kind == ikButton && e.down) {
    // Non-client areas take double clicks regardless of class; client areas need CS_DBLCLKS.
    bool dblAllowed = nonclient || (target->cls->style & CS_DBLCLKS);
    // The metrics give the full width and height of the area around the first click, so half lies
    // on either side: a width of 4 allows 2 pixels left or right.
    int cx = GetSystemMetrics(SM_CXDOUBLECLK) / 2, cy = GetSystemMetrics(SM_CYDOUBLECLK) / 2;
    bool isDouble = dblAllowed && s.lastClickWnd == th && s.lastClickMsg == msg &&
                    e.time - s.lastClickTime <= s.doubleClickTime && std::abs(pt.X - s.lastClickPt.X) <= cx &&
                    std::abs(pt.Y - s.lastClickPt.Y) <= cy;
    if (isDouble) {
      msg += 2;  // ...BUTTONDOWN -> ...BUTTONDBLCLK
      // Forgetting the click keeps a third one from counting as another double: three quick clicks
      // give down, double-click, down.
      s.lastClickWnd = nullptr;
    } else {
      s.lastClickWnd = th;
      s.lastClickMsg = msg;
      s.lastClickTime = e.time;
      s.lastClickPt = pt;
    }
  }
  MSG m{th, msg, 0, 0, e.time, pt};
  // Non-client messages carry the hit code and screen coordinates, client messages the key flags
  // and client coordinates. The event's own button is already in cookedKeys, so WM_LBUTTONDOWN
  // carries MK_LBUTTON and the matching WM_LBUTTONUP does not.
  if (nonclient) {
    m.wParam = static_cast<WPARAM>(hit);
    m.lParam = MAKELPARAM(pt.X, pt.Y);
  } else {
    POINT o = ClientOrigin(target);
    m.wParam = MouseKeyFlags(s.cookedKeys);
    m.lParam = MAKELPARAM(pt.X - o.X, pt.Y - o.Y);
  }
  if (HasHooks(WH_MOUSE)) {
    MOUSEHOOKSTRUCTEX mh{};
    mh.pt = pt;
    mh.hwnd = th;
    mh.wHitTestCode = static_cast<UINT>(hit);
    // A nonzero answer from a hook swallows the event.
    if (CallHooks(WH_MOUSE, HC_ACTION, msg, reinterpret_cast<LPARAM>(&mh))) {
      e.dropped = true;
      return;
    }
  }
  e.msg = m;
}

// The wheel goes to the focus window, or else the active one, not to the window under the mouse.
// Unlike client mouse messages it carries screen coordinates.
void CookWheel(TInputEvent& e) {
  TState& s = S();
  TWnd* target = Wnd(s.focus);
  if (!target) target = Wnd(s.active);
  if (!target) {
    e.dropped = true;
    return;
  }
  WPARAM flags = MouseKeyFlags(s.cookedKeys);
  MSG m{target->hwnd, WM_MOUSEWHEEL, MAKEWPARAM(static_cast<int>(flags), e.delta), MAKELPARAM(e.pt.X, e.pt.Y),
        e.time,       e.pt};
  if (HasHooks(WH_MOUSE)) {
    TDepthGuard guard;
    MOUSEHOOKSTRUCTEX mh{};
    mh.pt = e.pt;
    mh.hwnd = target->hwnd;
    mh.wHitTestCode = HTCLIENT;
    // The delta sits in the high word: 120 becomes 0x00780000.
    mh.mouseData = static_cast<DWORD>(e.delta) << 16;
    if (CallHooks(WH_MOUSE, HC_ACTION, WM_MOUSEWHEEL, reinterpret_cast<LPARAM>(&mh))) {
      e.dropped = true;
      return;
    }
  }
  e.msg = m;
}

void CookKey(TInputEvent& e) {
  TState& s = S();
  // Read before SetKey changes it, as it tells a repeat from a first press.
  bool wasDown = (s.cookedKeys[e.vk] & 0x80) != 0;
  SetKey(s.cookedKeys, e.vk, e.down);
  TWnd* target = Wnd(s.focus);
  bool noFocus = !target;
  if (!target) target = Wnd(s.active);
  if (!target) {
    e.dropped = true;
    return;
  }
  bool alt = (s.cookedKeys[VK_MENU] & 0x80) != 0, ctrl = (s.cookedKeys[VK_CONTROL] & 0x80) != 0;
  // A key is a system key without a focus window, for F10, and with Alt but not Ctrl. The release
  // of Alt is tested by itself because SetKey has already cleared the Alt bit by then.
  bool sys = noFocus || e.vk == VK_F10 || (alt && !ctrl) ||
             (!e.down && (e.vk == VK_MENU || e.vk == VK_LMENU || e.vk == VK_RMENU) && !ctrl);
  int sc = ScanCode(e.vk);
  // Repeat count 1 in the low word, scan code in bits 16 to 23, bit 24 for extended keys. Pressing
  // A (0x1E) gives 0x001E0001, the right arrow (0x14D) gives 0x014D0001.
  LPARAM lp = 1 | (static_cast<LPARAM>(sc & 0xFF) << 16);
  if (sc & 0x100) lp |= 1 << 24;
  if (sys && !noFocus && alt) lp |= 1 << 29;
  // Bit 30 is the previous state: set on a repeat and on a release. A release sets bit 31 as well,
  // so letting go of A gives 0xC01E0001.
  if (e.down ? wasDown : true) lp |= 1 << 30;
  if (!e.down) lp |= static_cast<LPARAM>(1u << 31);
  lp &= 0xFFFFFFFF;
  UINT msg = e.down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
  // messages name a modifier generically; the scan code tells left from right
  int vk = e.vk;
  if (vk == VK_LSHIFT || vk == VK_RSHIFT) vk = VK_SHIFT;
  if (vk == VK_LCONTROL || vk == VK_RCONTROL) vk = VK_CONTROL;
  if (vk == VK_LMENU || vk == VK_RMENU) vk = VK_MENU;
  if (HasHooks(WH_KEYBOARD)) {
    TDepthGuard guard;
    // Hooks see the real key, because the change to VK_PROCESSKEY comes after them. That key has
    // no character in KeyChar, so TranslateMessage posts none for it.
    if (CallHooks(WH_KEYBOARD, HC_ACTION, static_cast<WPARAM>(vk), lp)) {
      e.dropped = true;
      return;
    }
  }
  // while a composition is open the input method takes the keys, as on the system
  if (e.down && ImeComposing()) vk = VK_PROCESSKEY;
  e.msg = MSG{target->hwnd, msg, static_cast<WPARAM>(vk), lp, e.time, s.cursorPos};
}

void CookChar(TInputEvent& e) {
  TState& s = S();
  // A character arriving during a composition is its result, so the composition ends first and
  // WM_IME_ENDCOMPOSITION precedes WM_CHAR. The target is looked up afterwards because that
  // message's handler may move the focus.
  if (ImeComposing()) ImeCommitting();
  TWnd* target = Wnd(s.focus);
  if (!target) target = Wnd(s.active);
  if (!target) {
    e.dropped = true;
    return;
  }
  e.msg = MSG{target->hwnd, WM_CHAR, e.ch, 1, e.time, s.cursorPos};
}

// The state GetKeyState answers moves only as the messages are taken.
void TakeKeyState(const TInputEvent& e) {
  // There are three key tables: asyncKeys changes at injection, cookedKeys when an event is turned
  // into a message, and keys here, when the program takes the event.
  if (e.kind == ikKey) SetKey(S().keys, e.vk, e.down);
  else if (e.kind == ikButton) SetKey(S().keys, e.button, e.down);
}

// Works on a copy, because the handlers it runs can grow or shrink the queue and leave references
// into it invalid. The cooking mark stays on the queued original, so a message loop nested in a
// handler passes over it. The result is written back by serial and discarded if the event is gone.
void Cook(size_t i) {
  TState& s = S();
  s.input[i].cooking = true;
  TInputEvent e = s.input[i];
  e.cooked = true;
  e.cooking = false;
  switch (e.kind) {
    case ikMove:
    case ikButton: CookMouse(e); break;
    case ikWheel: CookWheel(e); break;
    case ikKey: CookKey(e); break;
    case ikChar: CookChar(e); break;
    case ikComposition:
    case ikCompositionEnd: CookComposition(e); break;
  }
  // handlers may have taken or added events meanwhile
  for (TInputEvent& x : s.input)
    if (x.serial == e.serial) {
      x = e;
      break;
    }
}

}  // namespace

// Walks the queue from the oldest event, turning raw ones into messages on the way, and returns
// the first that fits the filter. Messages that do not fit stay queued already converted, so
// handlers and hooks are not run for them twice.
bool TakeInput(MSG& out, HWND filter, UINT lo, UINT hi, bool remove) {
  TState& s = S();
  for (size_t i = 0; i < s.input.size();) {
    if (s.input[i].cooking) {
      ++i;
      continue;
    }
    if (!s.input[i].cooked) {
      uint64_t serial = s.input[i].serial;
      Cook(i);
      // find it again: handlers may have moved the queue
      size_t j = 0;
      while (j < s.input.size() && s.input[j].serial != serial) ++j;
      // The event was removed by a handler; go on with whatever now stands at this index.
      if (j == s.input.size()) continue;
      i = j;
    }
    TInputEvent& e = s.input[i];
    if (e.dropped) {
      // A dropped event still counts for GetKeyState, otherwise a swallowed release would leave
      // its key down.
      TakeKeyState(e);
      s.input.erase(s.input.begin() + static_cast<ptrdiff_t>(i));
      continue;
    }
    if (InRange(e.msg.message, lo, hi) && MatchesWindowFilter(filter, e.msg.hwnd)) {
      out = e.msg;
      // Without remove the event stays at its place and the key state does not change, so a later
      // call can return it again.
      if (remove) {
        TakeKeyState(e);
        s.input.erase(s.input.begin() + static_cast<ptrdiff_t>(i));
      }
      return true;
    }
    ++i;
  }
  return false;
}

// Discards queued events and tracking without sending messages or stopping timers.
void ResetInputState() {
  TState& s = S();
  std::fill(std::begin(s.keys), std::end(s.keys), 0);
  std::fill(std::begin(s.cookedKeys), std::end(s.cookedKeys), 0);
  std::fill(std::begin(s.asyncKeys), std::end(s.asyncKeys), 0);
  s.input.clear();
  s.cursorPos = POINT{0, 0};
  s.cursorClipped = false;
  s.hoverWnd = nullptr;
  s.trackingLeave = s.trackingHover = false;
  s.tracking = TRACKMOUSEEVENT{};
  s.lastClickWnd = nullptr;
  s.doubleClickTime = 500;
}

}  // namespace wm

using namespace wm;

// ---------------------------------------------------------------------------------
// Injection

void InjectMouseMove(int x, int y) {
  TState& s = S();
  if (s.cursorClipped) {
    // Right and bottom are exclusive: a clip from 0 to 100 stops x at 99. The max keeps the bounds
    // in order for an empty clip.
    x = std::clamp(x, s.cursorClip.Left, std::max(s.cursorClip.Left, s.cursorClip.Right - 1));
    y = std::clamp(y, s.cursorClip.Top, std::max(s.cursorClip.Top, s.cursorClip.Bottom - 1));
  }
  s.cursorPos = POINT{x, y};
  // Successive moves merge into one as long as the last event is a move not yet being processed. A
  // button or key in between prevents it, so clicks keep their place relative to the moves.
  if (!s.input.empty() && s.input.back().kind == ikMove && !s.input.back().cooked && !s.input.back().cooking) {
    s.input.back().pt = s.cursorPos;
    s.input.back().time = GetTickCount();
    return;
  }
  TInputEvent e;
  e.kind = ikMove;
  e.pt = s.cursorPos;
  PushInput(e);
}

void InjectMouseButton(int button, bool down) {
  TState& s = S();
  // Button codes other than right and middle count as the left button.
  if (button != VK_RBUTTON && button != VK_MBUTTON) button = VK_LBUTTON;
  SetKey(s.asyncKeys, button, down);
  TInputEvent e;
  e.kind = ikButton;
  e.pt = s.cursorPos;
  e.button = button;
  e.down = down;
  PushInput(e);
}

void InjectMouseWheel(int delta) {
  TInputEvent e;
  e.kind = ikWheel;
  e.pt = S().cursorPos;
  e.delta = delta;
  PushInput(e);
}

void InjectKey(int vk, bool down) {
  // The key is used as an index into the 256-entry tables, so values outside 1 to 0xFE are
  // ignored.
  if (vk <= 0 || vk > 0xFE) return;
  SetKey(S().asyncKeys, vk, down);
  TInputEvent e;
  e.kind = ikKey;
  e.vk = vk;
  e.down = down;
  PushInput(e);
}

// Queues one character event for each byte of the ANSI form, so a double-byte character arrives as
// two WM_CHAR messages in a row.
void InjectText(const WideString& text) {
  for (size_t i = 0; i < text.size(); ++i) {
    WideString one(1, text[i]);
    // Both halves of a surrogate pair must be converted together.
    if (text[i] >= 0xD800 && text[i] < 0xDC00 && i + 1 < text.size()) one += text[++i];
    // Line ends become a single carriage return, as the Enter key gives: the line feed of "\r\n"
    // is skipped, and a lone "\n" turns into "\r".
    if (one == u"\n" && i > 0 && text[i - 1] == u'\r') continue;
    if (one == u"\n") one[0] = u'\r';
    AnsiString bytes = WideToAnsi(one);
    for (char c : bytes) {
      TInputEvent e;
      e.kind = ikChar;
      e.ch = static_cast<BYTE>(c);
      PushInput(e);
    }
  }
}

void InjectComposition(const WideString& text, int cursor) {
  TInputEvent e;
  e.kind = ikComposition;
  e.text = text;
  e.cursor = cursor;
  PushInput(e);
}

void InjectCompositionEnd() {
  TInputEvent e;
  e.kind = ikCompositionEnd;
  PushInput(e);
}

// ---------------------------------------------------------------------------------
// Keyboard state and translation

SHORT GetKeyState(int vk) {
  if (vk < 0 || vk > 255) return 0;
  BYTE k = S().keys[vk];
  // 0xFF80 makes the result negative while the key is down, and bit 0 is the toggle: a stored 0x81
  // gives 0xFF81.
  return static_cast<SHORT>(((k & 0x80) ? 0xFF80 : 0) | (k & 1));
}

SHORT GetAsyncKeyState(int vk) {
  if (vk < 0 || vk > 255) return 0;
  // Follows injection, so it can be ahead of GetKeyState while events wait in the queue. The
  // toggle bit is not reported.
  return static_cast<SHORT>((S().asyncKeys[vk] & 0x80) ? 0x8000 : 0);
}

BOOL GetKeyboardState(BYTE* state) {
  if (!state) return FALSE;
  std::copy(std::begin(S().keys), std::end(S().keys), state);
  return TRUE;
}

BOOL SetKeyboardState(const BYTE* state) {
  if (!state) return FALSE;
  TState& s = S();
  // Events already turned into messages but not taken keep their keys.
  for (int vk = 0; vk < 256; ++vk)
    if (s.keys[vk] != state[vk]) s.cookedKeys[vk] = s.keys[vk] = state[vk];
  return TRUE;
}

BOOL TranslateMessage(const MSG* msg) {
  if (!msg) return FALSE;
  if (msg->message == WM_KEYUP || msg->message == WM_SYSKEYUP) return TRUE;
  if (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN) return FALSE;
  // Uses the key state as of the messages taken, so Shift counts as it was when this key was
  // pressed, even if it has been released since.
  int ch = KeyChar(static_cast<int>(msg->wParam), S().keys);
  if (ch)
    PostInternal(MSG{msg->hwnd, msg->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR, static_cast<WPARAM>(ch), msg->lParam,
                     msg->time, msg->pt});
  return TRUE;
}

int ToAscii(UINT vk, UINT, const BYTE* keyState, WORD* chars, UINT) {
  if (!keyState || !chars) return 0;
  int ch = KeyChar(static_cast<int>(vk), keyState);
  if (!ch) return 0;
  *chars = static_cast<WORD>(ch);
  return 1;
}

UINT MapVirtualKeyA(UINT code, UINT mapType) {
  switch (mapType) {
    // Cuts off the extended mark: VK_LEFT, 0x14B, gives 0x4B.
    case MAPVK_VK_TO_VSC: return static_cast<UINT>(ScanCode(static_cast<int>(code)) & 0xFF);
    case MAPVK_VSC_TO_VK:
    case MAPVK_VSC_TO_VK_EX:
      for (int vk = 1; vk < 255; ++vk) {
        if (vk == VK_LSHIFT || vk == VK_LCONTROL || vk == VK_LMENU) continue;
        int sc = ScanCode(vk);
        // Extended keys are passed over, so 0x4B finds VK_NUMPAD4 and not VK_LEFT. The test for 0
        // keeps code 0 from matching keys without a scan code.
        if (sc && (sc & 0xFF) == static_cast<int>(code) && !(sc & 0x100)) {
          if (mapType == MAPVK_VSC_TO_VK_EX && vk == VK_SHIFT) return VK_LSHIFT;
          return static_cast<UINT>(vk);
        }
      }
      return 0;
    case MAPVK_VK_TO_CHAR: {
      // Characters are those with no modifier held, with letters raised to upper case: VK 'A'
      // gives 'a' and then 'A'.
      BYTE none[256] = {};
      int ch = KeyChar(static_cast<int>(code), none);
      if (ch >= 'a' && ch <= 'z') ch -= 32;
      return static_cast<UINT>(ch);
    }
  }
  return 0;
}

// Searches by trying the keys through KeyChar: plain first, then with Shift (0x100), then with
// Ctrl (0x200). 'a' gives 0x41, 'A' 0x141 and character 1 gives 0x241; -1 means that no key
// produces it.
SHORT VkKeyScanA(char ch) {
  BYTE k[256] = {};
  for (int shift = 0; shift < 2; ++shift) {
    k[VK_SHIFT] = shift ? 0x80 : 0;
    for (int vk = 1; vk < 255; ++vk)
      if (KeyChar(vk, k) == static_cast<unsigned char>(ch) && !(vk >= VK_NUMPAD0 && vk <= VK_DIVIDE))
        return static_cast<SHORT>(vk | (shift ? 0x100 : 0));
  }
  k[VK_SHIFT] = 0;
  k[VK_CONTROL] = 0x80;
  for (int vk = 1; vk < 255; ++vk)
    if (KeyChar(vk, k) == static_cast<unsigned char>(ch)) return static_cast<SHORT>(vk | 0x200);
  return -1;
}

UINT GetKBCodePage() { return 936; }

// ---------------------------------------------------------------------------------
// Mouse tracking

BOOL TrackMouseEvent(TRACKMOUSEEVENT* tme) {
  if (!tme || tme->cbSize < sizeof(TRACKMOUSEEVENT)) {
    SetError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  TState& s = S();
  if (tme->dwFlags & TME_QUERY) {
    *tme = s.tracking;
    tme->cbSize = sizeof(TRACKMOUSEEVENT);
    tme->dwFlags =
        (s.trackingLeave ? TME_LEAVE : 0) | (s.trackingHover ? TME_HOVER : 0) | (s.tracking.dwFlags & TME_NONCLIENT);
    if (!tme->dwFlags) tme->hwndTrack = nullptr;
    return TRUE;
  }
  TWnd* w = Wnd(tme->hwndTrack);
  if (!w) {
    SetError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  if (tme->dwFlags & TME_CANCEL) {
    // Cancelling for a window that is not the tracked one changes nothing, yet still succeeds.
    if (s.tracking.hwndTrack == tme->hwndTrack) {
      if (tme->dwFlags & TME_LEAVE) s.trackingLeave = false;
      if (tme->dwFlags & TME_HOVER) {
        s.trackingHover = false;
        KillSystemTimer(tme->hwndTrack, kHoverTimer);
      }
    }
    return TRUE;
  }
  // One window is tracked at a time; a request for another replaces the earlier one, whose hover
  // timer is killed.
  if (s.tracking.hwndTrack && s.tracking.hwndTrack != tme->hwndTrack) StopTracking();
  s.tracking.cbSize = sizeof(TRACKMOUSEEVENT);
  s.tracking.hwndTrack = tme->hwndTrack;
  s.tracking.dwFlags = tme->dwFlags & (TME_LEAVE | TME_HOVER | TME_NONCLIENT);
  s.tracking.dwHoverTime = tme->dwHoverTime == HOVER_DEFAULT ? 400 : tme->dwHoverTime;
  bool nonclient = (tme->dwFlags & TME_NONCLIENT) != 0;
  if (tme->dwFlags & TME_LEAVE) {
    s.trackingLeave = true;
    // not over the window already: the leave comes at once
    LRESULT hit = HTNOWHERE;
    // With the capture held, the mouse counts as over the capturing window's client area, or as
    // over nothing if another window holds it.
    TWnd* under = Wnd(s.capture) ? nullptr : MouseTarget(s.cursorPos, hit);
    if (Wnd(s.capture) == w) {
      under = w;
      hit = HTCLIENT;
    }
    CheckLeave(H(under), hit);
  }
  if ((tme->dwFlags & TME_HOVER) && Wnd(tme->hwndTrack)) {
    s.trackingHover = true;
    s.hoverPt = s.cursorPos;
    s.hoverStart = Now();
    HWND h = tme->hwndTrack;
    SetInternalTimer(h, kHoverTimer, s.tracking.dwHoverTime, [h, nonclient] {
      TState& st = S();
      // Killed on its first tick, so a hover is reported once per request. The callback keeps the
      // handle, not the pointer, because the window may be gone by then, and it checks that
      // tracking and mouse are still on that window.
      KillSystemTimer(h, kHoverTimer);
      if (!st.trackingHover || st.tracking.hwndTrack != h || st.hoverWnd != h) return;
      st.trackingHover = false;
      TWnd* tw = Wnd(h);
      if (!tw) return;
      POINT o = ClientOrigin(tw);
      POINT p = st.cursorPos;
      MSG m{h,
            nonclient ? WM_NCMOUSEHOVER : WM_MOUSEHOVER,
            MouseKeyFlags(st.keys),
            nonclient ? MAKELPARAM(p.X, p.Y) : MAKELPARAM(p.X - o.X, p.Y - o.Y),
            GetTickCount(),
            p};
      PostInternal(m);
    });
  }
  return TRUE;
}

int GetKeyNameTextA(LONG lParam, LPSTR name, int size) {
  if (!name || size <= 0) return 0;
  // Takes apart what CookKey put together: 0x014D0001 gives scan code 0x4D and the extended bit,
  // so 0x14D is searched for and "Right" is the name.
  int scan = (lParam >> 16) & 0xFF;
  bool extended = (lParam >> 24) & 1;
  int want = scan | (extended ? 0x100 : 0);
  int vk = 0;
  for (int v = 1; v < 255 && !vk; ++v) {
    // Skipping the left variants makes the generic key answer, so the left Shift is called "Shift"
    // while the right one has a name of its own.
    if (v == VK_LSHIFT || v == VK_LCONTROL || v == VK_LMENU) continue;
    if (ScanCode(v) == want) vk = v;
  }
  static const struct {
    int vk;
    const char* name;
  } names[] = {
      {VK_ESCAPE, "Esc"},         {VK_BACK, "Backspace"},      {VK_TAB, "Tab"},           {VK_RETURN, "Enter"},
      {VK_CONTROL, "Ctrl"},       {VK_RCONTROL, "Right Ctrl"}, {VK_SHIFT, "Shift"},       {VK_RSHIFT, "Right Shift"},
      {VK_MENU, "Alt"},           {VK_RMENU, "Right Alt"},     {VK_SPACE, "Space"},       {VK_CAPITAL, "Caps Lock"},
      {VK_NUMLOCK, "Num Lock"},   {VK_SCROLL, "Scroll Lock"},  {VK_HOME, "Home"},         {VK_UP, "Up"},
      {VK_PRIOR, "Page Up"},      {VK_LEFT, "Left"},           {VK_RIGHT, "Right"},       {VK_END, "End"},
      {VK_DOWN, "Down"},          {VK_NEXT, "Page Down"},      {VK_INSERT, "Insert"},     {VK_DELETE, "Delete"},
      {VK_MULTIPLY, "Num *"},     {VK_SUBTRACT, "Num -"},      {VK_ADD, "Num +"},         {VK_DIVIDE, "Num /"},
      {VK_DECIMAL, "Num Del"},    {VK_NUMPAD0, "Num 0"},       {VK_NUMPAD1, "Num 1"},     {VK_NUMPAD2, "Num 2"},
      {VK_NUMPAD3, "Num 3"},      {VK_NUMPAD4, "Num 4"},       {VK_NUMPAD5, "Num 5"},     {VK_NUMPAD6, "Num 6"},
      {VK_NUMPAD7, "Num 7"},      {VK_NUMPAD8, "Num 8"},       {VK_NUMPAD9, "Num 9"},     {VK_LWIN, "Left Windows"},
      {VK_RWIN, "Right Windows"}, {VK_APPS, "Application"},    {VK_SNAPSHOT, "Prnt Scrn"}};
  std::string text;
  for (auto& n : names)
    if (n.vk == vk) text = n.name;
  if (text.empty() && vk >= VK_F1 && vk <= VK_F24) text = "F" + std::to_string(vk - VK_F1 + 1);
  // Keys without a name in the table take their unshifted character, with letters in upper case.
  if (text.empty() && vk) {
    BYTE none[256] = {};
    int ch = KeyChar(vk, none);
    if (ch > ' ' && ch < 0x7F) text = std::string(1, static_cast<char>(ch >= 'a' && ch <= 'z' ? ch - 32 : ch));
  }
  // Leaves room for the terminator: with size 4, "Enter" is cut to "Ent" and 3 is returned. An
  // unknown key gives an empty string and 0.
  int n = std::min(static_cast<int>(text.size()), size - 1);
  std::memcpy(name, text.data(), static_cast<size_t>(n));
  name[n] = 0;
  return n;
}
