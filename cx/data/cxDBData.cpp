// The data-set data controller: data fields bound to the data set's fields, key fields,
// master-detail relations, the filter pushed into the data set, the summary items and
// the grid-mode bookmarks.
#include "cx/data/cxDBData.h"

#include "cx/data/cxDataUtils.h"
#include "cx/data/cxVariants.h"

#include "platform/core/owned.h"
#include "platform/core/units.h"
#include "platform/vcl/actnlist.h"

#include <algorithm>

namespace {

// Exists between cxDBDataInitialization and cxDBDataFinalization and is null otherwise, which
// GetDetailFilterAdapter tests for.
TcxDBAdapterList* gDetailFilterAdapters = nullptr;

// Being noreturn, it lets callers go on after a failed check without a return of their own, as
// GetRecordId and GetSelectedBookmark do.
[[noreturn]] void RaiseDBControllerError(const TcxResourceString& AText) {
  throw EcxInvalidDataControllerOperation(cxGetResourceString(AText));
}

const TcxResourceString cxSDBSubFieldParentError = {"cxSDBSubFieldParentError", "ADataField.FParentField <> nil"};

// The value type a field's values are stored with.
TcxValueTypeClass ValueTypeClassOfField(TField* AField) {
  // Without a field the values are taken as strings, the same class ftString gets.
  if (!AField) return TcxStringValueType::Class();
  switch (AField->DataType()) {
    case ftString: return TcxStringValueType::Class();
    case ftSmallint: return TcxSmallintValueType::Class();
    case ftInteger:
    case ftAutoInc: return TcxIntegerValueType::Class();
    case ftWord: return TcxWordValueType::Class();
    case ftBoolean: return TcxBooleanValueType::Class();
    case ftFloat: return TcxFloatValueType::Class();
    case ftCurrency:
    case ftBCD: return TcxCurrencyValueType::Class();
    case ftDate:
    case ftTime:
    case ftDateTime: return TcxDateTimeValueType::Class();
    case ftWideString: return TcxWideStringValueType::Class();
    case ftLargeint: return TcxLargeIntValueType::Class();
    case ftFMTBcd: return TcxFMTBcdValueType::Class();
    // Field types with no case above, blobs among them, are kept as plain variants.
    default: return TcxVariantValueType::Class();
  }
}

// Null both for a null pointer and for a field of another class, so callers test the result once
// for either.
TcxDBDataField* AsDBField(TcxCustomDataField* AField) { return dynamic_cast<TcxDBDataField*>(AField); }

// A data-set controller's field list; any other controller's raises EInvalidCast.
TcxCustomDataFieldList* DBFieldList(TcxCustomDataFieldList* AFieldList) {
  As<TcxDBDataController>(AFieldList->DataController());
  return AFieldList;
}

}  // namespace

// ---------------------------------------------------------------------------------
// TcxDBDataField

TcxDBDataField::TcxDBDataField(TcxCustomDataFieldList* AFieldList) : TcxCustomDataField(DBFieldList(AFieldList)) {}

// The static cast holds because the constructor accepts no list but a data-set controller's.
// During teardown it does not hold any more: use LiveDBDataController there.
TcxDBDataController* TcxDBDataField::DBDataController() const {
  return static_cast<TcxDBDataController*>(DataController());
}

// Fields freed by the base controller's destructor find no data-set controller left.
TcxDBDataController* TcxDBDataField::LiveDBDataController() const {
  // Once the base destructor runs, the controller's dynamic type is the base class, so the dynamic
  // cast gives null where a static cast would hand out a part already destroyed.
  return dynamic_cast<TcxDBDataController*>(DataController());
}

// A field that refers to another shares that one's TField and sub fields, and this finds the one
// that holds them. One step is enough, since FindFieldByName never offers a field that is itself a
// reference. The name is not shared: each field keeps its own fieldName_.
TcxDBDataField* TcxDBDataField::Own() const {
  return ReferenceField() ? static_cast<TcxDBDataField*>(ReferenceField()) : const_cast<TcxDBDataField*>(this);
}

// The field unhooks itself from everything that points to it: its sub fields go first, then its
// place in the parent's list, then the TField with its notification, then the controller's key
// field. Leaving out the last step would let FreeKeyField free the same object twice. The
// controller is fetched through the live form because it may be going as well.
void TcxDBDataField::BeforeDestruction() {
  TcxDBDataController* c = LiveDBDataController();
  ClearFields();
  if (parentField_) {
    auto& siblings = parentField_->fields_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    parentField_ = nullptr;
  }
  SetField(nullptr);
  if (c && c->keyField_ == this) c->keyField_ = nullptr;
  TcxCustomDataField::BeforeDestruction();
}

TField* TcxDBDataField::Field() const { return Own()->field_; }

void TcxDBDataField::SetField(TField* Value) {
  if (field_ == Value) return;
  TcxDBDataController* c = LiveDBDataController();
  TField* old = field_;
  // Stored before the early return below, so that the binding changes even when there is no
  // notifier left to tell.
  field_ = Value;
  // While the controller goes its notifier has gone with every subscription.
  if (!c || !c->notifier_ || !c->Fields()) return;
  if (old) {
    // The notification is the controller's: it stays while another field binds the field.
    bool shared = false;
    for (int i = 0; i < c->Fields()->Count() && !shared; ++i)
      if (auto* f = AsDBField(c->Fields()->Items(i)); f && f != this && f->field_ == old) shared = true;
    if (!shared) old->RemoveFreeNotification(c->notifier_);
  }
  // The subscription is what brings word when the data set frees the TField; without it field_
  // would be left pointing at a freed object.
  if (Value) Value->FreeNotification(c->notifier_);
}

// Counted on the field that holds the storage: a reference reports the other field's sub fields,
// never its own list. SetFieldNames therefore drops the reference before it adds any.
int TcxDBDataField::FieldCount() const { return static_cast<int>(Own()->fields_.size()); }

TcxDBDataField* TcxDBDataField::Fields(int AIndex) const { return ListItem(Own()->fields_, AIndex); }

void TcxDBDataField::AddField(TcxDBDataField* AField) {
  // A sub field has one parent at most, because the parent frees its sub fields in ClearFields;
  // two parents would free it twice.
  if (AField->parentField_) RaiseDBControllerError(cxSDBSubFieldParentError);
  AField->parentField_ = this;
  fields_.push_back(AField);
}

void TcxDBDataField::ClearFields() {
  while (!fields_.empty()) {
    TcxDBDataField* f = fields_.back();
    fields_.pop_back();
    // With the parent link cleared and the entry popped beforehand, the sub field's
    // BeforeDestruction does not reach back into the list being emptied here.
    f->parentField_ = nullptr;
    f->Free();
  }
}

bool TcxDBDataField::IsLookup() const {
  TField* f = Field();
  return f && f->Lookup();
}

void TcxDBDataField::GetTFields(TcxFieldList& AList) const {
  if (FieldCount() == 0) {
    // A field that is not bound adds a null entry. Callers have to look for it: GetKeyTFields
    // raises an error, ResetDataSetCurrent leaves without doing anything.
    AList.push_back(Field());
    return;
  }
  for (int i = 0; i < FieldCount(); ++i) AList.push_back(Fields(i)->Field());
}

// An unbound field follows the base rules alone. A bound one needs the base's consent, a TField
// and, for a lookup, mode 2 with modifiable keys: with keys "A;B" and B read-only the answer is
// false in each mode. A lookup without key fields cannot be edited either.
bool TcxDBDataField::CanEdit(int AMode) {
  if (IsUnbound()) return TcxCustomDataField::CanEdit(AMode);
  TField* f = Field();
  if (!TcxCustomDataField::CanEdit(AMode) || !f) return false;
  if (IsLookup()) {
    // A lookup field is edited by its key fields: only an editor that writes keys can.
    if (AMode != 2) return false;
    for (int i = 0; i < FieldCount(); ++i)
      if (!Fields(i)->Field() || !Fields(i)->Field()->CanModify()) return false;
    return FieldCount() > 0;
  }
  // Binary fields are refused to an editor of plain values (mode 0), as the data layer asks.
  return CanEditField(f, AMode != 0);
}

// A field with a name whose TField is missing does not count as unbound: it is a bound field
// waiting for its data set.
bool TcxDBDataField::IsUnbound() { return !IsInternal() && fieldName_.empty() && !Field() && GetValueDef() != nullptr; }

// A bound field answers true in grid mode alone; an unbound one answers false just while the
// controller is in its unbound copy.
bool TcxDBDataField::IsInternalValue() {
  if (Field() && !DataController()->IsGridMode()) return false;
  if (IsUnbound() && DBDataController()->InUnboundCopy()) return false;
  return true;
}

void TcxDBDataField::Reassign(TcxCustomDataField* ASource) {
  TcxCustomDataField::Reassign(ASource);
  if (auto* s = AsDBField(ASource)) {
    // The TField moves over by plain assignment, not through SetField: the controller's
    // notification stays in force, since a field of the same controller goes on binding it.
    TField* f = s->field_;
    s->field_ = nullptr;
    field_ = f;
    // The sub fields must learn their new parent, or their own destruction would search the old
    // parent's list.
    for (TcxDBDataField* sub : s->fields_) sub->parentField_ = this;
    fields_.insert(fields_.end(), s->fields_.begin(), s->fields_.end());
    s->fields_.clear();
  }
}

void TcxDBDataField::RemoveNotification(TComponent* AComponent) {
  // A reference has nothing to drop here; the field it refers to holds the TField and gets the
  // same call.
  if (ReferenceField()) return;
  TcxCustomDataField::RemoveNotification(AComponent);
  if (!field_ || AComponent != field_) return;
  TcxDBDataController* c = DBDataController();
  TcxDBDataProvider* p = c->DBProvider();
  TDataSet* ds = c->GetDataSet();
  // A data set found closed while the provider is in its First is being opened again with new
  // fields. The note taken here makes CanFocusRecord bind all fields afresh once the move is over.
  if (p->InFirst() && p->DataLink()->Active() && ds && !ds->Active()) p->NoteFieldsRecreated();
  field_ = nullptr;  // the field is going: its notification with it
  if (!c->IsDestroying()) NotifyLayoutChanged();
}

// ---------------------------------------------------------------------------------
// TcxDBDataRelation

TcxDBDataController* TcxDBDataRelation::DetailController() const {
  // Null when there is no detail controller or it is not bound to a data set; the methods below
  // check for that.
  return dynamic_cast<TcxDBDataController*>(DetailDataController());
}

void TcxDBDataRelation::BeforeDestruction() {
  if (TcxDBDataField* f = masterKeyField_) {
    // Cleared before the field is freed, so that a RemoveDataField call during the destruction
    // finds nothing to do.
    masterKeyField_ = nullptr;
    f->Free();
  }
  TcxCustomDataRelation::BeforeDestruction();
}

void TcxDBDataRelation::RemoveDataField(TcxCustomDataField* ADataField) {
  // The pointer is just forgotten, not freed: the field is already on its way out of the list.
  if (ADataField == masterKeyField_) masterKeyField_ = nullptr;
}

bool TcxDBDataRelation::HasMasterLink() {
  TcxDBDataController* detail = DetailController();
  // A link takes both sides: the master's key field built here and the key names set on the
  // detail.
  return masterKeyField_ && detail && !detail->DetailKeyFieldNames().empty();
}

Variant TcxDBDataRelation::GetMasterRecordKeyValues(int AMasterRecordIndex) {
  if (!HasMasterLink()) return Null();
  TcxCustomDataController* master = GetDataController();
  // An index outside the master's records gives Null instead of an error, and CheckCurrentQuery
  // takes Null as no master record to follow.
  if (AMasterRecordIndex < 0 || AMasterRecordIndex >= master->GetRecordCount()) return Null();
  std::vector<TcxCustomDataField*> fields;
  // A key of several names has its values in the sub fields: "A;B" asks the master for two fields,
  // a single name for the field itself.
  if (masterKeyField_->FieldCount() == 0) fields.push_back(masterKeyField_);
  else
    for (int i = 0; i < masterKeyField_->FieldCount(); ++i) fields.push_back(masterKeyField_->Fields(i));
  return master->GetKeyValues(AMasterRecordIndex, fields);
}

void TcxDBDataRelation::UpdateMasterKeyField() {
  TcxDBDataController* detail = DetailController();
  auto* master = dynamic_cast<TcxDBDataController*>(GetDataController());
  // Controllers in the role drDetail are passed over; the names are taken from a detail in another
  // role, such as the template.
  if (!detail || !master || detail->GetDetailRole() == drDetail) return;
  const AnsiString& names = detail->MasterKeyFieldNames();
  if (names.empty()) {
    if (TcxDBDataField* f = masterKeyField_) {
      masterKeyField_ = nullptr;
      f->Free();
    }
    return;
  }
  // The key field is created in the master controller, although the names are set on the detail,
  // because its values are read from master records.
  if (!masterKeyField_) masterKeyField_ = static_cast<TcxDBDataField*>(master->CreateInternalField());
  // Setting the names again would throw away and rebuild the sub fields, so it is done on a change
  // alone. The link below is refreshed either way, as the master's data set may have changed under
  // the same names.
  if (masterKeyField_->FieldName() != names) master->SetFieldNames(masterKeyField_, names, false);
  master->UpdateFieldLink(masterKeyField_);
}

// ---------------------------------------------------------------------------------
// TcxDBDataFilterCriteria

TcxFilterOperatorClass TcxDBDataFilterCriteriaItem::GetFilterOperatorClass() {
  TcxFilterOperatorClass cls = TcxDataFilterCriteriaItem::GetFilterOperatorClass();
  auto* criteria = dynamic_cast<TcxDBDataFilterCriteria*>(GetCriteria());
  TDataSet* ds = criteria ? criteria->DBDataController()->GetDataSet() : nullptr;
  // The adapter receives the class chosen by the base and may replace it with one that suits this
  // kind of data set.
  if (TcxDBFilterOperatorAdapter* adapter = GetFilterOperatorAdapter(ds)) adapter->AdaptOperatorClass(ds, cls);
  return cls;
}

TcxDBDataFilterCriteria::TcxDBDataFilterCriteria(TcxCustomDataController* ADataController)
    : TcxDataFilterCriteria(As<TcxDBDataController>(ADataController)) {}

TcxDBDataController* TcxDBDataFilterCriteria::DBDataController() const {
  return static_cast<TcxDBDataController*>(DataController());
}

void TcxDBDataFilterCriteria::Assign(TPersistent* Source) {
  // Each setter calls Changed; the common update lets the filter be applied after the whole
  // assignment, not after each property.
  cxRunInUpdate(this, [&] {
    TcxDataFilterCriteria::Assign(Source);
    if (auto* s = dynamic_cast<TcxDBDataFilterCriteria*>(Source)) {
      SetAutoDataSetFilter(s->autoDataSetFilter_);
      SetIgnoreOrigin(s->ignoreOrigin_);
    }
  });
}

void TcxDBDataFilterCriteria::AssignEvents(TPersistent* Source) {
  TcxDataFilterCriteria::AssignEvents(Source);
  if (auto* s = dynamic_cast<TcxDBDataFilterCriteria*>(Source)) {
    OnBeforeChange = s->OnBeforeChange;
    OnFormatFilterTextValue = s->OnFormatFilterTextValue;
  }
}

void TcxDBDataFilterCriteria::RestoreDefaults() {
  cxRunInUpdate(this, [&] {
    TcxDataFilterCriteria::RestoreDefaults();
    // These two values repeat the defaults declared in Publish, and a change to one place has to
    // be made in the other.
    SetAutoDataSetFilter(false);
    SetIgnoreOrigin(true);
  });
}

void TcxDBDataFilterCriteria::FormatFilterTextValue(TcxFilterCriteriaItem* /*AItem*/, const Variant& AValue,
                                                    AnsiString& AText) {
  if (OnFormatFilterTextValue) OnFormatFilterTextValue(this, AValue, AText);
}

bool TcxDBDataFilterCriteria::IsDataSetFilterInUse() {
  TcxDBDataController* c = DBDataController();
  // During a smart refresh the data set's filter does not count as in use, and DoChanged does not
  // apply it then either; the two conditions belong together.
  return autoDataSetFilter_ && c->GetDataSet() && !c->DBProvider()->SmartRefreshing();
}

bool TcxDBDataFilterCriteria::IsFilteringActive() {
  // The controller filters records itself unless the data set does it already or an OnBeforeChange
  // handler is assigned, which takes the filtering over.
  return TcxDataFilterCriteria::IsFilteringActive() && !OnBeforeChange && !IsDataSetFilterInUse();
}

// Passes the criteria on to the data set, which must not be null; DoChanged checks that before the
// call.
void TcxDBDataFilterCriteria::ApplyToDataSet() {
  TDataSet* ds = DBDataController()->GetDataSet();
  AnsiString text = GetFilterText();
  TFilterOptions options;
  if (Options().Contains(fcoCaseInsensitive)) options = {foCaseInsensitive};
  // An active filter without conditions has an empty text, and the data set's filtering is then
  // switched off.
  bool filtered = Active() && !text.empty();
  // Setting a filter can make the data set run through its records again, so nothing is touched
  // when all three settings agree already.
  if (ds->Filter() == text && ds->FilterOptions() == options && ds->Filtered() == filtered) return;
  ds->DisableControls();
  // Controls are enabled again even if the data set rejects the filter text with an exception.
  auto enable = Finally([ds] { ds->EnableControls(); });
  ds->SetFilter(text);
  ds->SetFilterOptions(options);
  ds->SetFiltered(filtered);
}

void TcxDBDataFilterCriteria::DoChanged() {
  // Asked through the base first: the controller may be past its own destructor already.
  TcxCustomDataController* base = DataController();
  // A controller being loaded or destroyed, and criteria kept in the controller's filter list, go
  // no further than the base: the data set is left alone.
  if (Destroying() || base->IsDestroying() || base->IsLoading() || !base->FilterList() ||
      base->FilterList()->IndexOf(this) >= 0) {
    TcxDataFilterCriteria::DoChanged();
    return;
  }
  TcxDBDataController* c = DBDataController();
  TDataSet* ds = c->GetDataSet();
  if (ds && IsEditState(ds->State())) {
    // Should posting the pending edit fail, the new filter is switched off. CancelUpdate closes
    // the update without a notification, so that SetActive does not lead back into DoChanged.
    auto undo = OnFailure([&] {
      BeginUpdate();
      SetActive(false);
      CancelUpdate();
    });
    c->CheckBrowseMode();
  }
  // The handler comes before the data set is filtered, and it may get a null data set.
  if (OnBeforeChange) OnBeforeChange(this, ds, GetFilterText());
  if (autoDataSetFilter_ && !c->DBProvider()->SmartRefreshing() && ds) ApplyToDataSet();
  TcxDataFilterCriteria::DoChanged();
  // In sync mode the changed filter may leave a detail on a query for another master record, so
  // its position is checked last.
  if (c->DBProvider()->IsSyncMode()) c->SyncMasterPos();
}

void TcxDBDataFilterCriteria::SetAutoDataSetFilter(bool Value) {
  if (autoDataSetFilter_ == Value) return;
  autoDataSetFilter_ = Value;
  Changed();
}

void TcxDBDataFilterCriteria::SetIgnoreOrigin(bool Value) {
  if (ignoreOrigin_ == Value) return;
  // The flag decides whether DoGetFilterItemCaption writes the origin or the field name, so the
  // filter text changes with it.
  ignoreOrigin_ = Value;
  Changed();
}

void TcxDBDataFilterCriteria::Publish(TPublisher<TcxDBDataFilterCriteria>& p) {
  p.Prop("AutoDataSetFilter", &TcxDBDataFilterCriteria::AutoDataSetFilter,
         &TcxDBDataFilterCriteria::SetAutoDataSetFilter)
      .Default(0);
  p.Prop("DateTimeFormat", &TcxDBDataFilterCriteria::DateTimeFormat, &TcxDBDataFilterCriteria::SetDateTimeFormat);
  p.Prop("IgnoreOrigin", &TcxDBDataFilterCriteria::IgnoreOrigin, &TcxDBDataFilterCriteria::SetIgnoreOrigin).Default(1);
  p.Prop("SupportedLike", &TcxDBDataFilterCriteria::SupportedLike, &TcxDBDataFilterCriteria::SetSupportedLike)
      .Default(1);
  p.Prop("TranslateBetween", &TcxDBDataFilterCriteria::TranslateBetween, &TcxDBDataFilterCriteria::SetTranslateBetween)
      .Default(0);
  p.Prop("TranslateIn", &TcxDBDataFilterCriteria::TranslateIn, &TcxDBDataFilterCriteria::SetTranslateIn).Default(0);
  p.Event("OnBeforeChange", &TcxDBDataFilterCriteria::OnBeforeChange);
  p.Event("OnFormatFilterTextValue", &TcxDBDataFilterCriteria::OnFormatFilterTextValue);
}

// ---------------------------------------------------------------------------------
// TcxDBDataSummaryItem

void TcxDBDataSummaryItem::BeforeDestruction() {
  if (TcxDBDataField* f = dataField_) {
    dataField_ = nullptr;
    TcxCustomDataController* c = GetDataController();
    // When the controller goes first, its list may have taken the field along already. Looking the
    // pointer up in the list keeps it from being freed a second time.
    if (c && c->Fields() && c->Fields()->IndexOf(f) >= 0) f->Free();
  }
  TcxDataSummaryItem::BeforeDestruction();
}

void TcxDBDataSummaryItem::Assign(TPersistent* Source) {
  TcxDataSummaryItem::Assign(Source);
  // The name is copied, not the field: the setter builds an internal field in this item's own
  // controller, which need not be the source's.
  if (auto* s = dynamic_cast<TcxDBDataSummaryItem*>(Source)) SetFieldName(s->fieldName_);
}

TcxCustomDataField* TcxDBDataSummaryItem::GetField() {
  // A field named on the item itself wins over the one the base would give, so a summary can be
  // taken from a field no item shows.
  return dataField_ ? dataField_ : TcxDataSummaryItem::GetField();
}

// Gives the summary an internal field of its own, bound at once. If another field of that name
// exists, SetFieldNames makes the new one share its storage. An empty name frees the internal
// field and the item falls back on the base's. Without a data-set controller just the name is
// stored.
void TcxDBDataSummaryItem::SetFieldName(const AnsiString& Value) {
  if (fieldName_ == Value) return;
  fieldName_ = Value;
  auto* c = dynamic_cast<TcxDBDataController*>(GetDataController());
  if (!c) return;
  if (Value.empty()) {
    if (TcxDBDataField* f = dataField_) {
      dataField_ = nullptr;
      f->Free();
    }
  } else {
    if (!dataField_) dataField_ = static_cast<TcxDBDataField*>(c->CreateInternalField());
    c->SetFieldNames(dataField_, Value, false);
    c->UpdateFieldLink(dataField_);
  }
  c->SummaryChanged(false);
}

void TcxDBDataSummaryItem::Publish(TPublisher<TcxDBDataSummaryItem>& p) {
  p.Prop("FieldName", &TcxDBDataSummaryItem::FieldName, &TcxDBDataSummaryItem::SetFieldName);
}

// ---------------------------------------------------------------------------------
// TcxDBDataController: life

void TcxDBDataController::AfterConstruction() {
  // The provider asks for the mode from its first moment.
  dataModeController_ = new TcxDBDataModeController(this);
  TcxCustomDataController::AfterConstruction();
}

void TcxDBDataController::BeforeDestruction() {
  TcxCustomDataController::BeforeDestruction();
  // The link is cut after the base has finished, as the base's teardown may still ask for the data
  // set.
  if (provider_) DBProvider()->DataLink()->SetDataSource(nullptr);
}

TcxDBDataController::~TcxDBDataController() {
  // The teardown has to run here, while the object is still a data-set controller; from the base
  // destructor its overrides would no longer be reached. The key fields go next, while the field
  // list they belong to still exists.
  BeforeDestructionOnce();
  ClearMasterDetailKeyFields();
  FreeKeyField();
  FreeAndNil(dataModeController_);
}

void TcxDBDataController::Assign(TPersistent* Source) {
  TcxCustomDataController::Assign(Source);
  auto* s = dynamic_cast<TcxDBDataController*>(Source);
  if (!s) return;
  // Names before the data source: the records load once, as the settings say.
  BeginUpdate();
  auto end = Finally([this] { EndUpdate(); });
  dataModeController_->Assign(s->dataModeController_);
  SetKeyFieldNames(s->keyFieldNames_);
  SetDetailKeyFieldNames(s->detailKeyFieldNames_);
  SetMasterKeyFieldNames(s->masterKeyFieldNames_);
  OnDetailHasChildren = s->OnDetailHasChildren;
  SetDataSource(s->GetDataSource());
}

// ---------------------------------------------------------------------------------
// The data source and the data set

TDataSource* TcxDBDataController::GetDataSource() const { return DBProvider()->DataLink()->DataSource(); }

void TcxDBDataController::SetDataSource(TDataSource* Value) {
  TcxDBDataLink* link = DBProvider()->DataLink();
  if (link->DataSource() == Value) return;
  // The cached key fields belong to the old data set, so they and their notifications are dropped
  // before the link moves to the new source.
  ClearMasterDetailKeyFields();
  link->SetDataSource(Value);
  DataSourceChanged();
}

// Null before the provider exists, and when the source has no data set; that is why callers test
// the result.
TDataSet* TcxDBDataController::GetDataSet() const { return provider_ ? DBProvider()->DataSet() : nullptr; }

int TcxDBDataController::GetDataSetRecordCount() const {
  TDataSet* ds = GetDataSet();
  return ds && ds->Active() ? ds->RecordCount() : 0;
}

int TcxDBDataController::GetDataSetRecNo() const {
  TDataSet* ds = GetDataSet();
  // A closed or missing data set gives -1, whereas the record count gives 0.
  return ds && ds->Active() ? ds->RecNo() : -1;
}

void TcxDBDataController::SetDataSetRecNo(int Value) {
  TDataSet* ds = GetDataSet();
  if (ds && ds->Active()) ds->SetRecNo(Value);
}

bool TcxDBDataController::IsDataSetSequenced() const {
  TDataSet* ds = GetDataSet();
  return ds && ds->IsSequenced();
}

// Picks the adapter registered closest to the data set's class; without a data set the one for
// TDataSet serves. It raises an error when the list does not exist or the entry found is no detail
// filter adapter, so the caller never gets null.
TcxDBProviderDetailFilterAdapter* TcxDBDataController::GetDetailFilterAdapter() {
  TDataSet* ds = GetDataSet();
  TcxDBProviderDetailFilterAdapter* adapter = nullptr;
  if (gDetailFilterAdapters)
    adapter = dynamic_cast<TcxDBProviderDetailFilterAdapter*>(
        gDetailFilterAdapters->FindAdapterItem(ds ? ds->ClassType() : TDataSet::StaticClass()));
  if (!adapter) RaiseDBControllerError(cxSDBDetailFilterControllerNotFound);
  return adapter;
}

// ---------------------------------------------------------------------------------
// Fields by name

TcxDBDataField* TcxDBDataController::FindFieldByName(const AnsiString& AName, TcxDBDataField* AExcept) {
  for (int i = 0; i < fields_->Count(); ++i) {
    TcxDBDataField* f = AsDBField(fields_->Items(i));
    // References are passed over so that a reference points straight to the field with the
    // storage; Own follows one step and relies on that. Fields with sub fields are passed over
    // too, lookups with their key fields included, so they are not shared by name.
    if (!f || f == AExcept || f->ReferenceField() || f->FieldCount() > 0 || f->fieldName_.empty()) continue;
    if (SameFieldName(f->fieldName_, AName)) return f;
  }
  return nullptr;
}

// Gives a field its name or names and decides where its values live. The old sub fields go first.
// Then several names, or lookup keys, become internal sub fields, while a single name either
// shares the storage of a field that has it or gets storage of its own. With lookup keys the
// field's own name stays as it was.
void TcxDBDataController::SetFieldNames(TcxDBDataField* AField, const AnsiString& ANames, bool AIsLookupKeys) {
  AField->ClearFields();
  if (!AIsLookupKeys && AField->fieldName_ != ANames) {
    // Fields that shared this one's storage keep the old name: the first takes it over.
    TcxDBDataField* heir = nullptr;
    for (int i = 0; i < fields_->Count(); ++i) {
      TcxDBDataField* f = AsDBField(fields_->Items(i));
      if (!f || f->ReferenceField() != AField) continue;
      if (!heir) {
        heir = f;
        // Say X and Y both show "Price" and Y refers to X. When X is renamed to "Cost", Y takes
        // over the TField and the storage; a third field that referred to X is then pointed to Y.
        f->Reassign(AField);
      } else {
        f->SetReferenceField(heir);
      }
    }
    AField->fieldName_ = ANames;
  }
  TcxCustomDataProvider* p = provider_;
  if (AIsLookupKeys || IsMultipleFieldNames(ANames)) {
    // A reference left from an earlier single name would hide the sub fields behind the
    // other field's (empty) list: the same names must give the same fields whatever came
    // before.
    AField->SetReferenceField(nullptr);
    BeginUpdate();
    auto end = Finally([this] { EndUpdate(); });
    int pos = 1;
    while (pos <= static_cast<int>(ANames.size())) {
      AnsiString name = ExtractFieldName(ANames, pos);
      // For "A;B" two internal fields are made, each named through a nested call. A name that an
      // item already shows is thus shared with that item and not stored twice.
      auto* sub = static_cast<TcxDBDataField*>(CreateInternalField());
      AField->AddField(sub);
      SetFieldNames(sub, name, false);
      // Sub fields are bound at once, because GetKeyFields and GetTFields work with them in place
      // of the parent.
      BindField(sub, false);
    }
    return;
  }
  if (TcxDBDataField* other = ANames.empty() ? nullptr : FindFieldByName(ANames, AField)) {
    AField->SetReferenceField(other);
    // A frozen provider is not told of the change; whoever froze it has to see to the layout
    // afterwards.
    if (!p->IsFrozen()) p->LayoutChanged(dlcStructure);
  } else {
    AField->SetReferenceField(nullptr);
    if (!p->IsFrozen()) p->LayoutChanged(dlcLayout);
  }
}

void TcxDBDataController::AdaptField(TcxDBDataField* AField, TField* ANewField) {
  TcxValueTypeClass type = ValueTypeClassOfField(ANewField);
  bool textStored = IsFieldTextFormatted(ANewField, false);
  bool typeChanged = AField->GetValueTypeClass() != type;
  // Binding happens often with the same field; when neither the type nor the text flag differs,
  // nothing is reported.
  if (!typeChanged && AField->IsTextStored() == textStored) return;
  AField->SetValueTypeClass(type);
  AField->SetTextStored(textStored);
  if (!typeChanged) return;
  for (int i = 0; i < fields_->Count(); ++i) {
    TcxCustomDataField* f = fields_->Items(i);
    // References show this field's values, so their items change type as well. Internal fields
    // have no item to tell.
    if ((f == AField || f->ReferenceField() == AField) && !f->IsInternal()) ItemValueTypeClassChanged(f->Index());
  }
}

// Looks up the TField for a field's name and takes over its type; for a lookup it also builds the
// key sub fields. A reference is bound through the field it refers to, and without a data set the
// binding stays as it is.
void TcxDBDataController::BindField(TcxDBDataField* AField, bool ASubFieldsOnly) {
  if (AField->ReferenceField()) return;
  if (ASubFieldsOnly && !(AField->parentField_ && AField->parentField_->IsLookup())) return;
  TDataSet* ds = GetDataSet();
  if (!ds) return;
  TField* f = nullptr;
  // While ReleaseFieldBindings runs, the lookup is left out, so f stays null and SetField lets the
  // TField go.
  if (!resetDataSetFields_ && !AField->fieldName_.empty()) {
    f = ds->FindField(AField->fieldName_);
    // Aggregate fields are kept in a list of their own, which FindField on the data set does not
    // search.
    if (!f) f = ds->AggFields()->FindField(AField->fieldName_);
  }
  bool isNew = f != AField->field_;
  AField->SetField(f);
  bool checking = false;
  for (TcxDBDataProvider* p : TcxDBDataProvider::ProvidersOf(ds))
    if (p->DBDataController()->InCheckCurrentQuery()) checking = true;
  // While a controller on the same data set is opening its query again, a field that found the
  // same TField and has a type already is not adapted once more.
  if (f && (isNew || !checking || !AField->GetValueTypeClass())) AdaptField(AField, f);
  if (f && f->Lookup()) {
    bool same = AField->FieldCount() == GetFieldNamesCount(f->KeyFields());
    // pos carries on from name to name along with i. The sub fields are rebuilt just when the keys
    // differ in number, name or order, since SetFieldNames would free and recreate them each time.
    for (int i = 0, pos = 1; same && i < AField->FieldCount(); ++i)
      same = SameFieldName(AField->Fields(i)->fieldName_, ExtractFieldName(f->KeyFields(), pos));
    if (!same) SetFieldNames(AField, f->KeyFields(), true);
  }
}

void TcxDBDataController::ReleaseFieldBindings() {
  // The flag makes BindField bind to nothing; the ordinary run over all links then releases them
  // all. It is reset even after an exception, or no field could be bound again.
  resetDataSetFields_ = true;
  auto done = Finally([this] { resetDataSetFields_ = false; });
  UpdateFieldLinks();
}

void TcxDBDataController::ChangeFieldName(int AItemIndex, const AnsiString& AFieldName) {
  CheckItemRange(AItemIndex);
  TcxDBDataField* f = AsDBField(FieldOfItemIndex(AItemIndex));
  if (!f || f->fieldName_ == AFieldName) return;
  // The name has to be set before binding: it decides whether the field becomes a reference, which
  // BindField then leaves alone.
  SetFieldNames(f, AFieldName, false);
  BindField(f, false);
}

TField* TcxDBDataController::GetItemField(int AItemIndex) {
  CheckItemRange(AItemIndex);
  TcxDBDataField* f = AsDBField(FieldOfItemIndex(AItemIndex));
  return f ? f->Field() : nullptr;
}

AnsiString TcxDBDataController::GetItemFieldName(int AItemIndex) {
  CheckItemRange(AItemIndex);
  TcxDBDataField* f = AsDBField(FieldOfItemIndex(AItemIndex));
  return f ? f->fieldName_ : AnsiString();
}

// ---------------------------------------------------------------------------------
// Key fields and master-detail key fields

void TcxDBDataController::FreeKeyField() {
  if (TcxDBDataField* f = keyField_) {
    // With the member cleared first, the field's BeforeDestruction finds no key field to reset,
    // and nobody can reach it while it goes.
    keyField_ = nullptr;
    f->Free();
  }
}

void TcxDBDataController::SetKeyFieldNames(const AnsiString& Value) {
  if (keyFieldNames_ == Value) return;
  keyFieldNames_ = Value;
  UpdateKeyField();
}

void TcxDBDataController::UpdateKeyField() {
  if (keyFieldNames_.empty()) {
    // Without key names there is no key field at all, and IsKeyNavigation answers false from then
    // on.
    FreeKeyField();
    if (!provider_->IsFrozen()) provider_->LayoutChanged(dlcStructure);
    return;
  }
  if (!keyField_) keyField_ = static_cast<TcxDBDataField*>(CreateInternalField());
  SetFieldNames(keyField_, keyFieldNames_, false);
  BindField(keyField_, false);
}

void TcxDBDataController::GetKeyTFields(TcxFieldList& AList) {
  if (!keyField_) return;
  TcxFieldList fields;
  // The fields are gathered in a list of their own, so AList is unchanged if one turns out to be
  // missing and the error is raised.
  keyField_->GetTFields(fields);
  for (TField* f : fields)
    if (!f) RaiseDBControllerError(cxSDBKeyFieldNotFound);
  AList.insert(AList.end(), fields.begin(), fields.end());
}

Variant TcxDBDataController::GetKeyFieldsValues() {
  TcxFieldList fields;
  // Without a key field the list stays empty and the result is Null; one field gives its plain
  // value and several give an array, the form FindRecordIndexByKey unpacks.
  GetKeyTFields(fields);
  Variant v;
  GetFieldValues(GetDataSet(), fields, v);
  return v;
}

void TcxDBDataController::GetKeyFields(std::vector<TcxCustomDataField*>& AList) {
  if (!keyField_) return;
  // The parent of several key names holds no values, so its sub fields stand in for it, in the
  // order named.
  if (keyField_->FieldCount() == 0) AList.push_back(keyField_);
  else
    for (int i = 0; i < keyField_->FieldCount(); ++i) AList.push_back(keyField_->Fields(i));
}

// With key fields outside grid mode, LocateDataSetRecord finds records by key; otherwise it moves
// by distance or bookmark.
bool TcxDBDataController::IsKeyNavigation() { return keyField_ && !IsGridMode(); }

void TcxDBDataController::SetDetailKeyFieldNames(const AnsiString& Value) {
  if (detailKeyFieldNames_ == Value) return;
  detailKeyFieldNames_ = Value;
  // The cached fields came from the old names. The master relation follows, because its link holds
  // just while the detail has key names.
  ClearMasterDetailKeyFields();
  if (auto* r = dynamic_cast<TcxDBDataRelation*>(GetMasterRelation())) r->UpdateMasterKeyField();
}

void TcxDBDataController::SetMasterKeyFieldNames(const AnsiString& Value) {
  if (masterKeyFieldNames_ == Value) return;
  masterKeyFieldNames_ = Value;
  if (auto* r = dynamic_cast<TcxDBDataRelation*>(GetMasterRelation())) r->UpdateMasterKeyField();
}

void TcxDBDataController::ClearMasterDetailKeyFields() {
  for (TField* f : masterDetailKeyFields_)
    if (f && notifier_) f->RemoveFreeNotification(notifier_);
  masterDetailKeyFields_.clear();
  masterDetailKeyFieldsBuilt_ = false;
}

const TcxFieldList& TcxDBDataController::MasterDetailKeyFields() {
  // The fields are looked up on first use and kept. The flag, not an empty list, says whether that
  // has been done: with the data set closed it stays false, so a later call tries again, while
  // names that match no field are not searched for each time.
  if (!masterDetailKeyFieldsBuilt_) {
    TDataSet* ds = GetDataSet();
    if (!ds || !ds->Active() || detailKeyFieldNames_.empty()) return masterDetailKeyFields_;
    int pos = 1;
    while (pos <= static_cast<int>(detailKeyFieldNames_.size())) {
      TField* f = ds->FindField(ExtractFieldName(detailKeyFieldNames_, pos));
      if (!f) continue;
      f->FreeNotification(notifier_);
      masterDetailKeyFields_.push_back(f);
    }
    masterDetailKeyFieldsBuilt_ = true;
  }
  return masterDetailKeyFields_;
}

Variant TcxDBDataController::GetMasterDetailKeyValuesOfDataSet() {
  Variant v;
  GetFieldValues(GetDataSet(), MasterDetailKeyFields(), v);
  return v;
}

bool TcxDBDataController::IsDetailMode() const { return GetDetailRole() == drDetail && !detailKeyFieldNames_.empty(); }

bool TcxDBDataController::IsSQLDetail() { return IsDetail() && dataModeController_->DetailInSQLMode(); }

// ---------------------------------------------------------------------------------
// Finding records by key

template <class F>
decltype(auto) TcxDBDataController::InOwnLocate(F AProc) {
  // The controller's count ends before the provider's outer locate: the work that
  // locate's end finishes tells the listeners, which the count would keep silent.
  BeginProviderLocate();
  auto end = Finally([this] { EndProviderLocate(); });
  return DBProvider()->AsOwnLocate(AProc);
}

int TcxDBDataController::FindRecordIndexByKey(const Variant& AKeyFieldValues) {
  std::vector<TcxCustomDataField*> keys;
  GetKeyFields(keys);
  if (keys.empty()) return -1;
  std::vector<Variant> values;
  if (keys.size() == 1) {
    // A single key takes the value as it is. With keys "A;B" an array such as {5, 7} is needed,
    // which becomes 5 for A and 7 for B; a plain value or a shorter array finds nothing and gives
    // -1.
    values.push_back(AKeyFieldValues);
  } else {
    if (!VarIsArray(AKeyFieldValues)) return -1;
    int low = VarArrayLowBound(AKeyFieldValues, 1);
    if (VarArrayHighBound(AKeyFieldValues, 1) - low + 1 < static_cast<int>(keys.size())) return -1;
    for (size_t i = 0; i < keys.size(); ++i) values.push_back(AKeyFieldValues[low + static_cast<int>(i)]);
  }
  return FindRecordByKeyProc(values);
}

int TcxDBDataController::FindRecordByKeyProc(const std::vector<Variant>& AKeyValues) {
  std::vector<TcxCustomDataField*> keys;
  GetKeyFields(keys);
  // The values are compared by position, so their number must match that of the key fields.
  if (keys.empty() || keys.size() != AKeyValues.size()) return -1;
  // The first in storage order, wherever the data set's cursor stands: of records that
  // share a key, the one a key names never changes with a move of the cursor.
  const int count = GetRecordCount();
  for (int r = 0; r < count; ++r)
    if (RecordHasKeyValues(r, keys, AKeyValues)) return r;
  return -1;
}

bool TcxDBDataController::RecordHasKeyValues(int ARecordIndex, const std::vector<TcxCustomDataField*>& AKeys,
                                             const std::vector<Variant>& AKeyValues) {
  for (size_t i = 0; i < AKeys.size(); ++i)
    if (!VariantsEqual(GetRecordValue(ARecordIndex, AKeys[i]), AKeyValues[i])) return false;
  return true;
}

bool TcxDBDataController::LocateByKey(const Variant& AKeyFieldValues) {
  int r = FindRecordIndexByKey(AKeyFieldValues);
  // In grid mode the controller sees just the rows of the link's window, so a key missing there
  // can still be in the data set. The data set is asked itself, and the window is read again
  // around the record found.
  if (r < 0 && IsGridMode()) {
    TDataSet* ds = GetDataSet();
    if (!ds || !ds->Active() || keyFieldNames_.empty()) return false;
    const bool found = InOwnLocate([&] { return ds->Locate(keyFieldNames_, AKeyFieldValues, {}); });
    if (found) ResyncGridModeData();
    return found;
  }
  if (r < 0) return false;
  ChangeFocusedRecordIndex(r);
  // The change of focus can be refused, for instance when a pending edit cannot be posted, so
  // success is read from where the focus really stands.
  return GetFocusedRecordIndex() == r;
}

bool TcxDBDataController::LocateDataSetRecord(int ARecordIndex) {
  if (ARecordIndex < 0) return false;
  TDataSet* ds = GetDataSet();
  if (!ds || !ds->Active()) return false;
  TcxDBDataProvider* p = DBProvider();
  if (IsKeyNavigation()) {
    std::vector<TcxCustomDataField*> keys;
    GetKeyFields(keys);
    Variant values = GetKeyValues(ARecordIndex, keys);
    // Both the index and the key are compared: with duplicate keys another record could have the
    // same values, and with the index alone the data set could have moved on unnoticed. When both
    // agree, the search is spared.
    if (ARecordIndex == p->CurrentRecordIndex() && VariantsEqual(values, GetKeyFieldsValues())) return true;
    return ds->Locate(keyFieldNames_, values, {});
  }
  if (IsGridMode() && ds->State() == dsInsert && ARecordIndex != p->CurrentRecordIndex()) {
    // The move ends the new record first: given up untouched, the window's rows close up
    // behind it or the cursor goes back to where it stood; posted, it may take another
    // place. A distance measured before would land beside the record the row showed, so
    // its bookmark leads.
    const TBookmarkStr target = p->GetBookmarkOfRow(ARecordIndex);
    ds->CheckBrowseMode();
    // A bookmark that has become invalid leaves the cursor where ending the insert put it.
    if (!target.empty() && ds->BookmarkValid(target)) ds->GotoBookmark(target);
    return true;
  }
  // The distance is relative: with record 3 current, asking for 7 moves by 4, asking for 1 moves
  // by -2.
  ds->MoveBy(ARecordIndex - p->CurrentRecordIndex());
  return true;
}

void TcxDBDataController::ResyncGridModeData() {
  BeginUpdate();
  auto end = Finally([this] { EndUpdate(); });
  DBProvider()->UpdateGridModeBuffer();
  DoDataSetChanged();
  // The base version is called by name; this class's own would go on to ResetDataSetCurrent.
  TcxCustomDataController::SyncFocusedRow();
}

// ---------------------------------------------------------------------------------
// Overrides of the base

bool TcxDBDataController::CanChangeDetailExpanding(int ARecordIndex, bool AExpanded) {
  // In grid mode a detail opens on the focused record, so the focus is brought there first, in at
  // most two attempts. If it still stands elsewhere the expansion is refused. Collapsing needs no
  // move.
  if (IsGridMode() && AExpanded) {
    for (int attempt = 0; attempt < 2 && GetFocusedRecordIndex() != ARecordIndex; ++attempt)
      ChangeFocusedRecordIndex(ARecordIndex);
    if (GetFocusedRecordIndex() != ARecordIndex) return false;
  }
  return TcxCustomDataController::CanChangeDetailExpanding(ARecordIndex, AExpanded);
}

// Decides whether the focus may go to a record and, in sync mode, moves the data set there as part
// of the answer. The record being inserted and the new-item row need no move.
bool TcxDBDataController::CanFocusRecord(int ARecordIndex) {
  TcxDBDataProvider* p = DBProvider();
  bool newItem = NewItemRecordIndex() != 0 && ARecordIndex == NewItemRecordIndex();
  if ((p->IsInserting() && ARecordIndex == p->EditingRecordIndex()) || newItem) {
    // Going to the new-item row ends an edit of another record by posting it.
    if (newItem && !p->IsInserting() && p->IsEditing()) PostEditing();
    return true;
  }
  // No record to go to: leaving every row needs no move of the cursor.
  if (ARecordIndex < 0) return TcxCustomDataController::CanFocusRecord(ARecordIndex);
  const bool result = InOwnLocate([&] {
    // A detail in sync mode must have its query opened for its own master before the cursor moves;
    // otherwise the move would happen among another master's records. While the position is being
    // reset this is left out.
    if (IsDetail() && dataModeController_->DetailInSyncMode() && !inResetDataSetPos_) CheckCurrentQuery();
    return p->IsSyncMode() ? LocateDataSetRecord(ARecordIndex) : TcxCustomDataController::CanFocusRecord(ARecordIndex);
  });
  // The move may have opened the data set again and replaced its fields, as noted in
  // RemoveNotification; they are bound anew before anyone reads values.
  if (p->FieldsRecreatedAfterFirst()) UpdateFieldLinks();
  return result;
}

void TcxDBDataController::CheckBrowseMode() {
  TDataSet* ds = GetDataSet();
  if (!ds || !ds->Active() || inCheckBrowseMode_) return;
  // Ending an edit can send data events that lead back here; the flag turns the nested call into a
  // no-op.
  inCheckBrowseMode_ = true;
  auto done = Finally([this] { inCheckBrowseMode_ = false; });
  ds->CheckBrowseMode();
}

bool TcxDBDataController::CanChangeFocusedRow() {
  // The data set already stands on the record the focus is to follow, so nothing is posted on the
  // way.
  if (inResetDataSetPos_) return true;
  auto* master = dynamic_cast<TcxDBDataController*>(GetMasterDataController());
  if (master && Is<TcxDBDataRelation>(GetMasterRelation())) {
    // The master is asked and posted before the detail, and its refusal leaves the detail's edit
    // untouched.
    if (!master->CanChangeFocusedRow()) return false;
    master->CheckBrowseMode();
  }
  CheckBrowseMode();
  return true;
}

void TcxDBDataController::ShiftDetailsAfterDelete(int ARecordIndex) {
  TcxCustomDataController::ShiftDetailsAfterDelete(ARecordIndex);
  TcxDBDataProvider* p = DBProvider();
  // The provider must not remember the deleted record's index, since another record may take that
  // number.
  if (ARecordIndex == p->updatingRecordIndex_) p->ResetUpdatingIndexes();
  if (ARecordIndex == p->prevFocusedRecordIndex_) p->prevFocusedRecordIndex_ = -1;
}

bool TcxDBDataController::GridModeLocateText(const AnsiString& AText, bool AForward, bool ANext) {
  int item = Search()->GetItemIndex();
  if (item < 0) return false;
  // The search stays locked while the data set's cursor moves through the records, and is unlocked
  // on each way out.
  Search()->Lock();
  auto unlock = Finally([this] { Search()->Unlock(); });
  bool found = DBProvider()->LocateText(FieldOfItemIndex(item), AText, AForward, ANext);
  if (found) ResyncGridModeData();
  return found;
}

int TcxDBDataController::DoGetFocusedRecordIndex() {
  // In grid mode records are the rows of the link's window, so the active one in the link is the
  // focused one.
  if (IsGridMode()) return DBProvider()->DataLink()->ActiveRecord();
  return TcxCustomDataController::DoGetFocusedRecordIndex();
}

bool TcxDBDataController::IsBookmarkAvailable() const {
  // The const_cast is there because IsGridMode is not const. In grid mode the mark is a data-set
  // bookmark, as a row number changes its meaning when the window scrolls.
  if (const_cast<TcxDBDataController*>(this)->IsGridMode()) return !gridModeBookmark_.empty();
  return TcxCustomDataController::IsBookmarkAvailable();
}

bool TcxDBDataController::IsBookmarkInvalid(int ARecordIndex) {
  if (!IsGridMode()) return TcxCustomDataController::IsBookmarkInvalid(ARecordIndex);
  TDataSet* ds = GetDataSet();
  return !ds || !ds->Active() || !ds->BookmarkValid(gridModeBookmark_);
}

void TcxDBDataController::DoClearBookmark() {
  // Both marks are cleared, whichever mode is on, so that neither comes back after a change of
  // mode.
  TcxCustomDataController::DoClearBookmark();
  gridModeBookmark_.clear();
}

void TcxDBDataController::DoGotoBookmark() {
  if (!IsGridMode()) {
    TcxCustomDataController::DoGotoBookmark();
    return;
  }
  TDataSet* ds = GetDataSet();
  if (!ds || !ds->Active()) return;
  ds->GotoBookmark(gridModeBookmark_);
  ResyncGridModeData();
}

bool TcxDBDataController::IsBookmarkRow(int ARowIndex) {
  if (!IsGridMode()) return TcxCustomDataController::IsBookmarkRow(ARowIndex);
  // Availability is tested first: a row without a bookmark gives an empty string, which would
  // equal an empty stored mark.
  return IsBookmarkAvailable() && DBProvider()->GetBookmarkOfRow(ARowIndex) == gridModeBookmark_;
}

// A stored bookmark that changed is told to the view, as it is outside grid mode.
bool TcxDBDataController::DoSaveBookmark() {
  if (!IsGridMode()) return TcxCustomDataController::DoSaveBookmark();
  TDataSet* ds = GetDataSet();
  // An empty data set has no record to mark.
  if (!ds || !ds->Active() || ds->IsEmpty()) return false;
  TBookmarkStr b = ds->Bookmark();
  if (b == gridModeBookmark_) return false;
  gridModeBookmark_ = b;
  return true;
}

bool TcxDBDataController::CanUseProviderValue(TcxCustomDataField* AField) {
  if (TcxCustomDataController::CanUseProviderValue(AField)) return true;
  TcxDBDataField* f = AsDBField(AField);
  return f && f->Field();
}

bool TcxDBDataController::IsRecordCopyForced() { return DBProvider()->SmartRefreshing(); }

void TcxDBDataController::StructureChanged() {
  {
    BeginUpdate();
    // The inner block ends the update, and the work that sets off, before the provider's
    // post-locate flag is dropped.
    auto end = Finally([this] { EndUpdate(); });
    TcxCustomDataController::StructureChanged();
  }
  DBProvider()->SetPostLocate(false);
}

bool TcxDBDataController::IsGridModeUpdating() {
  if (TcxCustomDataController::IsGridModeUpdating() || lockOnAfterSummary_) return true;
  TDataSet* ds = GetDataSet();
  if (IsDetail() && IsGridMode() && ds && ds->Active() && !detailKeyFieldNames_.empty())
    return !VariantsEqual(GetMasterDetailKeyValuesOfDataSet(), masterDetailKeyValues_);
  return false;
}

void TcxDBDataController::DetailChangesChecked() { DBProvider()->NotifyListeners(); }

void TcxDBDataController::UpdateFieldLink(TcxCustomDataField* AField) {
  if (TcxDBDataField* f = AsDBField(AField)) BindField(f, false);
}

void TcxDBDataController::UpdateFieldLinks() { TcxCustomDataController::UpdateFieldLinks(); }

void TcxDBDataController::UpdateField(TComponent* AComponent) {
  TcxCustomDataController::UpdateField(AComponent);
  if (std::find(masterDetailKeyFields_.begin(), masterDetailKeyFields_.end(), AComponent) !=
      masterDetailKeyFields_.end()) {
    // A key field is being freed. The whole cache is dropped, and MasterDetailKeyFields looks the
    // names up again on its next call.
    masterDetailKeyFields_.clear();
    masterDetailKeyFieldsBuilt_ = false;
  }
}

void TcxDBDataController::RestructureData() {
  // Outside grid mode the link needs no window of rows, so a buffer of one record will do.
  if (!IsGridMode()) DBProvider()->DataLink()->SetBufferCount(1);
  TcxCustomDataController::RestructureData();
}

void TcxDBDataController::SyncFocusedRow() {
  {
    BeginUpdate();
    auto end = Finally([this] { EndUpdate(); });
    TcxCustomDataController::SyncFocusedRow();
  }
  // Runs after the block above has closed its update, so the rows are settled when the data set's
  // position is compared with them.
  if (DBProvider()->IsSyncMode()) ResetDataSetCurrent();
}

// Brings the controller's current record in line with where the data set stands, the opposite way
// to LocateDataSetRecord. The flag set here also lets CanChangeFocusedRow pass without posting and
// keeps CanFocusRecord from checking the query. A detail template has its master follow instead.
void TcxDBDataController::ResetDataSetCurrent() {
  if (inResetDataSetPos_) return;
  TcxDBDataProvider* p = DBProvider();
  inResetDataSetPos_ = true;
  auto done = Finally([this] { inResetDataSetPos_ = false; });
  if (IsDetailTemplate()) {
    if (!p->ActiveChanging() && !p->IsOtherBusy(false)) SyncMasterPosition();
    return;
  }
  if (!IsKeyNavigation()) return;
  TcxFieldList fields;
  keyField_->GetTFields(fields);
  // Fields recreated and not bound again yet: nothing to follow until they are.
  if (std::find(fields.begin(), fields.end(), nullptr) != fields.end()) return;
  Variant values;
  GetFieldValues(GetDataSet(), fields, values);
  // The current record with the data set's keys stands where the data set does already,
  // though an earlier record shares them.
  const int current = p->CurrentRecordIndex();
  // If record 1 and the current record 4 both have key 10 and the data set stands on key 10,
  // record 4 stays current; the search below would jump to record 1.
  if (current >= 0 && current < GetRecordCount() && VariantsEqual(GetRecordId(current), values)) return;
  int r = FindRecordIndexByKey(values);
  if (r >= 0 && r != current) {
    p->SetCurrentRecordIndex(r);
    TcxCustomDataController::SyncFocusedRow();
  }
}

// The master follows a detail template whose shared data set was moved to the records of
// another master record.
void TcxDBDataController::SyncMasterPosition() {
  auto* master = dynamic_cast<TcxDBDataController*>(GetMasterDataController());
  auto* relation = dynamic_cast<TcxDBDataRelation*>(GetMasterRelation());
  TDataSet* ds = GetDataSet();
  if (!master || !relation || !ds || !ds->Active() || detailKeyFieldNames_.empty() || !relation->MasterKeyField() ||
      !dataModeController_->DetailInSyncMode() || !DBProvider()->IsSyncMode())
    return;
  TcxDBDataProvider* mp = master->DBProvider();
  // A master being edited is not moved, since leaving the record would end the edit.
  if (!mp->IsSyncMode() || !master->IsKeyNavigation() || master->IsEditing()) return;
  Variant detailValue = GetMasterDetailKeyValuesOfDataSet();
  int masterRecord = master->GetFocusedRecordIndex();
  // The focused master record already has the detail's key values, so there is nothing to follow.
  if (masterRecord >= 0 && VariantsEqual(relation->GetMasterRecordKeyValues(masterRecord), detailValue)) return;
  TDataSet* mds = master->GetDataSet();
  if (!mds || !mds->Active()) return;
  const bool found = master->InOwnLocate([&] { return mds->Locate(masterKeyFieldNames_, detailValue, {}); });
  if (!found) return;
  master->ResetDataSetCurrent();
  // A master that is a detail template itself passes the move on to its own master, up through the
  // levels.
  if (master->IsDetailTemplate()) master->SyncMasterPosition();
  int focused = master->GetFocusedRecordIndex();
  if (focused >= 0) master->ChangeDetailExpanding(focused, true);
}

void TcxDBDataController::NotifyMasterOfChange(TcxCustomDataRelation* ARelation) {
  TcxCustomDataController::NotifyMasterOfChange(ARelation);
  if (IsDestroying() || !relations_) return;
  for (int i = 0; i < relations_->Count(); ++i)
    if (auto* r = dynamic_cast<TcxDBDataRelation*>(relations_->Items(i))) r->UpdateMasterKeyField();
}

void TcxDBDataController::FlushDeferredNotifications() {
  // On the first flush the layout change is reported ahead of the base's work, so that it goes out
  // with the other pending notifications. Later flushes skip it because loaded_ is set.
  if (!loaded_ && DBProvider()->HasFields()) LayoutChanged(dlcLayout);
  TcxCustomDataController::FlushDeferredNotifications();
  loaded_ = true;
}

bool TcxDBDataController::ExecuteAction(TObject* Action) {
  // The base has the first say; the action goes to the data link when the base does not handle it,
  // and an object that is no action is refused.
  if (TcxCustomDataController::ExecuteAction(Action)) return true;
  auto* action = dynamic_cast<TBasicAction*>(Action);
  return action && DBProvider()->DataLink()->ExecuteAction(action);
}

bool TcxDBDataController::UpdateAction(TObject* Action) {
  if (TcxCustomDataController::UpdateAction(Action)) return true;
  auto* action = dynamic_cast<TBasicAction*>(Action);
  return action && DBProvider()->DataLink()->UpdateAction(action);
}

void TcxDBDataController::ChangeValueTypeClass(int AItemIndex, TcxValueTypeClass AValueTypeClass) {
  CheckItemRange(AItemIndex);
  TcxDBDataField* f = AsDBField(FieldOfItemIndex(AItemIndex));
  if (f && f->Field()) return;  // the field's type decides
  TcxCustomDataController::ChangeValueTypeClass(AItemIndex, AValueTypeClass);
}

bool TcxDBDataController::LookupKeyValues(int ARecordIndex, TcxDBDataField* AField, Variant& AValue) {
  // False tells the caller to use the ordinary value. For a lookup the result is Null without
  // keys, the plain value for one key and an array 0 .. n - 1 for more.
  if (!AField || !AField->IsLookup()) return false;
  int n = AField->FieldCount();
  if (n == 0) {
    AValue = Null();
  } else if (n == 1) {
    AValue = GetRecordValue(ARecordIndex, AField->Fields(0));
  } else {
    AValue = VarArrayCreate({0, n - 1}, varVariant);
    for (int i = 0; i < n; ++i) AValue[i] = GetRecordValue(ARecordIndex, AField->Fields(i));
  }
  return true;
}

Variant TcxDBDataController::GetGroupingValue(int ARecordIndex, TcxCustomDataField* AField) {
  Variant v;
  // Lookups are grouped by key, not by displayed text: two customers of the same name with keys 5
  // and 8 form two groups.
  if (LookupKeyValues(ARecordIndex, AsDBField(AField), v)) return v;
  return TcxCustomDataController::GetGroupingValue(ARecordIndex, AField);
}

Variant TcxDBDataController::GetFilterDataValue(int ARecordIndex, TcxCustomDataField* AField) {
  Variant v;
  // The filter compares keys for a lookup, in line with DoGetFilterItemCaption, which names the
  // key fields.
  if (LookupKeyValues(ARecordIndex, AsDBField(AField), v)) return v;
  return TcxCustomDataController::GetFilterDataValue(ARecordIndex, AField);
}

Variant TcxDBDataController::GetRecordId(int ARecordIndex) {
  if (ARecordIndex < 0 || ARecordIndex >= GetRecordCount()) RaiseDBControllerError(cxSDataRecordIndexError);
  std::vector<TcxCustomDataField*> keys;
  GetKeyFields(keys);
  return GetKeyValues(ARecordIndex, keys);
}

void TcxDBDataController::RefreshExternalData() {
  TDataSet* ds = GetDataSet();
  if (ds && ds->Active()) ds->Refresh();
}

void TcxDBDataController::ChangeMasterRelation(TcxCustomDataRelation* ARelation, int AMasterRecordIndex) {
  BeginUpdate();
  auto end = Finally([this] { EndUpdate(); });
  TcxCustomDataController::ChangeMasterRelation(ARelation, AMasterRecordIndex);
  auto* relation = dynamic_cast<TcxDBDataRelation*>(ARelation);
  if (relation && AMasterRecordIndex != -1) {
    // The key values are read after the base has switched to the new master record, and
    // CheckCurrentQuery later compares the open query with them. An index of -1 leaves the former
    // values in place.
    masterDetailKeyValues_ = relation->GetMasterRecordKeyValues(AMasterRecordIndex);
    LayoutChanged(dlcStructure);
  }
}

void TcxDBDataController::ForEachRow(bool ASelectedOnly, TcxDataControllerEachRowProc AProc, void* AData) {
  if (!IsGridMode()) {
    TcxCustomDataController::ForEachRow(ASelectedOnly, AProc, AData);
    return;
  }
  TDataSet* ds = GetDataSet();
  if (!ds || !ds->Active()) return;
  // In grid mode rows are reached by moving the data set's own cursor, and each stop is handed
  // over as the focused row. This method does not put the cursor back.
  auto visit = [&] {
    int row = GetFocusedRowIndex();
    if (row >= 0) AProc(AData, row, GetRowInfo(row));
  };
  if (ASelectedOnly && IsSingleSelect()) {
    if (GetSelectedCount() > 0) visit();
    return;
  }
  if (ASelectedOnly) {
    auto* selection = static_cast<TcxDBDataSelection*>(DataControllerInfo()->Selection());
    std::vector<TBookmarkStr> bookmarks;
    // The bookmarks are copied first, so the loop does not depend on the selection staying
    // unchanged while the cursor moves and the callback runs.
    for (int i = 0; i < selection->BookmarkCount(); ++i) bookmarks.push_back(selection->Bookmark(i));
    // Bookmarks of records that are gone are skipped without an error.
    for (const TBookmarkStr& b : bookmarks)
      if (ds->BookmarkValid(b)) {
        ds->GotoBookmark(b);
        visit();
      }
    return;
  }
  for (ds->First(); !ds->Eof(); ds->Next()) visit();
}

bool TcxDBDataController::FocusSelectedRow(int ASelectionIndex) {
  if (!IsGridMode()) return TcxCustomDataController::FocusSelectedRow(ASelectionIndex);
  TDataSet* ds = GetDataSet();
  if (!ds || !ds->Active()) return false;
  // An index outside the selection raises an error in GetSelectedBookmark before the cursor moves.
  ds->GotoBookmark(GetSelectedBookmark(ASelectionIndex));
  return true;
}

void TcxDBDataController::SyncMasterPos() {
  if (IsDetail() && dataModeController_->DetailInSyncMode()) CheckCurrentQuery();
}

// Opens a detail's query for its own master record when the shared data set holds another's. It
// does nothing outside SQL details, for a controller not in the role drDetail, or while no master
// key values are known.
void TcxDBDataController::CheckCurrentQuery() {
  if (!IsSQLDetail() || GetDetailRole() != drDetail || masterDetailKeyValues_.IsNull() ||
      masterDetailKeyValues_.IsEmpty())
    return;
  if (dataModeController_->DoDetailIsCurrentQuery(detailKeyFieldNames_, masterDetailKeyValues_)) return;
  TcxDBDataProvider* p = DBProvider();
  // BindField reads this flag on all controllers of the data set and then keeps the types of
  // fields it finds unchanged. It stays set through UpdateFieldLinks at the end.
  inCheckCurrentQuery_ = true;
  auto done = Finally([this] { inCheckCurrentQuery_ = false; });
  {
    p->Freeze();
    // The provider is frozen while the query opens and the position is saved and restored, so the
    // steps in between do not reach the layout. It is released before the fields are bound.
    auto unfreeze = Finally([p] { p->Unfreeze(); });
    p->First();
    p->SavePos();
    p->RestorePos();
    p->SetCurrentRecordIndex(0);
  }
  // The query opened again has fields of its own.
  UpdateFieldLinks();
}

AnsiString TcxDBDataController::DoGetFilterItemCaption(TObject* AItem) {
  TcxDBDataField* f = AsDBField(fields_->FindByItem(AItem));
  if (!f) return AnsiString();
  // A lookup is filtered by its keys: with keys A and B the caption is "A;B".
  if (f->IsLookup()) {
    AnsiString names;
    for (int i = 0; i < f->FieldCount(); ++i) names += (i ? ";" : "") + f->Fields(i)->fieldName_;
    return names;
  }
  if (TField* field = f->Field()) return GetFieldFilterName(field, DBFilter()->IgnoreOrigin());
  // Without the data set's field the name stays, quoted as a filter text needs it.
  AnsiString name = f->Own()->fieldName_;
  if (!name.empty()) QuoteFieldName(name);
  return name;
}

Variant TcxDBDataController::GetRecordIndexValue(int ARecordIndex) {
  if (!IsGridMode()) return TcxCustomDataController::GetRecordIndexValue(ARecordIndex);
  // In grid mode a row number means little once the window scrolls, so the bookmark stands for the
  // record.
  return Variant(DBProvider()->GetBookmarkOfRow(ARecordIndex));
}

int TcxDBDataController::GetSelectedRowIndex(int AIndex) const {
  auto* self = const_cast<TcxDBDataController*>(this);
  if (!self->IsGridMode() || !GetMultiSelect()) return TcxCustomDataController::GetSelectedRowIndex(AIndex);
  auto* selection = static_cast<TcxDBDataSelection*>(info_->Selection());
  if (AIndex < 0 || AIndex >= selection->BookmarkCount()) return -1;
  TBookmarkStr b = selection->Bookmark(AIndex);
  TcxDBDataProvider* p = self->DBProvider();
  // The selection is kept as bookmarks, so the row is searched for in the link's window; a
  // selected record scrolled out of it gives -1.
  for (int row = 0; row < p->DataLink()->RecordCount(); ++row)
    if (p->GetBookmarkOfRow(row) == b) return row;
  return -1;
}

int TcxDBDataController::GetSelectionAnchorRowIndex() const {
  // The anchor is a bookmark in grid mode and has no fixed row; ask HasSelectionAnchor or
  // GetSelectionAnchorBookmark instead.
  if (const_cast<TcxDBDataController*>(this)->IsGridMode()) return -1;
  return TcxCustomDataController::GetSelectionAnchorRowIndex();
}

bool TcxDBDataController::HasSelectionAnchor() const {
  if (const_cast<TcxDBDataController*>(this)->IsGridMode())
    return !static_cast<TcxDBDataSelection*>(info_->Selection())->AnchorBookmark().empty();
  return TcxCustomDataController::HasSelectionAnchor();
}

void TcxDBDataController::SelectAll() {
  if (!IsGridMode()) {
    TcxCustomDataController::SelectAll();
    return;
  }
  // With single selection nothing is selected here, yet pending changes are still sent out by
  // CheckUpdate below.
  if (GetMultiSelect()) static_cast<TcxDBDataSelection*>(info_->Selection())->SelectAll();
  info_->CheckUpdate();
}

void TcxDBDataController::SelectFromAnchor(int ARowIndex, bool AKeepSelection) {
  if (!IsGridMode()) {
    TcxCustomDataController::SelectFromAnchor(ARowIndex, AKeepSelection);
    return;
  }
  if (GetMultiSelect())
    static_cast<TcxDBDataSelection*>(info_->Selection())->SelectFromAnchor(ARowIndex, AKeepSelection);
  info_->CheckUpdate();
}

void TcxDBDataController::SetSelectionAnchor(int ARowIndex) {
  if (!IsGridMode()) {
    TcxCustomDataController::SetSelectionAnchor(ARowIndex);
    return;
  }
  static_cast<TcxDBDataSelection*>(info_->Selection())->SetAnchor(ARowIndex);
}

TBookmarkStr TcxDBDataController::GetSelectedBookmark(int AIndex) {
  if (!IsGridMode()) RaiseDBControllerError(cxSDBNotInGridMode);
  // Single selection keeps no bookmark list: index 0 means the focused row, and another index, or
  // no focused row, gives an empty bookmark. With multiple selection a wrong index raises an
  // error.
  if (IsSingleSelect()) {
    int row = GetFocusedRowIndex();
    return AIndex == 0 && row >= 0 ? DBProvider()->GetBookmarkOfRow(row) : TBookmarkStr();
  }
  auto* selection = static_cast<TcxDBDataSelection*>(info_->Selection());
  if (AIndex < 0 || AIndex >= selection->BookmarkCount()) RaiseDBControllerError(cxSDataRowIndexError);
  return selection->Bookmark(AIndex);
}

TBookmarkStr TcxDBDataController::GetSelectionAnchorBookmark() {
  if (!IsGridMode()) RaiseDBControllerError(cxSDBNotInGridMode);
  return static_cast<TcxDBDataSelection*>(info_->Selection())->AnchorBookmark();
}

void TcxDBDataController::RecordLoaded(int ARecordIndex) { DBProvider()->CheckLoadedRecord(ARecordIndex); }

void TcxDBDataController::ResetInternalRecords(TObject* Sender) {
  // The provider's copies are dropped before the base resets the records they belong to.
  if (TcxDBDataProvider* p = DBProvider()) p->ForgetCopies(false);
  TcxCustomDataController::ResetInternalRecords(Sender);
}

// ---------------------------------------------------------------------------------
// The unit

TcxDBAdapterList* DetailFilterAdapters() { return gDetailFilterAdapters; }

void cxDBDataInitialization() {
  // The adapter is registered for TDataSet, so GetDetailFilterAdapter finds one even for a
  // data-set class nobody registered.
  cxCreateAdapterList(gDetailFilterAdapters, TcxDBProviderDetailFilterAdapter::StaticClass());
}

// Frees the adapters along with the list and leaves the pointer null, so that a new initialization
// builds the list again.
void cxDBDataFinalization() { FreeAndNil(gDetailFilterAdapters); }

BRI_REGISTER_UNIT({11, 1}, {"cxDBData", &cxDBDataInitialization, &cxDBDataFinalization});
