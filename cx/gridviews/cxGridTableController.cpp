// The table controller: focused record and item, keys, incremental search, new and
// deleted records, the customization switch, and the walking, paging and scrolling of
// records and items.
#include "cx/gridviews/cxGrid.h"
#include "cx/gridviews/cxGridCustomTableView.h"
#include "cx/gridviews/cxGridPopups.h"
#include "cx/gridviews/cxGridStrs.h"
#include "platform/core/owned.h"

#include "platform/core/sysutils.h"
#include "platform/vcl/forms.h"
#include "platform/win/winuser.h"

#include <algorithm>

namespace {

using TTableViewGuard = TcxGridViewGuard;

// The length of the text without its last character (a double-byte one counts two).
size_t TableSearchTextWithoutLastChar(const AnsiString& AText) {
  // Double-byte text can only be read from the front, since a second byte may look like a first
  // one. The bytes 61 C4 E3 give last = 0, then last = 1 with a step of two, so 1 is returned.
  // Empty text gives 0, and a lead byte without a successor counts as one character.
  size_t i = 0, last = 0;
  while (i < AText.size()) {
    last = i;
    i += (static_cast<unsigned char>(AText[i]) >= 0x81 && i + 1 < AText.size()) ? 2 : 1;
  }
  return last;
}

constexpr Word kTableKeyTab = 9, kTableKeyEnter = 13, kTableKeyEsc = 27, kTableKeyPgUp = 33, kTableKeyPgDn = 34,
               kTableKeyLeft = 37, kTableKeyUp = 38, kTableKeyRight = 39, kTableKeyDown = 40, kTableKeyInsert = 45,
               kTableKeyDelete = 46;

}  // namespace

// ---------------------------------------------------------------------------------
// Life

TcxCustomGridTableController::TcxCustomGridTableController(TcxCustomGridView* AGridView)
    : TcxCustomGridController(RequireTableView(AGridView)) {
  // The class answers a controller-taking constructor; the custom one is the only one here.
  editingController_ = new TcxGridEditingController(this);
}

// The form and the timers go first: their handlers call back into this controller and use the
// editing controller, which is freed last.
TcxCustomGridTableController::~TcxCustomGridTableController() {
  DestroyCustomizationForm();
  StopSelectionScrollTimer();
  SetScrollDirection(0);
  StopDragScrollTimer();
  FreeReleasedDragTimers();
  FreeAndNil(filterMRUItemsPopup_);
  FreeAndNil(editingController_);
}

// The static cast rests on the constructor, where RequireTableView has checked the view.
TcxCustomGridTableView* TcxCustomGridTableController::GetTableView() const {
  return static_cast<TcxCustomGridTableView*>(TcxGridViewHandler::GetGridView());
}
TcxCustomGridTableViewData* TcxCustomGridTableController::GetViewData() const {
  return GetTableView()->GetTableViewData();
}
// Null when the view has no view info or one of another kind; callers have to test the result, and
// most computations below then count zero visible records.
TcxCustomGridTableViewInfo* TcxCustomGridTableController::GetViewInfo() const {
  return dynamic_cast<TcxCustomGridTableViewInfo*>(GetTableView()->ViewInfo());
}

// ---------------------------------------------------------------------------------
// Base controller overrides

void TcxCustomGridTableController::AfterPaint() {
  TcxCustomGridController::AfterPaint();
  RefreshEditorAfterPaint();
}

void TcxCustomGridTableController::BeforeDeactivate() {
  TcxCustomGridTableView* view = GetTableView();
  const bool destroying = view->IsDestroying();
  // Closing the editor comes before posting, so that its value is in the record by then. A view
  // that is being destroyed passes false and posts nothing.
  editingController_->HideEdit(!destroying);
  if (!destroying && GetDataController()->IsEditing()) GetDataController()->PostEditing();
  TcxCustomGridController::BeforeDeactivate();
}

void TcxCustomGridTableController::BeforePaint() {
  TcxCustomGridController::BeforePaint();
  // The editor is brought up to date before the cells are drawn; what has to wait for the finished
  // painting follows in AfterPaint.
  editingController_->UpdateEditIfNeeded();
}

void TcxCustomGridTableController::DetailActivated(TcxCustomGridView* ADetailView) {
  // With FocusViewOnRecordFocus set, the record change below would make this view the grid's
  // focused one and so take the focus from the detail just activated.
  if (FocusViewOnRecordFocus) return;
  TcxCustomGridController::DetailActivated(ADetailView);
  ChangeFocusedRecordIndex(ADetailView->GetMasterGridRecordIndex());
}

void TcxCustomGridTableController::DoEnter() {
  TcxCustomGridController::DoEnter();
  RefreshEditor();
}

void TcxCustomGridTableController::DoExit() {
  TcxCustomDataController* data = GetDataController();
  // An untouched new record is dropped when the options ask for it; otherwise the pending input is
  // handed to the data controller. Both happen before the inherited exit.
  if (CanCancelEditingOnExit()) data->Cancel();
  else data->UpdateData();
  TcxCustomGridController::DoExit();
}

TObject* TcxCustomGridTableController::GetPatternObject(TObject* AObject) {
  if (auto* item = dynamic_cast<TcxCustomGridTableItem*>(AObject)) {
    // The counterpart in the pattern view is found by position, so both views must keep their
    // items in the same order. An item beyond the pattern's count stands for itself.
    auto* pattern = dynamic_cast<TcxCustomGridTableView*>(GetTableView()->GetPatternGridView());
    if (pattern && item->Index() < pattern->GetItemCount()) return pattern->GetItem(item->Index());
    return AObject;
  }
  return TcxCustomGridController::GetPatternObject(AObject);
}

bool TcxCustomGridTableController::MayFocus() {
  if (!TcxCustomGridController::MayFocus()) return false;
  TcxGridSite* site = GetSite();
  // The tests go from cheap to costly: a site without the focus and a view without an open editor
  // may take the focus freely. With an open editor the value has to pass validation, and an editor
  // that is shown permanently refuses at once.
  if (site && !site->Focused()) return true;
  if (!GetIsEditing()) return true;
  if (GetTableView()->TableOptionsBehavior()->AlwaysShowEditor()) return false;
  TcxCustomEdit* edit = editingController_->Edit();
  return !edit || edit->ValidateEditValue(false);
}

void TcxCustomGridTableController::ViewDeactivated() {
  TcxCustomGridController::ViewDeactivated();
  // The selection is adjusted before the record is redrawn, so that the repaint shows the view
  // without the focus and with the final selection.
  CheckFocusedRecordSelectionWhenExit(GetFocusedRecord());
  InvalidateFocusedRecord();
}

void TcxCustomGridTableController::ViewActivated() {
  // When the editing controller refuses, the inherited activation and the repaint are left out as
  // well.
  if (!editingController_->CanActivateView()) return;
  TcxCustomGridController::ViewActivated();
  InvalidateFocusedRecord();
  // Posted, not done here: the editor appears after the calls that activate the view have
  // returned.
  PostRefreshEditor();
}

void TcxCustomGridTableController::UpdateViewInfo() {
  TcxCustomGridController::UpdateViewInfo();
  InvalidateSelection();
}

void TcxCustomGridTableController::CancelMouseOperation() {
  TcxCustomGridController::CancelMouseOperation();
  EndMouseSelection();
  ClearPostponedSelection();
}

bool TcxCustomGridTableController::IsFocused() {
  if (TcxCustomGridController::IsFocused()) return true;
  TcxCustomEdit* edit = editingController_->Edit();
  // The focus lies in the editor's window while a cell is edited, not in the site; without this
  // test the view would look unfocused during editing.
  return edit && edit->Focused();
}

bool TcxCustomGridTableController::ShowsAllData() {
  TcxCustomGridTableViewInfo* info = GetViewInfo();
  return info && info->GetVisibleRecordCount() == GetViewData()->GetRecordCount();
}

// ---------------------------------------------------------------------------------
// Focus

int TcxCustomGridTableController::GetFocusedRecordIndex() const {
  // The data controller owns the focused row; no copy is kept here, so the two cannot disagree.
  return GetTableView()->DataController()->GetFocusedRowIndex();
}

TcxCustomGridRecord* TcxCustomGridTableController::GetFocusedRecord() {
  const int index = GetFocusedRecordIndex();
  TcxCustomGridTableViewData* data = GetViewData();
  // The data controller's index can be -1 or lie outside the rows of the view data; both give null
  // rather than a record.
  return data->IsRecordIndexValid(index) ? data->GetRecord(index) : nullptr;
}

void TcxCustomGridTableController::FocusRecord(TcxCustomGridRecord* ARecord) {
  // An untouched new record that the move gives up takes its row from under the others:
  // it goes first, and the rows below it move up into its place, so that a press lands on
  // the record its row showed.
  TcxCustomDataController* data = GetDataController();
  const int newRow = GetFocusedRecordIndex();
  // The mask singles out a new record that nobody has typed into: of the three flags just
  // dceInsert may be set. One that was changed is kept and left to the normal focus change. Grid
  // mode is excluded.
  if (ARecord && !ARecord->IsFocused() && newRow >= 0 && !data->IsGridMode() &&
      (data->GetEditState() & (dceInsert | dceChanging | dceModified)) == dceInsert) {
    // The index is copied because Cancel rebuilds the rows and ARecord may not survive it. With
    // the new record in row 2 and a press on row 5, row 2 disappears and the target becomes 4; a
    // target in row 1 stays 1.
    int index = ARecord->Index;
    TTableViewGuard guard(GetTableView());
    data->Cancel();
    if (!guard.Alive()) return;
    if (index > newRow) --index;
    TcxCustomGridTableViewData* rows = GetViewData();
    ARecord = rows->IsRecordIndexValid(index) ? rows->GetRecord(index) : nullptr;
  }
  // A null record, also one that was not found again after the cancel, takes the focus from the
  // rows by passing -1.
  ChangeFocusedRecordIndex(ARecord ? ARecord->Index : -1);
}

bool TcxCustomGridTableController::ChangeFocusedRecordIndex(int AIndex) {
  TcxCustomGridTableViewData* data = GetViewData();
  // A valid row that cannot be focused is refused here. An invalid index such as -1 goes on to the
  // data controller, which makes it the way to clear the focus.
  if (data->IsRecordIndexValid(AIndex) && !data->GetRecord(AIndex)->CanFocus()) return false;
  const int previous = GetFocusedRecordIndex();
  const bool changed = GetDataController()->ChangeFocusedRowIndex(AIndex);
  if (!changed || !FocusViewOnRecordFocus) return changed;
  // The data controller can report a change although the index is the same as before; the record
  // is then brought into view here.
  if (AIndex == previous) MakeFocusedRecordVisible();
  // The view asks for the grid's focus only if a record is really focused after the change.
  if (GetFocusedRecord())
    if (TcxCustomGrid* grid = GetControl()) grid->SetFocusedView(GetTableView());
  return changed;
}

int TcxCustomGridTableController::GetFocusedItemIndex() const {
  // This is the position among the visible items, not the item's Index. The -1 for no item fits
  // FindNextIndex, which then starts at an edge.
  return focusedItem_ ? focusedItem_->VisibleIndex() : -1;
}

void TcxCustomGridTableController::SetFocusedItem(TcxCustomGridTableItem* Value) {
  // Whether an item can take the focus depends on the focused record, so callers that change both
  // must focus the record first. Null is allowed and clears the focus.
  if (Value && !Value->CanFocus(GetFocusedRecord())) return;
  // Choosing the focused item again neither closes its editor nor raises events; it just scrolls
  // the item into view.
  if (Value == focusedItem_) {
    MakeFocusedItemVisible();
    return;
  }
  // Raises when the open editor holds an invalid value: the focus then stays.
  if (focusedItem_ && !editingController_->IsEditingItemSetting()) editingController_->HideEdit(true);
  // The field is set before the notification, because FocusedItemChanged redraws the old cell from
  // its argument and the new one from the field.
  TcxCustomGridTableItem* previous = focusedItem_;
  focusedItem_ = Value;
  FocusedItemChanged(previous);
  RefreshEditor();
}

void TcxCustomGridTableController::FocusedItemChanged(TcxCustomGridTableItem* APrevFocusedItem) {
  TcxCustomGridTableView* view = GetTableView();
  if (view->IsLoading() || view->IsDestroying()) return;
  EditOnMouseUp = false;
  // A running search belongs to the item it was started in and ends when the focus leaves for
  // another.
  CancelIncSearching();
  MakeFocusedItemVisible();
  if (TcxCustomGridRecord* record = GetFocusedRecord()) {
    if (APrevFocusedItem) record->Invalidate(APrevFocusedItem);
    if (focusedItem_) record->Invalidate(focusedItem_);
  }
  // CanEdit depends on there being a focused item at all, so the navigators are refreshed on a
  // change from or to none, not between two items.
  if (!APrevFocusedItem || !focusedItem_) RefreshNavigatorsOfView();
  view->DoFocusedItemChanged(APrevFocusedItem, focusedItem_);
}

void TcxCustomGridTableController::RefreshNavigatorsOfView() { GetTableView()->RefreshNavigators(); }

void TcxCustomGridTableController::InvalidateFocusedRecord() {
  if (TcxCustomGridRecord* record = GetFocusedRecord()) record->Invalidate();
}

void TcxCustomGridTableController::InvalidateSelection() {
  // A selected row can lack a record, which gives null and is skipped. The focused record is
  // redrawn separately, as it need not be selected.
  for (int i = 0; i < GetSelectedRecordCount(); ++i)
    if (TcxCustomGridRecord* record = GetSelectedRecords(i)) record->Invalidate();
  InvalidateFocusedRecord();
}

TcxCustomGridTableController* TcxCustomGridTableController::GetMasterController() const {
  auto* master = dynamic_cast<TcxCustomGridTableView*>(GetTableView()->GetMasterGridView());
  // Null when the view is no detail, or when its master is not a table view.
  return master ? master->GetTableController() : nullptr;
}

// ---------------------------------------------------------------------------------
// Abilities

bool TcxCustomGridTableController::CanAppend() {
  TcxCustomDataController* data = GetDataController();
  // A second append is refused while a new record is still open.
  return (data->GetEditOperations() & dceoAppend) && !(data->GetEditState() & dceInsert);
}

bool TcxCustomGridTableController::CanDelete(bool ACheckOptions) {
  // ACheckOptions separates the user from the program: the Delete key passes true and obeys the
  // Deleting option, while DeleteSelection passes false and asks the data controller alone.
  return (GetDataController()->GetEditOperations() & dceoDelete) &&
         (!ACheckOptions || GetTableView()->TableOptionsData()->Deleting());
}

bool TcxCustomGridTableController::CanEdit() {
  const int ops = GetDataController()->GetEditOperations();
  // Editing needs a focused item, the view's option and two operations of the data controller; a
  // single missing one forbids it.
  return focusedItem_ && GetTableView()->TableOptionsData()->Editing() && (ops & dceoEdit) && (ops & dceoShowEdit);
}

bool TcxCustomGridTableController::IsNavigatorHidden() { return !GetTableView()->TableOptionsView()->Navigator(); }

bool TcxCustomGridTableController::CanInsert(bool ACheckOptions) {
  return (GetDataController()->GetEditOperations() & dceoInsert) &&
         (!ACheckOptions || GetTableView()->TableOptionsData()->Inserting());
}

bool TcxCustomGridTableController::CanCancelEditingOnExit() {
  // The same test as in FocusRecord: a new record with dceChanging or dceModified also set holds
  // input and is not cancelled.
  return GetTableView()->TableOptionsData()->CancelOnExit() &&
         (GetDataController()->GetEditState() & (dceInsert | dceChanging | dceModified)) == dceInsert;
}

bool TcxCustomGridTableController::IsControllerKey(Word AKey) {
  switch (AKey) {
    case kTableKeyTab:
    case kTableKeyEsc:
    case kTableKeyPgUp:
    case kTableKeyPgDn:
    case kTableKeyUp:
    case kTableKeyDown:
    case kTableKeyInsert: return true;
    // The horizontal arrows belong to the text cursor of an editor opened on demand; with a
    // permanently shown editor they are the controller's.
    case kTableKeyLeft:
    case kTableKeyRight: return GetTableView()->TableOptionsBehavior()->AlwaysShowEditor();
    default: return false;
  }
}

// ---------------------------------------------------------------------------------
// Editor refresh

void TcxCustomGridTableController::RefreshEditor() {
  // Cleared first, even when nothing is refreshed: a direct call also serves a request that is
  // still pending.
  editorRefreshPending_ = false;
  if (allowEditorRefresh_ && GetTableView()->TableOptionsBehavior()->AlwaysShowEditor())
    editingController_->SyncEditWithFocus();
}

// ---------------------------------------------------------------------------------
// Keys

void TcxCustomGridTableController::DoKeyDown(Word& Key, TShiftState Shift) {
  // Top index and focused row are remembered around the key handling, and the comparison
  // afterwards decides on the repaint and the selection.
  const int top = topRecordIndex_;
  TTableViewGuard guard(GetTableView());
  // The search gets the key first. What it consumes is set to 0, and the normal handling still
  // runs with that zero, which matches none of its keys.
  if (GetIsIncSearching()) {
    IncSearchKeyDown(Key, Shift);
    if (!guard.Alive()) {
      Key = 0;
      // A key handler may free the view and this controller with it. The key is cleared so that
      // the caller does nothing more with it, and no member is touched from here on.
      return;
    }
  }
  const int focused = GetFocusedRecordIndex();
  TcxCustomGridController::DoKeyDown(Key, Shift);
  // The selection follows the focus and therefore comes after the key handling. The last argument
  // tells whether the key moved the focus, which most keys need in order to affect the selection.
  if (guard.Alive() && CanProcessMultiSelectOnKey(Key, Shift, focused != GetFocusedRecordIndex()))
    DoKeyboardSelection(Key, Shift);
  if (!guard.Alive()) {
    Key = 0;
    return;
  }
  // After scrolling the site is painted at once, so that a held key shows each step instead of
  // letting paint requests pile up.
  if (top != topRecordIndex_)
    if (TcxGridSite* site = GetSite()) site->Update();
}

void TcxCustomGridTableController::KeyDown(Word& Key, TShiftState Shift) {
  TcxCustomGridTableView* view = GetTableView();
  TcxCustomDataController* data = GetDataController();
  // The focused record handles the key before the view does and may set it to 0. A key handed on
  // by the editor skips the record.
  if (!keyFromEditor_)
    if (TcxCustomGridRecord* record = GetFocusedRecord()) {
      TTableViewGuard guard(view);
      record->KeyDown(Key, Shift);
      if (!guard.Alive()) {
        Key = 0;
        return;
      }
    }
  const bool plain = Shift.Empty();
  const bool ctrlOnly = Shift == TShiftState{ssCtrl};
  switch (Key) {
    case kTableKeyEnter:
    case kTableKeyTab: {
      const bool enabled = Key == kTableKeyEnter ? view->TableOptionsBehavior()->GoToNextCellOnEnter()
                                                 : view->TableOptionsBehavior()->FocusCellOnTab();
      if (enabled && (plain || Shift == TShiftState{ssShift})) {
        // plain serves as the direction: Tab alone passes true and goes forward, Shift+Tab passes
        // false and goes back. The key is consumed even if no further cell was found.
        FocusNextCell(plain, false, true);
        Key = 0;
      }
      break;
    }
    case kTableKeyEsc:
      if (data->IsEditing()) {
        data->Cancel();
        // The state is asked again because the record may still be in editing after Cancel. When
        // it has ended, the focused record is selected again in multi-select mode.
        if (!data->IsEditing() && GetMultiSelect())
          if (TcxCustomGridRecord* record = GetFocusedRecord()) record->SetSelected(true);
      }
      break;
    // The page keys pass false for the selection: DoKeyDown sees to it afterwards, and
    // IsKeyForMultiSelect accepts these keys even when the focus did not move.
    case kTableKeyPgUp: DoPrevPage(false); break;
    case kTableKeyPgDn: DoNextPage(false); break;
    case kTableKeyInsert:
      // Insert alone makes a record if the options allow it; with Ctrl it copies, as Ctrl+C does,
      // but not while an editor is open, which then has its own text to copy.
      if (plain && CanInsert(true)) CreateNewRecord(false);
      else if (ctrlOnly && !GetIsEditing()) view->CopyToClipboard(false);
      break;
    case kTableKeyDelete:
      if ((plain || ctrlOnly) && CanDelete(true)) {
        DeleteSelection();
        Key = 0;
      }
      break;
    // Letter keys arrive as the code of the upper-case letter, whatever the state of Shift; the
    // comparison with ctrlOnly rules Shift out.
    case 'A':
      if (ctrlOnly) SelectAll();
      break;
    case 'C':
      if (ctrlOnly && !GetIsEditing()) view->CopyToClipboard(false);
      break;
    default: break;
  }
}

void TcxCustomGridTableController::KeyPress(char& Key) {
  // Set by DoKeyboardSelection when Ctrl+Space has switched a selection; it swallows exactly one
  // character and resets itself.
  if (ignoreNextKeyPress_) {
    ignoreNextKeyPress_ = false;
    Key = 0;
    return;
  }
  // Read as unsigned: the bytes of a double-byte character lie above 127 and, as a signed char,
  // would be negative and fail the comparison with 31.
  const auto c = static_cast<unsigned char>(Key);
  if (c == 8 || c > 31) {
    TcxCustomGridTableItem* item = GetIncSearchItem();
    if (item && item->CanIncSearch() && !GetDataController()->IsEditing()) {
      // Backspace is swallowed without being added: IncSearchKeyDown has already shortened the
      // text when the key went down.
      if (c != 8) SetIncSearchingText(GetIncSearchingText() + Key);
      Key = 0;
      return;
    }
  }
  if (TcxCustomGridRecord* record = GetFocusedRecord()) record->DoKeyPress(Key);
}

// ---------------------------------------------------------------------------------
// Incremental search

TcxCustomGridTableItem* TcxCustomGridTableController::GetIncSearchItem() {
  TcxCustomGridTableView* view = GetTableView();
  // With cell selection the search runs in the focused item, which may be null. With row selection
  // it runs in the item named by the options, or else in the first visible one.
  if (view->TableOptionsSelection()->CellSelect()) return focusedItem_;
  TcxCustomGridTableItem* item = view->TableOptionsBehavior()->IncSearchItem();
  if (!item && view->GetVisibleItemCount() > 0) item = view->GetVisibleItem(0);
  return item;
}

bool TcxCustomGridTableController::GetIsIncSearching() const {
  return GetTableView()->DataController()->Search()->GetSearching();
}

TcxCustomGridTableItem* TcxCustomGridTableController::GetIncSearchingItem() const {
  if (!GetIsIncSearching()) return nullptr;
  const int index = GetTableView()->DataController()->Search()->GetItemIndex();
  TcxCustomGridTableView* view = GetTableView();
  // The search keeps an index and not the item, so it is checked against the current count before
  // use.
  return index >= 0 && index < view->GetItemCount() ? view->GetItem(index) : nullptr;
}

AnsiString TcxCustomGridTableController::GetIncSearchingText() const {
  return GetTableView()->DataController()->Search()->GetSearchText();
}

void TcxCustomGridTableController::SetIncSearchingText(const AnsiString& Value) {
  if (Value == GetIncSearchingText()) return;
  int itemIndex = -1;
  // A running search stays in its item, even if GetIncSearchItem would now name another; a new one
  // starts there. Without an item nothing happens.
  if (GetIsIncSearching()) {
    itemIndex = GetTableView()->DataController()->Search()->GetItemIndex();
  } else if (TcxCustomGridTableItem* item = GetIncSearchItem()) {
    itemIndex = item->Index();
  }
  if (itemIndex < 0) return;
  if (Value.empty()) CancelIncSearching();
  else GetDataController()->Search()->Locate(itemIndex, Value);
}

void TcxCustomGridTableController::CancelIncSearching() {
  TcxCustomDataController* data = GetTableView()->DataController();
  // The data controller is tested as well, since this is also reached through focus changes.
  if (data && data->Search()->GetSearching()) data->Search()->Cancel();
}

void TcxCustomGridTableController::SearchAgain(const AnsiString& AText) {
  // Removing the last character ends the search instead of locating an empty text, which would
  // leave it running.
  if (AText.empty()) {
    CancelIncSearching();
    return;
  }
  // Locate keeps the focused row when it still matches the shorter text.
  GetDataController()->Search()->Locate(GetDataController()->Search()->GetItemIndex(), AText);
}

void TcxCustomGridTableController::IncSearchKeyDown(Word& Key, TShiftState Shift) {
  TcxDataControllerSearch* search = GetDataController()->Search();
  switch (Key) {
    case 8: {
      // A double-byte character goes whole: dropping its last byte left half a character.
      const AnsiString text = GetIncSearchingText();
      // Deleting from "ab" searches for "a"; deleting from "a" gives empty text, and SearchAgain
      // then cancels.
      SearchAgain(text.substr(0, TableSearchTextWithoutLastChar(text)));
      Key = 0;
      break;
    }
    case kTableKeyEsc:
      CancelIncSearching();
      Key = 0;
      break;
    case kTableKeyUp:
    case kTableKeyDown:
      // Ctrl+Down goes to the next match and Ctrl+Up to the previous one. Plain arrows are not
      // consumed and move the focus as usual.
      if (Shift == TShiftState{ssCtrl}) {
        search->LocateNext(Key == kTableKeyDown);
        Key = 0;
      }
      break;
    default: break;
  }
}

// ---------------------------------------------------------------------------------
// New and deleted records

void TcxCustomGridTableController::CreateNewRecord(bool AAppend) {
  TcxCustomGridTableView* view = GetTableView();
  TcxCustomDataController* data = GetDataController();
  // Read before the record is made, because appending or inserting can close the editor; it
  // decides below whether one opens again in the first cell.
  const bool wasEditing = GetIsEditing();
  if (AAppend) {
    if (CanAppend()) data->Append();
  } else if (CanInsert(false)) {
    data->Insert();
    if (GetMultiSelect())
      if (TcxCustomGridRecord* record = GetViewData()->GetEditingRecord()) record->SetSelected(true);
  }
  // The state is asked rather than remembered, so a refused append or insert moves nothing. If a
  // new record was already open, the call just leads back to its first cell.
  if ((data->GetEditState() & dceInsert) && view->TableOptionsBehavior()->FocusFirstCellOnNewRecord()) {
    FocusFirstItem();
    if (wasEditing) editingController_->ShowEdit(focusedItem_);
  }
}

void TcxCustomGridTableController::DeleteSelection() {
  if (!CanDelete(false)) return;
  TcxCustomDataController* data = GetDataController();
  const int selected = data->GetSelectedCount();
  // One selected row counts as several when it is not the focused one. Row 4 selected and focused
  // deletes the focused record; row 4 selected with the focus on row 7 deletes the selection, so
  // that the marked row goes and not the one under the focus.
  const bool several =
      GetMultiSelect() && selected > 0 && (selected > 1 || data->GetSelectedRowIndex(0) != data->GetFocusedRowIndex());
  if (GetTableView()->TableOptionsData()->DeletingConfirmation()) {
    const AnsiString text = several ? GetTranslatedResString(&scxGridDeletingSelectedConfirmationText)
                                    : GetTranslatedResString(&scxGridDeletingFocusedConfirmationText);
    // Any answer but OK leaves the records as they are; BeforeDeleteRecords has not run by then.
    if (Application->MessageBox(text, "提示", MB_OKCANCEL | MB_ICONQUESTION) != IDOK) return;
  }
  BeforeDeleteRecords();
  if (several) data->DeleteSelection();
  else data->DeleteFocused();
}

// ---------------------------------------------------------------------------------
// Selection

bool TcxCustomGridTableController::GetMultiSelect() const {
  return GetTableView()->TableOptionsSelection()->MultiSelect();
}

int TcxCustomGridTableController::GetSelectedRecordCount() const {
  return GetTableView()->DataController()->GetSelectedCount();
}

TcxCustomGridRecord* TcxCustomGridTableController::GetSelectedRecords(int AIndex) const {
  const int row = GetTableView()->DataController()->GetSelectedRowIndex(AIndex);
  // The data controller answers -1 where no row belongs to the selected entry; callers have to
  // expect null.
  return row == -1 ? nullptr : GetViewData()->GetRecordByIndex(row);
}

bool TcxCustomGridTableController::CanPostponeRecordSelection() { return !GetIsEditing(); }

bool TcxCustomGridTableController::CanProcessMultiSelect(bool ACheckFocusedView) {
  if (!GetMultiSelect()) return false;
  // Without a grid the view has no rival for the focus and counts as the focused one.
  if (!ACheckFocusedView) return true;
  TcxCustomGrid* grid = GetControl();
  return !grid || grid->FocusedView() == GetTableView();
}

bool TcxCustomGridTableController::CanProcessMultiSelectAtHitTest(TcxCustomGridHitTest* AHitTest,
                                                                  TShiftState /*AShift*/) {
  auto* hit = dynamic_cast<TcxGridRecordHitTest*>(AHitTest);
  if (!CanProcessMultiSelect(false) || !hit) return false;
  TcxCustomGridRecord* record = hit->GetGridRecord();
  // The record under the mouse must already be the focused one. MouseDown therefore asks after the
  // inherited call has moved the focus; a record that refused the focus does not touch the
  // selection.
  return record && record == GetFocusedRecord();
}

bool TcxCustomGridTableController::IsKeyForMultiSelect(Word AKey, TShiftState AShift, bool AFocusedRecordChanged) {
  // Space and the page keys count without a focus change: Space switches the current record, and a
  // page key at the edge still has to settle the selection. Other keys count when the focus moved,
  // except Ctrl+Insert and Ctrl+C, which must leave the selection to be copied intact.
  if (AKey == ' ' || AKey == kTableKeyPgUp || AKey == kTableKeyPgDn) return true;
  const bool copyKey = AShift == TShiftState{ssCtrl} && (AKey == kTableKeyInsert || AKey == 'C');
  return AFocusedRecordChanged && !copyKey;
}

bool TcxCustomGridTableController::CanProcessMultiSelectOnKey(Word AKey, TShiftState AShift,
                                                              bool AFocusedRecordChanged) {
  return CanProcessMultiSelect(true) && IsKeyForMultiSelect(AKey, AShift, AFocusedRecordChanged);
}

void TcxCustomGridTableController::SetSelectionAnchor(int ARowIndex) {
  // Without a row the former anchor stays, so a later range still has a start.
  if (ARowIndex != -1) GetDataController()->SetSelectionAnchor(ARowIndex);
}

void TcxCustomGridTableController::SetSelectionAnchorToFocused(bool ADoNormalSelection) {
  SetSelectionAnchor(GetFocusedRecordIndex());
  if (ADoNormalSelection) DoNormalSelection();
}

void TcxCustomGridTableController::SelectFromAnchorToFocused(bool AClearSelection) {
  const int focused = GetFocusedRecordIndex();
  if (focused == -1) return;
  // The flag is turned round: SelectFromAnchor takes whether to keep the existing selection, this
  // method whether to clear it.
  GetDataController()->SelectFromAnchor(focused, !AClearSelection);
}

void TcxCustomGridTableController::ToggleFocusedRecordSelection() {
  if (TcxCustomGridRecord* record = GetFocusedRecord()) record->SetSelected(!record->GetSelected());
}

void TcxCustomGridTableController::ChangeRecordSelection(TcxCustomGridRecord* ARecord, bool Value) {
  if (ARecord && GetMultiSelect()) GetDataController()->ChangeRowSelection(ARecord->Index, Value);
}

void TcxCustomGridTableController::DoNormalSelection() {
  TcxCustomDataController* data = GetDataController();
  TcxCustomGridRecord* record = GetFocusedRecord();
  // If the focused record is already the only selected one, nothing is cleared and set again,
  // which saves a repaint and needless change events.
  if (data->GetSelectedCount() == 1 && record && data->GetSelectedRowIndex(0) == record->Index) return;
  TcxCustomGridTableView* view = GetTableView();
  // Clearing and selecting form one update; otherwise the view would show and report an empty
  // selection in between. The cleanup ends the update also when one of the steps raises.
  view->BeginUpdate();
  auto cleanup = Finally([&] { view->EndUpdate(); });
  ClearSelection();
  if (record) record->SetSelected(true);
}

void TcxCustomGridTableController::DoRangeSelection(bool AClearSelection, TcxCustomGridHitTest* /*AData*/) {
  SelectFromAnchorToFocused(AClearSelection);
}

void TcxCustomGridTableController::ClearSelection() { GetDataController()->ClearSelection(); }

void TcxCustomGridTableController::SelectAll() { GetDataController()->SelectAll(); }

void TcxCustomGridTableController::DoSelectAll() { GetDataController()->SelectAll(); }

void TcxCustomGridTableController::DoKeyboardSelection(Word AKey, TShiftState AShift) {
  // Three cases: Ctrl+Space switches the focused record, Shift extends the range from the anchor,
  // and the rest moves the anchor to the focus. With Ctrl alone the last case leaves the selection
  // as it is, so one can walk on and pick single records.
  const bool ctrlOnly = AShift == TShiftState{ssCtrl};
  if (AKey == ' ' && ctrlOnly) {
    ToggleFocusedRecordSelection();
    // The space that follows reaches neither the record nor the search.
    ignoreNextKeyPress_ = true;
  } else if (AShift.Contains(ssShift) && AKey != 0) {
    SelectFromAnchorToFocused(true);
  } else {
    // A consumed key comes here even with Shift held: Shift+Tab was set to 0 by KeyDown, so it
    // selects the newly focused record instead of a range.
    SetSelectionAnchorToFocused(!ctrlOnly);
  }
}

void TcxCustomGridTableController::DoMouseDownSelection(TcxCustomGridHitTest* AHitTest, TShiftState AShift) {
  auto* hit = As<TcxGridRecordHitTest>(AHitTest);
  TcxCustomGridRecord* record = hit->GetGridRecord();
  const bool shift = AShift.Contains(ssShift), ctrl = AShift.Contains(ssCtrl), alt = AShift.Contains(ssAlt);
  const bool ctrlOnly = ctrl && !shift && !alt;
  const bool none = !ctrl && !shift && !alt;
  // A press without keys or with Ctrl sets a new anchor. With Shift the old one must stay, because
  // the range starts there.
  if ((none || ctrlOnly) && record) SetSelectionAnchor(record->Index);
  // A press on a selected record changes nothing yet: the selection must stay whole in case a drag
  // begins. DoMouseUpSelection makes up for it. A double click and an open editor do not wait.
  const bool postpone = record && CanPostponeRecordSelection() && record->GetSelected() && !AShift.Contains(ssDouble);
  if (ctrlOnly && SupportsRecordSelectionToggling()) {
    if (postpone) {
      postponedSelection_ = true;
      postponedRecordIndex_ = record->Index;
    } else {
      ToggleFocusedRecordSelection();
    }
  } else if (shift && !alt) {
    // Shift replaces the selection with the range. Ctrl+Shift adds the range to it, provided the
    // view supports that.
    DoRangeSelection(!(ctrl && SupportsAdditiveRangeSelection()), AHitTest);
  } else if (postpone) {
    postponedSelection_ = true;
    postponedRecordIndex_ = record->Index;
  } else {
    DoMouseNormalSelection(AHitTest);
  }
}

void TcxCustomGridTableController::DoMouseUpSelection(TcxCustomGridHitTest* AHitTest, TShiftState AShift) {
  // Acts only on what DoMouseDownSelection put off, and only if the button is released over the
  // same record; elsewhere the selection stays as it was.
  if (!postponedSelection_) return;
  TcxCustomGridRecord* record = As<TcxGridRecordHitTest>(AHitTest)->GetGridRecord();
  if (!record || record->Index != postponedRecordIndex_) return;
  const bool ctrlOnly = AShift.Contains(ssCtrl) && !AShift.Contains(ssShift) && !AShift.Contains(ssAlt);
  if (ctrlOnly) ToggleFocusedRecordSelection();
  else DoNormalSelection();
}

bool TcxCustomGridTableController::CanBeginMouseSelection() {
  return GetTableView()->TableOptionsBehavior()->MouseDragSelection();
}

void TcxCustomGridTableController::BeginMouseSelection(TcxCustomGridHitTest* AData) {
  mouseSelecting_ = true;
  // Starting from the press position keeps a mouse message without real movement from selecting
  // anything.
  if (TcxGridSite* site = GetSite()) lastMousePos_ = site->MouseDownPos();
  mouseSelectionData_ = AData;
  markedKey_ = Variant();
  // With no mark assigned, HasFocusChangedSinceMark answers true, so the first movement selects
  // its range in any case.
  markedKeyAssigned_ = false;
}

void TcxCustomGridTableController::EndMouseSelection() {
  // The timer stops first; it would otherwise go on scrolling and selecting after the button was
  // released.
  StopSelectionScrollTimer();
  markedItem_ = nullptr;
  markedKey_ = Variant();
  markedKeyAssigned_ = false;
  mouseSelecting_ = false;
}

bool TcxCustomGridTableController::HasFocusChangedSinceMark() {
  TcxCustomDataController* data = GetDataController();
  const int focused = data->GetFocusedRecordIndex();
  const Variant key = focused >= 0 ? data->GetRecordIndexValue(focused) : Variant();
  // The record is recognized by its key value, not by its row, because rows can move under the
  // focus. The flag keeps "nothing marked" apart from a mark made without a focused record, whose
  // key is an empty Variant.
  if (!markedKeyAssigned_ || !VarSameValue(key, markedKey_)) return true;
  return markedItem_ != focusedItem_;
}

void TcxCustomGridTableController::MarkFocus() {
  TcxCustomDataController* data = GetDataController();
  const int focused = data->GetFocusedRecordIndex();
  markedKey_ = focused >= 0 ? data->GetRecordIndexValue(focused) : Variant();
  markedKeyAssigned_ = true;
  markedItem_ = focusedItem_;
}

void TcxCustomGridTableController::DoMouseSelectionMove(TcxCustomGridHitTest* AHitTest) {
  auto* hit = As<TcxGridRecordHitTest>(AHitTest);
  // The record comes before the item, since SetFocusedItem asks whether the item can be focused in
  // the focused record.
  if (TcxCustomGridRecord* record = hit->GetGridRecord()) FocusRecord(record);
  if (auto* cell = dynamic_cast<TcxGridRecordCellHitTest*>(AHitTest))
    if (cell->Item) SetFocusedItem(cell->Item);
  // The range is renewed only if the focus has reached another record or item since the last mark;
  // moving within a cell costs nothing.
  if (GetMultiSelect() && HasFocusChangedSinceMark()) DoRangeSelection(true, mouseSelectionData_);
}

bool TcxCustomGridTableController::GetSelectionScrollDirection(int X, int Y, int& ADirection) {
  ADirection = 0;
  TcxCustomGridTableViewInfo* info = GetViewInfo();
  if (!info) return false;
  TRect area;
  info->GetRecordsAreaBounds(area);
  // 3 means back and 4 means forward, in both orientations. Right and bottom lie outside the area:
  // with a top of 20 and a bottom of 200, Y = 19 gives 3, Y = 200 gives 4 and Y = 100 gives 0 and
  // false.
  if (IsRecordsScrollHorizontal()) {
    if (X < area.Left) ADirection = 3;
    if (X >= area.Right) ADirection = 4;
  } else {
    if (Y < area.Top) ADirection = 3;
    if (Y >= area.Bottom) ADirection = 4;
  }
  return ADirection != 0;
}

void TcxCustomGridTableController::DoSelectionScroll(int ADirection) {
  TcxCustomGridTableViewInfo* info = GetViewInfo();
  const int visible = info ? info->GetVisibleRecordCount() : 0;
  // Jumps to the first or last visible record and steps one further from there. With top 10 and 8
  // visible records, direction 4 focuses 17 and then goes on to 18.
  if (ADirection == 3) ChangeFocusedRecordIndex(topRecordIndex_);
  else if (ADirection == 4) ChangeFocusedRecordIndex(topRecordIndex_ + visible - 1);
  else return;
  FocusNextRecord(GetFocusedRecordIndex(), ADirection == 4, false, false);
  if (GetMultiSelect() && HasFocusChangedSinceMark()) DoRangeSelection(true, mouseSelectionData_);
}

void TcxCustomGridTableController::StartSelectionScrollTimer(int ADirection) {
  // Set before the test, so that a running timer takes over a new direction without being created
  // again.
  selectionScrollDirection_ = ADirection;
  if (selectionScrollTimer_) return;
  selectionScrollTimer_ = new TTimer(nullptr);
  selectionScrollTimer_->SetInterval(50);
  selectionScrollTimer_->SetOnTimer(TNotifyEvent(this, &TcxCustomGridTableController::SelectionScrollTimerHandler));
  selectionScrollTimer_->SetEnabled(true);
}

void TcxCustomGridTableController::StopSelectionScrollTimer() {
  selectionScrollDirection_ = 0;
  // Setting the pointer to null matters as much as freeing: StartSelectionScrollTimer creates a
  // timer only when there is none.
  FreeAndNil(selectionScrollTimer_);
}

void TcxCustomGridTableController::SelectionScrollTimerHandler(TObject* /*Sender*/) {
  DoSelectionScroll(selectionScrollDirection_);
  if (TcxGridSite* site = GetSite()) site->Update();
  // The mark is renewed after each tick. At the last record the focus no longer moves, the next
  // tick finds no change, and the range is not selected again.
  MarkFocus();
}

void TcxCustomGridTableController::CheckFocusedRecordSelectionWhenExit(TcxCustomGridRecord* ARecord) {
  if (!ARecord || !GetMultiSelect() || !GetTableView()->TableOptionsSelection()->UnselectFocusedRecordOnExit()) return;
  TcxCustomDataController* data = GetDataController();
  // Only a lone selected record that is also the one being left loses its mark; a selection of
  // several, or of another record, survives leaving the view.
  if (data->GetSelectedCount() == 1 && data->GetSelectedRowIndex(0) == ARecord->Index) ARecord->SetSelected(false);
}

// ---------------------------------------------------------------------------------
// Mouse

void TcxCustomGridTableController::MouseDown(TMouseButton AButton, TShiftState AShift, int X, int Y) {
  editingController_->StopEditShowingTimer();
  // The hit is determined before the inherited handling, which can scroll or rebuild the layout,
  // so it tells what was under the mouse when the button went down.
  TcxCustomGridHitTest* hitTest = GetViewInfo() ? GetViewInfo()->GetHitTestAt(X, Y) : nullptr;
  TTableViewGuard guard(GetTableView());
  auto after = [&] {
    auto* viewHit = dynamic_cast<TcxCustomGridViewHitTest*>(hitTest);
    if (!guard.Alive() || !viewHit || viewHit->GridView != GetTableView()) return;
    if (CanProcessMultiSelectAtHitTest(hitTest, AShift)) DoMouseDownSelection(hitTest, AShift);
  };
  {
    // The selection runs through the cleanup and so takes place even when the inherited handling
    // raises, for instance because an editor refuses its value. It comes after the focus change on
    // which CanProcessMultiSelectAtHitTest depends.
    auto cleanup = Finally([&] { after(); });
    TcxCustomGridController::MouseDown(AButton, AShift, X, Y);
  }
  if (!guard.Alive()) return;
  TcxGridSite* site = GetSite();
  // Selecting by dragging needs the left button alone, without modifier keys or a double click,
  // over a record. The site must hold the mouse capture, and DragMode must be manual, because
  // automatic dragging uses the same gesture.
  if (AShift == TShiftState{ssLeft} && Is<TcxGridRecordHitTest>(hitTest) && CanBeginMouseSelection() && site &&
      site->MouseCapture() && GetTableView()->DragMode() == dmManual)
    BeginMouseSelection(hitTest);
}

void TcxCustomGridTableController::MouseMove(TShiftState AShift, int X, int Y) {
  TcxCustomGridController::MouseMove(AShift, X, Y);
  if (!mouseSelecting_) return;
  TcxCustomGridTableViewInfo* info = GetViewInfo();
  TcxCustomGridHitTest* hitTest = info ? info->GetHitTestAt(X, Y) : nullptr;
  if (Is<TcxGridRecordHitTest>(hitTest) && IsOwnHitTest(hitTest)) {
    // Scrolling reposts a mouse move from AfterOffset; without this comparison such a message at
    // an unchanged position would select again and stop the scroll timer.
    if (TPoint(X, Y) != lastMousePos_) {
      StopSelectionScrollTimer();
      DoMouseSelectionMove(hitTest);
      MarkFocus();
      if (TcxGridSite* site = GetSite()) site->Update();
    }
  } else {
    int direction = 0;
    // Outside the records the timer takes over, since a mouse at rest sends no messages and
    // scrolling would stop.
    if (GetSelectionScrollDirection(X, Y, direction)) StartSelectionScrollTimer(direction);
  }
  lastMousePos_ = TPoint(X, Y);
}

void TcxCustomGridTableController::MouseUp(TMouseButton AButton, TShiftState AShift, int X, int Y) {
  TTableViewGuard guard(GetTableView());
  TcxCustomGridController::MouseUp(AButton, AShift, X, Y);
  // A click handler may have freed the view, and this controller with it.
  if (!guard.Alive()) return;
  EndMouseSelection();
  if (AButton == mbLeft)
    if (TcxCustomGridTableViewInfo* info = GetViewInfo()) {
      TcxCustomGridHitTest* hitTest = info->GetHitTestAt(X, Y);
      if (CanProcessMultiSelectAtHitTest(hitTest, AShift)) DoMouseUpSelection(hitTest, AShift);
    }
  // Comes last, because DoMouseUpSelection still reads the postponed record; clearing also covers
  // a release elsewhere.
  ClearPostponedSelection();
}

// ---------------------------------------------------------------------------------
// Walking records and items

bool TcxCustomGridTableController::FindNextIndex(int AFocusedIndex, int ACount, bool AGoForward, bool AGoOnCycle,
                                                 const std::function<bool(int)>& ATest, int& AIndex,
                                                 bool& ACycleChanged) {
  ACycleChanged = false;
  AIndex = -1;
  if (ACount == 0) return false;
  int start;
  // -1 means no current index: forward starts at 0. Backward starts at the last index only with
  // AGoOnCycle; without it the start is -1 and the search fails at once, so callers that want the
  // last entry must pass true.
  if (AFocusedIndex == -1) start = AGoForward ? 0 : (AGoOnCycle ? ACount - 1 : -1);
  else start = AGoForward ? AFocusedIndex + 1 : AFocusedIndex - 1;
  int i = start;
  bool wrapped = false;
  for (;;) {
    // Of 5 entries with index 4 focused, going forward starts at 5. Without cycling that ends the
    // search; with it the search goes on at 0 and reports the wrap through ACycleChanged.
    if (i > ACount - 1 || i < 0) {
      if (!AGoOnCycle) return false;
      i = AGoForward ? 0 : ACount - 1;
      ACycleChanged = true;
      wrapped = true;
    }
    // After the wrap the search ends on reaching the focused index or its own start, so no entry
    // is tested twice and the loop ends even if none passes. ACycleChanged can then be true with
    // AIndex at -1; callers must look at the index first.
    if (wrapped && (i == AFocusedIndex || i == start)) return false;
    if (ATest(i)) {
      AIndex = i;
      return true;
    }
    i += AGoForward ? 1 : -1;
    if (i == start || (i == -1 && AFocusedIndex == -1 && !AGoOnCycle)) return false;
  }
}

int TcxCustomGridTableController::FindNextRecordIndex(int AFocusedIndex, bool AGoForward, bool& ACycleChanged,
                                                      bool AGoOnCycle) {
  TcxCustomDataController* data = GetDataController();
  TcxCustomGridTableViewData* viewData = GetViewData();
  // In grid mode the rows are a window on the data set, and at its edge the window has to move
  // before a neighbour can be found. The question itself can therefore scroll the data, also when
  // it comes from IsStart or IsFinish.
  if (data->IsGridMode()) {
    if (AGoForward && AFocusedIndex == viewData->GetRecordCount() - 1 && !data->IsEOF()) {
      data->Scroll(1);
      // The window has moved by one, so the focused row is now one index lower: with 10 rows
      // loaded, 9 becomes 8 and the search begins at the new row 9.
      if (!data->IsEOF()) --AFocusedIndex;
    } else if (!AGoForward && AFocusedIndex == 0 && !data->IsBOF()) {
      data->Scroll(-1);
      if (!data->IsBOF()) ++AFocusedIndex;
    }
  }
  int next = -1;
  FindNextIndex(
      AFocusedIndex, viewData->GetRecordCount(), AGoForward, AGoOnCycle,
      [viewData](int i) { return viewData->GetRecord(i)->CanFocus(); }, next, ACycleChanged);
  return next;
}

bool TcxCustomGridTableController::IsStart() {
  bool cycle;
  // A record at the top that cannot be focused does not count: this is the start as soon as none
  // before the focus can be reached.
  return FindNextRecordIndex(GetFocusedRecordIndex(), false, cycle, false) == -1;
}

bool TcxCustomGridTableController::IsFinish() {
  bool cycle;
  return FindNextRecordIndex(GetFocusedRecordIndex(), true, cycle, false) == -1;
}

bool TcxCustomGridTableController::FocusNextRecord(int AFocusedRecordIndex, bool AGoForward, bool AGoIntoDetail,
                                                   bool AGoOnCycle) {
  TcxCustomGridTableView* view = GetTableView();
  TcxCustomDataController* data = GetDataController();
  {
    TTableViewGuard guard(view);
    if (data->IsEditing()) {
      // Brings the editor's value into the data first, so that the edit state read next tells
      // whether something was really changed.
      editingController_->UpdateValue();
      const int state = data->GetEditState();
      if (state & dceModified) {
        data->PostEditing();
        if (!guard.Alive()) return true;
        // Posting can sort the record into another row, and the walk must go on from there. A
        // given -1 stays, because it asks for the first or last record and not for a neighbour.
        if (AFocusedRecordIndex != -1) AFocusedRecordIndex = data->GetFocusedRowIndex();
      } else if ((state & (dceInsert | dceChanging | dceModified)) == dceInsert && data->IsEOF() != AGoForward) {
        // Giving up an untouched new record counts as the step itself, going forward when the data
        // is not at its end or back when it is. In the other cases the walk below goes on.
        data->Cancel();
        return true;
      }
    }
  }
  // For a start from the edge the data set has to move to its real first or last record, as the
  // loaded window may lie in the middle.
  if (data->IsGridMode() && AFocusedRecordIndex == -1) {
    if (AGoForward) data->GotoFirst();
    else if (AGoOnCycle) data->GotoLast();
  }
  TcxCustomGrid* grid = GetControl();
  // Remembered because the walk can enter a detail or return to the master, which changes the
  // grid's focused view.
  const bool wasFocusedView = grid && grid->FocusedView() == view;
  // An index, not the record: focusing may rebuild the records.
  const int previousIndex = GetFocusedRecordIndex();
  TcxCustomGridTableViewData* viewData = GetViewData();
  TcxCustomGridRecord* target = nullptr;
  // Going forward, the records of a detail come directly after their master record, so the focused
  // record's detail is tried before the next row.
  if (AGoForward && AGoIntoDetail && view->IsMaster() && viewData->IsRecordIndexValid(AFocusedRecordIndex))
    target = GetFirstDetailRecordToEnter(viewData->GetRecord(AFocusedRecordIndex));
  if (!target) {
    bool cycleChanged = false;
    const int next = FindNextRecordIndex(AFocusedRecordIndex, AGoForward, cycleChanged, AGoOnCycle);
    if (next == -1) {
      // Stepping past the last record opens a new one if the options allow appending. The result
      // is false, although the focus may now be on the new record.
      if (AGoForward && view->TableOptionsData()->Appending() && CanAppend()) {
        CreateNewRecord(true);
        return false;
      }
      if (AGoIntoDetail && view->IsDetail()) {
        TcxCustomGridTableController* master = GetMasterController();
        const int masterIndex = view->GetMasterGridRecordIndex();
        TcxCustomGridRecord* masterRecord = master ? master->GetViewData()->GetRecordByIndex(masterIndex) : nullptr;
        if (!master || !masterRecord) return false;
        if (AGoForward || !masterRecord->CanFocus()) {
          if (data->IsGridMode()) return false;
          // Passing !AGoForward for the detail is essential: going forward, the master must not
          // enter the detail just left. Going back past a master record that cannot be focused,
          // details may be entered again.
          return master->FocusNextRecord(masterIndex, AGoForward, !AGoForward, AGoOnCycle);
        }
        // Going back from a detail's first record leads to the master record that the detail
        // belongs to.
        master->FocusRecord(masterRecord);
        return true;
      }
      return false;
    }
    target = viewData->GetRecord(next);
    // The mirror image of going forward: the last record of the target's detail is shown below the
    // target and so comes before it on the way back.
    if (!AGoForward && AGoIntoDetail && view->IsMaster())
      if (TcxCustomGridRecord* last = GetLastDetailRecordToEnter(target)) target = last;
  }
  const bool result = target != nullptr;
  if (target) FocusRecord(target);
  // Only when the focus went to or from this view: the record left may lose its selection, found
  // again by its index, and the view entered selects its focused record and puts the anchor there.
  if (result && grid && wasFocusedView != (grid->FocusedView() == view)) {
    CheckFocusedRecordSelectionWhenExit(GetViewData()->GetRecordByIndex(previousIndex));
    if (auto* focusedView = dynamic_cast<TcxCustomGridTableView*>(grid->FocusedView()))
      if (focusedView->GetTableController()->CanProcessMultiSelect(false))
        focusedView->GetTableController()->SetSelectionAnchorToFocused(true);
  }
  return result;
}

bool TcxCustomGridTableController::FocusNextRecordWithSelection(int AFocusedRecordIndex, bool AGoForward,
                                                                bool ASelection, bool AGoIntoDetail, bool AGoOnCycle) {
  const bool result = FocusNextRecord(AFocusedRecordIndex, AGoForward, AGoIntoDetail, AGoOnCycle);
  if (result && ASelection && CanProcessMultiSelect(true)) SetSelectionAnchorToFocused(true);
  return result;
}

bool TcxCustomGridTableController::FocusRecordByIndexWithSelection(int AIndex, bool ASelection) {
  ChangeFocusedRecordIndex(AIndex);
  // Judged by the focus reached and not by the result of the change, so a record that already had
  // the focus counts as success and is still selected.
  const bool result = GetFocusedRecordIndex() == AIndex;
  if (result && ASelection && CanProcessMultiSelect(true)) SetSelectionAnchorToFocused(true);
  return result;
}

void TcxCustomGridTableController::GoToFirst(bool ASelection) {
  FocusNextRecordWithSelection(-1, true, ASelection, false, false);
}
void TcxCustomGridTableController::GoToLast(bool AGoIntoDetail, bool ASelection) {
  // AGoOnCycle has to be true: going back from -1, FindNextIndex finds the last record only with
  // cycling.
  FocusNextRecordWithSelection(-1, false, ASelection, AGoIntoDetail, true);
}
void TcxCustomGridTableController::GoToNext(bool AGoIntoDetail, bool ASelection) {
  FocusNextRecordWithSelection(GetFocusedRecordIndex(), true, ASelection, AGoIntoDetail, false);
}
void TcxCustomGridTableController::GoToPrev(bool AGoIntoDetail, bool ASelection) {
  FocusNextRecordWithSelection(GetFocusedRecordIndex(), false, ASelection, AGoIntoDetail, false);
}

int TcxCustomGridTableController::FindNextItem(int AFocusedItemIndex, bool AGoForward, TcxCustomGridRecord* ARecord,
                                               bool& ACycleChanged, bool AGoOnCycle) {
  TcxCustomGridTableView* view = GetTableView();
  int next = -1;
  // The indices are positions among the visible items; whether one qualifies depends on the
  // record, because not each record need offer the same cells.
  FindNextIndex(
      AFocusedItemIndex, view->GetVisibleItemCount(), AGoForward, AGoOnCycle,
      [view, ARecord](int i) { return view->GetVisibleItem(i)->CanFocus(ARecord); }, next, ACycleChanged);
  return next;
}

bool TcxCustomGridTableController::CanFocusNextItem(int /*AFocusedItemIndex*/, int ANextItemIndex, bool /*AGoForward*/,
                                                    bool /*AGoOnCycle*/, bool /*AGoToNextRecordOnCycle*/) {
  return ANextItemIndex != -1;
}

bool TcxCustomGridTableController::FocusNextItem(int AFocusedItemIndex, bool AGoForward, bool AGoToNextRecordOnCycle,
                                                 bool AGoOnCycle) {
  bool cycleChanged = false;
  // Moving to the next record needs the wrap as well, because cycleChanged is what tells that the
  // row's edge was crossed. The separate flags stay distinguishable below.
  const int next = FindNextItem(AFocusedItemIndex, AGoForward, GetFocusedRecord(), cycleChanged,
                                AGoOnCycle || AGoToNextRecordOnCycle);
  if (!CanFocusNextItem(AFocusedItemIndex, next, AGoForward, AGoOnCycle, AGoToNextRecordOnCycle)) return false;
  TcxCustomGridTableView* view = GetTableView();
  // With four visible items and the last focused, going forward finds item 0 with cycleChanged
  // set; the focus first moves to the next record and then to item 0.
  if (AGoToNextRecordOnCycle && cycleChanged) {
    TcxCustomDataController* data = GetDataController();
    TcxCustomGridRecord* record = GetFocusedRecord();
    if (record && record == GetViewData()->NewItemRecord()) {
      // The new item row has no successor: its record is posted and the focus stays in the row for
      // the next entry.
      data->PostEditing();
      data->SetNewItemRowFocused(true);
    } else {
      FocusNextRecord(GetFocusedRecordIndex(), AGoForward, false, false);
      // The record reached may have no cells; moving to it was then the whole step.
      if (!FocusedRecordHasCells(false)) return true;
    }
  }
  TcxCustomGridTableItem* item = view->GetVisibleItem(next);
  SetFocusedItem(item);
  // The item can refuse the focus, so the result is read from the field.
  return focusedItem_ == item;
}

bool TcxCustomGridTableController::FocusedRecordHasCells(bool ACheckCellSelection) {
  TcxCustomGridRecord* record = GetFocusedRecord();
  return record && record->HasCells() &&
         (!ACheckCellSelection || GetTableView()->TableOptionsSelection()->CellSelect());
}

bool TcxCustomGridTableController::FocusNextCell(bool AGoForward, bool AStopAtRecordEdge, bool AGoToNextRecordOnCycle) {
  TcxCustomGridTableView* view = GetTableView();
  const bool fromLastCell = view->TableOptionsBehavior()->GoToNextRecordFromLastCell();
  // With cell selection the step goes from item to item, and the record changes at its edge only
  // if the option allows it. Otherwise the step goes directly to the next record.
  if (FocusedRecordHasCells(true))
    return FocusNextItem(GetFocusedItemIndex(), AGoForward, AGoToNextRecordOnCycle && fromLastCell, false);
  if (AStopAtRecordEdge || !fromLastCell) return false;
  if (!FocusNextRecord(GetFocusedRecordIndex(), AGoForward, false, false)) return false;
  if (FocusedRecordHasCells(false)) {
    // A newly reached record is entered at its first cell going forward and at its last going
    // back; the second needs true for cycling, as in GoToLast.
    if (AGoForward) FocusNextItem(-1, true, false, false);
    else FocusNextItem(-1, false, false, true);
  }
  return true;
}

// ---------------------------------------------------------------------------------
// Top record index and pages

void TcxCustomGridTableController::SetTopRecordIndex(int Value) {
  // The value is corrected before it is stored. SetInternalTopRecordIndex stores what it gets and
  // suits callers that have already worked out a fitting index.
  ValidateTopRecordIndex(Value);
  SetInternalTopRecordIndex(Value);
}

void TcxCustomGridTableController::SetInternalTopRecordIndex(int Value) {
  if (Value == topRecordIndex_) return;
  TcxCustomGridTableView* view = GetTableView();
  const int delta = Value - topRecordIndex_;
  topRecordIndex_ = Value;
  TcxCustomGridTableViewInfo* info = GetViewInfo();
  const bool check = info ? info->CheckTopIndexAfterCalculation : true;
  // The check is switched off while the layout follows, since it could replace the index being set
  // right now. The cleanup restores the former value, also after an exception.
  if (info) info->CheckTopIndexAfterCalculation = false;
  {
    auto cleanup = Finally([&] {
      if (info) info->CheckTopIndexAfterCalculation = check;
    });
    if (Value != -1) {
      // Shifting the existing layout is the cheapest way and is tried first. Otherwise a master
      // view goes through a change of size, and other views through a new layout. For -1 neither
      // is done.
      if (view->CanOffset(delta)) view->DoOffset(delta, 0, 0);
      else if (view->IsMaster()) view->SizeChanged();
      else view->LayoutChanged();
    }
  }
  if (Value != -1) view->DoTopRecordIndexChanged();
}

void TcxCustomGridTableController::ValidateTopRecordIndex(int& AIndex) {
  // Scrolling the data can lead back here through the record changes; the inner call then leaves
  // its index untouched. The local struct resets the flag on each way out.
  if (validatingTopIndex_) return;
  validatingTopIndex_ = true;
  struct TReset {
    bool& Flag;
    ~TReset() { Flag = false; }
  } reset{validatingTopIndex_};
  TcxCustomDataController* data = GetDataController();
  const bool gridMode = data->IsGridMode();
  const bool inserting = (data->GetEditState() & dceInsert) != 0;
  int count = GetViewData()->GetRecordCount();
  if (AIndex < 0) {
    // A negative index is the number of rows missing at the top: line up at top 0 asks for -1,
    // scrolls the data by one, and the top stays 0. While a record is being inserted the data set
    // must not move, so the index is just limited.
    if (gridMode && !data->IsBOF() && !inserting) data->Scroll(AIndex);
    AIndex = 0;
  }
  if (AIndex > count - 1) {
    // A top left past fewer records (a filter changed while the controls were held) is
    // only brought back by a recalculation: the data set's cursor stays where it is.
    if (gridMode && !NoDataScroll && !data->IsEOF()) data->Scroll(AIndex - count + 1);
    // Scrolling can load further rows, so the count is read anew. Without records the index
    // becomes 0.
    count = GetViewData()->GetRecordCount();
    AIndex = std::max(count - 1, 0);
  }
  if (AIndex > 0) {
    TcxCustomGridTableViewInfo* info = GetViewInfo();
    const int visible = info ? info->GetVisibleRecordCount() : 0;
    // An unchanged top with more records below it than fit needs no costly page count: with 100
    // records, top 10 and 20 visible, 90 remain, and 10 is valid.
    if (!gridMode && AIndex == topRecordIndex_ && count - AIndex > visible) return;
    int max = GetMaxTopRecordIndex();
    if (AIndex > max) {
      if (gridMode && !NoDataScroll && !data->IsEOF() && !inserting) {
        // What goes beyond the last possible top is passed on to the data set: with a maximum of
        // 80, an index of 85 scrolls it by 5. The maximum is then worked out again for the rows
        // now loaded.
        data->Scroll(AIndex - max);
        max = GetMaxTopRecordIndex();
      }
      AIndex = std::max(max, 0);
    }
  }
}

void TcxCustomGridTableController::CheckTopRecordIndexWithoutDataScroll() {
  // The former value is restored rather than false, so that the call can be nested in another that
  // also holds the data set still.
  const bool previous = NoDataScroll;
  NoDataScroll = true;
  auto cleanup = Finally([&] { NoDataScroll = previous; });
  CheckTopRecordIndex();
}

int TcxCustomGridTableController::GetMaxTopRecordIndex() {
  const int count = GetViewData()->GetRecordCount();
  // Counts upward from the last record how many fill a page: with 100 records of which the last 20
  // fit, the top can be at most 80. For an empty view the page count decides;
  // ValidateTopRecordIndex limits the result to 0.
  return count - GetPageRecordCount(count - 1, false);
}

int TcxCustomGridTableController::GetPageRecordCount(int ARecordIndex, bool ACalculateDown) {
  TcxCustomGridTableViewInfo* info = GetViewInfo();
  // Before there is a layout no page size can be given, and 0 is returned.
  if (!info || IsRectEmpty(info->Bounds())) return 0;
  const int count = GetViewData()->GetRecordCount();
  const int fixed = info->GetFixedPageRecordCount();
  // With equal heights the fixed number is limited by what is there: of 100 records and a page of
  // 20, index 95 counting down gives 5, and index 9 counting up gives 10.
  if (GetTableView()->IsEqualHeightRecords() && fixed != -1)
    return std::min(fixed, ACalculateDown ? count - ARecordIndex : ARecordIndex + 1);
  // The direction is passed through a field of the view info. Counting down is its resting state
  // and has to be restored, because other calculations read the same field.
  info->CalculateDown = ACalculateDown;
  // Counted over the real records area rather than on a temporary view info with a site.
  const int result = info->RecordsViewInfo() ? info->RecordsViewInfo()->GetPageRecordCount(ARecordIndex) : 0;
  info->CalculateDown = true;
  return result;
}

void TcxCustomGridTableController::MakeRecordVisible(TcxCustomGridRecord* ARecord) {
  TcxCustomGridTableView* view = GetTableView();
  TcxCustomGrid* grid = GetControl();
  if (!ARecord || !grid) return;
  // While the mouse button is down on a cell of a detail inside this view, the master must not
  // scroll, or the cell would slip away from under the mouse.
  if (auto* focused = dynamic_cast<TcxCustomGridTableView*>(grid->FocusedView()))
    if (focused != view && focused->IsDetailOf(view) && focused->IsDataCellPressed()) return;
  const int index = ARecord->Index;
  // A record above the window becomes its first one; for records below it, the loop looks for a
  // top that puts them last.
  if (index < topRecordIndex_) SetInternalTopRecordIndex(index);
  TcxCustomGridTableViewInfo* info = GetViewInfo();
  const int visible = info ? info->GetVisibleRecordCount() : 0;
  if (visible > 0) {
    // Heights can differ, so each new top can change the number of visible records, and the test
    // is repeated. For index 30 and a page of 10 the top becomes 21. If the top no longer moves,
    // the loop ends, also when a record is higher than the window.
    while (index >= topRecordIndex_ + (info ? info->GetVisibleRecordCount() : 0)) {
      const int before = topRecordIndex_;
      SetInternalTopRecordIndex(index - GetPageRecordCount(index, false) + 1);
      if (topRecordIndex_ == before) break;
    }
  } else if (topRecordIndex_ < index) {
    SetInternalTopRecordIndex(index);
  }
  // A record visible in the detail can still lie outside the master's window, so the master
  // scrolls too, except while a cell of this view is pressed.
  if (view->IsDetail() && !view->IsDataCellPressed()) view->MakeMasterRecordVisible();
}

bool TcxCustomGridTableController::IsFirstVisibleRecord(TcxCustomGridRecord* ARecord) {
  return ARecord && ARecord->Index == topRecordIndex_;
}

bool TcxCustomGridTableController::IsLastVisibleRecord(TcxCustomGridRecord* ARecord) {
  TcxCustomGridTableViewInfo* info = GetViewInfo();
  // With top 10 and 5 visible records, index 14 is the last. Records further below also answer
  // true.
  return ARecord && info && ARecord->Index - topRecordIndex_ >= info->GetVisibleRecordCount() - 1;
}

void TcxCustomGridTableController::ScrollNextPage() {
  TcxCustomGridTableViewInfo* info = GetViewInfo();
  SetTopRecordIndex(topRecordIndex_ + (info ? info->GetVisibleRecordCount() : 0));
}

void TcxCustomGridTableController::ScrollPrevPage() {
  TcxCustomGridTableViewInfo* info = GetViewInfo();
  SetTopRecordIndex(topRecordIndex_ - (info ? info->GetVisibleRecordCount() : 0));
}

void TcxCustomGridTableController::ScrollPage(bool AForward) {
  // The data controller can do the scrolling itself; if it answers true, the top index is not
  // touched here.
  if (auto* services = Supports<IcxGridDataControllerServices>(GetDataController()))
    if (services->DoScrollPage(AForward)) return;
  if (AForward) ScrollNextPage();
  else ScrollPrevPage();
}

void TcxCustomGridTableController::ScrollRecords(bool AForward, int ACount) {
  if (auto* services = Supports<IcxGridDataControllerServices>(GetDataController()))
    if (services->DoScrollRecords(AForward)) return;
  SetTopRecordIndex(AForward ? topRecordIndex_ + ACount : topRecordIndex_ - ACount);
}

void TcxCustomGridTableController::DoNextPage(bool ASelection) {
  MakeFocusedRecordVisible();
  TcxCustomGridTableViewInfo* info = GetViewInfo();
  const int visible = info ? info->GetVisibleRecordCount() : 0;
  // The first press goes to the last visible record, and only from there does the next one scroll.
  // With 10 visible, top 0 and focus 3, the focus goes to 9, then the top to 10 and the focus to
  // 19.
  if (topRecordIndex_ + visible == GetFocusedRecordIndex() + 1) ScrollNextPage();
  // The number is read again because after scrolling a different number of records can be visible.
  // The limit to the last record covers a partly filled page.
  const int last = topRecordIndex_ + (info ? info->GetVisibleRecordCount() : 0) - 1;
  FocusRecordByIndexWithSelection(std::min(last, GetViewData()->GetRecordCount() - 1), ASelection);
  if (TcxGridSite* site = GetSite()) site->Update();
}

void TcxCustomGridTableController::DoPrevPage(bool ASelection) {
  MakeFocusedRecordVisible();
  // As in DoNextPage, the first press leads to the edge of the window, here the first visible
  // record, and scrolling follows when the focus is already there.
  if (GetFocusedRecordIndex() == topRecordIndex_) ScrollPrevPage();
  FocusRecordByIndexWithSelection(topRecordIndex_, ASelection);
  if (TcxGridSite* site = GetSite()) site->Update();
}

// ---------------------------------------------------------------------------------
// The vertical scroll bar

int TcxCustomGridTableController::GetScrollBarOffsetBegin() {
  TcxCustomDataController* data = GetDataController();
  // In grid mode one extra position stands for the records before the loaded rows. With 50 rows
  // and data on both sides the bar has 52 positions, and top 0 is shown at 1, which leaves room to
  // scroll up.
  return data->IsGridMode() && !data->IsBOF() ? 1 : 0;
}

int TcxCustomGridTableController::GetScrollBarOffsetEnd() {
  TcxCustomDataController* data = GetDataController();
  return data->IsGridMode() && !data->IsEOF() ? 1 : 0;
}

int TcxCustomGridTableController::GetScrollBarPos() {
  if (auto* services = Supports<IcxGridDataControllerServices>(GetDataController())) {
    const int pos = services->GetScrollBarPos();
    // -1 means that the service has no position of its own, and the one computed from the top
    // index applies.
    if (pos != -1) return pos;
  }
  return GetScrollBarOffsetBegin() + topRecordIndex_;
}

int TcxCustomGridTableController::GetScrollBarRecordCount() {
  if (auto* services = Supports<IcxGridDataControllerServices>(GetDataController())) {
    const int count = services->GetScrollBarRecordCount();
    if (count != -1) return count;
  }
  // The two extra positions must match the offset used in GetScrollBarPos and SetScrollBarPos, or
  // the thumb would be off by one.
  return GetScrollBarOffsetBegin() + GetViewData()->GetRecordCount() + GetScrollBarOffsetEnd();
}

void TcxCustomGridTableController::SetScrollBarPos(int Value) {
  if (auto* services = Supports<IcxGridDataControllerServices>(GetDataController()))
    if (services->SetScrollBarPos(Value)) return;
  // Position 0 in front of loaded rows becomes index -1, which ValidateTopRecordIndex turns into a
  // scroll of the data. Outside grid mode the bar covers the records themselves, and the position
  // is the index.
  if (GetDataController()->IsGridMode()) SetTopRecordIndex(Value - GetScrollBarOffsetBegin());
  else SetInternalTopRecordIndex(Value);
}

void TcxCustomGridTableController::CalcVertScrollBarParams() {
  TcxGridSite* site = GetSite();
  TcxCustomGridTableViewInfo* info = GetViewInfo();
  if (!site || !info) return;
  // Positions count from 0, hence the highest is the count less one; the number of visible records
  // is the page and sets the size of the thumb.
  site->SetScrollBarInfo(sbVertical, 0, GetScrollBarRecordCount() - 1, 1, info->GetVisibleRecordCount(),
                         GetScrollBarPos(), true, true);
}

void TcxCustomGridTableController::Scroll(TScrollBarKind AKind, TScrollCode ACode, int& APosition) {
  if (AKind != sbVertical) return;
  switch (ACode) {
    case scLineUp:
    case scLineDown: ScrollRecords(ACode == scLineDown, 1); break;
    case scPageUp:
    case scPageDown: ScrollPage(ACode == scPageDown); break;
    case scTrack:
    case scPosition: SetScrollBarPos(APosition); break;
    default: break;
  }
  // Written back in each case, because the request may have been limited or turned into a scroll
  // of the data; the thumb then shows the position reached.
  APosition = GetScrollBarPos();
}

// ---------------------------------------------------------------------------------
// Scrolling of the view info

void TcxCustomGridTableController::BeforeOffset() { editingController_->ResetEditPlacement(); }

void TcxCustomGridTableController::AfterOffset() {
  // The records have moved under a resting mouse; the repeated move lets the hot state and the
  // cursor follow.
  if (TcxGridSite* site = GetSite()) site->RepostMouseMove();
  // BeforeOffset has reset the editor's placement. If its cell was not placed again during the
  // offset, it has left the window and the editor must not remain over another cell.
  editingController_->HideUnplacedEdit();
  UpdateScrollBars();
}
