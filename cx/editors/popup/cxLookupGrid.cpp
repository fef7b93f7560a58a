/*
 * Draws and drives a grid of rows and columns that can serve as a popup list. The data controller
 * holds the rows, the focus, the selection and the sort orders, and the columns register in it as
 * items. Keys and mouse moves change the focus in the controller, which answers through
 * DataControllerNotify; the grid then repaints single rows or recalculates the whole layout
 * through its view info and painter. Property changes gather in pendingChanges_ while BeginUpdate
 * and EndUpdate hold the grid locked. Pressing Enter, or releasing the mouse after a press on a
 * row, ends in the close-up event.
 */
#include "cx/editors/popup/cxLookupGrid.h"

#include "platform/core/owned.h"
#include "platform/core/units.h"
#include "platform/win/winuser.h"

namespace {

int g_cxLookupGridCounter = 0;
void InitCxLookupGrid() { ++g_cxLookupGridCounter; }
void DoneCxLookupGrid() { --g_cxLookupGridCounter; }

// A pending change set with one of these bits makes CheckChanges run the layout; other bits would
// be dropped there without effect.
constexpr TcxLookupGridChanges cxLookupGridLayoutChanges = 1 | 2 | 4;

}  // namespace

BRI_REGISTER_UNIT({14, 6}, {"cxLookupGrid", &InitCxLookupGrid, &DoneCxLookupGrid});

// ---------------------------------------------------------------------------------
// TcxLookupGridOptions

void TcxLookupGridOptions::Assign(TPersistent* Source) {
  auto* src = dynamic_cast<TcxLookupGridOptions*>(Source);
  if (!src) {
    TPersistent::Assign(Source);
    return;
  }
  // The setters below each report a change; under the lock they end in one layout. Finally lowers
  // the lock even when a setter raises.
  if (grid_) grid_->BeginUpdate();
  auto done = Finally([this] {
    if (grid_) grid_->EndUpdate();
  });
  SetAnsiSort(src->AnsiSort());
  SetCaseInsensitive(src->CaseInsensitive());
  SetColumnSorting(src->ColumnSorting());
  SetGridLines(src->GridLines());
  SetRowSelect(src->RowSelect());
  SetShowHeader(src->ShowHeader());
}

TPersistent* TcxLookupGridOptions::GetOwner() { return grid_; }

// The sorting options live in the data controller, not in this object, so without a grid they read
// as false and writing them does nothing.
bool TcxLookupGridOptions::GetDataControllerOption(TcxDataControllerOption AOption) const {
  return grid_ && grid_->DataController()->GetOptions().Contains(AOption);
}

void TcxLookupGridOptions::SetDataControllerOption(TcxDataControllerOption AOption, bool Value) {
  if (!grid_) return;
  TcxDataControllerOptions options = grid_->DataController()->GetOptions();
  if (Value) options.Include(AOption);
  else options.Exclude(AOption);
  grid_->DataController()->SetOptions(options);
}

void TcxLookupGridOptions::SetGridLines(TcxGridLines Value) {
  if (gridLines_ == Value) return;
  gridLines_ = Value;
  Changed();
}

void TcxLookupGridOptions::SetRowSelect(bool Value) {
  if (rowSelect_ == Value) return;
  rowSelect_ = Value;
  // With row selection on, no single column holds the focus. rowSelect_ is already set here, so
  // SetFocusedColumn would turn any column into null anyway.
  if (rowSelect_ && grid_) grid_->SetFocusedColumn(nullptr);
  if (grid_) grid_->Changed(1);
}

void TcxLookupGridOptions::SetShowHeader(bool Value) {
  if (showHeader_ == Value) return;
  showHeader_ = Value;
  Changed();
}

void TcxLookupGridOptions::Changed() {
  if (grid_) grid_->Changed(1);
  if (OnChanged) OnChanged(this);
}

void TcxLookupGridOptions::Publish(TPublisher<TcxLookupGridOptions>& p) {
  p.Prop("AnsiSort", &TcxLookupGridOptions::AnsiSort, &TcxLookupGridOptions::SetAnsiSort).Default(0);
  p.Prop("CaseInsensitive", &TcxLookupGridOptions::CaseInsensitive, &TcxLookupGridOptions::SetCaseInsensitive)
      .Default(0);
  p.Prop("ColumnSorting", &TcxLookupGridOptions::ColumnSorting, &TcxLookupGridOptions::SetColumnSorting).Default(1);
  p.Prop("GridLines", &TcxLookupGridOptions::GridLines, &TcxLookupGridOptions::SetGridLines).Default(glBoth);
  p.Prop("RowSelect", &TcxLookupGridOptions::RowSelect, &TcxLookupGridOptions::SetRowSelect).Default(1);
  p.Prop("ShowHeader", &TcxLookupGridOptions::ShowHeader, &TcxLookupGridOptions::SetShowHeader).Default(1);
}

// ---------------------------------------------------------------------------------
// TcxLookupGridDefaultValuesProvider

bool LookupGridColumnHasDisplayFormat(TPersistent* AProviderOwner) {
  auto* column = dynamic_cast<TcxLookupGridColumn*>(AProviderOwner);
  TcxCustomLookupGrid* grid = column ? column->Grid() : nullptr;
  return grid && grid->DataController()->GetItemTextStored(column->Index());
}

bool TcxLookupGridDefaultValuesProvider::HasDisplayFormat(bool /*ACurrencyCounts*/) {
  return LookupGridColumnHasDisplayFormat(GetOwner());
}

// ---------------------------------------------------------------------------------
// TcxLookupGridColumn

TcxLookupGridColumn::TcxLookupGridColumn(TCollection* ACollection) : TCollectionItem(nullptr) {
  TcxCustomLookupGrid* grid = ACollection ? As<TcxLookupGridColumns>(ACollection)->Grid() : nullptr;
  if (grid) grid->BeginUpdate();
  auto done = Finally([grid] {
    if (grid) grid->EndUpdate();
  });
  SetCollection(ACollection);
  SetMinWidth(DefaultMinWidth);
  SetSorting(true);
  // Comes after SetCollection, so the column already has its place in the collection when the data
  // controller takes it as an item.
  if (grid) grid->AddColumnItem(this);
}

void TcxLookupGridColumn::BeforeDestruction() {
  TcxCustomLookupGrid* grid = Grid();
  // Decided once, so that the begin and the end always match. A grid that is itself being
  // destroyed gets no update bracket, since EndUpdate could start a layout on an object that is
  // half gone.
  const bool bracket = grid && !grid->IsDestroying();
  if (bracket) grid->BeginUpdate();
  auto done = Finally([grid, bracket] {
    if (bracket) grid->EndUpdate();
  });
  // Has to run while the column still belongs to its collection, because the grid is found through
  // it.
  if (grid) grid->RemoveColumn(this);
  // Takes the column off the item's listener list, so the item does not keep a pointer to a freed
  // column.
  SetRepositoryItem(nullptr);
  TCollectionItem::BeforeDestruction();
}

TcxLookupGridColumn::~TcxLookupGridColumn() {
  BeforeDestructionOnce();
  // The internal item and the provider belong to the column. An assigned repository item does not:
  // it is only listened to and is never freed here.
  FreeAndNil(internalItem_);
  FreeAndNil(defaultValuesProvider_);
}

TcxCustomEditDefaultValuesProvider* TcxLookupGridColumn::DefaultValuesProvider() {
  if (!defaultValuesProvider_)
    defaultValuesProvider_ = As<TcxCustomEditDefaultValuesProvider>(GetDefaultValuesProviderClass()->NewInstance(this));
  return defaultValuesProvider_;
}

TcxCustomLookupGrid* TcxLookupGridColumn::Grid() const {
  auto* columns = dynamic_cast<TcxLookupGridColumns*>(Collection());
  return columns ? columns->Grid() : nullptr;
}

void TcxLookupGridColumn::Assign(TPersistent* Source) {
  auto* src = dynamic_cast<TcxLookupGridColumn*>(Source);
  if (!src) {
    TCollectionItem::Assign(Source);
    return;
  }
  if (Collection()) Collection()->BeginUpdate();
  auto done = Finally([this] {
    if (Collection()) Collection()->EndUpdate();
  });
  // Clears the assigned flags first, so a caption or width the source never had set stays
  // unassigned here too, whatever this column held before.
  RestoreDefaults();
  if (src->IsCaptionAssigned()) SetCaption(src->Caption());
  SetHeaderAlignment(src->HeaderAlignment());
  SetMinWidth(src->MinWidth());
  SetFixed(src->Fixed());
  SetSorting(src->Sorting());
  SetSortOrder(src->SortOrder());
  SetRepositoryItem(src->RepositoryItem());
  if (src->IsWidthAssigned()) SetWidth(src->Width());
}

void TcxLookupGridColumn::SetIndex(int Value) {
  TCollectionItem::SetIndex(Value);
  // The data controller addresses items by column index, so it has to renumber them as soon as a
  // column moves.
  if (TcxCustomLookupGrid* grid = Grid()) grid->DataController()->UpdateItemIndexes();
}

// Drops the assigned flags but keeps the stored caption and width. The sort order and the
// repository item are left as they are.
void TcxLookupGridColumn::RestoreDefaults() {
  captionAssigned_ = false;
  widthAssigned_ = false;
  headerAlignment_ = taLeftJustify;
  minWidth_ = DefaultMinWidth;
  fixed_ = false;
  sorting_ = true;
  ColumnChanged();
}

void TcxLookupGridColumn::SetCaption(const AnsiString& Value) {
  caption_ = Value;
  captionAssigned_ = true;
  ColumnChanged();
}

void TcxLookupGridColumn::SetFixed(bool Value) {
  if (fixed_ == Value) return;
  fixed_ = Value;
  ColumnChanged();
}

void TcxLookupGridColumn::SetHeaderAlignment(TAlignment Value) {
  if (headerAlignment_ == Value) return;
  headerAlignment_ = Value;
  ColumnChanged();
}

void TcxLookupGridColumn::SetMinWidth(int Value) {
  Value = std::max(Value, 0);
  if (minWidth_ == Value) return;
  minWidth_ = Value;
  // Only a width that was set explicitly is raised: an assigned width of 30 becomes 50 when the
  // minimum goes to 50.
  if (widthAssigned_ && width_ < minWidth_) width_ = minWidth_;
  ColumnChanged();
}

// The sort order is kept by the data controller under the column's index. A column without a grid
// reports soNone, and setting an order on it has no effect.
TcxDataSortOrder TcxLookupGridColumn::SortOrder() {
  TcxCustomLookupGrid* grid = Grid();
  return grid ? grid->DataController()->GetItemSortOrder(Index()) : soNone;
}

void TcxLookupGridColumn::SetSortOrder(TcxDataSortOrder Value) {
  if (TcxCustomLookupGrid* grid = Grid()) grid->DataController()->ChangeSorting(Index(), Value);
}

void TcxLookupGridColumn::SetRepositoryItem(TcxEditRepositoryItem* Value) {
  if (repositoryItem_ == Value) return;
  // The old item is left before the new one is joined, so the column listens to one assigned item
  // at a time.
  if (repositoryItem_) repositoryItem_->RemoveListener(this);
  repositoryItem_ = Value;
  if (repositoryItem_) repositoryItem_->AddListener(this);
  ColumnChanged();
}

void TcxLookupGridColumn::SetWidth(int Value) {
  width_ = ConstrainWidth(Value);
  widthAssigned_ = true;
  ColumnChanged();
}

TcxEditRepositoryItem* TcxLookupGridColumn::GetRepositoryItem() {
  return repositoryItem_ ? repositoryItem_ : GetDefaultRepositoryItem();
}

TcxEditRepositoryItem* TcxLookupGridColumn::GetDefaultRepositoryItem() {
  // The fallback text item is made on first need and then kept, so repeated calls return the same
  // object until the column is destroyed.
  if (!internalItem_) internalItem_ = new TcxEditRepositoryTextItem(nullptr);
  return internalItem_;
}

TcxValueTypeClass TcxLookupGridColumn::GetValueTypeClass() {
  TcxCustomLookupGrid* grid = Grid();
  return grid ? grid->DataController()->GetItemValueTypeClass(Index()) : nullptr;
}

void TcxLookupGridColumn::SetValueTypeClass(TcxValueTypeClass Value) {
  if (TcxCustomLookupGrid* grid = Grid()) grid->DataController()->ChangeValueTypeClass(Index(), Value);
}

void TcxLookupGridColumn::ItemRemoved(TcxEditRepositoryItem* Sender) {
  // The column lets go of its item here and falls back to the default one; a notice from any other
  // item is ignored.
  if (Sender == repositoryItem_) SetRepositoryItem(nullptr);
}

void TcxLookupGridColumn::PropertiesChanged(TcxEditRepositoryItem* /*Sender*/) { ColumnChanged(); }

void TcxLookupGridColumn::Publish(TPublisher<TcxLookupGridColumn>& p) {
  // Caption and Width are stored only if they were assigned; a column that never had them set
  // leaves them out.
  p.Prop("Caption", &TcxLookupGridColumn::Caption, &TcxLookupGridColumn::SetCaption).Stored([](TObject* o) {
    return static_cast<TcxLookupGridColumn*>(o)->IsCaptionAssigned();
  });
  p.Prop("Fixed", &TcxLookupGridColumn::Fixed, &TcxLookupGridColumn::SetFixed).Default(0);
  p.Prop("HeaderAlignment", &TcxLookupGridColumn::HeaderAlignment, &TcxLookupGridColumn::SetHeaderAlignment)
      .Default(taLeftJustify);
  p.Prop("MinWidth", &TcxLookupGridColumn::MinWidth, &TcxLookupGridColumn::SetMinWidth).Default(DefaultMinWidth);
  p.Prop("Sorting", &TcxLookupGridColumn::Sorting, &TcxLookupGridColumn::SetSorting).Default(1);
  p.Prop("SortOrder", &TcxLookupGridColumn::SortOrder, &TcxLookupGridColumn::SetSortOrder).Default(soNone);
  p.Reference("RepositoryItem", &TcxLookupGridColumn::RepositoryItem, &TcxLookupGridColumn::SetRepositoryItem);
  p.Prop("Width", &TcxLookupGridColumn::Width, &TcxLookupGridColumn::SetWidth).Stored([](TObject* o) {
    return static_cast<TcxLookupGridColumn*>(o)->IsWidthAssigned();
  });
}

// ---------------------------------------------------------------------------------
// TcxLookupGridColumns

TcxLookupGridColumns::TcxLookupGridColumns(TPersistent* AGrid)
    : TCollection(As<TcxCustomLookupGrid>(AGrid)->GetColumnClass()), grid_(As<TcxCustomLookupGrid>(AGrid)) {}

TPersistent* TcxLookupGridColumns::GetOwner() { return grid_; }

void TcxLookupGridColumns::BeginUpdate() {
  TCollection::BeginUpdate();
  if (grid_ && !grid_->IsDestroying()) grid_->BeginUpdate();
}

void TcxLookupGridColumns::EndUpdate() {
  // Undoes BeginUpdate in reverse: the grid's lock is lowered while the collection is still
  // locked.
  if (grid_ && !grid_->IsDestroying()) grid_->EndUpdate();
  TCollection::EndUpdate();
}

void TcxLookupGridColumns::RestoreDefaults() {
  BeginUpdate();
  auto done = Finally([this] { EndUpdate(); });
  for (int i = 0; i < Count(); ++i) Items(i)->RestoreDefaults();
}

void TcxLookupGridColumns::Update(TCollectionItem* /*Item*/) {
  // Changes made during loading are not reported one by one; the grid's Loaded asks for a single
  // layout afterwards.
  if (grid_ && !grid_->IsLoading()) grid_->Changed(1);
}

// ---------------------------------------------------------------------------------
// TcxLookupGridDataController

TcxCustomLookupGrid* TcxLookupGridDataController::Grid() const { return dynamic_cast<TcxCustomLookupGrid*>(Owner()); }

// Item and column share one index, which is why moving a column must update the controller's item
// indexes.
TObject* TcxLookupGridDataController::GetItem(int AIndex) { return Grid()->Columns()->Items(AIndex); }

// ---------------------------------------------------------------------------------
// TcxCustomLookupGrid

TcxCustomLookupGrid::TcxCustomLookupGrid(TComponent* AOwner) : TcxControl(AOwner) {
  options_ = new TcxLookupGridOptions(this);
  SetColor(clWindow);
  SetParentColor(false);
  SetBounds(Left(), Top(), 250, 200);
  // Adds the arrow keys to the keys the control asks for; KeyDown uses them to move the focused
  // row and column.
  SetKeys(Keys() + wkArrows);
}

void TcxCustomLookupGrid::BeforeDestruction() {
  // Marks the grid as being destroyed before its columns go, so they skip the update bracket and
  // no layout runs for each removed column.
  if (!ComponentState().Contains(csDestroying)) Destroying();
  SetScrollMode(0);
  // The columns go first: each takes its item out of the controller.
  FreeAndNil(columns_);
  TcxControl::BeforeDestruction();
}

TcxCustomLookupGrid::~TcxCustomLookupGrid() {
  BeforeDestructionOnce();
  // Unhooked before the controller is freed, so nothing it reports while going away reaches a grid
  // in its destructor.
  if (dataController_) dataController_->OnUpdateControl = nullptr;
  FreeAndNil(dataController_);
  DestroyViewInfoAndPainter();
  FreeAndNil(options_);
}

// Both are made on first use: a constructor cannot ask a descendant for their classes.
void TcxCustomLookupGrid::CreateViewInfoAndPainter() {
  if (!painter_) {
    painter_ = As<TcxLookupGridPainter>(GetPainterClass()->NewInstance(this));
    painter_->SetLookAndFeelPainter(GetLookAndFeelPainterClass());
  }
  if (!viewInfo_) viewInfo_ = As<TcxLookupGridViewInfo>(GetViewInfoClass()->NewInstance(this));
}

void TcxCustomLookupGrid::DestroyViewInfoAndPainter() {
  FreeAndNil(viewInfo_);
  FreeAndNil(painter_);
}

TcxLookupGridViewInfo* TcxCustomLookupGrid::ViewInfo() {
  if (!viewInfo_) CreateViewInfoAndPainter();
  return viewInfo_;
}

TcxLookupGridPainter* TcxCustomLookupGrid::Painter() {
  if (!painter_) CreateViewInfoAndPainter();
  return painter_;
}

void TcxCustomLookupGrid::Paint() {
  TcxControl::Paint();
  Painter()->Paint();
}

// Looks the row up among those the view info has laid out. A row outside the view is not found and
// nothing happens, so callers need not check visibility first.
void TcxCustomLookupGrid::InvalidateRow(int ARowIndex, bool ARecalc) {
  if (!HandleAllocated()) return;
  for (TcxLookupGridRowViewInfo& row : ViewInfo()->Rows()) {
    if (row.RowIndex != ARowIndex) continue;
    // The focus mark and the cells are brought up to date before the repaint is requested;
    // otherwise the row would be drawn with its old state.
    if (ARecalc) {
      row.Focused = ARowIndex == FocusedRowIndex();
      ViewInfo()->CalcRowCells(row);
    }
    InvalidateArea(row.Bounds, false);
    return;
  }
}

void TcxCustomLookupGrid::SelectionChanged(TcxSelectionChangedInfo* AInfo) {
  // An empty list names no particular rows, so the whole layout is redone; otherwise just the
  // listed rows are repainted.
  if (AInfo->GetCount() == 0) {
    UpdateScrollAndLayout();
    return;
  }
  for (int i = 0; i < AInfo->GetCount(); ++i) InvalidateRow(AInfo->GetRowIndex(i), true);
}

TcxLookupGridColumns* TcxCustomLookupGrid::Columns() {
  if (!columns_) columns_ = As<TcxLookupGridColumns>(GetColumnsClass()->NewInstance(this));
  return columns_;
}

TcxCustomDataController* TcxCustomLookupGrid::DataController() {
  if (!dataController_) {
    dataController_ = As<TcxCustomDataController>(GetDataControllerClass()->NewInstance(this));
    dataController_->AfterConstruction();
    // Hooked up last, so notices raised while the controller is being set up do not reach the
    // grid.
    dataController_->OnUpdateControl = TcxUpdateControlEvent(this, &TcxCustomLookupGrid::DataControllerNotify);
  }
  return dataController_;
}

void TcxCustomLookupGrid::AddColumnItem(TcxLookupGridColumn* AColumn) { DataController()->AddItem(AColumn); }

void TcxCustomLookupGrid::Changed(TcxLookupGridChanges AChanges) {
  pendingChanges_ |= AChanges;
  CheckChanges();
}

// A plain click sorts by this column alone, Shift keeps the other sorted columns, and Ctrl takes
// this column out of the sorting. An ascending column turns descending; any other state turns
// ascending.
void TcxCustomLookupGrid::ChangeColumnSorting(TcxLookupGridColumn* AColumn, TShiftState AShift) {
  if (!options_->ColumnSorting() || !AColumn || AColumn->Index() < 0 || AColumn->Index() >= Columns()->Count() ||
      !AColumn->Sorting())
    return;
  BeginUpdate();
  {
    auto done = Finally([this] { EndUpdate(); });
    if (AShift.Contains(ssCtrl)) {
      AColumn->SetSortOrder(soNone);
    } else {
      // Read before ClearSorting, which would wipe the order. Read afterwards, an ascending column
      // would look unsorted and a second click would give ascending again.
      const TcxDataSortOrder order = AColumn->SortOrder() == soAscending ? soDescending : soAscending;
      if (!AShift.Contains(ssShift)) DataController()->ClearSorting(true);
      AColumn->SetSortOrder(order);
    }
  }
  // Runs after the inner block has ended the update, because sorting can give the focused row a
  // new index.
  MakeFocusedRowVisible();
}

// Only in grid mode can there be rows beyond those the controller reports; the scroll bar and the
// row navigation use this to reach them.
bool TcxCustomLookupGrid::HasMoreDataBefore() {
  TcxCustomDataController* dc = DataController();
  return dc->IsGridMode() && !dc->IsBOF();
}

bool TcxCustomLookupGrid::HasMoreDataAfter() {
  TcxCustomDataController* dc = DataController();
  return dc->IsGridMode() && !dc->IsEOF();
}

void TcxCustomLookupGrid::RemoveColumn(TcxLookupGridColumn* AColumn) {
  // Tests the field instead of calling DataController(), which would create a controller just to
  // remove a column from it.
  if (dataController_) dataController_->RemoveItem(AColumn);
  // Keeps the grid from holding a pointer to a column that is about to be freed.
  if (focusedColumn_ == AColumn) focusedColumn_ = nullptr;
}

void TcxCustomLookupGrid::LayoutChanged() {
  if (!HandleAllocated()) return;
  ViewInfo()->Calculate();
  Invalidate();
}

void TcxCustomLookupGrid::DataChanged() {
  // The layout is redone before the event, so a handler sees a grid that matches the new data.
  UpdateScrollAndLayout();
  if (OnDataChanged) OnDataChanged(this);
}

void TcxCustomLookupGrid::DoClick() {
  if (OnClick) OnClick(this);
}

void TcxCustomLookupGrid::DoCloseUp(bool AAccept) {
  if (OnCloseUp) OnCloseUp(this, AAccept);
}

void TcxCustomLookupGrid::DoFocusedRowChanged() {
  if (OnFocusedRowChanged) OnFocusedRowChanged(this);
}

void TcxCustomLookupGrid::FocusedRowChanged(int APrevFocusedRowIndex, int AFocusedRowIndex) {
  // With the new row in view two row repaints are enough; the previous row may be out of view, in
  // which case InvalidateRow does nothing. Otherwise the grid is laid out again and scrolled to
  // the row.
  if (IsRowVisible(AFocusedRowIndex)) {
    InvalidateRow(APrevFocusedRowIndex, true);
    InvalidateRow(AFocusedRowIndex, true);
    return;
  }
  UpdateScrollAndLayout();
  MakeFocusedRowVisible();
}

void TcxCustomLookupGrid::UpdateScrollAndLayout() {
  // Passes the current top row through the view info again, since a change in rows or size may
  // have made it invalid. The inner layout is skipped because LayoutChanged follows.
  SetTopRowIndexInternal(topRowIndex_, true);
  LayoutChanged();
}

void TcxCustomLookupGrid::CheckTopRowIndex(int& AIndex) {
  TcxCustomDataController* dc = DataController();
  const int rowCount = dc->GetRowCount();
  // In grid mode a request past the loaded rows moves the data itself. With 20 rows, 5 of them
  // visible, a top row of 17 exceeds 15, so the data moves by 2 and the index becomes 15; a top
  // row of -1 moves the data by -1 and gives 0.
  if (dc->IsGridMode()) {
    const int visible = ViewInfo()->VisibleRowCount();
    if (AIndex < 0) {
      if (!dc->IsBOF()) dc->MoveBy(AIndex);
      AIndex = 0;
    } else if (AIndex >= rowCount) {
      if (!dc->IsEOF()) dc->MoveBy(AIndex - rowCount + 1);
      AIndex = rowCount - 1;
    } else if (AIndex > rowCount - visible) {
      if (!dc->IsEOF()) dc->MoveBy(AIndex - (rowCount - visible));
      AIndex = rowCount - visible;
    }
  }
  // Also catches the empty list and a list shorter than the view, where the index above can turn
  // negative. The inner max keeps the upper bound from falling below the lower one.
  AIndex = std::clamp(AIndex, 0, std::max(rowCount - 1, 0));
}

void TcxCustomLookupGrid::SetTopRowIndex(int Value) {
  CheckTopRowIndex(Value);
  if (Value != topRowIndex_) SetTopRowIndexInternal(Value, false);
}

void TcxCustomLookupGrid::SetTopRowIndexInternal(int AIndex, bool AWithoutLayout) {
  AIndex = ViewInfo()->CalcTopRowIndex(AIndex);
  if (AIndex == topRowIndex_) {
    // The top row stays, yet the rows may hold other data, so the view info is still recalculated.
    ViewInfo()->Calculate();
    return;
  }
  // Rows moving under a still mouse do not move the focus.
  popupMouseMoveLocked_ = true;
  topRowIndex_ = AIndex;
  if (!AWithoutLayout) LayoutChanged();
  else ViewInfo()->Calculate();
}

bool TcxCustomLookupGrid::IsRowVisible(int ARowIndex) {
  // The range is half open: with top row 3 and 5 visible rows, rows 3 to 7 count as visible.
  return ARowIndex >= topRowIndex_ && ARowIndex < topRowIndex_ + ViewInfo()->VisibleRowCount();
}

void TcxCustomLookupGrid::MakeRowVisible(int ARowIndex) {
  const int visible = ViewInfo()->VisibleRowCount();
  if (visible < 1) return;
  // Scrolls no further than needed. A row above the view becomes the first one; a row below
  // becomes the last: with top row 0, 5 visible rows and row 7 the new top row is 3, showing 3 to
  // 7.
  if (ARowIndex < topRowIndex_) SetTopRowIndex(ARowIndex);
  else if (ARowIndex > topRowIndex_ + visible - 1) SetTopRowIndex(ARowIndex - visible + 1);
}

void TcxCustomLookupGrid::MakeFocusedRowVisible() {
  if (FocusedRowIndex() != -1) MakeRowVisible(FocusedRowIndex());
}

void TcxCustomLookupGrid::ScrollPageUp() {
  const int visible = ViewInfo()->VisibleRowCount();
  // A page keeps one row in common with the last: from top row 10 with 5 visible rows it goes to
  // 6, showing 6 to 10. With one visible row that formula would not move at all, hence the single
  // step.
  SetTopRowIndex(visible < 2 ? topRowIndex_ - 1 : topRowIndex_ - visible + 1);
}

void TcxCustomLookupGrid::ScrollPageDown() {
  const int visible = ViewInfo()->VisibleRowCount();
  SetTopRowIndex(visible < 2 ? topRowIndex_ + 1 : topRowIndex_ + visible - 1);
}

int TcxCustomLookupGrid::GetHeightForRows(int ARowCount) {
  const int header = Options()->ShowHeader() && Columns()->Count() > 0 ? ViewInfo()->GetHeaderHeight() : 0;
  return ARowCount * ViewInfo()->GetRowStep() + header;
}

// Rounds the offered height down to whole rows, limited to the rows there are. With a height of
// 110, a header of 20 and a row step of 17, 90 / 17 gives 5 rows and a height of 105; with only 3
// rows in the data it is 71. An empty list still gets the height of one row.
int TcxCustomLookupGrid::GetHeightForHeight(int AHeight) {
  const int header = Options()->ShowHeader() && Columns()->Count() > 0 ? ViewInfo()->GetHeaderHeight() : 0;
  const int step = ViewInfo()->GetRowStep();
  int rows = step > 0 ? (AHeight - header) / step : 1;
  const int rowCount = DataController()->GetRowCount();
  if (rows <= 0) rows = 1;
  if (rows > rowCount) rows = rowCount;
  if (rowCount == 0) rows = 1;
  return rows * step + header;
}

// Receives the controller's notices and picks the cheapest answer by type: data changes redo
// everything, while focus and selection changes can get by with single rows. Other types are
// ignored.
void TcxCustomLookupGrid::DataControllerNotify(TcxUpdateControlInfo* AInfo) {
  if (Is<TcxDataChangedInfo>(AInfo)) DataChanged();
  else if (Is<TcxLayoutChangedInfo>(AInfo)) LayoutChangedNotice();
  else if (auto* focused = dynamic_cast<TcxFocusedRowChangedInfo*>(AInfo))
    FocusedRowChanged(focused->PrevFocusedRowIndex, focused->FocusedRowIndex);
  else if (auto* selection = dynamic_cast<TcxSelectionChangedInfo*>(AInfo)) SelectionChanged(selection);
}

void TcxCustomLookupGrid::SetFocusedSelected(bool ASelected) { DataController()->SetFocusedSelected(ASelected); }

// Raises the grid's own lock and the controller's together. Each call needs its EndUpdate, or
// pending changes are never applied.
void TcxCustomLookupGrid::BeginUpdate() {
  update_.Begin();
  DataController()->BeginUpdate();
}

void TcxCustomLookupGrid::EndUpdate() {
  update_.End();
  DataController()->EndUpdate();
  // Both locks have been lowered by now, so changes gathered meanwhile are applied here, unless an
  // outer update still holds the grid.
  CheckChanges();
}

void TcxCustomLookupGrid::CheckChanges() {
  if (pendingChanges_ == 0 || update_.Locked()) return;
  const bool layout = (pendingChanges_ & cxLookupGridLayoutChanges) != 0;
  // Emptied before the layout runs, so a change reported during the layout starts a new set and is
  // not wiped out afterwards.
  pendingChanges_ = 0;
  if (layout) UpdateScrollAndLayout();
}

int TcxCustomLookupGrid::FocusedRowIndex() { return DataController()->GetFocusedRowIndex(); }

void TcxCustomLookupGrid::SetFocusedRowIndex(int Value) { DataController()->ChangeFocusedRowIndex(Value); }

void TcxCustomLookupGrid::SetFocusedColumn(TcxLookupGridColumn* Value) {
  if (options_->RowSelect()) Value = nullptr;
  if (focusedColumn_ == Value) return;
  focusedColumn_ = Value;
  Changed(1);
}

void TcxCustomLookupGrid::SetFocusedColumnIndex(int Value) {
  const int count = Columns()->Count();
  if (count == 0) return;
  // An index out of range lands on the nearest end, so Left on the first column and Right on the
  // last one stay where they are.
  SetFocusedColumn(Columns()->Items(std::clamp(Value, 0, count - 1)));
}

void TcxCustomLookupGrid::SetIsPopupControl(bool Value) {
  if (isPopupControl_ == Value) return;
  isPopupControl_ = Value;
  Changed(1);
}

void TcxCustomLookupGrid::Loaded() {
  TcxControl::Loaded();
  Changed(1);
}

void TcxCustomLookupGrid::FocusAdjacentRow(bool ADown) {
  TcxCustomDataController* dc = DataController();
  // On the edge of the loaded rows the data is moved by one first, so that a further row can come
  // in.
  if (dc->IsGridMode()) {
    if (ADown && FocusedRowIndex() == dc->GetRowCount() - 1 && !dc->IsEOF()) dc->MoveBy(1);
    else if (!ADown && FocusedRowIndex() == 0 && !dc->IsBOF()) dc->MoveBy(-1);
  }
  const int count = dc->GetRowCount();
  // Leaves before the clamp, whose upper bound would be -1 on an empty list. The count is read
  // after the move above, which may have changed it.
  if (count == 0) return;
  SetFocusedRowIndex(std::clamp(FocusedRowIndex() + (ADown ? 1 : -1), 0, count - 1));
  SetFocusedSelected(true);
}

void TcxCustomLookupGrid::KeyDown(Word& Key, TShiftState Shift) {
  TcxControl::KeyDown(Key, Shift);
  TcxCustomDataController* dc = DataController();
  switch (Key) {
    // Enter accepts only if a row is focused; without one the close-up reports a refusal.
    case VK_RETURN: DoCloseUp(FocusedRowIndex() != -1); break;
    case VK_HOME:
    case VK_END:
      // Home and End go to the first or last row with Ctrl or under row selection; otherwise they
      // move between the columns of the focused row.
      if (Shift.Contains(ssCtrl) || options_->RowSelect()) {
        if (Key == VK_HOME) dc->GotoFirst();
        else dc->GotoLast();
      } else {
        SetFocusedColumnIndex(Key == VK_HOME ? 0 : Columns()->Count() - 1);
        MakeFocusedRowVisible();
      }
      break;
    case VK_LEFT:
    case VK_RIGHT:
      SetFocusedColumnIndex(FocusedColumnIndex() + (Key == VK_LEFT ? -1 : 1));
      MakeFocusedRowVisible();
      break;
    case VK_UP:
    case VK_DOWN: FocusAdjacentRow(Key == VK_DOWN); break;
    case VK_PRIOR: FocusPageUp(); break;
    case VK_NEXT: FocusPageDown(); break;
    default: break;
  }
}

// The first press goes to the top of the view, the next one turns the page. With top row 10, 5
// visible rows and row 12 focused, it focuses row 10; pressed again, it scrolls to 6 and focuses
// row 6.
void TcxCustomLookupGrid::FocusPageUp() {
  MakeFocusedRowVisible();
  if (FocusedRowIndex() == topRowIndex_) ScrollPageUp();
  SetFocusedRowIndex(topRowIndex_);
}

void TcxCustomLookupGrid::FocusPageDown() {
  MakeFocusedRowVisible();
  const int last = topRowIndex_ + ViewInfo()->VisibleRowCount() - 1;
  if (FocusedRowIndex() == last) ScrollPageDown();
  // The last visible row is worked out anew because the scroll may have moved the top row, and it
  // is limited to the last row of the data.
  SetFocusedRowIndex(std::min(topRowIndex_ + ViewInfo()->VisibleRowCount() - 1, DataController()->GetRowCount() - 1));
}

void TcxCustomLookupGrid::Publish(TPublisher<TcxCustomLookupGrid>& p) {
  p.Object("Columns", &TcxCustomLookupGrid::Columns);
  p.Object("Options", &TcxCustomLookupGrid::Options);
}

void TcxCustomLookupGrid::CellMouseDown(int ARowIndex, int AColumnIndex, TShiftState /*AShift*/) {
  // A value of -1 means that part was not hit, and its focus is left alone. Under row selection
  // the column is dropped by SetFocusedColumn.
  if (ARowIndex != -1) SetFocusedRowIndex(ARowIndex);
  if (AColumnIndex != -1) SetFocusedColumnIndex(AColumnIndex);
}

void TcxCustomLookupGrid::SetScrollMode(int AMode) {
  // MouseMove calls this again and again with the same mode; returning here lets the running timer
  // go on instead of restarting it at each move.
  if (scrollMode_ == AMode) return;
  FreeAndNil(scrollTimer_);
  scrollMode_ = AMode;
  if (scrollMode_ == 0) return;
  scrollTimer_ = new TTimer(nullptr);
  // The interval is in milliseconds, so the list moves at most about 20 times a second.
  scrollTimer_->SetInterval(50);
  scrollTimer_->SetOnTimer(TNotifyEvent(this, &TcxCustomLookupGrid::ScrollTimerTick));
  scrollTimer_->SetEnabled(true);
}

void TcxCustomLookupGrid::ScrollTimerTick(TObject* /*Sender*/) {
  TPoint p;
  // The cursor is read at each tick, because a mouse resting outside the rows sends no moves to go
  // by.
  GetCursorPos(&p);
  p = ScreenToClient(p);
  const TRect& rows = ViewInfo()->VisibleRowsRect();
  int row;
  if (p.Y < rows.Top) row = topRowIndex_ - 1;
  else if (p.Y >= rows.Bottom) row = topRowIndex_ + ViewInfo()->VisibleRowCount() + 1;
  else return;
  const int count = DataController()->GetRowCount();
  if (count == 0) return;
  row = std::clamp(row, 0, count - 1);
  SetFocusedRowIndex(row);
  MakeRowVisible(row);
  SetFocusedSelected(false);
}

// Finds what lies under a client point. Outside the client area, or over neither a header cell nor
// a row, the result keeps its initial values.
TcxLookupGridHitInfo TcxCustomLookupGrid::GetHitInfo(const TPoint& P) {
  TcxLookupGridHitInfo hit;
  TcxLookupGridViewInfo* vi = ViewInfo();
  if (!PtInRect(vi->GetClientBounds(), P)) return hit;
  if (PtInRect(vi->HeaderRect(), P)) {
    for (size_t i = 0; i < vi->Columns().size(); ++i)
      if (PtInRect(vi->Columns()[i].Bounds, P)) {
        hit.Kind = lgkHeader;
        hit.ColumnIndex = static_cast<int>(i);
        break;
      }
  } else if (PtInRect(vi->RowsRect(), P)) {
    for (const TcxLookupGridRowViewInfo& row : vi->Rows()) {
      if (!PtInRect(row.Bounds, P)) continue;
      hit.Kind = lgkRow;
      hit.RowIndex = row.RowIndex;
      for (const TcxLookupGridCellViewInfo& cell : row.Cells)
        if (P.X >= cell.Bounds.Left && P.X < cell.Bounds.Right) {
          hit.ColumnIndex = cell.ColumnIndex;
          break;
        }
      break;
    }
  }
  return hit;
}

void TcxCustomLookupGrid::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TcxControl::MouseDown(Button, Shift, X, Y);
  const TcxLookupGridHitInfo hit = GetHitInfo(TPoint(X, Y));
  if (hit.Kind == lgkHeader) {
    // The index comes from the view info, so it is checked against the collection before it is
    // used there.
    if (hit.ColumnIndex >= 0 && hit.ColumnIndex < Columns()->Count())
      ChangeColumnSorting(Columns()->Items(hit.ColumnIndex), Shift);
  } else if (hit.Kind == lgkRow) {
    CellMouseDown(hit.RowIndex, hit.ColumnIndex, Shift);
    // Remembers that the press began on a row; MouseUp closes the list only then, so a click on a
    // header sorts without closing.
    rowPressed_ = true;
  }
}

void TcxCustomLookupGrid::MouseMove(TShiftState Shift, int X, int Y) {
  TcxControl::MouseMove(Shift, X, Y);
  const bool captured = MouseCapture();
  if (!captured && popupMouseMoveLocked_) {
    // The first move after the popup opened does not move the focus.
    popupMouseMoveLocked_ = false;
    return;
  }
  // Without a pressed button holding the capture, only a popup list lets the focus follow the
  // mouse.
  if (!captured && !IsPopupControl()) return;
  const TRect& rows = ViewInfo()->VisibleRowsRect();
  // Dragging a pressed row above or below the visible rows hands over to the timer, which scrolls
  // on while the mouse stays there.
  if (rowPressed_ && captured && (Y < rows.Top || Y >= rows.Bottom)) {
    SetScrollMode(Y < rows.Top ? 1 : 2);
    return;
  }
  // Back among the rows, the timer stops and the focus follows the mouse directly.
  SetScrollMode(0);
  const TcxLookupGridHitInfo hit = GetHitInfo(TPoint(X, Y));
  if (hit.Kind == lgkRow) {
    SetFocusedRowIndex(hit.RowIndex);
    SetFocusedSelected(true);
  }
}

void TcxCustomLookupGrid::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TcxControl::MouseUp(Button, Shift, X, Y);
  SetScrollMode(0);
  if (rowPressed_) {
    // Cleared before the event, so a handler that leads back here does not close the list a second
    // time. Released away from a row, the choice is not accepted.
    rowPressed_ = false;
    DoCloseUp(IsPointOverRow(TPoint(X, Y)));
  }
}

void TcxCustomLookupGrid::CancelMouseOperation() {
  // The stored mode stays as it was.
  FreeAndNil(scrollTimer_);
  rowPressed_ = false;
}

void TcxCustomLookupGrid::BoundsChanged() {
  UpdateScrollAndLayout();
  TcxControl::BoundsChanged();
}

void TcxCustomLookupGrid::FontChanged() {
  TcxControl::FontChanged();
  UpdateScrollAndLayout();
}

void TcxCustomLookupGrid::FocusChanged() {
  InvalidateFocusedRow();
  TcxControl::FocusChanged();
}

void TcxCustomLookupGrid::LookAndFeelChanged(TcxLookAndFeel* Sender, TcxLookAndFeelValues AChangedValues) {
  TcxControl::LookAndFeelChanged(Sender, AChangedValues);
  Painter()->SetLookAndFeelPainter(GetLookAndFeelPainterClass());
  Changed(1);
}

void TcxCustomLookupGrid::CalcScrollBarsParams() {
  const int before = HasMoreDataBefore() ? 1 : 0;
  const int after = HasMoreDataAfter() ? 1 : 0;
  // In grid mode one extra position at an end stands for further data there. With 20 rows and more
  // on both sides the range is 0 to 21 and top row 0 sits at position 1, which leaves room to
  // scroll past the loaded rows.
  SetScrollBarInfo(sbVertical, 0, before + DataController()->GetRowCount() - 1 + after, 1,
                   ViewInfo()->VisibleRowCount(), before + topRowIndex_, true, true);
}

void TcxCustomLookupGrid::Scroll(TScrollBarKind AScrollBarKind, TScrollCode AScrollCode, int& AScrollPos) {
  if (AScrollBarKind != sbVertical) return;
  const int before = HasMoreDataBefore() ? 1 : 0;
  const bool gridMode = DataController()->IsGridMode();
  switch (AScrollCode) {
    case scLineUp: SetTopRowIndex(topRowIndex_ - 1); break;
    case scLineDown: SetTopRowIndex(topRowIndex_ + 1); break;
    case scPageUp: ScrollPageUp(); break;
    case scPageDown: ScrollPageDown(); break;
    case scPosition:
      // Grid mode waits until the thumb is released, since a scroll may move the data. Subtracting
      // the extra position turns thumb position 0 into row -1, which CheckTopRowIndex answers by
      // moving the data back.
      if (gridMode) SetTopRowIndex(AScrollPos - before);
      break;
    case scTrack:
      // Without grid mode the rows follow the thumb while it is dragged, and positions equal row
      // indexes because there is no extra one.
      if (!gridMode) SetTopRowIndex(AScrollPos);
      break;
    default: break;
  }
  // Reports where the grid really ended up, since the requested row may have been limited on the
  // way.
  AScrollPos = before + topRowIndex_;
}
