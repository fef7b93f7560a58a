// The month calendar as a user drives it: the month grid from the first day of the week,
// the header arrows held down, the month list dragged and clicked, the wheel over the
// titles, the keys, the Today, Clear, Now and OK buttons, and its picture.
#include "cx/editors/popup/cxCalendar.h"

#include "cx/editors/text/cxFormats.h"
#include "platform/core/sysutils.h"
#include "tests/cx/editors/popup/popup_fixture.h"
#include "tests/support/gui/tabwalk.h"

#include <gtest/gtest.h>

namespace {

using popuptest::TEditorsTest;

TDateTime D(int y, int m, int d) { return EncodeDate(y, m, d); }

// Pins "now" and the first day of the week for each test. Both settings live outside the calendar
// and outlast a test, so SetUp makes them after the base class is ready and TearDown undoes them
// before the base class goes.
class Calendar : public TEditorsTest {
 protected:
  void SetUp() override {
    // The fraction 0.25 is a quarter of a day, 06:00. The date tests ignore it, but the Now button
    // and the clock are checked against it.
    TEditorsTest::SetUp();
    // Today is 18 March 2009 (a Wednesday), Sunday the first day of the week.
    SetNowOverride(D(2009, 3, 18) + 0.25);
    SetFirstDay(0);
  }
  void TearDown() override {
    SetNowOverride(0);
    // Clears only the flag; FirstDayOfWeek keeps the last value a test gave it.
    GetFormatController()->AssignedStartOfWeek = false;
    TEditorsTest::TearDown();
  }
  // The tests use 0 for Sunday and 1 for Monday. The flag goes with the value, marking the first
  // day as assigned.
  static void SetFirstDay(int ADay) {
    GetFormatController()->AssignedStartOfWeek = true;
    GetFormatController()->FirstDayOfWeek = static_cast<Byte>(ADay);
  }
  // The form owns the calendar, so tests never free it. The handler captures the fixture and
  // counts into its changes member; a test that makes two calendars would add up both.
  TcxCustomCalendar* NewCalendar() {
    auto* c = new TcxCustomCalendar(form);
    c->SetLeft(10);
    c->SetTop(10);
    c->SetParent(form);
    c->OnDateTimeChanged = TcxCalendarNotifyEvent([this](TcxCustomCalendar*) { ++changes; });
    Pump();
    return c;
  }
  using TEditorsTest::CentreOf;
  // Turns the middle of a client rectangle into a screen point for the mouse helpers. The
  // using-declaration above is needed because this overload would otherwise hide the base class's,
  // which the tests call with buttons.
  static TPoint CentreOf(TcxCustomCalendar* c, const TRect& r) {
    return c->ClientToScreen(TPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2));
  }
  // The screen point of the cell of a shown date.
  static TPoint DayPoint(TcxCustomCalendar* c, TDateTime ADate) {
    // Days since the first cell give the row and column. With 22 February first, 26 March is 32
    // days on: row 32 / 7 = 4, column 32 % 7 = 4, a Thursday. The date must be in the grid, or the
    // row falls outside it.
    const int index = static_cast<int>(ADate - c->GetFirstVisibleDate());
    return CentreOf(c, c->DayCellRect(index / 7, index % 7));
  }
  int changes = 0;
};

TEST_F(Calendar, GridStartsOnTheLocalesFirstDay) {
  TcxCustomCalendar* c = NewCalendar();
  EXPECT_EQ(c->FirstDate(), D(2009, 3, 1));
  EXPECT_EQ(c->SelectDate(), D(2009, 3, 18));
  // 1 March 2009 is a Sunday: with Sunday first the whole previous week comes first.
  EXPECT_EQ(c->GetDayColumn(D(2009, 3, 1)), 0);
  EXPECT_EQ(c->GetFirstVisibleDate(), D(2009, 2, 22));
  // The grid is six full weeks whatever the month needs: 7 days of February, 31 of March and 4 of
  // April make 42.
  EXPECT_EQ(c->GetLastVisibleDate(), D(2009, 4, 4));
  EXPECT_EQ(c->GetLastDateOfFirstMonth(), D(2009, 3, 31));
  const TRect second = c->DayCellRect(1, 0);
  // One pixel in from the corner, so that the point is clearly inside the cell in row 1, column 0.
  EXPECT_EQ(c->GetDateFromPos(TPoint(second.Left + 1, second.Top + 1)), D(2009, 3, 1));
  // Monday first: Sunday is the last column, and the month starts in the first row.
  SetFirstDay(1);
  // The same calendar is asked again with no call on it in between, so its columns and visible
  // range must follow the new first day by themselves.
  EXPECT_EQ(c->GetDayColumn(D(2009, 3, 1)), 6);
  EXPECT_EQ(c->GetDayColumn(D(2009, 3, 2)), 0);
  EXPECT_EQ(c->GetFirstVisibleDate(), D(2009, 2, 23));
  EXPECT_EQ(c->GetLastVisibleDate(), D(2009, 4, 5));
  const TRect first = c->DayCellRect(0, 6);
  EXPECT_EQ(c->GetDateFromPos(TPoint(first.Left + 1, first.Top + 1)), D(2009, 3, 1));
  // Outside the cells: no date.
  EXPECT_EQ(c->GetDateFromPos(TPoint(1, 1)), NullDate);
  EXPECT_EQ(c->GetDateFromPos(TPoint(-5, 40)), NullDate);
}

TEST_F(Calendar, SelectingADateOutOfViewShowsItsMonth) {
  TcxCustomCalendar* c = NewCalendar();
  // FirstDate is the month on show, not the first cell. A date from a neighbouring month that the
  // grid already holds is selected without changing the month.
  c->SetSelectDate(D(2009, 2, 25));  // shown already, in the grid's first row
  EXPECT_EQ(c->FirstDate(), D(2009, 3, 1));
  c->SetSelectDate(D(2009, 1, 15));
  EXPECT_EQ(c->FirstDate(), D(2009, 1, 1));
  c->SetSelectDate(D(2009, 6, 30));
  EXPECT_EQ(c->FirstDate(), D(2009, 6, 1));
  // Clearing the selection has no month to go to, so June stays on show.
  c->SetSelectDate(NullDate);
  EXPECT_EQ(c->FirstDate(), D(2009, 6, 1));
}

TEST_F(Calendar, HeaderArrowsStepMonthsAndYearsAndRepeatWhileHeld) {
  TcxCustomCalendar* c = NewCalendar();
  // Arrow indexes, as the clicks below prove them: 0 is the previous month, 1 the next month, 2
  // the previous year and 3 the next year. DoScroll takes the same numbers.
  ASSERT_EQ(c->ArrowCount(), 4);
  Click(CentreOf(c, c->ArrowRect(1)));
  Pump();
  EXPECT_EQ(c->FirstDate(), D(2009, 4, 1));
  Click(CentreOf(c, c->ArrowRect(0)));
  Pump();
  EXPECT_EQ(c->FirstDate(), D(2009, 3, 1));
  Click(CentreOf(c, c->ArrowRect(3)));
  Pump();
  EXPECT_EQ(c->FirstDate(), D(2010, 3, 1));
  Click(CentreOf(c, c->ArrowRect(2)));
  Pump();
  EXPECT_EQ(c->FirstDate(), D(2009, 3, 1));
  EXPECT_EQ(c->SelectDate(), D(2009, 3, 18));  // the arrows leave the selection
  // Held: once at once, then every 200 ms.
  MoveTo(CentreOf(c, c->ArrowRect(1)));
  Press();
  // Checked before any waiting: the first step comes from the press itself and not from the repeat
  // timer.
  EXPECT_EQ(c->FirstDate(), D(2009, 4, 1));
  Wait(200);
  EXPECT_EQ(c->FirstDate(), D(2009, 5, 1));
  Wait(200);
  EXPECT_EQ(c->FirstDate(), D(2009, 6, 1));
  Release();
  // Two repeat intervals long, so a timer still running after the release would move the month on
  // to August.
  Wait(400);
  EXPECT_EQ(c->FirstDate(), D(2009, 6, 1));
  // Scrolling moves only the view, so no change was reported through all the clicks and the hold.
  EXPECT_EQ(changes, 0);
  // The limits.
  c->SetFirstDate(D(1, 1, 1));
  c->DoScroll(0);
  c->DoScroll(2);
  EXPECT_EQ(c->FirstDate(), D(1, 1, 1));
  c->SetFirstDate(D(9999, 12, 1));
  c->DoScroll(1);
  c->DoScroll(3);
  EXPECT_EQ(c->FirstDate(), D(9999, 12, 1));
  // Two arrows without year arrows.
  c->SetArrowsForYear(false);
  EXPECT_EQ(c->ArrowCount(), 2);
  EXPECT_TRUE(IsRectEmpty(c->YearTitleRect()));
}

TEST_F(Calendar, ClickingADaySelectsItAndTellsTheOwner) {
  TcxCustomCalendar* c = NewCalendar();
  Click(DayPoint(c, D(2009, 3, 26)));
  Pump();
  EXPECT_EQ(c->SelectDate(), D(2009, 3, 26));
  EXPECT_EQ(changes, 1);
  // Dragging with the button held selects the day under the mouse without moving months.
  MoveTo(DayPoint(c, D(2009, 3, 2)));
  Press();
  MoveTo(DayPoint(c, D(2009, 4, 2)));
  EXPECT_EQ(c->SelectDate(), D(2009, 4, 2));
  EXPECT_EQ(c->FirstDate(), D(2009, 3, 1));
  Release();
  // The whole drag, over two different selected days, adds one change and not one for each day.
  EXPECT_EQ(changes, 2);
  // A click in the header changes nothing.
  Click(CentreOf(c, c->HeaderRect()));
  Pump();
  EXPECT_EQ(changes, 2);
}

TEST_F(Calendar, MonthListDraggedOverItsYearsItems) {
  TcxCustomCalendar* c = NewCalendar();
  TMonthListBox* list = c->MonthList();
  MoveTo(CentreOf(c, c->MonthTitleRect()));
  Press();
  ASSERT_TRUE(list->IsOpen());
  EXPECT_TRUE(list->ShowsYears());
  // The shown month stands in the middle of seven: three before it, from December 2008, and three
  // after it, to June 2009. March is therefore item 3.
  EXPECT_EQ(list->ItemCount(), 7);
  EXPECT_EQ(list->TopDate(), D(2008, 12, 1));
  EXPECT_EQ(list->ItemIndex(), 3);
  EXPECT_EQ(list->ItemHeight(), c->HeaderHeight() - 2);
  EXPECT_EQ(list->Width(), 6 * c->ColWidth() + 2);
  EXPECT_EQ(list->Height(), 7 * list->ItemHeight() + 2);
  // Centred on the title.
  const TPoint title = CentreOf(c, c->MonthTitleRect());
  EXPECT_NEAR(list->Left() + list->Width() / 2, title.X, 1);
  EXPECT_NEAR(list->Top() + list->Height() / 2, title.Y, 1);
  // Dragged to the last item and released: that month shows.
  MoveTo(list->ClientToScreen(TPoint(10, 1 + 6 * list->ItemHeight() + 2)));
  EXPECT_EQ(list->ItemIndex(), 6);
  Release();
  EXPECT_FALSE(list->IsOpen());
  EXPECT_EQ(c->FirstDate(), D(2009, 6, 1));
}

TEST_F(Calendar, MonthListScrollsFasterTheFurtherTheMouseIsBelow) {
  TcxCustomCalendar* c = NewCalendar();
  TMonthListBox* list = c->MonthList();
  MoveTo(CentreOf(c, c->MonthTitleRect()));
  Press();
  ASSERT_TRUE(list->IsOpen());
  const int h = list->ItemHeight();
  // ClientHeight is the first row past the client area, so each distance below counts from just
  // outside the list.
  const TPoint below = list->ClientToScreen(TPoint(10, list->ClientHeight()));
  struct Step {
    int distance;
    // The interval depends on how many item heights the mouse is away: up to one gives 500 ms,
    // beyond one 250, beyond two 100 and beyond three 50. The last case shows that 50 is the
    // shortest, however far the mouse goes.
    unsigned interval;
  } steps[] = {{1, 500}, {h + 1, 250}, {2 * h + 1, 100}, {3 * h + 1, 50}, {10 * h, 50}};
  for (const auto& s : steps) {
    MoveTo(TPoint(below.X, below.Y + s.distance));
    EXPECT_TRUE(list->ScrollTimer()->Enabled());
    EXPECT_EQ(list->ScrollTimer()->Interval(), s.interval) << s.distance;
    // Outside the list no item is marked.
    EXPECT_EQ(list->ItemIndex(), -1);
  }
  // Read only after the loop, so that the months counted below start from wherever the list then
  // stands.
  const TDateTime top = list->TopDate();
  Wait(50);
  EXPECT_EQ(list->TopDate(), IncMonth(top, 1));
  Wait(50);
  EXPECT_EQ(list->TopDate(), IncMonth(top, 2));
  // Above: up a month each tick.
  MoveTo(list->ClientToScreen(TPoint(10, -3 * h - 2)));
  Wait(50);
  EXPECT_EQ(list->TopDate(), IncMonth(top, 1));
  // Back inside: the timer stops.
  MoveTo(list->ClientToScreen(TPoint(10, 2)));
  EXPECT_FALSE(list->ScrollTimer()->Enabled());
  // The mouse is over the first item, so the release picks the month at the top of the list, one
  // past the remembered one.
  EXPECT_EQ(list->ItemIndex(), 0);
  Release();
  EXPECT_EQ(c->FirstDate(), IncMonth(top, 1));
}

TEST_F(Calendar, PlainMonthListIsClicked) {
  TcxCustomCalendar* c = NewCalendar();
  c->SetYearsInMonthList(false);
  TMonthListBox* list = c->MonthList();
  // Unlike the list with years, this one stays open after the button is released, and a second
  // click picks the month.
  Click(CentreOf(c, c->MonthTitleRect()));
  Pump();
  ASSERT_TRUE(list->IsOpen());
  EXPECT_FALSE(list->ShowsYears());
  EXPECT_EQ(list->ItemCount(), 12);
  EXPECT_EQ(list->ItemText(0), FormatSettings().LongMonthNames[0]);
  // Items count from 0, so item 10 is November. The plain list names no year and the shown one,
  // 2009, is kept.
  Click(list->ClientToScreen(TPoint(10, 1 + 10 * list->ItemHeight() + 2)));
  Pump();
  EXPECT_FALSE(list->IsOpen());
  EXPECT_EQ(c->FirstDate(), D(2009, 11, 1));
}

TEST_F(Calendar, WheelOverTheTitlesStepsMonthsAndYears) {
  TcxCustomCalendar* c = NewCalendar();
  c->SetFocus();
  MoveTo(CentreOf(c, c->YearTitleRect()));
  // One notch is 120. A negative turn goes forward in time and a positive one back; the title
  // under the mouse decides between years and months.
  InjectMouseWheel(-120);
  Pump();
  EXPECT_EQ(c->FirstDate(), D(2010, 3, 1));
  MoveTo(CentreOf(c, c->MonthTitleRect()));
  InjectMouseWheel(120);
  Pump();
  EXPECT_EQ(c->FirstDate(), D(2010, 2, 1));
  // Over the days the wheel does nothing, so February stays.
  MoveTo(DayPoint(c, D(2010, 2, 10)));
  InjectMouseWheel(-120);
  Pump();
  EXPECT_EQ(c->FirstDate(), D(2010, 2, 1));
}

TEST_F(Calendar, KeysMoveTheSelection) {
  TcxCustomCalendar* c = NewCalendar();
  c->SetFocus();
  Pump();
  // The cases form a chain: each key starts from the date the one before it left, so they can't be
  // reordered. Alt+Down leaves the date alone, and Home and End go to the Sunday and Saturday of
  // the week. Page Down from 31 March is cut to 30 April; Page Up then gives 30 March, not the
  // 31st, and the next one is cut to 28 February.
  struct Case {
    int modifier;
    int key;
    TDateTime expected;
  } cases[] = {
      {0, VK_RIGHT, D(2009, 3, 19)}, {0, VK_LEFT, D(2009, 3, 18)},         {0, VK_DOWN, D(2009, 3, 25)},
      {0, VK_UP, D(2009, 3, 18)},    {VK_MENU, VK_DOWN, D(2009, 3, 18)},   {0, VK_HOME, D(2009, 3, 15)},
      {0, VK_END, D(2009, 3, 21)},   {VK_CONTROL, VK_HOME, D(2009, 3, 1)}, {VK_CONTROL, VK_END, D(2009, 3, 31)},
      {0, VK_NEXT, D(2009, 4, 30)},  {0, VK_PRIOR, D(2009, 3, 30)},        {0, VK_PRIOR, D(2009, 2, 28)},
  };
  for (const auto& k : cases) {
    if (k.modifier) KeyWith(k.modifier, k.key);
    else Key(k.key);
    Pump();
    EXPECT_EQ(c->SelectDate(), k.expected) << k.key;
  }
  EXPECT_EQ(c->FirstDate(), D(2009, 2, 1));
}

TEST_F(Calendar, TodayAndClearButtons) {
  TcxCustomCalendar* c = NewCalendar();
  ASSERT_TRUE(c->TodayButton()->Visible());
  ASSERT_TRUE(c->ClearButton()->Visible());
  EXPECT_FALSE(c->NowButton()->Visible());
  EXPECT_FALSE(c->OKButton()->Visible());
  EXPECT_EQ(c->TodayButton()->Caption(), "Today");
  EXPECT_EQ(c->ClearButton()->Caption(), "Clear");
  // A date in another month and year, so that Today has something to change.
  c->SetSelectDate(D(2008, 7, 4));
  Click(CentreOf(c->TodayButton()));
  Pump();
  EXPECT_EQ(c->SelectDate(), D(2009, 3, 18));
  EXPECT_EQ(changes, 1);
  Click(CentreOf(c->ClearButton()));
  Pump();
  EXPECT_EQ(c->SelectDate(), NullDate);
  EXPECT_EQ(changes, 2);
  // Both buttons share the row, Today left of Clear, and without them the calendar is
  // shorter by the buttons' region.
  EXPECT_LT(c->TodayButton()->Left(), c->ClearButton()->Left());
  EXPECT_EQ(c->TodayButton()->Top(), c->ClearButton()->Top());
  const int height = c->Height();
  const int region = c->ButtonsRegionHeight();
  c->SetDateButtons({});
  EXPECT_FALSE(c->HasButtonsRegion());
  EXPECT_EQ(c->Height(), height - region);
  c->SetDateButtons({btnToday});
  // A single button is centred in the calendar's width, with its own width taken as one pixel
  // less.
  EXPECT_EQ(c->TodayButton()->Left(), (c->Width() - (c->TodayButton()->Width() - 1)) / 2);
}

TEST_F(Calendar, DateTimeKindShowsNowAndOKAndTheClock) {
  TcxCustomCalendar* c = NewCalendar();
  const int dateWidth = c->Width();
  c->SetKind(ckDateTime);
  c->SetDateButtons({btnClear, btnNow});
  Pump();
  EXPECT_TRUE(c->NowButton()->Visible());
  // OK comes with the date and time kind: the button set above names only Clear and Now.
  EXPECT_TRUE(c->OKButton()->Visible());
  EXPECT_TRUE(c->Clock()->Visible());
  EXPECT_FALSE(c->TodayButton()->Visible());
  EXPECT_GT(c->Width(), dateWidth);
  EXPECT_TRUE(c->NowButton()->TabStop());
  // The buttons in a row at the bottom, OK last.
  EXPECT_LT(c->NowButton()->Left(), c->ClearButton()->Left());
  EXPECT_LT(c->ClearButton()->Left(), c->OKButton()->Left());
  Click(CentreOf(c->NowButton()));
  Pump();
  EXPECT_DOUBLE_EQ(c->SelectDate(), D(2009, 3, 18) + 0.25);
  EXPECT_DOUBLE_EQ(c->Clock()->Time(), 0.25);
  EXPECT_EQ(changes, 1);
  // OK: the selected day with the clock's time.
  Click(DayPoint(c, D(2009, 3, 20)));
  Pump();
  Click(CentreOf(c->OKButton()));
  Pump();
  EXPECT_DOUBLE_EQ(c->SelectDate(), D(2009, 3, 20) + 0.25);
}

// Before, the tab orders were given before the children had their parent and were lost:
// Tab went from the time editor to the calendar.
TEST_F(Calendar, TabWalksTheTimeEditorAndTheButtonsInOrder) {
  TcxCustomCalendar* c = NewCalendar();
  c->SetKind(ckDateTime);
  c->SetDateButtons({btnToday, btnNow, btnClear});
  Pump();
  c->SetFocus();
  Pump();
  testsupport::WalkTabStops(
      {{c}, {c->TimeEdit()}, {c->TodayButton()}, {c->NowButton()}, {c->ClearButton()}, {c->OKButton()}});
}

TEST_F(Calendar, PictureOfTheGrid) {
  TcxCustomCalendar* c = NewCalendar();
  c->SetSelectDate(D(2009, 3, 10));
  // Finds the cell as DayPoint does, but measures from its top left corner, to tell the cell's
  // edge from its inside.
  auto pixelOf = [&](TDateTime d, int dx, int dy) {
    const int index = static_cast<int>(d - c->GetFirstVisibleDate());
    const TRect r = c->DayCellRect(index / 7, index % 7);
    return c->ClientToScreen(TPoint(r.Left + dx, r.Top + dy));
  };
  const TPoint selected = pixelOf(D(2009, 3, 10), 1, 1);
  // Offset 0, 0 is on the edge, where today's frame is drawn. The colour expected there has its
  // red in the low byte, so 0x000080 is dark red. The other two points lie one pixel inside.
  const TPoint today = pixelOf(D(2009, 3, 18), 0, 0);
  const TPoint plain = pixelOf(D(2009, 3, 11), 1, 1);
  auto shot = ShotWhen(
      [&](const testsupport::TScreenShot& s) { return s.At(selected.X, selected.Y) == ColorToRGB(clHighlight); });
  EXPECT_EQ(shot.At(selected.X, selected.Y), ColorToRGB(clHighlight));
  EXPECT_EQ(shot.At(today.X, today.Y), ColorToRGB(static_cast<TColor>(0x000080)));
  EXPECT_EQ(shot.At(plain.X, plain.Y), ColorToRGB(c->Color()));
  // No selection: today is drawn selected.
  c->SetSelectDate(NullDate);
  const TPoint todayInside = pixelOf(D(2009, 3, 18), 1, 1);
  shot = ShotWhen(
      [&](const testsupport::TScreenShot& s) { return s.At(todayInside.X, todayInside.Y) == ColorToRGB(clHighlight); });
  EXPECT_EQ(shot.At(todayInside.X, todayInside.Y), ColorToRGB(clHighlight));
  EXPECT_EQ(shot.At(selected.X, selected.Y), ColorToRGB(c->Color()));
  // Days of other months in grey text: some ink of the grey text colour in 22 February.
  const TPoint feb = pixelOf(D(2009, 2, 22), 0, 0);
  const TRect cell(feb.X, feb.Y, feb.X + c->ColWidth(), feb.Y + c->RowHeight());
  // Any pixel unlike the calendar's own colour counts as ink, and an empty rectangle means that
  // none was found.
  EXPECT_NE(shot.InkBox(cell, [&](int x, int y) { return shot.At(x, y) != ColorToRGB(c->Color()); }), TRect());
}

TEST_F(Calendar, ChineseFontsShowTheLastCharacterOfTheDayName) {
  TcxCustomCalendar* c = NewCalendar();
  const TRect days = c->DaysRect();
  const TPoint tl = c->ClientToScreen(days.TopLeft());
  // Only the row of day names is compared, so the day numbers below it can't make two pictures
  // differ.
  const TRect row(tl.X, tl.Y, tl.X + days.Width(), tl.Y + c->RowHeight());
  auto picture = [&] {
    // The condition is met by any picture, so the callers pump first to have the new font painted.
    testsupport::TScreenShot s = ShotWhen([](const testsupport::TScreenShot&) { return true; });
    return s.Pixels(row);
  };
  c->Font()->SetCharset(GB2312_CHARSET);
  Pump();
  const auto chinese = picture();
  c->Font()->SetCharset(ANSI_CHARSET);
  c->Invalidate();
  Pump();
  const auto first = picture();
  EXPECT_NE(chinese, first);
  c->Font()->SetCharset(DEFAULT_CHARSET);  // the system's: code page 936
  c->Invalidate();
  Pump();
  // The default character set stands for the system's, so this result needs a system on a Chinese
  // code page.
  EXPECT_EQ(picture(), chinese);
}

TEST_F(Calendar, ClockHandsAndMarks) {
  auto* clock = new TcxClock(form);
  clock->SetParent(form);
  clock->SetBounds(20, 20, 100, 100);
  // Half a minute past three, given with a date. Time() must hand back only the fraction of the
  // day, 10830 / 86400.
  clock->SetTime(D(2009, 3, 18) + (3 * 3600 + 0 * 60 + 30) / 86400.0);
  EXPECT_DOUBLE_EQ(clock->Time(), (3 * 3600 + 30) / 86400.0);
  // The mark at three o'clock: (cx + rx, cy).
  const TPoint mark = clock->ClientToScreen(TPoint(50 + 48, 50));
  auto shot = ShotWhen([&](const testsupport::TScreenShot& s) {
    return s.At(mark.X, mark.Y) == ColorToRGB(static_cast<TColor>(0x808000));
  });
  // Three neighbouring pixels show the mark's shading: teal in the middle, a lighter cyan to the
  // left and the button text colour below right.
  EXPECT_EQ(shot.At(mark.X, mark.Y), ColorToRGB(static_cast<TColor>(0x808000)));
  EXPECT_EQ(shot.At(mark.X - 1, mark.Y), ColorToRGB(static_cast<TColor>(0xFFFF00)));
  EXPECT_EQ(shot.At(mark.X + 1, mark.Y + 1), ColorToRGB(clBtnText));
  // The hour hand points right at three: teal halfway out; the second hand straight
  // down at half a minute, in red.
  const TPoint hand = clock->ClientToScreen(TPoint(50 + 20, 50));
  EXPECT_EQ(shot.At(hand.X, hand.Y), ColorToRGB(static_cast<TColor>(0x808000)));
  const TPoint second = clock->ClientToScreen(TPoint(50, 50 + 40));
  EXPECT_EQ(shot.At(second.X, second.Y), ColorToRGB(clRed));
  // Lower left, clear of the hands, which point up, right and down, so the bare face shows here.
  const TPoint face = clock->ClientToScreen(TPoint(20, 80));
  EXPECT_EQ(shot.At(face.X, face.Y), ColorToRGB(clWindow));
}

}  // namespace

namespace {

TEST_F(Calendar, FlatAndRaisedHeaders) {
  TcxCustomCalendar* c = NewCalendar();
  const TRect h = c->HeaderRect();
  // Right and Bottom lie just outside a rectangle, so the header's last row is Bottom - 1.
  const TPoint bottomLine = c->ClientToScreen(TPoint(h.Left + h.Width() / 2, h.Bottom - 1));
  const TPoint topLeft = c->ClientToScreen(h.TopLeft());
  auto shot = ShotWhen(
      [&](const testsupport::TScreenShot& s) { return s.At(bottomLine.X, bottomLine.Y) == ColorToRGB(clBtnText); });
  EXPECT_EQ(shot.At(bottomLine.X, bottomLine.Y), ColorToRGB(clBtnText));
  EXPECT_EQ(shot.At(topLeft.X, topLeft.Y), ColorToRGB(clBtnFace));
  // The arrows: a triangle in the ultra-flat painter's glyph colour on its face.
  const TRect a = c->ArrowRect(0);
  const TPoint aTl = c->ClientToScreen(a.TopLeft());
  const TRect arrowScreen(aTl.X, aTl.Y, aTl.X + a.Width(), aTl.Y + a.Height());
  EXPECT_NE(shot.InkBox(arrowScreen, [&](int x, int y) { return shot.Dark(x, y); }), TRect());
  c->SetFlat(false);
  // Read again after the switch, since the header's rectangle may differ between the two styles.
  const TRect raised = c->HeaderRect();
  const TPoint corner = c->ClientToScreen(raised.TopLeft());
  const TPoint far = c->ClientToScreen(TPoint(raised.Right - 1, raised.Bottom - 1));
  shot = ShotWhen(
      [&](const testsupport::TScreenShot& s) { return s.At(corner.X, corner.Y) == ColorToRGB(clBtnHighlight); });
  // A raised edge is light at the top left and dark at the bottom right; the flat header had the
  // plain face colour in its corner.
  EXPECT_EQ(shot.At(corner.X, corner.Y), ColorToRGB(clBtnHighlight));
  EXPECT_EQ(shot.At(far.X, far.Y), ColorToRGB(clBtnShadow));
}

}  // namespace
