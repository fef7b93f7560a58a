// The application object (message loop, exceptions, hints, mouse tracking), the screen
// and the hint window.
#include "platform/core/encoding.h"
#include "platform/core/idlework.h"
#include "platform/core/owned.h"
#include "platform/core/stringlist.h"
#include "platform/core/sysutils.h"
#include "platform/gdi/gdi.h"
#include "platform/vcl/actnlist.h"
#include "platform/vcl/dialogs.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/menus.h"
#include "platform/vcl/stdctrls.h"
#include "platform/win/input.h"
#include "platform/win/winuser.h"
#include "platform/winctrls/winctrls.h"

#include <algorithm>
#include <cstdio>

// Both globals are set by InitVcl and cleared by DoneVcl, so code that can run outside that span
// has to test them for null.
TApplication* Application = nullptr;
TScreen* Screen = nullptr;

namespace {

TMessageBoxHandler& BoxHandler() {
  // Built at the first call, so a handler can be installed from another static initialiser without
  // depending on the order of files.
  static TMessageBoxHandler h;
  return h;
}

}  // namespace

void SetMessageBoxHandler(TMessageBoxHandler Handler) { BoxHandler() = std::move(Handler); }
TMessageBoxHandler GetMessageBoxHandler() { return BoxHandler(); }

// ---------------------------------------------------------------------------------
// TApplication

TApplication::TApplication(TComponent* AOwner) : TComponent(AOwner) {
  icon_.reset(new TIcon);
  hintColor_ = clInfoBk;
  AnsiString exe = ExtractFileName(ParamStr0());
  // The title starts as the program's file name without its extension: "editor.exe" gives
  // "editor".
  title_ = ChangeFileExt(exe, "");
}

TApplication::~TApplication() {
  BeforeDestructionOnce();
  // Stops the hint timer and hides the window while hintWindow_ is still valid; only then is the
  // window freed.
  CancelHint();
  if (hintWindow_) hintWindow_->Free();
  if (handle_) DeallocateHWnd(handle_);
}

HWND TApplication::Handle() {
  // The window is made on first use, so a program that never asks for the handle has none, and the
  // destructor tests for that.
  if (!handle_) handle_ = AllocateHWnd(TWndMethod(this, &TApplication::WndProc));
  return handle_;
}

void TApplication::HookMainWindow(TWindowHook Hook) { windowHooks_.push_back(std::move(Hook)); }

void TApplication::UnhookMainWindow(TWindowHook Hook) {
  // Searches from the end, so of two equal hooks the one added last goes. The index is unsigned;
  // testing before the decrement lets the loop reach 0 and still stop.
  for (size_t i = windowHooks_.size(); i-- > 0;)
    if (windowHooks_[i] == Hook) {
      // Must come before the erase, because WndProc may be walking the hooks at this moment.
      WalkGuard().Left(windowHooks_, windowHooks_[i]);
      windowHooks_.erase(windowHooks_.begin() + static_cast<std::ptrdiff_t>(i));
      return;
    }
}

void TApplication::WndProc(TMessage& Message) {
  // A hook may unhook itself or others while it runs.
  bool handled = false;
  if (!WalkNotified(WalkGuard(), windowHooks_, [&](const TWindowHook& hook) { return handled = hook(Message); }) ||
      handled)
    return;
  // Reached only when the walk came through and no hook claimed the message. A hook that returns
  // true must therefore fill in Result itself.
  Message.Result = DefWindowProcA(handle_, Message.Msg, Message.WParam, Message.LParam);
}

AnsiString TApplication::ExeName() const { return ParamStr0(); }

bool TApplication::Active() const {
  // GetActiveWindow knows only windows of the calling thread, so this is false while another
  // program is in front.
  HWND a = GetActiveWindow();
  return a && TWinControl::FindControl(a) != nullptr;
}

void TApplication::Run() {
  // Without a main form there is nothing to run for, and the call returns at once.
  if (mainForm_) {
    if (mainForm_->WindowState() == wsMinimized) Minimize();
    else mainForm_->SetVisible(true);
    // The test comes after the body, so one message is handled even if Terminate was called
    // earlier. The try is inside the loop, so an exception costs one message and not the program.
    // EAbort is caught first because it is an Exception too and must stay silent.
    do {
      try {
        HandleMessage();
      } catch (EAbort&) {
      } catch (Exception& e) {
        HandleException(this, &e);
      }
    } while (!terminated_);
  }
}

// Takes at most one message and never waits. True means that one was taken, even if it was
// WM_QUIT.
bool TApplication::ProcessMessage(MSG& Msg) {
  if (!PeekMessageA(&Msg, nullptr, 0, 0, PM_REMOVE)) return false;
  if (Msg.message == WM_QUIT) {
    terminated_ = true;
    return true;
  }
  bool handled = false;
  // OnMessage sees the message before drag, hint and key handling and can keep it from being
  // dispatched.
  if (OnMessage) OnMessage(Msg, handled);
  if (!handled) handled = IsDragMsg(Msg);
  // IsHintMsg stands first because it is called for its effect, closing the hint, even when the
  // message is already handled. IsKeyMsg is asked last, since it sends the key on to a control.
  if (!IsHintMsg(Msg) && !handled && !IsKeyMsg(Msg)) {
    TranslateMessage(&Msg);
    DispatchMessageA(&Msg);
  }
  if (Msg.message == WM_MOUSEMOVE || Msg.message == WM_NCMOUSEMOVE) DoMouseIdle();
  return true;
}

void TApplication::HandleMessage() {
  MSG msg;
  // Idle runs only when the queue is empty, and the blocking wait only when Idle reports that
  // nothing is left to do. Otherwise the caller comes round again.
  if (!ProcessMessage(msg)) {
    if (Idle()) {
      // Nothing to do: wait until something arrives, then take it.
      if (GetMessageA(&msg, nullptr, 0, 0)) {
        bool handled = false;
        if (OnMessage) OnMessage(msg, handled);
        if (!handled) handled = IsDragMsg(msg);
        if (!IsHintMsg(msg) && !handled && !IsKeyMsg(msg)) {
          TranslateMessage(&msg);
          DispatchMessageA(&msg);
        }
        if (msg.message == WM_MOUSEMOVE) DoMouseIdle();
      } else {
        terminated_ = true;
      }
    }
  }
}

void TApplication::ProcessMessages() {
  MSG msg;
  // Drains the queue and returns without idling, for long work that has to stay responsive.
  // Handlers run inside this call, so the caller must expect re-entry.
  while (ProcessMessage(msg)) {}
}

bool TApplication::Idle() {
  DoMouseIdle();
  // True lets HandleMessage sleep until a message arrives. An OnIdle handler that sets it to false
  // is called again on the next empty queue, and the actions are not refreshed meanwhile.
  bool done = true;
  try {
    if (OnIdle) OnIdle(this, done);
    // One piece of deferred work a turn: a message that arrives meanwhile, or what the
    // user does (each look at the queue takes the desktop's events), waits for one piece
    // at most.
    if (RunIdleWork() && IdleWorkPending()) done = false;
    if (done) {
      // Actions of the active form refresh their state when the program is idle.
      // An action's update may free components of the form, or the form.
      if (TCustomForm* form = Screen ? Screen->ActiveCustomForm() : nullptr)
        WalkNotified(form->WalkGuard(), form->ComponentList(), [](TComponent* c) {
          if (auto* a = dynamic_cast<TBasicAction*>(c)) a->Update();
        });
    }
  } catch (EAbort&) {
  } catch (Exception& e) {
    // Reported here and not passed on, so done keeps its value and HandleMessage goes on as usual.
    HandleException(this, &e);
  }
  return done;
}

bool TApplication::IsKeyMsg(MSG& Msg) {
  if (Msg.message < WM_KEYFIRST || Msg.message > WM_KEYLAST) return false;
  HWND wnd = GetCapture();
  if (!wnd) {
    // Climbs from the focused window to the nearest one that belongs to a control. A window inside
    // a foreign child thus still gets its keys offered to the enclosing control, and if none is
    // found the original window is asked.
    wnd = Msg.hwnd;
    while (wnd && !IsVCLControl(wnd)) wnd = GetParent(wnd);
    if (!wnd) wnd = Msg.hwnd;
    // The key is first offered as a notification, CN_BASE plus the message number. A nonzero
    // answer means it was used, so the caller neither translates nor dispatches it and no
    // character message follows.
    return SendMessageA(wnd, CN_BASE + Msg.message, Msg.wParam, Msg.lParam) != 0;
  }
  // While the mouse is captured, the capturing window is asked instead of the focused one.
  if (IsVCLControl(wnd)) return SendMessageA(wnd, CN_BASE + Msg.message, Msg.wParam, Msg.lParam) != 0;
  return false;
}

bool TApplication::IsHintMsg(MSG& Msg) {
  if (hintWindow_ && hintActive_ && hintWindow_->IsHintMsg(Msg)) CancelHint();
  // False in all cases: closing the hint does not use up the key or click that closed it.
  return false;
}

void TApplication::Terminate() {
  // The flag alone would not wake a loop that sleeps in GetMessageA; the posted WM_QUIT does.
  terminated_ = true;
  PostQuitMessage(0);
}

void TApplication::CreateForm(TClass FormClass, void* Reference) {
  auto* f = static_cast<TCustomForm*>(FormClass->NewInstance(this));
  // Filled in before InitializeForm, so code that runs during initialisation can already reach the
  // form through the caller's variable. Reference may be null.
  if (Reference) *static_cast<TCustomForm**>(Reference) = f;
  {
    // If initialisation throws, the caller's variable goes back to null before the form is freed,
    // so it never points to a dead form.
    auto undo = OnFailure([&] {
      if (Reference) *static_cast<TCustomForm**>(Reference) = nullptr;
      f->Free();
    });
    f->InitializeForm();
  }
  // The first form that initialises without an exception becomes the main form; later ones leave
  // it alone.
  if (!mainForm_) mainForm_ = f;
}

void TApplication::HandleException(TObject* Sender, Exception* E) {
  // Ends a drag or an open menu that holds the mouse, so that the message shown next can be
  // clicked.
  if (HWND cap = GetCapture()) SendMessageA(cap, WM_CANCELMODE, 0, 0);
  if (!E || Is<EAbort>(E)) return;
  if (OnException) OnException(Sender, E);
  else ShowException(E);
}

void TApplication::ShowException(Exception* E) {
  // The last character is compared by its code, as unsigned so that codes above 127 count as
  // letters. "Disk full" gains a period because 'l' lies above '.', while "Disk full!" stays as it
  // is because '!' lies below.
  AnsiString msg = E->Message();
  // A period ends the text unless it already ends in punctuation.
  if (!msg.empty() && static_cast<unsigned char>(msg.back()) > '.') msg += ".";
  MessageBox(msg, title_, MB_OK | MB_ICONSTOP);
}

int TApplication::MessageBox(const AnsiString& Text, const AnsiString& Caption, UINT Flags) {
  // Works on a copy, so the handler can be replaced while its box is open.
  if (TMessageBoxHandler h = BoxHandler()) return h(Text, Caption, Flags);
  // Without a handler the text goes to the error stream and the answer is IDOK, whatever buttons
  // Flags asks for.
  fprintf(stderr, "%s: %s\n", AnsiToUtf8(Caption).c_str(), AnsiToUtf8(Text).c_str());
  return IDOK;
}

void TApplication::BringToFront() {
  // Tests for the window first, because Handle could otherwise create it just to raise it.
  if (mainForm_ && mainForm_->HandleAllocated()) SetForegroundWindow(mainForm_->Handle());
}

void TApplication::Minimize() {
  if (mainForm_) mainForm_->SetWindowState(wsMinimized);
}

void TApplication::Restore() {
  if (mainForm_) mainForm_->SetWindowState(wsNormal);
}

void TApplication::ControlDestroyed(TControl* Control) {
  // Each pointer to the dying control must be dropped here; DoMouseIdle, for one, would send its
  // leave message to freed memory.
  if (mouseControl_ == Control) mouseControl_ = nullptr;
  if (hintControl_ == Control) CancelHint();
  if (dragControl_ == Control) {
    // Cleared before EndDrag, so that ending the drag does not find the dying control there.
    dragControl_ = nullptr;
    EndDrag(false);
  }
  if (dragTarget_ == Control) dragTarget_ = nullptr;
}

void TApplication::DoMouseIdle() {
  POINT p;
  GetCursorPos(&p);
  TControl* target = FindDragTarget(p, true);
  TControl* capture = GetCaptureControl();
  if (mouseControl_ == target) return;
  // Without a capture both controls are told; with one, only the capturing control is. Moving from
  // A to B sends leave to A and enter to B, but if A holds the capture, A gets its leave and B
  // hears nothing.
  auto tell = [capture](TControl* c) { return (c && !capture) || (capture && c == capture); };
  if (tell(mouseControl_)) mouseControl_->Perform(CM_MOUSELEAVE, 0, 0);
  // Changed before the enter message, so a handler that comes back here finds the new state and
  // does not repeat the notice.
  mouseControl_ = target;
  if (tell(mouseControl_)) mouseControl_->Perform(CM_MOUSEENTER, 0, 0);
}

// ---------------------------------------------------------------------------------
// Hints

namespace {
// One timer serves both for showing and for hiding; the kind says what is due. Whoever starts a
// timer must kill the one before it, or the old one would still fire.
UINT_PTR g_hintTimerId = 0;
enum { htNone, htShow, htHide } g_hintTimerKind = htNone;
TPoint g_hintCursor;
}  // namespace

void TApplication::HintTimerProc(HWND, UINT, UINT_PTR, DWORD) {
  // A timer message still under way after DoneVcl finds a null pointer and is dropped.
  if (Application) Application->HintTimerExpired();
}

void TApplication::HintTimerExpired() {
  // Windows timers repeat until they are killed, so this makes the timer fire once.
  if (g_hintTimerId) KillTimer(nullptr, g_hintTimerId);
  g_hintTimerId = 0;
  // Copied and reset before acting, because ActivateHint may start the hide timer and store its
  // kind.
  auto kind = g_hintTimerKind;
  g_hintTimerKind = htNone;
  if (kind == htShow) {
    POINT p;
    GetCursorPos(&p);
    ActivateHint(p);
  } else if (kind == htHide) {
    HideHint();
  }
}

void TApplication::SetHint(const AnsiString& v) {
  if (hint_ == v) return;
  hint_ = v;
  if (OnHint) OnHint(this);
}

void TApplication::SetShowHint(bool v) {
  showHint_ = v;
  // Switching hints off also closes a visible one and stops one that is waiting.
  if (!v) CancelHint();
}

void TApplication::HintMouseMessage(TControl* Control, TMessage& Message) {
  // A control that has no parent and is not a window itself has no place on the screen.
  if (!showHint_ || (!Control->Parent() && !Is<TWinControl>(Control))) return;
  TPoint local(static_cast<TWMMouse&>(Message).XPos(), static_cast<TWMMouse&>(Message).YPos());
  TPoint screen;
  try {
    screen = Control->ClientToScreen(local);
  } catch (Exception&) {
    return;
  }
  // Starts from the control under the mouse, then climbs to the first ancestor that has ShowHint
  // set.
  TControl* c = FindDragTarget(screen, true);
  while (c && !c->ShowHint()) c = c->Parent();
  if (c && c->ComponentState().Contains(csDesigning)) c = nullptr;
  if (!c) {
    CancelHint();
    return;
  }
  // The long part of the hint is published at once, for instance for a status bar; only the popup
  // waits for the timer.
  SetHint(GetLongHint(c->Hint()));
  // Inside the same control and rectangle nothing restarts, so small movements neither delay the
  // hint nor bring back one that has timed out.
  if (c != hintControl_ || !::PtInRect(hintCursorRect_, screen)) {
    // With a hint already open the next one comes after the shorter pause. This must be read
    // before HideHint below clears hintActive_.
    int pause = hintActive_ ? hintShortPause_ : hintPause_;
    // Passed by address, so the control can change the pause.
    c->Perform(CM_HINTSHOWPAUSE, hintActive_ ? 1 : 0, reinterpret_cast<LPARAM>(&pause));
    hintControl_ = c;
    if (hintWindow_ && hintActive_) HideHint();
    if (g_hintTimerId) KillTimer(nullptr, g_hintTimerId);
    g_hintTimerKind = htShow;
    // A null window with id 0 makes a new timer with an id of its own, which is kept for
    // KillTimer. The pause is raised to at least 1.
    g_hintTimerId = SetTimer(nullptr, 0, static_cast<UINT>(std::max(1, pause)), &TApplication::HintTimerProc);
  }
}

void TApplication::ActivateHint(const TPoint& CursorPos) {
  if (!hintControl_ || !showHint_) return;
  THintInfo info;
  info.HintControl = hintControl_;
  info.HintWindowClass = HintWindowClass;
  // Places the hint 20 pixels below the pointer position: a cursor at (100, 200) gives (100, 220).
  info.HintPos = TPoint(CursorPos.X, CursorPos.Y + 20);
  info.HintMaxWidth = Screen->Width();
  info.HintColor = hintColor_;
  // The cursor rectangle is in the control's client coordinates, as the control sees it.
  const TPoint o = hintControl_->ClientToScreen(TPoint(0, 0));
  info.CursorRect = TRect(0, 0, hintControl_->Width(), hintControl_->Height());
  info.CursorPos = hintControl_->ScreenToClient(CursorPos);
  info.HintStr = GetShortHint(hintControl_->Hint());
  info.HideTimeout = hintHidePause_;
  // A result of 0 allows the hint. The control can also alter the text, position and the other
  // fields of info, and OnShowHint has the last word.
  bool canShow = hintControl_->Perform(CM_HINTSHOW, 0, reinterpret_cast<LPARAM>(&info)) == 0;
  if (canShow && OnShowHint) OnShowHint(info.HintStr, canShow, info);
  // Stored even when the hint is refused, so that the control is not asked again until the mouse
  // leaves the rectangle.
  hintCursorRect_ = info.CursorRect;
  // HintMouseMessage compares with screen points. A control of 80 by 25 at (300, 400) gives the
  // rectangle from (300, 400) to (380, 425).
  OffsetRect(hintCursorRect_, o.X, o.Y);
  if (!canShow || info.HintStr.empty()) {
    HideHint();
    return;
  }
  // The window is reused from hint to hint and replaced only when the control or OnShowHint asks
  // for another class.
  if (!hintWindow_ || hintWindow_->ClassType() != info.HintWindowClass) {
    if (hintWindow_) hintWindow_->Free();
    // Not owned: the application frees it itself, once.
    hintWindow_ = static_cast<THintWindow*>(info.HintWindowClass->NewInstance(nullptr));
  }
  hintWindow_->SetColor(info.HintColor);
  TRect r = hintWindow_->CalcHintRect(info.HintMaxWidth, info.HintStr, info.HintData);
  OffsetRect(r, info.HintPos.X, info.HintPos.Y);
  hintWindow_->ActivateHintData(r, info.HintStr, info.HintData);
  hintActive_ = true;
  // A timeout of 0 or less starts no timer, and the hint stays until something cancels it.
  if (info.HideTimeout > 0) {
    if (g_hintTimerId) KillTimer(nullptr, g_hintTimerId);
    g_hintTimerKind = htHide;
    g_hintTimerId = SetTimer(nullptr, 0, static_cast<UINT>(info.HideTimeout), &TApplication::HintTimerProc);
  }
}

void TApplication::HideHint() {
  // hintControl_ is kept, unlike in CancelHint, so a hint that has timed out does not come back
  // while the mouse rests on the same control.
  if (hintWindow_) hintWindow_->ReleaseHandle();
  hintActive_ = false;
}

void TApplication::CancelHint() {
  if (g_hintTimerId) KillTimer(nullptr, g_hintTimerId);
  g_hintTimerId = 0;
  g_hintTimerKind = htNone;
  HideHint();
  hintControl_ = nullptr;
}

// ---------------------------------------------------------------------------------
// THintWindow

THintWindow::THintWindow(TComponent* AOwner) : TCustomControl(AOwner) {
  SetColor(clInfoBk);
  // Screen must exist by now. The canvas's font matters for the size, because CalcHintRect
  // measures with it.
  Canvas()->Font()->Assign(Screen->HintFont());
  Font()->Assign(Screen->HintFont());
  // Hidden from the start; ActivateHint shows the window itself through SetWindowPos.
  SetVisible(false);
}

void THintWindow::CreateParams(TCreateParams& Params) {
  TCustomControl::CreateParams(Params);
  Params.Style = WS_POPUP | WS_BORDER;
  Params.ExStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST;
  Params.WindowClass.style |= CS_SAVEBITS;
  // With no parent window the hint is not clipped to a form.
  Params.WndParent = nullptr;
}

TRect THintWindow::CalcHintRect(int MaxWidth, const AnsiString& AHint, void*) {
  TRect r(0, 0, MaxWidth, 0);
  HDC dc = GetDC(nullptr);
  // The canvas's font, which Paint draws with.
  HGDIOBJ old = SelectObject(dc, Canvas()->Font()->Handle());
  // DT_CALCRECT only measures: it sets the rectangle to the wrapped text and draws nothing. The
  // flags must agree with those in Paint, or the lines would break differently.
  DrawTextA(dc, AHint.c_str(), static_cast<int>(AHint.size()), &r,
            DT_CALCRECT | DT_LEFT | DT_WORDBREAK | DT_NOPREFIX | DrawTextBiDiModeFlagsReadingOnly());
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  // The border, and as much room below the last line as above the first.
  r.Right += 6;
  r.Bottom += 4;
  return r;
}

void THintWindow::ActivateHint(TRect Rect, const AnsiString& AHint) {
  SetCaption(AHint);
  // Stay on the screen.
  int w = Rect.Width(), h = Rect.Height();
  // Moves the hint back without changing its size. On a screen 1024 wide, a hint from 980 to 1080
  // starts at 924 instead.
  if (Rect.Right > Screen->Width()) Rect.Left = Screen->Width() - w;
  if (Rect.Bottom > Screen->Height()) Rect.Top = Screen->Height() - h - 24;
  // Checked last, so a hint larger than the screen keeps its top left corner visible.
  if (Rect.Left < 0) Rect.Left = 0;
  if (Rect.Top < 0) Rect.Top = 0;
  SetBounds(Rect.Left, Rect.Top, w, h);
  HWND hwnd = Handle();
  // SWP_NOACTIVATE leaves the focus with the control the user works in.
  SetWindowPos(hwnd, HWND_TOPMOST, Rect.Left, Rect.Top, w, h, SWP_SHOWWINDOW | SWP_NOACTIVATE);
  Invalidate();
}

void THintWindow::ReleaseHandle() { DestroyHandle(); }

bool THintWindow::IsHintMsg(MSG& Msg) {
  // Key presses, mouse button presses, a switch of program and a cancelled mode close the hint;
  // mouse movement does not.
  return (Msg.message >= WM_KEYFIRST && Msg.message <= WM_KEYLAST) ||
         (Msg.message == WM_LBUTTONDOWN || Msg.message == WM_RBUTTONDOWN || Msg.message == WM_MBUTTONDOWN ||
          Msg.message == WM_NCLBUTTONDOWN || Msg.message == WM_ACTIVATEAPP || Msg.message == WM_CANCELMODE);
}

void THintWindow::Paint() {
  TRect r = ClientRect();
  // The text starts 2 pixels in and 1 down, within the extra room CalcHintRect added.
  r.Left += 2;
  r.Top += 1;
  Canvas()->Font()->SetColor(Screen->HintFont()->Color());
  Canvas()->Brush()->SetStyle(bsClear);
  AnsiString t = Caption();
  DrawTextA(Canvas()->Handle(), t.c_str(), static_cast<int>(t.size()), &r,
            DT_LEFT | DT_NOPREFIX | DT_WORDBREAK | DrawTextBiDiModeFlagsReadingOnly());
}

void THintWindow::Dispatch(TMessage& M) {
  if (M.Msg == WM_NCHITTEST) {
    // Makes the hint invisible to the mouse, so the control beneath it keeps getting the
    // movements.
    M.Result = HTTRANSPARENT;
    return;
  }
  TCustomControl::Dispatch(M);
}

// ---------------------------------------------------------------------------------
// TScreen

TScreen::TScreen(TComponent* AOwner) : TComponent(AOwner) {
  NONCLIENTMETRICSA ncm{};
  // The size field must be set before the call, since Windows uses it to tell the versions of the
  // structure apart.
  ncm.cbSize = sizeof ncm;
  SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof ncm, &ncm, 0);
  hintFont_.reset(new TFont);
  menuFont_.reset(new TFont);
  iconFont_.reset(new TFont);
  HFONT f = CreateFontIndirectA(&ncm.lfStatusFont);
  hintFont_->SetHandle(f);
  hintFont_->SetColor(clInfoText);
  menuFont_->SetHandle(CreateFontIndirectA(&ncm.lfMenuFont));
  iconFont_->SetHandle(CreateFontIndirectA(&ncm.lfMessageFont));
}

TScreen::~TScreen() { BeforeDestructionOnce(); }

int TScreen::Width() const { return GetSystemMetrics(SM_CXSCREEN); }
int TScreen::Height() const { return GetSystemMetrics(SM_CYSCREEN); }

TRect TScreen::WorkAreaRect() const {
  RECT r{};
  // The work area is the primary monitor without the taskbar, while Width and Height measure the
  // whole of it.
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &r, 0);
  return r;
}

void TScreen::SetCursor(TCursor v) {
  if (cursor_ == v) return;
  cursor_ = v;
  if (v == crDefault) {
    // The control under the mouse chooses again.
    POINT p;
    GetCursorPos(&p);
    HWND h = WindowFromPoint(p);
    // Acts as if the mouse had moved within the client area, so the cursor changes back without
    // waiting for a real movement.
    if (h) SendMessageA(h, WM_SETCURSOR, reinterpret_cast<WPARAM>(h), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
  } else {
    ::SetCursor(Cursors(v));
  }
}

namespace {

// The framework's own cursors, drawn as 32x32 monochrome images.
HCURSOR MakeFrameworkCursor(TCursor c) {
  // One bit per pixel: 32 rows of 4 bytes make 128.
  unsigned char andPlane[128], xorPlane[128];
  // A set AND bit with a clear XOR bit leaves the screen as it is, so the cursor starts fully
  // transparent. Clearing the AND bit makes a pixel black, or white with the XOR bit set.
  memset(andPlane, 0xFF, sizeof andPlane);
  memset(xorPlane, 0, sizeof xorPlane);
  auto dot = [&](int x, int y, bool white) {
    if (x < 0 || x >= 32 || y < 0 || y >= 32) return;
    // Each row takes 4 bytes with the leftmost pixel in the highest bit. Point (10, 3) is in byte
    // 13, bit 0x20.
    int byte = y * 4 + x / 8;
    unsigned char bit = static_cast<unsigned char>(0x80 >> (x % 8));
    andPlane[byte] &= static_cast<unsigned char>(~bit);
    if (white) xorPlane[byte] |= bit;
    else xorPlane[byte] &= static_cast<unsigned char>(~bit);
  };
  int hx = 16, hy = 16;
  switch (c) {
    case crHSplit:  // two vertical bars with arrows left and right
    case crVSplit: {
      bool h = c == crHSplit;
      for (int i = 4; i < 28; ++i) {
        int a = i, b1 = 14, b2 = 17;
        if (h) {
          dot(b1, a, false);
          dot(b2, a, false);
        } else {
          dot(a, b1, false);
          dot(a, b2, false);
        }
      }
      // Draws two filled triangles pointing outwards. The tips are at 6 and 25, and each step
      // inwards adds a pixel on both sides, up to 11.
      for (int k = 0; k < 6; ++k)
        for (int d = -k; d <= k; ++d) {
          if (h) {
            dot(6 + k, 16 + d, false);
            dot(25 - k, 16 + d, false);
          } else {
            dot(16 + d, 6 + k, false);
            dot(16 + d, 25 - k, false);
          }
        }
      break;
    }
    case crDrag:
    case crMultiDrag:
    case crNoDrop:
    case crSQLWait:
    default:
      // The hot spot moves to the tip of the arrow in the top left corner.
      hx = 0;
      hy = 0;
      // Row y reaches to x = y / 2 + 1, so the arrow grows from 2 pixels to 9. Its edges and last
      // row are white, the inside black.
      for (int y = 0; y < 16; ++y)
        for (int x = 0; x <= y / 2 + 1 && x < 10; ++x) dot(x, y, x == 0 || x == y / 2 + 1 || y == 15);
      for (int y = 18; y < 28; ++y)
        for (int x = 8; x < 20; ++x) dot(x, y, y == 18 || y == 27 || x == 8 || x == 19);
      // Adds two crossing strokes to the right of the box, the only difference from the other drag
      // cursors.
      if (c == crNoDrop)
        for (int k = 0; k < 10; ++k) {
          dot(22 + k / 2, 20 + k, false);
          dot(27 - k / 2, 20 + k, false);
        }
      break;
  }
  return CreateCursor(nullptr, hx, hy, 32, 32, andPlane, xorPlane);
}

}  // namespace

HCURSOR TScreen::Cursors(TCursor Index) {
  // Handles set through SetCursors are found here first, so they replace the system's cursor for
  // that index.
  for (auto& c : cursors_)
    if (c.first == Index) return c.second;
  const char* id = nullptr;
  switch (Index) {
    case crDefault:
    case crArrow: id = IDC_ARROW; break;
    case crCross: id = IDC_CROSS; break;
    case crIBeam: id = IDC_IBEAM; break;
    case crSizeNESW: id = IDC_SIZENESW; break;
    case crSizeNS: id = IDC_SIZENS; break;
    case crSizeNWSE: id = IDC_SIZENWSE; break;
    case crSizeWE: id = IDC_SIZEWE; break;
    case crUpArrow: id = IDC_UPARROW; break;
    case crHourGlass: id = IDC_WAIT; break;
    case crNo: id = IDC_NO; break;
    case crAppStart: id = IDC_APPSTARTING; break;
    case crHelp: id = IDC_HELP; break;
    case crHandPoint: id = IDC_HAND; break;
    case crSizeAll: id = IDC_SIZEALL; break;
    default: break;
  }
  HCURSOR h = nullptr;
  // Three cases: a system cursor, one drawn by MakeFrameworkCursor, and the arrow for an unknown
  // index. The result is remembered in each case, so drawing happens once for an index.
  if (id) h = LoadCursorA(nullptr, id);
  else if (Index == crDrag || Index == crNoDrop || Index == crHSplit || Index == crVSplit || Index == crMultiDrag ||
           Index == crSQLWait)
    h = MakeFrameworkCursor(Index);
  else h = LoadCursorA(nullptr, IDC_ARROW);
  cursors_.emplace_back(Index, h);
  return h;
}

void TScreen::SetCursors(TCursor Index, HCURSOR Cursor) {
  for (auto& c : cursors_)
    if (c.first == Index) {
      // The old handle is not destroyed here; it may be a shared system cursor.
      c.second = Cursor;
      return;
    }
  cursors_.emplace_back(Index, Cursor);
}

TStrings* TScreen::Fonts() {
  // Built on first use and then kept, so fonts installed later do not appear. Names are converted
  // from UTF-8, and sorting is switched on after the list is filled.
  if (!fonts_) {
    auto* list = new TStringList;
    for (const std::string& f : GetFontFamilyNames()) list->Add(Utf8ToAnsi(f));
    list->SetSorted(true);
    fonts_.reset(list);
  }
  return fonts_.get();
}

void TScreen::AddForm(TCustomForm* f) { forms_.push_back(f); }

void TScreen::RemoveForm(TCustomForm* f) {
  // Told before the erase, for a walk over the forms that may be running.
  WalkGuard().Left(forms_, f);
  forms_.erase(std::remove(forms_.begin(), forms_.end(), f), forms_.end());
  savedFocus_.erase(std::remove(savedFocus_.begin(), savedFocus_.end(), f), savedFocus_.end());
  if (activeCustomForm_ == f) activeCustomForm_ = nullptr;
  if (focusedForm_ == f) focusedForm_ = nullptr;
  // Reads the control to find its form, so the form must be removed while its controls are still
  // alive.
  if (activeControl_ && activeControl_->GetParentForm() == f) activeControl_ = nullptr;
}

// ---------------------------------------------------------------------------------

void InitVcl() {
  // A second call does nothing.
  if (Application) return;
  RegisterStandardControlClasses();
  Application = new TApplication(nullptr);
  // Must be there before a hint window is created, whose constructor takes its fonts from Screen.
  Screen = new TScreen(nullptr);
  Mouse = new TMouse;
  // The visual framework's group, active for streaming; its canvas belongs to it, so a
  // library that names either class joins the group.
  StartClassGroup(TControl::StaticClass());
  ActivateClassGroup(TControl::StaticClass());
  GroupDescendentsWith(TCanvas::StaticClass(), TControl::StaticClass());
  RegisterGraphicsClasses();
  RegisterControlClasses();
  RegisterActionClasses();
  RegisterMenuClasses();
  RegisterStdCtrlsClasses();
  InstallStandardMessageBox();
}

void DoneVcl() {
  if (!Application) return;
  // The globals keep their values until both objects are freed, because code that runs during
  // destruction still uses them.
  TApplication* a = Application;
  TScreen* s = Screen;
  // Forms go first, while the application still answers them.
  while (s->CustomFormCount() > 0) s->CustomForms(s->CustomFormCount() - 1)->Free();
  // The application goes before the screen. Its destructor closes the hint window, which uses
  // Screen.
  a->Free();
  s->Free();
  Application = nullptr;
  Screen = nullptr;
  delete Mouse;
  Mouse = nullptr;
}
