// The spin editor's settings and its number side: the value type and its conversions,
// the bounds and what a step past them does, the typed text checked as a number, and the
// fast buttons that come and go with their setting.
#pragma once

#include "cx/editors/text/cxTextEdit.h"
#include "platform/core/variant.h"

BRI_RESOURCESTRING(cxSEditInvalidNumericValue, "Invalid numeric value")
BRI_RESOURCESTRING(cxSEditSpinEditDescription, "SpinEdit|Represents a spin editor")

BRI_ENUM(TcxSpinEditButtonsPosition, sbpHorzLeftRight, sbpHorzRight, sbpVert)
BRI_ENUM(TcxSpinEditValueType, vtInt, vtFloat)

using TcxSpinEditGetValueEvent = TEvent<void(TObject* Sender, const AnsiString& AText, Variant& AValue,
                                             AnsiString& ErrorText, bool& Error)>;

// The button kinds, which are also the buttons' indexes.
enum : int { sbkDown = 0, sbkUp = 1, sbkFastDown = 2, sbkFastUp = 3 };
inline bool IsIncreasingSpinKind(int AKind) { return AKind == sbkUp || AKind == sbkFastUp; }

// What a step that leaves the range does.
enum : int { sbbRefuse = 0, sbbClamp = 1, sbbWrap = 2 };

class TcxCustomSpinEditProperties;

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

// Derives from the text editor's settings; the masked editor's settings go between once
// that editor exists.
class TcxCustomSpinEditProperties : public TcxCustomTextEditProperties {
  BRI_CLASS(TcxCustomSpinEditProperties, TcxCustomTextEditProperties)
 public:
  explicit TcxCustomSpinEditProperties(TPersistent* AOwner);
  ~TcxCustomSpinEditProperties() override;

  void Assign(TPersistent* Source) override;
  void Changed() override;
  TClass GetAssignedValuesClass() override { return TcxSpinEditPropertiesValues::StaticClass(); }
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
  bool HasTextualValue(bool AFlag) override;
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
