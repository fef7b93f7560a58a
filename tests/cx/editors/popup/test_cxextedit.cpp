// The value checks the check list box relies on, and the colour-name tables.
#include "cx/editors/popup/cxExtEditConsts.h"
#include "cx/editors/popup/cxExtEditUtils.h"

#include "platform/core/sysutils.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The height is bottom minus top, with 0 as the lower limit: 12 - 5 gives 7, while the rectangle
// turned upside down gives 5 - 12 = -7 and is answered as 0.
TEST(ExtEditUtils, RectHeightIsNeverNegative) {
  EXPECT_EQ(RectHeight(TRect(0, 5, 10, 12)), 7);
  EXPECT_EQ(RectHeight(TRect(0, 12, 10, 5)), 0);
  EXPECT_EQ(RectHeight(TRect(0, 3, 10, 3)), 0);
}

// The three checks go by the type a variant holds and not by its content. The text "12" is no
// integer, a date is not floating although it is made from a double, and a boolean fits none of
// them. Currency counts as floating.
TEST(ExtEditUtils, VariantKinds) {
  struct Case {
    Variant v;
    bool emptyOrNull, integer, floating;
  } cases[] = {
      {Variant(), true, false, false},
      {Null(), true, false, false},
      {Variant(short(1)), false, true, false},
      {Variant(1), false, true, false},
      {Variant(static_cast<signed char>(1)), false, true, false},
      {Variant(static_cast<unsigned char>(1)), false, true, false},
      {Variant(static_cast<unsigned short>(1)), false, true, false},
      {Variant(1u), false, true, false},
      {Variant(1LL), false, true, false},
      {Variant(1.5f), false, false, true},
      {Variant(1.5), false, false, true},
      {Variant(Currency(1.5)), false, false, true},
      {Variant::MakeDate(45000.0), false, false, false},
      {Variant(true), false, false, false},
      {Variant("12"), false, false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsVarEmptyOrNull(c.v), c.emptyOrNull) << VarType(c.v);
    EXPECT_EQ(IsIntegerVarType(c.v), c.integer) << VarType(c.v);
    EXPECT_EQ(IsFloatVarType(c.v), c.floating) << VarType(c.v);
  }
}

// Blanks, tabs and line ends around the number are dropped, but not those inside it. A sign may
// come before a decimal number or a hex one, and hex may start with $, 0x or x: "-X10" is -16. A
// prefix without digits fails, and so does 99999999999, which is above the 32-bit limit of
// 2147483647.
TEST(ExtEditUtils, IntegerTexts) {
  struct Case {
    const char* text;
    bool valid;
  } cases[] = {{" 42 ", true}, {"-42", true},  {"+7", true},           {"$1F", true},
               {"0x1f", true}, {"x1F", true},  {"-X10", true},         {"4.2", false},
               {"", false},    {"  ", false},  {"\t\r\n", false},      {"12a", false},
               {"$", false},   {"1 2", false}, {"99999999999", false}, {"\t42\r\n", true}};
  for (const auto& c : cases) EXPECT_EQ(IsValidIntegerText(c.text), c.valid) << '"' << c.text << '"';
}

TEST(ExtEditUtils, FloatTextsWithThePointAsSeparator) {
  // The settings are shared by the whole program, so they are copied here and put back in the last
  // line. Use EXPECT in between: a failing ASSERT would leave the test before that line and hand
  // its separator to the tests that follow.
  TFormatSettings saved = FormatSettings();
  FormatSettings().DecimalSeparator = '.';
  struct Case {
    const char* text;
    bool valid;
  } cases[] = {{"12.5", true},
               {"-12.5", true},
               {"1-2", false},
               {"1.2.3", false},
               {" 7 ", true},
               {"", false},
               {"1e5", false},
               {"1,5", false},
               {"+1", false},
               {"1 000", false},
               {"1.7E308", false},
               {".5", true},
               {"5.", true},
               {"--1", false},
               // Texts the walk lets through that hold no number: answered, never raised.
               {"-", false},
               {".", false},
               {"-.", false}};
  for (const auto& c : cases) EXPECT_EQ(IsValidFloatText(c.text), c.valid) << '"' << c.text << '"';
  // Larger than a double can hold.
  EXPECT_FALSE(IsValidFloatText("2" + AnsiString(309, '0')));
  // 1 with 300 zeros is 1e300 and fits below the limit of about 1.8e308; 2 with 309 zeros is 2e309
  // and does not. The length of a text is thus no reason to refuse it.
  EXPECT_TRUE(IsValidFloatText("1" + AnsiString(300, '0')));
  // The separator is read at each call, so the two answers swap as soon as it changes.
  FormatSettings().DecimalSeparator = ',';
  EXPECT_TRUE(IsValidFloatText("1,5"));
  EXPECT_FALSE(IsValidFloatText("1.5"));
  FormatSettings() = saved;
}

// Pins the ends and a few fixed positions of the tables, so that an entry added or lost in front
// of them shows up.
TEST(ExtEditConsts, ColourNameTables) {
  EXPECT_STREQ(cxSystemColorNames.front(), "clBlack");
  EXPECT_STREQ(cxSystemColorNames[29], "clDefault");
  EXPECT_STREQ(cxSystemColorNames.back(), "clWindowText");
  EXPECT_STREQ(cxBasicColorNames[3], "White");
  EXPECT_STREQ(cxWebColorNames.front(), "AliceBlue");
  EXPECT_STREQ(cxWebColorNames.back(), "YellowGreen");
  EXPECT_STREQ(cxWebColorNamesByHue.front(), "LightPink");
  EXPECT_STREQ(cxWebColorNamesByHue.back(), "Black");
  // Alphabetical, and the by-hue table holds the same names.
  for (size_t i = 1; i < cxWebColorNames.size(); ++i)
    EXPECT_LT(std::strcmp(cxWebColorNames[i - 1], cxWebColorNames[i]), 0) << cxWebColorNames[i];
  for (const char* name : cxWebColorNamesByHue) {
    // Counts the matches: 0 means that a name is spelt differently in the two tables, more than 1
    // that it is repeated. The comparison is sensitive to case.
    int found = 0;
    for (const char* other : cxWebColorNames) found += std::strcmp(name, other) == 0;
    EXPECT_EQ(found, 1) << name;
  }
  // Only one grey is spelt with e.
  int greys = 0;
  for (const char* name : cxWebColorNames) greys += std::strstr(name, "Grey") != nullptr;
  EXPECT_EQ(greys, 1);
}

}  // namespace
