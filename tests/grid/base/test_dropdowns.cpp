// Drop-downs: placement inside the monitor's work area with the side messages, the size
// grip's corners and drags, and the month calendar closing through its owner.
#include "grid/base/dropdowns.h"
#include "grid_fixture.h"

#include "platform/winctrls/commctrl.h"
#include "tests/support/binary_dir.h"

#include <set>

namespace gridtest {
namespace {

// A drop-down that remembers the side messages it receives.
class TSideSpy : public TCustomControl {
 public:
  explicit TSideSpy(TComponent* AOwner) : TCustomControl(AOwner) {}
  // Records the side message and keeps it from the base class, so a placement leaves nothing but
  // the values, in the order they were sent. Other messages take the normal route.
  void Dispatch(TMessage& M) override {
    if (M.Msg == WM_DROPDOWNSIDE_EH) sides.push_back(static_cast<int>(M.WParam));
    else TCustomControl::Dispatch(M);
  }
  std::vector<int> sides;
};

// An owner that records what its drop-down asked for.
class TOwnerSpy : public TComponent, public IDropDownOwnerEh {
 public:
  explicit TOwnerSpy(TComponent* AOwner) : TComponent(AOwner) {}
  // Just records the request and leaves the drop-down alone, so a test can go on using the same
  // calendar after it has asked to close.
  void CloseUp(bool Accept) override { closes.push_back(Accept); }
  std::vector<bool> closes;
};

using TShot = testsupport::TScreenShot;

std::string ArtifactPath(const char* Name) { return TestArtifactPath("tests/grid/base", Name); }

class DropDowns : public GridTest {
 protected:
  // SPI_GETWORKAREA gives the primary monitor's work area in screen coordinates. Expected
  // positions are built from its edges, so the cases don't depend on one screen size.
  TRect Work() {
    RECT r;
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &r, 0);
    return r;
  }
  // The spy has neither owner nor parent, so nothing else frees it: the caller must free the
  // previous one before calling again, and TearDown frees the last.
  TSideSpy* Spy(int W, int H) {
    spy = new TSideSpy(nullptr);
    spy->SetBounds(0, 0, W, H);
    return spy;
  }
  void TearDown() override {
    FreeObject(spy);
    GridTest::TearDown();
  }
  TSideSpy* spy = nullptr;
};

// Each case gives the control's screen rectangle, the wanted size and alignment, then the expected
// position, size and side messages. In the last column the vertical side comes first (3 below, 2
// above), then the horizontal one. Centred: the control's middle is 550, and half of 201 rounded
// down is 100, so the left edge is 450. Right-aligned near the left edge: Left + 60 - 200 falls
// 140 short of the work area, so it is moved to Left. Near the bottom, the 10 pixels below can't
// hold 150, so it goes above.
TEST_F(DropDowns, PlacementKeepsTheDropDownInsideTheWorkArea) {
  const TRect w = Work();
  struct {
    const char* what;
    TRect control;
    int width, height;
    TDropDownAlign align;
    TPoint at;
    int newWidth, newHeight;
    std::vector<int> sides;
  } cases[] = {
      {"below, left-aligned", TRect(100, 100, 200, 120), 150, 80, daLeft, TPoint(100, 120), 150, 80, {3, 1}},
      {"200 below, 500 above: above, height kept",
       TRect(100, w.Bottom - 200 - 20, 200, w.Bottom - 200),
       150,
       300,
       daLeft,
       TPoint(100, w.Bottom - 220 - 300),
       150,
       300,
       {2, 1}},
      {"120 below, 100 above: below, shortened",
       TRect(100, w.Top + 100, 200, w.Bottom - 120),
       150,
       300,
       daLeft,
       TPoint(100, w.Bottom - 120),
       150,
       120,
       {3, 1}},
      {"near the right and bottom edges",
       TRect(w.Right - 50, w.Bottom - 30, w.Right - 10, w.Bottom - 10),
       200,
       150,
       daLeft,
       TPoint(w.Right - 200, w.Bottom - 30 - 150),
       200,
       150,
       {2, 0}},
      {"right-aligned near the left edge",
       TRect(w.Left + 10, 100, w.Left + 60, 120),
       200,
       80,
       daRight,
       TPoint(w.Left, 120),
       200,
       80,
       {3, 1}},
      {"right-aligned", TRect(500, 100, 600, 120), 200, 80, daRight, TPoint(400, 120), 200, 80, {3, 0}},
      {"centred", TRect(500, 100, 600, 120), 201, 80, daCenter, TPoint(450, 120), 201, 80, {3, 1}},
      {"wider than the work area",
       TRect(100, 100, 200, 120),
       w.Width() + 300,
       80,
       daLeft,
       TPoint(w.Left, 120),
       w.Width(),
       80,
       {3, 0}},
  };
  for (const auto& c : cases) {
    // A new spy for each case starts with an empty side list and the case's full size, which
    // matters because a placement may shrink the control.
    FreeAndNil(spy);
    Spy(c.width, c.height);
    // The call returns just the position; a changed size is applied to the spy itself, so it is
    // read back from there.
    const TPoint p = PlaceDropDownRect(c.control, spy, c.align);
    EXPECT_EQ(p, c.at) << c.what;
    EXPECT_EQ(spy->Width(), c.newWidth) << c.what;
    EXPECT_EQ(spy->Height(), c.newHeight) << c.what;
    EXPECT_EQ(spy->sides, c.sides) << c.what;
    // Whatever the case, the drop-down lies inside the work area.
    EXPECT_GE(p.X, w.Left) << c.what;
    EXPECT_LE(p.X + spy->Width(), w.Right) << c.what;
    EXPECT_GE(p.Y, w.Top) << c.what;
    EXPECT_LE(p.Y + spy->Height(), w.Bottom) << c.what;
  }
}

// Corners run clockwise from the top left: 0 top left, 1 top right, 2 bottom right, 3 bottom left.
// Side 0 sends the grip to the left, 1 to the right, 2 to the top and 3 to the bottom, while the
// other axis keeps its place. So corner 2 with side 0 gives 3, and corner 2 with side 3 stays 2
// because it is at the bottom already.
TEST_F(DropDowns, TheGripMovesToTheCornerAwayFromTheControl) {
  TSizeGripEh grip(nullptr);
  struct {
    int from, side, to;
  } cases[] = {{2, 0, 3}, {1, 0, 0}, {0, 0, 0}, {0, 1, 1}, {3, 1, 2},
               {2, 2, 1}, {3, 2, 0}, {1, 3, 2}, {0, 3, 3}, {2, 3, 2}};
  for (const auto& c : cases) {
    grip.SetGripCorner(c.from);
    grip.MirrorCorner(c.side);
    EXPECT_EQ(grip.GripCorner(), c.to) << c.from << " side " << c.side;
  }
  // The last case left the grip at corner 2, whose diagonal runs from top left to bottom right;
  // corner 1 lies on the other diagonal.
  EXPECT_EQ(grip.Cursor(), crSizeNWSE);
  grip.SetGripCorner(1);
  EXPECT_EQ(grip.Cursor(), crSizeNESW);
}

class GripDrag : public DropDowns {
 protected:
  void Make(int Corner) {
    form = new TForm(Application);
    form->SetBorderStyle(bsNone);
    form->SetBounds(400, 300, 200, 150);
    grip = new TSizeGripEh(form);
    grip->SetParent(form);
    grip->SetGripCorner(Corner);
    form->Show();
    Pump();
  }
  // Drags in two moves, halfway and then the full distance, pumping after each event so that the
  // form has resized before the next one. The targets are screen points taken from the start, so
  // the grip moving along with its corner doesn't shift them.
  void Drag(int DX, int DY) {
    // A point well inside the grip's triangle.
    const bool left = grip->GripCorner() == 0 || grip->GripCorner() == 3;
    const bool top = grip->GripCorner() == 0 || grip->GripCorner() == 1;
    // Two pixels in from the corner on each axis: 2 on the near side, and Width - 3 on the far
    // side, where the last pixel is Width - 1.
    const TPoint start = grip->ClientToScreen(TPoint(left ? 2 : grip->Width() - 3, top ? 2 : grip->Height() - 3));
    InjectMouseMove(start.X, start.Y);
    Pump();
    InjectMouseButton(VK_LBUTTON, true);
    Pump();
    InjectMouseMove(start.X + DX / 2, start.Y + DY / 2);
    Pump();
    InjectMouseMove(start.X + DX, start.Y + DY);
    Pump();
    InjectMouseButton(VK_LBUTTON, false);
    Pump();
  }

 public:
  // Public because a TEST_F body is a class derived from GripDrag, and C++ doesn't let a derived
  // class form &GripDrag::Resized on a protected member.
  void Resized(TObject*) { ++resizes; }
  TSizeGripEh* grip = nullptr;
  int resizes = 0;
};

TEST_F(GripDrag, ABottomRightDragGrowsTheClientArea) {
  Make(2);
  grip->OnParentResized = TNotifyEvent(this, &GripDrag::Resized);
  EXPECT_EQ(grip->Left(), form->ClientWidth() - grip->Width()) << "snapped to its corner";
  EXPECT_EQ(grip->Top(), form->ClientHeight() - grip->Height());
  const int cw = form->ClientWidth(), ch = form->ClientHeight();
  Drag(50, 30);
  EXPECT_EQ(form->ClientWidth(), cw + 50);
  EXPECT_EQ(form->ClientHeight(), ch + 30);
  EXPECT_GT(resizes, 0);
  EXPECT_EQ(grip->Left(), form->ClientWidth() - grip->Width()) << "and follows the corner";
  // The work area's edge stops it.
  const TRect w = Work();
  // The distance alone carries the pointer past the edge from wherever the form stands, so the
  // final width comes from the limit and not from the drag.
  Drag(w.Right, 0);
  EXPECT_EQ(form->BoundsRect().Right, w.Right);
}

TEST_F(GripDrag, ATopLeftDragKeepsTheBottomRightCorner) {
  Make(0);
  const TRect before = form->BoundsRect();
  // Negative distances pull the top-left corner outwards, so the form has to move and grow by the
  // same amount for its right and bottom edges to stay put.
  Drag(-40, -25);
  const TRect after = form->BoundsRect();
  EXPECT_EQ(after.Right, before.Right);
  EXPECT_EQ(after.Bottom, before.Bottom);
  EXPECT_EQ(after.Left, before.Left - 40);
  EXPECT_EQ(after.Top, before.Top - 25);
  EXPECT_EQ(grip->Left(), 0);
  EXPECT_EQ(grip->Top(), 0);
}

class Calendar : public DropDowns {
 protected:
  // Opens on 20 May 2024, the date the later expectations count from. The calendar gets the spy as
  // its owner, which is where its close requests arrive, and takes the focus so that injected keys
  // reach it.
  void Open() {
    form = new TForm(Application);
    form->SetBounds(100, 100, 300, 200);
    form->Show();
    owner = new TOwnerSpy(form);
    cal = new TPopupMonthCalendarEh(owner);
    cal->SetParent(form);
    cal->SetDate(EncodeDate(2024, 5, 20));
    cal->SetBounds(150, 150, 10, 10);
    cal->Show();
    Pump();
    SetFocus(cal->Handle());
    Pump();
  }
  // The client point of a hit code (and date, for a day).
  TPoint Find(UINT Code, int Day = 0) {
    // Scans every second pixel, row by row, and returns the first match. The code must match
    // exactly, so a day shown from a neighbouring month, whose code carries an extra flag, is
    // passed over. Day 0 accepts any date. With no match the test is marked failed but continues
    // with (0, 0).
    for (int y = 0; y < cal->ClientHeight(); y += 2)
      for (int x = 0; x < cal->ClientWidth(); x += 2) {
        MCHITTESTINFO info{};
        info.cbSize = sizeof info;
        info.pt = POINT(x, y);
        const UINT hit =
            static_cast<UINT>(SendMessageA(cal->Handle(), MCM_HITTEST, 0, reinterpret_cast<LPARAM>(&info)));
        if (hit == Code && (Day == 0 || info.st.wDay == Day)) return TPoint(x, y);
      }
    ADD_FAILURE() << "no such point";
    return TPoint(0, 0);
  }
  void ClickAt(TPoint P) {
    const TPoint s = cal->ClientToScreen(P);
    InjectMouseMove(s.X, s.Y);
    InjectMouseButton(VK_LBUTTON, true);
    InjectMouseButton(VK_LBUTTON, false);
    Pump();
  }
  TOwnerSpy* owner = nullptr;
  TPopupMonthCalendarEh* cal = nullptr;
};

TEST_F(Calendar, PickingADayAcceptsThatDate) {
  Open();
  int w, h;
  w = cal->Width();
  h = cal->Height();

  // Open asked for 10 by 10, so a larger size must come from the calendar itself.
  EXPECT_GT(w, 100) << "sized to the calendar's minimum plus its frame";
  EXPECT_GT(h, 100);
  ClickAt(Find(MCHT_CALENDARDATE, 9));
  ASSERT_EQ(owner->closes, std::vector<bool>{true});
  EXPECT_EQ(cal->Date(), EncodeDate(2024, 5, 9));
}

TEST_F(Calendar, MonthButtonsAndTheTitleKeepItOpen) {
  Open();
  ClickAt(Find(MCHT_TITLEBTNNEXT));
  EXPECT_TRUE(owner->closes.empty());
  Word y, m, d;
  DecodeDate(cal->Date(), y, m, d);
  EXPECT_EQ(m, 6);
  ClickAt(Find(MCHT_CALENDARDAY));
  EXPECT_TRUE(owner->closes.empty()) << "the day-of-week header";
  // The title's month shares a bit with a day's code; it must not close the calendar.
  ClickAt(Find(MCHT_TITLEMONTH));
  EXPECT_TRUE(owner->closes.empty());
}

// The title opens the months of the year, then the years of the decade; choosing a year
// and a month there keeps the calendar open, and only a day of the month closes it.
TEST_F(Calendar, YearAndDecadeViewsPickAMonthThenADay) {
  Open();
  auto ScreenRectOf = [&](const RECT& rc) {
    const TPoint o = cal->ClientToScreen(TPoint(0, 0));
    return TRect(o.X + rc.Left, o.Y + rc.Top, o.X + rc.Right, o.Y + rc.Bottom);
  };
  // Finds a month's cell in the year view, or a year's cell in the decade view when Month is 0.
  // The rectangle holds for the view on show, so cells must be looked up again after each change
  // of view.
  auto cellOf = [&](int Year, int Month) {
    for (int y = 0; y < cal->ClientHeight(); y += 2)
      for (int x = 0; x < cal->ClientWidth(); x += 2) {
        MCHITTESTINFO info{};
        info.cbSize = sizeof info;
        info.pt = POINT(x, y);
        SendMessageA(cal->Handle(), MCM_HITTEST, 0, reinterpret_cast<LPARAM>(&info));
        // The next and previous flags are masked for the comparison alone, so 2019 is found beside
        // the decade of 2024 and its uHit still shows the flag.
        if ((info.uHit & ~(MCHT_NEXT | MCHT_PREV)) == MCHT_CALENDARDATE && info.st.wYear == Year &&
            (!Month || info.st.wMonth == Month))
          return info;
      }
    ADD_FAILURE() << "no cell of " << Year << "-" << Month;
    return MCHITTESTINFO{};
  };
  // The pixels of a cell's inner part: how many show the selection's fill.
  auto filled = [&](const RECT& rc) {
    const TPoint o = cal->ClientToScreen(TPoint(0, 0));
    TShot shot;
    int n = 0;
    for (int y = rc.Top + 3; y < rc.Bottom - 3; ++y)
      for (int x = rc.Left + 3; x < rc.Right - 3; ++x) n += shot.At(o.X + x, o.Y + y) == ColorToRGB(clActiveCaption);
    return n;
  };
  // The same inner part that filled counts: 3 pixels off each side, so a 40 by 30 cell gives 34 *
  // 24 = 816. Half of it is enough for a selected cell, since the text covers some of the fill.
  auto area = [](const RECT& rc) { return (rc.Right - rc.Left - 6) * (rc.Bottom - rc.Top - 6); };

  ClickAt(Find(MCHT_TITLEMONTH));
  EXPECT_EQ(SendMessageA(cal->Handle(), MCM_GETCURRENTVIEW, 0, 0), MCMV_YEAR);
  Pump();
  ASSERT_TRUE(HeadlessBackend().SaveWindowPng(cal->Handle(), ArtifactPath("calendar_year_view.png")));
  // Twelve months; May, the selected one, is filled, the others are not.
  const MCHITTESTINFO may = cellOf(2024, 5), june = cellOf(2024, 6);
  EXPECT_GT(filled(may.rc), area(may.rc) / 2);
  EXPECT_EQ(filled(june.rc), 0);
  EXPECT_GT(TShot().DarkCount(ScreenRectOf(june.rc)), 3) << "June is written";

  ClickAt(Find(MCHT_TITLEYEAR));
  EXPECT_EQ(SendMessageA(cal->Handle(), MCM_GETCURRENTVIEW, 0, 0), MCMV_DECADE);
  Pump();
  ASSERT_TRUE(HeadlessBackend().SaveWindowPng(cal->Handle(), ArtifactPath("calendar_decade_view.png")));
  const MCHITTESTINFO y2024 = cellOf(2024, 0), y2023 = cellOf(2023, 0), y2019 = cellOf(2019, 0);
  EXPECT_GT(filled(y2024.rc), area(y2024.rc) / 2);
  EXPECT_EQ(filled(y2023.rc), 0);
  EXPECT_EQ(y2019.uHit, MCHT_CALENDARDATEPREV) << "the year before the decade";

  // 2023, then March: the calendar stays open at each step; a day closes it.
  ClickAt(TPoint((y2023.rc.Left + y2023.rc.Right) / 2, (y2023.rc.Top + y2023.rc.Bottom) / 2));
  EXPECT_EQ(SendMessageA(cal->Handle(), MCM_GETCURRENTVIEW, 0, 0), MCMV_YEAR);
  const MCHITTESTINFO march = cellOf(2023, 3);
  ClickAt(TPoint((march.rc.Left + march.rc.Right) / 2, (march.rc.Top + march.rc.Bottom) / 2));
  EXPECT_EQ(SendMessageA(cal->Handle(), MCM_GETCURRENTVIEW, 0, 0), MCMV_MONTH);
  EXPECT_TRUE(owner->closes.empty()) << "choosing a month keeps the calendar open";
  ClickAt(Find(MCHT_CALENDARDATE, 9));
  ASSERT_EQ(owner->closes, std::vector<bool>{true});
  EXPECT_EQ(cal->Date(), EncodeDate(2023, 3, 9));
}

TEST_F(Calendar, EnterAcceptsEscapeDiscardsAndLosingTheFocusDiscards) {
  Open();
  // A key may ask more than once (the special-key query and the key itself); owners
  // close once. What counts is what was asked.
  auto asked = [&] {
    std::set<bool> a(owner->closes.begin(), owner->closes.end());
    owner->closes.clear();
    return a;
  };
  Key(VK_RIGHT);
  Key(VK_RETURN);
  EXPECT_EQ(asked(), std::set<bool>{true});
  EXPECT_EQ(cal->Date(), EncodeDate(2024, 5, 21));
  Key(VK_ESCAPE);
  EXPECT_EQ(asked(), std::set<bool>{false});
  // The wheel moves a day when the calendar does not use it itself.
  const TPoint inside = cal->ClientToScreen(TPoint(5, 5));
  InjectMouseMove(inside.X, inside.Y);
  // One wheel notch is 120; a negative turn, towards the user, moves the date forward from the
  // 21st to the 22nd.
  InjectMouseWheel(-120);
  Pump();
  EXPECT_EQ(cal->Date(), EncodeDate(2024, 5, 22));
  EXPECT_TRUE(asked().empty());
  // Focus elsewhere: the close request is posted and served after the change.
  SetFocus(form->Handle());
  EXPECT_TRUE(owner->closes.empty());
  Pump();
  EXPECT_EQ(asked(), std::set<bool>{false});
}

}  // namespace
}  // namespace gridtest
