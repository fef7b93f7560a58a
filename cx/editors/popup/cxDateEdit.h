// The date editor's settings and its date side: texts read as dates in the three input
// kinds, what an unreadable text becomes, the time of day a date-only editor keeps, and
// the range of dates.
#pragma once

#include "cx/editors/popup/cxCalendar.h"
#include "cx/editors/text/cxDateUtils.h"
#include "cx/editors/text/cxDropDownEdit.h"
#include "cx/editors/text/cxFormats.h"

BRI_RESOURCESTRING(cxSDateError, "Invalid Date")
BRI_RESOURCESTRING(cxSEditDateConvertError, "Could not convert to date")
BRI_RESOURCESTRING(cxSEditDateEditDescription, "DateEdit|Represents an edit control with a dropdown calendar")

BRI_ENUM(TcxInputKind, ikStandard, ikMask, ikRegExpr)
BRI_ENUM(TDateOnError, deNoChange, deToday, deNull)

class TcxDateEditPropertiesValues : public TcxTextEditPropertiesValues {
  BRI_CLASS(TcxDateEditPropertiesValues, TcxTextEditPropertiesValues)
 public:
  using TcxTextEditPropertiesValues::TcxTextEditPropertiesValues;
  void Assign(TPersistent* Source) override;
  void RestoreDefaults() override;
  bool DateButtons() const { return dateButtons_; }
  void SetDateButtons(bool Value);
  bool InputKind() const { return inputKind_; }
  void SetInputKind(bool Value);
  static void Publish(TPublisher<TcxDateEditPropertiesValues>& p);

 private:
  bool dateButtons_ = false;
  bool inputKind_ = false;
};

class TcxCustomDateEdit;

// The calendar as the date editor drops it down, with the popup's keys.
class TcxPopupCalendar : public TcxCustomCalendar {
  BRI_CLASS(TcxPopupCalendar, TcxCustomCalendar)
 public:
  explicit TcxPopupCalendar(TComponent* AOwner) : TcxCustomCalendar(AOwner) {}
  TcxCustomDateEdit* Edit = nullptr;
  // The close notification the editor's popup sets.
  TNotifyEvent OnHidePopup;

  void CancelTracking() override;
  void UpdateHotTrack() override;
  void KeyDown(Word& Key, TShiftState Shift) override;

 protected:
  void MouseMove(TShiftState Shift, int X, int Y) override;
};

// Previews the keys so that a close key reaches the calendar from its buttons too.
class TcxDateEditPopupWindow : public TcxPopupEditPopupWindow {
  BRI_CLASS(TcxDateEditPopupWindow, TcxPopupEditPopupWindow)
 public:
  explicit TcxDateEditPopupWindow(TControl* AOwnerControl);
  explicit TcxDateEditPopupWindow(TComponent* AOwnerControl)
      : TcxDateEditPopupWindow(dynamic_cast<TControl*>(AOwnerControl)) {}
  bool IsPopupCloseKey(Word Key, TShiftState Shift);

 protected:
  void KeyDown(Word& Key, TShiftState Shift) override;
};

// Takes the blank of each position from the date editor's settings: a deleted time digit
// becomes "0".
class TcxDateEditMaskStandardMode : public TcxMaskEditStandardMode {
  BRI_CLASS(TcxDateEditMaskStandardMode, TcxMaskEditStandardMode)
 public:
  TcxDateEditMaskStandardMode() = default;
  char GetBlankCharAt(int APosition) override;
};

class TcxCustomDateEditProperties : public TcxCustomPopupEditProperties {
  BRI_CLASS(TcxCustomDateEditProperties, TcxCustomPopupEditProperties)
 public:
  explicit TcxCustomDateEditProperties(TPersistent* AOwner);

  void Assign(TPersistent* Source) override;
  TClass GetAssignedValuesClass() override { return TcxDateEditPropertiesValues::StaticClass(); }
  TcxDateEditPropertiesValues* AssignedValues() {
    return static_cast<TcxDateEditPropertiesValues*>(TcxCustomEditProperties::AssignedValues());
  }

  bool ArrowsForYear() const { return arrowsForYear_; }
  void SetArrowsForYear(bool Value);
  // Clear and Now for date and time, Clear and Today for dates, until assigned.
  TDateButtons DateButtons();
  void SetDateButtons(TDateButtons Value);
  TDateOnError DateOnError() const { return dateOnError_; }
  void SetDateOnError(TDateOnError Value);
  // ikMask for date and time, ikRegExpr for dates, until assigned.
  TcxInputKind InputKind();
  void SetInputKind(TcxInputKind Value);
  TcxCalendarKind Kind() const { return kind_; }
  void SetKind(TcxCalendarKind Value);
  TDateTime MaxDate() { return MaxValue(); }
  void SetMaxDate(TDateTime Value) { SetMaxValue(Value); }
  TDateTime MinDate() { return MinValue(); }
  void SetMinDate(TDateTime Value) { SetMinValue(Value); }
  bool SaveTime() const { return saveTime_; }
  void SetSaveTime(bool Value);
  bool ShowTime() const { return showTime_; }
  void SetShowTime(bool Value);
  bool YearsInMonthList() const { return yearsInMonthList_; }
  void SetYearsInMonthList(bool Value);

  // The edit value of a text: null for an empty text, and for one that is no date unless
  // DateOnError gives today.
  void TextToEditValue(const AnsiString& AText, Variant& AValue);
  // The text a date is shown in when it is checked: by input kind and kind.
  AnsiString FormatDateEditValue(TDateTime AValue);

  TClass GetEditClass() override;
  void Changed() override;
  void FormatSettingsChanged() override { Changed(); }
  // The mask of the input kind from the locale: standard, regular expression or none.
  void UpdateEditMask();
  // The hour, minute, second or designator item of the standard date-and-time mask at a
  // 1-based position; false elsewhere and for other masks.
  virtual bool GetTimePartAt(int APosition, TcxFormatPartPosition& APart);
  // '0' in a time digit of the standard date-and-time mask, #0 in its designator, else a space.
  virtual char GetBlankCharAt(int APosition);
  TClass GetModeClass(TcxEditMaskKind AMaskKind) override;
  TClass GetPopupWindowClass() override { return TcxDateEditPopupWindow::StaticClass(); }
  bool PostAfterCloseMode() override { return true; }
  bool IsPopupSizeable() override { return false; }
  int GetDisplayFormatOptions() override { return 3; }
  bool UsesValueRange() override { return true; }
  int HasTextualValue(bool AFlag) override { return IsDisplayFormatFromProvider(AFlag) ? 1 : 0; }
  bool IsDisplayTextValid(Variant& AValue, bool AEditFocused) override;
  bool IsEditValueValid(const Variant& AEditValue) override;
  void PrepareDisplayValue(const Variant& AEditValue, Variant& ADisplayValue, bool AEditFocused) override;
  void ValidateDisplayValue(Variant& ADisplayValue, AnsiString& AErrorText, TcxCustomEdit* AEdit,
                            bool& AError) override;

 private:
  bool ShowsDateEditTime(TDateTime AValue, bool AEditFocused);
  // An input kind with a mask, when the locale's mask could be taken.
  bool IsMasked() { return InputKind() != ikStandard && TcxCustomMaskEditProperties::IsMasked(); }

  bool arrowsForYear_ = true;
  TDateButtons dateButtons_;
  TDateOnError dateOnError_ = deNoChange;
  TcxInputKind inputKind_ = ikRegExpr;
  TcxCalendarKind kind_ = ckDate;
  bool saveTime_ = true;
  bool showTime_ = true;
  bool yearsInMonthList_ = true;
  bool maskUpdating_ = false;
};

class TcxDateEditProperties : public TcxCustomDateEditProperties {
  BRI_CLASS(TcxDateEditProperties, TcxCustomDateEditProperties)
 public:
  using TcxCustomDateEditProperties::TcxCustomDateEditProperties;
  static void Publish(TPublisher<TcxDateEditProperties>& p);
};

// The date editor: a date, or a date and time, typed or picked in the calendar it drops
// down.
class TcxCustomDateEdit : public TcxCustomPopupEdit {
  BRI_CLASS(TcxCustomDateEdit, TcxCustomPopupEdit)
 public:
  explicit TcxCustomDateEdit(TComponent* AOwner);
  // Its calendar, freed with the controls it owns, tells it of the end of a tracking.
  ~TcxCustomDateEdit() override { BeforeDestructionOnce(); }

  TcxCustomDateEditProperties* ActiveProperties() {
    return static_cast<TcxCustomDateEditProperties*>(GetEffectiveProperties());
  }
  // NullDate for no date.
  TDateTime Date();
  void SetDate(TDateTime Value);
  // The time of day of the last value, kept for a date-only editor.
  TDateTime SavedTime() const { return savedTime_; }
  void SetSavedTime(TDateTime Value) { savedTime_ = Value; }

  // The calendar the editor drops down.
  TcxPopupCalendar* Calendar() const { return calendar_; }
  // The calendar set up from the settings and the current date, which it remembers.
  void SetupCalendar();
  // A date picked in the calendar becomes the value; a date-only editor with SaveTime
  // keeps the time of day the calendar started from.
  void CalendarDateChanged(TcxCustomCalendar* Sender);
  // The text's date while focused and modified, else Date.
  TDateTime GetCurrentDate();

  void Clear() override { SetDate(NullDate); }
  TClass GetPropertiesClass() override;
  void SetInternalEditValue(const Variant& Value) override;
  void DisplayValueToEditValue(const Variant& ADisplayValue, Variant& AEditValue, AnsiString& AErrorText) override;
  void CheckEditedValue() override;

  bool CanDropDown() override { return true; }
  void DropDown() override;
  void CreatePopupWindow() override;
  void SetupPopupWindow() override;
  void AfterPopupShown(TObject* Sender) override;
  void AfterPopupClosed(TObject* Sender) override;
  void SynchronizeMaskText() override {}
  // Typing in the time of the standard date-and-time mask keeps a real time.
  bool ProcessSpecialInput(char& AChar, int APosition) override;
  // The calendar's close request: the popup closes once the pick is done.
  void ClosePopupDeferred(TObject* Sender);

 private:
  // The designator typed over: the common letters, then the AM or PM form written whole.
  bool TypeInDesignator(char& AChar, int APosition, const TcxFormatPartPosition& APart);

  TDateTime savedTime_ = 0;
  TDateTime popupStartDate_ = NullDate;
  TcxPopupCalendar* calendar_;
};

class TcxDateEdit : public TcxCustomDateEdit {
  BRI_CLASS(TcxDateEdit, TcxCustomDateEdit)
 public:
  explicit TcxDateEdit(TComponent* AOwner) : TcxCustomDateEdit(AOwner) {}
  TcxDateEditProperties* Properties() { return static_cast<TcxDateEditProperties*>(TcxCustomEdit::Properties()); }
  static void Publish(TPublisher<TcxDateEdit>& p);
};
