// The main window with its popup menu open and the settings dialog's two pages on a real
// X server (run under Xvfb by CTest with BRISQUELL_SDL_SMOKE set), opened with the X
// server's pointer, keys and buttons; what the screen shows is kept as PNG artifacts and checked.
#include "xvfb_fixture.h"

#include "app/U_Set.h"
#include "framed/rzradchk.h"
#include "framed/rztabs.h"
#include "platform/vcl/menus.h"

#include <algorithm>
#include <vector>

namespace apptest {
namespace {

class ScreensXvfb : public XvfbTest {
 protected:
  static int Dark(TSurface* s, const TRect& r) {
    int n = 0;
    for (int y = std::max(0, r.Top); y < std::min(s->height, r.Bottom); ++y)
      for (int x = std::max(0, r.Left); x < std::min(s->width, r.Right); ++x) {
        const uint32_t p = s->Row(y)[x];
        n += ((p & 0xFF) + ((p >> 8) & 0xFF) + ((p >> 16) & 0xFF)) < 3 * 0x60;
      }
    return n;
  }
  static int Colour(TSurface* s, const TRect& r, TColor colour) {
    int n = 0;
    for (int y = std::max(0, r.Top); y < std::min(s->height, r.Bottom); ++y)
      for (int x = std::max(0, r.Left); x < std::min(s->width, r.Right); ++x) {
        const uint32_t p = s->Row(y)[x];
        // Surfaces hold 0x00RRGGBB, colours 0x00BBGGRR.
        const int dr = static_cast<int>((p >> 16) & 0xFF) - static_cast<int>(colour & 0xFF);
        const int dg = static_cast<int>((p >> 8) & 0xFF) - static_cast<int>((colour >> 8) & 0xFF);
        const int db = static_cast<int>(p & 0xFF) - static_cast<int>((colour >> 16) & 0xFF);
        n += std::abs(dr) < 8 && std::abs(dg) < 8 && std::abs(db) < 8;
      }
    return n;
  }
  // A rectangle of the screen made relative to another.
  static TRect Within(TRect r, const TRect& in) {
    OffsetRect(r, -in.Left, -in.Top);
    return r;
  }
};

TEST_F(ScreensXvfb, TheMenuAndTheSettingsPagesOnTheScreen) {
  MakeDatabase();
  ASSERT_TRUE(Start());
  WaitShown();
  Search(u8"");
  Settle();

  // A right click of the X pointer opens the menu; its loop runs what follows.
  bool menuShot = false;
  SetIdleHandler([&]() {
    if (menuShot || PopupMenuWindows().empty()) return false;
    menuShot = true;
    RECT main, menu;
    GetWindowRect(frm_main->Handle(), &main);
    GetWindowRect(PopupMenuWindows()[0], &menu);
    const TRect all(main.Left, main.Top, std::max(main.Right, menu.Right), std::max(main.Bottom, menu.Bottom));
    const std::vector<TMenuItem*> items{frm_main->N_New, frm_main->N_set, frm_main->N_exit};
    auto written = [&](TSurface* s, TMenuItem* i) {
      TRect r;
      return GetPopupItemScreenRect(i, r) && Dark(s, Within(r, all)) > 20;
    };
    TSurface* shot = GrabWhen(all, [&](TSurface* s) {
      return std::all_of(items.begin(), items.end(), [&](TMenuItem* i) { return written(s, i); });
    });
    EXPECT_NE(shot, nullptr);
    if (!shot) return false;
    EXPECT_TRUE(SaveSurfacePng(shot, ArtifactPath("main_window_menu_xvfb.png")));
    for (TMenuItem* i : items) {
      TRect r;
      EXPECT_TRUE(GetPopupItemScreenRect(i, r));
      EXPECT_GT(Dark(shot, Within(r, all)), 20) << i->Caption() << " is written on the screen";
    }
    DestroySurface(shot);
    XKey("Escape", true);
    XKey("Escape", false);
    return true;
  });
  const TPoint at = OnScreen(frm_main->DBgrid, 200, 120);
  ASSERT_TRUE(XPointerTo(at.X, at.Y));
  Settle(60);
  XButton(3, true);
  XButton(3, false);
  EXPECT_TRUE(PumpUntil([&] { return menuShot && PopupMenuWindows().empty(); }, 5000));
  SetIdleHandler(nullptr);

  // Ctrl+S from the X server's keyboard opens the dialog; a click of the pointer turns the page.
  int pages = 0;
  SetIdleHandler([&]() {
    Tfrm_set* d = Up<Tfrm_set>();
    if (!d || pages == 2) return false;
    // The second shot waits for the click on the tab.
    if (pages == 1 && d->PageControl->ActivePageIndex() != 1) return false;
    RECT w;
    GetWindowRect(d->Handle(), &w);
    const TRect all(w.Left, w.Top, w.Right, w.Bottom);
    // The first page's field column in green; the second page's option caption.
    TDBGridEh* g = d->DBGrid;
    TRect cell = g->CellRect(g->IndicatorOffset(), g->GetTopDataOffset() + 1);
    const TPoint o = g->ClientToScreen(TPoint(0, 0));
    OffsetRect(cell, o.X, o.Y);
    auto green = [&](TSurface* s) { return Colour(s, Within(cell, all), clMoneyGreen); };
    const TRect box = Within(testsupport::ScreenRect(d->CB_OptimizeWidth), all);
    TSurface* shot = GrabWhen(
        all, [&](TSurface* s) { return pages == 0 ? green(s) > cell.Width() * cell.Height() / 3 : Dark(s, box) > 20; });
    EXPECT_NE(shot, nullptr);
    if (!shot) return false;
    if (pages == 0) {
      EXPECT_TRUE(SaveSurfacePng(shot, ArtifactPath("settings_fields_xvfb.png")));
      EXPECT_GT(green(shot), cell.Width() * cell.Height() / 3) << "the field column is green";
      const TRect tab = d->PageControl->TabRect(1);
      const TPoint p = d->PageControl->ClientToScreen(TPoint((tab.Left + tab.Right) / 2, (tab.Top + tab.Bottom) / 2));
      XPointerTo(p.X, p.Y);
      XButton(1, true);
      XButton(1, false);
    } else {
      EXPECT_TRUE(SaveSurfacePng(shot, ArtifactPath("settings_other_xvfb.png")));
      EXPECT_GT(Dark(shot, box), 20) << "the option's caption is on the screen";
      const TPoint p = CentreOnScreen(d->btn_cancel);
      XPointerTo(p.X, p.Y);
      XButton(1, true);
      XButton(1, false);
    }
    DestroySurface(shot);
    ++pages;
    return true;
  });
  XKey("Control_L", true);
  XKey("s", true);
  XKey("s", false);
  XKey("Control_L", false);
  EXPECT_TRUE(PumpUntil([&] { return pages == 2 && !Up<Tfrm_set>(); }, 8000));
  SetIdleHandler(nullptr);
  EXPECT_EQ(pages, 2);
}

class SmallScreenXvfb : public ScreensXvfb {};

// On an X screen of 640x480 the edit dialog lies on the screen, made no larger than it,
// and its buttons are reached as a user reaches them: Tab from the name to 确定 brings
// them into view, the screen shows 取消, and a click of the X pointer there ends the
// dialog. Before, the dialog's bottom with both buttons lay below the screen.
TEST_F(SmallScreenXvfb, TheEditDialogFitsA640x480ScreenAndItsButtonsAreReached) {
  ASSERT_EQ(Screen->Width(), 640) << "runs on a screen of 640x480";
  MakeDatabase();
  ASSERT_TRUE(Start());
  WaitShown();
  Tfrm_edit* edit = nullptr;
  TRect shown, cancel;
  int cancelInk = 0;
  RunSteps({
      {[&] { return (edit = Up<Tfrm_edit>()) && ShownOnDesktop(edit) && HasKeyboard(edit); },
       [&] {
         shown = edit->BoundsRect();
         edit->DBEdt_name->SetFocus();
         for (int i = 0; i < 14; ++i) Tap("Tab");
       }},
      {[&] { return GetFocus() == edit->btn_ok->Handle(); },
       [&] {
         cancel = testsupport::ScreenRect(edit->btn_cancel);
         TSurface* s = GrabWhen(cancel, [](TSurface* g) { return Dark(g, TRect(0, 0, g->width, g->height)) > 20; });
         cancelInk = s ? Dark(s, TRect(0, 0, s->width, s->height)) : 0;
         if (s) DestroySurface(s);
         Press(edit->btn_cancel);
       }},
  });
  ASSERT_TRUE(PumpUntil([] { return HasKeyboard(frm_main); }));
  TapWith("Control_L", "n");
  EXPECT_TRUE(PumpUntil([&] { return Steps().empty() && !Up<Tfrm_edit>(); }, 20000)) << "取消 did not end it";
  StopSteps();
  const TRect work = Screen->WorkAreaRect();
  EXPECT_TRUE(shown.Left >= work.Left && shown.Top >= work.Top && shown.Right <= work.Right &&
              shown.Bottom <= work.Bottom)
      << shown.Left << "," << shown.Top << " " << shown.Width() << "x" << shown.Height();
  EXPECT_TRUE(cancel.Bottom <= work.Bottom && cancel.Top >= work.Top) << "取消 below the screen";
  EXPECT_GT(cancelInk, 20) << "the screen does not show 取消";
  frm_main->Close();
}

}  // namespace
}  // namespace apptest
