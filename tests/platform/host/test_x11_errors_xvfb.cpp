// Xlib keeps one error handler for the whole process, which every connection's errors meet:
// each connection's errors and its loss reach the handlers it named, whatever the order in
// which the connections named and dropped theirs, up to the connection's close, and through
// SDL's start and end; the others' go to the process's default. Run under Xvfb by CTest
// (BRISQUELL_SDL_SMOKE); the losses on servers of the test's own.
#include "platform/host/host.h"
#include "platform/host/sdl_x11.h"
#include "platform/host/x11_errors.h"
#include "platform/win/clock.h"
#include "platform/win/display.h"
#include "platform/win/input.h"
#include "tools/xwatch/xvfb.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// last: Xlib's macros (None, Bool ...) would break the headers above
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

// X_ChangeProperty's major code (Xproto.h's names clash with the platform's).
constexpr int kChangeProperty = 18;

// The errors a handler took, with the connection each came on.
class TSeen {
 public:
  TX11ErrorHandler Handler() {
    return [this](void* d, const TX11Error& e) {
      std::lock_guard<std::mutex> g(lock_);
      seen_.push_back({d, e});
      return true;
    };
  }
  // How many came on D, each checked to be the refusal Refuse causes.
  int On(Display* d) {
    std::lock_guard<std::mutex> g(lock_);
    int n = 0;
    for (const auto& [on, e] : seen_) {
      if (on != d) continue;
      ++n;
      EXPECT_EQ(e.Code, BadWindow);
      EXPECT_EQ(e.Request, kChangeProperty);
    }
    return n;
  }
  int All() {
    std::lock_guard<std::mutex> g(lock_);
    return static_cast<int>(seen_.size());
  }

 private:
  std::mutex lock_;
  std::vector<std::pair<void*, TX11Error>> seen_;
};

// A request the server refuses, as an owner's answer to a requestor that went away meets
// it: a property of a window gone (BadWindow, X_ChangeProperty). Its answer awaited, or
// only sent where Await is false.
void Refuse(Display* d, bool Await = true) {
  const Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
  XDestroyWindow(d, w);
  XChangeProperty(d, w, XA_STRING, XA_STRING, 8, PropModeReplace, reinterpret_cast<const unsigned char*>("x"), 1);
  if (Await) XSync(d, False);
  else XFlush(d);
}

class X11ErrorRoutes : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("BRISQUELL_SDL_SMOKE")) GTEST_SKIP() << "runs under Xvfb (BRISQUELL_SDL_SMOKE)";
    RouteX11Errors();
    SetDefaultX11Handlers(byDefault_.Handler(), nullptr);
    for (Display*& d : {std::ref(a_), std::ref(b_)}) {
      d = XOpenDisplay(nullptr);
      ASSERT_NE(d, nullptr);
    }
  }
  void TearDown() override {
    for (Display* d : {a_, b_})
      if (d) XCloseDisplay(d);
    SetDefaultX11Handlers(nullptr, nullptr);
  }
  TSeen byDefault_;
  Display* a_ = nullptr;
  Display* b_ = nullptr;
};

// Two connections name their handlers and drop them in every order: while named, each
// connection's error reaches its own handler alone; once dropped, the default.
TEST_F(X11ErrorRoutes, EachConnectionsErrorsReachItsOwnHandlerInEveryOrder) {
  for (const bool aNamedFirst : {true, false})
    for (const bool aDroppedFirst : {true, false}) {
      SCOPED_TRACE(std::string(aNamedFirst ? "a" : "b") + " named first, " + (aDroppedFirst ? "a" : "b") +
                   " dropped first");
      TSeen seenA, seenB;
      const int before = byDefault_.All();
      std::optional<TX11ErrorRoute> routeA, routeB;
      auto name = [&](bool A) {
        if (A) routeA.emplace(a_, seenA.Handler());
        else routeB.emplace(b_, seenB.Handler());
      };
      name(aNamedFirst);
      name(!aNamedFirst);
      Refuse(a_);
      Refuse(b_);
      EXPECT_EQ(seenA.On(a_), 1);
      EXPECT_EQ(seenB.On(b_), 1);
      EXPECT_EQ(seenA.All() + seenB.All(), 2) << "an error reached the other connection's handler";
      EXPECT_EQ(byDefault_.All(), before);

      (aDroppedFirst ? routeA : routeB).reset();
      Refuse(a_);
      Refuse(b_);
      EXPECT_EQ(seenA.On(a_), aDroppedFirst ? 1 : 2);
      EXPECT_EQ(seenB.On(b_), aDroppedFirst ? 2 : 1);
      EXPECT_EQ(byDefault_.All(), before + 1) << "the dropped connection's error";

      (aDroppedFirst ? routeB : routeA).reset();
      Refuse(a_);
      Refuse(b_);
      EXPECT_EQ(seenA.All() + seenB.All(), 3) << "a dropped handler was asked";
      EXPECT_EQ(byDefault_.All(), before + 3);
    }
}

// A handler named later for the same connection (a call that expects an error of its own)
// is asked first; what it does not take goes to the one named before, not the default.
TEST_F(X11ErrorRoutes, AHandlerNamedLaterPassesOnWhatItDoesNotTake) {
  TSeen own;
  TX11ErrorRoute route(a_, own.Handler());
  int asked = 0;
  for (const bool takes : {true, false}) {
    SCOPED_TRACE(takes ? "takes it" : "passes it on");
    TX11ErrorRoute later(a_, [&](void*, const TX11Error&) { return ++asked, takes; });
    Refuse(a_);
  }
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(own.On(a_), 1);
  EXPECT_EQ(byDefault_.All(), 0);
}

// The error of the last request before a close is read by the close's round trip. The
// test's peers dropped their handler before the close, and a peer's BadWindow read there
// went to Xlib's own handler, which ended the whole test program.
TEST_F(X11ErrorRoutes, AnErrorReadByTheCloseIsStillTheConnections) {
  TSeen own;
  TX11ErrorRoute route(a_, own.Handler());
  Refuse(a_, false);
  XCloseDisplay(a_);
  route.Reset();
  EXPECT_EQ(own.On(a_), 1);
  a_ = nullptr;
  EXPECT_EQ(byDefault_.All(), 0);
}

// SDL's start keeps the handler it finds and its end puts it back; the program's own
// handler replaced every other. A connection's handler was lost from SDL's start, and
// from its end a peer's error met Xlib's own handler. Now each connection keeps its own
// throughout, and the others' errors are the program's (recorded, the program goes on).
TEST_F(X11ErrorRoutes, SdlsStartAndEndLeaveEachConnectionItsHandler) {
  TSeen own;
  TX11ErrorRoute route(a_, own.Handler());
  ResetWindowManager();
  UseManualClock(false);
  ASSERT_TRUE(UseDisplayBackend("sdl")) << DisplayBackendError();
  AwaitDisplayStart();
  for (const bool sdlRuns : {true, false}) {
    SCOPED_TRACE(sdlRuns ? "SDL running" : "after SDL's end");
    if (!sdlRuns) {
      ResetWindowManager();
      UseDisplayBackend("headless");
    }
    const int recorded = X11ErrorCount();
    Refuse(a_);
    EXPECT_EQ(own.On(a_), sdlRuns ? 1 : 2);
    Refuse(b_);
    EXPECT_EQ(X11ErrorCount(), recorded + 1) << "the program's own handler records another connection's error";
  }
  EXPECT_EQ(byDefault_.All(), 0) << "the program's handler became the default at SDL's start";
}

// The server gone under two connections: each one's loss reaches its own handler, whatever
// the order they were named in, and the program goes on (each connection's exit handler
// returns). Lost connections are kept: Xlib's close of them waits for ever.
TEST(X11ErrorRoutesServerGone, EachConnectionsLossReachesItsOwnHandler) {
  if (!std::getenv("BRISQUELL_SDL_SMOKE")) GTEST_SKIP() << "runs under Xvfb (BRISQUELL_SDL_SMOKE)";
  static std::vector<Display*> kept;
  for (const bool aNamedFirst : {true, false}) {
    SCOPED_TRACE(aNamedFirst ? "a named first" : "b named first");
    TXvfb server({"-noreset", "-screen", "0", "640x480x24", "-nolisten", "tcp"});
    ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start";
    RouteX11Errors();
    std::atomic<int> lostA = 0, lostB = 0, byDefault = 0;
    Display* a = XOpenDisplay(server.Display().c_str());
    Display* b = XOpenDisplay(server.Display().c_str());
    ASSERT_TRUE(a && b);
    SetDefaultX11Handlers(nullptr, [&](void*) { ++byDefault; });
    for (Display* d : {a, b})
      XSetIOErrorExitHandler(
          d, [](Display*, void*) {}, nullptr);
    std::optional<TX11ErrorRoute> routeA, routeB;
    auto name = [&](bool A) {
      if (A) routeA.emplace(a, nullptr, [&, a](void* d) { lostA += d == a ? 1 : 100; });
      else routeB.emplace(b, nullptr, [&, b](void* d) { lostB += d == b ? 1 : 100; });
    };
    name(aNamedFirst);
    name(!aNamedFirst);
    server.Kill();
    for (Display* d : {a, b}) XSync(d, False);
    EXPECT_EQ(lostA, 1);
    EXPECT_EQ(lostB, 1);
    EXPECT_EQ(byDefault, 0);
    kept.push_back(a);
    kept.push_back(b);
    SetDefaultX11Handlers(nullptr, nullptr);
  }
}

}  // namespace
