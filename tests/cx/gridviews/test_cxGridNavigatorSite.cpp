// The navigator's strip: where it sits beside the horizontal scroll bar and what a
// point in it hits.
#include "tableview_fixture.h"

#include <gtest/gtest.h>

namespace {

using tabletest::TTableViewTest;

class NavigatorSite : public TTableViewTest {
 protected:
  void SetUp() override {
    TTableViewTest::SetUp();
    view->Add("姓名");
    Host(view);
  }
  TcxCustomGridTableViewInfo* Info() { return view->GetTableController()->GetViewInfo(); }
  TRect ScrollBar() { return view->GetSite()->GetHScrollBarBounds(); }
  void Recalculate() {
    Info()->MainCalculateInSite();
    Pump();
  }
};

TEST_F(NavigatorSite, TakesItsOffsetFromTheScrollBarOnlyWhenShown) {
  const TRect plain = ScrollBar();
  struct Case {
    bool shown;
    int offset;
    int shift;
  } const cases[] = {{false, 50, 0}, {true, 50, 50}, {true, 80, 80}, {false, 80, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.shown << " " << c.offset);
    view->TableOptionsView()->SetNavigatorOffset(c.offset);
    view->TableOptionsView()->SetNavigator(c.shown);
    Recalculate();
    const TRect bar = ScrollBar();
    EXPECT_EQ(bar.Left, plain.Left + c.shift);
    EXPECT_EQ(bar.Right, plain.Right);
    if (!c.shown) continue;
    // The strip fills what the scroll bar gave up; the buttons keep the offset free.
    TRect site, buttons;
    Info()->GetNavigatorSiteBounds(site);
    Info()->GetNavigatorBounds(buttons);
    EXPECT_EQ(site, TRect(plain.Left, bar.Top, bar.Left, bar.Bottom));
    EXPECT_EQ(buttons.Right, bar.Left - c.offset);
    EXPECT_EQ(Info()->NavigatorSiteViewInfo()->Bounds(), site);
  }
}

TEST_F(NavigatorSite, APointInTheStripHitsTheNavigator) {
  view->TableOptionsView()->SetNavigator(true);
  Recalculate();
  TRect site;
  Info()->GetNavigatorSiteBounds(site);
  TcxCustomGridHitTest* hit = Info()->GetHitTest(TPoint(site.Left + 5, site.Top + 2));
  ASSERT_NE(hit, nullptr);
  EXPECT_EQ(hit->ClassType(), TcxGridNavigatorHitTest::StaticClass());
  // Inside the records area the navigator is not asked.
  hit = Info()->GetHitTest(TPoint(site.Left + 5, 5));
  EXPECT_TRUE(!hit || hit->ClassType() != TcxGridNavigatorHitTest::StaticClass());
}

}  // namespace
