// TControl: placement, appearance, the mouse, and the message handlers every control
// shares.
#include "platform/vcl/controls.h"

#include "platform/core/sysutils.h"
#include "platform/gdi/gdi.h"
#include "platform/vcl/actnlist.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/menus.h"
#include "platform/win/winuser.h"

#include <algorithm>
#include <utility>

// Gives a control its bounds, look and reactions to input, with messages as the common path.
// Perform builds a message and sends it through WindowProc to WndProc, which filters keys, double
// clicks and automatic drags before Dispatch picks a handler or falls back to DefaultHandler.
// Setters store a value and then send a CM_ message, so that derived classes can react. Properties
// that follow the parent carry a flag which an explicit change clears. The helpers at the end keep
// the mouse capture and find controls from windows or screen points.
bool NewStyleControls = true;

namespace {
// The control without a window of its own that has the capture; the system only knows its parent's
// window. Null when a windowed control, or none, has it.
TControl* g_captureControl = nullptr;
}

// Mouse messages carry Shift, Ctrl and the buttons but not Alt, which is therefore asked of the
// keyboard. MK_SHIFT with MK_LBUTTON gives ssShift and ssLeft.
TShiftState KeysToShiftState(WORD Keys) {
  TShiftState s;
  if (Keys & MK_SHIFT) s.Include(ssShift);
  if (Keys & MK_CONTROL) s.Include(ssCtrl);
  if (Keys & MK_LBUTTON) s.Include(ssLeft);
  if (Keys & MK_RBUTTON) s.Include(ssRight);
  if (Keys & MK_MBUTTON) s.Include(ssMiddle);
  if (GetKeyState(VK_MENU) < 0) s.Include(ssAlt);
  return s;
}

// For key messages, whose data has a bit for Alt but none for Shift or Ctrl.
TShiftState KeyDataToShiftState(LONG KeyData) {
  TShiftState s;
  if (GetKeyState(VK_SHIFT) < 0) s.Include(ssShift);
  if (GetKeyState(VK_CONTROL) < 0) s.Include(ssCtrl);
  if (KeyData & 0x20000000) s.Include(ssAlt);  // the context bit: Alt held
  return s;
}

TShiftState KeyboardStateToShiftState() {
  // GetKeyState returns a negative value while a key is down, since the top bit is set. These are
  // the states as of the last input message this thread took from its queue.
  TShiftState s;
  if (GetKeyState(VK_SHIFT) < 0) s.Include(ssShift);
  if (GetKeyState(VK_CONTROL) < 0) s.Include(ssCtrl);
  if (GetKeyState(VK_MENU) < 0) s.Include(ssAlt);
  if (GetKeyState(VK_LBUTTON) < 0) s.Include(ssLeft);
  if (GetKeyState(VK_RBUTTON) < 0) s.Include(ssRight);
  if (GetKeyState(VK_MBUTTON) < 0) s.Include(ssMiddle);
  return s;
}

// ---------------------------------------------------------------------------------
// TSizeConstraints

void TSizeConstraints::Publish(TPublisher<TSizeConstraints>& p) {
  p.Prop("MaxHeight", &TSizeConstraints::MaxHeight, &TSizeConstraints::SetMaxHeight).Default(0);
  p.Prop("MaxWidth", &TSizeConstraints::MaxWidth, &TSizeConstraints::SetMaxWidth).Default(0);
  p.Prop("MinHeight", &TSizeConstraints::MinHeight, &TSizeConstraints::SetMinHeight).Default(0);
  p.Prop("MinWidth", &TSizeConstraints::MinWidth, &TSizeConstraints::SetMinWidth).Default(0);
}

// Keeps minimum and maximum in order, with the value set last winning: with a minimum of 100, a
// maximum of 80 lowers the minimum to 80. Zero means no limit and leaves the other side alone.
void TSizeConstraints::SetMaxHeight(int v) {
  if (v == maxHeight_) return;
  maxHeight_ = v;
  if (v > 0 && v < minHeight_) minHeight_ = v;
  Change();
}
void TSizeConstraints::SetMaxWidth(int v) {
  if (v == maxWidth_) return;
  maxWidth_ = v;
  if (v > 0 && v < minWidth_) minWidth_ = v;
  Change();
}
void TSizeConstraints::SetMinHeight(int v) {
  if (v == minHeight_) return;
  minHeight_ = v;
  // The mirror case: with a maximum of 80, a minimum of 100 raises the maximum to 100. A maximum
  // of 0 is no limit and stays 0.
  if (maxHeight_ > 0 && v > maxHeight_) maxHeight_ = v;
  Change();
}
void TSizeConstraints::SetMinWidth(int v) {
  if (v == minWidth_) return;
  minWidth_ = v;
  if (maxWidth_ > 0 && v > maxWidth_) maxWidth_ = v;
  Change();
}

void TSizeConstraints::Assign(TPersistent* Source) {
  if (auto* s = dynamic_cast<TSizeConstraints*>(Source)) {
    // Copied field by field rather than through the setters, so the control is resized once, with
    // the complete set, and not after each value.
    minHeight_ = s->minHeight_;
    maxHeight_ = s->maxHeight_;
    minWidth_ = s->minWidth_;
    maxWidth_ = s->maxWidth_;
    Change();
  } else {
    TPersistent::Assign(Source);
  }
}

TPersistent* TSizeConstraints::GetOwner() { return control_; }

// Setting the control's present bounds again makes SetBounds apply the new limits; if the size
// already fits, it returns without a change.
void TSizeConstraints::Change() {
  if (control_) control_->SetBounds(control_->Left(), control_->Top(), control_->Width(), control_->Height());
  if (OnChange) OnChange(this);
}

// ---------------------------------------------------------------------------------
// TControl

void TControl::Publish(TPublisher<TControl>& p) {
  p.Prop("Left", &TControl::Left, &TControl::SetLeft).Range(-kMaxControlExtent, kMaxControlExtent);
  p.Prop("Top", &TControl::Top, &TControl::SetTop).Range(-kMaxControlExtent, kMaxControlExtent);
  p.Prop("Width", &TControl::Width, &TControl::SetWidth).Range(-kMaxControlExtent, kMaxControlExtent);
  p.Prop("Height", &TControl::Height, &TControl::SetHeight).Range(-kMaxControlExtent, kMaxControlExtent);
  p.Prop("Align", &TControl::Align, &TControl::SetAlign).Default(alNone);
  p.Prop("Anchors", &TControl::Anchors, &TControl::SetAnchors).Default(TAnchors{akLeft, akTop}.Mask());
  p.Object("Constraints", &TControl::Constraints);
  p.Prop("Cursor", &TControl::Cursor, &TControl::SetCursor).Default(crDefault);
  p.Prop("Hint", &TControl::Hint, &TControl::SetHint);
  // ShowHint and ParentShowHint are stored only where they differ from the parent.
  p.Prop("ParentShowHint", &TControl::ParentShowHint, &TControl::SetParentShowHint).Default(1);
  // The value of a control that follows its parent is left out, since Loaded takes it from the
  // parent again.
  p.Prop("ShowHint", &TControl::ShowHint, &TControl::SetShowHint).Stored([](TObject* o) {
    return !static_cast<TControl*>(o)->ParentShowHint();
  });
  p.Prop("Visible", &TControl::Visible, &TControl::SetVisible).Default(1);
  p.Prop("Enabled", &TControl::Enabled, &TControl::SetEnabled).Default(1);
  p.Prop("HelpContext", &TControl::HelpContext, &TControl::SetHelpContext).Default(0);
  p.Prop("DragMode", &TControl::DragMode, &TControl::SetDragMode).Default(dmManual);
  p.Prop("DragKind", &TControl::DragKind, &TControl::SetDragKind).Default(dkDrag);
  p.Prop("DragCursor", &TControl::DragCursor, &TControl::SetDragCursor).Default(-12);
  p.Prop("BiDiMode", &TControl::BiDiMode, &TControl::SetBiDiMode).Default(bdLeftToRight);
  p.Prop("ParentBiDiMode", &TControl::ParentBiDiMode, &TControl::SetParentBiDiMode).Default(1);
  p.Reference("PopupMenu", &TControl::PopupMenu, &TControl::SetPopupMenu);
  p.Reference("Action", &TControl::Action, &TControl::SetAction);
  p.Event("OnClick", &TControl::OnClick);
  p.Event("OnDblClick", &TControl::OnDblClick);
  p.Event("OnMouseDown", &TControl::OnMouseDown);
  p.Event("OnMouseMove", &TControl::OnMouseMove);
  p.Event("OnMouseUp", &TControl::OnMouseUp);
  p.Event("OnMouseWheel", &TControl::OnMouseWheel);
  p.Event("OnMouseWheelDown", &TControl::OnMouseWheelDown);
  p.Event("OnMouseWheelUp", &TControl::OnMouseWheelUp);
  p.Event("OnResize", &TControl::OnResize);
  p.Event("OnCanResize", &TControl::OnCanResize);
  p.Event("OnConstrainedResize", &TControl::OnConstrainedResize);
  p.Event("OnContextPopup", &TControl::OnContextPopup);
  p.Event("OnDragOver", &TControl::OnDragOver);
  p.Event("OnDragDrop", &TControl::OnDragDrop);
  p.Event("OnStartDrag", &TControl::OnStartDrag);
  p.Event("OnEndDrag", &TControl::OnEndDrag);
  p.Event("OnStartDock", &TControl::OnStartDock);
  p.Event("OnEndDock", &TControl::OnEndDock);
}

TControl::TControl(TComponent* AOwner) : TComponent(AOwner) {
  // Messages enter through this field, so a replacement sees each one that Perform sends before
  // WndProc does.
  WindowProc = TWndMethod(this, &TControl::WndProc);
  controlStyle_ = {csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
  color_ = clWindow;
  font_.reset(new TFont);
  // Attached to the control's own font, so that changing a part of it, such as its size, is
  // noticed just like assigning a whole font.
  font_->OnChange = TNotifyEvent(this, &TControl::FontChanged);
  constraints_.reset(new TSizeConstraints(this));
}

TControl::~TControl() { BeforeDestructionOnce(); }

void TControl::BeginDestruction() {
  TComponent::BeginDestruction();
  // Marked before any class's teardown runs, so that what that teardown sets off (a
  // window going, its form activated) knows the control is going.
  Destroying();
}

void TControl::BeforeDestruction() {
  // Marked first, so that what runs during the teardown knows the control is going.
  Destroying();
  // Controls owned by units that end after the framework (DoneVcl) have no application.
  if (Application) Application->ControlDestroyed(this);
  // The capture must not keep pointing at a control that is going.
  if (g_captureControl == this) SetCaptureControl(nullptr);
  // The field is cleared before the site is called, so that messages sent while undocking do not
  // notify the site through WndProc.
  if (hostDockSite_) std::exchange(hostDockSite_, nullptr)->RemoveDockClient(this);
  if (parent_) parent_->RemoveControl(this);
  if (actionLink_) {
    actionLink_->Free();
    actionLink_ = nullptr;
  }
  TComponent::BeforeDestruction();
}

// The filter in front of Dispatch. It may swallow a message, as for a key the form wants or the
// start of an automatic drag, or change it, as for a double click the control does not support.
void TControl::WndProc(TMessage& Message) {
  // The number is kept because Message.Msg may be changed below, and because the docking test at
  // the end must not rely on the control still existing.
  UINT msg = Message.Msg;
  if (msg >= WM_KEYFIRST && msg <= WM_KEYLAST) {
    TCustomForm* form = ::GetParentForm(this);
    if (form && form->WantChildKey(this, Message)) return;
  } else if (msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST && msg != WM_MOUSEWHEEL) {
    if (!controlStyle_.Contains(csDoubleClicks)) {
      if (msg == WM_LBUTTONDBLCLK || msg == WM_RBUTTONDBLCLK || msg == WM_MBUTTONDBLCLK)
        Message.Msg -= WM_LBUTTONDBLCLK - WM_LBUTTONDOWN;
    }
    switch (Message.Msg) {
      case WM_MOUSEMOVE: Application->HintMouseMessage(this, Message); break;
      case WM_LBUTTONDOWN:
      case WM_LBUTTONDBLCLK:
        // The press starts a drag and goes no further, so WMLButtonDown neither captures the mouse
        // nor prepares a click. In the designer the control is not dragged this way.
        if (dragMode_ == dmAutomatic && !ComponentState().Contains(csDesigning)) {
          BeginDrag(false);
          return;
        }
        // Read by WMCancelMode to tell whether a press is pending.
        controlState_.Include(csLButtonDown);
        break;
      case WM_LBUTTONUP: controlState_.Exclude(csLButtonDown); break;
    }
  }
  Dispatch(Message);
  // A docked client tells its site of a new text or a change of visibility. The message is
  // looked at first: a control may be gone after others (CM_RELEASE frees a form).
  if ((msg == WM_SETTEXT || msg == CM_VISIBLECHANGED) && hostDockSite_)
    SendDockNotification(msg, Message.WParam, Message.LParam);
}

// Sends a message to its handler. The casts only give named access to the same message, so a
// result the handler sets is seen by the sender. Whatever has no case ends in DefaultHandler.
void TControl::Dispatch(TMessage& M) {
  switch (M.Msg) {
    case WM_LBUTTONDOWN: WMLButtonDown(static_cast<TWMMouse&>(M)); break;
    case WM_RBUTTONDOWN: WMRButtonDown(static_cast<TWMMouse&>(M)); break;
    case WM_MBUTTONDOWN: WMMButtonDown(static_cast<TWMMouse&>(M)); break;
    case WM_LBUTTONDBLCLK: WMLButtonDblClk(static_cast<TWMMouse&>(M)); break;
    case WM_RBUTTONDBLCLK: WMRButtonDblClk(static_cast<TWMMouse&>(M)); break;
    case WM_MBUTTONDBLCLK: WMMButtonDblClk(static_cast<TWMMouse&>(M)); break;
    case WM_LBUTTONUP: WMLButtonUp(static_cast<TWMMouse&>(M)); break;
    case WM_RBUTTONUP: WMRButtonUp(static_cast<TWMMouse&>(M)); break;
    case WM_MBUTTONUP: WMMButtonUp(static_cast<TWMMouse&>(M)); break;
    case WM_MOUSEMOVE: WMMouseMove(static_cast<TWMMouse&>(M)); break;
    case WM_MOUSEWHEEL: WMMouseWheel(static_cast<TWMMouseWheel&>(M)); break;
    case WM_CANCELMODE: WMCancelMode(M); break;
    case WM_CONTEXTMENU: WMContextMenu(static_cast<TWMContextMenu&>(M)); break;
    case WM_WINDOWPOSCHANGED: WMWindowPosChanged(static_cast<TWMWindowPosMsg&>(M)); break;
    case CM_VISIBLECHANGED: CMVisibleChanged(M); break;
    case CM_ENABLEDCHANGED: CMEnabledChanged(M); break;
    case CM_FONTCHANGED: CMFontChanged(M); break;
    case CM_COLORCHANGED: CMColorChanged(M); break;
    case CM_PARENTFONTCHANGED: CMParentFontChanged(M); break;
    case CM_PARENTCOLORCHANGED: CMParentColorChanged(M); break;
    case CM_PARENTSHOWHINTCHANGED: CMParentShowHintChanged(M); break;
    case CM_HITTEST: CMHitTest(static_cast<TCMHitTest&>(M)); break;
    case CM_MOUSEENTER: CMMouseEnter(M); break;
    case CM_MOUSELEAVE: CMMouseLeave(M); break;
    case CM_HINTSHOW: CMHintShow(M); break;
    case CM_MOUSEWHEEL: CMMouseWheel(static_cast<TCMMouseWheel&>(M)); break;
    case CM_PARENTBIDIMODECHANGED: CMParentBiDiModeChanged(M); break;
    case CM_DRAG: CMDrag(M); break;
    case CM_FLOAT: CMFloat(M); break;
    default: DefaultHandler(M);
  }
}

// Keeps the text for controls that have no window to keep it.
void TControl::DefaultHandler(TMessage& M) {
  switch (M.Msg) {
    case WM_GETTEXT: {
      auto* buf = reinterpret_cast<char*>(M.LParam);
      int max = static_cast<int>(M.WParam);
      if (!buf || max <= 0) {
        M.Result = 0;
        break;
      }
      // The buffer size includes the terminating zero. For the text Caption and a size of 4, three
      // characters are copied and the result is 3.
      int n = std::min<int>(static_cast<int>(text_.size()), max - 1);
      memcpy(buf, text_.data(), static_cast<size_t>(n));
      buf[n] = 0;
      M.Result = n;
      break;
    }
    case WM_GETTEXTLENGTH: M.Result = static_cast<LRESULT>(text_.size()); break;
    case WM_SETTEXT: {
      // SetTextBuf tells of the change; the message itself only stores the text.
      const char* t = reinterpret_cast<const char*>(M.LParam);
      text_ = t ? t : "";
      M.Result = 1;
      break;
    }
    default: break;
  }
}

// Sends a message straight to the control and returns its result, without the system's queue and
// without needing a window.
LRESULT TControl::Perform(UINT Msg, WPARAM WParam, LPARAM LParam) {
  TMessage m = MakeMessage(Msg, WParam, LParam);
  if (WindowProc) WindowProc(m);
  else WndProc(m);
  return m.Result;
}

// ---------------------------------------------------------------------------------
// Parent and placement

void TControl::SetParent(TWinControl* AParent) {
  // Also stops needless work when the parent is set again: removal and insertion would change the
  // order of the children.
  if (parent_ == AParent) return;
  if (AParent == this) throw EInvalidOperation("A control cannot have itself as its parent");
  if (parent_) parent_->RemoveControl(this);
  if (AParent) {
    AParent->InsertControl(this);
    // The anchor distances are measured against the new parent, so this has to come after the
    // insertion. With a null parent the control is only taken out.
    UpdateAnchorRules();
  }
}

TComponent* TControl::GetParentComponent() const { return parent_; }

void TControl::SetParentComponent(TComponent* Value) {
  // A parent component that is not a windowed control is ignored.
  if (auto* w = dynamic_cast<TWinControl*>(Value)) SetParent(w);
}

// The common path for moves and resizes. The size is settled first, by CanResize, the constraints
// and the extent limits; only a real difference is stored and announced. A refused resize still
// lets the control move.
void TControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  // DoCanResize may have altered both values before refusing, so they are put back to the current
  // size. While loading, a refusal is not heeded and the stored size is taken.
  if (!DoCanResize(AWidth, AHeight) && !ComponentState().Contains(csLoading)) {
    AWidth = width_;
    AHeight = height_;
  }
  // Applied again for the paths that skipped it: after a refusal DoCanResize has not applied the
  // limits, yet they may have changed since the current size was set, as when
  // TSizeConstraints::Change calls here.
  DoConstrainedResize(AWidth, AHeight);
  ALeft = ControlExtent(ALeft), ATop = ControlExtent(ATop);
  AWidth = ControlExtent(AWidth), AHeight = ControlExtent(AHeight);
  if (ALeft == left_ && ATop == top_ && AWidth == width_ && AHeight == height_) return;
  // Marks the old area while the fields still hold it, with erasing, as the control may no longer
  // cover it. The later Invalidate marks the new area.
  InvalidateControl(visible_, false);
  left_ = ALeft;
  top_ = ATop;
  width_ = AWidth;
  height_ = AHeight;
  // An explicit move sets new distances to the parent's edges, which later anchoring then keeps.
  UpdateAnchorRules();
  Invalidate();
  Perform(WM_WINDOWPOSCHANGED, 0, 0);
  RequestAlign();
  // While loading, the size may still change with the next property, so OnResize is held back.
  if (!ComponentState().Contains(csLoading)) Resize();
}

TRect TControl::GetClientRect() { return TRect(0, 0, width_, height_); }

// Adds up positions through the parents: a parent origin of (100, 50) and a control at (10, 20)
// give (110, 70). Without a parent there is no screen position, hence the exception.
TPoint TControl::GetClientOrigin() {
  if (!parent_) throw EInvalidOperation(Format("Control '%s' has no parent window", {Name()}));
  TPoint p = parent_->ClientOrigin();
  return TPoint(p.X + left_, p.Y + top_);
}

void TControl::SetClientSize(int w, int h) {
  TRect r = GetClientRect();
  // Adds the frame, the difference between outer and client size. With a width of 200 and a client
  // width of 192, asking for 300 gives 308. The sum is made in 64 bits so that extreme values
  // cannot overflow before ControlExtent sees them.
  SetBounds(left_, top_, ControlExtent(int64_t{width_} - r.Right + w), ControlExtent(int64_t{height_} - r.Bottom + h));
}
void TControl::SetClientWidth(int v) { SetClientSize(v, ClientHeight()); }
void TControl::SetClientHeight(int v) { SetClientSize(ClientWidth(), v); }

TPoint TControl::ClientToScreen(const TPoint& p) {
  TPoint o = ClientOrigin();
  return TPoint(p.X + o.X, p.Y + o.Y);
}

TPoint TControl::ScreenToClient(const TPoint& p) {
  TPoint o = ClientOrigin();
  return TPoint(p.X - o.X, p.Y - o.Y);
}

// Adds the offsets of each control on the way up to AParent; null means the direct parent. The
// walk must end at AParent, and running out of parents first raises the exception.
TPoint TControl::ClientToParent(const TPoint& p, TWinControl* AParent) {
  if (!AParent) AParent = parent_;
  TPoint r = p;
  TControl* c = this;
  while (c && c != AParent) {
    r.X += c->left_;
    r.Y += c->top_;
    c = c->parent_;
  }
  if (c != AParent) throw EInvalidOperation("Control is not a child of the given parent");
  return r;
}

TPoint TControl::ParentToClient(const TPoint& p, TWinControl* AParent) {
  // The position of the control's own origin within AParent is the offset to take away.
  TPoint o = ClientToParent(TPoint(0, 0), AParent);
  return TPoint(p.X - o.X, p.Y - o.Y);
}

void TControl::SetAlign(TAlign v) {
  if (align_ == v) return;
  TAlign old = align_;
  align_ = v;
  // A new alignment discards earlier anchors, so anchors meant to go with it have to be set after
  // it.
  anchors_ = {akLeft, akTop};
  if (!ComponentState().Contains(csLoading) && parent_ && old != alNone && v == alNone) {
    // Keeps the size the alignment gave it.
  }
  RequestAlign();
}

void TControl::SetAnchors(TAnchors v) {
  if (anchors_ == v) return;
  anchors_ = v;
  // While loading, the distances wait for Loaded, when the sizes of control and parent are known.
  if (!ComponentState().Contains(csLoading)) UpdateAnchorRules();
}

// Records how far the right and bottom edges are from the parent's. In a parent 400 wide, a
// control at 50 with width 100 has a right distance of 250. Without a parent, or while loading,
// the distances are marked as not valid.
void TControl::UpdateAnchorRules() {
  if (!parent_ || ComponentState().Contains(csLoading)) {
    anchorsValid_ = false;
    return;
  }
  TRect r = parent_->GetClientRect();
  anchorRight_ = r.Right - (left_ + width_);
  anchorBottom_ = r.Bottom - (top_ + height_);
  anchorsValid_ = true;
}

void TControl::SetAutoSize(bool v) {
  if (autoSize_ == v) return;
  autoSize_ = v;
  if (v) AdjustSize();
}

// Sets the present size again, so that the checks inside SetBounds get a chance to change it.
void TControl::AdjustSize() {
  if (!ComponentState().Contains(csLoading)) SetBounds(left_, top_, width_, height_);
}

bool TControl::DoCanAutoSize(int& NewWidth, int& NewHeight) {
  if (align_ != alClient && align_ != alLeft && align_ != alRight) {}
  return CanAutoSize(NewWidth, NewHeight);
}

bool TControl::CanAutoSize(int&, int&) { return true; }

// The handler may change the proposed size as well as refuse it, since both values are passed by
// reference.
bool TControl::CanResize(int& NewWidth, int& NewHeight) {
  bool result = true;
  if (OnCanResize) OnCanResize(this, NewWidth, NewHeight, result);
  return result;
}

// Limits are applied only to an accepted size; after a refusal the caller chooses the size.
bool TControl::DoCanResize(int& NewWidth, int& NewHeight) {
  bool r = CanResize(NewWidth, NewHeight);
  if (r) DoConstrainedResize(NewWidth, NewHeight);
  return r;
}

void TControl::ConstrainedResize(int& MinWidth, int& MinHeight, int& MaxWidth, int& MaxHeight) {
  if (OnConstrainedResize) OnConstrainedResize(this, MinWidth, MinHeight, MaxWidth, MaxHeight);
}

void TControl::DoConstrainedResize(int& NewWidth, int& NewHeight) {
  // Works on copies, so that OnConstrainedResize can change the limits for this one resize without
  // touching Constraints.
  int minW = constraints_->MinWidth(), minH = constraints_->MinHeight();
  int maxW = constraints_->MaxWidth(), maxH = constraints_->MaxHeight();
  ConstrainedResize(minW, minH, maxW, maxH);
  // A limit of 0 is off. With a minimum of 100 and no maximum, a width of 60 becomes 100 and a
  // width of 500 stays.
  if (maxW > 0 && NewWidth > maxW) NewWidth = maxW;
  else if (minW > 0 && NewWidth < minW) NewWidth = minW;
  if (maxH > 0 && NewHeight > maxH) NewHeight = maxH;
  else if (minH > 0 && NewHeight < minH) NewHeight = minH;
}

void TControl::UpdateBoundsRect(const TRect& R) {
  UpdateAnchorRules();
  left_ = R.Left;
  top_ = R.Top;
  width_ = R.Width();
  height_ = R.Height();
}

void TControl::RequestAlign() {
  if (parent_) parent_->Realign();
}

void TControl::Resize() {
  if (OnResize) OnResize(this);
}

void TControl::BringToFront() { SetZOrder(true); }
void TControl::SendToBack() { SetZOrder(false); }

// The child list runs from back to front, so the end of it is the top. A windowed control also has
// to be moved among the system's windows, as the list alone does not affect them.
void TControl::SetZOrder(bool TopMost) {
  if (!parent_) return;
  auto& v = parent_->controls_;
  auto it = std::find(v.begin(), v.end(), this);
  if (it == v.end()) return;
  v.erase(it);
  if (TopMost) v.push_back(this);
  else v.insert(v.begin(), this);
  if (auto* w = dynamic_cast<TWinControl*>(this); w && w->HandleAllocated())
    SetWindowPos(w->handle_, TopMost ? HWND_TOP : HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  InvalidateControl(visible_, true);
  RequestAlign();
}

void TControl::ScaleBy(int M, int D) { ChangeScale(M, D); }

// Scales bounds by M/D: from 96 to 120, a width of 100 becomes 125. Equal values and a divisor of
// zero or less do nothing.
void TControl::ChangeScale(int M, int D) {
  if (M == D || D <= 0) return;
  // Its OnResize may free it.
  TGoneWatch alive(WalkGuard());
  SetBounds(MulDiv(left_, M, D), MulDiv(top_, M, D), MulDiv(width_, M, D), MulDiv(height_, M, D));
  // A font taken from the parent is left alone: setting its size would run FontChanged and end the
  // link to the parent.
  if (!alive.Gone() && !parentFont_) font_->SetSize(MulDiv(font_->Size(), M, D));
}

// ---------------------------------------------------------------------------------
// Appearance

void TControl::SetVisible(bool v) {
  if (visible_ == v) return;
  // Called while visible_ still has the old value.
  VisibleChanging();
  visible_ = v;
  // The field is already changed here, so handlers see the new state. The parent is realigned
  // afterwards, as a control shown or hidden changes the room for its neighbours.
  Perform(CM_VISIBLECHANGED, v ? 1 : 0, 0);
  RequestAlign();
}

void TControl::Show() {
  // The parent is asked first, so that it can bring the control into reach; a page control
  // activates the page.
  if (parent_) parent_->ShowControl(this);
  if (!ComponentState().Contains(csDesigning) || controlStyle_.Contains(csNoDesignVisible)) SetVisible(true);
}

void TControl::Hide() { SetVisible(false); }

void TControl::SetEnabled(bool v) {
  if (enabled_ == v) return;
  enabled_ = v;
  Perform(CM_ENABLEDCHANGED, 0, 0);
}

void TControl::SetColor(TColor v) {
  if (color_ == v) return;
  color_ = v;
  // A colour of its own ends following the parent. CMParentColorChanged, which also comes through
  // here, sets the flag again.
  parentColor_ = false;
  Perform(CM_COLORCHANGED, 0, 0);
}

void TControl::SetParentColor(bool v) {
  if (parentColor_ == v) return;
  parentColor_ = v;
  // While the resource is being read the parent's values may not be final; Loaded catches up.
  if (parent_ && !ComponentState().Contains(csReading)) Perform(CM_PARENTCOLORCHANGED, 0, 0);
}

// Runs on changes to the font object, and takes any of them as the control's own choice.
// CMParentFontChanged restores the flag after copying the parent's font.
void TControl::FontChanged(TObject*) {
  parentFont_ = false;
  Perform(CM_FONTCHANGED, 0, 0);
}

void TControl::SetParentFont(bool v) {
  if (parentFont_ == v) return;
  parentFont_ = v;
  if (parent_ && !ComponentState().Contains(csReading)) Perform(CM_PARENTFONTCHANGED, 0, 0);
}

// Asks for the text by message, so that a control which keeps it elsewhere can answer. The buffer
// has one extra byte for the terminating zero and is then cut to the length actually copied.
AnsiString TControl::GetText() {
  int len = GetTextLen();
  if (len <= 0) return AnsiString();
  std::string buf(static_cast<size_t>(len) + 1, '\0');
  int n = static_cast<int>(Perform(WM_GETTEXT, static_cast<WPARAM>(len + 1), reinterpret_cast<LPARAM>(buf.data())));
  buf.resize(static_cast<size_t>(std::max(0, n)));
  return buf;
}

int TControl::GetTextLen() { return static_cast<int>(Perform(WM_GETTEXTLENGTH, 0, 0)); }

void TControl::SetText(const AnsiString& v) {
  // Setting the same text again sends no CM_TEXTCHANGED.
  if (GetText() != v) SetTextBuf(v);
}

// Two messages: the first stores the text, the second announces it. Sending WM_SETTEXT alone
// changes the text without the announcement.
void TControl::SetTextBuf(const AnsiString& Buffer) {
  Perform(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(Buffer.c_str()));
  Perform(CM_TEXTCHANGED, 0, 0);
}

void TControl::SetName(const AnsiString& Value) {
  // A control whose caption is still its name follows a rename.
  bool follow = controlStyle_.Contains(csSetCaption) && !ComponentState().Contains(csLoading) && Name() == GetText() &&
                (Owner() == nullptr || !Owner()->ComponentState().Contains(csLoading));
  // Taken before the rename, like the test above, because both need the old name.
  AnsiString old = Name();
  TComponent::SetName(Value);
  if (follow && old != Value && ComponentState().Contains(csDesigning)) SetText(Value);
}

void TControl::SetShowHint(bool v) {
  if (showHint_ == v) return;
  showHint_ = v;
  // An explicit value ends following the parent, as with the colour.
  parentShowHint_ = false;
  Perform(CM_SHOWHINTCHANGED, 0, 0);
}

void TControl::SetParentShowHint(bool v) {
  if (parentShowHint_ == v) return;
  parentShowHint_ = v;
  if (parent_ && !ComponentState().Contains(csReading)) Perform(CM_PARENTSHOWHINTCHANGED, 0, 0);
}

void TControl::SetCursor(TCursor v) {
  if (cursor_ == v) return;
  cursor_ = v;
  Perform(CM_CURSORCHANGED, 0, 0);
}

void TControl::SetPopupMenu(TPopupMenu* v) {
  popupMenu_ = v;
  // Asks to be told when the menu is freed; Notification then clears the pointer.
  if (v) v->FreeNotification(this);
}

TPopupMenu* TControl::GetPopupMenu() { return popupMenu_; }

void TControl::SetBiDiMode(TBiDiMode v) {
  if (biDiMode_ == v) return;
  biDiMode_ = v;
  parentBiDiMode_ = false;
  Perform(CM_BIDIMODECHANGED, 0, 0);
}

void TControl::SetParentBiDiMode(bool v) {
  if (parentBiDiMode_ == v) return;
  parentBiDiMode_ = v;
  if (parent_ && !ComponentState().Contains(csReading)) Perform(CM_PARENTBIDIMODECHANGED, 0, 0);
}

// A Chinese system has no right-to-left reading: the modes take effect only where the
// locale is a middle-eastern one, as on the platform.
bool TControl::IsRightToLeft() { return SysLocale.MiddleEast && biDiMode_ != bdLeftToRight; }
bool TControl::UseRightToLeftAlignment() { return SysLocale.MiddleEast && biDiMode_ == bdRightToLeft; }
bool TControl::UseRightToLeftReading() { return SysLocale.MiddleEast && biDiMode_ != bdLeftToRight; }
bool TControl::UseRightToLeftScrollBar() {
  return SysLocale.MiddleEast && (biDiMode_ == bdRightToLeft || biDiMode_ == bdRightToLeftNoAlign);
}

int TControl::DrawTextBiDiModeFlags(int Flags) {
  int r = Flags;
  // Swaps left and right: no alignment bit becomes DT_RIGHT, and DT_RIGHT is removed. Centred text
  // stays centred.
  if (UseRightToLeftAlignment() && (Flags & (DT_CENTER | DT_RIGHT)) != DT_CENTER) r ^= DT_RIGHT;
  r |= DrawTextBiDiModeFlagsReadingOnly();
  return r;
}

int TControl::DrawTextBiDiModeFlagsReadingOnly() { return UseRightToLeftReading() ? DT_RTLREADING : 0; }

TBasicAction* TControl::Action() const { return actionLink_ ? actionLink_->Action() : nullptr; }

// Ties the control to an action through a link object that is created on first use and kept for
// later actions. Null frees the link and leaves caption, state and handlers as they last were.
void TControl::SetAction(TBasicAction* v) {
  if (!v) {
    if (actionLink_) {
      actionLink_->Free();
      actionLink_ = nullptr;
    }
    controlStyle_.Exclude(csActionClient);
    return;
  }
  controlStyle_.Include(csActionClient);
  if (!actionLink_) {
    TClass cls = GetActionLinkClass();
    actionLink_ = dynamic_cast<TActionLink*>(cls ? cls->NewInstance(this) : nullptr);
    // The general link serves where the control names no class of its own, or where that class
    // does not yield a link.
    if (!actionLink_) actionLink_ = new TControlActionLink(this);
  }
  actionLink_->SetAction(v);
  actionLink_->OnChange = TNotifyEvent(this, &TControl::DoActionChange);
  // While loading, the action fills in only what the resource has not set; see ActionChange.
  ActionChange(v, ComponentState().Contains(csLoading));
  v->FreeNotification(this);
}

void TControl::DoActionChange(TObject* Sender) {
  // A late notice from an action that is no longer linked is ignored.
  if (actionLink_ && Sender == actionLink_->Action()) ActionChange(Sender, false);
}

// Copies the action's properties to the control. With CheckDefaults, a value that already differs
// from its default is kept: a caption of Save all stays, while an empty one, or one equal to the
// control's name, is replaced.
void TControl::ActionChange(TObject* Sender, bool CheckDefaults) {
  auto* a = dynamic_cast<TCustomAction*>(Sender);
  if (!a) return;
  if (!CheckDefaults || GetText().empty() || GetText() == Name()) SetText(a->Caption());
  if (!CheckDefaults || enabled_) SetEnabled(a->Enabled());
  if (!CheckDefaults || hint_.empty()) SetHint(a->Hint());
  if (!CheckDefaults || visible_) SetVisible(a->Visible());
  // Click compares OnClick with the action's OnExecute to tell a handler of the control's own from
  // this copy.
  if (!CheckDefaults || !OnClick) OnClick = a->OnExecute;
}

void TControl::InitiateAction() {
  if (actionLink_) actionLink_->Update();
}

// ---------------------------------------------------------------------------------
// Painting

void TControl::Invalidate() { InvalidateControl(visible_, controlStyle_.Contains(csOpaque)); }

// Marks the control's rectangle in the parent's window, as a control without a window is drawn
// there. Hidden controls are marked only in the designer.
void TControl::InvalidateControl(bool IsVisible, bool IsOpaque) {
  if ((IsVisible || ComponentState().Contains(csDesigning)) && parent_ && parent_->HandleAllocated()) {
    TRect r = BoundsRect();
    // The background is erased only where the control does not cover it itself and the parent does
    // not paint through a buffer, which avoids flicker.
    InvalidateRect(parent_->Handle(), &r, !(IsOpaque || parent_->DoubleBuffered()));
  }
}

void TControl::Update() {
  if (parent_) parent_->Update();
}

// Paints at once. An opaque control needs nothing from behind it and is drawn directly; any other
// goes through the parent's paint cycle, so that the background is renewed first.
void TControl::Repaint() {
  if (!visible_ && !ComponentState().Contains(csDesigning)) return;
  if (!parent_ || !parent_->HandleAllocated()) return;
  if (controlStyle_.Contains(csOpaque)) {
    HDC dc = GetDC(parent_->Handle());
    SaveDC(dc);
    // Clipped to the control's bounds, so drawing it leaves its neighbours untouched.
    IntersectClipRect(dc, left_, top_, left_ + width_, top_ + height_);
    parent_->PaintControls(dc, this);
    // -1 undoes the latest SaveDC, and this has to happen before the context is released.
    RestoreDC(dc, -1);
    ReleaseDC(parent_->Handle(), dc);
  } else {
    Invalidate();
    Update();
  }
}

void TControl::PaintTo(HDC DC, int X, int Y) {
  int saved = SaveDC(DC);
  // Moves the origin to the wanted position, so the control can draw from (0, 0) as usual. The
  // clip rectangle after it is in the moved coordinates.
  SetViewportOrgEx(DC, X, Y, nullptr);
  IntersectClipRect(DC, 0, 0, width_, height_);
  Perform(WM_PAINT, reinterpret_cast<WPARAM>(DC), 0);
  RestoreDC(DC, saved);
}

// The caller owns the canvas and has to free it, as TCustomTabControl does in its destructor.
TControlCanvas* TControl::MakeControlCanvas() {
  auto* c = new TControlCanvas;
  c->SetControl(this);
  return c;
}

// ---------------------------------------------------------------------------------
// Mouse

bool TControl::MouseCapture() { return GetCaptureControl() == this; }

void TControl::SetMouseCapture(bool v) {
  // Also means that a control without the capture cannot release one held by another.
  if (MouseCapture() == v) return;
  SetCaptureControl(v ? this : nullptr);
}

bool TControl::Dragging() { return Application->DragControl() == this; }

void TControl::BeginDrag(bool Immediate, int Threshold) {
  if (dragKind_ == dkDock) Application->BeginDock(this, Immediate, Threshold);
  else Application->BeginDrag(this, Immediate, Threshold);
}

void TControl::EndDrag(bool Drop) {
  // Only the control being dragged can end the drag; for others the call does nothing.
  if (Dragging()) Application->EndDrag(Drop);
}

void TControl::DoEndDrag(TObject* Target, int X, int Y) {
  if (OnEndDrag) OnEndDrag(this, Target, X, Y);
}

void TControl::DoStartDrag(TDragObject*& DragObject) {
  if (OnStartDrag) OnStartDrag(this, DragObject);
}

// Without a handler nothing may be dropped here. With one, the drop is accepted unless the handler
// sets Accept to false.
void TControl::DragOver(TObject* Source, int X, int Y, TDragState State, bool& Accept) {
  Accept = false;
  if (OnDragOver) {
    Accept = true;
    OnDragOver(this, Source, X, Y, State, Accept);
  }
}

void TControl::Click() {
  // An action's own handler runs through the action, so its update and checks apply.
  if (OnClick && actionLink_ && OnClick != actionLink_->Action()->OnExecute) OnClick(this);
  else if (!ComponentState().Contains(csDesigning) && actionLink_) actionLink_->Execute(this);
  else if (OnClick) OnClick(this);
}

void TControl::DblClick() {
  if (OnDblClick) OnDblClick(this);
}

void TControl::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (OnMouseDown) OnMouseDown(this, Button, Shift, X, Y);
}

void TControl::MouseMove(TShiftState Shift, int X, int Y) {
  if (OnMouseMove) OnMouseMove(this, Shift, X, Y);
}

void TControl::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (OnMouseUp) OnMouseUp(this, Button, Shift, X, Y);
}

void TControl::DoMouseDown(TWMMouse& Message, TMouseButton Button, TShiftState Shift) {
  if (!controlStyle_.Contains(csNoStdEvents))
    MouseDown(Button, Shift + KeysToShiftState(static_cast<WORD>(Message.Keys())), Message.XPos(), Message.YPos());
}

void TControl::DoMouseUp(TWMMouse& Message, TMouseButton Button) {
  if (!controlStyle_.Contains(csNoStdEvents))
    MouseUp(Button, KeysToShiftState(static_cast<WORD>(Message.Keys())), Message.XPos(), Message.YPos());
}

// Climbs the whole parent chain and tells each form on it, so forms nested in other forms are
// reached too.
void TControl::SendCancelMode(TControl* Sender) {
  TControl* c = this;
  while (c) {
    if (auto* f = dynamic_cast<TCustomForm*>(c)) f->SendCancelMode(Sender);
    c = c->parent_;
  }
}

void TControl::WMLButtonDown(TWMMouse& M) {
  SendCancelMode(this);
  // The focus the click gives runs the OnExit of the control left, which may free this one.
  TGoneWatch alive(WalkGuard());
  DefaultHandler(M);
  if (alive.Gone()) return;
  // With the capture, the release arrives here even if the mouse has left the control, so
  // WMLButtonUp can decide on the click.
  if (controlStyle_.Contains(csCaptureMouse)) SetMouseCapture(true);
  // Remembers that a click has begun; the release completes it, and WMCancelMode can take it back.
  if (controlStyle_.Contains(csClickEvents)) controlState_.Include(csClicked);
  DoMouseDown(M, mbLeft, {});
}

void TControl::WMRButtonDown(TWMMouse& M) {
  TGoneWatch alive(WalkGuard());
  DefaultHandler(M);
  if (alive.Gone()) return;
  DoMouseDown(M, mbRight, {});
}

void TControl::WMMButtonDown(TWMMouse& M) {
  TGoneWatch alive(WalkGuard());
  DefaultHandler(M);
  if (alive.Gone()) return;
  DoMouseDown(M, mbMiddle, {});
}

void TControl::WMLButtonDblClk(TWMMouse& M) {
  SendCancelMode(this);
  TGoneWatch alive(WalkGuard());
  DefaultHandler(M);
  if (alive.Gone()) return;
  if (controlStyle_.Contains(csCaptureMouse)) SetMouseCapture(true);
  // csClicked is not set here, so the release that follows causes no further click. The full order
  // is click on the first release, then double click on the second press.
  if (controlStyle_.Contains(csClickEvents)) DblClick();
  DoMouseDown(M, mbLeft, {ssDouble});
}

void TControl::WMRButtonDblClk(TWMMouse& M) {
  DefaultHandler(M);
  DoMouseDown(M, mbRight, {ssDouble});
}

void TControl::WMMButtonDblClk(TWMMouse& M) {
  DefaultHandler(M);
  DoMouseDown(M, mbMiddle, {ssDouble});
}

void TControl::WMLButtonUp(TWMMouse& M) {
  DefaultHandler(M);
  // Released before Click, so that a handler which opens a window or runs a dialog does not do so
  // with the mouse captured.
  if (controlStyle_.Contains(csCaptureMouse)) SetMouseCapture(false);
  if (controlState_.Contains(csClicked)) {
    // Cleared before Click, so a message handled inside the handler cannot complete the same click
    // twice.
    controlState_.Exclude(csClicked);
    TRect r = ClientRect();
    // Releasing outside the control abandons the click; OnMouseUp still follows.
    if (::PtInRect(r, M.Pos())) Click();
  }
  DoMouseUp(M, mbLeft);
}

void TControl::WMRButtonUp(TWMMouse& M) {
  DefaultHandler(M);
  DoMouseUp(M, mbRight);
}

void TControl::WMMButtonUp(TWMMouse& M) {
  DefaultHandler(M);
  DoMouseUp(M, mbMiddle);
}

void TControl::WMMouseMove(TWMMouse& M) {
  DefaultHandler(M);
  if (!controlStyle_.Contains(csNoStdEvents))
    MouseMove(KeysToShiftState(static_cast<WORD>(M.Keys())), M.XPos(), M.YPos());
}

// Turns the system's message into CM_MOUSEWHEEL, with the shift state as a mask in the low word
// and the distance in the high word. It enters through WindowProc like any other message, and the
// default handling runs only if nobody used it.
void TControl::WMMouseWheel(TWMMouseWheel& M) {
  if (!Mouse->WheelPresent()) return;
  TMessage cm = MakeMessage(CM_MOUSEWHEEL,
                            MAKEWPARAM(static_cast<int>(KeysToShiftState(M.Keys()).Mask()), M.WheelDelta()), M.LParam);
  WindowProc ? WindowProc(cm) : WndProc(cm);
  if (cm.Result == 0) DefaultHandler(M);
  else M.Result = cm.Result;
}

// A wheel turn the control does not use moves up to the parent, and so on, until one handles it or
// no parent is left.
void TControl::CMMouseWheel(TCMMouseWheel& M) {
  TShiftState shift = TShiftState::FromMask(M.ShiftState());
  if (DoMouseWheel(shift, M.WheelDelta(), M.Pos())) M.Result = 1;
  else if (parent_) M.Result = parent_->Perform(CM_MOUSEWHEEL, M.WParam, M.LParam);
}

// OnMouseWheel goes first and can settle the matter. Otherwise the sign decides: -120 goes to
// OnMouseWheelDown, 120 to OnMouseWheelUp.
bool TControl::DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) {
  bool handled = false;
  if (OnMouseWheel) OnMouseWheel(this, Shift, WheelDelta, MousePos, handled);
  if (!handled) {
    if (WheelDelta < 0) handled = DoMouseWheelDown(Shift, MousePos);
    else handled = DoMouseWheelUp(Shift, MousePos);
  }
  return handled;
}

bool TControl::DoMouseWheelDown(TShiftState Shift, TPoint MousePos) {
  bool handled = false;
  if (OnMouseWheelDown) OnMouseWheelDown(this, Shift, MousePos, handled);
  return handled;
}

bool TControl::DoMouseWheelUp(TShiftState Shift, TPoint MousePos) {
  bool handled = false;
  if (OnMouseWheelUp) OnMouseWheelUp(this, Shift, MousePos, handled);
  return handled;
}

void TControl::WMCancelMode(TMessage&) {
  // A control that does not hold the capture has nothing to give up.
  if (MouseCapture()) {
    SetMouseCapture(false);
    if (controlState_.Contains(csLButtonDown)) {
      // A pending click is abandoned, as if released outside.
      controlState_.Exclude(csLButtonDown);
      controlState_.Exclude(csClicked);
    }
  }
}

void TControl::DoContextPopup(TPoint MousePos, bool& Handled) {
  if (OnContextPopup) OnContextPopup(this, MousePos, Handled);
}

void TControl::WMContextMenu(TWMContextMenu& M) {
  // A result already set means that the message has been dealt with.
  if (M.Result != 0) return;
  TPoint pt = M.Pos();
  TPoint local = pt;
  // (-1, -1) marks a request from the keyboard, not a place; it reaches the handler as it is, so
  // that the handler can tell the two apart.
  if (pt.X != -1 || pt.Y != -1) local = ScreenToClient(pt);
  bool handled = false;
  DoContextPopup(local, handled);
  M.Result = handled ? 1 : 0;
  if (handled) return;
  TPopupMenu* menu = GetPopupMenu();
  if (menu && menu->AutoPopup()) {
    // Ends captures and pending modes before the menu starts its own handling of the mouse.
    SendCancelMode(nullptr);
    menu->SetPopupComponent(this);
    // A request from the keyboard has no mouse position, so the menu opens at the control's top
    // left corner.
    if (pt.X == -1 && pt.Y == -1) pt = ClientToScreen(TPoint(0, 0));
    menu->Popup(pt.X, pt.Y);
    M.Result = 1;
  }
}

void TControl::WMWindowPosChanged(TWMWindowPosMsg& M) {
  DefaultHandler(M);
  // Graphic controls keep their own bounds; windowed ones read theirs back.
}

// ---------------------------------------------------------------------------------
// Notifications

void TControl::CMVisibleChanged(TMessage&) {
  if (!ComponentState().Contains(csDesigning) || controlStyle_.Contains(csNoDesignVisible))
    InvalidateControl(true, visible_ && controlStyle_.Contains(csOpaque));
}

void TControl::CMEnabledChanged(TMessage&) { Invalidate(); }

void TControl::CMFontChanged(TMessage&) { Invalidate(); }

void TControl::CMColorChanged(TMessage&) { Invalidate(); }

// Takes the parent's font if the control follows it. A nonzero WParam means that the sender
// supplies the font in LParam; otherwise the parent is asked.
void TControl::CMParentFontChanged(TMessage& M) {
  if (parentFont_) {
    TFont* src = M.WParam ? reinterpret_cast<TFont*>(M.LParam) : (parent_ ? parent_->Font() : nullptr);
    if (src) {
      font_->Assign(src);
      // Assign changes the font, and FontChanged takes that as the control's own choice and clears
      // the flag, so it is set again.
      parentFont_ = true;
    }
  }
}

void TControl::CMParentColorChanged(TMessage& M) {
  if (parentColor_) {
    TColor c = M.WParam ? static_cast<TColor>(M.LParam) : (parent_ ? parent_->Color() : color_);
    // SetColor clears parentColor_ when the colour differs, hence the line after it. Without a
    // parent the present colour is used and nothing changes.
    SetColor(c);
    parentColor_ = true;
  }
}

void TControl::CMParentShowHintChanged(TMessage&) {
  if (parentShowHint_ && parent_) {
    SetShowHint(parent_->ShowHint());
    parentShowHint_ = true;
  }
}

void TControl::CMParentBiDiModeChanged(TMessage&) {
  if (parentBiDiMode_ && parent_) {
    SetBiDiMode(parent_->BiDiMode());
    parentBiDiMode_ = true;
  }
}

// The whole rectangle counts as the control. One with another shape can answer differently for
// points outside it.
void TControl::CMHitTest(TCMHitTest& M) { M.Result = HTCLIENT; }

void TControl::CMMouseEnter(TMessage& M) {
  // Passed on with the child in LParam, so the parent can tell a child's notice from its own.
  if (parent_) parent_->Perform(CM_MOUSEENTER, 0, reinterpret_cast<LPARAM>(this));
  (void)M;
}

void TControl::CMMouseLeave(TMessage& M) {
  if (parent_) parent_->Perform(CM_MOUSELEAVE, 0, reinterpret_cast<LPARAM>(this));
  (void)M;
}

void TControl::CMHintShow(TMessage&) {
  // Nothing is refused here: a control may still fill in a text, and the application
  // shows no hint whose text stays empty.
}

void TControl::Changed() { Perform(CM_CHANGED, 0, reinterpret_cast<LPARAM>(this)); }

// Drops pointers to a component that is being freed. SetPopupMenu and SetAction asked for these
// notices. An action goes through SetAction, which also frees the link.
void TControl::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation == opRemove) {
    if (AComponent == popupMenu_) popupMenu_ = nullptr;
    else if (actionLink_ && AComponent == actionLink_->Action()) SetAction(nullptr);
  }
}

void TControl::Loaded() {
  TComponent::Loaded();
  // Read while its parent was read: a control that follows its parent's ShowHint takes it
  // now that both are known (its own Hint would otherwise never show).
  if (parent_ && parentShowHint_) Perform(CM_PARENTSHOWHINTCHANGED, 0, 0);
  // So do its colour and font where the resource set ParentColor or ParentFont after the
  // control joined its parent.
  if (parent_ && parentColor_ && color_ != parent_->Color()) Perform(CM_PARENTCOLORCHANGED, 0, 0);
  if (parent_ && parentFont_) {
    const TFont* f = parent_->Font();
    // Compared first, so that a control whose font already agrees with its parent's sends no
    // messages and does not repaint.
    if (font_->Name() != f->Name() || font_->Height() != f->Height() || font_->Style() != f->Style() ||
        font_->Color() != f->Color() || font_->Charset() != f->Charset())
      Perform(CM_PARENTFONTCHANGED, 0, 0);
  }
  // The action may have been read after the control, so its values are taken once more, without
  // overriding those the resource has set.
  if (actionLink_) ActionChange(actionLink_->Action(), true);
  UpdateAnchorRules();
}

TCustomForm* TControl::GetParentForm() { return ::GetParentForm(this); }

void TControl::CheckMenuPopup(const TPoint&) {}

// ---------------------------------------------------------------------------------
// Unit helpers

TControl* GetCaptureControl() {
  // The system names the window with the capture. If that is the parent of the remembered control,
  // the capture is really meant for the control; otherwise the record is out of date and the
  // window's own control is returned.
  TControl* c = FindControl(::GetCapture());
  if (c && g_captureControl && g_captureControl->Parent() == c) return g_captureControl;
  return c;
}

void SetCaptureControl(TControl* Control) {
  // Whoever had the capture loses it first, so null simply releases it.
  ReleaseCapture();
  g_captureControl = nullptr;
  if (!Control) return;
  if (!Is<TWinControl>(Control)) {
    // A control without a window borrows its parent's; with no parent there is nothing to capture
    // with, and the capture stays released.
    if (!Control->Parent()) return;
    g_captureControl = Control;
    Control = Control->Parent();
  }
  ::SetCapture(static_cast<TWinControl*>(Control)->Handle());
}

// Climbs to the outermost control, so for a form placed inside another the result is the outer
// one. Null if the top of the chain is not a form, or for a null control.
TCustomForm* GetParentForm(TControl* Control) {
  while (Control && Control->Parent()) Control = Control->Parent();
  return dynamic_cast<TCustomForm*>(Control);
}

// True if the control or anything it sits on is being destroyed or is losing its window. A null
// control gives false.
bool ControlEnding(TControl* Control) {
  for (; Control; Control = Control->Parent())
    if (Control->ComponentState().Contains(csDestroying) || Control->ControlState().Contains(csDestroyingHandle))
      return true;
  return false;
}

// A hint can hold two texts divided by a bar: Save|Saves the file gives Save here and Saves the
// file from GetLongHint. Without a bar both return the whole text.
AnsiString GetShortHint(const AnsiString& Hint) {
  size_t i = Hint.find('|');
  return i == AnsiString::npos ? Hint : Hint.substr(0, i);
}

AnsiString GetLongHint(const AnsiString& Hint) {
  size_t i = Hint.find('|');
  return i == AnsiString::npos ? Hint : Hint.substr(i + 1);
}

// Finds the control under a screen point. The system only knows windows, so ControlAtPos then
// looks for a child control at that place, and the windowed control itself is the answer if there
// is none.
TControl* FindVCLWindow(const TPoint& Pos) {
  HWND h = WindowFromPoint(Pos);
  TWinControl* w = nullptr;
  while (h && !(w = TWinControl::FindControl(h))) h = GetParent(h);
  if (!w) return nullptr;
  TControl* c = w->ControlAtPos(w->ScreenToClient(Pos), false);
  return c ? c : w;
}

// Works like FindVCLWindow, except that the caller decides whether disabled controls count.
TControl* FindDragTarget(const TPoint& Pos, bool AllowDisabled) {
  HWND h = WindowFromPoint(Pos);
  TWinControl* w = nullptr;
  while (h && !(w = TWinControl::FindControl(h))) h = GetParent(h);
  if (!w) return nullptr;
  TControl* c = w->ControlAtPos(w->ScreenToClient(Pos), AllowDisabled);
  return c ? c : w;
}

TControl* FindControl(HWND Handle) { return TWinControl::FindControl(Handle); }

bool IsVCLControl(HWND Handle) { return TWinControl::FindControl(Handle) != nullptr; }

TCursor TDragObject::GetDragCursor(bool Accepted, int, int) { return Accepted ? crDrag : crNoDrop; }

TDragImageList* TDragObject::GetDragImages() { return Control ? Control->GetDragImages() : nullptr; }
