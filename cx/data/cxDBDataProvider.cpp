// The data-set provider, its data link, the mode controller, the detail-filter adapter,
// the grid-mode selection and the loaded-mode value reader.
#include "cx/data/cxDBData.h"

#include "cx/data/cxDataUtils.h"
#include "cx/data/cxVariants.h"

#include "platform/core/owned.h"

#include <algorithm>
#include <utility>

namespace {

// Every data-set provider of the process, in creation order; made with the first.
std::vector<TcxDBDataProvider*>* gDBProviders = nullptr;
TWalkGuard gDBProviderWalks;

TcxValueDefReader* NewDBValueDefReader() { return new TcxValueDefDBReader(); }

// The data set's controls disabled for the span of one operation.
template <class F>
void WithControlsDisabled(TDataSet* ADataSet, F AProc) {
  ADataSet->DisableControls();
  auto enable = Finally([ADataSet] { ADataSet->EnableControls(); });
  AProc();
}

}  // namespace

// ---------------------------------------------------------------------------------
// TcxDBDataModeController

TPersistent* TcxDBDataModeController::GetOwner() { return dataController_; }

void TcxDBDataModeController::Assign(TPersistent* Source) {
  auto* s = dynamic_cast<TcxDBDataModeController*>(Source);
  if (!s) {
    TPersistent::Assign(Source);
    return;
  }
  detailInSQLMode_ = s->detailInSQLMode_;
  detailInSyncMode_ = s->detailInSyncMode_;
  SetGridMode(s->gridMode_);
  SetGridModeBufferCount(s->gridModeBufferCount_);
  SetSmartRefresh(s->smartRefresh_);
  syncInsert_ = s->syncInsert_;
  SetSyncMode(s->syncMode_);
  OnDetailFirst = s->OnDetailFirst;
  OnDetailIsCurrentQuery = s->OnDetailIsCurrentQuery;
}

void TcxDBDataModeController::SetGridMode(bool Value) {
  if (gridMode_ == Value) return;
  bool was = dataController_->IsGridMode();
  gridMode_ = Value;
  if (dataController_->IsGridMode() != was) dataController_->RestructureData();
}

void TcxDBDataModeController::SetGridModeBufferCount(int Value) {
  Value = std::max(Value, 0);
  if (gridModeBufferCount_ == Value) return;
  gridModeBufferCount_ = Value;
  if (!dataController_->IsGridMode()) return;
  TcxDBDataProvider* p = dataController_->DBProvider();
  TcxDBDataLink* link = p->DataLink();
  if (!link->Active()) return;
  link->SetBufferCount(Value ? Value : dataController_->GetDefaultGridModeBufferCount());
  p->SetCurrentRecordIndex(link->ActiveRecord());
  if (dataController_->GetRecordCount() == link->RecordCount()) {
    if (!(p->IsInserting() && p->InProviderLocate())) p->DataChanged(dcRecord, -1, -1);
  } else {
    p->DataChanged(dcTotal, -1, -1);
  }
}

void TcxDBDataModeController::SetSmartRefresh(bool Value) {
  if (smartRefresh_ == Value) return;
  smartRefresh_ = Value;
  if (!dataController_->IsGridMode()) dataController_->DBProvider()->SyncFocusedRecord(0);
}

void TcxDBDataModeController::SetSyncMode(bool Value) {
  if (syncMode_ == Value) return;
  syncMode_ = Value;
  TcxDBDataProvider* p = dataController_->DBProvider();
  if (p->IsDataAvailable()) p->SyncFocusedRecord(0);
}

bool TcxDBDataModeController::DoDetailIsCurrentQuery(const AnsiString& AMasterDetailKeyFieldNames,
                                                     const Variant& AMasterDetailKeyValues) {
  TDataSet* ds = dataController_->GetDataSet();
  if (OnDetailIsCurrentQuery)
    return OnDetailIsCurrentQuery(this, ds, AMasterDetailKeyFieldNames, AMasterDetailKeyValues);
  return dataController_->GetDetailFilterAdapter()->IsCurrentQuery(ds, AMasterDetailKeyFieldNames,
                                                                   AMasterDetailKeyValues);
}

bool TcxDBDataModeController::DoDetailFirst(const AnsiString& AMasterDetailKeyFieldNames,
                                            const Variant& AMasterDetailKeyValues) {
  bool reopened = false;
  TDataSet* ds = dataController_->GetDataSet();
  if (OnDetailFirst) OnDetailFirst(this, ds, AMasterDetailKeyFieldNames, AMasterDetailKeyValues, reopened);
  else
    dataController_->GetDetailFilterAdapter()->DetailFirst(ds, AMasterDetailKeyFieldNames, AMasterDetailKeyValues,
                                                           reopened, detailInSQLMode_);
  return reopened;
}

void TcxDBDataModeController::Publish(TPublisher<TcxDBDataModeController>& p) {
  p.Prop("DetailInSQLMode", &TcxDBDataModeController::DetailInSQLMode, &TcxDBDataModeController::SetDetailInSQLMode)
      .Default(0);
  p.Prop("GridMode", &TcxDBDataModeController::GridMode, &TcxDBDataModeController::SetGridMode).Default(0);
  p.Prop("GridModeBufferCount", &TcxDBDataModeController::GridModeBufferCount,
         &TcxDBDataModeController::SetGridModeBufferCount)
      .Default(0);
  p.Prop("SmartRefresh", &TcxDBDataModeController::SmartRefresh, &TcxDBDataModeController::SetSmartRefresh).Default(0);
  p.Prop("SyncMode", &TcxDBDataModeController::SyncMode, &TcxDBDataModeController::SetSyncMode).Default(1);
  p.Event("OnDetailFirst", &TcxDBDataModeController::OnDetailFirst);
  p.Event("OnDetailIsCurrentQuery", &TcxDBDataModeController::OnDetailIsCurrentQuery);
}

// ---------------------------------------------------------------------------------
// TcxDBProviderDetailFilterAdapter

TParams* GetDataSetParams(TDataSet* ADataSet) {
  if (!ADataSet) return nullptr;
  const TPropInfo* info = GetPropInfo(ADataSet->ClassType(), "Params");
  if (!info || info->Kind != tkClass || !info->Get) return nullptr;
  return dynamic_cast<TParams*>(info->Get(ADataSet).Obj);
}

bool TcxDBProviderDetailFilterAdapter::IsCurrentQuery(TDataSet* ADataSet, const AnsiString& AParamName,
                                                      const Variant& AValue) {
  TParams* params = GetDataSetParams(ADataSet);
  TParam* p = params ? params->FindParam(AParamName) : nullptr;
  return p && VariantsEqual(p->Value(), AValue);
}

void TcxDBProviderDetailFilterAdapter::ReopenQuery(TDataSet* ADataSet, const AnsiString& AParamName,
                                                   const Variant& AValue, bool& AReopened) {
  TParams* params = GetDataSetParams(ADataSet);
  if (!params) return;
  TParam* p = params->ParamByName(AParamName);
  if (ADataSet->Active() && VariantsEqual(p->Value(), AValue)) {
    ADataSet->First();
    return;
  }
  WithControlsDisabled(ADataSet, [&] {
    ADataSet->Close();
    p->SetValue(AValue);
    ADataSet->Open();
  });
  AReopened = true;
}

void TcxDBProviderDetailFilterAdapter::DetailFirst(TDataSet* ADataSet, const AnsiString& AMasterDetailKeyFieldNames,
                                                   const Variant& AMasterDetailKeyValues, bool& AReopened,
                                                   bool ASQLMode) {
  if (ASQLMode) ReopenQuery(ADataSet, AMasterDetailKeyFieldNames, AMasterDetailKeyValues, AReopened);
  else ADataSet->Locate(AMasterDetailKeyFieldNames, AMasterDetailKeyValues, {});
}

// ---------------------------------------------------------------------------------
// TcxDBDataLink

bool TcxDBDataLink::ControllerGone() const { return provider_->DBDataController()->IsDestroying(); }

bool TcxDBDataLink::ExecuteAction(TBasicAction* Action) { return TDataLink::ExecuteAction(Action); }
bool TcxDBDataLink::UpdateAction(TBasicAction* Action) { return TDataLink::UpdateAction(Action); }

void TcxDBDataLink::ActiveChanged() {
  if (ControllerGone()) return;
  TcxDBDataController* c = provider_->DBDataController();
  provider_->activeChanging_ = true;
  auto done = Finally([this] { provider_->activeChanging_ = false; });
  provider_->ActiveChanged(Active());
  if (c->IsLoading()) c->SetLoadedFlag(true);
  TDataSet* ds = DataSet();
  provider_->inSetDataSource_ = ds && ds->State() == dsInsert;
}

void TcxDBDataLink::DataEvent(TDataEvent Event, NativeInt Info) {
  if (ControllerGone()) {
    TDataLink::DataEvent(Event, Info);
    return;
  }
  provider_->BeginWork();
  auto work = Finally([this] { provider_->EndWork(); });
  // Controls back: before the data set's state is told, the controller's copies of an edit
  // it may have ended meanwhile go.
  if (Event == deDisabledStateChange && Info != 0 && layoutChanged_) provider_->UndoCopies();
  TDataLink::DataEvent(Event, Info);
  // Controls disabled: by the time they come back anything may have changed, the
  // fields too.
  if (Event == deDisabledStateChange && Info == 0) layoutChanged_ = true;
}

void TcxDBDataLink::DataSetChanged() {
  if (ControllerGone()) return;
  if (provider_->TakeChangeAfterDisable(layoutChanged_, false)) {
    layoutChanged_ = false;
    return;
  }
  if (layoutChanged_) LayoutChanged();
  else provider_->LinkDataSetChanged();
}

void TcxDBDataLink::DataSetScrolled(int Distance) {
  if (ControllerGone()) return;
  provider_->SyncFocusedRecord(Distance);
}

void TcxDBDataLink::EditingChanged() {
  if (ControllerGone()) return;
  provider_->LinkEditingChanged();
}

void TcxDBDataLink::FocusControl(TField** Field) {
  if (!Field || !*Field || ControllerGone()) return;
  TcxDBDataController* c = provider_->DBDataController();
  for (int i = 0; i < c->GetItemCount(); ++i) {
    auto* f = dynamic_cast<TcxDBDataField*>(c->FieldOfItemIndex(i));
    if (f && !f->IsInternal() && f->Field() == *Field) {
      if (c->FocusItem(i)) *Field = nullptr;
      return;
    }
  }
}

void TcxDBDataLink::LayoutChanged() {
  if (ControllerGone()) return;
  if (provider_->TakeChangeAfterDisable(false, true)) {
    layoutChanged_ = false;
    return;
  }
  TDataSet* ds = DataSet();
  if (ds && ds->State() == dsInsert) {
    layoutChanged_ = false;
    // The data set may have been closed and opened again while the controls were held:
    // the new record's values, in grid mode all the rows, are read through its new fields.
    if (provider_->IsDataAvailable()) provider_->DBDataController()->UpdateFieldLinks();
    // A new record not yet taken goes where the data set stands, after a move made while
    // the controls were held; an edit of another record the data set ended meanwhile (from
    // edit to insert the link's editing did not change) is over.
    // Records changed meanwhile are read where they lie, the new record kept open.
    if (!provider_->IsGridMode() && ds->StoreVersion() != provider_->seenStoreVersion_ && provider_->ReloadInPlace()) {
      provider_->FollowCursorPosition();
    } else if (!provider_->IsGridMode() && !provider_->InsertTaken()) {
      if (provider_->EditingRecordIndex() != cxNullEditingRecordIndex) provider_->ResetEditing();
      provider_->FollowCursorPosition();
    }
    provider_->LinkDataSetChanged();
    // The values the caller gave the new record while the controls were held were told
    // to nobody.
    provider_->RecordChangedNotify(nullptr);
    return;
  }
  layoutChanged_ = false;
  provider_->ReloadAfterChange();
}

void TcxDBDataLink::RecordChanged(TField* Field) {
  if (ControllerGone()) return;
  provider_->RecordChangedNotify(Field);
}

void TcxDBDataLink::UpdateData() {
  if (ControllerGone()) return;
  provider_->TcxCustomDataProvider::UpdateData();
  if (provider_->SmartRefreshing()) provider_->RecordChangedNotify(nullptr);
  provider_->ResetChanging();
}

// ---------------------------------------------------------------------------------
// TcxDBDataProvider: construction and the providers that share a data set

TcxDBDataProvider::TcxDBDataProvider(TcxCustomDataController* AOwner)
    : TcxCustomDataProvider(As<TcxDBDataController>(AOwner)) {
  if (!gDBProviders) gDBProviders = new std::vector<TcxDBDataProvider*>();
  gDBProviders->push_back(this);
  dataLink_ = new TcxDBDataLink(this);
  ResetUpdatingIndexes();
}

void TcxDBDataProvider::BeforeDestruction() {
  AdoptWorkDataSet(nullptr);
  dataLink_->SetDataSource(nullptr);
  if (gDBProviders)
    for (TcxDBDataProvider* p : *gDBProviders) p->RemoveListener(this);
  TcxCustomDataProvider::BeforeDestruction();
}

TcxDBDataProvider::~TcxDBDataProvider() {
  BeforeDestructionOnce();
  FreeAndNil(dataLink_);
  if (gDBProviders) {
    gDBProviderWalks.Left(*gDBProviders, this);
    gDBProviders->erase(std::remove(gDBProviders->begin(), gDBProviders->end(), this), gDBProviders->end());
    if (gDBProviders->empty()) {
      delete gDBProviders;
      gDBProviders = nullptr;
    }
  }
}

TcxDBDataController* TcxDBDataProvider::DBDataController() const {
  return static_cast<TcxDBDataController*>(dataController_);
}

std::vector<TcxDBDataProvider*> TcxDBDataProvider::ProvidersOf(TDataSet* ADataSet) {
  std::vector<TcxDBDataProvider*> r;
  if (!ADataSet || !gDBProviders) return r;
  for (TcxDBDataProvider* p : *gDBProviders)
    if (p->DataSet() == ADataSet) r.push_back(p);
  return r;
}

bool TcxDBDataProvider::IsOtherBusy(bool ALocatingCounts, TcxDBDataProvider** ABusy) {
  for (TcxDBDataProvider* p : ProvidersOf(DataSet())) {
    if (p == this) continue;
    bool locating = ALocatingCounts && p->IsLocating() &&
                    (p->DataController()->IsKeyNavigation() || p->DataController()->IsGridMode());
    if (p->IsFrozen() || p->inNotify_ || locating) {
      if (ABusy) *ABusy = p;
      return true;
    }
  }
  return false;
}

void TcxDBDataProvider::AddListener(TcxDBDataProvider* AProvider) {
  if (std::find(listeners_.begin(), listeners_.end(), AProvider) == listeners_.end()) listeners_.push_back(AProvider);
}

void TcxDBDataProvider::RemoveListener(TcxDBDataProvider* AProvider) {
  walks_.Left(listeners_, AProvider);
  listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), AProvider), listeners_.end());
}

// A listener missed the data set's events while this one was busy; what it missed was a
// move of the cursor and back, so it only follows the cursor again.
void TcxDBDataProvider::NotifyListeners() {
  if (inNotify_) return;
  inNotify_ = true;
  TGoneWatch alive(walks_);
  auto done = Finally([&] {
    if (!alive.Gone()) inNotify_ = false;
  });
  // Each is told once: the list empties as the walk begins. A provider going leaves
  // every list (BeforeDestruction); one told may free others, or this one.
  TListWalk<std::vector<TcxDBDataProvider*>> listeners(walks_, listeners_);
  listeners_.clear();
  listeners.Each([](TcxDBDataProvider* p) {
    if (p->IsDataAvailable()) p->SyncFocusedRecord(0);
  });
}

void TcxDBDataProvider::ResetUpdatingIndexes() {
  updatingRecordIndex_ = cxNullEditingRecordIndex;
  updatingNewRecordIndex_ = -1;
  updatingRecordIsInserting_ = false;
}

bool TcxDBDataProvider::SmartRefreshing() {
  return !IsGridMode() && DBDataController()->DataModeController()->SmartRefresh();
}

void TcxDBDataProvider::SetDataSetCurrent(bool Value) {
  if (dataSetCurrent_ == Value) return;
  dataSetCurrent_ = Value;
  if (Value) {
    // Only one detail of a master is current for the shared data set. A detail told
    // may free providers, this one among them.
    TcxDBDataController* c = DBDataController();
    TDataSet* ds = DataSet();
    TGoneWatch alive(walks_);
    if (gDBProviders && ds)
      WalkNotified(gDBProviderWalks, *gDBProviders, [&](TcxDBDataProvider* p) {
        if (p != this && p->DataSet() == ds && p->dataSetCurrent_ &&
            p->DataController()->GetMasterRelation() == c->GetMasterRelation() && p->DataController()->IsDetail()) {
          p->dataSetCurrent_ = false;
          p->DBDataController()->DataSetCurrentChanged(false);
        }
        return alive.Gone();
      });
    if (alive.Gone()) return;
  }
  DBDataController()->DataSetCurrentChanged(Value);
}

TDataSet* TcxDBDataProvider::CheckedDataSet() const {
  TDataSet* ds = DataSet();
  return ds && ds->Active() ? ds : nullptr;
}

template <class F>
auto TcxDBDataProvider::WithActiveRow(int ARow, F AProc) -> decltype(AProc()) {
  int saved = dataLink_->ActiveRecord();
  dataLink_->SetActiveRecord(ARow);
  auto restore = Finally([this, saved] { dataLink_->SetActiveRecord(saved); });
  return AProc();
}

TBookmarkStr TcxDBDataProvider::GetBookmarkOfRow(int ARowIndex) {
  TDataSet* ds = CheckedDataSet();
  if (!ds || ARowIndex < 0 || ARowIndex >= dataLink_->RecordCount()) return TBookmarkStr();
  return WithActiveRow(ARowIndex, [ds] { return ds->Bookmark(); });
}

// ---------------------------------------------------------------------------------
// State

bool TcxDBDataProvider::IsGridMode() {
  TcxDBDataController* c = DBDataController();
  TDataSet* ds = DataSet();
  return c->DataModeController() && c->DataModeController()->GridMode() && !(ds && ds->IsUniDirectional()) &&
         !LoadAllNeeded() && !c->IsDetailTemplate();
}

bool TcxDBDataProvider::IsActive() {
  TDataSet* ds = DataSet();
  return ds && ds->State() != dsInactive;
}

bool TcxDBDataProvider::IsOtherInsert() {
  for (TcxDBDataProvider* p : ProvidersOf(DataSet()))
    if (p != this && (p->inInsert_ || p->insertOwed_)) return true;
  return false;
}

bool TcxDBDataProvider::IsSyncMode() {
  TDataSet* ds = CheckedDataSet();
  TcxDBDataController* c = DBDataController();
  if (!ds || ds->IsUniDirectional() || !(IsGridMode() || c->DataModeController()->SyncMode())) return false;
  if (!c->IsDetail()) return true;
  if (!c->DataModeController()->DetailInSyncMode()) return false;
  if (c->IsSQLDetail()) return dataSetCurrent_;
  return c->IsKeyNavigation() || IsGridMode();
}

bool TcxDBDataProvider::IsDataAvailable() {
  TDataSet* ds = CheckedDataSet();
  if (!ds) return false;
  // The controls the finished walks of the providers on the data set disabled, owed back
  // when each is done, hide nothing: the data set stands where the walk found it. Counted
  // as held, they left a detail told of a change meanwhile without its records, and it
  // heard no more of it.
  int owed = 0;
  if (gDBProviders)
    for (TcxDBDataProvider* p : *gDBProviders)
      if (p->workDataSet_ == ds && !p->IsFrozen()) owed += p->owedEnables_;
  return ds->DisableControlsCount() <= owed;
}

bool TcxDBDataProvider::HasFields() {
  TDataSet* ds = DataSet();
  return ds && ds->FieldCount() > 0 && (ds->Active() || !ds->DefaultFields());
}

bool TcxDBDataProvider::IsBOF() {
  if (!DataSet()) return TcxCustomDataProvider::IsBOF();
  return !dataLink_->Active() || DataSet()->Bof();
}

bool TcxDBDataProvider::IsDetailAtEOF() {
  TDataSet* ds = DataSet();
  TcxDBDataController* c = DBDataController();
  const Variant& values = c->MasterDetailKeyValues();
  if (values.IsNull() || values.IsEmpty() || ds->Eof()) return true;
  if (IsEditState(ds->State())) return false;
  return !VariantsEqual(c->GetMasterDetailKeyValuesOfDataSet(), values);
}

bool TcxDBDataProvider::IsEOF() {
  TDataSet* ds = DataSet();
  if (!ds) return TcxCustomDataProvider::IsEOF();
  if (!dataLink_->Active()) return true;
  if (!IsGridMode() && DBDataController()->IsDetailMode()) return IsDetailAtEOF();
  return ds->Eof();
}

bool TcxDBDataProvider::IsEditing() {
  if (IsImmediatePostRequired()) return TcxCustomDataProvider::IsEditing();
  TDataSet* ds = DataSet();
  return ds && IsEditState(ds->State());
}

bool TcxDBDataProvider::IsInserting() {
  if (IsImmediatePostRequired()) return TcxCustomDataProvider::IsInserting();
  TDataSet* ds = DataSet();
  return ds && ds->State() == dsInsert;
}

bool TcxDBDataProvider::IsModified() {
  TDataSet* ds = DataSet();
  return TcxCustomDataProvider::IsModified() || (ds && ds->Modified());
}

bool TcxDBDataProvider::IsGridModeUpdating() { return IsGridMode() && inGridModeBufferUpdate_; }

// ---------------------------------------------------------------------------------
// Navigation

void TcxDBDataProvider::CheckLoadedRecord(int ARecordIndex) {
  TDataSet* ds = CheckedDataSet();
  if (!ds || IsGridMode() || !savePosValid_) return;
  if (savePosBookmark_ == ds->Bookmark()) currentRecordIndex_ = ARecordIndex;
}

void TcxDBDataProvider::First() {
  TcxCustomDataProvider::First();
  TDataSet* ds = DataSet();
  if (!ds) return;
  BeginWork();
  auto work = Finally([this] { EndWork(); });
  inFirst_ = true;
  auto done = Finally([this] { inFirst_ = false; });
  TcxDBDataController* c = DBDataController();
  if (!c->IsDetailMode() || IsGridMode()) {
    // A closed data set has no records to go to, as a loaded controller has none.
    if (ds->Active()) ds->First();
    return;
  }
  const Variant& values = c->MasterDetailKeyValues();
  if (values.IsNull() || values.IsEmpty()) return;
  if (c->DataModeController()->DoDetailFirst(c->DetailKeyFieldNames(), values)) {
    // The reopened records are new: where they start is the position to come back to.
    TDataSet* reopened = DataSet();
    if (reopened && reopened->Active()) SavePos();
  }
  SetDataSetCurrent(true);
}

void TcxDBDataProvider::Prev() {
  if (TDataSet* ds = CheckedDataSet()) AsWork([ds] { ds->Prior(); });
}

void TcxDBDataProvider::Next() {
  if (TDataSet* ds = CheckedDataSet()) AsWork([ds] { ds->Next(); });
}

void TcxDBDataProvider::Last() {
  if (TDataSet* ds = CheckedDataSet()) AsWork([ds] { ds->Last(); });
}

void TcxDBDataProvider::MoveBy(int ADistance) {
  if (TDataSet* ds = CheckedDataSet()) AsWork([ds, ADistance] { ds->MoveBy(ADistance); });
}

void TcxDBDataProvider::Scroll(int ADistance) {
  if (!IsGridMode() || ADistance == 0 || !IsDataAvailable()) return;
  TDataSet* ds = DataSet();
  BeginWork();
  auto work = Finally([this] { EndWork(); });
  int active = dataLink_->ActiveRecord();
  if (ADistance < 0) ds->MoveBy(ADistance - active);
  else ds->MoveBy(ADistance + dataLink_->RecordCount() - active - 1);
  DataController()->SyncFocusedRow();
}

void TcxDBDataProvider::SavePos() {
  TDataSet* ds = CheckedDataSet();
  savePosValid_ = ds != nullptr;
  if (!ds) return;
  savePosBookmark_ = ds->IsEmpty() ? TBookmarkStr() : ds->Bookmark();
  savePosActiveRecord_ = dataLink_->ActiveRecord();
  savePosBof_ = ds->Bof();
  savePosEof_ = ds->Eof();
}

void TcxDBDataProvider::RestorePos() {
  TDataSet* ds = CheckedDataSet();
  if (!ds || !savePosValid_ || savePosBookmark_.empty() || !ds->BookmarkValid(savePosBookmark_)) return;
  try {
    ds->GotoBookmark(savePosBookmark_);
    // Back on the buffer row it stood on: pushed past the window's far edge and back.
    int row = dataLink_->ActiveRecord();
    int buffer = dataLink_->BufferCount();
    if (savePosActiveRecord_ < row) {
      int moved = ds->MoveBy(buffer - 1 - savePosActiveRecord_);
      ds->MoveBy(-moved);
    } else if (savePosActiveRecord_ > row) {
      int moved = ds->MoveBy(-savePosActiveRecord_);
      ds->MoveBy(-moved);
    }
    if (savePosBof_ && !ds->Bof()) ds->Prior();
    if (savePosEof_ && !ds->Eof()) ds->Next();
  } catch (const EDatabaseError&) {}
}

// ---------------------------------------------------------------------------------
// Edit cycle

bool TcxDBDataProvider::CanModify() {
  TDataSet* ds = CheckedDataSet();
  return ds && ds->CanModify() && IsSyncMode();
}

bool TcxDBDataProvider::CanDelete() {
  TDataSet* ds = DataSet();
  return CanModify() && !ds->IsEmpty();
}

bool TcxDBDataProvider::StartEditing(int ARecordIndex) {
  if (IsImmediatePostRequired()) return TcxCustomDataProvider::StartEditing(ARecordIndex);
  TcxCustomDataController* c = DataController();
  bool done;
  if (c->NewItemRowShown() && c->IsNewItemRowEditing() && !IsInserting()) {
    Insert();
    done = IsInserting();
  } else {
    // A detail with no row focused shows no record to edit: the data set's is another's.
    if (DBDataController()->IsDetailMode() && ARecordIndex == cxNullEditingRecordIndex) return false;
    if (!BringDataSetTo(ARecordIndex)) return false;
    inCanInitEditing_ = true;
    auto reset = Finally([this] { inCanInitEditing_ = false; });
    done = dataLink_->Edit();
  }
  if (done) SetChanging();
  return done;
}

bool TcxDBDataProvider::BringDataSetTo(int ARecordIndex) {
  TcxDBDataController* c = DBDataController();
  TDataSet* ds = CheckedDataSet();
  if (!ds || !c->IsKeyNavigation() || ARecordIndex < 0 || ARecordIndex >= c->GetRecordCount()) return true;
  // A caller who holds the controls holds the cursor too.
  if (!IsDataAvailable()) return true;
  // The new record of this controller's insert is where the data set stands: its keys
  // may be unset yet.
  if (ds->State() == dsInsert && InsertTaken() && EditingRecordIndex() == ARecordIndex) return true;
  std::vector<TcxCustomDataField*> keys;
  c->GetKeyFields(keys);
  if (VariantsEqual(c->GetKeyValues(ARecordIndex, keys), c->GetKeyFieldsValues())) return true;
  return AsOwnLocate([&] { return c->LocateDataSetRecord(ARecordIndex); });
}

bool TcxDBDataProvider::OnOwnDetailRecords() {
  TcxDBDataController* c = DBDataController();
  return !c->IsDetailMode() || VariantsEqual(c->GetMasterDetailKeyValuesOfDataSet(), c->MasterDetailKeyValues());
}

// A detail over a data set the details of other master records share reads its records as
// the run of them that begins at the first with its key: a new record outside that run
// would leave the detail once posted, and one inside another's run would cut that short.
bool TcxDBDataProvider::PlaceDetailRecord(bool AAppend) {
  TcxDBDataController* c = DBDataController();
  TDataSet* ds = CheckedDataSet();
  if (!ds || !c->IsDetailMode() || c->IsSQLDetail() || !c->IsKeyNavigation()) return AAppend;
  if (!AAppend) {
    // Before the record of the focused row, as the controller places its row.
    int record = c->GetFocusedRecordIndex();
    if (record < 0 && c->GetRowCount() > 0) record = c->GetRowInfo(0).RecordIndex;
    if (record >= 0 && BringDataSetTo(record)) return false;
  }
  const Variant values = c->MasterDetailKeyValues();
  bool atEnd = true;
  AsOwnLocate([&] {
    WithControlsDisabled(ds, [&] {
      if (!ds->Locate(c->DetailKeyFieldNames(), values, {})) return;
      while (!ds->Eof() && VariantsEqual(c->GetMasterDetailKeyValuesOfDataSet(), values)) ds->Next();
      atEnd = ds->Eof();
    });
  });
  return atEnd;
}

void TcxDBDataProvider::InsertThrough(bool AAppend) {
  TDataSet* ds = DataSet();
  if (!ds) return;
  BeginWork();
  auto work = Finally([this] { EndWork(); });
  inInsert_ = true;
  auto done = Finally([this] { inInsert_ = false; });
  const bool editing = IsEditState(ds->State());
  const bool smart = SmartRefreshing();
  if (!smart && ds->State() == dsInsert) ds->CheckBrowseMode();
  // A detail's place is found before the controls are held: a move there posts an open
  // edit as a press on another row does, and is told.
  bool append = editing && smart ? AAppend : PlaceDetailRecord(AAppend);
  auto operation = [&] {
    // Both stay till the controller takes the insert: the data set may tell of it only once
    // this provider's walks give the controls back (the reload after the post of an insert
    // before it).
    appendRequested_ = AAppend;
    if (append) ds->Append();
    else ds->Insert();
    insertOwed_ = ds->State() == dsInsert && !InsertTaken();
  };
  if (!editing) {
    operation();
    return;
  }
  WithControlsDisabled(ds, [&] {
    if (smart && IsEditState(ds->State())) {
      if (ds->Modified()) ds->Post();
      else ds->Cancel();
      UpdateEditingRecord();
    }
    operation();
  });
}

void TcxDBDataProvider::Append() { InsertThrough(true); }

void TcxDBDataProvider::Insert() { InsertThrough(false); }

void TcxDBDataProvider::Edit() {
  if (IsImmediatePostRequired()) {
    TcxCustomDataProvider::Edit();
    return;
  }
  TDataSet* ds = DataSet();
  if (ds && BringDataSetTo(DataController()->GetFocusedRecordIndex())) ds->Edit();
}

void TcxDBDataProvider::Cancel() {
  if (IsImmediatePostRequired()) {
    TcxCustomDataProvider::Cancel();
    return;
  }
  if (DataController()->IsRecordCopyForced()) TcxCustomDataProvider::Cancel();
  if (TDataSet* ds = DataSet()) ds->Cancel();
}

void TcxDBDataProvider::Post() {
  if (IsImmediatePostRequired()) {
    TcxCustomDataProvider::Post();
    return;
  }
  if (TDataSet* ds = DataSet()) {
    if (SmartRefreshing()) {
      updatingRecordIndex_ = EditingRecordIndex();
      updatingRecordIsInserting_ = IsInserting();
    }
    ds->Post();
  }
}

void TcxDBDataProvider::Delete() {
  TcxDBDataController* c = DBDataController();
  TDataSet* ds = CheckedDataSet();
  int record = c->GetFocusedRecordIndex();
  if (!ds || record < 0) return;
  bool smart = SmartRefreshing();
  if (smart) prevFocusedRecordIndex_ = record;
  BeginWork();
  auto work = Finally([this] { EndWork(); });
  // The data set's cursor is put on the focused record first: the record deleted is the
  // one the user sees focused, and none when the data set holds it no longer.
  if (!AsOwnLocate([&] { return c->LocateDataSetRecord(record); })) {
    prevFocusedRecordIndex_ = -1;
    return;
  }
  WithControlsDisabled(ds, [&] { ds->Delete(); });
  if (smart && prevFocusedRecordIndex_ >= 0 && prevFocusedRecordIndex_ < c->GetRecordCount())
    c->ChangeFocusedRecordIndex(prevFocusedRecordIndex_);
  prevFocusedRecordIndex_ = -1;
  c->SyncFocusedRow();
}

void TcxDBDataProvider::DeleteRecords(const std::vector<int>& AList) {
  TcxDBDataController* c = DBDataController();
  TDataSet* ds = CheckedDataSet();
  if (!ds || AList.empty()) return;
  BeginWork();
  auto work = Finally([this] { EndWork(); });
  WithControlsDisabled(ds, [&] {
    if (c->IsKeyNavigation()) {
      std::vector<TcxCustomDataField*> keys;
      c->GetKeyFields(keys);
      std::vector<Variant> values;
      for (int r : AList) values.push_back(c->GetKeyValues(r, keys));
      for (size_t i = values.size(); i-- > 0;)
        if (ds->Locate(c->KeyFieldNames(), values[i], {})) ds->Delete();
    } else {
      // The data set's delete handlers may delete or add records themselves: each listed
      // record is known by its bookmark, taken before the first delete, and one they
      // deleted is not deleted again.
      std::vector<TBookmarkStr> marks;
      int current = currentRecordIndex_;
      for (size_t i = AList.size(); i-- > 0;) {
        ds->MoveBy(AList[i] - current);
        marks.push_back(ds->Bookmark());
        current = AList[i];
      }
      for (const TBookmarkStr& mark : marks) {
        if (!ds->BookmarkValid(mark)) continue;
        ds->GotoBookmark(mark);
        ds->Delete();
      }
    }
  });
}

void TcxDBDataProvider::DeleteSelection() {
  if (!IsGridMode()) {
    TcxCustomDataProvider::DeleteSelection();
    return;
  }
  TDataSet* ds = CheckedDataSet();
  auto* selection = dynamic_cast<TcxDBDataSelection*>(DataController()->DataControllerInfo()->Selection());
  if (!ds || !selection) return;
  BeginWork();
  auto work = Finally([this] { EndWork(); });
  WithControlsDisabled(ds, [&] {
    for (int i = selection->BookmarkCount(); i-- > 0;) {
      TBookmarkStr b = selection->Bookmark(i);
      if (ds->BookmarkValid(b)) {
        ds->GotoBookmark(b);
        ds->Delete();
      }
      selection->Delete(i);
    }
  });
}

void TcxDBDataProvider::GetEditValue(int ARecordIndex, TcxCustomDataField* AField, Variant& AValue,
                                     TcxDataEditValueSource AEditValueSource) {
  auto* f = dynamic_cast<TcxDBDataField*>(AField);
  TField* field = f ? f->Field() : nullptr;
  if (!field) {
    if (AField->IsUnbound()) TcxCustomDataProvider::GetEditValue(ARecordIndex, AField, AValue, AEditValueSource);
    else AValue = Null();
    return;
  }
  // An editor opened on the row reads the record it shows.
  if (!BringDataSetTo(ARecordIndex)) {
    AValue = Null();
    return;
  }
  if (AEditValueSource == evsText) {
    AValue = Variant(field->Text());
  } else if (AEditValueSource == evsKey && f->IsLookup()) {
    TcxFieldList keys;
    f->GetTFields(keys);
    GetFieldValues(DataSet(), keys, AValue);
  } else {
    GetFieldValue(field, AValue);
  }
}

bool TcxDBDataProvider::SetEditValue(int ARecordIndex, TcxCustomDataField* AField, const Variant& AValue,
                                     TcxDataEditValueSource AEditValueSource) {
  auto* f = dynamic_cast<TcxDBDataField*>(AField);
  TField* field = f ? f->Field() : nullptr;
  if (!field) {
    if (AField->IsUnbound()) return TcxCustomDataProvider::SetEditValue(ARecordIndex, AField, AValue, AEditValueSource);
    return false;
  }
  if (AEditValueSource == evsText || field->OnSetText) {
    field->SetText(VarToStr(AValue));
  } else if (AEditValueSource == evsKey && f->IsLookup()) {
    TcxFieldList keys;
    f->GetTFields(keys);
    SetFieldValues(DataSet(), keys, AValue);
  } else {
    SetFieldValue(field, AValue);
  }
  SetModified();
  return true;
}

void TcxDBDataProvider::SetValue(int ARecordIndex, TcxCustomDataField* AField, const Variant& AValue) {
  auto* f = dynamic_cast<TcxDBDataField*>(AField);
  TField* field = f ? f->Field() : nullptr;
  if (!field) {
    TcxCustomDataProvider::SetValue(ARecordIndex, AField, AValue);
    return;
  }
  if (f->IsLookup() && f->FieldCount() > 0) {
    TcxFieldList keys;
    f->GetTFields(keys);
    SetFieldValues(DataSet(), keys, AValue);
  } else {
    field->SetValue(AValue);
  }
}

void TcxDBDataProvider::InitInsertingRecord(int ARecordIndex, const TcxDataSummaryValues& AGroupValues) {
  TcxDBDataController* c = DBDataController();
  if (insertingFlag_) {
    // The data set's new record has a row of its own now, before any values reach it.
    if (!IsGridMode() && ARecordIndex >= 0) copies_.push_back({ARecordIndex, 0});
    TcxCustomDataProvider::InitInsertingRecord(ARecordIndex, AGroupValues);
    const TcxFieldList& keys = c->MasterDetailKeyFields();
    const Variant& values = c->MasterDetailKeyValues();
    if (c->GetOptions().Contains(dcoAssignMasterDetailKeys) && c->GetMasterRelation() && !keys.empty() &&
        !values.IsNull() && !values.IsEmpty())
      SetFieldValues(DataSet(), keys, c->MasterDetailKeyValues());
    c->InitInsertedRecord(ARecordIndex);
  }
  UpdateEditingRecord();
}

void TcxDBDataProvider::PostEditingData() { dataLink_->UpdateRecord(); }

void TcxDBDataProvider::BeginLocating() {
  BeginWork();
  if (!IsLocating()) {
    editEndedInLocate_ = false;
    if (TDataSet* ds = DataSet()) locateStoreVersion_ = ds->StoreVersion();
  }
  TcxCustomDataProvider::BeginLocating();
  TDataSet* ds = DataSet();
  if (ds && IsEditState(ds->State()))
    for (TcxDBDataProvider* p : ProvidersOf(ds)) p->postLocate_ = true;
}

void TcxDBDataProvider::EndLocating() {
  TcxCustomDataProvider::EndLocating();
  EndWork();
}

// A pending edit is posted before the walk, not cancelled: what the user typed stays. A
// post that fails leaves nothing frozen.
void TcxDBDataProvider::Freeze() {
  BeginWork();
  auto undo = OnFailure([this] { EndWork(); });
  TDataSet* ds = DataSet();
  if (ds && ds->Active() && IsEditState(ds->State())) {
    for (TcxDBDataProvider* p : ProvidersOf(ds)) p->postLocate_ = true;
    ds->CheckBrowseMode();
  }
  TcxCustomDataProvider::Freeze();
  if (ds) {
    ds->DisableControls();
    ++owedEnables_;
  }
}

// The controls hear of the walk when the controller is whole again: at the end of its
// work (FinishWork).
void TcxDBDataProvider::Unfreeze() {
  // The walk of a reload read the records as they stand.
  if (TDataSet* ds = DataSet(); ds && InStructureUpdate()) {
    seenStoreVersion_ = ds->StoreVersion();
    insertCopied_ = editCopied_ = false;
    ForgetCopies();
  }
  TcxCustomDataProvider::Unfreeze();
  EndWork();
}

bool TcxDBDataProvider::DeferFocusedRow(int ARowIndex) {
  // A handler of the data set or its source that focuses a row while this provider walks
  // or locates would move the cursor under it: the row is focused when it is done. A
  // client's own steps under the locate it holds are no handler's (AsOwnLocate).
  if (!ownLocates_.Locked() && !IsFrozen()) return false;
  focusPending_ = true;
  pendingFocusRow_ = ARowIndex;
  return true;
}

void TcxDBDataProvider::RowsSettled() { FinishWork(); }

// ---------------------------------------------------------------------------------
// The controller's own work on the data set

void TcxDBDataProvider::BeginWork() {
  work_.Begin();
  TDataSet* ds = DataSet();
  AdoptWorkDataSet(ds);
  if (ds && !scrollsHeld_) {
    ds->HoldScrollEvents();
    scrollsHeld_ = true;
  }
}

void TcxDBDataProvider::EndWork() {
  if (!work_.End()) return;
  AdoptWorkDataSet(DataSet());
  FinishWork();
}

void TcxDBDataProvider::AdoptWorkDataSet(TDataSet* ADataSet) {
  if (workDataSet_ == ADataSet) return;
  TDataSet* former = workDataSet_;
  if (former && (owedEnables_ > 0 || scrollsHeld_)) {
    int owed = std::exchange(owedEnables_, 0);
    bool held = std::exchange(scrollsHeld_, false);
    while (owed-- > 0) former->EnableControls();
    if (held) former->ReleaseScrollEvents();
  }
  workDataSet_ = ADataSet;
  // Work under way on the new data set holds its scrolls too.
  if (ADataSet && work_.Locked()) {
    ADataSet->HoldScrollEvents();
    scrollsHeld_ = true;
  }
}

void TcxDBDataProvider::FinishWork() {
  if (work_.Locked() || finishingWork_ || IsFrozen() || IsLocating()) return;
  if (!scrollsHeld_ && owedEnables_ == 0 && !focusPending_) return;
  TcxDBDataController* c = DBDataController();
  if (c->DataControllerInfo()->IsLocked()) return;
  {
    finishingWork_ = true;
    auto done = Finally([this] { finishingWork_ = false; });
    EnableOwedControls();
    FocusPendingRows();
  }
  ReleaseScrolls();
}

void TcxDBDataProvider::EnableOwedControls() {
  TDataSet* ds = workDataSet_;
  if (!ds) return;
  while (owedEnables_ > 0) {
    {
      // Told while this provider still counts as frozen, as at the end of a walk, so
      // that the others on the data set wait for it.
      TcxCustomDataProvider::Freeze();
      telling_ = true;
      auto told = Finally([this] {
        telling_ = false;
        TcxCustomDataProvider::Unfreeze();
      });
      while (owedEnables_ > 0) {
        --owedEnables_;
        ds->EnableControls();
      }
    }
    // A handler changed the records meanwhile: they are read again, which may owe
    // another enable.
    if (std::exchange(changedWhileTelling_, false)) ReloadAfterChange();
  }
  NotifyListeners();
}

bool TcxDBDataProvider::TakeChangeAfterDisable(bool AWasDisabled, bool ALayout) {
  TDataSet* ds = DataSet();
  if (!ds || (!AWasDisabled && !telling_)) return false;
  if (!ALayout && ds->Active() && ds->StoreVersion() == seenStoreVersion_ && !insertCopied_ && !editCopied_ &&
      !reloadOwed_) {
    // No record changed since the controller read them (the controls were disabled for
    // a walk); only the cursor may have moved.
    FollowCursor();
    return true;
  }
  if (!telling_) return false;
  changedWhileTelling_ = true;
  return true;
}

// A reload walks the records, and the walk's check would post an open edit (or, as the
// data set's own order has it, cancel it): an edit the caller opened in code while the
// controls were held would be written without its Post, or lost. The edit stays as the
// caller left it; the records are read where they lie beside it, or, where only a walk
// reads them, once it ends (LinkDataSetChanged).
void TcxDBDataProvider::ReloadAfterChange() {
  TDataSet* ds = DataSet();
  if (ds && ds->Active() && ds->State() == dsEdit) {
    if (!ReloadInPlace()) reloadOwed_ = true;
    FollowCursor();
    return;
  }
  LayoutChanged(dlcLayout | dlcStructure);
}

// The controller's edit stood on a record of the records as they were: it is taken afresh
// once they are read (FollowCursor, TakeDataSetInsert).
bool TcxDBDataProvider::ReloadInPlace() {
  TDataSet* ds = DataSet();
  if (!CanLoadRecordsInPlace()) return false;
  TcxDBDataController* c = DBDataController();
  {
    // Read at the end of the update, which the flag outlives.
    loadInPlace_ = true;
    auto loaded = Finally([this] { loadInPlace_ = false; });
    c->BeginUpdate();
    auto end = Finally([c] { c->EndUpdate(); });
    ResetEditing();
    LayoutChanged(dlcLayout | dlcStructure);
  }
  seenStoreVersion_ = ds->StoreVersion();
  insertCopied_ = editCopied_ = false;
  ForgetCopies();
  return true;
}

// Only data fields read another record than the current one: a calculated or looked-up
// value needs the record under the fields.
bool TcxDBDataProvider::CanLoadRecordsInPlace() {
  TDataSet* ds = CheckedDataSet();
  TcxDBDataController* c = DBDataController();
  if (!ds || !IsEditState(ds->State()) || IsGridMode() || c->IsDetail() || c->IsDetailMode() || c->IsProviderMode() ||
      !ds->IsSequenced() || c->DataControllerInfo()->IsLocked())
    return false;
  for (int i = 0; i < ds->FieldCount(); ++i)
    if (ds->Fields()->Fields(i)->FieldKind() != fkData) return false;
  return true;
}

// The records lie in the data set's order; its new record is not among them (the
// controller takes it where the cursor stands) and an edited one holds its values as read
// (the edit's copy follows).
bool TcxDBDataProvider::LoadRecordsInPlace() {
  TDataSet* ds = CheckedDataSet();
  if (!loadInPlace_ || !ds) return false;
  TcxDBDataController* c = DBDataController();
  c->DataStorage()->BeginUpdate();
  auto end = Finally([c] { c->DataStorage()->EndUpdate(); });
  TOwned<TcxValueDefReader> reader(GetValueDefReaderClass()());
  const int count = ds->RecordCount();
  for (int i = 0; i < count; ++i) ds->ReadRecordAt(i, [&] { c->AppendRecordFromReader(reader.get()); });
  return true;
}

void TcxDBDataProvider::FollowCursorPosition() {
  // Keys find the record the data set stands on again (ResetDataSetCurrent). Without them,
  // the records as they were read (nothing changed since) lie in the data set's order, and
  // its record number names the one: a move made while the controls were held left the
  // focus where it was.
  TDataSet* ds = DataSet();
  TcxDBDataController* c = DBDataController();
  // (A new record's number is that of the record it goes before.)
  if (ds && ds->Active() && !c->IsKeyNavigation() && !c->IsDetailMode() && ds->IsSequenced() &&
      ds->StoreVersion() == seenStoreVersion_ && ds->RecNo() > 0)
    currentRecordIndex_ = std::min(ds->RecNo() - 1, std::max(c->GetRecordCount() - 1, 0));
  SyncFocusedRecord(0);
}

void TcxDBDataProvider::FollowCursor() {
  TDataSet* ds = DataSet();
  if (IsGridMode()) LinkDataSetChanged();
  else FollowCursorPosition();
  // An edit begun while the controls were held is told before the cursor's moves: it
  // belongs to the record the data set now stands on, with the values set meanwhile.
  if (!ds || !IsEditState(ds->State()) || !IsSyncMode() || !IsDataAvailable()) return;
  if (ds->State() == dsInsert) {
    TakeDataSetInsert();
    UpdateEditingRecord();
    return;
  }
  if (ds->State() != dsEdit) return;
  if (EditingRecordIndex() != DataController()->GetCurrentRecordIndex()) {
    ResetEditing();
    BeginDataSetEdit();
  }
  UpdateEditingRecord();
}

void TcxDBDataProvider::BeginDataSetEdit() {
  TcxDBDataController* c = DBDataController();
  // An edit of another master record's contact is that detail's, not this one's.
  if (!OnOwnDetailRecords()) return;
  c->inUnboundCopy_ = true;
  auto copied = Finally([c] { c->inUnboundCopy_ = false; });
  BeginEdit();
}

// The rows the handlers focused while the provider was busy, the last asked first; a row
// reached once in this round is not focused again, so handlers that focus rows on every
// move end.
void TcxDBDataProvider::FocusPendingRows() {
  std::vector<int> reached;
  while (focusPending_) {
    focusPending_ = false;
    int row = pendingFocusRow_;
    if (std::find(reached.begin(), reached.end(), row) != reached.end()) continue;
    reached.push_back(row);
    DataController()->ChangeFocusedRowIndex(row);
  }
}

void TcxDBDataProvider::ReleaseScrolls() {
  if (!scrollsHeld_) return;
  scrollsHeld_ = false;
  // Told once, now that the controller stands where the data set does.
  if (workDataSet_) workDataSet_->ReleaseScrollEvents();
}

// ---------------------------------------------------------------------------------
// Records

AnsiString TcxDBDataProvider::GetBufferDisplayText(int ARecordIndex, TcxCustomDataField* AField) {
  auto* f = dynamic_cast<TcxDBDataField*>(AField);
  TField* field = f ? f->Field() : nullptr;
  if (!field || !dataLink_->Active()) return AnsiString();
  if (ARecordIndex >= 0 && ARecordIndex < dataLink_->RecordCount())
    return WithActiveRow(ARecordIndex, [field] { return field->DisplayText(); });
  if (IsInserting() || incrementalSearching_) return field->DisplayText();
  return AnsiString();
}

Variant TcxDBDataProvider::GetBufferValue(int ARecordIndex, TcxCustomDataField* AField) {
  auto* f = dynamic_cast<TcxDBDataField*>(AField);
  TField* field = f ? f->Field() : nullptr;
  if (!field || !dataLink_->Active()) return Null();
  if (ARecordIndex >= 0 && ARecordIndex < dataLink_->RecordCount())
    return WithActiveRow(ARecordIndex, [field] { return GetFieldValue(field); });
  if (IsInserting() || incrementalSearching_) return GetFieldValue(field);
  return Null();
}

int TcxDBDataProvider::GetFocusedRecordIndex() {
  int editing = EditingRecordIndex();
  if (IsInserting() && editing != cxNullEditingRecordIndex) {
    if (!inGridModeBufferUpdate_) return editing;
    TcxCustomDataController* c = DataController();
    if (c->NewItemRowFocused() && c->NewItemRecordIndex() != 0) return c->NewItemRecordIndex();
  }
  return currentRecordIndex_;
}

TcxValueDefReaderClass TcxDBDataProvider::GetValueDefReaderClass() { return &NewDBValueDefReader; }

void TcxDBDataProvider::UpdateGridModeBuffer() {
  if (!dataLink_->Active() || !IsGridMode()) return;
  TcxDBDataController* c = DBDataController();
  bool was = inGridModeBufferUpdate_;
  inGridModeBufferUpdate_ = true;
  auto done = Finally([this, was] { inGridModeBufferUpdate_ = was; });
  int count = c->DataModeController()->GridModeBufferCount();
  dataLink_->SetBufferCount(count ? count : c->GetDefaultGridModeBufferCount());
  TcxDataStorage* storage = c->DataStorage();
  storage->Clear(false);
  storage->SetRecordCount(dataLink_->RecordCount());
  currentRecordIndex_ = dataLink_->ActiveRecord();
  seenStoreVersion_ = DataSet()->StoreVersion();
  TcxCustomDataProvider::UpdateGridModeBuffer();
}

bool TcxDBDataProvider::GetDetailHasChildren(int ARecordIndex, int ARelationIndex) {
  TcxDBDataController* c = DBDataController();
  TcxCustomDataRelationList* relations = c->GetRelations();
  if (ARelationIndex < 0 || ARelationIndex >= relations->Count())
    return TcxCustomDataProvider::GetDetailHasChildren(ARecordIndex, ARelationIndex);
  auto* relation = dynamic_cast<TcxDBDataRelation*>(relations->Items(ARelationIndex));
  auto* detail = relation ? dynamic_cast<TcxDBDataController*>(relation->DetailDataController()) : nullptr;
  if (!detail) return TcxCustomDataProvider::GetDetailHasChildren(ARecordIndex, ARelationIndex);
  Variant values = relation->GetMasterRecordKeyValues(ARecordIndex);
  if (c->OnDetailHasChildren) {
    bool has = true;
    c->OnDetailHasChildren(c, ARecordIndex, ARelationIndex, detail->DetailKeyFieldNames(), values, has);
    return has;
  }
  if (detail->IsGridMode() || detail->DataModeController()->DetailInSQLMode()) return true;
  TDataSet* ds = detail->GetDataSet();
  if (!ds || !ds->Active()) return false;
  TcxDBDataProvider* p = detail->DBProvider();
  p->Freeze();
  auto unfreeze = Finally([p] { p->Unfreeze(); });
  p->SavePos();
  auto restore = Finally([p] { p->RestorePos(); });
  return ds->Locate(detail->DetailKeyFieldNames(), values, {});
}

// ---------------------------------------------------------------------------------
// Told from outside

void TcxDBDataProvider::ActiveChanged(bool AActive) {
  reloadOwed_ = false;
  ForgetCopies();
  TcxCustomDataProvider::ActiveChanged(AActive);
  TDataSet* ds = DataSet();
  if ((!ds || !ds->Active()) && (!ds || ds->DefaultFields())) DBDataController()->ReleaseFieldBindings();
}

void TcxDBDataProvider::SyncFocusedRecord(int ADistance) {
  TcxDBDataController* c = DBDataController();
  if (IsGridMode()) {
    currentRecordIndex_ = dataLink_->ActiveRecord();
    if (ADistance != 0) {
      c->BeginUpdate();
      auto end = Finally([c] { c->EndUpdate(); });
      // The window moved: every record of the storage stands for another one now.
      c->ClearDetailLinkObjects();
      c->DoDataSetChanged();
    }
  } else {
    currentRecordIndex_ = std::clamp(currentRecordIndex_ + ADistance, 0, std::max(c->GetRecordCount() - 1, 0));
  }
  TcxCustomDataProvider::SyncFocusedRecord(ADistance);
  if (IsGridMode() && c->IsDataSetSequenced()) c->DataSetSynchronized();
}

void TcxDBDataProvider::LayoutChanged(int AChanges) {
  TcxDBDataController* c = DBDataController();
  if (c->IsDetail() && IsOtherBusy(false)) {
    if (IsDataAvailable()) c->UpdateFieldLinks();
    return;
  }
  reloadOwed_ = false;
  TcxCustomDataProvider::LayoutChanged(AChanges);
}

bool TcxDBDataProvider::IsBookmarkValid(const TBookmarkStr& ABookmark) {
  TDataSet* ds = CheckedDataSet();
  return ds && ds->BookmarkValid(ABookmark);
}

int TcxDBDataProvider::CompareBookmarks(const TBookmarkStr& AItem1, const TBookmarkStr& AItem2) {
  if (!dataLink_->Active()) return -1;
  return DataSet()->CompareBookmarks(AItem1, AItem2);
}

void TcxDBDataProvider::RecordChangedNotify(TField* /*AField*/) {
  TcxDBDataController* c = DBDataController();
  if (IsEditing() && !(c->IsDetail() && IsSyncMode() && c->IsSQLDetail() && !dataSetCurrent_)) UpdateEditingRecord();
  ResetChanging();
}

// The editing record takes the data set's values (loaded mode keeps them in the storage)
// and the view hears of them.
void TcxDBDataProvider::UpdateEditingRecord() {
  TcxDBDataController* c = DBDataController();
  int record =
      updatingRecordIndex_ != cxNullEditingRecordIndex && !IsEditing() ? updatingRecordIndex_ : EditingRecordIndex();
  if (record == cxNullEditingRecordIndex || !CheckedDataSet()) return;
  bool inStorage = record < c->GetRecordCount() || (record < 0 && -record <= c->DataStorage()->InternalRecordCount());
  if (!inStorage) return;
  if (!IsGridMode()) {
    KeepReadValues(record);
    TOwned<TcxValueDefReader> reader(GetValueDefReaderClass()());
    c->DataStorage()->ReadRecordFromReader(record, reader.get(), true);
    // The record holds values the data set may yet drop (a cancel while the controls are
    // held): the store's version no longer says that the records are as read.
    editCopied_ = true;
  }
  c->DataChanged(dcRecord, -1, record);
}

void TcxDBDataProvider::CopyInsertedRecord() {
  TcxCustomDataController* c = DataController();
  if (insertingFlag_ || (inserting_ && EditingRecordIndex() != cxNullEditingRecordIndex)) return;
  insertingFlag_ = true;
  auto done = Finally([this] { insertingFlag_ = false; });
  TDataSet* ds = DataSet();
  bool append = (ds && ds->Eof()) || appendRequested_;
  insertOwed_ = appendRequested_ = false;
  if (c->NewItemRowShown() && c->NewItemRowFocused()) append = true;
  TcxCustomDataProvider::InsertRecord(append);
  // A cancel while the controls are held leaves the store as it was, and the record with
  // the controller: only a reload takes it out.
  if (!IsGridMode()) insertCopied_ = true;
  // The data set stands on the new record now: a move measured from the record it stood
  // on before (a press on another row) went one record short after the post.
  if (!IsGridMode() && EditingRecordIndex() >= 0) currentRecordIndex_ = EditingRecordIndex();
}

void TcxDBDataProvider::KeepReadValues(int ARecord) {
  if (ARecord < 0) return;
  // Once for each record since the last new row: a new row's own values were never read.
  for (auto copy = copies_.rbegin(); copy != copies_.rend(); ++copy) {
    if (copy->Record == ARecord) return;
    if (copy->Saved == 0) break;
  }
  TcxDBDataController* c = DBDataController();
  const int saved = c->DataStorage()->AppendInternalRecord();
  c->ReadRecordValues(ARecord, saved);
  copies_.push_back({ARecord, saved});
}

void TcxDBDataProvider::ForgetCopies(bool AKept) {
  std::vector<TCopy> copies = std::exchange(copies_, {});
  if (!AKept) return;
  TcxDataStorage* storage = DBDataController()->DataStorage();
  for (const TCopy& c : copies)
    if (c.Saved != 0 && -c.Saved <= storage->InternalRecordCount()) storage->DeleteRecord(c.Saved);
}

// A cancel or a move while the controls were held ended an edit or insert the controller
// had copied, and the caller opened another: reading the records again would end that
// one too. The store is as the controller read it, so putting the copies back, the last
// first, leaves the records as the data set holds them.
void TcxDBDataProvider::UndoCopies() {
  TDataSet* ds = DataSet();
  if (copies_.empty() || IsGridMode() || !ds || !ds->Active() || !IsEditState(ds->State()) ||
      ds->StoreVersion() != seenStoreVersion_)
    return;
  TcxDBDataController* c = DBDataController();
  c->BeginUpdate();
  auto end = Finally([c] { c->EndUpdate(); });
  ResetEditing();
  std::vector<TCopy> copies = std::exchange(copies_, {});
  insertCopied_ = editCopied_ = false;
  TcxDataStorage* storage = c->DataStorage();
  for (auto copy = copies.rbegin(); copy != copies.rend(); ++copy) {
    if (copy->Record >= c->GetRecordCount()) continue;
    if (copy->Saved == 0) {
      c->DeleteRecord(copy->Record);
      if (currentRecordIndex_ > copy->Record) --currentRecordIndex_;
    } else {
      c->ReadRecordValues(copy->Saved, copy->Record);
      c->DataChanged(dcRecord, -1, copy->Record);
    }
  }
  for (const TCopy& copy : copies)
    if (copy.Saved != 0) storage->DeleteRecord(copy.Saved);
  currentRecordIndex_ = std::clamp(currentRecordIndex_, 0, std::max(c->GetRecordCount() - 1, 0));
}

void TcxDBDataProvider::LinkDataSetChanged() {
  TcxDBDataController* c = DBDataController();
  TDataSet* ds = DataSet();
  if (!ds) return;
  TcxDBDataProvider* busy = nullptr;
  if (IsOtherBusy(false, &busy)) {
    busy->AddListener(this);
    return;
  }
  if (c->IsSQLDetail() && c->IsDetail() && !dataSetCurrent_) return;
  bool locating = IsLocating() || inNotify_;
  // While this provider locates, the records may change too, not only the cursor: an edit
  // begun outside is posted or cancelled by the data set's check, a handler of the source
  // filters or refreshes.
  if (IsLocating()) {
    const bool changed = std::exchange(editEndedInLocate_, false) || ds->StoreVersion() != locateStoreVersion_;
    locateStoreVersion_ = ds->StoreVersion();
    if (changed) locating = inNotify_;
  }
  // Another's locate moves the cursor; the post of its check changes the records too, which
  // this one copied from the data set as they were (a table numbers a new contact then).
  const bool asRead = ds->StoreVersion() == seenStoreVersion_ && !insertCopied_ && !editCopied_;
  for (TcxDBDataProvider* p : ProvidersOf(ds))
    if (p != this && ((p->IsLocating() && asRead) || p->inNotify_)) locating = true;
  if (locating) {
    SyncFocusedRecord(0);
  } else if (reloadOwed_ && !IsEditState(ds->State())) {
    // The edit that held the reload back has ended.
    LayoutChanged(dlcLayout | dlcStructure);
  } else if (IsGridMode()) {
    {
      bool was = inGridModeBufferUpdate_;
      inGridModeBufferUpdate_ = true;
      auto done = Finally([this, was] { inGridModeBufferUpdate_ = was; });
      c->BeginUpdate();
      auto end = Finally([c] { c->EndUpdate(); });
      UpdateGridModeBuffer();
      c->DataChanged(dcTotal, -1, -1);
      if (auto* selection = dynamic_cast<TcxDBDataSelection*>(c->DataControllerInfo()->Selection()))
        selection->CheckAfterRefresh();
      c->CheckBookmark(-1);
      c->SyncFocusedRow();
    }
    // Taken once the rows stand for the new window: an appended record's row, past the
    // ones there were, could not be focused before.
    if (ds->State() == dsInsert) CopyInsertedRecord();
  } else if (!IsEditState(ds->State())) {
    if (SmartRefreshing()) {
      UpdateEditingRecord();
      SyncFocusedRecord(0);
    } else {
      DataChanged(dcTotal, -1, -1);
    }
  }
  ResetUpdatingIndexes();
  // A detail takes an insert when the data set is its own (a template holds no records).
  if (ds->State() == dsInsert && (inInsert_ || insertOwed_) && c->IsDetailMode()) SetDataSetCurrent(true);
  TakeDataSetInsert();
}

// The data set's insert becomes the controller's, unless it already is.
bool TcxDBDataProvider::InsertTaken() { return inserting_ && EditingRecordIndex() != cxNullEditingRecordIndex; }

void TcxDBDataProvider::TakeDataSetInsert() {
  TcxDBDataController* c = DBDataController();
  TDataSet* ds = DataSet();
  // A detail takes the insert it ran itself; another's only when the data set is its own
  // and no other ran one: the reload that a post before the insert set off made the last
  // detail to read the data set's.
  if (ds && ds->State() == dsInsert && !insertingFlag_ && !InsertTaken() && !c->IsDetailTemplate() &&
      (!c->IsDetail() || inInsert_ || insertOwed_ || (dataSetCurrent_ && !IsOtherInsert())) &&
      c->DataModeController()->SyncInsert())
    CopyInsertedRecord();
}

void TcxDBDataProvider::LinkEditingChanged() {
  TDataSet* ds = DataSet();
  auto clear = Finally([this] { inSetDataSource_ = false; });
  if (!IsSyncMode()) {
    // A data set that closes takes its edit with it: an insert left open here kept the
    // next one, once it opened again, from being taken.
    if (!dataLink_->Active()) ResetEditing();
    return;
  }
  if (dataLink_->Active() && ds && IsEditState(ds->State())) {
    if (ds->State() == dsEdit) {
      BeginDataSetEdit();
    } else if (ds->State() == dsInsert && inSetDataSource_ && !ds->ControlsDisabled() && IsGridMode() && !inInsert_) {
      CopyInsertedRecord();
    }
    return;
  }
  if (SmartRefreshing() && updatingRecordIndex_ != cxNullEditingRecordIndex &&
      updatingRecordIndex_ == DataController()->NewItemRecordIndex())
    updatingNewRecordIndex_ = DataController()->GetRecordCount();
  if (IsLocating()) editEndedInLocate_ = true;
  insertOwed_ = appendRequested_ = false;
  ResetEditing();
}

// ---------------------------------------------------------------------------------
// The grid-mode incremental search

bool TcxDBDataProvider::LocateText(TcxCustomDataField* AField, const AnsiString& AText, bool AForward, bool ANext) {
  TDataSet* ds = CheckedDataSet();
  auto* f = dynamic_cast<TcxDBDataField*>(AField);
  TField* field = f ? f->Field() : nullptr;
  if (!ds || !field || IsEditState(ds->State())) return false;
  auto matches = [&] { return SameTextOrPrefix(field->DisplayText(), AText, true); };
  if (!ANext && matches()) return true;
  incrementalSearching_ = true;
  auto searched = Finally([this] { incrementalSearching_ = false; });
  bool found = false;
  Freeze();
  {
    auto unfreeze = Finally([this] { Unfreeze(); });
    SavePos();
    TBookmarkStr start = ds->Bookmark();
    // Round the records once: to the far end, then on from the other end.
    bool wrapped = false;
    while (true) {
      if (AForward) ds->Next();
      else ds->Prior();
      if (AForward ? ds->Eof() : ds->Bof()) {
        if (wrapped) break;
        wrapped = true;
        if (AForward) ds->First();
        else ds->Last();
      }
      if (ds->Bookmark() == start) break;
      if (matches()) {
        found = true;
        break;
      }
    }
    if (!found) RestorePos();
  }
  if (found) DataController()->SyncFocusedRow();
  return found;
}

// ---------------------------------------------------------------------------------
// TcxDBDataSelection

TcxDBDataSelection::TcxDBDataSelection(TcxCustomDataController* ADataController)
    : TcxDataSelection(As<TcxDBDataController>(ADataController)), bookmarks_(new TStringList()) {}

TcxDBDataSelection::~TcxDBDataSelection() { bookmarks_->Free(); }

bool TcxDBDataSelection::IsGridMode() const { return DataController()->IsGridMode(); }

TcxDBDataProvider* TcxDBDataSelection::Provider() const {
  return static_cast<TcxDBDataProvider*>(DataController()->Provider());
}

void TcxDBDataSelection::ClearAnchor() {
  TcxDataSelection::ClearAnchor();
  anchorBookmark_.clear();
}

void TcxDBDataSelection::InternalAdd(int AIndex, int ARowIndex, int ALevel, int ARecordIndex) {
  if (IsGridMode() && !inSelectAll_) {
    TBookmarkStr b = Provider()->GetBookmarkOfRow(ARowIndex);
    int at = AIndex < 0 || AIndex > bookmarks_->Count() ? bookmarks_->Count() : AIndex;
    bookmarks_->Insert(at, b);
  }
  TcxDataSelection::InternalAdd(AIndex, ARowIndex, ALevel, ARecordIndex);
}

void TcxDBDataSelection::InternalClear() {
  bookmarks_->Clear();
  TcxDataSelection::InternalClear();
}

void TcxDBDataSelection::InternalDelete(int AIndex) {
  if (AIndex >= 0 && AIndex < bookmarks_->Count()) {
    if (bookmarks_->Strings(AIndex) == anchorBookmark_) anchorBookmark_.clear();
    bookmarks_->Delete(AIndex);
  }
  TcxDataSelection::InternalDelete(AIndex);
}

bool TcxDBDataSelection::FindByRowIndex(int ARowIndex, int& AIndex) const {
  if (!IsGridMode()) return TcxDataSelection::FindByRowIndex(ARowIndex, AIndex);
  TBookmarkStr b = Provider()->GetBookmarkOfRow(ARowIndex);
  if (b.empty()) {
    AIndex = bookmarks_->Count();
    return false;
  }
  return FindBookmark(b, AIndex);
}

bool TcxDBDataSelection::FindBookmark(const TBookmarkStr& ABookmark, int& AIndex) const {
  TcxDBDataProvider* p = Provider();
  return cxFindSorted(
      bookmarks_->Count(), [&](int i) { return p->CompareBookmarks(bookmarks_->Strings(i), ABookmark); }, AIndex);
}

void TcxDBDataSelection::InsertBookmark(const TBookmarkStr& ABookmark) {
  int at;
  if (!ABookmark.empty() && !FindBookmark(ABookmark, at)) bookmarks_->Insert(at, ABookmark);
}

// The base entries stand one for one beside the bookmarks.
void TcxDBDataSelection::ResetEntries() {
  TcxDataSelection::InternalClear();
  TcxDataSelection::ResizeEntries(bookmarks_->Count());
}

void TcxDBDataSelection::SetAnchor(int ARowIndex) {
  anchorBookmark_ = ARowIndex < 0 ? TBookmarkStr() : Provider()->GetBookmarkOfRow(ARowIndex);
}

// Walks the data set with the provider frozen (unless AFreeze is false) and its position
// kept, as AWalk fills the bookmarks; the entries follow them. A failure leaves nothing
// selected.
template <class F>
void TcxDBDataSelection::WalkBookmarks(bool AFreeze, F AWalk) {
  TcxDBDataProvider* p = Provider();
  inSelectAll_ = true;
  auto done = Finally([this] { inSelectAll_ = false; });
  {
    auto undo = OnFailure([&] {
      bookmarks_->Clear();
      ResetEntries();
      Changed();
    });
    if (AFreeze) p->Freeze();
    auto unfreeze = Finally([p, AFreeze] {
      if (AFreeze) p->Unfreeze();
    });
    p->SavePos();
    auto restore = Finally([p] { p->RestorePos(); });
    AWalk(p->DataSet());
  }
  ResetEntries();
  Changed();
}

void TcxDBDataSelection::SelectAll() {
  TDataSet* ds = Provider()->DataSet();
  if (!ds || !ds->Active()) return;
  WalkBookmarks(true, [this](TDataSet* d) {
    bookmarks_->Clear();
    for (d->First(); !d->Eof(); d->Next()) bookmarks_->Add(d->Bookmark());
  });
}

void TcxDBDataSelection::SelectFromAnchor(int ARowIndex, bool AKeepSelection) {
  TcxDBDataProvider* p = Provider();
  TDataSet* ds = p->DataSet();
  if (!ds || !ds->Active() || anchorBookmark_.empty()) return;
  TBookmarkStr target = p->GetBookmarkOfRow(ARowIndex);
  if (target.empty() || !ds->BookmarkValid(anchorBookmark_)) return;
  TBookmarkStr from = anchorBookmark_, to = target;
  if (p->CompareBookmarks(from, to) > 0) std::swap(from, to);
  WalkBookmarks(!(ds->State() == dsInsert && ds->Eof()), [&](TDataSet* d) {
    if (!AKeepSelection) bookmarks_->Clear();
    d->GotoBookmark(from);
    while (!d->Eof()) {
      TBookmarkStr b = d->Bookmark();
      InsertBookmark(b);
      if (b == to) break;
      d->Next();
    }
  });
}

void TcxDBDataSelection::CheckAfterRefresh() {
  if (!IsGridMode()) return;
  TcxDBDataProvider* p = Provider();
  bool changed = false;
  for (int i = bookmarks_->Count(); i-- > 0;) {
    TBookmarkStr b = bookmarks_->Strings(i);
    if (b.empty() || !p->IsBookmarkValid(b)) {
      InternalDelete(i);
      changed = true;
    }
  }
  if (changed) Changed();
}

// ---------------------------------------------------------------------------------
// TcxValueDefDBReader

namespace {

TField* BoundFieldOf(TcxValueDef* AValueDef) {
  auto* f = dynamic_cast<TcxDBDataField*>(AValueDef->GetLinkedObject());
  return f ? f->Field() : nullptr;
}

}  // namespace

AnsiString TcxValueDefDBReader::ReadDisplayText(TcxValueDef* AValueDef) {
  if (TField* f = BoundFieldOf(AValueDef)) return f->DisplayText();
  return TcxValueDefReader::ReadDisplayText(AValueDef);
}

Variant TcxValueDefDBReader::ReadValue(TcxValueDef* AValueDef) {
  if (TField* f = BoundFieldOf(AValueDef)) return GetFieldValue(f);
  return TcxValueDefReader::ReadValue(AValueDef);
}

bool TcxValueDefDBReader::IsInternalDef(TcxValueDef* AValueDef) {
  auto* f = dynamic_cast<TcxCustomDataField*>(AValueDef->GetLinkedObject());
  return !f || f->IsInternalValue();
}
