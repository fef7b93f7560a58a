// The tab window, the page control and its sheets: pages that switch with their tabs,
// the change events and their veto, hidden tabs, Ctrl+Tab, owner-drawn tabs and form
// resources.
#include "stdctrls_fixture.h"

#include "platform/core/formres.h"
#include "platform/vcl/comctrls.h"
#include "platform/winctrls/commctrl.h"

namespace stdtest {
namespace {

// Three pages on one form. The handlers set in Build write to events in the order they are called,
// and veto decides how the control's question before a change is answered.
class PageTest : public StdTest {
 protected:
  TForm* form = nullptr;
  TPageControl* pc = nullptr;
  TTabSheet* sheet[3] = {};
  std::vector<std::string> events;

  void Build() {
    // The form is passed as owner to the page control and the sheets, so the tests do not delete
    // them.
    form = NewForm(50, 50, 400, 300);
    pc = new TPageControl(form);
    pc->SetParent(form);
    pc->SetBounds(10, 10, 300, 200);
    const char* captions[] = {"Alpha", "Beta", "Gamma"};
    for (int i = 0; i < 3; ++i) {
      sheet[i] = new TTabSheet(form);
      sheet[i]->SetCaption(captions[i]);
      // Joining the control adds the page at the end, so the order of this loop gives the order of
      // the tabs.
      sheet[i]->SetPageControl(pc);
    }
    // Comes before the handlers are attached, so this first choice of a page leaves no entry in
    // events.
    pc->SetActivePage(sheet[0]);
    pc->OnChanging = [this](TObject*, bool& allow) {
      events.push_back("changing");
      // The member is read when the event comes, so a test can flip veto between two clicks
      // without attaching the handler again.
      allow = !veto;
    };
    // The page is already switched when this event comes, so the entry names the new page.
    pc->OnChange = [this](TObject*) { events.push_back("change " + std::string(pc->ActivePage()->Caption())); };
    ShowActive(form);
    Pump();
  }
  // TabRect is in the control's own coordinates while the mouse helpers take screen ones, hence
  // the conversion.
  TPoint TabCentre(int tab) {
    const TRect r = pc->TabRect(tab);
    return pc->ClientToScreen(TPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2));
  }
  bool veto = false;
};

TEST_F(PageTest, ClickingATabShowsItsPageAfterAskingFirst) {
  Build();
  EXPECT_EQ(pc->TabCount(), 3);
  EXPECT_EQ(pc->TabIndex(), 0);
  EXPECT_TRUE(sheet[0]->Visible());
  EXPECT_FALSE(sheet[1]->Visible());
  EXPECT_EQ(sheet[0]->BoundsRect(), pc->DisplayRect()) << "a page fills the area under the tabs";
  EXPECT_GT(pc->DisplayRect().Top, pc->TabRect(0).Bottom);

  Click(TabCentre(1));
  Pump();
  EXPECT_EQ(events, (std::vector<std::string>{"changing", "change Beta"}));
  EXPECT_EQ(pc->ActivePage(), sheet[1]);
  EXPECT_TRUE(sheet[1]->Visible());
  EXPECT_FALSE(sheet[0]->Visible());

  // From here the change is refused: the question is still asked, but no "change" entry may follow
  // it.
  veto = true;
  events.clear();
  Click(TabCentre(2));
  Pump();
  EXPECT_EQ(events, (std::vector<std::string>{"changing"}));
  EXPECT_EQ(pc->ActivePage(), sheet[1]);
  EXPECT_EQ(pc->TabIndex(), 1) << "a refused change keeps the tab";

  // A point just inside the corner of the third tab, then one in the page area, where no tab is
  // and the answer is -1.
  EXPECT_EQ(pc->IndexOfTabAt(pc->TabRect(2).Left + 2, pc->TabRect(2).Top + 2), 2);
  EXPECT_EQ(pc->IndexOfTabAt(250, 150), -1);
}

TEST_F(PageTest, HiddenTabsAndPageOrder) {
  Build();
  sheet[1]->SetTabVisible(false);
  EXPECT_EQ(pc->TabCount(), 2);
  // Tab numbers count only the tabs that show: with Beta hidden, Gamma moves from tab 1 + 1 to tab
  // 1, and Beta has none.
  EXPECT_EQ(sheet[2]->TabIndex(), 1);
  EXPECT_EQ(sheet[1]->TabIndex(), -1);
  EXPECT_EQ(pc->PageForTab(1), sheet[2]);
  // The second argument is the direction, the third whether hidden tabs are passed over. Forward
  // from Alpha gives Gamma with it and Beta without; starting from no page gives the first.
  EXPECT_EQ(pc->FindNextPage(sheet[0], true, true), sheet[2]);
  EXPECT_EQ(pc->FindNextPage(sheet[0], true, false), sheet[1]);
  EXPECT_EQ(pc->FindNextPage(sheet[0], false, true), sheet[2]) << "round the end";
  EXPECT_EQ(pc->FindNextPage(nullptr, true, true), sheet[0]);

  // The pages are now Gamma, Alpha, Beta, with Beta still hidden.
  sheet[2]->SetPageIndex(0);
  EXPECT_EQ(pc->Pages(0), sheet[2]);
  EXPECT_EQ(pc->TabCaption(0), "Gamma");
  sheet[2]->SetCaption("Delta");
  EXPECT_EQ(pc->TabCaption(0), "Delta");

  pc->SetActivePageIndex(7);
  EXPECT_EQ(pc->ActivePage(), nullptr) << "no page for an index outside them";
  EXPECT_EQ(pc->TabIndex(), -1);
  // Page indexes follow the new order, so 1 is Alpha.
  pc->SetActivePageIndex(1);
  EXPECT_EQ(pc->ActivePage(), sheet[0]);

  // The active page going moves to the next one.
  sheet[0]->Free();
  // Beta comes after Alpha but its tab is hidden, so the choice goes round to Gamma. PageCount
  // still includes the hidden page, which leaves 2.
  EXPECT_EQ(pc->ActivePage(), sheet[2]);
  EXPECT_EQ(pc->PageCount(), 2);
}

TEST_F(PageTest, CtrlTabCyclesPagesWhileTheControlHasTheFocus) {
  Build();
  pc->SetFocus();
  Pump();
  KeyWith(VK_CONTROL, VK_TAB);
  Pump();
  EXPECT_EQ(pc->ActivePage(), sheet[1]);
  // Two modifiers are held down around the key by hand. Both are released again before the arrow
  // key below, which must arrive without them.
  InjectKey(VK_CONTROL, true);
  InjectKey(VK_SHIFT, true);
  Key(VK_TAB);
  InjectKey(VK_SHIFT, false);
  InjectKey(VK_CONTROL, false);
  Pump();
  EXPECT_EQ(pc->ActivePage(), sheet[0]);
  Key(VK_RIGHT);
  Pump();
  EXPECT_EQ(pc->ActivePage(), sheet[1]) << "the arrow keys move between tabs";
}

TEST_F(PageTest, OwnerDrawnTabsAreDrawnByTheControl) {
  Build();
  // Collects the tab number and active flag of each call; the check below wants exactly one call
  // per tab.
  std::vector<std::pair<int, bool>> drawn;
  pc->OnDrawTab = [&](TCustomTabControl* c, int tab, const TRect& r, bool active) {
    drawn.emplace_back(tab, active);
    c->Canvas()->Brush()->SetColor(active ? clRed : clLime);
    c->Canvas()->FillRect(r);
  };
  pc->SetOwnerDraw(true);
  Pump();
  ASSERT_EQ(drawn.size(), 3u);
  EXPECT_TRUE(std::find(drawn.begin(), drawn.end(), std::make_pair(0, true)) != drawn.end());
  TShot shot;
  // The centres are read from the screen, so this shows that what the handler painted got there
  // and was not drawn over.
  EXPECT_EQ(shot.At(TabCentre(0).X, TabCentre(0).Y), clRed);
  EXPECT_EQ(shot.At(TabCentre(1).X, TabCentre(1).Y), clLime);
  EXPECT_EQ(pc->TabCount(), 3) << "the tabs survive the new window";
}

TEST_F(PageTest, APageControlFromAFormResource) {
  // ActivePage names ts2 before ts2 has been read, so the reference can only be resolved once the
  // children exist.
  const char* text = R"(object F: TForm
  object pc: TPageControl
    Left = 8
    Top = 8
    Width = 300
    Height = 200
    ActivePage = ts2
    object ts1: TTabSheet
      Caption = 'One'
    end
    object ts2: TTabSheet
      Caption = 'Two'
      TabVisible = True
    end
  end
end
)";
  // The reader makes objects from the class names in the text, so the classes have to be
  // registered before it runs.
  RegisterComCtrlsClasses();
  auto* f = new TForm(Application);
  ReadComponentFromText(f, text, "pages.form");
  auto* p = dynamic_cast<TPageControl*>(f->FindComponent("pc"));
  // The cast gives null both for a missing component and for one of another class, and the lines
  // below need the pointer.
  ASSERT_TRUE(p);
  ASSERT_EQ(p->PageCount(), 2);
  EXPECT_EQ(p->ActivePage(), p->Pages(1));
  EXPECT_EQ(p->TabIndex(), 1);
  EXPECT_EQ(p->TabCaption(0), "One");
  // The way back: the active page is written as a name again, and the sheets as objects of their
  // own.
  const std::string back = WriteComponentToText(f);
  EXPECT_NE(back.find("ActivePage = ts2"), std::string::npos) << back;
  EXPECT_NE(back.find("object ts1: TTabSheet"), std::string::npos) << back;
}

}  // namespace
}  // namespace stdtest
