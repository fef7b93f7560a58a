// The current cell, the selection between it and the anchor, the keys that move them,
// the dialog codes the grid asks for, focus messages and the option setter.
#include "grid/base/gridseh.h"

#include "grid/base/inplaceedit.h"
#include "platform/core/encoding.h"
#include "platform/vcl/forms.h"
#include "platform/win/winuser.h"

#include <algorithm>

namespace {

// Right and bottom edges count as inside, unlike the usual Windows convention.
// SelectionDifferenceRects tests corner points of the union that lie exactly on those edges.
bool InRect(const TRect& r, TPoint p) { return p.X >= r.Left && p.X <= r.Right && p.Y >= r.Top && p.Y <= r.Bottom; }

// The parts covered by exactly one of two rectangles, as at most four rectangles.
void SelectionDifferenceRects(const TRect& R1, const TRect& R2, TRect Out[4]) {
  for (int i = 0; i < 4; ++i) Out[i] = TRect();
  TRect I;
  // Rectangles that do not meet have nothing in common, so both are returned whole.
  if (!IntersectRect(I, R1, R2)) {
    Out[0] = R1;
    Out[1] = R2;
    return;
  }
  TRect U;
  UnionRect(U, R1, R2);
  auto in = [&](TPoint p) { return InRect(R1, p) || InRect(R2, p); };
  // Examines one side of the union at three points. If the first is covered, the strip runs to the
  // third point when that is covered too, and otherwise to the second. If the first is not
  // covered, it runs from the second to the third, or is empty. The result is a line without
  // thickness, and the caller moves one edge to the intersection to give it depth.
  auto part = [&](TPoint P1, TPoint P2, TPoint P3) {
    if (in(P1)) return in(P3) ? TRect(P1, P3) : TRect(P1, P2);
    if (in(P2)) return TRect(P2, P3);
    return TRect();
  };
  TRect r = part(TPoint(U.Left, U.Top), TPoint(U.Left, I.Top), TPoint(U.Left, I.Bottom));
  // An empty part must stay equal to TRect(), because InvalidateRectChange skips parts by that
  // test. Moving its edge would make it look used.
  if (!(r == TRect())) r.Right = I.Left;
  Out[0] = r;
  // Each strip takes one corner of the union, going round: top left, top right, bottom right,
  // bottom left. No corner is covered twice.
  r = part(TPoint(I.Left, U.Top), TPoint(I.Right, U.Top), TPoint(U.Right, U.Top));
  if (!(r == TRect())) r.Bottom = I.Top;
  Out[1] = r;
  // Growing (0,0)-(10,10) to (0,0)-(20,10) yields the line at x 20 from y 0 to 10. Its left edge
  // then moves to 10, giving (10,0)-(20,10), and the other three strips have no area.
  r = part(TPoint(U.Right, I.Top), TPoint(U.Right, I.Bottom), TPoint(U.Right, U.Bottom));
  if (!(r == TRect())) r.Left = I.Right;
  Out[2] = r;
  r = part(TPoint(U.Left, U.Bottom), TPoint(I.Left, U.Bottom), TPoint(I.Right, U.Bottom));
  if (!(r == TRect())) r.Top = I.Bottom;
  Out[3] = r;
}

}  // namespace

// Accepts every cell. When the answer is false, MoveCurrent returns without changing anything.
bool TCustomGridEh::MayFocusCell(int, int) { return true; }
bool TCustomGridEh::GridKeyAllowed(Word, TShiftState) { return true; }

bool TCustomGridEh::HasInputFocus() {
  // On a form the active control decides, whether or not the form itself has the system focus.
  // Without a form the search climbs from the focused window, so a child window of the grid, such
  // as its editor, counts too.
  if (TCustomForm* form = GetParentForm()) return form->ActiveControl() == this;
  if (!HandleAllocated()) return false;
  HWND mine = Handle();
  for (HWND f = ::GetFocus(); f && IsWindow(f); f = ::GetParent(f))
    if (f == mine) return true;
  return false;
}

// The old selection has to be captured before current_ or anchor_ changes, since the new one is
// computed here from their present values.
void TCustomGridEh::InvalidateSelectionChange(const TGridRect& OldSelection) {
  if (!HandleAllocated()) return;
  InvalidateRectChange(BoxRect(OldSelection, true), BoxRect(SelectionGridRect(), true));
}

void TCustomGridEh::InvalidateRectChange(const TRect& OldRect, const TRect& NewRect) {
  if (!HandleAllocated()) return;
  TRect parts[4];
  SelectionDifferenceRects(OldRect, NewRect, parts);
  for (const TRect& r : parts)
    if (!(r == TRect())) InvalidateRect(Handle(), &r, FALSE);
}

void TCustomGridEh::MoveCurrent(int ACol, int ARow, bool AMoveAnchor, bool ScrollHorz, bool ScrollVert) {
  // The index check comes before any state changes, so a failed call leaves the grid as it was.
  if (ACol < 0 || ARow < 0 || ACol >= colCount_ || ARow >= rowCount_) RaiseGridOperationError(SGridIndexOutOfRange);
  if (!MayFocusCell(ACol, ARow)) return;
  TGridRect oldSel = SelectionGridRect();
  TGridCoord oldCur = current_;
  current_ = TGridCoord(ACol, ARow);
  if (!options_.Contains(goAlwaysShowEditor)) HideEditor();
  // Without range selection the anchor follows the current cell whatever the caller asked for,
  // which keeps the selection to one cell, or to one row with goRowSelect.
  if (AMoveAnchor || !options_.Contains(goRangeSelect)) {
    anchor_ = current_;
    if (options_.Contains(goRowSelect)) anchor_.X = colCount_ - 1;
  }
  // In row mode the anchor sits in the last column and the current cell in the first scrolled one,
  // so the selection between them spans the row. The column is therefore fixed, and horizontal
  // scrolling is suppressed below.
  if (options_.Contains(goRowSelect)) current_.X = topLeft_.X;
  if (ScrollHorz || ScrollVert) ScrollCellIntoView(current_, ScrollHorz && !options_.Contains(goRowSelect), ScrollVert);
  InvalidateSelectionChange(oldSel);
  // Both cells are repainted separately, because they can lie inside the old and the new selection
  // alike, where the difference leaves them out.
  InvalidateCell(oldCur.X, oldCur.Y);
  InvalidateCell(current_.X, current_.Y);
}

void TCustomGridEh::MoveAnchor(TGridCoord Cell, bool Show) {
  // Extending a selection needs range selection without editing. The anchor then moves alone and
  // current_ stays. In other cases the call becomes an ordinary move of the current cell, and Show
  // decides whether it scrolls.
  if (options_.Contains(goRangeSelect) && !options_.Contains(goEditing)) {
    TGridRect oldSel = SelectionGridRect();
    anchor_ = Cell;
    if (options_.Contains(goRowSelect)) anchor_.X = colCount_ - 1;
    ScrollCellIntoView(Cell, true, true);
    InvalidateSelectionChange(oldSel);
  } else {
    MoveCurrent(Cell.X, Cell.Y, true, Show, Show);
  }
}

void TCustomGridEh::SetCurrentCell(int ACol, int ARow, bool AMoveAnchor, bool ScrollHorz, bool ScrollVert) {
  MoveCurrent(ACol, ARow, AMoveAnchor, ScrollHorz, ScrollVert);
}

// Used for moves that count as a user's choice of cell: it also refreshes the editor and calls
// Click, which SetCurrentCell does not.
void TCustomGridEh::MoveToCell(int ACol, int ARow, bool AMoveAnchor) {
  MoveCurrent(ACol, ARow, AMoveAnchor, true, true);
  UpdateEditor();
  Click();
}

void TCustomGridEh::SetCol(int Value) {
  // Setting the column already current does nothing, so it does not call Click.
  if (Value != current_.X) MoveToCell(Value, current_.Y, true);
}

void TCustomGridEh::SetRow(int Value) {
  if (Value != current_.Y) MoveToCell(current_.X, Value, true);
}

// ---------------------------------------------------------------------------------
// Keys

void TCustomGridEh::KeyTab(TGridCoord& NewCurrent, TShiftState& Shift) {
  // Shift+Tab walks back all the way to a tab stop; Shift itself must not extend the
  // selection, so it is dropped at once.
  bool back = Shift.Contains(ssShift);
  Shift.Exclude(ssShift);
  // With 4 columns, 4 rows and one fixed of each, Tab from (3,2) goes to (1,3), and from (3,3) it
  // wraps to (1,1). Columns without a tab stop are passed over. If none has one, the loop ends on
  // coming back to the starting column, one row further on.
  do {
    if (back) {
      if (--NewCurrent.X < fixedCols_) {
        NewCurrent.X = colCount_ - 1;
        if (--NewCurrent.Y < fixedRows_) NewCurrent.Y = rowCount_ - 1;
      }
    } else {
      if (++NewCurrent.X >= colCount_) {
        NewCurrent.X = fixedCols_;
        if (++NewCurrent.Y >= rowCount_) NewCurrent.Y = fixedRows_;
      }
    }
  } while (!GetTabStops(NewCurrent.X) && NewCurrent.X != current_.X);
}

void TCustomGridEh::KeyDown(Word& Key, TShiftState Shift) {
  TCustomControl::KeyDown(Key, Shift);
  // A refused key becomes 0 and matches no case below. Key is a reference, so the caller sees it
  // as consumed.
  if (!GridKeyAllowed(Key, Shift)) Key = 0;
  bool rtl = UseRightToLeftAlignment();
  // Reverses the column direction in a right-to-left layout, so Left and Right follow what is on
  // the screen.
  int d = rtl ? -1 : 1;
  TGridDrawInfoEh info;
  ComputeLayoutInfo(info);
  TGridCoord newCur = current_, newTopLeft = topLeft_;
  // A page is one less than the number of fully visible cells. With top row 5 and last full row 14
  // it is 9, so Page Down makes row 14 the new top row. The minimum of 1 keeps paging moving in a
  // very small window.
  int pageWidth = std::max(1, info.Horz.LastFullVisibleCell - topLeft_.X);
  int pageHeight = std::max(1, info.Vert.LastFullVisibleCell - topLeft_.Y);
  bool rowSelect = options_.Contains(goRowSelect);
  bool repaintAll = false;
  if (Shift.Contains(ssCtrl)) {
    switch (Key) {
      // Ctrl with Up or Down scrolls the view by a row and leaves the current cell where it is.
      case VK_UP: --newTopLeft.Y; break;
      case VK_DOWN: ++newTopLeft.Y; break;
      case VK_LEFT:
        if (!rowSelect) {
          newCur.X -= d * pageWidth;
          newTopLeft.X -= d * pageWidth;
        }
        break;
      case VK_RIGHT:
        if (!rowSelect) {
          newCur.X += d * pageWidth;
          newTopLeft.X += d * pageWidth;
        }
        break;
      case VK_PRIOR: newCur.Y = topLeft_.Y; break;
      case VK_NEXT: newCur.Y = info.Vert.LastFullVisibleCell; break;
      case VK_HOME:
        newCur = TGridCoord(fixedCols_, fixedRows_);
        repaintAll = rtl;
        break;
      case VK_END:
        newCur = TGridCoord(colCount_ - 1, rowCount_ - 1);
        repaintAll = rtl;
        break;
      default: break;
    }
  } else {
    switch (Key) {
      case VK_UP: --newCur.Y; break;
      case VK_DOWN: ++newCur.Y; break;
      case VK_LEFT:
        if (rowSelect) {
          // Row mode has no current column to move, so the arrow scrolls sideways and returns
          // before the cell handling below.
          ScrollByPixels(-HorzScrollStep(), 0);
          return;
        }
        newCur.X -= d;
        break;
      case VK_RIGHT:
        if (rowSelect) {
          ScrollByPixels(HorzScrollStep(), 0);
          return;
        }
        newCur.X += d;
        break;
      case VK_NEXT:
        newCur.Y += pageHeight;
        newTopLeft.Y += pageHeight;
        break;
      case VK_PRIOR:
        newCur.Y -= pageHeight;
        newTopLeft.Y -= pageHeight;
        break;
      case VK_HOME:
        if (rowSelect) newCur.Y = fixedRows_;
        else newCur.X = fixedCols_;
        break;
      case VK_END:
        if (rowSelect) newCur.Y = rowCount_ - 1;
        else newCur.X = colCount_ - 1;
        break;
      case VK_TAB:
        // KeyTab removes Shift from this local copy, so the move below takes the anchor along and
        // Shift+Tab does not extend the selection.
        if (!Shift.Contains(ssAlt)) KeyTab(newCur, Shift);
        break;
      case VK_F2: SetEditorMode(true); break;
      default: break;
    }
  }
  TGridCoord maxTopLeft = CalcMaxTopLeft(TGridCoord(colCount_ - 1, rowCount_ - 1));
  // The inner max keeps the upper bound from falling below the lower one, which std::clamp
  // requires, when the grid has few scrolling cells.
  newTopLeft.X = std::clamp(newTopLeft.X, fixedCols_, std::max(fixedCols_, maxTopLeft.X));
  newTopLeft.Y = std::clamp(newTopLeft.Y, fixedRows_, std::max(fixedRows_, maxTopLeft.Y));
  // The view scrolls before the cell moves, so a page key shifts both together, and MoveToCell
  // then scrolls further if the cell is still out of view.
  if (!(newTopLeft == topLeft_)) MoveTopLeft(newTopLeft.X, newTopLeft.Y);
  // Frozen columns and rows are counted among the fixed ones but can be entered: with fixedCols_ 3
  // and frozenColCount_ 2 the lowest column is 1.
  newCur.X = std::clamp(newCur.X, fixedCols_ - frozenColCount_, colCount_ - 1);
  newCur.Y = std::clamp(newCur.Y, fixedRows_ - frozenRowCount_, rowCount_ - 1);
  if (!(newCur == current_)) MoveToCell(newCur.X, newCur.Y, !Shift.Contains(ssShift));
  if (repaintAll) InvalidateGrid();
}

void TCustomGridEh::KeyPress(char& Key) {
  TCustomControl::KeyPress(Key);
  // Enter toggles the editor and is then cleared so that it is not handled again. With an
  // always-shown editor there is nothing to toggle, and the key passes through.
  if (!options_.Contains(goAlwaysShowEditor) && Key == '\r') {
    if (editorMode_) HideEditor();
    else ShowEditor();
    Key = 0;
  }
}

void TCustomGridEh::WMChar(TWMKey& Message) {
  unsigned ch = Message.CharCode() & 0xFF;
  // Backspace, code 8, opens the editor like a printable character. Other codes below 32, such as
  // Enter and Tab, take the normal route.
  if (!options_.Contains(goEditing) || (ch != 8 && ch < 32)) {
    TCustomControl::Dispatch(Message);
    return;
  }
  // A double-byte character reaches the editor whole: the trail byte waiting for the grid
  // follows its lead byte.
  MSG trail{};
  // The tests run left to right, so a message is taken from the queue only after a lead byte.
  const bool pair = IsDBCSLeadByte(static_cast<unsigned char>(ch)) && HandleAllocated() &&
                    PeekMessageA(&trail, Handle(), WM_CHAR, WM_CHAR, PM_REMOVE);
  ShowEditorWithChar(static_cast<char>(ch));
  // Checked after ShowEditorWithChar, since that call may be what creates the editor.
  if (pair && inplaceEditor_ && inplaceEditor_->HandleAllocated())
    PostMessageA(inplaceEditor_->Handle(), WM_CHAR, trail.wParam, trail.lParam);
}

// Arrow keys are claimed in every mode. In row mode Tab and characters are not requested, so Tab
// can move on to the next control of a dialog.
void TCustomGridEh::WMGetDlgCode(TMessage& Message) {
  Message.Result = DLGC_WANTARROWS;
  if (options_.Contains(goRowSelect)) return;
  if (options_.Contains(goTabs)) Message.Result |= DLGC_WANTTAB;
  if (options_.Contains(goEditing)) Message.Result |= DLGC_WANTCHARS;
}

void TCustomGridEh::CMWantSpecialKey(TMessage& Message) {
  TCustomControl::Dispatch(Message);
  // Set after the base handling, which could overwrite it. It claims Enter for the grid ahead of a
  // form's default button.
  if (options_.Contains(goEditing) && static_cast<TWMKey&>(Message).CharCode() == VK_RETURN) Message.Result = 1;
}

void TCustomGridEh::WMSetFocus(TWMSetFocus& Message) {
  TCustomControl::Dispatch(Message);
  // FocusedWnd is here the window that lost the focus. Coming back from the grid's own editor
  // needs neither a repaint nor an editor update.
  bool fromEditor =
      inplaceEditor_ && inplaceEditor_->HandleAllocated() && Message.FocusedWnd() == inplaceEditor_->Handle();
  if (!fromEditor) {
    InvalidateGridRect(SelectionGridRect());
    UpdateEditor();
  }
}

void TCustomGridEh::WMKillFocus(TWMKillFocus& Message) {
  TCustomControl::Dispatch(Message);
  InvalidateGridRect(SelectionGridRect());
  if (inplaceEditor_) {
    // Here FocusedWnd is the window receiving the focus. The editor must not be hidden while the
    // focus is on its way to it.
    bool toEditor = inplaceEditor_->HandleAllocated() && Message.FocusedWnd() == inplaceEditor_->Handle();
    if (!toEditor) HideInplaceEditor();
  }
}

void TCustomGridEh::DoExit() {
  TCustomControl::DoExit();
  if (!options_.Contains(goAlwaysShowEditor)) HideEditor();
}

void TCustomGridEh::SetOptions(TGridOptionsEh Value) {
  if (Value == options_) return;
  // Row selection wins over an always-shown editor: asking for both stores only goRowSelect. This
  // follows the equality test, so such a request still goes through the full update.
  if (Value.Contains(goRowSelect)) Value.Exclude(goAlwaysShowEditor);
  // Has to be worked out before options_ is replaced on the next line.
  bool rowSelectChanged = Value.Contains(goRowSelect) != options_.Contains(goRowSelect);
  options_ = Value;
  if (!editorMode_) {
    if (options_.Contains(goAlwaysShowEditor)) ShowEditor();
    else HideEditor();
  }
  // A pixel offset means nothing once the axis scrolls by cells again.
  if (!HorzScrollsByPixels()) leftColOffset_ = 0;
  // Moves to the same cell without scrolling, just to put the current cell and the anchor where
  // row mode needs them.
  if (options_.Contains(goRowSelect)) MoveCurrent(current_.X, current_.Y, true, false, false);
  if (rowSelectChanged || options_.Contains(goRowSelect)) {
    RecalcHorzExtent();
    RecalcVertExtent();
  }
  UpdateScrollBars();
  InvalidateGrid();
}

void TCustomGridEh::SetEditorMode(bool Value) {
  if (Value) {
    ShowEditor();
    // ShowEditor may leave the grid without an editor, hence the check. Otherwise the caret goes
    // to the end of the text with nothing selected.
    if (inplaceEditor_) inplaceEditor_->CollapseSelectionToEnd();
  } else {
    HideEditor();
  }
}

// ---------------------------------------------------------------------------------
// The grid's message switch

void TCustomGridEh::Dispatch(TMessage& Message) {
  // Handlers that want the inherited behaviour call TCustomControl::Dispatch themselves. Calling
  // this Dispatch from one of them with the same message would recurse.
  switch (Message.Msg) {
    case WM_CHAR: WMChar(static_cast<TWMKey&>(Message)); break;
    case WM_GETDLGCODE: WMGetDlgCode(Message); break;
    case CM_WANTSPECIALKEY: CMWantSpecialKey(Message); break;
    case WM_SETFOCUS: WMSetFocus(static_cast<TWMSetFocus&>(Message)); break;
    case WM_KILLFOCUS: WMKillFocus(static_cast<TWMKillFocus&>(Message)); break;
    case WM_COMMAND: WMCommand(static_cast<TWMCommand&>(Message)); break;
    case CM_FONTCHANGED: CMFontChanged(Message); break;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
      // The inherited press handling runs first, and the cell handling follows on the state it
      // leaves.
      TCustomControl::Dispatch(Message);
      CellMouseDownMessage(static_cast<TWMMouse&>(Message));
      break;
    case WM_LBUTTONUP: DoCellMouseMessage(static_cast<TWMMouse&>(Message), mbLeft, false); break;
    case WM_RBUTTONUP: DoCellMouseMessage(static_cast<TWMMouse&>(Message), mbRight, false); break;
    case WM_MBUTTONUP: DoCellMouseMessage(static_cast<TWMMouse&>(Message), mbMiddle, false); break;
    case WM_LBUTTONDBLCLK: DoCellMouseMessage(static_cast<TWMMouse&>(Message), mbLeft, true); break;
    case WM_RBUTTONDBLCLK: DoCellMouseMessage(static_cast<TWMMouse&>(Message), mbRight, true); break;
    case WM_MBUTTONDBLCLK: DoCellMouseMessage(static_cast<TWMMouse&>(Message), mbMiddle, true); break;
    case WM_NCHITTEST: WMNCHitTest(static_cast<TWMNCHitTest&>(Message)); break;
    case WM_SETCURSOR: WMSetCursor(static_cast<TWMSetCursor&>(Message)); break;
    case WM_TIMER: WMTimer(static_cast<TWMTimer&>(Message)); break;
    case WM_CANCELMODE: WMCancelMode(Message); break;
    case CM_CANCELMODE: CMCancelMode(Message); break;
    case CM_DESIGNHITTEST: CMDesignHitTest(Message); break;
    case CM_MOUSELEAVE: CMMouseLeave(Message); break;
    case WM_HSCROLL: WMHScroll(static_cast<TWMScroll&>(Message)); break;
    case WM_VSCROLL: WMVScroll(static_cast<TWMScroll&>(Message)); break;
    case WM_SIZE: WMSize(static_cast<TWMSize&>(Message)); break;
    case CM_SHOWINGCHANGED: CMShowingChanged(Message); break;
    case CM_CTL3DCHANGED: CMCtl3DChanged(Message); break;
    case WM_PAINT: {
      // A non-zero WParam carries a device context supplied by the sender. Such a paint is not
      // tied to the window's update region, so paintRgn_ stays null.
      windowPaint_ = Message.WParam == 0;
      if (windowPaint_) {
        SettleNarrowedInvalidate();
        paintRgn_ = CreateRectRgn(0, 0, 0, 0);
        // Copied before the inherited handling, because beginning the paint validates the window
        // and empties its update region.
        GetUpdateRgn(Handle(), paintRgn_, FALSE);
      }
      // Runs even if painting throws, so the region handle is released and windowPaint_ does not
      // stay set for later drawing.
      auto done = Finally([&] {
        windowPaint_ = false;
        if (paintRgn_) DeleteObject(paintRgn_);
        paintRgn_ = nullptr;
      });
      TCustomControl::Dispatch(Message);
      break;
    }
    default: TCustomControl::Dispatch(Message);
  }
}
