// A query that a data-aware grid reads record by record without moving it, and that
// tells the grid which records were inserted, changed or deleted: what grouping needs.
#pragma once

#include "grid/base/memtable.h"
#include "platform/data/adodb.h"

#include <vector>

class TADOMemQueryEh : public TADOQuery, public IMemTableEh {
  BRI_CLASS(TADOMemQueryEh, TADOQuery)
 public:
  explicit TADOMemQueryEh(TComponent* AOwner) : TADOQuery(AOwner) {}

  void RegisterEventReceiver(TObject* Grid) override;
  void UnregisterEventReceiver(TObject* Grid) override;
  int InstantReadCurRowNum() override;
  int InstantReadRowCount() override { return Active() ? RecordCount() : 0; }
  int GetRecNoOfBookmark(const AnsiString& Bookmark) override;
  void InstantReadEnter(int RowNum) override;
  void InstantReadLeave() override;
  void FetchRecords(int) override {}
  void SetCurRowNum(int RowNum) override;
  bool MoveRecords(const std::vector<AnsiString>&, int, int, bool) override { return false; }

 protected:
  void RecordsChanged(int Kind, int Index) override;

 private:
  std::vector<TObject*> receivers_;
  std::vector<TDataRow*> reads_;
};
