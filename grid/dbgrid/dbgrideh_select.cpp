// The grid's selection: selected records kept as bookmarks, a block of cells between two
// corner cells, whole columns, or everything; which kinds the user may make, and the
// timer that keeps extending a selection while the mouse is held outside the data.
#include "grid/base/gridlibplatform.h"
#include "grid/base/memtable.h"
#include "grid/dbgrid/dbgrideh.h"
#include "grid/dbgrid/griddatalink.h"
#include "platform/core/owned.h"
#include "platform/win/winuser.h"

#include <algorithm>

namespace {

const char* const SCellSelectedError = "Error in function TDBGridEhSelectionRect.CellSelected";
const char* const SCornerError = "Error in TDBGridEhSelectionRect.GetBottomRow";

// The sign gives the order of two records in the grid's dataset: negative when A comes before B,
// zero for the same record. Block selection takes its row order from here, not from comparing the
// bookmark strings.
int CompareBm(TCustomDBGridEh* Grid, const AnsiString& A, const AnsiString& B) {
  return CompareDataSetBookmarks(Grid->DataLink()->DataSet(), A, B);
}

// The data link's active record, put back when the walk over its buffer ends.
struct TActiveRecordKeeper {
  TGridDataLinkEh* Link;
  int Saved;
  explicit TActiveRecordKeeper(TGridDataLinkEh* L) : Link(L), Saved(L->ActiveRecord()) {}
  ~TActiveRecordKeeper() { Link->SetActiveRecord(Saved); }
};

}  // namespace

// ---------------------------------------------------------------------------------
// Selected records

TDataSet* TBookmarkListEh::GetDataSet() {
  TDataSource* src = grid_->DataSource();
  return src ? src->DataSet() : nullptr;
}

void TBookmarkListEh::RepaintOwner() {
  if (grid_->HandleAllocated()) grid_->Invalidate();
}

void TBookmarkListEh::SelectCurrentRow(bool Select) {
  TDataSet* ds = GetDataSet();
  // An empty dataset has no record to bookmark, so selecting stops here; deselecting still goes
  // through to the base list.
  if (Select && ds && ds->IsEmpty()) return;
  TBMListEh::SelectCurrentRow(Select);
  if (grid_->HandleAllocated()) grid_->InvalidateRow(grid_->Row());
  TDBGridEhSelection* sel = grid_->Selection();
  // Clear goes by the kind still set, so it drops the old block or columns and leaves the bookmark
  // just added. Setting gstRecordBookmarks before calling Clear would empty this list again.
  if (sel && sel->SelectionType() != gstRecordBookmarks && Count() > 0) {
    sel->Clear();
    sel->SetSelectionTypeRaw(gstRecordBookmarks);
  }
}

void TBookmarkListEh::ListChanged(TObject* Sender) {
  TBMListEh::ListChanged(Sender);
  if (TDBGridEhSelection* sel = grid_->Selection()) {
    // Collapsing comes before the notification, so when the last bookmark has gone a handler
    // already finds the kind gstNon.
    sel->CollapseIfEmpty();
    sel->SelectionChanged();
  }
}

void TBookmarkListEh::SelectionChanged() {
  if (TDBGridEhSelection* sel = grid_->Selection()) sel->CollapseIfEmpty();
}

void TBookmarkListEh::RemoveAll() {
  TBMListEh::RemoveAll();
  if (TDBGridEhSelection* sel = grid_->Selection()) sel->SelectionChanged();
}

// Covers only selected records within the rows walked; those scrolled out of reach do not count,
// and unselected rows between the first and last hit are included. With records 2 and 5 of the
// walk selected and one row above the data, the result spans grid rows 3 to 6. With no hit all
// four sides stay -1.
TGridRect TBookmarkListEh::BoundingCells() {
  TGridRect r(-1, -1, -1, -1);
  TGridDataLinkEh* link = grid_->DataLink();
  if (!link->Active()) return r;
  const int top = grid_->GetTopDataOffset();
  int first = -1, last = -1;
  // Relies on being called with rising row numbers: the first hit fixes the top and each later one
  // moves the bottom. The index i is required by LocateBookmark but not used.
  auto note = [&](int Row) {
    int i;
    if (!LocateBookmark(GetDataSet()->Bookmark(), i)) return;
    if (first < 0) first = Row;
    last = Row;
  };
  if (grid_->HasMemTable()) {
    const int from = grid_->TopRow() - top;
    // The loop includes its upper end, so it takes one row more than the visible count, limited to
    // the last data row. With from 4, 10 visible rows, 13 grid rows and top 1, it walks rows 4 to
    // 11.
    const int to = std::min(from + grid_->GetVisibleDataRowCount(), grid_->RowCount() - top - 1);
    for (int row = from; row <= to; ++row) {
      grid_->SelectRecordForRow(row);
      // Each SelectRecordForRow is paired with its restore before the next row, even when the
      // bookmark lookup throws.
      auto restore = Finally([&] { grid_->RestoreActiveRecord(); });
      note(row);
    }
  } else {
    TActiveRecordKeeper keep(link);
    for (int i = 0; i < link->RecordCount(); ++i) {
      link->SetActiveRecord(i);
      note(i);
    }
  }
  if (first < 0) return r;
  return TGridRect(0, first + top, grid_->ColCount() - 1, last + top);
}

// ---------------------------------------------------------------------------------
// Selected columns

TDBGridEhSelectionCols::TDBGridEhSelectionCols(TCustomDBGridEh* AGrid) : grid_(AGrid), extension_(new TColumnsEhList) {}

TDBGridEhSelectionCols::~TDBGridEhSelectionCols() { FreeObject(extension_); }

// Keeps the list in ascending column order: adding column 3 to columns 1 and 4 gives 1, 3, 4. It
// does not look for duplicates, so callers test IndexOf first.
void TDBGridEhSelectionCols::AddSorted(TColumnEh* Column) {
  for (int i = 0; i < Count(); ++i)
    if (Items(i)->Index() > Column->Index()) {
      Insert(i, Column);
      return;
    }
  Add(Column);
}

void TDBGridEhSelectionCols::InvalidateColumnOf(TColumnEh* Column) {
  if (grid_->HandleAllocated()) grid_->InvalidateColumn(grid_->DataToRawColumn(Column->Index()));
}

void TDBGridEhSelectionCols::Clear() {
  // Repainting needs the columns' indexes, so it is requested while the list still holds them.
  for (int i = 0; i < Count(); ++i) InvalidateColumnOf(Items(i));
  TColumnsEhList::Clear();
  anchor_ = nullptr;
  grid_->Selection()->SelectionChanged();
}

// The anchor is set after both Clear calls because clearing the list resets it. Emptying
// extension_ starts a new run: a later ExtendToColumn undoes only what it changed itself from this
// anchor.
void TDBGridEhSelectionCols::SelectColumn(TColumnEh* Column, bool Keep) {
  TDBGridEhSelection* sel = grid_->Selection();
  if (sel->SelectionType() != gstColumns) sel->Clear();
  if (!Keep) Clear();
  if (IndexOf(Column) < 0) AddSorted(Column);
  anchor_ = shiftCol_ = Column;
  sel->SetSelectionType(gstColumns);
  extension_->Clear();
}

void TDBGridEhSelectionCols::ToggleColumn(TColumnEh* Column) {
  TDBGridEhSelection* sel = grid_->Selection();
  if (sel->SelectionType() != gstColumns) sel->Clear();
  if (IndexOf(Column) >= 0) Remove(Column);
  else AddSorted(Column);
  // The column becomes the anchor even when it was just deselected; ExtendToColumn then deselects
  // along its walk instead of selecting.
  anchor_ = shiftCol_ = Column;
  sel->SetSelectionType(Count() > 0 ? gstColumns : gstNon);
  extension_->Clear();
}

// Moves the free end of the column range from shiftCol_ to Column while the anchor stays. Only
// columns between the old and new end are visited, and extension_ remembers which of them the
// extension changed. Without an anchor it acts as a plain selection that keeps the other columns.
void TDBGridEhSelectionCols::ExtendToColumn(TColumnEh* Column) {
  TDBGridEhSelection* sel = grid_->Selection();
  if (sel->SelectionType() != gstColumns) sel->Clear();
  if (!anchor_) {
    SelectColumn(Column, true);
  } else {
    const int a = anchor_->Index(), s = shiftCol_ ? shiftCol_->Index() : a, n = Column->Index();
    // The walk from the shift column to the new one: extending selects (or, from an
    // unselected anchor, deselects); restoring undoes what the extension itself did.
    int from = n, to = n, step = 1, flip = -1;
    bool extend = true;
    if (a < s) {
      if (n > s) {
        from = s;
      } else if (n < s) {
        from = s;
        step = -1;
        extend = false;
        // The new end itself stays in the range. With anchor 2, old end 5 and new end 3, the walk
        // restores columns 5 and 4 and stops. With new end 0 it restores 5, 4 and 3, then from
        // flip 2 on it extends to 1 and 0.
        if (n >= a) to = n + 1;
        else flip = a;
      }
    } else if (a > s) {
      if (n < s) {
        from = s;
        step = -1;
      } else if (n > s) {
        from = s;
        extend = false;
        if (n <= a) to = n - 1;
        else flip = a;
      }
    } else {
      from = a;
      step = n < a ? -1 : 1;
    }
    TDBGridColumnsEh* cols = grid_->Columns();
    for (int i = from;; i += step) {
      if (i == flip) extend = true;
      TColumnEh* c = cols->GetColumn(i);
      const bool anchorSelected = IndexOf(anchor_) >= 0;
      const bool selected = IndexOf(c) >= 0;
      bool changed = false;
      if (extend && anchorSelected) {
        if (!selected && c->Visible()) {
          AddSorted(c);
          // Only columns changed here are noted, so shrinking leaves earlier choices alone. With
          // column 4 already selected and the anchor at 1, extending to 5 adds 2, 3 and 5; going
          // back to 1 removes those three and keeps 4.
          if (extension_->IndexOf(c) < 0) extension_->Add(c);
          changed = true;
        }
      } else if (extend) {
        if (selected && c != anchor_) {
          Remove(c);
          if (extension_->IndexOf(c) < 0) extension_->Add(c);
          changed = true;
        }
      } else if (anchorSelected) {
        if (selected && c != anchor_) {
          if (extension_->IndexOf(c) >= 0) {
            Remove(c);
            extension_->Remove(c);
          }
          changed = true;
        }
      } else if (!selected && c->Visible()) {
        if (extension_->IndexOf(c) >= 0) {
          AddSorted(c);
          extension_->Remove(c);
        }
        changed = true;
      }
      if (changed) {
        InvalidateColumnOf(c);
        sel->SelectionChanged();
      }
      // The end is tested after the work because the walk may run either way and must include its
      // last column.
      if (i == to) break;
    }
  }
  // The next extension starts its walk here, so this must follow the loop, which still needed the
  // old end.
  shiftCol_ = Column;
  sel->SetSelectionType(Count() > 0 ? gstColumns : gstNon);
}

void TDBGridEhSelectionCols::SyncWithColumns() {
  TDBGridColumnsEh* cols = grid_->Columns();
  auto inGrid = [cols](TColumnEh* c) {
    for (int k = 0; k < cols->Count(); ++k)
      if (cols->GetColumn(k) == c) return true;
    return false;
  };
  // Columns no longer in the grid are found by comparing pointers and dropped first, since the
  // sort below calls Index on each remaining one. Going backwards keeps a deletion from shifting
  // items not yet visited.
  for (int i = Count() - 1; i >= 0; --i)
    if (!inGrid(Items(i))) Delete(i);
  std::vector<TColumnEh*> list;
  for (int i = 0; i < Count(); ++i) list.push_back(Items(i));
  std::stable_sort(list.begin(), list.end(), [](TColumnEh* x, TColumnEh* y) { return x->Index() < y->Index(); });
  for (int i = 0; i < Count(); ++i) SetItems(i, list[static_cast<size_t>(i)]);
}

TGridRect TDBGridEhSelectionCols::BoundingCells() {
  if (Count() == 0) return TGridRect(-1, -1, -1, -1);
  int lo = Items(0)->Index(), hi = lo;
  for (int i = 1; i < Count(); ++i) {
    lo = std::min(lo, Items(i)->Index());
    hi = std::max(hi, Items(i)->Index());
  }
  return TGridRect(grid_->DataToRawColumn(lo), 0, grid_->DataToRawColumn(hi), grid_->RowCount());
}

// ---------------------------------------------------------------------------------
// A block of cells

bool TDBGridEhSelectionRect::DataReady() {
  TDataSource* src = grid_->DataSource();
  return src && src->DataSet() && grid_->DataLink()->Active();
}

void TDBGridEhSelectionRect::CheckDataReady() {
  if (!DataReady()) RaiseGridOperationError(SCornerError);
}

// The anchor stays where the block began and the shift cell may lie on either side of it, so the
// edges are worked out on each call. Anchor column 5 and shift column 2 give left 2 and right 5.
int TDBGridEhSelectionRect::LeftColumnIndex() {
  CheckDataReady();
  return std::min(anchor_.Col, shiftCell_.Col);
}

int TDBGridEhSelectionRect::RightColumnIndex() {
  CheckDataReady();
  return std::max(anchor_.Col, shiftCell_.Col);
}

AnsiString TDBGridEhSelectionRect::TopRowBookmark() {
  CheckDataReady();
  return CompareBm(grid_, anchor_.Row, shiftCell_.Row) <= 0 ? anchor_.Row : shiftCell_.Row;
}

AnsiString TDBGridEhSelectionRect::GetBottomRow() {
  CheckDataReady();
  return CompareBm(grid_, anchor_.Row, shiftCell_.Row) < 0 ? shiftCell_.Row : anchor_.Row;
}

// All four edges belong to the block. Rows are compared by bookmark, so the answer also holds for
// records that are not in view.
bool TDBGridEhSelectionRect::CellSelected(int DataCol, const AnsiString& Bookmark) {
  if (!DataReady()) RaiseGridOperationError(SCellSelectedError);
  if (CompareBm(grid_, TopRowBookmark(), Bookmark) > 0) return false;
  if (CompareBm(grid_, GetBottomRow(), Bookmark) < 0) return false;
  return DataCol >= LeftColumnIndex() && DataCol <= RightColumnIndex();
}

void TDBGridEhSelectionRect::Clear() {
  // Default cells count as unset, which makes the next SelectCell set a new anchor even when asked
  // to extend.
  anchor_ = TDBCell();
  shiftCell_ = TDBCell();
  if (grid_->HandleAllocated()) grid_->Invalidate();
  grid_->Selection()->SelectionChanged();
}

// Accepts the corners in any order and returns client coordinates. With a memory table the rows
// are record numbers; otherwise they are positions in the data link's buffer, with substitutes for
// a corner outside it.
TRect TDBGridEhSelectionRect::CellRangeClientRect(int LeftCol, const AnsiString& TopBookmark, int RightCol,
                                                  const AnsiString& BottomBookmark) {
  if (LeftCol > RightCol) std::swap(LeftCol, RightCol);
  AnsiString topBm = TopBookmark, bottomBm = BottomBookmark;
  if (CompareBm(grid_, topBm, bottomBm) > 0) std::swap(topBm, bottomBm);
  const int offset = grid_->GetTopDataOffset();
  int topRow = 0, bottomRow = 0;
  if (IMemTableEh* table = grid_->MemTable()) {
    topRow = table->GetRecNoOfBookmark(topBm);
    bottomRow = table->GetRecNoOfBookmark(bottomBm);
  } else {
    TGridDataLinkEh* link = grid_->DataLink();
    TDataSet* ds = link->DataSet();
    TActiveRecordKeeper keep(link);
    const int count = link->RecordCount();
    auto indexOf = [&](const AnsiString& Bm, int None) {
      for (int i = 0; i < count; ++i) {
        link->SetActiveRecord(i);
        if (CompareBm(grid_, ds->Bookmark(), Bm) == 0) return i;
      }
      return None;
    };
    link->SetActiveRecord(0);
    // A top before the buffer becomes row 0, and one not found becomes count, just past the end. A
    // bottom after the buffer becomes the visible row count, and one not found becomes -1. If the
    // buffer holds records 20 to 29, a block from 25 to 40 runs from row 5 to the visible row
    // count.
    topRow = CompareBm(grid_, topBm, ds->Bookmark()) < 0 ? 0 : indexOf(topBm, count);
    bottomRow = -1;
    if (count > 0) {
      link->SetActiveRecord(count - 1);
      bottomRow =
          CompareBm(grid_, bottomBm, ds->Bookmark()) <= 0 ? indexOf(bottomBm, -1) : grid_->GetVisibleDataRowCount();
    }
  }
  return grid_->RangeRect(grid_->DataToRawColumn(LeftCol), topRow + offset, grid_->DataToRawColumn(RightCol),
                          bottomRow + offset);
}

// Without Extend both corners move to the cell; with it only the shift corner moves. A single cell
// is no rectangle: selecting column 2 leaves the kind gstNon but keeps the anchor, and extending
// to column 4 of the same record then makes a block of columns 2 to 4.
void TDBGridEhSelectionRect::SelectCell(int DataCol, const AnsiString& Bookmark, bool Extend) {
  TDBGridEhSelection* sel = grid_->Selection();
  const TDBGridEhSelectionType oldKind = sel->SelectionType();
  // When the kind is gstNon, Clear does not touch the stored corners, so an anchor set by an
  // earlier single-cell call survives until the block grows.
  if (oldKind != gstRectangle) sel->Clear();
  const TDBCell oldAnchor = anchor_, oldShift = shiftCell_;
  if (anchor_.Unset() || !Extend) anchor_ = TDBCell{DataCol, Bookmark};
  shiftCell_ = TDBCell{DataCol, Bookmark};
  const bool sameRow = CompareBm(grid_, anchor_.Row, shiftCell_.Row) == 0;
  if (anchor_.Col == shiftCell_.Col) {
    if (!sameRow) sel->SetSelectionType(gstRectangle);
    else if (sel->SelectionType() == gstRectangle) sel->SetSelectionType(gstNon);
  } else {
    sel->SetSelectionType(gstRectangle);
  }
  if (!grid_->HandleAllocated()) return;
  int oldLeft = std::min(oldAnchor.Col, oldShift.Col), oldRight = std::max(oldAnchor.Col, oldShift.Col);
  const bool oldSingle = !oldAnchor.Unset() && oldAnchor.Col == oldShift.Col && oldAnchor.Row == oldShift.Row;
  const bool oldOneRowWide = !oldAnchor.Unset() && oldAnchor.Row == oldShift.Row && oldAnchor.Col != oldShift.Col;
  const bool newOneRowWide = sameRow && anchor_.Col != shiftCell_.Col;
  const bool newSingle = sameRow && anchor_.Col == shiftCell_.Col;
  // When a one-row block shrinks to one cell, the old area is widened from data column 0 to
  // ColCount, so the row is repainted beyond the cells that left the block.
  if ((oldSingle && newOneRowWide) || (oldOneRowWide && newSingle)) {
    oldLeft = 0;
    oldRight = grid_->ColCount();
  }
  TRect oldRect;
  if (!oldAnchor.Unset() && oldKind == gstRectangle)
    oldRect = CellRangeClientRect(oldLeft, oldAnchor.Row, oldRight, oldShift.Row);
  const TRect newRect = CellRangeClientRect(anchor_.Col, anchor_.Row, shiftCell_.Col, shiftCell_.Row);
  grid_->InvalidateRectChange(oldRect, newRect);
  sel->SelectionChanged();
}

// Without a memory table the rows are clipped to the buffer: the top is the first buffered record
// at or after the block's top, the bottom the last at or before its bottom. With records 20 to 29
// buffered, a block from 15 to 23 gives positions 0 and 3. If it lies wholly outside, Top and
// Bottom stay -1 though the columns are filled in.
TGridRect TDBGridEhSelectionRect::BoundingCells() {
  TGridRect r(-1, -1, -1, -1);
  if (anchor_.Unset() || !grid_->DataLink()->Active()) return r;
  r.Left = grid_->DataToRawColumn(LeftColumnIndex());
  r.Right = grid_->DataToRawColumn(RightColumnIndex());
  const AnsiString topBm = TopRowBookmark(), bottomBm = GetBottomRow();
  int top = -1, bottom = -1;
  if (IMemTableEh* table = grid_->MemTable()) {
    top = table->GetRecNoOfBookmark(topBm);
    bottom = table->GetRecNoOfBookmark(bottomBm);
  } else {
    TGridDataLinkEh* link = grid_->DataLink();
    TDataSet* ds = link->DataSet();
    TActiveRecordKeeper keep(link);
    for (int i = 0; i < link->RecordCount(); ++i) {
      link->SetActiveRecord(i);
      const AnsiString bm = ds->Bookmark();
      if (top < 0 && CompareBm(grid_, bm, topBm) >= 0) top = i;
      if (CompareBm(grid_, bm, bottomBm) <= 0) bottom = i;
    }
  }
  if (top >= 0 && bottom >= 0) {
    r.Top = top + grid_->GetTopDataOffset();
    r.Bottom = bottom + grid_->GetTopDataOffset();
  }
  return r;
}

// ---------------------------------------------------------------------------------
// The selection

TDBGridEhSelection::TDBGridEhSelection(TCustomDBGridEh* AGrid)
    : columns_(new TDBGridEhSelectionCols(AGrid)), grid_(AGrid), rect_(new TDBGridEhSelectionRect(AGrid)) {}

TDBGridEhSelection::~TDBGridEhSelection() {
  FreeObject(columns_);
  FreeObject(rect_);
}

TBookmarkListEh* TDBGridEhSelection::Rows() const { return grid_->SelectedRows(); }

void TDBGridEhSelection::Clear() {
  // The editor comes back even when clearing failed; the kind is none in any case.
  auto editor = Finally([this] {
    if (selectionType_ != gstNon) SetSelectionType(gstNon);
    if (grid_->Options().Contains(dgAlwaysShowEditor) && grid_->ShouldAlwaysShowEditor()) grid_->ShowEditor();
  });
  switch (selectionType_) {
    case gstRecordBookmarks:
      if (Rows()) Rows()->RemoveAll();
      break;
    case gstRectangle: rect_->Clear(); break;
    case gstColumns: columns_->Clear(); break;
    case gstAll:
      // This kind keeps no list or corners, so there is only the painting to undo.
      if (grid_->HandleAllocated()) grid_->Invalidate();
      break;
    case gstNon: break;
  }
}

void TDBGridEhSelection::SelectAllRecords() {
  if (selectionType_ == gstAll) return;
  if (selectionType_ != gstNon) Clear();
  SetSelectionType(gstAll);
  if (grid_->HandleAllocated()) grid_->Invalidate();
}

void TDBGridEhSelection::SetSelectionType(TDBGridEhSelectionType Value) {
  if (Value == selectionType_) return;
  selectionType_ = Value;
  grid_->InvalidateEditors();
}

// Only bookmarks and columns are kept in lists that can run empty; the other kinds are left alone.
// The field is set directly, without the InvalidateEditors call in SetSelectionType.
void TDBGridEhSelection::CollapseIfEmpty() {
  const bool noRows = selectionType_ == gstRecordBookmarks && (!Rows() || Rows()->Count() == 0);
  const bool noColumns = selectionType_ == gstColumns && columns_->Count() == 0;
  if (!noRows && !noColumns) return;
  selectionType_ = gstNon;
  if (grid_->HandleAllocated()) grid_->Invalidate();
}

void TDBGridEhSelection::LinkActiveChanged(bool Active) {
  if (Rows()) Rows()->SetLinkActive(Active);
  Clear();
}

bool TDBGridEhSelection::DataCellSelected(int DataCol, const AnsiString& Bookmark) {
  switch (selectionType_) {
    case gstRecordBookmarks: {
      int i;
      // The column plays no part for whole records, so even a negative DataCol answers for the
      // record; blocks and columns require a real data column.
      return Rows() && Rows()->LocateBookmark(Bookmark, i);
    }
    case gstRectangle: return DataCol >= 0 && rect_->CellSelected(DataCol, Bookmark);
    case gstColumns:
      return DataCol >= 0 && DataCol < grid_->Columns()->Count() &&
             columns_->IndexOf(grid_->Columns()->GetColumn(DataCol)) >= 0;
    case gstAll: return true;
    case gstNon: return false;
  }
  return false;
}

TGridRect TDBGridEhSelection::BoundingCells() {
  switch (selectionType_) {
    case gstRecordBookmarks: return Rows() ? Rows()->BoundingCells() : TGridRect(-1, -1, -1, -1);
    case gstRectangle: return rect_->BoundingCells();
    case gstColumns: return columns_->BoundingCells();
    case gstAll: return TGridRect(0, 0, grid_->ColCount(), grid_->RowCount());
    case gstNon: break;
  }
  return TGridRect(-1, -1, -1, -1);
}

void TDBGridEhSelection::SelectionChanged() {
  // No event is raised during destruction, when the handler could reach a grid that is partly torn
  // down.
  if (grid_->ComponentState().Contains(csDestroying)) return;
  if (grid_->OnSelectionChanged) grid_->OnSelectionChanged(grid_);
}

// ---------------------------------------------------------------------------------
// The grid's side

bool TCustomDBGridEh::SelectionKindAllowed(TDBGridEhSelectionType Kind) {
  // Having no selection is allowed whatever the options say. Every other kind needs dgMultiSelect
  // and a place in allowedSelections_, and blocks and columns are also refused under dgRowSelect,
  // where the row is the unit.
  if (Kind == gstNon) return true;
  if (!options_.Contains(dgMultiSelect)) return false;
  if (!allowedSelections_.Contains(Kind)) return false;
  if (Kind == gstRectangle || Kind == gstColumns) return !options_.Contains(dgRowSelect);
  return true;
}

void TCustomDBGridEh::SetAllowedSelections(TDBGridEhAllowedSelections Value) {
  if (Value == allowedSelections_) return;
  allowedSelections_ = Value;
  const TDBGridEhSelectionType kind = selection_->SelectionType();
  if (kind != gstNon && !Value.Contains(kind)) selection_->Clear();
}

TGridRect TCustomDBGridEh::GetDataAreaCells() {
  // Both ends are inclusive grid coordinates. With one indicator column, one row above the data, 6
  // columns and 11 rows, the area is columns 1 to 5 and rows 1 to 10.
  return TGridRect(indicatorOffset_, GetTopDataOffset(), FullColCount() - 1, RowCount() - 1);
}

TRect TCustomDBGridEh::GetDataAreaRect() {
  const TGridRect c = GetDataAreaCells();
  return RangeRect(c.Left, c.Top, c.Right, c.Bottom);
}

// ---------------------------------------------------------------------------------
// Auto-scroll while the mouse extends a selection

void TCustomDBGridEh::StartScrollTimer(int Period) {
  if (!HandleAllocated()) return;
  // A running timer with the same period is left alone; setting it again would restart its
  // countdown, and calls coming faster than the period would keep putting the tick off.
  if (scrollTimerActive_ && Period == scrollTimerPeriod_) return;
  if (scrollTimerActive_) KillTimer(Handle(), GridAutoScrollTimerId);
  SetTimer(Handle(), GridAutoScrollTimerId, static_cast<UINT>(std::max(0, Period)), nullptr);
  scrollTimerActive_ = true;
  scrollTimerPeriod_ = Period;
}

void TCustomDBGridEh::StopScrollTimer() {
  if (scrollTimerActive_ && HandleAllocated()) KillTimer(Handle(), GridAutoScrollTimerId);
  scrollTimerActive_ = false;
  scrollTimerPeriod_ = -1;
}

// One tick of auto-scroll: it moves the view or the current cell one step towards the pointer,
// extends the selection to match, and sets the next period by distance. Column selection reads the
// live cursor position; the other modes use mouseDownPos_.
void TCustomDBGridEh::TimerScroll() {
  const TRect area = GetDataAreaRect();
  if (mouseState_ == dmsSelectColumns) {
    POINT sp;
    GetCursorPos(&sp);
    const TPoint p = ScreenToClient(TPoint(sp.X, sp.Y));
    if (p.X >= area.Right) {
      if (LeftCol() + VisibleColumnCount() < ColCount()) {
        SetLeftCol(LeftCol() + 1);
        // Takes the column at the right edge after the scroll, limited to the last one. With
        // LeftCol now 4, 5 visible and 1 fixed column, raw is 10.
        int raw = LeftCol() + VisibleColumnCount() + FixedCols();
        if (raw >= ColCount()) raw = ColCount() - 1;
        const int dataCol = RawToDataColumn(raw);
        if (dataCol >= 0 && dataCol < columns_->Count())
          selection_->Columns()->ExtendToColumn(columns_->GetColumn(dataCol));
      }
      // The farther out the pointer, the shorter the wait: 5 pixels give 150 ms, 20 or more give
      // 0.
      StartScrollTimer(std::max(0, 200 - 10 * (p.X - area.Right)));
    } else if (p.X < area.Left) {
      int raw = LeftCol();
      if (LeftCol() > FixedCols()) {
        SetLeftCol(LeftCol() - 1);
        raw = LeftCol() > FixedCols() ? LeftCol() - 1 : LeftCol();
      }
      const int dataCol = RawToDataColumn(raw);
      if (dataCol >= 0 && dataCol < columns_->Count())
        selection_->Columns()->ExtendToColumn(columns_->GetColumn(dataCol));
      StartScrollTimer(std::max(0, 200 - 10 * (area.Left - p.X)));
    }
    return;
  }
  const TPoint p = mouseDownPos_;
  int dy = 0, dirY = 0, dx = 0, dirX = 0;
  if (p.Y < area.Top) {
    dy = area.Top - p.Y;
    dirY = -1;
  } else if (p.Y >= area.Bottom) {
    // Bottom is the first pixel outside the area, so adding 1 makes the distance there 1 rather
    // than 0. The right edge is handled alike.
    dy = p.Y - area.Bottom + 1;
    dirY = 1;
  }
  const bool rtl = UseRightToLeftAlignment();
  // In a right-to-left grid x is mirrored, so the tests below can treat left as the direction of
  // lower columns.
  const int x = rtl ? ClientWidth() - p.X : p.X;
  if (x < area.Left) {
    dx = area.Left - x;
    dirX = -1;
  } else if (x >= area.Right) {
    dx = x - area.Right + 1;
    dirX = 1;
  }
  const int d = std::max(dx, dy);
  if (dirX == 0 && dirY == 0) {
    StopScrollTimer();
    return;
  }
  BeginUpdate();
  {
    auto unlock = Finally([this] { EndUpdate(); });
    // The larger of the two distances sets the speed: 30 pixels move 5 records a tick, and 48 or
    // more reach the limit of 8.
    const int rows = std::min(d / 6, 8);
    if (dirY != 0 && mouseState_ != dmsSelectRect)
      MoveAndSelect(lastMouseShift_.Contains(ssLeft), dirY * rows, false, true);
    if (dirX != 0 && rectDragSelecting_) {
      if (dirX < 0 && LeftCol() > FixedCols()) SetLeftCol(LeftCol() - 1);
      else if (dirX > 0 && LeftCol() + VisibleColumnCount() < ColCount()) SetLeftCol(LeftCol() + 1);
    }
    // Whole-record selection has no use for a current column, so sideways movement is skipped
    // there.
    if (mouseState_ != dmsSelectRecords && dirX != 0)
      MoveToColumn(RawToDataColumn(Col() + dirX), dirX > 0 ? 1 : -1, false);
    if (mouseState_ == dmsSelectRect) {
      if (dirY != 0) MoveRecordBy(dirY * rows);
      // Column and bookmark are read after the moves above, so the block's free corner lands on
      // the new current cell. Once the view is scrolled fully left, the corner goes to data column
      // 0.
      int dataCol = GetCurrentColumnIndex();
      if (dirX < 0 && LeftCol() == FixedCols()) dataCol = 0;
      if (dataLink_->Active()) selection_->Rect()->SelectCell(dataCol, dataLink_->DataSet()->Bookmark(), true);
    }
  }
  // The inner scope has released this method's own lock by now. Painting at once shows each step
  // before the next tick, unless an outer lock still holds.
  if (!updateLock_.Locked()) Update();
  // Here the wait falls by 15 ms a pixel: 5 pixels give 125 ms, 14 or more give 0.
  StartScrollTimer(std::max(0, 200 - 15 * d));
}
