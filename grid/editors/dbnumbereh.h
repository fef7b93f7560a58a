// The data-aware number editor: a value shown in its display format while the editor is
// not edited and in an edit format with thousand separators while it is; typed values
// kept within a range and rounded to the allowed decimals; stepping by an increment with
// the arrow keys, the wheel or an up-down button; and the drop-down calculator.
#pragma once

#include "grid/base/calculator.h"
#include "grid/editors/dbctrlseh.h"

// The number text of the locale: blanks trimmed, thousand separators removed, a period
// or comma that is neither separator of the locale read as the decimal separator.
AnsiString NormalizeNumberText(const AnsiString& Text);
// The edit format of a display format: its digits, group and decimal marks.
AnsiString DeriveEditFormat(const AnsiString& DisplayFormat);

class TCustomDBNumberEditEh : public TCustomDBEditEh {
  BRI_CLASS(TCustomDBNumberEditEh, TCustomDBEditEh)
 public:
  explicit TCustomDBNumberEditEh(TComponent* AOwner);
  void Dispatch(TMessage& Message) override;
  void WndProc(TMessage& Message) override;
  void DefineProperties(TFiler* Filer) override;

  unsigned DecimalPlaces() const { return decimalPlaces_; }
  void SetDecimalPlaces(unsigned Value);
  long double Increment() const { return increment_; }
  void SetIncrement(long double Value) { increment_ = Value; }
  // Unset: the field's range (integer, float and BCD fields), else 0.
  long double MinValue();
  void SetMinValue(long double Value);
  bool MinValueAssigned() const { return minAssigned_; }
  long double MaxValue();
  void SetMaxValue(long double Value);
  bool MaxValueAssigned() const { return maxAssigned_; }
  // Unset: the field's display format (numeric, date-time and aggregate fields).
  AnsiString DisplayFormat();
  void SetDisplayFormat(const AnsiString& Value);
  bool DisplayFormatAssigned() const { return displayFormatAssigned_; }
  // Unset: the field's money flag (float, BCD and aggregate fields).
  bool Currency();
  void SetCurrency(bool Value);
  bool CurrencyAssigned() const { return currencyAssigned_; }
  const AnsiString& EditFormat() const { return editFormat_; }
  bool CalculatorDropped() const { return calcDropped_; }
  TPopupCalculatorEh* Calculator() const { return calculator_; }

  // The value kept within the range and rounded to DecimalPlaces.
  long double ClampAndRound(long double X);
  // Steps the value by Increment (down: by minus Increment).
  void StepValue(bool Up);

  TNotifyEvent OnDropDown;
  TCloseUpEventEh OnCloseUp;

  // ---- The value's text and the calculator that drops down
  virtual void FormatValueText(AnsiString& Text);
  virtual TPopupCalculatorEh* EnsureCalculator();

  TEditButtonEh* NewEditButton() override;
  TAlignment FieldAlignment() override;
  Variant ReadValue() override { return value_; }
  bool CharAllowed(char Ch) override;
  void DropDownFromButton(bool LowerHalf) override;
  void FinishDropDown(bool Accept) override;
  void FieldDataChanged() override;
  void OpenDropDown() override;
  void PutText(const AnsiString& Text) override;
  void StoreValue(const Variant& Value) override;
  void PostEditorValue() override;

  static void Publish(TPublisher<TCustomDBNumberEditEh>& p);

 protected:
  void CreateParams(TCreateParams& Params) override;
  void Change() override;
  void KeyDown(Word& Key, TShiftState Shift) override;
  void KeyPress(char& Key) override;
  bool StepsValue() override { return true; }
  TWinControl* ShownDropDown() override { return calcDropped_ ? calculator_ : nullptr; }
  bool EditorCancelCloses() override { return true; }
  void StepValueBy(bool Up) override { StepValue(Up); }
  // Puts a text with thousand separators in, keeping the caret's distance from the end.
  virtual void ApplyGroupedText(const AnsiString& Text);
  // Reads the edit text into the value; false when it is not a number.
  bool ParseEditText();

 private:
  void SetGuardedText(const AnsiString& Text);
  void RecomputeEditFormat();
  void WMPaste(TMessage& Message);

  Variant value_ = Null();
  unsigned decimalPlaces_ = 2;
  long double increment_ = 1;
  long double minValue_ = 0, maxValue_ = 0;
  AnsiString displayFormat_;
  AnsiString editFormat_;
  TPopupCalculatorEh* calculator_ = nullptr;
  TAlignment windowAlignment_ = taLeftJustify;
  bool currency_ = false;
  bool minAssigned_ = false, maxAssigned_ = false;
  bool displayFormatAssigned_ = false, currencyAssigned_ = false;
  bool calcDropped_ = false;
  bool textGuard_ = false;
};

class TDBNumberEditEh : public TCustomDBNumberEditEh {
  BRI_CLASS(TDBNumberEditEh, TCustomDBNumberEditEh)
 public:
  explicit TDBNumberEditEh(TComponent* AOwner) : TCustomDBNumberEditEh(AOwner) {}
};
