// The data-aware grid: construction and destruction, options, the layout and update
// locks, the reactions to data changes, column width and order changes from the base
// grid, and the in-place editing decisions.
#include "grid/dbgrid/dbgrideh.h"
#include "grid/dbgrid/dbgridinplace.h"
#include "grid/dbgrid/filtereditor.h"

#include "grid/base/inplaceedit.h"
#include "grid/dbgrid/dbgridehtext.h"
#include "grid/dbgrid/griddatalink.h"
#include "grid/services/gridcenter.h"
#include "grid/services/indicatormenu.h"
#include "platform/core/owned.h"
#include "platform/core/sysutils.h"
#include "platform/vcl/dialogs.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/imglist.h"
#include "platform/vcl/menus.h"
#include "platform/win/winuser.h"

#include <utility>

// ---------------------------------------------------------------------------------
// Construction and destruction

TCustomDBGridEh::TCustomDBGridEh(TComponent* AOwner) : TCustomGridEh(AOwner) { Construct(); }

TCustomDBGridEh::TCustomDBGridEh(TComponent* AOwner, TEmbeddedGridEh) : TCustomGridEh(AOwner) {
  embedded_ = true;
  Construct();
}

void TCustomDBGridEh::Construct() {
  RecreateGridLineColors();
  AttachGlobalStyle();
  SetCenter(GlobalGridCenter);
  rowPanel_ = new TGridRowPanelEh(this);
  indicatorOffset_ = 1;
  options_ = {dgEditing,  dgTitles, dgIndicator,     dgColumnResize, dgColLines,
              dgRowLines, dgTabs,   dgConfirmDelete, dgCancelOnExit};
  AcquireTextBitmap();
  SetScrollBars(ssHorizontal);
  TCustomGridEh::SetOptions({goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goColSizing, goColMoving,
                             goEditing, goTabs, goExtendVertLines});
  columnDefValues_ = CreateColumnDefValues();
  columns_ = CreateColumns();
  visibleColumns_ = new TColumnsEhList;
  SetRowCount(2);
  SetColCount(2);
  dataLink_ = new TGridDataLinkEh(this);
  SetColor(clWindow);
  footerColor_ = clWindow;
  SetParentColor(false);
  titleFont_ = new TFont;
  titleFont_->Assign(Font());
  titleFont_->OnChange = TNotifyEvent(this, &TCustomDBGridEh::TitleFontChanged);
  SetDefaultDrawing(true);
  selectedRows_ = new TBookmarkListEh(this);
  HideEditor();
  leafColumns_.clear();
  titleRoot_ = new THeadTreeNode("Root", 0, 10);
  vTitleMargin_ = 10;
  useMultiTitle_ = false;
  rowSizingAllowed_ = false;
  sumList_ = new TDBGridEhSumList(this);
  sumList_->SumListChanged = TNotifyEvent(this, &TCustomDBGridEh::SumListChanged);
  sumList_->OnRecalcAll = TNotifyEvent(this, &TCustomDBGridEh::SumListRecalcAll);
  sumList_->OnAfterRecalcAll = TNotifyEvent(this, &TCustomDBGridEh::SumListAfterRecalcAll);
  horzScrollBar_ = CreateScrollBar(0);
  vertScrollBar_ = CreateScrollBar(1);
  optionsEh_ = {dghFixed3D,      dghHighlightFocus, dghClearSelection, dghDialogFind,
                dghColumnResize, dghColumnMove,     dghExtendVertLines};
  sortMarkedColumns_ = new TColumnsEhList;
  selection_ = new TDBGridEhSelection(this);
  allowedOperations_ = {alopInsertEh, alopUpdateEh, alopDeleteEh, alopAppendEh};
  footerFont_ = new TFont;
  footerFont_->Assign(Font());
  footerFont_->OnChange = TNotifyEvent(this, &TCustomDBGridEh::FooterFontChanged);
  allowedSelections_ = {gstRecordBookmarks, gstRectangle, gstColumns, gstAll};
  cellParams_ = new TColCellParamsEh;
  stFilter_ = new TSTDBGridEhFilter(this);
  titleImagesChangeLink_ = new TChangeLink;
  titleImagesChangeLink_->OnChange = TNotifyEvent(this, &TCustomDBGridEh::TitleImagesChanged);
  indicatorTitle_ = new TDBGridEhIndicatorTitle(this);
  workFont_ = new TFont;
  indicatorWidth_ = CalcIndicatorWidth();
  defaultRowHeight_ = CalcDefaultRowHeight();
  dataGrouping_ = new TDBGridEhDataGroupsEh(this);
  workList_ = new TList;
  rowDetailPanel_ = new TRowDetailPanelEh(this);
  rowDetailData_ = new TRowDetailPanelControlEh(this);
  rowDetailData_->SetName("RowDetailData");
  rowDetailData_->SetVisible(false);
  rowDetailData_->SetParent(this);
  rowDetailData_->SetBounds(0, 0, 0, 0);
  // A build without a form designer never makes the design-time notifier's collection.
  RecalcHorzExtent();
  RecalcVertExtent();
}

void TCustomDBGridEh::BeforeDestruction() {
  Destroying();
  SetDataSource(nullptr);
  FreeAndNil(indicatorTitle_);
  if (style_) style_->RemoveGrid(this);
  style_ = nullptr;
  SetCenter(nullptr);
  ForgetIndicatorTitleMenuHosts(this, nullptr);
  FreeAndNil(cellParams_);
  selection_->Clear();
  FreeAndNil(dataGrouping_);
  FreeAndNil(workList_);
  FreeAndNil(columns_);
  FreeAndNil(columnDefValues_);
  FreeAndNil(visibleColumns_);
  FreeAndNil(sortMarkedColumns_);
  FreeAndNil(dataLink_);
  FreeAndNil(horzScrollBar_);
  FreeAndNil(vertScrollBar_);
  FreeAndNil(titleFont_);
  FreeAndNil(selectedRows_);
  if (titleImages_) titleImages_->UnRegisterChanges(titleImagesChangeLink_);
  FreeAndNil(titleImagesChangeLink_);
  // The detail container is owned and parented by the grid, which frees it.
  rowDetailData_ = nullptr;
  TCustomGridEh::BeforeDestruction();
}

TCustomDBGridEh::~TCustomDBGridEh() {
  BeforeDestructionOnce();
  ReleaseTextBitmap();
  leafColumns_.clear();
  FreeObject(titleRoot_);
  FreeObject(sumList_);
  FreeObject(selection_);
  FreeObject(footerFont_);
  FreeObject(stFilter_);
  FreeObject(workFont_);
  FreeObject(rowDetailPanel_);
  FreeObject(rowPanel_);
}

TColumnDefValuesEh* TCustomDBGridEh::CreateColumnDefValues() { return new TDBGridEhColumnDefValuesEh(this); }

void TCustomDBGridEh::RemakeColumnObjects() {
  visibleColumns_->Clear();
  sortMarkedColumns_->Clear();
  FreeAndNil(columns_);
  FreeAndNil(columnDefValues_);
  columnDefValues_ = CreateColumnDefValues();
  columns_ = CreateColumns();
}

TDBGridColumnsEh* TCustomDBGridEh::CreateColumns() {
  return new TDBGridColumnsEh(this, TDBGridColumnEh::StaticClass());
}

TDBGridEhScrollBar* TCustomDBGridEh::CreateScrollBar(int Kind) {
  if (Kind == 1) return new TVertDBGridEhScrollBar(this);
  return new THorzDBGridEhScrollBar(this);
}

// ---------------------------------------------------------------------------------
// Style and centre

void TCustomDBGridEh::SetStyle(TDBGridEhStyle* Value) {
  if (Value == style_ && Value) return;
  if (!Value) {
    if (style_) style_->RemoveGrid(this);
    style_ = nullptr;
    AttachGlobalStyle();
    return;
  }
  if (style_) style_->RemoveGrid(this);
  style_ = Value;
  style_->AddGrid(this);
}

void TCustomDBGridEh::AttachGlobalStyle() {
  TDBGridEhStyle* global = GetGlobalGridStyle();
  if (!global) {
    LayoutChanged();
    return;
  }
  if (global == style_) return;
  style_ = global;
  style_->AddGrid(this);
}

void TCustomDBGridEh::SetCenter(TDBGridEhCenter* Value) {
  if (Value == center_) return;
  if (center_) center_->UnregisterGrid(this);
  center_ = Value;
  if (center_) center_->RegisterGrid(this);
}

// ---------------------------------------------------------------------------------
// Locks

void TCustomDBGridEh::BeginUpdate() { updateLock_.Begin(); }

void TCustomDBGridEh::EndUpdate() { updateLock_.End(); }

void TCustomDBGridEh::BeginLayout() {
  BeginUpdate();
  if (!layoutLock_.Locked() && columns_) columns_->BeginUpdate();
  layoutLock_.Begin();
}

void TCustomDBGridEh::EndLayout() {
  if (!layoutLock_.Locked()) return;
  auto done = Finally([&] {
    if (layoutLock_.Count() == 1 && columns_) columns_->EndUpdate();
    layoutLock_.End();
    EndUpdate();
  });
  if (layoutLock_.Count() == 1) {
    InternalLayout();
    UpdateFilterEditor(false);
    // Still under the lock, as when it was told: a size the bars change meanwhile waits
    // for the lock's end rather than laying the grid out again inside this.
    if (std::exchange(dataChangeHeld_, false) && dataLink_->Active()) DataChanged();
  }
}

void TCustomDBGridEh::UnlockLayout() {
  if (!layoutLock_.Locked()) return;
  if (layoutLock_.Count() == 1 && columns_) columns_->EndUpdate();
  layoutLock_.End();
  EndUpdate();
}

bool TCustomDBGridEh::AcquireLayoutLock() {
  if (updateLock_.Locked() || layoutLock_.Locked()) return false;
  BeginLayout();
  return true;
}

void TCustomDBGridEh::EndLayoutDeferred() {
  if (HandleAllocated()) {
    MSG m{};
    if (!PeekMessage(&m, Handle(), WM_DEFERRED_LAYOUT_EH, WM_DEFERRED_LAYOUT_EH, PM_NOREMOVE))
      PostMessage(Handle(), WM_DEFERRED_LAYOUT_EH, 0, 0);
  }
  UnlockLayout();
  EndUpdate();
}

void TCustomDBGridEh::WMDeferredLayout(TMessage&) {
  if (AcquireLayoutLock()) EndLayout();
  else EndLayoutDeferred();
}

void TCustomDBGridEh::LayoutChanged() {
  // The constructor's own settings come before any layout.
  if (!columns_ || !dataLink_ || !rowDetailPanel_) return;
  if (AcquireLayoutLock()) EndLayout();
}

// ---------------------------------------------------------------------------------
// Accessors

TDataSource* TCustomDBGridEh::GetDataSource() { return dataLink_ ? dataLink_->DataSource() : nullptr; }
TDataSource* TCustomDBGridEh::DataSource() const { return dataLink_ ? dataLink_->DataSource() : nullptr; }

int TCustomDBGridEh::DataToRawColumn(int ACol) const {
  return rowPanel_ && rowPanel_->Active() ? indicatorOffset_ : ACol + indicatorOffset_;
}

int TCustomDBGridEh::GetFieldCount() const { return dataLink_->MappedCount(); }

TField* TCustomDBGridEh::GetFields(int Index) const { return dataLink_->MappedField(Index); }

TField* TCustomDBGridEh::GetCurrentField() {
  const int i = GetCurrentColumnIndex();
  if (i < 0 || i >= columns_->Count()) return nullptr;
  return columns_->GetColumn(i)->Field();
}

int TCustomDBGridEh::GetCurrentColumnIndex() const {
  return rowPanel_ && rowPanel_->Active() ? rowPanelColumnIndex_ : RawToDataColumn(Col());
}

void TCustomDBGridEh::SetCurrentColumnIndex(int Value) { MoveToColumn(Value, 0, false); }

TColumnEh* TCustomDBGridEh::FindColumnByFieldName(const AnsiString& Name) {
  for (int i = 0; i < columns_->Count(); ++i)
    if (AnsiCompareText(columns_->GetColumn(i)->FieldName(), Name) == 0) return columns_->GetColumn(i);
  return nullptr;
}

TColumnEh* TCustomDBGridEh::ColumnByFieldName(const AnsiString& Name) {
  TColumnEh* c = FindColumnByFieldName(Name);
  if (!c) RaiseDataGridError(Format(SFieldNameNotFound, {Name}));
  return c;
}

bool TCustomDBGridEh::AnyColumnHidesDuplicates() {
  for (int i = 0; i < columns_->Count(); ++i)
    if (columns_->GetColumn(i)->HideDuplicates()) return true;
  return false;
}

void TCustomDBGridEh::RebuildSortMarkedColumns() {
  sortMarkedColumns_->Clear();
  for (int i = 0; i < columns_->Count(); ++i) {
    TColumnEh* c = columns_->GetColumn(i);
    const int k = c->Title()->SortIndex();
    if (k <= 0) continue;
    if (sortMarkedColumns_->Count() < k) sortMarkedColumns_->SetCount(k);
    sortMarkedColumns_->SetItems(k - 1, c);
  }
  // Gaps left by indexes that skip a number are closed.
  sortMarkedColumns_->Pack();
}

void TCustomDBGridEh::UpdateGroupIndent() {
  groupIndent_ = dataGrouping_ && dataGrouping_->IsGroupingActive() ? 18 * dataGrouping_->ActiveGroupLevelCount() : 0;
}

bool TCustomDBGridEh::IsFirstVisibleRawColumn(int ACol) const {
  const int dataCol = RawToDataColumn(ACol);
  return dataCol >= 0 && dataCol < columns_->Count() && IsFirstVisibleColumn(columns_->GetColumn(dataCol));
}

int TCustomDBGridEh::AddGroupIndent(TColumnEh* Column, int AWidth) {
  if (IsFirstVisibleColumn(Column)) return AWidth + groupIndent_;
  return AWidth;
}

int TCustomDBGridEh::RemoveGroupIndent(TColumnEh* Column, int AWidth) {
  if (IsFirstVisibleColumn(Column)) return AWidth - groupIndent_;
  return AWidth;
}

bool TCustomDBGridEh::BorrowCanvasDC() {
  if (HandleAllocated() || canvasDCBorrowed_ || Canvas()->HandleAllocated()) return false;
  borrowedDC_ = GetDC(nullptr);
  Canvas()->SetHandle(borrowedDC_);
  canvasDCBorrowed_ = true;
  return true;
}

void TCustomDBGridEh::ReturnCanvasDC() {
  if (!canvasDCBorrowed_) return;
  Canvas()->SetHandle(nullptr);
  ReleaseDC(nullptr, borrowedDC_);
  borrowedDC_ = nullptr;
  canvasDCBorrowed_ = false;
}

int TCustomDBGridEh::CalcDefaultRowHeight() {
  const bool borrowed = BorrowCanvasDC();
  Canvas()->Font()->Assign(Font());
  const int th = Canvas()->TextHeight("Wg");
  if (borrowed) ReturnCanvasDC();
  return th + 1 + (Flat() ? 0 : 2) + (options_.Contains(dgRowLines) ? GridLineWidth() : 0);
}

int TCustomDBGridEh::CalcTitleLineHeight() {
  const bool borrowed = BorrowCanvasDC();
  Canvas()->Font()->Assign(titleFont_);
  const int th = Canvas()->TextHeight("Wg");
  if (borrowed) ReturnCanvasDC();
  return th + 4 + (Flat() ? 0 : 1);
}

int TCustomDBGridEh::CalcIndicatorWidth() {
  const int base = options_.Contains(dgIndicator) ? 11 : 0;
  TDataSet* ds = dataLink_ ? dataLink_->DataSet() : nullptr;
  if (!optionsEh_.Contains(dghShowRecNo) || !ds) return base;
  const int count = dataLink_->Active() ? ds->RecordCount() : 0;
  const AnsiString digits = StringOfChar('0', static_cast<int>(IntToStr(count).size()));
  const bool borrowed = BorrowCanvasDC();
  Canvas()->Font()->Assign(Font());
  Canvas()->Font()->SetSize(Font()->Size() - 1);
  const int w = (base == 0 ? 2 : base) + Canvas()->TextWidth(digits);
  if (borrowed) ReturnCanvasDC();
  return std::max(11, w + 2);
}

// ---------------------------------------------------------------------------------
// Options

void TCustomDBGridEh::SyncColumnResizeOptions(TDBGridOptions NewOptions, TDBGridEhOptions& NewOptionsEh) {
  const TDBGridEhOptions both{dghColumnResize, dghColumnMove};
  if (NewOptions.Contains(dgColumnResize) && !options_.Contains(dgColumnResize)) {
    optionsEh_ += both;
  } else if (!NewOptions.Contains(dgColumnResize) && options_.Contains(dgColumnResize)) {
    optionsEh_ -= both;
  } else {
    const bool bothNew = both <= NewOptionsEh, bothNow = both <= optionsEh_;
    if (bothNew && !bothNow) options_.Include(dgColumnResize);
    else if (!bothNew && bothNow) options_.Exclude(dgColumnResize);
  }
  if (NewOptions == options_ && options_.Contains(dgColumnResize) && NewOptionsEh == optionsEh_) {
    optionsEh_ += both;
    NewOptionsEh += both;
  }
  TGridOptionsEh base = TCustomGridEh::Options();
  if (NewOptionsEh.Contains(dghColumnResize)) base.Include(goColSizing);
  else base.Exclude(goColSizing);
  if (NewOptionsEh.Contains(dghColumnMove)) base.Include(goColMoving);
  else base.Exclude(goColMoving);
  TCustomGridEh::SetOptions(base);
}

void TCustomDBGridEh::SetOptions(TDBGridOptions Value) {
  if (Value == options_) return;
  TGridOptionsEh base;
  if (optionsEh_.Contains(dghExtendVertLines)) base.Include(goExtendVertLines);
  if (rowSizingAllowed_) base.Include(goRowSizing);
  if (Value.Contains(dgColLines)) base += TGridOptionsEh{goFixedVertLine, goVertLine};
  if (Value.Contains(dgRowLines)) base += TGridOptionsEh{goFixedHorzLine, goHorzLine};
  if (Value.Contains(dgTabs)) base.Include(goTabs);
  if (Value.Contains(dgRowSelect)) {
    base.Include(goRowSelect);
    Value.Exclude(dgEditing);
    Value.Exclude(dgAlwaysShowEditor);
  }
  if (Value.Contains(dgEditing)) base.Include(goEditing);
  if (Value.Contains(dgAlwaysShowEditor)) base.Include(goAlwaysShowEditor);
  TCustomGridEh::SetOptions(base);
  if (options_.Contains(dgMultiSelect) && !Value.Contains(dgMultiSelect)) ClearSelection();
  // The grid's own OptionsEh goes in, so that what the coupling adds to it counts.
  if (!IsLoading()) SyncColumnResizeOptions(Value, optionsEh_);
  const TDBGridOptions relayout{dgEditing,  dgAlwaysShowEditor, dgTitles,    dgIndicator,
                                dgColLines, dgRowLines,         dgRowSelect, dgAlwaysShowSelection};
  const bool changed = (Value * relayout) != (options_ * relayout);
  options_ = Value;
  if (changed) LayoutChanged();
  if (EditorMode()) InvalidateEditors();
}

void TCustomDBGridEh::SetOptionsEh(TDBGridEhOptions Value) {
  if (Value == optionsEh_) return;
  if (optionsEh_.Contains(dghMultiSortMarking) && !Value.Contains(dghMultiSortMarking)) {
    for (int i = sortMarkedColumns_->Count() - 1; i >= 1; --i)
      sortMarkedColumns_->Items(i)->Title()->SetSortMarker(smNoneEh);
  }
  if (!IsLoading()) SyncColumnResizeOptions(options_, Value);
  TGridOptionsEh base = TCustomGridEh::Options();
  if (Value.Contains(dghExtendVertLines)) base.Include(goExtendVertLines);
  else base.Exclude(goExtendVertLines);
  TCustomGridEh::SetOptions(base);
  const bool autoFitRowsChanged = Value.Contains(dghAutoFitRowHeight) != optionsEh_.Contains(dghAutoFitRowHeight);
  optionsEh_ = Value;
  if (autoFitRowsChanged) GroupingStructureChanged();
  LayoutChanged();
}

void TCustomDBGridEh::SetAutoFitColWidths(bool Value) {
  if (autoFitColWidths_ == Value) return;
  autoFitColWidths_ = Value;
  if (ComponentState().Contains(csDesigning)) return;
  if (Value) {
    if (!IsLoading())
      for (int i = 0; i < columns_->Count(); ++i)
        columns_->GetColumn(i)->AutoFitBaseWidth = columns_->GetColumn(i)->Width();
    SetScrollBars(ssNone);
  } else {
    columns_->BeginUpdate();
    {
      auto done = Finally([&] { columns_->EndUpdate(); });
      for (int i = 0; i < columns_->Count(); ++i)
        columns_->GetColumn(i)->SetWidth(columns_->GetColumn(i)->AutoFitBaseWidth);
    }
    SetScrollBars(ssHorizontal);
  }
  if (Value && LeftCol() != FixedCols() && FixedCols() < ColCount()) SetLeftCol(FixedCols());
  LayoutChanged();
}

void TCustomDBGridEh::SetDrawGraphicData(bool Value) {
  if (drawGraphicData_ == Value) return;
  drawGraphicData_ = Value;
  if (HandleAllocated()) Invalidate();
}

void TCustomDBGridEh::SetDrawMemoText(bool Value) {
  if (drawMemoText_ == Value) return;
  drawMemoText_ = Value;
  if (HandleAllocated()) Invalidate();
}

void TCustomDBGridEh::SetEditButtonsShowOptions(TEditButtonsShowOptionsEh Value) {
  if (editButtonsShowOptions_ == Value) return;
  editButtonsShowOptions_ = Value;
  if (HandleAllocated()) Invalidate();
}

void TCustomDBGridEh::SetEvenRowColor(TColor Value) {
  const TColor old = EvenRowColor();
  evenRowColorAssigned_ = true;
  evenRowColor_ = Value;
  if (old != Value && HandleAllocated()) Invalidate();
}

void TCustomDBGridEh::SetOddRowColor(TColor Value) {
  const TColor old = OddRowColor();
  oddRowColorAssigned_ = true;
  oddRowColor_ = Value;
  if (old != Value && HandleAllocated()) Invalidate();
}

void TCustomDBGridEh::SetFooterColor(TColor Value) {
  if (!IsLoading()) SetParentColor(false);
  footerColor_ = Value;
  if (footerRowCount_ > 0 && HandleAllocated()) Invalidate();
}

void TCustomDBGridEh::SetFooterRowCount(int Value) {
  if (Value == footerRowCount_ || Value < 0) return;
  footerRowCount_ = Value;
  AcquireMemTable();
  LayoutChanged();
}

void TCustomDBGridEh::SetFrozenCols(int Value) {
  if (Value == frozenCols_ || Value < 0) return;
  frozenCols_ = Value;
  LayoutChanged();
}

void TCustomDBGridEh::SetMinAutoFitWidth(int Value) {
  minAutoFitWidth_ = Value;
  LayoutChanged();
}

void TCustomDBGridEh::SetRowHeight(int Value) {
  if (Value == rowHeight_) return;
  rowHeight_ = std::max(0, Value);
  LayoutChanged();
  GroupingStructureChanged();
}

void TCustomDBGridEh::SetRowLines(int Value) {
  if (Value == rowLines_) return;
  rowLines_ = std::max(0, Value);
  LayoutChanged();
  GroupingStructureChanged();
}

void TCustomDBGridEh::SetRowSizingAllowed(bool Value) {
  if (Value == rowSizingAllowed_) return;
  rowSizingAllowed_ = Value;
  TGridOptionsEh base = TCustomGridEh::Options();
  if (Value) base.Include(goRowSizing);
  else base.Exclude(goRowSizing);
  TCustomGridEh::SetOptions(base);
}

void TCustomDBGridEh::SetTitleHeight(int Value) {
  titleHeight_ = Value;
  LayoutChanged();
}

void TCustomDBGridEh::SetTitleLines(int Value) {
  titleLines_ = Value;
  LayoutChanged();
}

void TCustomDBGridEh::SetUseMultiTitle(bool Value) {
  useMultiTitle_ = Value;
  LayoutChanged();
}

void TCustomDBGridEh::SetVTitleMargin(int Value) {
  vTitleMargin_ = Value;
  LayoutChanged();
}

void TCustomDBGridEh::SetContraColCountEh(int Value) {
  contraColCountProp_ = std::max(0, Value);
  LayoutChanged();
}

void TCustomDBGridEh::SetTitleImages(TCustomImageList* Value) {
  if (titleImages_) titleImages_->UnRegisterChanges(titleImagesChangeLink_);
  titleImages_ = Value;
  if (Value) {
    Value->RegisterChanges(titleImagesChangeLink_);
    Value->FreeNotification(this);
  }
  LayoutChanged();
}

void TCustomDBGridEh::TitleImagesChanged(TObject* Sender) {
  if (Sender == titleImages_ && HandleAllocated()) Invalidate();
}

void TCustomDBGridEh::TitleFontChanged(TObject*) {
  if (!copyingParentFont_ && !IsLoading()) SetParentFont(false);
  if (options_.Contains(dgTitles)) LayoutChanged();
}

void TCustomDBGridEh::FooterFontChanged(TObject*) {
  if (!copyingParentFont_ && !IsLoading()) SetParentFont(false);
  if (footerRowCount_ > 0) LayoutChanged();
}

void TCustomDBGridEh::SumListChanged(TObject*) {
  if (footerRowCount_ > 0 && HandleAllocated()) Invalidate();
}

void TCustomDBGridEh::SumListRecalcAll(TObject*) {
  if (OnSumListRecalcAll) OnSumListRecalcAll(sumList_);
}

void TCustomDBGridEh::SumListAfterRecalcAll(TObject*) {
  if (OnSumListAfterRecalcAll) OnSumListAfterRecalcAll(sumList_);
}

void TCustomDBGridEh::SetDataSource(TDataSource* Value) {
  if (Value == DataSource()) return;
  ClearSelection();
  dataLink_->SetDataSource(Value);
  if (Value) Value->FreeNotification(this);
  LinkActive(dataLink_->Active());
}

// ---------------------------------------------------------------------------------
// Data changes

void TCustomDBGridEh::DataChanged() {
  if (!HandleAllocated() || inFooterRecalc_) return;
  if (rowDetailPanel_->Visible() && dataLink_->Active()) rowDetailPanel_->SetVisible(false);
  if (ComponentState().Contains(csDesigning) && sumList_->Active()) {
    inFooterRecalc_ = true;
    auto done = Finally([&] { inFooterRecalc_ = false; });
    SumListRecalcAll(sumList_);
  }
  const int w = CalcIndicatorWidth();
  if (w != indicatorWidth_) {
    indicatorWidth_ = w;
    pendingWidthChange_ = true;
    LayoutChanged();
  } else {
    UpdateRowCount();
  }
  const bool vertShown = vertScrollBar_->IsShown();
  UpdateVertScrollBar();
  if (vertShown != vertScrollBar_->IsShown() && autoFitColWidths_ && !ComponentState().Contains(csDesigning))
    EndLayoutDeferred();
  SyncCurrentRow();
  InvalidateEditors();
  ValidateRect(Handle(), nullptr);
  Invalidate();
}

void TCustomDBGridEh::MapColumnsToFields() {
  if (columns_->IsCustomized()) {
    dataLink_->SetColumnMapping(true);
    for (int i = 0; i < columns_->Count(); ++i) dataLink_->MapFieldByName(columns_->GetColumn(i)->FieldName());
  } else {
    dataLink_->SetColumnMapping(false);
    TDataSet* ds = dataLink_->DataSet();
    if (!ds) return;
    for (int i = 0; i < ds->FieldCount(); ++i) {
      TField* f = ds->Fields()->Fields(i);
      if (f->Visible()) dataLink_->MapFieldByName(f->FieldName());
    }
  }
}

// ---------------------------------------------------------------------------------
// Column widths and order from the base grid

void TCustomDBGridEh::ColWidthsChanged() {
  stFilter_->LockUpdate();
  auto done = Finally([&] { stFilter_->UnlockUpdate(); });
  if ((dataLink_->Active() || columns_->IsCustomized()) && AcquireLayoutLock()) {
    auto endLayout = Finally([&] { EndLayout(); });
    TCustomGridEh::ColWidthsChanged();
    const bool fit = autoFitColWidths_ && !ComponentState().Contains(csDesigning);
    const int last = std::min(FullColCount(), columns_->Count() + indicatorOffset_);
    for (int c = indicatorOffset_; c < last; ++c) {
      TColumnEh* col = columns_->GetColumn(c - indicatorOffset_);
      const int w = RemoveGroupIndent(col, ColWidths(c));
      const int clamped = AddGroupIndent(col, col->ClampWidth(w));
      if (clamped != ColWidths(c)) SetColWidths(c, clamped);
    }
    for (int c = indicatorOffset_; c < last; ++c) {
      TColumnEh* col = columns_->GetColumn(c - indicatorOffset_);
      if (!col->Visible()) continue;
      const int gw = RemoveGroupIndent(col, ColWidths(c));
      if (!fit) {
        col->SetWidth(gw);
        continue;
      }
      if (gw == col->Width()) continue;
      if (optionsEh_.Contains(dghResizeWholeRightPart)) {
        // The columns to the right take the change in proportion and never vanish.
        const int delta = gw - col->Width();
        if (col->AutoFitColWidth()) {
          if (col->Width() != 0) col->AutoFitBaseWidth = MulDiv(gw, col->AutoFitBaseWidth, col->Width());
        } else {
          col->SetWidth(gw);
        }
        const int vi = visibleColumns_->IndexOf(col);
        int s = 0;
        for (int k = vi + 1; k < visibleColumns_->Count(); ++k)
          if (visibleColumns_->Items(k)->AutoFitColWidth()) s += visibleColumns_->Items(k)->Width();
        for (int k = vi + 1; k < visibleColumns_->Count() && s != 0; ++k) {
          TColumnEh* r = visibleColumns_->Items(k);
          if (!r->AutoFitColWidth()) continue;
          r->AutoFitBaseWidth = MulDiv(s - delta, r->AutoFitBaseWidth, s);
          if (r->AutoFitBaseWidth <= 0) r->AutoFitBaseWidth = 1;
        }
        continue;
      }
      const int vi = visibleColumns_->IndexOf(col);
      if (vi < 0) continue;
      if (col->AutoFitColWidth()) {
        const int base = col->AutoFitBaseWidth;
        if (col->Width() != 0) col->AutoFitBaseWidth = MulDiv(base, gw, col->Width());
        if (vi < visibleColumns_->Count() - 1) {
          TColumnEh* next = visibleColumns_->Items(vi + 1);
          next->AutoFitBaseWidth += base - col->AutoFitBaseWidth;
          if (next->AutoFitBaseWidth < 0) next->AutoFitBaseWidth = 0;
        }
      } else {
        col->SetWidth(gw);
      }
    }
  } else {
    TCustomGridEh::ColWidthsChanged();
  }
  InvalidateEditors();
  rowHeightsUpdatePending_ = true;
  if (OnColWidthsChanged) OnColWidthsChanged(this);
  UpdateHorzScrollBar();
}

void TCustomDBGridEh::ColumnMoved(int FromIndex, int ToIndex) {
  stFilter_->LockUpdate();
  const int from = RawToDataColumn(FromIndex), to = RawToDataColumn(ToIndex);
  auto done = Finally([&] { stFilter_->UnlockUpdate(); });
  if (from >= 0 && from < columns_->Count() && to >= 0 && to < columns_->Count()) {
    columns_->GetColumn(from)->SetIndex(to);
    if (OnColumnMoved) OnColumnMoved(this, from, to);
  }
}

// ---------------------------------------------------------------------------------
// In-place editing decisions

TInplaceEdit* TCustomDBGridEh::CreateInplaceEditor() { return new TDBGridInplaceEdit(this); }

void TCustomDBGridEh::SetEditorText(int, int, const AnsiString& Value) {
  EditText = Value;
  if (auto* e = dynamic_cast<TDBGridInplaceEdit*>(InplaceEditor())) e->EditorTextChanged();
}

bool TCustomDBGridEh::EditorKeyAllowed(char Key) {
  const int i = GetCurrentColumnIndex();
  TColumnEh* c = i >= 0 && i < columns_->Count() ? columns_->GetColumn(i) : nullptr;
  if (dataLink_->Active() && c && c->Field()) {
    if (c->HasKeyList()) return true;
    return c->Field()->IsValidChar(Key);
  }
  return false;
}

bool TCustomDBGridEh::FieldCanModify(TField* Field) {
  if (Field->FieldKind() == fkLookup) {
    TDataSet* ds = Field->DataSet();
    if (Field->KeyFields().empty() || !ds) return false;
    TList keys;
    ds->GetFieldList(&keys, Field->KeyFields());
    return keys.Count() > 0 && AllFieldsModifiable(&keys);
  }
  return Field->CanModify();
}

bool TCustomDBGridEh::BeginCellEdit() {
  bool answer = false;
  if (readOnly_ || !dataLink_->Active() || dataLink_->ReadOnly()) return answer;
  const int i = GetCurrentColumnIndex();
  TColumnEh* c = i >= 0 && i < columns_->Count() ? columns_->GetColumn(i) : nullptr;
  if (!c || c->ReadOnly()) return answer;
  TField* f = c->Field();
  if (!f || !FieldCanModify(f)) return answer;
  const bool blobOk = !f->IsBlob() || static_cast<bool>(f->OnSetText) ||
                      (drawMemoText_ && (f->DataType() == ftMemo || f->DataType() == ftOraClob));
  if (!blobOk || !c->CanModify(false)) return answer;
  dataLink_->Edit();
  answer = dataLink_->Editing();
  if (answer) dataLink_->SetEditorModified();
  return answer;
}

bool TCustomDBGridEh::EditorMayModify() {
  const int i = GetCurrentColumnIndex();
  if (i >= 0 && i < columns_->Count() && columns_->GetColumn(i)->GetColumnType() == ckCheckBox) return false;
  if (incSearching_) return false;
  return BeginCellEdit();
}

bool TCustomDBGridEh::EditorMayShow() {
  if (layoutLock_.Locked() || !TCustomGridEh::EditorMayShow()) return false;
  // A group row has no cell of its own: an editor there would write into the first
  // record of the group (a typed keypad "*" among them).
  if (GroupingActive() && currentGroupNode_ && currentGroupNode_->IsGroup()) {
    HideEditor();
    return false;
  }
  const int i = GetCurrentColumnIndex();
  const bool forbidBySelection = selection_->SelectionType() != gstNon && optionsEh_.Contains(dghClearSelection) &&
                                 allowedSelections_.Contains(gstRectangle);
  const bool ok = i >= 0 && i < columns_->Count() && columns_->GetColumn(i)->TextEditingAllowed() &&
                  !forbidBySelection && !incSearching_;
  if (!ok) HideEditor();
  return ok;
}

int TCustomDBGridEh::EditorMaxLength() {
  const int i = GetCurrentColumnIndex();
  if (i < 0 || i >= columns_->Count()) return 0;
  TColumnEh* c = columns_->GetColumn(i);
  TField* f = c->Field();
  if (c->HasKeyList() || !f || (f->DataType() != ftString && f->DataType() != ftWideString)) return 0;
  return f->Size();
}

AnsiString TCustomDBGridEh::EditorMaskFor(int ACol, int) {
  const int i = rowPanel_->Active() ? GetCurrentColumnIndex() : RawToDataColumn(ACol);
  return i >= 0 && i < columns_->Count() ? columns_->GetColumn(i)->GetEditMask() : AnsiString();
}

AnsiString TCustomDBGridEh::EditorTextFor(int ACol, int) {
  const int i = rowPanel_->Active() ? GetCurrentColumnIndex() : RawToDataColumn(ACol);
  if (!dataLink_->Active() || i < 0 || i >= columns_->Count()) return AnsiString();
  return columns_->GetColumn(i)->GetEditorText();
}

bool TCustomDBGridEh::ShouldAlwaysShowEditor() { return options_.Contains(dgAlwaysShowEditor) && !filterEditorActive_; }

bool TCustomDBGridEh::IsFilterEditorMode() { return filterEditorActive_ && selection_->SelectionType() == gstNon; }

bool TCustomDBGridEh::ColumnEditable(int DataCol) {
  if (DataCol < 0 || DataCol >= columns_->Count()) return false;
  return columns_->GetColumn(DataCol)->CanModify(false) && options_.Contains(dgEditing);
}

bool TCustomDBGridEh::AcquireFocus() {
  bool result = true;
  if (AcquireFocusEnabled && CanFocus() && !ComponentState().Contains(csDesigning)) {
    SetFocus();
    auto has = [this] {
      HWND f = GetFocus();
      return (HandleAllocated() && f == Handle()) ||
             (InplaceEditor() && InplaceEditor()->HandleAllocated() && f == InplaceEditor()->Handle()) ||
             (filterEditor_ && filterEditor_->HandleAllocated() && f == filterEditor_->Handle());
    };
    result = has();
    if (!result && Screen && Screen->ActiveForm() && Screen->ActiveForm()->FormStyle() == fsMDIForm) {
      ::SetFocus(Handle());
      result = has();
    }
  }
  return result;
}

bool TCustomDBGridEh::ConfirmDelete() {
  const AnsiString msg = selectedRows_->Count() < 2 ? SDeleteRecordQuestion : SDeleteMultipleRecordsQuestion;
  HWND focused = GetFocus();
  bool answer = true;
  if (options_.Contains(dgConfirmDelete)) answer = MessageDlg(msg, mtConfirmation, mbOKCancel, 0) != mrCancel;
  if (GetFocus() != focused && focused) ::SetFocus(focused);
  return answer;
}

void TCustomDBGridEh::ClearSelection() {
  if (options_.Contains(dgMultiSelect) && selectedRows_) selectedRows_->RemoveAll();
  selectingFromAnchor_ = false;
  if (selection_ && selection_->SelectionType() != gstNon) {
    selection_->Clear();
    if (HandleAllocated()) Invalidate();
    InvalidateEditors();
  }
}

// ---------------------------------------------------------------------------------
// Operations that only fire their events

void TCustomDBGridEh::CellClick(TColumnEh* Column) {
  if (OnCellClick) OnCellClick(Column);
}
void TCustomDBGridEh::CheckTitleButton(int ACol, bool& Enabled) {
  TColumnEh* c = ACol >= 0 && ACol < columns_->Count() ? columns_->GetColumn(ACol) : nullptr;
  if (OnCheckButton) OnCheckButton(this, ACol, c, Enabled);
}
void TCustomDBGridEh::ColEnter() {
  ActivateColumnIme();
  if (OnColEnter) OnColEnter(this);
}
void TCustomDBGridEh::ColExit() {
  if (OnColExit) OnColExit(this);
}
void TCustomDBGridEh::TitleBtnClick(int ACol, TColumnEh* Column) {
  if (OnTitleBtnClick) OnTitleBtnClick(this, ACol, Column);
}
void TCustomDBGridEh::TitleClick(TColumnEh* Column) {
  if (OnTitleClick) OnTitleClick(Column);
}
void TCustomDBGridEh::EditButtonClick() {
  if (OnEditButtonClick) OnEditButtonClick(this);
}
void TCustomDBGridEh::DrawColumnCell(const TRect& Rect, int DataCol, TColumnEh* Column, TGridDrawState State) {
  if (OnDrawColumnCell) OnDrawColumnCell(this, Rect, DataCol, Column, State);
}
void TCustomDBGridEh::DrawDataCell(const TRect& Rect, TField* Field, TGridDrawState State) {
  if (OnDrawDataCell) OnDrawDataCell(this, Rect, Field, State);
}
void TCustomDBGridEh::GetCellParams(TColumnEh* Column, TFont* AFont, TColor& Background, TGridDrawState State) {
  if (OnGetCellParams) OnGetCellParams(this, Column, AFont, Background, State);
}
void TCustomDBGridEh::GetFooterParams(int DataCol, int Row, TColumnEh* Column, TFont* AFont, TColor& Background,
                                      TAlignment& Alignment, TGridDrawState State, AnsiString& Text) {
  if (OnGetFooterParams) OnGetFooterParams(this, DataCol, Row, Column, AFont, Background, Alignment, State, Text);
}

void TCustomDBGridEh::SortMarkingChanged() {
  if (!optionsEh_.Contains(dghAutoSortMarking)) return;
  if (OnSortMarkingChanged) OnSortMarkingChanged(this);
  else DefaultApplySorting();
}

void TCustomDBGridEh::DefaultApplyFilter() {
  if (!center_) return;
  BeginUpdateLock();
  auto unlock = Finally([this] { EndUpdateLock(); });
  center_->ApplyFilter(this);
}

void TCustomDBGridEh::DefaultApplySorting() {
  if (center_) center_->ApplySorting(this);
}

void TCustomDBGridEh::IndicatorTitleMouseDown(TGridCoord Cell, TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (OnIndicatorTitleMouseDown) OnIndicatorTitleMouseDown(this, Cell, Button, Shift, X, Y);
  else DefaultIndicatorTitleMouseDown(Cell, Button, Shift, X, Y);
}

// ---------------------------------------------------------------------------------
// Row heights (used by the grouping and the detail panel)

int TCustomDBGridEh::GetDataRowHeight(int DataRow) {
  if (!dataLink_->Active()) return defaultRowHeight_;
  // Measuring may happen while a row is selected for drawing: that selection stays.
  const int outerRecord = savedActiveRecord_;
  TGroupDataTreeNodeEh* outerNode = drawingGroupNode_;
  SelectRecordForRow(DataRow);
  auto done = Finally([&] {
    RestoreActiveRecord();
    savedActiveRecord_ = outerRecord;
    drawingGroupNode_ = outerNode;
  });
  if (GroupingActive() && dataGrouping_->Tree()->FlatNodeCount() > 0)
    if (TGroupDataTreeNodeEh* node = dataGrouping_->Tree()->GetFlatNode(DataRow)) return node->GetRowHeight();
  return CalcAutoRowHeight();
}

int TCustomDBGridEh::CalcAutoRowHeight() {
  int h = 0;
  for (int i = 0; i < visibleColumns_->Count(); ++i) h = std::max(h, visibleColumns_->Items(i)->CalcRowHeight());
  if (OnGetRowHeight) OnGetRowHeight(this, h);
  return h;
}

void TCustomDBGridEh::ApplyRowHeight(int DataRow) {
  int h = GetDataRowHeight(DataRow);
  if (rowDetailPanel_->Active() && rowDetailPanel_->Visible() && IsActiveRow(DataRow)) h += rowDetailPanel_->Height();
  const int row = DataRow + GetTopDataOffset();
  if (row >= 0 && row < RowCount()) SetRowHeights(row, h);
}

void TCustomDBGridEh::UpdateAllRowHeights() {
  if (dataLink_->Active() && memTable_ && !memTable_->MemTableIsTreeList()) {
    // Each row of an in-memory table has the height its record (or group row) needs.
    BeginUpdateLock();
    auto done = Finally([&] { EndUpdateLock(); });
    const int rows = std::min(GetDataRowCount(), RowCount() - GetTopDataOffset());
    for (int i = 0; i < rows; ++i) ApplyRowHeight(i);
    return;
  }
  if (RowCount() > GetTopDataOffset()) SetRowHeights(GetTopDataOffset(), defaultRowHeight_);
  UpdateRowCount();
  UpdateVertScrollBar();
}

void TCustomDBGridEh::GroupingStructureChanged() {
  if (IsLoading()) return;
  if (GroupingActive()) dataGrouping_->Tree()->UpdateRowHeights();
  UpdateAllRowHeights();
}

bool TCustomDBGridEh::GetCurrentRowHighlight(TColumnEh*, int ARow, TFont* AFont, TColor& Background,
                                             TGridDrawState State) {
  const bool current = ARow == Row();
  const bool focused = IsGridFocused();
  if (!(State.Contains(gdSelected) || current)) return false;
  if (!(options_.Contains(dgAlwaysShowSelection) || current ||
        (HandleAllocated() && GetFocus() == Handle() && optionsEh_.Contains(dghHighlightFocus))))
    return false;
  if (layoutLock_.Locked()) return false;
  if (focused) {
    Background = clHighlight;
    if (AFont) AFont->SetColor(clHighlightText);
  } else if (current) {
    Background = clBtnShadow;
    if (AFont) AFont->SetColor(clHighlightText);
  } else {
    Background = clBtnFace;
  }
  return true;
}

bool TCustomDBGridEh::IsThemedDrawing(bool Flag) { return ThemesActive() && !Flat() && Flag; }

// ---------------------------------------------------------------------------------
// Messages

void TCustomDBGridEh::Dispatch(TMessage& Message) {
  if (DispatchOwnMessage(Message)) return;
  switch (Message.Msg) {
    case WM_DEFERRED_LAYOUT_EH: WMDeferredLayout(Message); break;
    case WM_VSCROLL: WMVScroll(Message); break;
    case WM_SIZE: WMSize(Message); break;
    case WM_RBUTTONUP: WMRButtonUp(static_cast<TWMMouse&>(Message)); break;
    default: TCustomGridEh::Dispatch(Message);
  }
}

void TCustomDBGridEh::WMRButtonUp(TWMMouse& Message) {
  TCustomGridEh::Dispatch(Message);
  TGridCoord cell = CellAtClientPoint(Message.XPos(), Message.YPos());
  const int dataCol = RawToDataColumn(cell.X);
  if (dataCol < 0 || dataCol >= columns_->Count() || cell.Y < 0) return;
  TPopupMenu* menu = columns_->GetColumn(dataCol)->PopupMenu();
  if (!menu || !menu->AutoPopup()) return;
  CancelMouseOperation();
  menu->SetPopupComponent(this);
  TPoint p = ClientToScreen(TPoint(Message.XPos(), Message.YPos()));
  menu->Popup(p.X, p.Y);
  Message.Result = 1;
}

void TCustomDBGridEh::CreateWnd() {
  BeginUpdate();
  {
    auto done = Finally([&] { EndUpdate(); });
    TCustomGridEh::CreateWnd();
  }
  editButtonWidth_ = Flat() ? FlatEditButtonWidth : GetSystemMetrics(SM_CXVSCROLL);
  if (defaultRowHeight_ > static_cast<int>(std::nearbyint(editButtonWidth_ * 3.0 / 2)))
    editButtonHeight_ = ButtonHeightFromWidth(editButtonWidth_, Flat());
  else editButtonHeight_ = defaultRowHeight_;
  if (autoFitColWidths_ || rowPanel_->Active()) {
    LayoutChanged();
  } else if (!layoutLock_.Locked() && !IsLoading()) {
    ApplyColumnWidths();
    UpdateRowCount();
    SyncCurrentRow();
  }
  UpdateVertScrollBar();
  savedImeName_ = ImeName();
  savedImeMode_ = ImeMode();
}

// ---------------------------------------------------------------------------------
// Components

void TCustomDBGridEh::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomGridEh::Notification(AComponent, Operation);
  if (Operation != opRemove || !columns_) return;
  if (Is<TPopupMenu>(AComponent)) {
    if (indicatorTitle_ && indicatorTitle_->DropdownMenu() == AComponent) indicatorTitle_->SetDropdownMenu(nullptr);
    for (int i = 0; i < columns_->Count(); ++i)
      if (columns_->GetColumn(i)->PopupMenu() == AComponent) columns_->GetColumn(i)->SetPopupMenu(nullptr);
  } else if (Is<TCustomImageList>(AComponent)) {
    if (titleImages_ == AComponent) titleImages_ = nullptr;
    for (int i = 0; i < columns_->Count(); ++i)
      if (columns_->GetColumn(i)->ImageList() == AComponent) columns_->GetColumn(i)->SetImageList(nullptr);
  } else if (Is<TScrollBar>(AComponent)) {
    if (vertScrollBar_ && vertScrollBar_->ExtScrollBar() == AComponent) vertScrollBar_->SetExtScrollBar(nullptr);
    else if (horzScrollBar_ && horzScrollBar_->ExtScrollBar() == AComponent) horzScrollBar_->SetExtScrollBar(nullptr);
  } else if (Is<TDataSource>(AComponent)) {
    for (int i = 0; i < columns_->Count(); ++i)
      if (columns_->GetColumn(i)->DropDownBox()->ListSource() == AComponent)
        columns_->GetColumn(i)->DropDownBox()->SetListSource(nullptr);
    if (DataSource() == AComponent) SetDataSource(nullptr);
  } else if (dataLink_ && Is<TField>(AComponent)) {
    bool bound = false;
    BeginLayout();
    {
      auto undo = OnFailure([&] { EndLayoutDeferred(); });
      for (int i = 0; i < columns_->Count(); ++i) {
        TColumnEh* c = columns_->GetColumn(i);
        if (c->field_ == AComponent) {
          c->SetField(nullptr);
          c->field_ = nullptr;
          bound = true;
        }
      }
    }
    TDataSet* ds = dataLink_->DataSet();
    if (bound && ds && !ds->ControlsDisabled()) EndLayout();
    else EndLayoutDeferred();
  } else if (dataLink_ && Is<TDataSet>(AComponent)) {
    AcquireMemTable();
    if (memTable_) UpdateRowCount();
    LayoutChanged();
  }
}

void TCustomDBGridEh::Loaded() {
  TCustomGridEh::Loaded();
  TDBGridEhOptions eh = optionsEh_;
  SyncColumnResizeOptions(options_, eh);
  if (columns_->Count() > 0) {
    if (autoFitColWidths_ && !ComponentState().Contains(csDesigning)) {
      columns_->BeginUpdate();
      for (int i = 0; i < columns_->Count(); ++i)
        columns_->GetColumn(i)->AutoFitBaseWidth = columns_->GetColumn(i)->Width();
      columns_->EndUpdate();
      SetScrollBars(ssNone);
    }
    RebuildSortMarkedColumns();
  }
  if (DataSource()) sumList_->ActivateAfterLoad();
  LayoutChanged();
  EndLayoutDeferred();
  dataGrouping_->ResolveColumnNames();
}

void TCustomDBGridEh::GetChildren(const std::function<void(TComponent*)>& Proc, TComponent*) {
  if (rowDetailData_) Proc(rowDetailData_);
}
