// The hit-test registry, the changes a view asks of its grid control, and the unit's
// start-up.
#include "cx/gridviews/cxGridCustomView.h"

#include "cx/gridviews/cxGrid.h"
#include "platform/core/units.h"

// ---------------------------------------------------------------------------------
// Hit tests

namespace {

// Built on first use by GridHitTests() and freed when the unit shuts down.
TGridHitTests* g_gridHitTests = nullptr;
TcxRegisteredClasses* g_gridViewClasses = nullptr;

}  // namespace

TGridHitTests::~TGridHitTests() {
  for (int i = 0; i < items_.Count(); ++i) Items(i)->Free();
  items_.Clear();
}

// Compares the exact class, so a descendant of a registered hit test is not found under its
// ancestor and gets an instance of its own.
TcxCustomGridHitTest* TGridHitTests::FindHitTest(TClass AClass) {
  for (int i = 0; i < items_.Count(); ++i)
    if (Items(i)->ClassType() == AClass) return Items(i);
  return nullptr;
}

// Keeps one instance per class, made on the first request. The registry owns it and its destructor
// frees it, so callers must not.
TcxCustomGridHitTest* TGridHitTests::GetHitTest(TClass AClass) {
  if (TcxCustomGridHitTest* hitTest = FindHitTest(AClass)) return hitTest;
  auto* hitTest = As<TcxCustomGridHitTest>(AClass->NewInstance(nullptr));
  items_.Add(hitTest);
  return hitTest;
}

TGridHitTests* GridHitTests() {
  if (!g_gridHitTests) g_gridHitTests = new TGridHitTests;
  return g_gridHitTests;
}

// The result is shared by everyone who asks for the same class: a second call overwrites the Pos
// of the first. Read or copy what is needed before asking again.
TcxCustomGridHitTest* GetGridHitTest(TClass AHitTestClass, TPoint APos) {
  TcxCustomGridHitTest* hitTest = GridHitTests()->GetHitTest(AHitTestClass);
  hitTest->Pos = APos;
  // What the last user filled in may be gone by now.
  hitTest->ViewInfo = nullptr;
  if (auto* viewHitTest = dynamic_cast<TcxCustomGridViewHitTest*>(hitTest)) viewHitTest->GridView = nullptr;
  return hitTest;
}

TcxRegisteredClasses* GridViewClasses() { return g_gridViewClasses; }

// ---------------------------------------------------------------------------------
// Changes

bool TcxCustomGridViewChange::IsEqual(TcxCustomGridChange* AChange) {
  return TcxCustomGridChange::IsEqual(AChange) &&
         static_cast<TcxCustomGridViewChange*>(AChange)->GridView() == gridView_;
}

// Lays the view out again inside the bounds its site already has, so its size stays as it is. With
// no view the whole control is recalculated. The grid is notified in both cases, even if the view
// could not process changes.
void TcxGridLayoutChange::Execute() {
  TcxCustomGrid* grid = Control();
  TcxCustomGridView* view = GridView();
  if (!view) {
    if (grid) grid->RecalculateLayout();
  } else if (view->CanProcessChanges()) {
    const TRect bounds = view->GetSite()->BoundsRect();
    if (!IsRectEmpty(bounds)) {
      view->ViewInfo()->MainCalculate(bounds);
      view->Painter()->Invalidate();
    }
  }
  if (grid) grid->ViewLayoutChanged(view);
}

// The test has a direction: it asks whether AChange reaches at least as far as this change. The
// layout of a detail is compatible with that of its master, but the master's layout is not
// compatible with the detail's.
bool TcxGridLayoutChange::IsCompatibleWith(TcxCustomGridChange* AChange) {
  auto* other = dynamic_cast<TcxCustomGridViewChange*>(AChange);
  if (!other) return false;
  TcxCustomGridView* otherView = other->GridView();
  const bool layout = Is<TcxGridLayoutChange>(other), size = Is<TcxGridSizeChange>(other);
  if (!GridView()) return (layout || size) && !otherView;
  if (layout) return !otherView || GridView()->IsDetailOf(otherView);
  if (size) return !otherView || otherView == GridView() || GridView()->IsDetailOf(otherView);
  return false;
}

// A new size can affect whatever holds the view, so the change travels upwards: a detail hands it
// to its master, and a view without a master to the grid. A null view stands for the active view,
// or for the grid itself if there is none.
void TcxGridSizeChange::Execute() {
  TcxCustomGrid* grid = Control();
  TcxCustomGridView* view = GridView();
  if (!view) {
    if (!grid) return;
    TcxCustomGridView* active = grid->ActiveView();
    if (active) active->SizeChanged(false, keepMaster_);
    else grid->SizeChanged();
    return;
  }
  if (!view->CanProcessChanges()) return;
  // Cached values go before any branch below starts a layout, which could otherwise pick up old
  // ones. A pattern view gets this far too, but is not resized.
  view->ViewInfoCache()->UnassignValues(keepMaster_);
  // Both flags are needed: a view-only change that does not keep the master still goes up the
  // chain.
  if (updateViewOnly_ && keepMaster_) {
    view->LayoutChanged(true);
    return;
  }
  if (TcxCustomGridView* master = view->GetMasterGridView()) {
    if (view->IsPattern()) return;
    // The detail lays itself out only if the master reports that it did not handle the change.
    if (!master->SizeChanged(false, keepMaster_)) view->LayoutChanged(true);
  } else {
    if (view->IsPattern()) return;
    if (grid) grid->SizeChanged();
  }
}

bool TcxGridSizeChange::IsCompatibleWith(TcxCustomGridChange* AChange) {
  // Only a view-only change gives way here. With equal views and keepMaster_, a view-only change
  // is compatible with a full one, but the full one is not compatible with the view-only one.
  if (auto* other = dynamic_cast<TcxGridSizeChange*>(AChange))
    return other->GridView() == GridView() && other->keepMaster_ == keepMaster_ && updateViewOnly_;
  if (auto* data = dynamic_cast<TcxGridDataChange*>(AChange)) return data->GridView() == GridView();
  return false;
}

bool TcxGridSizeChange::IsEqual(TcxCustomGridChange* AChange) {
  if (!TcxCustomGridViewChange::IsEqual(AChange)) return false;
  auto* other = static_cast<TcxGridSizeChange*>(AChange);
  return other->keepMaster_ == keepMaster_ && other->updateViewOnly_ == updateViewOnly_;
}

TcxGridViewChange* TcxGridViewChange::CreateWhole(TcxCustomGridView* AGridView) {
  return new TcxGridViewChange(AGridView, TRect());
}

// Fills a region of its own from ARegion; the destructor frees that copy.
TcxGridViewChange* TcxGridViewChange::CreateWithRegion(TcxCustomGridView* AGridView, TcxRegion* ARegion) {
  auto* change = new TcxGridViewChange(AGridView, TRect());
  change->updateRegion_ = new TcxRegion();
  change->updateRegion_->CombineWith(ARegion, roSet, false);
  return change;
}

TcxGridViewChange::~TcxGridViewChange() { FreeAndNil(updateRegion_); }

void TcxGridViewChange::Execute() {
  TcxCustomGridView* view = GridView();
  if (!view) return;
  TcxCustomGridPainter* painter = view->Painter();
  // Bounds win over the region. Empty bounds without a region mean the whole view, which is what
  // CreateWhole sets up, and not an empty repaint.
  if (!IsRectEmpty(updateBounds_)) painter->InvalidateRect(updateBounds_);
  else if (updateRegion_) painter->InvalidateRegion(updateRegion_);
  else painter->Invalidate();
}

bool TcxGridViewChange::IsCompatibleWith(TcxCustomGridChange* AChange) {
  auto* other = dynamic_cast<TcxCustomGridViewChange*>(AChange);
  return other && (Is<TcxGridLayoutChange>(other) || Is<TcxGridSizeChange>(other)) && other->GridView() == GridView();
}

bool TcxGridViewChange::IsEqual(TcxCustomGridChange* AChange) {
  if (!TcxCustomGridViewChange::IsEqual(AChange)) return false;
  auto* other = static_cast<TcxGridViewChange*>(AChange);
  // Bounds are compared only when neither change has a region; a change with a region never equals
  // one without.
  if (!updateRegion_ && !other->updateRegion_) return updateBounds_ == other->updateBounds_;
  return updateRegion_ && other->updateRegion_ && updateRegion_->SameAs(other->updateRegion_);
}

// ---------------------------------------------------------------------------------
// Start-up

namespace {

// GridViewClasses() returns null until this has run, and again after the shutdown below.
void InitCxGridCustomView() {
  GridHitTests();
  g_gridViewClasses = new TcxRegisteredClasses(true);
}

void DoneCxGridCustomView() {
  FreeAndNil(g_gridViewClasses);
  FreeAndNil(g_gridHitTests);
}

}  // namespace

BRI_REGISTER_UNIT({11, 2}, {"cxGridCustomView", &InitCxGridCustomView, &DoneCxGridCustomView});
