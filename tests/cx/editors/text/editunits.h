// The framework on the headless back end with the library's units started, as the
// program runs them.
#pragma once

#include "platform/core/units.h"
#include "platform/gdi/gdi.h"
#include "tests/support/gui/headless.h"

class TEditUnitsTest : public testsupport::THeadlessTest {
 protected:
  void SetUp() override {
    THeadlessTest::SetUp();
    StartRegisteredUnits();
  }
  void TearDown() override {
    FinishRegisteredUnits();
    ResetSysColors();
    THeadlessTest::TearDown();
  }
};
