// Incremental search, locate objects and value readers.
#include "cx/data/cxCustomData.h"
#include "platform/core/owned.h"

#include "cx/data/cxDataUtils.h"

#include <algorithm>

// ---------------------------------------------------------------------------------
// Incremental search

bool TcxDataControllerSearch::Matches(int APosition, TcxCustomDataField* AField, const AnsiString& AText) {
  TcxCustomDataController* c = dataController_;
  // Positions count rows of the filtered, sorted list, while the display text is asked for by
  // record index, so the position is translated first.
  int record = c->GetFilteredRecordIndex(APosition);
  return SameTextOrPrefix(c->GetSearchDisplayText(record, AField->Index()), AText, true);
}

// Both bounds are included. An empty range gives -1, which Locate relies on: with the focus on row
// 0 its second pass runs from 0 to -1 and does nothing.
int TcxDataControllerSearch::FindForward(int AFrom, int ATo, TcxCustomDataField* AField, const AnsiString& AText) {
  for (int p = AFrom; p <= ATo; ++p)
    if (Matches(p, AField, AText)) return p;
  return -1;
}

// Counts down with ATo as the lowest position. From the first row LocateNext passes -1 and 0, so
// the loop never starts and the result is -1.
int TcxDataControllerSearch::FindBackward(int AFrom, int ATo, TcxCustomDataField* AField, const AnsiString& AText) {
  for (int p = AFrom; p >= ATo; --p)
    if (Matches(p, AField, AText)) return p;
  return -1;
}

// The search's own focus change does not end it.
void TcxDataControllerSearch::FocusFound(int APosition) {
  TcxCustomDataController* c = dataController_;
  // While the lock is set, Cancel returns at once. Finally takes the lock off even when the focus
  // change throws. The lock is a flag and not a counter, so nested locks would end with the first
  // Unlock.
  Lock();
  auto cleanup = Finally([&] { Unlock(); });
  c->ChangeFocusedRecordIndex(c->GetFilteredRecordIndex(APosition));
  c->SyncSelectionWithFocus();
}

bool TcxDataControllerSearch::Locate(int AItemIndex, const AnsiString& ASubText) {
  TcxCustomDataController* c = dataController_;
  if (ASubText.empty() || c->GetFilteredRecordCount() == 0) return false;
  c->CheckItemRange(AItemIndex);
  TcxCustomDataField* field = c->FieldOfItemIndex(AItemIndex);
  // The new field has to be in searchField_ before the search runs, so the old one is kept to be
  // put back when nothing is found or an exception leaves the block.
  TcxCustomDataField* previous = c->searchField_;
  c->searchField_ = field;
  bool found = false;
  {
    auto undo = OnFailure([&] {
      if (!found) c->searchField_ = previous;
    });
    if (c->IsGridMode()) {
      found = c->GridModeLocateText(ASubText, true, false);
    } else {
      int count = c->GetFilteredRecordCount();
      int focused = c->GetFocusedRecordIndex();
      // The search starts on the focused row itself, so a longer text that still matches keeps the
      // focus where it is. No focus, or a focused record the filter hides, starts from 0. With 10
      // rows and the focus on 4, rows 4 to 9 are tried first, then 0 to 3.
      int start = focused >= 0 ? std::max(c->GetRecordListPosition(focused), 0) : 0;
      int p = FindForward(start, count - 1, field, ASubText);
      if (p < 0) p = FindForward(0, start - 1, field, ASubText);
      if (p >= 0) {
        FocusFound(p);
        found = true;
      }
    }
  }
  // A search that finds nothing leaves the one before it as it was.
  if (!found) {
    c->searchField_ = previous;
    return false;
  }
  // The search state is set only after a match, and before Change, so those who are notified read
  // the new text.
  c->searching_ = true;
  c->searchText_ = ASubText;
  c->Change(dccSearch);
  // FocusFound has already synchronised the selection outside grid mode; here it is done for a
  // grid mode match with multiple selection.
  if (c->IsGridMode() && !c->IsSingleSelect()) c->SyncSelectionWithFocus();
  return true;
}

bool TcxDataControllerSearch::LocateNext(bool AForward) {
  TcxCustomDataController* c = dataController_;
  TcxCustomDataField* field = c->searchField_;
  if (!c->searching_ || c->searchText_.empty() || !field || c->GetFilteredRecordCount() == 0) return false;
  // A local copy keeps the same text for the whole scan, whatever happens to searchText_
  // meanwhile.
  AnsiString text = c->searchText_;
  if (c->IsGridMode()) {
    bool found = c->GridModeLocateText(text, AForward, true);
    if (found) c->SyncSelectionWithFocus();
    return found;
  }
  int focused = c->GetFocusedRecordIndex();
  int position = focused >= 0 ? c->GetRecordListPosition(focused) : -1;
  // Without a position in the filtered list there is no row to count from, so the search does not
  // move.
  if (position < 0) return false;
  // The scan begins one row past the focus, as the focused row would match again. With the focus
  // on row 4 of 10, forward tries 5 to 9 and backward 3 down to 0.
  int p = AForward ? FindForward(position + 1, c->GetFilteredRecordCount() - 1, field, text)
                   : FindBackward(position - 1, 0, field, text);
  if (p < 0) return false;
  FocusFound(p);
  return true;
}

// Clears the text and the flag before the notification. The field stays, so GetItemIndex still
// reports the item searched last. A controller being destroyed is not notified.
void TcxDataControllerSearch::Cancel() {
  TcxCustomDataController* c = dataController_;
  if (locked_ || !c->searching_) return;
  c->searchText_.clear();
  c->searching_ = false;
  if (!c->IsDestroying()) c->Change(dccSearch);
}

int TcxDataControllerSearch::GetItemIndex() const {
  TcxCustomDataField* f = dataController_->searchField_;
  return f ? f->Index() : -1;
}

bool TcxDataControllerSearch::GetSearching() const { return dataController_->searching_; }

AnsiString TcxDataControllerSearch::GetSearchText() const { return dataController_->searchText_; }

// ---------------------------------------------------------------------------------
// Locate objects

void TcxDataControllerLocateObject::BeforeDestruction() {
  // The internal record lives in the controller's storage, so it must be given back while that
  // storage can still be reached.
  ReleaseRecord();
  TObject::BeforeDestruction();
}

void TcxDataControllerLocateObject::ReleaseRecord() {
  // Index 0 stands for no record, and the index returns to 0 after the deletion, so a second call
  // does nothing.
  if (recordIndex_ == 0) return;
  dataController_->DataStorage()->DeleteRecord(recordIndex_);
  recordIndex_ = 0;
}

void TcxDataControllerLocateObject::FillFromReader(TcxValueDefReader* AReader) {
  TcxDataStorage* storage = dataController_->DataStorage();
  // One internal record is appended on the first call and reused by later ones until
  // ReleaseRecord.
  if (recordIndex_ == 0) recordIndex_ = storage->AppendInternalRecord();
  storage->ReadRecordFromReader(recordIndex_, AReader, true);
}

TcxDataControllerLocateObject::TConversionMarks::TConversionMarks(TcxCustomDataController* AController,
                                                                  const std::vector<TcxCustomDataField*>& AFields)
    : fields_(AFields) {
  // Old marks are cleared in a pass of their own, so no field still carries one when it is asked
  // about below. Then -1 marks a field that needs no conversion, 2 one sorted by display text and
  // 1 any other. The vector is held by reference and must outlive this object.
  for (TcxCustomDataField* f : fields_) f->SetConversionMark(0);
  for (TcxCustomDataField* f : fields_)
    f->SetConversionMark(!AController->NeedConversionForSort(f) ? -1 : AController->IsSortByDisplayText(f) ? 2 : 1);
}

TcxDataControllerLocateObject::TConversionMarks::~TConversionMarks() {
  for (TcxCustomDataField* f : fields_) f->SetConversionMark(0);
}

// Stops at the first field that differs. An empty field list counts as equal, so callers must
// decide what no fields should mean.
bool TcxDataControllerLocateObject::SameOnFields(TcxCustomDataController* AController, int ARecordIndex,
                                                 int AInternalRecord, const std::vector<TcxCustomDataField*>& AFields) {
  for (TcxCustomDataField* f : AFields)
    if (AController->CompareRecords(ARecordIndex, AInternalRecord, f) != 0) return false;
  return true;
}

int TcxDataControllerKeyLocateObject::FindRecordIndex() {
  int internal = RecordIndex();
  // Without key fields every record would compare equal and record 0 would be returned, so that
  // case is refused here.
  if (internal == 0 || keyFields_.empty()) return -1;
  TcxCustomDataController* c = DataController();
  TConversionMarks marks(c, keyFields_);
  for (int r = 0; r < c->GetRecordCount(); ++r)
    if (SameOnFields(c, r, internal, keyFields_)) return r;
  return -1;
}

TcxDataControllerGroupLocateObject::TcxDataControllerGroupLocateObject(TcxCustomDataController* ADataController)
    : TcxDataControllerLocateObject(ADataController) {
  TcxGroupingFieldList* grouping = ADataController->DataControllerInfo()->GroupingFieldList();
  for (int i = 0; i < grouping->Count(); ++i) {
    groupingFields_.push_back(grouping->Item(i).Field);
    // One grouping field sorted by display text is enough to switch FindRecordIndex from the
    // binary search to the linear scan.
    if (ADataController->IsSortByDisplayText(grouping->Item(i).Field)) findGroupRecord_ = false;
  }
}

void TcxDataControllerGroupLocateObject::SetLevel(int Value) {
  if (level_ == Value) return;
  level_ = Value;
  if (findGroupRecord_) return;
  // Level 1 needs the first two grouping fields, level -1 none; a level beyond the last takes them
  // all. The binary search works from the level itself and does not use findFields_.
  int n = std::clamp(Value + 1, 0, static_cast<int>(groupingFields_.size()));
  findFields_.assign(groupingFields_.begin(), groupingFields_.begin() + n);
}

int TcxDataControllerGroupLocateObject::FindRecordIndex() {
  int internal = RecordIndex();
  if (internal == 0) return -1;
  if (findGroupRecord_) return FindGroupRecord(internal, level_ + 1);
  TcxCustomDataController* c = DataController();
  // The controller is told of the locating only for the linear scan, and Finally resets it even
  // when a comparison throws.
  c->SetGroupLocating(true);
  int r;
  {
    auto cleanup = Finally([&] { c->SetGroupLocating(false); });
    r = FindRecordByFields(internal);
  }
  return r;
}

// The list is sorted by the grouping fields first, so a binary search meets a record of
// the group when there is one.
int TcxDataControllerGroupLocateObject::FindGroupRecord(int AInternalRecord, int ACount) {
  TcxCustomDataController* c = DataController();
  TcxSortingFieldList* total = c->DataControllerInfo()->TotalSortingFieldList();
  int n = std::min(ACount, total->Count());
  int low = 0, high = c->GetFilteredRecordCount() - 1;
  // Returns whichever record of the group is probed first, not necessarily its first row. With 7
  // rows, row 3 is probed, then 5 if it sorts before the wanted values, or 1 if after.
  while (low <= high) {
    int middle = (low + high) / 2;
    int record = c->GetFilteredRecordIndex(middle);
    int result = 0;
    for (int k = 0; k < n && result == 0; ++k)
      result = c->CompareRecordsBySortField(record, AInternalRecord, total->Item(k));
    if (result == 0) return record;
    if (result < 0) low = middle + 1;
    else high = middle - 1;
  }
  return -1;
}

int TcxDataControllerGroupLocateObject::FindRecordByFields(int AInternalRecord) {
  TcxCustomDataController* c = DataController();
  TConversionMarks marks(c, findFields_);
  for (int p = 0; p < c->GetFilteredRecordCount(); ++p)
    if (SameOnFields(c, c->GetFilteredRecordIndex(p), AInternalRecord, findFields_))
      return c->GetFilteredRecordIndex(p);
  return -1;
}

// ---------------------------------------------------------------------------------
// Unbound reader

void TcxValueDefUnboundReader::SetValue(TcxValueDef* AValueDef, const Variant& AValue) {
  auto it = std::find(defs_.begin(), defs_.end(), AValueDef);
  // The index is taken before push_back, which invalidates the iterator. For a new definition it
  // equals the old size, which is the slot just added; defs_ and values_ stay parallel.
  size_t i = static_cast<size_t>(it - defs_.begin());
  if (it == defs_.end()) {
    defs_.push_back(AValueDef);
    values_.emplace_back();
  }
  values_[i] = std::make_unique<Variant>(AValue);
}

Variant TcxValueDefUnboundReader::GetValue(TcxValueDef* AValueDef) {
  if (auto* internal = dynamic_cast<TcxInternalValueDef*>(AValueDef)) AValueDef = internal->MirroredDef();
  auto it = std::find(defs_.begin(), defs_.end(), AValueDef);
  if (it == defs_.end()) return Null();
  const std::unique_ptr<Variant>& v = values_[static_cast<size_t>(it - defs_.begin())];
  // The slot is empty when Truncate has dropped the value but kept the definition.
  return v ? *v : Null();
}

bool TcxValueDefUnboundReader::IsInternal(TcxValueDef* AValueDef) {
  auto* field = dynamic_cast<TcxCustomDataField*>(AValueDef->GetLinkedObject());
  return field && field->IsInternalValue();
}

void TcxValueDefUnboundReader::Truncate(int ACount) {
  // Only the values are reset, so Count does not change. With 5 values Truncate(2) drops those at
  // 4, 3 and 2; a negative count acts as 0.
  for (int i = static_cast<int>(values_.size()) - 1; i >= std::max(ACount, 0); --i)
    values_[static_cast<size_t>(i)].reset();
}
