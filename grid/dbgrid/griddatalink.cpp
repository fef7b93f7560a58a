/*
 * Passes the data source's notifications on to the grid and keeps the state that goes with them.
 * The field map is filled by MapFieldByName, read by MappedField and emptied by ResetFieldMap. A
 * pending edit is marked by editorModified_: UpdateData writes it back, and the change
 * notifications that refresh the grid clear the mark.
 */
#include "grid/dbgrid/griddatalink.h"

#include "grid/dbgrid/dbgrideh.h"
#include "platform/core/owned.h"

int TGridDataLinkEh::MaxMappedCount = 268435455;

TGridDataLinkEh::TGridDataLinkEh(TCustomDBGridEh* AGrid) : grid_(AGrid) { SetVisualControl(true); }

void TGridDataLinkEh::BeforeDestruction() {
  ResetFieldMap();
  TDataLink::BeforeDestruction();
}

void TGridDataLinkEh::ResetFieldMap() {
  fieldIndexMap_.clear();
  fieldIndexMap_.shrink_to_fit();
  mappedCount_ = 0;
}

// Keeps the field's index, not a pointer. With column mapping on, FindField lets an unknown name
// through as a -1 entry; otherwise FieldByName raises for it.
bool TGridDataLinkEh::MapFieldByName(const AnsiString& FieldName) {
  if (mappedCount_ >= MaxMappedCount) RaiseDataGridError(SGridOutOfColumns);
  TDataSet* ds = DataSet();
  TField* field = nullptr;
  if (ds) field = columnMapping_ ? ds->FindField(FieldName) : ds->FieldByName(FieldName);
  // The capacity goes 0, 8, 16 and so on up to the limit, so the vector's size runs ahead of
  // mappedCount_; spare slots hold -1.
  if (mappedCount_ == MapCapacity()) {
    int64_t cap = MapCapacity() == 0 ? 8 : int64_t(MapCapacity()) * 2;
    if (mappedCount_ > cap) cap = mappedCount_ + 1;
    if (cap > MaxMappedCount) cap = MaxMappedCount;
    fieldIndexMap_.resize(static_cast<size_t>(cap), -1);
  }
  fieldIndexMap_[static_cast<size_t>(mappedCount_)] = field ? field->Index() : -1;
  if (field) field->FreeNotification(grid_);
  ++mappedCount_;
  return true;
}

TField* TGridDataLinkEh::MappedField(int Index) const {
  if (Index < 0 || Index >= mappedCount_) return nullptr;
  const int fi = fieldIndexMap_[static_cast<size_t>(Index)];
  TDataSet* ds = DataSet();
  if (fi < 0 || !ds || fi >= ds->FieldCount()) return nullptr;
  return ds->Fields()->Fields(fi);
}

// With column mapping on, one unresolved entry is enough for false.
bool TGridDataLinkEh::UsesDefaultFields() {
  TDataSet* ds = DataSet();
  if (!ds) return true;
  if (columnMapping_)
    for (int i = 0; i < mappedCount_; ++i)
      if (fieldIndexMap_[static_cast<size_t>(i)] < 0) return false;
  return ds->DefaultFields();
}

// Pending editor text is dropped first and the data set is left alone; only a call with no such
// text cancels the record.
void TGridDataLinkEh::CancelChanges() {
  if (editorModified_) {
    RecordChanged(nullptr);
    return;
  }
  if (TDataSet* ds = DataSet()) ds->Cancel();
}

void TGridDataLinkEh::ActiveChanged() {
  grid_->LinkActive(Active());
  editorModified_ = false;
}

void TGridDataLinkEh::DataEvent(TDataEvent Event, NativeInt Info) {
  TDataLink::DataEvent(Event, Info);
  if (Event == deDisabledStateChange) grid_->Columns()->ForgetFieldCache();
}

void TGridDataLinkEh::DataSetChanged() {
  grid_->DataChanged();
  editorModified_ = false;
}

void TGridDataLinkEh::DataSetScrolled(int Distance) { grid_->RecordsScrolled(Distance); }

void TGridDataLinkEh::EditingChanged() {
  if (grid_->Options().Contains(dgIndicator) && grid_->HandleAllocated()) grid_->InvalidateCell(0, grid_->Row());
}

// Clearing *Field marks the request as handled, so it happens only once the column is current and
// the grid has the focus.
void TGridDataLinkEh::FocusControl(TField** Field) {
  if (!Field || !*Field) return;
  TField* f = *Field;
  grid_->FocusFieldColumn(f);
  if (grid_->GetCurrentField() == f && grid_->AcquireFocus()) {
    *Field = nullptr;
    grid_->ShowEditor();
  }
}

void TGridDataLinkEh::LayoutChanged() {
  // Restoring the saved value, not false, keeps the flag right for nested calls, and Finally does
  // so after an exception too.
  const bool saved = grid_->layoutFromDataLink_;
  grid_->layoutFromDataLink_ = true;
  {
    auto done = Finally([&] { grid_->layoutFromDataLink_ = saved; });
    grid_->LayoutChanged();
  }
  // Columns set up one by one under the layout lock each tell the data set of their
  // field's new width or label: the grid takes the change once, as the lock ends.
  if (grid_->layoutLock_.Locked() && grid_->HandleAllocated()) {
    grid_->dataChangeHeld_ = true;
    editorModified_ = false;
    return;
  }
  TDataLink::LayoutChanged();
}

void TGridDataLinkEh::RecordChanged(TField* Field) {
  grid_->FieldValueChanged(Field);
  editorModified_ = false;
}

void TGridDataLinkEh::UpdateData() {
  // Writing back can lead to this call again; the flag makes the inner call return at once.
  if (applyingEdit_) return;
  applyingEdit_ = true;
  {
    auto undo = OnFailure([&] {
      // The edit stays pending: a failed write-back is written again on the next try.
      applyingEdit_ = false;
    });
    if (editorModified_) grid_->WriteBackEditText();
  }
  editorModified_ = false;
  applyingEdit_ = false;
}
