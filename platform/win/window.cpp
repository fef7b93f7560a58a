// Windows: creation and destruction, the tree and z-order, positions, show states,
// window longs, text, properties, regions and layered attributes.
#include "platform/win/internal.h"

#include "platform/core/sysutils.h"

#include <algorithm>
#include <cstring>

namespace wm {

namespace {

// Counts the windows placed by CW_USEDEFAULT, so that each starts a step further down and right
// than the last. DestroyAllWindows sets it back to 0.
int g_cascade = 0;

// Takes w out of its parent's list but leaves w->parent as it was: SetParent overwrites it next,
// and FinalDestroy marks the record dead.
void Unlink(TWnd* w) {
  if (!w->parent) return;
  auto& v = w->parent->children;
  v.erase(std::remove(v.begin(), v.end(), w), v.end());
}

// A children list runs from the top of the z-order to the bottom, with topmost windows in front.
// The result is the index where the ordinary ones begin, counted as if `except` were not in the
// list. For topmost T1, T2 and ordinary A it is 2, or 1 with T1 excepted.
size_t FirstNonTopmost(const std::vector<TWnd*>& v, const TWnd* except) {
  size_t i = 0;
  for (TWnd* c : v) {
    if (c == except) continue;
    if (!(c->exStyle & WS_EX_TOPMOST)) return i;
    ++i;
  }
  return i;
}

// Owned windows stay above their owner (same topmost group).
void BringOwnedAbove(TWnd* owner) {
  auto& v = owner->parent->children;
  std::vector<TWnd*> owned;
  // Follows ownership through several levels, so a dialog's own dialog is collected too. The
  // search in `owned` keeps a window from being added twice and ends the recursion if owners form
  // a ring. A window in the other topmost group is skipped along with whatever it owns.
  std::function<void(TWnd*)> collect = [&](TWnd* o) {
    for (TWnd* c : v)
      if (c->owner == o && std::find(owned.begin(), owned.end(), c) == owned.end() &&
          ((c->exStyle & WS_EX_TOPMOST) == (owner->exStyle & WS_EX_TOPMOST))) {
        owned.push_back(c);
        collect(c);
      }
  };
  collect(owner);
  if (owned.empty()) return;
  // keep their present relative order
  std::stable_sort(owned.begin(), owned.end(), [&](TWnd* a, TWnd* b) {
    // The positions are looked up in v during the sort, so nothing may be erased from v until the
    // sort is done.
    return std::find(v.begin(), v.end(), a) < std::find(v.begin(), v.end(), b);
  });
  for (TWnd* o : owned) v.erase(std::find(v.begin(), v.end(), o));
  // The owner is searched for only now, because the erasures may have shifted it. The list A,
  // owner, B, dialog becomes A, dialog, owner, B.
  auto pos = std::find(v.begin(), v.end(), owner);
  v.insert(pos, owned.begin(), owned.end());
}

// Moves w in its parent's list; returns whether its place changed.
bool Reorder(TWnd* w, HWND after, bool withOwned = true) {
  // Each branch changes the topmost bit if it must, takes w out, and then works out its index in
  // the list without w. Computing the index before the erasure would put it one off whenever w
  // stood in front of the target.
  auto& v = w->parent->children;
  std::vector<TWnd*> before = v;
  bool top = IsTopLevel(w);
  DWORD oldEx = w->exStyle;
  size_t target;
  auto erase = [&] { v.erase(std::find(v.begin(), v.end(), w)); };
  // Children have no topmost group, so both of these requests just mean the top of the siblings.
  if (!top && (after == HWND_TOPMOST || after == HWND_NOTOPMOST)) after = HWND_TOP;
  if (after == HWND_TOPMOST) {
    w->exStyle |= WS_EX_TOPMOST;
    erase();
    target = 0;
  } else if (after == HWND_NOTOPMOST) {
    w->exStyle &= ~WS_EX_TOPMOST;
    erase();
    target = FirstNonTopmost(v, w);
  } else if (after == HWND_TOP) {
    erase();
    // An ordinary top-level window can rise only to just below the topmost group; children and
    // topmost windows go to the very front.
    target = (!top || (w->exStyle & WS_EX_TOPMOST)) ? 0 : FirstNonTopmost(v, w);
  } else if (after == HWND_BOTTOM) {
    // A topmost window at the bottom would break the rule that topmost ones come first, so it
    // gives up the bit.
    if (top) w->exStyle &= ~WS_EX_TOPMOST;
    erase();
    target = v.size();
  } else {
    TWnd* a = Wnd(after);
    // Refused before anything is erased, so the order stays as it was. The reference window must
    // be a different one under the same parent.
    if (!a || a->parent != w->parent || a == w) return false;
    erase();
    // w goes directly below the reference window. Moving A after B in A, B, C leaves B, C after
    // the erasure; B is at 0, the target is 1, and the result is B, A, C.
    target = static_cast<size_t>(std::find(v.begin(), v.end(), a) - v.begin()) + 1;
    if (top) {
      size_t first = FirstNonTopmost(v, w);
      if (a->exStyle & WS_EX_TOPMOST) {
        // An ordinary window placed after a topmost one does not join that group; it lands at the
        // head of the ordinary windows. In the other case below, a topmost window placed after an
        // ordinary one loses its bit.
        if (!(w->exStyle & WS_EX_TOPMOST)) target = first;
      } else {
        w->exStyle &= ~WS_EX_TOPMOST;
      }
    }
  }
  target = std::min(target, v.size());
  v.insert(v.begin() + static_cast<ptrdiff_t>(target), w);
  if (top && withOwned && after != HWND_BOTTOM) BringOwnedAbove(w);
  if (oldEx != w->exStyle) Backend().WindowAttributesChanged(w->hwnd);
  // Compared after BringOwnedAbove has run, so the answer is also true when only owned windows
  // changed place.
  return before != v;
}

}  // namespace

// Fills in the limits a window starts from before it answers WM_GETMINMAXINFO. A maximized child
// fills its parent's client area, moved to start at 0,0; other windows start from the primary work
// area.
void DefaultMinMax(TWnd* w, MINMAXINFO& mmi) {
  RECT b;
  NcBorders(w->style, w->exStyle, w->IsChild(), b);
  RECT work = PrimaryWorkArea();
  RECT vs = VirtualScreen();
  if (w->IsChild()) {
    work = w->parent->client;
    OffsetRect(work, -work.Left, -work.Top);
  }
  mmi.ptReserved = POINT{0, 0};
  // The maximized size exceeds the area by the borders, which then hang outside it. A work area of
  // 1920 by 1040 with borders of 4 gives 1928 by 1048 at -4,-4.
  mmi.ptMaxSize = POINT{work.Width() + b.Left + b.Right, work.Height() + b.Top + b.Bottom};
  mmi.ptMaxPosition = POINT{-b.Left, -b.Top};
  mmi.ptMinTrackSize = POINT{GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
  mmi.ptMaxTrackSize = POINT{vs.Width() + 12, vs.Height() + 12};
}

namespace {

// The window procedure may change any of the limits, or destroy the window. Callers must look the
// handle up again before they touch w.
MINMAXINFO QueryMinMax(TWnd* w) {
  MINMAXINFO mmi{};
  DefaultMinMax(w, mmi);
  Send(w, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
  return mmi;
}

// Changes the show state's style bits and returns the rectangle the window takes.
RECT MinMaximize(TWnd* w, int cmd) {
  bool iconic = (w->style & WS_MINIMIZE) != 0, zoomed = (w->style & WS_MAXIMIZE) != 0;
  if (!iconic && !zoomed) w->normalRect = w->rect;
  if (cmd == SW_MINIMIZE) {
    if (iconic) return w->rect;
    // Kept so that a later restore can tell whether the window was maximized before it was
    // minimized.
    w->restoreMaximized = zoomed;
    w->style = (w->style & ~WS_MAXIMIZE) | WS_MINIMIZE;
    // A minPos of -1,-1 stands for no position set; the window is then parked at -32000,-32000,
    // far off any ordinary screen.
    POINT p = w->minPos.X == -1 && w->minPos.Y == -1 ? POINT{-32000, -32000} : w->minPos;
    return Bounds(p.X, p.Y, GetSystemMetrics(SM_CXMINIMIZED), GetSystemMetrics(SM_CYMINIMIZED));
  }
  if (cmd == SW_MAXIMIZE) {
    MINMAXINFO mmi = QueryMinMax(w);
    // The query above may have destroyed the window. The empty rectangle carries no meaning then,
    // and callers check the handle before using it.
    if (!Wnd(w->hwnd)) return RECT();
    w->style = (w->style & ~WS_MINIMIZE) | WS_MAXIMIZE;
    RECT work = w->IsChild() ? RECT() : PrimaryWorkArea();
    if (!w->IsChild()) {
      // the monitor the window is on
      HMONITOR m = MonitorFromRect(&w->normalRect, MONITOR_DEFAULTTONEAREST);
      // If the monitor cannot be asked, the primary work area chosen above stays in use.
      MONITORINFO mi{};
      mi.cbSize = sizeof mi;
      if (GetMonitorInfoA(m, &mi)) work = mi.rcWork;
    }
    w->maxPos = mmi.ptMaxPosition;
    // The maximized position counts from the work area's corner. With a work area starting at
    // 1920,0 and a position of -4,-4, the window goes to 1916,-4.
    return Bounds(work.Left + mmi.ptMaxPosition.X, work.Top + mmi.ptMaxPosition.Y, mmi.ptMaxSize.X, mmi.ptMaxSize.Y);
  }
  // restore
  if (iconic && w->restoreMaximized) {
    w->style &= ~WS_MINIMIZE;
    return MinMaximize(w, SW_MAXIMIZE);
  }
  w->style &= ~(WS_MINIMIZE | WS_MAXIMIZE);
  return w->normalRect;
}

void NotifyParents(TWnd* w, WORD event) {
  if (!w->IsChild() || (w->exStyle & WS_EX_NOPARENTNOTIFY)) return;
  HWND self = w->hwnd;
  // The event sits in the low word and the control's id in the high word: WM_CREATE (1) from id
  // 100 gives 0x640001. It is worked out before the loop because a handler may destroy w.
  WPARAM wp = MAKEWPARAM(event, static_cast<int>(w->id));
  for (TWnd* p = w->parent; p && p != S().desktop && p != S().messageRoot;) {
    HWND ph = p->hwnd;
    Send(p, WM_PARENTNOTIFY, wp, reinterpret_cast<LPARAM>(self));
    // The handler may have destroyed this ancestor, so it is looked up again before its parent is
    // read. The climb ends at a window that is no child or that carries WS_EX_NOPARENTNOTIFY.
    p = Wnd(ph);
    if (!p || !p->IsChild() || (p->exStyle & WS_EX_NOPARENTNOTIFY)) break;
    p = p->parent;
  }
}

// Sends WM_DESTROY from the top down: a window hears it while its children still exist. Nothing is
// freed here; FinalDestroy does that afterwards.
void SendDestroy(HWND hwnd) {
  TWnd* w = Wnd(hwnd);
  if (!w) return;
  // Makes a DestroyWindow call from inside the handler return FALSE instead of starting a second
  // round on the same window.
  w->destroying = true;
  Send(w, WM_DESTROY, 0, 0);
  w = Wnd(hwnd);
  if (!w) return;
  std::vector<HWND> kids;
  // Handles are copied because a handler may destroy or reorder children, which would upset a loop
  // over the live list.
  for (TWnd* c : w->children) kids.push_back(c->hwnd);
  for (HWND k : kids) SendDestroy(k);
}

// Clears the shared state's references to a dying window directly, without telling its procedure
// of lost focus or activation. The trace lines must come first, as they compare against the values
// cleared below.
void ForgetWindow(TWnd* w) {
  TState& s = S();
  HWND h = w->hwnd;
  if (g_trace) [[unlikely]] {
    if (s.focus == h) TraceChange("focus (destroyed)", h, nullptr);
    if (s.active == h) TraceChange("activate (destroyed)", h, nullptr);
    if (s.capture == h) TraceChange("capture (destroyed)", h, nullptr);
  }
  if (s.focus == h) s.focus = nullptr;
  if (s.active == h) s.active = nullptr;
  if (s.capture == h) s.capture = nullptr;
  if (s.lockedWindow == h) s.lockedWindow = nullptr;
  if (s.hoverWnd == h) s.hoverWnd = nullptr;
  if (s.tracking.hwndTrack == h) {
    s.trackingLeave = s.trackingHover = false;
    s.tracking.hwndTrack = nullptr;
  }
  if (s.lastClickWnd == h) s.lastClickWnd = nullptr;
  // Owned windows may outlive their owner here; without this they would keep a pointer to a dead
  // record.
  for (auto& kv : s.windows)
    if (kv.second->owner == w) kv.second->owner = nullptr;
}

// Works from the bottom up, the reverse of SendDestroy: the children are gone before the window
// itself gets WM_NCDESTROY, its last message from here. After that message only cleanup follows.
void FinalDestroy(HWND hwnd) {
  TWnd* w = Wnd(hwnd);
  if (!w) return;
  std::vector<HWND> kids;
  for (TWnd* c : w->children) kids.push_back(c->hwnd);
  for (HWND k : kids) FinalDestroy(k);
  w = Wnd(hwnd);
  if (!w) return;
  Send(w, WM_NCDESTROY, 0, 0);
  w = Wnd(hwnd);
  if (!w) return;
  TState& s = S();
  // Decided while the window is still linked into the tree, and used at the very end to tell the
  // back end.
  bool top = IsTopLevel(w) && !w->messageOnly;
  KillTimersOf(hwnd);
  RemovePostedFor(hwnd);
  DestroyCaretOf(w);
  ClipboardWindowDestroyed(hwnd);
  ImeWindowDestroyed(hwnd);
  ForgetWindow(w);
  // children that escaped (created while dying) go with it
  std::vector<HWND> rest;
  for (TWnd* c : w->children) rest.push_back(c->hwnd);
  for (HWND k : rest) FinalDestroy(k);
  Unlink(w);
  FreePaintState(w);
  if (w->windowRgn) DeleteObject(w->windowRgn);
  w->windowRgn = nullptr;
  // Balances the count that CreateWindowExA raised on the class.
  w->cls->windows--;
  w->dead = true;
  // Looked up only now, since destroying the remaining children above removed entries from the
  // same map.
  auto it = s.windows.find(reinterpret_cast<uintptr_t>(hwnd));
  // The record moves to the graveyard instead of being freed at this point, because functions
  // further up the stack may still hold a TWnd pointer to it.
  s.graveyard.push_back(std::move(it->second));
  s.windows.erase(it);
  if (top) Backend().WindowDestroyed(hwnd);
}

}  // namespace

void ActivateOtherWindow(TWnd* leaving) {
  TState& s = S();
  // What may take over activation: a visible, enabled, unminimized window that is not dying, is
  // not child-style or message-only, does not refuse activation, and is not part of the window
  // that leaves.
  auto ok = [&](TWnd* c) {
    return c && c != leaving && !IsDescendant(leaving, c) && c->Visible() && !c->destroying &&
           !(c->style & WS_DISABLED) && !(c->style & WS_MINIMIZE) && !c->messageOnly &&
           !(c->exStyle & WS_EX_NOACTIVATE) && !(c->style & WS_CHILD);
  };
  TWnd* next = nullptr;
  if (leaving && ok(leaving->owner)) next = leaving->owner;
  if (!next) {
    // The list runs from the top down, so the highest suitable window wins. Tool windows are
    // passed over here, though one can still be chosen above as the owner.
    for (TWnd* c : s.desktop->children)
      if (ok(c) && !(c->exStyle & WS_EX_TOOLWINDOW)) {
        // The whole owner chain is searched, so a dialog of a dialog of the leaving window is
        // rejected as well.
        bool ownedByLeaving = false;
        for (TWnd* o = c->owner; o; o = o->owner)
          if (o == leaving) ownedByLeaving = true;
        if (!ownedByLeaving) {
          next = c;
          break;
        }
      }
  }
  // With no candidate, next is null and no window takes over.
  ActivateWindow(next, WA_ACTIVE);
}

void MoveAwayFrom(TWnd* w, bool destroying) {
  TState& s = S();
  HWND self = w->hwnd;
  // A hidden window keeps the capture at this point; only destruction takes it away.
  if (destroying) {
    TWnd* c = Wnd(s.capture);
    if (c && IsDescendant(w, c)) ReleaseCapture();
  }
  TWnd* a = Wnd(s.active);
  if (a && IsDescendant(w, a)) ActivateOtherWindow(w);
  // Read after the activation change, which may already have moved the focus or destroyed w; hence
  // the second lookup as well.
  TWnd* f = Wnd(s.focus);
  w = Wnd(self);
  if (f && w && IsDescendant(w, f)) {
    TWnd* p = w->IsChild() ? w->parent : nullptr;
    while (p && p->IsChild() && (p->destroying || !p->Visible())) p = p->parent;
    if (p && (p->destroying || p == S().desktop)) p = nullptr;
    // The focus goes to the nearest ancestor that can hold it, climbing past hidden and dying
    // children. A top-level window has no such ancestor, so the focus is cleared.
    SetFocusInternal(p ? p->hwnd : nullptr);
  }
}

void SetWindowPosInternal(TWnd* w, HWND after, int x, int y, int cx, int cy, UINT flags) {
  HWND self = w->hwnd;
  // Showing a visible window or hiding a hidden one is dropped here, so that further down
  // `showing` and `hiding` stand for a real change asked for by the caller.
  if ((flags & SWP_SHOWWINDOW) && w->Visible()) flags &= ~SWP_SHOWWINDOW;
  if ((flags & SWP_HIDEWINDOW) && !w->Visible()) flags &= ~SWP_HIDEWINDOW;
  if (flags & SWP_HIDEWINDOW) flags &= ~SWP_SHOWWINDOW;
  WINDOWPOS wp{self, after, x, y, cx, cy, flags};
  // The present values replace the caller's ignored ones, so a WM_WINDOWPOSCHANGING handler sees
  // where the window really is. The same goes for the size.
  if (flags & SWP_NOMOVE) {
    wp.x = w->rect.Left;
    wp.y = w->rect.Top;
  }
  if (flags & SWP_NOSIZE) {
    wp.cx = w->rect.Width();
    wp.cy = w->rect.Height();
  }
  if (!(flags & SWP_NOSENDCHANGING)) {
    Send(w, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&wp));
    w = Wnd(self);
    if (!w) return;
  }
  // The handler may have edited position, size, order and flags in wp; from here on its version
  // counts, not the arguments.
  flags = wp.flags;
  wp.cx = std::max(0, wp.cx);
  wp.cy = std::max(0, wp.cy);
  RECT oldRect = w->rect, oldClient = w->client;
  RECT newRect = oldRect;
  if (!(flags & SWP_NOMOVE)) OffsetRect(newRect, wp.x - oldRect.Left, wp.y - oldRect.Top);
  if (!(flags & SWP_NOSIZE)) {
    newRect.Right = newRect.Left + wp.cx;
    newRect.Bottom = newRect.Top + wp.cy;
  }
  bool moved = newRect.TopLeft() != oldRect.TopLeft();
  bool sized = newRect.Width() != oldRect.Width() || newRect.Height() != oldRect.Height();
  bool frameChanged = (flags & SWP_FRAMECHANGED) != 0;
  RECT newClient = oldClient;
  if (sized || frameChanged) {
    // The procedure gets three rectangles in the parent's coordinates: the new window, the old
    // window and the old client area. The stored client area counts from the window's own corner,
    // so it is shifted by the old position first.
    NCCALCSIZE_PARAMS p{};
    p.rgrc[0] = newRect;
    p.rgrc[1] = oldRect;
    p.rgrc[2] = oldClient;
    OffsetRect(p.rgrc[2], oldRect.Left, oldRect.Top);
    WINDOWPOS final = wp;
    final.x = newRect.Left;
    final.y = newRect.Top;
    final.cx = newRect.Width();
    final.cy = newRect.Height();
    p.lppos = &final;
    Send(w, WM_NCCALCSIZE, TRUE, reinterpret_cast<LPARAM>(&p));
    w = Wnd(self);
    if (!w) return;
    // The answer comes back in the first rectangle and is made relative to the window. For a
    // window at 100,50, an answer of 104,73 to 396,246 is stored as 4,23 to 296,196.
    newClient = p.rgrc[0];
    OffsetRect(newClient, -newRect.Left, -newRect.Top);
    // Whatever the procedure answered, the client area stays inside the window and its right and
    // bottom never fall before its left and top.
    newClient.Left = std::clamp(newClient.Left, 0, newRect.Width());
    newClient.Top = std::clamp(newClient.Top, 0, newRect.Height());
    newClient.Right = std::clamp(newClient.Right, newClient.Left, newRect.Width());
    newClient.Bottom = std::clamp(newClient.Bottom, newClient.Top, newRect.Height());
  }
  // Taken before the visible bit changes, since the repaint and the hiding below need to know the
  // earlier state.
  bool wasVisible = IsVisibleTree(w);
  bool top = IsTopLevel(w) && !w->messageOnly;
  bool zChanged = false;
  if (!(flags & SWP_NOZORDER)) zChanged = Reorder(w, wp.hwndInsertAfter, !(flags & SWP_NOOWNERZORDER));
  bool showing = (flags & SWP_SHOWWINDOW) != 0, hiding = (flags & SWP_HIDEWINDOW) != 0;
  w->rect = newRect;
  w->client = newClient;
  if (showing) w->style |= WS_VISIBLE;
  if (hiding) w->style &= ~WS_VISIBLE;
  bool clientSized = newClient.Width() != oldClient.Width() || newClient.Height() != oldClient.Height();
  // Compares the client corner in the parent's coordinates, so border changes count too. A window
  // moved 4 to the left whose left border grows by 4 has a client area that did not move.
  bool clientMoved = newRect.Left + newClient.Left != oldRect.Left + oldClient.Left ||
                     newRect.Top + newClient.Top != oldRect.Top + oldClient.Top;
  if (top) {
    // A window may be 0 wide or high, but its surface is kept at 1 by 1 or larger.
    if (sized && w->surface) ResizeSurface(w->surface, std::max(1, newRect.Width()), std::max(1, newRect.Height()));
    if (moved || sized) Backend().WindowMoved(self, newRect);
    if (zChanged) Backend().WindowZOrderChanged();
    // Comes after size, place and order have been passed on, so a window appears where it belongs.
    if (showing || hiding) Backend().WindowShown(self, showing);
  }
  if (!(flags & SWP_NOREDRAW)) {
    // A window inside a parent uncovers part of it when it moves, shrinks, hides or changes order,
    // so the old rectangle is repainted there.
    if (!top && wasVisible && (moved || sized || hiding || zChanged)) InvalidateParentArea(w, oldRect);
    bool nowVisible = IsVisibleTree(w);
    if (nowVisible && (showing || sized || (!top && (moved || zChanged))))
      InvalidateInternal(w, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
    else if (nowVisible && frameChanged)  // children move with a client that moved
      InvalidateInternal(w, nullptr,
                         RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | (clientMoved ? RDW_ALLCHILDREN : RDW_NOCHILDREN));
  }
  if (hiding && wasVisible) {
    // Runs once the visible bit is off, so the search for a new active window does not pick this
    // one again. It can run handlers, hence the lookup that follows.
    MoveAwayFrom(w, false);
    w = Wnd(self);
    if (!w) return;
  }
  // activation comes between WM_WINDOWPOSCHANGING and WM_WINDOWPOSCHANGED
  // A child-style window at the top (a tool window held by no parent) never activates.
  if (!(flags & SWP_NOACTIVATE) && top && IsVisibleTree(w) && !(w->style & WS_DISABLED) &&
      !(w->exStyle & WS_EX_NOACTIVATE) && !(w->style & WS_CHILD)) {
    ActivateWindow(w, WA_ACTIVE);
    if (!(w = Wnd(self))) return;
  }
  // A call that changed nothing ends without WM_WINDOWPOSCHANGED. Otherwise the NO flags below
  // name what stayed the same, so a handler can tell a pure move from a resize without comparing
  // rectangles.
  if (moved || sized || zChanged || showing || hiding || frameChanged) {
    wp.x = newRect.Left;
    wp.y = newRect.Top;
    wp.cx = newRect.Width();
    wp.cy = newRect.Height();
    wp.flags = flags;
    if (!clientSized) wp.flags |= SWP_NOCLIENTSIZE;
    if (!clientMoved) wp.flags |= SWP_NOCLIENTMOVE;
    if (!moved) wp.flags |= SWP_NOMOVE;
    if (!sized) wp.flags |= SWP_NOSIZE;
    Send(w, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&wp));
  }
}

}  // namespace wm

using namespace wm;

// ---------------------------------------------------------------------------------
// Creation and destruction

HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE inst, LPVOID param) {
  // Checks the arguments, registers a record, and only then sends the creation messages. Any of
  // those messages may destroy the window, so after each one the handle is looked up again and
  // null is returned if it is gone.
  TState& s = S();
  TWndClass* cls = FindClass(className);
  if (!cls) {
    SetError(ERROR_CLASS_DOES_NOT_EXIST);
    return nullptr;
  }
  TWnd* parentW = nullptr;
  TWnd* owner = nullptr;
  bool messageOnly = parent == HWND_MESSAGE;
  if (style & WS_CHILD) {
    if (!parent) {
      SetError(ERROR_TLW_WITH_WSCHILD);
      return nullptr;
    }
    parentW = messageOnly ? s.messageRoot : AnyWnd(parent);
    if (!parentW) {
      SetError(ERROR_INVALID_WINDOW_HANDLE);
      return nullptr;
    }
  } else {
    parentW = messageOnly ? s.messageRoot : s.desktop;
    if (parent && !messageOnly && parent != s.desktop->hwnd) {
      // Any window can be named as parent here, but the owner is always the top-level window it
      // belongs to: a dialog opened from a button is owned by the button's main window.
      owner = TopLevelOf(Wnd(parent));
      if (!owner) {
        SetError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
      }
    }
  }
  TDepthGuard guard;
  // Child style alone is not enough: under the desktop or the message root the window is handled
  // as no child for placement and z-order.
  bool child = (style & WS_CHILD) != 0 && parentW != s.desktop && parentW != s.messageRoot;
  // With neither child nor popup style it is an overlapped window, which gets a caption even if
  // the caller did not ask for one.
  if (!(style & (WS_CHILD | WS_POPUP))) style |= WS_CAPTION | WS_CLIPSIBLINGS;
  if (child) exStyle &= ~WS_EX_TOPMOST;
  if (!child && !(style & WS_POPUP) && !messageOnly) {
    RECT work = PrimaryWorkArea();
    if (x == CW_USEDEFAULT) {
      // The offset starts at one step and returns there after eight windows. With a step of 23 the
      // offsets are 23, 46 and so on to 184, then 23 again. A default x also replaces y, as a
      // default width replaces height.
      int step = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME);
      x = work.Left + step * (g_cascade % 8 + 1);
      y = work.Top + step * (g_cascade % 8 + 1);
      ++g_cascade;
    }
    if (width == CW_USEDEFAULT) {
      width = work.Width() * 3 / 4;
      height = work.Height() * 3 / 4;
    }
  } else {
    // Children, popups and message-only windows have no default place or size, so both values of
    // the pair become 0.
    if (x == CW_USEDEFAULT) x = y = 0;
    if (width == CW_USEDEFAULT) width = height = 0;
  }
  auto owned = std::make_unique<TWnd>();
  TWnd* w = owned.get();
  w->hwnd = reinterpret_cast<HWND>(s.nextHandle);
  s.nextHandle += 4;
  HWND self = w->hwnd;
  w->cls = cls;
  // The visible, minimized and maximized bits are held back while the window is being created; the
  // end of this function applies them through ShowWindow or MinMaximize.
  w->style = style & ~(WS_VISIBLE | WS_MINIMIZE | WS_MAXIMIZE);
  // A window owned by a topmost window is topmost too, so that it can stay above it.
  if (!child && owner && (owner->exStyle & WS_EX_TOPMOST)) exStyle |= WS_EX_TOPMOST;
  w->exStyle = exStyle;
  w->proc = cls->proc;
  w->inst = inst;
  // For a child the menu argument carries its control id. Any other window gets id 0, and the
  // argument is only passed on in the creation structure.
  w->id = child ? reinterpret_cast<UINT_PTR>(menu) : 0;
  w->extra.assign(static_cast<size_t>(cls->wndExtra), 0);
  w->parent = parentW;
  w->owner = owner;
  w->messageOnly = messageOnly;
  w->rect = Bounds(x, y, std::max(0, width), std::max(0, height));
  w->client = Bounds(0, 0, w->rect.Width(), w->rect.Height());
  w->normalRect = w->rect;
  w->sbCreated = (style & (WS_HSCROLL | WS_VSCROLL)) != 0;
  cls->windows++;
  // The map owns the record from here on and w is a plain pointer into it. This must precede the
  // first message, or a handler could not look up the handle it is given.
  s.windows[reinterpret_cast<uintptr_t>(self)] = std::move(owned);
  // Keeps the order FirstNonTopmost relies on: topmost windows enter at the very front, ordinary
  // ones at the head of their own group.
  if (!child && (exStyle & WS_EX_TOPMOST)) parentW->children.insert(parentW->children.begin(), w);
  else if (!child)
    parentW->children.insert(parentW->children.begin() + static_cast<ptrdiff_t>(FirstNonTopmost(parentW->children, w)),
                             w);
  else parentW->children.push_back(w);  // a new child goes below its siblings: creation order is z-order
  bool top = !child && !messageOnly;
  if (top) {
    CreateSurfaceFor(w);
    Backend().WindowCreated(self);
    if (owner) BringOwnedAbove(owner);
  }

  if (!child && (!(style & WS_POPUP) || (style & WS_THICKFRAME))) {
    // Asked before WM_NCCREATE, so a window procedure must cope with WM_GETMINMAXINFO as its very
    // first message.
    MINMAXINFO mmi = QueryMinMax(w);
    if (!(w = Wnd(self))) return nullptr;
    if (style & WS_THICKFRAME || !(style & WS_POPUP)) {
      // A width of 50 with a minimum of 112 becomes 112. The inner max keeps the upper bound from
      // falling below the lower one, which std::clamp does not allow.
      int cx = std::clamp(w->rect.Width(), static_cast<int>(mmi.ptMinTrackSize.X),
                          std::max(mmi.ptMinTrackSize.X, mmi.ptMaxTrackSize.X));
      int cy = std::clamp(w->rect.Height(), static_cast<int>(mmi.ptMinTrackSize.Y),
                          std::max(mmi.ptMinTrackSize.Y, mmi.ptMaxTrackSize.Y));
      w->rect.Right = w->rect.Left + cx;
      w->rect.Bottom = w->rect.Top + cy;
      w->client = Bounds(0, 0, cx, cy);
      w->normalRect = w->rect;
      if (w->surface) ResizeSurface(w->surface, std::max(1, cx), std::max(1, cy));
    }
  }

  // The structure lists height before width and top before left. It holds the rectangle after the
  // limits above were applied, and the full style including the bits held back from the record.
  CREATESTRUCTA cs{param,
                   inst,
                   menu,
                   parent,
                   w->rect.Height(),
                   w->rect.Width(),
                   w->rect.Top,
                   w->rect.Left,
                   static_cast<LONG>(style),
                   windowName,
                   className,
                   exStyle};
  LRESULT ok = Send(w, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs));
  if (!(w = Wnd(self))) return nullptr;
  // Set before the refusal is looked at, so a window refused in WM_NCCREATE still passes through
  // all the steps of DestroyWindow.
  w->created = true;
  if (!ok) {
    DestroyWindow(self);
    return nullptr;
  }
  RECT rc = w->rect;
  // With FALSE the message carries a single rectangle, not the three that a later resize sends:
  // the window goes in and the client area comes out.
  Send(w, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&rc));
  if (!(w = Wnd(self))) return nullptr;
  OffsetRect(rc, -w->rect.Left, -w->rect.Top);
  rc.Left = std::clamp(rc.Left, 0, w->rect.Width());
  rc.Top = std::clamp(rc.Top, 0, w->rect.Height());
  rc.Right = std::clamp(rc.Right, rc.Left, w->rect.Width());
  rc.Bottom = std::clamp(rc.Bottom, rc.Top, w->rect.Height());
  w->client = rc;
  // Only -1 refuses the creation; 0 or any other value lets it go on.
  if (Send(w, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
    DestroyWindow(self);
    return nullptr;
  }
  if (!(w = Wnd(self))) return nullptr;
  Send(w, WM_SIZE, SIZE_RESTORED, MAKELPARAM(w->client.Width(), w->client.Height()));
  if (!(w = Wnd(self))) return nullptr;
  Send(w, WM_MOVE, 0, MAKELPARAM(w->rect.Left + w->client.Left, w->rect.Top + w->client.Top));
  if (!(w = Wnd(self))) return nullptr;
  NotifyParents(w, WM_CREATE);
  if (!(w = Wnd(self))) return nullptr;
  if (style & (WS_MINIMIZE | WS_MAXIMIZE)) {
    int cmd = (style & WS_MINIMIZE) ? SW_MINIMIZE : SW_MAXIMIZE;
    if (style & WS_VISIBLE) {
      ShowWindow(self, cmd == SW_MINIMIZE ? SW_SHOWMINIMIZED : SW_SHOWMAXIMIZED);
    } else {
      // A window created hidden takes on the minimized or maximized style and place without being
      // shown.
      RECT r = MinMaximize(w, cmd);
      if ((w = Wnd(self)))
        SetWindowPosInternal(w, nullptr, r.Left, r.Top, r.Width(), r.Height(),
                             SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    }
  } else if (style & WS_VISIBLE) {
    ShowWindow(self, SW_SHOW);
  }
  // Showing the window runs handlers too, so it may be gone by now.
  return Wnd(self) ? self : nullptr;
}

// Runs in a fixed order: parents are told, owned windows go, the window hides, capture, activation
// and focus leave it, WM_DESTROY goes down the tree, and FinalDestroy frees from the bottom up. A
// window already being destroyed answers FALSE without setting an error.
BOOL DestroyWindow(HWND hwnd) {
  TWnd* w = Wnd(hwnd);
  if (!w || w->destroying) {
    if (!w) SetError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  TDepthGuard guard;
  w->destroying = true;
  // A window destroyed from inside its own WM_NCCREATE or earlier has not reached this flag and
  // goes straight to FinalDestroy, without WM_DESTROY.
  if (w->created) {
    NotifyParents(w, WM_DESTROY);
    // owned windows go first
    std::vector<HWND> owned;
    // The handles are gathered first because each destruction below removes entries from this map.
    for (auto& kv : S().windows)
      if (kv.second->owner == w && !kv.second->dead) owned.push_back(kv.second->hwnd);
    for (HWND o : owned) DestroyWindow(o);
    if (!(w = Wnd(hwnd))) return TRUE;
    if (w->Visible())
      SetWindowPosInternal(w, nullptr, 0, 0, 0, 0,
                           SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (!(w = Wnd(hwnd))) return TRUE;
    // Hiding has already moved activation and focus off a visible window; this call also releases
    // the capture and covers a window that was hidden all along.
    MoveAwayFrom(w, true);
    ClipboardWindowDestroyed(hwnd);
    SendDestroy(hwnd);
  }
  FinalDestroy(hwnd);
  return TRUE;
}

void wm::DestroyAllWindows() {
  TState& s = S();
  for (TWnd* root : {s.desktop, s.messageRoot}) {
    // The bound ends the loop even if handlers keep creating new windows while the old ones go.
    for (int guard = 0; guard < 1000 && !root->children.empty(); ++guard) {
      HWND h = root->children.front()->hwnd;
      DestroyWindow(h);
      // DestroyWindow refuses a window whose destruction had already begun; such a window is
      // finished off directly so that the list gets shorter.
      if (Wnd(h)) FinalDestroy(h);
    }
  }
  s.focus = s.active = s.capture = nullptr;
  s.appActive = false;
  g_cascade = 0;
}

// ---------------------------------------------------------------------------------
// State queries

BOOL IsWindow(HWND hwnd) { return Wnd(hwnd) || (hwnd && hwnd == S().desktop->hwnd) ? TRUE : FALSE; }
BOOL IsWindowVisible(HWND hwnd) {
  TWnd* w = Wnd(hwnd);
  return w && IsVisibleTree(w) ? TRUE : FALSE;
}
// Looks only at the window's own bit: an enabled button in a disabled dialog still answers TRUE.
BOOL IsWindowEnabled(HWND hwnd) {
  TWnd* w = Wnd(hwnd);
  return w && !(w->style & WS_DISABLED) ? TRUE : FALSE;
}
BOOL IsIconic(HWND hwnd) {
  TWnd* w = Wnd(hwnd);
  return w && (w->style & WS_MINIMIZE) ? TRUE : FALSE;
}
BOOL IsZoomed(HWND hwnd) {
  TWnd* w = Wnd(hwnd);
  return w && (w->style & WS_MAXIMIZE) ? TRUE : FALSE;
}
BOOL IsChild(HWND parent, HWND hwnd) {
  TWnd* p = Wnd(parent);
  TWnd* w = Wnd(hwnd);
  if (!p || !w) return FALSE;
  // Climbs through child windows only, so an owner is not taken for a parent, and a window is not
  // its own child.
  for (; w && w->IsChild(); w = w->parent)
    if (w->parent == p) return TRUE;
  return FALSE;
}
BOOL IsWindowUnicode(HWND) { return FALSE; }

// Returns whether the window was disabled before the call, not whether the call worked.
BOOL EnableWindow(HWND hwnd, BOOL enable) {
  TWnd* w = Wnd(hwnd);
  if (!w) return FALSE;
  BOOL wasDisabled = (w->style & WS_DISABLED) ? TRUE : FALSE;
  // Nothing to change: enabling an enabled window compares true with true and returns FALSE
  // without any message.
  if ((enable != FALSE) == !wasDisabled) return wasDisabled;
  TDepthGuard guard;
  TState& s = S();
  if (!enable) {
    // Sent while the window is still enabled, so that it can end a drag or a menu before capture
    // and focus are taken from it.
    Send(w, WM_CANCELMODE, 0, 0);
    if (!(w = Wnd(hwnd))) return wasDisabled;
    w->style |= WS_DISABLED;
    TWnd* c = Wnd(s.capture);
    if (c && IsDescendant(w, c)) ReleaseCapture();
    TWnd* f = Wnd(s.focus);
    if (f && IsDescendant(w, f)) SetFocusInternal(nullptr);
    if (!(w = Wnd(hwnd))) return wasDisabled;
  } else {
    w->style &= ~WS_DISABLED;
  }
  Send(w, WM_ENABLE, enable ? TRUE : FALSE, 0);
  return wasDisabled;
}

// ---------------------------------------------------------------------------------
// Positions and show states

BOOL ShowWindow(HWND hwnd, int cmd) {
  // Translates the command into a rectangle and position flags and leaves the change itself to
  // SetWindowPosInternal. The result tells whether the window was visible before.
  TWnd* w = Wnd(hwnd);
  if (!w) return FALSE;
  TDepthGuard guard;
  BOOL wasVisible = w->Visible() ? TRUE : FALSE;
  bool child = w->IsChild();
  UINT swp = SWP_NOSIZE | SWP_NOMOVE;
  RECT r = w->rect;
  bool show = cmd != SW_HIDE;
  bool iconic = (w->style & WS_MINIMIZE) != 0, zoomed = (w->style & WS_MAXIMIZE) != 0;
  bool deactivate = false;
  switch (cmd) {
    case SW_HIDE:
      if (!wasVisible) return FALSE;
      swp = SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOZORDER;
      break;
    case SW_SHOWMINNOACTIVE:
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case SW_FORCEMINIMIZE:
      swp = SWP_SHOWWINDOW;
      if (!iconic) {
        r = MinMaximize(w, SW_MINIMIZE);
        // MinMaximize changed the style bits, so the client area has to be worked out again even
        // if the size happens to be the same.
        swp |= SWP_FRAMECHANGED;
      } else {
        swp |= SWP_NOSIZE | SWP_NOMOVE;
      }
      // Of the minimizing commands only SW_SHOWMINIMIZED may activate the window; the others keep
      // the z-order and hand activation on at the end.
      if (cmd != SW_SHOWMINIMIZED) {
        swp |= SWP_NOACTIVATE | SWP_NOZORDER;
        deactivate = true;
      }
      break;
    case SW_SHOWMAXIMIZED:
      swp = SWP_SHOWWINDOW;
      if (!zoomed) {
        r = MinMaximize(w, SW_MAXIMIZE);
        swp |= SWP_FRAMECHANGED;
      } else {
        swp |= SWP_NOSIZE | SWP_NOMOVE;
      }
      break;
    case SW_SHOWNA:
      swp = SWP_SHOWWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE;
      if (child) swp |= SWP_NOZORDER;
      break;
    case SW_SHOW: swp = SWP_SHOWWINDOW | SWP_NOSIZE | SWP_NOMOVE; break;
    case SW_SHOWNOACTIVATE:
    case SW_SHOWNORMAL:
    case SW_SHOWDEFAULT:
    case SW_RESTORE:
    default:
      swp = SWP_SHOWWINDOW;
      if (iconic || zoomed) {
        r = MinMaximize(w, SW_RESTORE);
        swp |= SWP_FRAMECHANGED;
      } else {
        swp |= SWP_NOSIZE | SWP_NOMOVE;
      }
      if (cmd == SW_SHOWNOACTIVATE) swp |= SWP_NOACTIVATE;
      break;
  }
  // MinMaximize may have sent WM_GETMINMAXINFO, whose handler can destroy the window.
  if (!(w = Wnd(hwnd))) return wasVisible;
  if (child) swp |= SWP_NOACTIVATE | SWP_NOZORDER;
  // Sent only when visibility really changes, so maximizing a visible window does not send it.
  if (show != (wasVisible != FALSE)) {
    Send(w, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
    if (!(w = Wnd(hwnd))) return wasVisible;
  }
  SetWindowPosInternal(w, HWND_TOP, r.Left, r.Top, r.Width(), r.Height(), swp);
  // Comes after the window carries its minimized style, and only if it is still the active one.
  if (deactivate && (w = Wnd(hwnd)) && S().active == hwnd) ActivateOtherWindow(w);
  return wasVisible;
}

BOOL ShowOwnedPopups(HWND owner, BOOL show) {
  TWnd* o = Wnd(owner);
  if (!o) return FALSE;
  // Showing a window may reorder the desktop's list, so the handles are gathered before the first
  // call. Only windows owned directly are taken.
  std::vector<HWND> list;
  for (TWnd* c : S().desktop->children)
    if (c->owner == o) list.push_back(c->hwnd);
  for (HWND h : list) ShowWindow(h, show ? SW_SHOWNA : SW_HIDE);
  return TRUE;
}

BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
  TWnd* w = Wnd(hwnd);
  if (!w) {
    SetError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  TDepthGuard guard;
  SetWindowPosInternal(w, insertAfter, x, y, cx, cy, flags);
  return TRUE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
  return SetWindowPos(hwnd, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

// Without SWP_NOACTIVATE this can also activate a visible top-level window.
BOOL BringWindowToTop(HWND hwnd) { return SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); }

// Minimizes the window and does not destroy it.
BOOL CloseWindow(HWND hwnd) {
  if (!Wnd(hwnd)) return FALSE;
  ShowWindow(hwnd, SW_MINIMIZE);
  return TRUE;
}

BOOL OpenIcon(HWND hwnd) {
  if (!Wnd(hwnd)) return FALSE;
  ShowWindow(hwnd, SW_SHOWNORMAL);
  return TRUE;
}

// A batch of position changes. It lives from BeginDeferWindowPos until EndDeferWindowPos, or until
// a DeferWindowPos call that fails.
struct HDWP__ {
  std::vector<WINDOWPOS> items;
};

// The count only reserves room: more entries may follow, and a negative count is taken as 0.
HDWP BeginDeferWindowPos(int count) {
  auto* d = new HDWP__;
  d->items.reserve(static_cast<size_t>(std::max(0, count)));
  return d;
}

HDWP DeferWindowPos(HDWP info, HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
  if (!info) return nullptr;
  if (!Wnd(hwnd)) {
    // A bad handle gives up the whole batch and frees it. The caller must go on with the returned
    // null, never with the old pointer; EndDeferWindowPos answers null with FALSE.
    delete info;
    SetError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  info->items.push_back(WINDOWPOS{hwnd, insertAfter, x, y, cx, cy, flags});
  return info;
}

BOOL EndDeferWindowPos(HDWP info) {
  if (!info) return FALSE;
  // The entries are moved out and the batch freed before any handler can run. They are applied one
  // by one in the order added, and an entry whose window has gone meanwhile fails alone without
  // changing the result.
  std::vector<WINDOWPOS> items = std::move(info->items);
  delete info;
  for (const WINDOWPOS& p : items) SetWindowPos(p.hwnd, p.hwndInsertAfter, p.x, p.y, p.cx, p.cy, p.flags);
  return TRUE;
}

BOOL GetWindowRect(HWND hwnd, RECT* rc) {
  TWnd* w = AnyWnd(hwnd);
  if (!w || !rc) {
    SetError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  *rc = (w == S().desktop) ? VirtualScreen() : WindowRectScreen(w);
  return TRUE;
}

BOOL GetClientRect(HWND hwnd, RECT* rc) {
  TWnd* w = AnyWnd(hwnd);
  if (!w || !rc) {
    SetError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  if (w == S().desktop) {
    RECT v = VirtualScreen();
    *rc = RECT(0, 0, v.Width(), v.Height());
  } else {
    *rc = RECT(0, 0, w->client.Width(), w->client.Height());
  }
  return TRUE;
}

BOOL ClientToScreen(HWND hwnd, POINT* pt) {
  TWnd* w = AnyWnd(hwnd);
  if (!w || !pt) return FALSE;
  POINT o = ClientOrigin(w);
  pt->X += o.X;
  pt->Y += o.Y;
  return TRUE;
}

BOOL ScreenToClient(HWND hwnd, POINT* pt) {
  TWnd* w = AnyWnd(hwnd);
  if (!w || !pt) return FALSE;
  POINT o = ClientOrigin(w);
  pt->X -= o.X;
  pt->Y -= o.Y;
  return TRUE;
}

int MapWindowPoints(HWND from, HWND to, POINT* pts, UINT count) {
  TWnd* a = from ? AnyWnd(from) : S().desktop;
  TWnd* b = to ? AnyWnd(to) : S().desktop;
  if (!a || !b) {
    SetError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  POINT oa = ClientOrigin(a), ob = ClientOrigin(b);
  int dx = oa.X - ob.X, dy = oa.Y - ob.Y;
  // Without points the loop is skipped and the offset is still returned. From a client corner at
  // 110,60 to one at 10,20 each point gains 100,40.
  for (UINT i = 0; pts && i < count; ++i) {
    pts[i].X += dx;
    pts[i].Y += dy;
  }
  // Two windows with the same corner give a result of 0, the same as a failure; the cleared error
  // lets the caller tell them apart.
  SetError(0);
  return MAKELONG(dx, dy);
}

// Works back from a wanted client area to the window around it. With borders of 4, a caption of 19
// and no menu, 0,0 to 200,100 becomes -4,-23 to 204,104.
BOOL AdjustWindowRectEx(RECT* rc, DWORD style, BOOL menu, DWORD exStyle) {
  if (!rc) return FALSE;
  RECT b;
  NcBorders(style, exStyle, (style & WS_CHILD) != 0, b);
  rc->Left -= b.Left;
  rc->Top -= b.Top + CaptionHeight(style, exStyle) + (menu ? GetSystemMetrics(SM_CYMENU) : 0);
  rc->Right += b.Right;
  rc->Bottom += b.Bottom;
  return TRUE;
}

BOOL AdjustWindowRect(RECT* rc, DWORD style, BOOL menu) { return AdjustWindowRectEx(rc, style, menu, 0); }

namespace {

// Placement rectangles of top-level windows are in work-area coordinates.
POINT PlacementOffset(TWnd* w) {
  // Children and tool windows use plain coordinates. For the others a work area starting at 0,30
  // turns a screen top of 130 into a placement top of 100; SetWindowPlacement adds it back.
  if (w->IsChild() || (w->exStyle & WS_EX_TOOLWINDOW)) return POINT{0, 0};
  RECT work = PrimaryWorkArea();
  return POINT{work.Left, work.Top};
}

}  // namespace

BOOL GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT* wp) {
  TWnd* w = Wnd(hwnd);
  if (!w || !wp) return FALSE;
  bool iconic = (w->style & WS_MINIMIZE) != 0, zoomed = (w->style & WS_MAXIMIZE) != 0;
  wp->length = sizeof(WINDOWPLACEMENT);
  wp->flags = (iconic && w->restoreMaximized) ? WPF_RESTORETOMAXIMIZED : 0;
  wp->showCmd = iconic ? SW_SHOWMINIMIZED : zoomed ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL;
  wp->ptMinPosition = w->minPos;
  wp->ptMaxPosition = w->maxPos;
  // A minimized or maximized window reports the rectangle it would have in its normal state, not
  // the one it has now.
  RECT r = (iconic || zoomed) ? w->normalRect : w->rect;
  POINT off = PlacementOffset(w);
  OffsetRect(r, -off.X, -off.Y);
  wp->rcNormalPosition = r;
  return TRUE;
}

BOOL SetWindowPlacement(HWND hwnd, const WINDOWPLACEMENT* wp) {
  TWnd* w = Wnd(hwnd);
  if (!w || !wp) return FALSE;
  TDepthGuard guard;
  POINT off = PlacementOffset(w);
  RECT r = wp->rcNormalPosition;
  OffsetRect(r, off.X, off.Y);
  w->normalRect = r;
  // The minimized position counts only if the caller flags it, while the maximized one is always
  // taken.
  if (wp->flags & WPF_SETMINPOSITION) w->minPos = wp->ptMinPosition;
  w->maxPos = wp->ptMaxPosition;
  w->restoreMaximized = (wp->flags & WPF_RESTORETOMAXIMIZED) != 0;
  // A minimized or maximized window stays where it is for now; its new normal rectangle is only
  // stored.
  if (!(w->style & (WS_MINIMIZE | WS_MAXIMIZE)))
    SetWindowPosInternal(w, nullptr, r.Left, r.Top, r.Width(), r.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
  if (Wnd(hwnd)) ShowWindow(hwnd, static_cast<int>(wp->showCmd));
  return TRUE;
}

// ---------------------------------------------------------------------------------
// Hit searching

namespace {

bool ContainsPoint(TWnd* w, POINT screen) {
  RECT r = WindowRectScreen(w);
  if (!PtInRect(r, screen)) return false;
  // The region counts from the window's corner, not the screen's, so the point is shifted before
  // the test.
  if (w->windowRgn && !PtInRegion(w->windowRgn, screen.X - r.Left, screen.Y - r.Top)) return false;
  return true;
}

bool SkipForMouse(TWnd* w, const std::vector<TWnd*>& excluded) {
  if (!w->Visible() || w->messageOnly) return true;
  // Only both styles together let the mouse through; a window with just one of them can still be
  // hit.
  if ((w->exStyle & (WS_EX_LAYERED | WS_EX_TRANSPARENT)) == (WS_EX_LAYERED | WS_EX_TRANSPARENT)) return true;
  return std::find(excluded.begin(), excluded.end(), w) != excluded.end();
}

}  // namespace

namespace wm {

// The window under a screen point as the mouse sees it: windows answering HTTRANSPARENT
// are passed through; disabled children give way to their parent; a disabled top-level
// window is found with HTERROR.
TWnd* MouseTarget(POINT pt, LRESULT& hit) {
  std::vector<TWnd*> excluded;
  // Each round that does not return either excludes one more window or found that its window had
  // been destroyed during the hit test. The limit stops handlers from keeping the search alive.
  for (int rounds = 0; rounds < 64; ++rounds) {
    TWnd* found = nullptr;
    for (TWnd* t : S().desktop->children)
      if (!SkipForMouse(t, excluded) && ContainsPoint(t, pt)) {
        found = t;
        break;
      }
    if (!found) {
      hit = HTNOWHERE;
      return nullptr;
    }
    if (found->style & WS_DISABLED) {
      hit = HTERROR;
      return found;
    }
    // Goes down one level at a time while the point lies in the client area. On a border or
    // caption it stops, so the window itself answers even if a child would reach there.
    for (;;) {
      POINT co = ClientOrigin(found);
      RECT client = Bounds(co.X, co.Y, found->client.Width(), found->client.Height());
      if (!PtInRect(client, pt)) break;
      TWnd* next = nullptr;
      for (TWnd* c : found->children)
        if (!SkipForMouse(c, excluded) && ContainsPoint(c, pt)) {
          next = c;
          break;
        }
      // The highest child at the point decides: if it is disabled, the parent is taken and no
      // lower sibling is tried.
      if (!next || (next->style & WS_DISABLED)) break;
      found = next;
    }
    HWND h = found->hwnd;
    hit = Send(found, WM_NCHITTEST, 0, MAKELPARAM(pt.X, pt.Y));
    found = Wnd(h);
    if (!found) continue;
    if (hit == HTTRANSPARENT) {
      // The search starts again from the desktop without this window, so a transparent label gives
      // way to a sibling below it or to its parent.
      excluded.push_back(found);
      continue;
    }
    return found;
  }
  hit = HTNOWHERE;
  return nullptr;
}

}  // namespace wm

HWND WindowFromPoint(POINT pt) {
  TDepthGuard guard;
  LRESULT hit;
  return H(MouseTarget(pt, hit));
}

// Takes the point in the parent's client coordinates and looks at direct children only, from the
// top down. A point outside the client area gives null; one that no child holds gives the parent
// itself.
HWND ChildWindowFromPointEx(HWND parent, POINT pt, UINT flags) {
  TWnd* p = AnyWnd(parent);
  if (!p) return nullptr;
  if (p != S().desktop && !PtInRect(RECT(0, 0, p->client.Width(), p->client.Height()), pt)) return nullptr;
  for (TWnd* c : p->children) {
    if ((flags & CWP_SKIPINVISIBLE) && !c->Visible()) continue;
    if ((flags & CWP_SKIPDISABLED) && (c->style & WS_DISABLED)) continue;
    if ((flags & CWP_SKIPTRANSPARENT) && (c->exStyle & WS_EX_TRANSPARENT)) continue;
    if (!PtInRect(c->rect, pt)) continue;
    if (c->windowRgn && !PtInRegion(c->windowRgn, pt.X - c->rect.Left, pt.Y - c->rect.Top)) continue;
    return c->hwnd;
  }
  return p->hwnd;
}

HWND ChildWindowFromPoint(HWND parent, POINT pt) { return ChildWindowFromPointEx(parent, pt, CWP_ALL); }

HWND RealChildWindowFromPoint(HWND parent, POINT pt) {
  return ChildWindowFromPointEx(parent, pt, CWP_SKIPINVISIBLE | CWP_SKIPTRANSPARENT);
}

// ---------------------------------------------------------------------------------
// The tree

HWND GetDesktopWindow() { return S().desktop->hwnd; }

HWND GetParent(HWND hwnd) {
  TWnd* w = Wnd(hwnd);
  if (!w) return nullptr;
  if (w->IsChild() && !IsTopLevel(w)) return w->parent->hwnd;
  // A popup answers with its owner, which is no parent in the tree. An owned window without the
  // popup style gets null.
  if (w->style & WS_POPUP) return H(w->owner);
  return nullptr;
}

HWND SetParent(HWND child, HWND newParent) {
  TWnd* w = Wnd(child);
  if (!w) return nullptr;
  TState& s = S();
  TWnd* np = newParent ? AnyWnd(newParent) : s.desktop;
  if (newParent == HWND_MESSAGE) np = s.messageRoot;
  // A window moved below its own descendant would form a ring that walks up the tree never leave.
  if (!np || IsDescendant(w, np)) {
    SetError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  TDepthGuard guard;
  TWnd* old = w->parent;
  HWND result = old == s.messageRoot ? nullptr : old->hwnd;
  if (np == old) return result;
  bool wasTop = IsTopLevel(w) && !w->messageOnly;
  bool visible = IsVisibleTree(w);
  // The area must be repainted in the old parent, so this comes before w->parent changes.
  if (visible && !wasTop) InvalidateParentArea(w, w->rect);
  Unlink(w);
  w->parent = np;
  w->messageOnly = np == s.messageRoot;
  if (np == s.desktop && (w->exStyle & WS_EX_TOPMOST)) np->children.insert(np->children.begin(), w);
  else if (np == s.desktop)
    np->children.insert(np->children.begin() + static_cast<ptrdiff_t>(FirstNonTopmost(np->children, w)), w);
  else np->children.insert(np->children.begin(), w);
  bool nowTop = IsTopLevel(w) && !w->messageOnly;
  // Only top-level windows are known to the back end and have a surface of their own, so crossing
  // that line in either direction gives them up or creates them.
  if (wasTop && !nowTop) {
    FreePaintState(w);
    Backend().WindowDestroyed(child);
  } else if (!wasTop && nowTop) {
    CreateSurfaceFor(w);
    Backend().WindowCreated(child);
    if (w->Visible()) Backend().WindowShown(child, true);
  }
  if (IsVisibleTree(w)) InvalidateInternal(w, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
  // focus or activation cannot stay where the window no longer is
  TWnd* a = Wnd(s.active);
  TWnd* f = Wnd(s.focus);
  // The focus is dropped if it lies in the moved window and that window is now under a different
  // top-level window than the active one.
  if (f && IsDescendant(w, f) && a && TopLevelOf(f) != a) SetFocusInternal(nullptr);
  return result;
}

HWND GetWindow(HWND hwnd, UINT cmd) {
  TWnd* w = AnyWnd(hwnd);
  if (!w) {
    SetError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  TState& s = S();
  // The front of a children list is the top of the z-order, so this is the highest child, not the
  // oldest.
  if (cmd == GW_CHILD) return w->children.empty() ? nullptr : w->children.front()->hwnd;
  if (cmd == GW_OWNER) return H(w->owner);
  if (cmd == GW_ENABLEDPOPUP) {
    for (TWnd* c : s.desktop->children)
      if (c->owner == w && c->Visible() && !(c->style & WS_DISABLED)) return c->hwnd;
    return nullptr;
  }
  if (!w->parent) return nullptr;
  auto& v = w->parent->children;
  auto it = std::find(v.begin(), v.end(), w);
  switch (cmd) {
    case GW_HWNDFIRST: return v.front()->hwnd;
    case GW_HWNDLAST: return v.back()->hwnd;
    case GW_HWNDNEXT: return (it == v.end() || it + 1 == v.end()) ? nullptr : (*(it + 1))->hwnd;
    case GW_HWNDPREV: return (it == v.begin() || it == v.end()) ? nullptr : (*(it - 1))->hwnd;
  }
  return nullptr;
}

HWND GetAncestor(HWND hwnd, UINT flags) {
  TWnd* w = Wnd(hwnd);
  if (!w) return nullptr;
  switch (flags) {
    // Gives the parent in the tree, which is the desktop for a top-level window, where GetParent
    // answers with an owner or null.
    case GA_PARENT: return w->parent ? w->parent->hwnd : nullptr;
    case GA_ROOT: return H(TopLevelOf(w));
    case GA_ROOTOWNER: {
      TWnd* t = TopLevelOf(w);
      while (t->owner) t = t->owner;
      return t->hwnd;
    }
  }
  return nullptr;
}

HWND GetTopWindow(HWND hwnd) {
  TWnd* w = hwnd ? AnyWnd(hwnd) : S().desktop;
  if (!w || w->children.empty()) return nullptr;
  return w->children.front()->hwnd;
}

HWND GetLastActivePopup(HWND owner) {
  TWnd* o = Wnd(owner);
  if (!o) return nullptr;
  TWnd* a = Wnd(S().active);
  // The active window is the answer if its owner chain leads to this window, through however many
  // levels; otherwise the window asked about is returned.
  for (TWnd* x = a ? a->owner : nullptr; x; x = x->owner)
    if (x == o) return a->hwnd;
  return owner;
}

HWND GetDlgItem(HWND dialog, int id) {
  TWnd* d = Wnd(dialog);
  if (!d) return nullptr;
  // Searches direct children only; the highest in the z-order wins if several share an id.
  for (TWnd* c : d->children)
    if (static_cast<int>(c->id) == id) return c->hwnd;
  return nullptr;
}

int GetDlgCtrlID(HWND hwnd) {
  TWnd* w = Wnd(hwnd);
  return w ? static_cast<int>(w->id) : 0;
}

BOOL EnumWindows(WNDENUMPROC proc, LPARAM param) {
  if (!proc) return FALSE;
  // The callback may destroy or reorder windows, so it walks a copied list, and handles that died
  // meanwhile are skipped.
  std::vector<HWND> list;
  for (TWnd* c : S().desktop->children) list.push_back(c->hwnd);
  for (HWND h : list)
    if (Wnd(h) && !proc(h, param)) return FALSE;
  return TRUE;
}

BOOL EnumThreadWindows(DWORD, WNDENUMPROC proc, LPARAM param) { return EnumWindows(proc, param); }

BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM param) {
  if (!proc) return FALSE;
  TWnd* p = parent ? Wnd(parent) : S().desktop;
  if (!p) return FALSE;
  std::vector<HWND> list;
  // Unlike EnumWindows, this takes the windows below each child as well, all gathered before the
  // first callback.
  for (TWnd* c : p->children) CollectTree(c, list);
  for (HWND h : list)
    if (Wnd(h) && !proc(h, param)) return FALSE;
  return TRUE;
}

namespace {

// A null name matches everything. The class may be given as an atom in place of a string and is
// compared without regard to case, while the text must match exactly. The text is read from the
// record, so no message is sent.
bool Matches(TWnd* w, LPCSTR className, LPCSTR windowName) {
  if (className) {
    if (IS_INTRESOURCE(className)) {
      if (w->cls->atom != static_cast<ATOM>(reinterpret_cast<uintptr_t>(className))) return false;
    } else if (!StrEqualNoCase(w->cls->name, className)) {
      return false;
    }
  }
  if (windowName && w->text != windowName) return false;
  return true;
}

}  // namespace

HWND FindWindowA(LPCSTR className, LPCSTR windowName) {
  for (TWnd* c : S().desktop->children)
    if (Matches(c, className, windowName)) return c->hwnd;
  return nullptr;
}

HWND FindWindowExA(HWND parent, HWND childAfter, LPCSTR className, LPCSTR windowName) {
  TWnd* p = parent ? (parent == HWND_MESSAGE ? S().messageRoot : AnyWnd(parent)) : S().desktop;
  if (!p) return nullptr;
  // With childAfter given, the search begins behind it, so passing the last result back finds the
  // next match. A handle that is not among the children gives null.
  bool started = childAfter == nullptr;
  for (TWnd* c : p->children) {
    if (!started) {
      if (c->hwnd == childAfter) started = true;
      continue;
    }
    if (Matches(c, className, windowName)) return c->hwnd;
  }
  return nullptr;
}

// ---------------------------------------------------------------------------------
// Window longs

namespace {

bool ExtraRange(TWnd* w, int index, size_t size) {
  // With 8 extra bytes, 4 bytes at index 4 just fit, but 8 bytes at index 4 would need 12 and are
  // refused.
  if (index < 0 || static_cast<size_t>(index) + size > w->extra.size()) {
    SetError(ERROR_INVALID_INDEX);
    return false;
  }
  return true;
}

LONG_PTR ChangeStyle(TWnd* w, int index, DWORD value) {
  HWND self = w->hwnd;
  DWORD& field = index == GWL_STYLE ? w->style : w->exStyle;
  DWORD old = field;
  STYLESTRUCT ss{old, value};
  // The topmost bit cannot be changed through the style: it belongs to the z-order, and Reorder
  // sets it together with the window's place.
  if (index == GWL_EXSTYLE) ss.styleNew = (value & ~WS_EX_TOPMOST) | (old & WS_EX_TOPMOST);
  Send(w, WM_STYLECHANGING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&ss));
  if (!(w = Wnd(self))) return old;
  // Taken afresh because the handler may have destroyed the window, and w was looked up again.
  DWORD& f = index == GWL_STYLE ? w->style : w->exStyle;
  // The handler may have edited the new style, so the topmost bit is put back once more.
  if (index == GWL_EXSTYLE) ss.styleNew = (ss.styleNew & ~WS_EX_TOPMOST) | (old & WS_EX_TOPMOST);
  f = ss.styleNew;
  if (index == GWL_STYLE && (ss.styleNew & (WS_HSCROLL | WS_VSCROLL))) w->sbCreated = true;
  // Giving up the layered style also drops its opacity, so a window that becomes layered again
  // starts opaque.
  if (index == GWL_EXSTYLE && !(ss.styleNew & WS_EX_LAYERED)) {
    w->layerAlpha = 255;
    w->layerFlags = 0;
  }
  STYLESTRUCT done{old, ss.styleNew};
  Send(w, WM_STYLECHANGED, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&done));
  if ((w = Wnd(self)) && IsTopLevel(w) && !w->messageOnly) Backend().WindowAttributesChanged(self);
  return static_cast<LONG_PTR>(old);
}

}  // namespace

LONG_PTR GetWindowLongPtrA(HWND hwnd, int index) {
  TWnd* w = Wnd(hwnd);
  if (!w) {
    SetError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  // Indexes from 0 up are byte offsets into the window's extra bytes, negative ones name fields of
  // the record. The copy by memcpy allows an offset that is not aligned.
  if (index >= 0) {
    if (!ExtraRange(w, index, sizeof(LONG_PTR))) return 0;
    LONG_PTR v;
    std::memcpy(&v, w->extra.data() + index, sizeof v);
    return v;
  }
  switch (index) {
    case GWLP_WNDPROC: return reinterpret_cast<LONG_PTR>(w->proc);
    case GWLP_HINSTANCE: return reinterpret_cast<LONG_PTR>(w->inst);
    case GWLP_HWNDPARENT:
      return reinterpret_cast<LONG_PTR>(w->IsChild() && !IsTopLevel(w) ? w->parent->hwnd : H(w->owner));
    case GWLP_ID: return static_cast<LONG_PTR>(w->id);
    case GWL_STYLE: return static_cast<LONG_PTR>(w->style);
    case GWL_EXSTYLE: return static_cast<LONG_PTR>(w->exStyle);
    case GWLP_USERDATA: return w->userData;
  }
  SetError(ERROR_INVALID_INDEX);
  return 0;
}

LONG_PTR SetWindowLongPtrA(HWND hwnd, int index, LONG_PTR value) {
  TWnd* w = Wnd(hwnd);
  if (!w) {
    SetError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  TDepthGuard guard;
  if (index >= 0) {
    if (!ExtraRange(w, index, sizeof(LONG_PTR))) return 0;
    LONG_PTR old;
    std::memcpy(&old, w->extra.data() + index, sizeof old);
    std::memcpy(w->extra.data() + index, &value, sizeof value);
    return old;
  }
  LONG_PTR old = GetWindowLongPtrA(hwnd, index);
  switch (index) {
    case GWLP_WNDPROC: w->proc = reinterpret_cast<WNDPROC>(value); break;
    case GWLP_HINSTANCE: w->inst = reinterpret_cast<HINSTANCE>(value); break;
    case GWLP_HWNDPARENT:
      if (!w->IsChild() || IsTopLevel(w)) {
        // The owner is again the top-level window of the one given. Naming the window itself
        // clears the owner, since owning itself would make walks along the owner chain endless.
        TWnd* o = TopLevelOf(Wnd(reinterpret_cast<HWND>(value)));
        w->owner = (o == w) ? nullptr : o;
        if (w->owner) BringOwnedAbove(w->owner);
      }
      break;
    case GWLP_ID: w->id = static_cast<UINT_PTR>(value); break;
    case GWL_STYLE:
    case GWL_EXSTYLE: return ChangeStyle(w, index, static_cast<DWORD>(value));
    case GWLP_USERDATA: w->userData = value; break;
    default: SetError(ERROR_INVALID_INDEX); return 0;
  }
  return old;
}

// Differs from the Ptr form only for the extra bytes, where it reads 4 bytes, so neighbouring
// values can sit 4 apart.
LONG_PTR GetWindowLongA(HWND hwnd, int index) {
  if (index < 0) return GetWindowLongPtrA(hwnd, index);
  TWnd* w = Wnd(hwnd);
  if (!w || !ExtraRange(w, index, 4)) return 0;
  LONG v;
  std::memcpy(&v, w->extra.data() + index, 4);
  return v;
}

LONG_PTR SetWindowLongA(HWND hwnd, int index, LONG_PTR value) {
  if (index < 0) return SetWindowLongPtrA(hwnd, index, value);
  TWnd* w = Wnd(hwnd);
  if (!w || !ExtraRange(w, index, 4)) return 0;
  LONG old, v = static_cast<LONG>(value);
  std::memcpy(&old, w->extra.data() + index, 4);
  std::memcpy(w->extra.data() + index, &v, 4);
  return old;
}

WORD GetWindowWord(HWND hwnd, int index) {
  TWnd* w = Wnd(hwnd);
  if (!w || !ExtraRange(w, index, 2)) return 0;
  WORD v;
  std::memcpy(&v, w->extra.data() + index, 2);
  return v;
}

WORD SetWindowWord(HWND hwnd, int index, WORD value) {
  TWnd* w = Wnd(hwnd);
  if (!w || !ExtraRange(w, index, 2)) return 0;
  WORD old;
  std::memcpy(&old, w->extra.data() + index, 2);
  std::memcpy(w->extra.data() + index, &value, 2);
  return old;
}

// ---------------------------------------------------------------------------------
// Text and properties

int GetWindowTextA(HWND hwnd, LPSTR text, int maxCount) {
  TWnd* w = Wnd(hwnd);
  if (!w || !text || maxCount <= 0) return 0;
  // Leaves an empty string behind if the window procedure writes nothing.
  text[0] = 0;
  return static_cast<int>(Send(w, WM_GETTEXT, static_cast<WPARAM>(maxCount), reinterpret_cast<LPARAM>(text)));
}

int GetWindowTextLengthA(HWND hwnd) {
  TWnd* w = Wnd(hwnd);
  return w ? static_cast<int>(Send(w, WM_GETTEXTLENGTH, 0, 0)) : 0;
}

BOOL SetWindowTextA(HWND hwnd, LPCSTR text) {
  TWnd* w = Wnd(hwnd);
  if (!w) return FALSE;
  return Send(w, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) ? TRUE : FALSE;
}

int InternalGetWindowText(HWND hwnd, LPSTR text, int maxCount) {
  TWnd* w = Wnd(hwnd);
  if (!w || !text || maxCount <= 0) return 0;
  // Reads the record without sending a message and leaves room for the closing zero: "Window" into
  // 5 bytes gives "Wind" and returns 4.
  size_t n = std::min(w->text.size(), static_cast<size_t>(maxCount - 1));
  std::memcpy(text, w->text.data(), n);
  text[n] = 0;
  return static_cast<int>(n);
}

BOOL SetPropA(HWND hwnd, LPCSTR name, HANDLE data) {
  TWnd* w = Wnd(hwnd);
  if (!w || !name) return FALSE;
  AnsiString key = ClassNameArg(name);
  // Names are compared without regard to case, and an existing entry is overwritten, so a window
  // holds one value per name.
  for (auto& p : w->props)
    if (StrEqualNoCase(p.first, key)) {
      p.second = data;
      return TRUE;
    }
  w->props.emplace_back(key, data);
  return TRUE;
}

HANDLE GetPropA(HWND hwnd, LPCSTR name) {
  TWnd* w = Wnd(hwnd);
  if (!w || !name) return nullptr;
  AnsiString key = ClassNameArg(name);
  for (auto& p : w->props)
    if (StrEqualNoCase(p.first, key)) return p.second;
  return nullptr;
}

HANDLE RemovePropA(HWND hwnd, LPCSTR name) {
  TWnd* w = Wnd(hwnd);
  if (!w || !name) return nullptr;
  AnsiString key = ClassNameArg(name);
  for (auto it = w->props.begin(); it != w->props.end(); ++it)
    if (StrEqualNoCase(it->first, key)) {
      // The handle goes back to the caller and is not freed here; the window only stored it.
      HANDLE d = it->second;
      w->props.erase(it);
      return d;
    }
  return nullptr;
}

// ---------------------------------------------------------------------------------
// Regions and layered windows

int SetWindowRgn(HWND hwnd, HRGN rgn, BOOL redraw) {
  TWnd* w = Wnd(hwnd);
  if (!w) return 0;
  TDepthGuard guard;
  if (redraw && IsVisibleTree(w) && !IsTopLevel(w)) InvalidateParentArea(w, w->rect);
  // The window owns its region: the old one is deleted here and the last one in FinalDestroy, so
  // the caller must not delete a region it has handed over. Passing the same one again keeps it,
  // and null takes the shape away.
  if (w->windowRgn && w->windowRgn != rgn) DeleteObject(w->windowRgn);
  w->windowRgn = rgn;
  if (IsTopLevel(w) && !w->messageOnly) Backend().WindowAttributesChanged(hwnd);
  if (redraw && IsVisibleTree(w))
    InvalidateInternal(w, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
  return 1;
}

int GetWindowRgn(HWND hwnd, HRGN rgn) {
  TWnd* w = Wnd(hwnd);
  if (!w || !w->windowRgn || !rgn) return ERROR;
  // Copies into the caller's region, so the window's own never leaves its hands.
  return CombineRgn(rgn, w->windowRgn, nullptr, RGN_COPY);
}

int GetWindowRgnBox(HWND hwnd, RECT* rc) {
  TWnd* w = Wnd(hwnd);
  if (!w || !w->windowRgn || !rc) return ERROR;
  return GetRgnBox(w->windowRgn, rc);
}

BOOL SetLayeredWindowAttributes(HWND hwnd, COLORREF key, BYTE alpha, DWORD flags) {
  TWnd* w = Wnd(hwnd);
  // The window must already carry the layered style; setting these values does not add it.
  if (!w || !(w->exStyle & WS_EX_LAYERED)) {
    SetError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  w->layerKey = key;
  w->layerAlpha = alpha;
  w->layerFlags = flags & (LWA_ALPHA | LWA_COLORKEY);
  if (IsTopLevel(w) && !w->messageOnly) Backend().WindowAttributesChanged(hwnd);
  return TRUE;
}

BOOL GetLayeredWindowAttributes(HWND hwnd, COLORREF* key, BYTE* alpha, DWORD* flags) {
  TWnd* w = Wnd(hwnd);
  if (!w || !(w->exStyle & WS_EX_LAYERED)) return FALSE;
  if (key) *key = w->layerKey;
  if (alpha) *alpha = w->layerAlpha;
  if (flags) *flags = w->layerFlags;
  return TRUE;
}

BOOL FlashWindow(HWND hwnd, BOOL) { return Wnd(hwnd) ? TRUE : FALSE; }
