// Screenshots of the main window with its popup menu open and of the settings dialog's
// two pages (headless), kept as artifacts and checked pixel by pixel.
#include "menu_fixture.h"

#include "app/U_Set.h"
#include "framed/rzradchk.h"
#include "framed/rztabs.h"
#include "platform/host/headless.h"
#include "platform/win/display.h"

#include <algorithm>
#include <map>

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

// The controls that write a caption into a line of their own height: labels and check
// boxes. Each with the part of its screen rectangle where the caption stands.
std::vector<std::pair<TControl*, TRect>> CaptionLines(TCustomForm* form) {
  std::vector<std::pair<TControl*, TRect>> lines;
  for (int i = 0; i < form->ComponentCount(); ++i) {
    auto* c = dynamic_cast<TControl*>(form->Components(i));
    if (!c || c->Caption().empty()) continue;
    auto* w = dynamic_cast<TWinControl*>(c);
    if (!(w ? w->Showing() : c->Visible() && c->Parent() && c->Parent()->Showing())) continue;
    TRect r = testsupport::ScreenRect(c);
    if (auto* box = dynamic_cast<TRzCustomGlyphButton*>(c)) r.Left += box->GlyphRect().Right + 1;
    else if (!dynamic_cast<TCustomLabel*>(c)) continue;
    lines.emplace_back(c, r);
  }
  return lines;
}

// What differs from the commonest colour of a rectangle (its background): the ink's
// bounding box and its count of pixels.
struct TInk {
  TColor background = clNone;
  TRect box;
  int pixels = 0;
};

TInk InkOf(const TRect& r, const std::function<TColor(int, int)>& at) {
  std::map<TColor, int> counts;
  for (int y = r.Top; y < r.Bottom; ++y)
    for (int x = r.Left; x < r.Right; ++x) ++counts[at(x, y)];
  TInk ink;
  int most = 0;
  for (const auto& [colour, n] : counts)
    if (n > most) {
      most = n;
      ink.background = colour;
    }
  ink.box = TRect(r.Right, r.Bottom, r.Left, r.Top);
  for (int y = r.Top; y < r.Bottom; ++y)
    for (int x = r.Left; x < r.Right; ++x)
      if (at(x, y) != ink.background) {
        ++ink.pixels;
        ink.box = TRect(std::min(ink.box.Left, x), std::min(ink.box.Top, y), std::max(ink.box.Right, x + 1),
                        std::max(ink.box.Bottom, y + 1));
      }
  return ink;
}

// The ink of a control's caption written whole, in its font, on the background it has on
// the screen, with room around it.
TInk WholeCaption(TControl* c, TColor background) {
  auto bmp = MakeOwned<TBitmap>();
  TFont* font = c->Font();
  TCanvas* canvas = bmp->Canvas();
  canvas->SetFont(font);
  const SIZE text = canvas->TextExtent(c->Caption());
  bmp->SetSize(text.cx + 20, text.cy * 3);
  canvas->SetFont(font);
  canvas->Brush()->SetColor(background);
  canvas->FillRect(TRect(0, 0, bmp->Width(), bmp->Height()));
  canvas->TextOut(10, text.cy, c->Caption());
  return InkOf(TRect(0, 0, bmp->Width(), bmp->Height()), [&](int x, int y) { return canvas->Pixels(x, y); });
}

// Every form the book shows writes each caption of a label or a check box whole: the ink
// inside the control is the ink of the caption written with room around it, no row and
// no pixel less. Before, the song face's stand-in had a line of 19 rows at 14 pixels,
// and the edit dialog's labels of 14 rows lost the tops and the descenders of their text
// (住 read as 件, Homepage lost its g and p).
TEST_F(ScreensTest, EveryFormWritesItsCaptionsWhole) {
  MakeDatabase({kContacts[1], kContacts[2], kContacts[3]});
  EncipherBook(Key1234());
  std::map<std::string, int> checkedOf;
  auto check = [&](TCustomForm* form, const char* name) {
    ASSERT_NE(form, nullptr) << name;
    SCOPED_TRACE(name);
    UpdateWindow(form->Handle());
    const auto lines = CaptionLines(form);
    auto whole = [&](const testsupport::TScreenShot& shot, TControl* c, const TRect& r) {
      const TInk seen = InkOf(r, [&](int x, int y) { return shot.At(x, y); });
      const TInk want = WholeCaption(c, seen.background);
      return seen.box.Height() == want.box.Height() && seen.box.Width() == want.box.Width() &&
             seen.pixels == want.pixels;
    };
    const testsupport::TScreenShot shot = testsupport::ShotWhen([&](const testsupport::TScreenShot& s) {
      return std::all_of(lines.begin(), lines.end(), [&](const auto& l) { return whole(s, l.first, l.second); });
    });
    ASSERT_TRUE(HeadlessBackend().SaveWindowPng(form->Handle(),
                                                ArtifactPath((std::string("form_") + name + "_headless.png").c_str())));
    for (const auto& [c, r] : lines) {
      const TInk seen = InkOf(r, [&](int x, int y) { return shot.At(x, y); });
      const TInk want = WholeCaption(c, seen.background);
      EXPECT_EQ(seen.box.Height(), want.box.Height())
          << c->Name() << " " << AnsiToUtf8(c->Caption()) << ": rows of ink";
      EXPECT_EQ(seen.box.Width(), want.box.Width()) << c->Name() << " " << AnsiToUtf8(c->Caption());
      EXPECT_EQ(seen.pixels, want.pixels) << c->Name() << " " << AnsiToUtf8(c->Caption());
    }
    checkedOf[name] = static_cast<int>(lines.size());
  };
  // The password dialog of the start-up, then the dialogs the main window opens.
  Script({[&] {
            check(Up<Tfrm_pass>(), "pass");
            InjectText(u"1234");
          },
          [] { InjectText(u"5678"); }, [] { InjectText(u"0012"); }, [] { Key(VK_RETURN); }});
  ASSERT_TRUE(StartBook());
  SetIdleHandler(nullptr);
  check(frm_main, "main");
  Shortcut('N', {[&] {
             Tfrm_edit* e = Up<Tfrm_edit>();
             check(e, "edit");
             if (e) Click(CentreOf(e->btn_cancel));
           }});
  // The settings' check boxes are on their second page.
  Shortcut('S',
           {[&] {
              Tfrm_set* d = Up<Tfrm_set>();
              ASSERT_NE(d, nullptr);
              const TRect tab = d->PageControl->TabRect(1);
              Click(d->PageControl->ClientToScreen(TPoint((tab.Left + tab.Right) / 2, (tab.Top + tab.Bottom) / 2)));
            },
            [&] {
              check(Up<Tfrm_set>(), "set");
              Key(VK_ESCAPE);
            }});
  Search(u8"13700000000");
  ASSERT_TRUE(frm_main->btn_save->Visible());
  Script({[&] {
    Tfrm_sele* s = Up<Tfrm_sele>();
    check(s, "sele");
    if (s) Click(CentreOf(s->btn_cancel1));
  }});
  Click(CentreOf(frm_main->btn_save));
  Pump();
  SetIdleHandler(nullptr);
  // The edit dialog's sixteen labels, the password dialog's two and the settings' two
  // check boxes were looked at; the main window and the selection dialog write only in
  // their boxes, lists, grid and buttons.
  EXPECT_EQ(checkedOf, (std::map<std::string, int>{{"pass", 2}, {"main", 0}, {"edit", 16}, {"set", 2}, {"sele", 0}}));
}

// Every dialog of the program on screens of 640x480, 800x600 and 1024x768 and on screens
// smaller than the edit dialog in one direction only: the dialog lies inside the work
// area, and its 确定/取消 are reachable: in view once they take the focus (by code, and
// in the edit dialog by Tab from the first field), and the edit dialog's 取消 clicked
// through the screen once its scroll bar is clicked. Before, on 640x480 the edit
// dialog's 确定/取消 lay below the screen, which no key nor click reached.
TEST_F(ScreensTest, EveryDialogFitsTheScreenItOpensOnWithItsButtonsReachable) {
  MakeDatabase();
  EncipherBook(Key1234());
  const struct { int Width, Height; } screens[] = {{640, 480}, {800, 600}, {1024, 768}, {1024, 560}, {540, 768}};
  // The form's screen rectangle and its client area's.
  auto clientOnScreen = [](TCustomForm* f) {
    const TPoint o = f->ClientToScreen(TPoint(0, 0));
    return TRect(o.X, o.Y, o.X + f->ClientWidth(), o.Y + f->ClientHeight());
  };
  auto inside = [](const TRect& inner, const TRect& outer) {
    return inner.Left >= outer.Left && inner.Top >= outer.Top && inner.Right <= outer.Right &&
           inner.Bottom <= outer.Bottom;
  };
  auto fits = [&](TCustomForm* f, const char* name) {
    ASSERT_NE(f, nullptr) << name;
    EXPECT_TRUE(inside(f->BoundsRect(), Screen->WorkAreaRect())) << name << " lies beyond the work area";
  };
  auto inView = [&](TWinControl* c) { return inside(testsupport::ScreenRect(c), clientOnScreen(GetParentForm(c))); };
  // Each button in view once it has the focus.
  auto focusable = [&](std::initializer_list<TWinControl*> buttons) {
    for (TWinControl* b : buttons) {
      b->SetFocus();
      EXPECT_TRUE(inView(b)) << b->Name() << " out of view with the focus";
    }
  };
  for (const auto& screen : screens) {
    SCOPED_TRACE(::testing::Message() << screen.Width << "x" << screen.Height);
    Restart();
    SetScreenSize(screen.Width, screen.Height);
    Script({[&] {
              Tfrm_pass* p = Up<Tfrm_pass>();
              fits(p, "pass");
              if (!p) return;
              focusable({p->Button1, p->Button2});
              p->Edit1->SetFocus();
              InjectText(u"1234");
            },
            [] { InjectText(u"5678"); }, [] { InjectText(u"0012"); }, [] { Key(VK_RETURN); }});
    ASSERT_TRUE(StartBook());
    SetIdleHandler(nullptr);
    // The edit dialog: Tab from the name to 确定 (the fields, the remarks, 确定), then the
    // scroll bar clicked in its track towards the end, and 取消 clicked.
    Shortcut('N', {[&] {
                     Tfrm_edit* e = Up<Tfrm_edit>();
                     fits(e, "edit");
                     if (!e) return;
                     e->DBEdt_name->SetFocus();
                     for (int i = 0; i < 14; ++i) Key(VK_TAB);
                   },
                   [&] {
                     Tfrm_edit* e = Up<Tfrm_edit>();
                     EXPECT_EQ(Screen->ActiveControl(), e->btn_ok);
                     EXPECT_TRUE(inView(e->btn_ok)) << "确定 out of view after Tab";
                     focusable({e->btn_cancel, e->btn_ok});
                     // Back to the top, then the track above the down arrow clicked as often
                     // as the content overflows by pages.
                     e->DBEdt_name->SetFocus();
                     const TRect client = clientOnScreen(e);
                     if (GetWindowLongA(e->Handle(), GWL_STYLE) & WS_VSCROLL) {
                       SendMessageA(e->Handle(), WM_VSCROLL, SB_TOP, 0);
                       EXPECT_FALSE(inView(e->btn_cancel));
                       const int x = client.Right + GetSystemMetrics(SM_CXVSCROLL) / 2;
                       const int y = client.Bottom - GetSystemMetrics(SM_CYVSCROLL) - 2;
                       for (int i = 0; i < 3; ++i) Click(TPoint(x, y));
                     }
                   },
                   [&] {
                     Tfrm_edit* e = Up<Tfrm_edit>();
                     EXPECT_TRUE(inView(e->btn_cancel)) << "取消 out of view after the scroll bar";
                     Click(CentreOf(e->btn_cancel));
                   }});
    EXPECT_EQ(Up<Tfrm_edit>(), nullptr) << "取消 did not end the edit dialog";
    Shortcut('S', {[&] {
               Tfrm_set* d = Up<Tfrm_set>();
               fits(d, "set");
               if (!d) return;
               focusable({d->btn_OK, d->btn_cancel});
               Key(VK_ESCAPE);
             }});
    Search(u8"13700000000");
    ASSERT_TRUE(frm_main->btn_save->Visible());
    Script({[&] {
      Tfrm_sele* d = Up<Tfrm_sele>();
      fits(d, "sele");
      if (!d) return;
      focusable({d->btn_ok1, d->btn_cancel1});
      Click(CentreOf(d->btn_cancel1));
    }});
    Click(CentreOf(frm_main->btn_save));
    Pump();
    SetIdleHandler(nullptr);
    frm_main->Close();
    if (HasFailure()) return;
  }
}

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
  Shortcut('S',
           {[&] {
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
