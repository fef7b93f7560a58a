// The grid control's services to its views: the change queue, focus, the active level,
// notifications and the delayed open on drag-over; the view repository.
#include "cx/gridviews/cxGrid.h"

#include "platform/core/owned.h"
#include "platform/core/units.h"
#include "platform/win/winuser.h"

#include <algorithm>
#include <vector>

// ---------------------------------------------------------------------------------
// TcxGridController

TcxGridController::~TcxGridController() {
  // The timer goes first, so that no tick can reach the handler while the rest is taken apart.
  FreeAndNil(dragOpenTimer_);
  FreeAndNil(dragOpenInfo_);
}

void TcxGridController::FocusChanged() {
  // The focused view draws its focus differently with and without the grid's focus.
  if (TcxCustomGridView* view = control_->FocusedView()) view->ViewChanged();
}

// Takes ownership of AInfo in every case. An info equal to the current one is freed and the
// running wait goes on, so repeated drag-over calls on one target do not keep postponing the
// opening. A different target replaces the old one and starts the wait again; null ends it.
void TcxGridController::SetDragOpenInfo(TcxCustomGridDragOpenInfo* AInfo) {
  if (!AInfo) {
    FinishDragOpen();
    return;
  }
  if (dragOpenInfo_ && dragOpenInfo_->Equals(AInfo)) {
    AInfo->Free();
    return;
  }
  FreeAndNil(dragOpenInfo_);
  dragOpenInfo_ = AInfo;
  if (!dragOpenTimer_) {
    dragOpenTimer_ = new TTimer(nullptr);
    dragOpenTimer_->SetEnabled(false);
    dragOpenTimer_->SetOnTimer(TNotifyEvent(this, &TcxGridController::DragOpenTimerHandler));
  }
  // The interval is kept at 1 or more, because a TTimer with an interval of 0 does not fire.
  dragOpenTimer_->SetInterval(static_cast<unsigned>(std::max(1, control_->DragOpeningWaitTime())));
  // Switching off and on again restarts the count, so time already spent over the former target is
  // not credited to the new one.
  dragOpenTimer_->SetEnabled(false);
  dragOpenTimer_->SetEnabled(true);
}

void TcxGridController::FinishDragOpen() {
  // The timer object stays: this may run from its own tick.
  if (dragOpenTimer_) dragOpenTimer_->SetEnabled(false);
  FreeAndNil(dragOpenInfo_);
}

// The timer works as a one-shot: it is stopped before Run, so a Run that processes messages is not
// entered again by another tick. The info is released afterwards even if Run raises.
void TcxGridController::DragOpenTimerHandler(TObject* /*Sender*/) {
  dragOpenTimer_->SetEnabled(false);
  auto finish = Finally([this] { FinishDragOpen(); });
  if (dragOpenInfo_) dragOpenInfo_->Run();
}

// ---------------------------------------------------------------------------------
// TcxCustomGrid

TcxCustomGrid::TcxCustomGrid(TComponent* AOwner) : TcxControl(AOwner), controller_(new TcxGridController(this)) {
  // The root level has no owner, so BeforeDestruction has to free it explicitly.
  rootLevel_ = new TcxGridLevel(nullptr);
  rootLevel_->SetControl(this);
  SetTabStop(false);
}

void TcxCustomGrid::BeforeDestruction() {
  // The destroying state is set before anything is freed; from then on GridExecuteChange discards
  // changes and RecalculateLayout returns at once.
  if (!IsDestroying()) Destroying();
  controller_->FinishDragOpen();
  // The views' sites are this window's children and components: the views go first,
  // top views before details, whose clones their masters' data free.
  for (int guard = views_.Count() * 4 + 8; views_.Count() > 0 && guard > 0; --guard) {
    // The last view is the fallback when only details remain. The list is searched again on each
    // pass, as freeing one view may take others with it. The number of passes is capped, at 20 for
    // three views, so a view that stays in the list cannot keep the loop running for ever.
    TcxCustomGridView* next = static_cast<TcxCustomGridView*>(views_.Last());
    for (int i = views_.Count() - 1; i >= 0; --i)
      if (!Views(i)->IsDetail()) {
        next = Views(i);
        break;
      }
    next->Free();
  }
  FreeAndNil(rootLevel_);
  // Freeing the views and levels may have queued further changes, so the queue is emptied after
  // them.
  GridCancelChanges();
  TcxControl::BeforeDestruction();
}

TcxCustomGrid::~TcxCustomGrid() {
  BeforeDestructionOnce();
  GridCancelChanges();
  // The controller goes last because BeforeDestruction still calls it.
  FreeAndNil(controller_);
}

TcxCustomGridView* TcxCustomGrid::ActiveView() const { return activeLevel_ ? activeLevel_->GridView() : nullptr; }

void TcxCustomGrid::RegisterView(TcxCustomGridView* AView) {
  if (views_.IndexOf(AView) < 0) views_.Add(AView);
}

void TcxCustomGrid::SetGridTabStop(bool Value) {
  if (gridTabStop_ == Value) return;
  gridTabStop_ = Value;
  // The setting is pushed to the sites that exist now; views without a site are passed over.
  for (int i = 0; i < ViewCount(); ++i)
    if (TcxGridSite* site = Views(i)->GetSite()) site->UpdateTabStopFromLevel();
}

void TcxCustomGrid::AddListener(IcxGridNotificationHandler* AListener) {
  if (AListener && listeners_.IndexOf(AListener) < 0) listeners_.Add(AListener);
}

void TcxCustomGrid::RemoveListener(IcxGridNotificationHandler* AListener) {
  const int i = listeners_.IndexOf(AListener);
  if (i < 0) return;
  // A notification walk may be under way over this list, for instance when a listener removes
  // itself while being told. The guard hears of the departure while the item is still in its
  // place, before the deletion shifts the others.
  WalkGuard().Left(listeners_, listeners_.Items(i));
  listeners_.Delete(i);
}

// The handle is checked before it is used, because asking a control for Handle would create the
// window. Focus in a child window, such as a view's site, counts as the grid's.
bool TcxCustomGrid::IsFocused() {
  if (alwaysFocused_) return true;
  if (!HandleAllocated()) return false;
  HWND focus = GetFocus();
  return focus && (focus == Handle() || IsChild(Handle(), focus));
}

// Views are reported before levels. Only components owned by Root are passed on, and a view must
// also name this grid as its storing control.
void TcxCustomGrid::GetChildren(const std::function<void(TComponent*)>& Proc, TComponent* Root) {
  TcxControl::GetChildren(Proc, Root);
  for (int i = 0; i < ViewCount(); ++i)
    if (Views(i)->Owner() == Root && Views(i)->StoringControl() == this) Proc(Views(i));
  for (int i = 0; i < rootLevel_->Count(); ++i)
    if (rootLevel_->Items(i)->Owner() == Root) Proc(rootLevel_->Items(i));
}

// ---------------------------------------------------------------------------------
// Own layout and painting

void TcxCustomGrid::SizeChanged() { RecalculateLayout(); }

void TcxCustomGrid::LayoutChanged() { RecalculateLayout(); }

// Hides the sites of inactive top-level views first, then calculates the active one. It does
// nothing while the grid loads or is destroyed, or once the root level is gone.
void TcxCustomGrid::RecalculateLayout() {
  if (IsDestroying() || IsLoading() || !rootLevel_) return;
  TcxCustomGridView* active = ActiveView();
  // Hiding a site may move the focus, whose handlers may free levels, views or the grid.
  TGoneWatch alive(WalkGuard());
  WalkNotified(rootLevel_->WalkGuard(), rootLevel_->ItemList(), [&](void* level) {
    TcxCustomGridView* view = static_cast<TcxGridLevel*>(level)->GridView();
    if (view && view != active && view->ViewInfo()) view->ViewInfo()->DoUpdateSiteVisibility(false);
  });
  // If the grid itself was freed during the walk, no member may be touched any more, so this test
  // must stay ahead of everything below.
  if (alive.Gone()) return;
  // The view that was active may have gone meanwhile.
  active = ActiveView();
  if (active && active->CanProcessChanges()) {
    active->ViewInfo()->MainCalculate(GetClientBounds());
    active->Painter()->Invalidate();
  }
  Invalidate();
}

void TcxCustomGrid::Paint() {
  TcxControl::Paint();
  Canvas()->Brush()->SetColor(clBtnFace);
  Canvas()->Canvas()->FillRect(GetClientBounds());
}

void TcxCustomGrid::BoundsChanged() {
  TcxControl::BoundsChanged();
  SizeChanged();
}

void TcxCustomGrid::FocusChanged() {
  TcxControl::FocusChanged();
  GridSetFocused(IsFocused());
}

// ---------------------------------------------------------------------------------
// The change queue

void TcxCustomGrid::GridEndUpdate() {
  if (changeLockCount_.End()) GridChangesProcess();
}

void TcxCustomGrid::GridCancelUpdate() {
  // Unlike GridEndUpdate, this frees the queued changes without running them.
  if (changeLockCount_.End()) GridCancelChanges();
}

// Takes ownership: the change is either queued or run and freed before the call returns, so the
// caller must not use the pointer afterwards. A change that is not lockable runs at once even
// while the grid is locked.
void TcxCustomGrid::GridAddChange(TcxCustomGridChange* AChange) {
  if (AChange->IsLockable() && GridIsLocked()) changes_.Add(AChange);
  else GridExecuteChange(AChange);
}

void TcxCustomGrid::GridExecuteChange(TcxCustomGridChange* AChange) {
  // The change is freed on each way out: when the grid is being destroyed, after a normal run and
  // when Execute raises.
  auto free = Finally([AChange] { AChange->Free(); });
  if (IsDestroying()) return;
  AChange->SetControl(this);
  AChange->Execute();
}

// Only the waiting queue is emptied. Changes already taken over by a running GridChangesProcess
// sit in its own list and are not affected.
void TcxCustomGrid::GridCancelChanges() {
  for (int i = 0; i < changes_.Count(); ++i) static_cast<TcxCustomGridChange*>(changes_.Items(i))->Free();
  changes_.Clear();
}

// Clears a view's changes from the queue and from the working lists being processed, so none runs
// later against a view that has gone. The change now executing is already out of its list and is
// not freed under its own feet. The loop runs backwards so that deletions do not shift entries
// still to be visited.
void TcxCustomGrid::GridRemoveViewChanges(TcxCustomGridView* AView) {
  auto removeFrom = [AView](TList& AList) {
    for (int i = AList.Count() - 1; i >= 0; --i)
      if (auto* change = dynamic_cast<TcxCustomGridViewChange*>(static_cast<TcxCustomGridChange*>(AList.Items(i))))
        if (change->GridView() == AView) {
          AList.Delete(i);
          change->Free();
        }
  };
  removeFrom(changes_);
  for (TList* list : processing_) removeFrom(*list);
}

// Empties the queue into a working list, thins that list out, then runs what is left in order.
// Changes that arrive meanwhile go to the emptied queue or run directly, and do not join this
// list.
void TcxCustomGrid::GridChangesProcess() {
  auto change = [](TList& AList, int Index) { return static_cast<TcxCustomGridChange*>(AList.Items(Index)); };
  std::vector<TcxCustomGridChange*> queued;
  for (int i = 0; i < changes_.Count(); ++i) queued.push_back(change(changes_, i));
  changes_.Clear();
  // The working list is known to the grid, so that a view that goes while the changes
  // run takes its own changes along.
  TList work;
  processing_.push_back(&work);
  auto done = Finally([&] {
    // A change that raised leaves the rest unexecuted; they are freed, not leaked.
    for (int i = 0; i < work.Count(); ++i) change(work, i)->Free();
    work.Clear();
    // Runs may nest when a change ends another update; the inner one finishes first, so the last
    // entry is this run's own list.
    processing_.pop_back();
  });
  // The first of several equal changes is kept: A, B, A becomes A, B if the second A allows
  // skipping.
  for (TcxCustomGridChange* c : queued) {
    bool duplicate = false;
    if (c->CanSkipDuplicate())
      for (int j = 0; j < work.Count() && !duplicate; ++j) duplicate = c->IsEqual(change(work, j));
    if (duplicate) c->Free();
    else work.Add(c);
  }
  // Drops a change that is compatible with a later one. After a deletion the index stays put,
  // since the next change has moved into that place.
  for (int i = 0; i < work.Count();) {
    bool superfluous = false;
    for (int j = i + 1; j < work.Count() && !superfluous; ++j)
      superfluous = change(work, i)->IsCompatibleWith(change(work, j));
    if (!superfluous) {
      ++i;
      continue;
    }
    change(work, i)->Free();
    work.Delete(i);
  }
  // The test works in one direction, so a second pass looks for changes compatible with an earlier
  // one. Of two changes compatible with each other the first pass has already dropped the earlier,
  // so the later one survives.
  for (int i = work.Count() - 1; i >= 0; --i)
    for (int j = i - 1; j >= 0; --j)
      if (change(work, i)->IsCompatibleWith(change(work, j))) {
        change(work, i)->Free();
        work.Delete(i);
        break;
      }
  while (work.Count() > 0) {
    TcxCustomGridChange* next = change(work, 0);
    // The change leaves the list before it runs, because GridExecuteChange frees it and the
    // clean-up above would free it again. The count is read anew each time, as a running change
    // may remove others.
    work.Delete(0);
    GridExecuteChange(next);
  }
}

// ---------------------------------------------------------------------------------
// Focused view and active level

void TcxCustomGrid::GridSetFocusedView(TcxCustomGridView* AView) {
  // A view that cannot take the focus is refused. A request for no view while one is active, or
  // for a view being destroyed, is redirected to the nearest living master of the focused view,
  // and failing that to the first living view of the top levels.
  if ((AView && !AView->CanFocus()) || AView == focusedView_) return;
  if (!IsDestroying() && ((!AView && ActiveView()) || (AView && AView->IsDestroying()))) {
    AView = nullptr;
    int depth = 0;
    if (focusedView_)
      for (TcxCustomGridView* m = focusedView_->GetMasterGridView(); m && !AView && depth < 256;
           m = m->GetMasterGridView(), ++depth)
        if (!m->IsDestroying()) AView = m;
    for (int i = 0; !AView && i < rootLevel_->Count(); ++i) {
      TcxCustomGridView* view = rootLevel_->Items(i)->GridView();
      if (view && !view->IsDestroying()) AView = view;
    }
  }
  // The redirection may arrive back at the view that is already focused, so the test is repeated.
  if (AView == focusedView_) return;
  TcxCustomGridView* old = focusedView_;
  // The field changes before anyone is told, so a nested call for the same view returns at once.
  // If the old view raises while being deactivated, the field is put back.
  focusedView_ = AView;
  if (old) {
    // Read before the old view is deactivated, since that may lose the window focus; the grid then
    // takes the focus itself to keep it from leaving.
    const bool wasFocused = IsFocused();
    {
      auto undo = OnFailure([&] { focusedView_ = old; });
      old->ActiveChanged(false);
    }
    if (wasFocused && !IsFocused() && CanFocus()) SetFocus();
  }
  if (AView) {
    AView->ActiveChanged(true);
    if (AView->Level()) AView->Level()->SetActive(true);
    // A view of a top level that was not active yet shows only once its level is: the
    // focus the grid holds (on the old view's parked site) follows it there.
    TcxGridSite* site = AView->GetSite();
    if (IsFocused() && site->Parent() && !site->Focused() && site->CanFocusNow()) site->SetFocus();
  } else if (IsFocused() && CanFocusNow()) {
    SetFocus();
  }
  FocusedViewChanged(old, AView);
}

void TcxCustomGrid::GridSetActiveLevel(TcxGridLevel* ALevel) {
  if (ALevel == activeLevel_) return;
  // Outside destruction, a request for no level means the first visible one; the result is null
  // only if there is none.
  if (!ALevel && !IsDestroying()) ALevel = rootLevel_ ? rootLevel_->GetFirstVisibleLevel() : nullptr;
  // The field is set before the layout, because RecalculateLayout finds the view to show through
  // it.
  activeLevel_ = ALevel;
  LayoutChanged();
  if (!IsLoading() && activeLevel_) MakeLevelVisible(activeLevel_);
  GridSetFocusedView(activeLevel_ ? activeLevel_->GridView() : nullptr);
}

// Moves the focus off a view that can no longer hold it, with the active view preferred; otherwise
// GridSetFocusedView looks for a replacement.
void TcxCustomGrid::GridCheckFocusedView() {
  if (!focusedView_ || focusedView_->CanFocus()) return;
  TcxCustomGridView* active = ActiveView();
  if (active && active->CanFocus()) active->SetFocused(true);
  else GridSetFocusedView(nullptr);
}

// ---------------------------------------------------------------------------------
// Notifications, focus flag, designer

void TcxCustomGrid::GridSendNotification(TcxGridNotificationKind AKind, void* AData) {
  if (AKind == gnkContextMenu && IsDesigning()) return;
  // A listener told may leave, free others, or free the grid.
  WalkNotified(WalkGuard(), listeners_, [&](IInterface* i) {
    auto* listener = Supports<IcxGridNotificationHandler>(i);
    if (listener && listener->NotificationKinds().Contains(AKind)) listener->Notify(AKind, AData);
  });
}

void TcxCustomGrid::GridSetFocused(bool AFocused) {
  if (IsDestroying()) return;
  // Gaining focus is ignored if already recorded. Losing it is ignored while the window focus is
  // still inside the grid, as when it passes from the grid to a view's site.
  if (AFocused ? focused_ : IsFocused()) return;
  focused_ = AFocused;
  controller_->FocusChanged();
}

void TcxCustomGrid::GridNotifyDesigner() {
  if (designer_) designer_->Refresh();
}

void TcxCustomGrid::GridRefreshNavigators() { RefreshNavigators(); }

// ---------------------------------------------------------------------------------
// The view repository

void TcxGridViewRepository::BeforeDestruction() {
  // The views are their owner's; they only stop naming this repository.
  while (items_.Count() > 0) GridRemoveView(this, Items(items_.Count() - 1));
  TComponent::BeforeDestruction();
}

void TcxGridViewRepository::GetChildren(const std::function<void(TComponent*)>& Proc, TComponent* Root) {
  for (int i = 0; i < Count(); ++i)
    if (Items(i)->Owner() == Root) Proc(Items(i));
}

// The view is listed once at most, but its repository is set and its master relation dropped on
// each call.
void GridAddView(TcxGridViewRepository* ARepository, TcxCustomGridView* AView) {
  if (ARepository->items_.IndexOf(AView) < 0) ARepository->items_.Add(AView);
  AView->SetRepository(ARepository);
  AView->DataController()->SetMasterRelation(nullptr, true);
}

void GridRemoveView(TcxGridViewRepository* ARepository, TcxCustomGridView* AView) {
  ARepository->items_.Remove(AView);
  AView->SetRepository(nullptr);
  // Changes still waiting for the view are freed too, so that none runs for it after its removal.
  if (TcxCustomGrid* grid = AView->GetControl()) grid->GridRemoveViewChanges(AView);
}

// ---------------------------------------------------------------------------------
// Start-up

namespace {

// Registered classes can be found by name when a form is read from its stream.
void InitCxGrid() {
  RegisterClasses({TcxGrid::StaticClass(), TcxGridLevel::StaticClass(), TcxGridViewRepository::StaticClass()});
}

}  // namespace

BRI_REGISTER_UNIT({11, 3}, {"cxGrid", &InitCxGrid, nullptr});
