// Grid rows and records. In buffer mode the grid holds one screen of rows: grid data row
// k shows the data link's buffered record k, and scrolling moves the data set. In table
// mode (a data set that offers IMemTableEh) every table row is a grid row. Also the
// vertical scroll bar that maps the record position, and the grid's own handling of
// vertical scroll messages, the wheel and size changes.
#include "grid/base/inplaceedit.h"
#include "grid/base/memtable.h"
#include "grid/dbgrid/dbgrideh.h"
#include "grid/dbgrid/griddatalink.h"
#include "grid/services/gridcenter.h"
#include "platform/core/owned.h"
#include "platform/core/sysutils.h"
#include "platform/gdi/gdi.h"
#include "platform/win/winuser.h"

#include <cstdlib>

// ---------------------------------------------------------------------------------
// Cells and records

TCellTypeEh TCustomDBGridEh::GetCellType(int ACol, int ARow, int& AreaCol, int& AreaRow) {
  TCellTypeEh t;
  if (ACol < indicatorOffset_) {
    t.ColPart = TCellTypeEh::ColPartIndicator;
    AreaCol = ACol;
  } else {
    t.ColPart = TCellTypeEh::ColPartData;
    AreaCol = ACol - indicatorOffset_;
  }
  // The rows run titles, filter, data, then footers, which start at RowCount(). With one title
  // row, one filter row, a top of 2 and a RowCount() of 10, row 1 is filter row 0, row 2 data row
  // 0, row 9 data row 7 and row 10 footer row 0. A row that falls between the filter and the data
  // offset raises the exception.
  const int titles = TitleRowCount(), top = GetTopDataOffset();
  if (ARow < titles) {
    t.RowPart = TCellTypeEh::RowPartTitle;
    AreaRow = ARow;
  } else if (ARow < titles + FilterRowCount()) {
    t.RowPart = TCellTypeEh::RowPartFilter;
    AreaRow = ARow - titles;
  } else if (ARow >= top && ARow <= RowCount() - 1) {
    t.RowPart = TCellTypeEh::RowPartData;
    AreaRow = ARow - top;
  } else if (ARow >= RowCount()) {
    t.RowPart = TCellTypeEh::RowPartFooter;
    AreaRow = ARow - RowCount();
  } else {
    throw Exception(SCellTypeAlgorithmError);
  }
  return t;
}

// Makes the data of one grid row readable until RestoreActiveRecord is called. There is a single
// slot for the saved position, so each call has to be paired with a restore before the next one
// starts.
void TCustomDBGridEh::SelectRecordForRow(int DataRow) {
  if (memTable_) {
    savedActiveRecord_ = memTable_->InstantReadCurRowNum();
    int record = DataRow;
    if (GroupingActive()) {
      // A group row reads the first record inside it.
      drawingGroupNode_ = dataGrouping_->Tree()->GetFlatNode(DataRow);
      // Without a node the record is -1, so a row past the end of the tree reads no record of its
      // own.
      record = drawingGroupNode_ ? drawingGroupNode_->FirstRecordIndex() : -1;
    }
    memTable_->InstantReadEnter(record);
    return;
  }
  savedActiveRecord_ = dataLink_->ActiveRecord();
  dataLink_->SetActiveRecord(DataRow);
}

// In table mode the table leaves its instant read by itself and the saved number is only cleared.
// In buffer mode -1 means nothing is saved, so a second call leaves the active record alone.
void TCustomDBGridEh::RestoreActiveRecord() {
  drawingGroupNode_ = nullptr;
  if (memTable_) {
    memTable_->InstantReadLeave();
  } else if (savedActiveRecord_ >= 0) {
    dataLink_->SetActiveRecord(savedActiveRecord_);
  }
  savedActiveRecord_ = -1;
}

// Counts rows to show rather than records: under grouping the group rows count too, so the result
// can differ from the table's record count.
int TCustomDBGridEh::GetDataRowCount() {
  if (memTable_) return GroupingActive() ? dataGrouping_->Tree()->FlatNodeCount() : memTable_->InstantReadRowCount();
  return dataLink_->RecordCount();
}

// Under grouping the nodes are compared, not the record numbers: a group row reads its first
// record, so both rows would match the same number.
bool TCustomDBGridEh::IsActiveRow(int DataRow) {
  if (memTable_ && GroupingActive())
    return currentGroupNode_ && dataGrouping_->Tree()->GetFlatNode(DataRow) == currentGroupNode_;
  if (memTable_) return DataRow == memTable_->InstantReadCurRowNum();
  return DataRow == dataLink_->ActiveRecord();
}

// Moves through group rows when grouping is on, through records otherwise. The two kinds of
// distance are not interchangeable.
int TCustomDBGridEh::MoveRecordBy(int Distance) {
  if (rowDetailPanel_->Visible() && dataLink_->Active()) {
    rowDetailPanel_->SetVisible(false);
    // Hiding the detail panel can be refused; if it still shows, the record must stay where it is.
    if (rowDetailPanel_->Visible()) return 0;
  }
  if (!dataLink_->Active()) return 0;
  if (GroupingActive()) return MoveGroupRowBy(Distance);
  return dataLink_->MoveBy(Distance);
}

void TCustomDBGridEh::AcquireMemTable() {
  IMemTableEh* table = nullptr;
  TDataSet* ds = dataLink_ && dataLink_->Active() ? dataLink_->DataSet() : nullptr;
  // A data set being destroyed counts as having no table, which puts the grid back in buffer mode
  // before the interface goes away.
  if (ds && !ds->ComponentState().Contains(csDestroying)) table = Supports<IMemTableEh>(ds);
  if (table == memTable_) return;
  IMemTableEh* old = memTable_;
  // The field changes before either registration call, so whatever those calls trigger already
  // finds the new table.
  memTable_ = table;
  if (table) table->RegisterEventReceiver(this);
  if (old) old->UnregisterEventReceiver(this);
}

// Tells whether scrolling moves the view over the table's rows or moves the current record. The
// bar, the scroll message and the wheel all ask here, so that they agree on what a position means.
bool TCustomDBGridEh::MemTableRowScrolling() { return memTable_ && center_ && center_->MemTableScrolling; }

void TCustomDBGridEh::SetRowCountKeepCurrent(int N) {
  // The current row is pulled back before the grid shrinks, so it never points past the last row:
  // with row 9 current and N = 6 it becomes row 5. No scrolling or editor work is asked for.
  if (Row() >= N && N > 0) SetCurrentCell(Col(), N - 1, true, false, false);
  SetRowCount(N);
}

// ---------------------------------------------------------------------------------
// Row count

void TCustomDBGridEh::UpdateRowCount() {
  if (!dataLink_) return;
  if (memTable_) {
    UpdateTableRowCount();
    return;
  }
  // Kept to tell at the end whether the number of rows changed and the window needs a full
  // repaint.
  const int old = RowCount();
  const int top = GetTopDataOffset();
  // One row must remain beyond the fixed ones, so the count grows before the number of fixed rows
  // is set.
  if (RowCount() <= top) SetRowCountKeepCurrent(top + 1);
  SetFixedRows(top);
  lastTopLeft_ = TopLeft();
  const int lw = options_.Contains(dgRowLines) ? GridLineWidth() : 0;
  // Adds up the height that records cannot use: title, filter rows and footers with their lines,
  // plus one more line above the footers when there are any.
  int fixed = 0;
  if (options_.Contains(dgTitles)) {
    SetRowHeights(0, titleRowHeight_);
    fixed += RowHeights(0) + lw;
  }
  for (int r = TitleRowCount(); r < top; ++r) fixed += defaultRowHeight_ + lw;
  fixed += (defaultRowHeight_ + lw) * footerRowCount_;
  if (footerRowCount_ > 0) fixed += lw;
  // Rows of their own heights give them up; where no row has one and the default stays,
  // there is nothing to drop, and the bars are not worked out again for it.
  bool ownHeights = RowSizedByMouse || DefaultRowHeight() != defaultRowHeight_;
  for (int r = TitleRowCount(); r < FullRowCount() && !ownHeights; ++r) ownHeights = RowHeights(r) != defaultRowHeight_;
  if (ownHeights) SetDefaultRowHeight(defaultRowHeight_);
  else InvalidateGrid();
  // A new default height drops the title's own height as well, so it is set again.
  if (options_.Contains(dgTitles)) SetRowHeights(0, titleRowHeight_);
  // In buffer mode the rows themselves never scroll; the data set moves under them, and the first
  // data row has to stay on top.
  if (TopRow() != FixedRows()) SetTopRow(FixedRows());
  if (dataLink_->Active() && dataLink_->RecordCount() != 0 && HandleAllocated()) {
    // The buffer is sized before RecordCount() is read for the rows, because the resizing can
    // change that count. With a client height of 300, a title of 20, one footer, rows of 18 and
    // lines of 1, fixed is 21 + 19 + 1 = 41 and (300 - 41) / 19 gives 13 records. A tiny window
    // still gets one.
    dataLink_->SetBufferCount(std::max(1, (ClientHeight() - fixed) / std::max(1, defaultRowHeight_ + lw)));
    SetRowCountKeepCurrent(dataLink_->RecordCount() + top);
    SetContraRowCount(footerRowCount_);
    SyncCurrentRow();
  } else {
    // An empty or closed data set still shows one blank data row.
    SetRowCountKeepCurrent(top + 1);
    SetContraRowCount(footerRowCount_);
  }
  if (RowCount() != old && HandleAllocated()) Invalidate();
}

void TCustomDBGridEh::UpdateTableRowCount() {
  const int top = GetTopDataOffset();
  if (RowCount() <= top) SetRowCountKeepCurrent(top + 1);
  // Fixed rows follow the offset without losing data rows.
  while (top < FixedRows()) {
    const int fr = FixedRows();
    // The row stops being fixed before it is deleted, so the data rows below shift up with their
    // heights. Going from 3 fixed rows to 2 deletes row 2.
    SetFixedRows(fr - 1);
    DeleteRow(fr - 1);
  }
  while (top > FixedRows()) {
    const int fr = FixedRows();
    // The new row is added at the end and moved up to the first place after the fixed rows, then
    // made fixed. With 10 rows and 1 fixed, row 10 of the 11 goes to place 1, and each data row
    // keeps its height one place lower.
    SetRowCount(RowCount() + 1);
    MoveRow(RowCount() - 1, fr);
    SetFixedRows(fr + 1);
  }
  lastTopLeft_ = TopLeft();
  if (options_.Contains(dgTitles)) SetRowHeights(0, titleRowHeight_);
  if (FilterRowCount() > 0) SetRowHeights(TitleRowCount(), defaultRowHeight_);
  SetContraRowCount(footerRowCount_);
  for (int i = 0; i < footerRowCount_; ++i) SetRowHeights(RowCount() + i, defaultRowHeight_);
  // Every table row is a grid row; the table's own notifications are not awaited for it.
  // Rows keep the heights their records gave them; only a new default drops them.
  if (DefaultRowHeight() != defaultRowHeight_) SetDefaultRowHeight(defaultRowHeight_);
  if (options_.Contains(dgTitles)) SetRowHeights(0, titleRowHeight_);
  const int rows = dataLink_->Active() ? GetDataRowCount() : 0;
  SetRowCountKeepCurrent(std::max(1, rows) + top);
  if (!HandleAllocated()) return;
  ClampTopRow();
  // Heights wait until the grid has exactly as many data rows as the data, since working them out
  // earlier would pair rows with the wrong records.
  if (rowHeightsUpdatePending_ && dataLink_->Active() && RowCount() - top == GetDataRowCount()) {
    rowHeightsUpdatePending_ = false;
    GroupingStructureChanged();
  }
  if (dataLink_->Active() && !dataGrouping_->IsGroupingActive()) {
    const int cur = memTable_->InstantReadCurRowNum();
    if (cur != Row() - top) {
      InvalidateRow(Row());
      // No current record, or one past the rows, falls back to the first data row.
      int r = cur < 0 ? FixedRows() : cur + top;
      if (r >= RowCount()) r = FixedRows();
      // A move the grid started itself must not scroll the view again, and in row panel mode the
      // panel does its own scrolling.
      const bool scroll = !recordMoveByGrid_ && !rowPanel_->Active();
      if (Col() < FixedCols() && FixedCols() < ColCount()) {
        // When the current column is a fixed one, the row is changed through the first scrollable
        // column and the old column is then written back directly.
        const int col = Col();
        SetCurrentCell(FixedCols(), r, true, scroll, scroll);
        current_.X = col;
      } else {
        SetCurrentCell(Col(), r, true, scroll, scroll);
      }
      InvalidateRow(r);
    }
  }
  RequestFetch(true);
  Invalidate();
}

// Asks the table for more records when the rows end before the window does, or when the last row
// has come into view.
void TCustomDBGridEh::RequestFetch(bool FreshLayout) {
  if (!memTable_ || !HandleAllocated() || fetching_ || !dataLink_->Active()) return;
  // New records can bring control back here through UpdateTableRowCount; the flag stops a fetch
  // from starting another one inside itself.
  fetching_ = true;
  auto done = Finally([&] { fetching_ = false; });
  TGridDrawInfoEh info;
  ComputeLayoutInfo(info);
  const TGridAxisDrawInfoEh& v = info.Vert;
  if (FreshLayout && v.GridBoundary < v.ScrollAreaEnd) {
    // Enough records to fill the empty space, rounded up: a gap of 95 pixels with rows of 18 asks
    // for 95 / 18 + 1 = 6.
    memTable_->FetchRecords((v.ScrollAreaEnd - v.GridBoundary) / std::max(1, defaultRowHeight_) + 1);
  } else if (v.LastFullVisibleCell >= RowCount() - 1) {
    memTable_->FetchRecords(1);
  }
}

// ---------------------------------------------------------------------------------
// The current row

void TCustomDBGridEh::SyncCurrentRow() {
  if (memTable_) {
    SyncTableCurrentRow(0);
    return;
  }
  if (!dataLink_->Active() || !HandleAllocated() || IsLoading()) return;
  // Grid row and buffered record differ only by the title and filter rows above the data.
  const int r = dataLink_->ActiveRecord() + GetTopDataOffset();
  if (r != Row() && r < RowCount()) {
    if (!options_.Contains(dgAlwaysShowEditor)) HideEditor();
    SetCurrentCell(Col(), r, true, false, false);
    InvalidateEditors();
  }
  // Checked even when the row did not change, because the record's value may have changed under an
  // editor that still holds the old text.
  const int i = GetCurrentColumnIndex();
  if (i >= 0 && i < columns_->Count() && columns_->GetColumn(i)->Field() &&
      columns_->GetColumn(i)->GetEditorText() != EditText)
    InvalidateEditors();
}

void TCustomDBGridEh::SyncTableCurrentRow(int /*Distance*/) {
  if (!dataLink_ || !memTable_) return;
  if (GroupingActive()) {
    // The data set moved by itself: its record's row becomes current.
    // A record inside the current group row keeps that row current.
    const int record = memTable_->InstantReadCurRowNum();
    // Climbs from the record's node through its parents, looking for the current group row.
    bool inside = false;
    for (TBaseTreeNodeEh* n = dataGrouping_->Tree()->FindDataNode(record); n && !inside; n = n->Parent())
      inside = n == currentGroupNode_;
    if (dataLink_->Active() && !groupSyncing_ && !inside) {
      // Going to a node moves the data set, which can report back here; the flag cuts that circle.
      groupSyncing_ = true;
      auto done = Finally([&] { groupSyncing_ = false; });
      GotoGroupNodeByKey(record, true);
    }
    InvalidateFooters();
    UpdateVertScrollBar();
    return;
  }
  if (dataLink_->Active()) {
    InvalidateRow(Row());
    if (HandleAllocated() && !IsLoading()) {
      const int top = GetTopDataOffset();
      int r = memTable_->InstantReadCurRowNum() + top;
      if (r >= RowCount() || r < top) r = FixedRows();
      // Taken before the current cell changes, since that may scroll and RefreshAfterRowChange
      // compares the two top rows.
      const int oldTop = TopRow();
      if (r != Row()) {
        const bool scroll = !recordMoveByGrid_ && !rowPanel_->Active();
        SetCurrentCell(Col(), r, true, scroll, scroll);
        InvalidateEditors();
        InvalidateRow(r);
      }
      RefreshAfterRowChange(oldTop);
    }
  }
  InvalidateFooters();
  UpdateVertScrollBar();
}

void TCustomDBGridEh::RefreshAfterRowChange(int OldTop) {
  const int i = GetCurrentColumnIndex();
  if (EditorMode() && i >= 0 && i < columns_->Count() && columns_->GetColumn(i)->GetEditorText() != EditText)
    InvalidateEditors();
  // Hidden duplicates show again in a new top row.
  if (AnyColumnHidesDuplicates() && TopRow() != OldTop) {
    InvalidateRow(TopRow());
    InvalidateRow(OldTop);
  }
}

// The data link's records moved by Distance under the grid's rows. Buffer mode shifts the pixels
// already painted and repaints only what changed; table mode only has to find its current row
// again.
void TCustomDBGridEh::RecordsScrolled(int Distance) {
  if (rowDetailPanel_->Visible()) rowDetailPanel_->SetVisible(false);
  if (memTable_) {
    SyncTableCurrentRow(Distance);
    return;
  }
  if (!HandleAllocated()) return;
  const int top = GetTopDataOffset();
  const int oldRow = Row();
  auto rowRect = [this](int ARow) {
    TRect r = CellRect(0, ARow);
    r.Left = 0;
    r.Right = ClientWidth();
    return r;
  };
  // Measured while Row() is still the old one; SyncCurrentRow changes it below.
  const TRect oldRect = rowRect(oldRow);
  if (dataLink_->ActiveRecord() >= RowCount() - top) UpdateRowCount();
  // A bar that appears or goes changes the client width, so fitted column widths have to be worked
  // out again.
  const bool shown = vertScrollBar_->IsShown();
  UpdateVertScrollBar();
  if (shown != vertScrollBar_->IsShown() && autoFitColWidths_ && !ComponentState().Contains(csDesigning))
    EndLayoutDeferred();
  SyncCurrentRow();
  const TRect newRect = rowRect(Row());
  ValidateRect(Handle(), &oldRect);
  InvalidateRect(Handle(), &oldRect, FALSE);
  InvalidateRect(Handle(), &newRect, FALSE);
  if (Distance != 0) {
    HideEditor();
    {
      // Runs when this block ends, after the pixels have moved, so the editor is brought back at
      // its new place instead of during the scroll.
      auto done = Finally([&] {
        if (options_.Contains(dgAlwaysShowEditor)) ShowEditor();
      });
      // Beyond a screenful no painted row is still of use.
      if (std::abs(Distance) > GetVisibleDataRowCount()) {
        Invalidate();
      } else {
        const int lw = options_.Contains(dgRowLines) ? GridLineWidth() : 0;
        const int h = defaultRowHeight_ + lw;
        TRect area = CellRect(0, top);
        const TRect last = CellRect(0, RowCount() - 1);
        area.Left = 0;
        area.Right = ClientWidth();
        area.Bottom = last.Bottom + lw;
        // The same rectangle scrolls and clips, which keeps titles and footers in place. Rows of
        // 18 with lines of 1 and a Distance of 3 move up by 57 pixels, and the strip uncovered at
        // the bottom is marked for painting.
        ScrollWindowEx(Handle(), 0, -h * Distance, &area, &area, nullptr, nullptr, SW_INVALIDATE);
        // The arrow of the record that was current went along with the pixels.
        if (HasIndicator()) {
          // With the arrow at row 5 and a Distance of 2, its picture now stands at row 3 and has
          // to be wiped there.
          const int moved = oldRow - Distance;
          if (moved >= top && moved < RowCount()) InvalidateCell(0, moved);
          InvalidateCell(0, Row());
        }
        // The mouse stood still but another record came under it, so the hot cell is found again
        // from the cursor's position.
        if (optionsEh_.Contains(dghHotTrack) && HotCell().Y >= 0) {
          POINT p;
          GetCursorPos(&p);
          const TPoint c = ScreenToClient(TPoint(p.X, p.Y));
          TrackHotCell(c.X, c.Y);
        }
        if (AnyColumnHidesDuplicates()) InvalidateRow(top);
      }
    }
    // A far jump has already invalidated the whole window, footers included, and is painted with
    // the next paint message.
    if (std::abs(Distance) > GetVisibleDataRowCount()) return;
  }
  InvalidateFooters();
  if (!updateLock_.Locked()) Update();
}

// Bits 4 and 8 step up and down, bits 1 and 2 go to the base grid. A vertical step aims one record
// outside the buffer so that the view scrolls: with record 3 of 10 active, up moves by -4 and down
// by 7.
void TCustomDBGridEh::StepAnchor(int Directions) {
  if (!dataLink_->Active()) return;
  if (Directions & 4) MoveRecordBy(-(dataLink_->ActiveRecord() + 1));
  if (Directions & 8) MoveRecordBy(dataLink_->RecordCount() - dataLink_->ActiveRecord());
  if (Directions & 3) TCustomGridEh::StepAnchor(Directions & 3);
}

void TCustomDBGridEh::RowHeightsChanged() {
  if (!optionsEh_.Contains(dghAutoFitRowHeight) && !OnGetRowHeight && RowSizedByMouse) {
    // Cleared before the heights are set, so that a call back from those setters does not start
    // this again.
    RowSizedByMouse = false;
    for (int r = TitleRowCount(); r < RowCount(); ++r)
      if (RowHeights(r) != defaultRowHeight_) {
        // The first row that differs from the default is taken as the one the mouse sized, and its
        // height becomes the height of all rows.
        const int h = RowHeights(r);
        SetRowLines(0);
        SetRowHeight(h);
        UpdateVertScrollBar();
        break;
      }
  }
  TCustomGridEh::RowHeightsChanged();
}

// ---------------------------------------------------------------------------------
// Top row of a table

int TCustomDBGridEh::CalcMaxTopLeftCell(bool Rows) {
  TGridDrawInfoEh info;
  ComputeLayoutInfo(info);
  const TGridAxisDrawInfoEh& a = Rows ? info.Vert : info.Horz;
  const int start = (Rows ? RowCount() : ColCount()) - 1;
  const int fixed = Rows ? FixedRows() : FixedCols();
  if (start < fixed) return start;
  // Walks back from the last cell while the cells still fit. The line after the last cell need not
  // fit, hence the extra line width: with a fixed boundary of 20, an area ending at 119, rows of
  // 19 and lines of 1, room goes from 120 down to 20 in five rows, which really need 5 * 19 + 4 =
  // 99 pixels.
  int room = a.ScrollAreaEnd + a.EffectiveLineWidth;
  // A last cell too large for the area is still the answer, so that it can be reached.
  int answer = start;
  bool taken = false;
  for (int i = start; i >= fixed; --i) {
    const int extent = a.GetExtent(i);
    if (extent > 0) {
      room -= extent + a.EffectiveLineWidth;
      if (room < a.FixedBoundary) {
        if (!taken && a.GetExtent(start) <= 0) return i;
        break;
      }
    }
    answer = i;
    taken = true;
  }
  return answer;
}

int TCustomDBGridEh::SetTopRowClamped(int ARow, bool OnlyCompute) {
  // Callers may pass a row well outside the range, such as RowCount() for the bottom. The inner
  // max keeps the upper bound from falling below the lower one, which std::clamp requires.
  int r = std::clamp(ARow, FixedRows(), std::max(FixedRows(), RowCount() - 1));
  r = std::min(r, CalcMaxTopLeftCell(true));
  if (OnlyCompute) return r;
  if (r != TopRow()) {
    const int old = TopRow();
    SetTopRow(r);
    UpdateTableVertScrollBar();
    if (AnyColumnHidesDuplicates()) {
      InvalidateRow(r);
      InvalidateRow(old);
    }
  }
  return r;
}

void TCustomDBGridEh::ClampTopRow() {
  const int maxTop = CalcMaxTopLeftCell(true);
  // Needed after rows went away or the window grew, when the old top row would leave empty space
  // below the last row.
  if (TopRow() > maxTop && maxTop >= FixedRows()) SetTopRow(maxTop);
}

// ---------------------------------------------------------------------------------
// Scroll bars

void TCustomDBGridEh::ApplyVertScrollInfo(int NewMin, int NewMax, int NewPage, int NewPos) {
  SCROLLINFO cur{};
  // SCROLLINFO has seven fields of 4 bytes each.
  cur.cbSize = 28;
  cur.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS;
  if (vertScrollBar_->VisibleMode() == sbAlwaysShowEh) cur.fMask |= SIF_DISABLENOSCROLL;
  GetScrollInfo(Handle(), SB_VERT, &cur);
  TScrollBar* ext = vertScrollBar_->ExtScrollBar();
  if (!vertScrollBar_->Visible() || ext) {
    // The window's own bar gets an empty range when it is switched off or an external bar stands
    // in for it; the real maximum is kept for the external one.
    extVertMax_ = NewMax;
    NewMax = NewMin;
  }
  const TScrollBarVisibleModeEh mode = vertScrollBar_->VisibleMode();
  // Also true on the first call, before any mode has been applied to the window.
  const bool modeChanged = !vertModeApplied_ || mode != lastVertMode_;
  if (cur.nMin != NewMin || cur.nMax != NewMax || static_cast<int>(cur.nPage) != NewPage || cur.nPos != NewPos ||
      modeChanged) {
    // The rule the window shows its bar by: decided otherwise (hidden at page = max - min,
    // as two records give), the bar came back at once and each flip sized the grid again.
    const bool empty = !ScrollRangeNeedsBar(NewMin, NewMax, static_cast<UINT>(std::max(0, NewPage)));
    SCROLLINFO si{};
    si.cbSize = 28;
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    if (mode == sbAlwaysShowEh && !ext) {
      // With this flag Windows disables a bar that is not needed instead of hiding it.
      si.fMask |= SIF_DISABLENOSCROLL;
      if (empty) EnableScrollBar(Handle(), SB_VERT, ESB_DISABLE_BOTH);
      ShowScrollBar(Handle(), SB_VERT, TRUE);
    } else if (modeChanged) {
      // Remembered before the bar goes: the size change that follows comes back here.
      lastVertMode_ = mode;
      vertModeApplied_ = true;
      if (empty) {
        EnableScrollBar(Handle(), SB_VERT, ESB_ENABLE_BOTH);
        ShowScrollBar(Handle(), SB_VERT, FALSE);
      }
    }
    si.nMin = NewMin;
    si.nMax = NewMax;
    si.nPage = static_cast<UINT>(std::max(0, NewPage));
    si.nPos = NewPos;
    SetScrollInfo(Handle(), SB_VERT, &si, TRUE);
    lastVertMode_ = mode;
    vertModeApplied_ = true;
  }
  if (ext) {
    // The page goes to 0 before the range changes, so an old large page never meets a new smaller
    // range. The external bar is set on each call, even when the window's bar was already right.
    ext->SetPageSize(0);
    const int lo = std::min(NewMin, extVertMax_);
    ext->SetParams(NewPos, lo, extVertMax_);
    ext->SetPageSize(NewPage);
  }
}

void TCustomDBGridEh::UpdateVertScrollBar() {
  vertBarDeferred_ = false;
  if (!dataLink_ || !HandleAllocated()) return;
  if (MemTableRowScrolling()) {
    UpdateTableVertScrollBar();
    return;
  }
  // For a closed data set the page covers the whole range, so no bar is needed.
  int nMin = 0, nMax = 1, nPage = 2, nPos = 0;
  if (dataLink_->Active()) {
    TDataSet* ds = dataLink_->DataSet();
    if (sumList_->RecNoKnown()) {
      nMin = 1;
      nPage = GetVisibleDataRowCount();
      // Windows stops the thumb at max - page + 1. With 100 records and a page of 10 the maximum
      // is 109, and the thumb's last position is 100, the last record.
      nMax = sumList_->RecordCountForSums() + nPage - 1;
      if (ds->State() > dsEdit) {
        // In states past dsEdit, such as an insert, the thumb stays where it is, as the record has
        // no settled number yet.
        SCROLLINFO si{};
        si.cbSize = 28;
        si.fMask = SIF_POS;
        GetScrollInfo(Handle(), SB_VERT, &si);
        nPos = si.nPos;
      } else {
        nPos = sumList_->CurrentRecordNumber();
      }
    } else {
      // Without record numbers the bar has five positions: 0 for the first record, 4 for the last
      // and 2 for anywhere between. WMVScroll reads a drag to 1 or 3 as a page up or down.
      nMin = 0;
      nPage = 0;
      nMax = 4;
      nPos = ds->Bof() ? 0 : (ds->Eof() ? 4 : 2);
    }
  }
  ApplyVertScrollInfo(nMin, nMax, nPage, nPos);
}

void TCustomDBGridEh::UpdateTableVertScrollBar() {
  if (!HandleAllocated()) return;
  if (vertScrollBar_->SmoothStep()) return;
  int nMin = 1, nMax, nPage;
  if (optionsEh_.Contains(dghAutoFitRowHeight)) {
    // Rows of different heights give no steady page, so the range counts the possible top rows
    // instead.
    nPage = 0;
    nMax = CalcMaxTopLeftCell(true) - FixedRows() + 1;
  } else {
    TGridDrawInfoEh info;
    ComputeLayoutInfo(info);
    // Position 1 is the first data row on top. With 1 fixed row, 101 rows and 10 in view, the
    // range is 1 to 100 with a page of 10, so the thumb ends at 91, which shows rows 91 to 100.
    nPage = info.Vert.LastFullVisibleCell - TopRow() + 1;
    nMax = RowCount() - FixedRows();
  }
  ApplyVertScrollInfo(nMin, nMax, nPage, TopRow() - FixedRows() + 1);
}

void TCustomDBGridEh::UpdateHorzScrollBar() {
  TScrollBar* bar = horzScrollBar_->ExtScrollBar();
  if (!bar || !HandleAllocated()) return;
  TGridDrawInfoEh info;
  ComputeLayoutInfo(info);
  const int visible = std::max(0, info.Horz.LastFullVisibleCell - LeftCol() + 1);
  const int nMax = visible + FixedCols() >= ColCount() ? 0 : 127;
  const int maxLeft = CalcMaxTopLeftCell(false);
  // Scales the left column to 0..127. With 1 fixed column, a left column of 6 and a furthest left
  // column of 11, MulDiv(5, 127, 10) rounds to 64.
  const int nPos = maxLeft > FixedCols() ? MulDiv(LeftCol() - FixedCols(), 127, maxLeft - FixedCols()) : 0;
  const int nMin = std::min(0, nMax);
  if (bar->Position() != nPos || bar->Min() != nMin || bar->Max() != nMax) {
    bar->SetPageSize(0);
    bar->SetParams(nPos, nMin, nMax);
  }
}

// ---------------------------------------------------------------------------------
// Messages of the vertical axis

void TCustomDBGridEh::TableVertScroll(int Code) {
  if (!dataLink_->Active()) return;
  const int t = TopRow();
  TGridDrawInfoEh info;
  ComputeLayoutInfo(info);
  int target = t;
  switch (Code) {
    case SB_LINEUP: target = t - 1; break;
    case SB_LINEDOWN: target = t + 1; break;
    case SB_PAGEUP: {
      // The top row that would show row t as the last fully visible one.
      int h = info.Vert.ScrollAreaEnd - info.Vert.FixedBoundary, r = t;
      // In an area of 100 with rows of 19 and lines of 1, going up from row 10 takes in rows 9 to
      // 6, and row 10 remains as the last one in view.
      while (r > FixedRows() && h - (RowHeights(r - 1) + info.Vert.EffectiveLineWidth) >= RowHeights(t)) {
        h -= RowHeights(r - 1) + info.Vert.EffectiveLineWidth;
        --r;
      }
      // Moves at least one row, even when the row above is taller than the window.
      target = t - std::max(1, t - r);
      break;
    }
    case SB_PAGEDOWN: target = t + std::max(1, info.Vert.LastFullVisibleCell - t); break;
    case SB_TOP: target = FixedRows(); break;
    // Lies past the end on purpose; SetTopRowClamped brings it back to the last possible top row.
    case SB_BOTTOM: target = RowCount(); break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: {
      // Without live tracking the view waits for the thumb's release.
      if (Code == SB_THUMBTRACK && !vertScrollBar_->Tracking()) {
        UpdateTableVertScrollBar();
        return;
      }
      SCROLLINFO si{};
      si.cbSize = 28;
      // The scroll message carries only 16 bits of the position; nTrackPos has the full value.
      si.fMask = SIF_TRACKPOS;
      GetScrollInfo(Handle(), SB_VERT, &si);
      target = FixedRows() + si.nTrackPos - 1;
      break;
    }
    default: UpdateTableVertScrollBar(); return;
  }
  SetTopRowClamped(target, false);
  UpdateTableVertScrollBar();
  RequestFetch(false);
}

void TCustomDBGridEh::WMVScroll(TMessage& Message) {
  auto& m = static_cast<TWMScroll&>(Message);
  if (!AcquireFocus()) return;
  if (MemTableRowScrolling()) {
    if (vertScrollBar_->SmoothStep()) {
      if (m.ScrollCode() == SB_THUMBTRACK && vertScrollBar_->Tracking()) {
        // Comes back into this method as a thumb position, which the base grid then handles, so
        // the view follows the thumb while it is dragged.
        SendMessage(Handle(), WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, std::max<int>(0, m.Pos())), m.LParam);
        return;
      }
      TCustomGridEh::Dispatch(Message);
      return;
    }
    TableVertScroll(m.ScrollCode());
    return;
  }
  if (!dataLink_->Active()) return;
  TDataSet* ds = dataLink_->DataSet();
  switch (m.ScrollCode()) {
    // Line steps aim just outside the buffer, as in StepAnchor, so one press scrolls the view by
    // one record wherever the current record stands.
    case SB_LINEUP: MoveRecordBy(-(dataLink_->ActiveRecord() + 1)); break;
    case SB_LINEDOWN: MoveRecordBy(dataLink_->RecordCount() - dataLink_->ActiveRecord()); break;
    case SB_PAGEUP: MoveRecordBy(-GetVisibleDataRowCount()); break;
    case SB_PAGEDOWN: MoveRecordBy(GetVisibleDataRowCount()); break;
    case SB_THUMBPOSITION:
      // Live tracking has already moved the record, so the position message sent on release is
      // used up without moving it again.
      if (vertThumbSkip_) {
        vertThumbSkip_ = false;
        break;
      }
      if (sumList_->RecNoKnown()) {
        SCROLLINFO si{};
        si.cbSize = 28;
        si.fMask = SIF_TRACKPOS;
        GetScrollInfo(Handle(), SB_VERT, &si);
        // The ends go through First and Last, which reach the true ends even if the record count
        // is out of date.
        if (si.nTrackPos <= 1) ds->First();
        else if (si.nTrackPos >= sumList_->RecordCountForSums()) ds->Last();
        else sumList_->MoveToRecordNumber(si.nTrackPos);
      } else {
        switch (m.Pos()) {
          case 0: ds->First(); break;
          case 1: MoveRecordBy(-GetVisibleDataRowCount()); break;
          case 3: MoveRecordBy(GetVisibleDataRowCount()); break;
          case 4: ds->Last(); break;
          default: break;
        }
      }
      break;
    case SB_THUMBTRACK:
      if (vertScrollBar_->Tracking() && sumList_->RecNoKnown()) {
        SCROLLINFO si{};
        si.cbSize = 28;
        si.fMask = SIF_TRACKPOS;
        GetScrollInfo(Handle(), SB_VERT, &si);
        // A relative move: with the thumb at 40 and record 25 current, the data set goes 15
        // records on.
        MoveRecordBy(si.nTrackPos - sumList_->CurrentRecordNumber());
        vertThumbSkip_ = true;
      }
      break;
    case SB_TOP: ds->First(); break;
    case SB_BOTTOM: ds->Last(); break;
    default: break;
  }
}

void TCustomDBGridEh::WMSize(TMessage& Message) {
  // The base grid takes in the new size first, since the row count and the bars are worked out
  // from it.
  TCustomGridEh::Dispatch(Message);
  if (updateLock_.Locked()) {
    // Under an update lock the work is only noted as pending.
    pendingResize_ = true;
  } else if (!autoFitColWidths_ || ComponentState().Contains(csDesigning)) {
    UpdateRowCount();
    UpdateVertScrollBar();
  } else {
    LayoutChanged();
    InvalidateEditors();
  }
  UpdateHorzScrollBar();
}

bool TCustomDBGridEh::DoMouseWheelDown(TShiftState Shift, TPoint MousePos) {
  if (MemTableRowScrolling() && dataLink_->Active()) {
    if (OnMouseWheelDown) {
      bool handled = false;
      OnMouseWheelDown(this, Shift, MousePos, handled);
      if (handled) return true;
    }
    const int page = VisibleRowCount();
    // Shift moves the current record and Ctrl makes the step a page. Without Shift only the view
    // scrolls and the current record stays.
    if (Shift.Contains(ssShift) && Shift.Contains(ssCtrl)) MoveRecordBy(page);
    else if (Shift.Contains(ssShift)) dataLink_->DataSet()->Next();
    else if (Shift.Contains(ssCtrl)) {
      // Fetches what the next page lacks before scrolling, or the clamp would stop short. With 50
      // rows, a top row of 35 and a page of 10, 5 rows remain below the view, so 5 more are asked
      // for.
      if (RowCount() - TopRow() - page < page) memTable_->FetchRecords(page + TopRow() + page - RowCount());
      SetTopRowClamped(TopRow() + page, false);
    } else {
      SetTopRowClamped(TopRow() + 1, false);
    }
    return true;
  }
  if (dataLink_->Active()) MoveRecordBy(1);
  return true;
}

bool TCustomDBGridEh::DoMouseWheelUp(TShiftState Shift, TPoint MousePos) {
  if (MemTableRowScrolling() && dataLink_->Active()) {
    if (OnMouseWheelUp) {
      bool handled = false;
      OnMouseWheelUp(this, Shift, MousePos, handled);
      if (handled) return true;
    }
    // The same keys as for wheel down; nothing is fetched, as the rows above are already there.
    const int page = VisibleRowCount();
    if (Shift.Contains(ssShift) && Shift.Contains(ssCtrl)) MoveRecordBy(-page);
    else if (Shift.Contains(ssShift)) dataLink_->DataSet()->Prior();
    else if (Shift.Contains(ssCtrl)) SetTopRowClamped(TopRow() - page, false);
    else SetTopRowClamped(TopRow() - 1, false);
    return true;
  }
  if (dataLink_->Active()) MoveRecordBy(-1);
  return true;
}

// Rows of buffered records are records: when the base grid moves the current row, the
// data set moves with it and the grid row follows the record.
void TCustomDBGridEh::MoveToCell(int ACol, int ARow, bool AMoveAnchor) {
  const int top = GetTopDataOffset();
  if (!memTable_ && dataLink_->Active() && ARow != Row() && ARow >= top && ARow < RowCount()) {
    // With a top of 1, a click on row 5 and record 2 active, the data set moves by 5 - 1 - 2 = 2.
    MoveRecordBy(ARow - top - dataLink_->ActiveRecord());
    // Row() is read again after the move, because the data set may have stopped short of the row
    // asked for.
    if (ACol != Col()) TCustomGridEh::MoveToCell(ACol, Row(), AMoveAnchor);
    return;
  }
  if (rowPanel_->Active()) {
    // The single wide column is never scrolled to its left edge; the panel keeps its
    // current column in view instead.
    SetCurrentCell(ACol, ARow, AMoveAnchor, false, true);
    ScrollRowPanelColumnIntoView(GetCurrentColumnIndex());
    UpdateEditor();
    Click();
    return;
  }
  TCustomGridEh::MoveToCell(ACol, ARow, AMoveAnchor);
}
