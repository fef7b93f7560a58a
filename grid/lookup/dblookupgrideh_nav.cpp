// The lookup list grid under keys, mouse and wheel, its scroll bar, its incremental
// search, and its sizing in whole rows.
#include "grid/lookup/dblookupgrideh.h"

#include "grid/base/toolctrls.h"
#include "grid/dbgrid/griddatalink.h"
#include "platform/core/encoding.h"
#include "platform/core/owned.h"
#include "platform/vcl/vclmsg.h"
#include "platform/win/clock.h"
#include "platform/win/winuser.h"

#include <algorithm>
#include <climits>

namespace {

// Counted in bytes and tested before the new character is added, so a double-byte character typed
// at 31 bytes still goes in and makes 33.
constexpr size_t kSearchLimit = 32;
// Milliseconds, as GetTickCount counts them.
constexpr DWORD kSearchPause = 2000;

}  // namespace

// A zero distance never reaches the link. KeyDown and TimerScroll read a result of zero as a list
// that could not move.
int TDBLookupGridEh::MoveList(int Distance) { return Distance == 0 ? 0 : DataLink()->MoveBy(Distance); }

// Bof alone is not enough: a data set can stand on its first record without having been moved
// against its start, so a sequenced one is also asked for its record number. No data set counts as
// the start.
bool TDBLookupGridEh::AtListStart() {
  TDataSet* ds = ListDataSet();
  if (!ds) return true;
  if (ds->Bof()) return true;
  return ds->IsSequenced() && ds->RecNo() == 1;
}

// Makes the active record's key the chosen value; the callers move the data set first. A key equal
// to the current one is still selected when the special row was chosen, because the special row
// may carry the same value as a record. lockPosition_ is up for the whole call and falls on an
// exception too.
void TDBLookupGridEh::SelectCurrent() {
  TDataSet* ds = ListDataSet();
  if (!ds || keyField_.empty()) return;
  lockPosition_ = true;
  auto unlock = Finally([this] { lockPosition_ = false; });
  const Variant v = ds->FieldValues(keyField_);
  if (!VariantValuesEqual(v, keyValue_) || specSelected_) {
    // Cleared before the call, so that whatever SelectKeyValue runs already sees a record as the
    // choice.
    specSelected_ = false;
    SelectKeyValue(v);
  }
}

void TDBLookupGridEh::SelectSpecialRow() {
  lockPosition_ = true;
  auto unlock = Finally([this] { lockPosition_ = false; });
  // An equal value skips SelectKeyValue, yet the flag, the display text and the list are still
  // brought up to date: the choice can pass from a record to the special row without the value
  // changing.
  if (!VariantValuesEqual(specRow_->Value(), keyValue_)) SelectKeyValue(specRow_->Value());
  // Set only after SelectKeyValue, so that nothing done in that call can leave it false.
  specSelected_ = true;
  UpdateKeyDisplayText();
  RefreshList(this);
}

// ---------------------------------------------------------------------------------
// Keys

void TDBLookupGridEh::KeyDown(Word& Key, TShiftState Shift) {
  // The signed number of rows to move. Zero means the key is not one for the list, or that nothing
  // may be chosen, and the key goes to the base grid.
  int step = 0;
  if (CanSelectValue()) {
    const int page = GetVisibleDataRowCount();
    const bool horzHidden = !HorzScrollBar()->IsShown();
    switch (Key) {
      case VK_PRIOR: step = -page; break;
      case VK_NEXT: step = page; break;
      case VK_END: step = INT_MAX; break;
      // One above INT_MIN, so the distance can be negated without overflow.
      case VK_HOME: step = INT_MIN + 1; break;
      // Left and Right step through the rows only while there is no horizontal bar; with one shown
      // they stay with the base grid.
      case VK_LEFT: step = horzHidden ? -1 : 0; break;
      case VK_RIGHT: step = horzHidden ? 1 : 0; break;
      case VK_UP: step = -1; break;
      case VK_DOWN: step = 1; break;
      default: break;
    }
  }
  if (step == 0) {
    TCustomDBGridEh::KeyDown(Key, Shift);
    return;
  }
  TDataSet* ds = ListDataSet();
  searchText_.clear();
  // Upward from the first record, or with the special row already chosen, there is nothing above
  // but the special row. Home from the middle of the list therefore goes to the first record, and
  // a second Home to the special row.
  if (step < 0 && (AtListStart() || specSelected_) && specRow_->Visible()) {
    SelectSpecialRow();
    ds->First();
    return;
  }
  // The special row lies above the first record, so Down from it must land on record 1. Moving by
  // the step as well would land on record 2.
  if ((step > 0 && specSelected_) || Key == VK_HOME) {
    ds->First();
  } else if (Key == VK_END) {
    ds->Last();
  } else {
    // The wheel and the scroll bar move the active record without choosing it, so the step has to
    // start from the row of the chosen key. With the key at row 4 and the active record at row 1,
    // the list first moves 3 down. A negative row leaves no start to count from: the press takes
    // no step, and the zeroed step keeps the test below from taking the standstill for the top of
    // the list.
    if (!HasMemTable()) {
      const int r = KeyRecordRow();
      if (r < 0) {
        KeyValueChanged();
        step = 0;
      } else {
        MoveList(r - recordIndex_);
      }
    }
    // An unsequenced data set may show that it is at its start only by failing to move up, which
    // AtListStart could not foretell. That failure leads to the special row as well.
    const int moved = MoveList(step);
    if (moved == 0 && step < 0 && specRow_->Visible() && !specSelected_) {
      SelectSpecialRow();
      return;
    }
  }
  SelectCurrent();
}

// Finds the first record whose display field begins with the text typed so far, ignoring case, and
// chooses its key. Only stored or internally calculated string fields are searched; for others the
// key does nothing.
void TDBLookupGridEh::ProcessSearchKey(char Key) {
  TField* f = displayField_;
  if (!f || (f->FieldKind() != fkData && f->FieldKind() != fkInternalCalc) ||
      (f->DataType() != ftString && f->DataType() != ftWideString))
    return;
  const auto k = static_cast<unsigned char>(Key);
  // Backspace and Escape both drop the whole text; there is no taking back of a single letter.
  if (k == 8 || k == 27) {
    searchText_.clear();
    return;
  }
  if (k < 32 || !CanSelectValue()) return;
  const DWORD now = GetTickCount();
  // The unsigned difference stays right when the tick count wraps: from 0xFFFFFF00 to 0x00000100
  // it gives 0x200, 512 ms, and the search goes on.
  if (now - LastSearchKeyTime > kSearchPause) searchText_.clear();
  LastSearchKeyTime = now;
  AnsiString typed(1, Key);
  // The second byte of a double-byte character comes as a WM_CHAR of its own. It is taken from the
  // queue here, or the search would run on half a character.
  if (IsDBCSLeadByte(k) && HandleAllocated()) {
    MSG next{};
    if (PeekMessageA(&next, Handle(), WM_CHAR, WM_CHAR, PM_REMOVE)) {
      // PeekMessage hands over WM_QUIT whatever the filter. It has been removed from the queue by
      // now, so it is posted again or the application would not end.
      if (next.message == WM_QUIT) {
        PostQuitMessage(static_cast<int>(next.wParam));
        return;
      }
      typed += static_cast<char>(next.wParam & 0xFF);
    }
  }
  if (searchText_.size() >= kSearchLimit) return;
  const AnsiString text = searchText_ + typed;
  try {
    TDataSet* ds = ListDataSet();
    // Kept only when found: a letter that found nothing made every later one fail until
    // the pause.
    if (!ds->Locate(f->FieldName(), Variant(text), TLocateOptions{loCaseInsensitive, loPartialKey})) return;
    SelectKeyValue(ds->FieldValues(keyField_));
  } catch (Exception&) {
    // A search that raises keeps the longer text all the same.
  }
  searchText_ = text;
}

// ---------------------------------------------------------------------------------
// Mouse

int TDBLookupGridEh::TitleBottom() {
  // The client y of the first pixel below the titles and their line, 0 without titles. The special
  // row, if visible, starts here.
  return Options().Contains(dgTitles) ? TitleHeight() + (Options().Contains(dgRowLines) ? GridLineWidth() : 0) : 0;
}

// Tells whether a press falls on something that can be chosen: a row from the first data row down,
// or the special row, which is the grid row just above it. Indicator cells and titles do not
// count.
bool TDBLookupGridEh::PressCounts(int X, int Y) {
  const TGridCoord cell = CellAtClientPoint(X, Y);
  const int top = GetTopDataOffset();
  if (cell.X < IndicatorOffset() || cell.Y < 0) return false;
  // Qualified on purpose: this class's own RowCount is the number of data rows the control is
  // sized for, not the rows of the grid.
  if (cell.Y >= top && cell.Y < TCustomGridEh::RowCount()) return true;
  return specRow_->Visible() && cell.Y == top - 1;
}

void TDBLookupGridEh::SelectRowAt(int X, int Y) {
  const int titleBottom = TitleBottom();
  if (specRow_->Visible() && Y >= titleBottom && Y < titleBottom + specRowHeight_) {
    SelectSpecialRow();
    return;
  }
  if (Y < titleBottom) return;
  // A drag below the control counts as one on its last pixel row, so the last row stays chosen
  // while TimerScroll moves the list.
  if (Y >= ClientHeight()) Y = ClientHeight() - 1;
  const TGridCoord cell = CellAtClientPoint(X, Y);
  const int top = GetTopDataOffset();
  if (cell.Y < top || cell.Y >= TCustomGridEh::RowCount() || !ListDataSet()) return;
  // The move is relative to the active row: with data from grid row 2, a click on grid row 5 and
  // the active record at row 1, the list moves 5 - 2 - 1 = 2 down.
  MoveList(cell.Y - top - recordIndex_);
  SelectCurrent();
}

void TDBLookupGridEh::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (!PressCounts(X, Y)) {
    TCustomDBGridEh::MouseDown(Button, Shift, X, Y);
    return;
  }
  // Goes past the base grid, whose own handling of cell presses must not run beside the choosing
  // done here.
  TControl::MouseDown(Button, Shift, X, Y);
  if (Button != mbLeft) return;
  searchText_.clear();
  // A pop-up list chooses without taking the focus. Otherwise a press that fails to get the focus
  // chooses nothing.
  if (!popupMode_) {
    SetFocus();
    if (!HandleAllocated() || GetFocus() != Handle()) return;
  }
  if (!CanSelectValue()) return;
  const int row = (Y - TitleBottom() - specRowHeight_) / std::max(1, GetListRowStep());
  // The test on Y is needed because division truncates toward zero: a press a few pixels above the
  // data would also give row 0. A double click on another row than the active one is treated as a
  // plain press.
  if (Shift.Contains(ssDouble) && Y >= TitleBottom() + specRowHeight_ && row == recordIndex_) {
    DblClick();
    return;
  }
  if (MouseCapture()) {
    tracking_ = true;
    if (Y >= TitleBottom()) SelectRowAt(X, Y);
  }
}

void TDBLookupGridEh::MouseMove(TShiftState Shift, int X, int Y) {
  if (!tracking_) {
    TCustomDBGridEh::MouseMove(Shift, X, Y);
    return;
  }
  SelectRowAt(X, Y);
  // Stored before TimerScroll, which reads it to decide direction and speed, both now and on later
  // ticks.
  mouseY_ = Y;
  TimerScroll();
  TControl::MouseMove(Shift, X, Y);
}

void TDBLookupGridEh::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (!tracking_) {
    TCustomDBGridEh::MouseUp(Button, Shift, X, Y);
    return;
  }
  // Cleared first, so that a tick or move arriving during the release goes to the base grid and
  // not to the drag.
  tracking_ = false;
  StopScrollTimer();
  SetMouseCapture(false);
  StopTracking();
  if (Y >= TitleBottom()) SelectRowAt(X, Y);
  TControl::MouseUp(Button, Shift, X, Y);
}

// Scrolls and chooses row by row while a drag is held above or below the control; back inside, the
// timer stops.
void TDBLookupGridEh::TimerScroll() {
  if (!tracking_) {
    TCustomDBGridEh::TimerScroll();
    return;
  }
  int distance;
  bool up;
  if (mouseY_ < 0) {
    up = true;
    distance = -mouseY_;
  } else if (mouseY_ >= ClientHeight()) {
    up = false;
    distance = mouseY_ - ClientHeight() + 1;
  } else {
    StopScrollTimer();
    return;
  }
  if (up && specRow_->Visible() && AtListStart()) {
    SelectSpecialRow();
  } else if (MoveList(up ? -1 : 1) != 0) {
    SelectCurrent();
  }
  // The further outside, the faster: 1 pixel gives an interval of 185, 10 pixels give 50, and from
  // 14 on it is 0.
  StartScrollTimer(std::max(0, 200 - 15 * distance));
}

bool TDBLookupGridEh::DoMouseWheelDown(TShiftState Shift, TPoint MousePos) {
  if (!ListDataSet()) return true;
  if (HasMemTable()) {
    if (!Shift.Contains(ssShift)) TCustomDBGridEh::DoMouseWheelDown(Shift, MousePos);
    return true;
  }
  // Moves to one row past the last shown, so the list scrolls by one: with 7 rows and the active
  // record at row 2, 5 down leads to row 7. SelectCurrent is not called, so the chosen value
  // stays.
  MoveList(recordCount_ - recordIndex_);
  return true;
}

bool TDBLookupGridEh::DoMouseWheelUp(TShiftState Shift, TPoint MousePos) {
  if (!ListDataSet()) return true;
  if (HasMemTable()) {
    if (!Shift.Contains(ssShift)) TCustomDBGridEh::DoMouseWheelUp(Shift, MousePos);
    return true;
  }
  // The mirror of wheel down: from row 2, 3 up leads to the row just above the first shown.
  MoveList(-recordIndex_ - 1);
  return true;
}

// ---------------------------------------------------------------------------------
// The vertical scroll bar

void TDBLookupGridEh::UpdateVertScrollBar() {
  if (HasMemTable()) {
    TCustomDBGridEh::UpdateVertScrollBar();
    return;
  }
  if (!HandleAllocated() || !DataLink()) return;
  int nMax = 2, nPage = 0, nPos = 0;
  TDataSet* ds = ListDataSet();
  if (listActive_ && ds) {
    if (ds->IsSequenced()) {
      nPage = GetVisibleDataRowCount();
      nMax = ds->RecordCount() - 1;
      // The zero-based number of the record in the top row: record 10 active at row 3 gives 6,
      // with record 7 on top.
      nPos = ds->State() == dsBrowse || ds->State() == dsEdit ? ds->RecNo() - DataLink()->ActiveRecord() - 1 : 0;
    } else {
      // Without record numbers the bar has just five positions: 0 at the start, 4 at the end, 2
      // anywhere between. A list that does not fill the visible rows gets an empty range, which
      // hides the bar.
      nMax = 4;
      if (GetVisibleDataRowCount() != recordCount_) nMax = 0;
      else nPos = ds->Bof() ? 0 : (ds->Eof() ? 4 : 2);
    }
  }
  SCROLLINFO si{};
  si.cbSize = sizeof si;
  si.fMask = SIF_ALL;
  GetScrollInfo(Handle(), SB_VERT, &si);
  // Nothing is set when nothing changed, which spares a redraw of the bar.
  if (si.nMin == 0 && si.nMax == nMax && static_cast<int>(si.nPage) == nPage && si.nPos == nPos) return;
  si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  si.nMin = 0;
  si.nMax = nMax;
  si.nPage = static_cast<UINT>(nPage);
  si.nPos = nPos;
  SetScrollInfo(Handle(), SB_VERT, &si, TRUE);
}

void TDBLookupGridEh::WMVScroll(TMessage& Message) {
  searchText_.clear();
  TDataSet* ds = ListDataSet();
  if (!ds) return;
  if (HasMemTable()) {
    TCustomDBGridEh::Dispatch(Message);
    return;
  }
  const int code = LOWORD(static_cast<DWORD>(Message.WParam));
  switch (code) {
    case SB_LINEUP: MoveList(-recordIndex_ - 1); break;
    case SB_LINEDOWN: MoveList(recordCount_ - recordIndex_); break;
    // A page keeps one row in common. With 7 rows and the active record at row 2, page up moves -8
    // to row -6, so the old top row becomes the last; page down moves 10 to row 12, so the old
    // last row becomes the first.
    case SB_PAGEUP: MoveList(1 - recordIndex_ - recordCount_); break;
    case SB_PAGEDOWN: MoveList(2 * recordCount_ - recordIndex_ - 2); break;
    case SB_THUMBPOSITION: {
      const int pos = HIWORD(static_cast<DWORD>(Message.WParam));
      // Answers the five-position bar: the ends go to the first and last record, 1 and 3 move a
      // page, and the middle, 2, does nothing.
      if (pos == 0) ds->First();
      else if (pos == 1) MoveList(1 - recordIndex_ - recordCount_);
      else if (pos == 3) MoveList(2 * recordCount_ - recordIndex_ - 2);
      else if (pos == 4) ds->Last();
      break;
    }
    case SB_THUMBTRACK:
      if (ds->IsSequenced()) {
        SCROLLINFO si{};
        si.cbSize = sizeof si;
        // The message carries only 16 bits of the position; GetScrollInfo gives all 32.
        si.fMask = SIF_TRACKPOS;
        GetScrollInfo(Handle(), SB_VERT, &si);
        const int t = si.nTrackPos;
        // RecNo speaks for the active record, so the top row is made active just for the reading
        // and the old one restored before any move.
        SelectRecordForRow(0);
        const int r = ds->RecNo() - 1;
        RestoreActiveRecord();
        if (t < r) MoveList(t - r);
        else if (t > r) MoveList(DataLink()->RecordCount() + t - r - 1);
      }
      break;
    case SB_TOP: ds->First(); break;
    case SB_BOTTOM: ds->Last(); break;
    default: break;
  }
}

// ---------------------------------------------------------------------------------
// Sizing

int TDBLookupGridEh::TitleHeight() { return Options().Contains(dgTitles) ? TitleRowHeight() : 0; }

void TDBLookupGridEh::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  // The base constructor can set bounds before specRow_ exists, and while loading the stored
  // height is taken as it is.
  if (!specRow_ || ComponentState().Contains(csLoading)) {
    TCustomDBGridEh::SetBounds(ALeft, ATop, AWidth, AHeight);
    return;
  }
  specRowHeight_ = specRow_->Visible() ? GetDataRowStep() : 0;
  const int step = std::max(1, GetListRowStep());
  const int nc = GetNonClientHeight();
  if (HandleAllocated()) rowsNonClient_ = nc;
  // Rounds down to whole rows, but never below one. For a height of 160 with 4 non-client, 20 of
  // titles, no special row and a step of 18, 136 / 18 gives 7 rows, and with a line of 1 the
  // height becomes 20 + 4 + 126 + 1 = 151.
  const int rows = std::max(1, (AHeight - nc - TitleHeight() - specRowHeight_) / step);
  // While SetRowCount is at work the count is the given and the height the result, so rounding
  // must not write back another count.
  if (!settingRowCount_) rowCount_ = std::min(rows, 100);
  const int h =
      TitleHeight() + nc + step * rows + specRowHeight_ + (Options().Contains(dgRowLines) ? GridLineWidth() : 0);
  TCustomDBGridEh::SetBounds(ALeft, ATop, AWidth, h);
}

void TDBLookupGridEh::SetRowCount(int Value) {
  if (settingRowCount_) return;
  rowCount_ = std::clamp(Value, 1, 100);
  specRowHeight_ = specRow_->Visible() ? GetDataRowStep() : 0;
  const int lw = Options().Contains(dgRowLines) ? GridLineWidth() : 0;
  const int nc = GetNonClientHeight();
  if (HandleAllocated()) rowsNonClient_ = nc;
  // Row lines number one more than the rows: 7 rows of 17 with lines of 1 take 119 + 8 = 127.
  const int h =
      TitleHeight() + rowCount_ * DefaultRowHeightEh() + (lw ? (rowCount_ + 1) * lw : 0) + nc + specRowHeight_;
  // SetHeight comes back through SetBounds; the flag keeps rowCount_ as asked and stops a nested
  // SetRowCount.
  settingRowCount_ = true;
  auto done = Finally([this] { settingRowCount_ = false; });
  SetHeight(h);
}

void TDBLookupGridEh::SetShowTitles(bool Value) {
  TDBGridOptions o = Options();
  if (Value) o.Include(dgTitles);
  else o.Exclude(dgTitles);
  SetOptions(o);
  // The titles changed the room for data; the count of rows is kept and the height gives way.
  SetRowCount(rowCount_);
}

void TDBLookupGridEh::SetUseMultiTitle(bool Value) {
  TCustomDBGridEh::SetUseMultiTitle(Value);
  SetRowCount(rowCount_);
}

void TDBLookupGridEh::CreateWnd() {
  TCustomDBGridEh::CreateWnd();
  // Only with a window is the non-client height recorded, so the height is made anew here.
  SetRowCount(rowCount_);
}

void TDBLookupGridEh::SetAutoFitColWidths(bool Value) {
  if (Value == autoFit_) return;
  autoFit_ = Value;
  // Columns fitted to the control leave nothing to scroll sideways.
  HorzScrollBar()->SetVisible(!Value);
  SetRowCount(rowCount_);
  UpdateVertScrollBar();
  UpdateSizes();
}

void TDBLookupGridEh::UpdateSizes() {
  if (sizing_) return;
  sizing_ = true;
  auto done = Finally([this] { sizing_ = false; });
  if (autoFit_) {
    // The base grid's fitting is on only for this moment. The widths it arrives at are kept in
    // FitWidth, which GetColumnsWidth uses later.
    TCustomDBGridEh::SetAutoFitColWidths(true);
    for (int i = 0; i < Columns()->Count(); ++i) {
      auto* c = static_cast<TDBLookupGridColumnEh*>(Columns()->GetColumn(i));
      c->FitWidth = c->Width();
    }
    TCustomDBGridEh::SetAutoFitColWidths(false);
  }
  SetRowCount(rowCount_);
}

void TDBLookupGridEh::ColWidthsChanged() {
  TCustomDBGridEh::ColWidthsChanged();
  // Only a user dragging a column border gets further: the control then takes the width of its
  // columns, instead of the columns being fitted to it.
  if (GridState() != gsColSizing || !autoFit_ || !HandleAllocated() || sizing_) return;
  const int lw = Options().Contains(dgColLines) ? GridLineWidth() : 0;
  int w = 0;
  for (int i = 0; i < Columns()->Count(); ++i) w += Columns()->GetColumn(i)->Width() + lw;
  // SetClientWidth brings a WM_SIZE; with the flag up WMSize does not fit the columns again and
  // undo the drag.
  sizing_ = true;
  auto done = Finally([this] { sizing_ = false; });
  SetClientWidth(w);
  for (int i = 0; i < Columns()->Count(); ++i) {
    auto* c = static_cast<TDBLookupGridColumnEh*>(Columns()->GetColumn(i));
    c->FitWidth = c->Width();
  }
}

void TDBLookupGridEh::WMSize(TMessage& Message) {
  if (sizing_ || !autoFit_) {
    TCustomDBGridEh::Dispatch(Message);
  } else {
    sizing_ = true;
    auto done = Finally([this] { sizing_ = false; });
    TCustomDBGridEh::SetAutoFitColWidths(true);
    // Declared after done, so it runs first: fitting is switched off again while sizing_ still
    // holds off nested sizing.
    auto off = Finally([this] { TCustomDBGridEh::SetAutoFitColWidths(false); });
    TCustomDBGridEh::Dispatch(Message);
  }
  // A horizontal bar that came or went since the height was made: the height holds whole
  // rows again (it held a row more once the bar the window was made with went).
  if (HandleAllocated() && !settingRowCount_ && rowsNonClient_ >= 0 && GetNonClientHeight() != rowsNonClient_)
    SetRowCount(rowCount_);
}

int TDBLookupGridEh::GetColumnsWidth() {
  const int lw = Options().Contains(dgColLines) ? GridLineWidth() : 0;
  int w = 0;
  for (int i = 0; i < Columns()->Count(); ++i) {
    auto* c = static_cast<TDBLookupGridColumnEh*>(Columns()->GetColumn(i));
    if (!c->Visible()) continue;
    w += (autoFit_ ? c->FitWidth : c->Width()) + lw;
  }
  return w;
}

TRect TDBLookupGridEh::GetDataRect() {
  const int top = GetTopDataOffset() - (specRow_->Visible() ? 1 : 0);
  int bottom = TCustomGridEh::RowCount() - 1;
  // One row more than the footers is left out: with 12 grid rows and 1 footer, the last data row
  // is 9.
  if (FooterRowCount() > 0) bottom = TCustomGridEh::RowCount() - FooterRowCount() - 2;
  return RangeRect(IndicatorOffset(), top, TCustomGridEh::ColCount() - 1, std::max(top, bottom));
}

// ---------------------------------------------------------------------------------
// Messages

void TDBLookupGridEh::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case WM_VSCROLL: WMVScroll(Message); return;
    case WM_SIZE: WMSize(Message); return;
    // Keeps a dialog from using arrows and characters for its own navigation; Tab is not asked
    // for.
    case WM_GETDLGCODE: Message.Result = DLGC_WANTARROWS | DLGC_WANTCHARS; return;
    case WM_SETCURSOR: {
      POINT sp;
      GetCursorPos(&sp);
      const TPoint p = ScreenToClient(TPoint(sp.X, sp.Y));
      const int titleBottom = TitleBottom();
      if (specRow_->Visible() && p.Y >= titleBottom && p.Y < titleBottom + specRowHeight_) {
        // Over the special row the base grid's choice of cursor is passed by.
        DefaultHandler(Message);
        return;
      }
      break;
    }
    case WM_SETFOCUS:
      searchText_.clear();
      hasFocus_ = true;
      TCustomDBGridEh::Dispatch(Message);
      if (HandleAllocated()) Invalidate();
      return;
    case WM_KILLFOCUS:
      hasFocus_ = false;
      TCustomDBGridEh::Dispatch(Message);
      if (HandleAllocated()) Invalidate();
      return;
    case CM_RECREATEWND:
      // Dropped during sizing, or the window would be rebuilt in the middle of the work that asked
      // for it.
      if (sizing_) return;
      break;
    default: break;
  }
  TCustomDBGridEh::Dispatch(Message);
}
