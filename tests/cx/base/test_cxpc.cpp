// The tab control: tabs and their lists, selection by mouse, keys and the go dialog,
// navigator buttons and scrolling on the clock, styles from the look and feel.
#include "cx/base/cxLookAndFeels.h"
#include "cx/base/cxPCGoDialog.h"
#include "cxpc_fixture.h"
#include "platform/vcl/menus.h"
#include "tests/support/errors.h"

#include <gtest/gtest.h>

namespace {

using cxtest::TTabsTest;
using testsupport::ErrorOf;

class TabControl : public TTabsTest {};

// ---------------------------------------------------------------------------------
// Tabs and their lists

TEST_F(TabControl, ANewControlHasNoTabsAndTheFirstTabSelectsItselfQuietly) {
  auto* c = NewTabs({});
  EXPECT_EQ(c->Width(), 300);
  EXPECT_EQ(c->TabIndex(), -1);
  EXPECT_EQ(c->Tabs()->Count(), 0);
  int changing = 0, changed = 0;
  // The handlers are attached before the first Add so that an event fired by it would be counted.
  // The click further down shows that they do work.
  c->OnChanging = [&](TObject*, bool&) { ++changing; };
  c->OnChange = [&](TObject*) { ++changed; };
  c->Tabs()->Add("First");
  EXPECT_EQ(c->TabIndex(), 0);
  c->Tabs()->Add("Second");
  EXPECT_EQ(c->TabIndex(), 0);
  // Neither counter can go below zero, so a sum of zero means that both are zero.
  EXPECT_EQ(changing + changed, 0) << "the first tab is selected without events";
  ClickTab(c, 1);
  EXPECT_EQ(c->TabIndex(), 1);
  EXPECT_EQ(changing, 1);
  EXPECT_EQ(changed, 1);
}

// A plain delete, as C++ code writes it, skipped what Free does first: the control stayed
// in its parent's and owner's lists and the message loop repainted it for ever.
TEST_F(TabControl, AControlFreedWithDeleteLeavesItsFormAndTheLoopSettles) {
  // The counts are taken before the two controls exist, so they come out equal again only if both
  // controls have left the form's lists.
  const int controls = form->ControlCount(), components = form->ComponentCount();
  auto* c = NewTabs({"One", "Two", "Three"});
  // Held through a base class pointer, so the second delete also covers destruction through
  // TControl.
  TControl* asControl = NewTabs({"Four"}, 200, 60, 10, 170);
  ClickTab(c, 1);
  delete c;
  delete asControl;
  Pump();
  EXPECT_EQ(form->ControlCount(), controls);
  EXPECT_EQ(form->ComponentCount(), components);
  // A repaint goes through the form's children, so a deleted control still listed there would be
  // touched now.
  form->Repaint();
  Pump();
}

TEST_F(TabControl, CaptionsAreShownWithoutAcceleratorMarks) {
  // A doubled mark stands for one real ampersand, a single mark before a character is dropped, and
  // a mark at the very end shows as an underscore. "&&&x" therefore gives "&" from the first two
  // and drops the third, and "A&&B&" becomes "A&B_".
  const std::pair<const char*, const char*> cases[] = {{"A&&B&", "A&B_"}, {"&File", "File"}, {"plain", "plain"},
                                                       {"&", "_"},        {"", ""},          {"&&&x", "&x"}};
  for (const auto& [caption, shown] : cases) EXPECT_EQ(cxPCDisplayCaption(caption), shown) << caption;
  auto* c = NewTabs({"A&&B&"});
  EXPECT_EQ(c->Tabs()->Tabs(0)->DisplayCaption(), "A&B_");
}

TEST_F(TabControl, IndexErrorsNameTheListAndTheOperation) {
  auto* c = NewTabs({"a", "b", "c"});
  // Hiding the middle tab makes the two ranges differ: tab indexes run from 0 to 2, visible
  // indexes from 0 to 1. That is why 2 is a bad index for VisibleTabs below although a third tab
  // exists.
  c->Tabs()->Tabs(1)->SetVisible(false);
  TcxTabs* tabs = c->Tabs();
  EXPECT_EQ(ErrorOf([&] { tabs->Tabs(3); }), "TcxTabs.GetTab: Tab's index (3) out of bounds");
  EXPECT_EQ(ErrorOf([&] { tabs->Strings(-1); }), "TcxTabs.Get: Tab's index (-1) out of bounds");
  EXPECT_EQ(ErrorOf([&] { tabs->Insert(4, "x"); }), "TcxTabs.Insert: Tab's index (4) out of bounds");
  EXPECT_EQ(ErrorOf([&] { tabs->Delete(3); }), "TcxTabs.Delete: Tab's index (3) out of bounds");
  EXPECT_EQ(ErrorOf([&] { tabs->VisibleTabs(2); }),
            "TcxTabs.GetVisibleTab: TabVisibleIndex (2) must be between 0 and 1");
  EXPECT_EQ(ErrorOf([&] { c->VisibleTabList()->GetTab(5); }),
            "TcxVisibleTabList.GetTab: TabVisibleIndex (5) must be between 0 and 1");
  // With the last visible tabs hidden there is no range to report, so the same call gives a
  // different message.
  tabs->Tabs(0)->SetVisible(false);
  tabs->Tabs(2)->SetVisible(false);
  EXPECT_EQ(ErrorOf([&] { c->VisibleTabList()->GetTab(0); }), "TcxVisibleTabList.GetTab: There are no visible tabs");
  EXPECT_EQ(tabs->Count(), 3) << "nothing was lost by the errors";
}

TEST_F(TabControl, AMovedTabKeepsWhatItHoldsAndTheSelectionStaysWithIt) {
  // A move was a delete and an insert: the tab came back enabled, visible, unhighlighted,
  // with the image of its new index, and the selection moved to another tab.
  auto* c = NewTabs({"a", "b", "c", "d"});
  TcxTab* b = c->Tabs()->Tabs(1);
  // The settings differ from those of a new tab, and image 7 matches no index here, so a tab made
  // anew by the move would be noticed.
  b->SetEnabled(false);
  b->SetHighlighted(true);
  b->SetImageIndex(7);
  TObject data;
  c->Tabs()->SetObjects(1, &data);
  c->SetTabIndex(2);
  // The order a, b, c, d becomes a, c, d, b. The selected tab c slides from index 2 to 1, so
  // TabIndex has to change for the selection to stay on it.
  c->Tabs()->Move(1, 3);
  EXPECT_EQ(c->Tabs()->ToVector(), (std::vector<AnsiString>{"a", "c", "d", "b"}));
  TcxTab* moved = c->Tabs()->Tabs(3);
  // Compares pointers: the move must keep the tab object itself, so that references held elsewhere
  // remain good.
  EXPECT_EQ(moved, b);
  EXPECT_FALSE(moved->Enabled());
  EXPECT_TRUE(moved->Highlighted());
  EXPECT_EQ(moved->RealImageIndex(), 7);
  EXPECT_EQ(c->Tabs()->Objects(3), &data);
  EXPECT_EQ(moved->Index(), 3);
  EXPECT_EQ(c->Tabs()->Strings(c->TabIndex()), "c") << "the selected tab is still selected";
}

TEST_F(TabControl, SelectedHoldsOneTabWithTabsAndSeveralWithButtons) {
  auto* c = NewTabs({"a", "b", "c"});
  // Style 1 draws tabs and style 2 buttons. The first allows one selected tab, the one TabIndex
  // names; the second allows several.
  c->SetStyle(1);
  c->Tabs()->Tabs(1)->SetSelected(true);
  EXPECT_FALSE(c->Tabs()->Tabs(1)->Selected()) << "ignored: not the TabIndex tab";
  c->Tabs()->Tabs(0)->SetSelected(true);
  EXPECT_TRUE(c->Tabs()->Tabs(0)->Selected());
  c->SetStyle(2);
  c->Tabs()->Tabs(2)->SetSelected(true);
  EXPECT_TRUE(c->Tabs()->Tabs(2)->Selected());
  EXPECT_TRUE(c->IsMultiSelect()) << "a second selected tab switches multi-select on";
  // Ctrl and a click toggle a tab; on the TabIndex tab they select nothing.
  MoveTo(TabPoint(c, 1));
  // Ctrl stays down through the next three clicks. The first two switch tab 1 on and off again;
  // the third hits tab 0, which TabIndex names, and so leaves TabIndex at -1.
  InjectKey(VK_CONTROL, true);
  Press();
  Release();
  EXPECT_TRUE(c->Tabs()->Tabs(1)->Selected());
  ClickTab(c, 1);
  EXPECT_FALSE(c->Tabs()->Tabs(1)->Selected());
  ClickTab(c, 0);
  // The injected key stays down until it is released, and later input would count as Ctrl input.
  InjectKey(VK_CONTROL, false);
  Pump();
  EXPECT_EQ(c->TabIndex(), -1);
}

TEST_F(TabControl, ARefusedChangeLeavesSelectionAndFocusMarkAlone) {
  auto* c = NewTabs({"a", "b", "c"});
  c->SetStyle(2);
  c->SetTabIndex(0);
  c->Tabs()->Tabs(0)->SetSelected(true);
  c->SetFocus();
  Key(VK_RIGHT);  // the buttons' arrows move the focus mark only
  Pump();
  // The mark starts from the selected tab 0, so one step to the right puts it on tab 1. The checks
  // below rely on this place.
  ASSERT_EQ(c->FocusedTab(), 1);
  // The veto is installed only now, because the selection made above has to succeed. It is then
  // tried in both ways, by a click on tab 2 and by setting index 1.
  c->OnChanging = [](TObject*, bool& Allow) { Allow = false; };
  ClickTab(c, 2);
  c->SetTabIndex(1);
  EXPECT_EQ(c->TabIndex(), 0);
  EXPECT_TRUE(c->Tabs()->Tabs(0)->Selected());
  // A successful selection clears the mark to -1, so finding it still on tab 1 shows that the
  // refused change stopped before touching it.
  EXPECT_EQ(c->FocusedTab(), 1);
}

TEST_F(TabControl, OutOfRangeTabIndexesAreIgnored) {
  auto* c = NewTabs({"a", "b"});
  // With two tabs, -2 and 2 lie just outside the accepted range of -1 to 1. Such values are
  // dropped without an error.
  for (int v : {-2, 2, 100}) {
    c->SetTabIndex(v);
    EXPECT_EQ(c->TabIndex(), 0) << v;
  }
  // -1 is a valid value and means that no tab is selected; the visible index follows it.
  c->SetTabIndex(-1);
  EXPECT_EQ(c->TabIndex(), -1);
  EXPECT_EQ(c->SelectedVisibleIndex(), -1);
}

TEST_F(TabControl, DeletingTheLastTabLeavesTabIndexToTheLayout) {
  auto* c = NewTabs({"a", "b", "c"});
  c->SetTabIndex(2);
  c->Tabs()->Delete(2);
  EXPECT_EQ(c->TabIndex(), 1) << "lowered to the tab count less one";
}

// ---------------------------------------------------------------------------------
// Styles

TEST_F(TabControl, TheStyleFollowsTheLookAndFeelUntilOneIsChosen) {
  auto* c = NewTabs({"a"});
  EXPECT_EQ(c->Style(), 0);
  EXPECT_EQ(c->Painter()->ClassType(), TcxPCFlatPainter::StaticClass()) << "ultra-flat by default";
  // An unknown style is refused as a whole: neither the stored style nor the painter changes.
  c->SetStyle(4);  // no painter has it
  EXPECT_EQ(c->Style(), 0);
  EXPECT_EQ(c->Painter()->ClassType(), TcxPCFlatPainter::StaticClass());
  c->SetStyle(1);
  EXPECT_EQ(c->Style(), 1);
  EXPECT_EQ(c->Painter()->ClassType(), TcxPCTabsPainter::StaticClass());
  c->LookAndFeel()->SetKind(lfFlat);
  EXPECT_EQ(c->Painter()->ClassType(), TcxPCTabsPainter::StaticClass()) << "a chosen style stays";
  c->SetStyle(0);
  // Style 0 hands the choice back to the look and feel, which picks up the flat kind that was set
  // while style 1 was holding it off.
  EXPECT_EQ(c->Painter()->ClassType(), TcxPCFlatPainter::StaticClass());
  // The standard kind uses the same painter class as style 1, yet Style still answers 0, since the
  // painter was derived and not chosen.
  c->LookAndFeel()->SetKind(lfStandard);
  EXPECT_EQ(c->Painter()->ClassType(), TcxPCTabsPainter::StaticClass());
  EXPECT_EQ(c->Style(), 0);
  c->LookAndFeel()->SetKind(lfOffice11);
  EXPECT_EQ(c->Painter()->ClassType(), TcxPCFlatPainter::StaticClass());
}

TEST_F(TabControl, TheHotTrackColourIsTheSystemsHotLight) {
  // The version test gave blue on every system after Windows 2000 and XP.
  EXPECT_EQ(cxPCHotTrackColor(), static_cast<TColor>(GetSysColor(COLOR_HOTLIGHT)));
}

// ---------------------------------------------------------------------------------
// Mouse

TEST_F(TabControl, AClickSelectsAnEnabledTabAndADisabledOneNothing) {
  auto* c = NewTabs({"a", "b", "c"});
  c->Tabs()->Tabs(2)->SetEnabled(false);
  ClickTab(c, 1);
  EXPECT_EQ(c->TabIndex(), 1);
  ClickTab(c, 2);
  EXPECT_EQ(c->TabIndex(), 1);
}

TEST_F(TabControl, ButtonTabsAreSelectedOnRelease) {
  auto* c = NewTabs({"a", "b", "c"});
  c->SetStyle(2);
  MoveTo(TabPoint(c, 1));
  Press();
  // With button tabs the press is merely recorded in PressedTab; TabIndex waits for the release.
  EXPECT_EQ(c->PressedTab(), 1);
  EXPECT_EQ(c->TabIndex(), 0);
  Release();
  EXPECT_EQ(c->TabIndex(), 1);
  // Pressed, moved off and released elsewhere: nothing.
  MoveTo(TabPoint(c, 2));
  Press();
  // Moving off the tab clears PressedTab, so the release that follows has nothing to select and
  // TabIndex stays 1.
  MoveTo(c->ClientToScreen(TPoint(150, 120)));
  EXPECT_EQ(c->PressedTab(), -1);
  Release();
  EXPECT_EQ(c->TabIndex(), 1);
}

TEST_F(TabControl, HotTrackingFollowsTheMouseOverEnabledTabs) {
  auto* c = NewTabs({"a", "b", "c"});
  c->Tabs()->Tabs(2)->SetEnabled(false);
  MoveTo(TabPoint(c, 1));
  EXPECT_EQ(c->HotTab(), -1) << "off without HotTrack";
  c->SetHotTrack(true);
  // The pointer is already resting on tab 1, so it goes to tab 0 first to make the next line a
  // real move.
  MoveTo(TabPoint(c, 0));
  MoveTo(TabPoint(c, 1));
  EXPECT_EQ(c->HotTab(), 1);
  MoveTo(TabPoint(c, 2));
  EXPECT_EQ(c->HotTab(), -1);
  MoveTo(TPoint(5, 5));
  EXPECT_EQ(c->HotTab(), -1);
}

TEST_F(TabControl, TheWheelOverTheTabsScrollsThem) {
  auto* c = NewTabs({"One", "Two", "Three", "Four", "Five", "Six", "Seven", "Eight", "Nine"}, 200);
  ASSERT_EQ(c->FirstVisibleTab(), 0);
  TPoint p = TabPoint(c, 0);
  MoveTo(p);
  // The wheel message carries the signed distance in the high word of wParam and the pointer's
  // place in screen coordinates. One notch of -120 scrolls one tab forward, from 0 to 1, and +120
  // takes it back.
  PostMessageA(c->Handle(), WM_MOUSEWHEEL, MAKEWPARAM(0, -120), MAKELPARAM(p.X, p.Y));
  Pump();
  EXPECT_EQ(c->FirstVisibleTab(), 1);
  PostMessageA(c->Handle(), WM_MOUSEWHEEL, MAKEWPARAM(0, 120), MAKELPARAM(p.X, p.Y));
  Pump();
  EXPECT_EQ(c->FirstVisibleTab(), 0);
}

// ---------------------------------------------------------------------------------
// Navigator buttons

TEST_F(TabControl, AHeldArrowScrollsAtOnceThenAfter300ThenEvery150Ms) {
  auto* c = NewTabs({"One", "Two", "Three", "Four", "Five", "Six", "Seven", "Eight", "Nine", "Ten", "Eleven"}, 180);
  ASSERT_TRUE(c->NavigatorButtons().Contains(nbBottomRight));
  EXPECT_EQ(c->NavigatorButtonState(nbTopLeft), nbsDisabled) << "nothing before the first tab";
  MoveTo(ButtonPoint(c, nbBottomRight));
  Press();
  EXPECT_EQ(c->FirstVisibleTab(), 1) << "once at the press";
  EXPECT_EQ(c->NavigatorButtonState(nbBottomRight), nbsPressed);
  // The waits stop one millisecond short of each step: 299 and 1 make the first delay of 300, then
  // 149 and 1 make the repeat of 150. Checking on both sides of the limit catches a timer that
  // runs early as well as one that runs late.
  Wait(299);
  EXPECT_EQ(c->FirstVisibleTab(), 1);
  Wait(1);
  EXPECT_EQ(c->FirstVisibleTab(), 2) << "after 300 ms";
  Wait(149);
  EXPECT_EQ(c->FirstVisibleTab(), 2);
  Wait(1);
  EXPECT_EQ(c->FirstVisibleTab(), 3) << "then every 150 ms";
  Wait(150);
  EXPECT_EQ(c->FirstVisibleTab(), 4);
  Release();
  // A repeat still running would have scrolled four more tabs in these 600 ms.
  Wait(600);
  EXPECT_EQ(c->FirstVisibleTab(), 4) << "the release stops it";
  EXPECT_EQ(c->NavigatorButtonState(nbTopLeft), nbsNormal);
  // Held to the end, the arrow disables itself and the timer stops.
  MoveTo(ButtonPoint(c, nbBottomRight));
  Press();
  // Twenty waits of 150 ms are more than enough: scrolling resumes at tab 4, and the last of the
  // eleven tabs has index 10.
  for (int i = 0; i < 20; ++i) Wait(150);
  Release();
  EXPECT_EQ(c->NavigatorButtonState(nbBottomRight), nbsDisabled);
  EXPECT_EQ(c->LastVisibleTab(), c->VisibleTabCount() - 1);
  EXPECT_FALSE(c->ScrollTimer()->Enabled());
  // A disabled arrow does not react to the mouse.
  int first = c->FirstVisibleTab();
  ClickAt(ButtonPoint(c, nbBottomRight));
  EXPECT_EQ(c->FirstVisibleTab(), first);
  ClickAt(ButtonPoint(c, nbTopLeft));
  EXPECT_EQ(c->FirstVisibleTab(), first - 1);
}

TEST_F(TabControl, LeavingAPressedArrowStopsTheRepeat) {
  auto* c = NewTabs({"One", "Two", "Three", "Four", "Five", "Six", "Seven", "Eight", "Nine", "Ten"}, 180);
  MoveTo(ButtonPoint(c, nbBottomRight));
  Press();
  // The mouse button is still held, but the pointer is no longer over the arrow. The one scroll
  // made at the press remains; the wait of 1000 ms would otherwise bring several more.
  MoveTo(TabPoint(c, c->FirstVisibleTab()));
  EXPECT_EQ(c->NavigatorButtonState(nbBottomRight), nbsNormal);
  Wait(1000);
  EXPECT_EQ(c->FirstVisibleTab(), 1);
  Release();
}

TEST_F(TabControl, TheNavigatorButtonsTheOptionsAsk) {
  const std::vector<const char*> many{"One", "Two", "Three", "Four", "Five", "Six", "Seven", "Eight", "Nine"};
  // pcoNoArrows takes effect only together with pcoGoDialog: the last row drops the arrows because
  // the go button still reaches the tabs, while the second row keeps them.
  const struct {
    TcxPCOptions options;
    TcxPCNavigatorButtons buttons;
  } cases[] = {
      {{}, {nbTopLeft, nbBottomRight}},
      {{pcoNoArrows}, {nbTopLeft, nbBottomRight}},
      {{pcoGoDialog}, {nbTopLeft, nbBottomRight, nbGoDialog}},
      {{pcoGoDialog, pcoNoArrows}, {nbGoDialog}},
  };
  for (const auto& t : cases) {
    auto* c = NewTabs(many, 200);
    c->SetOptions(t.options);
    EXPECT_EQ(c->NavigatorButtons(), t.buttons) << t.options.Mask();
    auto* few = NewTabs({"a", "b"}, 200);
    few->SetOptions(t.options);
    EXPECT_TRUE(few->NavigatorButtons().Empty()) << "all tabs fit: no buttons";
  }
}

TEST_F(TabControl, AnEnlargedControlBringsBackTheTabsScrolledAway) {
  auto* c = NewTabs({"One", "Two", "Three", "Four", "Five", "Six", "Seven"}, 200);
  c->ScrollTabs(4);
  // The position reached is read back instead of being taken as 4, since the checks need only that
  // some tabs were scrolled away.
  int scrolled = c->FirstVisibleTab();
  ASSERT_GT(scrolled, 0);
  c->SetWidth(280);
  Pump();
  EXPECT_LT(c->FirstVisibleTab(), scrolled);
  EXPECT_TRUE(c->LastTabFullyShown());
  EXPECT_EQ(c->LastVisibleTab(), 6);
  // One tab further back would not let the last one show whole.
  int first = c->FirstVisibleTab();
  // Adds up the tabs from one before the first visible to the end. A sum longer than the line
  // proves that the control went back as far as it could while still showing the last tab whole.
  // With the first tab at 0 there is nothing further back to measure.
  if (first > 0) {
    int length = 0;
    for (int i = first - 1; i < c->VisibleTabCount(); ++i) length += c->VisibleTabs(i)->NormalWidth();
    EXPECT_GT(length, c->TabsContainerInfo().LineLength);
  }
  c->SetWidth(600);
  Pump();
  EXPECT_EQ(c->FirstVisibleTab(), 0);
  EXPECT_TRUE(c->NavigatorButtons().Empty());
}

// ---------------------------------------------------------------------------------
// Keys

TEST_F(TabControl, ArrowsHomeEndAndCtrlTabStepOverDisabledTabs) {
  auto* c = NewTabs({"a", "b", "c", "d"});
  c->Tabs()->Tabs(1)->SetEnabled(false);
  c->SetFocus();
  Pump();
  // The steps run in sequence, each starting where the one before ended; a modifier of 0 means
  // none. With tab 1 disabled, Right goes from 0 to 2, then to 3 and stays there, whereas Ctrl+Tab
  // goes from 3 round to 0.
  const struct {
    int modifier;
    int key;
    int expected;
  } steps[] = {
      {0, VK_RIGHT, 2},        {0, VK_RIGHT, 3},        {0, VK_RIGHT, 3},  // no wrap
      {0, VK_LEFT, 2},         {0, VK_LEFT, 0},                            // over the disabled tab
      {0, VK_END, 3},          {0, VK_HOME, 0},         {0, VK_UP, 0},
      {VK_CONTROL, VK_TAB, 2}, {VK_CONTROL, VK_TAB, 3}, {VK_CONTROL, VK_TAB, 0},  // wraps
  };
  for (const auto& s : steps) {
    if (s.modifier) KeyWith(s.modifier, s.key);
    else Key(s.key);
    Pump();
    EXPECT_EQ(c->TabIndex(), s.expected) << "key " << s.key;
  }
  KeyWith(VK_SHIFT, VK_TAB);  // plain Tab leaves the control alone
  Pump();
  EXPECT_EQ(c->TabIndex(), 0);
}

TEST_F(TabControl, VerticalTabsReadFromBelowStepUpwardsWithTheRightArrow) {
  auto* c = NewTabs({"a", "b", "c"}, 200, 200);
  c->SetTabPosition(tpLeft);
  // The expectations below hold only for reversed order, so the test stops here if the control
  // does not report it.
  ASSERT_TRUE(c->IsReverseOrder());
  c->SetFocus();
  // Tab 0 is selected, and Down steps back in tab order. Nothing lies before tab 0, so the
  // selection stays.
  Key(VK_DOWN);
  Pump();
  EXPECT_EQ(c->TabIndex(), 0) << "down is back in the tab order, visually towards the first tab";
  Key(VK_UP);
  Pump();
  EXPECT_EQ(c->TabIndex(), 1);
  Key(VK_HOME);
  Pump();
  EXPECT_EQ(c->TabIndex(), 2) << "the visually first tab is the last";
}

TEST_F(TabControl, ButtonTabsMoveAFocusMarkThatEnterSelects) {
  auto* c = NewTabs({"a", "b", "c"});
  c->SetStyle(3);
  c->SetFocus();
  // The two presses carry the mark from the selected tab 0 to tab 2 while TabIndex stays 0. Enter
  // then selects the marked tab and clears the mark.
  Key(VK_RIGHT);
  Key(VK_RIGHT);
  Pump();
  EXPECT_EQ(c->FocusedTab(), 2);
  EXPECT_EQ(c->TabIndex(), 0);
  Key(VK_RETURN);
  Pump();
  EXPECT_EQ(c->TabIndex(), 2);
  EXPECT_EQ(c->FocusedTab(), -1);
  Key(VK_SPACE);
  Pump();
  EXPECT_EQ(c->TabIndex(), 2) << "no mark: Space does nothing";
}

TEST_F(TabControl, AnAcceleratorSelectsItsTab) {
  auto* c = NewTabs({"&Alpha", "&Beta", "Gam&ma"});
  c->Tabs()->Tabs(1)->SetEnabled(false);
  // The message returns 1 when the control takes the character and 0 when it does not. A capital M
  // finds the small m marked in "Gam&ma", so case does not matter.
  EXPECT_EQ(c->Perform(CM_DIALOGCHAR, 'M', 0), 1);
  EXPECT_EQ(c->TabIndex(), 2);
  EXPECT_EQ(c->Perform(CM_DIALOGCHAR, 'B', 0), 0) << "a disabled tab's accelerator is not taken";
  EXPECT_EQ(c->TabIndex(), 2);
  // Here the key goes in as real input with Alt held, so the way from the keyboard to the
  // accelerator is covered too.
  KeyWith(VK_MENU, 'A');
  Pump();
  EXPECT_EQ(c->TabIndex(), 0);
}

// ---------------------------------------------------------------------------------
// The go dialog

class GoDialog : public TTabsTest {
 protected:
  // Presses and releases the go button; the menu's loop runs the steps, then chooses the
  // item with the caption.
  void ChooseFromGoMenu(TcxCustomTabControl* c, const char* ACaption, std::vector<AnsiString>* AItems = nullptr) {
    MoveTo(ButtonPoint(c, nbGoDialog));
    Press();
    InjectMouseButton(VK_LBUTTON, false);
    // The script must be in place before the pump, because the open menu runs a loop of its own
    // inside it. The lambda holds the parameters by reference, which works since it runs before
    // this method returns.
    Script({[&] {
      TPopupMenu* menu = ActivePopupMenu();
      ASSERT_NE(menu, nullptr);
      EXPECT_TRUE(c->IsMenuActive());
      // The captions are collected in a pass of their own, because the loop that chooses an item
      // returns at the first match.
      if (AItems)
        for (int i = 0; i < menu->Items()->Count(); ++i) AItems->push_back(menu->Items()->Items(i)->Caption());
      for (int i = 0; i < menu->Items()->Count(); ++i) {
        TMenuItem* item = menu->Items()->Items(i);
        if (item->Caption() != ACaption) continue;
        TRect r;
        ASSERT_TRUE(GetPopupItemScreenRect(item, r));
        InjectMouseMove((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
        InjectMouseButton(VK_LBUTTON, true);
        InjectMouseButton(VK_LBUTTON, false);
        return;
      }
      ADD_FAILURE() << "no item " << ACaption;
      // With no item to click, the menu has to be closed here, or its loop would go on waiting for
      // a choice.
      menu->CloseMenu();
    }});
    Pump();
  }
};

TEST_F(GoDialog, TheMenuListsTheEnabledTabsSortedAndSelectsTheChosenOne) {
  auto* c = NewTabs({"Kilo", "Alpha", "&Mike", "Echo", "Bravo", "Zulu", "Charlie", "Delta"}, 200);
  c->SetOptions({pcoGoDialog, pcoSort});
  // A hidden and a disabled tab are both left out of the menu, so eight tabs give six items.
  c->Tabs()->Tabs(0)->SetVisible(false);
  c->Tabs()->Tabs(3)->SetEnabled(false);
  ASSERT_TRUE(c->NavigatorButtons().Contains(nbGoDialog));
  std::vector<AnsiString> items;
  // The menu shows captions without accelerator marks, so the tab "&Mike" is looked up as "Mike".
  ChooseFromGoMenu(c, "Mike", &items);
  EXPECT_EQ(items, (std::vector<AnsiString>{"Alpha", "Bravo", "Charlie", "Delta", "Mike", "Zulu"}));
  // Mike has index 2 among all tabs but 1 among the visible ones. Mistaking one index for the
  // other would select Alpha.
  EXPECT_EQ(c->TabIndex(), 2) << "the chosen tab, though a hidden tab comes before it";
  EXPECT_FALSE(c->IsMenuActive());
  EXPECT_EQ(c->NavigatorButtonState(nbGoDialog), nbsNormal);
  EXPECT_TRUE(c->PressedNavigatorButtons().Empty());
  EXPECT_TRUE(c->VisibleTabs(c->SelectedVisibleIndex())->IsShown()) << "scrolled into view";
}

TEST_F(GoDialog, WithoutSortingTheMenuKeepsTheTabOrder) {
  auto* c = NewTabs({"Kilo", "Alpha", "Mike", "Echo", "Bravo", "Zulu"}, 160);
  // Without pcoSort the items keep the order of the tabs, and with pcoNoArrows the go button is
  // the one navigator button left.
  c->SetOptions({pcoGoDialog, pcoNoArrows});
  std::vector<AnsiString> items;
  ChooseFromGoMenu(c, "Zulu", &items);
  EXPECT_EQ(items, (std::vector<AnsiString>{"Kilo", "Alpha", "Mike", "Echo", "Bravo", "Zulu"}));
  EXPECT_EQ(c->TabIndex(), 5);
}

}  // namespace
