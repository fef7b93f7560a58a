// The view's controller: mouse to cells, cursor, the library's drag and drop, hints over
// cut-off texts and the view's activation; the drag-and-drop object and the design
// controller.
#include "cx/gridviews/cxGridCustomView.h"

#include "cx/gridviews/cxGrid.h"
#include "platform/win/winuser.h"

// ---------------------------------------------------------------------------------
// TcxCustomGridController

void TcxCustomGridController::AfterConstruction() {
  // Made here and not in a constructor, so that the virtual class query reaches a descendant's
  // override. Outside design mode the pointer stays null.
  if (GetGridView()->ComponentState().Contains(csDesigning)) designController_ = GetDesignControllerClass()(this);
}

TcxCustomGridController::~TcxCustomGridController() {
  // Goes first: it stops the timer and ends the mouse tracking while the timer and the window
  // still exist.
  HideHint();
  FreeAndNil(hintTimer_);
  FreeAndNil(hintWindow_);
  FreeAndNil(designController_);
}

TcxGridDesignControllerClass TcxCustomGridController::GetDesignControllerClass() {
  return cxClassRef<TcxGridDesignControllerClass, TcxGridDesignController>;
}

void TcxCustomGridController::AfterPaint() {
  if (IsDragAndDropInProcess())
    if (TcxCustomGridDragAndDropObject* object = GetDragAndDropObject()) object->AfterPaint();
}

void TcxCustomGridController::BeforePaint() {
  if (IsDragAndDropInProcess())
    if (TcxCustomGridDragAndDropObject* object = GetDragAndDropObject()) object->BeforePaint();
}

bool TcxCustomGridController::IsOwnHitTest(TcxCustomGridHitTest* AHitTest) {
  // A hit test that is not tied to a view counts as the view's own. One that is tied counts only
  // when it names this view, which keeps out places that belong to another view.
  auto* viewHitTest = dynamic_cast<TcxCustomGridViewHitTest*>(AHitTest);
  return !viewHitTest || viewHitTest->GridView == GetGridView();
}

void TcxCustomGridController::ViewDeactivated() {
  BeforeDeactivate();
  GetGridView()->UpdateSiteTabStop(false);
  // A view that stays visible keeps its site in the parent; only the site of an invisible view is
  // taken out.
  if (!GetGridView()->GetVisible()) GetSite()->SetParent(nullptr);
}

void TcxCustomGridController::ViewActivated() {
  TcxCustomGridView* view = GetGridView();
  view->UpdateSiteTabStop(true);
  GetViewInfo()->DoUpdateSiteVisibility(true);
  TcxCustomGrid* grid = GetControl();
  // The focus moves to the site only when the grid already has it, so activating a view does not
  // take the focus from another control.
  if (grid && grid->IsFocused() && GetSite()->CanFocusNow()) GetSite()->SetFocus();
  // The master's controller hears of it too, and may have a master of its own to tell.
  if (view->IsDetail())
    if (TcxCustomGridView* master = view->GetMasterGridView()) master->Controller()->DetailActivated(view);
}

void TcxCustomGridController::UpdateViewInfo() { GetViewInfo()->UpdateState(); }

TCursor TcxCustomGridController::GetCursorAt(int X, int Y) {
  TcxCustomGridHitTest* hitTest = GetViewInfo()->GetHitTestAt(X, Y);
  return hitTest && IsOwnHitTest(hitTest) ? hitTest->Cursor() : crDefault;
}

bool TcxCustomGridController::CanStartDragAndDrop(TPoint P) {
  TcxCustomGridHitTest* hitTest = GetViewInfo()->GetHitTest(P);
  if (!hitTest || !IsOwnHitTest(hitTest)) return false;
  // No class means that nothing can be dragged from this place, and the press stays an ordinary
  // one.
  TClass objectClass = hitTest->DragAndDropObjectClass();
  if (!objectClass) return false;
  HideHint();
  // The class goes to the site before the site is asked for its drag object, which then gets the
  // press point and the hit test.
  SetDragAndDropObjectClass(objectClass);
  if (TcxCustomGridDragAndDropObject* object = GetDragAndDropObject()) object->Init(P, hitTest);
  return true;
}

bool TcxCustomGridController::IsParentFormActive() {
  TCustomForm* form = GetParentForm(GetSite());
  // A site without a parent form counts as active, otherwise no hint could be shown there.
  if (!form) return true;
  if (form->Active()) return true;
  auto* f = dynamic_cast<TForm*>(form);
  // An MDI frame is not itself the active form while one of its children is, so for it the active
  // application is enough.
  return f && f->FormStyle() == fsMDIForm && Application->Active();
}

TClass TcxCustomGridController::GetHintWindowClass() { return Application->HintWindowClass; }

void TcxCustomGridController::MouseDown(TMouseButton AButton, TShiftState AShift, int X, int Y) {
  // Remembered before the cell sees the press, so that its handler can already ask for it.
  doubleClick_ = AShift.Contains(ssDouble);
  TcxCustomGridHitTest* hitTest = GetViewInfo()->GetHitTestAt(X, Y);
  if (hitTest && hitTest->ViewInfo) hitTest->ViewInfo->MouseDown(hitTest, AButton, AShift);
}

void TcxCustomGridController::MouseMove(TShiftState AShift, int X, int Y) {
  TcxCustomGridHitTest* hitTest = GetViewInfo()->GetHitTestAt(X, Y);
  // A cell that captured the mouse gets the moves even when the pointer has left it. The hit test
  // still tells the pointer's real place and may be null.
  if (TcxCustomGridCellViewInfo* capture = GetMouseCaptureViewInfo()) capture->MouseMove(hitTest, AShift);
  else if (hitTest && hitTest->ViewInfo) hitTest->ViewInfo->MouseMove(hitTest, AShift);
}

void TcxCustomGridController::MouseUp(TMouseButton AButton, TShiftState AShift, int X, int Y) {
  TcxCustomGridHitTest* hitTest = GetViewInfo()->GetHitTestAt(X, Y);
  // The capturing cell comes first here too: it must hear of the release wherever that happens, or
  // it would stay pressed.
  if (TcxCustomGridCellViewInfo* capture = GetMouseCaptureViewInfo()) capture->MouseUp(hitTest, AButton, AShift);
  else if (hitTest && hitTest->ViewInfo) hitTest->ViewInfo->MouseUp(hitTest, AButton, AShift);
}

TcxCustomGridDragAndDropObject* TcxCustomGridController::GetDragAndDropObject() {
  return dynamic_cast<TcxCustomGridDragAndDropObject*>(GetSite()->GetDragAndDropObject());
}

bool TcxCustomGridController::IsDragAndDropInProcess() { return GetSite()->DragAndDropState() == ddpInProcess; }

TcxCustomGridCellViewInfo* TcxCustomGridController::GetMouseCaptureViewInfo() {
  return dynamic_cast<TcxCustomGridCellViewInfo*>(GetSite()->MouseCaptureObject());
}

void TcxCustomGridController::SetDragAndDropObjectClass(TClass Value) { GetSite()->SetDragAndDropObjectClass(Value); }

void TcxCustomGridController::UpdateScrollBars() { GetSite()->UpdateScrollBars(); }

// ---------------------------------------------------------------------------------
// Hints

bool TcxCustomGridController::IsHintShown() const {
  return hintWindow_ && hintWindow_->HandleAllocated() && IsWindowVisible(hintWindow_->Handle());
}

TRect TcxCustomGridController::CalculateHintWindowRect(const TRect& ATextRect, bool AIsMultiLine,
                                                       const AnsiString& AText) {
  // Text of several lines wraps at the width of the cell's text. A single line gets a limit so
  // large that it does not wrap.
  TRect r = hintWindow_->CalcHintRect(AIsMultiLine ? ATextRect.Width() : 107374182, AText, nullptr);
  r.Right -= 6;
  r.Bottom -= 2;
  // Moves the rectangle, measured from 0,0, to the screen position of the text, so that the hint
  // lies over the text it completes.
  const TPoint origin = GetSite()->ClientToScreen(ATextRect.TopLeft());
  OffsetRect(r, origin.X, origin.Y);
  RECT window;
  GetWindowRect(hintWindow_->Handle(), &window);
  // A window never sized yet has no room for its frame: it is measured at some size.
  if (window.Right - window.Left < 8 || window.Bottom - window.Top < 8) {
    hintWindow_->SetBounds(window.Left, window.Top, 16, 16);
    GetWindowRect(hintWindow_->Handle(), &window);
  }
  // The client origin less the window origin is the thickness of the frame. With a frame of 1
  // pixel the rectangle grows by 1 + 2 = 3 pixels on each side.
  const TPoint client = hintWindow_->ClientToScreen(TPoint(0, 0));
  InflateRect(r, client.X - window.Left + 2, client.Y - window.Top + 2);
  FitRectToWorkArea(r, r.TopLeft());
  r.Bottom -= 4;
  return r;
}

void TcxCustomGridController::ShowHint(const TRect& AHintArea, const TRect& ATextRect, TFont* AFont, bool AIsMultiLine,
                                       const AnsiString& AText) {
  if (!IsParentFormActive()) return;
  if (!hintWindow_) {
    hintWindow_ = As<THintWindow>(GetHintWindowClass()->NewInstance(nullptr));
    hintWindow_->SetColor(Application->HintColor());
  } else if (IsHintShown()) {
    // The same text at the same place is already on the screen: nothing is measured or shown
    // again, which avoids flicker while the mouse moves.
    if (hintWindow_->Caption() == AText && hintTextRect_ == ATextRect) return;
    EndMouseTracking(this);
  }
  hintTextRect_ = ATextRect;
  // The font must be set before the next call measures the text with it.
  if (AFont) hintWindow_->Canvas()->SetFont(AFont);
  hintWindow_->ActivateHint(CalculateHintWindowRect(ATextRect, AIsMultiLine, AText), AText);
  // Watches the hint area, which may be larger than the text, for the mouse leaving it.
  BeginMouseTracking(GetSite(), AHintArea, this);
  if (!hintTimer_) {
    hintTimer_ = new TTimer(nullptr);
    // Ten looks a second at the parent form: a hint goes soon after the form is deactivated, even
    // if the mouse does not move.
    hintTimer_->SetInterval(100);
    hintTimer_->SetOnTimer(TNotifyEvent(this, &TcxCustomGridController::HintTimerHandler));
  }
  // The timer object is kept: it may be stopped from its own tick.
  hintTimer_->SetEnabled(true);
}

void TcxCustomGridController::HideHint() {
  if (hintTimer_) hintTimer_->SetEnabled(false);
  EndMouseTracking(this);
  // The handle is asked for only when there is one, since reading Handle would create the window
  // just to hide it.
  if (hintWindow_ && hintWindow_->HandleAllocated()) ShowWindow(hintWindow_->Handle(), SW_HIDE);
}

void TcxCustomGridController::HintTimerHandler(TObject* /*Sender*/) {
  if (!IsParentFormActive()) HideHint();
}

// ---------------------------------------------------------------------------------
// TcxCustomGridDragAndDropObject

TcxCustomGridView* TcxCustomGridDragAndDropObject::GetGridView() const {
  // Null when the drag runs over a control that is not a grid site; GetController passes that null
  // on.
  auto* site = dynamic_cast<TcxGridSite*>(Control());
  return site ? site->GetGridView() : nullptr;
}

TcxCustomGridController* TcxCustomGridDragAndDropObject::GetController() const {
  TcxCustomGridView* view = GetGridView();
  return view ? view->Controller() : nullptr;
}

void TcxCustomGridDragAndDropObject::AfterDragAndDrop(bool Accepted) {
  TcxDragAndDropObject::AfterDragAndDrop(Accepted);
  // Only an accepted drop changed something that the form designer has to know of.
  if (Accepted) Control()->NotifyDesigner();
}

// ---------------------------------------------------------------------------------
// TcxGridDesignController

TObject* TcxGridDesignController::GetDesignObject(TObject* AObject) {
  // A pattern view's objects are the designed ones themselves. An object of any other view stands
  // for one of its pattern, and the selection works on that one.
  if (controller_->GetGridView()->IsPattern()) return AObject;
  return controller_->GetPatternObject(AObject);
}

void TcxGridDesignController::UnselectObject(TObject* AObject) {
  TcxCustomGrid* grid = controller_->GetGridView()->GetControl();
  if (grid && grid->Designer()) grid->Designer()->UnselectObject(GetDesignObject(AObject));
}
