// Drag and drop between controls: the application follows the mouse from BeginDrag to the
// release, asks the control under it whether it accepts, and drops there.
#include "platform/core/owned.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/imglist.h"
#include "platform/win/winuser.h"

#include <cstdlib>
#include <utility>

void TControl::DragDrop(TObject* Source, int X, int Y) {
  if (OnDragDrop) OnDragDrop(this, Source, X, Y);
}

// Enter, move and leave all end in DragOver and differ just in the state passed. The screen
// position of the record becomes client coordinates first, and accept goes in as true, so a
// DragOver that leaves it alone answers yes. The drop goes to DragDrop and leaves M.Result as it
// was.
void TControl::CMDrag(TMessage& M) {
  auto* rec = reinterpret_cast<TDragRec*>(M.LParam);
  if (!rec) return;
  TPoint p = ScreenToClient(rec->Pos);
  switch (static_cast<TDragMessage>(M.WParam)) {
    case dmDragEnter:
    case dmDragLeave:
    case dmDragMove: {
      bool accept = true;
      DragOver(rec->Source, p.X, p.Y,
               static_cast<TDragState>(M.WParam == dmDragEnter   ? dsDragEnter
                                       : M.WParam == dmDragLeave ? dsDragLeave
                                                                 : dsDragMove),
               accept);
      M.Result = accept ? 1 : 0;
      break;
    }
    case dmDragDrop: DragDrop(rec->Source, p.X, p.Y); break;
    default: break;
  }
}

// Refuses a null control and a second drag while dragControl_ is set; that field is what marks a
// drag as running. A negative Threshold stands for the mouse's own setting.
bool TApplication::StartDragState(TControl* Control, int Threshold, bool Dock) {
  if (!Control || dragControl_) return false;
  dragControl_ = Control;
  dragDock_ = Dock;
  dragStarted_ = false;
  dragTarget_ = nullptr;
  dragAccepted_ = false;
  dragThreshold_ = Threshold < 0 ? Mouse->DragThreshold : Threshold;
  POINT p;
  GetCursorPos(&p);
  dragStart_ = TPoint(p.X, p.Y);
  return true;
}

void TApplication::CaptureForDrag(bool Immediate) {
  // The mouse belongs to the drag until the release.
  if (GetCaptureControl() != dragControl_) SetCaptureControl(dragControl_);
  if (Immediate) {
    // An immediate drag skips the threshold test in IsDragMsg, and the control under the cursor
    // hears of it before the mouse moves.
    dragStarted_ = true;
    DragTo(dragStart_);
  }
}

void TApplication::BeginDrag(TControl* Control, bool Immediate, int Threshold) {
  if (!StartDragState(Control, Threshold, false)) return;
  // A handler that fails leaves no drag behind to swallow the mouse.
  auto undo = OnFailure([this] { dragControl_ = nullptr; });
  TDragObject* obj = nullptr;
  Control->DoStartDrag(obj);
  // A null obj after DoStartDrag means the handler supplied none. The application then makes one
  // and frees it in EndDrag; a supplied object gets Finished instead.
  dragOwnsObject_ = obj == nullptr;
  if (!obj) obj = new TDragObject;
  obj->Control = Control;
  obj->DragPos = dragStart_;
  dragObject_ = obj;
  // The images start out of sight; DragTo shows them where they belong.
  dragImages_ = obj->GetDragImages();
  if (dragImages_ && dragImages_->BeginDrag(nullptr, dragStart_.X, dragStart_.Y)) {
    dragImages_->HideDragImage();
    // The image list may be freed during the drag. Notification then clears dragImages_, so that
    // DragTo and EndDrag don't use a dead pointer.
    dragImages_->FreeNotification(this);
  } else {
    dragImages_ = nullptr;
  }
  CaptureForDrag(Immediate);
}

LRESULT TApplication::DragMessage(TControl* Target, TDragMessage Step, const TPoint& Pos) {
  if (!Target || !dragObject_) return 0;
  // The record lives on this stack frame, so a target must not keep its address after the message.
  TDragRec rec;
  rec.Pos = Pos;
  // A drag without its own object shows the dragged control to the target.
  rec.Source = dragOwnsObject_ ? static_cast<TObject*>(dragControl_) : dragObject_;
  rec.Target = Target;
  return Target->Perform(CM_DRAG, Step, reinterpret_cast<LPARAM>(&rec));
}

void TApplication::DragTo(const TPoint& Pos) {
  if (dragDock_) {
    DockDragTo(Pos);
    return;
  }
  TControl* target = FindDragTarget(Pos, false);
  // The old target hears the leave before the new one hears the enter. A new target then gets a
  // move in the same call, and the answer to that move replaces the one to the enter.
  if (target != dragTarget_) {
    if (dragTarget_) DragMessage(dragTarget_, dmDragLeave, Pos);
    dragTarget_ = target;
    dragAccepted_ = false;
    if (target) dragAccepted_ = DragMessage(target, dmDragEnter, Pos) != 0;
  }
  if (!dragControl_) return;  // a handler ended the drag
  if (dragTarget_) dragAccepted_ = DragMessage(dragTarget_, dmDragMove, Pos) != 0;
  // The handlers called above may have ended the drag, so the object is tested again before it is
  // used.
  if (!dragObject_) return;
  dragObject_->DragPos = Pos;
  dragObject_->DragTarget = dragTarget_;
  if (dragImages_) {
    if (!dragTarget_ || dragTarget_->ControlStyle().Contains(csDisplayDragImage)) dragImages_->ShowDragImage();
    else dragImages_->HideDragImage();
    dragImages_->DragMove(Pos.X, Pos.Y);
  }
  ::SetCursor(Screen->Cursors(dragObject_->GetDragCursor(dragAccepted_, Pos.X, Pos.Y)));
}

void TApplication::EndDrag(bool Drop) {
  if (dragDock_) {
    EndDock(Drop);
    return;
  }
  TControl* source = dragControl_;
  TDragObject* obj = dragObject_;
  if (!obj) {
    dragControl_ = nullptr;
    return;
  }
  // A release within the threshold never started the drag, so it has no target and can't drop,
  // even with Drop true.
  TControl* target = dragStarted_ ? dragTarget_ : nullptr;
  bool accepted = Drop && target && dragAccepted_;
  if (TDragImageList* images = std::exchange(dragImages_, nullptr)) images->EndDrag();
  TPoint pos = obj->DragPos;
  if (target) DragMessage(target, dmDragLeave, pos);
  // The target gets its leave before the drop. A leave handler that ends the drag clears
  // dragControl_, and no drop message follows.
  if (accepted && dragControl_) {
    obj->Dropped = true;
    DragMessage(target, dmDragDrop, pos);
  }
  // DragMessage sends nothing once dragObject_ is null, so the leave and the drop have to go out
  // before this.
  dragControl_ = nullptr;
  dragObject_ = nullptr;
  dragTarget_ = nullptr;
  dragStarted_ = false;
  if (GetCaptureControl() == source) SetCaptureControl(nullptr);
  if (source) {
    source->SetControlState(source->ControlState() - TControlState{csLButtonDown, csClicked});
    TPoint p = accepted ? target->ScreenToClient(pos) : TPoint();
    if (source->ComponentState().Contains(csDestroying)) source = nullptr;
    // The drag object is released even if DoEndDrag throws, and also when the source is being
    // destroyed and DoEndDrag is skipped.
    auto done = Finally([&] {
      if (dragOwnsObject_) obj->Free();
      else obj->Finished(accepted ? target : nullptr, p.X, p.Y, accepted);
    });
    if (source) source->DoEndDrag(accepted ? target : nullptr, p.X, p.Y);
    return;
  }
  if (dragOwnsObject_) obj->Free();
  else obj->Finished(nullptr, 0, 0, false);
}

void TApplication::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == dragImages_) dragImages_ = nullptr;
}

bool TApplication::IsDragMsg(MSG& Msg) {
  if (!dragControl_) return false;
  switch (Msg.message) {
    case WM_MOUSEMOVE: {
      TPoint p(Msg.pt.X, Msg.pt.Y);
      if (!dragStarted_) {
        // Both axes must stay within the threshold for the press to remain a click: with a
        // threshold of 5, a move of 5 pixels does nothing and one of 6 in either direction starts
        // the drag.
        if (std::abs(p.X - dragStart_.X) <= dragThreshold_ && std::abs(p.Y - dragStart_.Y) <= dragThreshold_)
          return true;
        dragStarted_ = true;
      }
      DragTo(p);
      return true;
    }
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
      // The target is brought up to date at the release point first, since the last move may have
      // been elsewhere.
      if (dragStarted_) DragTo(TPoint(Msg.pt.X, Msg.pt.Y));
      EndDrag(true);
      return true;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN: return true;
    case WM_KEYDOWN:
      if (Msg.wParam == VK_ESCAPE) {
        EndDrag(false);
        return true;
      }
      return false;
    // The drag is dropped without a drop, but the result is false so that the message still takes
    // its normal course.
    case WM_CANCELMODE: EndDrag(false); return false;
  }
  return false;
}
