// The time editor's settings and its time side: the six display formats and edit masks,
// the 12-hour masks rebuilt from the locale's designators, the part of the time under the
// caret and the step it spins by, and the text read back as seconds or a time of day.
#pragma once

#include "cx/editors/popup/cxSpinEdit.h"

BRI_RESOURCESTRING(cxSEditTimeConvertError, "Could not convert to time")
BRI_RESOURCESTRING(cxSEditTimeEditDescription, "TimeEdit|Represents an editor displaying time values")

BRI_ENUM(TcxTimeEditTimeFormat, tfHourMinSec, tfHourMin, tfHour)

// The part of the time a spin changes.
enum : int { tpHour = 0, tpMin = 1, tpSec = 2, tpDesignator = 3 };

// The display format and edit mask of a time format in 12-hour (AUse24Hour false) or
// 24-hour form.
AnsiString TimeEditDisplayFormat(TcxTimeEditTimeFormat AFormat, bool AUse24Hour);
AnsiString TimeEditMask(TcxTimeEditTimeFormat AFormat, bool AUse24Hour);
// The 12-hour masks from the locale's designator: one optional character a letter.
void BuildTimeEditMasks();

// Rebuilds the masks when the locale changes; one lives while the unit runs.
class TcxTimeEditFormatListener : public TcxInterfacedPersistent, public IcxFormatSettingsListener {
  BRI_CLASS(TcxTimeEditFormatListener, TcxInterfacedPersistent)
 public:
  TcxTimeEditFormatListener();
  ~TcxTimeEditFormatListener() override;
  void FormatSettingsChanged() override { BuildTimeEditMasks(); }
};

class TcxCustomTimeEditProperties : public TcxCustomSpinEditProperties {
  BRI_CLASS(TcxCustomTimeEditProperties, TcxCustomSpinEditProperties)
 public:
  explicit TcxCustomTimeEditProperties(TPersistent* AOwner);

  void Assign(TPersistent* Source) override;

  TcxTimeEditTimeFormat TimeFormat() const { return timeFormat_; }
  void SetTimeFormat(TcxTimeEditTimeFormat Value);
  bool Use24HourFormat() const { return use24HourFormat_; }
  void SetUse24HourFormat(bool Value);
  bool ShowDate() const { return showDate_; }
  void SetShowDate(bool Value);
  bool UseTimeFormatWhenUnfocused() const { return useTimeFormatWhenUnfocused_; }
  void SetUseTimeFormatWhenUnfocused(bool Value);
  AnsiString DisplayFormatOfTime() { return TimeEditDisplayFormat(timeFormat_, use24HourFormat_); }

  // The part under the caret at ASelStart (0-based), with the editor's maximum length.
  int GetTimePart(int ASelStart, int AMaxLength);
  // The step of a button kind in a part, for a time of ASeconds; the designator step
  // toggles AM and PM whichever way it goes.
  double GetTimeIncrement(int APart, int AKind, int ASeconds);
  // The seconds since midnight the text shows.
  int TextToSeconds(const AnsiString& AText);
  // The time of day the text shows (0 for an empty text); false when it is no time.
  bool TextToTime(const AnsiString& AText, TDateTime& ATime);

  bool CanStopAtBounds() override { return false; }
  bool ValidatesNumericText() override { return false; }
  void PrepareValue(const Variant&, Variant& AResult) override { AResult = 0; }
  bool KeepsSelectionOnSpin() override { return true; }
  bool UsesValueRange() override { return false; }
  int GetDisplayFormatOptions() override { return 3; }
  int HasTextualValue(bool AFlag) override { return IsDisplayFormatFromProvider(AFlag) ? 1 : 0; }
  void FormatSettingsChanged() override;
  bool IsEditValueValid(const Variant& AEditValue) override;
  bool IsDisplayTextValid(Variant& AValue, bool AEditFocused) override;
  void PrepareDisplayValue(const Variant& AEditValue, Variant& ADisplayValue, bool AEditFocused) override;
  void ValidateDisplayValue(Variant& ADisplayValue, AnsiString& AErrorText, TcxCustomEdit* AEdit,
                            bool& AError) override;
  TClass GetEditClass() override;

 private:
  void UpdateEditMask();
  // The time format's index: how many parts from the right are missing.
  int FormatIndex() const { return static_cast<int>(timeFormat_); }

  TcxTimeEditTimeFormat timeFormat_ = tfHourMinSec;
  bool use24HourFormat_ = true;
  bool showDate_ = false;
  bool useTimeFormatWhenUnfocused_ = true;
};

class TcxTimeEditProperties : public TcxCustomTimeEditProperties {
  BRI_CLASS(TcxTimeEditProperties, TcxCustomTimeEditProperties)
 public:
  using TcxCustomTimeEditProperties::TcxCustomTimeEditProperties;
  static void Publish(TPublisher<TcxTimeEditProperties>& p);
};

// The time editor: the time of day of its value spun part by part; the day stays.
class TcxCustomTimeEdit : public TcxCustomSpinEdit {
  BRI_CLASS(TcxCustomTimeEdit, TcxCustomSpinEdit)
 public:
  explicit TcxCustomTimeEdit(TComponent* AOwner) : TcxCustomSpinEdit(AOwner) {}

  TcxCustomTimeEditProperties* ActiveProperties() {
    return static_cast<TcxCustomTimeEditProperties*>(GetEffectiveProperties());
  }
  // The time of day, a fraction of a day.
  TDateTime Time();
  void SetTime(TDateTime Value);
  // The whole days of the last edit value.
  double HeldDate() const { return date_; }
  int GetTimePart();

  double GetIncrement(int AKind) override;
  Variant GetValue() override;
  AnsiString GetSpinDisplayText(const Variant& AValue) override;
  void SetValue(const Variant& AValue) override;
  bool DoSpin(int AKind) override;
  TClass GetPropertiesClass() override;
  void Clear() override { SetTime(0); }
  void DisplayValueToEditValue(const Variant& ADisplayValue, Variant& AEditValue, AnsiString& AErrorText) override;
  void SetInternalEditValue(const Variant& Value) override;
  bool IsValidChar(char AChar) override;
  void HandleKeyPress(char& Key) override;
  void HandleKeyDown(Word& Key, TShiftState Shift) override;
  void SetDisplayValueInternal(const Variant& Value) override;
  void UpdateInnerEditState(TObject* AProperties) override;
  // The time is read from the display text, blanks and all, not from the mask's edit text.
  AnsiString GetEditingText() override { return TcxCustomTextEdit::GetEditingText(); }
  bool IsEditingTextValid(const AnsiString& AText) override { return TcxCustomTextEdit::IsEditingTextValid(AText); }

 private:
  // The designator the text shows and where it starts (1-based).
  AnsiString CurrentDesignator();
  int DesignatorStart();

  double date_ = 0;
  bool dropBackspace_ = false;
};

class TcxTimeEdit : public TcxCustomTimeEdit {
  BRI_CLASS(TcxTimeEdit, TcxCustomTimeEdit)
 public:
  explicit TcxTimeEdit(TComponent* AOwner) : TcxCustomTimeEdit(AOwner) {}
  TcxTimeEditProperties* Properties() { return static_cast<TcxTimeEditProperties*>(TcxCustomEdit::Properties()); }
  static void Publish(TPublisher<TcxTimeEdit>& p);
};
