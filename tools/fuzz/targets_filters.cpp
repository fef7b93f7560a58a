// The fuzz targets of filter texts: the title filter typed under a grid's column, and the
// data set's own Filter text that the grid's filters and the control library's data-set
// criteria are turned into.
#include "tools/fuzz/fuzz.h"

#include "grid/services/filterexpr.h"
#include "grid/services/sqlfeatures.h"
#include "platform/core/owned.h"
#include "platform/core/sysutils.h"
#include "platform/data/db.h"

#include <sqlite3.h>

#include <cstring>
#include <stdexcept>

namespace {

[[noreturn]] void Broken(const std::string& what) { throw std::logic_error(what); }

// A table of each kind of value the filters compare, three records, one of them empty.
class TFilterTable {
 public:
  TFilterTable() {
    data_ = new TClientDataSet(nullptr);
    data_->FieldDefs()->Add("F", ftString, 50);
    data_->FieldDefs()->Add("N", ftFloat, 0);
    data_->FieldDefs()->Add("D", ftDateTime, 0);
    data_->FieldDefs()->Add("I", ftInteger, 0);
    data_->FieldDefs()->Add("B", ftBoolean, 0);
    data_->FieldDefs()->Add("姓名", ftString, 20);
    data_->CreateDataSet();
    auto row = [&](const char* f, double n, TDateTime d, int i, bool b) {
      data_->Append();
      data_->FieldByName("F")->SetAsString(f);
      data_->FieldByName("N")->SetAsFloat(n);
      data_->FieldByName("D")->SetAsDateTime(d);
      data_->FieldByName("I")->SetAsInteger(i);
      data_->FieldByName("B")->SetAsBoolean(b);
      data_->FieldByName("姓名")->SetAsString(f);
      data_->Post();
    };
    row("张三", 1.5, EncodeDate(2024, 3, 15), 7, true);
    row("it's", -20, EncodeDate(1999, 12, 31) + 0.5, -1, false);
    data_->Append();
    data_->Post();
  }
  TClientDataSet* Data() const { return data_; }

  // The records the filter lets through; raises when it does not read.
  int Count(const AnsiString& AFilter) {
    data_->SetFiltered(false);
    data_->SetFilter(AFilter);
    data_->SetFiltered(true);
    int n = 0;
    for (data_->First(); !data_->Eof() && n < 8; data_->Next()) ++n;
    return n;
  }

 private:
  TClientDataSet* data_;  // lives as long as the process
};

TFilterTable& FilterTable() {
  static TFilterTable* table = new TFilterTable();
  return *table;
}

// ---------------------------------------------------------------------------------
// Title filters

// Dates: their text form keeps the day only, so they are not read back.
bool HasDate(const Variant& V) {
  if (!VarIsArray(V)) return (VarType(V) & varTypeMask) == varDate;
  for (int i = VarArrayLowBound(V, 1); i <= VarArrayHighBound(V, 1); ++i)
    if (HasDate(V[i])) return true;
  return false;
}

sqlite3* FilterSqlDatabase() {
  static sqlite3* db = [] {
    sqlite3* d = nullptr;
    sqlite3_open(":memory:", &d);
    sqlite3_exec(d, "CREATE TABLE t (F TEXT, N REAL, D TEXT)", nullptr, nullptr, nullptr);
    return d;
  }();
  return db;
}

// Both conditions joined as the grid joins them: a conjunction with no second condition
// ("> 5 OR") is left out.
template <class Builder>
AnsiString Conditions(const TSTFilterExpressionEh& E, const char* AField, Builder ABuild) {
  AnsiString text;
  ABuild(E.FirstOperator, E.FirstOperand, AField, text);
  if (E.Conjunction != 0 && E.SecondOperator != 0) {
    text += AnsiString(" ") + STFilterSQLOperatorWords[E.Conjunction];
    ABuild(E.SecondOperator, E.SecondOperand, AField, text);
  }
  return text;
}

// What a parsed title filter must give: a text form that reads back to it, one WHERE
// condition that SQLite compiles to the end of the statement, and a data-set filter that
// the data set reads.
void CheckTitleFilter(const TSTFilterExpressionEh& E, Byte AKind) {
  if (E.FirstOperator != 0 && !HasDate(E.FirstOperand) && !HasDate(E.SecondOperand)) {
    const AnsiString text = ExpressionDisplayText(E);
    TSTFilterExpressionEh back;
    back.ValueKind = AKind;
    try {
      ParseFilterExpressionText(text, back, 0);
    } catch (const Exception& x) {
      Broken("a title filter's text form is refused: " + text + " : " + x.Message());
    }
    // The same operators, and operands that write the same text.
    if (back.FirstOperator != E.FirstOperator || back.Conjunction != E.Conjunction ||
        back.SecondOperator != E.SecondOperator || ExpressionDisplayText(back) != text)
      Broken("a title filter's text form reads back differently: " + text + " then " + ExpressionDisplayText(back));
  }
  if (E.FirstOperator == 0) return;
  const char* field = AKind == 2 ? "N" : AKind == 3 ? "D" : "F";
  const AnsiString where = Conditions(E, field, [](Byte op, const Variant& v, const char* f, AnsiString& t) {
    SQLWhereCondition(op, v, f, t, false, nullptr, nullptr);
  });
  const std::string sql = "SELECT * FROM t WHERE (" + where + ")";
  sqlite3_stmt* st = nullptr;
  const char* tail = nullptr;
  const int rc = sqlite3_prepare_v2(FilterSqlDatabase(), sql.c_str(), static_cast<int>(sql.size()), &st, &tail);
  const bool trailing = rc == SQLITE_OK && tail && *tail;
  sqlite3_finalize(st);
  if (rc != SQLITE_OK)
    Broken(std::string("a title filter's SQL does not compile: ") + sqlite3_errmsg(FilterSqlDatabase()) + " : " + sql);
  if (trailing) Broken("a title filter's SQL is more than one statement: " + sql);
  const AnsiString filter = Conditions(E, field, [](Byte op, const Variant& v, const char* f, AnsiString& t) {
    DataSetFilterCondition(op, v, f, t, true, nullptr, nullptr);
  });
  try {
    FilterTable().Count(filter);
  } catch (const Exception& x) {
    Broken("a title filter's data-set filter is refused: " + filter + " : " + x.Message());
  }
}

}  // namespace

// The text typed into a column's filter cell, parsed for every value kind and the
// default operators, with a decimal point and a decimal comma.
void RunTitleFilter(const uint8_t* d, size_t n) {
  // The text of an edit cell, which holds no NUL.
  const AnsiString text(reinterpret_cast<const char*>(d), strnlen(reinterpret_cast<const char*>(d), n));
  TFormatSettings& fs = FormatSettings();
  const char savedSeparator = fs.DecimalSeparator;
  auto restore = Finally([&] { fs.DecimalSeparator = savedSeparator; });
  for (char separator : {'.', ','}) {
    fs.DecimalSeparator = separator;
    for (Byte kind = 0; kind <= 4; ++kind) {
      for (int def : {0, 1, 2, 7, 9, 11, 14, 15, 16}) {
        TSTFilterExpressionEh e;
        e.ValueKind = kind;
        try {
          ParseFilterExpressionText(text, e, def);
        } catch (const Exception&) {
          continue;
        }
        // With a decimal comma a list of numbers such as 1,2 has no text form of its own,
        // and the data set reads numbers with a point: only parsed.
        if (separator == '.') CheckTitleFilter(e, kind);
      }
    }
  }
}

std::vector<std::string> TitleFilterSeeds() {
  return {"abc",
          "5",
          "a,b",
          "=Null",
          "<>Null",
          "!=Null",
          ">Null",
          "!~ 'x%'",
          "NOT In (1,2)",
          "!In (1,2)",
          "In 1,2",
          "In (1,2",
          "> 5 AND < 10",
          "> 5 XOR 3",
          "'it''s'",
          "'abc",
          "(1)",
          "> 5 OR",
          "~ 'Li%' or ~ 'Wa%'",
          "= New York",
          "张三,李四",
          "= 硚口 OR = 磡头",
          "In ('北京','上海')",
          "> 2020-1-5",
          "= now",
          "<= -4.5e3",
          "0.0000000003",
          "In (1e-10, 2E+20)",
          "& |",
          "NOT LIKE 'a%'",
          "In ('x,y', 'z')",
          "a AND b AND c"};
}

// ---------------------------------------------------------------------------------
// The data set's Filter: a text read is either refused with the data set's error or
// filters the records; its negation reads too and lets none of them through twice.

void RunDataSetFilter(const uint8_t* d, size_t n) {
  const AnsiString text(reinterpret_cast<const char*>(d), n);
  TFilterTable& table = FilterTable();
  int plain;
  try {
    plain = table.Count(text);
  } catch (const Exception&) {
    return;
  }
  if (Trim(text).empty()) return;
  int negated = 0, twice = 0;
  try {
    negated = table.Count("NOT (" + text + ")");
    twice = table.Count("(" + text + ") AND (" + text + ")");
  } catch (const Exception& x) {
    Broken("a filter read alone is refused inside another: " + text + " : " + x.Message());
  }
  if (plain + negated > 3) Broken("a filter and its negation both let a record through: " + text);
  if (twice != plain) Broken("a filter joined with itself lets other records through: " + text);
}

std::vector<std::string> DataSetFilterSeeds() {
  return {"[F] Like '%三%' AND N >= 1",
          "F = 'it''s'",
          "F = '张*'",
          "姓名 等于 '张三' 并且 (N 大于 0)",
          "N 在...之间 1 并且 5",
          "I 包含 (7, -1)",
          "F 为 NULL",
          "D > #3/15/2024# OR D = #1999-12-31 12:00:00#",
          "NOT B = True",
          "F IS NOT NULL",
          "N NOT BETWEEN -30 AND .5",
          "(I 不包含 (1,2)) 或者 非 (F 不相似 'x%')",
          "[F]] x] <> NULL",
          "\"it's\" = F",
          "I <= 1e3",
          "N = 3E-10 OR N > 2e+20"};
}

void FeedFilterText(const AnsiString& AText) {
  static TClientDataSet* data = new TClientDataSet(nullptr);  // lives as long as the process
  data->SetFilter(AText);
}
