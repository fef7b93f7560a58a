// The main window after a search through the real window back end on an X server (run
// under Xvfb by CTest with BRISQUELL_SDL_SMOKE set): the screen shows the result grid with
// its matching cells in blue, and the screen is kept as a PNG artifact.
#include "app_fixture.h"
#include "tests/binary_dir.h"
#include "xgrab.h"

#include "platform/gdi/gdi.h"
#include "platform/host/sdl.h"

#include <chrono>
#include <cstdlib>

namespace apptest {
namespace {

class GridXvfb : public AppTest {
 protected:
  void SetUp() override {
    if (!std::getenv("BRISQUELL_SDL_SMOKE")) GTEST_SKIP() << "runs under Xvfb (BRISQUELL_SDL_SMOKE)";
    AppTest::SetUp();
    // The same process on the desktop back end, with the real clock.
    DoneVcl();
    ResetWindowManager();
    UseManualClock(false);
    ASSERT_TRUE(UseDisplayBackend("sdl")) << DisplayBackendError();
    RegisterStandardControlClasses();
    InitVcl();
    RecordMessages();
  }
  void TearDown() override {
    if (!std::getenv("BRISQUELL_SDL_SMOKE")) return;
    AppTest::TearDown();
    UseDisplayBackend("headless");
    UseManualClock(true);
  }
  // Runs the message loop until done() or a few seconds passed.
  static bool PumpUntil(const std::function<bool()>& done, int ms = 4000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
      Application->ProcessMessages();
      if (done()) return true;
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    }
    return done();
  }
  // What the X server shows in a screen rectangle.
  static TSurface* Grab(const TRect& r) {
    std::vector<uint32_t> pixels;
    if (!GrabXScreen(r.Left, r.Top, r.Width(), r.Height(), pixels)) return nullptr;
    TSurface* s = CreateSurface(r.Width(), r.Height());
    for (int y = 0; y < r.Height(); ++y)
      for (int x = 0; x < r.Width(); ++x)
        s->Row(y)[x] = pixels[static_cast<size_t>(y) * static_cast<size_t>(r.Width()) + static_cast<size_t>(x)];
    return s;
  }
};

TEST_F(GridXvfb, TheResultGridOnTheScreen) {
  MakeDatabase();
  ASSERT_TRUE(Start());
  HWND main = frm_main->Handle();
  ASSERT_TRUE(PumpUntil([&] { return SdlBackend().PresentCount(main) > 0; }));
  Search(u8"138");
  TDBGridEh* grid = frm_main->DBgrid;
  InvalidateRect(grid->Handle(), nullptr, TRUE);
  // Let the desktop show what was drawn.
  PumpUntil([] { return false; }, 300);

  const TPoint origin = frm_main->ClientToScreen(TPoint(0, 0));
  const TRect client(origin.X, origin.Y, origin.X + frm_main->ClientWidth(), origin.Y + frm_main->ClientHeight());
  TSurface* shot = Grab(client);
  ASSERT_NE(shot, nullptr);
  namespace fs = std::filesystem;
  const fs::path dir = fs::path(BinaryDir()) / "tests" / "app" / "artifacts";
  fs::create_directories(dir);
  EXPECT_TRUE(SaveSurfacePng(shot, (dir / "main_window_xvfb.png").string()));

  // 张三's number matches: its cell shows blue ink on the screen.
  TColumnEh* phone = grid->FindColumnByFieldName("号码1");
  ASSERT_NE(phone, nullptr);
  TRect cell = grid->CellRect(phone->Index() + grid->IndicatorOffset(), grid->GetTopDataOffset());
  const TPoint g = grid->ClientToScreen(TPoint(0, 0));
  OffsetRect(cell, g.X - client.Left, g.Y - client.Top);
  int blue = 0;
  for (int y = cell.Top; y < cell.Bottom; ++y)
    for (int x = cell.Left; x < cell.Right; ++x) {
      const uint32_t p = shot->Row(y)[x];
      blue += (p & 0xFF) > 160 && ((p >> 8) & 0xFF) < 96 && ((p >> 16) & 0xFF) < 96;
    }
  EXPECT_GT(blue, 10);
  DestroySurface(shot);
}

}  // namespace
}  // namespace apptest
