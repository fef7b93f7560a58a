// The data provider: the edit cycle over the controller's storage, and provider mode.
#include "cx/data/cxCustomData.h"
#include "platform/core/owned.h"

#include <algorithm>

namespace {

// Runs the editing of one record over the controller's storage and, when a custom data source is
// attached, passes record and value calls on to it by handle. An edit starts in BeginEdit or
// InsertRecord, which set the editing index, and ends in Post or Cancel, which both go through
// ResetEditing. The copy saved for Cancel and the record of the new item row are internal records
// with negative indexes, so 0 can mean that no copy exists. Several providers can share one
// source, so Source() must mark the calling provider as current before each call on it.
TcxValueDefReader* NewValueDefReader() { return new TcxValueDefReader(); }

}  // namespace

TcxCustomDataProvider::TcxCustomDataProvider(TcxCustomDataController* AOwner) : dataController_(AOwner) {}

// Detaches by hand instead of through SetCustomDataSource, which would also make the controller
// restructure its data. The saved copy goes first, through the controller's storage.
TcxCustomDataProvider::~TcxCustomDataProvider() {
  FreeSavedRecord();
  if (TcxProviderDataSource* s = customDataSource_) {
    customDataSource_ = nullptr;
    auto& ps = s->providers_;
    // Told while the list still holds this provider: the source's DataChanged walks the same list,
    // and a controller it notifies may destroy providers in the middle of that walk.
    s->walks_.Left(ps, this);
    ps.erase(std::remove(ps.begin(), ps.end(), this), ps.end());
    // With providers A and B where A was the main one, B takes over; after the last one leaves,
    // the source has none.
    if (s->provider_ == this) s->provider_ = ps.empty() ? nullptr : ps.front();
    if (s->currentProvider_ == this) s->currentProvider_ = nullptr;
  }
}

bool TcxCustomDataProvider::InStructureUpdate() const { return dataController_->inUpdateStructure_; }

// Dereferences customDataSource_ unchecked, so callers test it first. The source finds its
// controller through the current provider, so calling it directly could reach the controller of
// another provider.
TcxProviderDataSource* TcxCustomDataProvider::Source() {
  customDataSource_->currentProvider_ = this;
  return customDataSource_;
}

// ---------------------------------------------------------------------------------
// State

void TcxCustomDataProvider::Sort() {
  if (customDataSource_) Source()->Sort();
}

bool TcxCustomDataProvider::IsCustomSorting() { return customDataSource_ && Source()->IsCustomSorting(); }

bool TcxCustomDataProvider::IsRecordIdSupported() { return customDataSource_ && Source()->IsRecordIdSupported(); }

// ---------------------------------------------------------------------------------
// Edit cycle

bool TcxCustomDataProvider::CanDelete() { return dataController_->GetRecordCount() > 0; }

bool TcxCustomDataProvider::StartEditing(int ARecordIndex) {
  dataController_->CheckRecordRange(ARecordIndex);
  // DoEdit may leave the provider out of edit mode, so the state is asked again before the record
  // is marked as changing. The result is true either way.
  if (!IsEditing()) DoEdit();
  if (IsEditing()) SetChanging();
  return true;
}

void TcxCustomDataProvider::BeginEdit() {
  TcxCustomDataController* c = dataController_;
  // Typing in the new item row has no record to edit yet, so the edit turns into an insert.
  if (c->NewItemRowShown() && c->IsNewItemRowEditing() && !IsInserting()) {
    Insert();
    return;
  }
  editingRecordIndex_ = c->GetCurrentRecordIndex();
  if (editingRecordIndex_ >= 0) {
    // One neighbour is remembered to hold the record's place while it is edited: the next row's
    // record if there is one, otherwise the previous row's. With 5 rows, editing row 2 keeps the
    // record of row 3, and editing row 4 keeps that of row 3 as well.
    prevNeighbour_ = nextNeighbour_ = cxNullEditingRecordIndex;
    int row = c->GetFocusedRowIndex();
    if (row >= 0) {
      if (row < c->GetRowCount() - 1) nextNeighbour_ = c->GetRowInfo(row + 1).RecordIndex;
      else prevNeighbour_ = c->GetRowInfo(row == 0 ? row : row - 1).RecordIndex;
    }
  }
  if (editingRecordIndex_ == cxNullEditingRecordIndex) return;
  // The copy is what Cancel loads back. An inserted record needs none, because Cancel deletes it.
  if ((!IsActive() || c->IsRecordCopyForced()) && !IsInserting()) SaveRecord(editingRecordIndex_);
  c->Change(dccUpdateRecord);
}

void TcxCustomDataProvider::InsertRecord(bool AAppend) {
  TcxCustomDataController* c = dataController_;
  // An insert is already open and untouched; a second request keeps using it instead of adding
  // another blank record.
  if (!IsActive() && IsInserting() && !IsChanging() && !IsModified()) return;
  // Only one record can be in edit at a time, since there is a single editing index and a single
  // saved copy. The open edit is therefore posted before the new one begins.
  if ((IsEditing() || IsChanging() || IsModified()) && !IsActive()) {
    if (IsChanging()) PostEditingData();
    Post();
  }
  c->DoBeforeInsert();
  int editing;
  c->BeginUpdate();
  {
    // Ends the update even if a handler or the storage throws, otherwise the controller would stay
    // locked.
    auto cleanup = Finally([c] { c->EndUpdate(); });
    TcxDataSummaryValues values;
    auto rowRecord = [c](int row) { return c->GetRowInfo(row).RecordIndex; };
    if (c->NewItemRowShown()) {
      // The new record takes the grouping values of the focused record, or of the first row when
      // nothing is focused, so that it starts in a group the user is looking at.
      int rec = c->GetFocusedRecordIndex();
      if (rec < 0 && c->GetRowCount() > 0) rec = rowRecord(0);
      c->GetGroupingValues(rec, values);
      editing = c->GetNewItemRecordIndex();
      c->SetNewItemRowFocused(true);
    } else {
      if (!AAppend) c->ClearSelection();
      if (IsGridMode()) {
        // In grid mode no record is added here; the focused record is taken as the one being
        // inserted.
        editing = c->DoGetFocusedRecordIndex();
        c->GetGroupingValues(editing, values);
      } else if (AAppend) {
        // Read before the append, while the last row is still the old one. It is -1 when there are
        // no rows, and then no neighbour is set.
        int last = c->GetRowCount() > 0 ? rowRecord(c->GetRowCount() - 1) : -1;
        c->GetGroupingValues(last, values);
        editing = c->AppendRecord();
        prevNeighbour_ = last >= 0 ? last : cxNullEditingRecordIndex;
        nextNeighbour_ = cxNullEditingRecordIndex;
      } else {
        int row = c->GetFocusedRowIndex();
        // Without a focused row the data set's record, where a filter hides it, still says
        // where the data set put its new record; otherwise record 0.
        int position = row >= 0
                           ? rowRecord(row)
                           : std::clamp(c->GetProviderFocusedRecordIndex(), 0, std::max(c->GetRecordCount() - 1, 0));
        c->GetGroupingValues(position, values);
        // The new record takes the index and pushes the old one up: inserting at 3 of 10 makes 3
        // the new record and 4 its next neighbour. In an empty controller the position is 0 and
        // there is no neighbour.
        c->InsertRecord(position);
        editing = position;
        nextNeighbour_ = position + 1 < c->GetRecordCount() ? position + 1 : cxNullEditingRecordIndex;
        prevNeighbour_ = cxNullEditingRecordIndex;
      }
    }
    // Set before the initial values are written, so that code run by DoNewRecord already finds the
    // record in edit.
    editingRecordIndex_ = editing;
    InitInsertingRecord(editing, values);
    // Filling in the initial values does not count as typing by the user.
    ResetChanging();
    inserting_ = true;
  }
  // Done after the update has ended, when the rows include the new record. The new item row's
  // record has a negative index and was focused above.
  if (editing >= 0) c->ChangeFocusedRecordIndex(editing);
  c->DoAfterInsert();
}

void TcxCustomDataProvider::InitInsertingRecord(int ARecordIndex, const TcxDataSummaryValues& AGroupValues) {
  TcxCustomDataController* c = dataController_;
  TcxGroupingFieldList* grouping = c->DataControllerInfo()->GroupingFieldList();
  // AGroupValues may hold fewer values than there are grouping fields, so the loop stops at the
  // shorter of the two. The values go through SetValue, which unlike SetEditValue does not call
  // SetModified, so an insert the user never touched can still be told apart in Post.
  if (grouping->Count() > 0 && c->GetOptions().Contains(dcoAssignGroupingValues))
    for (int k = 0; k < grouping->Count() && k < static_cast<int>(AGroupValues.size()); ++k)
      SetValue(ARecordIndex, grouping->Item(k).Field, AGroupValues[static_cast<size_t>(k)]);
  c->DoNewRecord(ARecordIndex);
}

// Stores the edit, or drops it when it is an insert nobody modified. UpdateData must come first:
// it lets the controller hand over what is still in the editor, and that can set the modified
// state tested below.
void TcxCustomDataProvider::Post() {
  TcxCustomDataController* c = dataController_;
  UpdateData();
  // Kept in a local because ResetEditing forgets the editing index before the controller is told
  // which record changed.
  int record = editingRecordIndex_;
  bool posted = false;
  if (!IsInserting() || IsModified()) {
    c->DoBeforePost();
    // The new item row is edited in an internal record outside the normal ones, so posting appends
    // a real record and copies the values across.
    if (IsInserting() && c->NewItemRowShown() && editingRecordIndex_ != cxNullEditingRecordIndex &&
        editingRecordIndex_ == c->NewItemRecordIndex()) {
      // With a custom source, the append and the copy can come back as DataChanged. Unlocked, that
      // would run ResetEditing and delete the internal record before its values were copied.
      dataChangedLocked_ = customDataSource_ != nullptr;
      {
        auto cleanup = Finally([&] { dataChangedLocked_ = false; });
        int target = c->AppendRecord();
        insertedRecordIndex_ = target;
        c->LoadRecord(editingRecordIndex_, target);
        record = target;
      }
      // Deletes the internal record, now that its values are in the appended one.
      ResetEditing();
    }
    posted = true;
  } else {
    Cancel();
  }
  // The edit is over before the recalculation this starts: the record leaves its place
  // beside its neighbour for the one its values give, and a filter that no longer takes it
  // hides it (the edit state was cleared only after, so both waited for the next change).
  ResetEditing();
  DataChanged(dcRecord, -1, record);
  if (posted) c->DoAfterPost();
}

void TcxCustomDataProvider::Cancel() {
  TcxCustomDataController* c = dataController_;
  // Undoes the edit by the way it began: an inserted record is deleted, an edited one gets its
  // saved values back.
  c->DoBeforeCancel();
  c->BeginUpdate();
  {
    auto cleanup = Finally([&] { c->EndUpdate(); });
    int e = editingRecordIndex_;
    // The index is tested because the record may have gone since the edit started. The new item
    // row's record is accepted by name, being outside the normal range.
    if (e != cxNullEditingRecordIndex && (e < c->GetRecordCount() || e == c->NewItemRecordIndex())) {
      if (IsInserting()) {
        int focused = c->GetFocusedRecordIndex();
        c->DeleteRecord(e);
        // If the focused record was the last one, its index no longer exists after the delete:
        // with 5 records and 4 focused, focus moves to 3.
        if (focused >= c->GetRecordCount() && focused > 0) c->ChangeFocusedRecordIndex(focused - 1);
      } else if (savedRecordIndex_ != 0) {
        c->LoadRecord(savedRecordIndex_, e);
      }
    }
    ResetEditing();
  }
  c->DoAfterCancel();
}

// Ends the edit and clears all its state without storing anything. Calling it with no edit open
// does no harm, and Post relies on that after Cancel has already run it.
void TcxCustomDataProvider::ResetEditing() {
  TcxCustomDataController* c = dataController_;
  if (editingRecordIndex_ != cxNullEditingRecordIndex && editingRecordIndex_ < 0 &&
      editingRecordIndex_ == c->NewItemRecordIndex()) {
    int e = editingRecordIndex_;
    // Cleared before the delete, so that a nested call started by the deletion finds no record and
    // does not delete it twice.
    editingRecordIndex_ = cxNullEditingRecordIndex;
    c->DeleteRecord(e);
  }
  ForgetEditingRecord();
  inserting_ = false;
  ResetChanging();
  ResetModified();
  FreeSavedRecord();
}

void TcxCustomDataProvider::UpdateData() {
  // ProviderDataUpdated may lead back here; the nested call returns at once. The flag is lowered
  // by the cleanup, even on an exception.
  if (inUpdateData_) return;
  inUpdateData_ = true;
  auto cleanup = Finally([&] { inUpdateData_ = false; });
  if (IsChanging()) dataController_->ProviderDataUpdated();
}

void TcxCustomDataProvider::PostEditingData() {
  UpdateData();
  ResetChanging();
}

// Deletes the focused record and then finds a new focus.
void TcxCustomDataProvider::Delete() {
  TcxCustomDataController* c = dataController_;
  int record = c->GetFocusedRecordIndex();
  if (record == -1) return;
  c->DoBeforeDelete(record);
  // Provider mode keeps expansion and selection by key values around the delete.
  bool keys = c->IsProviderMode();
  if (keys) c->BeginFullUpdate();
  {
    auto cleanup = Finally([&] {
      if (keys) c->EndFullUpdate();
    });
    c->DeleteRecord(record);
  }
  // A record chosen by BeginDeleting wins. Without one, the last row is focused, but only if the
  // delete left no row focused.
  int target = c->RecordToFocusAfterDelete();
  if (target >= 0 && target < c->GetRecordCount()) c->ChangeFocusedRecordIndex(target);
  else if (c->GetFocusedRowIndex() < 0 && c->GetRowCount() > 0) c->ChangeFocusedRowIndex(c->GetRowCount() - 1);
  c->DoAfterDelete();
}

void TcxCustomDataProvider::DeleteRecords(const std::vector<int>& AList) {
  TcxCustomDataController* c = dataController_;
  bool keys = c->IsProviderMode();
  // The full update nests inside the normal one, and the cleanup closes them in the reverse order.
  c->BeginUpdate();
  if (keys) c->BeginFullUpdate();
  {
    auto cleanup = Finally([&] {
      if (keys) c->EndFullUpdate();
      c->EndUpdate();
    });
    // The delete handlers may delete or add records themselves (a cascade from
    // OnAfterDelete): each listed record is followed to where it moved, and one they
    // deleted is not deleted again.
    TcxRecordWatch pending(c->DataStorage(), AList);
    while (pending.TakeLast()) {
      c->DoBeforeDelete(pending.Current());
      // A negative index means the handler just called has itself deleted the record.
      if (pending.Current() < 0) continue;
      c->DeleteRecord(pending.Current());
      c->DoAfterDelete();
    }
  }
  int target = c->RecordToFocusAfterDelete();
  if (target >= 0 && target < c->GetRecordCount()) c->ChangeFocusedRecordIndex(target);
  else if (c->GetFocusedRowIndex() < 0 && c->GetRowCount() > 0) c->ChangeFocusedRowIndex(c->GetRowCount() - 1);
}

void TcxCustomDataProvider::DeleteSelection() {
  TcxCustomDataController* c = dataController_;
  // All records are collected before the first delete, because deleting shifts rows and changes
  // the selection being read.
  std::vector<int> list;
  for (int i = 0; i < c->GetSelectedCount(); ++i) {
    int row = c->GetSelectedRowIndex(i);
    TcxRowInfo info = c->GetRowInfo(row);
    // Rows above the data level are groups and stand for all their records. With two grouping
    // fields, levels 0 and 1 are groups and level 2 is a record.
    if (info.Level < c->DataControllerInfo()->Groups()->FieldCount()) {
      std::vector<int> records;
      c->Groups()->GetRecordIndexes(row, records);
      list.insert(list.end(), records.begin(), records.end());
    } else {
      list.push_back(info.RecordIndex);
    }
  }
  c->SetMultipleDeleting(true);
  {
    // The flag covers the whole list and is lowered even if a delete throws.
    auto cleanup = Finally([&] { c->SetMultipleDeleting(false); });
    c->DeleteRecordList(list);
  }
  c->ClearSelection();
}

void TcxCustomDataProvider::GetEditValue(int ARecordIndex, TcxCustomDataField* AField, Variant& AValue,
                                         TcxDataEditValueSource /*AEditValueSource*/) {
  // Set first, so the caller's variable holds Null if the index is refused.
  AValue = Null();
  if (ARecordIndex == cxNullEditingRecordIndex)
    throw EcxInvalidDataControllerOperation(cxGetResourceString(cxSDataRecordIndexError));
  AValue = dataController_->GetRecordValue(ARecordIndex, AField);
}

bool TcxCustomDataProvider::SetEditValue(int ARecordIndex, TcxCustomDataField* AField, const Variant& AValue,
                                         TcxDataEditValueSource AEditValueSource) {
  Variant v = AValue;
  // An emptied text editor means no value, so it is stored as Null and not as an empty string. A
  // value that cannot be turned into text is stored as it came.
  if (AEditValueSource == evsText) {
    try {
      if (VarToStr(AValue).empty()) v = Null();
    } catch (const EVariantError&) {}
  }
  dataController_->SetValue(ARecordIndex, AField->Index(), v);
  // Without this mark, Post would treat an insert as untouched and cancel it.
  SetModified();
  return true;
}

// Chooses the record to focus after a delete, while the rows still stand as they were. It is kept
// as a record because row numbers change.
void TcxCustomDataProvider::BeginDeleting() {
  TcxCustomDataController* c = dataController_;
  int row = c->GetFocusedRowIndex();
  if (IsGridMode() || row < 0) return;
  int target = row;
  // The focused row is about to go if it is selected, if only one can be selected, or if nothing
  // is selected; then a near row is taken. Otherwise it survives and keeps the focus.
  if (c->IsRowSelected(row) || c->IsSingleSelect() || c->GetSelectedCount() == 0)
    target = c->DataControllerInfo()->GetNearestRowIndex(row);
  c->SetRecordToFocusAfterDelete(target >= 0 ? c->GetRowInfo(target).RecordIndex : -1);
}

void TcxCustomDataProvider::EndDeleting() { dataController_->SetRecordToFocusAfterDelete(-1); }

void TcxCustomDataProvider::SetValue(int ARecordIndex, TcxCustomDataField* AField, const Variant& AValue) {
  dataController_->SetValue(ARecordIndex, AField->Index(), AValue);
}

// ---------------------------------------------------------------------------------
// Records

TcxDataRecordHandle TcxCustomDataProvider::GetRecordHandleByIndex(int ARecordIndex) {
  TcxCustomDataField* f = dataController_->RecordHandleField();
  if (!f || !f->GetValueDef()) return nullptr;
  Variant v = dataController_->DataStorage()->GetRecordValue(ARecordIndex, f->GetValueDef());
  return v.IsNull() ? nullptr : reinterpret_cast<TcxDataRecordHandle>(static_cast<intptr_t>(v.AsInt64()));
}

int TcxCustomDataProvider::GetRecordIndexByHandle(TcxDataRecordHandle AHandle) {
  // A linear search over the normal records, so each lookup costs more as the data grows. The
  // first match wins.
  for (int i = 0; i < dataController_->GetRecordCount(); ++i)
    if (GetRecordHandleByIndex(i) == AHandle) return i;
  return -1;
}

int TcxCustomDataProvider::AddRecordHandle(TcxDataRecordHandle AHandle) {
  TcxDataStorage* s = dataController_->DataStorage();
  // Works on the storage directly, because the source already has the record; going through
  // AppendRecord would ask it for another.
  int index = s->AppendRecord();
  if (TcxCustomDataField* f = dataController_->RecordHandleField())
    s->SetRecordValue(index, f->GetValueDef(), Variant(static_cast<long long>(reinterpret_cast<intptr_t>(AHandle))));
  return index;
}

TcxDataItemHandle TcxCustomDataProvider::GetItemHandle(TcxCustomDataField* AField) {
  return Source()->GetItemHandle(AField->Index());
}

int TcxCustomDataProvider::AppendRecord() {
  if (!customDataSource_) return -1;
  TcxDataRecordHandle h = Source()->AppendRecord();
  // The source may have added the handle to the controller itself while appending. Looking for it
  // first avoids a second storage record for the same handle.
  int index = GetRecordIndexByHandle(h);
  return index >= 0 ? index : AddRecordHandle(h);
}

void TcxCustomDataProvider::DeleteRecord(int ARecordIndex) {
  if (!customDataSource_) return;
  // The handle is read from the storage record, so the source must be called before that record is
  // deleted.
  Source()->DeleteRecord(GetRecordHandleByIndex(ARecordIndex));
  if (ARecordIndex < dataController_->GetRecordCount()) dataController_->DataStorage()->DeleteRecord(ARecordIndex);
}

bool TcxCustomDataProvider::GetDetailHasChildren(int ARecordIndex, int ARelationIndex) {
  return customDataSource_ && Source()->GetDetailHasChildren(ARecordIndex, ARelationIndex);
}

AnsiString TcxCustomDataProvider::GetDisplayText(int ARecordIndex, TcxCustomDataField* AField) {
  if (!customDataSource_) return AnsiString();
  return Source()->GetDisplayText(GetRecordHandleByIndex(ARecordIndex), GetItemHandle(AField));
}

Variant TcxCustomDataProvider::GetRecordId(int ARecordIndex) {
  if (!customDataSource_) return Null();
  return Source()->GetRecordId(GetRecordHandleByIndex(ARecordIndex));
}

Variant TcxCustomDataProvider::GetValue(int ARecordIndex, TcxCustomDataField* AField) {
  if (!customDataSource_) return Null();
  return Source()->GetValue(GetRecordHandleByIndex(ARecordIndex), GetItemHandle(AField));
}

TcxValueDefReaderClass TcxCustomDataProvider::GetValueDefReaderClass() { return &NewValueDefReader; }

int TcxCustomDataProvider::InsertRecordAt(int ARecordIndex) {
  if (!customDataSource_) return -1;
  // A source that cannot insert gets an append, and the index returned is then the appended
  // record's, not the one asked for.
  if (!Source()->IsInsertSupported()) return AppendRecord();
  TcxDataRecordHandle h = Source()->InsertRecord(GetRecordHandleByIndex(ARecordIndex));
  TcxDataStorage* s = dataController_->DataStorage();
  s->InsertRecord(ARecordIndex);
  if (TcxCustomDataField* f = dataController_->RecordHandleField())
    s->SetRecordValue(ARecordIndex, f->GetValueDef(), Variant(static_cast<long long>(reinterpret_cast<intptr_t>(h))));
  return ARecordIndex;
}

int TcxCustomDataProvider::CompareValues(int ARecordIndex1, int ARecordIndex2, TcxCustomDataField* AField) {
  TcxValueDef* d = AField->GetValueDef();
  TcxDataStorage* s = dataController_->DataStorage();
  // Internal records exist only in the storage, so two of them are compared there. A mixed pair,
  // such as the new item record against a normal one, takes each value from where it lives.
  if (ARecordIndex1 < 0 && ARecordIndex2 < 0) return d ? s->CompareRecords(ARecordIndex1, ARecordIndex2, d) : 0;
  const void* data[2] = {nullptr, nullptr};
  bool isNull[2];
  int records[2] = {ARecordIndex1, ARecordIndex2};
  for (int i = 0; i < 2; ++i) {
    // The two calls answer in opposite senses: GetValueDataRef returns true for a null value,
    // GetValueData returns true when there is data.
    if (records[i] < 0) isNull[i] = !d || s->GetValueDataRef(records[i], d, data[i]);
    else
      isNull[i] = !customDataSource_ ||
                  !Source()->GetValueData(GetRecordHandleByIndex(records[i]), GetItemHandle(AField), data[i]);
  }
  // Null sorts before any value: null against 5 gives -1, 5 against null gives 1, two nulls are
  // equal.
  if (isNull[0] || isNull[1]) return isNull[0] == isNull[1] ? 0 : isNull[0] ? -1 : 1;
  TcxValueTypeClass t = AField->GetValueTypeClass();
  return t ? t->CompareData(data[0], data[1]) : 0;
}

int TcxCustomDataProvider::CustomCompare(int ARecordIndex1, int ARecordIndex2, TcxCustomDataField* AField) {
  if (!customDataSource_) return 0;
  return Source()->CompareValues(GetRecordHandleByIndex(ARecordIndex1), GetRecordHandleByIndex(ARecordIndex2),
                                 GetItemHandle(AField));
}

void TcxCustomDataProvider::SetRecordCount(int ACount) {
  if (customDataSource_) Source()->SetRecordCount(ACount);
}

void TcxCustomDataProvider::SetValueToSource(int ARecordIndex, TcxCustomDataField* AField, const Variant& AValue) {
  if (customDataSource_) Source()->SetValue(GetRecordHandleByIndex(ARecordIndex), GetItemHandle(AField), AValue);
}

// ---------------------------------------------------------------------------------
// Told from outside

void TcxCustomDataProvider::ActiveChanged(bool AActive) {
  dataController_->ActiveChanged(AActive);
  ResetChanging();
}

void TcxCustomDataProvider::DataChanged(TcxDataChange AChange, int AItemIndex, int ARecordIndex) {
  // A frozen provider does not tell the controller, but its edit state is still reset below.
  if (!IsFrozen()) dataController_->DataChanged(AChange, AItemIndex, ARecordIndex);
  // A change in the data ends the edit. While Post copies the new item record only the changing
  // mark is cleared, so the record survives until the copy is done.
  if (dataChangedLocked_) ResetChanging();
  else ResetEditing();
}

void TcxCustomDataProvider::SyncFocusedRecord(int /*ADistance*/) {
  dataController_->SyncFocusedRow();
  ResetChanging();
}

void TcxCustomDataProvider::LayoutChanged(int AChanges) { dataController_->LayoutChanged(AChanges); }

void TcxCustomDataProvider::LoadRecordHandles() {
  if (customDataSource_) Source()->LoadRecordHandles();
}

void TcxCustomDataProvider::SetCustomDataSource(TcxProviderDataSource* Value) {
  // Setting the same source again does nothing, so a provider is never listed twice.
  if (!IsCustomDataSourceSupported() || customDataSource_ == Value) return;
  if (TcxProviderDataSource* old = customDataSource_) {
    auto& ps = old->providers_;
    old->walks_.Left(ps, this);
    ps.erase(std::remove(ps.begin(), ps.end(), this), ps.end());
    if (old->provider_ == this) old->provider_ = ps.empty() ? nullptr : ps.front();
    if (old->currentProvider_ == this) old->currentProvider_ = nullptr;
  }
  customDataSource_ = Value;
  if (Value) {
    Value->providers_.push_back(this);
    if (!Value->provider_) Value->provider_ = this;
  }
  // Comes last, so the controller rebuilds its data from the new source. A controller being
  // destroyed is left alone.
  if (!dataController_->IsDestroying()) dataController_->RestructureData();
}

void TcxCustomDataProvider::SaveRecord(int ARecordIndex) {
  TcxDataStorage* s = dataController_->DataStorage();
  // The slot is reused if a copy already exists, so saving again replaces the values without
  // adding an internal record.
  if (savedRecordIndex_ == 0) savedRecordIndex_ = s->AppendInternalRecord();
  // Internal values (detail objects, record handles) stay with their record.
  dataController_->ReadRecordValues(ARecordIndex, savedRecordIndex_);
}

void TcxCustomDataProvider::FreeSavedRecord() {
  if (savedRecordIndex_ == 0) return;
  int saved = savedRecordIndex_;
  // Cleared before the delete, so a nested call cannot free the copy twice. The test below skips a
  // copy the storage has dropped: index -3 is not deleted when only 2 internal records remain.
  savedRecordIndex_ = 0;
  TcxDataStorage* s = dataController_->DataStorage();
  if (s && -saved <= s->InternalRecordCount()) s->DeleteRecord(saved);
}

// Only the indexes are dropped; unlike FreeSavedRecord, nothing is deleted in the storage.
void TcxCustomDataProvider::ForgetInternalRecords() {
  savedRecordIndex_ = 0;
  if (editingRecordIndex_ < 0 && editingRecordIndex_ != cxNullEditingRecordIndex) ForgetEditingRecord();
}

// ---------------------------------------------------------------------------------
// TcxProviderDataSource

void TcxProviderDataSource::BeforeDestruction() {
  while (!providers_.empty()) providers_.back()->SetCustomDataSource(nullptr);
  // The loop ends because each detach erases its provider from the list, and no provider points at
  // this source any more.
  TObject::BeforeDestruction();
}

AnsiString TcxProviderDataSource::GetDisplayText(TcxDataRecordHandle ARecordHandle, TcxDataItemHandle AItemHandle) {
  try {
    return VarToStr(GetValue(ARecordHandle, AItemHandle));
  } catch (const EVariantError&) {
    return AnsiString();
  }
}

// The item index itself serves as the handle, so item 0 gives a null pointer. In this default form
// a null handle is therefore valid. A source that overrides it must read its own handles the same
// way in GetValue.
TcxDataItemHandle TcxProviderDataSource::GetItemHandle(int AItemIndex) {
  return reinterpret_cast<TcxDataItemHandle>(static_cast<intptr_t>(AItemIndex));
}

TcxCustomDataController* TcxProviderDataSource::DataController() const {
  // Depends on the provider that last called through Source(), and is null when there is none.
  TcxCustomDataProvider* p = CurrentProvider();
  return p ? p->DataController() : nullptr;
}

void TcxProviderDataSource::AddRecordHandle(TcxDataRecordHandle AHandle) {
  if (TcxCustomDataController* c = DataController()) c->AppendRecordFromHandle(AHandle);
}

void TcxProviderDataSource::DataChanged() {
  // A controller told may free other controllers, or this source.
  WalkNotified(walks_, providers_, [](TcxCustomDataProvider* p) { p->DataChanged(dcTotal, -1, -1); });
}
