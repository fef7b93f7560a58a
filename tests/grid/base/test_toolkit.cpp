// The toolkit under the grid: the growable memory stream, the bookmark list, colour and
// line drawing routines, variant comparison and field-name lists.
#include "grid/base/bmlist.h"
#include "grid/base/gridlibplatform.h"
#include "grid/base/toolctrls.h"

#include "platform/data/db.h"
#include "platform/vcl/graphics.h"

#include <gtest/gtest.h>

namespace gridtest {
namespace {

// Checks the helpers under the grid directly, without a grid or a window: stream growth, set bits,
// drawing on a bitmap read back pixel by pixel, variant comparison and field lookup by name.
// Objects made in a test are released there with Free. The bookmark tests share a fixture of ten
// records, in which a data set that counts comparisons feeds a list that counts its notifications.
// Those counters show when the list searches, repaints or reports a change, which its contents
// alone would not.
TEST(MemoryStreamEh, CapacityGrowsInWholeSteps) {
  TMemoryStreamEh* s = new TMemoryStreamEh;
  char buf[9000] = {};
  s->Write(buf, 1);
  EXPECT_EQ(s->Capacity(), 8192);
  // The size is now 8193, one byte over the first step, so a second whole step is taken.
  s->Write(buf, 8192);
  EXPECT_EQ(s->Capacity(), 16384);
  s->Free();
  s = new TMemoryStreamEh;
  // The growth step is twice this value, so a single byte now reserves 131072.
  s->SetHalfGrowthStep(65536);
  s->Write(buf, 1);
  EXPECT_EQ(s->Capacity(), 131072);
  s->Free();
  s = new TMemoryStreamEh;
  s->SetSize(100);
  EXPECT_EQ(s->Capacity(), 8192) << "the request is compared with the old size";
  // The size is 100 by now, so the request equals it and the block is cut to fit. In SetSize above
  // the old size was still 0, so the same 100 was rounded up to a whole step.
  s->SetCapacity(100);
  EXPECT_EQ(s->Capacity(), 100) << "a request equal to the size trims the block";
  s->Clear();
  EXPECT_EQ(s->Capacity(), 0);
  s->Free();
}

TEST(Wrappers, SetBitsAndPropertyDataSets) {
  uint32_t set[8] = {};
  set[1] = 1u << 3;
  // Member 35 is bit 3 of the second 32-bit word, as 35 = 32 + 3. The array holds members 0 to
  // 255, so 256 must answer false without reading past it.
  EXPECT_TRUE(TestSetBit(35, set));
  EXPECT_FALSE(TestSetBit(34, set));
  EXPECT_FALSE(TestSetBit(256, set));
  EXPECT_EQ(PropertyDataSourceDataSet(nullptr, nullptr), nullptr);
  TPropInfo other;
  other.Kind = tkClass;
  TComponent* c = new TComponent(nullptr);
  // The getter ignores the object it is given and returns a plain component, so the property has a
  // class value that is not a data source.
  other.Get = [c](TObject*) {
    TPropValue v;
    v.Obj = c;
    return v;
  };
  EXPECT_EQ(PropertyDataSourceDataSet(c, &other), nullptr) << "not a data source";
  TPropInfo failing = other;
  // An exception from the getter does not reach the caller, who gets a null data set instead.
  failing.Get = [](TObject*) -> TPropValue { throw Exception("unreadable"); };
  EXPECT_EQ(PropertyDataSourceDataSet(c, &failing), nullptr);
  TClientDataSet* ds = new TClientDataSet(nullptr);
  TDataSource* src = new TDataSource(nullptr);
  src->SetDataSet(ds);
  TPropInfo good = other;
  good.Get = [src](TObject*) {
    TPropValue v;
    v.Obj = src;
    return v;
  };
  EXPECT_EQ(PropertyDataSourceDataSet(c, &good), ds);
  src->Free();
  ds->Free();
  c->Free();
}

TEST(Colours, BlendingAndGradientsRoundHalvesToEven) {
  // 30 percent of 255 is 76.5, which rounds to the even 76, or 0x4C.
  EXPECT_EQ(BlendColors(clBlack, clWhite, 30), TColor(0x4C4C4C));
  EXPECT_EQ(BlendColors(clRed, clBlue, 0), clRed);
  EXPECT_EQ(BlendColors(clRed, clBlue, 100), clBlue);
  TBitmap* bmp = new TBitmap;
  bmp->SetWidth(20);
  bmp->SetHeight(10);
  TCanvas* cv = bmp->Canvas();
  std::vector<std::pair<TPoint, TPoint>> segs;
  for (int i = 0; i < 5; ++i) segs.push_back({TPoint(i, 0), TPoint(i, 5)});
  // The offset (2, 1) moves the five segments to x 2 to 6, running from y 1 up to but not
  // including 6. The middle one is halfway to white at 127.5, which rounds to the even 128, or
  // 0x80.
  DrawGradientSegments(cv, TPoint(2, 1), segs, clBlack, clWhite);
  EXPECT_EQ(cv->Pixels(2, 2), clBlack);
  EXPECT_EQ(cv->Pixels(4, 2), TColor(0x808080));
  EXPECT_EQ(cv->Pixels(6, 2), clWhite);
  EXPECT_NE(cv->Pixels(2, 6), clBlack) << "the end point is not drawn";
  cv->Brush()->SetColor(clWhite);
  cv->FillRect(TRect(0, 0, 20, 10));
  // With two rows the first gets the start colour and the last the end colour, with nothing in
  // between.
  PaintVerticalGradient(cv, TRect(10, 0, 15, 2), clRed, clBlue);
  EXPECT_EQ(cv->Pixels(12, 0), clRed);
  EXPECT_EQ(cv->Pixels(12, 1), clBlue);
  PaintVerticalGradient(cv, TRect(0, 5, 5, 6), clRed, clBlue);
  EXPECT_EQ(cv->Pixels(2, 5), clWhite) << "one pixel high: nothing";
  bmp->Free();
}

TEST(Lines, DottedLinesKeepTheirParity) {
  TBitmap* bmp = new TBitmap;
  bmp->SetWidth(30);
  bmp->SetHeight(30);
  TCanvas* cv = bmp->Canvas();
  cv->Brush()->SetColor(clWhite);
  cv->FillRect(TRect(0, 0, 30, 30));
  cv->Pen()->SetColor(clBlack);
  DrawDottedLine(cv, TPoint(10, 10), 8, true, true);
  // The line covers x 10 to 17 and its first pixel stays blank, so the dots fall on the odd
  // positions. The scan starts before the line and ends after it to catch any dot outside.
  std::vector<int> dots;
  for (int x = 8; x < 22; ++x)
    if (cv->Pixels(x, 10) == clBlack) dots.push_back(x);
  EXPECT_EQ(dots, (std::vector<int>{11, 13, 15, 17}));
  // A tree node box with its connectors.
  cv->FillRect(TRect(0, 0, 30, 30));
  DrawTreeNodeElement(cv, TRect(0, 0, 20, 20), 4, false, 1.0, 1.0, false);
  EXPECT_EQ(cv->Pixels(6, 10), ColorToRGB(clBtnShadow)) << "left side of the box";
  EXPECT_EQ(cv->Pixels(10, 10), ColorToRGB(clWindowText)) << "the plus";
  // A point above the centre (10, 10) lies on the upright stroke, which is what makes the sign a
  // plus and not a minus.
  EXPECT_EQ(cv->Pixels(10, 8), ColorToRGB(clWindowText));
  bmp->Free();
}

TEST(Variants, EqualityAndComparisonWithNull) {
  EXPECT_TRUE(VariantValuesEqual(Null(), Null()));
  EXPECT_FALSE(VariantValuesEqual(Null(), Variant(0)));
  // Text that cannot be read as a number is simply unequal to one, and no conversion error is
  // raised.
  EXPECT_FALSE(VariantValuesEqual(Variant(AnsiString("abc")), Variant(5)));
  EXPECT_TRUE(VariantValuesEqual(VarArrayOf({Variant(1)}), VarArrayOf({Variant(1)})));
  EXPECT_FALSE(VariantValuesEqual(VarArrayOf({Variant(1)}), Variant(1)));
  EXPECT_FALSE(VariantValuesEqual(Unassigned(), Variant(0)));
  EXPECT_EQ(CompareVariantValues(Null(), Variant(1)), vrLessThan);
  EXPECT_EQ(CompareVariantValues(Variant(1), Null()), vrGreaterThan);
  EXPECT_EQ(CompareVariantValues(Variant(2), Variant(2)), vrEqual);
  // Arrays are compared element by element: the first elements tie at 1, and 3 against 2 decides.
  EXPECT_EQ(CompareVariantValues(VarArrayOf({Variant(1), Variant(3)}), VarArrayOf({Variant(1), Variant(2)})),
            vrGreaterThan);
  // Large integers and auto-increment fields hold numbers but are not counted as numeric here, so
  // callers must allow for them separately.
  EXPECT_FALSE(IsNumericFieldType(ftLargeint));
  EXPECT_FALSE(IsNumericFieldType(ftAutoInc));
  EXPECT_TRUE(IsNumericFieldType(ftBCD));
}

TEST(FieldLists, AMissingNameRaisesAfterTheFieldsFoundBeforeIt) {
  TClientDataSet* ds = new TClientDataSet(nullptr);
  ds->FieldDefs()->Add("A", ftInteger);
  ds->FieldDefs()->Add("C", ftInteger);
  ds->CreateDataSet();
  TList* list = new TList;
  try {
    CollectFieldsByNames(list, ds, ds, "A;B");
    ADD_FAILURE();
  } catch (const EDatabaseError& e) {
    EXPECT_NE(e.Message().find("Field 'B' not found"), AnsiString::npos);
  }
  // "A" was found before "B" failed and stays in the list, so a caller that catches the error is
  // left with a partly filled list.
  EXPECT_EQ(list->Count(), 1);
  TFieldsArrEh fields;
  // The array follows the order of the names given, not the order in which the fields were
  // defined.
  DataSetFieldsToArray(ds, ds, "C;A", fields);
  ASSERT_EQ(fields.size(), 2u);
  EXPECT_EQ(fields[0]->FieldName(), "C");
  ds->AppendRecord({Variant(1), Variant(2)});
  ds->Edit();
  // A single Null is written to every field named, so no array of values is needed to clear
  // several.
  WriteFieldValuesFromVariant(ds, "A;C", Null());
  EXPECT_TRUE(ds->FieldByName("A")->IsNull());
  EXPECT_TRUE(ds->FieldByName("C")->IsNull());
  list->Free();
  ds->Free();
}

// ---------------------------------------------------------------------------------
// Bookmark list

class TCountingDataSet : public TClientDataSet {
  BRI_CLASS(TCountingDataSet, TClientDataSet)
 public:
  explicit TCountingDataSet(TComponent* AOwner) : TClientDataSet(AOwner) {}
  // Counts each comparison and passes it on, so the order is still the data set's own. The counter
  // is mutable because this method is const.
  int CompareBookmarks(const TBookmark& a, const TBookmark& b) const override {
    ++compares;
    return TClientDataSet::CompareBookmarks(a, b);
  }
  mutable int compares = 0;
};

// Gives the list its data set and counts the calls it makes to its owner. It does not own the data
// set, which the fixture frees after the list.
class TTestBMList : public TBMListEh {
 public:
  explicit TTestBMList(TDataSet* ds) : ds_(ds) {}
  TDataSet* GetDataSet() override { return ds_; }
  void RepaintOwner() override { ++repaints; }
  void SelectionChanged() override { ++changes; }
  int repaints = 0, changes = 0;

 private:
  TDataSet* ds_;
};

class BookmarkList : public ::testing::Test {
 protected:
  void SetUp() override {
    ds->FieldDefs()->Add("n", ftInteger);
    ds->CreateDataSet();
    for (int i = 1; i <= 10; ++i) ds->AppendRecord({Variant(i)});
    // Comes after the data set is open and filled, since selecting a row raises an error while the
    // link is inactive.
    list->SetLinkActive(true);
  }
  void TearDown() override {
    list->Free();
    ds->Free();
  }
  void Select(int recNo, bool on = true) {
    // The selection works on the current record, so the data set is moved there first and stays
    // there afterwards.
    ds->SetRecNo(recNo);
    list->SelectCurrentRow(on);
  }
  TCountingDataSet* ds = new TCountingDataSet(nullptr);
  TTestBMList* list = new TTestBMList(ds);
};

TEST_F(BookmarkList, KeepsBookmarksInDataSetOrderWithoutDuplicates) {
  int at = -1;
  EXPECT_FALSE(list->LocateBookmark(ds->Bookmark(), at));
  // A failed search sets the position too: for an empty list it is 0, in place of the -1 put there
  // before.
  EXPECT_EQ(at, 0);
  for (int r : {7, 2, 9, 2, 5}) Select(r);
  ASSERT_EQ(list->Count(), 4);
  std::vector<int> order;
  for (int i = 0; i < list->Count(); ++i) {
    ds->SetBookmark(list->BookmarkAt(i));
    order.push_back(ds->FieldByName("n")->AsInteger());
  }
  EXPECT_EQ(order, (std::vector<int>{2, 5, 7, 9}));
  Select(3, false);
  EXPECT_EQ(list->Count(), 4) << "deselecting an absent record changes nothing";
  Select(5, false);
  EXPECT_EQ(list->Count(), 3);
  ds->SetRecNo(9);
  EXPECT_TRUE(list->IsCurrentRowSelected());
}

TEST_F(BookmarkList, RepeatedSearchesUseTheCacheUntilTheListChanges) {
  for (int r : {1, 3, 5, 7}) Select(r);
  ds->SetRecNo(5);
  AnsiString b = ds->Bookmark();
  // Building the list took comparisons as well, so the counter is cleared to measure the searches
  // alone.
  ds->compares = 0;
  int i;
  EXPECT_TRUE(list->LocateBookmark(b, i));
  int first = ds->compares;
  EXPECT_GT(first, 0);
  EXPECT_TRUE(list->LocateBookmark(b, i));
  EXPECT_EQ(ds->compares, first);
  // Adding record 2 drops the remembered result and moves record 5 from index 2 to index 3, so an
  // old answer would now be wrong.
  Select(2);
  EXPECT_TRUE(list->LocateBookmark(b, i));
  EXPECT_GT(ds->compares, first + 1);
  EXPECT_EQ(i, 3);
}

TEST_F(BookmarkList, TheLinkStateEmptiesTheListAndClosedSetsRaise) {
  // SetUp has already activated the link, so the counters are cleared to leave out its
  // notifications.
  list->changes = list->repaints = 0;
  list->SetLinkActive(true);
  EXPECT_EQ(list->changes, 1) << "told even when already empty";
  EXPECT_EQ(list->repaints, 0);
  Select(4);
  list->changes = 0;
  list->SetLinkActive(false);
  EXPECT_EQ(list->Count(), 0);
  // Emptying a list that holds an entry gives two change reports and a repaint, against one report
  // and no repaint for the empty list above.
  EXPECT_EQ(list->changes, 2);
  EXPECT_EQ(list->repaints, 1);
  try {
    // The data set itself is still open. The inactive link alone makes this raise the closed data
    // set error.
    list->SelectCurrentRow(true);
    ADD_FAILURE();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Cannot perform this operation on a closed dataset");
  }
}

TEST_F(BookmarkList, DeletesTheListedRecordsFromTheEnd) {
  for (int r : {2, 4, 6}) Select(r);
  list->DeleteSelectedRecords();
  EXPECT_EQ(list->Count(), 0);
  EXPECT_EQ(ds->RecordCount(), 7);
  std::vector<int> left;
  for (ds->First(); !ds->Eof(); ds->Next()) left.push_back(ds->FieldByName("n")->AsInteger());
  EXPECT_EQ(left, (std::vector<int>{1, 3, 5, 7, 8, 9, 10}));
}

TEST_F(BookmarkList, SortsWithTheCallersComparison) {
  // Appending does not sort, so the list holds "f" down to "a" until the caller's comparison,
  // which is given two positions in the list, reverses it.
  for (int i = 0; i < 6; ++i) list->AppendBookmark(AnsiString(1, static_cast<char>('f' - i)));
  list->SortBookmarks(nullptr,
                      [](TStringList* l, void*, int a, int b) { return l->Strings(a).compare(l->Strings(b)); });
  std::string s;
  for (int i = 0; i < list->Count(); ++i) s += list->BookmarkAt(i);
  EXPECT_EQ(s, "abcdef");
}

}  // namespace
}  // namespace gridtest
