// A grid as the services see it, without the grid library: a data source and nothing of
// its own to show.
#pragma once

#include "grid/services/gridcenter.h"

class TFakeGridBase : public TObject, public IDBGridEhHost {
  BRI_CLASS(TFakeGridBase, TObject)
 public:
  TCustomDBGridEh* HostDBGrid() override { return nullptr; }
  TCustomGridEh* HostBaseGrid() override { return nullptr; }
  TDataSource* GetDataSource() override { return source; }
  void SetCenter(TDBGridEhCenter*) override {}
  TBMListEh* HostSelectedRows() override { return nullptr; }
  void IndicatorTitleMouseDown(TGridCoord, TMouseButton, TShiftState, int, int) override {}

  TDataSource* source = nullptr;
};
