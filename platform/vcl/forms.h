// Forms, the application object, the screen and the hint window.
#pragma once

#include "platform/core/owned.h"
#include "platform/vcl/controls.h"

#include <functional>
#include <vector>

class TMainMenu;
class TStrings;
class TDockRectWindow;

BRI_ENUM(TFormStyle, fsNormal, fsMDIChild, fsMDIForm, fsStayOnTop)
BRI_ENUM(TBorderIcon, biSystemMenu, biMinimize, biMaximize, biHelp)
using TBorderIcons = TSet<TBorderIcon>;
BRI_ENUM(TPosition, poDesigned, poDefault, poDefaultPosOnly, poDefaultSizeOnly, poScreenCenter, poDesktopCenter,
         poMainFormCenter, poOwnerFormCenter)
BRI_ENUM(TWindowState, wsNormal, wsMinimized, wsMaximized)
BRI_ENUM(TCloseAction, caNone, caHide, caFree, caMinimize)
BRI_ENUM(TFormStateFlag, fsCreating, fsVisible, fsShowing, fsModal, fsCreatedMDIChild, fsActivated)
using TFormState = TSet<TFormStateFlag>;

using TCloseEvent = TEvent<void(TObject* Sender, TCloseAction& Action)>;
using TCloseQueryEvent = TEvent<void(TObject* Sender, bool& CanClose)>;
using TShortCutEvent = TEvent<void(TWMKey& Msg, bool& Handled)>;

class TCustomForm : public TWinControl {
  BRI_CLASS(TCustomForm, TWinControl)
 public:
  // A form without its resource. Forms with a resource are made with Create<F>() or
  // TApplication::CreateForm, which read it once the whole object exists.
  explicit TCustomForm(TComponent* AOwner);
  ~TCustomForm() override;
  void BeforeDestruction() override;
  void BeginDestruction() override;

  template <class F>
  static F* Create(TComponent* AOwner) {
    auto f = MakeOwned<F>(AOwner);
    f->InitializeForm();
    return f.release();
  }
  // Reads the form's resource (of its class and ancestors) and runs OnCreate.
  void InitializeForm();

  void Show();
  void Hide();
  virtual int ShowModal();
  void Close();
  bool CloseQuery();
  void Release();
  void FocusControl(TWinControl* Control);
  bool SetFocusedControl(TWinControl* Control);
  void DefocusControl(TWinControl* Control, bool Removing);
  void ControlRemoving(TWinControl* Control) { DefocusControl(Control, true); }
  void SetFocus() override;
  bool WantChildKey(TControl* Child, TMessage& Message);
  void SendCancelMode(TControl* Sender);
  virtual bool IsShortCut(TWMKey& Message);
  bool HandleKeyMenu(char Key);
  void Print() {}

  TWinControl* ActiveControl() const { return activeControl_; }
  void SetActiveControl(TWinControl* Control);
  // Names the control to focus when the form is next activated, leaving the focus where
  // it is now.
  void SetActiveControlKeepFocus(TWinControl* Control);
  TWinControl* FocusedControl() const { return focusedControl_; }
  bool Active() const { return active_; }
  TModalResult ModalResult() const { return modalResult_; }
  void SetModalResult(TModalResult v) { modalResult_ = v; }
  TFormStyle FormStyle() const { return formStyle_; }
  void SetFormStyle(TFormStyle v);
  // The client window of an MDI parent form (forms_mdi.cpp), the parent of its MDI child
  // forms' windows; none for other forms.
  HWND ClientHandle() const;
  TFormBorderStyle BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TFormBorderStyle v);
  TBorderIcons BorderIcons() const { return borderIcons_; }
  void SetBorderIcons(TBorderIcons v);
  TPosition Position() const { return position_; }
  void SetPosition(TPosition v);
  TWindowState WindowState();
  void SetWindowState(TWindowState v);
  bool KeyPreview() const { return keyPreview_; }
  void SetKeyPreview(bool v) { keyPreview_ = v; }
  TFormState FormState() const { return formState_; }
  int PixelsPerInch() const { return pixelsPerInch_; }
  void SetPixelsPerInch(int v) { pixelsPerInch_ = v; }
  bool Scaled() const { return scaled_; }
  void SetScaled(bool v) { scaled_ = v; }
  bool OldCreateOrder() const { return oldCreateOrder_; }
  void SetOldCreateOrder(bool v) { oldCreateOrder_ = v; }
  int TextHeight() const { return textHeight_; }
  void SetTextHeight(int v) { textHeight_ = v; }
  TIcon* Icon() const { return icon_.get(); }
  void SetIcon(TIcon* v);
  TMainMenu* Menu() const { return menu_; }
  void SetMenu(TMainMenu* v) { menu_ = v; }
  TCanvas* Canvas() const { return canvas_.get(); }
  bool AutoScroll() const { return autoScroll_; }
  void SetAutoScroll(bool v) { autoScroll_ = v; }
  // A layered window: a constant alpha (255 opaque) while AlphaBlend is on, a colour key
  // while TransparentColor is on.
  bool AlphaBlend() const { return alphaBlend_; }
  void SetAlphaBlend(bool v);
  Byte AlphaBlendValue() const { return alphaBlendValue_; }
  void SetAlphaBlendValue(Byte v);
  bool TransparentColor() const { return transparentColor_; }
  void SetTransparentColor(bool v);
  TColor TransparentColorValue() const { return transparentColorValue_; }
  void SetTransparentColorValue(TColor v);
  int FormClientWidth() { return ClientWidth(); }
  int FormClientHeight() { return ClientHeight(); }
  void SetFormClientWidth(int v);
  void SetFormClientHeight(int v);
  void ScaleControlsForDpi(int NewPPI);

  TNotifyEvent OnCreate;
  TNotifyEvent OnDestroy;
  TNotifyEvent OnShow;
  TNotifyEvent OnHide;
  TNotifyEvent OnActivate;
  TNotifyEvent OnDeactivate;
  TNotifyEvent OnPaint;
  TCloseEvent OnClose;
  TCloseQueryEvent OnCloseQuery;
  TShortCutEvent OnShortCut;

  void Dispatch(TMessage& Message) override;
  void SetParent(TWinControl* AParent) override;
  // The form stores the components it owns that have no parent, then its controls.
  void GetChildren(const std::function<void(TComponent*)>& Proc, TComponent* Root) override;
  static void Publish(TPublisher<TCustomForm>& p);

 protected:
  friend class TWinControl;
  friend class TApplication;
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  void Loaded() override;
  void PaintWindow(HDC DC) override;
  virtual void DoCreate();
  virtual void DoDestroy();
  virtual void DoShow();
  virtual void DoHide();
  virtual void DoClose(TCloseAction& Action);
  virtual void Activate();
  virtual void Deactivate();
  virtual void Paint();
  virtual void CloseModal();
  void UpdateShowing() override;
  void VisibleChanging() override;
  void SetActive(bool Value);
  void SetWindowFocus();
  void ActiveChanged() {}
  void MergeMenu(bool) {}
  void AdjustClientRect(TRect& Rect) override;
  // An MDI parent's client window takes what the aligned controls leave.
  void AlignControls(TControl* AControl, TRect& Rect) override;
  bool DoKeyDown(TWMKey& Message) override;
  bool DoKeyPress(TWMKey& Message) override;
  bool DoKeyUp(TWMKey& Message) override;
  bool DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) override;

  void WMActivate(TWMActivate& Message);
  void WMClose(TMessage& Message);
  void WMQueryEndSession(TMessage& Message);
  void WMSysCommand(TWMSysCommand& Message);
  void WMShowWindow(TMessage& Message);
  void WMEraseBkgnd(TWMEraseBkgnd& Message);
  void WMPaint(TWMPaint& Message);
  void WMSetFocusForm(TWMSetFocus& Message);
  void WMGetMinMaxInfo(TMessage& Message);
  // wParam 0 and lParam 0: the next control in tab order takes the focus (non-zero
  // wParam: the previous one); lParam non-zero: the window in wParam takes it.
  void WMNextDlgCtl(TMessage& Message);
  void CMActivate(TMessage& Message);
  void CMDeactivate(TMessage& Message);
  void CMDialogKey(TMessage& Message);
  void CMShowingChanged(TMessage& Message);
  void CMRelease(TMessage& Message);
  void CMTextChanged(TMessage& Message);
  void CMIconChanged(TMessage& Message);
  void CMVisibleChanged(TMessage& Message);

  TFormState formState_;

 private:
  void PlaceOnScreen();
  // A form the screen made smaller than it was scrolls to what it holds beyond its client
  // area (scroll bars, the wheel, a control that takes the focus), as a scrolling form of
  // the framework does.
  void UpdateScrollBars();
  void ScrollTo(int Bar, int Position);
  void ScrollInView(TControl* Control);
  void WMScroll(int Bar, int Code);
  void UpdateLayeredAttributes();
  bool SendFocusMessage(HWND Window, UINT Msg);
  void ForgetEndingControls();
  void CreateMDIClient();
  void MDIChildParams(TCreateParams& Params);
  HWND clientHandle_ = nullptr;
  TWinControl* activeControl_ = nullptr;
  TWinControl* focusedControl_ = nullptr;
  bool active_ = false;
  TModalResult modalResult_ = mrNone;
  TFormStyle formStyle_ = fsNormal;
  TFormBorderStyle borderStyle_ = bsSizeable;
  TBorderIcons borderIcons_ = {biSystemMenu, biMinimize, biMaximize};
  TPosition position_ = poDesigned;
  TWindowState windowState_ = wsNormal;
  bool keyPreview_ = false;
  int pixelsPerInch_ = 96;
  bool scaled_ = true;
  bool oldCreateOrder_ = false;
  int textHeight_ = 0;
  bool autoScroll_ = false;
  bool alphaBlend_ = false;
  Byte alphaBlendValue_ = 255;
  bool transparentColor_ = false;
  TColor transparentColorValue_ = 0;
  TOwned<TIcon> icon_;
  TMainMenu* menu_ = nullptr;
  TOwned<TCanvas> canvas_;
  bool placed_ = false;
  bool scrolls_ = false;
  bool updatingScrollBars_ = false;
  TPoint scrolled_;
  bool releaseAfterModal_ = false;
};

class TForm : public TCustomForm {
  BRI_CLASS(TForm, TCustomForm)
 public:
  explicit TForm(TComponent* AOwner) : TCustomForm(AOwner) {}
};

using TFormClass = TClass;

// ---------------------------------------------------------------------------------

class THintWindow : public TCustomControl {
  BRI_CLASS(THintWindow, TCustomControl)
 public:
  explicit THintWindow(TComponent* AOwner);
  virtual void ActivateHint(TRect Rect, const AnsiString& AHint);
  virtual void ActivateHintData(TRect Rect, const AnsiString& AHint, void* /*AData*/) { ActivateHint(Rect, AHint); }
  virtual TRect CalcHintRect(int MaxWidth, const AnsiString& AHint, void* AData);
  virtual bool IsHintMsg(MSG& Msg);
  void ReleaseHandle();

 protected:
  void CreateParams(TCreateParams& Params) override;
  void Paint() override;
  void Dispatch(TMessage& Message) override;
};

// ---------------------------------------------------------------------------------

using TExceptionEvent = TEvent<void(TObject* Sender, Exception* E)>;
using TIdleEvent = TEvent<void(TObject* Sender, bool& Done)>;
using TMessageEvent = TEvent<void(MSG& Msg, bool& Handled)>;
using TShowHintEvent = TEvent<void(AnsiString& HintStr, bool& CanShow, THintInfo& HintInfo)>;

// Shows a message box and answers the button pressed (IDOK, IDCANCEL, IDYES, IDNO ...).
// Tests and the dialogs unit replace it.
using TMessageBoxHandler = std::function<int(const AnsiString& Text, const AnsiString& Caption, UINT Flags)>;
void SetMessageBoxHandler(TMessageBoxHandler Handler);
TMessageBoxHandler GetMessageBoxHandler();

// A hook on the application's window: answers true when it handled the message.
using TWindowHook = TEvent<bool(TMessage& Message)>;

class TApplication : public TComponent {
  BRI_CLASS(TApplication, TComponent)
 public:
  explicit TApplication(TComponent* AOwner);
  ~TApplication() override;

  void Initialize() {}
  void Run();
  void ProcessMessages();
  void HandleMessage();
  void Terminate();
  // Also once the session's end was asked for (a signal, the display gone): every loop
  // ends, every modal window is cancelled and none opens, until Run has closed the main
  // window.
  bool Terminated() const;
  void CreateForm(TClass FormClass, void* Reference);
  template <class F>
  F* CreateForm(F** Reference = nullptr) {
    F* f = TCustomForm::Create<F>(this);
    if (Reference) *Reference = f;
    if (!mainForm_) mainForm_ = f;
    return f;
  }
  void HandleException(TObject* Sender, Exception* E = nullptr);
  void ShowException(Exception* E);
  int MessageBox(const AnsiString& Text, const AnsiString& Caption, UINT Flags = MB_OK);
  void BringToFront();
  void Minimize();
  void Restore();
  void NormalizeTopMosts() {}
  void RestoreTopMosts() {}
  void ModalStarted() { modalLevel_.Begin(); }
  void ModalFinished() { modalLevel_.End(); }
  int ModalLevel() const { return modalLevel_.Count(); }

  HWND Handle();
  // Hooks see every message of the application's window, in the order they were hooked,
  // before the window does; the first that answers true ends it.
  void HookMainWindow(TWindowHook Hook);
  void UnhookMainWindow(TWindowHook Hook);
  AnsiString Title() const { return title_; }
  void SetTitle(const AnsiString& v) { title_ = v; }
  AnsiString ExeName() const;
  TCustomForm* MainForm() const { return mainForm_; }
  void SetMainForm(TCustomForm* f) { mainForm_ = f; }
  bool Active() const;
  TIcon* Icon() const { return icon_.get(); }
  AnsiString HelpFile() const { return helpFile_; }
  void SetHelpFile(const AnsiString& v) { helpFile_ = v; }
  HWND DialogHandle() const { return dialogHandle_; }
  void SetDialogHandle(HWND h) { dialogHandle_ = h; }

  // Whether a change of the regional settings makes the framework read its formats
  // again (GetFormatSettings).
  bool UpdateFormatSettings() const { return updateFormatSettings_; }
  void SetUpdateFormatSettings(bool v) { updateFormatSettings_ = v; }

  // Hints
  AnsiString Hint() const { return hint_; }
  void SetHint(const AnsiString& v);
  bool ShowHint() const { return showHint_; }
  void SetShowHint(bool v);
  TColor HintColor() const { return hintColor_; }
  void SetHintColor(TColor v) { hintColor_ = v; }
  int HintPause() const { return hintPause_; }
  void SetHintPause(int v) { hintPause_ = v; }
  int HintShortPause() const { return hintShortPause_; }
  void SetHintShortPause(int v) { hintShortPause_ = v; }
  int HintHidePause() const { return hintHidePause_; }
  void SetHintHidePause(int v) { hintHidePause_ = v; }
  void HintMouseMessage(TControl* Control, TMessage& Message);
  void ActivateHint(const TPoint& CursorPos);
  void CancelHint();
  void HideHint();
  THintWindow* HintWindow() const { return hintWindow_; }
  TClass HintWindowClass = THintWindow::StaticClass();

  // Mouse tracking for CM_MOUSEENTER / CM_MOUSELEAVE, run when the queue is empty and
  // after mouse moves.
  void DoMouseIdle();
  bool Idle();
  void ControlDestroyed(TControl* Control);
  void Notification(TComponent* AComponent, TOperation Operation) override;

  // Dragging: from BeginDrag the application takes the mouse; once it has moved past the
  // threshold, the control under it is asked (CM_DRAG) whether it accepts the drop, and
  // the release drops there. Escape or a lost capture cancels.
  TControl* DragControl() const { return dragControl_; }
  bool DragStarted() const { return dragStarted_; }
  void BeginDrag(TControl* Control, bool Immediate, int Threshold);
  void EndDrag(bool Drop);
  // A dock drag (docking.h): the control goes where the dock rectangle shows at the
  // release, into a dock site or floating.
  void BeginDock(TControl* Control, bool Immediate, int Threshold);
  bool DragDocking() const { return dragDock_; }
  // The drag step of a message taken from the queue; true when the drag consumed it.
  bool IsDragMsg(MSG& Msg);

  TExceptionEvent OnException;
  TIdleEvent OnIdle;
  TMessageEvent OnMessage;
  TNotifyEvent OnHint;
  TShowHintEvent OnShowHint;
  TNotifyEvent OnActivate;
  TNotifyEvent OnDeactivate;

 private:
  bool ProcessMessage(MSG& Msg);
  bool IsKeyMsg(MSG& Msg);
  bool IsHintMsg(MSG& Msg);
  void HintTimerExpired();
  void WndProc(TMessage& Message);
  static void HintTimerProc(HWND, UINT, UINT_PTR, DWORD);

  AnsiString title_;
  TCustomForm* mainForm_ = nullptr;
  bool terminated_ = false;
  // Terminate was called: the main window's close did, or whoever decided the program ends.
  bool terminateCalled_ = false;
  TUpdateCounter modalLevel_;
  HWND handle_ = nullptr;
  HWND dialogHandle_ = nullptr;
  TOwned<TIcon> icon_;
  AnsiString helpFile_;
  AnsiString hint_;
  bool showHint_ = true;
  bool updateFormatSettings_ = true;
  TColor hintColor_;
  int hintPause_ = 500;
  int hintShortPause_ = 50;
  int hintHidePause_ = 2500;
  THintWindow* hintWindow_ = nullptr;
  TControl* hintControl_ = nullptr;
  TRect hintCursorRect_;
  bool hintActive_ = false;
  UINT_PTR hintTimer_ = 0;
  TControl* mouseControl_ = nullptr;
  TControl* dragControl_ = nullptr;
  TDragObject* dragObject_ = nullptr;
  bool dragOwnsObject_ = false;
  bool dragStarted_ = false;
  TPoint dragStart_;
  int dragThreshold_ = 5;
  TControl* dragTarget_ = nullptr;
  bool dragAccepted_ = false;
  TDragImageList* dragImages_ = nullptr;
  bool dragDock_ = false;
  TDockRectWindow* dockFrame_ = nullptr;
  void DockDragTo(const TPoint& Pos);
  void EndDock(bool Drop);
  // The drag state both kinds of drag start from; false while another drag runs.
  bool StartDragState(TControl* Control, int Threshold, bool Dock);
  void CaptureForDrag(bool Immediate);
  void DragTo(const TPoint& Pos);
  LRESULT DragMessage(TControl* Target, TDragMessage Step, const TPoint& Pos);
  std::vector<TWindowHook> windowHooks_;
};

// ---------------------------------------------------------------------------------

class TScreen : public TComponent {
  BRI_CLASS(TScreen, TComponent)
 public:
  explicit TScreen(TComponent* AOwner);
  ~TScreen() override;

  int Width() const;
  int Height() const;
  int DesktopLeft() const { return 0; }
  int DesktopTop() const { return 0; }
  int DesktopWidth() const { return Width(); }
  int DesktopHeight() const { return Height(); }
  TRect WorkAreaRect() const;
  int WorkAreaWidth() const { return WorkAreaRect().Width(); }
  int WorkAreaHeight() const { return WorkAreaRect().Height(); }
  int PixelsPerInch() const { return 96; }
  TCursor Cursor() const { return cursor_; }
  void SetCursor(TCursor v);
  HCURSOR Cursors(TCursor Index);
  void SetCursors(TCursor Index, HCURSOR Cursor);
  TStrings* Fonts();
  TCustomForm* ActiveCustomForm() const { return activeCustomForm_; }
  TForm* ActiveForm() const { return dynamic_cast<TForm*>(activeCustomForm_); }
  TWinControl* ActiveControl() const { return activeControl_; }
  int FormCount() const { return static_cast<int>(forms_.size()); }
  TForm* Forms(int i) const { return dynamic_cast<TForm*>(forms_.at(i)); }
  int CustomFormCount() const { return static_cast<int>(forms_.size()); }
  TCustomForm* CustomForms(int i) const { return forms_.at(i); }
  // The forms as a walk takes them (walks.h): a form leaves through WalkGuard().
  const std::vector<TCustomForm*>& CustomFormList() const { return forms_; }
  TFont* HintFont() const { return hintFont_.get(); }
  TFont* MenuFont() const { return menuFont_.get(); }
  TFont* IconFont() const { return iconFont_.get(); }
  TCustomForm* FocusedForm() const { return focusedForm_; }
  int FocusCount() const { return focusCount_; }

  TNotifyEvent OnActiveControlChange;
  TNotifyEvent OnActiveFormChange;

 private:
  friend class TCustomForm;
  void AddForm(TCustomForm* f);
  void RemoveForm(TCustomForm* f);
  TCursor cursor_ = 0;
  std::vector<std::pair<TCursor, HCURSOR>> cursors_;
  TOwned<TStrings> fonts_;
  std::vector<TCustomForm*> forms_;
  TCustomForm* activeCustomForm_ = nullptr;
  TWinControl* activeControl_ = nullptr;
  TCustomForm* focusedForm_ = nullptr;
  std::vector<TCustomForm*> savedFocus_;
  int focusCount_ = 0;
  TOwned<TFont> hintFont_;
  TOwned<TFont> menuFont_;
  TOwned<TFont> iconFont_;
};

extern TApplication* Application;
extern TScreen* Screen;

// Starts the framework: the platform's control classes, the application and screen
// objects and the registered component classes. Safe to call more than once.
void InitVcl();
// Frees the application and the screen (the end of the program, and tests).
void DoneVcl();

// The parent form that must exist (raises EInvalidOperation "Control '%s' has no parent form").
TCustomForm* ValidParentForm(TControl* Control);
bool IsAccel(WORD VK, const AnsiString& Str);
