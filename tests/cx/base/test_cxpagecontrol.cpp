// The page control: pages added, moved, removed and activated, the veto of a page change,
// focus, and controls docked as pages and floated again through the framework's docking.
#include "cxpc_fixture.h"
#include "platform/core/formres.h"
#include "platform/vcl/docking.h"
#include "platform/vcl/extctrls.h"
#include "platform/vcl/stdctrls.h"
#include "tests/support/errors.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using cxtest::TTabsTest;
using testsupport::ErrorOf;

// Builds on the shared tab fixture, which supplies the form, the injected mouse and keys and the
// message pump. What it adds is a way to start a test with a page control that already has its
// sheets.
class PageControl : public TTabsTest {
 protected:
  // Creates an empty control and joins one sheet per caption, in order, so the first caption ends
  // up as the active page. The sheets are owned by the control. The pump lets pending messages run
  // before the test looks at the result.
  TcxPageControl* NewPages(const std::vector<const char*>& ACaptions, int W = 300, int H = 200) {
    auto* pc = NewTabs<TcxPageControl>({}, W, H);
    for (const char* caption : ACaptions) {
      auto* page = new TcxTabSheet(pc);
      page->SetCaption(caption);
      // Naming the control as owner in the constructor does not make the sheet a page; this call
      // does, and it also gives the sheet its tab.
      page->SetPageControl(pc);
    }
    Pump();
    return pc;
  }
};

TEST_F(PageControl, TheFirstPageAddedBecomesActiveAndLaterOnesDoNot) {
  TcxPageControl* pc = NewPages({"One"});
  TcxTabSheet* one = pc->Pages(0);
  EXPECT_EQ(pc->ActivePage(), one);
  EXPECT_EQ(pc->TabIndex(), 0);
  EXPECT_TRUE(one->Visible());
  // The second page is joined by hand and checked without a pump, so the tab, the index and the
  // hidden state must be right as soon as SetPageControl returns.
  auto* two = new TcxTabSheet(pc);
  two->SetCaption("Two");
  two->SetPageControl(pc);
  EXPECT_EQ(pc->ActivePage(), one);
  EXPECT_FALSE(two->Visible());
  EXPECT_EQ(pc->Tabs()->ToVector(), (std::vector<AnsiString>{"One", "Two"}));
  EXPECT_EQ(two->Tab(), pc->Tabs()->Tabs(1));
  EXPECT_EQ(two->PageIndex(), 1);
  // The page fills the page area.
  TRect page;
  pc->Painter()->GetDisplayRect(page);
  EXPECT_EQ(one->BoundsRect(), page);
}

TEST_F(PageControl, AClickedTabShowsItsPageAndFiresTheEventsOnce) {
  TcxPageControl* pc = NewPages({"One", "Two", "Three"});
  std::vector<std::string> log;
  // The handlers leave their bool as it came, which lets the change go through. All three write to
  // one log, so the comparison below checks their order as well as their number.
  pc->OnChanging = [&](TObject*, bool&) { log.push_back("changing"); };
  pc->OnPageChanging = [&](TObject*, TcxTabSheet* p, bool&) { log.push_back("page " + p->Caption()); };
  pc->OnChange = [&](TObject*) { log.push_back("change"); };
  ClickTab(pc, 2);
  EXPECT_EQ(pc->ActivePage(), pc->Pages(2));
  EXPECT_TRUE(pc->Pages(2)->Visible());
  EXPECT_FALSE(pc->Pages(0)->Visible());
  EXPECT_EQ(log, (std::vector<std::string>{"changing", "page Three", "change"}));
}

TEST_F(PageControl, ARefusedPageChangeKeepsTheOldPage) {
  TcxPageControl* pc = NewPages({"One", "Two"});
  pc->OnPageChanging = [](TObject*, TcxTabSheet*, bool& Allow) { Allow = false; };
  ClickTab(pc, 1);
  EXPECT_EQ(pc->ActivePage(), pc->Pages(0));
  EXPECT_EQ(pc->TabIndex(), 0);
  EXPECT_TRUE(pc->Pages(0)->Visible());
  // The veto also covers a change made in code. The refused call reports nothing: the old page
  // simply stays active.
  pc->SetActivePage(pc->Pages(1));
  EXPECT_EQ(pc->ActivePage(), pc->Pages(0));
}

TEST_F(PageControl, AHiddenTabLeavesItsPageActive) {
  TcxPageControl* pc = NewPages({"One", "Two"});
  // Page 0 is active here because it was added first. Hiding its tab separates two answers that
  // otherwise agree: ActivePage still gives the page, while TabIndex drops to -1 because no
  // visible tab stands for it.
  pc->Pages(0)->SetTabVisible(false);
  EXPECT_EQ(pc->ActivePage(), pc->Pages(0));
  EXPECT_EQ(pc->TabIndex(), -1);
  EXPECT_EQ(pc->VisibleTabCount(), 1);
  EXPECT_EQ(pc->Pages(0)->TabVisibleIndex(), -1);
}

TEST_F(PageControl, RemovingTheActivePageActivatesTheNextWithAVisibleTab) {
  TcxPageControl* pc = NewPages({"One", "Two", "Three", "Four"});
  pc->SetActivePage(pc->Pages(2));
  // With Four's tab hidden, the search that starts after Three at index 2 passes index 3 and wraps
  // to One at index 0. Two, the neighbour on the other side, is not chosen, which shows that the
  // search runs forward.
  pc->Pages(3)->SetTabVisible(false);
  TcxTabSheet* three = pc->Pages(2);
  three->SetPageControl(nullptr);
  EXPECT_EQ(pc->PageCount(), 3);
  EXPECT_EQ(pc->ActivePage()->Caption(), "One") << "wrapped past the hidden tab";
  EXPECT_EQ(pc->Tabs()->ToVector(), (std::vector<AnsiString>{"One", "Two", "Four"}));
  EXPECT_EQ(pc->TabIndex(), 0);
  // A sheet taken out of the control loses its tab but lives on, so the test frees it itself.
  EXPECT_EQ(three->Tab(), nullptr);
  three->Free();
  // One is the active page at this point, so freeing it starts the same search: Two comes next and
  // has a visible tab. Two and Four remain.
  pc->Pages(0)->Free();  // a page freed leaves its control too
  EXPECT_EQ(pc->PageCount(), 2);
  EXPECT_EQ(pc->ActivePage()->Caption(), "Two");
}

TEST_F(PageControl, APageOfAnotherControlIsNotTaken) {
  TcxPageControl* a = NewPages({"A1", "A2"});
  TcxPageControl* b = NewPages({"B1"});
  // A foreign page is ignored without an error, and neither control changes its active page.
  a->SetActivePage(b->Pages(0));
  EXPECT_EQ(a->ActivePage(), a->Pages(0));
  EXPECT_EQ(b->ActivePage(), b->Pages(0));
}

TEST_F(PageControl, AMovedPageTakesItsTabAlongAndBecomesActive) {
  TcxPageControl* pc = NewPages({"One", "Two", "Three"});
  TcxTabSheet* one = pc->Pages(0);
  // An image index set by hand differs from the tab's position, so the check after the move can
  // tell whether the image travelled with the tab or was taken from the new index.
  one->SetImageIndex(4);
  TcxTabSheet* three = pc->Pages(2);
  // One was active until now. Moving Three from index 2 to 0 is enough to activate it, with no
  // separate selection, and the other two pages shift up by one.
  three->SetPageIndex(0);
  EXPECT_EQ(pc->Pages(0), three);
  EXPECT_EQ(pc->Tabs()->ToVector(), (std::vector<AnsiString>{"Three", "One", "Two"}));
  EXPECT_EQ(pc->ActivePage(), three);
  EXPECT_EQ(pc->TabIndex(), 0);
  EXPECT_EQ(three->Tab(), pc->Tabs()->Tabs(0));
  EXPECT_EQ(one->Tab(), pc->Tabs()->Tabs(1));
  EXPECT_EQ(one->Tab()->RealImageIndex(), 4);
  // With three pages the valid range is 0 to 2, so -1 and 3 are the nearest values outside it. The
  // refused calls must leave the page where it was.
  for (int bad : {-1, 3})
    EXPECT_EQ(ErrorOf<EListError>([&] { three->SetPageIndex(bad); }),
              Format("%d is an invalid PageIndex value.  PageIndex must be between 0 and 2", {bad}));
  EXPECT_EQ(three->PageIndex(), 0);
}

// A page's place and whether it is shown are the page control's: a form stores none of
// them, whatever state the page is in, and the pages read back in their order with their
// tabs, the active one shown. Before, every page wrote Left, Top, Width and Height, and
// the shown one Visible = True.
TEST_F(PageControl, APageStoresNeitherItsPlaceNorWhetherItIsShown) {
  // Each entry brings the third page into one state, starting from a new control whose first page
  // is active. The text names the state in failure messages.
  const struct {
    const char* state;
    std::function<void(TcxTabSheet*)> put;
  } kStates[] = {
      {"active", [](TcxTabSheet* p) { p->PageControl()->SetActivePage(p); }},
      {"behind the active one", [](TcxTabSheet*) {}},
      {"its tab hidden", [](TcxTabSheet* p) { p->SetTabVisible(false); }},
      {"moved first", [](TcxTabSheet* p) { p->SetPageIndex(0); }},
      {"placed elsewhere", [](TcxTabSheet* p) { p->SetBounds(3, 4, 50, 60); }},
      {"shown while another is active", [](TcxTabSheet* p) { p->SetVisible(true); }},
      {"hidden while active",
       [](TcxTabSheet* p) {
         // The page has to be activated first: hiding it then puts its own visible flag at odds
         // with its being the active page.
         p->PageControl()->SetActivePage(p);
         p->SetVisible(false);
       }},
  };
  // Reading a form creates components by class name, so both classes must be registered before the
  // text is read back.
  RegisterClasses({TcxPageControl::StaticClass(), TcxTabSheet::StaticClass()});
  for (const auto& st : kStates) {
    auto* holder = NewForm(100, 100, 400, 300);
    auto* pc = new TcxPageControl(holder);
    pc->SetName("pc");
    pc->SetParent(holder);
    pc->SetBounds(10, 10, 300, 200);
    for (const char* name : {"One", "Two", "Three"}) {
      // These sheets belong to the form rather than to the page control, and they have names, so
      // the copy's FindComponent can find them after reading.
      auto* page = new TcxTabSheet(holder);
      page->SetName(name);
      page->SetCaption(name);
      page->SetPageControl(pc);
    }
    st.put(pc->Pages(2));
    // The expected order, active page and tab visibility are taken from the live control after the
    // state is applied, since a state may change them: "moved first" gives Three, One, Two.
    std::vector<AnsiString> order;
    for (int i = 0; i < pc->PageCount(); ++i) order.push_back(pc->Pages(i)->Caption());
    const AnsiString active = pc->ActivePage() ? pc->ActivePage()->Caption() : AnsiString();
    const bool tabVisible = pc->Pages(2)->TabVisible();
    const std::string text = WriteComponentToText(holder);

    // The text is parsed so that whole property names are compared. The form's one child is the
    // page control, and that control's three children are the pages.
    const TResObject written = ParseFormText(text, "pages.form");
    ASSERT_EQ(written.Children.size(), 1u) << st.state;
    ASSERT_EQ(written.Children[0].Children.size(), 3u) << st.state;
    for (const TResObject& page : written.Children[0].Children)
      for (const TResProperty& p : page.Props)
        for (const char* never : {"Left", "Top", "Width", "Height", "Visible", "PageIndex"})
          EXPECT_NE(p.Name, never) << st.state << ": page " << page.Name;

    auto* copy = NewForm(100, 100, 400, 300);
    ReadComponentFromText(copy, text, "pages.form");
    auto* pc2 = dynamic_cast<TcxPageControl*>(copy->FindComponent("pc"));
    ASSERT_NE(pc2, nullptr) << st.state;
    std::vector<AnsiString> order2;
    for (int i = 0; i < pc2->PageCount(); ++i) order2.push_back(pc2->Pages(i)->Caption());
    EXPECT_EQ(order2, order) << st.state;
    ASSERT_NE(pc2->ActivePage(), nullptr) << st.state;
    // If the original had no active page, its caption is empty and the first page read back is
    // expected to be active instead.
    EXPECT_EQ(pc2->ActivePage()->Caption(), active.empty() ? order2[0] : active) << st.state;
    EXPECT_EQ(dynamic_cast<TcxTabSheet*>(copy->FindComponent("Three"))->TabVisible(), tabVisible) << st.state;
    // Each page's visibility must follow from its being active, even where the original page had
    // been shown or hidden out of step with that.
    for (int i = 0; i < pc2->PageCount(); ++i)
      EXPECT_EQ(pc2->Pages(i)->Visible(), pc2->Pages(i) == pc2->ActivePage()) << st.state << ": page " << i;
    copy->Free();
    holder->Free();
  }
}

TEST_F(PageControl, NextPagesAreFoundInACircle) {
  TcxPageControl* pc = NewPages({"One", "Two", "Three"});
  // Hiding the middle tab makes the last argument matter: from page 0 forward, true skips to page
  // 2 and false stops at page 1. Backwards from page 0 the search wraps to page 2. A null start
  // begins at the first page going forward and at the last going back.
  pc->Pages(1)->SetTabVisible(false);
  EXPECT_EQ(pc->FindNextPage(pc->Pages(0), true, true), pc->Pages(2));
  EXPECT_EQ(pc->FindNextPage(pc->Pages(0), true, false), pc->Pages(1));
  EXPECT_EQ(pc->FindNextPage(pc->Pages(0), false, true), pc->Pages(2));
  EXPECT_EQ(pc->FindNextPage(nullptr, true, true), pc->Pages(0));
  EXPECT_EQ(pc->FindNextPage(nullptr, false, true), pc->Pages(2));
  pc->SelectNextPage(true);
  EXPECT_EQ(pc->ActivePage(), pc->Pages(2));
}

TEST_F(PageControl, CtrlTabTurnsThePagesWhileAControlOnAPageHasTheFocus) {
  TcxPageControl* pc = NewPages({"One", "Two"});
  // The keyboard focus sits in a child of the page, not in the page control itself, so the page
  // control has to act on Ctrl+Tab although another control has the focus.
  auto* edit = new TEdit(form);
  edit->SetParent(pc->Pages(0));
  edit->SetBounds(5, 5, 80, 20);
  Pump();
  edit->SetFocus();
  Pump();
  KeyWith(VK_CONTROL, VK_TAB);
  Pump();
  EXPECT_EQ(pc->ActivePage(), pc->Pages(1));
}

TEST_F(PageControl, WithoutFocusableAClickNeverFocusesItAndTheTabKeyPassesIt) {
  TcxPageControl* pc = NewPages({"One", "Two"});
  auto* before = Add<TEdit>(form, 10, 250, 80, 20);
  auto* after = Add<TEdit>(form, 100, 250, 80, 20);
  // The page control stands between the two edits in the tab order, so a Tab key pressed in the
  // first edit reaches the second only if the page control is passed over.
  before->SetTabOrder(0);
  pc->SetTabOrder(1);
  after->SetTabOrder(2);
  Pump();
  before->SetFocus();
  ClickTab(pc, 0);
  EXPECT_TRUE(pc->Focused()) << "focusable: the click on the active page's tab focuses it";
  pc->SetFocusable(false);
  // The click above moved the focus to the page control. It goes back to the edit so that the next
  // check starts without it.
  before->SetFocus();
  Pump();
  ClickTab(pc, 0);
  EXPECT_FALSE(pc->Focused());
  ClickTab(pc, 1);
  EXPECT_FALSE(pc->Focused());
  EXPECT_EQ(pc->ActivePage(), pc->Pages(1)) << "the click still selects";
  before->SetFocus();
  Key(VK_TAB);
  Pump();
  EXPECT_TRUE(after->Focused());
}

// ---------------------------------------------------------------------------------
// Docking

class PageDocking : public PageControl {
 protected:
  // A small form that docks by dragging, shown floating.
  TForm* NewDockable(const char* ACaption) {
    auto* f = new TForm(form);
    f->SetCaption(ACaption);
    f->SetBounds(520, 100, 160, 120);
    // The drag kind makes a drag of this form a docking operation rather than a drag and drop.
    f->SetDragKind(dkDock);
    f->Show();
    Pump();
    return f;
  }
};

TEST_F(PageDocking, ADockedFormBecomesAPageAndFloatsAgainFromItsTab) {
  TcxPageControl* pc = NewPages({"Fixed"});
  pc->SetDockSite(true);
  TForm* tool = NewDockable("Tool");
  // Docks without the mouse. The control makes a sheet of its own for the client, takes the
  // client's caption for it and aligns the client to fill it.
  ASSERT_TRUE(tool->ManualDock(pc));
  Pump();
  ASSERT_EQ(pc->PageCount(), 2);
  TcxTabSheet* sheet = pc->Pages(1);
  EXPECT_EQ(sheet->Caption(), "Tool");
  EXPECT_EQ(tool->Parent(), sheet);
  EXPECT_EQ(tool->HostDockSite(), pc);
  EXPECT_EQ(tool->Align(), alClient);
  EXPECT_EQ(pc->ActivePage(), sheet) << "a visible client's page becomes active";
  EXPECT_EQ(sheet->Owner(), pc);
  // A new caption reaches the tab, up to its first line break.
  tool->SetCaption("Renamed\r\nsecond line");
  Pump();
  EXPECT_EQ(sheet->Caption(), "Renamed");
  EXPECT_EQ(pc->Tabs()->Strings(1), "Renamed");
  // It cannot dock into the control again while it sits on one of its pages.
  bool canDock = true;
  // The rectangle is there because the call needs one; the answer is in canDock, which starts as
  // true so that false can only come from the call.
  TRect influence;
  pc->GetSiteInfo(tool, influence, TPoint(0, 0), canDock);
  EXPECT_FALSE(canDock);
  // A double click on its tab floats it; its page goes.
  MoveTo(TabPoint(pc, 1));
  // Two presses and releases in a row at the same point make the double click. The buttons act
  // where the pointer is, hence the move first.
  for (bool down : {true, false, true, false}) InjectMouseButton(VK_LBUTTON, down);
  Pump();
  EXPECT_EQ(pc->PageCount(), 1);
  EXPECT_EQ(pc->ActivePage(), pc->Pages(0));
  EXPECT_EQ(tool->HostDockSite(), nullptr);
  EXPECT_EQ(tool->Parent(), nullptr);
  // Floating undoes what docking set: the alignment that filled the page goes back to none.
  EXPECT_EQ(tool->Align(), alNone);
  EXPECT_TRUE(tool->Visible());
}

TEST_F(PageDocking, AHiddenClientGetsAHiddenTab) {
  TcxPageControl* pc = NewPages({"Fixed"});
  pc->SetDockSite(true);
  TForm* tool = NewDockable("Hidden tool");
  // Hidden before docking, the client gets its page without that page becoming active, unlike a
  // visible client.
  tool->Hide();
  ASSERT_TRUE(tool->ManualDock(pc));
  ASSERT_EQ(pc->PageCount(), 2);
  EXPECT_FALSE(pc->Pages(1)->TabVisible());
  EXPECT_EQ(pc->ActivePage(), pc->Pages(0));
  tool->Show();
  Pump();
  EXPECT_TRUE(pc->Pages(1)->TabVisible()) << "the client's visibility reaches the tab";
  EXPECT_TRUE(tool->ManualDock(nullptr));
  Pump();
  EXPECT_EQ(pc->PageCount(), 1) << "floated: its page goes";
}

TEST_F(PageDocking, AControlDraggedOntoThePageControlDocksAsAPage) {
  TcxPageControl* pc = NewPages({"Fixed"});
  pc->SetDockSite(true);
  auto* panel = Add<TPanel>(form, 340, 250, 100, 60, "dragged");
  // Both settings are needed: dkDock makes the drag a docking one, and dmAutomatic starts it from
  // a mouse press without a call in code.
  panel->SetDragKind(dkDock);
  panel->SetDragMode(dmAutomatic);
  Pump();
  Drag(CentreOf(panel), CentreOf(pc), 6);
  Pump();
  ASSERT_EQ(pc->PageCount(), 2);
  EXPECT_EQ(panel->HostDockSite(), pc);
  EXPECT_EQ(panel->Parent(), pc->Pages(1));
  EXPECT_EQ(pc->ActivePage(), pc->Pages(1));
  // Pressed on its tab and dragged off the control, it floats in a host form of its own.
  Drag(TabPoint(pc, 1), TPoint(700, 500), 6);
  Pump();
  EXPECT_EQ(pc->PageCount(), 1);
  EXPECT_TRUE(panel->Floating());
}

}  // namespace
