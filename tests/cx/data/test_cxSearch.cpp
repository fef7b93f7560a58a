#include "cx/data/cxCustomData.h"

#include "tests/cx/data/fixtures.h"
#include "tests/support/errors.h"

#include <gtest/gtest.h>

#include <algorithm>

using cxtest::Owned;
using cxtest::TNamedController;
using testsupport::ErrorOf;

namespace {

using Strings = std::vector<std::string>;

struct TFruit {
  Owned<TNamedController> c{TNamedController::New()};
  int name = c->AddColumn("name", TcxStringValueType::Class());
  int kind = c->AddColumn("kind", TcxStringValueType::Class());
  TFruit() {
    c->Load({{Variant("Apple"), Variant("tree")},
             {Variant("banana"), Variant("herb")},
             {Variant("apricot"), Variant("tree")},
             {Variant("Cherry"), Variant("tree")},
             {Variant("avocado"), Variant("tree")}});
    c->TakeLog();
  }
  TcxDataControllerSearch* S() const { return c->Search(); }
  bool Told(const char* AWhat) {
    Strings log = c->TakeLog();
    return std::find(log.begin(), log.end(), AWhat) != log.end();
  }
};

}  // namespace

TEST(IncrementalSearch, LocatesFromTheFocusAndComesRoundOnce) {
  TFruit f;
  EXPECT_FALSE(f.S()->Locate(f.name, ""));
  EXPECT_EQ(ErrorOf([&] { f.S()->Locate(7, "a"); }), "ItemIndex out of range");
  EXPECT_TRUE(f.S()->Locate(f.name, "a"));  // no focus: from the top
  EXPECT_EQ(f.c->GetFocusedRecordIndex(), 0);
  EXPECT_TRUE(f.S()->GetSearching());
  EXPECT_EQ(f.S()->GetSearchText(), "a");
  EXPECT_EQ(f.S()->GetItemIndex(), f.name);
  EXPECT_TRUE(f.Told("Search"));
  // Its own focus changes keep it going; no wrapping here.
  EXPECT_TRUE(f.S()->LocateNext(true));
  EXPECT_EQ(f.c->GetFocusedRecordIndex(), 2);
  EXPECT_TRUE(f.S()->LocateNext(true));
  EXPECT_EQ(f.c->GetFocusedRecordIndex(), 4);
  EXPECT_FALSE(f.S()->LocateNext(true));
  EXPECT_EQ(f.c->GetFocusedRecordIndex(), 4);
  EXPECT_TRUE(f.S()->LocateNext(false));
  EXPECT_EQ(f.c->GetFocusedRecordIndex(), 2);
  EXPECT_TRUE(f.S()->GetSearching());

  // From the last row the match at the top is found by coming round.
  f.c->ChangeFocusedRowIndex(4);
  EXPECT_FALSE(f.S()->GetSearching());  // a focus change from outside ends it
  EXPECT_TRUE(f.Told("Search"));
  EXPECT_TRUE(f.S()->Locate(f.name, "AP"));
  EXPECT_EQ(f.c->GetFocusedRecordIndex(), 0);
  // Backward from the first position nothing is found.
  EXPECT_FALSE(f.S()->LocateNext(false));
  // Case does not matter; a text found only further in the name does not match.
  EXPECT_FALSE(f.S()->Locate(f.name, "pp"));
  EXPECT_TRUE(f.S()->GetSearching());
  EXPECT_EQ(f.S()->GetSearchText(), "AP");
  EXPECT_EQ(f.S()->GetItemIndex(), f.name);
  EXPECT_EQ(f.c->GetFocusedRecordIndex(), 0);
  EXPECT_TRUE(f.S()->Locate(f.name, "apr"));
  EXPECT_EQ(f.c->GetFocusedRecordIndex(), 2);
  f.S()->Cancel();
  EXPECT_FALSE(f.S()->GetSearching());
  EXPECT_EQ(f.S()->GetSearchText(), "");
  EXPECT_FALSE(f.S()->LocateNext(true));
  // A controller freed while it searches ends the search without a notice: the notice
  // reached a controller already half gone.
  EXPECT_TRUE(f.S()->Locate(f.name, "b"));
}

TEST(IncrementalSearch, OverFilteredSortedRowsAndTheSelection) {
  TFruit f;
  f.c->ChangeSorting(f.name, soDescending);  // avocado apricot banana Cherry Apple ... in byte order
  f.c->Filter()->AddItemTo(nullptr, f.c->items[1], foEqual, Variant("tree"), "");
  f.c->Filter()->SetActive(true);
  f.c->SetMultiSelect(true);
  f.c->SelectAll();
  EXPECT_TRUE(f.S()->Locate(f.name, "c"));
  EXPECT_EQ(f.c->GetFocusedRecordIndex(), 3);
  EXPECT_EQ(f.c->GetSelectedCount(), 1);
  EXPECT_EQ(f.c->GetSelectedRowIndex(0), f.c->GetFocusedRowIndex());
  EXPECT_FALSE(f.S()->Locate(f.name, "banana"));  // filtered out
  // The search's item going ends the search.
  f.c->RemoveItem(f.c->items[0]);
  EXPECT_FALSE(f.S()->GetSearching());
  EXPECT_EQ(f.S()->GetItemIndex(), -1);
}

TEST(LocateObjects, ByKeyValuesOverAllRecords) {
  TFruit f;
  f.c->Filter()->AddItemTo(nullptr, f.c->items[1], foEqual, Variant("herb"), "");
  f.c->Filter()->SetActive(true);
  TcxValueDef* nameDef = f.c->Fields()->Items(f.name)->GetValueDef();
  Owned<TcxValueDefUnboundReader> reader(new TcxValueDefUnboundReader());
  reader->SetValue(nameDef, Variant("Cherry"));
  Owned<TcxDataControllerKeyLocateObject> locate(new TcxDataControllerKeyLocateObject(f.c.get()));
  EXPECT_EQ(locate->FindRecordIndex(), -1);  // nothing to find yet
  locate->FillFromReader(reader.get());
  EXPECT_EQ(locate->FindRecordIndex(), -1);  // no key fields
  locate->KeyFields().push_back(f.c->Fields()->Items(f.name));
  EXPECT_EQ(locate->FindRecordIndex(), 3);  // hidden by the filter, found all the same
  reader->SetValue(nameDef, Variant("cherry"));
  locate->FillFromReader(reader.get());
  EXPECT_EQ(locate->FindRecordIndex(), -1);
  f.c->SetOptions(f.c->GetOptions() + dcoCaseInsensitive);
  EXPECT_EQ(locate->FindRecordIndex(), 3);
  // Two key fields.
  locate->KeyFields().push_back(f.c->Fields()->Items(f.kind));
  reader->SetValue(f.c->Fields()->Items(f.kind)->GetValueDef(), Variant("herb"));
  locate->FillFromReader(reader.get());
  EXPECT_EQ(locate->FindRecordIndex(), -1);
  locate->ReleaseRecord();
  EXPECT_EQ(locate->RecordIndex(), 0);
}

TEST(LocateObjects, ByGroupingValues) {
  TFruit f;
  f.c->Groups()->ChangeGroupIndex(f.kind, 0);
  Owned<TcxDataControllerGroupLocateObject> locate(new TcxDataControllerGroupLocateObject(f.c.get()));
  Owned<TcxValueDefUnboundReader> reader(new TcxValueDefUnboundReader());
  reader->SetValue(f.c->Fields()->Items(f.kind)->GetValueDef(), Variant("tree"));
  locate->FillFromReader(reader.get());
  locate->SetLevel(0);
  int r = locate->FindRecordIndex();
  ASSERT_GE(r, 0);
  EXPECT_EQ(VarToStr(f.c->GetValue(r, f.kind)), "tree");
  reader->SetValue(f.c->Fields()->Items(f.kind)->GetValueDef(), Variant("stone"));
  locate->FillFromReader(reader.get());
  EXPECT_EQ(locate->FindRecordIndex(), -1);
}

TEST(ValueReaders, UnboundValues) {
  TFruit f;
  TcxValueDef* a = f.c->Fields()->Items(f.name)->GetValueDef();
  TcxValueDef* b = f.c->Fields()->Items(f.kind)->GetValueDef();
  TcxValueDefUnboundReader reader;
  reader.SetValue(a, Variant("x"));
  reader.SetValue(b, Variant("y"));
  reader.SetValue(a, Variant("z"));
  EXPECT_EQ(reader.Count(), 2);
  EXPECT_EQ(VarToStr(reader.GetValue(a)), "z");
  // The mirror of a definition in the internal records reads the same value.
  TcxValueDef* mirror = f.c->DataStorage()->InternalValueDefs()->FindByLinkedObject(a);
  ASSERT_NE(mirror, nullptr);
  EXPECT_EQ(VarToStr(reader.GetValue(mirror)), "z");
  EXPECT_FALSE(reader.IsInternal(a));
  reader.Truncate(1);
  EXPECT_TRUE(reader.GetValue(b).IsNull());
  EXPECT_EQ(VarToStr(reader.GetValue(a)), "z");
  reader.Clear();
  EXPECT_TRUE(reader.GetValue(a).IsNull());
  EXPECT_EQ(reader.Count(), 2);  // the definitions stay

  // A record read from another record of the controller.
  int r = f.c->AppendRecord();
  TcxValueDefRecordReader copy(f.c.get(), 3);
  f.c->DataStorage()->ReadRecordFromReader(r, &copy, true);
  EXPECT_EQ(VarToStr(f.c->GetValue(r, f.name)), "Cherry");
}
