// Forms: creation from resources, showing, modal loops, closing, activation and the
// focus bookkeeping that sends CM_ENTER / CM_EXIT.
#include "platform/vcl/forms.h"

#include "platform/core/encoding.h"
#include "platform/core/formres.h"
#include "platform/core/owned.h"
#include "platform/core/sysutils.h"
#include "platform/core/walks.h"
#include "platform/gdi/gdi.h"
#include "platform/vcl/actnlist.h"
#include "platform/vcl/menus.h"
#include "platform/win/winuser.h"

#include <algorithm>

// Keeps a form's window, visibility, modal state and focus in step with messages, which arrive
// through Dispatch. A form read from a resource goes through InitializeForm, which holds back a
// stored Visible until OnCreate has run; each later change of showing ends in CMShowingChanged,
// which fires the events, places the window once and shows or hides it. Focus requests set
// activeControl_, while SetFocusedControl moves focusedControl_ step by step and tells each
// control it leaves or enters. Screen holds what forms share: the form list, the focused form, and
// a counter that reveals a focus move made inside another. formState_ flags mark the phases in
// which some calls are refused or deferred.
void TCustomForm::Publish(TPublisher<TCustomForm>& p) {
  p.Reference("ActiveControl", &TCustomForm::ActiveControl, &TCustomForm::SetActiveControl);
  p.Prop("BorderIcons", &TCustomForm::BorderIcons, &TCustomForm::SetBorderIcons)
      .Default(TBorderIcons{biSystemMenu, biMinimize, biMaximize}.Mask());
  p.Prop("BorderStyle", &TCustomForm::BorderStyle, &TCustomForm::SetBorderStyle).Default(bsSizeable);
  p.Prop("Caption", &TCustomForm::Caption, &TCustomForm::SetCaption);
  p.Prop("ClientHeight", &TCustomForm::FormClientHeight, &TCustomForm::SetFormClientHeight)
      .Range(-kMaxControlExtent, kMaxControlExtent);
  p.Prop("ClientWidth", &TCustomForm::FormClientWidth, &TCustomForm::SetFormClientWidth)
      .Range(-kMaxControlExtent, kMaxControlExtent);
  p.Prop("Color", &TCustomForm::Color, &TCustomForm::SetColor).Default(clBtnFace);
  p.Object("Font", &TCustomForm::Font);
  p.Prop("ParentFont", &TCustomForm::ParentFont, &TCustomForm::SetParentFont).Default(0);
  p.Prop("FormStyle", &TCustomForm::FormStyle, &TCustomForm::SetFormStyle).Default(fsNormal);
  p.Prop("KeyPreview", &TCustomForm::KeyPreview, &TCustomForm::SetKeyPreview).Default(0);
  p.Prop("OldCreateOrder", &TCustomForm::OldCreateOrder, &TCustomForm::SetOldCreateOrder).Default(0);
  p.Prop("PixelsPerInch", &TCustomForm::PixelsPerInch, &TCustomForm::SetPixelsPerInch).Default(96);
  p.Prop("Position", &TCustomForm::Position, &TCustomForm::SetPosition).Default(poDesigned);
  p.Prop("Scaled", &TCustomForm::Scaled, &TCustomForm::SetScaled).Default(1);
  p.Prop("TextHeight", &TCustomForm::TextHeight, &TCustomForm::SetTextHeight);
  p.Prop("Visible", &TCustomForm::Visible, &TCustomForm::SetVisible).Default(0);
  p.Prop("WindowState", &TCustomForm::WindowState, &TCustomForm::SetWindowState).Default(wsNormal);
  p.Prop("AutoScroll", &TCustomForm::AutoScroll, &TCustomForm::SetAutoScroll).Default(0);
  p.Object("Icon", &TCustomForm::Icon);
  p.Event("OnCreate", &TCustomForm::OnCreate);
  p.Event("OnDestroy", &TCustomForm::OnDestroy);
  p.Event("OnShow", &TCustomForm::OnShow);
  p.Event("OnHide", &TCustomForm::OnHide);
  p.Event("OnActivate", &TCustomForm::OnActivate);
  p.Event("OnDeactivate", &TCustomForm::OnDeactivate);
  p.Event("OnPaint", &TCustomForm::OnPaint);
  p.Event("OnClose", &TCustomForm::OnClose);
  p.Event("OnCloseQuery", &TCustomForm::OnCloseQuery);
  p.Event("OnShortCut", &TCustomForm::OnShortCut);
}

// Visible, Color and ParentFont start at the values Publish declares as their defaults, so change
// both places together. The form joins Screen's list last, once its icon and canvas exist;
// BeforeDestruction takes it out again.
TCustomForm::TCustomForm(TComponent* AOwner) : TWinControl(AOwner) {
  InitVcl();
  controlStyle_ = {csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
  SetBoundsQuiet(0, 0, 320, 240);
  SetVisible(false);
  SetParentColor(false);
  SetColor(clBtnFace);
  SetParentFont(false);
  icon_.reset(new TIcon);
  canvas_.reset(MakeControlCanvas());
  Screen->AddForm(this);
}

// By the time this body runs, the members of a derived class are already destroyed, and virtual
// calls made from here reach no further than TCustomForm.
TCustomForm::~TCustomForm() { BeforeDestructionOnce(); }

void TCustomForm::BeginDestruction() {
  // A form that goes hands the focus to none of its controls.
  activeControl_ = nullptr;
  focusedControl_ = nullptr;
  // Screen's pointer may belong to another form, so it is cleared only when it points into this
  // one.
  if (Screen->activeControl_ && ContainsControl(Screen->activeControl_)) Screen->activeControl_ = nullptr;
  TWinControl::BeginDestruction();
}

// The form is hidden first, while its window still exists, and leaves Screen's list only after
// OnDestroy, so the handler still finds it there. An Exception from OnDestroy is handed to the
// application instead of leaving this method; otherwise Screen and Application would keep pointers
// to a form that is gone.
void TCustomForm::BeforeDestruction() {
  Destroying();
  if (HandleAllocated() && formStyle_ != fsMDIChild) Hide();
  // Whether or not its resource was read and OnCreate ran: a form made in code hears its
  // end as well.
  try {
    DoDestroy();
  } catch (Exception& e) {
    Application->HandleException(this, &e);
  }
  Screen->RemoveForm(this);
  if (Application && Application->MainForm() == this) Application->SetMainForm(nullptr);
  TWinControl::BeforeDestruction();
}

// fsCreating covers only the reading of the resource and is dropped even if reading throws. For a
// form stored as visible, Loaded turns Visible off and sets fsVisible, DoCreate runs OnCreate, and
// only then does SetVisible(true) show it. Since the flag is gone before DoCreate, a Show inside
// OnCreate takes effect at once.
void TCustomForm::InitializeForm() {
  formState_.Include(fsCreating);
  {
    auto done = Finally([&] { formState_.Exclude(fsCreating); });
    InitInheritedComponent(this, TForm::StaticClass());
  }
  DoCreate();
  if (formState_.Contains(fsVisible)) SetVisible(true);
}

void TCustomForm::Loaded() {
  TWinControl::Loaded();
  // A visible form is shown once it is whole; OnCreate runs first. A form read as a
  // component of another is whole already, and stays as read.
  if (VisibleField() && formState_.Contains(fsCreating)) {
    formState_.Include(fsVisible);
    // The TControl version is called by name, so no override runs. A CM_VISIBLECHANGED that
    // results is ignored by CMVisibleChanged, because fsCreating is still set.
    TControl::SetVisible(false);
  }
  if (activeControl_ && !activeControl_->CanFocus() && !ComponentState().Contains(csDesigning)) {}
}

void TCustomForm::DoCreate() {
  if (OnCreate) OnCreate(this);
}

void TCustomForm::DoDestroy() {
  if (OnDestroy) OnDestroy(this);
}

void TCustomForm::DoShow() {
  if (OnShow) OnShow(this);
}

void TCustomForm::DoHide() {
  if (OnHide) OnHide(this);
}

void TCustomForm::DoClose(TCloseAction& Action) {
  if (OnClose) OnClose(this, Action);
}

void TCustomForm::Activate() {
  if (OnActivate) OnActivate(this);
}

void TCustomForm::Deactivate() {
  if (OnDeactivate) OnDeactivate(this);
}

void TCustomForm::Paint() {
  if (OnPaint) OnPaint(this);
}

// As the root, the form also reports the components it owns that have no parent, which the walk
// over child controls would not reach. Inside another root it reports only what the base class
// does.
void TCustomForm::GetChildren(const std::function<void(TComponent*)>& Proc, TComponent* Root) {
  if (Root == this)
    for (int i = 0; i < ComponentCount(); ++i)
      if (!Components(i)->HasParent()) Proc(Components(i));
  TWinControl::GetChildren(Proc, Root);
}

void TCustomForm::SetParent(TWinControl* AParent) {
  if (Parent() == AParent) return;
  TWinControl::SetParent(AParent);
}

// ---------------------------------------------------------------------------------
// Window

void TCustomForm::CreateParams(TCreateParams& Params) {
  TWinControl::CreateParams(Params);
  if (Parent()) return;  // a form placed inside another control is a child window
  // For a top-level window WS_GROUP and WS_TABSTOP are the same bits as WS_MINIMIZEBOX and
  // WS_MAXIMIZEBOX. Left in, they would give the caption both buttons whatever borderIcons_ says.
  Params.Style &= ~(WS_CHILD | WS_GROUP | WS_TABSTOP);
  Params.Style |= WS_CLIPCHILDREN;
  // Assigned rather than or-ed, so class styles set by the base class are dropped.
  Params.WindowClass.style = CS_DBLCLKS;
  switch (borderStyle_) {
    case bsNone: Params.Style |= WS_POPUP; break;
    case bsSingle:
    case bsToolWindow: Params.Style |= WS_CAPTION | WS_BORDER; break;
    case bsSizeable:
    case bsSizeToolWin: Params.Style |= WS_CAPTION | WS_THICKFRAME; break;
    case bsDialog:
      Params.Style |= WS_POPUP | WS_CAPTION;
      Params.ExStyle |= WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE;
      break;
  }
  if (borderStyle_ == bsToolWindow || borderStyle_ == bsSizeToolWin) Params.ExStyle |= WS_EX_TOOLWINDOW;
  if (borderStyle_ != bsNone) {
    if (borderIcons_.Contains(biSystemMenu)) Params.Style |= WS_SYSMENU;
    // Dialogs and tool windows take only the system menu from borderIcons_. A bsDialog form with
    // all three default icons therefore ends up with WS_SYSMENU and neither box.
    if (borderStyle_ != bsDialog && borderStyle_ != bsToolWindow && borderStyle_ != bsSizeToolWin) {
      if (borderIcons_.Contains(biMinimize)) Params.Style |= WS_MINIMIZEBOX;
      if (borderIcons_.Contains(biMaximize)) Params.Style |= WS_MAXIMIZEBOX;
    }
  }
  if (formStyle_ == fsStayOnTop) Params.ExStyle |= WS_EX_TOPMOST;
  // Other forms belong to the main form's window, so they stay above it.
  TCustomForm* main = Application ? Application->MainForm() : nullptr;
  Params.WndParent = (main && main != this && main->HandleAllocated()) ? main->Handle() : nullptr;
  // A modal form is owned by whatever window is active, which may be another modal form, and so
  // stays above it. This works only if fsModal is set before the window is created, which is why
  // ShowModal sets it before calling Show.
  if (formState_.Contains(fsModal)) {
    HWND active = GetActiveWindow();
    if (active) Params.WndParent = active;
  }
  AnsiString cls = ClassName();
  snprintf(Params.WinClassName, sizeof Params.WinClassName, "%s", cls.c_str());
  if (formStyle_ == fsMDIChild) MDIChildParams(Params);
}

void TCustomForm::CreateWnd() {
  TWinControl::CreateWnd();
  if (formStyle_ == fsMDIForm) CreateMDIClient();
  if (windowState_ == wsMaximized) ShowWindow(handle_, SW_HIDE);
  // Blend settings made before the window existed were only stored; they reach the window here.
  UpdateLayeredAttributes();
}

void TCustomForm::SetAlphaBlend(bool v) {
  if (v == alphaBlend_) return;
  alphaBlend_ = v;
  UpdateLayeredAttributes();
}

void TCustomForm::SetAlphaBlendValue(Byte v) {
  if (v == alphaBlendValue_) return;
  alphaBlendValue_ = v;
  UpdateLayeredAttributes();
}

void TCustomForm::SetTransparentColor(bool v) {
  if (v == transparentColor_) return;
  transparentColor_ = v;
  UpdateLayeredAttributes();
}

void TCustomForm::SetTransparentColorValue(TColor v) {
  if (v == transparentColorValue_) return;
  transparentColorValue_ = v;
  UpdateLayeredAttributes();
}

// The four setters and CreateWnd all end here, so the window is brought in line from the stored
// fields each time. WS_EX_LAYERED has to be set before SetLayeredWindowAttributes, which fails on
// a window without it. With alphaBlend_ on at 128 and no transparent colour, the call gets alpha
// 128 and LWA_ALPHA alone. Once both are off the bit is removed, and the window, its frame and its
// children are redrawn, as they are no longer composed from the layered image.
void TCustomForm::UpdateLayeredAttributes() {
  if (ComponentState().Contains(csDesigning) || !HandleAllocated()) return;
  const LONG_PTR ex = GetWindowLongA(handle_, GWL_EXSTYLE);
  if (alphaBlend_ || transparentColor_) {
    SetWindowLongA(handle_, GWL_EXSTYLE, ex | WS_EX_LAYERED);
    const DWORD flags = (alphaBlend_ ? LWA_ALPHA : 0) | (transparentColor_ ? LWA_COLORKEY : 0);
    SetLayeredWindowAttributes(handle_, static_cast<COLORREF>(ColorToRGB(transparentColorValue_)),
                               alphaBlend_ ? alphaBlendValue_ : 255, flags);
  } else if (ex & WS_EX_LAYERED) {
    SetWindowLongA(handle_, GWL_EXSTYLE, ex & ~static_cast<LONG_PTR>(WS_EX_LAYERED));
    RedrawWindow(handle_, nullptr, nullptr, RDW_ERASE | RDW_INVALIDATE | RDW_FRAME | RDW_ALLCHILDREN);
  }
}

void TCustomForm::AdjustClientRect(TRect& Rect) { TWinControl::AdjustClientRect(Rect); }

void TCustomForm::SetFormClientWidth(int v) {
  if (ComponentState().Contains(csReading) && !HandleAllocated()) {
    // Stored client sizes come before the frame exists: add the frame the window will have.
    TRect cr = GetClientRect();
    // Width minus client width is the frame. A form 320 wide with a client width of 304 has a
    // frame of 16, so a stored ClientWidth of 400 gives 320 - 304 + 400 = 416. The sum is made in
    // 64 bits so that large stored values cannot overflow before ControlExtent gets it.
    SetBoundsQuiet(Left(), Top(), ControlExtent(int64_t{Width()} - cr.Right + v), Height());
    return;
  }
  SetClientWidth(v);
}

void TCustomForm::SetFormClientHeight(int v) {
  if (ComponentState().Contains(csReading) && !HandleAllocated()) {
    TRect cr = GetClientRect();
    // The same sum for the height, leaving the width alone, so the two stored values may be read
    // in either order. A form 240 high with a client height of 201 and a stored 300 becomes 339.
    SetBoundsQuiet(Left(), Top(), Width(), ControlExtent(int64_t{Height()} - cr.Bottom + v));
    return;
  }
  SetClientHeight(v);
}

void TCustomForm::SetBorderStyle(TFormBorderStyle v) {
  if (borderStyle_ == v) return;
  TRect cr = GetClientRect();
  borderStyle_ = v;
  if (!ComponentState().Contains(csReading)) {
    // The frame styles are chosen in CreateParams, so an existing window takes on a new border
    // only by being made again.
    RecreateWnd();
  } else {
    // The client size stays what it was when the frame changes while reading.
    (void)cr;
  }
}

void TCustomForm::SetBorderIcons(TBorderIcons v) {
  if (borderIcons_ == v) return;
  borderIcons_ = v;
  if (!ComponentState().Contains(csReading)) RecreateWnd();
}

// On an existing window only the topmost state is switched here. The MDI styles take effect in
// CreateParams and CreateWnd, when a window is made.
void TCustomForm::SetFormStyle(TFormStyle v) {
  if (formStyle_ == v) return;
  formStyle_ = v;
  if (HandleAllocated())
    SetWindowPos(Handle(), v == fsStayOnTop ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void TCustomForm::SetPosition(TPosition v) { position_ = v; }

// A showing window is asked directly, since the user can minimize or maximize it without
// SetWindowState being called. Otherwise the stored value is returned, which CMShowingChanged uses
// to choose how the window opens.
TWindowState TCustomForm::WindowState() {
  if (HandleAllocated() && Showing()) {
    if (IsIconic(handle_)) return wsMinimized;
    if (IsZoomed(handle_)) return wsMaximized;
    return wsNormal;
  }
  return windowState_;
}

void TCustomForm::SetWindowState(TWindowState v) {
  windowState_ = v;
  if (HandleAllocated() && Showing() && !ComponentState().Contains(csDesigning)) {
    // Indexed by the enum value, so the entries must stay in the order normal, minimized,
    // maximized. While the form is hidden nothing is sent, and the stored state is applied at the
    // next showing.
    static const int cmd[] = {SW_RESTORE, SW_MINIMIZE, SW_MAXIMIZE};
    ShowWindow(handle_, cmd[v]);
  }
}

void TCustomForm::SetIcon(TIcon* v) { icon_->Assign(v); }

namespace {

// The work area of the monitor a rectangle of the screen lies on (the nearest).
TRect WorkAreaAt(const TRect& Bounds) {
  const RECT r = Bounds;
  MONITORINFO mi{};
  // GetMonitorInfoA fails if the size is not filled in, and the work area would then come from
  // Screen instead of the monitor found.
  mi.cbSize = sizeof mi;
  if (GetMonitorInfoA(MonitorFromRect(&r, MONITOR_DEFAULTTONEAREST), &mi)) return mi.rcWork;
  return Screen->WorkAreaRect();
}

}  // namespace

// Runs on the first showing only, so a form that is hidden and shown again stays where it was
// moved to. CMShowingChanged calls it after OnShow, so a size set by that handler is the one that
// is centred and fitted.
void TCustomForm::PlaceOnScreen() {
  if (placed_) return;
  placed_ = true;
  // A form with a frame never lies beyond the work area of the screen it opens on, in any
  // position mode: a dialog whose buttons lay below a small screen could not be ended.
  // Borderless forms (drop-downs) place themselves beside what they drop from, a form
  // inside another window lies where that window shows it, and the main window takes the
  // bounds its program gives it from its settings, within the screen's size.
  const bool fits = !Parent() && formStyle_ != fsMDIChild && borderStyle_ != bsNone &&
                    !(Application && Application->MainForm() == this);
  TRect work = Screen->WorkAreaRect();
  int x = Left(), y = Top();
  switch (position_) {
    case poScreenCenter:
    case poDesktopCenter:
      x = work.Left + (work.Width() - Width()) / 2;
      y = work.Top + (work.Height() - Height()) / 2;
      break;
    case poMainFormCenter:
    case poOwnerFormCenter: {
      // The owner counts only if it is itself a form; otherwise the main form is used. With
      // neither, or when that form is this one, the work area's centre is taken.
      TCustomForm* centre = position_ == poOwnerFormCenter ? dynamic_cast<TCustomForm*>(Owner()) : nullptr;
      if (!centre && Application) centre = Application->MainForm();
      if (centre && centre != this) {
        x = centre->Left() + (centre->Width() - Width()) / 2;
        y = centre->Top() + (centre->Height() - Height()) / 2;
      } else {
        x = work.Left + (work.Width() - Width()) / 2;
        y = work.Top + (work.Height() - Height()) / 2;
      }
      break;
    }
    case poDefault:
    case poDefaultPosOnly:
      x = work.Left + 24;
      y = work.Top + 24;
      break;
    default:
      // Designed positions come here. Without fits the bounds stay exactly as they are; with it
      // the designed place is kept as the starting point but still goes through the fitting below.
      if (!fits) return;
      break;
  }
  int w = Width(), h = Height();
  if (fits) {
    // Measured again at the chosen place, because that may lie on another monitor than the one
    // Screen reported. scrolls_ is worked out from the full size, so it must come before the size
    // is cut down.
    work = WorkAreaAt(TRect(x, y, x + w, y + h));
    // Made no larger than the screen: what it holds beyond is scrolled to.
    scrolls_ = w > work.Width() || h > work.Height();
    w = std::min(w, work.Width());
    h = std::min(h, work.Height());
  }
  // Keep the caption on the screen.
  x = std::max(work.Left, std::min(x, work.Right - w));
  y = std::max(work.Top, std::min(y, work.Bottom - h));
  SetBounds(x, y, w, h);
  UpdateScrollBars();
}

void TCustomForm::UpdateScrollBars() {
  // Showing or hiding a bar changes the client area, which sends WM_SIZE, and Dispatch calls this
  // method again on that message. The flag stops the nested call.
  if (!scrolls_ || !HandleAllocated() || updatingScrollBars_) return;
  updatingScrollBars_ = true;
  auto done = Finally([this] { updatingScrollBars_ = false; });
  // What the controls span, as unscrolled; a bar shown takes room from the other
  // direction, so the two are settled twice.
  int right = 0, bottom = 0;
  for (TControl* c : controls_)
    if (c->Visible()) {
      // Scrolling really moves the controls, so the offset is added back to find their designed
      // place. A control at Left -40 with width 100, scrolled by 40, reaches to 100.
      right = std::max(right, c->Left() + c->Width() + scrolled_.X);
      bottom = std::max(bottom, c->Top() + c->Height() + scrolled_.Y);
    }
  for (int round = 0; round < 2; ++round)
    for (const int bar : {SB_HORZ, SB_VERT}) {
      const int range = bar == SB_HORZ ? right : bottom, page = bar == SB_HORZ ? ClientWidth() : ClientHeight();
      // The range is inclusive, hence the minus one. Content of 800 on a page of 600 gives a
      // maximum of 799 and a bar; content of 600 gives 599, which is less than the page, and
      // Windows hides the bar.
      SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE, 0, std::max(range - 1, 0), static_cast<UINT>(std::max(page, 0)), 0,
                    0};
      SetScrollInfo(handle_, bar, &si, TRUE);
    }
  // What fits now is scrolled back into its place.
  ScrollTo(SB_HORZ, std::min(scrolled_.X, std::max(right - ClientWidth(), 0)));
  ScrollTo(SB_VERT, std::min(scrolled_.Y, std::max(bottom - ClientHeight(), 0)));
}

// Scrolls by moving each control, so that at any time a control's Left and Top are its unscrolled
// place minus scrolled_. The limits are read back from the bar, so UpdateScrollBars must have set
// them first.
void TCustomForm::ScrollTo(int Bar, int Position) {
  int& at = Bar == SB_HORZ ? scrolled_.X : scrolled_.Y;
  SCROLLINFO si{sizeof si, SIF_ALL, 0, 0, 0, 0, 0};
  const bool shown = GetScrollInfo(handle_, Bar, &si) && si.nMax >= static_cast<int>(si.nPage) && si.nPage > 0;
  // The furthest position puts the end of the content at the end of the page: a maximum of 799
  // with a page of 600 gives 200. With the bar hidden only 0 is allowed, which brings the controls
  // back to their own places.
  const int last = shown ? si.nMax - static_cast<int>(si.nPage) + 1 : 0;
  Position = std::clamp(Position, 0, std::max(last, 0));
  if (Position == at) return;
  // Controls move against the scroll: going from 0 to 50 gives -50.
  const int dx = Bar == SB_HORZ ? at - Position : 0, dy = Bar == SB_VERT ? at - Position : 0;
  at = Position;
  SetScrollPos(handle_, Bar, Position, TRUE);
  WalkNotified(WalkGuard(), controls_,
               [&](TControl* c) { c->SetBounds(c->Left() + dx, c->Top() + dy, c->Width(), c->Height()); });
  Invalidate();
}

void TCustomForm::ScrollInView(TControl* Control) {
  if (!scrolls_ || !Control || Control == this || !ContainsControl(Control) || !HandleAllocated()) return;
  // Its bounds, frame and all, in the form's client area.
  const TPoint at = ScreenToClient(Control->Parent()->ClientToScreen(TPoint(Control->Left(), Control->Top())));
  // The control's whole, or as much of it as the client area shows from its top left.
  auto into = [](int from, int length, int page) {
    if (from < 0) return from;
    // On a page of 600, a control at 580 with length 100 overshoots by 80 and is scrolled by 80.
    // One at 50 with length 900 overshoots by 350 but is scrolled by only 50, since going further
    // would push its start out of view.
    if (from + length > page) return std::min(from + length - page, from);
    return 0;
  };
  const int dx = into(at.X, Control->Width(), ClientWidth()), dy = into(at.Y, Control->Height(), ClientHeight());
  if (dx) ScrollTo(SB_HORZ, scrolled_.X + dx);
  if (dy) ScrollTo(SB_VERT, scrolled_.Y + dy);
}

// The horizontal codes, such as SB_LINELEFT, have the same values as the vertical ones, so one
// switch serves both bars. Targets may fall outside the range, as SB_BOTTOM does by asking for
// nMax; ScrollTo clamps them.
void TCustomForm::WMScroll(int Bar, int Code) {
  SCROLLINFO si{sizeof si, SIF_ALL, 0, 0, 0, 0, 0};
  if (!scrolls_ || !GetScrollInfo(handle_, Bar, &si)) return;
  constexpr int kLine = 8;
  const int page = std::max(static_cast<int>(si.nPage), 1);
  int to = Bar == SB_HORZ ? scrolled_.X : scrolled_.Y;
  switch (Code) {
    case SB_LINEUP: to -= kLine; break;
    case SB_LINEDOWN: to += kLine; break;
    case SB_PAGEUP: to -= page; break;
    case SB_PAGEDOWN: to += page; break;
    case SB_THUMBTRACK:
    // Taken from the scroll info, as the position carried in the message itself has only 16 bits.
    case SB_THUMBPOSITION: to = si.nTrackPos; break;
    case SB_TOP: to = 0; break;
    case SB_BOTTOM: to = si.nMax; break;
    default: return;
  }
  ScrollTo(Bar, to);
}

bool TCustomForm::DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) {
  if (TWinControl::DoMouseWheel(Shift, WheelDelta, MousePos)) return true;
  // Windows keeps WS_VSCROLL set while the bar is shown, so without a vertical bar the wheel is
  // reported as not handled.
  if (!scrolls_ || !HandleAllocated() || !(GetWindowLongA(handle_, GWL_STYLE) & WS_VSCROLL)) return false;
  // A full wheel step moves three lines of 8 pixels, the same line as in WMScroll. From 100, a
  // delta of 120 goes to 76 and a delta of -240 goes to 148.
  ScrollTo(SB_VERT, scrolled_.Y - WheelDelta / WHEEL_DELTA * 3 * 8);
  return true;
}

void TCustomForm::VisibleChanging() {}

void TCustomForm::UpdateShowing() { TWinControl::UpdateShowing(); }

void TCustomForm::CMVisibleChanged(TMessage&) {
  // A form still being read is not shown half built; InitializeForm sets Visible again once
  // fsCreating is gone.
  if (ComponentState().Contains(csLoading) || formState_.Contains(fsCreating)) return;
  UpdateShowing();
}

void TCustomForm::CMShowingChanged(TMessage&) {
  // fsShowing is set while OnShow or OnHide runs, so a handler that changes Visible comes back
  // here and gets the exception instead of a nested show or hide. Finally clears the flag even
  // when a handler throws.
  if (formState_.Contains(fsShowing)) throw EInvalidOperation("Cannot change Visible in OnShow or OnHide");
  formState_.Include(fsShowing);
  auto done = Finally([&] { formState_.Exclude(fsShowing); });
  if (Showing()) {
    // OnShow runs before the window appears, so the handler can still fill controls or change the
    // bounds unseen.
    DoShow();
    PlaceOnScreen();
    int cmd = SW_SHOWNORMAL;
    if (windowState_ == wsMaximized) cmd = SW_SHOWMAXIMIZED;
    else if (windowState_ == wsMinimized) cmd = SW_SHOWMINIMIZED;
    ShowWindow(handle_, cmd);
    if (formStyle_ == fsStayOnTop) SetWindowPos(handle_, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    if (GetActiveWindow() != handle_) SetActiveWindow(handle_);
  } else {
    DoHide();
    if (GetActiveWindow() == handle_) {
      // The window that owns this one takes over.
      HWND owner = GetWindow(handle_, GW_OWNER);
      ShowWindow(handle_, SW_HIDE);
      if (owner && IsWindowVisible(owner)) SetActiveWindow(owner);
    } else {
      ShowWindow(handle_, SW_HIDE);
    }
  }
}

void TCustomForm::Show() {
  SetVisible(true);
  // Also brings forward a form that was visible already.
  if (HandleAllocated()) BringWindowToTop(Handle());
}

void TCustomForm::Hide() { SetVisible(false); }

// The form must be hidden, enabled, not yet modal and no MDI child. The call then runs its own
// message loop until modalResult_ survives CloseModal, the program terminates or the form is
// released, and returns the result.
int TCustomForm::ShowModal() {
  if (Visible() || !Enabled() || formState_.Contains(fsModal) || formStyle_ == fsMDIChild)
    throw EInvalidOperation("Cannot make a visible window modal");
  // An ending program (its session over, its display perhaps gone) opens no window that
  // would wait for a user: the window answers as cancelled.
  if (Application->Terminated()) return mrCancel;
  // A window in the middle of a drag holds the mouse capture. WM_CANCELMODE lets it end the drag
  // before it is disabled and can no longer receive the mouse.
  if (HWND cap = GetCapture()) SendMessageA(cap, WM_CANCELMODE, 0, 0);
  ReleaseCapture();
  formState_.Include(fsModal);
  // The owner window must be the active one; recreate if made before.
  HWND activeWindow = GetActiveWindow();
  // savedFocus_ is a stack with its top at the front, so nested modal forms each restore their own
  // predecessor. With focusedForm_ already set to this form, SetFocusedControl sees no change of
  // form and sends no activation messages; ShowModal sends CM_ACTIVATE and CM_DEACTIVATE itself.
  Screen->savedFocus_.insert(Screen->savedFocus_.begin(), Screen->focusedForm_);
  Screen->focusedForm_ = this;
  TCursor savedCursor = Screen->Cursor();
  Screen->SetCursor(crDefault);
  // Other top-level windows are disabled while the modal form runs.
  std::vector<HWND> disabled;
  // Only windows enabled at this moment are noted, which makes nesting work. If modal B has
  // disabled A and then opens modal C, C disables and later enables just B, and A stays disabled
  // until B ends.
  for (TCustomForm* f : Screen->forms_)
    if (f != this && f->HandleAllocated() && IsWindowEnabled(f->handle_) && IsWindowVisible(f->handle_)) {
      disabled.push_back(f->handle_);
      EnableWindow(f->handle_, FALSE);
    }
  Application->ModalStarted();
  // A form released while it was modal is freed once ShowModal has returned, as its
  // caller may still read it: the release comes again after the loop.
  auto released = Finally([&] {
    if (!releaseAfterModal_) return;
    releaseAfterModal_ = false;
    PostMessageA(Handle(), CM_RELEASE, 0, 0);
  });
  // These guards run in reverse order of declaration: the form is hidden, then the other windows
  // and the focus come back and fsModal is dropped, and last a postponed CM_RELEASE is posted. If
  // it were handled with fsModal still set, CMRelease would only postpone it again.
  auto restored = Finally([&] {
    for (HWND h : disabled)
      if (IsWindow(h)) EnableWindow(h, TRUE);
    Screen->SetCursor(savedCursor);
    if (!Screen->savedFocus_.empty()) {
      Screen->focusedForm_ = Screen->savedFocus_.front();
      Screen->savedFocus_.erase(Screen->savedFocus_.begin());
    }
    if (activeWindow && IsWindow(activeWindow)) SetActiveWindow(activeWindow);
    formState_.Exclude(fsModal);
    Application->ModalFinished();
  });
  Show();
  auto hidden = Finally([&] { Hide(); });
  SendMessageA(Handle(), CM_ACTIVATE, 0, 0);
  // Reset after showing and activation, so a result set in OnShow or OnActivate does not end the
  // loop.
  modalResult_ = mrNone;
  // CloseModal may put the result back to mrNone when closing is refused, and the loop then goes
  // on. Termination is tested first, so an ending program leaves without asking CloseQuery.
  do {
    Application->HandleMessage();
    if (Application->Terminated()) modalResult_ = mrCancel;
    else if (releaseAfterModal_) break;  // a form that goes is not asked to close
    else if (modalResult_ != mrNone) CloseModal();
  } while (modalResult_ == mrNone);
  // Copied before OnDeactivate and OnHide can run, as those handlers could change the field.
  const int result = modalResult_;
  SendMessageA(Handle(), CM_DEACTIVATE, 0, 0);
  // If another window has become active meanwhile, the guard above, which sees this variable by
  // reference, must not pull the activation back to the earlier one.
  if (GetActiveWindow() != handle_) activeWindow = nullptr;
  return result;
}

// The action stays caNone when CloseQuery refuses, which clears the result and keeps the form
// open. caHide needs nothing here, since ShowModal hides the form on its way out.
void TCustomForm::CloseModal() {
  TCloseAction action = caNone;
  if (CloseQuery()) {
    action = caHide;
    DoClose(action);
  }
  switch (action) {
    case caNone: modalResult_ = mrNone; break;
    case caFree: Release(); break;
    default: break;
  }
}

bool TCustomForm::CloseQuery() {
  bool can = true;
  if (OnCloseQuery) OnCloseQuery(this, can);
  return can;
}

// A modal form only gets a result here; the loop in ShowModal then asks CloseQuery and OnClose, so
// they are not asked twice. For the main form, any action but caNone ends the program.
void TCustomForm::Close() {
  if (formState_.Contains(fsModal)) {
    modalResult_ = mrCancel;
    return;
  }
  if (!CloseQuery()) return;
  TCloseAction action = formStyle_ == fsMDIChild ? caMinimize : caHide;
  DoClose(action);
  if (action == caNone) return;
  if (Application && Application->MainForm() == this) {
    Application->Terminate();
  } else if (action == caHide) {
    Hide();
  } else if (action == caMinimize) {
    SetWindowState(wsMinimized);
  } else {
    Release();
  }
}

// Posting lets the handlers now running on the form finish before it is freed. Without a window
// there is nothing to post to and the form is gone on return, so a caller must not touch it
// afterwards.
void TCustomForm::Release() {
  if (HandleAllocated()) PostMessageA(Handle(), CM_RELEASE, 0, 0);
  else Free();
}

void TCustomForm::CMRelease(TMessage&) {
  // Freed inside its own ShowModal, the form would leave the loop reading it and the other
  // windows disabled: the loop ends first.
  if (formState_.Contains(fsModal)) {
    releaseAfterModal_ = true;
    // A result already chosen is kept; only an open question is answered as cancelled.
    if (modalResult_ == mrNone) modalResult_ = mrCancel;
    return;
  }
  Free();
}

// ---------------------------------------------------------------------------------
// Focus

void TCustomForm::SetActiveControl(TWinControl* Control) {
  if (activeControl_ == Control) return;
  // What an ending control's own teardown asks for it is not granted, nor refused aloud.
  if (Control && ControlEnding(Control)) return;
  // The control must lie inside this form. While loading, its ability to take the focus is not
  // tested, and no focus is moved.
  if (Control && (Control == this || ::GetParentForm(Control) != this ||
                  (!ComponentState().Contains(csLoading) && !Control->CanFocus())))
    throw EInvalidOperation("Cannot focus a disabled or invisible window");
  activeControl_ = Control;
  if (!ComponentState().Contains(csLoading)) {
    // An inactive form only remembers the control; SetActive hands it the focus when the form
    // becomes active.
    if (active_) SetWindowFocus();
    ActiveChanged();
  }
}

// Changes the record alone and moves no focus. A control from outside the form is ignored instead
// of raising as SetActiveControl does; null clears the record.
void TCustomForm::SetActiveControlKeepFocus(TWinControl* Control) {
  if (Control && (Control == this || ::GetParentForm(Control) != this)) return;
  activeControl_ = Control;
}

void TCustomForm::SetWindowFocus() {
  ForgetEndingControls();
  if (ControlEnding(this)) return;
  TWinControl* c = activeControl_ ? activeControl_ : this;
  ::SetFocus(c->Handle());
}

// A control whose end began where the form did not hear of it (from an owner that is not
// its parent, or from a part of a control's own teardown) is let go of before the form
// would hand it the focus.
void TCustomForm::ForgetEndingControls() {
  if (activeControl_ && ControlEnding(activeControl_)) activeControl_ = nullptr;
  // Climbs to the nearest ancestor that is not ending and sends no CM_EXIT on the way.
  while (focusedControl_ && focusedControl_ != this && ControlEnding(focusedControl_))
    focusedControl_ = focusedControl_->Parent();
}

void TCustomForm::FocusControl(TWinControl* Control) {
  if (Control && ControlEnding(Control)) return;
  bool wasActive = active_;
  SetActiveControl(Control);
  // In an active form SetActiveControl has already moved the focus. The flag is read beforehand
  // because that call may run handlers that change it.
  if (!wasActive) SetFocus();
}

void TCustomForm::SetFocus() {
  if (!CanFocus()) throw EInvalidOperation("Cannot focus a disabled or invisible window");
  SetWindowFocus();
}

// Tells whether the focus stayed put while the message was handled. SetFocusedControl raises the
// counter, so if it was 7 before and a handler focused something else, it is now 8, the result is
// false, and the outer move gives up in favour of the newer one.
bool TCustomForm::SendFocusMessage(HWND Window, UINT Msg) {
  int count = Screen->focusCount_;
  SendMessageA(Window, Msg, 0, 0);
  return Screen->focusCount_ == count;
}

// Moves the focus record from the old control to the new one through their common ancestor. Going
// from EditA in PanelA to EditB in PanelB sends CM_EXIT to EditA and PanelA, then CM_ENTER to
// PanelB and EditB. Returns false if a handler moved the focus elsewhere or freed the target.
bool TCustomForm::SetFocusedControl(TWinControl* Control) {
  if (ControlEnding(Control)) return false;
  ForgetEndingControls();
  // Raised before any message goes out, so that an outer move waiting in SendFocusMessage notices
  // this one.
  ++Screen->focusCount_;
  activeControl_ = Control != this ? Control : nullptr;
  TWinControl* oldActive = Screen->activeControl_;
  Screen->activeControl_ = Control;
  TCustomForm* oldForm = Screen->activeCustomForm_;
  Screen->activeCustomForm_ = this;
  auto& forms = Screen->forms_;
  // Only a listed form moves to the front; one being freed has already left the list.
  if (auto it = std::find(forms.begin(), forms.end(), this); it != forms.end()) {
    forms.erase(it);
    forms.insert(forms.begin(), this);
  }
  if (oldForm != this && Screen->OnActiveFormChange) Screen->OnActiveFormChange(Screen);
  // The same control is already being focused further up the call stack, and that call finishes
  // the messages.
  if (Control->ControlState().Contains(csFocusing)) return false;
  Control->controlState_.Include(csFocusing);
  // A control's OnExit or OnEnter may free the control the focus moves to: the move ends
  // there, and nothing of it is touched again.
  TGoneWatch target(Control->WalkGuard());
  bool ok = false;
  {
    auto done = Finally([&] {
      if (!target.Gone()) Control->controlState_.Exclude(csFocusing);
    });
    do {
      if (Screen->focusedForm_ != this) {
        if (TCustomForm* prev = Screen->focusedForm_) {
          HWND h = prev->Handle();
          // Cleared before the message, so a focus change made in OnDeactivate does not deactivate
          // the old form a second time.
          Screen->focusedForm_ = nullptr;
          if (!SendFocusMessage(h, CM_DEACTIVATE) || target.Gone()) break;
        }
        Screen->focusedForm_ = this;
        if (!SendFocusMessage(Handle(), CM_ACTIVATE) || target.Gone()) break;
      }
      if (!focusedControl_) focusedControl_ = this;
      if (focusedControl_ != Control) {
        bool aborted = false;
        while (focusedControl_ && !focusedControl_->ContainsControl(Control)) {
          HWND h = focusedControl_->Handle();
          // Moved on before the message is sent. If the handler starts another move, that one
          // begins from the parent and does not send CM_EXIT to this control again.
          focusedControl_ = focusedControl_->Parent();
          if (!SendFocusMessage(h, CM_EXIT) || target.Gone()) {
            aborted = true;
            break;
          }
        }
        if (aborted) break;
        while (focusedControl_ != Control) {
          // Parents link only upward, so the next step down is found by climbing from the target
          // until the parent is the control reached so far.
          TWinControl* t = Control;
          while (t->Parent() != focusedControl_) t = t->Parent();
          focusedControl_ = t;
          if (!SendFocusMessage(t->Handle(), CM_ENTER) || target.Gone()) {
            aborted = true;
            break;
          }
        }
        if (aborted) break;
        // Sent only once every exit and enter has gone through; Dispatch uses it to scroll the
        // control into view.
        Perform(CM_FOCUSCHANGED, 0, reinterpret_cast<LPARAM>(Control));
      }
      ok = true;
    } while (false);
  }
  if (oldActive != Control && Screen->OnActiveControlChange) Screen->OnActiveControlChange(Screen);
  return ok && !target.Gone();
}

void TCustomForm::DefocusControl(TWinControl* Control, bool Removing) {
  if (Removing && focusedControl_ && Control->ContainsControl(focusedControl_)) focusedControl_ = Control->Parent();
  if (activeControl_ && Control->ContainsControl(activeControl_)) {
    // Cleared before the form's own window takes the focus, since WMSetFocusForm would otherwise
    // hand it straight back to the control being let go.
    activeControl_ = nullptr;
    if (active_ && HandleAllocated() && !ComponentState().Contains(csDestroying)) ::SetFocus(handle_);
  }
  if (Screen->activeControl_ && Control->ContainsControl(Screen->activeControl_)) Screen->activeControl_ = nullptr;
}

void TCustomForm::SetActive(bool Value) {
  active_ = Value;
  if (Value) {
    ForgetEndingControls();
    // With no active control, the first one in tab order is chosen, and this must happen before
    // SetWindowFocus, which would otherwise focus the form itself.
    if (!activeControl_ && !ComponentState().Contains(csDesigning))
      activeControl_ = FindNextControl(nullptr, true, true, false);
    MergeMenu(true);
    SetWindowFocus();
  }
}

void TCustomForm::WMActivate(TWMActivate& M) {
  if (formStyle_ != fsMDIForm || ComponentState().Contains(csDesigning)) SetActive(M.Active() != WA_INACTIVE);
}

void TCustomForm::CMActivate(TMessage&) {
  if (!ComponentState().Contains(csReading)) Activate();
  else formState_.Include(fsActivated);
}

void TCustomForm::CMDeactivate(TMessage&) {
  if (!ComponentState().Contains(csReading)) Deactivate();
}

void TCustomForm::WMSetFocusForm(TWMSetFocus& M) {
  // The form's own window got the focus: hand it to the active control.
  DefaultHandler(M);
  ForgetEndingControls();
  if (activeControl_ && activeControl_ != this && activeControl_->HandleAllocated() && activeControl_->CanFocus() &&
      !ComponentState().Contains(csDestroying))
    ::SetFocus(activeControl_->Handle());
}

bool TCustomForm::WantChildKey(TControl*, TMessage&) { return false; }

void TCustomForm::SendCancelMode(TControl* Sender) {
  ForgetEndingControls();
  if (active_ && activeControl_) activeControl_->Perform(CM_CANCELMODE, 0, reinterpret_cast<LPARAM>(Sender));
}

// ---------------------------------------------------------------------------------
// Keyboard

bool TCustomForm::DoKeyDown(TWMKey& M) {
  if (keyPreview_ || !ActiveControl() || ActiveControl() == this) {
    TShiftState shift = KeyDataToShiftState(M.KeyData());
    Word key = M.CharCode();
    KeyDown(key, shift);
    M.SetCharCode(key);
    return key == 0;
  }
  return false;
}

bool TCustomForm::DoKeyPress(TWMKey& M) {
  char ch = static_cast<char>(M.CharCode());
  KeyPress(ch);
  M.SetCharCode(static_cast<unsigned char>(ch));
  return ch == 0;
}

bool TCustomForm::DoKeyUp(TWMKey& M) {
  TShiftState shift = KeyDataToShiftState(M.KeyData());
  Word key = M.CharCode();
  KeyUp(key, shift);
  M.SetCharCode(key);
  return key == 0;
}

// OnShortCut is asked first, then the menu, then the actions. The first to take the key stops the
// search.
bool TCustomForm::IsShortCut(TWMKey& M) {
  bool handled = false;
  if (OnShortCut) OnShortCut(M, handled);
  if (!handled && menu_) handled = reinterpret_cast<TMenu*>(menu_)->IsShortCut(M);
  if (!handled) handled = DispatchActionShortCut(this, M);
  return handled;
}

bool TCustomForm::HandleKeyMenu(char) { return false; }

void TCustomForm::CMDialogKey(TMessage& M) {
  // GetKeyState is negative while a key is down, so this branch is for keys without Alt. Ctrl+Tab
  // breaks out to the base class, and Shift turns Tab backwards.
  if (GetKeyState(VK_MENU) >= 0) {
    switch (M.WParam) {
      case VK_TAB:
        if (GetKeyState(VK_CONTROL) >= 0) {
          SelectNext(activeControl_, GetKeyState(VK_SHIFT) >= 0, true);
          M.Result = 1;
          return;
        }
        break;
      case VK_LEFT:
      case VK_RIGHT:
      case VK_UP:
      case VK_DOWN:
        if (activeControl_ && activeControl_->Parent()) {
          // Arrows move only among controls of the same parent and, unlike Tab, pass false as the
          // last argument.
          activeControl_->Parent()->SelectNext(activeControl_, M.WParam == VK_RIGHT || M.WParam == VK_DOWN, false);
          M.Result = 1;
        }
        return;
    }
  }
  TWinControl::CMDialogKey(M);
}

// ---------------------------------------------------------------------------------
// Other messages

void TCustomForm::WMClose(TMessage&) { Close(); }

// The same question as on closing: a refusal in OnCloseQuery answers 0, which asks Windows not to
// end the session.
void TCustomForm::WMQueryEndSession(TMessage& M) { M.Result = CloseQuery() ? 1 : 0; }

void TCustomForm::WMSysCommand(TWMSysCommand& M) {
  if (M.CmdType() == SC_MINIMIZE || M.CmdType() == SC_MAXIMIZE || M.CmdType() == SC_RESTORE) {
    DefaultHandler(M);
    static_cast<void>(WindowState());
    return;
  }
  TWinControl::WMSysCommand(M);
}

void TCustomForm::WMShowWindow(TMessage& M) { DefaultHandler(M); }

void TCustomForm::WMNextDlgCtl(TMessage& M) {
  // A nonzero low word means WParam is the handle of the window to focus. Otherwise WParam gives
  // the direction: 0 for the next control, anything else for the previous one.
  if (LOWORD(M.LParam)) {
    if (M.WParam) ::SetFocus(reinterpret_cast<HWND>(M.WParam));
  } else {
    SelectNext(activeControl_, M.WParam == 0, true);
  }
}

void TCustomForm::WMEraseBkgnd(TWMEraseBkgnd& M) { TWinControl::WMEraseBkgnd(M); }

void TCustomForm::PaintWindow(HDC DC) {
  PaintOnCanvas(canvas_.get(), DC, [this] { Paint(); });
}

void TCustomForm::WMPaint(TWMPaint& M) { CustomPaintHandler(M); }

void TCustomForm::WMGetMinMaxInfo(TMessage& M) {
  // The default handler runs first so that it cannot overwrite the constraints set below. A
  // constraint of 0 sets no limit and leaves the system's value.
  DefaultHandler(M);
  auto* mmi = reinterpret_cast<MINMAXINFO*>(M.LParam);
  if (!mmi) return;
  if (Constraints()->MinWidth() > 0) mmi->ptMinTrackSize.X = Constraints()->MinWidth();
  if (Constraints()->MinHeight() > 0) mmi->ptMinTrackSize.Y = Constraints()->MinHeight();
  if (Constraints()->MaxWidth() > 0) mmi->ptMaxTrackSize.X = Constraints()->MaxWidth();
  if (Constraints()->MaxHeight() > 0) mmi->ptMaxTrackSize.Y = Constraints()->MaxHeight();
}

void TCustomForm::CMTextChanged(TMessage&) {}

void TCustomForm::CMIconChanged(TMessage&) {}

void TCustomForm::ScaleControlsForDpi(int) {}

void TCustomForm::Dispatch(TMessage& M) {
  switch (M.Msg) {
    case WM_ACTIVATE: WMActivate(static_cast<TWMActivate&>(M)); break;
    case WM_CLOSE: WMClose(M); break;
    case WM_QUERYENDSESSION: WMQueryEndSession(M); break;
    case WM_SYSCOMMAND: WMSysCommand(static_cast<TWMSysCommand&>(M)); break;
    case WM_SHOWWINDOW: WMShowWindow(M); break;
    case WM_ERASEBKGND: WMEraseBkgnd(static_cast<TWMEraseBkgnd&>(M)); break;
    case WM_PAINT: WMPaint(static_cast<TWMPaint&>(M)); break;
    case WM_SETFOCUS: WMSetFocusForm(static_cast<TWMSetFocus&>(M)); break;
    case WM_GETMINMAXINFO: WMGetMinMaxInfo(M); break;
    case WM_NEXTDLGCTL: WMNextDlgCtl(M); break;
    case WM_HSCROLL:
    case WM_VSCROLL:
      // A scroll bar control's go to it; the form's own have no window of their own.
      if (M.LParam) TWinControl::Dispatch(M);
      else WMScroll(M.Msg == WM_HSCROLL ? SB_HORZ : SB_VERT, LOWORD(M.WParam));
      break;
    case WM_SIZE:
      // The base class takes in the new size first; the bars are then measured against it.
      TWinControl::Dispatch(M);
      UpdateScrollBars();
      break;
    case CM_FOCUSCHANGED:
      // A control that takes the focus is scrolled into view, by Tab or Enter as by code.
      ScrollInView(reinterpret_cast<TControl*>(M.LParam));
      TWinControl::Dispatch(M);
      break;
    case CM_ACTIVATE: CMActivate(M); break;
    case CM_DEACTIVATE: CMDeactivate(M); break;
    case CM_DIALOGKEY: CMDialogKey(M); break;
    case CM_SHOWINGCHANGED: CMShowingChanged(M); break;
    case CM_RELEASE: CMRelease(M); break;
    case CM_ICONCHANGED: CMIconChanged(M); break;
    case CM_VISIBLECHANGED: CMVisibleChanged(M); break;
    default: TWinControl::Dispatch(M);
  }
}

// ---------------------------------------------------------------------------------

TCustomForm* ValidParentForm(TControl* Control) {
  TCustomForm* f = ::GetParentForm(Control);
  if (!f) throw EInvalidOperation(Format("Control '%s' has no parent form", {Control->Name()}));
  return f;
}

// VK is compared as a character, ignoring case. In "Save && E&xit" the doubled sign is skipped and
// X matches. The first single '&' decides, so later ones are not looked at. A lone '&' at the end
// has no character after it and never matches, and an empty string returns false.
bool IsAccel(WORD VK, const AnsiString& Str) {
  // The character after a single '&' (an "&&" is a literal ampersand).
  for (size_t i = 0; i + 1 < Str.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(Str[i]);
    // A double-byte character is stepped over whole, so its second byte is never read as a
    // character of its own.
    if (IsDBCSLeadByte(c)) {
      ++i;
      continue;
    }
    if (c == '&') {
      if (Str[i + 1] == '&') {
        ++i;
        continue;
      }
      return toupper(static_cast<unsigned char>(Str[i + 1])) == toupper(VK);
    }
  }
  return false;
}
