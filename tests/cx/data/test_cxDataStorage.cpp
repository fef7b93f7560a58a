/*
 * Checks three layers byte for byte: value types that convert, compare and stream a single cell, a
 * storage that packs such cells into records, and a sorted lookup list. The value type tests work
 * on a bare cell buffer, while the storage tests add definitions, fill records by index and read
 * them back after the layout has changed. Definitions decide the layout, so many tests alter them
 * while records already hold data. Streamed records are compared with literal bytes, which fixes
 * the format. The value type registry is shared state, and the first test empties and refills it.
 */
#include "cx/data/cxDataStorage.h"

#include "platform/core/encoding.h"
#include "platform/core/fmtbcd.h"
#include "platform/core/sqltimst.h"
#include "platform/core/stringlist.h"

#include "tests/cx/data/helpers.h"
#include "tests/support/errors.h"

#include <gtest/gtest.h>

#include <cstring>

using cxtest::Bytes;
using cxtest::BytesOf;
using cxtest::StreamOf;
using testsupport::ErrorOf;

namespace {

// One cell of a value type, freed with the type's own rule.
class TCell {
 public:
  // The buffer starts zeroed, which a type reads as its empty value: a string cell that was never
  // set compares as an empty string and can still be freed.
  explicit TCell(TcxValueTypeClass t) : t_(t), bytes_(static_cast<size_t>(t->ValueSize()) + 8, 0) {}
  // The cell may own memory outside the buffer, such as a string or an object, so the type has to
  // release it while the bytes are still there; the vector goes after this body has run.
  ~TCell() { t_->FreeCellData(bytes_.data()); }
  void* data() { return bytes_.data(); }
  void Set(const Variant& v) { t_->VariantToCell(bytes_.data(), v); }
  Variant Get() {
    Variant v;
    t_->CellToVariant(bytes_.data(), v);
    return v;
  }

 private:
  TcxValueTypeClass t_;
  std::vector<unsigned char> bytes_;
};

// Goes through a real cell rather than streaming the variant, so the bytes show the value after
// its conversion to the type.
std::vector<unsigned char> CellBytes(TcxValueTypeClass t, const Variant& v) {
  TCell c(t);
  c.Set(v);
  return BytesOf([&](TStream* s) { t->WriteCellToStream(c.data(), s); });
}

// Expected bytes for a floating-point value, made with the stream's own extended writer so that
// the tables need not spell that encoding out.
std::vector<unsigned char> Ext(double d) {
  return BytesOf([&](TStream* s) { StreamWriteExtended(s, d); });
}

std::vector<unsigned char> Join(std::vector<unsigned char> a, const std::vector<unsigned char>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The 125 milliseconds matter: they give the time stamp tests a fraction part that is not zero.
TDateTime Stamp() { return EncodeDate(2024, 5, 17) + EncodeTime(9, 30, 0, 125); }

}  // namespace

// The position in the list is part of what is checked, not just the set of names. The test takes
// the shared registry down on the way, so it has to end with all 14 types registered again.
TEST(ValueTypes, RegisteredInTheirOrderUnderTheirShortNames) {
  const char* names[] = {"String",   "WideString", "Smallint", "Integer", "Word",         "Boolean", "Float",
                         "Currency", "DateTime",   "LargeInt", "FMTBcd",  "SQLTimeStamp", "Variant", "Object"};
  TcxValueTypeClassList* list = GetValueTypeClassList();
  ASSERT_EQ(list->Count(), 14);
  for (int i = 0; i < 14; ++i) {
    EXPECT_EQ(list->Items(i)->ShortName(), names[i]);
    EXPECT_EQ(list->ItemByShortName(names[i]), list->Items(i));
  }
  // Lookup is case-sensitive, and an unknown name answers null instead of raising.
  EXPECT_EQ(list->ItemByShortName("string"), nullptr);
  EXPECT_EQ(list->ItemByShortName("SQLTimeStamp"), TcxSQLTimeStampValueType::Class());
  EXPECT_EQ(TcxValueType::Class()->ShortName(), "");
  EXPECT_TRUE(TcxObjectValueType::Class()->InheritsFrom(TcxIntegerValueType::StaticClass()));
  EXPECT_TRUE(TcxWideStringValueType::Class()->IsString());
  EXPECT_FALSE(TcxVariantValueType::Class()->IsStringType());

  // Exit unregisters and frees the registry; a later use finds it empty.
  cxDataStorageFinalization();
  EXPECT_EQ(GetValueTypeClassList()->Count(), 0);
  // The count above has used the list again since it was freed, so this call covers finalizing a
  // registry that exists but is empty.
  cxDataStorageFinalization();
  cxDataStorageInitialization();
  cxDataStorageInitialization();  // registers nothing twice
  EXPECT_EQ(GetValueTypeClassList()->Count(), 14);
}

// Each value is written, compared with literal bytes, read into a fresh cell and compared again.
// Numbers are little-endian and texts carry a four-byte length first: "ab" gives 2, 0, 0, 0, 'a',
// 'b'. For wide text the length counts 16-bit units, so one Chinese character has length 1 and two
// bytes after it.
TEST(ValueTypes, EveryTypeRoundTripsThroughItsStreamForm) {
  struct Case {
    TcxValueTypeClass type;
    Variant value;
    std::vector<unsigned char> bytes;
  };
  const Case cases[] = {
      {TcxStringValueType::Class(), Variant("ab"), Bytes({2, 0, 0, 0, 'a', 'b'})},
      {TcxWideStringValueType::Class(), Variant(u"中"), Bytes({1, 0, 0, 0, 0x2D, 0x4E})},
      {TcxSmallintValueType::Class(), Variant(-2), Bytes({0xFE, 0xFF})},
      {TcxIntegerValueType::Class(), Variant(5), Bytes({5, 0, 0, 0})},
      {TcxWordValueType::Class(), Variant(65535), Bytes({0xFF, 0xFF})},
      {TcxBooleanValueType::Class(), Variant(true), Bytes({1})},
      {TcxFloatValueType::Class(), Variant(1.0), Ext(1.0)},
      {TcxCurrencyValueType::Class(), Variant(Currency::FromRaw(2)), Bytes({2, 0, 0, 0, 0, 0, 0, 0})},
      {TcxDateTimeValueType::Class(), VarFromDateTime(1.0), Bytes({0, 0, 0, 0, 0, 0, 0xF0, 0x3F})},
      {TcxLargeIntValueType::Class(), Variant(-2LL), Bytes({0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF})},
      // The BCD travels as the double of it, the time stamp as its date-time.
      {TcxFMTBcdValueType::Class(), VarFMTBcdCreate(AnsiString("12.5")), Join(Bytes({5}), Ext(12.5))},
      {TcxSQLTimeStampValueType::Class(), VarSQLTimeStampCreate(TDateTime(1.0)),
       Bytes({17, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F})},
      {TcxVariantValueType::Class(), Variant("x"), Bytes({6, 1, 'x'})},
      {TcxObjectValueType::Class(), TcxObjectValueType::ObjectValue(nullptr), Bytes({})},
  };
  for (const Case& c : cases) {
    std::vector<unsigned char> bytes = CellBytes(c.type, c.value);
    EXPECT_EQ(bytes, c.bytes) << c.type->ShortName();
    TCell back(c.type);
    TMemoryStream* m = StreamOf(bytes);
    c.type->ReadCellFromStream(back.data(), m);
    // Reading has to consume exactly what was written. In a record the next field starts right
    // there, so one byte too few or too many would shift everything that follows.
    EXPECT_EQ(m->Position(), m->Size()) << c.type->ShortName();
    m->Free();
    // Compared by value, since a cell may answer another variant type than it was given: an FMTBcd
    // cell answers a double.
    EXPECT_EQ(CompareVariants(back.Get(), c.value), 0) << c.type->ShortName();
  }
}

// Before, the wide text was written through code page 936 and came back as '?'.
TEST(ValueTypes, WideTextKeepsCharactersOutsideTheCodePage) {
  // An accented letter, a Thai letter and a character above U+FFFF, which takes two 16-bit units.
  // The text has 7 characters but 9 units, so a length counted in characters would cut it short.
  WideString w = u"caf\u00e9 \u0e01 \U0001F600";
  std::vector<unsigned char> bytes = CellBytes(TcxWideStringValueType::Class(), Variant(w));
  TCell back(TcxWideStringValueType::Class());
  TMemoryStream* m = StreamOf(bytes);
  TcxWideStringValueType::Class()->ReadCellFromStream(back.data(), m);
  m->Free();
  EXPECT_EQ(back.Get().AsWideString(), w);
}

TEST(ValueTypes, CompareCells) {
  TCell nil1(TcxStringValueType::Class()), nil2(TcxStringValueType::Class()), a(TcxStringValueType::Class());
  a.Set(Variant("a"));
  // Both cells are still zeroed, so this compares two strings that were never assigned; such a
  // string equals its like and sorts before any text with characters.
  EXPECT_EQ(TcxStringValueType::Class()->CompareCells(nil1.data(), nil2.data()), 0);
  EXPECT_EQ(TcxStringValueType::Class()->CompareCells(nil1.data(), a.data()), -1);
  EXPECT_EQ(TcxStringValueType::Class()->CompareCells(a.data(), nil1.data()), 1);

  auto compare = [](TcxValueTypeClass t, const Variant& x, const Variant& y) {
    TCell cx(t), cy(t);
    cx.Set(x);
    cy.Set(y);
    return t->CompareCells(cx.data(), cy.data());
  };
  // The two values share the same low 32 bits, both 1, so a comparison that looked at the low half
  // alone would call them equal.
  EXPECT_EQ(compare(TcxLargeIntValueType::Class(), Variant(1LL), Variant((1LL << 32) + 1)), -1);
  EXPECT_EQ(compare(TcxLargeIntValueType::Class(), Variant(-1LL), Variant(1LL)), -1);
  // Before, the difference overflowed and put 2147483647 before -2.
  EXPECT_GT(compare(TcxIntegerValueType::Class(), Variant(2147483647), Variant(-2)), 0);
  EXPECT_LT(compare(TcxIntegerValueType::Class(), Variant(-2147483647 - 1), Variant(1)), 0);
  // Only the sign is checked for the small integers, as the size of the result is not fixed: here
  // the plain difference would be -65535.
  EXPECT_LT(compare(TcxSmallintValueType::Class(), Variant(-32768), Variant(32767)), 0);
  EXPECT_LT(compare(TcxWordValueType::Class(), Variant(0), Variant(65535)), 0);
  EXPECT_EQ(compare(TcxBooleanValueType::Class(), Variant(true), Variant(false)), 1);
  EXPECT_EQ(compare(TcxFloatValueType::Class(), Variant(1.5), Variant(1.25)), 1);
  EXPECT_EQ(compare(TcxCurrencyValueType::Class(), Variant(Currency(1)), Variant(Currency(1))), 0);
  EXPECT_EQ(compare(TcxDateTimeValueType::Class(), VarFromDateTime(2), VarFromDateTime(1)), 1);
  EXPECT_EQ(compare(TcxFMTBcdValueType::Class(), Variant("1.50"), Variant(1.5)), 0);
  EXPECT_EQ(compare(TcxVariantValueType::Class(), Variant(2), Variant("a")), -1);
  // Chinese text in code page 936 order: 李 C0EE, 王 CDF5, 张 D5C5, 赵 D5D4.
  EXPECT_EQ(compare(TcxStringValueType::Class(), Variant("李"), Variant("王")), -1);
  EXPECT_EQ(compare(TcxStringValueType::Class(), Variant("赵"), Variant("张")), 1);
  EXPECT_EQ(compare(TcxStringValueType::Class(), Variant("a"), Variant("B")), 1);  // ordinal, case-sensitive

  // Time stamps differing in the fractions alone compare by their difference.
  TSQLTimeStamp t1 = DateTimeToSQLTimeStamp(Stamp()), t2 = t1;
  // Adding 2 to the fractions makes the first stamp smaller by 2, and the result is -2 rather than
  // -1. Callers must therefore test the sign, not compare with -1.
  t2.Fractions += 2;
  EXPECT_EQ(compare(TcxSQLTimeStampValueType::Class(), VarSQLTimeStampCreate(t1), VarSQLTimeStampCreate(t2)), -2);
  // Starts again from t1 so that the year alone differs; a difference there gives a plain 1, not a
  // distance.
  t2 = t1;
  t2.Year -= 1;
  EXPECT_EQ(compare(TcxSQLTimeStampValueType::Class(), VarSQLTimeStampCreate(t1), VarSQLTimeStampCreate(t2)), 1);
}

// Each input is deliberately of another type than the cell where that shows a conversion. The
// integer cell rounds 3.6 to 4, and the FMTBcd cell takes "1234.5600", answers a double and shows
// "1234.56" without the trailing zeros.
TEST(ValueTypes, VariantsAndDisplayTexts) {
  struct Case {
    TcxValueTypeClass type;
    Variant in;
    TVarType outType;
    AnsiString text;
  };
  const Case cases[] = {
      {TcxStringValueType::Class(), Variant(12), varString, "12"},
      {TcxWideStringValueType::Class(), Variant("张三"), varOleStr, "张三"},
      {TcxSmallintValueType::Class(), Variant("-7"), varSmallint, "-7"},
      {TcxIntegerValueType::Class(), Variant(3.6), varInteger, "4"},
      {TcxWordValueType::Class(), Variant(9), varWord, "9"},
      {TcxBooleanValueType::Class(), Variant(1), varBoolean, "True"},
      {TcxFloatValueType::Class(), Variant("2.5"), varDouble, "2.5"},
      {TcxCurrencyValueType::Class(), Variant(1.25), varCurrency, "1.25"},
      {TcxDateTimeValueType::Class(), VarFromDateTime(Stamp()), varDate, DateTimeToStr(Stamp())},
      {TcxLargeIntValueType::Class(), Variant("9000000000"), varInt64, "9000000000"},
      {TcxFMTBcdValueType::Class(), Variant("1234.5600"), varDouble, "1234.56"},
      {TcxSQLTimeStampValueType::Class(), VarFromDateTime(Stamp()), varDate, DateTimeToStr(Stamp())},
      {TcxVariantValueType::Class(), Variant(u"w"), varOleStr, "w"},
  };
  for (const Case& c : cases) {
    TCell cell(c.type);
    cell.Set(c.in);
    EXPECT_EQ(VarType(cell.Get()), c.outType) << c.type->ShortName();
    AnsiString text;
    c.type->CellToDisplayText(cell.data(), text);
    EXPECT_EQ(text, c.text) << c.type->ShortName();
  }
  // A time stamp that holds no date shows no text, and fails as a variant.
  TCell bad(TcxSQLTimeStampValueType::Class());
  TSQLTimeStamp t = DateTimeToSQLTimeStamp(Stamp());
  t.Month = 14;
  // The struct is copied straight into the cell because month 14 is no real date and could not
  // arrive there through a date variant.
  std::memcpy(bad.data(), &t, sizeof t);
  // Starts as something other than empty, so the check below proves that the call cleared it.
  AnsiString text = "x";
  TcxSQLTimeStampValueType::Class()->CellToDisplayText(bad.data(), text);
  EXPECT_EQ(text, "");
}

// The variant is passed by reference and converted on success, so a caller sees its type change:
// "12" comes back as the integer 12. On failure it keeps its old type, as the "abc" case shows.
TEST(ValueTypes, CanHoldVariantConvertsInPlaceOrAnswersFalse) {
  Variant v = "12";
  EXPECT_TRUE(TcxIntegerValueType::Class()->CanHoldVariant(v));
  EXPECT_EQ(VarType(v), varInteger);
  EXPECT_EQ(v.AsInteger(), 12);
  v = "abc";
  EXPECT_FALSE(TcxIntegerValueType::Class()->TryCastValue(v));
  EXPECT_EQ(VarType(v), varString);
  v = Null();
  EXPECT_TRUE(TcxDateTimeValueType::Class()->CanHoldVariant(v));
  v = VarArrayOf({1});
  EXPECT_TRUE(TcxVariantValueType::Class()->CanHoldVariant(v));
  // A well-formed number that is out of range: 70000 is above the 32767 a Smallint can hold, so
  // the answer is false rather than a wrapped value.
  v = "70000";
  EXPECT_FALSE(TcxSmallintValueType::Class()->CanHoldVariant(v));
  v = "3.25";
  EXPECT_TRUE(TcxFMTBcdValueType::Class()->CanHoldVariant(v));
  EXPECT_TRUE(VarIsFMTBcd(v));
  v = "not a date";
  EXPECT_FALSE(TcxSQLTimeStampValueType::Class()->CanHoldVariant(v));
}

// Setting the cell hands the object over to it, so the test must not free the list itself.
// Streaming skips such cells in both directions: writing gives no bytes, and reading leaves the
// position at 0 even though three bytes are waiting.
TEST(ValueTypes, ObjectCellsOwnTheirObjectsAndStreamNothing) {
  TCell cell(TcxObjectValueType::Class());
  TStringList* owned = new TStringList();
  cell.Set(TcxObjectValueType::ObjectValue(owned));
  EXPECT_EQ(TcxObjectValueType::ObjectOf(cell.Get()), owned);
  EXPECT_TRUE(BytesOf([&](TStream* s) { TcxObjectValueType::Class()->WriteCellToStream(cell.data(), s); }).empty());
  TCell read(TcxObjectValueType::Class());
  TMemoryStream* m = StreamOf(Bytes({1, 2, 3}));
  TcxObjectValueType::Class()->ReadCellFromStream(read.data(), m);
  EXPECT_EQ(m->Position(), 0);
  m->Free();
  EXPECT_EQ(TcxObjectValueType::ObjectOf(read.Get()), nullptr);
  // The cell frees the list (a leak check would catch it otherwise).
}

// ---------------------------------------------------------------------------------
// Storage

namespace {

// A storage with a string and an integer definition, the layout most tests below count on. In Add
// the second argument asks for buffering and the fourth for stored display texts. The destructor
// frees just the storage, so a test may free a definition earlier.
struct TStore {
  TStore() {
    s = new TcxDataStorage();
    name = s->ValueDefs()->Add(TcxStringValueType::Class(), true, nullptr, false);
    age = s->ValueDefs()->Add(TcxIntegerValueType::Class(), true, nullptr, false);
  }
  ~TStore() { s->Free(); }
  TcxDataStorage* s;
  TcxValueDef* name;
  TcxValueDef* age;
};

}  // namespace

TEST(DataStorage, RecordsHoldTypedValuesAndDisplayTexts) {
  TStore t;
  EXPECT_EQ(t.s->ValueDefs()->RecordOffset(), 1);
  EXPECT_EQ(t.name->Offset(), 1);
  // A field takes one byte for its Null flag plus its value. With 8-byte pointers the name starts
  // at 1 and takes 1 + 8, the age starts at 10 and takes 1 + 4, and the record is 15 bytes long.
  EXPECT_EQ(t.age->Offset(), 1 + 1 + int(sizeof(void*)));
  EXPECT_EQ(t.s->ValueDefs()->RecordSize(), t.age->Offset() + 5);

  t.s->SetRecordCount(3);
  // Setting the count allocates no buffers. A record gets one when a value is first written, and
  // until then it reads as Null with an empty display text.
  EXPECT_FALSE(t.s->HasBuffer(0));
  EXPECT_TRUE(t.s->GetRecordValue(0, t.name).IsNull());
  t.s->SetRecordValue(1, t.name, Variant("张三"));
  t.s->SetRecordValue(1, t.age, Variant("42"));
  EXPECT_EQ(VarToStr(t.s->GetRecordValue(1, t.name)), "张三");
  EXPECT_EQ(VarType(t.s->GetRecordValue(1, t.age)), varInteger);
  EXPECT_EQ(t.s->GetRecordDisplayText(1, t.age), "42");
  EXPECT_EQ(t.s->GetRecordDisplayText(0, t.age), "");
  t.s->SetRecordValue(1, t.name, Null());
  EXPECT_TRUE(t.s->GetRecordValue(1, t.name).IsNull());

  // A definition keeping display texts keeps them beside the values.
  TcxValueDef* shown = t.s->ValueDefs()->Add(TcxFloatValueType::Class(), true, nullptr, true);
  t.s->SetRecordValue(2, shown, Variant(1.5));
  t.s->SetRecordDisplayText(2, shown, "一点五");
  EXPECT_EQ(t.s->GetRecordDisplayText(2, shown), "一点五");
  EXPECT_EQ(t.s->GetRecordValue(2, shown).AsDouble(), 1.5);

  // Indexes 0 to 2 exist here, so 3 is the first one past the end. Negative indexes name internal
  // records, and as none was appended -1 is refused as well.
  EXPECT_EQ(ErrorOf<EListError>([&] { t.s->GetRecordValue(3, t.name); }), "List index out of bounds (3)");
  EXPECT_EQ(ErrorOf<EListError>([&] { t.s->GetRecordValue(-1, t.name); }), "List index out of bounds (-1)");

  // Inserting in front moves record 1 to index 2 with its buffer, and deleting the new record
  // moves it back.
  t.s->InsertRecord(0);
  EXPECT_EQ(t.s->RecordCount(), 4);
  EXPECT_EQ(VarToStr(t.s->GetRecordValue(2, t.age)), "42");
  t.s->DeleteRecord(0);
  EXPECT_EQ(VarToStr(t.s->GetRecordValue(1, t.age)), "42");
  // A negative count is taken as zero and drops all the records.
  t.s->SetRecordCount(-5);
  EXPECT_EQ(t.s->RecordCount(), 0);
}

// Adding a definition widens buffers that already hold data, and freeing one closes the gap it
// leaves. The values of the other definitions have to move to their new offsets unharmed, and the
// new field must start as Null.
TEST(DataStorage, DefinitionsWidenAndNarrowRecords) {
  TStore t;
  t.s->SetRecordCount(2);
  t.s->SetRecordValue(0, t.name, Variant("a"));
  t.s->SetRecordValue(0, t.age, Variant(7));
  TcxValueDef* extra = t.s->ValueDefs()->Add(TcxVariantValueType::Class(), true, nullptr, false);
  EXPECT_TRUE(t.s->GetRecordValue(0, extra).IsNull());
  t.s->SetRecordValue(0, extra, Variant("v"));
  EXPECT_EQ(VarToStr(t.s->GetRecordValue(0, t.name)), "a");
  t.name->Free();  // a definition that goes leaves every record
  EXPECT_EQ(t.s->ValueDefs()->Count(), 2);
  EXPECT_EQ(t.s->GetRecordValue(0, t.age).AsInteger(), 7);
  EXPECT_EQ(VarToStr(t.s->GetRecordValue(0, extra)), "v");
  EXPECT_EQ(t.s->InternalValueDefs()->Count(), 2);  // mirrors follow
  extra->Free();
  t.age->Free();
  // With no definition left, a null definition still reads as Null instead of failing.
  EXPECT_TRUE(t.s->GetRecordValue(0, nullptr).IsNull());
  // Both definitions were freed above, so the members are cleared rather than left pointing at
  // freed memory.
  t.name = t.age = nullptr;
}

// Before, removing the only buffered definition freed whole buffers: the record IDs and
// the in-use flags of internal records went with them.
TEST(DataStorage, RemovingTheLastBufferedDefinitionKeepsRecordIDsAndInternalRecords) {
  // Built without TStore because the case needs a storage with exactly one definition.
  TcxDataStorage* s = new TcxDataStorage();
  s->SetKeepRecordIDs(true);
  TcxValueDef* only = s->ValueDefs()->Add(TcxIntegerValueType::Class(), true, nullptr, false);
  s->SetRecordCount(2);
  s->SetRecordValue(1, only, Variant(5));
  int edited = s->AppendInternalRecord();
  // Writing a value gives the internal record a real buffer, which the removal of the definition
  // below then has to shrink rather than free.
  s->SetRecordValue(edited, only, Variant(6));
  only->Free();
  EXPECT_EQ(s->RecordIDOf(0), 1);
  EXPECT_EQ(s->RecordIDOf(1), 2);
  EXPECT_TRUE(s->GetRecordValue(1, nullptr).IsNull());
  EXPECT_EQ(s->AppendInternalRecord(), -2);  // -1 is still in use
  s->Free();
}

// IDs come from a counter that moves on with each new record and starts again at 1 once the
// storage has been emptied. AssignRecordID leaves the counter alone: after 1 is given out and
// replaced by 77, the next record gets 2, not 78.
TEST(DataStorage, RecordIDs) {
  TcxDataStorage* s = new TcxDataStorage();
  s->SetKeepRecordIDs(true);
  // The four-byte ID sits between the record's leading byte and the first field, so the fields
  // start at 5 instead of 1.
  EXPECT_EQ(s->ValueDefs()->RecordOffset(), 5);
  TcxValueDef* d = s->ValueDefs()->Add(TcxStringValueType::Class(), true, nullptr, false);
  EXPECT_EQ(d->Offset(), 5);
  s->SetRecordCount(3);
  EXPECT_EQ(s->RecordIDOf(0), 1);
  EXPECT_EQ(s->RecordIDOf(1), 2);
  EXPECT_EQ(s->RecordIDOf(2), 3);
  s->DeleteRecord(1);
  s->AppendRecord();
  EXPECT_EQ(s->RecordIDOf(2), 4);  // never reused while records remain
  s->SetRecordCount(0);
  s->AppendRecord();
  EXPECT_EQ(s->RecordIDOf(0), 1);
  s->AssignRecordID(0, 77);
  EXPECT_EQ(s->RecordIDOf(0), 77);
  s->InsertRecord(0);
  EXPECT_EQ(s->RecordIDOf(0), 2);
  s->ClearRecords(false);  // the records stay, with fresh IDs
  EXPECT_EQ(s->RecordCount(), 2);
  EXPECT_EQ(s->RecordIDOf(0), 3);
  EXPECT_EQ(s->RecordIDOf(1), 4);
  // Switching IDs off and on with records in place: fresh buffers in the new layout.
  s->SetRecordValue(0, d, Variant("x"));
  int internal = s->AppendInternalRecord();
  s->SetRecordValue(internal, d, Variant("kept"));
  // The switch treats the two kinds of record differently: ordinary ones lose their values, while
  // internal ones are carried over to the new layout. Switching IDs on again numbers the records
  // from 1, so record 1 gets ID 2.
  s->SetKeepRecordIDs(false);
  EXPECT_EQ(s->RecordIDOf(0), 0);
  EXPECT_TRUE(s->GetRecordValue(0, d).IsNull());
  EXPECT_EQ(VarToStr(s->GetRecordValue(internal, d)), "kept");
  s->SetKeepRecordIDs(true);
  EXPECT_EQ(s->RecordIDOf(1), 2);
  EXPECT_EQ(VarToStr(s->GetRecordValue(internal, d)), "kept");
  s->Free();
}

// Internal records are addressed by negative indexes, -1 being the first slot. Deleting one frees
// its slot without renumbering the rest, so -2 stays valid and the next append gets -1 again.
TEST(DataStorage, InternalRecordsMirrorTheLayoutAndReuseTheirSlots) {
  TStore t;
  int cleared = 0;
  t.s->OnClearInternalRecords = [&](TObject* Sender) {
    EXPECT_EQ(Sender, t.s);
    ++cleared;
  };
  EXPECT_EQ(t.s->AppendInternalRecord(), -1);
  EXPECT_EQ(t.s->AppendInternalRecord(), -2);
  t.s->SetRecordValue(-2, t.name, Variant("copy"));  // an ordinary definition maps to its mirror
  EXPECT_EQ(VarToStr(t.s->GetRecordValue(-2, t.name)), "copy");
  TcxValueDef* mirror = t.s->InternalValueDefs()->FindByLinkedObject(t.name);
  ASSERT_NE(mirror, nullptr);
  EXPECT_EQ(VarToStr(t.s->GetRecordValue(-2, mirror)), "copy");
  t.s->DeleteRecord(-1);
  EXPECT_EQ(t.s->AppendInternalRecord(), -1);
  EXPECT_EQ(t.s->InternalRecordCount(), 2);
  // True keeps the internal records and does not raise the event; false drops them and raises it
  // once.
  t.s->Clear(true);
  EXPECT_EQ(cleared, 0);
  EXPECT_EQ(t.s->InternalRecordCount(), 2);
  t.s->Clear(false);
  EXPECT_EQ(cleared, 1);
  EXPECT_EQ(t.s->InternalRecordCount(), 0);
}

// The order runs from no buffer through Null to the values. Record 0 was never written, record 1
// holds an explicit Null, and Null sorts even before -3.
TEST(DataStorage, CompareRecordsPutsNoBufferThenNullFirst) {
  TStore t;
  t.s->SetRecordCount(4);
  t.s->SetRecordValue(1, t.age, Null());  // has a buffer, value Null
  t.s->SetRecordValue(2, t.age, Variant(3));
  t.s->SetRecordValue(3, t.age, Variant(-3));
  EXPECT_EQ(t.s->CompareRecords(0, 1, t.age), -1);
  EXPECT_EQ(t.s->CompareRecords(1, 0, t.age), 1);
  EXPECT_EQ(t.s->CompareRecords(1, 1, t.age), 0);
  EXPECT_EQ(t.s->CompareRecords(1, 3, t.age), -1);
  EXPECT_EQ(t.s->CompareRecords(3, 2, t.age), -1);
  const void* data = nullptr;
  // The result tells whether the value is Null, so true means there is nothing to read behind the
  // reference.
  EXPECT_TRUE(t.s->GetValueDataRef(1, t.age, data));
  EXPECT_FALSE(t.s->GetValueDataRef(2, t.age, data));
  int v;
  // Copied out rather than read through an int pointer, because fields are packed without padding
  // and the integer need not be aligned.
  std::memcpy(&v, data, 4);
  EXPECT_EQ(v, 3);
  t.s->SetRecordValue(2, t.name, Variant("名"));
  EXPECT_FALSE(t.s->GetValueDataRef(2, t.name, data));
  EXPECT_EQ(*static_cast<const AnsiString*>(data), "名");  // the string itself, resolved
}

// A record starts with a byte that is 1 when it has no buffer, and then nothing follows. Otherwise
// each definition writes a Null byte, its value if it has one, and its display text if it keeps
// one.
TEST(DataStorage, RecordStreamForm) {
  TStore t;
  t.s->SetRecordCount(3);
  EXPECT_EQ(BytesOf([&](TStream* m) { t.s->SaveRecordToStream(0, m); }), Bytes({1}));
  t.s->SetRecordValue(1, t.age, Variant(9));
  EXPECT_EQ(BytesOf([&](TStream* m) { t.s->SaveRecordToStream(1, m); }),
            Bytes({0, /*name Null*/ 1, /*age*/ 0, 9, 0, 0, 0}));
  // A stored display text is written whether the value is Null or not.
  TcxValueDef* shown = t.s->ValueDefs()->Add(TcxSmallintValueType::Class(), true, nullptr, true);
  t.s->SetRecordDisplayText(1, shown, "x");
  EXPECT_EQ(BytesOf([&](TStream* m) { t.s->SaveRecordToStream(1, m); }),
            Bytes({0, 1, 0, 9, 0, 0, 0, /*shown Null*/ 1, /*text*/ 1, 0, 0, 0, 'x'}));

  t.s->SetRecordValue(2, t.name, Variant("张"));
  t.s->SetRecordValue(2, shown, Variant(-1));
  auto bytes = BytesOf([&](TStream* m) { t.s->SaveRecordToStream(2, m); });
  TMemoryStream* m = StreamOf(bytes);
  // The target had no buffer, so loading has to create one. The age was never set in the source
  // and arrives as Null.
  t.s->LoadRecordFromStream(0, m);
  m->Free();
  EXPECT_EQ(VarToStr(t.s->GetRecordValue(0, t.name)), "张");
  EXPECT_TRUE(t.s->GetRecordValue(0, t.age).IsNull());
  EXPECT_EQ(t.s->GetRecordValue(0, shown).AsInteger(), -1);
  // An empty record read back frees the buffer.
  m = StreamOf(Bytes({1}));
  t.s->LoadRecordFromStream(0, m);
  m->Free();
  EXPECT_FALSE(t.s->HasBuffer(0));

  // With record IDs the ID follows the empty flag.
  TcxDataStorage* ids = new TcxDataStorage();
  ids->SetKeepRecordIDs(true);
  TcxValueDef* d = ids->ValueDefs()->Add(TcxBooleanValueType::Class(), true, nullptr, false);
  ids->AppendRecord();
  ids->SetRecordValue(0, d, Variant(true));
  // In order: the record is not empty, its ID is 1 in four bytes, the value is not Null, and the
  // value is true.
  EXPECT_EQ(BytesOf([&](TStream* s) { ids->SaveRecordToStream(0, s); }), Bytes({0, 1, 0, 0, 0, 0, 1}));
  ids->Free();
}

// Loading must not touch the record until the whole stream has been read. In the first case the
// name "new" is complete and the cut comes one byte into the age, yet the name must still be "old"
// afterwards.
TEST(DataStorage, DamagedRecordStreamLeavesTheRecordAsItWas) {
  TStore t;
  t.s->SetRecordCount(1);
  t.s->SetRecordValue(0, t.name, Variant("old"));
  t.s->SetRecordValue(0, t.age, Variant(1));
  const std::vector<unsigned char> damaged[] = {
      Bytes({0, 0, 3, 0, 0, 0, 'n', 'e', 'w', 0, 2}),  // cut inside the integer
      Bytes({0, 0, 0xFF, 0xFF, 0xFF, 0x7F, 'x'}),      // a text claiming 2 GB
      Bytes({0, 0, 0xF0, 0xFF, 0xFF, 0xFF}),           // a negative length
      Bytes({0}),
  };
  for (const auto& b : damaged) {
    TMemoryStream* m = StreamOf(b);
    EXPECT_EQ(ErrorOf<EReadError>([&] { t.s->LoadRecordFromStream(0, m); }), "Stream read error");
    m->Free();
    EXPECT_EQ(VarToStr(t.s->GetRecordValue(0, t.name)), "old");
    EXPECT_EQ(t.s->GetRecordValue(0, t.age).AsInteger(), 1);
  }
  // A variant of a kind the definition cannot hold is damage too.
  TcxValueDef* bcd = t.s->ValueDefs()->Add(TcxFMTBcdValueType::Class(), true, nullptr, false);
  // Name and age are Null, and the third field holds the text "abc", which is readable as a
  // variant but not as a number.
  TMemoryStream* m = StreamOf(Bytes({0, 1, 1, 0, 6, 3, 'a', 'b', 'c'}));
  EXPECT_EQ(ErrorOf<EReadError>([&] { t.s->LoadRecordFromStream(0, m); }), "Stream read error");
  m->Free();
  EXPECT_TRUE(t.s->GetRecordValue(0, bcd).IsNull());
}

TEST(DataStorage, DefinitionsThatAreNotBufferedTakeNoBytes) {
  TStore t;
  TcxValueDef* loose = t.s->ValueDefs()->Add(TcxIntegerValueType::Class(), false, nullptr, false);
  EXPECT_TRUE(loose->IsBuffered());  // every definition is buffered until BufferedDefsOnly
  t.s->SetRecordCount(1);
  t.s->SetRecordValue(0, t.age, Variant(3));
  t.s->SetBufferedDefsOnly(true);
  EXPECT_FALSE(loose->IsBuffered());
  EXPECT_EQ(loose->BufferSize(), 0);
  EXPECT_TRUE(t.s->GetRecordValue(0, t.age).IsNull());  // the records lost their buffers
  t.s->SetRecordValue(0, t.age, Variant(4));
  t.s->SetRecordValue(0, loose, Variant(5));  // nowhere to go
  EXPECT_TRUE(t.s->GetRecordValue(0, loose).IsNull());
  // Written as Null; a value read for it is read and dropped.
  EXPECT_EQ(BytesOf([&](TStream* m) { t.s->SaveRecordToStream(0, m); }), Bytes({0, 1, 0, 4, 0, 0, 0, 1}));
  // The stream describes all the definitions, buffered or not. The last four bytes belong to the
  // unbuffered one, and they have to be consumed even though the value 5 has nowhere to go.
  TMemoryStream* m = StreamOf(Bytes({0, 1, 0, 8, 0, 0, 0, 0, 5, 0, 0, 0}));
  t.s->LoadRecordFromStream(0, m);
  EXPECT_EQ(m->Position(), m->Size());
  m->Free();
  EXPECT_EQ(t.s->GetRecordValue(0, t.age).AsInteger(), 8);
}

// Before, changing what a definition keeps left existing records in the old layout, and
// reads and writes ran past their buffers.
TEST(DataStorage, ChangingWhatADefinitionKeepsMovesExistingRecords) {
  TStore t;
  t.s->SetRecordCount(2);
  t.s->SetRecordValue(0, t.name, Variant("a"));
  t.s->SetRecordValue(0, t.age, Variant(10));
  int internal = t.s->AppendInternalRecord();
  t.s->SetRecordValue(internal, t.name, Variant("copy"));
  t.name->SetDisplayTextStored(true);
  t.s->SetRecordDisplayText(0, t.name, "甲");
  EXPECT_EQ(VarToStr(t.s->GetRecordValue(0, t.name)), "a");
  EXPECT_EQ(t.s->GetRecordValue(0, t.age).AsInteger(), 10);
  EXPECT_EQ(t.s->GetRecordDisplayText(0, t.name), "甲");
  EXPECT_EQ(VarToStr(t.s->GetRecordValue(internal, t.name)), "copy");
  t.s->SetRecordDisplayText(internal, t.name, "乙");
  EXPECT_EQ(t.s->GetRecordDisplayText(internal, t.name), "乙");
  t.name->SetDisplayTextStored(false);
  // The stored text went with the storage for it, so the display text is made from the value
  // again.
  EXPECT_EQ(t.s->GetRecordDisplayText(0, t.name), "a");
  EXPECT_EQ(t.s->GetRecordValue(0, t.age).AsInteger(), 10);

  t.s->SetBufferedDefsOnly(true);
  // Limiting the storage to buffered definitions has just dropped the buffers, so the age is
  // written afresh before its buffering is switched off.
  t.s->SetRecordValue(0, t.age, Variant(11));
  t.age->SetBuffered(false);
  EXPECT_TRUE(t.s->GetRecordValue(0, t.age).IsNull());
  t.age->SetBuffered(true);
  t.s->SetRecordValue(0, t.age, Variant(12));
  EXPECT_EQ(t.s->GetRecordValue(0, t.age).AsInteger(), 12);
}

TEST(DataStorage, StreamOrderAndReaders) {
  TStore t;
  // Between Begin and End the definitions are listed, and records streamed, in the comparer's
  // order: here the integer comes first, so the age is written before the Null name. The comparer
  // answers 0 for a definition against itself, as a sort may ask for that.
  t.s->BeginStreamOrder([](TcxValueDef* a, TcxValueDef* b) {
    if (a == b) return 0;
    return a->ValueTypeClass() == TcxIntegerValueType::Class() ? -1 : 1;
  });
  EXPECT_TRUE(t.s->InStreamOrder());
  EXPECT_EQ(t.s->ValueDefs()->Items(0), t.age);
  t.s->SetRecordCount(1);
  t.s->SetRecordValue(0, t.age, Variant(1));
  EXPECT_EQ(BytesOf([&](TStream* m) { t.s->SaveRecordToStream(0, m); }), Bytes({0, 0, 1, 0, 0, 0, 1}));
  t.s->EndStreamOrder();
  EXPECT_EQ(t.s->ValueDefs()->Items(0), t.name);

  class TReader : public TcxValueDefReader {
   public:
    TcxValueDef* skip = nullptr;
    Variant ReadValue(TcxValueDef* d) override {
      return d->ValueTypeClass() == TcxIntegerValueType::Class() ? Variant(99) : Variant("读");
    }
    bool IsInternalDef(TcxValueDef* d) override { return d == skip; }
  };
  TReader* r = new TReader();
  r->skip = t.age;
  // True leaves out the definitions the reader calls internal, so the age keeps its 1. The second
  // call passes false and the age becomes 99.
  t.s->ReadRecordFromReader(0, r, true);
  EXPECT_EQ(VarToStr(t.s->GetRecordValue(0, t.name)), "读");
  EXPECT_EQ(t.s->GetRecordValue(0, t.age).AsInteger(), 1);
  t.s->ReadRecordFromReader(0, r, false);
  EXPECT_EQ(t.s->GetRecordValue(0, t.age).AsInteger(), 99);
  int visited = 0;
  // The callback is a plain function without captures, so the counter travels through the extra
  // pointer. Both definitions are visited, including the one the reader calls internal.
  t.s->ForEachValueDef(
      0, &visited, [](TObject*, TcxValueDef*, int, TcxValueDefReader*, void* extra) { ++*static_cast<int*>(extra); },
      nullptr, r);
  EXPECT_EQ(visited, 2);
  r->Free();
}

// The list is kept in order by its caller: Insert puts an entry where it is told, and Find
// supplies the place. Looking for 4 among 1, 3, 5 fails with index 2, which is where 4 would go;
// Null belongs before all numbers, at 0.
TEST(LookupList, FindGivesTheInsertionPoint) {
  TcxLookupList* l = new TcxLookupList();
  int i = -1;
  EXPECT_FALSE(l->Find(Variant(1), i));
  EXPECT_EQ(i, 0);
  l->Insert(0, Variant(1), "one");
  l->Insert(1, Variant(3), "three");
  l->Insert(2, Variant(5), "five");
  EXPECT_FALSE(l->Find(Variant(4), i));
  EXPECT_EQ(i, 2);
  EXPECT_TRUE(l->Find(Variant(5), i));
  EXPECT_EQ(i, 2);
  EXPECT_EQ(l->Items(i).DisplayText, "five");
  EXPECT_FALSE(l->Find(Null(), i));
  EXPECT_EQ(i, 0);
  EXPECT_EQ(l->Count(), 3);
  l->Clear();
  EXPECT_EQ(l->Count(), 0);
  l->Free();
}

// Mutated streams: whatever the bytes, reading either gives a value or the read error,
// leaves the record whole on error, and never allocates what a length claims.
TEST(DataStorage, MutatedStreamsReadOrFailCleanly) {
  // Further definitions bring in wide text with a stored display text, a nested variant array and
  // a BCD, so that damage can hit lengths and kind bytes of several sorts.
  TStore t;
  TcxValueDef* w = t.s->ValueDefs()->Add(TcxWideStringValueType::Class(), true, nullptr, true);
  TcxValueDef* v = t.s->ValueDefs()->Add(TcxVariantValueType::Class(), true, nullptr, false);
  TcxValueDef* b = t.s->ValueDefs()->Add(TcxFMTBcdValueType::Class(), true, nullptr, false);
  t.s->SetRecordCount(2);
  t.s->SetRecordValue(0, t.name, Variant("名字"));
  t.s->SetRecordValue(0, t.age, Variant(7));
  t.s->SetRecordValue(0, w, Variant(u"wide"));
  t.s->SetRecordDisplayText(0, w, "text");
  t.s->SetRecordValue(0, v, VarArrayOf({Variant(1), Variant("x"), VarArrayOf({Variant(2.5)})}));
  t.s->SetRecordValue(0, b, Variant(1.5));
  const std::vector<unsigned char> good = BytesOf([&](TStream* m) { t.s->SaveRecordToStream(0, m); });
  // A fixed seed lets a run repeat itself, and the unsigned arithmetic wraps by definition. The
  // first number is 1 * 1664525 + 1013904223 = 1015568748, which is divisible by 4, so the first
  // stream gets a single change.
  uint32_t seed = 1;
  auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
  int failed = 0;
  for (int i = 0; i < 20000; ++i) {
    std::vector<unsigned char> bytes = good;
    for (int k = 1 + next() % 4; k > 0; --k) {
      switch (next() % 3) {
        case 0: bytes[next() % bytes.size()] = static_cast<unsigned char>(next()); break;
        case 1: bytes.resize(next() % bytes.size()); break;
        // Inserting takes a position from 0 to the size inclusive, so a byte can also land at the
        // very end.
        default:
          bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(next() % (bytes.size() + 1)),
                       static_cast<unsigned char>(next()));
      }
      // Cutting may leave nothing, and the next change takes a remainder by the size, so at least
      // one byte has to remain.
      if (bytes.empty()) bytes.push_back(0);
    }
    TMemoryStream* m = StreamOf(bytes);
    try {
      // Damaged bytes go into record 1, leaving record 0 as the untouched witness for the last
      // check. Just the read error is caught, so any other exception fails the test.
      t.s->LoadRecordFromStream(1, m);
    } catch (const EReadError&) {
      ++failed;
    }
    // The same bytes are read once more as a bare variant, which exercises the variant reader from
    // the first byte without the record's own framing.
    m->SetPosition(0);
    Variant any;
    try {
      LoadVariantFromStream(m, any);
    } catch (const EReadError&) {}
    m->Free();
  }
  // Guards the test itself: if no stream had been refused, the changes would not be reaching the
  // error paths.
  EXPECT_GT(failed, 0);
  EXPECT_EQ(VarToStr(t.s->GetRecordValue(0, t.name)), "名字");
}
