// A data-set controller in loaded mode: every record copied in, focus and cursor in step
// through the key fields, value types after the fields, and the filter the controller
// hands to its data set.
#include "tests/cx/data/dbfixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>

namespace {

using namespace cxtest;

// The controller is the last member and so is destroyed first, while the book and its query still
// exist. The query pointer is set by Open and is null until then.
struct Loaded : ::testing::Test {
  TContactBook book;
  TADOQuery* query = nullptr;
  Own<TDBController> c{TDBController::New()};

  // Columns and key names are set before the data source, so they are known when the records are
  // loaded. AKeys may hold several names separated by semicolons.
  void Open(const AnsiString& ASql, const char* AKeys = "id") {
    query = book.Query(ASql);
    for (const char* name : {"id", "name", "grp", "city", "age", "note"}) c->AddColumn(name);
    c->SetKeyFieldNames(AKeys);
    c->SetDataSource(book.SourceOf(query));
  }
  // This reads the controller's focused record and the next helper the cursor of the data set; the
  // tests compare both to see that the two sides agree.
  int FocusedId() { return c->Focused("id").AsInteger(); }
  int DataSetId() { return query->FieldByName("id")->AsInteger(); }
};

TEST_F(Loaded, CopiesEveryRecordAndKeepsTheCursorOnTheFocus) {
  Open("select id, name, grp, city, age, note from contacts where id <= 3000 order by id");
  ASSERT_FALSE(c->IsGridMode());
  EXPECT_EQ(c->GetRecordCount(), 3000);
  EXPECT_TRUE(Hooks::IsKeyNavigation(c));
  EXPECT_EQ(FocusedId(), 1);
  // Sorted by the controller, the data set keeps its own order and follows the focus.
  c->ChangeSorting(c->Item("id"), soDescending);
  // Rows count from 0 in the sorted order: descending from 3000, row 0 is contact 3000 and row 10
  // is contact 2990.
  c->ChangeFocusedRowIndex(0);
  EXPECT_EQ(FocusedId(), 3000);
  EXPECT_EQ(DataSetId(), 3000);
  c->ChangeFocusedRowIndex(10);
  EXPECT_EQ(FocusedId(), 2990);
  EXPECT_EQ(DataSetId(), 2990);
  // The data set moved from outside: the focus follows.
  query->Locate("id", Variant(17), {});
  EXPECT_EQ(FocusedId(), 17);
  // The data set is still ascending, so Next leads from 17 to 18; in the controller's descending
  // order the following row would be 16.
  query->Next();
  EXPECT_EQ(FocusedId(), 18);
  EXPECT_EQ(c->GetRecordCount(), 3000);
}

TEST_F(Loaded, EditsArePostedAndReloaded) {
  Open("select id, name, grp, city, age, note from contacts where id <= 2000 order by id");
  // Ids start at 1 and rows at 0, so row 99 is contact 100.
  c->ChangeFocusedRowIndex(99);
  ASSERT_EQ(FocusedId(), 100);
  ASSERT_TRUE(c->SetEditValue(c->Item("city"), Variant("武汉"), evsValue));
  // Setting the value puts the data set into edit state at once; the record is written only by
  // PostEditing.
  EXPECT_EQ(query->State(), dsEdit);
  EXPECT_EQ(VarToStr(c->Focused("city")), "武汉");
  c->PostEditing();
  EXPECT_EQ(query->State(), dsBrowse);
  EXPECT_EQ(FocusedId(), 100);
  EXPECT_EQ(VarToStr(c->Focused("city")), "武汉");
  // A second query reads the city back, which shows that the value reached the database and not
  // just the controller's copy of the record.
  EXPECT_EQ(book.Query("select city from contacts where id = 100")->FieldByName("city")->AsString(), "武汉");

  ASSERT_TRUE(c->SetEditValue(c->Item("city"), Variant("西安"), evsValue));
  // Cancel goes back to the last posted value, not to the one first loaded.
  c->Cancel();
  EXPECT_EQ(VarToStr(c->Focused("city")), "武汉");
  EXPECT_EQ(query->FieldByName("city")->AsString(), "武汉");
}

TEST_F(Loaded, SmartRefreshUpdatesTheEditedRecordInPlace) {
  Open("select id, name, grp, city, age, note from contacts where id <= 2000 order by id");
  c->DataModeController()->SetSmartRefresh(true);
  EXPECT_TRUE(Hooks::IsRecordCopyForced(c));
  c->ChangeFocusedRowIndex(41);
  // The record index is kept to show that posting leaves the focus on the same record; the
  // unchanged count below shows that none was added or dropped.
  int record = c->GetFocusedRecordIndex();
  ASSERT_TRUE(c->SetEditValue(c->Item("city"), Variant("大理"), evsValue));
  c->PostEditing();
  EXPECT_EQ(c->GetFocusedRecordIndex(), record);
  EXPECT_EQ(VarToStr(c->Focused("city")), "大理");
  EXPECT_EQ(c->GetRecordCount(), 2000);
  // A second edit of the same record is cancelled, so the copy must already hold the posted city
  // to have something right to return to.
  ASSERT_TRUE(c->SetEditValue(c->Item("city"), Variant("丽江"), evsValue));
  c->Cancel();
  EXPECT_EQ(VarToStr(c->Focused("city")), "大理");
  EXPECT_EQ(query->FieldByName("city")->AsString(), "大理");
}

TEST_F(Loaded, KeyFieldsFindRecords) {
  Open("select id, name, grp, city, age, note from contacts where id <= 500 order by id", "grp;id");
  EXPECT_EQ(c->KeyField()->FieldCount(), 2);
  // Two key fields and a single value: no record.
  EXPECT_EQ(c->FindRecordIndexByKey(Variant(7)), -1);
  // A key of several fields is an array in the order of the key names: grp 7 first, then id 57.
  // GetRecordId gives the same shape back, which is why element 1 is the id.
  int r = c->FindRecordIndexByKey(VarArrayOf({Variant(7), Variant(57)}));
  ASSERT_GE(r, 0);
  EXPECT_EQ(c->GetValue(r, c->Item("id")).AsInteger(), 57);
  Variant id = c->GetRecordId(r);
  ASSERT_TRUE(VarIsArray(id));
  EXPECT_EQ(id[1].AsInteger(), 57);
  // LocateByKey moves the cursor of the data set as well, as the next check shows.
  ASSERT_TRUE(c->LocateByKey(VarArrayOf({Variant(7), Variant(57)})));
  EXPECT_EQ(DataSetId(), 57);
  // The 500 records have the indexes 0 to 499, so 500 is the first one outside; it raises an error
  // instead of giving Null.
  EXPECT_THROW(c->GetRecordId(500), EcxInvalidDataControllerOperation);

  // With no key names there is no key field, focus and cursor are not matched by key, and a search
  // by key finds nothing.
  c->SetKeyFieldNames("");
  EXPECT_EQ(c->KeyField(), nullptr);
  EXPECT_FALSE(Hooks::IsKeyNavigation(c));
  EXPECT_EQ(c->FindRecordIndexByKey(Variant(57)), -1);

  // A key name without a field is an error as soon as the key is read.
  c->SetKeyFieldNames("id;missing");
  TcxFieldList fields;
  EXPECT_THROW(c->GetKeyTFields(fields), EcxInvalidDataControllerOperation);
  c->SetKeyFieldNames("id");
  // A valid name makes the key work again after the error. In id order, contact 57 is record 56.
  EXPECT_EQ(c->FindRecordIndexByKey(Variant(57)), 56);
}

// Before, a key named the record of the data set's cursor where several share it, so the
// same key named another record after each move; and the data set moved onto a later one
// of them took the focus back to the first.
TEST_F(Loaded, OfRecordsThatShareAKeyTheKeyNamesTheFirst) {
  // Group 7 holds the contacts 7, 57, 107 and 157.
  Open("select id, name, grp, city, age, note from contacts where id <= 200 order by id", "grp");
  // The steps build on each other, so their order matters: Next goes from 57 to 58, and two Prior
  // calls go from 58 over 57 to 56. On the way the cursor rests on 57, which shares its key with
  // contact 7, and the focus must not jump there.
  const struct {
    const char* move;
    std::function<void()> step;
    int id;
  } moves[] = {
      {"Locate", [&] { query->Locate("id", Variant(57), {}); }, 57},
      {"Next", [&] { query->Next(); }, 58},
      {"Prior twice",
       [&] {
         query->Prior();
         query->Prior();
       },
       56},
      {"Locate a later one", [&] { query->Locate("id", Variant(157), {}); }, 157},
      {"First", [&] { query->First(); }, 1},
      {"Locate the first", [&] { query->Locate("id", Variant(7), {}); }, 7},
  };
  for (const auto& m : moves) {
    SCOPED_TRACE(m.move);
    m.step();
    // The data set is checked first, so a wrong step is not taken for a wrong focus.
    ASSERT_EQ(DataSetId(), m.id);
    EXPECT_EQ(FocusedId(), m.id);
    // Wherever the cursor stands, key 7 must name contact 7, the first of its group.
    EXPECT_EQ(c->GetValue(c->FindRecordIndexByKey(Variant(7)), c->Item("id")).AsInteger(), 7);
  }
}

// A key first set to one name referred to the item field of that name and kept referring
// to it when several names followed: the key of two fields found nothing.
TEST_F(Loaded, TheSameFieldNamesGiveTheSameFieldsWhateverCameBefore) {
  Open("select id, name, grp, city, age, note from contacts where id <= 500 order by id", "grp");
  // The key was one name until now and could borrow the values of the grp item. Two names need a
  // field of their own with two parts, or the array below would match nothing.
  c->SetKeyFieldNames("grp;id");
  ASSERT_EQ(c->KeyField()->FieldCount(), 2);
  int r = c->FindRecordIndexByKey(VarArrayOf({Variant(7), Variant(57)}));
  ASSERT_GE(r, 0);
  EXPECT_EQ(c->GetValue(r, c->Item("id")).AsInteger(), 57);
  c->SetKeyFieldNames("id");
  EXPECT_EQ(c->FindRecordIndexByKey(Variant(57)), 56);

  // An item renamed from one name to several, beside one given them at once.
  const int renamed = c->AddColumn("grp");
  // A field with one name that another item already shows refers to that item's field and takes
  // its values from there; this is the state the rename has to undo.
  ASSERT_NE(c->Fields()->Items(renamed)->ReferenceField(), nullptr) << "one name: the item field's";
  c->ChangeFieldName(renamed, "grp;id");
  const int fresh = c->AddColumn("grp;id");
  // The renamed item and the fresh one must end up alike: no reference, and two parts in the order
  // of the names, each bound to the query's field.
  for (int item : {renamed, fresh}) {
    auto* f = static_cast<TcxDBDataField*>(c->Fields()->Items(item));
    EXPECT_EQ(f->ReferenceField(), nullptr) << item;
    ASSERT_EQ(f->FieldCount(), 2) << item;
    EXPECT_EQ(f->Fields(0)->Field(), query->FieldByName("grp")) << item;
    EXPECT_EQ(f->Fields(1)->Field(), query->FieldByName("id")) << item;
  }
}

TEST_F(Loaded, ItemsOfOneFieldShareItsValues) {
  Open("select id, name, grp, city, age, note from contacts where id <= 50 order by id");
  int again = c->AddColumn("name");
  TcxCustomDataField* first = c->Fields()->Items(c->Item("name"));
  // The second item on a field refers to the first instead of holding the values again.
  EXPECT_EQ(c->Fields()->Items(again)->ReferenceField(), first);
  EXPECT_EQ(VarToStr(c->GetValue(3, again)), "联系人4");
  // The first item bound elsewhere: the second keeps the name's values.
  c->ChangeFieldName(c->Item("name"), "city");
  EXPECT_EQ(VarToStr(c->GetValue(3, again)), "联系人4");
  // Record 3 is contact 4, whose city is entry 4 % 6 = 4 of the list.
  EXPECT_EQ(VarToStr(c->GetValue(3, c->Item("name"))), kCities[4 % 6]);
  EXPECT_EQ(c->GetItemFieldName(again), "name");
  EXPECT_EQ(c->GetItemField(again), query->FieldByName("name"));
}

TEST_F(Loaded, SummaryItemsSumAFieldNoItemShows) {
  Open("select id, name, grp, city, age, note, born from contacts where id <= 100 order by id");
  auto* item = static_cast<TcxDBDataSummaryItem*>(c->Summary()->FooterSummaryItems()->Add());
  item->SetKind(skSum);
  item->SetFieldName("age");
  ASSERT_NE(item->DataField(), nullptr);
  EXPECT_EQ(item->GetField(), item->DataField());
  // The age column already holds these values, so the summary's field refers to it and stores none
  // of its own.
  EXPECT_EQ(item->DataField()->ReferenceField(), c->Fields()->Items(c->Item("age")));
  int expected = 0;
  // Ages are 18 + id % 60. For 100 contacts that is 1800, plus 1770 for the ids 1 to 59, nothing
  // for 60 and 820 for 61 to 100: 4390 in all.
  for (int id = 1; id <= 100; ++id) expected += 18 + id % 60;
  EXPECT_EQ(c->Summary()->FooterSummaryValue(0).AsInteger(), expected);
  // A field no item is bound to has storage of its own.
  item->SetFieldName("born");
  EXPECT_EQ(item->DataField()->ReferenceField(), nullptr);
  EXPECT_EQ(item->DataField()->Field(), query->FieldByName("born"));
  // An empty name takes the data field away again, so code that reads DataField has to expect
  // null.
  item->SetFieldName("");
  EXPECT_EQ(item->DataField(), nullptr);
}

TEST_F(Loaded, GridModeWaitsWhileItemsAreGrouped) {
  Open("select id, name, grp, city, age, note from contacts where id <= 300 order by id");
  // Grouping comes before the switch to grid mode, so the request meets a controller that cannot
  // follow it yet.
  c->Groups()->ChangeGroupIndex(c->Item("city"), 0);
  ASSERT_TRUE(c->SetEditValue(c->Item("name"), Variant("分组中"), evsValue));
  // Grouped, the controller needs every record: switching grid mode on changes nothing,
  // and the edit in hand stays.
  c->DataModeController()->SetGridMode(true);
  EXPECT_FALSE(c->IsGridMode());
  EXPECT_TRUE(c->IsEditing());
  EXPECT_EQ(c->GetRecordCount(), 300);
  c->PostEditing();
  // With the last group gone, the mode asked for earlier takes effect without a second call. The
  // count drops from 300 to 100 because grid mode holds just a part of the records.
  c->Groups()->ChangeGroupIndex(c->Item("city"), -1);
  EXPECT_TRUE(c->IsGridMode());
  EXPECT_EQ(c->GetRecordCount(), 100);
}

TEST_F(Loaded, TheModeControllerIsCopiedWhole) {
  Open("select id, name, grp, city, age, note from contacts where id <= 10 order by id");
  Own<TDBController> copy(TDBController::New());
  c->DataModeController()->SetSmartRefresh(true);
  c->DataModeController()->SetGridModeBufferCount(40);
  c->DataModeController()->SetDetailInSQLMode(true);
  c->DataModeController()->SetSyncMode(false);
  // The copy has no data source, columns or key names before this call, so what the checks find in
  // it came through Assign. The mode settings were changed beforehand to tell copied values from
  // initial ones.
  copy->Assign(c.get());
  TcxDBDataModeController* m = copy->DataModeController();
  EXPECT_TRUE(m->SmartRefresh());
  EXPECT_EQ(m->GridModeBufferCount(), 40);
  EXPECT_TRUE(m->DetailInSQLMode());
  EXPECT_FALSE(m->SyncMode());
  EXPECT_EQ(copy->GetDataSource(), c->GetDataSource());
  EXPECT_EQ(copy->KeyFieldNames(), "id");
}

TEST(cxDBLink, BookmarksOfAnInactiveLinkCompareLess) {
  // No data source is ever set here. Most questions still get an answer, -1, false or null, while
  // the selection anchor's bookmark raises an error. Even two equal bookmarks compare as -1 rather
  // than 0.
  Own<TDBController> c(TDBController::New());
  EXPECT_EQ(c->DBProvider()->CompareBookmarks("a", "a"), -1);
  EXPECT_FALSE(c->DBProvider()->IsBookmarkValid("a"));
  EXPECT_FALSE(c->IsGridMode());
  EXPECT_THROW(c->GetSelectionAnchorBookmark(), EcxInvalidDataControllerOperation);
  EXPECT_EQ(c->GetDataSet(), nullptr);
  EXPECT_EQ(c->GetDataSetRecNo(), -1);
}

TEST(cxDBValueTypes, FollowTheFieldTypes) {
  Own<TClientDataSet> ds(new TClientDataSet(nullptr));
  // Pairs a field type with the value type an item takes on when bound to such a field. Time
  // stamps and memos have no narrower type here and are held as variants.
  struct Case {
    const char* name;
    TFieldType type;
    TcxValueTypeClass expected;
  };
  const Case cases[] = {
      {"s", ftString, TcxStringValueType::Class()},     {"i", ftInteger, TcxIntegerValueType::Class()},
      {"a", ftAutoInc, TcxIntegerValueType::Class()},   {"w", ftWideString, TcxWideStringValueType::Class()},
      {"t", ftTimeStamp, TcxVariantValueType::Class()}, {"d", ftDateTime, TcxDateTimeValueType::Class()},
      {"c", ftCurrency, TcxCurrencyValueType::Class()}, {"b", ftBoolean, TcxBooleanValueType::Class()},
      {"l", ftLargeint, TcxLargeIntValueType::Class()}, {"m", ftMemo, TcxVariantValueType::Class()},
  };
  for (const Case& k : cases)
    ds->FieldDefs()->Add(k.name, k.type, k.type == ftString || k.type == ftWideString ? 10 : 0);
  ds->CreateDataSet();
  Own<TDataSource> source(new TDataSource(nullptr));
  source->SetDataSet(ds.get());
  Own<TDBController> c(TDBController::New());
  // The items are named before there is a data source; they find their fields and types when it is
  // set.
  for (const Case& k : cases) c->AddColumn(k.name);
  c->SetDataSource(source.get());
  for (const Case& k : cases) EXPECT_EQ(c->GetItemValueTypeClass(c->Item(k.name)), k.expected) << k.name;
  // A bound item's type is the field's.
  c->ChangeValueTypeClass(c->Item("i"), TcxStringValueType::Class());
  // The call above asked for strings, but while the item is bound the request has no effect on its
  // type.
  EXPECT_EQ(c->GetItemValueTypeClass(c->Item("i")), TcxIntegerValueType::Class());
  // An item bound to nothing keeps the type it is given.
  int free = c->AddColumn("none");
  c->ChangeValueTypeClass(free, TcxFloatValueType::Class());
  EXPECT_EQ(c->GetItemValueTypeClass(free), TcxFloatValueType::Class());

  ds->Close();
  // A closed data set has no record number, hence -1; the open but empty one at the end of the
  // test gives 0.
  EXPECT_EQ(c->GetDataSetRecNo(), -1);
  EXPECT_EQ(c->GetDataSetRecordCount(), 0);
  // The default fields went with the closed data set: no item is bound any more.
  EXPECT_EQ(c->GetItemField(c->Item("s")), nullptr);
  ds->Open();
  // Items are bound again by name on opening. The field is fetched anew for the comparison, since
  // the objects from before Close no longer exist.
  EXPECT_EQ(c->GetItemField(c->Item("s")), ds->FieldByName("s"));
  EXPECT_EQ(c->GetDataSetRecNo(), 0);
}

TEST(cxDBAdapters, DetailFilterAdapterIsThereForEveryDataSet) {
  Own<TDBController> c(TDBController::New());
  EXPECT_NE(Hooks::GetDetailFilterAdapter(c), nullptr);
  // Finalization takes the adapter lists away for the whole process, not just for this controller.
  // Initialization has to follow, or later tests would run without them.
  cxDBDataFinalization();
  EXPECT_THROW(Hooks::GetDetailFilterAdapter(c), EcxInvalidDataControllerOperation);
  cxDBDataInitialization();
  EXPECT_NE(DetailFilterAdapters(), nullptr);
}

// ---------------------------------------------------------------------------------
// The filter pushed into the data set

struct DataSetFilter : ::testing::Test {
  // The book comes first so that it outlives both controllers, which read from its queries.
  TContactBook book;
  // Filtered by the data set, and by the controller itself.
  TADOQuery* pushedQuery = nullptr;
  Own<TDBController> pushed{TDBController::New()};
  Own<TDBController> own{TDBController::New()};
  static constexpr const char* kSql =
      "select id, name, grp, city, age, note from contacts where id <= 3000 order by id";

  void SetUp() override {
    pushedQuery = book.Query(kSql);
    // Each controller gets a query of its own with the same text; on a shared one, the filter set
    // by the first would hide records from the second.
    TADOQuery* ownQuery = book.Query(kSql);
    for (TDBController* c : {pushed.get(), own.get()})
      for (const char* name : {"id", "name", "grp", "city", "age", "note"}) c->AddColumn(name);
    // Just this controller passes its filter on to the data set; the other filters its loaded
    // records and so gives the expected result.
    pushed->DBFilter()->SetAutoDataSetFilter(true);
    pushed->SetDataSource(book.SourceOf(pushedQuery));
    own->SetDataSource(book.SourceOf(ownQuery));
  }
  // Both controllers get the same conditions.
  void Apply(const std::function<void(TcxDataFilterCriteria*, TDBController*)>& ABuild, bool ACaseInsensitive = false) {
    // Runs the builder once for each controller, because filter items belong to the controller
    // they are made for. Clear removes the previous case, and the options are set each time so
    // that case-insensitivity does not carry over.
    for (TDBController* c : {pushed.get(), own.get()}) {
      TcxDataFilterCriteria* f = c->Filter();
      // Between BeginUpdate and EndUpdate the changes are gathered, so a half-built filter is not
      // applied.
      f->BeginUpdate();
      f->Clear();
      f->SetOptions(ACaseInsensitive ? TcxFilterCriteriaOptions{fcoCaseInsensitive} : TcxFilterCriteriaOptions{});
      ABuild(f, c);
      f->SetActive(true);
      f->EndUpdate();
    }
  }
  static std::set<int> Ids(TDBController* c) {
    std::set<int> r;
    // Rows are what is visible after filtering; the row info leads from a row to its record, which
    // GetValue needs. The result is a set, so the order of the rows plays no part in the
    // comparison.
    for (int row = 0; row < c->GetRowCount(); ++row)
      r.insert(c->GetValue(c->GetRowInfo(row).RecordIndex, c->Item("id")).AsInteger());
    return r;
  }
};

TEST_F(DataSetFilter, GivesTheRowsOfTheControllersOwnFiltering) {
  using B = std::function<void(TcxDataFilterCriteria*, TDBController*)>;
  // Looks the item up in the controller it is given, since the same builder runs for both.
  auto item = [](TDBController* c, const char* name) { return c->GetItem(c->Item(name)); };
  const std::vector<std::pair<const char*, B>> cases = {
      {"equal", [&](TcxDataFilterCriteria* f,
                    TDBController* c) { f->AddItemTo(nullptr, item(c, "city"), foEqual, Variant("上海"), "上海"); }},
      {"quote", [&](TcxDataFilterCriteria* f,
                    TDBController* c) { f->AddItemTo(nullptr, item(c, "city"), foEqual, Variant("O'Neil"), ""); }},
      {"like", [&](TcxDataFilterCriteria* f,
                   TDBController* c) { f->AddItemTo(nullptr, item(c, "name"), foLike, Variant("%12%"), ""); }},
      {"in list",
       [&](TcxDataFilterCriteria* f, TDBController* c) {
         f->AddItemTo(nullptr, item(c, "grp"), foInList, VarArrayOf({Variant(3), Variant(17), Variant(40)}), "");
       }},
      {"between",
       [&](TcxDataFilterCriteria* f, TDBController* c) {
         // With ages of 18 + id % 60, 20 to 25 means a remainder of 2 to 7.
         f->AddItemTo(nullptr, item(c, "age"), foBetween, VarArrayOf({Variant(20), Variant(25)}), "");
       }},
      // Written with a signed exponent (1E-10), which the data set did not read.
      {"between a tiny number and 25",
       [&](TcxDataFilterCriteria* f, TDBController* c) {
         // The lower bound excludes nobody, as the ages start at 18; what remains are the ages 18
         // to 25.
         f->AddItemTo(nullptr, item(c, "age"), foBetween, VarArrayOf({Variant(1e-10), Variant(25)}), "");
       }},
      {"null", [&](TcxDataFilterCriteria* f,
                   TDBController* c) { f->AddItemTo(nullptr, item(c, "note"), foEqual, Null(), ""); }},
      {"not null and less",
       [&](TcxDataFilterCriteria* f, TDBController* c) {
         f->AddItemTo(nullptr, item(c, "note"), foNotEqual, Null(), "");
         f->AddItemTo(nullptr, item(c, "id"), foLess, Variant(100), "");
       }},
      {"or group",
       [&](TcxDataFilterCriteria* f, TDBController* c) {
         // Conditions added to this list are joined by OR, those given null go to the root and are
         // joined by AND: (city is 北京 or age is at least 75) and grp is at most 10. An age of 75
         // or more means a remainder of 57 to 59.
         TcxFilterCriteriaItemList* g = f->Root()->AddItemList(fboOr);
         f->AddItemTo(g, item(c, "city"), foEqual, Variant("北京"), "");
         f->AddItemTo(g, item(c, "age"), foGreaterEqual, Variant(75), "");
         f->AddItemTo(nullptr, item(c, "grp"), foLessEqual, Variant(10), "");
       }},
  };
  for (const auto& [name, build] : cases) {
    Apply(build);
    std::set<int> expected = Ids(own.get());
    // Two empty or two complete results would match without proving anything, so the case must
    // keep some records and drop others.
    EXPECT_FALSE(expected.empty()) << name;
    EXPECT_LT(expected.size(), 3000u) << name;
    EXPECT_TRUE(pushedQuery->Filtered()) << name;
    // In the pushed controller the excluded records are not even loaded, so its record count, and
    // not just its rows, equals the size of the result.
    EXPECT_EQ(pushed->GetRecordCount(), static_cast<int>(expected.size())) << name;
    EXPECT_EQ(Ids(pushed.get()), expected) << name << ": " << pushedQuery->Filter();
  }
  // Case-insensitively the same.
  Apply([&](TcxDataFilterCriteria* f,
            TDBController* c) { f->AddItemTo(nullptr, item(c, "city"), foEqual, Variant("o'neil"), ""); },
        true);
  EXPECT_EQ(Ids(pushed.get()), Ids(own.get()));
  // The controller's option travels to the data set, so both sides compare text by the same rule.
  EXPECT_EQ(pushedQuery->FilterOptions(), TFilterOptions{foCaseInsensitive});

  // Switching the filter off also releases the data set, and all 3000 records are loaded again.
  pushed->Filter()->SetActive(false);
  EXPECT_FALSE(pushedQuery->Filtered());
  EXPECT_EQ(pushed->GetRecordCount(), 3000);
}

TEST_F(DataSetFilter, UserTextStaysOneValueOfTheFilter) {
  AnsiString seen;
  // The handler gets the text on its way into the data set, so the test sees exactly what the data
  // set has to read.
  pushed->DBFilter()->OnBeforeChange = [&](TObject*, TDataSet*, const AnsiString& AText) { seen = AText; };
  auto* f = pushed->Filter();
  f->AddItemTo(nullptr, pushed->GetItem(pushed->Item("city")), foEqual, Variant("x' OR '1'='1"), "");
  f->SetActive(true);
  // Each quote in the value is doubled and the whole stays one literal. No city has that name, so
  // nothing is found; had a quote ended the literal, the OR would hold for every record and 3000
  // would remain.
  EXPECT_EQ(seen, "(city 等于 'x'' OR ''1''=''1')");
  EXPECT_EQ(pushed->GetRecordCount(), 0);
}

TEST_F(DataSetFilter, TheSameFilterIsPutIntoTheDataSetOnce) {
  int scrolls = 0;
  // Putting a filter into the data set moves its cursor, so counting scroll events shows whether
  // it was set again.
  pushedQuery->AfterScroll = [&](TDataSet*) { ++scrolls; };
  pushed->Filter()->AddItemTo(nullptr, pushed->GetItem(pushed->Item("grp")), foEqual, Variant(5), "");
  pushed->Filter()->SetActive(true);
  EXPECT_GT(scrolls, 0);
  scrolls = 0;
  // Reports a change although the conditions are the same; the data set must then be left alone,
  // without a reload or a cursor move.
  pushed->Filter()->Changed();
  EXPECT_EQ(scrolls, 0);
  // A group comes round every 50 contacts, so 3000 contacts leave 60 in group 5.
  EXPECT_EQ(pushed->GetRecordCount(), 60);
}

TEST_F(DataSetFilter, QueriesTestForNullInTheirOwnWords) {
  auto* f = pushed->Filter();
  // Equality with Null becomes a null test when the item is added. The text can be read without
  // activating the filter, as here.
  f->AddItemTo(nullptr, pushed->GetItem(pushed->Item("note")), foEqual, Null(), "");
  EXPECT_EQ(f->GetFilterText(), "(note 为 NULL)");
  f->Clear();
  f->AddItemTo(nullptr, pushed->GetItem(pushed->Item("note")), foNotEqual, Null(), "");
  EXPECT_EQ(f->GetFilterText(), "(note 不是 NULL)");

  // A data set that is no query keeps the equality.
  Own<TClientDataSet> ds(new TClientDataSet(nullptr));
  ds->FieldDefs()->Add("note", ftString, 10);
  ds->FieldDefs()->Add("my name", ftString, 10);
  ds->CreateDataSet();
  Own<TDataSource> source(new TDataSource(nullptr));
  source->SetDataSet(ds.get());
  Own<TDBController> c(TDBController::New());
  c->AddColumn("note");
  c->AddColumn("my name");
  c->SetDataSource(source.get());
  c->Filter()->AddItemTo(nullptr, c->GetItem(0), foEqual, Null(), "");
  c->Filter()->AddItemTo(nullptr, c->GetItem(1), foEqual, Variant("a"), "");
  // The name with a space is bracketed in the filter text too, and the two root conditions are
  // joined by AND.
  EXPECT_EQ(c->Filter()->GetFilterText(), "(note 等于 NULL) AND ([my name] 等于 'a')");
}

TEST_F(DataSetFilter, AFailedPostBeforeTheChangeTurnsTheFilterOff) {
  pushed->Filter()->AddItemTo(nullptr, pushed->GetItem(pushed->Item("grp")), foEqual, Variant(5), "");
  pushed->Filter()->SetActive(true);
  // The edit is left pending under an active filter, so the next change to the filter has to post
  // it first.
  ASSERT_TRUE(pushed->SetEditValue(pushed->Item("name"), Null(), evsValue));
  ASSERT_EQ(pushedQuery->State(), dsEdit);
  // name is required: the pending edit cannot be posted.
  EXPECT_THROW(pushed->Filter()->AddItemTo(nullptr, pushed->GetItem(pushed->Item("age")), foLess, Variant(30), ""),
               EDatabaseError);
  // After the failed post the filter is inactive, so it does not claim conditions that were never
  // applied.
  EXPECT_FALSE(pushed->Filter()->Active());
  // Drops the edit that cannot be posted, so that the data set is not torn down in edit state.
  pushedQuery->Cancel();
}

}  // namespace
