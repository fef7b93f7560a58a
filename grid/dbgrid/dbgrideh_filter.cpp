// The grid's side of the title filter and the indicator-title menu: what the services
// read of the grid and its columns, applying and clearing the column filters, and the
// menu a press on the indicator title pops up.
#include "grid/base/popuplists.h"
#include "grid/dbgrid/dbgrideh.h"
#include "grid/dbgrid/dbgridehunit.h"
#include "grid/dbgrid/filtereditor.h"
#include "grid/dbgrid/griddatalink.h"
#include "grid/services/gridsvcobjects.h"
#include "platform/core/owned.h"
#include "platform/vcl/menus.h"
#include "platform/win/winuser.h"

#include <algorithm>

// ---------------------------------------------------------------------------------
// Columns as the services see them

IDBGridEhHost* TColumnEh::HostGrid() { return GetGrid(); }

AnsiString TColumnEh::HostTitleCaption() { return Title()->Caption(); }

bool TColumnEh::HostTitleButton() { return Title()->TitleButton(); }

// Marker is cast without a range check, so it has to be the number of a TSortMarkerEh value.
void TColumnEh::HostSetSortMarker(int Marker) { Title()->SetSortMarker(static_cast<TSortMarkerEh>(Marker)); }

void TColumnEh::HostChanged() { ChangedColumn(); }

void TColumnEh::HostGroupGetKeyValue(Variant& KeyValue) {
  if (OnGroupGetKeyValue) OnGroupGetKeyValue(Grid(), this, KeyValue);
}

void TColumnEh::HostGroupGetKeyValueAsText(TGroupDataTreeNodeEh* Node, const Variant& KeyValue, AnsiString& Text) {
  if (OnGroupGetKeyValueAsText) OnGroupGetKeyValueAsText(Grid(), Node, KeyValue, Text);
}

// ---------------------------------------------------------------------------------
// The grid as the services see it

bool TCustomDBGridEh::HostLinkActive() { return dataLink_ && dataLink_->Active(); }

void TCustomDBGridEh::HostInvalidateEditors() {
  if (EditorMode()) InvalidateEditors();
}

bool TCustomDBGridEh::HostIndicatorTitleUseGlobalMenu() { return indicatorTitle_->UseGlobalMenu(); }

TPopupMenu* TCustomDBGridEh::HostIndicatorTitleDropdownMenu() { return indicatorTitle_->DropdownMenu(); }

// Kind 1 is cut, 2 copy, 3 paste, 4 delete and 5 select all, the same numbers as in
// HostRunEditAction. An action has to be both possible now and allowed by editActions_; an unknown
// number counts as disabled.
bool TCustomDBGridEh::HostEditActionEnabled(int Kind) {
  switch (Kind) {
    case 1: return CheckCutAction() && editActions_.Contains(geaCutEh);
    case 2: return CheckCopyAction() && editActions_.Contains(geaCopyEh);
    case 3: return CheckPasteAction() && editActions_.Contains(geaPasteEh);
    case 4: return CheckDeleteAction() && editActions_.Contains(geaDeleteEh);
    case 5: return CheckSelectAllAction() && editActions_.Contains(geaSelectAllEh);
    default: return false;
  }
}

void TCustomDBGridEh::HostRunEditAction(int Kind) {
  switch (Kind) {
    case 1: CutSelectionAction(); break;
    case 2: CopySelectionAction(); break;
    case 3: PasteAction(); break;
    case 4: DeleteSelectionAction(); break;
    case 5: selection_->SelectAllRecords(); break;
    default: break;
  }
}

void TDBGridEhIndicatorTitle::SetDropdownMenu(TPopupMenu* Value) {
  if (dropdownMenu_ == Value) return;
  // The registration moves with the pointer, so the grid hears of the destruction of the menu in
  // use and no longer of the old one.
  if (dropdownMenu_ && grid_) dropdownMenu_->RemoveFreeNotification(grid_);
  dropdownMenu_ = Value;
  if (dropdownMenu_ && grid_) dropdownMenu_->FreeNotification(grid_);
}

// ---------------------------------------------------------------------------------
// Applying and clearing

void TCustomDBGridEh::ApplyFilter() {
  // Text still being typed in the filter editor is stored first, or the filter would be applied
  // without it.
  if (HostFilterEditorShown()) HostStoreFilterEditorText();
  const int leftCol = LeftCol();
  // Set up before the filter is applied, so that it runs even when applying throws. The old left
  // column is restored only if it is still in range afterwards.
  auto after = Finally([this, leftCol] {
    if (leftCol >= indicatorOffset_ && leftCol < ColCount()) SetLeftCol(leftCol);
    HostUpdateFilterEditor(true);
    if (sumList_->Active()) sumList_->RecalculateAll();
    Invalidate();
  });
  // A handler replaces the default filtering altogether, so it has to filter the data itself.
  if (OnApplyFilter) OnApplyFilter(this);
  else DefaultApplyFilter();
}

// Empties the columns' filters but does not call ApplyFilter, which is left to the caller.
void TCustomDBGridEh::ClearFilter() {
  for (int i = 0; i < columns_->Count(); ++i) {
    TSTColumnFilterEh* f = columns_->GetColumn(i)->STFilter();
    ResetFilterExpression(f->Expression);
    f->FilterKeyValue = Null();
    // An empty text always parses, to an empty expression.
    f->SetExpressionText("");
  }
  // The filter row's editor shows the cleared text too, or applying would store it back.
  if (HostFilterEditorShown()) HostSetFilterEditorText("");
  Invalidate();
}

// ---------------------------------------------------------------------------------
// The grid's own filter drop-down

TPopupListboxEh* TCustomDBGridEh::EnsureFilterPopupList() {
  // The list is created on first use and kept for later drops. Its window is made at once but
  // stays hidden until DropDownFilterList shows it.
  if (filterPopupList_) return filterPopupList_;
  filterPopupList_ = new TPopupListboxEh(this);
  filterPopupList_->SetVisible(false);
  filterPopupList_->SetCtl3D(true);
  filterPopupList_->SetParent(this);
  filterPopupList_->SetUseItemObjects(true);
  filterPopupList_->HandleNeeded();
  ShowWindow(filterPopupList_->Handle(), SW_HIDE);
  filterPopupList_->OnMouseUp = TMouseEvent(this, &TCustomDBGridEh::FilterListMouseUp);
  filterPopupList_->OnKeyDown = TKeyEvent(this, &TCustomDBGridEh::FilterListKeyDown);
  filterPopupList_->OnKeyPress = TKeyPressEvent(this, &TCustomDBGridEh::FilterListKeyPress);
  return filterPopupList_;
}

void TCustomDBGridEh::DefaultFillSTFilterList(TColumnEh* Column, TStrings* Items) {
  if (!center_) return;
  center_->FillFilterPopupList(this, Column, Items);
  center_->FillFilterValueList(this, Column, Items);
}

void TCustomDBGridEh::FillFilterList(TColumnEh* Column, TStrings* Items, int& Width, TWinControl* ListControl) {
  // The two events and the hook all run and share one flag. The default filling looks at its final
  // value, so a later handler can undo the claim of an earlier one.
  bool processed = false;
  if (OnFillSTFilterListValues) OnFillSTFilterListValues(this, Column, Items, processed);
  if (Column->OnFillSTFilterListValues) Column->OnFillSTFilterListValues(this, Column, Items, processed);
  if (center_ && center_->FillSTFilterListValuesHook)
    center_->FillSTFilterListValuesHook(this, Column, Items, processed);
  if (!processed) DefaultFillSTFilterList(Column, Items);

  // The list is at least as wide as its widest command.
  auto* list = dynamic_cast<TCustomListBox*>(ListControl);
  const int border = list && list->Ctl3D() ? 2 : 0;
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, (ListControl ? static_cast<TControl*>(ListControl) : this)->Font()->Handle());
  for (int i = 0; i < Items->Count(); ++i) {
    TObject* o = Items->Objects(i);
    // An item without an object, or with FilterDataItem, is a data value and does not widen the
    // list; the others are measured. A text of 80, a check box of 13, a scroll bar of 17 and a
    // border of 2 ask for 80 + 13 + 17 + 4 + 4, which is 118.
    if (!o || o == FilterDataItem) continue;
    SIZE sz{};
    const AnsiString t = Items->Strings(i);
    GetTextExtentPoint32A(dc, t.c_str(), static_cast<int>(t.size()), &sz);
    Width =
        std::max(Width, static_cast<int>(sz.cx) + StdCheckBoxWidth + GetSystemMetrics(SM_CXVSCROLL) + 2 * border + 4);
  }
  // The font belongs to the control, so it is taken out of the screen's device context before that
  // is released.
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);

  // The marks of an earlier drop no longer fit the new items, so the pressed item is forgotten and
  // each item gets one unchecked flag.
  TSTColumnFilterEh* filter = Column->STFilter();
  filter->PressedItemIndex = -1;
  for (int i = 0; i < Items->Count(); ++i)
    if (!Items->Objects(i)) Items->SetObjects(i, FilterDataItem);
  filter->CheckedStates.assign(static_cast<size_t>(Items->Count()), false);
}

void TCustomDBGridEh::DropDownFilterList(TColumnEh* Column, const TRect& CellRect) {
  TPopupListboxEh* list = EnsureFilterPopupList();
  TSTColumnFilterEh* filter = Column->STFilter();
  // Starts from the width the user last gave the list. FillFilterList may raise it, and the
  // column's width is the lower limit: 150 stored, 118 needed and a column of 60 give 150.
  int width = filter->ListWidth;
  filter->MultiCheck = false;
  list->Items()->Clear();
  FillFilterList(Column, list->Items(), width, list);
  list->SetWidth(std::max(Column->Width(), width));
  // Has to follow FillFilterList, which has just cleared the check marks.
  filter->MarkCheckedValues(list->Items());
  filterListColumn_ = Column;
  list->SetColor(Color());
  list->SetFont(Font());
  list->SetItemHeight(list->FontTextHeight());
  list->HandleNeeded();
  list->FitHeightToRows(filter->ListRows > 0 ? filter->ListRows : 15);
  const TPoint p = PlaceDropDownRect(CellRect, list, daLeft);
  SetWindowPos(list->Handle(), HWND_TOP, p.X, p.Y, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  list->SetVisible(true);
  list->SizeGrip()->SetVisible(true);
  list->SizeGrip()->SetWindowShown(true);
  filterListShown_ = true;
  // Cleared last, so that the sizing above does not pass for the user's own, which
  // CloseFilterPopupList would store.
  list->SetUserSized(false);
}

void TCustomDBGridEh::ShowTitleFilterList(TColumnEh* Column) {
  CloseFilterPopupList(false);
  const int raw = DataToRawColumn(Column->Index());
  if (raw < 0 || raw >= ColCount()) return;
  TRect r = CellRect(raw, 0);
  if (rowPanel_->Active()) {
    // The list drops from the column's own place in the title panel.
    r = RowPanelColumnRect(Column, 0, false);
    if (options_.Contains(dgColLines)) r.Right += GridLineWidth();
    if (options_.Contains(dgRowLines)) r.Bottom += GridLineWidth();
  }
  const TPoint origin = ClientToScreen(TPoint(0, 0));
  OffsetRect(r, origin.X, origin.Y);
  DropDownFilterList(Column, r);
  InvalidateTopRows();
}

void TCustomDBGridEh::CloseFilterPopupList(bool Apply) {
  if (filterListColumn_ && filterListColumn_->STFilter()->ToggleInProgress) return;
  if (filterListShown_ && filterPopupList_) {
    TPopupListboxEh* list = filterPopupList_;
    if (HWND cap = GetCapture()) SendMessageA(cap, WM_CANCELMODE, 0, 0);
    // Read before the window is hidden, because hiding it takes the focus away.
    const bool hadFocus = list->HandleAllocated() && GetFocus() == list->Handle();
    SetWindowPos(list->Handle(), nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_HIDEWINDOW);
    list->SetVisible(false);
    if (list->UserSized() && filterListColumn_) {
      filterListColumn_->STFilter()->ListRows = list->VisibleRows();
      filterListColumn_->STFilter()->ListWidth = list->Width();
    }
    if (hadFocus && CanFocus()) SetFocus();
    filterListShown_ = false;
    pressedFilterButtonRect_ = TRect();
    InvalidateTopRows();
    InvalidateGroupPanel();
    // Runs last, with the list hidden and marked as closed, so an item that asks for closing again
    // does not repeat the work. filterListColumn_ stays set, which lets the item's column still be
    // found through HostFilterColumnOfList.
    if (Apply) {
      const int i = list->ItemIndex();
      if (TPopupListboxItemEh* item = list->ItemObject(i)) item->Execute(list, i);
    }
  }
}

void TCustomDBGridEh::FilterListMouseUp(TObject*, TMouseButton Button, TShiftState, int X, int Y) {
  if (Button != mbLeft || !filterPopupList_ || !filterPopupList_->CloseOnMouseUp()) return;
  const TRect cr = filterPopupList_->ClientRect();
  CloseFilterPopupList(PtInRect(&cr, POINT(X, Y)) != 0);
}

void TCustomDBGridEh::FilterListKeyDown(TObject*, Word& Key, TShiftState) {
  if (Key != VK_ESCAPE) return;
  CloseFilterPopupList(false);
  Key = 0;
}

void TCustomDBGridEh::FilterListKeyPress(TObject*, char& Key) {
  if (Key == '\r') {
    CloseFilterPopupList(true);
    Key = 0;
    return;
  }
  if (Key != ' ' || !filterPopupList_) return;
  const int i = filterPopupList_->ItemIndex();
  auto* item = dynamic_cast<TDBGridFilterPopupListboxItemEh*>(filterPopupList_->ItemObject(i));
  if (!item || !filterListColumn_) return;
  // The space bar turns on multiple checking before the item runs. An item that closes on a click
  // is run by CloseFilterPopupList; another runs with the list left open, so more can be checked.
  filterListColumn_->STFilter()->MultiCheck = true;
  if (item->ClosesOnClick(filterPopupList_, i)) CloseFilterPopupList(true);
  else item->Execute(filterPopupList_, i);
  Key = 0;
}

bool TCustomDBGridEh::TitleFilterButtonMouseDown(TGridCoord Cell, int X, int Y) {
  if (Cell.Y != 0 || Cell.X < indicatorOffset_ || IsDesigning() || !options_.Contains(dgTitles)) return false;
  const int index = RawToDataColumn(Cell.X);
  if (index < 0 || index >= columns_->Count()) return false;
  TColumnEh* column = columns_->GetColumn(index);
  TRect button;
  if (TitleFilterButtonHitTest(Cell, TPoint(X, Y), button) != 8) return false;
  // Set before the list is toggled. Closing clears the rectangle again, while opening keeps it
  // until the list closes.
  pressedFilterButtonRect_ = button;
  if (filterListShown_) CloseFilterPopupList(false);
  else ShowTitleFilterList(column);
  InvalidateTopRows();
  return true;
}

IColumnEhHost* TCustomDBGridEh::HostFilterColumnOfList(TObject* List) {
  // The null test matters because filterPopupList_ is null until the first drop and would match a
  // null List.
  if (List && List == filterPopupList_) return filterListColumn_;
  if (List && filterEditor_ && List == filterEditor_->PopupList()) return filterEditor_->Column;
  return nullptr;
}

void TCustomDBGridEh::HostCloseFilterPopupList(bool Apply) { CloseFilterPopupList(Apply); }

void TCustomDBGridEh::ColumnFilterGoing(TColumnEh* Column) {
  // The list is closed while the column can still take its size; then the pointer is cleared, so
  // it cannot outlast the column. Closing alone keeps the pointer, so it has to be cleared even
  // when the list is no longer shown.
  if (filterListColumn_ != Column) return;
  CloseFilterPopupList(false);
  filterListColumn_ = nullptr;
}
