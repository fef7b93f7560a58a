// The spin editor's settings and number side.
#include "cx/editors/popup/cxSpinEdit.h"
#include "cx/editors/popup/cxPropertySetters.h"

#include "cx/data/cxVariants.h"
#include "cx/editors/text/cxEditConsts.h"
#include "platform/core/sysutils.h"
#include "platform/core/units.h"

#include <cmath>
#include <limits>

namespace {

// Registers the published settings class together with its description, which comes from the
// resource string. The unit registration below hands this function over as the initialiser.
void InitCxSpinEdit() {
  GetEditPropertiesRegistry()->AddClass(TcxSpinEditProperties::StaticClass(), cxSEditSpinEditDescription.Text);
}

}  // namespace

BRI_REGISTER_UNIT({13, 1}, {"cxSpinEdit", &InitCxSpinEdit, nullptr});

// ---------------------------------------------------------------------------------
// TcxSpinEditButtons

TPersistent* TcxSpinEditButtons::GetOwner() { return owner_; }

void TcxSpinEditButtons::Assign(TPersistent* Source) {
  auto* src = dynamic_cast<TcxSpinEditButtons*>(Source);
  if (!src) {
    TPersistent::Assign(Source);
    return;
  }
  // Both setters notify the owner on their own, so they run inside one persistent update. The
  // guard closes it even when a setter throws, which keeps the begin and end calls balanced.
  owner_->BeginPersistentUpdate();
  auto done = Finally([this] { owner_->EndPersistentUpdate(); });
  SetPosition(src->position_);
  SetShowFastButtons(src->showFastButtons_);
}

// Notifies the owner only on a real change. Assigning equal settings therefore causes no further
// work there.
void TcxSpinEditButtons::SetPosition(TcxSpinEditButtonsPosition Value) {
  if (position_ == Value) return;
  position_ = Value;
  owner_->Changed();
}

// The owner's Changed is what adds or removes the fast buttons, so this setter must call it after
// the new value is stored.
void TcxSpinEditButtons::SetShowFastButtons(bool Value) {
  if (showFastButtons_ == Value) return;
  showFastButtons_ = Value;
  owner_->Changed();
}

void TcxSpinEditButtons::Publish(TPublisher<TcxSpinEditButtons>& p) {
  p.Prop("Position", &TcxSpinEditButtons::Position, &TcxSpinEditButtons::SetPosition).Default(sbpVert);
  p.Prop("ShowFastButtons", &TcxSpinEditButtons::ShowFastButtons, &TcxSpinEditButtons::SetShowFastButtons).Default(0);
}

// ---------------------------------------------------------------------------------
// TcxSpinEditPropertiesValues

void TcxSpinEditPropertiesValues::Assign(TPersistent* Source) {
  BeginPropertiesUpdate();
  auto done = Finally([this] { EndPropertiesUpdate(); });
  TcxTextEditPropertiesValues::Assign(Source);
  // Only the flag that a value type was set explicitly is copied here. The type itself belongs to
  // the properties object, which copies it in its own Assign.
  if (auto* src = dynamic_cast<TcxSpinEditPropertiesValues*>(Source)) SetValueType(src->valueType_);
}

void TcxSpinEditPropertiesValues::RestoreDefaults() {
  BeginPropertiesUpdate();
  auto done = Finally([this] { EndPropertiesUpdate(); });
  TcxTextEditPropertiesValues::RestoreDefaults();
  SetValueType(false);
}

// The flag decides whether ValueType() returns the stored type or falls back to the provider's
// default.
void TcxSpinEditPropertiesValues::SetValueType(bool Value) { SetChangedFlag(this, valueType_, Value); }

void TcxSpinEditPropertiesValues::Publish(TPublisher<TcxSpinEditPropertiesValues>& p) {
  // The flag is never streamed. It comes back when the type itself is loaded, because that setter
  // turns the flag on, and the type is stored exactly when the flag is set.
  p.Prop("ValueType", &TcxSpinEditPropertiesValues::ValueType, &TcxSpinEditPropertiesValues::SetValueType)
      .Default(0)
      .Stored([](TObject*) { return false; });
}

// ---------------------------------------------------------------------------------
// TcxCustomSpinEditProperties

TcxCustomSpinEditProperties::TcxCustomSpinEditProperties(TPersistent* AOwner)
    : TcxCustomMaskEditProperties(AOwner), spinButtons_(nullptr) {
  // The down and up buttons keep indexes 0 and 1. The optional fast pair is added behind them, so
  // switching it on or off does not move these two.
  Buttons()->Add();  // down
  Buttons()->Add();  // up
  spinButtons_ = new TcxSpinEditButtons(this);
}

TcxCustomSpinEditProperties::~TcxCustomSpinEditProperties() { FreeAndNil(spinButtons_); }

void TcxCustomSpinEditProperties::Assign(TPersistent* Source) {
  auto* src = dynamic_cast<TcxCustomSpinEditProperties*>(Source);
  if (!src) {
    TcxCustomMaskEditProperties::Assign(Source);
    return;
  }
  BeginPersistentUpdate();
  auto done = Finally([this] { EndPersistentUpdate(); });
  SetDefaultValuesProvider(src->DefaultValuesProvider());
  // Clears an explicit type left on the target, so that a source relying on its provider's default
  // does not inherit it. The type is set again only if the source has one of its own.
  AssignedValues()->SetValueType(false);
  if (src->AssignedValues()->ValueType()) SetValueType(src->ValueType());
  TcxCustomMaskEditProperties::Assign(Source);
  canEdit_ = src->canEdit_;
  SetCircular(src->circular_);
  exceptionOnInvalidInput_ = src->exceptionOnInvalidInput_;
  increment_ = src->increment_;
  largeIncrement_ = src->largeIncrement_;
  // Goes through the settings' own Assign, which keeps the object and its owner in place and
  // copies only the values.
  spinButtons_->Assign(src->spinButtons_);
  useCtrlIncrement_ = src->useCtrlIncrement_;
  OnGetValue = src->OnGetValue;
}

void TcxCustomSpinEditProperties::Changed() {
  // The constructor's own buttons come before the spin buttons' settings exist.
  if (spinButtons_) {
    // Adding or freeing a button reports back as a change, so the lock is held while the
    // collection is adjusted. It ends with this block, before the inherited notification below
    // runs.
    SetChangeLock(true);
    auto unlock = Finally([this] { SetChangeLock(false); });
    const bool fast = spinButtons_->ShowFastButtons();
    if (fast && Buttons()->Count() == 2) {
      Buttons()->Add();
      Buttons()->Add();
    } else if (!fast && Buttons()->Count() == 4) {
      // Freed from the end, since removing item 2 first would shift the last button down and leave
      // index 3 invalid.
      Buttons()->Items(3)->Free();
      Buttons()->Items(2)->Free();
    }
  }
  TcxCustomMaskEditProperties::Changed();
}

void TcxCustomSpinEditProperties::SetCircular(bool Value) { SetChangedValue(this, circular_, Value); }

// An explicitly assigned type wins, then the default values provider decides between float and
// integer, and without a provider the type is float.
TcxSpinEditValueType TcxCustomSpinEditProperties::ValueType() {
  if (AssignedValues()->ValueType()) return valueType_;
  if (IcxEditDefaultValuesProvider* provider = DefaultValuesProvider())
    return provider->DefaultIsFloatValue() ? vtFloat : vtInt;
  return vtFloat;
}

void TcxCustomSpinEditProperties::SetValueType(TcxSpinEditValueType Value) {
  // An equal value is skipped only when it was already explicit. Setting float on an object that
  // is float merely by default still records the choice, so a later provider cannot change it.
  if (AssignedValues()->ValueType() && valueType_ == Value) return;
  valueType_ = Value;
  AssignedValues()->SetValueType(true);
  Changed();
}

TcxCustomEditViewDataClass TcxCustomSpinEditProperties::GetViewDataClass() {
  return EditViewDataClassOf<TcxSpinEditViewData>();
}

// Circular takes precedence over stopping at the bounds. With neither, a step that would cross a
// bound is refused.
int TcxCustomSpinEditProperties::GetBoundsBehavior() {
  if (circular_) return sbbWrap;
  return CanStopAtBounds() ? sbbClamp : sbbRefuse;
}

// Null and empty text count as 0. Other input is cast directly, and the cast may throw on text
// that is no number, so callers need to be ready for that.
void TcxCustomSpinEditProperties::PrepareValue(const Variant& AValue, Variant& AResult) {
  AResult = IsNullOrEmptyTextVariant(AValue) ? Variant(0) : AValue;
  AResult = CastToValueType(AResult);
}

Variant TcxCustomSpinEditProperties::CastToValueType(const Variant& AValue) {
  if (ValueType() == vtFloat) return Variant(AValue.AsDouble());
  return Variant(static_cast<long long>(AValue.AsInt64()));
}

// Values that are not numeric pass through unchanged instead of being forced into a number.
Variant TcxCustomSpinEditProperties::ConvertToValueType(const Variant& AValue) {
  return VarIsNumeric(AValue) ? CastToValueType(AValue) : AValue;
}

namespace {

// A whole number rounded half to even, saturated at the 64-bit limits: a bound beyond
// them used to come out as the smallest 64-bit integer and turn the range over.
long long SpinRoundToInt64(long double AValue) {
  constexpr long double kLimit = 9223372036854775807.0L;
  // NaN fails both limit comparisons below and would otherwise reach the integer cast, which has
  // no defined result for it.
  if (std::isnan(AValue)) return 0;
  if (AValue >= kLimit) return std::numeric_limits<long long>::max();
  if (AValue <= -kLimit) return std::numeric_limits<long long>::min();
  return static_cast<long long>(Round(AValue));
}

}  // namespace

// For an integer type the value is rounded, not truncated: 2.6 gives 3, and 2.5 gives 2 because
// halves go to the even neighbour.
Variant TcxCustomSpinEditProperties::ExtendedToValue(long double AValue) {
  if (ValueType() == vtFloat) return Variant(static_cast<double>(AValue));
  return Variant(SpinRoundToInt64(AValue));
}

Variant TcxCustomSpinEditProperties::DoubleToValueType(double AValue) { return ExtendedToValue(AValue); }

// Tests what the value type can hold, not the Min and Max settings. NaN fails the comparisons and
// is therefore out of range for both types.
bool TcxCustomSpinEditProperties::IsInValueTypeRange(long double AValue) {
  if (ValueType() == vtFloat) return AValue >= -1.7e308L && AValue <= 1.7e308L;
  return AValue >= -9223372036854775808.0L && AValue <= 9223372036854775807.0L;
}

// Returns a signed step, negative for the down kinds. For an integer type the size is rounded
// before the sign is applied, so an increment of 1.6 steps down by -2.
double TcxCustomSpinEditProperties::GetSpinIncrement(int AKind) {
  double result = AKind == sbkFastDown || AKind == sbkFastUp ? largeIncrement_ : increment_;
  if (ValueType() == vtInt) result = static_cast<double>(Round(result));
  return IsIncreasingSpinKind(AKind) ? result : -result;
}

// AIncrement already carries its sign, while AKind tells the direction when the value starts
// outside the range. False means the step is refused, and AResult is then left untouched.
bool TcxCustomSpinEditProperties::CalculateSpinValue(const Variant& AValue, int AKind, double AIncrement,
                                                     Variant& AResult) {
  const Variant minV = GetMinValueOfType();
  const Variant maxV = GetMaxValueOfType();
  const long double mn = minV.AsDouble(), mx = maxV.AsDouble();
  const long double v = AValue.AsDouble();
  const bool up = IsIncreasingSpinKind(AKind);
  const int behavior = GetBoundsBehavior();
  Variant result;
  // A maximum that is not above the minimum means there is no range, so the step is applied
  // without any bound.
  if (mx <= mn) {
    result = ExtendedToValue(v + AIncrement);
  } else if (v < mn) {
    // A value below the range enters it at the minimum when stepping up, whatever the step size.
    // With a range of 10 to 20, stepping up from 3 gives 10. Stepping down from there only works
    // when wrapping, and gives 20.
    if (up) result = minV;
    else if (behavior == sbbWrap) result = maxV;
    else return false;
  } else if (v > mx) {
    // The mirror case: with a range of 10 to 20, stepping down from 50 gives 20, and stepping up
    // gives 10 only when wrapping.
    if (!up) result = maxV;
    else if (behavior == sbbWrap) result = minV;
    else return false;
  } else {
    long double next = v + AIncrement;
    if (next < mn || next > mx) {
      // Refusal applies to the whole step: with a maximum of 10, a step of 5 from 8 leaves the
      // value at 8, whereas clamping moves it to 10.
      if (behavior == sbbRefuse) return false;
      if (behavior == sbbClamp) {
        next = next < mn ? mn : mx;
      } else if (next < mn) {
        // The ring is one normal increment longer than the distance between the bounds, so that
        // Min and Max are separate stops. For 0 to 9 with increment 1, stepping down from 0
        // reaches -1 and becomes 9 + 1 - 1 = 9. A fast step of 10 from 3 reaches -7 and comes back
        // to 3.
        next = mx + increment_ - (mn - next);
        // A step larger than the ring used to land above Max.
        if (next > mx) next = mx;
      } else {
        next = mn - increment_ + (next - mx);
        // An overshoot smaller than the increment would land below the minimum. For a float range
        // of 0 to 9 with increment 1, stepping up from 8.5 reaches 9.5, which maps to -0.5 and is
        // raised to 0.
        if (next < mn) next = mn;
      }
    }
    result = ExtendedToValue(next);
  }
  AResult = CastToValueType(result);
  return true;
}

// On failure the value is set to 0 and the error text tells unreadable input from a number the
// type cannot hold. On success the error text is not touched. Min and Max are not checked here.
bool TcxCustomSpinEditProperties::TextToNumber(const AnsiString& AText, Variant& AValue, AnsiString& AErrorText) {
  long double number = 0;
  if (!TextToFloat(AText, number)) {
    AValue = 0;
    AErrorText = cxGetResourceString(cxSEditInvalidNumericValue);
    return false;
  }
  // Must come before the conversion, which would saturate silently: for an integer type 1e30 would
  // turn into the largest 64-bit integer instead of an error.
  if (!IsInValueTypeRange(number)) {
    AValue = 0;
    AErrorText = cxGetResourceString(cxSEditValueOutOfBounds);
    return false;
  }
  AValue = ExtendedToValue(number);
  return true;
}

// AValue is replaced only after both conversions succeed, so it keeps its old content when false
// is returned.
bool TcxCustomSpinEditProperties::PrepareAndConvert(Variant& AValue) {
  try {
    Variant prepared;
    PrepareValue(AValue, prepared);
    AValue = ConvertToValueType(prepared);
    return true;
  } catch (const Exception&) {
    return false;
  }
}

// Works on a copy, so the caller's value is never converted. Null and empty text are valid because
// they prepare to 0, and dates skip the text parsing and go straight to the cast.
bool TcxCustomSpinEditProperties::IsEditValueValid(const Variant& AEditValue) {
  Variant value = AEditValue;
  if (IsNullOrEmptyTextVariant(value) || IsDateVariant(value)) return PrepareAndConvert(value);
  if (!VarIsNumeric(value) && !VarIsStr(value)) return false;
  long double number = 0;
  // Numbers are checked through their text form as well, so numeric and string values share one
  // parser and one range test before the cast.
  if (!TextToFloat(VarToStr(value), number) || !IsInValueTypeRange(number)) return false;
  return PrepareAndConvert(value);
}

bool TcxCustomSpinEditProperties::IsDisplayTextValid(Variant& AValue, bool AEditFocused) {
  if (!TcxCustomMaskEditProperties::IsDisplayTextValid(AValue, AEditFocused)) return false;
  if (!ValidatesNumericText()) return true;
  const AnsiString text = VarToStr(AValue);
  // Empty text is accepted before parsing, since it would otherwise fail as a number and the field
  // could not be left blank.
  if (text.empty()) return true;
  try {
    long double number = 0;
    if (!TextToFloat(text, number) || !IsInValueTypeRange(number)) return false;
    if (MaxValue() != MinValue() && (number < MinValue() || number > MaxValue()))
      AValue = VarToStr(ExtendedToValue(number));
    return true;
  } catch (const Exception&) {
    return false;
  }
}

int TcxCustomSpinEditProperties::HasTextualValue(bool AFlag) {
  return !AFlag && !AssignedValues()->DisplayFormat() ? 1 : 0;
}

Variant TcxCustomSpinEditProperties::GetEmptyEditValue() {
  Variant bounded;
  // Only the output value matters here, so the returned verdict is ignored. The result then goes
  // through the display preparation for an unfocused editor, which means callers get the display
  // form and not the plain number.
  IsValueInBounds(Variant(0), bounded);
  Variant display;
  PrepareDisplayValue(bounded, display, false);
  return display;
}

void TcxSpinEditProperties::Publish(TPublisher<TcxSpinEditProperties>& p) {
  using P = TcxSpinEditProperties;
  p.Object("AssignedValues", &P::AssignedValues);
  p.Prop("CanEdit", &P::CanEdit, &P::SetCanEdit).Default(1);
  p.Prop("ExceptionOnInvalidInput", &P::ExceptionOnInvalidInput, &P::SetExceptionOnInvalidInput).Default(0);
  // Written only when it differs from the initial step of 1, and the large step below likewise
  // when it is not 10.
  p.Prop("Increment", &P::Increment, &P::SetIncrement).Stored([](TObject* o) {
    return static_cast<P*>(o)->Increment() != 1.0;
  });
  p.Prop("LargeIncrement", &P::LargeIncrement, &P::SetLargeIncrement).Stored([](TObject* o) {
    return static_cast<P*>(o)->LargeIncrement() != 10.0;
  });
  p.Object("SpinButtons", &P::SpinButtons);
  p.Prop("UseCtrlIncrement", &P::UseCtrlIncrement, &P::SetUseCtrlIncrement).Default(0);
  p.Prop("ValueType", &P::ValueType, &P::SetValueType).Stored([](TObject* o) {
    // Stored by the flag and not by comparing values, so an explicit float is kept even though
    // float is also the fallback.
    return static_cast<P*>(o)->AssignedValues()->ValueType();
  });
  p.Event("OnGetValue", &P::OnGetValue);
  PublishEditAlignment(p);
  PublishEditAutoSelect(p);
  PublishEditBeepOnError(p);
  PublishTextEditNumberSettings(p);
  PublishTextEditUseDisplayFormatWhenEditing(p);
  PublishEditValueHandling(p, true);
}
