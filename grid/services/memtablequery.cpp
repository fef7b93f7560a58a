#include "grid/services/memtablequery.h"

#include "grid/services/gridcenter.h"

#include <algorithm>

void TADOMemQueryEh::RegisterEventReceiver(TObject* Grid) {
  if (std::find(receivers_.begin(), receivers_.end(), Grid) == receivers_.end()) receivers_.push_back(Grid);
}

void TADOMemQueryEh::UnregisterEventReceiver(TObject* Grid) {
  receivers_.erase(std::remove(receivers_.begin(), receivers_.end(), Grid), receivers_.end());
}

int TADOMemQueryEh::InstantReadCurRowNum() {
  if (!Active()) return -1;
  TDataRow* row = CurrentRow();
  if (row) return row->Pos;
  // A record being inserted stands where it will be placed.
  return State() == dsInsert ? std::max(0, RecNo() - 1) : -1;
}

int TADOMemQueryEh::GetRecNoOfBookmark(const AnsiString& Bookmark) {
  if (Bookmark.size() != 8) return -1;
  int64_t serial = 0;
  for (unsigned char c : Bookmark) serial = (serial << 8) | c;
  for (TDataRow* row : VisibleRows())
    if (row->Serial == serial) return row->Pos;
  return -1;
}

void TADOMemQueryEh::InstantReadEnter(int RowNum) {
  reads_.push_back(InstantReadRow());
  const auto& rows = VisibleRows();
  SetInstantReadRow(RowNum >= 0 && RowNum < static_cast<int>(rows.size()) ? rows[RowNum] : nullptr);
}

void TADOMemQueryEh::InstantReadLeave() {
  if (reads_.empty()) return;
  SetInstantReadRow(reads_.back());
  reads_.pop_back();
}

void TADOMemQueryEh::SetCurRowNum(int RowNum) { SetRecNo(RowNum + 1); }

void TADOMemQueryEh::RecordsChanged(int Kind, int Index) {
  for (TObject* r : std::vector<TObject*>(receivers_))
    if (auto* grid = dynamic_cast<IDBGridEhHost*>(r)) grid->HostMemTableRecordChanged(Index, Kind, -1);
}
