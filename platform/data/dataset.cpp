// TDataSet: the record store, the buffer window, navigation, editing, filtering; the
// in-memory data set; data sources and data links.
#include "platform/data/db.h"

#include <atomic>

#include "platform/core/idlework.h"
#include "platform/core/largeblocks.h"
#include "platform/core/owned.h"
#include "platform/core/pages.h"
#include "platform/core/sidebyside.h"
#include "platform/data/dataset_filter.h"

#include <algorithm>
#include <memory>
#include <new>
#include <unordered_set>

namespace {

bool IsNullish(const Variant& v) { return v.IsNull() || v.IsEmpty(); }

// Compares a record value with a filter or key value of possibly another type.
int CompareMixed(const Variant& a, const Variant& b, bool caseInsensitive) {
  if (VarIsStr(a) || VarIsStr(b)) {
    if (VarIsStr(a) && VarIsStr(b)) {
      if (caseInsensitive) return CompareCollatedText(VarToStr(a), VarToStr(b));
      return CompareStr(VarToStr(a), VarToStr(b));
    }
    try {
      TVariantRelationship r = VarCompareValue(a, b);
      return r == vrEqual ? 0 : r == vrLessThan ? -1 : 1;
    } catch (Exception&) {
      return CompareStr(VarToStr(a), VarToStr(b));
    }
  }
  return VarCompareForSort(a, b, caseInsensitive);
}

}  // namespace

// ---------------------------------------------------------------------------------
// TDataSet

TDataSet::TDataSet(TComponent* AOwner)
    : TComponent(AOwner),
      order_(
          rows_, [this](uint32_t Place, size_t Pos) { return MakePlaceRecord(Place, Pos); },
          [this] { MakeSparseRowsAsShown(); }) {
  fields_ = new TFields(this);
  aggFields_ = new TFields(this);
  fieldDefs_ = new TFieldDefs(this);
}

TDataSet::~TDataSet() {
  BeforeDestructionOnce();
  FreeAndNil(fields_);
  FreeAndNil(aggFields_);
  FreeAndNil(fieldDefs_);
}

void TDataSet::BeforeDestruction() {
  Destroying();
  if (Active()) SetActive(false);
  else if (closePending_) FinishClose();
  SetDataSetField(nullptr);
  while (!dataSources_.empty()) dataSources_.back()->SetDataSet(nullptr);
  // Persistent fields belong to the form and outlive the data set.
  for (TField* f : std::vector<TField*>(fields_->List()))
    if (f->Owner() != this) {
      fields_->Remove(f);
      f->dataSet_ = nullptr;
    }
  TComponent::BeforeDestruction();
  fields_->Clear();
}

void TDataSet::Publish(TPublisher<TDataSet>& p) {
  p.Prop("Active", &TDataSet::Active, &TDataSet::SetActive).Default(0);
  p.Prop("AutoCalcFields", &TDataSet::AutoCalcFields, &TDataSet::SetAutoCalcFields).Default(1);
  p.Prop("Filter", &TDataSet::Filter, &TDataSet::SetFilter);
  p.Prop("Filtered", &TDataSet::Filtered, &TDataSet::SetFiltered).Default(0);
  p.Prop("FilterOptions", &TDataSet::FilterOptions, &TDataSet::SetFilterOptions).Default(0);
  p.Event("BeforeOpen", &TDataSet::BeforeOpen);
  p.Event("AfterOpen", &TDataSet::AfterOpen);
  p.Event("BeforeClose", &TDataSet::BeforeClose);
  p.Event("AfterClose", &TDataSet::AfterClose);
  p.Event("BeforeInsert", &TDataSet::BeforeInsert);
  p.Event("AfterInsert", &TDataSet::AfterInsert);
  p.Event("BeforeEdit", &TDataSet::BeforeEdit);
  p.Event("AfterEdit", &TDataSet::AfterEdit);
  p.Event("BeforePost", &TDataSet::BeforePost);
  p.Event("AfterPost", &TDataSet::AfterPost);
  p.Event("BeforeCancel", &TDataSet::BeforeCancel);
  p.Event("AfterCancel", &TDataSet::AfterCancel);
  p.Event("BeforeDelete", &TDataSet::BeforeDelete);
  p.Event("AfterDelete", &TDataSet::AfterDelete);
  p.Event("BeforeScroll", &TDataSet::BeforeScroll);
  p.Event("AfterScroll", &TDataSet::AfterScroll);
  p.Event("BeforeRefresh", &TDataSet::BeforeRefresh);
  p.Event("AfterRefresh", &TDataSet::AfterRefresh);
  p.Event("OnCalcFields", &TDataSet::OnCalcFields);
  p.Event("OnDeleteError", &TDataSet::OnDeleteError);
  p.Event("OnEditError", &TDataSet::OnEditError);
  p.Event("OnFilterRecord", &TDataSet::OnFilterRecord, &TDataSet::SetOnFilterRecord);
  p.Event("OnNewRecord", &TDataSet::OnNewRecord);
  p.Event("OnPostError", &TDataSet::OnPostError);
}

void TDataSet::Loaded() {
  TComponent::Loaded();
  if (streamedActive_) {
    streamedActive_ = false;
    SetActive(true);
  }
}

void TDataSet::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == dataSetField_) dataSetField_ = nullptr;
}

void TDataSet::SetDataSetField(TDataSetField* Value) {
  if (Value == dataSetField_) return;
  if (Value && Value->nestedDataSet_) Value->nestedDataSet_->SetDataSetField(nullptr);
  if (dataSetField_) {
    dataSetField_->nestedDataSet_ = nullptr;
    dataSetField_->RemoveFreeNotification(this);
    RemoveFreeNotification(dataSetField_);
  }
  dataSetField_ = Value;
  if (Value) {
    Value->nestedDataSet_ = this;
    Value->FreeNotification(this);
    FreeNotification(Value);
  }
}

void TDataSet::GetChildren(const std::function<void(TComponent*)>& Proc, TComponent* Root) {
  for (TField* f : fields_->List())
    if (f->Owner() == Root) Proc(f);
}

void TDataSet::CheckActive() const {
  if (state_ == dsInactive) DatabaseError(SDataSetClosed, const_cast<TDataSet*>(this));
}

void TDataSet::CheckInactive() const {
  if (state_ != dsInactive) DatabaseError(SDataSetOpen, const_cast<TDataSet*>(this));
}

void TDataSet::CheckCanModify() const {
  if (!CanModify()) DatabaseError(SDataSetReadOnly, const_cast<TDataSet*>(this));
}

void TDataSet::CheckNotInRecordEvent() const {
  if (state_ == dsCalcFields) DatabaseError(SInCalcFields, const_cast<TDataSet*>(this));
  if (state_ == dsFilter) DatabaseError(SInFilterRecord, const_cast<TDataSet*>(this));
}

// --- Opening and closing

void TDataSet::SetActive(bool Value) {
  if (ComponentState().Contains(csReading) || ComponentState().Contains(csLoading)) {
    streamedActive_ = Value;
    return;
  }
  if (Value == Active()) return;
  // Closed from OnCalcFields, the calculation's end would give the closed data set its
  // state back: it would say it was open.
  CheckNotInRecordEvent();
  if (Value) {
    TGoneWatch alive(WalkGuard());
    DoEvent(BeforeOpen);
    if (alive.Gone()) return;
    internalOpenComplete_ = false;
    defaultFields_ = fields_->Count() == 0;
    {
      auto undo = OnFailure([&] {
        InternalClose();
        if (defaultFields_) DestroyFields();
        ClearRows();
      });
      ClearRows();
      InternalOpen();
      fieldDefs_->SetUpdated(true);
      if (defaultFields_) CreateFields();
      BindFields(true);
      BuildOrder();
      internalOpenComplete_ = true;
    }
    OpenCursorComplete();
  } else {
    TGoneWatch alive(WalkGuard());
    if (!ComponentState().Contains(csDestroying)) DoEvent(BeforeClose);
    if (alive.Gone()) return;
    closePending_ = true;
    SetState(dsInactive);
    if (alive.Gone()) return;
    FinishClose();
    if (!ComponentState().Contains(csDestroying)) DoEvent(AfterClose);
  }
}

void TDataSet::FinishClose() {
  closePending_ = false;
  editSlot_ = -1;
  editValues_.clear();
  window_.clear();
  activeRecord_ = 0;
  InternalClose();
  BindFields(false);
  if (defaultFields_) DestroyFields();
  ClearRows();
  bof_ = eof_ = true;
}

void TDataSet::OpenCursorComplete() {
  // The window is sized before the controls learn that the data set is open.
  int maxCount = 1;
  for (TDataSource* ds : dataSources_)
    for (TDataLink* l : ds->dataLinks_) maxCount = std::max(maxCount, l->bufferCount_);
  bufferCount_ = maxCount;
  FillWindow(0, 0);
  bof_ = true;
  eof_ = order_.Empty();
  TGoneWatch alive(WalkGuard());
  SetState(dsBrowse);
  if (alive.Gone()) return;
  DoEvent(AfterOpen);
  if (!alive.Gone() && !IsEmpty()) DoAfterScroll();
}

void TDataSet::InternalOpen() {
  if (fieldDefs_->Count() == 0) {
    // Definitions from persistent fields.
    for (TField* f : fields_->List())
      if (f->FieldKind() == fkData) {
        TFieldDef* d = fieldDefs_->AddFieldDef();
        d->SetName(f->FieldName());
        d->SetDataType(f->DataType());
        d->SetSize(f->Size());
        d->SetRequired(f->Required());
      }
  }
}

void TDataSet::InternalPost(TDataRow*, bool, std::vector<Variant>&) {}
void TDataSet::InternalDelete(TDataRow*) {}

void TDataSet::InitRecordValues(std::vector<Variant>& Values) { Values.assign(fieldDefs_->Count(), Null()); }

void TDataSet::CreateFields() {
  for (int i = 0; i < fieldDefs_->Count(); ++i) {
    TFieldDef* d = fieldDefs_->Items(i);
    TField* f = d->CreateField(this);
    f->dataSet_ = this;
    fields_->Add(f);
  }
}

void TDataSet::DestroyFields() { fields_->Clear(); }

void TDataSet::BindFields(bool Binding) {
  calcFieldCount_ = 0;
  for (TField* f : fields_->List()) {
    if (!Binding) {
      f->valueIndex_ = -1;
      continue;
    }
    if (f->FieldKind() == fkData || f->FieldKind() == fkInternalCalc) {
      const int i = fieldDefs_->IndexOf(f->FieldName());
      if (i < 0) DatabaseErrorFmt(SFieldNotFound, {f->FieldName()}, this);
      f->fieldNo_ = i + 1;
      f->valueIndex_ = i;
      if (f->Size() == 0 && fieldDefs_->Items(i)->Size() > 0) f->size_ = fieldDefs_->Items(i)->Size();
    } else if (f->FieldKind() == fkCalculated || f->FieldKind() == fkLookup) {
      if (f->FieldKind() == fkLookup && (!f->LookupDataSet() || f->KeyFields().empty() ||
                                         f->LookupKeyFields().empty() || f->LookupResultField().empty()))
        DatabaseErrorFmt(SLookupInfoError, {f->DisplayName()}, this);
      f->fieldNo_ = 0;
      f->valueIndex_ = calcFieldCount_++;
    } else {
      f->valueIndex_ = -1;
    }
  }
}

// --- The record store

TRowBlock MakeRowBlock(size_t Count) {
  TDataRow* rows = TLargeBlockAllocator<TDataRow>().allocate(Count);
  std::uninitialized_default_construct_n(rows, Count);
  return TRowBlock(rows, TRowBlockFree{Count});
}

void TRowBlockFree::operator()(TDataRow* Rows) const {
  std::destroy_n(Rows, Count);
  TLargeBlockAllocator<TDataRow>().deallocate(Rows, Count);
}

struct TDataSet::TRetiredStore {
  std::vector<TRowBlock> Blocks;
  size_t BlockUsed = 0, BlockCap = 0;
  std::vector<TDataRow*> Rows, BySerial;
  int64_t SerialBase = 0;
  // No hold on the storage the rows were read from: a write before the next search
  // then changes it in place instead of copying it whole, and the rows serve again only
  // while that storage lives.
  std::weak_ptr<const void> Keep;
  std::vector<const TSharedColumn*> Columns;
  size_t SharedEnd = 0;
};

void TDataSet::ClearRows() {
  window_.clear();
  order_.Clear();
  sortMemo_.reset();
  if (!rows_.empty()) {
    // Freeing a large result would cost the keystroke that replaces it: it waits for
    // idle time (and a data set being destroyed frees it with itself).
    auto r = std::make_shared<TRetiredStore>();
    r->Blocks.swap(blocks_);
    r->BlockUsed = blockUsed_;
    r->BlockCap = blockCap_;
    r->Rows.swap(rows_);
    r->BySerial.swap(bySerial_);
    r->SerialBase = serialBase_;
    r->Keep = sharedKeep_;
    r->Columns.swap(sharedColumns_);
    r->SharedEnd = sharedEnd_;
    if (retired_) DeferIdleWork([old = std::move(retired_)] {});
    if (ComponentState().Contains(csDestroying)) r.reset();
    retired_ = std::move(r);
  }
  bySerial_.clear();
  rows_.clear();
  ForgetPlacement();
  blocks_.clear();
  blockUsed_ = blockCap_ = 0;
  serialBase_ = nextSerial_;
  StoreChanged();
  std::shared_ptr<const void> kept = std::move(sharedKeep_);
  sharedColumns_.clear();
  sharedEnd_ = 0;
  readRows_ = SIZE_MAX;
  SetRowsPending(false);
  // The storage read from goes at idle time too where nothing else holds it any more (its
  // owner moved on to storage of its own): freed here, the values that a sort had made of
  // every row of a large book cost the key that replaced them a large part of a second.
  if (kept.use_count() == 1 && !ComponentState().Contains(csDestroying)) DeferIdleWork([last = std::move(kept)] {});
}

bool TDataSet::TakeBackRetired(const std::shared_ptr<const void>& Keep,
                               const std::vector<const TSharedColumn*>& Columns, const uint32_t* Rows, size_t Count,
                               const int64_t* Keys) {
  TRetiredStore* r = retired_.get();
  if (!r || !rows_.empty() || r->Keep.lock() != Keep || r->Columns != Columns || r->Rows.size() != Count) return false;
  for (size_t k = 0; k < Count; ++k) {
    const TDataRow* row = r->Rows[k];
    if (row->Shared != static_cast<int>(Rows[k]) || row->Key != (Keys ? Keys[Rows[k]] : 0) || !row->Values.empty())
      return false;
  }
  blocks_.swap(r->Blocks);
  blockUsed_ = r->BlockUsed;
  blockCap_ = r->BlockCap;
  rows_.swap(r->Rows);
  // Their places may be the last order's, but each lies on the row the search gives it.
  ForgetPlacement();
  sharedPlaced_ = true;
  placedShared_.assign(Rows, Rows + Count);
  bySerial_.swap(r->BySerial);
  serialBase_ = r->SerialBase;
  // Serials given out meanwhile stay unused: a record made later gets its own. The
  // records a sparse order made for its places are no longer any: their bookmarks, their
  // places long gone, named other records.
  bySerial_.assign(static_cast<size_t>(nextSerial_ - serialBase_), nullptr);
  for (TDataRow* row : rows_) bySerial_[static_cast<size_t>(row->Serial - serialBase_)] = row;
  sharedKeep_ = Keep;
  sharedColumns_.swap(r->Columns);
  sharedEnd_ = r->SharedEnd;
  retired_.reset();
  StoreChanged();
  return true;
}

TDataRow* TDataSet::TakeRecord() {
  // Blocks grow with the store, so that a large result costs a few allocations.
  auto blockSize = [](size_t i) { return std::min<size_t>(size_t(64) << std::min<size_t>(i, 8), 16384); };
  if (blocks_.empty() || blockUsed_ == blockCap_) {
    blockCap_ = blockSize(blocks_.size());
    blocks_.push_back(MakeRowBlock(blockCap_));
    blockUsed_ = 0;
  }
  TDataRow* r = &blocks_.back()[blockUsed_++];
  // A block taken over from an earlier result still holds its records.
  if (!r->Values.empty()) std::vector<Variant>().swap(r->Values);
  r->Pos = -1;
  r->Shared = -1;
  r->Key = 0;
  r->Serial = nextSerial_++;
  bySerial_.push_back(r);
  return r;
}

TDataRow* TDataSet::NewRow() {
  TDataRow* r = TakeRecord();
  rows_.push_back(r);
  ForgetPlacement();
  return r;
}

TDataRow* TDataSet::AddRow(std::vector<Variant>&& Values, int64_t Key) {
  TDataRow* r = NewRow();
  r->Values = std::move(Values);
  r->Key = Key;
  return r;
}

void TDataSet::AddSharedRows(std::shared_ptr<const void> Keep, std::vector<const TSharedColumn*> Columns,
                             const uint32_t* Rows, size_t Count, const int64_t* Keys) {
  // The same rows as the result before: the records made for it serve again.
  if (TakeBackRetired(Keep, Columns, Rows, Count, Keys)) return;
  sharedKeep_ = std::move(Keep);
  sharedColumns_ = std::move(Columns);
  if (Count == 0) return;
  // All the records in one block: the block of the result before when it is large
  // enough (its records are written over), else a new one.
  bool reused = false;
  if (blocks_.empty() && retired_ && retired_->Blocks.size() == 1 && retired_->BlockCap >= Count) {
    blocks_.push_back(std::move(retired_->Blocks.front()));
    retired_->Blocks.clear();
    // Its lists' room too: they pointed into the block, which is this result's now.
    if (rows_.empty() && bySerial_.empty()) {
      rows_.swap(retired_->Rows);
      bySerial_.swap(retired_->BySerial);
      rows_.clear();
      bySerial_.clear();
    }
    blockCap_ = retired_->BlockCap;
    blockUsed_ = 0;
    reused = true;
  } else if (blocks_.empty() || blockCap_ - blockUsed_ < Count) {
    blocks_.push_back(MakeRowBlock(Count));
    blockCap_ = Count;
    blockUsed_ = 0;
  }
  TDataRow* block = &blocks_.back()[blockUsed_];
  blockUsed_ += Count;
  if (rows_.empty()) {
    rowsPlaced_ = sharedPlaced_ = true;
    placedShared_.clear();
  }
  // Appended rather than resized first: the lists are not zeroed before being written.
  if (sharedPlaced_) ReserveInLargePages(placedShared_, placedShared_.size() + Count);
  ReserveInLargePages(rows_, rows_.size() + Count);
  ReserveInLargePages(bySerial_, bySerial_.size() + Count);
  const size_t firstPos = rows_.size();
  const int64_t firstSerial = nextSerial_;
  // A large result's records are memory traffic more than work: this thread and the
  // helpers write parts of the block side by side, one of them filling the lists (part 0).
  constexpr size_t kPartRows = 8192;
  constexpr int kMostParts = 16;
  const int recordParts = static_cast<int>(std::min<size_t>((Count + kPartRows - 1) / kPartRows, kMostParts));
  const size_t perPart = (Count + static_cast<size_t>(recordParts) - 1) / static_cast<size_t>(recordParts);
  std::vector<size_t> partEnd(static_cast<size_t>(recordParts), 0);
  // Records of a reused block still holding values of their own, freed here afterwards:
  // freeing values is no helper's business.
  std::vector<char> partHeld(static_cast<size_t>(recordParts), 0);
  auto fillRecords = [&](int part) {
    const size_t from = static_cast<size_t>(part) * perPart, to = std::min(Count, from + perPart);
    size_t end = 0;
    bool held = false;
    for (size_t k = from; k < to; ++k) {
      TDataRow* r = block + k;
      held = held || (reused && !r->Values.empty());
      // Its place among the records as they come, which the order usually keeps.
      r->Pos = static_cast<int>(firstPos + k);
      r->Serial = firstSerial + static_cast<int64_t>(k);
      r->Shared = static_cast<int>(Rows[k]);
      r->Key = Keys ? Keys[Rows[k]] : 0;
      end = std::max(end, static_cast<size_t>(Rows[k]) + 1);
    }
    partEnd[static_cast<size_t>(part)] = end;
    partHeld[static_cast<size_t>(part)] = held;
  };
  auto appendToLists = [&] {
    if (sharedPlaced_) placedShared_.insert(placedShared_.end(), Rows, Rows + Count);
    for (size_t k = 0; k < Count; ++k) {
      rows_.push_back(block + k);
      bySerial_.push_back(block + k);
    }
  };
  if (recordParts == 1) {
    fillRecords(0);
    appendToLists();
  } else {
    RunPartsSideBySide(recordParts + 1, [&](int part) {
      if (part == 0) appendToLists();
      else fillRecords(part - 1);
    });
  }
  nextSerial_ += static_cast<int64_t>(Count);
  size_t end = sharedEnd_;
  for (int part = 0; part < recordParts; ++part) {
    end = std::max(end, partEnd[static_cast<size_t>(part)]);
    if (!partHeld[static_cast<size_t>(part)]) continue;
    for (size_t k = static_cast<size_t>(part) * perPart, to = std::min(Count, k + perPart); k < to; ++k)
      if (!block[k].Values.empty()) std::vector<Variant>().swap(block[k].Values);
  }
  sharedEnd_ = end;
}

void TDataSet::RebaseSharedRows(std::shared_ptr<const void> Keep, std::vector<const TSharedColumn*> Columns,
                                const uint32_t* Rows, const int64_t* Keys) {
  size_t end = 0;
  ForgetPlacement();
  for (TDataRow* r : rows_) {
    if (r->Shared < 0) continue;
    const uint32_t to = Rows ? Rows[r->Shared] : static_cast<uint32_t>(r->Shared);
    r->Shared = static_cast<int>(to);
    if (Keys) r->Key = Keys[to];
    end = std::max(end, static_cast<size_t>(to) + 1);
  }
  sharedKeep_ = std::move(Keep);
  sharedColumns_ = std::move(Columns);
  sharedEnd_ = end;
  StoreChanged();
}

void TDataSet::SetRowsPending(std::vector<uint32_t> Rows, size_t Made, const int64_t* Keys) {
  KeepWindow();
  rowsPending_ = Made < Rows.size();
  pendingShared_ = rowsPending_ ? std::move(Rows) : std::vector<uint32_t>();
  pendingMade_ = Made;
  pendingKeys_ = Keys;
  order_.ForgetPlaces();
  StoreChanged();
}

void TDataSet::AddPendingRows() {
  if (pendingShared_.empty()) return;
  const std::vector<uint32_t> rows = std::move(pendingShared_);
  pendingShared_.clear();
  AddSharedRows(sharedKeep_, sharedColumns_, rows.data() + pendingMade_, rows.size() - pendingMade_, pendingKeys_);
}

void TDataSet::MakePendingRows() {
  if (order_.Sparse()) return MakeSparseRows();
  if (!rowsPending_) return;
  rowsPending_ = false;
  AddPendingRows();
  pendingShared_.clear();
}

void TDataSet::NeedPendingRows() const {
  if (!rowsPending_) return;
  auto* self = const_cast<TDataSet*>(this);
  self->MakePendingRows();
  // Records still to come kept the order plain (no filter, sort or arrangement, which
  // take them all first): the new ones follow, and the window's records keep their places.
  self->BuildOrder();
}

void TDataSet::NeedPendingRows(size_t Count) const {
  // A sparse order holds every place, its records made as they are read: a window that
  // reaches past its end (the first record shown last after a second click) made every
  // record of a large book.
  if (!rowsPending_ || order_.Sparse() || order_.Size() >= Count) return;
  const size_t left = PendingRowsKnown() ? pendingShared_.size() - pendingMade_ : 0;
  const size_t piece = std::max(Count - order_.Size(), order_.Size());
  if (piece >= left || order_.Size() != rows_.size()) return NeedPendingRows();
  auto* self = const_cast<TDataSet*>(this);
  self->AddSharedRows(sharedKeep_, sharedColumns_, pendingShared_.data() + pendingMade_, piece, pendingKeys_);
  self->pendingMade_ += piece;
  self->BuildOrder();
}

void TDataSet::ReadAllRows() const {
  // The rest read first: reading them tells how many are still to come.
  if (readRows_ != SIZE_MAX) {
    auto* self = const_cast<TDataSet*>(this);
    self->readRows_ = SIZE_MAX;
    self->ReadRemainingRows();
  }
  NeedPendingRows();
}

std::vector<Variant> TDataSet::RowValues(const TDataRow& Row) const {
  if (Row.Shared < 0) return Row.Values;
  ReadAllRows();
  std::vector<Variant> v(sharedColumns_.size());
  for (size_t i = 0; i < v.size(); ++i) v[i] = sharedColumns_[i]->Value(static_cast<size_t>(Row.Shared));
  return v;
}

bool TDataSet::CanSortPending() const {
  return (!SortKeys.empty() || order_.Sparse()) && PendingRowsKnown() && !filtered_ && !ArrangesRows() &&
         readRows_ == SIZE_MAX && sharedPlaced_ && !rows_.empty() && placedShared_.size() == rows_.size() &&
         pendingMade_ == rows_.size() && (order_.Sparse() || order_.Size() == rows_.size());
}

TDataRow* TDataSet::MakePlaceRecord(uint32_t Place, size_t Pos) {
  const uint32_t shared = pendingShared_[Place];
  TDataRow* r = TakeRecord();
  r->Shared = static_cast<int>(shared);
  r->Key = pendingKeys_ ? pendingKeys_[shared] : 0;
  r->Pos = static_cast<int>(Pos);
  sharedEnd_ = std::max(sharedEnd_, static_cast<size_t>(shared) + 1);
  return r;
}

void TDataSet::MakeSparseRows() {
  TVisibleOrder::TPlaces sparse = order_.TakePlaces();
  const size_t made = pendingMade_;
  rowsPending_ = false;
  AddSharedRows(sharedKeep_, sharedColumns_, pendingShared_.data() + made, pendingShared_.size() - made, pendingKeys_);
  pendingShared_.clear();
  // A place whose record was made already keeps it, with its serial (its bookmarks) and
  // any values of its own: the one just made for it goes unused.
  sparse.VisitMade([this](uint32_t Place, TDataRow* Row) {
    TDataRow*& at = rows_[Place];
    bySerial_[static_cast<size_t>(at->Serial - serialBase_)] = nullptr;
    at = Row;
  });
  // What the window showed passing is the record of its place now.
  for (TSlot& slot : window_)
    if (slot.Passing && static_cast<size_t>(slot.Passing->Pos) < sparse.Places.size()) {
      slot.Row = rows_[sparse.Places[static_cast<size_t>(slot.Passing->Pos)]];
      slot.Passing.reset();
    }
  // The same order, whole; the places are renumbered by whoever builds the order next.
  std::vector<TDataRow*>& order = order_.Records();
  ReserveInLargePages(order, sparse.Places.size());
  for (const uint32_t place : sparse.Places) order.push_back(rows_[place]);
  if (TSortMemo* m = sortMemo_.get(); m && !m->SortedPlaces.empty()) {
    ReserveInLargePages(m->Sorted, m->SortedPlaces.size());
    for (const uint32_t place : m->SortedPlaces) m->Sorted.push_back(rows_[place]);
    std::vector<uint32_t>().swap(m->SortedPlaces);
    m->InputWasStore = true;
  }
}

void TDataSet::MakeSparseRowsAsShown() {
  // A sort that served before still serves: the records and their order are those shown.
  const bool memo = sortMemo_ && sortMemo_->Version == storeVersion_;
  MakeSparseRows();
  RenumberRows();
  if (memo) sortMemo_->Version = storeVersion_;
}

void TDataSet::BuildOrder() {
  KeepWindow();
  // The records to come sorted by their shared rows, none made for it: each is made when
  // shown (a large book's first click made a million).
  if (CanSortPending()) {
    SortPendingRows();
    RenumberRows();
    if (sortMemo_) sortMemo_->Version = storeVersion_;
    return;
  }
  // Any other order takes every record, in the order shown until it is built.
  if (order_.Sparse()) MakeSparseRows();
  std::vector<TDataRow*>& order = order_.Records();
  // The order as it stood, for a filter handler, a sort key or an arrangement that raises
  // part-way: the records kept their places in it, and the plain order takes in the
  // records made meanwhile. A half-built order held records twice, or lost some, and
  // their places pointed past it.
  const bool plain = order.size() == rows_.size() && (rowsPlaced_ || order == rows_);
  std::vector<TDataRow*> before;
  before.swap(order);
  auto keep = OnFailure([&] {
    if (plain) order = rows_;
    else order.swap(before);
    RenumberRows();
  });
  // Made here rather than through NeedPendingRows, whose own order the filter would
  // have run over first.
  if (filtered_ || !SortKeys.empty() || ArrangesRows()) MakePendingRows();
  if (filtered_) {
    for (TDataRow* r : rows_)
      if (RecordFilter(r)) order.push_back(r);
  } else {
    CopyInLargePages(order, rows_);
  }
  if (SortKeys.empty()) sortMemo_.reset();
  else SortRows();
  ArrangeRows(order);
  RenumberRows();
  if (sortMemo_) sortMemo_->Version = storeVersion_;
}

void TDataSet::MoveStoredRows(const std::vector<TDataRow*>& Rows, TDataRow* Before) {
  NeedPendingRows();
  // A whole book may be moved at once: one look-up per row, not a scan.
  const std::unordered_set<TDataRow*> moving(Rows.begin(), Rows.end());
  std::vector<TDataRow*> kept;
  kept.reserve(rows_.size());
  for (TDataRow* r : rows_)
    if (!moving.count(r)) kept.push_back(r);
  auto at = std::find(kept.begin(), kept.end(), Before);
  kept.insert(at, Rows.begin(), Rows.end());
  rows_.swap(kept);
  ForgetPlacement();
  StoreChanged();
}

void TDataSet::RenumberRows() {
  if (order_.Sparse()) {
    // Its places to come have no record yet: each made gets its place when it is.
    for (TDataRow* r : rows_) r->Pos = -1;
    order_.VisitMade([](size_t Pos, TDataRow* Row) { Row->Pos = static_cast<int>(Pos); });
    rowsPlaced_ = false;
    StoreChanged();
    return;
  }
  const std::vector<TDataRow*>& order = order_.Records();
  const bool same = order.size() == rows_.size() && std::equal(order.begin(), order.end(), rows_.begin());
  if (!(rowsPlaced_ && same)) {
    // Every record visible: each gets its place below.
    if (order.size() != rows_.size())
      for (TDataRow* r : rows_) r->Pos = -1;
    // Records already in place are only read: a large result is not written over again.
    for (size_t i = 0; i < order.size(); ++i)
      if (order[i]->Pos != static_cast<int>(i)) order[i]->Pos = static_cast<int>(i);
  }
  rowsPlaced_ = same;
  StoreChanged();
}

void TDataSet::StoreChanged() {
  static std::atomic<uint64_t> last{0};
  storeVersion_ = ++last;
}

bool TDataSet::RecordFilter(TDataRow* row) {
  if (!filtered_) return true;
  if (filterExpr_) {
    const bool ci = filterOptions_.Contains(foCaseInsensitive);
    const bool partial = !filterOptions_.Contains(foNoPartialCompare);
    std::function<Variant(const TFilterExpr&)> eval = [&](const TFilterExpr& e) -> Variant {
      switch (e.kind) {
        case TFilterExpr::kConst: return e.value;
        case TFilterExpr::kField: {
          TField* f = FindField(e.name);
          if (!f) DatabaseErrorFmt(SFieldNotFound, {e.name}, this);
          if (f->valueIndex_ < 0 || f->fieldNo_ == 0) return Null();
          return RowValue(*row, f->valueIndex_);
        }
        case TFilterExpr::kAnd: {
          Variant a = eval(*e.args[0]);
          if (!IsNullish(a) && !a.AsBoolean()) return Variant(false);
          return Variant(!IsNullish(a) && eval(*e.args[1]).AsBoolean());
        }
        case TFilterExpr::kOr: {
          Variant a = eval(*e.args[0]);
          if (!IsNullish(a) && a.AsBoolean()) return Variant(true);
          Variant b = eval(*e.args[1]);
          return Variant(!IsNullish(b) && b.AsBoolean());
        }
        case TFilterExpr::kNot: {
          Variant a = eval(*e.args[0]);
          return Variant(!IsNullish(a) && !a.AsBoolean());
        }
        case TFilterExpr::kIsNull: return Variant(IsNullish(eval(*e.args[0])) != e.negate);
        case TFilterExpr::kLike: {
          Variant a = eval(*e.args[0]), b = eval(*e.args[1]);
          if (IsNullish(a) || IsNullish(b)) return Variant(false);
          return Variant(MatchLikePattern(VarToStr(a), VarToStr(b)) != e.negate);
        }
        case TFilterExpr::kIn: {
          Variant a = eval(*e.args[0]);
          if (IsNullish(a)) return Variant(false);
          bool found = false;
          for (size_t i = 1; i < e.args.size() && !found; ++i) {
            Variant b = eval(*e.args[i]);
            found = !IsNullish(b) && CompareMixed(a, b, ci) == 0;
          }
          return Variant(found != e.negate);
        }
        case TFilterExpr::kCmp: {
          Variant a = eval(*e.args[0]), b = eval(*e.args[1]);
          if (IsNullish(a) || IsNullish(b)) return Variant(false);
          // "abc*" compares the beginning of the text.
          if (partial && (e.op == "=" || e.op == "<>") && VarIsStr(b)) {
            AnsiString k = VarToStr(b);
            if (!k.empty() && k.back() == '*') {
              k.pop_back();
              AnsiString s = VarToStr(a).substr(0, k.size());
              bool eq = ci ? AnsiSameText(s, k) : s == k;
              return Variant(eq == (e.op == "="));
            }
          }
          const int c = CompareMixed(a, b, ci);
          if (e.op == "=") return Variant(c == 0);
          if (e.op == "<>") return Variant(c != 0);
          if (e.op == "<") return Variant(c < 0);
          if (e.op == ">") return Variant(c > 0);
          if (e.op == "<=") return Variant(c <= 0);
          return Variant(c >= 0);
        }
      }
      return Null();
    };
    Variant r = eval(*filterExpr_);
    if (IsNullish(r) || !r.AsBoolean()) return false;
  }
  if (onFilterRecord_) {
    TDataSetState saved = SetTempState(dsFilter);
    TDataRow* savedRow = filterRow_;
    filterRow_ = row;
    bool accept = true;
    auto done = Finally([&] {
      filterRow_ = savedRow;
      RestoreState(saved);
    });
    onFilterRecord_(this, accept);
    return accept;
  }
  return true;
}

void TDataSet::ReorderRows() {
  if (!Active()) return;
  TGoneWatch alive(WalkGuard());
  CheckBrowseMode();
  if (alive.Gone()) return;
  TDataRow* cur = CurrentRow();
  const int oldPos = cur ? cur->Pos : 0;
  BuildOrder();
  if (cur && cur->Pos >= 0) FillWindow(cur->Pos, activeRecord_);
  else FillWindow(std::min(oldPos, static_cast<int>(order_.Size()) - 1), activeRecord_);
  bof_ = eof_ = order_.Empty();
  RecordsChanged(4, -1);
  if (!alive.Gone()) DataEvent(deDataSetChange, 0);
}

TDataRow* TDataSet::ShownRow() const {
  if (activeRecord_ < 0 || activeRecord_ >= static_cast<int>(window_.size())) return nullptr;
  return window_[activeRecord_].Row;
}

TDataRow* TDataSet::CurrentRow() const {
  if (!ShownRow()) return nullptr;
  auto* self = const_cast<TDataSet*>(this);
  return self->KeepShown(self->window_[activeRecord_]);
}

void TDataSet::ShowPlace(TSlot& Slot, size_t Pos) {
  if (TDataRow* r = order_.MadeAt(Pos)) {
    Slot.Row = r;
    Slot.Passing.reset();
    return;
  }
  if (!Slot.Passing) Slot.Passing = std::make_unique<TDataRow>();
  TDataRow& r = *Slot.Passing;
  r.Shared = static_cast<int>(pendingShared_[order_.PlaceAt(Pos)]);
  r.Pos = static_cast<int>(Pos);
  // Neither a serial nor a key: nothing names a passing record (a bookmark, a refresh and
  // a detail take the one kept), and the key's look-up at a random place was a cache miss
  // at every step of a walk.
  r.Serial = 0;
  r.Key = 0;
  Slot.Row = &r;
}

TDataRow* TDataSet::KeepShown(TSlot& Slot) {
  if (!Slot.Passing) return Slot.Row;
  const size_t pos = static_cast<size_t>(Slot.Passing->Pos);
  // Made by the order it was shown from (which may make every record to come, the
  // window's passing ones becoming theirs). A window an order forgot without refilling it
  // keeps its copy, as it kept the records made for that order.
  if (order_.Sparse() && pos < order_.Size() &&
      pendingShared_[order_.PlaceAt(pos)] == static_cast<uint32_t>(Slot.Passing->Shared)) {
    TDataRow* r = order_.At(pos);
    Slot.Passing.reset();
    Slot.Row = r;
  }
  return Slot.Row;
}

void TDataSet::KeepWindow() {
  for (TSlot& slot : window_) KeepShown(slot);
}

// --- The window

void TDataSet::ClearWindow() {
  window_.clear();
  activeRecord_ = 0;
}

void TDataSet::FillWindow(int pos, int activeIndex) {
  window_.clear();
  // A window reaching past the records made so far takes the rest in first.
  NeedPendingRows(static_cast<size_t>(std::max(pos, 0)) + static_cast<size_t>(std::max(bufferCount_, 1)));
  const int n = static_cast<int>(order_.Size());
  if (n == 0 || bufferCount_ <= 0) {
    activeRecord_ = 0;
    return;
  }
  pos = std::clamp(pos, 0, n - 1);
  activeIndex = std::clamp(activeIndex, 0, bufferCount_ - 1);
  int before = std::min(activeIndex, pos);
  int after = std::min(bufferCount_ - 1 - before, n - 1 - pos);
  before += std::min(bufferCount_ - (before + after + 1), pos - before);
  window_.resize(before + after + 1);
  for (int i = 0; i < before + after + 1; ++i) ShowPlace(window_[i], static_cast<size_t>(pos - before + i));
  activeRecord_ = before;
  // The values a window shows lie apart in shared storage, each read a load missed as
  // its row is drawn: asked for together here, the loads overlap.
  for (const TSlot& slot : window_)
    if (slot.Row->Shared >= 0)
      for (const TSharedColumn* c : sharedColumns_) c->Prefetch(static_cast<size_t>(slot.Row->Shared));
  // Calculated once the window is whole: a handler that raises leaves it so, and the
  // controls that show it are told where it stands before the error goes on.
  auto tell = OnFailure([this] { DataEvent(deDataSetChange, 0); });
  for (TSlot& slot : window_) CalculateFields(slot);
}

bool TDataSet::WindowNext() {
  if (window_.empty()) return false;
  int next = 0;
  if (window_.back().Row) next = window_.back().Row->Pos + 1;
  // A new record at the bottom is followed by the one it was inserted at, which a full
  // window let go of.
  else if (state_ == dsInsert && insertBefore_ && insertBefore_->Pos >= 0) next = insertBefore_->Pos;
  else return false;
  NeedPendingRows(static_cast<size_t>(next) + 1);
  if (next >= static_cast<int>(order_.Size())) return false;
  TSlot s;
  ShowPlace(s, static_cast<size_t>(next));
  CalculateFields(s);
  if (static_cast<int>(window_.size()) >= bufferCount_) {
    window_.erase(window_.begin());
    if (editSlot_ >= 0) --editSlot_;
  }
  window_.push_back(std::move(s));
  return true;
}

bool TDataSet::WindowPrior() {
  if (window_.empty() || !window_.front().Row) return false;
  const int prior = window_.front().Row->Pos - 1;
  if (prior < 0) return false;
  TSlot s;
  ShowPlace(s, static_cast<size_t>(prior));
  CalculateFields(s);
  if (static_cast<int>(window_.size()) >= bufferCount_) window_.pop_back();
  window_.insert(window_.begin(), std::move(s));
  if (editSlot_ >= 0) ++editSlot_;
  return true;
}

void TDataSet::UpdateBufferCount() {
  if (!Active()) return;
  int maxCount = 1;
  for (TDataSource* ds : dataSources_)
    for (TDataLink* l : ds->dataLinks_) maxCount = std::max(maxCount, l->bufferCount_);
  SetBufferCount(maxCount);
}

void TDataSet::SetBufferCount(int Value) {
  if (Value == bufferCount_) return;
  bufferCount_ = Value;
  // Shrink from the end, then from the start, keeping the current record.
  while (static_cast<int>(window_.size()) > bufferCount_) {
    if (static_cast<int>(window_.size()) - 1 > activeRecord_) {
      window_.pop_back();
    } else {
      window_.erase(window_.begin());
      --activeRecord_;
      if (editSlot_ >= 0) --editSlot_;
    }
  }
  // Grow with the following records, then the preceding ones.
  while (static_cast<int>(window_.size()) < bufferCount_ && WindowNext()) {}
  while (static_cast<int>(window_.size()) < bufferCount_ && WindowPrior()) ++activeRecord_;
  for (TDataSource* ds : dataSources_)
    for (TDataLink* l : ds->dataLinks_)
      if (l->active_) l->UpdateRange();
}

// --- Calculated fields

void TDataSet::CalculateFields(TSlot& slot) {
  if (calcFieldCount_ == 0) return;
  slot.Calc.assign(calcFieldCount_, Null());
  TSlot* saved = calcSlot_;
  TDataSetState savedState = SetTempState(dsCalcFields);
  calcSlot_ = &slot;
  auto done = Finally([&] {
    calcSlot_ = saved;
    RestoreState(savedState);
  });
  for (TField* f : fields_->List()) {
    if (f->FieldKind() != fkLookup || f->valueIndex_ < 0) continue;
    TDataSet* l = f->LookupDataSet();
    if (!l || !l->Active()) continue;
    std::vector<TField*> keys = GetFieldList(f->KeyFields());
    Variant kv;
    if (keys.size() == 1) {
      kv = keys[0]->AsVariant();
    } else {
      std::vector<Variant> vs;
      for (TField* k : keys) vs.push_back(k->AsVariant());
      kv = VarArrayOf(vs);
    }
    slot.Calc[f->valueIndex_] = l->Lookup(f->LookupKeyFields(), kv, f->LookupResultField());
  }
  if (OnCalcFields) OnCalcFields(this);
}

// --- Field values

const Variant& TDataSet::FieldValue(const TField* Field) const {
  static const Variant null = Null();
  const int idx = Field->valueIndex_;
  if (idx < 0) return null;
  const bool calc = Field->fieldNo_ == 0;
  if (instantReadRow_ && !calc) return RowValue(*instantReadRow_, idx);
  const TSlot* slot = nullptr;
  int slotIndex = activeRecord_;
  switch (state_) {
    case dsCalcFields:
      slot = calcSlot_;
      slotIndex = -1;
      for (int i = 0; i < static_cast<int>(window_.size()); ++i)
        if (&window_[i] == calcSlot_) slotIndex = i;
      break;
    case dsFilter:
      if (calc || !filterRow_) return null;
      return RowValue(*filterRow_, idx);
    case dsOldValue: {
      if (calc) break;
      TDataRow* r = ShownRow();
      return r ? RowValue(*r, idx) : null;
    }
    default: break;
  }
  if (!slot) {
    if (slotIndex < 0 || slotIndex >= static_cast<int>(window_.size())) return null;
    slot = &window_[slotIndex];
  }
  if (calc) return idx < static_cast<int>(slot->Calc.size()) ? slot->Calc[idx] : null;
  if (slotIndex >= 0 && slotIndex == editSlot_) return editValues_[idx];
  if (!slot->Row) return null;
  return RowValue(*slot->Row, idx);
}

void TDataSet::SetFieldValue(TField* Field, const Variant& Value) {
  // Its fields unbound, a closed data set would name the field as missing.
  CheckActive();
  const int idx = Field->valueIndex_;
  if (idx < 0) DatabaseErrorFmt(SFieldNotFound, {Field->FieldName()}, this);
  const bool calc = Field->fieldNo_ == 0;
  if (state_ == dsCalcFields) {
    if (!calc || !calcSlot_) DatabaseError(SNotEditing, this);
    calcSlot_->Calc[idx] = Value;
    return;
  }
  if (!IsEditState(state_)) DatabaseError(SNotEditing, this);
  if (editSlot_ < 0 || editSlot_ >= static_cast<int>(window_.size())) DatabaseError(SNotEditing, this);
  if (calc) {
    if (Field->FieldKind() == fkLookup) {
      // A lookup value is set through its key fields.
      TDataSet* l = Field->LookupDataSet();
      if (l && l->Active()) {
        Variant key = l->Lookup(Field->LookupResultField(), Value, Field->LookupKeyFields());
        std::vector<TField*> keys = GetFieldList(Field->KeyFields());
        // Each key set tells the controls, which may free the data set.
        TGoneWatch alive(WalkGuard());
        for (size_t i = 0; i < keys.size() && !alive.Gone(); ++i)
          keys[i]->SetAsVariant(keys.size() == 1 ? key : key.IsArray() ? key[static_cast<int>(i)] : Null());
        if (alive.Gone()) return;
      }
    }
    window_[editSlot_].Calc.resize(calcFieldCount_);
    window_[editSlot_].Calc[idx] = Value;
    DataEvent(deFieldChange, reinterpret_cast<NativeInt>(Field));
    return;
  }
  if (Field->ReadOnly() && state_ != dsSetKey) DatabaseErrorFmt(SFieldReadOnly, {Field->DisplayName()}, this);
  Variant old = editValues_[idx];
  editValues_[idx] = Value;
  TGoneWatch alive(WalkGuard());
  {
    auto undo = OnFailure([&] {
      if (!alive.Gone()) editValues_[idx] = old;
    });
    Field->Validate();
  }
  if (!alive.Gone()) DataEvent(deFieldChange, reinterpret_cast<NativeInt>(Field));
}

// --- Events and state

void TDataSet::DataEvent(TDataEvent Event, NativeInt Info) {
  switch (Event) {
    case deFieldChange: {
      TField* f = reinterpret_cast<TField*>(Info);
      if (f->FieldKind() == fkData || f->FieldKind() == fkInternalCalc) modified_ = true;
      TGoneWatch alive(WalkGuard());
      f->Change();
      if (alive.Gone()) return;
      if (autoCalcFields_ && editSlot_ >= 0 && editSlot_ < static_cast<int>(window_.size()) && calcFieldCount_ > 0 &&
          state_ != dsCalcFields)
        CalculateFields(window_[editSlot_]);
      break;
    }
    case dePropertyChange: fieldDefs_->SetUpdated(false); break;
    default: break;
  }
  if (!ControlsDisabled() && state_ != dsBlockRead) {
    WalkNotified(WalkGuard(), dataSources_, [&](TDataSource* ds) { ds->DataEvent(Event, Info); });
  } else if ((Event == deUpdateState && state_ == dsInactive) || Event == deLayoutChange) {
    enableEvent_ = deLayoutChange;
  }
}

void TDataSet::SetState(TDataSetState Value) {
  if (state_ == Value) return;
  state_ = Value;
  modified_ = false;
  DataEvent(deUpdateState, 0);
}

TDataSetState TDataSet::SetTempState(TDataSetState Value) {
  TDataSetState old = state_;
  state_ = Value;
  return old;
}

void TDataSet::RestoreState(TDataSetState Value) { state_ = Value; }

void TDataSet::DisabledStateChanged(bool enabled) {
  WalkNotified(WalkGuard(), dataSources_, [&](TDataSource* ds) {
    if (ds->state_ != dsInactive) ds->NotifyDataLinks(deDisabledStateChange, enabled ? 1 : 0);
  });
}

void TDataSet::DisableControls() {
  if (!disableCount_.Locked()) {
    disableState_ = state_;
    enableEvent_ = deDataSetChange;
  }
  if (disableCount_.Begin()) DisabledStateChanged(false);
}

void TDataSet::EnableControls() {
  if (!disableCount_.End()) return;
  TGoneWatch alive(WalkGuard());
  DisabledStateChanged(true);
  if (alive.Gone()) return;
  if (disableState_ != state_) DataEvent(deUpdateState, 0);
  if (!alive.Gone() && disableState_ != dsInactive && state_ != dsInactive) DataEvent(enableEvent_, 0);
}

void TDataSet::DoBeforeScroll() {
  if (!scrollHold_.Locked()) DoEvent(BeforeScroll);
}

void TDataSet::DoAfterScroll() {
  if (scrollHold_.Locked()) heldScrolled_ = true;
  else DoEvent(AfterScroll);
}

void TDataSet::HoldScrollEvents() {
  if (!scrollHold_.Begin()) return;
  heldAt_ = Active() ? Bookmark() : TBookmarkStr();
  heldScrolled_ = false;
}

void TDataSet::ReleaseScrollEvents() {
  if (!scrollHold_.End()) return;
  const bool scrolled = heldScrolled_;
  heldScrolled_ = false;
  if (scrolled && Active() && Bookmark() != heldAt_) DoEvent(AfterScroll);
}

bool TDataSet::ResumeAfterHandler() {
  if (!Active()) return false;
  if (state_ != dsBrowse) CheckBrowseMode();
  return state_ == dsBrowse;
}

void TDataSet::CheckOperation(const std::function<void()>& Op, const TDataSetErrorEvent& ErrorEvent) {
  while (true) {
    try {
      Op();
      return;
    } catch (EDatabaseError& e) {
      TDataAction action = daFail;
      if (ErrorEvent) ErrorEvent(this, &e, action);
      if (action == daFail) throw;
      if (action == daAbort) Abort();
    }
  }
}

// --- Navigation

void TDataSet::First() {
  TGoneWatch alive(WalkGuard());
  CheckBrowseMode();
  if (alive.Gone()) return;
  DoBeforeScroll();
  if (alive.Gone() || !ResumeAfterHandler()) return;
  FillWindow(0, 0);
  bof_ = true;
  eof_ = order_.Empty();
  DataEvent(deDataSetChange, 0);
  if (!alive.Gone()) DoAfterScroll();
}

void TDataSet::Last() {
  TGoneWatch alive(WalkGuard());
  CheckBrowseMode();
  if (alive.Gone()) return;
  // A sparse order knows its last place: the window makes what it shows.
  if (!order_.Sparse()) NeedPendingRows();
  DoBeforeScroll();
  if (alive.Gone() || !ResumeAfterHandler()) return;
  if (!order_.Sparse()) NeedPendingRows();
  FillWindow(static_cast<int>(order_.Size()) - 1, bufferCount_ - 1);
  eof_ = true;
  bof_ = order_.Empty();
  DataEvent(deDataSetChange, 0);
  if (!alive.Gone()) DoAfterScroll();
}

int TDataSet::MoveBy(int Distance) {
  TGoneWatch alive(WalkGuard());
  CheckBrowseMode();
  if (alive.Gone()) return 0;
  int result = 0;
  DoBeforeScroll();
  if (alive.Gone() || !ResumeAfterHandler()) return 0;
  if ((Distance > 0 && !eof_) || (Distance < 0 && !bof_)) {
    bof_ = eof_ = false;
    int scroll = 0;
    auto done = Finally([&] {
      if (!alive.Gone()) DataEvent(deDataSetScroll, scroll);
      if (!alive.Gone()) DoAfterScroll();
    });
    while (Distance > 0) {
      if (activeRecord_ < static_cast<int>(window_.size()) - 1) {
        ++activeRecord_;
      } else {
        const bool full = static_cast<int>(window_.size()) >= bufferCount_;
        if (!WindowNext()) {
          eof_ = true;
          break;
        }
        if (full) --scroll;
        else ++activeRecord_;
      }
      --Distance;
      ++result;
    }
    while (Distance < 0) {
      if (activeRecord_ > 0) {
        --activeRecord_;
      } else {
        const bool full = static_cast<int>(window_.size()) >= bufferCount_;
        if (!WindowPrior()) {
          bof_ = true;
          break;
        }
        if (full) ++scroll;
        // A window that grew keeps the new record at index 0, the active one.
      }
      ++Distance;
      --result;
    }
  }
  return result;
}

int TDataSet::RecordCount() const {
  CheckActive();
  // The records to come keep the order plain: they follow those made. A sparse order
  // holds every place.
  if (order_.Sparse()) return static_cast<int>(order_.Size());
  if (PendingRowsKnown()) return static_cast<int>(order_.Size() + pendingShared_.size() - pendingMade_);
  NeedPendingRows();
  return static_cast<int>(order_.Size());
}

int TDataSet::RecNo() const {
  if (!Active()) return 0;
  TDataRow* r = ShownRow();
  if (r) return r->Pos + 1;
  if (state_ == dsInsert && editSlot_ >= 0) {
    // The new record takes the place of the one it was inserted before, which a full
    // window may have let go of.
    if (insertBefore_ && insertBefore_->Pos >= 0) return insertBefore_->Pos + 1;
    return static_cast<int>(order_.Size()) + 1;
  }
  return 0;
}

void TDataSet::SetRecNo(int Value) {
  TGoneWatch alive(WalkGuard());
  CheckBrowseMode();
  if (alive.Gone()) return;
  NeedPendingRows(static_cast<size_t>(std::max(Value, 0)));
  const int n = static_cast<int>(order_.Size());
  if (Value < 1 || Value > n || Value == RecNo()) return;
  TDataRow* cur = ShownRow();
  const int target = Value - 1;
  if (cur && !window_.empty() && window_.front().Row && window_.back().Row && target >= window_.front().Row->Pos &&
      target <= window_.back().Row->Pos) {
    MoveBy(target - cur->Pos);
    return;
  }
  GotoRow(order_.At(static_cast<size_t>(target)), true);
}

bool TDataSet::IsEmpty() const { return window_.empty(); }

void TDataSet::GotoRow(TDataRow* row, bool center) {
  TGoneWatch alive(WalkGuard());
  CheckBrowseMode();
  if (alive.Gone()) return;
  // The handler may refresh the records: the one to go to is found again.
  const int64_t serial = row->Serial;
  DoBeforeScroll();
  if (alive.Gone() || !ResumeAfterHandler()) return;
  row = RowOfSerial(serial);
  if (!row || row->Pos < 0) return;
  FillWindow(row->Pos, center ? (bufferCount_ - 1) / 2 : activeRecord_);
  bof_ = eof_ = false;
  DataEvent(deDataSetChange, 0);
  if (!alive.Gone()) DoAfterScroll();
}

void TDataSet::Resync(TResyncMode Mode) {
  CheckNotInRecordEvent();
  TDataRow* cur = CurrentRow();
  const int pos = cur ? cur->Pos : activeRecord_;
  FillWindow(pos, Mode.Contains(rmCenter) ? (bufferCount_ - 1) / 2 : activeRecord_);
  if (order_.Empty()) bof_ = eof_ = true;
  DataEvent(deDataSetChange, 0);
}

void TDataSet::Refresh() {
  TGoneWatch alive(WalkGuard());
  CheckBrowseMode();
  if (alive.Gone()) return;
  DoEvent(BeforeRefresh);
  if (alive.Gone() || !ResumeAfterHandler()) return;
  TDataRow* cur = CurrentRow();
  const int64_t key = cur ? cur->Key : 0;
  const int64_t serial = cur ? cur->Serial : 0;
  const int pos = cur ? cur->Pos : 0;
  // A bookmark names its record for as long as the data set stays open: the records read
  // again that carry a key keep the bookmarks they had.
  std::unordered_map<int64_t, int64_t> serialOfKey;
  for (const TDataRow* r : rows_)
    if (r->Key != 0) serialOfKey.emplace(r->Key, r->Serial);
  order_.VisitMadeForPlaces([&](TDataRow* r) {
    if (r->Key != 0) serialOfKey.emplace(r->Key, r->Serial);
  });
  window_.clear();
  {
    // A reading or an order that raises leaves the records it has shown from the first.
    auto shown = OnFailure([&] {
      FillWindow(0, 0);
      bof_ = eof_ = order_.Empty();
      RecordsChanged(4, -1);
      DataEvent(deDataSetChange, 0);
    });
    InternalRefresh();
    // A record read again among those still to come would take its serial only once made,
    // too late for a bookmark of it kept before ("Record not found"): where one of them was
    // made before, they are made first.
    if (rowsPending_ && !serialOfKey.empty()) {
      size_t found = 0;
      for (const TDataRow* r : rows_) found += r->Key != 0 && serialOfKey.count(r->Key);
      if (found < serialOfKey.size()) MakePendingRows();
    }
    KeepSerials(serialOfKey);
    BuildOrder();
  }
  int newPos = pos;
  auto find = [&] {
    // The record itself, where the reading kept it (records without a key, as an
    // in-memory data set's): found by its place, it was another once a filter that now
    // refuses a record before it had taken that one out.
    if (TDataRow* r = RowOfSerial(serial); serial != 0 && r && r->Pos >= 0) {
      newPos = r->Pos;
      return true;
    }
    if (key == 0) return false;
    // (Of a sparse order, the records made: those to come are looked for below.)
    for (size_t i = 0; i < order_.Size(); ++i)
      if (TDataRow* r = order_.MadeAt(i); r && r->Key == key) {
        newPos = r->Pos;
        return true;
      }
    return false;
  };
  // The record may lie among those still to come.
  if (!find() && key != 0 && rowsPending_) {
    NeedPendingRows();
    find();
  }
  FillWindow(newPos, activeRecord_);
  bof_ = eof_ = order_.Empty();
  RecordsChanged(4, -1);
  if (alive.Gone()) return;
  DataEvent(deDataSetChange, 0);
  if (!alive.Gone()) DoEvent(AfterRefresh);
}

void TDataSet::KeepSerials(const std::unordered_map<int64_t, int64_t>& SerialOfKey) {
  if (SerialOfKey.empty()) return;
  int64_t lowest = serialBase_;
  bool kept = false;
  for (TDataRow* r : rows_) {
    auto it = r->Key != 0 ? SerialOfKey.find(r->Key) : SerialOfKey.end();
    if (it == SerialOfKey.end()) continue;
    kept = kept || it->second != r->Serial;
    r->Serial = it->second;
    lowest = std::min(lowest, it->second);
  }
  if (!kept) return;
  // The records new to the reading keep the serials they were made with, never given
  // before: a bookmark of a record gone names none. (Numbered again from where the
  // reading began, they took the serials of records taken back from the result before.)
  serialBase_ = lowest;
  bySerial_.assign(static_cast<size_t>(nextSerial_ - serialBase_), nullptr);
  for (TDataRow* r : rows_) bySerial_[static_cast<size_t>(r->Serial - serialBase_)] = r;
}

// --- Bookmarks

TBookmarkStr TDataSet::Bookmark() const {
  // While an in-memory table offers another record for reading, that record is the one
  // its reader marks.
  TDataRow* r = instantReadRow_ ? instantReadRow_ : CurrentRow();
  if (!r) return TBookmarkStr();
  TBookmarkStr b(8, '\0');
  for (int i = 0; i < 8; ++i) b[i] = static_cast<char>((r->Serial >> (56 - 8 * i)) & 0xFF);
  return b;
}

TDataRow* TDataSet::RowOfBookmark(const TBookmark& b) const {
  if (b.size() != 8) return nullptr;
  int64_t serial = 0;
  for (int i = 0; i < 8; ++i) serial = (serial << 8) | static_cast<unsigned char>(b[i]);
  return RowOfSerial(serial);
}

TDataRow* TDataSet::RowOfSerial(int64_t Serial) const {
  if (Serial < serialBase_ || Serial - serialBase_ >= static_cast<int64_t>(bySerial_.size())) return nullptr;
  return bySerial_[static_cast<size_t>(Serial - serialBase_)];
}

int TDataSet::RowIndexOfBookmark(const TBookmark& b) const {
  TDataRow* r = RowOfBookmark(b);
  return r ? r->Pos : -1;
}

void TDataSet::GotoBookmark(const TBookmark& Value) {
  CheckActive();
  TDataRow* r = RowOfBookmark(Value);
  if (!r || r->Pos < 0) DatabaseError(SRecordNotFound, this);
  GotoRow(r, true);
}

int TDataSet::CompareBookmarks(const TBookmark& Bookmark1, const TBookmark& Bookmark2) const {
  if (Bookmark1.empty() || Bookmark2.empty()) {
    if (Bookmark1.empty() && Bookmark2.empty()) return 0;
    return Bookmark1.empty() ? -1 : 1;
  }
  const int a = RowIndexOfBookmark(Bookmark1), b = RowIndexOfBookmark(Bookmark2);
  if (a == b) return Bookmark1 == Bookmark2 ? 0 : (Bookmark1 < Bookmark2 ? -1 : 1);
  return a < b ? -1 : 1;
}

bool TDataSet::BookmarkValid(const TBookmark& Value) const {
  TDataRow* r = RowOfBookmark(Value);
  return r && r->Pos >= 0;
}

// --- Searching

bool TDataSet::Locate(const AnsiString& KeyFields, const Variant& KeyValues, TLocateOptions Options) {
  CheckBrowseMode();
  NeedPendingRows();
  std::vector<TField*> keys = GetFieldList(KeyFields);
  std::vector<Variant> values;
  if (keys.size() == 1 && !KeyValues.IsArray()) {
    values.push_back(KeyValues);
  } else {
    const int lo = VarArrayLowBound(KeyValues, 1);
    for (size_t i = 0; i < keys.size(); ++i) values.push_back(KeyValues[lo + static_cast<int>(i)]);
  }
  const bool ci = Options.Contains(loCaseInsensitive), partial = Options.Contains(loPartialKey);
  auto matches = [&](TDataRow* row) {
    for (size_t i = 0; i < keys.size(); ++i) {
      TField* f = keys[i];
      const Variant& key = values[i];
      if (f->valueIndex_ < 0 || f->fieldNo_ == 0) return false;
      const Variant& v = RowValue(*row, f->valueIndex_);
      if (IsNullish(key) || IsNullish(v)) {
        if (IsNullish(key) != IsNullish(v)) return false;
        continue;
      }
      if (v.StrData() || v.WideStrData()) {
        AnsiString s = VarToStr(v), k = VarToStr(key);
        if (partial && s.size() > k.size()) s.resize(k.size());
        if (ci ? !AnsiSameText(s, k) : s != k) return false;
        continue;
      }
      Variant kc;
      try {
        kc = f->Canonical(key);
      } catch (Exception&) {
        return false;
      }
      if (CompareMixed(v, kc, false) != 0) return false;
    }
    return true;
  };
  for (TDataRow* row : order_.Records())
    if (matches(row)) {
      GotoRow(row, true);
      return true;
    }
  return false;
}

Variant TDataSet::Lookup(const AnsiString& KeyFields, const Variant& KeyValues, const AnsiString& ResultFields) {
  if (!Active()) return Null();
  NeedPendingRows();
  std::vector<TField*> keys = GetFieldList(KeyFields);
  std::vector<TField*> results = GetFieldList(ResultFields);
  std::vector<Variant> values;
  if (keys.size() == 1 && !KeyValues.IsArray()) {
    values.push_back(KeyValues);
  } else {
    const int lo = VarArrayLowBound(KeyValues, 1);
    for (size_t i = 0; i < keys.size(); ++i) values.push_back(KeyValues[lo + static_cast<int>(i)]);
  }
  for (TDataRow* row : order_.Records()) {
    bool ok = true;
    for (size_t i = 0; i < keys.size() && ok; ++i) {
      TField* f = keys[i];
      if (f->valueIndex_ < 0 || f->fieldNo_ == 0) return Null();
      const Variant& v = RowValue(*row, f->valueIndex_);
      if (IsNullish(v) || IsNullish(values[i])) ok = IsNullish(v) && IsNullish(values[i]);
      else ok = CompareMixed(v, values[i], false) == 0;
    }
    if (!ok) continue;
    auto valueOf = [&](TField* f) -> Variant {
      if (f->valueIndex_ < 0 || f->fieldNo_ == 0) return Null();
      return RowValue(*row, f->valueIndex_);
    };
    if (results.size() == 1) return valueOf(results[0]);
    std::vector<Variant> out;
    for (TField* f : results) out.push_back(valueOf(f));
    return VarArrayOf(out);
  }
  return Null();
}

// --- Editing

void TDataSet::Insert() { BeginNewRecord(false); }

void TDataSet::Append() { BeginNewRecord(true); }

void TDataSet::BeginNewRecord(bool AtEnd) {
  TGoneWatch alive(WalkGuard());
  CheckBrowseMode();
  if (alive.Gone()) return;
  CheckCanModify();
  // A new record takes its place among all of them.
  NeedPendingRows();
  DoEvent(BeforeInsert);
  if (alive.Gone()) return;
  DoBeforeScroll();
  if (alive.Gone()) return;
  // A handler that closed the data set ended the new record before it began.
  if (!ResumeAfterHandler()) Abort();
  NeedPendingRows();
  // Refused by OnNewRecord, the new record never began: the data set stays where it was.
  TDataRow* const origin = CurrentRow();
  const int originSlot = activeRecord_;
  if (AtEnd) OpenAppendSlot();
  else OpenInsertSlot();
  editSlot_ = activeRecord_;
  InitRecordValues(editValues_);
  SetState(dsInsert);
  // A handler of the state, or OnNewRecord, may end the new record itself (post, cancel,
  // move, close): what is left is theirs.
  if (alive.Gone() || state_ != dsInsert) return;
  {
    auto undo = OnFailure([&] {
      if (alive.Gone() || state_ != dsInsert) return;
      insertFrom_ = origin;
      insertFromSlot_ = originSlot;
      int pos = 0;
      const int64_t serial = DropInsertSlot(pos);
      SetState(dsBrowse);
      if (!alive.Gone() && Active()) ShowAfterInsert(serial, pos);
    });
    if (OnNewRecord) OnNewRecord(this);
  }
  if (alive.Gone() || state_ != dsInsert) return;
  modified_ = false;
  DataEvent(deDataSetChange, 0);
  if (alive.Gone()) return;
  DoEvent(AfterInsert);
  if (!alive.Gone()) DoAfterScroll();
}

void TDataSet::OpenInsertSlot() {
  insertBefore_ = CurrentRow();
  insertFrom_ = insertBefore_;
  insertFromSlot_ = activeRecord_;
  TSlot s;
  s.Calc.assign(calcFieldCount_, Null());
  if (window_.empty()) {
    window_.push_back(std::move(s));
    activeRecord_ = 0;
  } else {
    window_.insert(window_.begin() + activeRecord_, std::move(s));
    if (static_cast<int>(window_.size()) > bufferCount_) window_.pop_back();
  }
  bof_ = eof_ = false;
}

void TDataSet::OpenAppendSlot() {
  insertBefore_ = nullptr;
  // Left untouched, an append ends on the last record, after which it stood.
  insertFrom_ = nullptr;
  const int n = static_cast<int>(order_.Size());
  // The records before the new one, calculated before the window changes: a handler that
  // raises leaves it as it was.
  const int before = std::max(std::min(n, bufferCount_ - 1), 0);
  std::deque<TSlot> last(static_cast<size_t>(before));
  for (int i = 0; i < before; ++i) {
    ShowPlace(last[static_cast<size_t>(i)], static_cast<size_t>(n - before + i));
    CalculateFields(last[static_cast<size_t>(i)]);
  }
  window_ = std::move(last);
  TSlot s;
  s.Calc.assign(calcFieldCount_, Null());
  window_.push_back(std::move(s));
  activeRecord_ = static_cast<int>(window_.size()) - 1;
  insertFromSlot_ = activeRecord_;
  // The appended record stands at the end: a grid's Down on it must not append another.
  bof_ = false;
  eof_ = true;
}

int64_t TDataSet::DropInsertSlot(int& Pos) {
  TDataRow* back = insertFrom_ && insertFrom_->Pos >= 0 ? insertFrom_ : nullptr;
  if (editSlot_ >= 0 && editSlot_ < static_cast<int>(window_.size())) {
    // No record to come back to (an append's, or one a filter or an order took): a
    // neighbour stands in, the last record before an appended one.
    for (int i = editSlot_ + 1; i < static_cast<int>(window_.size()) && !back; ++i) back = window_[i].Row;
    for (int i = editSlot_ - 1; i >= 0 && !back; --i) back = window_[i].Row;
    window_.erase(window_.begin() + editSlot_);
  }
  if (!back && !order_.Empty()) back = order_.Back();
  editSlot_ = -1;
  insertFrom_ = nullptr;
  Pos = back ? back->Pos : 0;
  return back ? back->Serial : 0;
}

void TDataSet::ShowAfterInsert(int64_t Serial, int Pos) {
  // Handlers of the state ran since the record was chosen: it is found again by its serial.
  if (TDataRow* r = RowOfSerial(Serial); r && r->Pos >= 0) Pos = r->Pos;
  // On the row it had: a grid's rows stand still around an insert that came to nothing.
  FillWindow(Pos, insertFromSlot_);
  bof_ = eof_ = order_.Empty();
  DataEvent(deDataSetChange, 0);
}

void TDataSet::Edit() {
  if (state_ == dsEdit || state_ == dsInsert) return;
  if (window_.empty()) {
    Insert();
    return;
  }
  TGoneWatch alive(WalkGuard());
  CheckBrowseMode();
  if (alive.Gone()) return;
  CheckCanModify();
  DoEvent(BeforeEdit);
  if (alive.Gone()) return;
  // The handler began the edit itself, or closed or emptied the data set.
  if (state_ == dsEdit || state_ == dsInsert) return;
  if (!Active() || window_.empty() || !window_[activeRecord_].Row) Abort();
  CheckOperation([] {}, OnEditError);
  // The record written is the one kept, not the window's passing copy of it.
  editValues_ = RowValues(*CurrentRow());
  editSlot_ = activeRecord_;
  SetState(dsEdit);
  if (alive.Gone()) return;
  DataEvent(deRecordChange, 0);
  if (!alive.Gone()) DoEvent(AfterEdit);
}

void TDataSet::UpdateRecord() {
  if (!IsEditState(state_)) DatabaseError(SNotEditing, this);
  DataEvent(deUpdateRecord, 0);
}

void TDataSet::CheckRequiredFields() {
  for (TField* f : fields_->List())
    if (f->Required() && !f->ReadOnly() && f->FieldKind() == fkData && f->IsNull()) {
      TGoneWatch alive(WalkGuard());
      f->FocusControl();
      // The control that took the focus freed the data set: nothing is left to post.
      if (alive.Gone()) return;
      DatabaseErrorFmt(SFieldRequired, {f->DisplayName()}, this);
    }
}

void TDataSet::Post() {
  CheckNotInRecordEvent();
  TGoneWatch alive(WalkGuard());
  UpdateRecord();
  if (alive.Gone() || (state_ != dsEdit && state_ != dsInsert)) return;
  // A handler (of the links' check, or BeforePost) that posted, cancelled or closed has
  // ended the edit.
  DataEvent(deCheckBrowseMode, 0);
  if (alive.Gone() || (state_ != dsEdit && state_ != dsInsert)) return;
  DoEvent(BeforePost);
  if (alive.Gone() || (state_ != dsEdit && state_ != dsInsert)) return;
  CheckRequiredFields();
  if (alive.Gone()) return;
  const bool inserting = state_ == dsInsert;
  CheckOperation(
      [&] {
        std::vector<Variant> values = editValues_;
        TSlot& slot = window_[editSlot_];
        if (inserting) {
          PostedKey = 0;
          InternalPost(nullptr, true, values);
          // The new record takes its place before the record it was inserted at (at
          // the end after Append).
          TDataRow* before = insertBefore_ && insertBefore_->Pos >= 0 ? insertBefore_ : nullptr;
          const bool placed = rowsPlaced_;
          TDataRow* row = AddRow(std::move(values), PostedKey);
          if (before) {
            rows_.pop_back();
            rows_.insert(std::find(rows_.begin(), rows_.end(), before), row);
            ForgetPlacement();
            std::vector<TDataRow*>& order = order_.Records();
            order.insert(order.begin() + before->Pos, row);
            RenumberRows();
          } else {
            // Appended to both lists, every other record keeps its place: an append cost
            // as much as the records before it, each renumbered.
            std::vector<TDataRow*>& order = order_.Records();
            order.push_back(row);
            row->Pos = static_cast<int>(order.size()) - 1;
            rowsPlaced_ = placed;
            StoreChanged();
          }
          slot.Row = row;
        } else {
          // Written by the kept record's key: a passing copy has none.
          KeepShown(slot);
          InternalPost(slot.Row, false, values);
          slot.Row->Values = std::move(values);
          slot.Row->Shared = -1;
          ForgetPlacement();
          StoreChanged();
        }
      },
      OnPostError);
  editSlot_ = -1;
  editValues_.clear();
  SetState(dsBrowse);
  if (alive.Gone()) return;
  if (Active()) {
    if (inserting) eof_ = false;
    if (TDataRow* posted = CurrentRow(); posted && posted->Pos >= 0) RecordsChanged(inserting ? 0 : 1, posted->Pos);
    if (alive.Gone()) return;
    Resync({});
  }
  if (!alive.Gone()) DoEvent(AfterPost);
}

void TDataSet::Cancel() {
  CheckNotInRecordEvent();
  if (state_ != dsEdit && state_ != dsInsert) return;
  TGoneWatch alive(WalkGuard());
  DataEvent(deCheckBrowseMode, 0);
  if (alive.Gone()) return;
  DoEvent(BeforeCancel);
  if (alive.Gone()) return;
  const bool inserting = state_ == dsInsert;
  if (inserting) DoBeforeScroll();
  if (alive.Gone()) return;
  // A handler that posted, cancelled or closed has ended the edit.
  if (state_ != (inserting ? dsInsert : dsEdit)) return;
  int pos = 0;
  const int64_t serial = inserting ? DropInsertSlot(pos) : 0;
  editSlot_ = -1;
  editValues_.clear();
  SetState(dsBrowse);
  if (alive.Gone()) return;
  if (!Active()) {
    // Closed by a handler of the state: its records are gone.
  } else if (inserting) {
    ShowAfterInsert(serial, pos);
  } else {
    Resync({});
  }
  if (alive.Gone()) return;
  DoEvent(AfterCancel);
  if (inserting && !alive.Gone()) DoAfterScroll();
}

void TDataSet::Delete() {
  CheckActive();
  CheckNotInRecordEvent();
  if (state_ == dsInsert || state_ == dsSetKey) {
    Cancel();
    return;
  }
  if (window_.empty()) DatabaseError(SDataSetEmpty, this);
  // The store loses a record: a sparse order takes every record first, so that the one
  // deleted is among them.
  if (order_.Sparse()) NeedPendingRows();
  const TDataRow* target = CurrentRow();
  const int64_t serial = target ? target->Serial : 0;
  TGoneWatch alive(WalkGuard());
  DataEvent(deCheckBrowseMode, 0);
  if (alive.Gone()) return;
  DoEvent(BeforeDelete);
  if (alive.Gone()) return;
  DoBeforeScroll();
  if (alive.Gone()) return;
  // The record deleted is the one asked for: after a handler that closed the data set or
  // moved it elsewhere, none is.
  if (!Active() || !target || !CurrentRow() || CurrentRow()->Serial != serial) Abort();
  TDataRow* row = window_[activeRecord_].Row;
  // (The records still to come stay so: the one deleted is among those made.)
  CheckOperation([&] { InternalDelete(row); }, OnDeleteError);
  const int pos = row->Pos;
  window_.clear();
  if (pos >= 0) order_.Records().erase(order_.Records().begin() + pos);
  bySerial_[static_cast<size_t>(row->Serial - serialBase_)] = nullptr;
  rows_.erase(std::find(rows_.begin(), rows_.end(), row));
  ForgetPlacement();
  RenumberRows();
  editSlot_ = -1;
  editValues_.clear();
  SetState(dsBrowse);
  if (alive.Gone()) return;
  FillWindow(std::min(pos, static_cast<int>(order_.Size()) - 1), activeRecord_);
  if (order_.Empty()) bof_ = eof_ = true;
  if (pos >= 0) RecordsChanged(2, pos);
  if (alive.Gone()) return;
  DataEvent(deDataSetChange, 0);
  if (alive.Gone()) return;
  DoEvent(AfterDelete);
  if (!alive.Gone()) DoAfterScroll();
}

void TDataSet::CheckBrowseMode() {
  CheckActive();
  CheckNotInRecordEvent();
  TGoneWatch alive(WalkGuard());
  DataEvent(deCheckBrowseMode, 0);
  if (alive.Gone()) return;
  switch (state_) {
    case dsEdit:
    case dsInsert:
      UpdateRecord();
      if (alive.Gone()) return;
      // A handler of the update may have ended the edit itself.
      if (state_ != dsEdit && state_ != dsInsert) break;
      if (modified_) Post();
      else Cancel();
      break;
    case dsSetKey: Post(); break;
    default: break;
  }
}

void TDataSet::SetFields(const std::vector<Variant>& Values) {
  TGoneWatch alive(WalkGuard());
  for (size_t i = 0; i < Values.size() && !alive.Gone() && i < static_cast<size_t>(fields_->Count()); ++i) {
    TField* f = fields_->Fields(static_cast<int>(i));
    if (!Values[i].IsEmpty() && f->CanModify()) f->SetAsVariant(Values[i]);
  }
}

void TDataSet::AppendRecord(const std::vector<Variant>& Values) {
  TGoneWatch alive(WalkGuard());
  Append();
  if (!alive.Gone()) SetFields(Values);
  if (!alive.Gone()) Post();
}

void TDataSet::InsertRecord(const std::vector<Variant>& Values) {
  TGoneWatch alive(WalkGuard());
  Insert();
  if (!alive.Gone()) SetFields(Values);
  if (!alive.Gone()) Post();
}

void TDataSet::ClearFields() {
  if (!IsEditState(state_)) DatabaseError(SNotEditing, this);
  for (TField* f : fields_->List())
    if (f->FieldKind() == fkData && !f->ReadOnly()) editValues_[f->valueIndex_] = Null();
  DataEvent(deRecordChange, 0);
}

// --- Fields by name

TField* TDataSet::FieldByName(const AnsiString& FieldName) const {
  TField* f = fields_->FindField(FieldName);
  if (!f) DatabaseErrorFmt(SFieldNotFound, {FieldName}, const_cast<TDataSet*>(this));
  return f;
}

TField* TDataSet::FindField(const AnsiString& FieldName) const { return fields_->FindField(FieldName); }

std::vector<TField*> TDataSet::GetFieldList(const AnsiString& FieldNames) const {
  std::vector<TField*> r;
  int pos = 1;
  while (pos <= static_cast<int>(FieldNames.size())) {
    AnsiString name = ExtractFieldName(FieldNames, pos);
    if (!name.empty()) r.push_back(FieldByName(name));
  }
  return r;
}

void TDataSet::GetFieldList(TList* List, const AnsiString& FieldNames) const {
  for (TField* f : GetFieldList(FieldNames)) List->Add(f);
}

void TDataSet::GetFieldNames(TStrings* List) const {
  List->BeginUpdate();
  List->Clear();
  if (fields_->Count() > 0) {
    for (TField* f : fields_->List()) List->Add(f->FieldName());
  } else {
    const_cast<TFieldDefs*>(fieldDefs_)->Update();
    for (int i = 0; i < fieldDefs_->Count(); ++i) List->Add(fieldDefs_->Items(i)->Name());
  }
  List->EndUpdate();
}

Variant TDataSet::FieldValues(const AnsiString& FieldNames) const {
  if (FieldNames.find(';') == AnsiString::npos) return FieldByName(FieldNames)->AsVariant();
  std::vector<Variant> vs;
  for (TField* f : GetFieldList(FieldNames)) vs.push_back(f->AsVariant());
  return VarArrayOf(vs);
}

void TDataSet::SetFieldValues(const AnsiString& FieldNames, const Variant& Value) {
  if (FieldNames.find(';') == AnsiString::npos) {
    FieldByName(FieldNames)->SetAsVariant(Value);
    return;
  }
  std::vector<TField*> fs = GetFieldList(FieldNames);
  const int lo = VarArrayLowBound(Value, 1);
  for (size_t i = 0; i < fs.size(); ++i) fs[i]->SetAsVariant(Value[lo + static_cast<int>(i)]);
}

// --- Filtering

void TDataSet::ReorderFiltered(const std::function<void()>& Undo) {
  {
    // The order kept as it was (BuildOrder), the setting goes back with it.
    auto undo = OnFailure(Undo);
    ReorderRows();
  }
  First();
}

void TDataSet::SetFilter(const AnsiString& Value) {
  if (Active() && filtered_) CheckNotInRecordEvent();
  std::shared_ptr<TFilterExpr> e;
  if (!Trim(Value).empty()) e = ParseDataSetFilter(Value);
  AnsiString oldFilter = std::move(filter_);
  std::shared_ptr<TFilterExpr> oldExpr = std::move(filterExpr_);
  filter_ = Value;
  filterExpr_ = e;
  if (Active() && filtered_)
    ReorderFiltered([&] {
      filter_ = std::move(oldFilter);
      filterExpr_ = std::move(oldExpr);
    });
}

void TDataSet::SetFiltered(bool Value) {
  if (Value == filtered_) return;
  CheckNotInRecordEvent();
  if (Active()) CheckBrowseMode();
  filtered_ = Value;
  if (Active()) ReorderFiltered([&] { filtered_ = !Value; });
}

void TDataSet::SetFilterOptions(TFilterOptions Value) {
  if (Active() && filtered_) CheckNotInRecordEvent();
  const TFilterOptions old = filterOptions_;
  filterOptions_ = Value;
  if (Active() && filtered_) ReorderFiltered([&] { filterOptions_ = old; });
}

void TDataSet::SetOnFilterRecord(const TFilterRecordEvent& Value) {
  if (Active() && filtered_) CheckNotInRecordEvent();
  const TFilterRecordEvent old = onFilterRecord_;
  onFilterRecord_ = Value;
  if (Active() && filtered_) ReorderFiltered([&] { onFilterRecord_ = old; });
}

bool TDataSet::IsLinkedTo(TDataSource* ADataSource) const {
  TDataSet* ds = const_cast<TDataSet*>(this);
  while (ADataSource && ADataSource->DataSet()) {
    if (ADataSource->DataSet() == ds) return true;
    ADataSource = ADataSource->DataSet()->DataSource();
  }
  return false;
}

// ---------------------------------------------------------------------------------
// TClientDataSet

void TClientDataSet::CreateDataSet() {
  CheckInactive();
  kept_.clear();
  Open();
}

void TClientDataSet::EmptyDataSet() {
  CheckActive();
  Cancel();
  ClearRows();
  ReorderRows();
}

void TClientDataSet::InternalOpen() { TDataSet::InternalOpen(); }

void TClientDataSet::InternalClose() {}

// ---------------------------------------------------------------------------------
// TDataSource

TDataSource::TDataSource(TComponent* AOwner) : TComponent(AOwner) {}

void TDataSource::BeforeDestruction() {
  Destroying();
  while (!dataLinks_.empty()) dataLinks_.back()->SetDataSource(nullptr);
  SetDataSet(nullptr);
  TComponent::BeforeDestruction();
}

void TDataSource::Publish(TPublisher<TDataSource>& p) {
  p.Prop("AutoEdit", &TDataSource::AutoEdit, &TDataSource::SetAutoEdit).Default(1);
  p.Reference("DataSet", &TDataSource::DataSet, &TDataSource::SetDataSet);
  p.Prop("Enabled", &TDataSource::Enabled, &TDataSource::SetEnabled).Default(1);
  p.Event("OnDataChange", &TDataSource::OnDataChange);
  p.Event("OnStateChange", &TDataSource::OnStateChange);
  p.Event("OnUpdateData", &TDataSource::OnUpdateData);
}

void TDataSource::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == dataSet_) SetDataSet(nullptr);
}

void TDataSource::SetDataSet(TDataSet* ADataSet) {
  if (ADataSet == dataSet_) return;
  if (ADataSet && ADataSet->IsLinkedTo(this)) DatabaseError(SCircularDataLink, this);
  if (dataSet_) {
    TDataSet* old = dataSet_;
    auto& v = old->dataSources_;
    old->WalkGuard().Left(v, this);
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
    dataSet_ = nullptr;
    old->RemoveFreeNotification(this);
    old->UpdateBufferCount();
  }
  if (ADataSet) {
    ADataSet->dataSources_.push_back(this);
    dataSet_ = ADataSet;
    ADataSet->FreeNotification(this);
    ADataSet->UpdateBufferCount();
  }
  UpdateState();
}

void TDataSource::SetEnabled(bool Value) {
  enabled_ = Value;
  UpdateState();
}

void TDataSource::Edit() {
  if (autoEdit_ && dataSet_ && dataSet_->State() == dsBrowse) dataSet_->Edit();
}

bool TDataSource::IsLinkedTo(TDataSet* ADataSet) const {
  TDataSource* ds = const_cast<TDataSource*>(this);
  while (ds && ds->dataSet_) {
    if (ds->dataSet_ == ADataSet) return true;
    ds = ds->dataSet_->DataSource();
  }
  return false;
}

void TDataSource::AddDataLink(TDataLink* DataLink) {
  dataLinks_.push_back(DataLink);
  DataLink->dataSource_ = this;
  if (dataSet_) dataSet_->UpdateBufferCount();
  DataLink->UpdateState();
}

void TDataSource::RemoveDataLink(TDataLink* DataLink) {
  DataLink->dataSource_ = nullptr;
  WalkGuard().Left(dataLinks_, DataLink);
  dataLinks_.erase(std::remove(dataLinks_.begin(), dataLinks_.end(), DataLink), dataLinks_.end());
  TGoneWatch alive(WalkGuard());
  DataLink->UpdateState();
  if (!alive.Gone() && dataSet_) dataSet_->UpdateBufferCount();
}

bool TDataSource::NotifyDataLinks(TDataEvent Event, NativeInt Info) {
  // Single-record controls first, so a grid sees the values they already wrote; the
  // newest first.
  TListWalk<std::vector<TDataLink*>> links(WalkGuard(), dataLinks_, woLastToFirst);
  for (const bool single : {true, false})
    if (!links.Each([&](TDataLink* l) {
          if ((l->bufferCount_ == 1) == single) l->DataEvent(Event, Info);
        }))
      return false;
  return true;
}

void TDataSource::DataEvent(TDataEvent Event, NativeInt Info) {
  if (Event == deUpdateState) {
    UpdateState();
    return;
  }
  if (state_ == dsInactive) return;
  if (!NotifyDataLinks(Event, Info)) return;
  switch (Event) {
    case deFieldChange:
      if (OnDataChange) OnDataChange(this, reinterpret_cast<TField*>(Info));
      break;
    case deRecordChange:
    case deDataSetChange:
    case deDataSetScroll:
    case deLayoutChange:
      if (OnDataChange) OnDataChange(this, nullptr);
      break;
    case deUpdateRecord:
      if (OnUpdateData) OnUpdateData(this);
      break;
    default: break;
  }
}

void TDataSource::SetState(TDataSetState Value) {
  if (state_ == Value) return;
  const TDataSetState prior = state_;
  state_ = Value;
  TGoneWatch alive(WalkGuard());
  if (!NotifyDataLinks(deUpdateState, 0)) return;
  if (!ComponentState().Contains(csDestroying)) {
    if (OnStateChange) OnStateChange(this);
    if (!alive.Gone() && prior == dsInactive && OnDataChange) OnDataChange(this, nullptr);
  }
}

void TDataSource::UpdateState() {
  if (enabled_ && dataSet_) SetState(dataSet_->State());
  else SetState(dsInactive);
}

// ---------------------------------------------------------------------------------
// TDataLink

TDataLink::~TDataLink() {
  BeforeDestructionOnce();
  if (dataSource_) dataSource_->RemoveDataLink(this);
}

void TDataLink::BeforeDestruction() {
  // A link that goes tells nobody that it stops being active or editing: its owner may be
  // half destroyed already (it frees the link from its destructor).
  active_ = false;
  editing_ = false;
  if (dataSource_) {
    dataSourceFixed_ = false;
    dataSource_->RemoveDataLink(this);
  }
  TPersistent::BeforeDestruction();
}

TDataSet* TDataLink::DataSet() const { return dataSource_ ? dataSource_->DataSet() : nullptr; }

void TDataLink::SetDataSource(TDataSource* ADataSource) {
  if (ADataSource == dataSource_) return;
  if (dataSourceFixed_) DatabaseError(SDataSourceChange, dataSource_);
  TGoneWatch alive(walks_);
  if (dataSource_) dataSource_->RemoveDataLink(this);
  if (ADataSource && !alive.Gone()) ADataSource->AddDataLink(this);
}

void TDataLink::SetReadOnly(bool Value) {
  if (readOnly_ == Value) return;
  readOnly_ = Value;
  UpdateState();
}

void TDataLink::UpdateState() {
  TGoneWatch alive(walks_);
  SetActive(dataSource_ && dataSource_->State() != dsInactive);
  if (alive.Gone()) return;
  SetEditing(dataSource_ &&
             (dataSource_->State() == dsEdit || dataSource_->State() == dsInsert || dataSource_->State() == dsSetKey) &&
             !readOnly_);
}

void TDataLink::SetActive(bool Value) {
  if (active_ == Value) return;
  active_ = Value;
  if (Value) UpdateRange();
  else firstRecord_ = 0;
  ActiveChanged();
}

void TDataLink::SetEditing(bool Value) {
  if (editing_ == Value) return;
  editing_ = Value;
  EditingChanged();
}

void TDataLink::UpdateRange() {
  TDataSet* ds = DataSet();
  if (!ds) return;
  int lo = ds->activeRecord_ - bufferCount_ + 1;
  if (lo < 0) lo = 0;
  int hi = ds->bufferCount_ - bufferCount_;
  if (hi > ds->activeRecord_) hi = ds->activeRecord_;
  if (hi < 0) hi = 0;
  if (firstRecord_ < lo) firstRecord_ = lo;
  if (firstRecord_ > hi) firstRecord_ = hi;
}

int TDataLink::ActiveRecord() const {
  if (!dataSource_ || !DataSet() || dataSource_->State() == dsSetKey) return 0;
  return DataSet()->activeRecord_ - firstRecord_;
}

void TDataLink::SetActiveRecord(int Value) {
  if (dataSource_ && DataSet() && dataSource_->State() != dsSetKey) DataSet()->activeRecord_ = Value + firstRecord_;
}

void TDataLink::SetBufferCount(int Value) {
  if (Value < 1) Value = 1;
  if (bufferCount_ == Value) return;
  bufferCount_ = Value;
  if (active_) {
    UpdateRange();
    DataSet()->UpdateBufferCount();
    UpdateRange();
  }
}

int TDataLink::RecordCount() const {
  if (!dataSource_ || !DataSet()) return 0;
  if (dataSource_->State() == dsSetKey) return 1;
  int r = static_cast<int>(DataSet()->window_.size()) - firstRecord_;
  if (r > bufferCount_) r = bufferCount_;
  return r < 0 ? 0 : r;
}

bool TDataLink::Bof() const { return DataSet() && DataSet()->Bof(); }
bool TDataLink::Eof() const { return DataSet() && DataSet()->Eof(); }

bool TDataLink::Edit() {
  TGoneWatch alive(walks_);
  if (!readOnly_ && dataSource_) dataSource_->Edit();
  return !alive.Gone() && editing_;
}

void TDataLink::UpdateRecord() {
  TGoneWatch alive(walks_);
  updating_ = true;
  auto done = Finally([&] {
    if (!alive.Gone()) updating_ = false;
  });
  UpdateData();
}

int TDataLink::MoveBy(int Distance) { return DataSet() ? DataSet()->MoveBy(Distance) : 0; }

bool TDataLink::ExecuteAction(TBasicAction*) { return false; }
bool TDataLink::UpdateAction(TBasicAction*) { return false; }

void TDataLink::DataEvent(TDataEvent Event, NativeInt Info) {
  if (Event == deUpdateState) {
    UpdateState();
    return;
  }
  if (!active_) return;
  switch (Event) {
    case deFieldChange:
    case deRecordChange:
      if (!updating_) RecordChanged(reinterpret_cast<TField*>(Info));
      break;
    case deDataSetChange:
    case deDataSetScroll:
    case deLayoutChange: {
      int count = 0;
      if (dataSource_->State() != dsSetKey) {
        // Keep the current record inside this link's window, moving it as little as
        // possible; the data set's own shift comes in Info.
        const int active = DataSet()->activeRecord_;
        const int first = firstRecord_ + static_cast<int>(Info);
        const int last = first + bufferCount_ - 1;
        if (active > last) count = active - last;
        else if (active < first) count = active - first;
        firstRecord_ = first + count;
        if (firstRecord_ < 0) firstRecord_ = 0;
      }
      if (Event == deDataSetChange) DataSetChanged();
      else if (Event == deDataSetScroll) DataSetScrolled(count);
      else LayoutChanged();
      break;
    }
    case deUpdateRecord: UpdateRecord(); break;
    case deCheckBrowseMode: CheckBrowseMode(); break;
    case deFocusControl: FocusControl(reinterpret_cast<TField**>(Info)); break;
    default: break;
  }
}

// ---------------------------------------------------------------------------------
// TFieldDataLink

namespace {
TDataControlFocusHook gFocusHook = nullptr;
}

void SetDataControlFocusHook(TDataControlFocusHook Hook) { gFocusHook = Hook; }

void TFieldDataLink::SetFieldName(const AnsiString& Value) {
  if (fieldName_ == Value) return;
  fieldName_ = Value;
  UpdateField();
}

void TFieldDataLink::SetField(TField* Value) {
  if (field_ == Value) return;
  field_ = Value;
  EditingChanged();
  RecordChanged(nullptr);
}

void TFieldDataLink::UpdateField() {
  if (Active() && !fieldName_.empty()) {
    field_ = nullptr;
    SetField(DataSet()->FieldByName(fieldName_));
  } else {
    SetField(nullptr);
  }
}

bool TFieldDataLink::CanModify() const { return !ReadOnly() && field_ && field_->CanModify(); }

bool TFieldDataLink::Edit() {
  if (CanModify()) TDataLink::Edit();
  return editing_;
}

void TFieldDataLink::SetFieldEditing(bool Value) {
  if (editing_ == Value) return;
  editing_ = Value;
  modified_ = false;
  if (OnEditingChange) OnEditingChange(this);
}

void TFieldDataLink::ActiveChanged() {
  UpdateField();
  if (OnActiveChange) OnActiveChange(this);
}

void TFieldDataLink::EditingChanged() { SetFieldEditing(TDataLink::Editing() && CanModify()); }

void TFieldDataLink::FocusControl(TField** Field) {
  if (Field && *Field && *Field == field_ && control_ && gFocusHook && gFocusHook(control_)) *Field = nullptr;
}

void TFieldDataLink::LayoutChanged() { UpdateField(); }

void TFieldDataLink::RecordChanged(TField* Field) {
  if (!Field || Field == field_) {
    if (OnDataChange) OnDataChange(this);
    modified_ = false;
  }
}

void TFieldDataLink::UpdateData() {
  if (modified_) {
    if (field_ && OnUpdateData) OnUpdateData(this);
    modified_ = false;
  }
}
