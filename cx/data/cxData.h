// The concrete data controller that views derive from.
#pragma once

#include "cx/data/cxCustomData.h"

class TcxDataController : public TcxCustomDataController {
  BRI_CLASS(TcxDataController, TcxCustomDataController)
 public:
  using TcxCustomDataController::TcxCustomDataController;
  // Active from the start.
  void AfterConstruction() override;
};
