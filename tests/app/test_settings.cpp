// The settings dialog opened with Ctrl+S: fieldset's rows, the two options and the grid
// font, and what the main window makes of them after OK and after a restart.
#include "menu_fixture.h"

#include "app/U_Set.h"
#include "app/lib_kvt.h"
#include "framed/rzbutton.h"
#include "framed/rzradchk.h"
#include "framed/rztabs.h"

namespace apptest {
namespace {

using TNames = std::vector<AnsiString>;

class SettingsDialogTest : public MenuTest {
 protected:
  static Tfrm_set* Dialog() { return Up<Tfrm_set>(); }
  // Changes one fieldset row as the grid posts it when the user leaves the row.
  static void SetRow(const char* field, const char* column, const Variant& value) {
    TADOQuery* aq = Dialog()->AQ;
    ASSERT_TRUE(aq->Locate("Field_Name", Variant(AnsiString(field)), TLocateOptions()));
    aq->Edit();
    aq->FieldByName(column)->SetValue(value);
    aq->Post();
  }
  // The tab of a page, clicked.
  static void ClickTab(int index) {
    TRzPageControl* pc = Dialog()->PageControl;
    const TRect r = pc->TabRect(index);
    Click(pc->ClientToScreen(TPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2)));
  }
  // A click on a cell of the dialog's grid (data row as in fieldset's order).
  static void ClickCell(int column, int row) {
    TDBGridEh* g = Dialog()->DBGrid;
    const TRect r = g->CellRect(column + g->IndicatorOffset(), row + g->GetTopDataOffset());
    Click(g->ClientToScreen(TPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2)));
  }
  TNames Captions() {
    TNames c;
    TDBGridColumnsEh* columns = frm_main->DBgrid->Columns();
    for (int i = 0; i < columns->Count(); ++i)
      if (columns->GetColumn(i)->Visible()) c.push_back(columns->GetColumn(i)->Title()->Caption());
    return c;
  }
};

TEST_F(SettingsDialogTest, ColumnsOptionsAndFontFollowAfterOkAndTheFontAfterARestart) {
  MakeDatabase();
  ASSERT_TRUE(StartBook());
  Search(u8"");
  Shortcut('S',
           {[&] {
              Tfrm_set* d = Dialog();
              ASSERT_NE(d, nullptr);
              EXPECT_EQ(d->Caption(), "设置");
              EXPECT_EQ(d->PageControl->ActivePageIndex(), 0);
              EXPECT_TRUE(d->AQ->Active());
              EXPECT_TRUE(d->cb_All->Checked());
              EXPECT_TRUE(d->CB_OptimizeWidth->Checked());
              TColumnEh* width = d->DBGrid->Columns()->GetColumn(3);
              EXPECT_TRUE(width->ReadOnly());
              EXPECT_EQ(width->Color(), clMoneyGreen);
              TNames titles;
              for (int i = 0; i < d->DBGrid->Columns()->Count(); ++i)
                titles.push_back(d->DBGrid->Columns()->GetColumn(i)->Title()->Caption());
              EXPECT_EQ(titles, (TNames{"字段", "是否显示　", "显示名称", "显示宽度", "显示顺序"}));
              // In the grid: rename 号码1's caption, hide 号码2, move 单位 to the front.
              ClickCell(2, 1);
            },
            [&] { Type(u8"移动电话"); },
            [&] {
              Key(VK_RETURN);
              ClickCell(1, 2);
            },
            [&] { ClickCell(4, 4); }, [&] { Type(u8"0"); },
            [&] {
              Key(VK_RETURN);
              Key(VK_DOWN);
            },
            [&] {
              TADOQuery* aq = Dialog()->AQ;
              EXPECT_EQ(aq->State(), dsBrowse) << "leaving the row posted it";
              ClickTab(1);
            },
            [&] {
              Tfrm_set* d = Dialog();
              EXPECT_EQ(d->PageControl->ActivePageIndex(), 1);
              Click(CentreOf(d->CB_OptimizeWidth));
            },
            [&] {
              Tfrm_set* d = Dialog();
              EXPECT_FALSE(d->CB_OptimizeWidth->Checked());
              TColumnEh* width = d->DBGrid->Columns()->GetColumn(3);
              EXPECT_FALSE(width->ReadOnly());
              EXPECT_EQ(width->Color(), clWhite);
              // The width is editable now: 号码3 gets 130.
              ClickTab(0);
            },
            [&] { ClickCell(3, 3); }, [&] { Type(u8"130"); },
            [&] {
              Key(VK_RETURN);
              Key(VK_UP);
            },
            [&] { ClickTab(1); }, [&] { Click(CentreOf(Dialog()->btn_grid_font)); },
            [&] {
              TCustomForm* f = Screen->ActiveCustomForm();
              static_cast<TControl*>(f->FindComponent("NameEdit"))->SetText("Liberation Sans");
              static_cast<TControl*>(f->FindComponent("SizeEdit"))->SetText("14");
              Click(CentreOf(static_cast<TControl*>(f->FindComponent("UnderlineCheck"))));
            },
            [&] { Click(CentreOf(static_cast<TControl*>(Screen->ActiveCustomForm()->FindComponent("OKButton")))); },
            [&] {
              // The cells take the font at once, the titles at the next start.
              EXPECT_EQ(frm_main->DBgrid->Font()->Name(), "Liberation Sans");
              Click(CentreOf(Dialog()->btn_OK));
            }});
  EXPECT_EQ(Dialog(), nullptr);
  EXPECT_EQ(messages, TNames{});
  EXPECT_FALSE(AutoFitColumns);
  EXPECT_TRUE(ShowAllWhenEmpty);
  // The search ran again: columns, captions, order and widths from fieldset.
  EXPECT_EQ(Captions(), (TNames{"单位", "姓名", "移动电话", "住宅电话"}));
  EXPECT_EQ(frm_main->DBgrid->FindColumnByFieldName("号码3")->Width(), 130);
  EXPECT_EQ(frm_main->DBgrid->FindColumnByFieldName("姓名")->Width(), 80) << "stored widths, not fitted";
  TFont* font = frm_main->DBgrid->Font();
  EXPECT_EQ(font->Name(), "Liberation Sans");
  EXPECT_EQ(font->Size(), 14);
  EXPECT_TRUE(font->Style().Contains(fsUnderline));

  frm_main->Close();
  Restart();
  ASSERT_TRUE(StartBook());
  EXPECT_FALSE(AutoFitColumns);
  font = frm_main->DBgrid->Font();
  EXPECT_EQ(font->Name(), "Liberation Sans");
  EXPECT_EQ(font->Size(), 14);
  EXPECT_EQ(font->Style(), TFontStyles{fsUnderline});
  // The titles take the whole font; before, they took it without the underline.
  TFont* title = frm_main->DBgrid->TitleFont();
  EXPECT_EQ(title->Name(), "Liberation Sans");
  EXPECT_EQ(title->Size(), 14);
  EXPECT_EQ(title->Color(), font->Color());
  EXPECT_EQ(title->Style(), TFontStyles{fsUnderline});
  TIniFile ini(IniFile());
  EXPECT_EQ(ini.ReadString("BOOK", "DBgrid_FontStyle", ""), "[fsUnderline]");
  EXPECT_EQ(ini.ReadString("book", "OptimizeWidth", ""), "0");
}

TEST_F(SettingsDialogTest, SaveBringsTheNameBackFirstAndCancelKeepsOptionsButPostedRows) {
  MakeDatabase();
  ASSERT_TRUE(StartBook());
  Search(u8"");
  Shortcut('S', {[&] {
                   SetRow("姓名", "IFDisp", Variant(false));
                   SetRow("姓名", "show_order", Variant(9));
                   SetRow("号码1", "show_order", Variant(1));
                   Click(CentreOf(Dialog()->btnsave));
                 },
                 [&] {
                   TADOQuery* aq = Dialog()->AQ;
                   ASSERT_TRUE(aq->Locate("Field_Name", Variant(AnsiString("姓名")), TLocateOptions()));
                   EXPECT_TRUE(aq->FieldByName("IFDisp")->AsBoolean());
                   EXPECT_EQ(aq->FieldByName("show_order")->AsInteger(), 1);
                   // A pending edit is dropped by 取消.
                   aq->Edit();
                   aq->FieldByName("DispName")->SetAsString("名字");
                   Click(CentreOf(Dialog()->btncancel));
                 },
                 [&] {
                   EXPECT_EQ(Dialog()->AQ->State(), dsBrowse);
                   ClickTab(1);
                 },
                 [&] { Click(CentreOf(Dialog()->cb_All)); }, [&] { Click(CentreOf(Dialog()->btn_cancel)); }});
  EXPECT_EQ(Dialog(), nullptr);
  EXPECT_TRUE(ShowAllWhenEmpty) << "cancelled: the option is unchanged";
  const std::vector<AnsiString> names = Names();
  EXPECT_EQ(names.size(), 4u);
  Search(u8"");
  EXPECT_EQ(Captions().front(), "姓名") << "rows posted before Cancel are kept";
}

TEST_F(SettingsDialogTest, TakingTheCurrentWidthsStoresTheFittedOnes) {
  MakeDatabase();
  ASSERT_TRUE(StartBook());
  Search(u8"");
  const int fitted = frm_main->DBgrid->FindColumnByFieldName("号码1")->Width();
  ASSERT_NE(fitted, 110);
  Shortcut('S', {[&] { Click(CentreOf(Dialog()->btn_GetWidth)); }, [&] { ClickTab(1); },
                 [&] { Click(CentreOf(Dialog()->CB_OptimizeWidth)); }, [&] { Click(CentreOf(Dialog()->btn_OK)); }});
  EXPECT_FALSE(AutoFitColumns);
  EXPECT_EQ(frm_main->DBgrid->FindColumnByFieldName("号码1")->Width(), fitted)
      << "fitted widths off reproduces them from fieldset";
}

// A value confirmed with Enter stays in the row's edit until the row is left; 确定 right
// after it lost the value with the dialog. A value typed and not confirmed goes with it.
TEST_F(SettingsDialogTest, OkKeepsAValueTypedIntoTheRowStillBeingEdited) {
  MakeDatabase();
  ASSERT_TRUE(StartBook());
  Search(u8"");
  for (const bool confirmed : {true, false}) {
    const char8_t* caption = confirmed ? u8"移动电话" : u8"手提";
    Shortcut('S', {[&] { ClickCell(2, 1); },  // 号码1's caption
                   [&] { Type(caption); },
                   [&] {
                     if (confirmed) Key(VK_RETURN);
                     Click(CentreOf(Dialog()->btn_OK));
                   }});
    EXPECT_EQ(Dialog(), nullptr);
    EXPECT_EQ(messages, TNames{});
    EXPECT_EQ(Captions(),
              (TNames{"姓名", Utf8ToAnsi(reinterpret_cast<const char*>(caption)), "办公电话", "住宅电话", "单位"}))
        << (confirmed ? "confirmed with Enter" : "typed only");
  }
}

}  // namespace
}  // namespace apptest
