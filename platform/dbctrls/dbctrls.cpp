// Data-aware edits bound through a field data link.
#include "platform/dbctrls/dbctrls.h"

#include "platform/core/owned.h"
#include "platform/core/stringlist.h"
#include "platform/data/db.h"
#include "platform/vcl/forms.h"
#include "platform/win/winuser.h"

namespace {

// The cast keeps bytes above 127 in play where char is signed: 0xE9 would otherwise be negative
// and fail the test, but as 233 it counts as typed. Control codes such as 0x08 fail, so the
// KeyPress methods list the ones they need by value.
bool IsTypedChar(char c) { return static_cast<unsigned char>(c) >= 32; }

// The data link's way to give a control the focus (a field's FocusControl).
bool FocusDataControl(TComponent* Control) {
  // The cast gives null both for a null Control and for a component that is not a windowed
  // control, so either one ends in false and no focus change.
  auto* w = dynamic_cast<TWinControl*>(Control);
  if (!w || !w->CanFocus()) return false;
  w->SetFocus();
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------------
// TDBEdit

TDBEdit::TDBEdit(TComponent* AOwner) : inherited(AOwner) {
  // The qualified call sets the edit's own read-only state, which stays on until EditingChange
  // hears that the link is editing.
  TCustomEdit::SetReadOnly(true);
  link_->OnDataChange = TNotifyEvent(this, &TDBEdit::DataChange);
  link_->OnEditingChange = TNotifyEvent(this, &TDBEdit::EditingChange);
  link_->OnUpdateData = TNotifyEvent(this, &TDBEdit::UpdateData);
  link_->OnActiveChange = TNotifyEvent(this, &TDBEdit::ActiveChange);
}

void TDBEdit::Publish(TPublisher<TDBEdit>& p) {
  p.Prop("AutoSelect", &TCustomEdit::AutoSelect, &TCustomEdit::SetAutoSelect).Default(1);
  p.Prop("AutoSize", &TControl::AutoSize, &TCustomEdit::SetAutoSize).Default(1);
  p.Prop("BorderStyle", &TCustomEdit::BorderStyle, &TCustomEdit::SetBorderStyle).Default(bsSingle);
  p.Prop("CharCase", &TCustomEdit::CharCase, &TCustomEdit::SetCharCase).Default(ecNormal);
  PublishControlLook(p, false);
  p.Prop("DataField", &TDBEdit::DataField, &TDBEdit::SetDataField);
  p.Reference("DataSource", &TDBEdit::DataSource, &TDBEdit::SetDataSource);
  p.Prop("MaxLength", &TCustomEdit::MaxLength, &TCustomMaskEdit::SetMaxLength).Default(0);
  p.Prop("PasswordChar", &TCustomEdit::PasswordChar, &TCustomEdit::SetPasswordChar).Default(0);
  // The pair published here is TDBEdit's own. TCustomEdit's flag would be no place to keep the
  // setting, since EditingChange and CMEnter overwrite it as the link's state changes.
  p.Prop("ReadOnly", &TDBEdit::ReadOnly, &TDBEdit::SetReadOnly).Default(0);
  p.Prop("TabStop", &TWinControl::TabStop, &TWinControl::SetTabStop).Default(1);
  p.Event("OnChange", &TCustomEdit::OnChange);
}

void TDBEdit::SetDataField(const AnsiString& v) {
  // Must run before the inherited call: ResetMaxLength looks the field up through DataField(),
  // which has to name the old field still.
  if (!ComponentState().Contains(csDesigning)) ResetMaxLength();
  inherited::SetDataField(v);
}

void TDBEdit::Loaded() {
  inherited::Loaded();
  ResetMaxLength();
  if (ComponentState().Contains(csDesigning)) DataChange(this);
}

// A limit equal to the field's size is taken to be one that DataChange set. With a string field of
// size 20, a MaxLength of 20 goes back to 0, so the next field can supply its own; a MaxLength of
// 10 differs and is kept.
void TDBEdit::ResetMaxLength() {
  // A length taken from the field is given up when the field changes.
  if (MaxLength() > 0 && DataSource() && DataSource()->DataSet()) {
    TField* f = DataSource()->DataSet()->FindField(DataField());
    if (f && (f->DataType() == ftString || f->DataType() == ftWideString) && f->Size() == MaxLength()) SetMaxLength(0);
  }
}

void TDBEdit::ActiveChange(TObject*) { ResetMaxLength(); }

void TDBEdit::DataChange(TObject*) {
  TField* f = link_->Field();
  if (f) {
    if (alignment_ != f->Alignment()) {
      SetEditText("");
      alignment_ = f->Alignment();
    }
    SetEditMask(f->EditMask());
    // Only a limit of 0 is filled in from the field, so one set on the control wins. It is set
    // before the text below is loaded, and ResetMaxLength later recognises it by its equality with
    // Size().
    if (!ComponentState().Contains(csDesigning) && (f->DataType() == ftString || f->DataType() == ftWideString) &&
        MaxLength() == 0)
      SetMaxLength(f->Size());
    // The editable form of the value is shown only while the control has the focus and the field
    // can be modified; otherwise the display form is shown. SetFocused relies on this choice when
    // it resets the link.
    if (focused_ && link_->CanModify()) {
      SetText(f->Text());
    } else {
      SetEditText(f->DisplayText());
      if (link_->Editing() && link_->IsModified()) SetModified(true);
    }
  } else {
    alignment_ = taLeftJustify;
    SetEditMask("");
    SetEditText(ComponentState().Contains(csDesigning) ? Name() : AnsiString());
  }
}

void TDBEdit::EditingChange(TObject*) { TCustomEdit::SetReadOnly(!link_->Editing()); }

void TDBEdit::UpdateData(TObject*) {
  // Validation comes first so that a failure thrown here leaves the field untouched and travels up
  // through UpdateRecord to the guard in CMExit.
  ValidateEdit();
  link_->Field()->SetText(Text());
}

void TDBEdit::Change() {
  // The link is marked before the inherited call, so whatever that call notifies already finds the
  // change pending.
  link_->Modified();
  inherited::Change();
}

// The question has a side effect: it tries to put the record into edit mode, and the answer is
// whether that worked.
bool TDBEdit::EditCanModify() { return link_->Edit(); }

void TDBEdit::Reset() {
  link_->Reset();
  SelectAll();
}

void TDBEdit::SetFocused(bool v) {
  if (focused_ == v) return;
  // The flag has to change before the link is reset, because DataChange reads it to choose between
  // the editable and the display text.
  focused_ = v;
  if (alignment_ != taLeftJustify && !IsMasked()) Invalidate();
  link_->Reset();
}

void TDBEdit::KeyDown(Word& Key, TShiftState Shift) {
  inherited::KeyDown(Key, Shift);
  // Delete and Shift+Insert alter the text without sending a character, so KeyPress would not see
  // them and edit mode must be requested here.
  if (Key == VK_DELETE || (Key == VK_INSERT && Shift.Contains(ssShift))) link_->Edit();
}

void TDBEdit::KeyPress(char& Key) {
  inherited::KeyPress(Key);
  if (IsTypedChar(Key) && link_->Field() && !link_->Field()->IsValidChar(Key)) {
    MessageBeep(0);
    // A zeroed key falls into the first case of the switch, so a refused character does not put
    // the record into edit mode.
    Key = 0;
  }
  switch (Key) {
    case 0: break;
    // Backspace, Ctrl+V and Ctrl+X change the text but lie below 32, so the default branch would
    // pass them by. Ctrl+C (0x03) does reach that branch and starts no edit.
    case 0x08:
    case 0x16:
    case 0x18: link_->Edit(); break;
    case 0x1B:
      link_->Reset();
      SelectAll();
      Key = 0;
      break;
    default:
      if (IsTypedChar(Key)) link_->Edit();
  }
}

void TDBEdit::CMEnter(TMessage& M) {
  SetFocused(true);
  inherited::Dispatch(M);
  // Here the edit is opened for input on entry, before the link is editing; elsewhere it stays
  // read-only until EditingChange lifts that.
  if (SysLocale.FarEast && link_->CanModify()) TCustomEdit::SetReadOnly(false);
}

void TDBEdit::CMExit(TMessage&) {
  {
    // If UpdateRecord throws, the guard selects the text and takes the focus back, and the steps
    // after the block are skipped, so focused_ stays true. The inner block ends the guard early: a
    // failure in DoExit does not pull the focus back.
    auto undo = OnFailure([&] {
      SelectAll();
      if (CanFocus()) SetFocus();
    });
    link_->UpdateRecord();
  }
  // Must follow UpdateRecord: SetFocused resets the link, which would put the field's value over
  // text that is not stored yet.
  SetFocused(false);
  CheckCursor();
  DoExit();
}

void TDBEdit::Dispatch(TMessage& M) {
  switch (M.Msg) {
    case CM_ENTER: CMEnter(M); break;
    case CM_EXIT: CMExit(M); break;
    case CM_WANTSPECIALKEY:
      // Esc takes back a change before it closes the dialog.
      inherited::Dispatch(M);
      // Claiming the key lets it arrive in KeyPress, where 0x1B resets the link. With no change
      // pending, the inherited answer stands.
      if (M.WParam == VK_ESCAPE && link_->IsModified()) M.Result = 1;
      break;
    case WM_CUT:
    case WM_PASTE:
    case WM_UNDO:
      // Edit mode comes first because a read-only edit window ignores a cut or paste;
      // EditingChange clears that state when the link starts editing.
      link_->Edit();
      inherited::Dispatch(M);
      break;
    default: inherited::Dispatch(M);
  }
}

// ---------------------------------------------------------------------------------
// TDBMemo

TDBMemo::TDBMemo(TComponent* AOwner) : inherited(AOwner) {
  TCustomEdit::SetReadOnly(true);
  link_->OnDataChange = TNotifyEvent(this, &TDBMemo::DataChange);
  link_->OnEditingChange = TNotifyEvent(this, &TDBMemo::EditingChange);
  link_->OnUpdateData = TNotifyEvent(this, &TDBMemo::UpdateData);
}

void TDBMemo::Publish(TPublisher<TDBMemo>& p) {
  p.Prop("Alignment", &TCustomMemo::Alignment, &TCustomMemo::SetAlignment).Default(taLeftJustify);
  p.Prop("BorderStyle", &TCustomEdit::BorderStyle, &TCustomEdit::SetBorderStyle).Default(bsSingle);
  PublishControlLook(p, false);
  p.Prop("DataField", &TDBMemo::DataField, &TDBMemo::SetDataField);
  p.Reference("DataSource", &TDBMemo::DataSource, &TDBMemo::SetDataSource);
  p.Prop("MaxLength", &TCustomEdit::MaxLength, &TCustomEdit::SetMaxLength).Default(0);
  p.Prop("ReadOnly", &TDBMemo::ReadOnly, &TDBMemo::SetReadOnly).Default(0);
  p.Prop("ScrollBars", &TCustomMemo::ScrollBars, &TCustomMemo::SetScrollBars).Default(ssNone);
  p.Prop("TabStop", &TWinControl::TabStop, &TWinControl::SetTabStop).Default(1);
  p.Prop("WantReturns", &TCustomMemo::WantReturns, &TCustomMemo::SetWantReturns).Default(1);
  p.Prop("WantTabs", &TCustomMemo::WantTabs, &TCustomMemo::SetWantTabs).Default(0);
  p.Prop("WordWrap", &TCustomMemo::WordWrap, &TCustomMemo::SetWordWrap).Default(1);
  p.Event("OnChange", &TCustomEdit::OnChange);
}

void TDBMemo::DataChange(TObject*) {
  // Setting the text can call Change, and the flag keeps it from marking the link as modified
  // merely because a value was loaded.
  loading_ = true;
  TField* f = link_->Field();
  if (!f) SetText(ComponentState().Contains(csDesigning) ? Name() : AnsiString());
  else if (f->IsBlob() || f->DataType() == ftMemo) SetText(f->AsString());
  else SetText(focused_ && link_->CanModify() ? f->Text() : f->DisplayText());
  loading_ = false;
}

void TDBMemo::EditingChange(TObject*) { TCustomEdit::SetReadOnly(!link_->Editing()); }

void TDBMemo::UpdateData(TObject*) { link_->Field()->SetAsString(Text()); }

void TDBMemo::Change() {
  if (!loading_) link_->Modified();
  inherited::Change();
}

void TDBMemo::SetFocused(bool v) {
  if (focused_ == v) return;
  focused_ = v;
  TField* f = link_->Field();
  // A blob's text does not depend on the focus, so it is not loaded again. Other fields are reset
  // after focused_ has changed, so that DataChange picks the right form.
  if (!f || !f->IsBlob()) link_->Reset();
}

void TDBMemo::KeyDown(Word& Key, TShiftState Shift) {
  inherited::KeyDown(Key, Shift);
  if (Key == VK_DELETE || (Key == VK_INSERT && Shift.Contains(ssShift))) link_->Edit();
}

void TDBMemo::KeyPress(char& Key) {
  inherited::KeyPress(Key);
  if (IsTypedChar(Key) && link_->Field() && !link_->Field()->IsValidChar(Key)) {
    MessageBeep(0);
    Key = 0;
  }
  switch (Key) {
    case 0: break;
    case 0x08:
    // Tab and the line break characters are text in a memo, but they lie below 32 and so must be
    // listed to start an edit.
    case 0x09:
    case 0x0A:
    case 0x0D:
    case 0x16:
    case 0x18: link_->Edit(); break;
    case 0x1B:
      link_->Reset();
      Key = 0;
      break;
    default:
      if (IsTypedChar(Key)) link_->Edit();
  }
}

void TDBMemo::Dispatch(TMessage& M) {
  switch (M.Msg) {
    case CM_ENTER:
      SetFocused(true);
      inherited::Dispatch(M);
      if (SysLocale.FarEast && link_->CanModify()) TCustomEdit::SetReadOnly(false);
      break;
    case CM_EXIT: {
      // The guard covers only UpdateRecord. When that throws, the focus returns and
      // SetFocused(false) is not reached; otherwise the text is stored before SetFocused can reset
      // the link.
      auto undo = OnFailure([&] {
        if (CanFocus()) SetFocus();
      });
      link_->UpdateRecord();
    }
      SetFocused(false);
      inherited::Dispatch(M);
      break;
    case WM_CUT:
    case WM_PASTE:
    case WM_UNDO:
      link_->Edit();
      inherited::Dispatch(M);
      break;
    default: inherited::Dispatch(M);
  }
}

// ---------------------------------------------------------------------------------
// TDBComboBox

TDBComboBox::TDBComboBox(TComponent* AOwner) : inherited(AOwner) {
  link_->OnDataChange = TNotifyEvent(this, &TDBComboBox::DataChange);
  link_->OnEditingChange = TNotifyEvent(this, &TDBComboBox::EditingChange);
  link_->OnUpdateData = TNotifyEvent(this, &TDBComboBox::UpdateData);
}

void TDBComboBox::Publish(TPublisher<TDBComboBox>& p) {
  p.Prop("AutoComplete", &TCustomComboBox::AutoComplete, &TCustomComboBox::SetAutoComplete).Default(1);
  p.Prop("CharCase", &TCustomComboBox::CharCase, &TCustomComboBox::SetCharCase).Default(ecNormal);
  PublishControlLook(p, false);
  p.Prop("DataField", &TDBComboBox::DataField, &TDBComboBox::SetDataField);
  p.Reference("DataSource", &TDBComboBox::DataSource, &TDBComboBox::SetDataSource);
  p.Prop("DropDownCount", &TCustomComboBox::DropDownCount, &TCustomComboBox::SetDropDownCount).Default(8);
  p.Prop("ItemHeight", &TCustomComboBox::ItemHeight, &TCustomComboBox::SetItemHeight).Default(16);
  p.Object("Items", &TCustomComboBox::Items);
  p.Prop("MaxLength", &TCustomComboBox::MaxLength, &TCustomComboBox::SetMaxLength).Default(0);
  p.Prop("ReadOnly", &TDBComboBox::ReadOnly, &TDBComboBox::SetReadOnly).Default(0);
  p.Prop("Sorted", &TCustomComboBox::Sorted, &TCustomComboBox::SetSorted).Default(0);
  p.Prop("Style", &TCustomComboBox::Style, &TCustomComboBox::SetStyle).Default(csDropDown);
  p.Prop("TabStop", &TWinControl::TabStop, &TWinControl::SetTabStop).Default(1);
  p.Event("OnChange", &TCustomComboBox::OnChange);
  p.Event("OnDropDown", &TCustomComboBox::OnDropDown);
  p.Event("OnCloseUp", &TCustomComboBox::OnCloseUp);
}

void TDBComboBox::CreateWnd() {
  inherited::CreateWnd();
  // The read-only state belongs to the edit window inside the combo box, so it has to be applied
  // again each time the window is created.
  SetEditReadOnly();
  // Items or style may have come after the field was shown: choose its item now.
  if (link_->Active()) DataChange(this);
}

// Only the drop-down and simple styles hold free text. For the others the value is the selected
// item, and no selection reads as an empty string.
AnsiString TDBComboBox::GetComboText() {
  if (Style() == csDropDown || Style() == csSimple) return Text();
  int i = ItemIndex();
  return i < 0 ? AnsiString() : Items()->Strings(i);
}

void TDBComboBox::SetComboText(const AnsiString& v) {
  if (v == GetComboText()) return;
  // While this is set, Change returns at once, so showing a field's value neither starts an edit
  // nor marks the link as modified.
  setting_ = true;
  if (Style() != csDropDown) {
    // Say "X" is not among the items: the index is -1, which clears the selection. A list style
    // stops there, while csSimple goes on to put "X" in its edit part. An empty value skips the
    // search and also gives -1.
    int i = v.empty() ? -1 : Items()->IndexOf(v);
    SetItemIndex(i);
    if (i >= 0 || Style() != csSimple) {
      setting_ = false;
      return;
    }
  }
  SetText(v);
  setting_ = false;
}

void TDBComboBox::DataChange(TObject*) {
  // An open list is left alone so that a data change does not move the selection under the user.
  // The simple style is exempt, as its list does not drop down.
  if (Style() != csSimple && DroppedDown()) return;
  if (TField* f = link_->Field()) SetComboText(f->Text());
  else SetComboText(ComponentState().Contains(csDesigning) ? Name() : AnsiString());
}

void TDBComboBox::EditingChange(TObject*) { SetEditReadOnly(); }

void TDBComboBox::SetEditReadOnly() {
  // Does nothing before the window exists or when the style has no edit part; CreateWnd calls it
  // again once there is a window.
  if (HandleAllocated() && EditHandle()) SendMessageA(EditHandle(), EM_SETREADONLY, link_->Editing() ? 0 : 1, 0);
}

void TDBComboBox::UpdateData(TObject*) { link_->Field()->SetText(GetComboText()); }

void TDBComboBox::Change() {
  if (setting_) return;
  // Edit mode is requested before the inherited call, and the link is marked as modified only
  // after it, the reverse of TDBEdit::Change.
  link_->Edit();
  inherited::Change();
  link_->Modified();
}

void TDBComboBox::KeyDown(Word& Key, TShiftState Shift) {
  inherited::KeyDown(Key, Shift);
  if (Key == VK_BACK || Key == VK_DELETE || Key == VK_UP || Key == VK_DOWN || (Key >= 32 && Key <= 255)) {
    // Moving through the list edits the record; a record that cannot be edited stays.
    if (!link_->Edit() && (Key == VK_UP || Key == VK_DOWN)) Key = 0;
  }
}

void TDBComboBox::KeyPress(char& Key) {
  inherited::KeyPress(Key);
  if (IsTypedChar(Key) && link_->Field() && !link_->Field()->IsValidChar(Key)) {
    MessageBeep(0);
    Key = 0;
  }
  switch (Key) {
    case 0: break;
    case 0x08:
    case 0x16:
    case 0x18: link_->Edit(); break;
    case 0x1B:
      // Key is not cleared here, unlike in TDBEdit and TDBMemo, so Escape still goes on to the
      // combo box.
      link_->Reset();
      SelectAll();
      break;
    default:
      if (IsTypedChar(Key)) link_->Edit();
  }
}

void TDBComboBox::Dispatch(TMessage& M) {
  switch (M.Msg) {
    case CM_EXIT: {
      auto undo = OnFailure([&] {
        SelectAll();
        if (CanFocus()) SetFocus();
      });
      // The value is stored before the inherited exit handling runs. There is no focus flag to
      // change, because DataChange uses the field's Text() with or without the focus.
      link_->UpdateRecord();
    }
      inherited::Dispatch(M);
      break;
    case CM_ENTER:
      inherited::Dispatch(M);
      // This goes straight to the inner edit window, so it needs EditHandle(); list styles have
      // none and are skipped.
      if (SysLocale.FarEast && link_->CanModify() && EditHandle()) SendMessageA(EditHandle(), EM_SETREADONLY, 0, 0);
      break;
    case CN_COMMAND:
      // A choice from the list needs the record in edit mode; otherwise it is undone.
      if (static_cast<TWMCommand&>(M).NotifyCode() == CBN_SELCHANGE && !link_->Edit()) {
        DataChange(this);
        // Posted rather than sent, so the list closes after this notification has been handled.
        // The break skips the inherited handling, so a refused choice is not passed on as a
        // change.
        if (Style() != csSimple && DroppedDown()) PostMessageA(Handle(), CB_SHOWDROPDOWN, 0, 0);
        break;
      }
      inherited::Dispatch(M);
      break;
    default: inherited::Dispatch(M);
  }
}

void RegisterDBCtrlsClasses() {
  RegisterClasses({TDBEdit::StaticClass(), TDBMemo::StaticClass(), TDBComboBox::StaticClass()});
  // The hook lets a caller that knows only TComponent move the focus to a control, with
  // FocusDataControl doing the cast and the check.
  SetDataControlFocusHook(&FocusDataControl);
}
