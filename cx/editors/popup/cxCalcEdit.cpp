// The calculator editor: a number typed or calculated in the dropped-down calculator
// whose display is the editor's text.
#include "cx/data/cxVariants.h"
#include "cx/editors/popup/cxCalc.h"
#include "cx/editors/popup/cxCurrencyEdit.h"
#include "cx/editors/popup/cxExtEditConsts.h"
#include "cx/editors/popup/cxPropertySetters.h"
#include "platform/core/sysutils.h"
#include "platform/core/units.h"
#include "platform/win/winuser.h"

namespace {

// Makes the calculator properties known to the registry of edit properties under a description
// taken from the resource strings.
void InitCxCalcEdit() {
  GetEditPropertiesRegistry()->AddClass(TcxCalcEditProperties::StaticClass(),
                                        cxGetExtEditResString(scxSEditCalcDescription));
}

}  // namespace

BRI_REGISTER_UNIT({13, 4}, {"cxCalc", &InitCxCalcEdit, nullptr});

// ---------------------------------------------------------------------------------
// TcxCalcEditPropertiesValues

void TcxCalcEditPropertiesValues::Assign(TPersistent* Source) {
  // The update bracket is closed by Finally, so it also ends when the inherited Assign throws.
  // RestoreDefaults does the same.
  BeginPropertiesUpdate();
  auto done = Finally([this] { EndPropertiesUpdate(); });
  TcxTextEditPropertiesValues::Assign(Source);
  if (auto* src = dynamic_cast<TcxCalcEditPropertiesValues*>(Source)) SetPrecision(src->precision_);
}

void TcxCalcEditPropertiesValues::RestoreDefaults() {
  BeginPropertiesUpdate();
  auto done = Finally([this] { EndPropertiesUpdate(); });
  TcxTextEditPropertiesValues::RestoreDefaults();
  // With the flag off, the properties take the precision from the default values provider, or 15
  // without one.
  SetPrecision(false);
}

// A flag and not a number of digits: true means that Precision was set explicitly on the
// properties.
void TcxCalcEditPropertiesValues::SetPrecision(bool Value) { SetChangedFlag(this, precision_, Value); }

// ---------------------------------------------------------------------------------
// TcxCustomCalcEditProperties

TcxCustomCalcEditProperties::TcxCustomCalcEditProperties(TPersistent* AOwner) : TcxCustomPopupEditProperties(AOwner) {
  SetPopupSizeable(false);
  SetImmediateDropDown(false);
}

void TcxCustomCalcEditProperties::Assign(TPersistent* Source) {
  auto* src = dynamic_cast<TcxCustomCalcEditProperties*>(Source);
  BeginPersistentUpdate();
  auto done = Finally([this] { EndPersistentUpdate(); });
  TcxCustomPopupEditProperties::Assign(Source);
  // A source of another class contributes only what the inherited Assign takes from it.
  if (!src) return;
  SetBeepOnError(src->beepOnError_);
  // SetPrecision below marks the precision as assigned, so it is called only if the source has it
  // assigned. Clearing the flag first lets a source with a default precision hand on that default
  // instead of an old number kept here.
  AssignedValues()->SetPrecision(false);
  if (src->AssignedValues()->Precision()) SetPrecision(src->precision_);
  SetQuickClose(src->quickClose_);
  SetScientificFormat(src->scientificFormat_);
  SetUseThousandSeparator(src->useThousandSeparator_);
}

void TcxCustomCalcEditProperties::SetBeepOnError(bool Value) { SetChangedValue(this, beepOnError_, Value); }

// An assigned precision wins, then the provider's default, then 15. The result is cut to 15, so an
// assigned 20 reads as 15; the calculator applies its own lower limit of 2.
Byte TcxCustomCalcEditProperties::Precision() {
  int result = 15;
  if (AssignedValues()->Precision()) result = precision_;
  else if (IcxEditDefaultValuesProvider* provider = DefaultValuesProvider()) result = provider->DefaultPrecision();
  return static_cast<Byte>(std::min(result, 15));
}

void TcxCustomCalcEditProperties::SetPrecision(Byte Value) {
  // Both conditions are needed: setting 15 while the flag is off must still mark the value as
  // assigned, although the stored number is the same.
  if (AssignedValues()->Precision() && precision_ == Value) return;
  precision_ = Value;
  AssignedValues()->SetPrecision(true);
  Changed();
}

void TcxCustomCalcEditProperties::SetQuickClose(bool Value) { SetChangedValue(this, quickClose_, Value); }

void TcxCustomCalcEditProperties::SetScientificFormat(bool Value) { SetChangedValue(this, scientificFormat_, Value); }

void TcxCustomCalcEditProperties::SetUseThousandSeparator(bool Value) {
  SetChangedValue(this, useThousandSeparator_, Value);
}

AnsiString TcxCustomCalcEditProperties::ValueToText(const Variant& AValue, bool AEditFocused) {
  if (AValue.IsNull() || VarIsEmpty(AValue)) return AnsiString();
  const long double value = AValue.AsDouble();
  // The display format applies only without focus; a focused editor shows the plain number, which
  // can be typed over and read back.
  if (AssignedValues()->DisplayFormat() && !AEditFocused) return FormatFloat(DisplayFormat(), value);
  AnsiString text = FloatToStrF(value, scientificFormat_ ? ffExponent : ffGeneral, Precision(), 0);
  if (!scientificFormat_) {
    if (useThousandSeparator_) InsertThousandSeparators(text);
    return text;
  }
  // The exponent is split off so that the zeros at the end of the mantissa can be removed, and is
  // put back at the end: a mantissa of "1.500" becomes "1.5", and "2.000" becomes "2" once its
  // bare separator is dropped too.
  AnsiString exponent = ExtractExponentPart(text);
  const char decimal = FormatSettings().DecimalSeparator;
  // Without a decimal separator the trailing zeros belong to the number itself and must stay.
  if (text.find(decimal) != AnsiString::npos) {
    while (!text.empty() && text.back() == '0') text.pop_back();
    if (!text.empty() && text.back() == decimal) text.pop_back();
  }
  return text + exponent;
}

bool TcxCustomCalcEditProperties::TextToValue(const AnsiString& AText, Variant& AValue) {
  AnsiString text = AText;
  // Separators are removed in just the mode in which ValueToText inserts them.
  if (useThousandSeparator_ && !scientificFormat_) RemoveThousandSeparators(text);
  text = Trim(text);
  // Set before parsing, so AValue is null for an empty text and also when the function returns
  // false. PrepareDisplayValue and DisplayValueToEditValue rely on this and do not look at the
  // result.
  AValue = Null();
  if (text.empty()) return true;
  long double number = 0;
  if (!TextToFloat(text, number)) return false;
  AValue = static_cast<double>(number);
  return true;
}

bool TcxCustomCalcEditProperties::IsCharValid(const AnsiString& AText, int ASelStart, int ASelLength, char AKey) {
  return IsAmountCharValid(AText, ASelStart, ASelLength, AKey, false, -1);
}

// Numbers, null and empty text are accepted, strings only if they parse as a number, and values of
// other types are refused.
bool TcxCustomCalcEditProperties::IsEditValueValid(const Variant& AEditValue) {
  if (VarIsNumeric(AEditValue) || IsNullOrEmptyTextVariant(AEditValue)) return true;
  if (!VarIsStr(AEditValue)) return false;
  Variant value;
  return TextToValue(AEditValue.AsString(), value);
}

bool TcxCustomCalcEditProperties::IsDisplayTextValid(Variant& AValue, bool) {
  // The calculator shows its error in the editor's text.
  if (VarToStr(AValue) == cxGetExtEditResString(scxSCalcError)) return true;
  Variant value;
  return TextToValue(VarToStr(AValue), value);
}

void TcxCustomCalcEditProperties::PrepareDisplayValue(const Variant& AEditValue, Variant& ADisplayValue,
                                                      bool AEditFocused) {
  Variant value = AEditValue;
  // A string that is no number leaves value null, which ValueToText shows as an empty text.
  if (VarIsStr(AEditValue)) TextToValue(AEditValue.AsString(), value);
  ADisplayValue = ValueToText(value, AEditFocused);
}

TClass TcxCustomCalcEditProperties::GetEditClass() { return TcxCalcEdit::StaticClass(); }

// ---------------------------------------------------------------------------------
// TcxPopupCalculator

AnsiString TcxPopupCalculator::GetDisplayText() { return Edit ? Edit->Text() : AnsiString(); }

// Writes straight into the editor's text, so the calculator keeps no display of its own. Without
// an editor the text is dropped, and reading the display gives an empty string.
void TcxPopupCalculator::SetDisplayText(const AnsiString& AText) {
  if (Edit) Edit->SetInternalText(AText);
}

TcxCustomLookAndFeelPainterClass TcxPopupCalculator::GetLookAndFeelPainterClass() {
  if (!Edit) return TcxCustomCalculator::GetLookAndFeelPainterClass();
  return Edit->PopupControlsLookAndFeel()->GetPainterForObjectType(tokButton);
}

// Opens the protected ReleaseButton to the editor, which calls it after the popup is shown.
void TcxPopupCalculator::ClearPressedButton() { ReleaseButton(); }

// Handles the keys that close the popup before the inherited code sees them. Clearing Key and
// returning matters most for Escape, which would otherwise press the C button and wipe the number.
void TcxPopupCalculator::KeyDown(Word& Key, TShiftState Shift) {
  const bool alt = Shift.Contains(ssAlt);
  switch (Key) {
    case VK_ESCAPE:
      CloseRequest();
      Key = 0;
      return;
    case VK_INSERT:
      // The modifiers are compared as whole sets, so Ctrl+Shift+Insert does neither.
      if (Shift == TShiftState{ssShift}) PasteFromClipboard();
      else if (Shift == TShiftState{ssCtrl}) CopyToClipboard();
      break;
    case VK_F4:
      // Alt+F4 is not treated as a close key of the popup and goes on to the inherited code.
      if (!alt) {
        CloseRequest();
        Key = 0;
        return;
      }
      break;
    case VK_UP:
    case VK_DOWN:
      if (alt) {
        CloseRequest();
        Key = 0;
        return;
      }
      break;
    case VK_TAB:
      if (Edit) Edit->HandleKeyDown(Key, Shift);
      break;
  }
  TcxCustomCalculator::KeyDown(Key, Shift);
}

void TcxPopupCalculator::KeyPress(char& Key) {
  // Copied because the inherited method takes Key by reference and may change it.
  const char key = Key;
  TcxCustomCalculator::KeyPress(Key);
  // Closing comes after the calculation, so the editor keeps the result. Return has already
  // pressed the equal button in KeyDown and always closes here, while the = character closes only
  // with QuickClose.
  if (key == '\r' || (key == '=' && Edit && Edit->ActiveProperties()->QuickClose())) CloseRequest();
}

// ---------------------------------------------------------------------------------
// TcxCustomCalcEdit

TcxCustomCalcEdit::TcxCustomCalcEdit(TComponent* AOwner) : TcxCustomPopupEdit(AOwner) {
  StoreEditValue(Variant(0.0));
  // The editor is passed as owner, and Edit is set right after, since the calculator reaches its
  // display only through that pointer.
  calculator_ = new TcxPopupCalculator(this);
  calculator_->Edit = this;
  // The buttons are sized by the font, so the calculator sets the size of the popup and does not
  // stretch to fit it.
  calculator_->SetAutoScale(false);
  calculator_->SetVisible(false);
}

// The calculator writes directly into the editor's text, so it must not open when the value is
// read-only or the data binding refuses changes.
bool TcxCustomCalcEdit::CanDropDown() { return !ActiveProperties()->ReadOnly() && DataBinding()->CanModify(); }

void TcxCustomCalcEdit::DropDown() {
  ActiveProperties()->SetPopupControl(calculator_);
  TcxCustomPopupEdit::DropDown();
}

void TcxCustomCalcEdit::CreatePopupWindow() {
  TcxCustomPopupEdit::CreatePopupWindow();
  // Opening returns at once; the calculator's close keys end the popup.
  if (PopupWindow()) PopupWindow()->SetOwnMessageLoop(false);
}

void TcxCustomCalcEdit::InitializePopup() {
  // Set before the inherited code runs, as in DropDown, so that it works with the calculator
  // whichever of the two methods is reached first.
  ActiveProperties()->SetPopupControl(calculator_);
  TcxCustomPopupEdit::InitializePopup();
}

void TcxCustomCalcEdit::SetupPopupWindow() {
  TcxCustomPopupEdit::SetupPopupWindow();
  calculator_->HandleNeeded();
  // The order counts: the font must be in place before Resize measures it, and CalcSize is right
  // for this font only after Resize. With automatic scaling off, the button height is twice the
  // text height.
  calculator_->Font()->Assign(GetStyle()->GetResolvedFont());
  calculator_->FontChanged();
  calculator_->Resize();
  const TSize size = calculator_->CalcSize();
  calculator_->SetBounds(0, 0, size.cx, size.cy);
  calculator_->OnCloseRequest = TNotifyEvent(this, &TcxCustomCalcEdit::CalculatorCloseRequest);
  // Remembers the edit value before any button can change it.
  CalculatorOpened();
}

void TcxCustomCalcEdit::CalculatorCloseRequest(TObject*) {
  if (HasPopupWindow()) PopupWindow()->ClosePopup();
}

void TcxCustomCalcEdit::AfterPopupShown(TObject* Sender) {
  TcxCustomPopupEdit::AfterPopupShown(Sender);
  // A button can still be marked as pressed if its key was released while another window had the
  // focus. PressButton would then ignore the next press of the same button.
  calculator_->ClearPressedButton();
}

void TcxCustomCalcEdit::AfterPopupClosed(TObject* Sender) {
  // Runs before the inherited code, so an error text has been replaced by the earlier value before
  // the closing is processed further.
  CalculatorClosed();
  TcxCustomPopupEdit::AfterPopupClosed(Sender);
}

void TcxCustomCalcEdit::PasteFromClipboard() {
  // Pasting goes through the calculator even when it is closed, because its display is the
  // editor's text. This brings the same removal of the currency sign and the same precision; text
  // that is no number becomes 0.
  if (DoEditing()) calculator_->PasteFromClipboard();
}

TClass TcxCustomCalcEdit::GetPropertiesClass() { return TcxCalcEditProperties::StaticClass(); }

// Null, an empty text and a string that is no number all read as 0. A string of spaces parses to
// null and is caught by the last line.
long double TcxCustomCalcEdit::Value() {
  const Variant v = EditValue();
  if (IsNullOrEmptyTextVariant(v)) return 0;
  Variant number = v;
  if (VarIsStr(v) && !ActiveProperties()->TextToValue(v.AsString(), number)) return 0;
  return number.IsNull() ? 0 : number.AsDouble();
}

void TcxCustomCalcEdit::SetValue(long double AValue) { SetEditValueIfAllowed(Variant(static_cast<double>(AValue))); }

void TcxCustomCalcEdit::CalculatorOpened() { valueBeforeCalculator_ = EditValue(); }

void TcxCustomCalcEdit::CalculatorClosed() {
  // An error once became the value 0 and, with ImmediatePost, was posted as such.
  if (Text() == cxGetExtEditResString(scxSCalcError)) {
    // The value is put back first and the text is then rebuilt from it, which removes the error
    // text even if the value itself did not change.
    SetEditValueIfAllowed(valueBeforeCalculator_);
    ResetDisplayFromEditValue();
  }
  // Without AutoSelect the caret goes behind the last character with nothing selected.
  if (ActiveProperties()->AutoSelect()) SelectAll();
  else SetSelection(static_cast<int>(Text().size()), 0);
}

void TcxCustomCalcEdit::PropertiesChanged(TObject* Sender) {
  TcxCustomPopupEdit::PropertiesChanged(Sender);
  // While changes are locked the calculator keeps its old settings.
  if (ActiveProperties()->IsChangeLocked()) return;
  // The calculator has its own copies of both settings. Precision() passes on the effective number
  // of digits, already cut to 15.
  calculator_->SetBeepOnError(ActiveProperties()->BeepOnError());
  calculator_->SetPrecision(ActiveProperties()->Precision());
}

void TcxCustomCalcEdit::KeyPress(char& Key) {
  // Comma and point both enter the decimal separator, so either key works whatever the regional
  // settings are.
  if (Key == ',' || Key == '.') Key = FormatSettings().DecimalSeparator;
  // The cast keeps characters above 127 from counting as negative, which would let them pass as
  // control characters. Real control characters such as Backspace skip the check.
  if (static_cast<unsigned char>(Key) >= ' ' && !IsValidChar(Key)) {
    if (ActiveProperties()->BeepOnError()) MessageBeep(0);
    Key = 0;
    return;
  }
  TcxCustomPopupEdit::KeyPress(Key);
}

bool TcxCustomCalcEdit::IsValidChar(char AChar) {
  if (static_cast<unsigned char>(AChar) < ' ') return true;
  return ActiveProperties()->IsCharValid(Text(), SelStart(), SelLength(), AChar);
}

void TcxCustomCalcEdit::DisplayValueToEditValue(const Variant& ADisplayValue, Variant& AEditValue, AnsiString&) {
  // Text that is no number ends up as a null edit value, not as an error message.
  ActiveProperties()->TextToValue(VarToStr(ADisplayValue), AEditValue);
}

void TcxCalcEditProperties::Publish(TPublisher<TcxCalcEditProperties>& p) {
  using P = TcxCalcEditProperties;
  p.Object("AssignedValues", &P::AssignedValues);
  p.Prop("BeepOnError", &P::BeepOnError, &P::SetBeepOnError).Default(1);
  // Written out only when it was assigned; otherwise the default in force would be stored and come
  // back as an explicit setting.
  p.Prop("Precision", &P::Precision, &P::SetPrecision).Stored([](TObject* o) {
    return static_cast<P*>(o)->AssignedValues()->Precision();
  });
  p.Prop("QuickClose", &P::QuickClose, &P::SetQuickClose).Default(0);
  p.Prop("ScientificFormat", &P::ScientificFormat, &P::SetScientificFormat).Default(0);
  p.Prop("UseThousandSeparator", &P::UseThousandSeparator, &P::SetUseThousandSeparator).Default(0);
  PublishEditAlignment(p);
  PublishEditAutoSelect(p);
  PublishDropDownButtonGlyph(p);
  PublishTextEditDisplayFormat(p);
  PublishTextEditIme(p);
  PublishEditValueHandling(p, true);
  PublishDropDownPopupEvents(p);
}
