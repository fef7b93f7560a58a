// Text, integer, boolean and arithmetic routines of the run-time library.
#include "platform/core/sysutils.h"
#include "tests/support/errors.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

using testsupport::ConvertErrorOf;

// Double-byte characters whose trail byte is an ASCII letter or a backslash.
const AnsiString kTrailLowerA = "乤";     // 81 61
const AnsiString kTrailUpperA = "丄";     // 81 41
const AnsiString kTrailBackslash = "乗";  // 81 5C

}  // namespace

TEST(SysUtilsText, SourceCharactersAreTheExpectedGbkBytes) {
  // The DBCS cases below rely on these bytes.
  EXPECT_EQ(kTrailLowerA,
            "\x81"
            "a");
  EXPECT_EQ(kTrailUpperA,
            "\x81"
            "A");
  // The backslash can follow the escape directly because it is not a hex digit. In the two
  // literals above, 'a' and 'A' would be read as further digits of \x81, so each sits in a literal
  // of its own.
  EXPECT_EQ(kTrailBackslash, "\x81\\");
  EXPECT_EQ(AnsiString("中"), "\xD6\xD0");
}

TEST(SysUtilsText, TrimRemovesEveryByteUpToBlank) {
  // The lengths are given explicitly because the last piece begins with a NUL byte, where a
  // terminator-based length would be zero. The result is 9 bytes: three blanks, "a b" and three
  // blanks.
  const AnsiString s = AnsiString(" \t\x01", 3) + AnsiString("a b", 3) + AnsiString("\0\r\n", 3);
  EXPECT_EQ(Trim(s), "a b");
  // Six bytes remain: the three of the text plus NUL, CR and LF, so the blank inside "a b" and the
  // whole tail survive.
  EXPECT_EQ(TrimLeft(s), AnsiString("a b\0\r\n", 6));
  EXPECT_EQ(TrimRight(s), AnsiString(" \t\x01"
                                     "a b",
                                     6));
  EXPECT_EQ(Trim(AnsiString("  ")), "");
  // Bytes above 0x7F are text, not blanks.
  EXPECT_EQ(Trim(AnsiString(" 中 ")), "中");
  EXPECT_EQ(Trim(WideString(u"\t 全部 \n")), u"全部");
}

TEST(SysUtilsText, PlainCaseMappingTouchesAsciiLettersOnly) {
  // The characters around the letters are the neighbours of the ranges: '`' and '{' enclose a..z,
  // '@' and '[' enclose A..Z. A range check that is off by one would change one of them.
  EXPECT_EQ(UpperCase("abz{`@AZ"), "ABZ{`@AZ");
  EXPECT_EQ(LowerCase("ABZ[@`az"), "abz[@`az");
  // Byte-wise: it does not know double-byte characters.
  EXPECT_EQ(UpperCase(kTrailLowerA),
            "\x81"
            "A");
}

TEST(SysUtilsText, AnsiCaseMappingLeavesTrailBytesAlone) {
  // The constant ends in byte 61, the same value as the 'a' that follows it. Only the second one
  // may become 'A', so the mapping has to walk from the start of the string and step over lead and
  // trail byte together.
  EXPECT_EQ(AnsiUpperCase(kTrailLowerA + "ab中"), kTrailLowerA + "AB中");
  EXPECT_EQ(AnsiLowerCase(kTrailUpperA + "AB中"), kTrailUpperA + "ab中");
  // A lead byte at the very end has no trail and is left as it is.
  EXPECT_EQ(AnsiUpperCase("a\x81"), "A\x81");
  // The wide mapping reaches beyond ASCII: the full-width letter U+FF41 becomes U+FF21.
  EXPECT_EQ(WideUpperCase(u"abc中ａ"), u"ABC中Ａ");
  EXPECT_EQ(WideLowerCase(u"ABC中Ａ"), u"abc中ａ");
}

TEST(SysUtilsText, OrdinalComparisons) {
  EXPECT_LT(CompareStr("a", "b"), 0);
  // The order is that of the byte values, not of the alphabet: 'B' is 42 hex and 'a' is 61 hex.
  EXPECT_LT(CompareStr("B", "a"), 0);
  // When one string is a prefix of the other, the shorter one sorts first.
  EXPECT_LT(CompareStr("ab", "abc"), 0);
  EXPECT_EQ(CompareStr("中", "中"), 0);
  EXPECT_EQ(CompareText("abc", "ABC"), 0);
  EXPECT_LT(CompareText("abc", "ABD"), 0);
  // Folding goes to upper case, so '_' sorts after the letters.
  EXPECT_GT(CompareText("_", "a"), 0);
  EXPECT_TRUE(SameText("Hello", "hELLO"));
  EXPECT_FALSE(SameText("a", "ab"));
}

TEST(SysUtilsText, LocaleComparisons) {
  EXPECT_LT(AnsiCompareStr("a", "A"), 0);  // lower before upper
  EXPECT_LT(AnsiCompareStr("A", "b"), 0);  // case only breaks ties
  // Case is looked at only if the letters are otherwise equal. Here 'b' against 'a' in second
  // place decides, although the lower-case 'a' in front would have put "ab" first.
  EXPECT_GT(AnsiCompareStr("ab", "Aa"), 0);
  EXPECT_EQ(AnsiCompareText("abc", "ABC"), 0);
  EXPECT_LT(AnsiCompareText("abc", "ABD"), 0);
  // Digits come before Latin letters, and Latin letters before Chinese characters, which are
  // ordered among themselves by pronunciation.
  EXPECT_LT(AnsiCompareStr("1", "a"), 0);
  EXPECT_LT(AnsiCompareStr("z", "啊"), 0);
  EXPECT_LT(AnsiCompareStr("啊", "不"), 0);  // a before bu
  EXPECT_LT(AnsiCompareStr("ab", "abc"), 0);
  EXPECT_TRUE(AnsiSameText("Abc中", "aBC中"));
  EXPECT_FALSE(AnsiSameStr("Abc", "abc"));
  EXPECT_LT(WideCompareStr(u"a", u"A"), 0);
  EXPECT_EQ(WideCompareText(u"a中", u"A中"), 0);
}

TEST(SysUtilsText, PositionsAreOneBased) {
  EXPECT_EQ(Pos("b", "abcb"), 2);
  // Since positions start at 1, 0 is free to mean "not found"; callers must test for it before
  // using the result as an index.
  EXPECT_EQ(Pos("x", "abc"), 0);
  // An empty pattern counts as not found, rather than matching at position 1.
  EXPECT_EQ(Pos("", "abc"), 0);
  // The search starts at 3 and so passes over the 'b' at 2, but the result is still counted from
  // the start of the string.
  EXPECT_EQ(PosEx("b", "abcb", 3), 4);
  // A start outside 1 to the length finds nothing; it is not moved into range. Both 0 and 5 lie
  // outside a string of four bytes.
  EXPECT_EQ(PosEx("b", "abcb", 0), 0);
  EXPECT_EQ(PosEx("b", "abcb", 5), 0);
  EXPECT_EQ(Pos(WideString(u"中"), WideString(u"a中")), 2);
}

TEST(SysUtilsText, AnsiPosNeverMatchesOnATrailByte) {
  const AnsiString s = kTrailLowerA + "a";
  // The bytes of s are 81 61 61. A plain byte search stops at the trail byte in position 2, while
  // AnsiPos steps over the pair and finds the real letter at 3.
  EXPECT_EQ(Pos("a", s), 2);
  EXPECT_EQ(AnsiPos("a", s), 3);
  EXPECT_EQ(AnsiPos("中", "a中"), 2);
  EXPECT_EQ(AnsiPos("x", s), 0);
}

TEST(SysUtilsText, CopyDeleteInsertClampLikeTheFramework) {
  // An index below 1 is raised to 1 without shortening the count, so (-5, 2) still yields two
  // characters. A count past the end is cut to what is left, and the INT_MAX row would overflow if
  // index and count were simply added as ints.
  struct {
    int index, count;
    const char* expected;
  } copies[] = {{1, 2, "ab"}, {0, 2, "ab"}, {-5, 2, "ab"}, {2, 100, "bc"}, {2, INT_MAX, "bc"},
                {4, 1, ""},   {3, 1, "c"},  {2, 0, ""},    {2, -1, ""}};
  for (const auto& c : copies) EXPECT_EQ(Copy("abc", c.index, c.count), c.expected) << c.index << "," << c.count;
  EXPECT_EQ(Copy(WideString(u"中文字"), 2, 5), u"文字");

  // Unlike Copy, Delete does not clamp the index: 0 or 5 on a string of four leaves it unchanged.
  // Only a count that is too large is cut, so (3, 100) removes "cd".
  struct {
    int index, count;
    const char* expected;
  } deletes[] = {{2, 2, "ad"}, {0, 1, "abcd"}, {5, 1, "abcd"}, {3, 100, "ab"}, {2, -1, "abcd"}};
  for (const auto& d : deletes) {
    // Delete edits its argument in place, so each row needs a fresh string.
    AnsiString s = "abcd";
    Delete(s, d.index, d.count);
    EXPECT_EQ(s, d.expected) << d.index << "," << d.count;
  }

  // Insert clamps the index at both ends. Index 0 inserts at the front, and 4, one past the last
  // character of "abc", already appends, as does 10.
  struct {
    int index;
    const char* expected;
  } inserts[] = {{1, "Xabc"}, {0, "Xabc"}, {2, "aXbc"}, {4, "abcX"}, {10, "abcX"}};
  for (const auto& in : inserts) {
    AnsiString s = "abc";
    Insert("X", s, in.index);
    EXPECT_EQ(s, in.expected) << in.index;
  }
}

TEST(SysUtilsText, StringReplace) {
  EXPECT_EQ(StringReplace("aXbXc", "X", "--", {}), "a--bXc");
  EXPECT_EQ(StringReplace("aXbXc", "X", "--", {rfReplaceAll}), "a--b--c");
  // Both spellings are found, and an empty replacement simply removes them.
  EXPECT_EQ(StringReplace("aXbxc", "x", "", {rfReplaceAll, rfIgnoreCase}), "abc");
  // The scan goes left to right and resumes behind each match. The first two letters become "b"
  // and the single 'a' left over no longer matches.
  EXPECT_EQ(StringReplace("aaa", "aa", "b", {rfReplaceAll}), "ba");
  // An empty pattern returns the text unchanged, which also keeps a replace-all from matching
  // without ever advancing.
  EXPECT_EQ(StringReplace("abc", "", "x", {rfReplaceAll}), "abc");
  // The trail byte of a double-byte character is not an 'a'.
  EXPECT_EQ(StringReplace(kTrailLowerA + "a", "a", "b", {rfReplaceAll}), kTrailLowerA + "b");
  // The bytes are 81 61 41. Ignoring case must not make the trail byte 61 a match; only the final
  // 'A' is replaced.
  EXPECT_EQ(StringReplace(kTrailLowerA + "A", "a", "b", {rfReplaceAll, rfIgnoreCase}), kTrailLowerA + "b");
  EXPECT_EQ(StringReplace("中文中", "中", "英", {rfReplaceAll}), "英文英");
}

TEST(SysUtilsText, Quoting) {
  EXPECT_EQ(QuotedStr("it's"), "'it''s'");
  EXPECT_EQ(QuotedStr(""), "''");
  EXPECT_EQ(AnsiQuotedStr("say \"hi\"", '"'), "\"say \"\"hi\"\"\"");
  // A trail byte equal to the quote is not doubled.
  EXPECT_EQ(AnsiQuotedStr(kTrailBackslash, '\\'), "\\" + kTrailBackslash + "\\");

  EXPECT_EQ(AnsiDequotedStr("'it''s'", '\''), "it's");
  // Text that does not begin with the quote character is returned as it is.
  EXPECT_EQ(AnsiDequotedStr("abc", '\''), "abc");
  // Reading ends at the first quote that is not doubled, and whatever follows it is dropped.
  EXPECT_EQ(AnsiDequotedStr("'a'bc", '\''), "a");
  // With no closing quote the text runs to the end of the input.
  EXPECT_EQ(AnsiDequotedStr("'abc", '\''), "abc");
  EXPECT_EQ(AnsiDequotedStr("''", '\''), "");
  // The trail byte 5C equals the quote, so taking it for the closing one would cut the character
  // in half.
  EXPECT_EQ(AnsiDequotedStr("\\" + kTrailBackslash + "\\", '\\'), kTrailBackslash);
}

TEST(SysUtilsText, DelimitersSkipTrailBytes) {
  const AnsiString s = "a\\" + kTrailBackslash;  // a \ <lead> <trail '\'>
  // The last byte, in position 4, is also 5C but belongs to the double-byte character, so the
  // search goes back to the separator in position 2.
  EXPECT_EQ(LastDelimiter("\\", s), 2);
  EXPECT_TRUE(IsDelimiter("\\", s, 2));
  EXPECT_FALSE(IsDelimiter("\\", s, 4));
  // Positions outside 1 to 4 are answered with false and not treated as errors.
  EXPECT_FALSE(IsDelimiter("\\", s, 0));
  EXPECT_FALSE(IsDelimiter("\\", s, 5));
  // The first argument is a set of characters, not a substring: the last of either '.' or '/' is
  // the dot in position 7.
  EXPECT_EQ(LastDelimiter("./", "/a.b/c.txt"), 7);
  EXPECT_EQ(LastDelimiter("x", "abc"), 0);
}

TEST(SysUtilsText, AdjustLineBreaks) {
  EXPECT_EQ(AdjustLineBreaks("a\rb\nc\r\nd"), "a\r\nb\r\nc\r\nd");
  // Only CR followed by LF is one break. In the reverse order each byte is a break of its own,
  // which gives two.
  EXPECT_EQ(AdjustLineBreaks("\n\r"), "\r\n\r\n");
  // Text that already has CR LF pairs comes back unchanged, so the routine can be applied
  // repeatedly.
  EXPECT_EQ(AdjustLineBreaks("\r\n\r\n"), "\r\n\r\n");
  EXPECT_EQ(AdjustLineBreaks("中\n"), "中\r\n");
}

TEST(SysUtilsText, SmallHelpers) {
  EXPECT_EQ(StringOfChar('-', 3), "---");
  EXPECT_EQ(StringOfChar('-', -1), "");
  EXPECT_EQ(DupeString("ab", 3), "ababab");
  EXPECT_EQ(DupeString("ab", 0), "");
  EXPECT_EQ(UpCase('q'), 'Q');
  EXPECT_EQ(UpCase('1'), '1');
  for (const char* ok : {"a", "_", "_a1", "Abc_9"}) EXPECT_TRUE(IsValidIdent(ok)) << ok;
  // An identifier needs a letter or underscore first and then letters, digits or underscores, all
  // of them ASCII.
  for (const char* bad : {"", "1a", "a b", "a.b", "a-b", "中"}) EXPECT_FALSE(IsValidIdent(bad)) << bad;
}

// ---------------------------------------------------------------------------------

TEST(SysUtilsNumbers, IntToStrAndHex) {
  EXPECT_EQ(IntToStr(0), "0");
  EXPECT_EQ(IntToStr(-123), "-123");
  // The smallest value has no positive counterpart in 64 bits, so it cannot be formatted by
  // negating it first.
  EXPECT_EQ(IntToStr(INT64_MIN), "-9223372036854775808");
  // The second argument is a minimum number of digits. It pads 255 to "00FF" but does not cut
  // 1ABCD down to two.
  EXPECT_EQ(IntToHex(255, 4), "00FF");
  EXPECT_EQ(IntToHex(0x1ABCD, 2), "1ABCD");
  EXPECT_EQ(IntToHex(0, 0), "0");
  // The argument is widened to 64 bits before it is formatted, so -1 has sixteen digits.
  EXPECT_EQ(IntToHex(-1, 1), "FFFFFFFFFFFFFFFF");
}

TEST(SysUtilsNumbers, StrToIntAcceptsTheFrameworkForms) {
  // Hexadecimal takes either prefix, and a sign applies to the finished number, so "-$10" is -16.
  // Hex digits may fill all 32 bits, which makes "$FFFFFFFF" equal to -1, whereas decimal text
  // must fit the signed range.
  struct {
    const char* text;
    int value;
  } cases[] = {{"0", 0},
               {"42", 42},
               {"  42", 42},
               {"+7", 7},
               {"-7", -7},
               {"$FF", 255},
               {"$ff", 255},
               {"0x1f", 31},
               {"0X1F", 31},
               {"-$10", -16},
               {"007", 7},
               {"2147483647", INT_MAX},
               {"-2147483648", INT_MIN},
               {"$7FFFFFFF", INT_MAX},
               {"$FFFFFFFF", -1},
               {"$80000000", INT_MIN}};
  for (const auto& c : cases) {
    EXPECT_EQ(StrToInt(c.text), c.value) << c.text;
    int v = 0;
    EXPECT_TRUE(TryStrToInt(c.text, v)) << c.text;
  }
}

TEST(SysUtilsNumbers, InvalidIntegersRaiseWithTheOriginalText) {
  // Leading blanks are accepted but trailing ones are not, and a prefix or sign needs digits after
  // it. The decimal limits are missed by exactly one, and "$100000000" needs a 33rd bit.
  for (const char* bad : {"", " ", "abc", "1.5", "12 ", "1a", "$", "0x", "$G", "+", "- 1", "2147483648", "-2147483649",
                          "$100000000", "99999999999999999999"}) {
    EXPECT_EQ(ConvertErrorOf([&] { StrToInt(bad); }), AnsiString("'") + bad + "' is not a valid integer value") << bad;
    EXPECT_EQ(StrToIntDef(bad, -99), -99) << bad;
  }
}

TEST(SysUtilsNumbers, Int64Conversions) {
  EXPECT_EQ(StrToInt64("9223372036854775807"), INT64_MAX);
  EXPECT_EQ(StrToInt64("-9223372036854775808"), INT64_MIN);
  // As with 32 bits, hex digits may fill the whole width: sixteen F's give -1.
  EXPECT_EQ(StrToInt64("$FFFFFFFFFFFFFFFF"), -1);
  EXPECT_EQ(StrToInt64(" 0x100000000"), 0x100000000LL);
  EXPECT_EQ(StrToInt64Def("9223372036854775808", 5), 5);
  EXPECT_EQ(ConvertErrorOf([] { StrToInt64("1e3"); }), "'1e3' is not a valid integer value");
  int64_t v = 0;
  EXPECT_FALSE(TryStrToInt64("-9223372036854775809", v));
}

TEST(SysUtilsNumbers, Booleans) {
  EXPECT_EQ(BoolToStr(true), "-1");
  EXPECT_EQ(BoolToStr(false), "0");
  EXPECT_EQ(BoolToStr(true, true), "True");
  EXPECT_EQ(BoolToStr(false, true), "False");
  EXPECT_TRUE(StrToBool("true"));
  EXPECT_FALSE(StrToBool("FALSE"));
  EXPECT_TRUE(StrToBool("-1"));
  // Numbers count as true whenever they are not zero, not only the -1 that BoolToStr writes.
  EXPECT_TRUE(StrToBool("2"));
  EXPECT_FALSE(StrToBool("0"));
  EXPECT_EQ(ConvertErrorOf([] { StrToBool("yes"); }), "'yes' is not a valid boolean value");
}

TEST(SysUtilsArithmetic, RoundIsHalfToEven) {
  // An exact half goes to the even neighbour, so 2.5 gives 2 but 3.5 gives 4. The values 2.49 and
  // 2.51 are not halves and go to the nearest integer.
  struct {
    long double v;
    int64_t r;
  } cases[] = {{0.5L, 0},
               {1.5L, 2},
               {2.5L, 2},
               {3.5L, 4},
               {-0.5L, 0},
               {-1.5L, -2},
               {-2.5L, -2},
               {2.49L, 2},
               {2.51L, 3},
               {-2.51L, -3},
               {1e15L, 1000000000000000LL}};
  for (const auto& c : cases) EXPECT_EQ(Round(c.v), c.r) << static_cast<double>(c.v);
  // 1e30 lies far outside the 64-bit range and NaN has no integer value; both raise instead of
  // returning some number.
  EXPECT_THROW(Round(1e30L), EInvalidOp);
  EXPECT_THROW(Round(NAN), EInvalidOp);
}

TEST(SysUtilsArithmetic, TruncFracInt) {
  EXPECT_EQ(Trunc(2.9L), 2);
  // Truncation goes toward zero; rounding down would give -3.
  EXPECT_EQ(Trunc(-2.9L), -2);
  // The fraction keeps the sign of its argument, so that Int and Frac add up to the original
  // value.
  EXPECT_DOUBLE_EQ(static_cast<double>(Frac(-2.25L)), -0.25);
  EXPECT_DOUBLE_EQ(static_cast<double>(Int(-2.75L)), -2.0);
}

TEST(SysUtilsArithmetic, MulDivRoundsHalvesAwayFromZero) {
  // 10*3/4 is 7.5 and gives 8, and -7.5 gives -8. 5*1/2 is 2.5 and gives 3, where Round would give
  // 2. The INT_MAX row needs a product wider than 32 bits, and a zero divisor answers -1.
  struct {
    int a, b, c, r;
  } cases[] = {{10, 3, 4, 8},
               {-10, 3, 4, -8},
               {10, -3, 4, -8},
               {-10, -3, -4, -8},
               {-10, -3, 4, 8},
               {5, 1, 2, 3},
               {1, 1, 3, 0},
               {2, 1, 3, 1},
               {99, 3, 2, 149},
               {33, 3, 2, 50},
               {INT_MAX, INT_MAX, INT_MAX, INT_MAX},
               {INT_MIN, 1, 1, INT_MIN},
               {1, 1, 0, -1},
               {0, 0, 0, -1}};
  for (const auto& c : cases) EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.r) << c.a << "*" << c.b << "/" << c.c;
  // A result that does not fit an int answers -1 as well.
  EXPECT_EQ(MulDiv(INT_MAX, 2, 1), -1);
}

TEST(SysUtilsArithmetic, RandomStaysInRange) {
  for (int i = 0; i < 200; ++i) {
    int r = Random(7);
    EXPECT_GE(r, 0);
    EXPECT_LT(r, 7);
  }
  // The range below 0 is empty, and the answer is then 0.
  EXPECT_EQ(Random(0), 0);
}

TEST(SysUtilsCurrency, RoundsHalfToEvenAtTheFourthDecimal) {
  // 1/32 and 3/32 are exact binary values that fall on a half at the fourth decimal.
  EXPECT_EQ(Currency(0.03125).Raw(), 312);
  // Raw counts ten-thousandths: 0.09375 is 937.5 of them and goes to the even 938, just as 312.5
  // above goes down to 312.
  EXPECT_EQ(Currency(0.09375).Raw(), 938);
  EXPECT_EQ(Currency(-0.03125).Raw(), -312);
  EXPECT_EQ(Currency(1.005).Raw(), 10050);
  EXPECT_EQ(Currency(12).Raw(), 120000);

  // In raw units these are 1, 3, 5000 and 20000. A product is divided by 10000 to return to scale:
  // 1*5000/10000 is 0.5 and rounds to 0, and 3*5000/10000 is 1.5 and rounds to 2.
  const Currency tiny = Currency::FromRaw(1), three = Currency::FromRaw(3), half(0.5), two(2);
  EXPECT_EQ((tiny * half).Raw(), 0);
  EXPECT_EQ((three * half).Raw(), 2);
  EXPECT_EQ((Currency::FromRaw(-3) * half).Raw(), -2);
  // Division scales the dividend up first: 1*10000/20000 is 0.5, which again goes to the even 0.
  EXPECT_EQ((tiny / two).Raw(), 0);
  EXPECT_EQ((three / two).Raw(), 2);
  EXPECT_EQ((Currency(10) / Currency(4)).Raw(), 25000);
  EXPECT_EQ((Currency(1) / Currency(3)).Raw(), 3333);
  EXPECT_THROW(Currency(1) / Currency(0), EZeroDivide);
  // A result outside 64 bits raises instead of wrapping around.
  EXPECT_THROW(Currency::FromRaw(INT64_MAX) * two, EOverflow);
}

TEST(SysUtilsLocale, ChineseDefaults) {
  // This is a reference to shared settings, so values assigned through it elsewhere would show up
  // here.
  const TFormatSettings& fs = FormatSettings();
  EXPECT_EQ(fs.DecimalSeparator, '.');
  EXPECT_EQ(fs.ThousandSeparator, ',');
  EXPECT_EQ(fs.DateSeparator, '-');
  EXPECT_EQ(fs.TimeSeparator, ':');
  EXPECT_EQ(fs.ShortDateFormat, "yyyy-M-d");
  EXPECT_EQ(fs.LongDateFormat, "yyyy'年'M'月'd'日'");
  EXPECT_EQ(fs.ShortTimeFormat, "H:mm");
  EXPECT_EQ(fs.LongTimeFormat, "H:mm:ss");
  EXPECT_EQ(fs.TimeAMString, "上午");
  EXPECT_EQ(fs.TimePMString, "下午");
  EXPECT_EQ(fs.CurrencyString, "\xA3\xA4");  // the full-width yuan sign in code page 936
  EXPECT_EQ(fs.CurrencyFormat, 0);
  EXPECT_EQ(fs.NegCurrFormat, 2);
  EXPECT_EQ(fs.CurrencyDecimals, 2);
  EXPECT_EQ(fs.LongMonthNames[0], "一月");
  // The name arrays start at 0, so the month number has to be reduced by one. The day names start
  // with Sunday at 0.
  EXPECT_EQ(fs.LongMonthNames[11], "十二月");
  EXPECT_EQ(fs.ShortMonthNames[11], "十二月");
  EXPECT_EQ(fs.LongDayNames[0], "星期日");
  EXPECT_EQ(fs.ShortDayNames[6], "星期六");
  EXPECT_EQ(fs.TwoDigitYearCenturyWindow, 50);
  EXPECT_EQ(fs.ListSeparator, ',');
  EXPECT_TRUE(SysLocale.FarEast);
  EXPECT_EQ(SysLocale.DefaultLCID, 0x0804);
  EXPECT_STREQ(TrueBoolStr, "True");
  EXPECT_STREQ(FalseBoolStr, "False");
}
