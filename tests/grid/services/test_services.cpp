// The operations centre and the data-set features registry: hooks before defaults, the
// adapter of the nearest registered ancestor class, statement properties by name, and
// how grids register and leave.
#include "grid/base/bmlist.h"
#include "grid/services/datasetfeatures.h"
#include "grid/services/gridcenter.h"
#include "platform/data/adodb.h"
#include "tests/grid/services/fake_grid.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace {

// Records which adapter ran which operation.
std::vector<std::string> calls;

class TQueryFeatures : public TDatasetFeaturesEh {
  BRI_CLASS(TQueryFeatures, TDatasetFeaturesEh)
 public:
  void ApplySorting(IDBGridEhHost*, TDataSet*, bool IsReopen) override {
    calls.push_back(std::string("query sort ") + (IsReopen ? "open" : "closed"));
  }
};

class TAdoFeatures : public TDatasetFeaturesEh {
  BRI_CLASS(TAdoFeatures, TDatasetFeaturesEh)
 public:
  void ApplySorting(IDBGridEhHost*, TDataSet*, bool) override { calls.push_back("ado sort"); }
  void ApplyFilter(IDBGridEhHost*, TDataSet*, bool) override { calls.push_back("ado filter"); }
};

// A data-set class whose name differs from TADOQuery's only in letter case.
class Tadoquery : public TDataSet {
  BRI_CLASS(Tadoquery, TDataSet)
 public:
  explicit Tadoquery(TComponent* AOwner) : TDataSet(AOwner) {}
};

// A grid that records how it joins and leaves a centre.
class TFakeGrid : public TFakeGridBase {
  BRI_CLASS(TFakeGrid, TFakeGridBase)
 public:
  void SetCenter(TDBGridEhCenter* Value) override {
    if (center) center->UnregisterGrid(this);
    center = Value;
    if (center) center->RegisterGrid(this);
    centerChanges.push_back(id);
  }
  void IndicatorTitleMouseDown(TGridCoord, TMouseButton, TShiftState, int, int) override {
    calls.push_back("grid indicator title");
  }
  TDBGridEhCenter* center = nullptr;
  int id = 0;
  static inline std::vector<int> centerChanges;
};

class Services : public ::testing::Test {
 protected:
  void SetUp() override {
    calls.clear();
    InitDatasetFeaturesRegistry();
  }
  void TearDown() override { FreeDatasetFeaturesRegistry(); }
};

TEST_F(Services, TheAdapterOfTheNearestRegisteredAncestorServesADataSet) {
  RegisterDatasetFeatures(TAdoFeatures::StaticClass(), TCustomADODataSet::StaticClass());
  RegisterDatasetFeatures(TQueryFeatures::StaticClass(), TADOQuery::StaticClass());
  EXPECT_TRUE(Is<TQueryFeatures>(FindDatasetFeaturesForClass(TADOQuery::StaticClass())));
  EXPECT_TRUE(Is<TAdoFeatures>(FindDatasetFeaturesForClass(TADODataSet::StaticClass())));
  EXPECT_EQ(FindDatasetFeaturesForClass(TClientDataSet::StaticClass()), nullptr);
  EXPECT_EQ(FindDatasetFeaturesForClass(TDataSet::StaticClass()), nullptr);

  struct Case {
    TClass cls;
    const char* name;
    int distance;
  } cases[] = {{TADOQuery::StaticClass(), "TADOQuery", 0},
               {TADOQuery::StaticClass(), "tcustomadodataset", 1},
               {TADOQuery::StaticClass(), "TDataSet", 2},
               {TADOQuery::StaticClass(), "TField", INT_MAX}};
  for (const Case& c : cases) EXPECT_EQ(ClassNameDistance(c.cls, c.name), c.distance) << c.name;
}

TEST_F(Services, RegisteringAClassNameAgainReplacesItsAdapter) {
  RegisterDatasetFeatures(TAdoFeatures::StaticClass(), TADOQuery::StaticClass());
  // Same name in another letter case: the entry is replaced, not added.
  RegisterDatasetFeatures(TQueryFeatures::StaticClass(), Tadoquery::StaticClass());
  ASSERT_EQ(DatasetFeaturesRegistry->Count(), 1);
  EXPECT_TRUE(Is<TQueryFeatures>(DatasetFeaturesRegistry->Objects(0)));
  // An adapter for no class goes nowhere.
  RegisterDatasetFeatures(TAdoFeatures::StaticClass(), nullptr);
  EXPECT_EQ(DatasetFeaturesRegistry->Count(), 1);
}

// Counts the objects of its class alive, to show that a refused registration made none.
class TCountedObject : public TObject {
  BRI_CLASS(TCountedObject, TObject)
 public:
  TCountedObject() { ++Alive; }
  ~TCountedObject() override { --Alive; }
  static inline int Alive = 0;
};

class TCountedComponent : public TComponent {
  BRI_CLASS(TCountedComponent, TComponent)
 public:
  explicit TCountedComponent(TComponent* AOwner) : TComponent(AOwner) { ++TCountedObject::Alive; }
  ~TCountedComponent() override { --TCountedObject::Alive; }
};

class TAbstractFeatures : public TDatasetFeaturesEh {
  BRI_CLASS(TAbstractFeatures, TDatasetFeaturesEh)
 public:
  virtual void Unfinished() = 0;
};

// A class that makes no adapter is refused with the cast error, whatever the data-set
// class, and nothing of it is made nor entered. Before, an object of the class was made,
// the cast raised, and the object was never freed.
TEST_F(Services, AClassThatMakesNoAdapterIsRefusedAndNothingIsMade) {
  RegisterDatasetFeatures(TAdoFeatures::StaticClass(), TADOQuery::StaticClass());
  TObject* kept = DatasetFeaturesRegistry->Objects(0);
  const struct {
    const char* what;
    TClass cls;
    bool cast;  // the cast error, else the abstract class's own
  } kClasses[] = {
      {"no class", nullptr, true},
      {"a plain object", TCountedObject::StaticClass(), true},
      {"a component", TCountedComponent::StaticClass(), true},
      {"a data set", TADOQuery::StaticClass(), true},
      {"an abstract adapter", TAbstractFeatures::StaticClass(), false},
  };
  for (const auto& c : kClasses)
    for (TClass dataSet : {TADOQuery::StaticClass(), TADODataSet::StaticClass(), static_cast<TClass>(nullptr)}) {
      if (c.cast) {
        EXPECT_THROW(RegisterDatasetFeatures(c.cls, dataSet), EInvalidCast) << c.what;
      } else {
        EXPECT_THROW(RegisterDatasetFeatures(c.cls, dataSet), EInvalidOperation) << c.what;
      }
      EXPECT_EQ(TCountedObject::Alive, 0) << c.what;
      ASSERT_EQ(DatasetFeaturesRegistry->Count(), 1) << c.what;
      EXPECT_EQ(DatasetFeaturesRegistry->Objects(0), kept) << c.what;
    }
}

TEST_F(Services, StatementPropertiesAreWideStringsAndStringLists) {
  TADOQuery query(nullptr);
  TADODataSet dataSet(nullptr);
  query.SQL()->SetText("select *\r\nfrom book");
  dataSet.SetCommandText(WideString(u"select 1"));
  WideString text;
  EXPECT_TRUE(ReadStatementProperty(&query, "SQL", text));
  EXPECT_EQ(text, u"select *\r\nfrom book\r\n");
  EXPECT_TRUE(ReadStatementProperty(&dataSet, "CommandText", text));
  EXPECT_EQ(text, u"select 1");
  // Long strings are not statements; neither is an object that is no string list (a
  // data set with such a property is not one that runs SQL), nor a missing property.
  EXPECT_FALSE(ReadStatementProperty(&query, "Name", text));
  EXPECT_FALSE(ReadStatementProperty(&query, "Parameters", text));
  EXPECT_FALSE(ReadStatementProperty(&query, "NoSuchProperty", text));

  WriteStatementProperty(&query, "SQL", u"select id from book");
  EXPECT_EQ(query.SQL()->Text(), "select id from book\r\n");
  WriteStatementProperty(&dataSet, "CommandText", u"select 2");
  EXPECT_EQ(dataSet.CommandText(), u"select 2");
}

TEST_F(Services, SortingAndFilteringRunTheHookElseTheAdapterOfTheDataSet) {
  RegisterDatasetFeatures(TAdoFeatures::StaticClass(), TCustomADODataSet::StaticClass());
  RegisterDatasetFeatures(TQueryFeatures::StaticClass(), TADOQuery::StaticClass());
  TDBGridEhCenter* center = new TDBGridEhCenter;
  TFakeGrid grid;
  TADOQuery query(nullptr);
  TDataSource source(nullptr);

  // Without a data source, or with a data set of no registered class, nothing happens.
  center->ApplySorting(&grid);
  TClientDataSet memory(nullptr);
  source.SetDataSet(&memory);
  grid.source = &source;
  center->ApplySorting(&grid);
  center->ApplyFilter(&grid);
  EXPECT_TRUE(calls.empty());
  EXPECT_FALSE(center->MoveRecords(&grid, nullptr, 1, true));

  source.SetDataSet(&query);
  center->ApplySorting(&grid);
  center->ApplyFilter(&grid);
  // The query's own adapter serves it, and that one does not filter.
  EXPECT_EQ(calls, (std::vector<std::string>{"query sort closed"}));

  calls.clear();
  center->ApplySortingHook = [](TCustomDBGridEh*) { calls.push_back("hook"); };
  center->ApplySorting(&grid);
  EXPECT_EQ(calls, (std::vector<std::string>{"hook"}));

  calls.clear();
  center->IndicatorTitleMouseDown(&grid, TGridCoord(0, 0), mbLeft, {}, 1, 1);
  EXPECT_EQ(calls, (std::vector<std::string>{"grid indicator title"}));
  source.SetDataSet(nullptr);
  center->Free();
}

TEST_F(Services, TheFindDialogAndTextSearchWithoutAnAdapter) {
  TDBGridEhCenter center;
  TFakeGrid grid;
  static AnsiString lastText, lastField;
  GridFindDialogProc = [](TCustomDBGridEh*, const AnsiString& Text, const AnsiString& FieldName, TStrings*, bool) {
    lastText = Text;
    lastField = FieldName;
  };
  center.ExecuteFindDialog(&grid, "abc", "name", true);
  EXPECT_EQ(lastText, "abc");
  EXPECT_EQ(lastField, "");
  GridFindDialogProc = nullptr;
  // The built-in scan finds nothing without an open data set.
  EXPECT_FALSE(center.LocateText(&grid, "", "x", 1, 2, 0, 0));
  center.LocateTextHook = [](TCustomDBGridEh*, const AnsiString&, const AnsiString&, Byte, int, int, int) {
    return true;
  };
  EXPECT_TRUE(center.LocateText(&grid, "", "x", 1, 2, 0, 0));

  center.DefaultSTFilterOperators[0] = 11;  // number
  center.DefaultSTFilterOperators[1] = 12;  // Boolean
  center.DefaultSTFilterOperators[2] = 13;  // date/time
  center.DefaultSTFilterOperators[3] = 14;  // everything else
  const std::pair<int, int> kinds[] = {{2, 11}, {4, 12}, {3, 13}, {1, 14}, {0, 14}};
  for (auto [kind, op] : kinds) EXPECT_EQ(center.GetDefaultSTFilterOperator(&grid, nullptr, kind), op) << kind;
}

TEST_F(Services, GridsRegisterOnceAndADestroyedCentreDetachesThemLastFirst) {
  TDBGridEhCenter* center = new TDBGridEhCenter;
  GlobalGridCenter = center;
  TFakeGrid a, b;
  a.id = 1;
  b.id = 2;
  a.SetCenter(center);
  b.SetCenter(center);
  center->RegisterGrid(&a);
  EXPECT_EQ(center->GridCount(), 2);
  center->UnregisterGrid(&a);
  center->UnregisterGrid(&a);
  EXPECT_EQ(center->GridCount(), 1);
  center->RegisterGrid(&a);
  TFakeGrid::centerChanges.clear();
  center->Free();
  EXPECT_EQ(GlobalGridCenter, nullptr);
  EXPECT_EQ(TFakeGrid::centerChanges, (std::vector<int>{1, 2}));
  EXPECT_EQ(a.center, nullptr);
  EXPECT_EQ(b.center, nullptr);
}

}  // namespace
