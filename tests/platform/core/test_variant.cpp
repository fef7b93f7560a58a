/*
 * Pins down how Variant, a value that carries its own type code, is built, converted, compared,
 * sorted, calculated with and used as an array. The larger tests walk tables of cases and compare
 * text: Show joins the type name and the value, and ErrorOf gives the message of the exception a
 * call raises. Null and the unassigned value are kept apart throughout, since Null spreads through
 * arithmetic and refuses conversion, while the unassigned value acts as zero or empty text.
 * Comparison comes in several strengths: VarCompareValue and the operators may find no order or
 * raise, whereas VarCompareForSort has to order any pair in its test. Tests build their own values
 * and hand none on to one another.
 */
#include "platform/core/variant.h"

#include "platform/core/encoding.h"

#include "tests/support/errors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <vector>

namespace {

// "Type:text" of a value, enough to pin down both halves of a conversion.
std::string Show(const Variant& v) {
  // An array has no text form, as its AsString raises, so the type name alone is shown. This lets
  // the failure messages name array rows too. Null and unassigned values give their type name and
  // nothing after the colon.
  if (v.IsArray()) return VarTypeAsText(v.VType());
  return VarTypeAsText(v.VType()) + ":" + VarToStr(v);
}

using testsupport::ErrorOf;

}  // namespace

// The C++ type of the argument picks the code, not the size of the value: 1 gives varInteger and
// 1LL gives varInt64. A date has to be made by VarFromDateTime, because a plain floating value
// becomes varDouble.
TEST(Variant, ConstructionGivesTheFrameworkTypeCodes) {
  struct Case {
    Variant v;
    // For an array this is the varArray flag combined with the code of the element type.
    TVarType type;
  };
  const Case cases[] = {
      {Variant(), varEmpty},
      {Null(), varNull},
      {Unassigned(), varEmpty},
      {Variant(short(1)), varSmallint},
      {Variant(1), varInteger},
      {Variant(1.5f), varSingle},
      {Variant(1.5), varDouble},
      {Variant(Currency(2)), varCurrency},
      {VarFromDateTime(45000.5), varDate},
      {Variant(u"wide"), varOleStr},
      {Variant(WideString(u"wide")), varOleStr},
      {VarAsError(-1), varError},
      {Variant(true), varBoolean},
      {Variant(static_cast<signed char>(-1)), varShortInt},
      {Variant(static_cast<unsigned char>(200)), varByte},
      {Variant(static_cast<unsigned short>(60000)), varWord},
      {Variant(4000000000u), varLongWord},
      {Variant(int64_t(1) << 40), varInt64},
      {Variant(1LL), varInt64},
      {Variant(UINT64_MAX), varDouble},  // beyond Int64, not wrapped
      {Variant("text"), varString},
      {Variant(AnsiString("text")), varString},
      {Variant('x'), varString},
      {VarArrayOf({1, 2}), varArray | varVariant},
  };
  for (const Case& c : cases) EXPECT_EQ(VarType(c.v), c.type) << Show(c.v);
  // The error number is kept inside the value and comes back unchanged.
  EXPECT_EQ(VarAsError(-1).ErrorCode(), -1);
}

// Null and unassigned are different states, and neither predicate accepts the other's value. A
// date is not numeric although it is counted in days, and text is not numeric even when it reads
// as a number.
TEST(Variant, TypePredicates) {
  EXPECT_TRUE(VarIsNull(Null()));
  EXPECT_FALSE(VarIsNull(Variant()));
  EXPECT_TRUE(VarIsEmpty(Variant()) && VarIsClear(Variant()));
  EXPECT_FALSE(VarIsEmpty(Null()));
  EXPECT_TRUE(VarIsNumeric(Variant(true)));  // Boolean is ordinal
  EXPECT_TRUE(VarIsNumeric(Variant(Currency(1))));
  EXPECT_FALSE(VarIsNumeric(VarFromDateTime(1)));
  EXPECT_FALSE(VarIsNumeric(Variant("1")));
  EXPECT_TRUE(VarIsOrdinal(Variant(int64_t(5))));
  EXPECT_FALSE(VarIsOrdinal(Variant(1.0)));
  EXPECT_TRUE(VarIsFloat(Variant(1.0f)));
  EXPECT_FALSE(VarIsFloat(Variant(1)));
  EXPECT_TRUE(VarIsStr(Variant("a")) && VarIsStr(Variant(u"a")));
  EXPECT_FALSE(VarIsStr(Null()));
  // A list matches when one of its codes is the value's own; a single code may be passed without a
  // list.
  EXPECT_TRUE(VarIsType(Variant(1), {varSmallint, varInteger}));
  EXPECT_FALSE(VarIsType(Variant(1), varDouble));
  EXPECT_TRUE(VarIsArray(VarArrayCreate({0, 1}, varInteger)));
  EXPECT_FALSE(VarIsArray(Variant(1)));
}

TEST(Variant, TypeNames) {
  EXPECT_EQ(VarTypeAsText(varSmallint), "Smallint");
  EXPECT_EQ(VarTypeAsText(varOleStr), "OleStr");
  EXPECT_EQ(VarTypeAsText(varLongWord), "LongWord");
  EXPECT_EQ(VarTypeAsText(varString), "String");
  // The array flag is split off and named first, then the element type.
  EXPECT_EQ(VarTypeAsText(varArray | varVariant), "Array Variant");
  // A code without a name is shown as four hex digits: 100 is 64 in hex.
  EXPECT_EQ(VarTypeAsText(100), "$0064");
}

// True converts to -1, not 1. Text may be a hex number with a dollar sign, so $1F gives 31, and
// text with a fraction is rounded like a number: "2.5" gives 2. An unassigned value turns into the
// zero, False or empty text of the target type. Conversion to Null or Empty drops the value.
TEST(Variant, ConversionsFollowTheFrameworkRules) {
  struct Case {
    Variant v;
    TVarType to;
    // Type name and text together, so a right value of the wrong type still fails.
    const char* expected;
  };
  const Case cases[] = {
      {Variant(true), varInteger, "Integer:-1"},
      {Variant(false), varInteger, "Integer:0"},
      {Variant(2.5), varInteger, "Integer:2"},  // halves to even
      {Variant(3.5), varInteger, "Integer:4"},
      {Variant(-2.5), varInt64, "Int64:-2"},
      {Variant(Currency::FromRaw(25000)), varInteger, "Integer:2"},
      {Variant(Currency::FromRaw(35000)), varInteger, "Integer:4"},
      {Variant("12"), varInteger, "Integer:12"},
      {Variant("$1F"), varInteger, "Integer:31"},
      {Variant("2.5"), varInteger, "Integer:2"},
      {Variant(u"-7"), varSmallint, "Smallint:-7"},
      {Variant("1.25"), varDouble, "Double:1.25"},
      {Variant("1.23456"), varCurrency, "Currency:1.2346"},
      {Variant(1.5), varCurrency, "Currency:1.5"},
      {Variant(0.5f), varDouble, "Double:0.5"},
      {Variant(0.1f), varString, "String:0.1"},  // the digits a Single holds
      {Variant(255), varByte, "Byte:255"},
      {Variant(int64_t(4000000000)), varLongWord, "LongWord:4000000000"},
      {Variant("true"), varBoolean, "Boolean:True"},
      {Variant("False"), varBoolean, "Boolean:False"},
      {Variant("0"), varBoolean, "Boolean:False"},
      {Variant(2), varBoolean, "Boolean:True"},
      {Variant(true), varString, "String:True"},
      {Variant(-12), varOleStr, "OleStr:-12"},
      {Variant(1.5), varString, "String:1.5"},
      {Variant(Currency(3)), varString, "String:3"},
      {Variant(), varInteger, "Integer:0"},
      {Variant(), varString, "String:"},
      {Variant(), varBoolean, "Boolean:False"},
      {Variant(7), varNull, "Null:"},
      {Variant(7), varEmpty, "Empty:"},
      {Variant("张三"), varOleStr, "OleStr:张三"},
      {Variant(u"\u674e\u56db"), varString, "String:李四"},
  };
  for (const Case& c : cases) EXPECT_EQ(Show(VarAsType(c.v, c.to)), c.expected) << Show(c.v);

  // The direct accessors follow the same rules as VarAsType.
  EXPECT_EQ(Variant(true).AsInteger(), -1);
  EXPECT_EQ(Variant("42").AsInt64(), 42);
  EXPECT_DOUBLE_EQ(Variant(Currency::FromRaw(12345)).AsDouble(), 1.2345);
  // The raw value counts ten-thousandths, so 2.5 is 25000.
  EXPECT_EQ(Variant(2.5).AsCurrency().Raw(), 25000);
  EXPECT_TRUE(Variant("True").AsBoolean());
  EXPECT_EQ(Variant(u"宽").AsWideString(), u"宽");
  EXPECT_EQ(Variant("宽").AsWideString(), u"宽");
  // Half past ten is exactly 0.4375 of a day and has no fraction of a second that the text could
  // lose, so the value survives the way to text and back.
  TDateTime d = EncodeDate(2024, 1, 5) + EncodeTime(10, 30, 0, 0);
  EXPECT_EQ(VarFromDateTime(d).AsString(), DateTimeToStr(d));
  EXPECT_DOUBLE_EQ(Variant(DateTimeToStr(d)).AsDateTime(), d);
  // A plain number is read as a count of days.
  EXPECT_DOUBLE_EQ(Variant(45000).AsDateTime(), 45000.0);
  EXPECT_EQ(VarType(VarAsType(Variant(45000), varDate)), varDate);
}

// These helpers accept Null, where AsString raises. VarToStrDef puts the given default in its
// place, and a value that is not Null ignores the default.
TEST(Variant, VarToStrTreatsNullAsEmptyText) {
  EXPECT_EQ(VarToStr(Null()), "");
  EXPECT_EQ(VarToStr(Variant()), "");
  EXPECT_EQ(VarToStrDef(Null(), "-"), "-");
  EXPECT_EQ(VarToStrDef(Variant(5), "-"), "5");
  EXPECT_EQ(VarToWideStr(Null()), u"");
  EXPECT_EQ(VarToWideStr(Variant("名")), u"名");
  // The plain conversion keeps the framework's refusal.
  EXPECT_EQ(ErrorOf([] { Null().AsString(); }), "Could not convert variant of type (Null) into type (String)");
}

// Three messages part the causes: the source has no meaning in the target type, it has one but
// lies outside the range, or the target code is unknown. So "abc" to Integer could not be
// converted, while 300 to Byte, which ends at 255, is an overflow. Empty text is no number,
// although an unassigned value converts to 0.
TEST(Variant, FailedConversionsRaiseWithTypeNames) {
  struct Case {
    // A function, so that the failing call runs inside ErrorOf and not while the table is being
    // built.
    std::function<void()> f;
    const char* message;
  };
  const Case cases[] = {
      {[] { Null().AsInteger(); }, "Could not convert variant of type (Null) into type (Integer)"},
      {[] { Null().AsDouble(); }, "Could not convert variant of type (Null) into type (Double)"},
      {[] { Null().AsBoolean(); }, "Could not convert variant of type (Null) into type (Boolean)"},
      {[] { Null().AsDateTime(); }, "Could not convert variant of type (Null) into type (Date)"},
      {[] { Null().AsWideString(); }, "Could not convert variant of type (Null) into type (OleStr)"},
      {[] { Variant("abc").AsInteger(); }, "Could not convert variant of type (String) into type (Integer)"},
      {[] { Variant("").AsInteger(); }, "Could not convert variant of type (String) into type (Integer)"},
      {[] { Variant(u"abc").AsDouble(); }, "Could not convert variant of type (OleStr) into type (Double)"},
      {[] { Variant("abc").AsCurrency(); }, "Could not convert variant of type (String) into type (Currency)"},
      {[] { Variant("maybe").AsBoolean(); }, "Could not convert variant of type (String) into type (Boolean)"},
      {[] { Variant("not a date").AsDateTime(); }, "Could not convert variant of type (String) into type (Date)"},
      {[] { VarAsType(Variant("x"), varWord); }, "Could not convert variant of type (String) into type (Word)"},
      {[] { VarAsError(-1).AsInteger(); }, "Could not convert variant of type (Error) into type (Integer)"},
      {[] { Variant(5).ErrorCode(); }, "Could not convert variant of type (Integer) into type (Error)"},
      {[] { VarArrayOf({1}).AsString(); }, "Could not convert variant of type (Array Variant) into type (String)"},
      {[] { Variant(int64_t(1) << 40).AsInteger(); },
       "Overflow while converting variant of type (Int64) into type (Integer)"},
      {[] { Variant(4000000000u).AsInteger(); },
       "Overflow while converting variant of type (LongWord) into type (Integer)"},
      {[] { Variant(1e20).AsInt64(); }, "Overflow while converting variant of type (Double) into type (Int64)"},
      {[] { Variant(1e300).AsCurrency(); }, "Overflow while converting variant of type (Double) into type (Currency)"},
      {[] { VarAsType(Variant(300), varByte); },
       "Overflow while converting variant of type (Integer) into type (Byte)"},
      {[] { VarAsType(Variant(-1), varWord); }, "Overflow while converting variant of type (Integer) into type (Word)"},
      {[] { VarAsType(Variant(1e300), varSingle); },
       "Overflow while converting variant of type (Double) into type (Single)"},
      {[] { VarAsType(Variant(1), 0x99); }, "Invalid variant type"},
  };
  for (const Case& c : cases) EXPECT_EQ(ErrorOf(c.f), c.message);
}

// Null equals Null and unassigned equals unassigned, but neither equals the other, nor 0 or empty
// text. Numbers of different types compare by value, so Currency 1.5 equals Double 1.5. When one
// side is text and the other a number, the text is read as a number: "10" is greater than 9,
// although it sorts before "9" as text.
TEST(Variant, CompareValue) {
  struct Case {
    Variant a, b;
    // Besides less, equal and greater there is vrNotEqual, for pairs without an order, such as
    // Null against 1 or a NaN against 1.0.
    TVariantRelationship rel;
  };
  const Case cases[] = {
      {Null(), Null(), vrEqual},
      {Variant(), Variant(), vrEqual},
      {Null(), Variant(1), vrNotEqual},
      {Variant(1), Null(), vrNotEqual},
      {Null(), Variant(), vrNotEqual},
      {Variant(), Variant(0), vrNotEqual},
      {Variant(), Variant(""), vrNotEqual},
      {Variant(1), Variant(1.0), vrEqual},
      {Variant(2), Variant(2.5), vrLessThan},
      {Variant(Currency::FromRaw(15000)), Variant(1.5), vrEqual},
      {Variant(Currency::FromRaw(15001)), Variant(Currency::FromRaw(15000)), vrGreaterThan},
      {Variant(INT64_MAX), Variant(INT64_MAX - 1), vrGreaterThan},  // not through doubles
      {Variant(4000000000u), Variant(-1), vrGreaterThan},
      {Variant("10"), Variant(9), vrGreaterThan},  // text against a number compares numbers
      {Variant(9), Variant("10"), vrLessThan},
      {Variant("2.5"), Variant(2.5), vrEqual},
      {Variant("9223372036854775807"), Variant(INT64_MAX), vrEqual},
      {Variant("abc"), Variant("abd"), vrLessThan},
      {Variant("a"), Variant("B"), vrLessThan},    // the locale order, not the bytes
      {Variant("李"), Variant("张"), vrLessThan},  // pinyin order of code page 936
      {Variant(u"张"), Variant("张"), vrEqual},
      {Variant(u"李"), Variant("张"), vrLessThan},
      {Variant(false), Variant(true), vrLessThan},
      {Variant(true), Variant("True"), vrEqual},
      {Variant(true), Variant(-1), vrEqual},
      {VarFromDateTime(EncodeDate(2024, 1, 5)), Variant(DateToStr(EncodeDate(2024, 1, 6))), vrLessThan},
      {VarFromDateTime(2.0), Variant(2), vrEqual},
      {VarAsError(1), VarAsError(2), vrLessThan},
      {Variant(std::nan("")), Variant(1.0), vrNotEqual},
  };
  for (const Case& c : cases) EXPECT_EQ(VarCompareValue(c.a, c.b), c.rel) << Show(c.a) << " vs " << Show(c.b);

  // Distinct wide texts stay distinct even when they share a code page 936 form.
  EXPECT_NE(VarCompareValue(Variant(u"\u0e01"), Variant(u"\u0e02")), vrEqual);

  // Text that is no number raises instead of counting as unequal, on whichever side it stands.
  // Empty text is refused as well.
  for (auto f : std::vector<std::function<void()>>{
           [] { VarCompareValue(Variant("abc"), Variant(5)); },
           [] { VarCompareValue(Variant(5), Variant("")); },
       })
    EXPECT_EQ(ErrorOf(f), "Could not convert variant of type (String) into type (Double)");
  // Against a Boolean the text has to read as a Boolean, so the message names that type and not
  // Double.
  EXPECT_EQ(ErrorOf([] { VarCompareValue(Variant(true), Variant("maybe")); }),
            "Could not convert variant of type (String) into type (Boolean)");
  // Arrays cannot be compared, even with equal contents. VarCompareForSort does accept them.
  EXPECT_EQ(ErrorOf([] { VarCompareValue(VarArrayOf({1}), VarArrayOf({1})); }), "Invalid variant operation");
}

TEST(Variant, RelationalOperators) {
  EXPECT_TRUE(Null() == Null());
  EXPECT_FALSE(Null() == Variant(0));
  EXPECT_TRUE(Null() != Variant(0));
  // Ordering with Null is always false, both ways.
  for (const Variant& x : {Variant(1), Null()}) {
    EXPECT_FALSE(Null() < x);
    // With Null on both sides this is false although Null() == Null() is true, so "less or equal"
    // may not be derived from "not greater" here.
    EXPECT_FALSE(Null() <= x);
    EXPECT_FALSE(Null() > x);
    EXPECT_FALSE(Null() >= x);
    EXPECT_FALSE(x < Null());
    EXPECT_FALSE(x >= Null());
  }
  EXPECT_TRUE(Variant(1) < 2);
  EXPECT_TRUE(Variant(2) <= 2.0);
  EXPECT_TRUE(Variant("b") > "a");
  // A plain number may stand on the left as well.
  EXPECT_TRUE(3 >= Variant(2));
  EXPECT_TRUE(Variant("5") == 5);
  // The operators pass the conversion error on instead of answering false, so code that compares
  // unknown text with a number must expect an exception. The cast to void discards the result.
  EXPECT_THROW((void)(Variant("abc") == 5), EVariantError);

  EXPECT_TRUE(VarSameValue(Null(), Null()));
  EXPECT_TRUE(VarSameValue(Variant(), Variant()));
  // Same value means the same kind of nothing as well, yet Integer 1 and Double 1.0 count as the
  // same.
  EXPECT_FALSE(VarSameValue(Null(), Variant()));
  EXPECT_TRUE(VarSameValue(Variant(1), Variant(1.0)));
}

// Checks the three properties a sort relies on: a value equals itself, swapping the arguments
// flips the sign, and a before b before c puts a before c.
TEST(Variant, CompareForSortIsATotalOrderThatNeverRaises) {
  // The mix contains pairs that VarCompareValue refuses or cannot order. It also holds a trap:
  // were text compared with numbers by value, "9" would come before 10, 10 would equal "10", and
  // "10" comes before "9" as text, which is a circle.
  const std::vector<Variant> values = {
      Variant("b"),          Variant(10),   Null(),        Variant("10"),      Variant(2.5),         Variant(true),
      Variant("B"),          Variant(u"a"), Variant(),     VarFromDateTime(3), Variant(Currency(1)), Variant(false),
      Variant(std::nan("")), Variant("张"), Variant("李"), VarAsError(1),      VarArrayOf({1, 2}),   VarArrayOf({1}),
      Variant("9"),          Variant(-3LL),
  };
  // True makes the comparison ignore letter case.
  for (bool ci : {false, true}) {
    for (const Variant& a : values) {
      // This includes the NaN, which by the usual floating-point rules is not equal to itself.
      EXPECT_EQ(VarCompareForSort(a, a, ci), 0) << Show(a);
      for (const Variant& b : values) {
        int ab = VarCompareForSort(a, b, ci);
        // The result has to be the exact negative, not merely of the opposite sign.
        EXPECT_EQ(ab, -VarCompareForSort(b, a, ci)) << Show(a) << " vs " << Show(b);
        // Twenty values give 8000 triples for each setting of the case flag.
        for (const Variant& c : values) {
          // Ties count as well, so values that compare equal must also stand alike towards a third
          // one.
          if (ab <= 0 && VarCompareForSort(b, c, ci) <= 0) {
            EXPECT_LE(VarCompareForSort(a, c, ci), 0) << Show(a) << " " << Show(b) << " " << Show(c);
          }
        }
      }
    }
  }

  std::vector<Variant> v = {Variant("b"),  Variant(2.5),         Null(),        Variant("A"), Variant(-3), Variant(),
                            Variant(true), Variant(Currency(1)), Variant("张"), Variant("李")};
  // std::stable_sort requires a strict weak ordering; with an inconsistent comparison its
  // behaviour is undefined. Testing for less than zero makes equal values compare false both ways.
  std::stable_sort(v.begin(), v.end(),
                   [](const Variant& a, const Variant& b) { return VarCompareForSort(a, b, false) < 0; });
  std::vector<std::string> shown;
  for (const Variant& x : v) shown.push_back(Show(x));
  // Kinds are ranked first: Null, unassigned, Boolean, numbers, text. Within the numbers the value
  // decides across types, so Integer -3, Currency 1 and Double 2.5 stand in that order.
  EXPECT_EQ(shown, (std::vector<std::string>{"Null:", "Empty:", "Boolean:True", "Integer:-3", "Currency:1",
                                             "Double:2.5", "String:A", "String:b", "String:李", "String:张"}));

  EXPECT_EQ(VarCompareForSort(Variant("abc"), Variant("ABC"), true), 0);
  EXPECT_NE(VarCompareForSort(Variant("abc"), Variant("ABC"), false), 0);
  // Narrow and wide text meet as equals here, since the type of the text does not separate them.
  EXPECT_EQ(VarCompareForSort(Variant(u"abc"), Variant("ABC"), true), 0);
}

// Null wins over any other outcome shown: Null times "x" and Null divided by 0 give Null without
// raising. Integers widen when the result does not fit, INT_MAX + 1 to Int64 and INT64_MAX + 1 to
// Double. Two texts are joined by plus, but minus reads them as numbers, so "10" - "4" is 6. A
// date plus a number is a date, and a date less a date is a number of days.
TEST(Variant, Arithmetic) {
  struct Case {
    // Calculated while the table is built, so an expression that raises cannot be a row; those are
    // checked after the loop.
    Variant result;
    // A std::string, since the date row puts its expected text together at run time.
    std::string expected;
  };
  // The last day but one of February in a leap year: adding 1 gives the 29th, and adding 3 gives 2
  // March, three days away.
  const TDateTime day = EncodeDate(2024, 2, 28);
  const Case cases[] = {
      {Null() + Variant(1), "Null:"},
      {Variant(1) - Null(), "Null:"},
      {Null() * Variant("x"), "Null:"},
      {Null() / Variant(0), "Null:"},
      {-Null(), "Null:"},
      {Variant() + Variant(5), "Integer:5"},
      {Variant() + Variant("a"), "String:a"},
      {Variant(1) + Variant(2), "Integer:3"},
      {Variant(short(30000)) + Variant(short(30000)), "Integer:60000"},
      {Variant(INT_MAX) + Variant(1), "Int64:2147483648"},
      {Variant(INT_MIN) - Variant(1), "Int64:-2147483649"},
      {Variant(INT64_MAX) + Variant(1), "Double:9.22337203685478E18"},
      {Variant(true) + Variant(true), "Integer:-2"},
      {Variant(1) + Variant(2.5), "Double:3.5"},
      {Variant(1.5f) + Variant(1.5f), "Single:3"},
      {Variant(7) / Variant(2), "Double:3.5"},
      {Variant(6) * Variant(7), "Integer:42"},
      {Variant(Currency::FromRaw(15000)) + Variant(1), "Currency:2.5"},
      {Variant(Currency::FromRaw(12345)) * Variant(Currency::FromRaw(5000)), "Currency:0.6172"},  // 0.61725 to even
      {Variant(Currency(10)) / Variant(3), "Currency:3.3333"},
      {Variant(Currency(1)) + Variant(0.5), "Currency:1.5"},
      {Variant("ab") + Variant("cd"), "String:abcd"},
      {Variant("张") + Variant("三"), "String:张三"},
      {Variant(u"a") + Variant("b"), "OleStr:ab"},
      {Variant("1") + Variant(2), "Double:3"},
      {Variant("10") - Variant("4"), "Double:6"},
      {VarFromDateTime(day) + Variant(1), "Date:" + DateTimeToStr(day + 1)},
      {VarFromDateTime(day + 3) - VarFromDateTime(day), "Double:3"},
      {-Variant(5), "Integer:-5"},
      {-Variant(INT_MIN), "Int64:2147483648"},
      {-Variant(2.5), "Double:-2.5"},
      {-Variant("3"), "Double:-3"},
  };
  for (const Case& c : cases) EXPECT_EQ(Show(c.result), c.expected);

  // Starts unassigned, so the first addition takes over the Integer type of 1, and the sum 1 + 2 +
  // 3 + 4 stays an Integer.
  Variant sum;
  for (int i = 1; i <= 4; ++i) sum += Variant(i);
  EXPECT_EQ(Show(sum), "Integer:10");

  // Division of integers gives a Double, yet a zero divisor raises rather than giving infinity.
  EXPECT_THROW(Variant(1) / Variant(0), EZeroDivide);
  EXPECT_THROW(Variant(Currency(1)) / Variant(Currency()), EZeroDivide);
  // Currency does not widen as integers do: 10000 more on the largest raw value raises.
  EXPECT_THROW(Variant(Currency::FromRaw(INT64_MAX)) + Variant(Currency(1)), EOverflow);
  // Plus joins when both sides are text; with a number on one side the text must be a number.
  EXPECT_EQ(ErrorOf([] { Variant("abc") + Variant(1); }),
            "Could not convert variant of type (String) into type (Double)");
  EXPECT_EQ(ErrorOf([] { VarArrayOf({1}) + Variant(1); }), "Invalid variant operation");
}

TEST(Variant, ArraysHaveBoundsAndCheckedElements) {
  // Bounds are given as a pair, low then high, both included: this array has the elements 1, 2 and
  // 3.
  Variant a = VarArrayCreate({1, 3}, varVariant);
  EXPECT_EQ(VarType(a), varArray | varVariant);
  EXPECT_EQ(VarArrayDimCount(a), 1);
  EXPECT_EQ(VarArrayLowBound(a, 1), 1);
  EXPECT_EQ(VarArrayHighBound(a, 1), 3);
  // Elements of a varVariant array start out unassigned.
  EXPECT_TRUE(VarIsEmpty(a[1]));
  a.PutElement(1, "x");
  // Assigning through the index writes into the array, just as PutElement does.
  a[3] = 3;
  EXPECT_EQ(a.GetElement(1).AsString(), "x");
  EXPECT_EQ(a[3].AsInteger(), 3);

  const char* bounds = "Variant or safe array index out of bounds";
  EXPECT_EQ(ErrorOf([&] { (void)a[0]; }), bounds);
  EXPECT_EQ(ErrorOf([&] { (void)a[4]; }), bounds);
  EXPECT_EQ(ErrorOf([&] { a.PutElement(4, 1); }), bounds);
  // The number of indexes must match the number of dimensions; one too many is reported as out of
  // bounds.
  EXPECT_EQ(ErrorOf([&] { a.GetElement({1, 1}); }), bounds);
  // Dimensions count from 1, and this array has just one.
  EXPECT_EQ(ErrorOf([&] { VarArrayHighBound(a, 2); }), bounds);
  EXPECT_EQ(ErrorOf([] { (void)Variant(1)[0]; }), "Variant is not an array");
  EXPECT_EQ(ErrorOf([] { VarArrayLowBound(Null(), 1); }), "Variant is not an array");
  // Asking for the count is allowed on a value that is no array and gives 0, while asking for its
  // bounds raises.
  EXPECT_EQ(VarArrayDimCount(Variant(1)), 0);

  // Arrays are values: a copy does not see later writes to the original.
  Variant copy = a;
  a[3] = "changed";
  EXPECT_EQ(copy[3].AsInteger(), 3);
  // The argument is the very array being written to, so its contents must be taken before the
  // element changes. What is stored is a separate value, not a reference back to the array.
  a.PutElement(2, a);  // an array may hold a copy of itself
  EXPECT_EQ(VarArrayHighBound(a[2], 1), 3);

  // The number is the new upper bound, not a length. Elements still in range keep their values,
  // and new ones start unassigned.
  VarArrayRedim(a, 5);
  EXPECT_EQ(VarArrayHighBound(a, 1), 5);
  EXPECT_EQ(a[1].AsString(), "x");
  EXPECT_TRUE(VarIsEmpty(a[5]));
  // Shrinking drops the elements past the new bound, so index 2 is out of bounds afterwards.
  VarArrayRedim(a, 1);
  EXPECT_EQ(VarArrayHighBound(a, 1), 1);
  EXPECT_EQ(ErrorOf([&] { (void)a[2]; }), bounds);
}

// An array with an element type other than varVariant starts with that type's zero instead of
// unassigned elements, also where a redimension adds them, and converts what is stored in it.
TEST(Variant, TypedAndMultiDimensionalArrays) {
  Variant ints = VarArrayCreate({0, 2}, varInteger);
  EXPECT_EQ(Show(ints[0]), "Integer:0");
  ints.PutElement(1, "42");  // converted to the element type
  EXPECT_EQ(Show(ints[1]), "Integer:42");
  // A value that cannot become an Integer raises just as a direct conversion would.
  EXPECT_THROW(ints.PutElement(2, "abc"), EVariantError);
  VarArrayRedim(ints, 3);
  EXPECT_EQ(Show(ints[3]), "Integer:0");

  // Two pairs of bounds make two dimensions, 0 to 1 and 10 to 12, six elements in all.
  Variant grid = VarArrayCreate({0, 1, 10, 12}, varVariant);
  EXPECT_EQ(VarArrayDimCount(grid), 2);
  EXPECT_EQ(VarArrayLowBound(grid, 2), 10);
  EXPECT_EQ(VarArrayHighBound(grid, 2), 12);
  // The value is made from both indexes, so an element read from the wrong place shows: {1, 11}
  // has to hold 111.
  for (int i = 0; i <= 1; ++i)
    for (int j = 10; j <= 12; ++j) grid.PutElement({i, j}, i * 100 + j);
  EXPECT_EQ(grid.GetElement({1, 11}).AsInteger(), 111);
  EXPECT_EQ(grid.GetElement({0, 12}).AsInteger(), 12);
  VarArrayRedim(grid, 13);  // the last dimension grows, the rest stays in place
  // A row now has four places instead of three; finding 112 here shows that the element kept its
  // indexes.
  EXPECT_EQ(grid.GetElement({1, 12}).AsInteger(), 112);
  EXPECT_TRUE(VarIsEmpty(grid.GetElement({1, 13})));
  // One index is not enough for two dimensions.
  EXPECT_THROW((void)grid[0], EVariantError);

  // A high bound one below the low one is allowed and means an empty array; two below is an error.
  Variant none = VarArrayCreate({0, -1}, varVariant);
  EXPECT_EQ(VarArrayHighBound(none, 1), -1);
  const char* create = "Error creating variant or safe array";
  EXPECT_EQ(ErrorOf([] { VarArrayCreate({0, -2}, varVariant); }), create);
  // Bounds must come in pairs, so an odd count is refused.
  EXPECT_EQ(ErrorOf([] { VarArrayCreate({0}, varVariant); }), create);
  // Null is a state of a value and cannot serve as an element type.
  EXPECT_EQ(ErrorOf([] { VarArrayCreate({0, 1}, varNull); }), create);

  Variant list = VarArrayOf({1, "two", Null()});
  // VarArrayOf counts from 0, whatever it is given.
  EXPECT_EQ(VarArrayLowBound(list, 1), 0);
  EXPECT_EQ(VarArrayHighBound(list, 1), 2);
  EXPECT_EQ(list[1].AsString(), "two");
  EXPECT_TRUE(VarIsNull(list[2]));
}

TEST(Variant, CopiesShareTextSafely) {
  // Longer than the inline buffer of a usual short string, so the text needs storage of its own
  // that copies can share.
  Variant a("长文本，超过短字符串缓冲区的长度，以便分配");
  Variant b = a;
  Variant c;
  c = b;
  // Gives up this value's hold on the text; the buffer has to live on as long as b and c use it.
  a = 5;  // the others keep the text
  EXPECT_EQ(b.AsString(), "长文本，超过短字符串缓冲区的长度，以便分配");
  // Compares addresses, not characters, to show that copying did not duplicate the text.
  EXPECT_EQ(c.StrData(), b.StrData());  // one buffer
  Variant d = std::move(c);
  // A moved-from Variant is unassigned, not merely in some valid state, so callers may go on using
  // it.
  EXPECT_TRUE(VarIsEmpty(c));
  EXPECT_EQ(d.AsString(), b.AsString());
  // Assigning a value to itself must not release the text before taking it again.
  d = d;
  EXPECT_EQ(d.AsString(), b.AsString());
  // A value that is not text has no character data, and the answer is a null pointer rather than
  // an error.
  EXPECT_EQ(Variant(5).StrData(), nullptr);
}
