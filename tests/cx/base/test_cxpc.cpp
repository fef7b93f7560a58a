// The tab control: tabs and their lists, selection by mouse, keys and the go dialog,
// hot tracking, navigator buttons and scrolling on the clock, streaming.
#include "cx/base/cxPCGoDialog.h"
#include "cxpc_fixture.h"
#include "tests/support/errors.h"

#include <gtest/gtest.h>

namespace {

using cxtest::TTabsTest;
using testsupport::ErrorOf;

class TabControl : public TTabsTest {};

TEST_F(TabControl, ANewControlHasNoTabsAndTheFirstTabSelectsItselfQuietly) {
  auto* c = NewTabs({});
  EXPECT_EQ(c->Width(), 300);
  EXPECT_EQ(c->TabIndex(), -1);
  EXPECT_EQ(c->Tabs()->Count(), 0);
  int changing = 0, changed = 0;
  c->OnChanging = [&](TObject*, bool&) { ++changing; };
  c->OnChange = [&](TObject*) { ++changed; };
  c->Tabs()->Add("First");
  EXPECT_EQ(c->TabIndex(), 0);
  c->Tabs()->Add("Second");
  EXPECT_EQ(c->TabIndex(), 0);
  EXPECT_EQ(changing + changed, 0) << "the first tab is selected without events";
  ClickTab(c, 1);
  EXPECT_EQ(c->TabIndex(), 1);
  EXPECT_EQ(changing, 1);
  EXPECT_EQ(changed, 1);
}

}  // namespace
