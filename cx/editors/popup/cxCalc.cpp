// The calculator control.
#include "cx/editors/popup/cxCalc.h"

#include "cx/editors/popup/cxExtEditConsts.h"
#include "platform/core/sysutils.h"
#include "platform/vcl/clipbrd.h"
#include "platform/vcl/forms.h"
#include "platform/win/winuser.h"

#include <algorithm>
#include <cmath>

namespace {

// The fixed part of a button: the constructor copies caption and colour into buttons_, while
// bounds and the Down and Grayed flags change at run time.
struct TCalcButtonDef {
  const char* Caption;
  TColor Color;
};

// Indexed by TcxCalcButtonKind, so the rows must stay in the order of the enum. The "," is only a
// placeholder, which LayoutButtons replaces with the current decimal separator.
const TCalcButtonDef kCalcButtons[cxCalcButtonCount] = {
    {"Back", clMaroon}, {"CE", clMaroon}, {"C", clMaroon}, {"MC", clRed}, {"MR", clRed}, {"MS", clRed},
    {"M+", clRed},      {"0", clBlue},    {"1", clBlue},   {"2", clBlue}, {"3", clBlue}, {"4", clBlue},
    {"5", clBlue},      {"6", clBlue},    {"7", clBlue},   {"8", clBlue}, {"9", clBlue}, {"+/-", clBlue},
    {",", clBlue},      {"/", clRed},     {"*", clRed},    {"-", clRed},  {"+", clRed},  {"sqrt", clNavy},
    {"%", clNavy},      {"1/x", clNavy},  {"=", clRed},
};

// The main grid, rows 1 to 4, columns 0 to 4.
const TcxCalcButtonKind kCalcGrid[4][5] = {
    {cbNum7, cbNum8, cbNum9, cbDiv, cbSqrt},
    {cbNum4, cbNum5, cbNum6, cbMul, cbPercent},
    {cbNum1, cbNum2, cbNum3, cbSub, cbRev},
    {cbNum0, cbSign, cbDecimal, cbAdd, cbEqual},
};

// The four operators that wait for a second operand. Percent and equal are left out, although
// pendingOperator_ can hold them too.
bool IsArithmetic(TcxCalcButtonKind b) { return b == cbDiv || b == cbMul || b == cbSub || b == cbAdd; }

// Five rows of buttons and six gaps, with the gap rounded as in Resize, so both must change
// together: h = 22 gives 110 + 6 * 3 = 128.
int TotalHeightFor(int h) { return 5 * h + 6 * MulDiv(h, 3, 22); }

}  // namespace

TcxCustomCalculator::TcxCustomCalculator(TComponent* AOwner) : TcxControl(AOwner) {
  for (int i = 0; i < cxCalcButtonCount; ++i) {
    buttons_[i].Kind = static_cast<TcxCalcButtonKind>(i);
    buttons_[i].Caption = kCalcButtons[i].Caption;
    buttons_[i].FontColor = kCalcButtons[i].Color;
  }
  SetKeys({wkAll, wkArrows, wkChars, wkTab});
  SetTabStop(true);
  // The flag makes Resize return early, so this first size is taken as it is and is not recomputed
  // from the client area.
  resizing_ = true;
  SetBounds(Left(), Top(), totalWidth_, totalHeight_);
  resizing_ = false;
  LayoutButtons();
  ResetOperation();
  memory_ = 0;
  UpdateMemoryButtons();
}

void TcxCustomCalculator::Publish(TPublisher<TcxCustomCalculator>& p) {
  p.Prop("TabStop", &TWinControl::TabStop, &TWinControl::SetTabStop).Default(1);
}

TcxCustomLookAndFeelPainterClass TcxCustomCalculator::GetLookAndFeelPainterClass() {
  return TcxStandardLookAndFeelPainter::Class();
}

void TcxCustomCalculator::CloseRequest() {
  if (OnCloseRequest) OnCloseRequest(this);
}

// Resize then takes the button height from the client area when scaling is on, and from the font
// when it is off.
void TcxCustomCalculator::SetAutoScale(bool Value) {
  if (autoScale_ == Value) return;
  autoScale_ = Value;
  Resize();
}

void TcxCustomCalculator::SetShowFocusRect(bool Value) {
  if (showFocusRect_ == Value) return;
  showFocusRect_ = Value;
  // The focus frame is painted on the equal button only, so no other area needs repainting.
  InvalidateButton(cbEqual);
}

// ---------------------------------------------------------------------------------
// Layout

void TcxCustomCalculator::LayoutButtons() {
  const int w = buttonWidth_, h = buttonHeight_, g = gap_;
  // Distance from the memory column to the main grid, with 4 extra pixels to set them apart. For w
  // = 28 and g = 3 it is 38: the column ends at x = 31, the grid starts at 41 and ends at 193, and
  // one more gap gives the 196 that Resize computes as the total width.
  const int o = w + 2 * g + 4;
  // Top and bottom of row r, which are h apart: for h = 22 and g = 3 row 1 runs from 28 to 50. Row
  // 0 holds the three wide buttons and is placed separately below.
  auto row = [&](int r) { return std::pair<int, int>(g + r * (h + g), (r + 1) * (h + g)); };
  for (int r = 1; r <= 4; ++r) {
    auto [top, bottom] = row(r);
    // Relies on cbMC, cbMR, cbMS and cbMP following each other in the enum.
    buttons_[cbMC + r - 1].Bounds = TRect(g, top, g + w, bottom);
    for (int c = 0; c < 5; ++c) {
      const int left = g + o + c * (w + g);
      buttons_[kCalcGrid[r - 1][c]].Bounds = TRect(left, top, left + w, bottom);
    }
  }
  // The top row is built from right to left, starting at the right edge of the equal button, so
  // the grid must be placed first. With wide buttons of 47 the C button spans 146 to 193, CE 96 to
  // 143 and Back 46 to 93.
  const int right = buttons_[cbEqual].Bounds.Right;
  buttons_[cbClear].Bounds = TRect(right - wideButtonWidth_, g, right, g + h);
  buttons_[cbCancel].Bounds =
      TRect(buttons_[cbClear].Bounds.Left - g - wideButtonWidth_, g, buttons_[cbClear].Bounds.Left - g, g + h);
  buttons_[cbBack].Bounds =
      TRect(buttons_[cbCancel].Bounds.Left - g - wideButtonWidth_, g, buttons_[cbCancel].Bounds.Left - g, g + h);
  // Read again at each layout, so the caption follows the separator in force at that time.
  buttons_[cbDecimal].Caption = AnsiString(1, FormatSettings().DecimalSeparator);
}

void TcxCustomCalculator::Resize() {
  TcxControl::Resize();
  // The SetBounds call below can bring control back here; without this check the size would be
  // computed again from a half-finished change.
  if (resizing_) return;
  if (autoScale_) {
    // The height to aim for is the smaller of the client height and the height that suits the
    // width at 131 to 198, so the buttons fit both ways.
    const int target = std::min(ClientHeight(), MulDiv(ClientWidth(), 131, 198));
    int best = 22, bestDiff = target;
    // The total height grows with h, so the distance to the target first falls and then rises, and
    // the first h that is no better ends the search. For a target of 140 the distances are 12, 7,
    // 2 and 3, which picks 24. A target too small for 22 stops at once and keeps 22.
    for (int h = 22;; ++h) {
      const int diff = std::abs(TotalHeightFor(h) - target);
      if (diff >= bestDiff) break;
      best = h;
      bestDiff = diff;
    }
    buttonHeight_ = best;
  } else {
    TcxScreenCanvas screen;
    screen.SetFont(Font());
    buttonHeight_ = 2 * screen.GetTextHeight("0");
  }
  // All other measures follow the button height in the proportions of the 28 by 22 button: a
  // height of 44 gives width 56, gap 6, wide width 95 and font size 16.
  buttonWidth_ = MulDiv(buttonHeight_, 28, 22);
  gap_ = MulDiv(buttonHeight_, 3, 22);
  wideButtonWidth_ = MulDiv(buttonWidth_, 17, 10);
  fontSize_ = MulDiv(buttonHeight_, 8, 22);
  totalHeight_ = 5 * buttonHeight_ + 6 * gap_;
  totalWidth_ = 6 * buttonWidth_ + 8 * gap_ + 4;
  // Only the geometry follows the size: a calculation or a value kept in memory stays.
  LayoutButtons();
  // Snaps the client area to the exact size of the buttons. The difference between outer and
  // client size is added back, so a border does not eat into the buttons.
  if (ClientWidth() != totalWidth_ || ClientHeight() != totalHeight_) {
    resizing_ = true;
    SetBounds(Left(), Top(), Width() - ClientWidth() + totalWidth_, Height() - ClientHeight() + totalHeight_);
    resizing_ = false;
  }
  Invalidate();
}

void TcxCustomCalculator::FontChanged() {
  TcxControl::FontChanged();
  // With scaling on, the button height comes from the client area and Paint sets the font size
  // itself, so a new font does not alter the layout.
  if (!autoScale_) Resize();
}

// A point in a gap or on the margin belongs to no button and gives cbNone.
TcxCalcButtonKind TcxCustomCalculator::ButtonAt(TPoint P) const {
  for (const TcxCalcButton& b : buttons_)
    if (PtInRect(b.Bounds, P)) return b.Kind;
  return cbNone;
}

// ---------------------------------------------------------------------------------
// Painting

void TcxCustomCalculator::InvalidateButton(TcxCalcButtonKind AButton) {
  // cbNone equals the number of buttons, so using it as an index would read past the end of
  // buttons_.
  if (AButton != cbNone) InvalidateArea(buttons_[AButton].Bounds, false);
}

void TcxCustomCalculator::Paint() {
  TcxCanvas* canvas = Canvas();
  canvas->Brush()->SetColor(Color());
  canvas->Canvas()->FillRect(ClientRect());
  canvas->SetFont(Font());
  if (autoScale_) {
    canvas->Font()->SetSize(fontSize_);
    canvas->Font()->SetStyle(fontSize_ >= 10 ? TFontStyles{fsBold} : TFontStyles{});
  }
  TcxCustomLookAndFeelPainterClass painter = GetLookAndFeelPainterClass();
  const bool focused = Focused();
  for (const TcxCalcButton& b : buttons_) {
    if (!canvas->IsRectVisible(b.Bounds)) continue;
    TcxButtonState state;
    // The order of the tests is the priority: a disabled look wins over pressed, pressed over hot,
    // and hot over the default look of the focused equal button. Down is set by the mouse and by
    // the keyboard alike.
    if (b.Grayed || !Enabled()) state = cxbsDisabled;
    else if (b.Down) state = cxbsPressed;
    else if (b.Kind == hotButton_ && b.Kind != downButton_) state = cxbsHot;
    else if (b.Kind == cbEqual && focused) state = cxbsDefault;
    else state = cxbsNormal;
    // The painter gets an empty caption and draws only the button face; the text is drawn below so
    // that each button keeps its own font colour.
    painter->PaintButton(canvas, b.Bounds, AnsiString(), state, true, clDefault, clDefault);
    TRect r = b.Bounds;
    if (state == cxbsPressed) OffsetRect(r, painter->GetPressedCaptionShift(), painter->GetPressedCaptionShift());
    canvas->Font()->SetColor(b.FontColor);
    // A clear brush keeps the text from filling its background over the button face; it is set
    // back to solid before the next button is painted.
    canvas->Brush()->SetStyle(bsClear);
    canvas->DrawText(b.Caption, r, 0x264, state != cxbsDisabled);
    canvas->Brush()->SetStyle(bsSolid);
    if (showFocusRect_ && b.Kind == cbEqual && focused) {
      TRect f = b.Bounds;
      InflateRect(f, -3, -3);
      canvas->PaintFocusFrame(f);
    }
  }
}

void TcxCustomCalculator::FocusChanged() {
  TcxControl::FocusChanged();
  // Focus changes both the default look and the focus frame of this button, and of no other.
  InvalidateButton(cbEqual);
}

// ---------------------------------------------------------------------------------
// Arithmetic

long double TcxCustomCalculator::Value() {
  // The display holds the error text here, which would not parse as a number.
  if (state_ == csError) return 0;
  AnsiString text = Trim(GetDisplayText());
  if (text.empty()) text = "0";
  // The editor may show grouped digits, which StrToFloat does not accept: "1,234" must become
  // "1234" when the comma is the thousand separator. Text that is still no number raises
  // EConvertError, which ButtonClick turns into the error state.
  text.erase(std::remove(text.begin(), text.end(), FormatSettings().ThousandSeparator), text.end());
  return StrToFloat(text);
}

void TcxCustomCalculator::SetValue(long double AValue) {
  // An overflow has no text that reads back as a number: it is an error.
  if (!std::isfinite(static_cast<double>(AValue))) {
    Error();
    return;
  }
  // At least two significant digits are kept, even when the precision is 0 or 1.
  const AnsiString text = FloatToStrF(AValue, ffGeneral, std::max<int>(2, precision_), 0);
  // An unchanged text raises no OnDisplayChanged. Typed digits write the display directly and do
  // not raise it either.
  if (text == GetDisplayText()) return;
  SetDisplayText(text);
  if (OnDisplayChanged) OnDisplayChanged(this);
}

// cbEqual as pending operator means that nothing waits to be computed, and csFirst that the next
// digit replaces the display. The number shown stays.
void TcxCustomCalculator::ResetOperation() {
  pendingOperator_ = cbEqual;
  state_ = csFirst;
}

void TcxCustomCalculator::UpdateMemoryButtons() {
  const bool grayed = memory_ == 0;
  // Only recall and clear depend on a stored value. MouseDown ignores a grayed button, and Paint
  // draws it disabled.
  for (TcxCalcButtonKind b : {cbMC, cbMR}) {
    buttons_[b].Grayed = grayed;
    InvalidateButton(b);
  }
}

// Called before a key edits the display. After a result the text restarts at "0", and csValid
// records that an operand has been entered, which ComputeOperator needs before it calculates.
void TcxCustomCalculator::BeginEntry() {
  if (state_ != csFirst) return;
  state_ = csValid;
  SetDisplayText("0");
}

void TcxCustomCalculator::Beep() {
  if (beepOnError_) MessageBeep(0);
}

// The state lasts until CE or C is pressed; ButtonClick answers other buttons by calling this
// again.
void TcxCustomCalculator::Error() {
  state_ = csError;
  SetDisplayText(cxGetExtEditResString(scxSCalcError));
  Beep();
}

// Works strictly from left to right: the waiting operator is applied to operand_ and the display,
// then AButton becomes the waiting one. 2 + 3 * 4 = shows 5 at the multiplication and 20 at the
// end. Without a new operand the calculation is skipped, so pressing + and then * just replaces
// the operator.
void TcxCustomCalculator::ComputeOperator(TcxCalcButtonKind AButton) {
  if (state_ == csValid) {
    // Set before the calculation, because SetValue and Error may put csError here, and a later
    // assignment would wipe it out.
    state_ = csFirst;
    long double r = Value();
    // For * and / the percentage is a plain fraction; for + and - it is taken of the first
    // operand. 200 * 10 % gives 200 * 0.1 = 20, while 200 + 10 % adds 200 * 10 / 100 = 20 and
    // gives 220.
    if (AButton == cbPercent) {
      if (pendingOperator_ == cbDiv || pendingOperator_ == cbMul) r = r / 100;
      else if (pendingOperator_ == cbSub || pendingOperator_ == cbAdd) r = operand_ * r / 100;
    }
    switch (pendingOperator_) {
      case cbDiv:
        if (r == 0) {
          Error();
          return;
        }
        SetValue(operand_ / r);
        break;
      case cbMul: SetValue(operand_ * r); break;
      case cbSub: SetValue(operand_ - r); break;
      case cbAdd: SetValue(operand_ + r); break;
      default: break;
    }
    // An overflow in SetValue ends here, so neither a new operator nor a new operand is stored.
    if (state_ == csError) return;
  }
  pendingOperator_ = AButton;
  // Read back from the display, so the next step uses the rounded digits: at 15 digits 1 / 3 * 3
  // shows 0.999999999999999.
  operand_ = Value();
  if ((AButton == cbPercent || AButton == cbEqual) && OnCalculated) OnCalculated(this);
}

void TcxCustomCalculator::ButtonClick(TcxCalcButtonKind AButton) {
  // The handler gets the button by reference: it may swap it for another one, or set cbNone to
  // cancel the press.
  if (OnButtonPressed) OnButtonPressed(this, AButton);
  if (AButton == cbNone) return;
  if (state_ == csError && AButton != cbCancel && AButton != cbClear) {
    Error();
    return;
  }
  try {
    switch (AButton) {
      case cbDecimal: {
        BeginEntry();
        const AnsiString text = GetDisplayText();
        if (text.find(FormatSettings().DecimalSeparator) == AnsiString::npos)
          SetDisplayText(text + FormatSettings().DecimalSeparator);
        break;
      }
      case cbNum0:
      case cbNum1:
      case cbNum2:
      case cbNum3:
      case cbNum4:
      case cbNum5:
      case cbNum6:
      case cbNum7:
      case cbNum8:
      case cbNum9: {
        BeginEntry();
        AnsiString text = GetDisplayText();
        // A lone zero is replaced, so that 0 followed by 5 reads "5" and not "05".
        if (text == "0") text.clear();
        // Pos counts from 1, so a leading minus adds one character to the limit and takes no digit
        // away. A decimal separator does count: at precision 4 "12.3" is already full.
        if (static_cast<int>(text.size()) < std::max<int>(2, precision_) + Pos("-", text)) {
          text += static_cast<char>('0' + (AButton - cbNum0));
          SetDisplayText(text);
        } else {
          Beep();
        }
        break;
      }
      case cbBack: {
        BeginEntry();
        AnsiString text = GetDisplayText();
        // Removing the last digit leaves "0" rather than an empty text or a bare minus: "-5"
        // becomes "0", "12" becomes "1".
        if (text.size() <= 1 || (text.size() == 2 && text[0] == '-')) text = "0";
        else text.pop_back();
        SetDisplayText(text);
        break;
      }
      case cbSign: SetValue(-Value()); break;
      case cbSqrt:
      case cbRev: {
        // While an arithmetic operator waits, the result counts as its second operand: 9 + 16 sqrt
        // = gives 9 + 4 = 13. Otherwise it is a finished result, and the next digit starts a new
        // number.
        state_ = IsArithmetic(pendingOperator_) ? csValid : csFirst;
        const long double v = Value();
        if ((AButton == cbSqrt && v < 0) || (AButton == cbRev && v == 0)) Error();
        else SetValue(AButton == cbSqrt ? std::sqrt(v) : 1 / v);
        break;
      }
      case cbDiv:
      case cbMul:
      case cbSub:
      case cbAdd:
      case cbPercent:
      case cbEqual: ComputeOperator(AButton); break;
      case cbCancel:
      case cbClear:
        // SetValue does not leave the error state by itself, so the state must be reset here. CE
        // and C do the same: both drop the pending operation and keep the memory.
        state_ = csFirst;
        SetValue(0);
        pendingOperator_ = cbEqual;
        break;
      case cbMP:
        state_ = csFirst;
        memory_ += Value();
        break;
      case cbMS:
        state_ = csFirst;
        memory_ = Value();
        break;
      case cbMR:
        // Going through csFirst and BeginEntry marks the recalled number as an entered operand, so
        // 5 + MR = adds the memory.
        state_ = csFirst;
        BeginEntry();
        SetValue(memory_);
        break;
      case cbMC: memory_ = 0; break;
      default: break;
    }
  } catch (const EConvertError&) {
    // A display the user typed that is no number.
    Error();
    // Value() threw before any assignment to memory_, so the memory buttons need no update.
    return;
  }
  if (AButton == cbMP || AButton == cbMS || AButton == cbMR || AButton == cbMC) UpdateMemoryButtons();
}

// ---------------------------------------------------------------------------------
// Clipboard

void TcxCustomCalculator::CopyToClipboard() { Clipboard()->SetAsText(GetDisplayText()); }

void TcxCustomCalculator::PasteFromClipboard() {
  if (!Clipboard()->HasFormat(CF_TEXT)) return;
  AnsiString text = Clipboard()->AsText();
  // The currency sign is removed wherever it occurs. An empty string must be skipped, since it
  // would be found at position 0 again and again and the loop would not end.
  const AnsiString currency = FormatSettings().CurrencyString;
  if (!currency.empty())
    for (size_t p; (p = text.find(currency)) != AnsiString::npos;) text.erase(p, currency.size());
  long double v = 0;
  // Clipboard text that is no number is pasted as 0.
  if (!TryStrToFloat(Trim(text), v)) v = 0;
  SetValue(v);
  // Outside the error state the pasted number counts as an entered operand: 5 + and a pasted 3
  // give 8 on equal.
  if (state_ != csError) state_ = csValid;
}

// ---------------------------------------------------------------------------------
// Keyboard

void TcxCustomCalculator::PressButton(TcxCalcButtonKind AButton) {
  if (AButton == cbNone) return;
  // A held key repeats its key messages; only Back acts on each repeat, other buttons act once
  // until the key is released.
  if (pressedButton_ == AButton && AButton != cbBack) return;
  ReleaseButton();
  pressedButton_ = AButton;
  buttons_[AButton].Down = true;
  InvalidateButton(AButton);
  ButtonClick(AButton);
}

void TcxCustomCalculator::ReleaseButton() {
  if (pressedButton_ == cbNone) return;
  buttons_[pressedButton_].Down = false;
  InvalidateButton(pressedButton_);
  pressedButton_ = cbNone;
}

// Handles keys known by their key code; digits and operators arrive as characters in KeyPress. C
// without Ctrl clears, while Ctrl+C is left for KeyPress, where it copies.
void TcxCustomCalculator::KeyDown(Word& Key, TShiftState Shift) {
  TcxControl::KeyDown(Key, Shift);
  const bool ctrl = Shift.Contains(ssCtrl);
  TcxCalcButtonKind b = cbNone;
  switch (Key) {
    case VK_RETURN: b = cbEqual; break;
    case VK_ESCAPE: b = cbClear; break;
    case VK_DELETE: b = cbCancel; break;
    case VK_F9: b = cbSign; break;
    case 'C':
      if (!ctrl) b = cbClear;
      break;
    case 'R': b = ctrl ? cbMR : cbRev; break;
    case 'L':
      if (ctrl) b = cbMC;
      break;
    case 'M':
      if (ctrl) b = cbMS;
      break;
    case 'P':
      if (ctrl) b = cbMP;
      break;
  }
  if (b != cbNone) PressButton(b);
}

void TcxCustomCalculator::KeyPress(char& Key) {
  TcxControl::KeyPress(Key);
  TcxCalcButtonKind b = cbNone;
  // Relies on cbNum0 to cbNum9 following each other in the enum.
  if (Key >= '0' && Key <= '9') b = static_cast<TcxCalcButtonKind>(cbNum0 + (Key - '0'));
  else if (Key == FormatSettings().DecimalSeparator) b = cbDecimal;
  else switch (Key) {
      case '+': b = cbAdd; break;
      case '-': b = cbSub; break;
      case '*': b = cbMul; break;
      case '/': b = cbDiv; break;
      case '%': b = cbPercent; break;
      case '=': b = cbEqual; break;
      case '@': b = cbSqrt; break;
      case '\b': b = cbBack; break;
      case 3: CopyToClipboard(); break;
      case 22: PasteFromClipboard(); break;
    }
  if (b != cbNone) PressButton(b);
}

void TcxCustomCalculator::KeyUp(Word& Key, TShiftState Shift) {
  TcxControl::KeyUp(Key, Shift);
  ReleaseButton();
}

// ---------------------------------------------------------------------------------
// Mouse

void TcxCustomCalculator::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TcxControl::MouseDown(Button, Shift, X, Y);
  // Without a parent form CanFocus is not asked. The popup calculator returns false from
  // FocusesOnPress, so the editor keeps the focus.
  if (FocusesOnPress() && !IsDesigning() && (CanFocus() || !::GetParentForm(this)) && !Focused()) SetFocus();
  if (Button != mbLeft) return;
  const TcxCalcButtonKind b = ButtonAt(TPoint(X, Y));
  if (b == cbNone || buttons_[b].Grayed) return;
  // The capture keeps mouse messages coming when the pointer leaves the control, so MouseUp can
  // end the press. The click itself happens only there.
  SetCaptureControl(this);
  tracking_ = true;
  downButton_ = b;
  buttons_[b].Down = true;
  InvalidateButton(b);
}

void TcxCustomCalculator::MouseMove(TShiftState Shift, int X, int Y) {
  TcxControl::MouseMove(Shift, X, Y);
  const TcxCalcButtonKind over = ButtonAt(TPoint(X, Y));
  if (tracking_) {
    // While the mouse button is held, the pressed look follows the pointer: it goes when the
    // pointer slides off the button and returns when it comes back.
    const bool down = over == downButton_;
    if (buttons_[downButton_].Down != down) {
      buttons_[downButton_].Down = down;
      InvalidateButton(downButton_);
    }
    return;
  }
  if (!GetLookAndFeelPainterClass()->TracksHotButtons() || !Enabled() || DragAndDropState() != ddpNone) return;
  if (over == hotButton_) return;
  const TcxCalcButtonKind old = hotButton_;
  // Stored for a grayed button too, but such a button is not repainted, because Paint shows it
  // disabled either way.
  hotButton_ = over;
  if (old != cbNone && !buttons_[old].Grayed) InvalidateButton(old);
  if (over != cbNone && !buttons_[over].Grayed) InvalidateButton(over);
}

void TcxCustomCalculator::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TcxControl::MouseUp(Button, Shift, X, Y);
  if (!tracking_) return;
  tracking_ = false;
  if (GetCaptureControl() == this) SetCaptureControl(nullptr);
  const TcxCalcButtonKind b = downButton_;
  downButton_ = cbNone;
  // Down is still true only if the pointer was over the button at the end, so sliding off before
  // releasing cancels the click.
  const bool wasDown = buttons_[b].Down;
  buttons_[b].Down = false;
  InvalidateButton(b);
  // Done last, when capture and press state are already cleared, because the click runs event
  // handlers that must not find a press half finished.
  if (wasDown && Button == mbLeft) ButtonClick(b);
}

void TcxCustomCalculator::MouseLeave(TControl* AControl) {
  TcxControl::MouseLeave(AControl);
  if (hotButton_ == cbNone) return;
  const TcxCalcButtonKind old = hotButton_;
  hotButton_ = cbNone;
  InvalidateButton(old);
}
