// The page control as a dock site: a docked control gets a page of its own that follows
// its text and visibility; its tab dragged off the page control floats it and the floating
// window's caption brings it back; a double click on the tab floats it; a failed dock
// leaves no page behind.
#include "tabs_fixture.h"

#include "platform/vcl/docking.h"
#include "platform/vcl/extctrls.h"
#include "platform/win/clock.h"

namespace framedtest {
namespace {

// A panel that refuses to be put on a page, to make a dock fail half-way.
class TRefusingPanel : public TPanel {
  BRI_CLASS(TRefusingPanel, TPanel)
 public:
  explicit TRefusingPanel(TComponent* AOwner) : TPanel(AOwner) {}
  void SetParent(TWinControl* AParent) override {
    if (dynamic_cast<TRzTabSheet*>(AParent)) throw Exception("not on a page");
    TPanel::SetParent(AParent);
  }
};

class PageDock : public TabTest {
 protected:
  void SetUp() override {
    TabTest::SetUp();
    form = NewForm(100, 100, 620, 380);
    pc = MakePages(form, {"Main"}, 10, 10, 320, 220);
    pc->SetDockSite(true);
    ShowActive(form);
  }
  TPanel* Client(const char* Name) {
    auto* c = new TPanel(form);
    c->SetName(Name);
    c->SetCaption(Name);
    c->SetColor(clYellow);
    c->SetBounds(0, 0, 160, 110);
    c->SetDragKind(dkDock);
    c->SetDragMode(dmAutomatic);
    return c;
  }
  TPoint TabCentre(int TabIndex) {
    const TRect t = pc->TabRect(TabIndex);
    return pc->ClientToScreen(TPoint((t.Left + t.Right) / 2, (t.Top + t.Bottom) / 2));
  }
  TForm* form = nullptr;
  TRzPageControl* pc = nullptr;
};

TEST_F(PageDock, ADockedControlGetsAPageThatFollowsItsTextAndVisibility) {
  TPanel* notes = Client("Notes");
  std::vector<std::string> order;
  pc->OnDockDrop = [&](TObject*, TDragDockObject*, int, int) { order.push_back("drop"); };
  ASSERT_TRUE(notes->ManualDock(pc));
  ASSERT_EQ(pc->PageCount(), 2);
  TRzTabSheet* page = pc->Pages(1);
  EXPECT_EQ(notes->Parent(), page);
  EXPECT_EQ(notes->HostDockSite(), pc);
  EXPECT_EQ(page->Owner(), pc);
  EXPECT_EQ(pc->ActivePage(), page) << "a visible control's page becomes active";
  EXPECT_EQ(notes->Align(), alClient);
  EXPECT_TRUE(order.empty()) << "ManualDock is no drop";
  // The tab follows the control's text (up to its first line break) and visibility.
  notes->SetCaption("Notes\r\nsecond line");
  EXPECT_EQ(page->Caption(), "Notes");
  notes->Hide();
  EXPECT_FALSE(page->TabVisible());
  notes->Show();
  EXPECT_TRUE(page->TabVisible());
  // A form brings its caption to its page at once.
  auto* palette = new TForm(form);
  palette->SetCaption("Palette");
  palette->SetBounds(0, 0, 200, 100);
  ASSERT_TRUE(palette->ManualDock(pc));
  EXPECT_EQ(pc->Pages(2)->Caption(), "Palette");
  EXPECT_EQ(palette->Parent(), pc->Pages(2));
}

TEST_F(PageDock, ATabDraggedOffFloatsAndTheFloatingCaptionDocksItBack) {
  TPanel* notes = Client("Notes");
  notes->ManualDock(pc);
  Pump();
  std::vector<std::string> events;
  notes->OnStartDock = [&](TObject*, TDragDockObject*&) { events.push_back("start"); };
  notes->OnEndDock = [&](TObject*, TObject* t, int, int) {
    events.push_back(t == pc ? "end pc" : dynamic_cast<TCustomDockForm*>(t) ? "end host" : "end none");
  };
  pc->OnUnDock = [&](TObject*, TControl*, TWinControl*, bool&) { events.push_back("undock"); };
  pc->OnDockDrop = [&](TObject*, TDragDockObject*, int, int) { events.push_back("drop"); };
  // The Notes tab, dragged to the empty right of the form.
  Drag(TabCentre(1), form->ClientToScreen(TPoint(480, 150)));
  ASSERT_TRUE(notes->Floating());
  EXPECT_EQ(pc->PageCount(), 1) << "the emptied page went";
  EXPECT_EQ(pc->ActivePage(), pc->Pages(0));
  EXPECT_EQ(events, (std::vector<std::string>{"start", "undock", "end host"}));
  // Dropped on its own page control while still on a page, it could not dock there again;
  // now it can: the floating window's caption brings it back.
  RECT hw;
  GetWindowRect(notes->HostDockSite()->Handle(), &hw);
  events.clear();
  Drag(TPoint(hw.Left + 30, hw.Top + 8), pc->ClientToScreen(TPoint(160, 120)));
  EXPECT_EQ(notes->HostDockSite(), pc);
  ASSERT_EQ(pc->PageCount(), 2);
  EXPECT_EQ(notes->Parent(), pc->Pages(1));
  EXPECT_EQ(events, (std::vector<std::string>{"start", "drop", "end pc"}));
  Pump();

  // A tab dropped on its own page control stays a page: no site takes it, it floats.
  pc->SetActivePage(pc->Pages(0));
  Drag(TabCentre(1), pc->ClientToScreen(TPoint(160, 150)));
  EXPECT_TRUE(notes->Floating());
  // A double click on a tab floats its control, unless DblClickUndocks is off.
  notes->ManualDock(pc);
  ASSERT_EQ(pc->PageCount(), 2);
  pc->SetDblClickUndocks(false);
  AdvanceClock(1000);
  Click(TabCentre(1));
  Click(TabCentre(1));
  Pump();
  EXPECT_EQ(notes->HostDockSite(), pc);
  pc->SetDblClickUndocks(true);
  AdvanceClock(1000);
  Click(TabCentre(1));
  Click(TabCentre(1));
  Pump();
  EXPECT_TRUE(notes->Floating());
  EXPECT_EQ(pc->PageCount(), 1);
}

TEST_F(PageDock, AFailedDockLeavesNoPageAndTheDockRectangleIsTheWholeControl) {
  auto* stubborn = new TRefusingPanel(form);
  stubborn->SetBounds(0, 0, 100, 80);
  EXPECT_THROW(stubborn->ManualDock(pc), Exception);
  EXPECT_EQ(pc->PageCount(), 1) << "the page made for it was freed";
  EXPECT_EQ(stubborn->HostDockSite(), nullptr);

  // Over the page control, the dock rectangle is its window.
  TPanel* notes = Client("Notes");
  TDragDockObject obj(notes);
  bool accept = true;
  pc->DockOver(&obj, 10, 10, dsDragMove, accept);
  RECT w;
  GetWindowRect(pc->Handle(), &w);
  EXPECT_EQ(obj.DockRect, TRect(w.Left, w.Top, w.Right, w.Bottom));
  // A client already on one of the pages is refused.
  notes->ManualDock(pc);
  TRect influence;
  bool can = true;
  pc->GetSiteInfo(notes, influence, TPoint(), can);
  EXPECT_FALSE(can);
}

}  // namespace
}  // namespace framedtest
