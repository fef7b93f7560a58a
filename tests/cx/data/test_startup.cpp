// The data layer's units start once for the whole program, as the system starts them.
#include "cx/data/cxDBData.h"
#include "cx/data/cxDBFilter.h"
#include "cx/data/cxDataStorage.h"

#include <gtest/gtest.h>

namespace {

class TDataUnits : public ::testing::Environment {
 public:
  void SetUp() override {
    cxDataStorageInitialization();
    cxDBFilterInitialization();
    cxDBDataInitialization();
  }
  void TearDown() override {
    cxDBDataFinalization();
    cxDBFilterFinalization();
    cxDataStorageFinalization();
  }
};

const auto* const gUnits = ::testing::AddGlobalTestEnvironment(new TDataUnits);

}  // namespace
