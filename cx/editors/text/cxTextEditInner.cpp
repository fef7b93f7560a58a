// The native edit inside text editors: keys, characters, mouse and clipboard messages
// turned into calls on the owning editor, double-byte characters taken whole, margins
// and the state saved around a key.
#include "cx/editors/text/cxContainerAccess.h"
#include "cx/editors/text/cxTextEdit.h"

#include "platform/core/encoding.h"
#include "platform/core/sysutils.h"
#include "platform/vcl/vclmsg.h"
#include "platform/win/winuser.h"

#include <algorithm>

// ---------------------------------------------------------------------------------
// The state around a key

void SaveInnerEditState(TWinControl* AEdit, bool ASaveText, TcxCustomInnerTextEditPrevState& AState) {
  // PrevText is filled only when ASaveText is true. TextSaved records that, so
  // InnerEditStateChanged never compares against text that was not taken.
  AState.TextSaved = ASaveText;
  if (ASaveText) {
    auto* inner = Supports<IcxCustomInnerEdit>(AEdit);
    AState.PrevText = inner ? VarToStr(inner->GetEditValue()) : AEdit->Text();
  }
  auto* text = Supports<IcxInnerTextEdit>(AEdit);
  // An edit without IcxInnerTextEdit gets a zero selection here, and InnerEditStateChanged skips
  // the selection test for it.
  AState.PrevSelStart = text ? text->GetSelStart() : 0;
  AState.PrevSelLength = text ? text->GetSelLength() : 0;
}

// A destroyed window counts as changed, so callers take no further action based on an unchanged
// edit. Selection is compared first because ordinary typing moves the caret: inserting a letter at
// 1 leaves it at 2, and the text need not be read. The text comparison ignores case.
bool InnerEditStateChanged(TWinControl* AEdit, const TcxCustomInnerTextEditPrevState& AState) {
  if (!AEdit->HandleAllocated()) return true;
  auto* text = Supports<IcxInnerTextEdit>(AEdit);
  if (text && (text->GetSelStart() != AState.PrevSelStart || text->GetSelLength() != AState.PrevSelLength)) return true;
  if (!AState.TextSaved) return false;
  auto* inner = Supports<IcxCustomInnerEdit>(AEdit);
  const AnsiString now = inner ? VarToStr(inner->GetEditValue()) : AEdit->Text();
  return AnsiUpperCase(now) != AnsiUpperCase(AState.PrevText);
}

// ---------------------------------------------------------------------------------
// TcxInnerTextEditLayer

template <class TBase>
TcxInnerTextEditLayer<TBase>::TcxInnerTextEditLayer(TComponent* AOwner)
    : TBase(AOwner), alignment_(DefaultEditHorzAlignment) {
  // The destructor frees helper_. GetSelStart, SetSelStart and ImeChar use it without a null
  // check, so it must exist for as long as characters can arrive.
  helper_ = new TcxCustomInnerTextEditHelper(this);
  this->SetTabStop(false);
  this->SetControlStyle(this->ControlStyle() + csDoubleClicks);
}

template <class TBase>
TcxInnerTextEditLayer<TBase>::~TcxInnerTextEditLayer() {
  // Runs while helper_ still exists, so anything it triggers can still read the saved selection.
  this->BeforeDestructionOnce();
  FreeAndNil(helper_);
}

// Gives null when the component owner is missing or is not a TcxCustomTextEdit, which is why
// callers test the result before forwarding anything.
template <class TBase>
TcxCustomTextEdit* TcxInnerTextEditLayer<TBase>::OwnerEdit() const {
  return dynamic_cast<TcxCustomTextEdit*>(this->Owner());
}

template <class TBase>
TcxContainer* TcxInnerTextEditLayer<TBase>::GetControlContainer() {
  return OwnerEdit();
}

// Locks are counted: each call with true needs its own call with false before SetBounds takes
// effect again.
template <class TBase>
void TcxInnerTextEditLayer<TBase>::LockBounds(bool ALock) {
  if (ALock) boundsLockCount_.Begin();
  else boundsLockCount_.End();
}

// Auto-select is switched off around SetFocus so that gaining focus does not select the whole
// text. The guard puts the old setting back even if SetFocus throws.
template <class TBase>
void TcxInnerTextEditLayer<TBase>::SafelySetFocus() {
  const bool autoSelect = TBase::AutoSelect();
  TBase::SetAutoSelect(false);
  auto restore = Finally([this, autoSelect] { TBase::SetAutoSelect(autoSelect); });
  this->SetFocus();
}

template <class TBase>
void TcxInnerTextEditLayer<TBase>::SetEditValue(const Variant& Value) {
  const bool designing = this->ComponentState().Contains(csDesigning);
  const AnsiString text = VarToStr(Value);
  // Only at design time does a new value raise Change, and only if the text differs, case
  // included. At run time the text is stored without notification. The comparison must come before
  // StoreWindowText, which overwrites the old text.
  const bool changed = designing && AnsiCompareStr(FetchWindowText(), text) != 0;
  StoreWindowText(text);
  if (changed) this->Change();
}

// While a double-byte character is pending, the selection is read from and written to the helper's
// saved fields. The owner thus sees its own changes at once, while the native caret stays put
// until the character is finished.
template <class TBase>
int TcxInnerTextEditLayer<TBase>::GetSelStart() {
  return pendingImeCount_ > 0 ? helper_->SavedSelStart : TBase::SelStart();
}

template <class TBase>
int TcxInnerTextEditLayer<TBase>::GetSelLength() {
  return pendingImeCount_ > 0 ? helper_->SavedSelLength : TBase::SelLength();
}

template <class TBase>
void TcxInnerTextEditLayer<TBase>::SetSelStart(int Value) {
  // Without a window the request is dropped, not remembered for later.
  if (!this->HandleAllocated()) return;
  if (pendingImeCount_ > 0) helper_->SavedSelStart = Value;
  else TBase::SetSelStart(Value);
}

template <class TBase>
void TcxInnerTextEditLayer<TBase>::SetSelLength(int Value) {
  if (!this->HandleAllocated()) return;
  if (pendingImeCount_ > 0) helper_->SavedSelLength = Value;
  else TBase::SetSelLength(Value);
}

template <class TBase>
void TcxInnerTextEditLayer<TBase>::SelectAll() {
  if (this->HandleAllocated()) TBase::SelectAll();
}

template <class TBase>
void TcxInnerTextEditLayer<TBase>::SetAlignment(TAlignment Value) {
  // The override to left comes before the equality test, so asking repeatedly for right alignment
  // in such an editor does not recreate the window each time.
  if (TcxCustomTextEdit* owner = OwnerEdit(); owner && owner->GetEffectiveProperties()->UseLeftAlignmentOnEditing())
    Value = taLeftJustify;
  if (alignment_ == Value) return;
  alignment_ = Value;
  // Alignment is a window style chosen in CreateParams, so it takes effect only on a new window.
  this->RecreateWnd();
}

// A zero character turns masking off in the native edit. In password mode an unset passwordChar_
// therefore becomes '*'; passing the zero through would show the text.
template <class TBase>
void TcxInnerTextEditLayer<TBase>::ApplyPasswordChar() {
  TBase::SetPasswordChar(echoMode_ == eemPassword ? (passwordChar_ ? passwordChar_ : '*') : 0);
}

template <class TBase>
void TcxInnerTextEditLayer<TBase>::SetEchoMode(TcxEditEchoMode Value) {
  if (echoMode_ == Value) return;
  echoMode_ = Value;
  ApplyPasswordChar();
}

template <class TBase>
void TcxInnerTextEditLayer<TBase>::SetPasswordChar(char Value) {
  passwordChar_ = Value;
  if (echoMode_ == eemPassword) ApplyPasswordChar();
}

template <class TBase>
void TcxInnerTextEditLayer<TBase>::SetMaxLength(int Value) {
  // The limit counts characters; the native edit's own limit counts bytes and stays off.
  maxLength_ = std::max(Value, 0);
}

// Tells whether one more character would pass the limit. The selection is left out of the count
// because typing replaces it: with a limit of 5 and "abcde", two selected characters leave 3 + 1 =
// 4, which fits, while a bare caret gives 5 + 1 = 6, which does not.
template <class TBase>
bool TcxInnerTextEditLayer<TBase>::ExceedsMaxLength(char AKey) {
  // Control characters such as Backspace pass regardless of length. The unsigned cast keeps bytes
  // above 127, negative in a signed char, from being taken for control characters.
  if (maxLength_ <= 0 || static_cast<unsigned char>(AKey) < 32 || !this->HandleAllocated()) return false;
  const AnsiString text = FetchWindowText();
  // Reads the native selection through TBase, because GetSelStart may return the saved one while a
  // double-byte character is pending.
  const int start = std::clamp(TBase::SelStart(), 0, static_cast<int>(text.size()));
  const int length = std::clamp(TBase::SelLength(), 0, static_cast<int>(text.size()) - start);
  const AnsiString rest = text.substr(0, static_cast<size_t>(start)) + text.substr(static_cast<size_t>(start + length));
  return static_cast<int>(AnsiCharCount(rest)) + 1 > maxLength_;
}

template <class TBase>
void TcxInnerTextEditLayer<TBase>::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  // Requests made during construction or under LockBounds are discarded, not queued, so the caller
  // must set the bounds again afterwards.
  if (constructing_ || boundsLockCount_.Locked()) return;
  TcxCustomTextEdit* owner = OwnerEdit();
  if (!owner) {
    TBase::SetBounds(ALeft, ATop, AWidth, AHeight);
    return;
  }
  // The flag is raised only around the move, letting the owner tell its own placement of the inner
  // edit from other changes. The guard lowers it even if SetBounds throws.
  ContainerSetInnerControlMoving(owner, true);
  auto done = Finally([owner] { ContainerSetInnerControlMoving(owner, false); });
  TBase::SetBounds(ALeft, ATop, AWidth, AHeight);
}

template <class TBase>
bool TcxInnerTextEditLayer<TBase>::CanFocus() {
  TcxCustomTextEdit* owner = OwnerEdit();
  return owner ? owner->CanFocusNow() : TBase::CanFocus();
}

// The edit gets the first chance at an action; the owner's data binding is asked only if the edit
// declines.
template <class TBase>
bool TcxInnerTextEditLayer<TBase>::ExecuteAction(TBasicAction* Action) {
  if (TBase::ExecuteAction(Action)) return true;
  TcxCustomTextEdit* owner = OwnerEdit();
  return owner && owner->DataBinding()->ExecuteAction(Action);
}

template <class TBase>
bool TcxInnerTextEditLayer<TBase>::UpdateAction(TBasicAction* Action) {
  if (TBase::UpdateAction(Action)) return true;
  TcxCustomTextEdit* owner = OwnerEdit();
  return owner && owner->DataBinding()->UpdateAction(Action);
}

// The owner sees the key before the native edit and takes it by setting it to 0. The guard notes
// this in keyConsumed_ even if the owner's handler throws; WMKeyDown reads the flag afterwards to
// decide about the key hook.
template <class TBase>
void TcxInnerTextEditLayer<TBase>::KeyDown(Word& Key, TShiftState Shift) {
  keyConsumed_ = false;
  if (TcxCustomTextEdit* owner = OwnerEdit()) {
    auto mark = Finally([this, &Key] {
      if (Key == 0) keyConsumed_ = true;
    });
    ContainerKeyDown(owner, Key, Shift);
  }
  if (Key != 0) TBase::KeyDown(Key, Shift);
}

template <class TBase>
void TcxInnerTextEditLayer<TBase>::KeyUp(Word& Key, TShiftState Shift) {
  // A Tab release goes to neither the owner nor the base, and is not marked as consumed, since the
  // flag is reset after the key is cleared.
  if (Key == VK_TAB) Key = 0;
  keyConsumed_ = false;
  if (TcxCustomTextEdit* owner = OwnerEdit(); owner && Key != 0) {
    auto mark = Finally([this, &Key] {
      if (Key == 0) keyConsumed_ = true;
    });
    ContainerKeyUp(owner, Key, Shift);
  }
  if (Key != 0) TBase::KeyUp(Key, Shift);
}

template <class TBase>
void TcxInnerTextEditLayer<TBase>::OwnerKeyPress(char& Key) {
  // Tab arrives as a character because WM_GETDLGCODE asks for it. Clearing it here keeps it from
  // the owner's handler and out of the text.
  if (Key == '\t') Key = 0;
  if (TcxCustomTextEdit* owner = OwnerEdit(); owner && Key != 0) ContainerKeyPress(owner, Key);
}

// Order matters: the owner may change or clear the key first, and the length limit then judges
// what is left. keyConsumed_ carries the outcome to ImeChar and WMChar.
template <class TBase>
void TcxInnerTextEditLayer<TBase>::KeyPress(char& Key) {
  keyConsumed_ = false;
  if (bypassOwner_) {
    // The native edit took the lead byte: the trail byte completes the character there.
    TBase::KeyPress(Key);
    return;
  }
  const bool trailPass = InTrailPass();
  // Each new character starts as not completed; ImeChar later applies the saved selection only if
  // this became true in between.
  if (!trailPass) charCompleted_ = false;
  OwnerKeyPress(Key);
  // A trail byte alone never reaches the native edit.
  if (trailPass) Key = 0;
  if (Key != 0 && !trailPass && ExceedsMaxLength(Key)) {
    MessageBeep(0);
    Key = 0;
  }
  if (Key == 0) keyConsumed_ = true;
  else TBase::KeyPress(Key);
}

// Feeds a character as one or two WM_CHAR messages. The lead byte goes through the owner; if it
// survives, the trail byte goes straight to the native edit. If the owner consumed the lead, the
// trail is never sent, since half a character would corrupt the text.
template <class TBase>
void TcxInnerTextEditLayer<TBase>::ImeChar(Byte ALead, Byte ATrail) {
  if (ALead == 0) {
    this->Perform(WM_CHAR, ATrail, 1);
    return;
  }
  const AnsiString pair{static_cast<char>(ALead), static_cast<char>(ATrail)};
  pendingTrailByte_ = static_cast<char>(ATrail);
  pendingImeCount_ = ByteType(pair, 1) == mbTrailByte ? 2 : 1;
  // Read through TBase because pendingImeCount_ is already set, so GetSelStart would return these
  // very fields before they are filled.
  helper_->SavedSelStart = TBase::SelStart();
  helper_->SavedSelLength = TBase::SelLength();
  // Makes AssembleDoubleByte let both bytes through. Without it the lead byte sent below would be
  // collected again as the start of a new pair.
  inImeChar_ = true;
  // Clears the three pending marks on every way out, exceptions included; a leftover count would
  // keep redirecting the selection to the helper.
  auto done = Finally([this] {
    inImeChar_ = false;
    bypassOwner_ = false;
    pendingImeCount_ = 0;
  });
  // Taken before the lead byte is sent, because WMChar calls StepPendingIme while handling it.
  const bool pairOfBytes = pendingImeCount_ == 2;
  this->Perform(WM_CHAR, ALead, 1);
  if (!pairOfBytes) return;
  if (!keyConsumed_) {
    // The native edit took the lead byte: the trail byte completes the character there.
    bypassOwner_ = true;
    this->Perform(WM_CHAR, ATrail, 1);
    return;
  }
  // The owner took the whole character, completed or refused: its trail byte goes
  // nowhere, and the selection the owner asked for meanwhile applies now.
  pendingImeCount_ = 0;
  if (charCompleted_ && this->HandleAllocated()) {
    TBase::SetSelStart(helper_->SavedSelStart);
    TBase::SetSelLength(helper_->SavedSelLength);
  }
}

// Joins two WM_CHAR bytes into one ImeChar call and returns true when the message has been dealt
// with. In code page 932, 0x82 followed by 0xA0 is one character: 0x82 is recognised as a lead,
// 0xA0 is taken from the queue, and both go on together. With no byte waiting, 0x82 stays in
// heldLead_ until the next call.
template <class TBase>
bool TcxInnerTextEditLayer<TBase>::AssembleDoubleByte(TMessage& Message) {
  if (inImeChar_ || Message.WParam > 0xFF) return false;
  const Byte c = static_cast<Byte>(Message.WParam);
  // Checked before the lead-byte test because the ranges overlap: in code page 932, 0x82 can be
  // either half. A held lead followed by a byte that cannot be a trail is dropped, and that byte
  // is then treated as a fresh one.
  if (heldLead_ >= 0) {
    const Byte lead = static_cast<Byte>(heldLead_);
    heldLead_ = -1;
    if (IsDBCSTrailByte(c)) {
      ImeChar(lead, c);
      return true;
    }
  }
  if (!IsDBCSLeadByte(c)) return false;
  MSG next;
  if (this->HandleAllocated() && PeekMessage(&next, this->Handle(), WM_CHAR, WM_CHAR, PM_REMOVE)) {
    const Byte trail = static_cast<Byte>(next.wParam);
    if (IsDBCSTrailByte(trail)) {
      ImeChar(c, trail);
    } else {
      // A lead byte without its trail byte is no character.
      this->Perform(WM_CHAR, next.wParam, next.lParam);
    }
    return true;
  }
  heldLead_ = c;
  return true;
}

// Mouse positions arrive relative to the inner edit. Adding Left and Top turns them into the
// owner's coordinates: a press at 3, 2 in an edit placed at 4, 5 is reported as 7, 7.
template <class TBase>
void TcxInnerTextEditLayer<TBase>::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TBase::MouseDown(Button, Shift, X, Y);
  if (TcxCustomTextEdit* owner = OwnerEdit())
    ContainerInnerMouseDown(owner, Button, Shift, X + this->Left(), Y + this->Top());
}

template <class TBase>
void TcxInnerTextEditLayer<TBase>::MouseMove(TShiftState Shift, int X, int Y) {
  TBase::MouseMove(Shift, X, Y);
  if (TcxCustomTextEdit* owner = OwnerEdit()) ContainerMouseMove(owner, Shift, X + this->Left(), Y + this->Top());
}

template <class TBase>
void TcxInnerTextEditLayer<TBase>::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TBase::MouseUp(Button, Shift, X, Y);
  if (TcxCustomTextEdit* owner = OwnerEdit()) ContainerMouseUp(owner, Button, Shift, X + this->Left(), Y + this->Top());
}

template <class TBase>
void TcxInnerTextEditLayer<TBase>::Click() {
  TBase::Click();
  if (TcxCustomTextEdit* owner = OwnerEdit()) static_cast<TControl*>(owner)->Click();
}

template <class TBase>
void TcxInnerTextEditLayer<TBase>::DblClick() {
  TBase::DblClick();
  if (TcxCustomTextEdit* owner = OwnerEdit()) static_cast<TControl*>(owner)->DblClick();
}

// Dragging is decided by the owner alone; the base handler is not called, and Accept keeps its
// incoming value when there is no owner.
template <class TBase>
void TcxInnerTextEditLayer<TBase>::DragOver(TObject* Source, int X, int Y, TDragState State, bool& Accept) {
  if (TcxCustomTextEdit* owner = OwnerEdit())
    ContainerDragOver(owner, Source, X + this->Left(), Y + this->Top(), State, Accept);
}

template <class TBase>
void TcxInnerTextEditLayer<TBase>::DragDrop(TObject* Source, int X, int Y) {
  if (TcxCustomTextEdit* owner = OwnerEdit()) ContainerDragDrop(owner, Source, X + this->Left(), Y + this->Top());
}

template <class TBase>
TPopupMenu* TcxInnerTextEditLayer<TBase>::GetPopupMenu() {
  TcxCustomTextEdit* owner = OwnerEdit();
  return owner ? ContainerPopupMenu(owner) : TBase::GetPopupMenu();
}

// The owner may answer a message before the native window procedure sees it; returning true ends
// the handling.
template <class TBase>
void TcxInnerTextEditLayer<TBase>::DefaultHandler(TMessage& Message) {
  if (TcxCustomTextEdit* owner = OwnerEdit(); owner && owner->InnerControlDefaultHandler(Message)) return;
  TBase::DefaultHandler(Message);
}

template <class TBase>
void TcxInnerTextEditLayer<TBase>::CreateHandle() {
  // Done before creation, so nothing running while the new window is made can rely on the
  // rectangle saved for the old one.
  if (TcxCustomTextEdit* owner = OwnerEdit()) owner->ClearSavedInnerRect();
  TBase::CreateHandle();
}

template <class TBase>
void TcxInnerTextEditLayer<TBase>::WndProc(TMessage& Message) {
  TcxCustomTextEdit* owner = OwnerEdit();
  if (owner && owner->ProcessInnerKey(Message)) return;
  const bool destroying = this->ComponentState().Contains(csDestroying);
  switch (Message.Msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      // With automatic dragging the press never reaches the native edit, so it moves no caret and
      // starts no selection. False and -1 make the drag wait until the mouse has moved by the
      // default threshold.
      if (owner && owner->DragMode() == dmAutomatic && !owner->IsDesigning()) {
        owner->BeginDrag(false, -1);
        return;
      }
      break;
    case WM_GETDLGCODE:
      TBase::WndProc(Message);
      // The flags are added to the base result, so the base must run first. Tab is requested only
      // while Ctrl is up, as GetKeyState is negative for a pressed key; Ctrl+Tab is thus not
      // claimed by that flag. An in-place editor or an open popup also needs keys such as Enter
      // and Esc, hence DLGC_WANTALLKEYS.
      Message.Result |= DLGC_WANTCHARS;
      if (GetKeyState(VK_CONTROL) >= 0) Message.Result |= DLGC_WANTTAB;
      if (owner && (owner->IsInplace() || owner->HasPopupWindow())) Message.Result |= DLGC_WANTALLKEYS;
      return;
    // Reporting the background as erased stops the default fill and the flicker it would cause.
    case WM_ERASEBKGND: Message.Result = 1; return;
    case WM_SETFOCUS:
      TBase::WndProc(Message);
      // WParam is the window losing focus. Focus passing from the owner to its own inner edit is
      // no change for the editor as a whole, so it is not reported. HandleAllocated is tested
      // first because Handle() would create a window.
      if (owner && !destroying &&
          !(owner->HandleAllocated() && reinterpret_cast<HWND>(Message.WParam) == owner->Handle()))
        ContainerFocusChanged(owner);
      return;
    case WM_KILLFOCUS:
      TBase::WndProc(Message);
      if (owner && !destroying) ContainerFocusChanged(owner);
      return;
    case CM_MOUSELEAVE:
      TBase::WndProc(Message);
      if (owner) owner->UpdateMouseStateAtCursor();
      return;
    case WM_CUT:
    case WM_PASTE:
    case WM_CLEAR:
      // These messages alter the text, so the owner carries them out under its own rules; the
      // native edit gets them directly only when there is no owner.
      if (owner) {
        owner->InnerClipboardMessage(Message);
        return;
      }
      break;
    // The high byte is the lead and the low byte the trail: 0x82A0 gives 0x82 and 0xA0, while
    // 0x0041 gives a zero lead, which ImeChar sends as a single character.
    case WM_IME_CHAR: ImeChar(static_cast<Byte>(Message.WParam >> 8), static_cast<Byte>(Message.WParam)); return;
    default: break;
  }
  TBase::WndProc(Message);
}

// The member definitions live in this source file, so another base class needs its own
// instantiation here or it will not link.
template class TcxInnerTextEditLayer<TCustomEdit>;
template class TcxInnerTextEditLayer<TMemo>;

// ---------------------------------------------------------------------------------
// TcxCustomInnerTextEdit

TcxCustomInnerTextEdit::TcxCustomInnerTextEdit(TComponent* AOwner) : TcxInnerTextEditLayer<TCustomEdit>(AOwner) {
  SetParentColor(true);
  SetParentFont(false);
  ApplyPasswordChar();
  // Cleared last: until now SetBounds has ignored every request.
  constructing_ = false;
}

void TcxCustomInnerTextEdit::CreateParams(TCreateParams& Params) {
  static const DWORD kAlign[] = {ES_LEFT, ES_RIGHT, ES_CENTER};
  TcxInnerTextEditLayer<TCustomEdit>::CreateParams(Params);
  // The old alignment bits are removed before the new one is added, since right and center must
  // not be combined. kAlign follows the order of TAlignment: left, right, center.
  Params.Style = (Params.Style & ~(WS_BORDER | WS_DLGFRAME | WS_THICKFRAME | ES_RIGHT | ES_CENTER)) |
                 kAlign[GetAlignment()] | ES_AUTOHSCROLL;
  Params.ExStyle &= ~WS_EX_CLIENTEDGE;
}

void TcxCustomInnerTextEdit::CreateWnd() {
  TcxInnerTextEditLayer<TCustomEdit>::CreateWnd();
  // Margins belong to the window and vanish with it, so they are set again after each recreation,
  // such as the one SetAlignment causes.
  AdjustMargins();
}

void TcxCustomInnerTextEdit::AdjustMargins() {
  // The low word is the left margin and the high word the right, so 0x10000 means 0 pixels on the
  // left and 1 on the right.
  if (HandleAllocated()) SendMessage(Handle(), EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, 0x10000);
}

void TcxCustomInnerTextEdit::OwnerKeyPress(char& Key) {
  if (Key == '\t') Key = 0;
  TcxCustomTextEdit* owner = OwnerEdit();
  if (!owner) return;
  if (Key != 0) ContainerKeyPress(owner, Key);
  // Enter and Esc are dropped only after the owner has handled them, because a single-line native
  // edit may beep at them. A standalone editor with no swallow request still passes Esc on. The
  // request is spent once a key is dropped.
  if ((Key == '\r' || Key == 27) &&
      (owner->IsInplace() || owner->SwallowNextEnterOrEsc() || (Key == '\r' && !owner->BeepOnEnter()))) {
    Key = 0;
    owner->SetSwallowNextEnterOrEsc(false);
  }
}

void TcxCustomInnerTextEdit::WMChar(TMessage& Message) {
  // True means the byte was held, or its character has already been delivered through nested
  // WM_CHAR messages, so nothing remains to be done for this one.
  if (AssembleDoubleByte(Message)) return;
  TcxCustomInnerTextEditPrevState state;
  SaveInnerEditState(this, true, state);
  // Reset here as well as in KeyPress, since a message that never reaches KeyPress would otherwise
  // leave the previous key's answer in place.
  keyConsumed_ = false;
  BaseWndProc(Message);
  TcxCustomTextEdit* owner = OwnerEdit();
  if (StepPendingIme() && owner && owner->FindSelection() && HandleAllocated()) {
    // The whole character is in: the selection the owner asked for meanwhile applies.
    TCustomEdit::SetSelStart(Helper()->SavedSelStart);
    TCustomEdit::SetSelLength(Helper()->SavedSelLength);
  }
  if (!owner) return;
  owner->SetLookupSyncGuard(false);
  // The find selection ends only when the native edit itself changed the text or selection; a key
  // the owner consumed leaves it alone.
  if (!keyConsumed_ && InnerEditStateChanged(this, state)) owner->SetFindSelection(false);
}

void TcxCustomInnerTextEdit::WMKeyDown(TMessage& Message) {
  TcxCustomTextEdit* owner = OwnerEdit();
  const TShiftState shift = KeyboardStateToShiftState();
  // With the popup open, navigation keys are offered to the lookup list's own window, so they move
  // through the list and not the caret. This needs a list control whose handle already exists.
  if (owner && owner->HasPopupWindow() &&
      owner->ActiveProperties()->IsLookupNavigationKey(static_cast<WORD>(Message.WParam), shift)) {
    IcxTextEditLookupData* lookup = owner->GetLookupDataIntf();
    TWinControl* list = lookup ? lookup->GetListControl() : nullptr;
    if (list && list->HandleAllocated()) {
      SendMessage(list->Handle(), WM_KEYDOWN, Message.WParam, Message.LParam);
      if (Message.Result == 0) return;
    }
  }
  TcxCustomInnerTextEditPrevState state;
  SaveInnerEditState(this, true, state);
  keyConsumed_ = false;
  BaseWndProc(Message);
  // Read again after handling, because a handler may have cleared the key.
  Word key = static_cast<TWMKey&>(Message).CharCode();
  // The hook receives only keys that had no effect here. Left at position 0 leaves the selection
  // as it was and calls it; Left at position 3 moves the caret to 2 and does not.
  if (owner && !keyConsumed_ && key != 0 && !InnerEditStateChanged(this, state)) owner->DoKeyHook(key, shift);
}

void TcxCustomInnerTextEdit::WndProc(TMessage& Message) {
  TcxCustomTextEdit* owner = OwnerEdit();
  switch (Message.Msg) {
    case WM_CHAR:
      // The owner is asked before WMChar, which may take the byte into a pair before any base
      // handling runs.
      if (owner && owner->ProcessInnerKey(Message)) return;
      WMChar(Message);
      return;
    case WM_KEYDOWN:
      if (owner && owner->ProcessInnerKey(Message)) return;
      WMKeyDown(Message);
      return;
    case WM_NCPAINT: Message.Result = 0; return;
    case WM_SIZE:
    case WM_SETFONT:
      TcxInnerTextEditLayer<TCustomEdit>::WndProc(Message);
      // Set after the base has handled the message, so a size or font change cannot leave other
      // margins behind.
      AdjustMargins();
      return;
    default: TcxInnerTextEditLayer<TCustomEdit>::WndProc(Message);
  }
}

// Finds the index of the character at the caret by a binary search over x positions. GetCaretPos
// gives the position within the window that holds the caret, so the result means something only
// while this edit has the focus.
int TcxCustomInnerTextEdit::GetCaretCharIndex() {
  if (!HandleAllocated()) return 0;
  POINT caret{};
  GetCaretPos(&caret);
  const int length = static_cast<int>(FetchWindowText().size());
  // A character's x comes in 16 bits, right only within 32,767 pixels of the caret's. The
  // caret stands among the characters shown, no more of them than the client is pixels
  // wide: the search runs over those, in bounds of the full range.
  auto fromCaret = [&](int AIndex) {
    const WORD x = LOWORD(SendMessage(Handle(), EM_POSFROMCHAR, static_cast<WPARAM>(AIndex), 0));
    // The subtraction wraps in 16 bits and is then read as signed, so characters scrolled off to
    // the left work too: x = 0xFFFE, or -2, with the caret at 3 gives 0xFFFB, or -5.
    return static_cast<int16_t>(static_cast<WORD>(x - static_cast<WORD>(caret.X)));
  };
  // For a single-line edit this message returns the index of the first visible character, not a
  // line number.
  const int firstShown = static_cast<int>(SendMessage(Handle(), EM_GETFIRSTVISIBLELINE, 0, 0));
  int lo = std::clamp(firstShown, 0, std::max(length - 1, 0));
  int hi = std::min(length - 1, lo + std::max(ClientWidth(), 1));
  // Characters left of the caret raise lo, the others lower hi. The loop stops when the two are
  // neighbours or equal, since mid could then equal lo and make no progress.
  do {
    const int mid = lo + (hi - lo) / 2;
    if (fromCaret(mid) < 0) lo = mid;
    else hi = mid;
  } while (hi - lo >= 2);
  if (fromCaret(lo) == 0) return lo;
  if (fromCaret(hi) == 0) return hi;
  // No character starts at the caret, so it stands after the last one. For "abc" with the caret at
  // the end, lo goes from 0 to 1, hi stays 2, neither matches, and the result is 3.
  return hi + 1;
}
