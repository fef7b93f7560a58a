// Every indexed accessor of the filter builder called with -1, its count and one past: the
// list index error, or the answer its contract gives outside the list.
#include "tests/cx/gridviews/filter/filter_fixture.h"
#include "tests/support/indexes.h"

namespace {

using namespace filtertest;
using testsupport::CheckOutsideIndexes;

struct FilterIndexes : FilterBuilderTest {};

// The rows, a group's children, a condition's values and the four fonts were read from
// outside their lists.
TEST_F(FilterIndexes, EveryAccessorRefusesAnIndexOutsideItsList) {
  control->AddCondition(nullptr);
  TcxConditionViewInfo* cond = Condition(control, control->RowCount() - 1);
  ASSERT_TRUE(cond);
  cond->SetOperator(fcoBetween);
  cond->AdjustValueCount(true);
  TcxGroupViewInfo* root = control->Root();
  TcxValuesViewInfo* values = cond->Values();

  CheckOutsideIndexes({
      {"control Rows", [&] { return control->RowCount(); }, [&](int i) { control->Rows(i); }},
      {"group GetChild", [&] { return root->GetChildCount(); }, [&](int i) { root->GetChild(i); }},
      {"condition values Values", [&] { return values->Count(); }, [&](int i) { values->Values(i); }},
      {"condition ShownValueText", [&] { return values->Count(); }, [&](int i) { cond->ShownValueText(i); }},
      {"control GetFont", [] { return 4; }, [&](int i) { control->GetFont(i); }},
      {"control SetFont", [] { return 4; }, [&](int i) { control->SetFont(i, control->Font()); }},
      {"control IsFontStored", [] { return 4; }, [&](int i) { control->IsFontStored(i); }},
      // Deleting a value that is not there leaves the values as they are.
      {"condition values DeleteValue", [&] { return values->Count(); }, nullptr,
       [&](int i) {
         const int count = values->Count();
         values->DeleteValue(i);
         EXPECT_EQ(values->Count(), count);
       }},
  });
}

}  // namespace
