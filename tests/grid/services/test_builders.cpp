// The sort and filter texts built from a grid's markers and column filters, the date
// literals of every dialect, the statement rewriting on a real database, and the ADO
// adapters; a value typed by a user never changes the structure of a statement.
#include "grid/services/filterexpr.h"
#include "grid/services/gridlibado.h"
#include "grid/services/sqlfeatures.h"
#include "platform/core/encoding.h"
#include "platform/core/owned.h"
#include "platform/core/sysutils.h"
#include "platform/data/adodb.h"
#include "tests/grid/services/fake_grid.h"
#include "tests/support/data/database.h"
#include "tests/support/tempdir.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// A column as the services see it: a field, a sort marker and a filter.
class TFakeColumn : public IColumnEhHost {
 public:
  TFakeColumn(int Index, TField* Field) : index_(Index), field_(Field), filter_(MakeOwned<TSTColumnFilterEh>(nullptr)) {
    filter_->Expression.ValueKind = 1;
  }
  TColumnEh* HostColumn() override { return nullptr; }
  int HostIndex() override { return index_; }
  AnsiString HostFieldName() override { return field_ ? field_->FieldName() : AnsiString(); }
  TField* HostField() override { return field_; }
  // A reopened query has new fields, as a grid's column finds them again.
  void SetField(TField* Field) { field_ = Field; }
  int HostSortMarker() override { return marker; }
  TSTColumnFilterEh* HostSTFilter() override { return filter_.get(); }
  AnsiString HostDisplayText() override { return field_ ? field_->DisplayText() : AnsiString(); }
  // One condition, or two joined.
  void Filter(Byte Op, const Variant& V, Byte Conjunction = 0, Byte Op2 = 0, const Variant& V2 = Null()) {
    TSTFilterExpressionEh& e = filter_->Expression;
    e.FirstOperator = Op;
    e.FirstOperand = V;
    e.Conjunction = Conjunction;
    e.SecondOperator = Op2;
    e.SecondOperand = V2;
  }
  int marker = 0;

 private:
  int index_;
  TField* field_;
  TOwned<TSTColumnFilterEh> filter_;
};

// A grid with columns, sort markers and the filter-row settings.
class TFakeGrid : public TFakeGridBase {
  BRI_CLASS(TFakeGrid, TFakeGridBase)
 public:
  int HostColumnCount() override { return static_cast<int>(columns.size()); }
  IColumnEhHost* HostColumnAt(int Index) override { return columns[static_cast<size_t>(Index)].get(); }
  int HostSortMarkedCount() override { return static_cast<int>(sorted.size()); }
  IColumnEhHost* HostSortMarkedAt(int Index) override { return sorted[static_cast<size_t>(Index)]; }
  TSTDBGridEhFilter* HostSTFilter() override { return stFilter; }
  TFakeColumn* Add(TField* Field) {
    columns.push_back(std::make_unique<TFakeColumn>(static_cast<int>(columns.size()), Field));
    return columns.back().get();
  }
  TSTDBGridEhFilter* stFilter = nullptr;
  std::vector<std::unique_ptr<TFakeColumn>> columns;
  std::vector<TFakeColumn*> sorted;
};

class Builders : public ::testing::Test {
 protected:
  void SetUp() override {
    memory = MakeOwned<TClientDataSet>(nullptr);
    memory->FieldDefs()->Add("Name", ftString, 40);
    memory->FieldDefs()->Add("Qty", ftFloat, 0);
    memory->FieldDefs()->Add("Born", ftDate, 0);
    memory->CreateDataSet();
    source = MakeOwned<TDataSource>(nullptr);
    source->SetDataSet(memory.get());
    grid.source = source.get();
  }
  TField* F(const char* name) { return memory->FieldByName(name); }
  AnsiString GridText(TFilterConditionBuilderEh Builder, bool Like, TDateValueToSQLStringProcEh DateFunc = nullptr) {
    AnsiString text;
    BuildGridFilterText(&grid, Builder, DateFunc, Builder == SQLWhereCondition, Like, text);
    return text;
  }

  TOwned<TClientDataSet> memory;
  TOwned<TDataSource> source;
  TFakeGrid grid;
};

Variant List(std::initializer_list<Variant> values) { return VarArrayOf(std::vector<Variant>(values)); }

TEST_F(Builders, OneConditionInTheDataSetAndTheSqlForm) {
  struct Case {
    Byte Op;
    Variant Value;
    const char* DataSetLike;
    const char* DataSetPlain;
    const char* Sql;
  } cases[] = {
      {1, Variant("ab"), " [Name] = 'ab'", " [Name] = 'ab'", " Name = 'ab'"},
      {2, Variant("ab"), " [Name] <> 'ab'", " [Name] <> 'ab'", " Name <> 'ab'"},
      {3, Variant(2.5), " [Name] > 2.5", " [Name] > 2.5", " Name > 2.5"},
      {6, Variant(10.0), " [Name] <= 10", " [Name] <= 10", " Name <= 10"},
      {7, Variant("ab%"), " [Name] Like 'ab%'", " [Name] = 'ab%'", " Name LIKE 'ab%'"},
      {8, Variant("ab%"), " [Name] Not Like 'ab%'", " [Name] <> 'ab%'", " Name NOT LIKE 'ab%'"},
      {9, List({"a", "b"}), " ([Name] = 'a' OR [Name] = 'b')", " ([Name] = 'a' OR [Name] = 'b')", " Name IN ('a','b')"},
      // NOT IN selects the records that equal none of the values.
      {10, List({"a", "b"}), " ([Name] <> 'a' AND [Name] <> 'b')", " ([Name] <> 'a' AND [Name] <> 'b')",
       " Name NOT IN ('a','b')"},
      {11, Null(), " [Name] IS NULL", " [Name] IS NULL", " Name IS NULL"},
      {12, Null(), " [Name] IS NOT NULL", " [Name] IS NOT NULL", " Name IS NOT NULL"},
  };
  for (const Case& c : cases) {
    AnsiString like, plain, sql;
    DataSetFilterCondition(c.Op, c.Value, "Name", like, true, nullptr, nullptr);
    DataSetFilterCondition(c.Op, c.Value, "Name", plain, false, nullptr, nullptr);
    SQLWhereCondition(c.Op, c.Value, "Name", sql, false, nullptr, nullptr);
    EXPECT_EQ(like, c.DataSetLike) << int(c.Op);
    EXPECT_EQ(plain, c.DataSetPlain) << int(c.Op);
    EXPECT_EQ(sql, c.Sql) << int(c.Op);
  }
  // The data set's form writes numbers as the locale does, the SQL form always with ".".
  char& separator = FormatSettings().DecimalSeparator;
  separator = ',';
  AnsiString local, sql;
  DataSetFilterCondition(3, Variant(2.5), "Qty", local, true, nullptr, nullptr);
  SQLWhereCondition(3, Variant(2.5), "Qty", sql, false, nullptr, nullptr);
  separator = '.';
  EXPECT_EQ(local, " [Qty] > 2,5");
  EXPECT_EQ(sql, " Qty > 2.5");
}

// A title filter on a very small or large number writes it with a signed exponent,
// which the data set did not read: 0.0000000003 became the refused filter [Qty] = 3E-10.
TEST_F(Builders, TitleFiltersOnNumbersWithExponentsFilterTheDataSet) {
  for (double q : {3e-10, 1.0, 2e20}) memory->AppendRecord({Variant("n"), Variant(q), Null()});
  TFakeColumn* qty = grid.Add(F("Qty"));
  const struct Case {
    const char* typed;
    int rows;
  } cases[] = {{"0.0000000003", 1}, {"< 0.000000001", 1}, {">= 2e20", 1}, {"In (3E-10, 2E+20)", 2}, {"<> 3e-10", 2}};
  for (const Case& c : cases) {
    TSTFilterExpressionEh& e = qty->HostSTFilter()->Expression;
    e.ValueKind = 2;
    ParseFilterExpressionText(c.typed, e, 0);
    const AnsiString text = GridText(DataSetFilterCondition, true);
    memory->SetFilter(text);
    memory->SetFiltered(true);
    int rows = 0;
    for (memory->First(); !memory->Eof(); memory->Next()) ++rows;
    EXPECT_EQ(rows, c.rows) << c.typed << ": " << text;
    memory->SetFiltered(false);
  }
}

// An operator that compares nothing, of a hook's default or an expression built by hand,
// makes no condition in either builder nor in a column's text. Before, an operator
// beyond the table of operator words read past its end.
TEST_F(Builders, AnOperatorThatComparesNothingMakesNoCondition) {
  for (int op = 0; op < 256; ++op) {
    const bool compares = op >= 1 && op <= 12;
    for (auto builder : {DataSetFilterCondition, SQLWhereCondition}) {
      AnsiString text = "kept";
      builder(static_cast<Byte>(op), Variant("a"), "Name", text, true, nullptr, nullptr);
      EXPECT_EQ(text != "kept", compares) << op;
    }
  }
  TFakeColumn* qty = grid.Add(F("Qty"));
  for (int op : {0, 13, 14, 15, 16, 200, 255}) {
    qty->Filter(static_cast<Byte>(op), Variant(5.0));
    EXPECT_EQ(GridText(SQLWhereCondition, false), "") << op;
    qty->Filter(4, Variant(5.0), 14, static_cast<Byte>(op), Variant(10.0));
    EXPECT_EQ(GridText(SQLWhereCondition, false), " Qty < 5 ") << op << " second";
  }
}

TEST_F(Builders, TheGridTextJoinsTheColumnsAndWrapsAnOr) {
  TFakeColumn* qty = grid.Add(F("Qty"));
  TFakeColumn* name = grid.Add(F("Name"));
  TFakeColumn* none = grid.Add(F("Born"));
  qty->Filter(4, Variant(5.0), 14, 3, Variant(10.0));
  name->Filter(1, Variant("x"));
  none->Filter(1, Variant("y"));
  none->HostSTFilter()->Expression.ValueKind = 0;  // no filterable type: nothing
  EXPECT_EQ(GridText(DataSetFilterCondition, true), "( [Qty] < 5 OR [Qty] > 10) AND  [Name] = 'x' ");
  qty->Filter(4, Variant(5.0), 13, 3, Variant(10.0));
  EXPECT_EQ(GridText(DataSetFilterCondition, true), " [Qty] < 5 AND [Qty] > 10 AND  [Name] = 'x' ");
  // A conjunction left without its second condition is not written.
  qty->Filter(4, Variant(5.0), 14, 0);
  EXPECT_EQ(GridText(SQLWhereCondition, false), " Qty < 5 AND  Name = 'x' ");
  // The field's origin names it in SQL unless the filter names its own field.
  F("Name")->SetOrigin("book.Name");
  EXPECT_EQ(GridText(SQLWhereCondition, false), " Qty < 5 AND  book.Name = 'x' ");
  name->HostSTFilter()->SetDataField("Alias");
  EXPECT_EQ(GridText(SQLWhereCondition, false), " Qty < 5 AND  Alias = 'x' ");
  grid.source = nullptr;
  EXPECT_EQ(GridText(SQLWhereCondition, false), "");
}

TEST_F(Builders, DateLiteralsOfEveryDialect) {
  const Variant day = Variant::MakeDate(EncodeDate(2024, 3, 5));
  const AnsiString text = VarToStr(day);
  const AnsiString shortFormat = FormatSettings().ShortDateFormat;
  struct Case {
    const char* Dialect;
    AnsiString Literal;
  } cases[] = {
      {"STANDARD", "'" + text + "'"},
      {"INTRBASE", "'" + text + "'"},
      {"INFORMIX", "'" + text + "'"},
      {"MSSQL", "'" + text + "'"},
      {"SYBASE", "'" + text + "'"},
      {"DB2", "'" + text + "'"},
      {"whatever", "'" + text + "'"},
      {"oracle", "TO_DATE('" + FormatDateTime(shortFormat, day.AsDateTime()) + "','" + shortFormat + "')"},
      {"MSAccess", "#03/05/2024#"},
  };
  static AnsiString dialect;
  for (const Case& c : cases) {
    dialect = c.Dialect;
    AnsiString literal;
    FormatSQLDateLiteral(c.Dialect, day, literal);
    EXPECT_EQ(literal, c.Literal) << c.Dialect;
    // The WHERE text of a date filter carries the dialect's literal.
    AnsiString where;
    SQLWhereCondition(
        1, day, "Born", where, false,
        [](TDataSet*, const Variant& V, AnsiString& T) { FormatSQLDateLiteral(dialect, V, T); }, nullptr);
    EXPECT_EQ(where, " Born = " + c.Literal) << c.Dialect;
  }
  // Access dates use "/" whatever the locale's separator, which is put back.
  EXPECT_EQ(FormatSettings().DateSeparator, '-');
  AnsiString ado;
  ADODateToSQLText(nullptr, day, ado);
  EXPECT_EQ(ado, "#03/05/2024#");
  EXPECT_EQ(GetSQLDialect(memory.get()), "MSACCESS");
}

TEST_F(Builders, OrderByLinesAndAdoSortTexts) {
  TFakeColumn* name = grid.Add(F("Name"));
  TFakeColumn* qty = grid.Add(F("Qty"));
  TADOQuery query(nullptr);
  source->SetDataSet(&query);
  query.SQL()->SetText("select Name, Qty from t\nORDER BY Name");
  grid.sorted = {qty, name};
  qty->marker = 2;
  name->marker = 1;
  ApplySortingToStatement(&grid, &query, false, "SQL", false);
  EXPECT_EQ(query.SQL()->Text(), "select Name, Qty from t\r\nORDER BY 2 DESC, 1\r\n");
  ApplySortingToStatement(&grid, &query, true, "SQL", false);
  EXPECT_EQ(query.SQL()->Text(), "select Name, Qty from t\r\nORDER BY Qty DESC, Name\r\n");
  // Without markers the line stays, empty; without a line one is appended.
  grid.sorted.clear();
  ApplySortingToStatement(&grid, &query, false, "SQL", false);
  EXPECT_EQ(query.SQL()->Text(), "select Name, Qty from t\r\n\r\n");
  query.SQL()->SetText("select Name from t");
  grid.sorted = {name};
  ApplySortingToStatement(&grid, &query, false, "SQL", false);
  EXPECT_EQ(query.SQL()->Text(), "select Name from t\r\nORDER BY 1\r\n");
  try {
    ApplySortingToStatement(&grid, memory.get(), false, "SQL", false);
    FAIL() << "a data set without a statement";
  } catch (Exception& e) {
    EXPECT_EQ(e.Message(), "TClientDataSet is not SQL based dataset");
  }

  // The ADO Sort text: bracketed names in sort order, DESC for the up marker.
  grid.sorted = {name, qty};
  EXPECT_EQ(BuildADOSortText(&grid), "[Name], [Qty] DESC");
  grid.sorted = {qty};
  EXPECT_EQ(BuildADOSortText(&grid), "[Qty] DESC");
  grid.sorted.clear();
  EXPECT_EQ(BuildADOSortText(&grid), "");
  source->SetDataSet(nullptr);
}

TEST_F(Builders, AFieldNameWithABracketStaysOneName) {
  EXPECT_EQ(BracketedFieldName("a]b"), "[a]]b]");
  auto odd = MakeOwned<TClientDataSet>(nullptr);
  odd->FieldDefs()->Add("a]b", ftString, 10);
  odd->CreateDataSet();
  for (const char* v : {"x", "y"}) {
    odd->Append();
    odd->Fields()->Fields(0)->SetAsString(v);
    odd->Post();
  }
  AnsiString filter;
  DataSetFilterCondition(1, Variant("y"), "a]b", filter, true, nullptr, nullptr);
  odd->SetFilter(filter);
  odd->SetFiltered(true);
  odd->First();
  EXPECT_EQ(odd->RecordCount(), 1);
  EXPECT_EQ(odd->Fields()->Fields(0)->AsString(), "y");
}

TEST_F(Builders, TheAdoUnitRegistersItsAdaptersByClass) {
  InitDatasetFeaturesRegistry();
  auto done = Finally([] { FreeDatasetFeaturesRegistry(); });
  InitGridLibADOUnit();
  auto* sql = dynamic_cast<TADOSQLDatasetFeaturesEh*>(FindDatasetFeaturesForClass(TADOQuery::StaticClass()));
  auto* command =
      dynamic_cast<TADOCommandTextDatasetFeaturesEh*>(FindDatasetFeaturesForClass(TADODataSet::StaticClass()));
  ASSERT_NE(sql, nullptr);
  ASSERT_NE(command, nullptr);
  EXPECT_EQ(sql->SQLPropName, "SQL");
  EXPECT_EQ(command->SQLPropName, "CommandText");
  for (TSQLDatasetFeaturesEh* f :
       {static_cast<TSQLDatasetFeaturesEh*>(sql), static_cast<TSQLDatasetFeaturesEh*>(command)}) {
    EXPECT_EQ(f->DateToSQLText, &ADODateToSQLText);
    EXPECT_TRUE(f->LocalLikeSupported);
    EXPECT_FALSE(f->SortByFieldName);
  }
  EXPECT_EQ(FindDatasetFeaturesForClass(TClientDataSet::StaticClass()), nullptr);
}

// ---------------------------------------------------------------------------------
// User text on a real database

class UserText : public Builders {
 protected:
  void SetUp() override {
    Builders::SetUp();
    AnsiString rows;
    int qty = 1;
    for (const char* n : kValues)
      rows += "INSERT INTO t VALUES (" + QuotedFilterText(n) + ", " + IntToStr(qty++) + ");";
    testsupport::CreateDatabase(dir.File("t.db"), "CREATE TABLE t (Name VARCHAR(60), Qty INTEGER);" + rows);
    con = MakeOwned<TADOConnection>(nullptr);
    con->SetLoginPrompt(false);
    con->SetConnectionString("Data Source=" + dir.File("t.db"));
    con->Open();
    query = MakeOwned<TADOQuery>(nullptr);
    query->SetConnection(con.get());
    query->SQL()->SetText("select Name, Qty from t\nwhere\n/*FILTER*/ (1=1)\nORDER BY Qty");
    source->SetDataSet(query.get());
    query->Open();
  }
  void TearDown() override {
    source->SetDataSet(nullptr);
    query.reset();
    con.reset();
  }
  std::vector<AnsiString> Names(TDataSet* d) {
    std::vector<AnsiString> names;
    for (d->First(); !d->Eof(); d->Next()) names.push_back(d->FieldByName("Name")->AsString());
    return names;
  }
  int Rows(const char* table) {
    auto q = MakeOwned<TADOQuery>(nullptr);
    q->SetConnection(con.get());
    q->SQL()->SetText(AnsiString("select count(*) as n from ") + table);
    q->Open();
    return q->Fields()->Fields(0)->AsInteger();
  }

  static constexpr const char* kValues[] = {"O'Brien", "a[b]c", "50%_off", "x--y", "p;q", "'; drop table t; --",
                                            "引号'中", "plain"};
  testsupport::TTempDir dir;
  TOwned<TADOConnection> con;
  TOwned<TADOQuery> query;
};

TEST_F(UserText, AFilterValueNeverChangesTheStatement) {
  TFakeColumn* name = grid.Add(query->FieldByName("Name"));
  for (const char* v : kValues) {
    name->SetField(query->FieldByName("Name"));
    name->Filter(1, Variant(AnsiString(v)));
    ApplyFilterToStatement(&grid, ADODateToSQLText, true, "SQL");
    EXPECT_EQ(Names(query.get()), (std::vector<AnsiString>{v})) << v;
    // Only the marker line changed.
    EXPECT_EQ(query->SQL()->Count(), 4);
    EXPECT_EQ(query->SQL()->Strings(3), "ORDER BY Qty");
  }
  // In a LIKE pattern "%" and "_" keep their meaning as wildcards; the rest is literal.
  // A reopened query has new fields: the column takes its field again, as a grid's
  // columns do when their data set opens.
  name->SetField(query->FieldByName("Name"));
  name->Filter(7, Variant("50%"));
  ApplyFilterToStatement(&grid, ADODateToSQLText, true, "SQL");
  EXPECT_EQ(Names(query.get()), (std::vector<AnsiString>{"50%_off"}));
  name->SetField(query->FieldByName("Name"));
  name->Filter(9, List({"p;q", "x--y", "O'Brien"}));
  ApplyFilterToStatement(&grid, ADODateToSQLText, true, "SQL");
  EXPECT_EQ(Names(query.get()), (std::vector<AnsiString>{"O'Brien", "x--y", "p;q"}));
  EXPECT_EQ(Rows("t"), 8) << "the table is whole";

  // No filter at all: every record, and the marker line says so.
  name->SetField(query->FieldByName("Name"));
  name->Filter(0, Null());
  ApplyFilterToStatement(&grid, ADODateToSQLText, true, "SQL");
  EXPECT_EQ(query->SQL()->Strings(2), "/*FILTER*/ (1=1)");
  EXPECT_EQ(Names(query.get()).size(), 8u);
  // A statement without the marker is left alone.
  query->SQL()->SetText("select Name, Qty from t");
  name->Filter(1, Variant("plain"));
  ApplyFilterToStatement(&grid, ADODateToSQLText, true, "SQL");
  EXPECT_EQ(query->SQL()->Text(), "select Name, Qty from t\r\n");
}

TEST_F(UserText, AFilterValueNeverChangesTheDataSetFilter) {
  TFakeColumn* name = grid.Add(query->FieldByName("Name"));
  TADOSQLDatasetFeaturesEh adapter;
  TSTDBGridEhFilter local(&grid);
  local.SetLocal(true);
  grid.stFilter = &local;
  for (const char* v : kValues) {
    name->Filter(1, Variant(AnsiString(v)));
    adapter.ApplyFilter(&grid, query.get(), true);
    EXPECT_TRUE(query->Filtered());
    EXPECT_EQ(Names(query.get()), (std::vector<AnsiString>{v})) << v;
  }
  // The local filter of an ADO data set understands Like.
  name->Filter(7, Variant("%'%"));
  adapter.ApplyFilter(&grid, query.get(), true);
  EXPECT_EQ(query->Filter(), " [Name] Like '%''%' ");
  EXPECT_EQ(Names(query.get()), (std::vector<AnsiString>{"O'Brien", "'; drop table t; --", "引号'中"}));
  query->SetFiltered(false);
  grid.stFilter = nullptr;
}

}  // namespace
