/*
 * Keeps sums, averages and counts over a data set's records, together with a list of bookmarks
 * that numbers the records when the data set cannot number them itself. The producer takes over
 * the data set's events, saving the handlers it finds so that it can call them too. A full pass
 * walks the records and builds the totals. After that, an edit stores the record's old share, a
 * post swaps that share for the new value, and a delete takes the value out. These adjustments
 * rest on the totals of the last full pass, so a changed filter, a moved master or changed items
 * start a new pass.
 */
#include "grid/base/dbsumlist.h"

#include "grid/base/gridlibplatform.h"
#include "platform/core/owned.h"

#include <cmath>
#include <utility>

namespace {

// Raw steps in one whole Currency unit: 1.25 is held as 12500.
constexpr int64_t kUnit = 10000;

int64_t NearestRaw(long double v) { return Round(v); }

// Scales before rounding, so four decimals survive: 2.34567 becomes 23456.7, then raw 23457, which
// is 2.3457.
Currency Share(long double v) { return Currency::FromRaw(NearestRaw(v * kUnit)); }

// The sum is already raw, so the quotient is raw as well: 10 over 3 values is 100000 / 3, giving
// 33333, or 3.3333. With no values the average is zero instead of a division by zero.
Currency AverageOf(const TDBSum* s) {
  if (s->NonNullCount == 0) return Currency();
  return Currency::FromRaw(NearestRaw(static_cast<long double>(s->AverageSum.Raw()) / s->NonNullCount));
}

// A null component has no state flags, so a producer without an owner counts as neither loading
// nor designing.
bool IsComponentState(TComponent* c, TComponentStateFlag f) { return c && c->ComponentState().Contains(f); }

}  // namespace

// C is already a whole number of raw steps, so V's extra decimals are rounded at each addition and
// not once at the end: 1.0000 plus 0.00006 is 10000.6, stored as 1.0001.
Currency AddToCurrency(Currency C, long double V) {
  return Currency::FromRaw(NearestRaw(static_cast<long double>(C.Raw()) + V * kUnit));
}

// ---------------------------------------------------------------------------------
// TDBSum

TDBSum::TDBSum(TCollection* ACollection) : TCollectionItem(ACollection) {}

// The two setters come first because a changed setting can start a full recalculation through the
// collection, which would overwrite a total copied earlier.
void TDBSum::Assign(TPersistent* Source) {
  if (auto* s = dynamic_cast<TDBSum*>(Source)) {
    SetGroupOperation(s->groupOperation_);
    SetFieldName(s->fieldName_);
    EditShare = s->EditShare;
    AggregateValue = s->AggregateValue;
    return;
  }
  TCollectionItem::Assign(Source);
}

// A real change travels through the collection's Update to the producer and costs a full pass, so
// setting the same name again stops here.
void TDBSum::SetFieldName(const AnsiString& Value) {
  if (fieldName_ == Value) return;
  fieldName_ = Value;
  Changed(false);
}

void TDBSum::SetGroupOperation(TGroupOperation Value) {
  if (groupOperation_ == Value) return;
  groupOperation_ = Value;
  Changed(false);
}

void TDBSum::Publish(TPublisher<TDBSum>& p) {
  p.Prop("FieldName", &TDBSum::FieldName, &TDBSum::SetFieldName);
  p.Prop("GroupOperation", &TDBSum::GroupOperation, &TDBSum::SetGroupOperation);
}

// ---------------------------------------------------------------------------------
// TDBSumCollection

TDBSumCollection::TDBSumCollection(TDBSumListProducer* AOwner) : TCollection(TDBSum::StaticClass()), owner_(AOwner) {}

TPersistent* TDBSumCollection::GetOwner() { return owner_; }

// Which item changed does not matter, because the producer recalculates all of them together.
void TDBSumCollection::Update(TCollectionItem*) {
  if (owner_) owner_->ItemsChanged();
}

// With duplicates the first item in collection order wins; null means that no item has this
// operation and field.
TDBSum* TDBSumCollection::FindSum(TGroupOperation Operation, const AnsiString& FieldName) const {
  for (int i = 0; i < Count(); ++i) {
    TDBSum* s = Items(i);
    if (s->GroupOperation() == Operation && LocaleCompareText(s->FieldName(), FieldName) == 0) return s;
  }
  return nullptr;
}

TDataSet* TSLBookmarkListEh::GetDataSet() { return producer_->DataSet(); }

// ---------------------------------------------------------------------------------
// TDBSumListProducer: life

TDBSumListProducer::TDBSumListProducer(TComponent* AOwner)
    : owner_(AOwner), sumCollection_(new TDBSumCollection(this)), recordBookmarks_(new TSLBookmarkListEh(this)) {
  // Set directly, as there is no data set to hook yet; AttachDataSet sees the flag and engages
  // when one arrives.
  active_ = true;
}

void TDBSumListProducer::BeforeDestruction() {
  // Gives the events back but leaves the sums alone, so no change notification goes out during
  // destruction.
  Disengage(false);
  TPersistent::BeforeDestruction();
}

TDBSumListProducer::~TDBSumListProducer() {
  BeforeDestructionOnce();
  FreeObject(recordBookmarks_);
  // Items must not call back into a half-destroyed engine.
  sumCollection_->BeginUpdate();
  FreeObject(sumCollection_);
}

// The two recalculation events are copied last, so passes started by the setters above them still
// call this object's former handlers.
void TDBSumListProducer::Assign(TPersistent* Source) {
  auto* s = dynamic_cast<TDBSumListProducer*>(Source);
  if (!s) {
    TPersistent::Assign(Source);
    return;
  }
  SetActive(s->Active());
  AttachDataSet(s->DataSet());
  SetExternalRecalc(s->ExternalRecalc());
  sumCollection_->Assign(s->SumCollection());
  SumListChanged = s->SumListChanged;
  SetVirtualRecords(s->VirtualRecords());
  OnAfterRecalcAll = s->OnAfterRecalcAll;
  OnRecalcAll = s->OnRecalcAll;
}

// While this is true the producer only records its settings: Engage and Disengage change the flag
// but touch no events.
bool TDBSumListProducer::Suspended() const {
  return IsComponentState(owner_, csLoading) || (IsComponentState(owner_, csDesigning) && !designTimeActive_);
}

// The flag is set even while suspended, so that ActivateAfterLoad knows the producer was meant to
// run.
void TDBSumListProducer::Engage(bool Recalculate) {
  active_ = true;
  if (Suspended()) return;
  HookDataSetEvents();
  if (Recalculate) RecalculateAll();
}

void TDBSumListProducer::Disengage(bool Clear) {
  active_ = false;
  if (Suspended()) return;
  UnhookDataSetEvents();
  if (Clear) ZeroSums();
}

void TDBSumListProducer::SetActive(bool Value) {
  if (active_ == Value) return;
  if (Value) Engage(true);
  else Disengage(true);
}

void TDBSumListProducer::AttachDataSet(TDataSet* Value) {
  if (Value && Value == dataSet_ && IsComponentState(Value, csDestroying)) {
    UnhookDataSetEvents();
    dataSet_ = nullptr;
  }
  if (Value == dataSet_) return;
  if (Suspended()) {
    dataSet_ = Value;
    return;
  }
  // Disengage clears active_, so its value is kept here. It must also run while dataSet_ still
  // points to the old data set, because unhooking works on that pointer.
  const bool wasActive = active_;
  Disengage(true);
  dataSet_ = Value;
  if (wasActive) Engage(true);
}

// Calls Engage directly: active_ is already true here, so SetActive(true) would return without
// installing the hooks put off during loading.
void TDBSumListProducer::ActivateAfterLoad() {
  if (dataSet_ && active_) Engage(true);
}

void TDBSumListProducer::SetExternalRecalc(bool Value) {
  if (externalRecalc_ == Value) return;
  externalRecalc_ = Value;
  RecalculateAll();
}

// Only switching on needs a pass, to fill the bookmark list; the totals do not depend on this
// setting.
void TDBSumListProducer::SetVirtualRecords(bool Value) {
  if (virtualRecords_ == Value) return;
  virtualRecords_ = Value;
  if (Value) RecalculateAll();
}

void TDBSumListProducer::ItemsChanged() {
  // Counted even when no recalculation follows, so a walk in progress notices that the item
  // pointers it holds may be stale.
  ++itemChanges_;
  if (IsComponentState(owner_, csLoading) || IsComponentState(owner_, csDestroying)) return;
  RecalculateAll();
}

void TDBSumListProducer::FireChanged() {
  if (SumListChanged) SumListChanged(this);
}

// ---------------------------------------------------------------------------------
// Hooks

void TDBSumListProducer::HookDataSetEvents() {
  // Hooking twice would save the producer's own handlers as the application's, and each event
  // would then call itself without end.
  if (!dataSet_ || hooksInstalled_) return;
  // A detail data set shows other records when its master moves, so the master's AfterScroll is
  // taken over as well.
  masterDataSet_ = PropertyDataSourceDataSet(dataSet_, GetPropInfo(dataSet_->ClassType(), "MasterSource"));
  TDataSet* d = dataSet_;
  saved_.AfterEdit = d->AfterEdit;
  saved_.AfterInsert = d->AfterInsert;
  saved_.AfterOpen = d->AfterOpen;
  saved_.AfterPost = d->AfterPost;
  saved_.AfterScroll = d->AfterScroll;
  saved_.BeforeDelete = d->BeforeDelete;
  saved_.AfterClose = d->AfterClose;
  saved_.AfterCancel = d->AfterCancel;
  d->AfterEdit = TDataSetNotifyEvent(this, &TDBSumListProducer::DataSetAfterEdit);
  d->AfterInsert = TDataSetNotifyEvent(this, &TDBSumListProducer::DataSetAfterInsert);
  d->AfterOpen = TDataSetNotifyEvent(this, &TDBSumListProducer::DataSetAfterOpen);
  d->AfterPost = TDataSetNotifyEvent(this, &TDBSumListProducer::DataSetAfterPost);
  d->AfterScroll = TDataSetNotifyEvent(this, &TDBSumListProducer::DataSetAfterScroll);
  d->BeforeDelete = TDataSetNotifyEvent(this, &TDBSumListProducer::DataSetBeforeDelete);
  d->AfterClose = TDataSetNotifyEvent(this, &TDBSumListProducer::DataSetAfterClose);
  d->AfterCancel = TDataSetNotifyEvent(this, &TDBSumListProducer::DataSetAfterCancel);
  if (masterDataSet_) {
    saved_.MasterAfterScroll = masterDataSet_->AfterScroll;
    masterDataSet_->AfterScroll = TDataSetNotifyEvent(this, &TDBSumListProducer::MasterAfterScroll);
  }
  hooksInstalled_ = true;
}

void TDBSumListProducer::UnhookDataSetEvents() {
  if (!dataSet_ || !hooksInstalled_) return;
  // A handler assigned after the engine took the event over stays where it is: putting
  // the saved one back would silently drop it.
  auto restore = [this](TDataSetNotifyEvent& event, void (TDBSumListProducer::*mine)(TDataSet*),
                        TDataSetNotifyEvent& saved) {
    if (event == TDataSetNotifyEvent(this, mine)) event = saved;
    saved = nullptr;
  };
  TDataSet* d = dataSet_;
  restore(d->AfterEdit, &TDBSumListProducer::DataSetAfterEdit, saved_.AfterEdit);
  restore(d->AfterInsert, &TDBSumListProducer::DataSetAfterInsert, saved_.AfterInsert);
  restore(d->AfterOpen, &TDBSumListProducer::DataSetAfterOpen, saved_.AfterOpen);
  restore(d->AfterPost, &TDBSumListProducer::DataSetAfterPost, saved_.AfterPost);
  restore(d->AfterScroll, &TDBSumListProducer::DataSetAfterScroll, saved_.AfterScroll);
  restore(d->BeforeDelete, &TDBSumListProducer::DataSetBeforeDelete, saved_.BeforeDelete);
  restore(d->AfterClose, &TDBSumListProducer::DataSetAfterClose, saved_.AfterClose);
  restore(d->AfterCancel, &TDBSumListProducer::DataSetAfterCancel, saved_.AfterCancel);
  if (masterDataSet_)
    restore(masterDataSet_->AfterScroll, &TDBSumListProducer::MasterAfterScroll, saved_.MasterAfterScroll);
  masterDataSet_ = nullptr;
  hooksInstalled_ = false;
  // The bookmarks belong to the data set being released and mean nothing for the next one.
  recordBookmarks_->List()->Clear();
  ForgetInsertedBookmark();
}

// The hooks point to these forwarding methods, and UnhookDataSetEvents compares events against
// them to see whether a hook is still in place.
void TDBSumListProducer::DataSetAfterCancel(TDataSet* D) { HandleAfterCancel(D); }
void TDBSumListProducer::DataSetAfterClose(TDataSet* D) { HandleAfterClose(D); }
void TDBSumListProducer::DataSetAfterEdit(TDataSet* D) { HandleAfterEdit(D); }
void TDBSumListProducer::DataSetAfterInsert(TDataSet* D) { HandleAfterInsert(D); }
void TDBSumListProducer::DataSetAfterOpen(TDataSet* D) { HandleAfterOpen(D); }
void TDBSumListProducer::DataSetAfterPost(TDataSet* D) { HandleAfterPost(D); }
void TDBSumListProducer::DataSetAfterScroll(TDataSet* D) { HandleAfterScroll(D); }
void TDBSumListProducer::DataSetBeforeDelete(TDataSet* D) { HandleBeforeDelete(D); }

// The master's own handler goes first, so the new pass sees whatever it did. During a walk no
// nested pass is started.
void TDBSumListProducer::MasterAfterScroll(TDataSet* D) {
  if (saved_.MasterAfterScroll) saved_.MasterAfterScroll(D);
  if (active_ && !recalcInProgress_) RecalculateAll();
}

// ---------------------------------------------------------------------------------
// Full recalculation

TField* TDBSumListProducer::ItemField(TDBSum* Item) {
  // FieldByName raises an exception for a field the data set lacks. An empty name gives null,
  // which the count takes as every record.
  return Item->FieldName().empty() ? nullptr : dataSet_->FieldByName(Item->FieldName());
}

// The item's field for the incremental handlers; false for an item whose field the data
// set lacks. The full pass has reported that field already, and a footer setting must
// never stop records from being edited, posted or deleted.
bool TDBSumListProducer::LiveItem(TDBSum* Item, TField*& Field) {
  // True with a null Field means the item has no field name; the goCount branches accept that,
  // while goSum and goAvg need a real field.
  if (!Item->TakesPart()) return false;
  Field = Item->FieldName().empty() ? nullptr : dataSet_->FindField(Item->FieldName());
  return Item->FieldName().empty() || Field;
}

bool TDBSumListProducer::UsesVirtualRecords() const { return dataSet_ && !dataSet_->IsSequenced() && virtualRecords_; }

// Also notifies listeners, so during a recalculation they hear of the zeros first and of the
// result later.
void TDBSumListProducer::ZeroSums() {
  for (int i = 0; i < sumCollection_->Count(); ++i) {
    TDBSum* s = sumCollection_->Items(i);
    s->AggregateValue = s->EditShare = s->AverageSum = Currency();
    s->NonNullCount = 0;
  }
  FireChanged();
}

void TDBSumListProducer::RecalculateAll() {
  if (!(designTimeActive_ || !IsComponentState(owner_, csDesigning))) return;
  // Installed hooks are required because the walk learns through its own event handlers that
  // something disturbed it.
  if (IsComponentState(owner_, csLoading) || !active_ || !dataSet_ || !dataSet_->Active() || !hooksInstalled_) return;
  // These two values let the walk see later that a nested pass has begun or that the items have
  // changed.
  const unsigned recalc = ++recalcs_, items0 = itemChanges_;
  ZeroSums();
  recordCursor_ = -1;
  if (OnRecalcAll) OnRecalcAll(this);
  TDataSet* d = dataSet_;
  // Runs on every way out, exceptions included. It stores the filter this pass was made under,
  // which HandleAfterScroll compares to detect a change.
  auto finish = Finally([&] {
    lastFiltered_ = d->Filtered();
    lastFilter_ = d->Filter();
    recalcInProgress_ = false;
    FireChanged();
  });
  // With external recalculation the OnRecalcAll handler above supplies the totals, so neither the
  // walk nor OnAfterRecalcAll runs.
  if (externalRecalc_) return;
  bool anyItem = false;
  for (int i = 0; i < sumCollection_->Count(); ++i) anyItem = anyItem || sumCollection_->Items(i)->TakesPart();
  const bool numbering = UsesVirtualRecords();
  if (anyItem || numbering) {
    // Fields are looked up once, before the controls are disabled or the data set moves, so a
    // missing field raises while the user's position is still intact.
    std::vector<std::pair<TDBSum*, TField*>> items;
    for (int i = 0; i < sumCollection_->Count(); ++i) {
      TDBSum* s = sumCollection_->Items(i);
      if (s->TakesPart()) items.emplace_back(s, ItemField(s));
    }
    const AnsiString bookmark = d->Bookmark();
    d->DisableControls();
    auto enable = Finally([&] { d->EnableControls(); });
    // While this is set, HandleAfterScroll skips its filter check. The stored filter is updated
    // only at the end, so otherwise a step under a new filter would start another pass.
    recalcInProgress_ = true;
    // Each step of the walk tells the data set's handlers (its AfterScroll above all).
    // One that changed the items or began a recalculation of its own (reopening the data
    // set) leaves the walk to it; one that closed the data set ends it, the sums zero;
    // one that moved the data set or changed its records makes the walk start again,
    // once: a handler that does so at every step would never let a walk end, and the
    // second walk goes on through what it does.
    auto step = [&](void (TDataSet::*Move)()) {
      // Marks the next AfterScroll as the walk's own. HandleAfterScroll uses the mark up, so a
      // second scroll within the same step counts as a disturbance.
      ownStep_ = true;
      // Lowers the mark when the move raised no scroll event, or a later foreign scroll would pass
      // for the walk's own.
      auto moved = Finally([&] { ownStep_ = false; });
      (d->*Move)();
    };
    auto superseded = [&] { return recalcs_ != recalc || itemChanges_ != items0 || !d->Active(); };
    for (int walk = 0;; ++walk) {
      const bool last = walk == 1;
      const unsigned disturbed = walkDisturbed_;
      recordBookmarks_->List()->Clear();
      ForgetInsertedBookmark();
      step(&TDataSet::First);
      while (!superseded() && (last || walkDisturbed_ == disturbed) && !d->Eof()) {
        // For the values 10, null and 20, goSum gives 30, goAvg collects 30 over 2 values, and
        // goCount gives 2 with a field name or 3 without one.
        for (auto& [s, f] : items) {
          switch (s->GroupOperation()) {
            case goSum:
              if (!f->IsNull()) s->AggregateValue = AddToCurrency(s->AggregateValue, f->AsFloat());
              break;
            case goAvg:
              if (!f->IsNull()) {
                ++s->NonNullCount;
                s->AverageSum = AddToCurrency(s->AverageSum, f->AsFloat());
              }
              break;
            case goCount:
              if (!f || !f->IsNull()) s->AggregateValue = AddToCurrency(s->AggregateValue, 1);
              break;
          }
        }
        // Bookmarks are appended in walking order, so a record's number is its index in the list
        // plus one.
        if (numbering) recordBookmarks_->AppendBookmark(d->Bookmark());
        step(&TDataSet::Next);
      }
      if (superseded() || last || walkDisturbed_ == disturbed) break;
      // The second walk starts from zero, or the records already visited would count twice. A
      // superseded walk has left the loop before this, since its items may be gone.
      for (auto& [s, f] : items) {
        s->AggregateValue = s->AverageSum = Currency();
        s->NonNullCount = 0;
      }
    }
    if (!d->Active()) return;
    // The user's record, wherever a nested recalculation left the data set.
    recalcInProgress_ = true;
    // The saved record may have been deleted or filtered out by now; then the first record becomes
    // current.
    if (!bookmark.empty() && d->BookmarkValid(bookmark)) d->GotoBookmark(bookmark);
    else d->First();
    // Moving back also runs handlers, so the items are checked again before their pointers are
    // used.
    if (superseded()) return;
    for (auto& [s, f] : items)
      if (s->GroupOperation() == goAvg) s->AggregateValue = AverageOf(s);
  }
  // Called before the final notification, so a handler can still adjust the totals that listeners
  // are about to read.
  if (OnAfterRecalcAll) OnAfterRecalcAll(this);
}

// ---------------------------------------------------------------------------------
// Incremental handlers

void TDBSumListProducer::HandleAfterEdit(TDataSet* DataSet) {
  // Stores what the record contributes before the user changes it; HandleAfterPost takes exactly
  // this share out again.
  if (active_) {
    for (int i = 0; i < sumCollection_->Count(); ++i) {
      TDBSum* s = sumCollection_->Items(i);
      TField* f;
      if (!LiveItem(s, f)) continue;
      if (s->GroupOperation() == goCount) {
        s->EditShare = Currency::FromRaw(!f || !f->IsNull() ? kUnit : 0);
      } else {
        s->EditShare = f->IsNull() ? Currency() : Share(f->AsFloat());
        // A null and a real 0 both have a zero share, so the value itself is kept to tell them
        // apart when the average's count is adjusted.
        s->EditValue = f->Value();
      }
    }
  }
  // The application's own handler runs whether or not the engine is working.
  if (saved_.AfterEdit) saved_.AfterEdit(DataSet);
}

void TDBSumListProducer::HandleAfterInsert(TDataSet* DataSet) {
  if (recalcInProgress_) ++walkDisturbed_;
  if (active_) {
    // A new record counts for nothing until it is posted, whatever defaults it holds.
    for (int i = 0; i < sumCollection_->Count(); ++i) {
      TDBSum* s = sumCollection_->Items(i);
      if (!s->TakesPart()) continue;
      s->EditShare = Currency();
      // A null old value makes the post count the new record as one more value in the average.
      if (s->GroupOperation() != goCount) s->EditValue = Null();
    }
    if (UsesVirtualRecords()) {
      // Some data sets give no bookmark before the post. A bookmark available now goes to the end
      // of the list; otherwise placing it waits for HandleAfterPost.
      const AnsiString b = DataSet->Bookmark();
      if (!b.empty()) {
        recordBookmarks_->AppendBookmark(b);
        insertedBookmark_ = b;
      } else {
        pendingInsert_ = true;
      }
    }
  }
  if (saved_.AfterInsert) saved_.AfterInsert(DataSet);
}

void TDBSumListProducer::HandleAfterPost(TDataSet* DataSet) {
  if (recalcInProgress_) ++walkDisturbed_;
  if (active_) {
    for (int i = 0; i < sumCollection_->Count(); ++i) {
      TDBSum* s = sumCollection_->Items(i);
      TField* f;
      if (!LiveItem(s, f)) continue;
      // The old share goes out and the new value comes in: with a sum of 100, changing a record
      // from 30 to 45 gives 100 - 30 + 45 = 115.
      switch (s->GroupOperation()) {
        case goSum:
          if (f->IsNull()) s->AggregateValue -= s->EditShare;
          else s->AggregateValue = AddToCurrency(s->AggregateValue - s->EditShare, f->AsFloat());
          break;
        case goAvg:
          if (f->IsNull()) {
            // The count moves only when the field changes between null and a value; going from 5
            // to 7 leaves it alone.
            if (!VarIsNull(s->EditValue)) --s->NonNullCount;
            s->AverageSum -= s->EditShare;
          } else {
            if (VarIsNull(s->EditValue)) ++s->NonNullCount;
            s->AverageSum = AddToCurrency(s->AverageSum - s->EditShare, f->AsFloat());
          }
          s->AggregateValue = AverageOf(s);
          break;
        case goCount:
          s->AggregateValue -= s->EditShare;
          if (!f || !f->IsNull()) s->AggregateValue = AddToCurrency(s->AggregateValue, 1);
          break;
      }
    }
    if (UsesVirtualRecords() && pendingInsert_) {
      PlaceBookmark(DataSet, DataSet->Bookmark());
      pendingInsert_ = false;
    }
    // Once posted, the record must stay in the list when a later edit is cancelled.
    insertedBookmark_.clear();
    FireChanged();
  }
  if (saved_.AfterPost) saved_.AfterPost(DataSet);
}

void TDBSumListProducer::HandleBeforeDelete(TDataSet* DataSet) {
  if (recalcInProgress_) ++walkDisturbed_;
  // The application's handler goes first because it may refuse the deletion by raising an
  // exception, and then nothing has been subtracted.
  if (saved_.BeforeDelete) saved_.BeforeDelete(DataSet);
  if (!active_) return;
  for (int i = 0; i < sumCollection_->Count(); ++i) {
    TDBSum* s = sumCollection_->Items(i);
    TField* f;
    if (!LiveItem(s, f)) continue;
    switch (s->GroupOperation()) {
      case goSum: s->AggregateValue = AddToCurrency(s->AggregateValue, -static_cast<long double>(f->AsFloat())); break;
      case goAvg:
        s->AverageSum = AddToCurrency(s->AverageSum, -static_cast<long double>(f->AsFloat()));
        if (!f->IsNull()) --s->NonNullCount;
        s->AggregateValue = AverageOf(s);
        break;
      case goCount:
        if (!f || !f->IsNull()) s->AggregateValue = AddToCurrency(s->AggregateValue, -1);
        break;
    }
  }
  // The record still exists here, so its bookmark can be read and found; later entries move up one
  // number.
  if (UsesVirtualRecords()) {
    const int i = RecordNumberOfBookmark(DataSet->Bookmark());
    if (i >= 0) recordBookmarks_->DeleteBookmark(i);
  }
  FireChanged();
}

void TDBSumListProducer::HandleAfterScroll(TDataSet* DataSet) {
  // Reading the mark also clears it, so one step of the walk excuses one scroll only.
  if (recalcInProgress_ && !std::exchange(ownStep_, false)) ++walkDisturbed_;
  if (saved_.AfterScroll) saved_.AfterScroll(DataSet);
  if (!active_ || recalcInProgress_) return;
  // No hooked event reports a filter change, so it is noticed at the next scroll. New filter text
  // counts only while filtering is on; switching filtering on or off counts by itself.
  if ((DataSet->Filtered() && DataSet->Filter() != lastFilter_) || DataSet->Filtered() != lastFiltered_)
    RecalculateAll();
}

void TDBSumListProducer::HandleAfterOpen(TDataSet* DataSet) {
  if (active_) RecalculateAll();
  if (saved_.AfterOpen) saved_.AfterOpen(DataSet);
}

void TDBSumListProducer::HandleAfterClose(TDataSet* DataSet) {
  if (active_) {
    ZeroSums();
    FireChanged();
    recalcInProgress_ = false;
  }
  // Done even when the producer is inactive, since bookmarks of a closed data set cannot be relied
  // on.
  recordBookmarks_->List()->Clear();
  ForgetInsertedBookmark();
  if (saved_.AfterClose) saved_.AfterClose(DataSet);
}

void TDBSumListProducer::HandleAfterCancel(TDataSet* DataSet) {
  if (saved_.AfterCancel) saved_.AfterCancel(DataSet);
  pendingInsert_ = false;
  // A record numbered when it was inserted is gone again.
  if (!insertedBookmark_.empty()) {
    TStringList* list = recordBookmarks_->List();
    // The bookmark was appended at insertion, so searching from the end finds it soonest.
    for (int i = list->Count() - 1; i >= 0; --i)
      if (list->Strings(i) == insertedBookmark_) {
        list->Delete(i);
        break;
      }
    insertedBookmark_.clear();
    // Removing an entry shifts those after it, so the next search starts afresh.
    recordCursor_ = -1;
  }
}

void TDBSumListProducer::ForgetInsertedBookmark() {
  insertedBookmark_.clear();
  pendingInsert_ = false;
}

// ---------------------------------------------------------------------------------
// Record numbers

void TDBSumListProducer::PlaceBookmark(TDataSet* DataSet, const AnsiString& B) {
  // Inserts B in data-set order, walking from the last search position. With entries for records
  // 10, 20 and 40 and B for 30, a start at 10 moves forward to 40 and inserts before it; a start
  // at 40 moves back to 20 and inserts after it.
  TStringList* list = recordBookmarks_->List();
  const int count = list->Count();
  if (count == 0) {
    list->Insert(0, B);
    return;
  }
  auto cmp = [&](int i) { return CompareDataSetBookmarks(DataSet, list->Strings(i), B); };
  int i = recordCursor_;
  if (i == -1 || i >= count) i = 0;
  const int c = cmp(i);
  if (c > 0) {
    while (i > 0 && cmp(i) > 0) --i;
    // The walk may stop at index 0 with that entry still greater than B; B then becomes the new
    // first entry.
    list->Insert(cmp(i) > 0 ? i : i + 1, B);
  } else if (c < 0) {
    while (i < count && cmp(i) < 0) ++i;
    list->Insert(i, B);
  } else {
    list->Insert(i, B);
  }
}

// Returns a zero-based index, or -1 when not found. The cursor stays where the last search ended,
// so asking for neighbouring records in turn takes few steps.
int TDBSumListProducer::RecordNumberOfBookmark(const AnsiString& Bookmark) {
  TStringList* list = recordBookmarks_->List();
  if (recordCursor_ == -1) recordCursor_ = 0;
  const int count = list->Count();
  if (count == 0) return -1;
  if (recordCursor_ >= count) recordCursor_ = 0;
  auto cmp = [&](int i) { return CompareDataSetBookmarks(dataSet_, list->Strings(i), Bookmark); };
  int c = cmp(recordCursor_);
  if (c == 0) return recordCursor_;
  const int step = c > 0 ? -1 : 1;
  // The list is in data-set order except for records appended at insert time, so the
  // walk goes on to the end rather than stopping where the order says it must.
  for (;;) {
    recordCursor_ += step;
    if (recordCursor_ < 0) {
      recordCursor_ = -1;
      return -1;
    }
    // The cursor is left equal to the count here, and the range check at the start of the next
    // search resets it to 0.
    if (recordCursor_ >= count) return -1;
    if (cmp(recordCursor_) == 0) return recordCursor_;
  }
}

int TDBSumListProducer::CurrentRecordNumber() {
  // A bookmark that is not in the list gives -1 + 1 = 0, the same answer as for no data set.
  if (UsesVirtualRecords() && active_) return RecordNumberOfBookmark(dataSet_->Bookmark()) + 1;
  return dataSet_ ? dataSet_->RecNo() : 0;
}

void TDBSumListProducer::MoveToRecordNumber(int Number) {
  if (!dataSet_) return;
  if (UsesVirtualRecords() && active_) {
    TStringList* list = recordBookmarks_->List();
    // Numbers start at 1 and the list at 0; a number outside the list leaves the current record
    // where it is.
    if (Number >= 1 && Number <= list->Count()) dataSet_->GotoBookmark(list->Strings(Number - 1));
    return;
  }
  dataSet_->SetRecNo(Number);
}

int TDBSumListProducer::RecordCountForSums() {
  if (!dataSet_) return 0;
  // The list may include a record that is inserted but not yet posted.
  if (UsesVirtualRecords() && active_) return recordBookmarks_->Count();
  return dataSet_->RecordCount();
}

bool TDBSumListProducer::RecordNumbersAvailable() {
  if (!dataSet_) return false;
  if (dataSet_->IsSequenced()) return true;
  // Past this point an empty list is accepted only for an open data set at both its beginning and
  // its end, meaning it has no records to number.
  if (!virtualRecords_ || !active_) return false;
  // A closed data set reads as empty, but has no numbers until it is open again.
  return recordBookmarks_->Count() > 0 || (dataSet_->Active() && dataSet_->Bof() && dataSet_->Eof());
}
