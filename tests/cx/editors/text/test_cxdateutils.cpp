// Date routines and smart date input: typed texts and the dates they give on a fixed
// day, month arithmetic, and the texts of dates.
#include "cx/editors/text/cxDateUtils.h"

#include "cx/base/cxClasses.h"
#include "cx/editors/text/cxFormats.h"
#include "platform/core/locale.h"
#include "platform/core/owned.h"
#include "platform/core/sysutils.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Wednesday 13 March 2024, 10:30.
const TDateTime kToday = EncodeDate(2024, 3, 13);
const TDateTime kNow = kToday + EncodeTime(10, 30, 0, 0);

class DateUtils : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetRegionalSettings();
    GetFormatSettings();
    SetNowOverride(kNow);
  }
  void TearDown() override {
    SetNowOverride(0);
    ResetRegionalSettings();
    GetFormatSettings();
    cxFormatsFinalization();
    cxSmartDateConversionHook = nullptr;
  }
  // The date a typed text gives, as yyyy-mm-dd (with the time when there is one), or
  // "no date".
  static std::string Typed(const AnsiString& Text) {
    TDateTime d = 0;
    if (!SmartTextToDate(Text, d)) {
      EXPECT_EQ(d, NullDate) << Text;
      return "no date";
    }
    return FormatDateTime(d == std::trunc(d) ? "yyyy-mm-dd" : "yyyy-mm-dd hh:nn", d);
  }
};

TEST_F(DateUtils, SmartDateTexts) {
  static const struct {
    const char* Text;
    const char* Date;
  } cases[] = {
      {"today", "2024-03-13"},
      {"Today", "2024-03-13"},
      {"  TODAY  ", "2024-03-13"},
      {"yesterday", "2024-03-12"},
      {"tomorrow", "2024-03-14"},
      {"today+3", "2024-03-16"},
      {"today + 3", "2024-03-16"},
      {"today-10", "2024-03-03"},
      {"tomorrow+0020", "2024-04-03"},
      {"today+", "2024-03-13"},  // an offset needs digits
      {"today+x", "2024-03-13"},
      {"+3", "no date"},            // and a word before it
      {"Monday", "2024-03-18"},     // the coming Monday
      {"Wednesday", "2024-03-13"},  // today is one
      {"Sunday", "2024-03-17"},
      {"saturday-7", "2024-03-09"},
      {"first", "2024-03-10"},    // this week's Sunday
      {"seventh", "2024-03-16"},  // and its Saturday
      {"bom", "2024-03-01"},
      {"eom", "2024-03-31"},
      {"bom+1", "2024-03-02"},
      {"now", "2024-03-13 10:30"},
      {"nowhere", "2024-03-13 10:30"},  // the rest is no offset
      {"now-1", "2024-03-12 10:30"},
      {"2024-3-15", "2024-03-15"},  // dates as the locale writes them
      {"2024-03-15 8:05", "2024-03-15 08:05"},
      {"3-15", "2024-03-15"},          // the year left out
      {"2024-三月-15", "2024-03-15"},  // the month by its name
      {"十二月-25", "2024-12-25"},
      {"2024-十三月-1", "no date"},
      {"2024-2-30", "no date"},
      {"9999-12-31", "9999-12-31"},
      {"today+3000000", "no date"},  // past the year 9999
      {"", "no date"},
      {"   ", "no date"},
      {"soon", "no date"},
  };
  for (const auto& c : cases) EXPECT_EQ(Typed(c.Text), c.Date) << c.Text;
}

TEST_F(DateUtils, EndOfAFebruaryInALeapYear) {
  SetNowOverride(EncodeDate(2024, 2, 10));
  EXPECT_EQ(Typed("eom"), "2024-02-29");
  SetNowOverride(EncodeDate(2023, 2, 10));
  EXPECT_EQ(Typed("eom"), "2023-02-28");
}

TEST_F(DateUtils, DottedDatesAndTheConversionHook) {
  // A locale that writes 15.3.2024: its dots are read as blanks between the parts.
  SetRegionalSetting(LOCALE_SDATE, ".");
  SetRegionalSetting(LOCALE_SSHORTDATE, "d.M.yyyy");
  GetFormatSettings();
  EXPECT_EQ(Typed("15.3.2024"), "2024-03-15");
  cxSmartDateConversionHook = [](const AnsiString& Text, TDateTime& Date) {
    if (Text != "payday") return false;
    Date = EncodeDate(2024, 3, 25);
    return true;
  };
  EXPECT_EQ(Typed("payday"), "2024-03-25");
  EXPECT_EQ(Typed("today"), "2024-03-13");
}

TEST_F(DateUtils, SmartWordsComeThroughTheTranslation) {
  // A translation list stands in for the built-in words; before, the English words were
  // the only ones ever read.
  AddResStringReplacement("today", "今天");
  auto restore = Finally([] { AddResStringReplacement("today", "today"); });
  EXPECT_EQ(Typed("今天+2"), "2024-03-15");
  EXPECT_EQ(Typed("today"), "no date");
}

TEST_F(DateUtils, SmartWordsInAMask) {
  AnsiString mask = "\\d+";
  AddSmartDateWords(mask, false);
  EXPECT_EQ(mask,
            "(\\d+)|('today'|'yesterday'|'tomorrow'|'Sunday'|'Monday'|'Tuesday'|'Wednesday'|'Thursday'|'Friday'|"
            "'Saturday'|'first'|'second'|'third'|'fourth'|'fifth'|'sixth'|'seventh'|'bom'|'eom')"
            "((\\+|-)\\d(\\d(\\d\\d?)?)?)?");
  mask = "x";
  AddSmartDateWords(mask, true);
  EXPECT_NE(mask.find("|'eom'|'now')"), AnsiString::npos);
  EXPECT_EQ(SmartDateWord(19), "now");
}

TEST_F(DateUtils, MonthsAndDays) {
  static const struct {
    Word Year, Month;
    int Delta;
    Word ToYear, ToMonth;
    int Years;
  } shifts[] = {{2003, 1, -1, 2002, 12, 0}, {2003, 11, 14, 2005, 1, 1}, {2003, 5, -17, 2001, 12, -1},
                {2003, 12, 1, 2004, 1, 0},  {2003, 6, 0, 2003, 6, 0},   {2003, 6, -24, 2001, 6, -2}};
  for (const auto& s : shifts) {
    Word y = s.Year, m = s.Month;
    EXPECT_EQ(ShiftMonth(y, m, s.Delta), s.Years) << s.Year << "-" << s.Month << " " << s.Delta;
    EXPECT_EQ(y, s.ToYear) << s.Year << "-" << s.Month << " " << s.Delta;
    EXPECT_EQ(m, s.ToMonth) << s.Year << "-" << s.Month << " " << s.Delta;
  }
  Word y = 2024, m = 1;
  StepMonthBack(y, m);
  EXPECT_EQ(y * 100 + m, 202312);
  StepMonthForward(y, m);
  EXPECT_EQ(y * 100 + m, 202401);

  EXPECT_EQ(DaysInMonth(2000, 2), 29);
  EXPECT_EQ(DaysInMonth(1900, 2), 28);
  EXPECT_EQ(DaysInMonth(2004, 2), 29);
  EXPECT_EQ(DaysInMonth(2023, 4), 30);
  EXPECT_EQ(ClampDayToMonth(2003, 4, 31), 30);
  EXPECT_EQ(ClampDayToMonth(2003, 4, 0), 1);
  EXPECT_EQ(ClampDayToMonth(2003, 4, 12), 12);

  EXPECT_EQ(GetDatePart(0, kNow), 2024);
  EXPECT_EQ(GetDatePart(1, kNow), 3);
  EXPECT_EQ(GetDatePart(2, kNow), 13);
  EXPECT_EQ(DateTimeDayNumber(3 - 1e-12), 3);  // a hair below a day counts as that day
  EXPECT_EQ(DateTimeDayNumber(2.5), 2);
  EXPECT_EQ(DateTimeDayNumber(-1.5), -1);
  EXPECT_NEAR(GetTimeOfDay(kNow), EncodeTime(10, 30, 0, 0), 1e-9);
}

TEST_F(DateUtils, TextsOfDates) {
  AnsiString text = "x";
  DateTimeToEditText(true, false, text, NullDate);
  EXPECT_EQ(text, "");
  text = "x";
  DateTimeToEditText(false, true, text, NullDate);
  EXPECT_EQ(text, "");
  DateTimeToEditText(true, false, text, kNow);
  EXPECT_EQ(text, "2024-03-13");
  DateTimeToEditText(true, true, text, kNow);
  EXPECT_EQ(text, "2024-03-13 10:30:00");
  DateTimeToEditText(false, true, text, kNow);
  EXPECT_EQ(text, "2024-3-13 10:30:00");
  EXPECT_EQ(DateTimeToLocaleText(kToday), "2024-3-13");
  EXPECT_EQ(DateTimeToLocaleText(NullDate), "");
  EXPECT_NE(DateTimeToLocaleText(EncodeDate(1500, 6, 1)), "");  // before the locale's calendar
  GetFormatController()->UsePlatformDateConversion = true;
  EXPECT_EQ(DateTimeToLocaleText(kNow), DateTimeToStr(kNow));

  TDateTime d = 0;
  EXPECT_TRUE(TextToDateTimeOrNull("2024-3-15", true, d));
  EXPECT_EQ(d, EncodeDate(2024, 3, 15));
  EXPECT_FALSE(TextToDateTimeOrNull("today", false, d));
  EXPECT_EQ(d, NullDate);
}

}  // namespace
