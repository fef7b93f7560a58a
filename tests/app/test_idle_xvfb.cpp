// What the user does reaches the contact book while its idle work lasts: the X server's
// key, click and expose are taken between two pieces of the work, with the process held
// to one processor and to two. CTest runs these with and without a window manager.
#include "xvfb_fixture.h"

#include "platform/core/idlework.h"

#include <dirent.h>
#include <sched.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <string_view>

namespace apptest {
namespace {

// Every thread of the process held to Count of the processors it may use (this thread's
// first) while the object lives; a thread started meanwhile takes its maker's.
class TCoresHeld {
 public:
  explicit TCoresHeld(int Count) {
    CPU_ZERO(&before_);
    if (sched_getaffinity(0, sizeof before_, &before_) != 0) return;
    cpu_set_t few;
    CPU_ZERO(&few);
    const int here = std::max(sched_getcpu(), 0);
    int taken = 0;
    for (int i = 0; i < CPU_SETSIZE && taken < Count; ++i) {
      const int cpu = (here + i) % CPU_SETSIZE;
      if (!CPU_ISSET(cpu, &before_)) continue;
      CPU_SET(cpu, &few);
      ++taken;
    }
    held_ = taken == Count && Apply(few);
  }
  ~TCoresHeld() {
    if (held_) Apply(before_);
  }
  TCoresHeld(const TCoresHeld&) = delete;
  TCoresHeld& operator=(const TCoresHeld&) = delete;
  bool Held() const { return held_; }

 private:
  static bool Apply(const cpu_set_t& Set) {
    DIR* tasks = opendir("/proc/self/task");
    if (!tasks) return sched_setaffinity(0, sizeof Set, &Set) == 0;
    bool all = true;
    while (const dirent* e = readdir(tasks))
      if (const int tid = std::atoi(e->d_name); tid > 0) all = sched_setaffinity(tid, sizeof Set, &Set) == 0 && all;
    closedir(tasks);
    return all;
  }

  cpu_set_t before_;
  bool held_ = false;
};

// Idle work in pieces of a few milliseconds, queued again while it lasts. Each piece notes
// the oldest event the X server sent the program and the oldest SDL holds for it that the
// program had not taken as the piece began. One that came during the piece before, or
// after the loop's last look (the server's answer to the window a click showed, later on
// a busy machine), is taken at the next look; the same one still there as the next piece
// begins waited through a look.
class TLongIdleWork {
 public:
  static constexpr auto kPiece = std::chrono::milliseconds(5);
  TLongIdleWork() { Queue(); }
  ~TLongIdleWork() {
    lasting_ = false;
    RunAllIdleWork();
  }
  TLongIdleWork(const TLongIdleWork&) = delete;
  TLongIdleWork& operator=(const TLongIdleWork&) = delete;
  int Pieces() const { return pieces_; }
  // Pieces that began with an event untaken that the piece before began with too.
  int BegunWithAnEventThatWaited() const { return waited_; }

 private:
  void Queue() {
    DeferIdleWork([this] { Piece(); });
  }
  static uint64_t OldestSdlMark() {
    SDL_Event e;
    if (SDL_PeepEvents(&e, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) != 1) return 0;
    return std::hash<std::string_view>{}(std::string_view(reinterpret_cast<const char*>(&e), sizeof e)) | 1;
  }
  void Piece() {
    ++pieces_;
    const uint64_t x = XOldestUnreadMark(SdlBackend().SdlWindow(frm_main->Handle())), sdl = OldestSdlMark();
    if ((x && x == x_) || (sdl && sdl == sdl_)) ++waited_;
    x_ = x;
    sdl_ = sdl;
    const auto end = std::chrono::steady_clock::now() + kPiece;
    while (std::chrono::steady_clock::now() < end) {}
    if (lasting_) Queue();
  }

  bool lasting_ = true;
  int pieces_ = 0, waited_ = 0;
  uint64_t x_ = 0, sdl_ = 0;
};

class IdleWorkXvfb : public XvfbTest, public ::testing::WithParamInterface<int> {
 protected:
  // The program's own loop (as Application->Run turns it) until Done holds, looked at every
  // few milliseconds, or Patience(ms) passed. Idle work that lasts keeps it from waiting.
  static bool RunUntil(const std::function<bool()>& Done, int ms) {
    using TClock = std::chrono::steady_clock;
    const auto end = TClock::now() + std::chrono::milliseconds(testsupport::Patience(ms));
    for (auto look = TClock::now(); TClock::now() < end;) {
      Application->HandleMessage();
      if (TClock::now() < look) continue;
      if (Done()) return true;
      look = TClock::now() + std::chrono::milliseconds(10);
    }
    return Done();
  }
};

// Each is taken at the loop's next look at the queue, while the work still lasts.
// Before, they came only when the loop waited, after all the idle work (seconds on one core).
TEST_P(IdleWorkXvfb, AKeyAClickAndAnExposeAreTakenBetweenTwoPiecesOfTheWork) {
  TCoresHeld cores(GetParam());
  if (!cores.Held()) GTEST_SKIP() << "this process may not run on " << GetParam() << " processors";
  MakeDatabase();
  ASSERT_TRUE(Start());
  WaitShown();
  ASSERT_TRUE(PumpUntil([] { return HasKeyboard(frm_main); }));
  const HWND main = frm_main->Handle();
  TRzEdit* edt = frm_main->edt;
  TRzComboBox* cb = frm_main->cb_group;
  // Another program's window over the grid's lower left corner (away from the box, the
  // group list and their hints), taken away: what it covered is ours to show again.
  const TPoint corner = OnScreen(frm_main->DBgrid, 10, frm_main->DBgrid->Height() - 60);
  const TXRect cover{corner.X, corner.Y, 80, 40};
  constexpr uint32_t kMagenta = 0xFF00FF;
  unsigned long other = 0;
  auto screenAtCover = [&] {
    std::vector<uint32_t> px;
    GrabXScreen(cover.x, cover.y, cover.w, cover.h, px);
    return px;
  };
  auto ownAtCover = [&] {
    RECT wr;
    GetWindowRect(main, &wr);
    const TSurface* s = GetWindowSurface(main);
    std::vector<uint32_t> px;
    for (int y = cover.y; y < cover.y + cover.h; ++y)
      for (int x = cover.x; x < cover.x + cover.w; ++x) px.push_back(s->Row(y - wr.Top)[x - wr.Left] | 0xFF000000u);
    return px;
  };
  struct TCase {
    const char* What;
    std::function<void()> Before;  // the scene, before the work starts
    std::function<void()> Act;     // the user's, through the X server
    std::function<bool()> Shows;   // its effect
    std::function<void()> After;   // the scene undone, once the work is over
  };
  const TCase cases[] = {
      {"expose",
       [&] {
         other = XCover(cover, kMagenta);
         ASSERT_TRUE(PumpUntil([&] { return screenAtCover().front() == (0xFF000000u | kMagenta); }));
       },
       [&] {
         XUncover(other);
         other = 0;
       },
       [&] { return screenAtCover() == ownAtCover(); }, [] {}},
      {"key", [] {}, [] { Tap("7"); }, [&] { return edt->Text() == "7"; },
       [&] {
         edt->SetText("");
         Settle();
       }},
      {"click", [] {}, [&] { Press(cb); }, [&] { return cb->DroppedDown(); },
       [&] {
         Tap("Escape");
         ASSERT_TRUE(PumpUntil([&] { return !cb->DroppedDown(); }));
       }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    c.Before();
    if (HasFatalFailure()) return;
    bool shown = false;
    int piecesAfter = 0, waited = 0;
    {
      TLongIdleWork work;
      ASSERT_TRUE(RunUntil([&] { return work.Pieces() >= 3; }, 2000)) << "the idle work did not run";
      const int before = work.Pieces();
      c.Act();
      shown = RunUntil(c.Shows, 3000);
      piecesAfter = work.Pieces() - before;
      waited = work.BegunWithAnEventThatWaited();
    }
    EXPECT_TRUE(shown) << "not while the idle work lasted (" << piecesAfter << " pieces after the act)";
    EXPECT_EQ(waited, 0) << "pieces began with an event of the desktop the look before them left";
    c.After();
    if (HasFatalFailure()) return;
  }
  if (other) XUncover(other);
}

INSTANTIATE_TEST_SUITE_P(Cores, IdleWorkXvfb, ::testing::Values(1, 2), [](const ::testing::TestParamInfo<int>& Info) {
  return std::string(Info.param == 1 ? "OneCore" : "TwoCores");
});

}  // namespace
}  // namespace apptest
