// The data-set controller's parts, the data filter's value list and the detail keys given
// an owner or a key of another kind: refused with the framework's cast error before
// anything is read through it.
#include "cx/data/cxCustomDataFilter.h"
#include "cx/data/cxCustomDataKeys.h"
#include "cx/data/cxDBData.h"
#include "tests/cx/data/fixtures.h"
#include "tests/support/errors.h"

#include "platform/core/owned.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>

namespace {

using cxtest::TController;

// Each part read its owner as the data-set controller, filter or key it takes for granted.
TEST(CxCasts, PartsRefuseAnOwnerOfAnotherKind) {
  TOwned<TController> plain(TController::New());
  plain->AddColumn("name", TcxStringValueType::Class());
  TOwned<cxtest::TTableCriteria> criteria(new cxtest::TTableCriteria);
  TOwned<TcxDetailKeys> keys(new TcxDetailKeys);
  auto selectedKey = std::make_unique<TcxSelectedKeyInfo>();
  const std::pair<const char*, std::function<void()>> uses[] = {
      {"data-set provider", [&] { new TcxDBDataProvider(plain.get()); }},
      {"data-set selection", [&] { new TcxDBDataSelection(plain.get()); }},
      {"data-set filter", [&] { new TcxDBDataFilterCriteria(plain.get()); }},
      {"data-set field", [&] { new TcxDBDataField(plain->Fields()); }},
      {"data filter's value list", [&] { new TcxDataFilterValueList(criteria.get()); }},
      {"detail keys' key", [&] { keys->FreeKey(selectedKey.get()); }},
  };
  for (const auto& [name, use] : uses) {
    SCOPED_TRACE(name);
    EXPECT_EQ(testsupport::ErrorOf<EInvalidCast>(use), "Invalid class typecast");
  }
}

}  // namespace
