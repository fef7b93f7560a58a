// The inner list box with its library scroll bars, and the styled list box around it.
#include "cx/editors/text/cxListBox.h"

#include "cx/editors/text/cxContainerAccess.h"
#include "platform/core/owned.h"
#include "platform/core/stringlist.h"
#include "platform/core/sysutils.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/vclmsg.h"
#include "platform/win/winuser.h"

namespace {

// The messages after which the native bars may have changed.
bool ChangesListScrollBars(const TMessage& M) {
  // Turning redraw off is left out: the bars are read again once it is turned back on.
  switch (M.Msg) {
    case WM_SETREDRAW: return M.WParam != 0;
    case WM_WINDOWPOSCHANGED:
    case WM_HSCROLL:
    case WM_VSCROLL:
    case LB_ADDSTRING:
    case LB_INSERTSTRING:
    case LB_DELETESTRING:
    case LB_RESETCONTENT:
    case LB_SETCURSEL:
    case LB_SETHORIZONTALEXTENT:
    case LB_SETTOPINDEX:
    case LB_SETCARETINDEX:
    case WM_MOUSEWHEEL:
    case CM_WININICHANGE: return true;
    default: return false;
  }
}

}  // namespace

// Runs the container's MouseDown for a press on its inner control, with the inner mark set just
// for that call.
void ContainerInnerMouseDown(TcxContainer* C, TMouseButton Button, TShiftState Shift, int X, int Y) {
  (C->*&cxcontainer_detail::TcxContainerAccess::SetInnerMouseDown)(true);
  // Takes the mark back even when a mouse handler raises.
  auto done = Finally([C] { (C->*&cxcontainer_detail::TcxContainerAccess::SetInnerMouseDown)(false); });
  (C->*&cxcontainer_detail::TcxContainerAccess::MouseDown)(Button, Shift, X, Y);
}

// ---------------------------------------------------------------------------------
// TcxCustomInnerListBox

TcxCustomInnerListBox::TcxCustomInnerListBox(TComponent* AOwner) : TListBox(AOwner) {
  SetBorderStyle(bsNone);
  SetControlStyle((ControlStyle() - csOpaque) + csDoubleClicks);
  SetParentColor(false);
  SetParentFont(true);
  cxCanvas_ = new TcxCanvas(Canvas());
  // Made before the bars, because makeBar sets it as their master.
  lookAndFeel_ = new TcxLookAndFeel(this);
  lookAndFeel_->OnChanged = TcxLookAndFeelChangedEvent(this, &TcxCustomInnerListBox::LookAndFeelChanged);
  // Both bars start hidden and without a parent; UpdateScrollBar places them once the native bar
  // shows. The free notification lets Notification clear the pointer when a bar dies first.
  auto makeBar = [this](TScrollBarKind AKind) {
    auto* bar = new TcxScrollBar(this);
    bar->FreeNotification(this);
    bar->SetKind(AKind);
    bar->SetSmallChange(1);
    bar->SetVisible(false);
    bar->LookAndFeel()->SetMasterLookAndFeel(lookAndFeel_);
    return bar;
  };
  horzScrollBar_ = makeBar(sbHorizontal);
  horzScrollBar_->OnScroll = TScrollEvent(this, &TcxCustomInnerListBox::HScrollHandler);
  vertScrollBar_ = makeBar(sbVertical);
  vertScrollBar_->OnScroll = TScrollEvent(this, &TcxCustomInnerListBox::VScrollHandler);
}

void TcxCustomInnerListBox::BeforeDestruction() {
  // Set before anything is freed, so that messages arriving during destruction no longer update
  // the bars.
  destroying_ = true;
  // A bar on the container goes with the list box's owned components; one that never
  // got a parent is freed here.
  for (TcxScrollBar** bar : {&horzScrollBar_, &vertScrollBar_})
    if (*bar && !(*bar)->Parent()) FreeAndNil(*bar);
  TListBox::BeforeDestruction();
}

TcxCustomInnerListBox::~TcxCustomInnerListBox() {
  BeforeDestructionOnce();
  FreeAndNil(lookAndFeel_);
  FreeAndNil(cxCanvas_);
}

// Clears the pointer to a bar freed elsewhere. The bar pointers can therefore be null, and code
// using them has to test.
void TcxCustomInnerListBox::Notification(TComponent* AComponent, TOperation Operation) {
  TListBox::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  if (AComponent == horzScrollBar_) horzScrollBar_ = nullptr;
  if (AComponent == vertScrollBar_) vertScrollBar_ = nullptr;
}

void TcxCustomInnerListBox::LookAndFeelChanged(TcxLookAndFeel*, TcxLookAndFeelValues) { InvalidateIfCreated(); }

void TcxCustomInnerListBox::InvalidateIfCreated() {
  // Without a window there is nothing to repaint.
  if (HandleAllocated()) Invalidate();
}

// Lays a library bar over the native one: takes its rectangle and state from the system, places
// the library bar on the list box's parent and copies range, page and position. If the native bar
// is hidden, the library bar is emptied and hidden too.
void TcxCustomInnerListBox::UpdateScrollBar(TcxScrollBar* ABar) {
  if (!ABar) return;
  bool visible = false;
  TRect bounds;
  if (Parent()) {
    SCROLLBARINFO info{};
    // Windows checks cbSize against the size of the structure: 4 + 16 for the rectangle + 16 for
    // four numbers + 24 for six states = 60.
    info.cbSize = 60;
    if (GetScrollBarInfo(Handle(), ABar->Kind() == sbHorizontal ? OBJID_HSCROLL : OBJID_VSCROLL, &info) &&
        (info.rgstate[0] & (STATE_SYSTEM_INVISIBLE | STATE_SYSTEM_OFFSCREEN)) == 0) {
      visible = true;
      ABar->SetEnabled((info.rgstate[0] & STATE_SYSTEM_UNAVAILABLE) == 0 && ABar->Parent() &&
                       ABar->Parent()->Enabled());
      // The bar is a sibling of the list box, so its bounds have to be in the parent's client
      // coordinates.
      const TPoint tl = Parent()->ScreenToClient(TPoint{info.rcScrollBar.Left, info.rcScrollBar.Top});
      const TPoint br = Parent()->ScreenToClient(TPoint{info.rcScrollBar.Right, info.rcScrollBar.Bottom});
      bounds = TRect(tl, br);
      // A rectangle that starts outside the parent or is larger than the list box cannot be a
      // usable position, so the bar is treated as hidden.
      if (bounds.Left < 0 || bounds.Top < 0 || bounds.Width() > Width() || bounds.Height() > Height()) visible = false;
      else ABar->SetBounds(bounds.Left, bounds.Top, bounds.Width(), bounds.Height());
    }
  }
  if (visible) {
    // Changing the parent and the order of windows can send messages that lead back to
    // UpdateScrollBars, which returns while this lock is held.
    scrollBarsLockCount_.Begin();
    auto unlock = Finally([this] { scrollBarsLockCount_.End(); });
    ABar->SetParent(Parent());
    ABar->SetCtl3D(false);
    ABar->BringToFront();
  } else {
    ABar->SetBounds(0, 0, 0, 0);
  }
  ABar->SetVisible(visible);
  if (!visible) return;
  SCROLLINFO si{};
  si.cbSize = 28;
  si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS;
  GetScrollInfo(Handle(), ABar->Kind() == sbHorizontal ? SB_HORZ : SB_VERT, &si);
  // Keeps the page within the maximum and not negative: a maximum of 3 with a page of 10 gives a
  // page of 3.
  if (si.nMax < static_cast<int>(si.nPage)) si.nPage = static_cast<UINT>(std::max(si.nMax, 0));
  ABar->SetScrollParams(si.nMin, si.nMax, si.nPos, static_cast<int>(si.nPage), true);
}

// Does nothing while a bar is being placed, during destruction or before the window exists; asking
// for the handle would otherwise create it.
void TcxCustomInnerListBox::UpdateScrollBars() {
  if (destroying_ || ComponentState().Contains(csDestroying) || scrollBarsLockCount_.Locked() ||
      !IsGetScrollBarInfoAvailable() || !HandleAllocated())
    return;
  // Keeps a WM_NCCALCSIZE that arrives meanwhile from starting a second update.
  scrollBarsCalculating_ = true;
  auto done = Finally([this] { scrollBarsCalculating_ = false; });
  UpdateScrollBar(horzScrollBar_);
  UpdateScrollBar(vertScrollBar_);
}

// Passes a scroll of the library bar to the native list as WM_HSCROLL.
void TcxCustomInnerListBox::HScrollHandler(TObject* /*Sender*/, TScrollCode ScrollCode, int& ScrollPos) {
  if (!HandleAllocated()) return;
  TMessage m;
  m.Msg = WM_HSCROLL;
  // The position goes into the high word and the code into the low word: position 5 with code 4
  // gives 0x00050004.
  m.WParam = static_cast<WPARAM>((static_cast<unsigned>(ScrollPos) << 16) | static_cast<unsigned>(ScrollCode));
  m.LParam =
      horzScrollBar_ && horzScrollBar_->HandleAllocated() ? reinterpret_cast<LPARAM>(horzScrollBar_->Handle()) : 0;
  // Calls the base handler directly, which passes by both the container's
  // InnerControlDefaultHandler and the bar update in WndProc.
  TListBox::DefaultHandler(m);
  // The list may stop short of the requested position, so the bar gets back the one really
  // reached.
  ScrollPos = GetScrollPos(Handle(), SB_HORZ);
}

void TcxCustomInnerListBox::VScrollHandler(TObject* /*Sender*/, TScrollCode ScrollCode, int& ScrollPos) {
  if (!HandleAllocated()) return;
  // For line steps ScrollPos is already the new top row and is set directly; the other codes go
  // through WM_VSCROLL as in HScrollHandler.
  if (ScrollCode == scLineUp || ScrollCode == scLineDown) {
    SetTopIndex(ScrollPos);
  } else {
    TMessage m;
    m.Msg = WM_VSCROLL;
    m.WParam = static_cast<WPARAM>((static_cast<unsigned>(ScrollPos) << 16) | static_cast<unsigned>(ScrollCode));
    m.LParam =
        vertScrollBar_ && vertScrollBar_->HandleAllocated() ? reinterpret_cast<LPARAM>(vertScrollBar_->Handle()) : 0;
    TListBox::DefaultHandler(m);
  }
  ScrollPos = GetScrollPos(Handle(), SB_VERT);
}

// Finds the corner between the two bars, in window coordinates of the list box. False unless both
// bars are visible.
bool TcxCustomInnerListBox::GetSizeGripRect(TRect& R) {
  if (!horzScrollBar_ || !vertScrollBar_ || !horzScrollBar_->Visible() || !vertScrollBar_->Visible() || !Parent())
    return false;
  // The left edge of the vertical bar and the top of the horizontal one meet at the corner. Both
  // are in the parent's coordinates, hence the way through the screen.
  TPoint p{vertScrollBar_->Left(), horzScrollBar_->Top()};
  p = ScreenToClient(Parent()->ClientToScreen(p));
  // Client to window coordinates of the list box (it has no frame of its own).
  RECT window;
  ::GetWindowRect(Handle(), &window);
  POINT origin{0, 0};
  ::ClientToScreen(Handle(), &origin);
  p.X += origin.X - window.Left;
  p.Y += origin.Y - window.Top;
  R = TRect(p.X, p.Y, p.X + vertScrollBar_->Width(), p.Y + horzScrollBar_->Height());
  return true;
}

void TcxCustomInnerListBox::PaintSizeGrip() {
  TRect r;
  if (!IsGetScrollBarInfoAvailable() || !GetSizeGripRect(r)) return;
  // The corner lies outside the client area, so a window DC is needed; it has to be released,
  // while the system brush must not be deleted.
  HDC dc = GetWindowDC(Handle());
  HBRUSH brush = GetSysColorBrush(COLOR_BTNFACE);
  FillRect(dc, &r, brush);
  ReleaseDC(Handle(), dc);
}

// Keys, mouse, drag and drop go to the container.

void TcxCustomInnerListBox::KeyDown(Word& Key, TShiftState Shift) {
  // The container sees the key first and can swallow it by setting it to 0; the list box then does
  // not get it.
  if (container_) ContainerKeyDown(container_, Key, Shift);
  if (Key != 0) TListBox::KeyDown(Key, Shift);
}

void TcxCustomInnerListBox::KeyUp(Word& Key, TShiftState Shift) {
  // Tab is dropped before the container sees it.
  if (Key == VK_TAB) Key = 0;
  if (container_) ContainerKeyUp(container_, Key, Shift);
  if (Key != 0) TListBox::KeyUp(Key, Shift);
}

void TcxCustomInnerListBox::KeyPress(char& Key) {
  if (Key == '\t') Key = 0;
  if (container_ && Key != 0) ContainerKeyPress(container_, Key);
  // Enter is shown to the container but kept from the list box.
  if (Key == '\r') Key = 0;
  if (Key != 0) TListBox::KeyPress(Key);
}

void TcxCustomInnerListBox::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TListBox::MouseDown(Button, Shift, X, Y);
  // The container expects its own coordinates, so the inner position is added: x 5 in a list box
  // at Left 2 becomes 7. The other mouse and drag methods do the same.
  if (container_) ContainerInnerMouseDown(container_, Button, Shift, X + Left(), Y + Top());
}

void TcxCustomInnerListBox::MouseMove(TShiftState Shift, int X, int Y) {
  TListBox::MouseMove(Shift, X, Y);
  if (container_) ContainerMouseMove(container_, Shift, X + Left(), Y + Top());
}

void TcxCustomInnerListBox::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TListBox::MouseUp(Button, Shift, X, Y);
  if (container_) ContainerMouseUp(container_, Button, Shift, X + Left(), Y + Top());
}

bool TcxCustomInnerListBox::DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) {
  // The list box scrolls only if the container did not use the wheel.
  if (container_ && ContainerMouseWheel(container_, Shift, WheelDelta, MousePos)) return true;
  return TListBox::DoMouseWheel(Shift, WheelDelta, MousePos);
}

void TcxCustomInnerListBox::Click() {
  TListBox::Click();
  // A click can scroll the list, so the bar follows the new top row.
  if (vertScrollBar_) vertScrollBar_->SetPosition(TopIndex());
  if (container_) static_cast<TControl*>(container_)->Click();
}

void TcxCustomInnerListBox::DblClick() {
  TListBox::DblClick();
  if (container_) static_cast<TControl*>(container_)->DblClick();
}

void TcxCustomInnerListBox::DragOver(TObject* Source, int X, int Y, TDragState State, bool& Accept) {
  // Without a container Accept is left as it came.
  if (container_) ContainerDragOver(container_, Source, X + Left(), Y + Top(), State, Accept);
}

void TcxCustomInnerListBox::DragDrop(TObject* Source, int X, int Y) {
  if (container_) ContainerDragDrop(container_, Source, X + Left(), Y + Top());
}

TPopupMenu* TcxCustomInnerListBox::GetPopupMenu() {
  return container_ ? ContainerPopupMenu(container_) : TListBox::GetPopupMenu();
}

void TcxCustomInnerListBox::DefaultHandler(TMessage& Message) {
  // The container may answer a message itself; otherwise it goes on to the native list.
  if (container_ && container_->InnerControlDefaultHandler(Message)) return;
  TListBox::DefaultHandler(Message);
}

void TcxCustomInnerListBox::DrawItemMessage(TWMDrawItem& Message) {
  const DRAWITEMSTRUCT& d = *Message.DrawItemStruct();
  const TOwnerDrawState state = OwnerDrawStateOf(d.itemState);
  TCanvas* canvas = Canvas();
  // The canvas borrows the DC of the message. It is detached again even if a drawing handler
  // raises, since the DC is valid only during the message.
  canvas->SetHandle(d.hDC);
  auto release = Finally([canvas] { canvas->SetHandle(nullptr); });
  canvas->SetFont(Font());
  canvas->SetBrush(Brush());
  const int index = static_cast<int>(d.itemID);
  // Highlight colours are set before DrawItem runs, so a handler starts with them and can change
  // them.
  if (index >= 0 && index < Count() && state.Contains(odSelected)) {
    canvas->Brush()->SetColor(clHighlight);
    canvas->Font()->SetColor(clHighlightText);
  }
  // An empty list that has the focus sends item -1; then just the background is filled.
  if (index < 0 || index >= Count()) canvas->FillRect(d.rcItem);
  else DrawItem(index, d.rcItem, state);
  // Left to the handler when there is one: DrawFocusRect inverts, so drawing it a second time
  // would erase it.
  if (state.Contains(odFocused) && !OnDrawItem) DrawFocusRect(d.hDC, &d.rcItem);
  Message.Result = 1;
}

// Starts an automatic drag on behalf of the container, so that the container and not the inner
// list box is the thing dragged. In other drag modes and at design time the press takes its normal
// way.
void TcxCustomInnerListBox::LButtonDown(TMessage& Message) {
  auto* owner = container_;
  if (!owner || owner->DragMode() != dmAutomatic || owner->IsDesigning()) {
    TListBox::Dispatch(Message);
    return;
  }
  const TDragMode saved = DragMode();
  // While the press is dispatched the list box must not start a drag of its own. The mode is
  // restored on each way out, the early return included.
  SetDragMode(dmManual);
  auto restore = Finally([this, saved] { SetDragMode(saved); });
  auto& m = static_cast<TWMMouse&>(Message);
  const TShiftState shift = KeysToShiftState(static_cast<WORD>(m.Keys()));
  // A press on an item already selected starts the drag without reaching the native list, which
  // would otherwise reduce a multiple selection to that item.
  if (MultiSelect() && (!shift.Contains(ssShift) || shift.Contains(ssCtrl))) {
    const int item = ItemAtPos(m.Pos(), true);
    if (item >= 0 && Selected(item)) {
      owner->BeginDrag(false, -1);
      return;
    }
  }
  TListBox::Dispatch(Message);
  // With Ctrl or Shift in a multiple selection the press changes the selection, so no drag starts.
  if (!(MultiSelect() && (shift.Contains(ssCtrl) || shift.Contains(ssShift)))) owner->BeginDrag(false, -1);
}

void TcxCustomInnerListBox::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case CN_DRAWITEM: DrawItemMessage(static_cast<TWMDrawItem&>(Message)); return;
    case WM_LBUTTONDOWN: LButtonDown(Message); return;
    default: TListBox::Dispatch(Message);
  }
}

void TcxCustomInnerListBox::WndProc(TMessage& Message) {
  // The container can take a message before the list box does anything with it.
  if (container_ && container_->ProcessInnerKey(Message)) return;
  switch (Message.Msg) {
    case WM_GETDLGCODE:
      TListBox::WndProc(Message);
      if (container_) {
        Message.Result |= DLGC_WANTCHARS;
        // A negative state means Ctrl is down. The arrows are claimed for the list only while it
        // is up.
        if (GetKeyState(VK_CONTROL) >= 0) Message.Result |= DLGC_WANTARROWS;
      }
      return;
    case WM_SETFOCUS:
      TListBox::WndProc(Message);
      // WParam is the window that loses the focus. Focus coming from the container itself is no
      // change for the container.
      if (container_ && !IsContainerDestroying(container_) && !destroying_ &&
          !(container_->HandleAllocated() && reinterpret_cast<HWND>(Message.WParam) == container_->Handle()))
        ContainerFocusChanged(container_);
      return;
    case WM_KILLFOCUS:
      TListBox::WndProc(Message);
      if (container_ && !IsContainerDestroying(container_)) ContainerFocusChanged(container_);
      return;
    case WM_NCPAINT:
      TListBox::WndProc(Message);
      // After the base painting, which would otherwise cover the corner.
      PaintSizeGrip();
      return;
    case WM_NCCALCSIZE:
      TListBox::WndProc(Message);
      if (!scrollBarsCalculating_) UpdateScrollBars();
      return;
    case WM_WINDOWPOSCHANGED: {
      TListBox::WndProc(Message);
      UpdateScrollBars();
      TRect r;
      // Asks for a repaint of the corner where the bars now meet. SendMessage returns after the
      // painting, so the region can be deleted right away.
      if (!destroying_ && HandleAllocated() && GetSizeGripRect(r)) {
        HRGN region = CreateRectRgnIndirect(&r);
        SendMessage(Handle(), WM_NCPAINT, reinterpret_cast<WPARAM>(region), 0);
        DeleteObject(region);
      }
      return;
    }
    default: break;
  }
  TListBox::WndProc(Message);
  // Comes after the base handling, so the native bars already show the new state when they are
  // read.
  if (ChangesListScrollBars(Message)) UpdateScrollBars();
}

// ---------------------------------------------------------------------------------
// TcxInnerListBox

TcxListBox* TcxInnerListBox::GetOwnerListBox() { return dynamic_cast<TcxListBox*>(Container()); }

void TcxInnerListBox::Click() {
  TcxListBox* owner = GetOwnerListBox();
  // When the binding does not allow editing, neither the list box nor the container reports a
  // click.
  if (owner && !owner->DataBinding()->AllowEditing()) return;
  TcxCustomInnerListBox::Click();
}

void TcxInnerListBox::DrawItem(int Index, const TRect& Rect, TOwnerDrawState State) {
  TcxListBox* owner = GetOwnerListBox();
  // DoDrawItem returns false when the owner has no OnDrawItem handler, and the base drawing takes
  // over.
  if (owner && owner->DoDrawItem(CxCanvas(), Index, State, Rect)) return;
  TcxCustomInnerListBox::DrawItem(Index, Rect, State);
}

void TcxInnerListBox::MeasureItem(int Index, int& Height) {
  TcxListBox* owner = GetOwnerListBox();
  // The handler gets the styled list box as the sender, not the inner one.
  if (owner && owner->OnMeasureItem) owner->OnMeasureItem(owner, Index, Height);
  else TcxCustomInnerListBox::MeasureItem(Index, Height);
}

void TcxInnerListBox::Dispatch(TMessage& Message) {
  TcxListBox* owner = GetOwnerListBox();
  if (owner && (Message.Msg == WM_LBUTTONDOWN || Message.Msg == WM_LBUTTONDBLCLK) &&
      !owner->DataBinding()->AllowEditing()) {
    // A press only focuses the list.
    if (CanFocus()) SetFocus();
    auto& m = static_cast<TWMMouse&>(Message);
    // The message does not reach the base, so the selection stays; this call still raises the
    // mouse events of list box and container.
    MouseDown(mbLeft, KeysToShiftState(static_cast<WORD>(m.Keys())), m.XPos(), m.YPos());
    return;
  }
  TcxCustomInnerListBox::Dispatch(Message);
}

void TcxInnerListBox::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  // Kept for comparison, so waiting moves are removed only when the bounds really changed.
  const TRect before = BoundsRect();
  TcxCustomInnerListBox::SetBounds(ALeft, ATop, AWidth, AHeight);
  if (BoundsRect() == before || !HandleAllocated()) return;
  // A move still waiting would select the item that came under a resting mouse.
  MSG msg;
  while (PeekMessage(&msg, Handle(), WM_MOUSEMOVE, WM_MOUSEMOVE, PM_REMOVE)) {}
}

bool TcxInnerListBox::ExecuteAction(TBasicAction* Action) {
  // The list box gets the action first, then the owner's data binding.
  if (TcxCustomInnerListBox::ExecuteAction(Action)) return true;
  TcxListBox* owner = GetOwnerListBox();
  return owner && owner->DataBinding()->ExecuteAction(Action);
}

bool TcxInnerListBox::UpdateAction(TBasicAction* Action) {
  if (TcxCustomInnerListBox::UpdateAction(Action)) return true;
  TcxListBox* owner = GetOwnerListBox();
  return owner && owner->DataBinding()->UpdateAction(Action);
}

// ---------------------------------------------------------------------------------
// TcxListBox

TcxListBox::TcxListBox(TComponent* AOwner) : TcxContainer(AOwner) {
  SetCreating(true);
  dataBinding_ = GetDataBindingClass()(this, 0);
  dataBinding_->OnDataChange = TcxDataBindingNotifyEvent(this, &TcxListBox::DataChangeNotify);
  dataBinding_->OnDataSetChange = TcxDataBindingNotifyEvent(this, &TcxListBox::DataSetChangeNotify);
  dataBinding_->OnUpdateData = TcxDataBindingNotifyEvent(this, &TcxListBox::UpdateDataNotify);
  SetBounds(Left(), Top(), 121, 97);
  SetCreating(false);
}

// Makes the inner list box on first use. The method is const for its callers, so the work is done
// through a non-const self.
TcxInnerListBox* TcxListBox::GetInnerListBox() const {
  if (!innerListBox_) {
    auto* self = const_cast<TcxListBox*>(this);
    // The pointer is set before the calls below, so one that comes back here finds the object
    // instead of making a second.
    innerListBox_ = As<TcxInnerListBox>(self->GetInnerListBoxClass()->NewInstance(self));
    innerListBox_->SetBorderStyle(bsNone);
    innerListBox_->SetParent(self);
    innerListBox_->SetContainer(self);
    innerListBox_->SetTabStop(false);
    innerListBox_->OnMeasureItem = TMeasureItemEvent(self, &TcxListBox::InnerMeasureItem);
    self->SetInnerControl(innerListBox_);
    innerListBox_->LookAndFeel()->SetMasterLookAndFeel(self->GetStyle()->LookAndFeel());
  }
  return innerListBox_;
}

void TcxListBox::SetParent(TWinControl* AParent) {
  // The inner list box has to exist before the container gets a parent.
  GetInnerListBox();
  TcxContainer::SetParent(AParent);
}

void TcxListBox::BeforeDestruction() {
  // The list box owns the inner list box as a component: it goes here, once, and the
  // container forgets it first.
  if (innerListBox_) {
    innerListBox_->SetContainer(nullptr);
    SetInnerControl(nullptr);
    FreeAndNil(innerListBox_);
  }
  TcxContainer::BeforeDestruction();
}

TcxListBox::~TcxListBox() {
  BeforeDestructionOnce();
  // Freed after the inner list box, which asks the binding whether editing is allowed.
  FreeAndNil(dataBinding_);
}

void TcxListBox::Loaded() {
  TcxContainer::Loaded();
  // AdjustIntegralHeight leaves the height alone during loading, so whole rows are applied here.
  AlignInnerControl();
}

void TcxListBox::InnerMeasureItem(TWinControl* /*Control*/, int Index, int& Height) {
  if (OnMeasureItem) OnMeasureItem(this, Index, Height);
}

bool TcxListBox::DoDrawItem(TcxCanvas* ACanvas, int AIndex, TOwnerDrawState AState, const TRect& ARect) {
  // False tells the inner list box to draw the item itself.
  if (!OnDrawItem) return false;
  OnDrawItem(this, ACanvas, AIndex, ARect, AState);
  return true;
}

void TcxListBox::SetColumns(int Value) {
  GetInnerListBox()->SetColumns(Value);
  // The number of columns decides which native bars the list shows.
  GetInnerListBox()->UpdateScrollBars();
}

void TcxListBox::SetItems(TStrings* Value) {
  GetInnerListBox()->Items()->Assign(Value);
  // In the new list the stored value can have another index or none; DataChanged finds it by its
  // text.
  dataBinding_->NotifyDataChange(0, 0);
}

void TcxListBox::SetScrollWidth(int Value) {
  // Kept even without a window, as AdjustIntegralHeight uses it too. A negative width is sent as
  // 0.
  scrollWidth_ = Value;
  if (GetInnerListBox()->HandleAllocated())
    SendMessage(GetInnerListBox()->Handle(), LB_SETHORIZONTALEXTENT, static_cast<WPARAM>(std::max(Value, 0)), 0);
}

void TcxListBox::SetTabWidth(int Value) {
  tabWidth_ = Value;
  // An existing window takes the new width only when it is made again.
  if (GetInnerListBox()->HandleAllocated()) GetInnerListBox()->RecreateWnd();
}

void TcxListBox::SetIntegralHeight(bool Value) {
  if (integralHeight_ == Value) return;
  integralHeight_ = Value;
  AlignInnerControl();
}

// Converts from container to inner coordinates before asking the inner list box.
int TcxListBox::ItemAtPos(const TPoint& APos, bool AExisting) {
  TcxInnerListBox* inner = GetInnerListBox();
  return inner->ItemAtPos(TPoint{APos.X - inner->Left(), APos.Y - inner->Top()}, AExisting);
}

// Selects the item whose text equals the stored value. A value not in the list gives -1 and so no
// selection, like missing data.
void TcxListBox::DataChanged() {
  if (dataBinding_->IsDataAvailable())
    SetItemIndex(Items()->IndexOf(VarToStr(dataBinding_->GetStoredValue(0, Focused()))));
  else SetItemIndex(-1);
}

void TcxListBox::UpdateData() {
  const int i = ItemIndex();
  // Stores the text of the item, not its index; no selection is stored as an empty string.
  dataBinding_->SetStoredValue(0, i >= 0 ? Variant(Items()->Strings(i)) : Variant(AnsiString()));
}

// Height of one row for AdjustIntegralHeight. AIndex may lie past the last item; a variable list
// then uses ItemHeight without asking the handler.
int TcxListBox::ItemRowHeight(int AIndex) {
  switch (ListStyle()) {
    case lbStandard:
    case lbVirtual: {
      TcxCanvas* canvas = GetActiveCanvas();
      return canvas->GetFontHeight(GetInnerListBox()->Font());
    }
    case lbOwnerDrawVariable: {
      int h = ItemHeight();
      if (AIndex < Items()->Count() && OnMeasureItem) OnMeasureItem(this, AIndex, h);
      return h;
    }
    default: return ItemHeight();
  }
}

// Returns the largest height made of whole rows that does not exceed ARequested. With borders of 2
// + 2 and rows of 13, a request of 50 tries 17, 30, 43, 56 and returns 43. A request of 10 returns
// 17, as one row is the minimum. Rows past the last item count as well.
int TcxListBox::AdjustIntegralHeight(int ARequested) {
  const TAlign align = Align();
  // For these alignments the parent dictates the height, and during loading the items and font may
  // not be read yet.
  if (!integralHeight_ || ComponentState().Contains(csLoading) || align == alLeft || align == alRight ||
      align == alClient)
    return ARequested;
  TRect extent;
  GetBorderExtent(extent);
  const int scrollBar = GetSystemMetrics(SM_CYHSCROLL);
  const int vScrollBar = GetSystemMetrics(SM_CXVSCROLL);
  const int count = Items()->Count();
  int rows = 0;
  int previous = -1;
  for (int n = 1;; ++n) {
    rows += ItemRowHeight(n - 1);
    int total = extent.Top + extent.Bottom + rows;
    // A horizontal bar adds its height when the items are wider than the room for them. While
    // fewer rows than items fit, the vertical bar takes part of that width.
    if (scrollWidth_ > 0) {
      int available = Width() - extent.Left - extent.Right;
      if (n < count) available -= vScrollBar;
      if (available < scrollWidth_ + 4) total += scrollBar;
    }
    if (total == ARequested) return total;
    if (total > ARequested) return previous >= 0 ? previous : total;
    previous = total;
    // Ends the loop when rows of height 0 would never reach the request.
    if (n > 10000) return total;
  }
}

bool TcxListBox::CanResize(int& NewWidth, int& NewHeight) {
  const bool result = TcxContainer::CanResize(NewWidth, NewHeight);
  // Rounds the height before it is applied; the answer itself stays the container's.
  NewHeight = AdjustIntegralHeight(NewHeight);
  return result;
}

void TcxListBox::AlignInnerControl() {
  const int h = AdjustIntegralHeight(Height());
  // Does not repeat without end: a height already rounded, such as 43, comes back unchanged and
  // SetBounds is skipped.
  if (h != Height()) SetBounds(Left(), Top(), Width(), h);
  TcxContainer::AlignInnerControl();
}

bool TcxListBox::IsInternalControl(TControl* AControl) {
  if (!innerListBox_) return true;
  // UpdateScrollBar makes the bars children of this container, so they have to be recognized as
  // its own parts.
  return AControl == innerListBox_->HorzScrollBarRef() || AControl == innerListBox_->VertScrollBarRef() ||
         TcxContainer::IsInternalControl(AControl);
}

void TcxListBox::KeyDown(Word& Key, TShiftState Shift) {
  TcxContainer::KeyDown(Key, Shift);
  if (Key == 0) return;
  // The codes from VK_PRIOR to VK_DOWN are Page Up, Page Down, End, Home and the arrows, which
  // would move the selection. Set to 0 here, the key is also dropped by the inner KeyDown.
  if (Key >= VK_PRIOR && Key <= VK_DOWN && !dataBinding_->AllowEditing()) Key = 0;
  else if (Key == VK_ESCAPE) dataBinding_->ResetValue();
}

void TcxListBox::KeyPress(char& Key) {
  TcxContainer::KeyPress(Key);
  // Typed characters would jump to a matching item. The cast makes codes above 127 count as
  // characters and not as negative numbers.
  if (static_cast<unsigned char>(Key) >= 32 && !dataBinding_->AllowEditing()) Key = 0;
}

void TcxListBox::DoExit() {
  if (ComponentState().Contains(csDestroying) || IsContainerDestroying() || exiting_) return;
  // Committing or taking the focus back can cause another exit, which then returns at once.
  exiting_ = true;
  auto done = Finally([this] { exiting_ = false; });
  {
    // If the commit raises, the focus goes back to the list and the exception travels on, so the
    // base DoExit does not run.
    auto undo = OnFailure([&] {
      if (CanFocus()) SetFocus();
    });
    dataBinding_->CommitOnExit();
  }
  TcxContainer::DoExit();
}

bool TcxListBox::ExecuteAction(TBasicAction* Action) {
  // The binding is asked only if the container did not handle the action.
  return TcxContainer::ExecuteAction(Action) || dataBinding_->ExecuteAction(Action);
}

bool TcxListBox::UpdateAction(TBasicAction* Action) {
  return TcxContainer::UpdateAction(Action) || dataBinding_->UpdateAction(Action);
}

void TcxListBox::WndProc(TMessage& Message) {
  // List box messages sent to the container are answered by the inner window, so callers can treat
  // the container as a native list box.
  if (Message.Msg >= LB_ADDSTRING && Message.Msg <= 0x1B0 && GetInnerListBox()->HandleAllocated()) {
    Message.Result = SendMessage(GetInnerListBox()->Handle(), Message.Msg, Message.WParam, Message.LParam);
    return;
  }
  TcxContainer::WndProc(Message);
  switch (Message.Msg) {
    case WM_COMMAND:
      // A new selection can scroll the list, so the bars are read again.
      if (HIWORD(Message.WParam) == LBN_SELCHANGE) GetInnerListBox()->UpdateScrollBars();
      break;
    case CM_FONTCHANGED:
      // Row heights depend on the font: first the whole-row height is worked out again, then the
      // inner window is remade.
      AlignInnerControl();
      if (GetInnerListBox()->HandleAllocated()) GetInnerListBox()->RecreateWnd();
      break;
    default: break;
  }
}

// Registers the published properties and events. A value equal to its Default is normally not
// stored with a form, so a Default has to match what a new list box holds; change both together.
void TcxListBox::Publish(TPublisher<TcxListBox>& p) {
  using L = TcxListBox;
  p.Prop("Columns", &L::Columns, &L::SetColumns).Default(0);
  p.Prop("ExtendedSelect", &L::ExtendedSelect, &L::SetExtendedSelect).Default(1);
  p.Prop("IntegralHeight", &L::IntegralHeight, &L::SetIntegralHeight).Default(0);
  p.Prop("ItemHeight", &L::ItemHeight, &L::SetItemHeight).Default(16);
  p.Object("Items", &L::GetItems);
  p.Prop("ListStyle", &L::ListStyle, &L::SetListStyle).Default(lbStandard);
  p.Prop("MultiSelect", &L::MultiSelect, &L::SetMultiSelect).Default(0);
  p.Prop("Sorted", &L::Sorted, &L::SetSorted).Default(0);
  p.Prop("AutoComplete", &L::AutoComplete, &L::SetAutoComplete).Default(1);
  p.Prop("ScrollWidth", &L::ScrollWidth, &L::SetScrollWidth).Default(0);
  p.Prop("TabWidth", &L::TabWidth, &L::SetTabWidth).Default(0);
  p.Object("Style", &L::GetStyle);
  p.Object("StyleDisabled", &L::GetStyleDisabled);
  p.Object("StyleFocused", &L::GetStyleFocused);
  p.Object("StyleHot", &L::GetStyleHot);
  p.Event("OnDrawItem", &L::OnDrawItem);
  p.Event("OnMeasureItem", &L::OnMeasureItem);
  PublishContainerParentColor(p);
  PublishContainerParentFont(p);
  p.Event("OnData", &L::OnData, &L::SetOnData);
  p.Event("OnDataFind", &L::OnDataFind, &L::SetOnDataFind);
  p.Event("OnDataObject", &L::OnDataObject, &L::SetOnDataObject);
}
