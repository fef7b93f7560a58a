/*
 * Activates the data controller once its inherited construction has finished.
 */
#include "cx/data/cxData.h"

void TcxDataController::AfterConstruction() {
  TcxCustomDataController::AfterConstruction();
  ActiveChanged(true);
}
