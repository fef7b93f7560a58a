// The controller info: records into rows, through one recalculation pipeline.
#include "cx/data/cxCustomData.h"

#include "cx/data/cxVariants.h"
#include "platform/core/owned.h"

#include <algorithm>
#include <climits>
#include <cstring>

TcxCustomDataControllerInfo::TcxCustomDataControllerInfo(TcxCustomDataController* ADataController)
    : dataController_(ADataController) {
  groups_ = new TcxDataGroups();
  expandingInfos_ = new TcxDataExpandingInfos();
  focusingInfo_ = new TcxDataFocusingInfo(this);
  groupingFieldList_ = new TcxGroupingFieldList();
  groupingFieldList_->OnChanged = TNotifyEvent(this, &TcxCustomDataControllerInfo::GroupingChanged);
  prevFocusingInfo_ = new TcxDataFocusingInfo(this);
  selection_ = ADataController->GetDataSelectionClass()(ADataController);
  selection_->OnChanged = TNotifyEvent(this, &TcxCustomDataControllerInfo::SelectionChanged);
  sortingFieldList_ = new TcxSortingFieldList();
  sortingFieldList_->OnChanged = TNotifyEvent(this, &TcxCustomDataControllerInfo::SortingChanged);
  totalSortingFieldList_ = new TcxSortingFieldList();
}

TcxCustomDataControllerInfo::~TcxCustomDataControllerInfo() {
  totalSortingFieldList_->Free();
  sortingFieldList_->Free();
  selection_->Free();
  prevFocusingInfo_->Free();
  groupingFieldList_->Free();
  focusingInfo_->Free();
  expandingInfos_->Free();
  groups_->Free();
}

void TcxCustomDataControllerInfo::GroupingChanged(TObject*) { marks_ |= dciGrouping | dciSorting | dciSummary; }
void TcxCustomDataControllerInfo::SortingChanged(TObject*) { marks_ |= dciSorting; }

void TcxCustomDataControllerInfo::SelectionChanged(TObject*) {
  marks_ |= dciSelection;
  if (dataController_->Summary()->SelectedRecordsOnly()) marks_ |= dciSummary;
}

// ---------------------------------------------------------------------------------
// Locking and marks

void TcxCustomDataControllerInfo::EndUpdate() {
  update_.End();
  CheckUpdate();
}

void TcxCustomDataControllerInfo::CheckUpdate() {
  if (marks_ != 0 && !IsLocked()) Update();
  if (!IsLocked())
    if (TcxCustomDataProvider* p = dataController_->Provider()) p->RowsSettled();
}

void TcxCustomDataControllerInfo::DataChanged(int ARecordIndex) {
  if (changedRecord_ == kNoRecordChanged) changedRecord_ = ARecordIndex;
  else if (changedRecord_ != ARecordIndex) changedRecord_ = -1;
  marks_ |= dciData;
  if (!dataController_->IsGridModeUpdating()) marks_ |= dciSummary;
  if (sortingFieldList_->Count() > 0) marks_ |= dciSorting;
  if (groupingFieldList_->Count() > 0) marks_ |= dciGrouping;
  CheckUpdate();
}

void TcxCustomDataControllerInfo::UpdateFocusFromProvider() {
  marks_ |= dciProviderFocus;
  focusingInfo_->UpdateFromProvider();
  CheckUpdate();
}

void TcxCustomDataControllerInfo::SummaryChanged(bool ARedrawOnly) {
  marks_ |= ARedrawOnly ? dciItem : dciSummary;
  CheckUpdate();
}

void TcxCustomDataControllerInfo::ExpandingChanged() {
  marks_ |= dciExpanding;
  expanding_ = true;
}

void TcxCustomDataControllerInfo::MarkFocusChanged(bool APrevChanged) {
  marks_ |= dciFocusMarked;
  if (APrevChanged) prevFocusingInfo_->Changed = true;
}

// ---------------------------------------------------------------------------------
// Fields, sorting and grouping

void TcxCustomDataControllerInfo::RemoveField(TcxCustomDataField* AField) {
  bool grouped = groupingFieldList_->Find(AField) >= 0;
  sortingFieldList_->Remove(AField);
  groupingFieldList_->Remove(AField);
  totalSortingFieldList_->Remove(AField);
  if (grouped) selection_->ClearAll();
  groupingFieldList_->SyncSortOrders(sortingFieldList_);
  expandingInfos_->CheckField(AField);
  CheckUpdate();
}

void TcxCustomDataControllerInfo::UpdateField(TcxCustomDataField* AField) {
  marks_ |= dciItem;
  if (sortingFieldList_->Find(AField) >= 0) marks_ |= dciSorting;
  if (groupingFieldList_->Find(AField) >= 0) {
    marks_ |= dciGrouping | dciSorting;
    selection_->ClearAll();
  }
  expandingInfos_->CheckField(AField);
  CheckUpdate();
}

void TcxCustomDataControllerInfo::ChangeSortIndex(TcxCustomDataField* AField, int AIndex) {
  int current = sortingFieldList_->Find(AField);
  if (current >= 0 && sortingFieldList_->Count() > 0) {
    AIndex = std::clamp(AIndex, 0, sortingFieldList_->Count() - 1);
    if (AIndex != current) {
      sortingFieldList_->Move(current, AIndex);
      dataController_->PostEditing();
      dataController_->SetSortingChangedFlag(true);
    }
  }
  CheckUpdate();
}

void TcxCustomDataControllerInfo::ChangeSorting(TcxCustomDataField* AField, TcxDataSortOrder ASortOrder) {
  sortingFieldList_->ChangeSorting(AField, ASortOrder);
  groupingFieldList_->SyncSortOrders(sortingFieldList_);
  CheckUpdate();
}

void TcxCustomDataControllerInfo::ClearSorting(bool AKeepGroupedItems) {
  int before = sortingFieldList_->Count();
  if (AKeepGroupedItems) {
    for (int i = sortingFieldList_->Count(); i-- > 0;)
      if (groupingFieldList_->Find(sortingFieldList_->Item(i).Field) < 0) sortingFieldList_->Delete(i);
  } else {
    sortingFieldList_->Clear();
    for (int i = 0; i < groupingFieldList_->Count(); ++i) groupingFieldList_->SetSortOrder(i, soAscending);
  }
  if (sortingFieldList_->Count() != before) {
    dataController_->PostEditing();
    dataController_->SetSortingChangedFlag(true);
  }
  CheckUpdate();
}

void TcxCustomDataControllerInfo::ChangeGroupIndex(TcxCustomDataField* AField, int AIndex) {
  groupingFieldList_->ChangeGroupIndex(AField, AIndex);
  groupingFieldList_->SyncSortOrders(sortingFieldList_);
  CheckUpdate();
}

// ---------------------------------------------------------------------------------
// Rows

int TcxCustomDataControllerInfo::GetRowCount() const {
  return IsGrouped() ? groups_->RowCount() : GetRecordListCount();
}

void TcxCustomDataControllerInfo::CheckRowIndex(int ARowIndex) const {
  if (ARowIndex < 0 || ARowIndex >= GetRowCount())
    throw EcxInvalidDataControllerOperation(cxGetResourceString(cxSDataRowIndexError));
}

TcxRowInfo TcxCustomDataControllerInfo::GetRowInfo(int ARowIndex) const {
  CheckRowIndex(ARowIndex);
  TcxRowInfo info;
  int position = ARowIndex;
  if (IsGrouped()) groups_->GetRowInfo(ARowIndex, info, position);
  info.RecordIndex = GetRecordIndexByPosition(position);
  return info;
}

int TcxCustomDataControllerInfo::GetRecordIndexByPosition(int APosition) const {
  if (APosition < 0 || APosition >= GetRecordListCount()) return -1;
  return recordList_[static_cast<size_t>(APosition)];
}

int TcxCustomDataControllerInfo::GetPositionOfRecord(int ARecordIndex) const {
  auto it = std::find(recordList_.begin(), recordList_.end(), ARecordIndex);
  return it == recordList_.end() ? -1 : static_cast<int>(it - recordList_.begin());
}

bool TcxCustomDataControllerInfo::GroupsAlwaysExpanded() const {
  return dataController_->GetOptions().Contains(dcoGroupsAlwaysExpanded);
}

namespace {

// A group is visible when every group above it is expanded.
bool IsGroupVisible(const TcxDataGroups* g, int AGroupIndex) {
  for (int p = g->ParentOf(AGroupIndex); p >= 0; p = g->ParentOf(p))
    if (!g->Item(p).Expanded) return false;
  return true;
}

}  // namespace

int TcxCustomDataControllerInfo::RowOfPosition(int APosition, bool AShownOnly) const {
  if (!IsGrouped()) return APosition;
  int g = LeafOfRecordPosition(APosition);
  if (g < 0) return -1;
  const TcxDataGroupInfo& leaf = groups_->Item(g);
  if (AShownOnly && (!leaf.Expanded || !IsGroupVisible(groups_, g))) return -1;
  return leaf.RowIndex + APosition - leaf.BeginRecordListIndex + 1;
}

int TcxCustomDataControllerInfo::GetRowIndexByRecordIndex(int ARecordIndex, bool AMakeVisible) {
  int position = GetPositionOfRecord(ARecordIndex);
  if (position < 0) return -1;
  if (AMakeVisible && IsGrouped() && groups_->ExpandParents(LeafOfRecordPosition(position), true)) {
    ExpandingChanged();
    CheckUpdate();
  }
  return RowOfPosition(position, !AMakeVisible);
}

int TcxCustomDataControllerInfo::GetNearestRowIndex(int ARowIndex) const {
  CheckRowIndex(ARowIndex);
  int count = GetRowCount();
  if (!IsGrouped()) return ARowIndex + 1 < count ? ARowIndex + 1 : ARowIndex - 1;
  int level = GetRowInfo(ARowIndex).Level;
  if (ARowIndex + 1 < count && GetRowInfo(ARowIndex + 1).Level == level) return ARowIndex + 1;
  if (ARowIndex > 0 && GetRowInfo(ARowIndex - 1).Level == level) return ARowIndex - 1;
  if (ARowIndex == count - 1) return ARowIndex > 0 ? ARowIndex - 1 : ARowIndex;
  return ARowIndex + 1;
}

// ---------------------------------------------------------------------------------
// Selection

void TcxCustomDataControllerInfo::ChangeRowSelection(int ARowIndex, bool ASelection) {
  CheckRowIndex(ARowIndex);
  int index;
  bool selected = selection_->FindByRowIndex(ARowIndex, index);
  if (selected && !ASelection) {
    selection_->Delete(index);
  } else if (!selected && ASelection && dataController_->CanSelectRow(ARowIndex)) {
    TcxRowInfo info = GetRowInfo(ARowIndex);
    if (info.Level < groups_->FieldCount())
      selection_->Add(index, ARowIndex, -1, groups_->GroupIndexByRowIndex(ARowIndex));
    else selection_->Add(index, ARowIndex, info.Level, info.RecordIndex);
  }
  CheckUpdate();
}

void TcxCustomDataControllerInfo::ClearSelection() {
  if (selection_->GetCount() > 0) selection_->Clear();
  CheckUpdate();
}

void TcxCustomDataControllerInfo::ClearSelectionAnchor() { selection_->ClearAnchor(); }

int TcxCustomDataControllerInfo::GetSelectedCount() const { return selection_->GetCount(); }

int TcxCustomDataControllerInfo::GetSelectedRowIndex(int AIndex) const { return selection_->GetItem(AIndex).RowIndex; }

bool TcxCustomDataControllerInfo::IsRowSelected(int ARowIndex) const { return selection_->IsRowSelected(ARowIndex); }

void TcxCustomDataControllerInfo::CheckSelection() {
  if (selection_->GetCount() == 0) return;
  TcxCustomDataController* c = dataController_;
  if (c->GetRecordCount() == 0) {
    selection_->ClearAll();
    return;
  }
  if (c->MultipleDeleting() || c->IsKeyNavigation()) return;
  bool changed = false;
  for (int i = selection_->GetCount(); i-- > 0;) {
    const TcxDataSelectionInfo& e = selection_->GetItem(i);
    int limit = e.Level == -1 ? groups_->ItemCount() : c->GetRecordCount();
    if (e.RecordIndex >= limit) {
      selection_->InternalDelete(i);
      changed = true;
    }
  }
  if (changed) SelectionChanged(selection_);
}

// ---------------------------------------------------------------------------------
// Focus

int TcxCustomDataControllerInfo::GetFocusedRecordIndex() const {
  return focusingInfo_->RowIndex >= 0 ? focusingInfo_->RecordIndex : -1;
}

bool TcxCustomDataControllerInfo::CanFocusRow(int ARowIndex) {
  return dataController_->CanFocusRecord(ARowIndex >= 0 ? GetRowInfo(ARowIndex).RecordIndex : -1);
}

void TcxCustomDataControllerInfo::ChangeFocusedRowIndex(int ARowIndex) {
  // A pending edit that the focus change posts recalculates once, afterwards.
  update_.Begin();
  {
    auto unlock = Finally([&] { update_.End(); });
    ChangeFocusedRow(ARowIndex, false);
  }
  CheckUpdate();
}

void TcxCustomDataControllerInfo::ResetFocusing(int ARowIndex) {
  focusingInfo_->Clear();
  ChangeFocusedRow(ARowIndex, false);
}

void TcxCustomDataControllerInfo::RederiveFocus() {
  int row = focusingInfo_->RowIndex;
  if (row < 0 || row >= GetRowCount()) {
    focusingInfo_->Level = -1;
    focusingInfo_->RecordIndex = -1;
    return;
  }
  TcxRowInfo info = GetRowInfo(row);
  focusingInfo_->Level = info.Level;
  focusingInfo_->RecordIndex = info.RecordIndex;
  int providerRecord = dataController_->GetProviderFocusedRecordIndex();
  if (providerRecord != info.RecordIndex && providerRecord >= 0) {
    focusingInfo_->RecordIndex = providerRecord;
    int r = RowOfRecordNearestVisible(providerRecord, focusingInfo_->Level);
    if (r >= 0) focusingInfo_->RowIndex = r;
  }
}

void TcxCustomDataControllerInfo::ChangeFocusedRow(int ARowIndex, bool AForce) {
  int count = GetRowCount();
  ARowIndex = std::clamp(ARowIndex, -1, count - 1);
  if (ARowIndex == focusingInfo_->RowIndex) return;
  focusing_ = true;
  if (!(marks_ & dciFocusedRow)) prevFocusingInfo_->Assign(focusingInfo_);
  bool allowed = false;
  auto settle = [&] {
    if (focusingInfo_->RowIndex >= count) focusingInfo_->RowIndex = -1;
    if (prevFocusingInfo_->RowIndex >= count) prevFocusingInfo_->RowIndex = -1;
    if (allowed || prevFocusingInfo_->RowIndex != -1) RederiveFocus();
  };
  {
    auto unfocus = OnFailure([&] { focusing_ = false; });
    auto settled = Finally(settle);
    allowed = AForce || CanFocusRow(ARowIndex);
    if (allowed) {
      dataController_->DoFocusedRowChanged(ARowIndex);
      focusingInfo_->RowIndex = ARowIndex;
    }
  }
  if (!focusingInfo_->IsEqual(prevFocusingInfo_)) {
    marks_ |= dciFocusedRow | dciFocusMarked;
    TcxCustomDataController* c = dataController_;
    if (c->IsSingleSelect() && c->Summary()->SelectedRecordsOnly()) marks_ |= dciSummary;
    if (focusingInfo_->RowIndex >= 0 && c->NewItemRowFocused()) c->SetNewItemRowFocused(false);
    if (c->IsSingleSelect()) {
      c->SetFocusedSelectedFlag(true);
      marks_ |= dciSelection;
    }
  }
  focusing_ = false;
}

bool TcxCustomDataControllerInfo::RowShowsRecord(int ARowIndex, int ARecordIndex, int ALevel) const {
  if (ARowIndex < 0 || ARowIndex >= GetRowCount()) return false;
  TcxRowInfo info = GetRowInfo(ARowIndex);
  return info.RecordIndex == ARecordIndex && (ALevel < 0 || info.Level == ALevel);
}

int TcxCustomDataControllerInfo::RowOfRecordNearestVisible(int ARecordIndex, int ALevel) {
  int position = GetPositionOfRecord(ARecordIndex);
  if (position < 0) return -1;
  int row = RowOfPosition(position, true);
  if (row >= 0 || !IsGrouped()) return row;
  // The nearest visible group at or above the focused level.
  int x = LeafOfRecordPosition(position);
  while (x >= 0 && (!IsGroupVisible(groups_, x) || (ALevel >= 0 && groups_->Item(x).Level > ALevel)))
    x = groups_->ParentOf(x);
  return x >= 0 ? groups_->Item(x).RowIndex : -1;
}

int TcxCustomDataControllerInfo::RowOfFocusedRecord(bool AMakeVisible) {
  int record = focusingInfo_->RecordIndex;
  if (record < 0) return -1;
  int position = GetPositionOfRecord(record);
  if (position < 0) return -1;
  if (!IsGrouped()) return position;
  int g = LeafOfRecordPosition(position);
  if (g < 0) return -1;
  int level = focusingInfo_->Level;
  const TcxDataGroupInfo& leaf = groups_->Item(g);
  bool firstOfGroup = position == leaf.BeginRecordListIndex;
  auto climb = [&](int stopLevel) {
    int x = g;
    while (groups_->Item(x).Level > stopLevel) {
      int parent = groups_->ParentOf(x);
      if (parent < 0 || groups_->Item(parent).BeginRecordListIndex != x) break;  // not its first child
      x = parent;
    }
    return x;
  };
  bool changed = false;
  int row;
  if (level >= 0 && level < groups_->FieldCount() && firstOfGroup) {
    int x = climb(level);
    if (AMakeVisible) changed = groups_->ExpandParents(x, false);
    row = groups_->Item(x).RowIndex;
  } else if (level == -1 && firstOfGroup) {
    row = groups_->Item(climb(0)).RowIndex;
  } else {
    if (AMakeVisible) changed = groups_->ExpandParents(g, true);
    row = RowOfPosition(position, false);
  }
  if (changed) ExpandingChanged();
  return row;
}

void TcxCustomDataControllerInfo::RefindFocusedRow() {
  TcxCustomDataController* c = dataController_;
  // Where the focus is the data set's record, that record is the one to find while no row
  // shows it: once a filter changed or cleared lets it through, its row takes the focus.
  if (focusingInfo_->RowIndex < 0 && !c->IsGridMode() && c->Provider()->IsSyncMode() && !c->NewItemRowFocused()) {
    const int provider = c->GetProviderFocusedRecordIndex();
    if (provider >= 0 && provider != focusingInfo_->RecordIndex) {
      focusingInfo_->RecordIndex = provider;
      focusingInfo_->Level = -1;
    }
  }
  int r = RowOfFocusedRecord(true);
  int focused = focusingInfo_->RowIndex;
  if (r != focused && (focused < 0 || focused >= GetRowCount() ||
                       !RowShowsRecord(focused, focusingInfo_->RecordIndex, focusingInfo_->Level)))
    ChangeFocusedRow(r, true);
  if (prevFocusingInfo_->RowIndex >= GetRowCount()) prevFocusingInfo_->RowIndex = -1;
  // A record being inserted takes the focus once its update is over; row 0 asked first
  // would post the untouched record, which cancels it under the insert.
  if (c->FocusFirstRowFlag() && focusingInfo_->RowIndex < 0 && !c->IsNewItemRowEditing() &&
      !c->Provider()->IsInserting()) {
    c->SetFocusFirstRowFlag(false);
    if (!c->Provider()->IsLocating()) ChangeFocusedRow(0, false);
  }
}

void TcxCustomDataControllerInfo::FocusTopRowAfterSorting() {
  TcxCustomDataController* c = dataController_;
  if (!c->GetOptions().Contains(dcoFocusTopRowAfterSorting) || c->Notifying()) return;
  if (!c->GroupingChangedFlag() && !c->SortingChangedFlag() && !c->TopRowAfterLoadFlag()) return;
  focusingInfo_->Clear();
  ChangeFocusedRow(0, false);
  if (GetSelectedCount() > 0) selection_->ClearAll();
}

// ---------------------------------------------------------------------------------
// The pipeline

void TcxCustomDataControllerInfo::BuildRecordList() {
  TcxCustomDataController* c = dataController_;
  int n = c->GetRecordCount();
  // Sorting follows and gives one order whatever the start, so the last sorted order is
  // the cheapest start: a change of one record then re-sorts in linear time.
  bool reuse = (marks_ & (dciGrouping | dciSorting)) && !c->IsGridMode() && lastSortedRecordCount_ == n &&
               static_cast<int>(lastSortedList_.size()) == n &&
               !(c->IsProviderMode() && c->Provider()->IsCustomSorting());
  if (reuse) {
    recordList_ = lastSortedList_;
  } else {
    elementsReady_ = false;
    recordList_.resize(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) recordList_[static_cast<size_t>(i)] = i;
  }
}

bool TcxCustomDataControllerInfo::Filter() {
  TcxCustomDataController* c = dataController_;
  bool recordsChanged = false;
  // What judges a record may add, delete or reload records (a handler deleting from the
  // data set behind the controller): the indexes judged so far then stand for other
  // records or none, and the records are judged again as they now stand, as if they had
  // changed before this recalculation. A handler that changes them at every call never
  // leaves a pass unchanged: the second pass keeps the records that are still there.
  for (int pass = 0;; ++pass) {
    const bool last = pass == 1;
    bool incremental = c->IsIncrementalFiltering();
    bool criteria = c->Filter()->IsFilteringActive();
    bool event = c->IsFilterRecordEventAssigned() && !c->IsGridMode();
    if (!incremental && !criteria && !event) return recordsChanged;
    TcxRecordWatch watch(c->DataStorage());
    int editing = c->Provider()->EditingRecordIndex();
    int focused = GetFocusedRecordIndex();
    size_t before = recordList_.size();
    std::vector<int> kept;
    kept.reserve(recordList_.size());
    // plain loop: the list is this recalculation's own, and the controller is locked while it
    // runs (inUpdate_), so nothing the judges call rebuilds it; what they change is caught by
    // the watch.
    for (int r : recordList_) {
      if (last && r >= c->GetRecordCount()) continue;
      bool reject =
          r != editing && ((event && !c->DoFilterRecord(r)) || (incremental && !c->MatchesIncrementalFilter(r)) ||
                           (criteria && !c->Filter()->DoFilterRecord(r)));
      if (watch.Changed() && !last) break;
      if (!reject) kept.push_back(r);
    }
    if (watch.Changed()) {
      recordsChanged = true;
      elementsReady_ = false;
      updateChangedRecord_ = -1;
      if (!last) {
        BuildRecordList();
        continue;
      }
      std::erase_if(kept, [&](int r) { return r >= c->GetRecordCount(); });
    }
    recordList_ = std::move(kept);
    if (recordList_.size() != before) {
      elementsReady_ = false;
      selection_->DropMissingRecords(recordList_);
      // Row 0 takes the place of a focused record the filter took away. Where the focus is
      // the data set's record, a record already hidden stays the data set's: the move to
      // row 0 would carry the caller's cursor off it.
      if (c->FilterChangedFlag() &&
          (!c->Provider()->IsSyncMode() ||
           (focused >= 0 && std::find(recordList_.begin(), recordList_.end(), focused) == recordList_.end()))) {
        c->SetFilterChangedFlag(false);
        c->SetFocusFirstRowFlag(true);
      }
    }
    return recordsChanged;
  }
}

void TcxCustomDataControllerInfo::PrepareConversion(bool APrepare) {
  TcxCustomDataController* c = dataController_;
  for (int i = 0; i < totalSortingFieldList_->Count(); ++i) {
    TcxCustomDataField* f = totalSortingFieldList_->Item(i).Field;
    f->SetConversionMark(0);
    if (APrepare) f->SetConversionMark(!c->NeedConversionForSort(f) ? -1 : c->IsSortByDisplayText(f) ? 2 : 1);
  }
}

void TcxCustomDataControllerInfo::PrepareSortKeys() {
  if (sortKeysReady_) return;
  sortKeysReady_ = true;
  TcxCustomDataController* c = dataController_;
  const int entries = totalSortingFieldList_->Count();
  sortKeys_.assign(static_cast<size_t>(entries), TSortKeyColumn());
  decorated_ = 0;
  bool leading = true;
  for (int i = 0; i < entries; ++i) {
    TcxCustomDataField* f = totalSortingFieldList_->Item(i).Field;
    TSortKeyColumn& col = sortKeys_[static_cast<size_t>(i)];
    if (c->CanCompareBySortKeys(f)) {
      TcxValueDef* d = f->GetValueDef();
      if (!d) {
        col.kind = 1;
      } else {
        const TcxValueType* t = d->ValueTypeClass();
        col.type = t;
        col.offset = d->Offset();
        col.buffered = d->BufferSize() > 0;
        if (!col.buffered) col.kind = 2;  // only the buffers themselves differ
        else if (t == TcxStringValueType::Class()) col.kind = 4;
        else if (t == TcxIntegerValueType::Class() || t == TcxSmallintValueType::Class() ||
                 t == TcxWordValueType::Class() || t == TcxBooleanValueType::Class() ||
                 t == TcxLargeIntValueType::Class() || t == TcxCurrencyValueType::Class())
          col.kind = 2;
        else if (t == TcxFloatValueType::Class() || t == TcxDateTimeValueType::Class()) col.kind = 3;
        else col.kind = 5;
      }
    }
    bool decoratable = col.kind == 1 || col.kind == 2 || col.kind == 4;
    if (leading && decoratable && decorated_ < kDecoratedKeys) {
      decoratedText_[decorated_] = col.kind == 4;
      decoratedDescending_[decorated_] = totalSortingFieldList_->Item(i).SortOrder == soDescending;
      ++decorated_;
    } else {
      leading = false;
    }
  }
}

void TcxCustomDataControllerInfo::ReadKey(const TSortKeyColumn& ACol, int ARecord, uint64_t& ABits, const void*& ARef,
                                          uint64_t& ANext, uint8_t& AState) const {
  ABits = 0;
  ARef = nullptr;
  ANext = 0;
  AState = 0;
  if (ACol.kind == 1) return;
  const Byte* b = dataController_->DataStorage()->RecordBuffer(ARecord);
  if (!b) return;
  AState = 1;
  if (!ACol.buffered || !b[ACol.offset]) return;
  AState = 2;
  const Byte* cell = b + ACol.offset + 1;
  const TcxValueType* t = ACol.type;
  switch (ACol.kind) {
    case 2:
      if (t == TcxIntegerValueType::Class()) ABits = static_cast<uint64_t>(int64_t(cxReadCell<int32_t>(cell)));
      else if (t == TcxSmallintValueType::Class()) ABits = static_cast<uint64_t>(int64_t(cxReadCell<int16_t>(cell)));
      else if (t == TcxWordValueType::Class()) ABits = cxReadCell<uint16_t>(cell);
      else if (t == TcxBooleanValueType::Class()) ABits = cxReadCell<Byte>(cell) != 0;
      else ABits = static_cast<uint64_t>(cxReadCell<int64_t>(cell));
      break;
    case 3: {
      double v = cxReadCell<double>(cell);
      std::memcpy(&ABits, &v, sizeof v);
      break;
    }
    case 4: {
      const AnsiString* text = cxReadCell<const AnsiString*>(cell);
      ARef = text;
      if (!text) {
        ANext = 2;  // no text at all: before every text, as the text type orders it
        break;
      }
      const size_t size = text->size();
      const auto* bytes = reinterpret_cast<const unsigned char*>(text->data());
      for (size_t j = 0; j < 8; ++j) ABits = (ABits << 8) | (j < size ? bytes[j] : 0u);
      for (size_t j = 8; j < 15; ++j) ANext = (ANext << 8) | (j < size ? bytes[j] : 0u);
      ANext = (ANext << 8) | (size <= 15 ? size + 3 : kLongText);
      break;
    }
    default: {
      const void* data = cell;
      t->ResolveDataRef(data);
      ARef = data;
    }
  }
}

void TcxCustomDataControllerInfo::Decorate(int ARecord, TSortElement& AElement) const {
  AElement.record = ARecord;
  for (int k = 0; k < decorated_; ++k) {
    ReadKey(sortKeys_[static_cast<size_t>(k)], ARecord, AElement.key[k], AElement.ref[k], AElement.next[k],
            AElement.state[k]);
    if (!decoratedText_[k]) AElement.key[k] ^= uint64_t(1) << 63;
  }
}

// Kept elements may hold the values of texts changed since: the texts whose value a
// comparison reads (those longer than their two words) are read anew.
void TcxCustomDataControllerInfo::RefreshLongTextRefs() {
  for (int k = 0; k < decorated_; ++k) {
    if (!decoratedText_[k]) continue;
    const TSortKeyColumn& col = sortKeys_[static_cast<size_t>(k)];
    for (TSortElement& e : elements_) {
      if (e.state[k] != 2 || (e.next[k] & 0xff) != kLongText) continue;
      uint64_t bits, next;
      uint8_t state;
      ReadKey(col, e.record, bits, e.ref[k], next, state);
    }
  }
}

void TcxCustomDataControllerInfo::DecorateRecordList() {
  elements_.resize(recordList_.size());
  elementsOrder_.resize(recordList_.size());
  for (size_t p = 0; p < recordList_.size(); ++p) {
    Decorate(recordList_[p], elements_[p]);
    elementsOrder_[p] = static_cast<uint32_t>(p);
  }
  elementsReady_ = true;
  elementsKeys_.assign(sortKeys_.begin(), sortKeys_.begin() + decorated_);
  elementsDecorated_ = decorated_;
}

// The elements in record-list order themselves, for the sort that moves them.
void TcxCustomDataControllerInfo::OrderElementsInPlace() {
  bool identity = true;
  for (size_t i = 0; identity && i < elementsOrder_.size(); ++i) identity = elementsOrder_[i] == i;
  if (identity) return;
  std::vector<TSortElement> ordered(elements_.size());
  for (size_t i = 0; i < ordered.size(); ++i) ordered[i] = elements_[elementsOrder_[i]];
  elements_.swap(ordered);
  for (size_t i = 0; i < elementsOrder_.size(); ++i) elementsOrder_[i] = static_cast<uint32_t>(i);
}

// The elements kept from the last recalculation still follow the record list and hold
// keys of the same columns: only the record that changed since needs its keys again.
void TcxCustomDataControllerInfo::UpdateElements() {
  bool same = elementsReady_ && elements_.size() == recordList_.size() && elementsDecorated_ == decorated_ &&
              updateChangedRecord_ != -1;
  for (int k = 0; same && k < decorated_; ++k) {
    const TSortKeyColumn &a = elementsKeys_[static_cast<size_t>(k)], &b = sortKeys_[static_cast<size_t>(k)];
    same = a.kind == b.kind && a.type == b.type && a.offset == b.offset && a.buffered == b.buffered &&
           totalSortingFieldList_->Item(k).Field == elementsFields_[static_cast<size_t>(k)];
  }
  if (!same) {
    DecorateRecordList();
  } else if (updateChangedRecord_ >= 0) {
    for (TSortElement& e : elements_)
      if (e.record == updateChangedRecord_) {
        Decorate(e.record, e);
        break;
      }
  }
  elementsFields_.clear();
  for (int k = 0; k < decorated_; ++k) elementsFields_.push_back(totalSortingFieldList_->Item(k).Field);
  if (same) RefreshLongTextRefs();
}

int TcxCustomDataControllerInfo::CompareBySortEntry(int AEntry, int A, int B) {
  // The records changed under the order being made: it is made again, and the indexes
  // compared now may stand for no record.
  if (orderWatch_ && orderWatch_->Changed()) return 0;
  const TcxDataSortInfo& entry = totalSortingFieldList_->Item(AEntry);
  const TSortKeyColumn& col = sortKeys_[static_cast<size_t>(AEntry)];
  if (col.kind == 0) return dataController_->CompareRecordsBySortField(A, B, entry);
  uint64_t xb, yb, xn, yn;
  const void *xr, *yr;
  uint8_t xs, ys;
  ReadKey(col, A, xb, xr, xn, xs);
  ReadKey(col, B, yb, yr, yn, ys);
  int r;
  if (xs != 2 || ys != 2) {
    r = xs == ys ? 0 : xs < ys ? -1 : 1;
  } else {
    switch (col.kind) {
      case 2: r = int64_t(xb) < int64_t(yb) ? -1 : int64_t(xb) > int64_t(yb) ? 1 : 0; break;
      case 3: {
        double a, b;
        std::memcpy(&a, &xb, sizeof a);
        std::memcpy(&b, &yb, sizeof b);
        r = a < b ? -1 : b < a ? 1 : 0;
        break;
      }
      default: r = col.type->CompareData(xr, yr);
    }
  }
  return entry.SortOrder == soDescending ? -r : r;
}

// One decorated entry of two elements, as CompareBySortEntry would answer.
int TcxCustomDataControllerInfo::CompareEntryKeys(int AEntry, const TSortElement& A, const TSortElement& B) {
  int r;
  uint8_t xs = A.state[AEntry], ys = B.state[AEntry];
  uint64_t x = A.key[AEntry], y = B.key[AEntry];
  if (xs != ys) r = xs < ys ? -1 : 1;
  else if (xs != 2) r = 0;
  else if (x != y) r = x < y ? -1 : 1;
  else if (!decoratedText_[AEntry]) r = 0;
  else if (A.next[AEntry] != B.next[AEntry]) r = A.next[AEntry] < B.next[AEntry] ? -1 : 1;
  else if ((A.next[AEntry] & 0xff) != kLongText) r = 0;
  // Longer texts with the same first bytes: their values as read at decoration.
  else r = sortKeys_[static_cast<size_t>(AEntry)].type->CompareData(A.ref[AEntry], B.ref[AEntry]);
  return decoratedDescending_[AEntry] ? -r : r;
}

int TcxCustomDataControllerInfo::CompareElements(const TSortElement& A, const TSortElement& B) {
  if (A.record == B.record) return 0;
  const TSortElement* a = &A;
  const TSortElement* b = &B;
  if (editedRecord_ != cxNullEditingRecordIndex) {
    if (a->record == editedRecord_) {
      if (editedLast_) return 1;
      if (b->record == proxy_.record) return -1;
      a = &proxy_;
    } else if (b->record == editedRecord_) {
      if (editedLast_) return -1;
      if (a->record == proxy_.record) return 1;
      b = &proxy_;
    }
  }
  for (int k = 0; k < decorated_; ++k)
    if (int r = CompareEntryKeys(k, *a, *b)) return r;
  for (int k = decorated_; k < totalSortingFieldList_->Count(); ++k)
    if (int r = CompareBySortEntry(k, a->record, b->record)) return r;
  return dataController_->CompareRecordIndexes(a->record, b->record);
}

namespace {

// A list that is sorted but for a few elements (one record changed since the last sort)
// sets those aside, sorts them and merges: linear time. Any other list is sorted whole.
// AConsistent: the comparer is known to be a total order (no event or custom comparison
// takes part), which the library sort needs; the list quicksort bears any comparer. The
// library's merge sort rather than its quicksort: of a whole column of packed elements it
// takes a third less time (it moves them in runs), and a total order has one result.
// A list sorted the other way round (a second click on a header turns every direction)
// is its runs of equal keys in reverse order: each run ascends under the new comparison,
// since ties keep storage order either way. Found, checked and turned in linear time;
// false leaves the list as it was. Only for a total order: the sorted list is then the
// one order there is, whichever way it is reached.
template <class T, class Compare>
bool ReverseIfSortedTheOtherWay(std::vector<T>& AList, Compare& ACompare) {
  const size_t n = AList.size();
  // Of the list sorted but for a record that moved, the first stays before the last.
  if (n < 2 || ACompare(AList.front(), AList.back()) < 0) return false;
  // The runs reversed are sorted when each run ends before the one it followed begins.
  for (size_t start = 0, previous = 0, i = 1; i <= n; ++i) {
    if (i < n && ACompare(AList[i - 1], AList[i]) < 0) continue;
    if (start > 0 && ACompare(AList[i - 1], AList[previous]) >= 0) return false;
    previous = start;
    start = i;
  }
  // Turned whole, each run descends: turned again, it ascends in its new place.
  std::reverse(AList.begin(), AList.end());
  for (size_t start = 0, i = 1; i <= n; ++i) {
    if (i < n && ACompare(AList[i - 1], AList[i]) > 0) continue;
    std::reverse(AList.begin() + static_cast<std::ptrdiff_t>(start), AList.begin() + static_cast<std::ptrdiff_t>(i));
    start = i;
  }
  return true;
}

template <class T, class Compare>
void SortAllButFewAside(std::vector<T>& AList, Compare& ACompare, bool AConsistent) {
  if (AConsistent && ReverseIfSortedTheOtherWay(AList, ACompare)) return;
  std::vector<T> kept, out;
  const size_t limit = AList.size() / 16 + 16;
  for (const T& x : AList) {
    if (kept.empty() || ACompare(kept.back(), x) < 0) {
      kept.push_back(x);
    } else if (kept.size() == 1 || ACompare(kept[kept.size() - 2], x) < 0) {
      out.push_back(kept.back());
      kept.back() = x;
    } else {
      out.push_back(x);
    }
    if (out.size() > limit) break;
  }
  if (out.size() > limit && AConsistent) {
    std::stable_sort(AList.begin(), AList.end(), [&](const T& a, const T& b) { return ACompare(a, b) < 0; });
  } else if (out.size() > limit) {
    cxQuickSortList(AList, 0, static_cast<int>(AList.size()) - 1, ACompare);
  } else {
    if (!out.empty()) cxQuickSortList(out, 0, static_cast<int>(out.size()) - 1, ACompare);
    std::merge(kept.begin(), kept.end(), out.begin(), out.end(), AList.begin(),
               [&](const T& a, const T& b) { return ACompare(a, b) < 0; });
  }
}

bool IsNarrowIntegerType(const TcxValueType* AType) {
  return AType == TcxIntegerValueType::Class() || AType == TcxSmallintValueType::Class() ||
         AType == TcxWordValueType::Class() || AType == TcxBooleanValueType::Class();
}

}  // namespace

// Words of a text: its key and its next word, whose low byte is the state where there
// is no value (no buffer 0, Null 1: both before any value, whose key and next word are
// not both zero). Integers of 32 bits and less share one word with their state; others take two.
bool TcxCustomDataControllerInfo::PackElements(std::vector<TPackedElement>& AList, bool& AComplete) const {
  // The edited record sorts in another's place: the elements alone do not say where.
  if (editedRecord_ != cxNullEditingRecordIndex) return false;
  int width[kDecoratedKeys] = {};
  int words = 0, entries = 0;
  for (int k = 0; k < decorated_; ++k) {
    const TSortKeyColumn& col = sortKeys_[static_cast<size_t>(k)];
    int w = decoratedText_[k] || (col.kind == 2 && col.buffered && !IsNarrowIntegerType(col.type)) ? 2 : 1;
    if (words + w > kPackedWords) break;
    width[k] = w;
    words += w;
    ++entries;
  }
  if ((entries == 0 && totalSortingFieldList_->Count() > 0) || elements_.size() >= kPackedOpen) return false;
  const bool complete = entries == totalSortingFieldList_->Count();
  AComplete = complete;
  AList.resize(elements_.size());
  for (size_t p = 0; p < elements_.size(); ++p) {
    const uint32_t at = elementsOrder_[p];
    const TSortElement& e = elements_[at];
    TPackedElement& item = AList[p];
    bool open = !complete;
    uint64_t* out = item.word;
    bool longText = false;
    for (int k = 0; k < entries; ++k) {
      const uint8_t state = e.state[k];
      if (decoratedText_[k]) {
        out[0] = e.key[k];
        out[1] = state == 2 ? e.next[k] : state;
        // The text's order is open past its words: the later entries must not decide
        // before it, so their words stay zero and a tie compares the elements.
        longText = state == 2 && (e.next[k] & 0xff) == kLongText;
        open = open || longText;
      } else if (width[k] == 2) {
        out[0] = state;
        out[1] = state == 2 ? e.key[k] : 0;
      } else {
        const auto value = static_cast<int32_t>(static_cast<int64_t>(e.key[k] ^ (uint64_t(1) << 63)));
        out[0] = state == 2 ? (uint64_t(2) << 32) | (static_cast<uint32_t>(value) ^ 0x80000000u) : state;
      }
      if (decoratedDescending_[k])
        for (int w = 0; w < width[k]; ++w) out[w] = ~out[w];
      out += width[k];
      if (longText) break;
    }
    for (; out < item.word + kPackedWords; ++out) *out = 0;
    item.position = at | (open ? kPackedOpen : 0u);
    item.record = e.record;
  }
  return true;
}

int TcxCustomDataControllerInfo::ComparePackedTie(const TPackedElement& A, const TPackedElement& B) {
  if (A.position & kPackedOpen)
    return CompareElements(elements_[A.position & ~kPackedOpen], elements_[B.position & ~kPackedOpen]);
  return dataController_->CompareRecordIndexes(A.record, B.record);
}

void TcxCustomDataControllerInfo::Sort() {
  TcxCustomDataController* c = dataController_;
  totalSortingFieldList_->Clear();
  for (int i = 0; i < groupingFieldList_->Count(); ++i)
    totalSortingFieldList_->Add(groupingFieldList_->Item(i).Field, groupingFieldList_->Item(i).SortOrder);
  for (int i = 0; i < sortingFieldList_->Count(); ++i)
    if (groupingFieldList_->Find(sortingFieldList_->Item(i).Field) < 0)
      totalSortingFieldList_->Add(sortingFieldList_->Item(i).Field, sortingFieldList_->Item(i).SortOrder);
  lastSortedRecordCount_ = -1;
  if (c->IsGridMode() || recordList_.empty()) return;
  PrepareConversion(true);
  {
    auto converted = Finally([&] { PrepareConversion(false); });
    auto undo = OnFailure([&] {
      editedRecord_ = cxNullEditingRecordIndex;
      elementsReady_ = false;
    });
    PrepareSortKeys();
    if (c->IsProviderMode() && c->Provider()->IsCustomSorting()) {
      c->Provider()->Sort();
    } else {
      TcxCustomDataProvider* p = c->Provider();
      editedRecord_ = cxNullEditingRecordIndex;
      if (p->IsEditing() && (p->PrevEditingNeighbour() != cxNullEditingRecordIndex ||
                             p->NextEditingNeighbour() != cxNullEditingRecordIndex)) {
        editedRecord_ = p->EditingRecordIndex();
        editedLast_ = p->PrevEditingNeighbour() != cxNullEditingRecordIndex;
        if (!editedLast_) Decorate(p->NextEditingNeighbour(), proxy_);
      }
      UpdateElements();
      std::vector<TPackedElement>& packed = packed_;
      bool complete = false;
      if (PackElements(packed, complete)) {
        auto compare = [this](const TPackedElement& a, const TPackedElement& b) {
          for (int w = 0; w < kPackedWords; ++w)
            if (a.word[w] != b.word[w]) return a.word[w] < b.word[w] ? -1 : 1;
          return ComparePackedTie(a, b);
        };
        SortAllButFewAside(packed, compare, complete);
        for (size_t i = 0; i < packed.size(); ++i) {
          elementsOrder_[i] = packed[i].position & ~kPackedOpen;
          recordList_[i] = packed[i].record;
        }
      } else {
        OrderElementsInPlace();
        auto compare = [this](const TSortElement& a, const TSortElement& b) { return CompareElements(a, b); };
        SortAllButFewAside(elements_, compare, false);
        for (size_t i = 0; i < elements_.size(); ++i) recordList_[i] = elements_[i].record;
      }
      editedRecord_ = cxNullEditingRecordIndex;
    }
  }
  if (static_cast<int>(recordList_.size()) == c->GetRecordCount() && !(orderWatch_ && orderWatch_->Changed())) {
    lastSortedList_ = recordList_;
    lastSortedRecordCount_ = c->GetRecordCount();
  }
}

void TcxCustomDataControllerInfo::Group() {
  groups_->Clear();
  for (int i = 0; i < groupingFieldList_->Count(); ++i) groups_->AddField(groupingFieldList_->Item(i).Field);
  const int levels = groups_->FieldCount();
  const int count = GetRecordListCount();
  if (count == 0 || levels == 0) {
    groups_->IndexPositions(count);
    return;
  }
  PrepareConversion(true);
  {
    auto converted = Finally([&] { PrepareConversion(false); });
    PrepareSortKeys();
    if (!elementsReady_ || static_cast<int>(elements_.size()) != count) UpdateElements();
    else RefreshLongTextRefs();
    auto differs = [this](int k, int p, int q) {
      const TSortElement& a = ElementAt(p);
      const TSortElement& b = ElementAt(q);
      return (k < decorated_ ? CompareEntryKeys(k, a, b) : CompareBySortEntry(k, a.record, b.record)) != 0;
    };
    std::vector<int> open(static_cast<size_t>(levels)), opener(static_cast<size_t>(levels), 0);
    int ordinal = 0;
    for (int k = 0; k < levels; ++k) {
      TcxDataGroupInfo& g = groups_->AddGroup();
      g.Level = k;
      g.RowIndex = 0;
      g.BeginRecordListIndex = k < levels - 1 ? k + 1 : 0;
      open[static_cast<size_t>(k)] = groups_->ItemCount() - 1;
    }
    for (int p = 1; p < count; ++p) {
      int k = 0;
      while (k < levels && !differs(k, p, opener[static_cast<size_t>(k)])) ++k;
      if (k == levels) continue;
      if (k == 0) ++ordinal;
      for (int j = k; j < levels; ++j)
        groups_->Item(open[static_cast<size_t>(j)]).EndRecordListIndex =
            j < levels - 1 ? groups_->ItemCount() - 1 : p - 1;
      for (int j = k; j < levels; ++j) {
        TcxDataGroupInfo& g = groups_->AddGroup();
        g.Level = j;
        g.RowIndex = ordinal;
        g.BeginRecordListIndex = j < levels - 1 ? groups_->ItemCount() : p;
        open[static_cast<size_t>(j)] = groups_->ItemCount() - 1;
        opener[static_cast<size_t>(j)] = p;
      }
    }
    groups_->Item(open[static_cast<size_t>(levels - 1)]).EndRecordListIndex = count - 1;
    for (int j = levels - 2; j >= 0; --j)
      groups_->Item(open[static_cast<size_t>(j)]).EndRecordListIndex = open[static_cast<size_t>(j + 1)];
  }
  groups_->IndexPositions(count);
  if (orderWatch_ && orderWatch_->Changed()) return;
  for (int i = 0; i < groups_->ItemCount(); ++i) groups_->Item(i).Value = GroupValue(i);
}

Variant TcxCustomDataControllerInfo::GroupValue(int AGroupIndex) {
  int g = AGroupIndex;
  while (!groups_->IsLeaf(g)) g = groups_->Item(g).BeginRecordListIndex;
  int record = GetRecordIndexByPosition(groups_->Item(g).BeginRecordListIndex);
  return dataController_->GetSortingValue(record, groups_->Field(groups_->Item(AGroupIndex).Level));
}

void TcxCustomDataControllerInfo::SaveExpanding() {
  TcxCustomDataController* c = dataController_;
  if (!c->GetOptions().Contains(dcoSaveExpanding)) return;
  Byte mode = 0;
  if (marks_ & (dciData | dciGrouping)) mode |= 1;
  if (selection_->GetCount() > 0 && (marks_ & (dciData | dciGrouping | dciSorting | dciExpanding))) mode |= 2;
  if (mode == expandingInfos_->SaveStates) return;
  bool matches = groups_->FieldCount() == groupingFieldList_->Count();
  for (int i = 0; matches && i < groups_->FieldCount(); ++i)
    matches = groups_->Field(i) == groupingFieldList_->Item(i).Field;
  if (mode == 0 || !matches || !IsGrouped() || GetRecordListCount() == 0) {
    expandingInfos_->Clear();
    expandingInfos_->SaveStates = mode;
    return;
  }
  expandingInfos_->Clear();
  for (int i = 0; i < groups_->FieldCount(); ++i) expandingInfos_->AddField(groups_->Field(i));
  expandingInfos_->SaveStates = mode;
  bool always = GroupsAlwaysExpanded();
  // Visible groups only; every one is kept (with state 0 too), so that each entry finds
  // its parent again from the entries before it.
  c->SetGroupLocating(true);
  auto located = Finally([&] { c->SetGroupLocating(false); });
  for (int i = 0; i < groups_->ItemCount();) {
    const TcxDataGroupInfo& g = groups_->Item(i);
    Byte state = 0;
    if (g.Expanded && !always && (mode & 1)) state |= 1;
    if ((mode & 2) && selection_->FindGroupRow(i) >= 0) state |= 2;
    expandingInfos_->AddEntry(g.Level, g.Value, state);
    if (g.Expanded || groups_->IsLeaf(i)) {
      ++i;
    } else {  // skip the collapsed subtree
      int j = i + 1;
      while (j < groups_->ItemCount() && groups_->Item(j).Level > g.Level) ++j;
      i = j;
    }
  }
}

// The children of a group, found again in order: entries come in the groups' order, so the
// search goes on from the last one found and comes round only for a group that moved.
int TcxCustomDataControllerInfo::FindSavedGroup(const std::vector<int>& AChildren, int& ACursor, int ALevel,
                                                const Variant& AValue) {
  TcxCustomDataController* c = dataController_;
  TcxCustomDataField* f = groups_->Field(ALevel);
  const int n = static_cast<int>(AChildren.size());
  for (int k = 0; k < n; ++k) {
    int i = (ACursor + k) % n;
    int g = AChildren[static_cast<size_t>(i)];
    if (c->CompareSortingValues(f, groups_->Item(g).Value, AValue) == 0) {
      ACursor = i + 1;
      return g;
    }
  }
  return -1;
}

void TcxCustomDataControllerInfo::RemapSelection() {
  if (selection_->GetCount() == 0) return;
  std::vector<int> positionOf;  // record -> position, made once
  auto positionOfRecord = [&](int record) {
    if (positionOf.empty()) {
      positionOf.assign(static_cast<size_t>(dataController_->GetRecordCount()), -1);
      for (size_t p = 0; p < recordList_.size(); ++p)
        if (recordList_[p] >= 0 && recordList_[p] < static_cast<int>(positionOf.size()))
          positionOf[static_cast<size_t>(recordList_[p])] = static_cast<int>(p);
    }
    return record >= 0 && record < static_cast<int>(positionOf.size()) ? positionOf[static_cast<size_t>(record)] : -1;
  };
  for (int i = selection_->GetCount(); i-- > 0;) {
    TcxDataSelectionInfo& e = selection_->ItemRef(i);
    int row = -1;
    if (e.Level == -1) {
      if (e.RecordIndex >= 0 && e.RecordIndex < groups_->ItemCount() && IsGroupVisible(groups_, e.RecordIndex))
        row = groups_->Item(e.RecordIndex).RowIndex;
    } else {
      int position = positionOfRecord(e.RecordIndex);
      if (position >= 0) row = RowOfPosition(position, true);
    }
    if (row < 0) selection_->InternalDelete(i);
    else e.RowIndex = row;
  }
  selection_->Sort();
}

void TcxCustomDataControllerInfo::RestoreExpanding() {
  if (IsGrouped() && GroupsAlwaysExpanded()) groups_->SetAllExpanded(true);
  Byte mode = expandingInfos_->SaveStates;
  if (mode == 0) return;
  bool same = expandingInfos_->FieldCount() == groupingFieldList_->Count();
  for (int i = 0; same && i < expandingInfos_->FieldCount(); ++i)
    same = expandingInfos_->Field(i) == groupingFieldList_->Item(i).Field;
  if (!same) {
    if (mode & 2) selection_->ClearAll();
    return;
  }
  // Selected rows that are not data rows of the current level go.
  for (int i = selection_->GetCount(); i-- > 0;)
    if (selection_->GetItem(i).Level != groups_->FieldCount() && selection_->GetItem(i).Level != -1)
      selection_->InternalDelete(i);
  auto finish = [&] {
    if ((mode & 1) && !GroupsAlwaysExpanded()) groups_->RebuildRowIndexes();
    RemapSelection();
    if (selection_->AnchorRowIndex >= 0 && !selection_->IsRowSelected(selection_->AnchorRowIndex))
      selection_->ClearAnchor();
  };
  auto finished = Finally(finish);
  if (IsGrouped()) {
    // Group rows of the old grouping go; the saved ones come back by their values.
    for (int i = selection_->GetCount(); i-- > 0;)
      if (selection_->GetItem(i).Level == -1) selection_->InternalDelete(i);
    TcxCustomDataController* c = dataController_;
    c->SetGroupLocating(true);
    auto located = Finally([&] { c->SetGroupLocating(false); });
    // Children of every group (slot 0: the top level), in order.
    std::vector<std::vector<int>> children(static_cast<size_t>(groups_->ItemCount()) + 1);
    {
      std::vector<int> parents(static_cast<size_t>(groups_->FieldCount()), -1);
      for (int g = 0; g < groups_->ItemCount(); ++g) {
        int level = groups_->Item(g).Level;
        int parent = level == 0 ? -1 : parents[static_cast<size_t>(level - 1)];
        children[static_cast<size_t>(parent + 1)].push_back(g);
        parents[static_cast<size_t>(level)] = g;
      }
    }
    std::vector<int> found(static_cast<size_t>(groups_->FieldCount()), -1);
    std::vector<int> cursor(static_cast<size_t>(groups_->FieldCount()), 0);
    for (int i = 0; i < expandingInfos_->EntryCount(); ++i) {
      const TcxDataExpandingInfo& e = expandingInfos_->Entry(i);
      if (e.Level < 0 || e.Level >= groups_->FieldCount()) continue;
      int parent = e.Level == 0 ? -1 : found[static_cast<size_t>(e.Level - 1)];
      int g = -1;
      if (e.Level == 0 || parent >= 0)
        g = FindSavedGroup(children[static_cast<size_t>(parent + 1)], cursor[static_cast<size_t>(e.Level)], e.Level,
                           e.Value);
      found[static_cast<size_t>(e.Level)] = g;
      if (e.Level + 1 < groups_->FieldCount()) cursor[static_cast<size_t>(e.Level + 1)] = 0;
      if (g < 0) continue;
      if ((mode & 1) && (e.State & 1)) groups_->Item(g).Expanded = true;
      if ((mode & 2) && (e.State & 2)) selection_->InternalAdd(-1, groups_->Item(g).RowIndex, -1, g);
    }
  }
}

void TcxCustomDataControllerInfo::Update() {
  TcxCustomDataController* c = dataController_;
  inUpdate_ = true;
  bool summary = false;
  {
    auto failed = OnFailure([&] {
      elementsReady_ = false;
      inUpdate_ = false;
      Notify();
    });
    // The saved expansion and the sort keys serve one update, however it ends.
    auto cleared = Finally([&] {
      expandingInfos_->Clear();
      sortKeys_.clear();
      sortKeysReady_ = false;
    });
    c->BeforeUpdate();
    summary = (marks_ & dciSummary) != 0;
    expanding_ = false;
    updateChangedRecord_ = changedRecord_ == kNoRecordChanged ? -2 : changedRecord_;
    changedRecord_ = kNoRecordChanged;
    SaveExpanding();
    for (int round = 0;; ++round) {
      if (marks_ & dciData) {
        BuildRecordList();
        // Records a filter's handler changed change the summaries too.
        if (Filter()) summary = true;
      }
      // A comparison may call the application's OnCompare, which may add or delete
      // records: the order and the groups are then made again from the records as they
      // now stand, once (one that changes them at every call would never let it end).
      TcxRecordWatch watch(c->DataStorage());
      orderWatch_ = round == 0 ? &watch : nullptr;
      auto unwatch = Finally([&] { orderWatch_ = nullptr; });
      if (marks_ & (dciGrouping | dciSorting)) Sort();
      if ((marks_ & dciGrouping) && !(orderWatch_ && watch.Changed())) Group();
      if (!orderWatch_ || !watch.Changed()) break;
      marks_ |= dciData;
      summary = true;
      elementsReady_ = false;
      updateChangedRecord_ = -1;
    }
    if (marks_ & (dciGrouping | dciSorting)) FocusTopRowAfterSorting();
    RestoreExpanding();
    RefindFocusedRow();
    c->CheckBookmark(-1);
  }
  if (expanding_) RemapSelection();
  if (marks_ & (dciSorting | dciExpanding)) c->RefreshSingleSelection();
  inUpdate_ = false;
  if (summary && !c->IsLoading() && !c->IsDestroying()) {
    c->Summary()->Recalculate();
    if (c->IsGroupSortedBySummary()) c->UpdateGroupSummarySorting();
  }
  Notify();
}

void TcxCustomDataControllerInfo::Notify() {
  TcxCustomDataController* c = dataController_;
  uint16_t m = marks_;
  TcxDataControllerChanges flags = 0;
  if (m & (dciSorting | dciItem)) flags |= dccLayout;
  if (m & (dciData | dciGrouping | dciExpanding)) flags |= dccData;
  if (m & (dciFocusedRow | dciProviderFocus | dciFocusMarked)) flags |= dccFocus;
  if (m & dciSelection) flags |= dccSelection;
  if (m & dciSummary) flags |= dccSummary;
  if (c->GroupingChangedFlag()) flags |= dccGrouping;
  if (c->SortingChangedFlag()) flags |= dccSorting;
  marks_ = 0;
  c->SetGroupingChangedFlag(false);
  c->SetSortingChangedFlag(false);
  c->SetTopRowAfterLoadFlag(false);
  c->SetFocusFirstRowFlag(false);
  // A filter change is served by the update it began; kept, a later pass that hides the
  // focused record (a caller's move of the data set, a post) would take it for its own.
  c->SetFilterChangedFlag(false);
  c->Change(flags);
}
