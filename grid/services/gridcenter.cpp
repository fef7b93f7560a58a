/*
 * Passes grid services such as text search, filtering, sorting, value lists and mouse clicks to
 * whatever handles them. Many calls first look for a hook on the center and otherwise take a
 * Default method, which usually hands over to the features object found for the grid's dataset.
 * Without such an object a search falls back to walking the records in LocateTextInGrid, while
 * filtering and sorting do nothing. The center also keeps a list of registered grids, which it
 * detaches one by one before it is destroyed.
 */
#include "grid/services/gridcenter.h"

#include "grid/services/datasetfeatures.h"
#include "platform/core/owned.h"
#include "platform/core/sysutils.h"
#include "platform/data/db.h"
#include "platform/win/winuser.h"

#include <algorithm>

TDBGridEhCenter* GlobalGridCenter = nullptr;
TGridFindDialogProc GridFindDialogProc = nullptr;

// A missing grid, source or dataset all give null, so the callers below can pass a null grid and
// test only the result.
TDataSet* HostDataSet(IDBGridEhHost* Grid) {
  TDataSource* ds = Grid ? Grid->GetDataSource() : nullptr;
  return ds ? ds->DataSet() : nullptr;
}

bool IDBGridEhHost::HostLinkActive() {
  TDataSet* ds = HostDataSet(this);
  return ds && ds->Active();
}

// Compares names without regard to case and returns the first match. An unknown name raises an
// exception instead of giving null, and LocateTextInGrid lets that pass to its caller.
IColumnEhHost* IDBGridEhHost::HostColumnByFieldName(const AnsiString& FieldName) {
  for (int i = 0; i < HostColumnCount(); ++i)
    if (IColumnEhHost* c = HostColumnAt(i); c && AnsiSameText(c->HostFieldName(), FieldName)) return c;
  throw Exception(Format("Field name '%s' not found", {FieldName}));
}

namespace {

// Both texts are taken by value because ignoring case rewrites them in upper case. A cell shorter
// than the text cannot match at its beginning: "Li" against "Lis" compares unequal. An empty Text
// matches every cell except in whole-value mode, where only an empty cell equals it.
bool TextMatches(AnsiString Cell, AnsiString Text, Byte Options, int MatchType) {
  if (Options & ltoIgnoreCase) {
    Cell = AnsiUpperCase(Cell);
    Text = AnsiUpperCase(Text);
  }
  switch (MatchType) {
    case ltmWholeValue: return Cell == Text;
    case ltmBeginning: return Cell.compare(0, Text.size(), Text) == 0;
    default: return Cell.find(Text) != AnsiString::npos;
  }
}

bool EscWaiting(IDBGridEhHost* Grid) {
  TCustomGridEh* g = Grid->HostBaseGrid();
  if (!g || !g->HandleAllocated()) return false;
  MSG m{};
  // PM_NOREMOVE leaves the key in the queue, so it is still delivered after the search. Only the
  // first waiting key press is seen; an Esc behind another key goes unnoticed.
  return PeekMessage(&m, g->Handle(), WM_KEYDOWN, WM_KEYDOWN, PM_NOREMOVE) && m.wParam == VK_ESCAPE;
}

}  // namespace

// Moves the dataset's own cursor from record to record. A hit leaves it on the found record;
// otherwise the saved bookmark brings it back.
bool LocateTextInGrid(IDBGridEhHost* Grid, const AnsiString& FieldName, const AnsiString& Text, Byte Options,
                      int Direction, int MatchType, int) {
  TDataSet* ds = HostDataSet(Grid);
  if (!ds || !ds->Active()) return false;
  IColumnEhHost* start = nullptr;
  if (!FieldName.empty()) {
    start = Grid->HostColumnByFieldName(FieldName);
  } else {
    const int cur = Grid->HostCurrentColumnIndex();
    if (cur >= 0 && cur < Grid->HostColumnCount()) start = Grid->HostColumnAt(cur);
  }
  // Every visible column takes part in an all-columns search, also those scrolled out of
  // view; a hidden start column is searched itself, before the visible ones.
  const int n = Grid->HostVisibleColumnCount();
  // Position among the visible columns; it stays -1 when the start column is hidden.
  int pos = -1;
  for (int i = 0; i < n; ++i)
    if (Grid->HostVisibleColumnAt(i) == start) pos = i;
  if (n == 0 || !start) return false;
  const bool allColumns = (Options & ltoAllColumns) != 0;
  const bool forward = Direction != ltdUp;
  // Goes on to the next cell to test. With three visible columns, a forward step from position 2
  // goes to position 0 of the next record, and a backward step from 0 goes to position 2 of the
  // prior one. A single-column search changes only the record.
  auto step = [&] {
    if (!allColumns) {
      if (forward) ds->Next();
      else ds->Prior();
      return;
    }
    if (forward) {
      if (pos < n - 1) {
        ++pos;
      } else {
        pos = 0;
        ds->Next();
      }
    } else if (pos > 0) {
      --pos;
    } else {
      pos = n - 1;
      ds->Prior();
    }
  };
  // Keeps linked controls from following every record visited; the guard enables them again on
  // each way out, exceptions included.
  ds->DisableControls();
  auto enable = Finally([ds] { ds->EnableControls(); });
  Grid->HostSaveBookmark();
  // ltdAll tests the first record too. The other directions step once before testing, so a
  // repeated search without a field name moves on from its last hit instead of finding it again.
  if (Direction == ltdAll) ds->First();
  else step();
  // Eof and Bof become true only when a move runs past the end, so the last and first records are
  // still tested. An empty dataset has both set and skips the loop.
  while (forward ? !ds->Eof() : !ds->Bof()) {
    IColumnEhHost* column = pos >= 0 ? Grid->HostVisibleColumnAt(pos) : start;
    AnsiString cell;
    // Shown text and stored value can differ, for instance in a formatted number. A column without
    // a field leaves the cell empty.
    if (Options & ltoDisplayedText) cell = column->HostDisplayText();
    else if (TField* f = column->HostField()) cell = f->AsString();
    if (TextMatches(cell, Text, Options, MatchType)) {
      Grid->HostSetCurrentColumnIndex(column->HostIndex());
      return true;
    }
    // Asked only after the current cell has failed to match. Esc then ends like a search without a
    // hit: the bookmark is restored and the result is false.
    if ((Options & ltoStopOnEsc) && EscWaiting(Grid)) break;
    step();
  }
  Grid->HostRestoreBookmark();
  return false;
}

namespace {
TDatasetFeaturesEh* FeaturesOf(IDBGridEhHost* Grid) {
  TDataSet* ds = HostDataSet(Grid);
  return ds ? FindDatasetFeatures(ds) : nullptr;
}
}  // namespace

TDBGridEhCenter::TDBGridEhCenter() = default;

void TDBGridEhCenter::BeforeDestruction() {
  // Comes first, so that code run by the setters below no longer finds this center through the
  // global pointer.
  if (GlobalGridCenter == this) GlobalGridCenter = nullptr;
  // Each grid leaves through its own setter, which unregisters it.
  for (int i = GridCount() - 1; i >= 0; --i) {
    // A setter may unregister more than its own grid. If three grids are listed and the first call
    // removes two, the count is 1, index 1 is skipped and index 0 still gets its turn.
    if (i >= GridCount()) continue;
    IDBGridEhHost* g = gridList_[static_cast<size_t>(i)];
    g->SetCenter(nullptr);
    // Does nothing if the setter has already removed the grid, and otherwise makes sure that it
    // leaves the list.
    UnregisterGrid(g);
  }
  gridList_.clear();
  TPersistent::BeforeDestruction();
}

bool TDBGridEhCenter::DefaultLocateText(IDBGridEhHost* Grid, const AnsiString& FieldName, const AnsiString& Text,
                                        Byte Options, int Direction, int MatchType, int TreeFindRange) {
  // The features object decides alone: its false is returned as it is, and the record walk is not
  // tried after it.
  if (TDatasetFeaturesEh* f = FeaturesOf(Grid))
    return f->LocateText(Grid, FieldName, Text, Options, Direction, MatchType, TreeFindRange);
  return LocateTextInGrid(Grid, FieldName, Text, Options, Direction, MatchType, TreeFindRange);
}

// Without a grid as Sender, or without features for its dataset, the answer is false, for a mere
// check as well as for a real move.
bool TDBGridEhCenter::DefaultMoveRecords(TObject* Sender, TBMListEh* BookmarkList, int ToRecNo, bool CheckOnly) {
  auto* grid = Supports<IDBGridEhHost>(Sender);
  TDatasetFeaturesEh* f = grid ? FeaturesOf(grid) : nullptr;
  return f ? f->MoveRecords(Sender, BookmarkList, ToRecNo, CheckOnly) : false;
}

bool TDBGridEhCenter::LocateText(IDBGridEhHost* Grid, const AnsiString& FieldName, const AnsiString& Text, Byte Options,
                                 int Direction, int MatchType, int TreeFindRange) {
  // A hook replaces the default entirely. Grid must not be null when one is set, since the hook is
  // handed its HostDBGrid; the same holds for the other hooks here.
  if (LocateTextHook)
    return LocateTextHook(Grid->HostDBGrid(), FieldName, Text, Options, Direction, MatchType, TreeFindRange);
  return DefaultLocateText(Grid, FieldName, Text, Options, Direction, MatchType, TreeFindRange);
}

bool TDBGridEhCenter::MoveRecords(TObject* Sender, TBMListEh* BookmarkList, int ToRecNo, bool CheckOnly) {
  return DefaultMoveRecords(Sender, BookmarkList, ToRecNo, CheckOnly);
}

void TDBGridEhCenter::ApplyFilter(IDBGridEhHost* Grid) {
  if (ApplyFilterHook) ApplyFilterHook(Grid->HostDBGrid());
  else DefaultApplyFilter(Grid);
}

void TDBGridEhCenter::ApplySorting(IDBGridEhHost* Grid) {
  if (ApplySortingHook) ApplySortingHook(Grid->HostDBGrid());
  else DefaultApplySorting(Grid);
}

void TDBGridEhCenter::ExecuteFindDialog(IDBGridEhHost* Grid, const AnsiString& Text, const AnsiString& FieldName,
                                        bool Modal) {
  // A null Grid has no features and falls through to the general dialog, which then gets a null
  // grid. If no dialog procedure is set, nothing opens.
  if (TDatasetFeaturesEh* f = FeaturesOf(Grid)) {
    f->ExecuteFindDialog(Grid, Text, FieldName, Modal);
    return;
  }
  if (GridFindDialogProc) GridFindDialogProc(Grid ? Grid->HostDBGrid() : nullptr, Text, "", nullptr, Modal);
}

// The slots do not follow the numbering of the value kinds: numbers use 0, Booleans 1, date/times
// 2, and strings and anything else 3. Kind 3, for example, reads slot 2.
Byte TDBGridEhCenter::GetDefaultSTFilterOperator(IDBGridEhHost*, IColumnEhHost*, int ValueKind) {
  switch (ValueKind) {
    case 2: return DefaultSTFilterOperators[0];
    case 4: return DefaultSTFilterOperators[1];
    case 3: return DefaultSTFilterOperators[2];
    default: return DefaultSTFilterOperators[3];
  }
}

void TDBGridEhCenter::IndicatorTitleMouseDown(IDBGridEhHost* Grid, TGridCoord Cell, TMouseButton Button,
                                              TShiftState Shift, int X, int Y) {
  if (IndicatorTitleMouseDownHook) IndicatorTitleMouseDownHook(Grid->HostBaseGrid(), Cell, Button, Shift, X, Y);
  else DefaultIndicatorTitleMouseDown(Grid, Cell, Button, Shift, X, Y);
}

void TDBGridEhCenter::FillFilterValueList(IDBGridEhHost* Grid, IColumnEhHost* Column, TStrings* Items) {
  if (TDatasetFeaturesEh* f = FeaturesOf(Grid)) f->FillSTFilterListValues(Grid, Column, Items);
  else DefaultFillFilterValueList(Grid, Column, Items);
}

void TDBGridEhCenter::DefaultApplyFilter(IDBGridEhHost* Grid) {
  TDataSet* ds = HostDataSet(Grid);
  if (!ds) return;
  // An inactive dataset is passed on as well, with its state as the last argument, so the features
  // object has to cope with a closed one.
  if (TDatasetFeaturesEh* f = FindDatasetFeatures(ds)) f->ApplyFilter(Grid, ds, ds->Active());
}

void TDBGridEhCenter::DefaultApplySorting(IDBGridEhHost* Grid) {
  TDataSet* ds = HostDataSet(Grid);
  if (!ds) return;
  if (TDatasetFeaturesEh* f = FindDatasetFeatures(ds)) f->ApplySorting(Grid, ds, ds->Active());
}

// Empty on purpose as a default: without a hook, a cell click has no effect here.
void TDBGridEhCenter::DefaultCellMouseClick(IDBGridEhHost*, TGridCoord, TMouseButton, TShiftState, int, int) {}

void TDBGridEhCenter::DefaultIndicatorTitleMouseDown(IDBGridEhHost* Grid, TGridCoord Cell, TMouseButton Button,
                                                     TShiftState Shift, int X, int Y) {
  // Goes back to the grid's own handler, which must not call the center's IndicatorTitleMouseDown
  // in turn, or the two would call each other without end.
  Grid->IndicatorTitleMouseDown(Cell, Button, Shift, X, Y);
}

void TDBGridEhCenter::RegisterGrid(IDBGridEhHost* Grid) {
  // Null and repeated grids are ignored, so each grid is listed once and a single erase in
  // UnregisterGrid removes it.
  if (Grid && !IsGridRegistered(Grid)) gridList_.push_back(Grid);
}

// An unknown grid is ignored. Erasing moves the later grids down one place, which is why
// BeforeDestruction counts from the end.
void TDBGridEhCenter::UnregisterGrid(IDBGridEhHost* Grid) {
  auto it = std::find(gridList_.begin(), gridList_.end(), Grid);
  if (it != gridList_.end()) gridList_.erase(it);
}

bool TDBGridEhCenter::IsGridRegistered(IDBGridEhHost* Grid) const {
  return std::find(gridList_.begin(), gridList_.end(), Grid) != gridList_.end();
}

void TDBGridEhCenter::BuildIndicatorTitleMenu(IDBGridEhHost* Grid, TPopupMenu*& PopupMenu) {
  // PopupMenu is passed by reference, so the hook or the default can replace the caller's menu
  // pointer.
  if (BuildIndicatorTitleMenuHook) BuildIndicatorTitleMenuHook(Grid->HostDBGrid(), PopupMenu);
  else DefaultBuildIndicatorTitleMenu(Grid, PopupMenu);
}

void TDBGridEhCenter::CellMouseClick(IDBGridEhHost* Grid, TGridCoord Cell, TMouseButton Button, TShiftState Shift,
                                     int X, int Y) {
  if (CellMouseClickHook) CellMouseClickHook(Grid->HostBaseGrid(), Cell, Button, Shift, X, Y);
  else DefaultCellMouseClick(Grid, Cell, Button, Shift, X, Y);
}
