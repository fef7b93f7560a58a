// Drag and drop: the library's own three-phase operation, the platform's drag started
// only once the mouse really moved, the mouse-capture object and mouse tracking.
#include "cx/base/cxControls.h"
#include "cx/base/cxControlsInternal.h"
#include "platform/core/owned.h"
#include "platform/win/winuser.h"

#include <cstdlib>

// ---------------------------------------------------------------------------------
// TcxDragAndDropObject

TcxDragAndDropObject::TcxDragAndDropObject(TComponent* AControl) : control_(As<TcxControl>(AControl)) {}

TcxCanvas* TcxDragAndDropObject::Canvas() const { return control_->Canvas(); }

// DirtyChanged runs only on a real change of the flag, and by then dirty_ already holds the new
// value.
void TcxDragAndDropObject::SetDirty(bool Value) {
  if (dirty_ == Value) return;
  dirty_ = Value;
  DirtyChanged();
}

TCursor TcxDragAndDropObject::GetDragAndDropCursor(bool Accepted) { return Accepted ? crDrag : crNoDrop; }

void TcxDragAndDropObject::DragAndDrop(TPoint, bool& Accepted) {
  SetDirty(false);
  Screen->SetCursor(GetDragAndDropCursor(Accepted));
}

// Both positions start at the cursor's present place in client coordinates, before
// BeginDragAndDrop runs, so an override can already rely on them.
void TcxDragAndDropObject::Init() {
  POINT c;
  GetCursorPos(&c);
  curMousePos_ = prevMousePos_ = control_->ScreenToClient(TPoint(c.X, c.Y));
  BeginDragAndDrop();
}

void TcxDragAndDropObject::DoDragAndDrop(TPoint P, bool& Accepted) {
  // The old position is kept before it is overwritten: a move from (10, 10) to (14, 12) reaches
  // DragAndDrop with prevMousePos_ at (10, 10) and curMousePos_ at (14, 12).
  prevMousePos_ = curMousePos_;
  curMousePos_ = P;
  DragAndDrop(P, Accepted);
}

void TcxDragAndDropObject::DoEndDragAndDrop(bool Accepted) {
  EndDragAndDrop(Accepted);
  AfterDragAndDrop(Accepted);
}

// ---------------------------------------------------------------------------------
// The platform's drag objects

TCursor TcxDragControlObject::GetDragCursor(bool Accepted, int X, int Y) {
  // A negative result means the high bit is set, that is, Ctrl is down at this moment. A refused
  // drop keeps the inherited cursor even with Ctrl held.
  if (Accepted && GetAsyncKeyState(VK_CONTROL) < 0) return crcxDragCopy;
  return TDragControlObject::GetDragCursor(Accepted, X, Y);
}

// The object ends its own life here, after the inherited handling, so nothing may use it once
// Finished returns.
void TcxDragControlObject::Finished(TObject* Target, int X, int Y, bool Accepted) {
  TDragControlObject::Finished(Target, X, Y, Accepted);
  Free();
}

// ---------------------------------------------------------------------------------
// The control's drag and drop

TClass TcxControl::GetDragAndDropObjectClass() {
  return dragAndDropObjectClass_ ? dragAndDropObjectClass_ : TcxDragAndDropObject::StaticClass();
}

// Created on first use and kept until FinishDragAndDrop frees it, so the next operation starts
// with a fresh object and takes up any new class.
TcxDragAndDropObject* TcxControl::GetDragAndDropObject() {
  if (!dragAndDropObject_)
    dragAndDropObject_ = static_cast<TcxDragAndDropObject*>(GetDragAndDropObjectClass()->NewInstance(this));
  return dragAndDropObject_;
}

void TcxControl::SetDragAndDropState(TcxDragAndDropPhase Value) {
  if (dragAndDropState_ == Value) return;
  dragAndDropState_ = Value;
  // Inside FinishDragAndDrop the return to ddpNone is part of an orderly end; from elsewhere it
  // also cancels the mouse operation.
  if (Value == ddpNone && !finishingDragAndDrop_) CancelMouseOperation();
}

// A single left press where dragging is allowed either begins at once or waits in ddpStarting for
// ContinueDragAndDrop to see enough movement. Any other press ends a running operation as not
// accepted.
void TcxControl::CheckDragAndDropStart(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (Button == mbLeft && !Shift.Contains(ssDouble) && CanStartDragAndDrop(TPoint(X, Y))) {
    if (GetDragAndDropObject()->StartsImmediately()) DragAndDropBegin();
    else SetDragAndDropState(ddpStarting);
  } else {
    FinishDragAndDrop(false);
  }
}

void TcxControl::ContinueDragAndDrop(int X, int Y) {
  if (dragAndDropState_ == ddpStarting) {
    // The move that crosses the threshold just begins the operation; DragAndDropMove is first
    // reached by the move after it.
    if (!WithinDragThreshold(mouseDownPos_, X, Y)) DragAndDropBegin();
  } else if (dragAndDropState_ == ddpInProcess) {
    // Acceptance starts as false on each move, so the drag object has to grant it anew every time.
    bool accepted = false;
    DragAndDropMove(TPoint(X, Y), accepted);
  }
}

// The cursor is saved before the state becomes ddpInProcess, because from then on moves replace it
// and DragAndDropEnd has to put it back.
void TcxControl::DragAndDropBegin() {
  GetDragAndDropObject()->Init();
  SetMouseCapture(true);
  dragAndDropPrevCursor_ = Screen->Cursor();
  SetDragAndDropState(ddpInProcess);
}

void TcxControl::DragAndDropMove(TPoint P, bool& Accepted) { GetDragAndDropObject()->DoDragAndDrop(P, Accepted); }

// State, cursor and capture are all restored before the drag object hears of the end, so its
// handlers find the control out of the drag. FinishDragAndDrop frees the object after this
// returns.
void TcxControl::DragAndDropEnd(bool Accepted) {
  SetDragAndDropState(ddpNone);
  Screen->SetCursor(dragAndDropPrevCursor_);
  SetMouseCapture(false);
  SetMouseCaptureObject(nullptr);
  GetDragAndDropObject()->DoEndDragAndDrop(Accepted);
}

void TcxControl::FinishDragAndDrop(bool Accepted) {
  // Giving up the capture or the drag object's own handlers may lead back here; the nested call
  // must return, or the object would be freed while still in use.
  if (finishingDragAndDrop_) return;
  finishingDragAndDrop_ = true;
  auto done = Finally([this] { finishingDragAndDrop_ = false; });
  if (dragAndDropState_ == ddpInProcess) DragAndDropEnd(Accepted);
  else SetDragAndDropState(ddpNone);
  FreeAndNil(dragAndDropObject_);
}

// The old holder is told of its loss while it is still the recorded one; the mouse capture then
// follows whether there is a new holder.
void TcxControl::SetMouseCaptureObject(TObject* Value) {
  if (mouseCaptureObject_ == Value) return;
  if (auto* holder = Supports<IcxCaptureHolder>(mouseCaptureObject_)) holder->CaptureReleased();
  mouseCaptureObject_ = Value;
  const bool hadCapture = MouseCapture();
  SetMouseCapture(Value != nullptr);
  // If this took the capture away while a drag was still waiting for movement, the window is told
  // to cancel, since the moves it waits for may no longer arrive.
  if (hadCapture && !MouseCapture() && dragAndDropState_ == ddpStarting && HandleAllocated())
    SendMessageA(Handle(), WM_CANCELMODE, 0, 0);
}

// ---------------------------------------------------------------------------------
// The platform's drag

bool TcxControl::MayStartDragAt(int X, int Y) {
  return DragMode() == dmManual || WithinDragThreshold(mouseDownPos_, X, Y);
}

void TcxControl::CheckAutoDragStart(TMouseButton AButton, int X, int Y) {
  if (AButton == mbMiddle) {
    ScrollContent();
    return;
  }
  // Automatic dragging needs the left button and the capture still held; without the capture the
  // press is already over or was taken by another window.
  if (DragMode() != dmAutomatic || AButton != mbLeft || !MouseCapture()) return;
  if (IsDesigning() && !AllowAutoDragAtDesignTime(X, Y)) return;
  if (!AllowAutoDragAt(X, Y)) return;
  // The wait runs its own message loop and returns 1 once the mouse has left the threshold square,
  // so the drag can begin immediately.
  if (WaitForDragStart(Handle()) == 1) BeginDrag(true, -1);
}

void TcxControl::DoStartDrag(TDragObject*& DragObject) {
  TCustomControl::DoStartDrag(DragObject);
  // An object supplied by the inherited call wins; one is created here only if there is none and
  // the control names a class for it.
  if (DragObject || !GetDragObjectClass()) return;
  DragObject = static_cast<TDragObject*>(GetDragObjectClass()->NewInstance(this));
  if (!AcceptDragObject(DragObject)) {
    FreeAndNil(DragObject);
    // The application is still starting the drag: it cancels it with the next message.
    PostMessageA(Handle(), WM_CANCELMODE, 0, 0);
  }
}

void TcxControl::DoEndDrag(TObject* Target, int X, int Y) {
  TCustomControl::DoEndDrag(Target, X, Y);
  // The images last for one drag; GetDragImages builds them again for the next.
  FreeAndNil(dragImages_);
}

void TcxControl::DragOver(TObject* Source, int X, int Y, TDragState State, bool& Accept) {
  // Recorded before the inherited handling, so code run from there can already use
  // CurrentDragImages. It becomes null when the drag leaves or when the source is not a drag
  // object.
  currentDragObject_ = State == dsDragLeave ? nullptr : dynamic_cast<TDragObject*>(Source);
  TCustomControl::DragOver(Source, X, Y, State, Accept);
}

// The images belong to the control where the drag began, not to this one, which may be just the
// target under the mouse.
TDragImageList* TcxControl::CurrentDragImages() {
  auto* object = dynamic_cast<TDragControlObject*>(currentDragObject_);
  if (!object || !Application->DragControl()) return nullptr;
  auto* source = dynamic_cast<TcxControl*>(object->Control);
  return source ? source->dragImages_ : nullptr;
}

TDragImageList* TcxControl::GetDragImages() {
  if (!HasDragImages()) return nullptr;
  if (!dragImages_) {
    dragImages_ = static_cast<TcxDragImageList*>(GetDragImagesClass()->NewInstance(nullptr));
    InitDragImages(dragImages_);
  }
  return dragImages_;
}

// The image is painted on a temporary bitmap of the list's own size, and pixels in the bitmap's
// transparent colour are masked out. The canvas is declared after the bitmap it draws on, so it is
// destroyed first.
void TcxControl::InitDragImages(TcxDragImageList* ADragImages) {
  const TSize size = GetDragImagesSize();
  ADragImages->SetSize(size.cx, size.cy);
  TOwned<TBitmap> bitmap(new TBitmap);
  bitmap->SetSize(size.cx, size.cy);
  TcxCanvas canvas(bitmap->Canvas());
  PaintDragImage(&canvas, TRect(0, 0, size.cx, size.cy));
  ADragImages->AddMasked(bitmap.get(), bitmap->TransparentColor());
}

// ---------------------------------------------------------------------------------
// Waiting for a drag to start

bool WithinDragThreshold(TPoint APressPoint, int X, int Y) {
  // Both distances must stay below the threshold. With a threshold of 5 and a press at (100, 100),
  // (104, 96) is still within it and (105, 100) is not.
  return std::abs(X - APressPoint.X) < Mouse->DragThreshold && std::abs(Y - APressPoint.Y) < Mouse->DragThreshold;
}

// Returns 1 when the mouse left the square, 0 when a button was released first, and 2 when the
// wait was cancelled by Escape, a lost capture, a quit message or a failed read.
int WaitForDragStart(HWND AWindow) {
  POINT c;
  GetCursorPos(&c);
  const int t = Mouse->DragThreshold;
  const TRect square(c.X - t, c.Y - t, c.X + t, c.Y + t);
  SetCapture(AWindow);
  int result = 2;
  auto release = Finally([AWindow] {
    // Another window may have taken the capture meanwhile, and it must not lose it here.
    if (GetCapture() == AWindow) ReleaseCapture();
  });
  MSG msg;
  while (GetCapture() == AWindow) {
    const int got = GetMessageA(&msg, nullptr, 0, 0);
    if (got == -1) break;
    if (got == 0) {
      // The quit message has been taken off the queue, so it is posted again with its exit code
      // for the outer message loop to end too.
      PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    bool done = false;
    switch (msg.message) {
      case WM_KEYDOWN:
      case WM_KEYUP:
        if (msg.wParam == VK_ESCAPE) {
          result = 2;
          done = true;
        }
        break;
      case WM_MOUSEMOVE:
        // The message's own point is in screen coordinates, like the square; the position in its
        // parameters would be relative to the window.
        if (!PtInRect(square, TPoint(msg.pt.X, msg.pt.Y))) {
          result = 1;
          done = true;
        }
        break;
      case WM_LBUTTONUP:
      case WM_RBUTTONUP:
      case WM_MBUTTONUP:
        result = 0;
        done = true;
        break;
    }
    TranslateMessage(&msg);
    // The deciding message is dispatched before returning, so the window still receives its button
    // release, move or key.
    DispatchMessageA(&msg);
    if (done) return result;
  }
  return 2;
}

// ---------------------------------------------------------------------------------
// Mouse tracking

namespace {

class TMouseTrackingTimer : public TTimer {
  BRI_CLASS(TMouseTrackingTimer, TTimer)
 public:
  explicit TMouseTrackingTimer(TComponent* AOwner) : TTimer(AOwner) {
    SetOnTimer(TNotifyEvent(this, &TMouseTrackingTimer::Tick));
  }
  IcxMouseTrackingCaller* Caller = nullptr;
  TWinControl* Control = nullptr;
  // Compared with the cursor in screen coordinates; BeginMouseTracking converts them when a
  // control is given.
  TRect Bounds;

 private:
  void Tick(TObject* Sender);
};

TList* g_trackingTimers = nullptr;

TMouseTrackingTimer* FindTimer(IcxMouseTrackingCaller* ACaller) {
  if (!g_trackingTimers) return nullptr;
  for (int i = 0; i < g_trackingTimers->Count(); ++i) {
    auto* t = static_cast<TMouseTrackingTimer*>(g_trackingTimers->Items(i));
    // Identities are compared, not raw pointers, so one object reached through different
    // interfaces counts as the same caller.
    if (InterfaceIdentity(t->Caller) == InterfaceIdentity(ACaller)) return t;
  }
  return nullptr;
}

void TMouseTrackingTimer::Tick(TObject*) {
  POINT c;
  GetCursorPos(&c);
  const TPoint cursor(c.X, c.Y);
  bool inside;
  // A caller with its own area test decides in client coordinates; for others the rectangle stored
  // at the start is used.
  if (auto* test = Supports<IcxMouseTrackingAreaTest>(Caller))
    inside = Control && Control->HandleAllocated() && test->ContainsPoint(Control->ScreenToClient(cursor));
  else inside = PtInRect(Bounds, cursor);
  if (inside) return;
  // Copied because the message below may free this timer, after which its fields can't be read.
  IcxMouseTrackingCaller* caller = Caller;
  // The control gets its leave message only if the mouse left its whole client area, not merely
  // the tracked part.
  if (Control && Control->HandleAllocated() && !PtInRect(Control->ClientRect(), Control->ScreenToClient(cursor))) {
    SendMessageA(Control->Handle(), CM_MOUSELEAVE, 0, reinterpret_cast<LPARAM>(Control));
    // The control may end the tracking as the mouse leaves it, and this timer with it.
    if (FindTimer(caller) != this) return;
  }
  caller->TrackedMouseLeave();
  EndMouseTracking(caller);
}

}  // namespace

void BeginMouseTracking(TWinControl* AControl, const TRect& ABounds, IcxMouseTrackingCaller* ACaller) {
  // One timer per caller: a second start while tracking runs is ignored and the first bounds stay.
  if (!ACaller || FindTimer(ACaller)) return;
  if (!g_trackingTimers) g_trackingTimers = new TList;
  auto* t = new TMouseTrackingTimer(nullptr);
  t->Caller = ACaller;
  t->Control = AControl;
  t->Bounds = ABounds;
  if (AControl) {
    // Only the corner is converted and the size is kept: (5, 5)-(25, 15) in a control whose client
    // origin is at (100, 200) becomes (105, 205)-(125, 215).
    const TPoint topLeft = AControl->ClientToScreen(ABounds.TopLeft());
    t->Bounds = TRect(topLeft, TPoint(topLeft.X + ABounds.Width(), topLeft.Y + ABounds.Height()));
  }
  t->SetInterval(10);
  t->SetEnabled(true);
  g_trackingTimers->Add(t);
}

void EndMouseTracking(IcxMouseTrackingCaller* ACaller) {
  TMouseTrackingTimer* t = FindTimer(ACaller);
  if (!t) return;
  g_trackingTimers->Remove(t);
  t->Free();
}

bool IsMouseTracking(IcxMouseTrackingCaller* ACaller) { return FindTimer(ACaller) != nullptr; }

int MouseTrackingCount() { return g_trackingTimers ? g_trackingTimers->Count() : 0; }

// Callers get no TrackedMouseLeave here. The list pointer is cleared with the list, so a later
// query finds no tracking.
void StopAllMouseTracking() {
  if (!g_trackingTimers) return;
  while (g_trackingTimers->Count() > 0) {
    auto* t = static_cast<TMouseTrackingTimer*>(g_trackingTimers->Last());
    g_trackingTimers->Remove(t);
    t->Free();
  }
  FreeAndNil(g_trackingTimers);
}
