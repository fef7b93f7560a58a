// The dock drag: the application follows the mouse from BeginDock to the release, asks
// the dock sites under it, shows the dock rectangle, and at the release docks the control
// into the site or floats it.
#include "platform/core/owned.h"
#include "platform/vcl/docking.h"
#include "platform/win/winuser.h"

namespace {

// The screen rectangle a control covers now.
TRect ScreenBounds(TControl* C) {
  // A windowed control that has its handle asks the system for its rectangle. Any other control is
  // placed through its parent's client area, and one without a parent has its own bounds taken as
  // screen coordinates.
  if (auto* w = dynamic_cast<TWinControl*>(C); w && w->HandleAllocated()) {
    RECT r;
    GetWindowRect(w->Handle(), &r);
    return TRect(r.Left, r.Top, r.Right, r.Bottom);
  }
  if (!C->Parent()) return C->BoundsRect();
  const TPoint o = C->Parent()->ClientToScreen(TPoint(C->Left(), C->Top()));
  return TRect(o.X, o.Y, o.X + C->Width(), o.Y + C->Height());
}

// The answer starts as true, so a site whose handlers leave it alone accepts. DockOver also
// rewrites the DockRect of Source.
bool OverSite(TWinControl* Site, TDragDockObject* Source, TDragState State, const TPoint& Pos) {
  bool accept = true;
  const TPoint p = Site->ScreenToClient(Pos);
  Site->DockOver(Source, p.X, p.Y, State, accept);
  return accept;
}

}  // namespace

void TApplication::BeginDock(TControl* Control, bool Immediate, int Threshold) {
  if (!StartDragState(Control, Threshold, true)) return;
  TDragDockObject* obj = nullptr;
  // If a start handler throws, the application must not be left believing that a drag is running.
  auto undo = OnFailure([&] {
    dragControl_ = nullptr;
    dragDock_ = false;
  });
  Control->DoStartDock(obj);
  // A drag object made here is freed by EndDock; one supplied by the start handler is not.
  dragOwnsObject_ = obj == nullptr;
  if (!obj) obj = new TDragDockObject(Control);
  obj->Control = Control;
  obj->DragPos = dragStart_;
  const TRect now = ScreenBounds(Control);
  // With the control's left edge at 200 and the press at 230 the offset is 30, and AdjustDockRect
  // later keeps the edge 30 pixels left of the mouse.
  obj->GrabOffset = TPoint(dragStart_.X - now.Left, dragStart_.Y - now.Top);
  obj->AdjustDockRect(dragStart_);
  dragObject_ = obj;
  CaptureForDrag(Immediate);
}

void TApplication::DockDragTo(const TPoint& Pos) {
  auto* obj = dynamic_cast<TDragDockObject*>(dragObject_);
  if (!obj || !dragControl_) return;
  TWinControl* site = FindDockSite(dragControl_, Pos);
  if (site != dragTarget_) {
    if (auto* old = dynamic_cast<TWinControl*>(dragTarget_)) OverSite(old, obj, dsDragLeave, Pos);
    dragTarget_ = site;
    dragAccepted_ = site && OverSite(site, obj, dsDragEnter, Pos);
  }
  if (!dragControl_) return;  // a handler ended the drag
  // A site just entered gets dsDragEnter and then dsDragMove in the same call, and the later
  // answer counts.
  if (site) dragAccepted_ = OverSite(site, obj, dsDragMove, Pos);
  if (!dragObject_) return;
  obj->Floating = !site || !dragAccepted_;
  // DockOver has set the rectangle to the site's place, so after a refusal it is computed from the
  // mouse again.
  if (obj->Floating) obj->AdjustDockRect(Pos);
  obj->DragPos = Pos;
  obj->DragTarget = site;
  if (!dockFrame_) dockFrame_ = new TDockRectWindow(nullptr);
  dockFrame_->ShowFrame(obj->DockRect, obj->FrameWidth());
  ::SetCursor(Screen->Cursors(obj->GetDragCursor(dragAccepted_, Pos.X, Pos.Y)));
}

void TApplication::EndDock(bool Drop) {
  TControl* client = dragControl_;
  auto* obj = dynamic_cast<TDragDockObject*>(dragObject_);
  auto* site = dynamic_cast<TWinControl*>(dragStarted_ ? dragTarget_ : nullptr);
  const bool accepted = dragAccepted_, started = dragStarted_, owned = dragOwnsObject_;
  // The state is copied and cleared before handlers run below, so a handler that asks about the
  // drag finds it over.
  dragControl_ = nullptr;
  dragObject_ = nullptr;
  dragTarget_ = nullptr;
  dragStarted_ = false;
  dragDock_ = false;
  FreeAndNil(dockFrame_);
  auto done = Finally([&] {
    if (owned) FreeObject(obj);
  });
  if (client && GetCaptureControl() == client) SetCaptureControl(nullptr);
  if (!client || !obj || client->ComponentState().Contains(csDestroying)) return;
  client->SetControlState(client->ControlState() - TControlState{csLButtonDown, csClicked});
  const TPoint pos = obj->DragPos;
  TObject* target = nullptr;
  TPoint at;
  if (Drop && started && site && accepted) {
    TWinControl* old = client->HostDockSite();
    if (!old || old == site || old->DoUnDock(site, client)) {
      at = site->ScreenToClient(pos);
      obj->Dropped = true;
      site->DockDrop(obj, at.X, at.Y);
      // The handlers of the drop may have moved the client elsewhere, so the target is named only
      // if the client really is in the site.
      if (client->HostDockSite() == site) target = site;
    }
  } else if (Drop && started && obj->Floating) {
    TWinControl* old = client->HostDockSite();
    // Alone in its floating host, the control only moves with it.
    const bool alone = client->Floating() && !Is<TCustomForm>(client);
    if (!old || alone || old->DoUnDock(nullptr, client)) {
      obj->Dropped = true;
      client->Perform(CM_FLOAT, 0, reinterpret_cast<LPARAM>(obj));
      target = client->HostDockSite();
    }
  } else if (site) {
    // A cancelled drag still tells the site under the mouse that the drag has left it.
    OverSite(site, obj, dsDragLeave, pos);
  }
  client->DoEndDock(target, at.X, at.Y);
}
