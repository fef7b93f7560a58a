// The data-set helpers, the adapter lists and the SQL null operators.
#include "cx/data/cxDB.h"
#include "cx/data/cxDBFilter.h"
#include "platform/core/owned.h"

#include <gtest/gtest.h>

namespace {

// ---------------------------------------------------------------------------------
// Field names and lists

TEST(cxDBNames, QuotingKeepsEveryNameOneName) {
  // In these cases a name passes unchanged when it starts with an ASCII letter or underscore and
  // goes on with letters, digits or underscores. A space, a leading digit or a character outside
  // ASCII brings brackets, and a "]" inside them is doubled so that it cannot be taken for the
  // closing one.
  struct Case {
    const char* name;
    const char* quoted;
  };
  const Case cases[] = {
      {"CustomerName", "CustomerName"},
      {"Customer Name", "[Customer Name]"},
      {"姓名", "[姓名]"},
      {"_id2", "_id2"},
      {"2nd", "[2nd]"},
      // Before, a "]" ended the name early: "[a]b]" read as the name a and a stray "b]".
      {"a]b", "[a]]b]"},
  };
  for (const Case& c : cases) {
    // QuoteFieldName rewrites its argument in place, so the case works on a copy and c.name still
    // holds the input for the failure message.
    AnsiString n = c.name;
    QuoteFieldName(n);
    EXPECT_EQ(n, c.quoted) << c.name;
  }
}

TEST(cxDBNames, FieldNameLists) {
  // Places are counted, not names: three semicolons make four places, the third of them empty.
  // Empty text is the exception and counts as 0, not 1.
  EXPECT_EQ(GetFieldNamesCount("A;B;;C"), 4);
  EXPECT_EQ(GetFieldNamesCount(""), 0);
  EXPECT_EQ(GetFieldNamesCount("A"), 1);
  EXPECT_FALSE(IsMultipleFieldNames("A"));
  EXPECT_TRUE(IsMultipleFieldNames("A; B"));
  auto list = MakeOwned<TStringList>();
  // An entry already in the list shows that SplitFieldNames replaces the contents; had it
  // appended, the count below would be 5.
  list->Add("stale");
  SplitFieldNames(" A ;B;;C", list.get());
  ASSERT_EQ(list->Count(), 4);
  // Spaces around a name are cut off, and the empty place between two semicolons keeps its index,
  // so C stays at 3.
  EXPECT_EQ(list->Strings(0), "A");
  EXPECT_EQ(list->Strings(2), "");
  EXPECT_EQ(list->Strings(3), "C");
  EXPECT_TRUE(SameFieldName("name", "NAME"));
  EXPECT_FALSE(SameFieldName("name", "names"));
}

// ---------------------------------------------------------------------------------
// Fields

struct Fields : ::testing::Test {
  TOwned<TClientDataSet> ds{new TClientDataSet(nullptr)};
  void SetUp() override {
    ds->FieldDefs()->Add("id", ftInteger);
    ds->FieldDefs()->Add("grp", ftInteger);
    ds->FieldDefs()->Add("name", ftString, 20);
    ds->FieldDefs()->Add("wname", ftWideString, 20);
    ds->FieldDefs()->Add("born", ftDateTime);
    ds->FieldDefs()->Add("pay", ftFloat);
    ds->FieldDefs()->Add("photo", ftBlob);
    ds->FieldDefs()->Add("ok", ftBoolean);
    ds->CreateDataSet();
    // The three values fill the first three fields in the order of their definitions. The others
    // stay Null, which the tests count on for pay.
    ds->AppendRecord({Variant(1), Null(), Variant("张三")});
  }
  // Finds a field by its present name: after a rename a test has to ask for the new one.
  TField* F(const char* n) { return ds->FieldByName(n); }
};

TEST_F(Fields, ValuesOfSeveralFields) {
  Variant v;
  // The shape of the result follows the number of fields: none gives Null, one gives the bare
  // value, several give a zero-based array in the order of the list.
  GetFieldValues(ds.get(), {}, v);
  EXPECT_TRUE(v.IsNull());
  GetFieldValues(ds.get(), {F("id")}, v);
  EXPECT_EQ(v.AsInteger(), 1);
  // Two key fields give a pair even when both are Null.
  GetFieldValues(ds.get(), {F("grp"), F("pay")}, v);
  ASSERT_TRUE(VarIsArray(v));
  EXPECT_EQ(VarArrayLowBound(v, 1), 0);
  EXPECT_EQ(VarArrayHighBound(v, 1), 1);
  EXPECT_TRUE(v[0].IsNull() && v[1].IsNull());

  ds->Edit();
  // Values go to fields by position: element 0 to grp, element 1 to name.
  SetFieldValues(ds.get(), {F("grp"), F("name")}, VarArrayOf({Variant(7), Variant("李四")}));
  EXPECT_EQ(F("grp")->AsInteger(), 7);
  EXPECT_EQ(F("name")->AsString(), "李四");
  // A scalar cannot be spread over two fields: an error, and the fields keep their values.
  EXPECT_THROW(SetFieldValues(ds.get(), {F("grp"), F("name")}, Variant(3)), EVariantError);
  EXPECT_EQ(F("grp")->AsInteger(), 7);
  ds->Cancel();
}

TEST_F(Fields, SingleValuesByFieldKind) {
  ds->Edit();
  // A date-time is a count of days whose fraction is the time of day, so .5 is noon. The plain
  // floating-point variant is taken as it is.
  SetFieldValue(F("born"), Variant(45000.5));
  EXPECT_DOUBLE_EQ(F("born")->AsDateTime(), 45000.5);
  SetFieldValue(F("wname"), Variant(WideString(u"宽")));
  // The value of a wide field comes back as a wide string variant, so the text is not narrowed on
  // the way.
  EXPECT_EQ(VarType(GetFieldValue(F("wname"))), varOleStr);
  EXPECT_TRUE(GetFieldValue(F("pay")).IsNull());
  EXPECT_EQ(VarToStr(GetFieldValue(F("name"))), "张三");
  ds->Cancel();
}

TEST_F(Fields, FilterNames) {
  EXPECT_EQ(GetFieldFilterName(nullptr, true), "");
  F("name")->SetOrigin("book.name");
  // With true the origin is left out and the field's own name is used; with false the origin
  // "book.name" wins, its dot left unquoted.
  EXPECT_EQ(GetFieldFilterName(F("name"), true), "name");
  EXPECT_EQ(GetFieldFilterName(F("name"), false), "book.name");
  // This field has no origin, so even with false the name falls back to the field name, which the
  // space puts in brackets.
  F("wname")->SetFieldName("w name");
  EXPECT_EQ(GetFieldFilterName(F("w name"), false), "[w name]");
}

TEST_F(Fields, EditingAndFormatting) {
  EXPECT_TRUE(CanEditField(F("name"), false));
  EXPECT_FALSE(CanEditField(F("photo"), false));
  EXPECT_TRUE(CanEditField(F("photo"), true));
  // A blob field is refused unless the second argument allows it or, as here, the field has a
  // handler that takes the text.
  F("photo")->OnSetText = [](TField*, const AnsiString&) {};
  EXPECT_TRUE(CanEditField(F("photo"), false));
  // Read-only outweighs the second argument: the field is refused even with true.
  F("name")->SetReadOnly(true);
  EXPECT_FALSE(CanEditField(F("name"), true));

  EXPECT_FALSE(IsFieldTextFormatted(F("name"), true));
  EXPECT_TRUE(IsFieldTextFormatted(F("photo"), true));
  EXPECT_FALSE(IsFieldTextFormatted(F("ok"), false));
  EXPECT_FALSE(IsFieldTextFormatted(F("pay"), false));
  // From here on, one property at a time turns the answer from false to true: currency for a float
  // field, an edit format for an integer, a display format for a date-time and an edit mask for a
  // string.
  static_cast<TFloatField*>(F("pay"))->SetCurrency(true);
  EXPECT_TRUE(IsFieldTextFormatted(F("pay"), false));
  EXPECT_FALSE(IsFieldTextFormatted(F("id"), false));
  static_cast<TNumericField*>(F("id"))->SetEditFormat("0");
  EXPECT_TRUE(IsFieldTextFormatted(F("id"), false));
  EXPECT_FALSE(IsFieldTextFormatted(F("born"), false));
  static_cast<TDateTimeField*>(F("born"))->SetDisplayFormat("yyyy");
  EXPECT_TRUE(IsFieldTextFormatted(F("born"), false));
  F("name")->SetEditMask("000");
  EXPECT_TRUE(IsFieldTextFormatted(F("name"), false));
}

TEST(cxDBLookup, KeysMustAllBeModifiable) {
  // Declared before ds and so destroyed after it: the lookup field in ds points to this data set.
  TOwned<TClientDataSet> groups(new TClientDataSet(nullptr));
  groups->FieldDefs()->Add("gid", ftInteger);
  groups->FieldDefs()->Add("gname", ftString, 10);
  groups->CreateDataSet();
  TOwned<TClientDataSet> ds(new TClientDataSet(nullptr));
  // These fields are made by hand, before the data set is created, so that the lookup field can
  // stand beside its key field from the start. Each gets ds as its owner.
  for (const char* name : {"id", "gid"}) {
    auto* f = new TIntegerField(ds.get());
    f->SetFieldName(name);
    f->SetDataSet(ds.get());
  }
  // The field shows the gname of the record in groups whose gid equals the gid here. Its value can
  // thus be changed just by writing to gid, which is why the answer depends on that field.
  auto* lookup = new TStringField(ds.get());
  lookup->SetFieldName("group");
  lookup->SetFieldKind(fkLookup);
  lookup->SetLookupDataSet(groups.get());
  lookup->SetLookupKeyFields("gid");
  lookup->SetLookupResultField("gname");
  lookup->SetKeyFields("gid");
  lookup->SetDataSet(ds.get());
  ds->CreateDataSet();
  EXPECT_TRUE(IsLookupKeyEditable(lookup));
  ds->FieldByName("gid")->SetReadOnly(true);
  EXPECT_FALSE(IsLookupKeyEditable(lookup));
  ds->FieldByName("gid")->SetReadOnly(false);
  // The lookup definition is changed while the data set is closed, since a field does not take new
  // key fields while its data set is open.
  ds->Close();
  lookup->SetKeyFields("gid;missing");
  // With gid writable, the refusal that follows can come only from the name that has no field.
  ds->FieldByName("gid")->SetReadOnly(false);
  EXPECT_FALSE(IsLookupKeyEditable(lookup));
  lookup->SetKeyFields("");
  EXPECT_FALSE(IsLookupKeyEditable(lookup));
}

// ---------------------------------------------------------------------------------
// Adapter list

class TDataSetA : public TClientDataSet {
  BRI_CLASS(TDataSetA, TClientDataSet)
 public:
  using TClientDataSet::TClientDataSet;
};
// Gets no entry of its own, so the search has to climb to the one of TDataSetA.
class TDataSetAB : public TDataSetA {
  BRI_CLASS(TDataSetAB, TDataSetA)
 public:
  using TDataSetA::TDataSetA;
};
// Shares just TDataSet with the two classes above and can be served by no entry but that one.
class TDataSetOther : public TDataSet {
  BRI_CLASS(TDataSetOther, TDataSet)
 public:
  using TDataSet::TDataSet;
};
class TAdapterX : public TcxDBAdapterItem {
  BRI_CLASS(TAdapterX, TcxDBAdapterItem)
};
class TAdapterY : public TcxDBAdapterItem {
  BRI_CLASS(TAdapterY, TcxDBAdapterItem)
};

TEST(cxDBAdapters, TheClosestEntryServesAClass) {
  TcxDBAdapterList list;
  // The descendant is registered first on purpose: the order of the list must come from the class
  // tree, not from the order of the calls.
  list.RegisterAdapter(TDataSetA::StaticClass(), TAdapterY::StaticClass());
  list.RegisterAdapter(TDataSet::StaticClass(), TAdapterX::StaticClass());
  // TDataSet's entry went before its descendant's.
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list.Items(0)->DataSetClass(), TDataSet::StaticClass());
  int index;
  // Both entries hold an ancestor of TDataSetAB; TDataSetA at index 1 is nearer than TDataSet at 0
  // and has to win.
  EXPECT_TRUE(list.FindAdapter(TDataSetAB::StaticClass(), index));
  EXPECT_EQ(index, 1);
  EXPECT_TRUE(Is<TAdapterY>(list.Items(index)));
  EXPECT_TRUE(list.FindAdapter(TDataSetOther::StaticClass(), index));
  EXPECT_EQ(index, 0);

  // An entry is removed only when data set class and adapter class both match, so this call leaves
  // the list alone.
  list.UnregisterAdapter(TDataSet::StaticClass(), TAdapterY::StaticClass());  // not that class
  EXPECT_EQ(list.Count(), 2);
  list.UnregisterAdapter(TDataSet::StaticClass(), TAdapterX::StaticClass());
  ASSERT_EQ(list.Count(), 1);
  // Without a match the index is the first descendant entry.
  EXPECT_FALSE(list.FindAdapter(TDataSet::StaticClass(), index));
  EXPECT_EQ(index, 0);
  EXPECT_FALSE(list.FindAdapter(TDataSetOther::StaticClass(), index));
  // The remaining TDataSetA entry is neither an ancestor nor a descendant of this class, hence -1
  // rather than a position.
  EXPECT_EQ(index, -1);
}

// ---------------------------------------------------------------------------------
// SQL null operators

class TPeopleQuery : public TClientDataSet {
  BRI_CLASS(TPeopleQuery, TClientDataSet)
 public:
  using TClientDataSet::TClientDataSet;
};
// Like TPeopleQuery, this class differs from TClientDataSet in its name alone. The SQL operators
// are thus chosen by the class name, with "query" found in any letter case and not just at the
// end.
class TPeopleqUERYx : public TClientDataSet {
  BRI_CLASS(TPeopleqUERYx, TClientDataSet)
 public:
  using TClientDataSet::TClientDataSet;
};

TEST(cxDBFilter, QueriesGetTheSQLNullOperators) {
  TOwned<TClientDataSet> plain(new TClientDataSet(nullptr));
  TOwned<TPeopleQuery> query(new TPeopleQuery(nullptr));
  TOwned<TPeopleqUERYx> mixed(new TPeopleqUERYx(nullptr));
  EXPECT_EQ(GetFilterOperatorAdapter(nullptr), nullptr);
  // Holds the operator class asked for and the one expected back. Operators that are already SQL
  // ones, or that do not test for null, must come back unchanged.
  struct Case {
    TDataSet* ds;
    TcxFilterOperatorClass in, out;
  };
  const Case cases[] = {
      {query.get(), &TcxFilterNullOperator::Create, &TcxFilterSQLNullOperator::Create},
      {query.get(), &TcxFilterNotNullOperator::Create, &TcxFilterSQLNotNullOperator::Create},
      {mixed.get(), &TcxFilterNotNullOperator::Create, &TcxFilterSQLNotNullOperator::Create},
      {query.get(), &TcxFilterSQLNullOperator::Create, &TcxFilterSQLNullOperator::Create},
      {query.get(), &TcxFilterEqualOperator::Create, &TcxFilterEqualOperator::Create},
      {plain.get(), &TcxFilterNullOperator::Create, &TcxFilterNullOperator::Create},
      {plain.get(), &TcxFilterNotNullOperator::Create, &TcxFilterNotNullOperator::Create},
  };
  for (const Case& c : cases) {
    TcxDBFilterOperatorAdapter* a = GetFilterOperatorAdapter(c.ds);
    ASSERT_NE(a, nullptr);
    // AdaptOperatorClass replaces the class through its argument, so it gets a copy and the table
    // stays as it was.
    TcxFilterOperatorClass cls = c.in;
    a->AdaptOperatorClass(c.ds, cls);
    EXPECT_EQ(cls, c.out) << c.ds->ClassName();
  }
  EXPECT_EQ(TcxFilterSQLNullOperator(nullptr).GetOperatorWord(), "为");
  EXPECT_EQ(TcxFilterSQLNotNullOperator(nullptr).GetOperatorWord(), "不是");
}

}  // namespace
