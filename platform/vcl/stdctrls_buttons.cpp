// Push buttons, check boxes and radio buttons on the platform's "BUTTON" window.
#include "platform/vcl/actnlist.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/stdctrls.h"
#include "platform/win/winuser.h"

// ---------------------------------------------------------------------------------
// TButtonControl

TButtonControl::TButtonControl(TComponent* AOwner) : TWinControl(AOwner) {}

// BS_MULTILINE takes effect through CreateParams, so a change has to rebuild the window. The early
// return spares that when the value stays the same.
void TButtonControl::SetWordWrap(bool v) {
  if (wordWrap_ == v) return;
  wordWrap_ = v;
  RecreateWnd();
}

void TButtonControl::CreateParams(TCreateParams& Params) {
  TWinControl::CreateParams(Params);
  if (wordWrap_) Params.Style |= BS_MULTILINE;
}

// Runs ahead of the Dispatch methods below. It gives a clicked button the focus first and can drop
// the button's own notifications before CNCommand of a descendant acts on them.
void TButtonControl::WndProc(TMessage& M) {
  switch (M.Msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      // The focus comes first, without the click a radio button would send for it;
      // when the focus cannot move (a check on leaving refused), the click is lost.
      if (!ComponentState().Contains(csDesigning) && !Focused()) {
        // SetFocus sends its messages before it returns, so the flag has to span exactly this
        // call. A CN_COMMAND arriving meanwhile ends at the check below.
        clicksDisabled_ = true;
        ::SetFocus(Handle());
        clicksDisabled_ = false;
        if (!Focused()) return;
      }
      break;
    case CN_COMMAND:
      if (clicksDisabled_) return;
      break;
  }
  TWinControl::WndProc(M);
}

// With CheckDefaults set, a control that is already checked keeps its state, and an unchecked one
// takes the action's. Without it the action's state is copied in both cases.
void TButtonControl::ActionChange(TObject* Sender, bool CheckDefaults) {
  TWinControl::ActionChange(Sender, CheckDefaults);
  if (auto* a = dynamic_cast<TCustomAction*>(Sender))
    if (!CheckDefaults || !GetChecked()) SetChecked(a->Checked());
}

// ---------------------------------------------------------------------------------
// TButton

TButton::TButton(TComponent* AOwner) : TButtonControl(AOwner) {
  // This assignment replaces the whole style set left by the base constructor, so a style that is
  // not named here is off.
  controlStyle_ = {csSetCaption, csDoubleClicks};
  SetBoundsQuiet(0, 0, 75, 25);
  SetTabStop(true);
}

// The defaults have to agree with what a new button holds: TabStop has Default(1) because the
// constructor calls SetTabStop(true). The font counts as stored only when it is not taken from the
// parent.
void TButton::Publish(TPublisher<TButton>& p) {
  p.Prop("Cancel", &TButton::Cancel, &TButton::SetCancel).Default(0);
  p.Prop("Caption", &TControl::Caption, &TControl::SetCaption);
  p.Prop("Default", &TButton::Default, &TButton::SetDefault).Default(0);
  p.Object("Font", &TControl::Font).Stored([](TObject* o) { return !static_cast<TControl*>(o)->ParentFont(); });
  p.Prop("ParentFont", &TControl::ParentFont, &TControl::SetParentFont).Default(1);
  p.Prop("ModalResult", &TButton::ModalResult, &TButton::SetModalResult).Default(0);
  p.Prop("WordWrap", &TButtonControl::WordWrap, &TButtonControl::SetWordWrap).Default(0);
  p.Prop("TabStop", &TWinControl::TabStop, &TWinControl::SetTabStop).Default(1);
}

void TButton::CreateParams(TCreateParams& Params) {
  TButtonControl::CreateParams(Params);
  CreateSubClass(Params, "BUTTON");
  Params.Style |= default_ ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
}

// The new window was created with the style of default_, so active_ has to start from the same
// value. The next CM_FOCUSCHANGED works it out again from the focus.
void TButton::CreateWnd() {
  TButtonControl::CreateWnd();
  active_ = default_;
}

void TButton::Click() {
  // The form takes the result first, so OnClick may still change it.
  if (TCustomForm* form = ::GetParentForm(this)) form->SetModalResult(modalResult_);
  TButtonControl::Click();
}

// Sends the form a focus change naming the control that is already active, so that the buttons
// work out active_ and their frame again. Without a window the field is enough, as CreateWnd
// copies it.
void TButton::SetDefault(bool v) {
  if (default_ == v) return;
  default_ = v;
  if (HandleAllocated()) {
    if (TCustomForm* form = ::GetParentForm(this))
      form->Perform(CM_FOCUSCHANGED, 0, reinterpret_cast<LPARAM>(form->ActiveControl()));
  }
}

// Compares just the type bits, so a flag such as BS_MULTILINE does not count as a difference. The
// window is restyled and redrawn only when the type really changes.
void TButton::SetButtonStyle(bool ADefault) {
  if (!HandleAllocated()) return;
  DWORD style = ADefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
  if ((GetWindowLongA(handle_, GWL_STYLE) & BS_TYPEMASK) != style) SendMessageA(handle_, BM_SETSTYLE, style, 1);
}

void TButton::CNCommand(TWMCommand& M) {
  if (M.NotifyCode() == BN_CLICKED) Click();
}

// Decides for both dialog messages whether the button is meant. A button that cannot take the
// focus does not answer. CM_DIALOGCHAR is matched against the caption's accelerator; otherwise
// Enter needs Active and Esc needs Cancel, with no shift key held, so Ctrl+Enter gives false.
bool ClickedByDialogKey(TWinControl* Button, const TMessage& M, bool Active, bool Cancel) {
  if (!Button->CanFocus()) return false;
  if (M.Msg == CM_DIALOGCHAR) return IsAccel(static_cast<WORD>(M.WParam), Button->Caption());
  const auto& k = static_cast<const TWMKey&>(M);
  return ((k.CharCode() == VK_RETURN && Active) || (k.CharCode() == VK_ESCAPE && Cancel)) &&
         KeyDataToShiftState(k.KeyData()).Empty();
}

void TButton::CMDialogKey(TMessage& M) {
  if (ClickedByDialogKey(this, M, active_, cancel_)) {
    Click();
    // A nonzero result marks the key as used. In the other branch the result is left alone and the
    // message goes on to the base class.
    M.Result = 1;
  } else {
    TButtonControl::Dispatch(M);
  }
}

// One handler serves both messages because ClickedByDialogKey tells them apart by M.Msg.
void TButton::CMDialogChar(TMessage& M) { CMDialogKey(M); }

// Settles which button Enter presses. While a TButton has the focus it is that button; with any
// other control, or none, it is the default one. With OK as default and the focus on Cancel, OK
// gets active_ false and Cancel true, so Enter presses Cancel.
void TButton::CMFocusChanged(TMessage& M) {
  auto* sender = reinterpret_cast<TWinControl*>(M.LParam);
  if (dynamic_cast<TButton*>(sender)) active_ = sender == this;
  else active_ = default_;
  SetButtonStyle(active_);
  TButtonControl::Dispatch(M);
}

void TButton::Dispatch(TMessage& M) {
  switch (M.Msg) {
    case CN_COMMAND: CNCommand(static_cast<TWMCommand&>(M)); break;
    case CM_DIALOGKEY: CMDialogKey(M); break;
    case CM_DIALOGCHAR: CMDialogChar(M); break;
    case CM_FOCUSCHANGED: CMFocusChanged(M); break;
    default: TButtonControl::Dispatch(M);
  }
}

// ---------------------------------------------------------------------------------
// TCustomCheckBox

TCustomCheckBox::TCustomCheckBox(TComponent* AOwner) : TButtonControl(AOwner) {
  controlStyle_ = {csSetCaption, csDoubleClicks};
  SetBoundsQuiet(0, 0, 97, 17);
  SetTabStop(true);
}

void TCheckBox::Publish(TPublisher<TCheckBox>& p) {
  p.Prop("Alignment", &TCustomCheckBox::Alignment, &TCustomCheckBox::SetAlignment).Default(lrRightJustify);
  p.Prop("AllowGrayed", &TCustomCheckBox::AllowGrayed, &TCustomCheckBox::SetAllowGrayed).Default(0);
  p.Prop("Caption", &TControl::Caption, &TControl::SetCaption);
  // Checked cannot express the grayed state, so it is stored for cbChecked alone, and State
  // carries the grayed one.
  p.Prop("Checked", &TButtonControl::Checked, &TCustomCheckBox::SetChecked).Stored([](TObject* o) {
    return static_cast<TCustomCheckBox*>(o)->State() == cbChecked;
  });
  PublishControlLook(p, true);
  p.Prop("State", &TCustomCheckBox::State, &TCustomCheckBox::SetState).Default(cbUnchecked);
  p.Prop("WordWrap", &TButtonControl::WordWrap, &TButtonControl::SetWordWrap).Default(0);
  p.Prop("TabStop", &TWinControl::TabStop, &TWinControl::SetTabStop).Default(1);
}

void TCustomCheckBox::CreateParams(TCreateParams& Params) {
  TButtonControl::CreateParams(Params);
  CreateSubClass(Params, "BUTTON");
  // BS_3STATE is not an automatic style: the window reports a click but leaves its mark alone. The
  // mark changes when SetState sends BM_SETCHECK.
  Params.Style |= BS_3STATE;
  bool textLeft = alignment_ == lrLeftJustify;
  // Right-to-left alignment mirrors the setting: lrLeftJustify puts the text left of the box
  // normally, and right of it when mirrored.
  if (UseRightToLeftAlignment()) textLeft = !textLeft;
  if (textLeft) Params.Style |= BS_LEFTTEXT;
}

void TCustomCheckBox::CreateWnd() {
  TButtonControl::CreateWnd();
  // Sent directly and not through SetState, so building the window raises no click. The enum value
  // goes out as the check value, so the order of TCheckBoxState has to match the BST_ constants 0,
  // 1 and 2.
  SendMessageA(handle_, BM_SETCHECK, static_cast<WPARAM>(state_), 0);
}

void TCustomCheckBox::SetAlignment(TLeftRight v) {
  if (alignment_ == v) return;
  alignment_ = v;
  RecreateWnd();
}

// Field and window are updated before Click, so a handler reads the new state. A change made by
// code raises the click as well, unless clicks are disabled.
void TCustomCheckBox::SetState(TCheckBoxState v) {
  if (state_ == v) return;
  state_ = v;
  if (HandleAllocated()) SendMessageA(handle_, BM_SETCHECK, static_cast<WPARAM>(state_), 0);
  if (!ClicksDisabled()) Click();
}

// With allowGrayed_ the cycle is unchecked, grayed, checked, unchecked. Without it the box
// alternates between unchecked and checked, and a box grayed by code goes to checked.
void TCustomCheckBox::Toggle() {
  switch (state_) {
    case cbUnchecked: SetState(allowGrayed_ ? cbGrayed : cbChecked); break;
    case cbChecked: SetState(cbUnchecked); break;
    case cbGrayed: SetState(cbChecked); break;
  }
}

void TCustomCheckBox::Click() {
  TControl::Changed();
  TButtonControl::Click();
}

// Toggles instead of calling Click, because SetState calls Click itself; one press thus gives one
// click.
void TCustomCheckBox::CNCommand(TWMCommand& M) {
  if (M.NotifyCode() == BN_CLICKED) Toggle();
}

void TCustomCheckBox::CMDialogChar(TMessage& M) {
  if (IsAccel(static_cast<WORD>(M.WParam), Caption()) && CanFocus()) {
    SetFocus();
    // Toggles only if the focus really arrived. The character counts as used either way.
    if (Focused()) Toggle();
    M.Result = 1;
    return;
  }
  TButtonControl::Dispatch(M);
}

void TCustomCheckBox::Dispatch(TMessage& M) {
  switch (M.Msg) {
    case CN_COMMAND: CNCommand(static_cast<TWMCommand&>(M)); break;
    case CM_DIALOGCHAR: CMDialogChar(M); break;
    default: TButtonControl::Dispatch(M);
  }
}

// ---------------------------------------------------------------------------------
// TRadioButton

TRadioButton::TRadioButton(TComponent* AOwner) : TButtonControl(AOwner) {
  controlStyle_ = {csSetCaption, csDoubleClicks};
  // No SetTabStop(true) here, unlike the other two: SetChecked ties the tab stop to the check.
  SetBoundsQuiet(0, 0, 113, 17);
}

void TRadioButton::Publish(TPublisher<TRadioButton>& p) {
  p.Prop("Alignment", &TRadioButton::Alignment, &TRadioButton::SetAlignment).Default(lrRightJustify);
  p.Prop("Caption", &TControl::Caption, &TControl::SetCaption);
  p.Prop("Checked", &TButtonControl::Checked, &TRadioButton::SetChecked).Default(0);
  PublishControlLook(p, true);
  p.Prop("WordWrap", &TButtonControl::WordWrap, &TButtonControl::SetWordWrap).Default(0);
}

void TRadioButton::CreateParams(TCreateParams& Params) {
  TButtonControl::CreateParams(Params);
  CreateSubClass(Params, "BUTTON");
  // BS_RADIOBUTTON is not the automatic style, so the window neither checks itself nor clears its
  // neighbours. SetChecked does both.
  Params.Style |= BS_RADIOBUTTON;
  bool textLeft = alignment_ == lrLeftJustify;
  if (UseRightToLeftAlignment()) textLeft = !textLeft;
  if (textLeft) Params.Style |= BS_LEFTTEXT;
}

void TRadioButton::CreateWnd() {
  TButtonControl::CreateWnd();
  SendMessageA(handle_, BM_SETCHECK, checked_ ? BST_CHECKED : BST_UNCHECKED, 0);
}

void TRadioButton::SetAlignment(TLeftRight v) {
  if (alignment_ == v) return;
  alignment_ = v;
  RecreateWnd();
}

// Checking one button unchecks the other radio buttons of the same parent. With A checked,
// SetChecked(true) on B marks B, then calls A.SetChecked(false), which drops A's mark and tab stop
// and returns before the loop. So the calls do not recurse further, and B alone is clicked.
void TRadioButton::SetChecked(bool v) {
  if (checked_ == v) return;
  checked_ = v;
  // Only the checked button of a group is a tab stop; the arrows move inside the group.
  SetTabStop(v);
  if (HandleAllocated()) SendMessageA(handle_, BM_SETCHECK, v ? BST_CHECKED : BST_UNCHECKED, 0);
  if (!v) return;
  if (TWinControl* p = Parent()) {
    for (int i = 0; i < p->ControlCount(); ++i) {
      auto* sibling = dynamic_cast<TRadioButton*>(p->Controls(i));
      if (!sibling || sibling == this) continue;
      // The sibling's action is cleared too; otherwise it would stay checked while its button is
      // not.
      if (auto* a = dynamic_cast<TCustomAction*>(sibling->Action())) a->SetChecked(false);
      sibling->SetChecked(false);
    }
  }
  TControl::Changed();
  if (!ClicksDisabled()) Click();
}

void TRadioButton::CNCommand(TWMCommand& M) {
  switch (M.NotifyCode()) {
    // A click on a button that is already checked ends at the first test of SetChecked and raises
    // no Click.
    case BN_CLICKED: SetChecked(true); break;
    case BN_DOUBLECLICKED: DblClick(); break;
  }
}

void TRadioButton::CMDialogChar(TMessage& M) {
  if (IsAccel(static_cast<WORD>(M.WParam), Caption()) && CanFocus()) {
    // There is no SetChecked here: the radio button sends BN_CLICKED when it gains the focus, and
    // CNCommand checks it then.
    SetFocus();
    M.Result = 1;
    return;
  }
  TButtonControl::Dispatch(M);
}

void TRadioButton::Dispatch(TMessage& M) {
  switch (M.Msg) {
    case CN_COMMAND: CNCommand(static_cast<TWMCommand&>(M)); break;
    case CM_DIALOGCHAR: CMDialogChar(M); break;
    default: TButtonControl::Dispatch(M);
  }
}
