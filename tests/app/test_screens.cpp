// Screenshots of the main window with its popup menu open and of the settings dialog's
// two pages (headless), kept as artifacts and checked pixel by pixel.
#include "menu_fixture.h"

#include "app/U_Set.h"
#include "framed/rzradchk.h"
#include "framed/rztabs.h"
#include "platform/host/headless.h"

namespace apptest {
namespace {


// Pixels of a colour (within a small tolerance) in a screen rectangle.
int ColourCount(const testsupport::TScreenShot& shot, const TRect& r, TColor colour) {
  int n = 0;
  for (int y = r.Top; y < r.Bottom; ++y)
    for (int x = r.Left; x < r.Right; ++x) {
      const TColor c = shot.At(x, y);
      n += std::abs(static_cast<int>(c & 0xFF) - static_cast<int>(colour & 0xFF)) < 8 &&
           std::abs(static_cast<int>((c >> 8) & 0xFF) - static_cast<int>((colour >> 8) & 0xFF)) < 8 &&
           std::abs(static_cast<int>((c >> 16) & 0xFF) - static_cast<int>((colour >> 16) & 0xFF)) < 8;
    }
  return n;
}

class ScreensTest : public MenuTest {};

TEST_F(ScreensTest, TheMainWindowWithItsMenuOpen) {
  MakeDatabase();
  ASSERT_TRUE(StartBook());
  Search(u8"");
  bool checked = false;
  Script({[&] {
    ASSERT_EQ(PopupMenuWindows().size(), 1u);
    testsupport::TScreenShot shot;
    RECT menu;
    GetWindowRect(PopupMenuWindows()[0], &menu);
    TRect item;
    ASSERT_TRUE(GetPopupItemScreenRect(frm_main->N_New, item));
    // Every item's caption is drawn: dark ink on the light menu, the chosen commands enabled.
    for (TMenuItem* i : {frm_main->N_New, frm_main->N_del, frm_main->N_Convert, frm_main->N_set, frm_main->N_exit}) {
      TRect r;
      ASSERT_TRUE(GetPopupItemScreenRect(i, r));
      EXPECT_GT(shot.DarkCount(r), 20) << i->Caption();
      EXPECT_GT(shot.Luma(r.Right - 2, (r.Top + r.Bottom) / 2), 0xC0) << "a light menu";
    }
    // The shortcut text stands at the right of 新增.
    const TRect right(item.Left + item.Width() / 2, item.Top, item.Right, item.Bottom);
    EXPECT_GT(shot.DarkCount(right), 10) << "Ctrl+N";
    // The menu covers the grid where it opened; beside it the grid shows its rows.
    const TRect grid = testsupport::ScreenRect(frm_main->DBgrid);
    EXPECT_TRUE(PtInRect(grid, TPoint(menu.Left, menu.Top)));
    ASSERT_TRUE(HeadlessBackend().SaveScreenPng(ArtifactPath("main_window_menu_headless.png")));
    checked = true;
    Key(VK_ESCAPE);
  }});
  Click(frm_main->DBgrid->ClientToScreen(TPoint(200, 120)), VK_RBUTTON);
  Pump();
  SetIdleHandler(nullptr);
  EXPECT_TRUE(checked);
  EXPECT_TRUE(PopupMenuWindows().empty());
}

TEST_F(ScreensTest, TheSettingsDialogsTwoPages) {
  MakeDatabase();
  ASSERT_TRUE(StartBook());
  int pages = 0;
  Shortcut('S', {[&] {
                   Tfrm_set* d = Up<Tfrm_set>();
                   ASSERT_NE(d, nullptr);
                   testsupport::TScreenShot shot;
                   TDBGridEh* g = d->DBGrid;
                   // The field column is read-only green, the width column too while widths are fitted.
                   for (int col : {0, 3}) {
                     TRect cell = g->CellRect(col + g->IndicatorOffset(), g->GetTopDataOffset() + 1);
                     const TPoint o = g->ClientToScreen(TPoint(0, 0));
                     OffsetRect(cell, o.X, o.Y);
                     EXPECT_GT(ColourCount(shot, cell, clMoneyGreen), cell.Width() * cell.Height() / 3) << col;
                   }
                   // Titles and values are written.
                   const TRect titles = testsupport::ScreenRect(g);
                   EXPECT_GT(shot.DarkCount(TRect(titles.Left, titles.Top, titles.Right, titles.Top + 20)), 50);
                   EXPECT_GT(shot.DarkCount(testsupport::ScreenRect(d->btnsave)), 20);
                   ASSERT_TRUE(HeadlessBackend().SaveWindowPng(d->Handle(), ArtifactPath("settings_fields_headless.png")));
                   ++pages;
                   const TRect tab = d->PageControl->TabRect(1);
                   Click(d->PageControl->ClientToScreen(TPoint((tab.Left + tab.Right) / 2, (tab.Top + tab.Bottom) / 2)));
                 },
                 [&] {
                   Tfrm_set* d = Up<Tfrm_set>();
                   UpdateWindow(d->Handle());
                   testsupport::TScreenShot shot;
                   EXPECT_FALSE(d->DBGrid->Visible() && IsWindowVisible(d->DBGrid->Handle()));
                   for (TControl* c : {static_cast<TControl*>(d->cb_All), static_cast<TControl*>(d->CB_OptimizeWidth),
                                       static_cast<TControl*>(d->btn_grid_font)})
                     EXPECT_GT(shot.DarkCount(testsupport::ScreenRect(c)), 20) << c->Name();
                   // Where the grid stood on the first page the second page is plain.
                   const TRect r = testsupport::ScreenRect(d->btn_grid_font);
                   const TRect below(r.Left, r.Bottom + 40, r.Right + 100, r.Bottom + 120);
                   EXPECT_EQ(shot.DarkCount(below), 0);
                   ASSERT_TRUE(HeadlessBackend().SaveWindowPng(d->Handle(), ArtifactPath("settings_other_headless.png")));
                   ++pages;
                   Key(VK_ESCAPE);
                 }});
  EXPECT_EQ(pages, 2);
  EXPECT_EQ(Up<Tfrm_set>(), nullptr);
}

}  // namespace
}  // namespace apptest
