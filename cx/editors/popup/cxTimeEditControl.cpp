// The time editor control: spinning the part under the caret, typing the designator, and
// the day of the value kept while the time changes.
#include "cx/data/cxVariants.h"
#include "cx/editors/popup/cxTimeEdit.h"
#include "cx/editors/text/cxEditConsts.h"
#include "platform/core/sysutils.h"
#include "platform/win/winuser.h"

#include <cmath>

// Runs the time editor on its displayed text while keeping the day of the value apart in date_.
// SetInternalEditValue stores that day, and SetTime and DisplayValueToEditValue join it with a new
// time of day. The spin overrides GetValue, GetIncrement and SetValue work in seconds of a day,
// whereas edit values are fractions of a day, hence the factor 86400. The key handlers depend on
// GetTimePart, because digits and designator letters follow different rules.
TClass TcxCustomTimeEditProperties::GetEditClass() { return TcxTimeEdit::StaticClass(); }

void TcxTimeEdit::Publish(TPublisher<TcxTimeEdit>& p) {
  p.Object("Properties", &TcxTimeEdit::Properties);
  p.Prop("EditValue", &TcxCustomEdit::EditValue, &TcxCustomEdit::SetEditValueProp);
  // Not stored, since the time is derived from EditValue, which is published beside it.
  p.Prop("Time", &TcxCustomTimeEdit::Time, &TcxCustomTimeEdit::SetTime).Stored([](TObject*) { return false; });
  PublishTextEditControlLook(p);
}

TClass TcxCustomTimeEdit::GetPropertiesClass() { return TcxTimeEditProperties::StaticClass(); }

TDateTime TcxCustomTimeEdit::Time() {
  TDateTime value = 0;
  // With focus the text may be ahead of the edit value, so the time is read from what is
  // displayed.
  if (HasEditFocus()) {
    Variant v;
    AnsiString error;
    DisplayValueToEditValue(Text(), v, error);
    value = v.IsNull() || VarIsEmpty(v) ? 0 : v.AsDouble();
  } else {
    const Variant v = EditValue();
    if (VarIsStr(v)) value = StrToDateTime(v.AsString());
    else if (!v.IsNull() && !VarIsEmpty(v)) value = v.AsDouble();
  }
  // Day numbers below zero still count their time of day away from zero, so -2.25 gives 0.25, or
  // 06:00.
  return std::fabs(value - std::trunc(value));
}

void TcxCustomTimeEdit::SetTime(TDateTime Value) {
  const double f = std::fabs(Value - std::trunc(Value));
  // The fraction is added away from zero to match: day 45000 at noon is 45000.5, and day -2 at
  // noon is -2.5.
  const double value = date_ >= 0 ? date_ + f : date_ - f;
  Variant v(value);
  v = VarAsType(v, varDate);
  SetEditValueIfAllowed(v);
}

int TcxCustomTimeEdit::GetTimePart() {
  IcxInnerTextEdit* inner = GetInnerTextEditIntf();
  return ActiveProperties()->GetTimePart(SelStart(), inner ? inner->GetMaxLength() : 0);
}

double TcxCustomTimeEdit::GetIncrement(int AKind) {
  return ActiveProperties()->GetTimeIncrement(GetTimePart(), AKind, GetValue().AsInteger());
}

Variant TcxCustomTimeEdit::GetValue() { return Variant(ActiveProperties()->TextToSeconds(Text())); }

AnsiString TcxCustomTimeEdit::GetSpinDisplayText(const Variant& AValue) {
  return TcxCustomSpinEdit::GetSpinDisplayText(Variant(AValue.AsDouble() / 86400));
}

// SetTime drops whole days, so 90000 seconds become 01:00 and leave the date alone.
void TcxCustomTimeEdit::SetValue(const Variant& AValue) { SetTime(AValue.AsDouble() / 86400); }

AnsiString TcxCustomTimeEdit::CurrentDesignator() {
  const bool pm = ActiveProperties()->TextToSeconds(Text()) >= 43200;
  return pm ? FormatSettings().TimePMString : FormatSettings().TimeAMString;
}

// The designator follows the time digits and one space, so it starts at 10, 7 or 4: in "09:30 PM"
// the P is character 7.
int TcxCustomTimeEdit::DesignatorStart() { return 10 - 3 * static_cast<int>(ActiveProperties()->TimeFormat()); }

bool TcxCustomTimeEdit::DoSpin(int AKind) {
  int start = SelStart(), length = 1;
  const int part = GetTimePart();
  if (part == tpDesignator) {
    start = DesignatorStart() - 1;
    const bool pm = ActiveProperties()->TextToSeconds(Text()) >= 43200;
    // Measured before the spin, which swaps AM and PM, so the length is that of the designator
    // about to appear.
    length = static_cast<int>((pm ? FormatSettings().TimeAMString : FormatSettings().TimePMString).size());
  } else {
    // Selects the second digit of the pair (0-based 1, 4 or 7). A caret on a separator goes to the
    // part on its right, as in GetTimePart.
    start = start < 2 ? 1 : start <= 4 ? 4 : 7;
  }
  const bool result = TcxCustomSpinEdit::DoSpin(AKind);
  if (HandleAllocated()) SetSelection(start, length);
  return result;
}

void TcxCustomTimeEdit::DisplayValueToEditValue(const Variant& ADisplayValue, Variant& AEditValue,
                                                AnsiString& AErrorText) {
  TDateTime t = 0;
  // A text that is no time used to become midnight unseen; the value stays instead, and
  // validation reports the text.
  if (!ActiveProperties()->TextToTime(VarToStr(ADisplayValue), t)) {
    AErrorText = cxGetResourceString(cxSEditTimeConvertError);
    AEditValue = EditValue();
    return;
  }
  const double value = date_ + (date_ >= 0 ? 1 : -1) * t;
  // Midnight without a day is returned as a plain floating-point zero; other values become dates.
  AEditValue = value == 0 ? Variant(0.0) : VarAsType(Variant(value), varDate);
}

void TcxCustomTimeEdit::SetInternalEditValue(const Variant& Value) {
  if (Value.IsNull() || VarIsEmpty(Value)) {
    date_ = 0;
  } else {
    try {
      const double v = VarIsStr(Value) ? StrToDateTime(Value.AsString()) : Value.AsDouble();
      // The day is set before the inherited call, so anything that call triggers already sees the
      // new day. A null, empty or unreadable value resets it to 0.
      date_ = std::trunc(v);
    } catch (const Exception&) {
      date_ = 0;
    }
  }
  TcxCustomSpinEdit::SetInternalEditValue(Value);
}

bool TcxCustomTimeEdit::IsValidChar(char AChar) {
  if (AChar == '\b' || AChar == '.') return true;
  TcxCustomTimeEditProperties* p = ActiveProperties();
  const int part = GetTimePart();
  const int caret = SelStart();
  if (part == tpHour) {
    if (AChar < '0' || AChar > '9') return false;
    AnsiString hours = Text().substr(0, 2);
    hours.resize(2, '0');
    // Tries the key in place before accepting it: over the 2 of "12", a 9 gives 19, which is
    // allowed in 24-hour form but not in 12-hour form, where 1 to 12 is the range. The minimum
    // keeps a caret behind the hour on its second digit.
    hours[std::min(caret, 1)] = AChar;
    const int h = (hours[0] - '0') * 10 + (hours[1] - '0');
    return p->Use24HourFormat() ? h <= 23 : h >= 1 && h <= 12;
  }
  // Carets 3 and 6 are the tens of minutes and seconds, which stop at 5.
  if ((part == tpMin || part == tpSec) && (caret == 3 || caret == 6)) return AChar >= '0' && AChar <= '5';
  if (part == tpMin || part == tpSec) return AChar >= '0' && AChar <= '9';
  return TcxCustomMaskEdit::IsValidChar(AChar);
}

void TcxCustomTimeEdit::HandleKeyDown(Word& Key, TShiftState Shift) {
  if (GetTimePart() == tpDesignator) {
    // Backspace in the designator only moves the caret left, so its letters are not deleted one by
    // one. The exception is a selection ending right where the designator starts, unless Shift
    // alone is held.
    if (Key == VK_BACK && !(SelStart() + SelLength() == DesignatorStart() - 1 && Shift != TShiftState{ssShift})) {
      Key = VK_LEFT;
      // The key press that follows still carries the backspace character; HandleKeyPress swallows
      // it once through this flag.
      dropBackspace_ = true;
    } else if (Key == VK_DELETE) {
      // The inherited handler is skipped for Delete, so the key hook is called here before the key
      // is consumed.
      DoKeyHook(Key, Shift);
      Key = 0;
      return;
    }
  }
  TcxCustomSpinEdit::HandleKeyDown(Key, Shift);
}

void TcxCustomTimeEdit::HandleKeyPress(char& Key) {
  if (dropBackspace_ && Key == '\b') {
    dropBackspace_ = false;
    Key = 0;
    return;
  }
  if (GetTimePart() == tpDesignator && static_cast<unsigned char>(Key) >= ' ') {
    const AnsiString current = UpperCase(CurrentDesignator());
    const bool pm = ActiveProperties()->TextToSeconds(Text()) >= 43200;
    const AnsiString other = UpperCase(pm ? FormatSettings().TimeAMString : FormatSettings().TimePMString);
    const int start = DesignatorStart();
    // Joins the designator letters left of the caret with the new key. On the space before the
    // designator the count is held at 0, so only the key is compared.
    const AnsiString typed =
        UpperCase(Text().substr(start - 1, std::max(0, SelStart() - (start - 1))) + AnsiString(1, Key));
    if (current.compare(0, typed.size(), typed) == 0 && typed.size() <= current.size()) {
      // The key takes the letter case of the locale's designator: "a" becomes "A" where the text
      // shows "AM". The size test above keeps the index in range.
      Key = CurrentDesignator()[typed.size() - 1];
    } else {
      // Typing "p" at the start of "AM" matches the other designator, so a spin toggles the half
      // of the day. The key itself is consumed either way.
      if (other.compare(0, typed.size(), typed) == 0 && typed.size() <= other.size()) DoSpin(sbkUp);
      MessageBeep(0);
      Key = 0;
      return;
    }
  }
  TcxCustomSpinEdit::HandleKeyPress(Key);
}

void TcxCustomTimeEdit::UpdateInnerEditState(TObject* AProperties) {
  // With focus the text is left alone, so a settings change does not discard what is being typed.
  if (!HasEditFocus()) ResetDisplayFromEditValue();
  if (HandleAllocated()) SetSelection(static_cast<int>(Text().size()), 0);
  TcxCustomSpinEdit::UpdateInnerEditState(AProperties);
}

void TcxCustomTimeEdit::SetDisplayValueInternal(const Variant& Value) {
  // The mask's blanks would show an empty 12-hour time as digits without a designator.
  if (!ActiveProperties()->Use24HourFormat() && VarToStr(Value).empty()) {
    TcxCustomTextEdit::SetDisplayValueInternal(Value);
    return;
  }
  TcxCustomSpinEdit::SetDisplayValueInternal(Value);
}
