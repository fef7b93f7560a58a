// The calculator editor: a number typed or calculated in the dropped-down calculator
// whose display is the editor's text.
#include "cx/data/cxVariants.h"
#include "cx/editors/popup/cxCalc.h"
#include "cx/editors/popup/cxCurrencyEdit.h"
#include "cx/editors/popup/cxExtEditConsts.h"
#include "platform/core/sysutils.h"
#include "platform/core/units.h"
#include "platform/win/winuser.h"

namespace {

void InitCxCalcEdit() {
  GetEditPropertiesRegistry()->AddClass(TcxCalcEditProperties::StaticClass(),
                                        cxGetExtEditResString(scxSEditCalcDescription));
}

}  // namespace

BRI_REGISTER_UNIT({13, 4}, {"cxCalc", &InitCxCalcEdit, nullptr});

// ---------------------------------------------------------------------------------
// TcxCalcEditPropertiesValues

void TcxCalcEditPropertiesValues::Assign(TPersistent* Source) {
  BeginPropertiesUpdate();
  auto done = Finally([this] { EndPropertiesUpdate(); });
  TcxTextEditPropertiesValues::Assign(Source);
  if (auto* src = dynamic_cast<TcxCalcEditPropertiesValues*>(Source)) SetPrecision(src->precision_);
}

void TcxCalcEditPropertiesValues::RestoreDefaults() {
  BeginPropertiesUpdate();
  auto done = Finally([this] { EndPropertiesUpdate(); });
  TcxTextEditPropertiesValues::RestoreDefaults();
  SetPrecision(false);
}

void TcxCalcEditPropertiesValues::SetPrecision(bool Value) {
  if (precision_ == Value) return;
  precision_ = Value;
  PropertiesChanged();
}

// ---------------------------------------------------------------------------------
// TcxCustomCalcEditProperties

void TcxCustomCalcEditProperties::Assign(TPersistent* Source) {
  auto* src = dynamic_cast<TcxCustomCalcEditProperties*>(Source);
  BeginPersistentUpdate();
  auto done = Finally([this] { EndPersistentUpdate(); });
  TcxCustomTextEditProperties::Assign(Source);
  if (!src) return;
  SetBeepOnError(src->beepOnError_);
  AssignedValues()->SetPrecision(false);
  if (src->AssignedValues()->Precision()) SetPrecision(src->precision_);
  SetQuickClose(src->quickClose_);
  SetScientificFormat(src->scientificFormat_);
  SetUseThousandSeparator(src->useThousandSeparator_);
}

void TcxCustomCalcEditProperties::SetBeepOnError(bool Value) {
  if (beepOnError_ == Value) return;
  beepOnError_ = Value;
  Changed();
}

Byte TcxCustomCalcEditProperties::Precision() {
  int result = 15;
  if (AssignedValues()->Precision()) result = precision_;
  else if (IcxEditDefaultValuesProvider* provider = DefaultValuesProvider()) result = provider->DefaultPrecision();
  return static_cast<Byte>(std::min(result, 15));
}

void TcxCustomCalcEditProperties::SetPrecision(Byte Value) {
  if (AssignedValues()->Precision() && precision_ == Value) return;
  precision_ = Value;
  AssignedValues()->SetPrecision(true);
  Changed();
}

void TcxCustomCalcEditProperties::SetQuickClose(bool Value) {
  if (quickClose_ == Value) return;
  quickClose_ = Value;
  Changed();
}

void TcxCustomCalcEditProperties::SetScientificFormat(bool Value) {
  if (scientificFormat_ == Value) return;
  scientificFormat_ = Value;
  Changed();
}

void TcxCustomCalcEditProperties::SetUseThousandSeparator(bool Value) {
  if (useThousandSeparator_ == Value) return;
  useThousandSeparator_ = Value;
  Changed();
}

AnsiString TcxCustomCalcEditProperties::ValueToText(const Variant& AValue, bool AEditFocused) {
  if (AValue.IsNull() || VarIsEmpty(AValue)) return AnsiString();
  const long double value = AValue.AsDouble();
  if (AssignedValues()->DisplayFormat() && !AEditFocused) return FormatFloat(DisplayFormat(), value);
  AnsiString text = FloatToStrF(value, scientificFormat_ ? ffExponent : ffGeneral, Precision(), 0);
  if (!scientificFormat_) {
    if (useThousandSeparator_) InsertThousandSeparators(text);
    return text;
  }
  AnsiString exponent = ExtractExponentPart(text);
  const char decimal = FormatSettings().DecimalSeparator;
  if (text.find(decimal) != AnsiString::npos) {
    while (!text.empty() && text.back() == '0') text.pop_back();
    if (!text.empty() && text.back() == decimal) text.pop_back();
  }
  return text + exponent;
}

bool TcxCustomCalcEditProperties::TextToValue(const AnsiString& AText, Variant& AValue) {
  AnsiString text = AText;
  if (useThousandSeparator_ && !scientificFormat_) RemoveThousandSeparators(text);
  text = Trim(text);
  AValue = Null();
  if (text.empty()) return true;
  long double number = 0;
  if (!TextToFloat(text, number)) return false;
  AValue = static_cast<double>(number);
  return true;
}

bool TcxCustomCalcEditProperties::IsCharValid(const AnsiString& AText, int ASelStart, int ASelLength, char AKey) {
  const char decimal = FormatSettings().DecimalSeparator;
  const bool allowed =
      AKey == '+' || AKey == '-' || (AKey >= '0' && AKey <= '9') || AKey == 'E' || AKey == 'e' || AKey == decimal;
  if (!allowed) return false;
  const int start = std::clamp(ASelStart, 0, static_cast<int>(AText.size()));
  const int length = std::clamp(ASelLength, 0, static_cast<int>(AText.size()) - start);
  AnsiString text = AText;
  text.replace(start, length, 1, AKey);
  if (text == "-") return true;
  double value = 0;
  return TextToCurrencyValue(text, value);
}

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
  if (VarIsStr(AEditValue)) TextToValue(AEditValue.AsString(), value);
  ADisplayValue = ValueToText(value, AEditFocused);
}

TClass TcxCustomCalcEditProperties::GetEditClass() { return TcxCalcEdit::StaticClass(); }

// ---------------------------------------------------------------------------------
// TcxPopupCalculator

AnsiString TcxPopupCalculator::GetDisplayText() { return Edit ? Edit->Text() : AnsiString(); }

void TcxPopupCalculator::SetDisplayText(const AnsiString& AText) {
  if (Edit) Edit->SetInternalText(AText);
}

void TcxPopupCalculator::ClearPressedButton() { ReleaseButton(); }

// ---------------------------------------------------------------------------------
// TcxCustomCalcEdit

TcxCustomCalcEdit::TcxCustomCalcEdit(TComponent* AOwner) : TcxCustomTextEdit(AOwner) {
  StoreEditValue(Variant(0.0));
  calculator_ = new TcxPopupCalculator(this);
  calculator_->Edit = this;
  calculator_->SetAutoScale(false);
}

TClass TcxCustomCalcEdit::GetPropertiesClass() { return TcxCalcEditProperties::StaticClass(); }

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
    SetEditValueIfAllowed(valueBeforeCalculator_);
    ResetDisplayFromEditValue();
  }
  if (ActiveProperties()->AutoSelect()) SelectAll();
  else SetSelection(static_cast<int>(Text().size()), 0);
}

void TcxCustomCalcEdit::PropertiesChanged(TObject* Sender) {
  TcxCustomTextEdit::PropertiesChanged(Sender);
  if (ActiveProperties()->IsChangeLocked()) return;
  calculator_->SetBeepOnError(ActiveProperties()->BeepOnError());
  calculator_->SetPrecision(ActiveProperties()->Precision());
}

void TcxCustomCalcEdit::KeyPress(char& Key) {
  if (Key == ',' || Key == '.') Key = FormatSettings().DecimalSeparator;
  if (static_cast<unsigned char>(Key) >= ' ' && !IsValidChar(Key)) {
    if (ActiveProperties()->BeepOnError()) MessageBeep(0);
    Key = 0;
    return;
  }
  TcxCustomTextEdit::KeyPress(Key);
}

bool TcxCustomCalcEdit::IsValidChar(char AChar) {
  if (static_cast<unsigned char>(AChar) < ' ') return true;
  return ActiveProperties()->IsCharValid(Text(), SelStart(), SelLength(), AChar);
}

void TcxCustomCalcEdit::DisplayValueToEditValue(const Variant& ADisplayValue, Variant& AEditValue, AnsiString&) {
  ActiveProperties()->TextToValue(VarToStr(ADisplayValue), AEditValue);
}
