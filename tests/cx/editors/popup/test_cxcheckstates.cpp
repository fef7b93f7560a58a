// The item states of a list of check boxes kept in one edit value, in each of the four
// formats, both ways, with the texts that are not valid.
#include "cx/editors/popup/cxCheckBox.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// An item source over a fixed list of captions, which is all the two conversion routines need: a
// count and a caption by index. The index is not checked, so callers must stay within GetCount.
class Items : public IcxCheckItems {
 public:
  explicit Items(std::vector<AnsiString> captions) : captions_(std::move(captions)) {}
  AnsiString GetCaption(int Index) override { return captions_[static_cast<size_t>(Index)]; }
  int GetCount() override { return static_cast<int>(captions_.size()); }

 private:
  std::vector<AnsiString> captions_;
};

Items Four() { return Items({"abc", "de", "f", "gh"}); }
// Each state occurs, and two items are checked, so the order and the separators both show in the
// encoded text. StatesText writes it as "1021".
const TcxCheckStates kMixed{cbsChecked, cbsUnchecked, cbsGrayed, cbsChecked};

AnsiString Text(const Variant& v) { return VarToStr(v); }

AnsiString StatesText(const TcxCheckStates& s) {
  AnsiString t;
  // Relies on the enum order unchecked 0, checked 1, grayed 2, the same digits that the states
  // string format uses.
  for (auto x : s) t += static_cast<char>('0' + static_cast<int>(x));
  return t;
}

TEST(CheckStates, EncodesTheFourFormats) {
  Items items = Four();
  Variant v;
  // Grayed items come first, then the semicolon, then the checked ones. Each caption is preceded
  // by its length and a colon, so "3:abc" and "2:gh" can follow one another without a separator.
  CheckStatesToEditValue(cvfCaptions, &items, v, &kMixed);
  EXPECT_EQ(Text(v), "1:f;3:abc2:gh");
  // The order is the same as for captions, but indices have no length prefix and need commas:
  // grayed 2, then checked 0 and 3.
  CheckStatesToEditValue(cvfIndices, &items, v, &kMixed);
  EXPECT_EQ(Text(v), "2;0,3");
  CheckStatesToEditValue(cvfInteger, &items, v, &kMixed);
  EXPECT_EQ(v.VType(), varInt64);
  // Items 0 and 3 give 1 + 8 = 9. The grayed item 2 sets no bit, so it cannot be told from an
  // unchecked one afterwards.
  EXPECT_EQ(v.AsInt64(), 9);
  CheckStatesToEditValue(cvfStatesString, &items, v, &kMixed);
  EXPECT_EQ(Text(v), "1021");
}

TEST(CheckStates, AllUncheckedEncodesEmptyAndZero) {
  Items items = Four();
  const TcxCheckStates none(4, cbsUnchecked);
  Variant v;
  CheckStatesToEditValue(cvfCaptions, &items, v, &none);
  EXPECT_EQ(Text(v), "");
  CheckStatesToEditValue(cvfIndices, &items, v, &none);
  EXPECT_EQ(Text(v), "");
  CheckStatesToEditValue(cvfInteger, &items, v, &none);
  EXPECT_EQ(v.AsInt64(), 0);
  // Checked items alone: the semicolon stands first.
  const TcxCheckStates second{cbsUnchecked, cbsChecked, cbsUnchecked, cbsUnchecked};
  CheckStatesToEditValue(cvfIndices, &items, v, &second);
  EXPECT_EQ(Text(v), ";1");
}

// The expected states are listed for invalid values too: a rejected value must give one unchecked
// state per item, not a half-decoded array.
struct DecodeCase {
  TcxCheckStatesValueFormat format;
  Variant value;
  bool valid;
  const char* states;  // after decoding, item 0 first
};

TEST(CheckStates, DecodesAndRejects) {
  // Entries before the semicolon are grayed, so "3:abc" alone grays item 0 while ";3:abc" checks
  // it. A trailing comma is accepted in a list of indices, but an empty part after the semicolon
  // is not. For integers, the date 3.0 reads as 3 and sets bits 0 and 1, and True reads as -1 and
  // sets them all.
  const DecodeCase cases[] = {
      {cvfCaptions, "1:f;3:abc2:gh", true, "1021"},
      {cvfCaptions, "", true, "0000"},
      {cvfCaptions, Null(), true, "0000"},
      {cvfCaptions, "3:abc", true, "2000"},
      {cvfCaptions, ";3:abc", true, "1000"},
      {cvfCaptions, "3:ABC", true, "2000"},
      {cvfCaptions, "3:abc;;2:de", false, "0000"},  // a second semicolon
      {cvfCaptions, "3abc", false, "0000"},         // no colon
      {cvfCaptions, "9:abc", false, "0000"},        // the caption runs past the end
      {cvfCaptions, ":abc", false, "0000"},         // no length
      {cvfCaptions, "2:xy", false, "0000"},         // names no item
      {cvfCaptions, "3:abc;3:abc", false, "0000"},  // names an item twice
      {cvfCaptions, 5, false, "0000"},
      {cvfIndices, "2;0,3", true, "1021"},
      {cvfIndices, "2;0,3,", true, "1021"},
      {cvfIndices, "", true, "0000"},
      {cvfIndices, Null(), true, "0000"},
      {cvfIndices, "2;", false, "0000"},
      {cvfIndices, "2 ;0", false, "0000"},
      {cvfIndices, "4", false, "0000"},  // index equal to the count
      {cvfIndices, "2147483648", false, "0000"},
      {cvfIndices, "2147483647", false, "0000"},  // read, then too large an index
      {cvfIndices, "1;2;3", false, "0000"},
      {cvfInteger, Null(), true, "0000"},
      {cvfInteger, 5, true, "1010"},
      {cvfInteger, "9", true, "1001"},
      {cvfInteger, "12a", false, "0000"},
      {cvfInteger, 9.0, true, "1001"},
      {cvfInteger, Variant::MakeDate(3.0), true, "1100"},
      {cvfInteger, true, true, "1111"},  // a Boolean is a number: True is -1
      {cvfStatesString, "10", true, "1000"},
      {cvfStatesString, "13", false, "0000"},
      {cvfStatesString, "", true, "0000"},
      {cvfStatesString, "2101201", true, "2101"},  // beyond the count is ignored
      {cvfStatesString, 10, false, "0000"},
  };
  for (const auto& c : cases) {
    Items items = Four();
    // The array starts with the wrong size and a grayed entry, so decoding has to resize and clear
    // it even when it fails.
    TcxCheckStates states{cbsGrayed};
    const bool valid = EditValueToCheckStates(c.value, c.format, &items, &states);
    EXPECT_EQ(valid, c.valid) << static_cast<int>(c.format) << " " << VarToStrDef(c.value, "Null").c_str();
    EXPECT_EQ(StatesText(states), c.states)
        << static_cast<int>(c.format) << " " << VarToStrDef(c.value, "Null").c_str();
  }
}

// Without an item source there are no items to decode into and no captions to encode:
// every format answers as for a source of items without captions, and nothing raises.
// Before, both routines called the missing source.
TEST(CheckStates, WithoutAnItemSourceThereAreNoItemsAndNoCaptions) {
  const TcxCheckStatesValueFormat kFormats[] = {cvfCaptions, cvfIndices, cvfInteger, cvfStatesString};
  const std::vector<TcxCheckStates> kStates = {
      {}, {cbsChecked}, {cbsGrayed, cbsUnchecked}, {cbsChecked, cbsGrayed, cbsChecked}};
  for (TcxCheckStatesValueFormat format : kFormats) {
    for (const TcxCheckStates& states : kStates) {
      // The comparison source has one item per state, each with an empty caption, and so stands
      // for what a null source should answer.
      Items blank(std::vector<AnsiString>(states.size()));
      Variant without, with;
      CheckStatesToEditValue(format, nullptr, without, &states);
      CheckStatesToEditValue(format, &blank, with, &states);
      EXPECT_EQ(Text(without), Text(with)) << format << " " << StatesText(states);
    }
    Items none({});
    for (const Variant& value : {Null(), Variant(""), Variant("0:"), Variant("1:a;2:bc"), Variant("0,1"), Variant(5),
                                 Variant("012"), Variant(3.5)}) {
      // Both arrays start with an entry, so the later check for emptiness shows that decoding
      // cleared it.
      TcxCheckStates without{cbsChecked}, with{cbsChecked};
      const bool valid = EditValueToCheckStates(value, format, nullptr, &without);
      // Whether a value is valid depends on the format, so the result is compared with that of a
      // source with no items and not with a fixed answer.
      EXPECT_EQ(valid, EditValueToCheckStates(value, format, &none, &with)) << format << " " << Text(value);
      EXPECT_TRUE(without.empty()) << format << " " << Text(value);
    }
  }
}

TEST(CheckStates, CaptionsWithSeparatorsGoRoundTrip) {
  // The captions contain the format's own separators, and "9:x" even looks like a length prefix.
  Items items({"a;b", "c:d", "9:x", ""});
  const TcxCheckStates states{cbsChecked, cbsGrayed, cbsChecked, cbsUnchecked};
  Variant v;
  CheckStatesToEditValue(cvfCaptions, &items, v, &states);
  // The reader takes exactly as many characters as the length says. In "3:a;b" the semicolon is
  // therefore part of the caption and is not taken for the one between grayed and checked items.
  EXPECT_EQ(Text(v), "3:c:d;3:a;b3:9:x");
  TcxCheckStates back;
  ASSERT_TRUE(EditValueToCheckStates(v, cvfCaptions, &items, &back));
  EXPECT_EQ(back, states);
}

TEST(CheckStates, IntegerKeepsTheFirst64Items) {
  // All captions are equal, which does no harm here because the integer format goes by position
  // and does not look at them.
  std::vector<AnsiString> captions(70, "x");
  Items items(captions);
  TcxCheckStates states(70, cbsChecked);
  Variant v;
  CheckStatesToEditValue(cvfInteger, &items, v, &states);
  // Items 0 to 63 set all 64 bits, which a signed integer shows as -1. The last six checks have no
  // bit and are dropped.
  EXPECT_EQ(v.AsInt64(), -1);
  TcxCheckStates back;
  ASSERT_TRUE(EditValueToCheckStates(v, cvfInteger, &items, &back));
  ASSERT_EQ(back.size(), 70u);
  EXPECT_EQ(back[63], cbsChecked);
  // The items beyond the 64 bits come back unchecked. The negative sign is not carried on into
  // them.
  EXPECT_EQ(back[64], cbsUnchecked);
}

TEST(CheckStates, WithoutAnArrayTheSharedOneIsUsed) {
  Items items = Four();
  // With no array given, the result goes into the shared one, which the encoding call below then
  // reads. A conversion in between that also used the shared array would change the outcome.
  ASSERT_TRUE(EditValueToCheckStates(Variant("0120"), cvfStatesString, &items));
  EXPECT_EQ(StatesText(SharedCheckStates()), "0120");
  Variant v;
  CheckStatesToEditValue(cvfIndices, &items, v);
  // "0120" has item 1 checked and item 2 grayed, and the grayed index comes first.
  EXPECT_EQ(Text(v), "2;1");
}

}  // namespace
