// A control's own scroll bars: when each shows, hides or shows disabled, the pair that
// needs each other, placement, the wheel, and middle-button content scrolling driven with
// the mouse and the hand-driven clock.
#include "cx/base/cxControls.h"
#include "cxcontrols_content.h"
#include "cxcontrols_fixture.h"
#include "platform/core/sysutils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using cxtest::TContentControl;
using cxtest::TLibraryTest;

class CxContentScroll : public TLibraryTest {
 protected:
  void SetUp() override {
    TLibraryTest::SetUp();
    control = New<TContentControl>(10, 10, 200, 150);
  }
  template <class C>
  C* New(int x, int y, int w, int h) {
    auto* c = new C(form);
    c->SetParent(form);
    c->SetBounds(x, y, w, h);
    Pump();
    return c;
  }
  int Count(TScrollCode code, TScrollBarKind kind) const {
    return static_cast<int>(std::count_if(control->Requests.begin(), control->Requests.end(),
                                          [&](const auto& r) { return r.Code == code && r.Kind == kind; }));
  }
  TPoint ScreenOf(int x, int y) { return control->ClientToScreen(TPoint(x, y)); }
  TContentControl* control = nullptr;
};

TEST_F(CxContentScroll, ABarThatIsNotNeededHidesOrShowsDisabled) {
  control->SetScrollBarInfo(sbVertical, 0, 9, 1, 10, 0, true, true);
  EXPECT_FALSE(control->VScrollBar()->Data.Visible) << "page 10 covers 0 to 9";
  control->SetScrollBarInfo(sbVertical, 0, 9, 1, 10, 0, true, false);
  EXPECT_TRUE(control->VScrollBar()->Data.Visible);
  EXPECT_FALSE(control->VScrollBar()->Data.Enabled) << "it may not hide: shown disabled";
  control->SetScrollBarInfo(sbVertical, 0, 99, 1, 10, -1, true, true);
  EXPECT_FALSE(control->VScrollBar()->Data.Visible) << "a position before the range";
  control->SetScrollBarInfo(sbVertical, 0, 99, 5, 10, 20, true, true);
  const TcxScrollBarSettings& d = control->VScrollBar()->Data;
  EXPECT_TRUE(d.Visible && d.Enabled);
  EXPECT_EQ(d.Position, 20);
  EXPECT_EQ(d.SmallChange, 5);
  EXPECT_EQ(d.LargeChange, 10);
}

TEST_F(CxContentScroll, TheScrollBarsStyleKeepsABarAwayWhateverItsData) {
  control->SetScrollBars(ssVertical);
  control->SetContent(1000, 1000);
  EXPECT_FALSE(control->IsHScrollBarVisible());
  EXPECT_TRUE(control->IsVScrollBarVisible());
  EXPECT_EQ(control->GetClientBounds(), TRect(0, 0, 200 - GetSystemMetrics(SM_CXVSCROLL), 150));
  control->SetScrollBars(ssNone);
  EXPECT_FALSE(control->IsVScrollBarVisible());
  control->SetScrollBars(ssBoth);
  EXPECT_TRUE(control->IsHScrollBarVisible() && control->IsVScrollBarVisible());
}

TEST_F(CxContentScroll, TwoBarsThatOnlyNeedEachOtherBothGo) {
  const int w = GetSystemMetrics(SM_CXVSCROLL), h = GetSystemMetrics(SM_CYHSCROLL);
  // Content a little larger than the control both ways, but it fits once neither bar is
  // there.
  control->AutoHides = true;
  control->SetContent(195, 145);
  EXPECT_FALSE(control->IsHScrollBarVisible());
  EXPECT_FALSE(control->IsVScrollBarVisible());
  // Only one of the two fits beside the other's bar: both stay.
  control->SetContent(195, 150 + 10);
  EXPECT_TRUE(control->IsHScrollBarVisible() && control->IsVScrollBarVisible());
  // Without the auto-hide answer the pair stays as the data says.
  control->AutoHides = false;
  control->SetContent(200 - w + 5, 150 - h + 5);
  control->SetContent(200 - w + 5, 150 - h + 5);
  EXPECT_FALSE(control->IsHScrollBarVisible() || control->IsVScrollBarVisible()) << "it fits: nothing needed";
}

TEST_F(CxContentScroll, AVerticalBarThatNarrowsTheClientBringsTheHorizontalOneAndBothArePlaced) {
  const int w = GetSystemMetrics(SM_CXVSCROLL), h = GetSystemMetrics(SM_CYHSCROLL);
  control->SetContent(190, 500);
  ASSERT_TRUE(control->IsVScrollBarVisible());
  ASSERT_TRUE(control->IsHScrollBarVisible()) << "190 no longer fits beside the vertical bar";
  EXPECT_EQ(control->VScrollBar()->BoundsRect(), TRect(200 - w, 0, 200, 150 - h));
  EXPECT_EQ(control->HScrollBar()->BoundsRect(), TRect(0, 150 - h, 200 - w, 150));
  EXPECT_TRUE(control->SizeGrip()->Visible());
  EXPECT_EQ(control->VScrollBar()->PageSize(), 150 - h);
  EXPECT_EQ(control->VScrollBar()->Max(), 499);
  // Widening the control removes both.
  control->SetBounds(10, 10, 260, 600);
  Pump();
  EXPECT_FALSE(control->IsVScrollBarVisible() || control->IsHScrollBarVisible());
  EXPECT_FALSE(control->SizeGrip()->Visible());
}

// Around the fit boundary each bar takes room the other counts on: content a pixel
// short of, exactly at and a pixel over the control's width and height, with and without
// the other bar's room. Each bar shows exactly when its side does not fit in what the
// other leaves, set on a control of that size (cold) and with the control sized to it
// from the size before (warm), with and without the auto-hide answer.
TEST_F(CxContentScroll, EachBarShowsExactlyWhenItsSideDoesNotFit) {
  const int sw = GetSystemMetrics(SM_CXVSCROLL), sh = GetSystemMetrics(SM_CYHSCROLL), cw = 150, ch = 100;
  std::vector<std::pair<int, int>> sizes;
  for (const int dw : {-1, 0, 1, sw - 1, sw, sw + 1})
    for (const int dh : {-1, 0, 1, sh - 1, sh, sh + 1}) sizes.emplace_back(cw + dw, ch + dh);
  auto check = [&](int w, int h, const char* how) {
    SCOPED_TRACE(std::to_string(w - cw) + " and " + std::to_string(h - ch) + " over the content, " + how +
                 (control->AutoHides ? ", auto-hiding" : ""));
    bool v = false, hz = false;
    for (int i = 0; i < 3; ++i) {
      v = ch > h - (hz ? sh : 0);
      hz = cw > w - (v ? sw : 0);
    }
    EXPECT_EQ(control->IsVScrollBarVisible(), v);
    EXPECT_EQ(control->IsHScrollBarVisible(), hz);
    EXPECT_EQ(control->GetClientBounds(), TRect(0, 0, w - (v ? sw : 0), h - (hz ? sh : 0)));
  };
  for (const bool autoHides : {false, true}) {
    for (const auto& [w, h] : sizes) {
      control->Free();
      control = New<TContentControl>(10, 10, w, h);
      control->AutoHides = autoHides;
      control->SetContent(cw, ch);
      check(w, h, "cold");
    }
    for (const auto& [w, h] : sizes) {
      control->SetBounds(10, 10, w, h);
      Pump();
      check(w, h, "warm");
    }
  }
}

// Shows its vertical bar only while the bar is hidden: each answer undoes the last.
class TFlickeringControl : public TcxControl {
  BRI_CLASS(TFlickeringControl, TcxControl)
 public:
  explicit TFlickeringControl(TComponent* AOwner) : TcxControl(AOwner) {}

 protected:
  void CalcScrollBarsParams() override {
    const bool shown = VScrollBar() && VScrollBar()->Visible();
    SetScrollBarInfo(sbVertical, 0, shown ? 10 : 1000, 1, 100, 0, true, true);
    SetScrollBarInfo(sbHorizontal, 0, 10, 1, 100, 0, true, true);
  }
};

TEST_F(CxContentScroll, BarsThatWouldComeAndGoForeverSettleShownAndDisabled) {
  auto* c = New<TFlickeringControl>(250, 10, 150, 150);
  c->UpdateScrollBars();
  EXPECT_TRUE(c->IsVScrollBarVisible());
  EXPECT_FALSE(c->VScrollBar()->Enabled());
  EXPECT_FALSE(c->IsHScrollBarVisible());
}

TEST_F(CxContentScroll, TheWheelScrollsThreeLinesANotch) {
  control->SetContent(1000, 1000);
  control->SetFocus();  // the wheel turns at the focused window
  MoveTo(ScreenOf(50, 50));
  InjectMouseWheel(-120);
  Pump();
  EXPECT_EQ(Count(scLineDown, sbVertical), 3);
  EXPECT_EQ(control->TopPos, 30);
  EXPECT_EQ(control->VScrollBar()->Position(), 30);
  InjectMouseWheel(120);
  Pump();
  EXPECT_EQ(Count(scLineUp, sbVertical), 3);
  EXPECT_EQ(control->TopPos, 0);
  // Without a vertical bar the wheel does nothing here.
  control->SetContent(1000, 10);
  control->Requests.clear();
  InjectMouseWheel(-120);
  Pump();
  EXPECT_TRUE(control->Requests.empty());
}

// The top-level windows of a class that are shown.
std::vector<HWND> ShownWindowsOfClass(const char* ClassName) {
  struct TFind {
    const char* Name;
    std::vector<HWND> Found;
  } find{ClassName, {}};
  EnumWindows(
      [](HWND w, LPARAM l) -> BOOL {
        auto* f = reinterpret_cast<TFind*>(l);
        char name[64] = {};
        GetClassNameA(w, name, sizeof name);
        if (IsWindowVisible(w) && CompareText(name, f->Name) == 0) f->Found.push_back(w);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&find));
  return find.Found;
}

TEST_F(CxContentScroll, AMiddleClickScrollsTowardTheMouseFasterTheFurtherItIs) {
  control->SetContent(1000, 5000);
  const TPoint anchor = ScreenOf(100, 60);
  MoveTo(anchor);
  std::vector<HWND> anchors;
  RECT anchorRect{};
  std::vector<int> scrolledAt;  // the tick of each step down
  int tick = 0;
  auto record = [&] {
    while (static_cast<int>(scrolledAt.size()) < Count(scLineDown, sbVertical)) scrolledAt.push_back(tick);
  };
  // One tick a step: each is taken before the next (timer messages do not pile up).
  auto ticks = [&](int n) {
    std::vector<std::function<void()>> steps;
    for (int i = 0; i < n; ++i)
      steps.push_back([&] {
        record();
        AdvanceClock(20);
        ++tick;
      });
    steps.push_back(record);
    return steps;
  };
  std::vector<std::function<void()>> steps{[&] {
    anchors = ShownWindowsOfClass("Static");
    if (!anchors.empty()) GetWindowRect(anchors[0], &anchorRect);
    InjectMouseMove(anchor.X, anchor.Y + 16);  // 2 beyond the 28-pixel square: speed 1
  }};
  for (auto& s : ticks(24)) steps.push_back(s);
  steps.push_back([&] { InjectMouseMove(anchor.X, anchor.Y + 14 + 21); });  // speed 5
  for (auto& s : ticks(16)) steps.push_back(s);
  steps.push_back([&] {
    EXPECT_EQ(GetCursor(), Screen->Cursors(crcxDownScroll));
    InjectMouseButton(VK_MBUTTON, false);  // released after leaving the square: the end
  });
  Script(steps);
  Press(VK_MBUTTON);
  ASSERT_EQ(anchors.size(), 1u) << "the anchor window";
  EXPECT_EQ(anchorRect, RECT(anchor.X - 14, anchor.Y - 14, anchor.X + 14, anchor.Y + 14)) << "centred on the anchor";
  // Speed 1 steps every 12 ticks (240 ms), speed 5 every 8.
  EXPECT_EQ(scrolledAt, (std::vector<int>{12, 24, 32, 40}));
  EXPECT_FALSE(control->IsScrollingContent());
  EXPECT_TRUE(ShownWindowsOfClass("Static").empty()) << "the anchor window is gone";
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_EQ(Count(scLineUp, sbVertical), 0);
  EXPECT_EQ(control->TopPos, 40);
}

TEST_F(CxContentScroll, AMiddleClickWithoutMovingStaysUntilAClickOrEsc) {
  control->SetContent(1000, 5000);
  const TPoint anchor = ScreenOf(100, 60);
  MoveTo(anchor);
  bool stillScrolling = false;
  Script({
      [&] { InjectMouseButton(VK_MBUTTON, false); },
      [&] { AdvanceClock(1000); },
      [&] {
        stillScrolling = control->IsScrollingContent();
        Key(VK_ESCAPE);
      },
  });
  Press(VK_MBUTTON);
  EXPECT_TRUE(stillScrolling) << "a middle release inside the square keeps the mode";
  EXPECT_FALSE(control->IsScrollingContent());
  EXPECT_TRUE(control->Requests.empty()) << "the mouse never left the square";

  Script({
      [&] { InjectMouseButton(VK_MBUTTON, false); },
      [&] { InjectMouseButton(VK_LBUTTON, true); },
  });
  Press(VK_MBUTTON);
  EXPECT_FALSE(control->IsScrollingContent()) << "a left click ends it";
  Release();
}

TEST_F(CxContentScroll, WithOnlyAVerticalBarSidewaysMovesNeverScroll) {
  control->SetContent(150, 5000);
  ASSERT_FALSE(control->IsHScrollBarVisible());
  const TPoint anchor = ScreenOf(100, 60);
  MoveTo(anchor);
  TCursor cursorOff = 0;
  Script({
      [&] { InjectMouseMove(anchor.X + 300, anchor.Y + 5); },
      [&] { AdvanceClock(2000); },
      [&] {
        cursorOff = GetCursor() == Screen->Cursors(crcxVerScroll) ? crcxVerScroll : 0;
        Key(VK_ESCAPE);
      },
  });
  Press(VK_MBUTTON);
  Release(VK_MBUTTON);
  EXPECT_TRUE(control->Requests.empty());
  EXPECT_EQ(cursorOff, crcxVerScroll) << "the neutral cursor of a vertical-only control";
}

}  // namespace
