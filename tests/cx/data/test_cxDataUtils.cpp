/*
 * Checks the helpers for currency formats, dates, text search and field name lists, and the base
 * class of data bindings. The first two groups depend on the regional settings, which a guard
 * object changes and puts back at the end of each test. The rest run on plain values, with a small
 * derived binding that counts its notifications.
 */
#include "cx/data/cxDataUtils.h"

#include "platform/core/locale.h"

#include <gtest/gtest.h>

namespace {

// The system's settings as a test changes them, restored afterwards.
struct TLocale {
  TLocale() = default;
  // Runs however the test ends. The format settings are read again after the reset, or later tests
  // would still see the changed ones.
  ~TLocale() {
    ResetRegionalSettings();
    GetFormatSettings();
  }
  // The setting alone is not enough: the format settings must be read again before the helpers are
  // called.
  void Set(DWORD ALCType, const char* AValue) {
    SetRegionalSetting(ALCType, AValue);
    GetFormatSettings();
  }
};

}  // namespace

TEST(DataUtils, CurrencyDisplayFormat) {
  TLocale locale;
  EXPECT_EQ(BuildCurrencyDisplayFormat(), "￥,0.00");
  struct Case {
    const char* symbol;
    const char* position;
    const char* decimals;
    const char* format;
  } cases[] = {
      {"￥", "1", "2", ",0.00￥"},       {"$", "2", "0", "$ ,0."},
      {"kr.", "3", "3", ",0.000 kr'.'"},  // a full stop in the symbol is not a decimal point
      {"a,b", "0", "1", "a','b,0.0"},    {"", "0", "2", ",0.00"},
  };
  // Position 0 puts the symbol before the number, 1 after it, 2 and 3 the same with a space. With
  // no decimals the point stays, as in "$ ,0.", and a comma or full stop inside the symbol is
  // quoted.
  for (const Case& c : cases) {
    locale.Set(LOCALE_SCURRENCY, c.symbol);
    locale.Set(LOCALE_ICURRENCY, c.position);
    locale.Set(LOCALE_ICURRDIGITS, c.decimals);
    EXPECT_EQ(BuildCurrencyDisplayFormat(), c.format) << c.symbol << " " << c.position;
  }
}

TEST(DataUtils, DatePartsAndWeeks) {
  TLocale locale;
  TDateTime noon = EncodeDate(2024, 3, 17) + 0.5;  // a Sunday
  EXPECT_EQ(DatePartOf(noon), EncodeDate(2024, 3, 17));
  EXPECT_DOUBLE_EQ(TimePartOf(noon), 0.5);
  EXPECT_EQ(DatePartOf(-1.25), -1);  // toward zero

  EXPECT_EQ(StartOfWeekDay(), 1);  // the system starts on Monday
  // The 17th is a Sunday, so a Monday week began six days earlier, while the 18th is a Monday and
  // its own start.
  EXPECT_EQ(FirstDayOfWeekDate(noon), EncodeDate(2024, 3, 11));
  EXPECT_EQ(FirstDayOfWeekDate(EncodeDate(2024, 3, 18)), EncodeDate(2024, 3, 18));
  // The setting counts from Monday as 0 and StartOfWeekDay from Sunday as 0, so "6" becomes 0.
  locale.Set(LOCALE_IFIRSTDAYOFWEEK, "6");  // Sunday
  EXPECT_EQ(StartOfWeekDay(), 0);
  EXPECT_EQ(FirstDayOfWeekDate(noon), EncodeDate(2024, 3, 17));
  EXPECT_EQ(FirstDayOfWeekDate(EncodeDate(2024, 3, 23)), EncodeDate(2024, 3, 17));
  locale.Set(LOCALE_IFIRSTDAYOFWEEK, "2");  // Wednesday
  EXPECT_EQ(FirstDayOfWeekDate(EncodeDate(2024, 3, 19)), EncodeDate(2024, 3, 13));
  // A setting that is no number falls back to Monday.
  locale.Set(LOCALE_IFIRSTDAYOFWEEK, "garbage");
  EXPECT_EQ(StartOfWeekDay(), 1);
}

TEST(DataUtils, SameTextOrPrefix) {
  struct Case {
    const char* text;
    const char* search;
    bool prefix, result;
  } cases[] = {
      {"abc", "AB", true, true},   {"abc", "AB", false, false},    {"", "", false, true},
      {"", "", true, true},        {"abc", "", true, false},       {"ab", "abc", true, false},
      {"ABC", "abc", false, true}, {"张三丰", "张三", true, true}, {"张三", "三", true, false},
  };
  // Case is ignored. An empty search text matches just an empty text, even as a prefix.
  for (const Case& c : cases)
    EXPECT_EQ(SameTextOrPrefix(c.text, c.search, c.prefix), c.result) << c.text << " / " << c.search << " " << c.prefix;
}

TEST(DataUtils, NextSemicolonToken) {
  AnsiString names = " Name ; City;;Age";
  // The position is 1-based and each call moves it past the semicolon, which is what ends the
  // loop. Names are trimmed and the empty one between two semicolons is kept.
  int pos = 1;
  std::vector<AnsiString> tokens;
  while (pos <= static_cast<int>(names.size())) tokens.push_back(NextSemicolonToken(names, pos));
  EXPECT_EQ(tokens, (std::vector<AnsiString>{"Name", "City", "", "Age"}));
  EXPECT_EQ(NextSemicolonToken(names, pos), "");  // past the end
}

namespace {

class TProbeBinding : public TcxCustomDataBinding {
  BRI_CLASS(TProbeBinding, TcxCustomDataBinding)
 public:
  using TcxCustomDataBinding::TcxCustomDataBinding;
  void LinkedControlChanged() override { ++changes; }
  int changes = 0;
};

}  // namespace

TEST(DataUtils, DataBindingBase) {
  TComponent* owner = new TComponent(nullptr);
  TComponent* control = new TComponent(nullptr);
  TProbeBinding* b = new TProbeBinding(owner, 42);
  EXPECT_EQ(b->GetOwner(), owner);
  EXPECT_EQ(b->Value(), 42);
  EXPECT_TRUE(b->CanModify());
  EXPECT_TRUE(b->IsDataAvailable());
  EXPECT_TRUE(b->AllowEditing());
  EXPECT_TRUE(b->GetStoredValue(0, true).IsNull());
  EXPECT_FALSE(b->ExecuteAction(nullptr));
  b->SetLinkedControl(control);
  // Linking the same control again is no change, so the counter stays at 1.
  b->SetLinkedControl(control);
  EXPECT_EQ(b->changes, 1);
  std::vector<std::string> told;
  // The sum 1 + 2 shows that both arguments arrive.
  b->OnDataChange = [&](NativeInt a, NativeInt c) { told.push_back("data " + std::to_string(a + c)); };
  b->OnUpdateData = [&](NativeInt a, NativeInt) { told.push_back("update " + std::to_string(a)); };
  b->NotifyDataChange(1, 2);
  b->NotifyDataSetChange(1, 2);  // nobody listens
  b->NotifyUpdateData(7, 0);
  EXPECT_EQ(told, (std::vector<std::string>{"data 3", "update 7"}));
  // The binding goes first, while its owner and linked control still exist.
  b->Free();
  control->Free();
  owner->Free();
}
