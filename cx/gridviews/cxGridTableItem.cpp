// Table items: identity, caption, visibility, positions, widths, stored layout, their
// options and styles, and the editor properties through which their cells are shown and
// measured.
#include "cx/gridviews/cxGrid.h"
#include "cx/gridviews/cxGridCustomTableView.h"

#include "platform/core/owned.h"
#include "platform/core/sysutils.h"

#include <algorithm>

// ---------------------------------------------------------------------------------
// Options

TcxCustomGridTableItemCustomOptions::TcxCustomGridTableItemCustomOptions(TPersistent* AItem)
    : item_(As<TcxCustomGridTableItem>(AItem)) {}

TPersistent* TcxCustomGridTableItemCustomOptions::GetOwner() { return item_; }

TcxCustomGridTableView* TcxCustomGridTableItemCustomOptions::GetGridView() const { return item_->GridView(); }

void TcxCustomGridTableItemCustomOptions::Changed(int AKind) { item_->Changed(AKind); }

void TcxCustomGridTableItemCustomOptions::Assign(TPersistent* Source) {
  // Options of any kind stop here, because the derived Assign has already copied the fields it
  // knows before calling down. Only a foreign source reaches TPersistent::Assign.
  if (Is<TcxCustomGridTableItemCustomOptions>(Source)) return;
  TPersistent::Assign(Source);
}

// Shared path for the plain flags. AField is a reference to the member itself, and an unchanged
// value returns before Changed, so repeated assignments cost the view no refresh. AKind says how
// much the view has to redo.
void TcxCustomGridTableItemOptions::SetFlag(bool& AField, bool Value, int AKind) {
  if (AField == Value) return;
  AField = Value;
  Changed(AKind);
}

void TcxCustomGridTableItemOptions::SetEditing(bool Value) {
  if (editing_ == Value) return;
  editing_ = Value;
  // Editing stops through the item, which closes the editor only when this item is the one being
  // edited. An editor open in another item stays open.
  if (!Value) Item()->SetEditing(false);
  Changed(vckPlain);
}

void TcxCustomGridTableItemOptions::SetFiltering(bool Value) {
  if (filtering_ == Value) return;
  filtering_ = Value;
  // The view's filterable items depend on this flag, so they are refreshed before the layout
  // change is announced. Options may exist while the item has no view, hence the test.
  if (GetGridView()) GetGridView()->RefreshFilterableItems();
  Changed(vckLayout);
}

void TcxCustomGridTableItemOptions::SetFilteringMRUItemsList(bool Value) {
  SetFlag(filteringMRUItemsList_, Value, vckPlain);
}

void TcxCustomGridTableItemOptions::SetFocusing(bool Value) {
  if (focusing_ == Value) return;
  focusing_ = Value;
  // focusing_ is already false here, so CanFocus refuses this item while SetFocused looks for
  // another one to take the focus.
  if (!Value) Item()->SetFocused(false);
  Changed(vckPlain);
}

void TcxCustomGridTableItemOptions::SetAllowGrouping(bool Value) { SetFlag(allowGrouping_, Value, vckPlain); }

void TcxCustomGridTableItemOptions::SetIncSearch(bool Value) {
  if (incSearch_ == Value) return;
  incSearch_ = Value;
  // A running incremental search is cancelled only if it belongs to this item. Switching the
  // option off on one item must not end a search in another.
  if (!Value && GetGridView() && GetGridView()->GetTableController()->GetIncSearchingItem() == Item())
    GetGridView()->GetTableController()->CancelIncSearching();
  Changed(vckPlain);
}

void TcxCustomGridTableItemOptions::SetAllowMoving(bool Value) { SetFlag(allowMoving_, Value, vckPlain); }

void TcxCustomGridTableItemOptions::SetShowEditButtons(TcxGridItemShowEditButtons Value) {
  if (showEditButtons_ == Value) return;
  showEditButtons_ = Value;
  Changed(vckLayout);
}

// Takes the codes that IsSortedByDisplayText reads: 1 forces sorting by text, 2 forbids it, and
// other values leave the choice to the item. The setting affects the order of records and not
// their look, so the data controller is refreshed and Changed is not called.
void TcxCustomGridTableItemOptions::SetSortByDisplayText(Byte Value) {
  if (sortByDisplayText_ == Value) return;
  sortByDisplayText_ = Value;
  if (TcxCustomDataController* data = Item()->GetDataController()) data->Refresh();
}

void TcxCustomGridTableItemOptions::SetAllowSorting(bool Value) { SetFlag(allowSorting_, Value, vckPlain); }

void TcxCustomGridTableItemOptions::Assign(TPersistent* Source) {
  // Goes through the setters and not the fields, so the side effects follow too: copying a false
  // Editing closes an open editor, and copying a false Focusing moves the focus away.
  if (auto* s = dynamic_cast<TcxCustomGridTableItemOptions*>(Source)) {
    SetEditing(s->Editing());
    SetFiltering(s->Filtering());
    SetFilteringMRUItemsList(s->FilteringMRUItemsList());
    SetFocusing(s->Focusing());
    SetAllowGrouping(s->AllowGrouping());
    SetIncSearch(s->IncSearch());
    SetAllowMoving(s->AllowMoving());
    SetShowEditButtons(s->ShowEditButtons());
    SetSortByDisplayText(s->SortByDisplayText());
    SetAllowSorting(s->AllowSorting());
  }
  TcxCustomGridTableItemCustomOptions::Assign(Source);
}

void TcxCustomGridTableItemOptions::Publish(TPublisher<TcxCustomGridTableItemOptions>& p) {
  using T = TcxCustomGridTableItemOptions;
  p.Prop("Editing", &T::Editing, &T::SetEditing).Default(1);
  p.Prop("Filtering", &T::Filtering, &T::SetFiltering).Default(1);
  p.Prop("FilteringMRUItemsList", &T::FilteringMRUItemsList, &T::SetFilteringMRUItemsList).Default(1);
  p.Prop("Focusing", &T::Focusing, &T::SetFocusing).Default(1);
  p.Prop("IncSearch", &T::IncSearch, &T::SetIncSearch).Default(1);
  p.Prop("ShowEditButtons", &T::ShowEditButtons, &T::SetShowEditButtons).Default(isebDefault);
}

// ---------------------------------------------------------------------------------
// Styles

TcxCustomGridTableItemStyles::TcxCustomGridTableItemStyles(TPersistent* AItem)
    : TcxCustomGridStyles(AItem), item_(As<TcxCustomGridTableItem>(AItem)) {}

TcxCustomGridView* TcxCustomGridTableItemStyles::GetGridView() { return item_->GridView(); }

void TcxCustomGridTableItemStyles::Publish(TPublisher<TcxCustomGridTableItemStyles>& p) {
  p.Reference("Content", &TcxCustomGridTableItemStyles::Content, &TcxCustomGridTableItemStyles::SetContent);
  p.Event("OnGetContentStyle", &TcxCustomGridTableItemStyles::OnGetContentStyle,
          &TcxCustomGridTableItemStyles::SetOnGetContentStyle);
}

void TcxCustomGridTableItemStyles::Assign(TPersistent* Source) {
  TcxCustomGridStyles::Assign(Source);
  if (auto* s = dynamic_cast<TcxCustomGridTableItemStyles*>(Source)) {
    SetContent(s->Content());
    SetOnGetContentStyle(s->OnGetContentStyle());
  }
}

// Handlers are compared first, so assigning the same one again causes no repaint. A new handler
// can change the look of cells but not their size class, so a plain change is sent.
void TcxCustomGridTableItemStyles::SetOnGetContentStyle(TcxGridGetCellStyleEvent Value) {
  if (onGetContentStyle_ == Value) return;
  onGetContentStyle_ = Value;
  item_->Changed(vckPlain);
}

void TcxCustomGridTableItemStyles::GetDefaultViewParams(int AIndex, TObject* AData, TcxViewParameters& AParams) {
  TcxCustomGridTableView* view = item_->GridView();
  // Content that the item does not style itself falls back to the view's table styles. AData may
  // be null or something other than a record; the cast then passes a null record on. Other
  // indexes, or an item without a view, use the inherited defaults.
  if (AIndex == isContent && view) {
    view->TableStyles()->GetContentParams(dynamic_cast<TcxCustomGridRecord*>(AData), item_, AParams);
    return;
  }
  TcxCustomGridStyles::GetDefaultViewParams(AIndex, AData, AParams);
}

// The handler is asked only when there is a record, so parameters requested with a null record, as
// CalculateBestFitWidth does for its empty cell, never reach user code. A style left null by the
// handler means that GetViewParams gets no override.
void TcxCustomGridTableItemStyles::GetContentParams(TcxCustomGridRecord* ARecord, TcxViewParameters& AParams) {
  TcxStyle* style = nullptr;
  if (ARecord && onGetContentStyle_) onGetContentStyle_(item_->GridView(), ARecord, item_, style);
  GetViewParams(isContent, ARecord, style, AParams);
}

// ---------------------------------------------------------------------------------
// Item

TcxCustomGridTableItem::TcxCustomGridTableItem(TComponent* AOwner) : TcxComponent(AOwner) {}

TcxCustomGridTableItemOptions* TcxCustomGridTableItem::Options() {
  // Created on first use, with the class chosen by GetOptionsClass so that descendants can supply
  // their own. Once destroying_ is set nothing new is made, and the result is null after the
  // object has been freed, so teardown code must not count on it.
  if (!options_ && !destroying_) options_ = As<TcxCustomGridTableItemOptions>(GetOptionsClass()->NewInstance(this));
  return options_;
}

TcxCustomGridTableItemStyles* TcxCustomGridTableItem::Styles() {
  if (!styles_ && !destroying_) styles_ = As<TcxCustomGridTableItemStyles>(GetStylesClass()->NewInstance(this));
  return styles_;
}

// Teardown runs once, guarded by destroying_, and its order matters. The flag is set first so that
// calls made from here, such as SetRepositoryItem, do not rebuild what is being taken down.
void TcxCustomGridTableItem::BeforeDestruction() {
  if (!destroying_) {
    destroying_ = true;
    // Cached editors are found through the view's controller, so they must be released while
    // gridView_ is still set and before the properties they are keyed by are freed.
    ReleaseCachedEditor(effectiveProperties_);
    ReleaseCachedEditor(properties_);
    SetRepositoryItem(nullptr);
    if (gridView_) gridView_->RemoveItem(this);
    // The view has let go of the item by now. The default repository item still lists it as a
    // listener, and that link has to be cut before the item's memory goes.
    ReleaseDefaultRepositoryItem();
    FreeAndNil(properties_);
    // May have pointed at the properties just freed, so it is cleared at once to leave no dangling
    // pointer.
    effectiveProperties_ = nullptr;
    FreeAndNil(styles_);
    FreeAndNil(options_);
    FreeAndNil(editStyle_);
    // Outstanding uses no longer count, because the shared style is gone. A late ReleaseEditStyle
    // then finds zero and does nothing.
    editStyleUseCount_ = 0;
    // Cell view infos outlive no item: they only lose the link.
    for (int i = 0; i < cells_.Count(); ++i)
      if (auto* cell =
              dynamic_cast<TcxGridTableDataCellViewInfo*>(static_cast<TcxCustomGridCellViewInfo*>(cells_.Items(i))))
        cell->ItemGone();
    cells_.Clear();
  }
  TcxComponent::BeforeDestruction();
}

TcxCustomGridTableItem::~TcxCustomGridTableItem() { BeforeDestructionOnce(); }

TComponent* TcxCustomGridTableItem::GetParentComponent() const { return gridView_; }

void TcxCustomGridTableItem::SetParentComponent(TComponent* Value) {
  // A parent that is not a table view is ignored. The link itself is made by the view, which takes
  // the item into its list.
  if (auto* view = dynamic_cast<TcxCustomGridTableView*>(Value)) view->AddItem(this);
}

void TcxCustomGridTableItem::ReadState(TComponent* ReaderParent) {
  // An item that already has a view is not attached again; it falls through to the inherited
  // reading, as does one whose reader parent is not a table view.
  if (!gridView_ && Is<TcxCustomGridTableView>(ReaderParent)) SetParentComponent(ReaderParent);
  else TcxComponent::ReadState(ReaderParent);
}

TcxCustomGridTableController* TcxCustomGridTableItem::GetController() {
  return gridView_ ? gridView_->GetTableController() : nullptr;
}

TcxCustomDataController* TcxCustomGridTableItem::GetDataController() {
  return gridView_ ? gridView_->DataController() : nullptr;
}

// True while the item itself, its view, or just the view's set of items is being loaded. SetWidth
// and SetMinWidth relax their checks during that time, since related values may not have arrived
// yet.
bool TcxCustomGridTableItem::IsLoading() {
  return ComponentState().Contains(csLoading) || (gridView_ && (gridView_->IsLoading() || gridView_->IsItemsLoading()));
}

bool TcxCustomGridTableItem::IsFocused() { return GetController() && GetController()->FocusedItem() == this; }

bool TcxCustomGridTableItem::IsEditing() {
  return GetController() && GetController()->EditingController()->EditingItem() == this;
}

bool TcxCustomGridTableItem::IsLastVisible() {
  return gridView_ && visibleIndex_ + 1 == gridView_->GetVisibleItemCount();
}

// The data binding lives as long as the item has a view. The view picks its class when the item is
// attached, an existing binding is kept on a move from one view straight to another, and detaching
// frees it.
void TcxCustomGridTableItem::SetGridView(TcxCustomGridTableView* Value) {
  if (gridView_ == Value) return;
  gridView_ = Value;
  if (gridView_) {
    if (!dataBinding_)
      dataBinding_ = As<TcxGridItemDataBinding>(gridView_->GetItemDataBindingClass()->NewInstance(this));
  } else {
    FreeAndNil(dataBinding_);
  }
  // Comes after the binding has been made or freed, because the default repository item is looked
  // up through dataBinding_.
  RefreshEffectiveProperties();
}

void TcxCustomGridTableItem::SetDataBinding(TcxGridItemDataBinding* Value) {
  if (dataBinding_) dataBinding_->Assign(Value);
}

void TcxCustomGridTableItem::Changed(int AKind) {
  if (gridView_) gridView_->Changed(AKind);
}

void TcxCustomGridTableItem::CaptionChanged() {
  // The caption takes up room only where it is shown: for a visible item, or for a grouped one. In
  // those cases the layout is redone, otherwise a plain change is enough.
  Changed(GetActuallyVisible() || GroupIndex() != -1 ? vckLayout : vckPlain);
  if (gridView_) gridView_->RefreshCustomizationForm();
}

void TcxCustomGridTableItem::DataChanged() {
  if (dataBinding_) dataBinding_->NotifyDataChanged();
}

void TcxCustomGridTableItem::HiddenChanged() {
  if (gridView_) {
    gridView_->RefreshFilterableItems();
    gridView_->RefreshCustomizationForm();
  }
  Changed(vckPlain);
}

// Until a caption is assigned the text is computed afresh on each call, so it follows changes in
// what the binding gives as default.
AnsiString TcxCustomGridTableItem::Caption() {
  if (isCaptionAssigned_) return caption_;
  AnsiString text;
  GetDefaultCaption(text);
  return text;
}

void TcxCustomGridTableItem::SetCaption(const AnsiString& Value) {
  // Compared with the effective caption, so setting the text that already shows by default does
  // not mark the caption as assigned, and it goes on following the default.
  if (Value == Caption()) return;
  caption_ = Value;
  isCaptionAssigned_ = true;
  CaptionChanged();
}

void TcxCustomGridTableItem::GetDefaultCaption(AnsiString& AText) {
  if (dataBinding_) dataBinding_->DefaultCaption(AText);
  else AText.clear();
}

int TcxCustomGridTableItem::GetDefaultWidth() {
  // Outside a view there is no binding to ask: the binding class's default.
  return dataBinding_ ? dataBinding_->DefaultWidth() : 64;
}

int TcxCustomGridTableItem::Width() { return isWidthAssigned_ ? width_ : GetDefaultWidth(); }

void TcxCustomGridTableItem::SetWidth(int Value) {
  // An item with a fixed width reports its own width as MinWidth, so clamping to that would stop
  // it from ever shrinking; its lower bound is 0 instead. For others, with a minimum of 20, a
  // request for 5 is stored as 20.
  Value = std::max(Value, HasFixedWidth() ? 0 : MinWidth());
  // While loading, a value equal to the present width is still stored and marked as assigned, so a
  // width that was read stays explicit even if it matches the default of the moment.
  if (!IsLoading() && Value == Width()) return;
  width_ = Value;
  isWidthAssigned_ = true;
  Changed(vckSize);
}

int TcxCustomGridTableItem::MinWidth() { return HasFixedWidth() ? Width() : minWidth_; }

void TcxCustomGridTableItem::SetMinWidth(int Value) {
  Value = std::max(Value, 0);
  if (Value == minWidth_) return;
  minWidth_ = Value;
  // During loading only the minimum is kept, since the width may be read later and SetWidth will
  // clamp it then.
  if (IsLoading()) return;
  // A width now below the minimum is raised to it: with width 30 and a new minimum of 50, SetWidth
  // stores 50 and announces the change. Otherwise the change is announced here.
  if (Width() < Value) SetWidth(Value);
  else Changed(vckSize);
}

void TcxCustomGridTableItem::SetBestFitMaxWidth(int Value) {
  // Negative input becomes 0, which GetBestFitWidth takes as no limit.
  Value = std::max(Value, 0);
  if (Value == bestFitMaxWidth_) return;
  bestFitMaxWidth_ = Value;
  Changed(vckPlain);
}

// Marks this item on the controller while the width is set, so that IsWidthForced answers true for
// it during the resulting recalculation. The scope guard clears the mark even if SetWidth throws;
// a mark left behind would keep the item forced.
void TcxCustomGridTableItem::ForceWidth(int Value) {
  TcxCustomGridTableController* controller = GetController();
  if (controller) controller->ForcingWidthItem = this;
  auto done = Finally([controller] {
    if (controller) controller->ForcingWidthItem = nullptr;
  });
  SetWidth(Value);
}

bool TcxCustomGridTableItem::IsWidthForced() {
  return (GetController() && GetController()->ForcingWidthItem == this) || HasFixedWidth();
}

void TcxCustomGridTableItem::SetVisible(bool Value) {
  if (visible_ == Value) return;
  visible_ = Value;
  // Changed is not called here. The view is told about the new visibility and handles what follows
  // from it.
  if (gridView_) gridView_->ItemVisibilityChanged(this, Value);
}

void TcxCustomGridTableItem::SetHidden(bool Value) {
  // Tested against GetHidden and not the field, so the effective state decides whether there is
  // anything to do.
  if (Value == GetHidden()) return;
  hidden_ = Value;
  HiddenChanged();
}

// The assigned flag is set only when the value really differs. After RestoreDefaults the value is
// 0, so setting 0 again leaves the flag false.
void TcxCustomGridTableItem::SetLayoutSettingA(Byte Value) {
  if (Value == layoutSettingA_) return;
  layoutSettingA_ = Value;
  layoutSettingAAssigned_ = true;
  Changed(vckLayout);
}

void TcxCustomGridTableItem::SetLayoutSettingB(Byte Value) {
  if (Value == layoutSettingB_) return;
  layoutSettingB_ = Value;
  layoutSettingBAssigned_ = true;
  Changed(vckLayout);
}

void TcxCustomGridTableItem::SetTag(NativeInt Value) {
  if (Value == tag_) return;
  tag_ = Value;
  Changed(vckPlain);
}

void TcxCustomGridTableItem::SetIndex(int Value) {
  if (!gridView_) return;
  // While the view restores a stored layout, positions are only collected. Moving items one by one
  // would shift the indexes of those not yet placed.
  if (gridView_->IsRestoring()) gridView_->AddPendingIndex(this, Value);
  else gridView_->ChangeItemIndex(this, Value);
}

namespace {
// Regrouping and resorting can take a while: the hourglass shows until the scope ends.
[[nodiscard]] auto TableItemHourglass() {
  // The result must be kept in a local variable. A discarded one would be destroyed at once and
  // hide the cursor before the work began.
  ShowHourglassCursor();
  return Finally([] { HideHourglassCursor(); });
}
}  // namespace

int TcxCustomGridTableItem::GroupIndex() {
  TcxCustomDataController* data = GetDataController();
  // An item without a view or without a valid index has no place in the data controller, and -1
  // stands for not grouped. SortIndex follows the same rule, and SortOrder answers soNone.
  return data && index_ >= 0 ? data->Groups()->GetItemGroupIndex(index_) : -1;
}

void TcxCustomGridTableItem::SetGroupIndex(int Value) {
  if (!gridView_) return;
  // Groupings met while items load are queued on the view, since the other items they are ordered
  // against may not exist yet. The value -1 needs no queueing and goes on to the normal path.
  if (gridView_->IsItemsLoading() && Value != -1) {
    gridView_->AddPendingGroupIndex(this, Value);
    return;
  }
  if (Value == GroupIndex()) return;
  auto cursor = TableItemHourglass();
  // Remembered only on the step from ungrouped to grouped, and before the change, since grouping
  // may alter visibility. A move from level 0 to level 1 keeps the value saved earlier.
  if (GroupIndex() == -1) visibleBeforeGrouping_ = visible_;
  GetDataController()->Groups()->ChangeGroupIndex(index_, Value);
}

int TcxCustomGridTableItem::SortIndex() {
  TcxCustomDataController* data = GetDataController();
  return data && index_ >= 0 ? data->GetItemSortIndex(index_) : -1;
}

void TcxCustomGridTableItem::SetSortIndex(int Value) {
  if (!gridView_) return;
  // Queued during loading for the same reason as group indexes: a sort position has meaning only
  // among the other sorted items.
  if (gridView_->IsItemsLoading() && Value != -1) {
    gridView_->AddPendingSortIndex(this, Value);
    return;
  }
  if (Value == SortIndex()) return;
  auto cursor = TableItemHourglass();
  GetDataController()->ChangeSortIndex(index_, Value);
}

TcxDataSortOrder TcxCustomGridTableItem::SortOrder() {
  TcxCustomDataController* data = GetDataController();
  return data && index_ >= 0 ? data->GetItemSortOrder(index_) : soNone;
}

void TcxCustomGridTableItem::SetSortOrder(TcxDataSortOrder Value) {
  if (!gridView_) return;
  auto cursor = TableItemHourglass();
  GetDataController()->ChangeSorting(index_, Value);
}

// Capabilities

bool TcxCustomGridTableItem::SupportsFeature2() {
  TcxCustomEditProperties* p = GetProperties();
  return p && (p->GetFeatureFlags() & 2) != 0;
}

namespace {
// Tests one bit of the flags that the current editor properties report; no properties means no
// feature. Without a view the effective properties are null, so a true result also tells callers
// such as CanGroup and CanSort that gridView_ is set.
bool TableItemHasFeature(TcxCustomGridTableItem* AItem, int AFlag) {
  TcxCustomEditProperties* p = AItem->GetProperties();
  return p && (p->GetFeatureFlags() & AFlag) != 0;
}
}  // namespace

// Editing needs a focused record, an item that can take focus, consent from both the view and the
// item, and a data controller that allows an editor to be shown. CanFocus comes before the uses of
// gridView_ and includes the test for it.
bool TcxCustomGridTableItem::CanEdit() {
  TcxCustomGridTableController* controller = GetController();
  if (!controller) return false;
  TcxCustomGridRecord* record = controller->GetFocusedRecord();
  return record && CanFocus(record) && gridView_->TableOptionsData()->Editing() && Options()->Editing() &&
         (GetDataController()->GetEditOperations() & dceoShowEdit) != 0;
}

// ACheckCustomizing adds the view's customization setting. Without it the answer covers just the
// editor's ability and the item's own option.
bool TcxCustomGridTableItem::CanFilter(bool ACheckCustomizing) {
  bool result = TableItemHasFeature(this, 4) && Options()->Filtering();
  if (result && ACheckCustomizing) result = gridView_->OptionsCustomize()->AllowItemFiltering();
  return result;
}

bool TcxCustomGridTableItem::ShowsFilterMRUValues() {
  return gridView_ && gridView_->Filtering()->ItemValueMRUVisible() && Options()->FilteringMRUItemsList();
}

bool TcxCustomGridTableItem::CanFocus(TcxCustomGridRecord* /*ARecord*/) {
  return GetActuallyVisible() && gridView_ && gridView_->TableOptionsSelection()->CellSelect() && Options()->Focusing();
}

bool TcxCustomGridTableItem::CanGroup() {
  return TableItemHasFeature(this, 128) && gridView_->OptionsCustomize()->AllowItemGrouping() &&
         Options()->AllowGrouping();
}

bool TcxCustomGridTableItem::CanHide() {
  // Index 0 and last at the same time means this is the only visible item, and hiding it would
  // leave the view with none. Otherwise an item can be hidden when it can be moved.
  if (visibleIndex_ == 0 && IsLastVisible()) return false;
  return CanMove();
}

bool TcxCustomGridTableItem::CanIncSearch() {
  return TableItemHasFeature(this, 32) && gridView_->TableOptionsBehavior()->IncSearch() && Options()->IncSearch();
}

bool TcxCustomGridTableItem::CanInitEditing() { return GetDataController()->StartItemEditing(index_); }

bool TcxCustomGridTableItem::CanMove() {
  return gridView_ && gridView_->OptionsCustomize()->AllowItemMoving() && Options()->AllowMoving();
}

bool TcxCustomGridTableItem::CanSort() {
  return TableItemHasFeature(this, 128) && gridView_->OptionsCustomize()->AllowItemSorting() &&
         Options()->AllowSorting();
}

int TcxCustomGridTableItem::GetBestFitWidth() {
  int result = CalculateBestFitWidth();
  // A limit of 0 means none. With a limit of 100 a measured 240 becomes 100, while a measured 80
  // stays as it is.
  if (bestFitMaxWidth_ != 0 && result > bestFitMaxWidth_) result = bestFitMaxWidth_;
  return result;
}

TcxDataEditValueSource TcxCustomGridTableItem::GetEditValueSource() {
  // Uses the properties for the focused record, which a handler may have replaced, so that reading
  // and writing the edit value agree on whether it is text.
  TcxCustomEditProperties* p = GetEditingProperties();
  return static_cast<TcxDataEditValueSource>(p ? p->HasTextualValue(true) : 0);
}

void TcxCustomGridTableItem::GetEditValue(Variant& AValue) {
  TcxCustomGridTableController* controller = GetController();
  if (controller && controller->GetFocusedRecord())
    AValue = GetDataController()->GetEditValue(index_, GetEditValueSource());
  else AValue = Variant();
}

void TcxCustomGridTableItem::SetEditValue(const Variant& AValue) {
  GetDataController()->SetEditValue(index_, AValue, GetEditValueSource());
}

void TcxCustomGridTableItem::DoGetFilterValueDisplayText(const Variant& AValue, AnsiString& AText) {
  if (onFilterValueDisplayText_) onFilterValueDisplayText_(this, AValue, AText);
}

bool TcxCustomGridTableItem::ShowButtons(bool AFocused) {
  // The item's own setting wins, and only its default defers to the view. There,
  // gsebForFocusedRecord gives true just when AFocused is set, and without a view no buttons are
  // shown.
  switch (Options()->ShowEditButtons()) {
    case isebAlways: return true;
    case isebNever: return false;
    default: break;
  }
  if (!gridView_) return false;
  switch (gridView_->TableOptionsView()->ShowEditButtons()) {
    case gsebAlways: return true;
    case gsebForFocusedRecord: return AFocused;
    default: return false;
  }
}

void TcxCustomGridTableItem::InitStyle(TcxCustomEditStyle* AStyle, const TcxViewParameters& AParams, bool AFocused) {
  AStyle->SetColor(AParams.Color);
  // Parameters may carry no font; the style then keeps the one it has.
  if (AParams.Font) AStyle->SetFont(AParams.Font);
  AStyle->SetTextColor(AParams.TextColor);
  AStyle->SetButtonTransparency(ShowButtons(AFocused) ? ebtNone : ebtHideInactive);
  AStyle->SetHotTrack(true);
}

void TcxCustomGridTableItem::DoGetDataText(int ARecordIndex, AnsiString& AText) {
  if (HasDataTextHandler()) onGetDataText_(this, ARecordIndex, AText);
}

void TcxCustomGridTableItem::DoGetDisplayText(TcxCustomGridRecord* ARecord, AnsiString& AText) {
  if (onGetDisplayText_) onGetDisplayText_(this, ARecord, AText);
}

void TcxCustomGridTableItem::DoGetFilterValues(TcxDataFilterValueList* AValueList) {
  if (onFilterValueListLoaded_) onFilterValueListLoaded_(this, AValueList);
}

TcxCustomEditProperties* TcxCustomGridTableItem::DoGetProperties(TcxCustomGridRecord* ARecord) {
  // The handler starts with the effective properties and may replace them for this record. If it
  // leaves the argument alone, the item's usual editor is used. The result can be null.
  TcxCustomEditProperties* result = effectiveProperties_;
  if (onGetProperties_) onGetProperties_(this, ARecord, result);
  return result;
}

void TcxCustomGridTableItem::DoUserFiltering(const Variant& AValue, const AnsiString& ADisplayText) {
  if (onUserFiltering_) onUserFiltering_(this, AValue, ADisplayText);
}

void TcxCustomGridTableItem::RestoreDefaults() {
  // Clearing the flags is enough for caption and width: the old values stay in their fields but
  // are not read while the flags are false, so both getters return to the defaults.
  isCaptionAssigned_ = false;
  layoutSettingAAssigned_ = layoutSettingBAssigned_ = false;
  layoutSettingA_ = layoutSettingB_ = 0;
  isWidthAssigned_ = false;
  Changed(vckSize);
}

void TcxCustomGridTableItem::SetEditing(bool Value) {
  TcxCustomGridTableController* controller = GetController();
  if (!controller) return;
  // Switching editing off acts only if this item holds the editor; otherwise the null passed to
  // the controller would close an editor belonging to another item.
  if (Value || IsEditing()) controller->EditingController()->SetEditingItem(Value ? this : nullptr);
}

void TcxCustomGridTableItem::SetFiltered(bool Value) {
  if (dataBinding_) dataBinding_->SetFiltered(Value);
}

void TcxCustomGridTableItem::SetFocused(bool Value) {
  TcxCustomGridTableController* controller = GetController();
  if (!controller) return;
  if (Value) {
    controller->SetFocusedItem(this);
  } else if (IsFocused()) {
    // Focus goes to another item near the visible position when one accepts it, and is cleared
    // only when none does. An item that is not focused is left alone.
    if (!controller->FocusNextItem(visibleIndex_, true, false, true)) controller->SetFocusedItem(nullptr);
  }
}

// Events

void TcxCustomGridTableItem::SetOnCustomDrawCell(TcxGridTableDataCellCustomDrawEvent Value) {
  SetEvent(onCustomDrawCell_, Value);
}
void TcxCustomGridTableItem::SetOnGetDataText(TcxGridGetDataTextEvent Value) { SetEvent(onGetDataText_, Value); }
void TcxCustomGridTableItem::SetOnGetDisplayText(TcxGridGetDisplayTextEvent Value) {
  SetEvent(onGetDisplayText_, Value);
}
void TcxCustomGridTableItem::SetOnGetProperties(TcxGridGetPropertiesEvent Value) {
  // Passes vckLayout because this handler can give a record a different editor, which may need
  // another cell size.
  SetEvent(onGetProperties_, Value, vckLayout);
}
void TcxCustomGridTableItem::SetOnGetStoredProperties(TcxGridTableItemGetStoredPropertiesEvent Value) {
  SetEvent(onGetStoredProperties_, Value);
}
void TcxCustomGridTableItem::SetOnGetStoredPropertyValue(TcxGridTableItemGetStoredPropertyValueEvent Value) {
  SetEvent(onGetStoredPropertyValue_, Value);
}
void TcxCustomGridTableItem::SetOnSetStoredPropertyValue(TcxGridTableItemSetStoredPropertyValueEvent Value) {
  SetEvent(onSetStoredPropertyValue_, Value);
}
void TcxCustomGridTableItem::SetOnUserFiltering(TcxGridUserFilteringEvent Value) { SetEvent(onUserFiltering_, Value); }
void TcxCustomGridTableItem::SetOnFilterValueDisplayText(TcxGridFilterValueDisplayTextEvent Value) {
  SetEvent(onFilterValueDisplayText_, Value);
}
void TcxCustomGridTableItem::SetOnFilterValueListLoaded(TcxGridFilterValueListLoadedEvent Value) {
  SetEvent(onFilterValueListLoaded_, Value);
}

// Copying and storing

void TcxCustomGridTableItem::Assign(TPersistent* Source) {
  auto* s = dynamic_cast<TcxCustomGridTableItem*>(Source);
  if (!s) {
    TcxComponent::Assign(Source);
    return;
  }
  SetBestFitMaxWidth(s->BestFitMaxWidth());
  SetDataBinding(s->DataBinding());
  // The flag is copied before SetCaption, so the comparison there is made with caption_ and not
  // with the default text. Otherwise a source caption equal to the default would not be marked as
  // assigned here.
  isCaptionAssigned_ = s->IsCaptionAssigned();
  if (isCaptionAssigned_) SetCaption(s->Caption());
  SetGroupIndex(s->GroupIndex());
  layoutSettingAAssigned_ = s->layoutSettingAAssigned_;
  layoutSettingA_ = s->layoutSettingA_;
  layoutSettingBAssigned_ = s->layoutSettingBAssigned_;
  layoutSettingB_ = s->layoutSettingB_;
  SetHidden(s->Hidden());
  // Must precede the width, because SetWidth clamps to the minimum in force at that moment.
  SetMinWidth(s->MinWidth());
  SetOptions(s->Options());
  // The class comes first, since it creates the properties object; SetProperties only copies
  // values into one that exists.
  SetPropertiesClass(s->PropertiesClass());
  SetProperties(s->Properties());
  SetRepositoryItem(s->RepositoryItem());
  SetSortOrder(s->SortOrder());
  SetSortIndex(s->SortIndex());
  SetStyles(s->Styles());
  SetTag(s->Tag());
  SetVisible(s->Visible());
  // Copied after SetMinWidth, which may have widened the item and set the flag itself. As with the
  // caption, setting it before SetWidth keeps a width equal to the default marked as assigned.
  isWidthAssigned_ = s->IsWidthAssigned();
  if (isWidthAssigned_) SetWidth(s->Width());
  SetOnCustomDrawCell(s->OnCustomDrawCell());
  SetOnGetDataText(s->OnGetDataText());
  SetOnGetDisplayText(s->OnGetDisplayText());
  SetOnFilterValueDisplayText(s->OnFilterValueDisplayText());
  SetOnFilterValueListLoaded(s->OnFilterValueListLoaded());
  SetOnGetProperties(s->OnGetProperties());
  SetOnGetStoredProperties(s->OnGetStoredProperties());
  SetOnGetStoredPropertyValue(s->OnGetStoredPropertyValue());
  SetOnSetStoredPropertyValue(s->OnSetStoredPropertyValue());
  SetOnUserFiltering(s->OnUserFiltering());
}

void TcxCustomGridTableItem::DefineProperties(TFiler* Filer) {
  TcxComponent::DefineProperties(Filer);
  // The flag is written only for a caption that was deliberately assigned as empty, a state that
  // the text alone cannot express. A non-empty caption sets the flag again through SetCaption.
  Filer->DefineProperty(
      "IsCaptionAssigned", [this](TReader* R) { ReadIsCaptionAssigned(R); },
      [this](TWriter* W) { WriteIsCaptionAssigned(W); }, isCaptionAssigned_ && Caption().empty());
}

void TcxCustomGridTableItem::ReadIsCaptionAssigned(TReader* Reader) { isCaptionAssigned_ = Reader->ReadBoolean(); }

void TcxCustomGridTableItem::WriteIsCaptionAssigned(TWriter* Writer) { Writer->WriteBoolean(isCaptionAssigned_); }

AnsiString TcxCustomGridTableItem::GetStoredObjectName() {
  // When the view is stored under a name, the item is identified by its id; otherwise its
  // component name serves.
  if (gridView_ && gridView_->HasStoringName()) return IntToStr(id_);
  return Name();
}

bool TcxCustomGridTableItem::GetStoredProperties(TStrings* AProperties) {
  // These names must match the branches of GetStoredPropertyValue and SetStoredPropertyValue.
  // Names added by the handler fall through to the matching events there.
  for (const char* name : {"AlignmentHorz", "Index", "Visible", "SortOrder", "SortIndex"}) AProperties->Add(name);
  if (onGetStoredProperties_) onGetStoredProperties_(this, AProperties);
  return true;
}

void TcxCustomGridTableItem::GetStoredPropertyValue(const AnsiString& AName, Variant& AValue) {
  if (AName == "AlignmentHorz") {
    TcxCustomEditProperties* p = GetProperties();
    // Stored as a byte. Without editor properties left alignment is reported, so that a value is
    // always present.
    AValue = Variant(static_cast<Byte>(p ? p->Alignment()->Horz() : taLeftJustify));
  } else if (AName == "Index") {
    AValue = Variant(static_cast<int32_t>(index_));
  } else if (AName == "Visible") {
    AValue = Variant(visible_);
  } else if (AName == "SortOrder") {
    AValue = Variant(static_cast<Byte>(SortOrder()));
  } else if (AName == "SortIndex") {
    AValue = Variant(static_cast<int32_t>(SortIndex()));
  } else if (onGetStoredPropertyValue_) {
    onGetStoredPropertyValue_(this, AName, AValue);
  }
}

namespace {
// A stored number that is out of its range is damage, not a value to apply.
int StoredTableItemInt(const Variant& AValue, int AMin, int AMax, const AnsiString& AName) {
  const int v = AValue.AsInteger();
  // The error is raised before anything is applied. For SortIndex, -1 passes as unsorted, while -2
  // is refused.
  if (v < AMin || v > AMax) throw EPropertyConvertError("Invalid property value: " + AName);
  return v;
}
}  // namespace

void TcxCustomGridTableItem::SetStoredPropertyValue(const AnsiString& AName, const Variant& AValue) {
  if (AName == "AlignmentHorz") {
    const auto value = static_cast<TAlignment>(StoredTableItemInt(AValue, taLeftJustify, taCenter, AName));
    TcxCustomEditProperties* p = GetProperties();
    if (p && value != p->Alignment()->Horz()) {
      // The alignment may come from the shared default editor. The item then first gets properties
      // of its own of the same class, so that the change does not spread to other items that use
      // the default.
      if (!repositoryItem_ && !properties_) SetPropertiesClass(p->ClassType());
      // Fetched again because creating own properties replaced the effective ones, so p may no
      // longer be the object in use.
      if (TcxCustomEditProperties* own = GetProperties()) own->Alignment()->SetHorz(value);
    }
  } else if (AName == "Index") {
    SetIndex(StoredTableItemInt(AValue, -1, INT32_MAX, AName));
  } else if (AName == "Visible") {
    SetVisible(AValue.AsBoolean());
  } else if (AName == "SortOrder") {
    SetSortOrder(static_cast<TcxDataSortOrder>(StoredTableItemInt(AValue, soNone, soDescending, AName)));
  } else if (AName == "SortIndex") {
    SetSortIndex(StoredTableItemInt(AValue, -1, INT32_MAX, AName));
  } else if (onSetStoredPropertyValue_) {
    onSetStoredPropertyValue_(this, AName, AValue);
  }
}

void TcxCustomGridTableItem::Publish(TPublisher<TcxCustomGridTableItem>& p) {
  using T = TcxCustomGridTableItem;
  // An assigned caption that equals the default text is not written, since reading it back would
  // show the same text anyway.
  p.Prop("Caption", &T::Caption, &T::SetCaption).Stored([](TObject* o) {
    auto* item = static_cast<T*>(o);
    AnsiString def;
    item->GetDefaultCaption(def);
    return item->IsCaptionAssigned() && item->Caption() != def;
  });
  p.Object("DataBinding", &T::DataBinding);
  // The class is named first, so that a reader makes the properties before their values.
  p.Prop("PropertiesClassName", &T::PropertiesClassName, &T::SetPropertiesClassName);
  p.Object("Properties", &T::Properties);
  p.Reference("RepositoryItem", &T::RepositoryItem, &T::SetRepositoryItem);
  p.Event("PropertiesEvents", &T::PropertiesEvents, &T::SetPropertiesEvents);
  p.Event("StylesEvents", &T::PropertiesEvents, &T::SetPropertiesEvents);
  p.Event("OnCustomDrawCell", &T::OnCustomDrawCell, &T::SetOnCustomDrawCell);
  p.Event("OnGetDataText", &T::OnGetDataText, &T::SetOnGetDataText);
  p.Event("OnGetDisplayText", &T::OnGetDisplayText, &T::SetOnGetDisplayText);
  p.Event("OnGetProperties", &T::OnGetProperties, &T::SetOnGetProperties);
  p.Event("OnGetStoredProperties", &T::OnGetStoredProperties, &T::SetOnGetStoredProperties);
  p.Event("OnGetStoredPropertyValue", &T::OnGetStoredPropertyValue, &T::SetOnGetStoredPropertyValue);
  p.Event("OnSetStoredPropertyValue", &T::OnSetStoredPropertyValue, &T::SetOnSetStoredPropertyValue);
  p.Event("OnUserFiltering", &T::OnUserFiltering, &T::SetOnUserFiltering);
  p.Prop("MinWidth", &T::MinWidth, &T::SetMinWidth).Default(20);
  p.Prop("Visible", &T::Visible, &T::SetVisible).Stored([](TObject* o) {
    return static_cast<T*>(o)->IsVisibleStored();
  });
  p.Prop("Width", &T::Width, &T::SetWidth).Stored([](TObject* o) { return static_cast<T*>(o)->IsWidthAssigned(); });
  p.Prop("Tag", &T::Tag, &T::SetTag).Default(0);
}

// ---------------------------------------------------------------------------------
// Editor properties and measurement

void TcxCustomGridTableItem::ReleaseDefaultRepositoryItem() {
  if (!defaultRepositoryItem_) return;
  defaultRepositoryItem_->RemoveListener(this);
  // Cleared only if it points at this item's properties; effective properties that come from
  // elsewhere stay in force.
  if (effectiveProperties_ == defaultRepositoryItem_->Properties()) effectiveProperties_ = nullptr;
  defaultRepositoryItem_ = nullptr;
}

TcxEditRepositoryItem* TcxCustomGridTableItem::GetActualRepositoryItem() {
  // An explicitly set repository item wins over the binding's default, and during teardown no
  // default is looked up.
  if (repositoryItem_ || destroying_) return repositoryItem_;
  TcxEditRepositoryItem* item = dataBinding_ ? dataBinding_->DefaultRepositoryItem() : nullptr;
  if (item) {
    // Asking for the default also subscribes to it, so its removal is reported through
    // RepositoryItemRemoved. Any earlier default must be released first, as
    // RefreshEffectiveProperties does, or its listener entry would be lost track of.
    defaultRepositoryItem_ = item;
    item->AddListener(this);
  }
  return item;
}

// Decides which editor properties apply: those of the repository item if one is set, then the
// item's own, then the binding's default repository item. Without a view there are none. It must
// run after any change to one of these sources.
void TcxCustomGridTableItem::RefreshEffectiveProperties() {
  ReleaseDefaultRepositoryItem();
  if (!gridView_) {
    effectiveProperties_ = nullptr;
  } else if (properties_ && !repositoryItem_) {
    effectiveProperties_ = properties_;
  } else {
    TcxEditRepositoryItem* item = GetActualRepositoryItem();
    effectiveProperties_ = item ? item->Properties() : nullptr;
  }
  // The shared style belongs to the old properties' style class.
  if (editStyleUseCount_ == 0) FreeAndNil(editStyle_);
  if (!destroying_ && gridView_) gridView_->DataController()->Refresh();
}

TcxCustomEditProperties* TcxCustomGridTableItem::GetProperties() {
  // The provider is set on each fetch because repository properties can be shared by several
  // items, and the last item to use them may have left its own provider there.
  InitProperties(effectiveProperties_);
  return effectiveProperties_;
}

TcxCustomEditProperties* TcxCustomGridTableItem::GetPropertiesForRecord(TcxCustomGridRecord* ARecord) {
  TcxCustomEditProperties* p = DoGetProperties(ARecord);
  InitProperties(p);
  return p;
}

TcxCustomEditProperties* TcxCustomGridTableItem::GetEditingProperties() {
  TcxCustomGridTableController* controller = GetController();
  return GetPropertiesForRecord(controller ? controller->GetFocusedRecord() : nullptr);
}

void TcxCustomGridTableItem::InitProperties(TcxCustomEditProperties* AProperties) {
  if (!AProperties) return;
  // The lock keeps the new provider from being announced as a change of the properties, which
  // would turn a mere read into a refresh. The earlier state is restored, so a lock set by an
  // outer caller survives.
  const bool lock = AProperties->ChangeLock();
  AProperties->SetChangeLock(true);
  AProperties->SetDefaultValuesProvider(dataBinding_ ? dataBinding_->GetDefaultValuesProviderInterface() : nullptr);
  AProperties->SetChangeLock(lock);
}

// The editor cached for properties that go away goes with them.
void TcxCustomGridTableItem::ReleaseCachedEditor(TcxCustomEditProperties* AProperties) {
  if (!AProperties || !gridView_ || !gridView_->Controller()) return;
  gridView_->GetTableController()->EditingController()->RemoveEdit(AProperties);
}

void TcxCustomGridTableItem::RecreateProperties() {
  // The cached editor goes first, while its properties still exist, and a matching
  // effectiveProperties_ is cleared before the object is freed. The caller must run
  // RefreshEffectiveProperties afterwards to make the new object effective.
  ReleaseCachedEditor(properties_);
  if (effectiveProperties_ == properties_) effectiveProperties_ = nullptr;
  FreeAndNil(properties_);
  if (!propertiesClass_) return;
  properties_ = As<TcxCustomEditProperties>(propertiesClass_->NewInstance(this));
  properties_->OnPropertiesChanged = TNotifyEvent(this, &TcxCustomGridTableItem::PropertiesChangedHandler);
}

void TcxCustomGridTableItem::SetPropertiesClass(TClass Value) {
  if (Value == propertiesClass_) return;
  // An active editor works on the properties about to be freed, so editing ends before they are
  // replaced.
  if (properties_ && IsEditing()) SetEditing(false);
  propertiesClass_ = Value;
  RecreateProperties();
  RefreshEffectiveProperties();
  PropertiesChanged();
}

AnsiString TcxCustomGridTableItem::PropertiesClassName() const {
  // Names only the item's own properties. With an editor taken from a repository item or the
  // default, the name is empty.
  return properties_ ? properties_->ClassName() : AnsiString();
}

void TcxCustomGridTableItem::SetPropertiesClassName(const AnsiString& Value) {
  SetPropertiesClass(GetEditPropertiesRegistry()->FindByClassName(Value));
}

void TcxCustomGridTableItem::SetProperties(TcxCustomEditProperties* Value) {
  // Copies values and does not take ownership of Value. Without own properties, or with null,
  // nothing happens, so the class has to be set first.
  if (properties_ && Value) properties_->Assign(Value);
}

void TcxCustomGridTableItem::SetRepositoryItem(TcxEditRepositoryItem* Value) {
  if (Value == repositoryItem_) return;
  if (repositoryItem_) {
    repositoryItem_->RemoveListener(this);
    if (IsEditing()) SetEditing(false);
    // Editors cached for the old repository properties are released while effectiveProperties_
    // still points at them; RefreshEffectiveProperties then replaces the pointer.
    ReleaseCachedEditor(effectiveProperties_);
  }
  repositoryItem_ = Value;
  if (repositoryItem_) repositoryItem_->AddListener(this);
  if (destroying_) return;
  RefreshEffectiveProperties();
  PropertiesChanged();
}

void TcxCustomGridTableItem::RepositoryItemRemoved(TcxEditRepositoryItem* AItem) {
  if (AItem == defaultRepositoryItem_) {
    // The registry forgets the item too, so the lookup finds the next default.
    AItem->RemoveListener(this);
    ReleaseCachedEditor(effectiveProperties_);
    // Both pointers are cleared before the refresh, so that it does not touch the departing item
    // again and can subscribe to the next default.
    defaultRepositoryItem_ = nullptr;
    effectiveProperties_ = nullptr;
    RefreshEffectiveProperties();
  } else if (AItem == repositoryItem_) {
    SetRepositoryItem(nullptr);
  }
}

void TcxCustomGridTableItem::PropertiesChanged() {
  if (destroying_) return;
  if (gridView_) gridView_->RefreshFilterableItems();
  TcxCustomDataController* data = GetDataController();
  // If the data is sorted by this item, the controller refreshes itself and nothing more is sent.
  // Otherwise only the cell sizes need another look.
  if (data && index_ >= 0 && !data->RefreshIfItemSorted(index_)) Changed(vckSize);
}

void TcxCustomGridTableItem::PropertiesChangedHandler(TObject* /*Sender*/) { PropertiesChanged(); }

void TcxCustomGridTableItem::ValueTypeClassChanged() {
  // Values remembered for filtering belong to the old value type, so they are dropped. The binding
  // may also offer another default editor for the new type, hence the refresh that follows.
  if (dataBinding_) dataBinding_->FilterMRUValueItems()->ClearItems();
  RefreshEffectiveProperties();
  if (properties_) properties_->Changed();
}

TcxCustomEditStyle* TcxCustomGridTableItem::CreateEditStyle() {
  // Reads effectiveProperties_ without a test, so callers have to make sure that it is set, as
  // CalculateDefaultCellHeight does.
  TcxContainerStyleClass styleClass = effectiveProperties_->GetStyleClass();
  auto* style = As<TcxCustomEditStyle>(styleClass->Create(nullptr, true, nullptr, cstNormal));
  if (gridView_ && gridView_->GetControl())
    style->LookAndFeel()->SetMasterLookAndFeel(gridView_->GetControl()->LookAndFeel());
  return style;
}

// The style is shared and counted. Each call must be matched by one ReleaseEditStyle: two users
// bring the count to 2, and the style is freed when the second one lets go.
TcxCustomEditStyle* TcxCustomGridTableItem::GetEditStyle() {
  if (!editStyle_) editStyle_ = CreateEditStyle();
  ++editStyleUseCount_;
  return editStyle_;
}

void TcxCustomGridTableItem::ReleaseEditStyle() {
  if (editStyleUseCount_ > 0 && --editStyleUseCount_ == 0) FreeAndNil(editStyle_);
}

TcxCustomEditViewData* TcxCustomGridTableItem::CreateCellViewData(TcxCustomEditProperties* AProperties) {
  if (!AProperties) return nullptr;
  // Takes one use of the shared style, so the result must be given back through
  // ReleaseCellViewData and not simply freed.
  TcxCustomEditViewData* data = AProperties->CreateViewData(GetEditStyle(), true);
  data->OnGetDisplayText = TcxGetDisplayTextEvent(this, &TcxCustomGridTableItem::CellViewDataGetDisplayText);
  return data;
}

void TcxCustomGridTableItem::ReleaseCellViewData(TcxCustomEditViewData* AViewData) {
  if (!AViewData) return;
  // The view data works with the style, so it is freed before its use of the style is given up.
  AViewData->Free();
  ReleaseEditStyle();
}

void TcxCustomGridTableItem::CellViewDataGetDisplayText(TObject* Sender, AnsiString& AText) {
  auto* data = dynamic_cast<TcxCustomEditViewData*>(Sender);
  // Data holds the record being measured, as set by CalculateBestFitWidth. While the empty cell is
  // measured it is null, so a handler must accept a null record.
  DoGetDisplayText(data ? dynamic_cast<TcxCustomGridRecord*>(data->Data) : nullptr, AText);
}

bool TcxCustomGridTableItem::IsSortedByDisplayText(bool AUseProperties) {
  // An explicit setting decides first. Otherwise a data text handler means sorting by text,
  // because the shown text may differ from the stored value; the editor's own flag counts only if
  // AUseProperties is set.
  switch (Options()->SortByDisplayText()) {
    case 1: return true;
    case 2: return false;
    default: break;
  }
  if (HasDataTextHandler()) return true;
  return AUseProperties && effectiveProperties_ && (effectiveProperties_->GetFeatureFlags() & 256) != 0;
}

// Takes the widest content among the examined records, adds the editor's frame and 2 more pixels.
// With a widest text of 80, an empty content of 0 and an empty edit size of 24, the frame is 24
// and the result 80 + 24 + 2 = 106.
int TcxCustomGridTableItem::CalculateBestFitWidth() {
  TcxCustomEditProperties* properties = GetProperties();
  if (!gridView_ || !properties) return 0;
  TcxCanvas* canvas = gridView_->Painter()->GetCanvas();
  const bool asValues = !properties->HasTextualValue(false);
  TcxCustomEditViewData* viewData = CreateCellViewData(properties);
  int result = 0;
  {
    auto cleanup = Finally([&] { ReleaseCellViewData(viewData); });
    TcxCustomDataController* data = GetDataController();
    TcxCustomGridTableViewData* records = gridView_->GetTableViewData();
    int first = 0, last = records->GetRecordCount() - 1;
    const int n = gridView_->TableOptionsBehavior()->BestFitMaxRecordCount();
    if (n > 0) {
      // A record limit starts at the top record on screen and stops at the last record. With top
      // 40, limit 25 and 50 records, rows 40 to 49 are measured; with 200 records, rows 40 to 64.
      // A limit of 0 measures all rows.
      first = std::max(GetController()->TopRecordIndex(), 0);
      last = std::min(first + n - 1, last);
    }
    int widest = 0;
    TcxViewParameters params;
    for (int row = first; row <= last; ++row) {
      TcxCustomGridRecord* record = records->GetRecord(row);
      // Rows without cells have no value for this item, so they do not affect the width.
      if (!record->HasCells()) continue;
      Styles()->GetContentParams(record, params);
      // Styled as focused, so that buttons shown only for the focused record also count towards
      // the width.
      InitStyle(viewData->Style, params, true);
      // Textual editors are measured by the text on display, others by the raw value, which the
      // view data turns into its own picture.
      const Variant value = asValues ? record->GetValue(index_) : Variant(record->GetDisplayText(index_));
      viewData->Data = record;
      widest = std::max(widest, viewData->GetTextSize(canvas, value).cx);
    }
    (void)data;
    // The style still carries the last record's font, so it is reset to the parameters without a
    // record before the frame is measured.
    Styles()->GetContentParams(nullptr, params);
    InitStyle(viewData->Style, params, true);
    viewData->Data = nullptr;
    // The frame is what an empty value's size leaves beyond its content.
    const TSize empty = viewData->GetEditSize(canvas, Variant(), TSize{0, -1}, nullptr);
    const TSize emptyContent = viewData->GetTextSize(canvas, Variant());
    const int frame = empty.cx - emptyContent.cx;
    result = std::max(widest, emptyContent.cx) + frame;
  }
  // Zero stays zero, so a result without any size is not turned into a width of 2.
  if (result != 0) result += 2;
  return result;
}

void TcxCustomGridTableItem::ApplyBestFit() {
  if (!gridView_ || gridView_->IsPattern()) return;
  // Holds the view's updates until the scope ends, so the width and the change below are handled
  // together. The guard ends the update even if measuring throws, which keeps the begin and end
  // calls balanced.
  gridView_->BeginUpdate();
  auto done = Finally([this] { gridView_->EndUpdate(); });
  ForceWidth(GetBestFitWidth());
  Changed(vckSize);
}

int TcxCustomGridTableItem::CalculateDefaultCellHeight(TcxCanvas* ACanvas, TFont* AFont) {
  if (!effectiveProperties_) return 0;
  TcxCustomEditStyle* style = GetEditStyle();
  // Gives the shared style back on every way out, including an exception from the measuring.
  auto done = Finally([this] { ReleaseEditStyle(); });
  TSize size{0, -1};
  style->SetFont(AFont);
  effectiveProperties_->GetEditSize(ACanvas, style, true, Null(), size);
  // Adds 2 to a measured height, so 17 becomes 19, while 0 is passed on as no height at all.
  return size.cy != 0 ? size.cy + 2 : 0;
}
