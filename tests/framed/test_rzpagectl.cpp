// The tab control's model and the page control: properties, selection rules, pages that
// switch with their tabs, form resources and the errors.
#include "tabs_fixture.h"

#include "platform/core/formres.h"

namespace framedtest {
namespace {

class PageControlTest : public TabTest {};

TEST_F(PageControlTest, TabRecordsAndColourSets) {
  TRzTabData a, b;
  a.Caption = "Fields";
  a.Color = clRed;
  a.DisabledIndex = 3;
  a.Enabled = false;
  a.Hint = "hint";
  a.ImageIndex = 2;
  a.Visible = false;
  a.RawRect = TRect(1, 2, 3, 4);
  a.Row = 2;
  b.Assign(&a);
  EXPECT_EQ(b.Caption, "Fields");
  EXPECT_EQ(b.Color, clRed);
  EXPECT_EQ(b.DisabledIndex, 3);
  EXPECT_FALSE(b.Enabled);
  EXPECT_EQ(b.Hint, "hint");
  EXPECT_EQ(b.ImageIndex, 2);
  EXPECT_FALSE(b.Visible);
  EXPECT_EQ(b.RawRect, TRect()) << "the layout's own fields are not copied";
  EXPECT_EQ(b.Row, 0);

  TRzTabDataList list, copy;
  list.Add(new TRzTabData);
  list.Add(new TRzTabData);
  list.Items(1)->Caption = "second";
  copy.Assign(&list);
  ASSERT_EQ(copy.Count(), 2);
  EXPECT_EQ(copy.Items(1)->Caption, "second");
  EXPECT_NE(copy.Items(1), list.Items(1));
  EXPECT_THROW(list.Items(2), EListError);
  EXPECT_THROW(list.Items(-1), EListError);

  TRzTabColors tc;
  TRzTextColors xc;
  EXPECT_EQ(tc.HighlightBar(), clHighlight);
  EXPECT_EQ(tc.Shadow(), clBtnFace);
  EXPECT_EQ(tc.Unselected(), clWindow);
  EXPECT_EQ(xc.Disabled(), clGrayText);
  EXPECT_EQ(xc.Selected(), clBtnText);
  EXPECT_EQ(xc.Unselected(), clBtnText);
}

TEST_F(PageControlTest, DefaultsAndLinkedProperties) {
  TForm* f = NewForm();
  auto* pc = MakePages(f, {"One", "Two"});
  auto* bare = new TRzPageControl(f);
  EXPECT_EQ(bare->Width(), 300);
  EXPECT_EQ(bare->Height(), 150);
  EXPECT_TRUE(bare->TabStop());
  EXPECT_EQ(bare->TabIndex(), -1);
  EXPECT_EQ(bare->TabStyle(), tsSingleSlant);
  EXPECT_EQ(bare->HotTrackColor(), static_cast<TColor>(0x149BF0));
  EXPECT_EQ(bare->DragIndicatorColor(), 0x505050);
  EXPECT_EQ(bare->CutCornerSize(), 6);
  EXPECT_FALSE(bare->ControlStyle().Contains(csAcceptsControls)) << "pages take the controls";

  // Shadow needs the full frame; the full frame off takes the shadow with it.
  pc->SetShowFullFrame(false);
  EXPECT_FALSE(pc->ShowShadow());
  pc->SetShowShadow(true);
  EXPECT_TRUE(pc->ShowFullFrame());

  // Negative sizes are ignored; the corner size lays out only for cut corners.
  pc->UpdateLayout();
  pc->SetCutCornerSize(9);
  EXPECT_EQ(pc->CutCornerSize(), 9);
  EXPECT_FALSE(pc->LayoutDirty());
  pc->SetTabStyle(tsCutCorner);
  pc->UpdateLayout();
  pc->SetCutCornerSize(4);
  EXPECT_TRUE(pc->LayoutDirty());
  for (auto set : {&TRzCustomTabControl::SetMargin, &TRzCustomTabControl::SetRowIndent,
                   &TRzCustomTabControl::SetTabHeight, &TRzCustomTabControl::SetCutCornerSize})
    (pc->*set)(-1);
  EXPECT_EQ(pc->Margin(), 0);
  EXPECT_EQ(pc->RowIndent(), 5);
  EXPECT_EQ(pc->TabHeight(), 0);
  EXPECT_EQ(pc->CutCornerSize(), 4);

  // The frame colour, adjusted, reaches the buttons.
  pc->SetShowCloseButton(true);
  pc->SetFlatColor(clNavy);
  pc->SetFlatColorAdjustment(20);
  EXPECT_EQ(pc->CloseButton()->FrameColor(), ShiftColorLightness(clNavy, 20));
  // An own background colour ends taking the parent's.
  pc->SetBackgroundColor(clYellow);
  EXPECT_FALSE(pc->ParentBackgroundColor());
}

TEST_F(PageControlTest, SelectionRules) {
  TForm* f = NewForm();
  auto* pc = MakePages(f, {"One", "Two", "Three"});
  TTabEvents log;
  log.Attach(pc);
  pc->SetShowCloseButtonOnActiveTab(true);
  pc->SetTabIndex(1);
  EXPECT_EQ(log.Log, (std::vector<std::string>{"changing 1", "change", "page"}));
  EXPECT_EQ(pc->ActivePage(), pc->Pages(1));
  EXPECT_TRUE(pc->Pages(1)->Visible());
  EXPECT_FALSE(pc->Pages(0)->Visible());
  EXPECT_TRUE(pc->ActiveTabCloseButton()->Visible());

  // Beyond the last tab: no tab selected, no event, the page stays.
  log.Log.clear();
  pc->SetTabIndex(3);
  EXPECT_EQ(pc->TabIndex(), -1);
  EXPECT_TRUE(log.Log.empty());
  EXPECT_FALSE(pc->ActiveTabCloseButton()->Visible()) << "the close buttons follow even without a change";

  // A refused change leaves index and page.
  pc->SetTabIndex(1);
  log.Log.clear();
  log.Allow = false;
  pc->SetTabIndex(2);
  EXPECT_EQ(log.Log, (std::vector<std::string>{"changing 2"}));
  EXPECT_EQ(pc->TabIndex(), 1);
  EXPECT_EQ(pc->ActivePage(), pc->Pages(1));
  EXPECT_TRUE(pc->ActiveTabCloseButton()->Visible());
  log.Allow = true;

  // A disabled tab cannot be selected at run time, but can at design time.
  pc->Pages(2)->SetTabEnabled(false);
  log.Log.clear();
  pc->SetTabIndex(2);
  EXPECT_EQ(pc->TabIndex(), 1);
  EXPECT_TRUE(log.Log.empty());
  pc->SetDesigning(true, false);
  pc->SetTabIndex(2);
  EXPECT_EQ(pc->TabIndex(), 2);
  pc->SetDesigning(false, false);

  // Without an OnClose handler nothing closes.
  pc->OnClose = nullptr;
  pc->CloseTab();
  EXPECT_EQ(pc->PageCount(), 3);
}

TEST_F(PageControlTest, PagesDriveTheirTabs) {
  TForm* f = NewForm();
  auto* pc = MakePages(f, {"One", "Two", "Three"});
  pc->SetActivePageIndex(1);
  TTabEvents log;
  log.Attach(pc);
  EXPECT_EQ(pc->TabData()->Items(2)->Caption, "Three");
  pc->Pages(2)->SetCaption("Third");
  pc->Pages(2)->SetImageIndex(4);
  EXPECT_EQ(pc->TabData()->Items(2)->Caption, "Third");
  EXPECT_EQ(pc->TabData()->Items(2)->ImageIndex, 4);

  // Hiding the active page's tab leaves its page shown and no tab selected.
  pc->Pages(1)->SetTabVisible(false);
  EXPECT_EQ(pc->TabCount(), 2);
  EXPECT_EQ(pc->TabIndex(), -1);
  EXPECT_EQ(pc->ActivePage(), pc->Pages(1));
  EXPECT_TRUE(pc->Pages(1)->Visible());
  EXPECT_EQ(pc->Pages(2)->TabIndex(), 1);
  EXPECT_EQ(pc->PageForTabIndex(1), pc->Pages(2));
  EXPECT_EQ(pc->PageForTabIndex(-1), nullptr);
  // Next pages skip the hidden tab and wrap.
  EXPECT_EQ(pc->FindNextPage(pc->Pages(1), true, true), pc->Pages(2));
  EXPECT_EQ(pc->FindNextPage(pc->Pages(2), true, true), pc->Pages(0));
  EXPECT_EQ(pc->FindNextPage(pc->Pages(0), false, true), pc->Pages(2));
  EXPECT_EQ(pc->FindNextPage(pc->Pages(0), false, false), pc->Pages(2));
  EXPECT_EQ(pc->FindNextPage(nullptr, true, true), pc->Pages(0));
  log.Log.clear();
  pc->SelectNextPage(true);
  EXPECT_EQ(pc->ActivePage(), pc->Pages(2));
  EXPECT_EQ(pc->TabIndex(), 1);
  EXPECT_FALSE(pc->Pages(1)->Visible());

  // A page without a tab made active shows, tells of the page change, selects no tab.
  log.Log.clear();
  pc->SetActivePage(pc->Pages(1));
  EXPECT_EQ(pc->ActivePage(), pc->Pages(1));
  EXPECT_TRUE(pc->Pages(1)->Visible());
  EXPECT_EQ(pc->TabIndex(), -1);
  EXPECT_EQ(log.Log, (std::vector<std::string>{"page"}));
  pc->Pages(1)->SetTabVisible(true);
  EXPECT_EQ(pc->TabIndex(), 1);

  // Out of range an index selects nothing; in range it shows its page.
  pc->SetActivePageIndex(7);
  EXPECT_EQ(pc->TabIndex(), -1);
  pc->SetActivePageIndex(0);
  EXPECT_EQ(pc->ActivePageIndex(), 0);
  EXPECT_EQ(pc->TabIndex(), 0);
  // A page of another page control is not taken.
  auto* other = MakePages(f, {"Else"});
  pc->SetActivePage(other->Pages(0));
  EXPECT_EQ(pc->ActivePage(), pc->Pages(0));
}

TEST_F(PageControlTest, PageIndexMovesAPageOrReportsTheRange) {
  TForm* f = NewForm();
  auto* pc = MakePages(f, {"One", "Two", "Three"});
  TTabEvents log;
  log.Attach(pc);
  TRzTabSheet* one = pc->Pages(0);
  one->SetPageIndex(2);
  EXPECT_EQ(pc->Pages(2), one);
  EXPECT_EQ(pc->TabData()->Items(2)->Caption, "One");
  EXPECT_EQ(log.Log, (std::vector<std::string>{"order 0>2"}));
  try {
    one->SetPageIndex(3);
    FAIL() << "no error";
  } catch (ERzTabControlError& e) {
    EXPECT_EQ(e.Message(), "3 is an invalid PageIndex value. PageIndex must be between 0 and 2");
  }
  EXPECT_THROW(one->SetPageIndex(-1), EListError);
  try {
    one->SetVisible(true);
    FAIL() << "no error";
  } catch (ERzTabControlError& e) {
    EXPECT_EQ(e.Message(), "You cannot change the Visible property of a page");
  }
  // A page that leaves goes from the list and its tab with it; a freed page too.
  pc->SetActivePage(one);
  one->SetPageControl(nullptr);
  EXPECT_EQ(pc->PageCount(), 2);
  EXPECT_EQ(pc->ActivePage(), nullptr);
  EXPECT_EQ(pc->TabIndex(), -1);
  pc->Pages(0)->Free();
  EXPECT_EQ(pc->PageCount(), 1);
  EXPECT_EQ(pc->TabCount(), 1);
}

TEST_F(PageControlTest, ClosingTheActivePageSelectsItsLeftNeighbour) {
  TForm* f = NewForm();
  auto* pc = MakePages(f, {"One", "Two", "Three"});
  TTabEvents log;
  log.Attach(pc);
  log.AllowClose = true;
  pc->SetActivePageIndex(0);
  pc->CloseTab();
  ASSERT_EQ(pc->PageCount(), 2);
  EXPECT_EQ(pc->TabIndex(), 0);
  EXPECT_EQ(pc->ActivePage()->Caption(), "Two");
  pc->SetActivePageIndex(1);
  pc->CloseTab();
  ASSERT_EQ(pc->PageCount(), 1);
  EXPECT_EQ(pc->TabIndex(), 0);
  EXPECT_EQ(pc->ActivePage()->Caption(), "Two");
  // Refused, nothing closes.
  log.AllowClose = false;
  pc->CloseTab();
  EXPECT_EQ(pc->PageCount(), 1);
}

TEST_F(PageControlTest, PageColoursTurnColouredTabsOnAndOff) {
  TForm* f = NewForm();
  auto* pc = MakePages(f, {"One", "Two"});
  pc->SetColor(clBtnFace);
  EXPECT_FALSE(pc->UseColoredTabs());
  pc->Pages(1)->SetPageColor(clAqua);
  EXPECT_TRUE(pc->UseColoredTabs());
  EXPECT_EQ(pc->Pages(1)->Color(), clAqua);
  EXPECT_EQ(pc->TabData()->Items(1)->Color, clAqua);
  pc->SetUseColoredTabs(false);
  EXPECT_EQ(pc->Pages(1)->Color(), clBtnFace) << "every page takes the control's colour";
}

const char* const kSettingsForm = reinterpret_cast<const char*>(
    u8R"(object frm_set: TForm
  Caption = '设置'
  Font.Name = '宋体'
  Font.Height = -12
  object PageControl: TRzPageControl
    Left = 17
    Top = 14
    Width = 368
    Height = 374
    ActivePage = TabSheet2
    TabIndex = 1
    TabOrder = 2
    OnChanging = Changing
    OnChange = Change
    OnPageChange = PageChange
    FixedDimension = 18
    object TabSheet1: TRzTabSheet
      Caption = '字段设置'
      object btnsave: TButton
        Left = 49
        Top = 308
        Width = 70
        Height = 33
        Caption = '保存'
      end
    end
    object TabSheet2: TRzTabSheet
      Caption = '其他设置'
    end
  end
end
)");

// A form whose handlers log the page control's events.
class TSettingsForm : public TForm {
  BRI_CLASS(TSettingsForm, TForm)
 public:
  explicit TSettingsForm(TComponent* AOwner) : TForm(AOwner) {}
  std::vector<std::string> Log;
  void Changing(TObject*, int, bool&) { Log.push_back("changing"); }
  void Change(TObject*) { Log.push_back("change"); }
  void PageChange(TObject*) { Log.push_back("page"); }
  static void Publish(TPublisher<TSettingsForm>& p) {
    p.Method("Changing", &TSettingsForm::Changing);
    p.Method("Change", &TSettingsForm::Change);
    p.Method("PageChange", &TSettingsForm::PageChange);
  }
};

TEST_F(PageControlTest, SettingsFormLoadsOnItsActivePageWithoutEvents) {
  auto* w = new TSettingsForm(Application);
  ReadComponentFromText(w, kSettingsForm, "frm_set.form");
  auto* pc = static_cast<TRzPageControl*>(w->FindComponent("PageControl"));
  auto* one = static_cast<TRzTabSheet*>(w->FindComponent("TabSheet1"));
  auto* two = static_cast<TRzTabSheet*>(w->FindComponent("TabSheet2"));
  ASSERT_TRUE(pc && one && two);
  EXPECT_TRUE(w->Log.empty()) << "no change events while loading";
  ASSERT_EQ(pc->PageCount(), 2);
  EXPECT_EQ(pc->Pages(0), one);
  EXPECT_EQ(one->PageControl(), pc);
  EXPECT_EQ(pc->ActivePage(), two);
  EXPECT_EQ(pc->TabIndex(), 1);
  EXPECT_TRUE(two->Visible());
  EXPECT_FALSE(one->Visible());
  EXPECT_EQ(pc->TabData()->Items(0)->Caption, "字段设置");
  EXPECT_EQ(w->FindComponent("btnsave")->GetParentComponent(), one);
  // The stored thickness is read, and the layout of loading works it out again.
  EXPECT_EQ(pc->FixedDimension(), Text(pc->Font(), "字段设置").cy + 2 + 4);

  // After loading the events run: selecting by index as the settings dialog does.
  pc->SetActivePageIndex(0);
  EXPECT_EQ(w->Log, (std::vector<std::string>{"changing", "change", "page"}));
  EXPECT_TRUE(one->Visible());
  EXPECT_FALSE(two->Visible());

  // Written back, the pages are the control's children in order, and the thickness is kept.
  std::string text = WriteComponentToText(w);
  size_t a = text.find("TabSheet1: TRzTabSheet"), b = text.find("TabSheet2: TRzTabSheet");
  EXPECT_NE(a, std::string::npos);
  EXPECT_LT(a, b);
  EXPECT_NE(text.find("FixedDimension = "), std::string::npos);
  EXPECT_EQ(text.find("PageIndex"), std::string::npos);
}

TEST_F(PageControlTest, DefaultPageWinsOverTheStoredOne) {
  std::string form = kSettingsForm;
  form.replace(form.find("    TabIndex = 1\n"), 0, "    ActivePageDefault = TabSheet1\n");
  auto* w = new TSettingsForm(Application);
  ReadComponentFromText(w, form.c_str(), "frm_set.form");
  auto* pc = static_cast<TRzPageControl*>(w->FindComponent("PageControl"));
  EXPECT_EQ(pc->ActivePage(), w->FindComponent("TabSheet1"));
  EXPECT_EQ(pc->TabIndex(), 0);
  EXPECT_FALSE(static_cast<TControl*>(w->FindComponent("TabSheet2"))->Visible());
  EXPECT_TRUE(w->Log.empty());
}

}  // namespace
}  // namespace framedtest
