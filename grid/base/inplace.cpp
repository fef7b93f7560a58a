// The in-place editor and the grid's side of editing: when the editor may show, how it
// is made, loaded, placed, committed and hidden.
#include "grid/base/inplaceedit.h"

#include "platform/core/owned.h"
#include "platform/vcl/forms.h"
#include "platform/win/winuser.h"

TInplaceEdit::TInplaceEdit(TComponent* AOwner) : TCustomMaskEdit(AOwner) {
  SetParentCtl3D(false);
  SetCtl3D(false);
  SetTabStop(false);
  SetBorderStyle(bsNone);
  SetDoubleBuffered(false);
}

void TInplaceEdit::CreateParams(TCreateParams& Params) {
  TCustomMaskEdit::CreateParams(Params);
  // A multi-line edit takes a formatting rectangle.
  Params.Style |= ES_MULTILINE;
}

// Without a grid the edit is free to change; with one, the grid's answer decides.
bool TInplaceEdit::EditCanModify() { return grid_ ? grid_->EditorMayModify() : true; }

void TInplaceEdit::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case WM_SETFOCUS: {
      // The grid stays the form's focused control while its editor has the focus.
      TCustomForm* form = GetParentForm();
      // When the form refuses the grid as its focused control, the message is dropped here and
      // neither handler sees it.
      if (form && grid_ && !form->SetFocusedControl(grid_)) return;
      // This goes straight to Dispatch, so the base WndProc does not get WM_SETFOCUS.
      Dispatch(Message);
      return;
    }
    case WM_LBUTTONDOWN:
      // A click that showed the editor and a click on it make a double click.
      if (clickTime_ != 0 && static_cast<UINT>(GetMessageTime() - clickTime_) < GetDoubleClickTime())
        Message.Msg = WM_LBUTTONDBLCLK;
      // One stored click can pair with one press only, so it is used up whether or not it matched.
      clickTime_ = 0;
      break;
    default: break;
  }
  TCustomMaskEdit::WndProc(Message);
}

void TInplaceEdit::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case WM_GETDLGCODE:
      TCustomMaskEdit::Dispatch(Message);
      // The base call comes first because it fills Result. The added flag asks for the Tab key,
      // which then reaches KeyDown instead of moving the focus between controls.
      if (grid_ && grid_->Options().Contains(goTabs)) Message.Result |= DLGC_WANTTAB;
      return;
    case WM_PASTE:
    case WM_CUT:
      if (grid_ && grid_->EditorMayModify()) TCustomMaskEdit::Dispatch(Message);
      return;
    case WM_CLEAR:
      // Goes to the default handler directly, past the Dispatch of the mask edit.
      if (grid_ && grid_->EditorMayModify()) DefaultHandler(Message);
      return;
    case CM_SHOWINGCHANGED:
      // Only InternalMove and Hide show and hide the editor.
      return;
    default: TCustomMaskEdit::Dispatch(Message);
  }
}

// Marks both the editor and the grid area beneath it. InternalMove and Hide call this before they
// change the window, so the area being left is repainted by the grid.
void TInplaceEdit::Invalidate() {
  if (!HandleAllocated()) return;
  InvalidateRect(Handle(), nullptr, TRUE);
  if (grid_ && grid_->HandleAllocated()) {
    TRect r = BoundsRect();
    InvalidateRect(grid_->Handle(), &r, FALSE);
  }
}

void TInplaceEdit::DblClick() {
  if (grid_) grid_->DblClick();
}

bool TInplaceEdit::DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) {
  return grid_ ? grid_->DoMouseWheel(Shift, WheelDelta, MousePos) : false;
}

void TInplaceEdit::ApplyTextMargins() {
  if (!HandleAllocated()) return;
  // The text is inset by 2 pixels left, top and right: a width of 80 and a height of 17 give (2,
  // 2, 78, 17). EM_SETRECTNP works on multi-line edits only, which is why CreateParams sets
  // ES_MULTILINE.
  RECT r(2, 2, Width() - 2, Height());
  SendMessageA(Handle(), EM_SETRECTNP, 0, reinterpret_cast<LPARAM>(&r));
  SendMessageA(Handle(), EM_SCROLLCARET, 0, 0);
}

void TInplaceEdit::LoadCellContents() {
  if (!grid_) return;
  int col = grid_->Col(), row = grid_->Row();
  // Setting the text is not an edit of the cell.
  grid_->editorLoading_ = true;
  // The flag is cleared even when a callback throws; left set, it would make WMCommand ignore
  // every later edit.
  auto done = Finally([&] { grid_->editorLoading_ = false; });
  // The old text goes before the mask changes, so it is not run through the new cell's mask; the
  // new text follows once its mask is in place.
  SetText("");
  SetEditMask(grid_->EditorMaskFor(col, row));
  SetText(grid_->EditorTextFor(col, row));
  cellMaxLength_ = grid_->EditorMaxLength();
  SetMaxLength(cellMaxLength_);
}

void TInplaceEdit::InternalMove(const TRect& R, bool Redraw) {
  // An empty cell rectangle leaves nothing to cover, so the editor is hidden instead of moved.
  if (IsRectEmpty(R)) {
    Hide();
    return;
  }
  HWND h = Handle();
  // SetWindowPos below runs with SWP_NOREDRAW, so an editor that was hidden must be invalidated
  // explicitly afterwards.
  if (!IsWindowVisible(h)) Redraw = true;
  Invalidate();
  SetWindowPos(h, HWND_TOP, R.Left, R.Top, R.Width(), R.Height(), SWP_SHOWWINDOW | SWP_NOREDRAW);
  ApplyTextMargins();
  if (Redraw) Invalidate();
  // The focus passes from the grid to the editor only; when another control has it, moving the
  // editor does not take it away.
  if (grid_ && grid_->Focused()) ::SetFocus(h);
}

void TInplaceEdit::Hide() {
  if (!HandleAllocated() || !IsWindowVisible(Handle())) return;
  // Read before the window is hidden, so that the focus can be handed back to the grid afterwards.
  bool hadFocus = Focused();
  Invalidate();
  SetWindowPos(Handle(), nullptr, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOZORDER | SWP_NOREDRAW | SWP_NOMOVE | SWP_NOSIZE);
  if (hadFocus && grid_ && grid_->HandleAllocated()) ::SetFocus(grid_->Handle());
}

bool TInplaceEdit::IsWindowShown() { return HandleAllocated() && IsWindowVisible(Handle()); }

void TInplaceEdit::FocusIfShown() {
  if (IsWindowShown()) ::SetFocus(Handle());
}

void TInplaceEdit::CollapseSelectionToEnd() {
  if (!HandleAllocated()) return;
  int len = GetTextLen();
  SendMessageA(Handle(), EM_SETSEL, static_cast<WPARAM>(len), len);
}

// ---------------------------------------------------------------------------------
// Keys

int TInplaceEdit::CaretIndex() {
  POINT p;
  GetCaretPos(&p);
  // EM_GETSEL does not tell at which end of a selection the caret stands, so the character under
  // the caret is asked for. The low word of the answer is its index.
  LRESULT r = SendMessageA(Handle(), EM_CHARFROMPOS, 0, MAKELPARAM(p.X, p.Y));
  return LOWORD(static_cast<DWORD>(r));
}

// With a text of length 5 and the caret at 0, an empty selection at 0 or the full selection 0 to 5
// counts as the edge; 0 to 3 does not.
bool TInplaceEdit::CaretAtLeftEdge() {
  DWORD s = 0, e = 0;
  SendMessageA(Handle(), EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&e));
  int len = GetTextLen();
  return CaretIndex() == 0 && s == 0 && (e == 0 || static_cast<int>(e) == len);
}

// The mirror case: with length 5 and the caret at 5, the selections 5 to 5 and 0 to 5 count, while
// 2 to 5 does not.
bool TInplaceEdit::CaretAtRightEdge() {
  DWORD s = 0, e = 0;
  SendMessageA(Handle(), EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&e));
  int len = GetTextLen();
  return CaretIndex() == len && (s == 0 || s == e) && static_cast<int>(e) == len;
}

// Needs a grid. Zeroing Key keeps the end of KeyDown from handling the same key again.
void TInplaceEdit::SendToGrid(Word& Key, TShiftState Shift) {
  grid_->KeyDown(Key, Shift);
  Key = 0;
}

void TInplaceEdit::FireGridKeyDown(Word& Key, TShiftState Shift) {
  if (grid_->OnKeyDown) grid_->OnKeyDown(grid_, Key, Shift);
}

void TInplaceEdit::KeyDown(Word& Key, TShiftState Shift) {
  if (!grid_) {
    TCustomMaskEdit::KeyDown(Key, Shift);
    return;
  }
  bool always = grid_->Options().Contains(goAlwaysShowEditor);
  bool ctrl = Shift.Contains(ssCtrl);
  switch (Key) {
    case VK_TAB:
      if (!Shift.Contains(ssAlt)) SendToGrid(Key, Shift);
      break;
    case VK_ESCAPE:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_UP:
    case VK_DOWN: SendToGrid(Key, Shift); break;
    case VK_HOME:
    case VK_LEFT:
      // Home and Left leave the cell only while the editor is permanently shown, and then only
      // with Ctrl or from the left edge; otherwise they move the caret.
      if (always && (ctrl || CaretAtLeftEdge())) SendToGrid(Key, Shift);
      break;
    case VK_END:
    case VK_RIGHT:
      if (always && (ctrl || CaretAtRightEdge())) SendToGrid(Key, Shift);
      break;
    case VK_INSERT:
      // Plain Insert belongs to the grid. Shift+Insert is the paste key and is swallowed when the
      // cell may not change.
      if (Shift.Empty()) SendToGrid(Key, Shift);
      else if (Shift == TShiftState{ssShift} && !grid_->EditorMayModify()) Key = 0;
      break;
    case VK_DELETE:
      if (ctrl) SendToGrid(Key, Shift);
      else if (!grid_->EditorMayModify()) Key = 0;
      break;
    case VK_F2:
      // The event runs first, so a handler can take F2 over by changing Key.
      FireGridKeyDown(Key, Shift);
      if (Key == VK_F2) {
        CollapseSelectionToEnd();
        Key = 0;
        return;
      }
      break;
    default: break;
  }
  if (Key != 0) {
    FireGridKeyDown(Key, Shift);
    TCustomMaskEdit::KeyDown(Key, Shift);
  }
}

void TInplaceEdit::KeyPress(char& Key) {
  if (!grid_) {
    TCustomMaskEdit::KeyPress(Key);
    return;
  }
  grid_->KeyPress(Key);
  // Read after the grid's KeyPress, which gets Key by reference and may change it.
  unsigned char k = static_cast<unsigned char>(Key);
  if (k >= 32 && !grid_->EditorKeyAllowed(Key)) {
    Key = 0;
    MessageBeep(0);
  }
  k = static_cast<unsigned char>(Key);
  // 8, 22 and 24 are Backspace, Ctrl+V and Ctrl+X; with the printable characters they are the keys
  // that alter text. Ctrl+C (3) still passes in a read-only cell.
  if ((k == 8 || k == 22 || k == 24 || k >= 32) && !grid_->EditorMayModify()) Key = 0;
  if (Key == '\r') {
    DWORD s = 0, e = 0;
    SendMessageA(Handle(), EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&e));
    // Enter toggles between selecting the whole text and placing the caret at its end.
    if (s == 0 && static_cast<int>(e) == GetTextLen()) CollapseSelectionToEnd();
    else SelectAll();
    Key = 0;
  }
  if (Key == '\t' || Key == 27) Key = 0;
  if (Key != 0) TCustomMaskEdit::KeyPress(Key);
}

void TInplaceEdit::KeyUp(Word& Key, TShiftState Shift) {
  if (grid_) grid_->KeyUp(Key, Shift);
  if (Key != 0) TCustomMaskEdit::KeyUp(Key, Shift);
}

// ---------------------------------------------------------------------------------
// The grid's side

TInplaceEdit* TCustomGridEh::CreateInplaceEditor() { return new TInplaceEdit(this); }

// Answers true only when the editor was made by this call, which tells UpdateEditor to load it
// without committing anything first. The grid is set before the parent, so messages caused by
// parenting find it.
bool TCustomGridEh::EnsureInplaceEditor() {
  if (inplaceEditor_) return false;
  inplaceEditor_ = CreateInplaceEditor();
  inplaceEditor_->SetGrid(this);
  inplaceEditor_->SetParent(this);
  return true;
}

bool TCustomGridEh::EditorMayShow() {
  return options_.Contains(goEditing) && !options_.Contains(goRowSelect) && editorMode_ && !IsDesigning() &&
         HandleAllocated() && (options_.Contains(goAlwaysShowEditor) || HasInputFocus());
}

TRect TCustomGridEh::EditorCellRect(int ACol, int ARow) { return CellRect(ACol, ARow); }
bool TCustomGridEh::EditorKeyAllowed(char) { return true; }
bool TCustomGridEh::EditorMayModify() { return canEditModify_; }
int TCustomGridEh::EditorMaxLength() { return 0; }
AnsiString TCustomGridEh::EditorMaskFor(int, int) { return AnsiString(); }
AnsiString TCustomGridEh::EditorTextFor(int, int) { return AnsiString(); }

void TCustomGridEh::ShowEditor() {
  editorMode_ = true;
  UpdateEditor();
}

void TCustomGridEh::HideEditor() {
  editorMode_ = false;
  HideInplaceEditor();
}

void TCustomGridEh::UpdateEditor() {
  if (!EditorMayShow()) return;
  auto load = [this]() {
    // These two name the cell whose text the editor holds; CommitEditorText writes there, not to
    // the current cell.
    inplaceCol_ = current_.X;
    inplaceRow_ = current_.Y;
    inplaceEditor_->LoadCellContents();
    canEditModify_ = inplaceEditor_->CellMaxLength() != -1;
    inplaceEditor_->SelectAll();
  };
  if (EnsureInplaceEditor()) {
    load();
  } else if (current_.X != inplaceCol_ || current_.Y != inplaceRow_) {
    // Commits the text to the cell being left before the new cell's text replaces it.
    HideInplaceEditor();
    load();
  }
  // Asked again because committing and loading call out, and that code may have switched editing
  // off.
  if (EditorMayShow()) inplaceEditor_->MoveToRect(EditorCellRect(current_.X, current_.Y));
}

void TCustomGridEh::HideInplaceEditor() {
  if (!inplaceEditor_) return;
  // Runs after the commit, which still needs the cell numbers, and also when the commit throws.
  auto done = Finally([&] {
    inplaceCol_ = inplaceRow_ = -1;
    inplaceEditor_->Hide();
  });
  CommitEditorText();
}

void TCustomGridEh::CommitEditorText() {
  if (inplaceEditor_ && inplaceCol_ != -1 && inplaceRow_ != -1)
    SetEditorText(inplaceCol_, inplaceRow_, inplaceEditor_->Text());
}

void TCustomGridEh::ForceEditorRefresh() {
  // With no cell held, UpdateEditor sees a difference and reloads, and the hide on its way commits
  // nothing.
  inplaceCol_ = inplaceRow_ = -1;
  UpdateEditor();
}

void TCustomGridEh::RefreshEditorAndHotCell() {
  // An editor that holds no cell (hidden when the focus left) is not brought back here.
  if (editorMode_ && inplaceEditor_ && inplaceCol_ != -1) inplaceEditor_->Move(EditorCellRect(current_.X, current_.Y));
  if (HandleAllocated()) {
    POINT sp;
    GetCursorPos(&sp);
    TPoint p = ScreenToClient(TPoint(sp.X, sp.Y));
    TrackHotCell(p.X, p.Y);
  }
}

void TCustomGridEh::ShowEditorWithChar(char Ch) {
  ShowEditor();
  // ShowEditor may have returned without making an editor. The character is posted, so it arrives
  // after loading has selected the text and replaces it.
  if (inplaceEditor_ && inplaceEditor_->HandleAllocated())
    PostMessageA(inplaceEditor_->Handle(), WM_CHAR, static_cast<unsigned char>(Ch), 0);
}

void TCustomGridEh::WMCommand(TWMCommand& Message) {
  if (inplaceEditor_ && inplaceEditor_->HandleAllocated() && Message.Ctl() == inplaceEditor_->Handle()) {
    // Loading also raises EN_CHANGE; the flag keeps that from being written back to the cell.
    if (Message.NotifyCode() == EN_CHANGE && !editorLoading_) CommitEditorText();
    return;
  }
  TCustomControl::Dispatch(Message);
}

void TCustomGridEh::CMFontChanged(TMessage& Message) {
  if (inplaceEditor_) inplaceEditor_->SetFont(Font());
  TCustomControl::Dispatch(Message);
}
