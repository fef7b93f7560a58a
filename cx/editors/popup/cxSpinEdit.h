// The spin editor's settings and its number side: the value type and its conversions,
// the bounds and what a step past them does, the typed text checked as a number, and the
// fast buttons that come and go with their setting.
#pragma once

#include "cx/editors/text/cxMaskEdit.h"
#include "platform/core/variant.h"
#include "platform/vcl/extctrls.h"

BRI_RESOURCESTRING(cxSEditInvalidNumericValue, "Invalid numeric value")
BRI_RESOURCESTRING(cxSEditSpinEditDescription, "SpinEdit|Represents a spin editor")

BRI_ENUM(TcxSpinEditButtonsPosition, sbpHorzLeftRight, sbpHorzRight, sbpVert)
BRI_ENUM(TcxSpinEditValueType, vtInt, vtFloat)

using TcxSpinEditGetValueEvent =
    TEvent<void(TObject* Sender, const AnsiString& AText, Variant& AValue, AnsiString& ErrorText, bool& Error)>;

// The button kinds, which are also the buttons' indexes.
enum : int { sbkDown = 0, sbkUp = 1, sbkFastDown = 2, sbkFastUp = 3 };
inline bool IsIncreasingSpinKind(int AKind) { return AKind == sbkUp || AKind == sbkFastUp; }

// What a step that leaves the range does.
enum : int { sbbRefuse = 0, sbbClamp = 1, sbbWrap = 2 };

class TcxCustomSpinEditProperties;

// Lays the spin buttons out in their arrangement and picks their theme parts.
class TcxSpinEditViewData : public TcxCustomTextEditViewData {
  BRI_CLASS(TcxSpinEditViewData, TcxCustomTextEditViewData)
 public:
  // Properties of another editor are refused: this view data reads them as its own.
  TcxSpinEditViewData(TcxCustomEditProperties* AProperties, TcxCustomEditStyle* AStyle, bool AInPlace);

  // The kind + 1 of the button a key holds down; 0 for none.
  int PressedByKey = 0;

  TcxCustomSpinEditProperties* GetSpinProperties() const;

  void Calculate(TcxCanvas* ACanvas, const TRect& ABounds, const TPoint& P, Byte AButton, TShiftState AShift,
                 TcxCustomEditViewInfo* AViewInfo, bool AIsMouseEvent) override;
  void CalculateButtonBounds(TcxCanvas* ACanvas, TcxCustomEditViewInfo* AViewInfo, TRect& R,
                             int AButtonVisibleIndex) override;
  void CalculateButtonViewInfo(TcxCanvas* ACanvas, TcxCustomEditViewInfo* AViewInfo, TRect& R, int AButtonVisibleIndex,
                               int AButtonIndex) override;
  bool CanHotTrackButton(TcxCustomEditViewInfo*, int) override { return PressedByKey == 0; }
  bool IsButtonPressedByEdit(TcxCustomEditViewInfo* AViewInfo, int AButtonVisibleIndex) override;
  void CalculateNativeBackgroundPart(TcxEditButtonViewInfo*) override {}

 private:
  bool IsSpinThemed();
};

// The spin buttons' picture: the arrow size, the arrangement and the line between
// themed buttons.
class TcxSpinEditViewInfo : public TcxCustomTextEditViewInfo {
  BRI_CLASS(TcxSpinEditViewInfo, TcxCustomTextEditViewInfo)
 public:
  TcxSpinEditViewInfo() = default;

  int ArrowSize = 0;
  TcxSpinEditButtonsPosition ButtonsPosition = sbpVert;
  // Drawn in the background colour after the text when both ends differ.
  TPoint DelimiterLine[2];

  void DrawContent(TcxCanvas* ACanvas) override;
  void DrawNativeButton(TcxCanvas* ACanvas, int AButtonVisibleIndex, const TRect& R, bool AFlag) override;
  void DrawButtonContent(TcxCanvas* ACanvas, int AButtonVisibleIndex, int AFlags, const TRect& R) override;
  // Also a button whose state alone changed: without the theme nothing else tells.
  bool InvalidateChanges(TWinControl* AControl, TcxCustomEditViewInfo* APrevViewInfo, const TRect* AInnerRect) override;
  void Assign(TObject* Source) override;

 private:
  // The frame kinds of the hot-flat and ultra-flat looks for a button.
  int HotFlatKind(TcxEditButtonViewInfo* AButton);
  int UltraFlatKind(TcxEditButtonViewInfo* AButton);
  bool HasFastButtons() const { return ButtonCount() == 4; }
  void DrawArrows(TcxCanvas* ACanvas, TcxEditButtonViewInfo* AButton, const TRect& R, TColor AColor);
  TColor arrowColor_ = clBtnText;
};

class TcxSpinEditButtons : public TPersistent {
  BRI_CLASS(TcxSpinEditButtons, TPersistent)
 public:
  explicit TcxSpinEditButtons(TcxCustomSpinEditProperties* AOwner) : owner_(AOwner) {}
  TPersistent* GetOwner() override;
  void Assign(TPersistent* Source) override;

  TcxSpinEditButtonsPosition Position() const { return position_; }
  void SetPosition(TcxSpinEditButtonsPosition Value);
  bool ShowFastButtons() const { return showFastButtons_; }
  void SetShowFastButtons(bool Value);

  static void Publish(TPublisher<TcxSpinEditButtons>& p);

 private:
  TcxCustomSpinEditProperties* owner_;
  TcxSpinEditButtonsPosition position_ = sbpVert;
  bool showFastButtons_ = false;
};

class TcxSpinEditPropertiesValues : public TcxTextEditPropertiesValues {
  BRI_CLASS(TcxSpinEditPropertiesValues, TcxTextEditPropertiesValues)
 public:
  using TcxTextEditPropertiesValues::TcxTextEditPropertiesValues;
  void Assign(TPersistent* Source) override;
  void RestoreDefaults() override;
  bool ValueType() const { return valueType_; }
  void SetValueType(bool Value);
  static void Publish(TPublisher<TcxSpinEditPropertiesValues>& p);

 private:
  bool valueType_ = false;
};

class TcxCustomSpinEditProperties : public TcxCustomMaskEditProperties {
  BRI_CLASS(TcxCustomSpinEditProperties, TcxCustomMaskEditProperties)
 public:
  explicit TcxCustomSpinEditProperties(TPersistent* AOwner);
  ~TcxCustomSpinEditProperties() override;

  void Assign(TPersistent* Source) override;
  void Changed() override;
  TClass GetEditClass() override;
  void ValidateDisplayValue(Variant& ADisplayValue, AnsiString& AErrorText, TcxCustomEdit* AEdit,
                            bool& AError) override;
  TClass GetAssignedValuesClass() override { return TcxSpinEditPropertiesValues::StaticClass(); }
  TcxCustomEditViewDataClass GetViewDataClass() override;
  TClass GetViewInfoClass() override { return TcxSpinEditViewInfo::StaticClass(); }
  TcxSpinEditPropertiesValues* AssignedValues() {
    return static_cast<TcxSpinEditPropertiesValues*>(TcxCustomEditProperties::AssignedValues());
  }

  TcxSpinEditButtons* SpinButtons() const { return spinButtons_; }
  void SetSpinButtons(TcxSpinEditButtons* Value) { spinButtons_->Assign(Value); }
  bool CanEdit() const { return canEdit_; }
  void SetCanEdit(bool Value) { canEdit_ = Value; }
  bool Circular() const { return circular_; }
  void SetCircular(bool Value);
  double Increment() const { return increment_; }
  void SetIncrement(double Value) { increment_ = Value; }
  double LargeIncrement() const { return largeIncrement_; }
  void SetLargeIncrement(double Value) { largeIncrement_ = Value; }
  bool ExceptionOnInvalidInput() const { return exceptionOnInvalidInput_; }
  void SetExceptionOnInvalidInput(bool Value) { exceptionOnInvalidInput_ = Value; }
  bool UseCtrlIncrement() const { return useCtrlIncrement_; }
  void SetUseCtrlIncrement(bool Value) { useCtrlIncrement_ = Value; }
  TcxSpinEditValueType ValueType();
  void SetValueType(TcxSpinEditValueType Value);

  TcxSpinEditGetValueEvent OnGetValue;

  // The answers the time editor changes
  virtual bool CanStopAtBounds() { return true; }
  // sbbWrap when Circular, else sbbClamp when the value may stop at a bound, else sbbRefuse.
  virtual int GetBoundsBehavior();
  virtual Variant GetMaxValueOfType() { return DoubleToValueType(MaxValue()); }
  virtual Variant GetMinValueOfType() { return DoubleToValueType(MinValue()); }
  virtual bool ValidatesNumericText() { return true; }
  virtual void PrepareValue(const Variant& AValue, Variant& AResult);
  virtual bool KeepsSelectionOnSpin() { return false; }

  // Conversions to the value type
  Variant CastToValueType(const Variant& AValue);
  Variant ConvertToValueType(const Variant& AValue);
  Variant ExtendedToValue(long double AValue);
  Variant DoubleToValueType(double AValue);
  bool IsInValueTypeRange(long double AValue);

  // The amount of one step of a button kind: whole for whole numbers, negative for the
  // decreasing kinds.
  double GetSpinIncrement(int AKind);
  // The value one step of AKind by AIncrement moves AValue to; false when the bounds
  // refuse the step.
  bool CalculateSpinValue(const Variant& AValue, int AKind, double AIncrement, Variant& AResult);
  // A number text of the value type's range: the number, or false with the error text.
  bool TextToNumber(const AnsiString& AText, Variant& AValue, AnsiString& AErrorText);

  bool IsEditValueValid(const Variant& AEditValue) override;
  bool IsDisplayTextValid(Variant& AValue, bool AEditFocused) override;
  int HasTextualValue(bool AFlag) override;
  bool UsesValueRange() override { return true; }
  // 0 within the bounds, as the editor shows it.
  Variant GetEmptyEditValue();

 private:
  // A value passed through PrepareValue and ConvertToValueType; false when either fails.
  bool PrepareAndConvert(Variant& AValue);

  TcxSpinEditButtons* spinButtons_;
  bool canEdit_ = true;
  bool circular_ = false;
  double increment_ = 1.0;
  double largeIncrement_ = 10.0;
  bool exceptionOnInvalidInput_ = false;
  bool useCtrlIncrement_ = false;
  TcxSpinEditValueType valueType_ = vtFloat;
};

class TcxSpinEditProperties : public TcxCustomSpinEditProperties {
  BRI_CLASS(TcxSpinEditProperties, TcxCustomSpinEditProperties)
 public:
  using TcxCustomSpinEditProperties::TcxCustomSpinEditProperties;
  static void Publish(TPublisher<TcxSpinEditProperties>& p);
};

// The spin editor: a number typed, or stepped by the buttons, the keys and the wheel.
class TcxCustomSpinEdit : public TcxCustomMaskEdit {
  BRI_CLASS(TcxCustomSpinEdit, TcxCustomMaskEdit)
 public:
  explicit TcxCustomSpinEdit(TComponent* AOwner);

  TcxCustomSpinEditProperties* ActiveProperties() {
    return static_cast<TcxCustomSpinEditProperties*>(GetEffectiveProperties());
  }
  Variant Value() { return GetValue(); }
  void SetValueProp(const Variant& AValue) { SetValue(AValue); }
  // The kind + 1 of the button a key holds down; 0 for none.
  int PressedByKey() const { return keyMarker_; }
  bool TypedText() const { return typedText_; }
  const Variant& HeldValue() const { return value_; }
  TTimer* RepeatTimer() const { return timer_; }

  virtual double GetIncrement(int AKind);
  virtual Variant GetValue();
  virtual AnsiString GetSpinDisplayText(const Variant& AValue);
  virtual void SetValue(const Variant& AValue);
  // One step; whether the text changed.
  virtual bool DoSpin(int AKind);

  // The number of a typed text; false with the error text when it is none.
  bool TextToValue(const AnsiString& AText, bool ARaise, AnsiString& AErrorText, Variant& AValue);
  void StopSpinning();

  TClass GetPropertiesClass() override;
  void InnerEditChanged(TObject* Sender) override;
  void DoButtonDown(int AButtonVisibleIndex) override;
  void HandleKeyDown(Word& Key, TShiftState Shift) override;
  void HandleKeyPress(char& Key) override;
  void HandleKeyUp(Word& Key, TShiftState Shift) override;
  bool IsValidChar(char AChar) override;
  bool UpdateMouseState(const TPoint& P, Byte AButtonCode, TShiftState AShift, bool AIsMouseEvent) override;
  void ResetDisplayFromEditValue() override;
  void SynchronizeDisplayValue() override;
  void CutToClipboard() override;
  void PasteFromClipboard() override;
  void DisplayValueToEditValue(const Variant& ADisplayValue, Variant& AEditValue, AnsiString& AErrorText) override;
  void CheckEditedValue() override;
  void InitializeViewData(TcxCustomEditViewData* AViewData) override;

 protected:
  void DblClick() override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  bool DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) override;
  void FocusChanged() override;
  bool CalculateSpinValue(int AKind, Variant& AResult);

 private:
  void RepeatTimerTimer(TObject* Sender);
  void SetKeyMarker(int AValue);
  int PressedKind();

  Variant value_;
  bool typedText_ = false;
  bool nextChangeTyped_ = false;
  int keyMarker_ = 0;
  TTimer* timer_ = nullptr;
};

class TcxSpinEdit : public TcxCustomSpinEdit {
  BRI_CLASS(TcxSpinEdit, TcxCustomSpinEdit)
 public:
  explicit TcxSpinEdit(TComponent* AOwner) : TcxCustomSpinEdit(AOwner) {}
  TcxSpinEditProperties* Properties() { return static_cast<TcxSpinEditProperties*>(TcxCustomEdit::Properties()); }
  void SetProperties(TcxSpinEditProperties* Value) { Properties()->Assign(Value); }
  static void Publish(TPublisher<TcxSpinEdit>& p) {
    p.Object("Properties", &TcxSpinEdit::Properties);
    p.Prop("Value", &TcxCustomSpinEdit::Value, &TcxCustomSpinEdit::SetValueProp).Stored([](TObject* o) {
      const Variant v = static_cast<TcxSpinEdit*>(o)->Value();
      return !VarIsEmpty(v) && !(VarIsNumeric(v) && v.AsDouble() == 0);
    });
    PublishTextEditControlLook(p);
  }
};
