/*
 * Shows a text label that can blink, pass its accelerator key on to another control and act as a
 * link. The base class keeps the display settings, the timer-driven blink phase and the message
 * handling, and its setters ask for a new measurement, a repaint or both. TVxCustomSimpleLabel
 * does that work: it sizes itself to the text, paints according to the phase and, on a click,
 * follows its jump mode. While the component is loading, measuring and painting are held back, and
 * Loaded makes up for the sizing.
 */
#include "auxlibs/vx/vxlabel.h"

#include "auxlibs/vx/vxsysutils.h"
#include "platform/core/formres.h"
#include "platform/core/owned.h"
#include "platform/shell/shellapi.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/stdctrls.h"

namespace {

constexpr TCursor kHandPoint = -21;

UINT AlignmentFlags(TVxAlignment a) {
  const UINT horizontal[] = {DT_LEFT, DT_CENTER, DT_RIGHT};
  const UINT vertical[] = {DT_TOP, DT_VCENTER, DT_BOTTOM};
  // Depends on the order of TVxAlignment: agCenterRight is 5, so 5 % 3 = 2 picks DT_RIGHT and 5 /
  // 3 = 1 picks DT_VCENTER.
  return horizontal[a % 3] | vertical[a / 3];
}

}  // namespace

// ---------------------------------------------------------------------------------
// TVxBaseLabel

TVxBaseLabel::TVxBaseLabel(TComponent* AOwner) : TVxBaseGraphicControl(AOwner) {
  // Calls the inherited setter directly, which skips the AdjustBounds of this class's own
  // SetAutoSize while the derived part is not yet constructed.
  TVxBaseGraphicControl::SetAutoSize(true);
}

TVxBaseLabel::~TVxBaseLabel() {
  BeforeDestructionOnce();
  // The timer calls back into this label, so it must not outlive it.
  FreeAndNil(timer_);
}

void TVxBaseLabel::SetShowAccelChar(bool Value) {
  if (Value == showAccelChar_) return;
  showAccelChar_ = Value;
  UpdateView();
}

void TVxBaseLabel::SetMultiLine(bool Value) {
  if (Value == multiLine_) return;
  multiLine_ = Value;
  RefreshView();
}

void TVxBaseLabel::SetAlignment(TVxAlignment Value) {
  if (Value == alignment_) return;
  alignment_ = Value;
  RefreshView();
}

void TVxBaseLabel::SetOptions(TVxLabelOptions Value) {
  if (Value == options_) return;
  options_ = Value;
  RefreshView();
}

void TVxBaseLabel::SetAutoSize(bool Value) {
  if (Value == AutoSize()) return;
  TVxBaseGraphicControl::SetAutoSize(Value);
  AdjustBounds();
}

void TVxBaseLabel::SetTwinkle(bool Value) {
  if (Value == twinkle_) return;
  twinkle_ = Value;
  FreeAndNil(timer_);
  if (Value) {
    timer_ = new TVxTimer(static_cast<Word>(twinkleVisible_), useGlobalTimer_, Enabled(),
                          TNotifyEvent(this, &TVxBaseLabel::TwinkleTick));
  } else {
    // The label may be in its dark phase when blinking stops; without this it could stay unseen.
    visiblePhase_ = true;
    UpdateView();
  }
}

void TVxBaseLabel::TwinkleTick(TObject*) {
  if (!timer_) return;
  // The phase flips first, so the new interval is the length of the phase now starting. With 700
  // visible and 200 invisible, the tick that hides the text asks for the next one after 200.
  visiblePhase_ = !visiblePhase_;
  timer_->ChangeInterval(static_cast<Word>(visiblePhase_ ? twinkleVisible_ : twinkleInVisible_));
  UpdateView();
}

void TVxBaseLabel::SetFontSmoothing(bool Value) {
  if (Value == fontSmoothing_) return;
  fontSmoothing_ = Value;
  ApplyFontSmoothing();
}

bool TVxBaseLabel::ApplyFontSmoothing() {
  LOGFONTA lf{};
  GetObjectA(Font()->Handle(), sizeof lf, &lf);
  // Leaves the font alone when it already agrees, which also covers other non-antialiased
  // qualities while smoothing is off. CM_FONTCHANGED calls this method too, so without the early
  // return replacing the font here could set off yet another replacement.
  if ((lf.lfQuality == ANTIALIASED_QUALITY) == fontSmoothing_) return false;
  lf.lfQuality = fontSmoothing_ ? ANTIALIASED_QUALITY : DEFAULT_QUALITY;
  Font()->SetHandle(CreateFontIndirectA(&lf));
  return true;
}

void TVxBaseLabel::SetFocusControl(TWinControl* Value) {
  focusControl_ = Value;
  // Asks to be told when the control is destroyed; Notification then clears the pointer, which
  // would dangle otherwise.
  if (Value) Value->FreeNotification(this);
}

Word TVxBaseLabel::DrawTextOptionFlags() const {
  Word flags = 0;
  if (options_.Contains(loPathEllipsis)) flags |= DT_PATH_ELLIPSIS;
  if (options_.Contains(loEndEllipsis)) flags |= DT_END_ELLIPSIS;
  if (options_.Contains(loEditControl)) flags |= DT_EDITCONTROL;
  return flags;
}

void TVxBaseLabel::FontChanged(TObject*) {}

void TVxBaseLabel::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case CM_DIALOGCHAR: {
      AnsiString text;
      GetCaptionText(text);
      // The label cannot take the focus itself, so its accelerator moves it to focusControl_. If
      // any condition fails the message goes the inherited way, and a result of 1 marks the key as
      // used.
      if (showAccelChar_ && focusControl_ && Enabled() && IsAccel(static_cast<WORD>(Message.WParam), text) &&
          focusControl_->CanFocus()) {
        focusControl_->SetFocus();
        Message.Result = 1;
        return;
      }
      TVxBaseGraphicControl::Dispatch(Message);
      break;
    }
    case CM_FONTCHANGED:
      // Smoothing is settled before the inherited handling and FontChanged, so both work with the
      // final font.
      ApplyFontSmoothing();
      TVxBaseGraphicControl::Dispatch(Message);
      FontChanged(Font());
      break;
    case CM_TEXTCHANGED:
      TVxBaseGraphicControl::Dispatch(Message);
      // The size depends on the text, so it is measured again before the repaint.
      AdjustBounds();
      UpdateView();
      break;
    default: TVxBaseGraphicControl::Dispatch(Message);
  }
}

void TVxBaseLabel::Notification(TComponent* AComponent, TOperation Operation) {
  TVxBaseGraphicControl::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == focusControl_) focusControl_ = nullptr;
}

// ---------------------------------------------------------------------------------
// TVxCustomSimpleLabel

TVxCustomSimpleLabel::TVxCustomSimpleLabel(TComponent* AOwner) : TVxBaseLabel(AOwner), font3D_(new TVx3DCaption) {
  // FontChanged thus serves both fonts and tells them apart by its sender.
  font3D_->OnChange = TNotifyEvent(this, &TVxCustomSimpleLabel::FontChanged);
}

TVxCustomSimpleLabel::~TVxCustomSimpleLabel() {
  BeforeDestructionOnce();
  // Detached first, so that freeing the object cannot call back into a label being destroyed.
  font3D_->OnChange = nullptr;
  FreeAndNil(font3D_);
}

void TVxCustomSimpleLabel::SetInActiveColor(TColor Value) {
  inActiveColor_ = Value;
  if (legacyJump_) Font()->SetColor(Value);
}

void TVxCustomSimpleLabel::SetJumpUnderline(bool Value) {
  jumpUnderline_ = Value;
  if (legacyJump_ && Value) Font()->SetStyle(Font()->Style() + TFontStyles{fsUnderline});
}

void TVxCustomSimpleLabel::SetJumpMode(TVxJumpModes Value) {
  jumpMode_ = Value;
  // A jmNone read from the form must not run the reset below, which would replace the loaded font
  // colour with black.
  if (ComponentState().Contains(csLoading) && Value == jmNone) return;
  if (IsJumpLabel()) {
    ApplyJumpLook();
    if (!Designing()) SetCursor(kHandPoint);
    return;
  }
  if (!Designing()) SetCursor(0);
  // The colour from before the jump look is not remembered; leaving a jump mode gives black.
  Font()->SetColor(clBlack);
  if (jumpUnderline_) Font()->SetStyle(Font()->Style() - TFontStyles{fsUnderline});
}

void TVxCustomSimpleLabel::ApplyJumpLook() {
  clickCount_ = 0;
  Font()->SetColor(inActiveColor_);
  if (jumpUnderline_) Font()->SetStyle(Font()->Style() + TFontStyles{fsUnderline});
}

void TVxCustomSimpleLabel::FontChanged(TObject* Font) {
  if (ComponentState().Contains(csLoading)) return;
  // Only a change of the label's own font ends the use of the parent's font; a Font3D change does
  // not. The parameter hides the Font method, hence this->Font().
  if (Font == this->Font()) SetParentFontQuiet(false);
  if (!ComponentState().Contains(csReading)) Canvas()->SetFont(this->Font());
  RefreshView();
}

void TVxCustomSimpleLabel::AdjustBounds() {
  if (!AutoSize() || ComponentState().Contains(csLoading)) return;
  TRect rect = ClientRect();
  const UINT flags = static_cast<UINT>(DrawTextBiDiModeFlags(DrawTextOptionFlags()));
  AnsiString text;
  GetCaptionText(text);
  // Measured with the same option flags, accelerator and multi-line settings that Paint uses; if
  // they drift apart the text no longer fits its bounds.
  MeasureEffectTextOnScreen(text, font3D_, flags, 0, ShowAccelChar(), MultiLine(), Font(), rect);
  // The client rectangle starts at 0,0, so its right and bottom serve as width and height.
  SetBounds(Left(), Top(), rect.Right, rect.Bottom);
}

void TVxCustomSimpleLabel::RefreshView() {
  AdjustBounds();
  UpdateView();
}

bool TVxCustomSimpleLabel::NothingToPaint() {
  AnsiString text;
  GetCaptionText(text);
  return Transparent() && text.empty();
}

void TVxCustomSimpleLabel::Paint() {
  if (painting_ || ComponentState().Contains(csLoading)) return;
  if (NothingToPaint()) {
    if (Designing()) DrawDesignFrame();
    return;
  }
  // Blocks a nested Paint while this one runs; the guard resets the flag on every way out.
  painting_ = true;
  auto done = Finally([&] { painting_ = false; });
  AnsiString text;
  GetCaptionText(text);
  TRect rect = ClientRect();
  if (!Transparent()) FillBackground();
  UINT flags = static_cast<UINT>(DrawTextBiDiModeFlags(0));
  // DrawText honours DT_VCENTER and DT_BOTTOM only for a single line. Multi-line text in the
  // middle or bottom row, from agCenterLeft on, therefore needs AlignEffectText to place its
  // rectangle; the top row needs no shift.
  if (!MultiLine()) flags |= DT_SINGLELINE;
  else if (Alignment() >= agCenterLeft)
    AlignEffectText(Alignment(), text, font3D_, rect, flags, ShowAccelChar(), MultiLine(), Font(), ClientRect());
  flags |= DrawTextOptionFlags() | AlignmentFlags(Alignment()) | DT_EXPANDTABS | DT_WORDBREAK;
  if (!ShowAccelChar()) flags |= DT_NOPREFIX;
  TCanvas* c = Canvas();
  c->Font()->Assign(Font());
  c->Brush()->SetColor(Color());
  c->Font()->SetColor(Font()->Color());
  const Byte state = Enabled() ? vesEnabled : vesDisabledSunken;
  // In the dark phase the text is drawn in TwinkleColor, or left out when that is clNone. The
  // background has been filled by then unless the label is transparent.
  if (VisiblePhase()) {
    DrawEffectText(c, text, font3D_, nullptr, state, flags, rect);
  } else if (TwinkleColor() != clNone) {
    c->Font()->SetColor(TwinkleColor());
    DrawEffectText(c, text, font3D_, nullptr, state, flags, rect);
  }
}

void TVxCustomSimpleLabel::Click() {
  AnsiString caption;
  GetCaptionText(caption);
  const bool hasJump = !IsBlank(jump_);
  HWND owner = Application ? Application->Handle() : nullptr;
  switch (jumpMode_) {
    case jmInternet: {
      AnsiString target = hasJump ? jump_ : caption;
      // Only a caption is turned into a mail link; Jump is used exactly as given.
      if (!hasJump && caption.find('@') != AnsiString::npos) target = "mailto:" + caption;
      const auto result =
          reinterpret_cast<intptr_t>(ShellExecuteA(owner, nullptr, target.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
      // ShellExecute reports failure with values up to 32. The label then gives up jumping and is
      // disabled; jmApplication below ignores the result. Setting the field directly avoids the
      // colour and cursor changes of SetJumpMode.
      if (result <= 32) {
        jumpMode_ = jmNone;
        SetEnabled(false);
      }
      return;
    }
    case jmApplication: {
      const AnsiString target = hasJump ? jump_ : caption;
      ShellExecuteA(owner, nullptr, target.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
      return;
    }
    default: TVxBaseLabel::Click();
  }
}

void TVxCustomSimpleLabel::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (Button == mbLeft && IsJumpLabel()) {
    ++clickCount_;
    Font()->SetColor(activeColor_);
  }
  TVxBaseLabel::MouseDown(Button, Shift, X, Y);
}

void TVxCustomSimpleLabel::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  // Only a label loaded with UseAsJump returns to the inactive colour here; other jump labels keep
  // the active colour given by MouseDown.
  if (Button == mbLeft && legacyJump_) Font()->SetColor(inActiveColor_);
  TVxBaseLabel::MouseUp(Button, Shift, X, Y);
}

void TVxCustomSimpleLabel::ActionChange(TObject* Sender, bool CheckDefaults) {
  // Changes of a linked action reach the label only in jmCustom; the other modes drop them.
  if (jumpMode_ == jmCustom) TVxBaseLabel::ActionChange(Sender, CheckDefaults);
}

void TVxCustomSimpleLabel::Loaded() {
  TVxBaseLabel::Loaded();
  // FontChanged and AdjustBounds do nothing during loading, so the canvas font and the size are
  // brought up to date here.
  Canvas()->SetFont(Font());
  AdjustBounds();
  // Turns the flag read from the form into a jump mode. The direct assignment leaves the loaded
  // font and the cursor untouched.
  if (legacyJump_) jumpMode_ = jmInternet;
}

void TVxCustomSimpleLabel::DefineProperties(TFiler* Filer) {
  TVxBaseLabel::DefineProperties(Filer);
  // With no writer, and false for having data, UseAsJump is accepted from a form but never written
  // back.
  Filer->DefineProperty(
      "UseAsJump", [this](TReader* r) { legacyJump_ = r->ReadBoolean(); }, nullptr, false);
}

void TVxCustomSimpleLabel::Publish(TPublisher<TVxCustomSimpleLabel>& p) {
  using L = TVxCustomSimpleLabel;
  p.Prop("Alignment", &L::Alignment, &L::SetAlignment).Default(agTopLeft);
  // The default of 1 matches the constructor, which switches AutoSize on.
  p.Prop("AutoSize", &TControl::AutoSize, &L::SetAutoSize).Default(1);
  PublishControlLook(p, true);
  p.Reference("FocusControl", &L::FocusControl, &L::SetFocusControl);
  p.Object("Font3D", &L::Font3D);
  p.Prop("MultiLine", &L::MultiLine, &L::SetMultiLine).Default(0);
  p.Prop("ShowAccelChar", &L::ShowAccelChar, &L::SetShowAccelChar).Default(1);
  p.Prop("Transparent", &L::Transparent, &L::SetTransparent).Default(1);
  p.Prop("Twinkle", &L::Twinkle, &L::SetTwinkle).Default(0);
  p.Prop("TwinkleColor", &L::TwinkleColor, &L::SetTwinkleColor).Default(clNone);
  p.Prop("TwinkleVisible", &L::TwinkleVisible, &L::SetTwinkleVisible).Default(700);
  p.Prop("TwinkleInVisible", &L::TwinkleInVisible, &L::SetTwinkleInVisible).Default(700);
  p.Prop("UseGlobalTimer", &L::UseGlobalTimer, &L::SetUseGlobalTimer).Default(0);
}

void TVxSimpleLabel::Publish(TPublisher<TVxSimpleLabel>& p) {
  using L = TVxSimpleLabel;
  // Shown as a property but never written to the form.
  p.Prop("About", &L::About, &L::SetAbout).Stored(false);
  p.Prop("FontSmoothing", &L::FontSmoothing, &L::SetFontSmoothing).Default(0);
  p.Prop("Caption", &TControl::Caption, &TControl::SetCaption);
  p.Prop("Jump", &L::Jump, &L::SetJump);
  p.Prop("ActiveColor", &L::ActiveColor, &L::SetActiveColor).Default(clPurple);
  p.Prop("InActiveColor", &L::InActiveColor, &L::SetInActiveColor).Default(clBlue);
  p.Prop("JumpUnderline", &L::JumpUnderline, &L::SetJumpUnderline).Default(1);
  p.Prop("JumpMode", &L::JumpMode, &L::SetJumpMode).Default(jmNone);
  p.Prop("Options", &L::Options, &L::SetOptions).Default(0);
}
