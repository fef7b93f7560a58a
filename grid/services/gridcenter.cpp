#include "grid/services/gridcenter.h"

#include "grid/services/datasetfeatures.h"
#include "platform/data/db.h"

#include <algorithm>

TDBGridEhCenter* GlobalGridCenter = nullptr;
TGridFindDialogProc GridFindDialogProc = nullptr;

TDataSet* HostDataSet(IDBGridEhHost* Grid) {
  TDataSource* ds = Grid ? Grid->GetDataSource() : nullptr;
  return ds ? ds->DataSet() : nullptr;
}

bool LocateTextInGrid(IDBGridEhHost*, const AnsiString&, const AnsiString&, Byte, int, int, int) {
  // The record scan comes with the text-search unit; until then nothing is found.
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
  if (GlobalGridCenter == this) GlobalGridCenter = nullptr;
  // Each grid leaves through its own setter, which unregisters it.
  for (int i = GridCount() - 1; i >= 0; --i) {
    if (i >= GridCount()) continue;
    IDBGridEhHost* g = gridList_[static_cast<size_t>(i)];
    g->SetCenter(nullptr);
    UnregisterGrid(g);
  }
  gridList_.clear();
  TPersistent::BeforeDestruction();
}

bool TDBGridEhCenter::DefaultLocateText(IDBGridEhHost* Grid, const AnsiString& FieldName, const AnsiString& Text,
                                        Byte Options, int Direction, int MatchType, int TreeFindRange) {
  if (TDatasetFeaturesEh* f = FeaturesOf(Grid))
    return f->LocateText(Grid, FieldName, Text, Options, Direction, MatchType, TreeFindRange);
  return LocateTextInGrid(Grid, FieldName, Text, Options, Direction, MatchType, TreeFindRange);
}

bool TDBGridEhCenter::DefaultMoveRecords(TObject* Sender, TBMListEh* BookmarkList, int ToRecNo, bool CheckOnly) {
  auto* grid = dynamic_cast<IDBGridEhHost*>(Sender);
  TDatasetFeaturesEh* f = grid ? FeaturesOf(grid) : nullptr;
  return f ? f->MoveRecords(Sender, BookmarkList, ToRecNo, CheckOnly) : false;
}

bool TDBGridEhCenter::LocateText(IDBGridEhHost* Grid, const AnsiString& FieldName, const AnsiString& Text,
                                 Byte Options, int Direction, int MatchType, int TreeFindRange) {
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
  if (TDatasetFeaturesEh* f = FeaturesOf(Grid)) {
    f->ExecuteFindDialog(Grid, Text, FieldName, Modal);
    return;
  }
  if (GridFindDialogProc) GridFindDialogProc(Grid ? Grid->HostDBGrid() : nullptr, Text, "", nullptr, Modal);
}

Byte TDBGridEhCenter::GetDefaultSTFilterOperator(IDBGridEhHost*, TColumnEh*, int ValueKind) {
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

void TDBGridEhCenter::FillFilterPopupList(IDBGridEhHost*, TColumnEh*, TStrings*) {
  // The command items of the filter drop-down come with the filter row.
}

void TDBGridEhCenter::FillFilterValueList(IDBGridEhHost* Grid, TColumnEh* Column, TStrings* Items) {
  if (TDatasetFeaturesEh* f = FeaturesOf(Grid)) f->FillSTFilterListValues(Grid, Column, Items);
  else DefaultFillFilterValueList(Grid, Column, Items);
}

void TDBGridEhCenter::DefaultFillFilterValueList(IDBGridEhHost*, TColumnEh*, TStrings*) {
  // The data values of the filter drop-down come with the filter row.
}

void TDBGridEhCenter::DefaultApplyFilter(IDBGridEhHost* Grid) {
  TDataSet* ds = HostDataSet(Grid);
  if (!ds) return;
  if (TDatasetFeaturesEh* f = FindDatasetFeatures(ds)) f->ApplyFilter(Grid, ds, ds->Active());
}

void TDBGridEhCenter::DefaultApplySorting(IDBGridEhHost* Grid) {
  TDataSet* ds = HostDataSet(Grid);
  if (!ds) return;
  if (TDatasetFeaturesEh* f = FindDatasetFeatures(ds)) f->ApplySorting(Grid, ds, ds->Active());
}

void TDBGridEhCenter::DefaultBuildIndicatorTitleMenu(IDBGridEhHost*, TPopupMenu*&) {
  // The indicator-title menu comes with its own unit.
}

void TDBGridEhCenter::DefaultCellMouseClick(IDBGridEhHost*, TGridCoord, TMouseButton, TShiftState, int, int) {}

void TDBGridEhCenter::DefaultIndicatorTitleMouseDown(IDBGridEhHost* Grid, TGridCoord Cell, TMouseButton Button,
                                                     TShiftState Shift, int X, int Y) {
  Grid->IndicatorTitleMouseDown(Cell, Button, Shift, X, Y);
}

void TDBGridEhCenter::RegisterGrid(IDBGridEhHost* Grid) {
  if (Grid && !IsGridRegistered(Grid)) gridList_.push_back(Grid);
}

void TDBGridEhCenter::UnregisterGrid(IDBGridEhHost* Grid) {
  auto it = std::find(gridList_.begin(), gridList_.end(), Grid);
  if (it != gridList_.end()) gridList_.erase(it);
}

bool TDBGridEhCenter::IsGridRegistered(IDBGridEhHost* Grid) const {
  return std::find(gridList_.begin(), gridList_.end(), Grid) != gridList_.end();
}

void TDBGridEhCenter::BuildIndicatorTitleMenu(IDBGridEhHost* Grid, TPopupMenu*& PopupMenu) {
  if (BuildIndicatorTitleMenuHook) BuildIndicatorTitleMenuHook(Grid->HostDBGrid(), PopupMenu);
  else DefaultBuildIndicatorTitleMenu(Grid, PopupMenu);
}

void TDBGridEhCenter::CellMouseClick(IDBGridEhHost* Grid, TGridCoord Cell, TMouseButton Button, TShiftState Shift,
                                     int X, int Y) {
  if (CellMouseClickHook) CellMouseClickHook(Grid->HostBaseGrid(), Cell, Button, Shift, X, Y);
  else DefaultCellMouseClick(Grid, Cell, Button, Shift, X, Y);
}
