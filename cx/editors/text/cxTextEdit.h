// The single-line text editor's settings: letter case, password echo, lookup items,
// maximum length, value range, display and edit formats of numbers and the IME; the
// number formatting with thousand separators they use.
#pragma once

#include "cx/editors/text/cxEdit.h"
#include "cx/editors/text/cxFormats.h"
#include "platform/core/stringlist.h"
#include "platform/vcl/stdctrls.h"

#include <bitset>

BRI_RESOURCESTRING(cxSEditNumericValueConvertError, "Could not convert to numeric value")
BRI_RESOURCESTRING(cxSEditValueOutOfBounds, "Value out of bounds")
BRI_RESOURCESTRING(cxSEditTextEditDescription, "TextEdit|Represents a single line text editor")

BRI_ENUM(TcxEditEchoMode, eemNormal, eemPassword)
// How a text editor edits: free text, free text completed from the lookup items, item
// texts only, or no editing at all.
BRI_ENUM(TcxTextEditingMode, temEdit, temEditList, temFixedList, temNoEdit)
BRI_ENUM(TcxTextEditViewStyle, vsNormal, vsHideCursor, vsButtonsOnly, vsButtonsAutoWidth)

using TcxNewLookupDisplayTextEvent = TEvent<void(TObject* Sender, const AnsiString& AText)>;
// A set of the 256 single-byte characters.
using TcxCharSet = std::bitset<256>;

// Number texts: the exponent from the first "E" on is cut off and answered; every
// ThousandSeparator removed; separators put before every third digit of the integer
// part, keeping blanks, sign and exponent.
AnsiString ExtractExponentPart(AnsiString& AText);
void RemoveThousandSeparators(AnsiString& AText);
void InsertThousandSeparators(AnsiString& AText);
// The text without separators converts to a number.
bool IsNumberText(const AnsiString& AText);

class TcxTextEditPropertiesValues : public TcxCustomEditPropertiesValues {
  BRI_CLASS(TcxTextEditPropertiesValues, TcxCustomEditPropertiesValues)
 public:
  explicit TcxTextEditPropertiesValues(TPersistent* AOwner) : TcxCustomEditPropertiesValues(AOwner) {}

  void Assign(TPersistent* Source) override;
  void RestoreDefaults() override;

  bool DisplayFormat() const { return displayFormat_; }
  void SetDisplayFormat(bool Value);
  bool EditFormat() const { return editFormat_; }
  void SetEditFormat(bool Value);
  bool MaxLength() const { return maxLength_; }
  void SetMaxLength(bool Value);
  bool MaxValue() const { return maxValue_; }
  void SetMaxValue(bool Value);
  bool MinValue() const { return minValue_; }
  void SetMinValue(bool Value);

  static void Publish(TPublisher<TcxTextEditPropertiesValues>& p);

 private:
  void SetFlag(bool& AFlag, bool Value);
  bool displayFormat_ = false;
  bool editFormat_ = false;
  bool maxLength_ = false;
  bool maxValue_ = false;
  bool minValue_ = false;
};

class TcxCustomTextEditProperties : public TcxCustomEditProperties, public IcxFormatSettingsListener {
  BRI_CLASS(TcxCustomTextEditProperties, TcxCustomEditProperties)
 public:
  explicit TcxCustomTextEditProperties(TPersistent* AOwner);
  ~TcxCustomTextEditProperties() override;

  void Assign(TPersistent* Source) override;
  void DefineProperties(TFiler* Filer) override;

  TcxTextEditPropertiesValues* AssignedValues() {
    return static_cast<TcxTextEditPropertiesValues*>(TcxCustomEditProperties::AssignedValues());
  }
  void SetAssignedValues(TcxTextEditPropertiesValues* Value) { AssignedValues()->Assign(Value); }

  TEditCharCase CharCase() const { return charCase_; }
  virtual void SetCharCase(TEditCharCase Value);
  AnsiString DisplayFormat();
  void SetDisplayFormat(const AnsiString& Value);
  AnsiString EditFormat() const { return editFormat_; }
  void SetEditFormat(const AnsiString& Value);
  TcxEditEchoMode EchoMode() const { return echoMode_; }
  void SetEchoMode(TcxEditEchoMode Value);
  bool HideCursor() const { return hideCursor_; }
  void SetHideCursor(bool Value);
  bool HideSelection() const { return hideSelection_; }
  void SetHideSelection(bool Value);
  TImeMode ImeMode() const { return imeMode_; }
  void SetImeMode(TImeMode Value);
  AnsiString ImeName() const { return imeName_; }
  void SetImeName(const AnsiString& Value);
  bool ImmediateUpdateText() const { return immediateUpdateText_; }
  void SetImmediateUpdateText(bool Value);
  TStringList* LookupItems() const { return lookupItems_; }
  void SetLookupItems(TStrings* Value) { lookupItems_->Assign(Value); }
  bool LookupItemsSorted() const { return lookupItems_->Sorted(); }
  void SetLookupItemsSorted(bool Value) { lookupItems_->SetSorted(Value); }
  int MaxLength();
  void SetMaxLength(int Value);
  double MaxValue();
  void SetMaxValue(double Value);
  double MinValue();
  void SetMinValue(double Value);
  bool OEMConvert() const { return oemConvert_; }
  void SetOEMConvert(bool Value);
  char PasswordChar() const { return passwordChar_; }
  void SetPasswordChar(char Value);
  bool UseDisplayFormatWhenEditing() const { return useDisplayFormatWhenEditing_; }
  void SetUseDisplayFormatWhenEditing(bool Value);
  TcxTextEditViewStyle ViewStyle();
  void SetViewStyle(TcxTextEditViewStyle Value);
  // Characters the editor always accepts.
  TcxCharSet& ValidChars() { return validChars_; }
  bool IncrementalSearch() const { return incrementalSearch_; }
  bool ExactLookup() const { return exactLookup_; }
  // The fixed-list search flag; a change is reported only in the fixed-list mode.
  void SetFixedListFlag(bool Value);
  void SetLookupFlag(bool Value) { exactLookup_ = Value; }

  TcxNewLookupDisplayTextEvent OnNewLookupDisplayText;

  // The properties' answers
  bool CanValidate() override { return true; }
  bool CompareEditValuesOnSet() override { return true; }
  TClass GetAssignedValuesClass() override { return TcxTextEditPropertiesValues::StaticClass(); }
  int GetDisplayFormatOptions() override { return dfoSupports; }
  bool SkipChangeOnEditValue() override { return true; }
  bool HasTextualValue(bool) override { return true; }
  void SetAlignment(TcxEditAlignment* Value) override;
  void GetDefaultErrorText(AnsiString& AErrorText) override;
  // The text of error code 1, "Value out of bounds", or the base text.
  virtual void GetDefaultErrorText(int ACode, AnsiString& AErrorText);
  bool AreDisplayValuesEqual(const Variant& AValue1, const Variant& AValue2) override;
  void GetDisplayText(const Variant& AEditValue, AnsiString& ADisplayText) override;
  // The display text, focused or not, with the letter case and the echo applied.
  virtual AnsiString GetDisplayTextFocused(const Variant& AEditValue, bool AEditFocused);
  int GetFeatureFlags() override { return Buttons()->Count() > 0 ? 190 : 174; }
  bool IsEditValueValid(const Variant& AEditValue) override;
  bool IsRevertable() override { return GetViewStyle() != temNoEdit; }
  void PrepareDisplayValue(const Variant& AEditValue, Variant& ADisplayValue, bool AEditFocused) override;
  void ValidateDisplayValue(Variant& ADisplayValue, AnsiString& AErrorText, TcxCustomEdit* AEdit,
                            bool& AError) override;

  // The editing mode: no editing with HideCursor, else free text.
  virtual TcxTextEditingMode GetViewStyle() { return hideCursor_ ? temNoEdit : temEdit; }
  virtual AnsiString GetDefaultDisplayFormat() { return AnsiString(); }
  virtual int GetDefaultMaxLength();
  virtual int GetDropDownRows() { return 8; }
  // The class of the editor's lookup data; nil means none.
  virtual TClass GetLookupDataClass();
  virtual bool UsesThousandSeparator(bool /*AFocused*/) { return false; }
  virtual bool UsesValueRange() { return false; }
  virtual bool ShowsLookupListInPopup() { return false; }
  virtual bool IsMultiLine() { return false; }
  virtual bool IsLookupNavigationKey(WORD /*AKey*/, TShiftState /*AShift*/) { return false; }
  virtual void LookupItemsChanged(TObject* Sender);
  virtual void DisplayFormatChanged() { Changed(); }
  bool UseLookupData() { return GetLookupDataClass() != nullptr; }
  // The value as text; a text that is not an item where only items count is refused.
  // An accepted text takes the letter case.
  virtual bool IsDisplayTextValid(Variant& AValue, bool AEditFocused);
  virtual bool FindLookupText(const AnsiString& AText);
  // The edit format's parts: a currency value, an empty format declared, the format.
  void GetEditFormatText(bool& AIsCurrency, bool& AIsOnGetTextAssigned, AnsiString& AFormat, bool AInplace);
  // The value clamped to MinValue..MaxValue when it is a number and the range is on.
  bool IsValueInBounds(const Variant& AValue, Variant& AResult);
  // Password characters in place of the text, else the letter case.
  AnsiString TransformDisplayText(const AnsiString& AText);

  // IcxFormatSettingsListener
  void FormatSettingsChanged() override;
  bool FormatChanging() const { return formatChanging_; }

  static void Publish(TPublisher<TcxCustomTextEditProperties>& p);

 protected:
  void AlignmentChanged(TObject* Sender) override;
  // Formats a number for editing or display.
  virtual AnsiString FormatNumber(const Variant& AValue, bool AEditFocused);
  // A value below MinValue or above MaxValue sets the error with "Value out of bounds".
  virtual void CheckValueRange(const Variant& AEditValue, AnsiString& AErrorText, bool& AError);

 private:
  TEditCharCase charCase_ = ecNormal;
  AnsiString displayFormat_;
  AnsiString editFormat_;
  TcxEditEchoMode echoMode_ = eemNormal;
  bool incrementalSearch_ = true;
  bool hideCursor_ = false;
  bool hideSelection_ = true;
  TImeMode imeMode_ = imDontCare;
  AnsiString imeName_;
  bool immediateUpdateText_ = false;
  TStringList* lookupItems_;
  int maxLength_ = 0;
  double maxValue_ = 0;
  double minValue_ = 0;
  bool exactLookup_ = false;
  TcxCharSet validChars_;
  bool oemConvert_ = false;
  char passwordChar_ = 0;
  bool useDisplayFormatWhenEditing_ = false;
  bool formatChanging_ = false;
};

class TcxTextEditProperties : public TcxCustomTextEditProperties {
  BRI_CLASS(TcxTextEditProperties, TcxCustomTextEditProperties)
 public:
  explicit TcxTextEditProperties(TPersistent* AOwner) : TcxCustomTextEditProperties(AOwner) {}
  static void Publish(TPublisher<TcxTextEditProperties>& p);
};

// The settings every text editor's published properties show: letter case, selection,
// IME, length, OEM conversion, read-only state and the change and validation events.
template <class P>
void PublishTextEditSettings(TPublisher<P>& p) {
  p.Object("AssignedValues", &P::AssignedValues);
  p.Prop("CharCase", &P::CharCase, &P::SetCharCase).Default(ecNormal);
  p.Prop("HideSelection", &P::HideSelection, &P::SetHideSelection).Default(1);
  p.Prop("ImeMode", &P::ImeMode, &P::SetImeMode).Default(imDontCare);
  p.Prop("ImeName", &P::ImeName, &P::SetImeName);
  p.Prop(
       "MaxLength", [](P* o) { return o->MaxLength(); }, &P::SetMaxLength)
      .NoDefault()
      .Stored([](TObject* o) { return static_cast<P*>(o)->AssignedValues()->MaxLength(); });
  p.Prop("OEMConvert", &P::OEMConvert, &P::SetOEMConvert).Default(0);
  p.Prop(
       "ReadOnly", [](P* o) { return o->ReadOnly(); }, &P::SetReadOnly)
      .NoDefault()
      .Stored([](TObject* o) { return static_cast<P*>(o)->TcxCustomEditProperties::AssignedValues()->ReadOnly(); });
  p.Event("OnChange", &P::OnChange);
  p.Event("OnEditValueChanged", &P::OnEditValueChanged);
  p.Event("OnValidate", &P::OnValidate);
}
