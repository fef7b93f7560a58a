// The tab strip driven as a user drives it: clicks, keys, accelerators, the scroll, close
// and menu buttons, hot tracking with tab hints, and dragging a tab to a new place.
#include "tabs_fixture.h"

#include "platform/vcl/extctrls.h"
#include "platform/vcl/menus.h"

namespace framedtest {
namespace {

class TabInputTest : public TabTest {
 protected:
  // A shown form with a page control of the given pages and an edit on the first page.
  TRzPageControl* Shown(std::vector<const char*> captions, int w = 320, int h = 180) {
    form_ = NewForm(100, 100, w + 40, h + 80);
    pc_ = MakePages(form_, captions, 10, 10, w, h);
    edit_ = Add<TEdit>(pc_->Pages(0), 10, 10, 100, 21);
    outside_ = Add<TEdit>(form_, 10, h + 20, 100, 21);
    log_.Attach(pc_);
    pc_->SetActivePageIndex(0);
    ShowActive(form_);
    outside_->SetFocus();
    Pump();
    log_.Log.clear();
    return pc_;
  }
  // The screen point inside tab i, away from its slanted ends.
  TPoint TabPoint(int i) {
    TRect r = pc_->TabRect(i);
    return pc_->ClientToScreen(TPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2 + 2));
  }
  void ClickTab(int i) {
    Click(TabPoint(i));
    Pump();
  }
  static void Press(TPoint p) {
    InjectMouseMove(p.X, p.Y);
    InjectMouseButton(VK_LBUTTON, true);
    Pump();
  }
  static void Release() {
    InjectMouseButton(VK_LBUTTON, false);
    Pump();
  }
  TForm* form_ = nullptr;
  TRzPageControl* pc_ = nullptr;
  TEdit* edit_ = nullptr;
  TEdit* outside_ = nullptr;
  TTabEvents log_;
};

TEST_F(TabInputTest, ClickingATabSelectsItsPageInEventOrder) {
  Shown({"One", "Two", "Three"});
  ClickTab(2);
  EXPECT_EQ(log_.Log, (std::vector<std::string>{"changing 2", "change", "page", "click"}));
  EXPECT_EQ(pc_->ActivePage(), pc_->Pages(2));
  EXPECT_TRUE(pc_->Pages(2)->Showing());
  EXPECT_FALSE(pc_->Pages(0)->Showing());
  EXPECT_TRUE(outside_->Focused()) << "another tab is selected without taking the focus";
  // Vetoed: the index and the page stay.
  log_.Log.clear();
  log_.Allow = false;
  ClickTab(1);
  EXPECT_EQ(log_.Log, (std::vector<std::string>{"changing 1"}));
  EXPECT_EQ(pc_->TabIndex(), 2);
  EXPECT_TRUE(pc_->Pages(2)->Showing());
  // The selected tab takes the focus and tells of the click again.
  log_.Log.clear();
  ClickTab(2);
  EXPECT_TRUE(pc_->Focused());
  EXPECT_EQ(log_.Log, (std::vector<std::string>{"click"}));
  // A disabled tab does not take the click.
  log_.Allow = true;
  pc_->Pages(1)->SetTabEnabled(false);
  Pump();
  log_.Log.clear();
  ClickTab(1);
  EXPECT_TRUE(log_.Log.empty());
  EXPECT_EQ(pc_->TabIndex(), 2);
}

TEST_F(TabInputTest, CtrlTabCyclesThePages) {
  Shown({"One", "Two", "Three"});
  edit_->SetFocus();
  Pump();
  auto ctrlTab = [](bool shift) {
    InjectKey(VK_CONTROL, true);
    if (shift) InjectKey(VK_SHIFT, true);
    Key(VK_TAB);
    if (shift) InjectKey(VK_SHIFT, false);
    InjectKey(VK_CONTROL, false);
    Pump();
  };
  ctrlTab(false);
  EXPECT_EQ(pc_->ActivePageIndex(), 1);
  EXPECT_EQ(log_.Log, (std::vector<std::string>{"changing 1", "change", "page"}));
  EXPECT_FALSE(edit_->Focused()) << "the focus left the hidden page";
  ctrlTab(false);
  EXPECT_EQ(pc_->ActivePageIndex(), 2);
  ctrlTab(false);
  EXPECT_EQ(pc_->ActivePageIndex(), 0);
  ctrlTab(true);
  EXPECT_EQ(pc_->ActivePageIndex(), 2);
  ctrlTab(true);
  EXPECT_EQ(pc_->ActivePageIndex(), 1);
  // A page whose tab is hidden is passed over.
  pc_->Pages(2)->SetTabVisible(false);
  ctrlTab(false);
  EXPECT_EQ(pc_->ActivePageIndex(), 0);
  // Outside the page control Ctrl+Tab is the form's.
  outside_->SetFocus();
  Pump();
  ctrlTab(false);
  EXPECT_EQ(pc_->ActivePageIndex(), 0);
}

TEST_F(TabInputTest, AcceleratorSelectsItsTab) {
  Shown({"&General", "&Fields", "&Other"});
  KeyWith(VK_MENU, 'F');
  Pump();
  EXPECT_EQ(pc_->TabIndex(), 1);
  EXPECT_TRUE(pc_->Focused());
  EXPECT_EQ(log_.Log, (std::vector<std::string>{"changing 1", "change", "page", "click"}));
  // The accelerator of a disabled tab does nothing.
  pc_->Pages(2)->SetTabEnabled(false);
  log_.Log.clear();
  KeyWith(VK_MENU, 'O');
  Pump();
  EXPECT_EQ(pc_->TabIndex(), 1);
  EXPECT_TRUE(log_.Log.empty());
}

TEST_F(TabInputTest, ArrowKeysWrapAndSkipDisabledTabs) {
  Shown({"One", "Two", "Three", "Four"});
  pc_->SetFocus();
  pc_->Pages(1)->SetTabEnabled(false);
  Pump();
  Key(VK_RIGHT);
  Pump();
  EXPECT_EQ(pc_->TabIndex(), 2);
  EXPECT_EQ(log_.Log, (std::vector<std::string>{"changing 2", "change", "page", "click"}));
  Key(VK_DOWN);
  Key(VK_RIGHT);
  Pump();
  EXPECT_EQ(pc_->TabIndex(), 0) << "from the last tab to the first";
  Key(VK_LEFT);
  Pump();
  EXPECT_EQ(pc_->TabIndex(), 3);
  Key(VK_HOME);
  Pump();
  EXPECT_EQ(pc_->TabIndex(), 0);
  Key(VK_END);
  Pump();
  EXPECT_EQ(pc_->TabIndex(), 3);
  // Every other tab refused: the selection stays.
  log_.Allow = false;
  Key(VK_RIGHT);
  Key(VK_HOME);
  Pump();
  EXPECT_EQ(pc_->TabIndex(), 3);
  // Tabs on the left run upward: Up goes to the next one.
  log_.Allow = true;
  pc_->SetTabOrientation(toLeft);
  Pump();
  Key(VK_UP);
  Pump();
  EXPECT_EQ(pc_->TabIndex(), 0);
}

TEST_F(TabInputTest, ScrollButtonsMoveTheStripAndTheSelectionComesIntoView) {
  Shown({"First", "Second", "Third", "Fourth", "Fifth", "Sixth", "Seventh"}, 200, 120);
  ASSERT_TRUE(pc_->ScrollNeeded());
  TRzTabScroller* s = pc_->Scroller();
  ASSERT_NE(s, nullptr);
  // At the end of the strip, two button lengths less one long.
  int len = pc_->ScrollButtonLength();
  EXPECT_EQ(s->Width(), 2 * len - 1);
  EXPECT_EQ(s->Left(), pc_->TabAreaRect().Right - 1 - s->Width());
  EXPECT_FALSE(pc_->ScrollHalfEnabled(0)) << "nothing before the first tab";
  EXPECT_TRUE(pc_->ScrollHalfEnabled(1));
  TPoint right = s->ClientToScreen(TPoint(s->Width() - 4, s->Height() / 2));
  TPoint left = s->ClientToScreen(TPoint(3, s->Height() / 2));
  // A click scrolls once, on release.
  Press(right);
  EXPECT_EQ(pc_->FirstShownTab(), 0);
  Release();
  EXPECT_EQ(pc_->FirstShownTab(), 1);
  // Held: after 400 ms, then every 100 ms, and once more at the release.
  Press(right);
  AdvanceClock(399);
  Pump();
  EXPECT_EQ(pc_->FirstShownTab(), 1);
  AdvanceClock(1);
  Pump();
  EXPECT_EQ(pc_->FirstShownTab(), 2);
  AdvanceClock(100);
  Pump();
  EXPECT_EQ(pc_->FirstShownTab(), 3);
  Release();
  int end = pc_->FirstShownTab();
  EXPECT_GE(end, 3);
  EXPECT_TRUE(pc_->TabInView(6));
  EXPECT_FALSE(pc_->ScrollHalfEnabled(1)) << "the last tab is in view";
  Click(left);
  Pump();
  EXPECT_EQ(pc_->FirstShownTab(), end - 1);
  // Selecting a tab out of view scrolls the strip to it.
  pc_->SetActivePageIndex(0);
  EXPECT_EQ(pc_->FirstShownTab(), 0);
  pc_->SetActivePageIndex(6);
  EXPECT_TRUE(pc_->TabInView(6));
  Pump();
  // Wherever it went, a click on the tab hits it.
  ClickTab(5);
  EXPECT_EQ(pc_->TabIndex(), 5);
}

TEST_F(TabInputTest, CloseButtonsRemoveTheSelectedTab) {
  Shown({"One", "Two", "Three"});
  log_.AllowClose = true;
  pc_->SetShowCloseButton(true);
  pc_->SetActivePageIndex(1);
  Pump();
  TRzTabControlCloseButton* b = pc_->CloseButton();
  ASSERT_TRUE(b->Visible());
  Click(CentreOf(b));
  Pump();
  ASSERT_EQ(pc_->PageCount(), 2);
  EXPECT_EQ(pc_->ActivePage()->Caption(), "One");
  // Pressed and released off the button, nothing closes.
  Press(CentreOf(b));
  InjectMouseMove(CentreOf(b).X - 40, CentreOf(b).Y);
  Release();
  EXPECT_EQ(pc_->PageCount(), 2);
  // The close button on the selected tab does the same.
  pc_->SetShowCloseButton(false);
  pc_->SetShowCloseButtonOnActiveTab(true);
  Pump();
  TRzActiveTabCloseButton* a = pc_->ActiveTabCloseButton();
  ASSERT_TRUE(a->Visible());
  TRect tab = pc_->TabRect(0);
  EXPECT_GE(a->Left(), tab.Left);
  EXPECT_LE(a->Left() + a->Width(), tab.Right);
  Click(CentreOf(a));
  Pump();
  EXPECT_EQ(pc_->PageCount(), 1);
  EXPECT_EQ(pc_->ActivePage()->Caption(), "Three");
  // Without a handler neither button closes.
  pc_->OnClose = nullptr;
  Pump();
  Click(CentreOf(a));
  Pump();
  EXPECT_EQ(pc_->PageCount(), 1);
}

TEST_F(TabInputTest, MenuButtonListsTheVisibleTabsSorted) {
  Shown({"Zeta", "Alpha", "Hidden", "Mu"});
  pc_->Pages(2)->SetTabVisible(false);
  pc_->SetShowMenuButton(true);
  pc_->SetActivePageIndex(3);
  Pump();
  TRzTabMenuButton* b = pc_->MenuButton();
  ASSERT_TRUE(b->Visible());
  std::vector<std::string> shown;
  std::vector<bool> checked;
  TPoint at;
  Script({[&] {
    TMenuItem* items = b->Menu()->Items();
    for (int i = 0; i < items->Count(); ++i) {
      shown.push_back(items->Items(i)->Caption());
      checked.push_back(items->Items(i)->Checked());
    }
    at = b->Menu()->PopupPoint();
    // Choosing "Alpha" selects its tab.
    items->Items(0)->Click();
    b->Menu()->CloseMenu();
  }});
  Click(CentreOf(b));
  Pump();
  EXPECT_EQ(shown, (std::vector<std::string>{"Alpha", "Mu", "Zeta"}));
  EXPECT_EQ(checked, (std::vector<bool>{false, true, false}));
  EXPECT_EQ(at, b->ClientToScreen(TPoint(b->Width() - 1, b->Height())));
  EXPECT_EQ(pc_->TabIndex(), 1);
  // Unsorted, the tab order.
  pc_->SetSortTabMenu(false);
  b->BuildMenu();
  EXPECT_EQ(std::string(b->Menu()->Items()->Items(0)->Caption()), "Zeta");
}

TEST_F(TabInputTest, HotTrackingAndTabHints) {
  Shown({"One", "Two", "Three"});
  pc_->SetHint("own hint");
  pc_->Pages(1)->SetHint("the second tab");
  pc_->SetTabHints(true);
  Pump();
  MoveMouse(TabPoint(1));
  EXPECT_EQ(pc_->HotTab(), 1);
  EXPECT_TRUE(pc_->HotTrackTimerRunning());
  EXPECT_EQ(pc_->Hint(), "the second tab");
  // Empty strip space has no hint; the page shows the control's own.
  TRect area = pc_->TabAreaRect();
  MoveMouse(pc_->ClientToScreen(TPoint(area.Right - 5, area.Bottom - 3)));
  EXPECT_EQ(pc_->HotTab(), -1);
  EXPECT_FALSE(pc_->HotTrackTimerRunning());
  EXPECT_EQ(pc_->Hint(), "");
  // Leaving the control (here onto its page) ends the tab hints.
  MoveMouse(pc_->ClientToScreen(TPoint(150, 120)));
  EXPECT_EQ(pc_->Hint(), "own hint");
  // The timer ends hot tracking once the cursor has left without a move seen here.
  MoveMouse(TabPoint(0));
  EXPECT_EQ(pc_->HotTab(), 0);
  MoveMouse(outside_->ClientToScreen(TPoint(5, 5)));
  AdvanceClock(60);
  Pump();
  EXPECT_EQ(pc_->HotTab(), -1);
  EXPECT_EQ(pc_->Hint(), "own hint");
}

TEST_F(TabInputTest, DraggingATabMovesItsPage) {
  Shown({"One", "Two", "Three", "Four"});
  pc_->SetAllowTabDragging(true);
  Pump();
  // Dragged onto itself: no marker.
  Press(TabPoint(0));
  MoveMouse(TPoint(TabPoint(0).X + 2, TabPoint(0).Y));
  EXPECT_FALSE(Application->DragStarted()) << "not before the mouse has moved past the threshold";
  MoveMouse(TPoint(TabPoint(0).X + 9, TabPoint(0).Y));
  EXPECT_TRUE(Application->DragStarted());
  EXPECT_FALSE(pc_->DragIndicatorShown());
  // Over another tab the marker shows where the page will go.
  MoveMouse(TabPoint(2));
  EXPECT_TRUE(pc_->DragIndicatorShown());
  EXPECT_EQ(pc_->DragIndicatorRect(), pc_->DragIndicatorRectFor(2));
  TRect t2 = pc_->TabRect(2);
  EXPECT_EQ(pc_->DragIndicatorRect(), TRect(t2.Right - 7 - pc_->FixedDimension() / 2, t2.Top - 2,
                                            t2.Right + 8 - pc_->FixedDimension() / 2, t2.Top + 6));
  Release();
  EXPECT_FALSE(Application->DragStarted());
  EXPECT_FALSE(pc_->DragIndicatorShown());
  // The press told of the click on the selected tab; the move renumbers the tabs.
  EXPECT_EQ(log_.Log, (std::vector<std::string>{"click", "change", "page", "order 0>2"}));
  EXPECT_EQ(pc_->Pages(2)->Caption(), "One");
  EXPECT_EQ(pc_->ActivePage()->Caption(), "One");
  EXPECT_EQ(pc_->TabIndex(), 2);
  // A tab the handler refuses does not start a drag.
  struct Refuse : TObject {
    void Dragging(TObject*, int, bool& allow) { allow = false; }
  } refuse;
  pc_->OnTabDragging = TRzTabDragEvent(&refuse, &Refuse::Dragging);
  Press(TabPoint(1));
  MoveMouse(TabPoint(3));
  EXPECT_FALSE(Application->DragStarted());
  Release();
}

TEST_F(TabInputTest, DraggingPastTheStripScrollsIt) {
  Shown({"First", "Second", "Third", "Fourth", "Fifth", "Sixth", "Seventh"}, 200, 120);
  pc_->SetAllowTabDragging(true);
  Pump();
  ASSERT_TRUE(pc_->ScrollNeeded());
  Press(TabPoint(0));
  MoveMouse(TPoint(TabPoint(0).X + 2, TabPoint(0).Y));
  MoveMouse(TPoint(TabPoint(0).X + 9, TabPoint(0).Y));
  // Off the tabs the timer starts; beyond the strip's end it scrolls, first after 400 ms.
  MoveMouse(pc_->ClientToScreen(TPoint(100, pc_->Height() - 2)));
  ASSERT_NE(pc_->DragScrollTimer(), nullptr);
  EXPECT_TRUE(pc_->DragScrollTimer()->Enabled());
  MoveMouse(pc_->ClientToScreen(TPoint(pc_->Width() + 10, pc_->TabRect(0).Top + 5)));
  AdvanceClock(399);
  Pump();
  EXPECT_EQ(pc_->FirstShownTab(), 0);
  AdvanceClock(1);
  Pump();
  EXPECT_EQ(pc_->FirstShownTab(), 1);
  AdvanceClock(300);
  Pump();
  EXPECT_EQ(pc_->FirstShownTab(), 2);
  Key(VK_ESCAPE);
  Pump();
  EXPECT_FALSE(Application->DragStarted());
  AdvanceClock(300);
  Pump();
  EXPECT_EQ(pc_->FirstShownTab(), 2) << "a cancelled drag scrolls no more";
  Release();
}

TEST_F(TabInputTest, PagesTellWhenTheyShowAndHide) {
  Shown({"One", "Two"});
  struct Pages : TObject {
    std::vector<std::string> Log;
    void Show(TObject* s) { Log.push_back("show " + static_cast<TControl*>(s)->Caption()); }
    void Hide(TObject* s) {
      Log.push_back("hide " + static_cast<TControl*>(s)->Caption());
      throw Exception("hide failed");
    }
    void Error(TObject*, Exception* e) { Log.push_back("error " + e->Message()); }
  } pages;
  for (int i = 0; i < 2; ++i) {
    pc_->Pages(i)->OnShow = TNotifyEvent(&pages, &Pages::Show);
    pc_->Pages(i)->OnHide = TNotifyEvent(&pages, &Pages::Hide);
  }
  Application->OnException = TExceptionEvent(&pages, &Pages::Error);
  ClickTab(1);
  // The failing handler is reported by the application and the switch goes on.
  EXPECT_EQ(pages.Log, (std::vector<std::string>{"show Two", "hide One", "error hide failed"}));
  EXPECT_EQ(pc_->ActivePageIndex(), 1);
  EXPECT_TRUE(pc_->Pages(1)->Showing());
  Application->OnException = nullptr;
}

}  // namespace
}  // namespace framedtest
