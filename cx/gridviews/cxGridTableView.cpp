// The custom table view: its items and their lists, the data controller's notices turned
// into records, repaints and events, drawing predicates, stored layout, the clipboard.
#include "cx/gridviews/cxGrid.h"
#include "cx/gridviews/cxGridCustomTableView.h"
#include "cx/gridviews/cxGridLevel.h"

#include "platform/core/owned.h"
#include "platform/core/sysutils.h"
#include "platform/core/units.h"
#include "platform/vcl/clipbrd.h"

#include <algorithm>

// Holds a table view's items in one ordered list and derives visible and filterable lists from it,
// which are rebuilt whenever items are added, removed, moved or hidden. The data controller
// reports through UpdateControl, which turns each notice into record updates, queued changes,
// repaints and events. Loading, restoring and assigning run between BeginItemsLoading and
// EndItemsLoading, so that group and sort positions are collected first and applied in ascending
// order once the items exist. The remaining code answers drawing questions, writes and reads the
// stored layout by property and child name, serves navigator buttons and the filter builder, and
// builds the clipboard text.
TcxCustomGridView* RequireTableView(TcxCustomGridView* AGridView) { return As<TcxCustomGridTableView>(AGridView); }

// ---------------------------------------------------------------------------------
// The view

TcxCustomGridTableView::TcxCustomGridTableView(TComponent* AOwner) : TcxCustomGridView(AOwner) {}

// The flag goes up before anything is closed, because UpdateControl and RefreshFilterableItems
// return at once when it is set, so notices caused by the teardown do no work. Customization and
// editing are ended here, ahead of the base class, while the controller can still be reached. A
// second call skips straight to the base class.
void TcxCustomGridTableView::BeforeDestruction() {
  if (!destroyingTable_) {
    destroyingTable_ = true;
    if (TcxCustomGridController* c = Controller())
      if (auto* table = dynamic_cast<TcxCustomGridTableController*>(c)) {
        table->SetCustomization(false);
        table->EditingController()->SetEditingItem(nullptr);
      }
  }
  TcxCustomGridView::BeforeDestruction();
}

// The cast is unchecked, as in the accessors below it. They hold only as long as a descendant that
// overrides one of the class getters further down returns a class derived from the table one named
// there.
TcxCustomGridTableController* TcxCustomGridTableView::GetTableController() {
  return static_cast<TcxCustomGridTableController*>(Controller());
}
TcxCustomGridTableViewData* TcxCustomGridTableView::GetTableViewData() {
  return static_cast<TcxCustomGridTableViewData*>(ViewData());
}
TcxCustomGridTableOptionsBehavior* TcxCustomGridTableView::TableOptionsBehavior() {
  return static_cast<TcxCustomGridTableOptionsBehavior*>(OptionsBehavior());
}
TcxCustomGridTableOptionsData* TcxCustomGridTableView::TableOptionsData() {
  return static_cast<TcxCustomGridTableOptionsData*>(OptionsData());
}
TcxCustomGridTableOptionsSelection* TcxCustomGridTableView::TableOptionsSelection() {
  return static_cast<TcxCustomGridTableOptionsSelection*>(OptionsSelection());
}
TcxCustomGridTableOptionsView* TcxCustomGridTableView::TableOptionsView() {
  return static_cast<TcxCustomGridTableOptionsView*>(OptionsView());
}
TcxCustomGridTableViewStyles* TcxCustomGridTableView::TableStyles() {
  return static_cast<TcxCustomGridTableViewStyles*>(Styles());
}

TcxCustomGridControllerClass TcxCustomGridTableView::GetControllerClass() {
  return cxClassRef<TcxCustomGridControllerClass, TcxCustomGridTableController>;
}
TcxCustomDataControllerClass TcxCustomGridTableView::GetDataControllerClass() {
  return cxClassRef<TcxCustomDataControllerClass, TcxGridDataController>;
}
TcxCustomGridPainterClass TcxCustomGridTableView::GetPainterClass() {
  return cxClassRef<TcxCustomGridPainterClass, TcxCustomGridTablePainter>;
}
TcxCustomGridViewInfoCacheClass TcxCustomGridTableView::GetViewInfoCacheClass() {
  return cxClassRef<TcxCustomGridViewInfoCacheClass, TcxCustomGridTableViewInfoCache>;
}
TcxCustomGridViewInfoClass TcxCustomGridTableView::GetViewInfoClass() {
  return cxClassRef<TcxCustomGridViewInfoClass, TcxCustomGridTableViewInfo>;
}
TcxCustomGridBackgroundBitmapsClass TcxCustomGridTableView::GetBackgroundBitmapsClass() {
  return cxClassRef<TcxCustomGridBackgroundBitmapsClass, TcxCustomGridTableBackgroundBitmaps>;
}
TcxCustomGridOptionsBehaviorClass TcxCustomGridTableView::GetOptionsBehaviorClass() {
  return cxClassRef<TcxCustomGridOptionsBehaviorClass, TcxCustomGridTableOptionsBehavior>;
}
TcxCustomGridOptionsDataClass TcxCustomGridTableView::GetOptionsDataClass() {
  return cxClassRef<TcxCustomGridOptionsDataClass, TcxCustomGridTableOptionsData>;
}
TcxCustomGridOptionsSelectionClass TcxCustomGridTableView::GetOptionsSelectionClass() {
  return cxClassRef<TcxCustomGridOptionsSelectionClass, TcxCustomGridTableOptionsSelection>;
}
TcxCustomGridOptionsViewClass TcxCustomGridTableView::GetOptionsViewClass() {
  return cxClassRef<TcxCustomGridOptionsViewClass, TcxCustomGridTableOptionsView>;
}
TcxCustomGridViewStylesClass TcxCustomGridTableView::GetStylesClass() {
  return cxClassRef<TcxCustomGridViewStylesClass, TcxCustomGridTableViewStyles>;
}

// The notifier is made before the base handlers and kept if it already exists. The navigator
// buttons come after them, since their constructor takes the view info that the base call has to
// provide. DestroyHandlers undoes this in the opposite order.
void TcxCustomGridTableView::CreateHandlers() {
  if (!navigatorNotifier_) navigatorNotifier_ = new TcxNavigatorControlNotifier();
  TcxCustomGridView::CreateHandlers();
  auto* info = dynamic_cast<TcxCustomGridTableViewInfo*>(ViewInfo());
  navigatorButtons_ = GetNavigatorButtonsClass()(info);
  navigatorButtons_->OnGetDataLink = TcxNavigatorGetDataLinkEvent(this, &TcxCustomGridTableView::GetNavigatorDataLink);
  navigatorButtons_->StartConfirmDelete(false);
}

// Items are freed from the last to the first, so an item leaving the list does not shift those
// still to be freed. The lock is closed with CancelUpdate, not with EndUpdate as in ClearItems,
// because the handlers go next. ID numbering restarts at 0 for a later set of items.
void TcxCustomGridTableView::DestroyHandlers() {
  BeginUpdate();
  {
    auto cleanup = Finally([&] { CancelUpdate(); });
    for (int i = GetItemCount() - 1; i >= 0; --i) GetItem(i)->Free();
  }
  nextItemID_ = 0;
  FreeAndNil(navigatorButtons_);
  TcxCustomGridView::DestroyHandlers();
  FreeAndNil(navigatorNotifier_);
}

void TcxCustomGridTableView::CreateOptions() {
  TcxCustomGridView::CreateOptions();
  filtering_ = GetFilteringClass()(this);
  filtering_->AfterConstruction();
  optionsCustomize_ = GetOptionsCustomizeClass()(this);
}

// FreeAndNil leaves both pointers null, and FilterChanged relies on this: it tests filtering_
// because a filter notice can come before CreateOptions or after this call.
void TcxCustomGridTableView::DestroyOptions() {
  FreeAndNil(optionsCustomize_);
  FreeAndNil(filtering_);
  TcxCustomGridView::DestroyOptions();
}

void TcxCustomGridTableView::SetName(const AnsiString& NewName) {
  const AnsiString old = Name();
  TcxCustomGridView::SetName(NewName);
  // Nothing is renamed if the base class kept the old name. An empty old name also stops here, as
  // it would count as a prefix of every item name.
  if (old == Name() || old.empty()) return;
  for (int i = 0; i < GetItemCount(); ++i) {
    TcxCustomGridTableItem* item = GetItem(i);
    // Only items with the view's own owner whose name begins with the old view name follow the
    // change. When GridView1 becomes Orders, GridView1Name keeps what follows the first 9
    // characters and turns into OrdersName; an item named Total stays as it is.
    if (item->Owner() == Owner() && item->Name().compare(0, old.size(), old) == 0)
      item->SetName(Name() + item->Name().substr(old.size()));
  }
}

void TcxCustomGridTableView::ReadState(TComponent* ReaderParent) {
  // Items are read one by one, so a group or sort position may arrive before the items that belong
  // ahead of it. The open lists hold such positions until the base class has read everything, and
  // the guard closes them even if reading throws.
  BeginItemsLoading();
  auto done = Finally([this] { EndItemsLoading(); });
  TcxCustomGridView::ReadState(ReaderParent);
}

void TcxCustomGridTableView::GetChildren(const std::function<void(TComponent*)>& Proc, TComponent* Root) {
  TcxCustomGridView::GetChildren(Proc, Root);
  for (int i = 0; i < GetItemCount(); ++i)
    if (GetItem(i)->Owner() == Root) Proc(GetItem(i));
}

void TcxCustomGridTableView::CollectFakeComponentLinks(TList* AList) {
  TcxCustomGridView::CollectFakeComponentLinks(AList);
  for (int i = 0; i < GetItemCount(); ++i) GetItem(i)->Styles()->GetFakeComponentLinks(AList);
}

void TcxCustomGridTableView::LevelChildrenChanged(TcxGridLevel* AChildLevel, int AOldVisibleCount,
                                                  int ANewVisibleCount) {
  TcxCustomGridView::LevelChildrenChanged(AChildLevel, AOldVisibleCount, ANewVisibleCount);
  // A pattern has no rows of its own to rebuild here and passes the news to each clone under that
  // clone's update lock. Any other view reloads its data only if one of the counts is zero: going
  // from 0 to 1 or from 1 to 0 does so, going from 1 to 2 does not.
  if (IsPattern()) {
    for (int i = 0; i < GetCloneCount(); ++i) {
      GetClone(i)->BeginUpdate();
      GetClone(i)->LevelChildrenChanged(AChildLevel, AOldVisibleCount, ANewVisibleCount);
      GetClone(i)->EndUpdate();
    }
  } else if (AOldVisibleCount == 0 || ANewVisibleCount == 0) {
    DataChanged();
  }
}

bool TcxCustomGridTableView::IsControlFocused() { return TcxCustomGridView::IsControlFocused(); }

bool TcxCustomGridTableView::GetGridTabStop() {
  // While an item is being edited the view gives up its tab stop, whatever the base class answers.
  return TcxCustomGridView::GetGridTabStop() && !GetTableController()->EditingController()->EditingItem();
}

void TcxCustomGridTableView::RestoreDefaults() {
  TcxCustomGridView::RestoreDefaults();
  BeginUpdate();
  for (int i = 0; i < GetItemCount(); ++i) GetItem(i)->RestoreDefaults();
  EndUpdate();
}

void TcxCustomGridTableView::AfterAssign() {
  TcxCustomGridView::AfterAssign();
  if (!GetTableController()->FocusedItem()) GetTableController()->FocusFirstItem();
}

void TcxCustomGridTableView::DoLoaded() {
  // The lock spans the base call and DataChanged, so the changes queued by both are handled
  // together when the guard releases it.
  BeginUpdate();
  auto done = Finally([this] { EndUpdate(); });
  TcxCustomGridView::DoLoaded();
  DataChanged();
}

// Items

TcxCustomGridTableItem* TcxCustomGridTableView::FindItemByID(int AID) const {
  for (int i = 0; i < GetItemCount(); ++i)
    if (GetItem(i)->ID() == AID) return GetItem(i);
  return nullptr;
}

TcxCustomGridTableItem* TcxCustomGridTableView::CreateItem() {
  // The item gets the view's owner as its own owner. SetName depends on that when it decides which
  // items to rename along with the view.
  auto* item = As<TcxCustomGridTableItem>(GetItemClass()->NewInstance(Owner()));
  AddItem(item);
  return item;
}

TcxCustomGridTableFilteringClass TcxCustomGridTableView::GetFilteringClass() {
  return [](TcxCustomGridView* AView) { return new TcxCustomGridTableFiltering(AView); };
}

TcxCustomGridTableOptionsCustomizeClass TcxCustomGridTableView::GetOptionsCustomizeClass() {
  return [](TcxCustomGridView* AView) { return new TcxCustomGridTableOptionsCustomize(AView); };
}

void TcxCustomGridTableView::ClearItems() {
  BeginUpdate();
  for (int i = GetItemCount() - 1; i >= 0; --i) GetItem(i)->Free();
  EndUpdate();
}

// Each item caches its place in items_, so this has to run after every change to that list and
// before anyone asks an item for its index.
void TcxCustomGridTableView::UpdateItemIndexes() {
  for (int i = 0; i < GetItemCount(); ++i) GetItem(i)->index_ = i;
}

// Kind 0 announces a new item and kind 1 a removed one; any other value, such as the 2 sent by
// ChangeItemIndex, only makes the data controller renumber its items.
void TcxCustomGridTableView::NotifyItemsChange(int AKind, TcxCustomGridTableItem* AItem) {
  TcxCustomDataController* data = DataController();
  switch (AKind) {
    case 0: data->AddItem(AItem); break;
    case 1: data->RemoveItem(AItem); break;
    default: data->UpdateItemIndexes(); break;
  }
}

// Only the most recently issued ID is given back. With IDs 0, 1 and 2 in use the next one is 3:
// removing item 2 lowers it to 2, while removing item 0 leaves it at 3, so a gap in the middle is
// not filled and a live ID is not handed out twice.
void TcxCustomGridTableView::ReleaseItemID(int AID) {
  if (AID == nextItemID_ - 1) --nextItemID_;
}

// The item has its index and ID before the data controller hears of it, and is tied to the view
// before its value type is set and it is shown. The filterable list is rebuilt last, when the item
// is fully set up and can answer whether it is filterable.
void TcxCustomGridTableView::AddItem(TcxCustomGridTableItem* AItem) {
  if (ComponentStyle().Contains(csTransient)) AItem->SetStyle(csTransient, true);
  items_.Add(AItem);
  UpdateItemIndexes();
  AItem->id_ = nextItemID_++;
  NotifyItemsChange(0, AItem);
  AItem->SetGridView(this);
  AItem->dataBinding_->SetValueTypeClass(AItem->dataBinding_->DefaultValueTypeClass());
  AItem->SetVisible(true);
  RefreshFilterableItems();
}

// The item is hidden first, while it still has its view and index, so whatever hiding sets off can
// still use them. It then leaves the list, the others are renumbered, and the data controller is
// told. The recent filters are pruned only after that, and the ID is released once the item is out
// of the list.
void TcxCustomGridTableView::RemoveItem(TcxCustomGridTableItem* AItem) {
  if (TableOptionsBehavior()->IncSearchItem() == AItem) TableOptionsBehavior()->SetIncSearchItem(nullptr);
  AItem->SetVisible(false);
  items_.Remove(AItem);
  AItem->index_ = -1;
  UpdateItemIndexes();
  AItem->SetGridView(nullptr);
  NotifyItemsChange(1, AItem);
  Filtering()->MRUItems()->DeleteEmptyItems();
  ReleaseItemID(AItem->ID());
  RefreshFilterableItems();
  RefreshCustomizationForm();
}

// An index out of range is moved to the nearest end: among 4 items, 9 becomes 3 and -1 becomes 0.
// The visible list is rebuilt only for a visible item, since moving a hidden one leaves the order
// of the visible ones unchanged. The data controller is told last, when the new indexes are in
// place.
void TcxCustomGridTableView::ChangeItemIndex(TcxCustomGridTableItem* AItem, int AIndex) {
  AIndex = std::clamp(AIndex, 0, GetItemCount() - 1);
  if (AIndex == AItem->Index()) return;
  items_.Move(AItem->Index(), AIndex);
  UpdateItemIndexes();
  if (AItem->GetActuallyVisible()) RefreshVisibleItemsList();
  NotifyItemsChange(2, AItem);
}

// Rebuilds the list from scratch and numbers the visible items without gaps. For three items with
// the middle one hidden the visible indexes become 0, -1 and 1, where -1 marks an item that is not
// shown.
void TcxCustomGridTableView::RefreshVisibleItemsList() {
  visibleItems_.Clear();
  for (int i = 0; i < GetItemCount(); ++i) {
    TcxCustomGridTableItem* item = GetItem(i);
    if (item->GetActuallyVisible()) {
      item->visibleIndex_ = visibleItems_.Count();
      visibleItems_.Add(item);
    } else {
      item->visibleIndex_ = -1;
    }
  }
}

void TcxCustomGridTableView::ItemVisibilityChanged(TcxCustomGridTableItem* AItem, bool AVisible) {
  if (AVisible) {
    // The order mirrors the hiding branch. A shown item must be in the visible list before it can
    // take the focus, which it does only if no other item has it. A hidden one gives up the
    // incremental search and the focus while it is still listed.
    RefreshVisibleItemsList();
    AItem->Changed(vckSize);
    if (!GetTableController()->FocusedItem()) AItem->SetFocused(true);
  } else {
    if (GetTableController()->GetIncSearchingItem() == AItem) GetTableController()->CancelIncSearching();
    AItem->SetFocused(false);
    RefreshVisibleItemsList();
    AItem->Changed(vckSize);
  }
  RefreshCustomizationForm();
}

void TcxCustomGridTableView::RefreshFilterableItems() {
  if (destroyingTable_) return;
  filterableItems_.Clear();
  for (int i = 0; i < GetItemCount(); ++i)
    if (GetItem(i)->IsFilterable()) filterableItems_.Add(GetItem(i));
}

void TcxCustomGridTableView::RefreshCustomizationForm() {
  // Items can be removed when no controller exists, so its absence is tolerated here.
  if (Controller()) GetTableController()->RefreshCustomizationForm();
}

void TcxCustomGridTableView::GetVisibleItemsList(TList* AList) {
  for (int i = 0; i < GetVisibleItemCount(); ++i) AList->Add(GetVisibleItem(i));
}

TClass TcxCustomGridTableView::GetItemDataBindingClass() {
  auto* services = Supports<IcxGridDataControllerServices>(DataController());
  return services ? services->GetItemDataBindingClass() : nullptr;
}

// Loading positions

void TcxCustomGridTableView::AddToOpenList(TList*& AList, TcxCustomGridTableItem* AItem, int AIndex) {
  // Without an open list, or with a negative index, the position is dropped. Otherwise the list is
  // padded with nulls so that its slot number is the position itself: index 2 on an empty list
  // gives null, null, item. A later item with the same index replaces the earlier one.
  if (!AList || AIndex < 0) return;
  while (AList->Count() <= AIndex) AList->Add(nullptr);
  AList->SetItems(AIndex, AItem);
}

void TcxCustomGridTableView::CreateOpenItemLists() {
  pendingGroups_ = new TList;
  pendingSorts_ = new TList;
}

void TcxCustomGridTableView::ApplyOpenItemLists() {
  // Both lists move into local owners and the members are cleared before any position is set, so
  // AddToOpenList ignores whatever the setters might send back to it, and the lists are freed even
  // if a setter throws. Positions are applied upwards from 0, grouping before sorting, and null
  // slots are skipped. The lists must have been opened by BeginItemsLoading.
  TOwned<TList> groups(pendingGroups_), sorts(pendingSorts_);
  pendingGroups_ = pendingSorts_ = nullptr;
  for (int i = 0; i < groups->Count(); ++i)
    if (auto* item = static_cast<TcxCustomGridTableItem*>(groups->Items(i))) item->SetGroupIndex(i);
  for (int i = 0; i < sorts->Count(); ++i)
    if (auto* item = static_cast<TcxCustomGridTableItem*>(sorts->Items(i))) item->SetSortIndex(i);
}

void TcxCustomGridTableView::BeginItemsLoading() {
  CreateOpenItemLists();
  itemsLoading_ = true;
}

void TcxCustomGridTableView::EndItemsLoading() {
  // Loading is declared over before the positions are applied, so the group and sort setters
  // already run as they would in normal use.
  itemsLoading_ = false;
  ApplyOpenItemLists();
}

void TcxCustomGridTableView::BeforeRestoring() {
  TcxCustomGridView::BeforeRestoring();
  BeginItemsLoading();
  // Restoring can also change the order of the items, which plain loading takes from the order of
  // reading, so it needs this third list.
  pendingIndexes_ = new TList;
}

void TcxCustomGridTableView::AfterRestoring() {
  TOwned<TList> indexes(pendingIndexes_);
  pendingIndexes_ = nullptr;
  auto restored = Finally([&] { TcxCustomGridView::AfterRestoring(); });
  // Being declared after the guard above, this runs before it on a failure: the leftover lists are
  // freed first and the base class finishes afterwards. If the failure came from within
  // EndItemsLoading, the flag is already down and ApplyOpenItemLists owns the lists, so nothing is
  // freed twice.
  auto undo = OnFailure([&] {
    if (itemsLoading_) {
      itemsLoading_ = false;
      FreeAndNil(pendingGroups_);
      FreeAndNil(pendingSorts_);
    }
  });
  // Indexes are set in ascending order because putting an item into slot i shifts only the items
  // from i onwards and leaves the earlier ones settled. Group and sort positions follow when the
  // order is final.
  for (int i = 0; i < indexes->Count(); ++i)
    if (auto* item = static_cast<TcxCustomGridTableItem*>(indexes->Items(i))) item->SetIndex(i);
  EndItemsLoading();
}

// Answers of the table layer

bool TcxCustomGridTableView::DoCanSelectRecord(int ARowIndex) {
  // Selecting is allowed unless a handler clears the flag, and DoEditing works the same way. The
  // click and dialog events further down start from false instead, so that without a handler they
  // report nothing as handled.
  bool allow = true;
  if (OnCanSelectRecord_) OnCanSelectRecord_(this, GetTableViewData()->GetRecordByIndex(ARowIndex), allow);
  return allow;
}

void TcxCustomGridTableView::FocusItemByIndex(int AItemIndex, bool& AFocused) {
  TcxCustomGridTableItem* item = GetItem(AItemIndex);
  item->SetEditing(true);
  // A request to edit can be refused, so the answer is read back from the item and not assumed.
  AFocused = item->IsEditing();
}

int TcxCustomGridTableView::GetDefaultActiveDetailIndex() {
  TcxGridLevel* level = Level();
  TcxGridLevel* child = level ? level->GetFirstVisibleLevel() : nullptr;
  // The result is -1 when the view has no level or the level has no visible child.
  return child ? child->Index() : -1;
}

void TcxCustomGridTableView::UpdateEditingValue() { GetTableController()->EditingController()->UpdateValue(); }

bool TcxCustomGridTableView::DoEditing(TcxCustomGridTableItem* AItem) {
  bool allow = true;
  if (OnEditing_) OnEditing_(this, AItem, allow);
  return allow;
}

void TcxCustomGridTableView::FilterChanged() {
  if (filtering_) filtering_->RefreshMRUItemsVisibility();
}

void TcxCustomGridTableView::DoFocusedItemChanged(TcxCustomGridTableItem* APrevItem,
                                                  TcxCustomGridTableItem* AFocusedItem) {
  if (OnFocusedItemChanged_) OnFocusedItemChanged_(this, APrevItem, AFocusedItem);
}

void TcxCustomGridTableView::ItemValueTypeClassChanged(int AItemIndex) {
  if (AItemIndex >= 0 && AItemIndex < GetItemCount()) GetItem(AItemIndex)->ValueTypeClassChanged();
}

bool TcxCustomGridTableView::DoFilterBuilderDialogShow() {
  bool done = false;
  if (OnFilterBuilderDialogShow_) OnFilterBuilderDialogShow_(this, done);
  return done;
}

bool TcxCustomGridTableView::DoItemFilterDialogShow(TcxCustomGridTableItem* AItem) {
  bool done = false;
  if (OnItemFilterDialogShow_) OnItemFilterDialogShow_(this, AItem, done);
  return done;
}

void TcxCustomGridTableView::DoSelectionChanged() {
  if (OnSelectionChanged_) OnSelectionChanged_(this);
}

bool TcxCustomGridTableView::DoCellClick(TcxCustomGridCellViewInfo* ACellViewInfo, TMouseButton AButton,
                                         TShiftState AShift) {
  bool handled = false;
  if (OnCellClick_) OnCellClick_(this, ACellViewInfo, AButton, AShift, handled);
  return handled;
}

bool TcxCustomGridTableView::DoCellDblClick(TcxCustomGridCellViewInfo* ACellViewInfo, TMouseButton AButton,
                                            TShiftState AShift) {
  bool handled = false;
  if (OnCellDblClick_) OnCellDblClick_(this, ACellViewInfo, AButton, AShift, handled);
  return handled;
}

void TcxCustomGridTableView::DoCustomDrawCell(TcxCanvas* ACanvas, TcxCustomGridCellViewInfo* AViewInfo, bool& ADone) {
  if (OnCustomDrawCell_) OnCustomDrawCell_(this, ACanvas, AViewInfo, ADone);
}

void TcxCustomGridTableView::DoCustomDrawPartBackground(TcxCanvas* ACanvas, TcxCustomGridCellViewInfo* AViewInfo,
                                                        bool& ADone) {
  if (OnCustomDrawPartBackground_) OnCustomDrawPartBackground_(this, ACanvas, AViewInfo, ADone);
}

void TcxCustomGridTableView::DoCustomizationVisibleChanged() {
  if (OnCustomizationVisibleChanged_) OnCustomizationVisibleChanged_(this);
}

void TcxCustomGridTableView::DoEditChanged(TcxCustomGridTableItem* AItem) {
  if (OnEditChanged_) OnEditChanged_(this, AItem);
}

void TcxCustomGridTableView::DoEditKeyDown(TcxCustomGridTableItem* AItem, TcxCustomEdit* AEdit, Word& Key,
                                           TShiftState Shift) {
  if (OnEditKeyDown_) OnEditKeyDown_(this, AItem, AEdit, Key, Shift);
}

void TcxCustomGridTableView::DoEditKeyPress(TcxCustomGridTableItem* AItem, TcxCustomEdit* AEdit, char& Key) {
  if (OnEditKeyPress_) OnEditKeyPress_(this, AItem, AEdit, Key);
}

void TcxCustomGridTableView::DoEditKeyUp(TcxCustomGridTableItem* AItem, TcxCustomEdit* AEdit, Word& Key,
                                         TShiftState Shift) {
  if (OnEditKeyUp_) OnEditKeyUp_(this, AItem, AEdit, Key, Shift);
}

void TcxCustomGridTableView::DoEditValueChanged(TcxCustomGridTableItem* AItem) {
  if (OnEditValueChanged_) OnEditValueChanged_(this, AItem);
}

void TcxCustomGridTableView::DoGetCellHeight(TcxCustomGridRecord* ARecord, TcxCustomGridTableItem* AItem,
                                             TcxCustomGridCellViewInfo* ACellViewInfo, int& AHeight) {
  if (OnGetCellHeight_) OnGetCellHeight_(this, ARecord, AItem, ACellViewInfo, AHeight);
}

AnsiString TcxCustomGridTableView::DoGetDragDropText(TcxCustomGridRecord* ARecord, TcxCustomGridTableItem* AItem) {
  // The handler starts from the cell's display text and may replace it. It is called even if the
  // record or the item is null, in which case the text begins empty.
  AnsiString text = ARecord && AItem ? ARecord->GetDisplayText(AItem->Index()) : AnsiString();
  if (OnGetDragDropText_) OnGetDragDropText_(this, ARecord, AItem, text);
  return text;
}

void TcxCustomGridTableView::DoInitEdit(TcxCustomGridTableItem* AItem, TcxCustomEdit* AEdit) {
  if (OnInitEdit_) OnInitEdit_(this, AItem, AEdit);
}

void TcxCustomGridTableView::DoTopRecordIndexChanged() {
  if (OnTopRecordIndexChanged_) OnTopRecordIndexChanged_(this);
}

// An event listed here is not copied between views by that alone: DoAssign goes through
// CX_TABLE_VIEW_EVENTS, so a new event needs an entry there as well.
void TcxCustomGridTableView::Publish(TPublisher<TcxCustomGridTableView>& p) {
  using T = TcxCustomGridTableView;
  p.Object("DataController", &T::GetDataController);
  p.Object("NavigatorButtons", &T::NavigatorButtons);
  p.Event("NavigatorButtonsEvents", &T::NavigatorButtonsEvents, &T::SetNavigatorButtonsEvents);
  p.Event("OnCanSelectRecord", &T::OnCanSelectRecord, &T::SetOnCanSelectRecord);
  p.Event("OnCellClick", &T::OnCellClick, &T::SetOnCellClick);
  p.Event("OnCellDblClick", &T::OnCellDblClick, &T::SetOnCellDblClick);
  p.Event("OnCustomDrawCell", &T::OnCustomDrawCell, &T::SetOnCustomDrawCell);
  p.Event("OnCustomDrawPartBackground", &T::OnCustomDrawPartBackground, &T::SetOnCustomDrawPartBackground);
  p.Event("OnEditing", &T::OnEditing, &T::SetOnEditing);
  p.Event("OnEditChanged", &T::OnEditChanged, &T::SetOnEditChanged);
  p.Event("OnEditKeyDown", &T::OnEditKeyDown, &T::SetOnEditKeyDown);
  p.Event("OnEditKeyPress", &T::OnEditKeyPress, &T::SetOnEditKeyPress);
  p.Event("OnEditKeyUp", &T::OnEditKeyUp, &T::SetOnEditKeyUp);
  p.Event("OnEditValueChanged", &T::OnEditValueChanged, &T::SetOnEditValueChanged);
  p.Event("OnFocusedItemChanged", &T::OnFocusedItemChanged, &T::SetOnFocusedItemChanged);
  p.Event("OnFocusedRecordChanged", &T::OnFocusedRecordChanged, &T::SetOnFocusedRecordChanged);
  p.Event("OnGetCellHeight", &T::OnGetCellHeight, &T::SetOnGetCellHeight);
  p.Event("OnGetDragDropText", &T::OnGetDragDropText, &T::SetOnGetDragDropText);
  p.Event("OnInitEdit", &T::OnInitEdit, &T::SetOnInitEdit);
  p.Event("OnSelectionChanged", &T::OnSelectionChanged, &T::SetOnSelectionChanged);
  p.Event("OnTopRecordIndexChanged", &T::OnTopRecordIndexChanged, &T::SetOnTopRecordIndexChanged);
}

void TcxCustomGridTableView::ApplyBestFit(TcxCustomGridTableItem* AItem) {
  // A null item stands for all visible items, which are then fitted under a single update lock.
  if (AItem) {
    AItem->ApplyBestFit();
    return;
  }
  BeginUpdate();
  auto done = Finally([this] { EndUpdate(); });
  for (int i = 0; i < GetVisibleItemCount(); ++i) GetVisibleItem(i)->ApplyBestFit();
}

// True means that the item's edit properties produced the text. False covers an index out of
// range, an item without properties, and properties that report a textual value; the text is
// cleared beforehand, so no old content remains in these cases.
bool TcxCustomGridTableView::GetValueDisplayText(int ARecordIndex, int AItemIndex, AnsiString& AText) {
  AText.clear();
  if (AItemIndex < 0 || AItemIndex >= GetItemCount()) return false;
  TcxCustomEditProperties* p = GetItem(AItemIndex)->GetProperties();
  if (!p || p->HasTextualValue(false)) return false;
  p->GetDisplayText(DataController()->GetValue(ARecordIndex, AItemIndex), AText);
  return true;
}

void TcxCustomGridTableView::MakeMasterRecordVisible() {
  if (!DataController()->IsDetail()) return;
  auto* master = dynamic_cast<TcxCustomGridTableView*>(GetMasterGridView());
  if (!master) return;
  // The index may no longer lead to a record in the master view, and then nothing is scrolled.
  // Only the direct master is handled, not the masters above it.
  if (TcxCustomGridRecord* r = master->GetTableViewData()->GetRecordByIndex(GetMasterGridRecordIndex()))
    master->GetTableController()->MakeRecordVisible(r);
}

// Data controller notices

void TcxCustomGridTableView::UpdateControl(TcxUpdateControlInfo* AInfo) {
  // Notices are dropped once destruction has begun, because items, records and controller may be
  // partly gone. Below, the first matching class decides the reaction, and the navigators are
  // refreshed after any notice, including one of a class not listed.
  if (destroyingTable_ || IsDestroying()) return;
  if (Is<TcxDataChangedInfo>(AInfo)) {
    DataChanged();
  } else if (Is<TcxLayoutChangedInfo>(AInfo)) {
    LayoutChangedByData();
  } else if (auto* focused = dynamic_cast<TcxFocusedRecordChangedInfo*>(AInfo)) {
    FocusedRecordChanged(focused->PrevFocusedRowIndex, focused->FocusedRowIndex, focused->NewItemRowFocusingChanged);
  } else if (auto* selection = dynamic_cast<TcxSelectionChangedInfo*>(AInfo)) {
    SelectionChanged(selection);
  } else if (Is<TcxSearchChangedInfo>(AInfo)) {
    SearchChanged();
  } else if (auto* update = dynamic_cast<TcxUpdateRecordInfo*>(AInfo)) {
    RecordChanged(update->RecordIndex);
  }
  RefreshNavigators();
}

void TcxCustomGridTableView::DataChanged() {
  // The items are told first, so that they are up to date before the change is queued and the open
  // editor takes its value again.
  for (int i = 0; i < GetItemCount(); ++i) GetItem(i)->DataChanged();
  AddChange(new TcxGridDataChange(this));
  GetTableController()->EditingController()->UpdateEditValue();
  NotifySynchronization(true);
}

void TcxCustomGridTableView::RecordCountChanged() {
  // One count is used for both the view info cache and the records, which have to agree on their
  // size. The grid is notified only after both have been adjusted, so its listeners find the new
  // records.
  const int n = DataController()->GetRowCount();
  ViewInfoCache()->SetCount(n);
  GetTableViewData()->RebuildRecords(n);
  if (TcxCustomGrid* grid = GetControl()) grid->GridSendNotification(gnkRecordCountChanged, nullptr);
}

void TcxCustomGridTableView::LayoutChangedByData() {
  // The existing records are refreshed here, whereas RecordCountChanged rebuilds them for a new
  // count.
  GetTableViewData()->RefreshRecords();
  SizeChanged(false, false);
  GetTableController()->EditingController()->UpdateEditValue();
  NotifySynchronization(true);
}

void TcxCustomGridTableView::FocusedRecordChanged(int APrevFocusedRowIndex, int AFocusedRowIndex,
                                                  bool ANewItemRecordFocusingChanged) {
  TcxCustomGridTableController* controller = GetTableController();
  // A focus move cancels an edit still waiting for the mouse button to come up, and an open editor
  // is hidden if the editing controller asks for it. Both happen before the repaint of the two
  // rows is queued.
  controller->EditOnMouseUp = false;
  if (controller->EditingController()->HideEditOnFocusedRecordChange()) controller->EditingController()->HideEdit(true);
  // An anchor already set is left alone, so a range selection in progress keeps its starting
  // point; otherwise the newly focused row becomes the anchor.
  if (!DataController()->HasSelectionAnchor()) controller->SetSelectionAnchor(AFocusedRowIndex);
  AddChange(
      new TcxGridFocusedRecordChange(this, APrevFocusedRowIndex, AFocusedRowIndex, ANewItemRecordFocusingChanged));
  if (DataController()->IsGridMode()) controller->UpdateScrollBars();
  controller->RefreshEditor();
  controller->EditingController()->UpdateEditValue();
  if (TcxCustomGrid* grid = GetControl()) grid->GridSendNotification(gnkFocusedRecordChanged, nullptr);
  // The event comes last, after the editor and the grid have caught up, so a handler sees the
  // settled state. It gets the records found under the two row indexes at this moment, not ones
  // remembered from before the move.
  if (OnFocusedRecordChanged_) {
    TcxCustomGridTableViewData* data = GetTableViewData();
    OnFocusedRecordChanged_(this, data->GetRecordByIndex(APrevFocusedRowIndex),
                            data->GetRecordByIndex(AFocusedRowIndex), ANewItemRecordFocusingChanged);
  }
}

void TcxCustomGridTableView::RecordChanged(int ARecordIndex) {
  TcxCustomGridTableViewData* data = GetTableViewData();
  data->UpdateEditingRecord();
  // The notice carries a record index, not a row index, hence the separate lookup. A record that
  // is on hand is repainted alone; if none is found, the change can't be pinned to a place and the
  // whole view is laid out again.
  if (TcxCustomGridRecord* r = data->GetRecordByRecordIndex(ARecordIndex)) r->Invalidate();
  else LayoutChanged(true);
  GetTableController()->EditingController()->UpdateEditValue();
}

void TcxCustomGridTableView::SearchChanged() {
  // Only the searched item within the focused record is repainted, as the match is shown there.
  if (TcxCustomGridRecord* r = GetTableController()->GetFocusedRecord())
    r->Invalidate(GetTableController()->GetIncSearchingItem());
}

void TcxCustomGridTableView::SelectionChanged(TcxSelectionChangedInfo* AInfo) {
  // A notice that lists rows repaints just those, skipping rows with no record in their slot. An
  // empty list names no rows at all, so the whole layout is renewed. The event is raised in either
  // case.
  if (AInfo->GetCount() > 0) {
    for (int i = 0; i < AInfo->GetCount(); ++i)
      if (TcxCustomGridRecord* r = GetTableViewData()->GetRecordSlot(AInfo->GetRowIndex(i))) r->Invalidate();
  } else {
    LayoutChanged(true);
  }
  DoSelectionChanged();
}

// Drawing predicates

bool TcxCustomGridTableView::CanDrawCellSelected(TcxCustomGridRecord* ARecord, TcxCustomGridTableItem* AItem,
                                                 TcxCustomGridCellViewInfo* /*ACellViewInfo*/, bool AUseViewInfo) {
  // With cell selection off the record is selected as a whole, so every cell qualifies. The other
  // cases depend on the focused cell: for cells A, B and C with B focused, inverted selection
  // paints A and C, plain single selection only B, and multiple selection all three.
  TcxCustomGridTableOptionsSelection* selection = TableOptionsSelection();
  if (!selection->CellSelect()) return true;
  // AUseViewInfo chooses between the focus state the record keeps for drawing and one worked out
  // now. The record must not be null here; DrawCellSelected makes sure of that before it calls.
  const bool focusedCell = AItem && AItem == GetTableController()->FocusedItem() &&
                           (AUseViewInfo ? ARecord->GetDrawFocused() : DrawRecordFocused(ARecord));
  if (selection->InvertSelect()) return !focusedCell;
  if (!selection->MultiSelect() && !focusedCell) return false;
  // A cell that shows the in-place editor is not drawn selected.
  return !(focusedCell && AItem->IsEditing());
}

bool TcxCustomGridTableView::DrawCellSelected(TcxCustomGridRecord* ARecord, TcxCustomGridTableItem* AItem,
                                              TcxCustomGridCellViewInfo* ACellViewInfo, bool AUseViewInfo) {
  // Three conditions must all hold: the record is selected, the cell qualifies within it, and the
  // control has the focus unless the selection is to stay visible without it.
  if (!ARecord || !(AUseViewInfo ? ARecord->GetDrawSelected() : DrawRecordSelected(ARecord))) return false;
  if (!CanDrawCellSelected(ARecord, AItem, ACellViewInfo, AUseViewInfo)) return false;
  return IsControlFocused() || !TableOptionsSelection()->HideSelection();
}

bool TcxCustomGridTableView::DrawRecordActive(TcxCustomGridRecord* ARecord) {
  return IsControlFocused() || (ARecord && ARecord == GetTableController()->DragHighlightedRecord());
}

bool TcxCustomGridTableView::DrawRecordFocused(TcxCustomGridRecord* ARecord) {
  return ARecord && ARecord == GetTableController()->GetFocusedRecord() && IsFocusedView();
}

bool TcxCustomGridTableView::DrawRecordSelected(TcxCustomGridRecord* ARecord) {
  if (!ARecord) return false;
  // With single selection a record looks selected only while its view is the focused one, whereas
  // multiple selection shows in unfocused views too. The record highlighted by a drag is drawn
  // selected regardless of its real state.
  return (ARecord->GetSelected() && (IsFocusedView() || TableOptionsSelection()->MultiSelect())) ||
         ARecord == GetTableController()->DragHighlightedRecord();
}

// Copying from another view and layout views

void TcxCustomGridTableView::DoAssign(TcxCustomGridView* ASource) {
  auto* source = dynamic_cast<TcxCustomGridTableView*>(ASource);
  if (source) {
    BeginUpdate();
    BeginItemsLoading();
    {
      auto cleanup = Finally([&] {
        // Loading ends before the update lock does, so the group and sort positions are applied
        // while repainting is still held back.
        EndItemsLoading();
        EndUpdate();
      });
      // Items are matched by ID and put at the source's position, so those without a counterpart
      // drift to the end and are freed below. With IDs 0, 1, 2 here and 2, 0 in the source, the
      // order becomes 2, 0, 1 and the last item, ID 1, is freed.
      for (int i = 0; i < source->GetItemCount(); ++i) {
        TcxCustomGridTableItem* sourceItem = source->GetItem(i);
        TcxCustomGridTableItem* item = FindItemByID(sourceItem->ID());
        if (!item) {
          item = CreateItem();
          // AddItem has just given the item a fresh ID; the source's ID replaces it so that a
          // later assignment finds the item again.
          item->id_ = sourceItem->ID();
        }
        item->SetIndex(i);
        item->Assign(sourceItem);
      }
      for (int i = GetItemCount() - 1; i >= source->GetItemCount(); --i) GetItem(i)->Free();
      // Creating and freeing items has moved the counter, so it is taken from the source only
      // after both loops.
      nextItemID_ = source->NextItemID();
      Filtering()->Assign(source->Filtering());
      NavigatorButtons()->Assign(source->NavigatorButtons());
      OptionsCustomize()->Assign(source->OptionsCustomize());
#define CX_TABLE_VIEW_EVENT_COPY(Type, Name) Set##Name(source->Name());
      CX_TABLE_VIEW_EVENTS(CX_TABLE_VIEW_EVENT_COPY)
#undef CX_TABLE_VIEW_EVENT_COPY
    }
  }
  TcxCustomGridView::DoAssign(ASource);
}

void TcxCustomGridTableView::PrepareLayoutView(TcxCustomGridView* ALayoutView) {
  TcxCustomGridView::PrepareLayoutView(ALayoutView);
  auto* layout = dynamic_cast<TcxCustomGridTableView*>(ALayoutView);
  if (!layout) return;
  TcxCustomGridTableOptionsData* data = layout->TableOptionsData();
  data->SetAppending(true);
  data->SetDeleting(true);
  data->SetEditing(true);
  data->SetInserting(true);
  layout->TableOptionsSelection()->SetCellSelect(true);
  layout->TableOptionsView()->SetNavigator(true);
  // Each layout item remembers its original by address in its tag, which DoAssignLayout uses to
  // find the way back. The pairing goes by position, so both views must still hold their items in
  // the same order at this point.
  for (int i = 0; i < layout->GetItemCount() && i < GetItemCount(); ++i)
    layout->GetItem(i)->SetTag(reinterpret_cast<NativeInt>(GetItem(i)));
}

void TcxCustomGridTableView::DoAssignLayout(TcxCustomGridView* ALayoutView) {
  TcxCustomGridView::DoAssignLayout(ALayoutView);
  auto* layout = dynamic_cast<TcxCustomGridTableView*>(ALayoutView);
  if (!layout) return;
  BeginItemsLoading();
  auto cleanup = Finally([&] { EndItemsLoading(); });
  {
    for (int i = 0; i < layout->GetItemCount(); ++i) {
      TcxCustomGridTableItem* layoutItem = layout->GetItem(i);
      // The tag names the item it was made from; compared with this view's items, never
      // followed, so a tag that names no item of the view changes nothing.
      TcxCustomGridTableItem* item = nullptr;
      for (int j = 0; j < GetItemCount() && !item; ++j)
        if (reinterpret_cast<NativeInt>(GetItem(j)) == layoutItem->Tag()) item = GetItem(j);
      if (!item) continue;
      // The layout item's tag is an address and not user data. The item's own tag is set aside and
      // put back, so that Assign can't leave that address in its place.
      const NativeInt tag = item->Tag();
      item->Assign(layoutItem);
      item->SetTag(tag);
      item->SetIndex(layoutItem->Index());
    }
  }
}

// ---------------------------------------------------------------------------------
// Stored properties and children

namespace {
// TableFilterMRUIndex cuts off 13 characters, the length of this prefix, so the two have to change
// together.
const char* const kTableFilterMRUItem = "FilterMRUItem";

AnsiString TableCriteriaHexText(TcxFilterCriteria* ACriteria) {
  TOwned<TMemoryStream> stream(new TMemoryStream);
  ACriteria->SaveToStream(stream.get());
  return StreamToHexText(stream.get());
}

TMemoryStream* TableHexTextStream(const Variant& AValue) {
  TOwned<TMemoryStream> stream(new TMemoryStream);
  HexTextToStream(VarToStr(AValue), stream.get());
  // Writing leaves the position at the end, so it is rewound for the reader. The caller owns the
  // returned stream; if the conversion throws, the local owner frees it.
  stream->SetPosition(0);
  return stream.release();
}

// The entry number after "FilterMRUItem"; anything else is the platform's conversion error.
int TableFilterMRUIndex(const AnsiString& AName) { return StrToInt(AName.substr(13)); }

bool TableNameStarts(const AnsiString& AName, const char* APrefix) {
  return AName.compare(0, std::strlen(APrefix), APrefix) == 0;
}

// The digits after "SummaryGroup" up to the first "_" or the end; -1 for none or not a number.
int TableSummaryGroupNumber(const AnsiString& AName) {
  // 12 is the length of "SummaryGroup", which the caller has already checked for. In
  // "SummaryGroup3_Item1" the underscore is found at 13, so one character is taken and the result
  // is 3.
  const size_t end = AName.find('_', 12);
  const AnsiString digits = AName.substr(12, end == AnsiString::npos ? AnsiString::npos : end - 12);
  // Nine digits are at most 999999999, which fits a 32-bit int, so the conversion below can't
  // overflow.
  if (digits.empty() || digits.size() > 9) return -1;
  for (char c : digits)
    if (c < '0' || c > '9') return -1;
  return StrToInt(digits);
}
}  // namespace

bool TcxCustomGridTableView::GetStoredProperties(TStrings* AProperties) {
  if (storedParts_ & gspFilter) {
    AProperties->Add("FilterActive");
    AProperties->Add("Filter");
    // The recent filters are listed from the last to the first: three entries give the numbers 2,
    // 1, 0. When read back, the number is ignored and each filter is added as it comes, so this
    // order and not the digits decides how the list is rebuilt.
    if (Filtering()->FilterMRUItemsVisible())
      for (int n = Filtering()->MRUItems()->Count() - 1; n >= 0; --n)
        AProperties->Add(kTableFilterMRUItem + IntToStr(n));
  }
  return TcxCustomGridView::GetStoredProperties(AProperties);
}

void TcxCustomGridTableView::GetStoredPropertyValue(const AnsiString& AName, Variant& AValue) {
  if (storedParts_ & gspFilter) {
    if (AName == "FilterActive") {
      AValue = Variant(DataController()->Filter()->Active());
      return;
    }
    if (AName == "Filter") {
      AValue = Variant(TableCriteriaHexText(DataController()->Filter()));
      return;
    }
    if (TableNameStarts(AName, kTableFilterMRUItem)) {
      const int n = TableFilterMRUIndex(AName);
      // The number comes from the text of the name, so it is checked against the current list
      // before it is used.
      if (n < 0 || n >= Filtering()->MRUItems()->Count())
        throw EListError("List index out of bounds (" + IntToStr(n) + ")");
      TOwned<TMemoryStream> stream(Filtering()->MRUItems()->GetItem(n)->GetFilterStream());
      AValue = Variant(StreamToHexText(stream.get()));
      return;
    }
  }
  TcxCustomGridView::GetStoredPropertyValue(AName, AValue);
}

void TcxCustomGridTableView::SetStoredPropertyValue(const AnsiString& AName, const Variant& AValue) {
  // Filter names are taken up only if the filter is among the stored parts; otherwise they go on
  // to the base class like any other name.
  if (storedParts_ & gspFilter) {
    if (AName == "FilterActive") {
      DataController()->Filter()->SetActive(TextToBoolean(VarToStr(AValue)));
      return;
    }
    if (AName == "Filter") {
      TOwned<TMemoryStream> stream(TableHexTextStream(AValue));
      DataController()->Filter()->LoadFromStream(stream.get());
      return;
    }
    if (TableNameStarts(AName, kTableFilterMRUItem)) {
      TOwned<TMemoryStream> stream(TableHexTextStream(AValue));
      TcxDataFilterCriteria* criteria = DataController()->CreateFilterCriteria();
      {
        // The criteria are freed here even after a successful AddFilter, so the list is only lent
        // the object. The guard also covers a stream that fails to load.
        auto cleanup = Finally([&] { criteria->Free(); });
        criteria->LoadFromStream(stream.get());
        Filtering()->MRUItems()->AddFilter(criteria);
      }
      return;
    }
  }
  TcxCustomGridView::SetStoredPropertyValue(AName, AValue);
}

TObject* TcxCustomGridTableView::CreateStoredObject(const AnsiString& AObjectName, const AnsiString& AClassName) {
  if (AClassName == GetItemClass()->ClassName()) {
    TcxCustomGridTableItem* item = CreateItem();
    // The stored name is given to the new item only when the view itself has no storing name.
    if (!HasStoringName()) item->SetName(AObjectName);
    return item;
  }
  if (!(storedParts_ & gspSummary)) return nullptr;
  TcxDataSummary* summary = DataController()->Summary();
  if (TableNameStarts(AObjectName, "FooterSummaryItem")) return summary->FooterSummaryItems()->Add();
  if (TableNameStarts(AObjectName, "DefaultGroupSummaryItem")) return summary->DefaultGroupSummaryItems()->Add();
  if (!TableNameStarts(AObjectName, "SummaryGroup")) return nullptr;
  const int n = TableSummaryGroupNumber(AObjectName);
  if (n < 0) return nullptr;
  TcxDataSummaryGroups* groups = summary->SummaryGroups();
  // A group's items and links can be created only once the group is there. GetStoredChildren
  // writes each group ahead of its parts for this reason; a part whose group is not found gives
  // null.
  TcxDataSummaryGroup* group = n < groups->Count() ? groups->GetItem(n) : nullptr;
  const AnsiString rest = AObjectName.substr(12);
  if (rest.find("Item") != AnsiString::npos) return group ? group->SummaryItems()->Add() : nullptr;
  if (rest.find("Link") != AnsiString::npos) return group ? group->Links()->Add() : nullptr;
  // The new group goes to the end whatever its number says, so the groups must arrive in ascending
  // order for the numbers of their parts to fit.
  return groups->Add();
}

void TcxCustomGridTableView::GetStoredChildren(TStrings* AChildren) {
  for (int i = 0; i < GetItemCount(); ++i) AChildren->AddObject("", GetItem(i));
  if (!(storedParts_ & gspSummary)) return;
  TcxDataSummary* summary = DataController()->Summary();
  for (int i = 0; i < summary->FooterSummaryItems()->Count(); ++i)
    AChildren->AddObject("FooterSummaryItem" + IntToStr(i), summary->FooterSummaryItems()->GetItem(i));
  for (int i = 0; i < summary->DefaultGroupSummaryItems()->Count(); ++i)
    AChildren->AddObject("DefaultGroupSummaryItem" + IntToStr(i), summary->DefaultGroupSummaryItems()->GetItem(i));
  for (int i = 0; i < summary->SummaryGroups()->Count(); ++i) {
    TcxDataSummaryGroup* group = summary->SummaryGroups()->GetItem(i);
    const AnsiString prefix = "SummaryGroup" + IntToStr(i);
    // The group has to come before its items and links, because CreateStoredObject looks it up by
    // number when it meets "SummaryGroup0_Item1" or "SummaryGroup0_Link0".
    AChildren->AddObject(prefix, group);
    for (int j = 0; j < group->SummaryItems()->Count(); ++j)
      AChildren->AddObject(prefix + "_Item" + IntToStr(j), group->SummaryItems()->GetItem(j));
    for (int j = 0; j < group->Links()->Count(); ++j)
      AChildren->AddObject(prefix + "_Link" + IntToStr(j), group->Links()->GetItem(j));
  }
}

// ---------------------------------------------------------------------------------
// Navigator actions (button indexes of the navigator)

void TcxCustomGridTableView::DoAction(int AButtonIndex) {
  TcxCustomDataController* data = DataController();
  TcxCustomGridTableController* controller = GetTableController();
  switch (AButtonIndex) {
    case nbFirst: controller->GoToFirst(false); break;
    case nbPriorPage: controller->DoPrevPage(true); break;
    case nbPrior: controller->GoToPrev(false, true); break;
    case nbNext: controller->GoToNext(false, true); break;
    case nbNextPage: controller->DoNextPage(true); break;
    case nbLast: controller->GoToLast(false); break;
    case nbInsert: controller->CreateNewRecord(false); break;
    case nbDelete: controller->DeleteSelection(); break;
    case nbEdit:
      // The data controller enters its editing state before the focused item opens its editor.
      // With no focused item only the data controller is affected.
      data->Edit();
      if (TcxCustomGridTableItem* item = controller->FocusedItem()) item->SetEditing(true);
      break;
    case nbPost:
      // What was typed may still be only in the open editor. It is moved into the data first, as
      // posting alone would leave it out.
      controller->EditingController()->UpdateValue();
      data->PostEditing();
      break;
    case nbCancel: data->Cancel(); break;
    case nbRefresh: data->RefreshExternalData(); break;
    case nbSaveBookmark: data->SaveBookmark(); break;
    case nbGotoBookmark: data->GotoBookmark(); break;
    case nbFilter: Filtering()->RunFilterCustomization(nullptr); break;
    default: break;
  }
}

bool TcxCustomGridTableView::CanDelete() { return GetTableController()->CanDelete(true); }
bool TcxCustomGridTableView::CanEdit() { return GetTableController()->CanEdit(); }
bool TcxCustomGridTableView::CanInsert() { return GetTableController()->CanInsert(true); }

bool TcxCustomGridTableView::IsActive() {
  // A controller that keeps its own records has them at hand; a data set's provider
  // answers for the data set.
  TcxCustomDataProvider* provider = DataController()->Provider();
  return provider->IsCustomDataSourceSupported() || provider->IsActive();
}

bool TcxCustomGridTableView::IsBof() { return GetDataController()->IsAtFirstRow(); }
bool TcxCustomGridTableView::IsEof() { return GetDataController()->IsAtLastRow(); }
bool TcxCustomGridTableView::IsBookmarkAvailable() { return DataController()->IsBookmarkAvailable(); }
bool TcxCustomGridTableView::IsEditing() { return DataController()->IsEditing(); }
void TcxCustomGridTableView::ClearBookmark() { DataController()->ClearBookmark(); }

void TcxCustomGridTableView::RefreshNavigators() {
  // Three sets of buttons are kept current: the view's own navigator if it is visible, those
  // registered with the notifier, and the grid's, but only if this view has the focus. Each part
  // is tested for null, since a notice may arrive while the handlers are being made or removed.
  if (auto* info = dynamic_cast<TcxCustomGridTableViewInfo*>(ViewInfo()))
    if (info->NavigatorSiteViewInfo() && info->NavigatorSiteViewInfo()->GetVisible()) info->RefreshNavigatorButtons();
  if (navigatorNotifier_) navigatorNotifier_->RefreshNavigators();
  if (TcxCustomGrid* grid = GetControl())
    if (grid->FocusedView() == this) grid->GridRefreshNavigators();
}

// ---------------------------------------------------------------------------------
// The filter builder's link

void TcxCustomGridTableView::GetItemCaption(int AIndex, AnsiString& ACaption) {
  // The index counts the filterable items and not all items of the view, here and in the other
  // filter builder methods. It has to come from the list as last built by RefreshFilterableItems.
  ACaption = GetFilterableItem(AIndex)->Caption();
}

TcxFilterCriteria* TcxCustomGridTableView::GetFilterCriteria() { return DataController()->Filter(); }

// The builder's criteria hold items by ID (the view's filter holds the items themselves):
// criteria pass between the two as a stream of IDs.
TObject* TcxCustomGridTableView::GetItemLink(int AIndex) { return FilterItemLinkOfID(GetFilterableItem(AIndex)->ID()); }

TcxCustomEditProperties* TcxCustomGridTableView::GetItemProperties(int AIndex) {
  return GetFilterableItem(AIndex)->GetProperties();
}

TcxValueTypeClass TcxCustomGridTableView::GetItemValueType(int AIndex) {
  TcxGridItemDataBinding* binding = GetFilterableItem(AIndex)->DataBinding();
  return binding ? binding->GetValueTypeClass() : nullptr;
}

// ---------------------------------------------------------------------------------
// Clipboard

namespace {
// Carries the state of one copy through the untyped pointer of the row callback. The data
// controller and the item list are borrowed and must outlive the walk over the rows; the text
// grows with each row.
struct TcxTableCopyWork {
  TcxCustomDataController* Data;
  TList* Items;
  AnsiString Text;
};

void TableCopyRow(void* AData, int /*ARowIndex*/, const TcxRowInfo& ARowInfo) {
  auto* work = static_cast<TcxTableCopyWork*>(AData);
  // Rows at a level below the number of grouping items are group rows: with 2 grouping items,
  // levels 0 and 1 are groups and level 2 holds data. A group row has a single text, so the loop
  // stops after the first item.
  const bool groupRow = ARowInfo.Level < work->Data->Groups()->GetGroupingItemCount();
  const size_t start = work->Text.size();
  for (int i = 0; i < work->Items->Count(); ++i) {
    int index = static_cast<TcxCustomGridTableItem*>(work->Items->Items(i))->Index();
    work->Text += work->Data->GetRowDisplayText(ARowInfo, index);
    work->Text += '\t';
    if (groupRow) break;
  }
  // Each text is followed by a tab, so the last one is removed: "A" and "B" give "A", tab, "B" and
  // the line end. If there are no items nothing was added, and without the test the line end of
  // the row before would be cut.
  if (work->Text.size() > start) work->Text.pop_back();
  work->Text += "\r\n";
}
}  // namespace

AnsiString TcxCustomGridTableView::GetCopyText(bool ACopyAll) {
  TOwned<TList> items(new TList);
  GetItemsForCopy(items.get(), ACopyAll);
  TcxTableCopyWork work{DataController(), items.get(), AnsiString()};
  if (TableOptionsBehavior()->CopyCaptionsToClipboard()) {
    for (int i = 0; i < items->Count(); ++i)
      work.Text += static_cast<TcxCustomGridTableItem*>(items->Items(i))->Caption() + "\t";
    // With no items to copy there is no tab to remove, and pop_back on an empty string is
    // undefined.
    if (items->Count() > 0) work.Text.pop_back();
    work.Text += "\r\n";
  }
  // The flag is reversed because the walk is asked to keep to the selection, while this method is
  // asked to copy everything. The work record lives on the stack, so the text is complete when the
  // call returns.
  DataController()->ForEachRow(!ACopyAll, &TableCopyRow, &work);
  return work.Text;
}

void TcxCustomGridTableView::CopyToClipboard(bool ACopyAll) { Clipboard()->SetAsText(GetCopyText(ACopyAll)); }

// ---------------------------------------------------------------------------------
// Start-up: streamed data bindings are found by their class name.

namespace {
int gTableViewUnitCount = 0;
void InitCxGridCustomTableView() {
  // The counter lets the start-up routine run more than once while the class is registered only by
  // the first call.
  if (gTableViewUnitCount++ == 0) RegisterClasses({TcxGridItemDataBinding::StaticClass()});
}
// Nothing is unregistered.
void DoneCxGridCustomTableView() { --gTableViewUnitCount; }
}  // namespace

BRI_REGISTER_UNIT({11, 4}, {"cxGridCustomTableView", &InitCxGridCustomTableView, &DoneCxGridCustomTableView});
