/*
 * Turns the values of a data set's fields into typed data and text, and back. A read goes through
 * TField::GetData to the owning data set; a write ends in TField::SetData, usually after the
 * class's Canonical has converted the input and checked its range. TFieldDef picks a field class
 * for a data type and builds the field, and TField::SetDataSet then ties it to a data set and its
 * TFields list. Changes to structure, such as kind, size or lookup links, require a closed data
 * set, while changes to appearance are announced to an open one through DataEvent. Failures are
 * raised through DatabaseError, so a value that is refused never reaches the data set.
 */
#include "platform/data/db.h"

#include "platform/core/encoding.h"
#include "platform/core/owned.h"
#include "platform/core/streams.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

// Messages with a % placeholder are filled in by DatabaseErrorFmt, so the arguments at each call
// must match the placeholders in number, type and order.
const char* const SFieldNotFound = "Field '%s' not found";
const char* const SDataSetOpen = "Cannot perform this operation on an open dataset";
const char* const SDataSetClosed = "Cannot perform this operation on a closed dataset";
const char* const SNotEditing = "Dataset not in edit or insert mode";
const char* const SDataSetReadOnly = "Cannot modify a read-only dataset";
const char* const SDataSetEmpty = "Cannot perform this operation on an empty dataset";
const char* const SFieldReadOnly = "Field '%s' cannot be modified";
const char* const SFieldRequired = "Field '%s' must have a value";
const char* const SFieldAccessError = "Cannot access field '%s' as type %s";
const char* const SNotABoolean = "'%s' is not a valid boolean value";
const char* const SInvalidIntegerValue = "'%s' is not a valid integer value for field '%s'";
const char* const SInvalidFloatValue = "'%s' is not a valid floating point value for field '%s'";
// Takes the value, the field name, the low limit and the high limit, in that order; the three
// numbers must be passed as doubles because of %g.
const char* const SFieldRangeError = "%g is not a valid value for field '%s'. The allowed range is %g to %g";
const char* const SRecordNotFound = "Record not found";
const char* const SBookmarkNotFound = "Bookmark not found";
const char* const SCircularDataLink = "Circular datalinks are not allowed";
const char* const SDuplicateFieldName = "Duplicate field name '%s'";
const char* const SDataSourceChange = "DataSource cannot be changed";
const char* const SLookupInfoError = "Lookup information for field '%s' is incomplete";
const char* const SFieldIndexError = "Field index out of range";
const char* const SPropDefByLookup = "Property already defined by lookup field";
const char* const STextTrue = "True";
const char* const STextFalse = "False";
const char* const SInvalidFilter = "Invalid filter expression: %s";
const char* const SParameterNotFound = "Parameter '%s' not found";
const char* const SInCalcFields = "Cannot perform this operation while calculating fields";
const char* const SInFilterRecord = "Cannot perform this operation while filtering records";

// Does not return. Lookups such as ParamByName rely on this when they use a pointer straight after
// the failure branch. A component without a name adds no prefix to the message.
void DatabaseError(const AnsiString& Message, TComponent* Component) {
  if (Component && !Component->Name().empty()) throw EDatabaseError(Component->Name() + ": " + Message);
  throw EDatabaseError(Message);
}

// The message is formatted before the component name is put in front, so a % inside that name is
// not read as a placeholder.
void DatabaseErrorFmt(const AnsiString& Message, std::initializer_list<TVarRec> Args, TComponent* Component) {
  DatabaseError(Format(Message, Args), Component);
}

// Takes one name from a list separated by semicolons and moves Pos, which counts from 1, to the
// start of the next. With "A;B" and Pos 1 it returns "A" and sets Pos to 3; the next call returns
// "B" and sets Pos to 4, past the end. Callers loop while Pos is at most the length. Two
// semicolons in a row give an empty name.
AnsiString ExtractFieldName(const AnsiString& Fields, int& Pos) {
  int i = Pos;
  const int n = static_cast<int>(Fields.size());
  while (i <= n && Fields[i - 1] != ';') ++i;
  AnsiString r = Trim(Fields.substr(Pos - 1, i - Pos));
  // Steps over the separator, so the next call starts on a name and not on the semicolon.
  if (i <= n && Fields[i - 1] == ';') ++i;
  Pos = i;
  return r;
}

// ---------------------------------------------------------------------------------
// Text order and patterns

namespace {

// Folds a to z only. Bytes above 127 stay as they are, since they may be halves of a two-byte
// character.
inline unsigned char FoldAscii(unsigned char c) { return (c >= 'a' && c <= 'z') ? c - 32 : c; }

}  // namespace

// Sort order for two field values. Null and empty Variants count as equal to each other and come
// before everything else, so the comparisons below do not have to deal with them.
int CompareFieldValues(const Variant& a, const Variant& b) {
  const bool an = a.IsNull() || a.IsEmpty(), bn = b.IsNull() || b.IsEmpty();
  if (an || bn) return an == bn ? 0 : (an ? -1 : 1);
  const AnsiString* sa = a.StrData();
  const AnsiString* sb = b.StrData();
  // When both sides hold narrow text it is compared in place, without making copies.
  if (sa && sb) return CompareCollatedText(*sa, *sb);
  // Text held in another form, such as wide strings, is converted first so that it follows the
  // same collation as narrow text.
  if (VarIsStr(a) && VarIsStr(b)) return CompareCollatedText(VarToStr(a), VarToStr(b));
  return VarCompareForSort(a, b, true);
}

namespace {

// The length of the code page 936 character at i (one or two bytes).
size_t CharLength(const AnsiString& s, size_t i) {
  // A lead byte that is the last byte of the text counts as one character, so a caller stepping by
  // this length cannot run past the end.
  return IsDBCSLeadByte(static_cast<unsigned char>(s[i])) && i + 1 < s.size() ? 2 : 1;
}

// Compares one character of text with one of the pattern. Two-byte characters must match exactly:
// their second byte can have the value of an ASCII letter, and folding it would make different
// characters equal.
bool SameLikeChar(const AnsiString& t, size_t ti, size_t tn, const AnsiString& p, size_t pi, size_t pn) {
  if (pn != tn) return false;
  if (pn == 1) return FoldAscii(static_cast<unsigned char>(p[pi])) == FoldAscii(static_cast<unsigned char>(t[ti]));
  return p.compare(pi, 2, t, ti, 2) == 0;
}

}  // namespace

// Greedy, going back only to the last % seen: whatever an earlier % matched, a later
// one can match as well, so trying its other lengths never finds more. At most text
// characters times pattern characters steps, where trying every length of every %
// took exponential time.
bool MatchLikePattern(const AnsiString& t, const AnsiString& p) {
  const size_t npos = AnsiString::npos;
  // starP is the pattern position just after the last % seen, with npos meaning none so far. starT
  // is the text position up to which that % has matched.
  size_t ti = 0, pi = 0, starP = npos, starT = 0;
  auto isStar = [&](size_t i) { return p[i] == '%' || p[i] == '*'; };
  while (ti < t.size()) {
    if (pi < p.size() && isStar(pi)) {
      while (pi < p.size() && isStar(pi)) ++pi;
      // Remembers where to resume after a mismatch. The % first matches nothing, and the fallback
      // below makes it longer when needed.
      starP = pi;
      starT = ti;
      continue;
    }
    if (pi < p.size()) {
      // Both positions move by whole characters. Otherwise the second byte of a two-byte character
      // could be taken for the wildcard '_'.
      const size_t tn = CharLength(t, ti), pn = CharLength(p, pi);
      // A single-character wildcard uses up one whole character of text, which may be two bytes,
      // and one byte of pattern.
      if (p[pi] == '_' || p[pi] == '?' || SameLikeChar(t, ti, tn, p, pi, pn)) {
        ti += tn;
        pi += pn;
        continue;
      }
    }
    // With no % to fall back on, the first mismatch settles the result.
    if (starP == npos) return false;
    // Lets the last % take one more character and tries the rest again. For "abcbd" against
    // "a%bd", the % first matches nothing and fails at "c", then takes "b" and fails again, then
    // takes "bc", after which "bd" matches.
    starT += CharLength(t, starT);
    ti = starT;
    pi = starP;
  }
  while (pi < p.size() && isStar(pi)) ++pi;
  // The text is used up here, so the pattern matches only if nothing but % or * was left in it. An
  // empty pattern therefore matches only an empty text.
  return pi == p.size();
}

// ---------------------------------------------------------------------------------
// Field definitions

TFieldDef::TFieldDef(TCollection* ACollection) : TCollectionItem(ACollection) {}

// ---------------------------------------------------------------------------------
// TParam, TParams

void TParam::Assign(TPersistent* Source) {
  // Copies name, type and value from another TParam. A source of a different class, or null, is
  // handed to the base class.
  if (auto* p = dynamic_cast<TParam*>(Source)) {
    name_ = p->name_;
    dataType_ = p->dataType_;
    value_ = p->value_;
    return;
  }
  TCollectionItem::Assign(Source);
}

// The value is not among the published properties; Assign is what copies it.
void TParam::Publish(TPublisher<TParam>& p) {
  p.Prop("Name", &TParam::Name, &TParam::SetName);
  p.Prop("DataType", &TParam::DataType, &TParam::SetDataType);
}

// Adds a parameter without looking for one of the same name. If names repeat, FindParam returns
// the one with the lowest index.
TParam* TParams::CreateParam(TFieldType DataType, const AnsiString& Name) {
  TParam* p = static_cast<TParam*>(Add());
  p->SetDataType(DataType);
  p->SetName(Name);
  return p;
}

// Ignores case and returns null when nothing matches. ParamByName is the variant that raises an
// error instead.
TParam* TParams::FindParam(const AnsiString& Name) const {
  for (int i = 0; i < Count(); ++i)
    if (AnsiSameText(Items(i)->Name(), Name)) return Items(i);
  return nullptr;
}

TParam* TParams::ParamByName(const AnsiString& Name) const {
  TParam* p = FindParam(Name);
  if (!p) DatabaseErrorFmt(SParameterNotFound, {Name});
  return p;
}

void TFieldDef::Publish(TPublisher<TFieldDef>& p) {
  p.Prop("Name", &TFieldDef::Name, &TFieldDef::SetName);
  p.Prop("DataType", &TFieldDef::DataType, &TFieldDef::SetDataType);
  p.Prop("Size", &TFieldDef::Size, &TFieldDef::SetSize);
  p.Prop("Precision", &TFieldDef::Precision, &TFieldDef::SetPrecision);
  p.Prop("Required", &TFieldDef::Required, &TFieldDef::SetRequired);
}

// Several data types share one class here, for example the binary types that map to TBlobField.
// The class alone therefore does not identify the type, and CreateField writes the exact one back
// where it matters. An unlisted type gives a plain TField.
TClass TFieldDef::FieldClass() const {
  switch (dataType_) {
    case ftString:
    case ftFixedChar:
    case ftGuid: return TStringField::StaticClass();
    case ftWideString: return TWideStringField::StaticClass();
    case ftSmallint: return TSmallintField::StaticClass();
    case ftInteger: return TIntegerField::StaticClass();
    case ftWord: return TWordField::StaticClass();
    case ftAutoInc: return TAutoIncField::StaticClass();
    case ftLargeint: return TLargeintField::StaticClass();
    case ftBoolean: return TBooleanField::StaticClass();
    case ftFloat: return TFloatField::StaticClass();
    case ftCurrency: return TCurrencyField::StaticClass();
    case ftBCD: return TBCDField::StaticClass();
    case ftFMTBcd: return TFMTBCDField::StaticClass();
    case ftDate: return TDateField::StaticClass();
    case ftTime: return TTimeField::StaticClass();
    case ftDateTime: return TDateTimeField::StaticClass();
    case ftTimeStamp: return TSQLTimeStampField::StaticClass();
    case ftMemo:
    case ftFmtMemo:
    case ftOraClob: return TMemoField::StaticClass();
    case ftGraphic: return TGraphicField::StaticClass();
    case ftDataSet: return TDataSetField::StaticClass();
    case ftBlob:
    case ftBytes:
    case ftVarBytes:
    case ftTypedBinary:
    case ftParadoxOle:
    case ftDBaseOle:
    case ftOraBlob: return TBlobField::StaticClass();
    default: return TField::StaticClass();
  }
}

// Builds a field from this definition, with Owner handed to the new object. The class constructor
// sets its own defaults first, and the definition then overrides them, so the order of the steps
// below matters.
TField* TFieldDef::CreateField(TComponent* Owner) {
  TField* f = static_cast<TField*>(FieldClass()->NewInstance(Owner));
  // A class whose constructor leaves the type unknown takes it from the definition.
  if (f->DataType() == ftUnknown) f->SetDataType(dataType_);
  if (dataType_ == ftFixedChar && Is<TStringField>(f)) static_cast<TStringField*>(f)->SetFixedChar(true);
  // These types share TMemoField or TBlobField, whose constructors set ftMemo and ftBlob. Without
  // this step, an ftOraClob field would report ftMemo.
  if (dataType_ == ftFmtMemo || dataType_ == ftOraClob || dataType_ == ftBytes || dataType_ == ftVarBytes ||
      dataType_ == ftTypedBinary || dataType_ == ftOraBlob || dataType_ == ftParadoxOle || dataType_ == ftDBaseOle)
    f->SetDataType(dataType_);
  // A size of zero means the definition gives none, so a string field keeps the 20 from its
  // constructor. The member is written directly, without the closed-data-set check in SetSize.
  if (size_ > 0 || Is<TStringField>(f)) f->size_ = size_ > 0 ? size_ : f->size_;
  f->SetRequired(required_);
  if (readOnly_) f->readOnly_ = true;
  // Zero keeps the default precision of the class. TFloatField also limits the number to its own
  // range, so the result can differ from the definition.
  if (precision_ > 0) {
    if (auto* x = dynamic_cast<TFloatField*>(f)) x->SetPrecision(precision_);
    if (auto* x = dynamic_cast<TBCDField*>(f)) x->SetPrecision(precision_);
    if (auto* x = dynamic_cast<TFMTBCDField*>(f)) x->SetPrecision(precision_);
  }
  // Nothing here attaches the field to a data set. The check for duplicate names happens later, in
  // SetDataSet.
  f->SetFieldName(name_);
  return f;
}

TFieldDefs::TFieldDefs(TPersistent* AOwner) : TOwnedCollection(AOwner, TFieldDef::StaticClass()) {}

// The name is tested, ignoring case, before an item is created, so a refused call leaves the
// collection unchanged.
void TFieldDefs::Add(const AnsiString& Name, TFieldType DataType, int Size, bool Required) {
  if (IndexOf(Name) >= 0)
    DatabaseErrorFmt(SDuplicateFieldName, {Name},
                     Is<TComponent>(GetOwner()) ? static_cast<TComponent*>(GetOwner()) : nullptr);
  TFieldDef* d = AddFieldDef();
  d->SetName(Name);
  d->SetDataType(DataType);
  d->SetSize(Size);
  d->SetRequired(Required);
}

// Ignores case and returns -1 when the name is missing; Add depends on that to detect duplicates.
int TFieldDefs::IndexOf(const AnsiString& Name) const {
  for (int i = 0; i < Count(); ++i)
    if (AnsiSameText(Items(i)->Name(), Name)) return i;
  return -1;
}

// Raises an error for an unknown name instead of returning null. The owner is passed along, if it
// is a component, so that the message can name it.
TFieldDef* TFieldDefs::Find(const AnsiString& Name) const {
  int i = IndexOf(Name);
  if (i < 0)
    DatabaseErrorFmt(SFieldNotFound, {Name},
                     Is<TComponent>(const_cast<TFieldDefs*>(this)->GetOwner())
                         ? static_cast<TComponent*>(const_cast<TFieldDefs*>(this)->GetOwner())
                         : nullptr);
  return Items(i);
}

// Loads the definitions from the owning data set once. The flag is set after the load, so if that
// throws, the next call tries again.
void TFieldDefs::Update() {
  if (updated_) return;
  if (auto* ds = dynamic_cast<TDataSet*>(GetOwner())) ds->InternalInitFieldDefs();
  updated_ = true;
}

// ---------------------------------------------------------------------------------
// TField

TField::TField(TComponent* AOwner) : TComponent(AOwner) {
  // Accepts every byte until a subclass narrows the set, as the numeric fields do. The counter is
  // an int because an unsigned char could not reach 256 and the loop would not end.
  for (int c = 0; c < 256; ++c) validChars_.Include(static_cast<unsigned char>(c));
}

// The defaults given here need to agree with the values a new field starts with. Subclasses that
// start with another value publish the property again with their own default, as TNumericField
// does for Alignment.
void TField::Publish(TPublisher<TField>& p) {
  p.Prop("Alignment", &TField::Alignment, &TField::SetAlignment).Default(taLeftJustify);
  p.Prop("DefaultExpression", &TField::DefaultExpression, &TField::SetDefaultExpression);
  p.Prop("DisplayLabel", &TField::DisplayLabel, &TField::SetDisplayLabel)
      .Stored(
          std::function<bool(TObject*)>([](TObject* o) { return !static_cast<TField*>(o)->displayLabel_.empty(); }));
  // Zero or less stands for a width that was not set.
  p.Prop("DisplayWidth", &TField::DisplayWidth, &TField::SetDisplayWidth)
      .Stored(std::function<bool(TObject*)>([](TObject* o) { return static_cast<TField*>(o)->displayWidth_ > 0; }));
  p.Prop("EditMask", &TField::EditMask, &TField::SetEditMask);
  p.Prop("FieldKind", &TField::FieldKind, &TField::SetFieldKind).Default(fkData);
  p.Prop("FieldName", &TField::FieldName, &TField::SetFieldName);
  p.Prop("KeyFields", &TField::KeyFields, &TField::SetKeyFields);
  p.Reference("LookupDataSet", &TField::LookupDataSet, &TField::SetLookupDataSet);
  p.Prop("LookupKeyFields", &TField::LookupKeyFields, &TField::SetLookupKeyFields);
  p.Prop("LookupResultField", &TField::LookupResultField, &TField::SetLookupResultField);
  p.Prop("LookupCache", &TField::LookupCache, &TField::SetLookupCache).Default(0);
  p.Prop("Origin", &TField::Origin, &TField::SetOrigin);
  p.Prop("ProviderFlags", &TField::ProviderFlags, &TField::SetProviderFlags)
      .Default(TProviderFlags{pfInUpdate, pfInWhere}.Mask());
  p.Prop("ReadOnly", &TField::ReadOnly, &TField::SetReadOnly).Default(0);
  p.Prop("Required", &TField::Required, &TField::SetRequired).Default(0);
  p.Prop("Visible", &TField::Visible, &TField::SetVisible).Default(1);
  p.Event("OnChange", &TField::OnChange);
  p.Event("OnGetText", &TField::OnGetText);
  p.Event("OnSetText", &TField::OnSetText);
  p.Event("OnValidate", &TField::OnValidate);
}

void TField::BeforeDestruction() {
  if (dataSet_) {
    // An open data set may still be using this field, so it is closed first, unless it is being
    // destroyed itself. TFields::Clear sets dataSet_ to null beforehand, which skips this whole
    // block.
    if (dataSet_->Active() && !dataSet_->ComponentState().Contains(csDestroying)) dataSet_->Close();
    dataSet_->fields_->Remove(this);
    dataSet_ = nullptr;
  }
  TComponent::BeforeDestruction();
}

// Drops the pointer when the lookup data set goes away. This works because SetLookupDataSet
// registers for the notification.
void TField::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == lookupDataSet_) lookupDataSet_ = nullptr;
}

// Moves the field to another data set, or detaches it when given null. The checks on both data
// sets and on the name come before the first change, so a failure leaves the field where it was.
void TField::SetDataSet(TDataSet* ADataSet) {
  if (ADataSet == dataSet_) return;
  if (dataSet_) dataSet_->CheckInactive();
  if (ADataSet) {
    ADataSet->CheckInactive();
    // A field without a name passes this test; SetFieldName checks the name when it is given one
    // later.
    if (!fieldName_.empty() && ADataSet->FindField(fieldName_))
      DatabaseErrorFmt(SDuplicateFieldName, {fieldName_}, ADataSet);
  }
  if (dataSet_) dataSet_->fields_->Remove(this);
  dataSet_ = nullptr;
  if (ADataSet) {
    ADataSet->fields_->Add(this);
    dataSet_ = ADataSet;
  }
}

TComponent* TField::GetParentComponent() const { return dataSet_; }

// A parent that is not a data set becomes null in the cast, and that detaches the field.
void TField::SetParentComponent(TComponent* Value) { SetDataSet(dynamic_cast<TDataSet*>(Value)); }

void TField::SetFieldName(const AnsiString& v) {
  // A change of case only is accepted without a search. A name used by another field of the data
  // set raises an error before fieldName_ is touched.
  if (dataSet_ && !AnsiSameText(v, fieldName_)) {
    TField* other = dataSet_->FindField(v);
    if (other && other != this) DatabaseErrorFmt(SDuplicateFieldName, {v}, dataSet_);
  }
  fieldName_ = v;
}

// Gives -1 for a field that belongs to no data set.
int TField::Index() const { return dataSet_ ? dataSet_->fields_->IndexOf(this) : -1; }

// Has no effect without a data set. SetFieldIndex brings an out-of-range value back to the nearest
// end.
void TField::SetIndex(int Value) {
  if (dataSet_) dataSet_->fields_->SetFieldIndex(this, Value);
}

// The comparison comes first, so setting the same kind again is allowed while the data set is
// open.
void TField::SetFieldKind(TFieldKind v) {
  if (v == fieldKind_) return;
  if (dataSet_) dataSet_->CheckInactive();
  fieldKind_ = v;
}

void TField::SetDisplayLabel(const AnsiString& v) {
  // A label equal to the field name is kept as empty, which the Stored test in Publish treats as
  // not set.
  displayLabel_ = v == fieldName_ ? AnsiString() : v;
  PropertyChanged(true);
}

void TField::SetDisplayWidth(int v) {
  displayWidth_ = v;
  PropertyChanged(true);
}

void TField::SetAlignment(TAlignment v) {
  if (v == alignment_) return;
  alignment_ = v;
  PropertyChanged(false);
}

void TField::SetVisible(bool v) {
  if (v == visible_) return;
  visible_ = v;
  PropertyChanged(true);
}

void TField::SetReadOnly(bool v) {
  if (v == readOnly_) return;
  readOnly_ = v;
  PropertyChanged(true);
}

void TField::SetSize(int v) {
  if (dataSet_) dataSet_->CheckInactive();
  size_ = v;
}

void TField::SetEditMask(const AnsiString& v) {
  editMask_ = v;
  PropertyChanged(false);
}

void TField::SetKeyFields(const AnsiString& v) {
  if (dataSet_) dataSet_->CheckInactive();
  keyFields_ = v;
}
// The old data set must stop notifying this field and the new one must start. Without that
// registration, the pointer would be left dangling after the lookup data set is destroyed.
void TField::SetLookupDataSet(TDataSet* v) {
  if (dataSet_) dataSet_->CheckInactive();
  if (lookupDataSet_) lookupDataSet_->RemoveFreeNotification(this);
  lookupDataSet_ = v;
  if (v) v->FreeNotification(this);
}
void TField::SetLookupKeyFields(const AnsiString& v) {
  if (dataSet_) dataSet_->CheckInactive();
  lookupKeyFields_ = v;
}
void TField::SetLookupResultField(const AnsiString& v) {
  if (dataSet_) dataSet_->CheckInactive();
  lookupResultField_ = v;
}

// Tells whether the value may be edited. A data field must be writable, have a positive field
// number and sit in a data set that can be modified. Kinds other than data and lookup always give
// false, which is how aggregate fields come out as not editable.
bool TField::CanModify() const {
  if (!dataSet_) return false;
  if (fieldKind_ == fkData) return !readOnly_ && fieldNo_ > 0 && dataSet_->CanModify();
  if (fieldKind_ == fkLookup) {
    if (readOnly_ || !dataSet_->CanModify()) return false;
    // A lookup field is editable only if each of its key fields is. One read-only key is enough to
    // lock it.
    for (TField* k : dataSet_->GetFieldList(keyFields_))
      if (!k->CanModify()) return false;
    return true;
  }
  return false;
}

const Variant& TField::GetData() const {
  // Static because the function returns a reference: a local null would be gone by the time the
  // caller read it.
  static const Variant null = Null();
  if (!dataSet_) return null;
  return dataSet_->FieldValue(this);
}

// Passes the value on without converting or checking it, so callers must already have put it in
// the form the field stores.
void TField::SetData(const Variant& v) {
  if (!dataSet_) DatabaseErrorFmt("Field '%s' has no dataset", {DisplayName()});
  dataSet_->SetFieldValue(this, v);
}

// An empty Variant counts as null too, and the readers below follow the same rule.
bool TField::IsNull() const {
  const Variant& v = GetData();
  return v.IsNull() || v.IsEmpty();
}

// The cast matters for bytes above 127, which would be negative where char is signed.
bool TField::IsValidChar(char InputChar) const { return validChars_.Contains(static_cast<unsigned char>(InputChar)); }

// Reads the earlier value by switching the data set to dsOldValue for the length of one GetData
// call. The guard restores the state even if the read throws. The result is returned by value, so
// it is copied before the state is put back.
Variant TField::OldValue() const {
  if (!dataSet_) return Null();
  TDataSetState s = dataSet_->SetTempState(dsOldValue);
  auto done = Finally([&] { dataSet_->RestoreState(s); });
  return GetData();
}

// Short text that stands in for the content of a field. For TMemoField it is "(Memo)" when the
// value is null and "(MEMO)" when there is one, so the case of the letters shows whether there is
// data.
AnsiString TField::GetClassDesc() const {
  AnsiString name = ClassName();
  if (!name.empty() && name[0] == 'T') name.erase(0, 1);
  // The length test keeps a class called just "Field" from being cut down to nothing.
  if (name.size() > 5 && name.compare(name.size() - 5, 5, "Field") == 0) name.erase(name.size() - 5);
  AnsiString r = "(" + name + ")";
  if (!IsNull()) r = AnsiUpperCase(r);
  return r;
}

void TField::AccessError(const char* TypeName) const { DatabaseErrorFmt(SFieldAccessError, {DisplayName(), TypeName}); }

WideString TField::AnsiToWideText(const AnsiString& s) { return AnsiToWide(s); }

AnsiString TField::GetAsString() const { return VarToStr(GetData()); }
// The basic setters of TField all lead to SetAsVariantImpl, so a subclass that overrides Canonical
// gets its conversion applied without overriding each of them.
void TField::SetAsStringImpl(const AnsiString& v) { SetAsVariantImpl(v); }
void TField::SetAsWideStringImpl(const WideString& v) { SetAsStringImpl(WideToAnsi(v)); }

int TField::GetAsInteger() const {
  const Variant& v = GetData();
  // Null reads as 0 here, as 0 or false in the readers below, and as a zero date. A caller that
  // must tell null from zero has to ask IsNull.
  if (v.IsNull() || v.IsEmpty()) return 0;
  try {
    return v.AsInteger();
  } catch (EVariantError&) {
    // AccessError throws, so no return is needed after it. It replaces the conversion error with
    // one that names the field and the wanted type.
    AccessError("Integer");
  }
}
void TField::SetAsIntegerImpl(int v) { SetAsVariantImpl(v); }
void TField::SetAsLargeIntImpl(int64_t v) { SetAsVariantImpl(static_cast<long long>(v)); }

double TField::GetAsFloat() const {
  const Variant& v = GetData();
  if (v.IsNull() || v.IsEmpty()) return 0;
  try {
    return v.AsDouble();
  } catch (EVariantError&) {
    AccessError("Float");
  }
}
void TField::SetAsFloatImpl(double v) { SetAsVariantImpl(v); }

bool TField::GetAsBoolean() const {
  const Variant& v = GetData();
  if (v.IsNull() || v.IsEmpty()) return false;
  try {
    return v.AsBoolean();
  } catch (EVariantError&) {
    AccessError("Boolean");
  }
}
void TField::SetAsBooleanImpl(bool v) { SetAsVariantImpl(v); }

TDateTime TField::GetAsDateTime() const {
  const Variant& v = GetData();
  if (v.IsNull() || v.IsEmpty()) return 0;
  try {
    return v.AsDateTime();
  } catch (EVariantError&) {
    AccessError("DateTime");
  }
}
void TField::SetAsDateTimeImpl(TDateTime v) { SetAsVariantImpl(VarFromDateTime(v)); }

// Turns an empty Variant into Null, so callers have one form of "no value" to test for.
Variant TField::GetAsVariant() const {
  const Variant& v = GetData();
  if (v.IsEmpty()) return Null();
  return v;
}

void TField::SetAsVariantImpl(const Variant& v) {
  // Null skips Canonical, whose overrides have no test for it.
  if (v.IsNull() || v.IsEmpty()) SetData(Null());
  else SetData(Canonical(v));
}

void TField::GetText(AnsiString& Text, bool /*DisplayText*/) const { Text = GetAsString(); }

// The text for showing the value, while Text below gives the one for editing; the flag tells them
// apart. An OnGetText handler replaces the standard text entirely, and one that leaves its
// argument alone yields an empty string.
AnsiString TField::DisplayText() const {
  AnsiString s;
  if (OnGetText) OnGetText(const_cast<TField*>(this), s, true);
  else GetText(s, true);
  return s;
}

AnsiString TField::Text() const {
  AnsiString s;
  if (OnGetText) OnGetText(const_cast<TField*>(this), s, false);
  else GetText(s, false);
  return s;
}

// With an OnSetText handler assigned, nothing is stored here; writing the value is then up to the
// handler.
void TField::SetText(const AnsiString& v) {
  if (OnSetText) OnSetText(this, v);
  else SetTextImpl(v);
}

void TField::FocusControl() {
  if (!dataSet_ || !dataSet_->Active()) return;
  TField* f = this;
  // Passes the address of a local pointer, so a receiver may use it during the call but must not
  // keep it.
  dataSet_->DataEvent(deFocusControl, reinterpret_cast<NativeInt>(&f));
}

void TField::Validate() {
  if (OnValidate) OnValidate(this);
}

void TField::Change() {
  if (OnChange) OnChange(this);
}

// Tells an open data set that the field looks different. True means columns may have to be laid
// out again, as after a new width; false is for changes within the cell, such as a new format.
void TField::PropertyChanged(bool LayoutAffected) {
  if (dataSet_ && dataSet_->Active()) dataSet_->DataEvent(LayoutAffected ? deLayoutChange : deDataSetChange, 0);
}

// --- String fields

TStringField::TStringField(TComponent* AOwner) : TField(AOwner) {
  SetDataType(ftString);
  TField::SetSize(20);
}

void TStringField::Publish(TPublisher<TStringField>& p) {
  p.Prop("FixedChar", &TStringField::FixedChar, &TStringField::SetFixedChar).Default(0);
  // Must stay equal to the size set in the constructor.
  p.Prop("Size", &TField::Size, &TField::SetSize).Default(20);
}

AnsiString TStringField::GetAsString() const {
  const Variant& v = GetData();
  if (const AnsiString* s = v.StrData()) return *s;
  if (v.IsNull() || v.IsEmpty()) return AnsiString();
  return VarToStr(v);
}

// Stores the text as given, without Canonical. An empty string stays an empty string here, whereas
// the numeric fields store Null for it.
void TStringField::SetAsStringImpl(const AnsiString& v) { SetData(Variant(v)); }

int TStringField::GetAsInteger() const {
  AnsiString s = GetAsString();
  int r;
  // Null arrives here as an empty text and goes to the parser like any other; unlike the base
  // version, it is not mapped to 0 beforehand.
  if (!TryStrToInt(s, r)) DatabaseErrorFmt(SInvalidIntegerValue, {s, DisplayName()});
  return r;
}

double TStringField::GetAsFloat() const {
  AnsiString s = GetAsString();
  long double r;
  if (!TryStrToFloat(s, r)) DatabaseErrorFmt(SInvalidFloatValue, {s, DisplayName()});
  return static_cast<double>(r);
}

bool TStringField::GetAsBoolean() const {
  AnsiString s = GetAsString();
  if (s.empty()) return false;
  const char c = UpCase(s[0]);
  // Only the first letter counts, in either case: "True" and "yes" are true, while "1" and "no"
  // are false.
  return c == 'T' || c == 'Y';
}

TDateTime TStringField::GetAsDateTime() const {
  AnsiString s = GetAsString();
  // Empty text gives a zero date without being parsed.
  return s.empty() ? 0 : StrToDateTime(s);
}

void TStringField::GetText(AnsiString& Text, bool /*DisplayText*/) const { Text = GetAsString(); }

// Narrow text passes through untouched, and other kinds of value are stored as their text.
Variant TStringField::Canonical(const Variant& v) const {
  if (v.StrData()) return v;
  return Variant(VarToStr(v));
}

TWideStringField::TWideStringField(TComponent* AOwner) : TStringField(AOwner) { SetDataType(ftWideString); }

WideString TWideStringField::GetAsWideString() const {
  const Variant& v = GetData();
  if (const WideString* w = v.WideStrData()) return *w;
  if (v.IsNull() || v.IsEmpty()) return WideString();
  return VarToWideStr(v);
}

// Stores the wide text directly. The inherited Canonical would turn it into narrow text, losing
// characters that the code page lacks.
void TWideStringField::SetAsWideStringImpl(const WideString& v) { SetData(Variant(v)); }

// --- Numeric fields

TNumericField::TNumericField(TComponent* AOwner) : TField(AOwner) { SetAlignmentDefault(taRightJustify); }

void TNumericField::Publish(TPublisher<TNumericField>& p) {
  p.Prop("Alignment", &TField::Alignment, &TField::SetAlignment).Default(taRightJustify);
  p.Prop("DisplayFormat", &TNumericField::DisplayFormat, &TNumericField::SetDisplayFormat);
  p.Prop("EditFormat", &TNumericField::EditFormat, &TNumericField::SetEditFormat);
}

void TNumericField::SetDisplayFormat(const AnsiString& v) {
  displayFormat_ = v;
  PropertyChanged(false);
}
void TNumericField::SetEditFormat(const AnsiString& v) {
  editFormat_ = v;
  PropertyChanged(false);
}

// Editing falls back to the display format when no edit format is set. The reverse does not
// happen: display ignores the edit format.
AnsiString TNumericField::FormatFor(bool DisplayText) const {
  return (DisplayText || editFormat_.empty()) ? displayFormat_ : editFormat_;
}

namespace {
TSysCharSet NumberChars(bool fraction) {
  TSysCharSet s;
  for (char c : AnsiString("+-0123456789")) s.Include(static_cast<unsigned char>(c));
  if (fraction) {
    // The separator is read when the field is constructed, so a later change of the setting does
    // not reach fields that already exist.
    s.Include(static_cast<unsigned char>(FormatSettings().DecimalSeparator));
    s.Include('E');
    s.Include('e');
  }
  return s;
}
}  // namespace

TIntegerField::TIntegerField(TComponent* AOwner) : TNumericField(AOwner) {
  SetDataType(ftInteger);
  SetValidChars(NumberChars(false));
}

void TIntegerField::Publish(TPublisher<TIntegerField>& p) {
  p.Prop("MaxValue", &TIntegerField::MaxValue, &TIntegerField::SetMaxValue).Default(0);
  p.Prop("MinValue", &TIntegerField::MinValue, &TIntegerField::SetMinValue).Default(0);
}

int64_t TIntegerField::GetAsLargeInt() const {
  const Variant& v = GetData();
  if (v.IsNull() || v.IsEmpty()) return 0;
  return v.AsInt64();
}
int TIntegerField::GetAsInteger() const { return static_cast<int>(GetAsLargeInt()); }

AnsiString TIntegerField::GetAsString() const {
  if (IsNull()) return AnsiString();
  return IntToStr(GetAsLargeInt());
}

// Limits of 0 and 0 mean none were set, and the limits of the class apply. Once one of them is
// set, both are used: MaxValue 100 with MinValue left at 0 allows 0 to 100 and refuses -1.
void TIntegerField::CheckRange(int64_t v) const {
  int64_t lo = lowLimit_, hi = highLimit_;
  if (minValue_ != 0 || maxValue_ != 0) {
    lo = minValue_;
    hi = maxValue_;
  }
  if (v < lo || v > hi)
    DatabaseErrorFmt(SFieldRangeError,
                     {static_cast<double>(v), DisplayName(), static_cast<double>(lo), static_cast<double>(hi)});
}

void TIntegerField::SetAsIntegerImpl(int v) { SetData(Canonical(Variant(v))); }

void TIntegerField::SetAsStringImpl(const AnsiString& v) {
  // Blank text stores Null and not 0, so clearing a cell removes the value.
  if (Trim(v).empty()) {
    SetData(Null());
    return;
  }
  int64_t n;
  if (!TryStrToInt64(Trim(v), n)) DatabaseErrorFmt(SInvalidIntegerValue, {v, DisplayName()});
  SetData(Canonical(Variant(static_cast<long long>(n))));
}

// Rounds to a whole number instead of cutting off the fraction, so 2.7 is stored as 3.
void TIntegerField::SetAsFloatImpl(double v) { SetData(Canonical(Variant(static_cast<long long>(Round(v))))); }

// Reduces text, fractions, dates and whole numbers to one 64-bit number, checks it, and only then
// narrows it to the stored type.
Variant TIntegerField::Canonical(const Variant& v) const {
  int64_t n;
  if (const AnsiString* s = v.StrData()) {
    if (!TryStrToInt64(Trim(*s), n)) DatabaseErrorFmt(SInvalidIntegerValue, {*s, DisplayName()});
  } else if (VarIsFloat(v) || VarType(v) == varDate) {
    n = Round(v.AsDouble());
  } else {
    n = v.AsInt64();
  }
  // Has to run before the cast to int. Sent to a TWordField with no limits of its own, 4294967297
  // is refused here; after the cast it would have become 1 and passed.
  CheckRange(n);
  if (DataType() == ftLargeint) return Variant(static_cast<long long>(n));
  return Variant(static_cast<int>(n));
}

void TIntegerField::GetText(AnsiString& Text, bool DisplayText) const {
  // Null shows as empty text. Without this test it would appear as 0, because GetAsLargeInt
  // returns 0 for null.
  if (IsNull()) {
    Text.clear();
    return;
  }
  AnsiString fmt = FormatFor(DisplayText);
  Text = fmt.empty() ? IntToStr(GetAsLargeInt()) : FormatFloat(fmt, static_cast<long double>(GetAsLargeInt()));
}

// The narrower integer classes differ from TIntegerField in their type and in these two limits,
// which CheckRange uses when no explicit ones are set.
TSmallintField::TSmallintField(TComponent* AOwner) : TIntegerField(AOwner) {
  SetDataType(ftSmallint);
  lowLimit_ = -32768;
  highLimit_ = 32767;
}

TWordField::TWordField(TComponent* AOwner) : TIntegerField(AOwner) {
  SetDataType(ftWord);
  lowLimit_ = 0;
  highLimit_ = 65535;
}

TAutoIncField::TAutoIncField(TComponent* AOwner) : TIntegerField(AOwner) { SetDataType(ftAutoInc); }

TLargeintField::TLargeintField(TComponent* AOwner) : TIntegerField(AOwner) {
  SetDataType(ftLargeint);
  // The limits cover the whole 64-bit range, so CheckRange can refuse a value only when MinValue
  // or MaxValue is set.
  lowLimit_ = INT64_MIN;
  highLimit_ = INT64_MAX;
}
int TLargeintField::GetAsInteger() const { return static_cast<int>(GetAsLargeInt()); }
void TLargeintField::SetAsLargeIntImpl(int64_t v) { SetData(Canonical(Variant(static_cast<long long>(v)))); }

// --- Float fields

TFloatField::TFloatField(TComponent* AOwner) : TNumericField(AOwner) {
  SetDataType(ftFloat);
  SetValidChars(NumberChars(true));
}

void TFloatField::Publish(TPublisher<TFloatField>& p) {
  p.Prop("currency", &TFloatField::Currency, &TFloatField::SetCurrency).Default(0);
  p.Prop("MaxValue", &TFloatField::MaxValue, &TFloatField::SetMaxValue);
  p.Prop("MinValue", &TFloatField::MinValue, &TFloatField::SetMinValue);
  p.Prop("Precision", &TFloatField::Precision, &TFloatField::SetPrecision).Default(15);
}

void TFloatField::SetCurrency(bool v) {
  currency_ = v;
  PropertyChanged(false);
}
void TFloatField::SetPrecision(int v) {
  // Keeps the precision between 2 and 15 digits: 1 becomes 2 and 20 becomes 15. A double cannot
  // reliably hold more than 15 decimal digits.
  precision_ = v < 2 ? 2 : (v > 15 ? 15 : v);
  PropertyChanged(false);
}

double TFloatField::GetAsFloat() const {
  const Variant& v = GetData();
  if (v.IsNull() || v.IsEmpty()) return 0;
  return v.AsDouble();
}
int TFloatField::GetAsInteger() const { return static_cast<int>(Round(GetAsFloat())); }

// Plain text of the number. DisplayFormat, EditFormat and the currency setting affect GetText
// only.
AnsiString TFloatField::GetAsString() const {
  if (IsNull()) return AnsiString();
  return FloatToStr(GetAsFloat());
}

// As in TIntegerField, two zeros switch the check off, and setting one limit brings the other into
// force as well. There is no built-in range to fall back on here.
void TFloatField::CheckRange(double v) const {
  if ((minValue_ != 0 || maxValue_ != 0) && (v < minValue_ || v > maxValue_))
    DatabaseErrorFmt(SFieldRangeError, {v, DisplayName(), minValue_, maxValue_});
}

void TFloatField::SetAsFloatImpl(double v) { SetData(Canonical(Variant(v))); }

void TFloatField::SetAsStringImpl(const AnsiString& v) {
  if (Trim(v).empty()) {
    SetData(Null());
    return;
  }
  long double d;
  if (!TryStrToFloat(v, d)) DatabaseErrorFmt(SInvalidFloatValue, {v, DisplayName()});
  SetData(Canonical(Variant(static_cast<double>(d))));
}

Variant TFloatField::Canonical(const Variant& v) const {
  double d;
  if (const AnsiString* s = v.StrData()) {
    long double x;
    if (!TryStrToFloat(*s, x)) DatabaseErrorFmt(SInvalidFloatValue, {*s, DisplayName()});
    d = static_cast<double>(x);
  } else {
    d = v.AsDouble();
  }
  CheckRange(d);
  return Variant(d);
}

// An explicit format wins over the currency setting, which wins over the general format with
// precision_ digits.
void TFloatField::GetText(AnsiString& Text, bool DisplayText) const {
  if (IsNull()) {
    Text.clear();
    return;
  }
  const double v = GetAsFloat();
  AnsiString fmt = FormatFor(DisplayText);
  if (!fmt.empty()) {
    Text = FormatFloat(fmt, v);
  } else if (currency_) {
    // The currency symbol is added for display only. The editing form is a plain fixed number, so
    // that it can be parsed again when the user leaves the cell.
    Text = FloatToStrF(v, DisplayText ? ffCurrency : ffFixed, precision_, FormatSettings().CurrencyDecimals);
  } else {
    Text = FloatToStrF(v, ffGeneral, precision_, 0);
  }
}

TCurrencyField::TCurrencyField(TComponent* AOwner) : TFloatField(AOwner) {
  SetDataType(ftCurrency);
  SetCurrency(true);
}

// Publishes the property again because this class starts with it on, while TFloatField has it off
// by default.
void TCurrencyField::Publish(TPublisher<TCurrencyField>& p) {
  p.Prop("currency", &TFloatField::Currency, &TFloatField::SetCurrency).Default(1);
}

// --- BCD fields

TBCDField::TBCDField(TComponent* AOwner) : TNumericField(AOwner) {
  SetDataType(ftBCD);
  TField::SetSize(4);
  SetValidChars(NumberChars(true));
}

void TBCDField::Publish(TPublisher<TBCDField>& p) {
  p.Prop("currency", &TBCDField::Currency, &TBCDField::SetCurrency).Default(0);
  p.Prop("Precision", &TBCDField::Precision, &TBCDField::SetPrecision).Default(18);
  p.Prop("Size", &TField::Size, &TField::SetSize).Default(4);
}

void TBCDField::SetCurrency(bool v) {
  currency_ = v;
  PropertyChanged(false);
}
void TBCDField::SetPrecision(int v) {
  precision_ = v;
  PropertyChanged(false);
}

::Currency TBCDField::GetAsCurrency() const {
  const Variant& v = GetData();
  if (v.IsNull() || v.IsEmpty()) return ::Currency();
  return v.AsCurrency();
}
// The double is derived from the fixed-point value, so the numeric readers of this class start
// from the same number.
double TBCDField::GetAsFloat() const { return GetAsCurrency().ToDouble(); }
int TBCDField::GetAsInteger() const { return static_cast<int>(Round(GetAsFloat())); }
AnsiString TBCDField::GetAsString() const { return IsNull() ? AnsiString() : CurrToStr(GetAsCurrency()); }
void TBCDField::SetAsFloatImpl(double v) { SetData(Canonical(Variant(v))); }
// The leading :: selects the global type, because inside this class Currency is the name of a
// member function.
void TBCDField::SetAsCurrencyImpl(::Currency v) { SetData(Canonical(Variant(v))); }

void TBCDField::SetAsStringImpl(const AnsiString& v) {
  if (Trim(v).empty()) {
    SetData(Null());
    return;
  }
  // The text goes to Canonical as it is and is parsed straight into a currency value, with no
  // double in between to disturb the decimals.
  SetData(Canonical(Variant(v)));
}

Variant TBCDField::Canonical(const Variant& v) const {
  ::Currency c;
  if (const AnsiString* s = v.StrData()) {
    if (!TryStrToCurr(*s, c)) DatabaseErrorFmt(SInvalidFloatValue, {*s, DisplayName()});
  } else {
    c = v.AsCurrency();
  }
  // The limits are compared as currency values, so the test is exact. They are turned into doubles
  // only for the message. Limits of 0 and 0 switch the check off.
  if ((minValue_ != ::Currency() || maxValue_ != ::Currency()) && (c < minValue_ || c > maxValue_))
    DatabaseErrorFmt(SFieldRangeError, {c.ToDouble(), DisplayName(), minValue_.ToDouble(), maxValue_.ToDouble()});
  return Variant(c);
}

void TBCDField::GetText(AnsiString& Text, bool DisplayText) const {
  if (IsNull()) {
    Text.clear();
    return;
  }
  const double v = GetAsFloat();
  AnsiString fmt = FormatFor(DisplayText);
  if (!fmt.empty()) Text = FormatFloat(fmt, v);
  else if (currency_) Text = FloatToStrF(v, DisplayText ? ffCurrency : ffFixed, 15, FormatSettings().CurrencyDecimals);
  else Text = FloatToStrF(v, ffGeneral, 15, 0);
}

TFMTBCDField::TFMTBCDField(TComponent* AOwner) : TNumericField(AOwner) {
  SetDataType(ftFMTBcd);
  TField::SetSize(8);
  SetValidChars(NumberChars(true));
}

void TFMTBCDField::Publish(TPublisher<TFMTBCDField>& p) {
  p.Prop("currency", &TFMTBCDField::Currency, &TFMTBCDField::SetCurrency).Default(0);
  p.Prop("Precision", &TFMTBCDField::Precision, &TFMTBCDField::SetPrecision).Default(15);
  p.Prop("Size", &TField::Size, &TField::SetSize).Default(8);
}

void TFMTBCDField::SetCurrency(bool v) {
  currency_ = v;
  PropertyChanged(false);
}
void TFMTBCDField::SetPrecision(int v) {
  precision_ = v;
  PropertyChanged(false);
}
double TFMTBCDField::GetAsFloat() const {
  const Variant& v = GetData();
  return (v.IsNull() || v.IsEmpty()) ? 0 : v.AsDouble();
}
int TFMTBCDField::GetAsInteger() const { return static_cast<int>(Round(GetAsFloat())); }
AnsiString TFMTBCDField::GetAsString() const { return IsNull() ? AnsiString() : FloatToStr(GetAsFloat()); }
// Needs no Canonical, since a double is already the form this class stores.
void TFMTBCDField::SetAsFloatImpl(double v) { SetData(Variant(v)); }
void TFMTBCDField::SetAsStringImpl(const AnsiString& v) {
  if (Trim(v).empty()) SetData(Null());
  else SetData(Canonical(Variant(v)));
}
// Unlike TBCDField, this class stores a double and applies no limits; the checking here is whether
// text can be read as a number.
Variant TFMTBCDField::Canonical(const Variant& v) const {
  if (const AnsiString* s = v.StrData()) {
    long double x;
    if (!TryStrToFloat(*s, x)) DatabaseErrorFmt(SInvalidFloatValue, {*s, DisplayName()});
    return Variant(static_cast<double>(x));
  }
  return Variant(v.AsDouble());
}
void TFMTBCDField::GetText(AnsiString& Text, bool DisplayText) const {
  if (IsNull()) {
    Text.clear();
    return;
  }
  AnsiString fmt = FormatFor(DisplayText);
  const double v = GetAsFloat();
  if (!fmt.empty()) Text = FormatFloat(fmt, v);
  else if (currency_)
    Text = FloatToStrF(v, DisplayText ? ffCurrency : ffFixed, precision_, FormatSettings().CurrencyDecimals);
  else Text = FloatToStrF(v, ffGeneral, precision_, 0);
}

// --- Boolean fields

TBooleanField::TBooleanField(TComponent* AOwner) : TField(AOwner) {
  SetDataType(ftBoolean);
  textTrue_ = STextTrue;
  textFalse_ = STextFalse;
}

void TBooleanField::Publish(TPublisher<TBooleanField>& p) {
  p.Prop("DisplayValues", &TBooleanField::DisplayValues, &TBooleanField::SetDisplayValues);
}

// Splits "Yes;No" at the first semicolon into the true and the false text. Without a semicolon the
// whole string is the true text and the false text is empty. An empty setting brings back the
// standard words.
void TBooleanField::SetDisplayValues(const AnsiString& v) {
  displayValues_ = v;
  if (v.empty()) {
    textTrue_ = STextTrue;
    textFalse_ = STextFalse;
  } else {
    const size_t p = v.find(';');
    textTrue_ = v.substr(0, p);
    textFalse_ = p == AnsiString::npos ? AnsiString() : v.substr(p + 1);
  }
  PropertyChanged(true);
}

bool TBooleanField::GetAsBoolean() const {
  const Variant& v = GetData();
  if (v.IsNull() || v.IsEmpty()) return false;
  return v.AsBoolean();
}

AnsiString TBooleanField::GetAsString() const {
  if (IsNull()) return AnsiString();
  return GetAsBoolean() ? textTrue_ : textFalse_;
}

void TBooleanField::SetAsBooleanImpl(bool v) { SetData(Variant(v)); }

void TBooleanField::SetAsStringImpl(const AnsiString& v) {
  if (v.empty()) {
    SetData(Null());
    return;
  }
  SetData(Canonical(Variant(v)));
}

Variant TBooleanField::Canonical(const Variant& v) const {
  if (const AnsiString* s = v.StrData()) {
    // A prefix of either text, without case, as typed into a grid cell.
    const AnsiString t = Trim(*s);
    auto starts = [&](const AnsiString& word) {
      // The length test keeps an entry longer than the word from matching, and empty input matches
      // neither word.
      return !t.empty() && t.size() <= word.size() && AnsiSameText(word.substr(0, t.size()), t);
    };
    // The false text is tried first, so it wins when a prefix fits both. With "On;Off", typing "O"
    // gives false and "On" gives true.
    if (starts(textFalse_)) return Variant(false);
    if (starts(textTrue_)) return Variant(true);
    bool b;
    // Accepts the general spellings of a boolean as well, even when DisplayValues uses other
    // words.
    if (TryStrToBool(t, b)) return Variant(b);
    DatabaseErrorFmt(SNotABoolean, {*s});
  }
  return Variant(v.AsBoolean());
}

void TBooleanField::GetText(AnsiString& Text, bool /*DisplayText*/) const { Text = GetAsString(); }

// Wide enough for the longer of the two texts, so the column fits whichever is shown.
int TBooleanField::GetDefaultWidth() const { return static_cast<int>(std::max(textTrue_.size(), textFalse_.size())); }

// --- Date and time fields

TDateTimeField::TDateTimeField(TComponent* AOwner) : TField(AOwner) { SetDataType(ftDateTime); }

void TDateTimeField::Publish(TPublisher<TDateTimeField>& p) {
  p.Prop("DisplayFormat", &TDateTimeField::DisplayFormat, &TDateTimeField::SetDisplayFormat);
}

void TDateTimeField::SetDisplayFormat(const AnsiString& v) {
  displayFormat_ = v;
  PropertyChanged(false);
}

TDateTime TDateTimeField::GetAsDateTime() const {
  const Variant& v = GetData();
  if (v.IsNull() || v.IsEmpty()) return 0;
  return v.AsDateTime();
}

AnsiString TDateTimeField::GetAsString() const {
  AnsiString s;
  // Uses the editing form, so DisplayFormat has no influence on the string value.
  GetText(s, false);
  return s;
}

void TDateTimeField::SetAsDateTimeImpl(TDateTime v) { SetData(VarFromDateTime(v)); }

void TDateTimeField::SetAsStringImpl(const AnsiString& v) {
  if (Trim(v).empty()) {
    SetData(Null());
    return;
  }
  SetData(Canonical(Variant(v)));
}

Variant TDateTimeField::Canonical(const Variant& v) const {
  if (const AnsiString* s = v.StrData()) {
    TDateTime d;
    // The date and time classes share this code, and the data type set in their constructors
    // selects the parser. Timestamps take the combined one.
    const bool ok = DataType() == ftDate   ? TryStrToDate(*s, d)
                    : DataType() == ftTime ? TryStrToTime(*s, d)
                                           : TryStrToDateTime(*s, d);
    // Raises EConvertError, whereas the numeric fields report bad text through DatabaseErrorFmt.
    // Code that catches one does not necessarily catch the other.
    if (!ok) throw EConvertError(Format("'%s' is not a valid date and time", {*s}));
    return VarFromDateTime(d);
  }
  return VarFromDateTime(v.AsDateTime());
}

void TDateTimeField::GetText(AnsiString& Text, bool DisplayText) const {
  if (IsNull()) {
    Text.clear();
    return;
  }
  AnsiString fmt;
  // DisplayFormat applies to display only. For a combined date and time without one, fmt stays
  // empty and FormatDateTime uses its general format.
  if (DisplayText && !displayFormat_.empty()) fmt = displayFormat_;
  else if (DataType() == ftDate) fmt = FormatSettings().ShortDateFormat;
  else if (DataType() == ftTime) fmt = FormatSettings().LongTimeFormat;
  Text = FormatDateTime(fmt, GetAsDateTime());
}

TDateField::TDateField(TComponent* AOwner) : TDateTimeField(AOwner) { SetDataType(ftDate); }
TTimeField::TTimeField(TComponent* AOwner) : TDateTimeField(AOwner) { SetDataType(ftTime); }
TSQLTimeStampField::TSQLTimeStampField(TComponent* AOwner) : TDateTimeField(AOwner) { SetDataType(ftTimeStamp); }

// --- Blob fields

TBlobField::TBlobField(TComponent* AOwner) : TField(AOwner) { SetDataType(ftBlob); }

void TBlobField::Publish(TPublisher<TBlobField>& p) {
  p.Prop("BlobType", &TBlobField::BlobType, &TBlobField::SetBlobType).Default(ftBlob);
  p.Prop("Size", &TField::Size, &TField::SetSize).Default(0);
}

AnsiString TBlobField::GetAsString() const {
  const Variant& v = GetData();
  if (const AnsiString* s = v.StrData()) return *s;
  if (v.IsNull() || v.IsEmpty()) return AnsiString();
  return VarToStr(v);
}

void TBlobField::SetAsStringImpl(const AnsiString& v) {
  SetData(Variant(v));
  // Set after the write, so a SetData that throws does not mark the field as modified.
  modified_ = true;
}

// Shows a short marker such as "(MEMO)" in place of the content. Code that needs the content must
// use GetAsString.
void TBlobField::GetText(AnsiString& Text, bool /*DisplayText*/) const { Text = GetClassDesc(); }

Variant TBlobField::Canonical(const Variant& v) const {
  if (v.StrData()) return v;
  return Variant(VarToStr(v));
}

void TBlobField::LoadFromFile(const AnsiString& FileName) {
  // Binary mode, so line ends and zero bytes arrive unchanged. A file that cannot be opened raises
  // an error before the field is touched.
  FILE* f = fopen(HostPath(FileName).c_str(), "rb");
  if (!f) throw EFOpenError(Format("Cannot open file \"%s\"", {FileName}));
  AnsiString data;
  char buf[65536];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) data.append(buf, n);
  fclose(f);
  // The field is written once, after the file has been read into memory and closed.
  SetAsStringImpl(data);
}

void TBlobField::SaveToFile(const AnsiString& FileName) const {
  // The local copy keeps the bytes alive during the write. The length is passed separately, so
  // zero bytes in the data do not cut it short.
  const AnsiString data = GetAsString();
  ReplaceFileDurably(FileName, data.data(), data.size());
}

TMemoField::TMemoField(TComponent* AOwner) : TBlobField(AOwner) { SetDataType(ftMemo); }
TGraphicField::TGraphicField(TComponent* AOwner) : TBlobField(AOwner) { SetDataType(ftGraphic); }

void TMemoField::Publish(TPublisher<TMemoField>& p) {
  p.Prop("BlobType", &TBlobField::BlobType, &TBlobField::SetBlobType).Default(ftMemo);
}

void TGraphicField::Publish(TPublisher<TGraphicField>& p) {
  p.Prop("BlobType", &TBlobField::BlobType, &TBlobField::SetBlobType).Default(ftGraphic);
}

// --- Nested data sets

TDataSetField::TDataSetField(TComponent* AOwner) : TField(AOwner) { SetDataType(ftDataSet); }

void TDataSetField::BeforeDestruction() {
  // The nested data set must let go of this field while the field still exists; the base class
  // then detaches the field from its own data set.
  if (nestedDataSet_) nestedDataSet_->SetDataSetField(nullptr);
  TField::BeforeDestruction();
}

void TDataSetField::Notification(TComponent* AComponent, TOperation Operation) {
  TField::Notification(AComponent, Operation);
  // Keeps BeforeDestruction from calling into a nested data set that is already gone.
  if (Operation == opRemove && AComponent == nestedDataSet_) nestedDataSet_ = nullptr;
}

// --- Aggregates

TAggregateField::TAggregateField(TComponent* AOwner) : TField(AOwner) { SetFieldKind(fkAggregate); }

void TAggregateField::Publish(TPublisher<TAggregateField>& p) {
  p.Prop("Active", &TAggregateField::Active, &TAggregateField::SetActive).Default(0);
  p.Prop("currency", &TAggregateField::Currency, &TAggregateField::SetCurrency).Default(0);
  p.Prop("DisplayFormat", &TAggregateField::DisplayFormat, &TAggregateField::SetDisplayFormat);
  p.Prop("Expression", &TAggregateField::Expression, &TAggregateField::SetExpression);
  p.Prop("FieldKind", &TField::FieldKind, &TField::SetFieldKind).Default(fkAggregate);
  p.Prop("Precision", &TAggregateField::Precision, &TAggregateField::SetPrecision).Default(15);
}

void TAggregateField::SetDisplayFormat(const AnsiString& v) {
  displayFormat_ = v;
  PropertyChanged(false);
}

// Reads the value kept in the field itself, not the data of the current record through GetData.
AnsiString TAggregateField::GetAsString() const { return VarToStr(value_); }

void TAggregateField::GetText(AnsiString& Text, bool /*DisplayText*/) const {
  if (value_.IsNull() || value_.IsEmpty()) {
    Text.clear();
  } else if (VarIsNumeric(value_) && !displayFormat_.empty()) {
    Text = FormatFloat(displayFormat_, value_.AsDouble());
  } else if (VarIsNumeric(value_) && currency_) {
    Text = FloatToStrF(value_.AsDouble(), ffCurrency, precision_, FormatSettings().CurrencyDecimals);
  } else {
    Text = VarToStr(value_);
  }
}

// ---------------------------------------------------------------------------------
// TFields

TField* TFields::Fields(int Index) const {
  if (Index < 0 || Index >= Count()) DatabaseError(SFieldIndexError, dataSet_);
  return list_[Index];
}

// Ignores case and returns null for an unknown name. The search is linear, so code that loops over
// records does better to keep the pointer.
TField* TFields::FindField(const AnsiString& Name) const {
  for (TField* f : list_)
    if (AnsiSameText(f->FieldName(), Name)) return f;
  return nullptr;
}

TField* TFields::FieldByName(const AnsiString& Name) const {
  TField* f = FindField(Name);
  if (!f) DatabaseErrorFmt(SFieldNotFound, {Name}, dataSet_);
  return f;
}

// Searches by field number, which is separate from the position in the list; moving a field does
// not change the number. Returns null if none matches.
TField* TFields::FieldByNumber(int FieldNo) const {
  for (TField* f : list_)
    if (f->FieldNo() == FieldNo) return f;
  return nullptr;
}

int TFields::IndexOf(const TField* Field) const {
  auto it = std::find(list_.begin(), list_.end(), Field);
  return it == list_.end() ? -1 : static_cast<int>(it - list_.begin());
}

// Adds to the list only. TField::SetDataSet makes the checks beforehand and sets the back pointer
// afterwards.
void TFields::Add(TField* Field) { list_.push_back(Field); }

// Does not free the field, and ignores one that is not in the list.
void TFields::Remove(TField* Field) {
  auto it = std::find(list_.begin(), list_.end(), Field);
  if (it != list_.end()) list_.erase(it);
}

// Frees the fields, starting from the last. The list is looked at afresh on each pass, so it may
// change while a field is being destroyed.
void TFields::Clear() {
  while (!list_.empty()) {
    TField* f = list_.back();
    list_.pop_back();
    // Must come before Free. Otherwise BeforeDestruction would close an open data set and try to
    // remove the field from this list again.
    f->dataSet_ = nullptr;
    f->Free();
  }
}

// Moves a field and limits the target to the ends of the list. Moving A to 2 in A, B, C, D first
// leaves B, C, D and then gives B, C, A, D, so the field ends up at exactly the requested index.
void TFields::SetFieldIndex(TField* Field, int Value) {
  int cur = IndexOf(Field);
  if (cur < 0) return;
  if (Value < 0) Value = 0;
  if (Value >= Count()) Value = Count() - 1;
  if (Value == cur) return;
  list_.erase(list_.begin() + cur);
  list_.insert(list_.begin() + Value, Field);
  if (dataSet_ && dataSet_->Active()) {
    // Held in a local because reading dataSet_ after the first event would go through this object,
    // which may no longer exist.
    TDataSet* ds = dataSet_;
    // The fields go with their data set, which what the first change tells may free.
    TGoneWatch alive(ds->WalkGuard());
    ds->DataEvent(deFieldListChange, 0);
    if (!alive.Gone()) ds->DataEvent(deLayoutChange, 0);
  }
}
