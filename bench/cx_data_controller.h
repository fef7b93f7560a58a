// A data controller with items of its own, for the data controller's benchmarks.
#pragma once

#include "cx/data/cxData.h"

#include <vector>

namespace cxbench {

class TItem : public TObject {
  BRI_CLASS(TItem, TObject)
};

class TBenchController : public TcxDataController {
  BRI_CLASS(TBenchController, TcxDataController)
 public:
  using TcxDataController::TcxDataController;
  ~TBenchController() override {
    for (TItem* i : items) i->Free();
  }
  TObject* GetItem(int AIndex) override { return items[static_cast<size_t>(AIndex)]; }
  int AddColumn(TcxValueTypeClass AType) {
    items.push_back(new TItem());
    AddItem(items.back());
    ChangeValueTypeClass(static_cast<int>(items.size()) - 1, AType);
    return static_cast<int>(items.size()) - 1;
  }
  std::vector<TItem*> items;
};

}  // namespace cxbench
