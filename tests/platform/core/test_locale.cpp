// The system's regional settings and the formats the framework reads from them.
#include "platform/core/locale.h"
#include "platform/core/sysutils.h"

#include <gtest/gtest.h>

namespace {

class RegionalSettings : public ::testing::Test {
 protected:
  void TearDown() override {
    ResetRegionalSettings();
    GetFormatSettings();
  }
};

TEST_F(RegionalSettings, TheChineseSystemsFormats) {
  GetFormatSettings();
  const TFormatSettings& fs = FormatSettings();
  EXPECT_EQ(fs.ShortDateFormat, "yyyy-M-d");
  EXPECT_EQ(fs.LongDateFormat, "yyyy'年'M'月'd'日'");
  EXPECT_EQ(fs.ShortTimeFormat, "H:mm");
  EXPECT_EQ(fs.LongTimeFormat, "H:mm:ss");
  EXPECT_EQ(fs.DateSeparator, '-');
  EXPECT_EQ(fs.TimeSeparator, ':');
  EXPECT_EQ(fs.TimeAMString, "上午");
  EXPECT_EQ(fs.CurrencyString, "￥");
  EXPECT_EQ(fs.NegCurrFormat, 2);
  EXPECT_EQ(fs.LongMonthNames[11], "十二月");
  EXPECT_EQ(fs.LongDayNames[0], "星期日");  // the framework counts from Sunday
  EXPECT_EQ(fs.ShortDayNames[1], "星期一");
  EXPECT_EQ(GetRegionalSetting(LOCALE_IFIRSTDAYOFWEEK), "0");
  AnsiString none;
  EXPECT_FALSE(FindRegionalSetting(0x7777, none));
}

TEST_F(RegionalSettings, AChangeIsReadAgain) {
  GetFormatSettings();
  SetRegionalSetting(LOCALE_SSHORTDATE, "dd/MM/yyyy");
  SetRegionalSetting(LOCALE_SDATE, "/");
  SetRegionalSetting(LOCALE_ITIME, "0");
  SetRegionalSetting(LOCALE_ITLZERO, "1");
  SetRegionalSetting(LOCALE_SCURRENCY, "HK$");
  EXPECT_EQ(FormatSettings().ShortDateFormat, "yyyy-M-d");  // until read again
  GetFormatSettings();
  EXPECT_EQ(FormatSettings().ShortDateFormat, "dd/MM/yyyy");
  EXPECT_EQ(FormatSettings().DateSeparator, '/');
  EXPECT_EQ(FormatSettings().ShortTimeFormat, "hh:mm AMPM");
  EXPECT_EQ(FormatSettings().CurrencyString, "HK$");
  ResetRegionalSettings();
  GetFormatSettings();
  EXPECT_EQ(FormatSettings().ShortDateFormat, "yyyy-M-d");
}

}  // namespace
