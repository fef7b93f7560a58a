// The grid's side of in-place editing that is not the cell editor itself: hosting
// editors placed on the grid (their keys and the press that opened them), copying a
// value from the record above, and the indicator title at the top-left cell.
#include "grid/dbgrid/dbgrideh.h"
#include "grid/dbgrid/dbgridinplace.h"
#include "grid/dbgrid/griddatalink.h"
#include "grid/services/gridcenter.h"
#include "platform/core/owned.h"
#include "platform/vcl/menus.h"
#include "platform/win/winuser.h"

// ---------------------------------------------------------------------------------
// Editor glue

bool TCustomDBGridEh::IsEditorShowing() {
  // Before the editor is first created there is none, which counts as not showing.
  TInplaceEdit* e = InplaceEditor();
  return e && e->IsWindowShown();
}

// While the filter editor is active the cell editor stays hidden, even with dgAlwaysShowEditor, so
// that two editors never stand open together.
void TCustomDBGridEh::RestoreCellEditor() {
  if (options_.Contains(dgAlwaysShowEditor) && !filterEditorActive_) ShowEditor();
  else HideEditor();
}

// ---------------------------------------------------------------------------------
// Hosting editors placed on the grid

bool TCustomDBGridEh::HolderMouseDownInfo(TPoint& Pos, LONG& Time) {
  // The press is handed out once: its time is cleared after being read, so a second call gets 0.
  // The result is false each time; the answer is in Pos and Time.
  Pos = ClientToScreen(lastPressPos_);
  Time = lastPressTime_;
  lastPressTime_ = 0;
  return false;
}

void TCustomDBGridEh::HolderKeyPress(TWinControl* Editor, char& Key) {
  // Tab also arrives as a character after its key-down has been handled. Clearing it keeps it out
  // of the filter's text.
  if (Editor && Editor == FilterEditor() && Key == '\t') Key = 0;
}

namespace {

// Caret tests on an edit window: the character at the caret and the selection.
struct TCaretState {
  // -1 means that the caret is not known: no editor, no window handle or no caret. CaretAtLeftEnd
  // accepts that as the left end, CaretAtRightEnd does not.
  int caret = -1;
  DWORD selStart = 0, selEnd = 0;
  int length = 0;
};

TCaretState CaretStateOf(TWinControl* Editor) {
  TCaretState s;
  if (!Editor || !Editor->HandleAllocated()) return s;
  POINT p;
  if (GetCaretPos(&p)) {
    const LRESULT r = SendMessageA(Editor->Handle(), EM_CHARFROMPOS, 0, MAKELPARAM(p.X, p.Y));
    // The low word of the answer is the character index; the high word holds the line.
    s.caret = LOWORD(static_cast<DWORD>(r));
  }
  SendMessageA(Editor->Handle(), EM_GETSEL, reinterpret_cast<WPARAM>(&s.selStart), reinterpret_cast<LPARAM>(&s.selEnd));
  s.length = Editor->GetTextLen();
  return s;
}

bool CaretAtLeftEnd(const TCaretState& s) {
  // True at position 0 with nothing or the whole text selected. With 5 characters, a selection of
  // 0 to 3 fails, so the key first acts inside the text.
  return s.caret == -1 ||
         (s.caret == 0 && s.selStart == 0 && (s.selEnd == 0 || static_cast<int>(s.selEnd) == s.length));
}

bool CaretAtRightEnd(const TCaretState& s) {
  // With 5 characters and the caret at 5, the selections 5 to 5 and 0 to 5 pass, while 2 to 5 does
  // not and the key stays with the editor.
  return s.caret == s.length && (s.selStart == 0 || s.selStart == s.selEnd) && static_cast<int>(s.selEnd) == s.length;
}

}  // namespace

// Returns the index of a column with a filter cell, or -1. Without Edge the search begins beside
// From and wraps only when From is the outermost column: with five columns, forward from 4 tries 0
// to 4, but forward from 2 tries just 3 and 4.
int TCustomDBGridEh::NextFilterColumn(int From, bool Forward, bool Edge) {
  const int n = columns_->Count();
  if (n == 0) return -1;
  int start;
  if (Edge) {
    // The search starts at the edge column itself and runs inward.
    start = Forward ? n - 1 : 0;
    Forward = !Forward;
    if (ColumnHasFilterCell(start)) return start;
  } else {
    start = From;
  }
  int i = Forward ? start + 1 : start - 1;
  if (i >= n) i = 0;
  if (i < 0) i = n - 1;
  // With a single column the wrapped index is the start itself, so there is nowhere to go.
  if (i == start) return -1;
  for (; i >= 0 && i < n; i += Forward ? 1 : -1)
    if (ColumnHasFilterCell(i)) return i;
  return -1;
}

void TCustomDBGridEh::InplaceEditorKeyDown(TWinControl* Sender, Word& Key, TShiftState Shift) {
  if (UseRightToLeftAlignment()) {
    // Swapped for a right-to-left grid, so that the cases below can speak of one direction. Key is
    // a reference, so the caller sees the swapped key too.
    if (Key == VK_LEFT) Key = VK_RIGHT;
    else if (Key == VK_RIGHT) Key = VK_LEFT;
  }
  const bool ctrl = Shift.Contains(ssCtrl);
  auto moveFilter = [&](bool Forward, bool Edge) {
    // The key is used up even when no other filter column is found; the editor then stays where it
    // is.
    Key = 0;
    const int c = NextFilterColumn(filterColumn_, Forward, Edge);
    if (c >= 0) ShowFilterEditor(c);
  };
  switch (Key) {
    case VK_TAB:
      if (options_.Contains(dgTabs)) moveFilter(!Shift.Contains(ssShift), false);
      break;
    case VK_END:
      // Inside the text, End first moves the caret as usual. Only from the right end, or with
      // Ctrl, does it go to the last filter column.
      if (ctrl || CaretAtRightEnd(CaretStateOf(Sender))) moveFilter(true, true);
      break;
    case VK_HOME:
      if (ctrl || CaretAtLeftEnd(CaretStateOf(Sender))) moveFilter(false, true);
      break;
    case VK_LEFT:
      if (ctrl) moveFilter(false, true);
      else if (CaretAtLeftEnd(CaretStateOf(Sender))) moveFilter(false, false);
      break;
    case VK_RIGHT:
      if (ctrl) moveFilter(true, true);
      else if (CaretAtRightEnd(CaretStateOf(Sender))) moveFilter(true, false);
      break;
    case VK_UP:
      if (Shift.Empty()) Key = 0;
      break;
    case VK_DOWN:
      if ((Shift.Empty() || Shift == TShiftState{ssCtrl}) && dataLink_->Active()) {
        // Read before HideFilterEditor is called, so the grid's current column becomes the one
        // that was being filtered.
        if (filterColumn_ >= 0) SetCurrentColumnIndex(filterColumn_);
        // Moves to the first record in view: with ActiveRecord 4 the step is -4. With Ctrl the
        // current record is kept.
        if (Shift.Empty()) MoveRecordBy(-dataLink_->ActiveRecord());
        HideFilterEditor();
        Key = 0;
      }
      break;
    case VK_F2:
      if (Sender && Sender->HandleAllocated()) {
        const int n = Sender->GetTextLen();
        // Equal start and end drop the selection and put the caret after the last character.
        SendMessageA(Sender->Handle(), EM_SETSEL, static_cast<WPARAM>(n), n);
      }
      Key = 0;
      break;
    default: break;
  }
}

void TCustomDBGridEh::HolderKeyDown(TWinControl* Editor, Word& Key, TShiftState Shift) {
  InplaceEditorKeyDown(Editor, Key, Shift);
}

// ---------------------------------------------------------------------------------
// Copying the value of the record above

void TCustomDBGridEh::CopyValueFromRecordAbove() {
  if (!dataLink_->Active()) return;
  // Row 0 has nothing above it and a negative row means no record, so both end the copy below.
  const int r = memTable_ ? memTable_->InstantReadCurRowNum() : dataLink_->ActiveRecord();
  if (r <= 0) return;
  const int i = GetCurrentColumnIndex();
  TColumnEh* c = i >= 0 && i < columns_->Count() ? columns_->GetColumn(i) : nullptr;
  // Checked while the record to be changed is still the active one, before the link moves to the
  // row above.
  if (!c || !c->CanModify(true)) return;
  TField* f = c->Field();
  if (!f) return;
  Variant value;
  AnsiString text;
  SelectRecordForRow(r - 1);
  {
    auto restore = Finally([this] { RestoreActiveRecord(); });
    // A lookup field's value follows from its key fields, so the keys are what must be copied. The
    // display text is taken separately for the editor.
    if (f->FieldKind() == fkLookup && f->DataSet()) value = f->DataSet()->FieldValues(f->KeyFields());
    else value = f->Value();
    text = f->AsString();
  }
  // The guard has put the active record back by now, so UpdateData writes to the current record
  // and not to the one above.
  ClearSelection();
  c->UpdateData(text, value, false);
  ShowEditor();
  // The editor may not have opened, and InplaceEditor may then be null.
  if (IsEditorShowing()) InplaceEditor()->SelectAll();
}

// ---------------------------------------------------------------------------------
// The indicator title

void TDBGridEhIndicatorTitle::SetShowDropDownSign(bool Value) {
  if (showDropDownSign_ == Value) return;
  showDropDownSign_ = Value;
  // Without a window there is nothing to repaint; the sign appears at the first painting.
  if (grid_ && grid_->HandleAllocated()) grid_->InvalidateCell(0, 0);
}

void TCustomDBGridEh::BuildIndicatorTitleMenuFor(TPopupMenu*& PopupMenu) {
  if (OnBuildIndicatorTitleMenu) OnBuildIndicatorTitleMenu(this, PopupMenu);
  else BuildIndicatorTitleMenu(PopupMenu);
}

void TCustomDBGridEh::BuildIndicatorTitleMenu(TPopupMenu*& PopupMenu) {
  // Without a center the menu stays as it was passed in, null from DefaultIndicatorTitleMouseDown,
  // which then treats the press as a plain button press.
  if (center_) center_->BuildIndicatorTitleMenu(this, PopupMenu);
}

void TCustomDBGridEh::DefaultIndicatorTitleMouseDown(TGridCoord Cell, TMouseButton, TShiftState, int X, int Y) {
  // Without a title button the press switches the selection: a grid with something selected is
  // cleared, one with nothing selected gets all its records.
  if (!indicatorTitle_->TitleButton()) {
    if (options_.Contains(dgMultiSelect) && dataLink_->Active() && allowedSelections_.Contains(gstAll)) {
      if (selection_->SelectionType() != gstNon) selection_->Clear();
      else selection_->SelectAllRecords();
    }
    return;
  }
  // Set before the menu is built and shown, so that the title is drawn pressed while the menu is
  // open.
  indicatorTitle_->SetPressed(true);
  indicatorTitleDown_ = true;
  InvalidateCell(0, 0);
  TPopupMenu* menu = nullptr;
  BuildIndicatorTitleMenuFor(menu);
  const TRect r = CellRect(0, 0);
  const TPoint p = ClientToScreen(TPoint(r.Left, r.Bottom));
  if (menu && menu->Items()->Count() > 0) {
    {
      // Runs when Popup returns or throws. A menu without an owner was made for this one press and
      // is freed here; an owned menu is left to its owner.
      auto done = Finally([&] {
        if (!menu->Owner()) menu->Free();
        indicatorTitle_->SetPressed(false);
        indicatorTitleDown_ = false;
        InvalidateCell(0, 0);
        // The click that closed the menu does not act on the grid.
        MSG m;
        PeekMessageA(&m, Handle(), WM_LBUTTONDOWN, WM_LBUTTONDOWN, PM_REMOVE);
      });
      menu->Popup(p.X, p.Y);
    }
    return;
  }
  if (menu && !menu->Owner()) menu->Free();
  // With the mouse captured the release will arrive here, so the press goes on as a tracked state.
  // Without it no release would end the press, and it is undone at once.
  if (MouseCapture()) {
    mouseState_ = dmsIndicatorTitleDown;
    mouseTracking_ = true;
    downCell_ = Cell;
    UpdateHotCell(X, Y);
  } else {
    indicatorTitle_->SetPressed(false);
    indicatorTitleDown_ = false;
    InvalidateCell(0, 0);
  }
}
