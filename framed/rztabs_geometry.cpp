// Tab geometry: the layout frame mapped onto the control for each orientation and
// sequence, tab and card rectangles, the page area, tab shapes, their regions with a
// small cache, and which tab lies under a point.
#include "framed/rztabs.h"
#include "framed/rztabs_internal.h"

#include "platform/core/owned.h"

#include <algorithm>

namespace {
// Mapped corners can arrive swapped: toBottom flips the Y axis and toLeft turns growing X into
// shrinking client y. Sorting the edges keeps later tests such as Contains and the cache
// comparison working.
TRect Normalized(const TRect& r) {
  return TRect(std::min(r.Left, r.Right), std::min(r.Top, r.Bottom), std::max(r.Left, r.Right),
               std::max(r.Top, r.Bottom));
}
// The right and bottom edges are excluded, so a point on the border shared by two abutting
// rectangles belongs to one of them.
bool Contains(const TRect& r, int x, int y) { return x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom; }
}  // namespace

// ---------------------------------------------------------------------------------
// Region cache

TRzTabRegionCacheItem::~TRzTabRegionCacheItem() {
  if (region_) DeleteObject(region_);
}

void TRzTabRegionCacheItem::SetTabRegion(HRGN Region) {
  // Setting the handle already held must do nothing, otherwise the next line would delete the
  // region that is about to be kept.
  if (Region == region_) return;
  if (region_) DeleteObject(region_);
  region_ = Region;
}

TRzTabRegionCache::~TRzTabRegionCache() { Clear(); }

// A hit does not move the item forward; order changes in Add. The returned handle still belongs to
// the cache, so callers must not delete it or keep it across Add, Clear or SetCapacity.
HRGN TRzTabRegionCache::Find(const TRect& Rect) const {
  for (TRzTabRegionCacheItem* item : items_)
    if (item->TabRect == Rect) return item->TabRegion();
  return nullptr;
}

// Takes ownership of Region. New entries go to the front and Trim drops from the back, so the
// longest-standing entry leaves first. For a rectangle already present the old region stays and
// the passed handle is deleted, so the caller must not use it afterwards.
void TRzTabRegionCache::Add(const TRect& Rect, HRGN Region) {
  auto it = std::find_if(items_.begin(), items_.end(), [&](TRzTabRegionCacheItem* i) { return i->TabRect == Rect; });
  if (it != items_.end()) {
    TRzTabRegionCacheItem* item = *it;
    items_.erase(it);
    items_.insert(items_.begin(), item);
    // The cache owns what it is given; a second region for the same place is not kept.
    if (Region && Region != item->TabRegion()) DeleteObject(Region);
  } else {
    auto item = MakeOwned<TRzTabRegionCacheItem>();
    item->TabRect = Rect;
    item->SetTabRegion(Region);
    items_.insert(items_.begin(), item.release());
  }
  Trim();
}

void TRzTabRegionCache::Trim() {
  // A capacity of -1 means no limit.
  if (capacity_ == -1) return;
  while (static_cast<int>(items_.size()) > capacity_) {
    TRzTabRegionCacheItem* last = items_.back();
    items_.pop_back();
    last->Free();
  }
}

void TRzTabRegionCache::Clear() {
  std::vector<TRzTabRegionCacheItem*> old;
  // Emptying items_ before freeing means the list holds no dangling pointers while the items are
  // destroyed.
  old.swap(items_);
  for (TRzTabRegionCacheItem* i : old) i->Free();
}

void TRzTabRegionCache::SetCapacity(int Value) {
  // Zero is refused because Trim would then evict an entry as soon as Add stored it, and TabRegion
  // returns that very handle after adding it.
  if (Value == 0 || Value < -1) throw ERzTabControlError(sRzCacheCapacity);
  if (Value == capacity_) return;
  capacity_ = Value;
  Trim();
}

// ---------------------------------------------------------------------------------
// Mapping

TPoint TRzCustomTabControl::LogicalToClient(const TPoint& P) const {
  TRect a = TabAreaRect();
  int o = ScrollOffset();
  bool std_ = tabSequence_ == tsStandard;
  switch (tabOrientation_) {
    case toTop: return TPoint((std_ ? a.Left : a.Right) + P.X - o, a.Top + P.Y);
    case toLeft: return TPoint(a.Left + P.Y, (std_ ? a.Bottom : a.Top) + o - P.X);
    case toBottom: return TPoint((std_ ? a.Left : a.Right) + P.X - o, a.Bottom - P.Y);
    default: return TPoint(a.Right - P.Y, (std_ ? a.Top : a.Bottom) + P.X - o);
  }
}

TRect TRzCustomTabControl::LogicalRectToClient(const TRect& R) const {
  TPoint a = LogicalToClient(TPoint(R.Left, R.Top)), b = LogicalToClient(TPoint(R.Right, R.Bottom));
  return Normalized(TRect(a, b));
}

TRect TRzCustomTabControl::RawTabRect(int Index) const {
  TRzTabData* t = tabs_->Items(Index);
  TRect r = t->RawRect;
  // Back rows are shifted by their indent, and in reverse sequence the shift is negative because X
  // runs the other way there.
  if (t->Row > 0) OffsetRect(r, (tabSequence_ == tsStandard ? 1 : -1) * t->Row * rowIndent_, 0);
  // The selected tab in these styles grows over its neighbours and outwards, but not on the page
  // side: (10,2,60,22) becomes (8,0,62,22). TabAtPos therefore has to test it first.
  if (rztabs::IsRoundOrSquare(tabStyle_) && Index == tabIndex_) {
    r.Left -= 2;
    r.Right += 2;
    r.Top -= 2;
  }
  return r;
}

TRect TRzCustomTabControl::TabRect(int Index) const { return LogicalRectToClient(RawTabRect(Index)); }

// ---------------------------------------------------------------------------------
// Cards and the page area

TRect TRzCustomTabControl::CardRect(int Row) {
  TRect ca = ClientArea();
  if (tabs_->Count() == 0 && showCard_) return ca;
  int l = ca.Left, t = ca.Top, r = ca.Right, b = ca.Bottom;
  // Each row further back moves the card by one row depth towards the tabs, with size unchanged
  // because bt + d and ci + ri are constant. For toTop, standard, client 300 by 200, three rows,
  // depth 20, overlap 2, indent 5 and strip thickness 60, row 0 gives (0,60,290,200) and row 1
  // gives (5,42,295,182).
  int d = Row * (fixedDimension_ - rowOverlap_);
  int ci = Row * rowIndent_, ri = (rowCount_ - Row - 1) * rowIndent_;
  int bt = TabAreaThickness() - d;
  bool std_ = tabSequence_ == tsStandard;
  TRect c;
  switch (tabOrientation_) {
    case toTop: c = std_ ? TRect(l + ci, t + bt, r - ri, b - d) : TRect(l + ri, t + bt, r - ci, b - d); break;
    case toLeft: c = std_ ? TRect(l + bt, t + ri, r - d, b - ci) : TRect(l + bt, t + ci, r - d, b - ri); break;
    case toBottom: c = std_ ? TRect(l + ci, t + d, r - ri, b - bt) : TRect(l + ri, t + d, r - ci, b - bt); break;
    default: c = std_ ? TRect(l + d, t + ci, r - bt, b - ri) : TRect(l + d, t + ri, r - bt, b - ci); break;
  }
  // A control too small for its strip would give inverted edges.
  if (c.Left > c.Right || c.Top > c.Bottom) return TRect();
  if (!showCard_) {
    // Only the edge on the tab side may show.
    switch (tabOrientation_) {
      case toTop: c.Left = l - 3, c.Right = r + 3, c.Bottom = b + 3; break;
      case toLeft: c.Top = t - 3, c.Right = r + 3, c.Bottom = b + 3; break;
      case toBottom: c.Left = l - 3, c.Right = r + 3, c.Top = t - 3; break;
      default: c.Left = l - 3, c.Top = t - 3, c.Bottom = b + 3; break;
    }
  }
  return c;
}

TRect TRzCustomTabControl::PageArea() {
  // With no card there is no page, so this one-pixel rectangle lies outside the client area.
  if (!showCard_) return TRect(-2, -2, -1, -1);
  TRect r = CardRect(0);
  // A full frame takes a pixel at the left and top, and the shadow two more at the right and
  // bottom: a card of (0,60,290,200) leaves (1,61,288,198).
  if (showCardFrame_ && showFullFrame_) {
    ++r.Left;
    ++r.Top;
    if (tabOrientation_ == toTop && tabSequence_ == tsStandard && showShadow_) {
      r.Right -= 2;
      r.Bottom -= 2;
    }
  } else if (showCardFrame_) {
    if (tabOrientation_ == toTop) ++r.Top;
    ++r.Right;
    ++r.Bottom;
  } else {
    if (!showFullFrame_) {
      if (tabOrientation_ == toLeft) --r.Left;
      else if (tabOrientation_ == toBottom) ++r.Bottom;
      else if (tabOrientation_ == toRight) ++r.Right;
    }
    ++r.Right;
    ++r.Bottom;
  }
  return r;
}

void TRzCustomTabControl::AdjustClientRect(TRect& Rect) { Rect = PageArea(); }

void TRzCustomTabControl::AlignControls(TControl* AControl, TRect& Rect) {
  PositionButtons();
  // The page is stored before the base class runs, because the base receives Rect by reference and
  // may change it while placing children.
  pageRect_ = PageArea();
  Rect = pageRect_;
  TCustomControl::AlignControls(AControl, Rect);
  if (OnAlignControls) OnAlignControls(this);
}

// ---------------------------------------------------------------------------------
// Shapes, regions and hits

std::vector<TPoint> TRzCustomTabControl::TabShapePoints(int Index) const {
  TRect r = RawTabRect(Index);
  int l = r.Left, t = r.Top, rt = r.Right, b = r.Bottom, h = b - t;
  switch (tabStyle_) {
    case tsSingleSlant:
      if (softCorners_) return {{l, b}, {l, t + 2}, {l + 2, t}, {rt - h - 4, t}, {rt - h + 2, t + 2}, {rt, b}};
      return {{l, b}, {l, t + 2}, {l + 2, t}, {rt - h, t}, {rt, b}};
    case tsDoubleSlant:
      if (softCorners_)
        return {{l, b}, {l + h - 2, t + 2}, {l + h + 4, t}, {rt - h - 4, t}, {rt - h + 2, t + 2}, {rt, b}};
      return {{l, b}, {l + h, t}, {rt - h, t}, {rt, b}};
    case tsCutCorner: {
      int ccs = cutCornerSize_;
      return {{l, b}, {l, t}, {rt - ccs, t}, {rt, t + ccs}, {rt, b}};
    }
    case tsRoundCorners: return {{l, b}, {l, t + 2}, {l + 2, t}, {rt - 2, t}, {rt, t + 2}, {rt, b}};
    case tsBackSlant:
      if (softCorners_) return {{l, b}, {l + h - 2, t + 2}, {l + h + 4, t}, {rt - 2, t}, {rt, t + 2}, {rt, b}};
      return {{l, b}, {l + h, t}, {rt - 2, t}, {rt, t + 2}, {rt, b}};
    default: return {{l, b}, {l, t}, {rt, t}, {rt, b}};
  }
}

std::vector<TPoint> TRzCustomTabControl::TabClientPoints(int Index) const {
  std::vector<TPoint> pts = TabShapePoints(Index);
  for (TPoint& p : pts) p = LogicalToClient(p);
  return pts;
}

// The key is the client rectangle alone. Whatever else shapes the outline, such as tabStyle_,
// softCorners_, cutCornerSize_ or the orientation, requires emptying the cache when it changes, or
// a stale outline is returned.
HRGN TRzCustomTabControl::TabRegion(int Index, const TRect& ClientRect) {
  if (HRGN r = regionCache_->Find(ClientRect)) return r;
  std::vector<TPoint> pts = TabClientPoints(Index);
  if (pts.size() < 3) return nullptr;
  std::vector<POINT> raw(pts.begin(), pts.end());
  HRGN r = CreatePolygonRgn(raw.data(), static_cast<int>(raw.size()), ALTERNATE);
  if (!r) throw ERzTabControlError(sRzCreateRegionError);
  regionCache_->Add(ClientRect, r);
  return r;
}

int TRzCustomTabControl::TabAtPos(int X, int Y) {
  int n = tabs_->Count();
  if (n == 0 || firstShownTab_ < 0) return -1;
  auto hits = [&](int i) {
    if (!TabInView(i)) return false;
    TRect r = TabRect(i);
    // The rectangle test comes first so that a region is built or looked up just for tabs whose
    // bounds hold the point. The region then rules out corners cut off by a slant.
    if (!Contains(r, X, Y)) return false;
    HRGN rgn = TabRegion(i, r);
    return rgn && PtInRegion(rgn, X, Y);
  };
  if (tabIndex_ >= 0 && tabIndex_ < n && hits(tabIndex_)) return tabIndex_;
  // Starts at the first shown tab and wraps once around: with five tabs and a start of 3 the order
  // is 3, 4, 0, 1, 2. The clamp keeps the start valid if it exceeds the tab count.
  int i = std::min(firstShownTab_, n - 1);
  int first = i;
  do {
    if (i != tabIndex_ && hits(i)) return i;
    i = i + 1 >= n ? 0 : i + 1;
  } while (i != first);
  return -1;
}
