// The filter row under the titles: one combo-box editor placed over the filter cell of
// the column being edited, its drop-down of filter commands and checked values, and the
// points where typed filter texts are stored and applied.
#include "grid/base/popuplists.h"
#include "grid/dbgrid/dbgridcolumns.h"
#include "grid/dbgrid/dbgrideh.h"
#include "grid/dbgrid/filtereditor.h"
#include "grid/dbgrid/griddatalink.h"
#include "grid/services/filteritems.h"
#include "grid/services/stfilter.h"
#include "platform/core/owned.h"
#include "platform/win/winuser.h"

#include <algorithm>

TInplaceFilterEditEh* TCustomDBGridEh::CreateFilterEditor() { return new TInplaceFilterEditEh(this); }

TWinControl* TCustomDBGridEh::FilterEditor() { return filterEditor_; }

// The editor is built on first use and then kept; each later call only moves it to another column
// and reloads it. Nothing happens unless the filter row is visible, lies under the titles and has
// a cell for DataCol. The call ends in UpdateFilterEditor(true), which places the editor, gives it
// the focus and loads the column's filter text.
void TCustomDBGridEh::ShowFilterEditor(int DataCol) {
  if (!stFilter_->Visible() || !ColumnHasFilterCell(DataCol) || stFilter_->Location() != stflUnderTitleFilterEh) return;
  // A record being edited is posted or cancelled first. If that raises, the filter editor's state
  // has not been touched yet.
  if (dataLink_->Active()) dataLink_->DataSet()->CheckBrowseMode();
  if (!filterEditor_) {
    filterEditor_ = CreateFilterEditor();
    // Hidden before it gets a parent, so that it cannot appear at an arbitrary place before
    // UpdateFilterEditor has positioned it.
    filterEditor_->SetVisible(false);
    filterEditor_->SetParent(this);
    IHostedEditorEh* hosted = filterEditor_;
    if (Supports<IInplaceEditHolderEh>(static_cast<TWinControl*>(this))) hosted->HostedSetHolder(this);
    hosted->HostedSetBorderStyle(bsNone);
    auto font = MakeOwned<TFont>();
    font->Assign(Font());
    font->SetColor(clBlue);
    hosted->HostedSetFont(font.get());
    hosted->HostedSetColor(MixColors(clWindow, FixedColor(), 8));
    hosted->HostedSetKeyPress(TKeyPressEvent(this, &TCustomDBGridEh::FilterEditorKeyPress));
    hosted->HostedSetExit(TNotifyEvent(this, &TCustomDBGridEh::FilterEditorExit));
    filterEditor_->SetFlat(Flat());
    filterEditor_->EnsurePopupList()->SetUseItemObjects(true);
  }
  // Must come before filterColumn_ changes, because closing stores the typed text in the column
  // filterColumn_ names. Going from column 2 to column 5 the text goes to column 2; with the two
  // lines swapped it would land in column 5.
  if (filterEditor_->Visible() && filterColumn_ != DataCol) CloseFilterEditor();
  filterColumn_ = DataCol;
  // UpdateFilterEditor hides the editor again when this flag is off, so it is set before the call
  // at the end.
  filterEditorActive_ = true;
  HideEditor();
  {
    // The update block ends with this scope, before UpdateFilterEditor runs, so the editor is
    // placed by the cell's position after any scrolling.
    BeginUpdate();
    auto done = Finally([this] { EndUpdate(); });
    if (columns_->GetColumn(DataCol)->STFilter()->Visible()) {
      const int raw = DataToRawColumn(DataCol);
      if (options_.Contains(dgRowSelect)) {
        // Only scrolled into view: a selected row keeps its current column.
        const TRect r = CellRect(raw, 0);
        // Fixed columns do not scroll. Another column is brought to the left edge if it lies
        // before LeftCol, has an empty rectangle or is cut off at the right.
        if (raw >= FixedCols() && (raw < LeftCol() || r.Right <= r.Left || r.Right > ClientWidth())) SetLeftCol(raw);
      } else {
        MoveToColumn(DataCol, 0, false);
      }
      if (HandleAllocated()) {
        // The filter row is the last row above the data: with a top data offset of 2 it is row 1.
        const int row = GetTopDataOffset() - 1;
        InvalidateCell(raw, row);
        InvalidateRow(row);
      }
    }
  }
  UpdateFilterEditor(true);
}

// Closing stores the text even when the row was not marked active; the repaint and the return of
// the cell editor happen only on the change from active to inactive, so a repeated call does no
// more.
void TCustomDBGridEh::HideFilterEditor() {
  if (stFilter_->UpdateCount() > 0) return;
  CloseFilterEditor();
  if (!filterEditorActive_) return;
  filterEditorActive_ = false;
  if (HandleAllocated() && FilterRowCount() > 0) InvalidateRow(GetTopDataOffset() - 1);
  RestoreCellEditor();
}

// Hides the editor and stores its text, but leaves filterEditorActive_ as it is; only
// HideFilterEditor ends the filter row's active state.
void TCustomDBGridEh::CloseFilterEditor() {
  if (!filterEditor_ || !filterEditor_->Visible()) return;
  const bool hadFocus = filterEditor_->Focused();
  // The focus goes to the grid while the editor is still visible; hiding a focused window would
  // leave the choice of the next focus to others.
  if (hadFocus && Visible() && CanFocus()) SetFocus();
  filterEditor_->SetVisible(false);
  filterEditor_->Column = nullptr;
  const int index = filterColumn_;
  // Set up before the text is stored, so that the cell is repainted afterwards with the new text,
  // and also if storing raises.
  auto repaint = Finally([this, index] {
    if (HandleAllocated() && FilterRowCount() > 0) InvalidateCell(DataToRawColumn(index), GetTopDataOffset() - 1);
  });
  StoreFilterEditorText(index);
}

// An index out of range or a column without a field name is ignored. With no editor created yet,
// an empty text is stored.
void TCustomDBGridEh::StoreFilterEditorText(int Index) {
  if (Index < 0 || Index >= columns_->Count() || columns_->GetColumn(Index)->FieldName().empty()) return;
  columns_->GetColumn(Index)->STFilter()->SetExpressionText(filterEditor_ ? filterEditor_->Text() : AnsiString());
}

void TCustomDBGridEh::SetFilterEditorShown(bool Show) {
  if (Show) ShowFilterEditor(GetCurrentColumnIndex());
  else HideFilterEditor();
}

// With SetValue the editor is also loaded from the column's filter and takes the focus; without
// it, it is only moved, shown or hidden to match the grid's layout, and typed text stays.
void TCustomDBGridEh::UpdateFilterEditor(bool SetValue) {
  if (stFilter_->UpdateCount() >= 1 || !filterEditor_ || IsDestroying()) return;
  if (!stFilter_->Visible() || stFilter_->Location() != stflUnderTitleFilterEh || !ColumnHasFilterCell(filterColumn_) ||
      !filterEditorActive_) {
    SetFilterEditorShown(false);
    return;
  }
  const int raw = DataToRawColumn(filterColumn_);
  TColumnEh* column = columns_->GetColumn(filterColumn_);
  // In row panel mode the editor covers its column's place in the panel.
  TRect r = rowPanel_->Active() ? RowPanelColumnRect(column, GetTopDataOffset() - 1, false)
                                : CellRect(raw, GetTopDataOffset() - 1);
  r.Left += 1;
  // While a toggle is in progress only the position is updated; text, focus and visibility stay as
  // they are.
  if (column->STFilter()->ToggleInProgress) {
    filterEditor_->PlaceAt(r);
    return;
  }
  if (!IsFilterEditorMode()) {
    CloseFilterEditor();
    return;
  }
  if (SetValue) {
    // A hidden window cannot take the focus, so the editor is made visible with an empty
    // rectangle, then focused and loaded, and only afterwards moved over the cell.
    filterEditor_->PlaceAt(TRect());
    filterEditor_->SetVisible(true);
    if (filterEditor_->CanFocus()) filterEditor_->SetFocus();
    SetFilterEditorValue(filterColumn_);
    filterEditor_->SelectAll();
  }
  filterEditor_->PlaceAt(r);
  // A column scrolled out of view gives an empty rectangle, and the editor is hidden. After the
  // shift of Left above, 0..0 becomes 1..0, which fails the test too.
  filterEditor_->SetVisible(r.Right > r.Left && r.Bottom > r.Top);
  // Done after the final placement, since what part of the text is in view depends on the editor's
  // width.
  if (filterEditor_->HandleAllocated()) SendMessageA(filterEditor_->Handle(), EM_SCROLLCARET, 0, 0);
}

// One editor serves all columns, so everything the previous column left behind is reset here:
// entries, text, value and button handler. The list stays empty until it is dropped down.
void TCustomDBGridEh::SetFilterEditorValue(int Index) {
  TInplaceFilterEditEh* e = filterEditor_;
  TColumnEh* column = columns_->GetColumn(Index);
  e->Column = column;
  e->Items()->Clear();
  e->OnCloseUp = TCloseUpEventEh(this, &TCustomDBGridEh::FilterEditorCloseUp);
  e->CloseUpCheck = TCloseUpCheckEventEh(this, &TCustomDBGridEh::FilterListClosing);
  e->ItemCountHook = TItemCountHookEh(this, &TCustomDBGridEh::FilterEditorItemCount);
  e->OnDropDown = TNotifyEvent(this, &TCustomDBGridEh::FilterEditorDropDown);
  e->SetText("");
  e->SetValue(Null());
  e->OnButtonClick = nullptr;
  e->EditButton()->SetVisible(true);
  e->DropDownBox()->SetSizable(true);
  TSTColumnFilterEh* f = column->STFilter();
  // A filter with a key field needs the key value along with the text shown for it; otherwise the
  // text alone is the filter.
  if (!f->GetKeyFieldText().empty()) e->SetValueAndText(f->FilterKeyValue, f->FilterText());
  else e->SetText(f->FilterText());
  // The size the user last gave this column's list, as kept by FilterListClosing; zero means none
  // yet and gives a width of 100 and 17 rows.
  e->DropDownBox()->SetWidth(f->ListWidth > 0 ? f->ListWidth : 100);
  e->DropDownBox()->SetRows(f->ListRows > 0 ? f->ListRows : 17);
}

void TCustomDBGridEh::FilterEditorNeedsItems() {
  if (!filterEditor_ || filterColumn_ < 0 || filterColumn_ >= columns_->Count()) return;
  TColumnEh* column = columns_->GetColumn(filterColumn_);
  int width = filterEditor_->DropDownBox()->Width();
  FillFilterList(column, filterEditor_->Items(), width, filterEditor_->EnsurePopupList());
  filterEditor_->DropDownBox()->SetWidth(width);
  // Checks are set on the entries just filled in, so this has to follow FillFilterList.
  column->STFilter()->MarkCheckedValues(filterEditor_->Items());
}

// The entries exist only while the list is down: filled afresh at every drop-down, so
// that the checks follow the filter as it is now, and never completing typed text.
int TCustomDBGridEh::FilterEditorItemCount(TObject*) {
  if (filterItemsWanted_) {
    // Cleared before filling, so that a count asked for during the fill does not start another
    // one.
    filterItemsWanted_ = false;
    FilterEditorNeedsItems();
  }
  return filterEditor_ ? filterEditor_->Items()->Count() : 0;
}

// Only requests the entries; the next call of FilterEditorItemCount fills them in.
void TCustomDBGridEh::FilterEditorDropDown(TObject*) {
  if (!filterEditor_) return;
  filterEditor_->Items()->Clear();
  filterItemsWanted_ = true;
}

void TCustomDBGridEh::FilterListClosing(TObject*, bool& Accept) {
  if (!filterEditor_ || filterColumn_ < 0 || filterColumn_ >= columns_->Count()) return;
  TSTColumnFilterEh* f = columns_->GetColumn(filterColumn_)->STFilter();
  f->PressedItemIndex = -1;
  if (filterEditor_->Visible()) {
    f->ListWidth = filterEditor_->DropDownBox()->Width();
    f->ListRows = filterEditor_->DropDownBox()->Rows();
  }
  TPopupListboxEh* list = filterEditor_->PopupList();
  if (Accept && list) {
    const int i = list->ItemIndex();
    if (TPopupListboxItemEh* item = list->ItemObject(i)) {
      // An entry with an item object is run here, and Accept is turned off so that it is not also
      // taken as a picked value. Entries without one leave Accept as it came.
      Accept = false;
      item->Execute(list, i);
      f->MultiCheck = false;
    }
  }
}

void TCustomDBGridEh::FilterEditorCloseUp(TObject*, bool Accept) {
  if (filterEditor_) filterEditor_->Items()->Clear();
  if (Accept && center_ && center_->ApplyFilterOnCloseUp) ApplyFilter();
}

void TCustomDBGridEh::FilterEditorKeyPress(TObject*, char& Key) {
  if (Key == '\r') {
    // Cleared before the filter is applied, so Enter is used up even if ApplyFilter raises.
    Key = 0;
    ApplyFilter();
    return;
  }
  if (Key != ' ' || !filterEditor_ || !filterEditor_->ListVisible()) return;
  const TShiftState shift = KeyboardStateToShiftState();
  // Only Ctrl+Space passes, and only while the list is down. Ctrl+Shift+Space leaves two of the
  // three modifiers in the set and is typed as a normal space.
  if (shift * TShiftState{ssShift, ssCtrl, ssAlt} != TShiftState{ssCtrl}) return;
  TPopupListboxEh* list = filterEditor_->PopupList();
  const int i = list->ItemIndex();
  auto* item = dynamic_cast<TDBGridFilterPopupListboxItemEh*>(list->ItemObject(i));
  // An entry without a filter item also leaves Key alone, so the space reaches the text.
  if (!item || filterColumn_ < 0 || filterColumn_ >= columns_->Count()) return;
  TSTColumnFilterEh* f = columns_->GetColumn(filterColumn_)->STFilter();
  if (item->ClosesOnClick(list, i)) {
    // A command closes the editor's own list and runs, as Space does in the grid's list.
    filterEditor_->CloseUp(false);
    item->Execute(list, i);
  } else {
    item->Execute(list, i);
  }
  f->MultiCheck = true;
  // Running the entry may have closed the list, so its window is checked before the entry is
  // repainted.
  if (list->HandleAllocated()) list->InvalidateItem(i);
  Key = 0;
}

// Losing the focus neither stores the text nor hides the editor; CloseFilterEditor does both.
void TCustomDBGridEh::FilterEditorExit(TObject*) {}

// The services' view of the filter row's editor.
bool TCustomDBGridEh::HostFilterEditorShown() { return filterEditor_ && filterEditor_->Visible(); }

void TCustomDBGridEh::HostUpdateFilterEditor(bool SetValue) { UpdateFilterEditor(SetValue); }

void TCustomDBGridEh::HostSetFilterEditorText(const AnsiString& Text) {
  if (filterEditor_) filterEditor_->SetText(Text);
}

void TCustomDBGridEh::HostStoreFilterEditorText() { StoreFilterEditorText(filterColumn_); }

void TCustomDBGridEh::HostHideFilterEditor() { HideFilterEditor(); }
