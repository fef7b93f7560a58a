// The custom-drawn button base and the push button.
#include "framed/rzbutton.h"

#include "framed/rzframing.h"
#include "platform/core/formres.h"
#include "platform/core/owned.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/themes.h"
#include "platform/win/winuser.h"

namespace {

// The line stops one pixel short of (x2, y2), as GDI's LineTo leaves out the end point. Callers
// count on this: Line(c, f, L + 1, T, Rt - 1, T) paints x from L + 1 to Rt - 2 and leaves both
// corners open.
void Line(TCanvas* c, TColor color, int x1, int y1, int x2, int y2) {
  c->Pen()->SetColor(color);
  c->MoveTo(x1, y1);
  c->LineTo(x2, y2);
}

}  // namespace

// ---------------------------------------------------------------------------------
// TRzCustomButton

TRzCustomButton::TRzCustomButton(TComponent* AOwner) : TCustomControl(AOwner) {
  // No csClickEvents: the button raises its click itself.
  controlStyle_ = {csCaptureMouse, csSetCaption, csDoubleClicks, csReplicatable, csReflector};
  SetBoundsQuiet(0, 0, 115, 17);
  SetTabStop(true);
}

// The message needs a window handle, so it follows the inherited CreateWnd. With UIS_INITIALIZE
// Windows sets or clears the two hide flags by the last input event, so focus dots and accelerator
// underlines show after keyboard use but not after a mouse click.
void TRzCustomButton::CreateWnd() {
  TCustomControl::CreateWnd();
  if (OsVersionAtLeast(osrWin2000))
    SendMessageA(handle_, WM_CHANGEUISTATE, MAKEWPARAM(UIS_INITIALIZE, UISF_HIDEFOCUS | UISF_HIDEACCEL), 0);
}

// The property and the system must both agree. The answer is worked out on each call, so callers
// do not cache it.
bool TRzCustomButton::UsesThemes() { return themeAware_ && ThemesEnabled(); }

void TRzCustomButton::Click() { TCustomControl::Click(); }

// Each generated setter returns early on an unchanged value, which spares a repaint. Otherwise it
// only marks the window dirty, so several changes in a row end in one paint.
#define RZ_BUTTON_WRITER(Name, Type, field) \
  void TRzCustomButton::Set##Name(Type v) { \
    if (field == v) return;                 \
    field = v;                              \
    Invalidate();                           \
  }
RZ_BUTTON_WRITER(AlignmentVertical, TAlignmentVertical, alignmentVertical_)
RZ_BUTTON_WRITER(HotTrackColor, TColor, hotTrackColor_)
RZ_BUTTON_WRITER(HotTrackColorType, TRzHotTrackColorType, hotTrackColorType_)
RZ_BUTTON_WRITER(HighlightColor, TColor, highlightColor_)
RZ_BUTTON_WRITER(LightTextStyle, bool, lightTextStyle_)
RZ_BUTTON_WRITER(TextStyle, TTextStyle, textStyle_)
RZ_BUTTON_WRITER(TextHighlightColor, TColor, textHighlightColor_)
RZ_BUTTON_WRITER(TextShadowColor, TColor, textShadowColor_)
RZ_BUTTON_WRITER(TextShadowDepth, int, textShadowDepth_)
RZ_BUTTON_WRITER(HotTrack, bool, hotTrack_)
RZ_BUTTON_WRITER(ThemeAware, bool, themeAware_)
RZ_BUTTON_WRITER(Transparent, bool, transparent_)
#undef RZ_BUTTON_WRITER

void TRzCustomButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (Button == mbLeft && Enabled()) {
    SetFocus();
    // The press starts only if the focus really arrived, since SetFocus can run other controls'
    // exit code that moves it elsewhere. Without this test a button that failed to get the focus
    // would still look pressed and click on release.
    if (Focused()) {
      pressed_ = true;
      RepaintButton();
      dragging_ = true;
    }
  }
  TCustomControl::MouseDown(Button, Shift, X, Y);
}

void TRzCustomButton::MouseMove(TShiftState Shift, int X, int Y) {
  TCustomControl::MouseMove(Shift, X, Y);
  // Dragging the held mouse off the button lifts the pressed look, and moving back restores it.
  // dragging_ stays set throughout, so the press can still end in a click.
  if (!dragging_) return;
  // The row just below the button still counts as inside.
  bool inside = X >= 0 && X < ClientWidth() && Y >= 0 && Y <= ClientHeight();
  if (inside != pressed_) {
    pressed_ = inside;
    RepaintButton();
  }
}

void TRzCustomButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (dragging_) {
    // Both flags are cleared before the click, so a paint during the click handler shows the
    // button up and a nested mouse message finds no press in progress. A release outside ends the
    // press without a click. The button must survive ClickButton, because its members are used
    // afterwards.
    dragging_ = false;
    pressed_ = false;
    if (X >= 0 && X < ClientWidth() && Y >= 0 && Y < ClientHeight()) ClickButton();
    RepaintButton();
  }
  TCustomControl::MouseUp(Button, Shift, X, Y);
}

void TRzCustomButton::CMEnabledChanged(TMessage& M) {
  TCustomControl::Dispatch(M);
  // A disabled control cannot keep the focus, so the form is told to let go of it before the
  // window itself is disabled.
  if (!Enabled() && Parent())
    if (TCustomForm* form = GetParentForm()) form->DefocusControl(this, false);
  // At design time the window stays enabled, so that it still receives mouse input while Enabled
  // is being edited.
  if (HandleAllocated() && !ComponentState().Contains(csDesigning)) EnableWindow(handle_, Enabled());
  Invalidate();
}

void TRzCustomButton::CMTextChanged(TMessage& M) {
  TCustomControl::Dispatch(M);
  Repaint();
}

void TRzCustomButton::CMMouseEnter(TMessage& M) {
  // At design time the hover state is never set, so the button keeps its resting look in the
  // designer.
  if (ComponentState().Contains(csDesigning)) return;
  mouseOver_ = true;
  TCustomControl::Dispatch(M);
  if (OnMouseEnter) OnMouseEnter(this);
  // Only the hot-tracked and themed looks change on hover, so the classic look skips the repaint.
  // FALSE leaves the background unerased, which avoids flicker.
  if ((hotTrack_ || UsesThemes()) && HandleAllocated()) {
    TRect r;
    GetHotTrackRect(r);
    InvalidateRect(handle_, &r, FALSE);
  }
}

void TRzCustomButton::CMMouseLeave(TMessage& M) {
  // This runs at design time too, unlike the enter handler, and clearing a flag that was never set
  // does no harm. It is cleared before the event and the repaint, so both see the resting state.
  mouseOver_ = false;
  TCustomControl::Dispatch(M);
  if (OnMouseLeave) OnMouseLeave(this);
  if ((hotTrack_ || UsesThemes()) && HandleAllocated()) {
    TRect r;
    GetHotTrackRect(r);
    InvalidateRect(handle_, &r, FALSE);
  }
}

// For this message WParam carries the device context. A result of 1 tells Windows the erasing is
// done, so a transparent button skips the inherited fill and paints just what
// PaintTransparentBackground chooses.
void TRzCustomButton::WMEraseBkgnd(TMessage& M) {
  if (transparent_) {
    PaintTransparentBackground(reinterpret_cast<HDC>(M.WParam));
    M.Result = 1;
    return;
  }
  TCustomControl::Dispatch(M);
}

void TRzCustomButton::WMSetFocus(TMessage& M) {
  TCustomControl::Dispatch(M);
  FocusRepaint();
}

void TRzCustomButton::WMKillFocus(TMessage& M) {
  TCustomControl::Dispatch(M);
  FocusRepaint();
}

// Measures the wrapped caption, places it vertically, draws the effect copies and then the real
// text on top. Rect is a copy, so moving it here does not affect the caller.
void TRzCustomButton::DrawCaptionText(TCanvas* Canvas, TRect Rect, UINT Flags) {
  Canvas->Brush()->SetStyle(bsClear);
  Canvas->SetFont(Font());
  AnsiString text = Caption();
  // The markers are removed before measuring, so the height belongs to the text that is really
  // drawn. A button without a window passes a null handle.
  if (UiStateHides(HandleAllocated() ? handle_ : nullptr, UISF_HIDEACCEL)) text = StripAccelerators(text);
  TRect calc = Rect;
  // DT_CALCRECT draws nothing; it changes calc to fit the text wrapped at Rect's width. Only the
  // height is used, so Rect keeps its full width for horizontal alignment.
  DrawTextString(Canvas, text, calc, DT_CALCRECT | DT_EXPANDTABS | DT_WORDBREAK | DT_VCENTER | DT_CENTER);
  int h = calc.Height();
  // With Rect from 5 to 20 and a text height of 13, avTop gives 5 to 18, avCenter starts at (5 +
  // 20 - 13) / 2 = 6 and ends at 19, and avBottom starts at 20 - 13 - 1 = 6 and keeps 20 as its
  // end.
  switch (alignmentVertical_) {
    case avTop: Rect.Bottom = Rect.Top + h; break;
    case avCenter:
      Rect.Top = (Rect.Top + Rect.Bottom - h) / 2;
      Rect.Bottom = Rect.Top + h;
      break;
    case avBottom: Rect.Top = Rect.Bottom - h - 1; break;
  }
  if (UseRightToLeftReading()) Flags |= DT_RTLREADING;
  // Rect and Flags are captured by reference, so the copies use the vertical placement and reading
  // order settled above. They must be drawn before Rect is shifted for right alignment below.
  auto drawAt = [&](int dx, int dy, TColor color) {
    TRect r(Rect.Left + dx, Rect.Top + dy, Rect.Right + dx, Rect.Bottom + dy);
    Canvas->Font()->SetColor(color);
    DrawTextString(Canvas, text, r, Flags);
  };
  if (Enabled()) {
    // Both styles put one copy up and left and the other down and right. Raised has the highlight
    // at (-1, -1) and the shadow at (1, 1); recessed swaps the colors. The light style drops the
    // shadow copy in both cases and keeps the highlight.
    if (textStyle_ == tsRaised || textStyle_ == tsRecessed) {
      TColor first = textStyle_ == tsRaised ? textHighlightColor_ : textShadowColor_;
      TColor second = textStyle_ == tsRaised ? textShadowColor_ : textHighlightColor_;
      if (!(lightTextStyle_ && textStyle_ == tsRaised)) drawAt(1, 1, second);
      if (!(lightTextStyle_ && textStyle_ == tsRecessed)) drawAt(-1, -1, first);
    } else if (textStyle_ == tsShadow) {
      // For right-aligned text the shadow moves only down, and the text itself is moved left
      // further below. The distance between them stays the same, for example 2 across and 2 down,
      // while the shadow keeps within the right edge.
      if (Flags & DT_RIGHT) drawAt(0, textShadowDepth_, textShadowColor_);
      else drawAt(textShadowDepth_, textShadowDepth_, textShadowColor_);
    }
    // drawAt leaves its own color in the canvas font, so the real one is set again before the
    // final draw.
    Canvas->Font()->SetColor(Font()->Color());
    if (Flags & DT_RIGHT) {
      Rect.Left -= textShadowDepth_;
      Rect.Right -= textShadowDepth_;
    }
  } else {
    // Disabled text gets no effects. Gray text would vanish on a face of nearly the same gray, so
    // such a face gets the darker color.
    Canvas->Font()->SetColor(ColorsNearlyEqual(Color(), clGrayText) ? cl3DDkShadow : clGrayText);
  }
  DrawTextString(Canvas, text, Rect, Flags);
  // The clear style kept the text background unpainted; solid is put back for later fills on this
  // canvas.
  Canvas->Brush()->SetStyle(bsSolid);
}

// The handlers pass messages on through the qualified TCustomControl::Dispatch, which bypasses
// this switch. A plain Dispatch call there would come back to the same handler without end.
void TRzCustomButton::Dispatch(TMessage& M) {
  switch (M.Msg) {
    case CM_ENABLEDCHANGED: CMEnabledChanged(M); break;
    case CM_TEXTCHANGED: CMTextChanged(M); break;
    case CM_MOUSEENTER: CMMouseEnter(M); break;
    case CM_MOUSELEAVE: CMMouseLeave(M); break;
    case WM_ERASEBKGND: WMEraseBkgnd(M); break;
    case WM_SETFOCUS: WMSetFocus(M); break;
    case WM_KILLFOCUS: WMKillFocus(M); break;
    default: TCustomControl::Dispatch(M);
  }
}

// ---------------------------------------------------------------------------------
// TRzButton

TRzButton::TRzButton(TComponent* AOwner) : TRzCustomButton(AOwner) {
  SetBoundsQuiet(0, 0, 75, 25);
  SetParentColor(false);
  SetColor(clBtnFace);
}

// The defaults repeat the values set by the constructors and field initializers. VCL streaming
// leaves out a property that equals its default, so a default changed here alone would make loaded
// buttons differ from saved ones.
void TRzButton::Publish(TPublisher<TRzButton>& p) {
  using C = TRzButton;
  using B = TRzCustomButton;
  p.Prop("Alignment", &C::Alignment, &C::SetAlignment).Default(taCenter);
  p.Prop("AlignmentVertical", &B::AlignmentVertical, &B::SetAlignmentVertical).Default(avCenter);
  p.Prop("AllowAllUp", &C::AllowAllUp, &C::SetAllowAllUp).Default(0);
  p.Prop("Cancel", &C::Cancel, &C::SetCancel).Default(0);
  p.Prop("Caption", &TControl::Caption, &TControl::SetCaption);
  // Color is written only when it does not come from the parent; otherwise loading it would fix a
  // color that should follow the parent. Font works the same way.
  p.Prop("Color", &TControl::Color, &TControl::SetColor).Default(clBtnFace).StoredUnlessDefault([](TObject* o) {
    return !static_cast<TControl*>(o)->ParentColor();
  });
  p.Prop("Default", &C::Default, &C::SetDefault).Default(0);
  p.Prop("Down", &C::Down, &C::SetDown).Default(0);
  p.Prop("DropDownOnEnter", &C::DropDownOnEnter, &C::SetDropDownOnEnter).Default(1);
  p.Object("Font", &TControl::Font).Stored([](TObject* o) { return !static_cast<TControl*>(o)->ParentFont(); });
  p.Prop("FrameColor", &C::FrameColor, &C::SetFrameColor).Default(cl3DDkShadow);
  p.Prop("GroupIndex", &C::GroupIndex, &C::SetGroupIndex).Default(0);
  p.Prop("HighlightColor", &B::HighlightColor, &B::SetHighlightColor).Default(clHighlight);
  p.Prop("HotTrack", &B::HotTrack, &C::SetHotTrack).Default(0);
  p.Prop("HotTrackColor", &B::HotTrackColor, &B::SetHotTrackColor).Default(0x149BF0);
  p.Prop("HotTrackColorType", &B::HotTrackColorType, &B::SetHotTrackColorType).Default(htctActual);
  p.Prop("LightTextStyle", &B::LightTextStyle, &B::SetLightTextStyle).Default(0);
  p.Prop("ModalResult", &C::ModalResult, &C::SetModalResult).Default(0);
  p.Prop("ParentColor", &TControl::ParentColor, &TControl::SetParentColor).Default(0);
  p.Prop("ParentFont", &TControl::ParentFont, &TControl::SetParentFont).Default(1);
  p.Prop("ShowDownPattern", &C::ShowDownPattern, &C::SetShowDownPattern).Default(1);
  p.Prop("ShowFocusRect", &C::ShowFocusRect, &C::SetShowFocusRect).Default(1);
  p.Prop("TabStop", &TWinControl::TabStop, &TWinControl::SetTabStop).Default(1);
  p.Prop("TextHighlightColor", &B::TextHighlightColor, &B::SetTextHighlightColor).Default(clBtnHighlight);
  p.Prop("TextShadowColor", &B::TextShadowColor, &B::SetTextShadowColor).Default(clBtnShadow);
  p.Prop("TextShadowDepth", &B::TextShadowDepth, &B::SetTextShadowDepth).Default(2);
  p.Prop("TextStyle", &B::TextStyle, &B::SetTextStyle).Default(tsNormal);
  p.Prop("ThemeAware", &B::ThemeAware, &B::SetThemeAware).Default(1);
  p.Event("OnMouseEnter", &B::OnMouseEnter);
  p.Event("OnMouseLeave", &B::OnMouseLeave);
}

// FrameFlat is accepted when a form is read and lands in SetHotTrack. It has no writer and its
// has-data flag is false, so it is never written out.
void TRzButton::DefineProperties(TFiler* Filer) {
  TRzCustomButton::DefineProperties(Filer);
  Filer->DefineProperty(
      "FrameFlat", [this](TReader* r) { SetHotTrack(r->ReadBoolean()); }, nullptr, false);
}

void TRzButton::CreateWnd() {
  TRzCustomButton::CreateWnd();
  // Until a focus message says otherwise, the default button is the one with the default look. A
  // recreated window starts from this state again.
  active_ = default_;
}

// Transparent is set on every call, even when HotTrack does not change, so the two stay in step.
// TRUE asks for the background to be erased, which lets WMEraseBkgnd renew the corners that the
// hot-track look leaves unpainted.
void TRzButton::SetHotTrack(bool v) {
  if (v != HotTrack()) TRzCustomButton::SetHotTrack(v);
  SetTransparent(v);
  if (HandleAllocated()) {
    TRect r = ClientRect();
    InvalidateRect(handle_, &r, TRUE);
  }
}

#define RZ_RZBUTTON_WRITER(Name, Type, field) \
  void TRzButton::Set##Name(Type v) {         \
    if (field == v) return;                   \
    field = v;                                \
    Invalidate();                             \
  }
RZ_RZBUTTON_WRITER(FrameColor, TColor, frameColor_)
RZ_RZBUTTON_WRITER(ShowDownPattern, bool, showDownPattern_)
RZ_RZBUTTON_WRITER(ShowFocusRect, bool, showFocusRect_)
#undef RZ_RZBUTTON_WRITER

void TRzButton::SetAlignment(TAlignment v) {
  if (alignment_ == CheckedEnum(v)) return;
  alignment_ = v;
  Invalidate();
}

// Sending the current active control through the form as a focus change lets the buttons work out
// active_ again in CMFocusChanged. Without a window there is nothing to update yet, as CreateWnd
// copies default_.
void TRzButton::SetDefault(bool v) {
  default_ = v;
  if (!HandleAllocated()) return;
  if (TCustomForm* form = GetParentForm())
    form->Perform(CM_FOCUSCHANGED, 0, reinterpret_cast<LPARAM>(form->ActiveControl()));
}

void TRzButton::SetAllowAllUp(bool v) {
  if (allowAllUp_ == v) return;
  allowAllUp_ = v;
  UpdateExclusive();
}

// Joining a group broadcasts at once: if this button is down, a member that is also down goes up,
// and the members take over this button's AllowAllUp.
void TRzButton::SetGroupIndex(int v) {
  if (groupIndex_ == v) return;
  groupIndex_ = v;
  UpdateExclusive();
}

// Down has meaning only in a group, so index 0 forces it to false. A down button refuses to go up
// while AllowAllUp is false, and then only another member's broadcast releases it. down_ must be
// set before UpdateExclusive, because the receivers read it from the sender.
void TRzButton::SetDown(bool v) {
  if (groupIndex_ == 0) v = false;
  if (v == down_) return;
  if (down_ && !allowAllUp_ && groupIndex_ != 0) return;
  down_ = v;
  state_ = v ? 3 : 0;
  Invalidate();
  if (v) UpdateExclusive();
}

// The broadcast goes to the parent's children, so equal indexes under different parents are
// separate groups.
void TRzButton::UpdateExclusive() {
  if (groupIndex_ == 0 || !Parent()) return;
  TMessage m = MakeMessage(RZ_BUTTONPRESSED, static_cast<WPARAM>(groupIndex_), reinterpret_cast<LPARAM>(this));
  Parent()->Broadcast(m);
}

// Say A and B share group 1 and A is down. Clicking B sets B down and broadcasts 1; B skips its
// own message, and A finds both down and goes up. The fields are written directly because SetDown
// would refuse while AllowAllUp is false, and a setter for AllowAllUp would broadcast again.
void TRzButton::RZButtonPressed(TMessage& M) {
  auto* sender = reinterpret_cast<TRzButton*>(M.LParam);
  if (static_cast<int>(M.WParam) != groupIndex_ || sender == this || !sender) return;
  if (sender->Down() && down_) {
    down_ = false;
    state_ = 0;
    Invalidate();
  }
  allowAllUp_ = sender->AllowAllUp();
}

// A grouped button changes its Down state first, so the click handler sees the new value.
// clicking_ keeps the dark frame in PaintClassicLook for paints made during the handler, and the
// Finally guard clears it even if the handler throws. The button must therefore outlive its own
// click.
void TRzButton::ClickButton() {
  if (groupIndex_ == 0) RepaintButton();
  else SetDown(!down_);
  clicking_ = true;
  auto done = Finally([&] { clicking_ = false; });
  Click();
}

void TRzButton::Click() {
  // As the result is set before the handler runs, the handler can still change it, for instance to
  // keep a dialog open.
  if (TCustomForm* form = GetParentForm()) form->SetModalResult(modalResult_);
  TRzCustomButton::Click();
}

void TRzButton::KeyDown(Word& Key, TShiftState Shift) {
  // Alt+Space is left alone because Windows uses it for the window menu. keyToggle_ records that
  // Space went down on this button, which KeyUp requires before it clicks.
  if (Key == VK_SPACE && !Shift.Contains(ssAlt)) {
    keyToggle_ = true;
    pressed_ = true;
    Repaint();
  }
  TRzCustomButton::KeyDown(Key, Shift);
}

void TRzButton::KeyUp(Word& Key, TShiftState Shift) {
  if (Key == VK_SPACE) {
    // The pressed look ends before the click, so the button is shown up while the handler runs.
    pressed_ = false;
    if (keyToggle_) ClickButton();
    Repaint();
  }
  TRzCustomButton::KeyUp(Key, Shift);
}

// Losing the focus cancels a Space press without a click. The inherited handler repaints while
// pressed_ is still set, so another repaint must follow the reset. During destruction only the
// inherited handling runs.
void TRzButton::WMKillFocusButton(TMessage& M) {
  if (ComponentState().Contains(csDestroying)) {
    TRzCustomButton::Dispatch(M);
    return;
  }
  TRzCustomButton::Dispatch(M);
  keyToggle_ = false;
  pressed_ = false;
  Repaint();
}

void TRzButton::CMDialogKey(TMessage& M) {
  // active_ is passed instead of default_: while another button has the focus, the default button
  // is not active and leaves the key to that one. This path calls Click directly, so a grouped
  // button does not change its Down state.
  if (ClickedByDialogKey(this, M, active_, cancel_)) {
    Click();
    M.Result = 1;
  } else {
    TRzCustomButton::Dispatch(M);
  }
}

void TRzButton::CMDialogChar(TMessage& M) { CMDialogKey(M); }

// LParam is the control that now has the focus. With an edit focused, the default button is
// active; once another TRzButton or TButton takes the focus, that one becomes active and the
// default button gives up the look. It repaints only when the answer changes.
void TRzButton::CMFocusChanged(TMessage& M) {
  if (ComponentState().Contains(csDestroying)) return;
  auto* sender = reinterpret_cast<TWinControl*>(M.LParam);
  bool active = (Is<TRzButton>(sender) || Is<TButton>(sender)) ? sender == this : default_;
  if (active != active_) {
    active_ = active;
    Repaint();
  }
  TRzCustomButton::Dispatch(M);
}

// Excludes three overlapping rectangles so that the parent's image reaches just the edge. At 75 by
// 25, enabled, they are (1, 1, 74, 24), (0, 2, 75, 23) and (2, 0, 73, 25), which leaves three
// pixels in each corner. When disabled they are one pixel smaller on each side, so the outer rim
// shows the parent too.
void TRzButton::PaintTransparentBackground(HDC DC) {
  if (!Transparent()) return;
  TRect r = ClientRect();
  int by = Enabled() ? 1 : 2;
  r = TRect(r.Left + by, r.Top + by, r.Right - by, r.Bottom - by);
  ExcludeClipRect(DC, r.Left, r.Top, r.Right, r.Bottom);
  r = TRect(r.Left - 1, r.Top + 1, r.Right + 1, r.Bottom - 1);
  ExcludeClipRect(DC, r.Left, r.Top, r.Right, r.Bottom);
  r = TRect(r.Left + 2, r.Top - 2, r.Right - 2, r.Bottom + 2);
  ExcludeClipRect(DC, r.Left, r.Top, r.Right, r.Bottom);
  PaintParentImage(this, DC);
  // The clip region is removed again, or later drawing on this device context would stay confined
  // to the edge.
  SelectClipRgn(DC, nullptr);
}

// A 75 by 25 button gives (5, 5, 70, 20). Only the classic look moves its caption by one pixel
// when pressed. In a group PressedNow is used, so the caption also stays moved while the button is
// down.
void TRzButton::GetCaptionRect(TRect& Rect) {
  TRect c = ClientRect();
  Rect = TRect(c.Left + 5, c.Top + 5, c.Right - 5, c.Bottom - 5);
  if (!HotTrack() && !UsesThemes()) {
    bool pressed = groupIndex_ == 0 ? pressed_ : PressedNow();
    if (pressed) Rect = TRect(Rect.Left + 1, Rect.Top + 1, Rect.Right + 1, Rect.Bottom + 1);
  }
}

void TRzButton::DrawCaption() {
  TAlignment a = alignment_;
  if (UseRightToLeftReading()) {
    if (a == taLeftJustify) a = taRightJustify;
    else if (a == taRightJustify) a = taLeftJustify;
  }
  // Indexed by TAlignment, so the order must stay left, right, center.
  static const UINT kAlign[] = {DT_LEFT, DT_RIGHT, DT_CENTER};
  TRect r;
  GetCaptionRect(r);
  DrawCaptionText(Canvas(), r, kAlign[a] | DT_WORDBREAK | DT_EXPANDTABS);
}

// Makes a checkerboard of the face color and a dot color. ColorToRGB resolves system colors first,
// so a face that comes out as silver gets gray dots instead of invisible silver ones. The even
// size lets the tiles join without a seam.
void TRzButton::MakeDownPattern(TBitmap* Bitmap) {
  Bitmap->SetSize(8, 8);
  TCanvas* c = Bitmap->Canvas();
  c->Brush()->SetColor(Color());
  c->FillRect(TRect(0, 0, 8, 8));
  TColor dot = ColorToRGB(Color()) == clSilver ? clGray : clSilver;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      if ((x + y) % 2 == 0) c->SetPixels(x, y, dot);
}

// Paints from the outside in: a one-pixel rim, a one-pixel frame, then the face. R is a copy, so
// Paint must inset its own rectangle by those two pixels afterwards.
void TRzButton::PaintHotTrackLook(TRect R) {
  TCanvas* c = Canvas();
  bool enabled = Enabled();
  TColor color = Color();
  TColor p = Parent() ? Parent()->Color() : clBtnFace;
  // The outer rim, with cut corners.
  {
    // The rim is derived from the parent's color, darker at the top left and lighter at the bottom
    // right, so the button seems set into its surface. When disabled it equals the parent's color
    // and disappears.
    TColor ul = enabled ? ShadeColor(p, 20) : p, lr = enabled ? TintColor(p, 20) : p;
    int L = R.Left, T = R.Top, Rt = R.Right, B = R.Bottom;
    // At 75 by 25 the left side covers y from 2 to 22, and the single pixels at (1, 1), (73, 1),
    // (1, 23) and (73, 23) round the corners. The pixels outside them keep the erased background.
    Line(c, ul, L, T + 2, L, B - 2);
    Line(c, ul, L + 2, T, Rt - 2, T);
    Line(c, lr, Rt - 1, T + 2, Rt - 1, B - 2);
    Line(c, lr, L + 2, B - 1, Rt - 2, B - 1);
    c->SetPixels(L + 1, T + 1, ul);
    c->SetPixels(Rt - 2, T + 1, ul);
    c->SetPixels(L + 1, B - 2, ul);
    c->SetPixels(Rt - 2, B - 2, lr);
  }
  R = TRect(R.Left + 1, R.Top + 1, R.Right - 1, R.Bottom - 1);
  // The inner frame, corners left open.
  {
    TColor f = enabled ? frameColor_ : color == clBtnFace ? TintColor(clBtnShadow, 30) : ShadeColor(color, 80);
    int L = R.Left, T = R.Top, Rt = R.Right, B = R.Bottom;
    Line(c, f, L, T + 1, L, B - 1);
    Line(c, f, L + 1, T, Rt - 1, T);
    Line(c, f, Rt - 1, T + 1, Rt - 1, B - 1);
    Line(c, f, L + 1, B - 1, Rt - 1, B - 1);
  }
  R = TRect(R.Left + 1, R.Top + 1, R.Right - 1, R.Bottom - 1);
  // The two bottom rows are shaded step by step as a soft lower edge, and the gradient fills the
  // rest. Without a full-color display a flat fill replaces the gradient.
  auto hotFace = [&] {
    Line(c, ShadeColor(color, 20), R.Left, R.Bottom - 2, R.Right, R.Bottom - 2);
    Line(c, ShadeColor(color, 30), R.Left, R.Bottom - 1, R.Right, R.Bottom - 1);
    TRect face(R.Left, R.Top, R.Right, R.Bottom - 2);
    if (FullColorDisplay) {
      DrawGradient(c, face, gdHorizontalEnd, TintColor(color, 30), ShadeColor(color, 10), 1);
    } else {
      c->Brush()->SetColor(color);
      c->FillRect(face);
    }
  };
  // The order decides which state wins: disabled, pressed, hover, plain, default. Pressed must
  // come before hover, since the mouse is normally over a button being pressed.
  if (!enabled) {
    c->Brush()->SetColor(color);
    c->FillRect(R);
  } else if (PressedNow()) {
    c->Brush()->SetColor(ShadeColor(color, 10));
    c->FillRect(R);
  } else if (mouseOver_) {
    hotFace();
    if (HotTrackColorType() == htctActual) {
      PaintHighlightRim(c, R, gdHorizontalEnd, BlendByAlpha(0xFFFFFF, HotTrackColor(), 190), HotTrackColor());
    } else {
      TColor o = OppositeHueColor(HotTrackColor(), 180);
      PaintHighlightRim(c, R, gdHorizontalEnd, o, ShadeColor(o, 30));
    }
  } else if (groupIndex_ != 0 || (!active_ && !Focused())) {
    hotFace();
  } else {
    hotFace();
    TColor b = TintColor(color, 30);
    // A highlight close to the button face color would not stand out, so it is darkened first.
    TColor h = ColorsNearlyEqual(HighlightColor(), clBtnFace) ? ShadeColor(HighlightColor(), 30) : HighlightColor();
    PaintHighlightRim(c, R, gdHorizontalEnd, BlendByAlpha(h, b, 60), BlendByAlpha(h, b, 160));
  }
}

void TRzButton::PaintClassicLook(TRect& R) {
  TCanvas* c = Canvas();
  // The dark frame marks the active or focused button. It goes away while the button is held, and
  // clicking_ brings it back for the click itself. Grouped buttons never get it.
  if (groupIndex_ == 0 && (((active_ || Focused()) && !pressed_) || clicking_))
    R = PaintSides(c, R, clWindowFrame, clWindowFrame, sdAllSides);
  TColor color = Color();
  // The plain button color uses the standard edges; any other color needs edges derived from it. R
  // shrinks to what lies inside them, and Paint uses that result for the down pattern.
  if (color == clBtnFace) {
    if (groupIndex_ == 0) R = PaintButtonEdge(c, R, pressed_);
    else R = PaintBorder(c, R, PressedNow() ? fsLowered : fsButtonUp);
  } else {
    if (groupIndex_ == 0) R = PaintColorButtonEdge(c, R, color, pressed_);
    else if (PressedNow()) R = PaintColorBorder(c, R, color, fsLowered);
    else R = PaintColorButtonEdge(c, R, color, false);
  }
  c->Brush()->SetColor(color);
  c->FillRect(R);
}

// Themes take precedence over the hot-track look, and that over the classic one. The down pattern,
// caption and focus dots follow in this order, as each is drawn over the one before.
void TRzButton::Paint() {
  TCanvas* c = Canvas();
  TRect client = ClientRect();
  int inset = (HotTrack() || UsesThemes()) ? 3 : 4;
  TRect focus(client.Left + inset, client.Top + inset, client.Right - inset, client.Bottom - inset);
  if (groupIndex_ != 0 && PressedNow()) focus = TRect(focus.Left + 1, focus.Top + 1, focus.Right + 1, focus.Bottom + 1);
  TRect R = client;
  if (UsesThemes()) {
    int state = !Enabled()                                       ? PBS_DISABLED
                : PressedNow()                                   ? PBS_PRESSED
                : mouseOver_                                     ? PBS_HOT
                : (groupIndex_ != 0 || (!active_ && !Focused())) ? PBS_NORMAL
                                                                 : PBS_DEFAULTED;
    HTHEME t = OpenThemeData(handle_, u"BUTTON");
    // Theme parts with see-through areas, such as rounded corners, need the parent's background
    // underneath, so it is drawn first.
    if (IsThemeBackgroundPartiallyTransparent(t, BP_PUSHBUTTON, state))
      DrawThemeParentBackground(handle_, c->Handle(), &R);
    DrawThemeBackground(t, c->Handle(), BP_PUSHBUTTON, state, &R, nullptr);
    CloseThemeData(t);
  } else if (HotTrack()) {
    PaintHotTrackLook(R);
    R = TRect(R.Left + 2, R.Top + 2, R.Right - 2, R.Bottom - 2);
  } else {
    PaintClassicLook(R);
  }
  if (groupIndex_ != 0 && state_ == 3 && showDownPattern_) {
    auto pattern = MakeOwned<TBitmap>();
    MakeDownPattern(pattern.get());
    c->Brush()->SetBitmap(pattern.get());
    // Locals are destroyed in reverse order, so this guard detaches the bitmap from the brush
    // before pattern frees it. Declared the other way round, the brush would briefly refer to a
    // deleted bitmap.
    auto unset = Finally([&] { c->Brush()->SetBitmap(nullptr); });
    c->FillRect(R);
  }
  c->SetFont(Font());
  c->Brush()->SetColor(Color());
  DrawCaption();
  if (!UiStateHides(handle_, UISF_HIDEFOCUS) && Focused() && showFocusRect_) PaintFocusDots(c, focus);
}

// WM_KILLFOCUS is caught here first and still reaches the base's WMKillFocus, because
// WMKillFocusButton passes it to TRzCustomButton::Dispatch.
void TRzButton::Dispatch(TMessage& M) {
  switch (M.Msg) {
    case CM_DIALOGKEY: CMDialogKey(M); break;
    case CM_DIALOGCHAR: CMDialogChar(M); break;
    case CM_FOCUSCHANGED: CMFocusChanged(M); break;
    case WM_KILLFOCUS: WMKillFocusButton(M); break;
    case RZ_BUTTONPRESSED: RZButtonPressed(M); break;
    default: TRzCustomButton::Dispatch(M);
  }
}
