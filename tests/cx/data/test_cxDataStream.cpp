/*
 * Checks how a data controller writes its records to a stream and reads them back. The tests fill
 * one controller, take its bytes and load them into a second one, either whole, cut short or
 * altered at a chosen offset, then compare the values of both. A load replaces the old records
 * when the stream fits the columns; otherwise it raises an error and the old records stay. The
 * reader therefore needs the same value types in the same order before it loads. The last test
 * puts a controller in provider mode, where saving and loading are both refused.
 */
#include "cx/data/cxCustomData.h"

#include "tests/cx/data/fixtures.h"
#include "tests/cx/data/helpers.h"
#include "tests/support/errors.h"

#include <gtest/gtest.h>

#include <algorithm>

using cxtest::Owned;
using cxtest::TNamedController;
using testsupport::ErrorOf;

namespace {

using Strings = std::vector<std::string>;

// A controller with four typed columns, whose indexes the int fields keep. ATypesSwapped gives a
// reader with the same column names but float before integer, which has to refuse the stream of a
// normal card.
struct TCard {
  Owned<TNamedController> c{TNamedController::New()};
  int name, age, paid, note;
  explicit TCard(bool ATypesSwapped = false) {
    name = c->AddColumn("name", TcxStringValueType::Class());
    age = c->AddColumn("age", ATypesSwapped ? TcxFloatValueType::Class() : TcxIntegerValueType::Class());
    paid = c->AddColumn("paid", ATypesSwapped ? TcxIntegerValueType::Class() : TcxFloatValueType::Class());
    note = c->AddColumn("note", TcxWideStringValueType::Class());
    // Display texts of this column are kept beside the values, so "张三 (老师)" can differ from the
    // value "张三" and has to survive the stream by itself.
    c->ChangeItemTextStored(name, true);
  }
  void Fill() {
    c->Load({{Variant("张三"), Variant(30), Variant(1.5), Variant(u"备注")},
             {Null(), Null(), Null(), Null()},
             {Variant("李四"), Variant(-7), Variant(2.25), Variant(u"x")}});
    c->SetDisplayText(0, name, "张三 (老师)");
    c->TakeLog();
  }
  std::vector<unsigned char> Bytes() {
    return cxtest::BytesOf([&](TStream* s) { c->SaveToStream(s); });
  }
  void Load(const std::vector<unsigned char>& ABytes) {
    Owned<TMemoryStream> s(cxtest::StreamOf(ABytes));
    c->LoadFromStream(s.get());
  }
  Strings Values() {
    Strings r;
    for (int rec = 0; rec < c->GetRecordCount(); ++rec) {
      std::string row;
      for (int i = 0; i < c->GetItemCount(); ++i) row += std::string(VarToStr(c->GetValue(rec, i))) + "|";
      r.push_back(row + std::string(c->GetDisplayText(rec, name)));
    }
    return r;
  }
};

}  // namespace

TEST(DataControllerStream, RoundTrip) {
  TCard a;
  a.Fill();
  std::vector<unsigned char> bytes = a.Bytes();
  // "DataController1", four definitions and their value types' class names.
  std::vector<unsigned char> head = cxtest::Bytes({15, 0, 0, 0});
  for (char ch : std::string("DataController1")) head.push_back(static_cast<unsigned char>(ch));
  head.insert(head.end(), {4, 0, 0, 0, 18, 0, 0, 0});
  for (char ch : std::string("TcxStringValueType")) head.push_back(static_cast<unsigned char>(ch));
  // The prefix is 4 + 15 bytes of name, 4 of definition count and 4 + 18 of the first type name,
  // 45 bytes in all.
  EXPECT_EQ(std::vector<unsigned char>(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(head.size())), head);

  TCard b;
  // Seven old records against three in the stream: the load must replace them, not add to them.
  b.c->SetRecordCount(7);
  b.c->TakeLog();
  b.Load(bytes);
  EXPECT_EQ(b.Values(), a.Values());
  EXPECT_EQ(b.Values()[0], "张三|30|1.5|备注|张三 (老师)");
  // Saving the loaded copy again would reveal a loss that Values does not print.
  EXPECT_EQ(b.Bytes(), bytes);
  Strings log = b.c->TakeLog();
  // rfind at position 0 tests for a prefix. One such entry means that the load is told once, not
  // once for each of the three records.
  EXPECT_EQ(std::count_if(log.begin(), log.end(), [](const std::string& e) { return e.rfind("Data ", 0) == 0; }), 1);

  // A record without data comes back without data.
  TCard e;
  e.c->SetRecordCount(2);
  TCard f;
  f.Load(e.Bytes());
  EXPECT_EQ(f.c->GetRecordCount(), 2);
  EXPECT_FALSE(f.c->DataStorage()->HasBuffer(1));
}

TEST(DataControllerStream, InternalFieldsComeAfterTheItems) {
  TCard a;
  a.Fill();
  Owned<cxtest::TItem> level(new cxtest::TItem("detail"));
  a.c->GetRelations()->Add(level.get());  // an internal field of detail objects
  std::vector<unsigned char> bytes = a.Bytes();
  std::string text(bytes.begin(), bytes.end());
  EXPECT_EQ(bytes[19], 5);  // five definitions
  EXPECT_GT(text.find("TcxObjectValueType"), text.find("TcxWideStringValueType"));
  TCard b;
  Owned<cxtest::TItem> level2(new cxtest::TItem("detail"));
  // The reader needs the relation as well, or it would have four definitions against the five in
  // the stream.
  b.c->GetRelations()->Add(level2.get());
  b.Load(bytes);
  EXPECT_EQ(b.Values(), a.Values());
  // Locals die in reverse order, so level2 would go before b and level before a. Clearing first
  // leaves neither controller with a relation to a destroyed item.
  b.c->GetRelations()->Clear();
  a.c->GetRelations()->Clear();
}

// Every damaged stream is refused before a record is touched: the records read before
// the damage used to stay, half of the old data replaced.
TEST(DataControllerStream, DamagedStreamsLeaveTheRecords) {
  TCard a;
  a.Fill();
  std::vector<unsigned char> bytes = a.Bytes();
  TCard b;
  // One record unlike any in the stream, so that a partly applied load would show in Values.
  b.c->Load({{Variant("王五"), Variant(1), Variant(0.5), Variant(u"w")}});
  const Strings before = b.Values();
  // Tries every proper prefix of the stream, from no bytes at all to one byte short.
  for (size_t n = 0; n < bytes.size(); ++n) {
    std::vector<unsigned char> cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
    AnsiString error = ErrorOf([&] { b.Load(cut); });
    EXPECT_TRUE(error == "Stream read error" || error == "Invalid stream format") << n << ": " << error;
    EXPECT_EQ(b.Values(), before) << n;
  }
  // Each case overwrites bytes in place, so the length stays right and just the content is wrong.
  // The offsets follow the header: 18 is the last character of the name, 19 the low byte of the
  // count, 30 the "S" in "TcxStringValueType".
  struct Case {
    const char* what;
    size_t at;
    std::vector<unsigned char> with;
  } cases[] = {
      {"another version", 4 + 14, cxtest::Bytes({'2'})},
      {"another case", 4, cxtest::Bytes({'d'})},
      {"one definition more", 19, cxtest::Bytes({5})},
      {"another type name", 4 + 15 + 4 + 4 + 3, cxtest::Bytes({'s'})},
  };
  for (const Case& c : cases) {
    std::vector<unsigned char> bad = bytes;
    std::copy(c.with.begin(), c.with.end(), bad.begin() + static_cast<std::ptrdiff_t>(c.at));
    AnsiString error = ErrorOf([&] { b.Load(bad); });
    EXPECT_TRUE(error == "Stream read error" || error == "Invalid stream format") << c.what << ": " << error;
    EXPECT_EQ(b.Values(), before) << c.what;
  }
  // A count of two thousand million records in a short stream is refused at once.
  std::vector<unsigned char> huge = bytes;
  // The record count follows the last type name: 23 bytes of header, four length fields and 18 +
  // 19 + 17 + 22 characters put it at offset 115.
  size_t countAt = 4 + 15 + 4;
  for (const char* t : {"TcxStringValueType", "TcxIntegerValueType", "TcxFloatValueType", "TcxWideStringValueType"})
    countAt += 4 + std::string(t).size();
  // Proves that the offset is right before the byte is changed; a wrong one would damage something
  // else.
  ASSERT_EQ(huge[countAt], 3);
  // The count is little-endian, so this makes it 0x7F000003, or 2130706435. That is still positive
  // as a signed number, so a check for negative counts alone would let it through.
  huge[countAt + 3] = 0x7F;
  EXPECT_EQ(ErrorOf([&] { b.Load(huge); }), "Invalid stream format");
  EXPECT_EQ(b.Values(), before);
}

TEST(DataControllerStream, TheLayoutMustMatch) {
  TCard a;
  a.Fill();
  // The same types in another order are refused at the first type that differs.
  TCard swapped(true);
  // The string types agree, then the second definition is an integer in the stream and a float in
  // the reader.
  EXPECT_EQ(ErrorOf([&] { swapped.Load(a.Bytes()); }), "Invalid stream format");
  EXPECT_EQ(swapped.c->GetRecordCount(), 0);
  // Two columns of the same type trade places without complaint.
  Owned<TNamedController> c{TNamedController::New()};
  c->AddColumn("first", TcxStringValueType::Class());
  c->AddColumn("second", TcxStringValueType::Class());
  c->Load({{Variant("a"), Variant("b")}});
  std::vector<unsigned char> bytes = cxtest::BytesOf([&](TStream* s) { c->SaveToStream(s); });
  Owned<TNamedController> d{TNamedController::New()};
  d->AddColumn("second", TcxStringValueType::Class());
  d->AddColumn("first", TcxStringValueType::Class());
  Owned<TMemoryStream> s(cxtest::StreamOf(bytes));
  d->LoadFromStream(s.get());
  // Values go by position, as "a" was saved from the column "first" and arrives in column 0, here
  // named "second".
  EXPECT_EQ(VarToStr(d->GetValue(0, 0)), "a");
}

namespace {

// A source with two records whose handles are the bare numbers 1 and 2. They are enough for a
// record count and refer to no data.
class TTwoRows : public TcxProviderDataSource {
  BRI_CLASS(TTwoRows, TcxProviderDataSource)
 public:
  void LoadRecordHandles() override {
    AddRecordHandle(reinterpret_cast<TcxDataRecordHandle>(1));
    AddRecordHandle(reinterpret_cast<TcxDataRecordHandle>(2));
  }
};

}  // namespace

// Saving in provider mode wrote a definition count of 0 followed by every definition and
// record: a stream that could never be read back. Now both ways are refused.
TEST(DataControllerStream, ProviderModeIsRefused) {
  TCard a;
  a.Fill();
  // These bytes come from a controller outside provider mode and are valid, so the refusal below
  // is due to the mode and not to the stream.
  std::vector<unsigned char> bytes = a.Bytes();
  TCard b;
  TTwoRows* source = new TTwoRows();
  b.c->Provider()->SetCustomDataSource(source);
  EXPECT_EQ(b.c->GetRecordCount(), 2);
  EXPECT_EQ(ErrorOf([&] { b.Load(bytes); }), "This operation is not supported in provider mode");
  EXPECT_EQ(ErrorOf([&] { b.Bytes(); }), "This operation is not supported in provider mode");
  EXPECT_EQ(b.c->GetRecordCount(), 2);
  source->Free();
}
