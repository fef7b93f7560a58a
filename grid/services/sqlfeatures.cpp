/*
 * Turns the column filters and sort marks of a grid into text and hands it to the data set. A
 * filter is built column by column, with a builder function writing each condition either in the
 * data set's filter syntax or as SQL. In local mode the result becomes the data set's Filter;
 * otherwise it replaces a marked line in the SQL statement. Sorting rewrites the ORDER BY line of
 * the same statement. Both statement paths read the text, change one line, and write it back with
 * the data set closed.
 */
#include "grid/services/sqlfeatures.h"

#include "platform/core/encoding.h"
#include "platform/core/owned.h"
#include "platform/core/sysutils.h"
#include "platform/data/db.h"

// The operator code is the index: 1 to 12 are comparisons, 13 and 14 join two conditions. The
// order must not change, since the code below tests these numbers directly.
const char* const STFilterSQLOperatorWords[16] = {
    "", "=", "<>", ">", "<", ">=", "<=", "LIKE", "NOT LIKE", "IN", "NOT IN", "IS NULL", "IS NOT NULL", "AND", "OR", ""};
// Starts the statement line that belongs to the filter. It is written back each time, so the next
// call finds the line again.
const char* const SQLFilterMarker = "/*FILTER*/";
const char* const SNotSQLBasedDataset = " is not SQL based dataset";
const char* const SCanNotSortInLocalMode = "TSQLDatasetFeaturesEh can not sort data in dataset \"%s\" in local mode";

namespace {

bool IsDateValue(const Variant& V) { return (VarType(V) & varTypeMask) == varDate; }
bool IsFloatValue(const Variant& V) {
  const TVarType t = VarType(V) & varTypeMask;
  return t == varDouble || t == varSingle || t == varCurrency;
}

// The elements of a list operand, or the operand itself.
std::vector<Variant> ListOf(const Variant& V) {
  std::vector<Variant> items;
  if (!VarIsArray(V)) {
    items.push_back(V);
    return items;
  }
  // Both bounds are inclusive, and the array need not start at 0.
  for (int i = VarArrayLowBound(V, 1); i <= VarArrayHighBound(V, 1); ++i) items.push_back(V[i]);
  return items;
}

// Swaps a locale separator for the length of one call, also on failure.
class TSeparatorSwap {
 public:
  TSeparatorSwap(char& Slot, char Value) : slot_(Slot), saved_(Slot) { slot_ = Value; }
  ~TSeparatorSwap() { slot_ = saved_; }
  // A copy would restore the separator a second time, possibly too early.
  TSeparatorSwap(const TSeparatorSwap&) = delete;
  TSeparatorSwap& operator=(const TSeparatorSwap&) = delete;

 private:
  char& slot_;
  char saved_;
};

AnsiString ReadStatement(TDataSet* DataSet, const AnsiString& PropName) {
  WideString text;
  // A missing data set and one without such a property raise the same error; the first is named by
  // the general class.
  if (!DataSet || !ReadStatementProperty(DataSet, PropName, text))
    throw Exception(AnsiString(DataSet ? DataSet->ClassName() : "TDataSet") + SNotSQLBasedDataset);
  return WideToAnsi(text);
}

// Closes the data set (when open), writes the statement and opens it again when asked,
// with its controls disabled throughout.
void RewriteStatement(TDataSet* DataSet, const AnsiString& PropName, TStringList* Lines, bool IsReopen) {
  DataSet->DisableControls();
  // Runs on every way out, so an exception from closing, writing or opening does not leave the
  // controls disabled.
  auto enable = Finally([DataSet] { DataSet->EnableControls(); });
  if (DataSet->Active()) DataSet->Close();
  WriteStatementProperty(DataSet, PropName, AnsiToWide(Lines->Text()));
  // Without IsReopen a data set that was open stays closed, and the caller opens it.
  if (IsReopen) DataSet->Open();
}

}  // namespace

namespace {

// Text between two marks, the closing mark doubled inside; a trail byte that looks like
// the mark is part of its character, and a lead byte without its second byte cannot
// take the closing mark for one.
AnsiString Enclosed(const AnsiString& Text, char Open, char Close) {
  const AnsiString Value = WholeCharactersText(Text);
  AnsiString r(1, Open);
  for (size_t i = 0; i < Value.size(); ++i) {
    const char c = Value[i];
    r += c;
    // The second byte is copied unseen. Otherwise one with the value of the closing mark would be
    // doubled and its character broken.
    if (IsDBCSLeadByte(static_cast<unsigned char>(c)) && i + 1 < Value.size()) {
      r += Value[++i];
      continue;
    }
    if (c == Close) r += Close;
  }
  return r + Close;
}

}  // namespace

// O'Neil becomes 'O''Neil', so a quote in the value cannot end the literal.
AnsiString QuotedFilterText(const AnsiString& Value) { return Enclosed(Value, '\'', '\''); }

// Only the closing bracket is doubled: a]b becomes [a]]b].
AnsiString BracketedFieldName(const AnsiString& Name) { return Enclosed(Name, '[', ']'); }

// ---------------------------------------------------------------------------------
// Operands

namespace {

// One operand: a number as it is (with "." in SQL whatever the locale), a date through
// the dialect's function or quoted, anything else quoted.
void ValueText(const Variant& Value, AnsiString& Text, TDateValueToSQLStringProcEh DateFunc, TDataSet* DataSet,
               bool SqlPoint) {
  // Only double, single and currency values count as numbers here. An integer takes the last
  // branch and comes out quoted, 5 as '5'.
  if (IsFloatValue(Value)) {
    if (!SqlPoint) {
      Text += FloatToStr(Value.AsDouble());
      return;
    }
    // In a locale with a decimal comma, 1.5 would come out as 1,5 and read as two values in an IN
    // list. The swap ends with this branch.
    TSeparatorSwap point(FormatSettings().DecimalSeparator, '.');
    Text += FloatToStr(Value.AsDouble());
  } else if (IsDateValue(Value)) {
    if (DateFunc) {
      // A separate string, so that a function which assigns its result instead of appending does
      // not wipe the text built so far.
      AnsiString t;
      DateFunc(DataSet, Value, t);
      Text += t;
    } else {
      Text += "'" + DateTimeToStr(Value.AsDateTime()) + "'";
    }
  } else {
    Text += QuotedFilterText(VarToStr(Value));
  }
}

}  // namespace

void DataSetFilterValueText(const Variant& Value, AnsiString& Text, TDateValueToSQLStringProcEh DateFunc,
                            TDataSet* DataSet) {
  ValueText(Value, Text, DateFunc, DataSet, false);
}

void SQLValueText(const Variant& Value, AnsiString& Text, TDateValueToSQLStringProcEh DateFunc, TDataSet* DataSet) {
  ValueText(Value, Text, DateFunc, DataSet, true);
}

// Replaces Text rather than adding to it. The dialect name is compared without regard to case.
void FormatSQLDateLiteral(const AnsiString& Dialect, const Variant& Value, AnsiString& Text) {
  const AnsiString d = UpperCase(Dialect);
  if (d == "ORACLE") {
    const AnsiString fmt = FormatSettings().ShortDateFormat;
    // The same format writes the date and serves as the mask, so the two agree whatever the
    // locale. What the short format leaves out, such as the time, is lost.
    Text = "TO_DATE('" + FormatDateTime(fmt, Value.AsDateTime()) + "','" + fmt + "')";
  } else if (d == "MSACCESS") {
    // FormatDateTime replaces "/" in a format with the locale's date separator, so the separator
    // itself has to be a slash to get 12/31/2020 and not 12.31.2020.
    TSeparatorSwap slash(FormatSettings().DateSeparator, '/');
    Text = "#" + FormatDateTime("MM/DD/YYYY", Value.AsDateTime()) + "#";
  } else {
    Text = "'" + VarToStr(Value) + "'";
  }
}

// ---------------------------------------------------------------------------------
// Conditions

namespace {

// An operator that compares a field with its operand (= to IS NOT NULL); another one, of
// a hook or an expression built by hand, makes no condition.
bool IsComparison(Byte Operator) { return Operator >= 1 && Operator <= 12; }

}  // namespace

void DataSetFilterCondition(Byte Operator, const Variant& Operand, const AnsiString& FieldName, AnsiString& Text,
                            bool LikeSupported, TDateValueToSQLStringProcEh DateFunc, TDataSet* DataSet) {
  // Text stays as it is, which ColumnFilterText's callers read as "no condition".
  if (!IsComparison(Operator)) return;
  const AnsiString name = BracketedFieldName(FieldName);
  if (Operator == 9 || Operator == 10) {
    // NOT IN selects what equals none of the values: negated equalities joined by AND.
    const bool in = Operator == 9;
    // This syntax gets a list written out as comparisons: 'a' and 'b' with IN give ([F] = 'a' OR
    // [F] = 'b'). The brackets keep the OR apart from conditions joined by AND.
    Text += " (";
    const std::vector<Variant> items = ListOf(Operand);
    for (size_t i = 0; i < items.size(); ++i) {
      if (i > 0) Text += in ? " OR " : " AND ";
      Text += name + (in ? " = " : " <> ");
      DataSetFilterValueText(items[i], Text, DateFunc, DataSet);
    }
    Text += ")";
    return;
  }
  if (Operator == 7 || Operator == 8) {
    Text += " " + name;
    // Where Like is not supported the test falls back to plain equality, so wildcards in the
    // operand are compared as ordinary characters.
    if (LikeSupported) Text += Operator == 7 ? " Like " : " Not Like ";
    else Text += Operator == 7 ? " = " : " <> ";
    DataSetFilterValueText(Operand, Text, DateFunc, DataSet);
    return;
  }
  Text += " " + name + " " + STFilterSQLOperatorWords[Operator];
  // IS NULL and IS NOT NULL are complete without an operand.
  if (Operator != 11 && Operator != 12) {
    Text += " ";
    DataSetFilterValueText(Operand, Text, DateFunc, DataSet);
  }
}

// Has the same signature as DataSetFilterCondition, so that either can be passed as the builder;
// the unnamed flag for Like is ignored. The field name goes in without brackets, as it may be a
// qualified origin.
void SQLWhereCondition(Byte Operator, const Variant& Operand, const AnsiString& FieldName, AnsiString& Text, bool,
                       TDateValueToSQLStringProcEh DateFunc, TDataSet* DataSet) {
  if (!IsComparison(Operator)) return;
  if (Operator == 9 || Operator == 10) {
    // Led by a blank as every condition is: a list after AND or OR stays apart from it.
    Text += " " + FieldName;
    if (Operator == 10) Text += " NOT";
    Text += " IN (";
    for (const Variant& v : ListOf(Operand)) {
      SQLValueText(v, Text, DateFunc, DataSet);
      Text += ",";
    }
    // Each value was followed by a comma, so 'a','b', loses the last one before the bracket
    // closes.
    Text.pop_back();
    Text += ")";
    return;
  }
  Text += " " + FieldName + " " + STFilterSQLOperatorWords[Operator];
  if (Operator != 11 && Operator != 12) {
    Text += " ";
    SQLValueText(Operand, Text, DateFunc, DataSet);
  }
}

// ---------------------------------------------------------------------------------
// Whole texts

AnsiString FilterFieldName(IColumnEhHost* Column) {
  // The filter's own DataField comes first. A lookup field shows a value from another data set, so
  // the filter applies to its key field in this one.
  TSTColumnFilterEh* filter = Column->HostSTFilter();
  if (filter && !filter->DataField().empty()) return filter->DataField();
  TField* f = Column->HostField();
  if (f && f->FieldKind() == fkLookup) return f->KeyFields();
  return Column->HostFieldName();
}

void ColumnFilterText(IColumnEhHost* Column, TFilterConditionBuilderEh Builder, TDateValueToSQLStringProcEh DateFunc,
                      bool UseFieldOrigin, bool LikeSupported, TDataSet* DataSet, AnsiString& Text) {
  // Text is purely a result. It stays empty if the column has no usable filter, and
  // BuildGridFilterText then skips the column.
  Text.clear();
  TField* field = Column->HostField();
  TSTColumnFilterEh* filter = Column->HostSTFilter();
  if (!field || !filter) return;
  const TSTFilterExpressionEh& e = filter->Expression;
  if (e.ValueKind == 0 || !IsComparison(e.FirstOperator)) return;
  AnsiString name;
  // A DataField set on the filter wins over the origin, so the origin counts only when none is
  // given.
  if (UseFieldOrigin && !field->Origin().empty() && filter->DataField().empty()) name = field->Origin();
  else name = FilterFieldName(Column);
  Builder(e.FirstOperator, e.FirstOperand, name, Text, LikeSupported, DateFunc, DataSet);
  // A conjunction without its second condition would leave the text malformed.
  if ((e.Conjunction == 13 || e.Conjunction == 14) && IsComparison(e.SecondOperator)) {
    Text += AnsiString(" ") + STFilterSQLOperatorWords[e.Conjunction];
    Builder(e.SecondOperator, e.SecondOperand, name, Text, LikeSupported, DateFunc, DataSet);
    // AND binds tighter than OR, and the columns are joined by AND. Without the brackets, A OR B
    // AND C would be read as A OR (B AND C).
    if (e.Conjunction == 14) Text = "(" + Text + ")";
  }
}

void BuildGridFilterText(IDBGridEhHost* Grid, TFilterConditionBuilderEh Builder, TDateValueToSQLStringProcEh DateFunc,
                         bool UseFieldOrigin, bool LikeSupported, AnsiString& Text) {
  Text.clear();
  TDataSet* ds = HostDataSet(Grid);
  if (!ds) return;
  for (int i = 0; i < Grid->HostColumnCount(); ++i) {
    AnsiString part;
    ColumnFilterText(Grid->HostColumnAt(i), Builder, DateFunc, UseFieldOrigin, LikeSupported, ds, part);
    if (!part.empty()) Text += part + " AND ";
  }
  // "AND " goes, one blank stays.
  if (!Text.empty()) Text.erase(Text.size() - 4, 4);
}

void ApplyFilterToStatement(IDBGridEhHost* Grid, TDateValueToSQLStringProcEh DateFunc, bool IsReopen,
                            const AnsiString& PropName) {
  TDataSet* ds = HostDataSet(Grid);
  auto lines = MakeOwned<TStringList>();
  lines->SetText(ReadStatement(ds, PropName));
  const AnsiString marker = SQLFilterMarker;
  int line = -1;
  for (int i = 0; i < lines->Count() && line < 0; ++i)
    if (SameText(lines->Strings(i).substr(0, marker.size()), marker)) line = i;
  // A statement without the marker takes no filter: it is neither rewritten nor reopened.
  if (line < 0) return;
  AnsiString where;
  BuildGridFilterText(Grid, SQLWhereCondition, DateFunc, true, false, where);
  // An always-true condition keeps the statement valid after a WHERE or AND when no column is
  // filtered.
  if (where.empty()) where = "1=1";
  // The whole line is replaced, which also removes the previous condition. Anything else on that
  // line would be lost, so the marker needs a line to itself.
  lines->SetStrings(line, marker + " (" + where + ")");
  RewriteStatement(ds, PropName, lines.get(), IsReopen);
}

void ApplySortingToStatement(IDBGridEhHost* Grid, TDataSet* DataSet, bool UseFieldName, const AnsiString& PropName,
                             bool IsReopen) {
  auto lines = MakeOwned<TStringList>();
  lines->SetText(ReadStatement(DataSet, PropName));
  AnsiString list;
  for (int i = 0; i < Grid->HostSortMarkedCount(); ++i) {
    IColumnEhHost* c = Grid->HostSortMarkedAt(i);
    if (UseFieldName) list += c->HostFieldName();
    else list += IntToStr(c->HostField() ? c->HostField()->FieldNo() : 0);
    list += c->HostSortMarker() == 2 ? " DESC, " : ", ";
  }
  // Cuts the final comma and blank: "3, 1 DESC, " becomes "ORDER BY 3, 1 DESC". Without sort marks
  // the text is empty, which blanks the line and so removes the old order.
  const AnsiString orderBy = list.empty() ? AnsiString() : "ORDER BY " + list.substr(0, list.size() - 2);
  int line = -1;
  // Only a line that begins with ORDER BY is recognised, without leading blanks. The line is
  // replaced whole, so the clause should fit on it.
  for (int i = 0; i < lines->Count() && line < 0; ++i)
    if (UpperCase(lines->Strings(i).substr(0, 8)) == "ORDER BY") line = i;
  // With no such line the clause goes to the end of the statement.
  if (line < 0) line = lines->Add("");
  lines->SetStrings(line, orderBy);
  RewriteStatement(DataSet, PropName, lines.get(), IsReopen);
}

// ---------------------------------------------------------------------------------
// The SQL adapters

void TSQLDatasetFeaturesEh::ApplySorting(IDBGridEhHost* Grid, TDataSet* DataSet, bool IsReopen) {
  if (!Grid || !Grid->HostDBGrid()) return;
  // This adapter sorts only by changing the statement, so a grid set to sort locally is refused.
  if (Grid->HostSortLocal()) throw Exception(Format(SCanNotSortInLocalMode, {DataSet->Name()}));
  ApplySortingToStatement(Grid, DataSet, SortByFieldName, SQLPropName, IsReopen);
}

// A local filter is applied by the data set to its records and leaves the statement alone;
// otherwise the condition goes into the SQL.
void TSQLDatasetFeaturesEh::ApplyFilter(IDBGridEhHost* Grid, TDataSet* DataSet, bool IsReopen) {
  TSTDBGridEhFilter* filter = Grid ? Grid->HostSTFilter() : nullptr;
  if (filter && filter->Local()) {
    AnsiString text;
    // No date function and no origins here: those are meant for the server's SQL, while a local
    // filter names the data set's own fields.
    BuildGridFilterText(Grid, DataSetFilterCondition, nullptr, false, LocalLikeSupported, text);
    // The text is set before filtering is switched on, so the previous filter is not applied
    // first.
    DataSet->SetFilter(text);
    DataSet->SetFiltered(true);
    return;
  }
  ApplyFilterToStatement(Grid, DateToSQLText, IsReopen, SQLPropName);
}
