// Scroll bars: the standard bars of the non-client area and the SCROLLBAR control, their
// information, classic drawing and the tracking loop behind a click.
#include "platform/win/internal.h"

#include "platform/core/owned.h"
#include "platform/core/sysutils.h"

#include <algorithm>

namespace wm {

namespace {

// Classic auto-repeat: a pause after the first step, then steady steps.
constexpr UINT kRepeatDelay = 350, kRepeatRate = 50;
// Track compares this id with wParam of WM_SYSTIMER to tell its own auto-repeat ticks from other
// system timers of the window.
constexpr UINT_PTR kScrollTimer = 0xFFFE;
// Lower limit in pixels for a thumb sized from the page, so that a small page in a huge range
// still leaves something to grab.
constexpr int kMinThumb = 8;

// The order matters: values 1 to 5 are used directly as indexes into rgstate by FillBarInfo, where
// 0 stands for the whole bar, and PartAt returns them from the start of the bar to its end.
enum TPart { spNone = 0, spArrowUp, spPageUp, spThumb, spPageDown, spArrowDown };

// The class name alone is not enough, since a class built on this window procedure has another
// name; the procedure sets sbControl on such windows when it first handles a message.
bool IsScrollBarControl(const TWnd* w) {
  return w->sbControl || (w->cls->system && StrEqualNoCase(w->cls->name, "ScrollBar"));
}

// Geometry of one bar along its own axis. Everything but rc is an offset from the top or left end
// of the bar, so the same arithmetic serves both directions; PartRect turns offsets back into
// rectangles. thumbStart and thumbEnd mean something only when thumb is true.
struct TLayout {
  bool vertical = true;
  RECT rc;
  int len = 0, arrow = 0;
  int shaftStart = 0, shaftEnd = 0;
  bool thumb = false;
  int thumbStart = 0, thumbEnd = 0;
};

// The highest position that can be reached, where the last page just touches the end of the range.
// For 0..99 with a page of 10 it is 90; with a page of 0 or 1 it is 99. It is never below min.
int MaxPos(const TScrollBarInfo& s) { return std::max(s.min, s.max - std::max(static_cast<int>(s.page) - 1, 0)); }

bool Scrollable(const TScrollBarInfo& s) { return ScrollRangeNeedsBar(s.min, s.max, s.page); }

// Computes where the arrows, shaft and thumb lie; drawing, hit testing and dragging share it so
// that they agree. Example: a length of 232 with arrows of 16 leaves a shaft of 200. For 0..99,
// page 10, position 45, the thumb is 20 long, its travel is 180, its offset is MulDiv(45, 180, 90)
// = 90, and it covers 106 to 126.
TLayout Layout(const RECT& rc, bool vertical, const TScrollBarInfo& s, bool enabled) {
  TLayout l;
  l.vertical = vertical;
  l.rc = rc;
  l.len = vertical ? rc.Height() : rc.Width();
  int a = GetSystemMetrics(vertical ? SM_CYVSCROLL : SM_CXHSCROLL);
  // On a bar too short for two full arrows they shrink to half the length each, so they never
  // overlap.
  l.arrow = std::min(a, l.len / 2);
  l.shaftStart = l.arrow;
  l.shaftEnd = l.len - l.arrow;
  int shaft = l.shaftEnd - l.shaftStart;
  // The arrows and shaft are already filled in here, so a bar without a thumb can still be drawn
  // and hit on its arrows.
  if (!enabled || s.disabled == ESB_DISABLE_BOTH || !Scrollable(s) || shaft <= 0) return l;
  int thumbLen = s.page ? std::max(MulDiv(static_cast<int>(s.page), shaft, s.max - s.min + 1), kMinThumb)
                        : GetSystemMetrics(vertical ? SM_CYVTHUMB : SM_CXHTHUMB);
  // A thumb that would fill the shaft has no room to move, so it is left out.
  if (thumbLen >= shaft) return l;
  // During a drag the thumb follows trackPos, because pos changes only when the owner of the bar
  // sets it.
  int pos = s.tracking ? s.trackPos : s.pos;
  int span = MaxPos(s) - s.min;
  // A span of 0 must not reach MulDiv as a divisor; the thumb then rests at the start.
  int off = span > 0 ? MulDiv(pos - s.min, shaft - thumbLen, span) : 0;
  off = std::clamp(off, 0, shaft - thumbLen);
  l.thumb = true;
  l.thumbStart = l.shaftStart + off;
  l.thumbEnd = l.thumbStart + thumbLen;
  return l;
}

// Finds the part under a point given in the same coordinates as l.rc. Without a thumb the whole
// shaft counts as spNone, so a click there starts no paging.
int PartAt(const TLayout& l, POINT p) {
  if (!PtInRect(l.rc, p)) return spNone;
  int a = l.vertical ? p.Y - l.rc.Top : p.X - l.rc.Left;
  if (a < l.shaftStart) return spArrowUp;
  if (a >= l.shaftEnd) return spArrowDown;
  if (!l.thumb) return spNone;
  if (a < l.thumbStart) return spPageUp;
  if (a >= l.thumbEnd) return spPageDown;
  return spThumb;
}

// Turns the stretch a..b along the axis into a rectangle across the full thickness of the bar.
RECT PartRect(const TLayout& l, int a, int b) {
  return l.vertical ? RECT(l.rc.Left, l.rc.Top + a, l.rc.Right, l.rc.Top + b)
                    : RECT(l.rc.Left + a, l.rc.Top, l.rc.Left + b, l.rc.Bottom);
}

// IfChanged: a window's own bar drawn as it stands is left as it is (a grid sets its
// bars several times for each change of its rows).
void RedrawBar(TWnd* w, int bar, bool IfChanged = false) {
  if (!IsVisibleTree(w)) return;
  // A control is repainted through its own WM_PAINT, at once; a standard bar is drawn straight
  // into the window DC below.
  if (bar == SB_CTL) {
    RedrawWindow(w->hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_NOCHILDREN);
    return;
  }
  RECT rc;
  if (!ScrollBarRect(w, bar, rc)) return;
  TScrollBarInfo* s = ScrollInfoOf(w, bar, false);
  if (IfChanged && s && s->drawn == s->AsDrawn(rc, w->style)) return;
  HDC dc = GetWindowDC(w->hwnd);
  DrawScrollBar(w, dc, bar, rc, false);
  ReleaseDC(w->hwnd, dc);
  // Looked up again because DrawScrollBar creates missing information. It also clears drawn.valid,
  // so what was drawn has to be recorded after it, not before.
  if ((s = ScrollInfoOf(w, bar, false))) s->drawn = s->AsDrawn(rc, w->style);
}

// A bar flipped back and forth by the size changes its flips cause: a window that decides
// its bar otherwise than the bar's information does hides it in the WM_SIZE of its
// showing, shows it again in the next, and so on. Within one chain of such size changes,
// one inside the other, a bar shown or hidden twice already is not hidden again: it
// stays, disabled when it has nothing to scroll, and the chain settles. (One flip back
// is a window taking back what it showed on what it knew before.)
void ShowBars(TWnd* w, int bar, bool show) {
  const DWORD bits = bar == SB_HORZ ? WS_HSCROLL : bar == SB_VERT ? WS_VSCROLL : (WS_HSCROLL | WS_VSCROLL);
  w->sbCreated = true;
  DWORD style = show ? (w->style | bits) : (w->style & ~bits);
  for (int b : {SB_HORZ, SB_VERT}) {
    const DWORD bit = b == SB_HORZ ? WS_HSCROLL : WS_VSCROLL;
    // Only a hide of a bar now showing, with at least two flips in this chain, is overruled. The
    // other bar in an SB_BOTH call can still be hidden.
    if (show || !(bits & bit & w->style) || w->sbFlips[b] < 2) continue;
    style |= bit;
    TScrollBarInfo& s = w->sb[b];
    if (!Scrollable(s) && s.disabled != ESB_DISABLE_BOTH) {
      s.disabled = ESB_DISABLE_BOTH;
      // Marks the disabling as automatic, so that SetInfo may lift it once there is something to
      // scroll again.
      s.autoDisabled = true;
      RedrawBar(w, b);
    }
  }
  // Nothing to change means no flip counted and no frame update, which is also how an overruled
  // hide ends the chain.
  if (style == w->style) return;
  for (int b : {SB_HORZ, SB_VERT})
    if ((style ^ w->style) & (b == SB_HORZ ? WS_HSCROLL : WS_VSCROLL)) ++w->sbFlips[b];
  w->style = style;
  // Counts the calls nested in one another: UpdateNcScrollBars can resize the client area, and the
  // window's answer may come back here. The outermost call to finish clears the flip counts, and
  // it finds the window by handle because it may have been destroyed meanwhile.
  ++w->sbChain;
  const HWND h = w->hwnd;
  auto done = Finally([h] {
    TWnd* x = Wnd(h);
    if (x && --x->sbChain == 0) x->sbFlips[SB_HORZ] = x->sbFlips[SB_VERT] = 0;
  });
  UpdateNcScrollBars(w);
}

// Stores the fields named in fMask, brings them into range, then decides whether the bar is shown
// or disabled. Returns the resulting position, which may differ from the one asked for, or 0 when
// there is no bar or the window is gone.
int SetInfo(TWnd* w, int bar, const SCROLLINFO* si, BOOL redraw) {
  HWND h = w->hwnd;
  TScrollBarInfo* s = ScrollInfoOf(w, bar, true);
  if (!s) return 0;
  if (si->fMask & SIF_RANGE) {
    s->min = si->nMin;
    // A maximum below the minimum gives an empty range at nMin.
    s->max = std::max(si->nMin, si->nMax);
  }
  if (si->fMask & SIF_PAGE) s->page = si->nPage;
  if (si->fMask & SIF_POS) s->pos = si->nPos;
  int range = s->max - s->min;
  // The page is held to the number of positions, then the position to MaxPos. With 0..9, a page of
  // 50 becomes 10, MaxPos becomes 0 and any position ends at 0. The page has to come first, as
  // MaxPos depends on it.
  if (s->page > static_cast<UINT>(range) + 1) s->page = static_cast<UINT>(range) + 1;
  s->pos = std::clamp(s->pos, s->min, MaxPos(*s));
  // A change of position alone neither shows nor hides a bar.
  if (si->fMask & (SIF_RANGE | SIF_PAGE)) {
    bool needed = Scrollable(*s);
    // With SIF_DISABLENOSCROLL a bar with nothing to scroll stays visible and is disabled. Only a
    // bar disabled this way is enabled again; one disabled by EnableScrollBar keeps its state.
    if (si->fMask & SIF_DISABLENOSCROLL) {
      if (!needed) {
        s->disabled = ESB_DISABLE_BOTH;
        s->autoDisabled = true;
      } else if (s->autoDisabled) {
        s->disabled = ESB_ENABLE_BOTH;
        s->autoDisabled = false;
      }
      if (bar != SB_CTL) ShowBars(w, bar, true);
    } else if (bar != SB_CTL) {
      if (needed && s->autoDisabled) {
        s->disabled = ESB_ENABLE_BOTH;
        s->autoDisabled = false;
      }
      ShowBars(w, bar, needed);
    }
  }
  // Showing or hiding a bar can run the window's own handlers, which may destroy it, so both
  // pointers are fetched again.
  if (!(w = Wnd(h))) return 0;
  s = ScrollInfoOf(w, bar, false);
  if (redraw) RedrawBar(w, bar, true);
  return s ? s->pos : 0;
}

BOOL GetInfo(TWnd* w, int bar, SCROLLINFO* si) {
  TScrollBarInfo* s = ScrollInfoOf(w, bar, false);
  if (!s || !si) {
    SetError(ERROR_NO_SCROLLBARS);
    return FALSE;
  }
  if (si->fMask & SIF_RANGE) {
    si->nMin = s->min;
    si->nMax = s->max;
  }
  if (si->fMask & SIF_PAGE) si->nPage = s->page;
  if (si->fMask & SIF_POS) si->nPos = s->pos;
  // Outside a tracking loop there is no track position, and the plain position is reported.
  if (si->fMask & SIF_TRACKPOS) si->nTrackPos = s->tracking ? s->trackPos : s->pos;
  return TRUE;
}

// rcBarWin is relative to the window for a standard bar and to the client area for a control; the
// matching origin is added to give screen coordinates. The thumb offsets stay relative to the bar
// itself.
void FillBarInfo(TWnd* w, int bar, const RECT& rcBarWin, bool visible, SCROLLBARINFO* sbi) {
  TScrollBarInfo* s = ScrollInfoOf(w, bar, false);
  // Stands in when the window has no bar information yet, so the query still gets an answer.
  TScrollBarInfo empty;
  if (!s) s = &empty;
  bool vertical = bar == SB_VERT || (bar == SB_CTL && (w->style & SBS_VERT));
  TLayout l = Layout(rcBarWin, vertical, *s, !(w->style & WS_DISABLED));
  POINT o = bar == SB_CTL ? ClientOrigin(w) : WindowOrigin(w);
  sbi->rcScrollBar = rcBarWin;
  OffsetRect(sbi->rcScrollBar, o.X, o.Y);
  sbi->dxyLineButton = l.arrow;
  sbi->xyThumbTop = l.thumb ? l.thumbStart : 0;
  sbi->xyThumbBottom = l.thumb ? l.thumbEnd : 0;
  sbi->reserved = 0;
  for (DWORD& st : sbi->rgstate) st = 0;
  if (!visible) sbi->rgstate[0] |= STATE_SYSTEM_INVISIBLE | STATE_SYSTEM_OFFSCREEN;
  if (s->disabled == ESB_DISABLE_BOTH || (w->style & WS_DISABLED)) sbi->rgstate[0] |= STATE_SYSTEM_UNAVAILABLE;
  if (s->disabled & ESB_DISABLE_LTUP) sbi->rgstate[1] |= STATE_SYSTEM_UNAVAILABLE;
  if (s->disabled & ESB_DISABLE_RTDN) sbi->rgstate[5] |= STATE_SYSTEM_UNAVAILABLE;
  if (!l.thumb) sbi->rgstate[3] |= STATE_SYSTEM_INVISIBLE;
  // pressedPart is an index into rgstate as it stands; the check keeps out spNone, which would
  // mark the whole bar as pressed.
  if (s->tracking && s->pressedPart >= spArrowUp && s->pressedPart <= spArrowDown)
    sbi->rgstate[s->pressedPart] |= STATE_SYSTEM_PRESSED;
}

// The loop behind a click on a bar. pt and rc are in the coordinates of the messages the
// capture brings: window coordinates for a standard bar, client coordinates for a control.
void Track(HWND hwnd, int bar, POINT pt) {
  TWnd* w = Wnd(hwnd);
  if (!w) return;
  bool control = bar == SB_CTL;
  bool vertical = control ? (w->style & SBS_VERT) != 0 : bar == SB_VERT;
  // A child control reports to its parent, any other control to its owner, and a standard bar to
  // the window it belongs to.
  HWND notify = control ? (w->IsChild() && !IsTopLevel(w) ? w->parent->hwnd : H(w->owner)) : hwnd;
  UINT msg = vertical ? WM_VSCROLL : WM_HSCROLL;
  LPARAM ctl = control ? reinterpret_cast<LPARAM>(hwnd) : 0;
  // Called again for each message used, since the handlers of the scroll messages may resize the
  // window or hide the bar.
  auto barRect = [&](TWnd* x, RECT& rc) {
    if (control) {
      rc = RECT(0, 0, x->client.Width(), x->client.Height());
      return true;
    }
    return ScrollBarRect(x, bar, rc);
  };
  RECT rc;
  TScrollBarInfo* s = ScrollInfoOf(w, bar, false);
  if (!s || !barRect(w, rc)) return;
  TLayout l = Layout(rc, vertical, *s, !(w->style & WS_DISABLED));
  int part = PartAt(l, pt);
  if (part == spNone) return;
  if ((part == spArrowUp && (s->disabled & ESB_DISABLE_LTUP)) ||
      (part == spArrowDown && (s->disabled & ESB_DISABLE_RTDN)))
    return;
  // The receiver is looked up for each message because an earlier one may have destroyed it.
  // MAKEWPARAM keeps only 16 bits of the position: 70000 arrives as 4464. A receiver with a larger
  // range has to read SIF_TRACKPOS instead.
  auto send = [&](WORD code, int pos) {
    if (TWnd* n = Wnd(notify)) Send(n, msg, MAKEWPARAM(code, pos), ctl);
  };
  auto axis = [&](POINT p) { return vertical ? p.Y - rc.Top : p.X - rc.Left; };
  WORD code = part == spArrowUp     ? SB_LINEUP
              : part == spArrowDown ? SB_LINEDOWN
              : part == spPageUp    ? SB_PAGEUP
                                    : SB_PAGEDOWN;
  SetCapture(hwnd);
  // This state must be set before the first message goes out, as Layout, GetInfo and the drawing
  // code read it while the loop runs.
  s->tracking = true;
  s->trackPos = s->pos;
  s->pressedPart = part;
  RedrawBar(w, bar);
  // Distance from the start of the thumb to the click, kept through the drag so the thumb does not
  // jump to the pointer. A click at 110 on a thumb starting at 106 gives 4.
  int grab = axis(pt) - l.thumbStart;
  // Arrows and page areas step once at the press; the timer repeats the step while the button is
  // held.
  if (part != spThumb) {
    send(code, 0);
    SetSystemTimer(hwnd, kScrollTimer, kRepeatDelay);
  }
  POINT mouse = pt;
  MSG m;
  // The loop lives only as long as the capture: a handler that takes or releases it ends the
  // tracking.
  while (GetCapture() == hwnd) {
    if (!GetMessageA(&m, nullptr, 0, 0)) {
      // WM_QUIT was taken from the queue here, so it is posted again for the outer message loop to
      // see.
      PostQuitMessage(static_cast<int>(m.wParam));
      break;
    }
    // Messages dispatched or sent in the last round may have destroyed the window; its tracking
    // state went with it, so there is nothing to clean up.
    if (!(w = Wnd(hwnd))) return;
    s = ScrollInfoOf(w, bar, false);
    if (!s) break;
    bool mine = m.hwnd == hwnd;
    if (mine && (m.message == WM_MOUSEMOVE || m.message == WM_LBUTTONUP)) {
      mouse = POINT{GET_X_LPARAM(m.lParam), GET_Y_LPARAM(m.lParam)};
      if (!control) {
        // Mouse messages carry client coordinates, but a standard bar is measured from the corner
        // of the window; client.Left and client.Top are the difference.
        mouse.X += w->client.Left;
        mouse.Y += w->client.Top;
      }
      if (part == spThumb && barRect(w, rc)) {
        l = Layout(rc, vertical, *s, true);
        int thumbLen = l.thumbEnd - l.thumbStart;
        int shaft = l.shaftEnd - l.shaftStart - thumbLen;
        // Reverses the arithmetic of Layout. With the bar of 232 described there, a grab of 4 and
        // the pointer at 130, start is 130 - 4 - 16 = 110, and the position is MulDiv(110, 90,
        // 180) = 55.
        int start = std::clamp(axis(mouse) - grab - l.shaftStart, 0, std::max(shaft, 0));
        int span = MaxPos(*s) - s->min;
        int pos = s->min + (shaft > 0 ? MulDiv(start, span, shaft) : 0);
        pos = std::clamp(pos, s->min, MaxPos(*s));
        // Movements too small to change the position send nothing. trackPos is stored before the
        // message so that a handler asking for SIF_TRACKPOS gets the new value.
        if (pos != s->trackPos) {
          s->trackPos = pos;
          RedrawBar(w, bar);
          send(SB_THUMBTRACK, pos);
        }
      } else if (barRect(w, rc)) {
        l = Layout(rc, vertical, *s, true);
        int over = PartAt(l, mouse);
        // Sliding off the pressed part releases it on screen, and sliding back presses it again;
        // the loop itself goes on until the button is up.
        int pressed = over == part ? part : spNone;
        if (pressed != s->pressedPart) {
          s->pressedPart = pressed;
          RedrawBar(w, bar);
        }
      }
      if (m.message == WM_LBUTTONUP) break;
      continue;
    }
    if (mine && m.message == WM_SYSTIMER && m.wParam == kScrollTimer) {
      // The first tick comes after the long delay; setting the timer again under the same id
      // switches to the faster rate.
      SetSystemTimer(hwnd, kScrollTimer, kRepeatRate);
      if (barRect(w, rc)) {
        l = Layout(rc, vertical, *s, true);
        // Steps pause while the pointer is away from the pressed part, though the timer keeps
        // running.
        if (PartAt(l, mouse) == part) send(code, 0);
      }
      continue;
    }
    // Other mouse messages are dropped, whichever window they are for, so nothing else reacts to
    // the mouse during tracking.
    if (m.message >= WM_MOUSEFIRST && m.message <= WM_MOUSELAST) continue;
    TranslateMessage(&m);
    DispatchMessageA(&m);
  }
  KillSystemTimer(hwnd, kScrollTimer);
  w = Wnd(hwnd);
  s = w ? ScrollInfoOf(w, bar, false) : nullptr;
  // Sent while tracking is still set, so the handler can read the final position through
  // SIF_TRACKPOS. It is also sent when the drag ended by loss of capture.
  if (part == spThumb && s) send(SB_THUMBPOSITION, s->trackPos);
  // Looked up once more because the handler of SB_THUMBPOSITION may have destroyed the window. The
  // state is cleared before SB_ENDSCROLL, whose handler then sees an idle bar.
  if ((w = Wnd(hwnd)) && (s = ScrollInfoOf(w, bar, false))) {
    s->tracking = false;
    s->pressedPart = spNone;
  }
  send(SB_ENDSCROLL, 0);
  // The capture may have passed to another window by now and must not be taken from it.
  if (GetCapture() == hwnd) ReleaseCapture();
  if ((w = Wnd(hwnd))) RedrawBar(w, bar);
}

// Window procedure of the scroll-bar control. The public functions reach a control by sending it
// SBM messages, so these cases and the helpers for standard bars work on the same kind of
// information.
LRESULT CALLBACK_ScrollBarProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  TWnd* w = Wnd(hwnd);
  if (!w) return 0;
  // A class made from this one (a control of the framework) is a scroll-bar control too.
  w->sbControl = true;
  TScrollBarInfo& s = w->sb[SB_CTL];
  bool vertical = (w->style & SBS_VERT) != 0;
  switch (msg) {
    case WM_CREATE:
      s = TScrollBarInfo();
      s.max = 0;
      return 0;
    // Claims the background is erased: WM_PAINT covers the bar, and erasing first would only
    // flicker.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      // BeginPaint can send messages, so the window is looked up again before drawing.
      if ((w = Wnd(hwnd))) DrawScrollBar(w, dc, SB_CTL, RECT(0, 0, w->client.Width(), w->client.Height()), true);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_LBUTTONDOWN:
    // The class has CS_DBLCLKS, so the second of two quick clicks arrives as a double click and
    // must step the bar like the first.
    case WM_LBUTTONDBLCLK:
      if (w->style & WS_TABSTOP) SetFocus(hwnd);
      Track(hwnd, SB_CTL, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      return 0;
    // Both arrow pairs work whatever the direction of the bar. The control does not move itself:
    // it tells its parent, which sets the new position. Releasing the key sends SB_ENDSCROLL.
    case WM_KEYDOWN:
    case WM_KEYUP: {
      WORD code;
      switch (wParam) {
        case VK_UP:
        case VK_LEFT: code = SB_LINEUP; break;
        case VK_DOWN:
        case VK_RIGHT: code = SB_LINEDOWN; break;
        case VK_PRIOR: code = SB_PAGEUP; break;
        case VK_NEXT: code = SB_PAGEDOWN; break;
        case VK_HOME: code = SB_TOP; break;
        case VK_END: code = SB_BOTTOM; break;
        default: return 0;
      }
      HWND parent = GetParent(hwnd);
      SendMessageA(parent, vertical ? WM_VSCROLL : WM_HSCROLL, msg == WM_KEYDOWN ? code : SB_ENDSCROLL,
                   reinterpret_cast<LPARAM>(hwnd));
      return 0;
    }
    // Keeps a dialog from using the arrow keys to move the focus away.
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    case WM_ENABLE: InvalidateRect(hwnd, nullptr, TRUE); return 0;
    case SBM_SETPOS: {
      int old = s.pos;
      s.pos = std::clamp(static_cast<int>(wParam), s.min, MaxPos(s));
      if (lParam) RedrawBar(w, SB_CTL);
      return old;
    }
    case SBM_GETPOS: return s.pos;
    case SBM_SETRANGE:
    case SBM_SETRANGEREDRAW: {
      int old = s.pos;
      SCROLLINFO si{sizeof si, SIF_RANGE, static_cast<int>(wParam), static_cast<int>(lParam), 0, 0, 0};
      SetInfo(w, SB_CTL, &si, msg == SBM_SETRANGEREDRAW);
      return old;
    }
    case SBM_GETRANGE:
      if (wParam) *reinterpret_cast<int*>(wParam) = s.min;
      if (lParam) *reinterpret_cast<int*>(lParam) = s.max;
      return 0;
    case SBM_ENABLE_ARROWS: {
      UINT old = s.disabled;
      s.disabled = static_cast<UINT>(wParam) & ESB_DISABLE_BOTH;
      // An explicit choice of the caller replaces automatic disabling, so a later SetInfo does not
      // undo it.
      s.autoDisabled = false;
      if (old != s.disabled) RedrawBar(w, SB_CTL);
      return old != s.disabled;
    }
    case SBM_SETSCROLLINFO:
      return lParam ? SetInfo(w, SB_CTL, reinterpret_cast<const SCROLLINFO*>(lParam), static_cast<BOOL>(wParam)) : 0;
    case SBM_GETSCROLLINFO: return GetInfo(w, SB_CTL, reinterpret_cast<SCROLLINFO*>(lParam));
    case SBM_GETSCROLLBARINFO: {
      auto* sbi = reinterpret_cast<SCROLLBARINFO*>(lParam);
      if (!sbi) return FALSE;
      FillBarInfo(w, SB_CTL, RECT(0, 0, w->client.Width(), w->client.Height()), IsVisibleTree(w), sbi);
      return TRUE;
    }
  }
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

}  // namespace

// The pointer leads into the window's own data and is valid only while the window lives. For
// standard bars, null means none were ever set up, unless create is true; one flag covers both
// directions, so creating one makes the other available too.
TScrollBarInfo* ScrollInfoOf(TWnd* w, int bar, bool create) {
  if (!w) return nullptr;
  if (bar == SB_CTL) return IsScrollBarControl(w) ? &w->sb[SB_CTL] : nullptr;
  if (bar != SB_HORZ && bar != SB_VERT) return nullptr;
  if (!w->sbCreated) {
    if (!create) return nullptr;
    w->sbCreated = true;
  }
  return &w->sb[bar];
}

// Gives the place of a standard bar in window coordinates, just outside the client area. False
// means the style lacks the bar or the window cannot hold it whole.
bool ScrollBarRect(TWnd* w, int bar, RECT& rc) {
  const RECT& c = w->client;
  if (bar == SB_VERT) {
    if (!(w->style & WS_VSCROLL)) return false;
    int cx = GetSystemMetrics(SM_CXVSCROLL);
    if (w->exStyle & WS_EX_LEFTSCROLLBAR) rc = RECT(c.Left - cx, c.Top, c.Left, c.Bottom);
    else rc = RECT(c.Right, c.Top, c.Right + cx, c.Bottom);
  } else if (bar == SB_HORZ) {
    if (!(w->style & WS_HSCROLL)) return false;
    rc = RECT(c.Left, c.Bottom, c.Right, c.Bottom + GetSystemMetrics(SM_CYHSCROLL));
  } else {
    return false;
  }
  RECT whole(0, 0, w->rect.Width(), w->rect.Height());
  RECT inter;
  // A bar that is partly cut off by a small window counts as absent, so it is neither drawn nor
  // tracked.
  return IntersectRect(inter, rc, whole) && inter == rc && !IsRectEmpty(rc);
}

void DrawScrollBar(TWnd* w, HDC dc, int bar, const RECT& rc, bool control) {
  TScrollBarInfo* s = ScrollInfoOf(w, bar, true);
  if (!s || IsRectEmpty(rc)) return;
  // Drawn through a DC that may be clipped: what shows is known again after a redraw.
  s->drawn.valid = false;
  bool vertical = control ? (w->style & SBS_VERT) != 0 : bar == SB_VERT;
  bool enabled = !(w->style & WS_DISABLED);
  TLayout l = Layout(rc, vertical, *s, enabled);
  // Greys both arrows when nothing can scroll, even if no arrow was disabled on its own.
  bool off = !enabled || s->disabled == ESB_DISABLE_BOTH || !Scrollable(*s);
  RECT a1 = PartRect(l, 0, l.arrow), a2 = PartRect(l, l.len - l.arrow, l.len);
  UINT st1 = vertical ? DFCS_SCROLLUP : DFCS_SCROLLLEFT, st2 = vertical ? DFCS_SCROLLDOWN : DFCS_SCROLLRIGHT;
  if (off || (s->disabled & ESB_DISABLE_LTUP)) st1 |= DFCS_INACTIVE;
  if (off || (s->disabled & ESB_DISABLE_RTDN)) st2 |= DFCS_INACTIVE;
  if (s->tracking && s->pressedPart == spArrowUp) st1 |= DFCS_PUSHED | DFCS_FLAT;
  if (s->tracking && s->pressedPart == spArrowDown) st2 |= DFCS_PUSHED | DFCS_FLAT;
  if (l.arrow > 0) {
    DrawFrameControl(dc, &a1, DFC_SCROLL, st1);
    DrawFrameControl(dc, &a2, DFC_SCROLL, st2);
  }
  HBRUSH shaftBrush = GetSysColorBrush(COLOR_SCROLLBAR);
  if (control) {
    HWND parent = GetParent(w->hwnd);
    if (TWnd* p = Wnd(parent)) {
      // The parent of a control may supply the brush for the shaft; an answer of 0 keeps the
      // system colour.
      LRESULT r = Send(p, WM_CTLCOLORSCROLLBAR, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(w->hwnd));
      if (r) shaftBrush = reinterpret_cast<HBRUSH>(r);
    }
  }
  HBRUSH dark = GetSysColorBrush(COLOR_3DDKSHADOW);
  if (l.shaftEnd > l.shaftStart) {
    if (!l.thumb) {
      RECT sh = PartRect(l, l.shaftStart, l.shaftEnd);
      FillRect(dc, &sh, shaftBrush);
    } else {
      RECT p1 = PartRect(l, l.shaftStart, l.thumbStart), p2 = PartRect(l, l.thumbEnd, l.shaftEnd);
      // While the button is held on a page area, that side of the shaft is drawn dark.
      FillRect(dc, &p1, s->tracking && s->pressedPart == spPageUp ? dark : shaftBrush);
      FillRect(dc, &p2, s->tracking && s->pressedPart == spPageDown ? dark : shaftBrush);
      RECT th = PartRect(l, l.thumbStart, l.thumbEnd);
      FillRect(dc, &th, GetSysColorBrush(COLOR_3DFACE));
      DrawEdge(dc, &th, EDGE_RAISED, BF_RECT);
    }
  }
}

void TrackScrollBar(TWnd* w, int bar, POINT ptWindow) { Track(w->hwnd, bar, ptWindow); }

void RegisterScrollBarClass() {
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW | CS_PARENTDC | CS_GLOBALCLASS;
  wc.lpfnWndProc = CALLBACK_ScrollBarProc;
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  wc.lpszClassName = "ScrollBar";
  // The system mark lets IsScrollBarControl recognise the class by name, even before a window of
  // it has handled a message.
  if (RegisterClassExA(&wc))
    if (TWndClass* c = FindClass("ScrollBar")) c->system = true;
}

}  // namespace wm

using namespace wm;

bool ScrollRangeNeedsBar(int nMin, int nMax, UINT nPage) {
  // Not all of nMin..nMax fits in the page; without a page, more than one position.
  const int64_t range = static_cast<int64_t>(nMax) - nMin;
  // Computed in 64 bits because nMax - nMin can exceed an int. For 0..99 the range is 99: a page
  // of 99 needs a bar, a page of 100 does not.
  return range > 0 && static_cast<int64_t>(nPage) <= range;
}

int SetScrollInfo(HWND hwnd, int bar, const SCROLLINFO* si, BOOL redraw) {
  TWnd* w = Wnd(hwnd);
  if (!w || !si) return 0;
  TDepthGuard guard;
  // A control gets the request as a message, so a class built on the scroll bar can handle it in
  // its own procedure.
  if (bar == SB_CTL)
    return static_cast<int>(Send(w, SBM_SETSCROLLINFO, static_cast<WPARAM>(redraw), reinterpret_cast<LPARAM>(si)));
  if (bar != SB_HORZ && bar != SB_VERT) return 0;
  return SetInfo(w, bar, si, redraw);
}

BOOL GetScrollInfo(HWND hwnd, int bar, SCROLLINFO* si) {
  TWnd* w = Wnd(hwnd);
  if (!w || !si) return FALSE;
  if (bar == SB_CTL) return static_cast<BOOL>(Send(w, SBM_GETSCROLLINFO, 0, reinterpret_cast<LPARAM>(si)));
  return GetInfo(w, bar, si);
}

int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw) {
  TWnd* w = Wnd(hwnd);
  if (!w) return 0;
  if (bar == SB_CTL) return static_cast<int>(Send(w, SBM_SETPOS, static_cast<WPARAM>(pos), redraw));
  TScrollBarInfo* s = ScrollInfoOf(w, bar, true);
  if (!s) return 0;
  // Read before the change, since SetInfo returns the new position while this function returns the
  // previous one.
  int old = s->pos;
  SCROLLINFO si{sizeof si, SIF_POS, 0, 0, 0, pos, 0};
  SetScrollInfo(hwnd, bar, &si, redraw);
  return old;
}

int GetScrollPos(HWND hwnd, int bar) {
  TWnd* w = Wnd(hwnd);
  if (!w) return 0;
  if (bar == SB_CTL) return static_cast<int>(Send(w, SBM_GETPOS, 0, 0));
  TScrollBarInfo* s = ScrollInfoOf(w, bar, false);
  return s ? s->pos : 0;
}

BOOL SetScrollRange(HWND hwnd, int bar, int minPos, int maxPos, BOOL redraw) {
  TWnd* w = Wnd(hwnd);
  if (!w) return FALSE;
  // Wider ranges are refused because SetInfo takes max - min in an int.
  if (static_cast<int64_t>(maxPos) - minPos > 0x7FFFFFFF) {
    SetError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  SCROLLINFO si{sizeof si, SIF_RANGE, minPos, maxPos, 0, 0, 0};
  // Goes without SIF_DISABLENOSCROLL, so setting a range can also show or hide a standard bar.
  SetScrollInfo(hwnd, bar, &si, redraw);
  return TRUE;
}

BOOL GetScrollRange(HWND hwnd, int bar, int* minPos, int* maxPos) {
  SCROLLINFO si{sizeof si, SIF_RANGE, 0, 0, 0, 0, 0};
  if (!GetScrollInfo(hwnd, bar, &si)) {
    // On failure both outputs are still set, to 0, so the caller never reads stale values.
    if (minPos) *minPos = 0;
    if (maxPos) *maxPos = 0;
    return FALSE;
  }
  if (minPos) *minPos = si.nMin;
  if (maxPos) *maxPos = si.nMax;
  return TRUE;
}

BOOL ShowScrollBar(HWND hwnd, int bar, BOOL show) {
  TWnd* w = Wnd(hwnd);
  if (!w) return FALSE;
  TDepthGuard guard;
  if (bar == SB_CTL) {
    ShowWindow(hwnd, show ? SW_SHOW : SW_HIDE);
    return TRUE;
  }
  if (bar != SB_HORZ && bar != SB_VERT && bar != SB_BOTH) return FALSE;
  ShowBars(w, bar, show != FALSE);
  return TRUE;
}

BOOL EnableScrollBar(HWND hwnd, UINT bar, UINT arrows) {
  TWnd* w = Wnd(hwnd);
  if (!w) return FALSE;
  if (bar == SB_CTL) return static_cast<BOOL>(Send(w, SBM_ENABLE_ARROWS, arrows, 0));
  bool changed = false;
  for (int b : {SB_HORZ, SB_VERT}) {
    if (bar != SB_BOTH && static_cast<int>(bar) != b) continue;
    // Cannot be null here: b is one of the two standard bars and the information is created when
    // missing.
    TScrollBarInfo* s = ScrollInfoOf(w, b, true);
    UINT v = arrows & ESB_DISABLE_BOTH;
    if (s->disabled != v) {
      s->disabled = v;
      s->autoDisabled = false;
      changed = true;
      RedrawBar(w, b);
    }
  }
  // True only if at least one bar changed; asking for the state already in place returns FALSE.
  return changed ? TRUE : FALSE;
}

BOOL GetScrollBarInfo(HWND hwnd, LONG objectId, SCROLLBARINFO* sbi) {
  TWnd* w = Wnd(hwnd);
  if (!w || !sbi || sbi->cbSize != sizeof(SCROLLBARINFO)) return FALSE;
  if (objectId == OBJID_CLIENT)
    return static_cast<BOOL>(Send(w, SBM_GETSCROLLBARINFO, 0, reinterpret_cast<LPARAM>(sbi)));
  int bar = objectId == OBJID_VSCROLL ? SB_VERT : objectId == OBJID_HSCROLL ? SB_HORZ : -1;
  if (bar < 0) return FALSE;
  RECT rc;
  bool visible = ScrollBarRect(w, bar, rc);
  if (!visible) {
    const RECT& c = w->client;
    // A bar that is not shown is reported with no thickness, at the edge of the client area where
    // it would be.
    rc = bar == SB_VERT ? RECT(c.Right, c.Top, c.Right, c.Bottom) : RECT(c.Left, c.Bottom, c.Right, c.Bottom);
  }
  FillBarInfo(w, bar, rc, visible && IsVisibleTree(w), sbi);
  return TRUE;
}
