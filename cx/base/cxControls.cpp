// The control base: construction, focus rules, the popup menu, cursors, font listeners,
// child components, the window procedure and the settings controller; the unit's
// start-up.
#include "cx/base/cxControls.h"

#include "cx/base/cxControlsInternal.h"
#include "platform/core/sysutils.h"
#include "platform/core/units.h"
#include "platform/shell/modules.h"
#include "platform/win/winuser.h"

// ---------------------------------------------------------------------------------
// The settings controller: one hidden window, while any control with scroll bars lives,
// that turns a change of the non-client metrics into the library's message.

namespace {

// Holds plain pointers it does not own, so a control must be unregistered before it is freed. The
// window exists only while the list has entries; the object itself, once made by the first
// registration, stays until DoneCxControls.
class TcxSettingsController : public TObject {
  BRI_CLASS(TcxSettingsController, TObject)
 public:
  TcxSettingsController() = default;
  ~TcxSettingsController() override {
    if (window_) DeallocateHWnd(window_);
  }
  void Register(TcxControl* AControl) {
    // A second registration of the same control is dropped, so a single Unregister takes it out
    // for good.
    if (controls_.IndexOf(AControl) >= 0) return;
    controls_.Add(AControl);
    if (!window_) window_ = AllocateHWnd(TWndMethod(this, &TcxSettingsController::MainWndProc));
  }
  void Unregister(TcxControl* AControl) {
    controls_.Remove(AControl);
    // The last control to leave takes the window with it; a later Register allocates a new one.
    if (controls_.Count() == 0 && window_) {
      DeallocateHWnd(window_);
      window_ = nullptr;
    }
  }
  HWND Window() const { return window_; }

 protected:
  virtual void WndProc(TMessage& Message) {
    if (Message.Msg == WM_SETTINGCHANGE && Message.WParam == SPI_SETNONCLIENTMETRICS) {
      for (int i = 0; i < controls_.Count(); ++i) {
        auto* c = static_cast<TcxControl*>(controls_.Items(i));
        // The handler reads the metrics itself, so the message carries no values. Controls without
        // a window are passed over; one that gets its window later hears the same message through
        // WM_NCCALCSIZE in TcxControl::Dispatch.
        if (c->HandleAllocated()) SendNotifyMessageA(c->Handle(), DXM_SYSTEMMETRICSCHANGED, 0, 0);
      }
      Message.Result = 0;
      return;
    }
    Message.Result = DefWindowProcA(window_, Message.Msg, Message.WParam, Message.LParam);
  }

 private:
  // The window's real entry point. An exception ends here and goes to the application's handler,
  // so it does not travel out through the system's call into the window procedure.
  void MainWndProc(TMessage& Message) {
    try {
      WndProc(Message);
    } catch (Exception& E) {
      Application->HandleException(this, &E);
    }
  }
  TList controls_;
  HWND window_ = nullptr;
};

TcxSettingsController* g_settingsController = nullptr;

TcxSettingsController* SettingsController() {
  if (!g_settingsController) g_settingsController = new TcxSettingsController;
  return g_settingsController;
}

}  // namespace

void RegisterForSystemMetrics(TcxControl* AControl) { SettingsController()->Register(AControl); }

void UnregisterForSystemMetrics(TcxControl* AControl) {
  // Tests the pointer instead of calling SettingsController, so a control that goes after
  // DoneCxControls does not bring a new controller to life.
  if (g_settingsController) g_settingsController->Unregister(AControl);
}

HWND SettingsControllerWindow() { return g_settingsController ? g_settingsController->Window() : nullptr; }

// ---------------------------------------------------------------------------------
// TcxControl

TcxControl::TcxControl(TComponent* AOwner) : TCustomControl(AOwner) {
  // Virtual answers asked here are TcxControl's own: a descendant that answers otherwise
  // (MayFocus, HasDragImages) sets the state in its own constructor; the scroll bars are
  // made when first needed, when HasScrollBars answers for the whole class.
  if (HasDragImages()) controlStyle_.Include(csDisplayDragImage);
  canvas_ = new TcxCanvas(TCustomControl::Canvas());
  defaultCursor_ = Cursor();
  focusOnClick_ = true;
  lookAndFeel_ = new TcxLookAndFeel(this);
  lookAndFeel_->OnChanged = TcxLookAndFeelChangedEvent(this, &TcxControl::DoLookAndFeelChanged);
  scrollBars_ = ssBoth;
  SetTabStop(MayFocus());
  lastParentBackground_ = true;
}

TcxControl::~TcxControl() {
  BeforeDestructionOnce();
  DestroyScrollBars();
  fontListeners_.Clear();
  FreeAndNil(dragAndDropObject_);
  FreeAndNil(dragImages_);
  FreeAndNil(screenCanvas_);
  FreeAndNil(canvas_);
  FreeAndNil(lookAndFeel_);
  // MouseDown and WndProc may still be running further up the stack when a handler frees the
  // control. They test their link's Ref after such calls and leave without touching members.
  ClearObjectLinks(this);
}

void TcxControl::BeforeDestruction() {
  if (!IsDestroying()) Destroying();
  // The bars are the control's components: gone before the owner frees what it owns.
  DestroyScrollBars();
  TCustomControl::BeforeDestruction();
}

// The answer changes once the window exists, and the screen canvas is then freed by the next call.
// Callers must ask again rather than keep the pointer across window creation.
TcxCanvas* TcxControl::GetActiveCanvas() {
  if (HandleAllocated()) {
    FreeAndNil(screenCanvas_);
    return canvas_;
  }
  if (!screenCanvas_) screenCanvas_ = new TcxScreenCanvas;
  return screenCanvas_;
}

void TcxControl::InvalidateArea(const TRect& R, bool EraseBackground) {
  if (!HandleAllocated()) return;
  RECT r = R;
  InvalidateRect(Handle(), &r, EraseBackground);
}

void TcxControl::InvalidateRegion(TcxRegion* ARegion, bool EraseBackground) {
  if (HandleAllocated() && ARegion && !ARegion->IsEmpty()) InvalidateRgn(Handle(), ARegion->Handle(), EraseBackground);
}

void TcxControl::RepostMouseMove() {
  if (!HandleAllocated()) return;
  POINT p;
  GetCursorPos(&p);
  const TPoint c = ScreenToClient(TPoint(p.X, p.Y));
  // Posted, so it is handled after the current message has finished. The key flags are 0, so the
  // move reports no pressed buttons.
  PostMessageA(Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(c.X, c.Y));
}

void TcxControl::AddFontListener(IcxFontChangeListener* AListener) {
  if (AListener && fontListeners_.IndexOf(AListener) < 0) fontListeners_.Add(AListener);
}

void TcxControl::RemoveFontListener(IcxFontChangeListener* AListener) {
  const int i = fontListeners_.IndexOf(AListener);
  if (i < 0) return;
  // A listener may be removed while FontChanged is walking the list. The guard is told first,
  // while index i still refers to the entry that Delete is about to take out.
  WalkGuard().Left(fontListeners_, fontListeners_.Items(i));
  fontListeners_.Delete(i);
}

void TcxControl::FontChanged() {
  // A listener may do anything in its call, even free the control, so a false result returns
  // before Invalidate touches it.
  if (!WalkNotified(WalkGuard(), fontListeners_, [this](IInterface* i) {
        if (auto* l = dynamic_cast<IcxFontChangeListener*>(i)) l->ControlFontChanged(this, Font());
      }))
    return;
  Invalidate();
}

void TcxControl::SetBorderStyle(int Value) {
  if (borderStyle_ == Value) return;
  borderStyle_ = Value;
  // The border takes room away from GetClientBounds, so the scroll bars are updated before the
  // repaint.
  BoundsChanged();
  Invalidate();
}

void TcxControl::SetScrollBars(TScrollStyle Value) {
  if (scrollBars_ == Value) return;
  scrollBars_ = Value;
  BoundsChanged();
}

void TcxControl::SetPopupMenu(TComponent* Value) {
  // A component of an unsuitable kind counts as null, so assigning one also clears the menu set
  // before.
  if (Value && !Is<TPopupMenu>(Value) && !Supports<IcxPopupMenuSource>(Value)) Value = nullptr;
  if (popupMenu_ == Value) return;
  if (popupMenu_) popupMenu_->RemoveFreeNotification(this);
  popupMenu_ = Value;
  if (popupMenu_) popupMenu_->FreeNotification(this);
}

void TcxControl::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomControl::Notification(AComponent, Operation);
  // The menu is not owned here. The free notification requested in SetPopupMenu leads to this
  // line, which keeps popupMenu_ from pointing at a freed component.
  if (Operation == opRemove && AComponent == popupMenu_) popupMenu_ = nullptr;
}

bool TcxControl::HandlePopupMenuShortCut(TWMKey& Message) {
  if (IsDesigning()) return false;
  // Starts at this control and climbs through its parents; the nearest menu that accepts the key
  // wins. Parents that are not TcxControl are stepped over without ending the search.
  for (TControl* c = this; c; c = c->Parent())
    if (auto* control = dynamic_cast<TcxControl*>(c))
      if (PopupMenuHandlesShortCut(control->PopupMenu(), Message)) return true;
  return false;
}

bool TcxControl::DoShowPopupMenu(TComponent* AMenu, int X, int Y) { return ShowPopupMenuAt(this, AMenu, X, Y); }

void TcxControl::DoContextPopup(TPoint MousePos, bool& Handled) {
  TCustomControl::DoContextPopup(MousePos, Handled);
  if (Handled) return;
  // The point (-1, -1) stands for a menu asked for from the keyboard, which has no mouse position;
  // the menu then opens at the client area's top-left corner.
  const TPoint p = MousePos.X == -1 && MousePos.Y == -1 ? TPoint(0, 0) : MousePos;
  const TPoint s = ClientToScreen(p);
  Handled = DoShowPopupMenu(popupMenu_, s.X, s.Y);
}

void TcxControl::WMContextMenu(TWMContextMenu& Message) {
  if (Message.Result != 0) return;
  if (IsDesigning()) {
    TCustomControl::Dispatch(Message);
    return;
  }
  const TPoint pt = Message.Pos();
  // A keyboard request has no place to test. A click outside the client area, on a frame for
  // instance, is left to the inherited handling.
  if (pt.X != -1 || pt.Y != -1) {
    TRect client = ClientRect();
    if (!PtInRect(client, ScreenToClient(pt))) {
      TCustomControl::Dispatch(Message);
      return;
    }
  }
  bool handled = false;
  // The keyboard's (-1, -1) must pass untranslated or DoContextPopup would not recognise it: with
  // the client area at screen (100, 50), ScreenToClient would turn it into (-101, -51).
  DoContextPopup(pt.X == -1 && pt.Y == -1 ? pt : ScreenToClient(pt), handled);
  Message.Result = handled ? 1 : 0;
  if (!handled) TCustomControl::Dispatch(Message);
}

bool TcxControl::CanFocusOnClick() { return !IsDesigning() && focusOnClick_ && MayFocus() && CanFocus(); }

bool TcxControl::CanFocusNow() {
  if (!CanFocus()) return false;
  TCustomForm* form = ::GetParentForm(this);
  // A control without a parent form is judged by its own CanFocus alone.
  return !form || (form->CanFocus() && form->Enabled() && form->Visible());
}

void TcxControl::FocusChanged() {
  if (OnFocusChanged) OnFocusChanged(this);
}

void TcxControl::MouseEnter(TControl*) {
  if (OnMouseEnter) OnMouseEnter(this);
}

void TcxControl::MouseLeave(TControl*) {
  if (OnMouseLeave) OnMouseLeave(this);
}

bool TcxControl::AllowDesignMouseAt(int, int, TShiftState) {
  // At design time the control takes the mouse only to finish what it has begun: a drag and drop
  // in any phase, or a press that still held the capture when MouseDown ended.
  return dragAndDropState_ != ddpNone || mouseButtonPressed_;
}

void TcxControl::AddChildComponent(TcxControlChildComponent* AComponent) { AComponent->SetControl(this); }

void TcxControl::RemoveChildComponent(TcxControlChildComponent* AComponent) { AComponent->SetControl(nullptr); }

TcxCustomLookAndFeelPainterClass TcxControl::GetPainter() { return lookAndFeel_->GetPainter(); }

void TcxControl::DoLookAndFeelChanged(TcxLookAndFeel* Sender, TcxLookAndFeelValues AChangedValues) {
  LookAndFeelChanged(Sender, AChangedValues);
}

int TcxControl::GetBorderSize() { return borderStyle_ == 0 ? 0 : GetPainter()->GetControlBorderWidth(); }

TRect TcxControl::GetBounds() {
  // Explicit bounds win unless they are empty; next comes the client area, and before the window
  // exists the plain width and height.
  if (!IsRectEmpty(bounds_)) return bounds_;
  if (HandleAllocated()) return ClientRect();
  return TRect(0, 0, Width(), Height());
}

TRect TcxControl::GetClientBounds() {
  TRect r = GetBounds();
  const int border = GetBorderSize();
  // The border comes off all four sides, then each visible bar off its own edge. For bounds of 200
  // by 100, a border of 2 and a vertical bar 17 wide, the result is (2, 2, 181, 98).
  InflateRect(r, -border, -border);
  if (IsHScrollBarVisible()) r.Bottom -= hScrollBar_->Height();
  if (IsVScrollBarVisible()) r.Right -= vScrollBar_->Width();
  return r;
}

int TcxControl::GetMouseWheelScrollingKind() { return IsVScrollBarVisible() ? 2 : 0; }

bool TcxControl::IsInternalControl(TControl* AControl) {
  // The null test matters: the bar and grip pointers are null until those parts are made, and a
  // null AControl would otherwise match them.
  return AControl && (AControl == hScrollBar_ || AControl == vScrollBar_ || AControl == sizeGrip_);
}

void TcxControl::CreateParams(TCreateParams& Params) {
  TCustomControl::CreateParams(Params);
  // Keeps the control's own painting from drawing over child windows such as the scroll bars.
  Params.Style |= WS_CLIPCHILDREN;
}

void TcxControl::CreateWnd() {
  TCustomControl::CreateWnd();
  SetupChildren();
}

void TcxControl::Resize() {
  TCustomControl::Resize();
  BoundsChanged();
}

void TcxControl::Paint() {
  if (borderStyle_ == 1) {
    GetPainter()->PaintControlBorder(canvas_, GetBounds());
    // The clip is narrowed only after the border is drawn, so the inherited painting cannot reach
    // the border or the area of the visible bars.
    canvas_->IntersectClip(GetClientBounds());
  }
  TCustomControl::Paint();
}

void TcxControl::KeyDown(Word& Key, TShiftState Shift) {
  // Esc cancels a running drag but is not consumed; the inherited handler still receives the key.
  if (Key == VK_ESCAPE) FinishDragAndDrop(false);
  TCustomControl::KeyDown(Key, Shift);
}

void TcxControl::SystemMetricsChanged() {
  // Testing one bar stands for both, as vScrollBar_ is used below without a test of its own; the
  // two must be made and destroyed together.
  if (!HasScrollBars() || !hScrollBar_) return;
  const int height = GetSystemMetrics(SM_CYHSCROLL), width = GetSystemMetrics(SM_CXVSCROLL);
  // Each WM_NCCALCSIZE posts this message, so it often arrives with nothing changed. Stopping here
  // spares a BoundsChanged each time.
  if (height == hScrollBar_->Height() && width == vScrollBar_->Width()) return;
  hScrollBar_->SetHeight(height);
  vScrollBar_->SetWidth(width);
  BoundsChanged();
}

// ---------------------------------------------------------------------------------
// Mouse

void TcxControl::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  mouseDownPos_ = TPoint(X, Y);
  TcxObjectLink* link = CreateObjectLink(this);
  // Runs on each way out, early returns included. The press is remembered only if the control
  // still exists and still holds the capture; the link is released in either case.
  auto release = Finally([&] {
    if (link->Ref && MouseCapture()) mouseButtonPressed_ = true;
    ReleaseObjectLink(link);
  });
  if (CanFocusOnClick() && !Shift.Contains(ssDouble)) {
    SetFocus();
    if (!link->Ref) return;
    TCustomForm* form = ::GetParentForm(this);
    // The form can already name this control as active while the system's focus is elsewhere; the
    // window is then focused directly.
    if (form && form->ActiveControl() == this && !Focused()) ::SetFocus(Handle());
    // If the focus could not be taken, the click goes no further: the capture is given up, and
    // neither a drag nor the inherited handler starts. A descendant that works without focus
    // overrides AllowUnfocusedMouseDown.
    if (!Focused() && !AllowUnfocusedMouseDown()) {
      SetMouseCapture(false);
      return;
    }
  }
  CheckDragAndDropStart(Button, Shift, X, Y);
  if (!link->Ref) return;
  BeforeMouseDown(Button, Shift, X, Y);
  if (!link->Ref) return;
  TCustomControl::MouseDown(Button, Shift, X, Y);
}

void TcxControl::MouseMove(TShiftState Shift, int X, int Y) {
  {
    // The cursor follows the element under the mouse; DefaultCursor stays.
    settingCursor_ = true;
    // While the flag is set, Dispatch skips CursorChanged for CM_CURSORCHANGED. Without it, the
    // cursor of the element last passed over would be stored as defaultCursor_.
    auto restore = Finally([this] { settingCursor_ = false; });
    SetCursor(GetCursorAt(X, Y));
  }
  TCustomControl::MouseMove(Shift, X, Y);
  ContinueDragAndDrop(X, Y);
}

void TcxControl::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  mouseButtonPressed_ = false;
  AfterMouseUp();
  TCustomControl::MouseUp(Button, Shift, X, Y);
}

void TcxControl::AfterMouseUp() {
  // A normal release ends the drag as accepted; WM_CANCELMODE and Esc end it as rejected.
  FinishDragAndDrop(true);
  SetMouseCaptureObject(nullptr);
}

void TcxControl::CancelMouseOperation() {
  mouseButtonPressed_ = false;
  SetMouseCaptureObject(nullptr);
}

// ---------------------------------------------------------------------------------
// Messages

void TcxControl::WndProc(TMessage& Message) {
  TcxObjectLink* link = CreateObjectLink(this);
  auto release = Finally([link] { ReleaseObjectLink(link); });
  const UINT msg = Message.Msg;
  // Points beyond 16 bits do not fit the message: the cursor tells where the mouse is.
  TPoint p(GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam));
  // A signed 16-bit coordinate reaches 32767, the last pixel of a control 32768 wide. Beyond that
  // it wraps: x = 40000 would arrive as -25536. Only p is corrected; the message goes on
  // unchanged.
  if (msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST && HandleAllocated() && (Width() > 0x8000 || Height() > 0x8000)) {
    POINT c;
    GetCursorPos(&c);
    p = ScreenToClient(TPoint(c.X, c.Y));
  }
  const bool leftDown = (msg == WM_LBUTTONDOWN || msg == WM_LBUTTONDBLCLK) && !Dragging();
  if (leftDown &&
      ((IsDesigning() && AllowDesignMouseAt(p.X, p.Y, {ssLeft})) || (!IsDesigning() && DragMode() == dmAutomatic))) {
    // Straight to the handlers: the automatic drag starts only once the mouse moved.
    if (!IsControlMouseMsg(static_cast<TWMMouse&>(Message))) {
      controlState_.Include(csLButtonDown);
      Dispatch(Message);
      // The handler may have freed the control, so the state flag is taken back only while the
      // link still refers to it.
      if (link->Ref) controlState_.Exclude(csLButtonDown);
    }
  } else {
    TCustomControl::WndProc(Message);
  }
  // From here on members are used again, so a control freed by its own handler must leave now. The
  // drag checks below therefore come after the normal handling of the press.
  if (!link->Ref) return;
  switch (msg) {
    case WM_SETFOCUS:
    case WM_KILLFOCUS: FocusChanged(); break;
    case WM_LBUTTONDOWN: CheckAutoDragStart(mbLeft, p.X, p.Y); break;
    case WM_RBUTTONDOWN: CheckAutoDragStart(mbRight, p.X, p.Y); break;
    case WM_MBUTTONDOWN: CheckAutoDragStart(mbMiddle, p.X, p.Y); break;
  }
}

void TcxControl::WMSetCursor(TWMSetCursor& Message) {
  if (IsDesigning() && dragAndDropState_ == ddpNone) {
    POINT c;
    GetCursorPos(&c);
    const TPoint p = ScreenToClient(TPoint(c.X, c.Y));
    if (AllowDesignMouseAt(p.X, p.Y, {ssLeft})) {
      ::SetCursor(Screen->Cursors(GetCursorAt(p.X, p.Y)));
      // A nonzero result tells the system that the cursor is set and stops further processing.
      Message.Result = 1;
      return;
    }
  }
  TCustomControl::Dispatch(Message);
}

void TcxControl::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case WM_CANCELMODE:
      TCustomControl::Dispatch(Message);
      // The drag is ended as rejected before CancelMouseOperation clears the press and the capture
      // object.
      FinishDragAndDrop(false);
      CancelMouseOperation();
      return;
    case WM_CONTEXTMENU: WMContextMenu(static_cast<TWMContextMenu&>(Message)); return;
    case WM_ERASEBKGND:
      // The result 1 reports the background as erased, so painting has to cover the whole area
      // unless a descendant answers true to NeedsEraseBackground.
      if (NeedsEraseBackground()) TCustomControl::Dispatch(Message);
      else Message.Result = 1;
      return;
    case WM_GETDLGCODE: {
      LRESULT code = 0;
      if (keys_.Contains(wkAll)) code += DLGC_WANTALLKEYS;
      if (keys_.Contains(wkArrows)) code += DLGC_WANTARROWS;
      if (keys_.Contains(wkChars)) code += DLGC_WANTCHARS;
      if (keys_.Contains(wkTab)) code += DLGC_WANTTAB;
      Message.Result = code;
      return;
    }
    case WM_NCCALCSIZE:
      TCustomControl::Dispatch(Message);
      // Posted, so the bars are resized after the running frame calculation and not in the middle
      // of it.
      if (HandleAllocated()) PostMessageA(Handle(), DXM_SYSTEMMETRICSCHANGED, 0, 0);
      return;
    case WM_PAINT: {
      // Asked once, so the list hidden before painting is the same one shown again afterwards. The
      // drag image stays off the screen while the pixels beneath it change.
      TDragImageList* images = CurrentDragImages();
      if (images) images->HideDragImage();
      TCustomControl::Dispatch(Message);
      if (images) images->ShowDragImage();
      return;
    }
    case WM_SETCURSOR: WMSetCursor(static_cast<TWMSetCursor&>(Message)); return;
    case CM_COLORCHANGED:
      BackgroundColorChanged();
      TCustomControl::Dispatch(Message);
      return;
    case CM_CURSORCHANGED:
      if (!settingCursor_) CursorChanged();
      TCustomControl::Dispatch(Message);
      return;
    case CM_DESIGNHITTEST: {
      TCustomControl::Dispatch(Message);
      // The control is asked only when the inherited handling has not already claimed the point.
      if (Message.Result == 0) {
        const TPoint p(GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam));
        Message.Result = AllowDesignMouseAt(p.X, p.Y, KeysToShiftState(static_cast<WORD>(Message.WParam))) ? 1 : 0;
      }
      return;
    }
    case CM_FONTCHANGED:
      TCustomControl::Dispatch(Message);
      FontChanged();
      return;
    case CM_MOUSEENTER:
    case CM_MOUSELEAVE: {
      TCustomControl::Dispatch(Message);
      auto* control = reinterpret_cast<TControl*>(Message.LParam);
      // A null LParam means the mouse entered or left this control itself.
      if (!control) control = this;
      if (Message.Msg == CM_MOUSEENTER) MouseEnter(control);
      else MouseLeave(control);
      return;
    }
    case DXM_SYSTEMMETRICSCHANGED: SystemMetricsChanged(); return;
    case CM_TEXTCHANGED:
      DefaultHandler(Message);
      TextChanged();
      return;
    case CM_VISIBLECHANGED:
      TCustomControl::Dispatch(Message);
      VisibleChanged();
      return;
    case CN_KEYDOWN:
    case CN_SYSKEYDOWN:
      // Menus see the key before the inherited handling does; result 1 marks it as used.
      if (HandlePopupMenuShortCut(static_cast<TWMKey&>(Message))) Message.Result = 1;
      else TCustomControl::Dispatch(Message);
      return;
  }
  TCustomControl::Dispatch(Message);
}

// ---------------------------------------------------------------------------------
// Popup menus of any kind

int GetPopupMenuHeight(TPopupMenu* APopupMenu) {
  TcxScreenCanvas canvas;
  canvas.SetFont(Screen->MenuFont());
  const int defaultHeight = canvas.GetTextHeight("Qg") + 4;
  int height = 0;
  TMenuItem* items = APopupMenu->Items();
  // A measuring handler may take items out or free them, or the menu (its items end the
  // walk then).
  WalkNotified(items->WalkGuard(), items->ItemList(), [&](TMenuItem* item) {
    if (!item->Visible()) return;
    int itemHeight = defaultHeight;
    // The handler is asked only for owner-drawn menus, menus with images or items with a bitmap.
    // itemHeight starts at the default, so a handler that leaves it alone keeps the normal height.
    if ((APopupMenu->OwnerDraw() || APopupMenu->Images() || item->HasBitmap()) && item->OnMeasureItem) {
      int width = 0;
      item->OnMeasureItem(item, canvas.Canvas(), width, itemHeight);
    }
    height += itemHeight;
  });
  // Invisible items add nothing, and 4 is added once for the menu as a whole. With a text height
  // of 15, three plain items give 3 * 19 + 4 = 61.
  return height + 4;
}

bool PopupMenuHandlesShortCut(TComponent* APopupMenu, TWMKey& Message) {
  if (!APopupMenu) return false;
  // The interface is tried first, so a component that offers it decides for itself even if it is
  // also a TPopupMenu.
  if (auto* source = Supports<IcxPopupMenuSource>(APopupMenu)) return source->HandlesShortCut(Message);
  if (auto* menu = dynamic_cast<TPopupMenu*>(APopupMenu))
    return menu->WindowHandle() != nullptr && menu->IsShortCut(Message);
  return false;
}

bool ShowPopupMenuAt(TControl* AControl, TComponent* APopupMenu, int X, int Y) {
  if (!APopupMenu) return false;
  if (auto* source = Supports<IcxPopupMenuSource>(APopupMenu)) {
    source->ShowAt(X, Y);
    return true;
  }
  auto* menu = dynamic_cast<TPopupMenu*>(APopupMenu);
  // A false answer leaves Handled unset in DoContextPopup, and WMContextMenu then passes the
  // message to the inherited handling.
  if (!menu || !menu->AutoPopup()) return false;
  // Set before Popup, so code that runs while the menu is open can already ask which control it
  // belongs to.
  menu->SetPopupComponent(AControl);
  menu->Popup(X, Y);
  return true;
}

// ---------------------------------------------------------------------------------
// TcxControlChildComponent

TcxControlChildComponent::TcxControlChildComponent(TcxControl* AControl, bool ATakeOwner)
    : TcxComponent(ATakeOwner ? AControl->Owner() : nullptr) {
  // AControl must not be null when ATakeOwner is set, because its owner is read above. Called from
  // a constructor, SetControl runs this class's version, not a descendant's override.
  SetControl(AControl);
}

TcxControlChildComponent::~TcxControlChildComponent() {
  BeforeDestructionOnce();
  // The link back is a plain pointer, so it must be cleared before the control is freed if the
  // component outlives it.
  if (control_) control_->RemoveChildComponent(this);
}

void TcxControlChildComponent::SetParentComponent(TComponent* Value) {
  TcxComponent::SetParentComponent(Value);
  // A parent of another kind leaves control_ as it was.
  if (auto* control = dynamic_cast<TcxControl*>(Value)) control->AddChildComponent(this);
}

// ---------------------------------------------------------------------------------
// Start-up

namespace {

// The order must follow the crcx constants, since the index is added to crcxDragCopy:
// CX_NODROPCURSOR at index 12 becomes cursor 2112, crcxNoDrop.
constexpr const char* kCursorNames[] = {
    "CX_DRAGCOPYCURSOR",    "CX_FULLSCROLLCURSOR", "CX_HORSCROLLCURSOR",  "CX_VERSCROLLCURSOR", "CX_UPSCROLLCURSOR",
    "CX_RIGHTSCROLLCURSOR", "CX_DOWNSCROLLCURSOR", "CX_LEFTSCROLLCURSOR", "CX_REMOVECURSOR",    "CX_VERTSIZECURSOR",
    "CX_HORZSIZECURSOR",    "CX_MULTIDRAGCURSOR",  "CX_NODROPCURSOR",     "CX_DRAGCURSOR"};

HMODULE g_user32 = nullptr;

void InitCxControls() {
  // The count 14 must change together with the name table and the constants.
  for (int i = 0; i < 14; ++i) Screen->SetCursors(crcxDragCopy + i, LoadCursorA(HInstance, kCursorNames[i]));
  g_user32 = LoadLibraryA("USER32");
  GroupDescendentsWith(TcxControlChildComponent::StaticClass(), TControl::StaticClass());
}

void DoneCxControls() {
  // A tracking timer still running at exit (the mouse rested on a tracked element when
  // the program closed) is stopped rather than failing the exit.
  StopAllMouseTracking();
  if (g_user32) FreeLibrary(g_user32);
  g_user32 = nullptr;
  // Freeing the controller also destroys its window if some control is still registered; the null
  // pointer then turns later Unregister calls into no-ops.
  FreeAndNil(g_settingsController);
}

BRI_REGISTER_UNIT({4}, {"cxControls", &InitCxControls, &DoneCxControls});

}  // namespace

// Null before InitCxControls and after DoneCxControls. The module is held by the unit, so callers
// must not free it.
HMODULE cxUser32Module() { return g_user32; }
