// The month calendar (hit-test codes, selection and its notifications) and tool tips.
#include "ctl_fixture.h"

using namespace ctltest;

namespace {

// Checks the month calendar by hit-testing its client area and clicking where the codes say, and
// tool tips by moving the mouse and a clock the test controls. The calendar tests start from a
// fixed today and selection in March 2024, so no result depends on the day of the run. Find turns
// a hit code into a point to click, Cur reads the selection back, and Tool fills in the
// description a tip is registered with. Both fixtures read the notifications from the shared log.
SYSTEMTIME Day(int y, int m, int d) {
  SYSTEMTIME st{};
  st.wYear = static_cast<Word>(y);
  st.wMonth = static_cast<Word>(m);
  st.wDay = static_cast<Word>(d);
  return st;
}

class MonthCalTest : public CtlTest {
 protected:
  HWND mc = nullptr;
  // The size one full month needs. SetUp gives the calendar this size, and Find scans exactly this
  // area.
  RECT minRect;

  // The base comes first, as it provides the host the calendar is created in. The calendar starts
  // at 50 by 50 only to have a window to ask, and is then sized to what it reports. An ASSERT
  // failing here keeps the test body from running.
  void SetUp() override {
    CtlTest::SetUp();
    mc = Create(MONTHCAL_CLASSA, "", 0, Bounds(10, 10, 50, 50), 17);
    SYSTEMTIME today = Day(2024, 3, 15), sel = Day(2024, 3, 20);
    SendMessageA(mc, MCM_SETTODAY, 0, reinterpret_cast<LPARAM>(&today));
    ASSERT_TRUE(SendMessageA(mc, MCM_SETCURSEL, 0, reinterpret_cast<LPARAM>(&sel)));
    ASSERT_TRUE(SendMessageA(mc, MCM_GETMINREQRECT, 0, reinterpret_cast<LPARAM>(&minRect)));
    // The required rectangle starts at 0,0, so its right and bottom edges are the width and the
    // height.
    SetWindowPos(mc, nullptr, 0, 0, minRect.Right, minRect.Bottom, SWP_NOMOVE | SWP_NOZORDER);
    Pump();
  }
  // Checks on the way that the message's result and uHit agree, so each point a scan visits is
  // also a test of that.
  MCHITTESTINFO Hit(POINT pt) {
    MCHITTESTINFO hi{};
    hi.cbSize = sizeof hi;
    hi.pt = pt;
    UINT code = static_cast<UINT>(SendMessageA(mc, MCM_HITTEST, 0, reinterpret_cast<LPARAM>(&hi)));
    EXPECT_EQ(code, hi.uHit);
    return hi;
  }
  // The first point, scanning row by row, whose hit matches.
  bool Find(UINT code, POINT& out, int month = 0, int day = 0) {
    // Steps of one pixel keep a narrow part from being missed.
    for (int y = 0; y < minRect.Bottom; ++y)
      for (int x = 0; x < minRect.Right; ++x) {
        MCHITTESTINFO hi = Hit(POINT{x, y});
        // The code is compared whole, so MCHT_CALENDARDATE does not match the days of the
        // neighbouring months, whose codes carry extra bits. The month counts only when a day is
        // given.
        if (hi.uHit == code && (!day || (hi.st.wDay == day && hi.st.wMonth == month))) {
          out = POINT{x, y};
          return true;
        }
      }
    return false;
  }
  SYSTEMTIME Cur() {
    SYSTEMTIME st{};
    SendMessageA(mc, MCM_GETCURSEL, 0, reinterpret_cast<LPARAM>(&st));
    return st;
  }
};

TEST_F(MonthCalTest, HitTestCodesCarryTheirRealBits) {
  EXPECT_EQ(SendMessageA(mc, MCM_GETCURRENTVIEW, 0, 0), MCMV_MONTH);
  POINT prev, next, date, before, after, dayName, today;
  ASSERT_TRUE(Find(MCHT_TITLEBTNPREV, prev));
  ASSERT_TRUE(Find(MCHT_TITLEBTNNEXT, next));
  ASSERT_TRUE(Find(MCHT_CALENDARDATE, date, 3, 15));
  // 1 March 2024 is a Friday, so the first week, begun on Sunday 25 February, shows 29 February;
  // 31 March is a Sunday, so 1 April follows it in the last row.
  ASSERT_TRUE(Find(MCHT_CALENDARDATEPREV, before, 2, 29));
  ASSERT_TRUE(Find(MCHT_CALENDARDATENEXT, after, 4, 1));
  ASSERT_TRUE(Find(MCHT_CALENDARDAY, dayName));
  ASSERT_TRUE(Find(MCHT_TODAYLINK, today));
  // The order on screen is checked by comparing points: title, day names, dates, and the today
  // link at the bottom.
  EXPECT_LT(prev.X, next.X);
  EXPECT_LT(prev.Y, dayName.Y);
  EXPECT_LT(dayName.Y, date.Y);
  EXPECT_LT(date.Y, today.Y);
  EXPECT_EQ(Hit(date).st.wDayOfWeek, 5);     // 2024-03-15 was a Friday
  EXPECT_EQ(Hit(dayName).st.wDayOfWeek, 0);  // the week starts on Sunday here
  // a caller that tests the date bit must leave out the title buttons, which share it
  for (UINT code : {MCHT_TITLEBTNNEXT, MCHT_TITLEBTNPREV, MCHT_CALENDARDAY, MCHT_CALENDARDATE})
    EXPECT_NE(code & MCHT_CALENDARDATE, 0u) << std::hex << code;
  // MCHT_CALENDARDATE is 0x00020001, so it meets this code in bit 0 and the AND gives 1, not 0.
  // Only a comparison of the whole code tells a date from a title button.
  EXPECT_EQ(MCHT_TITLEBTNNEXT, 0x01010003u);
  EXPECT_EQ(MCHT_CALENDARDATEPREV, 0x02020001u);
  // The extra 40 pixels each way leave a margin round the month, so the corner belongs to no part
  // of it.
  SetWindowPos(mc, nullptr, 0, 0, minRect.Right + 40, minRect.Bottom + 40, SWP_NOMOVE | SWP_NOZORDER);
  EXPECT_EQ(Hit(POINT{1, 1}).uHit, MCHT_NOWHERE);
}

TEST_F(MonthCalTest, ClicksAndKeysSelectWithNotifications) {
  POINT p;
  ASSERT_TRUE(Find(MCHT_CALENDARDATE, p, 3, 5));
  MoveTo(mc, p.X, p.Y);
  Press(true);
  // The press already moves the selection; MCN_SELECT, the user's finished choice, waits for the
  // release.
  EXPECT_EQ(Log().notifyCodes, (std::vector<UINT>{MCN_SELCHANGE}));
  Press(false);
  EXPECT_EQ(Log().notifyCodes, (std::vector<UINT>{MCN_SELCHANGE, MCN_SELECT}));
  EXPECT_EQ(Log().selChanges.back().stSelStart.wDay, 5);
  EXPECT_EQ(Cur().wDay, 5);
  EXPECT_EQ(Log().selChanges.back().nmhdr.idFrom, 17u);

  Log().notifyCodes.clear();
  ASSERT_TRUE(Find(MCHT_TITLEBTNPREV, p));
  ClickAt(mc, p.X, p.Y);  // the month goes back and the selection with it
  EXPECT_EQ(Cur().wMonth, 2);
  EXPECT_EQ(Cur().wDay, 5);
  // Turning the month changes the selection without a choice of a day, so no MCN_SELECT follows.
  EXPECT_EQ(Log().notifyCodes, (std::vector<UINT>{MCN_SELCHANGE}));
  SetFocus(mc);
  // Right is a day and Down a week: 5, 6, 13 February.
  Key(VK_RIGHT);
  Key(VK_DOWN);
  EXPECT_EQ(Cur().wDay, 13);
  // 2024 is a leap year, so the month ends on the 29th and one more day is 1 March.
  Key(VK_END);
  EXPECT_EQ(Cur().wDay, 29);
  Key(VK_RIGHT);
  EXPECT_EQ(Cur().wMonth, 3);
  EXPECT_EQ(Cur().wDay, 1);
  POINT first;
  // The plain date code, without the bit for a following month, shows that March is now the month
  // displayed.
  ASSERT_TRUE(Find(MCHT_CALENDARDATE, first, 3, 1));  // the view followed
}

// The title zooms out to the months of the year, the years of the decade and the decades
// of the century; a cell zooms back in, and a month chosen moves the selection there.
TEST_F(MonthCalTest, TheTitleZoomsOutAndACellZoomsIn) {
  auto view = [&] { return SendMessageA(mc, MCM_GETCURRENTVIEW, 0, 0); };
  // The first point whose hit is a date of the given year (and month, when given).
  auto cell = [&](int year, int month = 0) {
    // Steps of two pixels are enough here, as the cells of the zoomed views are large, and they
    // make the many scans cheaper.
    for (int y = 0; y < minRect.Bottom; y += 2)
      for (int x = 0; x < minRect.Right; x += 2) {
        MCHITTESTINFO hi = Hit(POINT{x, y});
        // The bits for cells before and after the period are masked off, so the cells at either
        // end are found too.
        if ((hi.uHit & ~(MCHT_NEXT | MCHT_PREV)) == MCHT_CALENDARDATE && hi.st.wYear == year &&
            (!month || hi.st.wMonth == month))
          return POINT{x, y};
      }
    ADD_FAILURE() << "no cell of " << year << "-" << month;
    return POINT{0, 0};
  };
  POINT title;
  ASSERT_TRUE(Find(MCHT_TITLEMONTH, title));
  Log().notifyCodes.clear();
  // The century is the outermost view, so the fourth click leaves it there, and four clicks give
  // only three MCN_VIEWCHANGE.
  const LRESULT views[] = {MCMV_YEAR, MCMV_DECADE, MCMV_CENTURY, MCMV_CENTURY};
  for (LRESULT v : views) {
    // The title's hit code is not the same at every point or in every view, so either code is
    // taken, and the point is looked up anew for each view.
    ASSERT_TRUE(Find(MCHT_TITLEBK, title) || Find(MCHT_TITLEYEAR, title));
    ClickAt(mc, title.X, title.Y);
    EXPECT_EQ(view(), v);
  }
  EXPECT_EQ(Log().notifyCodes, (std::vector<UINT>{MCN_VIEWCHANGE, MCN_VIEWCHANGE, MCN_VIEWCHANGE}));
  // The century's ends are the decades before and after it; the day names are gone.
  POINT p;
  EXPECT_FALSE(Find(MCHT_CALENDARDAY, p));
  ASSERT_TRUE(Find(MCHT_CALENDARDATEPREV, p));
  // A decade is named by its first year: ten cells from 2000 to 2090, with 1990 before them and
  // 2100 after.
  EXPECT_EQ(Hit(p).st.wYear, 1990);
  ASSERT_TRUE(Find(MCHT_CALENDARDATENEXT, p));
  EXPECT_EQ(Hit(p).st.wYear, 2100);

  // Back in: the 2020s, 2027, July; the selection moves to the same day of July.
  p = cell(2020);
  ClickAt(mc, p.X, p.Y);
  EXPECT_EQ(view(), MCMV_DECADE);
  p = cell(2027);
  ClickAt(mc, p.X, p.Y);
  EXPECT_EQ(view(), MCMV_YEAR);
  EXPECT_EQ(Cur().wYear, 2024) << "zooming leaves the selection alone";
  // The buttons turn the year; a press moved away from its cell does nothing.
  ASSERT_TRUE(Find(MCHT_TITLEBTNNEXT, p));
  ClickAt(mc, p.X, p.Y);
  ASSERT_TRUE(Find(MCHT_TITLEBTNPREV, p));
  ClickAt(mc, p.X, p.Y);
  const POINT july = cell(2027, 7), august = cell(2027, 8);
  MoveTo(mc, july.X, july.Y);
  Press(true);
  MoveTo(mc, august.X, august.Y);
  Press(false);
  EXPECT_EQ(view(), MCMV_YEAR);
  Log().notifyCodes.clear();
  ClickAt(mc, july.X, july.Y);
  EXPECT_EQ(view(), MCMV_MONTH);
  // The view changes first, then the selection goes from 20 March 2024 to 20 July 2027.
  EXPECT_EQ(Log().notifyCodes, (std::vector<UINT>{MCN_VIEWCHANGE, MCN_SELCHANGE}));
  EXPECT_EQ(Cur().wYear, 2027);
  EXPECT_EQ(Cur().wMonth, 7);
  EXPECT_EQ(Cur().wDay, 20);
  ASSERT_TRUE(Find(MCHT_CALENDARDATE, p, 7, 31));

  // The program sets a view; arrows in the year view move the selection by a month and
  // Enter opens the selected month.
  EXPECT_FALSE(SendMessageA(mc, MCM_SETCURRENTVIEW, 0, 4));
  EXPECT_TRUE(SendMessageA(mc, MCM_SETCURRENTVIEW, 0, MCMV_YEAR));
  SetFocus(mc);
  // A row holds four months, so Right goes from July to August and Down from August to December;
  // the next Right passes into January of the following year.
  Key(VK_RIGHT);
  Key(VK_DOWN);
  EXPECT_EQ(Cur().wMonth, 12);
  Key(VK_RIGHT);
  EXPECT_EQ(Cur().wYear, 2028);
  EXPECT_EQ(Cur().wMonth, 1);
  EXPECT_EQ(view(), MCMV_YEAR);
  Key(VK_RETURN);
  EXPECT_EQ(view(), MCMV_MONTH);
  ASSERT_TRUE(Find(MCHT_CALENDARDATE, p, 1, 20));
}

TEST_F(MonthCalTest, RangeAndFirstDayOfWeek) {
  // The first entry is the lower bound and the second the upper; the flags say that both are set.
  SYSTEMTIME range[2] = {Day(2024, 3, 10), Day(2024, 4, 30)};
  ASSERT_TRUE(SendMessageA(mc, MCM_SETRANGE, GDTR_MIN | GDTR_MAX, reinterpret_cast<LPARAM>(range)));
  // One date lies before the range, the other does not exist. Both must be refused.
  SYSTEMTIME early = Day(2024, 3, 5), bad = Day(2024, 2, 30);
  EXPECT_FALSE(SendMessageA(mc, MCM_SETCURSEL, 0, reinterpret_cast<LPARAM>(&early)));
  EXPECT_FALSE(SendMessageA(mc, MCM_SETCURSEL, 0, reinterpret_cast<LPARAM>(&bad)));
  SYSTEMTIME got[2];
  EXPECT_EQ(SendMessageA(mc, MCM_GETRANGE, 0, reinterpret_cast<LPARAM>(got)),
            static_cast<LRESULT>(GDTR_MIN | GDTR_MAX));
  EXPECT_EQ(got[0].wDay, 10);
  POINT p;
  ASSERT_TRUE(Find(MCHT_TITLEBTNPREV, p));
  ClickAt(mc, p.X, p.Y);  // February is out of range
  EXPECT_EQ(Cur().wMonth, 3);
  SetFocus(mc);
  // Three weeks up from 20 March would be 28 February, which lies before the range.
  for (int i = 0; i < 3; ++i) Key(VK_UP);
  EXPECT_EQ(Cur().wDay, 10);  // held at the first allowed day

  // These messages count days from Monday as 0, so the old value 6 is Sunday, while wDayOfWeek
  // counts from Sunday as 0 and has Monday as 1. The high word tells whether the day was set apart
  // from the locale's: 0 before this call, 1 after it.
  EXPECT_EQ(SendMessageA(mc, MCM_SETFIRSTDAYOFWEEK, 0, 0), MAKELRESULT(6, 0));
  EXPECT_EQ(SendMessageA(mc, MCM_GETFIRSTDAYOFWEEK, 0, 0), MAKELRESULT(0, 1));
  ASSERT_TRUE(Find(MCHT_CALENDARDAY, p));
  EXPECT_EQ(Hit(p).st.wDayOfWeek, 1);  // Monday first
  SYSTEMTIME span[2];
  EXPECT_EQ(SendMessageA(mc, MCM_GETMONTHRANGE, GMR_VISIBLE, reinterpret_cast<LPARAM>(span)), 1);
  EXPECT_EQ(span[1].wDay, 31);
  // GMR_DAYSTATE also counts the months shown only in part, February and April beside March;
  // GMR_VISIBLE counted March alone.
  EXPECT_EQ(SendMessageA(mc, MCM_GETMONTHRANGE, GMR_DAYSTATE, reinterpret_cast<LPARAM>(span)), 3);
}

// The tip window is created hidden and without a size, since it places itself when it shows.
// TTS_ALWAYSTIP lets it show even if the host is not the active window.
class ToolTipTest : public CtlTest {
 protected:
  HWND tips = nullptr;
  void SetUp() override {
    CtlTest::SetUp();
    tips = CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, "", WS_POPUP | TTS_ALWAYSTIP, 0, 0, 0, 0, host, nullptr,
                           nullptr, nullptr);
    ASSERT_TRUE(tips);
  }
  // With TTF_IDISHWND the id is a window handle, otherwise a number the test picks. The host is
  // named as the tool's window, so the tip's notifications reach the log through it.
  TOOLINFOA Tool(UINT flags, UINT_PTR id, const char* text) {
    TOOLINFOA ti{};
    ti.cbSize = sizeof ti;
    ti.uFlags = flags;
    ti.hwnd = host;
    ti.uId = id;
    ti.lpszText = const_cast<char*>(text);
    return ti;
  }
};

TEST_F(ToolTipTest, TrackingTipShowsWhereItIsToldInTheInfoColours) {
  // TTF_TRACK leaves showing and hiding to TTM_TRACKACTIVATE rather than to the mouse, and
  // TTF_ABSOLUTE puts the tip exactly at the tracked position.
  TOOLINFOA ti = Tool(TTF_TRACK | TTF_ABSOLUTE, 1, "提示");
  ASSERT_TRUE(SendMessageA(tips, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&ti)));
  EXPECT_EQ(SendMessageA(tips, TTM_GETTOOLCOUNT, 0, 0), 1);
  SendMessageA(tips, TTM_TRACKPOSITION, 0, MAKELPARAM(300, 200));
  SendMessageA(tips, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&ti));
  ASSERT_TRUE(IsWindowVisible(tips));
  RECT r;
  GetWindowRect(tips, &r);
  EXPECT_EQ(r.Left, 300);
  EXPECT_EQ(r.Top, 200);
  EXPECT_EQ(Log().notifyCodes, (std::vector<UINT>{TTN_SHOW}));
  RedrawWindow(tips, nullptr, nullptr, RDW_UPDATENOW);
  // Column 1 at half height lies just inside the border and left of the text, so it shows the
  // plain background.
  EXPECT_EQ(ColorOfPixel(GetWindowSurface(tips)->Row(r.Height() / 2)[1]), GetSysColor(COLOR_INFOBK));
  // A shown tip moves without being hidden, which is why the log at the end holds a single
  // TTN_SHOW.
  SendMessageA(tips, TTM_TRACKPOSITION, 0, MAKELPARAM(320, 210));
  GetWindowRect(tips, &r);
  EXPECT_EQ(r.Left, 320);
  SendMessageA(tips, TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&ti));
  EXPECT_FALSE(IsWindowVisible(tips));
  EXPECT_EQ(Log().notifyCodes, (std::vector<UINT>{TTN_SHOW, TTN_POP}));
}

TEST_F(ToolTipTest, HoverTipWaitsForThePauseAndLeavesWithTheMouse) {
  HWND target = Create("CtlHost", "", 0, Bounds(20, 20, 100, 40), 5);
  // TTF_SUBCLASS has the tip watch the target's mouse messages by itself, so the test relays none.
  TOOLINFOA ti = Tool(TTF_IDISHWND | TTF_SUBCLASS, reinterpret_cast<UINT_PTR>(target), "a rather long tip text here");
  ASSERT_TRUE(SendMessageA(tips, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&ti)));
  LRESULT wide = SendMessageA(tips, TTM_GETBUBBLESIZE, 0, reinterpret_cast<LPARAM>(&ti));
  // The answer is the former limit, and -1 means there was none, so the size measured before is
  // that of a single line.
  EXPECT_EQ(SendMessageA(tips, TTM_SETMAXTIPWIDTH, 0, 60), -1);
  LRESULT narrow = SendMessageA(tips, TTM_GETBUBBLESIZE, 0, reinterpret_cast<LPARAM>(&ti));
  EXPECT_LT(LOWORD(narrow), LOWORD(wide));  // wrapped into more lines
  EXPECT_GT(HIWORD(narrow), HIWORD(wide));
  MoveTo(target, 10, 10);
  MoveTo(target, 12, 10);
  // 100 ms are short of the pause before a tip appears, and 600 ms in all are past it.
  AdvanceClock(100);
  Pump();
  EXPECT_FALSE(IsWindowVisible(tips));
  AdvanceClock(500);
  Pump();
  EXPECT_TRUE(IsWindowVisible(tips));
  EXPECT_EQ(Log().notifyCodes, (std::vector<UINT>{TTN_SHOW}));
  MoveTo(host, 400, 350);
  AdvanceClock(200);
  Pump();
  EXPECT_FALSE(IsWindowVisible(tips));
  SendMessageA(tips, TTM_DELTOOLA, 0, reinterpret_cast<LPARAM>(&ti));
  EXPECT_EQ(SendMessageA(tips, TTM_GETTOOLCOUNT, 0, 0), 0);
  // Removing the tool must also take the tip's property off the window it watched.
  EXPECT_EQ(GetPropA(target, "BriTipsWindow"), nullptr);
}

}  // namespace
