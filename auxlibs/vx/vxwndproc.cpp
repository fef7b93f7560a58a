/*
 * Replaces a window's procedure with a stub that leads to WindowProcedure, and calls the former
 * procedure from there. Loaded activates the hook once the component's properties are read;
 * InstallHook records the former procedure, and RemoveHook puts it back and frees the stub. A
 * non-null previousProc_ means installed, and the message path depends on it. The theme manager
 * acts on two messages and leaves the rest to the base.
 */
#include "auxlibs/vx/vxwndproc.h"

#include "auxlibs/vx/vxclass.h"
#include "platform/core/sysutils.h"
#include "platform/vcl/forms.h"
#include "platform/win/winuser.h"

TVxXPThemeManager* VxThemeManager = nullptr;

TVxWndProcComponent::TVxWndProcComponent(TComponent* AOwner) : TVxCustomComponent(AOwner) {
  // The kind is fixed here; a later change of the form's style is not noticed.
  if (auto* form = dynamic_cast<TCustomForm*>(AOwner)) {
    if (form->FormStyle() == fsMDIChild) mdiKind_ = 1;
    else if (form->FormStyle() == fsMDIForm) mdiKind_ = 2;
  }
}

TVxWndProcComponent::~TVxWndProcComponent() {
  BeforeDestructionOnce();
  RemoveHook();
}

HWND TVxWndProcComponent::HookedWindow() {
  TComponent* owner = Owner();
  if (!owner) return nullptr;
  if (mdiKind_ == 2 && !hookMDIFrame_) {
    auto* form = dynamic_cast<TCustomForm*>(owner);
    return form ? form->ClientHandle() : nullptr;
  }
  auto* control = dynamic_cast<TWinControl*>(owner);
  if (!control) return nullptr;
  // Asking for the handle may create the window, and a failure there counts as having no window.
  try {
    return control->Handle();
  } catch (Exception&) {
    return nullptr;
  }
}

bool TVxWndProcComponent::InstallHook() {
  HWND window = HookedWindow();
  if (!window || previousProc_ || (Designing() && !hookAtDesignTime_)) return false;
  try {
    destroying_ = false;
    if (hookApplication_ && Application) {
      Application->HookMainWindow(TWindowHook(this, &TVxWndProcComponent::ApplicationHook));
      applicationHooked_ = true;
    }
    // The method is virtual, so a descendant's override receives the messages.
    stub_ = MakeObjectInstance(TWndMethod(this, &TVxWndProcComponent::WindowProcedure));
    // The former procedure and the window are recorded before the stub goes in, because
    // WindowProcedure drops messages while previousProc_ is null.
    previousProc_ = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(window, GWLP_WNDPROC));
    hookedWindow_ = window;
    SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(stub_));
    return true;
  } catch (Exception&) {
    RemoveHook();
    return false;
  }
}

bool TVxWndProcComponent::RemoveHook() {
  // The window gets its procedure back before the stub is freed below, or it would call freed
  // memory. A window already destroyed is left alone.
  if (previousProc_ && hookedWindow_ && IsWindow(hookedWindow_))
    SetWindowLongPtrA(hookedWindow_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previousProc_));
  previousProc_ = nullptr;
  hookedWindow_ = nullptr;
  if (stub_) {
    FreeObjectInstance(stub_);
    stub_ = nullptr;
  }
  if (hookApplication_ && applicationHooked_) {
    if (Application) Application->UnhookMainWindow(TWindowHook(this, &TVxWndProcComponent::ApplicationHook));
    applicationHooked_ = false;
  }
  spare_ = false;
  destroying_ = false;
  return true;
}

bool TVxWndProcComponent::ApplicationHook(TMessage&) { return true; }

void TVxWndProcComponent::Activate() {
  if (hookEnabled_ && !stub_) InstallHook();
}

void TVxWndProcComponent::Deactivate() { RemoveHook(); }

void TVxWndProcComponent::DesignCheck() {
  if (Designing() && !hookAtDesignTime_) RemoveHook();
}

void TVxWndProcComponent::Loaded() {
  TVxCustomComponent::Loaded();
  if (!Designing() || hookAtDesignTime_) Activate();
}

void TVxWndProcComponent::PassOn(TMessage& Message) {
  // CallWindowProcA is needed because the stored value may be a handle that cannot be called
  // directly.
  Message.Result = CallWindowProcA(previousProc_, hookedWindow_, Message.Msg, Message.WParam, Message.LParam);
}

void TVxWndProcComponent::WindowProcedure(TMessage& Message) {
  if (!previousProc_) return;
  // The framework's own end of the window (WM_DESTROY and WM_NCDESTROY) always runs,
  // with the previous procedure back in place for the last message.
  if (Message.Msg == WM_NCDESTROY) {
    // Both values are copied first, since RemoveHook sets the members to null.
    WNDPROC previous = previousProc_;
    HWND window = hookedWindow_;
    RemoveHook();
    Message.Result = CallWindowProcA(previous, window, Message.Msg, Message.WParam, Message.LParam);
    return;
  }
  if (destroying_) return;
  if (Message.Msg == WM_DESTROY) {
    // Set after the test above, so WM_DESTROY itself still reaches the window and only later
    // messages are dropped.
    destroying_ = true;
    // An MDI child is unhooked already here, so its remaining messages go straight to the former
    // procedure.
    if (mdiKind_ == 1) {
      WNDPROC previous = previousProc_;
      HWND window = hookedWindow_;
      RemoveHook();
      Message.Result = CallWindowProcA(previous, window, Message.Msg, Message.WParam, Message.LParam);
      return;
    }
  }
  PassOn(Message);
}

void TVxXPThemeManager::WindowProcedure(TMessage& Message) {
  switch (Message.Msg) {
    case WM_CREATE:
      if (VxApplication) VxApplication->RefreshThemeUse();
      break;
    case WM_THEMECHANGED:
      // Theme use is switched before the message is passed on, so the window handles the change
      // with the new state in place.
      if (VxApplication && VxApplication->ThemesInUse()) {
        VxApplication->SetThemeUse(false);
        VxApplication->SetThemeUse(true);
      }
      break;
    default: break;
  }
  TVxWndProcComponent::WindowProcedure(Message);
}

// Without an owner HookedWindow finds no window, so InstallHook on this instance answers false.
void StartVxThemeManager() { VxThemeManager = new TVxXPThemeManager(nullptr); }
void FinishVxThemeManager() { FreeAndNil(VxThemeManager); }
