// The time editor's settings and time side.
#include "cx/editors/popup/cxTimeEdit.h"
#include "cx/editors/popup/cxPropertySetters.h"

#include "cx/data/cxVariants.h"
#include "cx/editors/text/cxEditConsts.h"
#include "cx/editors/text/cxFormats.h"
#include "platform/core/sysutils.h"
#include "platform/core/units.h"

#include <algorithm>
#include <cmath>

namespace {

// Turns the time editor's settings into display formats and edit masks, and turns displayed text
// and caret positions back into times. The tables and the 12-hour mask array are indexed by the
// time format, so their order must follow TcxTimeEditTimeFormat. The 12-hour masks are shared,
// mutable state: the listener rebuilds them from the locale, and a properties object picks up the
// new ones only when UpdateEditMask runs again. For spinning, GetTimePart finds the part at the
// caret, TextToSeconds reads the current time and GetTimeIncrement turns both into a signed step
// in seconds.
const char* const kTimeDisplayFormats[3][2] = {
    {"hh:nn:ss ampm", "hh:nn:ss"}, {"hh:nn ampm", "hh:nn"}, {"hh ampm", "hh"}};
const char* const kTimeMasks24[3] = {"00:00:00;1;0", "00:00;1;0", "00;1;0"};
const char* const kDefaultTimeMasks12[3] = {"00:00:00 LL;1;0", "00:00 LL;1;0", "00 LL;1;0"};
AnsiString g_timeMasks12[3] = {kDefaultTimeMasks12[0], kDefaultTimeMasks12[1], kDefaultTimeMasks12[2]};

TcxTimeEditFormatListener* g_timeFormatListener = nullptr;

void InitCxTimeEdit() {
  g_timeFormatListener = new TcxTimeEditFormatListener;
  GetEditPropertiesRegistry()->AddClass(TcxTimeEditProperties::StaticClass(), cxSEditTimeEditDescription.Text);
}

void DoneCxTimeEdit() {
  FreeAndNil(g_timeFormatListener);
  // The masks go back to their defaults after the listener is gone, so no locale change can
  // rebuild them in between.
  for (int i = 0; i < 3; ++i) g_timeMasks12[i] = kDefaultTimeMasks12[i];
}

// The number of the text's characters from the 1-based position, 0 when they are none.
int TimeTextNumber(const AnsiString& AText, int APos, int ALength) {
  int result = 0;
  // Blanks and separators are skipped rather than ending the number, and a range past the end of
  // the text is cut short: position 4 of "09:3" gives 3.
  for (int i = APos - 1; i < APos - 1 + ALength && i < static_cast<int>(AText.size()); ++i)
    if (AText[i] >= '0' && AText[i] <= '9') result = result * 10 + (AText[i] - '0');
  return result;
}

}  // namespace

BRI_REGISTER_UNIT({13, 2}, {"cxTimeEdit", &InitCxTimeEdit, &DoneCxTimeEdit});

AnsiString TimeEditDisplayFormat(TcxTimeEditTimeFormat AFormat, bool AUse24Hour) {
  return kTimeDisplayFormats[static_cast<int>(AFormat)][AUse24Hour ? 1 : 0];
}

AnsiString TimeEditMask(TcxTimeEditTimeFormat AFormat, bool AUse24Hour) {
  return AUse24Hour ? AnsiString(kTimeMasks24[static_cast<int>(AFormat)]) : g_timeMasks12[static_cast<int>(AFormat)];
}

void BuildTimeEditMasks() {
  // Noon is formatted because it carries the PM designator: "12:00:00 PM" has eight time
  // characters, and what follows from index 8 becomes the piece " cc". A locale without
  // designators leaves an empty piece once it is trimmed.
  const AnsiString noon = FormatDateTime("hh:mm:ss AMPM", 0.5);
  AnsiString piece;
  for (size_t i = 8; i < noon.size(); ++i) piece += noon[i] == ' ' ? ' ' : 'c';
  piece = TrimRight(piece);
  // Only the leading 8, 5 or 2 digit characters of the old mask are kept. They are the same in the
  // defaults and in rebuilt masks, so this can run any number of times without piling up
  // designators.
  for (int i = 0; i < 3; ++i) g_timeMasks12[i] = g_timeMasks12[i].substr(0, 8 - 3 * i) + piece + ";1;0";
}

TcxTimeEditFormatListener::TcxTimeEditFormatListener() : TcxInterfacedPersistent(nullptr) {
  GetFormatController()->AddListener(this);
  BuildTimeEditMasks();
}

TcxTimeEditFormatListener::~TcxTimeEditFormatListener() { GetFormatController()->RemoveListener(this); }

// ---------------------------------------------------------------------------------
// TcxCustomTimeEditProperties

TcxCustomTimeEditProperties::TcxCustomTimeEditProperties(TPersistent* AOwner) : TcxCustomSpinEditProperties(AOwner) {
  SetValueType(vtFloat);
  UpdateEditMask();
  SetIgnoreMaskBlank(true);
  SetIncrement(1.0);
  SetMinValue(0);
  // Limits are in seconds of a day: 86399 is 23:59:59, since 24 * 3600 = 86400 would already be
  // the next midnight.
  SetMaxValue(86399);
  SetAlwaysShowBlanksAndLiterals(true);
}

void TcxCustomTimeEditProperties::Assign(TPersistent* Source) {
  auto* src = dynamic_cast<TcxCustomTimeEditProperties*>(Source);
  BeginPersistentUpdate();
  // Closes the update on every way out, including the early return for a source that is not a time
  // editor's settings, for which only the inherited part is assigned.
  auto done = Finally([this] { EndPersistentUpdate(); });
  TcxCustomSpinEditProperties::Assign(Source);
  if (!src) return;
  SetTimeFormat(src->timeFormat_);
  SetUse24HourFormat(src->use24HourFormat_);
  SetShowDate(src->showDate_);
  SetUseTimeFormatWhenUnfocused(src->useTimeFormatWhenUnfocused_);
}

void TcxCustomTimeEditProperties::UpdateEditMask() { SetEditMask(TimeEditMask(timeFormat_, use24HourFormat_)); }

void TcxCustomTimeEditProperties::SetTimeFormat(TcxTimeEditTimeFormat Value) {
  if (timeFormat_ == Value) return;
  timeFormat_ = Value;
  // The mask is replaced before Changed, so whoever reacts to the change finds format and mask in
  // step.
  UpdateEditMask();
  Changed();
}

void TcxCustomTimeEditProperties::SetUse24HourFormat(bool Value) {
  if (use24HourFormat_ == Value) return;
  use24HourFormat_ = Value;
  UpdateEditMask();
  Changed();
}

void TcxCustomTimeEditProperties::SetShowDate(bool Value) { SetChangedValue(this, showDate_, Value); }

void TcxCustomTimeEditProperties::SetUseTimeFormatWhenUnfocused(bool Value) {
  SetChangedValue(this, useTimeFormatWhenUnfocused_, Value);
}

// The mask held here was taken from the shared array earlier, so a locale change has to fetch it
// again. Changed is called even when the mask is the same, because the displayed designators may
// differ.
void TcxCustomTimeEditProperties::FormatSettingsChanged() {
  BeginPersistentUpdate();
  auto done = Finally([this] { EndPersistentUpdate(); });
  UpdateEditMask();
  Changed();
}

int TcxCustomTimeEditProperties::GetTimePart(int ASelStart, int AMaxLength) {
  // From here positions are 1-based. A positive maximum length caps the position, so a caret
  // behind the last character counts as being on it; 0 means no cap.
  int p = ASelStart + 1;
  if (AMaxLength > 0 && AMaxLength < p) p = AMaxLength;
  // The time digits take 8, 5 or 2 characters, and everything after them, the space included,
  // belongs to the designator. In "09:30 PM" caret 5 gives p = 6, which is greater than 5.
  if (!use24HourFormat_ && p > 8 - 3 * FormatIndex()) return tpDesignator;
  const AnsiString format = UpperCase(DisplayFormatOfTime());
  const int length = static_cast<int>(format.size());
  auto at = [&](int i) { return i >= 1 && i <= length ? format[i - 1] : '\0'; };
  char c = at(p);
  // On a separator the part to its right is taken: caret 2 in "HH:NN:SS" is the colon, so the N
  // after it makes it the minutes. Behind the end, the minimum falls back to the last format
  // letter, so the last part is chosen.
  if (c != 'H' && c != 'N' && c != 'S') c = at(std::min(p + 1, length));
  if (c == 'H') return tpHour;
  if (c == 'N') return tpMin;
  return tpSec;
}

double TcxCustomTimeEditProperties::GetTimeIncrement(int APart, int AKind, int ASeconds) {
  // Indexed by tpHour, tpMin, tpSec and tpDesignator, in that order.
  static const double kSteps[4] = {3600, 60, 1, 43200};
  double result = kSteps[APart];
  const bool up = IsIncreasingSpinKind(AKind);
  const bool fast = AKind == sbkFastDown || AKind == sbkFastUp;
  // Fast kinds move minutes and seconds by ten, so a fast down on the minutes gives -600; hours
  // and the designator keep their single step.
  if (fast && (APart == tpMin || APart == tpSec)) result *= 10;
  if (!up) result = -result;
  // The sign is turned where the half-day step would leave the day: up from 13:00 (46800) gives
  // -43200 and lands on 01:00, and down from 01:00 gives +43200.
  if (APart == tpDesignator && ((up && ASeconds >= 43200) || (!up && ASeconds < 43200))) result = -result;
  return result;
}

int TcxCustomTimeEditProperties::TextToSeconds(const AnsiString& AText) {
  int hours = TimeTextNumber(AText, 1, 2);
  // Hour 12 counts as 0 before the designator is applied: "12:30:00 AM" is 1800 seconds and
  // "12:30:00 PM" is 1800 + 43200 = 45000.
  if (!use24HourFormat_) hours %= 12;
  int result = hours * 3600;
  if (timeFormat_ != tfHour) result += TimeTextNumber(AText, 4, 2) * 60;
  if (timeFormat_ == tfHourMinSec) result += TimeTextNumber(AText, 7, 2);
  const AnsiString& pm = FormatSettings().TimePMString;
  // An empty PM string would match the end of any text, so it is ruled out first. The size test
  // keeps the subtraction below from wrapping around.
  if (!use24HourFormat_ && !pm.empty() && AText.size() >= pm.size() &&
      AText.compare(AText.size() - pm.size(), pm.size(), pm) == 0)
    result += 43200;
  return result;
}

bool TcxCustomTimeEditProperties::TextToTime(const AnsiString& AText, TDateTime& ATime) {
  ATime = 0;
  if (Trim(AText).empty()) return true;  // nothing typed: midnight, as the empty value shows
  // The 1-based position just behind the time digits: 9, 6 or 3. In 12-hour form the text is split
  // there, so "09:30 AM" becomes "09:30" plus the AM string.
  const int q = 9 - 3 * FormatIndex();
  AnsiString text = use24HourFormat_ ? AText : AText.substr(0, q - 1);
  // An hour on its own gets minutes, so "09" is parsed as "09:00".
  if (text.size() == 2) text += ":00";
  if (!use24HourFormat_) {
    const AnsiString rest = static_cast<int>(AText.size()) >= q ? AText.substr(q - 1) : AnsiString();
    const AnsiString& am = FormatSettings().TimeAMString;
    text += !am.empty() && rest.find(am) != AnsiString::npos ? am : FormatSettings().TimePMString;
  }
  ATime = 0;
  return TryStrToTime(text, ATime);
}

bool TcxCustomTimeEditProperties::IsDisplayTextValid(Variant& AValue, bool) {
  try {
    const TDateTime value = StrToDateTime(VarToStr(AValue));
    // A valid text is rewritten in the display format; after a conversion error the caller's value
    // is left as it was.
    AValue = TrimRight(FormatDateTime(DisplayFormatOfTime(), value));
    return true;
  } catch (const EConvertError&) {
    return false;
  }
}

bool TcxCustomTimeEditProperties::IsEditValueValid(const Variant& AEditValue) {
  if (VarIsStr(AEditValue)) {
    // Works on a copy because IsDisplayTextValid rewrites its argument, and the edit value here is
    // constant.
    Variant text = AEditValue;
    return IsDisplayTextValid(text, false);
  }
  return IsDateVariant(AEditValue) || IsNumericVariant(AEditValue);
}

void TcxCustomTimeEditProperties::PrepareDisplayValue(const Variant& AEditValue, Variant& ADisplayValue,
                                                      bool AEditFocused) {
  const AnsiString format = DisplayFormatOfTime();
  if (AEditValue.IsNull()) {
    // With focus, a null value shows midnight so that there are parts to edit and spin; without
    // focus it shows nothing.
    ADisplayValue = AEditFocused ? TrimRight(FormatDateTime(format, 0)) : AnsiString();
    return;
  }
  // Thrown outside the try block, so a value of an unsupported type reaches the caller instead of
  // being shown as plain text.
  if (!IsDateVariant(AEditValue) && !IsNumericVariant(AEditValue) && !VarIsStr(AEditValue))
    throw EConvertError(cxGetResourceString(cxSEditTimeConvertError));
  try {
    const TDateTime value = VarIsStr(AEditValue) ? StrToDateTime(AEditValue.AsString()) : AEditValue.AsDateTime();
    // The date appears only without focus, with ShowDate on and a non-zero day: 45000.5 then shows
    // date and time, while 0.5 shows a time alone. UseTimeFormatWhenUnfocused matters only when no
    // date is shown.
    const bool hasDay = std::trunc(value) != 0;
    AnsiString text;
    if (AEditFocused || (useTimeFormatWhenUnfocused_ && (value == 0 || !showDate_ || !hasDay)))
      text = FormatDateTime(format, value);
    else if (value != 0 && showDate_ && hasDay) text = DateTimeToStr(value);
    else text = TimeToStr(value);
    ADisplayValue = TrimRight(text);
  } catch (const EConvertError&) {
    // A value that is no time shows as it stands; it used to show the current time, a
    // time that was never the value.
    ADisplayValue = TrimRight(VarToStr(AEditValue));
  }
}

void TcxCustomTimeEditProperties::ValidateDisplayValue(Variant& ADisplayValue, AnsiString& AErrorText,
                                                       TcxCustomEdit* AEdit, bool& AError) {
  if (AErrorText.empty()) AErrorText = cxGetResourceString(cxSEditTimeConvertError);
  TDateTime time = 0;
  // AError is only ever raised here, never cleared, so an error the caller already found survives.
  if (AEdit && !TextToTime(VarToStr(ADisplayValue), time)) AError = true;
  bool changed = false;
  ValidateDisplayText(ADisplayValue, AErrorText, changed, AEdit, AError);
}

// The defaults given for ShowDate, TimeFormat, Use24HourFormat and UseTimeFormatWhenUnfocused
// repeat the field initializers in the class; change both together.
void TcxTimeEditProperties::Publish(TPublisher<TcxTimeEditProperties>& p) {
  using P = TcxTimeEditProperties;
  p.Object("AssignedValues", &P::AssignedValues);
  p.Prop("Circular", &P::Circular, &P::SetCircular).Default(0);
  p.Prop("ShowDate", &P::ShowDate, &P::SetShowDate).Default(0);
  p.Prop("TimeFormat", &P::TimeFormat, &P::SetTimeFormat).Default(tfHourMinSec);
  p.Prop("Use24HourFormat", &P::Use24HourFormat, &P::SetUse24HourFormat).Default(1);
  p.Prop("UseCtrlIncrement", &P::UseCtrlIncrement, &P::SetUseCtrlIncrement).Default(0);
  p.Prop("UseTimeFormatWhenUnfocused", &P::UseTimeFormatWhenUnfocused, &P::SetUseTimeFormatWhenUnfocused).Default(1);
  PublishEditAlignment(p);
  PublishEditAutoSelect(p);
  PublishEditBeepOnError(p);
  PublishTextEditHideSelection(p);
  PublishTextEditIme(p);
  PublishEditValueHandling(p, true);
}
