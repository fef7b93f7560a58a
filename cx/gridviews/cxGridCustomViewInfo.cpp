// The handlers that turn a view into pixels: the view info with its site, the painter
// and the view info cache; the handler base and the view data.
#include "cx/gridviews/cxGridCustomView.h"

#include "cx/gridviews/cxGrid.h"
#include "platform/core/owned.h"
#include "platform/win/winuser.h"

#include <algorithm>

// ---------------------------------------------------------------------------------
// TcxGridViewHandler

TcxGridViewHandler::TcxGridViewHandler(TcxCustomGridView* AGridView)
    : TcxInterfacedPersistent(AGridView), gridView_(AGridView) {}

// The handler stores just the view and asks it for the other handlers on every call, so it holds
// no pointer that goes stale when the view replaces one.
TcxCustomGrid* TcxGridViewHandler::GetControl() const { return gridView_->GetControl(); }
TcxCustomGridController* TcxGridViewHandler::GetController() const { return gridView_->Controller(); }
TcxCustomDataController* TcxGridViewHandler::GetDataController() const { return gridView_->DataController(); }
TcxCustomGridPainter* TcxGridViewHandler::GetPainter() const { return gridView_->Painter(); }
TcxGridSite* TcxGridViewHandler::GetSite() const { return gridView_->GetSite(); }
TcxCustomGridViewData* TcxGridViewHandler::GetViewData() const { return gridView_->ViewData(); }
TcxCustomGridViewInfo* TcxGridViewHandler::GetViewInfo() const { return gridView_->ViewInfo(); }

TcxCustomLookAndFeelPainterClass TcxGridViewHandler::GetLookAndFeelPainter() const {
  // A view outside any grid has no painter to borrow, so the standard one is used.
  if (TcxCustomGrid* grid = GetControl()) return grid->GetPainter();
  return TcxStandardLookAndFeelPainter::Class();
}

void TcxGridViewHandler::BeginUpdate() { gridView_->BeginUpdate(); }
void TcxGridViewHandler::EndUpdate() { gridView_->EndUpdate(); }

// ---------------------------------------------------------------------------------
// TcxCustomGridViewInfo

void TcxCustomGridViewInfo::AfterConstruction() {
  // The site is created before the view infos and freed after them, so they can rely on it
  // throughout their life.
  CreateSite();
  CreateViewInfos();
}

void TcxCustomGridViewInfo::BeforeDestruction() {
  // Passes false because nothing is rebuilt afterwards; Recalculate passes true and creates the
  // view infos again at once.
  DestroyViewInfos(false);
  TcxGridViewHandler::BeforeDestruction();
}

TcxCustomGridViewInfo::~TcxCustomGridViewInfo() {
  BeforeDestructionOnce();
  DestroySite();
}

TcxGridSiteClass TcxCustomGridViewInfo::GetSiteClass() { return cxClassRef<TcxGridSiteClass, TcxGridSite>; }

void TcxCustomGridViewInfo::CreateSite() { site_ = GetSiteClass()(this); }

void TcxCustomGridViewInfo::DestroySite() { FreeAndNil(site_); }

void TcxCustomGridViewInfo::Recalculate() {
  // Cleared first, so that view infos being rebuilt cannot pick up the old client bounds.
  clientBoundsAssigned_ = false;
  DestroyViewInfos(true);
  CreateViewInfos();
}

void TcxCustomGridViewInfo::AfterCalculating() {
  if (!IsSiteUpdateSuppressed()) site_->UpdateScrollBars();
}

// AHeight comes in with the caller's value and only gains the scroll bar. AMaxSize is not applied,
// and AFullyVisible is left as it was.
void TcxCustomGridViewInfo::CalculateHeight(const TPoint& /*AMaxSize*/, int& AHeight, bool& /*AFullyVisible*/) {
  AddHScrollBarHeight(AHeight);
}

void TcxCustomGridViewInfo::CalculateWidth(int AMaxWidth, int& AWidth) {
  if (site_->IsVScrollBarVisible()) AWidth += site_->VScrollBar()->Width();
  // The limit applies after the scroll bar is added: 300 plus a bar of 17 under a maximum of 310
  // gives 310.
  AWidth = std::min(AWidth, AMaxWidth);
}

void TcxCustomGridViewInfo::AddHScrollBarHeight(int& AHeight) {
  if (site_->IsHScrollBarVisible()) AHeight += site_->HScrollBar()->Height();
}

TBitmap* TcxCustomGridViewInfo::GetBackgroundBitmap() {
  return GetGridView()->BackgroundBitmaps()->GetBitmap(TcxCustomGridBackgroundBitmaps::bbBackground);
}

TColor TcxCustomGridViewInfo::GetBackgroundColor() {
  TcxViewParameters params;
  GetGridView()->Styles()->GetViewParams(TcxCustomGridViewStyles::vsBackground, nullptr, nullptr, params);
  return params.Color;
}

// Fills in the GridView that GetGridHitTest has just cleared. Hit tests that are not tied to a
// view pass through unchanged.
TcxCustomGridHitTest* TcxCustomGridViewInfo::InitHitTest(TcxCustomGridHitTest* AHitTest) {
  if (auto* viewHitTest = dynamic_cast<TcxCustomGridViewHitTest*>(AHitTest)) viewHitTest->GridView = GetGridView();
  return AHitTest;
}

TcxCustomGridHitTest* TcxCustomGridViewInfo::GetHitTest(TPoint P) {
  return InitHitTest(GetGridHitTest(TcxGridViewNoneHitTest::StaticClass(), P));
}

void TcxCustomGridViewInfo::MainCalculate(const TRect& ABounds) {
  // Moving the site or calculating may lead back here; the nested call returns at once and the
  // outer one finishes the work.
  if (calculating_) return;
  BeforeCalculating();
  calculating_ = true;
  // Runs on every way out, exceptions included. The flag is cleared first, so a calculation
  // started by the scroll bar update is not turned away.
  auto finish = Finally([this] {
    calculating_ = false;
    AfterCalculating();
    DoUpdateSiteVisibility(true);
  });
  site_->SetBoundsRect(ABounds);
  // Read back from the site once it has been placed, because its client area can be smaller than
  // ABounds.
  bounds_ = site_->GetClientBounds();
  Calculate();
}

void TcxCustomGridViewInfo::MainCalculateInSite() { MainCalculate(site_->BoundsRect()); }

void TcxCustomGridViewInfo::DoUpdateSiteVisibility(bool AShow) {
  // A suppressed site keeps its present parent and position, whatever AShow says.
  if (IsSiteUpdateSuppressed()) return;
  updatingSiteVisibility_ = true;
  auto done = Finally([this] { updatingSiteVisibility_ = false; });
  UpdateSiteVisibility(AShow && GetGridView()->GetVisible());
}

void TcxCustomGridViewInfo::UpdateSiteVisibility(bool AShow) {
  // Must come before the site is attached, detached or parked, as the position is relative to
  // where the site is now.
  UpdateMousePos();
  if (AShow) {
    site_->SetParent(GetSiteParent());
    return;
  }
  TcxCustomGrid* grid = GetControl();
  bool holdsFocus = false;
  // Without a grid, or while the view is being destroyed, the focus is not considered and the site
  // is simply detached.
  if (grid && !GetGridView()->IsDestroying()) {
    holdsFocus = site_->Focused();
    // The focus may be in a detail view, whose site is nested in that of its master. Walking up
    // from the focused site's parent finds out whether it lies inside this one, since detaching
    // this site would take it along.
    if (!holdsFocus)
      if (TcxCustomGridView* focused = grid->FocusedView())
        if (TcxGridSite* focusedSite = focused->GetSite())
          for (TWinControl* c = focusedSite->Parent(); c && !holdsFocus; c = c->Parent()) holdsFocus = c == site_;
  }
  // Hiding a window with the focus would lose it: the site moves out of sight instead.
  if (holdsFocus) site_->SetBounds(TcxGridSite::ParkedLeft, site_->Top(), site_->Width(), site_->Height());
  else site_->SetParent(nullptr);
}

TcxCanvas* TcxCustomGridViewInfo::GetCanvas() { return site_->GetActiveCanvas(); }

int TcxCustomGridViewInfo::GetFontHeight(TFont* AFont) { return GetCanvas()->GetFontHeight(AFont); }

TRect TcxCustomGridViewInfo::GetClientBoundsCached() {
  // While the cached bounds are not marked as assigned they are worked out on each call; the
  // result is not stored here.
  if (clientBoundsAssigned_) return clientBounds_;
  TRect r;
  GetClientBounds(r);
  return r;
}

// Suppression is inherited: if a master two levels up suppresses updates, its details at both
// levels do too. The climb ends at a view without a master or a master without a view info.
bool TcxCustomGridViewInfo::IsSiteUpdateSuppressed() {
  if (SuppressesSiteUpdate()) return true;
  TcxCustomGridView* master = GetGridView()->GetMasterGridView();
  return master && master->ViewInfo() && master->ViewInfo()->IsSiteUpdateSuppressed();
}

TWinControl* TcxCustomGridViewInfo::GetSiteParent() {
  // Nesting a detail's site in its master's makes it move and hide with the master. A detail that
  // has no master falls back to the grid control.
  if (GetGridView()->IsDetail())
    if (TcxCustomGridView* master = GetGridView()->GetMasterGridView()) return master->GetSite();
  return GetControl();
}

void TcxCustomGridViewInfo::UpdateMousePos() {
  // A parked site is out of sight, so a position relative to it would be meaningless; the last one
  // is kept.
  if (site_->IsParked()) return;
  if (site_->HandleAllocated() && !site_->IsDesigning()) {
    POINT p;
    GetCursorPos(&p);
    mousePos_ = site_->ScreenToClient(TPoint(p.X, p.Y));
  } else {
    // A point this far out lies beyond any real bounds, so no cell counts as being under the
    // mouse.
    mousePos_ = TPoint(std::numeric_limits<int>::max(), std::numeric_limits<int>::max());
  }
}

void TcxCustomGridViewInfo::RemoveCellViewInfo(TcxCustomGridCellViewInfo* ACell, bool AAll) {
  if (!AAll) {
    cells_.Remove(ACell);
    return;
  }
  // A cell can be listed more than once. For a cell listed three times, the fourth call finds
  // nothing, returns a negative index and ends the loop.
  while (cells_.Remove(ACell) >= 0) {}
}

// ---------------------------------------------------------------------------------
// TcxCustomGridPainter

TcxCustomGridPainter::~TcxCustomGridPainter() {
  FreeAndNil(backgroundRegion_);
  FreeAndNil(oldClipRegion_);
}

// The background is filled last, in Paint. Whatever PaintContent draws must by then be excluded
// from backgroundRegion_ or the clip region, or the background would cover it.
void TcxCustomGridPainter::MainPaint() {
  BeforePaint();
  PaintContent();
  Paint();
}

TcxCanvas* TcxCustomGridPainter::GetCanvas() { return GetViewInfo()->GetCanvas(); }

void TcxCustomGridPainter::Invalidate() { GetSite()->Invalidate(); }

void TcxCustomGridPainter::InvalidateRect(const TRect& R) { GetSite()->InvalidateArea(R, false); }

void TcxCustomGridPainter::InvalidateRegion(TcxRegion* ARegion) { GetSite()->InvalidateRegion(ARegion, false); }

void TcxCustomGridPainter::BeforePaint() {
  GetController()->BeforePaint();
  // Frees what is left if an earlier paint did not get as far as Paint.
  FreeAndNil(oldClipRegion_);
  oldClipRegion_ = GetCanvas()->GetClipRegion();
  FreeAndNil(backgroundRegion_);
  backgroundRegion_ = new TcxRegion(GetViewInfo()->Bounds());
}

void TcxCustomGridPainter::Paint() {
  DrawBackground();
  if (oldClipRegion_) {
    // SetClipRegion takes the region over, as its last argument says. The field is emptied first
    // so that neither the destructor nor the next BeforePaint frees it again.
    TcxRegion* region = oldClipRegion_;
    oldClipRegion_ = nullptr;
    GetCanvas()->SetClipRegion(region, roSet, true);
  }
  GetController()->AfterPaint();
}

void TcxCustomGridPainter::DrawBackground() {
  if (!backgroundRegion_) return;
  TcxCanvas* canvas = GetCanvas();
  if (TBitmap* bitmap = GetViewInfo()->GetBackgroundBitmap()) {
    TcxRegion* saved = canvas->GetClipRegion();
    // The bitmap is drawn over a whole rectangle, so clipping has to keep it inside the background
    // region; the plain colour below fills the region directly. Passing false keeps the region
    // ours, to be freed at the end.
    canvas->SetClipRegion(backgroundRegion_, roIntersect, false);
    canvas->FillAreaOrTile(GetViewInfo()->Bounds(), bitmap);
    canvas->SetClipRegion(saved, roSet, true);
  } else {
    canvas->Brush()->SetColor(GetViewInfo()->GetBackgroundColor());
    FillRgn(canvas->Handle(), backgroundRegion_->Handle(), canvas->Brush()->Handle());
  }
  // With the region gone, another call draws nothing until BeforePaint sets up a new one.
  FreeAndNil(backgroundRegion_);
}

void TcxCustomGridPainter::PaintFocusRect(const TRect& R, bool AHideFocusRect) {
  TcxCanvas* canvas = GetCanvas();
  if (GetGridView()->IsControlFocused()) {
    canvas->PaintFocusFrame(R);
  } else if (!AHideFocusRect) {
    // Four strips one pixel wide. The side strips leave out the top and bottom rows, because
    // inverting a corner twice would restore it: for a rectangle from 0,0 to 10,5 the sides cover
    // rows 1 to 3 only.
    canvas->InvertArea(TRect(R.Left, R.Top, R.Right, R.Top + 1));
    canvas->InvertArea(TRect(R.Left, R.Bottom - 1, R.Right, R.Bottom));
    canvas->InvertArea(TRect(R.Left, R.Top + 1, R.Left + 1, R.Bottom - 1));
    canvas->InvertArea(TRect(R.Right - 1, R.Top + 1, R.Right, R.Bottom - 1));
  }
}

// ---------------------------------------------------------------------------------
// TcxCustomGridViewInfoCache

TcxCustomGridViewInfoCache::~TcxCustomGridViewInfoCache() { Clear(); }

TcxCustomGridViewInfoCacheItemClass TcxCustomGridViewInfoCache::GetItemClass() {
  return cxClassRef<TcxCustomGridViewInfoCacheItemClass, TcxCustomGridViewInfoCacheItem>;
}

// Null means either an index out of range or a slot whose item has not been created yet.
TcxCustomGridViewInfoCacheItem* TcxCustomGridViewInfoCache::GetItem(int Index) const {
  if (Index < 0 || Index >= items_.Count()) return nullptr;
  return static_cast<TcxCustomGridViewInfoCacheItem*>(items_.Items(Index));
}

// Fills the gap with empty slots and creates just the item asked for: index 5 in a cache of 2 adds
// slots 2 to 5, and only slot 5 gets an item.
TcxCustomGridViewInfoCacheItem* TcxCustomGridViewInfoCache::GetItemOrCreate(int Index) {
  if (Index < 0) return nullptr;
  while (items_.Count() <= Index) items_.Add(nullptr);
  if (!items_.Items(Index)) items_.SetItems(Index, GetItemClass()(this, Index));
  return GetItem(Index);
}

// Drops the existing items even if the count stays the same; new ones are created on demand.
void TcxCustomGridViewInfoCache::SetCount(int Value) {
  Clear();
  for (int i = 0; i < Value; ++i) items_.Add(nullptr);
}

void TcxCustomGridViewInfoCache::Clear() {
  for (int i = 0; i < items_.Count(); ++i) FreeObject(GetItem(i));
  items_.Clear();
}

// Clears this view's items and, unless the master is to be kept, the one record in each master up
// the chain that holds the detail. If this view sits in record 3 of its master, and that master in
// record 7 of its own, items 3 and 7 are cleared and their neighbours keep their values.
void TcxCustomGridViewInfoCache::UnassignValues(bool AKeepMaster) {
  if (unassigning_) return;
  unassigning_ = true;
  auto done = Finally([this] { unassigning_ = false; });
  for (int i = 0; i < items_.Count(); ++i)
    if (TcxCustomGridViewInfoCacheItem* item = GetItem(i)) item->UnassignValues(AKeepMaster);
  if (AKeepMaster) return;
  int depth = 0;
  // The depth limit ends the climb even if the chain of masters should loop.
  for (TcxCustomGridView* view = GetGridView(); view->IsDetail() && depth < 256; ++depth) {
    TcxCustomGridView* master = view->GetMasterGridView();
    if (!master) break;
    const int row = view->GetMasterGridRecordIndex();
    // With -1 there is no record to clear at this level, but the climb goes on to the next master.
    if (row != -1)
      if (TcxCustomGridViewInfoCacheItem* item = master->ViewInfoCache()->GetItemOrCreate(row))
        item->UnassignValues(false);
    view = master;
  }
}
