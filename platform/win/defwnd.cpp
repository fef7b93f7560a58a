// DefWindowProc: what a window does with the messages its procedure passes on.
#include "platform/win/internal.h"

#include "platform/core/encoding.h"

#include <algorithm>
#include <cstring>

namespace wm {

namespace {

// Gives each message its default effect, often by sending further messages: a press on the caption
// becomes WM_SYSCOMMAND, which starts the move loop, and a changed position becomes WM_SIZE and
// WM_MOVE. A nested send can run program code that destroys the window, so code that goes on using
// a window afterwards looks it up again from its handle. The two mouse loops run their own message
// loop for as long as the window holds the capture. Several messages climb from child to parent
// first, while painting and UI state go down to the children.
HBRUSH ClassBrush(TWnd* w) {
  HBRUSH br = w->cls->background;
  uintptr_t v = reinterpret_cast<uintptr_t>(br);
  // COLOR_xxx + 1 stands for the system colour's brush
  if (v > 0 && v <= static_cast<uintptr_t>(COLOR_COUNT)) return GetSysColorBrush(static_cast<int>(v - 1));
  // Anything else is a real brush or null; for null, WM_ERASEBKGND reports that nothing was
  // erased.
  return br;
}

// Tracks a caption button until the button is released; true when released over it.
bool TrackCaptionButton(HWND hwnd, LRESULT hit) {
  // The capture brings mouse messages here even when the pointer leaves the window, and losing it
  // ends the loop.
  SetCapture(hwnd);
  bool inside = true;
  MSG m;
  while (GetCapture() == hwnd) {
    if (!GetMessageA(&m, nullptr, 0, 0)) {
      // GetMessageA returns 0 for WM_QUIT. It is posted again so that the outer message loop also
      // sees it and ends with the same exit code.
      PostQuitMessage(static_cast<int>(m.wParam));
      break;
    }
    if (m.message == WM_MOUSEMOVE || m.message == WM_LBUTTONUP) {
      TWnd* w = Wnd(hwnd);
      if (!w) return false;
      // Tested afresh at each move, so sliding off the button and back before the release still
      // counts as a click.
      inside = DefaultNcHitTest(w, m.pt) == hit;
      if (m.message == WM_LBUTTONUP) break;
      // Moves and the release are used up here; other messages are dispatched as usual, so the
      // program keeps painting.
      continue;
    }
    TranslateMessage(&m);
    DispatchMessageA(&m);
  }
  if (GetCapture() == hwnd) ReleaseCapture();
  return inside && Wnd(hwnd);
}

// The move and size loop of SC_MOVE and SC_SIZE: the window follows the mouse until the
// button is released; Escape puts it back.
void MoveSizeLoop(HWND hwnd, LRESULT hit) {
  TWnd* w = Wnd(hwnd);
  if (!w) return;
  TState& s = S();
  // Each step is worked out from this starting rectangle and mouse position, not from the last
  // step. With Left at 100, a mouse that went from 50 to 80 gives 130, however many moves came
  // between, and Escape can restore the start exactly.
  RECT start = w->rect;
  POINT startPt = s.cursorPos;
  Send(w, WM_ENTERSIZEMOVE, 0, 0);
  SetCapture(hwnd);
  MSG m;
  while (GetCapture() == hwnd) {
    if (!GetMessageA(&m, nullptr, 0, 0)) {
      PostQuitMessage(static_cast<int>(m.wParam));
      break;
    }
    if (m.message == WM_MOUSEMOVE || m.message == WM_LBUTTONUP) {
      if (!(w = Wnd(hwnd))) return;
      int dx = m.pt.X - startPt.X, dy = m.pt.Y - startPt.Y;
      RECT r = start;
      if (hit == HTCAPTION) {
        OffsetRect(r, dx, dy);
      } else {
        if (hit == HTLEFT || hit == HTTOPLEFT || hit == HTBOTTOMLEFT) r.Left += dx;
        if (hit == HTRIGHT || hit == HTTOPRIGHT || hit == HTBOTTOMRIGHT || hit == HTSIZE) r.Right += dx;
        if (hit == HTTOP || hit == HTTOPLEFT || hit == HTTOPRIGHT) r.Top += dy;
        if (hit == HTBOTTOM || hit == HTBOTTOMLEFT || hit == HTBOTTOMRIGHT || hit == HTSIZE) r.Bottom += dy;
      }
      // The window may change r through the pointer before it is applied. For sizing, wParam
      // numbers the edges from 1: HTLEFT gives 1 and HTBOTTOMRIGHT gives 8.
      Send(w, hit == HTCAPTION ? WM_MOVING : WM_SIZING, hit == HTCAPTION ? 0 : static_cast<WPARAM>(hit - HTLEFT + 1),
           reinterpret_cast<LPARAM>(&r));
      // The handler may have destroyed the window, so it is looked up before it is moved.
      if (!(w = Wnd(hwnd))) return;
      SetWindowPosInternal(w, nullptr, r.Left, r.Top, r.Width(), r.Height(),
                           SWP_NOZORDER | SWP_NOACTIVATE | (hit == HTCAPTION ? SWP_NOSIZE : 0));
      if (m.message == WM_LBUTTONUP) break;
      continue;
    }
    if (m.message == WM_KEYDOWN && m.wParam == VK_ESCAPE) {
      if ((w = Wnd(hwnd)))
        SetWindowPosInternal(w, nullptr, start.Left, start.Top, start.Width(), start.Height(),
                             SWP_NOZORDER | SWP_NOACTIVATE);
      break;
    }
    TranslateMessage(&m);
    DispatchMessageA(&m);
  }
  if (GetCapture() == hwnd) ReleaseCapture();
  // Sent after a release, Escape, a quit or a lost capture alike, so WM_ENTERSIZEMOVE is matched
  // as long as the window still exists.
  if ((w = Wnd(hwnd))) Send(w, WM_EXITSIZEMOVE, 0, 0);
}

// Draws the frame at once instead of waiting for a paint; a window that is hidden, itself or
// through a parent, is skipped.
void DrawFrameNow(TWnd* w) {
  if (!IsVisibleTree(w)) return;
  HDC dc = GetWindowDC(w->hwnd);
  DrawNonClient(w, dc);
  ReleaseDC(w->hwnd, dc);
}

// Sets the text colours on the DC and returns the brush for the background. Edits and list boxes
// get the window colours and the rest the button face, except that a scroll bar has a brush of its
// own.
LRESULT CtlColor(HDC dc, UINT msg) {
  bool window = msg == WM_CTLCOLOREDIT || msg == WM_CTLCOLORLISTBOX;
  int bk = msg == WM_CTLCOLORSCROLLBAR ? COLOR_SCROLLBAR : window ? COLOR_WINDOW : COLOR_3DFACE;
  SetBkColor(dc, GetSysColor(window ? COLOR_WINDOW : COLOR_3DFACE));
  SetTextColor(dc, GetSysColor(window ? COLOR_WINDOWTEXT : COLOR_BTNTEXT));
  return reinterpret_cast<LRESULT>(GetSysColorBrush(bk));
}

void Print(TWnd* w, HDC dc, LPARAM flags) {
  HWND h = w->hwnd;
  if ((flags & PRF_CHECKVISIBLE) && !IsVisibleTree(w)) return;
  // The origin and clip changes below are undone by the matching RestoreDC, so the caller gets its
  // DC back as it was.
  int saved = SaveDC(dc);
  if (flags & PRF_NONCLIENT) {
    DrawNonClient(w, dc);
    // With the frame included, the DC starts at the window's corner and moves on to the client
    // area here. Without it, the DC's origin is already taken as the client's corner.
    OffsetViewportOrgEx(dc, w->client.Left, w->client.Top, nullptr);
  }
  IntersectClipRect(dc, 0, 0, w->client.Width(), w->client.Height());
  if (flags & PRF_ERASEBKGND) Send(w, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
  if ((w = Wnd(h)) && (flags & PRF_CLIENT)) Send(w, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), flags);
  if ((w = Wnd(h)) && (flags & PRF_CHILDREN)) {
    // Handles are collected first because printing one child may destroy others. The list is
    // walked backwards, so the first child is printed last, over its siblings.
    std::vector<HWND> kids;
    for (auto it = w->children.rbegin(); it != w->children.rend(); ++it)
      if ((*it)->Visible()) kids.push_back((*it)->hwnd);
    for (HWND k : kids) {
      TWnd* c = Wnd(k);
      if (!c) continue;
      int cs = SaveDC(dc);
      OffsetViewportOrgEx(dc, c->rect.Left, c->rect.Top, nullptr);
      IntersectClipRect(dc, 0, 0, c->rect.Width(), c->rect.Height());
      // The frame flag is forced on because the origin was set to the child's window corner, and
      // only that branch moves it on to the child's client area.
      Send(c, WM_PRINT, reinterpret_cast<WPARAM>(dc), flags | PRF_NONCLIENT);
      RestoreDC(dc, cs);
    }
  }
  RestoreDC(dc, saved);
}

HCURSOR SizingCursor(LRESULT hit) {
  switch (hit) {
    case HTLEFT:
    case HTRIGHT: return LoadCursorA(nullptr, IDC_SIZEWE);
    case HTTOP:
    case HTBOTTOM: return LoadCursorA(nullptr, IDC_SIZENS);
    case HTTOPLEFT:
    case HTBOTTOMRIGHT:
    case HTSIZE: return LoadCursorA(nullptr, IDC_SIZENWSE);
    case HTTOPRIGHT:
    case HTBOTTOMLEFT: return LoadCursorA(nullptr, IDC_SIZENESW);
  }
  // Hits that do not size the window, such as the caption, get the arrow.
  return LoadCursorA(nullptr, IDC_ARROW);
}

// Changes this window's bits, then sends the same action to each child, whose default handling
// repeats it, so the whole tree below is reached. Clearing bit 1 from a state of 3 leaves 2.
void UpdateUiState(TWnd* w, WORD action, WORD bits) {
  HWND h = w->hwnd;
  if (action == UIS_SET) w->uiState |= bits;
  else if (action == UIS_CLEAR) w->uiState &= static_cast<WORD>(~bits);
  else if (action == UIS_INITIALIZE) w->uiState = bits;
  std::vector<HWND> kids;
  for (TWnd* c : w->children) kids.push_back(c->hwnd);
  (void)h;
  for (HWND k : kids)
    if (TWnd* c = Wnd(k)) Send(c, WM_UPDATEUISTATE, MAKEWPARAM(action, bits), 0);
}

}  // namespace

}  // namespace wm

using namespace wm;

LRESULT DefWindowProcA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  TWnd* w = Wnd(hwnd);
  if (!w) return 0;
  TDepthGuard guard;
  switch (msg) {
    case WM_NCCREATE: {
      auto* cs = reinterpret_cast<CREATESTRUCTA*>(lParam);
      // An integer in place of the name is not a string pointer and must not be read as text.
      if (cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName)) w->text = cs->lpszName;
      if (w->style & (WS_HSCROLL | WS_VSCROLL)) w->sbCreated = true;
      return TRUE;
    }
    case WM_NCCALCSIZE:
      // Both forms turn the window rectangle into the client rectangle in place; with wParam set
      // it is the first of the three in the structure.
      if (wParam) {
        auto* p = reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam);
        if (p) DefaultNcCalcSize(w, p->rgrc[0]);
      } else if (lParam) {
        DefaultNcCalcSize(w, *reinterpret_cast<RECT*>(lParam));
      }
      return 0;
    case WM_NCHITTEST: return DefaultNcHitTest(w, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
    case WM_NCPAINT: DrawFrameNow(w); return 0;
    case WM_NCACTIVATE:
      // Stored before the frame is drawn, so that the drawing can use the new state. A window with
      // neither caption nor frame has nothing to redraw.
      w->ncActive = wParam != 0;
      if (CaptionHeight(w->style, w->exStyle) > 0 || (w->style & (WS_THICKFRAME | WS_DLGFRAME))) DrawFrameNow(w);
      return TRUE;
    case WM_ERASEBKGND: {
      HBRUSH br = ClassBrush(w);
      if (!br) return 0;
      RECT rc(0, 0, w->client.Width(), w->client.Height());
      FillRect(reinterpret_cast<HDC>(wParam), &rc, br);
      return 1;
    }
    case WM_PAINT: {
      PAINTSTRUCT ps;
      // The empty pair marks the window as painted; without it WM_PAINT would keep coming back.
      BeginPaint(hwnd, &ps);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_PRINT: Print(w, reinterpret_cast<HDC>(wParam), lParam); return 0;
    case WM_SETTEXT:
      w->text = lParam ? reinterpret_cast<const char*>(lParam) : "";
      // The caption is drawn with the next paint, not at each change: work that names its
      // progress there row by row drew the whole frame for every row, at a frame's pace
      // only one of them could be seen. Such work, busy in one message, runs no paint: its
      // caption is shown at most once a frame meanwhile.
      if (CaptionHeight(w->style, w->exStyle) > 0 && IsVisibleTree(w)) {
        w->ncPaint = true;
        w->captionChanged = IsTopLevel(w);
      }
      if (IsTopLevel(w) && !w->messageOnly) Backend().WindowAttributesChanged(hwnd);
      // The back end was called in between, so the window is looked up again.
      if ((w = Wnd(hwnd)) && w->captionChanged) ShowBusyFrame();
      return TRUE;
    case WM_GETTEXT: {
      char* buf = reinterpret_cast<char*>(lParam);
      if (!buf || wParam == 0) return 0;
      // wParam counts the closing zero, so a buffer of 5 takes at most 4 bytes of text.
      size_t n = std::min(w->text.size(), static_cast<size_t>(wParam - 1));
      // never leave half a double-byte character
      size_t i = 0;
      while (i < n) {
        size_t step = IsDBCSLeadByte(static_cast<unsigned char>(w->text[i])) && i + 1 < w->text.size() ? 2 : 1;
        // For two single bytes followed by a double-byte character and a buffer of 4, n is 3; at i
        // = 2 the step of 2 would reach 4, so only 2 bytes are copied.
        if (i + step > n) break;
        i += step;
      }
      std::memcpy(buf, w->text.data(), i);
      buf[i] = 0;
      return static_cast<LRESULT>(i);
    }
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(w->text.size());
    case WM_WINDOWPOSCHANGING: {
      auto* wp = reinterpret_cast<WINDOWPOS*>(lParam);
      // Size limits apply only where the size changes, the window is neither minimized nor
      // maximized, and it has a sizing border or is an overlapped window.
      if (wp && !(wp->flags & SWP_NOSIZE) && !(w->style & (WS_MINIMIZE | WS_MAXIMIZE)) &&
          ((w->style & WS_THICKFRAME) || !(w->style & (WS_POPUP | WS_CHILD)))) {
        MINMAXINFO mmi{};
        // The defaults are filled in first, so the window need change only the limits it cares
        // about.
        DefaultMinMax(w, mmi);
        Send(w, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
        // The upper bound is raised to at least the lower one, since std::clamp needs them in
        // order: a minimum of 200 with a maximum of 150 gives 200.
        wp->cx = std::clamp(wp->cx, static_cast<int>(mmi.ptMinTrackSize.X),
                            std::max(mmi.ptMinTrackSize.X, mmi.ptMaxTrackSize.X));
        wp->cy = std::clamp(wp->cy, static_cast<int>(mmi.ptMinTrackSize.Y),
                            std::max(mmi.ptMinTrackSize.Y, mmi.ptMaxTrackSize.Y));
      }
      return 0;
    }
    case WM_WINDOWPOSCHANGED: {
      auto* wp = reinterpret_cast<WINDOWPOS*>(lParam);
      if (!wp) return 0;
      // WM_SIZE and WM_MOVE are sent from here, so a procedure that keeps WM_WINDOWPOSCHANGED to
      // itself does not get them from this handling.
      if (!(wp->flags & SWP_NOCLIENTSIZE)) {
        WPARAM kind = (w->style & WS_MAXIMIZE)   ? SIZE_MAXIMIZED
                      : (w->style & WS_MINIMIZE) ? SIZE_MINIMIZED
                                                 : SIZE_RESTORED;
        Send(w, WM_SIZE, kind, MAKELPARAM(w->client.Width(), w->client.Height()));
      }
      if ((w = Wnd(hwnd)) && !(wp->flags & SWP_NOCLIENTMOVE))
        Send(w, WM_MOVE, 0, MAKELPARAM(w->rect.Left + w->client.Left, w->rect.Top + w->client.Top));
      return 0;
    }
    case WM_SETCURSOR: {
      if (w->IsChild() && !IsTopLevel(w) && w->parent) {
        // The parent is asked first and may set a cursor of its own; a nonzero answer ends the
        // matter.
        if (Send(w->parent, WM_SETCURSOR, wParam, lParam)) return TRUE;
        if (!(w = Wnd(hwnd))) return TRUE;
      }
      // Hit codes can be negative: HTERROR is -2 and would read as 65534 without the signed cast.
      LRESULT hit = static_cast<short>(LOWORD(lParam));
      WORD mouse = HIWORD(lParam);
      if (hit == HTERROR) {
        if (mouse == WM_LBUTTONDOWN || mouse == WM_RBUTTONDOWN || mouse == WM_MBUTTONDOWN ||
            mouse == WM_NCLBUTTONDOWN || mouse == WM_NCRBUTTONDOWN || mouse == WM_NCMBUTTONDOWN)
          MessageBeep(0);
        return FALSE;
      }
      if (hit == HTCLIENT) {
        // wParam names the window under the mouse. When a child asks its parent, the two differ,
        // so the parent does not force its class cursor on the child.
        if (reinterpret_cast<HWND>(wParam) != hwnd) return FALSE;
        if (w->cls->cursor) {
          SetCursor(w->cls->cursor);
          return TRUE;
        }
        return FALSE;
      }
      SetCursor(SizingCursor(hit));
      return TRUE;
    }
    case WM_MOUSEACTIVATE:
      if (w->IsChild() && !IsTopLevel(w) && w->parent) {
        LRESULT r = Send(w->parent, WM_MOUSEACTIVATE, wParam, lParam);
        // A nonzero answer from a parent decides for the child; otherwise the window is activated.
        if (r) return r;
      }
      return MA_ACTIVATE;
    case WM_ACTIVATE:
      if (LOWORD(wParam) != WA_INACTIVE && !(w->style & WS_MINIMIZE)) SetFocus(hwnd);
      return 0;
    case WM_CANCELMODE:
      if (S().capture == hwnd) ReleaseCapture();
      return 0;
    case WM_CLOSE: DestroyWindow(hwnd); return 0;
    case WM_SYSCOMMAND:
      // The low four bits carry extra data, such as the edge for SC_SIZE, and are masked off to
      // compare commands.
      switch (wParam & 0xFFF0) {
        case SC_CLOSE: Send(w, WM_CLOSE, 0, 0); break;
        case SC_MINIMIZE: ShowWindow(hwnd, SW_MINIMIZE); break;
        case SC_MAXIMIZE: ShowWindow(hwnd, SW_MAXIMIZE); break;
        case SC_RESTORE: ShowWindow(hwnd, SW_RESTORE); break;
        case SC_MOVE: MoveSizeLoop(hwnd, HTCAPTION); break;
        case SC_SIZE: {
          WPARAM edge = wParam & 0xF;
          // Edge 8 gives HTBOTTOMRIGHT again; a command without an edge sizes from that corner
          // too.
          MoveSizeLoop(hwnd, edge ? static_cast<LRESULT>(HTLEFT + edge - 1) : HTBOTTOMRIGHT);
          break;
        }
        case SC_VSCROLL:
        case SC_HSCROLL: {
          POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
          POINT o = WindowOrigin(w);
          // The mouse position is made relative to the window's origin before tracking starts.
          TrackScrollBar(w, (wParam & 0xFFF0) == SC_VSCROLL ? SB_VERT : SB_HORZ, POINT{p.X - o.X, p.Y - o.Y});
          break;
        }
      }
      return 0;
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK: {
      LRESULT hit = static_cast<LRESULT>(wParam);
      if (hit == HTVSCROLL || hit == HTHSCROLL) {
        Send(w, WM_SYSCOMMAND, (hit == HTVSCROLL ? SC_VSCROLL : SC_HSCROLL) + static_cast<WPARAM>(hit), lParam);
      } else if (msg == WM_NCLBUTTONDBLCLK) {
        // A double click on the caption switches between maximized and restored, but only for a
        // window with a maximize box.
        if (hit == HTCAPTION && (w->style & WS_MAXIMIZEBOX))
          Send(w, WM_SYSCOMMAND, (w->style & WS_MAXIMIZE) ? SC_RESTORE : SC_MAXIMIZE, lParam);
      } else if (hit == HTCAPTION) {
        Send(w, WM_SYSCOMMAND, SC_MOVE + HTCAPTION, lParam);
      } else if (hit >= HTLEFT && hit <= HTBOTTOMRIGHT) {
        // Packs the edge into the low bits, from 1 for HTLEFT to 8 for HTBOTTOMRIGHT, as the
        // SC_SIZE case unpacks it.
        Send(w, WM_SYSCOMMAND, SC_SIZE + static_cast<WPARAM>(hit - HTLEFT + 1), lParam);
      } else if (hit == HTCLOSE || hit == HTMINBUTTON || hit == HTMAXBUTTON) {
        // The command waits for a release over the button. The window is then looked up again, and
        // its style at that moment chooses between restore and maximize.
        if (TrackCaptionButton(hwnd, hit) && (w = Wnd(hwnd))) {
          WPARAM cmd = hit == HTCLOSE             ? SC_CLOSE
                       : hit == HTMINBUTTON       ? SC_MINIMIZE
                       : (w->style & WS_MAXIMIZE) ? SC_RESTORE
                                                  : SC_MAXIMIZE;
          Send(w, WM_SYSCOMMAND, cmd, lParam);
        }
      }
      return 0;
    }
    case WM_RBUTTONUP: {
      POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      // WM_CONTEXTMENU carries screen coordinates, while this message has client ones;
      // WM_NCRBUTTONUP below already has screen coordinates.
      ClientToScreen(hwnd, &p);
      Send(w, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd), MAKELPARAM(p.X, p.Y));
      return 0;
    }
    case WM_NCRBUTTONUP: Send(w, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd), lParam); return 0;
    case WM_CONTEXTMENU:
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL:
      // Each child passes it to its parent until a procedure handles it or a top-level window is
      // reached.
      if (w->IsChild() && !IsTopLevel(w) && w->parent) return Send(w->parent, msg, wParam, lParam);
      return 0;
    case WM_KEYUP:
      // The position (-1, -1) tells the receiver that the menu was asked for from the keyboard.
      if (wParam == static_cast<WPARAM>(VK_APPS))
        Send(w, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd), MAKELPARAM(-1, -1));
      return 0;
    case WM_SYSKEYDOWN:
      // Bit 29 says that Alt is down. The close goes to the top-level window, so Alt+F4 works
      // while a child has the focus.
      if (wParam == static_cast<WPARAM>(VK_F4) && (lParam & (1 << 29))) {
        if (TWnd* top = TopLevelOf(w)) Send(top, WM_SYSCOMMAND, SC_CLOSE, 0);
      } else if (wParam == static_cast<WPARAM>(VK_F10) && (GetKeyState(VK_SHIFT) < 0)) {
        Send(w, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd), MAKELPARAM(-1, -1));
      }
      return 0;
    case WM_IME_STARTCOMPOSITION:
    case WM_IME_COMPOSITION:
    case WM_IME_ENDCOMPOSITION: ImeDefaultHandling(hwnd, msg); return 0;
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC: return CtlColor(reinterpret_cast<HDC>(wParam), msg);
    case WM_SETREDRAW:
      // Only the style bit changes; nothing is repainted here, so the caller must invalidate the
      // window after turning drawing back on.
      if (wParam) w->style |= WS_VISIBLE;
      else w->style &= ~WS_VISIBLE;
      return 0;
    case WM_CHANGEUISTATE:
      // The request climbs to the top-level window, which then sends the update down through its
      // whole tree.
      if (w->IsChild() && !IsTopLevel(w) && w->parent) return Send(w->parent, msg, wParam, lParam);
      Send(w, WM_UPDATEUISTATE, wParam, lParam);
      return 0;
    case WM_UPDATEUISTATE: UpdateUiState(w, LOWORD(wParam), HIWORD(wParam)); return 0;
    case WM_QUERYUISTATE: return w->uiState;
    case WM_QUERYOPEN:
    case WM_QUERYENDSESSION: return TRUE;
    case WM_VKEYTOITEM:
    // -1 tells the list box to carry out its own default action for the key.
    case WM_CHARTOITEM: return -1;
  }
  return 0;
}
