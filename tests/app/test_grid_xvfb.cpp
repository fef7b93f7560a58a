// The main window after a search through the real window back end on an X server (run
// under Xvfb by CTest with BRISQUELL_SDL_SMOKE set): the screen shows the result grid with
// its matching cells in blue, and the screen is kept as a PNG artifact.
#include "xvfb_fixture.h"

namespace apptest {
namespace {

class GridXvfb : public XvfbTest {};

TEST_F(GridXvfb, TheResultGridOnTheScreen) {
  MakeDatabase();
  ASSERT_TRUE(Start());
  HWND main = frm_main->Handle();
  ASSERT_TRUE(PumpUntil([&] { return SdlBackend().PresentCount(main) > 0; }));
  Search(u8"138");
  TDBGridEh* grid = frm_main->DBgrid;
  InvalidateRect(grid->Handle(), nullptr, TRUE);

  // 张三's number matches: its cell shows blue ink on the screen, once the desktop shows
  // what was drawn.
  TColumnEh* phone = grid->FindColumnByFieldName("号码1");
  ASSERT_NE(phone, nullptr);
  const TPoint origin = frm_main->ClientToScreen(TPoint(0, 0));
  const TRect client(origin.X, origin.Y, origin.X + frm_main->ClientWidth(), origin.Y + frm_main->ClientHeight());
  TRect cell = grid->CellRect(phone->Index() + grid->IndicatorOffset(), grid->GetTopDataOffset());
  const TPoint g = grid->ClientToScreen(TPoint(0, 0));
  OffsetRect(cell, g.X - client.Left, g.Y - client.Top);
  auto blueInk = [&](TSurface* s) {
    int blue = 0;
    for (int y = cell.Top; y < cell.Bottom; ++y)
      for (int x = cell.Left; x < cell.Right; ++x) {
        const uint32_t p = s->Row(y)[x];
        blue += (p & 0xFF) > 160 && ((p >> 8) & 0xFF) < 96 && ((p >> 16) & 0xFF) < 96;
      }
    return blue;
  };
  PumpUntil([&] {
    TSurface* s = Grab(client);
    const bool shown = s && blueInk(s) > 10;
    if (s) DestroySurface(s);
    return shown;
  });
  TSurface* shot = Grab(client);
  ASSERT_NE(shot, nullptr);
  EXPECT_TRUE(SaveSurfacePng(shot, ArtifactPath("main_window_xvfb.png")));
  EXPECT_GT(blueInk(shot), 10);
  DestroySurface(shot);
}

// A book of exactly two contacts could not be opened: every start died while the grid's
// vertical bar was shown and hidden for ever. Small books and a large one, each started in
// a fresh process: the screen shows their first name and, from two contacts on, the bar
// (its down arrow at the grid's bottom right).
class SmallBooksXvfb : public XvfbTest {};

TEST_F(SmallBooksXvfb, EachOpensOnTheScreenWithItsNamesAndBar) {
  for (const int n : {0, 1, 2, 3, 40}) {
    SCOPED_TRACE(std::to_string(n) + " contacts");
    if (n) RestartOnDesktop();
    ClearDir();
    std::vector<AnsiString> names;
    for (int i = 0; i < n; ++i) names.push_back(Format("c%.2d", {i}));
    std::vector<TContact> contacts;
    for (const AnsiString& name : names) contacts.push_back({name.c_str()});
    MakeDatabase(contacts);
    ASSERT_TRUE(Start());
    ASSERT_TRUE(PumpUntil([] { return SdlBackend().PresentCount(frm_main->Handle()) > 0; }));
    EXPECT_EQ(Names(), names);
    TDBGridEh* grid = frm_main->DBgrid;
    RECT window;
    GetWindowRect(grid->Handle(), &window);
    const TRect area(window.Left, window.Top, window.Right, window.Bottom);
    // In the grabbed area: the first name's cell, and the box of the bar's down arrow
    // inside the flat border.
    TRect name = grid->CellRect(grid->IndicatorOffset(), grid->GetTopDataOffset());
    const TPoint client = grid->ClientToScreen(TPoint(0, 0));
    OffsetRect(name, client.X - area.Left, client.Y - area.Top);
    const int aw = GetSystemMetrics(SM_CXVSCROLL), ah = GetSystemMetrics(SM_CYVSCROLL);
    const TRect arrow(area.Width() - 1 - aw, area.Height() - 1 - ah, area.Width() - 1, area.Height() - 1);
    auto ink = [](TSurface* s, const TRect& r) {
      int dark = 0;
      for (int y = r.Top; y < r.Bottom; ++y)
        for (int x = r.Left; x < r.Right; ++x) {
          const uint32_t p = s->Row(y)[x];
          dark += (((p >> 16) & 0xFF) * 299 + ((p >> 8) & 0xFF) * 587 + (p & 0xFF) * 114) / 1000 < 96;
        }
      return dark;
    };
    auto expected = [&](TSurface* s) { return (ink(s, name) > 5) == (n >= 1) && (ink(s, arrow) > 3) == (n >= 2); };
    TSurface* shot = GrabWhen(area, expected);
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(ink(shot, name) > 5, n >= 1) << "the first name";
    EXPECT_EQ(ink(shot, arrow) > 3, n >= 2) << "the bar's down arrow";
    DestroySurface(shot);
    frm_main->Close();
  }
}

}  // namespace
}  // namespace apptest
