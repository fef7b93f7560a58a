// "tooltips_class32": a small topmost window in the info colours that shows the text of
// the tool under the mouse after a pause, or stays where it is told in tracking mode.
#include "platform/winctrls/ctlcommon.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace winctrls {

namespace {

// Decides when a tip appears, where it stands and when it goes. Mouse messages come to Relay, sent
// by the program or by SubclassProc; Relay notes the tool in hover and starts the show timer,
// whose expiry calls ShowTool, and Pop takes the tip down again. Tracking skips the pause and
// calls ShowTool directly, without timers. Tools are known by their index in one vector, so
// current and hover must be shifted when a tool is removed. Notifications run the owner's code,
// which may destroy the tip window or change the tools, so t->dead and the index are checked again
// after them.
constexpr UINT_PTR kShowTimer = 1, kPopTimer = 2, kLeaveTimer = 3;
// Milliseconds between looks at the cursor. Once the mouse is over a window that relays nothing,
// no message would tell that it has left.
constexpr UINT kLeaveInterval = 100;
// These two properties are set on the tool's window, not on the tip: its former window procedure
// and the tip window that gets its messages.
constexpr const char* kOldProcProp = "BriTipsOldProc";
constexpr const char* kTipsProp = "BriTipsWindow";

// The pair of hwnd and id identifies a tool. hwnd is also the window that receives the
// notifications.
struct TTool {
  UINT flags = 0;
  HWND hwnd = nullptr;
  // Holds a window handle when flags has TTF_IDISHWND.
  UINT_PTR id = 0;
  // In client coordinates of hwnd. With TTF_IDISHWND the hit test uses the client area of the
  // tool's own window instead.
  RECT rect;
  HINSTANCE hinst = nullptr;
  std::string text;
  // The owner is asked for the text each time it is needed; text stays empty meanwhile.
  bool callback = false;
  LPARAM lParam = 0;
};

struct TTips : TCtlState {
  std::vector<TTool> tools;
  bool active = true;
  // A positive value wraps the text at that width; otherwise it stays on one line.
  int maxWidth = -1;
  RECT margin;
  // CLR_INVALID stands for the system's info colours, looked up at each use.
  COLORREF bk = CLR_INVALID, fg = CLR_INVALID;
  // A negative delay is not set and is derived when needed.
  int delayInitial = -1, delayAutopop = -1, delayReshow = -1;
  HFONT font = nullptr;
  int current = -1;  // the tool shown
  int hover = -1;    // the tool under the mouse, waiting for the pause to pass
  // While set, relayed mouse messages are ignored and the leave timer does not hide the tip.
  bool trackActive = false;
  POINT trackPos;
  // A copy of the text on display, so that painting never has to ask the owner.
  std::string shown;
  // Tick count of the last hiding; a tool reached soon after it gets the shorter delay.
  DWORD lastPop = 0;
};

DWORD Style(TTips* t) { return static_cast<DWORD>(GetWindowLongPtrA(t->hwnd, GWL_STYLE)); }

// With a double-click time of 500 ms and nothing set, the three delays are 500, 5000 and 100.
// Setting only the initial delay changes the other two along with it.
int Initial(TTips* t) { return t->delayInitial >= 0 ? t->delayInitial : static_cast<int>(GetDoubleClickTime()); }
int Autopop(TTips* t) { return t->delayAutopop >= 0 ? t->delayAutopop : Initial(t) * 10; }
int Reshow(TTips* t) { return t->delayReshow >= 0 ? t->delayReshow : Initial(t) / 5; }

HWND ToolWindow(const TTool& tool) { return (tool.flags & TTF_IDISHWND) ? reinterpret_cast<HWND>(tool.id) : tool.hwnd; }

int FindTool(TTips* t, HWND hwnd, UINT_PTR id) {
  for (size_t i = 0; i < t->tools.size(); ++i)
    if (t->tools[i].hwnd == hwnd && t->tools[i].id == id) return static_cast<int>(i);
  return -1;
}

int FindTool(TTips* t, const TOOLINFOA* ti) {
  // The size is checked before other fields are read. The result -1 also means "not found", so
  // callers need one test for both.
  if (!ti || ti->cbSize < TTTOOLINFOA_V1_SIZE) return -1;
  return FindTool(t, ti->hwnd, ti->uId);
}

// The tool under a point given in the coordinates of window hwnd.
int ToolAt(TTips* t, HWND hwnd, POINT pt) {
  // Tools are tried in list order and the first match wins where areas overlap.
  for (size_t i = 0; i < t->tools.size(); ++i) {
    const TTool& tool = t->tools[i];
    if (tool.flags & TTF_IDISHWND) {
      HWND w = ToolWindow(tool);
      // A child of the tool's window counts too, so the point is first converted from the child's
      // coordinates to the tool's.
      if (w == hwnd || IsChild(w, hwnd)) {
        POINT p = pt;
        MapWindowPoints(hwnd, w, &p, 1);
        RECT rc;
        GetClientRect(w, &rc);
        if (PtInRect(&rc, p)) return static_cast<int>(i);
      }
    } else if (tool.hwnd == hwnd && PtInRect(&tool.rect, pt)) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

void FillInfo(const TTool& tool, TOOLINFOA* ti) {
  ti->uFlags = tool.flags;
  ti->hwnd = tool.hwnd;
  ti->uId = tool.id;
  ti->rect = tool.rect;
  ti->hinst = tool.hinst;
  if (ti->lpszText && ti->lpszText != LPSTR_TEXTCALLBACKA) {
    // Assumes a caller's buffer of 80 bytes: 79 of text and the zero. A text of 100 bytes is cut
    // to 79.
    std::memcpy(ti->lpszText, tool.text.c_str(), std::min<size_t>(tool.text.size(), 79));
    ti->lpszText[std::min<size_t>(tool.text.size(), 79)] = '\0';
  }
  // Written only when the caller's structure is large enough to have this field.
  if (ti->cbSize >= TTTOOLINFOA_V2_SIZE) ti->lParam = tool.lParam;
}

void SetToolText(TTool& tool, LPSTR text) {
  tool.callback = text == LPSTR_TEXTCALLBACKA;
  tool.text.clear();
  // A resource number in place of a pointer must not be read as a string; such a tool gets an
  // empty text.
  if (!tool.callback && text && !IS_INTRESOURCE(text)) tool.text = text;
}

// False when the tip window was destroyed during the notification; the caller must then stop.
bool Notify(TTips* t, const TTool& tool, UINT code) {
  NMHDR nm{t->hwnd, tool.id, code};
  SendMessageA(tool.hwnd, WM_NOTIFY, tool.id, reinterpret_cast<LPARAM>(&nm));
  return !t->dead;
}

std::string TextOf(TTips* t, int i) {
  TTool& tool = t->tools[static_cast<size_t>(i)];
  if (!tool.callback) return tool.text;
  NMTTDISPINFOA di{};
  di.hdr = NMHDR{t->hwnd, tool.id, TTN_GETDISPINFOA};
  // The owner may fill szText or set lpszText to a string of its own; reading through lpszText
  // covers both.
  di.lpszText = di.szText;
  di.hinst = tool.hinst;
  di.uFlags = tool.flags;
  di.lParam = tool.lParam;
  SendMessageA(tool.hwnd, WM_NOTIFY, tool.id, reinterpret_cast<LPARAM>(&di));
  // The owner may have removed tools while answering. From here the tool is reached by index
  // again, since the reference taken above may no longer be valid.
  if (t->dead || i >= static_cast<int>(t->tools.size())) return std::string();
  std::string s;
  if (di.lpszText && !IS_INTRESOURCE(di.lpszText) && di.lpszText != LPSTR_TEXTCALLBACKA) s = di.lpszText;
  // The owner asks to have its answer kept, so later showings use it without asking.
  if (di.uFlags & TTF_DI_SETITEM) {
    t->tools[static_cast<size_t>(i)].text = s;
    t->tools[static_cast<size_t>(i)].callback = false;
  }
  return s;
}

// Measuring and painting share these flags; if they differed, lines would break at other places
// than the window was sized for.
UINT TextFormat(TTips* t) {
  UINT f = DT_LEFT | DT_EXPANDTABS | ((Style(t) & TTS_NOPREFIX) ? DT_NOPREFIX : DT_HIDEPREFIX);
  if (t->maxWidth > 0) f |= DT_WORDBREAK;
  else f |= DT_SINGLELINE;
  return f;
}

SIZE BubbleSize(TTips* t, const std::string& text) {
  TMeasureDC m(t->hwnd, t->font);
  RECT r(0, 0, t->maxWidth > 0 ? t->maxWidth : 4096, 0);
  DrawTextA(m.dc(), text.c_str(), static_cast<int>(text.size()), &r, TextFormat(t) | DT_CALCRECT);
  // Adds 3 pixels at each side and 2 above and below, the same insets Paint uses. A text of 60 by
  // 13 without margins gives 66 by 17.
  return SIZE{r.Width() + 2 * 3 + t->margin.Left + t->margin.Right,
              r.Height() + 2 * 2 + t->margin.Top + t->margin.Bottom};
}

void Pop(TTips* t) {
  KillTimer(t->hwnd, kPopTimer);
  if (t->current < 0) return;
  int i = t->current;
  // Cleared before hiding and notifying, so a handler that calls back in finds no tip shown and
  // cannot pop it twice.
  t->current = -1;
  t->lastPop = GetTickCount();
  ShowWindow(t->hwnd, SW_HIDE);
  // Hiding the window can run other code, so the state and the index are tested once more.
  if (!t->dead && i < static_cast<int>(t->tools.size())) Notify(t, t->tools[static_cast<size_t>(i)], TTN_POP);
}

void StopWaiting(TTips* t) {
  t->hover = -1;
  KillTimer(t->hwnd, kShowTimer);
  // The leave timer serves a visible tip as well, and stays on while there is one.
  if (t->current < 0) KillTimer(t->hwnd, kLeaveTimer);
}

void ShowTool(TTips* t, int i, bool track) {
  if (i < 0 || i >= static_cast<int>(t->tools.size())) return;
  std::string text = TextOf(t, i);
  // TextOf may have called the owner, so the index is checked a second time.
  if (t->dead || i >= static_cast<int>(t->tools.size())) return;
  // With nothing to say, a tip that is up is taken down rather than shown as an empty box.
  if (text.empty()) {
    Pop(t);
    return;
  }
  // A copy, because the owner may change the list during TTN_SHOW.
  const TTool tool = t->tools[static_cast<size_t>(i)];
  t->shown = text;
  SIZE sz = BubbleSize(t, text);
  POINT at;
  if (track) {
    at = t->trackPos;
  } else if (tool.flags & TTF_CENTERTIP) {
    RECT r = tool.rect;
    if (tool.flags & TTF_IDISHWND) GetClientRect(ToolWindow(tool), &r);
    POINT c{(r.Left + r.Right) / 2, r.Bottom};
    ClientToScreen(ToolWindow(tool), &c);
    // Centred below the tool: a middle at 300 and a width of 66 put the left edge at 267.
    at = POINT{c.X - sz.cx / 2, c.Y + 2};
  } else {
    GetCursorPos(&at);
    at.Y += 20;
  }
  RECT want(at.X, at.Y, at.X + sz.cx, at.Y + sz.cy);
  // A tracked tip with TTF_ABSOLUTE stays exactly where it was put, even outside the work area.
  if (!(track && (tool.flags & TTF_ABSOLUTE))) {
    RECT work = WorkAreaFor(want);
    if (want.Right > work.Right) OffsetRect(&want, work.Right - want.Right, 0);
    // Tested after the right edge, so a tip wider than the work area keeps its beginning visible.
    if (want.Left < work.Left) OffsetRect(&want, work.Left - want.Left, 0);
    // An ordinary tip starts 20 below the cursor, so moving it up by its height plus 24 puts it 4
    // above. With the cursor at 990, a height of 17 and the work area ending at 1000, 1010 to 1027
    // becomes 969 to 986. A tracked tip only slides up to the edge.
    if (want.Bottom > work.Bottom) OffsetRect(&want, 0, (track ? work.Bottom - want.Bottom : -(sz.cy + 24)));
    if (want.Top < work.Top) OffsetRect(&want, 0, work.Top - want.Top);
  }
  bool wasShown = t->current == i;
  t->current = i;
  // TTN_SHOW is sent only when the tool was not already on display; new text or a new position for
  // the same tool passes without it.
  if (!wasShown && !Notify(t, tool, TTN_SHOW)) return;
  SetWindowPos(t->hwnd, HWND_TOPMOST, want.Left, want.Top, sz.cx, sz.cy, SWP_NOACTIVATE | SWP_SHOWWINDOW);
  InvalidateRect(t->hwnd, nullptr, TRUE);
  if (!track) {
    // Setting a running timer starts it over, so refreshing the tip also renews its time on
    // screen.
    SetTimer(t->hwnd, kPopTimer, static_cast<UINT>(Autopop(t)), nullptr);
    SetTimer(t->hwnd, kLeaveTimer, kLeaveInterval, nullptr);
  }
}

void Relay(TTips* t, const MSG* m) {
  if (!m || !t->active || t->trackActive) return;
  switch (m->message) {
    case WM_MOUSEMOVE: {
      POINT pt{GET_X_LPARAM(m->lParam), GET_Y_LPARAM(m->lParam)};
      int i = ToolAt(t, m->hwnd, pt);
      // Moving within the tool whose tip is up changes nothing, and does not prolong the tip.
      if (i == t->current && i >= 0) return;
      // While the mouse stays on the waiting tool, the timer runs on from the moment of entry.
      // Leaving a shown tip for no tool at all also ends here, with both values -1, and the leave
      // timer hides the tip.
      if (i != t->hover) {
        // Worked out before Pop, which resets current and sets lastPop to now. The unsigned
        // difference stays right when the tick count wraps.
        bool recent = t->current >= 0 || GetTickCount() - t->lastPop < static_cast<DWORD>(Reshow(t));
        Pop(t);
        if (t->dead) return;
        StopWaiting(t);
        if (i < 0) return;
        t->hover = i;
        SetTimer(t->hwnd, kShowTimer, static_cast<UINT>(recent ? Reshow(t) : Initial(t)), nullptr);
        SetTimer(t->hwnd, kLeaveTimer, kLeaveInterval, nullptr);
      }
      return;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_NCLBUTTONDOWN:
    case WM_NCRBUTTONDOWN:
      // A click hides the tip and cancels a pending one; the next move over a tool starts a new
      // wait.
      Pop(t);
      if (!t->dead) StopWaiting(t);
      return;
  }
}

// Whether the mouse is still over tool i.
bool MouseOver(TTips* t, int i) {
  if (i < 0 || i >= static_cast<int>(t->tools.size())) return false;
  POINT pt;
  // Asks for the real cursor position, not that of the last message, which may be out of date when
  // a timer fires.
  GetCursorPos(&pt);
  HWND under = WindowFromPoint(pt);
  if (!under) return false;
  ScreenToClient(under, &pt);
  return ToolAt(t, under, pt) == i;
}

// ---------------------------------------------------------------------------------
// Tool windows with TTF_SUBCLASS pass their mouse messages on through this procedure.

LRESULT SubclassProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Both properties are read first, because the WM_NCDESTROY branch removes them before the former
  // procedure is called at the end.
  WNDPROC old = reinterpret_cast<WNDPROC>(GetPropA(hwnd, kOldProcProp));
  HWND tips = static_cast<HWND>(GetPropA(hwnd, kTipsProp));
  if (tips && IsWindow(tips) &&
      ((msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST && msg != WM_MOUSEWHEEL) || msg == WM_NCLBUTTONDOWN)) {
    // The point field is left at zero; Relay takes the position from lParam, in client
    // coordinates.
    MSG m{hwnd, msg, wParam, lParam, static_cast<DWORD>(GetMessageTime()), {}};
    SendMessageA(tips, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&m));
  }
  // The last message a window gets: the properties go and the former procedure is put back, then
  // still receives this message.
  if (msg == WM_NCDESTROY) {
    RemovePropA(hwnd, kOldProcProp);
    RemovePropA(hwnd, kTipsProp);
    if (old) SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(old));
  }
  return old ? CallWindowProcA(old, hwnd, msg, wParam, lParam) : DefWindowProcA(hwnd, msg, wParam, lParam);
}

void Subclass(TTips* t, HWND w) {
  if (!w || !IsWindow(w)) return;
  // Already hooked, so only the tip window is exchanged. Saving the current procedure again could
  // store SubclassProc as its own predecessor and make it call itself without end.
  if (GetPropA(w, kOldProcProp)) {
    SetPropA(w, kTipsProp, t->hwnd);
    return;
  }
  WNDPROC old = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(w, GWLP_WNDPROC));
  // The properties must be there before the procedure is swapped, as SubclassProc looks up its
  // predecessor for every message.
  SetPropA(w, kOldProcProp, reinterpret_cast<HANDLE>(old));
  SetPropA(w, kTipsProp, t->hwnd);
  SetWindowLongPtrA(w, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&SubclassProc));
}

// Undone only while our procedure is still the window's; later subclassers keep the chain,
// which then finds no tip window and only passes messages on.
void Unsubclass(TTips* t, HWND w) {
  // A window since taken over by another tip window is left alone.
  if (!w || !IsWindow(w) || GetPropA(w, kTipsProp) != t->hwnd) return;
  // Another tool may still need the hook, so callers take the removed tool out of the list before
  // coming here.
  for (const TTool& other : t->tools)
    if ((other.flags & TTF_SUBCLASS) && ToolWindow(other) == w) return;
  RemovePropA(w, kTipsProp);
  if (reinterpret_cast<WNDPROC>(GetWindowLongPtrA(w, GWLP_WNDPROC)) == &SubclassProc) {
    WNDPROC old = reinterpret_cast<WNDPROC>(RemovePropA(w, kOldProcProp));
    if (old) SetWindowLongPtrA(w, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(old));
  }
}

void DeleteTool(TTips* t, int i) {
  if (i < 0) return;
  if (t->current == i) {
    // Done while the index is still valid, because Pop notifies the tool's owner.
    Pop(t);
    if (t->dead) return;
    t->trackActive = false;
  }
  if (t->hover == i) StopWaiting(t);
  // Copied because flags and window are needed after the erase.
  TTool tool = t->tools[static_cast<size_t>(i)];
  t->tools.erase(t->tools.begin() + i);
  // Later tools move down one place: with current 3, deleting tool 1 makes it 2.
  if (t->current > i) --t->current;
  if (t->hover > i) --t->hover;
  if (tool.flags & TTF_SUBCLASS) Unsubclass(t, ToolWindow(tool));
}

void Paint(TTips* t, HDC dc) {
  RECT rc;
  GetClientRect(t->hwnd, &rc);
  HBRUSH bk = CreateSolidBrush(t->bk != CLR_INVALID ? t->bk : GetSysColor(COLOR_INFOBK));
  FillRect(dc, &rc, bk);
  // The brush was created here and must be freed; the one from GetSysColorBrush belongs to the
  // system and must not be.
  DeleteObject(bk);
  FrameRect(dc, &rc, GetSysColorBrush(COLOR_INFOTEXT));
  int saved = SaveDC(dc);
  SelectObject(dc, ActualFont(t->font));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, t->fg != CLR_INVALID ? t->fg : GetSysColor(COLOR_INFOTEXT));
  // The insets of 3 and 2 must match those in BubbleSize, or the text would not fit the window.
  RECT tr(rc.Left + 3 + t->margin.Left, rc.Top + 2 + t->margin.Top, rc.Right - 3 - t->margin.Right,
          rc.Bottom - 2 - t->margin.Bottom);
  DrawTextA(dc, t->shown.c_str(), static_cast<int>(t->shown.size()), &tr, TextFormat(t));
  RestoreDC(dc, saved);
}

LRESULT Handle(TTips* t, UINT msg, WPARAM wParam, LPARAM lParam) {
  HWND hwnd = t->hwnd;
  switch (msg) {
    case WM_DESTROY: {
      KillTimer(hwnd, kShowTimer);
      KillTimer(hwnd, kPopTimer);
      KillTimer(hwnd, kLeaveTimer);
      std::vector<TTool> tools;
      // Emptied first, so that Unsubclass finds no other tool holding on to a window and releases
      // each one.
      tools.swap(t->tools);
      for (const TTool& tool : tools)
        if (tool.flags & TTF_SUBCLASS) Unsubclass(t, ToolWindow(tool));
      return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
    case WM_PAINT:
    case WM_PRINTCLIENT: return PaintMessage(hwnd, msg, wParam, [&](HDC dc) { Paint(t, dc); });
    case WM_ERASEBKGND: return 1;
    // Lets the mouse reach windows of the same thread below the tip, so the tip does not get in
    // the way of its own tool.
    case WM_NCHITTEST: return HTTRANSPARENT;
    case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
    case WM_SETFONT: t->font = reinterpret_cast<HFONT>(wParam); return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(t->font);
    case WM_TIMER:
      switch (wParam) {
        case kShowTimer: {
          // Windows timers repeat, and the pause should end only once.
          KillTimer(hwnd, kShowTimer);
          int i = t->hover;
          t->hover = -1;
          // The mouse may have moved off during the pause, or the tips may have been switched off.
          if (t->active && MouseOver(t, i)) ShowTool(t, i, false);
          return 0;
        }
        case kPopTimer: Pop(t); return 0;
        case kLeaveTimer: {
          // Watches the visible tip's tool, or else the one still waiting. When there is neither,
          // the timer ends itself.
          int watched = t->current >= 0 ? t->current : t->hover;
          if (watched < 0) {
            KillTimer(hwnd, kLeaveTimer);
          } else if (!t->trackActive && !MouseOver(t, watched)) {
            Pop(t);
            if (!t->dead) StopWaiting(t);
            KillTimer(hwnd, kLeaveTimer);
          }
          return 0;
        }
      }
      return DefWindowProcA(hwnd, msg, wParam, lParam);

    case TTM_ADDTOOLA: {
      auto* ti = reinterpret_cast<const TOOLINFOA*>(lParam);
      if (!ti || ti->cbSize < TTTOOLINFOA_V1_SIZE) return FALSE;
      TTool tool;
      tool.flags = ti->uFlags;
      tool.hwnd = ti->hwnd;
      tool.id = ti->uId;
      tool.rect = ti->rect;
      tool.hinst = ti->hinst;
      if (ti->cbSize >= TTTOOLINFOA_V2_SIZE) tool.lParam = ti->lParam;
      SetToolText(tool, ti->lpszText);
      int existing = FindTool(t, tool.hwnd, tool.id);
      // Adding the same window and id again replaces the tool in place, so indexes in current and
      // hover stay valid.
      if (existing >= 0) t->tools[static_cast<size_t>(existing)] = tool;
      else t->tools.push_back(tool);
      if (tool.flags & TTF_SUBCLASS) Subclass(t, ToolWindow(tool));
      return TRUE;
    }
    case TTM_DELTOOLA: DeleteTool(t, FindTool(t, reinterpret_cast<const TOOLINFOA*>(lParam))); return 0;
    case TTM_UPDATETIPTEXTA: {
      auto* ti = reinterpret_cast<const TOOLINFOA*>(lParam);
      int i = FindTool(t, ti);
      if (i < 0) return 0;
      SetToolText(t->tools[static_cast<size_t>(i)], ti->lpszText);
      // A visible tip is measured and placed again for its new text.
      if (t->current == i) ShowTool(t, i, t->trackActive);
      return 0;
    }
    case TTM_NEWTOOLRECTA: {
      auto* ti = reinterpret_cast<const TOOLINFOA*>(lParam);
      int i = FindTool(t, ti);
      if (i >= 0) t->tools[static_cast<size_t>(i)].rect = ti->rect;
      return 0;
    }
    case TTM_GETTOOLINFOA:
    case TTM_GETTEXTA: {
      auto* ti = reinterpret_cast<TOOLINFOA*>(lParam);
      int i = FindTool(t, ti);
      if (i < 0) return FALSE;
      if (msg == TTM_GETTEXTA) {
        if (ti->lpszText && ti->lpszText != LPSTR_TEXTCALLBACKA) {
          // wParam is the buffer size; zero is taken as 80.
          size_t cap = wParam ? wParam : 80;
          const std::string& s = t->tools[static_cast<size_t>(i)].text;
          size_t n = FitBytes(s, 0, cap - 1);
          std::memcpy(ti->lpszText, s.data(), n);
          ti->lpszText[n] = '\0';
        }
        return TRUE;
      }
      FillInfo(t->tools[static_cast<size_t>(i)], ti);
      return TRUE;
    }
    case TTM_SETTOOLINFOA: {
      auto* ti = reinterpret_cast<const TOOLINFOA*>(lParam);
      int i = FindTool(t, ti);
      if (i < 0) return 0;
      TTool& tool = t->tools[static_cast<size_t>(i)];
      // hwnd and id are not copied: the tool was found by them, so they are already equal.
      tool.flags = ti->uFlags;
      tool.rect = ti->rect;
      tool.hinst = ti->hinst;
      if (ti->cbSize >= TTTOOLINFOA_V2_SIZE) tool.lParam = ti->lParam;
      SetToolText(tool, ti->lpszText);
      return 0;
    }
    case TTM_GETTOOLCOUNT: return static_cast<LRESULT>(t->tools.size());
    case TTM_ENUMTOOLSA: {
      auto* ti = reinterpret_cast<TOOLINFOA*>(lParam);
      if (!ti || wParam >= t->tools.size()) return FALSE;
      FillInfo(t->tools[wParam], ti);
      return TRUE;
    }
    case TTM_GETCURRENTTOOLA: {
      if (t->current < 0) return FALSE;
      if (auto* ti = reinterpret_cast<TOOLINFOA*>(lParam)) FillInfo(t->tools[static_cast<size_t>(t->current)], ti);
      return TRUE;
    }
    case TTM_HITTESTA: {
      auto* ht = reinterpret_cast<TTHITTESTINFOA*>(lParam);
      if (!ht) return FALSE;
      int i = ToolAt(t, ht->hwnd, ht->pt);
      if (i < 0) return FALSE;
      if (ht->ti.cbSize >= TTTOOLINFOA_V1_SIZE) FillInfo(t->tools[static_cast<size_t>(i)], &ht->ti);
      return TRUE;
    }
    case TTM_WINDOWFROMPOINT: {
      auto* pt = reinterpret_cast<const POINT*>(lParam);
      return pt ? reinterpret_cast<LRESULT>(WindowFromPoint(*pt)) : 0;
    }
    case TTM_RELAYEVENT: Relay(t, reinterpret_cast<const MSG*>(lParam)); return 0;
    case TTM_ACTIVATE:
      t->active = wParam != 0;
      if (!t->active) {
        // Switching off hides the tip and drops a pending one, while the tools stay registered.
        Pop(t);
        if (!t->dead) StopWaiting(t);
      }
      return 0;
    case TTM_TRACKACTIVATE: {
      int i = FindTool(t, reinterpret_cast<const TOOLINFOA*>(lParam));
      if (wParam) {
        // Tracking starts only for a known tool that carries TTF_TRACK.
        if (i < 0 || !(t->tools[static_cast<size_t>(i)].flags & TTF_TRACK)) return 0;
        // Otherwise a pause begun earlier could end during tracking and show a different tool.
        StopWaiting(t);
        if (t->current >= 0 && t->current != i) Pop(t);
        t->trackActive = true;
        ShowTool(t, i, true);
      } else if (t->trackActive && (i < 0 || i == t->current)) {
        // Reached for the current tool or an unknown one; naming another registered tool does not
        // end tracking. The flag is cleared before Pop so the owner's TTN_POP handler finds
        // tracking over.
        t->trackActive = false;
        Pop(t);
      }
      return 0;
    }
    case TTM_TRACKPOSITION:
      // The words are read as signed, since screens left of or above the main one have negative
      // coordinates.
      t->trackPos = POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      if (t->trackActive && t->current >= 0) ShowTool(t, t->current, true);
      return 0;
    case TTM_SETMAXTIPWIDTH: {
      int old = t->maxWidth;
      // Only the low 32 bits count, with their sign, so 0xFFFFFFFF passed without sign extension
      // still becomes -1, meaning no limit.
      t->maxWidth = static_cast<int>(static_cast<int32_t>(lParam));
      return old;
    }
    case TTM_GETMAXTIPWIDTH: return t->maxWidth;
    case TTM_POP:
      if (t->trackActive) t->trackActive = false;
      Pop(t);
      return 0;
    case TTM_POPUP: return 0;
    case TTM_UPDATE:
      if (t->current >= 0) ShowTool(t, t->current, t->trackActive);
      return 0;
    case TTM_SETDELAYTIME: {
      // Read as a signed 16-bit number, so -1 restores the derived delay and 32767 ms is the
      // longest that can be set.
      int v = static_cast<short>(LOWORD(lParam));
      switch (wParam) {
        case TTDT_INITIAL: t->delayInitial = v; break;
        case TTDT_AUTOPOP: t->delayAutopop = v; break;
        case TTDT_RESHOW: t->delayReshow = v; break;
        default:
          // One value sets all three: 500 gives 5000 for autopop and 100 for reshow, and a
          // negative value returns them all to the derived ones.
          t->delayInitial = v;
          t->delayAutopop = v < 0 ? -1 : v * 10;
          t->delayReshow = v < 0 ? -1 : v / 5;
          break;
      }
      return 0;
    }
    case TTM_GETDELAYTIME:
      // Reports the delay in effect, not the -1 kept for one that was never set.
      switch (wParam) {
        case TTDT_AUTOPOP: return Autopop(t);
        case TTDT_RESHOW: return Reshow(t);
        default: return Initial(t);
      }
    case TTM_SETTIPBKCOLOR:
      t->bk = static_cast<COLORREF>(wParam);
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case TTM_SETTIPTEXTCOLOR:
      t->fg = static_cast<COLORREF>(wParam);
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case TTM_GETTIPBKCOLOR: return t->bk != CLR_INVALID ? t->bk : GetSysColor(COLOR_INFOBK);
    case TTM_GETTIPTEXTCOLOR: return t->fg != CLR_INVALID ? t->fg : GetSysColor(COLOR_INFOTEXT);
    case TTM_SETMARGIN:
      if (lParam) t->margin = *reinterpret_cast<const RECT*>(lParam);
      return 0;
    case TTM_GETMARGIN:
      if (lParam) *reinterpret_cast<RECT*>(lParam) = t->margin;
      return 0;
    case TTM_GETBUBBLESIZE: {
      int i = FindTool(t, reinterpret_cast<const TOOLINFOA*>(lParam));
      if (i < 0) return 0;
      // May ask the owner for the text, as showing the tip would, but displays nothing.
      SIZE sz = BubbleSize(t, TextOf(t, i));
      return MAKELRESULT(sz.cx, sz.cy);
    }
    case TTM_ADJUSTRECT: {
      auto* r = reinterpret_cast<RECT*>(lParam);
      if (!r) return FALSE;
      int dx = 3, dy = 2;
      // With wParam set, a text rectangle grows into its window rectangle: 10,10,70,23 becomes
      // 7,8,73,25 without margins, the same 66 by 17 that BubbleSize gives. Otherwise the step is
      // reversed.
      if (wParam) {
        r->Left -= dx + t->margin.Left;
        r->Top -= dy + t->margin.Top;
        r->Right += dx + t->margin.Right;
        r->Bottom += dy + t->margin.Bottom;
      } else {
        r->Left += dx + t->margin.Left;
        r->Top += dy + t->margin.Top;
        r->Right -= dx + t->margin.Right;
        r->Bottom -= dy + t->margin.Bottom;
      }
      return TRUE;
    }
  }
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

}  // namespace

LRESULT ToolTipsWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return RunProc<TTips>(hwnd, msg, wParam, lParam, Handle);
}

}  // namespace winctrls
