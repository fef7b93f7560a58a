// The data-aware date, time and date-time editor: an edit format of element letters (Y
// year, M month, D day, H hour, N minute, S second) becomes the edit mask, the display
// format and the table of element positions through which the typed text is read back.
// Up and Down step the element under the caret, a typed separator jumps to the next
// element, and a month calendar drops down from the edit button.
#pragma once

#include "grid/editors/dbctrlseh.h"

#include <array>

BRI_ENUM(TDateTimeKindEh, dtkDateEh, dtkTimeEh, dtkDateTimeEh, dtkCustomEh)

// The elements of an edit format, in the order year, month, day, hour, minute, second.
enum TDateTimeElementEh { dteYear, dteMonth, dteDay, dteHour, dteMinute, dteSecond };

struct TDateTimeElementPosEh {
  int Start = -1;  // 1-based position in the shown text
  int Length = -1;
  bool Present = false;
};
using TDateTimeElementsEh = std::array<TDateTimeElementPosEh, 6>;
// Element values; -1 where an element is absent or blank.
using TDateTimePartsEh = std::array<int, 6>;

// The edit format turned into the element table and the mask given to the masked edit;
// raises the format errors.
void ParseEditFormat(const AnsiString& Format, TDateTimeElementsEh& Elements, AnsiString& Mask);
// The format for showing a value: element letters upper case, other characters quoted.
AnsiString DeriveDisplayFormat(const AnsiString& Format);
// The format aligned with the shown text: element letters, '/' and ':', blanks elsewhere.
AnsiString DeriveStepLayout(const AnsiString& Format);
// The values of the elements in a shown text; two-digit years are expanded.
TDateTimePartsEh ReadTextElements(const AnsiString& Text, const TDateTimeElementsEh& Elements);
// A year below 100 placed in the hundred years from 60 years ago to 39 ahead.
int ExpandTwoDigitYear(int Year);
// Merges element values into V (strict: blank elements fail; completing: blanks and
// out-of-range values are completed from today and clamped). False leaves V Null.
bool MergeParts(const TDateTimePartsEh& Parts, const TDateTimeElementsEh& Elements, Variant& V, bool Completing);
// The six parts of a value (all -1 for Null; the date parts 0 for a time of day alone).
TDateTimePartsEh SplitDateTime(const Variant& V);
// Steps the element at position P (1-based) of Text up or down with wrap-around; P and
// L become the element's start and length. Other positions leave the text unchanged.
AnsiString StepElementText(const AnsiString& Text, const AnsiString& Layout, bool Up, int& P, int& L);
// "MM/DD/YYYY", "DD/MM/YYYY" or "YYYY/MM/DD" (two-digit years without FourDigitYear) in
// the locale's order of day, month and year.
AnsiString DefaultDateFormat(bool FourDigitYear);
extern const char* const DefaultTimeFormat;  // "HH:NN:SS"

class TCustomDBDateTimeEditEh : public TCustomDBEditEh {
  BRI_CLASS(TCustomDBDateTimeEditEh, TCustomDBEditEh)
 public:
  explicit TCustomDBDateTimeEditEh(TComponent* AOwner);
  void Dispatch(TMessage& Message) override;
  void WndProc(TMessage& Message) override;
  void DefineProperties(TFiler* Filer) override;

  TDateTimeKindEh Kind() const { return kind_; }
  void SetKind(TDateTimeKindEh Value);
  const AnsiString& EditFormat() const { return editFormat_; }
  void SetEditFormat(const AnsiString& Value);
  const AnsiString& DerivedDisplayFormat() const { return displayFormat_; }
  const AnsiString& StepLayout() const { return stepLayout_; }
  const TDateTimeElementsEh& Elements() const { return elements_; }
  bool FourDigitYear() const { return fourDigitYear_; }
  bool CalendarDropped() const { return calendarDropped_; }
  TPopupMonthCalendarEh* Calendar() const { return calendar_; }
  TPopupMonthCalendarEh* CalendarControl();

  TCloseUpEventEh OnCloseUp;
  TNotifyEvent OnDropDown;

  // Steps the element under the caret and selects it.
  void StepElementAtCaret(bool Up);

  // ---- The format of the kind shown (date, time or both)
  virtual void DetectFourDigitYear();
  virtual void ApplyKindFormat();

  TEditButtonEh* NewEditButton() override;
  AnsiString ReplicaDisplayText() override;
  Variant ReadValue() override { return value_; }
  void DropDownFromButton(bool LowerHalf) override;
  void FinishDropDown(bool Accept) override;
  void FieldDataChanged() override;
  void OpenDropDown() override;
  void HandleButtonMouseMove(TObject* Sender, TShiftState Shift, int X, int Y) override;
  void MatchMRUItem(const AnsiString& ItemText, bool& Accept) override;
  void PutText(const AnsiString& Text) override;
  void StoreValue(const Variant& Value) override;
  void PostEditorValue() override;
  void ValidateEdit() override;

  static void Publish(TPublisher<TCustomDBDateTimeEditEh>& p);

 protected:
  void Change() override;
  void KeyDown(Word& Key, TShiftState Shift) override;
  void KeyPress(char& Key) override;
  bool StepsValue() override { return IsMasked(); }
  TWinControl* ShownDropDown() override { return calendarDropped_ ? calendar_ : nullptr; }
  void StepValueBy(bool Up) override { StepElementAtCaret(Up); }
  void SetTextQuietly(const AnsiString& Text);
  void ParseTextToValue();
  // Selects the element that follows the separator after the caret.
  void JumpToNextElement();

 private:
  bool IsCalendarWindow(HWND Window);
  void ReadEditFormat(TReader* Reader);

  TPopupMonthCalendarEh* calendar_ = nullptr;
  bool calendarDropped_ = false;
  bool validating_ = false;
  bool quietText_ = false;
  TDateTimeKindEh kind_ = dtkDateEh;
  Variant value_ = Null();
  AnsiString editFormat_;
  AnsiString displayFormat_;
  AnsiString stepLayout_;
  TDateTimeElementsEh elements_{};
  bool fourDigitYear_ = false;
};

class TDBDateTimeEditEh : public TCustomDBDateTimeEditEh {
  BRI_CLASS(TDBDateTimeEditEh, TCustomDBDateTimeEditEh)
 public:
  explicit TDBDateTimeEditEh(TComponent* AOwner) : TCustomDBDateTimeEditEh(AOwner) {}
};

// The texts of the format errors.
extern const char* const SElementTooLongEh;        // "Element in EditFormat: "
extern const char* const SInvalidElementLengthEh;  // "Invalid datetime format element length: "
extern const char* const SDuplicateElementEh;      // "Duplicating datetime format element: "
extern const char* const SInvalidDateTimeEh;       // "Invalid datetime: "
