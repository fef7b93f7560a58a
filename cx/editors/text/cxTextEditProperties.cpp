/*
 * Holds the settings of text editors, turns edit values into the text shown, and checks texts
 * against lookup items and numeric bounds. Formats, maximum length and bounds each pair a field
 * with a flag in the assigned-values object; while the flag is off, reading falls back to a
 * default, asking the values provider if there is one. For display, GetDisplayTextFocused
 * validates the value, has PrepareDisplayValue and FormatNumber shape numbers, and ends in
 * TransformDisplayText for masking and letter case. Setters notify only when something really
 * changes, and compound changes run inside a persistent update that is closed even on an
 * exception.
 */
#include "cx/editors/text/cxTextEdit.h"

#include "platform/core/encoding.h"
#include "platform/core/fmtbcd.h"
#include "platform/core/formres.h"
#include "platform/core/sysutils.h"
#include "platform/core/units.h"

#include <cctype>

namespace {

// Handed to the unit registration below; it makes the properties class known to the registry under
// its translated description.
void InitCxTextEdit() {
  GetEditPropertiesRegistry()->AddClass(TcxTextEditProperties::StaticClass(),
                                        GetTranslatedResString(&cxSEditTextEditDescription));
}

// The double-byte characters count one each.
int WideLength(const AnsiString& AText) {
  // A lead byte and the byte after it count once, so a double-byte character followed by "A" gives
  // 2 for three bytes. A lead byte at the very end, with nothing after it, still counts as one.
  int n = 0;
  for (size_t i = 0; i < AText.size(); ++i, ++n)
    if (IsDBCSLeadByte(static_cast<BYTE>(AText[i])) && i + 1 < AText.size()) ++i;
  return n;
}

// Stores a value that falls back to a default while not assigned: an equal value already
// assigned changes nothing; otherwise the value and its flag change as one.
template <class T>
void StoreAssigned(TcxCustomTextEditProperties* AProperties, T& AField, const T& AValue,
                   bool (TcxTextEditPropertiesValues::*AIsAssigned)() const,
                   void (TcxTextEditPropertiesValues::*AMarkAssigned)(bool), bool AFormatChange) {
  TcxTextEditPropertiesValues* values = AProperties->AssignedValues();
  // The flag is tested along with the value: storing a value equal to the field still goes through
  // while it is unassigned, because that turns a fallback into an explicit choice.
  if ((values->*AIsAssigned)() && AField == AValue) return;
  AProperties->BeginPersistentUpdate();
  auto done = Finally([AProperties] { AProperties->EndPersistentUpdate(); });
  // The value goes in before its flag, since marking the flag can notify and readers must then
  // already find the new value.
  AField = AValue;
  (values->*AMarkAssigned)(true);
  // Changes to the display format and the maximum length take the stronger notification; the edit
  // format and the bounds only report a change.
  if (AFormatChange) AProperties->DisplayFormatChanged();
  else AProperties->Changed();
}

}  // namespace

BRI_REGISTER_UNIT({10, 0}, {"cxTextEdit", &InitCxTextEdit, nullptr});

// ---------------------------------------------------------------------------------
// Number texts

AnsiString ExtractExponentPart(AnsiString& AText) {
  // Cuts the exponent off AText and returns it with its letter: "1.5E10" leaves "1.5" and returns
  // "E10". Without an exponent, AText is unchanged and the result is empty.
  const size_t e = AText.find_first_of("Ee");
  if (e == AnsiString::npos) return AnsiString();
  AnsiString exponent = AText.substr(e);
  AText.erase(e);
  return exponent;
}

void RemoveThousandSeparators(AnsiString& AText) {
  const char separator = FormatSettings().ThousandSeparator;
  AText.erase(std::remove(AText.begin(), AText.end(), separator), AText.end());
}

// Groups the integer digits in threes and keeps surrounding spaces, fraction and exponent. With a
// comma as separator and a point as decimal sign, "1234567.89E5" becomes "1,234,567.89E5".
// Separators already present are removed first, so a second run gives the same text. A text of
// spaces only is left alone.
void InsertThousandSeparators(AnsiString& AText) {
  const size_t first = AText.find_first_not_of(' ');
  if (first == AnsiString::npos) return;
  const size_t last = AText.find_last_not_of(' ');
  const AnsiString leading = AText.substr(0, first), trailing = AText.substr(last + 1);
  AnsiString core = AText.substr(first, last - first + 1);
  const AnsiString exponent = ExtractExponentPart(core);
  RemoveThousandSeparators(core);
  const char separator = FormatSettings().ThousandSeparator;
  size_t integerEnd = core.find(FormatSettings().DecimalSeparator);
  if (integerEnd == AnsiString::npos) integerEnd = core.size();
  size_t digits = 0;
  // Walks left from the decimal sign and stops at the first character that isn't a digit, so
  // "-123456" becomes "-123,456" with nothing inserted after the minus. Inserting to the right of
  // i leaves the positions still to be visited unchanged.
  for (size_t i = integerEnd; i-- > 0;) {
    if (!std::isdigit(static_cast<unsigned char>(core[i]))) break;
    if (digits > 0 && digits % 3 == 0) core.insert(i + 1, 1, separator);
    ++digits;
  }
  AText = leading + core + exponent + trailing;
}

// Separators are dropped from a copy first, because the conversion is given the digits without
// grouping.
bool IsNumberText(const AnsiString& AText) {
  AnsiString text = AText;
  RemoveThousandSeparators(text);
  double value = 0;
  return TryStrToFloat(text, value);
}

// ---------------------------------------------------------------------------------
// TcxTextEditPropertiesValues

void TcxTextEditPropertiesValues::Assign(TPersistent* Source) {
  if (auto* src = dynamic_cast<TcxTextEditPropertiesValues*>(Source)) {
    // Only the flags are copied here; the values they stand for are copied by the Assign of the
    // properties. The update pair gathers the single flag changes.
    BeginPropertiesUpdate();
    auto done = Finally([this] { EndPropertiesUpdate(); });
    TcxCustomEditPropertiesValues::Assign(Source);
    SetDisplayFormat(src->displayFormat_);
    SetEditFormat(src->editFormat_);
    SetMaxLength(src->maxLength_);
    SetMaxValue(src->maxValue_);
    SetMinValue(src->minValue_);
    return;
  }
  TcxCustomEditPropertiesValues::Assign(Source);
}

// Clears the flags but leaves the stored values in their fields; the getters ignore those until
// the flag is set again.
void TcxTextEditPropertiesValues::RestoreDefaults() {
  BeginPropertiesUpdate();
  auto done = Finally([this] { EndPropertiesUpdate(); });
  TcxCustomEditPropertiesValues::RestoreDefaults();
  SetDisplayFormat(false);
  SetEditFormat(false);
  SetMaxLength(false);
  SetMaxValue(false);
  SetMinValue(false);
}

void TcxTextEditPropertiesValues::SetFlag(bool& AFlag, bool Value) {
  if (AFlag == Value) return;
  AFlag = Value;
  PropertiesChanged();
}

void TcxTextEditPropertiesValues::SetDisplayFormat(bool Value) { SetFlag(displayFormat_, Value); }
void TcxTextEditPropertiesValues::SetEditFormat(bool Value) { SetFlag(editFormat_, Value); }
void TcxTextEditPropertiesValues::SetMaxValue(bool Value) { SetFlag(maxValue_, Value); }
void TcxTextEditPropertiesValues::SetMinValue(bool Value) { SetFlag(minValue_, Value); }

// Differs from SetFlag in whom it tells: the owning properties get DisplayFormatChanged, and an
// owner of another type gets nothing.
void TcxTextEditPropertiesValues::SetMaxLength(bool Value) {
  if (maxLength_ == Value) return;
  maxLength_ = Value;
  if (auto* p = dynamic_cast<TcxCustomTextEditProperties*>(GetOwner())) p->DisplayFormatChanged();
}

void TcxTextEditPropertiesValues::Publish(TPublisher<TcxTextEditPropertiesValues>& p) {
  using V = TcxTextEditPropertiesValues;
  auto owner = [](TObject* o) { return dynamic_cast<TcxCustomTextEditProperties*>(static_cast<V*>(o)->GetOwner()); };
  // A non-empty format is stored by the format itself; a zero bound only through its flag.
  p.Prop("DisplayFormat", &V::DisplayFormat, &V::SetDisplayFormat).Default(0).Stored([owner](TObject* o) {
    auto* props = owner(o);
    // An empty format can be a deliberate choice that the format text can't show: flag on with ""
    // is stored here, while flag on with "0.00" is not. With no owning properties, the flag alone
    // decides.
    return static_cast<V*>(o)->DisplayFormat() && (!props || props->DisplayFormat().empty());
  });
  p.Prop("EditFormat", &V::EditFormat, &V::SetEditFormat).Default(0).Stored([owner](TObject* o) {
    auto* props = owner(o);
    return static_cast<V*>(o)->EditFormat() && (!props || props->EditFormat().empty());
  });
  p.Prop("MaxLength", &V::MaxLength, &V::SetMaxLength).Default(0);
  p.Prop("MaxValue", &V::MaxValue, &V::SetMaxValue).Default(0).Stored([owner](TObject* o) {
    auto* props = owner(o);
    return static_cast<V*>(o)->MaxValue() && (!props || props->MaxValue() == 0);
  });
  p.Prop("MinValue", &V::MinValue, &V::SetMinValue).Default(0).Stored([owner](TObject* o) {
    auto* props = owner(o);
    return static_cast<V*>(o)->MinValue() && (!props || props->MinValue() == 0);
  });
}

// ---------------------------------------------------------------------------------
// TcxCustomTextEditProperties

TcxCustomTextEditProperties::TcxCustomTextEditProperties(TPersistent* AOwner)
    : TcxCustomEditProperties(AOwner), lookupItems_(new TStringList) {
  // Edits made directly to the item list also count as changes of the properties.
  lookupItems_->OnChange = TNotifyEvent(this, &TcxCustomTextEditProperties::LookupItemsChanged);
  GetFormatController()->AddListener(this);
}

TcxCustomTextEditProperties::~TcxCustomTextEditProperties() {
  // The format controller holds a pointer to this object, so it must be dropped before the object
  // goes.
  GetFormatController()->RemoveListener(this);
  // Detached before the list is freed, so that its teardown can't call Changed on an object being
  // destroyed.
  lookupItems_->OnChange = TNotifyEvent();
  FreeAndNil(lookupItems_);
}

// formatChanging_ is true only while Changed runs, which lets code reached from there tell a
// change of the regional formats from a change of a setting. It is reset even if Changed throws.
void TcxCustomTextEditProperties::FormatSettingsChanged() {
  formatChanging_ = true;
  auto done = Finally([this] { formatChanging_ = false; });
  Changed();
}

void TcxCustomTextEditProperties::LookupItemsChanged(TObject*) { Changed(); }

void TcxCustomTextEditProperties::Assign(TPersistent* Source) {
  auto* src = dynamic_cast<TcxCustomTextEditProperties*>(Source);
  if (!src) {
    TcxCustomEditProperties::Assign(Source);
    return;
  }
  // Gathers the many assignments below into one update; plain fields are written directly, without
  // going through their setters.
  BeginPersistentUpdate();
  auto done = Finally([this] { EndPersistentUpdate(); });
  TcxCustomEditProperties::Assign(Source);
  charCase_ = src->charCase_;
  echoMode_ = src->echoMode_;
  incrementalSearch_ = src->incrementalSearch_;
  hideCursor_ = src->hideCursor_;
  hideSelection_ = src->hideSelection_;
  immediateUpdateText_ = src->immediateUpdateText_;
  exactLookup_ = src->exactLookup_;
  validChars_ = src->validChars_;
  // Sorting is off during the copy so that the items arrive in the source's order; the source's
  // sort setting is taken over only afterwards.
  lookupItems_->SetSorted(false);
  lookupItems_->Assign(src->lookupItems_);
  lookupItems_->SetSorted(src->lookupItems_->Sorted());
  TcxTextEditPropertiesValues* own = AssignedValues();
  TcxTextEditPropertiesValues* theirs = src->AssignedValues();
  // The flag is dropped first, so a source without an assigned format leaves this object on its
  // fallback too. The edit format and the maximum length below follow the same pattern.
  own->SetDisplayFormat(false);
  if (theirs->DisplayFormat()) SetDisplayFormat(src->displayFormat_);
  own->SetEditFormat(false);
  if (theirs->EditFormat()) SetEditFormat(src->editFormat_);
  own->SetMaxLength(false);
  if (theirs->MaxLength()) SetMaxLength(src->maxLength_);
  own->SetMaxValue(false);
  if (theirs->MaxValue()) SetMaxValue(src->maxValue_);
  own->SetMinValue(false);
  if (theirs->MinValue()) SetMinValue(src->minValue_);
  oemConvert_ = src->oemConvert_;
  imeMode_ = src->imeMode_;
  imeName_ = src->imeName_;
  passwordChar_ = src->passwordChar_;
  useDisplayFormatWhenEditing_ = src->useDisplayFormatWhenEditing_;
  OnNewLookupDisplayText = src->OnNewLookupDisplayText;
}

void TcxCustomTextEditProperties::DefineProperties(TFiler* Filer) {
  TcxCustomEditProperties::DefineProperties(Filer);
  // Old streams told whether an empty display format was set; it is never written.
  Filer->DefineProperty(
      "IsDisplayFormatAssigned", [this](TReader* r) { AssignedValues()->SetDisplayFormat(r->ReadBoolean()); },
      [](TWriter*) {}, false);
}

// The base setter may notify more than once through AlignmentChanged; the surrounding update holds
// that together, and nested updates are expected.
void TcxCustomTextEditProperties::SetAlignment(TcxEditAlignment* Value) {
  BeginPersistentUpdate();
  auto done = Finally([this] { EndPersistentUpdate(); });
  TcxCustomEditProperties::SetAlignment(Value);
}

void TcxCustomTextEditProperties::AlignmentChanged(TObject* Sender) {
  BeginPersistentUpdate();
  auto done = Finally([this] { EndPersistentUpdate(); });
  TcxCustomEditProperties::AlignmentChanged(Sender);
}

// Each expansion makes a setter that does nothing for an equal value and otherwise stores it and
// calls Changed. These settings have no assigned flag and so no fallback, unlike the ones that go
// through StoreAssigned.
#define CX_TEXT_SETTER(Name, field)                                    \
  void TcxCustomTextEditProperties::Set##Name(decltype(field) Value) { \
    if (field == Value) return;                                        \
    field = Value;                                                     \
    Changed();                                                         \
  }
CX_TEXT_SETTER(CharCase, charCase_)
CX_TEXT_SETTER(EchoMode, echoMode_)
CX_TEXT_SETTER(HideCursor, hideCursor_)
CX_TEXT_SETTER(HideSelection, hideSelection_)
CX_TEXT_SETTER(ImeMode, imeMode_)
CX_TEXT_SETTER(ImmediateUpdateText, immediateUpdateText_)
CX_TEXT_SETTER(OEMConvert, oemConvert_)
CX_TEXT_SETTER(PasswordChar, passwordChar_)
CX_TEXT_SETTER(UseDisplayFormatWhenEditing, useDisplayFormatWhenEditing_)
#undef CX_TEXT_SETTER

void TcxCustomTextEditProperties::SetImeName(const AnsiString& Value) {
  if (imeName_ == Value) return;
  imeName_ = Value;
  Changed();
}

// The flag is stored in any mode, but a change is reported only in fixed list mode.
void TcxCustomTextEditProperties::SetFixedListFlag(bool Value) {
  if (incrementalSearch_ == Value) return;
  incrementalSearch_ = Value;
  if (GetViewStyle() == temFixedList) Changed();
}

// An assigned format wins even when it is empty, which is how a format can be switched off.
// Otherwise a non-empty format of the provider is used, and then the class default.
AnsiString TcxCustomTextEditProperties::DisplayFormat() {
  if (AssignedValues()->DisplayFormat()) return displayFormat_;
  if (IcxEditDefaultValuesProvider* provider = DefaultValuesProvider()) {
    const AnsiString format = provider->DefaultDisplayFormat();
    if (!format.empty()) return format;
  }
  return GetDefaultDisplayFormat();
}

void TcxCustomTextEditProperties::SetDisplayFormat(const AnsiString& Value) {
  StoreAssigned(this, displayFormat_, Value, &TcxTextEditPropertiesValues::DisplayFormat,
                &TcxTextEditPropertiesValues::SetDisplayFormat, true);
}

void TcxCustomTextEditProperties::SetEditFormat(const AnsiString& Value) {
  StoreAssigned(this, editFormat_, Value, &TcxTextEditPropertiesValues::EditFormat,
                &TcxTextEditPropertiesValues::SetEditFormat, false);
}

int TcxCustomTextEditProperties::GetDefaultMaxLength() {
  IcxEditDefaultValuesProvider* provider = DefaultValuesProvider();
  return provider ? provider->DefaultMaxLength() : 0;
}

// The limit of 0 is what remains when nothing is assigned and there is no provider.
int TcxCustomTextEditProperties::MaxLength() {
  return AssignedValues()->MaxLength() ? maxLength_ : GetDefaultMaxLength();
}

void TcxCustomTextEditProperties::SetMaxLength(int Value) {
  // Negative lengths are stored as 0, and the value then counts as assigned.
  if (Value < 0) Value = 0;
  StoreAssigned(this, maxLength_, Value, &TcxTextEditPropertiesValues::MaxLength,
                &TcxTextEditPropertiesValues::SetMaxLength, true);
}

// Without an assigned value or a provider both bounds are 0. Since the range checks need the
// maximum to be above the minimum, such an editor has no limits.
double TcxCustomTextEditProperties::MaxValue() {
  if (AssignedValues()->MaxValue()) return maxValue_;
  IcxEditDefaultValuesProvider* provider = DefaultValuesProvider();
  return provider ? provider->DefaultMaxValue() : 0;
}

double TcxCustomTextEditProperties::MinValue() {
  if (AssignedValues()->MinValue()) return minValue_;
  IcxEditDefaultValuesProvider* provider = DefaultValuesProvider();
  return provider ? provider->DefaultMinValue() : 0;
}

void TcxCustomTextEditProperties::SetMaxValue(double Value) {
  // A maximum below an assigned minimum is raised to it: with a minimum of 10, setting 5 stores
  // 10. A minimum that comes only from the provider is not considered.
  if (AssignedValues()->MinValue() && Value < minValue_) Value = minValue_;
  StoreAssigned(this, maxValue_, Value, &TcxTextEditPropertiesValues::MaxValue,
                &TcxTextEditPropertiesValues::SetMaxValue, false);
}

void TcxCustomTextEditProperties::SetMinValue(double Value) {
  // The mirror case: with an assigned maximum of 100, setting a minimum of 150 stores 100.
  if (AssignedValues()->MaxValue() && Value > maxValue_) Value = maxValue_;
  StoreAssigned(this, minValue_, Value, &TcxTextEditPropertiesValues::MinValue,
                &TcxTextEditPropertiesValues::SetMinValue, false);
}

// The view style is not stored but derived from the button style and hideCursor_. The two button
// styles take precedence, so hideCursor_ matters only for the others.
TcxTextEditViewStyle TcxCustomTextEditProperties::ViewStyle() {
  if (ButtonsViewStyle() == 1) return vsButtonsOnly;
  if (ButtonsViewStyle() == 2) return vsButtonsAutoWidth;
  return hideCursor_ ? vsHideCursor : vsNormal;
}

// Writes the style back into its two sources within one update. vsButtonsOnly, for example, sets
// the button style to 1 and hides the cursor; only vsNormal shows the cursor.
void TcxCustomTextEditProperties::SetViewStyle(TcxTextEditViewStyle Value) {
  if (ViewStyle() == Value) return;
  BeginPersistentUpdate();
  auto done = Finally([this] { EndPersistentUpdate(); });
  SetButtonsViewStyle(Value == vsButtonsOnly ? 1 : Value == vsButtonsAutoWidth ? 2 : 0);
  SetHideCursor(Value != vsNormal);
}

void TcxCustomTextEditProperties::GetDefaultErrorText(AnsiString& AErrorText) {
  TcxCustomEditProperties::GetDefaultErrorText(AErrorText);
}

// Code 1 is the out-of-bounds message that CheckValueRange asks for; other codes get the general
// text.
void TcxCustomTextEditProperties::GetDefaultErrorText(int ACode, AnsiString& AErrorText) {
  if (ACode == 1) AErrorText = GetTranslatedResString(&cxSEditValueOutOfBounds);
  else GetDefaultErrorText(AErrorText);
}

// Password echo comes first and hides the text whatever the letter case setting. The mask has one
// sign per character rather than per byte, so a double-byte character shows a single sign; without
// a password character it is an asterisk.
AnsiString TcxCustomTextEditProperties::TransformDisplayText(const AnsiString& AText) {
  if (echoMode_ == eemPassword) return AnsiString(WideLength(AText), passwordChar_ ? passwordChar_ : '*');
  if (charCase_ == ecUpperCase) return UpperCase(AText);
  if (charCase_ == ecLowerCase) return LowerCase(AText);
  return AText;
}

bool TcxCustomTextEditProperties::FindLookupText(const AnsiString& AText) {
  const AnsiString upper = AnsiUpperCase(AText);
  for (int i = 0; i < lookupItems_->Count(); ++i)
    if (AnsiUpperCase(lookupItems_->Strings(i)) == upper) return true;
  return false;
}

// In the two list modes a non-empty text must match an item, ignoring case, as long as lookup data
// is in use; an empty text is accepted. AValue is replaced by the case-converted text only on
// success, so a rejected value reaches the caller unchanged.
bool TcxCustomTextEditProperties::IsDisplayTextValid(Variant& AValue, bool /*AEditFocused*/) {
  AnsiString text = VarToStr(AValue);
  const TcxTextEditingMode mode = GetViewStyle();
  if (!text.empty() && (mode == temEditList || mode == temFixedList) && UseLookupData() && !FindLookupText(text))
    return false;
  if (charCase_ == ecUpperCase) text = AnsiUpperCase(text);
  if (charCase_ == ecLowerCase) text = AnsiLowerCase(text);
  AValue = text;
  return true;
}

// Null and anything that isn't a string pass at once. A string is checked on a copy, so its case
// conversion never reaches the caller's value.
bool TcxCustomTextEditProperties::IsEditValueValid(const Variant& AEditValue) {
  if (VarIsNull(AEditValue) || !VarIsStr(AEditValue)) return true;
  Variant value = AEditValue;
  return IsDisplayTextValid(value, false);
}

// Returns false and the nearest bound in AResult when a number lies outside: with 0 to 100, 150
// gives 100. The bounds themselves are inside. Values that aren't numeric, or a maximum not above
// the minimum, pass unchanged.
bool TcxCustomTextEditProperties::IsValueInBounds(const Variant& AValue, Variant& AResult) {
  AResult = AValue;
  if (!VarIsNumeric(AValue) || !(MaxValue() > MinValue())) return true;
  const double v = AValue.AsDouble();
  if (v < MinValue()) {
    AResult = MinValue();
    return false;
  }
  if (v > MaxValue()) {
    AResult = MaxValue();
    return false;
  }
  return true;
}

void TcxCustomTextEditProperties::GetEditFormatText(bool& AIsCurrency, bool& AIsOnGetTextAssigned, AnsiString& AFormat,
                                                    bool AInplace) {
  // All three results are reset first, because several returns below leave some of them untouched.
  AIsCurrency = false;
  AIsOnGetTextAssigned = false;
  AFormat.clear();
  // As with the display format, an assigned edit format ends the search even if it is empty.
  if (AssignedValues()->EditFormat()) {
    AFormat = editFormat_;
    return;
  }
  IcxEditDefaultValuesProvider* provider = DefaultValuesProvider();
  // Outside in-place use, a provider with an empty display format ends the search here: the format
  // stays empty and only this flag is set.
  if (!AInplace && provider && provider->HasEmptyDisplayFormat()) {
    AIsOnGetTextAssigned = true;
    return;
  }
  if (provider && !provider->DefaultEditFormat().empty()) {
    AFormat = provider->DefaultEditFormat();
    return;
  }
  // With no edit format from either side, the display format is the candidate, the assigned one
  // before the provider's.
  if (AssignedValues()->DisplayFormat()) AFormat = displayFormat_;
  else if (provider) AFormat = provider->DefaultDisplayFormat();
  if (provider && provider->DefaultDisplayFormat().empty() && (GetDisplayFormatOptions() & 2) == 0)
    AIsCurrency = provider->DefaultIsCurrency();
  // The borrowed display format is kept only if it is meant for editing too; AIsCurrency keeps its
  // value either way.
  if (!useDisplayFormatWhenEditing_) AFormat.clear();
}

AnsiString TcxCustomTextEditProperties::FormatNumber(const Variant& AValue, bool AEditFocused) {
  // An unfocused editor uses the display format, or the plain text when there is none; the rest of
  // the method serves the focused editor.
  if (!AEditFocused) {
    const AnsiString format = DisplayFormat();
    return format.empty() ? VarToStr(AValue) : FormatFloat(format, AValue.AsDouble());
  }
  bool currency = false, emptyFormat = false;
  AnsiString format;
  GetEditFormatText(currency, emptyFormat, format, false);
  IcxEditDefaultValuesProvider* provider = DefaultValuesProvider();
  // Without a provider, 15 significant digits are used, about what a double holds reliably.
  const int precision = provider ? provider->DefaultPrecision() : 15;
  TBcd bcd;
  if (currency) {
    // Currency goes through a decimal number to a fixed count of decimals; a text that can't be
    // converted is shown as it stands.
    if (TryStrToBcd(VarToStr(AValue), bcd))
      return BcdToStrF(bcd, ffFixed, precision, FormatSettings().CurrencyDecimals);
    return VarToStr(AValue);
  }
  if (!format.empty()) return FormatFloat(format, AValue.AsDouble());
  AnsiString text = VarToStr(AValue);
  // A text that isn't a number stays as it is. Grouping comes last, as it works on the finished
  // digits.
  if (TryStrToBcd(text, bcd)) text = BcdToStrF(bcd, ffGeneral, precision, 0);
  if (UsesThousandSeparator(false)) InsertThousandSeparators(text);
  return text;
}

// Only editors with a value range treat their value as a number; the others show its plain text.
// Null, empty and empty-string values give an empty text instead of reaching the number
// formatting, and a type that is neither number, decimal nor string raises a conversion error.
void TcxCustomTextEditProperties::PrepareDisplayValue(const Variant& AEditValue, Variant& ADisplayValue,
                                                      bool AEditFocused) {
  if (!UsesValueRange()) {
    ADisplayValue = VarToStr(AEditValue);
    return;
  }
  if (VarIsNull(AEditValue) || VarIsEmpty(AEditValue) || (VarIsStr(AEditValue) && VarToStr(AEditValue).empty())) {
    ADisplayValue = AnsiString();
    return;
  }
  if (!VarIsNumeric(AEditValue) && !VarIsFMTBcd(AEditValue) && !VarIsStr(AEditValue))
    throw EConvertError(GetTranslatedResString(&cxSEditNumericValueConvertError));
  ADisplayValue = FormatNumber(AEditValue, AEditFocused);
}

AnsiString TcxCustomTextEditProperties::GetDisplayTextFocused(const Variant& AEditValue, bool AEditFocused) {
  AnsiString text;
  // Here the text is taken as it stands and no format is applied. Masking and letter case below
  // still are, since every branch ends in TransformDisplayText.
  if (IsDisplayFormatFromProvider(false)) {
    text = VarToStr(AEditValue);
  } else {
    Variant display;
    if (IsEditValueValid(AEditValue)) {
      PrepareDisplayValue(AEditValue, display, AEditFocused);
      text = VarToStr(display);
    } else if (VarIsType(AEditValue, varDate)) {
      text = DateTimeToStr(AEditValue.AsDateTime());
    } else {
      // A string that validation rejected is still shown, but without number formatting.
      text = VarToStr(AEditValue);
    }
  }
  return TransformDisplayText(text);
}

void TcxCustomTextEditProperties::GetDisplayText(const Variant& AEditValue, AnsiString& ADisplayText) {
  ADisplayText = GetDisplayTextFocused(AEditValue, false);
}

// Compares what a focused editor would show rather than the raw values, so digits lost to the
// format make no difference.
bool TcxCustomTextEditProperties::AreDisplayValuesEqual(const Variant& AValue1, const Variant& AValue2) {
  return GetDisplayTextFocused(AValue1, true) == GetDisplayTextFocused(AValue2, true);
}

// Expects a maximum above the minimum, which ValidateDisplayValue tests before calling. It only
// ever sets AError and never clears it, so an error found earlier survives.
void TcxCustomTextEditProperties::CheckValueRange(const Variant& AEditValue, AnsiString& AErrorText, bool& AError) {
  if (!VarIsNumeric(AEditValue) && !VarIsType(AEditValue, varDate)) {
    // A number text counts by its value.
    long double v = 0;
    // With a comma as separator, "1,500" is tested as 1500, so it fails against 0 to 1000. A text
    // that isn't a number returns without an error, as this check judges only the range.
    AnsiString text = VarToStr(AEditValue);
    RemoveThousandSeparators(text);
    if (!VarIsStr(AEditValue) || !TryStrToFloat(text, v)) return;
    if (v >= MinValue() && v <= MaxValue()) return;
  } else {
    // Numbers and dates are compared directly as doubles, with both bounds allowed.
    const double v = AEditValue.AsDouble();
    if (v >= MinValue() && v <= MaxValue()) return;
  }
  AError = true;
  GetDefaultErrorText(1, AErrorText);
}

void TcxCustomTextEditProperties::ValidateDisplayValue(Variant& ADisplayValue, AnsiString& AErrorText,
                                                       TcxCustomEdit* AEdit, bool& AError) {
  // A text editor's edit value is its display value as it stands.
  if (UsesValueRange() && MaxValue() > MinValue()) CheckValueRange(ADisplayValue, AErrorText, AError);
  // The base check runs even after a range error and receives AError and the error text as they
  // then stand.
  TcxCustomEditProperties::ValidateDisplayValue(ADisplayValue, AErrorText, AEdit, AError);
}

// Publishes nothing at this level; a concrete class such as TcxTextEditProperties below picks what
// it exposes.
void TcxCustomTextEditProperties::Publish(TPublisher<TcxCustomTextEditProperties>& p) { (void)p; }

void TcxTextEditProperties::Publish(TPublisher<TcxTextEditProperties>& p) {
  PublishTextEditSettings(p);
  PublishEditAlignment(p);
  PublishEditAutoSelect(p);
  PublishEditBeepOnError(p);
  PublishTextEditEchoMode(p);
  PublishTextEditLookupItems(p);
  PublishTextEditLookupItemsSorted(p);
  PublishTextEditEchoAndAlignment(p);
  PublishEditValidateOnEnter(p, false);
  PublishTextEditOnNewLookupDisplayText(p);
}
