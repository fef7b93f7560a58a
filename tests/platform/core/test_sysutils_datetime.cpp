// Dates and times: encoding, calendar arithmetic, formatting and parsing.
#include "platform/core/sysutils.h"
#include "tests/support/errors.h"

#include <gtest/gtest.h>

namespace {

using testsupport::ConvertErrorOf;

// A fixed clock (2025-06-15 10:30) and the default locale, restored afterwards.
class SysUtilsDateTimeTest : public ::testing::Test {
 protected:
  void SetUp() override { SetNowOverride(EncodeDate(2025, 6, 15) + EncodeTime(10, 30, 0, 0)); }
  void TearDown() override {
    // Zero is not a time here: it switches the override off and brings back the real clock.
    SetNowOverride(0);
    FormatSettings() = saved_;
  }
  // Copied when the fixture object is built, before the test body can change the shared settings.
  // The framework builds a new fixture for each test.
  TFormatSettings saved_ = FormatSettings();
};

// The fields are ints so that negative or large test values and the counting in the round-trip
// test are not squeezed into a Word.
struct Ymd {
  int y, m, d;
};

Ymd DateOf(TDateTime t) {
  Word y, m, d;
  DecodeDate(t, y, m, d);
  return {y, m, d};
}

// EXPECT_EQ needs this operator, and the one below prints the dates when a check fails. Both stand
// in the same namespace as Ymd so that the framework's templates find them by argument-dependent
// lookup.
bool operator==(const Ymd& a, const Ymd& b) { return a.y == b.y && a.m == b.m && a.d == b.d; }
std::ostream& operator<<(std::ostream& o, const Ymd& v) { return o << v.y << "-" << v.m << "-" << v.d; }

// 2024-03-05 (a Tuesday) 14:07:09.045
TDateTime Sample() { return EncodeDate(2024, 3, 5) + EncodeTime(14, 7, 9, 45); }

}  // namespace

TEST(SysUtilsDate, EncodeKnownDays) {
  // Day 0 is 1899-12-30. The whole part of a value counts days from there, and earlier dates are
  // negative.
  EXPECT_EQ(EncodeDate(1899, 12, 30), 0);
  EXPECT_EQ(EncodeDate(1900, 1, 1), 2);
  EXPECT_EQ(EncodeDate(2000, 1, 1), 36526);
  EXPECT_EQ(EncodeDate(1, 1, 1), -693593);
  EXPECT_EQ(EncodeDate(9999, 12, 31), 2958465);
  // The time is a fraction of a day: 12 of 24 hours is 0.5. This and 0.25 are exact in binary, so
  // plain equality works.
  EXPECT_EQ(EncodeTime(12, 0, 0, 0), 0.5);
  EXPECT_EQ(EncodeTime(6, 0, 0, 0), 0.25);
}

TEST(SysUtilsDate, EncodeRejectsInvalidParts) {
  // 2100 is divisible by 100 but not by 400, so it has no 29 February. Years are limited to 1 to
  // 9999, and months and days start at 1.
  struct {
    int y, m, d;
  } dates[] = {{2023, 2, 29}, {2100, 2, 29}, {2024, 13, 1}, {2024, 0, 1},
               {2024, 4, 31}, {0, 1, 1},     {10000, 1, 1}, {2024, 1, 0}};
  for (const auto& d : dates) {
    EXPECT_EQ(ConvertErrorOf([&] { EncodeDate(d.y, d.m, d.d); }), "Invalid argument to date encode");
    TDateTime t;
    EXPECT_FALSE(TryEncodeDate(d.y, d.m, d.d, t));
  }
  // The year 2000 is divisible by 400 and therefore is a leap year, the opposite of 2100 above.
  EXPECT_NO_THROW(EncodeDate(2000, 2, 29));
  // Each part stops one short of the next unit, so neither 24:00 nor a second 60 can be encoded.
  struct {
    int h, n, s, z;
  } times[] = {{24, 0, 0, 0}, {0, 60, 0, 0}, {0, 0, 60, 0}, {0, 0, 0, 1000}, {-1, 0, 0, 0}};
  for (const auto& t : times)
    EXPECT_EQ(ConvertErrorOf([&] { EncodeTime(t.h, t.n, t.s, t.z); }), "Invalid argument to time encode");
}

TEST(SysUtilsDate, EveryDateRoundTrips) {
  // Every day from 0001-01-01 to 9999-12-31, stepping through all months and leap rules.
  TDateTime first = EncodeDate(1, 1, 1), last = EncodeDate(9999, 12, 31);
  // The expected date is counted forward by hand, so it does not depend on the decoding under
  // test, only on DaysInAMonth.
  Ymd expected{1, 1, 1};
  // Whole numbers of this size are exact in a double, so adding 1 about 3.65 million times does
  // not drift.
  for (TDateTime d = first; d <= last; d += 1) {
    // The assertion stops at the first wrong day; a mere expectation could report millions of
    // follow-on failures.
    ASSERT_EQ(DateOf(d), expected) << d;
    if (++expected.d > DaysInAMonth(expected.y, expected.m)) {
      expected.d = 1;
      if (++expected.m > 12) {
        expected.m = 1;
        ++expected.y;
      }
    }
  }
}

TEST(SysUtilsDate, LeapYearsAndMonthLengths) {
  EXPECT_TRUE(IsLeapYear(2000));
  EXPECT_FALSE(IsLeapYear(1900));
  EXPECT_TRUE(IsLeapYear(2024));
  EXPECT_FALSE(IsLeapYear(2023));
  EXPECT_EQ(DaysInAMonth(2024, 2), 29);
  EXPECT_EQ(DaysInAMonth(2023, 2), 28);
  EXPECT_EQ(DaysInAMonth(2023, 4), 30);
  EXPECT_EQ(DaysInAMonth(2023, 12), 31);
}

TEST(SysUtilsDate, TimeOfDayOfNegativeDates) {
  // The fraction is the time of day whatever the sign: -1.25 is 1899-12-29 06:00.
  EXPECT_EQ(DateOf(-1.25), (Ymd{1899, 12, 29}));
  Word h, n, s, z;
  // The whole part, -1, selects the day before day 0, and the 0.25 is read without its sign as
  // 06:00.
  DecodeTime(-1.25, h, n, s, z);
  EXPECT_EQ(h, 6);
  DecodeTime(Sample(), h, n, s, z);
  EXPECT_EQ(h, 14);
  EXPECT_EQ(n, 7);
  EXPECT_EQ(s, 9);
  EXPECT_EQ(z, 45);
  // A fraction a hair below a whole day is midnight of the next day, never 24:00.
  DecodeTime(1.0 - 1e-12, h, n, s, z);
  // 1e-12 of a day is less than a tenth of a microsecond, so the value rounds up to the full day.
  // The date below must round the same way, or midnight would be paired with the day before.
  EXPECT_EQ(h, 0);
  EXPECT_EQ(DateOf(1.0 - 1e-12), (Ymd{1899, 12, 31}));
  // The null date of the data layers decodes to zeros.
  EXPECT_EQ(DateOf(-700000), (Ymd{0, 0, 0}));
}

TEST(SysUtilsDate, DayOfWeekStartsOnSunday) {
  EXPECT_EQ(DayOfWeek(EncodeDate(2024, 3, 3)), 1);  // Sunday
  EXPECT_EQ(DayOfWeek(Sample()), 3);                // Tuesday
  EXPECT_EQ(DayOfWeek(0), 7);                       // 1899-12-30, a Saturday
  // -1.5 is noon on 1899-12-29, a Friday. Rounding down to -2 would give Thursday, so the fraction
  // has to be cut off toward zero.
  EXPECT_EQ(DayOfWeek(-1.5), 6);
}

TEST(SysUtilsDate, IncMonthClampsTheDay) {
  EXPECT_EQ(DateOf(IncMonth(EncodeDate(2024, 1, 31))), (Ymd{2024, 2, 29}));
  EXPECT_EQ(DateOf(IncMonth(EncodeDate(2024, 3, 31), -1)), (Ymd{2024, 2, 29}));
  EXPECT_EQ(DateOf(IncMonth(EncodeDate(2023, 12, 15), 1)), (Ymd{2024, 1, 15}));
  // Going back 13 months from January 2024 crosses two year boundaries and ends in December 2022.
  EXPECT_EQ(DateOf(IncMonth(EncodeDate(2024, 1, 15), -13)), (Ymd{2022, 12, 15}));
  // The day is clamped to the target month: 13 months after January 2024 is February 2025, which
  // has 28 days. The half day is carried over unchanged.
  EXPECT_EQ(IncMonth(EncodeDate(2024, 1, 31) + 0.5, 13), EncodeDate(2025, 2, 28) + 0.5);
  // Before 1899-12-30 the time of day survives as well.
  EXPECT_EQ(IncMonth(-1.25, 1), EncodeDate(1900, 1, 29) + 0.25);
}

TEST_F(SysUtilsDateTimeTest, ClockOverride) {
  EXPECT_EQ(Now(), EncodeDate(2025, 6, 15) + EncodeTime(10, 30, 0, 0));
  EXPECT_EQ(Date(), EncodeDate(2025, 6, 15));
  // Splitting the fraction off a large day number costs its last bits, so only near equality can
  // be asked for.
  EXPECT_DOUBLE_EQ(Time(), EncodeTime(10, 30, 0, 0));
  SetNowOverride(0);
  EXPECT_GT(Now(), EncodeDate(2020, 1, 1));  // the real clock again
}

TEST_F(SysUtilsDateTimeTest, FormatDateTimeSpecifiers) {
  // "mm" means minutes only after an hour and months otherwise. Quoted text is copied literally
  // and does not switch the hour to twelve-hour form. An empty format acts like "c", the short
  // date followed by the long time.
  struct {
    const char* fmt;
    const char* expected;
  } cases[] = {
      {"yyyy-mm-dd hh:nn:ss.zzz", "2024-03-05 14:07:09.045"},
      {"yy/m/d", "24-3-5"},
      {"h:m:s", "14:7:9"},  // m after h is minutes
      {"hh:mm", "14:07"},
      {"m", "3"},
      {"mmm", "三月"},
      {"mmmm", "三月"},
      {"d ddd dddd", "5 星期二 星期二"},
      {"ddddd", "2024-3-5"},
      {"dddddd", "2024年3月5日"},
      {"c", "2024-3-5 14:07:09"},
      {"t", "14:07"},
      {"tt", "14:07:09"},
      {"h:nn am/pm", "2:07 pm"},
      {"h:nn AM/PM", "2:07 PM"},
      {"hh:nn a/p", "02:07 p"},
      {"h:nn ampm", "2:07 下午"},
      {"ampm h:nn", "下午 14:07"},  // the marker must follow the hour
      {"h 'am/pm'", "14 am/pm"},
      {"\"at\" h 'h'", "at 14 h"},
      {"yyyy'年'", "2024年"},
      {"z", "45"},
      {"", "2024-3-5 14:07:09"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatDateTime(c.fmt, Sample()), c.expected) << c.fmt;
  // On the twelve-hour clock both hour 0 and hour 12 are shown as 12, and only the marker tells
  // them apart.
  EXPECT_EQ(FormatDateTime("h am/pm", EncodeTime(0, 30, 0, 0)), "12 am");
  EXPECT_EQ(FormatDateTime("h am/pm", EncodeTime(12, 30, 0, 0)), "12 pm");
  // A format that refers to itself ends instead of recursing forever.
  FormatSettings().ShortDateFormat = "ddddd";
  // "c" expands to the short date format, which now names itself through "ddddd". The output is
  // left open here; only an orderly return is required.
  EXPECT_NO_THROW(FormatDateTime("c", Sample()));
}

TEST_F(SysUtilsDateTimeTest, DateAndTimeToStr) {
  EXPECT_EQ(DateToStr(Sample()), "2024-3-5");
  EXPECT_EQ(TimeToStr(Sample()), "14:07:09");
  EXPECT_EQ(DateTimeToStr(Sample()), "2024-3-5 14:07:09");
  EXPECT_EQ(DateTimeToStr(EncodeDate(2024, 3, 5)), "2024-3-5");  // midnight has no time
  // The '/' in a format stands for the current DateSeparator, so with '.' set below the result is
  // written with dots.
  FormatSettings().ShortDateFormat = "dd/MM/yyyy";
  FormatSettings().DateSeparator = '.';
  EXPECT_EQ(DateToStr(Sample()), "05.03.2024");
}

TEST_F(SysUtilsDateTimeTest, StrToDateByTheLocaleOrder) {
  const TDateTime march5 = EncodeDate(2024, 3, 5);
  // Hyphen, slash and dot are all accepted whatever DateSeparator holds, and blanks may surround
  // the text and the separators.
  for (const char* s : {"2024-3-5", "2024/3/5", "2024.3.5", "2024-03-05", " 2024-3-5 ", "24-3-5", "2024 - 3 - 5"})
    EXPECT_EQ(StrToDate(s), march5) << s;
  EXPECT_EQ(StrToDate("3-5"), EncodeDate(2025, 3, 5));  // the current year
  // Two-digit years fall within the 50 years before now (2025) and the 50 after.
  EXPECT_EQ(StrToDate("75-1-1"), EncodeDate(1975, 1, 1));
  EXPECT_EQ(StrToDate("74-1-1"), EncodeDate(2074, 1, 1));
  EXPECT_EQ(StrToDate("0024-1-1"), EncodeDate(24, 1, 1));  // four digits are taken as written

  // The order of day, month and year in ShortDateFormat decides how the numbers are read. When
  // only two are given, the year comes from the clock.
  FormatSettings().ShortDateFormat = "dd/MM/yyyy";
  EXPECT_EQ(StrToDate("5/3/2024"), march5);
  EXPECT_EQ(StrToDate("5/3"), EncodeDate(2025, 3, 5));
  FormatSettings().ShortDateFormat = "M/d/yy";
  EXPECT_EQ(StrToDate("3/5/24"), march5);
}

TEST_F(SysUtilsDateTimeTest, InvalidDatesRaise) {
  // A lone number, a fourth part, a trailing separator or trailing text all spoil the whole input;
  // no valid beginning is salvaged.
  for (const char* bad : {"", "abc", "2024-2-30", "2024-3-5x", "2024-3-", "2024", "2024:3:5", "2024-13-1", "1-2-3-4"}) {
    EXPECT_EQ(ConvertErrorOf([&] { StrToDate(bad); }), AnsiString("'") + bad + "' is not a valid date") << bad;
    EXPECT_EQ(StrToDateDef(bad, -1), -1);
  }
}

TEST_F(SysUtilsDateTimeTest, StrToTime) {
  // With a marker, 12 AM is hour 0 and 12 PM stays 12, while 2 PM becomes 14. The Chinese markers
  // are accepted before or after the time, with or without a blank.
  struct {
    const char* text;
    int h, n, s, z;
  } cases[] = {
      {"14:07", 14, 7, 0, 0},     {"14:07:09", 14, 7, 9, 0},  {"14:07:09.045", 14, 7, 9, 45},
      {" 9:5 ", 9, 5, 0, 0},      {"2:07 PM", 14, 7, 0, 0},   {"2:07 pm", 14, 7, 0, 0},
      {"12:00 AM", 0, 0, 0, 0},   {"12:30 PM", 12, 30, 0, 0}, {"下午 2:07", 14, 7, 0, 0},
      {"上午12:30", 0, 30, 0, 0}, {"2:07下午", 14, 7, 0, 0},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(StrToTime(c.text), EncodeTime(c.h, c.n, c.s, c.z)) << c.text;
  // A marker restricts the hour to 1 to 12, so "13:00 PM" and "0:30 AM" fail although both hours
  // are valid without one.
  for (const char* bad : {"", "25:00", "13:00 PM", "0:30 AM", "14:60", "14:07:", "x", "14:07 xyz"})
    EXPECT_EQ(ConvertErrorOf([&] { StrToTime(bad); }), AnsiString("'") + bad + "' is not a valid time") << bad;
}

TEST_F(SysUtilsDateTimeTest, StrToDateTime) {
  EXPECT_DOUBLE_EQ(StrToDateTime("2024-3-5 14:07:09"), EncodeDate(2024, 3, 5) + EncodeTime(14, 7, 9, 0));
  EXPECT_EQ(StrToDateTime("2024-3-5"), EncodeDate(2024, 3, 5));
  // A time without a date leaves the day at 0, so the result is just the fraction.
  EXPECT_DOUBLE_EQ(StrToDateTime("14:07"), EncodeTime(14, 7, 0, 0));
  // Before 1899-12-30 the time is subtracted so that it still reads as the time of day.
  EXPECT_DOUBLE_EQ(StrToDateTime("1899-12-29 6:00"), -1.25);
  // What DateTimeToStr writes comes back.
  EXPECT_DOUBLE_EQ(StrToDateTime(DateTimeToStr(EncodeDate(2024, 3, 5) + EncodeTime(14, 7, 9, 0))),
                   EncodeDate(2024, 3, 5) + EncodeTime(14, 7, 9, 0));
  for (const char* bad : {"2024-3-5 xx", "2024-3-5 25:00", "yesterday"})
    EXPECT_EQ(ConvertErrorOf([&] { StrToDateTime(bad); }), AnsiString("'") + bad + "' is not a valid date and time")
        << bad;
}

namespace {

TEST_F(SysUtilsDateTimeTest, DatesWithMonthNamesOrBlanks) {
  // The name for November ends in the name for January, so the whole name must be matched to get
  // 11 and not 1. Entries without a year take 2025 from the fixed clock.
  static const struct {
    const char* Text;
    int Y, M, D;
  } cases[] = {{"2024-三月-15", 2024, 3, 15},
               {"2024-十一月-2", 2024, 11, 2},
               {"十二月-25", 2025, 12, 25},
               {"2024 3 15", 2024, 3, 15},
               {"3 15", 2025, 3, 15}};
  for (const auto& c : cases) {
    TDateTime d;
    ASSERT_TRUE(TryStrToDate(c.Text, d)) << c.Text;
    // The three parts are packed into one decimal number, such as 20240315, so that a single
    // comparison covers them.
    EXPECT_EQ(DateOf(d).y * 10000 + DateOf(d).m * 100 + DateOf(d).d, c.Y * 10000 + c.M * 100 + c.D) << c.Text;
  }
  TDateTime d;
  EXPECT_FALSE(TryStrToDate("2024-三月-四月", d));
  EXPECT_FALSE(TryStrToDate("2024-3 15", d));  // a blank after a separator character ends the date
  // Because the blank after "3-15" ends the date, the rest can be read as a time instead of as a
  // further date part.
  ASSERT_TRUE(TryStrToDateTime("3-15 8:05", d));
  EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn", d), "2025-03-15 08:05");
}

TEST_F(SysUtilsDateTimeTest, SystemTimes) {
  TSystemTime st;
  DateTimeToSystemTime(EncodeDate(2024, 3, 13) + EncodeTime(10, 30, 5, 7), st);
  EXPECT_EQ(st.wYear, 2024);
  EXPECT_EQ(st.wMonth, 3);
  EXPECT_EQ(st.wDay, 13);
  // This field counts from Sunday as 0, whereas DayOfWeek counts from 1 and would give 4 for the
  // same day.
  EXPECT_EQ(st.wDayOfWeek, 3);  // Wednesday
  EXPECT_EQ(st.wHour * 10000 + st.wMinute * 100 + st.wSecond, 103005);
  EXPECT_EQ(st.wMilliseconds, 7);
  // The tolerance of 1e-9 days is under a tenth of a millisecond, so an error of one millisecond
  // would still be noticed.
  EXPECT_NEAR(SystemTimeToDateTime(st), EncodeDate(2024, 3, 13) + EncodeTime(10, 30, 5, 7), 1e-9);
}

}  // namespace
