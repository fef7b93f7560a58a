// The in-place editor of a table view: shown over the focused cell of the editing item,
// loaded from and written to the data, hidden with or without its value.
#include "cx/gridviews/cxGrid.h"
#include "cx/gridviews/cxGridCustomTableView.h"
#include "platform/core/owned.h"

#include "cx/base/cxControls.h"
#include "platform/core/sysutils.h"
#include "platform/vcl/extctrls.h"

namespace {

// Raises a flag for the length of a block and puts back the value it found, whether the block ends
// normally, by a return or by an exception. Restoring the old value instead of writing false
// matters when scopes nest: HideEdit called from SetEditingItem raises editingItemSetting_ a
// second time, and the flag must still be up when HideEdit returns.
class TEditingFlagScope {
 public:
  explicit TEditingFlagScope(bool& AFlag) : flag_(AFlag), previous_(AFlag) { flag_ = true; }
  ~TEditingFlagScope() { flag_ = previous_; }

 private:
  bool& flag_;
  bool previous_;
};

// An editor without a visible cell is moved this far to the right instead of being hidden, because
// hiding a focused window would take the focus from it.
constexpr int kEditOffScreenLeft = 30000;

}  // namespace

TcxGridEditingController::TcxGridEditingController(TcxCustomGridTableController* AController)
    : controller_(AController), editList_(new TcxInplaceEditList()) {}

// The timer is stopped before deadTimer_ is freed, since stopping may park the timer there.
TcxGridEditingController::~TcxGridEditingController() {
  StopEditShowingTimer();
  FreeAndNil(deadTimer_);
  FreeAndNil(editList_);
  FreeAndNil(editData_);
}

TcxCustomGridTableView* TcxGridEditingController::GetView() const { return controller_->GetTableView(); }

// Null while nothing is edited. The properties are looked up for the focused record on each call
// and are not cached here.
TcxCustomEditProperties* TcxGridEditingController::GetEditingProperties() {
  return editingItem_ ? editingItem_->GetPropertiesForRecord(controller_->GetFocusedRecord()) : nullptr;
}

// Only the answer matters, the bounds are thrown away. False for a null item and while there is no
// view info.
bool TcxGridEditingController::HasFocusedCell(TcxCustomGridTableItem* AItem) {
  TRect r;
  return AItem && controller_->GetViewInfo() && controller_->GetViewInfo()->GetFocusedCellBounds(AItem, r);
}

bool TcxGridEditingController::SiteFocused() {
  TcxGridSite* site = GetView()->GetSite();
  return site && site->Focused();
}

// ---------------------------------------------------------------------------------
// Which item is edited

void TcxGridEditingController::SetEditingItem(TcxCustomGridTableItem* Value) {
  // A request that arrives while another one is being carried out is dropped. HideEdit raises the
  // same flag while it clears editingItem_.
  if (Value == editingItem_ || editingItemSetting_) return;
  TEditingFlagScope scope(editingItemSetting_);
  if (Value) {
    // Asked before anything changes, so a refusal leaves the current editor open.
    if (!Value->CanEdit() || !GetView()->DoEditing(Value)) return;
    Value->SetFocused(true);
    // The editor is placed over the focused cell, so an item that did not get the focus can't be
    // edited.
    if (controller_->FocusedItem() != Value) return;
  }
  // The former editor closes without storing its value; a caller who wants it stored has to call
  // HideEdit(true) beforehand.
  HideEdit(false);
  editingItem_ = Value;
  if (!Value) return;
  {
    // An exception while showing must not leave an editing item behind that has no editor.
    auto undo = OnFailure([&] { editingItem_ = nullptr; });
    ShowEdit(Value);
  }
  // ShowEdit may refuse quietly, for example when the site has no focus, and then the item is
  // dropped. While preparing_ is up, an outer PrepareEdit is still going to fetch the editor for
  // this item, so it has to stay.
  if (!edit_ && !preparing_) editingItem_ = nullptr;
}

// Tells whether an editor must be closed when the focused record changes. It may stay only with
// AlwaysShowEditor, and then only if nothing checked below could make it differ from record to
// record: an event that supplies properties, the edit buttons, a feature of the properties, or a
// handler of the view.
bool TcxGridEditingController::HideEditOnFocusedRecordChange() {
  TcxCustomGridTableView* view = GetView();
  if (!view->TableOptionsBehavior()->AlwaysShowEditor()) return true;
  if (!editingItem_) return false;
  if (editingItem_->OnGetProperties()) return true;
  const TcxGridItemShowEditButtons buttons = editingItem_->Options()->ShowEditButtons();
  // The item's own setting wins; the view's gsebAlways counts only for an item left at
  // isebDefault.
  if (buttons == isebAlways || (buttons == isebDefault && view->TableOptionsView()->ShowEditButtons() == gsebAlways))
    return true;
  if (TcxCustomEditProperties* p = GetEditingProperties())
    if (p->GetFeatureFlags() & 1) return true;
  return static_cast<bool>(view->OnEditing()) || static_cast<bool>(view->OnInitEdit());
}

// ---------------------------------------------------------------------------------
// Showing

bool TcxGridEditingController::PrepareEdit(TcxCustomGridTableItem* AItem, bool AByMouse) {
  // Makes the editor ready for AItem and returns true when the caller should activate it. The
  // three ShowEdit methods go through here and differ only in how they activate the editor.
  controller_->ClearEditorRefreshPending();
  if (preparing_ || hiding_ || !AItem) return false;
  bool result;
  // The item already has its editor, so nothing is created: a click activates it again, and
  // otherwise only a site that holds the focus passes it on. During SetEditingItem the item is set
  // but its editor isn't there yet, which is why editingItemSetting_ sends that case to the other
  // branch.
  if (AItem == editingItem_ && !editingItemSetting_) {
    result = edit_ && (AByMouse || (SiteFocused() && !edit_->Focused()));
  } else {
    // Nested calls return at the top while this is up, so SetEditing below can't create a second
    // editor.
    TEditingFlagScope scope(preparing_);
    if (!SiteFocused()) return false;
    AItem->SetEditing(true);
    // The item may have been refused on the way, by CanEdit or the view's event for instance.
    if (editingItem_ != AItem) return false;
    {
      auto undo = OnFailure([&] { AItem->SetEditing(false); });
      edit_ = editList_->GetEdit(GetEditingProperties());
    }
    InitEdit();
    result = true;
  }
  // HideEdit gives the tab stop back.
  if (result) GetView()->UpdateSiteTabStop(false);
  return result;
}

void TcxGridEditingController::InitEdit() {
  if (TcxCustomEditProperties* p = GetEditingProperties()) {
    // The properties' own handlers are kept aside and replaced, so that EditChanged and
    // EditValueChanged can call them first and then tell the view. HideEdit puts them back.
    prevOnChange_ = p->OnChange;
    prevOnEditValueChanged_ = p->OnEditValueChanged;
    p->OnChange = TNotifyEvent();
    p->OnEditValueChanged = TNotifyEvent();
    p->OnChange = TNotifyEvent(this, &TcxGridEditingController::EditChanged);
    p->OnEditValueChanged = TNotifyEvent(this, &TcxGridEditingController::EditValueChanged);
  }
  // The parent comes first, because the bounds set next are relative to it.
  edit_->SetParent(GetView()->GetSite());
  UpdateEditBounds();
  UpdateEditValue();
  edit_->OnKeyHook = TcxEditKeyHookEvent(this, &TcxGridEditingController::EditAfterKeyDown);
  edit_->OnEditing = TcxEditEditingEvent(this, &TcxGridEditingController::EditEditing);
  edit_->OnPost = TNotifyEvent(this, &TcxGridEditingController::EditPostEditValue);
  edit_->OnExit = TNotifyEvent(this, &TcxGridEditingController::EditExit);
  edit_->OnKeyDown = TKeyEvent(this, &TcxGridEditingController::EditKeyDown);
  edit_->OnKeyPress = TKeyPressEvent(this, &TcxGridEditingController::EditKeyPress);
  edit_->OnKeyUp = TKeyEvent(this, &TcxGridEditingController::EditKeyUp);
  // Called last, so a handler finds the editor placed, loaded and connected, and its changes are
  // not overwritten by the steps above.
  GetView()->DoInitEdit(editingItem_, edit_);
}

void TcxGridEditingController::ShowEdit(TcxCustomGridTableItem* AItem) {
  // Null stands for the focused item.
  if (!AItem) AItem = controller_->FocusedItem();
  if (!PrepareEdit(AItem, false)) return;
  edit_->ActivateInPlace(editData_);
}

void TcxGridEditingController::ShowEditByKey(TcxCustomGridTableItem* AItem, char AKey) {
  if (!PrepareEdit(AItem, false)) return;
  edit_->ActivateByKey(AKey, editData_);
}

void TcxGridEditingController::ShowEditByMouse(TcxCustomGridTableItem* AItem, TShiftState AShift, int X, int Y) {
  // Passing true lets a click reach an editor that is already shown, even if the site doesn't have
  // the focus.
  if (!PrepareEdit(AItem, true)) return;
  edit_->ActivateByMouse(AShift, X, Y, editData_);
}

void TcxGridEditingController::SyncEditWithFocus() {
  // An editor whose item has no focused cell in the view info is closed unsaved; in the other
  // cases the focused item's editor is shown.
  if (editingItem_ && !HasFocusedCell(editingItem_)) HideEdit(false);
  else ShowEdit(nullptr);
}

// ---------------------------------------------------------------------------------
// Placement

void TcxGridEditingController::PlaceEdit(const TRect& ACellBounds) {
  // Outside of PrepareEdit the move is only noted in updateNeeded_ and left to a later
  // UpdateEditBounds. Empty bounds and a start of editing note nothing, yet the cell still counts
  // as placed.
  if (edit_ && !IsRectEmpty(ACellBounds) && !initiatingEditing_) {
    if (preparing_) UpdateEditBounds();
    else updateNeeded_ = true;
  }
  placed_ = true;
}

void TcxGridEditingController::HideUnplacedEdit() {
  if (!editingItem_ || !edit_) return;
  TRect cell;
  TcxCustomGridTableViewInfo* info = controller_->GetViewInfo();
  const bool shown = info && info->GetFocusedCellBounds(editingItem_, cell);
  TRect client;
  if (info) info->GetClientBounds(client);
  // The whole cell must lie in the client area. With a client 400 wide, a cell from 380 to 440
  // fails and its editor is moved away.
  const bool inside = shown && cell.Left >= client.Left && cell.Top >= client.Top && cell.Right <= client.Right &&
                      cell.Bottom <= client.Bottom;
  if (placed_ && inside) return;
  // A noted move would bring the editor back, so it is dropped.
  updateNeeded_ = false;
  if (!preparing_) edit_->SetLeft(kEditOffScreenLeft);
}

void TcxGridEditingController::UpdateEditBounds() {
  updateNeeded_ = false;
  if (!edit_ || !editingItem_) return;
  TcxCustomGridTableViewInfo* info = controller_->GetViewInfo();
  TRect cell;
  if (!info || !info->GetFocusedCellBounds(editingItem_, cell) || IsRectEmpty(cell)) return;
  TRect client;
  info->GetClientBounds(client);
  // The content shrunk by a pixel on each side, cut to the client area.
  TRect r{cell.Left + 1, cell.Top + 1, cell.Right - 1, cell.Bottom - 1};
  // Only the right and bottom edges are cut. A cell from 380 to 440 in a client ending at 400
  // gives 381 to 439, then 381 to 400, so a width of 19.
  r.Right = std::min(r.Right, client.Right);
  r.Bottom = std::min(r.Bottom, client.Bottom);
  if (r.Left > client.Right || r.Top > client.Bottom) return;
  edit_->SetBounds(r.Left, r.Top, r.Width(), r.Height());
}

// ---------------------------------------------------------------------------------
// Values

void TcxGridEditingController::UpdateEditValue() {
  // initiatingEditing_ covers the CanInitEditing call in EditEditing: a refresh caused by it must
  // not reload the editor.
  if (!editingItem_ || !edit_ || hiding_ || initiatingEditing_ || edit_->IsEditValueChangingLocked()) return;
  Variant value;
  editingItem_->GetEditValue(value);
  edit_->SetEditValueProp(value);
  edit_->SelectAll();
}

void TcxGridEditingController::UpdateValue() {
  // Stores the value while the editor stays open. An untouched editor writes nothing, and clearing
  // the flag afterwards keeps HideEdit(true) from storing the same value twice.
  if (!editingItem_ || !edit_ || !edit_->ModifiedAfterEnter()) return;
  edit_->ValidateEditValue(true);
  editingItem_->SetEditValue(edit_->EditValue());
  edit_->SetModifiedAfterEnter(false);
}

// ---------------------------------------------------------------------------------
// Hiding

void TcxGridEditingController::HideEdit(bool AAccept) {
  // These three come before the early return, so a call with nothing edited still cancels a
  // pending refresh, a noted move and a delayed start.
  controller_->ClearEditorRefreshPending();
  updateNeeded_ = false;
  StopEditShowingTimer();
  if (hiding_ || !editingItem_) return;
  // Up until the method ends: PrepareEdit refuses new editors, UpdateEditValue doesn't reload, and
  // CanActivateView agrees although the editor may still have the focus, which ViewActivated below
  // relies on.
  TEditingFlagScope scope(hiding_);
  TcxCustomGridTableView* view = GetView();
  if (AAccept && edit_) {
    // Raises with an invalid value: the editor stays open.
    edit_->ValidateEdit();
    if (edit_->ModifiedAfterEnter()) {
      editingItem_->SetEditValue(edit_->EditValue());
      edit_->SetModifiedAfterEnter(false);
    }
    view->DataController()->UpdateData();
    if (TcxCustomEditProperties* p = GetEditingProperties()) p->AssignRuntimeState(edit_->ActiveProperties());
  }
  // Has to happen before editingItem_ is cleared, since GetEditingProperties answers null from
  // then on.
  if (TcxCustomEditProperties* p = GetEditingProperties()) {
    p->OnChange = prevOnChange_;
    p->OnEditValueChanged = prevOnEditValueChanged_;
  }
  prevOnChange_ = TNotifyEvent();
  prevOnEditValueChanged_ = TNotifyEvent();
  {
    // SetEditingItem(nil) without re-entering HideEdit.
    TEditingFlagScope setting(editingItemSetting_);
    editingItem_ = nullptr;
  }
  if (view->IsFocusedView() || !view->GetControl()) view->UpdateSiteTabStop(true);
  if (edit_) {
    // A focused editor of a view that is no longer the focused one (the grid is handing
    // the focus to another view) takes neither branch: its site taking the focus back would
    // make its view the focused one again, and the view's deactivation repaints its record.
    if (edit_->Focused() && view->IsFocusedView()) {
      edit_->SetModified(false);
      // The site takes the focus straight from the editor. Hiding the focused editor first
      // sent the focus to the form: the site lost it, and its exit cancelled an untouched
      // new record.
      if (!view->IsDestroying()) {
        const bool allow = controller_->AllowEditorRefresh();
        // Held off during the activation so that it doesn't refresh the editor that is just
        // closing; the former setting returns even after an exception.
        controller_->SetAllowEditorRefresh(false);
        auto restore = Finally([&] { controller_->SetAllowEditorRefresh(allow); });
        controller_->ViewActivated();
      }
    } else if (!edit_->Focused()) {
      controller_->InvalidateFocusedRecord();
    }
    // The handlers go before the editor is hidden and loses its parent, so a focus loss caused by
    // that can't run EditExit. The editor itself is not freed here: it came from editList_.
    edit_->OnExit = TNotifyEvent();
    edit_->OnKeyHook = TcxEditKeyHookEvent();
    edit_->OnPost = TNotifyEvent();
    edit_->OnEditing = TcxEditEditingEvent();
    edit_->OnKeyDown = TKeyEvent();
    edit_->OnKeyPress = TKeyPressEvent();
    edit_->OnKeyUp = TKeyEvent();
    edit_->SetVisible(false);
    edit_->SetParent(nullptr);
    edit_ = nullptr;
  }
  errorOnEditExit_ = false;
}

void TcxGridEditingController::RemoveEdit(TcxCustomEditProperties* AProperties) {
  // Closed first, so edit_ doesn't go on pointing to an editor the list is about to drop.
  if (edit_ && GetEditingProperties() == AProperties) SetEditingItem(nullptr);
  editList_->RemoveEdit(AProperties);
}

bool TcxGridEditingController::CanActivateView() { return !(edit_ && edit_->Focused() && !hiding_); }

// ---------------------------------------------------------------------------------
// The editor's events

void TcxGridEditingController::EditAfterKeyDown(TObject* /*Sender*/, Word& Key, TShiftState Shift) {
  // Keys the controller doesn't claim stay with the editor.
  if (controller_->IsControllerKey(Key)) controller_->DoKeyDown(Key, Shift);
}

void TcxGridEditingController::EditChanged(TObject* Sender) {
  if (prevOnChange_) prevOnChange_(Sender);
  GetView()->DoEditChanged(editingItem_);
}

void TcxGridEditingController::EditValueChanged(TObject* Sender) {
  if (prevOnEditValueChanged_) prevOnEditValueChanged_(Sender);
  GetView()->DoEditValueChanged(editingItem_);
}

void TcxGridEditingController::EditEditing(TObject* /*Sender*/, bool& CanEdit) {
  TEditingFlagScope scope(initiatingEditing_);
  CanEdit = editingItem_ && editingItem_->CanInitEditing();
}

void TcxGridEditingController::EditExit(TObject* /*Sender*/) {
  if (!CanHideEditOnEditExit()) return;
  // If storing raises, the focus returns to the editor with the rejected value. The editor may be
  // gone already when a later step fails, hence the test.
  auto undo = OnFailure([&] {
    if (edit_) {
      if (edit_->CanFocus()) edit_->SetFocus();
      errorOnEditExit_ = true;
    }
  });
  HideEdit(!controller_->CanCancelEditingOnExit());
}

void TcxGridEditingController::EditFocusChanged(TObject* /*Sender*/) {}

void TcxGridEditingController::EditKeyDown(TObject* /*Sender*/, Word& Key, TShiftState Shift) {
  controller_->MakeFocusedItemVisible();
  TcxCustomGridTableView* view = GetView();
  // The view's event comes before the grid's own handling; the switch tests the Key as it stands
  // afterwards.
  view->DoEditKeyDown(editingItem_, edit_, Key, Shift);
  switch (Key) {
    case VK_RETURN:
      // An invalid value raises here, so the focus doesn't move on to another cell.
      HideEdit(true);
      if (view->TableOptionsBehavior()->GoToNextCellOnEnter()) {
        controller_->SetKeyFromEditor(true);
        {
          auto cleanup = Finally([&] { controller_->SetKeyFromEditor(false); });
          controller_->DoKeyDown(Key, Shift);
        }
        // Opens on the item that is focused now, which the key may have changed.
        ShowEdit(nullptr);
      } else {
        controller_->RefreshEditor();
      }
      Key = 0;
      break;
    case VK_ESCAPE: {
      // Read before HideEdit, which sets edit_ to null.
      const bool modified = edit_ && edit_->ModifiedAfterEnter();
      HideEdit(false);
      controller_->RefreshEditor();
      // An Esc on an untouched editor goes on to the grid, which cancels the record's edit
      // (an untouched new record goes). The editor has just lost its window and no longer
      // hands keys on, so it is handed on here.
      if (!modified) EditAfterKeyDown(nullptr, Key, Shift);
      Key = 0;
      break;
    }
    case VK_DELETE:
      // Exactly Ctrl: a plain Delete, or one with Shift as well, is left to the editor.
      if (Shift == TShiftState{ssCtrl}) controller_->DoKeyDown(Key, Shift);
      break;
    default: break;
  }
}

void TcxGridEditingController::EditKeyPress(TObject* /*Sender*/, char& Key) {
  GetView()->DoEditKeyPress(editingItem_, edit_, Key);
}

void TcxGridEditingController::EditKeyUp(TObject* /*Sender*/, Word& Key, TShiftState Shift) {
  GetView()->DoEditKeyUp(editingItem_, edit_, Key, Shift);
}

void TcxGridEditingController::EditPostEditValue(TObject* /*Sender*/) { UpdateValue(); }

// ---------------------------------------------------------------------------------
// The delayed start

void TcxGridEditingController::StartEditShowingTimer(TcxCustomGridTableItem* AItem) {
  // Waits for the double-click interval before editing starts, leaving time for a second click.
  // There is one delayed start at a time: a new one replaces the former timer and item.
  StopEditShowingTimer();
  FreeAndNil(deadTimer_);
  editShowingItem_ = AItem;
  editShowingTimer_ = new TTimer(nullptr);
  editShowingTimer_->SetInterval(static_cast<unsigned>(GetDblClickInterval()));
  editShowingTimer_->SetOnTimer(TNotifyEvent(this, &TcxGridEditingController::EditShowingTimerHandler));
  editShowingTimer_->SetEnabled(true);
}

void TcxGridEditingController::StopEditShowingTimer() {
  if (!editShowingTimer_) return;
  // The timer may be the caller: it is disabled now and freed after its handler returns.
  TTimer* timer = editShowingTimer_;
  editShowingTimer_ = nullptr;
  timer->SetEnabled(false);
  timer->SetOnTimer(TNotifyEvent());
  if (inTimerHandler_) deadTimer_ = timer;
  else timer->Free();
}

void TcxGridEditingController::EditShowingTimerHandler(TObject* /*Sender*/) {
  // Fires once. The flag makes StopEditShowingTimer park the running timer instead of freeing it,
  // and the timer is stopped before SetEditing so that it can't tick again while the editor opens.
  inTimerHandler_ = true;
  TcxCustomGridTableItem* item = editShowingItem_;
  StopEditShowingTimer();
  inTimerHandler_ = false;
  if (item) item->SetEditing(true);
}
