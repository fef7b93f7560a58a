// Incremental search: typed characters form a search text, and the next record whose
// current-column text begins with it becomes current; the text takes the record's own
// letter case, ends after a time-out without typing, and its matched part is painted
// in the search colours. Also the grid's side of text search and the find dialog, and
// what the grid services read of the grid and its columns.
#include "grid/base/memtable.h"
#include "grid/dbgrid/dbgrideh.h"
#include "grid/dbgrid/dbgridehunit.h"
#include "grid/dbgrid/griddatalink.h"
#include "grid/services/gridcenter.h"
#include "platform/core/owned.h"
#include "platform/vcl/forms.h"
#include "platform/win/winuser.h"

namespace {

// The wait cursor of nested searches: the outermost one sets and restores it.
int waitCursorDepth = 0;
TCursor savedCursor = crDefault;

class TWaitCursorEh {
 public:
  TWaitCursorEh() {
    if (waitCursorDepth++ == 0 && Screen) {
      savedCursor = Screen->Cursor();
      Screen->SetCursor(crHourGlass);
    }
  }
  ~TWaitCursorEh() {
    if (--waitCursorDepth == 0 && Screen) Screen->SetCursor(savedCursor);
  }
  TWaitCursorEh(const TWaitCursorEh&) = delete;
  TWaitCursorEh& operator=(const TWaitCursorEh&) = delete;
};

}  // namespace

// ---------------------------------------------------------------------------------
// Text search and the find dialog

bool TCustomDBGridEh::LocateText(const AnsiString& FieldName, const AnsiString& Text, Byte Options, int Direction,
                                 int MatchType, int TreeFindRange) {
  TWaitCursorEh wait;
  if (!center_) return LocateTextInGrid(this, FieldName, Text, Options, Direction, MatchType, TreeFindRange);
  return center_->LocateText(this, FieldName, Text, Options, Direction, MatchType, TreeFindRange);
}

void ExecuteGridFindDialog(TCustomDBGridEh* Grid, const AnsiString& Text, const AnsiString& FieldName, bool Option) {
  if (Grid && Grid->Center()) Grid->Center()->ExecuteFindDialog(Grid, Text, FieldName, Option);
  else if (GridFindDialogProc) GridFindDialogProc(Grid, Text, "", nullptr, Option);
}

// ---------------------------------------------------------------------------------
// Incremental search

void TCustomDBGridEh::IncSearchStep(const AnsiString& Piece, int TimeOut, int Direction) {
  if (!dataLink_->Active()) return;
  AnsiString text = incSearchText_ + Piece;
  const AnsiString old = incSearchText_;
  bool found = false;
  if (!text.empty()) {
    BeginUpdateLock();
    auto unlock = Finally([this] { EndUpdateLock(); });
    Byte options = ltoIgnoreCase | ltoDisplayedText | ltoStopOnEsc;
    TField* f = GetCurrentField();
    // A number searched by value compares the field's string, not the displayed text.
    if (f && Is<TNumericField>(f) && center_ && center_->NumberSearchByValue) options = ltoIgnoreCase | ltoStopOnEsc;
    found = LocateText("", text, options, Direction, ltmBeginning, 0);
    if (found) {
      // The search text takes the letter case of the record found.
      const int cur = GetCurrentColumnIndex();
      if (cur >= 0 && cur < columns_->Count()) {
        TColumnEh* c = columns_->GetColumn(cur);
        const AnsiString cell = (options & ltoDisplayedText) ? c->GetDisplayText() : c->GetExportText();
        text = cell.substr(0, text.size());
      }
      if (memTable_) SetTopRowClamped(Row() - VisibleRowCount() / 2, false);
    }
  }
  HideEditor();
  incSearching_ = true;
  incSearchText_ = found ? text : old;
  if (HandleAllocated()) InvalidateRow(Row());
  incSearchTimeOut_ = TimeOut;
  RestartSearchTimer();
}

void TCustomDBGridEh::StopIncSearch() {
  if (!incSearching_) return;
  StopSearchTimer();
  incSearching_ = false;
  incSearchText_.clear();
  if (HandleAllocated()) InvalidateRow(Row());
  if (options_.Contains(dgAlwaysShowEditor) && ShouldAlwaysShowEditor()) ShowEditor();
}

void TCustomDBGridEh::RestartSearchTimer() {
  StopSearchTimer();
  if (incSearchTimeOut_ < 0 || !HandleAllocated()) return;
  SetTimer(Handle(), IncSearchTimerIdEh, static_cast<UINT>(incSearchTimeOut_), nullptr);
  searchTimerActive_ = true;
}

void TCustomDBGridEh::StopSearchTimer() {
  if (searchTimerActive_ && HandleAllocated()) KillTimer(Handle(), IncSearchTimerIdEh);
  searchTimerActive_ = false;
}

void TCustomDBGridEh::PaintIncSearchMark(TColumnEh* Column, const TRect& TextRect, int DX, int DY,
                                         const AnsiString& Text, TAlignment Alignment) {
  if (incSearchText_.empty() || IsDesigning() || updateLock_.Locked()) return;
  if (!IsGridFocused() && !options_.Contains(dgAlwaysShowSelection)) return;
  TCustomForm* form = GetParentForm();
  if (!form || form->ActiveControl() != this) return;
  TCanvas* c = Canvas();
  c->Font()->Assign(Column->Font());
  // The mark stands where the start of the cell's text is drawn.
  const int whole = c->TextWidth(Text);
  if (Column->UseRightToLeftAlignment()) {
    if (Alignment == taLeftJustify) Alignment = taRightJustify;
    else if (Alignment == taRightJustify) Alignment = taLeftJustify;
  }
  int x = TextRect.Left + DX;
  if (Alignment == taRightJustify) x = TextRect.Right - DX - whole;
  else if (Alignment == taCenter) x = TextRect.Left + (TextRect.Width() - whole) / 2;
  const int y = TextRect.Top + DY;
  TRect mark(x, y, x + c->TextWidth(incSearchText_), y + c->TextHeight(incSearchText_));
  if (!IntersectRect(mark, mark, TextRect)) return;
  c->Font()->SetColor(IncSearchTextColor);
  c->Brush()->SetColor(IncSearchBackColor);
  c->Brush()->SetStyle(bsSolid);
  c->TextRect(mark, x, y, incSearchText_);
}

// ---------------------------------------------------------------------------------
// What the grid services read

int TColumnEh::HostSortMarker() { return static_cast<int>(Title()->SortMarker()); }

int TCustomDBGridEh::HostColumnCount() { return columns_->Count(); }
IColumnEhHost* TCustomDBGridEh::HostColumnAt(int Index) { return columns_->GetColumn(Index); }
int TCustomDBGridEh::HostSortMarkedCount() { return sortMarkedColumns_->Count(); }
IColumnEhHost* TCustomDBGridEh::HostSortMarkedAt(int Index) { return sortMarkedColumns_->Items(Index); }
int TCustomDBGridEh::HostVisibleColumnCount() { return visibleColumns_->Count(); }
IColumnEhHost* TCustomDBGridEh::HostVisibleColumnAt(int Index) { return visibleColumns_->Items(Index); }
IColumnEhHost* TCustomDBGridEh::HostColumnByFieldName(const AnsiString& FieldName) {
  return ColumnByFieldName(FieldName);
}
