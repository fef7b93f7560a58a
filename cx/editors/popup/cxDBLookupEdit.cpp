/*
 * Connects a lookup editor to a list data set, turning a key into its display text and typed text
 * into a list record. The list is reached through virtual hooks that descendants supply, and those
 * may return no controller. Outside grid mode the data controller's records are searched; in grid
 * mode the data set itself is positioned, between BeginListLookup and EndListLookup, and the texts
 * found are cached by key. If the edited field is a lookup field, Changed binds to it: a private
 * data source, the key names and the result column then come from the field, and other attempts to
 * set them raise an error.
 */
#include "cx/editors/popup/cxDBLookupEdit.h"

#include "cx/base/cxClasses.h"
#include "cx/data/cxDB.h"
#include "cx/editors/db/cxDBEdit.h"
#include "platform/core/owned.h"
#include "platform/core/units.h"

namespace {

int g_cxDBLookupEditCounter = 0;
void InitCxDBLookupEdit() { ++g_cxDBLookupEditCounter; }
void DoneCxDBLookupEdit() { --g_cxDBLookupEditCounter; }

}  // namespace

BRI_REGISTER_UNIT({14, 8}, {"cxDBLookupEdit", &InitCxDBLookupEdit, &DoneCxDBLookupEdit});

// ---------------------------------------------------------------------------------
// TcxCustomDBLookupEditProperties

void TcxCustomDBLookupEditProperties::BeforeDestruction() {
  // Takes the private source away from the list's controller and frees it while the descendant's
  // hooks can still be called.
  BindLookupField(nullptr);
  TcxCustomLookupEditProperties::BeforeDestruction();
}

TcxCustomDBLookupEditProperties::~TcxCustomDBLookupEditProperties() {
  BeforeDestructionOnce();
  FreeAndNil(lookupSource_);
  FreeAndNil(lookupCache_);
}

void TcxCustomDBLookupEditProperties::Assign(TPersistent* Source) {
  BeginPersistentUpdate();
  auto done = Finally([this] { EndPersistentUpdate(); });
  TcxCustomLookupEditProperties::Assign(Source);
  // Key names are skipped when a lookup field defines the list, because SetKeyFieldNames would
  // raise an error.
  if (auto* src = dynamic_cast<TcxCustomDBLookupEditProperties*>(Source); src && !IsDefinedByLookupField())
    SetKeyFieldNames(src->KeyFieldNames());
}

AnsiString TcxCustomDBLookupEditProperties::KeyFieldNames() {
  TcxDBDataController* dc = GetListDBDataController();
  // The data controller holds the key names; without one they read as empty.
  return dc ? dc->KeyFieldNames() : AnsiString();
}

void TcxCustomDBLookupEditProperties::SetKeyFieldNames(const AnsiString& Value) {
  // Checked before the controller is looked up, so a list defined by a lookup field refuses the
  // change even without a controller.
  CheckDefinedByLookup();
  if (TcxDBDataController* dc = GetListDBDataController()) dc->SetKeyFieldNames(Value);
}

// Joins the column field names with semicolons: columns ID and Name give "ID;Name", no columns
// give an empty text.
AnsiString TcxCustomDBLookupEditProperties::ListFieldNames() {
  AnsiString names;
  for (int i = 0; i < GetListColumnCount(); ++i) {
    if (i > 0) names += ';';
    names += GetListColumnFieldName(i);
  }
  return names;
}

void TcxCustomDBLookupEditProperties::SetListFieldNames(const AnsiString& Value) {
  // Taken before the rebuild, which destroys what it is compared with.
  const AnsiString old = ListFieldNames();
  // Rebuilding the columns is the properties' own doing, not a change of the list's
  // data: only different names count as a change.
  LockLookup();
  auto unlock = Finally([this] { UnlockLookup(); });
  BeginListColumnsUpdate();
  // Guards run in reverse order, so the column update ends while the lookup is still locked, and
  // notices sent at that point do not count as data changes.
  auto done = Finally([this] { EndListColumnsUpdate(); });
  SetListColumnFieldNames(Value);
  // The result column is restored before the index is clamped, so the clamp sees the final number
  // of columns.
  UpdateListFieldFromLookup();
  ClampListFieldIndex();
  if (old != ListFieldNames()) Changed();
}

void TcxCustomDBLookupEditProperties::SetGridMode(bool Value) {
  // The cache lives exactly as long as grid mode is on, and GetDisplayTextByKey uses it without a
  // null test. Setting the same mode again keeps the cache object, but Changed still empties it.
  if (Value && !lookupCache_) lookupCache_ = new TcxLookupList;
  else if (!Value && lookupCache_) FreeAndNil(lookupCache_);
  Changed();
}

TField* TcxCustomDBLookupEditProperties::GetBoundField() {
  // Null unless the editor takes its defaults from a data-bound provider, so an unbound editor has
  // no field to check or bind.
  auto* provider = dynamic_cast<TcxCustomDBEditDefaultValuesProvider*>(DefaultValuesProvider());
  return provider ? provider->Field() : nullptr;
}

TField* TcxCustomDBLookupEditProperties::GetListField() {
  const int index = GetListIndex();
  return index == -1 ? nullptr : GetListColumnField(index);
}

void TcxCustomDBLookupEditProperties::Changed() {
  // The cached texts may belong to a former key, column or source.
  if (lookupCache_) lookupCache_->Clear();
  if (TcxDBDataController* dc = GetListDBDataController()) dc->DataModeController()->SetGridMode(GridMode());
  // Must come before the list field update, which reads the field bound here. The base class is
  // told last, when the binding and the columns are settled.
  CheckLookupField();
  UpdateListFieldFromLookup();
  TcxCustomLookupEditProperties::Changed();
}

void TcxCustomDBLookupEditProperties::CheckLookupField() {
  TField* field = GetBoundField();
  // An ordinary field passes null and so undoes an earlier lookup binding.
  BindLookupField(field && field->FieldKind() == fkLookup ? field : nullptr);
  // Follows the binding, because the source to be checked may have been set by it.
  CheckCircularLink();
}

void TcxCustomDBLookupEditProperties::UpdateListFieldFromLookup() {
  if (boundLookupField_) EnsureListColumn(boundLookupField_->LookupResultField());
}

void TcxCustomDBLookupEditProperties::BindLookupField(TField* AField) {
  if (AField == boundLookupField_) return;
  // Set before the list is configured: SetListFieldNames may call Changed, which comes back here
  // with the same field and must stop at the test above.
  boundLookupField_ = AField;
  if (!AField) {
    // The list must not keep reading a source that goes.
    TcxDBDataController* dc = GetListDBDataController();
    // Only the private source is detached; one assigned from outside stays connected.
    if (dc && lookupSource_ && dc->GetDataSource() == lookupSource_) dc->SetDataSource(nullptr);
    FreeAndNil(lookupSource_);
    return;
  }
  // Kept and pointed elsewhere when another lookup field is bound; it has no owner and is freed on
  // unbinding or destruction.
  if (!lookupSource_) lookupSource_ = new TDataSource(nullptr);
  lookupSource_->SetDataSet(AField->LookupDataSet());
  TcxDBDataController* dc = GetListDBDataController();
  if (!dc) return;
  // Lets the setters below pass CheckDefinedByLookup. The guard clears the flag even if one of
  // them raises an error.
  definingByLookup_ = true;
  auto done = Finally([this] { definingByLookup_ = false; });
  dc->SetDataSource(lookupSource_);
  // Columns that already show the result field are kept; otherwise they are replaced by that
  // single column.
  if (FindListColumnIndex(AField->LookupResultField()) == -1) SetListFieldNames(AField->LookupResultField());
  SetKeyFieldNames(AField->LookupKeyFields());
  // While bound, GetListFieldIndex finds the result column by name; the stored 0 is what applies
  // once the binding ends.
  SetListFieldIndex(0);
}

// Follows the master sources up from ADataSet. If Items has Orders as its master, the first step
// compares Items, the second finds Orders and returns true. A null data set gives false.
bool TcxCustomDBLookupEditProperties::IsDataSetLinked(TDataSet* ADataSet, TDataSet* ATarget) {
  // Master sources can form a ring; a walk longer than any sane chain stops.
  for (int steps = 0; ADataSet && steps < 1000; ++steps) {
    if (ADataSet == ATarget) return true;
    // A nested data set also depends on the data set that holds its field, though no master source
    // links them.
    if (TDataSetField* nest = ADataSet->DataSetField(); nest && nest->DataSet() == ATarget) return true;
    TDataSource* master = ADataSet->DataSource();
    ADataSet = master ? master->DataSet() : nullptr;
  }
  return false;
}

void TcxCustomDBLookupEditProperties::CheckCircularLink() {
  TField* field = GetBoundField();
  TcxDBDataController* dc = GetListDBDataController();
  // With no bound field, controller or source there are no two ends that could meet.
  if (!field || !dc || !dc->GetDataSource()) return;
  // Positioning the list would otherwise move the very record being edited.
  if (IsDataSetLinked(dc->GetDataSource()->DataSet(), field->DataSet()))
    DatabaseError(GetTranslatedResString(&cxSEditCircularDataLink));
}

void TcxCustomDBLookupEditProperties::CheckDefinedByLookup() {
  // The error protects settings taken from the lookup field; BindLookupField raises the flag while
  // it writes them itself.
  if (IsDefinedByLookupField() && !definingByLookup_)
    DatabaseError(GetTranslatedResString(&cxSEditPropertyDefinedByLookup));
}

int TcxCustomDBLookupEditProperties::HasTextualValue(bool AFocused) {
  // A bound lookup field is edited by its key fields and shown by its text.
  if (boundLookupField_) return AFocused ? 2 : 1;
  return TcxCustomLookupEditProperties::HasTextualValue(AFocused);
}

bool TcxCustomDBLookupEditProperties::IsKeyListField() {
  const AnsiString keys = KeyFieldNames();
  TcxDBDataController* dc = GetListDBDataController();
  // A compound key cannot be the list field: "ID" may qualify, "ID;Line" has two names and does
  // not.
  if (keys.empty() || GetFieldNamesCount(keys) != 1 || !dc || !dc->GetDataSet()) return false;
  TField* listField = GetListField();
  // Compares the field objects, so the key must be the very field the list column shows.
  return listField && dc->GetDataSet()->FindField(keys) == listField;
}

int TcxCustomDBLookupEditProperties::GetListFieldIndex() {
  // The result column's position overrides the stored index, and is -1 if the column is missing.
  if (boundLookupField_) return FindListColumnIndex(boundLookupField_->LookupResultField());
  return TcxCustomLookupEditProperties::GetListFieldIndex();
}

void TcxCustomDBLookupEditProperties::SetListFieldIndex(int Value) {
  CheckDefinedByLookup();
  TcxCustomLookupEditProperties::SetListFieldIndex(Value);
}

void TcxCustomDBLookupEditProperties::BeginListLookup() {
  TcxCustomLookupEditProperties::BeginListLookup();
  TcxDBDataController* dc = GetListDBDataController();
  if (dc && dc->IsGridMode()) {
    // Lookups can nest, so the counter decides whether this call is the one that starts the
    // controller's locate mode.
    if (providerLocateCount_.Begin()) dc->BeginProviderLocate();
  }
}

void TcxCustomDBLookupEditProperties::EndListLookup() {
  // Goes by the counter and not by grid mode, so a locate that was begun is also ended if the mode
  // has changed meanwhile. The steps mirror BeginListLookup in reverse.
  if (providerLocateCount_.End())
    if (TcxDBDataController* dc = GetListDBDataController()) dc->EndProviderLocate();
  TcxCustomLookupEditProperties::EndListLookup();
}

int TcxCustomDBLookupEditProperties::FindRowByText(int AItemIndex, const AnsiString& AText, bool APartial) {
  if (!GridMode()) return TcxCustomLookupEditProperties::FindRowByText(AItemIndex, AText, APartial);
  int result = -1;
  BeginListLookup();
  auto done = Finally([this] { EndListLookup(); });
  TcxDBDataController* dc = GetListDBDataController();
  TDataSet* ds = dc ? dc->GetDataSet() : nullptr;
  // The guard above is already in place, so this early return ends the lookup too.
  if (!ds || !ds->Active() || AItemIndex == -1) return result;
  TLocateOptions options{loCaseInsensitive};
  // With a partial key, "smi" finds "Smith"; without it the whole text has to match, still
  // regardless of case.
  if (APartial) options.Include(loPartialKey);
  try {
    // A successful locate leaves the data set on the record found, so the focused record is the
    // result. A variant or database error counts as no match and leaves -1.
    if (ds->Locate(dc->GetItemFieldName(AItemIndex), Variant(AText), options)) result = dc->GetFocusedRecordIndex();
  } catch (const EVariantError&) {
  } catch (const EDatabaseError&) {}
  return result;
}

TDataSet* TcxCustomDBLookupEditProperties::EditedListDataSet() {
  TcxDBDataController* dc = GetListDBDataController();
  TDataSet* ds = dc ? dc->GetDataSet() : nullptr;
  // Returns the data set only while it is being edited; null otherwise, or when there is none.
  return ds && IsEditState(ds->State()) ? ds : nullptr;
}

// The list's records change when the caller's edit of them ends (posted or cancelled),
// and the data controller tells that too: the texts are read then, not while a read in
// grid mode would end the edit.
void TcxCustomDBLookupEditProperties::ListDataChanged(TObject* Sender) {
  if (GridMode() && EditedListDataSet()) return;
  TcxCustomLookupEditProperties::ListDataChanged(Sender);
}

AnsiString TcxCustomDBLookupEditProperties::GetDisplayTextByKey(const Variant& AKey) {
  const int listIndex = GetListIndex();
  TcxDBDataController* dc = GetListDBDataController();
  // No key names no record, though the list may hold records without one.
  if (listIndex == -1 || !dc || VarIsNull(AKey)) return AnsiString();
  if (GridMode()) {
    // Find fills this in for a missing key and Insert uses it below, so the cache must not be
    // changed in between.
    int place = 0;
    if (lookupCache_->Find(AKey, place)) return lookupCache_->Items(place).DisplayText;
    // A locate would end the caller's edit of the list: no text, and none kept, until
    // it is over.
    if (EditedListDataSet()) return AnsiString();
    AnsiString text;
    {
      // The block ends the lookup before the text is cached and returned.
      BeginListLookup();
      auto done = Finally([this] { EndListLookup(); });
      TDataSet* ds = dc->GetDataSet();
      TField* listField = GetListField();
      try {
        // No options, so the key must match in full. The text is read at once, while the data set
        // still stands on the record found.
        if (ds && ds->Active() && listField && ds->Locate(KeyFieldNames(), AKey, {})) text = listField->AsString();
      } catch (const EVariantError&) {
      } catch (const EDatabaseError&) {}
    }
    // A key the list lacks is kept with an empty text, so it is not looked for again.
    lookupCache_->Insert(place, AKey, text);
    return text;
  }
  int record = -1;
  try {
    // Outside grid mode the controller's own records are searched and the data set is not moved.
    // An error leaves -1, which gives an empty text.
    record = dc->FindRecordIndexByKey(AKey);
  } catch (const EVariantError&) {}
  return record == -1 ? AnsiString() : dc->GetDisplayText(record, listIndex);
}

bool TcxCustomDBLookupEditProperties::GetIncrementalFiltering() {
  // Grid mode switches incremental filtering off, whatever the setting says.
  return !GridMode() && TcxCustomLookupEditProperties::GetIncrementalFiltering();
}

Variant TcxCustomDBLookupEditProperties::GetNullKey() {
  const int count = GetFieldNamesCount(KeyFieldNames());
  // The null key has the shape of a real one: "ID" gives a plain Null, "ID;Line" an array of two
  // Nulls.
  if (count < 2) return Null();
  std::vector<Variant> nulls(static_cast<size_t>(count), Null());
  return VarArrayOf(nulls);
}

TAlignment TcxCustomDBLookupEditProperties::GetDefaultHorzAlignment() {
  TField* field = GetListField();
  return field ? field->Alignment() : TcxCustomLookupEditProperties::GetDefaultHorzAlignment();
}

int TcxCustomDBLookupEditProperties::GetDefaultMaxLength() {
  TField* field = GetListField();
  // The size of the list field limits the typed text, since that is the field whose text the
  // editor shows.
  return field ? field->Size() : TcxCustomLookupEditProperties::GetDefaultMaxLength();
}

TClass TcxCustomDBLookupEditProperties::GetEditClass() { return TcxCustomDBLookupEdit::StaticClass(); }

TClass TcxCustomDBLookupEditProperties::GetLookupDataClass() { return TcxCustomDBLookupEditLookupData::StaticClass(); }

void TcxCustomDBLookupEditProperties::Publish(TPublisher<TcxCustomDBLookupEditProperties>& /*p*/) {}

// ---------------------------------------------------------------------------------
// TcxCustomDBLookupEditLookupData

TcxCustomDBLookupEditProperties* TcxCustomDBLookupEditLookupData::DBProperties() const {
  // Null if the properties are of another kind; the methods below test for it.
  return dynamic_cast<TcxCustomDBLookupEditProperties*>(Properties());
}

void TcxCustomDBLookupEditLookupData::SetKeyFromRecord(int ARecordIndex) {
  TcxCustomDBLookupEditProperties* p = DBProperties();
  TcxDBDataController* dc = p ? p->GetListDBDataController() : nullptr;
  // A record index of -1 or a missing controller stores Null, so an earlier key does not linger as
  // the current one.
  StoreCurrentKey(ARecordIndex != -1 && dc ? dc->GetRecordId(ARecordIndex) : Null());
}

void TcxCustomDBLookupEditLookupData::FocusKeyRecord() {
  TcxCustomDBLookupEditProperties* p = DBProperties();
  TcxDBDataController* dc = p ? p->GetListDBDataController() : nullptr;
  if (!dc) return;
  // The bracket puts the controller into its locate mode when the list is in grid mode.
  p->BeginListLookup();
  auto done = Finally([p] { p->EndListLookup(); });
  try {
    // Errors raised while locating are swallowed, so a key that cannot be looked up does not keep
    // the list from being used.
    dc->LocateByKey(CurrentKey());
  } catch (const EVariantError&) {
  } catch (const EDatabaseError&) {}
}

// ---------------------------------------------------------------------------------
// TcxCustomDBLookupEdit

bool TcxCustomDBLookupEdit::IsValidChar(char AChar) {
  auto* p = dynamic_cast<TcxCustomDBLookupEditProperties*>(ActiveProperties());
  TField* field = p ? p->GetListField() : nullptr;
  // The list field decides, as the typed text is searched for in it: a numeric field, for
  // instance, turns letters away. Without a list field every character passes.
  return field ? field->IsValidChar(AChar) : true;
}
