// The framed edit.
#include "framed/rzedit.h"

#include "platform/core/encoding.h"
#include "platform/core/owned.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/themes.h"
#include "platform/win/winuser.h"

namespace {

// The behaviour of the first 32-bit systems (Windows 4.0 exactly).
bool IsWindows40() {
  OSVERSIONINFOA v{};
  // GetVersionExA fails unless the size is set beforehand.
  v.dwOSVersionInfoSize = sizeof v;
  return GetVersionExA(&v) && v.dwMajorVersion == 4 && v.dwMinorVersion == 0;
}

}  // namespace

TRzCustomEdit::TRzCustomEdit(TComponent* AOwner) : TRzFramedControl(AOwner) {
  controlStyle_.Include(csCaptureMouse);
  // Without csSetCaption, the edit's text does not follow the component's Name.
  controlStyle_.Exclude(csSetCaption);
  // This canvas has a DC only while WMNCPaint runs. The edit owns it and frees it in the
  // destructor.
  canvas_ = new TControlCanvas;
}

TRzCustomEdit::~TRzCustomEdit() {
  BeforeDestructionOnce();
  canvas_->Free();
}

void TRzEdit::Publish(TPublisher<TRzEdit>& p) {
  using C = TRzCustomEdit;
  p.Prop("Alignment", &C::Alignment, &C::SetAlignment).Default(taLeftJustify);
  p.Prop("AutoSelect", &TCustomEdit::AutoSelect, &TCustomEdit::SetAutoSelect).Default(1);
  p.Prop("AutoSize", &TControl::AutoSize, &TCustomEdit::SetAutoSize).Default(1);
  p.Prop("CharCase", &TCustomEdit::CharCase, &TCustomEdit::SetCharCase).Default(ecNormal);
  // The font is stored only when it is the edit's own and not taken from the parent.
  p.Object("Font", &TControl::Font).Stored([](TObject* o) { return !static_cast<TControl*>(o)->ParentFont(); });
  p.Prop("ParentColor", &TControl::ParentColor, &TControl::SetParentColor).Default(0);
  p.Prop("ParentFont", &TControl::ParentFont, &TControl::SetParentFont).Default(1);
  PublishFraming<C>(p);
  PublishReadOnlyColors<C>(p);
  p.Prop("HideSelection", &TCustomEdit::HideSelection, &TCustomEdit::SetHideSelection).Default(1);
  p.Prop("MaxLength", &TCustomEdit::MaxLength, &TCustomEdit::SetMaxLength).Default(0);
  p.Prop("OEMConvert", &TCustomEdit::OEMConvert, &TCustomEdit::SetOEMConvert).Default(0);
  p.Prop("PasswordChar", &TCustomEdit::PasswordChar, &TCustomEdit::SetPasswordChar).Default(0);
  // The value is read from the base class but written through this class, so that a change also
  // shows or hides the drop button.
  p.Prop("ReadOnly", &TCustomEdit::ReadOnly, &C::SetReadOnly).Default(0);
  p.Prop("TabOnEnter", &C::TabOnEnter, &C::SetTabOnEnter).Default(0);
  p.Prop("TabStop", &TWinControl::TabStop, &TWinControl::SetTabStop).Default(1);
  p.Prop("Text", &TControl::Text, &TControl::SetText);
  p.Prop("TextHint", &C::TextHint, &C::SetTextHint);
  p.Prop("TextHintVisibleOnFocus", &C::TextHintVisibleOnFocus, &C::SetTextHintVisibleOnFocus).Default(0);
  p.Event("OnChange", &TCustomEdit::OnChange);
  p.Event("OnMouseEnter", &C::OnMouseEnter);
  p.Event("OnMouseLeave", &C::OnMouseLeave);
}

// ---------------------------------------------------------------------------------
// Window and state

void TRzCustomEdit::CreateParams(TCreateParams& Params) {
  static const DWORD kAlign[] = {ES_LEFT, ES_RIGHT, ES_CENTER};
  TCustomMaskEdit::CreateParams(Params);
  Params.Style |= WS_CLIPCHILDREN;
  // ES_LEFT is zero and cannot override other bits, so the old alignment has to be cleared first.
  // The table is indexed by alignment_, so its order must follow TAlignment.
  Params.Style &= ~static_cast<DWORD>(ES_MULTILINE | ES_RIGHT | ES_CENTER);
  Params.Style |= kAlign[alignment_];
}

void TRzCustomEdit::CreateWnd() {
  TCustomMaskEdit::CreateWnd();
  // The hint belongs to the window and is lost with it, so it is set again each time the window is
  // created.
  ApplyCueBanner(textHint_);
}

void TRzCustomEdit::ApplyCueBanner(const AnsiString& Text) {
  // Without themes or a window, the hint is only kept in textHint_; CreateWnd tries again later.
  if (!OsVersionAtLeast(osrWinXP) || !ThemesEnabled() || !HandleAllocated()) return;
  WideString w = AnsiToWide(Text);
  // EM_SETCUEBANNER takes UTF-16 text even through SendMessageA. A wParam of 1 keeps the hint
  // visible while the edit has the focus.
  SendMessageA(handle_, EM_SETCUEBANNER, textHintVisibleOnFocus_ ? 1 : 0, reinterpret_cast<LPARAM>(w.c_str()));
}

void TRzCustomEdit::SetTextHint(const AnsiString& v) {
  if (textHint_ == v) return;
  textHint_ = v;
  if (!ComponentState().Contains(csLoading)) ApplyCueBanner(textHint_);
}

void TRzCustomEdit::SetTextHintVisibleOnFocus(bool v) {
  if (textHintVisibleOnFocus_ == v) return;
  textHintVisibleOnFocus_ = v;
  if (!ComponentState().Contains(csLoading)) ApplyCueBanner(textHint_);
}

void TRzCustomEdit::Loaded() {
  TCustomMaskEdit::Loaded();
  RefreshStateColor();
  SetMouseOverFrame(0, false);
}

// ---------------------------------------------------------------------------------
// Property writers

void TRzCustomEdit::SetAlignment(TAlignment v) {
  if (alignment_ == CheckedEnum(v)) return;
  alignment_ = v;
  // The alignment is a window style applied in CreateParams, so the window has to be built again.
  RecreateWnd();
}

void TRzCustomEdit::SetFlatButtonColor(TColor v) {
  if (flatButtonColor_ == v) return;
  flatButtonColor_ = v;
  RepaintDropButton();
}

void TRzCustomEdit::FrameVisibleChanged() {
  if (FrameVisible()) SetCtl3D(true);
  RecreateWnd();
}

void TRzCustomEdit::SetReadOnly(bool v) {
  if (ReadOnly() == v) return;
  TCustomEdit::SetReadOnly(v);
  RefreshDropButton();
}

// ---------------------------------------------------------------------------------
// Frame

void TRzCustomEdit::RepaintFrame() {
  if (HandleAllocated()) InvalidateFrameArea(handle_, ClientRect());
}

void TRzCustomEdit::FrameClientRect(TRect& Rect) { Rect = ClientRect(); }

void TRzCustomEdit::FrameDisplayText(AnsiString& Text) { Text = TCustomMaskEdit::GetText(); }

// Which 0 records focus, from CMEnter and CMExit; any other value records the mouse pointer.
// Either flag alone makes the button hot in PaintDropButton.
void TRzCustomEdit::SetMouseOverFrame(int Which, bool Value) {
  if (Which == 0) inControl_ = Value;
  else overControl_ = Value;
  if (dropButtonShown_) {
    // State 2 is the pressed button, which looks the same hot or not, so it needs no repaint.
    if ((flatButtons_ || frameHotTrack_ || ThemesEnabled()) && dropButtonState_ != 2 && HandleAllocated()) {
      TRect r = ClientRect();
      // When the frame does not react to the pointer, only a strip at the button's side is
      // invalidated instead of the whole client area.
      if (!frameHotTrack_) {
        int w = GetSystemMetrics(SM_CXVSCROLL) + 2;
        if (UseRightToLeftAlignment()) r.Right = r.Left + w;
        else r.Left = r.Right - w;
      }
      RedrawWindow(handle_, &r, nullptr, RDW_FRAME | RDW_NOERASE | RDW_INVALIDATE);
    }
  } else if (frameHotTrack_) {
    RepaintFrame();
  }
  RefreshStateColor();
}

TRect TRzCustomEdit::ButtonStrip(TRect Window) {
  int w = GetSystemMetrics(SM_CXVSCROLL);
  if (UseRightToLeftAlignment()) Window.Right = Window.Left + w;
  else Window.Left = Window.Right - w;
  return Window;
}

void TRzCustomEdit::WMNCPaint(TMessage& M) {
  // The inherited painting comes first, because the frame and the button are drawn over it.
  TCustomMaskEdit::Dispatch(M);
  HDC dc = GetWindowDC(handle_);
  canvas_->SetHandle(dc);
  // Unbinds the canvas before the DC is released, even if painting throws, so canvas_ never keeps
  // a dead handle.
  auto done = Finally([&] {
    canvas_->SetHandle(nullptr);
    ReleaseDC(handle_, dc);
  });
  if (frameVisible_ && !UsesThemedFrame()) {
    bool hot = FrameIsHot();
    PaintControlFrame(canvas_, Width(), Height(), hot ? frameHotStyle_ : frameStyle_, Color(),
                      hot ? frameHotColor_ : frameColor_, frameSides_, false);
    M.Result = 0;
  }
  if (dropButtonShown_) {
    RECT wr;
    GetWindowRect(handle_, &wr);
    TRect r(0, 0, wr.Width(), wr.Height());
    if (BorderStyle() == bsSingle) {
      int by = ThemesEnabled() ? 1 : 2;
      // Keeps the button inside the border. For an unthemed window of 100 by 21 and a 17-pixel
      // scroll bar width, r becomes (2, 2, 98, 19) and the strip (81, 2, 98, 19).
      r = TRect(r.Left + by, r.Top + by, r.Right - by, r.Bottom - by);
      IntersectClipRect(dc, r.Left, r.Top, r.Right, r.Bottom);
    }
    TRect strip = ButtonStrip(r);
    PaintDropButton(strip);
    ExcludeClipRect(dc, strip.Left, strip.Top, strip.Right, strip.Bottom);
    M.Result = 0;
  }
}

void TRzCustomEdit::WMNCCalcSize(TMessage& M) {
  if (dropButtonShown_) {
    auto& p = static_cast<TWMNCCalcSize&>(M);
    // The message carries either a parameter block, whose first rectangle is the proposed window,
    // or a plain rectangle.
    RECT* r = p.CalcValidRects() ? &p.CalcSize_Params()->rgrc[0] : reinterpret_cast<RECT*>(M.LParam);
    int w = GetSystemMetrics(SM_CXVSCROLL) - (ThemesEnabled() ? 1 : 0);
    // The button's width is taken off before the inherited handler runs, which then works out the
    // client area from the narrower rectangle. The button thus lies outside the client area, where
    // text cannot cover it.
    if (UseRightToLeftAlignment()) r->Left += w;
    else r->Right -= w;
  }
  TCustomMaskEdit::Dispatch(M);
}

void TRzCustomEdit::WMNCHitTest(TMessage& M) {
  TCustomMaskEdit::Dispatch(M);
  // The strip cut off in WMNCCalcSize belongs to no known window part, so the default answer is
  // HTNOWHERE. Reporting HTCLIENT makes clicks there arrive as ordinary client mouse messages, and
  // overButton_ tells the later handlers where the pointer was.
  if (M.Result == HTNOWHERE) {
    overButton_ = true;
    M.Result = HTCLIENT;
  } else {
    overButton_ = false;
  }
}

// Only the low word, the hit code, is replaced; the high word still names the mouse message.
void TRzCustomEdit::WMSetCursor(TMessage& M) {
  // The arrow shows over the button, not the text cursor.
  if (overButton_) M.LParam = MAKELPARAM(HTNOWHERE, HIWORD(static_cast<uintptr_t>(M.LParam)));
  TCustomMaskEdit::Dispatch(M);
}

void TRzCustomEdit::WMSize(TMessage& M) {
  TCustomMaskEdit::Dispatch(M);
  // The frame is drawn to the window's full width and height, so a new size makes the old one
  // wrong.
  if (frameVisible_ && !UsesThemedFrame()) RepaintFrame();
}

// ---------------------------------------------------------------------------------
// Colours, focus and mouse

void TRzCustomEdit::CMColorChanged(TMessage& M) {
  TCustomMaskEdit::Dispatch(M);
  AdoptColor(false);
  if (frameVisible_ && !UsesThemedFrame()) RepaintFrame();
}

void TRzCustomEdit::CMParentColorChanged(TMessage& M) {
  TCustomMaskEdit::Dispatch(M);
  AdoptColor(true);
  if (frameVisible_ && !UsesThemedFrame()) RepaintFrame();
}

void TRzCustomEdit::CMEnabledChanged(TMessage& M) {
  TCustomMaskEdit::Dispatch(M);
  RefreshStateColor();
  RepaintDropButton();
}

void TRzCustomEdit::CMEnter(TMessage& M) {
  // A negative key state means the button is down. Entering by mouse skips the selection, so the
  // click can place the caret.
  if (IsWindows40() && AutoSelect() && !(GetKeyState(VK_LBUTTON) < 0)) SelectAll();
  SetMouseOverFrame(0, true);
  TCustomMaskEdit::Dispatch(M);
}

void TRzCustomEdit::CMExit(TMessage& M) {
  TCustomMaskEdit::Dispatch(M);
  SetMouseOverFrame(0, false);
}

void TRzCustomEdit::CMMouseEnter(TMessage& M) {
  if (ComponentState().Contains(csDesigning)) return;
  TCustomMaskEdit::Dispatch(M);
  if (OnMouseEnter) OnMouseEnter(this);
  SetMouseOverFrame(1, true);
}

void TRzCustomEdit::CMMouseLeave(TMessage& M) {
  TCustomMaskEdit::Dispatch(M);
  if (OnMouseLeave) OnMouseLeave(this);
  SetMouseOverFrame(1, false);
}

// ---------------------------------------------------------------------------------
// Drop button

void TRzCustomEdit::RepaintDropButton() {
  // Sends the paint message directly, so WMNCPaint runs before this returns and a pressed state
  // shows at once.
  if (HandleAllocated()) SendMessageA(handle_, WM_NCPAINT, 0, 0);
}

void TRzCustomEdit::HideDropButton() {
  if (dropButtonWanted_) SetDropButtonEnabled(false);
}

void TRzCustomEdit::ShowDropButton() {
  if (dropButtonWanted_) SetDropButtonEnabled(true);
}

void TRzCustomEdit::SetDropButtonState(Byte State) {
  if (!dropButtonShown_ || dropButtonState_ == State) return;
  dropButtonState_ = State;
  RepaintDropButton();
}

// dropButtonWanted_ keeps the request and dropButtonShown_ the present state. A read-only edit
// hides the button without forgetting the request, and RefreshDropButton brings it back later.
void TRzCustomEdit::SetDropButtonShown(bool Wanted) {
  if (dropButtonWanted_ == Wanted) return;
  dropButtonWanted_ = Wanted;
  SetDropButtonEnabled(Wanted && !IsReadOnlyNow());
}

void TRzCustomEdit::SetDropButtonEnabled(bool Show) {
  if (dropButtonShown_ == Show) return;
  dropButtonShown_ = Show;
  // Showing or hiding the button changes the client area, and a new window goes through
  // WMNCCalcSize again.
  RecreateWnd();
}

void TRzCustomEdit::SetFlatDropButton(bool Flat) {
  if (flatButtons_ == Flat) return;
  flatButtons_ = Flat;
  RepaintDropButton();
}

void TRzCustomEdit::RefreshDropButton() {
  if (IsReadOnlyNow()) HideDropButton();
  else if (dropButtonWanted_) ShowDropButton();
  RefreshStateColor();
  RepaintDropButton();
}

void TRzCustomEdit::DropDown() {
  if (OnDropDown) OnDropDown(this);
}

void TRzCustomEdit::CloseUp() {
  if (OnCloseUp) OnCloseUp(this);
}

// Runs a whole drop-down cycle in one call: OnCloseUp follows as soon as OnDropDown returns. The
// capture is not released here but in ReleaseDropButton, on mouse up or loss of focus.
void TRzCustomEdit::DropButtonClick() {
  if (!dropButtonShown_) return;
  droppedDown_ = true;
  auto done = Finally([&] { droppedDown_ = false; });
  SetCapture(handle_);
  SetDropButtonState(2);
  DropDown();
  CloseUp();
  SetDropButtonState(0);
}

void TRzCustomEdit::ReleaseDropButton() {
  // While OnDropDown runs, a mouse up or a lost focus must not make the button look released;
  // DropButtonClick resets it at the end.
  if (!droppedDown_) SetDropButtonState(0);
  // Only this window's own capture is released, not one that another window has taken meanwhile.
  if (HandleAllocated() && GetCapture() == handle_) ReleaseCapture();
}

// Draws on canvas_, so it may run only while WMNCPaint has a DC bound to it.
void TRzCustomEdit::PaintDropButton(const TRect& Rect) {
  bool hotNow = inControl_ || overControl_;
  if (ThemesEnabled()) {
    if (!(flatButtons_ && !hotNow)) {
      TRect r = Rect;
      // The themed button is drawn one pixel beyond the strip on three sides. With a single
      // border, the clip set in WMNCPaint keeps it off the border.
      if (OsVersionAtLeast(osrWinVista)) r = TRect(r.Left, r.Top - 1, r.Right + 1, r.Bottom + 1);
      // Order matters: disabled wins over pressed, and pressed over hot.
      int state = !Enabled() ? CBXS_DISABLED : dropButtonState_ == 2 ? CBXS_PRESSED : hotNow ? CBXS_HOT : CBXS_NORMAL;
      HTHEME t = OpenThemeData(handle_, u"COMBOBOX");
      DrawThemeBackground(t, canvas_->Handle(), CP_DROPDOWNBUTTON, state, &r, nullptr);
      CloseThemeData(t);
    } else {
      canvas_->Brush()->SetColor(Color());
      canvas_->FillRect(Rect);
      PaintDropArrow(canvas_, Rect, 1, false, Enabled());
    }
    return;
  }
  if (!flatButtons_) {
    UINT state = DFCS_SCROLLCOMBOBOX;
    if (dropButtonState_ == 2) state |= DFCS_PUSHED | DFCS_FLAT;
    if (!Enabled()) state |= DFCS_INACTIVE;
    canvas_->Brush()->SetColor(clBtnFace);
    RECT r = Rect;
    DrawFrameControl(canvas_->Handle(), &r, DFC_SCROLL, state);
    return;
  }
  bool pressed = dropButtonState_ == 2;
  if (hotNow) {
    PaintFlatDropButton(canvas_, Rect, flatButtonColor_, pressed, Enabled());
  } else {
    canvas_->Brush()->SetColor(CurrentStateColor());
    canvas_->FillRect(Rect);
    PaintDropArrow(canvas_, Rect, 0, false, Enabled());
  }
}

// ---------------------------------------------------------------------------------
// Mouse and keys

void TRzCustomEdit::WMLButtonDown(TMessage& M) {
  if (dropButtonShown_ && overButton_) {
    // The focus is taken before the click, so OnDropDown finds the edit active. The inherited
    // handler is skipped, so the caret and selection stay as they are.
    if (!Focused()) SetFocus();
    DropButtonClick();
    M.Result = 0;
    return;
  }
  TCustomMaskEdit::Dispatch(M);
  // If the edit did not end up with the focus, neither the capture nor a pressed button may stay
  // behind.
  if (!Focused()) ReleaseDropButton();
}

void TRzCustomEdit::WMLButtonDblClk(TMessage& M) {
  if (dropButtonShown_ && overButton_) {
    // The second press of a quick pair arrives as a double click and has to work the button like
    // the first.
    WMLButtonDown(M);
    return;
  }
  TCustomMaskEdit::Dispatch(M);
}

void TRzCustomEdit::WMRButtonDown(TMessage& M) {
  if (dropButtonShown_ && overButton_) {
    M.Result = 0;
    return;
  }
  TCustomMaskEdit::Dispatch(M);
}

void TRzCustomEdit::WMLButtonUp(TMessage& M) {
  ReleaseDropButton();
  TCustomMaskEdit::Dispatch(M);
}

void TRzCustomEdit::WMKillFocus(TMessage& M) {
  TCustomMaskEdit::Dispatch(M);
  ReleaseDropButton();
}

void TRzCustomEdit::KeyDown(Word& Key, TShiftState Shift) {
  // The inherited call comes first and takes Key by reference, so a key it has cleared no longer
  // opens the list.
  TCustomMaskEdit::KeyDown(Key, Shift);
  if (!dropButtonShown_) return;
  TShiftState alt{ssAlt};
  // The intersection drops mouse flags from Shift: {ssAlt, ssLeft} becomes {ssAlt} and still
  // matches Alt+Down. F4 counts only without modifiers, which leaves Alt+F4 alone.
  if ((Key == VK_DOWN && Shift * TShiftState{ssShift, ssAlt, ssCtrl} == alt) ||
      (Key == VK_F4 && (Shift * TShiftState{ssShift, ssAlt, ssCtrl}).Empty())) {
    DropButtonClick();
    Key = 0;
  }
}

void TRzCustomEdit::KeyPress(char& Key) {
  // A key used up as a tab does not reach the inherited KeyPress.
  if (TabOnEnterKey(this, tabOnEnter_, Key)) return;
  if (IsWindows40() && alignment_ == taRightJustify && Key == '\r') {
    Key = 0;
    return;
  }
  TCustomMaskEdit::KeyPress(Key);
}

void TRzCustomEdit::ValidateError() {
  if (OnValidateError) {
    AnsiString message;
    OnValidateError(this, message);
    // A message from the handler replaces the standard error. If it leaves the message empty, the
    // inherited error is raised.
    if (!message.empty()) throw EDBEditError(message);
  }
  TCustomMaskEdit::ValidateError();
}

void TRzCustomEdit::Dispatch(TMessage& M) {
  // Handlers that want the default processing call TCustomMaskEdit::Dispatch themselves, before or
  // after their own work. Calling this Dispatch from them would recurse without end.
  switch (M.Msg) {
    case CM_COLORCHANGED: CMColorChanged(M); break;
    case CM_PARENTCOLORCHANGED: CMParentColorChanged(M); break;
    case CM_ENABLEDCHANGED: CMEnabledChanged(M); break;
    case CM_ENTER: CMEnter(M); break;
    case CM_EXIT: CMExit(M); break;
    case CM_MOUSEENTER: CMMouseEnter(M); break;
    case CM_MOUSELEAVE: CMMouseLeave(M); break;
    case WM_SIZE: WMSize(M); break;
    case WM_NCPAINT: WMNCPaint(M); break;
    case WM_NCCALCSIZE: WMNCCalcSize(M); break;
    case WM_NCHITTEST: WMNCHitTest(M); break;
    case WM_SETCURSOR: WMSetCursor(M); break;
    case WM_KILLFOCUS: WMKillFocus(M); break;
    case WM_LBUTTONDOWN: WMLButtonDown(M); break;
    case WM_LBUTTONUP: WMLButtonUp(M); break;
    case WM_LBUTTONDBLCLK: WMLButtonDblClk(M); break;
    case WM_RBUTTONDOWN: WMRButtonDown(M); break;
    default: TCustomMaskEdit::Dispatch(M);
  }
}
