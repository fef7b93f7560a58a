/*
 * Checks filter criteria: trees of conditions and groups, their texts, their stream form, and the
 * records they let through. A table of five rows stands in for the data; each test builds a tree
 * over its columns, then reads the text made from field names, the caption made from column
 * captions, or the indexes of the passing rows. The same list of sample trees serves the text,
 * stream and damage tests, some of which pick trees by position. Further tests cover change
 * notices, removal of conditions, single operators, date ranges that follow the clock, and the
 * value lists built from a criteria.
 */
#include "cx/data/cxFilter.h"

#include "cx/data/cxVariants.h"
#include "tests/cx/data/fixtures.h"
#include "tests/cx/data/helpers.h"
#include "tests/support/errors.h"

#include <gtest/gtest.h>

#include <functional>

using cxtest::Owned;
using cxtest::TTableCriteria;
using testsupport::ErrorOf;

namespace {

// Column indexes for Col, in the order of the values in each row. The streams below store the same
// numbers, so kAge appears there as 2.
enum { kName, kCity, kAge, kBorn };

TDateTime Day(int y, int m, int d) { return EncodeDate(y, m, d); }

// A fresh criteria on each call, so no test sees another's tree. The rows hold the awkward values:
// row 1 has a time of 18:00 in its date, row 2 a Null age and birthday, row 3 a quote in the name,
// row 4 an empty city.
Owned<TTableCriteria> Table() {
  Owned<TTableCriteria> t(new TTableCriteria());
  t->rows = {
      {Variant("张三"), Variant("北京"), Variant(30), VarFromDateTime(Day(2024, 3, 15))},
      {Variant("李四"), Variant("上海"), Variant(25), VarFromDateTime(Day(2024, 3, 20) + 0.75)},
      {Variant("王五"), Variant("北京"), Null(), Null()},
      {Variant("O'Neil"), Variant("Boston"), Variant(41), VarFromDateTime(Day(2024, 1, 5))},
      {Variant("abc"), Variant(""), Variant(18), VarFromDateTime(Day(2023, 12, 31))},
  };
  return t;
}

// Two values in one Variant: the bounds of a between condition, or the keys of a column over two
// fields.
Variant Pair(const Variant& a, const Variant& b) {
  Variant r;
  MakeVariantPair(a, b, r);
  return r;
}

using Build = std::function<void(TTableCriteria*)>;

// One sample tree with its expected results. build works on a fresh Table, text uses field names
// and values, caption uses column captions and display texts, and passing holds row indexes.
struct TreeCase {
  const char* what;
  Build build;
  const char* text;
  const char* caption;
  std::vector<int> passing;
};

// Trees, their filter text and caption, and the records they let through.
std::vector<TreeCase> TreeCases() {
  return {
      {"empty", [](TTableCriteria*) {}, "", "", {0, 1, 2, 3, 4}},
      {"one condition",
       [](TTableCriteria* t) { t->AddItemTo(nullptr, t->Col(kName), foEqual, Variant("张三"), "张三"); },
       "(Name 等于 '张三')",
       "(姓名 等于 张三)",
       {0}},
      {"and",
       [](TTableCriteria* t) {
         // A null parent means the root. Ages above 25 are in rows 0 and 3, since row 1 is exactly
         // 25; Beijing is in rows 0 and 2, which leaves row 0.
         t->AddItemTo(nullptr, t->Col(kAge), foGreater, Variant(25), "25");
         t->AddItemTo(nullptr, t->Col(kCity), foEqual, Variant("北京"), "北京");
       },
       "(Age 大于 25) AND (City 等于 '北京')",
       "(年龄 大于 25) 并且 (城市 等于 北京)",
       {0}},
      {"not-and root",
       [](TTableCriteria* t) {
         // The exact complement of the case before. Row 2 passes although its age is Null: the
         // comparison is simply false there, and the negation turns it into true.
         t->Root()->SetBoolOperatorKind(fboNotAnd);
         t->AddItemTo(nullptr, t->Col(kAge), foGreater, Variant(25), "25");
         t->AddItemTo(nullptr, t->Col(kCity), foEqual, Variant("北京"), "北京");
       },
       "NOT ((Age 大于 25) AND (City 等于 '北京'))",
       "非 ((年龄 大于 25) 并且 (城市 等于 北京))",
       {1, 2, 3, 4}},
      {"or with a nested group",
       [](TTableCriteria* t) {
         // Row 1 passes by its city, rows 0 and 3 by the nested range, whose bounds 30 and 41 are
         // both included.
         t->Root()->SetBoolOperatorKind(fboOr);
         t->AddItemTo(nullptr, t->Col(kCity), foEqual, Variant("上海"), "上海");
         TcxFilterCriteriaItemList* g = t->Root()->AddItemList(fboAnd);
         g->AddItem(t->Col(kAge), foGreaterEqual, Variant(30), "30");
         g->AddItem(t->Col(kAge), foLessEqual, Variant(41), "41");
       },
       "(City 等于 '上海') OR ((Age 大于等于 30) AND (Age 小于等于 41))",
       "(城市 等于 上海) 或者 ((年龄 大于等于 30) 并且 (年龄 小于等于 41))",
       {0, 1, 3}},
      {"not-or group",
       [](TTableCriteria* t) {
         // Unlike a negated root, a negated group has parentheses around the NOT as well. Row 2
         // falls to its city and row 4 to its age of 18, so rows 1 and 3 are left.
         TcxFilterCriteriaItemList* g = t->Root()->AddItemList(fboNotOr);
         g->AddItem(t->Col(kCity), foEqual, Variant("北京"), "北京");
         g->AddItem(t->Col(kAge), foLess, Variant(20), "20");
       },
       "(NOT ((City 等于 '北京') OR (Age 小于 20)))",
       "(非 ((城市 等于 北京) 或者 (年龄 小于 20)))",
       {1, 3}},
      {"an empty negated root",
       [](TTableCriteria* t) { t->Root()->SetBoolOperatorKind(fboNotOr); },
       "NOT ()",
       "非 ()",
       {0, 1, 2, 3, 4}},
      {"equal to null is a null test",
       [](TTableCriteria* t) { t->AddItemTo(nullptr, t->Col(kAge), foEqual, Null(), ""); },
       "(Age 等于 NULL)",
       "(年龄 等于 空)",
       {2}},
      {"not equal to null",
       [](TTableCriteria* t) { t->AddItemTo(nullptr, t->Col(kAge), foNotEqual, Null(), ""); },
       "(Age 不等于 NULL)",
       "(年龄 不等于 空)",
       {0, 1, 3, 4}},
      {"like",
       [](TTableCriteria* t) { t->AddItemTo(nullptr, t->Col(kName), foLike, Variant("王%"), "王%"); },
       "(Name 相似 '王%')",
       "(姓名 相似 王%)",
       {2}},
      {"not like",
       [](TTableCriteria* t) { t->AddItemTo(nullptr, t->Col(kName), foNotLike, Variant("%四"), "%四"); },
       "(Name 不相似 '%四')",
       "(姓名 不相似 %四)",
       {0, 2, 3, 4}},
      {"between",
       [](TTableCriteria* t) {
         // The display text is split at the semicolon to give the caption its two bounds.
         t->AddItemTo(nullptr, t->Col(kAge), foBetween, Pair(Variant(20), Variant(30)), "20;30");
       },
       "(Age 在...之间 20 并且 30)",
       "(年龄 在...之间 20 并且 30)",
       {0, 1}},
      {"between translated",
       [](TTableCriteria* t) {
         // Translation rewrites the filter text as two comparisons, while the caption keeps the
         // between word. The display text has one part here, so the second bound is shown as 空.
         // The Null age of row 2 lies in no range and passes the negation.
         t->SetTranslateBetween(true);
         t->AddItemTo(nullptr, t->Col(kAge), foNotBetween, Pair(Variant(20), Variant(30)), "20");
       },
       "(非 ((Age 大于等于 20) AND (Age 小于等于 30)))",
       "(年龄 不在...之间 20 并且 空)",
       {2, 3, 4}},
      {"in list",
       [](TTableCriteria* t) {
         // The display text is split at semicolons and trimmed, so "北京; Boston" gives two entries
         // without the blank.
         t->AddItemTo(nullptr, t->Col(kCity), foInList, VarArrayOf({Variant("北京"), Variant("Boston")}),
                      "北京; Boston");
       },
       "(City 包含 ('北京', 'Boston'))",
       "(城市 包含 (北京, Boston))",
       {0, 2, 3}},
      {"not in list translated",
       [](TTableCriteria* t) {
         // Two semicolons make three parts, the last two empty, and the caption shows each empty
         // part as 空. The filter text is built from the values and still has two.
         t->SetTranslateIn(true);
         t->AddItemTo(nullptr, t->Col(kCity), foNotInList, VarArrayOf({Variant("北京"), Variant("Boston")}), "北京;;");
       },
       "(非 ((City 等于 '北京') 或者 (City = 'Boston')))",
       "(城市 不包含 (北京, 空, 空))",
       {1, 4}},
      // Quotes are doubled: 'O'Neil' ended the literal early in a data set's filter.
      {"a quote in a text",
       [](TTableCriteria* t) { t->AddItemTo(nullptr, t->Col(kName), foEqual, Variant("O'Neil"), "O'Neil"); },
       "(Name 等于 'O''Neil')",
       "(姓名 等于 O'Neil)",
       {3}},
      {"a number and a date",
       [](TTableCriteria* t) {
         // Numbers stand bare in the text and dates in quotes. Null sorts before any value, so row
         // 2 passes both comparisons, while the lowest real age, 18, already fails the first.
         t->AddItemTo(nullptr, t->Col(kAge), foLessEqual, Variant(2.5), "2.5");
         t->AddItemTo(nullptr, t->Col(kBorn), foLess, VarFromDateTime(Day(2024, 3, 16)), "2024-3-16");
       },
       "(Age 小于等于 2.5) AND (Born 小于 '2024-3-16')",
       "(年龄 小于等于 2.5) 并且 (生日 小于 2024-3-16)",
       {2}},
  };
}

std::vector<unsigned char> StreamBytes(TcxFilterCriteria* c) {
  return cxtest::BytesOf([&](TStream* s) { c->SaveToStream(s); });
}

// The stream is held by an owner, so it is released when the load raises, as many callers expect
// it to.
void LoadBytes(TcxFilterCriteria* c, const std::vector<unsigned char>& bytes) {
  Owned<TMemoryStream> s(cxtest::StreamOf(bytes));
  c->LoadFromStream(s.get());
}

}  // namespace

TEST(FilterCriteria, TreesTheirTextsAndRecords) {
  for (const TreeCase& tc : TreeCases()) {
    auto t = Table();
    tc.build(t.get());
    EXPECT_EQ(t->GetFilterText(), tc.text) << tc.what;
    EXPECT_EQ(t->GetFilterCaption(), tc.caption) << tc.what;
    EXPECT_EQ(t->Passing(), tc.passing) << tc.what;
  }
}

TEST(FilterCriteria, StreamRoundTripsEveryTree) {
  for (const TreeCase& tc : TreeCases()) {
    auto t = Table();
    tc.build(t.get());
    std::vector<unsigned char> bytes = StreamBytes(t.get());
    auto back = Table();
    // The expected text of the translated cases depends on these two settings, so the reader is
    // given them by hand.
    back->SetTranslateBetween(t->TranslateBetween());
    back->SetTranslateIn(t->TranslateIn());
    LoadBytes(back.get(), bytes);
    EXPECT_EQ(back->GetFilterText(), tc.text) << tc.what;
    EXPECT_EQ(back->GetFilterCaption(), tc.caption) << tc.what;
    EXPECT_EQ(back->Passing(), tc.passing) << tc.what;
    // Equal bytes cover what the texts may not show, such as the stored operator kinds.
    EXPECT_EQ(StreamBytes(back.get()), bytes) << tc.what;
    // A copy through AssignCriteria is the same tree.
    auto copy = Table();
    copy->AssignCriteria(t.get());
    EXPECT_EQ(StreamBytes(copy.get()), bytes) << tc.what;
  }
}

TEST(FilterCriteria, StreamForm) {
  auto t = Table();
  // The display text is given as empty, yet 空 goes into the stream, as two bytes behind a length
  // of 2.
  t->AddItemTo(nullptr, t->Col(kAge), foEqual, Null(), "");
  // The stored kind stays Equal although the condition tests for null.
  EXPECT_EQ(StreamBytes(t.get()), cxtest::Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0,    1,    0, 0, 0,  // marker, and, one child
                                                 0,    0,                                      // a condition of kind 0
                                                 2,    0,    0,    0,    0xBF, 0xD5,           // "空"
                                                 2,    0,    0,    0,                          // column 2
                                                 0}));                                         // Null
  auto t2 = Table();
  LoadBytes(t2.get(), StreamBytes(t.get()));
  // The cast relies on the first child being a condition and not a group, which the child tag 0 in
  // the stream says.
  auto* item = static_cast<TcxFilterCriteriaItem*>(t2->Root()->GetItem(0));
  // The kind and the operator object answer different questions: the kind is what was asked for,
  // the object is what does the test. For Null they differ.
  EXPECT_EQ(item->OperatorKind(), foEqual);
  EXPECT_TRUE(Is<TcxFilterNullOperator>(item->Operator()));

  // A stream that starts with the child count has an and root.
  auto t3 = Table();
  // Set to or beforehand, so that the and found afterwards can come from nothing but the load.
  t3->Root()->SetBoolOperatorKind(fboOr);
  // Read in order: one child, tag 0 for a condition, kind 4 for greater, an empty display text,
  // column 2, then a value tag of 2 and the value 30.
  LoadBytes(t3.get(), cxtest::Bytes({1, 0, 0, 0, 0, 4, 0, 0, 0, 0, 2, 0, 0, 0, 2, 30}));
  EXPECT_EQ(t3->Root()->BoolOperatorKind(), fboAnd);
  EXPECT_EQ(t3->GetFilterText(), "(Age 大于 30)");
  // An unknown identifier leaves the condition without an item.
  auto t4 = Table();
  // Column 9 does not exist in the table. The load still succeeds and the condition stays in the
  // tree, so users of ItemLink must expect null.
  LoadBytes(t4.get(), cxtest::Bytes({1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 9, 0, 0, 0, 0}));
  EXPECT_EQ(static_cast<TcxFilterCriteriaItem*>(t4->Root()->GetItem(0))->ItemLink(), nullptr);
}

// A damaged stream raised the error but left the conditions read so far in place of the
// old ones: a half-loaded filter. Now the criteria keeps what it had.
TEST(FilterCriteria, DamagedStreamsLeaveTheCriteriaAsItWas) {
  auto full = Table();
  // Trees are taken by position: 5 is the not-or group, and 4 below is the or root with a nested
  // group. A case inserted before them would change what is tested here.
  TreeCases()[5].build(full.get());
  full->AddItemTo(nullptr, full->Col(kCity), foInList, VarArrayOf({Variant("北京"), Variant("Boston")}), "x");
  std::vector<unsigned char> bytes = StreamBytes(full.get());

  auto t = Table();
  TreeCases()[4].build(t.get());
  const AnsiString before = t->GetFilterText();
  int notices = 0;
  // Attached after the tree is built, so it counts nothing but what the failed loads tell.
  t->OnChanged = [&](TObject*) { ++notices; };
  // Every proper prefix is tried, so the cut falls inside counts, texts, groups and the list value
  // in turn.
  for (size_t n = 0; n < bytes.size(); ++n) {
    std::vector<unsigned char> cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
    EXPECT_EQ(ErrorOf([&] { LoadBytes(t.get(), cut); }), "Stream read error") << n;
    EXPECT_EQ(t->GetFilterText(), before) << n;
  }
  EXPECT_EQ(notices, 0);
  // The root operator is part of what must survive. The source has an and root, so a load that
  // replaced it too early would show here.
  EXPECT_EQ(t->Root()->BoolOperatorKind(), fboOr);

  // A stream begins with its child count, or with four 0xFF bytes and then a root operator and the
  // count. That is why the negative count, -2, stands behind the marker: -1 at the front would be
  // the marker itself. The large count and text length are both 2147483647, with a few bytes or
  // none behind them.
  struct Case {
    const char* what;
    std::vector<unsigned char> bytes;
  } cases[] = {
      {"operator kind 26", cxtest::Bytes({1, 0, 0, 0, 0, 26, 0, 0, 0, 0, 0, 0, 0, 0, 0})},
      {"root operator 4", cxtest::Bytes({0xFF, 0xFF, 0xFF, 0xFF, 4, 0, 0, 0, 0})},
      {"group operator 9", cxtest::Bytes({1, 0, 0, 0, 1, 9, 0, 0, 0, 0})},
      {"negative count", cxtest::Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0, 0xFE, 0xFF, 0xFF, 0xFF})},
      {"a count the stream cannot hold", cxtest::Bytes({0xFF, 0xFF, 0xFF, 0x7F, 1, 0, 0, 0, 0, 0})},
      {"a display text longer than the stream", cxtest::Bytes({1, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F})},
      {"an unknown variant tag", cxtest::Bytes({1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 7})},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ErrorOf([&] { LoadBytes(t.get(), c.bytes); }), "Stream read error") << c.what;
    EXPECT_EQ(t->GetFilterText(), before) << c.what;
  }
  // Groups nested past any real filter are damage, not a reason to exhaust the stack.
  std::vector<unsigned char> deep = {1, 0, 0, 0};
  // Each step adds six bytes: a group tag, the and operator and a count of one child. That makes
  // 100000 levels in about 600 KB, with every count plausible for the bytes left.
  for (int i = 0; i < 100000; ++i) deep.insert(deep.end(), {1, 0, 1, 0, 0, 0});
  EXPECT_EQ(ErrorOf([&] { LoadBytes(t.get(), deep); }), "Stream read error");
  EXPECT_EQ(t->GetFilterText(), before);
  EXPECT_EQ(notices, 0);
}

TEST(FilterCriteria, ChangesAreNoticedOncePerUpdate) {
  auto t = Table();
  int notices = 0;
  t->OnChanged = [&](TObject*) { ++notices; };
  t->BeginUpdate();
  t->AddItemTo(nullptr, t->Col(kAge), foGreater, Variant(1), "1");
  t->AddItemTo(nullptr, t->Col(kCity), foEqual, Variant("北京"), "北京");
  t->Root()->SetBoolOperatorKind(fboOr);
  EXPECT_EQ(notices, 0);
  t->EndUpdate();
  EXPECT_EQ(notices, 1);
  t->SetOptions({fcoCaseInsensitive});
  // Setting the same options again changes nothing and is not told, so the two calls add one
  // notice.
  t->SetOptions({fcoCaseInsensitive});
  EXPECT_EQ(notices, 2);
  // The copy takes the source's handler too, and tells it once.
  auto copy = Table();
  // The copy had no handler of its own; the third notice reaches the counter through the one taken
  // over from t.
  copy->Assign(t.get());
  EXPECT_EQ(notices, 3);
  EXPECT_EQ(copy->GetFilterText(), t->GetFilterText());
  EXPECT_TRUE(copy->Options().Contains(fcoCaseInsensitive));
  copy->Clear();
  EXPECT_TRUE(copy->IsEmpty());
  EXPECT_FALSE(copy->HasCriteria());
  // The copy came with an or root, so this shows that Clear resets the operator along with the
  // conditions.
  EXPECT_EQ(copy->Root()->BoolOperatorKind(), fboAnd);
  copy->RestoreDefaults();
  EXPECT_TRUE(copy->Options().Empty());
}

TEST(FilterCriteria, AnUnmatchedEndUpdateUnlocksNoLaterUpdate) {
  // An extra EndUpdate once drove the lock count below zero, so the next bracket's
  // BeginUpdate left the criteria unlocked and every change in it was told at once.
  auto t = Table();
  int notices = 0;
  t->OnChanged = [&](TObject*) { ++notices; };
  // Ends an update that was never begun. The count has to stay at zero, so that the next
  // BeginUpdate takes it to one and locks, and its EndUpdate takes it back and tells both
  // additions once.
  t->EndUpdate();
  EXPECT_FALSE(t->IsLocked());
  t->BeginUpdate();
  EXPECT_TRUE(t->IsLocked());
  t->AddItemTo(nullptr, t->Col(kAge), foGreater, Variant(1), "1");
  t->AddItemTo(nullptr, t->Col(kCity), foEqual, Variant("北京"), "北京");
  EXPECT_EQ(notices, 0);
  t->EndUpdate();
  EXPECT_EQ(notices, 1);
}

TEST(FilterCriteria, RemovingTheConditionsOfAnItem) {
  // The only condition of a nested group goes with the group.
  auto t = Table();
  t->AddItemTo(nullptr, t->Col(kName), foEqual, Variant("张三"), "");
  // The group must go too: left empty, it would still stand in the filter text as a pair of
  // parentheses.
  t->Root()->AddItemList(fboAnd)->AddItem(t->Col(kAge), foGreater, Variant(1), "");
  t->RemoveItemByItemLink(t->Col(kAge));
  EXPECT_EQ(t->GetFilterText(), "(Name 等于 '张三')");

  // One of two leaves the other at the end of the group above.
  t = Table();
  TcxFilterCriteriaItemList* g = t->Root()->AddItemList(fboOr);
  g->AddItem(t->Col(kName), foEqual, Variant("a"), "");
  g->AddItem(t->Col(kAge), foGreater, Variant(1), "");
  // Added after the group, so the order of the result shows where the remaining child goes: Age
  // moves behind City although its group stood in front.
  t->AddItemTo(nullptr, t->Col(kCity), foEqual, Variant("b"), "");
  int notices = 0;
  t->OnChanged = [&](TObject*) { ++notices; };
  t->RemoveItemByItemLink(t->Col(kName));
  EXPECT_EQ(t->GetFilterText(), "(City 等于 'b') AND (Age 大于 1)");
  // Removing the condition and dissolving its group are two changes to the tree but one notice.
  EXPECT_EQ(notices, 1);
  t->RemoveItemByItemLink(t->Col(kBorn));
  EXPECT_EQ(notices, 1);  // nothing removed, nothing told

  // A negated group keeps its last child: unwrapping NOT (A OR B) without A gave B, the
  // opposite of NOT (B).
  t = Table();
  g = t->Root()->AddItemList(fboNotOr);
  g->AddItem(t->Col(kName), foEqual, Variant("张三"), "");
  g->AddItem(t->Col(kAge), foGreater, Variant(28), "");
  t->RemoveItemByItemLink(t->Col(kName));
  EXPECT_EQ(t->GetFilterText(), "(NOT ((Age 大于 28)))");
  auto rows = Table();
  t->rows = rows->rows;
  // Ages 30 and 41 are above 28 and drop out. The Null age is not above 28, so row 2 passes the
  // negation.
  EXPECT_EQ(t->Passing(), (std::vector<int>{1, 2, 4}));

  // Every condition on the item, wherever it is.
  t = Table();
  t->AddItemTo(nullptr, t->Col(kAge), foGreater, Variant(1), "");
  g = t->Root()->AddItemList(fboAnd);
  g->AddItem(t->Col(kAge), foLess, Variant(9), "");
  g->AddItem(t->Col(kAge), foLess, Variant(8), "");
  // With three matches in two levels, the search gives the first one, directly under the root.
  EXPECT_EQ(t->FindItemByItemLink(t->Col(kAge)), t->Root()->GetItem(0));
  t->RemoveItemByItemLink(t->Col(kAge));
  // The nested group held nothing but conditions on this item, so it has to disappear with them
  // for the criteria to be empty.
  EXPECT_TRUE(t->IsEmpty());
}

namespace {

// One comparison: data is what the record holds, value is what the condition compares it with.
struct OperatorCase {
  FilterOperatorKind kind;
  Variant data, value;
  TcxFilterCriteriaOptions options;
  bool result;
};

// Puts data in the Age column of a single row and evaluates one condition on it. An error from the
// comparison is passed on to the caller, which the last check of the next test needs.
bool Satisfied(const OperatorCase& c) {
  auto t = Table();
  t->SetOptions(c.options);
  t->rows = {{Null(), Null(), c.data, Null()}};
  t->AddItemTo(nullptr, t->Col(kAge), c.kind, c.value, "");
  return t->EvaluateRecord(0);
}

}  // namespace

TEST(FilterOperators, Evaluation) {
  // Mixed case on purpose: "ABC" finds "abc" and "def" finds "DEF" just when the list and the
  // record's value are both brought to one case.
  Variant list = VarArrayOf({Variant("abc"), Variant("DEF")});
  // Some rules to keep: between includes both bounds, reversed bounds contain nothing and so make
  // not-between true, a between value that is no pair is false, and the two null tests ignore
  // their operand.
  const OperatorCase cases[] = {
      {foEqual, Variant(5), Variant(5), {}, true},
      {foEqual, Variant("a"), Variant("A"), {}, false},
      {foEqual, Variant("a"), Variant("A"), {fcoCaseInsensitive}, true},
      {foEqual, Variant(Currency(2.5)), Variant(2.5), {}, true},
      {foNotEqual, Variant(5), Variant(6), {}, true},
      {foLess, Variant(3), Variant(5), {}, true},
      {foLess, Null(), Variant(5), {}, true},  // Null sorts first
      {foLessEqual, Variant(5), Variant(5), {}, true},
      {foGreater, Variant(5), Variant(5), {}, false},
      {foGreaterEqual, Variant(5), Variant(5), {}, true},
      {foLike, Variant("abc"), Variant("a%"), {}, true},
      {foLike, Variant("abc"), Variant("a_c"), {}, true},
      {foLike, Variant("abc"), Variant("A%"), {}, false},
      {foLike, Variant("abc"), Variant("A%"), {fcoCaseInsensitive}, true},
      {foNotLike, Variant("abc"), Variant("%b%"), {}, false},
      {foBetween, Variant(25), Pair(Variant(20), Variant(30)), {}, true},
      {foBetween, Variant(20), Pair(Variant(20), Variant(30)), {}, true},
      {foBetween, Variant(25), Pair(Variant(30), Variant(20)), {}, false},  // reversed bounds
      {foNotBetween, Variant(25), Pair(Variant(30), Variant(20)), {}, true},
      {foBetween, Variant(25), Variant(25), {}, false},  // not a pair
      {foInList, Variant("DEF"), list, {}, true},
      {foInList, Variant("def"), list, {}, false},
      // The list was not upper-cased: a case-insensitive list missed "abc" written "ABC".
      {foInList, Variant("ABC"), list, {fcoCaseInsensitive}, true},
      {foNotInList, Variant("def"), list, {fcoCaseInsensitive}, false},
      {foBetween, Variant("b"), Pair(Variant("A"), Variant("c")), {fcoCaseInsensitive}, true},
      {foEqual, Variant(""), Null(), {}, false},
      {foEqual, Variant(""), Null(), {fcoSoftNull}, true},
      {foNotEqual, Variant(""), Null(), {fcoSoftNull}, false},
      {foNull, Null(), Variant(3), {}, true},
      {foNotNull, Variant(3), Null(), {}, true},
      {foInList, Variant("x"), VarArrayOf({Variant(1)}), {fcoSoftCompare}, false},
  };
  for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(Satisfied(cases[i]), cases[i].result) << "case " << i;
  // Values that cannot be compared raise unless fcoSoftCompare.
  EXPECT_THROW(Satisfied({foInList, Variant("x"), VarArrayOf({Variant(1)}), {}, false}), EVariantError);
}

TEST(FilterOperators, TheTwentySixKinds) {
  // The kinds run from 0 to foNotNull without a gap, so foNotNull is 25 and the next number has no
  // class.
  for (int k = 0; k <= foNotNull; ++k) ASSERT_NE(cxFilterOperatorClassOfKind(k), nullptr) << k;
  EXPECT_EQ(cxFilterOperatorClassOfKind(26), nullptr);
  EXPECT_EQ(cxFilterOperatorClassOfKind(-1), nullptr);
  auto t = Table();
  struct Case {
    FilterOperatorKind kind;
    const char* cls;
    const char* word;
    const char* description;
  } cases[] = {
      {foEqual, "TcxFilterEqualOperator", "等于", "等于"},
      {foNotEqual, "TcxFilterNotEqualOperator", "不等于", "不等于"},
      {foLike, "TcxFilterLikeOperator", "相似", "相似"},
      {foBetween, "TcxFilterBetweenOperator", "在...之间", "在...之间"},
      {foNotInList, "TcxFilterNotInListOperator", "不包含", "不包含"},
      {foYesterday, "TcxFilterYesterdayOperator", "昨天", "昨天"},
      {foLastMonth, "TcxFilterLastMonthOperator", "前一月", "前一月"},
      {foNextYear, "TcxFilterNextYearOperator", "下一年", "下一年"},
      {foNull, "TcxFilterNullOperator", "等于", "为空"},
      {foNotNull, "TcxFilterNotNullOperator", "不等于", "不为空"},
  };
  // The word goes into the filter text and the description is for display. They part at the null
  // tests, where the text says "等于 NULL" and the description is 为空.
  for (const Case& c : cases) {
    // The conditions pile up in one criteria, which does no harm as each returned item is asked
    // for itself. The value 1 is a filler, even for kinds that want a pair or a list.
    TcxFilterCriteriaItem* item = t->AddItemTo(nullptr, t->Col(kAge), c.kind, Variant(1), "");
    EXPECT_EQ(item->Operator()->ClassName(), c.cls);
    EXPECT_EQ(item->Operator()->GetOperatorWord(), c.word) << c.cls;
    EXPECT_EQ(item->Operator()->GetDescription(), c.description) << c.cls;
  }
}

TEST(FilterOperators, LikeDescriptionsAndCaptions) {
  struct Case {
    FilterOperatorKind kind;
    const char* pattern;
    const char* description;
    const char* caption;  // with operator descriptions shown
  } cases[] = {
      {foLike, "%abc%", "包含", "(姓名 包含 abc)"},
      {foLike, "abc%", "起始于", "(姓名 起始于 abc)"},
      {foLike, "%abc", "结束于", "(姓名 结束于 abc)"},
      {foLike, "%", "相似", "(姓名 相似 %)"},
      {foLike, "a_c", "相似", "(姓名 相似 a_c)"},
      {foLike, "%%王%%", "包含", "(姓名 包含 王)"},
      {foNotLike, "%abc%", "不包含", "(姓名 不包含 abc)"},
      {foNotLike, "abc%", "不起始于", "(姓名 不起始于 abc)"},
      {foNotLike, "%abc", "不结束于", "(姓名 不结束于 abc)"},
      {foNotLike, "abc", "不相似", "(姓名 不相似 abc)"},
  };
  // The description follows from where the percent signs stand: both ends mean contains, a
  // trailing one starts with, a leading one ends with. The caption then drops them, and "%%王%%"
  // counts as one at each end. A lone "%" or a pattern without any at its ends remains a plain
  // like.
  for (const Case& c : cases) {
    auto t = Table();
    TcxFilterCriteriaItem* item = t->AddItemTo(nullptr, t->Col(kName), c.kind, Variant(c.pattern), c.pattern);
    EXPECT_EQ(item->Operator()->GetDescription(), c.description) << c.pattern;
    // Set after the condition was added: the description is there without the option, which just
    // decides whether the caption uses it.
    t->SetOptions({fcoShowOperatorDescription});
    EXPECT_EQ(t->GetFilterCaption(), c.caption) << c.pattern;
  }
  // A null test shows its description alone.
  auto t = Table();
  t->SetOptions({fcoShowOperatorDescription});
  // Not equal with Null becomes the not-null test, so there is no value to show after the
  // description.
  t->AddItemTo(nullptr, t->Col(kAge), foNotEqual, Null(), "");
  EXPECT_EQ(t->GetFilterCaption(), "(年龄 不为空)");
}

TEST(FilterOperators, SeveralFieldsAtOnce) {
  auto t = Table();
  // One column over two fields. The names are trimmed, and the keys go with them by position: "张三"
  // to Name, "北京" to City.
  cxtest::TColumn* both = new cxtest::TColumn(" Name ; City", "姓名和城市");
  t->columns.push_back(both);
  Variant keys = Pair(Variant("张三"), Variant("北京"));
  t->AddItemTo(nullptr, both, foEqual, keys, "");
  EXPECT_EQ(t->GetFilterText(), "((Name 等于 '张三') 并且 (City 等于 '北京'))");
  // The negation is kept: the OR word in its place dropped it.
  t->Clear();
  // The whole conjunction is negated, so a record that differs in one of the two fields passes.
  t->AddItemTo(nullptr, both, foNotEqual, keys, "");
  EXPECT_EQ(t->GetFilterText(), "(非 ((Name 等于 '张三') 并且 (City 等于 '北京')))");
}

TEST(FilterOperators, DateRanges) {
  // The range is half-open: start is the first day inside, end the first day after it. A time late
  // on the last day is therefore still inside.
  struct Case {
    FilterOperatorKind kind;
    TDateTime today, start, end;
  } cases[] = {
      {foYesterday, Day(2024, 3, 15), Day(2024, 3, 14), Day(2024, 3, 15)},
      {foToday, Day(2024, 3, 15), Day(2024, 3, 15), Day(2024, 3, 16)},
      {foTomorrow, Day(2024, 3, 15), Day(2024, 3, 16), Day(2024, 3, 17)},
      {foLastWeek, Day(2024, 3, 15), Day(2024, 3, 4), Day(2024, 3, 11)},
      {foThisWeek, Day(2024, 3, 17), Day(2024, 3, 11), Day(2024, 3, 18)},  // Sunday ends a Monday week
      {foNextWeek, Day(2024, 3, 15), Day(2024, 3, 18), Day(2024, 3, 25)},
      {foLastMonth, Day(2024, 1, 10), Day(2023, 12, 1), Day(2024, 1, 1)},
      {foThisMonth, Day(2024, 12, 31), Day(2024, 12, 1), Day(2025, 1, 1)},
      {foNextMonth, Day(2024, 12, 5), Day(2025, 1, 1), Day(2025, 2, 1)},
      {foNextMonth, Day(2024, 11, 30), Day(2024, 12, 1), Day(2025, 1, 1)},
      {foLastYear, Day(2024, 3, 15), Day(2023, 1, 1), Day(2024, 1, 1)},
      {foThisYear, Day(2024, 3, 15), Day(2024, 1, 1), Day(2025, 1, 1)},
      {foNextYear, Day(2024, 3, 15), Day(2025, 1, 1), Day(2026, 1, 1)},
  };
  for (const Case& c : cases) {
    // The clock is set to 9:36 on the day, and the bounds must still fall on midnight.
    SetNowOverride(c.today + 0.4);
    auto t = Table();
    TcxFilterCriteriaItem* item = t->AddItemTo(nullptr, t->Col(kBorn), c.kind, Null(), "");
    auto* op = dynamic_cast<TcxFilterDateOperator*>(item->Operator());
    // Stops the test before a null pointer is used, should the kind yield an operator that is no
    // date range.
    ASSERT_NE(op, nullptr);
    EXPECT_EQ(op->RangeStart(), c.start) << item->Operator()->ClassName();
    EXPECT_EQ(op->RangeEnd(), c.end) << item->Operator()->ClassName();
  }
  SetNowOverride(Day(2024, 3, 15) + 0.9);
  auto t = Table();
  t->AddItemTo(nullptr, t->Col(kBorn), foToday, Null(), "");
  EXPECT_EQ(t->GetFilterText(), "((Born 大于等于 '2024-3-15') AND (Born 小于 '2024-3-16'))");
  EXPECT_EQ(t->GetFilterCaption(), "(生日 今天)");
  // The time of 21:36 does not matter: row 0 was born at midnight on the 15th, the very start of
  // the range.
  EXPECT_EQ(t->Passing(), (std::vector<int>{0}));
  // After midnight "today" is the new day: the range prepared the evening before kept
  // selecting yesterday's records.
  SetNowOverride(Day(2024, 3, 20) + 0.1);
  // The same condition, not built anew. Row 1 is dated the 20th at 18:00, inside the range from
  // the 20th to the 21st.
  EXPECT_EQ(t->Passing(), (std::vector<int>{1}));
  // Lifts the override, so that later tests do not run in March 2024.
  SetNowOverride(0);
}

TEST(FilterCriteria, ComponentStreamCarriesTheSettings) {
  auto t = Table();
  t->SetOptions({fcoCaseInsensitive, fcoSoftNull});
  t->SetPercentWildcard('*');
  t->SetMaxValueListCount(7);
  // The component stream is a second format beside SaveToStream. No condition is added here; it is
  // the settings that have to come back.
  std::vector<unsigned char> bytes = cxtest::BytesOf([&](TStream* s) { t->SaveToComponentStream(s); });
  auto back = Table();
  Owned<TMemoryStream> s(cxtest::StreamOf(bytes));
  back->LoadFromComponentStream(s.get());
  EXPECT_EQ(back->Options(), t->Options());
  EXPECT_EQ(back->PercentWildcard(), '*');
  EXPECT_EQ(back->MaxValueListCount(), 7);
}

// ---------------------------------------------------------------------------------
// Value lists

TEST(FilterValueList, OrderKindsAndDuplicates) {
  auto t = Table();
  // The criteria names the class of its value list and is handed to the constructor; its options
  // and its limit on values then apply to the list.
  Owned<TcxFilterValueList> l(t->GetValueListClass()(t.get()));
  l->AddValue(fviAll, Null(), "all");
  l->AddValue(fviValue, Variant(3), "3");
  l->AddValue(fviValue, Variant(3), "three");
  l->AddValue(fviCustom, Null(), "custom");
  l->AddValue(fviMRU, Variant(7), "seven");
  l->AddValue(fviMRU, Variant(1), "one");
  l->AddValue(fviValue, Variant(1), "1");
  l->AddValue(fviValue, Variant(2), "2");
  l->AddValue(fviValue, Variant(1), "dup", true);  // unsorted keeps both
  // Each entry is its kind and display text. Recently used values come first as added, then a
  // separator the list inserts itself, the special entries, and the values in order. The second 3
  // is dropped, and 2 moves before the 3 added earlier.
  EXPECT_EQ(cxtest::Entries(l.get()),
            (std::vector<std::string>{"6:seven", "6:one", "7:", "0:all", "1:custom", "5:2", "5:3", "5:dup"}));
  // 1 was there as a recently used value.
  EXPECT_EQ(l->SeparatorIndex(), 2);
  // Two recent values, the separator and two special entries stand before the first value, at
  // index 5.
  EXPECT_EQ(l->ValuesStart(), 5);
  EXPECT_EQ(l->IndexOfKind(fviCustom), 4);
  EXPECT_EQ(l->IndexOfKind(fviBlanks), -1);
  EXPECT_THROW(l->GetItem(99), EListError);

  // With a limit of three and the four special entries, no value gets in.
  auto t2 = Table();
  // The special entries are not held back by the limit, as all four get in, but they count toward
  // it, so the value is refused.
  t2->SetMaxValueListCount(3);
  Owned<TcxFilterValueList> l2(t2->GetValueListClass()(t2.get()));
  for (FilterValueItemKind k : {fviAll, fviCustom, fviBlanks, fviNonBlanks}) l2->AddValue(k, Null(), "");
  l2->AddValue(fviValue, Variant(1), "1");
  EXPECT_EQ(l2->GetCount(), 4);

  // Case-insensitive values are one entry; the first keeps its text.
  auto t3 = Table();
  t3->SetOptions({fcoCaseInsensitive});
  Owned<TcxFilterValueList> l3(t3->GetValueListClass()(t3.get()));
  // "ABC" and "aBc" equal the first entry and are dropped, while "Abd" differs in its last letter
  // and stays.
  for (const char* s : {"abc", "ABC", "Abd", "aBc"}) l3->AddValue(fviValue, Variant(s), s);
  EXPECT_EQ(cxtest::Entries(l3.get()), (std::vector<std::string>{"5:abc", "5:Abd"}));
  l3->SetSortByDisplayText(true);
  // Emptied before the refill, so that the order below comes from the display texts alone. The "a"
  // is again a duplicate, of "A".
  l3->Clear();
  for (const char* s : {"b", "A", "a", "c"}) l3->AddValue(fviValue, Variant(s), s);
  EXPECT_EQ(cxtest::Entries(l3.get()), (std::vector<std::string>{"5:A", "5:b", "5:c"}));
}

TEST(FilterValueList, TheEntryOfACondition) {
  auto t = Table();
  Owned<TcxFilterValueList> l(t->GetValueListClass()(t.get()));
  for (FilterValueItemKind k : {fviAll, fviCustom}) l->AddValue(k, Null(), "");
  for (int v : {10, 20, 30}) l->AddValue(fviValue, Variant(v), std::to_string(v));
  // Added after the values on purpose, to show that the special entries are placed in front of
  // them whatever the order of the calls.
  for (FilterValueItemKind k : {fviBlanks, fviNonBlanks}) l->AddValue(k, Null(), "");
  EXPECT_EQ(l->GetIndexByCriteriaItem(nullptr), -1);
  // Builds a criteria with one condition, optionally inside a group, and asks for its entry. The
  // list was filled beforehand and is not changed by clearing the criteria.
  auto index = [&](FilterOperatorKind kind, const Variant& v, bool nested) {
    t->Clear();
    TcxFilterCriteriaItemList* parent = nested ? t->Root()->AddItemList(fboAnd) : nullptr;
    return l->GetIndexByCriteriaItem(t->AddItemTo(parent, t->Col(kAge), kind, v, ""));
  };
  EXPECT_EQ(index(foEqual, Null(), false), l->IndexOfKind(fviBlanks));
  EXPECT_EQ(index(foNotEqual, Null(), false), l->IndexOfKind(fviNonBlanks));
  // The value 20 is in the list, but neither a nested condition nor one other than equal can be
  // expressed by picking it, so both show as custom.
  EXPECT_EQ(index(foEqual, Variant(20), true), l->IndexOfKind(fviCustom));
  EXPECT_EQ(index(foGreater, Variant(20), false), l->IndexOfKind(fviCustom));
  EXPECT_EQ(l->ValuesStart(), 4);  // the special entries stand before the values
  // Four special entries take the indexes 0 to 3, 10 takes 4, and 20 takes 5.
  EXPECT_EQ(index(foEqual, Variant(20), false), 5);
  // An equal condition on a value that is not listed falls back to the entry for all, not to
  // custom.
  EXPECT_EQ(index(foEqual, Variant(25), false), l->IndexOfKind(fviAll));
}
