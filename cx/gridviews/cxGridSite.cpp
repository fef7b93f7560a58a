// The site: the window of one view, which hands painting to the painter and input to the
// controller, and keeps the view's layout in step with its size without recursion.
#include "cx/gridviews/cxGridCustomView.h"

#include "cx/gridviews/cxGrid.h"
#include "platform/core/owned.h"
#include "platform/win/winuser.h"

namespace {

// Releases a weak link to the site when the scope ends.
struct TSiteLink {
  // The link outlives what it points at: Alive looks at the link's own reference, so it can be
  // asked after a handler has destroyed the site, when no member of the site may be touched any
  // more.
  explicit TSiteLink(TObject* AObject) : Link(CreateObjectLink(AObject)) {}
  ~TSiteLink() { ReleaseObjectLink(Link); }
  bool Alive() const { return Link->Ref != nullptr; }
  TcxObjectLink* Link;
};

}  // namespace

TcxGridSite::TcxGridSite(TcxCustomGridViewInfo* AViewInfo) : TcxControl(nullptr), viewInfo_(AViewInfo) {
  TControlStyle style = ControlStyle();
  style.Include(csNoDesignVisible);
  SetControlStyle(style);
  SetKeys({wkArrows, wkChars});
  SetParentColor(false);
}

// Walks the children from the last to the first, because SetParent(nullptr) takes a child out of
// the list and would shift the ones behind it. This must precede the inherited teardown, which
// would otherwise still find the detail sites among its children.
void TcxGridSite::BeforeDestruction() {
  // The sites of details shown here belong to their own views: they leave, unharmed.
  for (int i = ControlCount() - 1; i >= 0; --i)
    if (auto* site = dynamic_cast<TcxGridSite*>(Controls(i))) site->SetParent(nullptr);
  TcxControl::BeforeDestruction();
}

TcxCustomGridView* TcxGridSite::GetGridView() const { return viewInfo_->GetGridView(); }
TcxCustomGrid* TcxGridSite::GetContainer() const { return GetGridView()->GetControl(); }
TcxCustomGridController* TcxGridSite::GetController() const { return GetGridView()->Controller(); }
TcxCustomGridPainter* TcxGridSite::GetPainter() const { return GetGridView()->Painter(); }

// ---------------------------------------------------------------------------------
// Painting and layout

void TcxGridSite::Paint() {
  // While the view info calculates, the layout is half built, and painting it would read bounds
  // that are not set yet.
  if (!viewInfo_->IsCalculating() && !IsParked()) GetPainter()->MainPaint();
}

void TcxGridSite::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  const int oldWidth = Width(), oldHeight = Height();
  TcxControl::SetBounds(ALeft, ATop, AWidth, AHeight);
  if (Width() != oldWidth || Height() != oldHeight) UpdateSize();
}

void TcxGridSite::UpdateSize() {
  const TRect r = GetClientBounds();
  clientWidth_ = r.Right;
  clientHeight_ = r.Bottom;
}

void TcxGridSite::BoundsChanged() {
  const int oldWidth = clientWidth_, oldHeight = clientHeight_;
  UpdateSize();
  if (viewInfo_->IsUpdatingSiteVisibility()) return;
  // Growing from 0 x 0 is not taken as a change, so the first size starts no recalculation here: 0
  // x 0 to 300 x 200 passes by, 300 x 200 to 300 x 180 goes in.
  if ((oldWidth != 0 || oldHeight != 0) && (oldWidth != clientWidth_ || oldHeight != clientHeight_)) {
    bool canRecalculate = true;
    int depth = 0;
    // A new size of a detail can affect its masters' layout too, so each view up the chain has to
    // be ready. One that has no view info or cannot recalculate now stops the walk; the depth
    // limit bounds it in any case.
    for (TcxCustomGridView* view = GetGridView(); view && canRecalculate && depth < 256;
         view = view->GetMasterGridView(), ++depth)
      canRecalculate = view->ViewInfo() && view->ViewInfo()->CanRecalculate();
    // When a recalculation is impossible and the scroll bars are just being updated, a posted
    // message repeats the request once the current calls have returned.
    if (canRecalculate) GetGridView()->BoundsChanged(true, false);
    else if (updatingScrollBars_) PostUpdateBounds();
  }
  TcxControl::BoundsChanged();
}

void TcxGridSite::PostUpdateBounds() {
  // Posted rather than sent: a sent message would run at once, inside the very calculation that
  // has to finish first. Without a window handle there is no queue to post to, and the request is
  // dropped.
  if (HandleAllocated()) PostMessageA(Handle(), CXM_UPDATEBOUNDS, 0, 0);
}

void TcxGridSite::UpdateScrollBars() {
  if (viewInfo_->IsCalculating()) return;
  // The former value is put back instead of false, so that a nested call does not end the outer
  // one's state, which BoundsChanged relies on.
  const bool wasUpdating = updatingScrollBars_;
  updatingScrollBars_ = true;
  auto done = Finally([this, wasUpdating] { updatingScrollBars_ = wasUpdating; });
  TcxControl::UpdateScrollBars();
}

TRect TcxGridSite::GetHScrollBarBounds() {
  TRect r = TcxControl::GetHScrollBarBounds();
  viewInfo_->AdjustHScrollBarBounds(r);
  return r;
}

void TcxGridSite::CalcScrollBarsParams() { GetController()->CalcScrollBarsParams(); }

void TcxGridSite::Scroll(TScrollBarKind AKind, TScrollCode ACode, int& APosition) {
  GetController()->Scroll(AKind, ACode, APosition);
}

bool TcxGridSite::AutoHidesScrollBar(TScrollBarKind AKind) { return GetController()->AutoHidesScrollBar(AKind); }

int TcxGridSite::GetMouseWheelScrollingKind() { return GetController()->GetMouseWheelScrollingKind(); }

// ---------------------------------------------------------------------------------
// Messages

void TcxGridSite::WndProc(TMessage& Message) {
  GetController()->WndProc(Message);
  TcxControl::WndProc(Message);
}

void TcxGridSite::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case CXM_UPDATEBOUNDS: {
      MSG m;
      // Empties the queue of further requests of the same kind. Three posted while the bars were
      // updated give one recalculation: the first is being handled and the loop removes the other
      // two.
      while (PeekMessageA(&m, Handle(), CXM_UPDATEBOUNDS, CXM_UPDATEBOUNDS, PM_REMOVE)) {}
      GetGridView()->BoundsChanged(true, true);
      return;
    }
    case CN_KEYDOWN:
    case CN_SYSKEYDOWN:
      if (TcxCustomGrid* grid = GetContainer()) grid->GridSendNotification(gnkKeyDown, &Message);
      if (Message.Result == 0) TcxControl::Dispatch(Message);
      return;
  }
  TcxControl::Dispatch(Message);
}

// ---------------------------------------------------------------------------------
// Keyboard and focus

void TcxGridSite::KeyDown(Word& Key, TShiftState Shift) {
  TcxControl::KeyDown(Key, Shift);
  GetController()->DoKeyDown(Key, Shift);
  // The data is 1 for the keyboard and null for the right mouse button in MouseUp, which lets the
  // receiver tell the two apart.
  if (Key == VK_APPS)
    if (TcxCustomGrid* grid = GetContainer()) grid->GridSendNotification(gnkContextMenu, reinterpret_cast<void*>(1));
}

void TcxGridSite::KeyPress(char& Key) {
  TcxControl::KeyPress(Key);
  GetController()->KeyPress(Key);
}

void TcxGridSite::KeyUp(Word& Key, TShiftState Shift) {
  TcxControl::KeyUp(Key, Shift);
  GetController()->KeyUp(Key, Shift);
}

void TcxGridSite::DoEnter() {
  TcxControl::DoEnter();
  GetController()->DoEnter();
}

void TcxGridSite::DoExit() {
  // The reverse of DoEnter: the controller finishes first, for instance by posting or cancelling
  // the edited record, while the control has not yet left.
  GetController()->DoExit();
  TcxControl::DoExit();
}

bool TcxGridSite::MayFocus() { return TcxControl::MayFocus() && GetController()->MayFocus(); }

bool TcxGridSite::CanFocusOnChildClick() {
  TcxCustomGrid* grid = GetContainer();
  return TcxControl::CanFocusOnChildClick() && !(grid && grid->IsFocused());
}

bool TcxGridSite::IsFocused() {
  TcxCustomGrid* grid = GetContainer();
  // A focused cell editor is a window of its own; the controller's answer makes the site count as
  // focused meanwhile.
  return (grid && grid->AlwaysFocused()) || TcxControl::IsFocused() || GetController()->IsFocused();
}

bool TcxGridSite::IsDesigning() {
  TcxCustomGrid* grid = GetContainer();
  return grid ? grid->IsDesigning() : TcxControl::IsDesigning();
}

void TcxGridSite::FocusChanged() {
  // Focus handlers may destroy the site, so the link is asked after the steps that can run them,
  // before a member is used again.
  TSiteLink link(this);
  TcxControl::FocusChanged();
  if (!link.Alive() || GetGridView()->IsDestroying()) return;
  if (IsFocused()) GetGridView()->SetFocused(true);
  if (!link.Alive()) return;
  if (TcxCustomGrid* grid = GetContainer()) grid->GridSetFocused(GetGridView()->IsControlFocused());
}

void TcxGridSite::SetFocus() {
  TSiteLink link(this);
  TcxCustomGrid* grid = GetContainer();
  // The view that loses the focus gets the chance to close its editor and post its record before
  // the window focus moves. When that raises, the focus stays where it was; when it destroys this
  // site, the link prevents the inherited call.
  if (grid && grid->FocusedView() && grid->FocusedView() != GetGridView())
    grid->FocusedView()->Controller()->BeforeDeactivate();
  if (link.Alive()) TcxControl::SetFocus();
}

// ---------------------------------------------------------------------------------
// Mouse

void TcxGridSite::BeforeMouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TcxControl::BeforeMouseDown(Button, Shift, X, Y);
  if (HandleAllocated()) GetController()->MouseDown(Button, Shift, X, Y);
}

void TcxGridSite::MouseMove(TShiftState Shift, int X, int Y) {
  TSiteLink link(this);
  TcxControl::MouseMove(Shift, X, Y);
  // During a drag the controller follows the mouse through DragAndDropMove instead.
  if (link.Alive() && DragAndDropState() != ddpInProcess) GetController()->MouseMove(Shift, X, Y);
}

void TcxGridSite::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TSiteLink link(this);
  // Fetched before the handlers run, as the notification at the end may find the site gone and
  // must not ask it.
  TcxCustomGrid* grid = GetContainer();
  // A running drag is ended by the control first, so that the controller's MouseUp comes after its
  // end; otherwise the controller handles the click before the control does.
  if (DragAndDropState() == ddpInProcess) {
    TcxControl::MouseUp(Button, Shift, X, Y);
    if (link.Alive()) GetController()->MouseUp(Button, Shift, X, Y);
  } else {
    GetController()->MouseUp(Button, Shift, X, Y);
    if (link.Alive()) TcxControl::MouseUp(Button, Shift, X, Y);
  }
  if (Button == mbRight && grid) grid->GridSendNotification(gnkContextMenu, nullptr);
}

void TcxGridSite::MouseLeave(TControl* AControl) {
  TcxControl::MouseLeave(AControl);
  GetController()->MouseLeave();
}

void TcxGridSite::CancelMouseOperation() {
  TcxControl::CancelMouseOperation();
  GetController()->CancelMouseOperation();
}

bool TcxGridSite::AllowUnfocusedMouseDown() {
  TcxCustomGrid* grid = GetContainer();
  return (grid && grid->AlwaysFocused()) || TcxControl::AllowUnfocusedMouseDown();
}

TCursor TcxGridSite::GetCursorAt(int X, int Y) {
  const TCursor cursor = GetController()->GetCursorAt(X, Y);
  return cursor == crDefault ? TcxControl::GetCursorAt(X, Y) : cursor;
}

bool TcxGridSite::AllowDesignMouseAt(int X, int Y, TShiftState AShift) {
  if (TcxControl::AllowDesignMouseAt(X, Y, AShift)) return true;
  TcxCustomGrid* grid = GetContainer();
  if (grid && grid->GridIsLocked()) return false;
  return GetController()->IsDesignHitTest(viewInfo_->GetHitTestAt(X, Y));
}

bool TcxGridSite::AllowAutoDragAt(int X, int Y) {
  return TcxControl::AllowAutoDragAt(X, Y) && GetController()->AllowAutoDragAt(X, Y);
}

// ---------------------------------------------------------------------------------
// Drag and drop

void TcxGridSite::DoStartDrag(TDragObject*& DragObject) {
  // BeforeStartDrag comes before the inherited handler; StartDrag gets the drag object as that
  // handler left it.
  GetController()->BeforeStartDrag();
  TcxControl::DoStartDrag(DragObject);
  GetController()->StartDrag(DragObject);
}

void TcxGridSite::DragOver(TObject* Source, int X, int Y, TDragState State, bool& Accept) {
  TcxControl::DragOver(Source, X, Y, State, Accept);
  // The controller comes last and so has the final word on Accept.
  GetController()->DragOver(Source, X, Y, State, Accept);
}

void TcxGridSite::DragDrop(TObject* Source, int X, int Y) {
  GetController()->DragDrop(Source, X, Y);
  TcxControl::DragDrop(Source, X, Y);
}

void TcxGridSite::DoEndDrag(TObject* Target, int X, int Y) {
  GetController()->EndDrag(Target, X, Y);
  TcxControl::DoEndDrag(Target, X, Y);
}

void TcxGridSite::PaintDragImage(TcxCanvas* ACanvas, const TRect& R) { GetController()->PaintDragImage(ACanvas, R); }

TSize TcxGridSite::GetDragImagesSize() { return GetController()->GetDragImagesSize(); }

bool TcxGridSite::HasDragImages() { return GetController()->HasDragImages(); }

bool TcxGridSite::CanStartDragAndDrop(TPoint P) { return GetController()->CanStartDragAndDrop(P); }

void TcxGridSite::DragAndDropBegin() {
  GetController()->BeginDragAndDrop();
  TcxControl::DragAndDropBegin();
}

void TcxGridSite::DragAndDropMove(TPoint P, bool& Accepted) {
  TcxControl::DragAndDropMove(P, Accepted);
  GetController()->DragAndDropMove(P, Accepted);
}

void TcxGridSite::DragAndDropEnd(bool Accepted) {
  GetController()->DragAndDropEnd(Accepted);
  TcxControl::DragAndDropEnd(Accepted);
}

// ---------------------------------------------------------------------------------
// Actions and parent

bool TcxGridSite::ExecuteAction(TBasicAction* Action) {
  if (TcxControl::ExecuteAction(Action)) return true;
  TcxCustomGridView* view = GetGridView();
  // The data controller is offered an action only for the focused view; otherwise a site in the
  // background would act on its own records.
  return view->IsFocusedView() && view->DataController()->ExecuteAction(Action);
}

bool TcxGridSite::UpdateAction(TBasicAction* Action) {
  if (TcxControl::UpdateAction(Action)) return true;
  TcxCustomGridView* view = GetGridView();
  return view->IsFocusedView() && view->DataController()->UpdateAction(Action);
}

void TcxGridSite::SetParent(TWinControl* AParent) {
  if (AParent == Parent()) {
    TcxControl::SetParent(AParent);
    return;
  }
  TcxCustomGrid* grid = GetContainer();
  if (AParent) {
    if (grid) LookAndFeel()->SetMasterLookAndFeel(grid->LookAndFeel());
  } else if (grid && grid->FocusedView() == GetGridView()) {
    // The focus the site holds goes to its old parent rather than to nowhere.
    TWinControl* old = Parent();
    HWND focus = GetFocus();
    // The focus counts as held by the site also when a child window has it, such as an open
    // editor.
    const bool holdsFocus = HandleAllocated() && focus && (focus == Handle() || IsChild(Handle(), focus));
    // Done before the inherited call detaches the window. A parent that is being destroyed or
    // cannot take the focus is passed over.
    if (holdsFocus && old && !old->ComponentState().Contains(csDestroying) && old->CanFocus()) old->SetFocus();
  }
  TcxControl::SetParent(AParent);
  if (AParent) UpdateTabStopFromLevel();
}

void TcxGridSite::UpdateTabStopFromLevel() {
  TcxCustomGridView* view = GetGridView();
  if (Parent() && view->Level()) view->UpdateSiteTabStop(view->Level()->IsTop());
}
