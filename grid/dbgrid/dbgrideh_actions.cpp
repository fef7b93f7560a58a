// The grid's standard edit actions (copy, cut, paste, delete, select all) with their
// permission checks, the edit permission of the current record, and the plain-text
// clipboard work that serves the actions until the grid data services register theirs.
#include "grid/dbgrid/dbgridactions.h"

#include "grid/dbgrid/dbgrideh.h"
#include "grid/dbgrid/griddatalink.h"
#include "platform/core/owned.h"
#include "platform/core/sysutils.h"
#include "platform/vcl/dialogs.h"
#include "platform/vcl/stdactns.h"
#include "platform/win/winuser.h"

#include <cstring>

namespace {

TGridClipboardProcsEh registeredProcs;

// The visible columns between two collection indexes, in order.
std::vector<TColumnEh*> VisibleColumnsBetween(TCustomDBGridEh* Grid, int From, int To) {
  std::vector<TColumnEh*> r;
  for (int i = std::max(0, From); i <= To && i < Grid->Columns()->Count(); ++i)
    if (Grid->Columns()->GetColumn(i)->Visible()) r.push_back(Grid->Columns()->GetColumn(i));
  return r;
}

std::vector<TColumnEh*> AllVisibleColumns(TCustomDBGridEh* Grid) {
  return VisibleColumnsBetween(Grid, 0, Grid->Columns()->Count() - 1);
}

// Walks the records a selection covers (or every record), calling Row for each with
// the columns it covers; the record position is kept.
template <class F>
void ForEachSelectedRow(TCustomDBGridEh* Grid, bool All, F Row) {
  TDataSet* ds = Grid->DataLink()->DataSet();
  TDBGridEhSelection* sel = Grid->Selection();
  const TDBGridEhSelectionType kind = All ? gstAll : sel->SelectionType();
  switch (kind) {
    case gstRecordBookmarks: {
      const std::vector<TColumnEh*> cols = AllVisibleColumns(Grid);
      std::vector<AnsiString> marks;
      for (int i = 0; i < sel->Rows()->Count(); ++i) marks.push_back(sel->Rows()->BookmarkAt(i));
      for (const AnsiString& b : marks) {
        if (!ds->BookmarkValid(b)) continue;
        ds->GotoBookmark(b);
        Row(cols);
      }
      return;
    }
    case gstRectangle: {
      TDBGridEhSelectionRect* r = sel->Rect();
      const std::vector<TColumnEh*> cols = VisibleColumnsBetween(Grid, r->LeftColumnIndex(), r->RightColumnIndex());
      const AnsiString bottom = r->GetBottomRow();
      ds->GotoBookmark(r->TopRowBookmark());
      while (!ds->Eof()) {
        Row(cols);
        if (ds->Bookmark() == bottom) break;
        ds->Next();
      }
      return;
    }
    case gstColumns:
    case gstAll: {
      std::vector<TColumnEh*> cols;
      if (kind == gstColumns)
        for (int i = 0; i < sel->Columns()->Count(); ++i) cols.push_back(sel->Columns()->Items(i));
      else cols = AllVisibleColumns(Grid);
      for (ds->First(); !ds->Eof(); ds->Next()) Row(cols);
      return;
    }
    default: {
      const int i = Grid->GetCurrentColumnIndex();
      if (i >= 0 && i < Grid->Columns()->Count()) Row(std::vector<TColumnEh*>{Grid->Columns()->GetColumn(i)});
      return;
    }
  }
}

void PutTextOnClipboard(const AnsiString& Text) {
  if (!OpenClipboard(nullptr)) return;
  auto close = Finally([] { CloseClipboard(); });
  EmptyClipboard();
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, Text.size() + 1);
  if (!h) return;
  if (auto* p = static_cast<char*>(GlobalLock(h))) {
    std::memcpy(p, Text.c_str(), Text.size() + 1);
    GlobalUnlock(h);
  }
  if (!SetClipboardData(CF_TEXT, h)) GlobalFree(h);
}

AnsiString ClipboardPlainText() {
  AnsiString text;
  if (!OpenClipboard(nullptr)) return text;
  auto close = Finally([] { CloseClipboard(); });
  if (HANDLE h = GetClipboardData(CF_TEXT)) {
    if (const auto* p = static_cast<const char*>(GlobalLock(h))) text.assign(p, strnlen(p, GlobalSize(h)));
    GlobalUnlock(h);
  }
  return text;
}

// The selection as tab-separated lines of the cells' display texts.
void PlainCopy(TCustomDBGridEh* Grid, bool All) {
  TDataSet* ds = Grid->DataLink()->DataSet();
  AnsiString text;
  Grid->SaveBookmark();
  ds->DisableControls();
  {
    auto restore = Finally([&] {
      Grid->RestoreBookmark();
      ds->EnableControls();
    });
    ForEachSelectedRow(Grid, All, [&](const std::vector<TColumnEh*>& Cols) {
      for (size_t i = 0; i < Cols.size(); ++i) {
        if (i) text += '\t';
        text += Cols[i]->GetDisplayText();
      }
      text += "\r\n";
    });
  }
  PutTextOnClipboard(text);
}

// Tab-separated lines of clipboard text written into the cells from the current record
// and column on, one record per line, as typed texts.
void PlainPaste(TCustomDBGridEh* Grid, bool) {
  TDataSet* ds = Grid->DataLink()->DataSet();
  TOwned<TStringList> lines(new TStringList);
  lines->SetText(ClipboardPlainText());
  const std::vector<TColumnEh*> cols = AllVisibleColumns(Grid);
  size_t first = 0;
  if (TColumnEh* cur = Grid->GetCurrentColumnIndex() >= 0 ? Grid->Columns()->GetColumn(Grid->GetCurrentColumnIndex())
                                                          : nullptr)
    first = static_cast<size_t>(std::find(cols.begin(), cols.end(), cur) - cols.begin());
  ds->DisableControls();
  auto enable = Finally([&] { ds->EnableControls(); });
  for (int l = 0; l < lines->Count(); ++l) {
    if (l > 0) {
      ds->Next();
      if (ds->Eof()) break;
    }
    std::vector<AnsiString> cells;
    const AnsiString& line = lines->Strings(l);
    for (size_t p = 0;;) {
      const size_t tab = line.find('\t', p);
      cells.push_back(line.substr(p, tab == AnsiString::npos ? AnsiString::npos : tab - p));
      if (tab == AnsiString::npos) break;
      p = tab + 1;
    }
    ds->Edit();
    for (size_t k = 0; k < cells.size() && first + k < cols.size(); ++k) {
      TColumnEh* c = cols[first + k];
      if (c->Field() && c->Field()->CanModify()) c->UpdateData(cells[k], Variant(cells[k]), true);
    }
    ds->Post();
  }
}

// Records of a record selection (or every record) are deleted; cells of a rectangle or
// of columns are cleared. The bookmarks are taken first, so that a list that drops a
// deleted record's mark skips nothing.
void PlainDelete(TCustomDBGridEh* Grid, bool All) {
  TDataSource* src = Grid->DataSource();
  TDataSet* ds = src ? src->DataSet() : nullptr;
  if (!ds) return;
  TDBGridEhSelection* sel = Grid->Selection();
  const TDBGridEhSelectionType kind = All ? gstAll : sel->SelectionType();
  if (kind == gstNon) return;
  if (kind == gstRecordBookmarks || kind == gstAll) {
    if (!Grid->ConfirmDelete()) return;
  } else if (Grid->Options().Contains(dgConfirmDelete) &&
             MessageDlg("Clear selected cells?", mtConfirmation, mbOKCancel, 0) != mrOk) {
    return;
  }
  ds->DisableControls();
  auto enable = Finally([&] { ds->EnableControls(); });
  if (kind == gstRecordBookmarks) {
    std::vector<AnsiString> marks;
    for (int i = 0; i < sel->Rows()->Count(); ++i) marks.push_back(sel->Rows()->BookmarkAt(i));
    for (const AnsiString& b : marks) {
      if (!ds->BookmarkValid(b)) continue;
      ds->GotoBookmark(b);
      ds->Delete();
    }
    Grid->ClearSelection();
    return;
  }
  if (kind == gstAll) {
    ds->First();
    while (!ds->IsEmpty()) ds->Delete();
    Grid->ClearSelection();
    return;
  }
  Grid->SaveBookmark();
  auto restore = Finally([&] { Grid->RestoreBookmark(); });
  ForEachSelectedRow(Grid, false, [&](const std::vector<TColumnEh*>& Cols) {
    ds->Edit();
    for (TColumnEh* c : Cols)
      if (TField* f = c->Field(); f && f->CanModify() && !f->IsNull()) f->Clear();
    ds->Post();
  });
}

void PlainCut(TCustomDBGridEh* Grid, bool All) {
  PlainCopy(Grid, All);
  PlainDelete(Grid, All);
}

}  // namespace

void RegisterGridClipboardProcs(const TGridClipboardProcsEh& Procs) { registeredProcs = Procs; }

const TGridClipboardProcsEh& GridClipboardProcs() { return registeredProcs; }

// ---------------------------------------------------------------------------------
// Checks

bool TCustomDBGridEh::CheckCopyAction() { return dataLink_->Active(); }

bool TCustomDBGridEh::CheckPasteAction() {
  if (!dataLink_->Active() || readOnly_) return false;
  TDataSet* ds = dataLink_->DataSet();
  if (!ds->CanModify()) return false;
  if (!IsClipboardFormatAvailable(CF_TEXT) && !IsClipboardFormatAvailable(RegisterClipboardFormatA("VCLDBIF")))
    return false;
  return ds->State() == dsInsert || allowedOperations_.Contains(alopUpdateEh);
}

bool TCustomDBGridEh::CheckCutAction() { return CheckCopyAction() && CheckDeleteAction(); }

bool TCustomDBGridEh::CheckSelectAllAction() {
  return dataLink_->Active() && !dataLink_->DataSet()->IsEmpty() && allowedSelections_.Contains(gstAll);
}

bool TCustomDBGridEh::CheckDeleteAction() {
  if (!dataLink_->Active() || readOnly_) return false;
  TDataSet* ds = dataLink_->DataSet();
  if (ds->IsEmpty() || !ds->CanModify()) return false;
  switch (selection_->SelectionType()) {
    case gstRecordBookmarks:
    case gstAll: return allowedOperations_.Contains(alopDeleteEh);
    case gstRectangle:
    case gstColumns: return allowedOperations_.Contains(alopUpdateEh);
    default: return false;
  }
}

bool TCustomDBGridEh::CanEditCurrentRecord() {
  if (!dataLink_->Active()) return false;
  TDataSet* ds = dataLink_->DataSet();
  return (allowedOperations_.Contains(alopUpdateEh) || ds->State() == dsInsert) &&
         (!ds->IsEmpty() || allowedOperations_.Contains(alopInsertEh) || allowedOperations_.Contains(alopAppendEh));
}

// ---------------------------------------------------------------------------------
// The actions

void TCustomDBGridEh::CopySelectionAction() {
  if (registeredProcs.Copy) registeredProcs.Copy(this, false);
  else PlainCopy(this, false);
}

void TCustomDBGridEh::CutSelectionAction() {
  if (registeredProcs.Cut) registeredProcs.Cut(this, false);
  else PlainCut(this, false);
}

void TCustomDBGridEh::PasteAction() {
  if (registeredProcs.Paste) registeredProcs.Paste(this, false);
  else PlainPaste(this, false);
}

void TCustomDBGridEh::DeleteSelectionAction() {
  if (registeredProcs.Delete) registeredProcs.Delete(this, false);
  else PlainDelete(this, false);
}

bool TCustomDBGridEh::ExecuteAction(TBasicAction* Action) {
  if (dataLink_->ExecuteAction(Action)) return true;
  if (!Focused()) return false;
  if (Is<TEditCopy>(Action) && editActions_.Contains(geaCopyEh) && CheckCopyAction()) {
    CopySelectionAction();
    return true;
  }
  if (Is<TEditPaste>(Action) && editActions_.Contains(geaPasteEh) && CheckPasteAction()) {
    PasteAction();
    return true;
  }
  if (Is<TEditCut>(Action) && editActions_.Contains(geaCutEh) && CheckCutAction()) {
    CutSelectionAction();
    return true;
  }
  if (Is<TEditSelectAll>(Action) && editActions_.Contains(geaSelectAllEh) && CheckSelectAllAction()) {
    selection_->SelectAllRecords();
    return true;
  }
  if (Is<TEditDelete>(Action) && editActions_.Contains(geaDeleteEh) && CheckDeleteAction()) {
    DeleteSelectionAction();
    return true;
  }
  return false;
}

bool TCustomDBGridEh::UpdateAction(TBasicAction* Action) {
  if (dataLink_->UpdateAction(Action)) return true;
  if (!Focused()) return false;
  auto* a = dynamic_cast<TCustomAction*>(Action);
  if (!a) return false;
  if (Is<TEditCopy>(Action) && editActions_.Contains(geaCopyEh)) a->SetEnabled(CheckCopyAction());
  else if (Is<TEditPaste>(Action) && editActions_.Contains(geaPasteEh)) a->SetEnabled(CheckPasteAction());
  else if (Is<TEditCut>(Action) && editActions_.Contains(geaCutEh)) a->SetEnabled(CheckCutAction());
  else if (Is<TEditSelectAll>(Action) && editActions_.Contains(geaSelectAllEh)) a->SetEnabled(CheckSelectAllAction());
  else if (Is<TEditDelete>(Action) && editActions_.Contains(geaDeleteEh)) a->SetEnabled(CheckDeleteAction());
  else return false;
  return true;
}

// ---------------------------------------------------------------------------------
// Small operations

void TCustomDBGridEh::InvalidateTopRows() {
  for (int r = 0; r < GetTopDataOffset(); ++r) InvalidateRow(r);
}

TRect TCustomDBGridEh::GetCellRect(int ACol, int ARow) { return CellRect(ACol, ARow); }

TRect TCustomDBGridEh::CellRangeRect(int ALeft, int ATop, int ARight, int ABottom) {
  return RangeRect(ALeft, ATop, ARight, ABottom);
}

int TCustomDBGridEh::GetDataRowAreaCount() { return RowCount() - GetTopDataOffset(); }

void TCustomDBGridEh::SetCol(int ACol) {
  if (ACol == Col()) return;
  if (ACol >= indicatorOffset_ && ACol < FixedCols()) SetCurrentCell(ACol, Row(), true, true, true);
  else MoveToCell(ACol, Row(), true);
}

int TCustomDBGridEh::RecNoOfDataRow(int DataRow) {
  if (!dataLink_->Active()) return 0;
  if (memTable_) return DataRow + 1;
  SelectRecordForRow(DataRow);
  auto restore = Finally([this] { RestoreActiveRecord(); });
  return dataLink_->DataSet()->RecNo();
}

void TCustomDBGridEh::SetReadOnly(bool Value) {
  if (readOnly_ == Value) return;
  readOnly_ = Value;
  if (HandleAllocated()) Invalidate();
  if (!ComponentState().Contains(csReading)) ApplyColumnWidths();
}
