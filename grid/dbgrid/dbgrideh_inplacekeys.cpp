// The grid's cell editor under the keyboard: the drop-down keys, typing completion
// against pick lists and lookup data, Delete and Backspace in list columns, pasting,
// the most-recently-used list and the routing of messages while a list is open.
#include "grid/dbgrid/dbgridinplace.h"

#include "grid/dbgrid/dbgrideh.h"
#include "grid/dbgrid/dbgridehunit.h"
#include "grid/dbgrid/griddatalink.h"
#include "platform/core/encoding.h"
#include "platform/core/owned.h"
#include "platform/core/sysutils.h"
#include "platform/vcl/actnlist.h"
#include "platform/vcl/vclmsg.h"
#include "platform/win/winuser.h"

#include <algorithm>

namespace {

// The first string of the list that starts with Text, without regard to case.
int FindListString(TStrings* List, const AnsiString& Text) {
  if (!List) return -1;
  for (int i = 0; i < List->Count(); ++i) {
    const AnsiString& s = List->Strings(i);
    if (s.size() >= Text.size() && AnsiSameText(s.substr(0, Text.size()), Text)) return i;
  }
  return -1;
}

// The text on the clipboard as code page 936 (plain, OEM or Unicode text); false when
// the clipboard holds no text.
bool ClipboardText(AnsiString& Text, bool PlainOnly) {
  // PlainOnly leaves Unicode text out of account. Plain text is preferred when both kinds are
  // there; the Unicode branch runs only when neither CF_TEXT nor CF_OEMTEXT is offered.
  const bool plain = IsClipboardFormatAvailable(CF_TEXT) || IsClipboardFormatAvailable(CF_OEMTEXT);
  const bool wide = !PlainOnly && IsClipboardFormatAvailable(CF_UNICODETEXT);
  if (!plain && !wide) return false;
  // From here the clipboard is held open, and other programs can't use it until CloseClipboard at
  // the end. Don't put a return between the two. If no data handle can be had, the result is still
  // true, with Text empty.
  if (!OpenClipboard(nullptr)) return false;
  Text.clear();
  if (plain) {
    HANDLE h = GetClipboardData(CF_TEXT);
    if (!h) h = GetClipboardData(CF_OEMTEXT);
    if (h) {
      // The block may be larger than the text or lack a terminating zero, so the length is the
      // first zero or the size of the block, whichever comes first.
      if (const auto* p = static_cast<const char*>(GlobalLock(h))) Text.assign(p, strnlen(p, GlobalSize(h)));
      GlobalUnlock(h);
    }
  } else if (HANDLE h = GetClipboardData(CF_UNICODETEXT)) {
    if (const auto* p = static_cast<const char16_t*>(GlobalLock(h))) {
      WideString w;
      // GlobalSize counts bytes and a UTF-16 unit takes two, so a block of 12 bytes gives at most
      // 6 units.
      const size_t n = GlobalSize(h) / 2;
      for (size_t i = 0; i < n && p[i]; ++i) w.push_back(p[i]);
      Text = WideToAnsi(w);
    }
    GlobalUnlock(h);
  }
  CloseClipboard();
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------------
// Message routing

bool TDBGridInplaceEdit::HandleListKeys(TMessage& Message) {
  // Handles the keys that open and close the list, and returns true when the message is used up.
  // Message is read as a key message, so call it only for the key messages that WndProc lets
  // through.
  auto& m = static_cast<TWMKey&>(Message);
  const Word key = m.CharCode();
  const TShiftState shift = KeyDataToShiftState(m.KeyData());
  const bool calculator = activeDropDown_ && activeDropDown_ == calculatorPopup_;
  TColumnEh* c = Column();
  if ((key == VK_RETURN || key == VK_ESCAPE) && listVisible_ && !calculator && !shift.Contains(ssAlt) &&
      (Message.Msg == WM_KEYDOWN || Message.Msg == WM_CHAR)) {
    // In a lookup column with an OnNotInList handler, Enter on a text that matches no entry
    // exactly closes the list without accepting, so that the list's current row doesn't replace
    // what was typed. Escape also closes without accepting; Enter in other cases accepts.
    if (key == VK_RETURN && editStyle_ == 3 && c && c->OnNotInList && !LocateLookupText(Text(), false))
      CloseList(false);
    else CloseList(key == VK_RETURN);
    return true;
  }
  // The tests below compare virtual key codes, and characters share those numbers: '(' is 40, the
  // same as VK_DOWN. Characters must therefore leave here.
  if (Message.Msg == WM_CHAR) return false;
  if (key == VK_RETURN && shift == TShiftState{ssCtrl} && !listVisible_) {
    OpenList();
    // The line feed this key types belongs to the list.
    MSG next;
    PeekMessageA(&next, Handle(), WM_CHAR, WM_CHAR, PM_REMOVE);
    return true;
  }
  if ((key == VK_UP || key == VK_DOWN) && shift.Contains(ssAlt)) {
    if (listVisible_) CloseList(true);
    else OpenList();
    return true;
  }
  return false;
}

// Passes navigation keys on to the open drop-down while the focus stays in the editor. It returns
// true when the drop-down got the message, and the editor must then not see it.
bool TDBGridInplaceEdit::RouteToDropDown(TMessage& Message) {
  TWinControl* dd = activeDropDown_;
  if (!dd || !dd->HandleAllocated()) return false;
  if (dd == calculatorPopup_) {
    const Word key = static_cast<TWMKey&>(Message).CharCode();
    const bool control = key == VK_BACK || key == VK_RETURN || key == VK_ESCAPE;
    // The calculator takes its control keys both as key-down and as character, but digits and
    // signs only as characters. The key-down of '5' is thus left to the editor's normal path, and
    // the WM_CHAR that follows it enters the digit once.
    const bool keyOfCalc =
        (Message.Msg == WM_KEYDOWN && control) || (Message.Msg == WM_CHAR && (control || (key >= 32 && key <= 126)));
    if (!keyOfCalc) return false;
    calculatorPopup_->Perform(Message.Msg, Message.WParam, Message.LParam);
    return true;
  }
  if (Message.Msg != WM_KEYDOWN) return false;
  const Word key = static_cast<TWMKey&>(Message).CharCode();
  const TShiftState shift = KeyDataToShiftState(static_cast<TWMKey&>(Message).KeyData());
  const bool calendar = dd == calendarPopup_;
  // Plain Home, End, Left and Right stay with the editor to move its caret; the list gets Home and
  // End only with Ctrl, and a calendar also gets Left and Right. Shift+Up and Shift+Down aren't
  // routed.
  bool route = key == VK_PRIOR || key == VK_NEXT || ((key == VK_UP || key == VK_DOWN) && !shift.Contains(ssShift)) ||
               ((key == VK_HOME || key == VK_END) && shift.Contains(ssCtrl)) ||
               (calendar && (key == VK_LEFT || key == VK_RIGHT));
  if (!route) return false;
  // SendMessage returns only after the drop-down has handled the key, so the code below reads the
  // entry that is current after the move.
  SendMessageA(dd->Handle(), Message.Msg, Message.WParam, Message.LParam);
  // The editor shows the entry under the cursor; the grid's copy of the text stays the
  // one from before the list opened until the list closes accepting.
  TCustomDBGridEh* g = DBGrid();
  const AnsiString kept = g ? g->EditText : AnsiString();
  if (editStyle_ == 3 && lookupGrid_) {
    SetText(lookupGrid_->KeyDisplayText());
    SelectAll();
  } else if (dd == pickListBox_) {
    const int i = pickListBox_->ItemIndex();
    if (i >= 0 && pickListBox_->Items()->Strings(i) != Text()) {
      SetText(pickListBox_->Items()->Strings(i));
      SelectAll();
    }
  }
  if (g) g->EditText = kept;
  return true;
}

// Messages are offered in a fixed order: the open and close keys, the automatic opening of the
// list, the open drop-down, the most-recently-used list, and last the inherited edit. A message
// that one of them takes doesn't reach the next.
void TDBGridInplaceEdit::WndProc(TMessage& Message) {
  TColumnEh* c = Column();
  const bool numericDrop = activeDropDown_ && activeDropDown_ == calculatorPopup_;
  const bool listStyle = editStyle_ == 2 || editStyle_ == 3 || editStyle_ == 4 || editStyle_ == 9 || numericDrop;
  switch (Message.Msg) {
    case WM_KEYDOWN:
    // Windows sends Alt+Up and Alt+Down as WM_SYSKEYDOWN, so without this case the two keys that
    // HandleListKeys looks for with Alt would not reach it.
    case WM_SYSKEYDOWN:
    case WM_CHAR:
      if (listStyle && HandleListKeys(Message)) return;
      break;
    default: break;
  }
  // Codes below 32, such as Backspace (8) and Enter (13), don't open the list. The list opens
  // before the character is handled, and the character then goes on, so the completion it starts
  // can already move the list's cursor.
  if (Message.Msg == WM_CHAR && (Message.WParam & 0xFF) >= 32 && c && c->AutoDropDown() && !listVisible_) OpenList();
  if (listVisible_ && RouteToDropDown(Message)) return;
  if (mruDroppedDown_ && mruListBox_ && mruListBox_->HandleAllocated()) {
    const auto& m = static_cast<TWMKey&>(Message);
    const TShiftState shift = KeyDataToShiftState(m.KeyData());
    if (Message.Msg == WM_KEYDOWN && !shift.Contains(ssAlt) &&
        (m.CharCode() == VK_PRIOR || m.CharCode() == VK_NEXT || m.CharCode() == VK_UP || m.CharCode() == VK_DOWN ||
         ((m.CharCode() == VK_HOME || m.CharCode() == VK_END) && shift.Contains(ssCtrl)))) {
      SendMessageA(mruListBox_->Handle(), Message.Msg, Message.WParam, Message.LParam);
      return;
    }
    // Enter and Escape are caught here as characters, 13 and 27. Their key-down has gone through
    // KeyDown before, which is why KeyDown must not treat Enter as Tab while this list is open.
    if (Message.Msg == WM_CHAR && (m.CharCode() == 13 || m.CharCode() == 27)) {
      CloseMRUList(m.CharCode() == 13);
      return;
    }
  }
  TInplaceEdit::WndProc(Message);
}

void TDBGridInplaceEdit::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case WM_PASTE: WMPaste(Message); return;
    case WM_KILLFOCUS: WMKillFocus(Message); return;
    case WM_SETFOCUS: WMSetFocus(Message); return;
    case WM_SETCURSOR: WMSetCursor(Message); return;
    case CM_CANCELMODE: CMCancelMode(Message); return;
    case WM_PAINT: {
      // Through PaintWindow, so that the image and the required mark go on top.
      controlState_.Include(csCustomPaint);
      // Finally clears the flag also when painting throws; otherwise later messages would find the
      // control still marked as custom painted.
      auto done = Finally([&] { controlState_.Exclude(csCustomPaint); });
      TInplaceEdit::Dispatch(Message);
      return;
    }
    default: TInplaceEdit::Dispatch(Message);
  }
}

// Mouse presses and releases outside the text rectangle are dropped, unless the editor has
// captured the mouse, as when a selection is dragged past the edge. After the inherited handling,
// a text change made by the user opens, refilters or closes the most-recently-used list.
void TDBGridInplaceEdit::DefaultHandler(TMessage& Message) {
  switch (Message.Msg) {
    case WM_LBUTTONDBLCLK:
      // A double click is the control's (no word selection).
      return;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP: {
      const auto& m = static_cast<TWMMouse&>(Message);
      if (GetCapture() != Handle() && !PtInRect(EditTextRect(), TPoint(m.XPos(), m.YPos()))) return;
      break;
    }
    default: break;
  }
  TInplaceEdit::DefaultHandler(Message);
  if (!userTextChanged_) return;
  // The flag is cleared for whatever message finds it set, before the message is examined. A
  // change made by code is thereby used up here and can't be credited to the user's next key.
  userTextChanged_ = false;
  // Only what the user typed, pasted or cut opens the list; texts set here do not.
  switch (Message.Msg) {
    case WM_CHAR:
    case WM_IME_CHAR:
    case WM_KEYDOWN:
    case WM_PASTE:
    case WM_CUT:
    case WM_CLEAR:
    case WM_UNDO: break;
    default: return;
  }
  // With an edit mask the text is never a plain empty string, since it holds the mask's literals
  // and blanks. Empty then means equal to what the mask gives for no input.
  const bool empty = EditMask().empty() ? Text().empty()
                                        : EditText() == MaskDoFormatText(EditMask(), "", MaskGetMaskBlank(EditMask()));
  if (empty) {
    if (mruDroppedDown_) CloseMRUList(false);
  } else if (mruList_ && mruList_->Active() && IsWindowShown() && !droppedDown_) {
    OpenMRUList();
  }
}

// ---------------------------------------------------------------------------------
// Keys

void TDBGridInplaceEdit::KeyDown(Word& Key, TShiftState Shift) {
  TCustomDBGridEh* g = DBGrid();
  TColumnEh* c = Column();
  if (!g || !c) {
    TInplaceEdit::KeyDown(Key, Shift);
    return;
  }
  const TShortCut sc = ShortCut(Key, Shift);
  const TColumnKindEh kind = c->GetColumnType();
  const bool listColumn = kind == ckLookup || kind == ckKeyPickList;
  if ((editStyle_ == 1 || editStyle_ == 6) && Key == VK_RETURN && Shift == TShiftState{ssCtrl}) {
    MSG next;
    // Ctrl+Enter also queues a character message. It is removed before the click, or it would be
    // typed into the cell afterwards.
    PeekMessageA(&next, Handle(), WM_CHAR, WM_CHAR, PM_REMOVE);
    g->EditButtonClick();
    Key = 0;
    return;
  }
  if (Key == VK_DELETE && Shift.Empty() && listColumn && c->CanModify(false)) {
    DeleteKey(Key, Shift);
    return;
  }
  if (Key == VK_BACK && listColumn && c->CanModify(false)) {
    BackspaceKey(Key);
    // BackspaceKey leaves 0 when it has edited the text. Otherwise it has turned the key into
    // VK_LEFT, which goes on through the rest of this method as a cursor key.
    if (Key == 0) return;
  }
  if (editorWordWrap_ && (Key == VK_UP || Key == VK_DOWN)) {
    const int lines = static_cast<int>(SendMessageA(Handle(), EM_GETLINECOUNT, 0, 0));
    const int line = static_cast<int>(SendMessageA(Handle(), EM_LINEFROMCHAR, static_cast<WPARAM>(-1), 0));
    const bool whole = SelStart() == 0 && SelLength() == static_cast<int>(Text().size());
    const bool toGrid = g->Options().Contains(dgAlwaysShowEditor) &&
                        ((Key == VK_UP && line == 0) || (Key == VK_DOWN && line >= lines - 1) || whole);
    if (!toGrid) {
      // The caret moves between the lines.
      TCustomMaskEdit::KeyDown(Key, Shift);
      return;
    }
  }
  if ((Key == VK_RETURN && Shift.Empty() && !mruDroppedDown_ && g->OptionsEh().Contains(dghEnterAsTab)) ||
      sc == CopyFromAboveShortCut) {
    g->KeyDown(Key, Shift);
    Key = 0;
    return;
  }
  if (sc == IncSearchStartShortCut && g->OptionsEh().Contains(dghIncSearch)) {
    // When both commands share one shortcut, the first press starts the incremental search and the
    // next one, with the search active, replaces it by the find dialog. This test must come before
    // the find dialog's own, which would otherwise not be told apart.
    if (g->IncSearchActive() && g->OptionsEh().Contains(dghDialogFind) &&
        FindDialogShortCut == IncSearchStartShortCut) {
      g->StopIncSearch();
      ExecuteGridFindDialog(g, SelText(), c->FieldName(), g->FindDialogOption());
    } else {
      g->IncSearchStep("", -1, g->IncSearchActive() ? 1 : 2);
    }
    Key = 0;
    return;
  }
  if (sc == FindDialogShortCut && g->OptionsEh().Contains(dghDialogFind)) {
    ExecuteGridFindDialog(g, SelText(), c->FieldName(), g->FindDialogOption());
    Key = 0;
    return;
  }
  TSpecRowEh* spec = c->DropDownSpecRow();
  // A key that makes no shortcut gives 0, and so does a row without one. The test for 0 keeps the
  // two from matching.
  if (editStyle_ == 3 && spec->Visible() && sc != 0 && sc == spec->ShortCut()) {
    if (c->CanModify(true)) {
      SetText(spec->CellTextByIndex(0));
      // Text, the grid's copy, the key value and the list's cursor are set together, so that the
      // display and the stored key agree.
      g->EditText = Text();
      g->EditValue = spec->Value();
      if (lookupGrid_) lookupGrid_->SetKeyValue(spec->Value());
      SelectAll();
    }
    Key = 0;
    return;
  }
  for (int i = 0; i < c->EditButtons()->Count(); ++i) {
    TEditButtonEh* eb = c->EditButtons()->Items(i);
    // The button controls are shifted by one against the column's buttons: button 2 uses control
    // 3. A button whose control doesn't exist is passed over.
    if (sc == 0 || eb->ShortCut() != sc || !eb->Visible() || i + 1 >= ButtonControlCount()) continue;
    TEditButtonControlEh* b = ButtonControl(i + 1);
    bool autoRepeat = false, handled = false;
    EditButtonPressed(b, true, autoRepeat, handled);
    EditButtonClicked(b);
    Key = 0;
    return;
  }
  TInplaceEdit::KeyDown(Key, Shift);
}

// Key is zeroed at once, so the edit itself never deletes in a list column. Deleting the whole
// text clears the value; deleting a part of it is possible only with an OnNotInList handler, as
// the rest would seldom be a list entry.
void TDBGridInplaceEdit::DeleteKey(Word& Key, TShiftState) {
  TCustomDBGridEh* g = DBGrid();
  TColumnEh* c = Column();
  Key = 0;
  const bool whole = SelStart() == 0 && SelLength() == static_cast<int>(Text().size());
  if (whole && c->CanModify(true)) {
    if (editStyle_ == 3 && LookupStyleEditable()) {
      g->DataLink()->Edit();
      g->DataLink()->SetEditorModified();
      g->EditValue = Null();
      SetTextAndEditText(AnsiString());
      if (lookupGrid_) lookupGrid_->SetKeyValue(Null());
    } else if (editStyle_ == 2 && c->HasKeyList()) {
      SetTextAndEditText(AnsiString());
    }
    return;
  }
  if (!c->OnNotInList) return;
  const int start = SelStart();
  SetSelText(AnsiString());
  SetSelStart(start);
  // SyncLookupValue must come first: it sets the grid's EditValue, from which FollowLookupGrid
  // positions the lookup list.
  SyncLookupValue();
  FollowLookupGrid();
}

void TDBGridInplaceEdit::BackspaceKey(Word& Key) {
  TCustomDBGridEh* g = DBGrid();
  TColumnEh* c = Column();
  // Without a handler for texts outside the list, characters can't be removed. The key becomes a
  // step to the left, which shortens the prefix that the next typed character completes.
  if (!c->OnNotInList) {
    Key = VK_LEFT;
    return;
  }
  Key = 0;
  if (!g->BeginCellEdit()) return;
  AnsiString t = Text();
  int start = SelStart();
  int end = start + SelLength();
  // The character before the caret goes whole, both bytes of a double-byte one.
  if (start > 0) start = ByteType(t, static_cast<size_t>(start - 1)) == mbTrailByte ? start - 2 : start - 1;
  start = std::max(0, start);
  t.erase(static_cast<size_t>(start), static_cast<size_t>(end - start));
  SetText(t);
  SetSelStart(start);
  SyncLookupValue();
  FollowLookupGrid();
}

void TDBGridInplaceEdit::KeyUp(Word& Key, TShiftState Shift) {
  if (editStyle_ == 3 && lookupGrid_ && listVisible_ && Key == VK_CONTROL) lookupGrid_->OwnerKeyUp(Key, Shift);
  TInplaceEdit::KeyUp(Key, Shift);
}

// Looks at the next waiting character message and gives its low byte. With Remove false the
// message stays queued, so the edit can still fetch it itself; false means that none is waiting.
bool TDBGridInplaceEdit::TakeQueuedTrailByte(char& Trail, bool Remove) {
  if (!HandleAllocated()) return false;
  MSG next{};
  if (!PeekMessageA(&next, Handle(), WM_CHAR, WM_CHAR, Remove ? PM_REMOVE : PM_NOREMOVE)) return false;
  Trail = static_cast<char>(next.wParam & 0xFF);
  return true;
}

// ProcessTypedChars gets the typed character first. If it empties the string, the character has
// been used and the edit must not insert it again; otherwise it goes on to the inherited handler.
void TDBGridInplaceEdit::KeyPress(char& Key) {
  TColumnEh* c = Column();
  // Either sign gives the decimal separator of the current settings, so the point of the numeric
  // keypad works where a comma is expected.
  if (c && IsNumericFieldOf(c->Field()) && (Key == '.' || Key == ',')) Key = FormatSettings().DecimalSeparator;
  const auto k = static_cast<unsigned char>(Key);
  AnsiString typed(1, Key);
  bool pair = false;
  char trail = 0;
  if (IsDBCSLeadByte(k) && TakeQueuedTrailByte(trail, false)) {
    typed += trail;
    pair = true;
  }
  // A lead byte whose trail byte is not there yet goes to the edit, which waits for it;
  // completing on half a character would split it.
  const bool loneLead = IsDBCSLeadByte(k) && !pair;
  if ((k >= 32 || k == 8) && !loneLead) ProcessTypedChars(typed);
  if (typed.empty()) {
    Key = 0;
    // The trail byte was only looked at before. Once the pair is used it has to leave the queue,
    // or it would arrive as a character of its own.
    if (pair) TakeQueuedTrailByte(trail, true);
    return;
  }
  if (Key == '\n' && !editorWordWrap_) {
    Key = 0;
    return;
  }
  TInplaceEdit::KeyPress(Key);
  if (Key == 0 && pair) TakeQueuedTrailByte(trail, true);
}

// ---------------------------------------------------------------------------------
// Typing completion

bool TDBGridInplaceEdit::ModifyRecordAllowed() {
  TCustomDBGridEh* g = DBGrid();
  if (!g || !g->DataLink()->Active()) return false;
  TDataSet* ds = g->DataLink()->DataSet();
  const TDBGridEhAllowedOperations ops = g->AllowedOperations();
  // Changing needs the right to update, except in a record just being inserted. An empty dataset
  // has no record to change, so there the right to insert or append is needed as well.
  return (ops.Contains(alopUpdateEh) || ds->State() == dsInsert) &&
         (!ds->IsEmpty() || ops.Contains(alopInsertEh) || ops.Contains(alopAppendEh));
}

bool TDBGridInplaceEdit::LookupStyleEditable() {
  TColumnEh* c = Column();
  TField* f = c ? c->Field() : nullptr;
  // A lookup field's value is stored in its key fields, so it can be edited only if those exist
  // and can be modified.
  if (!f || !f->DataSet() || f->KeyFields().empty()) return false;
  TList keys;
  f->DataSet()->GetFieldList(&keys, f->KeyFields());
  return keys.Count() > 0 && AllFieldsModifiable(&keys);
}

// A match moves the lookup dataset to the record found, and the callers rely on that:
// LookupKeyOfCurrent and the result field are read from this record. With Partial, "be" finds
// "Berlin"; without it, only the full text in either case does. A database error counts as not
// found.
bool TDBGridInplaceEdit::LocateLookupText(const AnsiString& Text, bool Partial) {
  TColumnEh* c = Column();
  TField* f = c ? c->Field() : nullptr;
  TDataSet* list = c ? c->LookupListDataSet() : nullptr;
  if (!f || !list || !list->Active() || f->LookupResultField().empty()) return false;
  TLocateOptions options{loCaseInsensitive};
  if (Partial) options.Include(loPartialKey);
  try {
    return list->Locate(f->LookupResultField(), Variant(Text), options);
  } catch (EDatabaseError&) {
    return false;
  }
}

// Call it only after LocateLookupText has returned true; otherwise it gives the key of whatever
// record is current. Column and list aren't checked here.
Variant TDBGridInplaceEdit::LookupKeyOfCurrent() {
  TColumnEh* c = Column();
  TDataSet* list = c->LookupListDataSet();
  return list->FieldValues(c->Field()->LookupKeyFields());
}

// Brings the open list in line with the editor. A lookup list follows the grid's EditValue, so set
// that first; a pick list follows the text and loses its selection when nothing matches.
void TDBGridInplaceEdit::FollowLookupGrid() {
  TCustomDBGridEh* g = DBGrid();
  if (editStyle_ == 3 && lookupGrid_ && g) lookupGrid_->SetKeyValue(g->EditValue);
  if (editStyle_ == 2 && pickListBox_ && listVisible_) {
    TColumnEh* c = Column();
    pickListBox_->SetItemIndex(c ? FindListString(pickListBox_->Items(), Text()) : -1);
  }
}

// Selects the part that completion added. For "ber" completed to "Berlin", From is 3 and "lin" is
// selected, so the next character replaces it. If From lies beyond the text, the caret goes to the
// end with nothing selected.
void TDBGridInplaceEdit::SelectCompletion(int From) {
  const int len = static_cast<int>(Text().size());
  SetSelStart(std::min(From, len));
  SetSelLength(std::max(0, len - From));
}

void TDBGridInplaceEdit::SetTextAndEditText(const AnsiString& Text) {
  SetText(Text);
  if (TCustomDBGridEh* g = DBGrid()) g->EditText = Text;
}

void TDBGridInplaceEdit::SyncLookupValue() {
  TCustomDBGridEh* g = DBGrid();
  TColumnEh* c = Column();
  if (!g || !c || !c->CanModify(true)) return;
  g->EditText = Text();
  if (editStyle_ != 3) return;
  // Only an exact match gives a key. For any other text the value is Null, so no key of an earlier
  // entry stays behind a text that doesn't belong to it.
  g->EditValue = LocateLookupText(Text(), false) ? LookupKeyOfCurrent() : Null();
}

// Completes the text after a typed character or Backspace. An emptied Typed tells KeyPress that
// the input is used up; if it is left alone, the edit inserts it as usual.
void TDBGridInplaceEdit::ProcessTypedChars(AnsiString& Typed) {
  if (Typed.size() == 1 && static_cast<unsigned char>(Typed[0]) < 32 && Typed[0] != 8) return;
  TCustomDBGridEh* g = DBGrid();
  TColumnEh* c = Column();
  if (!g || !c) return;
  const bool backspace = Typed == "\b";
  // Whatever stands at or after the caret is dropped, including the completed tail. With "Ber"
  // before the caret and "lin" selected, typing "n" searches for "Bern".
  const AnsiString prefix = Text().substr(0, static_cast<size_t>(std::max(0, SelStart())));
  if (editStyle_ == 3) {
    if (!g->BeginCellEdit() || !ModifyRecordAllowed() || !c->LookupListDataSet()) return;
    const AnsiString text = backspace ? prefix : prefix + Typed;
    if (LocateLookupText(text, true)) {
      TField* result = c->LookupListDataSet()->FindField(c->Field()->LookupResultField());
      SetText(result ? result->Text() : text);
      g->EditValue = LookupKeyOfCurrent();
      if (g->DataLink()->Edit()) g->DataLink()->SetEditorModified();
      SelectCompletion(static_cast<int>(text.size()));
      g->EditText = Text();
      FollowLookupGrid();
    } else if (c->OnNotInList) {
      SetText(text);
      if (g->DataLink()->Edit()) g->DataLink()->SetEditorModified();
      SetSelStart(static_cast<int>(text.size()));
      g->EditValue = Null();
      g->EditText = Text();
      FollowLookupGrid();
    }
    // This is reached also when nothing matched and there is no handler: the character is
    // swallowed and the old text stays.
    Typed.clear();
    return;
  }
  const bool keyList = c->HasKeyList();
  if (!keyList && editStyle_ != 2) return;
  if (!g->BeginCellEdit()) return;
  // Backspace in a key-list column isn't completed here, since BackspaceKey does that editing at
  // key-down. The clear at the end swallows its character.
  if (!(backspace && keyList)) {
    const AnsiString text = backspace ? prefix : prefix + Typed;
    const int i = FindListString(c->PickList(), text);
    // In a plain pick list a text without a match leaves Typed as it is, so the edit inserts the
    // character and free text can be entered.
    if (i >= 0) {
      Typed.clear();
      SetText(c->PickList()->Strings(i));
      if (g->DataLink()->Edit()) g->DataLink()->SetEditorModified();
      SelectCompletion(static_cast<int>(text.size()));
      g->EditText = Text();
      if (pickListBox_ && listVisible_) pickListBox_->SetItemIndex(i);
    } else if (c->OnNotInList && keyList) {
      SetText(text);
      if (g->DataLink()->Edit()) g->DataLink()->SetEditorModified();
      SetSelStart(static_cast<int>(text.size()));
      g->EditText = Text();
      if (pickListBox_ && listVisible_) pickListBox_->SetItemIndex(-1);
    }
  }
  // A key-list column takes only list texts (or texts its handler accepts).
  if (keyList) Typed.clear();
}

// ---------------------------------------------------------------------------------
// Paste

void TDBGridInplaceEdit::WMPaste(TMessage& Message) {
  TCustomDBGridEh* g = DBGrid();
  TColumnEh* c = Column();
  if (!g || !c) {
    TInplaceEdit::Dispatch(Message);
    return;
  }
  if (!ModifyRecordAllowed() || !c->CanModify(false)) return;
  const AnsiString text = Text();
  const int start = SelStart();
  const AnsiString before = text.substr(0, static_cast<size_t>(start));
  const AnsiString after = text.substr(static_cast<size_t>(start + SelLength()));
  AnsiString clip;
  if (editStyle_ != 3 && !c->HasKeyList()) {
    if (!g->EditorMayModify() || !ClipboardText(clip, false)) {
      TInplaceEdit::Dispatch(Message);
      return;
    }
    // The filter may shorten the text, so the caret is placed by the filtered length: 3 characters
    // before it and 2 accepted ones put it at 5.
    const AnsiString filtered = c->FilterAllowedChars(clip);
    if (g->DataLink()->Edit()) g->DataLink()->SetEditorModified();
    SetText(before + filtered + after);
    SetSelStart(static_cast<int>(before.size() + filtered.size()));
    g->EditText = Text();
    SendMessageA(Handle(), EM_SCROLLCARET, 0, 0);
    return;
  }
  if (!ClipboardText(clip, true)) return;
  const AnsiString typed = before + clip + after;
  AnsiString shown;
  // The key stays Null for a text that only the OnNotInList handler lets through, as there is no
  // list record behind it.
  Variant key = Null();
  if (editStyle_ == 3 && c->LookupListDataSet()) {
    if (LocateLookupText(typed, true)) {
      TField* result = c->LookupListDataSet()->FindField(c->Field()->LookupResultField());
      shown = result ? result->Text() : typed;
      key = LookupKeyOfCurrent();
    } else if (c->OnNotInList) {
      shown = typed;
    } else {
      // The text is in no list and no handler exists, so the paste is refused before anything has
      // been changed.
      return;
    }
    if (g->DataLink()->Edit()) g->DataLink()->SetEditorModified();
    SetText(shown);
    SelectCompletion(static_cast<int>(typed.size()));
    g->EditValue = key;
    g->EditText = Text();
    FollowLookupGrid();
    return;
  }
  const int i = FindListString(c->PickList(), typed);
  if (i >= 0 && g->BeginCellEdit()) shown = c->PickList()->Strings(i);
  else if (i < 0 && c->OnNotInList) shown = typed;
  else return;
  if (g->DataLink()->Edit()) g->DataLink()->SetEditorModified();
  SetText(shown);
  SelectCompletion(static_cast<int>(typed.size()));
  g->EditText = Text();
  if (pickListBox_ && listVisible_) pickListBox_->SetItemIndex(i);
}

// ---------------------------------------------------------------------------------
// The most-recently-used list

void TDBGridInplaceEdit::MakeMRUListBox() {
  mruListBox_ = new TMRUListboxEh(this);
  // The editor asks to be told when the list box is destroyed, as it keeps a pointer to it.
  mruListBox_->FreeNotification(this);
  mruListBox_->SetVisible(false);
  mruListBox_->SetCtl3D(false);
  mruListBox_->SetSorted(true);
  mruListBox_->SetParent(this);
  mruListBox_->OnMouseUp = TMouseEvent(this, &TDBGridInplaceEdit::MRUListMouseUp);
  mruListBox_->HandleNeeded();
  ShowWindow(mruListBox_->Handle(), SW_HIDE);
}

// An entry is offered when it begins with the current text: for "ab", "Abacus" passes unless the
// list is case-sensitive. An empty text accepts every entry. The OnFilterItem handler runs last
// and can overrule the result either way.
void TDBGridInplaceEdit::AcceptMRUItem(const AnsiString& Item, bool& Accept) {
  const AnsiString t = Text();
  const AnsiString head = Item.substr(0, t.size());
  Accept = Item.size() >= t.size() && (mruList_->CaseSensitive() ? head == t : AnsiSameText(head, t));
  if (mruList_->OnFilterItem) mruList_->OnFilterItem(this, Accept);
}

void TDBGridInplaceEdit::OpenMRUList() {
  if (!mruList_ || !mruList_->Active()) return;
  if (!mruListBox_) MakeMRUListBox();
  TMRUListboxEh* l = mruListBox_;
  l->Items()->BeginUpdate();
  l->Items()->Clear();
  for (int i = 0; i < mruList_->Items()->Count(); ++i) {
    bool accept = false;
    AcceptMRUItem(mruList_->Items()->Strings(i), accept);
    if (accept) l->Items()->Add(mruList_->Items()->Strings(i));
  }
  l->Items()->EndUpdate();
  if (l->Items()->Count() == 0) {
    CloseMRUList(false);
    return;
  }
  // The handler is detached while the code sizes the list. Otherwise, with 3 matches and Rows at
  // 7, MRUListBoxResized would store 3 as if the user had chosen it. It is attached again once the
  // size is final.
  l->OnResize = TNotifyEvent();
  l->SetColor(Color());
  l->SetFont(Font());
  l->SetItemHeight(l->FontTextHeight());
  l->FitHeightToRows(std::min(l->Items()->Count(), mruList_->Rows()));
  l->SetWidth(mruList_->DropDownWidth > Width() ? mruList_->DropDownWidth : Width());
  const TPoint p = PlaceDropDownForControl(this, l, daLeft);
  // SWP_NOACTIVATE leaves the focus in the editor, so typing goes on and keeps narrowing the list.
  SetWindowPos(l->Handle(), HWND_TOP, p.X, p.Y, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  l->SetVisible(true);
  l->SizeGrip()->SetVisible(true);
  l->LayoutScrollBar();
  mruDroppedDown_ = true;
  mruList_->DroppedDown = true;
  l->SetUserSized(false);
  l->OnResize = TNotifyEvent(this, &TDBGridInplaceEdit::MRUListBoxResized);
}

void TDBGridInplaceEdit::CloseMRUList(bool Accept) {
  // With the list already closed nothing happens, so callers needn't check first.
  if (!mruDroppedDown_ || !mruListBox_) return;
  if (HWND cap = GetCapture(); cap && cap != Handle()) SendMessageA(cap, WM_CANCELMODE, 0, 0);
  // The focus is read before the window is hidden, because hiding may move it. If the list had it,
  // it goes back to the editor.
  const bool hadFocus = mruListBox_->HandleAllocated() && GetFocus() == mruListBox_->Handle();
  mruListBox_->OnResize = TNotifyEvent();
  SetWindowPos(mruListBox_->Handle(), nullptr, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_HIDEWINDOW);
  mruListBox_->SetVisible(false);
  if (hadFocus) ::SetFocus(Handle());
  mruDroppedDown_ = false;
  if (mruList_) mruList_->DroppedDown = false;
  TCustomDBGridEh* g = DBGrid();
  // The entries are still in the hidden list box, so the chosen one can be read after closing.
  // With no entry selected, or when the dataset refuses the edit, the text stays as it was.
  if (Accept && !ReadOnly() && g && g->DataLink()->Edit()) {
    const int i = mruListBox_->ItemIndex();
    if (i >= 0) {
      g->DataLink()->SetEditorModified();
      SetTextAndEditText(mruListBox_->Items()->Strings(i));
      if (Focused()) SelectAll();
    }
  }
}

// Keeps the size the user drags the list to, so that the next opening uses it again.
void TDBGridInplaceEdit::MRUListBoxResized(TObject*) {
  if (!mruList_ || !mruListBox_ || !mruDroppedDown_) return;
  mruList_->SetRows(mruListBox_->VisibleRows());
  mruList_->DropDownWidth = mruListBox_->Width();
}

void TDBGridInplaceEdit::MRUListMouseUp(TObject*, TMouseButton Button, TShiftState, int X, int Y) {
  if (Button != mbLeft || !mruListBox_) return;
  // Releasing the button outside the list's client area chooses nothing and leaves the list open.
  if (PtInRect(mruListBox_->ClientRect(), TPoint(X, Y))) CloseMRUList(true);
}
