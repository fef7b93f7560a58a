// The date editor's settings, texts and values.
#include "cx/editors/popup/cxDateEdit.h"
#include "cx/editors/popup/cxPropertySetters.h"

#include "cx/data/cxVariants.h"
#include "cx/editors/text/cxEditConsts.h"
#include "cx/editors/text/cxFormats.h"
#include "cx/editors/text/cxMaskEditModes.h"
#include "cx/editors/text/cxRegExpr.h"
#include "platform/core/sysutils.h"
#include "platform/core/units.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace {

void InitCxDateEdit() {
  GetEditPropertiesRegistry()->AddClass(TcxDateEditProperties::StaticClass(), cxSEditDateEditDescription.Text);
}

// In a TDateTime below zero the time fraction counts away from zero, so a time is multiplied by
// this sign before it joins a whole day: day -2 at 06:00 is -2 + -1 * 0.25 = -2.25. Zero counts as
// positive.
double DateSign(TDateTime AValue) { return AValue >= 0 ? 1 : -1; }
TDateTime WholeDay(TDateTime AValue) { return static_cast<TDateTime>(DateTimeDayNumber(AValue)); }
// The time of day, whatever the sign of the date.
TDateTime DayTime(TDateTime AValue) { return std::fabs(AValue - WholeDay(AValue)); }

}  // namespace

BRI_REGISTER_UNIT({13, 5}, {"cxCalendar", &InitCxDateEdit, nullptr});

// ---------------------------------------------------------------------------------
// TcxDateEditPropertiesValues

void TcxDateEditPropertiesValues::Assign(TPersistent* Source) {
  BeginPropertiesUpdate();
  // Closes the update on each way out, also when the inherited copy throws, so the begin above
  // cannot stay unmatched.
  auto done = Finally([this] { EndPropertiesUpdate(); });
  TcxTextEditPropertiesValues::Assign(Source);
  // A source of another class still passes through the inherited copy, but leaves the two date
  // flags as they are.
  if (auto* src = dynamic_cast<TcxDateEditPropertiesValues*>(Source)) {
    SetDateButtons(src->dateButtons_);
    SetInputKind(src->inputKind_);
  }
}

// With both flags down, DateButtons() and InputKind() of the properties go back to defaults worked
// out from the kind. The values stored there are not touched, just no longer used.
void TcxDateEditPropertiesValues::RestoreDefaults() {
  BeginPropertiesUpdate();
  auto done = Finally([this] { EndPropertiesUpdate(); });
  TcxTextEditPropertiesValues::RestoreDefaults();
  SetDateButtons(false);
  SetInputKind(false);
}

void TcxDateEditPropertiesValues::SetDateButtons(bool Value) { SetChangedFlag(this, dateButtons_, Value); }

void TcxDateEditPropertiesValues::SetInputKind(bool Value) { SetChangedFlag(this, inputKind_, Value); }

// ---------------------------------------------------------------------------------
// TcxCustomDateEditProperties

TcxCustomDateEditProperties::TcxCustomDateEditProperties(TPersistent* AOwner) : TcxCustomPopupEditProperties(AOwner) {
  SetCaseInsensitive(true);
  SetImmediateDropDown(false);
  SetPopupSizeable(false);
  // A new object gets its mask here; later masks are built from Changed.
  UpdateEditMask();
}

// The flags are stored with the values they mark, never by themselves.
void TcxDateEditPropertiesValues::Publish(TPublisher<TcxDateEditPropertiesValues>& p) {
  p.Prop("DateButtons", &TcxDateEditPropertiesValues::DateButtons, &TcxDateEditPropertiesValues::SetDateButtons)
      .Stored(false);
  p.Prop("InputKind", &TcxDateEditPropertiesValues::InputKind, &TcxDateEditPropertiesValues::SetInputKind)
      .Stored(false);
}

// Derives the mask from the kind, the input kind and the current formats. Changed calls it, and
// setting the mask reports a change in turn, so maskUpdating_ must be up before the mask kind or
// the mask is set.
void TcxCustomDateEditProperties::UpdateEditMask() {
  // Setting the mask reports a change, which would come back here.
  if (maskUpdating_) return;
  maskUpdating_ = true;
  // The flag has to drop even if a setter throws something not caught below; left up, it would
  // stop later mask updates.
  auto done = Finally([this] { maskUpdating_ = false; });
  TcxFormatController* formats = GetFormatController();
  const bool dateTime = kind_ == ckDateTime;
  AnsiString mask;
  switch (InputKind()) {
    case ikMask:
      SetMaskKind(emkStandard);
      mask = dateTime ? formats->DateTimeMaskStandard : formats->DateMaskStandard;
      break;
    case ikRegExpr:
      SetMaskKind(emkRegExprEx);
      mask = dateTime ? formats->DateTimeMaskRegExpr : formats->DateMaskRegExpr;
      break;
    // Other input kinds go on with the empty mask, which removes an earlier one; the mask kind
    // stays as it was last set.
    default: break;
  }
  // A locale's mask that does not compile (a format that is not whole characters of the
  // code page, a separator that is a digit or a letter, empty designators) leaves the
  // editor without a mask: before, the editor raised when made and at every change of
  // the locale.
  try {
    SetEditMask(mask);
  } catch (const EcxRegExprError&) {
    SetEditMask(AnsiString());
  } catch (const EcxMaskEditError&) {
    SetEditMask(AnsiString());
  }
}

// Finds the time part under a 1-based text position. It answers only for a date-and-time mask
// built from the formats: with an assigned mask the positions need not match DateTimeItems. On
// false APart must not be used, since it may already hold a date part that was found and then
// rejected.
bool TcxCustomDateEditProperties::GetTimePartAt(int APosition, TcxFormatPartPosition& APart) {
  TcxFormatController* formats = GetFormatController();
  if (kind_ != ckDateTime || InputKind() != ikMask || formats->AssignedStandardDateTimeEditMask) return false;
  if (!TcxFormatController::FindFormatItemAtPos(formats->DateTimeItems, APosition, APart)) return false;
  switch (APart.Kind) {
    case dpHour:
    case dpMinute:
    case dpSecond:
    case dpAmPm: return true;
    default: return false;
  }
}

// Tells the mask what an unfilled position holds: a space in the date and outside the time parts,
// '0' in hours, minutes and seconds so that an untouched time reads as midnight, and '\0' in the
// AM/PM designator, which has no neutral character.
char TcxCustomDateEditProperties::GetBlankCharAt(int APosition) {
  TcxFormatPartPosition part;
  if (!GetTimePartAt(APosition, part)) return ' ';
  return part.Kind == dpAmPm ? '\0' : '0';
}

// The standard mask gets a mode of its own so that its blanks can be asked from GetBlankCharAt of
// these properties; other mask kinds keep the inherited mode.
TClass TcxCustomDateEditProperties::GetModeClass(TcxEditMaskKind AMaskKind) {
  if (AMaskKind == emkStandard) return TcxDateEditMaskStandardMode::StaticClass();
  return TcxCustomPopupEditProperties::GetModeClass(AMaskKind);
}

// Passes the question on to the date properties, which know the format parts; with properties of
// another class the inherited blank is used.
char TcxDateEditMaskStandardMode::GetBlankCharAt(int APosition) {
  auto* properties = dynamic_cast<TcxCustomDateEditProperties*>(GetEditProperties());
  return properties ? properties->GetBlankCharAt(APosition) : TcxMaskEditStandardMode::GetBlankCharAt(APosition);
}

// Rebuilds the mask before the change is passed on, so that listeners meet the new settings and
// the matching mask together. While changes are locked, or while UpdateEditMask itself is setting
// the mask, only the inherited part runs.
void TcxCustomDateEditProperties::Changed() {
  if (!IsChangeLocked() && !maskUpdating_) {
    // This change is reported below, the mask's with it.
    BeginPersistentUpdate();
    auto done = Finally([this] { EndPersistentUpdate(nullptr, false); });
    UpdateEditMask();
  }
  TcxCustomPopupEditProperties::Changed();
}

void TcxCustomDateEditProperties::Assign(TPersistent* Source) {
  auto* src = dynamic_cast<TcxCustomDateEditProperties*>(Source);
  BeginPersistentUpdate();
  auto done = Finally([this] { EndPersistentUpdate(); });
  TcxCustomPopupEditProperties::Assign(Source);
  // Nothing below applies to a source that is not a date editor's properties; the inherited copy
  // has already taken what it could.
  if (!src) return;
  SetArrowsForYear(src->arrowsForYear_);
  // The flag is lowered first because the setter raises it again. Without this, a target with
  // buttons of its own would keep them when the source uses its defaults. The input kind below is
  // copied the same way.
  AssignedValues()->SetDateButtons(false);
  if (src->AssignedValues()->DateButtons()) SetDateButtons(src->dateButtons_);
  AssignedValues()->SetInputKind(false);
  if (src->AssignedValues()->InputKind()) SetInputKind(src->inputKind_);
  SetDateOnError(src->dateOnError_);
  SetKind(src->kind_);
  SetSaveTime(src->saveTime_);
  SetShowTime(src->showTime_);
  SetYearsInMonthList(src->yearsInMonthList_);
}

void TcxCustomDateEditProperties::SetArrowsForYear(bool Value) { SetChangedValue(this, arrowsForYear_, Value); }

// Until a value is assigned the buttons follow the kind: Clear and Now for date and time, Clear
// and Today for a date. A later change of kind therefore changes them too.
TDateButtons TcxCustomDateEditProperties::DateButtons() {
  if (AssignedValues()->DateButtons()) return dateButtons_;
  return kind_ == ckDateTime ? TDateButtons{btnClear, btnNow} : TDateButtons{btnClear, btnToday};
}

void TcxCustomDateEditProperties::SetDateButtons(TDateButtons Value) {
  // An equal value counts as no change only if it was assigned before. Assigning what happens to
  // be stored must still raise the flag, or the default of the kind would stay in force.
  if (AssignedValues()->DateButtons() && dateButtons_ == Value) return;
  // The value goes in before the flag, because from the moment the flag is up DateButtons()
  // returns the stored value.
  dateButtons_ = Value;
  AssignedValues()->SetDateButtons(true);
  Changed();
}

void TcxCustomDateEditProperties::SetDateOnError(TDateOnError Value) { SetChangedValue(this, dateOnError_, Value); }

// Unless assigned, date and time is typed through the standard mask and a plain date through the
// regular expression, so changing the kind also changes the mask that UpdateEditMask picks.
TcxInputKind TcxCustomDateEditProperties::InputKind() {
  if (AssignedValues()->InputKind()) return inputKind_;
  return kind_ == ckDateTime ? ikMask : ikRegExpr;
}

// Works like SetDateButtons: an equal value still has to raise the flag if it was not assigned,
// and Changed then rebuilds the mask.
void TcxCustomDateEditProperties::SetInputKind(TcxInputKind Value) {
  if (AssignedValues()->InputKind() && inputKind_ == Value) return;
  inputKind_ = Value;
  AssignedValues()->SetInputKind(true);
  Changed();
}

void TcxCustomDateEditProperties::SetKind(TcxCalendarKind Value) { SetChangedValue(this, kind_, Value); }

void TcxCustomDateEditProperties::SetSaveTime(bool Value) { SetChangedValue(this, saveTime_, Value); }

void TcxCustomDateEditProperties::SetShowTime(bool Value) { SetChangedValue(this, showTime_, Value); }

void TcxCustomDateEditProperties::SetYearsInMonthList(bool Value) { SetChangedValue(this, yearsInMonthList_, Value); }

// Turns typed text into a date, or Null for empty text. Unreadable text also gives Null, unless
// DateOnError is deToday: then it becomes the current date, with the time for the date-and-time
// kind.
void TcxCustomDateEditProperties::TextToEditValue(const AnsiString& AText, Variant& AValue) {
  AValue = Null();
  if (AText.empty()) return;
  // NullDate marks "nothing read"; the result is judged by this value and not by what the
  // conversion returns.
  TDateTime date = NullDate;
  TextToDateTimeOrNull(AText, !GetFormatController()->UsePlatformDateConversion, date);
  if (date != NullDate) AValue = date;
  else if (dateOnError_ == deToday) AValue = kind_ == ckDateTime ? Now() : ::Date();
}

// Decides whether the text carries a time. Without focus the kind or ShowTime decides. With focus
// a date-and-time editor drops midnight unless its mask has places to fill, and a plain date shows
// a time only in ikStandard, as its masks have no room for one. So 45000.5 in a masked date editor
// with ShowTime shows its noon until the editor gets the focus.
bool TcxCustomDateEditProperties::ShowsDateEditTime(TDateTime AValue, bool AEditFocused) {
  const bool hasTime = DayTime(AValue) != 0;
  if (!AEditFocused) return kind_ == ckDateTime || showTime_;
  if (kind_ == ckDateTime) return hasTime || InputKind() == ikMask;
  return showTime_ && hasTime && InputKind() == ikStandard;
}

// Writes a date the way it is edited. For a plain date the time is cut off here;
// ValidateDisplayValue keeps it in the editor's saved time.
AnsiString TcxCustomDateEditProperties::FormatDateEditValue(TDateTime AValue) {
  const bool withTime = kind_ == ckDateTime;
  AnsiString text;
  DateTimeToEditText(InputKind() == ikMask, withTime, text, withTime ? AValue : WholeDay(AValue));
  return TrimRight(text);
}

// Makes the text for an edit value: the empty string for Null or empty text, otherwise the
// formatted date. Strings are read as dates first, and a value that gives no date raises
// EConvertError.
void TcxCustomDateEditProperties::PrepareDisplayValue(const Variant& AEditValue, Variant& ADisplayValue,
                                                      bool AEditFocused) {
  if (IsNullOrEmptyTextVariant(AEditValue)) {
    AnsiString text = GetEmptyString();
    TcxFormatController* formats = GetFormatController();
    if (AEditFocused && kind_ == ckDateTime && InputKind() == ikMask && !formats->AssignedStandardDateTimeEditMask &&
        !text.empty()) {
      // A time typed into an empty date-and-time box starts from midnight.
      AnsiString zero;
      DateTimeToEditText(true, true, zero, 0);
      // The time is taken to stand at the end of the text, so the last n characters are replaced.
      // With a time of 8 characters the final 8 blanks become those of midnight's text. The two
      // sizes cap n, so neither text is cut before its start.
      const size_t n = std::min<size_t>(TcxFormatController::GetFormatTextLength(formats->LongTimeItems),
                                        std::min(text.size(), zero.size()));
      text.replace(text.size() - n, n, zero.substr(zero.size() - n));
    }
    ADisplayValue = text;
    return;
  }
  // Stays NullDate for an unreadable string or a type that is neither date nor number, which leads
  // to the exception below.
  TDateTime value = NullDate;
  if (VarIsStr(AEditValue)) TextToDateTimeOrNull(AEditValue.AsString(), true, value);
  else if (IsDateVariant(AEditValue) || IsNumericVariant(AEditValue)) value = AEditValue.AsDouble();
  if (value == NullDate) throw EConvertError(cxGetResourceString(cxSEditDateConvertError));
  const bool withTime = ShowsDateEditTime(value, AEditFocused);
  // Without a shown time the value is reduced to its day before formatting.
  if (!withTime) value = WholeDay(value);
  AnsiString text;
  DateTimeToEditText(AEditFocused && InputKind() == ikMask, withTime, text, value);
  ADisplayValue = TrimRight(text);
  // The mask gets the last word on the text being edited. The Variant copy is needed because the
  // input and the output would otherwise be the same object.
  if (AEditFocused && IsMasked())
    TcxCustomPopupEditProperties::PrepareDisplayValue(Variant(ADisplayValue), ADisplayValue, AEditFocused);
}

// Without a mask the text must read as a real date, so an empty or half-typed text is refused
// where it gives none.
bool TcxCustomDateEditProperties::IsDisplayTextValid(Variant& AValue, bool) {
  // With a mask the mask decides what may be typed.
  if (IsMasked()) return true;
  TDateTime date = NullDate;
  return TextToDateTimeOrNull(VarToStr(AValue), true, date) && date != NullDate;
}

// Null, empty text, dates and numbers pass without a look at the bounds. A string passes if
// TextToEditValue makes a date of it, so with deToday an unreadable string passes as well, as it
// becomes today.
bool TcxCustomDateEditProperties::IsEditValueValid(const Variant& AEditValue) {
  if (IsNullOrEmptyTextVariant(AEditValue) || IsDateVariant(AEditValue) || IsNumericVariant(AEditValue)) return true;
  if (!VarIsStr(AEditValue)) return false;
  try {
    Variant value;
    TextToEditValue(AEditValue.AsString(), value);
    return !value.IsNull();
  } catch (const Exception&) {
    return false;
  }
}

// Checks typed text and puts it in its final form. The text is read, then a validate handler or
// DateOnError settles a failure, then the bounds are checked and the time is set aside for a plain
// date. DisplayValueToEditValue later relies on the saved time left here. Exceptions on the way
// end up as AError.
void TcxCustomDateEditProperties::ValidateDisplayValue(Variant& ADisplayValue, AnsiString& AErrorText,
                                                       TcxCustomEdit* AEdit, bool& AError) {
  auto* edit = dynamic_cast<TcxCustomDateEdit*>(AEdit);
  bool handled = false;
  try {
    AErrorText = cxGetResourceString(cxSDateError);
    AnsiString text = VarToStr(ADisplayValue);
    TDateTime date = NullDate;
    bool failed = !text.empty() && !SmartTextToDate(text, date);
    if (failed) date = NullDate;
    // The handler sees the text already formatted and AError preset to the outcome of reading it,
    // and may change both. DateOnError is not applied when there is a handler.
    if (AEdit && AEdit->HasValidateHandler()) {
      if (!failed && !text.empty()) ADisplayValue = FormatDateEditValue(date);
      AError = failed;
      bool changed = false;
      ValidateDisplayText(ADisplayValue, AErrorText, changed, AEdit, AError);
      handled = true;
      text = VarToStr(ADisplayValue);
      // If the handler reports no error its text is read again, since it may have replaced it.
      // Clearing the error on text that is still unreadable does not help: AError goes up again.
      // An empty text is accepted.
      if (!AError) {
        date = NullDate;
        AError = !text.empty() && !SmartTextToDate(text, date);
      }
    } else if (failed) {
      // deToday puts in the current date and deNull empties the text; with another setting the
      // text is an error.
      if (dateOnError_ == deToday) date = kind_ == ckDateTime ? Now() : ::Date();
      else if (dateOnError_ == deNull) date = NullDate, text.clear();
      else AError = true;
    }
    if (AError) {
      // falls through to the old text below
    } else if (date != NullDate && !text.empty()) {
      // Bounds count only when the maximum lies above the minimum, so two equal bounds, such as 0
      // and 0, mean no limit. The check comes before the saved time is added back.
      if (MaxDate() > MinDate() && (date < MinDate() || date > MaxDate())) {
        AError = true;
        AErrorText = cxGetResourceString(cxSEditValueOutOfBounds);
      } else {
        // The text of a plain date shows just the day, so its time lives in the editor. A typed
        // time replaces the saved one; a text without a time keeps it under SaveTime and otherwise
        // resets it to 0.
        if (kind_ == ckDate && edit) {
          if (DayTime(date) != 0) edit->SetSavedTime(DayTime(date));
          else if (saveTime_) date = date + DateSign(date) * edit->SavedTime();
          else edit->SetSavedTime(0);
        }
        ADisplayValue = FormatDateEditValue(date);
      }
    } else if (kind_ == ckDate && edit && edit->SavedTime() != 0 && saveTime_) {
      ADisplayValue = FormatDateEditValue(edit->SavedTime());
    } else {
      if (edit) edit->SetSavedTime(0);
      ADisplayValue = AnsiString();
    }
  } catch (const Exception&) {
    AError = true;
  }
  // An error found here brings back the editor's present text. After a handler has run, the text
  // it left is kept.
  if (AError && !handled && edit) ADisplayValue = edit->Text();
}

// ---------------------------------------------------------------------------------
// TcxCustomDateEdit

TClass TcxCustomDateEditProperties::GetEditClass() { return TcxCustomDateEdit::StaticClass(); }

// The calendar is made once with the editor and reused for each opening. It stays hidden until the
// popup takes it, and its Edit link leads back to the editor's date and settings.
TcxCustomDateEdit::TcxCustomDateEdit(TComponent* AOwner) : TcxCustomPopupEdit(AOwner) {
  calendar_ = new TcxPopupCalendar(this);
  calendar_->Edit = this;
  calendar_->SetVisible(false);
  // Its buttons, arrows and time editor follow the look of this editor's popup.
  calendar_->LookAndFeel()->SetMasterLookAndFeel(PopupControlsLookAndFeel());
}

// Gives the date the user sees: after typing it is read from the text, because the edit value is
// still the old one. Text that cannot be read gives NullDate, not the old date.
TDateTime TcxCustomDateEdit::GetCurrentDate() {
  if (HasEditFocus() && ModifiedAfterEnter()) {
    Variant v;
    AnsiString error;
    try {
      DisplayValueToEditValue(Text(), v, error);
    } catch (const Exception&) {
      v = Null();
    }
    return v.IsNull() ? NullDate : v.AsDouble();
  }
  return Date();
}

// Copies the style and the settings into the calendar at each opening, so changes made since the
// last one are picked up.
void TcxCustomDateEdit::SetupCalendar() {
  TcxCustomDateEditProperties* p = ActiveProperties();
  calendar_->SetColor(GetStyle()->Color());
  calendar_->SetFlat(GetStyle()->LookAndFeel()->Kind() != lfStandard);
  calendar_->SetDateButtons(p->DateButtons());
  calendar_->SetArrowsForYear(p->ArrowsForYear());
  calendar_->SetKind(p->Kind());
  calendar_->SetYearsInMonthList(p->YearsInMonthList());
  // Kept as found, NullDate included, because CalendarDateChanged takes the time of day from it.
  // Only the page shown and the selected day fall back to today.
  popupStartDate_ = GetCurrentDate();
  const TDateTime shown = popupStartDate_ == NullDate ? ::Date() : popupStartDate_;
  calendar_->SetFirstDate(shown);
  calendar_->SetSelectDate(WholeDay(shown));
  calendar_->OnDateTimeChanged = TcxCalendarNotifyEvent(this, &TcxCustomDateEdit::CalendarDateChanged);
}

void TcxCustomDateEdit::DropDown() {
  // The popup control has to be in place before the inherited code opens the window around it.
  ActiveProperties()->SetPopupControl(calendar_);
  TcxCustomPopupEdit::DropDown();
}

void TcxCustomDateEdit::CreatePopupWindow() {
  TcxCustomPopupEdit::CreatePopupWindow();
  // Opening returns at once: the calendar's pick and close keys end the popup.
  if (PopupWindow()) PopupWindow()->SetOwnMessageLoop(false);
}

// Prepares the calendar in a fixed order: window handle, settings and date, time controls, font,
// and the measuring last, as the size depends on what was set before.
void TcxCustomDateEdit::SetupPopupWindow() {
  TcxCustomPopupEdit::SetupPopupWindow();
  calendar_->HandleNeeded();
  SetupCalendar();
  if (ActiveProperties()->Kind() == ckDateTime) {
    const TDateTime shown = popupStartDate_ == NullDate ? ::Date() : popupStartDate_;
    TcxTimeEditProperties* time = calendar_->TimeEdit()->Properties();
    const TcxFormatController* formats = GetFormatController();
    // The finest time item in the format decides: seconds give hours, minutes and seconds,
    // otherwise minutes give hours and minutes, otherwise the hour stands alone. A format without
    // time items gets the full form.
    time->SetTimeFormat(formats->DateTimeItems.HasItemOfKind[dpSecond]   ? tfHourMinSec
                        : formats->DateTimeItems.HasItemOfKind[dpMinute] ? tfHourMin
                        : formats->DateTimeItems.HasItemOfKind[dpHour]   ? tfHour
                                                                         : tfHourMinSec);
    time->SetUse24HourFormat(!formats->DateTimeItems.HasItemOfKind[dpAmPm]);
    // The time box and the clock start from the same time; when a day is picked,
    // CalendarDateChanged reads the time box.
    calendar_->TimeEdit()->SetTime(DayTime(shown));
    calendar_->Clock()->SetTime(DayTime(shown));
  }
  calendar_->Font()->Assign(GetStyle()->GetResolvedFont());
  calendar_->Font()->SetColor(clBtnText);
  int w = 0, h = 0;
  // Recalculate must follow the font change and come before CalcSize, or the popup would be sized
  // for the old font.
  calendar_->Recalculate();
  calendar_->CalcSize(w, h);
  calendar_->SetBounds(0, 0, w, h);
  calendar_->OnHidePopup = TNotifyEvent(this, &TcxCustomDateEdit::ClosePopupDeferred);
}

void TcxCustomDateEdit::AfterPopupShown(TObject* Sender) {
  TcxCustomPopupEdit::AfterPopupShown(Sender);
  // The popup is open only from here on, so the layout and the lit title are brought up to date
  // again.
  calendar_->Recalculate();
  calendar_->UpdateHotTrack();
}

void TcxCustomDateEdit::AfterPopupClosed(TObject* Sender) {
  TcxCustomPopupEdit::AfterPopupClosed(Sender);
  // With the popup gone this call puts the lit title out.
  calendar_->UpdateHotTrack();
}

// Keeps hours, minutes and seconds in range while they are typed over a mask. True hands AChar on
// to the normal input, with 0 meaning the key is refused; false means the text has been written
// here.
bool TcxCustomDateEdit::ProcessSpecialInput(char& AChar, int APosition) {
  TcxFormatPartPosition part;
  if (!ActiveProperties()->GetTimePartAt(APosition, part)) return true;
  AnsiString text = Text();
  const int first = part.Start - 1;  // 0-based
  if (part.Kind == dpAmPm) return TypeInDesignator(AChar, APosition, part);
  // Only parts two characters wide and wholly inside the text are handled; others, and keys that
  // are not digits, go the normal way.
  if (part.Length != 2 || first + 2 > static_cast<int>(text.size())) return true;
  if (AChar < '0' || AChar > '9') return true;
  const bool twelveHour = GetFormatController()->DateTimeItems.HasItemOfKind[dpAmPm];
  // With a designator in the format hours run from 1 to 12, without one from 0 to 23; minutes and
  // seconds run from 0 to 59.
  const int low = part.Kind == dpHour && twelveHour ? 1 : 0;
  const int high = part.Kind != dpHour ? 59 : twelveHour ? 12 : 23;
  const int offset = APosition - part.Start;
  AnsiString digits = text.substr(first, 2);
  digits[offset] = AChar;
  // Tries the key in its place first. If both places hold digits and the number is in range, the
  // normal input can write it; a blank beside it leads to the rewriting below.
  const bool bothDigits = digits[0] >= '0' && digits[0] <= '9' && digits[1] >= '0' && digits[1] <= '9';
  if (bothDigits) {
    const int value = (digits[0] - '0') * 10 + (digits[1] - '0');
    if (value >= low && value <= high) return true;
  }
  auto write = [&](char AFirst, char ASecond, int ACaret) {
    text[first] = AFirst;
    text[first + 1] = ASecond;
    SetInnerEditText(text);
    SetSelection(ACaret, ACaret < static_cast<int>(text.size()) ? 1 : 0);
  };
  // First digit of the upper limit: '2' for 23, '5' for 59, '1' for 12.
  const char highFirst = static_cast<char>('0' + high / 10);
  // A first digit whose pair would be out of range rewrites both places. In a 24-hour format 2
  // over the first digit of 19 would give 29, so 20 is written; 7 cannot start an hour, so it
  // becomes 07 and the caret goes behind the part.
  if (offset == 0) {
    if (AChar == '0') write('0', text[first], first);
    else if (AChar > highFirst) write('0', AChar, first + 2);
    else write(AChar, '0', first);
    return false;
  }
  // A second 0 gets this far only when the pair is not valid, as 00 is for a 12-hour hour; a
  // leading zero would not mend it, so the key is refused.
  if (AChar == '0') {
    AChar = 0;  // refused
    return true;
  }
  // The digit that does not fit starts the number anew: 7 after a 2 in a 24-hour format would be
  // 27, so 07 is written and the caret leaves the part.
  write('0', AChar, first + 2);
  return false;
}

// Lets one letter choose the whole designator. With AM and PM, p at the first place writes PM; the
// second place then takes just the M that is there. Results are as for ProcessSpecialInput.
bool TcxCustomDateEdit::TypeInDesignator(char& AChar, int APosition, const TcxFormatPartPosition& APart) {
  AnsiString am = "A", pm = "P";
  if (APart.AmPmStyle == 1) am = "AM", pm = "PM";
  else if (APart.AmPmStyle == 2) am = FormatSettings().TimeAMString, pm = FormatSettings().TimePMString;
  auto same = [](char a, char b) {
    return std::toupper(static_cast<unsigned char>(a)) == std::toupper(static_cast<unsigned char>(b));
  };
  // Length of the beginning both designators share, ignoring case. The place right after it is the
  // first that tells them apart, so only there can a key choose; AM and PM give 0, XA and XP would
  // give 1.
  size_t common = 0;
  while (common < am.size() && common < pm.size() && same(am[common], pm[common])) ++common;
  const size_t offset = static_cast<size_t>(APosition - APart.Start);
  AnsiString text = Text();
  const size_t at = static_cast<size_t>(APosition - 1);
  // Inside the shared beginning the one letter that fits is accepted, in the designator's own
  // case.
  if (offset < common) {
    AChar = same(AChar, am[offset]) ? am[offset] : '\0';
    return true;
  }
  // Past the deciding place the designator is settled, so a key may only repeat the character
  // already there.
  if (offset > common) {
    AChar = at < text.size() && same(AChar, text[at]) ? text[at] : '\0';
    return true;
  }
  for (const AnsiString* designator : {&am, &pm}) {
    // A designator too short to have a character at this place cannot be chosen here.
    if (offset >= designator->size() || !same(AChar, (*designator)[offset])) continue;
    const size_t start = static_cast<size_t>(APart.Start - 1);
    AnsiString written = *designator;
    // Padded with spaces or cut to the width of the part, so the positions after it do not shift
    // when the designators differ in length.
    written.resize(static_cast<size_t>(APart.Length), ' ');
    text.replace(start, std::min(written.size(), text.size() - std::min(start, text.size())), written);
    SetInnerEditText(text);
    SetSelection(static_cast<int>(start) + APart.Length, 0);
    return false;
  }
  AChar = '\0';
  return true;
}

// The calendar calls this from inside its own key handling, so the close is posted and not carried
// out at once; the calendar can still finish what it is doing.
void TcxCustomDateEdit::ClosePopupDeferred(TObject*) {
  if (HasPopupWindow()) PostPopupDeferredClose(PopupWindow());
}

// ---------------------------------------------------------------------------------
// TcxPopupCalendar

void TcxPopupCalendar::CancelTracking() {
  TcxCustomCalendar::CancelTracking();
  if (OnHidePopup) OnHidePopup(this);
}

void TcxPopupCalendar::UpdateHotTrack() {
  // The titles light up only while the calendar is the editor's open popup.
  if (Edit && Edit->HasPopupWindow()) TcxCustomCalendar::UpdateHotTrack();
  else SetHotRegion(0);
}

void TcxPopupCalendar::MouseMove(TShiftState Shift, int X, int Y) {
  TcxCustomCalendar::MouseMove(Shift, X, Y);
  // A drag that leaves the calendar lets go of the day it passed over.
  if (!Edit || !Shift.Contains(ssLeft) || PtInRect(ClientRect(), TPoint(X, Y))) return;
  // Goes back to the day the editor holds now, or today if it has none, the same day an opening
  // would select.
  const TDateTime current = Edit->GetCurrentDate();
  const TDateTime day = current == NullDate ? ::Date() : static_cast<TDateTime>(DateTimeDayNumber(current));
  if (SelectDate() != day) {
    SetSelectDate(day);
    Invalidate();
  }
}

// The inherited calendar handles the key first; this adds what leaves or closes the popup.
void TcxPopupCalendar::KeyDown(Word& Key, TShiftState Shift) {
  TcxCustomCalendar::KeyDown(Key, Shift);
  const bool altAlone = Shift == TShiftState{ssAlt};
  switch (Key) {
    case VK_TAB:
      if (Kind() == ckDateTime || !Edit) break;
      // The picked day is handed over before the editor acts on Tab, and only if the properties
      // ask for it; otherwise the selection is dropped.
      if (Edit->ActiveProperties()->PostPopupValueOnTab()) DoDateTimeChanged();
      Edit->HandleKeyDown(Key, Shift);
      break;
    case VK_RETURN:
      // While the month list is open Enter belongs to the list and must not pick a day or close
      // the popup.
      if (MonthList() && MonthList()->IsOpen()) break;
      // The close is only posted, so the value can still be passed on after it.
      CancelTracking();
      DoDateTimeChanged();
      break;
    case VK_ESCAPE:
      if (MonthList() && MonthList()->IsOpen() && !MonthList()->ShowsYears()) MonthList()->CloseUp();
      else CancelTracking();
      break;
    case VK_UP:
    case VK_DOWN:
      // Alt has to be the only modifier; a plain arrow has already moved the selection in the
      // inherited handler.
      if (altAlone) CancelTracking();
      break;
    case VK_F4:
      if (!Shift.Contains(ssAlt)) CancelTracking();
      break;
  }
}

// ---------------------------------------------------------------------------------
// TcxDateEditPopupWindow

TcxDateEditPopupWindow::TcxDateEditPopupWindow(TControl* AOwnerControl) : TcxPopupEditPopupWindow(AOwnerControl) {
  // The window must see keys before a focused child such as the time box, or its KeyDown could not
  // catch the closing keys there.
  SetKeyPreview(true);
}

// Tells which keys end the popup wherever the focus is: Alt with Up or Down, F4 without Alt, and
// Escape under further conditions.
bool TcxDateEditPopupWindow::IsPopupCloseKey(Word Key, TShiftState Shift) {
  auto* edit = dynamic_cast<TcxCustomDateEdit*>(PopupOwner());
  if (!edit) return false;
  TcxPopupCalendar* calendar = edit->Calendar();
  switch (Key) {
    case VK_ESCAPE: {
      TWinControl* focused = Screen->ActiveControl();
      // With the focus on the calendar itself Escape is left to its own KeyDown, which may first
      // close the month list.
      if (!focused || focused == calendar || focused->Parent() != calendar) return false;
      auto* time = dynamic_cast<TcxCustomEdit*>(focused);
      // A child editor with changes keeps Escape for itself; an unchanged one, or a child that is
      // no editor, lets the popup close.
      return !time || !time->ModifiedAfterEnter();
    }
    case VK_UP:
    case VK_DOWN: return Shift.Contains(ssAlt);
    case VK_F4: return !Shift.Contains(ssAlt);
  }
  return false;
}

void TcxDateEditPopupWindow::KeyDown(Word& Key, TShiftState Shift) {
  auto* edit = dynamic_cast<TcxCustomDateEdit*>(PopupOwner());
  if (edit && IsPopupCloseKey(Key, Shift)) {
    // The calendar does the closing, so the rules stay in one place. The key is then cleared, so
    // that the focused child does not act on it as well.
    edit->Calendar()->KeyDown(Key, Shift);
    Key = 0;
    return;
  }
  TcxPopupEditPopupWindow::KeyDown(Key, Shift);
}

// Takes a pick from the calendar into the editor. NullDate, as when the date is cleared, empties
// the value.
void TcxCustomDateEdit::CalendarDateChanged(TcxCustomCalendar*) {
  TcxCustomDateEditProperties* p = ActiveProperties();
  TDateTime d = calendar_->SelectDate();
  if (d != NullDate) {
    // The calendar supplies the day and the time comes from elsewhere: day 45000 with 18:00 in the
    // time box gives 45000.75. For a plain date with SaveTime, the time the editor had at opening
    // is carried over to the new day.
    if (p->Kind() == ckDateTime) d = WholeDay(d) + DateSign(d) * GetTimeOfDay(calendar_->TimeEdit()->Time());
    else if (p->SaveTime() && popupStartDate_ != NullDate) d = WholeDay(d) + DateSign(d) * DayTime(popupStartDate_);
  }
  Variant shown;
  if (d != NullDate) PrepareDisplayValue(Variant(d), shown, HasEditFocus());
  // Value and text must both match for the pick to be no change: after typing, the value can still
  // be the old date while the text already differs.
  if (Date() == d && Text() == VarToStr(shown)) return;
  // Editing has to be granted before the value is touched; if it is refused the pick is dropped.
  if (!DoEditing()) return;
  if (d != NullDate) {
    SetEditValueIfAllowed(VarAsType(Variant(d), varDate));
    SelectAll();
  } else {
    SetEditValueIfAllowed(Null());
  }
  SetModifiedAfterEnter(true);
}

TClass TcxCustomDateEdit::GetPropertiesClass() { return TcxDateEditProperties::StaticClass(); }

// Reads the edit value as a date, with NullDate for Null, empty, unreadable or other types. A
// string goes through DisplayValueToEditValue, so it gets the saved time just like typed text.
TDateTime TcxCustomDateEdit::Date() {
  const Variant v = EditValue();
  if (v.IsNull() || VarIsEmpty(v)) return NullDate;
  if (IsNumericVariant(v) || IsDateVariant(v)) return v.AsDouble();
  if (VarIsStr(v)) {
    Variant value;
    AnsiString error;
    DisplayValueToEditValue(v, value, error);
    return value.IsNull() ? NullDate : value.AsDouble();
  }
  return NullDate;
}

void TcxCustomDateEdit::SetDate(TDateTime Value) {
  if (Value == NullDate) {
    SetEditValueIfAllowed(Null());
    return;
  }
  TcxCustomDateEditProperties* p = ActiveProperties();
  TDateTime value = Value;
  // Only a plain date without a time of its own is completed: with SaveTime and a saved time of
  // 0.5, 45000 is stored as 45000.5, while 45000.25 is stored unchanged.
  if (p->Kind() == ckDate && DayTime(Value) == 0)
    value = p->SaveTime() ? WholeDay(Value) + DateSign(Value) * savedTime_ : WholeDay(Value);
  SetEditValueIfAllowed(VarAsType(Variant(value), varDate));
}

// The saved time follows the value: it is taken anew from each value set and is 0 if there is no
// date or no SaveTime. This happens before the inherited code works with the value. An editor
// being destroyed no longer asks for its properties.
void TcxCustomDateEdit::SetInternalEditValue(const Variant& Value) {
  if (!IsDestroyingEdit()) {
    TcxCustomDateEditProperties* p = ActiveProperties();
    savedTime_ = 0;
    if (p->Kind() == ckDate && p->SaveTime()) {
      TDateTime date = NullDate;
      if (VarIsStr(Value)) TextToDateTimeOrNull(Value.AsString(), true, date);
      else if (IsNumericVariant(Value) || IsDateVariant(Value)) date = Value.AsDouble();
      if (date != NullDate) savedTime_ = DayTime(date);
    }
  }
  TcxCustomPopupEdit::SetInternalEditValue(Value);
}

void TcxCustomDateEdit::DisplayValueToEditValue(const Variant& ADisplayValue, Variant& AEditValue, AnsiString&) {
  TcxCustomDateEditProperties* p = ActiveProperties();
  p->TextToEditValue(VarToStr(ADisplayValue), AEditValue);
  if (AEditValue.IsNull()) return;
  TDateTime date = AEditValue.AsDouble();
  // The text of a plain date cannot be relied on for the time, so the saved one is put in its
  // place. A time typed by the user is not lost, because ValidateDisplayValue has moved it to the
  // saved time.
  if (p->Kind() == ckDate && p->SaveTime()) date = WholeDay(date) + DateSign(date) * savedTime_;
  AEditValue = date;
  if (!GetFormatController()->UsePlatformDateConversion) {
    try {
      // If the conversion fails, the value set just above stays.
      AEditValue = VarAsType(AEditValue, varDate);
    } catch (const Exception&) {}
  }
}

// Pulls a date outside the bounds to the nearer one, under the same rule as in validation: bounds
// count only if the maximum is above the minimum.
void TcxCustomDateEdit::CheckEditedValue() {
  TcxCustomDateEditProperties* p = ActiveProperties();
  if (!(p->MaxDate() > p->MinDate())) return;
  const TDateTime d = Date();
  if (d == NullDate) return;
  if (d < p->MinDate()) SetDate(p->MinDate());
  else if (d > p->MaxDate()) SetDate(p->MaxDate());
}

void TcxDateEditProperties::Publish(TPublisher<TcxDateEditProperties>& p) {
  using P = TcxDateEditProperties;
  p.Object("AssignedValues", &P::AssignedValues);
  p.Prop("ArrowsForYear", &P::ArrowsForYear, &P::SetArrowsForYear).Default(1);
  // Stored only if assigned. The default depends on the kind, so no fixed default could be
  // declared, and storing it would freeze it; InputKind below follows the same rule.
  p.Prop("DateButtons", &P::DateButtons, &P::SetDateButtons).Stored([](TObject* o) {
    return static_cast<P*>(o)->AssignedValues()->DateButtons();
  });
  p.Prop("DateOnError", &P::DateOnError, &P::SetDateOnError).Default(deNoChange);
  p.Prop("InputKind", &P::InputKind, &P::SetInputKind).Stored([](TObject* o) {
    return static_cast<P*>(o)->AssignedValues()->InputKind();
  });
  p.Prop("Kind", &P::Kind, &P::SetKind).Default(ckDate);
  p.Prop("MaxDate", &P::MaxDate, &P::SetMaxDate);
  p.Prop("MinDate", &P::MinDate, &P::SetMinDate);
  p.Prop("SaveTime", &P::SaveTime, &P::SetSaveTime).Default(1);
  p.Prop("ShowTime", &P::ShowTime, &P::SetShowTime).Default(1);
  p.Prop("YearsInMonthList", &P::YearsInMonthList, &P::SetYearsInMonthList).Default(1);
  PublishDropDownPostPopupValueOnTab(p);
  PublishEditAlignment(p);
  PublishDropDownButtonGlyph(p);
  PublishTextEditIme(p);
  PublishEditValueHandling(p, true);
  PublishDropDownPopupEvents(p);
}

void TcxDateEdit::Publish(TPublisher<TcxDateEdit>& p) {
  p.Object("Properties", &TcxDateEdit::Properties);
  p.Prop("EditValue", &TcxCustomEdit::EditValue, &TcxCustomEdit::SetEditValueProp);
  // Date is another view of EditValue, so it is never stored; otherwise the same value would be
  // written twice.
  p.Prop("Date", &TcxCustomDateEdit::Date, &TcxCustomDateEdit::SetDate).Stored([](TObject*) { return false; });
  PublishTextEditControlLook(p);
}
