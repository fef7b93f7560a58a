// The navigator's strip: where it sits beside the horizontal scroll bar and what a
// point in it hits.
#include "tableview_fixture.h"
#include "tests/support/pixels.h"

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
    // The buttons' width joins the offset.
    if (c.shown) {
      EXPECT_GT(Info()->NavigatorWidth, 0);
    }
    EXPECT_EQ(bar.Left, plain.Left + c.shift + (c.shown ? Info()->NavigatorWidth : 0));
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

// The view's own navigator over the contact book: its buttons, their states and a
// click on them.
class ViewNavigator : public TTableViewTest {
 protected:
  void SetUp() override {
    TTableViewTest::SetUp();
    LoadContacts(view);
    // Shown before the grid is hosted: laying it out asked the scroll bars for their
    // bounds before they existed and crashed.
    view->TableOptionsView()->SetNavigator(true);
    Host(view);
    view->DataController()->ChangeFocusedRowIndex(0);
    Pump();
  }
  TcxCustomGridTableViewInfo* Info() { return view->GetTableController()->GetViewInfo(); }
  const TcxNavigatorButtonViewInfo* Button(int AIndex) {
    return Info()->NavigatorViewInfo()->FindButton(view->NavigatorButtons()->Buttons(AIndex));
  }
  TPoint ScreenCentre(int AIndex) {
    const TRect r = Button(AIndex)->Bounds;
    return view->GetSite()->ClientToScreen(TPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2));
  }
};

TEST_F(ViewNavigator, TheViewOwnsItsButtonsLinkedToItself) {
  TcxNavigatorControlButtons* buttons = view->NavigatorButtons();
  ASSERT_NE(buttons, nullptr);
  EXPECT_EQ(buttons->ClassType(), TcxNavigatorControlButtons::StaticClass());
  EXPECT_FALSE(buttons->ConfirmDelete());
  EXPECT_EQ(buttons->ButtonCount(), NavigatorButtonCount);
  EXPECT_EQ(InterfaceIdentity(buttons->GetDataLink(NBDI_NEXT)),
            InterfaceIdentity(static_cast<IcxNavigatorDataLink*>(view)));
  EXPECT_EQ(buttons->GetOwner(), view);
  ASSERT_NE(Info()->NavigatorViewInfo(), nullptr);
  // The buttons lie in the strip, right of its left edge and left of the offset.
  TRect buttonsArea;
  Info()->GetNavigatorBounds(buttonsArea);
  ASSERT_NE(Button(NBDI_FIRST), nullptr);
  EXPECT_GE(Button(NBDI_FIRST)->Bounds.Left, buttonsArea.Left);
  EXPECT_LE(Button(NBDI_FIRST)->Bounds.Right, buttonsArea.Right);
}

TEST_F(ViewNavigator, ClickingNextAndLastMovesTheFocusAndTheButtonsFollowIt) {
  EXPECT_FALSE(Button(NBDI_FIRST)->Enabled);
  EXPECT_FALSE(Button(NBDI_PRIOR)->Enabled);
  EXPECT_TRUE(Button(NBDI_NEXT)->Enabled);
  Click(ScreenCentre(NBDI_NEXT));
  Pump();
  EXPECT_EQ(view->DataController()->GetFocusedRowIndex(), 1);
  EXPECT_TRUE(Button(NBDI_PRIOR)->Enabled);
  Click(ScreenCentre(NBDI_LAST));
  Pump();
  EXPECT_EQ(view->DataController()->GetFocusedRowIndex(), tabletest::kContacts - 1);
  EXPECT_FALSE(Button(NBDI_NEXT)->Enabled);
  EXPECT_FALSE(Button(NBDI_LAST)->Enabled);
  EXPECT_TRUE(Button(NBDI_FIRST)->Enabled);
}

TEST_F(ViewNavigator, TheButtonsArePaintedInTheStrip) {
  // A glyph darker than the button face shows in the Next button.
  const TRect r = Button(NBDI_NEXT)->Bounds;
  const int face = testsupport::Luma(ColorToRGB(clBtnFace));
  auto glyphShown = [&] {
    for (int y = r.Top + 2; y < r.Bottom - 2; ++y)
      for (int x = r.Left + 2; x < r.Right - 2; ++x)
        if (testsupport::Luma(testsupport::WindowPixel(view->GetSite()->Handle(), x, y)) < face / 2) return true;
    return false;
  };
  bool shown = false;
  for (int i = 0; i < 50 && !(shown = glyphShown()); ++i) Pump();
  EXPECT_TRUE(shown);
  // The offset kept free between the buttons and the scroll bar is the strip's button face.
  TRect strip, buttons;
  Info()->GetNavigatorSiteBounds(strip);
  Info()->GetNavigatorBounds(buttons);
  ASSERT_GT(strip.Right - buttons.Right, 4);
  EXPECT_EQ(testsupport::WindowPixel(view->GetSite()->Handle(), (buttons.Right + strip.Right) / 2,
                                     (strip.Top + strip.Bottom) / 2),
            ColorToRGB(clBtnFace));
}

}  // namespace
