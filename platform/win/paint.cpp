// Painting: every top-level window has a surface; children draw into it at their offset,
// clipped to their visible region. Update regions are kept in window coordinates.
#include "platform/core/owned.h"
#include "platform/win/internal.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <unordered_map>

namespace wm {

namespace {

// Tracks what each window still has to paint, hands out DCs onto the top-level window's surface
// and passes changed areas to the display. Invalidation fills w->update and the erase and ncPaint
// flags, BeginPaint or EraseNow turns them into a clipped DC, and ReleaseDC marks that DC's bounds
// dirty for FlushPresents. Handed-out DCs are recorded in one shared map, which also decides when
// the surface of a destroyed window may go. Handlers can destroy windows, so code that sends
// messages keeps the handle and looks the window up again.
struct TDcInfo {
  HWND hwnd = nullptr;
  HWND top = nullptr;
  TSurface* surface = nullptr;
  RECT bounds;  // surface coordinates the DC may touch
  bool own = false;
};

std::unordered_map<HDC, TDcInfo>& Dcs() {
  static std::unordered_map<HDC, TDcInfo> m;
  return m;
}

// Surfaces whose window went while DCs still drew into them.
std::vector<TSurface*>& Orphans() {
  static std::vector<TSurface*> v;
  return v;
}

// A surface is destroyed once no recorded DC points to it. The DC's entry must be out of the map
// before this runs, or the surface still counts as used.
void ReleaseOrphans() {
  auto& v = Orphans();
  for (auto it = v.begin(); it != v.end();) {
    TSurface* s = *it;
    bool used = std::any_of(Dcs().begin(), Dcs().end(), [s](const auto& kv) { return kv.second.surface == s; });
    if (used) {
      ++it;
    } else {
      DestroySurface(s);
      it = v.erase(it);
    }
  }
}

HRGN EmptyRgn() { return CreateRectRgn(0, 0, 0, 0); }

// A null region counts as empty, so callers need not test for it first.
bool RgnEmpty(HRGN r) {
  RECT b;
  return !r || GetRgnBox(r, &b) == NULLREGION;
}

// Combines rgn with a rectangle in the given mode. Despite the name it also cuts (RGN_AND) and
// subtracts (RGN_DIFF).
void AddRect(HRGN rgn, const RECT& r, int mode) {
  HRGN t = CreateRectRgnIndirect(&r);
  CombineRgn(rgn, rgn, t, mode);
  DeleteObject(t);
}

// Area a window covers inside its top-level window (its window region applied).
HRGN WindowAreaInTop(TWnd* w) {
  POINT o = OriginInTop(w);
  RECT r = Bounds(o.X, o.Y, w->rect.Width(), w->rect.Height());
  HRGN rgn = CreateRectRgnIndirect(&r);
  if (w->windowRgn) {
    // Works on a copy, since the window's own region has to stay in window coordinates.
    HRGN t = CreateRectRgn(0, 0, 0, 0);
    CombineRgn(t, w->windowRgn, nullptr, RGN_COPY);
    OffsetRgn(t, o.X, o.Y);
    CombineRgn(rgn, rgn, t, RGN_AND);
    DeleteObject(t);
  }
  return rgn;
}

// Children are kept topmost first, so the siblings before w in the list lie over it and the loop
// stops at w.
void SubtractHigherSiblings(TWnd* w, HRGN rgn) {
  if (IsTopLevel(w)) return;
  for (TWnd* s : w->parent->children) {
    if (s == w) break;
    if (!s->Visible()) continue;
    HRGN a = WindowAreaInTop(s);
    CombineRgn(rgn, rgn, a, RGN_DIFF);
    DeleteObject(a);
  }
}

bool IsLocked(TWnd* w) {
  TWnd* l = Wnd(S().lockedWindow);
  return l && IsDescendant(l, w);
}

// Builds a DC clipped to the visible part of w and records it in the map. extraSurface narrows the
// clip further; it is in surface coordinates and still belongs to the caller.
HDC MakeDC(TWnd* w, bool clientArea, bool clipChildren, bool clipSiblings, HRGN extraSurface, bool ignoreLock,
           bool useOwn) {
  TWnd* top = TopLevelOf(w);
  // With no surface to draw on, the caller gets a measuring DC. Its entry has no top window, so
  // releasing it marks nothing dirty.
  if (!top || !top->surface) {
    HDC dc = CreateMeasureDC();
    Dcs()[dc] = TDcInfo{w->hwnd, nullptr, nullptr, RECT(), false};
    return dc;
  }
  HRGN vis = VisibleRegion(w, clientArea, clipChildren, clipSiblings);
  if (extraSurface) CombineRgn(vis, vis, extraSurface, RGN_AND);
  // Under LockWindowUpdate the DC is still handed out, but with an empty visible region.
  if (!ignoreLock && IsLocked(w)) SetRectRgn(vis, 0, 0, 0, 0);
  POINT o = OriginInTop(w);
  if (clientArea) {
    o.X += w->client.Left;
    o.Y += w->client.Top;
  }
  HDC dc;
  bool own = useOwn && (w->cls->style & (CS_OWNDC | CS_CLASSDC));
  // A window's own DC is kept between calls, and just its origin and visible region are brought up
  // to date.
  if (own && w->ownDC) {
    dc = w->ownDC;
    SetSurfaceDCOrigin(dc, o);
    SetSurfaceDCVisibleRegion(dc, vis);
  } else {
    dc = CreateSurfaceDC(top->surface, o, vis);
    if (own) w->ownDC = dc;
  }
  // The box of the visible region, in surface coordinates. ReleaseDC reports it as changed, since
  // what was really drawn is not recorded.
  RECT b;
  GetRgnBox(vis, &b);
  DeleteObject(vis);
  Dcs()[dc] = TDcInfo{w->hwnd, top->hwnd, top->surface, b, own};
  return dc;
}

// The client part of the update region, in client coordinates (a new region).
HRGN ClientUpdate(TWnd* w) {
  HRGN r = EmptyRgn();
  if (w->update) {
    CombineRgn(r, w->update, nullptr, RGN_COPY);
    AddRect(r, w->client, RGN_AND);
    OffsetRgn(r, -w->client.Left, -w->client.Top);
  }
  return r;
}

// Clears the flag before sending, so the background is not erased twice if the handler comes back
// here. The update region stays, and WM_PAINT can still follow.
void EraseNow(TWnd* w) {
  if (!w->erase) return;
  w->erase = false;
  if (!w->update) return;
  HRGN upd = ClientUpdate(w);
  POINT o = OriginInTop(w);
  // MakeDC takes the region in surface coordinates, so the client offset and the window's place in
  // its top-level window are added.
  OffsetRgn(upd, o.X + w->client.Left, o.Y + w->client.Top);
  // The handler may destroy the window; the saved handle is what ReleaseDC gets afterwards.
  HWND h = w->hwnd;
  HDC dc = MakeDC(w, true, (w->style & WS_CLIPCHILDREN) != 0, (w->style & WS_CLIPSIBLINGS) != 0, upd, false, true);
  DeleteObject(upd);
  Send(w, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
  ReleaseDC(h, dc);
}

// Lists a window before its children. Without a flag that settles it, children are included when
// the parent lacks WS_CLIPCHILDREN, because the parent's painting then covers them.
void CollectForPaint(TWnd* w, UINT flags, std::vector<HWND>& out) {
  out.push_back(w->hwnd);
  bool include = (flags & RDW_ALLCHILDREN) || (!(flags & RDW_NOCHILDREN) && !(w->style & WS_CLIPCHILDREN));
  if (!include) return;
  for (TWnd* c : w->children) CollectForPaint(c, flags, out);
}

// Handles are gathered before anything is sent, because handlers can destroy or reorder windows.
// Each one is looked up and tested again when its turn comes.
void PaintNow(TWnd* w, UINT flags) {
  std::vector<HWND> list;
  CollectForPaint(w, flags, list);
  for (HWND h : list) {
    TWnd* c = Wnd(h);
    if (!c || !IsVisibleTree(c) || IsLocked(c)) continue;
    if (c->ncPaint) {
      c->ncPaint = false;
      Send(c, WM_NCPAINT, 1, 0);
      if (!(c = Wnd(h))) continue;
    }
    // With RDW_UPDATENOW the background is left to BeginPaint in the WM_PAINT handler; erasing
    // alone is done for RDW_ERASENOW.
    if (flags & RDW_UPDATENOW) {
      if (NeedsPaint(c)) Send(c, WM_PAINT, 0, 0);
    } else if (c->erase) {
      EraseNow(c);
    }
  }
}

// Turns the client-coordinate arguments of the paint functions into a window-coordinate
// region (null: the whole client area, or the whole window with RDW_FRAME).
HRGN AreaArg(TWnd* w, const RECT* rc, HRGN rgn) {
  // A region takes precedence over a rectangle. The caller's region is copied, not moved, and the
  // result has to be deleted by whoever asked for it.
  if (rgn) {
    HRGN r = EmptyRgn();
    CombineRgn(r, rgn, nullptr, RGN_COPY);
    OffsetRgn(r, w->client.Left, w->client.Top);
    return r;
  }
  if (rc) {
    RECT r = *rc;
    OffsetRect(r, w->client.Left, w->client.Top);
    return CreateRectRgnIndirect(&r);
  }
  return nullptr;
}

}  // namespace

bool NeedsPaint(TWnd* w) { return w->update != nullptr || w->internalPaint; }

// Returns a new region in surface coordinates that the caller must delete; it is empty when the
// window or an ancestor is hidden.
HRGN VisibleRegion(TWnd* w, bool clientArea, bool clipChildren, bool clipSiblings) {
  if (!IsVisibleTree(w)) return EmptyRgn();
  POINT o = OriginInTop(w);
  HRGN rgn = WindowAreaInTop(w);
  if (clientArea) {
    RECT c = w->client;
    OffsetRect(c, o.X, o.Y);
    AddRect(rgn, c, RGN_AND);
  }
  if (clipSiblings || (w->style & WS_CLIPSIBLINGS)) SubtractHigherSiblings(w, rgn);
  // Climbs to the top-level window and cuts the region to the client area and window region of
  // each parent. Windows that overlap a parent count when that parent has WS_CLIPSIBLINGS.
  for (TWnd* c = w; !IsTopLevel(c); c = c->parent) {
    TWnd* p = c->parent;
    POINT po = OriginInTop(p);
    RECT pc = p->client;
    OffsetRect(pc, po.X, po.Y);
    AddRect(rgn, pc, RGN_AND);
    if (p->windowRgn) {
      HRGN a = WindowAreaInTop(p);
      CombineRgn(rgn, rgn, a, RGN_AND);
      DeleteObject(a);
    }
    if (!IsTopLevel(p) && (p->style & WS_CLIPSIBLINGS)) SubtractHigherSiblings(p, rgn);
  }
  if (clipChildren) {
    for (TWnd* c : w->children) {
      if (!c->Visible()) continue;
      HRGN a = WindowAreaInTop(c);
      CombineRgn(rgn, rgn, a, RGN_DIFF);
      DeleteObject(a);
    }
  }
  return rgn;
}

// Applies the redraw flags to a window and, where they allow, its children. rgnWin is in window
// coordinates and stays the caller's; null means the client area, or the whole window with
// RDW_FRAME.
void InvalidateInternal(TWnd* w, HRGN rgnWin, UINT flags) {
  if (!IsVisibleTree(w)) return;
  RECT whole(0, 0, w->rect.Width(), w->rect.Height());
  HRGN area;
  if (rgnWin) {
    area = EmptyRgn();
    CombineRgn(area, rgnWin, nullptr, RGN_COPY);
    AddRect(area, whole, RGN_AND);
  } else {
    area = CreateRectRgnIndirect((flags & RDW_FRAME) ? &whole : &w->client);
  }
  if (flags & RDW_INVALIDATE) {
    if (flags & RDW_FRAME) {
      HRGN nc = EmptyRgn();
      CombineRgn(nc, area, nullptr, RGN_COPY);
      AddRect(nc, w->client, RGN_DIFF);
      // The frame has a flag but no region, so touching one of its pixels repaints the whole
      // frame.
      if (!RgnEmpty(nc)) w->ncPaint = true;
      DeleteObject(nc);
    }
    HRGN cl = EmptyRgn();
    CombineRgn(cl, area, nullptr, RGN_COPY);
    AddRect(cl, w->client, RGN_AND);
    if (!RgnEmpty(cl)) {
      // The update region holds client pixels alone and is created on first need; a null pointer
      // means nothing is pending.
      if (!w->update) w->update = EmptyRgn();
      CombineRgn(w->update, w->update, cl, RGN_OR);
      if (flags & RDW_ERASE) w->erase = true;
    }
    DeleteObject(cl);
  }
  if (flags & RDW_INTERNALPAINT) w->internalPaint = true;
  if (flags & RDW_VALIDATE) {
    if (w->update) {
      CombineRgn(w->update, w->update, area, RGN_DIFF);
      // NeedsPaint tests the pointer, not the content, so an emptied region must be deleted and
      // set to null or the window would go on asking to be painted.
      if (RgnEmpty(w->update)) {
        DeleteObject(w->update);
        w->update = nullptr;
        w->erase = false;
      }
    }
    if (flags & RDW_NOFRAME) w->ncPaint = false;
  }
  if (flags & RDW_NOERASE) w->erase = false;
  if (flags & RDW_NOINTERNALPAINT) w->internalPaint = false;
  bool children = (flags & RDW_ALLCHILDREN) || (!(flags & RDW_NOCHILDREN) && !(w->style & WS_CLIPCHILDREN));
  if (children) {
    AddRect(area, w->client, RGN_AND);
    // the parent paints over them, so their frames are redrawn too
    UINT childFlags = flags | ((flags & RDW_INVALIDATE) ? RDW_FRAME : 0);
    for (TWnd* c : w->children) {
      if (!c->Visible()) continue;
      HRGN ca = EmptyRgn();
      CombineRgn(ca, area, nullptr, RGN_COPY);
      // Moves the area into the child's window coordinates. With the parent's client area at (4,
      // 23) and the child at (10, 20), the region shifts by (-14, -43).
      OffsetRgn(ca, -(w->client.Left + c->rect.Left), -(w->client.Top + c->rect.Top));
      AddRect(ca, RECT(0, 0, c->rect.Width(), c->rect.Height()), RGN_AND);
      if (!RgnEmpty(ca)) InvalidateInternal(c, ca, childFlags);
      DeleteObject(ca);
    }
  }
  DeleteObject(area);
}

void InvalidateWindowArea(TWnd* w, const RECT& rc, UINT flags) {
  HRGN r = CreateRectRgnIndirect(&rc);
  InvalidateInternal(w, r, flags);
  DeleteObject(r);
}

// For a child window, invalidates what lies at the given place in the parent, other children
// included. The rectangle is in parent client coordinates and gets the client offset added.
void InvalidateParentArea(TWnd* w, const RECT& rcParentClient) {
  TWnd* p = w->parent;
  if (!p || IsTopLevel(w)) return;
  RECT r = rcParentClient;
  OffsetRect(r, p->client.Left, p->client.Top);
  InvalidateWindowArea(p, r, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_FRAME);
}

// Searches depth first, so a parent comes before its children and paints beneath them. A hidden or
// locked window ends the search of its whole subtree.
TWnd* FindPaintWindow(TWnd* filter) {
  std::function<TWnd*(TWnd*)> search = [&](TWnd* w) -> TWnd* {
    if (!w->Visible() || IsLocked(w)) return nullptr;
    if (NeedsPaint(w)) return w;
    for (TWnd* c : w->children)
      if (TWnd* f = search(c)) return f;
    return nullptr;
  };
  if (filter) return IsVisibleTree(filter) ? search(filter) : nullptr;
  for (TWnd* t : S().desktop->children)
    if (TWnd* f = search(t)) return f;
  return nullptr;
}

bool DoSyncPaints(TWnd* filter) {
  // A frame is drawn now unless its window will paint anyway (BeginPaint draws it) or an
  // ancestor that does not clip its children is about to paint over it.
  std::vector<HWND> list;
  std::function<void(TWnd*, bool)> collect = [&](TWnd* w, bool overpainted) {
    if (!w->Visible() || IsLocked(w)) return;
    if (w->ncPaint && !overpainted && !NeedsPaint(w)) list.push_back(w->hwnd);
    bool covers = overpainted || (NeedsPaint(w) && !(w->style & WS_CLIPCHILDREN));
    for (TWnd* c : w->children) collect(c, covers);
  };
  if (filter) {
    if (IsVisibleTree(filter)) {
      bool over = false;
      // When starting inside the tree, the ancestors above the filter have to be asked as well,
      // since one of them may be about to paint over it.
      for (TWnd* a = filter->parent; a && a != S().desktop && a != S().messageRoot; a = a->parent)
        if (NeedsPaint(a) && !(a->style & WS_CLIPCHILDREN)) over = true;
      collect(filter, over);
    }
  } else {
    for (TWnd* t : S().desktop->children) collect(t, false);
  }
  for (HWND h : list) {
    TWnd* w = Wnd(h);
    // An earlier handler in this loop may have destroyed the window or had its frame drawn
    // already.
    if (!w || !w->ncPaint) continue;
    w->ncPaint = false;
    Send(w, WM_NCPAINT, 1, 0);
  }
  return !list.empty();
}

void ShowBusyFrame() {
  // A program busy in one message (work naming each row in its caption) looks at no queue,
  // so nothing it changes would reach the screen before it ends. Once no message loop has
  // looked for a frame, a caption change shows a frame: the captions changed, what was
  // drawn, and what the desktop lost of our windows meanwhile; at most once a frame. The
  // clock counts whole milliseconds: more than a frame of them is a frame at least.
  TState& s = S();
  const uint64_t now = Now();
  // The two limits differ by one: if a frame were 16 ms and both times stood at 100, the queue
  // test would pass from 116 on and the busy-frame test from 117 on.
  if (s.inBusyFrame || now < s.queueLookedAt + kDisplayFrameMs || now <= s.busyFrameAt + kDisplayFrameMs) return;
  s.inBusyFrame = true;
  auto done = Finally([&] { s.inBusyFrame = false; });
  s.busyFrameAt = now;
  std::vector<HWND> changed;
  for (TWnd* t : s.desktop->children)
    if (t->captionChanged) changed.push_back(t->hwnd);
  for (HWND h : changed) {
    TWnd* w = Wnd(h);
    // A locked window keeps its captionChanged flag, so a later busy frame can still draw it.
    if (!w || !w->captionChanged || IsLocked(w)) continue;
    w->captionChanged = false;
    DrawCaptionNow(w);
  }
  FlushPresents();
  Backend().BusyFrame();
}

// Adds an area in surface coordinates to the list that FlushPresents empties.
void MarkDirty(TWnd* top, const RECT& rc) {
  if (!top || IsRectEmpty(rc)) return;
  // Only what changed is copied to the display: the areas stay apart (a cell here and
  // the search box there is two small copies, not one of all that lies between), and a
  // new area that meets one already kept joins it, again and again until none meets.
  RECT r = rc;
  for (bool joined = true; joined;) {
    joined = false;
    for (size_t i = 0; i < top->dirty.size(); ++i) {
      const RECT& d = top->dirty[i];
      // The comparisons include equality, so areas that merely touch are joined: (0, 0, 10, 10)
      // and (10, 0, 20, 10) become (0, 0, 20, 10).
      if (r.Left <= d.Right && d.Left <= r.Right && r.Top <= d.Bottom && d.Top <= r.Bottom) {
        UnionRect(r, r, d);
        top->dirty.erase(top->dirty.begin() + static_cast<long>(i));
        joined = true;
        // The erase made d and the index stale, and the larger r may now meet areas already
        // passed, so the scan starts over. Each join shortens the list, which ends the loop.
        break;
      }
    }
  }
  top->dirty.push_back(r);
  // Many small areas cost more to hand over one by one than their union.
  if (top->dirty.size() > 16) {
    RECT all = top->dirty.front();
    for (const RECT& d : top->dirty) UnionRect(all, all, d);
    top->dirty.assign(1, all);
  }
}

void FlushPresents() {
  // The areas are moved out before the backend is called, so anything marked dirty during
  // presenting goes into a fresh list for the next flush.
  std::vector<std::pair<HWND, std::vector<RECT>>> list;
  for (TWnd* t : S().desktop->children)
    if (!t->dirty.empty()) list.emplace_back(t->hwnd, std::move(t->dirty)), t->dirty.clear();
  // One frame a window: its areas handed over together.
  for (auto& p : list) Backend().PresentWindowRects(p.first, p.second);
}

void CreateSurfaceFor(TWnd* w) {
  if (w->surface) return;
  // A window of no size still gets a surface of one pixel. An existing surface is left alone by
  // the test above, whatever its size.
  w->surface = CreateSurface(std::max(1, w->rect.Width()), std::max(1, w->rect.Height()));
  w->dirty.clear();
}

void FreePaintState(TWnd* w) {
  if (w->update) DeleteObject(w->update);
  w->update = nullptr;
  w->erase = w->ncPaint = w->internalPaint = false;
  if (w->ownDC) {
    HDC dc = w->ownDC;
    w->ownDC = nullptr;
    // The own DC leaves the map before ReleaseOrphans runs, otherwise it would keep the surface in
    // use.
    Dcs().erase(dc);
    DeleteSurfaceDC(dc);
  }
  if (w->surface) {
    // The surface is not destroyed directly, because a DC handed out earlier may still draw into
    // it; the last ReleaseDC frees it then.
    Orphans().push_back(w->surface);
    w->surface = nullptr;
    ReleaseOrphans();
  }
  w->dirty.clear();
}

void ResetPaintState() {
  for (auto& kv : Dcs()) {
    // A window's own DC is left out because the window still refers to it through ownDC, and
    // FreePaintState deletes it.
    if (!kv.second.own) DeleteSurfaceDC(kv.first);
  }
  // Cleared before ReleaseOrphans, so that no entry holds an orphaned surface back.
  Dcs().clear();
  ReleaseOrphans();
  S().lockedWindow = nullptr;
}

}  // namespace wm

using namespace wm;

// ---------------------------------------------------------------------------------
// Device contexts

TSurface* GetWindowSurface(HWND topLevel) {
  TWnd* w = Wnd(topLevel);
  return w ? w->surface : nullptr;
}

HDC GetDCEx(HWND hwnd, HRGN clip, DWORD flags) {
  // The desktop has no surface here: the DC is for measuring, and its empty entry makes
  // WindowFromDC return null.
  if (!hwnd || hwnd == S().desktop->hwnd) {
    HDC dc = CreateMeasureDC();
    Dcs()[dc] = TDcInfo{};
    return dc;
  }
  TWnd* w = Wnd(hwnd);
  if (!w) return nullptr;
  bool window = (flags & DCX_WINDOW) != 0;
  bool cache = (flags & DCX_CACHE) != 0;
  // The window's WS_CLIPCHILDREN style counts just for a plain client DC; with DCX_CACHE or
  // DCX_WINDOW the caller has to ask by flag.
  bool clipChildren = (flags & DCX_CLIPCHILDREN) || (!cache && !window && (w->style & WS_CLIPCHILDREN));
  bool clipSiblings = (flags & DCX_CLIPSIBLINGS) || (w->style & WS_CLIPSIBLINGS);
  HRGN extra = nullptr;
  POINT o = OriginInTop(w);
  POINT so = WindowOrigin(w);
  // The value 1 stands for the whole window in WM_NCPAINT, which this code sends that way, so a
  // handler may pass it on. It is no real region and means no extra clip.
  if ((flags & (DCX_INTERSECTRGN | DCX_EXCLUDERGN)) && clip && clip != reinterpret_cast<HRGN>(1)) {
    // the region is in screen coordinates
    HRGN r = CreateRectRgn(0, 0, 0, 0);
    CombineRgn(r, clip, nullptr, RGN_COPY);
    // Going from screen to surface is the difference between the window's two origins: a window at
    // (310, 220) on the screen and (10, 20) in the surface shifts the region by (-300, -200).
    OffsetRgn(r, o.X - so.X, o.Y - so.Y);
    if (flags & DCX_INTERSECTRGN) {
      extra = r;
    } else {
      // MakeDC can just intersect, so an exclusion is turned into the visible region minus the
      // excluded part.
      extra = VisibleRegion(w, !window, clipChildren, clipSiblings);
      CombineRgn(extra, extra, r, RGN_DIFF);
      DeleteObject(r);
    }
  }
  if (flags & (DCX_INTERSECTUPDATE | DCX_EXCLUDEUPDATE)) {
    HRGN u = CreateRectRgn(0, 0, 0, 0);
    if (w->update) {
      CombineRgn(u, w->update, nullptr, RGN_COPY);
      OffsetRgn(u, o.X, o.Y);
    }
    if (!extra) extra = VisibleRegion(w, !window, clipChildren, clipSiblings);
    CombineRgn(extra, extra, u, (flags & DCX_INTERSECTUPDATE) ? RGN_AND : RGN_DIFF);
    DeleteObject(u);
    if ((flags & DCX_VALIDATE) && (flags & DCX_INTERSECTUPDATE)) ValidateRgn(hwnd, nullptr);
  }
  HDC dc =
      MakeDC(w, !window, clipChildren, clipSiblings, extra, (flags & DCX_LOCKWINDOWUPDATE) != 0, !cache && !window);
  if (extra) DeleteObject(extra);
  return dc;
}

HDC GetDC(HWND hwnd) {
  if (!hwnd) return GetDCEx(nullptr, nullptr, 0);
  TWnd* w = Wnd(hwnd);
  if (!w) return nullptr;
  return GetDCEx(hwnd, nullptr, (w->style & WS_CLIPCHILDREN) ? DCX_CLIPCHILDREN : 0);
}

HDC GetWindowDC(HWND hwnd) {
  if (!hwnd) return GetDC(nullptr);
  return GetDCEx(hwnd, nullptr, DCX_WINDOW | DCX_CACHE);
}

// Marks the DC's whole visible box as changed, whether or not anything was drawn. Returns 0 for a
// DC that is not in the map.
int ReleaseDC(HWND, HDC dc) {
  auto it = Dcs().find(dc);
  if (it == Dcs().end()) return 0;
  TDcInfo info = it->second;
  if (info.top) {
    TWnd* top = Wnd(info.top);
    // The window may have a different surface by now; marking is right just for the one this DC
    // drew into.
    if (top && top->surface == info.surface) MarkDirty(top, info.bounds);
  }
  // An own DC stays alive and recorded for the next GetDC.
  if (info.own) return 1;
  Dcs().erase(it);
  DeleteSurfaceDC(dc);
  ReleaseOrphans();
  return 1;
}

HWND WindowFromDC(HDC dc) {
  auto it = Dcs().find(dc);
  return it == Dcs().end() ? nullptr : it->second.hwnd;
}

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps) {
  TWnd* w = Wnd(hwnd);
  if (!w || !ps) return nullptr;
  TDepthGuard guard;
  CaretHideForPaint(w);
  // The frame is drawn before the client area. Its handler may destroy the window, and then there
  // is nothing left to paint.
  if (w->ncPaint) {
    w->ncPaint = false;
    Send(w, WM_NCPAINT, 1, 0);
    if (!(w = Wnd(hwnd))) return nullptr;
  }
  HRGN upd = ClientUpdate(w);
  // The pending state is taken over and cleared before WM_ERASEBKGND is sent, so an invalidation
  // made in that handler starts a new region and leads to another WM_PAINT.
  if (w->update) DeleteObject(w->update);
  w->update = nullptr;
  w->internalPaint = false;
  bool erase = w->erase;
  w->erase = false;
  RECT box;
  // rcPaint is in client coordinates, so the box is read before the region moves to surface
  // coordinates.
  GetRgnBox(upd, &box);
  POINT o = OriginInTop(w);
  OffsetRgn(upd, o.X + w->client.Left, o.Y + w->client.Top);
  HDC dc = MakeDC(w, true, (w->style & WS_CLIPCHILDREN) != 0, (w->style & WS_CLIPSIBLINGS) != 0, upd, false, true);
  DeleteObject(upd);
  *ps = PAINTSTRUCT{};
  ps->hdc = dc;
  ps->rcPaint = box;
  if (erase) {
    // A handler that returns zero did not erase, and fErase tells the painter to do it.
    ps->fErase = Send(w, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) ? FALSE : TRUE;
  }
  return dc;
}

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps) {
  if (!ps) return FALSE;
  // Releasing the DC marks the painted area for display. The caret returns after that, if the
  // window still exists.
  ReleaseDC(hwnd, ps->hdc);
  if (TWnd* w = Wnd(hwnd)) CaretShowAfterPaint(w);
  return TRUE;
}

// ---------------------------------------------------------------------------------
// Invalidation

BOOL RedrawWindow(HWND hwnd, const RECT* rcUpdate, HRGN rgnUpdate, UINT flags) {
  TDepthGuard guard;
  if (!hwnd) {
    // Without a window, every top-level window is redrawn with frame and children. Their handles
    // are copied first, because painting may change the list.
    std::vector<HWND> list;
    for (TWnd* t : S().desktop->children) list.push_back(t->hwnd);
    for (HWND h : list) RedrawWindow(h, nullptr, nullptr, flags | RDW_FRAME | RDW_ALLCHILDREN);
    return TRUE;
  }
  TWnd* w = Wnd(hwnd);
  if (!w) return FALSE;
  if (flags & (RDW_INVALIDATE | RDW_VALIDATE | RDW_INTERNALPAINT | RDW_NOINTERNALPAINT | RDW_NOERASE | RDW_NOFRAME |
               RDW_ERASE)) {
    HRGN area = AreaArg(w, rcUpdate, rgnUpdate);
    // Validation without an area means the whole window, while InvalidateInternal would take null
    // as the client area.
    if (!area && (flags & RDW_VALIDATE) && !(flags & RDW_INVALIDATE)) {
      RECT whole(0, 0, w->rect.Width(), w->rect.Height());
      area = CreateRectRgnIndirect(&whole);
    }
    // As the system does: a caller's area with RDW_FRAME repaints the frame of a window
    // that has one, also when the area lies inside the client area.
    if (area && (flags & RDW_INVALIDATE) && (flags & RDW_FRAME) && IsVisibleTree(w) &&
        w->client != RECT(0, 0, w->rect.Width(), w->rect.Height())) {
      HRGN inside = EmptyRgn();
      CombineRgn(inside, area, nullptr, RGN_COPY);
      AddRect(inside, RECT(0, 0, w->rect.Width(), w->rect.Height()), RGN_AND);
      if (!RgnEmpty(inside)) w->ncPaint = true;
      DeleteObject(inside);
    }
    InvalidateInternal(w, area, flags);
    if (area) DeleteObject(area);
  }
  // Painting follows the invalidation, so one call with RDW_INVALIDATE and RDW_UPDATENOW paints
  // what it has just marked.
  if ((w = Wnd(hwnd)) && (flags & (RDW_UPDATENOW | RDW_ERASENOW))) PaintNow(w, flags);
  return TRUE;
}

namespace {

// Whether invalidating Rc (client coordinates; null for the whole client area) would
// change nothing: the part to paint is one rectangle holding it, already to be erased
// where that is asked, and no child shares the area. A layout invalidates the same cells
// many times before the one paint, and each time through regions cost as much as
// painting a cell.
bool AlreadyToPaint(TWnd* w, const RECT* Rc, BOOL erase) {
  if (!w->update || (erase && !w->erase)) return false;
  if (!(w->style & WS_CLIPCHILDREN))
    for (TWnd* c : w->children)
      if (c->Visible()) return false;
  RECT r = Rc ? *Rc : RECT(0, 0, w->client.Width(), w->client.Height());
  OffsetRect(r, w->client.Left, w->client.Top);
  if (!IntersectRect(r, r, w->client)) return false;
  RECT box;
  // Just for a region of one rectangle does the box equal the region; with several, a cell inside
  // the box might lie in a gap. With the box (0, 0, 100, 50), the cell (10, 10, 40, 30) needs
  // nothing more.
  if (GetRgnBox(w->update, &box) != SIMPLEREGION) return false;
  return r.Left >= box.Left && r.Top >= box.Top && r.Right <= box.Right && r.Bottom <= box.Bottom;
}

}  // namespace

BOOL InvalidateRect(HWND hwnd, const RECT* rc, BOOL erase) {
  if (!hwnd) return RedrawWindow(nullptr, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE);
  TWnd* w = Wnd(hwnd);
  if (!w) return FALSE;
  if (AlreadyToPaint(w, rc, erase)) return TRUE;
  return RedrawWindow(hwnd, rc, nullptr, RDW_INVALIDATE | (erase ? RDW_ERASE : 0));
}

BOOL InvalidateRgn(HWND hwnd, HRGN rgn, BOOL erase) {
  if (!Wnd(hwnd)) return FALSE;
  return RedrawWindow(hwnd, nullptr, rgn, RDW_INVALIDATE | (erase ? RDW_ERASE : 0));
}

BOOL ValidateRect(HWND hwnd, const RECT* rc) {
  if (!hwnd) return RedrawWindow(nullptr, nullptr, nullptr, RDW_VALIDATE);
  TWnd* w = Wnd(hwnd);
  if (!w) return FALSE;
  if (!rc) {
    // Validating the whole client area also cancels a requested internal paint; validating a part
    // does not.
    w->internalPaint = false;
    // Passes the client rectangle explicitly, because RedrawWindow takes null with RDW_VALIDATE as
    // the whole window.
    RECT all(0, 0, w->client.Width(), w->client.Height());
    return RedrawWindow(hwnd, &all, nullptr, RDW_VALIDATE | RDW_NOCHILDREN);
  }
  return RedrawWindow(hwnd, rc, nullptr, RDW_VALIDATE | RDW_NOCHILDREN);
}

BOOL ValidateRgn(HWND hwnd, HRGN rgn) {
  TWnd* w = Wnd(hwnd);
  if (!w) return FALSE;
  if (!rgn) return ValidateRect(hwnd, nullptr);
  return RedrawWindow(hwnd, nullptr, rgn, RDW_VALIDATE | RDW_NOCHILDREN);
}

BOOL GetUpdateRect(HWND hwnd, RECT* rc, BOOL erase) {
  TWnd* w = Wnd(hwnd);
  if (!w) return FALSE;
  HRGN u = ClientUpdate(w);
  RECT box;
  // The type and box are read before any erasing, so the answer describes the region as it was on
  // entry. Asking does not validate anything.
  int type = GetRgnBox(u, &box);
  DeleteObject(u);
  if (rc) *rc = type == NULLREGION ? RECT() : box;
  if (erase && w->erase) {
    TDepthGuard guard;
    CaretHideForPaint(w);
    EraseNow(w);
    if ((w = Wnd(hwnd))) CaretShowAfterPaint(w);
  }
  return type != NULLREGION && type != ERROR ? TRUE : FALSE;
}

int GetUpdateRgn(HWND hwnd, HRGN rgn, BOOL erase) {
  TWnd* w = Wnd(hwnd);
  if (!w || !rgn) return ERROR;
  HRGN u = ClientUpdate(w);
  int type = CombineRgn(rgn, u, nullptr, RGN_COPY);
  DeleteObject(u);
  if (erase && w->erase) {
    TDepthGuard guard;
    EraseNow(w);
  }
  return type;
}

int ExcludeUpdateRgn(HDC dc, HWND hwnd) {
  TWnd* w = Wnd(hwnd);
  if (!w) return ERROR;
  HRGN u = ClientUpdate(w);
  // The update region is in client coordinates, which fits a DC whose origin is the client area.
  int r = ExtSelectClipRgn(dc, u, RGN_DIFF);
  DeleteObject(u);
  return r;
}

BOOL UpdateWindow(HWND hwnd) {
  if (!Wnd(hwnd)) return FALSE;
  return RedrawWindow(hwnd, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
}

BOOL LockWindowUpdate(HWND hwnd) {
  TState& s = S();
  if (hwnd) {
    if (!Wnd(hwnd)) return FALSE;
    // One window can be locked at a time. Locking the same one again succeeds, and a lock on a
    // window that no longer exists does not stand in the way.
    if (Wnd(s.lockedWindow) && s.lockedWindow != hwnd) return FALSE;
    s.lockedWindow = hwnd;
    return TRUE;
  }
  HWND old = s.lockedWindow;
  s.lockedWindow = nullptr;
  // While locked, drawing was clipped away, so the window is repainted in full on release.
  if (Wnd(old)) RedrawWindow(old, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
  return TRUE;
}

// ---------------------------------------------------------------------------------
// Scrolling

namespace {

// Moves the pixels of rgn (surface coordinates, destination) from rgn - (dx, dy).
void MoveSurfacePixels(TSurface* s, HRGN dst, int dx, int dy) {
  RECT box;
  if (GetRgnBox(dst, &box) == NULLREGION) return;
  RECT src = box;
  // The source lies opposite to the movement: with dy = -16, destination row 0 reads from row 16.
  OffsetRect(src, -dx, -dy);
  RECT all(0, 0, s->width, s->height);
  RECT cs;
  if (!IntersectRect(cs, src, all)) return;
  int w = cs.Width(), h = cs.Height();
  std::vector<RECT> rects = GetRegionRects(dst);
  if (rects.size() == 1) {
    // One rectangle moves in place, rows taken in the order that reads each source row
    // before it is overwritten.
    RECT r;
    if (!IntersectRect(r, rects[0], all)) return;
    // Limits the destination to pixels whose source lies on the surface as well.
    int x0 = std::max<int>(r.Left, cs.Left + dx), x1 = std::min<int>(r.Right, cs.Right + dx);
    int y0 = std::max<int>(r.Top, cs.Top + dy), y1 = std::min<int>(r.Bottom, cs.Bottom + dy);
    if (x0 >= x1 || y0 >= y1) return;
    size_t n = static_cast<size_t>(x1 - x0) * 4;
    // Moving down starts at the bottom: with dy = 1, copying row 0 to row 1 first would destroy
    // row 1 before it reached row 2. For a sideways move within one row, memmove handles the
    // overlap.
    if (dy > 0)
      for (int y = y1 - 1; y >= y0; --y) std::memmove(s->Row(y) + x0, s->Row(y - dy) + (x0 - dx), n);
    else
      for (int y = y0; y < y1; ++y) std::memmove(s->Row(y) + x0, s->Row(y - dy) + (x0 - dx), n);
    return;
  }
  // Whole rows are copied: scrolling a large window is a hot path.
  std::unique_ptr<uint32_t[]> copy(new uint32_t[static_cast<size_t>(w) * h]);
  for (int y = 0; y < h; ++y)
    std::memcpy(&copy[static_cast<size_t>(y) * w], s->Row(cs.Top + y) + cs.Left, static_cast<size_t>(w) * 4);
  for (const RECT& r0 : rects) {
    RECT r;
    if (!IntersectRect(r, r0, all)) continue;
    int x0 = std::max<int>(r.Left, cs.Left + dx), x1 = std::min<int>(r.Right, cs.Left + w + dx);
    if (x0 >= x1) continue;
    for (int y = r.Top; y < r.Bottom; ++y) {
      // The row within the copy, which starts at cs.Top; rows with no source on the surface are
      // skipped.
      int sy = y - dy - cs.Top;
      if (sy < 0 || sy >= h) continue;
      std::memcpy(s->Row(y) + x0, &copy[static_cast<size_t>(sy) * w + (x0 - dx - cs.Left)],
                  static_cast<size_t>(x1 - x0) * 4);
    }
  }
}

}  // namespace

// Moves pixels, the pending update region and, if asked, child windows, then reports and
// optionally invalidates what the move left uncovered. In a fully visible 100 by 100 client area
// scrolled by dy = -10, rows 0 to 89 are filled by the copy and rows 90 to 99 are uncovered.
int ScrollWindowEx(HWND hwnd, int dx, int dy, const RECT* rcScroll, const RECT* rcClip, HRGN rgnUpdate, RECT* rcUpdate,
                   UINT flags) {
  TWnd* w = Wnd(hwnd);
  if (!w) return ERROR;
  TDepthGuard guard;
  RECT client(0, 0, w->client.Width(), w->client.Height());
  RECT scroll = rcScroll ? *rcScroll : client;
  RECT clip = client;
  if (rcClip) IntersectRect(clip, *rcClip, client);
  IntersectRect(scroll, scroll, client);
  CaretHideForPaint(w);
  POINT o = OriginInTop(w);
  POINT co{o.X + w->client.Left, o.Y + w->client.Top};
  HRGN uncovered = CreateRectRgn(0, 0, 0, 0);
  RECT sc;
  IntersectRect(sc, scroll, clip);
  // Starts with the whole scrolled area as uncovered; the part the copy really fills is subtracted
  // below. A hidden or locked window copies nothing, so all of it stays uncovered.
  AddRect(uncovered, sc, RGN_OR);
  TWnd* top = TopLevelOf(w);
  if (IsVisibleTree(w) && top && top->surface && !IsLocked(w) && (dx || dy)) {
    HRGN vis = VisibleRegion(w, true, (w->style & WS_CLIPCHILDREN) != 0, (w->style & WS_CLIPSIBLINGS) != 0);
    OffsetRgn(vis, -co.X, -co.Y);
    HRGN src = CreateRectRgnIndirect(&scroll);
    // Pixels hidden under other windows are not this window's, so they are not copied and their
    // destination stays uncovered.
    CombineRgn(src, src, vis, RGN_AND);
    HRGN dst = CreateRectRgn(0, 0, 0, 0);
    CombineRgn(dst, src, nullptr, RGN_COPY);
    OffsetRgn(dst, dx, dy);
    AddRect(dst, clip, RGN_AND);
    CombineRgn(dst, dst, vis, RGN_AND);
    CombineRgn(uncovered, uncovered, dst, RGN_DIFF);
    // Just now does dst go to surface coordinates; the subtraction above needed it in client
    // coordinates like uncovered.
    OffsetRgn(dst, co.X, co.Y);
    MoveSurfacePixels(top->surface, dst, dx, dy);
    RECT b;
    GetRgnBox(dst, &b);
    MarkDirty(top, b);
    DeleteObject(vis);
    DeleteObject(src);
    DeleteObject(dst);
  } else if (!dx && !dy) {
    SetRectRgn(uncovered, 0, 0, 0, 0);
  }
  // a pending update moves with the pixels
  if (w->update && (dx || dy)) {
    // Pending paint inside the scrolled area moves along, while the part outside stays. Rows 50 to
    // 59 waiting to be painted become rows 40 to 49 when dy is -10; without this the old,
    // unpainted pixels would remain at their new place.
    HRGN u = ClientUpdate(w);
    HRGN moved = CreateRectRgnIndirect(&scroll);
    CombineRgn(moved, moved, u, RGN_AND);
    OffsetRgn(moved, dx, dy);
    AddRect(moved, clip, RGN_AND);
    AddRect(u, sc, RGN_DIFF);
    CombineRgn(u, u, moved, RGN_OR);
    OffsetRgn(u, w->client.Left, w->client.Top);
    CombineRgn(w->update, u, nullptr, RGN_COPY);
    if (RgnEmpty(w->update)) {
      DeleteObject(w->update);
      w->update = nullptr;
    }
    DeleteObject(u);
    DeleteObject(moved);
  }
  if (flags & SW_SCROLLCHILDREN) {
    std::vector<HWND> kids;
    for (TWnd* c : w->children) {
      RECT inter;
      // With no scroll rectangle every child moves; otherwise just those that touch it.
      if (!rcScroll || IntersectRect(inter, c->rect, scroll)) kids.push_back(c->hwnd);
    }
    for (HWND k : kids) {
      TWnd* c = Wnd(k);
      if (!c) continue;
      // Moved without redrawing, then invalidated as a whole, since the child is looked up again
      // after the move.
      SetWindowPosInternal(c, nullptr, c->rect.Left + dx, c->rect.Top + dy, 0, 0,
                           SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
      if ((c = Wnd(k))) InvalidateInternal(c, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
    }
  }
  // Copying the region onto itself changes nothing; it is a way to get the region's type for the
  // return value.
  int type = CombineRgn(uncovered, uncovered, nullptr, RGN_COPY);
  if ((w = Wnd(hwnd)) && (flags & SW_INVALIDATE)) {
    HRGN inv = CreateRectRgn(0, 0, 0, 0);
    CombineRgn(inv, uncovered, nullptr, RGN_COPY);
    OffsetRgn(inv, w->client.Left, w->client.Top);
    InvalidateInternal(
        w, inv,
        RDW_INVALIDATE | ((flags & SW_ERASE) ? RDW_ERASE : 0) | ((flags & SW_SCROLLCHILDREN) ? RDW_ALLCHILDREN : 0));
    DeleteObject(inv);
  }
  if (rgnUpdate) CombineRgn(rgnUpdate, uncovered, nullptr, RGN_COPY);
  if (rcUpdate) GetRgnBox(uncovered, rcUpdate);
  DeleteObject(uncovered);
  if ((w = Wnd(hwnd))) CaretShowAfterPaint(w);
  return type;
}

BOOL ScrollWindow(HWND hwnd, int dx, int dy, const RECT* rcScroll, const RECT* rcClip) {
  // Children move along just when the whole client area scrolls.
  return ScrollWindowEx(hwnd, dx, dy, rcScroll, rcClip, nullptr, nullptr,
                        SW_INVALIDATE | SW_ERASE | (rcScroll ? 0 : SW_SCROLLCHILDREN)) != ERROR;
}

// Scrolls through a DC and invalidates nothing; the caller learns of the uncovered part through
// rgnUpdate and rcUpdate and has to repaint it.
BOOL ScrollDC(HDC dc, int dx, int dy, const RECT* rcScroll, const RECT* rcClip, HRGN rgnUpdate, RECT* rcUpdate) {
  TSurface* s = GetDCSurface(dc);
  RECT scroll = rcScroll ? *rcScroll : RECT();
  // Without a scroll rectangle the DC's clip box is scrolled.
  if (!rcScroll) GetClipBox(dc, &scroll);
  RECT clip = rcClip ? *rcClip : scroll;
  RECT sc;
  IntersectRect(sc, scroll, clip);
  HRGN uncovered = CreateRectRgnIndirect(&sc);
  HRGN dst = CreateRectRgnIndirect(&scroll);
  OffsetRgn(dst, dx, dy);
  AddRect(dst, clip, RGN_AND);
  CombineRgn(uncovered, uncovered, dst, RGN_DIFF);
  if (s) {
    POINT o = GetSurfaceDCOrigin(dc);
    OffsetRgn(dst, o.X, o.Y);
    MoveSurfacePixels(s, dst, dx, dy);
    auto it = Dcs().find(dc);
    // A DC that is not recorded, or has no top-level window, still has its pixels moved, but no
    // window is marked dirty.
    if (it != Dcs().end() && it->second.top) {
      RECT b;
      GetRgnBox(dst, &b);
      if (TWnd* top = Wnd(it->second.top)) MarkDirty(top, b);
    }
  }
  if (rgnUpdate) CombineRgn(rgnUpdate, uncovered, nullptr, RGN_COPY);
  if (rcUpdate) GetRgnBox(uncovered, rcUpdate);
  DeleteObject(dst);
  DeleteObject(uncovered);
  return TRUE;
}

BOOL PrintWindow(HWND hwnd, HDC dc, UINT) {
  TWnd* w = Wnd(hwnd);
  if (!w) return FALSE;
  // The window draws itself into the given DC through WM_PRINT, with frame, background, children
  // and owned windows requested. The handler's result is not looked at.
  Send(w, WM_PRINT, reinterpret_cast<WPARAM>(dc),
       PRF_CHILDREN | PRF_CLIENT | PRF_ERASEBKGND | PRF_NONCLIENT | PRF_OWNED);
  return TRUE;
}
