// The data controller: records, items, editing and change notification.
#include "cx/data/cxCustomData.h"
#include "platform/core/owned.h"

#include "cx/data/cxVariants.h"

#include <algorithm>

namespace {

// Marked noreturn, so the code after a failed range check may rely on the index being good.
[[noreturn]] void RaiseError(const TcxResourceString& AText) {
  throw EcxInvalidDataControllerOperation(cxGetResourceString(AText));
}

}  // namespace

// ---------------------------------------------------------------------------------
// Notifier

void TcxDataControllerNotifier::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  // During the notifier's own destruction removals are not passed on. Otherwise the field list
  // hears of each component that goes, so that it can let go of it.
  if (Operation == opRemove && !ComponentState().Contains(csDestroying)) dataController_->UpdateField(AComponent);
}

// ---------------------------------------------------------------------------------
// TcxValueDefRecordReader

namespace {

TcxCustomDataField* FieldOfDef(TcxValueDef* AValueDef) {
  // Null when the definition is linked to nothing or to an object that is no field. The readers
  // below and CopyValueToProvider all test for that.
  return dynamic_cast<TcxCustomDataField*>(AValueDef->GetLinkedObject());
}

}  // namespace

AnsiString TcxValueDefRecordReader::ReadDisplayText(TcxValueDef* AValueDef) {
  TcxCustomDataField* f = FieldOfDef(AValueDef);
  // Reads through the controller and not straight from the storage, so the source record may
  // equally be one whose text the provider supplies.
  return f ? dataController_->GetRecordDisplayText(recordIndex_, f) : AnsiString();
}

Variant TcxValueDefRecordReader::ReadValue(TcxValueDef* AValueDef) {
  TcxCustomDataField* f = FieldOfDef(AValueDef);
  return f ? dataController_->GetRecordValue(recordIndex_, f) : Null();
}

bool TcxValueDefRecordReader::IsInternalDef(TcxValueDef* AValueDef) {
  TcxCustomDataField* f = FieldOfDef(AValueDef);
  // A definition with no field behind it has nothing the two reads above could fetch, so it is
  // reported as internal too.
  return !f || f->IsInternalValue();
}

// ---------------------------------------------------------------------------------
// Construction

TcxCustomDataController::TcxCustomDataController(TComponent* AOwner) : owner_(AOwner) {
  // The helper objects are not made here but in AfterConstruction, so the controller cannot be
  // used between the two.
  options_ = {dcoAssignGroupingValues, dcoAssignMasterDetailKeys, dcoSaveExpanding};
}

void TcxCustomDataController::AfterConstruction() {
  dataStorage_ = new TcxDataStorage();
  groups_ = new TcxDataControllerGroups(this);
  fields_ = new TcxCustomDataFieldList(this);
  filterList_ = new TcxDataFilterList();
  filter_ = GetFilterCriteriaClass()(this);
  search_ = new TcxDataControllerSearch(this);
  summary_ = GetSummaryClass()(this);
  provider_ = GetDataProviderClass()(this);
  info_ = new TcxCustomDataControllerInfo(this);
  notifier_ = new TcxDataControllerNotifier(this);
  // When the storage drops its internal records it calls back, so that newItemRecordIndex_ does
  // not go on naming a record that is gone.
  dataStorage_->OnClearInternalRecords = TNotifyEvent(this, &TcxCustomDataController::ResetInternalRecords);
  ResetPendingChange();
  // IsUnboundMode uses provider_ without a null test, so this line has to follow the creation of
  // the provider.
  dataStorage_->SetKeepRecordIDs(IsUnboundMode() && IsRecordIdKept());
}

void TcxCustomDataController::BeforeDestruction() {
  // Set first: from here on DoDataChanged and NotifyMasterOfChange return at once, whatever the
  // teardown stirs up.
  destroying_ = true;
  // A detail template that goes before its master leaves the relation, which would call
  // it back when the master goes. (A record's detail may outlive its master's relations.)
  if (masterRelation_ && masterRecordIndex_ == -1 && masterRelation_->DetailDataController() == this)
    masterRelation_->SetDetailDataController(nullptr);
  TPersistent::BeforeDestruction();
}

TcxCustomDataController::~TcxCustomDataController() {
  BeforeDestructionOnce();
  destroying_ = true;
  // With the notifier gone first, a component freed further down can no longer reach UpdateField
  // and the field list.
  FreeAndNil(notifier_);
  FreeAndNil(relations_);
  FreeAndNil(info_);
  FreeAndNil(summary_);
  FreeAndNil(filter_);
  FreeAndNil(filterList_);
  // The records go while the groups and fields still stand. The storage object itself is freed
  // after the fields, since these refer to its value definitions.
  if (dataStorage_) dataStorage_->Clear(false);
  FreeAndNil(groups_);
  FreeAndNil(fields_);
  FreeAndNil(dataStorage_);
  FreeAndNil(provider_);
  FreeAndNil(search_);
  for (TNotifyEventItem* l : listeners_) l->Free();
  listeners_.clear();
  // A link belongs to a PostEditing that is still on the stack. Setting it to null tells that
  // call's cleanup that the controller is gone; the link itself is freed there, not here.
  for (TcxDataListenerLink* l : listenerLinks_) l->DataController = nullptr;
  listenerLinks_.clear();
}

void TcxCustomDataController::Assign(TPersistent* Source) {
  auto* c = dynamic_cast<TcxCustomDataController*>(Source);
  if (!c) {
    TPersistent::Assign(Source);
    return;
  }
  // Options, filter, summary and the events below are copied. Records, fields and the other
  // events, such as those around posting and deleting, stay as they are in this controller.
  SetOptions(c->GetOptions());
  filter_->Assign(c->Filter());
  summary_->Assign(c->Summary());
  OnCompare = c->OnCompare;
  OnDataChanged = c->OnDataChanged;
  OnDetailCollapsing = c->OnDetailCollapsing;
  OnDetailCollapsed = c->OnDetailCollapsed;
  OnDetailExpanding = c->OnDetailExpanding;
  OnDetailExpanded = c->OnDetailExpanded;
  OnGroupingChanged = c->OnGroupingChanged;
  OnRecordChanged = c->OnRecordChanged;
  OnSortingChanged = c->OnSortingChanged;
}

// ---------------------------------------------------------------------------------
// Creation hooks

TcxCustomDataField* TcxCustomDataController::CreateInternalField() {
  TcxCustomDataField* f = GetFieldClass()(fields_);
  // Marked before it joins the list, so that the list can tell it from an item's field as it takes
  // it in.
  f->SetIsInternal(true);
  fields_->Add(f);
  return f;
}

TcxCustomDataField* TcxCustomDataController::CreateField() {
  TcxCustomDataField* f = GetFieldClass()(fields_);
  fields_->Add(f);
  return f;
}

// Adds a single record. With a custom data source the source appends it and only its handle is
// kept; otherwise the values are read from the provider into a new storage record.
void TcxCustomDataController::LoadData() {
  loading_ = true;
  auto cleanup = Finally([&] { loading_ = false; });
  if (IsProviderMode()) {
    provider_->AddRecordHandle(provider_->CustomDataSource()->AppendRecord());
  } else {
    TcxValueDefReader* reader = provider_->GetValueDefReaderClass()();
    {
      // The inner block frees the reader before the change is announced, since DataChanged can
      // lead to event handlers running.
      auto cleanup = Finally([&] { reader->Free(); });
      AppendRecordFromReader(reader);
    }
    DataChanged(dcNew, -1, -1);
  }
}

int TcxCustomDataController::GetCurrentRecordIndex() {
  // The new item row comes before any ordinary row. Asking for its record creates that record if
  // there is none yet, so this query can add to the storage.
  if (IsNewItemRowEditing()) return GetNewItemRecordIndex();
  int row = GetFocusedRowIndex();
  return row >= 0 ? GetRowInfo(row).RecordIndex : cxNullEditingRecordIndex;
}

// ---------------------------------------------------------------------------------
// Permissions and hooks

bool TcxCustomDataController::CanChangeDetailExpanding(int ARecordIndex, bool AExpanded) {
  // Allowed unless a handler says otherwise; with no handler the value comes back unchanged.
  bool allow = true;
  if (AExpanded) DoDetailExpanding(ARecordIndex, allow);
  else DoDetailCollapsing(ARecordIndex, allow);
  return allow;
}

bool TcxCustomDataController::CanFocusRecord(int ARecordIndex) {
  // The answer is true in any case; what counts is the side effect. With an inactive provider,
  // moving from record 3 to record 5 while 3 is being edited posts record 3 first.
  if (!provider_->IsActive() && provider_->IsEditing() && ARecordIndex != provider_->EditingRecordIndex())
    PostEditing();
  return true;
}

void TcxCustomDataController::CheckBookmark(int ARecordIndex) {
  // Callers pass the index of a deleted record, or -1 when the records changed as a whole and no
  // single one can be named.
  if (!IsBookmarkAvailable() || !IsBookmarkInvalid(ARecordIndex)) return;
  DoClearBookmark();
  Change(dccBookmark);
}

void TcxCustomDataController::ResetEditingIfDeleted(int ARecordIndex) {
  int e = provider_->EditingRecordIndex();
  if (e == cxNullEditingRecordIndex) return;
  // Called after the records have gone, so GetRecordCount is already the new count: with 5 records
  // left, an edit of record 5 or above is reset. The test for e >= 0 spares an edit of an internal
  // record, whose index lies outside the ordinary range.
  if ((ARecordIndex != -1 && e == ARecordIndex) || (e >= 0 && e >= GetRecordCount())) provider_->ResetEditing();
}

void TcxCustomDataController::LoadRecord(int ASourceRecordIndex, int ATargetRecordIndex) {
  // Only an ordinary target lies in the data source. An internal record, with its negative index,
  // is kept in the storage even in provider mode and is filled there, without a change being
  // announced.
  if (IsProviderMode() && ATargetRecordIndex >= 0) {
    TcxValueDefs* defs = dataStorage_->ValueDefs();
    for (int i = 0; i < defs->Count(); ++i) CopyValueToProvider(defs->Items(i), ASourceRecordIndex, ATargetRecordIndex);
  } else {
    ReadRecordValues(ASourceRecordIndex, ATargetRecordIndex);
  }
  if (ATargetRecordIndex >= 0) DataChanged(dcRecord, -1, -1);
}

void TcxCustomDataController::ReadRecordValues(int ASourceRecordIndex, int ATargetRecordIndex) {
  TcxValueDefRecordReader* reader = new TcxValueDefRecordReader(this, ASourceRecordIndex);
  auto cleanup = Finally([&] { reader->Free(); });
  dataStorage_->ReadRecordFromReader(ATargetRecordIndex, reader, true);
}

namespace {

void IncMaster(TcxCustomDataController* ADetail, void* AData) {
  // The relation stays the same and the index stays a record's, so ChangeMasterRelation keeps the
  // detail's data source and only renumbers it.
  ADetail->ChangeMasterRelation(ADetail->GetMasterRelation(),
                                ADetail->GetMasterRecordIndex() + *static_cast<int*>(AData));
}

}  // namespace

void TcxCustomDataController::ForEachDetailController(int ARecordIndex, void (*AProc)(TcxCustomDataController*, void*),
                                                      void* AData) {
  // Visits details that already exist and creates none: both the detail object and its links are
  // asked for in their stored form. Records that were never expanded therefore cost little.
  if (!relations_ || !relations_->DetailObjectField()) return;
  TcxDetailObject* o = relations_->GetStoredDetailObject(ARecordIndex);
  if (!o) return;
  for (int i = 0; i < o->InfoCount(); ++i)
    if (TObject* link = o->LinkObjectAt(i))
      if (TcxCustomDataController* d = GetDetailDataController(link)) AProc(d, AData);
}

void TcxCustomDataController::ShiftDetailsAfterInsert(int ARecordIndex) {
  if (!relations_ || !relations_->DetailObjectField()) return;
  int step = 1;
  // Starts behind the new record, which has no details yet. After an insert at 2 the former record
  // 2 stands at 3, and its details are moved from master record 2 to 3.
  for (int r = ARecordIndex + 1; r < GetRecordCount(); ++r) ForEachDetailController(r, &IncMaster, &step);
}

void TcxCustomDataController::ShiftDetailsAfterDelete(int ARecordIndex) {
  // The edit is checked before the test for relations, so that it is reset in a controller without
  // details as well.
  ResetEditingIfDeleted(ARecordIndex);
  if (!relations_ || !relations_->DetailObjectField()) return;
  int step = -1;
  // After record 2 is deleted the former record 3 stands at 2, so the loop begins at the deleted
  // index and moves its details from 3 to 2.
  for (int r = std::max(ARecordIndex, 0); r < GetRecordCount(); ++r) ForEachDetailController(r, &IncMaster, &step);
}

void TcxCustomDataController::DeleteRecordData(int ARecordIndex) { dataStorage_->DeleteRecord(ARecordIndex); }

// ---------------------------------------------------------------------------------
// Events

void TcxCustomDataController::DoAfterCancel() {
  if (OnAfterCancel) OnAfterCancel(this);
}
void TcxCustomDataController::DoAfterDelete() {
  if (OnAfterDelete) OnAfterDelete(this);
}
void TcxCustomDataController::DoAfterInsert() {
  if (OnAfterInsert) OnAfterInsert(this);
}
void TcxCustomDataController::DoAfterPost() {
  if (OnAfterPost) OnAfterPost(this);
}
void TcxCustomDataController::DoBeforeCancel() {
  if (OnBeforeCancel) OnBeforeCancel(this);
}
void TcxCustomDataController::DoBeforeDelete(int ARecordIndex) {
  if (OnBeforeDelete) OnBeforeDelete(this, ARecordIndex);
}
void TcxCustomDataController::DoBeforeInsert() {
  if (OnBeforeInsert) OnBeforeInsert(this);
}
void TcxCustomDataController::DoBeforePost() {
  if (OnBeforePost) OnBeforePost(this);
}
void TcxCustomDataController::DoNewRecord(int ARecordIndex) {
  if (OnNewRecord) OnNewRecord(this, ARecordIndex);
}
void TcxCustomDataController::DoDetailExpanding(int ARecordIndex, bool& AAllow) {
  if (OnDetailExpanding) OnDetailExpanding(this, ARecordIndex, AAllow);
}
void TcxCustomDataController::DoDetailExpanded(int ARecordIndex) {
  if (OnDetailExpanded) OnDetailExpanded(this, ARecordIndex);
}
void TcxCustomDataController::DoDetailCollapsing(int ARecordIndex, bool& AAllow) {
  if (OnDetailCollapsing) OnDetailCollapsing(this, ARecordIndex, AAllow);
}
void TcxCustomDataController::DoDetailCollapsed(int ARecordIndex) {
  if (OnDetailCollapsed) OnDetailCollapsed(this, ARecordIndex);
}

bool TcxCustomDataController::DoFilterRecord(int ARecordIndex) {
  // A record is shown unless the handler clears this, so without a handler none is hidden.
  bool accept = true;
  if (onFilterRecord_) onFilterRecord_(this, ARecordIndex, accept);
  return accept;
}

void TcxCustomDataController::DoDataChanged() {
  // IsDestroying also covers an owner that is going down while this controller is still whole.
  if (destroying_ || IsDestroying()) return;
  if (!OnDataChanged && !OnRecordChanged && listeners_.empty()) return;
  if (IsLoading()) {
    // One flag stands for however many changes arrive while the owner loads.
    // FlushDeferredNotifications then tells them once.
    dataChangedDeferred_ = true;
    return;
  }
  // A template raises neither of the two events, but its listeners further down are still told.
  if (!IsDetailTemplate()) {
    bool recordPending =
        pendingChangeRecord_ >= 0 || (pendingChangeRecord_ != -1 && pendingChangeRecord_ == newItemRecordIndex_);
    // For a change that belongs to one record: an ordinary one, or the new item's. The comparison
    // with dcNew relies on the order of TcxDataChange, so a kind added to it must go on the right
    // side.
    if (pendingChangeKind_ < dcNew && recordPending && OnRecordChanged)
      OnRecordChanged(this, pendingChangeRecord_, pendingChangeItem_);
    if (OnDataChanged) OnDataChanged(this);
  }
  // A listener may remove others or itself while it is told, or free the controller.
  if (!(IsGridMode() && locateCount_.Locked()))
    WalkNotified(walks_, listeners_, [this](TNotifyEventItem* l) { l->Event(this); });
}

void TcxCustomDataController::SetOnFilterRecord(TcxDataFilterRecordEvent Value) {
  onFilterRecord_ = Value;
  // The handler helps decide which records show, so a new one is treated as a change of the filter
  // itself.
  filter_->Changed();
}

// ---------------------------------------------------------------------------------
// Values and items

bool TcxCustomDataController::MatchesIncrementalFilter(int ARecordIndex) {
  if (!incrementalFilterField_) return true;
  // Both sides are put in upper case and only the beginning has to match: the prefix "ab" accepts
  // "Abbey" and refuses "a", which is too short. An empty prefix accepts each record.
  AnsiString text = AnsiUpperCase(GetRecordDisplayText(ARecordIndex, incrementalFilterField_));
  AnsiString prefix = AnsiUpperCase(incrementalFilterText_);
  return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

TObject* TcxCustomDataController::FindItemByID(int AID) {
  for (int i = 0; i < GetItemCount(); ++i)
    if (GetItemID(GetItem(i)) == AID) return GetItem(i);
  return nullptr;
}

int TcxCustomDataController::GetEditOperations() {
  int r = 0;
  if (provider_->CanAppend()) r |= dceoAppend;
  if (provider_->CanDelete()) r |= dceoDelete;
  if (provider_->CanModify()) r |= dceoEdit;
  if (provider_->CanInsert()) r |= dceoInsert;
  // Showing an editor is a wider permission than changing data: it is given whenever the provider
  // is inactive, and otherwise only in sync mode.
  if (!provider_->IsActive() || provider_->IsSyncMode()) r |= dceoShowEdit;
  return r;
}

int TcxCustomDataController::GetEditState() {
  // Insert is asked for first and hides edit, so the state holds one of the two at most. The
  // further flags are added only on top of it, which makes 0 mean that nothing is being edited.
  int r = provider_->IsInserting() ? dceInsert : provider_->IsEditing() ? dceEdit : 0;
  if (r) {
    if (provider_->IsChanging()) r |= dceChanging;
    if (provider_->IsModified()) r |= dceModified;
  }
  return r;
}

AnsiString TcxCustomDataController::GetRecordDisplayText(int ARecordIndex, TcxCustomDataField* AField) {
  // The first source that applies wins: the provider for an ordinary record in provider mode, the
  // provider's buffer in grid mode, then the storage. An internal field without a usable reference
  // goes to the storage in each mode, and without a value definition the text is empty.
  if (ARecordIndex >= 0 && IsProviderMode() && CanUseProviderValue(AField))
    return provider_->GetDisplayText(ARecordIndex, AField);
  if (IsGridMode() && CanUseProviderValue(AField)) return provider_->GetBufferDisplayText(ARecordIndex, AField);
  TcxValueDef* d = AField->GetValueDef();
  return d ? dataStorage_->GetRecordDisplayText(ARecordIndex, d) : AnsiString();
}

Variant TcxCustomDataController::GetRecordValue(int ARecordIndex, TcxCustomDataField* AField) {
  // The tests must stay the same as in GetRecordDisplayText, or the value and the text of one cell
  // could come from different sources.
  if (ARecordIndex >= 0 && IsProviderMode() && CanUseProviderValue(AField))
    return provider_->GetValue(ARecordIndex, AField);
  if (IsGridMode() && CanUseProviderValue(AField)) return provider_->GetBufferValue(ARecordIndex, AField);
  TcxValueDef* d = AField->GetValueDef();
  return d ? dataStorage_->GetRecordValue(ARecordIndex, d) : Null();
}

Variant TcxCustomDataController::GetKeyValues(int ARecordIndex, const std::vector<TcxCustomDataField*>& AKeyFields) {
  // The shape of the answer depends on the number of key fields: none gives the provider's record
  // id or Null, one gives the bare value, and more give an array. Three fields make an array with
  // bounds 0 to 2, in the order of the list.
  if (AKeyFields.empty()) return IsProviderMode() ? provider_->GetRecordId(ARecordIndex) : Null();
  if (AKeyFields.size() == 1) return GetRecordValue(ARecordIndex, AKeyFields[0]);
  Variant r = VarArrayCreate({0, static_cast<int>(AKeyFields.size()) - 1}, varVariant);
  for (size_t i = 0; i < AKeyFields.size(); ++i) r[static_cast<int>(i)] = GetRecordValue(ARecordIndex, AKeyFields[i]);
  return r;
}

int TcxCustomDataController::GetProviderFocusedRecordIndex() {
  // In sync mode the provider's position decides; otherwise the focus kept by the controller does.
  if (provider_->IsActive() && provider_->IsSyncMode()) return provider_->GetFocusedRecordIndex();
  return info_->GetFocusedRecordIndex();
}

// ---------------------------------------------------------------------------------
// Mode queries

bool TcxCustomDataController::CanUseProviderValue(TcxCustomDataField* AField) {
  // An internal field can be read from the provider only by way of a reference field that is not
  // internal itself. The provider knows nothing of the others, such as an internal field with no
  // reference.
  return !(AField->IsInternal() && (!AField->ReferenceField() || AField->ReferenceField()->IsInternal()));
}

bool TcxCustomDataController::IsDestroying() {
  return destroying_ || (owner_ && owner_->ComponentState().Contains(csDestroying));
}

bool TcxCustomDataController::IsImmediatePost() {
  return options_.Contains(dcoImmediatePost) || provider_->IsImmediatePostRequired();
}

bool TcxCustomDataController::IsKeyNavigation() { return IsProviderMode() && provider_->IsRecordIdSupported(); }

bool TcxCustomDataController::IsLoading() { return owner_ && owner_->ComponentState().Contains(csLoading); }

// Outside provider mode a structure update does something only after RestructureData has asked for
// it, because the records in the storage are then the data itself.
bool TcxCustomDataController::NeedsStructureUpdate() { return IsProviderMode() || restructurePending_; }

// The provider may be missing: it is created late in AfterConstruction and freed before the search
// in the destructor.
bool TcxCustomDataController::IsProviderMode() { return provider_ && provider_->CustomDataSource() != nullptr; }

// The provider could take a data source but has none, so the records live in the storage alone.
// RestructureData relies on this to know which records it must not clear.
bool TcxCustomDataController::IsUnboundMode() { return provider_->IsCustomDataSourceSupported() && !IsProviderMode(); }

bool TcxCustomDataController::IsGridMode() { return provider_ && provider_->IsGridMode(); }

bool TcxCustomDataController::IsGridModeUpdating() { return IsGridMode() && structureUpdatePending_; }

// ---------------------------------------------------------------------------------
// Structure

void TcxCustomDataController::StructureChanged() {
  if (!IsInternalLoading()) dataStorage_->Clear(provider_->DataChangedLocked());
  if (provider_->IsDataAvailable()) {
    // A template stands for the details of a relation and gets no records of its own.
    if (!IsDetailTemplate()) LoadAll();
    selectionCheck_ = true;
    auto cleanup = Finally([&] { selectionCheck_ = false; });
    info_->CheckSelection();
    CheckBookmark(-1);
    // Comes after the records are loaded and the selection is checked, since the focus is looked
    // up among the records now present.
    SyncFocusedRow();
  }
  // Raised with no data available too, so that the views learn that the earlier records are gone.
  Change(dccData);
  CheckDetailChanges();
}

void TcxCustomDataController::LoadAll() {
  if (IsGridMode()) {
    dataStorage_->BeginUpdate();
    provider_->UpdateGridModeBuffer();
    dataStorage_->EndUpdate();
    return;
  }
  // The provider may be able to load the records without being moved through them. Only when it
  // cannot does the walk below take place.
  if (!IsProviderMode() && provider_->LoadRecordsInPlace()) {
    topRowAfterLoad_ = provider_->ActiveChanging();
    return;
  }
  // The walk moves the provider's position, so it is frozen and the position saved first. The
  // cleanup undoes the two in the opposite order, also when reading throws.
  provider_->Freeze();
  provider_->SavePos();
  auto finish = [&] {
    provider_->RestorePos();
    provider_->Unfreeze();
  };
  auto cleanup = Finally([&] { finish(); });
  provider_->First();
  // First may have made the provider create its fields anew. The links have to be renewed before a
  // record is read through them, hence between First and the loading.
  if (provider_->FieldsRecreated()) UpdateFieldLinks();
  dataStorage_->BeginUpdate();
  if (IsProviderMode()) {
    // Only the handles are taken. The values stay in the source and are fetched when
    // GetRecordValue or GetRecordDisplayText asks for them.
    provider_->LoadRecordHandles();
  } else {
    TcxValueDefReader* reader = provider_->GetValueDefReaderClass()();
    auto cleanup = Finally([&] { reader->Free(); });
    while (!provider_->IsEOF()) {
      AppendRecordFromReader(reader);
      provider_->Next();
    }
  }
  dataStorage_->EndUpdate();
  topRowAfterLoad_ = provider_->ActiveChanging();
}

void TcxCustomDataController::CopyValueToProvider(TcxValueDef* AValueDef, int AStorageRecordIndex,
                                                  int AProviderRecordIndex) {
  TcxCustomDataField* f = FieldOfDef(AValueDef);
  // Internal values have no place in the source and are passed over.
  if (!f || f->IsInternalValue()) return;
  provider_->SetValueToSource(AProviderRecordIndex, f, dataStorage_->GetRecordValue(AStorageRecordIndex, AValueDef));
  // A display text is sent only where the storage keeps one apart from the value; otherwise it can
  // be had from the value just copied.
  if (AValueDef->DisplayTextStored())
    provider_->SetDisplayText(AProviderRecordIndex, f,
                              dataStorage_->GetRecordDisplayText(AStorageRecordIndex, AValueDef));
}

void TcxCustomDataController::UpdateField(TComponent* AComponent) { fields_->RemoveNotification(AComponent); }

void TcxCustomDataController::RestructureData() {
  BeginUpdate();
  auto cleanup = Finally([&] { EndUpdate(); });
  // The edit names a record by its index, so it is reset before the records are cleared.
  provider_->ResetEditing();
  // Unbound records exist nowhere but in the storage and could not be loaded again, so they are
  // kept.
  if (!IsUnboundMode()) dataStorage_->Clear(false);
  bookmarkRecordIndex_ = -1;
  info_->CheckSelection();
  CheckBookmark(-1);
  dataStorage_->SetBufferedDefsOnly(IsProviderMode() || IsGridMode());
  dataStorage_->SetKeepRecordIDs(IsUnboundMode() && IsRecordIdKept());
  // The field that holds the source's record handles exists in provider mode only. It is made
  // once, with a large integer type, and kept through later restructurings while the mode lasts.
  if (!IsProviderMode()) {
    FreeAndNil(recordHandleField_);
  } else if (!recordHandleField_) {
    recordHandleField_ = CreateInternalField();
    recordHandleField_->SetValueTypeClass(TcxLargeIntValueType::Class());
  }
  // Raised before LayoutChanged, for NeedsStructureUpdate answers false outside provider mode
  // without it. As an update is open here, the refresh itself is put off and runs from
  // CheckChanges once the last EndUpdate has come.
  restructurePending_ = true;
  LayoutChanged(dlcStructure);
}

void TcxCustomDataController::CheckDetailChanges() {
  // Only the detail of a particular record asks for this. DeliverChanges answers it by syncing the
  // focused row of that detail's pattern.
  if (GetDetailRole() == drDetail) Change(dccSyncMasterRecord);
  DetailChangesChecked();
}

void TcxCustomDataController::UpdateFieldLinks() {
  // Linking a field may destroy others, which shifts the list under the index. The marks let the
  // pass start again from 0 without linking a field twice: if linking field 4 removes field 1, the
  // marked fields are skipped and the pass goes on with the first unmarked one.
  for (int i = 0; i < fields_->Count(); ++i) fields_->Items(i)->SetVisited(false);
  for (int i = 0; i < fields_->Count();) {
    TcxCustomDataField* f = fields_->Items(i);
    if (f->Visited()) {
      ++i;
      continue;
    }
    f->SetVisited(true);
    fields_->SetFieldDestroyed(false);
    UpdateFieldLink(f);
    i = fields_->FieldDestroyed() ? 0 : i + 1;  // a field went: the pass starts again
  }
}

void TcxCustomDataController::SyncFocusedRow() {
  // While the controller's own focus change is moving the provider, the focus is not read back
  // from it; a position on the way could otherwise replace the row being focused.
  if (!(provider_->IsLocating() && info_->Focusing())) info_->UpdateFocusFromProvider();
}

void TcxCustomDataController::NotifyMasterOfChange(TcxCustomDataRelation* ARelation) {
  if (IsDestroying()) return;
  if (IsDetailTemplate()) {
    // Details that follow this template may sit under many master records, so the change is sent
    // from the root, which searches downwards for the controllers holding the relation's item.
    if (ARelation) GetRootDataController()->DetailDataChanged(ARelation->Item());
  } else {
    Change(dccData);
  }
}

void TcxCustomDataController::ResetInternalRecords(TObject*) {
  // 0 means that there is no new item record. GetNewItemRecordIndex makes one the next time it is
  // needed.
  newItemRecordIndex_ = 0;
  if (provider_) provider_->ForgetInternalRecords();
}

// Each object that may hold the field drops it, so that none keeps a pointer to a freed field. The
// null tests match the destructor, which frees relations, filters and summary before the fields.
void TcxCustomDataController::RemoveFieldReferences(TcxCustomDataField* AField) {
  if (recordHandleField_ == AField) recordHandleField_ = nullptr;
  if (relations_) relations_->RemoveDataField(AField);
  if (filterList_) filterList_->RemoveField(AField);
  if (filter_) filter_->RemoveField(AField);
  if (summary_) summary_->RemoveField(AField);
  if (incrementalFilterField_ == AField) {
    incrementalFilterField_ = nullptr;
    incrementalFilterText_.clear();
  }
  if (searchField_ == AField) {
    searchField_ = nullptr;
    // A search running on the field cannot go on without it.
    if (search_) search_->Cancel();
  }
}

void TcxCustomDataController::FilterChanged() {
  // Raised before the refresh, so that the pass that rebuilds the rows finds it. The edit is
  // cancelled first because its record may be hidden by the new filter.
  filterChanged_ = true;
  Cancel();
  DoRefresh();
  CheckBookmark(-1);
  // Rows have been renumbered by now. Taking in the current selection keeps the next selection
  // notice from naming a row by its old number.
  RefreshSingleSelection();
}

void TcxCustomDataController::SummaryChanged(bool ARedrawOnly) { info_->SummaryChanged(ARedrawOnly); }

void TcxCustomDataController::ActiveChanged(bool AActive) {
  active_ = AActive;
  UpdateStructure(provider_->IsDataAvailable());
  // The master's marks for changed details are cleared after the update, when this detail has its
  // new records.
  if (TcxCustomDataController* master = GetMasterDataController()) master->ClearDetailsChangedMarks();
}

void TcxCustomDataController::DataChanged(TcxDataChange AChange, int AItemIndex, int ARecordIndex) {
  bool recordPending =
      pendingChangeRecord_ >= 0 || (pendingChangeRecord_ != -1 && pendingChangeRecord_ == newItemRecordIndex_);
  int item = AItemIndex;
  // Changes not yet delivered are merged into one. Field 2 of record 5 followed by field 3 of
  // record 5 becomes a change of record 5 with no item; a change of record 7 after that becomes
  // dcTotal, since one notice cannot name two records.
  if (recordPending && ARecordIndex != pendingChangeRecord_) pendingChangeKind_ = dcTotal;
  else if (AChange != dcField || pendingChangeItem_ == -1 || pendingChangeItem_ == AItemIndex)
    pendingChangeKind_ = AChange;
  else {
    pendingChangeKind_ = dcRecord;
    item = -1;
  }
  pendingChangeItem_ = item;
  pendingChangeRecord_ = ARecordIndex;
  // A change told while the records are read again (a pending edit the walk posts) is
  // read once that reading is over, not into it: it would read them twice.
  if (AChange == dcTotal) {
    if (inUpdateStructure_) refreshAgain_ = true;
    else RefreshStructure(false);
  }
  // After records came or went the same row number may stand for another record, so the focus
  // counts as changed even where the number stays.
  if (AChange == dcNew || AChange == dcDeleted) info_->MarkFocusChanged(false);
  // Only a field or record change of an ordinary record lets the rows be updated for that record
  // alone. Everything else passes -1. A dcTotal is left out because RefreshStructure updates the
  // rows itself.
  if (AChange != dcTotal)
    info_->DataChanged((AChange == dcField || AChange == dcRecord) && ARecordIndex >= 0 ? ARecordIndex : -1);
  if (IsDetail() && !IsEditing())
    if (TcxCustomDataController* master = GetMasterDataController()) master->ClearDetailsChangedMarks();
}

// Both structure changes bring the fields and records up to date; the second kind also
// rebinds the fields.
void TcxCustomDataController::LayoutChanged(int AChanges) { UpdateStructure((AChanges & dlcStructure) != 0); }

// Takes over the object it is given and frees it after the handler, also when the handler throws.
// Callers pass a new object each time and must not touch it afterwards.
void TcxCustomDataController::NotifyControl(TcxUpdateControlInfo* AUpdateControlInfo) {
  notifying_ = true;
  auto cleanup = Finally([&] {
    notifying_ = false;
    AUpdateControlInfo->Free();
  });
  if (OnUpdateControl) OnUpdateControl(AUpdateControlInfo);
}

void TcxCustomDataController::UpdateStructure(bool AForceFields) {
  // A refresh that is already running brings the structure up to date, so a call made from inside
  // it has nothing to add.
  if (inUpdateStructure_) return;
  if (info_->IsLocked()) {
    // Only noted while an update is open. CheckChanges picks it up after the lock is gone, so
    // several requests cost one refresh.
    structureUpdatePending_ = true;
    return;
  }
  if (NeedsStructureUpdate()) RefreshStructure(AForceFields);
}

void TcxCustomDataController::RefreshStructure(bool AForceFields) {
  RefreshStructureOnce(AForceFields);
  // One repeat at most. A request that comes during the repeat is dropped on the line below, so a
  // change that each reading brings about cannot keep this going for ever.
  if (std::exchange(refreshAgain_, false) && !inUpdateStructure_) {
    RefreshStructureOnce(false);
    refreshAgain_ = false;
  }
}

void TcxCustomDataController::RefreshStructureOnce(bool AForceFields) {
  BeginUpdate();
  inUpdateStructure_ = true;
  auto finish = [&] {
    // Both flags go down before EndUpdate, which may deliver changes at once: with
    // inUpdateStructure_ still up, a structure update asked for there would be ignored.
    inUpdateStructure_ = false;
    restructurePending_ = false;
    EndUpdate();
  };
  auto cleanup = Finally([&] { finish(); });
  if (NeedsStructureUpdate()) {
    if (AForceFields || provider_->HasFields()) {
      // While the links are locked the renewal is only noted, and SetFieldLinksLocked makes up for
      // it.
      if (fieldLinksLock_.Locked()) fieldLinksPending_ = true;
      else if (!(provider_->IsGridModeUpdating() && provider_->IsInserting())) UpdateFieldLinks();
    }
    // If a structure update has become pending meanwhile, CheckChanges will run it after
    // EndUpdate. Loading here as well would read the records twice.
    if (!structureUpdatePending_) StructureChanged();
  }
  info_->DataChanged();
}

void TcxCustomDataController::SetFieldLinksLocked(bool Value) {
  if (Value) {
    // Locks may be nested. However many renewals were held back meanwhile, a single one runs when
    // the last lock is released.
    fieldLinksLock_.Begin();
  } else if (fieldLinksLock_.End() && fieldLinksPending_) {
    fieldLinksPending_ = false;
    UpdateFieldLinks();
  }
}

void TcxCustomDataController::BeforeUpdate() {
  bool grouped = info_->GroupingFieldList()->Count() > 0;
  bool wasGrid = provider_->IsGridMode();
  // Grouping needs all records, which grid mode does not hold, so the need is passed to the
  // provider. If that switches its mode, the storage has to be rebuilt for the other way of
  // loading.
  provider_->SetLoadAllNeeded(grouped);
  if (provider_->IsGridMode() != wasGrid) RestructureData();
}

// ---------------------------------------------------------------------------------
// Comparison

int TcxCustomDataController::CompareStrings(const AnsiString& A, const AnsiString& B) {
  if (options_.Contains(dcoAnsiSort))
    return options_.Contains(dcoCaseInsensitive) ? AnsiCompareText(A, B) : AnsiCompareStr(A, B);
  if (options_.Contains(dcoCaseInsensitive)) {
    // The two options are independent: this is the case-insensitive comparison without the
    // locale's order. The result is brought to -1, 0 or 1.
    int c = CompareStr(AnsiUpperCase(A), AnsiUpperCase(B));
    return c < 0 ? -1 : c > 0 ? 1 : 0;
  }
  return CompareVariants(Variant(A), Variant(B));
}

int TcxCustomDataController::CompareSortingValues(TcxCustomDataField* /*AField*/, const Variant& V1,
                                                  const Variant& V2) {
  const AnsiString* s1 = V1.StrData();
  const AnsiString* s2 = V2.StrData();
  // Two plain strings are compared in place without being copied. Strings held in another form are
  // converted on the next line, and all else is compared as variants.
  if (s1 && s2) return CompareStrings(*s1, *s2);
  if (VarIsStr(V1) && VarIsStr(V2)) return CompareStrings(VarToStr(V1), VarToStr(V2));
  return CompareVariants(V1, V2);
}

int TcxCustomDataController::CompareStoredValues(int ARecordIndex1, int ARecordIndex2, TcxCustomDataField* AField) {
  if (IsProviderMode()) return provider_->CompareValues(ARecordIndex1, ARecordIndex2, AField);
  TcxValueDef* d = AField->GetValueDef();
  if (!d) return 0;
  if (ARecordIndex1 >= 0 && ARecordIndex2 >= 0) {
    // Ordinary records straight from their buffers: the sort's inner loop.
    const Byte* b1 = dataStorage_->RecordBuffer(ARecordIndex1);
    const Byte* b2 = dataStorage_->RecordBuffer(ARecordIndex2);
    // A record without a buffer comes before one that has one, and two without are equal. The same
    // rule is used for empty cells below.
    if (!b1 || !b2) return b1 == b2 ? 0 : b1 ? 1 : -1;
    int off = d->Offset();
    // A definition that takes no room in the buffer has no cell to compare, so the offset must not
    // be read.
    if (d->BufferSize() == 0) return 0;
    // A cell begins with one byte that tells whether a value is present, and the value follows it:
    // with offset 12 the flag is byte 12 and the value starts at 13. An empty cell sorts before a
    // filled one.
    bool has1 = b1[off] != 0, has2 = b2[off] != 0;
    if (!has1 || !has2) return has1 == has2 ? 0 : has1 ? 1 : -1;
    return d->ValueTypeClass()->CompareCells(b1 + off + 1, b2 + off + 1);
  }
  // Reached when one index at least is negative. Internal records are not addressed by
  // RecordBuffer here, so the storage compares them.
  return dataStorage_->CompareRecords(ARecordIndex1, ARecordIndex2, d);
}

int TcxCustomDataController::CompareRecords(int ARecordIndex1, int ARecordIndex2, TcxCustomDataField* AField) {
  // The event is told the item's index, so internal fields, which belong to no item, are left out
  // of it.
  bool byEvent = OnCompare && !AField->IsInternal();
  // The quick way out: with no handler and no conversion no variants are made, which counts in a
  // sort that calls this for each pair.
  if (!byEvent && !NeedConversionForSort(AField)) return CompareStoredValues(ARecordIndex1, ARecordIndex2, AField);
  // The source can compare only records it holds. If one of the two is internal, both values are
  // fetched and compared below.
  if (IsProviderMode() && !byEvent && provider_->CustomDataSource()->IsCustomCompare() && ARecordIndex1 >= 0 &&
      ARecordIndex2 >= 0)
    return provider_->CustomCompare(ARecordIndex1, ARecordIndex2, AField);
  Variant v1 = GetSortingValue(ARecordIndex1, AField);
  Variant v2 = GetSortingValue(ARecordIndex2, AField);
  if (byEvent) {
    int compare = 0;
    OnCompare(this, ARecordIndex1, ARecordIndex2, AField->Index(), v1, v2, compare);
    return compare;
  }
  return CompareSortingValues(AField, v1, v2);
}

int TcxCustomDataController::CompareRecordIndexes(int ARecordIndex1, int ARecordIndex2) {
  // Gives the order in which the records are stored. Two ordinary indexes are not negative, so the
  // difference cannot overflow.
  return ARecordIndex1 - ARecordIndex2;
}

int TcxCustomDataController::CompareRecordsBySortField(int ARecordIndex1, int ARecordIndex2,
                                                       const TcxDataSortInfo& ASortInfo) {
  int c = CompareRecords(ARecordIndex1, ARecordIndex2, ASortInfo.Field);
  return ASortInfo.SortOrder == soDescending ? -c : c;
}

Variant TcxCustomDataController::GetSortingValue(int ARecordIndex, TcxCustomDataField* AField) {
  // Mark 2 stands for sorting by display text, so the text takes the place of the value in the
  // comparison.
  if (AField->ConversionMark() == 2) return Variant(GetRecordDisplayText(ARecordIndex, AField));
  return GetRecordValue(ARecordIndex, AField);
}

bool TcxCustomDataController::NeedConversionForSort(TcxCustomDataField* AField) {
  // A mark settled for the field beforehand spares asking the options for each pair: positive
  // means conversion, negative means none, and 0 means not settled, so the questions below are
  // asked.
  if (AField->ConversionMark() != 0) return AField->ConversionMark() > 0;
  if (AField->NeedConversion() || NeedsAnsiOrCaseCompare(AField) || IsSortByDisplayText(AField)) return true;
  return IsProviderMode() && !provider_->CustomDataSource()->IsNativeCompare();
}

bool TcxCustomDataController::NeedsTextCompare(int AItemIndex) {
  if (GetItemSortByDisplayText(AItemIndex, true)) return true;
  TcxValueTypeClass t = GetItemValueTypeClass(AItemIndex);
  return options_.Contains(dcoAnsiSort) && t && t->IsStringType();
}

bool TcxCustomDataController::NeedsAnsiOrCaseCompare(TcxCustomDataField* AField) {
  if (!options_.Contains(dcoAnsiSort) && !options_.Contains(dcoCaseInsensitive)) return false;
  TcxValueTypeClass t = AField->GetValueTypeClass();
  return t && t->IsStringType();
}

bool TcxCustomDataController::CanCompareBySortKeys(TcxCustomDataField* AField) {
  // Keys can replace the comparison only when the field is settled as needing no conversion, its
  // values lie in the storage and no handler has a say. CompareRecords would otherwise give an
  // order the keys do not know.
  return AField->ConversionMark() == -1 && !IsProviderMode() && !IsGridMode() && !(OnCompare && !AField->IsInternal());
}

bool TcxCustomDataController::IsSortByDisplayText(TcxCustomDataField* AField) {
  if (groupLocate_ || AField->IsInternal()) return false;
  return GetItemSortByDisplayText(AField->Index(), options_.Contains(dcoSortByDisplayText));
}

// ---------------------------------------------------------------------------------
// Provider bracketing and updates

void TcxCustomDataController::FreezeProvider() {
  // Opens what UnfreezeProvider closes; the two must be called in pairs. The position is saved
  // after the freeze and before anything moves the provider.
  provider_->Freeze();
  provider_->SavePos();
  dataStorage_->BeginUpdate();
}

void TcxCustomDataController::UnfreezeProvider() {
  // Undoes the three steps in the opposite order. Only with the position restored is the focused
  // row taken from the provider, and the rows are rebuilt last.
  dataStorage_->EndUpdate();
  provider_->RestorePos();
  provider_->Unfreeze();
  SyncFocusedRow();
  info_->DataChanged();
}

int TcxCustomDataController::AppendRecordFromReader(TcxValueDefReader* AReader) {
  int index = dataStorage_->AppendRecord();
  dataStorage_->ReadRecordFromReader(index, AReader, false);
  // Told only when the values are in, so that whoever overrides or handles it can read the whole
  // record.
  RecordLoaded(index);
  return index;
}

int TcxCustomDataController::AppendRecordFromHandle(TcxDataRecordHandle AHandle) {
  // The counterpart in provider mode: the provider stores the handle, no values are read, and
  // RecordLoaded follows in the same way.
  int index = provider_->AddRecordHandle(AHandle);
  RecordLoaded(index);
  return index;
}

void TcxCustomDataController::UpdateGroupSummarySorting() {
  TcxDataGroups* g = info_->Groups();
  auto* item = dynamic_cast<TCollectionItem*>(groupSortingSummaryItem_);
  // -1 when there is no summary item or it is not part of a collection. An order of soNone is
  // taken as ascending on the next line.
  g->SummaryItemIndex = item ? item->Index() : -1;
  g->SummarySortOrder = groupSortingOrder_ == soNone ? soAscending : groupSortingOrder_;
  g->SortBySummary();
}

void TcxCustomDataController::BeginUpdateVirtual() { info_->BeginUpdate(); }

void TcxCustomDataController::EndUpdateVirtual() {
  // The lock is released before the check, because CheckChanges delivers nothing while it holds.
  // The inner EndUpdate of a nested pair therefore changes nothing for the views.
  info_->EndUpdate();
  CheckChanges();
}

void TcxCustomDataController::BeginUpdate() { BeginUpdateVirtual(); }
void TcxCustomDataController::EndUpdate() { EndUpdateVirtual(); }

TcxDataFilterCriteria* TcxCustomDataController::CreateFilterCriteria() {
  TcxDataFilterCriteria* c = GetFilterCriteriaClass()(this);
  // Once in the list, the criteria are reached by RemoveFieldReferences, so a deleted field leaves
  // them as it leaves the main filter.
  filterList_->Add(c);
  return c;
}

void TcxCustomDataController::AddItem(TObject* AItem) {
  // An item has one field only: FindByItem could not tell two apart, and RemoveItem would leave
  // the second behind.
  if (fields_->FindByItem(AItem)) RaiseError(cxSDataItemExistError);
  CreateField()->SetItem(AItem);
}

bool TcxCustomDataController::RefreshIfItemSorted(int AItemIndex) {
  // -1 refreshes without asking. For a given item the refresh is needed only if the order or the
  // groups depend on it; false tells the caller that nothing was done.
  if (AItemIndex != -1) {
    TcxCustomDataField* f = FieldOfItemIndex(AItemIndex);
    if (info_->SortingFieldList()->Find(f) < 0 && info_->GroupingFieldList()->Find(f) < 0) return false;
  }
  Refresh();
  return true;
}

void TcxCustomDataController::FlushDeferredNotifications() {
  if (dataChangedDeferred_) {
    // Each flag is cleared before its call, so that a notification put off again during the call
    // is not lost.
    dataChangedDeferred_ = false;
    DoDataChanged();
  }
  if (afterSummaryDeferred_) {
    afterSummaryDeferred_ = false;
    summary_->DoAfterSummary();
  }
}

void TcxCustomDataController::RemoveItem(TObject* AItem) {
  TcxCustomDataField* f = fields_->FindByItem(AItem);
  if (!f) return;
  BeginUpdate();
  auto cleanup = Finally([&] { EndUpdate(); });
  // The field leaves the sorting and grouping before it is freed. The open update holds back the
  // notices until both steps are done, so no view asks for a field half removed.
  info_->RemoveField(f);
  f->Free();
}

void TcxCustomDataController::UpdateItemIndexes() {
  // Works from the front, giving each field the position of its item, so that afterwards
  // FieldOfItemIndex(i) is the field of GetItem(i).
  for (int i = 0; i < GetItemCount(); ++i)
    if (TcxCustomDataField* f = fields_->FindByItem(GetItem(i))) f->SetIndex(i);
  Change(dccLayout);
}

// ---------------------------------------------------------------------------------
// Item settings

TcxCustomDataField* TcxCustomDataController::FieldOfItemIndex(int AItemIndex) { return fields_->Items(AItemIndex); }

template <class V>
bool TcxCustomDataController::ChangeFieldSetting(int AItemIndex, V (TcxCustomDataField::*Get)() const,
                                                 void (TcxCustomDataField::*Set)(V), V AValue) {
  CheckItemRange(AItemIndex);
  TcxCustomDataField* f = FieldOfItemIndex(AItemIndex);
  // An unchanged setting answers false and touches nothing, which is how ChangeValueTypeClass
  // knows that it need not restructure.
  if ((f->*Get)() == AValue) return false;
  (f->*Set)(AValue);
  info_->UpdateField(f);
  return true;
}

void TcxCustomDataController::ChangeItemNeedsConversion(int AItemIndex, bool ANeedConversion) {
  ChangeFieldSetting(AItemIndex, &TcxCustomDataField::NeedConversion, &TcxCustomDataField::SetNeedConversion,
                     ANeedConversion);
}

void TcxCustomDataController::ChangeItemTextStored(int AItemIndex, bool AStored) {
  ChangeFieldSetting(AItemIndex, &TcxCustomDataField::IsTextStored, &TcxCustomDataField::SetTextStored, AStored);
}

void TcxCustomDataController::ChangeValueTypeClass(int AItemIndex, TcxValueTypeClass AValueTypeClass) {
  if (!ChangeFieldSetting(AItemIndex, &TcxCustomDataField::GetValueTypeClass, &TcxCustomDataField::SetValueTypeClass,
                          AValueTypeClass))
    return;
  // In provider mode the storage is rebuilt for the new type and loaded again from the source.
  // ItemValueTypeClassChanged comes after that and so finds the new state.
  if (IsProviderMode()) RestructureData();
  ItemValueTypeClassChanged(AItemIndex);
}

int TcxCustomDataController::GetItemCount() { return fields_->ItemCount(); }

bool TcxCustomDataController::GetItemNeedsConversion(int AItemIndex) {
  CheckItemRange(AItemIndex);
  return FieldOfItemIndex(AItemIndex)->NeedConversion();
}

bool TcxCustomDataController::GetItemTextStored(int AItemIndex) {
  CheckItemRange(AItemIndex);
  return FieldOfItemIndex(AItemIndex)->IsTextStored();
}

TcxValueTypeClass TcxCustomDataController::GetItemValueTypeClass(int AItemIndex) {
  CheckItemRange(AItemIndex);
  return FieldOfItemIndex(AItemIndex)->GetValueTypeClass();
}

// ---------------------------------------------------------------------------------
// Records

void TcxCustomDataController::CheckRecordRange(int ARecordIndex) {
  // The new item's record is accepted although it lies outside the ordinary range. The test
  // against 0 is needed because 0 means that there is none: without it, index 0 would pass in an
  // empty controller.
  bool newItem = newItemRecordIndex_ != 0 && ARecordIndex == newItemRecordIndex_;
  if (!newItem && (ARecordIndex < 0 || ARecordIndex >= GetRecordCount())) RaiseError(cxSDataRecordIndexError);
}

void TcxCustomDataController::CheckItemRange(int AItemIndex) {
  if (AItemIndex < 0 || AItemIndex >= GetItemCount()) RaiseError(cxSDataItemIndexError);
}

void TcxCustomDataController::GetGroupingValues(int ARecordIndex, TcxDataSummaryValues& AValues) {
  TcxGroupingFieldList* g = info_->GroupingFieldList();
  // Filled with Null before the range check, so the caller gets one entry per grouping level even
  // for a record that does not exist.
  AValues.assign(static_cast<size_t>(g->Count()), Null());
  if (ARecordIndex < 0 || ARecordIndex >= GetRecordCount()) return;
  for (int k = 0; k < g->Count(); ++k)
    AValues[static_cast<size_t>(k)] = GetGroupingValue(ARecordIndex, g->Item(k).Field);
}

AnsiString TcxCustomDataController::GetDisplayText(int ARecordIndex, int AItemIndex) {
  CheckRecordRange(ARecordIndex);
  CheckItemRange(AItemIndex);
  return GetRecordDisplayText(ARecordIndex, FieldOfItemIndex(AItemIndex));
}

int TcxCustomDataController::GetRecordCount() { return dataStorage_->RecordCount(); }

Variant TcxCustomDataController::GetRecordId(int ARecordIndex) {
  // Stricter than CheckRecordRange: the new item's record is refused here, since only ordinary
  // records are asked for their id.
  if (ARecordIndex < 0 || ARecordIndex >= GetRecordCount()) RaiseError(cxSDataRecordIndexError);
  if (dataStorage_->KeepRecordIDs()) return Variant(dataStorage_->RecordIDOf(ARecordIndex));
  // Ids are kept only in unbound mode and where IsRecordIdKept agrees, so callers have to be ready
  // for Null.
  return Null();
}

Variant TcxCustomDataController::GetValue(int ARecordIndex, int AItemIndex) {
  CheckRecordRange(ARecordIndex);
  CheckItemRange(AItemIndex);
  return GetRecordValue(ARecordIndex, FieldOfItemIndex(AItemIndex));
}

void TcxCustomDataController::DoRefresh() {
  BeginUpdate();
  auto cleanup = Finally([&] { EndUpdate(); });
  info_->DataChanged();
}

void TcxCustomDataController::SetDisplayText(int ARecordIndex, int AItemIndex, const AnsiString& AText) {
  // In grid mode the storage is only a buffer of the provider's records, so direct writes are
  // ignored, without an error and before the indexes are checked.
  if (IsGridMode()) return;
  CheckRecordRange(ARecordIndex);
  CheckItemRange(AItemIndex);
  TcxCustomDataField* f = FieldOfItemIndex(AItemIndex);
  // The provider takes the text of an ordinary record, the storage that of an internal one.
  // SetValue chooses in the same way, so that a text and its value end up in the same place.
  if (IsProviderMode() && ARecordIndex >= 0) provider_->SetDisplayText(ARecordIndex, f, AText);
  else if (TcxValueDef* d = f->GetValueDef()) dataStorage_->SetRecordDisplayText(ARecordIndex, d, AText);
  DataChanged(dcField, AItemIndex, ARecordIndex);
}

void TcxCustomDataController::SetRecordCount(int ARecordCount) {
  if (IsGridMode()) return;
  // A negative count is taken as 0, and a count that changes nothing ends here without a notice.
  ARecordCount = std::max(ARecordCount, 0);
  int old = GetRecordCount();
  if (ARecordCount == old) return;
  if (IsProviderMode()) {
    provider_->SetRecordCount(ARecordCount);
    return;
  }
  dataStorage_->SetRecordCount(ARecordCount);
  // Selection, bookmark and edit may name records that are gone, so they are put right before the
  // change is announced and handlers can ask for them.
  info_->CheckSelection();
  CheckBookmark(-1);
  ResetEditingIfDeleted(-1);
  DataChanged(ARecordCount < old ? dcDeleted : dcNew, -1, -1);
}

void TcxCustomDataController::SetValue(int ARecordIndex, int AItemIndex, const Variant& AValue) {
  if (IsGridMode()) return;
  CheckRecordRange(ARecordIndex);
  CheckItemRange(AItemIndex);
  TcxCustomDataField* f = FieldOfItemIndex(AItemIndex);
  if (IsProviderMode() && ARecordIndex >= 0) provider_->SetValueToSource(ARecordIndex, f, AValue);
  else if (TcxValueDef* d = f->GetValueDef()) dataStorage_->SetRecordValue(ARecordIndex, d, AValue);
  DataChanged(dcField, AItemIndex, ARecordIndex);
}

int TcxCustomDataController::AppendRecord() {
  int index;
  if (IsProviderMode()) {
    index = provider_->AppendRecord();
  } else {
    index = dataStorage_->AppendRecord();
  }
  DataChanged(dcNew, -1, -1);
  return index;
}

void TcxCustomDataController::InsertRecord(int ARecordIndex) {
  // An index equal to the count is accepted and adds at the end: with 5 records, 0 to 5 are valid.
  if (ARecordIndex < 0 || ARecordIndex > GetRecordCount()) RaiseError(cxSDataRecordIndexError);
  if (IsProviderMode()) {
    provider_->InsertRecordAt(ARecordIndex);
  } else {
    dataStorage_->InsertRecord(ARecordIndex);
    // The records behind the new one have moved up by one, and the details remember their master
    // record by index, so they are renumbered before the change is announced.
    ShiftDetailsAfterInsert(ARecordIndex);
  }
  DataChanged(dcNew, -1, -1);
}

void TcxCustomDataController::DeleteRecord(int ARecordIndex) {
  CheckRecordRange(ARecordIndex);
  // Done while the record still exists. Otherwise the edit would go on under an index that the
  // following record has taken over.
  if (ARecordIndex == provider_->EditingRecordIndex()) provider_->ForgetEditingRecord();
  if (IsProviderMode() && ARecordIndex >= 0) {
    provider_->DeleteRecord(ARecordIndex);
  } else {
    DeleteRecordData(ARecordIndex);
    ShiftDetailsAfterDelete(ARecordIndex);
  }
  info_->CheckSelection();
  CheckBookmark(ARecordIndex);
  // The comparison comes after the record is gone but before the notice, so that a handler asking
  // for the new item's record gets a new one.
  if (ARecordIndex == newItemRecordIndex_) newItemRecordIndex_ = 0;
  DataChanged(dcDeleted, -1, -1);
}

// ---------------------------------------------------------------------------------
// Editing

void TcxCustomDataController::Append() {
  if (provider_->CanAppend()) provider_->Append();
}

void TcxCustomDataController::Insert() {
  if (provider_->CanInsert()) provider_->Insert();
}

void TcxCustomDataController::Edit() {
  if (provider_->CanModify()) provider_->Edit();
}

void TcxCustomDataController::Cancel() {
  // The row is noted before cancelling, since a cancelled insert takes its row away. Row 7 becomes
  // row 4 when 5 rows are left, and -1 when none is.
  int row = GetFocusedRowIndex();
  if (provider_->IsEditing()) provider_->Cancel();
  if (row >= 0) ChangeFocusedRowIndex(std::min(row, GetRowCount() - 1));
}

void TcxCustomDataController::PostEditing() {
  // Posting runs handlers that may free the controller. The cleanup therefore reaches it only
  // through this link, whose pointer the destructor sets to null.
  TcxDataListenerLink* link = new TcxDataListenerLink(this);
  listenerLinks_.push_back(link);
  // The flag is the post's own: it lets the pass of this post focus row 0 when the filter
  // hides what was posted, and no later pass. Left set with nothing posted, the reload of a
  // caller's move of the data set took it up and moved the data set to row 0's record.
  const bool posting = provider_->IsEditing();
  const bool flagged = filterChanged_;
  if (posting) filterChanged_ = true;
  auto finish = [&] {
    if (TcxCustomDataController* c = link->DataController) {
      c->provider_->SetInsertedRecordIndex(-1);
      // Cleared only if this post raised it. While an update is open the pass that needs the flag
      // has not run yet, so it is left for that pass.
      if (posting && !flagged && !c->info_->IsLocked()) c->filterChanged_ = false;
      auto& links = c->listenerLinks_;
      links.erase(std::remove(links.begin(), links.end(), link), links.end());
    }
    link->Free();
  };
  auto cleanup = Finally([&] { finish(); });
  if (posting) provider_->Post();
}

void TcxCustomDataController::UpdateData() { provider_->UpdateData(); }

bool TcxCustomDataController::StartItemEditing(int AItemIndex) {
  CheckItemRange(AItemIndex);
  TcxCustomDataField* f = FieldOfItemIndex(AItemIndex);
  // An unbound field is not written to the provider's data, so it can be edited where the provider
  // allows no changes.
  if (!provider_->CanModify() && !f->IsUnbound()) return false;
  // The answer is the mode the field decides by, not a gate: a check box or a number is
  // no text, and still editable.
  if (!f->CanEdit(IsItemEditable(AItemIndex))) return false;
  return provider_->StartEditing(GetEditingRecordIndex());
}

bool TcxCustomDataController::SetEditValue(int AItemIndex, const Variant& AValue,
                                           TcxDataEditValueSource AEditValueSource) {
  if (!StartItemEditing(AItemIndex)) return false;
  bool done = provider_->SetEditValue(GetEditingRecordIndex(), FieldOfItemIndex(AItemIndex), AValue, AEditValueSource);
  // With immediate posting each accepted value is posted at once; a refused value leaves the edit
  // as it was.
  if (done && IsImmediatePost()) PostEditing();
  return done;
}

Variant TcxCustomDataController::GetEditValue(int AItemIndex, TcxDataEditValueSource AEditValueSource) {
  CheckItemRange(AItemIndex);
  // Answered before GetEditingRecordIndex, which would create the new item's record just to read
  // an empty value from it.
  if (IsNewItemRowEditing() && !provider_->IsEditing()) return Null();
  Variant v;
  provider_->GetEditValue(GetEditingRecordIndex(), FieldOfItemIndex(AItemIndex), v, AEditValueSource);
  return v;
}

int TcxCustomDataController::GetEditingRecordIndex() {
  int e = provider_->EditingRecordIndex();
  // Without an edit the record on which one would start: the new item's, the focused one, or none.
  return e != cxNullEditingRecordIndex ? e : GetCurrentRecordIndex();
}

int TcxCustomDataController::GetNewItemRecordIndex() {
  // Made on first use and kept until it is deleted or the storage clears its internal records.
  if (newItemRecordIndex_ == 0) newItemRecordIndex_ = dataStorage_->AppendInternalRecord();
  return newItemRecordIndex_;
}

void TcxCustomDataController::DeleteFocused() {
  int row = GetFocusedRowIndex();
  if (row < 0 || !provider_->CanDelete()) return;
  provider_->BeginDeleting();
  auto cleanup = Finally([&] { provider_->EndDeleting(); });
  TcxRowInfo info = GetRowInfo(row);
  // Rows above the record level are groups. With two grouping fields, levels 0 and 1 are groups
  // and level 2 is a record. Deleting a group row deletes all the records under it.
  if (info.Level < info_->Groups()->FieldCount()) {
    std::vector<int> list;
    groups_->GetRecordIndexes(row, list);
    DeleteRecordList(list);
  } else {
    // The record to focus moves down by one when the deleted record does not lie behind it: with 6
    // to be focused, deleting 4 leaves it at 5.
    if (recordToFocusAfterDelete_ >= info.RecordIndex) --recordToFocusAfterDelete_;
    provider_->Delete();
  }
  ClearSelection();
}

void TcxCustomDataController::DeleteSelection() {
  if (GetSelectedCount() == 0 || !provider_->CanDelete()) return;
  // In single selection the selected row is the focused one, so its deletion is that of the
  // focused row.
  if (IsSingleSelect()) {
    DeleteFocused();
    return;
  }
  provider_->BeginDeleting();
  auto cleanup = Finally([&] { provider_->EndDeleting(); });
  provider_->DeleteSelection();
}

void TcxCustomDataController::DeleteRecordList(std::vector<int> AList) {
  std::sort(AList.begin(), AList.end());
  // Each record is listed once and in ascending order, as both the count below and the provider's
  // deletion take the list.
  AList.erase(std::unique(AList.begin(), AList.end()), AList.end());
  // The index to focus drops by the number of listed records not behind it: with 2, 4 and 9
  // deleted, record 6 has two before it and becomes 4. A negative index means none is wanted and
  // stays.
  if (recordToFocusAfterDelete_ >= 0)
    recordToFocusAfterDelete_ -=
        static_cast<int>(std::upper_bound(AList.begin(), AList.end(), recordToFocusAfterDelete_) - AList.begin());
  provider_->DeleteRecords(AList);
}

bool TcxCustomDataController::IsEditing() {
  return (GetEditState() & (dceInsert | dceEdit)) != 0 && provider_->EditingRecordIndex() != cxNullEditingRecordIndex;
}

bool TcxCustomDataController::IsNewItemRowEditing() {
  // All three are needed: an ordinary row may have the focus while the new item row is merely
  // shown.
  return newItemRowShown_ && newItemRowFocused_ && GetFocusedRowIndex() == -1;
}

// ---------------------------------------------------------------------------------
// Change delivery

void TcxCustomDataController::Change(TcxDataControllerChanges AChanges) {
  // Requests are gathered as bits, so the same change asked for many times during an update is
  // delivered once.
  changes_ |= AChanges;
  CheckChanges();
}

void TcxCustomDataController::CheckChanges() {
  // A handler that causes further changes ends up here again. It returns, and the loop of the
  // outer call delivers them, so notices do not nest.
  if (delivering_) return;
  delivering_ = true;
  auto delivered = Finally([&] { delivering_ = false; });
  while ((changes_ || structureUpdatePending_) && !info_->IsLocked()) {
    // The structure goes first and the loop starts over, because bringing it up to date raises
    // changes of its own, which are then delivered together with the rest.
    if (structureUpdatePending_) {
      structureUpdatePending_ = false;
      LayoutChanged(dlcLayout);
      continue;
    }
    DeliverChanges();
  }
}

void TcxCustomDataController::ResetPendingChange() {
  // With no change described, a data change counts as total, which is the widest and holds in each
  // case.
  pendingChangeKind_ = dcTotal;
  pendingChangeItem_ = -1;
  pendingChangeRecord_ = -1;
}

void TcxCustomDataController::DeliverChanges() {
  TcxDataControllerChanges c = changes_;
  // Cleared before any handler runs, so that changes raised meanwhile are kept for the next round
  // of CheckChanges and not wiped at the end.
  changes_ = 0;
  if (c & dccData) {
    TcxDataChange kind = pendingChangeKind_;
    int record = pendingChangeRecord_;
    // A change that cannot name its target is widened: a field change without an item becomes one
    // of the record, and without a record it becomes total.
    if (kind == dcField && pendingChangeItem_ == -1) kind = dcRecord;
    if ((kind == dcField || kind == dcRecord) && record == -1 && record != newItemRecordIndex_) kind = dcTotal;
    NotifyControl(new TcxDataChangedInfo(kind, pendingChangeItem_, record));
    DoDataChanged();
    // Must follow DoDataChanged, which still reads the pending kind, item and record for
    // OnRecordChanged.
    ResetPendingChange();
  } else if (c & (dccLayout | dccItemLayout | dccSummary)) {
    // Only the widest of these notices is sent: after a data change the views rebuild anyway, and
    // a layout change covers a record to be updated.
    NotifyControl(new TcxLayoutChangedInfo());
  } else if (c & dccUpdateRecord) {
    NotifyControl(new TcxUpdateRecordInfo(GetFocusedRecordIndex()));
  }
  if (c & dccFocus) {
    int prevRow = info_->GetPrevFocusedRowIndex(), row = info_->GetFocusedRowIndex();
    int prevRecord = info_->GetPrevFocusedRecordIndex(), record = info_->GetFocusedRecordIndex();
    bool prevChanged = info_->PrevFocusChanged();
    // Row and record are compared separately. After a deletion the same row can hold another
    // record, which gives a record notice without a row notice.
    if (prevRow != row) NotifyControl(new TcxFocusedRowChangedInfo(row, prevRow));
    if (prevRecord >= 0 || record >= 0 || prevChanged) {
      NotifyControl(new TcxFocusedRecordChangedInfo(record, prevRecord, row, prevRow, prevChanged));
      search_->Cancel();
    }
    // The current focus becomes the previous one. Without this the next focus change would be
    // reported as starting from the old place.
    info_->CommitPrevFocus();
  }
  if (c & dccSelection) {
    int n = GetSelectedCount();
    auto* notice = new TcxSelectionChangedInfo();
    int single = -1;
    if (n <= 1) {
      single = n == 1 ? GetSelectedRowIndex(0) : -1;
      // Rows can be named only when at most one was selected both before and now: moving a single
      // selection from row 3 to row 7 lists 3 and 7. In all other cases the notice lists no rows.
      if (prevSelectedCount_ <= 1) {
        if (prevSingleSelectedRow_ != -1) notice->AddRowIndex(prevSingleSelectedRow_);
        if (single != -1 && single != prevSingleSelectedRow_) notice->AddRowIndex(single);
      }
    }
    // Stored before the notice goes out, so that a handler that changes the selection is compared
    // with the state it was told of.
    prevSelectedCount_ = n;
    prevSingleSelectedRow_ = single;
    NotifyControl(notice);
  }
  if (c & dccSearch) NotifyControl(new TcxSearchChangedInfo());
  if (c & dccBookmark) NotifyControl(new TcxBookmarkChangedInfo());
  // While the owner reads its properties from a stream, grouping and sorting are being set up and
  // not changed by anyone, so neither event is raised.
  bool reading = owner_ && owner_->ComponentState().Contains(csReading);
  if ((c & dccGrouping) && !reading && OnGroupingChanged) OnGroupingChanged(this);
  if ((c & dccSorting) && !reading && !inSortingChangedEvent_ && OnSortingChanged) {
    inSortingChangedEvent_ = true;
    auto cleanup = Finally([&] { inSortingChangedEvent_ = false; });
    OnSortingChanged(this);
  }
  if ((c & dccSyncMasterRecord) && GetDetailRole() == drDetail) GetPatternDataController()->SyncFocusedRow();
}

void TcxCustomDataController::RefreshSingleSelection() {
  int n = GetSelectedCount();
  prevSelectedCount_ = n;
  prevSingleSelectedRow_ = n == 1 ? GetSelectedRowIndex(0) : -1;
}

// ---------------------------------------------------------------------------------
// Non-virtual operations

void TcxCustomDataController::BeginFullUpdate() {
  // Only the outermost call saves the state; inner calls are just counted. The update is opened
  // before saving, so nothing is delivered between the two.
  if (!fullUpdateCount_.Begin()) return;
  BeginUpdate();
  saveObject_ = new TcxSaveObject(this);
  saveObject_->Save();
}

void TcxCustomDataController::EndFullUpdate() {
  if (!fullUpdateCount_.End()) return;
  // The state is restored while the update is still open and the cleanup closes it afterwards,
  // also when restoring throws. The views therefore see only the result.
  auto cleanup = Finally([&] {
    FreeAndNil(saveObject_);
    EndUpdate();
  });
  saveObject_->Restore();
}

void TcxCustomDataController::AddDataChangedListener(TObject* AObject, TNotifyEvent AEvent) {
  // Not checked for duplicates: a listener added twice is told twice, and one call of
  // RemoveDataChangedListener takes out both entries.
  listeners_.push_back(new TNotifyEventItem(AObject, AEvent));
}

void TcxCustomDataController::RemoveDataChangedListener(TObject* AObject, TNotifyEvent AEvent) {
  // Runs from the end, since erasing an entry shifts those behind it, which have been looked at
  // already.
  for (size_t i = listeners_.size(); i-- > 0;)
    if (listeners_[i]->Object == AObject && listeners_[i]->Event == AEvent) {
      // Comes before the entry is freed, so that a notification under way does not go on to a
      // listener that no longer exists.
      walks_.Left(listeners_, listeners_[i]);
      listeners_[i]->Free();
      listeners_.erase(listeners_.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

void TcxCustomDataController::BeginProviderLocate() {
  // Besides the provider's own state this count is what DoDataChanged asks: in grid mode the
  // listeners are not told while a record is being located. Begin and end have to be paired.
  locateCount_.Begin();
  provider_->BeginLocating();
}

void TcxCustomDataController::EndProviderLocate() {
  locateCount_.End();
  provider_->EndLocating();
}

void TcxCustomDataController::SetOptions(TcxDataControllerOptions Value) {
  if (options_ == Value) return;
  options_ = Value;
  Refresh();
}

TcxCustomDataRelationList* TcxCustomDataController::GetRelations() {
  // Made on first use. Code that only wants to know whether there are relations tests relations_
  // itself, so as not to create an empty list.
  if (!relations_) relations_ = new TcxCustomDataRelationList(this);
  return relations_;
}

int TcxCustomDataController::GetRecordHandleFieldIndex() const {
  return recordHandleField_ ? recordHandleField_->Index() : -1;
}

// ---------------------------------------------------------------------------------
// Rows, focus, selection, sorting: the calls of the views

int TcxCustomDataController::GetRowIndexByRecordIndex(int ARecordIndex, bool AMakeVisible) {
  CheckRecordRange(ARecordIndex);
  return info_->GetRowIndexByRecordIndex(ARecordIndex, AMakeVisible);
}

bool TcxCustomDataController::ChangeFocusedRowIndex(int ARowIndex) {
  // False means the focus has not moved: the provider has put the change off, or the data set it
  // follows may not leave its record now.
  if (provider_->DeferFocusedRow(ARowIndex)) return false;
  if (provider_->IsSyncMode() && !provider_->IsInserting() && ARowIndex != GetFocusedRowIndex() &&
      !CanChangeFocusedRow())
    return false;
  info_->ChangeFocusedRowIndex(ARowIndex);
  int record = GetFocusedRecordIndex();
  if (provider_->IsSyncMode() && NeedsProviderFocusSync() && record >= 0)
    if (TcxCustomDataController* detail = GetDetailDataControllerOf(record, GetDetailActiveRelationIndex(record)))
      detail->ChangeFocusedRowIndex(0);
  return true;
}

void TcxCustomDataController::ChangeFocusedRecordIndex(int ARecordIndex) {
  ChangeFocusedRowIndex(GetRowIndexByRecordIndex(ARecordIndex, true));
}

void TcxCustomDataController::SetNewItemRowFocused(bool Value) {
  if (newItemRowFocused_ == Value) return;
  BeginUpdate();
  {
    auto cleanup = Finally([&] { EndUpdate(); });
    // Row -1 is part of what IsNewItemRowEditing asks for, so the ordinary rows give up the focus
    // first. Leaving the new item row posts what was entered, except while the controller is being
    // destroyed.
    if (Value) ChangeFocusedRowIndex(-1);
    else if (!IsDestroying()) PostEditing();
    info_->MarkFocusChanged(true);
    newItemRowFocused_ = Value;
  }
  // Outside the block on purpose: the update has been closed and the focus change told before the
  // insert starts.
  if (options_.Contains(dcoInsertOnNewItemRowFocusing) && IsNewItemRowEditing() && !provider_->IsInserting()) Insert();
}

void TcxCustomDataController::SetMultiSelect(bool Value) {
  if (multiSelect_ == Value) return;
  multiSelect_ = Value;
  focusedSelected_ = true;
  BeginUpdate();
  auto cleanup = Finally([&] { EndUpdate(); });
  if (!Value) info_->ClearSelection();
  else if (GetFocusedRowIndex() >= 0) info_->ChangeRowSelection(GetFocusedRowIndex(), true);
  if (summary_->SelectedRecordsOnly()) info_->SummaryChanged(false);
}

void TcxCustomDataController::ChangeRowSelection(int ARowIndex, bool ASelection) {
  if (multiSelect_) info_->ChangeRowSelection(ARowIndex, ASelection);
}

int TcxCustomDataController::GetSelectedCount() const {
  if (multiSelect_) return info_->GetSelectedCount();
  // In single selection nothing is stored: the selection is the focused row as long as
  // focusedSelected_ holds, so the count is 0 or 1.
  return focusedSelected_ && GetFocusedRowIndex() >= 0 ? 1 : 0;
}

int TcxCustomDataController::GetSelectedRowIndex(int AIndex) const {
  if (multiSelect_) return info_->GetSelectedRowIndex(AIndex);
  return AIndex == 0 && focusedSelected_ ? GetFocusedRowIndex() : -1;
}

bool TcxCustomDataController::IsRowSelected(int ARowIndex) const {
  if (multiSelect_) return info_->IsRowSelected(ARowIndex);
  // The test for >= 0 matters when no row is focused, for -1 would otherwise equal the focus and
  // count as selected.
  return focusedSelected_ && ARowIndex >= 0 && ARowIndex == GetFocusedRowIndex();
}

void TcxCustomDataController::SetFocusedSelected(bool Value) {
  if (multiSelect_ || focusedSelected_ == Value) return;
  focusedSelected_ = Value;
  int row = GetFocusedRowIndex();
  if (row >= 0) {
    // The row is entered as the previous selection in both directions, so that the notice names it
    // once whether it has just been selected or deselected.
    prevSelectedCount_ = 1;
    prevSingleSelectedRow_ = row;
    Change(dccSelection);
  }
}

void TcxCustomDataController::ChangeSorting(int AItemIndex, TcxDataSortOrder ASortOrder) {
  CheckItemRange(AItemIndex);
  TcxCustomDataField* f = FieldOfItemIndex(AItemIndex);
  if (info_->SortingFieldList()->GetSortOrder(f) == ASortOrder) return;
  // The edit is posted before the order changes, since the new order may move its record to
  // another row.
  PostEditing();
  sortingChanged_ = true;
  info_->ChangeSorting(f, ASortOrder);
}

void TcxCustomDataController::ChangeSortIndex(int AItemIndex, int ASortIndex) {
  CheckItemRange(AItemIndex);
  TcxCustomDataField* f = FieldOfItemIndex(AItemIndex);
  TcxSortingFieldList* sorting = info_->SortingFieldList();
  if (sorting->Find(f) == ASortIndex) return;
  BeginUpdate();
  auto cleanup = Finally([&] { EndUpdate(); });
  // An item grouped in ascending order is sorted that way by the grouping alone, so dropping it
  // from the sorting needs no new place.
  if (ASortIndex == -1 && info_->GroupingFieldList()->Find(f) >= 0 &&
      info_->GroupingFieldList()->GetSortOrder(f) == soAscending) {
    ChangeSorting(AItemIndex, soNone);
  } else {
    // An item not yet sorted enters with the order it has from its grouping. If it has none, it is
    // still missing from the list afterwards and there is nothing to move.
    if (sorting->Find(f) < 0) ChangeSorting(AItemIndex, GetItemSortOrder(AItemIndex));
    if (sorting->Find(f) >= 0) info_->ChangeSortIndex(f, ASortIndex);
  }
}

void TcxCustomDataController::ClearSorting(bool AKeepGroupedItems) { info_->ClearSorting(AKeepGroupedItems); }

TcxDataSortOrder TcxCustomDataController::GetItemSortOrder(int AItemIndex) const {
  const_cast<TcxCustomDataController*>(this)->CheckItemRange(AItemIndex);
  TcxCustomDataField* f = fields_->Items(AItemIndex);
  TcxDataSortOrder o = info_->SortingFieldList()->GetSortOrder(f);
  // The item's own sorting comes first. A grouped item without one reports the order of its group.
  return o != soNone ? o : info_->GroupingFieldList()->GetSortOrder(f);
}

int TcxCustomDataController::GetItemSortIndex(int AItemIndex) const {
  const_cast<TcxCustomDataController*>(this)->CheckItemRange(AItemIndex);
  return info_->SortingFieldList()->Find(fields_->Items(AItemIndex));
}

// ---------------------------------------------------------------------------------
// Master-detail

TcxCustomDataController* TcxCustomDataController::GetMasterDataController() const {
  return masterRelation_ ? masterRelation_->GetDataController() : nullptr;
}

int TcxCustomDataController::GetDetailRole() const {
  // Record -1 marks the controller that serves as model for a relation, any other record the
  // detail of that record. Without a relation only the pattern mark can make it a template.
  if (masterRelation_) return masterRecordIndex_ == -1 ? drTemplate : drDetail;
  return pattern_ ? drTemplate : drNone;
}

TcxCustomDataController* TcxCustomDataController::GetRootDataController() {
  TcxCustomDataController* c = this;
  while (TcxCustomDataController* m = c->GetMasterDataController()) c = m;
  return c;
}

namespace {

TcxCustomDataController* FindTemplate(TcxCustomDataController* AController, TObject* AItem, int ADepth) {
  // Searches each relation's branch before the next relation. Beyond 64 levels the answer is null,
  // so relations leading back to themselves cannot recurse without end.
  if (!AController || ADepth > 64) return nullptr;
  TcxCustomDataRelationList* relations = AController->GetRelations();
  for (int i = 0; i < relations->Count(); ++i) {
    TcxCustomDataRelation* r = relations->Items(i);
    if (r->Item() == AItem && r->DetailDataController()) return r->DetailDataController();
    if (TcxCustomDataController* t = FindTemplate(r->DetailDataController(), AItem, ADepth + 1)) return t;
  }
  return nullptr;
}

}  // namespace

TcxCustomDataController* TcxCustomDataController::GetPatternDataController() {
  if (!masterRelation_) return this;
  TcxCustomDataController* t = FindTemplate(GetRootDataController(), masterRelation_->Item(), 0);
  // Falls back to the controller itself, so callers such as DeliverChanges can use the answer
  // without a null test.
  return t ? t : this;
}

TObject* TcxCustomDataController::GetDetailLinkObjectOf(int ARecordIndex, int ARelationIndex) {
  TcxCustomDataRelationList* relations = GetRelations();
  TcxDetailObject* o = relations->GetDetailObject(ARecordIndex);
  if (!o) return nullptr;
  TObject* link = o->LinkObjectAt(ARelationIndex);
  // An existing link is returned as it is. A null link is also final while another one is being
  // created, which stops a creation from starting a second one inside itself, and for an index
  // outside the relations.
  if (link || creatingLinkObject_ || ARelationIndex < 0 || ARelationIndex >= relations->Count()) return link;
  TcxCustomDataController* pattern = GetPatternDataController();
  // Both are marked, since creating a detail may call back into this controller or into its
  // pattern.
  creatingLinkObject_ = true;
  pattern->creatingLinkObject_ = true;
  {
    auto cleanup = Finally([&] {
      creatingLinkObject_ = false;
      pattern->creatingLinkObject_ = false;
    });
    link = GetDetailLinkObject(relations->Items(ARelationIndex), ARecordIndex);
  }
  if (link) {
    // Kept only while the record still has the same detail object.
    if (relations->GetStoredDetailObject(ARecordIndex) == o) o->StoreLinkObject(ARelationIndex, link);
    else FreeAndNil(link);
  }
  // Tried once more when nothing was created or the link had to be dropped. The flag makes the
  // second call return its result, even null, instead of calling itself again.
  if (!link && !retryingLinkObject_) {
    retryingLinkObject_ = true;
    auto cleanup = Finally([&] { retryingLinkObject_ = false; });
    link = GetDetailLinkObjectOf(ARecordIndex, ARelationIndex);
  }
  return link;
}

TcxCustomDataController* TcxCustomDataController::GetDetailDataControllerOf(int ARecordIndex, int ARelationIndex) {
  TObject* link = GetDetailLinkObjectOf(ARecordIndex, ARelationIndex);
  return link ? GetDetailDataController(link) : nullptr;
}

// The template that leaves its relation tells the master, whose per-record details go
// with it; a per-record detail that leaves only lets its data source go.
void TcxCustomDataController::ChangeMasterRelation(TcxCustomDataRelation* ARelation, int AMasterRecordIndex) {
  if (!ARelation && !masterRelation_ && AMasterRecordIndex == -1) return;
  BeginUpdate();
  auto cleanup = Finally([&] { EndUpdate(); });
  if (TcxCustomDataRelation* old = masterRelation_) {
    // Cleared before the relation is told, so that a call coming back from it finds this
    // controller already detached.
    masterRelation_ = nullptr;
    if (old->DetailDataController() == this && AMasterRecordIndex == -1) {
      old->SetDetailDataController(nullptr);
      old->Changed();
    } else if (ARelation != old) {
      // Reached when a detail leaves for another relation or for none. A mere renumbering keeps
      // the relation and so keeps the source.
      provider_->SetCustomDataSource(nullptr);
    }
  }
  masterRelation_ = ARelation;
  masterRecordIndex_ = AMasterRecordIndex;
  if (ARelation) {
    if (AMasterRecordIndex == -1) {
      ARelation->SetDetailDataController(this);
      ARelation->Changed();
    } else {
      TcxCustomDataController* pattern = GetPatternDataController();
      // A record's detail reads from the same source as its pattern. A pattern that has none
      // leaves the detail's provider as it is.
      if (pattern != this && pattern->IsProviderMode())
        provider_->SetCustomDataSource(pattern->Provider()->CustomDataSource());
    }
  }
  LayoutChanged(dlcStructure);
}

void TcxCustomDataController::SetMasterRelation(TcxCustomDataRelation* ARelation, bool AIsPattern) {
  BeginUpdate();
  auto cleanup = Finally([&] { EndUpdate(); });
  ChangeMasterRelation(ARelation, -1);
  SetIsPattern(AIsPattern);
}

void TcxCustomDataController::SetIsPattern(bool Value) {
  // A controller marked as unable to be a pattern is refused only if it also has a master
  // relation; without one it merely does not become a template.
  if (Value && noPattern_ && masterRelation_) throw Exception(cxGetResourceString(cxSDataPatternError));
  bool wasTemplate = IsDetailTemplate();
  pattern_ = Value;
  detailTemplate_ = Value && !noPattern_;
  // Templates hold no records and other controllers do, so the data is rebuilt when that status
  // changes, and only then.
  if (wasTemplate != IsDetailTemplate() && !IsDestroying()) RestructureData();
}

void TcxCustomDataController::DetailDataChanged(TObject* ARelationItem) {
  // The controller that holds the relation drops its detail links, and the search ends there.
  // Others pass the call on through the details their records already have, until the right level
  // is reached.
  if (relations_ && relations_->FindByItem(ARelationItem)) {
    ClearDetailLinkObjects();
    return;
  }
  if (!relations_ || !relations_->DetailObjectField()) return;
  for (int r = 0; r < GetRecordCount(); ++r) {
    TcxDetailObject* o = relations_->GetStoredDetailObject(r);
    if (!o) continue;
    for (int i = 0; i < o->InfoCount(); ++i)
      if (TObject* link = o->LinkObjectAt(i))
        if (TcxCustomDataController* d = GetDetailDataController(link)) d->DetailDataChanged(ARelationItem);
  }
}

void TcxCustomDataController::ClearDetailLinkObjects() {
  if (!relations_ || !relations_->DetailObjectField()) return;
  BeginUpdate();
  auto cleanup = Finally([&] { EndUpdate(); });
  bool cleared = false;
  // The |= evaluates the call for each record whatever came before. Writing it with || would stop
  // clearing after the first success.
  for (int r = 0; r < GetRecordCount(); ++r) cleared |= relations_->ClearDetailObject(r, -1);
  // Set directly and not through Change: the cleanup's EndUpdate calls CheckChanges, which
  // delivers it once the update is closed.
  if (cleared) changes_ |= dccItemLayout;
}

void TcxCustomDataController::ClearDetailsChangedMarks() {
  if (!relations_ || !relations_->DetailObjectField()) return;
  bool any = false;
  // All records are visited, as the marks have to be cleared everywhere; the layout notice goes
  // out once, and only if a mark was really set.
  for (int r = 0; r < GetRecordCount(); ++r)
    if (TcxDetailObject* o = relations_->GetStoredDetailObject(r)) any |= o->ClearChangedMarks();
  if (any) Change(dccLayout);
}
