// The tab control's rows: lines balanced and stretched, rows ordered around the selected
// one, rotation, tabs on every side, and a control too small for any tab.
#include "cxpc_fixture.h"

#include <gtest/gtest.h>

namespace {

using cxtest::TTabsTest;

// The tests build a tab control of a chosen pixel size, let it lay itself out and read back line
// numbers, row numbers and rectangles; no pixel of the screen is examined. A line is a run of tabs
// that follow each other, and a row is the place such a line takes on the control, so selecting a
// tab can turn the rows. Where the arithmetic matters the tab widths are fixed, so the expected
// numbers can be worked out by hand.
class TabRows : public TTabsTest {
 protected:
  // Classic tabs (no gap between tabs) of one width on a line of ALineLength pixels.
  TcxCustomTabControl* EqualTabs(int ACount, int AWidth, int ALineLength) {
    std::vector<const char*> captions(static_cast<size_t>(ACount), "x");
    // 4 pixels of the width are not available to the line: a control 254 wide has the LineLength
    // of 250 that the first test asserts.
    auto* c = NewTabs(captions, ALineLength + 4, 200);
    c->SetStyle(1);
    c->SetTabWidth(static_cast<SmallInt>(AWidth));
    c->SetMultiLine(true);
    Pump();
    return c;
  }
  static std::vector<int> Widths(TcxCustomTabControl* c) {
    std::vector<int> widths;
    for (int i = 0; i < c->VisibleTabCount(); ++i) widths.push_back(c->VisibleTabs(i)->NormalWidth());
    return widths;
  }
};

TEST_F(TabRows, ThreeEqualTabsOnALineOf250AreStretchedUnlessRaggedRight) {
  auto* c = EqualTabs(3, 100, 250);
  ASSERT_EQ(c->TabsContainerInfo().LineLength, 250);
  EXPECT_EQ(Lines(c), (std::vector<int>{0, 0, 1}));
  EXPECT_EQ(c->RowCount(), 2);
  // Two tabs leave 50 of 250 free, 25 for each; the third is alone on its line and takes all 250.
  EXPECT_EQ(Widths(c), (std::vector<int>{125, 125, 250}));
  c->SetRaggedRight(true);
  EXPECT_EQ(Lines(c), (std::vector<int>{0, 0, 1}));
  EXPECT_EQ(Widths(c), (std::vector<int>{100, 100, 100}));
}

TEST_F(TabRows, AllTabsOnOneLineKeepTheirWidths) {
  auto* c = EqualTabs(2, 100, 250);
  EXPECT_EQ(c->RowCount(), 1);
  // The 50 free pixels stay free: a single line is not stretched, even with multi-line on.
  EXPECT_EQ(Widths(c), (std::vector<int>{100, 100}));
  EXPECT_TRUE(c->NavigatorButtons().Empty());
}

TEST_F(TabRows, ALongTabHasALineOfItsOwnCutToTheLine) {
  auto* c = NewTabs({"a", "A caption much too long for this narrow control", "b"}, 154, 200);
  c->SetStyle(1);
  c->SetMultiLine(true);
  Pump();
  // 154 less 4 gives a line of 150. The long tab fills it, so "a" and "b" cannot share a line
  // although both are short.
  EXPECT_EQ(Lines(c), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(c->VisibleTabs(1)->NormalWidth(), 150);
}

TEST_F(TabRows, TheSelectedRowLiesNextToThePage) {
  auto* c = EqualTabs(6, 100, 250);  // lines {0 0} {1 1} {2 2}
  ASSERT_EQ(c->RowCount(), 3);
  c->SetTabIndex(0);
  EXPECT_EQ(Rows(c), (std::vector<int>{2, 2, 0, 0, 1, 1}));
  TRect page;
  c->Painter()->GetPageFrameRect(page);
  EXPECT_LT(c->VisibleTabs(0)->NormalRect().Bottom, page.Top + 1);
  for (int i = 2; i < 6; ++i) EXPECT_LT(c->VisibleTabs(i)->NormalRect().Top, c->VisibleTabs(0)->NormalRect().Top);
  // Selecting by mouse brings the clicked row down.
  ClickTab(c, 2);
  EXPECT_EQ(c->TabIndex(), 2);
  EXPECT_EQ(Rows(c), (std::vector<int>{1, 1, 2, 2, 0, 0}))
      << "the rows turn: the line after the selected one goes on top";
}

TEST_F(TabRows, ScrollOppositePutsTheRowsAfterTheSelectedOneBelowThePage) {
  auto* c = EqualTabs(6, 100, 250);
  c->SetScrollOpposite(true);
  c->SetTabIndex(2);  // the middle row
  EXPECT_EQ(c->TopRowCount(), 2);
  TRect page;
  c->Painter()->GetPageFrameRect(page);
  for (int i : {0, 1, 2, 3}) EXPECT_LE(c->VisibleTabs(i)->NormalRect().Bottom, page.Top) << i;
  for (int i : {4, 5}) EXPECT_GE(c->VisibleTabs(i)->NormalRect().Top, page.Bottom) << i;
  EXPECT_TRUE(c->VisibleTabs(4)->IsShown());
}

TEST_F(TabRows, RotatedTabsStandAcrossTheLine) {
  auto* c = NewTabs({"a", "longer caption", "b"}, 300, 200);
  c->SetStyle(1);
  c->SetRotate(true);
  Pump();
  EXPECT_TRUE(c->IsVerticalText());
  EXPECT_EQ(c->TextRotation(), 1);
  const int normalHeight = c->Tabs()->TabNormalHeight;
  int widest = 0;
  for (int i = 0; i < 3; ++i) widest = std::max(widest, c->VisibleTabs(i)->NormalWidth());
  // Rotation swaps the two measures: the widest caption sets the height of the row, and the tab
  // height becomes the extent along the line.
  EXPECT_EQ(c->RowHeight(), widest);
  TRect r = c->VisibleTabs(0)->NormalRect();
  EXPECT_EQ(r.Width(), normalHeight) << "along the line a rotated tab is as wide as the tabs are high";
  EXPECT_EQ(r.Height(), widest);
  EXPECT_EQ(c->TabOrientationCode(0), 2);
  // A maximum below the painter's least tab width is raised to it.
  c->SetMaxRotatedTabWidth(10);
  EXPECT_EQ(c->MaxRotatedTabWidth(), c->Painter()->GetMinTabNormalWidth());
  EXPECT_EQ(c->RowHeight(), std::min(widest, c->MaxRotatedTabWidth()));
  // A negative maximum is stored as 0 and is not raised to the painter's least width as 10 was.
  c->SetMaxRotatedTabWidth(-5);
  EXPECT_EQ(c->MaxRotatedTabWidth(), 0);
  c->SetOptions({pcoTopToBottomText});
  EXPECT_EQ(c->TextRotation(), 2);
  EXPECT_TRUE(c->IsReverseOrder());
  EXPECT_GT(c->VisibleTabs(0)->NormalRect().Left, c->VisibleTabs(2)->NormalRect().Left)
      << "top-to-bottom rotated tabs run from the right";
}

TEST_F(TabRows, TabsLieOnTheSideTheirPositionNames) {
  const struct {
    TcxTabPosition position;
    int code;
  } cases[] = {{tpTop, 1}, {tpBottom, 10}, {tpLeft, 4}, {tpRight, 7}};
  for (const auto& t : cases) {
    auto* c = NewTabs({"a", "b"}, 200, 200);
    c->SetStyle(1);
    c->SetTabPosition(t.position);
    Pump();
    TRect tab = c->VisibleTabs(0)->NormalRect();
    TRect page;
    c->Painter()->GetPageFrameRect(page);
    switch (t.position) {
      case tpTop: EXPECT_LE(tab.Bottom, page.Top); break;
      case tpBottom: EXPECT_GE(tab.Top, page.Bottom); break;
      case tpLeft: EXPECT_LE(tab.Right, page.Left); break;
      default: EXPECT_GE(tab.Left, page.Right); break;
    }
    EXPECT_EQ(c->TabOrientationCode(0), t.code) << t.position;
    // The hit test must agree with the layout on each side, so the middle of the tab's rectangle
    // has to lead back to tab 0.
    EXPECT_EQ(c->GetTabAtPoint((tab.Left + tab.Right) / 2, (tab.Top + tab.Bottom) / 2), 0);
  }
}

TEST_F(TabRows, AControlTooSmallForTabsShowsNoneAndRaisesNothing) {
  // 3 pixels are fewer than the 4 a classic control keeps from its line, so no length is left for
  // a tab.
  auto* c = NewTabs({"a", "b"}, 3, 3);
  c->SetStyle(1);
  Pump();
  EXPECT_TRUE(ShownTabs(c).empty());
  EXPECT_TRUE(IsRectEmpty(c->RowsAreaA()));
  EXPECT_TRUE(IsRectEmpty(c->RowsAreaB()));
  // Laying out in several lines must cope with the missing length too.
  c->SetMultiLine(true);
  EXPECT_TRUE(ShownTabs(c).empty());
}

TEST_F(TabRows, HiddenTabsTakeNoPlace) {
  auto* c = NewTabs({"a", "b", "c"});
  c->SetStyle(1);
  int second = c->VisibleTabs(1)->NormalRect().Left;
  c->Tabs()->Tabs(0)->SetVisible(false);
  EXPECT_EQ(c->VisibleTabCount(), 2);
  // VisibleTabs counts visible tabs only, so index 0 is now "b", which has moved left of its old
  // place. Tabs()->Tabs(0) still means the hidden "a".
  EXPECT_LT(c->VisibleTabs(0)->NormalRect().Left, second);
  EXPECT_EQ(c->SelectedVisibleIndex(), 0) << "the hidden selection's place goes to the next tab";
  c->Tabs()->Tabs(0)->SetVisible(true);
  EXPECT_EQ(c->VisibleTabCount(), 3);
}

}  // namespace
