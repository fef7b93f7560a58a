// The data side of a table view: its data controller, the items' data bindings, the
// recent filter values of an item, the records of the visible rows and their changes.
#include "cx/editors/popup/cxEditDataRegisteredRepositoryItems.h"
#include "cx/gridviews/cxGrid.h"
#include "cx/gridviews/cxGridCustomTableView.h"
#include "cx/gridviews/cxGridLevel.h"

#include "platform/core/owned.h"

#include <cstdint>

// ---------------------------------------------------------------------------------
// TcxGridDataController

TcxGridDataController::TcxGridDataController(TcxCustomGridView* AGridView) : TcxDataController(AGridView) {
  SetOptions(TcxDataControllerOptions{dcoAssignGroupingValues, dcoAssignMasterDetailKeys, dcoSaveExpanding});
}

TcxGridDataController::~TcxGridDataController() {
  // Called while this class is still whole: once this destructor's body ends, virtual calls
  // resolve to the base class and pendingData_ is no longer usable.
  BeforeDestructionOnce();
  // Loaded data that was never flushed still belongs to this object and goes with it.
  FreeAndNil(pendingData_);
}

TcxCustomGridView* TcxGridDataController::GetGridView() { return dynamic_cast<TcxCustomGridView*>(Owner()); }

// Null when the owner is some other kind of grid view, so the overrides below test the result and
// fall back to a neutral answer.
TcxCustomGridTableView* TcxGridDataController::GetTableView() const {
  return dynamic_cast<TcxCustomGridTableView*>(Owner());
}

void TcxGridDataController::DefineProperties(TFiler* Filer) {
  TcxDataController::DefineProperties(Filer);
  // The last argument decides whether the property is written: a controller without records leaves
  // no "Data" entry in the stream.
  Filer->DefineBinaryProperty(
      "Data", [this](TStream* S) { LoadStoredData(S); }, [this](TStream* S) { SaveStoredData(S); },
      GetRecordCount() != 0);
}

// Writes a 32-bit byte count followed by that many bytes, the layout LoadStoredData expects. The
// data goes through a memory stream first because the count must be written before the data whose
// length it gives. For example, 100 bytes of data take 104 in AStream.
void TcxGridDataController::SaveStoredData(TStream* AStream) {
  TOwned<TMemoryStream> data(new TMemoryStream);
  SaveToStream(data.get());
  const int32_t size = static_cast<int32_t>(data->Size());
  AStream->WriteBuffer(&size, sizeof size);
  data->SetPosition(0);
  if (size > 0) AStream->CopyFrom(data.get(), size);
}

// Only takes the bytes out of AStream and parks them in pendingData_; the records themselves are
// not touched until FlushDeferredNotifications applies them.
void TcxGridDataController::LoadStoredData(TStream* AStream) {
  int32_t size = 0;
  AStream->ReadBuffer(&size, sizeof size);
  // A damaged count must not ask for more bytes than the stream still holds.
  if (size < 0 || size > AStream->Size() - AStream->Position()) throw EReadError("Stream read error");
  // A second load before the flush replaces the first, so only the last block read is applied.
  FreeAndNil(pendingData_);
  pendingData_ = new TMemoryStream;
  if (size > 0) pendingData_->CopyFrom(AStream, size);
  // Copying left the position at the end; the later LoadFromStream has to start reading at the
  // first byte.
  pendingData_->SetPosition(0);
}

// Lets the base class deliver its own notifications first, then applies the block kept by
// LoadStoredData, if there is one. Without a pending block this adds nothing to the base
// behaviour.
void TcxGridDataController::FlushDeferredNotifications() {
  TcxDataController::FlushDeferredNotifications();
  if (!pendingData_) return;
  // The local owner takes the stream and the member is cleared before loading. A nested flush
  // during LoadFromStream then finds nothing pending, and the stream is freed once even if loading
  // throws.
  TOwned<TMemoryStream> data(pendingData_);
  pendingData_ = nullptr;
  LoadFromStream(data.get());
}

// Copies by saving the source into memory and loading the result here, so whatever SaveToStream
// leaves out is not carried over. The stream must be rewound between the two halves.
void TcxGridDataController::AssignData(TcxCustomDataController* ASource) {
  TOwned<TMemoryStream> data(new TMemoryStream);
  ASource->SaveToStream(data.get());
  data->SetPosition(0);
  LoadFromStream(data.get());
}

TcxFilterCriteriaItem* TcxGridDataController::AddItemToFilter(TcxFilterCriteriaItemList* AParent,
                                                              TcxCustomGridTableItem* AItem,
                                                              FilterOperatorKind AOperatorKind, const Variant& AValue,
                                                              AnsiString ADisplayText, bool AReplaceExisting) {
  // An empty text is replaced by the value's own, so 5 becomes "5", while a null value keeps the
  // text empty. The item then gets the text by reference and has the last word on it.
  if (ADisplayText.empty()) ADisplayText = VarIsNull(AValue) ? AnsiString() : VarToStr(AValue);
  AItem->DoGetFilterValueDisplayText(AValue, ADisplayText);
  // Must come before the new condition is added: removal goes by item link, so done afterwards it
  // would take the new condition away as well.
  if (AReplaceExisting) Filter()->RemoveItemByItemLink(AItem);
  return Filter()->AddItemTo(AParent, AItem, AOperatorKind, AValue, ADisplayText);
}

TClass TcxGridDataController::GetItemDataBindingClass() { return TcxGridItemDataBinding::StaticClass(); }

TClass TcxGridDataController::GetItemDefaultValuesProviderClass() {
  return TcxGridDefaultValuesProvider::StaticClass();
}

// A negative focused index also counts as being at the first row, so a caller moving upwards stops
// there.
bool TcxGridDataController::IsAtFirstRow() {
  const int row = GetFocusedRowIndex();
  return row <= 0;
}

// True for a negative focused index, for the last row and for an empty list. With 5 rows, index 4
// gives true and index 3 gives false; with 0 rows, any index is already past the end.
bool TcxGridDataController::IsAtLastRow() {
  const int row = GetFocusedRowIndex();
  return row < 0 || row >= GetRowCount() - 1;
}

// The view decides when it is a table view; otherwise no row is refused.
bool TcxGridDataController::CanSelectRow(int ARowIndex) {
  TcxCustomGridTableView* view = GetTableView();
  return view ? view->DoCanSelectRecord(ARowIndex) : true;
}

int TcxGridDataController::GetDefaultActiveRelationIndex() {
  TcxCustomGridTableView* view = GetTableView();
  return view ? view->GetDefaultActiveDetailIndex() : -1;
}

int TcxGridDataController::GetItemID(TObject* AItem) {
  auto* item = dynamic_cast<TcxCustomGridTableItem*>(AItem);
  return item ? item->ID() : -1;
}

// The view may name its own summary class; without a table view, or when the view returns null,
// the base class choice stands. GetSummaryGroupItemLinkClass follows the same pattern.
TClass TcxGridDataController::GetSummaryItemClass() {
  TcxCustomGridTableView* view = GetTableView();
  TClass c = view ? view->GetSummaryItemClass() : nullptr;
  return c ? c : TcxDataController::GetSummaryItemClass();
}

TClass TcxGridDataController::GetSummaryGroupItemLinkClass() {
  TcxCustomGridTableView* view = GetTableView();
  TClass c = view ? view->GetSummaryGroupItemLinkClass() : nullptr;
  return c ? c : TcxDataController::GetSummaryGroupItemLinkClass();
}

// The base class handles the change first, so the view reacts to a controller that has already
// processed it.
void TcxGridDataController::FilterChanged() {
  TcxDataController::FilterChanged();
  if (TcxCustomGridTableView* view = GetTableView()) view->FilterChanged();
}

void TcxGridDataController::ItemValueTypeClassChanged(int AItemIndex) {
  TcxDataController::ItemValueTypeClassChanged(AItemIndex);
  if (TcxCustomGridTableView* view = GetTableView()) view->ItemValueTypeClassChanged(AItemIndex);
}

// The view's own bracket brackets its data controller too: entered from here, the view's
// bracket comes back once and that pass takes the controller's own lock.
void TcxGridDataController::BracketView(bool ABegin) {
  TcxCustomGridView* view = GetGridView();
  // Two cases go straight to the base lock: there is no view to bracket, or this call is the one
  // coming back from the view's bracket started below.
  if (!view || viewBracket_) {
    if (ABegin) TcxDataController::BeginUpdateVirtual();
    else TcxDataController::EndUpdateVirtual();
    return;
  }
  viewBracket_ = true;
  // The flag is cleared on an exception too. If it stayed set, later brackets would lock only the
  // controller and pass the view by.
  auto done = Finally([this] { viewBracket_ = false; });
  if (ABegin) view->BeginUpdate();
  else view->EndUpdate();
}

void TcxGridDataController::BeginUpdateVirtual() { BracketView(true); }

void TcxGridDataController::EndUpdateVirtual() { BracketView(false); }

// An index outside the view's items gives null instead of reaching the view's list.
TObject* TcxGridDataController::GetItem(int AIndex) {
  TcxCustomGridTableView* view = GetTableView();
  return view && AIndex >= 0 && AIndex < view->GetItemCount() ? view->GetItem(AIndex) : nullptr;
}

// Builds the text in two stages. The view may supply it; if it declines or there is no table view,
// the base class does. The item's data text handling then sees that result and may change it,
// whichever source it came from.
AnsiString TcxGridDataController::GetDisplayText(int ARecordIndex, int AItemIndex) {
  AnsiString text;
  TcxCustomGridTableView* view = GetTableView();
  if (!view || !view->GetValueDisplayText(ARecordIndex, AItemIndex, text))
    text = TcxDataController::GetDisplayText(ARecordIndex, AItemIndex);
  if (view && AItemIndex >= 0 && AItemIndex < view->GetItemCount())
    view->GetItem(AItemIndex)->DoGetDataText(ARecordIndex, text);
  return text;
}

// Answers 1 when there is no table view, no such item or no edit properties; otherwise the item's
// effective properties decide through HasTextualValue.
int TcxGridDataController::IsItemEditable(int AItemIndex) {
  TcxCustomGridTableView* view = GetTableView();
  if (!view || AItemIndex < 0 || AItemIndex >= view->GetItemCount()) return 1;
  TcxCustomEditProperties* properties = view->GetItem(AItemIndex)->EffectiveProperties();
  return properties ? properties->HasTextualValue(true) : 1;
}

// The editing value is refreshed after the base class has taken in the provider's new data, not
// before.
void TcxGridDataController::ProviderDataUpdated() {
  TcxDataController::ProviderDataUpdated();
  if (TcxCustomGridTableView* view = GetTableView()) view->UpdateEditingValue();
}

// The link object for a detail is a clone that the level makes for this one master record. A
// relation whose item is not a grid level yields null, and so no detail.
TObject* TcxGridDataController::GetDetailLinkObject(TcxCustomDataRelation* ARelation, int ARecordIndex) {
  auto* level = dynamic_cast<TcxGridLevel*>(ARelation->Item());
  return level ? level->CreateClone(ARelation, ARecordIndex) : nullptr;
}

// Expects the link object to be a grid view and hands out that view's controller; anything else,
// null included, gives null.
TcxCustomDataController* TcxGridDataController::GetDetailDataController(TObject* ALinkObject) {
  auto* view = dynamic_cast<TcxCustomGridView*>(ALinkObject);
  return view ? view->DataController() : nullptr;
}

AnsiString TcxGridDataController::GetFilterItemCaption(TObject* AItem) {
  auto* item = dynamic_cast<TcxCustomGridTableItem*>(AItem);
  return item ? item->Caption() : AnsiString();
}

// The item can override ADefault; with no such item the caller's default comes back unchanged.
bool TcxGridDataController::GetItemSortByDisplayText(int AItemIndex, bool ADefault) {
  TcxCustomGridTableView* view = GetTableView();
  if (!view || AItemIndex < 0 || AItemIndex >= view->GetItemCount()) return ADefault;
  return view->GetItem(AItemIndex)->IsSortedByDisplayText(ADefault);
}

void TcxGridDataController::Publish(TPublisher<TcxGridDataController>& p) {
  using T = TcxGridDataController;
  p.Object("Filter", &T::Filter);
  p.Prop("Options", &T::GetOptions, &T::SetOptions).Default(28);
  p.Object("Summary", &T::Summary);
  p.Event("OnAfterCancel", &T::OnAfterCancel);
  p.Event("OnAfterDelete", &T::OnAfterDelete);
  p.Event("OnAfterInsert", &T::OnAfterInsert);
  p.Event("OnAfterPost", &T::OnAfterPost);
  p.Event("OnBeforeCancel", &T::OnBeforeCancel);
  p.Event("OnBeforeDelete", &T::OnBeforeDelete);
  p.Event("OnBeforeInsert", &T::OnBeforeInsert);
  p.Event("OnBeforePost", &T::OnBeforePost);
  p.Event("OnNewRecord", &T::OnNewRecord);
  p.Event("OnCompare", &T::OnCompare);
  p.Event("OnDataChanged", &T::OnDataChanged);
  p.Event("OnDetailCollapsing", &T::OnDetailCollapsing);
  p.Event("OnDetailCollapsed", &T::OnDetailCollapsed);
  p.Event("OnDetailExpanding", &T::OnDetailExpanding);
  p.Event("OnDetailExpanded", &T::OnDetailExpanded);
  // Registered with its own setter, unlike the other events in this list, so an assignment passes
  // through SetOnFilterRecord.
  p.Event("OnFilterRecord", &T::OnFilterRecord, &T::SetOnFilterRecord);
  p.Event("OnGroupingChanged", &T::OnGroupingChanged);
  p.Event("OnRecordChanged", &T::OnRecordChanged);
  p.Event("OnSortingChanged", &T::OnSortingChanged);
}

// ---------------------------------------------------------------------------------
// Default values, recent filter values, data binding

bool TcxGridDefaultValuesProvider::HasDisplayFormat(bool /*ACurrencyCounts*/) {
  auto* binding = dynamic_cast<TcxGridItemDataBinding*>(GetOwner());
  if (!binding) return false;
  TcxCustomGridTableItem* item = binding->Item();
  TcxCustomDataController* data = binding->GetDataController();
  // Either source of text is enough: the controller stores text for the item, or the item has a
  // data text handler. The index is tested first because an item without a place in the view has
  // no entry to ask the controller about.
  return (data && item->Index() >= 0 && data->GetItemTextStored(item->Index())) || item->HasDataTextHandler();
}

// Two entries are the same when their values compare equal; the display text plays no part, so one
// value with two different texts counts as one entry.
bool TcxGridFilterMRUValueItem::SameAs(TcxMRUItem* AItem) {
  auto* other = dynamic_cast<TcxGridFilterMRUValueItem*>(AItem);
  return other && CompareVariants(Value, other->Value) == 0;
}

void TcxGridFilterMRUValueItems::AddValue(const Variant& AValue, const AnsiString& ADisplayText) {
  AddItem(new TcxGridFilterMRUValueItem(AValue, ADisplayText));
}

void TcxGridFilterMRUValueItems::FillValueList(TcxDataFilterValueList* AValueList) {
  for (int i = 0; i < Count(); ++i) AValueList->AddValue(fviMRU, GetItem(i)->Value, GetItem(i)->DisplayText, true);
}

TcxGridItemDataBinding::TcxGridItemDataBinding(TPersistent* AItem) : item_(As<TcxCustomGridTableItem>(AItem)) {
  provider_ = new TcxGridDefaultValuesProvider(this);
  mruValues_ = new TcxGridFilterMRUValueItems;
  // The limit is copied once, at construction, and only if the item already has a view with
  // filtering options. Otherwise the list keeps the limit it was created with.
  if (TcxCustomGridTableView* view = item_->GridView())
    if (view->Filtering()) mruValues_->SetMaxCount(view->Filtering()->ItemValueMRUMaxCount());
}

TcxGridItemDataBinding::~TcxGridItemDataBinding() {
  FreeAndNil(mruValues_);
  FreeAndNil(provider_);
}

// Copies the data object reference and the value type only; the recent filter values stay with
// each binding. The value type reaches the target only if its item already has a place in a view,
// since SetValueTypeClass does nothing otherwise.
void TcxGridItemDataBinding::Assign(TPersistent* Source) {
  if (auto* source = dynamic_cast<TcxGridItemDataBinding*>(Source)) {
    SetData(source->Data());
    SetValueTypeClass(source->GetValueTypeClass());
    return;
  }
  TPersistent::Assign(Source);
}

TcxValueTypeClass TcxGridItemDataBinding::DefaultValueTypeClass() { return TcxStringValueType::Class(); }

// The default editor follows the current value type, so changing the type can change the
// repository item returned here.
TcxEditRepositoryItem* TcxGridItemDataBinding::DefaultRepositoryItem() {
  return GetEditDataRegisteredRepositoryItems()->GetItemByValueType(GetValueTypeClass());
}

// Keeps just the pointer and does not free the previous object. Setting the same object again
// returns early and causes no change notification.
void TcxGridItemDataBinding::SetData(TObject* Value) {
  if (data_ == Value) return;
  data_ = Value;
  item_->Changed(vckPlain);
}

AnsiString TcxGridItemDataBinding::ValueType() {
  TcxValueTypeClass c = GetValueTypeClass();
  return c ? c->ShortName() : AnsiString();
}

// The inverse of ValueType: looks the class up by its short name. An unchanged name returns early,
// which spares the controller a type change.
void TcxGridItemDataBinding::SetValueType(const AnsiString& Value) {
  if (Value == ValueType()) return;
  SetValueTypeClass(GetValueTypeClassList()->ItemByShortName(Value));
}

void TcxGridItemDataBinding::Publish(TPublisher<TcxGridItemDataBinding>& p) {
  p.Prop("ValueType", &TcxGridItemDataBinding::ValueType, &TcxGridItemDataBinding::SetValueType).Stored([](TObject* o) {
    return static_cast<TcxGridItemDataBinding*>(o)->StoresValueType();
  });
}

// The type is held by the data controller under the item's index, not in the binding. Without a
// controller or with a negative index there is nowhere to look, and the result is null.
TcxValueTypeClass TcxGridItemDataBinding::GetValueTypeClass() {
  TcxCustomDataController* data = GetDataController();
  return data && item_->Index() >= 0 ? data->GetItemValueTypeClass(item_->Index()) : nullptr;
}

// Ignored without any error when the item has no controller or no index yet, so the value is not
// remembered for later.
void TcxGridItemDataBinding::SetValueTypeClass(TcxValueTypeClass Value) {
  if (TcxCustomDataController* data = GetDataController())
    if (item_->Index() >= 0) data->ChangeValueTypeClass(item_->Index(), Value);
}

// Looked up through the item's view on each call rather than cached, so it follows the item to
// another view. Null for an item without a view; callers here check for that.
TcxCustomDataController* TcxGridItemDataBinding::GetDataController() {
  return item_->GridView() ? item_->GridView()->DataController() : nullptr;
}

TcxDataFilterCriteria* TcxGridItemDataBinding::GetFilterCriteria() {
  TcxCustomDataController* data = GetDataController();
  return data ? data->Filter() : nullptr;
}

TcxFilterCriteriaItem* TcxGridItemDataBinding::GetFilterCriteriaItem() {
  TcxDataFilterCriteria* criteria = GetFilterCriteria();
  return criteria ? criteria->FindItemByItemLink(item_) : nullptr;
}

// Works in one direction only: false removes the item's conditions, while true is ignored, because
// a condition needs an operator and a value. Use AddToFilter to create one.
void TcxGridItemDataBinding::SetFiltered(bool Value) {
  if (Value == GetFiltered() || Value) return;
  GetFilterCriteria()->RemoveItemByItemLink(item_);
}

// Adds nothing and returns null unless the controller is a TcxGridDataController, whose
// AddItemToFilter does the work.
TcxFilterCriteriaItem* TcxGridItemDataBinding::AddToFilter(TcxFilterCriteriaItemList* AParent,
                                                           FilterOperatorKind AOperatorKind, const Variant& AValue,
                                                           const AnsiString& ADisplayText, bool AReplaceExisting) {
  auto* data = dynamic_cast<TcxGridDataController*>(GetDataController());
  return data ? data->AddItemToFilter(AParent, item_, AOperatorKind, AValue, ADisplayText, AReplaceExisting) : nullptr;
}

void TcxGridItemDataBinding::GetFilterValueDisplayText(const Variant& AValue, AnsiString& AText) {
  item_->DoGetFilterValueDisplayText(AValue, AText);
}

// Collects in a fixed order: the controller's values for the item, then the item's own changes to
// that list, then its recent values if it shows them. The recent values come last, so the item's
// handler does not see them. The strings point into AValueList, which must outlive their use.
void TcxGridItemDataBinding::FillFilterValues(TStrings* AStrings, TcxDataFilterValueList* AValueList) {
  AValueList->Load(item_->Index());
  item_->DoGetFilterValues(AValueList);
  if (item_->ShowsFilterMRUValues()) mruValues_->FillValueList(AValueList);
  AStrings->BeginUpdate();
  // Balances BeginUpdate even if a display text handler throws halfway through the loop.
  auto done = Finally([AStrings] { AStrings->EndUpdate(); });
  AStrings->Clear();
  for (int i = 0; i < AValueList->GetCount(); ++i) {
    const TcxFilterValueItem* entry = AValueList->GetItem(i);
    // A copy is passed on for editing, so the handler changes what is shown and leaves the entry's
    // own DisplayText as it was.
    AnsiString text = entry->DisplayText;
    GetFilterValueDisplayText(entry->Value, text);
    // The string carries its entry; the value list owns it.
    AStrings->AddObject(text, const_cast<TcxFilterValueItem*>(entry));
  }
}

// ---------------------------------------------------------------------------------
// Changes

void TcxGridDataChange::Execute() {
  if (auto* view = dynamic_cast<TcxCustomGridTableView*>(GridView())) view->RecordCountChanged();
}

void TcxGridRecordChange::Execute() {
  auto* view = dynamic_cast<TcxCustomGridTableView*>(GridView());
  // A record without view info has nothing laid out to repaint.
  if (!view || !Record || !Record->ViewInfo) return;
  // A change for one item is dropped when, by the time it runs, that item belongs to another view
  // or is not actually visible.
  if (Item && (Item->GridView() != view || !Item->GetActuallyVisible())) return;
  if (!view->CanProcessChanges()) return;
  // Recalculated first, so that the bounds on the next line are current. The whole record is
  // repainted even when the change names a single item.
  Record->ViewInfo->Recalculate();
  view->InvalidateRect(Record->ViewInfo->Bounds());
}

// Beyond what the base class accepts, a record change gets along with a layout, size or data
// change of the same view. The test for a non-null view keeps two changes without a view from
// passing as a match.
bool TcxGridRecordChange::IsCompatibleWith(TcxCustomGridChange* AChange) {
  if (TcxCustomGridViewChange::IsCompatibleWith(AChange)) return true;
  auto* other = dynamic_cast<TcxCustomGridViewChange*>(AChange);
  return other && GridView() && other->GridView() == GridView() &&
         (Is<TcxGridLayoutChange>(other) || Is<TcxGridSizeChange>(other) || Is<TcxGridDataChange>(other));
}

// Record, row index and item must all agree. A change for the whole record, with a null item, is
// therefore not equal to one for a single item of that record.
bool TcxGridRecordChange::IsEqual(TcxCustomGridChange* AChange) {
  auto* other = dynamic_cast<TcxGridRecordChange*>(AChange);
  return TcxCustomGridViewChange::IsEqual(AChange) && other && other->Record == Record &&
         other->RecordIndex == RecordIndex && other->Item == Item;
}

void TcxGridFocusedRecordChange::Execute() {
  auto* view = dynamic_cast<TcxCustomGridTableView*>(GridView());
  if (!view || !view->CanProcessChanges()) return;
  // Bringing the record into view comes before the invalidation below, so the repaint requests
  // follow any scrolling.
  view->GetTableController()->MakeFocusedRecordVisible();
  TcxCustomGridTableViewData* data = view->GetTableViewData();
  // Both the record that lost the focus and the one that gained it need a repaint. Either index
  // may be outside the list, for instance -1 or a row that has since gone, hence the check.
  for (int row : {PrevFocusedRecordIndex, FocusedRecordIndex})
    if (data->IsRecordIndexValid(row)) data->GetRecord(row)->Invalidate();
  // The new item record is created with index -1, so the loop above cannot reach it.
  if (NewItemRecordFocusingChanged && data->NewItemRecord()) data->NewItemRecord()->Invalidate();
}

// ---------------------------------------------------------------------------------
// Records

TcxCustomGridRecord::TcxCustomGridRecord(TcxCustomGridTableViewData* AViewData, const TcxRowInfo& ARowInfo, int AIndex)
    : Index(AIndex),
      Expanded(ARowInfo.Expanded),
      Level(ARowInfo.Level),
      RecordIndex(ARowInfo.RecordIndex),
      ViewData(AViewData) {}

TcxCustomGridRecord::~TcxCustomGridRecord() = default;

TcxCustomGridTableView* TcxCustomGridRecord::GetGridView() { return ViewData->GetTableView(); }
TcxCustomGridTableController* TcxCustomGridRecord::GetController() { return GetGridView()->GetTableController(); }
TcxCustomDataController* TcxCustomGridRecord::GetDataController() { return GetGridView()->DataController(); }
bool TcxCustomGridRecord::IsNewItemRecord() { return ViewData->NewItemRecord() == this; }
bool TcxCustomGridRecord::IsFocused() { return GetController()->GetFocusedRecord() == this; }
bool TcxCustomGridRecord::GetDrawFocused() { return GetGridView()->DrawRecordFocused(this); }
bool TcxCustomGridRecord::GetDrawSelected() { return GetGridView()->DrawRecordSelected(this); }
bool TcxCustomGridRecord::GetIsLast() { return Index + 1 == ViewData->GetRecordCount(); }

// Within one view the parent is found by level; a top-level record has a parent only if its view
// is a detail, and then it is the master record that the detail belongs to.
TcxCustomGridRecord* TcxCustomGridRecord::GetParentRecord() {
  if (Level == 0) {
    TcxCustomGridTableView* view = GetGridView();
    if (!view->IsDetail()) return nullptr;
    auto* master = dynamic_cast<TcxCustomGridTableView*>(view->GetMasterGridView());
    const int row = view->GetMasterGridRecordIndex();
    return master && row != -1 ? master->GetTableViewData()->GetRecordByIndex(row) : nullptr;
  }
  // Walks back to the nearest earlier record with a smaller level. With levels 0, 1, 2, 2, the
  // record at index 3 passes index 2 and stops at index 1. GetRecord creates the records it visits
  // if they don't exist yet.
  for (int i = Index - 1; i >= 0; --i) {
    TcxCustomGridRecord* r = ViewData->GetRecord(i);
    if (r->Level < Level) return r;
  }
  return nullptr;
}

// The new item record has no row index to ask the selection about, so it counts as selected while
// its row is being edited.
bool TcxCustomGridRecord::GetSelected() {
  if (IsNewItemRecord()) return GetDataController()->IsNewItemRowEditing();
  return GetDataController()->IsRowSelected(Index);
}

bool TcxCustomGridRecord::GetVisible() {
  if (IsNewItemRecord()) return true;
  return ViewInfo && ViewInfo->GetVisible();
}

// For the new item record, selecting means focusing its row. For other records the call takes
// effect only with multi-select on and is otherwise ignored.
void TcxCustomGridRecord::SetSelected(bool Value) {
  if (IsNewItemRecord()) {
    if (Value != GetSelected()) GetDataController()->SetNewItemRowFocused(Value);
    return;
  }
  if (GetDataController()->GetMultiSelect()) GetDataController()->ChangeRowSelection(Index, Value);
}

AnsiString TcxCustomGridRecord::GetDisplayText(int AItemIndex) {
  const TcxRowInfo info = RowInfo();
  return GetDataController()->GetRowDisplayText(info, AItemIndex);
}

int TcxCustomGridRecord::GetValueCount() { return GetDataController()->GetItemCount(); }

Variant TcxCustomGridRecord::GetValue(int AItemIndex) {
  return GetDataController()->GetRowValue(RowInfo(), AItemIndex);
}

// Writing addresses the data by RecordIndex, whereas reading goes through the row information. The
// two indexes differ: Index is the row's position in the view, RecordIndex comes from the
// controller.
void TcxCustomGridRecord::SetDisplayText(int AItemIndex, const AnsiString& AText) {
  GetDataController()->SetDisplayText(RecordIndex, AItemIndex, AText);
}

void TcxCustomGridRecord::SetValue(int AItemIndex, const Variant& AValue) {
  GetDataController()->SetValue(RecordIndex, AItemIndex, AValue);
}

// Nothing is painted here: the request is queued as a change, and its Execute later recalculates
// the record and invalidates its area.
void TcxCustomGridRecord::Invalidate(TcxCustomGridTableItem* AItem) {
  GetGridView()->AddChange(new TcxGridRecordChange(GetGridView(), this, Index, AItem));
}

void TcxCustomGridRecord::SetExpanded(bool Value) {
  if (Value == GetExpanded()) return;
  if (Value) DoExpand(false);
  else DoCollapse(false);
}

void TcxCustomGridRecord::SetFocused(bool Value) { GetController()->FocusRecord(Value ? this : nullptr); }

// Brings the copied row details up to date while keeping the same object. The new item record has
// no row, so it gets fixed values and the controller's own record index for it.
void TcxCustomGridRecord::RefreshRowInfo() {
  if (IsNewItemRecord() || Index < 0) {
    Expanded = false;
    Level = 0;
    RecordIndex = GetDataController()->GetNewItemRecordIndex();
    return;
  }
  const TcxRowInfo info = GetDataController()->GetRowInfo(Index);
  Expanded = info.Expanded;
  Level = info.Level;
  RecordIndex = info.RecordIndex;
}

void TcxCustomGridRecord::KeyDown(Word& Key, TShiftState Shift) {
  switch (Key) {
    case 107:
    case 109:
      // Keypad plus (107) expands and keypad minus (109) collapses. A record that can't expand
      // leaves the key untouched for others.
      if (GetExpandable()) {
        // The same key press goes on to produce a character. The flag makes DoKeyPress swallow it,
        // since KeyPress would otherwise open the editor with a plus or minus sign.
        KeyDownHandled = true;
        SetExpanded(Key == 107);
        Key = 0;
      }
      break;
    case 13:
    case 113:
    case 229: {
      TcxCustomGridTableItem* item = GetController()->FocusedItem();
      // Enter, F2 and the input method key (229) start editing without modifiers; Enter is also
      // accepted with Shift alone.
      if (HasCells() && item && (Shift.Empty() || (Key == 13 && Shift == TShiftState{ssShift}))) {
        item->SetEditing(true);
        // The key counts as used only if editing really began. Code 229 is left in place so that
        // the input method can go on with it.
        if (item->IsEditing() && Key != 229) Key = 0;
      }
      break;
    }
    default: break;
  }
}

void TcxCustomGridRecord::KeyPress(char& Key) {
  // Characters above 127 may be negative in a plain char and would fail the test for 32 and up:
  // 233 would read as -23.
  const auto c = static_cast<unsigned char>(Key);
  // Lets through backspace (8), Ctrl+V (22), Ctrl+X (24) and everything from the space upwards.
  // Tab (9), Enter (13) and Escape (27) are refused and don't open an editor.
  if (!(c == 8 || c == 22 || c == 24 || c >= 32)) return;
  TcxCustomGridTableItem* item = GetController()->FocusedItem();
  if (HasCells() && item) {
    GetController()->EditingController()->ShowEditByKey(item, Key);
    Key = 0;
  }
}

// Drops exactly one character after a handled expand or collapse key, then resets the flag so that
// the next one is processed normally.
void TcxCustomGridRecord::DoKeyPress(char& Key) {
  if (KeyDownHandled) KeyDownHandled = false;
  else KeyPress(Key);
}

// ---------------------------------------------------------------------------------
// View data

TcxCustomGridTableViewData::~TcxCustomGridTableViewData() {
  DestroyNewItemRecord();
  DestroyRecords();
}

TcxCustomGridTableView* TcxCustomGridTableViewData::GetTableView() const {
  return static_cast<TcxCustomGridTableView*>(GetGridView());
}

// Looks without creating: null means either a bad index or a row whose record has not been needed
// yet. GetRecord, by contrast, fills an empty slot.
TcxCustomGridRecord* TcxCustomGridTableViewData::GetRecordSlot(int AIndex) const {
  return IsRecordIndexValid(AIndex) ? records_[static_cast<size_t>(AIndex)] : nullptr;
}

// The record class depends on the row's information, so that is fetched first. AIndex must lie
// within records_, as the slot is written without a check.
TcxCustomGridRecord* TcxCustomGridTableViewData::CreateRecord(int AIndex) {
  const TcxRowInfo info = GetDataController()->GetRowInfo(AIndex);
  TcxCustomGridRecord* record = GetRecordClass(info)(this, info, AIndex);
  records_[static_cast<size_t>(AIndex)] = record;
  return record;
}

TcxCustomGridRecord* TcxCustomGridTableViewData::GetRecord(int AIndex) {
  TcxCustomGridRecord* record = ListItem(records_, AIndex);
  return record ? record : CreateRecord(AIndex);
}

// The variant for indexes that may be out of range: it returns null instead of passing them on to
// GetRecord.
TcxCustomGridRecord* TcxCustomGridTableViewData::GetRecordByIndex(int AIndex) {
  return IsRecordIndexValid(AIndex) ? GetRecord(AIndex) : nullptr;
}

// Translates a controller record index into a row and returns its record. The new item record is
// tested first because it has no slot in records_. A row index outside the list ends in null
// through GetRecordByIndex.
TcxCustomGridRecord* TcxCustomGridTableViewData::GetRecordByRecordIndex(int ARecordIndex) {
  TcxCustomDataController* data = GetDataController();
  if (newItemRecord_ && ARecordIndex == data->GetNewItemRecordIndex()) return newItemRecord_;
  if (ARecordIndex >= 0 && ARecordIndex < data->GetRecordCount())
    return GetRecordByIndex(data->GetRowIndexByRecordIndex(ARecordIndex, false));
  return nullptr;
}

void TcxCustomGridTableViewData::CreateNewItemRecord() {
  newItemRecord_ = GetNewItemRecordClass()(this, TcxRowInfo{}, -1);
  // The empty row information passed above says nothing about the record, so its record index is
  // fetched from the controller here.
  newItemRecord_->RefreshRowInfo();
}

void TcxCustomGridTableViewData::DestroyNewItemRecord() {
  // Forget the editing record before it is freed, or the pointer would be left dangling.
  if (editingRecord_ == newItemRecord_) editingRecord_ = nullptr;
  FreeAndNil(newItemRecord_);
}

void TcxCustomGridTableViewData::RecreateNewItemRecord() {
  DestroyNewItemRecord();
  if (HasNewItemRecord()) CreateNewItemRecord();
}

void TcxCustomGridTableViewData::DestroyRecords() {
  // Raised on each teardown, so a number remembered earlier no longer matches once those records
  // are gone.
  ++recordsGeneration_;
  editingRecord_ = nullptr;
  // The loop variable is a reference so that FreeAndNil clears the slot itself and not a copy of
  // the pointer.
  for (TcxCustomGridRecord*& r : records_) FreeAndNil(r);
  records_.clear();
}

void TcxCustomGridTableViewData::RebuildRecords(int ARowCount) {
  RecreateNewItemRecord();
  DestroyRecords();
  // The slots start out null and GetRecord fills them on demand, so 1000 rows cost 1000 pointers,
  // not 1000 records. A negative count is raised to 0; cast directly to size_t it would become a
  // huge size.
  records_.assign(static_cast<size_t>(std::max(ARowCount, 0)), nullptr);
  // DestroyRecords cleared the editing record, and finding it again by index needs the list at its
  // new size.
  UpdateEditingRecord();
  GetGridView()->SizeChanged(GetGridView()->IsPattern());
}

TcxCustomGridRecord* TcxCustomGridTableViewData::GetEditingRecord() {
  TcxCustomDataController* data = GetDataController();
  if (!data->IsEditing()) return nullptr;
  return GetRecordByRecordIndex(data->GetEditingRecordIndex());
}

// The lighter alternative to RebuildRecords: objects and their classes stay, only row details are
// read again. It suits changes that leave the number of rows as it was. Empty slots are skipped,
// since their records will read current details when created.
void TcxCustomGridTableViewData::RefreshRecords() {
  if (newItemRecord_) newItemRecord_->RefreshRowInfo();
  for (TcxCustomGridRecord* r : records_)
    if (r) r->RefreshRowInfo();
  UpdateEditingRecord();
}

// ---------------------------------------------------------------------------------
// Record hit tests

void TcxGridRecordHitTest::SetGridRecord(TcxCustomGridRecord* Value) {
  // Remembers where the record is instead of pointing to it, so the hit test holds no dangling
  // record after a rebuild. The view data itself must still exist when GetGridRecord is called.
  viewData_ = Value ? Value->ViewData : nullptr;
  recordIndex_ = Value ? Value->Index : -1;
  // Needs its own flag because the new item record's index is -1, the same value used for no
  // record.
  newItemRecord_ = Value && Value->IsNewItemRecord();
}

// Looks the record up afresh, so after a rebuild it returns whatever record now occupies that row,
// creating it if needed, or null if the row no longer exists.
TcxCustomGridRecord* TcxGridRecordHitTest::GetGridRecord() {
  if (!viewData_) return nullptr;
  if (newItemRecord_) return viewData_->NewItemRecord();
  return viewData_->GetRecordByIndex(recordIndex_);
}
