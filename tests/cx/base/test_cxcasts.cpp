// The drag objects of the library's controls given an owner that is no control of theirs:
// refused with the framework's cast error before it is read as one.
#include "cx/base/cxControls.h"
#include "cxcontrols_fixture.h"
#include "platform/core/owned.h"
#include "tests/support/errors.h"

#include <gtest/gtest.h>

namespace {

class CxCasts : public cxtest::TLibraryTest {};

// Their virtual constructors pass the control as a component: any component got in.
TEST_F(CxCasts, DragObjectsRefuseAnOwnerOfAnotherKind) {
  TOwned<TComponent> notAControl(new TComponent(nullptr));
  auto* plainControl = new TCustomControl(form);
  EXPECT_EQ(testsupport::ErrorOf<EInvalidCast>(
                [&] { TOwned<TObject>(TcxDragControlObject::StaticClass()->NewInstance(notAControl.get())); }),
            "Invalid class typecast");
  EXPECT_EQ(testsupport::ErrorOf<EInvalidCast>(
                [&] { TOwned<TObject>(TcxDragAndDropObject::StaticClass()->NewInstance(plainControl)); }),
            "Invalid class typecast");
}

}  // namespace
