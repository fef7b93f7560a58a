// The single-line text editor's settings: letter case, password echo, lookup items,
// maximum length, value range, display and edit formats of numbers and the IME; the
// number formatting with thousand separators they use.
#pragma once

#include "cx/editors/text/cxEdit.h"
#include "cx/editors/text/cxEditTextUtils.h"
#include "cx/editors/text/cxFormats.h"
#include "cx/editors/text/cxListBox.h"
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
  int HasTextualValue(bool) override { return 1; }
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
  TcxCustomEditViewDataClass GetViewDataClass() override;
  TClass GetViewInfoClass() override;
  TClass GetEditClass() override;
  virtual bool UsesThousandSeparator(bool /*AFocused*/) { return false; }
  virtual bool UsesValueRange() { return false; }
  virtual bool ShowsLookupListInPopup() { return false; }
  virtual bool IsMultiLine() { return false; }
  virtual bool IsLookupNavigationKey(WORD /*AKey*/, TShiftState /*AShift*/) { return false; }
  virtual void LookupItemsChanged(TObject* Sender);
  virtual void DisplayFormatChanged() { Changed(); }
  virtual bool UseLookupData() { return GetLookupDataClass() != nullptr; }
  Variant GetEmptyEditValue() { return Variant(AnsiString()); }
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

// The published properties of the text editors' settings, one routine each (or for a pair
// always published together), beside those of every editor (cxEdit.h).
template <class P>
void PublishTextEditCharCase(TPublisher<P>& p) {
  p.Prop("CharCase", &P::CharCase, &P::SetCharCase).Default(ecNormal);
}
template <class P>
void PublishTextEditEchoMode(TPublisher<P>& p) {
  p.Prop("EchoMode", &P::EchoMode, &P::SetEchoMode).Default(eemNormal);
}
template <class P>
void PublishTextEditHideSelection(TPublisher<P>& p) {
  p.Prop("HideSelection", &P::HideSelection, &P::SetHideSelection).Default(1);
}
template <class P>
void PublishTextEditIme(TPublisher<P>& p) {
  p.Prop("ImeMode", &P::ImeMode, &P::SetImeMode).Default(imDontCare);
  p.Prop("ImeName", &P::ImeName, &P::SetImeName);
}
template <class P>
void PublishTextEditLookupItems(TPublisher<P>& p) {
  p.Object("LookupItems", &P::LookupItems);
}
template <class P>
void PublishTextEditLookupItemsSorted(TPublisher<P>& p) {
  p.Prop("LookupItemsSorted", &P::LookupItemsSorted, &P::SetLookupItemsSorted).Default(0);
}
// Stored once it was set; unset, it follows the data.
template <class P>
void PublishTextEditMaxLength(TPublisher<P>& p) {
  p.Prop(
       "MaxLength", [](P* o) { return o->MaxLength(); }, &P::SetMaxLength)
      .Stored([](TObject* o) { return static_cast<P*>(o)->AssignedValues()->MaxLength(); });
}
template <class P>
void PublishTextEditOEMConvert(TPublisher<P>& p) {
  p.Prop("OEMConvert", &P::OEMConvert, &P::SetOEMConvert).Default(0);
}
template <class P>
void PublishTextEditPasswordChar(TPublisher<P>& p) {
  p.Prop(
       "PasswordChar", [](P* o) { return static_cast<int>(static_cast<Byte>(o->PasswordChar())); },
       [](P* o, int v) { o->SetPasswordChar(static_cast<char>(v)); })
      .Default(0);
}
// The formats and the bounds are stored once set and not empty (or 0): their assigned
// flags store the rest.
template <class P>
void PublishTextEditDisplayFormat(TPublisher<P>& p) {
  p.Prop(
       "DisplayFormat", [](P* o) { return o->DisplayFormat(); }, &P::SetDisplayFormat)
      .StoredUnlessDefault([](TObject* o) { return static_cast<P*>(o)->AssignedValues()->DisplayFormat(); });
}
template <class P>
void PublishTextEditEditFormat(TPublisher<P>& p) {
  p.Prop("EditFormat", &P::EditFormat, &P::SetEditFormat).StoredUnlessDefault([](TObject* o) {
    return static_cast<P*>(o)->AssignedValues()->EditFormat();
  });
}
template <class P>
void PublishTextEditValueRange(TPublisher<P>& p) {
  p.Prop(
       "MaxValue", [](P* o) { return o->MaxValue(); }, &P::SetMaxValue)
      .StoredUnlessDefault([](TObject* o) { return static_cast<P*>(o)->AssignedValues()->MaxValue(); });
  p.Prop(
       "MinValue", [](P* o) { return o->MinValue(); }, &P::SetMinValue)
      .StoredUnlessDefault([](TObject* o) { return static_cast<P*>(o)->AssignedValues()->MinValue(); });
}
template <class P>
void PublishTextEditUseDisplayFormatWhenEditing(TPublisher<P>& p) {
  p.Prop("UseDisplayFormatWhenEditing", &P::UseDisplayFormatWhenEditing, &P::SetUseDisplayFormatWhenEditing).Default(0);
}
template <class P>
void PublishTextEditImmediateUpdateText(TPublisher<P>& p) {
  p.Prop("ImmediateUpdateText", &P::ImmediateUpdateText, &P::SetImmediateUpdateText).Default(0);
}
template <class P>
void PublishTextEditOnNewLookupDisplayText(TPublisher<P>& p) {
  p.Event("OnNewLookupDisplayText", &P::OnNewLookupDisplayText);
}

// What the number editors' settings publish alike: the formats, the echo, the selection,
// the IME, the value range and the password character.
template <class P>
void PublishTextEditNumberSettings(TPublisher<P>& p) {
  PublishTextEditDisplayFormat(p);
  PublishTextEditEditFormat(p);
  PublishTextEditEchoMode(p);
  PublishTextEditHideSelection(p);
  PublishTextEditIme(p);
  PublishTextEditValueRange(p);
  PublishTextEditPasswordChar(p);
}

// The password character and the left alignment while editing, as text editors publish
// them.
template <class P>
void PublishTextEditEchoAndAlignment(TPublisher<P>& p) {
  PublishTextEditPasswordChar(p);
  PublishEditUseLeftAlignmentOnEditing(p);
}

// The settings every text editor's published properties show: letter case, selection,
// IME, length, OEM conversion, read-only state and the change and validation events.
template <class P>
void PublishTextEditSettings(TPublisher<P>& p) {
  PublishEditAssignedValues(p);
  PublishTextEditCharCase(p);
  PublishTextEditHideSelection(p);
  PublishTextEditIme(p);
  PublishTextEditMaxLength(p);
  PublishTextEditOEMConvert(p);
  PublishEditReadOnly(p);
  PublishEditChangeEvents(p);
  PublishEditOnValidate(p);
}

// ---------------------------------------------------------------------------------
// The inner text edit

class TcxCustomTextEdit;

// What a text editor asks of its inner edit beyond IcxCustomInnerEdit.
class IcxInnerTextEdit : public IInterface {
 public:
  virtual void CopyToClipboard() = 0;
  virtual TAlignment GetAlignment() = 0;
  virtual bool GetAutoSelect() = 0;
  virtual TEditCharCase GetCharCase() = 0;
  virtual TcxEditEchoMode GetEchoMode() = 0;
  virtual bool GetHideSelection() = 0;
  // The second byte of a double-byte character while its first byte is being handled.
  virtual char GetPendingTrailByte() = 0;
  virtual TImeMode GetImeMode() = 0;
  virtual AnsiString GetImeName() = 0;
  virtual bool GetKeyConsumed() = 0;
  virtual int GetMaxLength() = 0;
  virtual bool IsMultiLine() = 0;
  virtual bool GetOEMConvert() = 0;
  virtual char GetPasswordChar() = 0;
  virtual int GetSelLength() = 0;
  virtual int GetSelStart() = 0;
  virtual AnsiString GetSelText() = 0;
  virtual void SelectAll() = 0;
  virtual void SetAlignment(TAlignment Value) = 0;
  virtual void SetAutoSelect(bool Value) = 0;
  virtual void SetCharCase(TEditCharCase Value) = 0;
  virtual void SetEchoMode(TcxEditEchoMode Value) = 0;
  virtual void SetHideSelection(bool Value) = 0;
  virtual void SetKeyConsumed(bool Value) = 0;
  virtual void SetImeMode(TImeMode Value) = 0;
  virtual void SetImeName(const AnsiString& Value) = 0;
  // In characters: a double-byte character counts one.
  virtual void SetMaxLength(int Value) = 0;
  virtual void SetOEMConvert(bool Value) = 0;
  virtual void SetPasswordChar(char Value) = 0;
  virtual void SetSelLength(int Value) = 0;
  virtual void SetSelStart(int Value) = 0;
  virtual void SetSelText(const AnsiString& Value) = 0;
  // The owner completed the character being typed from its lookup items; for a
  // double-byte character, its trail byte then goes through the owner as well.
  virtual void SetCharCompleted(bool Value) = 0;
};

// Text and selection of an inner edit before a key, to tell whether the key changed
// anything.
struct TcxCustomInnerTextEditPrevState {
  AnsiString PrevText;
  int PrevSelStart = 0;
  int PrevSelLength = 0;
  bool TextSaved = false;
};

void SaveInnerEditState(TWinControl* AEdit, bool ASaveText, TcxCustomInnerTextEditPrevState& AState);
// A change of letter case alone counts as none.
bool InnerEditStateChanged(TWinControl* AEdit, const TcxCustomInnerTextEditPrevState& AState);

// Holds the selection asked for while a double-byte character arrives byte by byte.
class TcxCustomInnerTextEditHelper : public TObject {
  BRI_CLASS(TcxCustomInnerTextEditHelper, TObject)
 public:
  explicit TcxCustomInnerTextEditHelper(TWinControl* AEdit) : edit_(AEdit) {}
  TWinControl* Edit() const { return edit_; }
  int SavedSelStart = 0;
  int SavedSelLength = 0;

 private:
  TWinControl* edit_;
};

// What the inner text edit and the inner memo share: everything goes to the owning
// text editor, and both answer the inner-edit interfaces. The platform's Supports is a
// checked cast, so the edit itself answers them; its helper keeps the selection asked
// for while a double-byte character is pending.
template <class TBase>
class TcxInnerTextEditLayer : public TBase,
                              public IcxContainerInnerControl,
                              public IcxCustomInnerEdit,
                              public IcxInnerTextEdit {
 public:
  explicit TcxInnerTextEditLayer(TComponent* AOwner);
  ~TcxInnerTextEditLayer() override;

  TcxCustomTextEdit* OwnerEdit() const;
  TcxCustomInnerTextEditHelper* Helper() const { return helper_; }
  int PendingImeCount() const { return pendingImeCount_; }
  int BoundsLockCount() const { return boundsLockCount_.Count(); }

  // IcxContainerInnerControl, IcxCustomInnerEdit
  TWinControl* GetControl() override { return this; }
  TcxContainer* GetControlContainer() override;
  Variant GetEditValue() override { return Variant(FetchWindowText()); }
  TNotifyEvent GetOnChange() override { return this->OnChange; }
  bool GetReadOnly() override { return this->ReadOnly(); }
  void LockBounds(bool ALock) override;
  void SafelySetFocus() override;
  void SetEditValue(const Variant& Value) override;
  void SetParent(TWinControl* Value) override { TBase::SetParent(Value); }
  void SetOnChange(const TNotifyEvent& Value) override { this->OnChange = Value; }
  void SetReadOnly(bool Value) override { TBase::SetReadOnly(Value); }

  // IcxInnerTextEdit
  void CopyToClipboard() override { TBase::CopyToClipboard(); }
  TAlignment GetAlignment() override { return alignment_; }
  bool GetAutoSelect() override { return TBase::AutoSelect(); }
  TEditCharCase GetCharCase() override { return TBase::CharCase(); }
  TcxEditEchoMode GetEchoMode() override { return echoMode_; }
  bool GetHideSelection() override { return TBase::HideSelection(); }
  char GetPendingTrailByte() override { return pendingImeCount_ == 2 ? pendingTrailByte_ : 0; }
  TImeMode GetImeMode() override { return TBase::ImeMode(); }
  AnsiString GetImeName() override { return TBase::ImeName(); }
  bool GetKeyConsumed() override { return keyConsumed_; }
  int GetMaxLength() override { return maxLength_; }
  bool GetOEMConvert() override { return TBase::OEMConvert(); }
  char GetPasswordChar() override { return passwordChar_; }
  int GetSelLength() override;
  int GetSelStart() override;
  AnsiString GetSelText() override { return TBase::SelText(); }
  void SelectAll() override;
  void SetAlignment(TAlignment Value) override;
  void SetAutoSelect(bool Value) override { TBase::SetAutoSelect(Value); }
  void SetCharCase(TEditCharCase Value) override { TBase::SetCharCase(Value); }
  void SetEchoMode(TcxEditEchoMode Value) override;
  void SetHideSelection(bool Value) override { TBase::SetHideSelection(Value); }
  void SetKeyConsumed(bool Value) override { keyConsumed_ = Value; }
  void SetImeMode(TImeMode Value) override { TBase::SetImeMode(Value); }
  void SetImeName(const AnsiString& Value) override { TBase::SetImeName(Value); }
  void SetMaxLength(int Value) override;
  void SetOEMConvert(bool Value) override { TBase::SetOEMConvert(Value); }
  void SetPasswordChar(char Value) override;
  void SetSelLength(int Value) override;
  void SetSelStart(int Value) override;
  void SetSelText(const AnsiString& Value) override { TBase::SetSelText(Value); }
  void SetCharCompleted(bool Value) override { charCompleted_ = Value; }

  virtual AnsiString FetchWindowText() { return this->Text(); }
  virtual void StoreWindowText(const AnsiString& Value) { this->SetText(Value); }

  void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
  bool CanFocus() override;
  bool ExecuteAction(TBasicAction* Action) override;
  bool UpdateAction(TBasicAction* Action) override;

 protected:
  void KeyDown(Word& Key, TShiftState Shift) override;
  void KeyUp(Word& Key, TShiftState Shift) override;
  void KeyPress(char& Key) override;
  // The owner's view of a typed character; Tab never reaches the edit.
  virtual void OwnerKeyPress(char& Key);
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void Click() override;
  void DblClick() override;
  void DragOver(TObject* Source, int X, int Y, TDragState State, bool& Accept) override;
  void DragDrop(TObject* Source, int X, int Y) override;
  TPopupMenu* GetPopupMenu() override;
  bool DoMouseWheel(TShiftState, int, TPoint) override { return false; }
  void DefaultHandler(TMessage& Message) override;
  void WndProc(TMessage& Message) override;
  void CreateHandle() override;
  // The password character the window shows for the echo mode.
  void ApplyPasswordChar();
  // A whole double-byte character, lead and trail byte, through the character path.
  void ImeChar(Byte ALead, Byte ATrail);
  // A double-byte character typed as two WM_CHAR messages is taken whole: true when the
  // message was taken (held until its trail byte comes, or handled with it).
  bool AssembleDoubleByte(TMessage& Message);
  // The trail byte of a double-byte character is on its way.
  bool InTrailPass() const { return inImeChar_ && pendingImeCount_ == 1; }
  friend class TcxCustomTextEdit;
  // One byte of a pending character went through: true when the whole character is in
  // and the owner took it.
  bool StepPendingIme() {
    if (pendingImeCount_ <= 0) return false;
    return --pendingImeCount_ == 0 && !bypassOwner_;
  }
  // A character that would make the text longer than MaxLength characters is refused.
  bool ExceedsMaxLength(char AKey);
  // Runs the message through the base control's window procedure.
  void BaseWndProc(TMessage& Message) { TBase::WndProc(Message); }

  bool constructing_ = true;
  bool keyConsumed_ = false;

 private:
  TcxCustomInnerTextEditHelper* helper_ = nullptr;
  TcxEditEchoMode echoMode_ = eemNormal;
  TUpdateCounter boundsLockCount_;
  TAlignment alignment_;
  int pendingImeCount_ = 0;
  char pendingTrailByte_ = 0;
  char passwordChar_ = 0;
  int maxLength_ = 0;
  int heldLead_ = -1;  // a lead byte whose trail byte has not come yet
  bool inImeChar_ = false;
  bool bypassOwner_ = false;  // the trail byte of a character the native edit took
  bool charCompleted_ = false;
};

// The native single-line edit inside every text editor.
class TcxCustomInnerTextEdit : public TcxInnerTextEditLayer<TCustomEdit> {
  BRI_CLASS(TcxCustomInnerTextEdit, TcxInnerTextEditLayer<TCustomEdit>)
 public:
  explicit TcxCustomInnerTextEdit(TComponent* AOwner);

  bool IsMultiLine() override { return false; }
  // The character under the caret: a binary search over the characters' positions.
  int GetCaretCharIndex();

  virtual void AdjustMargins();

 protected:
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  void OwnerKeyPress(char& Key) override;
  void WndProc(TMessage& Message) override;

 private:
  void WMChar(TMessage& Message);
  void WMKeyDown(TMessage& Message);
};

// ---------------------------------------------------------------------------------
// View data and view info

struct TcxTextOutData {
  bool Initialized = false;
  bool ForceEndEllipsis = false;
  TextLayoutParams TextParams;
  TRect TextRect;
  int RowCount = 0;
  TcxTextRows TextRows;
  int SelStart = 0;
  int SelLength = 0;
  TColor SelBkColor = clHighlight;
  TColor SelTextColor = clHighlightText;
};

class TcxCustomTextEditViewInfo;
using TcxTextEditOwnerDrawEvent = TEvent<void(TcxCanvas* ACanvas, const TRect& ARect)>;

class TcxCustomTextEditViewData : public TcxCustomEditViewData {
  BRI_CLASS(TcxCustomTextEditViewData, TcxCustomEditViewData)
 public:
  // Properties of another editor are refused: this view data reads them as its own.
  TcxCustomTextEditViewData(TcxCustomEditProperties* AProperties, TcxCustomEditStyle* AStyle, bool AInPlace);

  // The default-values provider formats the value.
  bool IsValueFormattedByProvider = false;

  TcxCustomTextEditProperties* GetProperties() const { return static_cast<TcxCustomTextEditProperties*>(Properties); }

  void InitFromProperties() override;
  void EditValueToDisplayText(const Variant& AEditValue, AnsiString& AText) override;
  void GetEditContentSize(TcxCanvas* ACanvas, const Variant& AEditValue, TSize& ASize) override;
  void Calculate(TcxCanvas* ACanvas, const TRect& ABounds, const TPoint& P, Byte AButton, TShiftState AShift,
                 TcxCustomEditViewInfo* AViewInfo, bool AIsMouseEvent) override;
  void PrepareDisplayText(TcxCanvas* ACanvas, const Variant& ADisplayValue, TcxCustomEditViewInfo* AViewInfo) override;
  void GetEditClientExtent(TcxCanvas* ACanvas, TcxCustomEditViewInfo* AViewInfo, TRect& AExtent) override;

  virtual bool IsLeftAlignedOnEditing();
  virtual bool Hook27() { return false; }
  virtual void AdjustTextHeight(TcxCanvas* ACanvas, TcxCustomTextEditViewInfo* AViewInfo);
  // The value's text into the view info, transformed for display.
  virtual void GetDisplayTextForValue(const Variant& AValue, TcxCustomTextEditViewInfo* AViewInfo);
  virtual uint32_t GetDrawTextFlags();
  // The text offsets inside the client rectangle.
  virtual void AdjustTextRect(TRect& AMargins);

  // The selection colours of the view info (the incremental-search highlight).
  void CalculateSelection(TcxCustomTextEditViewInfo* AViewInfo);
  // Measures the text without drawing; a negative AWidthLimit means none.
  void DrawEditTextRows(TcxCanvas* ACanvas, const AnsiString& AText, TSize& ASize, bool AAddButtonWidth,
                        int AMaxLineCount, int AWidthLimit, uint32_t AFlags);

 protected:
  TcxTextEditingMode EditingMode() { return GetProperties()->GetViewStyle(); }
  bool HasFrameOffset();
};

class TcxCustomTextEditViewInfo : public TcxCustomEditViewInfo {
  BRI_CLASS(TcxCustomTextEditViewInfo, TcxCustomEditViewInfo)
 public:
  TcxCustomTextEditViewInfo() = default;

  AnsiString Text;
  TRect TextRect;
  int SelStart = 0;
  int SelLength = 0;
  TColor SelTextColor = clHighlightText;
  TColor SelBackgroundColor = clHighlight;
  bool DrawSelectionBar = false;
  bool IsOwnerDrawing = false;
  TcxTextEditOwnerDrawEvent OnDrawItem;
  TcxTextEditingMode EditingStyle = temEdit;
  bool IsInnerEditVisible = false;
  bool HasPopupWindow = false;
  uint32_t DrawTextFlags = 0;
  int MaxLineCount = 0;
  TcxTextOutData TextOutData;
  int PaintOptions = 0;

  void DrawContent(TcxCanvas* ACanvas) override;
  void MoveRects(int DX, int DY) override;
  int GetPartHitInfo(const TPoint& P) override;
  bool NeedShowHint(TcxCanvas* ACanvas, const TPoint& P, TRect& ATextRect, bool& AIsMultiLine, AnsiString& AText,
                    int AMaxLineCount = 0) override;
  virtual void DrawEditText(TcxCanvas* ACanvas);

  // Whether the text under P (clipped to AClip when given) does not show whole.
  bool IsTextTruncated(TcxCanvas* ACanvas, const TPoint& P, const TRect* AClip, TRect& ATextRect, bool& AIsMultiLine);

 protected:
  void PrepareTextOutData(TcxCanvas* ACanvas);
};

// The text editor's painting: background, border and buttons, then the text or the
// selection bar.
void DrawTextEditViewInfo(TcxCanvas* ACanvas, TcxCustomTextEditViewInfo* AViewInfo);

// ---------------------------------------------------------------------------------
// Lookup data and the edit list box

class TcxCustomEditListBox;

// The lookup list a text editor talks to; the lookup editors of the popup editors
// answer it as well.
class IcxTextEditLookupData : public IInterface {
 public:
  virtual bool AdjustListSize(TSize& ASize, int AHeightLimit) = 0;
  // The list selection follows the current key (after the popup closed).
  virtual void UpdateListSelection() = 0;
  // The editor is going.
  virtual void EditDestroying() = 0;
  // The popup is opening.
  virtual void Hook12() = 0;
  // The popup opened; the text before the caret.
  virtual void Hook13(const AnsiString& AText) = 0;
  virtual bool HasText(const AnsiString& AText) = 0;
  virtual TWinControl* GetListControl() = 0;
  virtual Variant GetCurrentKeyValue() = 0;
  virtual AnsiString GetKeyDisplayText(const Variant& AKey) = 0;
  virtual TNotifyEvent GetOnCurrentKeyChanged() = 0;
  virtual TNotifyEvent GetOnSelectItem() = 0;
  virtual TSize GetListMinSize(int AHeightLimit, int AWidthLimit) = 0;
  // Steps the current key: 0 first, 1 last, 2 next, 3 previous, 4 page up, 5 page down.
  virtual void Go(int ADirection, bool ACycle) = 0;
  virtual void InitializeList(TWinControl* AParent) = 0;
  virtual bool IsEmpty() = 0;
  virtual bool IsMouseOverList(const TPoint& AScreenPoint) = 0;
  // Completes a typed prefix: the text takes the item's spelling and the tail its rest.
  virtual bool Locate(AnsiString& AText, AnsiString& ATail, bool ANext) = 0;
  virtual void SetListBounds(const TRect& R) = 0;
  virtual void ItemsChanged() = 0;
  // The list's choice becomes the current key and reaches the editor.
  virtual void SelectItem() = 0;
  virtual void SetCurrentKeyValue(const Variant& AKey) = 0;
  virtual void SetOnCurrentKeyChanged(const TNotifyEvent& Value) = 0;
  virtual void SetSelectItemHandler(const TNotifyEvent& Value) = 0;
  virtual void SyncWithEditText() = 0;
};

constexpr int tedFirst = 0, tedLast = 1, tedNext = 2, tedPrior = 3, tedPageUp = 4, tedPageDown = 5;

// The items of a text editor (its properties' lookup items), the current item, the
// completion of typed text and the drop-down list that shows them.
class TcxCustomTextEditLookupData : public TcxInterfacedPersistent, public IcxTextEditLookupData {
  BRI_CLASS(TcxCustomTextEditLookupData, TcxInterfacedPersistent)
 public:
  explicit TcxCustomTextEditLookupData(TPersistent* AOwner);
  ~TcxCustomTextEditLookupData() override;

  int CurrentKey() const { return currentKey_; }
  int ListIndex() const { return listIndex_; }
  TcxCustomEditListBox* List() const { return list_; }
  TcxCustomTextEdit* GetOwnerEdit() const;
  TcxCustomTextEditProperties* GetEffectiveProperties() const;
  TStringList* GetLookupItems() const;

  virtual AnsiString GetItemText(int AIndex);
  virtual int GetItemCount();
  virtual TClass GetListBoxClass() { return nullptr; }
  virtual void SyncItemIndexFromList(TObject* Sender);
  virtual bool LocateText(AnsiString& AText, AnsiString& ATail, bool AExact, bool ANext);
  virtual void UpdateListItemCount();
  bool AdjustListSize(TSize& /*ASize*/, int /*AHeightLimit*/) override { return true; }
  void Hook12() override {}
  void Hook13(const AnsiString& /*AText*/) override {}
  bool HasText(const AnsiString& AText) override { return IndexOf(AText) >= 0; }
  TSize GetListMinSize(int /*AHeightLimit*/, int /*AWidthLimit*/) override { return TSize{0, 0}; }
  void InitializeList(TWinControl* AParent) override;
  void SetListBounds(const TRect& R) override;
  void ItemsChanged() override { UpdateListItemCount(); }
  void SyncWithEditText() override;

  // IcxTextEditLookupData
  void UpdateListSelection() override { SetListItemIndex(currentKey_); }
  void EditDestroying() override {}
  TWinControl* GetListControl() override;
  Variant GetCurrentKeyValue() override { return Variant(currentKey_); }
  AnsiString GetKeyDisplayText(const Variant& AKey) override;
  TNotifyEvent GetOnCurrentKeyChanged() override { return onCurrentKeyChanged_; }
  TNotifyEvent GetOnSelectItem() override { return onSelectItem_; }
  void Go(int ADirection, bool ACycle) override;
  bool IsEmpty() override { return GetItemCount() == 0; }
  bool IsMouseOverList(const TPoint& AScreenPoint) override;
  bool Locate(AnsiString& AText, AnsiString& ATail, bool ANext) override {
    return LocateText(AText, ATail, false, ANext);
  }
  void SelectItem() override;
  void SetCurrentKeyValue(const Variant& AKey) override;
  void SetOnCurrentKeyChanged(const TNotifyEvent& Value) override { onCurrentKeyChanged_ = Value; }
  void SetSelectItemHandler(const TNotifyEvent& Value) override { onSelectItem_ = Value; }

  // The first item equal to the text ignoring case, or -1.
  int IndexOf(const AnsiString& AText);
  void SetCurrentKey(int AIndex);
  void SetListItemIndex(int AIndex);

 protected:
  void DoSelectItem();

 private:
  int currentKey_ = -1;
  int listIndex_ = -1;
  TcxCustomEditListBox* list_ = nullptr;
  TNotifyEvent onSelectItem_;
  TNotifyEvent onCurrentKeyChanged_;
  TPersistent* owner_;
  TcxFreeNotificator* listNotificator_ = nullptr;
};

// The drop-down list of a text editor: owner-drawn, with as many empty strings as
// there are items, asking for each item's text when it draws.
class TcxCustomEditListBox : public TcxCustomInnerListBox {
  BRI_CLASS(TcxCustomEditListBox, TcxCustomInnerListBox)
 public:
  explicit TcxCustomEditListBox(TComponent* AOwner);

  TNotifyEvent OnSelectionChanged;
  bool HotTrack() const { return hotTrack_; }
  void SetHotTrack(bool Value) { hotTrack_ = Value; }
  // Set by the lookup data that made the list.
  TcxCustomTextEditLookupData* LookupData = nullptr;

  virtual bool DoDrawItem(int /*AIndex*/, const TRect& /*ARect*/, TOwnerDrawState /*AState*/) { return false; }
  virtual int GetItemsHeight(int ACount);
  virtual AnsiString GetItemText(int AIndex);
  virtual int GetItemHeight(int AIndex);
  virtual int GetItemWidth(int AIndex);
  virtual void CheckItemHeightMode() {}

  bool IsListVisible() { return HandleAllocated() && IsWindowVisible(Handle()); }
  void SetItemCount(int ACount);
  void RecreateWindow() { RecreateWnd(); }
  // A programmatic selection: the selection-changed event follows.
  void SetItemIndex(int Value);

 protected:
  void DrawItem(int Index, const TRect& Rect, TOwnerDrawState State) override;
  void MeasureItem(int Index, int& Height) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  bool DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) override;
  void Click() override;
  void WndProc(TMessage& Message) override;
  virtual void DoSelectionChanged();
  virtual void DoItemIndexChanged();

 private:
  bool hotTrack_ = true;
};

// ---------------------------------------------------------------------------------
// The text editor

class TcxCustomTextEdit : public TcxCustomEdit, public IcxFormatSettingsListener {
  BRI_CLASS(TcxCustomTextEdit, TcxCustomEdit)
 public:
  explicit TcxCustomTextEdit(TComponent* AOwner);
  void BeforeDestruction() override;
  ~TcxCustomTextEdit() override;

  TcxCustomTextEditProperties* ActiveProperties() {
    return static_cast<TcxCustomTextEditProperties*>(GetEffectiveProperties());
  }
  TcxCustomTextEditProperties* Properties() {
    return static_cast<TcxCustomTextEditProperties*>(TcxCustomEdit::Properties());
  }
  TcxCustomTextEditViewInfo* GetViewInfo() { return static_cast<TcxCustomTextEditViewInfo*>(ViewInfo()); }
  IcxInnerTextEdit* GetInnerTextEditIntf();
  IcxTextEditLookupData* GetLookupDataIntf() { return lookupData_; }
  TcxCustomTextEditLookupData* LookupData() const { return lookupData_; }

  bool BeepOnEnter() const { return beepOnEnter_; }
  void SetBeepOnEnter(bool Value) { beepOnEnter_ = Value; }
  AnsiString Text() { return TControl::Text(); }
  void SetText(const AnsiString& Value) { TControl::SetText(Value); }
  int SelStart();
  int SelLength();
  AnsiString SelText();
  void SetSelection(int ASelStart, int ASelLength);
  void SetFindSelection(bool Value);
  bool FindSelection() const { return findSelection_; }
  bool FindSelectionLock() const { return findSelectionLock_; }
  void SetFindSelectionLock(bool Value) { findSelectionLock_ = Value; }
  int GetEditLookupItemIndex();
  void SetEditLookupItemIndex(int Value);
  int GetCaretCharIndex();
  bool IsInnerEditHiddenOverride() const { return innerEditHidden_; }
  void SetInnerEditHiddenOverride(bool Value) { innerEditHidden_ = Value; }
  bool IsInnerEditShownOverride() const { return innerEditShown_; }
  void SetInnerEditShownOverride(bool Value) { innerEditShown_ = Value; }
  bool SwallowNextEnterOrEsc() const { return swallowNextEnterOrEsc_; }
  void SetSwallowNextEnterOrEsc(bool Value) { swallowNextEnterOrEsc_ = Value; }
  bool LookupSyncGuard() const { return lookupSyncGuard_; }
  void SetLookupSyncGuard(bool Value) { lookupSyncGuard_ = Value; }
  bool DisplaySynchronising() const { return displaySync_; }
  bool Posting() const { return posting_; }

  // IcxFormatSettingsListener
  void FormatSettingsChanged() override { DisplayFormatChanged(); }

  // The editor base's operations as text editors answer them.
  void AlignInnerEdit() override;
  bool IsEditingKey(Word Key, TShiftState Shift) override;
  bool IsEditingChar(char AChar) override;
  void InnerEditChanged(TObject* Sender) override;
  void HandleKeyDown(Word& Key, TShiftState Shift) override;
  void HandleKeyPress(char& Key) override;
  void GetSizeConstraint(TSize& AConstraint) override;
  void CalculateInnerControlBounds(const TRect& AClientRect, TControl* AControl, TRect*& ARect,
                                   TRect& AStorage) override;
  void GetDisplayText(AnsiString& AText) override;
  bool NeedsEditingCheck() override;
  void SetDisplayValueInternal(const Variant& Value) override;
  void SetDisplayValue(const Variant& Value) override;
  bool IsLeftAlignedOnEditing() override;
  bool IsValidChar(char AChar) override;
  void UpdateInnerEditState(TObject* AProperties) override;
  bool IsTextValid(const AnsiString& AText) override;
  void SetInnerEditValue(const Variant& Value) override;
  void ResetDisplayFromEditValue() override;
  void SynchronizeDisplayValue() override;
  void PropertiesChanged(TObject* Sender) override;
  bool WantsNavigationKeys() override { return true; }
  void InnerEditWndProc(TMessage& Message) override;
  void UnhookInnerEditWindow() override;
  void ActivateInPlace(TcxCustomEditData*& AEditData) override;
  void ActivateByMouse(TShiftState AShift, int X, int Y, TcxCustomEditData*& AEditData) override;
  // The character position of the inner edit at the activating click; 0 off its text area.
  int CharAtActivationPoint();
  void InitializeInnerEdit() override;
  void ApplyStyleToInnerControl() override;
  void CopyToClipboard() override;
  void CutToClipboard() override;
  TClass GetPropertiesClass() override { return TcxTextEditProperties::StaticClass(); }
  void PasteFromClipboard() override;
  void DisplayValueToEditValue(const Variant& ADisplayValue, Variant& AEditValue, AnsiString& AErrorText) override;
  void SelectAll() override;
  bool UpdateMouseState(const TPoint& P, Byte AButtonCode, TShiftState AShift, bool AIsMouseEvent) override;

  // The text editor's own operations.
  virtual void DisplayFormatChanged();
  virtual void ApplyStyleToInnerEdit();
  // Whether ANewText may replace the selection: the whole resulting text and the caret.
  virtual bool ValidateNewText(const AnsiString& ANewText, AnsiString& AFullText, int& ANewCaret);
  virtual void ApplyValueRange();
  virtual void CheckEditedValue() {}
  virtual void DoNewLookupDisplayText(const AnsiString& AText);
  // 0 the keyboard, 1 the mouse wheel: whether that source steps through the items.
  virtual bool Hook219(int /*ASource*/) { return false; }
  virtual void UpdateEditValueFromLookup(TObject* Sender);
  virtual AnsiString GetEditingText();
  virtual bool IsEditingTextValid(const AnsiString& AText) { return IsTextValid(AText); }
  virtual void LookupKeyToEditValue(const Variant& AKey, Variant& AEditValue);
  virtual void RefreshLookup();
  virtual void SetInternalText(const AnsiString& AText);
  virtual void SetSelLength(int Value);
  virtual void SetSelStart(int Value);
  virtual void SetSelText(const AnsiString& Value);
  virtual void SynchronizeViewStyleDisplay();
  virtual void ClearSelection();
  virtual void RevertChanges() { RevertEditValue(); }

  static void Publish(TPublisher<TcxCustomTextEdit>& p);

 protected:
  TClass GetInnerEditClass() override;
  void KeyPress(char& Key) override;
  bool DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) override;
  void DoExit() override;
  void Loaded() override;
  void WndProc(TMessage& Message) override;
  void ContainerStyleChanged(TObject* Sender) override;

  // The current editing mode of the effective properties.
  TcxTextEditingMode EditingMode() { return ActiveProperties()->GetViewStyle(); }
  bool UsesLookup() { return lookupData_ && ActiveProperties()->UseLookupData(); }
  // Completes AText from the items and shows text and tail with the tail selected.
  bool LocateAndComplete(AnsiString& AText, bool AHighlight = true);
  // The key changed by a step of the lookup: the click, then a post under ImmediatePost.
  void LookupChangedByUser(bool AKeepHighlight);
  void StepLookup(int ADirection, bool ACycle);
  // Clipboard operations from the inner edit's messages go the native way.
  bool ClipboardFromInnerEdit() const { return clipboardFromInner_; }

 private:
  template <class>
  friend class TcxInnerTextEditLayer;
  friend class TcxCustomInnerTextEdit;
  void InnerClipboardMessage(TMessage& Message);
  void ReformatThousandSeparators();
  void EditingTextMessage(TMessage& Message);
  AnsiString ClipboardText();

  bool beepOnEnter_ = true;
  bool findSelectionLock_ = false;
  bool findSelection_ = false;
  bool innerEditHidden_ = false;
  bool displaySync_ = false;
  bool posting_ = false;
  bool innerEditShown_ = false;
  bool inTextMessage_ = false;
  bool aligning_ = false;
  bool swallowNextEnterOrEsc_ = false;
  bool activatingByMouse_ = false;
  // Where the click that opens the editor landed, in the parent's coordinates.
  TPoint activationPoint_;
  TcxCustomTextEditLookupData* lookupData_ = nullptr;
  bool lookupSyncGuard_ = false;
  bool clipboardFromInner_ = false;
};

class TcxTextEdit : public TcxCustomTextEdit {
  BRI_CLASS(TcxTextEdit, TcxCustomTextEdit)
 public:
  explicit TcxTextEdit(TComponent* AOwner) : TcxCustomTextEdit(AOwner) {}
  TcxTextEditProperties* Properties() { return static_cast<TcxTextEditProperties*>(TcxCustomEdit::Properties()); }
  TcxTextEditProperties* GetProperties() { return Properties(); }
  void SetProperties(TcxTextEditProperties* Value) { Properties()->Assign(Value); }
  static void Publish(TPublisher<TcxTextEdit>& p);
};

// A text editor shows the IME settings of its properties, copied to it at every change of
// them: they are set and stored there, and a text naming the editor's own reads into them.
template <class E>
void PublishTextEditControlIme(TPublisher<E>& p) {
  auto properties = [](E* o) { return dynamic_cast<TcxCustomTextEditProperties*>(o->TcxCustomEdit::Properties()); };
  p.Prop(
       "ImeMode", [](E* o) { return o->ImeMode(); },
       [properties](E* o, TImeMode v) {
         if (TcxCustomTextEditProperties* props = properties(o)) props->SetImeMode(v);
         o->SetImeMode(v);
       })
      .Default(imDontCare)
      .Stored(false);
  p.Prop(
       "ImeName", [](E* o) { return o->ImeName(); },
       [properties](E* o, const AnsiString& v) {
         if (TcxCustomTextEditProperties* props = properties(o)) props->SetImeName(v);
         o->SetImeName(v);
       })
      .Stored(false);
}

// What every published text editor's control shows of itself, the memo's too: its IME
// settings, the parent's colour and font, its styles and the editing and mouse-tracking
// events.
template <class E>
void PublishTextEditControlAppearance(TPublisher<E>& p) {
  PublishTextEditControlIme(p);
  PublishContainerParentColor(p);
  PublishContainerParentFont(p);
  PublishContainerStyles(p);
  PublishEditOnEditing(p);
  PublishContainerMouseTracking(p);
}

// The control properties every published single-line text editor shows besides its
// properties and its value: its size and the enter key's beep too.
template <class E>
void PublishTextEditControlLook(TPublisher<E>& p) {
  PublishEditAutoSize(p);
  p.Prop("BeepOnEnter", &E::BeepOnEnter, &E::SetBeepOnEnter).Default(1);
  PublishTextEditControlAppearance(p);
}

// The control properties every published text editor shows, its properties first.
template <class E>
void PublishTextEditControl(TPublisher<E>& p) {
  p.Object("Properties", &E::GetProperties);
  p.Prop(
      "Text", [](E* o) { return o->Text(); }, [](E* o, const AnsiString& v) { o->SetText(v); });
  PublishTextEditControlLook(p);
}
