// A non-visual component that subclasses its owner form's window (or the client window
// of an MDI parent form), so that a descendant sees every message of that window before
// the form does; it may also hook the application's window. The theme manager is such
// a descendant, following the platform's theme changes.
#pragma once

#include "auxlibs/vx/vxobject.h"
#include "platform/vcl/controls.h"

class TVxWndProcComponent : public TVxCustomComponent {
  BRI_CLASS(TVxWndProcComponent, TVxCustomComponent)
 public:
  explicit TVxWndProcComponent(TComponent* AOwner);
  ~TVxWndProcComponent() override;

  bool HookEnabled() const { return hookEnabled_; }
  void SetHookEnabled(bool Value) { hookEnabled_ = Value; }
  bool HookAtDesignTime() const { return hookAtDesignTime_; }
  void SetHookAtDesignTime(bool Value) { hookAtDesignTime_ = Value; }
  bool HookApplication() const { return hookApplication_; }
  void SetHookApplication(bool Value) { hookApplication_ = Value; }
  bool HookMDIFrame() const { return hookMDIFrame_; }
  void SetHookMDIFrame(bool Value) { hookMDIFrame_ = Value; }
  // 0: no form or an ordinary one, 1: an MDI child, 2: an MDI parent.
  Byte MDIKind() const { return mdiKind_; }
  bool ApplicationHooked() const { return applicationHooked_; }
  bool Destroying() const { return destroying_; }
  bool Installed() const { return previousProc_ != nullptr; }

  // The window to subclass: none without an owner, the client window of an MDI parent
  // unless HookMDIFrame, else the owner's window (made on demand).
  HWND HookedWindow();
  // False, doing nothing, without a window, when installed already, or while designed
  // without HookAtDesignTime. A framework error on the way undoes the work and answers
  // false.
  bool InstallHook();
  // Puts the previous procedure back; always true.
  bool RemoveHook();

  virtual bool ApplicationHook(TMessage& Message);
  virtual void Activate();
  virtual void Deactivate();
  virtual void DesignCheck();
  void Loaded() override;

 protected:
  // The window's messages. The base passes them on, except that from WM_DESTROY until
  // the hook is removed at WM_NCDESTROY the window's messages are swallowed.
  virtual void WindowProcedure(TMessage& Message);
  // Calls the previous procedure with the message and stores its answer.
  void PassOn(TMessage& Message);

 private:
  bool Designing() const { return ComponentState().Contains(csDesigning); }

  bool hookEnabled_ = true;
  bool hookAtDesignTime_ = false;
  bool hookApplication_ = false;
  bool hookMDIFrame_ = false;
  Byte mdiKind_ = 0;
  WNDPROC stub_ = nullptr;
  WNDPROC previousProc_ = nullptr;
  HWND hookedWindow_ = nullptr;
  bool applicationHooked_ = false;
  bool destroying_ = false;
  bool spare_ = false;
};

class TVxXPThemeManager : public TVxWndProcComponent {
  BRI_CLASS(TVxXPThemeManager, TVxWndProcComponent)
 public:
  explicit TVxXPThemeManager(TComponent* AOwner) : TVxWndProcComponent(AOwner) {}

 protected:
  // WM_CREATE refreshes the application object's theme use; WM_THEMECHANGED re-applies
  // it while themes are in use. Every message then goes on to the window.
  void WindowProcedure(TMessage& Message) override;
};

// The global theme manager, from the theme-manager unit's start-up to its exit.
extern TVxXPThemeManager* VxThemeManager;
void StartVxThemeManager();
void FinishVxThemeManager();
