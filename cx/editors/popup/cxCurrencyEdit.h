// The currency editor's settings and its typing rules: an amount with at most
// DecimalPlaces decimals, the thousand separator typed only when asked for, an empty text
// that is null, and the locale's currency format for display.
#pragma once

#include "cx/editors/text/cxTextEdit.h"

BRI_RESOURCESTRING(cxSEditCurrencyEditDescription, "CurrencyEdit|Represents an editor enabling editing currency data")

// The text without thousand separators as an amount: 0 or a magnitude of 5e-324 to
// 1.7e308; false, with 0, for anything else.
bool TextToCurrencyValue(const AnsiString& AText, double& AValue);
// Whether AKey typed over the selection of AText (ASelStart 0-based) keeps an amount: a
// sign, digit, exponent letter, decimal separator or, when allowed, thousand separator,
// at most ADecimalPlaces decimals (negative: any), and a "-" alone while typing.
bool IsAmountCharValid(const AnsiString& AText, int ASelStart, int ASelLength, char AKey, bool AThousands,
                       int ADecimalPlaces);

class TcxCustomCurrencyEditProperties : public TcxCustomTextEditProperties {
  BRI_CLASS(TcxCustomCurrencyEditProperties, TcxCustomTextEditProperties)
 public:
  explicit TcxCustomCurrencyEditProperties(TPersistent* AOwner);

  void Assign(TPersistent* Source) override;

  int DecimalPlaces() const { return decimalPlaces_; }
  void SetDecimalPlaces(int Value) { decimalPlaces_ = Value; }
  bool Nullable() const { return nullable_; }
  void SetNullable(bool Value);
  const AnsiString& NullString() const { return nullString_; }
  void SetNullString(const AnsiString& Value);
  bool UseThousandSeparator() const { return useThousandSeparator_; }
  void SetUseThousandSeparator(bool Value);

  // The character a typed key stands for: ',' and '.' are the decimal separator unless
  // the key is the thousand separator in use.
  char TranslateTypedChar(char AKey);
  // Whether AKey may replace the selection of AText (ASelStart 0-based).
  bool IsCharValid(const AnsiString& AText, int ASelStart, int ASelLength, char AKey);
  // The edit value of a text: its amount, else null or 0 by Nullable.
  Variant TextToEditValue(const AnsiString& AText);
  // The amount within MinValue..MaxValue while that range is set.
  double ClipAmount(double AValue);

  int GetDisplayFormatOptions() override { return 3; }
  AnsiString GetDefaultDisplayFormat() override;
  bool UsesThousandSeparator(bool AFlag) override { return useThousandSeparator_ && !AFlag; }
  int HasTextualValue(bool AFlag) override;
  bool IsDisplayTextValid(Variant& AValue, bool AEditFocused) override;
  bool UsesValueRange() override { return true; }
  void PrepareDisplayValue(const Variant& AEditValue, Variant& ADisplayValue, bool AEditFocused) override;
  void ValidateDisplayValue(Variant& ADisplayValue, AnsiString& AErrorText, TcxCustomEdit* AEdit,
                            bool& AError) override;
  TClass GetEditClass() override;

 private:
  // An edit format or a declared empty display format: any text may be typed.
  bool HasFreeEditFormat();

  int decimalPlaces_ = 2;
  bool nullable_ = true;
  AnsiString nullString_;
  bool useThousandSeparator_ = false;
};

class TcxCurrencyEditProperties : public TcxCustomCurrencyEditProperties {
  BRI_CLASS(TcxCurrencyEditProperties, TcxCustomCurrencyEditProperties)
 public:
  using TcxCustomCurrencyEditProperties::TcxCustomCurrencyEditProperties;
  static void Publish(TPublisher<TcxCurrencyEditProperties>& p);
};

// The currency editor: an amount typed with at most DecimalPlaces decimals.
class TcxCustomCurrencyEdit : public TcxCustomTextEdit {
  BRI_CLASS(TcxCustomCurrencyEdit, TcxCustomTextEdit)
 public:
  explicit TcxCustomCurrencyEdit(TComponent* AOwner);

  TcxCustomCurrencyEditProperties* ActiveProperties() {
    return static_cast<TcxCustomCurrencyEditProperties*>(GetEffectiveProperties());
  }
  double Value();
  void SetValue(double AValue);

  TClass GetPropertiesClass() override;
  bool IsValidChar(char AChar) override;
  void UpdateInnerEditState(TObject* AProperties) override;
  void PasteFromClipboard() override;
  void DisplayValueToEditValue(const Variant& ADisplayValue, Variant& AEditValue, AnsiString& AErrorText) override;

 protected:
  void KeyPress(char& Key) override;
};

class TcxCurrencyEdit : public TcxCustomCurrencyEdit {
  BRI_CLASS(TcxCurrencyEdit, TcxCustomCurrencyEdit)
 public:
  explicit TcxCurrencyEdit(TComponent* AOwner) : TcxCustomCurrencyEdit(AOwner) {}
  TcxCurrencyEditProperties* Properties() {
    return static_cast<TcxCurrencyEditProperties*>(TcxCustomEdit::Properties());
  }
  static void Publish(TPublisher<TcxCurrencyEdit>& p) {
    p.Object("Properties", &TcxCurrencyEdit::Properties);
    p.Prop("EditValue", &TcxCustomEdit::EditValue, &TcxCustomEdit::SetEditValueProp);
    p.Prop("Value", &TcxCustomCurrencyEdit::Value, &TcxCustomCurrencyEdit::SetValue).Stored([](TObject*) {
      return false;
    });
    PublishTextEditControlLook(p);
  }
};
