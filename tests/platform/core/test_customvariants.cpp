/*
 * Checks decimal numbers (TBcd) and timestamps split into fields (TSQLTimeStamp), first as plain
 * records and then inside variants. The record tests take values through text, numbers, Currency
 * and TDateTime and back, and pin down rounding, limits and error texts. The variant tests put the
 * same values through conversion, comparison and arithmetic, where a refusal has to arrive as
 * EVariantError. The last test sends both records through a memory stream as raw bytes and reads
 * their variant text back. Each test builds its own values, mostly through Bcd and Stamp.
 */
#include "platform/core/fmtbcd.h"
#include "platform/core/sqltimst.h"
#include "platform/core/streams.h"

#include "tests/support/errors.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using testsupport::ErrorOf;

TBcd Bcd(const char* s) { return StrToBcd(s); }

// A TDateTime counts days and keeps the time as a fraction of a day, so 6:00 adds 0.25. Adding the
// two parts holds only from 1899-12-30 on; earlier days need the fraction subtracted.
TDateTime Stamp(int y, int mo, int d, int h, int mi, int s, int ms) {
  return EncodeDate(y, mo, d) + EncodeTime(h, mi, s, ms);
}

}  // namespace

TEST(FMTBcd, HoldsDigitsAsNibblesWithSignAndPlaces) {
  TBcd b = Bcd("12.5");
  EXPECT_EQ(b.Precision, 3);
  EXPECT_EQ(b.SignSpecialPlaces, 1);
  // Two digits share a byte, the first in the high nibble: 1 and 2 make 0x12, and the odd last
  // digit leaves 0x50.
  EXPECT_EQ(b.Fraction[0], 0x12);
  EXPECT_EQ(b.Fraction[1], 0x50);
  EXPECT_EQ(b.Fraction[2], 0);

  b = Bcd("-0.05");
  // The zero right after the point is a decimal place and counts, the one before the point does
  // not: 0 and 5 make two digits.
  EXPECT_EQ(b.Precision, 2);
  // The top bit is the sign and the low bits count the decimals.
  EXPECT_EQ(b.SignSpecialPlaces, 0x80 | 2);
  EXPECT_EQ(b.Fraction[0], 0x05);

  b = Bcd("0");
  EXPECT_EQ(BcdCompare(b, NullBcd), 0);
  EXPECT_EQ(BcdToStr(NullBcd), "0");
}

TEST(FMTBcd, ComparesByValue) {
  struct Case {
    const char *a, *b;
    int expected;
  };
  // Comparing text or stored digits would get several of these wrong: 1.50 and 1.5 differ in
  // places, and "2" sorts after "10". The two long pairs differ beyond what a double can tell
  // apart.
  const Case cases[] = {
      {"1.50", "1.5", 0},
      {"-0", "0", 0},
      {"2", "10", -1},
      {"-2", "-10", 1},
      {"0.001", "0.01", -1},
      {"-1", "0.5", -1},
      {"99999999999999999999999999999999.5", "99999999999999999999999999999999.4", 1},
      {"1234567890123456789012345678901234567890", "1234567890123456789012345678901234567891", -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BcdCompare(Bcd(c.a), Bcd(c.b)), c.expected) << c.a << " " << c.b;
    // Swapping the operands must turn the sign, and the results are exactly -1, 0 or 1.
    EXPECT_EQ(BcdCompare(Bcd(c.b), Bcd(c.a)), -c.expected) << c.b << " " << c.a;
  }
}

TEST(FMTBcd, TextAndNumbersConvertBothWays) {
  EXPECT_EQ(BcdToStr(Bcd("  +0012.3400 ")), "12.34");
  EXPECT_EQ(BcdToStr(Bcd("1.5E3")), "1500");
  EXPECT_EQ(BcdToStr(Bcd("-25e-3")), "-0.025");
  EXPECT_EQ(BcdToStrF(Bcd("1234.5678"), ffGeneral, 0, 0), "1234.5678");
  EXPECT_EQ(BcdToStrF(Bcd("1234.5678"), ffGeneral, 5, 0), "1234.6");
  // Digits rounded away before the point become zeros, so the number keeps its size and no
  // exponent appears.
  EXPECT_EQ(BcdToStrF(Bcd("12345"), ffGeneral, 3, 0), "12300");
  EXPECT_EQ(BcdToStrF(Bcd("1234.5"), ffFixed, 0, 2), "1234.50");
  // The dropped half rounds away from zero: .125 becomes .13, where rounding to even would give
  // .12.
  EXPECT_EQ(BcdToStrF(Bcd("-1234567.125"), ffNumber, 0, 2), "-1,234,567.13");

  EXPECT_EQ(BcdToStr(DoubleToBcd(0.1)), "0.1");
  EXPECT_EQ(BcdToStr(DoubleToBcd(-1e20)), "-100000000000000000000");
  EXPECT_DOUBLE_EQ(BcdToDouble(Bcd("-3.75")), -3.75);
  // The lowest int64 has no positive counterpart, so its digits can't be had by negating it first.
  EXPECT_EQ(BcdToStr(IntegerToBcd(INT64_MIN)), "-9223372036854775808");
  EXPECT_EQ(BcdToInt64(Bcd("-9223372036854775808")), INT64_MIN);
  EXPECT_EQ(BcdToInt64(Bcd("2.5")), 3);
  Currency c;
  ASSERT_TRUE(BCDToCurr(Bcd("12.34567"), c));
  // Currency counts ten-thousandths: 12.34567 is 123456.7 of them, rounded to 123457.
  EXPECT_EQ(c.Raw(), 123457);
  EXPECT_EQ(BcdToStr(CurrToBcd(Currency::FromRaw(-15))), "-0.0015");
  EXPECT_FALSE(BCDToCurr(Bcd("1e30"), c));

  // Sixty-four digits fit, the sixty-fifth integer digit does not; decimals give way.
  std::string digits64(64, '9');
  EXPECT_EQ(BcdToStr(Bcd(digits64.c_str())), digits64);
  EXPECT_EQ(ErrorOf([&] { Bcd((digits64 + "9").c_str()); }), "BCD overflow");
  // One integer digit leaves room for 63 of the 70 decimals; the rest are cut without an error.
  EXPECT_EQ(BcdToStr(Bcd(("1." + std::string(70, '1')).c_str())), "1." + std::string(63, '1'));

  EXPECT_EQ(ErrorOf([] { Bcd("1.2.3"); }), "'1.2.3' is not a valid BCD value");
  EXPECT_EQ(ErrorOf([] { Bcd(""); }), "'' is not a valid BCD value");
  EXPECT_EQ(ErrorOf([] { DoubleToBcd(std::nan("")); }), "BCD overflow");
  TBcd b;
  // A nonzero digit with this exponent needs far more than 64 digits, while zero stays zero at any
  // exponent.
  EXPECT_FALSE(TryStrToBcd("1e99999", b));
  EXPECT_TRUE(TryStrToBcd("0e99999", b));
}

TEST(FMTBcd, DamagedRecordsReadWithoutHarm) {
  TBcd b;
  std::memset(&b, 0xFF, sizeof b);  // precision 255, bad nibbles
  // Precision is held to 64 and each nibble of 15 reads as 9. The sign byte gives the minus and 63
  // places, which leaves one digit before the point.
  EXPECT_EQ(BcdToStr(b), "-" + std::string(1, '9') + "." + std::string(63, '9'));
  EXPECT_EQ(BcdCompare(b, b), 0);
}

TEST(FMTBcdVariant, ConvertsComparesAndCopies) {
  Variant v = VarFMTBcdCreate(AnsiString("12.7"));
  EXPECT_TRUE(VarIsFMTBcd(v));
  EXPECT_EQ(VarType(v), VarFMTBcd());
  EXPECT_GE(VarFMTBcd(), varFirstCustom);
  EXPECT_EQ(VarTypeAsText(VarFMTBcd()), "FMTBcdVariantType");
  EXPECT_DOUBLE_EQ(v.AsDouble(), 12.7);
  EXPECT_EQ(v.AsString(), "12.7");
  EXPECT_EQ(v.AsWideString(), u"12.7");
  EXPECT_EQ(v.AsInteger(), 13);
  EXPECT_EQ(v.AsCurrency().Raw(), 127000);
  EXPECT_TRUE(v.AsBoolean());
  EXPECT_EQ(VarAsType(v, varSmallint).VType(), varSmallint);

  Variant copy = v;  // shared, immutable
  EXPECT_EQ(BcdCompare(VarToBcd(copy), Bcd("12.70")), 0);
  Variant arr = VarArrayOf({v, Variant(1)});
  Variant arr2 = arr;
  EXPECT_EQ(VarToBcd(arr2[0]).Precision, 3);

  EXPECT_EQ(BcdToStr(VarToBcd(Variant(3))), "3");
  EXPECT_EQ(BcdToStr(VarToBcd(Variant("-4.25"))), "-4.25");
  EXPECT_EQ(BcdToStr(VarToBcd(Variant(Currency::FromRaw(5)))), "0.0005");
  // A variant True is -1 as a number, not 1.
  EXPECT_EQ(BcdToStr(VarToBcd(Variant(true))), "-1");
  EXPECT_EQ(ErrorOf<EVariantError>([] { VarToBcd(Variant("abc")); }),
            "Could not convert variant of type (String) into type (FMTBcdVariantType)");
  // Comparing with "<no error>" asks only that the exception comes, whatever its text.
  EXPECT_NE(ErrorOf<EVariantError>([] { VarToBcd(Null()); }), "<no error>");
  EXPECT_NE(ErrorOf<EVariantError>([] { VarAsType(VarFMTBcdCreate(AnsiString("1e30")), varInteger); }), "<no error>");

  // The comparison does not round: 12.7 is below 13, although AsInteger gives 13.
  EXPECT_EQ(VarCompareValue(v, Variant(13)), vrLessThan);
  EXPECT_EQ(VarCompareValue(Variant(13), v), vrGreaterThan);
  EXPECT_EQ(VarCompareValue(VarFMTBcdCreate(AnsiString("1.50")), Variant(1.5)), vrEqual);
  EXPECT_TRUE(VarFMTBcdCreate(AnsiString("2")) == Variant("2.0"));
  EXPECT_EQ(VarCompareValue(v, Null()), vrNotEqual);
  EXPECT_NE(ErrorOf<EVariantError>([&] { VarCompareValue(v, Variant("abc")); }), "<no error>");
  EXPECT_LT(VarCompareForSort(v, Variant(100), false), 0);
  EXPECT_GT(VarCompareForSort(v, VarFMTBcdCreate(AnsiString("12.69")), false), 0);
  // Sorting needs an order for any pair, so text that is no number gets a place here, while
  // VarCompareValue raises for "abc".
  EXPECT_LT(VarCompareForSort(v, Variant("a"), false), 0);

  // Arithmetic leaves the decimal type: the sum is a double and is compared as one.
  Variant sum = v + Variant(1);
  EXPECT_EQ(VarType(sum), varDouble);
  EXPECT_DOUBLE_EQ(sum.AsDouble(), 13.7);
  EXPECT_DOUBLE_EQ((-v).AsDouble(), -12.7);
}

TEST(SQLTimeStamp, FieldsAndDateTimeConvertBothWays) {
  TDateTime d = Stamp(2024, 2, 29, 13, 45, 30, 250);
  TSQLTimeStamp t = DateTimeToSQLTimeStamp(d);
  EXPECT_EQ(t.Year, 2024);
  EXPECT_EQ(t.Month, 2);
  EXPECT_EQ(t.Day, 29);
  EXPECT_EQ(t.Hour, 13);
  EXPECT_EQ(t.Minute, 45);
  EXPECT_EQ(t.Second, 30);
  EXPECT_EQ(t.Fractions, 250u);
  // A billionth of a day is about 0.09 ms, finer than the milliseconds a timestamp keeps.
  EXPECT_NEAR(SQLTimeStampToDateTime(t), d, 1e-9);
  EXPECT_EQ(SQLTimeStampToDateTime(NullSQLTimeStamp), 0);
  EXPECT_EQ(SQLTimeStampToStr("", t), DateTimeToStr(d));
  EXPECT_EQ(SQLTimeStampToStr("yyyy-mm-dd", t), "2024-02-29");

  // Before 1899-12-30 the time still reads as the time of day.
  TSQLTimeStamp old = {1800, 1, 1, 6, 0, 0, 0};
  // The day is negative here, but the fraction still runs forward from midnight: six o'clock on
  // day -36522 is -36522.25.
  TDateTime od = SQLTimeStampToDateTime(old);
  EXPECT_EQ(SQLTimeStampCompare(DateTimeToSQLTimeStamp(od), old), 0);

  TSQLTimeStamp bad = t;
  bad.Month = 13;
  EXPECT_NE(ErrorOf<EConvertError>([&] { SQLTimeStampToDateTime(bad); }), "<no error>");
  bad = t;
  // Fractions are milliseconds, so 999 is the last valid value.
  bad.Fractions = 1000;
  TDateTime out;
  EXPECT_FALSE(TrySQLTimeStampToDateTime(bad, out));
}

TEST(SQLTimeStamp, ComparesFieldByField) {
  TSQLTimeStamp a = DateTimeToSQLTimeStamp(Stamp(2024, 1, 1, 0, 0, 0, 5));
  TSQLTimeStamp b = a;
  b.Fractions = 7;
  EXPECT_EQ(SQLTimeStampCompare(a, b), -1);
  EXPECT_EQ(SQLTimeStampCompare(b, a), 1);
  b = a;
  // The year compares as a signed number, so -1 comes before 2024.
  b.Year = -1;
  EXPECT_EQ(SQLTimeStampCompare(a, b), 1);
  EXPECT_EQ(SQLTimeStampCompare(a, a), 0);
}

TEST(SQLTimeStampVariant, ConvertsAndCompares) {
  TDateTime d = Stamp(2023, 7, 1, 8, 30, 0, 0);
  Variant v = VarSQLTimeStampCreate(d);
  EXPECT_TRUE(VarIsSQLTimeStamp(v));
  EXPECT_EQ(VarTypeAsText(VarSQLTimeStamp()), "SQLTimeStampVariantType");
  EXPECT_NEAR(v.AsDateTime(), d, 1e-9);
  EXPECT_NEAR(v.AsDouble(), d, 1e-9);
  EXPECT_EQ(v.AsString(), DateTimeToStr(d));
  EXPECT_EQ(VarType(VarAsType(v, varDate)), varDate);

  EXPECT_EQ(VarCompareValue(v, VarFromDateTime(d)), vrEqual);
  EXPECT_EQ(VarCompareValue(v, VarFromDateTime(d + 1)), vrLessThan);
  EXPECT_EQ(VarCompareValue(VarFromDateTime(d + 1), v), vrGreaterThan);
  // The stamp has no milliseconds, so its text loses nothing and parses to an equal value.
  EXPECT_EQ(VarCompareValue(v, Variant(DateTimeToStr(d))), vrEqual);
  EXPECT_NE(ErrorOf<EVariantError>([&] { VarCompareValue(v, Variant("not a date")); }), "<no error>");
  EXPECT_NE(ErrorOf<EVariantError>([&] { VarAsType(Variant(true), VarSQLTimeStamp()); }), "<no error>");
  EXPECT_NE(ErrorOf<EVariantError>([&] { VarAsType(Variant(1e12), VarSQLTimeStamp()); }), "<no error>");

  TSQLTimeStamp bad = DateTimeToSQLTimeStamp(d);
  bad.Day = 40;
  // Creating the variant does not check the fields; day 40 is refused only when a date is asked
  // for.
  Variant vb = VarSQLTimeStampCreate(bad);
  EXPECT_NE(ErrorOf<EVariantError>([&] { vb.AsDateTime(); }), "<no error>");

  Variant later = v + Variant(1);  // a date-time one day on
  EXPECT_EQ(VarType(later), varDate);
  EXPECT_NEAR(later.AsDateTime(), d + 1, 1e-9);
  EXPECT_LT(VarCompareForSort(v, VarFromDateTime(d + 1), false), 0);
}

TEST(CustomVariants, RoundTripThroughStreamsAndText) {
  TBcd b = Bcd("-123456789.000123");
  TSQLTimeStamp t = DateTimeToSQLTimeStamp(Stamp(1999, 12, 31, 23, 59, 59, 999));
  TMemoryStream* m = new TMemoryStream();
  m->WriteBuffer(&b, sizeof b);
  m->WriteBuffer(&t, sizeof t);
  // A TBcd takes 34 bytes: precision, sign with places, and 32 bytes for 64 digits.
  EXPECT_EQ(m->Size(), 34 + 16);
  m->SetPosition(0);
  TBcd b2;
  TSQLTimeStamp t2;
  m->ReadBuffer(&b2, sizeof b2);
  m->ReadBuffer(&t2, sizeof t2);
  EXPECT_EQ(std::memcmp(&b, &b2, sizeof b), 0);
  EXPECT_EQ(std::memcmp(&t, &t2, sizeof t), 0);
  EXPECT_EQ(ErrorOf<EReadError>([&] { m->ReadBuffer(&b2, sizeof b2); }), "Stream read error");
  m->Free();

  // The text a variant stream keeps of them reads back as the same value.
  Variant vb = VarFMTBcdCreate(b), vt = VarSQLTimeStampCreate(t);
  EXPECT_EQ(VarCompareValue(VarAsType(Variant(VarToStr(vb)), VarFMTBcd()), vb), vrEqual);
  Variant back = VarAsType(Variant(VarToStr(vt)), VarSQLTimeStamp());
  // The text keeps whole seconds, so the 999 milliseconds are gone from the expected value.
  EXPECT_EQ(SQLTimeStampCompare(VarToSQLTimeStamp(back), DateTimeToSQLTimeStamp(Stamp(1999, 12, 31, 23, 59, 59, 0))),
            0);
}
