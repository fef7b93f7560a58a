// The currency editor's settings and typing rules.
#include "cx/editors/popup/cxCurrencyEdit.h"
#include "cx/editors/popup/cxPropertySetters.h"

#include "cx/data/cxVariants.h"
#include "cx/editors/text/cxFormats.h"
#include "platform/core/sysutils.h"
#include "platform/core/units.h"
#include "platform/win/winuser.h"

#include <algorithm>
#include <cmath>

namespace {

// Handed to the unit registration below, which is how the settings class gets into the registry
// together with its description.
void InitCxCurrencyEdit() {
  GetEditPropertiesRegistry()->AddClass(TcxCurrencyEditProperties::StaticClass(), cxSEditCurrencyEditDescription.Text);
}

}  // namespace

BRI_REGISTER_UNIT({13, 3}, {"cxCurrencyEdit", &InitCxCurrencyEdit, nullptr});

// Removes all thousand separators, wherever they stand, then parses the rest. With ',' as
// separator and '.' as decimal point, "1,234.5" becomes 1234.5. Both false results leave AValue at
// 0.
bool TextToCurrencyValue(const AnsiString& AText, double& AValue) {
  AnsiString text = AText;
  const char separator = FormatSettings().ThousandSeparator;
  text.erase(std::remove(text.begin(), text.end(), separator), text.end());
  long double number = 0;
  AValue = 0;
  if (!TextToFloat(text, number)) return false;
  const long double magnitude = std::fabs(number);
  // Keeps the narrowing cast below within what a double can hold: where long double is wider,
  // 1e400 may parse but is refused here. Zero is exempt because its magnitude lies below the lower
  // bound.
  if (number != 0 && (magnitude < 5e-324L || magnitude > 1.7e308L)) return false;
  AValue = static_cast<double>(number);
  return true;
}

TcxCustomCurrencyEditProperties::TcxCustomCurrencyEditProperties(TPersistent* AOwner)
    : TcxCustomTextEditProperties(AOwner) {
  SetValidateOnEnter(true);
}

void TcxCustomCurrencyEditProperties::Assign(TPersistent* Source) {
  auto* src = dynamic_cast<TcxCustomCurrencyEditProperties*>(Source);
  BeginPersistentUpdate();
  // Closes the update on the early return and on an exception too, so every begin has its end.
  auto done = Finally([this] { EndPersistentUpdate(); });
  TcxCustomTextEditProperties::Assign(Source);
  // A source of another class has had its common settings copied by the base call; the currency
  // settings exist only in this class and its descendants.
  if (!src) return;
  decimalPlaces_ = src->decimalPlaces_;
  SetNullable(src->nullable_);
  SetNullString(src->nullString_);
  SetUseThousandSeparator(src->useThousandSeparator_);
}

void TcxCustomCurrencyEditProperties::SetNullable(bool Value) { SetChangedValue(this, nullable_, Value); }

void TcxCustomCurrencyEditProperties::SetNullString(const AnsiString& Value) {
  SetChangedValue(this, nullString_, Value);
}

void TcxCustomCurrencyEditProperties::SetUseThousandSeparator(bool Value) {
  SetChangedValue(this, useThousandSeparator_, Value);
}

AnsiString TcxCustomCurrencyEditProperties::GetDefaultDisplayFormat() { return cxCurrencyDisplayFormat(); }

// Only the empty-format flag of the lookup matters; the other two results are discarded. When this
// is true, IsCharValid() accepts every character.
bool TcxCustomCurrencyEditProperties::HasFreeEditFormat() {
  bool currency = false, emptyFormat = false;
  AnsiString format;
  GetEditFormatText(currency, emptyFormat, format, false);
  return AssignedValues()->EditFormat() || emptyFormat;
}

char TcxCustomCurrencyEditProperties::TranslateTypedChar(char AKey) {
  // Must come before the mapping below. With ',' as thousand separator and '.' as decimal point, a
  // typed ',' stays as it is when separators are in use and becomes '.' when they are not.
  if (useThousandSeparator_ && AKey == FormatSettings().ThousandSeparator) return AKey;
  return AKey == ',' || AKey == '.' ? FormatSettings().DecimalSeparator : AKey;
}

// Judges a key by the text it would produce: the character replaces the selection in a copy, and
// that copy must be an amount.
bool IsAmountCharValid(const AnsiString& AText, int ASelStart, int ASelLength, char AKey, bool AThousands,
                       int ADecimalPlaces) {
  const char decimal = FormatSettings().DecimalSeparator;
  const bool allowed = AKey == '+' || AKey == '-' || (AKey >= '0' && AKey <= '9') || AKey == 'E' || AKey == 'e' ||
                       AKey == decimal || (AThousands && AKey == FormatSettings().ThousandSeparator);
  if (!allowed) return false;
  // Keeps the replacement inside the text, as replace() throws for a start beyond the end. For a
  // text of 4 characters, start 9 becomes 4 and the length becomes 0.
  const int start = std::clamp(ASelStart, 0, static_cast<int>(AText.size()));
  const int length = std::clamp(ASelLength, 0, static_cast<int>(AText.size()) - start);
  AnsiString text = AText;
  text.replace(start, length, 1, AKey);
  // A lone minus is no number yet, but refusing it would make it impossible to begin a negative
  // amount by typing its sign.
  if (text == "-") return true;
  const size_t point = text.find(decimal);
  // Counts the digits between the decimal point and the exponent, or the end of the text. With two
  // places, "1.25E3" has 4 - 1 - 1 = 2 and passes, while "1.253" has 3 and fails. A negative
  // ADecimalPlaces switches the limit off.
  if (ADecimalPlaces >= 0 && point != AnsiString::npos) {
    size_t end = text.find_first_of("Ee", point + 1);
    if (end == AnsiString::npos) end = text.size();
    if (static_cast<int>(end - point - 1) > ADecimalPlaces) return false;
  }
  double value = 0;
  return TextToCurrencyValue(text, value);
}

bool TcxCustomCurrencyEditProperties::IsCharValid(const AnsiString& AText, int ASelStart, int ASelLength, char AKey) {
  if (HasFreeEditFormat()) return true;
  return IsAmountCharValid(AText, ASelStart, ASelLength, AKey, useThousandSeparator_, decimalPlaces_);
}

Variant TcxCustomCurrencyEditProperties::TextToEditValue(const AnsiString& AText) {
  double value = 0;
  // The null string is compared before parsing, so with "0" as null string and nullable_ set, the
  // text "0" gives null and not 0. Empty and unreadable texts take the same way out.
  if (!AText.empty() && AText != nullString_ && TextToCurrencyValue(AText, value)) return value;
  return nullable_ ? Null() : Variant(0.0);
}

double TcxCustomCurrencyEditProperties::ClipAmount(double AValue) {
  // Equal limits, such as 0 and 0, mean no limits. The test also protects std::clamp, whose result
  // is undefined when the lower bound exceeds the upper. With 0 and 100, 150 becomes 100.
  if (MinValue() < MaxValue()) AValue = std::clamp(AValue, MinValue(), MaxValue());
  return AValue;
}

int TcxCustomCurrencyEditProperties::HasTextualValue(bool AFlag) {
  IcxEditDefaultValuesProvider* provider = DefaultValuesProvider();
  return !AFlag && provider && provider->HasEmptyDisplayFormat() ? 1 : 0;
}

bool TcxCustomCurrencyEditProperties::IsDisplayTextValid(Variant& AValue, bool AEditFocused) {
  if (!AEditFocused) return true;
  const AnsiString text = VarToStr(AValue);
  // Free typing used to pass any text, which then became null or 0 unseen; a text that
  // is no amount now fails here.
  if (text.empty() || text == nullString_) return true;
  // An exception during the conversion counts as invalid text, so the caller gets a plain false
  // either way.
  try {
    double value = 0;
    return TextToCurrencyValue(text, value);
  } catch (const Exception&) {
    return false;
  }
}

void TcxCustomCurrencyEditProperties::PrepareDisplayValue(const Variant& AEditValue, Variant& ADisplayValue,
                                                          bool AEditFocused) {
  // A focused editor starts from an empty text, ready for typing. Without focus, a null shows the
  // null string, or a formatted zero when nulls are not allowed.
  if (IsNullOrEmptyTextVariant(AEditValue)) {
    if (AEditFocused) ADisplayValue = AnsiString();
    else if (nullable_) ADisplayValue = nullString_;
    else TcxCustomTextEditProperties::PrepareDisplayValue(Variant(0.0), ADisplayValue, false);
    return;
  }
  try {
    TcxCustomTextEditProperties::PrepareDisplayValue(AEditValue, ADisplayValue, AEditFocused);
  } catch (const Exception&) {
    // A value that cannot be formatted must not stop the editor from showing: it gives an empty
    // text while editing and the raw value otherwise.
    ADisplayValue = AEditFocused ? Variant(AnsiString()) : AEditValue;
  }
}

void TcxCustomCurrencyEditProperties::ValidateDisplayValue(Variant& ADisplayValue, AnsiString& AErrorText,
                                                           TcxCustomEdit* AEdit, bool& AError) {
  // Discards whatever the caller passed in, so the base validation alone decides.
  AError = false;
  TcxCustomTextEditProperties::ValidateDisplayValue(ADisplayValue, AErrorText, AEdit, AError);
}

void TcxCurrencyEditProperties::Publish(TPublisher<TcxCurrencyEditProperties>& p) {
  using P = TcxCurrencyEditProperties;
  // A property equal to its declared default is not stored, so each default here has to match the
  // value a new object starts with.
  p.Prop("DecimalPlaces", &P::DecimalPlaces, &P::SetDecimalPlaces).Default(2);
  p.Prop("Nullable", &P::Nullable, &P::SetNullable).Default(1);
  p.Prop("NullString", &P::NullString, &P::SetNullString);
  p.Prop("UseThousandSeparator", &P::UseThousandSeparator, &P::SetUseThousandSeparator).Default(0);
  // The constructor validates on Enter: a declared default of false would leave out the
  // False a user gives it.
  PublishEditValidateOnEnter(p, true);
  PublishEditAlignment(p);
  PublishEditAssignedValues(p);
  PublishEditAutoSelect(p);
  PublishTextEditNumberSettings(p);
  PublishEditReadOnly(p);
  PublishTextEditUseDisplayFormatWhenEditing(p);
  PublishEditUseLeftAlignmentOnEditing(p);
  PublishEditChangeEvents(p);
  PublishEditOnValidate(p);
}

// ---------------------------------------------------------------------------------
// TcxCustomCurrencyEdit

TClass TcxCustomCurrencyEditProperties::GetEditClass() { return TcxCustomCurrencyEdit::StaticClass(); }

TcxCustomCurrencyEdit::TcxCustomCurrencyEdit(TComponent* AOwner) : TcxCustomTextEdit(AOwner) {
  // With csSetCaption, the VCL copies a control's name into its text; without it, the component
  // name does not turn up as the amount.
  controlStyle_.Exclude(csSetCaption);
}

TClass TcxCustomCurrencyEdit::GetPropertiesClass() { return TcxCurrencyEditProperties::StaticClass(); }

// Null, empty and unreadable values all give 0, so a caller that must tell a missing amount from a
// real zero has to look at EditValue().
double TcxCustomCurrencyEdit::Value() {
  const Variant v = EditValue();
  if (v.IsNull() || VarIsEmpty(v)) return 0;
  if (VarIsStr(v)) {
    double number = 0;
    return TextToCurrencyValue(v.AsString(), number) ? number : 0;
  }
  return v.AsDouble();
}

void TcxCustomCurrencyEdit::SetValue(double AValue) {
  // Clips to the limits before asking whether the value may be set, so an amount out of range is
  // stored as the nearest limit.
  SetEditValueIfAllowed(Variant(ActiveProperties()->ClipAmount(AValue)));
}

void TcxCustomCurrencyEdit::KeyPress(char& Key) {
  // Translation comes first, so the check below judges the character that will really be inserted.
  Key = ActiveProperties()->TranslateTypedChar(Key);
  // Control characters such as Backspace skip the check. The cast matters where char is signed:
  // bytes from 0x80 up would be negative and pass as control characters.
  if (static_cast<unsigned char>(Key) >= ' ' && !IsValidChar(Key)) {
    MessageBeep(0);
    // A zero key tells the VCL that the key is used up, so nothing is inserted.
    Key = 0;
    return;
  }
  TcxCustomTextEdit::KeyPress(Key);
}

bool TcxCustomCurrencyEdit::IsValidChar(char AChar) {
  if (static_cast<unsigned char>(AChar) < ' ') return true;
  return ActiveProperties()->IsCharValid(Text(), SelStart(), SelLength(), AChar);
}

void TcxCustomCurrencyEdit::UpdateInnerEditState(TObject* AProperties) {
  // Rebuilds the shown text under the current settings before the base class updates the inner
  // editor. With focus this is skipped, as it would overwrite what the user is typing.
  if (!HasEditFocus()) ResetDisplayFromEditValue();
  TcxCustomTextEdit::UpdateInnerEditState(AProperties);
}

void TcxCustomCurrencyEdit::PasteFromClipboard() {
  if (CanModify()) TcxCustomTextEdit::PasteFromClipboard();
}

// Leaves the error text unset: a text that is no amount becomes null or 0 here and is not
// reported.
void TcxCustomCurrencyEdit::DisplayValueToEditValue(const Variant& ADisplayValue, Variant& AEditValue, AnsiString&) {
  AEditValue = ActiveProperties()->TextToEditValue(VarToStr(ADisplayValue));
}
