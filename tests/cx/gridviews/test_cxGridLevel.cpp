// Levels: the tree of views, the active top level, detail clones per master record kept in
// step with their pattern, options and tab styles.
#include "gridview_fixture.h"

#include <gtest/gtest.h>

namespace {

using gridtest::TGridTest;
using gridtest::TTestView;

class CxGridLevels : public TGridTest {};

TEST_F(CxGridLevels, ADetailViewIsClonedPerExpandedMasterRecord) {
  Show();
  EXPECT_TRUE(pattern->IsPattern());
  EXPECT_FALSE(pattern->GetVisible());
  EXPECT_EQ(pattern->GetCloneCount(), 0);
  Expand(0);
  Expand(2);
  ASSERT_EQ(pattern->GetCloneCount(), 2);
  TTestView* alpha = DetailOf(0);
  TTestView* gamma = DetailOf(2);
  ASSERT_NE(alpha, nullptr);
  ASSERT_NE(gamma, nullptr);
  EXPECT_NE(alpha, gamma);
  EXPECT_EQ(alpha->GetPatternGridView(), pattern);
  EXPECT_EQ(alpha->GetMasterGridView(), master);
  EXPECT_EQ(alpha->GetMasterRecordIndex(), 0);
  EXPECT_EQ(gamma->GetMasterRecordIndex(), 2);
  EXPECT_EQ(alpha->Level(), detailLevel);
  EXPECT_TRUE(alpha->ComponentStyle().Contains(csTransient));
  EXPECT_EQ(alpha->DataController()->GetDisplayText(1, 0), "Alpha 2");
  EXPECT_EQ(gamma->DataController()->GetDisplayText(0, 0), "Gamma 1");
  EXPECT_TRUE(alpha->GetVisible());
  EXPECT_EQ(alpha->GetSite()->Parent(), master->GetSite());
}

}  // namespace
