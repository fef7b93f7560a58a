// Format, float and currency text, and the parsing of floats.
#include "platform/core/sysutils.h"
#include "tests/support/errors.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

namespace {

using testsupport::ConvertErrorOf;

// Restores the locale a test changes.
class SysUtilsLocaleTest : public ::testing::Test {
 protected:
  // The test framework calls this after the test body even when an assertion has failed, so a
  // changed separator or currency layout does not reach later tests, whose expected texts assume
  // the default settings.
  void TearDown() override { FormatSettings() = saved_; }
  // Copied by value while the fixture is built, before the test body runs, so it keeps the
  // settings as they were. FormatSettings() itself hands out a reference to the live ones.
  TFormatSettings saved_ = FormatSettings();
};

const AnsiString kYuan = "￥";

}  // namespace

// Width counts the whole text and pads with blanks; precision counts digits without the sign and
// pads with zeros. So -42 under %.5d gives -00042, and 42 under %8.5d gives three blanks and
// 00042. A width too small cuts nothing: 12345 under %1d stays whole.
TEST(SysUtilsFormat, IntegerSpecifiers) {
  struct {
    const char* fmt;
    // The C++ type of the argument matters as well as its value: -1 as an int gives eight hex
    // digits, as a long long sixteen.
    TVarRec arg;
    const char* expected;
  } cases[] = {
      {"%d", 42, "42"},         {"%d", -42, "-42"},      {"%5d|", 42, "   42|"},
      {"%-5d|", 42, "42   |"},  {"%.5d", -42, "-00042"}, {"%8.5d", 42, "   00042"},
      {"%1d", 12345, "12345"},  {"%D", 7, "7"},          {"%d", 9000000000LL, "9000000000"},
      {"%u", -1, "4294967295"}, {"%u", 5u, "5"},         {"%x", 255, "FF"},
      {"%.4x", 255, "00FF"},    {"%X", -1, "FFFFFFFF"},  {"%x", static_cast<long long>(-1), "FFFFFFFFFFFFFFFF"},
  };
  for (const auto& c : cases) EXPECT_EQ(Format(c.fmt, {c.arg}), c.expected) << c.fmt;
}

// For text the precision is a maximum that cuts (abc under %.2s gives ab), while the width is a
// minimum that pads on the left, or on the right after a minus sign.
TEST(SysUtilsFormat, StringSpecifiers) {
  EXPECT_EQ(Format("[%s]", {"abc"}), "[abc]");
  EXPECT_EQ(Format("[%.2s]", {"abc"}), "[ab]");
  EXPECT_EQ(Format("[%5s]", {"ab"}), "[   ab]");
  EXPECT_EQ(Format("[%-5s]", {"ab"}), "[ab   ]");
  EXPECT_EQ(Format("[%s]", {'c'}), "[c]");
  EXPECT_EQ(Format("[%s]", {AnsiString("中文")}), "[中文]");
  // Wide text is converted to the system's code page.
  EXPECT_EQ(Format("%s", {WideString(u"中文")}), "中文");
  EXPECT_EQ(Format("%s", {u'中'}), "中");
  // A doubled percent sign takes no argument, so an empty list is enough.
  EXPECT_EQ(Format("100%%", {}), "100%");
  // A double-byte character in the format is copied whole.
  EXPECT_EQ(Format("中%s文", {"-"}), "中-文");
}

// Indexes count from zero, and an index also moves the position from which later specifiers go on:
// after %1:s a plain %s takes argument 2, hence "b c" and not "b a".
TEST(SysUtilsFormat, IndexesAndStars) {
  EXPECT_EQ(Format("%1:s %0:s", {"a", "b"}), "b a");
  EXPECT_EQ(Format("%1:s %s", {"a", "b", "c"}), "b c");
  EXPECT_EQ(Format("%0:s%0:s", {"ab"}), "abab");
  // A star takes its number from the argument list, ahead of the value it applies to: 5 is the
  // width and 42 the value.
  EXPECT_EQ(Format("%*d", {5, 42}), "   42");
  EXPECT_EQ(Format("%-*d|", {4, 7}), "7   |");
  EXPECT_EQ(Format("%.*f", {3, 2.0}), "2.000");
  // With two stars the width comes first, then the precision: 7 and 1 turn 3.14159 into 3.1 behind
  // four blanks.
  EXPECT_EQ(Format("%*.*f", {7, 1, 3.14159}), "    3.1");
}

TEST(SysUtilsFormat, FloatSpecifiers) {
  struct {
    const char* fmt;
    TVarRec arg;
    const char* expected;
  } cases[] = {
      {"%e", 1000.0, "1.00000000000000E+003"},
      {"%.3e", 1234.5, "1.23E+003"},
      {"%.4e", -0.000123456, "-1.235E-004"},
      {"%f", 3.14159, "3.14"},
      {"%.0f", 2.5, "3"},
      {"%.3f", -2.0, "-2.000"},
      {"%f", 1e20, "1E20"},  // more integer digits than a float holds
      {"%g", 0.5, "0.5"},
      {"%g", 1234567.0, "1234567"},
      {"%.3g", 1234567.0, "1.23E006"},
      {"%g", 1e-10, "1E-010"},
      {"%n", 1234567.891, "1,234,567.89"},
      {"%.0n", -1234.5, "-1,235"},
      {"%m", 1234.5, "￥1,234.50"},
      {"%m", -5.0, "￥-5.00"},
      {"%.1m", 0.25, "￥0.3"},
      {"%f", Currency(12.3456), "12.35"},
      {"%m", Currency(-1234.5), "￥-1,234.50"},
      {"%e", Currency(1000), "1.00000000000000E+003"},
      {"%10.2f|", 3.14159, "      3.14|"},
  };
  for (const auto& c : cases) EXPECT_EQ(Format(c.fmt, {c.arg}), c.expected) << c.fmt;
}

// Arguments are not converted to suit the specifier: an integer is refused by %f and a float by
// %d. An unknown letter, an unfinished specifier or too few arguments end in the same error. %2:d
// fails with two arguments because index 2 means the third.
TEST(SysUtilsFormat, BadSpecifierOrArgumentRaisesWithTheWholeFormat) {
  struct {
    const char* fmt;
    // A vector, because the rows need zero, one or two arguments.
    std::vector<TVarRec> args;
  } cases[] = {
      {"%d", {"x"}},
      {"%d", {1.5}},
      {"%d", {true}},
      {"%d", {'c'}},
      {"%x", {2.0}},
      {"%s", {1}},
      {"%s", {2.5}},
      {"%f", {1}},
      {"%e", {"1"}},
      {"%p", {1}},
      {"a%qb", {1}},
      {"%d %d", {1}},
      {"%", {}},
      {"%5", {1}},
      {"%2:d", {1, 2}},
      {"%*d", {"x", 1}},
      // widths and precisions that would fill gigabytes
      {"%2000000000d", {1}},
      {"%.2000000000d", {1}},
      {"%*s", {1 << 30, "x"}},
      {"%.99999999f", {1.5}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ConvertErrorOf([&] { Format(c.fmt, c.args); }),
              AnsiString("Format '") + c.fmt + "' invalid or incompatible with argument")
        << c.fmt;
}

TEST(SysUtilsFormat, WidthsUpToTheBoundStillPad) {
  // One digit behind 65534 blanks; the size is compared rather than the text.
  EXPECT_EQ(Format("%65535d", {7}).size(), 65535u);
  // A precision beyond the end of the text leaves it whole and adds no padding.
  EXPECT_EQ(Format("%.65535s", {"ab"}), "ab");
}

TEST(SysUtilsFormat, PointerIsFullWidthHex) {
  const void* p = reinterpret_cast<const void*>(static_cast<uintptr_t>(0xABC));
  // Two hex digits for each byte of a pointer, less the three that ABC takes: thirteen zeros where
  // pointers have eight bytes, five where they have four.
  EXPECT_EQ(Format("%p", {p}), AnsiString(sizeof(void*) * 2 - 3, '0') + "ABC");
}

// ---------------------------------------------------------------------------------

TEST(SysUtilsFloat, FloatToStrGeneralForm) {
  // The text holds up to fifteen significant digits, which hides the binary error in 0.1 + 0.2. A
  // value with more than fifteen integer digits, or below 0.0001, goes to exponent form. Rounding
  // comes before that choice: 9.9999999999999999e-5 first becomes 0.0001 and so stays plain.
  struct {
    long double v;
    const char* expected;
  } cases[] = {
      {0, "0"},
      {0.1, "0.1"},
      {0.1 + 0.2, "0.3"},
      {1.0 / 3, "0.333333333333333"},
      {2.0 / 3, "0.666666666666667"},
      {-1.5, "-1.5"},
      {100, "100"},
      {999999999999999.0, "999999999999999"},
      {1e15, "1E15"},
      {123456789012345678.0L, "1.23456789012346E17"},
      {0.0001, "0.0001"},
      {0.00001, "1E-5"},
      {-1.25e-10, "-1.25E-10"},
      {1.005, "1.005"},
      {9.9999999999999999e-5L, "0.0001"},
      {INFINITY, "INF"},
      {-INFINITY, "-INF"},
      {NAN, "NAN"},
  };
  for (const auto& c : cases) EXPECT_EQ(FloatToStr(c.v), c.expected) << static_cast<double>(c.v);
}

TEST(SysUtilsFloat, FloatToStrFFormats) {
  struct {
    long double v;
    TFloatFormat f;
    // The precision is the number of significant digits. The second number is the count of
    // decimals for ffFixed, ffNumber and ffCurrency, but the least number of exponent digits for
    // ffExponent: 1234.5 with 4 and 2 gives 1.235E+03.
    int precision, digits;
    const char* expected;
  } cases[] = {
      {1234.5678, ffFixed, 15, 2, "1234.57"},
      {1234.5678, ffNumber, 15, 2, "1,234.57"},
      {1234567.5, ffNumber, 15, 0, "1,234,568"},
      {1234.5678, ffCurrency, 15, 2, "￥1,234.57"},
      {-1234.5678, ffCurrency, 15, 2, "￥-1,234.57"},
      {1000, ffExponent, 15, 3, "1.00000000000000E+003"},
      {1234.5, ffExponent, 4, 2, "1.235E+03"},
      {-0.000123, ffExponent, 3, 0, "-1.23E-4"},
      {0, ffExponent, 3, 2, "0.00E+00"},
      {0.5, ffFixed, 15, 0, "1"},
      {2.5, ffFixed, 15, 0, "3"},
      {0.125, ffFixed, 15, 2, "0.13"},
      {2.675, ffFixed, 15, 2, "2.67"},     // just below the half in binary
      {123.456, ffFixed, 4, 2, "123.50"},  // the precision rounds first
      {-0.004, ffFixed, 15, 2, "0.00"},    // no sign on a value shown as zero
      {1e20, ffFixed, 15, 2, "1E20"},      // more integer digits than the precision
      {0.000001234, ffGeneral, 3, 0, "1.23E-6"},
      {12345, ffGeneral, 3, 0, "1.23E4"},
      {123, ffGeneral, 3, 0, "123"},
      {5.0, ffGeneral, 2, 0, "5"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FloatToStrF(c.v, c.f, c.precision, c.digits), c.expected)
        << static_cast<double>(c.v) << " " << c.f << " " << c.precision << " " << c.digits;
}

TEST_F(SysUtilsLocaleTest, CurrencyPlacementFollowsTheLocale) {
  // A reference to the live settings, so a write through it changes what the next FloatToStrF
  // returns.
  TFormatSettings& fs = FormatSettings();
  fs.CurrencyString = "$";
  // The position in the array is the CurrencyFormat value that gives the text.
  const char* positive[] = {"$1.50", "1.50$", "$ 1.50", "1.50 $"};
  for (int f = 0; f < 4; ++f) {
    fs.CurrencyFormat = static_cast<Byte>(f);
    EXPECT_EQ(FloatToStrF(1.5, ffCurrency, 15, 2), positive[f]) << f;
  }
  // Likewise indexed by NegCurrFormat. Layouts 0, 4, 14 and 15 show the loss by parentheses, the
  // others by a minus sign.
  const char* negative[] = {"($1.50)", "-$1.50",  "$-1.50",  "$1.50-",  "(1.50$)", "-1.50$",  "1.50-$",   "1.50$-",
                            "-1.50 $", "-$ 1.50", "1.50 $-", "$ 1.50-", "$ -1.50", "1.50- $", "($ 1.50)", "(1.50 $)"};
  for (int f = 0; f < 16; ++f) {
    fs.NegCurrFormat = static_cast<Byte>(f);
    EXPECT_EQ(FloatToStrF(-1.5, ffCurrency, 15, 2), negative[f]) << f;
  }
}

TEST_F(SysUtilsLocaleTest, SeparatorsFollowTheLocale) {
  FormatSettings().DecimalSeparator = ',';
  FormatSettings().ThousandSeparator = '.';
  EXPECT_EQ(FloatToStr(1.5), "1,5");
  EXPECT_EQ(FloatToStrF(1234.5, ffNumber, 15, 1), "1.234,5");
  // The pattern keeps its own point and comma whatever the locale; the settings decide which
  // characters are written in their place.
  EXPECT_EQ(FormatFloat("#,##0.00", 1234.5), "1.234,50");
  EXPECT_EQ(Format("%n", {1234.5}), "1.234,50");
  EXPECT_DOUBLE_EQ(static_cast<double>(StrToFloat("1,5")), 1.5);
  // The point is now the thousands separator, yet it is refused in input rather than skipped.
  EXPECT_EQ(ConvertErrorOf([] { StrToFloat("1.5"); }), "'1.5' is not a valid floating point value");
}

// A 0 in the pattern forces a digit and a # shows one where it is needed: 7 under 000 is 007,
// while 0 under #,### is empty. Sections parted by semicolons serve positive, negative and zero
// values. A negative section writes its own sign, so -5 under 0.00;(0.00) is (5.00), with no minus
// added.
TEST(SysUtilsFloat, FormatFloatPatterns) {
  struct {
    const char* fmt;
    long double v;
    const char* expected;
  } cases[] = {
      {"0.00", 1234.567, "1234.57"},
      {"#,##0.00", 1234567.891, "1,234,567.89"},
      {"#,##0.00", -1234.5, "-1,234.50"},
      {"#,##0", 0, "0"},
      {"#,###", 0, ""},
      {"#.##", 0.5, ".5"},
      {"0.##", 1, "1"},
      {"0.0#", 1.5, "1.5"},
      {"0.0#", 1.257, "1.26"},
      {"000", 7, "007"},
      {"0", 2.5, "3"},
      {"0", -2.5, "-3"},
      {"0.00", 0.125, "0.13"},
      {"0.00", -0.001, "0.00"},
      {"0", 1e20, "100000000000000000000"},
      {"000-0000", 1234567, "123-4567"},
      {"0.00E+00", 1234, "1.23E+03"},
      {"0.0E-0", 0.00123, "1.2E-3"},
      {"0.0e+000", 1234, "1.2e+003"},
      {"00.0E+0", 1234, "12.3E+2"},
      {"0.00E+00", 0, "0.00E+00"},
      {"'$'#,##0.00", 1234.5, "$1,234.50"},
      {"\"#\"0", 5, "#5"},
      {"#,##0 元", 12345, "12,345 元"},
      {"SUM=0.00;SUM=-0.00", -3.5, "SUM=-3.50"},
      {"0.00;(0.00)", -5, "(5.00)"},
      {"0.00;(0.00);'zero'", 0, "zero"},
      {"0.00;(0.00);'zero'", 0.001, "zero"},  // shown as zero by the first section
      {"0.00;;'zero'", -5, "-5.00"},          // an empty section falls back to the first
      {"0;-0;", 0, "0"},
      {"", 1.5, "1.5"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FormatFloat(c.fmt, c.v), c.expected) << c.fmt << " " << static_cast<double>(c.v);
}

TEST(SysUtilsFloat, CurrencyText) {
  EXPECT_EQ(CurrToStr(Currency(1.5)), "1.5");
  EXPECT_EQ(CurrToStr(Currency::FromRaw(-1)), "-0.0001");
  // All nineteen digits must come out, more than a double can carry, so the text has to be made
  // from the raw integer.
  EXPECT_EQ(CurrToStr(Currency::FromRaw(INT64_MAX)), "922337203685477.5807");
  EXPECT_EQ(CurrToStrF(Currency(1234.5), ffCurrency, 2), "￥1,234.50");
  // Text output rounds a half away from zero, 1234.5 to 1235, unlike StrToCurr, which rounds to
  // even.
  EXPECT_EQ(CurrToStrF(Currency(1234.5), ffFixed, 0), "1235");
  EXPECT_EQ(CurrToStrF(Currency::FromRaw(125), ffFixed, 2), "0.01");  // 0.0125 half up
  EXPECT_EQ(FormatCurr("#,##0.00", Currency(1.005)), "1.01");
  EXPECT_EQ(FormatCurr("0.00;(0.00)", Currency(-2)), "(2.00)");
}

// Blanks around the number are accepted, blanks inside are not. One side of the point may be empty
// but not both, and an exponent needs digits. INF and NAN are refused although FloatToStr writes
// them.
TEST(SysUtilsFloat, StrToFloat) {
  struct {
    const char* text;
    long double v;
  } cases[] = {{"1.5", 1.5L},    {" 1.5 ", 1.5L},   {"-.5", -0.5L},  {"5.", 5.0L},  {"+2", 2.0L},
               {"1e3", 1000.0L}, {"1E+3", 1000.0L}, {"25E-1", 2.5L}, {"0.1", 0.1L}, {"007", 7.0L}};
  // Compared exactly, so 0.1 has to be parsed to the full accuracy of a long double.
  for (const auto& c : cases) EXPECT_EQ(StrToFloat(c.text), c.v) << c.text;

  for (const char* bad :
       {"", " ", ".", "+", "-", "1,5", "1e", "1e+", "abc", "1.5x", "1 5", "INF", "NAN", "1e5000", "$10", "0x10"})
    EXPECT_EQ(ConvertErrorOf([&] { StrToFloat(bad); }), AnsiString("'") + bad + "' is not a valid floating point value")
        << bad;

  EXPECT_EQ(StrToFloatDef("x", 2.5L), 2.5L);
  double d = 0;
  EXPECT_FALSE(TryStrToFloat("1e400", d));  // fits the 80-bit float, not a double
  long double ld = 0;
  EXPECT_TRUE(TryStrToFloat("1e400", ld));
  EXPECT_TRUE(TextToFloat("-1.25E2", ld));
  EXPECT_EQ(ld, -125.0L);
}

TEST(SysUtilsFloat, StrToCurr) {
  // The raw value counts ten-thousandths: 1.23456 is 12345.6 of them, rounded to 12346.
  EXPECT_EQ(StrToCurr("1.23456").Raw(), 12346);
  EXPECT_EQ(StrToCurr("-0.00005").Raw(), 0);  // a half rounds to even
  EXPECT_EQ(StrToCurr("0.00015").Raw(), 2);
  EXPECT_EQ(ConvertErrorOf([] { StrToCurr("1,5"); }), "'1,5' is not a valid floating point value");
  Currency c;
  // Beyond the largest currency value, about 9.2E14; the Try form reports this by its result
  // instead of raising.
  EXPECT_FALSE(TryStrToCurr("1e20", c));
}
