// The data-set framework: data sets with their record buffer window, fields, field
// definitions, data sources and data links.
//
// A data set keeps its records in memory (the static cursor of every data set of this
// system); descendants fill the store when they open and write changes through when a
// record is posted or deleted. The controls see a window of BufferCount records around
// the current one through their data links, with the framework's notifications.
#pragma once

#include "platform/core/classes.h"
#include "platform/core/stringlist.h"
#include "platform/core/sysutils.h"
#include "platform/core/variant.h"
#include "platform/data/visibleorder.h"

#include <deque>
#include <functional>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

class TDataSet;
class TField;
class TFields;
class TFieldDef;
class TFieldDefs;
class TDataSource;
class TDataLink;
class TBasicAction;

BRI_ENUM(TDataSetState, dsInactive, dsBrowse, dsEdit, dsInsert, dsSetKey, dsCalcFields, dsFilter, dsNewValue,
         dsOldValue, dsCurValue, dsBlockRead, dsInternalCalc, dsOpening)
BRI_ENUM(TDataEvent, deFieldChange, deRecordChange, deDataSetChange, deDataSetScroll, deLayoutChange, deUpdateRecord,
         deUpdateState, deCheckBrowseMode, dePropertyChange, deFieldListChange, deFocusControl, deParentScroll,
         deConnectChange, deReconcileError, deDisabledStateChange)
BRI_ENUM(TFieldType, ftUnknown, ftString, ftSmallint, ftInteger, ftWord, ftBoolean, ftFloat, ftCurrency, ftBCD, ftDate,
         ftTime, ftDateTime, ftBytes, ftVarBytes, ftAutoInc, ftBlob, ftMemo, ftGraphic, ftFmtMemo, ftParadoxOle,
         ftDBaseOle, ftTypedBinary, ftCursor, ftFixedChar, ftWideString, ftLargeint, ftADT, ftArray, ftReference,
         ftDataSet, ftOraBlob, ftOraClob, ftVariant, ftInterface, ftIDispatch, ftGuid, ftTimeStamp, ftFMTBcd)
BRI_ENUM(TFieldKind, fkData, fkCalculated, fkLookup, fkInternalCalc, fkAggregate)
BRI_ENUM(TLocateOption, loCaseInsensitive, loPartialKey)
using TLocateOptions = TSet<TLocateOption>;
BRI_ENUM(TFilterOption, foCaseInsensitive, foNoPartialCompare)
using TFilterOptions = TSet<TFilterOption>;
BRI_ENUM(TDataAction, daFail, daAbort, daRetry)
BRI_ENUM(TResyncModeFlag, rmExact, rmCenter)
using TResyncMode = TSet<TResyncModeFlag>;
BRI_ENUM(TProviderFlag, pfInUpdate, pfInWhere, pfInKey, pfHidden)
using TProviderFlags = TSet<TProviderFlag>;
using TBlobType = TFieldType;

// The states in which field values may be written.
inline bool IsEditState(TDataSetState s) { return s == dsEdit || s == dsInsert || s == dsSetKey; }

// A bookmark names a record for as long as the data set stays open.
using TBookmarkStr = AnsiString;
using TBookmark = AnsiString;

using TDataSetNotifyEvent = TEvent<void(TDataSet* DataSet)>;
using TFilterRecordEvent = TEvent<void(TDataSet* DataSet, bool& Accept)>;
using TDataSetErrorEvent = TEvent<void(TDataSet* DataSet, EDatabaseError* E, TDataAction& Action)>;
using TFieldNotifyEvent = TEvent<void(TField* Sender)>;
using TFieldGetTextEvent = TEvent<void(TField* Sender, AnsiString& Text, bool DisplayText)>;
using TFieldSetTextEvent = TEvent<void(TField* Sender, const AnsiString& Text)>;
using TDataChangeEvent = TEvent<void(TObject* Sender, TField* Field)>;

// The framework's resource texts of this unit.
extern const char* const SFieldNotFound;        // "Field '%s' not found"
extern const char* const SDataSetOpen;          // "Cannot perform this operation on an open dataset"
extern const char* const SDataSetClosed;        // "Cannot perform this operation on a closed dataset"
extern const char* const SNotEditing;           // "Dataset not in edit or insert mode"
extern const char* const SDataSetReadOnly;      // "Cannot modify a read-only dataset"
extern const char* const SDataSetEmpty;         // "Cannot perform this operation on an empty dataset"
extern const char* const SFieldReadOnly;        // "Field '%s' cannot be modified"
extern const char* const SFieldRequired;        // "Field '%s' must have a value"
extern const char* const SFieldAccessError;     // "Cannot access field '%s' as type %s"
extern const char* const SNotABoolean;          // "'%s' is not a valid boolean value"
extern const char* const SInvalidIntegerValue;  // "'%s' is not a valid integer value for field '%s'"
extern const char* const SInvalidFloatValue;    // "'%s' is not a valid floating point value for field '%s'"
extern const char* const SFieldRangeError;   // "%g is not a valid value for field '%s'. The allowed range is %g to %g"
extern const char* const SRecordNotFound;    // "Record not found"
extern const char* const SBookmarkNotFound;  // "Bookmark not found"
extern const char* const SCircularDataLink;  // "Circular datalinks are not allowed"
extern const char* const SDuplicateFieldName;  // "Duplicate field name '%s'"
extern const char* const SDataSourceChange;    // "DataSource cannot be changed"
extern const char* const SLookupInfoError;     // "Lookup information for field '%s' is incomplete"
extern const char* const SFieldIndexError;     // "Field index out of range"
extern const char* const SPropDefByLookup;     // "Property already defined by lookup field"
extern const char* const STextTrue;            // "True"
extern const char* const STextFalse;           // "False"
extern const char* const SInvalidFilter;       // "Invalid filter expression: %s"
extern const char* const SParameterNotFound;   // "Parameter '%s' not found"
extern const char* const SInCalcFields;        // "Cannot perform this operation while calculating fields"
extern const char* const SInFilterRecord;      // "Cannot perform this operation while filtering records"

// The order of text in sorts, filters and ORDER BY (SQLite's PINYIN collation too):
// code page 936 bytes with ASCII letters compared without case; with ranks given to the
// code page's double-byte characters, by the ranks of the characters first (characters
// without a rank before ranked ones, in code order) and texts of equal ranks by code.
int CompareCollatedText(const AnsiString& a, const AnsiString& b);
// The bytes of the text's place in that order, written at Out (at most 2 * n + 2 of
// them); answers where they end. Keys compare bytewise as their texts do, and no key
// begins another.
char* PutCollatedTextKey(char* Out, const char* s, size_t n);
// The same key of a UTF-8 text as converted to code page 936 (Utf8ToGbk), with no
// conversion made.
char* PutCollatedUtf8Key(char* Out, const char* s, size_t n);
// Ranks by double-byte cell (lead 0x81..0xFE, trail 0x40..0xFE; cell (lead - 0x81) * 191 +
// trail - 0x40), 0 for none, each below 0x0F00; empty: code order alone. Set before any
// connection opens (a connection's copy of a table keeps the order it sorted with).
void SetTextSortRanks(std::vector<uint16_t> Ranks);
// Counts the changes of the ranks: an order made before a change is no longer theirs.
uint64_t TextSortRanksChanges();
// Null first, then values by type; text by CompareCollatedText.
int CompareFieldValues(const Variant& a, const Variant& b);
// LIKE with % and _ (also * and ?), ASCII letters without case.
bool MatchLikePattern(const AnsiString& Text, const AnsiString& Pattern);

// Raises EDatabaseError; with a named component the message starts with its name.
[[noreturn]] void DatabaseError(const AnsiString& Message, TComponent* Component = nullptr);
[[noreturn]] void DatabaseErrorFmt(const AnsiString& Message, std::initializer_list<TVarRec> Args,
                                   TComponent* Component = nullptr);
// The field name at Pos (1-based) of a ';'-separated list, moving Pos past it.
AnsiString ExtractFieldName(const AnsiString& Fields, int& Pos);

// Registers the classes of this unit and of the ADO unit for form resources. Called once
// by the program at start.
void RegisterDataClasses();

// ---------------------------------------------------------------------------------
// Field definitions

class TFieldDef : public TCollectionItem {
  BRI_CLASS(TFieldDef, TCollectionItem)
 public:
  explicit TFieldDef(TCollection* ACollection);

  const AnsiString& Name() const { return name_; }
  void SetName(const AnsiString& v) { name_ = v; }
  TFieldType DataType() const { return dataType_; }
  void SetDataType(TFieldType v) { dataType_ = v; }
  int Size() const { return size_; }
  void SetSize(int v) { size_ = v; }
  int Precision() const { return precision_; }
  void SetPrecision(int v) { precision_ = v; }
  bool Required() const { return required_; }
  void SetRequired(bool v) { required_ = v; }
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool v) { readOnly_ = v; }
  // 1-based number of the definition, which is the FieldNo of its field.
  int FieldNo() const { return Index() + 1; }
  AnsiString DisplayName() override { return name_; }
  // The field class for the type (TStringField for ftString ...).
  TClass FieldClass() const;
  TField* CreateField(TComponent* Owner);

  static void Publish(TPublisher<TFieldDef>& p);

 private:
  AnsiString name_;
  TFieldType dataType_ = ftUnknown;
  int size_ = 0;
  int precision_ = 0;
  bool required_ = false;
  bool readOnly_ = false;
};

class TFieldDefs : public TOwnedCollection {
  BRI_CLASS(TFieldDefs, TOwnedCollection)
 public:
  explicit TFieldDefs(TPersistent* AOwner);
  TFieldDef* Items(int i) const { return static_cast<TFieldDef*>(TCollection::Items(i)); }
  TFieldDef* operator[](int i) const { return Items(i); }
  TFieldDef* AddFieldDef() { return static_cast<TFieldDef*>(TCollection::Add()); }
  void Add(const AnsiString& Name, TFieldType DataType, int Size = 0, bool Required = false);
  // Without case; -1 / null when absent. Find raises "Field '%s' not found".
  int IndexOf(const AnsiString& Name) const;
  TFieldDef* Find(const AnsiString& Name) const;
  bool Updated() const { return updated_; }
  void SetUpdated(bool v) { updated_ = v; }
  // Reads the definitions from the data set when they are not up to date.
  void Update();

 private:
  bool updated_ = false;
};

// ---------------------------------------------------------------------------------
// Parameters: the values of a statement's named parameters, as the data sets that take
// them publish them ("Params").

class TParam : public TCollectionItem {
  BRI_CLASS(TParam, TCollectionItem)
 public:
  explicit TParam(TCollection* ACollection) : TCollectionItem(ACollection) {}
  const AnsiString& Name() const { return name_; }
  void SetName(const AnsiString& v) { name_ = v; }
  TFieldType DataType() const { return dataType_; }
  void SetDataType(TFieldType v) { dataType_ = v; }
  const Variant& Value() const { return value_; }
  void SetValue(const Variant& v) { value_ = v; }
  bool IsNull() const { return value_.IsNull() || value_.IsEmpty(); }
  AnsiString DisplayName() override { return name_; }
  void Assign(TPersistent* Source) override;
  static void Publish(TPublisher<TParam>& p);

 private:
  AnsiString name_;
  TFieldType dataType_ = ftUnknown;
  Variant value_ = Null();
};

class TParams : public TCollection {
  BRI_CLASS(TParams, TCollection)
 public:
  TParams() : TCollection(TParam::StaticClass()) {}
  TParam* Items(int i) const { return static_cast<TParam*>(TCollection::Items(i)); }
  TParam* CreateParam(TFieldType DataType, const AnsiString& Name);
  // Without case; null when absent. ParamByName raises "Parameter '%s' not found".
  TParam* FindParam(const AnsiString& Name) const;
  TParam* ParamByName(const AnsiString& Name) const;
};

// ---------------------------------------------------------------------------------
// Fields

class TField : public TComponent {
  BRI_CLASS(TField, TComponent)
 public:
  explicit TField(TComponent* AOwner);
  ~TField() override { BeforeDestructionOnce(); }
  void BeforeDestruction() override;

  TDataSet* DataSet() const { return dataSet_; }
  virtual void SetDataSet(TDataSet* ADataSet);
  const AnsiString& FieldName() const { return fieldName_; }
  void SetFieldName(const AnsiString& v);
  // 1-based number of the field's column in the record (0 for calculated fields).
  int FieldNo() const { return fieldNo_; }
  // Position in the data set's Fields.
  int Index() const;
  void SetIndex(int Value);
  TFieldType DataType() const { return dataType_; }
  TFieldKind FieldKind() const { return fieldKind_; }
  void SetFieldKind(TFieldKind v);
  bool Calculated() const { return fieldKind_ == fkCalculated; }
  bool Lookup() const { return fieldKind_ == fkLookup; }

  // The caption: DisplayLabel when set, else the field name.
  AnsiString DisplayLabel() const { return displayLabel_.empty() ? fieldName_ : displayLabel_; }
  void SetDisplayLabel(const AnsiString& v);
  AnsiString DisplayName() const { return DisplayLabel(); }
  int DisplayWidth() const { return displayWidth_ > 0 ? displayWidth_ : GetDefaultWidth(); }
  void SetDisplayWidth(int v);
  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment v);
  bool Visible() const { return visible_; }
  void SetVisible(bool v);
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool v);
  bool Required() const { return required_; }
  void SetRequired(bool v) { required_ = v; }
  int Size() const { return size_; }
  virtual void SetSize(int v);
  const AnsiString& EditMask() const { return editMask_; }
  void SetEditMask(const AnsiString& v);
  const AnsiString& Origin() const { return origin_; }
  void SetOrigin(const AnsiString& v) { origin_ = v; }
  TProviderFlags ProviderFlags() const { return providerFlags_; }
  void SetProviderFlags(TProviderFlags v) { providerFlags_ = v; }
  const AnsiString& DefaultExpression() const { return defaultExpression_; }
  void SetDefaultExpression(const AnsiString& v) { defaultExpression_ = v; }

  // Lookup fields: the value of LookupResultField in the record of LookupDataSet whose
  // LookupKeyFields equal this data set's KeyFields.
  const AnsiString& KeyFields() const { return keyFields_; }
  void SetKeyFields(const AnsiString& v);
  TDataSet* LookupDataSet() const { return lookupDataSet_; }
  void SetLookupDataSet(TDataSet* v);
  const AnsiString& LookupKeyFields() const { return lookupKeyFields_; }
  void SetLookupKeyFields(const AnsiString& v);
  const AnsiString& LookupResultField() const { return lookupResultField_; }
  void SetLookupResultField(const AnsiString& v);
  bool LookupCache() const { return lookupCache_; }
  void SetLookupCache(bool v) { lookupCache_ = v; }

  virtual bool IsBlob() const { return false; }
  bool CanModify() const;
  bool IsNull() const;
  // Characters the field accepts while typing.
  virtual bool IsValidChar(char InputChar) const;
  TSysCharSet ValidChars() const { return validChars_; }
  void SetValidChars(const TSysCharSet& v) { validChars_ = v; }

  // Values. Null reads as "", 0, False or 0.0 through the typed accessors.
  AnsiString AsString() const { return GetAsString(); }
  void SetAsString(const AnsiString& v) { SetAsStringImpl(v); }
  WideString AsWideString() const { return GetAsWideString(); }
  void SetAsWideString(const WideString& v) { SetAsWideStringImpl(v); }
  int AsInteger() const { return GetAsInteger(); }
  void SetAsInteger(int v) { SetAsIntegerImpl(v); }
  int64_t AsLargeInt() const { return GetAsLargeInt(); }
  void SetAsLargeInt(int64_t v) { SetAsLargeIntImpl(v); }
  double AsFloat() const { return GetAsFloat(); }
  void SetAsFloat(double v) { SetAsFloatImpl(v); }
  Currency AsCurrency() const { return GetAsCurrency(); }
  void SetAsCurrency(Currency v) { SetAsCurrencyImpl(v); }
  bool AsBoolean() const { return GetAsBoolean(); }
  void SetAsBoolean(bool v) { SetAsBooleanImpl(v); }
  TDateTime AsDateTime() const { return GetAsDateTime(); }
  void SetAsDateTime(TDateTime v) { SetAsDateTimeImpl(v); }
  Variant AsVariant() const { return GetAsVariant(); }
  void SetAsVariant(const Variant& v) { SetAsVariantImpl(v); }
  Variant Value() const { return GetAsVariant(); }
  void SetValue(const Variant& v) { SetAsVariantImpl(v); }
  // The value of the record as it was read (Null for a new record).
  Variant OldValue() const;
  // Text as shown (DisplayText) and as edited (Text); OnGetText / OnSetText take over.
  AnsiString DisplayText() const;
  AnsiString Text() const;
  void SetText(const AnsiString& v);
  void Clear() { SetAsVariantImpl(Null()); }
  void FocusControl();
  // The field's validation and change events (called by the data set).
  void Validate();
  void Change();

  TFieldNotifyEvent OnChange;
  TFieldNotifyEvent OnValidate;
  TFieldGetTextEvent OnGetText;
  TFieldSetTextEvent OnSetText;

  bool HasParent() const override { return true; }
  void Notification(TComponent* AComponent, TOperation Operation) override;
  TComponent* GetParentComponent() const override;
  void SetParentComponent(TComponent* Value) override;

  static void Publish(TPublisher<TField>& p);

 protected:
  friend class TDataSet;
  friend class TFieldDef;
  friend class TFields;
  virtual AnsiString GetAsString() const;
  virtual void SetAsStringImpl(const AnsiString& v);
  virtual WideString GetAsWideString() const { return AnsiToWideText(GetAsString()); }
  virtual void SetAsWideStringImpl(const WideString& v);
  virtual int GetAsInteger() const;
  virtual void SetAsIntegerImpl(int v);
  virtual int64_t GetAsLargeInt() const { return GetAsInteger(); }
  virtual void SetAsLargeIntImpl(int64_t v);
  virtual double GetAsFloat() const;
  virtual void SetAsFloatImpl(double v);
  virtual Currency GetAsCurrency() const { return Currency(GetAsFloat()); }
  virtual void SetAsCurrencyImpl(Currency v) { SetAsFloatImpl(v.ToDouble()); }
  virtual bool GetAsBoolean() const;
  virtual void SetAsBooleanImpl(bool v);
  virtual TDateTime GetAsDateTime() const;
  virtual void SetAsDateTimeImpl(TDateTime v);
  virtual Variant GetAsVariant() const;
  virtual void SetAsVariantImpl(const Variant& v);
  // Text of the value for display (DisplayText) or editing.
  virtual void GetText(AnsiString& Text, bool DisplayText) const;
  virtual void SetTextImpl(const AnsiString& Text) { SetAsStringImpl(Text); }
  virtual int GetDefaultWidth() const { return 10; }
  // The value converted to the field's stored form (raises for values that do not fit).
  virtual Variant Canonical(const Variant& v) const { return v; }
  // "(Memo)" for a null memo, "(MEMO)" for one that has a value ...
  AnsiString GetClassDesc() const;
  [[noreturn]] void AccessError(const char* TypeName) const;
  void SetDataType(TFieldType t) { dataType_ = t; }
  // The stored value of the record the data set shows (Null when there is none).
  const Variant& GetData() const;
  void SetData(const Variant& v);
  void PropertyChanged(bool LayoutAffected);
  static WideString AnsiToWideText(const AnsiString& s);
  void SetAlignmentDefault(TAlignment a) { alignment_ = a; }

 private:
  TDataSet* dataSet_ = nullptr;
  AnsiString fieldName_;
  AnsiString displayLabel_;
  AnsiString editMask_;
  AnsiString origin_;
  AnsiString defaultExpression_;
  AnsiString keyFields_, lookupKeyFields_, lookupResultField_;
  TDataSet* lookupDataSet_ = nullptr;
  TSysCharSet validChars_;
  TProviderFlags providerFlags_ = {pfInUpdate, pfInWhere};
  int fieldNo_ = 0;
  int valueIndex_ = -1;  // index into the record's data values or the calculated values
  int displayWidth_ = 0;
  int size_ = 0;
  TFieldType dataType_ = ftUnknown;
  TFieldKind fieldKind_ = fkData;
  TAlignment alignment_ = taLeftJustify;
  bool visible_ = true;
  bool readOnly_ = false;
  bool required_ = false;
  bool lookupCache_ = false;
};

class TStringField : public TField {
  BRI_CLASS(TStringField, TField)
 public:
  explicit TStringField(TComponent* AOwner);
  bool FixedChar() const { return fixedChar_; }
  void SetFixedChar(bool v) { fixedChar_ = v; }
  AnsiString Value() const { return GetAsString(); }
  void SetValue(const AnsiString& v) { SetAsStringImpl(v); }
  static void Publish(TPublisher<TStringField>& p);

 protected:
  AnsiString GetAsString() const override;
  void SetAsStringImpl(const AnsiString& v) override;
  int GetAsInteger() const override;
  double GetAsFloat() const override;
  bool GetAsBoolean() const override;
  TDateTime GetAsDateTime() const override;
  void GetText(AnsiString& Text, bool DisplayText) const override;
  int GetDefaultWidth() const override { return Size() > 0 ? Size() : 20; }
  Variant Canonical(const Variant& v) const override;

 private:
  bool fixedChar_ = false;
};

class TWideStringField : public TStringField {
  BRI_CLASS(TWideStringField, TStringField)
 public:
  explicit TWideStringField(TComponent* AOwner);
  WideString Value() const { return GetAsWideString(); }
  void SetValue(const WideString& v) { SetAsWideStringImpl(v); }

 protected:
  WideString GetAsWideString() const override;
  void SetAsWideStringImpl(const WideString& v) override;
};

class TNumericField : public TField {
  BRI_CLASS(TNumericField, TField)
 public:
  explicit TNumericField(TComponent* AOwner);
  const AnsiString& DisplayFormat() const { return displayFormat_; }
  void SetDisplayFormat(const AnsiString& v);
  const AnsiString& EditFormat() const { return editFormat_; }
  void SetEditFormat(const AnsiString& v);
  static void Publish(TPublisher<TNumericField>& p);

 protected:
  // DisplayFormat for display, EditFormat (else DisplayFormat) for editing.
  AnsiString FormatFor(bool DisplayText) const;

 private:
  AnsiString displayFormat_, editFormat_;
};

class TIntegerField : public TNumericField {
  BRI_CLASS(TIntegerField, TNumericField)
 public:
  explicit TIntegerField(TComponent* AOwner);
  int64_t MinValue() const { return minValue_; }
  void SetMinValue(int64_t v) { minValue_ = v; }
  int64_t MaxValue() const { return maxValue_; }
  void SetMaxValue(int64_t v) { maxValue_ = v; }
  int Value() const { return GetAsInteger(); }
  void SetValue(int v) { SetAsIntegerImpl(v); }
  static void Publish(TPublisher<TIntegerField>& p);

 protected:
  AnsiString GetAsString() const override;
  void SetAsStringImpl(const AnsiString& v) override;
  int GetAsInteger() const override;
  int64_t GetAsLargeInt() const override;
  void SetAsIntegerImpl(int v) override;
  double GetAsFloat() const override { return static_cast<double>(GetAsLargeInt()); }
  void SetAsFloatImpl(double v) override;
  bool GetAsBoolean() const override { return GetAsLargeInt() != 0; }
  void GetText(AnsiString& Text, bool DisplayText) const override;
  int GetDefaultWidth() const override { return 11; }
  Variant Canonical(const Variant& v) const override;
  void CheckRange(int64_t v) const;
  // Range of the storage type.
  int64_t lowLimit_ = INT32_MIN, highLimit_ = INT32_MAX;

 private:
  int64_t minValue_ = 0, maxValue_ = 0;
};

class TSmallintField : public TIntegerField {
  BRI_CLASS(TSmallintField, TIntegerField)
 public:
  explicit TSmallintField(TComponent* AOwner);

 protected:
  int GetDefaultWidth() const override { return 6; }
};

class TWordField : public TIntegerField {
  BRI_CLASS(TWordField, TIntegerField)
 public:
  explicit TWordField(TComponent* AOwner);

 protected:
  int GetDefaultWidth() const override { return 6; }
};

class TAutoIncField : public TIntegerField {
  BRI_CLASS(TAutoIncField, TIntegerField)
 public:
  explicit TAutoIncField(TComponent* AOwner);
};

class TLargeintField : public TIntegerField {
  BRI_CLASS(TLargeintField, TIntegerField)
 public:
  explicit TLargeintField(TComponent* AOwner);
  int64_t Value() const { return GetAsLargeInt(); }
  void SetValue(int64_t v) { SetAsLargeIntImpl(v); }

 protected:
  int GetDefaultWidth() const override { return 15; }
  int GetAsInteger() const override;
  void SetAsLargeIntImpl(int64_t v) override;
};

class TFloatField : public TNumericField {
  BRI_CLASS(TFloatField, TNumericField)
 public:
  explicit TFloatField(TComponent* AOwner);
  bool Currency() const { return currency_; }
  void SetCurrency(bool v);
  int Precision() const { return precision_; }
  void SetPrecision(int v);
  double MinValue() const { return minValue_; }
  void SetMinValue(double v) { minValue_ = v; }
  double MaxValue() const { return maxValue_; }
  void SetMaxValue(double v) { maxValue_ = v; }
  double Value() const { return GetAsFloat(); }
  void SetValue(double v) { SetAsFloatImpl(v); }
  static void Publish(TPublisher<TFloatField>& p);

 protected:
  AnsiString GetAsString() const override;
  void SetAsStringImpl(const AnsiString& v) override;
  int GetAsInteger() const override;
  double GetAsFloat() const override;
  void SetAsFloatImpl(double v) override;
  void SetAsIntegerImpl(int v) override { SetAsFloatImpl(v); }
  void GetText(AnsiString& Text, bool DisplayText) const override;
  Variant Canonical(const Variant& v) const override;
  void CheckRange(double v) const;

 private:
  bool currency_ = false;
  int precision_ = 15;
  double minValue_ = 0, maxValue_ = 0;
};

class TCurrencyField : public TFloatField {
  BRI_CLASS(TCurrencyField, TFloatField)
 public:
  explicit TCurrencyField(TComponent* AOwner);
  static void Publish(TPublisher<TCurrencyField>& p);
};

class TBCDField : public TNumericField {
  BRI_CLASS(TBCDField, TNumericField)
 public:
  explicit TBCDField(TComponent* AOwner);
  bool Currency() const { return currency_; }
  void SetCurrency(bool v);
  int Precision() const { return precision_; }
  void SetPrecision(int v);
  ::Currency MinValue() const { return minValue_; }
  void SetMinValue(::Currency v) { minValue_ = v; }
  ::Currency MaxValue() const { return maxValue_; }
  void SetMaxValue(::Currency v) { maxValue_ = v; }
  ::Currency Value() const { return GetAsCurrency(); }
  void SetValue(::Currency v) { SetAsCurrencyImpl(v); }
  static void Publish(TPublisher<TBCDField>& p);

 protected:
  AnsiString GetAsString() const override;
  void SetAsStringImpl(const AnsiString& v) override;
  int GetAsInteger() const override;
  double GetAsFloat() const override;
  void SetAsFloatImpl(double v) override;
  ::Currency GetAsCurrency() const override;
  void SetAsCurrencyImpl(::Currency v) override;
  void SetAsIntegerImpl(int v) override { SetAsCurrencyImpl(::Currency(v)); }
  void GetText(AnsiString& Text, bool DisplayText) const override;
  Variant Canonical(const Variant& v) const override;

 private:
  bool currency_ = false;
  int precision_ = 18;
  ::Currency minValue_, maxValue_;
};

class TFMTBCDField : public TNumericField {
  BRI_CLASS(TFMTBCDField, TNumericField)
 public:
  explicit TFMTBCDField(TComponent* AOwner);
  bool Currency() const { return currency_; }
  void SetCurrency(bool v);
  int Precision() const { return precision_; }
  void SetPrecision(int v);
  AnsiString MinValue() const { return minValue_; }
  void SetMinValue(const AnsiString& v) { minValue_ = v; }
  AnsiString MaxValue() const { return maxValue_; }
  void SetMaxValue(const AnsiString& v) { maxValue_ = v; }
  static void Publish(TPublisher<TFMTBCDField>& p);

 protected:
  AnsiString GetAsString() const override;
  void SetAsStringImpl(const AnsiString& v) override;
  int GetAsInteger() const override;
  double GetAsFloat() const override;
  void SetAsFloatImpl(double v) override;
  void SetAsIntegerImpl(int v) override { SetAsFloatImpl(v); }
  void GetText(AnsiString& Text, bool DisplayText) const override;
  Variant Canonical(const Variant& v) const override;

 private:
  bool currency_ = false;
  int precision_ = 15;
  AnsiString minValue_, maxValue_;
};

class TBooleanField : public TField {
  BRI_CLASS(TBooleanField, TField)
 public:
  explicit TBooleanField(TComponent* AOwner);
  // "True;False" by default: the texts of true and false.
  const AnsiString& DisplayValues() const { return displayValues_; }
  void SetDisplayValues(const AnsiString& v);
  bool Value() const { return GetAsBoolean(); }
  void SetValue(bool v) { SetAsBooleanImpl(v); }
  static void Publish(TPublisher<TBooleanField>& p);

 protected:
  AnsiString GetAsString() const override;
  void SetAsStringImpl(const AnsiString& v) override;
  bool GetAsBoolean() const override;
  void SetAsBooleanImpl(bool v) override;
  int GetAsInteger() const override { return GetAsBoolean() ? 1 : 0; }
  void SetAsIntegerImpl(int v) override { SetAsBooleanImpl(v != 0); }
  void GetText(AnsiString& Text, bool DisplayText) const override;
  int GetDefaultWidth() const override;
  Variant Canonical(const Variant& v) const override;

 private:
  AnsiString displayValues_;
  AnsiString textTrue_, textFalse_;
};

class TDateTimeField : public TField {
  BRI_CLASS(TDateTimeField, TField)
 public:
  explicit TDateTimeField(TComponent* AOwner);
  const AnsiString& DisplayFormat() const { return displayFormat_; }
  void SetDisplayFormat(const AnsiString& v);
  TDateTime Value() const { return GetAsDateTime(); }
  void SetValue(TDateTime v) { SetAsDateTimeImpl(v); }
  static void Publish(TPublisher<TDateTimeField>& p);

 protected:
  AnsiString GetAsString() const override;
  void SetAsStringImpl(const AnsiString& v) override;
  TDateTime GetAsDateTime() const override;
  void SetAsDateTimeImpl(TDateTime v) override;
  double GetAsFloat() const override { return GetAsDateTime(); }
  void SetAsFloatImpl(double v) override { SetAsDateTimeImpl(v); }
  void GetText(AnsiString& Text, bool DisplayText) const override;
  int GetDefaultWidth() const override { return 18; }
  Variant Canonical(const Variant& v) const override;

 private:
  AnsiString displayFormat_;
};

class TDateField : public TDateTimeField {
  BRI_CLASS(TDateField, TDateTimeField)
 public:
  explicit TDateField(TComponent* AOwner);

 protected:
  int GetDefaultWidth() const override { return 10; }
};

class TTimeField : public TDateTimeField {
  BRI_CLASS(TTimeField, TDateTimeField)
 public:
  explicit TTimeField(TComponent* AOwner);

 protected:
  int GetDefaultWidth() const override { return 10; }
};

class TSQLTimeStampField : public TDateTimeField {
  BRI_CLASS(TSQLTimeStampField, TDateTimeField)
 public:
  explicit TSQLTimeStampField(TComponent* AOwner);
};

class TBlobField : public TField {
  BRI_CLASS(TBlobField, TField)
 public:
  explicit TBlobField(TComponent* AOwner);
  bool IsBlob() const override { return true; }
  TBlobType BlobType() const { return DataType(); }
  void SetBlobType(TBlobType v) { SetDataType(v); }
  bool Modified() const { return modified_; }
  void SetModified(bool v) { modified_ = v; }
  // The bytes of the value.
  AnsiString Value() const { return GetAsString(); }
  void SetValue(const AnsiString& v) { SetAsStringImpl(v); }
  void LoadFromFile(const AnsiString& FileName);
  void SaveToFile(const AnsiString& FileName) const;
  static void Publish(TPublisher<TBlobField>& p);

 protected:
  AnsiString GetAsString() const override;
  void SetAsStringImpl(const AnsiString& v) override;
  void GetText(AnsiString& Text, bool DisplayText) const override;
  Variant Canonical(const Variant& v) const override;

 private:
  bool modified_ = false;
};

class TMemoField : public TBlobField {
  BRI_CLASS(TMemoField, TBlobField)
 public:
  explicit TMemoField(TComponent* AOwner);
  static void Publish(TPublisher<TMemoField>& p);
};

class TGraphicField : public TBlobField {
  BRI_CLASS(TGraphicField, TBlobField)
 public:
  explicit TGraphicField(TComponent* AOwner);
  static void Publish(TPublisher<TGraphicField>& p);
};

// A field whose value is a whole data set nested in the record. The nested data set
// names this field as its DataSetField; either going unlinks the other.
class TDataSetField : public TField {
  BRI_CLASS(TDataSetField, TField)
 public:
  explicit TDataSetField(TComponent* AOwner);
  TDataSet* NestedDataSet() const { return nestedDataSet_; }
  ~TDataSetField() override { BeforeDestructionOnce(); }
  void BeforeDestruction() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  friend class TDataSet;
  TDataSet* nestedDataSet_ = nullptr;
};

// A summary over the records (kept by in-memory data sets that compute them); here it
// holds the value it is given.
class TAggregateField : public TField {
  BRI_CLASS(TAggregateField, TField)
 public:
  explicit TAggregateField(TComponent* AOwner);
  const AnsiString& Expression() const { return expression_; }
  void SetExpression(const AnsiString& v) { expression_ = v; }
  bool Active() const { return active_; }
  void SetActive(bool v) { active_ = v; }
  const AnsiString& DisplayFormat() const { return displayFormat_; }
  void SetDisplayFormat(const AnsiString& v);
  bool Currency() const { return currency_; }
  void SetCurrency(bool v) { currency_ = v; }
  int Precision() const { return precision_; }
  void SetPrecision(int v) { precision_ = v; }
  TFieldType ResultType() const { return resultType_; }
  void SetResultType(TFieldType v) { resultType_ = v; }
  void SetAggValue(const Variant& v) { value_ = v; }
  static void Publish(TPublisher<TAggregateField>& p);

 protected:
  Variant GetAsVariant() const override { return value_; }
  void SetAsVariantImpl(const Variant& v) override { value_ = v; }
  AnsiString GetAsString() const override;
  void GetText(AnsiString& Text, bool DisplayText) const override;

 private:
  AnsiString expression_, displayFormat_;
  Variant value_ = Null();
  TFieldType resultType_ = ftUnknown;
  int precision_ = 15;
  bool active_ = false, currency_ = false;
};

// The fields of a data set, in order.
class TFields : public TObject {
  BRI_CLASS(TFields, TObject)
 public:
  explicit TFields(TDataSet* ADataSet = nullptr) : dataSet_(ADataSet) {}
  int Count() const { return static_cast<int>(list_.size()); }
  TField* Fields(int Index) const;
  TField* operator[](int Index) const { return Fields(Index); }
  TField* FindField(const AnsiString& Name) const;  // without case; null when absent
  TField* FieldByName(const AnsiString& Name) const;
  TField* FieldByNumber(int FieldNo) const;
  int IndexOf(const TField* Field) const;
  void Add(TField* Field);
  void Remove(TField* Field);
  void Clear();  // frees the fields
  void SetFieldIndex(TField* Field, int Value);
  TDataSet* DataSet() const { return dataSet_; }
  const std::vector<TField*>& List() const { return list_; }

 private:
  TDataSet* dataSet_;
  std::vector<TField*> list_;
};

// ---------------------------------------------------------------------------------
// The data set

// Advances of the code page's characters that several threads may read at once, to
// measure many texts side by side: a text without control characters is as wide as its
// characters' advances and Extra() for each.
class TCharAdvances {
 public:
  // Bits of the character codes (a single byte as itself, a pair as lead << 8 | trail).
  static constexpr size_t kCodeWords = 0x10000 / 64;
  virtual ~TCharAdvances() = default;
  // By code, negative while not looked up; the table stays where it is.
  virtual const int16_t* Advances() const = 0;
  virtual int Extra() const = 0;
  // Looks up the advances of the codes set in Codes (kCodeWords words), while no other
  // thread reads them.
  virtual void Learn(const uint64_t* Codes) = 0;
};

// One column of records kept outside a data set, in storage that other data sets read
// too (an in-memory copy of a table): values by row, a text value's bytes, and the
// widths of the texts kept beside them.
class TSharedColumn {
 public:
  virtual ~TSharedColumn() = default;
  // The row's value in the field's stored form. It stays where it is while no row past
  // the highest asked for so far is asked for.
  virtual const Variant& Value(size_t Row) const = 0;
  // The row's value when it is code page 936 text (the string the Variant would hold);
  // false for any other value, Null included.
  virtual bool Text(size_t Row, const char*& Data, size_t& Size) const = 0;
  virtual bool IsNull(size_t Row) const = 0;
  // Widths of the rows' values as text under one measure (Key names it: a font and its
  // spacing), kept beside the values so that each is measured once: one entry a row,
  // negative until the caller measures that row, and again after the row changes. Null
  // when the column keeps none.
  virtual int32_t* TextWidths(const std::pair<const void*, int64_t>& /*Key*/) const { return nullptr; }
  // Fills every negative entry of Width (from TextWidths) with Measure of that row's
  // text ("" for Null), over all rows of the storage. Advances (may be null) give the
  // same widths as Measure for texts without control characters, which may then be
  // measured side by side.
  virtual void MeasureTexts(int32_t* Width, const std::function<int(const char*, size_t)>& Measure,
                            TCharAdvances* Advances) const;
  // Calls Visit with each of Rows and its text ("" for Null), converted into one buffer
  // that lasts only the call.
  virtual void VisitTexts(const std::vector<uint32_t>& Rows,
                          const std::function<void(uint32_t Row, const char*, size_t)>& Visit) const;
  // The rows of the widest texts under the measure Key names, widest first: no row
  // outside the list is wider than one in it. Empty while a row is not measured, or
  // when the column keeps no such list.
  virtual const std::vector<uint32_t>* WidestRows(const std::pair<const void*, int64_t>& /*Key*/) const {
    return nullptr;
  }
  // The rows of the storage.
  virtual size_t Rows() const = 0;
  // Has the row's value, when it is made, brought near ahead of its reading; nothing is
  // read or made.
  virtual void Prefetch(size_t /*Row*/) const {}
  // Rows' values as they are stored, for a reader that keys each once without making it
  // (a sort): Texts[k] the UTF-8 text stored for Rows[k] (which the value holds converted
  // to code page 936), a null Data for Null. False, with nothing read, where the column's
  // values must be made (whatever the rows; Count may be 0 to ask).
  struct TStoredText {
    const char* Data;
    size_t Size;
  };
  virtual bool StoredUtf8(const uint32_t* /*Rows*/, size_t /*Count*/, TStoredText* /*Texts*/) const { return false; }
};

// One record of the store. Values are indexed by FieldNo - 1. A record whose values lie
// in storage shared with other data sets holds none of its own (Shared is its row
// there) until it is written; TDataSet::RowValue reads either.
struct TDataRow {
  std::vector<Variant> Values;
  int64_t Serial = 0;  // identity behind the bookmark
  int Pos = -1;        // position among the visible records; -1 when filtered out
  int Shared = -1;     // row of the shared values, -1 when Values hold them
  int64_t Key = 0;     // the descendant's key of the record (a row id)
};

// A block of records made at once, freed whole. A large one lies in large pages: a
// million records are 48 MB, whose small pages' first writes were most of the time a
// first sort took to make them.
struct TRowBlockFree {
  size_t Count = 0;
  void operator()(TDataRow* Rows) const;
};
using TRowBlock = std::unique_ptr<TDataRow[], TRowBlockFree>;
TRowBlock MakeRowBlock(size_t Count);

// The text lines of records, as the grid's export puts them on the clipboard: each text
// followed by a TAB (so that a line ends with one), each line ended by CR LF.
constexpr char kRecordTextEnd = '\t';
constexpr std::string_view kRecordLineEnd = "\r\n";
// Appends a line of Count texts to To, Text(k) giving the k-th.
template <class FText>
void AppendRecordLine(AnsiString& To, size_t Count, FText&& Text) {
  for (size_t k = 0; k < Count; ++k) (To += Text(k)) += kRecordTextEnd;
  To += kRecordLineEnd;
}

class TDataSet : public TComponent {
  BRI_CLASS(TDataSet, TComponent)
 public:
  explicit TDataSet(TComponent* AOwner);
  ~TDataSet() override;
  void BeforeDestruction() override;

  // Opening and state
  bool Active() const { return state_ != dsInactive; }
  void SetActive(bool Value);
  void Open() { SetActive(true); }
  void Close() { SetActive(false); }
  TDataSetState State() const { return state_; }
  bool ControlsDisabled() const { return disableCount_.Locked(); }
  // How many DisableControls wait for their EnableControls.
  int DisableControlsCount() const { return disableCount_.Count(); }
  void DisableControls();
  void EnableControls();
  // A component that walks the records for its own work (reloading them, finding one)
  // holds BeforeScroll and AfterScroll meanwhile: their handlers would find it half done.
  // The last release fires AfterScroll once when the data set stands on another record
  // than where the first hold found it.
  void HoldScrollEvents();
  void ReleaseScrollEvents();
  bool ScrollEventsHeld() const { return scrollHold_.Locked(); }
  bool AutoCalcFields() const { return autoCalcFields_; }
  void SetAutoCalcFields(bool v) { autoCalcFields_ = v; }

  // Navigation
  void First();
  void Last();
  void Next() { MoveBy(1); }
  void Prior() { MoveBy(-1); }
  int MoveBy(int Distance);
  bool Bof() const { return bof_; }
  bool Eof() const { return eof_; }
  virtual int RecordCount() const;
  // 1-based number of the current record (0 when there is none).
  virtual int RecNo() const;
  virtual void SetRecNo(int Value);
  virtual bool IsSequenced() const { return true; }
  bool IsUniDirectional() const { return false; }
  bool IsEmpty() const;
  // Reading records by position, without moving the current one: possible while the
  // data set browses and has neither calculated fields nor scroll events that a walk
  // with First and Next would run. RecordValue is the stored value of a data field in
  // visible record Index (0-based, in the data set's order).
  bool CanReadRecords() const;
  const Variant& RecordValue(int Index, const TField* Field) const;
  // Calls Read with the data fields reading visible record Index (as RecordValue does)
  // instead of the current one, for their Value, IsNull and DisplayText alike, without
  // moving; an edit or insert stays as it is. Calculated and looked-up fields go on
  // reading the current record. False, without calling Read, for no such record.
  bool ReadRecordAt(int Index, const std::function<void()>& Read);
  // A number that changes (to one never used before, by any data set) whenever a
  // record comes, goes, changes its stored values or its place among the visible ones.
  uint64_t StoreVersion() const { return storeVersion_; }
  // A stored value as a walk over the records gives it: the bytes of a code page 936
  // text (Value null), or the value.
  struct TStoredValue {
    const Variant* Value = nullptr;
    const char* Text = nullptr;
    size_t Size = 0;
  };
  // Calls Visit with the stored value of a data field in every visible record, once
  // each, in the order the values lie in memory (which need not be the records').
  void VisitRecordValues(const TField* Field, const std::function<void(const TStoredValue&)>& Visit) const;
  // A line for every visible record, in the data set's order, as AppendRecordLine lays
  // it out: the text of each of Fields as a string field gives its value (a text as it
  // is, Null as "", another value through VarToStr, "" for a field of no stored value).
  // The lines are measured first; Room(Bytes) answers where their Bytes bytes go, and
  // exactly those are written there. Storage shared with other data sets makes and keeps
  // no value for this, and no text but the lines: its texts are read twice, once to place
  // each line and once into it (a walk with First and Next kept half a gigabyte of values
  // at a million). Records still to come are not made for it. Possible where
  // CanReadRecords.
  void WriteRecordLines(const std::vector<const TField*>& Fields, const std::function<char*(size_t Bytes)>& Room) const;
  // The same lines appended to To.
  void AppendRecordLines(AnsiString& To, const std::vector<const TField*>& Fields) const;
  // Makes every record still to come, as Last does, a piece at a time with a look for the
  // work's end (CheckWorkGivenUp) before each: given up between two pieces, the records
  // made stand as a scroll's partial making leaves them.
  void MakePendingRowsLooking();
  // A data field's stored values in every visible record, for a walk over the whole
  // column that keeps what it learns with the storage (see TSharedColumn::TextWidths):
  // the shared column and the rows of it the records lie on (each once, whatever made the
  // records and whether they are made yet), and the values of the visible records that
  // hold their own (edited, inserted). False when the records' values are not kept so.
  struct TStoredColumn {
    const TSharedColumn* Column = nullptr;
    const std::vector<uint32_t>* Rows = nullptr;
    std::vector<const Variant*> Own;
  };
  bool StoredColumn(const TField* Field, TStoredColumn& Stored) const;
  // The rows StoredColumn gave (Of) as a set by shared row, of Rows rows at least: made
  // when first asked for the records as they are.
  const std::vector<uint64_t>& StoredRowSet(const TStoredColumn& Of, size_t Rows) const;
  void Refresh();
  void Resync(TResyncMode Mode);
  void CursorPosChanged() {}
  void CheckActive() const;
  void CheckInactive() const;

  // Bookmarks
  TBookmarkStr Bookmark() const;
  void SetBookmark(const TBookmarkStr& Value) { GotoBookmark(Value); }
  TBookmark GetBookmark() const { return Bookmark(); }
  void GotoBookmark(const TBookmark& Value);
  void FreeBookmark(TBookmark& Value) { Value.clear(); }
  virtual int CompareBookmarks(const TBookmark& Bookmark1, const TBookmark& Bookmark2) const;
  virtual bool BookmarkValid(const TBookmark& Value) const;

  // Searching. Several fields are named "a;b" with a variant array of values.
  virtual bool Locate(const AnsiString& KeyFields, const Variant& KeyValues, TLocateOptions Options);
  virtual Variant Lookup(const AnsiString& KeyFields, const Variant& KeyValues, const AnsiString& ResultFields);

  // Editing
  void Append();
  void Insert();
  void Edit();
  void Post();
  void Cancel();
  void Delete();
  void CheckBrowseMode();
  void UpdateRecord();
  void AppendRecord(const std::vector<Variant>& Values);
  void InsertRecord(const std::vector<Variant>& Values);
  void SetFields(const std::vector<Variant>& Values);
  void ClearFields();
  virtual bool CanModify() const { return !readOnly_; }
  bool Modified() const { return modified_; }

  // Fields
  TFields* Fields() const { return fields_; }
  TFields* AggFields() const { return aggFields_; }
  int FieldCount() const { return fields_->Count(); }
  TFieldDefs* FieldDefs() const { return fieldDefs_; }
  TField* FieldByName(const AnsiString& FieldName) const;
  TField* FindField(const AnsiString& FieldName) const;
  TField* FieldByNumber(int FieldNo) const { return fields_->FieldByNumber(FieldNo); }
  // One name gives the value, "a;b" a variant array of values.
  Variant FieldValues(const AnsiString& FieldNames) const;
  void SetFieldValues(const AnsiString& FieldNames, const Variant& Value);
  void GetFieldList(TList* List, const AnsiString& FieldNames) const;
  std::vector<TField*> GetFieldList(const AnsiString& FieldNames) const;
  void GetFieldNames(TStrings* List) const;
  // True when the fields were created from the field definitions at opening.
  bool DefaultFields() const { return defaultFields_; }

  // Filtering: the Filter expression and OnFilterRecord while Filtered.
  const AnsiString& Filter() const { return filter_; }
  void SetFilter(const AnsiString& Value);
  bool Filtered() const { return filtered_; }
  void SetFiltered(bool Value);
  TFilterOptions FilterOptions() const { return filterOptions_; }
  void SetFilterOptions(TFilterOptions Value);
  const TFilterRecordEvent& OnFilterRecord() const { return onFilterRecord_; }
  void SetOnFilterRecord(const TFilterRecordEvent& Value);

  // The master data source of a detail data set (none here).
  virtual TDataSource* DataSource() const { return nullptr; }
  bool IsLinkedTo(TDataSource* ADataSource) const;
  // The field of the record this data set is nested in; null for a data set of its own.
  TDataSetField* DataSetField() const { return dataSetField_; }
  void SetDataSetField(TDataSetField* Value);

  // The buffer window the data links see.
  int BufferCount() const { return bufferCount_; }
  int ActiveRecord() const { return activeRecord_; }
  // Records in the window.
  int WindowRecordCount() const { return static_cast<int>(window_.size()); }

  TDataSetNotifyEvent BeforeOpen, AfterOpen, BeforeClose, AfterClose;
  TDataSetNotifyEvent BeforeInsert, AfterInsert, BeforeEdit, AfterEdit;
  TDataSetNotifyEvent BeforePost, AfterPost, BeforeCancel, AfterCancel;
  TDataSetNotifyEvent BeforeDelete, AfterDelete, BeforeScroll, AfterScroll;
  TDataSetNotifyEvent BeforeRefresh, AfterRefresh;
  TDataSetNotifyEvent OnNewRecord, OnCalcFields;
  TDataSetErrorEvent OnPostError, OnEditError, OnDeleteError;

  void Loaded() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void GetChildren(const std::function<void(TComponent*)>& Proc, TComponent* Root) override;
  static void Publish(TPublisher<TDataSet>& p);

  // A parsed Filter expression (dataset_filter.h).
  struct TFilterExpr;

 protected:
  friend class TField;
  friend class TFields;
  friend class TFieldDefs;
  friend class TDataSource;
  friend class TDataLink;

  // --- What descendants provide ---
  // Fills FieldDefs and the record store (AddRow); raises to refuse opening.
  virtual void InternalOpen();
  virtual void InternalClose() {}
  // Fills FieldDefs without opening (FieldDefs.Update).
  virtual void InternalInitFieldDefs() {}
  // Writes a posted record through. Values are the new values (FieldNo - 1); the
  // descendant may change them (a key given by the database). Raising refuses the post.
  virtual void InternalPost(TDataRow* Row, bool Inserting, std::vector<Variant>& Values);
  virtual void InternalDelete(TDataRow* Row);
  // Reloads the store (Refresh); the default keeps it.
  virtual void InternalRefresh() {}
  // The key InternalPost gives a record it inserted (a row id), 0 when none.
  int64_t PostedKey = 0;
  // A new record's initial values.
  virtual void InitRecordValues(std::vector<Variant>& Values);
  // The values that order the visible records, the first first, each ascending (as
  // CompareFieldValues orders them) or descending; records of equal values keep the
  // store's order. None keeps the store's order.
  struct TSortKey {
    int Index = 0;  // the value index
    bool Descending = false;
    bool operator==(const TSortKey&) const = default;
  };
  std::vector<TSortKey> SortKeys;

  // --- The record store ---
  void ClearRows();
  TDataRow* AddRow(std::vector<Variant>&& Values, int64_t Key = 0);
  // Adds Count records whose values are row Rows[k] of Columns[i] (value index i), shared
  // with whoever else reads that storage and kept alive by Keep; Keys, when given, are
  // the records' keys by shared row.
  void AddSharedRows(std::shared_ptr<const void> Keep, std::vector<const TSharedColumn*> Columns, const uint32_t* Rows,
                     size_t Count, const int64_t* Keys);
  // Moves the records on shared row k to row Rows[k] (k itself when Rows is null) of
  // other storage holding the same values, kept alive by Keep; Keys, when given, become
  // the records' keys by their new shared row.
  void RebaseSharedRows(std::shared_ptr<const void> Keep, std::vector<const TSharedColumn*> Columns,
                        const uint32_t* Rows, const int64_t* Keys);
  const Variant& RowValue(const TDataRow& Row, int Index) const {
    if (Row.Shared < 0) return Row.Values[static_cast<size_t>(Index)];
    if (static_cast<size_t>(Row.Shared) >= readRows_) ReadAllRows();
    return sharedColumns_[static_cast<size_t>(Index)]->Value(static_cast<size_t>(Row.Shared));
  }
  // The records on shared rows from Count on are read all at once when one is first
  // asked for (ReadRemainingRows); SIZE_MAX: every record can be read as it is.
  void SetReadRows(size_t Count) { readRows_ = Count; }
  virtual void ReadRemainingRows() {}
  // Has ReadRemainingRows run when records are still to be read.
  void ReadAllRows() const;
  // The store may hold only the first records of a result, the rest to come: a grid that
  // shows a screen of a large result then makes no record for the rows it does not show.
  // They are added (AddPendingRows, which appends them with AddSharedRows) before anything
  // needs a record beyond those made or their count.
  void SetRowsPending(bool Value) {
    KeepWindow();
    rowsPending_ = Value;
    pendingShared_.clear();
    order_.ForgetPlaces();
  }
  // The records to come known as they will be made: the result's shared rows in order
  // (Rows; the first Made of them have their records) and their keys by shared row
  // (Keys, or null), which stay valid until the records are made. The count, the window
  // and the widest texts are then answered without making them.
  void SetRowsPending(std::vector<uint32_t> Rows, size_t Made, const int64_t* Keys);
  bool RowsPending() const { return rowsPending_; }
  // Makes the records to come; by default those SetRowsPending was given.
  virtual void AddPendingRows();
  // Has AddPendingRows run when records are still to come, and the order take them in.
  void NeedPendingRows() const;
  // The same as far as the first Count visible records: of records to come known as
  // they will be made, a piece as large as those made at the least (a window just past
  // the records made makes a few more, not a million); of others, all of them.
  void NeedPendingRows(size_t Count) const;
  // A descendant whose ArrangeRows arranges the records answers true: it sees them all.
  virtual bool ArrangesRows() const { return false; }
  std::vector<Variant> RowValues(const TDataRow& Row) const;
  const std::vector<TDataRow*>& VisibleRows() const {
    NeedPendingRows();
    return order_.Records();
  }
  // The visible records as Filter and Sort leave them, in that order; a descendant may
  // reorder them and drop some (a tree that hides the children of collapsed nodes).
  virtual void ArrangeRows(std::vector<TDataRow*>& /*Rows*/) {}
  // Moves Rows, in the order given, before Before in the store's own order (to the end
  // when Before is null); ReorderRows shows the new order.
  void MoveStoredRows(const std::vector<TDataRow*>& Rows, TDataRow* Before);
  // Rebuilds the visible order (filter and sort), keeping the current record when it
  // stays visible, and tells the controls.
  void ReorderRows();
  // The record the data set shows, or null (a new record, an empty data set). A record the
  // window shows passing (see TSlot) is made first: whoever asks may keep it.
  TDataRow* CurrentRow() const;
  // While set, the data fields read this record instead of the current one, so that an
  // in-memory table can offer any record without moving.
  void SetInstantReadRow(TDataRow* Row) { instantReadRow_ = Row; }
  TDataRow* InstantReadRow() const { return instantReadRow_; }
  // Told after the visible records changed: Kind 0 a record inserted at Index, 1 the
  // record at Index changed, 2 the record at Index deleted, 4 any record may have changed.
  virtual void RecordsChanged(int /*Kind*/, int /*Index*/) {}

  // --- Field values ---
  const Variant& FieldValue(const TField* Field) const;
  void SetFieldValue(TField* Field, const Variant& Value);
  void CreateFields();
  void DestroyFields();
  void BindFields(bool Binding);
  virtual void DataEvent(TDataEvent Event, NativeInt Info);
  void SetState(TDataSetState Value);
  TDataSetState SetTempState(TDataSetState Value);
  void RestoreState(TDataSetState Value);
  void SetModified(bool v) { modified_ = v; }
  void SetReadOnlyDataSet(bool v) { readOnly_ = v; }
  void CheckCanModify() const;
  // Raises while OnCalcFields or OnFilterRecord runs: the record being calculated or
  // filtered stands in the window or the store that a move, an edit or a close would change.
  void CheckNotInRecordEvent() const;
  void UpdateBufferCount();
  void SetBufferCount(int Value);
  void DoAfterScroll();
  void DoBeforeScroll();
  void OpenCursorComplete();

 private:
  // The second half of a close: what follows the controls' learning of it (which may free
  // the data set, whose end then runs it).
  void FinishClose();
  struct TSlot {
    TDataRow* Row = nullptr;    // null: the new record of Insert/Append
    std::vector<Variant> Calc;  // calculated and lookup values
    // A sparse order's place to come shown without making its record: the slot's own copy,
    // gone with the slot. A walk of a sorted million then makes none (a lasting record each
    // held 77 MB more than the walk before sorts were sparse). Anything that keeps the record
    // (a bookmark, an edit, a delete, a change of the order) has it made first (KeepShown).
    std::unique_ptr<TDataRow> Passing;
  };
  // Shows the record at Pos of the order in Slot: the one made, or a passing copy of a
  // place to come.
  void ShowPlace(TSlot& Slot, size_t Pos);
  // The lasting record of what Slot shows, made where it was passing.
  TDataRow* KeepShown(TSlot& Slot);
  // The same for every slot of the window: before the order changes under it.
  void KeepWindow();
  // The record the window's active slot shows, passing or not: for reading its values or
  // its place.
  TDataRow* ShownRow() const;
  void ClearWindow();
  void FillWindow(int pos, int activeIndex);
  bool WindowNext();
  bool WindowPrior();
  // An insert that ends without a post: its slot leaves the window, which then shows the
  // record it began on again.
  int64_t DropInsertSlot(int& Pos);
  void ShowAfterInsert(int64_t Serial, int Pos);
  void CalculateFields(TSlot& slot);
  void CheckRequiredFields();
  void DoEvent(const TDataSetNotifyEvent& e) {
    if (e) e(this);
  }
  void CheckOperation(const std::function<void()>& Op, const TDataSetErrorEvent& ErrorEvent);
  bool RecordFilter(TDataRow* row);
  int RowIndexOfBookmark(const TBookmark& b) const;
  TDataRow* RowOfBookmark(const TBookmark& b) const;
  TDataRow* RowOfSerial(int64_t Serial) const;
  // After the records were read again: those whose key names a record of before (key ->
  // its serial) take that record's serial, so that its bookmarks still name it.
  void KeepSerials(const std::unordered_map<int64_t, int64_t>& SerialOfKey);
  // After a handler of an event fired before a move: false when the handler closed the
  // data set; what it began editing is posted first.
  bool ResumeAfterHandler();
  void GotoRow(TDataRow* row, bool center);
  // Builds the visible order (filter, sort, arrangement). One that raises leaves the order
  // as it was, with the records made meanwhile where it was the store's own order.
  void BuildOrder();
  // Makes the records still to come, the order left to the caller.
  void MakePendingRows();
  // ReorderRows after a change of the filter, then First; Undo takes the change back
  // where the order cannot be built.
  void ReorderFiltered(const std::function<void()>& Undo);
  // Insert and Append: the new record's slot in the window, at the current record or
  // after the last.
  void BeginNewRecord(bool AtEnd);
  void OpenInsertSlot();
  void OpenAppendSlot();
  // Sorts the visible records (order_, in the store's order) by SortKeys.
  void SortRows();
  // The last sort's order, when the same records are sorted again by the same keys or by
  // them all turned; false when it does not serve.
  bool TakeSortMemo(uint64_t Ranks);
  // Whether the records to come can be sorted with them without being made: every record
  // lies on the shared row the search gave it, none filtered or arranged.
  bool CanSortPending() const;
  // Sorts the store's places, those to come included, by SortKeys (the store's order
  // when there are none) from their shared rows, and shows that order with records only
  // for those made (a sparse order).
  void SortPendingRows();
  void RenumberRows();
  void DisabledStateChanged(bool enabled);

  TDataRow* NewRow();

  TFields* fields_;
  TFields* aggFields_;
  TFieldDefs* fieldDefs_;
  std::vector<TDataSource*> dataSources_;
  // The records live in blocks that are freed together when the store is cleared.
  std::vector<TRowBlock> blocks_;
  size_t blockUsed_ = 0;
  size_t blockCap_ = 0;          // rows the last block holds
  std::vector<TDataRow*> rows_;  // the store, in its own order
  // The visible records in order: after a sort of records to come (SortPendingRows) a
  // sparse order of the store's places, whose records are made when something keeps one
  // (MakePlaceRecord), the window showing the others passing; what needs them all (a
  // filter, an edit of the store, a walk of the lines) makes the rest (MakeSparseRows).
  TVisibleOrder order_;
  // The last sort: the records it was given, their order and where neighbours tie, kept
  // while no record comes, goes or changes (the store version after it) and the text
  // order stays. The same records sorted again by the same keys, or by the same keys each
  // turned (a title's second click), take that order or turn it with no value read.
  struct TSortMemo {
    std::vector<TSortKey> Keys;
    // Input stays empty where the records given were the store's own order (rows_, which
    // changes only with the store version): a large book's first sort then copies 8 MB less.
    bool InputWasStore = false;
    std::vector<TDataRow*> Input, Sorted;
    // The order as places in the store, where it was sparse (Sorted and Input stay empty):
    // the store's places are its input.
    std::vector<uint32_t> SortedPlaces;
    std::vector<uint64_t> Ties;  // bit i: Sorted[i] ties with Sorted[i - 1]
    uint64_t Version = 0, Ranks = 0;
  };
  std::unique_ptr<TSortMemo> sortMemo_;
  std::vector<TDataRow*> bySerial_;  // by Serial - serialBase_; null once deleted
  int64_t serialBase_ = 1;
  int64_t nextSerial_ = 1;
  std::shared_ptr<const void> sharedKeep_;
  std::vector<const TSharedColumn*> sharedColumns_;
  size_t sharedEnd_ = 0;  // one past the highest shared row
  // Every record's Pos is its place in rows_, as a search's records are made: the order
  // that keeps them needs no renumbering. Any other change to the records ends it.
  bool rowsPlaced_ = false;
  // Each record's shared row as a search made them, while no change to the records ended it.
  bool sharedPlaced_ = false;
  std::vector<uint32_t> placedShared_;
  // The records changed otherwise than a search makes them.
  void ForgetPlacement() { rowsPlaced_ = sharedPlaced_ = false; }
  // The record of a sparse order's place to come, shown at Pos: made as the search would
  // have made it, unseen by anything that watches the store (the records and their order
  // stay what they were, so that a second click still turns the first's order).
  TDataRow* MakePlaceRecord(uint32_t Place, size_t Pos);
  // Makes the records of the places to come of a sparse order, taking those made already.
  void MakeSparseRows();
  // The same, each record then numbered at its place in the order shown, which is not
  // built again: a walk that made a share of them goes on where it was.
  void MakeSparseRowsAsShown();
  // A record from the blocks with a serial of its own, in no list but by serial.
  TDataRow* TakeRecord();
  // The records of the last result cleared: the same rows found again are taken back
  // rather than made anew, and what they hold is freed when the program is idle.
  struct TRetiredStore;
  std::shared_ptr<TRetiredStore> retired_;
  bool TakeBackRetired(const std::shared_ptr<const void>& Keep, const std::vector<const TSharedColumn*>& Columns,
                       const uint32_t* Rows, size_t Count, const int64_t* Keys);
  uint64_t storeVersion_ = 0;
  // The shared rows of the visible records, those still to come among them, each once,
  // and the visible records holding values of their own (edited, inserted), for walks
  // over a whole column: made when asked, for the store version it names.
  mutable std::vector<uint32_t> sharedOrder_;
  mutable std::vector<const TDataRow*> ownVisible_;
  mutable uint64_t sharedOrderVersion_ = 0;
  // Those shared rows, no record made for the rows still to come (the list the search
  // gave when its records are as it made them); ownVisible_ then names the others.
  const std::vector<uint32_t>& VisibleSharedRows() const;
  // The same rows as a set, by shared row (StoredRowSet).
  mutable std::vector<uint64_t> sharedSet_;
  mutable uint64_t sharedSetVersion_ = 0;
  void StoreChanged();

  // A walk with Next lets the window's first slot go at every step: a vector moved all the
  // others for it, a third of the time a sorted million took to read.
  std::deque<TSlot> window_;
  int bufferCount_ = 0;
  int activeRecord_ = 0;
  int editSlot_ = -1;
  std::vector<Variant> editValues_;   // the record being edited or inserted
  TDataRow* insertBefore_ = nullptr;  // where an inserted record goes (null: the end)
  // Where a new record left untouched ends: the record an insert began on (null after an
  // append: the last record), and its row in the window.
  TDataRow* insertFrom_ = nullptr;
  int insertFromSlot_ = 0;
  TSlot* calcSlot_ = nullptr;      // while OnCalcFields runs
  TDataRow* filterRow_ = nullptr;  // while OnFilterRecord runs
  TDataRow* instantReadRow_ = nullptr;
  TDataSetField* dataSetField_ = nullptr;
  size_t readRows_ = SIZE_MAX;
  bool rowsPending_ = false;
  // The result's shared rows while records are still to come for some (SetRowsPending).
  std::vector<uint32_t> pendingShared_;
  size_t pendingMade_ = 0;
  const int64_t* pendingKeys_ = nullptr;
  // The records to come are known shared rows, the records made so far in the order made.
  bool PendingRowsKnown() const { return rowsPending_ && !pendingShared_.empty(); }
  int calcFieldCount_ = 0;

  TDataSetState state_ = dsInactive;
  TDataSetState disableState_ = dsInactive;
  TDataEvent enableEvent_ = deDataSetChange;
  TUpdateCounter disableCount_;
  TUpdateCounter scrollHold_;
  TBookmarkStr heldAt_;        // where the data set stood when the first hold began
  bool heldScrolled_ = false;  // a scroll was held
  bool bof_ = true, eof_ = true;
  bool modified_ = false;
  bool readOnly_ = false;
  bool defaultFields_ = false;
  bool autoCalcFields_ = true;
  bool streamedActive_ = false;
  bool internalOpenComplete_ = false;
  bool closePending_ = false;  // the state is inactive, FinishClose to come
  bool filtered_ = false;
  AnsiString filter_;
  TFilterOptions filterOptions_;
  TFilterRecordEvent onFilterRecord_;
  std::shared_ptr<TFilterExpr> filterExpr_;
};

// A data set of its own records, defined by FieldDefs (CreateDataSet) and kept in memory.
class TClientDataSet : public TDataSet {
  BRI_CLASS(TClientDataSet, TDataSet)
 public:
  explicit TClientDataSet(TComponent* AOwner) : TDataSet(AOwner) {}
  // Opens an empty data set with the fields of FieldDefs (or of the persistent fields).
  void CreateDataSet();
  void EmptyDataSet();
  bool ReadOnly() const { return readOnlyFlag_; }
  void SetReadOnly(bool v) {
    readOnlyFlag_ = v;
    SetReadOnlyDataSet(v);
  }

 protected:
  void InternalOpen() override;
  void InternalClose() override;

 private:
  std::vector<std::vector<Variant>> kept_;
  bool readOnlyFlag_ = false;
};

// ---------------------------------------------------------------------------------
// Data sources and data links

class TDataSource : public TComponent {
  BRI_CLASS(TDataSource, TComponent)
 public:
  explicit TDataSource(TComponent* AOwner);
  ~TDataSource() override { BeforeDestructionOnce(); }
  void BeforeDestruction() override;

  TDataSet* DataSet() const { return dataSet_; }
  void SetDataSet(TDataSet* ADataSet);
  TDataSetState State() const { return state_; }
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool Value);
  bool AutoEdit() const { return autoEdit_; }
  void SetAutoEdit(bool Value) { autoEdit_ = Value; }
  // Starts editing when AutoEdit and the data set is browsing.
  void Edit();
  bool IsLinkedTo(TDataSet* ADataSet) const;
  int DataLinkCount() const { return static_cast<int>(dataLinks_.size()); }
  TDataLink* DataLinks(int i) const { return dataLinks_[i]; }

  TDataChangeEvent OnDataChange;
  TNotifyEvent OnStateChange;
  TNotifyEvent OnUpdateData;

  void Notification(TComponent* AComponent, TOperation Operation) override;
  static void Publish(TPublisher<TDataSource>& p);

 private:
  friend class TDataSet;
  friend class TDataLink;
  void AddDataLink(TDataLink* DataLink);
  void RemoveDataLink(TDataLink* DataLink);
  void DataEvent(TDataEvent Event, NativeInt Info);
  // False once what it told freed the source.
  bool NotifyDataLinks(TDataEvent Event, NativeInt Info);
  void SetState(TDataSetState Value);
  void UpdateState();

  TDataSet* dataSet_ = nullptr;
  std::vector<TDataLink*> dataLinks_;
  TDataSetState state_ = dsInactive;
  bool enabled_ = true;
  bool autoEdit_ = true;
};

class TDataLink : public TPersistent {
  BRI_CLASS(TDataLink, TPersistent)
 public:
  TDataLink() = default;
  ~TDataLink() override;
  void BeforeDestruction() override;

  bool Active() const { return active_; }
  bool Editing() const { return editing_; }
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool Value);
  // The link's window: ActiveRecord is the current record's index in it.
  int ActiveRecord() const;
  void SetActiveRecord(int Value);
  int BufferCount() const { return bufferCount_; }
  void SetBufferCount(int Value);
  int RecordCount() const;
  TDataSource* DataSource() const { return dataSource_; }
  void SetDataSource(TDataSource* ADataSource);
  TDataSet* DataSet() const;
  bool DataSourceFixed() const { return dataSourceFixed_; }
  void SetDataSourceFixed(bool v) { dataSourceFixed_ = v; }
  bool VisualControl() const { return visualControl_; }
  void SetVisualControl(bool v) { visualControl_ = v; }
  bool Bof() const;
  bool Eof() const;
  // Starts editing through the data source; true when the link is then editing.
  bool Edit();
  void UpdateRecord();
  int MoveBy(int Distance);
  virtual bool ExecuteAction(TBasicAction* Action);
  virtual bool UpdateAction(TBasicAction* Action);

 protected:
  friend class TDataSource;
  friend class TDataSet;
  virtual void ActiveChanged() {}
  virtual void CheckBrowseMode() {}
  virtual void DataEvent(TDataEvent Event, NativeInt Info);
  virtual void DataSetChanged() { RecordChanged(nullptr); }
  virtual void DataSetScrolled(int /*Distance*/) { DataSetChanged(); }
  virtual void EditingChanged() {}
  virtual void FocusControl(TField** /*Field*/) {}
  virtual void LayoutChanged() { DataSetChanged(); }
  virtual void RecordChanged(TField* /*Field*/) {}
  virtual void UpdateData() {}
  int FirstRecord() const { return firstRecord_; }

 private:
  void UpdateState();
  void SetActive(bool Value);
  void SetEditing(bool Value);
  void UpdateRange();

  TDataSource* dataSource_ = nullptr;
  int firstRecord_ = 0;
  int bufferCount_ = 1;
  bool active_ = false;
  bool editing_ = false;
  bool readOnly_ = false;
  bool updating_ = false;
  bool dataSourceFixed_ = false;
  bool visualControl_ = false;
  // Tells the routines of this link that are calling out whether what they called freed it.
  TWalkGuard walks_;
};

// How a field data link gives its control the focus; the controls layer installs it.
using TDataControlFocusHook = bool (*)(TComponent* Control);
void SetDataControlFocusHook(TDataControlFocusHook Hook);

// The link of a control that shows one field.
class TFieldDataLink : public TDataLink {
  BRI_CLASS(TFieldDataLink, TDataLink)
 public:
  TFieldDataLink() = default;

  TField* Field() const { return field_; }
  const AnsiString& FieldName() const { return fieldName_; }
  void SetFieldName(const AnsiString& Value);
  TComponent* Control() const { return control_; }
  void SetControl(TComponent* Value) { control_ = Value; }
  bool CanModify() const;
  bool Editing() const { return editing_; }
  bool Edit();
  // The control's text changed: UpdateData will write it.
  void Modified() { modified_ = true; }
  bool IsModified() const { return modified_; }
  // Forgets the control's change and shows the field again.
  void Reset() { RecordChanged(nullptr); }

  TNotifyEvent OnDataChange;
  TNotifyEvent OnEditingChange;
  TNotifyEvent OnUpdateData;
  TNotifyEvent OnActiveChange;

 protected:
  void ActiveChanged() override;
  void EditingChanged() override;
  void FocusControl(TField** Field) override;
  void LayoutChanged() override;
  void RecordChanged(TField* Field) override;
  void UpdateData() override;

 private:
  void SetField(TField* Value);
  void SetFieldEditing(bool Value);
  void UpdateField();

  TField* field_ = nullptr;
  AnsiString fieldName_;
  TComponent* control_ = nullptr;
  bool editing_ = false;
  bool modified_ = false;
};
