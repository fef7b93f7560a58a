// The keyboard of the data-aware grid: keys move the data set's current record (not a
// grid row), extend a record or cell selection with Shift, move between columns, run
// the shortcuts of the incremental search, and typed characters feed that search.
#include "grid/base/gridlibplatform.h"
#include "grid/base/inplaceedit.h"
#include "grid/base/memtable.h"
#include "grid/base/popuplists.h"
#include "grid/base/toolctrls.h"
#include "grid/dbgrid/dbgrideh.h"
#include "grid/dbgrid/dbgridehunit.h"
#include "grid/dbgrid/griddatalink.h"
#include "grid/services/gridsvcobjects.h"
#include "platform/core/encoding.h"
#include "platform/core/owned.h"
#include "platform/vcl/actnlist.h"
#include "platform/win/winuser.h"

#include <algorithm>

namespace {

// In these three states typed characters belong to the record or to a search key being entered, so
// KeyPress and WMChar keep them out of the incremental search.
bool IsDataEditState(TDataSet* DataSet) {
  const TDataSetState s = DataSet->State();
  return s == dsEdit || s == dsInsert || s == dsSetKey;
}

// Shift may also carry mouse-button flags; cutting it down to the three modifiers keeps those from
// spoiling the comparison.
bool ShortCutMatches(Word Key, TShiftState Shift, int ShortCutValue) {
  return ShortCut(Key, Shift * TShiftState{ssShift, ssCtrl, ssAlt}) == ShortCutValue;
}

}  // namespace

// ---------------------------------------------------------------------------------
// Selection helpers

void TCustomDBGridEh::ClearSelectionIfWanted() {
  // Without dghClearSelection the marks survive a plain move. The anchor is dropped in either
  // case, so the next Shift move starts a new range from wherever the record then is.
  if (optionsEh_.Contains(dghClearSelection)) ClearSelection();
  selectingFromAnchor_ = false;
}

// The sign of Distance gives the direction. In record mode the move goes one record at a time so
// that each record passed can be marked or given up; otherwise a rectangle of cells is stretched
// to the record reached. With ToEnd only the sign counts in both of these selecting paths.
void TCustomDBGridEh::MoveAndSelect(bool Select, int Distance, bool ToEnd, bool RecordMode) {
  if (RecordMode || options_.Contains(dgRowSelect)) {
    const bool sel = Select && SelectionKindAllowed(gstRecordBookmarks);
    {
      // The inner block ends the update before the pending resize is looked at below.
      BeginUpdate();
      auto unlock = Finally([this] { EndUpdate(); });
      while (Distance != 0) {
        const int s = Distance > 0 ? 1 : -1;
        bool marks = false;
        if (options_.Contains(dgMultiSelect) && dataLink_->Active()) {
          TDataSet* ds = dataLink_->DataSet();
          // The first Shift step makes the current record the anchor and remembers whether it was
          // marked. In toggle mode the range takes the opposite of that state, otherwise it is
          // simply marked.
          if (sel && !selectingFromAnchor_) {
            selectionAnchor_ = ds->Bookmark();
            anchorWasSelected_ = selectedRows_->IsCurrentRowSelected();
            selectedRows_->SelectCurrentRow(selectionToggleMode_ ? !anchorWasSelected_ : true);
            selectingFromAnchor_ = true;
            marks = true;
          } else if (sel) {
            // A result of -s means the current record lies on the side of the anchor that this
            // step is leaving. With the anchor on record 5 and the current record 3, a step down
            // has s = 1 and c = -1, so record 3 is given up before moving to 4. On the anchor
            // itself c is 0, and the range grows on the other side.
            const int c = CompareDataSetBookmarks(ds, ds->Bookmark(), selectionAnchor_);
            marks = c != -s;
            // Heading back toward the anchor gives the records up again.
            if (!marks) selectedRows_->SelectCurrentRow(selectionToggleMode_ ? anchorWasSelected_ : false);
          } else {
            ClearSelectionIfWanted();
          }
        }
        // A handler of the data set's scroll may have closed it.
        if (MoveRecordBy(s) == 0 || !dataLink_->Active()) break;
        // Marks the record just reached. When heading back nothing is marked here, because that
        // record already belongs to the range.
        if (marks) selectedRows_->SelectCurrentRow(selectionToggleMode_ ? !anchorWasSelected_ : true);
        // With ToEnd, Distance never reaches 0, so the loop ends only when MoveRecordBy reports no
        // movement or the data set is closed.
        if (!ToEnd) Distance -= s;
      }
    }
    // While an outer update still holds the lock, as when TabStep calls down to here, the resize
    // stays pending.
    if (!updateLock_.Locked() && pendingResize_) ApplyPendingResize();
  } else {
    const bool sel = Select && SelectionKindAllowed(gstRectangle);
    if (!sel) {
      MoveRecordBy(Distance);
    } else {
      {
        BeginUpdate();
        auto unlock = Finally([this] { EndUpdate(); });
        TDataSet* ds = dataLink_->DataSet();
        // A new rectangle must take in the current cell before the record moves, or it would start
        // at the destination. An existing rectangle is kept and only extended.
        if (selection_->SelectionType() != gstRectangle) {
          selection_->Rect()->Clear();
          selection_->Rect()->SelectCell(GetCurrentColumnIndex(), ds->Bookmark(), true);
        }
        if (ToEnd) {
          if (Distance == 1) ds->Last();
          else ds->First();
        } else {
          MoveRecordBy(Distance);
        }
        // The data set is fetched from the link again, because handlers run by the move may have
        // closed it or swapped it for another.
        if (dataLink_->Active())
          selection_->Rect()->SelectCell(GetCurrentColumnIndex(), dataLink_->DataSet()->Bookmark(), true);
      }
      if (!updateLock_.Locked() && pendingResize_) ApplyPendingResize();
    }
  }
  if (!updateLock_.Locked() && HandleAllocated()) Update();
}

// ---------------------------------------------------------------------------------
// Columns

void TCustomDBGridEh::MoveToColumn(int Index, int Direction, bool Select) {
  // The order matters: the rectangle starts at the old column, pending input is written, the
  // target is settled, ColExit runs, the column changes, ColEnter runs, and only then is the
  // rectangle extended. With Direction 0 the index is clamped but a hidden column is not skipped.
  const bool selRect = Select && !options_.Contains(dgRowSelect) && SelectionKindAllowed(gstRectangle);
  auto extendRect = [this] {
    if (dataLink_->Active())
      selection_->Rect()->SelectCell(GetCurrentColumnIndex(), dataLink_->DataSet()->Bookmark(), true);
  };
  if (selRect && selection_->SelectionType() != gstRectangle) {
    selection_->Rect()->Clear();
    extendRect();
  }
  // Pending editor input is stored while its own column is still current. If this throws, the
  // column has not changed.
  dataLink_->UpdateData();
  const int count = columns_->Count();
  if (count == 0) return;
  // An arrow key at the edge asks for one column too far. From column 0, Left passes -1, which
  // becomes 0 again, so no column change takes place.
  Index = std::clamp(Index, 0, count - 1);
  // Hidden columns are skipped in the direction of travel. With five columns, no contra columns
  // and columns 3 and 4 hidden, a step right to 3 runs on to 5 and the method returns with the
  // current column unchanged.
  if (Direction != 0) {
    while (Index < count - ContraColCount() && Index >= 0 && !columns_->GetColumn(Index)->Visible()) Index += Direction;
    if (Index < 0 || Index >= count - ContraColCount()) return;
  }
  if (Index != GetCurrentColumnIndex()) {
    // A ColExit handler may itself move to a column and so come back here; the flag keeps ColExit
    // from running again inside itself. Finally resets it on an early return or an exception too.
    if (!inColExit_) {
      const int before = GetCurrentColumnIndex();
      inColExit_ = true;
      auto done = Finally([this] { inColExit_ = false; });
      ColExit();
      // The handler has chosen another column, and its choice stands.
      if (GetCurrentColumnIndex() != before) return;
    }
    if (!options_.Contains(dgAlwaysShowEditor)) HideEditor();
    if (rowPanel_->Active()) {
      SetRowPanelColumnIndex(Index);
      if (ThemesActive()) InvalidateTopRows();
    } else if (!options_.Contains(dgRowSelect)) {
      SetCol(DataToRawColumn(Index));
    }
    const TColumnKindEh kind = columns_->GetColumn(Index)->GetColumnType();
    // Image and check-box cells get no editor here; WMChar steps their value with the space key
    // instead.
    if (kind != ckImageList && kind != ckCheckBox && options_.Contains(dgAlwaysShowEditor) && !filterEditorActive_)
      ShowEditor();
    ColEnter();
  }
  // This second call stretches the rectangle to the column now current.
  if (selRect) extendRect();
  StopIncSearch();
}

void TCustomDBGridEh::FocusFieldColumn(TField* Field) {
  if (!Field) return;
  for (int i = 0; i < columns_->Count(); ++i)
    if (columns_->GetColumn(i)->Field() == Field) MoveToColumn(i, 0, false);
}

// ---------------------------------------------------------------------------------
// Record steps

void TCustomDBGridEh::NextRecordStep(bool Select, TShiftState Shift) {
  TDataSet* ds = dataLink_->DataSet();
  // An inserted record with nothing typed in it is cancelled when it is not at the end; at the end
  // it simply stays. In both cases no move follows.
  if (ds->State() == dsInsert && !ds->Modified() && !dataLink_->EditorModified()) {
    // An untouched new record is not followed by another one.
    if (!ds->Eof()) ds->Cancel();
    return;
  }
  // Without Shift the Select argument is ignored and record mode is forced, which lets
  // MoveAndSelect clear the old marks on the way. With Shift, records are marked instead of cells
  // when rectangles are not allowed.
  if (Shift.Contains(ssShift)) MoveAndSelect(Select, 1, false, !allowedSelections_.Contains(gstRectangle));
  else MoveAndSelect(false, 1, false, true);
  // The move ran the data set's handlers (BeforePost, AfterPost, AfterScroll ...): one may
  // have closed the data set, or given the link another.
  if (!dataLink_->Active()) return;
  ds = dataLink_->DataSet();
  // Eof turns true when a step past the last record is tried, not on arriving there. With 10
  // records, Down from 9 to 10 only moves; the next Down finds Eof set and appends.
  if (ds->Eof() && ds->CanModify() && !readOnly_ && options_.Contains(dgEditing) &&
      allowedOperations_.Contains(alopAppendEh))
    ds->Append();
}

void TCustomDBGridEh::PriorRecordStep(bool Select, TShiftState Shift) {
  TDataSet* ds = dataLink_->DataSet();
  // For an untouched record at the end, Cancel takes the place of the move, so no further step is
  // made.
  if (ds->State() == dsInsert && !ds->Modified() && !dataLink_->EditorModified() && ds->Eof()) {
    ds->Cancel();
    return;
  }
  if (Shift.Contains(ssShift)) MoveAndSelect(Select, -1, false, !allowedSelections_.Contains(gstRectangle));
  else MoveAndSelect(false, -1, false, true);
}

void TCustomDBGridEh::TabStep(bool Forward) {
  ClearSelectionIfWanted();
  // One update spans both the record step and the column change.
  BeginUpdate();
  auto unlock = Finally([this] { EndUpdate(); });
  const int cur = GetCurrentColumnIndex();
  if (cur < 0 || cur >= columns_->Count()) return;
  TColumnEh* column = columns_->GetColumn(cur);
  // NextTabColumn handing back the same column is taken as the end of the row in that direction.
  TColumnEh* next = columns_->NextTabColumn(column, Forward);
  if (next != column) {
    SetCurrentColumnIndex(next->Index());
    return;
  }
  // The end of the row: the next record, at its first tab column.
  if (Forward) NextRecordStep(false, {});
  else PriorRecordStep(false, {});
  // With no tab column at all the result is null, and the record changes while the column stays.
  if (TColumnEh* c = Forward ? columns_->FirstTabColumn() : columns_->LastTabColumn())
    SetCurrentColumnIndex(c->Index());
}

// ---------------------------------------------------------------------------------
// Keys

void TCustomDBGridEh::EscapeKeyDown() {
  dataLink_->CancelChanges();
  ClearSelection();
  if (!options_.Contains(dgAlwaysShowEditor)) HideEditor();
  // WM_CANCELMODE makes the window abandon a sizing or dragging operation that is still under way
  // with the mouse.
  if (GridState() == gsRowSizing || GridState() == gsColSizing || GridState() == gsColMoving ||
      mouseState_ == dmsMoveRecords || mouseState_ == dmsDragToGroupPanel)
    SendMessage(Handle(), WM_CANCELMODE, 0, 0);
}

// The stages run in a fixed order: open filter list, inherited handling, group row, shortcuts,
// search keys, then the Ctrl or plain table. The search keys set Key to 0 and return; a shortcut
// in the first branches leaves Key as it is and goes on to the tables.
void TCustomDBGridEh::KeyDown(Word& Key, TShiftState Shift) {
  // The grid's filter list takes the keys while it is dropped down.
  if (filterListShown_ && filterPopupList_ && filterPopupList_->HandleAllocated()) {
    SendMessageA(filterPopupList_->Handle(), WM_KEYDOWN, Key, 0);
    Key = 0;
    return;
  }
  // Must be set before any move, since MoveAndSelect reads it. When plain moves keep the marks, a
  // Shift range toggles even without Ctrl.
  selectionToggleMode_ = Shift.Contains(ssCtrl) || !optionsEh_.Contains(dghClearSelection);
  TWinControl::KeyDown(Key, Shift);
  // An OnKeyDown handler, run by the inherited method, may set Key to 0 to claim it.
  if (Key == 0) return;
  // The title filter row is entered from the top record; its editor comes with the filter row.
  if (UseRightToLeftAlignment()) {
    // In a right-to-left layout the arrows are swapped once here, after the handlers have seen the
    // real key, so later code can treat Right as the next column.
    if (Key == VK_LEFT) Key = VK_RIGHT;
    else if (Key == VK_RIGHT) Key = VK_LEFT;
  }
  if (!dataLink_->Active() || !GridKeyAllowed(Key, Shift)) return;
  // A group row takes every key; a record row inside a group keeps the ordinary keys.
  if (GroupingActive() && currentGroupNode_ && currentGroupNode_->IsGroup()) {
    GroupRowKeyDown(Key, Shift);
    return;
  }

  const TShiftState plain{};
  const TShiftState mods = Shift * TShiftState{ssShift, ssCtrl, ssAlt};
  if (ShortCutMatches(Key, Shift, FilterListShortCut) && stFilter_->Visible() &&
      stFilter_->Location() == stflInTitleFilterEh) {
    const int i = GetCurrentColumnIndex();
    if (i >= 0 && i < columns_->Count() && columns_->GetColumn(i)->STFilter()->Visible())
      ShowTitleFilterList(columns_->GetColumn(i));
  } else if (ShortCutMatches(Key, Shift, CopyFromAboveShortCut)) {
    CopyValueFromRecordAbove();
  } else if (ShortCutMatches(Key, Shift, IncSearchStartShortCut) && optionsEh_.Contains(dghIncSearch)) {
    // If the two shortcuts are the same key, the first press starts the search and a second one
    // during the search opens the find dialog.
    if (incSearching_ && optionsEh_.Contains(dghDialogFind) && IncSearchStartShortCut == FindDialogShortCut) {
      StopIncSearch();
      ExecuteGridFindDialog(this, "", "", FindDialogOption());
    } else {
      IncSearchStep("", -1, 2);
    }
  } else if (ShortCutMatches(Key, Shift, FindDialogShortCut) && optionsEh_.Contains(dghDialogFind)) {
    ExecuteGridFindDialog(this, "", "", FindDialogOption());
  } else if (incSearching_) {
    // These keys end only the search. Because they are swallowed, Escape does not also cancel the
    // record's changes and F2 does not open the editor.
    if ((Key == VK_RETURN || Key == VK_ESCAPE || Key == VK_F2) && mods == plain) {
      StopIncSearch();
      Key = 0;
      return;
    }
    if (Key == VK_BACK && mods == plain) {
      AnsiString& t = incSearchText_;
      if (!t.empty()) {
        // A double-byte character goes as one.
        const size_t n = t.size();
        // For a one-byte letter followed by a double-byte character, n is 3 and the last byte is a
        // trail byte, so erase(1) leaves just the letter. Removing one byte would leave half a
        // character.
        const bool pair = n >= 2 && ByteType(t, n - 1) == mbTrailByte;
        t.erase(n - (pair ? 2 : 1));
      }
      InvalidateRow(Row());
      RestartSearchTimer();
      Key = 0;
      return;
    }
    if (ShortCutMatches(Key, Shift, IncSearchNextShortCut)) {
      IncSearchStep("", incSearchTimeOut_, 1);
      Key = 0;
      return;
    }
    if (ShortCutMatches(Key, Shift, IncSearchPriorShortCut)) {
      IncSearchStep("", incSearchTimeOut_, 0);
      Key = 0;
      return;
    }
  }

  if (Shift.Contains(ssCtrl)) CtrlKeyDown(Key, Shift);
  else PlainKeyDown(Key, Shift);

  // Delete empties a check-box or image cell of a field that may be empty.
  const int cur = GetCurrentColumnIndex();
  // Neither key table acts on a plain Delete, so Key still holds it here. A row-select grid is
  // left out because its keys act on whole rows.
  if (Key == VK_DELETE && !Shift.Contains(ssCtrl) && !options_.Contains(dgRowSelect) && cur >= 0 &&
      cur < columns_->Count()) {
    TColumnEh* c = columns_->GetColumn(cur);
    const TColumnKindEh kind = c->GetColumnType();
    if ((kind == ckImageList || kind == ckCheckBox) && c->Field() && !c->Field()->Required() && c->CanModify(true))
      c->UpdateData("", Null(), false);
  }
}

void TCustomDBGridEh::CtrlKeyDown(Word& Key, TShiftState Shift) {
  TDataSet* ds = dataLink_->DataSet();
  const bool shiftSelect = Shift.Contains(ssShift) && options_.Contains(dgMultiSelect);
  // A move without Shift first lets go of the old selection; with Shift the selection stays, even
  // where multi-select is off.
  switch (Key) {
    case VK_PRIOR:
    case VK_NEXT:
    case VK_END:
    case VK_HOME:
    case VK_UP:
    case VK_DOWN:
      if (!Shift.Contains(ssShift)) ClearSelectionIfWanted();
      break;
    default: break;
  }
  // These count within the link's window of records, so Ctrl+Up and Ctrl+Down go to its ends. With
  // 20 records and active at 7, up moves by -7 and down by 20 - 7 - 1 = 12.
  const int active = dataLink_->ActiveRecord();
  const int toLast = dataLink_->RecordCount() - active - 1;
  switch (Key) {
    case VK_UP:
    case VK_PRIOR:
      if (shiftSelect) MoveAndSelect(true, -active, false, false);
      else MoveRecordBy(-active);
      break;
    case VK_DOWN:
      // A handler can refuse the detail panel for this row; the key then falls through and acts
      // like Ctrl+PageDown.
      if (rowDetailPanel_->Active()) {
        bool can = true;
        if (OnCheckRowHaveDetailPanel) OnCheckRowHaveDetailPanel(this, can);
        if (can) {
          rowDetailPanel_->SetVisible(true);
          FocusRowDetailPanel();
          break;
        }
      }
      [[fallthrough]];
    case VK_NEXT:
      if (shiftSelect) MoveAndSelect(true, toLast, false, false);
      else MoveRecordBy(toLast);
      break;
    // The search for a visible column starts at the edge and works inward, here and in the next
    // case.
    case VK_LEFT: MoveToColumn(0, 1, false); break;
    case VK_RIGHT: MoveToColumn(columns_->Count() - 1, -1, false); break;
    case VK_HOME:
      if (shiftSelect) MoveAndSelect(true, -1, true, false);
      else ds->First();
      break;
    case VK_END:
      if (shiftSelect) MoveAndSelect(true, 1, true, false);
      else ds->Last();
      break;
    case VK_INSERT:
    case 'C':
      if (CheckCopyAction() && editActions_.Contains(geaCopyEh)) CopySelectionAction();
      break;
    case 'X':
      if (CheckCutAction() && editActions_.Contains(geaCutEh)) CutSelectionAction();
      break;
    case 'V':
      // During a search the clipboard text extends the search instead of going into cells. The
      // handle remains the clipboard's property, so the text is copied out before unlocking and
      // the handle is not freed.
      if (incSearching_) {
        AnsiString text;
        if (OpenClipboard(nullptr)) {
          if (HANDLE h = GetClipboardData(CF_TEXT)) {
            if (const char* p = static_cast<const char*>(GlobalLock(h))) text = p;
            GlobalUnlock(h);
          }
          CloseClipboard();
        }
        IncSearchStep(text, incSearchTimeOut_, 2);
      } else if (CheckPasteAction() && editActions_.Contains(geaPasteEh)) {
        PasteAction();
      }
      break;
    case 'A':
      if (CheckSelectAllAction() && editActions_.Contains(geaSelectAllEh)) selection_->SelectAllRecords();
      break;
    case VK_DELETE:
      // An existing selection goes through its own delete action. Otherwise records are deleted
      // after a confirmation.
      if (editActions_.Contains(geaDeleteEh) && selection_->SelectionType() != gstNon) {
        if (CheckDeleteAction()) DeleteSelectionAction();
      } else if (!readOnly_ && !ds->IsEmpty() && ds->CanModify() && allowedOperations_.Contains(alopDeleteEh) &&
                 ConfirmDelete() && dataLink_->Active()) {
        // The question's own message loop may have run a handler that closed the data set.
        if (selectedRows_->Count() > 0) selectedRows_->DeleteSelectedRecords();
        else dataLink_->DataSet()->Delete();
      }
      break;
    default: break;
  }
}

void TCustomDBGridEh::PlainKeyDown(Word& Key, TShiftState Shift) {
  TDataSet* ds = dataLink_->DataSet();
  const bool shiftSelect = Shift.Contains(ssShift) && options_.Contains(dgMultiSelect);
  const bool noRect = !allowedSelections_.Contains(gstRectangle);
  const int page = GetVisibleDataRowCount();
  // ColCount includes the indicator columns, so the first test means one data column. Home and End
  // then go to the first and last record, since there is no other column to go to.
  const bool oneColumnOrRows = ColCount() == indicatorOffset_ + 1 || options_.Contains(dgRowSelect);
  switch (Key) {
    case VK_TAB:
      // Ctrl+Tab does not get here, as KeyDown sends every Ctrl combination to CtrlKeyDown.
      if (!Shift.Contains(ssAlt)) TabStep(!Shift.Contains(ssShift));
      break;
    case VK_RETURN:
      if (optionsEh_.Contains(dghEnterAsTab)) TabStep(!Shift.Contains(ssShift));
      break;
    case VK_ESCAPE: EscapeKeyDown(); break;
    case VK_PRIOR:
      if (shiftSelect) {
        MoveAndSelect(true, -page, false, noRect);
      } else {
        ClearSelectionIfWanted();
        MoveRecordBy(-page);
      }
      break;
    case VK_NEXT:
      if (shiftSelect) {
        MoveAndSelect(true, page, false, noRect);
      } else {
        ClearSelectionIfWanted();
        if (memTable_) {
          // Makes sure a full page is loaded below the visible one. With RowCount 50, TopRow 30
          // and a page of 15, 5 rows are left below, so 10 more are fetched before moving.
          const int below = RowCount() - TopRow() - page;
          if (below < page) memTable_->FetchRecords(page - below);
        }
        MoveRecordBy(page);
      }
      break;
    case VK_HOME:
      if (oneColumnOrRows) {
        if (shiftSelect) {
          MoveAndSelect(true, -1, true, false);
        } else {
          ClearSelectionIfWanted();
          ds->First();
        }
      } else {
        MoveToColumn(0, 1, shiftSelect);
      }
      break;
    case VK_END:
      if (oneColumnOrRows) {
        if (shiftSelect) {
          MoveAndSelect(true, 1, true, false);
        } else {
          ClearSelectionIfWanted();
          ds->Last();
        }
      } else {
        MoveToColumn(columns_->Count() - 1, -1, shiftSelect);
      }
      break;
    case VK_LEFT:
    case VK_RIGHT: {
      const int d = Key == VK_LEFT ? -1 : 1;
      if (options_.Contains(dgRowSelect)) {
        // A row-select grid scrolls sideways instead.
        ScrollByPixels(d * HorzScrollStep(), 0);
      } else if (shiftSelect) {
        // The step serves as the direction too, so hidden columns are passed over the way the
        // arrow points.
        MoveToColumn(GetCurrentColumnIndex() + d, d, true);
      } else {
        ClearSelectionIfWanted();
        if (RowPanelCellToCell()) RowPanelHorzKeyDown(d > 0);
        else MoveToColumn(GetCurrentColumnIndex() + d, d, false);
      }
      break;
    }
    case VK_UP: {
      // Up on the first record enters the filter row under the titles.
      TDataSet* ds = dataLink_->DataSet();
      // Bof turns true only after First or a failed step up, so the record number is tested as
      // well; otherwise arriving on record 1 with an ordinary step would need one more Up.
      if (RowPanelCellToCell()) RowPanelVertKeyDown(false, Shift);
      else if (Shift.Empty() && FilterRowCount() > 0 && (ds->Bof() || ds->RecNo() == 1)) SetFilterEditorShown(true);
      else PriorRecordStep(true, Shift);
      break;
    }
    case VK_DOWN:
      if (rowDetailPanel_->Visible()) {
        FocusRowDetailPanel();
        break;
      }
      if (RowPanelCellToCell()) RowPanelVertKeyDown(true, Shift);
      else NextRecordStep(true, Shift);
      break;
    case VK_INSERT:
      // Shift+Insert pastes with the clipboard actions.
      if (!Shift.Contains(ssShift) && ds->CanModify() && !readOnly_ && options_.Contains(dgEditing)) {
        ClearSelectionIfWanted();
        // Where inserting is not allowed but appending is, the new record goes to the end.
        if (allowedOperations_.Contains(alopInsertEh)) InsertRecord();
        else if (allowedOperations_.Contains(alopAppendEh)) AppendRecord();
      }
      break;
    case VK_MULTIPLY:
    case VK_ADD:
    case VK_SUBTRACT:
      if (rowDetailPanel_->Active()) {
        bool can = true;
        if (OnCheckRowHaveDetailPanel) OnCheckRowHaveDetailPanel(this, can);
        if (can) {
          // Multiply toggles the panel, Add opens it and Subtract closes it.
          const bool show = Key == VK_MULTIPLY ? !rowDetailPanel_->Visible() : Key == VK_ADD;
          rowDetailPanel_->SetVisible(show);
        }
      }
      break;
    case VK_F2: SetEditorMode(true); break;
    default: break;
  }
}

void TCustomDBGridEh::KeyPress(char& Key) {
  if (filterListShown_ && filterPopupList_ && filterPopupList_->HandleAllocated()) {
    SendMessageA(filterPopupList_->Handle(), WM_CHAR, static_cast<unsigned char>(Key), 0);
    Key = 0;
    return;
  }
  // From here on the key is a tab, so the test for Return on the next line no longer matches;
  // PlainKeyDown has already made the move on key down.
  if (optionsEh_.Contains(dghEnterAsTab) && Key == '\r') Key = '\t';
  if (!options_.Contains(dgAlwaysShowEditor) && Key == '\r') dataLink_->UpdateData();
  TCustomGridEh::KeyPress(Key);
  const int cur = GetCurrentColumnIndex();
  // Typing searches in three cases: a search is running, the current column cannot be edited, or
  // searching is preferred and no editor is open.
  const bool searching =
      incSearching_ || (optionsEh_.Contains(dghIncSearch) && !ColumnEditable(cur)) ||
      (optionsEh_.Contains(dghPreferIncSearch) && !options_.Contains(dgAlwaysShowEditor) && !EditorMode());
  // The inherited call may have set Key to 0, which fails this test. The unsigned cast keeps
  // characters from 128 up from counting as negative where char is signed.
  if (searching && static_cast<unsigned char>(Key) >= 32 && dataLink_->Active() &&
      !IsDataEditState(dataLink_->DataSet())) {
    // WMChar fills charText_ for the duration of its message, so both bytes of a double-byte
    // character arrive together. When it is empty, the single Key is used.
    IncSearchStep(charText_.empty() ? AnsiString(1, Key) : charText_,
                  incSearching_ ? incSearchTimeOut_ : IncSearchTimeOutDefault, 2);
    Key = 0;
  }
}

void TCustomDBGridEh::KeyUp(Word& Key, TShiftState Shift) {
  // Sort marks changed while Ctrl was held take effect together on its release. The flag is
  // cleared before the call.
  if (Key == VK_CONTROL && multiSortPending_) {
    multiSortPending_ = false;
    SortMarkingChanged();
  }
  TCustomGridEh::KeyUp(Key, Shift);
}

void TCustomDBGridEh::WMChar(TWMKey& Message) {
  auto done = Finally([this] { charText_.clear(); });
  const unsigned char ch = static_cast<unsigned char>(Message.CharCode() & 0xFF);
  charText_ = AnsiString(1, static_cast<char>(ch));
  bool pair = false;
  if (IsDBCSLeadByte(ch) && HandleAllocated()) {
    MSG next{};
    // The second byte of the character is only looked at, not removed, because it is not yet known
    // whether this message will be used up.
    if (PeekMessage(&next, Handle(), WM_CHAR, WM_CHAR, PM_NOREMOVE)) {
      charText_ += static_cast<char>(next.wParam & 0xFF);
      pair = true;
    }
  }
  const int cur = GetCurrentColumnIndex();
  TColumnEh* column = cur >= 0 && cur < columns_->Count() ? columns_->GetColumn(cur) : nullptr;
  const TColumnKindEh kind = column ? column->GetColumnType() : ckPlain;
  if (column && (kind == ckImageList || kind == ckCheckBox) && ch == ' ' && !options_.Contains(dgRowSelect)) {
    // Key handlers run first; the value steps only if they left the space in place. With Shift it
    // steps backwards.
    DoKeyPress(Message);
    if ((Message.CharCode() & 0xFF) == ' ') {
      const bool back = KeyDataToShiftState(Message.KeyData()).Contains(ssShift);
      column->StepValue(back ? -1 : 1);
    }
  } else if ((incSearching_ || (optionsEh_.Contains(dghIncSearch) && !ColumnEditable(cur)) ||
              (optionsEh_.Contains(dghPreferIncSearch) && !options_.Contains(dgAlwaysShowEditor) && !EditorMode())) &&
             (ch >= 32 || ch == 8) && dataLink_->Active() && !IsDataEditState(dataLink_->DataSet())) {
    // Backspace is let through with the printable characters. DoKeyPress is called directly, so
    // the message does not go on to Dispatch.
    DoKeyPress(Message);
  } else if ((memTable_ && memTable_->MemTableIsTreeList()) || rowDetailPanel_->Active()) {
    if (ch == '*' || ch == '+' || ch == '-') DoKeyPress(Message);
    else TCustomGridEh::Dispatch(Message);
  } else {
    TCustomGridEh::Dispatch(Message);
  }
  // A character code of 0 means the first byte was consumed, and charText_ already held the
  // second. Its message is removed so that it is not handled again as a character of its own.
  if (pair && (Message.CharCode() & 0xFF) == 0) {
    MSG next{};
    PeekMessage(&next, Handle(), WM_CHAR, WM_CHAR, PM_REMOVE);
  }
}

void TCustomDBGridEh::DoExit() {
  if (dataLink_->Active()) {
    TDataSet* ds = dataLink_->DataSet();
    // If cancelling or storing throws, focus returns to the grid, and the inherited DoExit below
    // is not reached.
    auto undo = OnFailure([&] { SetFocus(); });
    // With dgCancelOnExit a new record nobody has typed in is dropped instead of being stored.
    if (options_.Contains(dgCancelOnExit) && ds->State() == dsInsert && !ds->Modified() && !dataLink_->EditorModified())
      ds->Cancel();
    else dataLink_->UpdateData();
  }
  TCustomGridEh::DoExit();
}
