// The popup window with the list of open popups, the three thread hooks that close
// popups by the rules of the user's actions, and the container unit's start-up.
#include "cx/editors/text/cxContainer.h"

#include "platform/core/owned.h"
#include "platform/core/units.h"
#include "platform/shell/modules.h"
#include "platform/vcl/vclmsg.h"
#include "platform/win/winuser.h"

// Open popups are kept in one shared list, in the order they were added, and a popup counts as
// open while it is on that list. Popup adds the window, shows it and may run a message loop until
// it closes; ClosePopupQuery removes it first and then runs the closing handlers. Three hooks on
// the start-up thread watch sent, retrieved and mouse messages and close popups through the same
// route. Closing calls out to handlers that may change the list, so loops restart, return or use a
// guarded walk. Start-up creates the list before the hooks, and shutdown removes the hooks before
// the list.
void SetGetScrollBarInfoAvailable(bool AValue);

namespace {

// Null before InitCxContainer and after DoneCxContainer, so code that touches it directly tests it
// first. It holds plain pointers, which is why a popup must leave it before it is destroyed.
TList* g_openPopups = nullptr;
// Shared by the walks that call out while going through g_openPopups. LeaveOpenPopups reports each
// leaving popup here, and a walk's user tests the entries it gets for null.
TWalkGuard g_openPopupWalks;
HHOOK g_callWndProcHook = nullptr;
HHOOK g_getMessageHook = nullptr;
HHOOK g_mouseHook = nullptr;
// True only while ClosePopupsOnMouseDown is closing a popup. WM_NCACTIVATE handling reads it to
// lock a window whether or not that window owns a popup.
bool g_closingByMouse = false;
WNDPROC g_savedWindowProc = nullptr;
TcxScreenCanvas* g_screenCanvas = nullptr;

// The owner control's focus notification, which the control keeps to its own family.
struct TControlAccess : TcxControl {
  using TcxControl::FocusChanged;
};
// Naming the protected method through the derived struct makes it accessible, while the resulting
// pointer still belongs to TcxControl and can be applied to any such control.
auto ControlFocusChanged() { return &TControlAccess::FocusChanged; }

int PopupCount() { return g_openPopups ? g_openPopups->Count() : 0; }
TcxCustomPopupWindow* PopupAt(int I) { return static_cast<TcxCustomPopupWindow*>(g_openPopups->Items(I)); }

// Running walks are told before the removal, while P still has its place in the list. Calling this
// for a popup that is not listed removes nothing.
void LeaveOpenPopups(TcxCustomPopupWindow* P) {
  if (!g_openPopups) return;
  g_openPopupWalks.Left(*g_openPopups, P);
  g_openPopups->Remove(P);
}

// Null counts as destroyed, so one test covers a missing owner too. A non-null pointer must still
// point to an object, because its state is read.
bool IsDestroyed(TComponent* C) { return !C || C->ComponentState().Contains(csDestroying); }

bool HasWindow(TWinControl* C) { return C && C->HandleAllocated(); }

TWinControl* OwnerWindowControl(TcxCustomPopupWindow* P) { return dynamic_cast<TWinControl*>(P->PopupOwner()); }

// For a popup opened from a control inside another popup, this form can be that other popup. The
// nesting rules in IsWindowInPopupTree and ClosePopupsOnMouseDown build on this.
TCustomForm* OwnerForm(TcxCustomPopupWindow* P) { return P->PopupOwner() ? GetParentForm(P->PopupOwner()) : nullptr; }

// W's window procedure answers its next message with 1 and goes back to the saved one.
LRESULT LockedWindowProc(HWND AWindow, UINT /*AMessage*/, WPARAM /*WParam*/, LPARAM /*LParam*/) {
  SetWindowLongPtr(AWindow, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_savedWindowProc));
  return 1;
}

// The call-window-procedure hook runs before the target handles its message, so the swapped
// procedure receives the very message being examined. For WM_NCACTIVATE the answer 1 lets the
// activation change proceed, while the window's own procedure never redraws its caption as
// inactive.
void LockNextMessage(HWND AWindow) {
  g_savedWindowProc =
      reinterpret_cast<WNDPROC>(SetWindowLongPtr(AWindow, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&LockedWindowProc)));
}

void CallWndProcMessage(const CWPSTRUCT& M) {
  const HWND w = M.hwnd;
  switch (M.message) {
    case WM_DESTROY:
      for (int i = 0; i < PopupCount(); ++i) {
        TcxCustomPopupWindow* p = PopupAt(i);
        if (IsDestroyed(p)) continue;
        if (p->HandleAllocated() && p->Handle() == w) {
          p->Close();
          return;
        }
      }
      return;
    case WM_CLOSE:
      // plain loop: every way through the body returns after its one call out.
      for (int i = 0; i < PopupCount(); ++i) {
        TcxCustomPopupWindow* p = PopupAt(i);
        if (IsDestroyed(p)) continue;
        if (p->HandleAllocated() && p->Handle() == w) {
          p->Close();
          // The close request goes on to the owner's form only if the popup really left the list;
          // a popup still listed keeps the request to itself.
          if (g_openPopups->IndexOf(p) < 0 && p->CaptureFocus() && !IsDestroyed(p->PopupOwner())) {
            TCustomForm* form = OwnerForm(p);
            if (HasWindow(form)) SendMessage(form->Handle(), WM_CLOSE, 0, 0);
          }
          return;
        }
        if (p->CaptureFocus() || IsDestroyed(p->PopupOwner())) continue;
        TCustomForm* form = OwnerForm(p);
        // The message is for some other window. The first popup that takes no focus and has a
        // living owner settles the matter: it closes if its form is the one being closed or has no
        // window, and the search ends either way.
        if (!HasWindow(form) || form->Handle() == w) p->ClosePopupQuery(false);
        return;
      }
      return;
    case WM_SHOWWINDOW:
      // Zero in wParam means the window is being hidden; showing one closes nothing.
      if (M.wParam != 0) return;
      for (int i = PopupCount() - 1; i >= 0; --i) {
        TcxCustomPopupWindow* p = PopupAt(i);
        if (IsDestroyed(p)) continue;
        TWinControl* owner = OwnerWindowControl(p);
        if (IsDestroyed(owner) || !HasWindow(owner)) continue;
        if (owner->Handle() != w) continue;
        // This popup and those opened after it, from the last; one closing may close or
        // free others.
        TListWalk<TList> open(g_openPopupWalks, *g_openPopups, woLastToFirst);
        // With a count of 4 and i at 1, k runs from 0 to 2, so entries 3, 2 and 1 are closed and
        // entry 0 stays.
        for (size_t k = 0; k < open.Count() - static_cast<size_t>(i); ++k)
          if (void* q = open[k]) static_cast<TcxCustomPopupWindow*>(q)->ClosePopupQuery(false);
        return;
      }
      return;
    case WM_WINDOWPOSCHANGED:
      // A close can run handlers that remove further popups, so the scan starts again from the
      // first entry after each one. It ends with a pass that finds nothing to close.
      for (bool closed = true; closed;) {
        closed = false;
        for (int i = 0; i < PopupCount(); ++i) {
          TcxCustomPopupWindow* p = PopupAt(i);
          if (IsDestroyed(p) || !p->HandleAllocated()) continue;
          TWinControl* owner = OwnerWindowControl(p);
          if (IsDestroyed(owner) || !HasWindow(owner) || owner->Handle() != w || IsControlWindowShown(owner)) continue;
          p->ClosePopupQuery(false);
          closed = true;
          break;
        }
      }
      return;
    case WM_ACTIVATEAPP:
      // Zero means the application is losing activation; gaining it needs no work here.
      if (M.wParam != 0) return;
      for (bool closed = true; closed;) {
        closed = false;
        for (int i = 0; i < PopupCount(); ++i) {
          TcxCustomPopupWindow* p = PopupAt(i);
          TCustomForm* form = OwnerForm(p);
          // The form's caption may have been kept active by LockNextMessage, so it is told now to
          // draw itself inactive. The message is posted because this hook sees only sent messages;
          // a sent one would be locked again.
          if (HasWindow(form)) PostMessage(form->Handle(), WM_NCACTIVATE, 0, 0);
          // A popup that holds the focus and is active stays open when the user switches to
          // another application.
          if (p->CaptureFocus() && p->Active()) continue;
          // Taken before the close, so that the popup need not be read again afterwards.
          TControl* owner = p->PopupOwner();
          p->ClosePopupQuery(false);
          if (auto* control = dynamic_cast<TcxControl*>(owner); control && !IsDestroyed(control))
            (control->*ControlFocusChanged())();
          closed = true;
          break;
        }
      }
      return;
    case WM_NCACTIVATE: {
      if (M.wParam != 0) return;
      // During a close by mouse, a window losing activation here is locked without further tests.
      // Otherwise only a form that owns an open popup is, so it keeps looking active while its
      // popup is up.
      bool lock = g_closingByMouse;
      for (int i = 0; !lock && i < PopupCount(); ++i) {
        TcxCustomPopupWindow* p = PopupAt(i);
        if (IsDestroyed(p)) continue;
        TCustomForm* form = OwnerForm(p);
        lock = HasWindow(form) && form->Handle() == w;
      }
      if (lock) LockNextMessage(w);
      return;
    }
    default: return;
  }
}

LRESULT CallWndProcHook(int ACode, WPARAM WParam, LPARAM LParam) {
  if (ACode == HC_ACTION && PopupCount() > 0) CallWndProcMessage(*reinterpret_cast<CWPSTRUCT*>(LParam));
  return CallNextHookEx(g_callWndProcHook, ACode, WParam, LParam);
}

LRESULT GetMessageHook(int ACode, WPARAM WParam, LPARAM LParam) {
  // A message that is merely peeked at stays in the queue and will come by again, so only its
  // actual removal is acted on.
  if (ACode == HC_ACTION && WParam == PM_REMOVE && PopupCount() > 0) {
    auto* msg = reinterpret_cast<MSG*>(LParam);
    if (msg->message == WM_SYSKEYDOWN) {
      // The popup added last decides. If it captures the focus and runs its own loop, its system
      // keys are left alone; otherwise a key that IsPopupKey refuses is turned into WM_NULL before
      // the message loop gets it.
      TcxCustomPopupWindow* last = PopupAt(PopupCount() - 1);
      // Alt combinations other than Alt+navigation and Alt+F4 do nothing while a popup
      // is open.
      if (!(last->CaptureFocus() && last->OwnMessageLoop()) && !last->IsPopupKey(static_cast<Word>(msg->wParam)))
        msg->message = WM_NULL;
    }
  }
  return CallNextHookEx(g_getMessageHook, ACode, WParam, LParam);
}

LRESULT MouseHook(int ACode, WPARAM WParam, LPARAM LParam) {
  if (ACode == HC_ACTION && PopupCount() > 0) {
    const UINT msg = static_cast<UINT>(WParam);
    if (msg == WM_NCLBUTTONDOWN || msg == WM_NCLBUTTONDBLCLK || msg == WM_LBUTTONDOWN || msg == WM_LBUTTONDBLCLK) {
      auto* mh = reinterpret_cast<MOUSEHOOKSTRUCT*>(LParam);
      // A non-zero result makes Windows discard the mouse message, so the window under the cursor
      // never sees the press. The rest of the hook chain is skipped as well.
      if (!ClosePopupsOnMouseDown(mh->hwnd, msg, TPoint{mh->pt.X, mh->pt.Y})) return 1;
    }
  }
  return CallNextHookEx(g_mouseHook, ACode, WParam, LParam);
}

void InitCxContainer() {
  HMODULE user32 = LoadLibraryA("User32.dll");
  // The function is looked up by name, so a system without it yields false instead of failing to
  // load the program.
  SetGetScrollBarInfoAvailable(user32 && GetProcAddress(user32, "GetScrollBarInfo"));
  if (user32) FreeLibrary(user32);
  StartClassGroup(TControl::StaticClass());
  GroupDescendentsWith(TcxStyleController::StaticClass(), TControl::StaticClass());
  g_openPopups = new TList;
  // The hooks are tied to the thread that runs start-up, so windows of other threads are not
  // watched.
  const DWORD thread = GetCurrentThreadId();
  g_callWndProcHook = SetWindowsHookExA(WH_CALLWNDPROC, &CallWndProcHook, nullptr, thread);
  g_getMessageHook = SetWindowsHookExA(WH_GETMESSAGE, &GetMessageHook, nullptr, thread);
  g_mouseHook = SetWindowsHookExA(WH_MOUSE, &MouseHook, nullptr, thread);
  g_screenCanvas = new TcxScreenCanvas;
}

void DoneCxContainer() {
  FreeAndNil(g_screenCanvas);
  // The hooks go before the list they read. Popups destroyed later still work, since
  // LeaveOpenPopups, IsOpen and PopupCount accept a null list.
  for (HHOOK* hook : {&g_mouseHook, &g_getMessageHook, &g_callWndProcHook})
    if (*hook) {
      UnhookWindowsHookEx(*hook);
      *hook = nullptr;
    }
  FreeAndNil(g_openPopups);
  SetGetScrollBarInfoAvailable(false);
}

BRI_REGISTER_UNIT({8, 1}, {"cxContainer", &InitCxContainer, &DoneCxContainer});

}  // namespace

TcxCanvas* GetScreenCanvas() { return g_screenCanvas; }

// This is the live list, not a copy. Removing an entry directly would bypass LeaveOpenPopups, and
// running walks would not hear of it.
TList* OpenPopups() { return g_openPopups; }

bool IsOpenPopupWindow(HWND AWindow) {
  for (int i = 0; i < PopupCount(); ++i) {
    TcxCustomPopupWindow* p = PopupAt(i);
    // HandleAllocated comes first because asking a VCL control for its Handle creates the window
    // if there is none.
    if (p->HandleAllocated() && p->Handle() == AWindow) return true;
  }
  return false;
}

void PostPopupDeferredClose(TcxCustomPopupWindow* APopup) {
  // Posting lets the current message finish before the popup closes; WndProc does the rest. A
  // popup without a window gets nothing.
  if (APopup->HandleAllocated()) PostMessage(APopup->Handle(), CM_CLOSEPOPUPDEFERRED, 0, 0);
}

// ---------------------------------------------------------------------------------
// Window relations

bool IsChildWindowOf(TWinControl* AControl, HWND AWindow) {
  return AControl && AControl->HandleAllocated() && IsChild(AControl->Handle(), AWindow);
}

// Searches the child controls recursively and then, for a popup, the open popups whose owner sits
// on it. If popup B was opened from an edit on popup A, B is no window child of A but still
// belongs to A's tree.
bool IsWindowInPopupTree(TWinControl* APopupOrControl, HWND AWindow) {
  if (!APopupOrControl) return false;
  for (int i = 0; i < APopupOrControl->ControlCount(); ++i) {
    auto* child = dynamic_cast<TWinControl*>(APopupOrControl->Controls(i));
    if (!child) continue;
    if (child->HandleAllocated() && (child->Handle() == AWindow || IsChild(child->Handle(), AWindow))) return true;
    if (IsWindowInPopupTree(child, AWindow)) return true;
  }
  if (Is<TcxCustomPopupWindow>(APopupOrControl))
    for (int i = 0; i < PopupCount(); ++i) {
      TcxCustomPopupWindow* p = PopupAt(i);
      // Passing over the popup itself keeps the recursion from entering the same window again.
      if (p == APopupOrControl || OwnerForm(p) != APopupOrControl) continue;
      if (p->HandleAllocated() && p->Handle() == AWindow) return true;
      if (IsWindowInPopupTree(p, AWindow)) return true;
    }
  return false;
}

bool IsRelatedPopupWindow(TWinControl* APopupOrControl, HWND AWindow) {
  if (!APopupOrControl || !AWindow) return false;
  if (APopupOrControl->HandleAllocated()) {
    // A window is not related to itself, so callers that want to include it compare the handles
    // separately.
    if (APopupOrControl->Handle() == AWindow) return false;
    if (IsChild(APopupOrControl->Handle(), AWindow)) return true;
  }
  return IsWindowInPopupTree(APopupOrControl, AWindow);
}

bool IsWindowOfControlForm(TControl* AControl, HWND AWindow) {
  TCustomForm* form = AControl ? GetParentForm(AControl) : nullptr;
  if (!form) return false;
  if ((form->HandleAllocated() && form->Handle() == AWindow) || IsRelatedPopupWindow(form, AWindow)) return true;
  if (form->Parent() || !form->HandleAllocated()) return false;
  // A form held inside a foreign window: that top-level window counts too.
  HWND top = form->Handle();
  // GetParent may also return the owner of a popup-style window. The IsChild test stops the climb
  // there, so only real containment counts.
  for (HWND parent = GetParent(top); parent && IsChild(parent, top); parent = GetParent(parent)) top = parent;
  return top != form->Handle() && (AWindow == top || IsChild(top, AWindow));
}

bool IsWindowOfMDIFrame(TcxCustomPopupWindow* APopup, HWND AWindow) {
  TCustomForm* child = OwnerForm(APopup);
  if (!child || child->FormStyle() != fsMDIChild || !child->HandleAllocated()) return false;
  // An MDI child's window lies in the client window, whose parent is the frame. The frame is
  // recognised below by comparing that parent with each form's handle.
  HWND client = GetParent(child->Handle());
  if (AWindow == client) return true;
  for (int i = 0; i < Screen->FormCount(); ++i) {
    TCustomForm* frame = Screen->Forms(i);
    if (frame->FormStyle() != fsMDIForm || !frame->HandleAllocated() || GetParent(client) != frame->Handle()) continue;
    if (frame->Handle() == AWindow || IsRelatedPopupWindow(frame, AWindow)) return true;
    // Sibling children in the same client area count as well, with their related windows. The
    // popup's own child form is left out.
    for (int k = 0; k < Screen->FormCount(); ++k) {
      TCustomForm* other = Screen->Forms(k);
      if (other == child || other->FormStyle() != fsMDIChild || !other->HandleAllocated()) continue;
      if (GetParent(other->Handle()) != client) continue;
      if (other->Handle() == AWindow || IsRelatedPopupWindow(other, AWindow)) return true;
    }
  }
  return false;
}

bool IsControlWindowShown(TWinControl* AControl) {
  // IsWindowVisible also reports false when a parent window is hidden, so a control on a hidden
  // page counts as not shown.
  return AControl && AControl->HandleAllocated() && IsWindowVisible(AControl->Handle());
}

// Returns false when the press must be swallowed. A popup closes for a press on its owner's form
// or elsewhere in its MDI frame, and stays open for a press inside itself or its related windows.
bool ClosePopupsOnMouseDown(HWND AWindow, UINT AMessage, const TPoint& APoint) {
  bool result = true;
  int index = 0;
  while (index < PopupCount()) {
    TcxCustomPopupWindow* p = PopupAt(index);
    // A popup that captures the focus but is not active is left open and does not affect the
    // result.
    if (p->CaptureFocus() && !p->Active()) {
      ++index;
      continue;
    }
    if ((p->HandleAllocated() && p->Handle() == AWindow) || IsRelatedPopupWindow(p, AWindow)) {
      ++index;
      continue;
    }
    TControl* owner = p->PopupOwner();
    TCustomForm* ownerForm = OwnerForm(p);
    auto* ownerPopup = dynamic_cast<TcxCustomPopupWindow*>(ownerForm);
    // The second condition closes nested popups in turn. If B was opened from A and the press hits
    // the main form, A closes first; the scan restarts, finds that B's owner popup is no longer
    // open, and closes B.
    if (IsWindowOfControlForm(owner, AWindow) || (ownerPopup && !ownerPopup->IsOpen())) {
      bool passClick = true;
      auto* ownerWindow = dynamic_cast<TWinControl*>(owner);
      if (ownerWindow &&
          ((ownerWindow->HandleAllocated() && ownerWindow->Handle() == AWindow) ||
           IsRelatedPopupWindow(ownerWindow, AWindow)) &&
          (AMessage == WM_LBUTTONDOWN || AMessage == WM_LBUTTONDBLCLK)) {
        // The hook reports screen coordinates, while the rectangle is relative to the owner
        // control. A rectangle of 0,0 to 100,20 in a control at 300,200 becomes 300,200 to
        // 400,220. PtInRect excludes the right and bottom edges, so x = 399 is inside and 400 is
        // not.
        TRect r = p->OwnerRect();
        if (TControl* base = p->OwnerControl()) {
          const TPoint tl = base->ClientToScreen(r.TopLeft());
          const TPoint br = base->ClientToScreen(r.BottomRight());
          r = TRect(tl, br);
        }
        if (PtInRect(r, APoint)) passClick = false;
      }
      g_closingByMouse = true;
      p->SetDeferredClosing(true);
      auto restore = Finally([p] {
        g_closingByMouse = false;
        if (g_openPopups) p->SetDeferredClosing(false);
      });
      p->ClosePopupQuery(false);
      // The press is dropped only when it hit the owner's rectangle and the owner was destroyed or
      // hidden by the close; otherwise it would land on whatever lies beneath.
      if (!passClick && (IsDestroyed(owner) || !owner->Visible())) result = false;
      index = 0;
      continue;
    }
    if (ownerForm && ownerForm->FormStyle() == fsMDIChild && IsWindowOfMDIFrame(p, AWindow)) {
      p->ClosePopupQuery(false);
      index = 0;
      continue;
    }
    ++index;
  }
  return result;
}

// ---------------------------------------------------------------------------------
// TcxCustomPopupWindow

TcxCustomPopupWindow::TcxCustomPopupWindow(TControl* AOwnerControl)
    : TcxPopupWindow(nullptr), popupOwner_(AOwnerControl) {
  // The owner may go before its popup (a grid's site), even while the popup's loop runs.
  if (popupOwner_) popupOwner_->FreeNotification(this);
  SetFormStyle(fsNormal);
  SetVisible(false);
  // With key preview the popup's KeyDown sees a key before the focused child does, which the
  // Escape handling there needs.
  SetKeyPreview(true);
  style_ = GetStyleClass()->Create(this, false, nullptr, cstNormal);
  style_->OnChanged = TNotifyEvent(this, &TcxCustomPopupWindow::StyleChanged);
}

TcxContainerViewInfo* TcxCustomPopupWindow::ViewInfo() {
  // Made on first use: a constructor cannot ask a descendant for its class.
  if (viewInfo_) return viewInfo_;
  // As for a container: naming the class may make the view info already.
  TClass viewInfoClass = GetViewInfoClass();
  if (!viewInfo_) viewInfo_ = As<TcxContainerViewInfo>(viewInfoClass->NewInstance(nullptr));
  return viewInfo_;
}

void TcxCustomPopupWindow::BeforeDestruction() {
  // Leaving the list first keeps the hooks and ClosePopupQuery from treating this window as open
  // during the rest of its destruction.
  LeaveOpenPopups(this);
  // Must come before loopRuns_ is cleared, since WakeLoop posts only while a run is recorded.
  WakeLoop();
  // Each flag is shared with a running Popup call, which can still read it after this object is
  // gone and so knows not to touch a member.
  for (const std::shared_ptr<bool>& gone : loopRuns_) *gone = true;
  loopRuns_.clear();
  if (popupOwner_) popupOwner_->RemoveFreeNotification(this);
  TcxPopupWindow::BeforeDestruction();
}

void TcxCustomPopupWindow::Notification(TComponent* AComponent, TOperation Operation) {
  TcxPopupWindow::Notification(AComponent, Operation);
  if (Operation != opRemove || !AComponent || AComponent != popupOwner_) return;
  // Closed while the owner is still whole enough for its handlers; then forgotten.
  ClosePopupQuery(false);
  popupOwner_ = nullptr;
}

void TcxCustomPopupWindow::WakeLoop() {
  // The loop in Popup may be waiting inside HandleMessage. An empty message makes that call
  // return, so the loop tests its conditions again.
  if (!loopRuns_.empty()) PostThreadMessage(GetCurrentThreadId(), WM_NULL, 0, 0);
}

TcxCustomPopupWindow::~TcxCustomPopupWindow() {
  BeforeDestructionOnce();
  FreeAndNil(viewInfo_);
  if (style_) {
    style_->OnChanged = nullptr;
    FreeAndNil(style_);
  }
}

// Also true while CreateHandle is making the window, because the popup is listed for that time.
bool TcxCustomPopupWindow::IsOpen() const { return g_openPopups && g_openPopups->IndexOf(this) >= 0; }

void TcxCustomPopupWindow::Reopen() {
  // CreateParams builds the window style from the two properties whose setters call this, so an
  // existing window must be made anew. An open popup is then closed without a query and shown
  // again with the focus control it had.
  if (HandleAllocated()) RecreateWnd();
  if (IsOpen()) {
    ClosePopupQuery(false);
    Popup(focusedControl_);
  }
}

void TcxCustomPopupWindow::SetCaptureFocus(bool Value) {
  if (captureFocus_ == Value) return;
  captureFocus_ = Value;
  Reopen();
}

void TcxCustomPopupWindow::SetTopMostWithOwner(bool Value) {
  if (topMostWithOwner_ == Value) return;
  topMostWithOwner_ = Value;
  Reopen();
}

bool TcxCustomPopupWindow::IsPopupKey(Word AKey) { return (AKey >= VK_PRIOR && AKey <= VK_DOWN) || AKey == VK_F4; }

bool TcxCustomPopupWindow::Focused() {
  if (!IsOpen() || !captureFocus_) return false;
  // Focus in a child control or in a popup opened from this one counts as this popup's focus.
  const HWND focus = GetFocus();
  return (HandleAllocated() && focus == Handle()) || IsRelatedPopupWindow(this, focus);
}

void TcxCustomPopupWindow::DoClosed() {
  if (OnClosed) OnClosed(this);
}

void TcxCustomPopupWindow::DoClosing() {
  if (OnClosing) OnClosing(this);
}

void TcxCustomPopupWindow::DoShowed() {
  if (OnShowed) OnShowed(this);
}

void TcxCustomPopupWindow::FitSizeToWorkArea(TPoint& P) {
  if (!IsSizeable()) return;
  const TRect area = GetDesktopWorkArea(P);
  int w = Width(), h = Height();
  const int oldHeight = h;
  if (P.X < area.Left) {
    w -= area.Left - P.X;
    P.X = area.Left;
  }
  if (P.Y < area.Top) {
    h -= area.Top - P.Y;
    P.Y = area.Top;
  }
  // With a work area down to 1040 and a popup at Y = 900 with height 300, the height becomes 140.
  // The right edge is cut in the same way.
  h = std::min(h, area.Bottom - P.Y);
  w = std::min(w, area.Right - P.X);
  if (h != oldHeight && P.Y == area.Top) P.Y += oldHeight - h;
  // Only the size is applied here. P may have been moved as well, and Popup uses it for the final
  // position.
  SetBounds(Left(), Top(), w, h);
}

bool TcxCustomPopupWindow::NeedsTopMost() {
  TCustomForm* form = popupOwner_ ? ::GetParentForm(popupOwner_) : nullptr;
  if (!form || (form->HandleAllocated() && (GetWindowLong(form->Handle(), GWL_EXSTYLE) & WS_EX_TOPMOST))) return true;
  if (captureFocus_) return false;
  for (int i = 0; i < Screen->FormCount(); ++i) {
    TCustomForm* f = Screen->Forms(i);
    if (f->FormStyle() == fsStayOnTop && !f->Visible()) return true;
  }
  return false;
}

void TcxCustomPopupWindow::Popup(TWinControl* AFocusedControl) {
  if (IsOpen()) return;
  TakeOwnerFont();
  FitToControls();
  TPoint p;
  CalculatePosition(p);
  FitSizeToWorkArea(p);
  SetBounds(p.X, p.Y, Width(), Height());
  // Listed before it is shown, so the OnShowing handler already finds it open, and CreateHandle,
  // if run by Show, does not take it off the list again.
  if (g_openPopups) g_openPopups->Add(this);
  if (OnShowing) OnShowing(this);
  TCustomForm::Show();
  if (captureFocus_) {
    // The requested control wins if it can take the focus and is a tab stop. Otherwise the first
    // control in tab order is used, and failing that the popup itself.
    if (AFocusedControl && AFocusedControl->CanFocus() && AFocusedControl->TabStop()) focusedControl_ = AFocusedControl;
    else if (TWinControl* first = FindNextControl(nullptr, true, true, false)) focusedControl_ = first;
    else focusedControl_ = this;
  } else {
    focusedControl_ = AFocusedControl;
  }
  if (focusedControl_) focusedControl_->SetFocus();
  else if (captureFocus_) SetFocus();
  // A popup that never activates takes no focus of its own: focused, it would take the
  // activation from its owner's form and close the popups opened before it.
  SetWindowPos(Handle(), NeedsTopMost() ? HWND_TOPMOST : HWND_TOP, 0, 0, 0, 0,
               SWP_SHOWWINDOW | SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE);
  SetModalResult(mrNone);
  DoShowed();
  // Without its own loop the popup stays open after this method returns. With one, the call comes
  // back only when the popup has closed, was destroyed or the application is terminating.
  if (!captureFocus_ || !ownMessageLoop_) return;
  const auto gone = std::make_shared<bool>(false);
  loopRuns_.push_back(gone);
  auto leave = Finally([this, gone] {
    // A destroyed popup has already cleared loopRuns_, so there is nothing left to pop. Nested
    // runs end in reverse order, which makes the last entry this run's own.
    if (!*gone) loopRuns_.pop_back();
  });
  // The popup closes when its owner goes, and may go itself from inside the loop: a run
  // marked gone reads nothing more of it.
  while (!*gone && Visible() && !Application->Terminated()) {
    MSG msg;
    // Alt alone and Alt with Enter or Space are taken out of the queue here, so HandleMessage
    // never turns them into menu activation. Other system keys stay queued.
    if (PeekMessage(&msg, nullptr, WM_SYSKEYDOWN, WM_SYSKEYDOWN, PM_NOREMOVE) &&
        (msg.wParam == VK_RETURN || msg.wParam == VK_MENU || msg.wParam == VK_SPACE))
      PeekMessage(&msg, nullptr, WM_SYSKEYDOWN, WM_SYSKEYDOWN, PM_REMOVE);
    // A refused query resets the modal result to mrNone, so the loop goes on until a new one is
    // set.
    if (ModalResult() != mrNone) ClosePopupQuery(true);
    if (*gone || !Visible()) break;
    Application->HandleMessage();
  }
}

void TcxCustomPopupWindow::ClosePopupQuery(bool AQuery) {
  if (!IsOpen()) return;
  // Passing false skips the question and closes regardless. A refusal leaves the popup listed and
  // visible.
  if (AQuery && !CloseQuery()) {
    SetModalResult(mrNone);
    return;
  }
  // The popup leaves the list before any handler runs, so a nested call from OnClosing or OnClosed
  // returns at the first test instead of closing twice.
  LeaveOpenPopups(this);
  WakeLoop();
  DoClosing();
  if (HandleAllocated()) ShowWindow(Handle(), SW_HIDE);
  TCustomForm::Hide();
  DoClosed();
  if (HandleAllocated() && GetCapture() == Handle()) SetCaptureControl(nullptr);
}

void TcxCustomPopupWindow::VisibilityChanged() {
  TcxPopupWindow::VisibilityChanged();
  if (Visible() || !popupOwner_) return;
  TCustomForm* form = ::GetParentForm(popupOwner_);
  auto* owner = dynamic_cast<TWinControl*>(popupOwner_);
  if (!form || !owner || !form->HandleAllocated()) return;
  const HWND focus = GetFocus();
  // Focus returns to the owner only if it is still within the owner's form; if the user has moved
  // to another window, it is left there.
  if ((focus == form->Handle() || IsRelatedPopupWindow(form, focus)) && owner->CanFocus() &&
      !form->ComponentState().Contains(csDesigning))
    owner->SetFocus();
}

void TcxCustomPopupWindow::Deactivate() {
  // Set while a deferred or mouse close is running. Hiding the window deactivates it, and that
  // must not start a second round of closing.
  if (deferredClosing_) return;
  if (PopupCount() > 0) {
    const HWND active = GetActiveWindow();
    // From the last down to the active one; closing one may close or free others, this
    // one among them.
    TGoneWatch alive(WalkGuard());
    WalkNotified(
        g_openPopupWalks, *g_openPopups,
        [active](void* e) {
          auto* p = static_cast<TcxCustomPopupWindow*>(e);
          // With A, B and C open and A active, C and B are closed and the walk stops at A.
          if (p->HandleAllocated() && p->Handle() == active) return true;
          if (p->Enabled()) p->ClosePopupQuery(false);
          return false;
        },
        woLastToFirst);
    // A handler run by the walk may have destroyed this popup, so no member is touched until the
    // watch has been asked.
    if (!alive.Gone() && PopupCount() > 0) ClosePopupQuery(false);
  }
}

void TcxCustomPopupWindow::KeyDown(Word& Key, TShiftState Shift) {
  // While the popup holds the mouse capture, Escape only ends the capture. The key is consumed, so
  // the popup stays open, and a second Escape gets the normal handling.
  if (Key == VK_ESCAPE && IsOpen() && HandleAllocated() && GetCapture() == Handle()) {
    SetCaptureControl(nullptr);
    Key = 0;
    return;
  }
  TcxPopupWindow::KeyDown(Key, Shift);
}

void TcxCustomPopupWindow::AdjustClientRect(TRect& Rect) { Rect = ViewInfo()->ClientRect; }

void TcxCustomPopupWindow::CreateHandle() {
  // Creating a window sends messages, and the hook ignores them while the list is empty, so a
  // popup not yet open is listed just for the creation. The guard takes it off again even if
  // creation throws.
  const bool wasOpen = IsOpen();
  if (!wasOpen && g_openPopups) g_openPopups->Add(this);
  auto restore = Finally([this, wasOpen] {
    if (!wasOpen) LeaveOpenPopups(this);
  });
  TcxPopupWindow::CreateHandle();
}

void TcxCustomPopupWindow::CreateParams(TCreateParams& Params) {
  TcxPopupWindow::CreateParams(Params);
  TCustomForm* form = popupOwner_ ? ::GetParentForm(popupOwner_) : nullptr;
  if (captureFocus_) {
    // The owner's form becomes the window's owner, which keeps the popup above that form.
    Params.WndParent = form && form->HandleAllocated() ? form->Handle() : nullptr;
    Params.Style = (Params.Style & ~WS_CHILD) | WS_POPUP;
    if (topMostWithOwner_ &&
        (!form || (form->HandleAllocated() && (GetWindowLong(form->Handle(), GWL_EXSTYLE) & WS_EX_TOPMOST))))
      Params.ExStyle |= WS_EX_TOPMOST;
  } else {
    // A child window needs a parent when it is created, so the owner's window serves until
    // CreateWnd moves the popup to the desktop.
    Params.Style = WS_CHILD;
    Params.ExStyle |= WS_EX_TOOLWINDOW;
    auto* owner = dynamic_cast<TWinControl*>(popupOwner_);
    if (!Params.WndParent && owner && owner->HandleAllocated()) Params.WndParent = owner->Handle();
  }
  Params.Style |= WS_CLIPCHILDREN;
}

void TcxCustomPopupWindow::CreateWnd() {
  TcxPopupWindow::CreateWnd();
  if (!captureFocus_) ::SetParent(Handle(), nullptr);
}

void TcxCustomPopupWindow::Paint() {
  TcxPopupWindow::Paint();
  ViewInfo()->Paint(cxCanvas());
}

void TcxCustomPopupWindow::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case CM_CLOSEPOPUPDEFERRED: {
      deferredClosing_ = true;
      {
        auto done = Finally([this] { deferredClosing_ = false; });
        ClosePopupQuery(false);
      }
      // The owner is read again after the close, because Notification may have cleared it
      // meanwhile. The message is sent directly, so the owner runs its focus handling without a
      // change of the system focus.
      if (auto* owner = dynamic_cast<TWinControl*>(popupOwner_); owner && owner->HandleAllocated())
        SendMessage(owner->Handle(), WM_SETFOCUS, 0, 0);
      return;
    }
    case CM_POPUPDEFERRED: Popup(reinterpret_cast<TWinControl*>(Message.WParam)); return;
    case WM_ERASEBKGND:
      if (!ErasesBackground()) {
        // Reports the background as already erased, so Windows does not fill it before Paint.
        Message.Result = 1;
        return;
      }
      break;
    case WM_ACTIVATEAPP:
      // The call-window-procedure hook deals with the application's deactivation.
      Message.Result = 0;
      return;
    case CM_MOUSEENTER:
      TcxPopupWindow::WndProc(Message);
      // An empty LParam means that the mouse entered the popup itself rather than one of its
      // controls.
      MouseEnterControl(Message.LParam ? reinterpret_cast<TControl*>(Message.LParam) : this);
      return;
    case CM_MOUSELEAVE:
      TcxPopupWindow::WndProc(Message);
      MouseLeaveControl(Message.LParam ? reinterpret_cast<TControl*>(Message.LParam) : this);
      return;
    default: break;
  }
  TcxPopupWindow::WndProc(Message);
}
