// The text editors' view data given properties of another editor: refused with the
// framework's cast error before the properties are read as their own.
#include "cx/editors/text/cxDropDownEdit.h"
#include "cx/editors/text/cxMaskEditModes.h"
#include "cx/editors/text/cxMemo.h"
#include "cx/editors/text/cxTextEdit.h"
#include "editunits.h"
#include "platform/core/owned.h"
#include "tests/support/errors.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>

namespace {

class CxCasts : public TEditUnitsTest {};

template <class D>
void MakeViewData(TcxCustomEditProperties* AProperties) {
  TOwned<D> data(new D(AProperties, nullptr, false));
}

TEST_F(CxCasts, TextViewDataRefuseAnotherEditorsProperties) {
  TOwned<TcxCustomEditProperties> plain(new TcxCustomEditProperties(nullptr));
  TOwned<TcxTextEditProperties> text(new TcxTextEditProperties(nullptr));
  const std::pair<const char*, std::function<void()>> makes[] = {
      {"text", [&] { MakeViewData<TcxCustomTextEditViewData>(plain.get()); }},
      {"memo", [&] { MakeViewData<TcxCustomMemoViewData>(text.get()); }},
      {"drop-down", [&] { MakeViewData<TcxCustomDropDownEditViewData>(text.get()); }},
      {"combo box", [&] { MakeViewData<TcxCustomComboBoxViewData>(text.get()); }},
  };
  for (const auto& [name, make] : makes) {
    SCOPED_TRACE(name);
    EXPECT_EQ(testsupport::ErrorOf<EInvalidCast>(make), "Invalid class typecast");
  }
}

// A mask mode made from a class that is no mode was used as one.
TEST_F(CxCasts, AMaskModeOfAClassThatIsNoModeIsRefused) {
  EXPECT_EQ(testsupport::ErrorOf<EInvalidCast>(
                [] { TcxMaskEditCustomMode::Create(TPersistent::StaticClass(), nullptr, nullptr); }),
            "Invalid class typecast");
}

}  // namespace
