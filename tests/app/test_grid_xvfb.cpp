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
  namespace fs = std::filesystem;
  const fs::path dir = fs::path(BinaryDir()) / "tests" / "app" / "artifacts";
  fs::create_directories(dir);
  EXPECT_TRUE(SaveSurfacePng(shot, (dir / "main_window_xvfb.png").string()));
  EXPECT_GT(blueInk(shot), 10);
  DestroySurface(shot);
}

}  // namespace
}  // namespace apptest
