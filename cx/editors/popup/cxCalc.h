// A pocket calculator of 27 buttons that reads and writes its number as text through its
// display operations: left-to-right arithmetic on extended values, one memory, percent,
// square root, reciprocal, sign change, an error state and a digit limit; and the editor
// that drops it down under a numeric text box whose text is its display.
#pragma once

#include "cx/base/cxControls.h"
#include "cx/base/cxLookAndFeelPainters.h"
#include "cx/editors/text/cxDropDownEdit.h"

// The buttons by index; cbNone is no button.
enum TcxCalcButtonKind : int {
  cbBack,
  cbCancel,
  cbClear,
  cbMC,
  cbMR,
  cbMS,
  cbMP,
  cbNum0,
  cbNum1,
  cbNum2,
  cbNum3,
  cbNum4,
  cbNum5,
  cbNum6,
  cbNum7,
  cbNum8,
  cbNum9,
  cbSign,
  cbDecimal,
  cbDiv,
  cbMul,
  cbSub,
  cbAdd,
  cbSqrt,
  cbPercent,
  cbRev,
  cbEqual,
  cbNone
};
constexpr int cxCalcButtonCount = 27;

BRI_ENUM(TcxCalcState, csFirst, csValid, csError)

struct TcxCalcButton {
  TcxCalcButtonKind Kind = cbNone;
  AnsiString Caption;
  TColor FontColor = clBtnText;
  TRect Bounds;
  bool Down = false;
  bool Grayed = false;
};

using TcxButtonPressedEvent = TEvent<void(TObject* Sender, TcxCalcButtonKind& AButton)>;

class TcxCustomCalculator : public TcxControl {
  BRI_CLASS(TcxCustomCalculator, TcxControl)
 public:
  explicit TcxCustomCalculator(TComponent* AOwner);

  bool AutoScale() const { return autoScale_; }
  void SetAutoScale(bool Value);
  bool BeepOnError() const { return beepOnError_; }
  void SetBeepOnError(bool Value) { beepOnError_ = Value; }
  bool ShowFocusRect() const { return showFocusRect_; }
  void SetShowFocusRect(bool Value);
  Byte Precision() const { return precision_; }
  void SetPrecision(Byte Value) { precision_ = Value; }

  TcxButtonPressedEvent OnButtonPressed;
  TNotifyEvent OnDisplayChanged;
  TNotifyEvent OnCalculated;
  TNotifyEvent OnCloseRequest;

  // The number shown: 0 in the error state.
  long double Value();
  void SetValue(long double AValue);
  AnsiString Text() { return GetDisplayText(); }
  // Presses a button as a click on it would.
  void ButtonClick(TcxCalcButtonKind AButton);
  // The pending operation ends: the next number starts a new calculation. Memory stays.
  void ResetOperation();
  void CopyToClipboard();
  void PasteFromClipboard();

  // State and geometry.
  TcxCalcState State() const { return state_; }
  long double Memory() const { return memory_; }
  TcxCalcButtonKind PendingOperator() const { return pendingOperator_; }
  const TcxCalcButton& Button(TcxCalcButtonKind AKind) const { return buttons_[AKind]; }
  TcxCalcButtonKind ButtonAt(TPoint P) const;
  TcxCalcButtonKind HotButton() const { return hotButton_; }
  TcxCalcButtonKind PressedButton() const { return pressedButton_; }
  int ButtonWidth() const { return buttonWidth_; }
  int ButtonHeight() const { return buttonHeight_; }
  int WideButtonWidth() const { return wideButtonWidth_; }
  int Gap() const { return gap_; }
  int CalcFontSize() const { return fontSize_; }
  TSize CalcSize() const { return TSize(totalWidth_, totalHeight_); }

  static void Publish(TPublisher<TcxCustomCalculator>& p);

 protected:
  friend class TcxCustomCalcEdit;
  virtual TcxCustomLookAndFeelPainterClass GetLookAndFeelPainterClass();
  virtual AnsiString GetDisplayText() { return AnsiString(); }
  virtual void SetDisplayText(const AnsiString&) {}
  virtual void CloseRequest();

  void Resize() override;
  void Paint() override;
  void KeyDown(Word& Key, TShiftState Shift) override;
  void KeyPress(char& Key) override;
  void KeyUp(Word& Key, TShiftState Shift) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseLeave(TControl* AControl) override;
  void FocusChanged() override;
  void FontChanged() override;
  // Whether a press may focus the control; the popup calculator never takes the focus.
  virtual bool FocusesOnPress() { return true; }

  void PressButton(TcxCalcButtonKind AButton);
  void ReleaseButton();
  void InvalidateButton(TcxCalcButtonKind AButton);

 private:
  void LayoutButtons();
  void UpdateMemoryButtons();
  void BeginEntry();
  void Error();
  void Beep();
  void ComputeOperator(TcxCalcButtonKind AButton);

  TcxCalcButton buttons_[cxCalcButtonCount];
  long double memory_ = 0;
  long double operand_ = 0;
  TcxCalcButtonKind pendingOperator_ = cbEqual;
  TcxCalcState state_ = csFirst;
  Byte precision_ = 15;
  bool autoScale_ = true;
  bool beepOnError_ = true;
  bool showFocusRect_ = true;
  TcxCalcButtonKind hotButton_ = cbNone;
  TcxCalcButtonKind downButton_ = cbNone;
  TcxCalcButtonKind pressedButton_ = cbNone;
  bool tracking_ = false;
  int buttonWidth_ = 28;
  int buttonHeight_ = 22;
  int wideButtonWidth_ = 47;
  int gap_ = 3;
  int fontSize_ = 8;
  int totalWidth_ = 198;
  int totalHeight_ = 131;
  bool resizing_ = false;
};

// ---------------------------------------------------------------------------------
// The calculator editor

class TcxCalcEditPropertiesValues : public TcxTextEditPropertiesValues {
  BRI_CLASS(TcxCalcEditPropertiesValues, TcxTextEditPropertiesValues)
 public:
  using TcxTextEditPropertiesValues::TcxTextEditPropertiesValues;
  void Assign(TPersistent* Source) override;
  void RestoreDefaults() override;
  bool Precision() const { return precision_; }
  void SetPrecision(bool Value);

 private:
  bool precision_ = false;
};

class TcxCustomCalcEditProperties : public TcxCustomPopupEditProperties {
  BRI_CLASS(TcxCustomCalcEditProperties, TcxCustomPopupEditProperties)
 public:
  explicit TcxCustomCalcEditProperties(TPersistent* AOwner);

  void Assign(TPersistent* Source) override;
  TClass GetAssignedValuesClass() override { return TcxCalcEditPropertiesValues::StaticClass(); }
  TcxCalcEditPropertiesValues* AssignedValues() {
    return static_cast<TcxCalcEditPropertiesValues*>(TcxCustomEditProperties::AssignedValues());
  }

  bool BeepOnError() const override { return beepOnError_; }
  void SetBeepOnError(bool Value);
  // At most 15 digits.
  Byte Precision();
  void SetPrecision(Byte Value);
  bool QuickClose() const { return quickClose_; }
  void SetQuickClose(bool Value);
  bool ScientificFormat() const { return scientificFormat_; }
  void SetScientificFormat(bool Value);
  bool UseThousandSeparator() const { return useThousandSeparator_; }
  void SetUseThousandSeparator(bool Value);

  // The text of a number, focused or not.
  AnsiString ValueToText(const Variant& AValue, bool AEditFocused);
  // The edit value of a text: null for an empty text; false for a text that is no number.
  bool TextToValue(const AnsiString& AText, Variant& AValue);
  // Whether AKey may replace the selection of AText (ASelStart 0-based).
  bool IsCharValid(const AnsiString& AText, int ASelStart, int ASelLength, char AKey);

  TClass GetEditClass() override;
  bool IsEditValueValid(const Variant& AEditValue) override;
  bool IsDisplayTextValid(Variant& AValue, bool AEditFocused) override;
  void PrepareDisplayValue(const Variant& AEditValue, Variant& ADisplayValue, bool AEditFocused) override;
  bool PostAfterCloseMode() override { return true; }
  bool IsPopupSizeable() override { return false; }

 private:
  bool beepOnError_ = true;
  Byte precision_ = 15;
  bool quickClose_ = false;
  bool scientificFormat_ = false;
  bool useThousandSeparator_ = false;
};

class TcxCalcEditProperties : public TcxCustomCalcEditProperties {
  BRI_CLASS(TcxCalcEditProperties, TcxCustomCalcEditProperties)
 public:
  using TcxCustomCalcEditProperties::TcxCustomCalcEditProperties;
  static void Publish(TPublisher<TcxCalcEditProperties>& p);
};

class TcxCustomCalcEdit;

// The calculator dropped down by the editor: the editor's text is its display.
class TcxPopupCalculator : public TcxCustomCalculator {
  BRI_CLASS(TcxPopupCalculator, TcxCustomCalculator)
 public:
  explicit TcxPopupCalculator(TComponent* AOwner) : TcxCustomCalculator(AOwner) {}
  TcxCustomCalcEdit* Edit = nullptr;
  void ClearPressedButton();
  void KeyDown(Word& Key, TShiftState Shift) override;
  void KeyPress(char& Key) override;
  // Buttons follow the editor's popup look and feel rather than the standard painter.
  TcxCustomLookAndFeelPainterClass GetLookAndFeelPainterClass() override;

 protected:
  AnsiString GetDisplayText() override;
  void SetDisplayText(const AnsiString& AText) override;
  bool FocusesOnPress() override { return false; }
};

class TcxCustomCalcEdit : public TcxCustomPopupEdit {
  BRI_CLASS(TcxCustomCalcEdit, TcxCustomPopupEdit)
 public:
  explicit TcxCustomCalcEdit(TComponent* AOwner);

  TcxCustomCalcEditProperties* ActiveProperties() {
    return static_cast<TcxCustomCalcEditProperties*>(GetEffectiveProperties());
  }
  TcxPopupCalculator* Calculator() const { return calculator_; }
  long double Value();
  void SetValue(long double AValue);
  // What the editor does when its calculator opens and closes: an error shown by the
  // calculator leaves the value as it was when it opened.
  void CalculatorOpened();
  void CalculatorClosed();

  TClass GetPropertiesClass() override;
  bool IsValidChar(char AChar) override;
  void DisplayValueToEditValue(const Variant& ADisplayValue, Variant& AEditValue, AnsiString& AErrorText) override;
  void PropertiesChanged(TObject* Sender) override;
  void PasteFromClipboard() override;

  bool CanDropDown() override;
  void DropDown() override;
  void CreatePopupWindow() override;
  void SetupPopupWindow() override;
  void InitializePopup() override;
  void AfterPopupShown(TObject* Sender) override;
  void AfterPopupClosed(TObject* Sender) override;

 protected:
  void KeyPress(char& Key) override;

 private:
  void CalculatorCloseRequest(TObject* Sender);

 private:
  TcxPopupCalculator* calculator_;
  Variant valueBeforeCalculator_;
};

class TcxCalcEdit : public TcxCustomCalcEdit {
  BRI_CLASS(TcxCalcEdit, TcxCustomCalcEdit)
 public:
  explicit TcxCalcEdit(TComponent* AOwner) : TcxCustomCalcEdit(AOwner) {}
  TcxCalcEditProperties* Properties() { return static_cast<TcxCalcEditProperties*>(TcxCustomEdit::Properties()); }
  static void Publish(TPublisher<TcxCalcEdit>& p) {
    p.Object("Properties", &TcxCalcEdit::Properties);
    p.Prop("EditValue", &TcxCustomEdit::EditValue, &TcxCustomEdit::SetEditValueProp);
    // The value is the edit value's: that is stored.
    p.Prop(
         "Value", [](TcxCalcEdit* o) { return o->Value(); }, [](TcxCalcEdit* o, long double v) { o->SetValue(v); })
        .Stored(false);
    PublishTextEditControlLook(p);
  }
};
