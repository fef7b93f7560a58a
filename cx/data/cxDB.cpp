/*
 * Turns one or several fields into a single variant and back, answers questions about field names
 * and editability, and keeps lists of adapters chosen by data-set class. GetFieldValues and
 * SetFieldValues use the same shape, so what the first returns can be handed to the second for the
 * same field list. Name lists are walked with ExtractFieldName, which moves a 1-based position on
 * until it passes the end of the text. The adapter list owns its items and keeps them ordered by
 * ancestry; registering uses the same search that later looks an adapter up, so both depend on
 * that order.
 */
#include "cx/data/cxDB.h"

#include "platform/core/encoding.h"
#include "platform/core/sysutils.h"

namespace {

// The two range tests lean on the declaration order of TFieldType: an enumerator put between the
// ends of a range joins the group.
bool IsBinaryOrObjectType(TFieldType AType) {
  return AType == ftBytes || AType == ftVarBytes || (AType >= ftBlob && AType <= ftCursor) ||
         (AType >= ftADT && AType <= ftDataSet);
}

}  // namespace

bool IsLookupKeyEditable(TField* AField) {
  TDataSet* ds = AField ? AField->DataSet() : nullptr;
  if (!ds) return false;
  int pos = 1;
  int found = 0;
  const AnsiString& names = AField->KeyFields();
  while (pos <= static_cast<int>(names.size())) {
    AnsiString name = ExtractFieldName(names, pos);
    // An empty name is skipped, not refused; ExtractFieldName has already moved pos, so the loop
    // still ends. Text made of separators alone leaves found at 0 and the answer false.
    if (name.empty()) continue;
    TField* key = ds->FindField(name);
    if (!key || !key->CanModify()) return false;
    ++found;
  }
  return found > 0;
}

void QuoteFieldName(AnsiString& AName) {
  if (IsValidIdent(AName)) return;
  AnsiString r = "[";
  for (size_t i = 0; i < AName.size(); ++i) {
    // A double-byte character's trail byte may be "]": it is no bracket.
    if (IsDBCSLeadByte(static_cast<unsigned char>(AName[i])) && i + 1 < AName.size()) {
      r += AName[i];
      r += AName[++i];
      continue;
    }
    // The bracket is written twice, so a]b becomes [a]]b].
    if (AName[i] == ']') r += ']';
    r += AName[i];
  }
  AName = r + "]";
}

void GetFieldValues(TDataSet* /*ADataSet*/, const TcxFieldList& AFields, Variant& AValue) {
  if (AFields.empty()) {
    AValue = Null();
  } else if (AFields.size() == 1) {
    AValue = AFields[0]->Value();
  } else {
    // The bounds are inclusive: three fields give an array 0 .. 2.
    AValue = VarArrayCreate({0, static_cast<int>(AFields.size()) - 1}, varVariant);
    for (size_t i = 0; i < AFields.size(); ++i) AValue[static_cast<int>(i)] = AFields[i]->Value();
  }
}

void SetFieldValues(TDataSet* /*ADataSet*/, const TcxFieldList& AFields, const Variant& AValue) {
  if (AFields.size() == 1) {
    AFields[0]->SetValue(AValue);
    return;
  }
  if (AFields.empty()) return;
  // A value that is no array of as many elements cannot be spread over the fields.
  if (!VarIsArray(AValue) ||
      VarArrayHighBound(AValue, 1) - VarArrayLowBound(AValue, 1) + 1 < static_cast<int>(AFields.size()))
    throw EVariantError(SVarArrayBounds);
  // The array's own low bound is the start, so an array 1 .. 2 fills two fields as well as 0 .. 1
  // does. Elements beyond the last field are ignored.
  const int low = VarArrayLowBound(AValue, 1);
  for (size_t i = 0; i < AFields.size(); ++i) AFields[i]->SetValue(AValue[low + static_cast<int>(i)]);
}

AnsiString GetFieldFilterName(TField* AField, bool AIgnoreOrigin) {
  if (!AField) return AnsiString();
  if (!AIgnoreOrigin && !AField->Origin().empty()) return AField->Origin();
  AnsiString name = AField->FieldName();
  QuoteFieldName(name);
  return name;
}

bool SameFieldName(const AnsiString& AName1, const AnsiString& AName2) {
  return AnsiUpperCase(AName1) == AnsiUpperCase(AName2);
}

bool CanEditField(TField* AField, bool AAllowBinary) {
  if (!AField->CanModify()) return false;
  if (AAllowBinary) return true;
  // A binary or object field takes text only through its OnSetText handler, so without one it
  // counts as not editable.
  if (IsBinaryOrObjectType(AField->DataType())) return static_cast<bool>(AField->OnSetText);
  return true;
}

bool IsFieldTextFormatted(TField* AField, bool ABinaryAsFormatted) {
  // A handler or an edit mask decides before the type does, even for binary and Boolean fields.
  if (AField->OnGetText || !AField->EditMask().empty()) return true;
  if (IsBinaryOrObjectType(AField->DataType()) || Is<TBooleanField>(AField)) return ABinaryAsFormatted;
  if (auto* n = dynamic_cast<TNumericField*>(AField)) {
    if (!n->DisplayFormat().empty() || !n->EditFormat().empty()) return true;
    if (auto* f = dynamic_cast<TFloatField*>(AField)) return f->Currency();
    if (auto* b = dynamic_cast<TBCDField*>(AField)) return b->Currency();
    if (auto* b = dynamic_cast<TFMTBCDField*>(AField)) return b->Currency();
    return false;
  }
  if (auto* d = dynamic_cast<TDateTimeField*>(AField)) return !d->DisplayFormat().empty();
  if (auto* a = dynamic_cast<TAggregateField*>(AField)) return !a->DisplayFormat().empty() || a->Currency();
  return false;
}

void GetFieldValue(TField* AField, Variant& AValue) {
  if (Is<TAggregateField>(AField)) AValue = AField->Value();
  else if (AField->IsNull()) AValue = Null();
  else if (auto* w = dynamic_cast<TWideStringField*>(AField)) AValue = Variant(w->Value());
  else AValue = AField->Value();
}

Variant GetFieldValue(TField* AField) {
  Variant v;
  GetFieldValue(AField, v);
  return v;
}

void SetFieldValue(TField* AField, const Variant& AValue) {
  if (Is<TDateTimeField>(AField) && VarType(AValue) == varDouble) AField->SetAsDateTime(AValue.AsDouble());
  else AField->SetValue(AValue);
}

int GetFieldNamesCount(const AnsiString& ANames) {
  int count = 0;
  int pos = 1;
  while (pos <= static_cast<int>(ANames.size())) {
    // The name itself is dropped; the call is made for its effect on pos. "a;;b" counts 3.
    ExtractFieldName(ANames, pos);
    ++count;
  }
  return count;
}

bool IsMultipleFieldNames(const AnsiString& ANames) { return GetFieldNamesCount(ANames) > 1; }

void SplitFieldNames(const AnsiString& ANames, TStrings* AList) {
  AList->Clear();
  int pos = 1;
  while (pos <= static_cast<int>(ANames.size())) AList->Add(ExtractFieldName(ANames, pos));
}

// ---------------------------------------------------------------------------------
// TcxDBAdapterList

bool TcxDBAdapterList::FindAdapter(TClass ADataSetClass, int& AIndex) {
  AIndex = -1;
  for (int i = Count(); i-- > 0;) {
    TClass served = items_[static_cast<size_t>(i)]->dataSetClass_;
    if (ADataSetClass->InheritsFrom(served)) {
      AIndex = i;
      return true;
    }
    // Going on downwards, the index ends at the foremost descendant entry, which is where a new
    // ancestor entry has to be inserted.
    if (served->InheritsFrom(ADataSetClass)) AIndex = i;
  }
  return false;
}

void TcxDBAdapterList::RegisterAdapter(TClass ADataSetClass, TClass AAdapterClass) {
  if (!AAdapterClass || !AAdapterClass->InheritsFrom(TcxDBAdapterItem::StaticClass()))
    throw EInvalidOperation("RegisterAdapter: " + (AAdapterClass ? AAdapterClass->ClassName() : AnsiString("nil")));
  auto* item = static_cast<TcxDBAdapterItem*>(AAdapterClass->NewInstance(nullptr));
  item->dataSetClass_ = ADataSetClass;
  int index;
  // The new item goes right behind the closest entry that serves its class. A second adapter for
  // the same class therefore stands after the first and is the one found from then on. An
  // unrelated class goes to the end.
  if (FindAdapter(ADataSetClass, index)) ++index;
  else if (index < 0) index = Count();
  items_.insert(items_.begin() + index, item);
}

void TcxDBAdapterList::UnregisterAdapter(TClass ADataSetClass, TClass AAdapterClass) {
  // Walking backwards keeps the indexes still to be visited valid while entries are erased.
  for (int i = Count(); i-- > 0;) {
    TcxDBAdapterItem* item = items_[static_cast<size_t>(i)];
    if (item->dataSetClass_ == ADataSetClass && item->ClassType() == AAdapterClass) {
      items_.erase(items_.begin() + i);
      item->Free();
    }
  }
}

TcxDBAdapterItem* TcxDBAdapterList::FindAdapterItem(TClass ADataSetClass) {
  int index;
  return FindAdapter(ADataSetClass, index) ? Items(index) : nullptr;
}

void cxCreateAdapterList(TcxDBAdapterList*& AList, TClass AAdapterClass) {
  if (AList) return;
  AList = new TcxDBAdapterList();
  // The entry for TDataSet itself is the fallback: a lookup for a descendant with no closer entry
  // ends there.
  AList->RegisterAdapter(TDataSet::StaticClass(), AAdapterClass);
}

void TcxDBAdapterList::Clear() {
  while (!items_.empty()) {
    // The item leaves the list before it is freed, so the list never holds a dead pointer.
    TcxDBAdapterItem* item = items_.back();
    items_.pop_back();
    item->Free();
  }
}
