// The customization form: its page of items, the list that starts the grid's drag and
// drop for a row dragged out of it, the form following the view and the application,
// and the controller's Customization switch that shows and hides it.
#include "cx/gridviews/cxGridCustomizationForm.h"

#include "cx/gridviews/cxGrid.h"
#include "cx/gridviews/cxGridStrs.h"
#include "platform/core/owned.h"
#include "platform/gdi/gdi.h"
#include "platform/win/winuser.h"

// ---------------------------------------------------------------------------------
// TcxCustomGridTableItemsInnerListBox

TcxCustomGridTableItemsInnerListBox::TcxCustomGridTableItemsInnerListBox(TComponent* AOwner) : TcxInnerListBox(AOwner) {
  SetSorted(true);
  // Fixed owner drawing means one height for all rows, which is why a single SetItemHeight is
  // enough.
  SetStyle(lbOwnerDrawFixed);
  UpdateBorderStyle();
}

TcxCustomGridTableItemsListBox* TcxCustomGridTableItemsInnerListBox::GetItemsListBox() {
  // Null while the container is not an items list box, so each caller checks the result before
  // using it.
  return dynamic_cast<TcxCustomGridTableItemsListBox*>(Container());
}

void TcxCustomGridTableItemsInnerListBox::UpdateBorderStyle() {
  TcxCustomGridTableItemsListBox* outer = GetItemsListBox();
  TcxLookAndFeel* lookAndFeel = outer ? outer->GetStyle()->LookAndFeel() : LookAndFeel();
  // A header frame wider than one pixel goes with a real window border. At a width of 1 the style
  // is bsNone, and WndProc draws a thin edge itself.
  SetBorderStyle(lookAndFeel->GetPainter()->GetHeaderFrameWidth() > 1 ? bsSingle : bsNone);
}

void TcxCustomGridTableItemsInnerListBox::UpdateItemHeight() {
  // Nothing is lost by leaving early: CreateWnd sets the height itself just before the window is
  // made.
  if (!HandleAllocated()) return;
  if (TcxCustomGridTableItemsListBox* outer = GetItemsListBox()) SetItemHeight(outer->GetItemHeight());
}

void TcxCustomGridTableItemsInnerListBox::InvalidateIfCreated() {
  // Border and row height are recomputed before the repaint, so a changed font or look and feel
  // does not leave rows at the old height.
  UpdateBorderStyle();
  UpdateItemHeight();
  TcxInnerListBox::InvalidateIfCreated();
}

void TcxCustomGridTableItemsInnerListBox::CreateParams(TCreateParams& Params) {
  TcxInnerListBox::CreateParams(Params);
  // Repaints the whole list when its height changes, not just the newly exposed strip.
  Params.WindowClass.style |= CS_VREDRAW;
}

void TcxCustomGridTableItemsInnerListBox::CreateWnd() {
  // The height goes in before the window exists: a later change recreates the window,
  // which must not happen while it is being created.
  if (TcxCustomGridTableItemsListBox* outer = GetItemsListBox()) SetItemHeight(outer->GetItemHeight());
  TcxInnerListBox::CreateWnd();
}

void TcxCustomGridTableItemsInnerListBox::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case WM_NCCALCSIZE:
      // The base has to compute the client rectangle first. It is then shrunk by one pixel on each
      // side, for example from 100 by 50 to 98 by 48, which leaves the frame that WM_NCPAINT draws
      // on.
      TcxInnerListBox::WndProc(Message);
      if (!HasBorder()) {
        auto* params = reinterpret_cast<NCCALCSIZE_PARAMS*>(Message.LParam);
        InflateRect(params->rgrc[0], -1, -1);
      }
      return;
    case WM_NCPAINT:
      TcxInnerListBox::WndProc(Message);
      if (!HasBorder() && HandleAllocated()) {
        // The edge lies outside the client area, so it needs the window's DC, which must be
        // released again below.
        HDC dc = GetWindowDC(Handle());
        RECT r;
        GetWindowRect(Handle(), &r);
        // GetWindowRect answers in screen coordinates while a window DC starts at 0,0. A window at
        // (300, 200)-(480, 500) becomes (0, 0)-(180, 300).
        OffsetRect(r, -r.Left, -r.Top);
        DrawEdge(dc, &r, BDR_SUNKENOUTER, BF_RECT);
        ReleaseDC(Handle(), dc);
      }
      return;
    case WM_CANCELMODE:
      TcxInnerListBox::WndProc(Message);
      // Disarms a pending drag; otherwise the next mouse move could still start it.
      dragItemIndex_ = -1;
      return;
    default: TcxInnerListBox::WndProc(Message);
  }
}

void TcxCustomGridTableItemsInnerListBox::DrawItem(int Index, const TRect& Rect, TOwnerDrawState State) {
  TcxCustomGridTableItemsListBox* outer = GetItemsListBox();
  if (!outer) return;
  const bool focused = State.Contains(odFocused);
  outer->DrawItem(CxCanvas(), Rect, focused, Index);
  // Drawn after the row, because the row's fill would paint over the focus rectangle.
  if (focused) CxCanvas()->Canvas()->DrawFocusRect(Rect);
}

void TcxCustomGridTableItemsInnerListBox::KeyDown(Word& Key, TShiftState Shift) {
  TcxInnerListBox::KeyDown(Key, Shift);
  // Key is passed by reference and tested after the base has seen it, so an Escape that the base
  // clears does not cancel the drag here.
  if (Key != VK_ESCAPE) return;
  TcxCustomGridTableItemsListBox* outer = GetItemsListBox();
  TcxCustomGridTableView* view = outer ? outer->GetGridView() : nullptr;
  if (TcxGridSite* site = view ? view->GetSite() : nullptr) site->FinishDragAndDrop(false);
}

void TcxCustomGridTableItemsInnerListBox::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TcxInnerListBox::MouseDown(Button, Shift, X, Y);
  if (Button != mbLeft) return;
  // With true, a point below the last row gives -1 and not the nearest row, so pressing on empty
  // space arms nothing.
  const int index = ItemAtPos(TPoint(X, Y), true);
  if (index == -1) return;
  // This only arms the drag; MouseMove decides whether it starts, and MouseUp or WM_CANCELMODE
  // disarms it.
  dragItemIndex_ = index;
  mouseDownPos_ = TPoint(X, Y);
}

void TcxCustomGridTableItemsInnerListBox::MouseMove(TShiftState Shift, int X, int Y) {
  TcxInnerListBox::MouseMove(Shift, X, Y);
  if (dragItemIndex_ == -1) return;
  // The press stays a click while the pointer is both within the drag threshold and on the same
  // row. Pressing on the last pixel of a row and moving one pixel down therefore starts the drag
  // at once.
  if (WithinDragThreshold(mouseDownPos_, X, Y) && ItemAtPos(TPoint(X, Y), true) == dragItemIndex_) return;
  const int index = dragItemIndex_;
  // Disarmed before anything else, so further moves of the same press neither start a second drag
  // nor retry one that found no site or no hit test.
  dragItemIndex_ = -1;
  TcxCustomGridTableItemsListBox* outer = GetItemsListBox();
  TcxCustomGridTableView* view = outer ? outer->GetGridView() : nullptr;
  TcxGridSite* site = view ? view->GetSite() : nullptr;
  if (!site) return;
  // GetDragHitTest answers for the row at ItemIndex, so the pressed row has to be selected before
  // it is asked.
  SetItemIndex(index);
  TcxCustomGridHitTest* hitTest = outer->GetDragHitTest();
  TClass objectClass = hitTest ? hitTest->DragAndDropObjectClass() : nullptr;
  if (!objectClass) return;
  // The drag begins where the button went down and not where the threshold was crossed. The point
  // goes from list to screen to site coordinates, since the site runs the drag.
  const TPoint p = site->ScreenToClient(ClientToScreen(mouseDownPos_));
  // The order matters: the class is set before the controller is asked for its drag object, and
  // that object gets its start point and hit test before the site begins the drag.
  view->Controller()->SetDragAndDropObjectClass(objectClass);
  if (TcxCustomGridDragAndDropObject* object = view->Controller()->GetDragAndDropObject()) object->Init(p, hitTest);
  site->BeginDragAndDrop();
}

void TcxCustomGridTableItemsInnerListBox::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TcxInnerListBox::MouseUp(Button, Shift, X, Y);
  dragItemIndex_ = -1;
}

// ---------------------------------------------------------------------------------
// TcxCustomGridTableItemsListBox

TcxCustomGridTableItemsListBox::TcxCustomGridTableItemsListBox(TComponent* AOwner) : TcxListBox(AOwner) {
  // The outer control shows no border of its own; the inner list box supplies the frame.
  GetStyle()->SetBorderStyle(cbsNone);
  GetStyle()->SetHotTrack(false);
  // The view is reached through the owning form, so look and feel follows the grid only when the
  // owner is a customization form with a controller.
  if (TcxCustomGridTableView* view = GetGridView())
    if (TcxCustomGrid* grid = view->GetControl()) GetStyle()->LookAndFeel()->SetMasterLookAndFeel(grid->LookAndFeel());
  GetStyle()->SetTransparentBorder(false);
}

TcxCustomGridTableCustomizationForm* TcxCustomGridTableItemsListBox::GetForm() const {
  return dynamic_cast<TcxCustomGridTableCustomizationForm*>(Owner());
}

TcxCustomGridTableView* TcxCustomGridTableItemsListBox::GetGridView() const {
  TcxCustomGridTableCustomizationForm* form = GetForm();
  return form ? form->GetGridView() : nullptr;
}

int TcxCustomGridTableItemsListBox::GetItemHeight() {
  // Measured off-screen: the list's own window may be in the making.
  TOwned<TBitmap> bitmap(new TBitmap);
  bitmap->Canvas()->Font()->Assign(GetInnerListBox()->Font());
  // "Qq" covers a capital and a descender; the 4 adds room around the text, so a text height of 13
  // gives rows of 17 pixels.
  return bitmap->Canvas()->TextHeight("Qq") + 4;
}

void TcxCustomGridTableItemsListBox::DrawItem(TcxCanvas* ACanvas, const TRect& R, bool /*AFocused*/, int AIndex) {
  ACanvas->Canvas()->FillRect(R);
  TRect text = R;
  // Only the text is inset by 2 pixels at the sides; the fill above covers the full row, leaving
  // no unpainted strips.
  InflateRect(text, -2, 0);
  ACanvas->DrawText(Items()->Strings(AIndex), text, tfAlignVCenter | tfSingleLine);
}

void TcxCustomGridTableItemsListBox::RefreshItems() {
  if (auto* inner = dynamic_cast<TcxCustomGridTableItemsInnerListBox*>(GetInnerListBox())) {
    // The inner list box was made before it knew this list box's look and feel.
    inner->UpdateBorderStyle();
    inner->UpdateItemHeight();
  }
}

// ---------------------------------------------------------------------------------
// TcxCustomGridTableCustomizationForm

TcxCustomGridTableCustomizationForm::TcxCustomGridTableCustomizationForm(TcxCustomGridTableController* AController)
    : TForm(nullptr), controller_(AController) {
  SetCaption(GetTranslatedResString(&scxGridCustomizationFormCaption));
  SetBorderStyle(bsSizeToolWin);
  // The font is taken over here because CalculateConsts measures it later, in AfterConstruction.
  if (TcxCustomGrid* grid = AController->GetControl()) Font()->Assign(grid->Font());
}

void TcxCustomGridTableCustomizationForm::AfterConstruction() {
  // The measures come first: the page control's bounds are inset by borderWidth_, which is still 0
  // until they are calculated.
  CalculateConsts();
  CreateControls();
}

void TcxCustomGridTableCustomizationForm::BeforeDestruction() {
  // The timer is created without an owner, so the form has to free it itself.
  FreeAndNil(visibilityTimer_);
  TForm::BeforeDestruction();
}

TcxCustomGridTableCustomizationForm::~TcxCustomGridTableCustomizationForm() {
  BeforeDestructionOnce();
  // Only forgets this form: it is being destroyed.
  if (TcxCustomGridTableController* controller = controller_) {
    // Cleared first, so the form no longer reaches the controller while it is being switched off.
    // When the controller itself frees the form it has already detached it, and this branch is
    // skipped.
    controller_ = nullptr;
    controller->SetCustomization(false);
  }
}

void TcxCustomGridTableCustomizationForm::CalculateConsts() {
  Canvas()->Font()->Assign(Font());
  const int h = Canvas()->TextHeight("Qq");
  // Integer division sets the steps: a text height of 13 gives a border of 2 and a spacing of 4.
  // Spacing is twice the rounded border and not h / 3, so a height of 16 also gives 4, not 5.
  borderWidth_ = h / 6;
  spacing_ = 2 * (h / 6);
}

void TcxCustomGridTableCustomizationForm::CreateControls() {
  // This has to run before the list box is made, because CreatePages sets itemsPage_, which
  // becomes the list box's parent.
  CreatePageControl();
  CreateItemsListBox();
}

void TcxCustomGridTableCustomizationForm::GetItemsPageClientRect(TRect& R) { R = itemsPage_->ClientRect(); }

bool TcxCustomGridTableCustomizationForm::GetItemsPageVisible() {
  TcxCustomGridTableView* view = GetGridView();
  // The items page shows its tab only where the view allows moving items; the page and its list
  // are created either way.
  return view && view->OptionsCustomize()->AllowItemMoving();
}

void TcxCustomGridTableCustomizationForm::GetContentBounds(TRect& R) {
  R = ClientRect();
  InflateRect(R, -borderWidth_, -borderWidth_);
}

void TcxCustomGridTableCustomizationForm::CreatePages() {
  AnsiString caption;
  GetItemsPageCaption(caption);
  itemsPage_ = CreatePage(caption, GetItemsPageVisible());
}

void TcxCustomGridTableCustomizationForm::RefreshData() {
  // There is no list before CreateControls has run, and a refresh that early is simply dropped.
  if (itemsListBox_) itemsListBox_->RefreshItems();
}

TcxTabSheet* TcxCustomGridTableCustomizationForm::CreatePage(const AnsiString& ACaption, bool ATabVisible) {
  auto* page = new TcxTabSheet(pageControl_);
  page->SetPageControl(pageControl_);
  page->SetCaption(ACaption);
  page->SetTabVisible(ATabVisible);
  return page;
}

void TcxCustomGridTableCustomizationForm::CreatePageControl() {
  pageControl_ = new TcxPageControl(this);
  // The bounds below come from the form's client size at this moment. CreateCustomizationForm
  // resizes the form afterwards, and anchoring to all four sides keeps the margins through that
  // and any later resize.
  pageControl_->SetAnchors({akLeft, akTop, akRight, akBottom});
  TRect r;
  GetPageControlBounds(r);
  pageControl_->SetBounds(r.Left, r.Top, r.Width(), r.Height());
  pageControl_->SetFocusable(false);
  pageControl_->SetHotTrack(true);
  if (TcxCustomGrid* grid = controller_->GetControl())
    pageControl_->LookAndFeel()->SetMasterLookAndFeel(grid->LookAndFeel());
  pageControl_->SetParent(this);
  CreatePages();
}

void TcxCustomGridTableCustomizationForm::CreateItemsListBox() {
  // The cast is unchecked, so an override of GetItemsListBoxClass must return a class derived from
  // TcxCustomGridTableItemsListBox. Passing the form as owner is what lets the list find its form
  // and view.
  itemsListBox_ = static_cast<TcxCustomGridTableItemsListBox*>(GetItemsListBoxClass()->NewInstance(this));
  itemsListBox_->SetAlign(alClient);
  itemsListBox_->SetParent(itemsPage_);
  itemsListBox_->RefreshItems();
}

void TcxCustomGridTableCustomizationForm::CreateParams(TCreateParams& Params) {
  TForm::CreateParams(Params);
  // A popup window with the site as its parent handle is an owned window: Windows keeps it above
  // the grid's window without clipping it to the grid.
  Params.Style |= WS_POPUP;
  if (TcxCustomGridTableView* view = GetGridView())
    if (TcxGridSite* site = view->GetSite()) Params.WndParent = site->Handle();
}

void TcxCustomGridTableCustomizationForm::DoShow() {
  // A form shown again keeps its running timer, so there is one timer at most.
  if (!visibilityTimer_) {
    visibilityTimer_ = new TTimer(nullptr);
    visibilityTimer_->SetInterval(100);
    visibilityTimer_->SetOnTimer(TNotifyEvent(this, &TcxCustomGridTableCustomizationForm::CheckVisibility));
  }
  TForm::DoShow();
}

void TcxCustomGridTableCustomizationForm::DoClose(TCloseAction& Action) {
  // The checks stop before the form goes. With caFree the form is destroyed after closing, and its
  // destructor then turns the controller's customization off.
  FreeAndNil(visibilityTimer_);
  Action = caFree;
  TForm::DoClose(Action);
}

void TcxCustomGridTableCustomizationForm::CheckVisibility(TObject* /*Sender*/) {
  if (!controller_ || ComponentState().Contains(csDestroying)) return;
  TCustomForm* mainForm = Application->MainForm();
  // Hidden as the system hides a minimised window's popups: the window goes, Visible
  // stays, so that showing it again never activates it.
  if (mainForm && mainForm->HandleAllocated() && IsIconic(mainForm->Handle())) {
    // The check runs every 100 ms, so the window is hidden only if it is still showing.
    if (HandleAllocated() && IsWindowVisible(Handle())) ShowWindow(Handle(), SW_HIDE);
    return;
  }
  TcxCustomGridTableView* view = GetGridView();
  TcxGridSite* site = view->GetSite();
  // IsWindowVisible also takes the site's parents into account, so hiding a tab or panel around
  // the grid ends customization just as hiding the view does.
  if (!view->GetVisible() || !site || !site->HandleAllocated() || !IsWindowVisible(site->Handle())) {
    // Ending customization frees this form: the controller releases it once this
    // handler has returned.
    checkingVisibility_ = true;
    // DestroyCustomizationForm reads this flag to choose between Release and Free. The reset also
    // runs if SetCustomization throws, and it touches the form, so the form must outlive this
    // block.
    auto done = Finally([this] { checkingVisibility_ = false; });
    controller_->SetCustomization(false);
    return;
  }
  // Reached when the application is back from being minimised. The window returns without taking
  // the focus, and SetVisible keeps the property in step with it.
  if (!HandleAllocated() || !IsWindowVisible(Handle())) {
    ShowWindow(Handle(), SW_SHOWNOACTIVATE);
    SetVisible(true);
  }
}

// ---------------------------------------------------------------------------------
// The controller's switch

TcxCustomGridTableCustomizationFormClass TcxCustomGridTableController::GetCustomizationFormClass() {
  return cxClassRef<TcxCustomGridTableCustomizationFormClass, TcxCustomGridTableCustomizationForm>;
}

void TcxCustomGridTableController::GetCustomizationFormBounds(TRect& R) {
  // Bounds that are not empty are used exactly as they are and skip the adjustment hook below.
  if (!IsRectEmpty(CustomizationFormBounds)) {
    R = CustomizationFormBounds;
    return;
  }
  TcxGridSite* site = GetSite();
  const TRect client = site->ClientRect();
  const TPoint corner = site->ClientToScreen(TPoint(client.Right, client.Bottom));
  // The default is 180 by 300 pixels inside the site's bottom right corner: with that corner at
  // (1000, 800) on screen the form gets (820, 500)-(1000, 800).
  R = TRect(corner.X - 180, corner.Y - 300, corner.X, corner.Y);
  AdjustCustomizationFormDefaultBounds(R);
}

void TcxCustomGridTableController::CreateCustomizationForm() {
  // Construction takes two steps because virtual calls made in a base constructor would not reach
  // the concrete form. AfterConstruction, called on the finished object, builds the pages and the
  // list through the concrete overrides.
  customizationForm_ = GetCustomizationFormClass()(this);
  customizationForm_->AfterConstruction();
  TRect r;
  GetCustomizationFormBounds(r);
  // The final bounds are set before Show, so the form does not appear at one place and then jump
  // to another.
  customizationForm_->SetBounds(r.Left, r.Top, r.Width(), r.Height());
  customizationForm_->Show();
}

void TcxCustomGridTableController::DestroyCustomizationForm() {
  TcxCustomGridTableCustomizationForm* form = customizationForm_;
  // The pointer is dropped first, so nothing reaches the form through the controller while it
  // goes. A form already in its destructor is only forgotten, since freeing it here would destroy
  // it twice.
  customizationForm_ = nullptr;
  if (!form || form->ComponentState().Contains(csDestroying)) return;
  // Without this the form's destructor would call SetCustomization on the controller again.
  form->DetachController();
  // From the form's own visibility check the form goes once the check has returned.
  if (form->IsCheckingVisibility()) form->Release();
  else form->Free();
}

void TcxCustomGridTableController::SetCustomization(bool Value) {
  // A detail template cannot open the form, but switching off still passes so that the state can
  // be cleared.
  if (Value && GetTableView()->DataController()->IsDetailTemplate()) return;
  if (Value == customization_) return;
  // Set before the form is made or destroyed, so a nested call with the same value returns at the
  // check above.
  customization_ = Value;
  if (Value) CreateCustomizationForm();
  else DestroyCustomizationForm();
  // The grid and the view are told only after the form has been created or let go, so handlers see
  // the new state.
  if (TcxCustomGrid* grid = GetControl()) grid->GridSendNotification(gnkCustomization, nullptr);
  GetTableView()->DoCustomizationVisibleChanged();
}

void TcxCustomGridTableController::RefreshCustomizationForm() {
  if (customizationForm_) customizationForm_->RefreshData();
}

// ---------------------------------------------------------------------------------
// The form in the view's hit tests

TcxCustomGridHitTest* TcxCustomGridTableViewInfo::GetCustomizationFormHitTest(TPoint P) {
  TcxCustomGridTableController* controller = GetController();
  TcxCustomGridTableCustomizationForm* form = controller ? controller->CustomizationForm() : nullptr;
  TcxGridSite* site = Site();
  if (!form || !site || !form->HandleAllocated() || !IsWindowVisible(form->Handle())) return nullptr;
  RECT bounds;
  GetWindowRect(form->Handle(), &bounds);
  // P is in the site's client coordinates and the form's rectangle is in screen coordinates, so
  // the point is converted before the two are compared.
  if (!PtInRect(bounds, site->ClientToScreen(P))) return nullptr;
  auto* hit =
      static_cast<TcxGridCustomizationFormHitTest*>(GetGridHitTest(TcxGridCustomizationFormHitTest::StaticClass(), P));
  if (hit) {
    // The hit names the view but carries no view info, because the form is a separate window and
    // not an element the view laid out.
    hit->GridView = GetGridView();
    hit->ViewInfo = nullptr;
  }
  return hit;
}
