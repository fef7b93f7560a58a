// The message-extended page control: its tab painter on screen, Ctrl+Tab cycling, clicks
// on disabled tabs, right-click selection, the client border, hidden tabs, hints and the
// message operations of the extension layer.
#include "auxlibs/mx/mxcomctrls.h"
#include "platform/core/formres.h"
#include "platform/vcl/stdctrls.h"
#include "platform/win/input.h"
#include "platform/winctrls/commctrl.h"
#include "tests/support/gui/headless.h"
#include "tests/support/gui/screen.h"

namespace {

using testsupport::TScreenShot;

// A painter that fills the active tab red, the others green, and grey for a disabled page.
class TFlatPainter : public TMxTabControlPainter {
 public:
  explicit TFlatPainter(TComponent* o) : TMxTabControlPainter(o) {}
  // Captions in the order drawn, added to on every paint; a test clears it before the repaint it
  // wants to look at.
  std::vector<std::string> painted;
  void DrawTab(TCustomTabControl*, TCanvas* Canvas, bool Enabled, bool Active, const TRect& Rect,
               const AnsiString& Caption, int, TCustomImageList*) override {
    painted.push_back(Caption);
    // Disabled is tested before active, so a page that is both would come out grey.
    Canvas->Brush()->SetColor(!Enabled ? clGray : Active ? clRed : clLime);
    Canvas->FillRect(Rect);
  }
};

// A test calls Build before it uses the members. With fewer than four pages the remaining slots of
// page stay null.
class MxPageTest : public testsupport::THeadlessTest {
 protected:
  TForm* form = nullptr;
  TMxPageControl* pc = nullptr;
  TTabSheet* page[4] = {};

  // The form owns the control and the pages. Pages join in caption order, so page index and tab
  // index agree until a tab is hidden. The final Pump lets the first paint happen before a test
  // looks at the screen.
  void Build(int pages = 4) {
    form = NewForm(40, 40, 420, 300);
    pc = new TMxPageControl(form);
    pc->SetParent(form);
    pc->SetBounds(10, 10, 360, 220);
    const char* captions[] = {"One", "Two", "Three", "Four"};
    for (int i = 0; i < pages; ++i) {
      page[i] = new TTabSheet(form);
      page[i]->SetCaption(captions[i]);
      page[i]->SetPageControl(pc);
    }
    pc->SetActivePage(page[0]);
    ShowActive(form);
    Pump();
  }
  // Takes an index among the visible tabs, not a page index, and returns client coordinates; mouse
  // and screenshot code must convert them with ClientToScreen.
  TPoint TabCentre(int tab) {
    const TRect r = pc->TabRect(tab);
    return TPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
  }
  // A key to the control with Ctrl (and Shift) held, as the form hands it on.
  LRESULT CtrlTab(bool shift) {
    // The key state has to be pumped in before Perform, which calls the control directly and would
    // otherwise find Ctrl up. The keys are released afterwards so that they do not stay held for
    // the next call. The result is 1 when the control took the key and 0 when it left it.
    InjectKey(VK_CONTROL, true);
    if (shift) InjectKey(VK_SHIFT, true);
    Pump();
    const LRESULT r = pc->Perform(CM_DIALOGCHAR, VK_TAB, 0);
    if (shift) InjectKey(VK_SHIFT, false);
    InjectKey(VK_CONTROL, false);
    Pump();
    return r;
  }
};

TEST_F(MxPageTest, ScreenshotOfTheTabPainter) {
  Build();
  auto* painter = new TFlatPainter(form);
  page[2]->SetEnabled(false);
  pc->SetTabPainter(painter);
  EXPECT_TRUE(pc->OwnerDraw());
  // The painter knows the controls that use it, which is how the control can be told when the
  // painter is freed.
  EXPECT_EQ(painter->ClientCount(), 1);
  Pump();
  TScreenShot shot;
  auto at = [&](int tab) {
    const TPoint p = pc->ClientToScreen(TabCentre(tab));
    return shot.At(p.X, p.Y);
  };
  EXPECT_EQ(at(0), clRed);
  EXPECT_EQ(at(1), clLime);
  EXPECT_EQ(at(2), clGray);
  // Exactly four calls: one paint pass, with each tab drawn once.
  EXPECT_EQ(painter->painted.size(), 4u);

  // A hidden tab: the painter is given the pages of the visible tabs.
  page[1]->SetTabVisible(false);
  painter->painted.clear();
  Pump();
  // Sorted because only the set of drawn tabs matters here, not the drawing order.
  std::sort(painter->painted.begin(), painter->painted.end());
  EXPECT_EQ(painter->painted, (std::vector<std::string>{"Four", "One", "Three"}));

  // The painter going leaves the control drawing its own tabs.
  painter->Free();
  // A pointer left behind here would be used at the next paint, after the painter is gone.
  EXPECT_EQ(pc->TabPainter(), nullptr);
  EXPECT_FALSE(pc->OwnerDraw());
  Pump();
  TScreenShot plain;
  const TPoint p = pc->ClientToScreen(TabCentre(0));
  EXPECT_NE(plain.At(p.X, p.Y), clRed);
}

TEST_F(MxPageTest, CtrlTabCyclesPagesSkippingDisabledOnes) {
  Build();
  EXPECT_EQ(CtrlTab(false), 0) << "without HandleGlobalTab the key is not taken";
  EXPECT_EQ(pc->ActivePage(), page[0]);
  pc->SetHandleGlobalTab(true);
  page[3]->SetEnabled(false);
  std::vector<std::string> changes;
  // Reading the active page inside the handler shows that the switch is complete when OnChange
  // runs. Two entries for two keys show that the disabled page passed over raises no event.
  pc->OnChange = [&](TObject*) { changes.push_back(std::string(pc->ActivePage()->Caption())); };
  // From page 0 a step back wraps to page 3, which is disabled, and goes on to page 2. With Shift,
  // page 2 leads over page 3 and round to page 0.
  EXPECT_EQ(CtrlTab(false), 1);
  EXPECT_EQ(pc->ActivePage(), page[2]) << "Ctrl+Tab goes backwards, over the disabled page";
  EXPECT_EQ(CtrlTab(true), 1);
  EXPECT_EQ(pc->ActivePage(), page[0]) << "Ctrl+Shift+Tab forwards, round the end";
  EXPECT_EQ(changes, (std::vector<std::string>{"Three", "One"}));

  form->SetKeyPreview(true);
  EXPECT_EQ(CtrlTab(false), 0) << "a form that previews keys keeps them";
  EXPECT_EQ(pc->ActivePage(), page[0]);
}

TEST_F(MxPageTest, ASinglePageLeavesTheKeyToTheFramework) {
  Build(1);
  pc->SetHandleGlobalTab(true);
  // With nowhere to go the key is reported as not taken, even though HandleGlobalTab is on.
  EXPECT_EQ(CtrlTab(false), 0);
  EXPECT_EQ(pc->ActivePage(), page[0]);
}

TEST_F(MxPageTest, ClicksOnDisabledTabsAndRightClicks) {
  Build();
  page[1]->SetEnabled(false);
  Click(pc->ClientToScreen(TabCentre(1)));
  Pump();
  EXPECT_EQ(pc->ActivePage(), page[0]) << "a disabled page's tab does not select it";
  // The same kind of click on an enabled tab does select, so the refusal above is not a click that
  // missed.
  Click(pc->ClientToScreen(TabCentre(2)));
  Pump();
  EXPECT_EQ(pc->ActivePage(), page[2]);

  Click(pc->ClientToScreen(TabCentre(3)), VK_RBUTTON);
  Pump();
  EXPECT_EQ(pc->ActivePage(), page[2]) << "right clicks select nothing by default";
  pc->SetRightClickSelect(true);
  page[1]->SetTabVisible(false);
  // Tab 2 is now the fourth page.
  Click(pc->ClientToScreen(TabCentre(2)), VK_RBUTTON);
  Pump();
  EXPECT_EQ(pc->ActivePage(), page[3]);
}

TEST_F(MxPageTest, TheClientBorderWidthGrowsThePageArea) {
  Build();
  const TRect standard = pc->DisplayRect();
  pc->SetClientBorderWidth(0);
  Pump();
  const TRect wide = pc->DisplayRect();
  // The standard border is 4 wide, so a width of 0 moves each edge of the page area outwards by 4.
  EXPECT_EQ(wide, TRect(standard.Left - 4, standard.Top - 4, standard.Right + 4, standard.Bottom + 4));
  EXPECT_EQ(pc->ActivePage()->BoundsRect(), wide);
  EXPECT_EQ(pc->PageCount(), 4) << "the pages survive the new window";
}

TEST_F(MxPageTest, HidingAllTabsAndShowingThemAgain) {
  Build();
  // Hidden by the test before HideAllTabs, so that restoring the tabs has to tell this one from
  // those the control hid itself.
  page[1]->SetTabVisible(false);
  pc->SetActivePage(page[2]);
  pc->SetHideAllTabs(true);
  EXPECT_EQ(pc->TabCount(), 0);
  EXPECT_EQ(pc->ActivePage(), page[2]) << "the page stays";
  EXPECT_FALSE(page[2]->TabStop());
  pc->SetHideAllTabs(false);
  EXPECT_EQ(pc->TabCount(), 3) << "the tabs it hid come back, the one hidden before does not";
  EXPECT_FALSE(page[1]->TabVisible());
  // The visible tabs are One, Three and Four, so the active page Three has tab index 1 although
  // its page index is 2.
  EXPECT_EQ(pc->TabIndex(), 1);
}

TEST_F(MxPageTest, HintsFromTheControlOrThePageUnderTheMouse) {
  Build();
  // Makes tab index and page index differ: a lookup that took tab 1 for page 1 would find the page
  // without a hint.
  page[1]->SetTabVisible(false);
  page[2]->SetHint("third page|long");
  pc->SetHint("");
  // The hint expected from a page is the short part, before the bar. The default source leaves the
  // control's empty hint alone although the page has one, and hsPreferMain turns to the page only
  // when the control's hint is empty.
  struct Case {
    TMxHintSource source;
    const char* controlHint;
    const char* expected;
  } cases[] = {
      {hsDefault, "", ""},
      {hsPreferChildren, "", "third page"},
      {hsForceMain, "control", "control"},
      {hsPreferMain, "control", "control"},
      {hsPreferMain, "", "third page"},
      {hsForceChildren, "control", "third page"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    pc->SetHintSource(c.source);
    pc->SetHint(c.controlHint);
    THintInfo info;
    info.HintControl = pc;
    // Filled in beforehand with the control's hint, so a source that changes nothing must leave
    // exactly this text.
    info.HintStr = c.controlHint;
    info.CursorPos = TabCentre(1);  // the second visible tab: the third page
    EXPECT_EQ(pc->Perform(CM_HINTSHOW, 0, reinterpret_cast<LPARAM>(&info)), 0);
    EXPECT_EQ(info.HintStr, c.expected);
  }
  // The hint colour: the parent's by default, the application's for none, else its own.
  form->SetColor(clYellow);
  THintInfo info;
  info.HintControl = pc;
  pc->SetHintColor(clAqua);
  pc->Perform(CM_HINTSHOW, 0, reinterpret_cast<LPARAM>(&info));
  EXPECT_EQ(info.HintColor, clAqua);
  pc->SetHintColor(clNone);
  Application->SetHintColor(clFuchsia);
  pc->Perform(CM_HINTSHOW, 0, reinterpret_cast<LPARAM>(&info));
  EXPECT_EQ(info.HintColor, clFuchsia);
}

// The extension layer's operations, seen by a descendant.
class TProbePageControl : public TMxPageControl {
 public:
  explicit TProbePageControl(TComponent* o) : TMxPageControl(o) {}
  std::vector<std::string> calls;
  // Off, GetDlgCode leaves the codes as they arrive; on, it swaps the native answer for one of its
  // own.
  bool dropNative = false;

 protected:
  void ColorChanged() override {
    calls.push_back("color");
    TMxPageControl::ColorChanged();
  }
  void ControlsListChanging(TControl*, bool inserting) override {
    calls.push_back(inserting ? "changing+" : "changing-");
  }
  void ControlsListChanged(TControl*, bool inserting) override { calls.push_back(inserting ? "changed+" : "changed-"); }
  // The set arrives already filled and is edited in place. Taking dcNative out keeps the window's
  // native answer from being used.
  void GetDlgCode(TMxDlgCodes& codes) override {
    if (!dropNative) return;
    codes.Exclude(dcNative);
    codes.Include(dcWantChars);
  }
  void BoundsChanged() override { calls.push_back("bounds"); }
};

TEST_F(MxPageTest, MessagesBecomeOperations) {
  TForm* f = NewForm(40, 40, 300, 200);
  auto* pc2 = new TProbePageControl(f);
  pc2->SetParent(f);
  ShowActive(f);
  Pump();
  // Creating and showing the control may record calls too; they are dropped so that the checks
  // start from the colour change.
  pc2->calls.clear();
  pc2->SetColor(clRed);
  auto* child = new TEdit(f);
  child->SetParent(pc2);
  child->SetParent(nullptr);
  pc2->SetBounds(5, 5, 200, 150);
  Pump();
  // Stops the test before the iterator range below could run past the end of a shorter list.
  ASSERT_GE(pc2->calls.size(), 5u);
  // The order is the point: the colour first, then for the child's arrival and again for its
  // removal, a changing call before its changed call. The bounds call is looked for anywhere,
  // since its place and number are left open.
  EXPECT_EQ(std::vector<std::string>(pc2->calls.begin(), pc2->calls.begin() + 5),
            (std::vector<std::string>{"color", "changing+", "changed+", "changing-", "changed-"}));
  EXPECT_NE(std::find(pc2->calls.begin(), pc2->calls.end(), "bounds"), pc2->calls.end());

  const LRESULT native = pc2->Perform(WM_GETDLGCODE, 0, 0);
  EXPECT_TRUE(native & DLGC_WANTARROWS);
  pc2->dropNative = true;
  // The arrows were in the set before the override ran, which adds only the characters; the exact
  // match shows that nothing else is mixed in.
  EXPECT_EQ(pc2->Perform(WM_GETDLGCODE, 0, 0), DLGC_WANTARROWS | DLGC_WANTCHARS);
  EXPECT_EQ(pc2->Perform(MXM_QUERYINTERFACE, 0, 0), 0);

  int entered = 0, left = 0;
  pc2->OnMouseEnter = [&](TObject*) { ++entered; };
  // The state is already cleared when the handler runs, so a handler can rely on MouseOver.
  pc2->OnMouseLeave = [&](TObject*) {
    EXPECT_FALSE(pc2->MouseOver());
    ++left;
  };
  pc2->Perform(CM_MOUSEENTER, 0, 0);
  EXPECT_TRUE(pc2->MouseOver());
  pc2->Perform(CM_MOUSELEAVE, 0, 0);
  EXPECT_EQ(entered, 1);
  EXPECT_EQ(left, 1);
}

TEST_F(MxPageTest, TheHighlightFrame) {
  Build();
  auto* edit = new TEdit(form);
  edit->SetParent(form);
  edit->SetBounds(10, 240, 100, 24);
  // The focus is moved away from the page control so that only the mouse can light the frame.
  edit->SetFocus();
  Pump();
  ASSERT_FALSE(pc->Focused());
  pc->SetDotNetHighlighting(true);
  pc->Perform(CM_MOUSEENTER, 0, 0);
  // Taken without a Pump: the frame must be on the screen by the time Perform returns.
  TScreenShot lit;
  const TPoint corner = pc->ClientToScreen(TPoint(0, 0));
  // Colours are 0xBBGGRR, so this is a dark blue with no red. The second point, one pixel further
  // in, shows that the frame is at least two pixels thick.
  EXPECT_EQ(lit.At(corner.X, corner.Y), 0x733800);
  EXPECT_EQ(lit.At(corner.X + 1, corner.Y + 1), 0x733800);
  pc->Perform(CM_MOUSELEAVE, 0, 0);
  TScreenShot grey;
  EXPECT_EQ(grey.At(corner.X, corner.Y), 0x808080);
}

TEST_F(MxPageTest, AFormResourceNamesThePainterAndTheSettings) {
  // The reader creates objects from the class names in the text, so both classes must be
  // registered before it runs.
  RegisterMxClasses();
  RegisterClass(TTabSheet::StaticClass());
  const char* text = R"(object F: TForm
  object pc: TMxPageControl
    Width = 300
    Height = 200
    ClientBorderWidth = 2
    HintSource = hsPreferChildren
    HandleGlobalTab = True
    object ts1: TTabSheet
      Caption = 'One'
    end
  end
end
)";
  // The form exists already and the text's outer object fills it in; only the nested objects are
  // created by the reader.
  auto* f = new TForm(Application);
  ReadComponentFromText(f, text, "mx.form");
  auto* p = dynamic_cast<TMxPageControl*>(f->FindComponent("pc"));
  ASSERT_TRUE(p);
  EXPECT_EQ(p->ClientBorderWidth(), 2);
  EXPECT_EQ(p->HintSource(), hsPreferChildren);
  EXPECT_TRUE(p->HandleGlobalTab());
  // The sheet names no page control in the text: being nested in one is enough to make it a page.
  EXPECT_EQ(p->PageCount(), 1);
}

}  // namespace
