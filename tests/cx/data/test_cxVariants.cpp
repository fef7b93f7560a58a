/*
 * Checks the comparison, predicate, array and stream routines for variants, mostly by pinning
 * exact results and exact bytes. Saved turns a variant into its bytes and Loaded turns bytes back
 * into a variant, so a stream test can look at either half alone or chain both as a round trip.
 * LoadError sends damaged bytes down the same path as Loaded and keeps the text of the error. The
 * scalar stream routines write no tags, so their values must be read back in the order in which
 * they were written.
 */
#include "cx/data/cxVariants.h"

#include "platform/core/fmtbcd.h"
#include "platform/core/sqltimst.h"

#include "tests/cx/data/helpers.h"
#include "tests/support/errors.h"

#include <gtest/gtest.h>

#include <cmath>

using cxtest::Bytes;
using cxtest::BytesOf;
using cxtest::StreamOf;
using testsupport::ErrorOf;

namespace {

std::vector<unsigned char> Saved(const Variant& v) {
  return BytesOf([&](TStream* s) { SaveVariantToStream(s, v); });
}

// The stream is a bare pointer that this function has to free. The catch frees it and passes the
// error on, because LoadError and the damage tests need to see that error.
Variant Loaded(const std::vector<unsigned char>& bytes) {
  TMemoryStream* m = StreamOf(bytes);
  Variant v;
  try {
    LoadVariantFromStream(m, v);
  } catch (...) {
    m->Free();
    throw;
  }
  m->Free();
  return v;
}

AnsiString LoadError(const std::vector<unsigned char>& bytes) {
  return ErrorOf([&] { Loaded(bytes); });
}

}  // namespace

TEST(CompareVariants, NullFirstArraysAfterScalars) {
  EXPECT_EQ(CompareVariants(Null(), Null()), 0);
  EXPECT_EQ(CompareVariants(Null(), Variant(5)), -1);
  EXPECT_EQ(CompareVariants(Variant(5), Null()), 1);
  EXPECT_EQ(CompareVariants(Variant(2), Variant(10)), -1);
  EXPECT_EQ(CompareVariants(Variant("b"), Variant("a")), 1);
  // Numbers compare by value, whatever their type: a double 2.0 equals an integer 2.
  EXPECT_EQ(CompareVariants(Variant(2.0), Variant(2)), 0);
  EXPECT_EQ(CompareVariants(VarArrayOf({1, 2}), VarArrayOf({1, 2, 3})), -1);  // High 1 - High 2
  // The result is the difference of the high bounds, 3 - 0 = 3, and is not cut down to 1. The
  // lengths decide before the elements do, so the 9 does not make the shorter array the greater
  // one.
  EXPECT_EQ(CompareVariants(VarArrayOf({1, 2, 3, 4}), VarArrayOf({9})), 3);
  // With equal lengths the first differing element decides: here 3 against 2 at index 1.
  EXPECT_EQ(CompareVariants(VarArrayOf({1, 3}), VarArrayOf({1, 2})), 1);
  EXPECT_EQ(CompareVariants(VarArrayOf({1, 2}), VarArrayOf({1, 2})), 0);
  // An array comes after a scalar whatever it holds, so {1} is greater than 7.
  EXPECT_EQ(CompareVariants(VarArrayOf({1}), Variant(7)), 1);
  EXPECT_EQ(CompareVariants(Variant(7), VarArrayOf({1})), -1);
  EXPECT_TRUE(VariantsEqual(Variant("x"), Variant(u"x")));
}

// Before, values the platform cannot compare gave -1 in both orders, so a sort or a
// binary search over a mixed column had no consistent order.
TEST(CompareVariants, IncomparableValuesStillHaveOneOrder) {
  const Variant pairs[][2] = {
      {Variant("abc"), Variant(5)},
      {Variant(), Variant(5)},
      {Variant(), Variant("x")},
      {VarAsError(3), Variant(1)},
      {Variant("abc"), VarFromDateTime(45000)},
  };
  for (const auto& p : pairs) {
    int ab = CompareVariants(p[0], p[1]), ba = CompareVariants(p[1], p[0]);
    // Zero has to be ruled out on its own, since 0 also satisfies the check for opposite signs
    // below.
    EXPECT_NE(ab, 0) << VarTypeAsText(VarType(p[0])) << " " << VarTypeAsText(VarType(p[1]));
    EXPECT_EQ(ab, -ba) << VarTypeAsText(VarType(p[0])) << " " << VarTypeAsText(VarType(p[1]));
  }
  EXPECT_EQ(CompareVariants(Variant(5), Variant("abc")), -1);  // numbers before text
}

TEST(VariantsEqualBoolAsText, BooleansCompareAsTheirTexts) {
  EXPECT_TRUE(VariantsEqualBoolAsText(Variant(true), Variant("True")));
  // The Boolean is compared by its text "True", so the text of its numeric form does not match.
  EXPECT_FALSE(VariantsEqualBoolAsText(Variant(true), Variant("-1")));
  // Null is not taken for False.
  EXPECT_FALSE(VariantsEqualBoolAsText(Null(), Variant(false)));
  EXPECT_TRUE(VariantsEqualBoolAsText(Variant(false), Variant(false)));
  EXPECT_FALSE(VariantsEqualBoolAsText(Variant(true), VarAsError(1)));  // the cast fails: not equal
  // With no Boolean on either side the values compare as usual, so 3 equals 3.0.
  EXPECT_TRUE(VariantsEqualBoolAsText(Variant(3), Variant(3.0)));
}

TEST(VariantPredicates, DatesNumbersAndEmptyTexts) {
  EXPECT_TRUE(IsDateVariant(VarFromDateTime(1)));
  EXPECT_TRUE(IsDateVariant(VarSQLTimeStampCreate(TDateTime(40000))));
  // A date is also held as a double, so only the variant's type tells the two apart.
  EXPECT_FALSE(IsDateVariant(Variant(1.0)));
  EXPECT_TRUE(IsDateVarType(VarSQLTimeStamp()));
  EXPECT_TRUE(IsNumericVariant(Variant(1)));
  EXPECT_TRUE(IsNumericVariant(VarFMTBcdCreate(AnsiString("1.5"))));
  // The type decides here, not the content: a text of digits is not a number.
  EXPECT_FALSE(IsNumericVariant(Variant("1")));
  EXPECT_TRUE(IsNullOrEmptyTextVariant(Null()));
  EXPECT_TRUE(IsNullOrEmptyTextVariant(Variant("")));
  EXPECT_TRUE(IsNullOrEmptyTextVariant(Variant(u"")));
  // An unassigned variant is neither Null nor an empty text, and a single space counts as text,
  // because nothing is trimmed.
  EXPECT_FALSE(IsNullOrEmptyTextVariant(Variant()));
  EXPECT_FALSE(IsNullOrEmptyTextVariant(Variant(" ")));
}

TEST(VariantArrays, BuildersGiveZeroBasedArrays) {
  Variant a;
  MakeVariantArray1(Variant("A"), a);
  EXPECT_EQ(VarArrayLowBound(a, 1), 0);
  EXPECT_EQ(VarArrayHighBound(a, 1), 0);
  // The array grows in place by one element: its bounds go from 0..0 to 0..1.
  AppendToVariantArray(a, Variant(2));
  EXPECT_EQ(VarArrayHighBound(a, 1), 1);
  EXPECT_EQ(VarToStr(a[0]), "A");
  EXPECT_EQ(a[1].AsInteger(), 2);
  Variant p;
  MakeVariantPair(Variant(1), Null(), p);
  EXPECT_EQ(VarArrayHighBound(p, 1), 1);
  EXPECT_TRUE(p[1].IsNull());
  // A low bound of 1: every element survives.
  Variant oneBased = VarArrayCreate({1, 2}, varVariant);
  oneBased[1] = 10;
  oneBased[2] = 20;
  AppendToVariantArray(oneBased, Variant(30));
  // Appending also moves the array to base 0: the elements at 1 and 2 are now at 0 and 1, and the
  // new one is at 2.
  EXPECT_EQ(VarArrayLowBound(oneBased, 1), 0);
  EXPECT_EQ(oneBased[0].AsInteger(), 10);
  EXPECT_EQ(oneBased[1].AsInteger(), 20);
  EXPECT_EQ(oneBased[2].AsInteger(), 30);
  Variant scalar = 1;
  // A scalar is not turned into an array; the append has to raise EVariantError.
  EXPECT_NE(ErrorOf<EVariantError>([&] { AppendToVariantArray(scalar, Variant(2)); }), "<no error>");
}

TEST(VariantStream, TagsAndPayloads) {
  struct Case {
    Variant v;
    std::vector<unsigned char> bytes;
  };
  // An integer takes the narrowest signed form that holds its value: 127 and -128 use one byte
  // after tag 2, 128 needs two after tag 3, and 40000 needs four after tag 4, low byte first. That
  // is why an unsigned byte of 200 also gets tag 3. An array is tag 1, then its count as a tagged
  // integer, then each element with its own tag, so {1, Null} has the count 2, 2 followed by 2, 1
  // and 0.
  const Case cases[] = {
      {Null(), Bytes({0})},
      {Unassigned(), Bytes({13})},
      {Variant(false), Bytes({8})},
      {Variant(true), Bytes({9})},
      {Variant(127), Bytes({2, 0x7F})},
      {Variant(-128), Bytes({2, 0x80})},
      {Variant(128), Bytes({3, 0x80, 0x00})},
      {Variant(-32768), Bytes({3, 0x00, 0x80})},
      {Variant(40000), Bytes({4, 0x40, 0x9C, 0x00, 0x00})},
      {Variant(static_cast<unsigned char>(200)), Bytes({3, 200, 0})},
      {Variant(1.0), Bytes({5, 0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F})},
      {Variant(-2.5), Bytes({5, 0, 0, 0, 0, 0, 0, 0, 0xA0, 0x00, 0xC0})},
      {Variant(0.5f), Bytes({15, 0, 0, 0, 0x3F})},
      {Variant(Currency::FromRaw(15000)), Bytes({16, 0x98, 0x3A, 0, 0, 0, 0, 0, 0})},
      {VarFromDateTime(1.0), Bytes({17, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F})},
      {Variant("ab"), Bytes({6, 2, 'a', 'b'})},
      {Variant(u"中"), Bytes({18, 1, 0, 0, 0, 0x2D, 0x4E})},
      {Variant(static_cast<unsigned short>(7)), Bytes({6, 1, '7'})},
      {VarArrayOf({}), Bytes({1, 2, 0})},
      {VarArrayOf({1, Null()}), Bytes({1, 2, 2, 2, 1, 0})},
  };
  for (const Case& c : cases) EXPECT_EQ(Saved(c.v), c.bytes) << VarTypeAsText(VarType(c.v));

  // A text of up to 255 bytes has a one-byte length, which gives 1 + 1 + 255 = 257 bytes. One byte
  // more changes the tag and widens the length to four bytes, 1 + 4 + 256 = 261, with 256 stored
  // as 0, 1, 0, 0.
  std::vector<unsigned char> s255 = Saved(Variant(AnsiString(255, 'x')));
  ASSERT_EQ(s255.size(), 257u);
  EXPECT_EQ(s255[0], 6);
  EXPECT_EQ(s255[1], 255);
  std::vector<unsigned char> s256 = Saved(Variant(AnsiString(256, 'x')));
  ASSERT_EQ(s256.size(), 261u);
  EXPECT_EQ(std::vector<unsigned char>(s256.begin(), s256.begin() + 5), Bytes({12, 0, 1, 0, 0}));
}

TEST(VariantStream, ValuesComeBackWithTheTypeTheirTagsGive) {
  struct Case {
    Variant v;
    TVarType type;
  };
  const Case cases[] = {
      {Null(), varNull},
      {Unassigned(), varEmpty},
      {Variant(5), varShortInt},  // the type follows the value
      {Variant(static_cast<unsigned char>(200)), varSmallint},
      {Variant(70000), varInteger},
      {Variant(1.25), varDouble},
      {Variant(1.5f), varSingle},
      {Variant(Currency::FromRaw(-1)), varCurrency},
      {VarFromDateTime(45000.75), varDate},
      {Variant(true), varBoolean},
      {Variant("短"), varString},
      {Variant(AnsiString(300, 'q')), varString},
      {Variant(u"\U0001F600 wide"), varOleStr},
      {Variant(static_cast<long long>(1) << 40), varString},  // Int64 travels as text
      {VarFMTBcdCreate(AnsiString("12.5")), varString},
      {VarSQLTimeStampCreate(TDateTime(45000.5)), varString},
  };
  // The type may change on the way but the value may not: an Int64 that comes back as text still
  // has to compare equal to the original number.
  for (const Case& c : cases) {
    Variant back = Loaded(Saved(c.v));
    EXPECT_EQ(VarType(back), c.type) << VarTypeAsText(VarType(c.v));
    EXPECT_EQ(CompareVariants(back, c.v), 0) << VarTypeAsText(VarType(c.v));
  }
  Variant nested = VarArrayOf({Variant("a"), VarArrayOf({1, 2.5}), Null(), VarArrayOf({})});
  Variant back = Loaded(Saved(nested));
  EXPECT_EQ(CompareVariants(back, nested), 0);
  // An empty array stays an array, with a high bound of -1, and does not become Null.
  EXPECT_EQ(VarArrayHighBound(back[3], 1), -1);

  // A double is stored in the wider ten-byte form, so these edge values, among them denormals, the
  // largest double and the infinities, check that widening and narrowing lose nothing.
  for (double d :
       {0.0, -0.0, 1e-310, -4.9e-324, 1.7976931348623157e308, 3.141592653589793, double(INFINITY), -double(INFINITY)}) {
    Variant r = Loaded(Saved(Variant(d)));
    EXPECT_EQ(r.AsDouble(), d) << d;
    // 0.0 == -0.0 holds, so the sign of zero needs its own check.
    EXPECT_EQ(std::signbit(r.AsDouble()), std::signbit(d)) << d;
  }
  // NaN is unequal even to itself, so it cannot go through the loop above.
  EXPECT_TRUE(std::isnan(Loaded(Saved(Variant(NAN))).AsDouble()));
}

TEST(VariantStream, WritingWhatHasNoFormFails) {
  // Two dimensions, each 0..1. The array form carries a single count, so it has no place for a
  // second dimension.
  Variant twoDim = VarArrayCreate({0, 1, 0, 1}, varVariant);
  EXPECT_EQ(ErrorOf<EWriteError>([&] { Saved(twoDim); }), "Stream write error");
  EXPECT_EQ(ErrorOf<EWriteError>([&] { Saved(VarAsError(5)); }), "Stream write error");
}

TEST(VariantStream, DamagedStreamsRaiseTheReadErrorAndAllocateNothingTheyClaim) {
  const std::vector<unsigned char> damaged[] = {
      Bytes({7}),  // a tag never written
      Bytes({19}),
      Bytes({255}),
      Bytes({}),                                 // nothing at all
      Bytes({4, 1, 2}),                          // cut inside a value
      Bytes({6, 5, 'a'}),                        // short text
      Bytes({12, 0xFF, 0xFF, 0xFF, 0x7F, 'a'}),  // claims 2 GB of text
      Bytes({12, 0xFF, 0xFF, 0xFF, 0xFF}),       // a negative length
      Bytes({18, 0xFF, 0xFF, 0xFF, 0x3F, 'a'}),  // claims a billion characters
      Bytes({1, 4, 0xFF, 0xFF, 0xFF, 0x7F, 0}),  // claims two billion elements
      Bytes({1, 2, 0xFF}),                       // a negative count
      Bytes({1, 6, 1, 0}),                       // a count of no integer kind
      Bytes({5, 0, 0, 0}),                       // a cut extended
  };
  for (const auto& b : damaged) EXPECT_EQ(LoadError(b), "Stream read error") << b.size();

  // Arrays nested deeper than any stream the layer writes: an error, not a blown stack.
  std::vector<unsigned char> deep;
  // Each triple opens an array with a count of 1 whose only element is the next triple, so this
  // makes 100000 levels. The 0 added afterwards is a Null for the innermost one: the bytes are
  // complete, and only the depth can cause the error.
  for (int i = 0; i < 100000; ++i) deep.insert(deep.end(), {1, 2, 1});
  deep.push_back(0);
  EXPECT_EQ(LoadError(deep), "Stream read error");

  // The position is left after an unknown tag.
  TMemoryStream* m = StreamOf(Bytes({7, 0}));
  Variant v;
  EXPECT_THROW(LoadVariantFromStream(m, v), EReadError);
  EXPECT_EQ(m->Position(), 1);
  m->Free();
}

TEST(ScalarStream, FixedWidthsWithoutTags) {
  auto bytes = BytesOf([](TStream* s) {
    StreamWriteBoolean(s, true);
    StreamWriteByte(s, 0xAB);
    StreamWriteSmallInt(s, -2);
    StreamWriteWord(s, 0xFFFE);
    StreamWriteInteger(s, 0x01020304);
    StreamWriteLargeInt(s, -1);
    StreamWriteCurrency(s, Currency::FromRaw(1));
    StreamWriteDateTime(s, 1.0);
    StreamWriteExtended(s, 1.0);
    StreamWriteString(s, "张");
    StreamWriteWideString(s, u"ab");
  });
  // The first ten bytes are the Boolean (1), the byte (1), the small integer (2), the word (2) and
  // the integer (4). Here -2 and 0xFFFE give the same two bytes, so only the reading call decides
  // the sign.
  std::vector<unsigned char> expected = Bytes({1, 0xAB, 0xFE, 0xFF, 0xFE, 0xFF, 4, 3, 2, 1});
  for (int i = 0; i < 8; ++i) expected.push_back(0xFF);
  for (int b : {1, 0, 0, 0, 0, 0, 0, 0}) expected.push_back(static_cast<unsigned char>(b));
  for (int b : {0, 0, 0, 0, 0, 0, 0xF0, 0x3F}) expected.push_back(static_cast<unsigned char>(b));
  for (int b : {0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F}) expected.push_back(static_cast<unsigned char>(b));
  // The length of a narrow text counts bytes, so this single character has length 2. The length of
  // a wide text counts characters: "ab" also has length 2 but takes four bytes.
  for (int b : {2, 0, 0, 0, 0xD5, 0xC5}) expected.push_back(static_cast<unsigned char>(b));
  for (int b : {2, 0, 0, 0, int('a'), 0, int('b'), 0}) expected.push_back(static_cast<unsigned char>(b));
  EXPECT_EQ(bytes, expected);

  TMemoryStream* m = StreamOf(bytes);
  EXPECT_TRUE(StreamReadBoolean(m));
  EXPECT_EQ(StreamReadByte(m), 0xAB);
  EXPECT_EQ(StreamReadSmallInt(m), -2);
  EXPECT_EQ(StreamReadWord(m), 0xFFFE);
  EXPECT_EQ(StreamReadInteger(m), 0x01020304);
  EXPECT_EQ(StreamReadLargeInt(m), -1);
  EXPECT_EQ(StreamReadCurrency(m).Raw(), 1);
  EXPECT_EQ(StreamReadDateTime(m), 1.0);
  EXPECT_EQ(StreamReadExtended(m), 1.0);
  EXPECT_EQ(StreamReadString(m), "张");
  EXPECT_EQ(StreamReadWideString(m), u"ab");
  // The reads above have used up every byte, so one more has to raise an error instead of
  // returning a made-up value.
  EXPECT_EQ(ErrorOf<EReadError>([&] { StreamReadInteger(m); }), "Stream read error");
  m->Free();

  // A Boolean byte other than 0 reads as True.
  m = StreamOf(Bytes({7}));
  EXPECT_TRUE(StreamReadBoolean(m));
  m->Free();
}

TEST(Filers, ReadAndWriteIntegersAndTexts) {
  TMemoryStream* m = new TMemoryStream();
  TcxWriter* w = new TcxWriter(m);
  w->WriteInteger(-5);
  w->WriteString("DataController1");
  // Freeing the writer, and later the reader, leaves the stream alive, so the test frees it itself
  // at the end.
  w->Free();
  // Writing leaves the position behind the last value, so the reader needs the stream set back to
  // its start.
  m->SetPosition(0);
  TcxReader* r = new TcxReader(m);
  EXPECT_EQ(r->Stream(), m);
  EXPECT_EQ(r->ReadInteger(), -5);
  EXPECT_EQ(r->ReadString(), "DataController1");
  r->Free();
  m->Free();
}
