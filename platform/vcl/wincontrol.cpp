// TWinControl: the window of a control, its children, alignment, focus, keyboard and
// painting.
#include "platform/vcl/controls.h"

#include "platform/core/owned.h"
#include "platform/core/sysutils.h"
#include "platform/gdi/gdi.h"
#include "platform/vcl/docking.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/menus.h"
#include "platform/win/imm.h"
#include "platform/win/winuser.h"

#include <algorithm>
#include <unordered_map>

namespace {

// Ties window handles to control objects and keeps a control's window, children, bounds, focus and
// painting in step. Messages enter at VclWndProc, which finds the control through this shared map
// and calls its WindowProc or WndProc; WndProc filters focus, mouse and key messages, Dispatch
// picks a handler, and what is left goes through DefaultHandler to the window procedure that
// CreateWnd saved. controls_ lists children from bottom to top and tabList_ lists the windowed
// ones in tab order. Windows are made parent first and destroyed children first. Many loops over
// children run under a walk guard, because a handler may free a sibling or the control itself.
std::unordered_map<HWND, TWinControl*>& HandleMap() {
  static std::unordered_map<HWND, TWinControl*> m;
  return m;
}

// The control whose window is being made: it receives the first messages, before
// CreateWindowEx returns the handle.
TWinControl* g_creating = nullptr;

// A key goes to the parent form first when the form previews keys, then, unless the
// control keeps no standard events, to the control's handler, which may change the key or
// eat it (zero); true when the form or the handler ate it.
template <class Preview, class Handle>
bool RouteKey(TWinControl* Control, bool StdEvents, TWMKey& M, Preview preview, Handle handle) {
  // The test form != Control keeps a form that previews keys from asking itself again when the key
  // is its own.
  TCustomForm* form = ::GetParentForm(Control);
  if (form && form != Control && form->KeyPreview() && preview(form)) return true;
  if (!StdEvents) return false;
  // The handler works on a copy that is written back, so a changed key is what DefaultHandler
  // later sees: a handler turning 97 ('a') into 65 ('A') makes the platform control receive 'A'.
  // Zero reports the key as eaten.
  Word key = M.CharCode();
  handle(key);
  M.SetCharCode(key);
  return key == 0;
}

// Where the focus goes that an ending control cannot hold: its form's window, or nowhere
// when the form goes too.
HWND FocusLeftTo(TWinControl* Control) {
  TCustomForm* form = ::GetParentForm(Control);
  // HandleAllocated is asked before Handle, since Handle would make a window for a form that has
  // none. A null result passed to SetFocus leaves no window with the keyboard focus.
  return form && form != Control && form->HandleAllocated() && !ControlEnding(form) ? form->Handle() : nullptr;
}

// A control that is ending never takes the focus: the window manager hands the focus of a
// going window to its parent and activates the form of a going popup, and a half-freed
// control must not run its focus handlers. The focus goes on, and the loss of the focus it
// never took it does not hear either; any other loss of focus it hears, so that it closes
// what it opened.
bool RefuseFocus(TWinControl* Control, HWND Window, UINT Msg) {
  // One mark shared by all controls: the window whose WM_SETFOCUS was swallowed. A WM_KILLFOCUS
  // for that same window is swallowed too and clears the mark; one for another window passes
  // through to its control.
  static HWND refused = nullptr;
  if (Msg == WM_KILLFOCUS) {
    if (Window != refused) return false;
    refused = nullptr;
    return true;
  }
  if (!ControlEnding(Control)) return false;
  // Set before SetFocus, because the system sends WM_KILLFOCUS to this window from inside that
  // call and the nested RefuseFocus must already find the match.
  refused = Window;
  ::SetFocus(FocusLeftTo(Control));
  // If no WM_KILLFOCUS arrived during the call, the mark is dropped here, so that a later loss of
  // focus by this window is still heard.
  if (refused == Window) refused = nullptr;
  return true;
}

}  // namespace

// Gives null for a null handle and for a window that is not in the map, so handles taken straight
// from a message can be passed in. The entry appears with the first message of a new window and
// goes with WM_NCDESTROY.
TWinControl* TWinControl::FindControl(HWND Handle) {
  if (!Handle) return nullptr;
  auto it = HandleMap().find(Handle);
  return it == HandleMap().end() ? nullptr : it->second;
}

// The window procedure of the classes that CreateWnd registers. Exceptions end here, because they
// must not unwind through the system code that called it: EAbort is dropped silently, an Exception
// goes to the application's handler, and the message result reached so far is returned.
LRESULT VclWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  TWinControl* c = TWinControl::FindControl(hwnd);
  // An unknown handle during creation belongs to the control being made. g_creating is cleared at
  // once, so that a window made while this first message is handled is not bound to the same
  // control.
  if (!c && g_creating) {
    c = g_creating;
    g_creating = nullptr;
    c->handle_ = hwnd;
    HandleMap()[hwnd] = c;
  }
  if (!c) return DefWindowProcA(hwnd, msg, wParam, lParam);
  // Asked before any dispatch, so an ending control's WindowProc and handlers do not see a refused
  // focus message at all.
  if ((msg == WM_SETFOCUS || msg == WM_KILLFOCUS) && RefuseFocus(c, hwnd, msg)) return 0;
  TMessage m = MakeMessage(msg, wParam, lParam);
  try {
    if (c->WindowProc) c->WindowProc(m);
    else c->WndProc(m);
  } catch (EAbort&) {
  } catch (Exception& e) {
    Application->HandleException(c, &e);
  }
  // WM_NCDESTROY is the last message a window gets. The control is looked up again instead of
  // using c, because WMNCDestroy may have removed the entry already and c may no longer be valid
  // after its handler ran.
  if (msg == WM_NCDESTROY) {
    // The window is gone; the control may live on without it.
    if (TWinControl* still = TWinControl::FindControl(hwnd)) {
      HandleMap().erase(hwnd);
      still->handle_ = nullptr;
    }
  }
  return m.Result;
}

// ---------------------------------------------------------------------------------

void TWinControl::Publish(TPublisher<TWinControl>& p) {
  p.Prop("TabOrder", &TWinControl::TabOrder, &TWinControl::SetTabOrder).Default(-1);
  p.Prop("TabStop", &TWinControl::TabStop, &TWinControl::SetTabStop).Default(0);
  // The value is worth storing when the control has its own setting; with ParentCtl3D on it is
  // taken from the parent again by CMParentCtl3DChanged.
  p.Prop("Ctl3D", &TWinControl::Ctl3D, &TWinControl::SetCtl3D).Stored([](TObject* o) {
    return !static_cast<TWinControl*>(o)->ParentCtl3D();
  });
  p.Prop("ParentCtl3D", &TWinControl::ParentCtl3D, &TWinControl::SetParentCtl3D).Default(1);
  p.Prop("BorderWidth", &TWinControl::BorderWidth, &TWinControl::SetBorderWidth).Default(0);
  p.Prop("ImeMode", &TWinControl::ImeMode, &TWinControl::SetImeMode).Default(imDontCare);
  p.Prop("ImeName", &TWinControl::ImeName, &TWinControl::SetImeName);
  p.Event("OnEnter", &TWinControl::OnEnter);
  p.Event("OnExit", &TWinControl::OnExit);
  p.Event("OnKeyDown", &TWinControl::OnKeyDown);
  p.Event("OnKeyPress", &TWinControl::OnKeyPress);
  p.Event("OnKeyUp", &TWinControl::OnKeyUp);
  p.Prop("DockSite", &TWinControl::DockSite, &TWinControl::SetDockSite).Default(0);
  p.Prop("UseDockManager", &TWinControl::UseDockManager, &TWinControl::SetUseDockManager).Default(0);
  p.Event("OnDockDrop", &TWinControl::OnDockDrop);
  p.Event("OnDockOver", &TWinControl::OnDockOver);
  p.Event("OnGetSiteInfo", &TWinControl::OnGetSiteInfo);
  p.Event("OnUnDock", &TWinControl::OnUnDock);
}

TWinControl::TWinControl(TComponent* AOwner) : TControl(AOwner) {
  // The brush follows Color through CMColorChanged. Its handle is what DefaultHandler returns for
  // the reflected colour messages, so it stays owned by the control and the receiver must not
  // delete it.
  brush_.reset(new TBrush);
  brush_->SetColor(Color());
  brush_->OnChange = nullptr;
}

// SetParentWindow ends in UpdateControlState, so a visible control already has its window when
// this returns. With a null ParentWindow nothing is created, since that equals the initial state
// and SetParentWindow returns at once.
TWinControl* TWinControl::CreateParented(TClass cls, HWND ParentWindow) {
  auto* c = static_cast<TWinControl*>(cls->NewInstance(nullptr));
  c->SetParentWindow(ParentWindow);
  return c;
}

TWinControl::~TWinControl() { BeforeDestructionOnce(); }

void TWinControl::BeginDestruction() {
  FormLetsGo();
  TControl::BeginDestruction();
}

// The control's form lets go of it and of what it parents (its active and focused
// control), and the focus leaves their windows, while they are whole: before any of
// their windows goes or their teardown begins.
void TWinControl::FormLetsGo() {
  TCustomForm* form = ::GetParentForm(this);
  if (form && form != this) form->ControlRemoving(this);
  // The focus may sit in a window that has no control, such as the inner edit of a combo box, so
  // the search climbs the window parents until one is in the map. The focus is moved when that
  // holder is this control or lies inside it.
  HWND h = ::GetFocus();
  TWinControl* holder = nullptr;
  for (; h && !holder; h = ::GetParent(h)) holder = FindControl(h);
  if (holder && ContainsControl(holder)) ::SetFocus(FocusLeftTo(this));
}

// The order matters: children go first, while this control can still answer them, then docking,
// then the form's references, then the window, and the base class last.
void TWinControl::BeforeDestruction() {
  Destroying();
  // Children parented here but owned elsewhere are freed with their parent.
  while (!controls_.empty()) {
    // RemoveControl must come before Free: it takes the child out of controls_, which lets the
    // loop end, and clears the child's parent_, so the child does not reach back into this control
    // while it is freed.
    TControl* c = controls_.back();
    RemoveControl(c);
    c->Free();
  }
  ReleaseDocking();
  // A control freed by an owner that is not its form (docked elsewhere) leaves the focus
  // of its form before its window goes, so that no focus message reaches it half-freed.
  if (parent_ && handle_)
    if (TCustomForm* f = ::GetParentForm(this)) f->ControlRemoving(this);
  if (handle_) DestroyHandle();
  TControl::BeforeDestruction();
}

// ---------------------------------------------------------------------------------
// Handles

HWND TWinControl::Handle() {
  // Asking for the handle makes the window when there is none, together with those of the parents.
  // Code that just wants to know whether a window exists tests handle_ or HandleAllocated instead.
  HandleNeeded();
  return handle_;
}

// Climbs to the outermost parent first, because CreateParams reads the parent's handle_ as it
// stands and does not make that window itself.
void TWinControl::HandleNeeded() {
  if (handle_) return;
  if (parent_) parent_->HandleNeeded();
  CreateHandle();
}

// Has no effect on a control that has a parent control. A window moving from one foreign parent to
// another is kept and re-parented; in the other cases it is destroyed, and UpdateControlState
// makes a new one if the new parent is not null and the control is to show.
void TWinControl::SetParentWindow(HWND v) {
  if (parent_ || parentWindow_ == v) return;
  if (handle_ && parentWindow_ && v) {
    ::SetParent(handle_, v);
    parentWindow_ = v;
  } else {
    DestroyHandle();
    parentWindow_ = v;
  }
  UpdateControlState();
}

void TWinControl::CreateParams(TCreateParams& Params) {
  Params = TCreateParams();
  // Params.Caption points into this string, so it has to outlive the call. It is valid until the
  // next CreateParams on the same thread, which overwrites it.
  static thread_local AnsiString caption;
  caption = TControl::GetText();
  Params.Caption = caption.c_str();
  Params.Style = WS_CHILD | WS_CLIPSIBLINGS;
  // WS_CLIPCHILDREN keeps the container's own painting off its child windows, and
  // WS_EX_CONTROLPARENT lets dialog navigation step into them.
  if (controlStyle_.Contains(csAcceptsControls)) {
    Params.Style |= WS_CLIPCHILDREN;
    Params.ExStyle |= WS_EX_CONTROLPARENT;
  }
  // While designing, a disabled control still gets an enabled window; CMEnabledChanged keeps to
  // the same rule for a window that already exists.
  if (!ComponentState().Contains(csDesigning) && !Enabled()) Params.Style |= WS_DISABLED;
  if (tabStop_) Params.Style |= WS_TABSTOP;
  Params.X = Left();
  Params.Y = Top();
  Params.Width = Width();
  Params.Height = Height();
  // Reads the field and not Handle(), so that GetClientRect can call CreateParams to measure the
  // frame without making any windows.
  if (parent_) Params.WndParent = parent_->handle_;
  else Params.WndParent = parentWindow_;
  Params.WindowClass.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
  // This is the procedure for messages the control leaves unanswered, not the one that gets
  // registered: CreateWnd saves it in defWndProc_ and registers VclWndProc. CreateSubClass
  // replaces it with the platform control's procedure.
  Params.WindowClass.lpfnWndProc = DefWindowProcA;
  Params.WindowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  // With no class brush the system does not fill the background itself; WMEraseBkgnd does it with
  // brush_.
  Params.WindowClass.hbrBackground = nullptr;
  AnsiString cls = ClassName();
  // The window class is named after the control's class, so controls of one class share a
  // registration. A longer name is cut to the buffer, with its terminating zero kept.
  snprintf(Params.WinClassName, sizeof Params.WinClassName, "%s", cls.c_str());
}

// Overwrites the whole WindowClass, cursor and background included, so a CreateParams override
// calls it after the inherited CreateParams and makes its own changes to the class afterwards.
// Throws when the platform class is unknown.
void TWinControl::CreateSubClass(TCreateParams& Params, const char* ControlClassName) {
  WNDCLASSA wc{};
  if (!GetClassInfoA(nullptr, ControlClassName, &wc))
    throw EOutOfResources(Format("Window class %s is not available", {AnsiString(ControlClassName)}));
  Params.WindowClass = wc;
  // The class keeps the platform control's behaviour, under the control's own name.
  Params.WindowClass.style &= ~(CS_OWNDC | CS_CLASSDC | CS_PARENTDC | CS_GLOBALCLASS);
}

void TWinControl::CreateWnd() {
  TCreateParams Params;
  CreateParams(Params);
  // A window with WS_CHILD cannot exist without a parent window, so this reports the control by
  // name instead of letting CreateWindowEx fail.
  if (!Params.WndParent && (Params.Style & WS_CHILD) && !(parent_ || parentWindow_))
    throw EInvalidOperation(Format("Control '%s' has no parent window", {Name()}));
  defWndProc_ = Params.WindowClass.lpfnWndProc ? Params.WindowClass.lpfnWndProc : DefWindowProcA;
  WNDCLASSA existing{};
  bool registered = GetClassInfoA(nullptr, Params.WinClassName, &existing) != 0;
  // The first control of a class registers it and later ones reuse it. A class of the same name
  // with another window procedure is removed and registered anew, because its messages would not
  // come to VclWndProc.
  if (!registered || existing.lpfnWndProc != VclWndProc) {
    if (registered) UnregisterClassA(Params.WinClassName, nullptr);
    WNDCLASSA wc = Params.WindowClass;
    wc.lpfnWndProc = VclWndProc;
    wc.lpszClassName = Params.WinClassName;
    if (!RegisterClassA(&wc)) throw EOutOfResources("Error creating window class");
  }
  CreateWindowHandle(Params);
  if (!handle_) throw EOutOfResources(Format("Error creating window for %s", {Name()}));
  // A new window starts with the system font, so the control's font is sent to it before any
  // automatic sizing measures text.
  Perform(WM_SETFONT, reinterpret_cast<WPARAM>(Font()->Handle()), 1);
  if (AutoSize()) DoAutoSize();
}

void TWinControl::CreateWindowHandle(const TCreateParams& Params) {
  // Creation can nest: the first messages of one window may make another control's window. The
  // previous value is put back below when no message has claimed g_creating in the meantime.
  TWinControl* prev = g_creating;
  g_creating = this;
  // Each child window gets an id of its own: owner-drawn items are measured by the id
  // (WM_MEASUREITEM), already while the window is being made.
  static uint16_t lastId = 0;
  HMENU id = nullptr;
  // For a child window this argument of CreateWindowEx is an id; for other windows it is a menu
  // handle, so it stays null there. Zero is skipped when the counter wraps: after 65535 the next
  // id is 1.
  if (Params.Style & WS_CHILD) {
    if (++lastId == 0) ++lastId;
    id = reinterpret_cast<HMENU>(static_cast<uintptr_t>(lastId));
  }
  HWND h = CreateWindowExA(Params.ExStyle, Params.WinClassName, Params.Caption, Params.Style, Params.X, Params.Y,
                           Params.Width, Params.Height, Params.WndParent, id, nullptr, Params.Param);
  if (g_creating == this) g_creating = prev;
  // Normally VclWndProc has entered the handle with the first message. This covers a window that
  // was made without that having happened.
  if (h && !handle_) {
    handle_ = h;
    HandleMap()[h] = this;
  }
}

void TWinControl::CreateHandle() {
  if (handle_) return;
  CreateWnd();
  if (parent_) {
    // Keep the window's place among its siblings' windows: just below the nearest control
    // that is above it in the parent's list, or on top.
    HWND after = HWND_TOP;
    auto& v = parent_->controls_;
    auto it = std::find(v.begin(), v.end(), this);
    // The list runs from bottom to top, so the search goes towards its end. With children [A, B,
    // C] where B has no window yet, A is placed directly below C; a control with no windowed
    // sibling above it goes on top.
    for (auto j = (it == v.end() ? v.end() : it + 1); j != v.end(); ++j)
      if (auto* w = dynamic_cast<TWinControl*>(*j); w && w->handle_) {
        after = w->handle_;
        break;
      }
    SetWindowPos(handle_, after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
  for (TControl* c : controls_)
    if (auto* w = dynamic_cast<TWinControl*>(c); w && w->handle_ && GetParent(w->handle_) != handle_)
      ::SetParent(w->handle_, handle_);
}

void TWinControl::DestroyHandle() {
  if (!handle_) return;
  // Done before any window goes, since afterwards the system would already have handed the focus
  // to a parent.
  KeepFocusFromGoingParents();
  // Marked while the children's windows go too, so that none of them hands it the focus.
  const bool marked = controlState_.Contains(csDestroyingHandle);
  // The earlier value is remembered because calls can nest: the flag is cleared by the call that
  // set it, also when a child's teardown throws.
  controlState_.Include(csDestroyingHandle);
  auto unmark = Finally([&] {
    if (!marked) controlState_.Exclude(csDestroyingHandle);
  });
  // Destroying the parent's window would take the child windows with it. Going through each child
  // first lets it save its text in DestroyWnd and reset its own handle_ and showing_.
  for (TControl* c : controls_)
    if (auto* w = dynamic_cast<TWinControl*>(c)) w->DestroyHandle();
  DestroyWnd();
}

// The window manager hands the focus of a window that goes to its parent. A parent
// control that is being destroyed itself may be half torn down and must not take it: its
// form lets go of the outermost control that goes, as when that control's own window
// goes, and a focus the form did not place moves to that control's parent.
void TWinControl::KeepFocusFromGoingParents() {
  const HWND focus = ::GetFocus();
  // Nothing needs doing unless the focus is on this window or on one inside it.
  if (!focus || (focus != handle_ && !::IsChild(handle_, focus))) return;
  // Ends as the outermost of an unbroken line of parents being destroyed. For a button on panel P
  // in group G, with P and G both going and G lying on a live form, going is G.
  TWinControl* going = nullptr;
  for (TWinControl* p = parent_; p && p->ComponentState().Contains(csDestroying); p = p->parent_) going = p;
  // A form that goes frees its children while they are whole.
  if (!going || dynamic_cast<TCustomForm*>(going)) return;
  if (TCustomForm* f = ::GetParentForm(going)) f->ControlRemoving(going);
  // The focus is read again, because ControlRemoving may have moved it already. If it is still
  // inside the going control it moves to that control's parent window, or to none.
  const HWND now = ::GetFocus();
  if (now && (now == going->handle_ || ::IsChild(going->handle_, now)))
    ::SetFocus(going->parent_ ? going->parent_->handle_ : nullptr);
}

void TWinControl::DestroyWnd() {
  text_ = TControl::GetText();  // keep the window's text for the next window
  DestroyWindowHandle();
}

void TWinControl::DestroyWindowHandle() {
  controlState_.Include(csDestroyingHandle);
  HWND h = handle_;
  if (h) {
    // The control keeps its handle until the window is gone: messages sent meanwhile
    // (the focus leaving it) reach the control, and asking for its handle then must not
    // make a new window.
    DestroyWindow(h);
    // WMNCDestroy usually has cleared handle_ and the map entry during DestroyWindow; this handles
    // the case where they are still there. Comparing with h leaves a different, newer handle
    // untouched.
    if (handle_ == h) {
      HandleMap().erase(h);
      handle_ = nullptr;
    }
  }
  // CreateParams does not ask for a visible window, so a new one starts hidden. With showing_
  // false the next UpdateShowing sees a difference and sends CM_SHOWINGCHANGED, which shows it.
  showing_ = false;
  controlState_.Exclude(csDestroyingHandle);
}

// For settings that a live window cannot take over. Without a window nothing is needed, as the
// next CreateParams reads the new settings anyway.
void TWinControl::RecreateWnd() {
  if (handle_) Perform(CM_RECREATEWND, 0, 0);
}

void TWinControl::CMRecreateWnd(TMessage&) {
  // Must be read before the window goes. UpdateControlState makes a new window when the control is
  // to show and its parents are showing, so handle_ is tested again before the focus is given
  // back.
  bool wasFocused = Focused();
  DestroyHandle();
  UpdateControlState();
  if (wasFocused && handle_) ::SetFocus(handle_);
}

// Climbs to the top and stops if a parent is not showing: the control is then reached later, when
// that parent's own UpdateShowing goes through its children. The top must be a form or be placed
// in a foreign window, so a control in a loose tree gets no window.
void TWinControl::UpdateControlState() {
  TWinControl* c = this;
  while (c->parent_) {
    c = c->parent_;
    if (!c->showing_) return;
  }
  if (dynamic_cast<TCustomForm*>(c) || c->parentWindow_) UpdateShowing();
}

// Brings window and showing_ in line with the wanted visibility. The children are updated before
// this control shows itself, so the window appears with its contents. When hiding, the children
// are not visited: their windows disappear with this one.
void TWinControl::UpdateShowing() {
  bool show =
      (VisibleField() || (ComponentState().Contains(csDesigning) && !controlStyle_.Contains(csNoDesignVisible))) &&
      !controlState_.Contains(csReadingState);
  if (show) {
    if (!handle_) CreateHandle();
    if (!WalkNotified(WalkGuard(), controls_, [](TControl* c) {
          if (auto* w = dynamic_cast<TWinControl*>(c)) w->UpdateShowing();
        }))
      return;
  }
  if (handle_ && showing_ != show) {
    // Set before the message, because CMShowingChanged reads it to choose between showing and
    // hiding. If a handler throws, the old value comes back and the next UpdateShowing tries
    // again.
    showing_ = show;
    auto undo = OnFailure([&] { showing_ = !show; });
    Perform(CM_SHOWINGCHANGED, 0, 0);
  }
}

void TWinControl::CMShowingChanged(TMessage&) {
  const UINT flags = SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE;
  SetWindowPos(handle_, nullptr, 0, 0, 0, 0, flags | (showing_ ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
}

void TWinControl::ShowingChanged() {}

// ---------------------------------------------------------------------------------
// Children

void TWinControl::InsertControl(TControl* AControl) {
  // Sent while the child is not yet in the list; CM_CONTROLCHANGE follows at the end, when it is
  // fully placed. The child goes to the end of both lists, which makes it topmost and last in the
  // tab order.
  Perform(CM_CONTROLLISTCHANGE, reinterpret_cast<WPARAM>(AControl), 1);
  controls_.push_back(AControl);
  if (auto* w = dynamic_cast<TWinControl*>(AControl)) tabList_.push_back(w);
  AControl->parent_ = this;
  // Outside of reading, the child takes over the parent's colour, font, hint and 3D settings first
  // and gets its window afterwards, so the window is made once with the final settings. Realign
  // then gives an aligned child its place.
  if (!AControl->ComponentState().Contains(csReading)) {
    AControl->Perform(CM_PARENTCOLORCHANGED, 0, 0);
    AControl->Perform(CM_PARENTFONTCHANGED, 0, 0);
    AControl->Perform(CM_PARENTSHOWHINTCHANGED, 0, 0);
    AControl->Perform(CM_PARENTBIDIMODECHANGED, 0, 0);
    if (auto* w = dynamic_cast<TWinControl*>(AControl)) {
      w->Perform(CM_PARENTCTL3DCHANGED, 0, 0);
      w->UpdateControlState();
    } else if (handle_) {
      AControl->Invalidate();
    }
    Realign();
  } else if (auto* w = dynamic_cast<TWinControl*>(AControl)) {
    // Read from a resource: the parent's settings apply once its own are read.
    (void)w;
    if (AControl->ParentFont()) AControl->font_->Assign(Font()), AControl->parentFont_ = true;
    if (AControl->ParentColor()) AControl->color_ = Color();
  } else {
    if (AControl->ParentFont()) AControl->font_->Assign(Font()), AControl->parentFont_ = true;
    if (AControl->ParentColor()) AControl->color_ = Color();
  }
  Perform(CM_CONTROLCHANGE, reinterpret_cast<WPARAM>(AControl), 1);
}

// Undoes InsertControl in reverse: the change notice comes first, while the child is still whole
// and listed, and the list notice last. The child is not freed; that stays with the caller or its
// owner.
void TWinControl::RemoveControl(TControl* AControl) {
  Perform(CM_CONTROLCHANGE, reinterpret_cast<WPARAM>(AControl), 0);
  if (auto* w = dynamic_cast<TWinControl*>(AControl)) {
    // Has to precede DestroyHandle, so that the form's active control and the focus leave while
    // the child's windows still exist.
    w->FormLetsGo();
    w->DestroyHandle();
    tabList_.erase(std::remove(tabList_.begin(), tabList_.end(), w), tabList_.end());
  } else if (handle_) {
    AControl->InvalidateControl(AControl->Visible(), false);
  }
  // Tells walks in progress over controls_ that this child is leaving, before the vector shifts.
  // Such a walk then reads null in the child's place, which is why the loops test children[i]
  // again after calling out.
  WalkGuard().Left(controls_, AControl);
  controls_.erase(std::remove(controls_.begin(), controls_.end(), AControl), controls_.end());
  AControl->parent_ = nullptr;
  Perform(CM_CONTROLLISTCHANGE, reinterpret_cast<WPARAM>(AControl), 0);
  Realign();
}

int TWinControl::WinControlCount() const { return static_cast<int>(tabList_.size()); }

// A control contains itself. A null argument gives false, because the climb ends at null.
bool TWinControl::ContainsControl(TControl* Control) {
  while (Control && Control != this) Control = Control->Parent();
  return Control == this;
}

TControl* TWinControl::ControlAtPos(const TPoint& Pos, bool AllowDisabled, bool AllowWinControls) {
  // The topmost control under the point: the end of the list is on top.
  TListWalk<std::vector<TControl*>> children(WalkGuard(), controls_, woLastToFirst);
  for (size_t i = 0; i < children.Count(); ++i) {
    TControl* c = children[i];
    if (!c) continue;
    bool win = Is<TWinControl>(c);
    // Child windows get their mouse messages from the system directly, so the search normally
    // looks for graphic children, which have no window of their own.
    if (win && !AllowWinControls) continue;
    if (!c->Visible() && !(c->ComponentState().Contains(csDesigning) && !c->ControlStyle().Contains(csNoDesignVisible)))
      continue;
    if (!c->Enabled() && !AllowDisabled) continue;
    TRect r = c->BoundsRect();
    if (!::PtInRect(r, Pos)) continue;
    // The hit test gets the point in the child's own coordinates: for a child at Left 10, Top 20,
    // the point (15, 26) becomes (5, 6). The child can answer zero to let a sibling below be
    // found.
    TPoint local(Pos.X - c->Left(), Pos.Y - c->Top());
    const bool hit = c->Perform(CM_HITTEST, 0, MAKELPARAM(local.X, local.Y)) != 0;
    if (children.Gone()) return nullptr;
    // One that left while it answered is no longer there to be found.
    if (hit && children[i]) return c;
  }
  return nullptr;
}

// Offers the message to the children from the list in turn and stops at the first that sets a
// non-zero Result. Deeper levels are reached because the children's own handlers, such as
// CMDialogKey, broadcast again.
void TWinControl::Broadcast(TMessage& Message) {
  WalkNotified(WalkGuard(), controls_, [&](TControl* c) {
    c->WindowProc ? c->WindowProc(Message) : c->WndProc(Message);
    return Message.Result != 0;
  });
}

void TWinControl::GetChildren(const std::function<void(TComponent*)>& Proc, TComponent* Root) {
  for (TControl* c : controls_)
    if (c->Owner() == Root) Proc(c);
}

void TWinControl::SetChildOrder(TComponent* Child, int Order) {
  auto* c = dynamic_cast<TControl*>(Child);
  if (!c) return;
  auto it = std::find(controls_.begin(), controls_.end(), c);
  if (it == controls_.end()) return;
  controls_.erase(it);
  // Clamped after the erase, so the highest position is the number of the other children. In [A,
  // B, C], moving A to 9 gives 2 and the list [B, C, A]. The list alone changes here; existing
  // windows are not restacked.
  Order = std::clamp(Order, 0, static_cast<int>(controls_.size()));
  controls_.insert(controls_.begin() + Order, c);
}

// ---------------------------------------------------------------------------------
// Bounds and alignment

void TWinControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  // A refused resize keeps the old size but still lets the control move. While loading, a refusal
  // is disregarded and the stored size is taken.
  if (!DoCanResize(AWidth, AHeight) && !ComponentState().Contains(csLoading)) {
    AWidth = Width();
    AHeight = Height();
  }
  DoConstrainedResize(AWidth, AHeight);
  ALeft = ControlExtent(ALeft), ATop = ControlExtent(ATop);
  AWidth = ControlExtent(AWidth), AHeight = ControlExtent(AHeight);
  // Setting the same bounds again ends here, which also stops parents and children from aligning
  // each other without end.
  if (ALeft == Left() && ATop == Top() && AWidth == Width() && AHeight == Height()) return;
  // With a normal window the fields are not written here: SetWindowPos sends WM_SIZE and WM_MOVE,
  // and UpdateBounds stores what the window really took. A control without a window, or with a
  // minimised one, stores the values itself.
  if (handle_ && !IsIconic(handle_)) {
    SetWindowPos(handle_, nullptr, ALeft, ATop, AWidth, AHeight, SWP_NOZORDER | SWP_NOACTIVATE);
  } else {
    SetBoundsQuiet(ALeft, ATop, AWidth, AHeight);
    if (handle_) SetWindowPos(handle_, nullptr, ALeft, ATop, AWidth, AHeight, SWP_NOZORDER | SWP_NOACTIVATE);
    else Realign();
  }
  UpdateAnchorRules();
  RequestAlign();
}

void TWinControl::UpdateBounds() {
  RECT r;
  ::GetWindowRect(handle_, &r);
  // GetWindowRect gives screen coordinates. For a child window they are mapped to the parent's
  // client area: with that area at (100, 50) on screen, a window at (110, 70) gets Left 10 and Top
  // 20. Other windows keep screen coordinates.
  HWND p = ::GetParent(handle_);
  if (p && (GetWindowLongA(handle_, GWL_STYLE) & WS_CHILD))
    MapWindowPoints(nullptr, p, reinterpret_cast<POINT*>(&r), 2);
  int w = r.Right - r.Left, h = r.Bottom - r.Top;
  bool sized = w != Width() || h != Height();
  SetBoundsQuiet(r.Left, r.Top, w, h);
  // A mere move leaves the children's places unchanged, since they are relative to this window.
  if (sized) {
    Realign();
  }
}

TRect TWinControl::GetClientRect() {
  if (handle_) {
    RECT r;
    ::GetClientRect(handle_, &r);
    return r;
  }
  // Without a window the client area is the bounds less the frame the window will have.
  TCreateParams p;
  // An override of CreateParams may throw, for instance when CreateSubClass does not find its
  // class. The whole bounds then serve as the client area.
  try {
    const_cast<TWinControl*>(this)->CreateParams(p);
  } catch (...) {
    return TRect(0, 0, Width(), Height());
  }
  RECT frame{0, 0, 0, 0};
  // Growing an empty rectangle yields the frame alone. A border of 2 on each side gives {-2, -2,
  // 2, 2}, so 4 is taken off width and height; the result is held at zero for controls smaller
  // than their frame.
  AdjustWindowRectEx(&frame, p.Style, FALSE, p.ExStyle);
  int w = Width() - (frame.Right - frame.Left), h = Height() - (frame.Bottom - frame.Top);
  return TRect(0, 0, std::max(0, w), std::max(0, h));
}

// Needs a real window, so asking for the origin makes one if there is none, unlike GetClientRect.
TPoint TWinControl::GetClientOrigin() {
  POINT p{0, 0};
  ::ClientToScreen(Handle(), &p);
  return p;
}

void TWinControl::SetParent(TWinControl* AParent) {
  if (parent_ == AParent) return;
  // A control has either a parent control or a bare parent window. The latter is dropped before
  // the base class inserts the control into its new parent.
  if (parent_ == nullptr && AParent && parentWindow_) parentWindow_ = nullptr;
  TControl::SetParent(AParent);
}

void TWinControl::DisableAlign() { alignLock_.Begin(); }

void TWinControl::EnableAlign() {
  // Locks nest, so each DisableAlign needs its EnableAlign. The last one lays the children out
  // once, and does so when a Realign was asked for in between.
  if (alignLock_.End() && !ComponentState().Contains(csDestroying) && realignPending_) Realign();
}

void TWinControl::Realign() {
  if (alignLock_.Locked() || ComponentState().Contains(csLoading) || ComponentState().Contains(csDestroying)) {
    // The request is remembered instead of carried out: EnableAlign picks it up, and Loaded
    // realigns at its end.
    realignPending_ = true;
    return;
  }
  realignPending_ = false;
  TRect r = GetClientRect();
  AdjustClientRect(r);
  // Held during the pass, because a child's new bounds can ask this control to align again. The
  // handlers run by that may free the control, in which case the lock lies in freed memory and
  // must not be released.
  alignLock_.Begin();
  TGoneWatch alive(WalkGuard());
  auto done = Finally([&] {
    if (!alive.Gone()) alignLock_.End();
  });
  AlignControls(nullptr, r);
  if (alive.Gone()) return;
  if (dockManager_ && useDockManager_) dockManager_->ResetBounds(false);
}

void TWinControl::AdjustClientRect(TRect& Rect) { ShrinkRect(Rect, borderWidth_); }

// Places the children of one alignment and cuts each one's room off Rect. From (0, 0, 200, 100) a
// top child 20 high gets (0, 0, 200, 20); a left child 50 wide then gets (0, 20, 50, 100), leaving
// (50, 20, 200, 100) for the client child. False means that this control went meanwhile and the
// caller must stop.
bool TWinControl::DoAlign(TAlign AAlign, TRect& Rect, TChildWalk& Children) {
  // Holds positions in the walk, not pointers: a child that goes during the loop below reads as
  // null there, where a kept pointer would dangle.
  std::vector<size_t> order;
  for (size_t i = 0; i < Children.Count(); ++i)
    if (TControl* c = Children[i];
        c && c->Align() == AAlign &&
        (c->Visible() || (c->ComponentState().Contains(csDesigning) && !c->ControlStyle().Contains(csNoDesignVisible))))
      order.push_back(i);
  // Keep the order of their positions: top ones from the top, bottom ones from the bottom.
  std::stable_sort(order.begin(), order.end(), [&Children, AAlign](size_t i, size_t j) {
    // No null test is needed in the comparison, as no handler runs between the collecting loop and
    // the sort. Equal positions keep their list order because the sort is stable.
    TControl *a = Children[i], *b = Children[j];
    switch (AAlign) {
      case alTop: return a->Top() < b->Top();
      case alBottom: return a->Top() + a->Height() > b->Top() + b->Height();
      case alLeft: return a->Left() < b->Left();
      case alRight: return a->Left() + a->Width() > b->Left() + b->Width();
      default: return false;
    }
  });
  for (size_t i : order) {
    TControl* c = Children[i];
    if (!c) continue;
    int w = c->Width(), h = c->Height();
    TRect nr;
    switch (AAlign) {
      case alTop: nr = TRect(Rect.Left, Rect.Top, Rect.Right, Rect.Top + h); break;
      case alBottom: nr = TRect(Rect.Left, Rect.Bottom - h, Rect.Right, Rect.Bottom); break;
      case alLeft: nr = TRect(Rect.Left, Rect.Top, Rect.Left + w, Rect.Bottom); break;
      case alRight: nr = TRect(Rect.Right - w, Rect.Top, Rect.Right, Rect.Bottom); break;
      case alClient: nr = Rect; break;
      default: continue;
    }
    c->SetBounds(nr.Left, nr.Top, std::max(0, nr.Width()), std::max(0, nr.Height()));
    if (Children.Gone()) return false;
    // One that left while it was placed takes no room.
    if (!Children[i]) continue;
    // The control may have refused part of the size (constraints): take what it kept.
    switch (AAlign) {
      case alTop: Rect.Top += c->Height(); break;
      case alBottom: Rect.Bottom -= c->Height(); break;
      case alLeft: Rect.Left += c->Width(); break;
      case alRight: Rect.Right -= c->Width(); break;
      default: break;
    }
  }
  return true;
}

void TWinControl::AlignControls(TControl*, TRect& Rect) {
  // One walk for the anchored children and each alignment in turn: a child's new bounds
  // may free or take out a sibling, which no later step then places.
  TChildWalk children(WalkGuard(), controls_);
  // Anchored children do not use up Rect. Top and bottom come before left and right, so they span
  // the full width, and the client child takes what remains.
  if (!AnchorChildren(children)) return;
  for (TAlign a : {alTop, alBottom, alLeft, alRight, alClient})
    if (!DoAlign(a, Rect, children)) return;
}

bool TWinControl::AnchorChildren(TChildWalk& Children) {
  TRect cr = GetClientRect();
  for (size_t i = 0; i < Children.Count(); ++i) {
    TControl* c = Children[i];
    if (!c || c->Align() != alNone || !c->anchorsValid_) continue;
    TAnchors a = c->Anchors();
    int l = c->Left(), t = c->Top(), w = c->Width(), h = c->Height();
    // anchorRight_ is the kept gap to the client area's right edge. With a gap of 10, Left 150 and
    // Width 40, growing the client width to 300 moves the child to 300 - 10 - 40 = 250. Anchored
    // left as well, it stays at 150 and becomes 300 - 10 - 150 = 140 wide.
    if (a.Contains(akRight)) {
      if (a.Contains(akLeft)) w = cr.Right - c->anchorRight_ - l;
      else l = cr.Right - c->anchorRight_ - w;
    }
    if (a.Contains(akBottom)) {
      if (a.Contains(akTop)) h = cr.Bottom - c->anchorBottom_ - t;
      else t = cr.Bottom - c->anchorBottom_ - h;
    }
    if (l != c->Left() || t != c->Top() || w != c->Width() || h != c->Height()) {
      // SetBounds can measure the gaps anew from the result. When the parent has become so small
      // that the width is held at zero, that measure would be wrong for good, so the original gaps
      // are put back and the child recovers when the parent grows.
      int keepR = c->anchorRight_, keepB = c->anchorBottom_;
      c->SetBounds(l, t, std::max(0, w), std::max(0, h));
      if (Children.Gone()) return false;
      if (!Children[i]) continue;
      c->anchorRight_ = keepR;
      c->anchorBottom_ = keepB;
      c->anchorsValid_ = true;
    }
  }
  return true;
}

void TWinControl::AdjustSize() {
  if (!ComponentState().Contains(csLoading) && handle_) {
    SetWindowPos(handle_, nullptr, 0, 0, Width(), Height(), SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOZORDER);
    RequestAlign();
  }
}

void TWinControl::DoAutoSize() {}

// Scales the children before the control itself and by the ratio M to D. Alignment is held off, so
// the layout is done after all sizes have changed and not once for each child.
void TWinControl::ChangeScale(int M, int D) {
  DisableAlign();
  TGoneWatch alive(WalkGuard());
  auto done = Finally([&] {
    if (!alive.Gone()) EnableAlign();
  });
  // False means the control was freed by one of its children's handlers, so neither the base class
  // nor the align lock may be touched.
  if (!ScaleControls(M, D)) return;
  TControl::ChangeScale(M, D);
}

bool TWinControl::ScaleControls(int M, int D) {
  return WalkNotified(WalkGuard(), controls_, [M, D](TControl* c) { c->ChangeScale(M, D); });
}

void TWinControl::Loaded() {
  TControl::Loaded();
  if (handle_) {
    // Take the size the window really has, then lay the children out once.
    UpdateBounds();
  }
  // The anchor gaps are measured from the final size before Realign uses them; gaps taken while
  // the parts were still being read could refer to a parent size that no longer holds.
  for (TControl* c : controls_) c->UpdateAnchorRules();
  Realign();
}

// ---------------------------------------------------------------------------------
// Focus

bool TWinControl::CanFocus() {
  // Needs a form. Every control from this one up to the form, the form itself excepted, must be
  // visible and enabled. The climb ends, because GetParentForm found the form along the same line
  // of parents.
  TCustomForm* form = ::GetParentForm(this);
  if (!form || ControlEnding(this)) return false;
  TControl* c = this;
  while (c != form) {
    if (!c->Visible() || !c->Enabled()) return false;
    c = c->Parent();
  }
  return true;
}

bool TWinControl::Focused() { return handle_ && ::GetFocus() == handle_; }

void TWinControl::SetParentBackground(bool v) {
  if (ParentBackground() == v) return;
  if (v) controlStyle_.Include(csParentBackground);
  else controlStyle_.Exclude(csParentBackground);
  Invalidate();
}

void TWinControl::SetFocus() {
  // The form is asked to move the focus, so that its active control stays in step with the window
  // that has the focus. The direct call serves a control placed in a foreign window.
  TCustomForm* form = ::GetParentForm(this);
  if (form) form->FocusControl(this);
  else if (parentWindow_) ::SetFocus(Handle());
  else throw EInvalidOperation(Format("Control '%s' has no parent window", {Name()}));
}

// Lists each control directly before its own children: with tab list [A, B] and A1 inside A the
// result is A, A1, B.
void TWinControl::GetTabOrderList(std::vector<TWinControl*>& List) {
  for (TWinControl* w : tabList_) {
    List.push_back(w);
    w->GetTabOrderList(List);
  }
}

TWinControl* TWinControl::FindNextControl(TWinControl* CurControl, bool GoForward, bool CheckTabStop,
                                          bool CheckParent) {
  std::vector<TWinControl*> list;
  GetTabOrderList(list);
  if (list.empty()) return nullptr;
  int start = -1;
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i] == CurControl) start = static_cast<int>(i);
  // For an unknown or null CurControl the start lies one step outside, so that the first step
  // lands on the end wanted: of 4 controls, forward goes from 3 to (3 + 1) % 4 = 0 and backward
  // from 0 to (0 - 1 + 4) % 4 = 3.
  if (start < 0) start = GoForward ? static_cast<int>(list.size()) - 1 : 0;
  int n = static_cast<int>(list.size());
  int i = start;
  for (int k = 0; k < n; ++k) {
    i = GoForward ? (i + 1) % n : (i - 1 + n) % n;
    TWinControl* c = list[i];
    // Coming back round to the start means that no other control fits, and null is returned.
    if (c == CurControl) break;
    if ((!CheckTabStop || c->TabStop()) && (!CheckParent || c->Parent() == this) && c->CanFocus()) return c;
  }
  return nullptr;
}

void TWinControl::SelectNext(TWinControl* CurControl, bool GoForward, bool CheckTabStop) {
  // When tab stops count, controls at all depths are candidates; when they do not, the choice is
  // limited to direct children of this control.
  TWinControl* c = FindNextControl(CurControl, GoForward, CheckTabStop, !CheckTabStop);
  if (c) c->SetFocus();
}

int TWinControl::TabOrder() {
  if (!parent_) return -1;
  auto& v = parent_->tabList_;
  auto it = std::find(v.begin(), v.end(), this);
  return it == v.end() ? -1 : static_cast<int>(it - v.begin());
}

void TWinControl::SetTabOrder(int v) {
  if (ComponentState().Contains(csLoading)) {
    // Order is applied as the resource lists it; later positions are settled when read.
  }
  UpdateTabOrder(v);
}

void TWinControl::UpdateTabOrder(int Value) {
  if (!parent_) return;
  auto& v = parent_->tabList_;
  auto it = std::find(v.begin(), v.end(), this);
  if (it == v.end()) return;
  int cur = static_cast<int>(it - v.begin());
  int count = static_cast<int>(v.size());
  // A negative or too large position means last. In [A, B, C], moving A to 5 gives 2 and the order
  // [B, C, A].
  if (Value < 0 || Value >= count) Value = count - 1;
  if (Value == cur) return;
  v.erase(it);
  v.insert(v.begin() + Value, this);
}

void TWinControl::SetTabStop(bool v) {
  if (tabStop_ == v) return;
  tabStop_ = v;
  // The style of the live window is changed in place, so no new window is needed; CreateParams
  // applies tabStop_ to the next one.
  if (handle_) {
    LONG_PTR s = GetWindowLongA(handle_, GWL_STYLE);
    SetWindowLongA(handle_, GWL_STYLE, v ? (s | WS_TABSTOP) : (s & ~static_cast<LONG_PTR>(WS_TABSTOP)));
  }
  Perform(CM_TABSTOPCHANGED, 0, 0);
}

// ---------------------------------------------------------------------------------
// Appearance

void TWinControl::SetCtl3D(bool v) {
  if (ctl3D_ == v) return;
  ctl3D_ = v;
  // Setting a value of one's own ends the inheritance from the parent. CMParentCtl3DChanged
  // therefore has to turn it back on after calling this.
  parentCtl3D_ = false;
  Perform(CM_CTL3DCHANGED, 0, 0);
}

void TWinControl::SetParentCtl3D(bool v) {
  if (parentCtl3D_ == v) return;
  parentCtl3D_ = v;
  // Turning inheritance on fetches the parent's present value at once. During reading this is left
  // out.
  if (parent_ && !ComponentState().Contains(csReading)) Perform(CM_PARENTCTL3DCHANGED, 0, 0);
}

void TWinControl::SetBorderWidth(int v) {
  v = std::max(0, v);
  if (borderWidth_ == v) return;
  borderWidth_ = v;
  if (handle_)
    SetWindowPos(handle_, nullptr, 0, 0, 0, 0,
                 SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE | SWP_FRAMECHANGED);
  Realign();
}

void TWinControl::SetBevelEdges(TBevelEdges v) {
  if (bevelEdges_ == v) return;
  bevelEdges_ = v;
  BorderChanged();
}

void TWinControl::SetBevelInner(TBevelCut v) {
  if (bevelInner_ == v) return;
  bevelInner_ = v;
  BorderChanged();
}

void TWinControl::SetBevelOuter(TBevelCut v) {
  if (bevelOuter_ == v) return;
  bevelOuter_ = v;
  BorderChanged();
}

void TWinControl::SetBevelKind(TBevelKind v) {
  if (bevelKind_ == v) return;
  bevelKind_ = v;
  BorderChanged();
}

void TWinControl::SetBevelWidth(int v) {
  // A bevel is at least one pixel wide; whether it is drawn at all depends on the bevel kind and
  // cuts.
  v = std::max(1, v);
  if (bevelWidth_ == v) return;
  bevelWidth_ = v;
  BorderChanged();
}

// As deep as the window can hold: a form text may give any width.
int TWinControl::BevelEdgeSize() const {
  if (bevelKind_ == bkNone) return 0;
  // Each cut present adds one bevelWidth: width 2 with both cuts gives 4. The sum is made in 64
  // bits, since doubling a very large width would overflow an int, and is then limited by the
  // larger side of the control.
  const int64_t e = (bevelInner_ != bvNone ? int64_t{bevelWidth_} : 0) + (bevelOuter_ != bvNone ? bevelWidth_ : 0);
  return static_cast<int>(std::min<int64_t>(e, std::max(Width(), Height())));
}

// The frame is measured and drawn again: the client area shrinks or grows by the bevel.
void TWinControl::BorderChanged() {
  if (handle_)
    SetWindowPos(handle_, nullptr, 0, 0, 0, 0,
                 SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE | SWP_FRAMECHANGED);
}

void TWinControl::WMNCCalcSize(TMessage& M) {
  // The standard handling runs first and leaves the client rectangle inside the normal frame; the
  // bevel is then taken off that.
  DefaultHandler(M);
  const int e = BevelEdgeSize();
  if (e == 0 || !M.LParam) return;
  // With a non-zero WParam, LParam points to a structure whose first rectangle becomes the client
  // area; otherwise it points to a single rectangle.
  RECT& r = M.WParam ? reinterpret_cast<NCCALCSIZE_PARAMS*>(M.LParam)->rgrc[0] : *reinterpret_cast<RECT*>(M.LParam);
  if (bevelEdges_.Contains(beLeft)) r.Left += e;
  if (bevelEdges_.Contains(beTop)) r.Top += e;
  if (bevelEdges_.Contains(beRight)) r.Right -= e;
  if (bevelEdges_.Contains(beBottom)) r.Bottom -= e;
  // Keeps the rectangle from turning inside out. From 0 to 6 wide with a bevel of 4 on both sides,
  // Left is 4 and Right 2, so Right is raised to 4 and the client area is empty.
  r.Right = std::max(r.Left, r.Right);
  r.Bottom = std::max(r.Top, r.Bottom);
}

void TWinControl::WMNCPaint(TMessage& M) {
  DefaultHandler(M);
  const int e = BevelEdgeSize();
  if (e == 0 || !handle_) return;
  // The bevel lies between the frame and the client area: the client rectangle in
  // window coordinates, grown by the bevel on its edges.
  RECT wr, cr;
  GetWindowRect(handle_, &wr);
  ::GetClientRect(handle_, &cr);
  POINT origin{0, 0};
  ::ClientToScreen(handle_, &origin);
  // A window DC counts from the window's corner. For a window at (100, 100) whose client area
  // starts at (106, 106) on screen, the client rectangle starts at (6, 6), and a bevel of 4 on the
  // left and top starts at (2, 2).
  OffsetRect(&cr, origin.X - wr.Left, origin.Y - wr.Top);
  RECT r = cr;
  if (bevelEdges_.Contains(beLeft)) r.Left -= e;
  if (bevelEdges_.Contains(beTop)) r.Top -= e;
  if (bevelEdges_.Contains(beRight)) r.Right += e;
  if (bevelEdges_.Contains(beBottom)) r.Bottom += e;
  auto innerStyle = [](TBevelCut c) -> UINT {
    return c == bvLowered ? BDR_SUNKENINNER : c == bvRaised ? BDR_RAISEDINNER : 0;
  };
  auto outerStyle = [](TBevelCut c) -> UINT {
    return c == bvLowered ? BDR_SUNKENOUTER : c == bvRaised ? BDR_RAISEDOUTER : 0;
  };
  UINT flags = 0;
  if (bevelEdges_.Contains(beLeft)) flags |= BF_LEFT;
  if (bevelEdges_.Contains(beTop)) flags |= BF_TOP;
  if (bevelEdges_.Contains(beRight)) flags |= BF_RIGHT;
  if (bevelEdges_.Contains(beBottom)) flags |= BF_BOTTOM;
  if (bevelKind_ == bkSoft) flags |= BF_SOFT;
  else if (bevelKind_ == bkFlat) flags |= BF_FLAT;
  if (!ctl3D_) flags |= BF_MONO;
  HDC dc = GetWindowDC(handle_);
  // Keeps the edge drawing out of the client area, whose contents are not repainted by this
  // message.
  ExcludeClipRect(dc, cr.Left, cr.Top, cr.Right, cr.Bottom);
  // Each cut is bevelWidth pixels deep, one edge line per pixel, no deeper than the bevel.
  const int depth = std::min(bevelWidth_, e);
  // BF_ADJUST shrinks r by each line drawn, so the outer cut works inwards and the inner cut
  // starts where it ended.
  for (int i = 0; i < depth && bevelOuter_ != bvNone; ++i) DrawEdge(dc, &r, outerStyle(bevelOuter_), flags | BF_ADJUST);
  for (int i = 0; i < depth && bevelInner_ != bvNone; ++i) DrawEdge(dc, &r, innerStyle(bevelInner_), flags | BF_ADJUST);
  ReleaseDC(handle_, dc);
}

void TWinControl::Invalidate() { InvalidateControl(Visible(), controlStyle_.Contains(csOpaque)); }

// The whole window is marked, whatever the visibility argument says. An opaque control covers its
// own area, so the background is not erased for it.
void TWinControl::InvalidateControl(bool, bool IsOpaque) {
  if (handle_) InvalidateRect(handle_, nullptr, !IsOpaque);
}

void TWinControl::Update() {
  if (handle_) UpdateWindow(handle_);
}

void TWinControl::Repaint() {
  Invalidate();
  Update();
}

AnsiString TWinControl::GetText() { return TControl::GetText(); }

void TWinControl::PaintTo(HDC DC, int X, int Y) {
  if (!handle_) return;
  int saved = SaveDC(DC);
  SetViewportOrgEx(DC, X, Y, nullptr);
  IntersectClipRect(DC, 0, 0, Width(), Height());
  // PRF_CHILDREN is not asked for, so the window prints just itself; the loop below draws the
  // child windows through their own PaintTo.
  SendMessageA(handle_, WM_PRINT, reinterpret_cast<WPARAM>(DC), PRF_NONCLIENT | PRF_CLIENT | PRF_ERASEBKGND);
  RestoreDC(DC, saved);
  for (TControl* c : controls_)
    if (auto* w = dynamic_cast<TWinControl*>(c); w && w->Visible()) {
      TPoint o = w->ClientToParent(TPoint(0, 0), this);
      (void)o;
      w->PaintTo(DC, X + w->Left(), Y + w->Top());
    }
}

// ---------------------------------------------------------------------------------
// Messages

void TWinControl::WndProc(TMessage& Message) {
  // The dock manager sees each message first and can keep it from the control.
  if (dockManager_ && DockManagerMessage(Message)) return;
  switch (Message.Msg) {
    case WM_SETFOCUS: {
      TCustomForm* form = ::GetParentForm(this);
      // The form may refuse the focus; the message then goes no further and WMSetFocus does not
      // run.
      if (form && !form->SetFocusedControl(this)) return;
      break;
    }
    case WM_KILLFOCUS:
      // A loss of focus that happens while the csFocusing state is set is not passed on.
      if (controlState_.Contains(csFocusing)) return;
      break;
    case WM_NCHITTEST: {
      TControl::WndProc(Message);
      // A control that answers as transparent is still hit where a graphic child lies under the
      // point. HTCLIENT makes the system send the mouse messages here, from where
      // IsControlMouseMsg hands them to that child.
      if (Message.Result == HTTRANSPARENT) {
        TPoint p = ScreenToClient(static_cast<TWMNCHitTest&>(Message).Pos());
        if (ControlAtPos(p, false)) Message.Result = HTCLIENT;
      }
      return;
    }
    case WM_CANCELMODE:
      // The capture belongs to this window, but a graphic child may be the one really holding it,
      // and it must hear that its operation is cancelled.
      if (handle_ && ::GetCapture() == handle_) {
        TControl* cap = GetCaptureControl();
        if (cap && cap != this && cap->Parent() == this) cap->Perform(WM_CANCELMODE, 0, 0);
      }
      break;
    default:
      // The wheel is left out, because its message carries screen coordinates while
      // IsControlMouseMsg expects client ones.
      if (Message.Msg >= WM_MOUSEFIRST && Message.Msg <= WM_MOUSELAST && Message.Msg != WM_MOUSEWHEEL) {
        if (IsControlMouseMsg(static_cast<TWMMouse&>(Message))) {
          // When the child gave no result, the system's default for the message still runs on this
          // window, past the control's own handlers.
          if (Message.Result == 0 && handle_) DefWindowProcA(handle_, Message.Msg, Message.WParam, Message.LParam);
          return;
        }
      } else if (Message.Msg >= WM_KEYFIRST && Message.Msg <= WM_KEYLAST) {
        if (Dragging()) return;
      }
      break;
  }
  TControl::WndProc(Message);
}

bool TWinControl::IsControlMouseMsg(TWMMouse& Message) {
  TControl* c = nullptr;
  // While this window has the capture, the captured child gets the mouse wherever the pointer is,
  // and with no captured child the message is the control's own. Without capture the child under
  // the pointer gets it.
  if (handle_ && ::GetCapture() == handle_) {
    TControl* cap = GetCaptureControl();
    if (cap && cap != this && cap->Parent() == this) c = cap;
  } else {
    c = ControlAtPos(Message.Pos(), false);
  }
  if (!c) return false;
  // Shifted to the child's coordinates, which can be negative during capture: for a child at (10,
  // 20), the point (5, 25) becomes (-5, 5).
  TPoint p(Message.XPos() - c->Left(), Message.YPos() - c->Top());
  Message.Result = c->Perform(Message.Msg, Message.WParam, MAKELPARAM(p.X, p.Y));
  return true;
}

void TWinControl::DynamicPrintClient(TObject* Self, TMessage& Message) {
  static_cast<TWinControl*>(Self)->WMPrintClient(Message);
}

// Messages and Handlers run in parallel: the handler at an index belongs to the message at the
// same index, so both lists must be extended together.
TDynamicTable& WinControlDynamicTable() {
  static TDynamicTable table{{WM_PRINTCLIENT}, {&TWinControl::DynamicPrintClient}};
  return table;
}

void TWinControl::Dispatch(TMessage& M) {
  // The table is searched before the switch, so an entry there takes precedence over a case with
  // the same message. The typed casts below give named access to the same TMessage, and a
  // handler's Result lands in the caller's message.
  const TDynamicTable& dynamic = WinControlDynamicTable();
  for (size_t i = 0; i < dynamic.Messages.size(); ++i)
    if (dynamic.Messages[i] == M.Msg) {
      dynamic.Handlers[i](this, M);
      return;
    }
  switch (M.Msg) {
    case WM_PAINT: WMPaint(static_cast<TWMPaint&>(M)); break;
    case WM_ERASEBKGND: WMEraseBkgnd(static_cast<TWMEraseBkgnd&>(M)); break;
    case WM_COMMAND: WMCommand(static_cast<TWMCommand&>(M)); break;
    case WM_NOTIFY: WMNotify(static_cast<TWMNotify&>(M)); break;
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC: WMCtlColor(static_cast<TWMCtlColor&>(M)); break;
    case WM_DRAWITEM: WMDrawItem(static_cast<TWMDrawItem&>(M)); break;
    case WM_MEASUREITEM: WMMeasureItem(static_cast<TWMMeasureItem&>(M)); break;
    case WM_DELETEITEM: WMDeleteItem(M); break;
    case WM_COMPAREITEM: WMCompareItem(M); break;
    case WM_HSCROLL: WMHScroll(static_cast<TWMScroll&>(M)); break;
    case WM_VSCROLL: WMVScroll(static_cast<TWMScroll&>(M)); break;
    case WM_SETCURSOR: WMSetCursor(static_cast<TWMSetCursor&>(M)); break;
    case WM_SETFOCUS: WMSetFocus(static_cast<TWMSetFocus&>(M)); break;
    case WM_KILLFOCUS: WMKillFocus(static_cast<TWMKillFocus&>(M)); break;
    case WM_KEYDOWN: WMKeyDown(static_cast<TWMKey&>(M)); break;
    case WM_SYSKEYDOWN: WMSysKeyDown(static_cast<TWMKey&>(M)); break;
    case WM_KEYUP: WMKeyUp(static_cast<TWMKey&>(M)); break;
    case WM_SYSKEYUP: WMSysKeyUp(static_cast<TWMKey&>(M)); break;
    case WM_CHAR: WMChar(static_cast<TWMKey&>(M)); break;
    case WM_SYSCOMMAND: WMSysCommand(static_cast<TWMSysCommand&>(M)); break;
    case WM_WINDOWPOSCHANGED: WMWindowPosChanged(static_cast<TWMWindowPosMsg&>(M)); break;
    case WM_WINDOWPOSCHANGING: WMWindowPosChanging(static_cast<TWMWindowPosMsg&>(M)); break;
    case WM_SIZE: WMSize(static_cast<TWMSize&>(M)); break;
    case WM_MOVE: WMMove(static_cast<TWMMove&>(M)); break;
    case WM_NCDESTROY: WMNCDestroy(M); break;
    case WM_NCHITTEST: WMNCHitTest(static_cast<TWMNCHitTest&>(M)); break;
    case WM_NCCALCSIZE: WMNCCalcSize(M); break;
    case WM_NCPAINT: WMNCPaint(M); break;
    case WM_CONTEXTMENU: WMContextMenu(static_cast<TWMContextMenu&>(M)); break;
    case WM_SETTEXT: WMSetText(M); break;
    case CN_KEYDOWN: CNKeyDown(static_cast<TWMKey&>(M)); break;
    case CN_KEYUP: CNKeyUp(static_cast<TWMKey&>(M)); break;
    case CN_CHAR: CNChar(static_cast<TWMKey&>(M)); break;
    case CN_SYSKEYDOWN: CNSysKeyDown(static_cast<TWMKey&>(M)); break;
    case CN_SYSCHAR: CNSysChar(static_cast<TWMKey&>(M)); break;
    case CM_ENTER: CMEnter(M); break;
    case CM_EXIT: CMExit(M); break;
    case CM_DIALOGKEY: CMDialogKey(M); break;
    case CM_DIALOGCHAR: CMDialogChar(M); break;
    case CM_FOCUSCHANGED: CMFocusChanged(M); break;
    case CM_SHOWINGCHANGED: CMShowingChanged(M); break;
    case CM_VISIBLECHANGED: CMVisibleChanged(M); break;
    case CM_ENABLEDCHANGED: CMEnabledChanged(M); break;
    case CM_COLORCHANGED: CMColorChanged(M); break;
    case CM_FONTCHANGED: CMFontChanged(M); break;
    case CM_CTL3DCHANGED: CMCtl3DChanged(M); break;
    case CM_PARENTCTL3DCHANGED: CMParentCtl3DChanged(M); break;
    case CM_PARENTFONTCHANGED: CMParentFontChanged(M); break;
    case CM_SHOWHINTCHANGED: CMShowHintChanged(M); break;
    case CM_SYSCOLORCHANGE: CMSysColorChange(M); break;
    case CM_SYSFONTCHANGED: CMSysFontChanged(M); break;
    case CM_WININICHANGE: CMWinIniChange(M); break;
    case CM_CHILDKEY: CMChildKey(M); break;
    case CM_RECREATEWND: CMRecreateWnd(M); break;
    case CM_INVALIDATE: CMInvalidate(M); break;
    case CM_CURSORCHANGED: CMCursorChanged(M); break;
    case CM_BIDIMODECHANGED: CMBiDiModeChanged(M); break;
    case CM_MOUSEWHEEL: CMMouseWheel(static_cast<TCMMouseWheel&>(M)); break;
    case CM_TEXTCHANGED: CMTextChanged(M); break;
    case CM_DOCKCLIENT: CMDockClient(M); break;
    case CM_UNDOCKCLIENT: CMUnDockClient(M); break;
    case CM_DOCKNOTIFICATION: CMDockNotification(M); break;
    default: TControl::Dispatch(M);
  }
}

void TWinControl::DefaultHandler(TMessage& M) {
  // Without a window there is no window procedure to ask, so the base class answers.
  if (!handle_) {
    TControl::DefaultHandler(M);
    return;
  }
  switch (M.Msg) {
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
      // Colour requests arrive at the parent. They are sent on to the child window as CN_BASE +
      // Msg, where the child answers with its own font colour and brush in the cases below.
      M.Result = SendMessageA(reinterpret_cast<HWND>(M.LParam), CN_BASE + M.Msg, M.WParam, M.LParam);
      return;
    case CN_CTLCOLORMSGBOX:
    case CN_CTLCOLOREDIT:
    case CN_CTLCOLORLISTBOX:
    case CN_CTLCOLORBTN:
    case CN_CTLCOLORDLG:
    case CN_CTLCOLORSCROLLBAR:
    case CN_CTLCOLORSTATIC: {
      HDC dc = reinterpret_cast<HDC>(M.WParam);
      SetTextColor(dc, ColorToRGB(Font()->Color()));
      SetBkColor(dc, ColorToRGB(brush_->Color()));
      M.Result = reinterpret_cast<LRESULT>(brush_->Handle());
      return;
    }
    default:
      // Both ranges end here with Result as it stands, because a platform control could read these
      // numbers as messages of its own. The second test relies on CM_BASE lying below CN_BASE.
      if (M.Msg >= CN_BASE && M.Msg < CN_BASE + 0x400) return;  // an unanswered reflection
      if (M.Msg >= CM_BASE && M.Msg < CN_BASE) return;          // framework notifications stop here
      M.Result = CallWindowProcA(defWndProc_, handle_, M.Msg, M.WParam, M.LParam);
  }
}

// Sends a notification received by the parent back to the control it is about, as Msg + CN_BASE,
// and takes over that control's result. False means the handle is null or not a known control, and
// the caller then uses DefaultHandler.
bool TWinControl::DoControlMsg(HWND ControlHandle, TMessage& Message) {
  TControl* c = FindControl(ControlHandle);
  if (!c) return false;
  Message.Result = c->Perform(Message.Msg + CN_BASE, Message.WParam, Message.LParam);
  return true;
}

void TWinControl::WMCommand(TWMCommand& M) {
  if (!DoControlMsg(M.Ctl(), M)) DefaultHandler(M);
}

void TWinControl::WMNotify(TWMNotify& M) {
  if (!M.NMHdr() || !DoControlMsg(M.NMHdr()->hwndFrom, M)) DefaultHandler(M);
}

void TWinControl::WMCtlColor(TWMCtlColor& M) {
  if (!DoControlMsg(M.ChildWnd(), M)) DefaultHandler(M);
}

void TWinControl::WMDrawItem(TWMDrawItem& M) {
  DRAWITEMSTRUCT* d = M.DrawItemStruct();
  // For menu items hwndItem is a menu and not a window, so there is no control to pass the message
  // to.
  if (!d || d->CtlType == ODT_MENU) {
    DefaultHandler(M);
    return;
  }
  if (!DoControlMsg(d->hwndItem, M)) DefaultHandler(M);
}

void TWinControl::WMMeasureItem(TWMMeasureItem& M) {
  MEASUREITEMSTRUCT* mi = M.MeasureItemStruct();
  if (mi && mi->CtlType != ODT_MENU) {
    // Items are measured by the control whose window has that id.
    // plain loop: it ends at the one child it asks.
    for (TControl* c : controls_)
      if (auto* w = dynamic_cast<TWinControl*>(c);
          w && w->handle_ && GetDlgCtrlID(w->handle_) == static_cast<int>(mi->CtlID)) {
        // The system names the control just by its id here, not by window, so DoControlMsg cannot
        // be used. CreateWindowHandle gave the child that id.
        M.Result = w->Perform(CN_MEASUREITEM, M.WParam, M.LParam);
        return;
      }
  }
  DefaultHandler(M);
}

void TWinControl::WMDeleteItem(TMessage& M) {
  auto* d = reinterpret_cast<DELETEITEMSTRUCT*>(M.LParam);
  if (!d || !DoControlMsg(d->hwndItem, M)) DefaultHandler(M);
}

void TWinControl::WMCompareItem(TMessage& M) {
  auto* d = reinterpret_cast<COMPAREITEMSTRUCT*>(M.LParam);
  if (!d || !DoControlMsg(d->hwndItem, M)) DefaultHandler(M);
}

void TWinControl::WMHScroll(TWMScroll& M) {
  // A null ScrollBar means the window's own scroll bar, which the platform procedure handles. A
  // scroll bar control gets the message reflected instead. WMVScroll works the same way.
  if (!M.ScrollBar() || !DoControlMsg(M.ScrollBar(), M)) DefaultHandler(M);
}

void TWinControl::WMVScroll(TWMScroll& M) {
  if (!M.ScrollBar() || !DoControlMsg(M.ScrollBar(), M)) DefaultHandler(M);
}

void TWinControl::WMSetCursor(TWMSetCursor& M) {
  if (M.CursorWnd() == handle_ && M.HitTest() == HTCLIENT) {
    // A cursor set on Screen overrides all others. With crDefault there, the graphic child under
    // the pointer decides, or else this control; crDefault once more leaves the choice to the
    // platform procedure.
    TCursor cur = Screen->Cursor();
    if (cur == crDefault) {
      POINT p;
      GetCursorPos(&p);
      TControl* c = ControlAtPos(ScreenToClient(p), false);
      if (c && c->ComponentState().Contains(csDesigning)) c = nullptr;
      cur = c ? c->Cursor() : Cursor();
      if (cur == crDefault) {
        DefaultHandler(M);
        return;
      }
    }
    ::SetCursor(Screen->Cursors(cur));
    // Tells the system that the cursor is set, so it does not replace it with the class cursor.
    M.Result = 1;
    return;
  }
  DefaultHandler(M);
}

void TWinControl::WMSetFocus(TWMSetFocus& M) {
  DefaultHandler(M);
  if (SysLocale.FarEast) ApplyImeMode();
}

void TWinControl::ApplyImeMode() {
  // A null context with flags 0 detaches the input method from the window, which turns it off;
  // IACE_DEFAULT gives the window its default context back.
  if (HandleAllocated()) ImmAssociateContextEx(Handle(), nullptr, imeMode_ == imDisable ? 0 : IACE_DEFAULT);
}

void TWinControl::WMKillFocus(TWMKillFocus& M) { DefaultHandler(M); }

void TWinControl::KeyDown(Word& Key, TShiftState Shift) {
  if (OnKeyDown) OnKeyDown(this, Key, Shift);
}

void TWinControl::KeyPress(char& Key) {
  if (OnKeyPress) OnKeyPress(this, Key);
}

void TWinControl::KeyUp(Word& Key, TShiftState Shift) {
  if (OnKeyUp) OnKeyUp(this, Key, Shift);
}

bool TWinControl::DoKeyDown(TWMKey& M) {
  return RouteKey(
      this, !controlStyle_.Contains(csNoStdEvents), M, [&](TCustomForm* f) { return f->DoKeyDown(M); },
      [&](Word& Key) { KeyDown(Key, KeyDataToShiftState(M.KeyData())); });
}

bool TWinControl::DoKeyPress(TWMKey& M) {
  return RouteKey(
      this, !controlStyle_.Contains(csNoStdEvents), M, [&](TCustomForm* f) { return f->DoKeyPress(M); },
      [&](Word& Key) {
        char ch = static_cast<char>(Key);
        KeyPress(ch);
        // Goes through unsigned char so that characters above 127 are not sign-extended: 0xE9
        // stays 0xE9 and does not become 0xFFE9 where char is signed.
        Key = static_cast<unsigned char>(ch);
      });
}

bool TWinControl::DoKeyUp(TWMKey& M) {
  return RouteKey(
      this, !controlStyle_.Contains(csNoStdEvents), M, [&](TCustomForm* f) { return f->DoKeyUp(M); },
      [&](Word& Key) { KeyUp(Key, KeyDataToShiftState(M.KeyData())); });
}

void TWinControl::WMKeyDown(TWMKey& M) {
  if (!DoKeyDown(M)) DefaultHandler(M);
}

void TWinControl::WMSysKeyDown(TWMKey& M) {
  if (!DoKeyDown(M)) DefaultHandler(M);
}

void TWinControl::WMKeyUp(TWMKey& M) {
  if (!DoKeyUp(M)) DefaultHandler(M);
}

void TWinControl::WMSysKeyUp(TWMKey& M) {
  if (!DoKeyUp(M)) DefaultHandler(M);
}

void TWinControl::WMChar(TWMKey& M) {
  if (!DoKeyPress(M)) DefaultHandler(M);
}

void TWinControl::WMSysCommand(TWMSysCommand& M) {
  // Alt+letter shortcuts of menus are taken by the form; the rest is the window's.
  if ((M.WParam & 0xFFF0) == SC_KEYMENU) {
    TCustomForm* form = ::GetParentForm(this);
    if (form && form->HandleKeyMenu(static_cast<char>(M.LParam))) {
      M.Result = 0;
      return;
    }
  }
  DefaultHandler(M);
}

// Looks for the shortcut in the popup menus from this control outwards, then in the form, so the
// nearest menu wins. While designing, no key counts as a menu key.
bool TWinControl::IsMenuKey(TWMKey& M) {
  if (ComponentState().Contains(csDesigning)) return false;
  TCustomForm* form = ::GetParentForm(this);
  TControl* c = this;
  // A popup menu of the control or of its parents may own the shortcut.
  while (c) {
    if (TPopupMenu* pm = c->GetPopupMenu(); pm && pm->WindowHandle() != nullptr && pm->IsShortCut(M)) return true;
    c = c->Parent();
  }
  return form && form->IsShortCut(M);
}

void TWinControl::CNKeyDown(TWMKey& M) {
  // Result 1 means that the key is used up and 0 that it goes on as a normal key message. The
  // early returns leave it at 1; reaching the end sets 0.
  M.Result = 1;
  if (IsMenuKey(M)) return;
  if (!ComponentState().Contains(csDesigning)) {
    // Gives the parents a chance before the control acts: CMChildKey passes the message upwards,
    // with the control where it began in LParam.
    if (Perform(CM_CHILDKEY, M.CharCode(), reinterpret_cast<LPARAM>(this)) != 0) return;
    LRESULT mask = 0;
    switch (M.CharCode()) {
      case VK_TAB: mask = DLGC_WANTTAB; break;
      case VK_LEFT:
      case VK_RIGHT:
      case VK_UP:
      case VK_DOWN: mask = DLGC_WANTARROWS; break;
      case VK_RETURN:
      case VK_EXECUTE:
      case VK_ESCAPE:
      case VK_CANCEL: mask = DLGC_WANTALLKEYS; break;
    }
    // The form gets a navigation key when the control claims it neither through CM_WANTSPECIALKEY
    // nor through WM_GETDLGCODE. A memo answering DLGC_WANTTAB thus keeps Tab. For other keys mask
    // is 0 and the form is not asked.
    if (mask != 0 && Perform(CM_WANTSPECIALKEY, M.CharCode(), 0) == 0 && (Perform(WM_GETDLGCODE, 0, 0) & mask) == 0) {
      TCustomForm* form = ::GetParentForm(this);
      if (form && form->Perform(CM_DIALOGKEY, M.CharCode(), M.LParam) != 0) return;
    }
  }
  M.Result = 0;
}

void TWinControl::CNKeyUp(TWMKey& M) {
  if (!ComponentState().Contains(csDesigning)) {
    switch (M.CharCode()) {
      case VK_TAB:
      case VK_LEFT:
      case VK_RIGHT:
      case VK_UP:
      case VK_DOWN:
      case VK_RETURN:
      case VK_EXECUTE:
      case VK_ESCAPE:
      case VK_CANCEL: M.Result = Perform(CM_WANTSPECIALKEY, M.CharCode(), 0); break;
    }
  }
}

void TWinControl::CNChar(TWMKey& M) {
  if (ComponentState().Contains(csDesigning)) return;
  M.Result = 1;
  // A control that does not want characters lets the form try the key as an accelerator first; an
  // edit, which reports DLGC_WANTCHARS, receives it directly.
  if ((Perform(WM_GETDLGCODE, 0, 0) & DLGC_WANTCHARS) == 0) {
    TCustomForm* form = ::GetParentForm(this);
    if (form && form->Perform(CM_DIALOGCHAR, M.CharCode(), M.LParam) != 0) return;
  }
  M.Result = 0;
}

// As CNKeyDown, but each Alt key goes to the form as a dialog key without asking whether the
// control wants it.
void TWinControl::CNSysKeyDown(TWMKey& M) {
  M.Result = 1;
  if (IsMenuKey(M)) return;
  if (!ComponentState().Contains(csDesigning)) {
    if (Perform(CM_CHILDKEY, M.CharCode(), reinterpret_cast<LPARAM>(this)) != 0) return;
    TCustomForm* form = ::GetParentForm(this);
    if (form && form->Perform(CM_DIALOGKEY, M.CharCode(), M.LParam) != 0) return;
  }
  M.Result = 0;
}

// Alt+Space is left out, as it opens the window's system menu. Result stays as it came unless a
// control of the form takes the accelerator.
void TWinControl::CNSysChar(TWMKey& M) {
  if (ComponentState().Contains(csDesigning)) return;
  // Alt+letter: an accelerator of a control of the form.
  if (M.CharCode() != VK_SPACE) {
    TCustomForm* form = ::GetParentForm(this);
    if (form && form->Perform(CM_DIALOGCHAR, M.CharCode(), M.LParam) != 0) M.Result = 1;
  }
}

void TWinControl::CMChildKey(TMessage& M) {
  // Each level hands the key one parent up, so an override at any of them can take it by returning
  // non-zero. At the top Result is left unchanged.
  if (parent_) M.Result = parent_->Perform(CM_CHILDKEY, M.WParam, M.LParam);
}

void TWinControl::CMDialogKey(TMessage& M) { Broadcast(M); }

void TWinControl::CMDialogChar(TMessage& M) { Broadcast(M); }

void TWinControl::CMFocusChanged(TMessage& M) { Broadcast(M); }

void TWinControl::DoEnter() {
  if (OnEnter) OnEnter(this);
}

void TWinControl::DoExit() {
  if (OnExit) OnExit(this);
}

void TWinControl::CMEnter(TMessage&) { DoEnter(); }

void TWinControl::CMExit(TMessage&) { DoExit(); }

void TWinControl::WMWindowPosChanged(TWMWindowPosMsg& M) {
  WINDOWPOS* wp = M.WindowPos();
  bool framed = wp && (wp->flags & SWP_FRAMECHANGED);
  // A changed frame can shift the client area, so the whole window is repainted.
  if (framed) InvalidateRect(handle_, nullptr, TRUE);
  DefaultHandler(M);
}

void TWinControl::WMWindowPosChanging(TWMWindowPosMsg& M) {
  if (ComponentState().Contains(csDesigning)) {}
  DefaultHandler(M);
}

void TWinControl::WMSize(TWMSize& M) {
  // Must come first, so that the alignment and the Resize handler see the new size. UpdateBounds
  // realigns just when the stored size differs; the Realign below also covers a size that
  // SetBounds had stored beforehand.
  UpdateBounds();
  DefaultHandler(M);
  Realign();
  if (!ComponentState().Contains(csLoading)) Resize();
}

void TWinControl::WMMove(TWMMove& M) {
  DefaultHandler(M);
  if (handle_) UpdateBounds();
}

void TWinControl::WMNCDestroy(TMessage& M) {
  DefaultHandler(M);
  // Handled after the platform procedure has had its last message, since DefaultHandler needs
  // handle_ and defWndProc_ to reach it. The control itself lives on and can get a new window.
  if (handle_) {
    HandleMap().erase(handle_);
    handle_ = nullptr;
  }
  showing_ = false;
}

void TWinControl::WMNCHitTest(TWMNCHitTest& M) {
  DefaultHandler(M);
  if (ComponentState().Contains(csDesigning) && M.Result != HTCLIENT) {}
}

void TWinControl::WMContextMenu(TWMContextMenu& M) {
  if (M.Result != 0) return;
  TControl* c = nullptr;
  TPoint pt = M.Pos();
  // The position (-1, -1) means that the menu was asked for by keyboard, so no child is looked for
  // under the pointer.
  if (pt.X != -1 || pt.Y != -1) c = ControlAtPos(ScreenToClient(pt), false);
  if (c) {
    M.Result = c->Perform(WM_CONTEXTMENU, M.WParam, M.LParam);
    if (M.Result != 0) return;
  }
  // The order is the child under the pointer, then the control's own handling, then the platform
  // procedure, each asked when the one before left Result at 0.
  TControl::WMContextMenu(M);
  if (M.Result == 0) DefaultHandler(M);
}

void TWinControl::WMSetText(TMessage& M) { DefaultHandler(M); }

void TWinControl::WMPrintClient(TMessage& M) {
  HDC dc = reinterpret_cast<HDC>(M.WParam);
  if (M.LParam & PRF_CLIENT) {
    // Passing the DC in both parameters is the sign by which WMEraseBkgnd fills the background
    // even for a double-buffered control.
    if (M.LParam & PRF_ERASEBKGND) Perform(WM_ERASEBKGND, M.WParam, M.WParam);
    TWMPaint pm;
    pm.Msg = WM_PAINT;
    // A DC in WParam makes PaintHandler draw there instead of calling BeginPaint. csPaintCopy is
    // set for that time and cleared even if painting throws.
    pm.WParam = reinterpret_cast<WPARAM>(dc);
    controlState_.Include(csPaintCopy);
    auto done = Finally([&] { controlState_.Exclude(csPaintCopy); });
    PaintHandler(pm);
  } else {
    DefaultHandler(M);
  }
}

void TWinControl::CMVisibleChanged(TMessage& M) {
  if (!VisibleField() && parent_) {
    // The form lets go of the active control before the window is hidden, so that the focus does
    // not stay inside a hidden control.
    if (TCustomForm* f = ::GetParentForm(this)) f->ControlRemoving(this);
  }
  // While designing, a control stays shown whatever Visible says, unless its style has
  // csNoDesignVisible.
  if (!ComponentState().Contains(csDesigning) || controlStyle_.Contains(csNoDesignVisible)) UpdateControlState();
  (void)M;
}

void TWinControl::CMEnabledChanged(TMessage&) {
  if (!Enabled() && parent_) {
    // Comes before EnableWindow, because disabling a window does not take the focus away from it.
    // The active control may also be a child further inside.
    if (TCustomForm* f = ::GetParentForm(this); f && ContainsControl(f->ActiveControl())) f->ControlRemoving(this);
  }
  if (handle_ && !ComponentState().Contains(csDesigning)) EnableWindow(handle_, Enabled());
}

void TWinControl::CMColorChanged(TMessage& M) {
  // The brush must have the new colour before the base class and the children react, as repainting
  // uses it.
  brush_->SetColor(Color());
  TControl::CMColorChanged(M);
  NotifyControls(CM_PARENTCOLORCHANGED);
}

void TWinControl::CMFontChanged(TMessage& M) {
  if (handle_) Perform(WM_SETFONT, reinterpret_cast<WPARAM>(Font()->Handle()), 0);
  TControl::CMFontChanged(M);
  // False means that the control was freed by a child's handler, so AutoSize must not be read any
  // more.
  if (!NotifyControls(CM_PARENTFONTCHANGED)) return;
  if (AutoSize()) AdjustSize();
}

void TWinControl::CMParentFontChanged(TMessage& M) { TControl::CMParentFontChanged(M); }

void TWinControl::CMCtl3DChanged(TMessage&) {
  if (NewStyleControls) RecreateWnd();
  NotifyControls(CM_PARENTCTL3DCHANGED);
}

void TWinControl::CMParentCtl3DChanged(TMessage&) {
  if (parentCtl3D_ && parent_) {
    SetCtl3D(parent_->Ctl3D());
    // SetCtl3D has just cleared this flag as if the value were the control's own; setting it again
    // keeps the control following its parent.
    parentCtl3D_ = true;
  }
}

void TWinControl::CMShowHintChanged(TMessage&) { NotifyControls(CM_PARENTSHOWHINTCHANGED); }

// Sends a parameterless message to each child. A caller that uses members afterwards has to check
// for false, which means the control itself went during the walk.
bool TWinControl::NotifyControls(UINT Msg) {
  return WalkNotified(WalkGuard(), controls_, [Msg](TControl* c) { c->Perform(Msg, 0, 0); });
}

void TWinControl::CMSysColorChange(TMessage& M) { Broadcast(M); }
void TWinControl::CMSysFontChanged(TMessage& M) { Broadcast(M); }
void TWinControl::CMWinIniChange(TMessage& M) { Broadcast(M); }

void TWinControl::CMInvalidate(TMessage& M) {
  if (handle_) InvalidateRect(handle_, nullptr, !controlStyle_.Contains(csOpaque));
  // WParam 0 marks the original request. The parent gets 1 and does not pass it further, so the
  // invalidation goes exactly one level up.
  if (M.WParam == 0 && parent_) parent_->Perform(CM_INVALIDATE, 1, 0);
}

void TWinControl::CMCursorChanged(TMessage&) {
  // The system asks for a cursor when the mouse moves. Sending WM_SETCURSOR here changes the shape
  // at once, provided that no window has the capture and the pointer is over this one.
  if (handle_ && ::GetCapture() == nullptr) {
    POINT p;
    GetCursorPos(&p);
    if (WindowFromPoint(p) == handle_) SendMessageA(handle_, WM_SETCURSOR, reinterpret_cast<WPARAM>(handle_), HTCLIENT);
  }
}

void TWinControl::CMBiDiModeChanged(TMessage&) { NotifyControls(CM_PARENTBIDIMODECHANGED); }

void TWinControl::CMMouseWheel(TCMMouseWheel& M) { TControl::CMMouseWheel(M); }

void TWinControl::CMTextChanged(TMessage&) {}

// ---------------------------------------------------------------------------------
// Painting

void TWinControl::WMPaint(TWMPaint& M) {
  // With a DC given, painting goes straight to it. This also ends the recursion below, where the
  // double-buffered path calls WMPaint again with the memory DC. A window without custom painting
  // and children is left to the platform procedure.
  if (!doubleBuffered_ || M.DC() != nullptr) {
    if (!controlState_.Contains(csCustomPaint) && controls_.empty()) DefaultHandler(M);
    else PaintHandler(M);
    return;
  }
  TRect cr = GetClientRect();
  HDC screen = GetDC(nullptr);
  // At least one pixel each way, since a bitmap of size zero could not serve as the drawing
  // surface.
  HBITMAP bmp = CreateCompatibleBitmap(screen, std::max(1, cr.Right), std::max(1, cr.Bottom));
  ReleaseDC(nullptr, screen);
  HDC mem = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(mem, bmp);
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(handle_, &ps);
  // The memory picture starts with the window's current pixels, so parts not repainted
  // stay as they are.
  BitBlt(mem, 0, 0, cr.Right, cr.Bottom, dc, 0, 0, SRCCOPY);
  // The same DC in both parameters tells WMEraseBkgnd that this is the buffer, where the
  // background has to be filled.
  Perform(WM_ERASEBKGND, reinterpret_cast<WPARAM>(mem), reinterpret_cast<LPARAM>(mem));
  TWMPaint inner;
  inner.Msg = WM_PAINT;
  inner.WParam = reinterpret_cast<WPARAM>(mem);
  WMPaint(inner);
  BitBlt(dc, 0, 0, cr.Right, cr.Bottom, mem, 0, 0, SRCCOPY);
  EndPaint(handle_, &ps);
  // The bitmap is taken out of the DC before both are deleted, because a bitmap still selected
  // into a DC cannot be deleted.
  SelectObject(mem, old);
  DeleteDC(mem);
  DeleteObject(bmp);
}

void TWinControl::PaintHandler(TWMPaint& M) {
  PAINTSTRUCT ps{};
  HDC dc = M.DC();
  bool own = dc == nullptr;
  if (own) dc = BeginPaint(handle_, &ps);
  auto done = Finally([&] {
    if (own) EndPaint(handle_, &ps);
  });
  // The excluded places apply to the window's own painting alone. RestoreDC brings the full clip
  // region back before PaintControls, or the opaque children could not draw in them.
  int saved = SaveDC(dc);
  // Opaque graphic children paint themselves; the window leaves their places alone.
  for (TControl* c : controls_)
    if (!Is<TWinControl>(c) && c->Visible() && c->ControlStyle().Contains(csOpaque)) {
      TRect r = c->BoundsRect();
      ExcludeClipRect(dc, r.Left, r.Top, r.Right, r.Bottom);
    }
  PaintWindow(dc);
  RestoreDC(dc, saved);
  PaintControls(dc, nullptr);
  PaintDockSite(dc);
}

void TWinControl::PaintWindow(HDC DC) {
  // The DC travels in WParam of WM_PAINT, and the platform procedure gets it through
  // DefaultHandler. A descendant that draws itself replaces this method.
  TMessage m = MakeMessage(WM_PAINT, reinterpret_cast<WPARAM>(DC), 0);
  DefaultHandler(m);
}

void TWinControl::PaintControls(HDC DC, TControl* First) {
  // A child's OnPaint may free a sibling.
  TChildWalk children(WalkGuard(), controls_);
  size_t i = 0;
  // Painting starts at First and goes upwards in the list, as the later children lie on top. If
  // First is not among the children, all are painted.
  if (First) {
    while (i < children.Count() && children[i] != First) ++i;
    if (i == children.Count()) i = 0;
  }
  for (; i < children.Count(); ++i) {
    TControl* c = children[i];
    if (!c || dynamic_cast<TWinControl*>(c)) continue;
    if (!(c->Visible() ||
          (c->ComponentState().Contains(csDesigning) && !c->ControlStyle().Contains(csNoDesignVisible))))
      continue;
    TRect r = c->BoundsRect();
    // Children outside the area to be repainted are skipped.
    if (!RectVisible(DC, &r)) continue;
    if (c->ControlStyle().Contains(csOpaque)) c->controlState_.Include(csCustomPaint);
    int saved = SaveDC(DC);
    POINT org;
    GetViewportOrgEx(DC, &org);
    // Moves the origin so that the child draws from (0, 0). It is added to the present one, which
    // may already be shifted: origin (5, 5) and a child at (10, 20) give (15, 25).
    SetViewportOrgEx(DC, org.X + c->Left(), org.Y + c->Top(), nullptr);
    IntersectClipRect(DC, 0, 0, c->Width(), c->Height());
    c->Perform(WM_PAINT, reinterpret_cast<WPARAM>(DC), 0);
    if (children.Gone()) return;
    RestoreDC(DC, saved);
    // Null here means that the child left while painting, so it must not be touched.
    if (children[i]) c->controlState_.Exclude(csCustomPaint);
  }
}

void TWinControl::WMEraseBkgnd(TWMEraseBkgnd& M) {
  // For a double-buffered control an ordinary erase request paints nothing, which avoids flicker;
  // WMPaint fills the buffer with its own request instead. Result 1 reports the background as done
  // in both cases.
  if (!doubleBuffered_ || M.WParam == static_cast<WPARAM>(M.LParam)) {
    TRect r = GetClientRect();
    FillRect(M.DC(), &r, brush_->Handle());
  }
  M.Result = 1;
}
